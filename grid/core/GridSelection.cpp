// The string grid's selections: the rectangle of the base grid, the disjunct row, column and cell
// selections, the modified marks of rows, the selected text and the repaints the selections use.
#include "grid/core/Rudiviz.h"
#include "grid/core/IndexRange.h"

#include "grid/exchange/GridDragDrop.h"
#include "grid/support/Gxobj.h"
#include "grid/support/Gxutil.h"

#include <algorithm>
#include <cstdint>
#include <unordered_set>

namespace {

void* Flag(bool value) { return value ? reinterpret_cast<void*>(1) : nullptr; }

// Repaints the row that shows the row-selection flag at index. A flag kept by real row shows on that
// row's display row, and not at all while the row is hidden; a flag kept by display row shows on that
// very row.
void RepaintRowSelect(TVedIvuzedOvuv* grid, int index)
{
    if (!grid->GetMouseActions()->RowSelectPersistent)
        grid->RepaintRow(index);
    else if (!grid->IsHiddenRow(index))
        grid->RepaintRow(grid->DisplRowIndex(index));
}

}  // namespace

int TVedIvuzedOvuv::RowSelectIndex(int row) const
{
    return FMouseActions->RowSelectPersistent ? RealRowIndex(row) : row;
}

// ---- row and column flags ----

bool TVedIvuzedOvuv::GetRowSelect(int row) const
{
    if (row < 0 || row >= TotalRowCount())
        throw ZOriDidiDeriv("Invalid row accessed");
    if (FMouseActions->DisjunctRowSelect)
        return row < FRowSelectList->Count() && FRowSelectList->Get(row) != nullptr;
    const TGridRect selection = ShownSelection();
    return row >= selection.Top && row <= selection.Bottom;
}

void TVedIvuzedOvuv::SetRowSelect(int row, bool value)
{
    if (row < 0 || row >= TotalRowCount())
        throw ZOriDidiDeriv("Invalid row accessed");
    if (row >= FRowSelectList->Count())
        FRowSelectList->SetCount(row + 1);
    if ((FRowSelectList->Get(row) != nullptr) == value)
        return;
    FRowSelectList->Put(row, Flag(value));
    RepaintRowSelect(this, row);
}

bool TVedIvuzedOvuv::GetColSelect(int col) const
{
    if (col < 0 || col >= GetColCount())
        throw ZOriDidiDeriv("Invalid column accessed");
    return col < FColSelectList->Count() && FColSelectList->Get(col) != nullptr;
}

void TVedIvuzedOvuv::SetColSelect(int col, bool value)
{
    if (col < 0 || col >= GetColCount())
        throw ZOriDidiDeriv("Invalid column accessed");
    if (col >= FColSelectList->Count())
        FColSelectList->SetCount(col + 1);
    if ((FColSelectList->Get(col) != nullptr) == value)
        return;
    FColSelectList->Put(col, Flag(value));
    RepaintCol(col);
}

int TVedIvuzedOvuv::GetRowSelectCount() const
{
    if (!FMouseActions->DisjunctRowSelect) {
        const TGridRect selection = ShownSelection();
        return selection.Bottom - selection.Top + 1;
    }
    int count = 0;
    for (int i = 0; i < FRowSelectList->Count(); ++i)
        count += FRowSelectList->Get(i) != nullptr;
    return count;
}

int TVedIvuzedOvuv::GetColSelectCount() const
{
    int count = 0;
    for (int i = 0; i < FColSelectList->Count(); ++i)
        count += FColSelectList->Get(i) != nullptr;
    return count;
}

void TVedIvuzedOvuv::SelectRows(int row, int count)
{
    if (!FMouseActions->DisjunctRowSelect) {
        SetSelection(TGridRect{GetFixedCols(), row, GetColCount() - 1, LastOf(row, count)});
        return;
    }
    // Only shown rows have a flag to set, however far the range reaches; a flag kept by real row may lie
    // beyond the shown rows' count, up to the rows stored.
    const int last = std::min(LastOf(row, count), GetRowCount() - 1);
    for (int r = std::max(0, row); r <= last; ++r) {
        const int index = RowSelectIndex(r);
        if (index >= 0 && index < TotalRowCount())
            SetRowSelect(index, true);
    }
}

