// The grid base's state: dimensions, current cell and selection, scroll position, and the operations that
// delete and move columns and rows.
#include "framework/controls/Grids.h"

#include "framework/controls/GridLimits.h"

#include <algorithm>
#include <cstdint>

// Keeps a grid's state in two axes, one for columns and one for rows, along with a current cell
// and an anchor that together span the selection. Changes to counts or sizes follow one pattern:
// update the axis, bring the current cell, anchor and scroll position back into range, call the
// hook for derived grids, then repaint. Moves of the current cell go through MoveColRow, which may
// be refused by SelectCell, or through PlaceCurrent, which asks nobody. An open cell editor is
// closed before rows or columns are deleted, inserted or moved, and follows its cell when the grid
// scrolls or changes size.
TCustomGrid::TCustomGrid(TComponent* owner) : TCustomControl(owner)
{
    SetControlStyle(GetControlStyle() + csCaptureMouse + csClickEvents + csDoubleClicks + csOpaque);
    SetTabStop(true);
    SetColor(clWindow);
    FCols.SetDefaultExtent(64);
    FRows.SetDefaultExtent(24);
    // The axes are set directly instead of through SetColCount and its relatives, so no hook or
    // repaint runs during construction. The first scrolling index starts at 1 because index 0 is
    // fixed.
    FCols.SetCount(5);
    FRows.SetCount(5);
    FCols.SetFixed(1);
    FRows.SetFixed(1);
    FCols.SetFirst(1);
    FRows.SetFirst(1);
    SetBounds(GetLeft(), GetTop(), 320, 120);
    FScrollBarMouse.Layout = [this](int bar) { return BarLayout(bar); };
    FScrollBarMouse.OnStep = [this](int bar, TScrollBarPart part) {
        const int code = part == spLineUp ? SB_LINEUP : part == spLineDown ? SB_LINEDOWN
                       : part == spPageUp ? SB_PAGEUP : SB_PAGEDOWN;
        // A bar with a scale of its own has a Range above 0, and its steps are sent as scroll
        // messages; otherwise the grid scrolls directly.
        if (GetBarScale(bar).Range > 0)
            Perform(bar == 0 ? WM_HSCROLL : WM_VSCROLL, static_cast<WPARAM>(code), 0);
        else
            ScrollBy(bar, code, 0);
    };
    // On an unscaled bar, a thumb at 70000 takes the direct path: at every move when
    // goThumbTracking is set, otherwise only on release.
    FScrollBarMouse.OnThumb = [this](int bar, int position, bool released) {
        // The thumb reaches the grid as scroll messages, so that a grid may follow it or tell where it is,
        // while its position fits the message (a scaled bar has few positions); a position beyond that on a
        // grid of very many columns or rows scrolls directly.
        if (GetBarScale(bar).Range > 0 || (position >= 0 && position <= 0xFFFF)) {
            const int code = released ? SB_THUMBPOSITION : SB_THUMBTRACK;
            Perform(bar == 0 ? WM_HSCROLL : WM_VSCROLL, MakeWParam(code, position), 0);
            if (released)
                Perform(bar == 0 ? WM_HSCROLL : WM_VSCROLL, static_cast<WPARAM>(SB_ENDSCROLL), 0);
        } else if (released || FOptions.Contains(goThumbTracking))
            ScrollBy(bar, SB_THUMBPOSITION, position);
    };
}

TCustomGrid::~TCustomGrid() = default;

void TCustomGrid::SetBarScale(int bar, const TBarScale& scale)
{
    // Bar 0 is the horizontal one; any other number selects the vertical one.
    TBarScale& own = FBarScale[bar == 0 ? 0 : 1];
    if (own == scale)
        return;
    own = scale;
    // The page is clamped before the position, whose limit depends on it. With a range of 100 and
    // a page of 30, a position of 90 becomes 70. A negative range gives a page and position of 0.
    own.Page = std::clamp(own.Page, 0, std::max(0, own.Range));
    own.Position = std::clamp(own.Position, 0, std::max(0, own.Range - own.Page));
    Invalidate();
}

// --- dimensions ---

