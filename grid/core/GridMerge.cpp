// The base grid's merged blocks: making and splitting them, and where a cell or a block lies on the screen.
// Blocks are recorded by storage column; the screen has display columns (hidden columns take no room).
// The platform's line width is 0, so the geometry is sums of widths and heights.
#include "grid/core/Basegrid.h"

#include <algorithm>

void TBaseGrid::MergeCells(int col, int row, int cols, int rows)
{
    // A block lies among the cells the grid has: one starting outside them is none, and counts reaching
    // past the last column or row (or past the int range) end the block there.
    const int colLimit = StorageColCount(), rowLimit = GetRowCount();
    if (cols < 1 || rows < 1 || col < 0 || row < 0 || col >= colLimit || row >= rowLimit)
        return;
    cols = std::min(cols, colLimit - col);
    rows = std::min(rows, rowLimit - row);
    FMerges.Merge(col, row, cols, rows);
    for (int c = col; c < col + cols; ++c)
        for (int r = row; r < row + rows; ++r)
            RepaintCell(DisplColIndex(c), r);
}

void TBaseGrid::SplitCells(int col, int row)
{
    const TGridRect block = FMerges.Split(col, row);
    // The block may end at the last int: counted in 64 bits so the loop ends there.
    for (long long c = block.Left; c <= block.Right; ++c)
        for (long long r = block.Top; r <= block.Bottom; ++r)
            RepaintCell(DisplColIndex(static_cast<int>(c)), static_cast<int>(r));
}

bool TBaseGrid::IsBaseCellEx(int col, int row, int& baseCol, int& baseRow) const
{
    baseCol = col;
    baseRow = row;
    const TCellProperties* record = FRecords.Find(col, row);
    if (!record || record->IsBaseCell)
        return true;
    const TPoint base = record->GetBaseCell(col, row);
    baseCol = base.X;
    baseRow = base.Y;
    return false;
}

void TBaseGrid::SelectBaseCell()
{
    // The current column is a display column, the records are kept by storage column; a hidden base
    // column leaves the block to start at its first shown column.
    const int storeCol = RealColIndex(GetCol());
    if (!FRecords.Find(storeCol, GetRow()))
        return;
    const TPoint base = BaseCell(storeCol, GetRow());
    SetCol(DisplColIndex(base.X));
    SetRow(base.Y);
}

TGridRect TBaseGrid::ShownBlock(int col, int row) const
{
    const int storeCol = RealColIndex(col);
    if (!FRecords.Find(storeCol, row))
        return {col, row, col, row};
    const TGridRect full = FullCell(storeCol, row);
    const int first = DisplColIndex(full.Left);
    int last = DisplColIndex(full.Right);
    if (last > first && RealColIndex(last) != full.Right)
        --last;  // a hidden last column: the shown one before it
    return {first, full.Top, std::max(first, last), std::max(full.Top, full.Bottom)};
}

TRect TBaseGrid::GetCellRect(int col, int row) const { return CellBounds(col, row); }

TRect TBaseGrid::BlockRect(TPoint base, TPoint span) const
{
    // A hidden base column leaves the block to start at the next shown column; a hidden last column
    // lets it end at the shown column before it.
    const int lastCol = base.X + span.X;
    const int left = DisplColIndex(base.X);
    int right = DisplColIndex(lastCol);
    if (right > left && RealColIndex(right) != lastCol)
        --right;
    const TRect first = GetCellRect(left, base.Y);
    const TRect last = GetCellRect(right, base.Y + span.Y);
    return {std::min(first.Left, last.Left), std::min(first.Top, last.Top), std::max(first.Right, last.Right),
            std::max(first.Bottom, last.Bottom)};
}

TRect TBaseGrid::CellRect(int col, int row) const
{
    const int storeCol = RealColIndex(col);
    const TCellProperties* record = FRecords.Find(storeCol, row);
    if (record && (record->CellSpanX != -1 || record->CellSpanY != -1))
        return BlockRect(record->GetBaseCell(storeCol, row), FMerges.CellSpan(storeCol, row));
    if (record && record->Control)
        return GetCellRect(col, row);
    // The platform gives an empty rectangle for a cell out of view; its corner is kept with the cell's size.
    const TRect platform = TStringGrid::CellRect(col, row);
    return {platform.Left, platform.Top, platform.Left + GetColWidths(col), platform.Top + GetRowHeights(row)};
}

TPoint TBaseGrid::CellSize(int col, int row) const
{
    const int storeCol = RealColIndex(col);
    const TCellProperties* record = FRecords.Find(storeCol, row);
    const TRect rect = record && (record->CellSpanX != -1 || record->CellSpanY != -1)
                           ? BlockRect(record->GetBaseCell(storeCol, row), FMerges.CellSpan(storeCol, row))
                           : GetCellRect(col, row);
    return {rect.Right - rect.Left, rect.Bottom - rect.Top};
}

int TBaseGrid::FixedColsWidth() const
{
    int width = 0;
    for (int col = 0; col < GetFixedCols(); ++col)
        width += GetColWidths(col);
    return width;
}

int TBaseGrid::FixedRowsHeight() const
{
    int height = 0;
    for (int row = 0; row < GetFixedRows(); ++row)
        height += GetRowHeights(row);
    return height;
}

void TBaseGrid::RepaintFixedMergedCols()
{
    if (GetFixedRows() <= 0)
        return;
    const int last = std::min(GetColCount() - 1, GetLeftCol() + GetVisibleColCount());
    for (int col = GetLeftCol(); col <= last; ++col)
        for (int row = 0; row < GetFixedRows(); ++row)
            if (IsMergedCell(RealColIndex(col), row))
                RepaintCell(col, row);
}

void TBaseGrid::RepaintFixedMergedRows()
{
    if (GetFixedCols() <= 0)
        return;
    const int last = std::min(GetRowCount() - 1, GetTopRow() + GetVisibleRowCount());
    for (int row = GetTopRow(); row <= last; ++row)
        for (int col = 0; col < GetFixedCols(); ++col)
            if (IsMergedCell(RealColIndex(col), row))
                RepaintCell(col, row);
}

void TBaseGrid::RepaintCell(int col, int row)
{
    if (!HandleAllocated())
        return;
    const TRect rect = CellRect(col, row);
    InvalidateRect(&rect, true);
}