void TVedIvuzedOvuv::SelectCols(int col, int count)
{
    if (!FMouseActions->DisjunctColSelect) {
        SetSelection(TGridRect{col, GetFixedRows(), LastOf(col, count), GetRowCount() - 1});
        return;
    }
    const int last = std::min(LastOf(col, count), GetColCount() - 1);
    for (int c = std::max(0, col); c <= last; ++c)
        SetColSelect(c, true);
}

void TVedIvuzedOvuv::SelectRange(int fromCol, int toCol, int fromRow, int toRow)
{
    SetRow(toRow);
    SetCol(toCol);
    SetSelection(TGridRect{fromCol, fromRow, toCol, toRow});
}

void TVedIvuzedOvuv::ClearRowSelect()
{
    for (int i = 0; i < FRowSelectList->Count(); ++i) {
        if (FRowSelectList->Get(i)) {
            FRowSelectList->Put(i, nullptr);
            RepaintRowSelect(this, i);
        }
    }
}

void TVedIvuzedOvuv::ClearColSelect()
{
    for (int i = 0; i < FColSelectList->Count(); ++i) {
        if (FColSelectList->Get(i)) {
            FColSelectList->Put(i, nullptr);
            RepaintCol(i);
        }
    }
}

void TVedIvuzedOvuv::SelectToRowSelect(bool flag)
{
    const TGridRect selection = ShownSelection();
    for (int row = GetFixedRows(); row < GetRowCount(); ++row) {
        const bool inside = row >= selection.Top && row <= selection.Bottom;
        if (flag || inside)
            SetRowSelect(RowSelectIndex(row), inside);
    }
}

void TVedIvuzedOvuv::SelectToColSelect(bool flag)
{
    const TGridRect selection = ShownSelection();
    for (int col = GetFixedCols(); col < GetColCount(); ++col) {
        const bool inside = col >= selection.Left && col <= selection.Right;
        if (flag || inside)
            SetColSelect(col, inside);
    }
}

// ---- cells ----

bool TVedIvuzedOvuv::GetSelectedCells(int col, int row) const
{
    if (FMouseActions->DisjunctCellSelect)
        return std::find(FSelectedCells.begin(), FSelectedCells.end(), TGridCoord{col, row}) != FSelectedCells.end();
    return ShownSelection().Contains(col, row);
}

void TVedIvuzedOvuv::SetSelectedCells(int col, int row, bool value)
{
    const auto found = std::find(FSelectedCells.begin(), FSelectedCells.end(), TGridCoord{col, row});
    if (value && found == FSelectedCells.end())
        FSelectedCells.push_back(TGridCoord{col, row});
    else if (!value && found != FSelectedCells.end())
        FSelectedCells.erase(found);
    else
        return;
    RepaintCell(col, row);
}

int TVedIvuzedOvuv::GetSelectedCellsCount()
{
    if (!FMouseActions->DisjunctCellSelect)
        FSelectedCells.clear();
    const TGridRect selection = ShownSelection();
    if (selection.Left == selection.Right && selection.Top == selection.Bottom)
        return static_cast<int>(FSelectedCells.size());
    // The cells listed already are looked up in a set: one pass over the list and one over the range.
    auto key = [](int col, int row) {
        return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(col)) << 32) | static_cast<std::uint32_t>(row);
    };
    std::unordered_set<std::uint64_t> listed;
    listed.reserve(FSelectedCells.size());
    for (const TGridCoord& cell : FSelectedCells)
        listed.insert(key(cell.X, cell.Y));
    for (int col = selection.Left; col <= selection.Right; ++col)
        for (int row = selection.Top; row <= selection.Bottom; ++row)
            if (!listed.contains(key(col, row)))
                FSelectedCells.push_back(TGridCoord{col, row});
    return static_cast<int>(FSelectedCells.size());
}

TGridCoord TVedIvuzedOvuv::GetSelectedCell(int index) const
{
    if (index < 0 || index >= static_cast<int>(FSelectedCells.size()))
        throw EListError("List index out of bounds (" + IntToStr(index) + ")");
    return FSelectedCells[static_cast<size_t>(index)];
}

void TVedIvuzedOvuv::ClearSelectedCells()
{
    SetSelection(TGridRect{GetFixedCols(), GetFixedRows(), GetFixedCols(), GetFixedRows()});
    FSelectedCells.clear();
    Invalidate();
}

// ---- modified rows ----

