// The grid base's input: keyboard navigation, the mouse (selecting, dragging a selection with scrolling
// while the mouse is outside the cells, sizing and moving columns and rows in the fixed bands), the wheel,
// and the scroll bars the grid draws beside its cells.
#include "framework/controls/GridLimits.h"
#include "framework/controls/Grids.h"
#include "framework/controls/qt/WindowBackend.h"

#include <algorithm>

namespace {
// The thickness of a blStandard bar, and also the width GetNonClientInsets takes as already
// reserved by the inherited insets; the two uses must stay equal.
constexpr int ScrollBarWidth = 17;
}  // namespace

// --- keyboard ---

void TCustomGrid::MoveCurrentBy(int dCol, int dRow, TShiftState shift)
{
    // Shift extends the selection only with goRangeSelect; without that option Shift and an arrow
    // move the cell like the plain arrow.
    const bool extend = shift.Contains(ssShift) && FOptions.Contains(goRangeSelect);
    MoveColRow(FCurrent.X + dCol, FCurrent.Y + dRow, !extend, true);
}

// Walks the scrolled cells row by row, wrapping at the row's end. With 5 columns, 1 of them fixed,
// Tab in column 4 of row 2 goes to column 1 of row 3. Past the last cell, or back before the
// first, it returns without moving.
void TCustomGrid::DoTab(bool goForward)
{
    int col = FCurrent.X, row = FCurrent.Y;
    if (goForward) {
        if (++col >= GetColCount()) {
            col = GetFixedCols();
            if (++row >= GetRowCount())
                return;
        }
    } else {
        if (--col < GetFixedCols()) {
            col = GetColCount() - 1;
            if (--row < GetFixedRows())
                return;
        }
    }
    MoveColRow(col, row, true, true);
}

// Takes the grid's own keys and also those the in-place editor passes on through EditorKeyDown, so
// the cases for Enter, Escape and F2 must hold with the editor open as well as closed.
void TCustomGrid::KeyDown(Word& key, TShiftState shift)
{
    TCustomControl::KeyDown(key, shift);
    // The inherited handling may set the key to 0 to say it is used up; the grid then must not act
    // on it again.
    if (key == 0)
        return;
    const bool rowSelect = FOptions.Contains(goRowSelect);
    const bool extend = shift.Contains(ssShift) && FOptions.Contains(goRangeSelect);
    switch (key) {
    case VK_UP: MoveCurrentBy(0, -1, shift); break;
    case VK_DOWN: MoveCurrentBy(0, 1, shift); break;
    case VK_LEFT:
        // With whole rows selected a move between columns would show nothing, so left and right
        // scroll the view sideways instead.
        if (rowSelect)
            SetLeftCol(GetLeftCol() - 1);
        else
            MoveCurrentBy(-1, 0, shift);
        break;
    case VK_RIGHT:
        if (rowSelect)
            SetLeftCol(GetLeftCol() + 1);
        else
            MoveCurrentBy(1, 0, shift);
        break;
    case VK_PRIOR:
    case VK_NEXT: {
        // At least one row, so the key still moves when no row fits whole. The view and the
        // current cell shift by the same amount: with 10 visible rows, top row 1 and current row 3
        // become 11 and 13, and the cell keeps its place on screen unless an end of the grid
        // intervenes.
        const int page = std::max(1, GetVisibleRowCount()) * (key == VK_PRIOR ? -1 : 1);
        SetTopRow(GetTopRow() + page);
        MoveColRow(FCurrent.X, FCurrent.Y + page, !extend, true);
        break;
    }
    case VK_HOME:
        // Ctrl turns Home and End from the ends of the row to the ends of the column. With
        // goRowSelect they go there without Ctrl, as a column position means nothing then.
        if (shift.Contains(ssCtrl) || rowSelect)
            MoveColRow(FCurrent.X, GetFixedRows(), !extend, true);
        else
            MoveColRow(GetFixedCols(), FCurrent.Y, !extend, true);
        break;
    case VK_END:
        if (shift.Contains(ssCtrl) || rowSelect)
            MoveColRow(FCurrent.X, GetRowCount() - 1, !extend, true);
        else
            MoveColRow(GetColCount() - 1, FCurrent.Y, !extend, true);
        break;
    case VK_TAB:
        if (FOptions.Contains(goTabs) && !shift.Contains(ssAlt))
            DoTab(!shift.Contains(ssShift));
        break;
    case VK_F2:
        if (FOptions.Contains(goEditing))
            SetEditorMode(true);
        break;
    case VK_RETURN:
        // Enter toggles the editor. With goAlwaysShowEditor an open editor stays open, and Enter
        // does nothing here.
        if (!FOptions.Contains(goEditing))
            break;
        if (FEditorMode && !FOptions.Contains(goAlwaysShowEditor))
            HideEditor();
        else if (!FEditorMode)
            ShowEditor();
        break;
    case VK_ESCAPE:
        // HideEditor cannot be used here, since it writes the editor's text to the cell. The mode
        // is cleared directly instead, which also makes EditorTextChanged ignore later changes.
        if (FEditorMode) {
            // Back to the text the cell had when the editor opened; nothing typed is kept.
            SetEditText(FEditCell.X, FEditCell.Y, FEditOriginal);
            FEditorMode = false;
            if (FInplaceEdit)
                FInplaceEdit->Hide();
            if (CanFocus())
                SetFocus();
            InvalidateCell(FCurrent.X, FCurrent.Y);
        }
        break;
    default: return;
    }
}

