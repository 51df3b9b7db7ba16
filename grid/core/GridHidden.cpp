// Hidden rows and columns of the string grid and the mapping between real and display indexes.
// Hidden rows are kept in FHiddenRows in ascending real order, so every lookup is a binary search and a
// row always comes back where it was, whatever order the rows were hidden in.
#include "grid/core/Rudiviz.h"

#include "grid/support/Gxobj.h"
#include "grid/support/Gxutil.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

// ---- lookups ----

TGridItem* TVedIvuzedOvuv::HiddenItem(int index) const { return static_cast<TGridItem*>(FHiddenRows->Items(index)); }

int TVedIvuzedOvuv::HiddenLowerBound(int row) const
{
    int low = 0, high = FHiddenRows->Count();
    while (low < high) {
        const int mid = low + (high - low) / 2;
        if (HiddenItem(mid)->GetIdx() < row)
            low = mid + 1;
        else
            high = mid;
    }
    return low;
}

bool TVedIvuzedOvuv::IsHiddenRow(int row) const
{
    const int pos = HiddenLowerBound(row);
    return pos < FHiddenRows->Count() && HiddenItem(pos)->GetIdx() == row;
}

TStrings* TVedIvuzedOvuv::HiddenRow(int row) const
{
    const int pos = HiddenLowerBound(row);
    if (pos < FHiddenRows->Count() && HiddenItem(pos)->GetIdx() == row)
        return HiddenItem(pos)->GetItems();
    return nullptr;
}

int TVedIvuzedOvuv::DisplRowIndex(int row) const { return row - HiddenLowerBound(row); }

int TVedIvuzedOvuv::RealRowIndex(int row) const
{
    // With k hidden rows below it, display row d is real row d + k; the first hidden item whose index
    // less its position passes d marks k (index - position never decreases along the sorted items).
    int low = 0, high = FHiddenRows->Count();
    while (low < high) {
        const int mid = low + (high - low) / 2;
        if (HiddenItem(mid)->GetIdx() - mid > row)
            high = mid;
        else
            low = mid + 1;
    }
    // A display row near the end of the int range has its real row at that end.
    return static_cast<int>(std::min<std::int64_t>(std::int64_t{row} + low, std::numeric_limits<int>::max()));
}

int TVedIvuzedOvuv::RealColIndex(int col) const { return FHiddenCols.RealIndex(col, TotalColCount()); }

int TVedIvuzedOvuv::DisplColIndex(int col) const { return FHiddenCols.DisplIndex(col); }

// ---- cells by real coordinates ----

AnsiString TVedIvuzedOvuv::GetCellsEx(int col, int row)
{
    if (TStrings* items = HiddenRow(row))
        return col >= 0 && col < items->Count() ? items->Get(col) : AnsiString();
    return GetCellEx(col, DisplRowIndex(row));
}

void TVedIvuzedOvuv::SetCellsEx(int col, int row, const AnsiString& value)
{
    if (TStrings* items = HiddenRow(row)) {
        if (col >= 0 && col < items->Count())
            items->Put(col, value);
        return;
    }
    const int displRow = DisplRowIndex(row);
    SetCellEx(col, displRow, value);
    // The cell shows in its display column.
    if (const int displCol = DisplColIndex(col); displCol != col)
        RepaintCell(displCol, displRow);
}

WideString TVedIvuzedOvuv::GetWideCellsEx(int col, int row) { return DecodeWideStr(GetCellsEx(col, row)); }

void TVedIvuzedOvuv::SetWideCellsEx(int col, int row, const WideString& value)
{
    SetCellsEx(col, row, EncodeWideStr(value));
}

TObject* TVedIvuzedOvuv::GetObjectsEx(int col, int row) const
{
    if (TStrings* items = HiddenRow(row)) {
        if (col < 0 || col >= items->Count())
            return nullptr;
        TObject* saved = items->GetObject(col);
        if (const auto* record = dynamic_cast<const TCellProperties*>(saved))
            return record->CellObject;
        return saved;
    }
    return GetObjectEx(col, DisplRowIndex(row));
}

void TVedIvuzedOvuv::SetObjectsEx(int col, int row, TObject* value)
{
    if (TStrings* items = HiddenRow(row)) {
        if (col < 0 || col >= items->Count())
            return;
        if (auto* record = dynamic_cast<TCellProperties*>(items->GetObject(col)))
            record->CellObject = value;
        else
            items->PutObject(col, value);
        return;
    }
    SetObjectEx(col, DisplRowIndex(row), value);
}

