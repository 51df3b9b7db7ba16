// Row and column operations of the string grid: insertion, removal, exchange, clearing, merging runs of
// equal cells and the removal or hiding of selected rows. Rows move with every storage column (hidden
// columns included) and their records; a removed row's records are freed in every storage column.
#include "grid/core/Rudiviz.h"
#include "grid/core/IndexRange.h"

#include "framework/controls/GridLimits.h"

#include "grid/support/Gxobj.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

int TVedIvuzedOvuv::StorageColCount() const { return std::max(TotalColCount(), Store().StoredColumns()); }

void TVedIvuzedOvuv::CellsChanged(const TRect& range)
{
    if (OnCellsChanged)
        OnCellsChanged(this, range);
    for (int i = 0; i < FNotifiers->Count(); ++i)
        static_cast<TGridChangeNotifier*>(FNotifiers->Get(i))->CellsChanged(range);
    CalcFooter(-1);
}

// ---- rows ----

std::vector<TGridRect> TVedIvuzedOvuv::SplitBlocksAcross(int row, std::vector<TGridRect> blocks)
{
    if (row <= 0 || row >= GetRowCount())
        return blocks;
    for (int col = 0; col < StorageColCount(); ++col) {
        if (!IsMergedCell(col, row))
            continue;
        const TGridRect block = FullCell(col, row);
        if (block.Top < row && std::find(blocks.begin(), blocks.end(), block) == blocks.end())
            blocks.push_back(block);
    }
    for (const TGridRect& block : blocks)
        if (IsMergedCell(block.Left, block.Top))
            SplitCells(block.Left, block.Top);
    return blocks;
}

void TVedIvuzedOvuv::MergeBlocksLeft(const std::vector<TGridRect>& blocks, int row, int count)
{
    const int last = row + count - 1;
    for (const TGridRect& block : blocks) {
        const int removed = std::max(0, std::min(block.Bottom, last) - std::max(block.Top, row) + 1);
        const int rows = block.Bottom - block.Top + 1 - removed;
        const int cols = block.Right - block.Left + 1;
        if (rows > 1 || (rows == 1 && cols > 1))
            MergeCells(block.Left, block.Top < row ? block.Top : row, cols, rows);
    }
}

void TVedIvuzedOvuv::InsertRows(int row, int count)
{
    // Hidden rows count too: their real indexes move down with the shown rows.
    if (count <= 0 || row < 0 || row > GetRowCount() || !GridCountTakes(TotalRowCount(), count))
        return;
    // A block the new rows go into takes them in.
    const std::vector<TGridRect> blocks = SplitBlocksAcross(row);
    // Hidden rows are part of the table: those from the new rows' real place on move down with the
    // shown rows, so that each comes back where it was.
    const int realAt = row < GetRowCount() ? RealRowIndex(row) : TotalRowCount();
    InsertDisplayRows(row, count);
    for (int pos = HiddenLowerBound(realAt); pos < FHiddenRows->Count(); ++pos)
        HiddenItem(pos)->SetIdx(HiddenItem(pos)->GetIdx() + count);
    for (const TGridRect& block : blocks)
        MergeCells(block.Left, block.Top, block.Right - block.Left + 1,
                   static_cast<int>(std::min<std::int64_t>(std::int64_t{block.Bottom} - block.Top + 1 + count,
                                                           std::numeric_limits<int>::max())));
}

void TVedIvuzedOvuv::InsertDisplayRows(int row, int count)
{
    if (count <= 0 || row < 0 || row > GetRowCount() || !GridCountTakes(TotalRowCount(), count))
        return;
    // The controls of the cells below move down with their cells. The list keeps real rows, which a
    // hidden row coming back leaves as they are; a hidden row keeps its real index and its control.
    if (!FRestoringRows && FCellControlList->Count() > 0) {
        const int realAt = row < GetRowCount() ? RealRowIndex(row) : TotalRowCount();
        struct TMovedControl {
            int Col, Row;
            TControl* Control;
        };
        std::vector<TMovedControl> moved;
        for (int i = FCellControlList->Count() - 1; i >= 0; --i) {
            const TControlItem* item = FCellControlList->GetControl(i);
            if (item->GetRow() < realAt || IsHiddenRow(item->GetRow()))
                continue;
            moved.push_back({item->GetCol(), item->GetRow() + count, item->GetControl()});
            FCellControlList->RemoveControl(i);
        }
        for (auto it = moved.rbegin(); it != moved.rend(); ++it)
            FCellControlList->AddControl(it->Col, it->Row, it->Control);
    }
    // The new rows are empty, without records, of the default height; the rows below keep theirs.
    InsertRowRange(row, count);
    // A header kept while the grid had no normal row is fixed again once rows are there.
    if (FFixedRowAlways && GetFixedRows() < FSavedFixedRows && FSavedFixedRows < GetRowCount())
        SetFixedRows(FSavedFixedRows);
    if (!FRestoringRows && FCellControlList->Count() > 0)
        CellControlsUpdate();
    if (!ComponentState().Contains(csDestroying))
        CellsChanged(TRect{0, row, GetColCount() - 1, row + count});
}

