// The string grid's scroll bars and sizing: bars kept visible by ScrollBarAlways, proportional bars whose
// thumb shows the share of the pixel extent in view, scroll hints and thumb-synchronised scrolling,
// scrolling while something is dragged near an edge, stretching a column to the client width, and what
// follows when the user sized a column or a row.
#include "grid/core/Rudiviz.h"

#include "framework/controls/GridLimits.h"

#include "grid/support/Gxobj.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace {

// a * b / c rounded half away from zero, as the platform's MulDiv.
int MulDiv(int a, int b, int c)
{
    if (c == 0)
        return -1;
    const std::int64_t product = static_cast<std::int64_t>(a) * b;
    const std::int64_t half = std::abs(static_cast<std::int64_t>(c)) / 2;
    const std::int64_t q = (product >= 0) == (c > 0) ? (std::abs(product) + half) / std::abs(static_cast<std::int64_t>(c))
                                                     : -((std::abs(product) + half) / std::abs(static_cast<std::int64_t>(c)));
    return static_cast<int>(q);
}

// The proportional bar's numbers for extents: ratio r of the visible share, before the first scrolled item.
struct TProportion {
    bool Fits = true;
    int Max = 0;
    int Page = 0;
    int Pos = 0;
};

TProportion Proportion(std::int64_t fixedExtent, std::int64_t total, std::int64_t before, int clientExtent,
                       int currentPos, bool endWhenFits)
{
    TProportion result;
    if (total <= 0)
        return result;
    const float r = static_cast<float>(clientExtent - fixedExtent) / static_cast<float>(total);
    if (r >= 0.9999f)
        return result;
    result.Fits = false;
    const float m = (r + 127.0f) / (1.0f - r);
    double pos = currentPos;
    if (clientExtent < total)
        pos = static_cast<double>(before) / static_cast<double>(total - clientExtent) * 128.0;
    else if (endWhenFits)
        pos = 127;
    result.Max = static_cast<int>(m);
    result.Page = static_cast<int>(m) - 126;
    result.Pos = std::clamp(static_cast<int>(pos), 0, 127);
    return result;
}

// An extent scaled by a factor, rounded to the nearest (ties to even) and kept inside the int range:
// a column sized from 1 to 2000 pixels would take another that is already wide out of it.
int ScaledExtent(int extent, double factor)
{
    const double scaled = std::nearbyint(extent * factor);
    return scaled >= std::numeric_limits<int>::max() ? std::numeric_limits<int>::max()
                                                     : static_cast<int>(std::max(0.0, scaled));
}

}  // namespace

// ---- bars ----

void TVedIvuzedOvuv::SetScrollBars(TScrollStyle value)
{
    FScrollBarsEx = value;
    FVScrollShown = FHScrollShown = true;
    TBaseGrid::SetScrollBars(value);
    if (FFlatInitialized)
        UpdateScrollBars(true);
}

namespace {
TScrollBarLook LookOf(TScrollType type) { return type == ssFlat ? blFlat : type == ssEncarta ? blHotTrack : blStandard; }
}  // namespace

// The flat and hot-tracking bars are looks of the framework's own scroll bars: switching them on and
// off, and their look, colour and width, are told to the bars the grid already has.
void TVedIvuzedOvuv::FlatInit() { FFlatInitialized = true; }

void TVedIvuzedOvuv::FlatDone()
{
    FFlatInitialized = false;
    // The standard bars come back as the user chose them.
    SetBarLook(blStandard);
    FVScrollShown = FHScrollShown = true;
    TBaseGrid::SetScrollBars(FScrollBarsEx);
    UpdateScrollBars(false);
}

void TVedIvuzedOvuv::UpdateType()
{
    if (FFlatInitialized)
        SetBarLook(LookOf(FScrollType));
}

void TVedIvuzedOvuv::UpdateColor() { SetBarColor(FScrollColor); }

void TVedIvuzedOvuv::UpdateWidth() { SetBarWidth(FScrollWidth); }

void TVedIvuzedOvuv::SetScrollType(TScrollType value)
{
    if (value != FScrollType) {
        FScrollType = value;
        if (value != ssNormal) {
            FlatInit();
            FlatUpdate();
        } else {
            FlatDone();
        }
    }
    UpdateType();
}

void TVedIvuzedOvuv::SetScrollColor(TColor value)
{
    FScrollColor = value;
    UpdateColor();
}

