// The string grid's window messages other than buttons and keys: focus, the update lock that holds back
// painting, the grid's own timer (incremental search, hover focus, blinking text), the wheel and Ctrl+wheel
// zoom, panning with the middle button, and what follows a scroll.
#include "grid/core/Rudiviz.h"

#include "grid/core/GridEditLink.h"
#include "grid/core/GridEditors.h"
#include "grid/support/Gxobj.h"
#include "grid/support/Gxutil.h"

#include <algorithm>
#include <initializer_list>
#include <vector>

// ---- update lock ----

void TVedIvuzedOvuv::BeginUpdate()
{
    // The lock counts whether the grid shows or not, so a visibility change inside a block cannot unbalance it.
    StartUpdate();
}

void TVedIvuzedOvuv::EndUpdate()
{
    ResetUpdate();
    if (FUpdateLockCount == 0 && GetVisible())
        Invalidate();
}

void TVedIvuzedOvuv::StartUpdate()
{
    // While locked the window keeps its last picture: a paint skipped on a window that is exposed or
    // invalidated would otherwise show the form behind it.
    if (FUpdateLockCount++ == 0 && HandleAllocated())
        Perform(WM_SETREDRAW, 0, 0);
}

void TVedIvuzedOvuv::ResetUpdate()
{
    if (FUpdateLockCount > 0 && --FUpdateLockCount == 0 && HandleAllocated())
        Perform(WM_SETREDRAW, 1, 0);
}

void TVedIvuzedOvuv::SetLockFlag(bool value)
{
    if (value)
        BeginUpdate();
    else
        EndUpdate();
}

void TVedIvuzedOvuv::WMPaint(TWMPaint& message)
{
    if (FUpdateLockCount > 0) {
        message.Result() = 0;
        return;
    }
    TBaseGrid::WMPaint(message);
}

void TVedIvuzedOvuv::WMEraseBkgnd(TWMEraseBkgnd& message)
{
    // The grid paints every pixel itself.
    message.Result() = 0;
}

bool TVedIvuzedOvuv::RestoreLeftCol(int leftCol)
{
    if (GetLeftCol() == leftCol)
        return false;
    StartUpdate();
    SetLeftCol(leftCol);
    ResetUpdate();
    return true;
}

bool TVedIvuzedOvuv::SelectionDiffers(const TGridRect& before)
{
    const TGridRect now = GetSelection();
    if (now == before)
        return false;
    SelectionChanged(now.Left, now.Top, now.Right, now.Bottom);
    return true;
}

int TVedIvuzedOvuv::LastNormalRow() { return GetRowCount() - FFixedFooters - 1; }

// ---- window ----

void TVedIvuzedOvuv::CreateWnd()
{
    TBaseGrid::CreateWnd();
    if (GetParent()) {
        // The bottom strips live inside the grid's window; the saved column widths come in with it.
        FFooterPanel->SetParent(this);
        FFooterPanel->SetVisible(FFloatingFooter->GetVisible());
        FSearchPanel->SetParent(this);
        FSearchPanel->SetVisible(FSearchFooter->GetVisible());
        FSearchPanel->SetHeight(FSearchFooter->GetVisible() ? 32 : 0);
        if (FColumnSize->Save)
            LoadColSizes();
    }
    if (!FCommandsForwarded && FGridCombo) {
        FCommandsForwarded = true;
        ForwardChildCommands(FGridCombo);
    }
    // A designer shows a new grid in this font until the form's stored properties give it another.
    if (ComponentState().Contains(csDesigning) && !FGridLoaded && !ComponentState().Contains(csLoading))
        GetFont()->SetName("Tahoma");
    SetTimer(GetHandle(), GridTimerId, GridTimerMs);
    UpdateScrollBars(false);
}

void TVedIvuzedOvuv::DestroyWnd()
{
    if (HandleAllocated()) {
        KillTimer(GetHandle(), GridTimerId);
        KillTimer(GetHandle(), PanTimerId);
    }
    StopDragScroll();
    TBaseGrid::DestroyWnd();
}

// ---- focus ----

