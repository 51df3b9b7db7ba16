// The draw grid (the program draws and edits through events) and the string grid (texts and objects in a
// cell store that follows column and row moves).
#include "framework/controls/Grids.h"

#include "framework/controls/GridLimits.h"

#include <algorithm>

// --- TDrawGrid ---

TDrawGrid::TDrawGrid(TComponent* owner) : TCustomGrid(owner) {}

void TDrawGrid::DrawCell(int ACol, int ARow, const TRect& ARect, TGridDrawState AState)
{
    if (OnDrawCell)
        OnDrawCell(this, ACol, ARow, ARect, AState);
}

bool TDrawGrid::SelectCell(int ACol, int ARow)
{
    // Without a handler each cell can be selected; a handler vetoes by clearing the flag, which it
    // gets by reference.
    bool canSelect = true;
    if (OnSelectCell)
        OnSelectCell(this, ACol, ARow, canSelect);
    return canSelect;
}

AnsiString TDrawGrid::GetEditText(int ACol, int ARow)
{
    // Stays empty when no handler is set, so the editor starts blank in a plain draw grid.
    AnsiString value;
    if (OnGetEditText)
        OnGetEditText(this, ACol, ARow, value);
    return value;
}

AnsiString TDrawGrid::GetEditMask(int ACol, int ARow)
{
    AnsiString value;
    if (OnGetEditMask)
        OnGetEditMask(this, ACol, ARow, value);
    return value;
}

void TDrawGrid::SetEditText(int ACol, int ARow, const AnsiString& Value)
{
    if (OnSetEditText)
        OnSetEditText(this, ACol, ARow, Value);
}

void TDrawGrid::ColumnMoved(int FromIndex, int ToIndex)
{
    if (OnColumnMoved)
        OnColumnMoved(this, FromIndex, ToIndex);
}

void TDrawGrid::RowMoved(int FromIndex, int ToIndex)
{
    if (OnRowMoved)
        OnRowMoved(this, FromIndex, ToIndex);
}

// --- TStringGrid ---

TStringGrid::TStringGrid(TComponent* owner) : TDrawGrid(owner) {}

// Decides whether a write may land on a cell. It bounds how far the store can grow, so that one
// stray index doesn't make it allocate a huge block; the writing methods below ask it first.
bool TStringGrid::InReach(int ACol, int ARow) const
{
    if (ACol < 0 || ARow < 0)
        return false;
    // A row that the column already stores needs no growth, so it stays writable even when the
    // grid's counts have since shrunk below it.
    if (ARow < FStore.StoredRows(ACol))
        return true;
    // The sums are made in long long because a count near INT_MAX plus GridCellReach would
    // overflow an int.
    return static_cast<long long>(ACol) < static_cast<long long>(StorageColCount()) + GridCellReach &&
           static_cast<long long>(ARow) < static_cast<long long>(GetRowCount()) + GridCellReach;
}

void TStringGrid::SetCells(int ACol, int ARow, const AnsiString& value)
{
    // An unchanged text causes no store write and no repaint. A write out of reach is dropped
    // without an error.
    if (FStore.GetText(ACol, ARow) == value || !InReach(ACol, ARow))
        return;
    FStore.SetText(ACol, ARow, value);
    InvalidateCell(ACol, ARow);
}

void TStringGrid::GetCols(int index, TStrings* list) const
{
    // The update bracket lets the list report one change instead of one for each row. Entry i is
    // row i, empty cells included, so the list ends up with as many entries as the grid has rows.
    list->BeginUpdate();
    list->Clear();
    for (int row = 0; row < GetRowCount(); ++row)
        list->AddObject(FStore.GetText(index, row), FStore.GetObject(index, row));
    list->EndUpdate();
}

void TStringGrid::SetCols(int index, TStrings* list)
{
    // Row 0 stands for the whole column here, as the loop below never goes past the grid's own row
    // count.
    if (!InReach(index, 0))
        return;
    for (int row = 0; row < GetRowCount(); ++row) {
        // A short list clears the rest: with 5 rows and 3 entries, rows 3 and 4 get an empty text
        // and a null object. Entries past the last row are ignored.
        const bool inList = row < list->Count();
        FStore.SetText(index, row, inList ? list->Strings(row) : AnsiString());
        FStore.SetObject(index, row, inList ? list->Objects(row) : nullptr);
    }
    InvalidateCol(index);
}

void TStringGrid::GetRows(int index, TStrings* list) const
{
    list->BeginUpdate();
    list->Clear();
    for (int col = 0; col < GetColCount(); ++col)
        list->AddObject(FStore.GetText(col, index), FStore.GetObject(col, index));
    list->EndUpdate();
}

void TStringGrid::SetRows(int index, TStrings* list)
{
    if (!InReach(0, index))
        return;
    for (int col = 0; col < GetColCount(); ++col) {
        const bool inList = col < list->Count();
        FStore.SetText(col, index, inList ? list->Strings(col) : AnsiString());
        FStore.SetObject(col, index, inList ? list->Objects(col) : nullptr);
    }
    InvalidateRow(index);
}

void TStringGrid::CopyRow(int from, int to)
{
    if (!InReach(0, to))
        return;
    // The store can hold more columns than the grid shows, since columns stay when the count
    // shrinks. Taking the larger number copies those hidden cells too.
    FStore.CopyRow(from, to, std::max(GetColCount(), FStore.StoredColumns()));
    InvalidateRow(to);
}

