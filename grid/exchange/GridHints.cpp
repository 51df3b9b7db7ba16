// Hints of the string grid: the text and place of the hint for the cell under the mouse, the mini-HTML
// hint window, and the balloon tooltip that lives while balloons are switched on.
#include "grid/core/Rudiviz.h"

#include "framework/controls/Forms.h"
#include "framework/core/TextCodec.h"
#include "grid/support/Gxutil.h"
#include "grid/support/Sghtmle.h"

#include <algorithm>

// ---- TBalloonSettings ----

void TBalloonSettings::Assign(TPersistent* source)
{
    auto* other = dynamic_cast<TBalloonSettings*>(source);
    if (!other)
        return;
    FTextColor = other->FTextColor;
    FBackgroundColor = other->FBackgroundColor;
    FInitialDelay = other->FInitialDelay;
    FAutoHideDelay = other->FAutoHideDelay;
    FReshowDelay = other->FReshowDelay;
    FEnable = other->FEnable;
}

void TBalloonSettings::SetEnable(bool value)
{
    FEnable = value;
    if (OnEnableChange)
        OnEnableChange(this);
}

// ---- THTMLHintWindow ----

namespace {

// The hint's anchors show in blue.
constexpr TColor HintLinkColor = 0xFF0000;
// The width a hint is laid out in before the window takes the text's own size.
constexpr int HintLayoutWidth = 1008;

// Lays the markup out in bounds on canvas; measureOnly only measures. The extent comes back.
TPoint DrawHint(TCanvas* canvas, const AnsiString& hint, const TRect& bounds, bool measureOnly)
{
    AnsiString anchor, plain, focusedHref, title, controlId, controlValue, controlType;
    int extentX = 0, extentY = 0, anchorCount = 0, anchorNumber = 0;
    TRect anchorRect, controlRect;
    HTMLDrawEx(canvas, hint, bounds, nullptr, 0, 0, -1, -1, 1, false, measureOnly, false, false, true, false, true,
               false, 1.0, HintLinkColor, clNone, clNone, clGray, anchor, plain, focusedHref, title, extentX, extentY,
               anchorCount, anchorNumber, anchorRect, controlRect, controlId, controlValue, controlType, nullptr,
               nullptr, 0);
    return TPoint(extentX, extentY);
}

}  // namespace

void THTMLHintWindow::CreateParams(TCreateParams& params)
{
    THintWindow::CreateParams(params);
    params.Style &= ~WS_BORDER;
    params.WindowClass.style |= CS_DROPSHADOW;
}

TPoint THTMLHintWindow::MeasureText(const AnsiString& hint, int left, int width)
{
    TBitmap measure;
    measure.SetSize(1, 1);
    TCanvas* canvas = measure.GetCanvas();
    canvas->GetFont()->Assign(GetFont());
    return DrawHint(canvas, hint, TRect{left, 0, left + width, 4096}, true);
}

void THTMLHintWindow::ActivateHint(TRect rect, const AnsiString& hint)
{
    const TPoint extent = MeasureText(hint, rect.Left, HintLayoutWidth);
    FHintTextWidth = extent.X;
    FHintTextHeight = extent.Y;
    TRect window{rect.Left, rect.Top, rect.Left + FHintTextWidth + 16, rect.Top + FHintTextHeight + 4};
    // Kept on the screen while that leaves its left and top edges on it too.
    const int screenWidth = Screen->GetWidth(), screenHeight = Screen->GetHeight();
    if (window.Right > screenWidth) {
        const int shift = window.Right - (screenWidth - 2);
        if (window.Left - shift >= 0) {
            window.Left -= shift;
            window.Right -= shift;
        }
    }
    if (window.Bottom > screenHeight) {
        const int shift = window.Bottom - (screenHeight - 2);
        if (window.Top - shift >= 0) {
            window.Top -= shift;
            window.Bottom -= shift;
        }
    }
    THintWindow::ActivateHint(window, hint);
}

TRect THTMLHintWindow::CalcHintRect(int maxWidth, const AnsiString& hint, void*)
{
    const TPoint extent = MeasureText(hint, 0, maxWidth);
    return TRect{0, 0, extent.X, extent.Y};
}

void THTMLHintWindow::Paint()
{
    TCanvas* canvas = GetCanvas();
    const TRect r = GetClientRect();
    canvas->GetBrush()->SetStyle(bsSolid);
    canvas->GetBrush()->SetColor(GetColor());
    canvas->FillRect(r);
    canvas->GetPen()->SetColor(cl3DLight);
    canvas->MoveTo(r.Left, r.Bottom - 2);
    canvas->LineTo(r.Left, r.Top);
    canvas->LineTo(r.Right - 1, r.Top);
    canvas->GetPen()->SetColor(cl3DDkShadow);
    canvas->MoveTo(r.Left, r.Bottom - 1);
    canvas->LineTo(r.Right - 1, r.Bottom - 1);
    canvas->LineTo(r.Right - 1, r.Top - 1);
    canvas->GetFont()->Assign(GetFont());
    const int top = r.Top + (r.Height() - FHintTextHeight) / 2;
    DrawHint(canvas, GetCaption(), TRect{r.Left + 4, top, r.Right - 4, top + FHintTextHeight + 8}, false);
}

void THTMLHintWindow::CMTextChanged(TMessage&) { Invalidate(); }

// ---- the cell hint ----