void TVedIvuzedOvuv::WMSetFocus(TWMSetFocus& message)
{
    // The user left an edit link's form: the focus coming back is the link's, not a new start. Only
    // that one: the grid hears of every focus after it again.
    if (FEditLinkExited) {
        FEditLinkExited = false;
        return;
    }
    TBaseGrid::WMSetFocus(message);
    const int col = GetCol(), row = GetRow();
    const int realCol = RemapCol(col);
    if (HasCheckBox(realCol, row))
        return;
    if (FRichEditor && FRichEditor->GetVisible())
        HideEditControl(col, row);
    // With AlwaysEdit the focus arriving on the grid opens the current cell's editor, unless it comes
    // from that very editor or a row or column is being moved.
    const bool cellShown = IsCellVisible(col, row);
    const bool moving = GetGridState() == gsRowMoving || GetGridState() == gsColMoving;
    if (TInplaceEdit* editor = GetInplaceEditor()) {
        const bool fromEditor = editor->HandleAllocated() && message.FocusedWnd() == editor->GetHandle();
        if (!fromEditor && !moving && FNavigation->AlwaysEdit && cellShown) {
            const TPoint base = StoreBase(col, row);
            TEditorType type = FDefaultEditor;
            GetCellEditor(base.X, base.Y, type);
            if (type == edNormal) {
                ShowInplaceEdit();
                return;
            }
        }
    } else if (FNavigation->AlwaysEdit && cellShown && !FMouseActions->DirectEdit && HasCombo(col, row)) {
        ShowInplaceEdit();
    }
    // A grid of one fixed row (or column) kept only to show its header has no current cell to show.
    if ((GetRowCount() == 1 && FFixedRowAlways) || (GetColCount() == 1 && FFixedColAlways))
        HideSelection();
}

void TVedIvuzedOvuv::WMKillFocus(TWMKillFocus& message)
{
    // An editor control closing hands the focus about on its way out: that is no loss of the grid's.
    if (FHidingEditControl) {
        message.Result() = 1;
        return;
    }
    TBaseGrid::WMKillFocus(message);
    if (FControlButtonDown) {
        FControlButtonDown = false;
        RepaintCell(FControlDownCell.X, FControlDownCell.Y);
    }
}

void TVedIvuzedOvuv::DoEnter()
{
    // An editor giving up its key hands the focus back while it finishes: that is no entry.
    if (FInEditDone)
        return;
    TBaseGrid::DoEnter();
    try {
        SelectCell(GetCol(), GetRow());
    } catch (...) {
        InitValidate(GetCol(), GetRow());
        throw;
    }
    InitValidate(GetCol(), GetRow());
}

void TVedIvuzedOvuv::DoExit()
{
    if (FHidingEditControl)
        return;
    TBaseGrid::DoExit();
}

// ---- hints and colours ----

void TVedIvuzedOvuv::CMHintShow(TMessage& message)
{
    auto* info = reinterpret_cast<THintInfo*>(message.LParam);
    if (!info) {
        TBaseGrid::CMHintShow(message);
        return;
    }
    bool canShow = true;
    ShowHintProc(info->HintStr, canShow, *info);
    message.Result = canShow ? 0 : 1;
}

void TVedIvuzedOvuv::CMColorChanged(TMessage& message)
{
    TBaseGrid::CMColorChanged(message);
    if (FFloatingFooter && FFloatingFooter->GetVisible() && FFooterPanel)
        FFooterPanel->Invalidate();
}

// ---- timer ----

void TVedIvuzedOvuv::WMTimer(TWMTimer& message)
{
    switch (message.TimerID()) {
    case GridTimerId: GridTimerTick(); return;
    case PanTimerId:
        if (FPanActive)
            PanStep();
        return;
    case DragScrollTimerId: DragTimerProc(); return;
    default: TBaseGrid::WMTimer(message); return;
    }
}