void TCustomGrid::SetColCount(int value)
{
    value = std::max(1, value);
    // Taken before the axis changes, because SizeChanged is given the old counts and reads the new
    // ones from the grid.
    const int oldCols = GetColCount();
    if (value == oldCols)
        return;
    FCols.SetCount(value);
    // With one fixed column, shrinking from 10 columns to 4 moves a current column of 7 to 3. The
    // cell is set directly, so neither SelectCell nor Click is called for this forced move.
    FCurrent.X = std::clamp(FCurrent.X, GetFixedCols(), value - 1);
    FAnchor.X = std::clamp(FAnchor.X, GetFixedCols(), value - 1);
    ClampScrollPosition();
    SizeChanged(oldCols, GetRowCount());
    UpdateEdit();
    Invalidate();
}

void TCustomGrid::SetRowCount(int value)
{
    value = std::max(1, value);
    const int oldRows = GetRowCount();
    if (value == oldRows)
        return;
    FRows.SetCount(value);
    // The current cell, anchor and scroll position are all put in range before SizeChanged, so an
    // override meets a consistent grid.
    FCurrent.Y = std::clamp(FCurrent.Y, GetFixedRows(), value - 1);
    FAnchor.Y = std::clamp(FAnchor.Y, GetFixedRows(), value - 1);
    ClampScrollPosition();
    SizeChanged(GetColCount(), oldRows);
    UpdateEdit();
    Invalidate();
}

void TCustomGrid::SetFixedCols(int value)
{
    // At least one column must stay outside the fixed ones, or there would be no place for the
    // current cell.
    if (value < 0 || value >= GetColCount())
        throw EInvalidGridOperation("Fixed column count must be less than column count");
    if (value == GetFixedCols())
        return;
    FCols.SetFixed(value);
    // Only the lower bound can be broken here, since the check above keeps the new fixed count
    // below the column count.
    FCurrent.X = std::max(FCurrent.X, value);
    FAnchor.X = std::max(FAnchor.X, value);
    // Scrolling starts over at the first column after the fixed ones, whatever column was leftmost
    // before.
    FCols.SetFirst(value);
    ClampScrollPosition();
    UpdateEdit();
    Invalidate();
}

void TCustomGrid::SetFixedRows(int value)
{
    if (value < 0 || value >= GetRowCount())
        throw EInvalidGridOperation("Fixed row count must be less than row count");
    if (value == GetFixedRows())
        return;
    FRows.SetFixed(value);
    FCurrent.Y = std::max(FCurrent.Y, value);
    FAnchor.Y = std::max(FAnchor.Y, value);
    FRows.SetFirst(value);
    ClampScrollPosition();
    UpdateEdit();
    Invalidate();
}

void TCustomGrid::SetDefaultColWidth(int value)
{
    if (value == GetDefaultColWidth())
        return;
    FCols.SetDefaultExtent(value);
    // Widths decide how many columns fit, so the farthest scroll position may have changed. This
    // comes before ColWidthsChanged, which places the editor by the final scroll position.
    ClampScrollPosition();
    ColWidthsChanged();
    Invalidate();
}

void TCustomGrid::SetDefaultRowHeight(int value)
{
    if (value == GetDefaultRowHeight())
        return;
    FRows.SetDefaultExtent(value);
    ClampScrollPosition();
    RowHeightsChanged();
    Invalidate();
}

void TCustomGrid::SetColWidths(int index, int value)
{
    // An index out of range is ignored without an error, and it is tested first so that
    // GetColWidths is not asked about it.
    if (index < 0 || index >= GetColCount() || value == GetColWidths(index))
        return;
    FCols.SetExtent(index, value);
    ClampScrollPosition();
    ColWidthsChanged();
    Invalidate();
}

void TCustomGrid::SetRowHeights(int index, int value)
{
    if (index < 0 || index >= GetRowCount() || value == GetRowHeights(index))
        return;
    FRows.SetExtent(index, value);
    ClampScrollPosition();
    RowHeightsChanged();
    Invalidate();
}

void TCustomGrid::SetGridLineWidth(int value)
{
    value = std::clamp(value, 0, GridMaxExtent);
    if (value == GetGridLineWidth())
        return;
    // Both axes get the same line width, so the grid has one setting for its vertical and
    // horizontal lines.
    FCols.SetLineWidth(value);
    FRows.SetLineWidth(value);
    ClampScrollPosition();
    Invalidate();
}

void TCustomGrid::SetFixedColor(TColor value)
{
    if (value == FFixedColor)
        return;
    FFixedColor = value;
    Invalidate();
}