void TVedIvuzedOvuv::AddRow()
{
    // A visible floating footer stays the last row.
    if (FFloatingFooter->GetVisible()) {
        InsertRows(GetRowCount() - 1, 1);
        return;
    }
    InsertRows(GetRowCount(), 1);
    ClearRows(GetRowCount() - 1, 1);
}

void TVedIvuzedOvuv::RemoveDisplayRows(int row, int count, bool renumber, bool dropSelectFlags)
{
    const int oldTop = GetTopRow(), oldRow = GetRow(), fixedRows = GetFixedRows();
    const TGridOptions options = GetOptions();
    // A shown floating footer steps aside while rows go (a row move refuses the footer row) and comes
    // back over the new last row; the current row stays out of it.
    const bool footerShown = FFloatingFooter && FFloatingFooter->GetVisible();
    const int fixedFooters = GetFixedFooters();
    if (footerShown) {
        BeginUpdate();
        FFloatingFooter->SetVisible(false);
    }
    if (options.Contains(goRowSelect))
        SetOptions(options - goRowSelect);
    if (HasNodes() && GetCol() == 0 && GetColCount() > 1)
        SetCol(1);
    if (renumber && FHiddenRows->Count() > 0)
        RenumberHiddenAfterRemoval(row, count);
    DeleteRowRange(row, count);
    // The grid keeps no fewer rows than it has fixed ones: a kept header remembers its count for the rows
    // to come.
    if (FFixedRowAlways && GetFixedRows() < fixedRows)
        FSavedFixedRows = fixedRows;
    if (dropSelectFlags && row < FRowSelectList->Count()) {
        const int last = std::min(FRowSelectList->Count(), row + count);
        for (int i = last - 1; i >= row; --i)
            FRowSelectList->Delete(i);
    }
    const int lastNormal = GetRowCount() - fixedFooters - 1;
    FRepositioningRow = true;
    if (oldRow <= lastNormal) {
        SetRow(oldRow);
        SetTopRow(oldTop);
    }
    else if (fixedRows > lastNormal) {   // no normal row left (the fixed count itself may have dropped)
        HideSelection();
        FSelectionHiddenForNoRow = true;
    }
    else
        SetRow(lastNormal);
    FRepositioningRow = false;
    if (GetTopRow() >= GetRowCount() - 1)
        SetTopRow(GetRowCount() - 1);
    if (options.Contains(goRowSelect))
        SetOptions(GetOptions() + goRowSelect);
    if (footerShown) {
        FFloatingFooter->SetVisible(true);
        SetFixedFooters(fixedFooters);
        EndUpdate();
    }
}

void TVedIvuzedOvuv::IRemoveRows(int row, int count, bool renumber)
{
    // Nothing past the last row: the count is cut to the rows there are.
    if (row < 0 || row >= GetRowCount() || count <= 0)
        return;
    count = std::min(count, GetRowCount() - row);
    const bool persistent = FMouseActions->RowSelectPersistent;
    RemoveDisplayRows(row, count, renumber, FMouseActions->DisjunctRowSelect && !persistent);
    CellsChanged(TRect{0, row, GetColCount() - 1, row + count});
}

void TVedIvuzedOvuv::RemoveRowsInternal(int row, int count)
{
    if (row < 0 || row >= GetRowCount() || count <= 0)
        return;
    count = std::min(count, GetRowCount() - row);
    // Blocks reaching past the removed rows keep the rows they have left.
    const std::vector<TGridRect> blocks = SplitBlocksAcross(row + count, SplitBlocksAcross(row));
    ClearPropRect(0, row, StorageColCount() - 1, row + count - 1);
    IRemoveRows(row, count, true);
    MergeBlocksLeft(blocks, row, count);
}