void TVedIvuzedOvuv::GridTimerTick()
{
    ++FDragTimerProcs;
    if (FNavigation->AutoGotoIncremental && ++FIncrementalTicks >= 4) {
        FIncrementalText.clear();
        FIncrementalTicks = 0;
    }
    if (FHovering) {
        TPoint screen;
        GetCursorPos(&screen);
        if (FindVCLWindow(screen) == this) {
            const TPoint client = ScreenToClient(screen);
            int col = -1, row = -1;
            MouseToCell(client.X, client.Y, col, row);
            // Over a merged block the block's base cell becomes current, as a click makes it.
            if (col >= 0 && row >= 0) {
                const TGridRect block = ShownBlock(col, row);
                col = block.Left;
                row = block.Top;
            }
            if (col >= GetFixedColsEx() && row >= GetFixedRowsEx()) {
                if (CanFocus() && !Focused())
                    SetFocus();
                if (row != GetRow() || col != GetCol())
                    MoveColRow(col, row, true, true);
            }
        }
    }
    if (FEnableBlink) {
        FBlinkOn = !FBlinkOn;
        const int lastCol = std::min(GetColCount() - 1, GetLeftCol() + GetVisibleColCount());
        const int lastRow = std::min(GetRowCount() - 1, GetTopRow() + GetVisibleRowCount());
        auto repaintBlinking = [&](int col, int row) {
            if (FIPos("<BLI", GetCellEx(RemapCol(col), row)) > 0)
                RepaintCell(col, row);
        };
        for (int row = GetTopRow(); row <= lastRow; ++row)
            for (int col = GetLeftCol(); col <= lastCol; ++col)
                repaintBlinking(col, row);
        for (int row = 0; row < GetFixedRows(); ++row)
            for (int col = GetLeftCol(); col <= lastCol; ++col)
                repaintBlinking(col, row);
        for (int row = GetTopRow(); row <= lastRow; ++row)
            for (int col = 0; col < GetFixedCols(); ++col)
                repaintBlinking(col, row);
    }
}

// ---- wheel, zoom and panning ----

void TVedIvuzedOvuv::ForwardChildCommands(TWinControl* child)
{
    if (!child)
        return;
    TWndMethod inner = child->WindowProc;
    child->WindowProc = [this, child, inner](TMessage& message) {
        inner(message);
        if (message.Msg != CN_COMMAND || !child->HandleAllocated())
            return;
        const Word code = message.WParamHi();
        if (code == EN_CHANGE || code == CBN_SELCHANGE || code == CBN_EDITCHANGE || code == CBN_CLOSEUP)
            Perform(WM_COMMAND, message.WParam, static_cast<LPARAM>(child->GetHandle()));
    };
}

bool TVedIvuzedOvuv::HandleChildCommand(TMessage& message)
{
    const Word code = message.WParamHi();
    const HWND source = static_cast<HWND>(message.LParam);
    if (code == EN_CHANGE && FTextEditorInUse) {
        if (OnSetEditText) {
            TInplaceEdit* editor = GetInplaceEditor();
            OnSetEditText(this, GetCol(), GetRow(), editor ? editor->GetText() : AnsiString());
        }
        return true;
    }
    if (FGridCombo && source != 0 && FGridCombo->HandleAllocated() && FGridCombo->GetHandle() == source) {
        if (code == CBN_SELCHANGE || code == CBN_EDITCHANGE) {
            const int index = FGridCombo->GetItemIndex();
            const bool listed = index >= 0 && index < FGridCombo->Items()->Count();
            const AnsiString text = listed ? FGridCombo->Items()->Get(index) : FGridCombo->GetText();
            TObject* object = listed ? FGridCombo->Items()->GetObject(index) : nullptr;
            const int realCol = RealColIndex(GetCol());
            if (OnComboChange)
                OnComboChange(this, realCol, GetRow(), index, text);
            if (OnComboObjectChange)
                OnComboObjectChange(this, realCol, GetRow(), index, text, object);
        } else if (code == CBN_CLOSEUP && OnComboCloseUp)
            OnComboCloseUp(this, GetRow(), RealColIndex(GetCol()));
    }
    // The combo of a user's edit link tells its picks and typing as well, for the cell it edits.
    if (FGridEditLink && OnComboChange && source != 0 && (code == CBN_SELCHANGE || code == CBN_EDITCHANGE)) {
        TWinControl* control = FGridEditLink->GetEditControl();
        if (control && control->HandleAllocated() && control->GetHandle() == source) {
            const int index = static_cast<int>(control->Perform(CB_GETCURSEL, 0, 0));
            AnsiString text;
            if (index != -1) {
                const LRESULT length = control->Perform(CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0);
                if (length > 0) {
                    std::vector<char> buffer(static_cast<size_t>(length) + 1, '\0');
                    control->Perform(CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(buffer.data()));
                    text = buffer.data();
                }
            }
            OnComboChange(this, GetCol(), GetRow(), index, text);
        }
    }
    // Typing in any combo tells its text, without an item.
    if (code == CBN_EDITCHANGE && OnComboChange && FGridCombo)
        OnComboChange(this, GetCol(), GetRow(), -1, FGridCombo->GetText());
    return false;
}