void TVedIvuzedOvuv::SetScrollWidth(int value)
{
    FScrollWidth = std::clamp(value, 0, GridMaxExtent);
    UpdateWidth();
}

void TVedIvuzedOvuv::FlatUpdate()
{
    UpdateType();
    UpdateColor();
    UpdateWidth();
    // Flat bars show only where the content does not fit.
    UpdateScrollBars(true);
}

void TVedIvuzedOvuv::SetScrollProportional(bool value)
{
    FScrollProportional = value;
    if (value) {
        UpdateVScroller();
        UpdateHScroller();
    } else {
        SetBarScale(0, {});
        SetBarScale(1, {});
    }
}

void TVedIvuzedOvuv::SetScrollBarAlways(TScrollBarAlways value)
{
    FScrollBarAlways = value;
    UpdateScrollBars(true);
}

void TVedIvuzedOvuv::UpdateScrollBars(bool force)
{
    const bool rowsFit = GetVisibleRowCount() + GetFixedRows() >= GetRowCount();
    const bool colsFit = GetVisibleColCount() + GetFixedCols() >= GetColCount();
    if (FScrollBarAlways != saNone) {
        FVScrollShown = !rowsFit || FScrollBarAlways == saVert || FScrollBarAlways == saBoth;
        FHScrollShown = !colsFit || FScrollBarAlways == saHorz || FScrollBarAlways == saBoth;
    } else if (force) {
        FVScrollShown = !rowsFit;
        FHScrollShown = !colsFit;
    } else
        return;
    // A bar whose content fits shows no thumb: the platform draws it disabled.
    FVScrollEnabled = !rowsFit;
    FHScrollEnabled = !colsFit;
    ShowChosenBars();
}

void TVedIvuzedOvuv::ShowChosenBars()
{
    const bool horz = (FScrollBarsEx == ssHorizontal || FScrollBarsEx == ssBoth) && FHScrollShown;
    const bool vert = (FScrollBarsEx == ssVertical || FScrollBarsEx == ssBoth) && FVScrollShown;
    const TScrollStyle shown = horz && vert ? ssBoth : horz ? ssHorizontal : vert ? ssVertical : ssNone;
    if (shown != TBaseGrid::GetScrollBars())
        TBaseGrid::SetScrollBars(shown);
}

void TVedIvuzedOvuv::UpdateHScroller()
{
    if (!FScrollProportional || FZooming || ComponentState().Contains(csLoading))
        return;
    const int line = TBaseGrid::GetGridLineWidth();
    std::int64_t fixedW = line, total = line, before = line;
    const int fixedCols = GetFixedColsEx();
    for (int col = 0; col < GetColCount(); ++col) {
        const int w = GetColWidths(col);
        if (col < fixedCols)
            fixedW += w + line;
        else {
            total += w + line;
            if (col < GetLeftCol())
                before += w + line;
        }
    }
    const TProportion p = Proportion(fixedW, total, before, GetWidth(), GetBarScale(0).Position, false);
    // Once everything fits the bar goes back to the grid's own range, which has nothing to scroll: a
    // proportion kept from before would leave a thumb that moves nothing.
    if (p.Fits) {
        SetBarScale(0, {});
        return;
    }
    SetBarScale(0, {p.Max + 1, p.Page, p.Pos});
}

void TVedIvuzedOvuv::UpdateVScroller()
{
    if (!FScrollProportional || FZooming || ComponentState().Contains(csLoading))
        return;
    const int line = TBaseGrid::GetGridLineWidth();
    std::int64_t fixedH = line, total = line, before = line;
    const int fixedRows = GetFixedRowsEx();
    const int topRow = GetTopRow();
    for (int row = 0; row < GetRowCount(); ++row) {
        const int h = GetRowHeights(row);
        if (row < fixedRows)
            fixedH += h + line;
        else {
            total += h + line;
            if (row < topRow)
                before += h + line;
        }
    }
    const TProportion p = Proportion(fixedH, total, before, GetHeight(), GetBarScale(1).Position, true);
    if (p.Fits) {
        SetBarScale(1, {});
        return;
    }
    SetBarScale(1, {p.Max + 1, p.Page, p.Pos});
}