void TCustomGrid::KeyPress(WideChar& key)
{
    TCustomControl::KeyPress(key);
    if (key == 0)
        return;
    // Codes below 32 are control characters such as Backspace, Tab, Enter and Escape, and must not
    // open the editor. The typed letter is replayed into the editor by ShowEditorChar, so it is
    // cleared here to keep it from being handled twice.
    if (FOptions.Contains(goEditing) && !FEditorMode && key >= 32 && CanEditShow()) {
        ShowEditorChar(key);
        key = 0;
    }
}

// Tells dialog navigation which keys the grid keeps. Without DLGC_WANTTAB the Tab key would move
// the focus to the next control and never reach DoTab.
void TCustomGrid::WMGetDlgCode(TMessage& message)
{
    message.Result = DLGC_WANTARROWS;
    if (FOptions.Contains(goTabs))
        message.Result |= DLGC_WANTTAB;
    if (FOptions.Contains(goEditing))
        message.Result |= DLGC_WANTCHARS;
}

// --- mouse ---

void TCustomGrid::CalcSizingState(int x, int y, TGridState& state, int& index, int& sizingPos, int& sizingOfs)
{
    state = gsNormal;
    index = -1;
    const int clientW = GetClientWidth(), clientH = GetClientHeight();
    const int line = GetGridLineWidth();
    const bool inFixedRows = y >= 0 && y < FRows.FixedExtent();
    const bool inFixedCols = x >= 0 && x < FCols.FixedExtent();
    if (inFixedRows && FOptions.Contains(goColSizing)) {
        for (int col = 0; col <= FCols.LastVisible(clientW); ++col) {
            // Columns scrolled out have positions reaching back under the fixed band; their
            // borders would be found there though they are not on screen.
            if (col >= GetFixedCols() && col < GetLeftCol())
                continue;
            const int border = CellBounds(col, 0).Right + line / 2;
            // The loop goes on after a match, so the last border in reach wins. A column sized to
            // zero, whose border lies beside the one before it, can thus be caught and widened
            // again.
            if (std::abs(x - border) <= SizingZone) {
                state = gsColSizing;
                index = col;
                sizingPos = border;
                sizingOfs = border - x;
            }
        }
        if (state != gsNormal)
            return;
    }
    if (inFixedCols && FOptions.Contains(goRowSizing)) {
        for (int row = 0; row <= FRows.LastVisible(clientH); ++row) {
            if (row >= GetFixedRows() && row < GetTopRow())
                continue;
            const int border = CellBounds(0, row).Bottom + FRows.GetLineWidth() / 2;
            if (std::abs(y - border) <= SizingZone) {
                state = gsRowSizing;
                index = row;
                sizingPos = border;
                sizingOfs = border - y;
            }
        }
        if (state != gsNormal)
            return;
    }
    // MouseCoord gives -1 past the last entry, which fails the comparison with the fixed count, so
    // empty space starts no move.
    const TGridCoord cell = MouseCoord(x, y);
    if (inFixedRows && FOptions.Contains(goColMoving) && cell.X >= GetFixedCols()) {
        state = gsColMoving;
        index = cell.X;
    } else if (inFixedCols && FOptions.Contains(goRowMoving) && cell.Y >= GetFixedRows()) {
        state = gsRowMoving;
        index = cell.Y;
    }
}