void TVedIvuzedOvuv::WndProc(TMessage& message)
{
    switch (message.Msg) {
    case WM_COMMAND:
        if (HandleChildCommand(message))
            return;
        break;
    case WM_MOUSEWHEEL:
        if (!FPanActive && HandleWheel(message))
            return;
        break;
    case WM_MBUTTONDOWN:
        if (FPanActive)
            PanStop();
        else if (FIntelliPan != ipNone && GetRowCount() > GetFixedRowsEx())
            PanStart(static_cast<SmallInt>(message.LParamLo()), static_cast<SmallInt>(message.LParamHi()));
        break;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_KEYDOWN:
        if (FPanActive)
            PanStop();
        break;
    case WM_THEMECHANGED:
        if (FAutoThemeAdapt)
            ThemeAdapt();
        break;
    case WM_CANCELMODE:
        if (FEnhRowColMove && (GetGridState() == gsRowMoving || GetGridState() == gsColMoving)) {
            HideMoveFeedback();
            SetGridState(gsNormal);
        }
        break;
    case WM_SIZE:
    case WM_LBUTTONUP:
        if (FScrollProportional) {
            TBaseGrid::WndProc(message);
            UpdateVScroller();
            UpdateHScroller();
            return;
        }
        break;
    default: break;
    }
    TBaseGrid::WndProc(message);
}

bool TVedIvuzedOvuv::HandleWheel(TMessage& message)
{
    const auto delta = static_cast<SmallInt>(message.WParamHi());
    const TShiftState shift = KeysToShiftState(message.WParamLo());
    if (shift.Contains(ssCtrl) && FIntelliZoom) {
        Zoom(delta < 0 ? FWheelScrollLines : -FWheelScrollLines);
        message.Result = 1;
        return true;
    }
    if (!FEnableWheel)
        return false;
    if (FFixedRowAlways && GetRowCount() == 1) {
        message.Result = 1;
        return true;
    }
    const TGridRect before = GetSelection();
    const int step = FMouseActions->WheelIncrement >= 1 ? FMouseActions->WheelIncrement : FWheelScrollLines;
    const int fixedRows = GetFixedRowsEx();
    // The step is the program's to set, up to the last int: rows are counted in 64 bits and the results
    // clamped before they go back into an int.
    const int topMost = std::max(fixedRows, GetRowCount() - GetVisibleRowCount());
    const long long top = GetTopRow();
    long long target = GetRow();
    if (FMouseActions->WheelAction == waScroll) {
        if (delta < 0 && top < GetRowCount() - GetVisibleRowCount())
            SetTopRow(static_cast<int>(std::min<long long>(top + step, topMost)));
        else if (delta > 0 && top > fixedRows && top - step >= fixedRows)
            SetTopRow(static_cast<int>(top - step));
    } else
        target = delta < 0 ? target + step : target - step;
    target = std::clamp<long long>(target, fixedRows, std::max(fixedRows, LastNormalRow()));
    const int col = std::max(GetFixedColsEx(), std::min(GetCol(), GetColCount() - 1));
    const int leftCol = GetLeftCol();
    if (target != GetRow() || col != GetCol()) {
        StartUpdate();
        MoveColRow(col, static_cast<int>(target), true, true);
        if (GetOptions().Contains(goRowSelect) && FNavigation->KeepHorizScroll)
            SetLeftCol(leftCol);
        ResetUpdate();
        Invalidate();
    }
    message.Result = 1;
    SelectionDiffers(before);
    return false;
}

bool TVedIvuzedOvuv::DoMouseWheelDown(TShiftState shift, TPoint mousePos)
{
    if (FMouseActions->WheelAction == waScroll)
        return false;
    const int leftCol = GetLeftCol();
    if (GetOptions().Contains(goRowSelect) && FNavigation->KeepHorizScroll) {
        StartUpdate();
        const bool result = TBaseGrid::DoMouseWheelDown(shift, mousePos);
        ResetUpdate();
        RestoreLeftCol(leftCol);
        return result;
    }
    const bool editing = GetEditorMode();
    const bool result = TBaseGrid::DoMouseWheelDown(shift, mousePos);
    if (editing && CanFocus())
        SetFocus();
    return result;
}