void TVedIvuzedOvuv::RemoveRows(int row, int count)
{
    if (row < 0 || row >= GetRowCount() || count <= 0)
        return;
    count = std::min(count, GetRowCount() - row);
    // The controls placed in the cells below the removed rows move up with their cells.
    struct TMovedControl {
        int Col, Row;
        TControl* Control;
    };
    // The list keeps real rows: a control moves up by the removed rows above it (a hidden row between
    // removed rows stays).
    std::vector<TMovedControl> moved;
    if (FCellControlList->Count() > 0) {
        std::vector<int> removed;
        for (int r = row; r < row + count; ++r)
            removed.push_back(RealRowIndex(r));
        for (int i = FCellControlList->Count() - 1; i >= 0; --i) {
            const TControlItem* item = FCellControlList->GetControl(i);
            if (item->GetRow() < removed.front() ||
                std::binary_search(removed.begin(), removed.end(), item->GetRow()))
                continue;
            const int above = static_cast<int>(std::lower_bound(removed.begin(), removed.end(), item->GetRow()) -
                                               removed.begin());
            moved.push_back({item->GetCol(), item->GetRow() - above, item->GetControl()});
            FCellControlList->RemoveControl(i);
        }
    }
    for (auto it = moved.rbegin(); it != moved.rend(); ++it)
        FCellControlList->AddControl(it->Col, it->Row, it->Control);
    // Blocks reaching past the removed rows keep the rows they have left.
    const std::vector<TGridRect> blocks = SplitBlocksAcross(row + count, SplitBlocksAcross(row));
    ClearPropRect(0, row, StorageColCount() - 1, row + count - 1);
    // An edit waiting for validation is validated while its cell is still where the edit left it.
    SelectCell(GetCol(), GetRow());
    RemoveDisplayRows(row, count, true, FMouseActions->DisjunctRowSelect);
    MergeBlocksLeft(blocks, row, count);
    CellsChanged(TRect{0, row, GetColCount() - 1, row + count});
    // The grid scrolls back so that its end stays filled.
    const int lastTop = GetRowCount() - GetVisibleRowCount() + GetFixedRows() - 2;
    if (GetTopRow() >= lastTop && GetRowCount() - GetVisibleRowCount() - 1 > 0)
        SetTopRow(lastTop);
}

void TVedIvuzedOvuv::RemoveRowsEx(int row, int count)
{
    if (row < 0 || row >= GetRowCount() || count <= 0)
        return;
    count = std::min(count, GetRowCount() - row);
    const int oldTop = GetTopRow(), oldRow = GetRow();
    // The rows move up, their heights stay where they were; the store drops the vacated rows, so no
    // record is left referenced twice.
    const int oldCount = GetRowCount();
    std::vector<int> heights;
    heights.reserve(static_cast<size_t>(oldCount - row));
    for (int r = row; r < oldCount; ++r)
        heights.push_back(GetRowHeights(r));
    if (FHiddenRows->Count() > 0)
        RenumberHiddenAfterRemoval(row, count);
    DeleteRowRange(row, count);
    for (int r = row; r < GetRowCount(); ++r)
        SetRowHeights(r, heights[static_cast<size_t>(r - row)]);
    if (FMouseActions->DisjunctRowSelect && row < FRowSelectList->Count()) {
        const int last = std::min(FRowSelectList->Count(), row + count);
        for (int i = last - 1; i >= row; --i)
            FRowSelectList->Delete(i);
    }
    FRepositioningRow = true;
    if (oldRow < GetRowCount()) {
        SetRow(oldRow);
        SetTopRow(oldTop);
    }
    else if (GetFixedRows() < GetRowCount()) {
        SetRow(GetFixedRows());
        SetTopRow(GetFixedRows());
    }
    FRepositioningRow = false;
    CellsChanged(TRect{0, row, GetColCount() - 1, row + count});
}