void TStringGrid::DeleteRow(int ARow)
{
    if (ARow < 0 || ARow >= GetRowCount())
        return;
    // The store goes first. Once the row count has dropped, SizeChanged truncates the store to it,
    // and the last row would be cut off before it could move up.
    FStore.DeleteRow(ARow);
    TDrawGrid::DeleteRow(ARow);
}

void TStringGrid::DeleteRowRange(int ARow, int ACount)
{
    if (ARow < 0 || ARow >= GetRowCount() || ACount <= 0)
        return;
    // Clipped to the rows that exist: with 10 rows, deleting 5 from row 8 removes 2 from the
    // store.
    FStore.DeleteRows(ARow, std::min(ACount, GetRowCount() - ARow));
    TDrawGrid::DeleteRowRange(ARow, ACount);
}

void TStringGrid::InsertRowRange(int ARow, int ACount)
{
    // ARow may equal the row count, which appends. The checks come before the store is touched, so
    // a refused insert leaves store and grid in step.
    if (ARow < 0 || ARow > GetRowCount() || ACount <= 0 || !GridCountTakes(GetRowCount(), ACount))
        return;
    FStore.InsertRows(ARow, ACount);
    TDrawGrid::InsertRowRange(ARow, ACount);
}

void TStringGrid::DeleteColumn(int ACol)
{
    if (ACol < 0 || ACol >= GetColCount())
        return;
    FStore.DeleteColumn(ACol);
    TDrawGrid::DeleteColumn(ACol);
}

void TStringGrid::DrawCell(int ACol, int ARow, const TRect& ARect, TGridDrawState AState)
{
    // The text is painted before the base class raises OnDrawCell, so a handler draws on top of
    // it. With default drawing off, the handler alone fills the cell.
    if (GetDefaultDrawing()) {
        TRect textRect = ARect;
        // A clear brush keeps TextRect from filling the cell's background; it is set to solid
        // again before the handler runs.
        GetCanvas()->GetBrush()->SetStyle(bsClear);
        GetCanvas()->TextRect(textRect, ARect.Left + 2, ARect.Top + 2, FStore.GetText(ACol, ARow));
        GetCanvas()->GetBrush()->SetStyle(bsSolid);
    }
    TDrawGrid::DrawCell(ACol, ARow, ARect, AState);
}

AnsiString TStringGrid::GetEditText(int ACol, int ARow)
{
    // A handler replaces the stored text altogether: it starts from an empty value, not from the
    // cell's content.
    if (OnGetEditText)
        return TDrawGrid::GetEditText(ACol, ARow);
    return FStore.GetText(ACol, ARow);
}

void TStringGrid::SetEditText(int ACol, int ARow, const AnsiString& Value)
{
    // Stored before the event is raised, so a handler that reads the cell finds the new text. The
    // event is raised even if SetCells dropped the write.
    SetCells(ACol, ARow, Value);
    TDrawGrid::SetEditText(ACol, ARow, Value);
}

void TStringGrid::SizeChanged(int OldColCount, int OldRowCount)
{
    // Rows past the new count go (their objects are let go, not freed); columns stay.
    if (GetRowCount() < OldRowCount)
        FStore.TruncateRows(GetRowCount());
    TDrawGrid::SizeChanged(OldColCount, OldRowCount);
}

// Reorders a block of rows in the store only and asks for no repaint itself. The block runs from
// first over as many rows as order has entries: first 2 with 3 entries covers rows 2 to 4. Both
// ends must be in reach.
void TStringGrid::PermuteRowCells(int first, const std::vector<int>& order)
{
    // The rows the order names are grown in every column that holds any of them: a range reaching past
    // what a write may reach is left as it is.
    if (order.empty() || !InReach(0, first) || !GridCountTakes(first, static_cast<int>(order.size()) - 1) ||
        !InReach(0, first + static_cast<int>(order.size()) - 1))
        return;
    FStore.PermuteRows(first, order);
}

void TStringGrid::ReserveCells(int colCount, int rowCount)
{
    // Room for cells a write could not keep would be taken for nothing.
    const auto reach = [](int count) {
        // Held at INT_MAX, so the cast back to int can't wrap.
        return static_cast<int>(std::min<long long>(static_cast<long long>(count) + GridCellReach, INT_MAX));
    };
    FStore.Reserve(std::min(colCount, reach(StorageColCount())), std::min(rowCount, reach(GetRowCount())));
}

void TStringGrid::ColumnMoved(int FromIndex, int ToIndex)
{
    // The store grows to the farther index: a move to or from a column no write may reach leaves it.
    if (InReach(FromIndex, 0) && InReach(ToIndex, 0))
        FStore.MoveColumn(FromIndex, ToIndex);
    // Raised after the store has moved its cells, so a handler sees them at their new index; it is
    // raised as well when the store was left alone.
    TDrawGrid::ColumnMoved(FromIndex, ToIndex);
}

void TStringGrid::RowMoved(int FromIndex, int ToIndex)
{
    if (InReach(0, FromIndex) && InReach(0, ToIndex))
        FStore.MoveRow(FromIndex, ToIndex);
    TDrawGrid::RowMoved(FromIndex, ToIndex);
}