bool TVedIvuzedOvuv::DoMouseWheelUp(TShiftState shift, TPoint mousePos)
{
    if (FMouseActions->WheelAction == waScroll)
        return false;
    const int leftCol = GetLeftCol();
    if (GetOptions().Contains(goRowSelect) && FNavigation->KeepHorizScroll) {
        StartUpdate();
        const bool result = TBaseGrid::DoMouseWheelUp(shift, mousePos);
        ResetUpdate();
        RestoreLeftCol(leftCol);
        return result;
    }
    if (GetCol() >= GetColCount() || GetRow() >= GetRowCount())
        return true;
    const bool editing = GetEditorMode();
    const bool result = TBaseGrid::DoMouseWheelUp(shift, mousePos);
    if (editing && CanFocus())
        SetFocus();
    return result;
}

void TVedIvuzedOvuv::Zoom(int delta)
{
    // A step from a caller may be any int: the sum is taken in 64 bits.
    const long long zoomed = static_cast<long long>(FZoomFactor) + delta;
    if (zoomed < -10 || zoomed > 10)
        return;
    FZooming = true;
    FZoomFactor += delta;
    FZoomDelta = FZoomFactor;
    for (int col = 0; col < GetColCount(); ++col)
        if (GetColWidths(col) + delta > 0)
            SetColWidths(col, GetColWidths(col) + delta);
    for (int row = 0; row < GetRowCount(); ++row)
        if (GetRowHeights(row) + delta > 0)
            SetRowHeights(row, GetRowHeights(row) + delta);
    FZooming = false;
    if (FScrollProportional) {
        UpdateVScroller();
        UpdateHScroller();
    }
    Invalidate();
}

void TVedIvuzedOvuv::PanStart(int x, int y)
{
    FPanSavedCursor = GetCursor();
    FCursorSetByGrid = true;
    SetCursor(crSizeAll);
    FPanActive = true;
    FPanOrigin = {x, y};
    if (HandleAllocated()) {
        SetTimer(GetHandle(), PanTimerId, PanTimerMs);
        SetCapture(GetHandle());
    }
    SetShowHint(false);
    DrawIntelliFocusPoint();
}

void TVedIvuzedOvuv::PanStop()
{
    if (HandleAllocated()) {
        ReleaseCapture();
        KillTimer(GetHandle(), PanTimerId);
    }
    FCursorSetByGrid = true;
    SetCursor(FPanSavedCursor);
    SetShowHint(true);
    FPanActive = false;
    EraseIntelliFocusPoint();
}

void TVedIvuzedOvuv::PanStep()
{
    TPoint screen;
    GetCursorPos(&screen);
    const TPoint p = ScreenToClient(screen);
    int dx = p.X < FPanOrigin.X - 5 ? -1 : p.X > FPanOrigin.X + 5 ? 1 : 0;
    int dy = p.Y < FPanOrigin.Y - 5 ? -1 : p.Y > FPanOrigin.Y + 5 ? 1 : 0;
    if (FIntelliPan == ipHorizontal)
        dy = 0;
    if (FIntelliPan == ipVertical)
        dx = 0;
    static constexpr TCursor cursors[3][3] = {
        {crSizeNWSE, crSizeNS, crSizeNESW},   // up-left, up, up-right
        {crSizeWE, crSizeAll, crSizeWE},      // left, none, right
        {crSizeNESW, crSizeNS, crSizeNWSE},   // down-left, down, down-right
    };
    const TGridRect before = GetSelection();
    const int fixedRows = GetFixedRowsEx(), fixedCols = GetFixedColsEx();
    const int lastRow = std::max(fixedRows, LastNormalRow());
    const int lastCol = std::max(fixedCols, GetColCount() - FFixedRightCols - 1);
    int row = std::clamp(GetRow(), fixedRows, lastRow);
    int col = std::clamp(GetCol(), fixedCols, lastCol);
    // A step leaves the current cell's merged block whole and lands on the base cell of the block it
    // reaches, as the arrow keys do; a block whose base lies outside the normal cells is not entered.
    const TGridRect from = ShownBlock(col, row);
    if (dx < 0 && from.Left > fixedCols)
        col = from.Left - 1;
    else if (dx > 0 && from.Right < lastCol)
        col = from.Right + 1;
    if (dy < 0 && from.Top > fixedRows)
        row = from.Top - 1;
    else if (dy > 0 && from.Bottom < lastRow)
        row = from.Bottom + 1;
    if (dx != 0 || dy != 0) {
        const TGridRect to = ShownBlock(col, row);
        if (to.Left >= fixedCols && to.Top >= fixedRows) {
            col = to.Left;
            row = to.Top;
        } else {
            col = GetCol();
            row = GetRow();
        }
    }
    if (row != GetRow() || col != GetCol()) {
        const bool scrolls = row < GetTopRow() || row >= GetTopRow() + GetVisibleRowCount() || col < GetLeftCol() ||
                             col >= GetLeftCol() + GetVisibleColCount();
        if (scrolls)
            EraseIntelliFocusPoint();
        MoveColRow(col, row, true, true);
    }
    FCursorSetByGrid = true;
    SetCursor(cursors[dy + 1][dx + 1]);
    DrawIntelliFocusPoint();
    SelectionDiffers(before);
}