void TVedIvuzedOvuv::EndBlocksOfMovingRows(const std::vector<int>& rows, int onlyCol)
{
    // A block's cells would part, and the cells left behind would show the text of a base cell that is
    // no longer over them; a block inside one row moves whole with its row.
    const bool single = onlyCol >= 0;
    const int firstCol = single ? onlyCol : 0;
    const int lastCol = single ? std::min(onlyCol, StorageColCount() - 1) : StorageColCount() - 1;
    for (const int row : rows)
        for (int col = firstCol; col <= lastCol; ++col) {
            if (!IsMergedCell(col, row))
                continue;
            const TGridRect block = FullCell(col, row);
            if (single || block.Top != block.Bottom)
                SplitCells(block.Left, block.Top);
        }
}

void TVedIvuzedOvuv::ExchangeRows(int row1, int row2)
{
    for (int col = 0; col < StorageColCount(); ++col) {
        const AnsiString text = GetGridCell(col, row1);
        TObject* object = GetGridObject(col, row1);
        SetGridCell(col, row1, GetGridCell(col, row2));
        SetGridObject(col, row1, GetGridObject(col, row2));
        SetGridCell(col, row2, text);
        SetGridObject(col, row2, object);
    }
}

void TVedIvuzedOvuv::SwapRows(int row1, int row2)
{
    if (row1 == row2 || row1 < 0 || row2 < 0 || row1 >= GetRowCount() || row2 >= GetRowCount())
        return;
    EndBlocksOfMovingRows({row1, row2}, -1);
    ExchangeRows(row1, row2);
    const int height = GetRowHeights(row1);
    SetRowHeights(row1, GetRowHeights(row2));
    SetRowHeights(row2, height);
    InvalidateRow(row1);
    InvalidateRow(row2);
}

// ---- columns ----

void TVedIvuzedOvuv::InsertCols(int col, int count)
{
    const int storage = StorageColCount();
    if (count <= 0 || col < 0 || !GridCountTakes(storage, count))
        return;
    col = std::min(col, storage);
    // Cells, records and visibility flags move by real column, widths by display column.
    FHiddenCols.Insert(col, count);
    const int displ = DisplColIndex(col);
    SetColCount(GetColCount() + count);
    for (int k = storage + count - 1; k >= col + count; --k) {
        for (int row = 0; row < GetRowCount(); ++row) {
            SetGridCell(k, row, GetGridCell(k - count, row));
            SetGridObject(k, row, GetGridObject(k - count, row));
        }
    }
    for (int k = GetColCount() - 1; k >= displ + count; --k)
        SetColWidths(k, GetColWidths(k - count));
    for (int k = col; k < col + count; ++k) {
        for (int row = 0; row < GetRowCount(); ++row) {
            SetGridObject(k, row, nullptr);
            SetGridCell(k, row, "");
        }
        SetColWidths(displ + (k - col), GetDefaultColWidth());
    }
    Invalidate();
}

void TVedIvuzedOvuv::RemoveCols(int col, int count)
{
    if (count <= 0 || col < 0 || GetColCount() <= 0)
        return;
    const int storage = StorageColCount();
    if (col >= storage)
        return;
    count = std::min(count, storage - col);
    // The removed columns' records are freed (hidden ones too).
    const bool saveHidden = FSaveHiddenCells;
    FSaveHiddenCells = false;
    ClearRect(col, 0, col + count - 1, GetRowCount() - 1);
    FSaveHiddenCells = saveHidden;
    int shown = 0, displ = -1;
    for (int k = col; k < col + count; ++k) {
        if (!FHiddenCols.IsHidden(k)) {
            if (displ < 0)
                displ = DisplColIndex(k);
            ++shown;
        }
    }
    for (int k = col; k < storage; ++k) {
        for (int row = 0; row < GetRowCount(); ++row) {
            const bool moved = k + count < storage;
            SetGridCell(k, row, moved ? GetGridCell(k + count, row) : AnsiString());
            SetGridObject(k, row, moved ? GetGridObject(k + count, row) : nullptr);
        }
    }
    if (displ >= 0)
        for (int k = displ; k + shown < GetColCount(); ++k)
            SetColWidths(k, GetColWidths(k + shown));
    FHiddenCols.Delete(col, count);
    if (shown > 0)
        SetColCount(std::max(1, GetColCount() - shown));
    CellsChanged(TRect{col, 0, col + count, GetRowCount() - 1});
    Invalidate();
}

