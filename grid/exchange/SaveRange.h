// The rectangle the exchange formats save, and the column a saved position reads from. Saved positions
// are display columns, each read from its real column; with SaveHiddenCells the writers that keep every
// column take the range on by the number of hidden columns and read each position as a real column.
#pragma once

#include "grid/core/Rudiviz.h"

#include <algorithm>

struct TSaveRange {
    int StartCol = 0;
    int EndCol = -1;
    int StartRow = 0;
    int EndRow = -1;
    int ColCount() const { return EndCol - StartCol + 1; }
    int RowCount() const { return EndRow - StartRow + 1; }
};

// The whole grid with SaveFixedCells; otherwise without fixed columns, fixed right columns, fixed rows
// and fixed footer rows.
inline TSaveRange GetSaveRange(const TVedIvuzedOvuv& grid)
{
    TSaveRange range;
    range.EndCol = grid.GetColCount() - 1;
    range.EndRow = grid.GetRowCount() - 1;
    if (!grid.GetSaveFixedCells()) {
        range.StartCol = grid.GetFixedCols();
        range.StartRow = grid.GetFixedRows();
        range.EndCol -= grid.GetFixedRightCols();
        range.EndRow -= grid.GetFixedFooters();
    }
    return range;
}

// The save range of the writers that keep hidden columns with SaveHiddenCells: the column range goes on
// by the number of hidden columns, so every storage column is saved.
inline TSaveRange GetExportRange(const TVedIvuzedOvuv& grid)
{
    TSaveRange range = GetSaveRange(grid);
    if (grid.GetSaveHiddenCells())
        range.EndCol += grid.NumHiddenColumns();
    return range;
}

// The real column a saved position of GetExportRange reads: the position itself with SaveHiddenCells,
// else the display column's real one.
inline int RealSaveColumn(const TVedIvuzedOvuv& grid, int savedCol)
{
    return grid.GetSaveHiddenCells() ? savedCol : grid.RemapCol(savedCol);
}

// The display column count that takes savedCols saved positions back: with SaveHiddenCells the
// positions include the hidden columns, which the grid keeps beside its display columns.
inline int LoadColCount(const TVedIvuzedOvuv& grid, int savedCols)
{
    return grid.GetSaveHiddenCells() ? std::max(1, savedCols - grid.NumHiddenColumns()) : savedCols;
}

// The largest grid a file's header may ask for; a larger count marks the file as damaged.
constexpr int MaxLoadColCount = 1 << 16;
constexpr int MaxLoadRowCount = 1 << 22;
// The most cells a load may make: a grid of both largest counts would be far too many to hold or save.
constexpr long long MaxLoadCellCount = 1LL << 25;

// Holds the grid's update lock while a load writes its cells, so the grid repaints once at the end.
class TLoadUpdate {
public:
    explicit TLoadUpdate(TVedIvuzedOvuv& grid) : FGrid(grid) { FGrid.BeginUpdate(); }
    ~TLoadUpdate() { FGrid.EndUpdate(); }
    TLoadUpdate(const TLoadUpdate&) = delete;
    TLoadUpdate& operator=(const TLoadUpdate&) = delete;

private:
    TVedIvuzedOvuv& FGrid;
};
