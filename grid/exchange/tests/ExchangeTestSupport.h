// A string grid on a form for the sorting, filtering and finding tests, with helpers that fill and read
// a column.
#pragma once

#include "framework/controls/Forms.h"
#include "grid/core/Rudiviz.h"

#include <memory>
#include <vector>

struct ExchangeGrid {
    std::unique_ptr<TForm> Form = std::make_unique<TForm>(nullptr);
    TVedIvuzedOvuv* Grid = nullptr;

    // One fixed row and one fixed column, as the grid starts.
    ExchangeGrid(int colCount, int rowCount)
    {
        Form->SetBounds(0, 0, 500, 400);
        Grid = new TVedIvuzedOvuv(Form.get());
        Grid->SetParent(Form.get());
        Grid->SetColCount(colCount);
        Grid->SetRowCount(rowCount);
    }

    // The texts from row `first` down.
    void SetColumn(int col, const std::vector<AnsiString>& texts, int first = 1)
    {
        for (size_t k = 0; k < texts.size(); ++k)
            Grid->SetCellEx(col, first + static_cast<int>(k), texts[k]);
    }
    std::vector<AnsiString> Column(int col, int first = 1, int last = -1) const
    {
        if (last < 0)
            last = Grid->GetRowCount() - 1;
        std::vector<AnsiString> texts;
        for (int row = first; row <= last; ++row)
            texts.push_back(Grid->GetCellEx(col, row));
        return texts;
    }
    // Every column of the grid gets this style.
    void SetStyle(TSortStyle style, const AnsiString& prefix = "", const AnsiString& suffix = "")
    {
        Grid->OnGetFormat = [=](TObject*, int, TSortStyle& s, AnsiString& p, AnsiString& x) {
            s = style;
            p = prefix;
            x = suffix;
        };
    }
};