void TVedIvuzedOvuv::DrawIntelliFocusPoint()
{
    if (!HandleAllocated())
        return;
    TCanvas* canvas = GetCanvas();
    const int x = FPanOrigin.X, y = FPanOrigin.Y;
    canvas->GetPen()->SetColor(clBlack);
    canvas->GetPen()->SetWidth(1);
    canvas->GetBrush()->SetColor(clWhite);
    canvas->Ellipse(x + 4, y + 4, x + 28, y + 28);
    canvas->GetBrush()->SetColor(clBlack);
    canvas->Ellipse(x + 14, y + 14, x + 18, y + 18);
    // Arrows toward the sides panning can go to.
    auto arrow = [canvas](std::initializer_list<TPoint> points) { canvas->Polygon(std::vector<TPoint>(points)); };
    if (FIntelliPan != ipHorizontal) {
        arrow({{x + 16, y + 6}, {x + 12, y + 11}, {x + 20, y + 11}});
        arrow({{x + 16, y + 26}, {x + 12, y + 21}, {x + 20, y + 21}});
    }
    if (FIntelliPan != ipVertical) {
        arrow({{x + 6, y + 16}, {x + 11, y + 12}, {x + 11, y + 20}});
        arrow({{x + 26, y + 16}, {x + 21, y + 12}, {x + 21, y + 20}});
    }
}

void TVedIvuzedOvuv::EraseIntelliFocusPoint()
{
    const TRect mark{FPanOrigin.X, FPanOrigin.Y, FPanOrigin.X + 32, FPanOrigin.Y + 32};
    InvalidateRect(&mark, false);
}

TCanvas* TVedIvuzedOvuv::GetFooterCanvas() const { return FFooterPanel->GetCanvas(); }

// ---- after scrolling ----

void TVedIvuzedOvuv::TopLeftChanged()
{
    // A picture fixed in the window stays put while the cells move under it: the cells it lay over before
    // the scroll and those it lies over now are painted again.
    TBitmap* picture = FBackGround->GetBitmap();
    const bool fixedPicture = FBackGround->GetDisplay() == bdFixed && picture && !picture->GetEmpty();
    TGridRect under{-1, -1, -1, -1};
    if (fixedPicture) {
        const int left = FBackGround->GetLeft(), top = FBackGround->GetTop();
        MouseToCell(left, top, under.Left, under.Top);
        MouseToCell(left + picture->GetWidth(), top + picture->GetHeight(), under.Right, under.Bottom);
    }
    // The current row kept clear of the search bar at the bottom.
    if (FSearchFooter && FSearchPanel && FSearchFooter->GetVisible() &&
        CellRect(GetCol(), GetRow()).Bottom > GetHeight() - FSearchPanel->GetHeight())
        SetTopRow(GetTopRow() + 1);
    TBaseGrid::TopLeftChanged();
    if (FSelectionRectangle)
        Invalidate();
    if (fixedPicture) {
        const int dx = FOldTopLeft.X - GetLeftCol(), dy = FOldTopLeft.Y - GetTopRow();
        if (under.Left >= 0 && under.Top >= 0 && under.Right >= 0 && under.Bottom >= 0)
            RepaintRect({under.Left + dx, under.Top + dy, under.Right + dx, under.Bottom + dy});
        RepaintRect({under.Left, under.Top, under.Right, under.Bottom});
    }
    if ((FBackGround->GetDisplay() == bdGradientHorz || FBackGround->GetDisplay() == bdGradientVert) &&
        FBackGround->GetColorTo() != clNone)
        Invalidate();
    // An editor control would stay where its cell was: it closes, its value stored.
    if (FEditorShowing && FCurrentEditor != edNormal)
        HideInplaceEdit();
    if (FScrollProportional) {
        UpdateVScroller();
        UpdateHScroller();
    }
    UpdateFooter();
    CellControlsUpdate();
    FOldTopLeft = {GetLeftCol(), GetTopRow()};
}