int TVedIvuzedOvuv::ThumbIndex(bool horizontal, int position)
{
    if (GetBarScale(horizontal ? 0 : 1).Range > 0) {
        const int fixed = horizontal ? GetFixedColsEx() : GetFixedRowsEx();
        const int range = horizontal ? GetColCount() - GetVisibleColCount() - fixed
                                     : GetRowCount() - GetVisibleRowCount() - fixed;
        return MulDiv(position, range, 127) + fixed;
    }
    return position + (horizontal ? GetFixedCols() : GetFixedRows());
}

void TVedIvuzedOvuv::ShowScrollHint(bool horizontal, int position)
{
    const int n = ThumbIndex(horizontal, position);
    AnsiString text = (horizontal ? "Col : " : "Row : ") + IntToStr(n);
    if (OnScrollHint)
        OnScrollHint(this, n, text);
    TPoint at{0, 0};
    GetCursorPos(&at);
    ShowGridHint(text, {at.X + 10, at.Y}, 100);
}

void TVedIvuzedOvuv::ShowGridHint(const AnsiString& text, TPoint screenTopLeft, int maxWidth)
{
    FScrollHintText = text;
    FHintWindowShown = true;
    if (!FCellHintWindow)
        return;
    TRect r = FCellHintWindow->CalcHintRect(maxWidth, text, nullptr);
    r = TRect(screenTopLeft.X, screenTopLeft.Y, screenTopLeft.X + r.Width(), screenTopLeft.Y + r.Height());
    FCellHintWindow->SetColor(FHintColor);
    FCellHintWindow->ActivateHint(r, text);
}

void TVedIvuzedOvuv::ReleaseGridHint()
{
    const bool shown = FHintWindowShown;
    FHintWindowShown = false;
    FScrollHintText.clear();
    if (shown && FCellHintWindow)
        FCellHintWindow->ReleaseHandle();
}

void TVedIvuzedOvuv::WMHScroll(TWMScroll& message)
{
    const int code = message.ScrollCode();
    if (FScrollHints == shHorizontal || FScrollHints == shBoth) {
        if (code == SB_ENDSCROLL)
            ReleaseGridHint();
        else if (code == SB_THUMBTRACK)
            ShowScrollHint(true, message.Pos());
    }
    if ((code == SB_THUMBTRACK && (FScrollSynch || GetBarScale(0).Range > 0)) ||
        (code == SB_THUMBPOSITION && GetBarScale(0).Range > 0)) {
        SetLeftCol(ThumbIndex(true, message.Pos()));
        return;
    }
    if (code == SB_ENDSCROLL)
        return;
    TBaseGrid::WMHScroll(message);
    if (GetEditorMode() && HasCheckBox(RemapCol(GetCol()), GetRow()))
        HideEditor();
}

void TVedIvuzedOvuv::WMVScroll(TWMScroll& message)
{
    const int code = message.ScrollCode();
    if (FScrollHints == shVertical || FScrollHints == shBoth) {
        if (code == SB_ENDSCROLL)
            ReleaseGridHint();
        else if (code == SB_THUMBTRACK)
            ShowScrollHint(false, message.Pos());
    }
    if ((code == SB_THUMBTRACK && (FScrollSynch || GetBarScale(1).Range > 0)) ||
        (code == SB_THUMBPOSITION && GetBarScale(1).Range > 0)) {
        SetTopRow(ThumbIndex(false, message.Pos()));
        return;
    }
    if (code == SB_ENDSCROLL)
        return;
    TBaseGrid::WMVScroll(message);
    if (GetEditorMode() && HasCheckBox(RemapCol(GetCol()), GetRow()))
        HideEditor();
}

// ---- drag scrolling ----

void TVedIvuzedOvuv::StopDragScroll()
{
    if (FDragScrollRunning && HandleAllocated())
        KillTimer(GetHandle(), DragScrollTimerId);
    FDragScrollRunning = false;
    FDragScrollRepeating = false;
}