void TCustomGrid::SetOptions(TGridOptions value)
{
    if (value == FOptions)
        return;
    FOptions = value;
    // Row selection wins over a permanently shown editor, so this must come before the test below
    // that would open one.
    if (FOptions.Contains(goRowSelect))
        FOptions -= goAlwaysShowEditor;
    // An editor still open when editing is switched off is closed at once.
    if (!FOptions.Contains(goEditing) && FEditorMode)
        HideEditor();
    if (FOptions.Contains(goAlwaysShowEditor) && FOptions.Contains(goEditing))
        ShowEditor();
    Invalidate();
}

void TCustomGrid::SetDefaultDrawing(bool value)
{
    if (value == FDefaultDrawing)
        return;
    FDefaultDrawing = value;
    Invalidate();
}

void TCustomGrid::SetScrollBars(TScrollStyle value)
{
    if (value == FScrollBars)
        return;
    FScrollBars = value;
    // The bars are window styles read in CreateParams, so an existing window must be created
    // again; one not yet created picks them up later. The new client area may then allow a
    // different scroll range.
    if (HandleAllocated())
        RecreateWnd();
    ClampScrollPosition();
    Invalidate();
}

void TCustomGrid::SetBorderStyle(TBorderStyle value)
{
    if (value == FBorderStyle)
        return;
    FBorderStyle = value;
    if (HandleAllocated())
        RecreateWnd();
    Invalidate();
}

int TCustomGrid::GetGridWidth() const
{
    // Summed in 64 bits: 200 columns at the largest width make 3355443000, past the int range, and
    // the answer is cut to GridMaxPosition. Each column counts the line after it.
    std::int64_t sum = 0;
    for (int i = 0; i < GetColCount(); ++i)
        sum += GetColWidths(i) + GetGridLineWidth();
    return static_cast<int>(std::min<std::int64_t>(sum, GridMaxPosition));
}

int TCustomGrid::GetGridHeight() const
{
    std::int64_t sum = 0;
    for (int i = 0; i < GetRowCount(); ++i)
        sum += GetRowHeights(i) + FRows.GetLineWidth();
    return static_cast<int>(std::min<std::int64_t>(sum, GridMaxPosition));
}

void TCustomGrid::CreateParams(TCreateParams& params)
{
    TCustomControl::CreateParams(params);
    if (FScrollBars == ssHorizontal || FScrollBars == ssBoth)
        params.Style |= WS_HSCROLL;
    if (FScrollBars == ssVertical || FScrollBars == ssBoth)
        params.Style |= WS_VSCROLL;
    if (FBorderStyle == bsSingle) {
        if (GetCtl3D())
            params.ExStyle |= WS_EX_CLIENTEDGE;
        else
            params.Style |= WS_BORDER;
    }
}

// --- data columns ---

void TCustomGrid::SetDataColumns(const std::vector<bool>& hidden)
{
    FColumnMap.Assign(hidden);
    // One data column remains even when the map shows none, because the current cell needs a
    // column outside the fixed ones.
    SetColCount(GetFixedCols() + std::max(1, FColumnMap.ShownCount()));
}

int TCustomGrid::RawToDataColumn(int ACol) const
{
    if (ACol < GetFixedCols() || ACol >= GetColCount())
        return -1;
    // Places count from the first column after the fixed ones. Without a map the place is itself
    // the data column: with one fixed column, grid column 3 is data column 2.
    const int place = ACol - GetFixedCols();
    return FColumnMap.Assigned() ? FColumnMap.DataColumnAt(place) : place;
}

int TCustomGrid::DataToRawColumn(int dataCol) const
{
    if (!FColumnMap.Assigned())
        return dataCol >= 0 && GetFixedCols() + dataCol < GetColCount() ? GetFixedCols() + dataCol : -1;
    // With a map, a data column may be answered by the position of another one that is shown, so
    // this is not a strict inverse of RawToDataColumn. The answer is -1 only if the map finds
    // none.
    const int shown = FColumnMap.NearestShown(dataCol);
    return shown < 0 ? -1 : GetFixedCols() + FColumnMap.ShownPlace(shown);
}

// --- current cell and selection ---

void TCustomGrid::SetCol(int value)
{
    if (value != FCurrent.X)
        MoveColRow(value, FCurrent.Y, true, true);
}

