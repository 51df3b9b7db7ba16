// Merged blocks recorded in the cell records.
#include "grid/core/MergeMap.h"

#include <algorithm>

// Keeps merged blocks entirely in the per-cell records, so every query starts from a cell's own
// record and most go on to its base cell. Merging writes the block's extra columns and rows into
// the base and an offset into each other cell; splitting resets them all to -1. Merging (2,3) with
// 3 columns and 2 rows stores spans 2 and 1 in the base, but also offsets 2 and 1 in cell (4,4),
// so only the base flag tells the two apart.
void TMergeMap::Merge(int col, int row, int cols, int rows)
{
    for (int c = col; c < col + cols; ++c) {
        for (int r = row; r < row + rows; ++r) {
            TCellProperties* record = FRecords.Obtain(c, r, true);
            if (!record)
                continue;   // outside the store: no cell to mark
            if (c == col && r == row) {
                record->IsBaseCell = true;
                record->CellSpanX = cols - 1;
                record->CellSpanY = rows - 1;
            } else {
                record->IsBaseCell = false;
                record->CellSpanX = c - col;
                record->CellSpanY = r - row;
            }
        }
    }
}

TGridRect TMergeMap::Split(int col, int row)
{
    const TCellProperties* cell = FRecords.Obtain(col, row, true);
    if (!cell)
        return {col, row, col, row};
    const TPoint base = cell->GetBaseCell(col, row);
    const TCellProperties* baseRecord = FRecords.Find(base.X, base.Y);
    // Copied before the loop, which overwrites the base record with -1. An unmerged cell has spans
    // of -1, so the loop below does not run.
    const int spanX = baseRecord ? baseRecord->CellSpanX : -1;
    const int spanY = baseRecord ? baseRecord->CellSpanY : -1;
    for (int c = base.X; c <= base.X + spanX; ++c) {
        for (int r = base.Y; r <= base.Y + spanY; ++r) {
            TCellProperties* record = FRecords.Obtain(c, r, true);
            if (!record)
                continue;
            record->IsBaseCell = true;
            record->CellSpanX = -1;
            record->CellSpanY = -1;
        }
    }
    // Spans of -1 are raised to 0, so a cell outside any block comes back as a one-cell rectangle.
    return {base.X, base.Y, base.X + std::max(0, spanX), base.Y + std::max(0, spanY)};
}

TPoint TMergeMap::BaseCell(int col, int row) const
{
    const TCellProperties* record = FRecords.Find(col, row);
    return record ? record->GetBaseCell(col, row) : TPoint{col, row};
}

bool TMergeMap::IsBaseCell(int col, int row) const
{
    const TCellProperties* record = FRecords.Find(col, row);
    return !record || record->IsBaseCell;
}

const TCellProperties* TMergeMap::BaseRecord(int col, int row, TPoint& base) const
{
    const TCellProperties* record = FRecords.Find(col, row);
    // A span of -1 means not merged; 0 must pass, since a cell in the base's column or row has a
    // zero offset on that axis.
    if (!record || record->CellSpanX == -1 || record->CellSpanY == -1)
        return nullptr;
    base = record->GetBaseCell(col, row);
    return FRecords.Find(base.X, base.Y);
}

TPoint TMergeMap::CellSpan(int col, int row) const
{
    TPoint base;
    const TCellProperties* baseRecord = BaseRecord(col, row, base);
    if (!baseRecord)
        return {0, 0};
    return {baseRecord->CellSpanX, baseRecord->CellSpanY};
}

TPoint TMergeMap::CellExt(int col, int row) const
{
    TPoint base;
    const TCellProperties* baseRecord = BaseRecord(col, row, base);
    if (!baseRecord)
        return {0, 0};
    // For a block based at (2,3) with spans 2 and 1, cell (3,3) gives 2+2-3 = 1 column and 3+1-3 =
    // 1 row.
    return {base.X + baseRecord->CellSpanX - col, base.Y + baseRecord->CellSpanY - row};
}

TGridRect TMergeMap::FullCell(int col, int row) const
{
    const TPoint base = BaseCell(col, row);
    const TPoint span = CellSpan(col, row);
    return {base.X, base.Y, base.X + span.X, base.Y + span.Y};
}

bool TMergeMap::IsMerged(int col, int row) const
{
    const TCellProperties* record = FRecords.Find(col, row);
    // The cell's own spans are enough here: any cell other than the base has at least one positive
    // offset. A 1 x 1 block stores zeros and counts as not merged.
    return record && (record->CellSpanX > 0 || record->CellSpanY > 0);
}

bool TMergeMap::IsXMerged(int col, int row) const
{
    const TCellProperties* record = FRecords.Find(col, row);
    if (!record)
        return false;
    // The width must come from the base: a cell below it in the block's first column has offset 0
    // even when the block is several columns wide.
    const TPoint base = record->GetBaseCell(col, row);
    const TCellProperties* baseRecord = FRecords.Find(base.X, base.Y);
    return baseRecord && baseRecord->CellSpanX > 0;
}

bool TMergeMap::IsYMerged(int col, int row) const
{
    const TCellProperties* record = FRecords.Find(col, row);
    if (!record)
        return false;
    const TPoint base = record->GetBaseCell(col, row);
    const TCellProperties* baseRecord = FRecords.Find(base.X, base.Y);
    return baseRecord && baseRecord->CellSpanY > 0;
}

int TMergeMap::MinRowSpan(int row, int colCount, int rowCount) const
{
    // Returned unchanged when no column has a vertical block at this row. Spans count extra rows,
    // so a block of three rows contributes 2.
    int result = rowCount;
    for (int col = 0; col < colCount; ++col) {
        const int span = CellSpan(col, row).Y;
        if (span > 0)
            result = std::min(result, span);
    }
    return result;
}

int TMergeMap::MaxRowSpan(int row, int colCount) const
{
    int result = 0;
    for (int col = 0; col < colCount; ++col)
        result = std::max(result, CellSpan(col, row).Y);
    return result;
}

bool TMergeMap::RowSpanIdentical(int row1, int row2, int colCount) const
{
    bool found = false;
    for (int col = 0; col < colCount; ++col) {
        // Columns where either row lies outside a vertical block are skipped and do not count
        // against a match.
        if (CellSpan(col, row1).Y > 0 && CellSpan(col, row2).Y > 0) {
            found = true;
            if (BaseCell(col, row1).Y != BaseCell(col, row2).Y)
                return false;
        }
    }
    return found;
}

bool TMergeMap::ColSpanIdentical(int col1, int col2, int rowCount) const
{
    bool found = false;
    for (int row = 0; row < rowCount; ++row) {
        const TPoint span1 = CellSpan(col1, row);
        const TPoint span2 = CellSpan(col2, row);
        if (span1.X > 0 && span2.X > 0) {
            found = true;
            if (BaseCell(col1, row).X != BaseCell(col2, row).X)
                return false;
        } else if (span1.X != span2.X) {
            // Stricter than the row comparison: a row where only one of the two columns is in a
            // horizontal block rules out a match. Rows where neither is pass without setting
            // found.
            return false;
        }
    }
    return found;
}