void TVedIvuzedOvuv::SwapColumns(int col1, int col2)
{
    // A column past the storage would take the texts out of the grid.
    if (col1 == col2 || col1 < 0 || col2 < 0 || col1 >= StorageColCount() || col2 >= StorageColCount())
        return;
    // A block over several columns ends when one of its columns moves; one inside a column goes along.
    for (int row = 0; row < GetRowCount(); ++row)
        for (const int col : {col1, col2})
            if (IsMergedCell(col, row)) {
                const TGridRect block = FullCell(col, row);
                if (block.Left != block.Right)
                    SplitCells(block.Left, block.Top);
            }
    for (int row = 0; row < GetRowCount(); ++row) {
        const AnsiString text = GetGridCell(col1, row);
        TObject* object = GetGridObject(col1, row);
        SetGridCell(col1, row, GetGridCell(col2, row));
        SetGridObject(col1, row, GetGridObject(col2, row));
        SetGridCell(col2, row, text);
        SetGridObject(col2, row, object);
    }
    if (col1 < GetColCount() && col2 < GetColCount()) {
        const int width = GetColWidths(col1);
        SetColWidths(col1, GetColWidths(col2));
        SetColWidths(col2, width);
    }
    if (FSortSettings->Column == col1)
        FSortSettings->Column = col2;
    else if (FSortSettings->Column == col2)
        FSortSettings->Column = col1;
    Invalidate();
}

// ---- clearing ----

int TVedIvuzedOvuv::ClearRectCol(int displayCol) const
{
    return FSaveHiddenCells ? displayCol : RealColIndex(displayCol);
}

void TVedIvuzedOvuv::ClearRect(int col1, int row1, int col2, int row2)
{
    if (GetRowCount() <= 0 || GetColCount() <= 0)
        return;
    const bool destroying = ComponentState().Contains(csDestroying);
    const int lastRow = std::min(row2, GetRowCount() - 1);
    const int lastCol = std::min(col2, StorageColCount() - 1);
    for (int row = std::max(0, row1); row <= lastRow; ++row) {
        for (int col = std::max(0, col1); col <= lastCol; ++col) {
            const int storageCol = FSaveHiddenCells ? RealColIndex(col) : col;
            if (GetGridObject(storageCol, row)) {
                // While cells move, whoever took the records keeps them.
                if (FMovingCells)
                    FRecords.Detach(storageCol, row);
                else
                    ClearPropCell(storageCol, row);
            }
            if (!destroying) {
                if (!GetGridCell(storageCol, row).empty())
                    SetGridCell(storageCol, row, "");
                if (storageCol != col)
                    RepaintCell(col, row);
            }
        }
    }
    if (!destroying)
        CellsChanged(TRect{RealColIndex(col1), row1, RealColIndex(col2), row2});
}

void TVedIvuzedOvuv::DoInsertRow(int row)
{
    // The node operations take real rows: the row the keyboard names is a display row, and rows of
    // contracted nodes above it are hidden.
    if (FNodeCount == 0)
        InsertRows(row, 1);
    else if (GetParentRow(row) == -1)
        InsertNormalRow(row < GetRowCount() ? RealRowIndex(row) : TotalRowCount());
    else
        InsertChildRow(RealRowIndex(row), 0);
    if (OnAutoInsertRow)
        OnAutoInsertRow(this, row);
}

void TVedIvuzedOvuv::DoDeleteRow(int row)
{
    if (FNodeCount > 0) {
        if (GetParentRow(row) == -1)
            RemoveNormalRow(RealRowIndex(row));
        else
            RemoveChildRow(RealRowIndex(row));
    } else if (GetRowCount() - GetFixedRows() - FFixedFooters != 1 || GetFixedRowAlways()) {
        RemoveRowsInternal(row, 1);
    } else {
        ClearRows(row, 1);
    }
    if (OnAutoDeleteRow)
        OnAutoDeleteRow(this, row);
}

void TVedIvuzedOvuv::ClearRows(int row, int count)
{
    if (count > 0)
        ClearRect(0, row, GetColCount() + NumHiddenColumns() - 1, LastOf(row, count));
}

void TVedIvuzedOvuv::ClearCols(int col, int count)
{
    if (count > 0)
        ClearRect(col, 0, LastOf(col, count), GetRowCount() - 1);
}

void TVedIvuzedOvuv::ClearNormalRows(int row, int count)
{
    if (count > 0)
        ClearRect(GetFixedCols(), row, GetColCount() + NumHiddenColumns() - GetFixedRightCols() - 1, LastOf(row, count));
}