void TCustomGrid::SetRow(int value)
{
    if (value != FCurrent.Y)
        MoveColRow(FCurrent.X, value, true, true);
}

TGridRect TCustomGrid::GetSelection() const
{
    // The anchor and current cell are opposite corners in any order. An anchor at column 4, row 2
    // with the current cell at column 1, row 5 selects columns 1 to 4 and rows 2 to 5.
    TGridRect rect{std::min(FAnchor.X, FCurrent.X), std::min(FAnchor.Y, FCurrent.Y),
                   std::max(FAnchor.X, FCurrent.X), std::max(FAnchor.Y, FCurrent.Y)};
    // Row selection widens only the answer; the anchor and current cell keep their own columns.
    if (FOptions.Contains(goRowSelect)) {
        rect.Left = GetFixedCols();
        rect.Right = GetColCount() - 1;
    }
    return rect;
}

void TCustomGrid::SetSelection(const TGridRect& value)
{
    // Saved before the anchor moves. MoveColRow compares only from the new anchor onward, so the
    // final InvalidateSelection is what notices a change made by the anchor alone.
    const TGridRect old = GetSelection();
    const int lastCol = GetColCount() - 1, lastRow = GetRowCount() - 1;
    FAnchor = {std::clamp(value.Left, GetFixedCols(), lastCol), std::clamp(value.Top, GetFixedRows(), lastRow)};
    // The anchor is left where it was just put, but without goRangeSelect MoveColRow collapses the
    // selection to its right bottom cell.
    MoveColRow(value.Right, value.Bottom, false, true);
    InvalidateSelection(old);
}

void TCustomGrid::MoveColRow(int ACol, int ARow, bool moveAnchor, bool show)
{
    ACol = std::clamp(ACol, GetFixedCols(), GetColCount() - 1);
    ARow = std::clamp(ARow, GetFixedRows(), GetRowCount() - 1);
    const TGridRect old = GetSelection();
    const bool moves = ACol != FCurrent.X || ARow != FCurrent.Y;
    // Asked before anything changes, so a refusal leaves the grid as it was on entry. Staying on
    // the same cell does not ask, yet may still collapse the selection or scroll.
    if (moves && !SelectCell(ACol, ARow))
        return;
    // The editor is closed while the current cell is still the one it belongs to. With
    // goAlwaysShowEditor it stays open, and UpdateEdit deals with it after the move.
    if (moves && FEditorMode && !FOptions.Contains(goAlwaysShowEditor))
        HideEditor();
    FCurrent = {ACol, ARow};
    if (moveAnchor || !FOptions.Contains(goRangeSelect))
        FAnchor = FCurrent;
    if (show)
        ScrollCellIntoView(ACol, ARow);
    InvalidateSelection(old);
    // Click comes last, once the cell, selection and scroll position are settled, and only for a
    // real move.
    if (moves) {
        UpdateEdit();
        Click();
    }
}

// Sets the current cell and collapses the selection without asking SelectCell and without
// UpdateEdit or Click, for callers that must not be refused or trigger those.
void TCustomGrid::PlaceCurrent(int ACol, int ARow)
{
    ACol = std::clamp(ACol, GetFixedCols(), GetColCount() - 1);
    ARow = std::clamp(ARow, GetFixedRows(), GetRowCount() - 1);
    const TGridRect old = GetSelection();
    FCurrent = {ACol, ARow};
    FAnchor = FCurrent;
    ScrollCellIntoView(ACol, ARow);
    InvalidateSelection(old);
}

void TCustomGrid::InvalidateSelection(const TGridRect& old)
{
    const TGridRect now = GetSelection();
    // With row selection, moving sideways within a row leaves the same rectangle, so nothing is
    // repainted.
    if (old == now)
        return;
    Invalidate();
}

bool TCustomGrid::SelectCell(int, int) { return true; }

// --- scrolling ---

namespace {
int ClientExtentX(const TCustomGrid* grid) { return grid->GetClientWidth(); }
int ClientExtentY(const TCustomGrid* grid) { return grid->GetClientHeight(); }
}  // namespace

int TCustomGrid::GetVisibleColCount() const { return FCols.FullyVisibleCount(ClientExtentX(this)); }
int TCustomGrid::GetVisibleRowCount() const { return FRows.FullyVisibleCount(ClientExtentY(this)); }