void TVedIvuzedOvuv::ShowHintProc(AnsiString& hintStr, bool&, THintInfo& hintInfo)
{
    hintInfo.HintColor = FHintColor;
    int col = -1, row = -1;
    MouseToCell(hintInfo.CursorPos.X, hintInfo.CursorPos.Y, col, row);
    if (col < 0 || row < 0)
        return;
    FHintCell = TPoint(col, row);
    const TRect r = CellRect(col, row);
    const int rc = RemapCol(col);
    const AnsiString text = GetCellEx(rc, row);
    const TTextType kind = TextType(text, FEnableHTML);

    if (kind == ttHTML && FAnchorHint) {
        AnsiString anchor, plain, focusedHref, title, controlId, controlValue, controlType;
        int extentX = 0, extentY = 0, anchorCount = 0, anchorNumber = 0;
        TRect anchorRect, controlRect;
        if (HTMLDrawEx(GetCanvas(), text, r, FGridImages, hintInfo.CursorPos.X, hintInfo.CursorPos.Y, -1, -1, 1,
                       true, false, false, false, true, false, true, false, 1.0, FURLColor, clNone, clNone, clGray,
                       anchor, plain, focusedHref, title, extentX, extentY, anchorCount, anchorNumber, anchorRect,
                       controlRect, controlId, controlValue, controlType, FImageCache, FPictureContainer, 0) &&
            !anchor.empty()) {
            AnsiString hint = title.empty() ? anchor : title;
            if (OnAnchorHint)
                OnAnchorHint(this, row, col, hint);
            hintStr = hint;
        }
    }

    hintInfo.HintPos = IsComment(rc, row, hintStr) ? TPoint(r.Right, r.Top) : TPoint(r.Left, r.Bottom + 6);

    auto fullText = [&]() -> AnsiString {
        if (kind == ttUnicode)
            return WideToAnsi(GetWideCells(rc, row));
        return FHTMLHint ? text : HTMLStrip(text);
    };
    const bool normalCell = col >= GetFixedCols() && col <= GetColCount() - FFixedRightCols - 1 &&
                            row >= GetFixedRows() && row <= GetRowCount() - FFixedFooters - 1;
    if (FHintShowCells && normalCell) {
        hintInfo.HintPos.Y = r.Top;
        hintStr = fullText();
    }
    if (FHintShowLargeText) {
        const TPoint size = GetCellTextSize(col, row, false);
        if (size.X > GetColWidths(col) || size.Y > GetRowHeights(row)) {
            hintInfo.HintPos.Y = r.Top;
            hintStr = fullText();
        }
    }
    const bool footerRow = row == GetRowCount() - 1 && FFloatingFooter->GetVisible();
    if (!footerRow)
        GetCellHint(col, row, hintStr);
    hintInfo.HintPos = ClientToScreen(hintInfo.HintPos);
}

void TVedIvuzedOvuv::ModifiedChanged(TObject*) { RepaintCol(0); }

// ---- the balloon ----

void TVedIvuzedOvuv::BalloonChange(TObject*)
{
    if (ComponentState().Contains(csLoading))
        return;
    if (FBalloon->GetEnable())
        BalloonInit();
    else
        BalloonDone();
}

void TVedIvuzedOvuv::BalloonInit()
{
    CreateToolTip();
    AddToolTip(3, "RudIviz", "ToolTipText");
    if (!FBalloonWindow)
        return;
    if (FBalloon->GetInitialDelay() != -1)
        FBalloonWindow->InitialDelay = FBalloon->GetInitialDelay();
    if (FBalloon->GetReshowDelay() != -1)
        FBalloonWindow->ReshowDelay = FBalloon->GetReshowDelay();
    if (FBalloon->GetAutoHideDelay() != -1)
        FBalloonWindow->AutoPopDelay = FBalloon->GetAutoHideDelay();
    if (FBalloon->GetTransparency() != 0)
        FBalloonWindow->Alpha = static_cast<Byte>(255 - FBalloon->GetTransparency());
}

// Balloons switched off take their window with them, whatever Enable says by then: a balloon window
// never outlives the switch, and switching on again never leaves a second one.
void TVedIvuzedOvuv::BalloonDone() { DestroyToolTip(); }

void TVedIvuzedOvuv::CreateToolTip()
{
    if (FBalloonWindow)
        return;
    auto* window = new TGridBalloonWindow(this);
    try {
        FToolTipHandle = window->GetHandle();
    } catch (const Exception&) {
        delete window;
        FToolTipHandle = 0;
        return;
    }
    FBalloonWindow = window;
    FBalloonWindow->BringToFront();
}

void TVedIvuzedOvuv::DestroyToolTip()
{
    delete FBalloonWindow;
    FBalloonWindow = nullptr;
    FToolTipHandle = 0;
}

void TVedIvuzedOvuv::AddToolTip(int iconType, const AnsiString&, const AnsiString& title)
{
    if (!FBalloonWindow || !HandleAllocated())
        return;
    FBalloonWindow->ToolWindow = GetHandle();
    FBalloonWindow->ToolRect = GetClientRect();
    FBalloonWindow->TitleIcon = iconType >= 0 && iconType <= 3 ? iconType : 0;
    FBalloonWindow->Title = title.substr(0, 255);
}

// ---- small handlers ----

void TVedIvuzedOvuv::SubclassProc(TMessage& message)
{
    if (message.Msg == WM_GETDLGCODE && GetOptions().Contains(goTabs)) {
        message.Result = DLGC_WANTARROWS | DLGC_WANTTAB;
        return;
    }
    if (FSavedWndProc)
        FSavedWndProc(message);
}