bool TVedIvuzedOvuv::GetRowModified(int row) const
{
    return row >= 0 && row < FModifiedRows->Count() && FModifiedRows->GetInteger(row) == 1;
}

void TVedIvuzedOvuv::SetRowModified(int row, bool value)
{
    // Only a row of the grid (hidden ones counted) carries a mark: the list grows up to that row and no
    // further, whatever index a caller passes.
    if (row < 0 || row >= TotalRowCount())
        return;
    while (FModifiedRows->Count() <= row)
        FModifiedRows->Insert(FModifiedRows->Count(), 0);
    FModifiedRows->SetInteger(row, value ? 1 : 0);
    RepaintCell(0, row);
}

void TVedIvuzedOvuv::ClearModifiedRows()
{
    FModifiedRows->Clear();
    Invalidate();
}

// ---- what counts as selected ----

bool TVedIvuzedOvuv::IsSelected(int col, int row) const
{
    if (row < GetFixedRows() || col < GetFixedCols())
        return false;
    if (FMouseActions->DisjunctRowSelect) {
        const int index = RowSelectIndex(row);
        return index < FRowSelectList->Count() && FRowSelectList->Get(index) != nullptr;
    }
    if (FMouseActions->DisjunctColSelect)
        return col < FColSelectList->Count() && FColSelectList->Get(col) != nullptr;
    return ShownSelection().Contains(col, row);
}

AnsiString TVedIvuzedOvuv::SelectedText()
{
    const TGridRect selection = GetSelection();
    // Whole rows dragged out of a row-select grid take every column with them, fixed ones included: the
    // grid they are dropped on puts them from its column 0.
    const bool entireRows =
        GetOptions().Contains(goRowSelect) && FDragDropSettings && FDragDropSettings->GetOleEntireRows();
    const int firstCol = entireRows ? 0 : selection.Left;
    const int lastCol = entireRows ? GetColCount() - 1 : selection.Right;
    std::vector<int> rows;
    if (FMouseActions->DisjunctRowSelect) {
        for (int row = GetFixedRows(); row < GetRowCount(); ++row) {
            const int index = RowSelectIndex(row);
            if (index < FRowSelectList->Count() && FRowSelectList->Get(index))
                rows.push_back(row);
        }
    }
    else
        for (int row = selection.Top; row <= selection.Bottom; ++row)
            rows.push_back(row);
    AnsiString text;
    // A line break between rows and none after the last, whichever rows were picked.
    for (size_t i = 0; i < rows.size(); ++i) {
        if (i > 0)
            text += "\r\n";
        for (int col = firstCol; col <= lastCol; ++col) {
            // The store is addressed by real column; rich text is copied as its plain text.
            AnsiString cell = GetCellEx(RemapCol(col), rows[i]);
            if (cell.find("{\\") != AnsiString::npos)
                cell = RichPlainText(cell);
            if (FCopyMultiLineAsCSV && LinesInText(cell, GetMultilinecells()) > 1)
                LineFeedsToCSV(cell);
            if (col > firstCol)
                text += "\t";
            text += cell;
        }
    }
    return text;
}

// ---- repaints ----

void TVedIvuzedOvuv::RepaintRect(const TRect& r)
{
    if (r.Left < 0 || r.Top < 0 || r.Right < 0 || r.Bottom < 0)
        return;
    if (!IsCellVisible(r.Left, r.Top) || !IsCellVisible(r.Right, r.Bottom)) {
        Repaint();
        return;
    }
    if (!HandleAllocated())
        return;
    const TRect first = CellRect(r.Left, r.Top), last = CellRect(r.Right, r.Bottom);
    TRect both{std::min(first.Left, last.Left), std::min(first.Top, last.Top), std::max(first.Right, last.Right),
               std::max(first.Bottom, last.Bottom)};
    InvalidateRect(&both, true);
}

void TVedIvuzedOvuv::RepaintCol(int col) { InvalidateCol(col); }

void TVedIvuzedOvuv::InvalidateGridRect(const TGridRect& r)
{
    if (!HandleAllocated())
        return;
    const TRect first = CellBounds(r.Left, r.Top), last = CellBounds(r.Right, r.Bottom);
    TRect both{std::min(first.Left, last.Left), std::min(first.Top, last.Top), std::max(first.Right, last.Right),
               std::max(first.Bottom, last.Bottom)};
    InvalidateRect(&both, false);
}