int TVedIvuzedOvuv::GetAllColWidths(int col) const
{
    if (FHiddenCols.IsHidden(col))
        return FHiddenCols.SavedWidth(col);
    return GetColWidths(FHiddenCols.DisplIndex(col));
}

void TVedIvuzedOvuv::SetAllColWidths(int col, int value)
{
    if (FHiddenCols.IsHidden(col))
        FHiddenCols.SetSavedWidth(col, value);
    else
        SetColWidths(FHiddenCols.DisplIndex(col), value);
}

// ---- columns ----

// Any editor closes first: an edit control would otherwise stand over the cell that moves in under it.
void TVedIvuzedOvuv::CloseEditorForColumns()
{
    if (FEditorShowing && !IsTextEditor(FCurrentEditor))
        HideInplaceEdit();
    else if (GetEditorMode())
        HideEditor();
}

void TVedIvuzedOvuv::HideColumns(int fromCol, int toCol)
{
    CloseEditorForColumns();
    toCol = std::min(toCol, TotalColCount() - 1);
    for (int col = std::max(0, fromCol); col <= toCol; ++col) {
        // The last shown column is never hidden.
        if (FHiddenCols.IsHidden(col) || col >= TotalColCount() || GetColCount() < 2)
            continue;
        const int displ = DisplColIndex(col);
        FHiddenCols.SetSavedWidth(col, GetColWidths(displ));
        for (int k = displ; k <= GetColCount() - 2; ++k)
            SetColWidths(k, GetColWidths(k + 1));
        FHiddenCols.Hide(col);
        SetColCount(GetColCount() - 1);
    }
    CellControlsUpdate();
    Invalidate();
}

void TVedIvuzedOvuv::UnHideColumns(int fromCol, int toCol)
{
    CloseEditorForColumns();
    toCol = std::min(toCol, TotalColCount() - 1);
    for (int col = std::max(0, fromCol); col <= toCol; ++col) {
        if (!FHiddenCols.IsHidden(col))
            continue;
        FHiddenCols.Show(col);
        SetColCount(GetColCount() + 1);
        const int displ = DisplColIndex(col);
        for (int k = GetColCount() - 1; k > displ; --k)
            SetColWidths(k, GetColWidths(k - 1));
        SetColWidths(displ, FHiddenCols.SavedWidth(col));
    }
    CellControlsUpdate();
    Invalidate();
}

// ---- rows ----

TGridItem* TVedIvuzedOvuv::SaveRowToItem(int displRow, int realRow, int pos)
{
    auto* item = static_cast<TGridItem*>(FHiddenRows->Add());
    item->SetIndex(pos);
    item->SetIdx(realRow);
    item->SetHeight(GetRowHeights(displRow));
    TStrings* items = item->GetItems();
    const int cols = std::max(TotalColCount(), Store().StoredColumns());
    for (int col = 0; col < cols; ++col)
        items->AddObject(GetGridCell(col, displRow), GetGridObject(col, displRow));
    return item;
}

void TVedIvuzedOvuv::RestoreItemToRow(TGridItem* item, int displRow)
{
    TStrings* items = item->GetItems();
    const int cols = std::max({TotalColCount(), Store().StoredColumns(), items->Count()});
    for (int col = 0; col < cols; ++col) {
        const bool kept = col < items->Count();
        SetGridCell(col, displRow, kept ? items->Get(col) : AnsiString());
        SetGridObject(col, displRow, kept ? items->GetObject(col) : nullptr);
    }
    SetRowHeights(displRow, item->GetHeight());
}

void TVedIvuzedOvuv::RenumberHiddenAfterRemoval(int row, int count)
{
    // Each hidden row drops by the number of removed display rows that lay above it; a hidden row
    // between removed rows therefore keeps its place among the rows that stay.
    for (int pos = 0; pos < FHiddenRows->Count(); ++pos) {
        TGridItem* item = HiddenItem(pos);
        const int wouldBeDispl = item->GetIdx() - pos;
        const int removedAbove = std::clamp(wouldBeDispl - row, 0, count);
        item->SetIdx(item->GetIdx() - removedAbove);
    }
}