void TVedIvuzedOvuv::DragOver(TObject* source, int x, int y, TDragState state, bool& accept)
{
    if (!FDragScrollOptions->Active)
        StopDragScroll();
    else {
        const bool wasIdle = FDragScrollDir == 0;
        FDragScrollDir = 0;
        if (state == dsDragLeave)
            StopDragScroll();
        else {
            const TDragScrollMargins* margins = FDragScrollOptions->GetMargins();
            // The margins are the user's settings: weighed in 64 bits, any int is a margin.
            if (y < margins->TopMargin)
                FDragScrollDir |= dsdUp;
            else if (y > std::int64_t{GetHeight()} - margins->BottomMargin)
                FDragScrollDir |= dsdDown;
            if (x < margins->LeftMargin)
                FDragScrollDir |= dsdLeft;
            else if (x > std::int64_t{GetWidth()} - margins->RightMargin)
                FDragScrollDir |= dsdRight;
            const UINT initial = static_cast<UINT>(std::max(1, FDragScrollOptions->GetDelays()->InitialDelay));
            if (FDragScrollDir == 0)
                StopDragScroll();
            else if ((!FDragScrollRunning || wasIdle) && HandleAllocated()) {
                SetTimer(GetHandle(), DragScrollTimerId, initial);
                FDragScrollRunning = true;
                FDragScrollRepeating = false;
            }
        }
    }
    TBaseGrid::DragOver(source, x, y, state, accept);
}

void TVedIvuzedOvuv::DragTimerProc()
{
    if (!FDragScrollOptions->Active || FDragScrollDir == 0) {
        StopDragScroll();
        return;
    }
    if (!FDragScrollRepeating) {
        SetTimer(GetHandle(), DragScrollTimerId, static_cast<UINT>(std::max(1, FDragScrollOptions->GetDelays()->RepeatDelay)));
        FDragScrollRepeating = true;
    }
    int dir = FDragScrollDir;
    bool canScroll = true;
    if (OnDragScroll)
        OnDragScroll(this, GetTopRow(), GetLeftCol(), dir, canScroll);
    if (!canScroll)
        return;
    if ((dir & dsdUp) && GetTopRow() > GetFixedRowsEx())
        SetTopRow(GetTopRow() - 1);
    if ((dir & dsdDown) && GetTopRow() + GetVisibleRowCount() < GetRowCount())
        SetTopRow(GetTopRow() + 1);
    if ((dir & dsdLeft) && GetLeftCol() > GetFixedColsEx())
        SetLeftCol(GetLeftCol() - 1);
    if ((dir & dsdRight) && GetLeftCol() + GetVisibleColCount() < GetColCount())
        SetLeftCol(GetLeftCol() + 1);
}

// ---- sizing ----

void TVedIvuzedOvuv::StretchColumn(int col)
{
    if (ComponentState().Contains(csLoading) || ComponentState().Contains(csDestroying))
        return;
    if (col == -1)
        col = GetColCount() - 1;
    if (col >= GetColCount())
        throw Exception("Stretch column index out of range");
    if (GetColCount() == 0 || !FColumnSize->GetStretch() || col < 0)
        return;
    FStretchReady = false;
    const int client = GetClientWidth();
    if (GetColCount() == 1)
        SetColWidths(col, client);
    else {
        std::int64_t others = 0;   // many wide columns pass the int range together
        for (int i = 0; i < GetColCount(); ++i)
            if (i != col)
                others += GetColWidths(i);
        if (others < client)
            SetColWidths(col, static_cast<int>(client - others - 1));
        else if (GetLeftCol() == GetFixedColsEx())
            SetColWidths(col, GetDefaultColWidth());
    }
    FStretchReady = true;
    ShowStretchedBar();
}

void TVedIvuzedOvuv::ShowStretchedBar()
{
    // Columns stretched to the client width need no horizontal bar (the grid lines between them are not
    // counted): it shows only when they pass the width. Flat bars and bars kept visible show as they
    // decide themselves.
    if (FFlatInitialized || FScrollBarAlways != saNone || ComponentState().Contains(csLoading))
        return;
    bool show = true;
    const int col = FColumnSize->StretchColumn == -1 ? GetColCount() - 1 : FColumnSize->StretchColumn;
    if (FColumnSize->GetStretch() && col >= 0 && col < GetColCount()) {
        std::int64_t all = 0;
        for (int i = 0; i < GetColCount(); ++i)
            all += GetColWidths(i);
        show = GetClientWidth() < all;
    }
    if (show == FHScrollShown)
        return;
    FHScrollShown = show;
    ShowChosenBars();
}

void TVedIvuzedOvuv::StretchSetColumn()
{
    // Widths, counts and sizes change all the time: a stretch column that does not exist (any more) is
    // left alone there instead of failing every one of them.
    if (FColumnSize->GetStretch() && FColumnSize->StretchColumn < GetColCount())
        StretchColumn(FColumnSize->StretchColumn);
}