void TCustomGrid::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    FLastMouse = {x, y};
    if (button == mbLeft && !shift.Contains(ssDouble)) {
        // An editor holding the focus counts as the grid having it; taking the focus away on every
        // press would disturb an editor that is to stay open.
        if (CanFocus() && !Focused() && !(FInplaceEdit && FInplaceEdit->Focused()))
            SetFocus();
        TGridState state = gsNormal;
        int index = -1;
        CalcSizingState(x, y, state, index, FSizingPos, FSizingOfs);
        if (state != gsNormal) {
            // The editor closes first, putting its text into the cell it was opened on, before
            // that cell can change its place or index.
            if (FEditorMode)
                HideEditor();
            FGridState = state;
            FSizingIndex = index;
            // Start and target begin equal, so a release without a drag moves nothing.
            FMoveIndex = index;
            FMovePos = index;
            Invalidate();
        } else {
            const TGridCoord cell = MouseCoord(x, y);
            if (cell.X >= GetFixedCols() && cell.Y >= GetFixedRows()) {
                // Must be read before MoveColRow changes FCurrent. MouseUp opens the editor only
                // for a press on the cell that was already current, so the first click selects and
                // a second one edits.
                FPressedOnCurrent = cell == FCurrent;
                if (shift.Contains(ssShift) && FOptions.Contains(goRangeSelect))
                    MoveColRow(cell.X, cell.Y, false, true);
                else
                    MoveColRow(cell.X, cell.Y, true, true);
                if (FOptions.Contains(goRangeSelect)) {
                    FGridState = gsSelecting;
                    // A mouse held still outside the cells sends no moves, so a timer keeps the
                    // selection scrolling.
                    if (HandleAllocated())
                        SetTimer(GetHandle(), ScrollTimerId, ScrollTimerMs);
                }
            }
        }
    }
    TCustomControl::MouseDown(button, shift, x, y);
}

void TCustomGrid::MouseMove(TShiftState shift, int x, int y)
{
    // Kept for WMTimer, which has no mouse position of its own.
    FLastMouse = {x, y};
    switch (FGridState) {
    case gsSelecting: {
        // Inside the cells the selection follows the mouse; outside, the scroll timer moves it.
        const int clientW = GetClientWidth(), clientH = GetClientHeight();
        // Pulls the point into the scrolled cells: with a fixed band of 20 and a client width of
        // 200, 250 becomes 199 and 5 becomes 20. The inner max keeps the upper bound from falling
        // below the lower one, which std::clamp does not allow, when the fixed band fills the
        // client.
        const int cx = std::clamp(x, FCols.FixedExtent(), std::max(FCols.FixedExtent(), clientW - 1));
        const int cy = std::clamp(y, FRows.FixedExtent(), std::max(FRows.FixedExtent(), clientH - 1));
        TGridCoord cell = MouseCoord(cx, cy);
        // Inside the client but past the last entry, the selection reaches to the last visible
        // one.
        if (cell.X < 0)
            cell.X = FCols.LastVisible(clientW);
        if (cell.Y < 0)
            cell.Y = FRows.LastVisible(clientH);
        if (cell.X >= GetFixedCols() && cell.Y >= GetFixedRows() && !(cell == FCurrent))
            MoveColRow(cell.X, cell.Y, false, false);
        break;
    }
    case gsColSizing:
    case gsRowSizing:
        // The offset from the press keeps the split line from jumping to the pointer when the
        // border was caught a few pixels off.
        FSizingPos = (FGridState == gsColSizing ? x : y) + FSizingOfs;
        Invalidate();
        break;
    case gsColMoving:
    case gsRowMoving: {
        const TGridCoord cell = MouseCoord(x, y);
        const int target = FGridState == gsColMoving ? cell.X : cell.Y;
        const int fixed = FGridState == gsColMoving ? GetFixedCols() : GetFixedRows();
        // Over the fixed band or outside the cells the last valid target stays.
        if (target >= fixed)
            FMovePos = target;
        break;
    }
    default: break;
    }
    // Over a border that a press would size, and while sizing, the pointer shows the split.
    TGridState sizing = FGridState;
    // With no drag under way the point is probed into locals, so that hovering leaves FSizingPos
    // and FSizingOfs alone.
    if (sizing == gsNormal) {
        int index = -1, pos = 0, ofs = 0;
        CalcSizingState(x, y, sizing, index, pos, ofs);
    }
    if (sizing == gsColSizing)
        ShowPointerShapeHere(crHSplit);
    else if (sizing == gsRowSizing)
        ShowPointerShapeHere(crVSplit);
    TCustomControl::MouseMove(shift, x, y);
}

