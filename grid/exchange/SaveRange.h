// The rectangle the exchange formats save, and the column a saved position reads from.
// Hidden columns are not kept apart yet: the saved column is the real column, behind RealSaveColumn,
// so that the hidden-column index can map display columns there alone.
#pragma once

#include "grid/core/Rudiviz.h"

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

inline int RealSaveColumn(const TVedIvuzedOvuv& /*grid*/, int displayCol) { return displayCol; }

// The largest grid a file's header may ask for; a larger count marks the file as damaged.
constexpr int MaxLoadColCount = 1 << 16;
constexpr int MaxLoadRowCount = 1 << 22;