void TCustomGrid::SetLeftCol(int value)
{
    value = std::clamp(value, GetFixedCols(), FCols.MaxFirst(ClientExtentX(this)));
    if (value == GetLeftCol())
        return;
    // The axis is updated before TopLeftChanged, which works out the editor's place from it.
    FCols.SetFirst(value);
    TopLeftChanged();
    Invalidate();
}

void TCustomGrid::SetTopRow(int value)
{
    value = std::clamp(value, GetFixedRows(), FRows.MaxFirst(ClientExtentY(this)));
    if (value == GetTopRow())
        return;
    FRows.SetFirst(value);
    TopLeftChanged();
    Invalidate();
}

void TCustomGrid::ClampScrollPosition()
{
    const int left = std::clamp(GetLeftCol(), GetFixedCols(), FCols.MaxFirst(ClientExtentX(this)));
    const int top = std::clamp(GetTopRow(), GetFixedRows(), FRows.MaxFirst(ClientExtentY(this)));
    // Both axes are set before one notification, even if both moved. Repainting is left to the
    // setters that call this.
    if (left != GetLeftCol() || top != GetTopRow()) {
        FCols.SetFirst(left);
        FRows.SetFirst(top);
        TopLeftChanged();
    }
}

void TCustomGrid::ScrollCellIntoView(int ACol, int ARow)
{
    int left = GetLeftCol();
    int top = GetTopRow();
    if (ACol >= GetFixedCols()) {
        if (ACol < left)
            left = ACol;
        else {
            // Tries positions on a copy, so the grid itself does not scroll, or report scrolling,
            // until the answer is known.
            TGridAxis probe = FCols;
            // Moves right one column at a time until the target is fully visible. With the
            // leftmost column at 1, three fitting and target 5, it tries 1 and 2 and stops at 3. A
            // column too wide to fit ends up leftmost, since the loop stops at the target itself.
            while (left < ACol) {
                probe.SetFirst(left);
                if (ACol < left + probe.FullyVisibleCount(ClientExtentX(this)))
                    break;
                ++left;
            }
        }
    }
    if (ARow >= GetFixedRows()) {
        if (ARow < top)
            top = ARow;
        else {
            TGridAxis probe = FRows;
            while (top < ARow) {
                probe.SetFirst(top);
                if (ARow < top + probe.FullyVisibleCount(ClientExtentY(this)))
                    break;
                ++top;
            }
        }
    }
    // Fixed cells and cells already in view leave both values alone, so no event or repaint
    // follows.
    if (left != GetLeftCol() || top != GetTopRow()) {
        FCols.SetFirst(left);
        FRows.SetFirst(top);
        TopLeftChanged();
        Invalidate();
    }
}

void TCustomGrid::TopLeftChanged()
{
    // If the current cell has scrolled out of view, CellRect is empty and the editor is moved to
    // that empty rectangle.
    if (FEditorMode && FInplaceEdit)
        FInplaceEdit->Move(CellRect(FCurrent.X, FCurrent.Y));
    if (OnTopLeftChanged)
        OnTopLeftChanged(this);
}

TGridCoord TCustomGrid::MouseCoord(int x, int y) const
{
    const int col = FCols.IndexAt(x, ClientExtentX(this));
    const int row = FRows.IndexAt(y, ClientExtentY(this));
    return {col, row};
}

void TCustomGrid::MouseToCell(int x, int y, int& ACol, int& ARow) const
{
    const TGridCoord coord = MouseCoord(x, y);
    ACol = coord.X;
    ARow = coord.Y;
}

// Gives the place of a cell without testing whether it is in view, and leaves out the grid lines
// to its right and below. CellRect adds the visibility test.
TRect TCustomGrid::CellBounds(int ACol, int ARow) const
{
    const int left = FCols.Start(ACol);
    const int top = FRows.Start(ARow);
    return {left, top, left + GetColWidths(ACol), top + GetRowHeights(ARow)};
}

bool TCustomGrid::IsCellVisible(int ACol, int ARow) const
{
    return FCols.IsVisible(ACol, ClientExtentX(this)) && FRows.IsVisible(ARow, ClientExtentY(this));
}

TRect TCustomGrid::CellRect(int ACol, int ARow) const
{
    if (!IsCellVisible(ACol, ARow))
        return {0, 0, 0, 0};
    return CellBounds(ACol, ARow);
}