void TVedIvuzedOvuv::ClearNormalCols(int col, int count)
{
    if (count > 0)
        ClearRect(col, GetFixedRows(), LastOf(col, count), GetRowCount() - GetFixedFooters() - 1);
}

void TVedIvuzedOvuv::ClearNormalCells()
{
    // Without fixed columns column 0 is cleared too, and the nodes kept there go first.
    if (GetFixedCols() == 0 && HasNodes())
        RemoveAllNodes();
    ClearRect(GetFixedCols(), GetFixedRows(), GetColCount() + NumHiddenColumns() - GetFixedRightCols() - 1,
              GetRowCount() - GetFixedFooters() - 1);
}

void TVedIvuzedOvuv::Clear()
{
    if (!ComponentState().Contains(csDestroying))
        RemoveAllNodes();
    ClearRect(0, 0, GetColCount() + NumHiddenColumns() - 1, GetRowCount() - 1);
}

// ---- selected rows ----

bool TVedIvuzedOvuv::DisplayRowSelected(int row)
{
    return GetRowSelect(RowSelectIndex(row));
}

void TVedIvuzedOvuv::ClearSelection()
{
    if (FMouseActions->DisjunctRowSelect) {
        for (int row = GetFixedRows(); row < GetRowCount(); ++row)
            if (DisplayRowSelected(row))
                ClearRows(row, 1);
    }
    else if (FMouseActions->DisjunctColSelect) {
        for (int col = GetFixedCols(); col < GetColCount(); ++col)
            if (col < FColSelectList->Count() && FColSelectList->Get(col))
                ClearCols(ClearRectCol(col), 1);
    }
    else {
        // The rectangle is in shown columns; with columns hidden among them each is cleared on its own.
        const TGridRect selection = GetSelection();
        for (int col = selection.Left; col <= selection.Right; ++col)
            ClearRect(ClearRectCol(col), selection.Top, ClearRectCol(col), selection.Bottom);
    }
}

// Which rows a walk takes is settled before the first goes: a selection rectangle stays where it is while
// the rows under it change, so asking again after each removal would take the rows that moved into it.
std::vector<int> TVedIvuzedOvuv::RowsSelectedAs(bool selected, int last)
{
    std::vector<int> rows;
    for (int row = GetFixedRows(); row <= last; ++row)
        if (DisplayRowSelected(row) == selected)
            rows.push_back(row);
    return rows;
}

void TVedIvuzedOvuv::RemoveRowsSelectedAs(bool selected)
{
    const std::vector<int> rows = RowsSelectedAs(selected, GetRowCount() - GetFixedFooters() - 1);
    BeginUpdate();
    for (auto it = rows.rbegin(); it != rows.rend(); ++it)
        RemoveRowsInternal(*it, 1);
    EndUpdate();
}

void TVedIvuzedOvuv::HideRowsSelectedAs(bool selected)
{
    const std::vector<int> rows = RowsSelectedAs(selected, GetRowCount() - 1);
    BeginUpdate();
    for (auto it = rows.rbegin(); it != rows.rend(); ++it)
        HideRow(RealRowIndex(*it));
    EndUpdate();
}

void TVedIvuzedOvuv::RemoveSelectedRows() { RemoveRowsSelectedAs(true); }

void TVedIvuzedOvuv::RemoveUnSelectedRows() { RemoveRowsSelectedAs(false); }

void TVedIvuzedOvuv::HideSelectedRows() { HideRowsSelectedAs(true); }

void TVedIvuzedOvuv::HideUnSelectedRows() { HideRowsSelectedAs(false); }

void TVedIvuzedOvuv::RemoveDuplicates(int col, bool flag)
{
    // A column the grid does not have holds no texts to compare: every row would be a duplicate.
    if (col < 0 || col >= GetColCount())
        return;
    const int storageCol = RealColIndex(col);
    TStringList seen;
    seen.SetSorted(true);   // looked up ignoring case, as the list compares
    BeginUpdate();
    int row = GetFixedRows();
    while (row < GetRowCount() - GetFixedFooters()) {
        const AnsiString text = GetCellEx(storageCol, row);
        if (seen.IndexOf(text) >= 0)
            RemoveRowsInternal(row, 1);
        else {
            seen.Add(flag ? text : UpperCase(text));
            ++row;
        }
    }
    EndUpdate();
}