void TCustomGrid::ShowPointerShapeHere(TCursor shape)
{
    // Each move first shows the control's own Cursor again, so the shape lasts until the pointer moves on.
    if (HandleAllocated() && Backend())
        Backend()->SetCursorShape(shape);
}

void TCustomGrid::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    FLastMouse = {x, y};
    if (button == mbLeft) {
        // StopMouseState resets FGridState, so the state is copied first. It runs before the
        // change is applied, so resizing or moving finds the grid already back to normal.
        const TGridState state = FGridState;
        StopMouseState();
        switch (state) {
        case gsColSizing:
            // A release left of the column's start leaves it zero wide, never negative.
            SetColWidths(FSizingIndex, std::max(0, x + FSizingOfs - CellBounds(FSizingIndex, 0).Left -
                                                       GetGridLineWidth() / 2));
            break;
        case gsRowSizing:
            SetRowHeights(FSizingIndex, std::max(0, y + FSizingOfs - CellBounds(0, FSizingIndex).Top -
                                                        FRows.GetLineWidth() / 2));
            break;
        case gsColMoving:
            if (FMovePos != FMoveIndex)
                MoveColumn(FMoveIndex, FMovePos);
            break;
        case gsRowMoving:
            if (FMovePos != FMoveIndex)
                MoveRow(FMoveIndex, FMovePos);
            break;
        // Reached after a plain click and after a range selection alike; a drag that ended on
        // another cell fails the comparison and opens no editor.
        default: {
            const TGridCoord cell = MouseCoord(x, y);
            if (FPressedOnCurrent && cell == FCurrent && FOptions.Contains(goEditing) && !FEditorMode)
                ShowEditor();
            break;
        }
        }
        FPressedOnCurrent = false;
    }
    TCustomControl::MouseUp(button, shift, x, y);
}

// Ends whatever drag is under way without applying it. MouseUp applies the result itself
// afterwards, while WMCancelMode calls only this, so a cancelled sizing or move leaves the grid as
// it was.
void TCustomGrid::StopMouseState()
{
    if (FGridState == gsSelecting && HandleAllocated())
        KillTimer(GetHandle(), ScrollTimerId);
    const bool sizing = FGridState == gsColSizing || FGridState == gsRowSizing;
    FGridState = gsNormal;
    if (sizing)
        Invalidate();
}

void TCustomGrid::WMCancelMode(TWMNoParams& message)
{
    StopMouseState();
    TCustomControl::WMCancelMode(message);
}

void TCustomGrid::WMTimer(TWMTimer& message)
{
    if (message.TimerID() != ScrollTimerId) {
        TCustomControl::WMTimer(message);
        return;
    }
    // A tick arriving after the drag has ended only stops the timer.
    if (FGridState != gsSelecting) {
        KillTimer(GetHandle(), ScrollTimerId);
        return;
    }
    // One column or row further each tick while the mouse is past an edge of the scrolled cells.
    const int clientW = GetClientWidth(), clientH = GetClientHeight();
    int col = FCurrent.X, row = FCurrent.Y;
    // Scrolls first, then takes the entry now at that edge. With LeftCol 3 and 5 visible columns,
    // a tick to the right makes LeftCol 4 and selects up to column 4 + 5 - 1 = 8, or the last one.
    // The two axes are handled apart, so a mouse beyond a corner scrolls both ways.
    if (FLastMouse.X < FCols.FixedExtent()) {
        SetLeftCol(GetLeftCol() - 1);
        col = GetLeftCol();
    } else if (FLastMouse.X >= clientW) {
        SetLeftCol(GetLeftCol() + 1);
        col = std::min(GetColCount() - 1, GetLeftCol() + GetVisibleColCount() - 1);
    }
    if (FLastMouse.Y < FRows.FixedExtent()) {
        SetTopRow(GetTopRow() - 1);
        row = GetTopRow();
    } else if (FLastMouse.Y >= clientH) {
        SetTopRow(GetTopRow() + 1);
        row = std::min(GetRowCount() - 1, GetTopRow() + GetVisibleRowCount() - 1);
    }
    if (col != FCurrent.X || row != FCurrent.Y)
        MoveColRow(col, row, false, false);
}