void TVedIvuzedOvuv::HideRows(int fromRow, int toRow)
{
    fromRow = std::max(0, fromRow);
    toRow = std::min(toRow, TotalRowCount() - 1);
    if (toRow < fromRow)
        return;
    const int first = HiddenLowerBound(fromRow);
    const int already = HiddenLowerBound(toRow + 1) - first;
    const int toHide = toRow - fromRow + 1 - already;
    if (toHide <= 0)
        return;
    const int displFirst = fromRow - first;
    // Rows hidden before keep their items; each new item goes to its sorted place among them.
    int pos = first, next = 0;
    for (int row = fromRow; row <= toRow; ++row) {
        if (pos < FHiddenRows->Count() && HiddenItem(pos)->GetIdx() == row) {
            ++pos;
            continue;
        }
        SaveRowToItem(displFirst + next, row, pos);
        ++pos;
        ++next;
    }
    if (TControl* control = GetCellControls(1, displFirst))
        control->SetVisible(false);
    IRemoveRows(displFirst, toHide, false);
    CellControlsUpdate();
}

void TVedIvuzedOvuv::HideRowsEx(int fromRow, int toRow)
{
    if (IsHiddenRow(fromRow))
        return;
    fromRow = std::max(0, fromRow);
    toRow = std::min(toRow, TotalRowCount() - 1);
    if (toRow < fromRow)
        return;
    const int first = HiddenLowerBound(fromRow);
    const int already = HiddenLowerBound(toRow + 1) - first;
    const int toHide = toRow - fromRow + 1 - already;
    const int displFirst = fromRow - first;
    int pos = first, next = 0;
    for (int row = fromRow; row <= toRow; ++row) {
        if (pos < FHiddenRows->Count() && HiddenItem(pos)->GetIdx() == row) {
            ++pos;
            continue;
        }
        // The height is kept as well, so that the row comes back as high as it was.
        SaveRowToItem(displFirst + next, row, pos);
        ++pos;
        ++next;
    }
    // The hidden rows' indexes stay: these rows only change where they are kept.
    TCollection* hidden = FHiddenRows;
    std::vector<int> saved;
    saved.reserve(static_cast<size_t>(hidden->Count()));
    for (int i = 0; i < hidden->Count(); ++i)
        saved.push_back(HiddenItem(i)->GetIdx());
    // The light removal leaves heights where they are; the rows that move up take theirs along here,
    // or every shown row below would come back with another row's height.
    std::vector<int> heights;
    for (int row = displFirst + toHide; row < GetRowCount(); ++row)
        heights.push_back(GetRowHeights(row));
    RemoveRowsEx(displFirst, toHide);
    for (size_t i = 0; i < heights.size(); ++i)
        SetRowHeights(displFirst + static_cast<int>(i), heights[i]);
    for (int i = 0; i < hidden->Count(); ++i)
        HiddenItem(i)->SetIdx(saved[static_cast<size_t>(i)]);
    CellControlsUpdate();
}

void TVedIvuzedOvuv::HideRowList(TIntList* list)
{
    if (!list || list->Count() == 0)
        return;
    std::vector<int> rows;
    rows.reserve(static_cast<size_t>(list->Count()));
    for (int i = 0; i < list->Count(); ++i) {
        const int row = list->GetInteger(i);
        if (row >= 0 && row < GetRowCount() && (rows.empty() || row > rows.back()))
            rows.push_back(row);
    }
    if (rows.empty())
        return;
    // Each row is recorded by its real index (all taken before any is recorded), at its sorted place
    // among rows hidden before.
    std::vector<int> reals;
    reals.reserve(rows.size());
    for (int row : rows)
        reals.push_back(RealRowIndex(row));
    for (size_t i = 0; i < rows.size(); ++i)
        SaveRowToItem(rows[i], reals[i], HiddenLowerBound(reals[i]));
    SqueezeOutRows(rows);
    CellControlsUpdate();
}

void TVedIvuzedOvuv::SqueezeOutRows(const std::vector<int>& rows)
{
    const int count = GetRowCount();
    std::vector<int> heights(static_cast<size_t>(count));
    for (int row = 0; row < count; ++row)
        heights[static_cast<size_t>(row)] = GetRowHeights(row);
    int free = rows.front();
    size_t listed = 0;
    for (int row = rows.front(); row < count; ++row) {
        if (listed < rows.size() && rows[listed] == row) {
            ++listed;
            continue;
        }
        CopyRow(row, free);
        SetRowHeights(free, heights[static_cast<size_t>(row)]);
        ++free;
    }
    // The tail held copies of rows moved up; it goes as a block (every row may be hidden, which the row
    // count's writer, keeping one row at least, would not allow).
    DeleteRowRange(count - static_cast<int>(rows.size()), static_cast<int>(rows.size()));
}

void TVedIvuzedOvuv::UnHideRow(int row) { UnHideRows(row, row); }

