// A base grid on a shown form for the grid core's tests: 5 columns of 64, 10 rows of 20, one fixed column
// and row, column 1 holding "r0".."r9"; the grid records what it draws.
#pragma once

#include "framework/controls/Forms.h"
#include "grid/core/Basegrid.h"

#include <memory>
#include <vector>

class TTestBaseGrid : public TBaseGrid {
public:
    using TBaseGrid::TBaseGrid;
    // One call of DrawGridCell: the cell, the rectangle it was given and the clip box of the
    // canvas at that moment.
    struct TDrawn {
        int Col, Row;
        TRect Rect;
        TRect Clip;
    };
    std::vector<TDrawn> Drawn;
    int FooterUpdates = 0;
    // Returns copies in drawing order, so a cell drawn twice gives two entries. Nothing here
    // empties Drawn; clear it before the repaint to be looked at.
    std::vector<TDrawn> DrawnAt(int col, int row) const
    {
        std::vector<TDrawn> found;
        for (const TDrawn& d : Drawn)
            if (d.Col == col && d.Row == row)
                found.push_back(d);
        return found;
    }

protected:
    void DrawGridCell(TCanvas* canvas, int col, int row, TRect rect, TGridDrawState state) override
    {
        // The clip box is read before the inherited drawing runs, so the record shows what the
        // grid handed over.
        TRect clip;
        GetClipBox(canvas->GetHandle(), &clip);
        Drawn.push_back({col, row, rect, clip});
        TBaseGrid::DrawGridCell(canvas, col, row, rect, state);
    }
    // Counts the call in place of the inherited update.
    void FloatFooterUpdate() override { ++FooterUpdates; }
};

struct BaseGridFixture {
    std::unique_ptr<TForm> Form = std::make_unique<TForm>(nullptr);
    TTestBaseGrid* Grid = nullptr;

    explicit BaseGridFixture(int width = 200, int height = 120)
    {
        Form->SetBounds(0, 0, 400, 400);
        Grid = new TTestBaseGrid(Form.get());
        Grid->SetParent(Form.get());
        // Without scroll bars and border, the cells have the whole width and height passed in.
        Grid->SetScrollBars(ssNone);
        Grid->SetBorderStyle(bsNone);
        Grid->SetBounds(0, 0, width, height);
        Grid->SetDefaultRowHeight(20);
        Grid->SetColCount(5);
        Grid->SetRowCount(10);
        for (int row = 0; row < 10; ++row)
            Grid->SetGridCell(1, row, "r" + IntToStr(row));
        // Shown last, so the first paint meets the finished grid.
        Form->Show();
    }
};