// The wheel moves the current row, not just the view. It reports the turn as handled even at the
// last row.
bool TCustomGrid::DoMouseWheelDown(TShiftState shift, TPoint mousePos)
{
    if (TCustomControl::DoMouseWheelDown(shift, mousePos))
        return true;
    if (FCurrent.Y < GetRowCount() - 1)
        SetRow(FCurrent.Y + 1);
    return true;
}

bool TCustomGrid::DoMouseWheelUp(TShiftState shift, TPoint mousePos)
{
    if (TCustomControl::DoMouseWheelUp(shift, mousePos))
        return true;
    if (FCurrent.Y > GetFixedRows())
        SetRow(FCurrent.Y - 1);
    return true;
}

// --- scroll bars ---

int TCustomGrid::GetBarThickness() const { return FBarLook == blStandard ? ScrollBarWidth : FBarWidth; }

TRect TCustomGrid::GetNonClientInsets() const
{
    // The window style reserves the standard width for each bar; a flat bar takes its own.
    TRect insets = TCustomControl::GetNonClientInsets();
    // Negative for a bar thinner than the standard one: a flat bar of 10 gives -7, and the client
    // area grows by those 7 pixels.
    const int extra = GetBarThickness() - ScrollBarWidth;
    if (FScrollBars == ssVertical || FScrollBars == ssBoth)
        insets.Right += extra;
    if (FScrollBars == ssHorizontal || FScrollBars == ssBoth)
        insets.Bottom += extra;
    return insets;
}

// Callers must read the old client size before they change the look or width, since the size
// depends on the bars' thickness. A real change is announced as WM_SIZE, so the grid reacts as to
// any resize, and the scroll position is then fitted to the new room.
void TCustomGrid::BarFrameChanged(int oldClientWidth, int oldClientHeight)
{
    if (oldClientWidth != GetClientWidth() || oldClientHeight != GetClientHeight()) {
        Perform(WM_SIZE, SIZE_RESTORED, MakeLParam(GetClientWidth(), GetClientHeight()));
        ClampScrollPosition();
    }
    Invalidate();
}

void TCustomGrid::SetBarLook(TScrollBarLook value)
{
    if (value == FBarLook)
        return;
    const int oldW = GetClientWidth(), oldH = GetClientHeight();
    FBarLook = value;
    // Parts light up under the mouse only in the flat looks.
    FScrollBarMouse.TrackHot = value != blStandard;
    BarFrameChanged(oldW, oldH);
}

void TCustomGrid::SetBarWidth(int value)
{
    // Cut as any extent is: a bar wider than a window can be would take the client's size past the int range.
    value = std::clamp(value, 0, GridMaxExtent);
    if (value == FBarWidth)
        return;
    const int oldW = GetClientWidth(), oldH = GetClientHeight();
    FBarWidth = value;
    BarFrameChanged(oldW, oldH);
}

void TCustomGrid::SetBarColor(TColor value)
{
    if (value == FBarColors.Track)
        return;
    FBarColors.Track = value;
    Invalidate();
}

void TCustomGrid::SetBarArrowColor(TColor value)
{
    if (value == FBarColors.Arrow)
        return;
    FBarColors.Arrow = value;
    Invalidate();
}