void TVedIvuzedOvuv::SizeChanged(int OldColCount, int OldRowCount)
{
    // A selection hidden for want of a normal row shows again once rows are added.
    if (FSelectionHiddenForNoRow && GetRowCount() > OldRowCount && GetRowCount() - FFixedFooters > GetFixedRows())
        UnHideSelection();
    if (!GetParent() || ComponentState().Contains(csLoading) || ComponentState().Contains(csReading)) {
        TBaseGrid::SizeChanged(OldColCount, OldRowCount);
        return;
    }
    StretchSetColumn();
    TBaseGrid::SizeChanged(OldColCount, OldRowCount);
    UpdateScrollBars(FFlatInitialized);
    if (FScrollProportional) {
        UpdateVScroller();
        UpdateHScroller();
    }
}

void TVedIvuzedOvuv::ColWidthsChanged()
{
    if (FStretchReady)
        StretchSetColumn();
    TBaseGrid::ColWidthsChanged();
    FColWidthChanged = true;
    if (FUserColSizing && FSizeCol >= 0 && FSizeCol < GetColCount()) {
        const int sized = FSizeCol;
        FUserColSizing = false;
        if (FMouseActions->AllColumnSize && FSizeStartWidth > 0) {
            const double factor = static_cast<double>(GetColWidths(sized)) / FSizeStartWidth;
            for (int col = GetFixedColsEx(); col < GetColCount(); ++col)
                if (col != sized)
                    SetColWidths(col, ScaledExtent(GetColWidths(col), factor));
        }
        if (OnEndColumnSize)
            OnEndColumnSize(this, sized);
        int width = GetColWidths(sized);
        UpdateColSize(sized, width);
        if (width != GetColWidths(sized))
            SetColWidths(sized, width);
        FSizeCol = FSizeRow = -1;
    }
    PlaceEditControl();
    FUserColSizing = false;
    if (GetEditorMode() && HasCheckBox(RemapCol(GetCol()), GetRow()))
        HideEditor();
    UpdateFooter();
    CellControlsUpdate();
    if (FColumnSize->GetStretch() && FScrollProportional)
        UpdateVScroller();
}

void TVedIvuzedOvuv::RowHeightsChanged()
{
    TBaseGrid::RowHeightsChanged();
    if (FUserRowSizing && FSizeRow >= 0 && FSizeRow < GetRowCount()) {
        const int sized = FSizeRow;
        FUserRowSizing = false;
        if (FMouseActions->AllRowSize && FSizeStartHeight > 0) {
            const double factor = static_cast<double>(GetRowHeights(sized)) / FSizeStartHeight;
            for (int row = GetFixedRowsEx(); row < GetRowCount(); ++row)
                if (row != sized)
                    SetRowHeights(row, ScaledExtent(GetRowHeights(row), factor));
        }
        if (OnEndRowSize)
            OnEndRowSize(this, sized);
        FSizeCol = FSizeRow = -1;
    }
    FUserRowSizing = false;
    CellControlsUpdate();
}

void TVedIvuzedOvuv::UpdateColSize(int col, int& width)
{
    if (OnUpdateColumnSize)
        OnUpdateColumnSize(this, col, width);
}

void TVedIvuzedOvuv::UpdateAutoColSize(int col, int& width)
{
    if (OnUpdateColumnSize)
        OnUpdateColumnSize(this, col, width);
}

void TVedIvuzedOvuv::WMSize(TWMSize& message)
{
    TBaseGrid::WMSize(message);
    const int width = GetClientWidth();
    if (FColumnSize->GetStretch())
        StretchSetColumn();
    else if (FColumnSize->SynchWithGrid && width > 0 && FPrevClientWidth > 0 && width != FPrevClientWidth) {
        if (GetEditorMode())
            HideEditor();
        const double factor = static_cast<double>(width) / FPrevClientWidth;
        for (int col = 0; col < GetColCount(); ++col)
            SetColWidths(col, ScaledExtent(GetColWidths(col), factor));
    }
    // A grid with no width left (a splitter pushed over it) keeps the width its columns were scaled for,
    // so that they come back as they were with it.
    if (width > 0)
        FPrevClientWidth = width;
    if (!FInSizeUpdate) {
        FInSizeUpdate = true;
        UpdateScrollBars(FFlatInitialized);
        FInSizeUpdate = false;
    }
}