// ---- merging and splitting runs ----

void TVedIvuzedOvuv::MergeCols(int col1, int col2, const AnsiString& separator)
{
    // Joined into a column that is not there, or into itself, the column's texts would go with it.
    if (col1 == col2 || col1 < 0 || col2 < 0 || col1 >= StorageColCount() || col2 >= StorageColCount())
        return;
    for (int row = GetFixedRows(); row < GetRowCount(); ++row)
        SetCellEx(col1, row, Trim(GetCellEx(col1, row) + separator + GetCellEx(col2, row)));
    RemoveCols(col2, 1);
}

void TVedIvuzedOvuv::MergeColumnCells(int col, bool flag)
{
    const int last = GetRowCount() - GetFixedFooters() - 1;
    int start = GetFixedRows(), length = 1;
    for (int row = GetFixedRows() + 1; row <= last; ++row) {
        const bool ends = GetCellEx(col, row) != GetCellEx(col, row - 1) || (!flag && !RowSpanIdentical(row, row - 1));
        if (ends) {
            if (length > 1)
                MergeCells(col, start, 1, length);
            start = row;
            length = 1;
        }
        else
            ++length;
    }
    if (length > 1)
        MergeCells(col, start, 1, length);
}

void TVedIvuzedOvuv::MergeRowCells(int row, bool flag)
{
    const int last = GetColCount() - GetFixedRightCols() - 1;
    int start = GetFixedCols(), extra = 0;
    for (int col = GetFixedCols() + 1; col <= last; ++col) {
        const bool ends = GetCellEx(col, row) != GetCellEx(col - 1, row) || (!flag && !ColSpanIdentical(col, col - 1));
        if (ends) {
            if (extra > 0)
                MergeCells(start, row, extra + 1, 1);
            start = col;
            extra = 0;
        }
        else
            ++extra;
    }
    if (extra > 0)
        MergeCells(start, row, extra + 1, 1);
}

void TVedIvuzedOvuv::SplitColumnCells(int col)
{
    int row = 0;
    while (row < GetRowCount() - GetFixedFooters() - 1) {
        if (IsYMergedCell(col, row)) {
            const TGridRect block = FullCell(col, row);
            SplitCells(col, row);
            row = std::max(row + 1, block.Bottom + 1);
        }
        else
            ++row;
    }
}

void TVedIvuzedOvuv::UndoColumnMerge()
{
    // Blocks are kept by storage column: a hidden column's runs come apart too, or they would show
    // again, stale, once the column is shown.
    for (int col = 0; col < StorageColCount(); ++col)
        SplitColumnCells(col);
}

void TVedIvuzedOvuv::ApplyColumnMerge()
{
    // The list is the program's: a column that is not there merges nothing, and the first entry still
    // decides alone, whatever it names.
    for (int i = 0; i < FMergedColumns->Count(); ++i) {
        const int col = FMergedColumns->GetInteger(i);
        if (col >= 0 && col < StorageColCount())
            MergeColumnCells(col, i == 0);
    }
}

void TVedIvuzedOvuv::MergedColumnsChanged(TObject*)
{
    UndoColumnMerge();
    ApplyColumnMerge();
}

void TVedIvuzedOvuv::SplitRowCells(int row)
{
    int col = 0;
    while (col < GetColCount() - GetFixedRightCols() - 1) {
        if (IsMergedCell(col, row) && CellSpan(col, row).X >= 0) {
            const TGridRect block = FullCell(col, row);
            SplitCells(col, row);
            col = std::max(col + 1, block.Right + 1);
        }
        else
            ++col;
    }
}

void TVedIvuzedOvuv::SplitAllCells()
{
    for (int row = 0; row < GetRowCount(); ++row)
        for (int col = 0; col < GetColCount(); ++col)
            if (IsMergedCell(col, row))
                SplitCells(col, row);
}

bool TVedIvuzedOvuv::IsWideCell(int col, int row) const { return GetGridCell(col, row).rfind("|\\", 0) == 0; }

bool TVedIvuzedOvuv::IsCell(const AnsiString& text, int& col, int& row) const
{
    for (int r = 0; r < GetRowCount(); ++r)
        for (int c = 0; c < GetColCount(); ++c)
            if (GetGridCell(c, r) == text) {
                col = c;
                row = r;
                return true;
            }
    return false;
}