// Describes one bar, 0 the horizontal and 1 the vertical, in client coordinates just outside the
// client area. A bar not shown returns before its rectangle is set, and Dispatch paints nothing
// for an empty one.
TScrollBarLayout TCustomGrid::BarLayout(int bar) const
{
    TScrollBarLayout layout;
    const int clientW = GetClientWidth(), clientH = GetClientHeight();
    const bool horz = bar == 0;
    const bool shown = horz ? (FScrollBars == ssHorizontal || FScrollBars == ssBoth)
                            : (FScrollBars == ssVertical || FScrollBars == ssBoth);
    layout.Horizontal = horz;
    if (!shown)
        return layout;
    const TBarScale& scale = FBarScale[horz ? 0 : 1];
    if (horz) {
        layout.Bar = TRect(0, clientH, clientW, clientH + GetBarThickness());
        // Positions count from the first scrolled entry: with 10 columns, 1 fixed and LeftCol 4,
        // the position is 3 in a range of 9. ScrollBy adds the fixed count back.
        layout.Position = GetLeftCol() - GetFixedCols();
        layout.Page = GetVisibleColCount();
        layout.Range = GetColCount() - GetFixedCols();
    } else {
        layout.Bar = TRect(clientW, 0, clientW + GetBarThickness(), clientH);
        layout.Position = GetTopRow() - GetFixedRows();
        layout.Page = GetVisibleRowCount();
        layout.Range = GetRowCount() - GetFixedRows();
    }
    // A scale with a range replaces the grid's own numbers as a whole, so the thumb can stand for
    // more than the rows or columns the grid holds.
    if (scale.Range > 0) {
        layout.Position = scale.Position;
        layout.Page = scale.Page;
        layout.Range = scale.Range;
    }
    return layout;
}

// Turns a scroll code into a new first column or row. The position sent with a thumb code counts
// from the first scrolled entry, so with 1 fixed row position 4 means row 5. The target is not
// limited here; SB_BOTTOM even asks for one past the last index.
void TCustomGrid::ScrollBy(int bar, int code, int pos)
{
    const bool horz = bar == 0;
    const int first = horz ? GetLeftCol() : GetTopRow();
    const int fixed = horz ? GetFixedCols() : GetFixedRows();
    const int page = std::max(1, horz ? GetVisibleColCount() : GetVisibleRowCount());
    int target = first;
    switch (code) {
    case SB_LINEUP: target = first - 1; break;
    case SB_LINEDOWN: target = first + 1; break;
    case SB_PAGEUP: target = first - page; break;
    case SB_PAGEDOWN: target = first + page; break;
    case SB_THUMBTRACK:
        // A dragged thumb moves the cells only when the grid tracks it; else its release does.
        if (!FOptions.Contains(goThumbTracking))
            return;
        target = fixed + pos;
        break;
    case SB_THUMBPOSITION: target = fixed + pos; break;
    case SB_TOP: target = fixed; break;
    case SB_BOTTOM: target = horz ? GetColCount() : GetRowCount(); break;
    default: return;
    }
    if (horz)
        SetLeftCol(target);
    else
        SetTopRow(target);
}

void TCustomGrid::WMHScroll(TWMScroll& message) { ScrollBy(0, message.ScrollCode(), message.Pos()); }
void TCustomGrid::WMVScroll(TWMScroll& message) { ScrollBy(1, message.ScrollCode(), message.Pos()); }

void TCustomGrid::Dispatch(TMessage& message)
{
    // The bars' mouse handling sees each message first, and one it takes goes no further.
    if (FScrollBarMouse.Handle(message))
        return;
    switch (message.Msg) {
    case WM_HSCROLL: {
        TWMScroll scroll(message);
        WMHScroll(scroll);
        return;
    }
    case WM_VSCROLL: {
        TWMScroll scroll(message);
        WMVScroll(scroll);
        return;
    }
    case WM_NCPAINT:
        // The inherited frame is painted first, so that the bars end up on top of it.
        TCustomControl::Dispatch(message);
        // LParam carries the device context to draw on; without one there is nothing to paint the
        // bars into. The insets shift the layout from client to window coordinates.
        if (message.LParam != 0) {
            const TRect insets = GetNonClientInsets();
            for (int bar = 0; bar < 2; ++bar) {
                const TScrollBarLayout layout = BarLayout(bar);
                if (layout.Bar.Right > layout.Bar.Left)
                    PaintFlatScrollBar(static_cast<HDC>(message.LParam), layout, {insets.Left, insets.Top},
                                       GetEnabled(), FScrollBarMouse.HeldPart(bar), FScrollBarMouse.HotPart(bar),
                                       FBarLook, FBarColors);
            }
        }
        return;
    default: TCustomControl::Dispatch(message); return;
    }
}