void TVedIvuzedOvuv::UnHideRows(int fromRow, int toRow)
{
    // Only a range that starts with a hidden row is restored.
    if (!IsHiddenRow(fromRow))
        return;
    const int first = HiddenLowerBound(fromRow);
    // Every hidden row up to toRow, also one numbered past the rows a lowered row count left (no overflow
    // at the end of the range).
    int last = (toRow == INT_MAX ? FHiddenRows->Count() : HiddenLowerBound(toRow + 1)) - 1;
    // Runs of consecutive real rows come back as one block each, the last run first so that the
    // positions of the runs before it stay as they are.
    while (last >= first) {
        int runStart = last;
        while (runStart > first && HiddenItem(runStart - 1)->GetIdx() == HiddenItem(runStart)->GetIdx() - 1)
            --runStart;
        const int runLength = last - runStart + 1;
        // Rows hidden past what a lowered row count left come back after the last row.
        const int displ = std::min(HiddenItem(runStart)->GetIdx() - runStart, GetRowCount());
        FRestoringRows = true;
        try {
            InsertDisplayRows(displ, runLength);
        } catch (...) {
            FRestoringRows = false;
            throw;
        }
        FRestoringRows = false;
        for (int i = 0; i < runLength; ++i)
            RestoreItemToRow(HiddenItem(runStart + i), displ + i);
        for (int i = last; i >= runStart; --i)
            delete HiddenItem(i);
        last = runStart - 1;
    }
    // The control of the range's first row shows again over its cell.
    const int displFirst = DisplRowIndex(fromRow);
    if (TControl* control = GetCellControls(1, displFirst)) {
        const TRect rect = CellRect(1, displFirst);
        control->SetBounds(rect.Left, rect.Top, rect.Right - rect.Left - 1, rect.Bottom - rect.Top - 1);
        control->SetVisible(true);
    }
    CellControlsUpdate();
}

void TVedIvuzedOvuv::UnHideRowsAll()
{
    while (FHiddenRows->Count() > 0) {
        int runStart = FHiddenRows->Count() - 1;
        while (runStart > 0 && HiddenItem(runStart - 1)->GetIdx() == HiddenItem(runStart)->GetIdx() - 1)
            --runStart;
        UnHideRows(HiddenItem(runStart)->GetIdx(), HiddenItem(FHiddenRows->Count() - 1)->GetIdx());
    }
}

void TVedIvuzedOvuv::UnHideRowList()
{
    const int hidden = FHiddenRows->Count();
    if (hidden == 0)
        return;
    const int oldCount = GetRowCount();
    std::vector<int> heights(static_cast<size_t>(oldCount));
    for (int row = 0; row < oldCount; ++row)
        heights[static_cast<size_t>(row)] = GetRowHeights(row);
    SetRowCount(oldCount + hidden);
    int item = hidden - 1;
    int source = oldCount - 1;
    for (int target = oldCount + hidden - 1; target >= 0 && (item >= 0 || source < target); --target) {
        if (item >= 0 && HiddenItem(item)->GetIdx() == target) {
            RestoreItemToRow(HiddenItem(item), target);
            --item;
        }
        else if (source >= 0 && source < target) {
            CopyRow(source, target);
            SetRowHeights(target, heights[static_cast<size_t>(source)]);
            --source;
        }
        else
            --source;
    }
    FHiddenRows->Clear();
    CellControlsUpdate();
}

void TVedIvuzedOvuv::CellControlsUpdate()
{
    if (FCellControlCount <= 0)
        return;
    const int left = GetLeftCol(), top = GetTopRow();
    std::vector<TControl*> shown;
    for (int i = 0; i < FCellControlList->Count(); ++i) {
        const TControlItem* item = FCellControlList->GetControl(i);
        TControl* control = item->GetControl();
        if (!control)
            continue;
        const int col = item->GetCol(), row = item->GetRow();
        const int displCol = DisplColIndex(col), displRow = DisplRowIndex(row);
        const bool inView = displCol >= left && displCol <= left + GetVisibleColCount() && displRow >= top &&
                            displRow <= top + GetVisibleRowCount();
        if (IsHiddenColumn(col) || IsHiddenRow(row) || !inView) {
            control->SetVisible(false);
            continue;
        }
        const TRect rect = CellRect(displCol, displRow);
        control->SetBounds(rect.Left, rect.Top, rect.Right - rect.Left, rect.Bottom - rect.Top);
        control->SetVisible(true);
        shown.push_back(control);
    }
    for (TControl* control : shown)
        control->Invalidate();
}