void TCustomGrid::Resize()
{
    // A larger client area can hold more cells, so the first column or row may have to move back.
    // The editor is placed again at the end even if nothing scrolled, because whether its cell is
    // visible depends on the new size.
    ClampScrollPosition();
    TCustomControl::Resize();
    if (FEditorMode && FInplaceEdit)
        FInplaceEdit->Move(CellRect(FCurrent.X, FCurrent.Y));
}

// --- hooks with nothing to do in the base ---

void TCustomGrid::SizeChanged(int, int) {}
void TCustomGrid::ColWidthsChanged()
{
    if (FEditorMode && FInplaceEdit)
        FInplaceEdit->Move(CellRect(FCurrent.X, FCurrent.Y));
}
void TCustomGrid::RowHeightsChanged() { ColWidthsChanged(); }
void TCustomGrid::ColumnMoved(int, int) {}
void TCustomGrid::RowMoved(int, int) {}

// --- operations ---

void TCustomGrid::DeleteRow(int ARow)
{
    if (ARow < 0 || ARow >= GetRowCount())
        return;
    // Closed before the row goes, while the editor's cell still has its old index.
    if (FEditorMode)
        HideEditor();
    const int oldRows = GetRowCount();
    FRows.Delete(ARow);
    // Cells below the deleted row move up with their content: deleting row 2 takes a current row
    // of 4 to 3. If the deleted row was itself current, the index stays and now names the next
    // row, unless it was the last one.
    if (FCurrent.Y > ARow || FCurrent.Y >= GetRowCount())
        --FCurrent.Y;
    if (FAnchor.Y > ARow || FAnchor.Y >= GetRowCount())
        --FAnchor.Y;
    // The decrement may have landed among the fixed rows, where the current cell must not be.
    FCurrent.Y = std::clamp(FCurrent.Y, GetFixedRows(), GetRowCount() - 1);
    FAnchor.Y = std::clamp(FAnchor.Y, GetFixedRows(), GetRowCount() - 1);
    ClampScrollPosition();
    SizeChanged(GetColCount(), oldRows);
    Invalidate();
}

void TCustomGrid::DeleteRowRange(int ARow, int ACount)
{
    const int oldRows = GetRowCount();
    if (ARow < 0 || ARow >= oldRows || ACount <= 0)
        return;
    // Cuts the count to the rows that exist: from row 7 of 10, a count of 9 becomes 3. Subtracting
    // also avoids an overflow that adding a huge count to the row could cause.
    ACount = std::min(ACount, oldRows - ARow);
    if (FEditorMode)
        HideEditor();
    FRows.Delete(ARow, ACount);
    // Rows after the deleted block move up by its length, and rows inside it fall to its start.
    // Deleting 4 rows from row 3 takes 9 to 5, 5 to 3 and leaves 1 alone.
    auto shifted = [&](int index) { return index >= ARow + ACount ? index - ACount : std::min(index, ARow); };
    // The inner maximum keeps the upper bound from dropping below the lower one when no rows
    // remain after the fixed ones, as std::clamp requires.
    FCurrent.Y = std::clamp(shifted(FCurrent.Y), GetFixedRows(), std::max(GetFixedRows(), GetRowCount() - 1));
    FAnchor.Y = std::clamp(shifted(FAnchor.Y), GetFixedRows(), std::max(GetFixedRows(), GetRowCount() - 1));
    ClampScrollPosition();
    SizeChanged(GetColCount(), oldRows);
    Invalidate();
}

void TCustomGrid::InsertRowRange(int ARow, int ACount)
{
    const int oldRows = GetRowCount();
    // An index equal to the row count is allowed and appends. A count that would take the total
    // past the int range is refused as a whole.
    if (ARow < 0 || ARow > oldRows || ACount <= 0 || !GridCountTakes(oldRows, ACount))
        return;
    if (FEditorMode)
        HideEditor();
    FRows.Insert(ARow, ACount);
    ClampScrollPosition();
    SizeChanged(GetColCount(), oldRows);
    UpdateEdit();
    Invalidate();
}

