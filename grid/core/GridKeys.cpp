// The base grid's keys, wheel and selection: navigation lands on the base cells of merged blocks, and the
// current row stays out of a last row that the floating footer shows.
#include "grid/core/Basegrid.h"

#include <algorithm>

bool TBaseGrid::SelectCell(int ACol, int ARow)
{
    RepaintCell(GetCol(), GetRow());
    const bool result = TStringGrid::SelectCell(ACol, ARow);
    RepaintCell(ACol, ARow);
    return result;
}

bool TBaseGrid::IsSelected(int col, int row) const
{
    if (GetSelection().Contains(col, row))
        return true;
    const TCellProperties* record = FRecords.Find(col, row);
    if (!record || (record->CellSpanX == 0 && record->CellSpanY == 0))
        return false;
    const TPoint base = record->GetBaseCell(col, row);
    const TCellProperties* baseRecord = FRecords.Find(base.X, base.Y);
    if (!baseRecord)
        return false;
    return GetCol() >= base.X && GetCol() <= base.X + baseRecord->CellSpanX && GetRow() >= base.Y &&
           GetRow() <= base.Y + baseRecord->CellSpanY;
}

void TBaseGrid::KeyDown(Word& key, TShiftState shift)
{
    // Records are kept by storage column; the current column is a display column.
    const int storeCol = RealColIndex(GetCol());
    const TCellProperties* record = FRecords.Find(storeCol, GetRow());
    TPoint base{storeCol, GetRow()};
    TPoint span{0, 0};
    if (record) {
        base = record->GetBaseCell(storeCol, GetRow());
        if (const TCellProperties* baseRecord = FRecords.Find(base.X, base.Y))
            span = {baseRecord->CellSpanX, baseRecord->CellSpanY};
    }
    // The display columns of the block's first and last shown columns.
    const int firstCol = DisplColIndex(base.X);
    int lastCol = DisplColIndex(base.X + std::max(0, span.X));
    if (lastCol > firstCol && RealColIndex(lastCol) != base.X + span.X)
        --lastCol;   // a hidden last column: the shown one before it
    switch (key) {
    case VK_NEXT:
        if (GetVisibleRowCount() + GetTopRow() - GetFixedRows() == GetRowCount() - 1 && FLastRowIsFooter &&
            GetRowCount() > 1)
            SetRow(GetRowCount() - 2);
        break;
    case VK_RIGHT:
        // From the block's last column the platform's step lands just right of the block.
        if (record && lastCol >= GetCol() && GetCol() < GetColCount() - 1 && firstCol < GetColCount() - 1)
            SetCol(lastCol);
        break;
    case VK_DOWN:
        if (record && base.Y + span.Y >= GetRow() && GetRow() < GetRowCount() - 1 && base.Y < GetRowCount() - 1)
            SetRow(base.Y + span.Y);
        break;
    case VK_LEFT:
        // From inside a block (a program may have put the current cell there) the step starts at the base.
        if (record && GetCol() > firstCol && GetCol() > GetFixedCols() && firstCol > 0)
            SetCol(firstCol);
        break;
    case VK_UP:
        if (record && GetRow() > base.Y && GetRow() > GetFixedRows() && base.Y > 0)
            SetRow(base.Y);
        break;
    default: break;
    }
    TStringGrid::KeyDown(key, shift);
    SelectBaseCell();
}

bool TBaseGrid::DoMouseWheelDown(TShiftState shift, TPoint mousePos)
{
    // From inside a block the step starts at its last row, as Down does, so that it leaves the block instead
    // of coming back to its base cell.
    const int storeCol = RealColIndex(GetCol());
    if (const TCellProperties* record = FRecords.Find(storeCol, GetRow())) {
        const TPoint base = record->GetBaseCell(storeCol, GetRow());
        const TCellProperties* baseRecord = FRecords.Find(base.X, base.Y);
        const int lastRow = base.Y + (baseRecord ? std::max(0, baseRecord->CellSpanY) : 0);
        if (lastRow > GetRow() && lastRow < GetRowCount() - 1)
            SetRow(lastRow);
    }
    const bool result = TStringGrid::DoMouseWheelDown(shift, mousePos);
    if (GetVisibleRowCount() < GetRow() - GetTopRow() && GetRow() < GetRowCount() - 1 && FLastRowIsFooter)
        SetTopRow(GetTopRow() + 1);
    SelectBaseCell();
    return result;
}

bool TBaseGrid::DoMouseWheelUp(TShiftState shift, TPoint mousePos)
{
    const bool result = TStringGrid::DoMouseWheelUp(shift, mousePos);
    SelectBaseCell();
    return result;
}

void TBaseGrid::TopLeftChanged()
{
    TStringGrid::TopLeftChanged();
    RepaintFixedMergedRows();
    RepaintFixedMergedCols();
}