void TVedIvuzedOvuv::MoveHiddenColumnData(int fromIndex, int toIndex)
{
    if (fromIndex == toIndex || fromIndex < 0 || toIndex < 0)
        return;
    FHiddenCols.Move(fromIndex, toIndex);
    for (int pos = 0; pos < FHiddenRows->Count(); ++pos) {
        TStrings* items = HiddenItem(pos)->GetItems();
        while (items->Count() <= std::max(fromIndex, toIndex))
            items->Add("");
        const AnsiString text = items->Get(fromIndex);
        TObject* object = items->GetObject(fromIndex);
        items->Delete(fromIndex);
        items->InsertObject(toIndex, text, object);
    }
}

void TVedIvuzedOvuv::FreeHiddenRowObjects()
{
    // A record kept in a hidden row is the grid's like any other: it goes through a spare slot past the
    // last row so that what hangs on it (its graphic) goes too.
    const int spareRow = GetRowCount();
    for (int pos = 0; pos < FHiddenRows->Count(); ++pos) {
        TStrings* items = HiddenItem(pos)->GetItems();
        for (int col = 0; col < items->Count(); ++col) {
            // Only the grid's own records; an object the user put in a cell stays the user's.
            if (auto* object = dynamic_cast<TCellProperties*>(items->GetObject(col))) {
                items->PutObject(col, nullptr);
                SetGridObject(0, spareRow, object);
                FRecords.Free(0, spareRow);
            }
        }
    }
    FHiddenRows->Clear();
}

// ---- selection, current row, scrolling, save range ----

void TVedIvuzedOvuv::HideSelection()
{
    if (!FSelectionHidden)
        FSavedSelection = GetSelection();
    FSelectionHidden = true;
    FSelectionOff = true;
    FSelectionOffAt = GetSelection();
    Invalidate();
}

void TVedIvuzedOvuv::UnHideSelection()
{
    FSelectionHidden = false;
    FSelectionOff = false;
    FSelectionHiddenForNoRow = false;
    const int rowCount = GetRowCount(), colCount = GetColCount();
    if (FSavedSelection.Top < rowCount && FSavedSelection.Left < colCount) {
        // Cut to the grid: rows or columns may have gone while the selection was hidden.
        TGridRect rect = FSavedSelection;
        rect.Right = std::min(rect.Right, colCount - 1);
        rect.Bottom = std::min(rect.Bottom, rowCount - 1);
        SetSelection(rect);
    }
    else {
        const int row = GetFixedRowAlways() && GetFixedRows() == rowCount ? 0 : GetFixedRows();
        const int col = GetFixedColAlways() && GetFixedCols() == colCount ? 0 : GetFixedCols();
        SetSelection(TGridRect{col, row, col, row});
    }
    Invalidate();
}

void TVedIvuzedOvuv::SetRowEx(int value)
{
    SetRow(value);
    if (GetRow() != FLastUpdatedRow && OnRowUpdate && FUpdateLockCount == 0) {
        const int old = FLastUpdatedRow;
        FLastUpdatedRow = GetRow();
        OnRowUpdate(this, old, GetRow());
    }
}

void TVedIvuzedOvuv::ScrollInView(int col, int row)
{
    if (col < 0 || row < 0 || col >= GetColCount() || row >= GetRowCount())
        return;
    int left = GetLeftCol(), top = GetTopRow();
    const int visibleCols = GetVisibleColCount(), visibleRows = GetVisibleRowCount();
    if (col < GetLeftCol() || col >= GetLeftCol() + visibleCols) {
        SetCol(col);
        left = std::max(GetFixedCols(), col - visibleCols / 2);
    }
    if (row < GetTopRow() || row >= GetTopRow() + visibleRows) {
        SetRowEx(row);
        top = std::max(GetFixedRows(), row - visibleRows / 2);
    }
    left = std::min(left, GetColCount() - visibleCols);
    SetLeftCol(left);
    top = std::min(top, GetRowCount() - visibleRows);
    SetTopRow(top);
}

int TVedIvuzedOvuv::GetSaveStartCol() const { return FSaveFixedCells ? 0 : GetFixedCols(); }

int TVedIvuzedOvuv::GetSaveStartRow() const { return FSaveFixedCells ? 0 : GetFixedRows(); }

int TVedIvuzedOvuv::GetSaveEndCol() const
{
    return FSaveFixedCells ? GetColCount() - 1 : GetColCount() - GetFixedRightCols() - 1;
}

int TVedIvuzedOvuv::GetSaveEndRow() const
{
    return FSaveFixedCells ? GetRowCount() - 1 : GetRowCount() - GetFixedFooters() - 1;
}
