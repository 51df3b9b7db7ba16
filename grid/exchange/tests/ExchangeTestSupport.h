// Test helpers of the exchange tests: a grid on a form, scratch files, a snapshot of everything a load may
// change, and a string grid for the sorting, filtering and finding tests.
#pragma once

#include "framework/controls/Forms.h"
#include "framework/core/Classes.h"
#include "grid/core/Rudiviz.h"
#include "framework/testing/TestFiles.h"
#include "grid/core/tests/GridTestSupport.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <vector>

// The counts, widths and texts of a grid, compared whole.
struct TGridSnapshot {
    int ColCount = 0;
    int RowCount = 0;
    std::vector<int> Widths;
    std::vector<AnsiString> Cells;

    explicit TGridSnapshot(TVedIvuzedOvuv* grid)
        : ColCount(grid->GetColCount()), RowCount(grid->GetRowCount())
    {
        for (int c = 0; c < ColCount; ++c)
            Widths.push_back(grid->GetColWidths(c));
        for (int r = 0; r < RowCount; ++r)
            for (int c = 0; c < ColCount; ++c)
                Cells.push_back(grid->GetCells(c, r));
    }
    bool operator==(const TGridSnapshot&) const = default;
};

// Sets the grid to the given rows of texts, sizes and fixed counts included.
inline void FillGrid(TVedIvuzedOvuv* grid, const std::vector<std::vector<AnsiString>>& rows, int fixedCols,
                     int fixedRows)
{
    grid->SetFixedCols(0);
    grid->SetFixedRows(0);
    grid->SetColCount(static_cast<int>(rows.front().size()));
    grid->SetRowCount(static_cast<int>(rows.size()));
    grid->SetFixedCols(fixedCols);
    grid->SetFixedRows(fixedRows);
    for (size_t r = 0; r < rows.size(); ++r)
        for (size_t c = 0; c < rows[r].size(); ++c)
            grid->SetCells(static_cast<int>(c), static_cast<int>(r), rows[r][c]);
}

// A string grid on a form with helpers that fill and read a column.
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