void TCustomGrid::DeleteColumn(int ACol)
{
    if (ACol < 0 || ACol >= GetColCount())
        return;
    if (FEditorMode)
        HideEditor();
    const int oldCols = GetColCount();
    FCols.Delete(ACol);
    // The second test covers deleting the last column while it is current: with 6 columns and
    // column 5 deleted, the index is no longer valid and drops to 4.
    if (FCurrent.X > ACol || FCurrent.X >= GetColCount())
        --FCurrent.X;
    if (FAnchor.X > ACol || FAnchor.X >= GetColCount())
        --FAnchor.X;
    FCurrent.X = std::clamp(FCurrent.X, GetFixedCols(), GetColCount() - 1);
    FAnchor.X = std::clamp(FAnchor.X, GetFixedCols(), GetColCount() - 1);
    ClampScrollPosition();
    SizeChanged(oldCols, GetRowCount());
    Invalidate();
}

namespace {
// Where an index lands when one entry moves from `from` to `to`.
int MovedIndex(int index, int from, int to)
{
    if (index == from)
        return to;
    // Moving 2 to 5 closes the gap behind it: 3 becomes 2, 5 becomes 4 and 6 stays.
    if (from < to && index > from && index <= to)
        return index - 1;
    // Moving 5 to 2 makes room in front: 2 becomes 3, 4 becomes 5 and 1 stays.
    if (from > to && index >= to && index < from)
        return index + 1;
    return index;
}
}  // namespace

void TCustomGrid::MoveColumn(int FromIndex, int ToIndex)
{
    const int count = GetColCount();
    if (FromIndex == ToIndex || FromIndex < 0 || ToIndex < 0 || FromIndex >= count || ToIndex >= count)
        return;
    if (FEditorMode)
        HideEditor();
    FCols.Move(FromIndex, ToIndex);
    // The current cell and anchor follow their content to its new index. The hook runs after that,
    // so an override sees the finished order; the count is unchanged, so SizeChanged is not
    // called.
    FCurrent.X = MovedIndex(FCurrent.X, FromIndex, ToIndex);
    FAnchor.X = MovedIndex(FAnchor.X, FromIndex, ToIndex);
    ColumnMoved(FromIndex, ToIndex);
    Invalidate();
}

void TCustomGrid::MoveRow(int FromIndex, int ToIndex)
{
    const int count = GetRowCount();
    // Both indexes must name existing rows, and moving a row onto itself does nothing, not even
    // closing the editor.
    if (FromIndex == ToIndex || FromIndex < 0 || ToIndex < 0 || FromIndex >= count || ToIndex >= count)
        return;
    if (FEditorMode)
        HideEditor();
    FRows.Move(FromIndex, ToIndex);
    FCurrent.Y = MovedIndex(FCurrent.Y, FromIndex, ToIndex);
    FAnchor.Y = MovedIndex(FAnchor.Y, FromIndex, ToIndex);
    RowMoved(FromIndex, ToIndex);
    Invalidate();
}

void TCustomGrid::InvalidateCell(int ACol, int ARow)
{
    // Without a window there is nothing to repaint, and a cell out of view needs no repaint.
    if (!IsCellVisible(ACol, ARow) || !HandleAllocated())
        return;
    TRect rect = CellRect(ACol, ARow);
    // CellRect stops short of the grid lines, so they are added to have them redrawn with the
    // cell.
    rect.Right += FCols.GetLineWidth();
    rect.Bottom += FRows.GetLineWidth();
    InvalidateRect(&rect, false);
}

void TCustomGrid::InvalidateCol(int ACol)
{
    if (!FCols.IsVisible(ACol, ClientExtentX(this)) || !HandleAllocated())
        return;
    // Row 0 only stands in to obtain the column's left and right edges; the top and bottom are
    // replaced to cover the full client height.
    TRect rect = CellBounds(ACol, 0);
    rect.Top = 0;
    rect.Bottom = GetClientHeight();
    rect.Right += FCols.GetLineWidth();
    InvalidateRect(&rect, false);
}

void TCustomGrid::InvalidateRow(int ARow)
{
    if (!FRows.IsVisible(ARow, ClientExtentY(this)) || !HandleAllocated())
        return;
    // Column 0 likewise serves only to obtain the row's top and bottom, and the strip then spans
    // the full client width.
    TRect rect = CellBounds(0, ARow);
    rect.Left = 0;
    rect.Right = GetClientWidth();
    rect.Bottom += FRows.GetLineWidth();
    InvalidateRect(&rect, false);
}
