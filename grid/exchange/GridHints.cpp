// Hints of the string grid: the text and place of the hint for the cell under the mouse, the mini-HTML
// hint window, and the balloon tooltip that lives while balloons are switched on.
#include "grid/core/Rudiviz.h"

#include "framework/controls/Forms.h"
#include "framework/core/TextCodec.h"
#include "framework/system/Timers.h"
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

// ---- TGridBalloonWindow ----

namespace {

// The platform's tooltip timing where the settings leave it: the double-click time before showing, a
// fifth of it between two balloons, ten times it before hiding.
constexpr int DefaultInitialDelay = 500;
constexpr int BalloonTitleGap = 2;
constexpr int BalloonPointerGap = 16;

}  // namespace

// The wrapper put into the tool's window procedure chain; one named type, so the balloon can tell
// whether the chain still ends with it.
struct TGridBalloonWindow::TToolProc {
    std::shared_ptr<TGridBalloonWindow*> Link;
    TWndMethod Inner;
    void operator()(TMessage& message) const
    {
        Inner(message);
        if (TGridBalloonWindow* balloon = *Link)
            balloon->ToolMessage(message);
    }
};

TGridBalloonWindow::TGridBalloonWindow(TComponent* owner)
    : THintWindow(owner), FLink(std::make_shared<TGridBalloonWindow*>(this))
{
    FShowTimer = new TTimer(this);
    FShowTimer->SetEnabled(false);
    FShowTimer->OnTimer = [this](TObject*) { ShowNow(); };
    FHideTimer = new TTimer(this);
    FHideTimer->SetEnabled(false);
    FHideTimer->OnTimer = [this](TObject*) { Pop(); };
}

TGridBalloonWindow::~TGridBalloonWindow()
{
    *FLink = nullptr;
    if (FTool) {
        // Put the tool's procedure back when nobody wrapped it after us; otherwise our wrapper stays, inert.
        if (const TToolProc* ours = FTool->WindowProc.target<TToolProc>(); ours && ours->Link == FLink)
            FTool->WindowProc = FSavedToolProc;
    }
}

void TGridBalloonWindow::Attach(TWinControl* tool)
{
    if (FTool || !tool)
        return;
    FTool = tool;
    FSavedToolProc = tool->WindowProc;
    tool->WindowProc = TToolProc{FLink, FSavedToolProc};
}

void TGridBalloonWindow::ToolMessage(TMessage& message)
{
    switch (message.Msg) {
    case WM_MOUSEMOVE: {
        const TPoint point(static_cast<short>(message.LParam & 0xFFFF),
                           static_cast<short>((message.LParam >> 16) & 0xFFFF));
        if (point == FPointer)
            return;  // a move that did not move
        FPointer = point;
        if (OnToolMouseMove)
            OnToolMouseMove(point);
        if (!Shown()) {
            const int initial = InitialDelay >= 0 ? InitialDelay : DefaultInitialDelay;
            const int reshow = ReshowDelay >= 0 ? ReshowDelay : initial / 5;
            const bool justHidden = FHiddenAt >= 0 && TimerClockMs() - FHiddenAt < initial;
            FShowTimer->SetInterval(static_cast<Cardinal>(std::max(1, justHidden ? reshow : initial)));
            FShowTimer->SetEnabled(false);
            FShowTimer->SetEnabled(true);
        }
        break;
    }
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_MOUSEWHEEL:
    case WM_KEYDOWN:
        Pop();  // the pointer must move again before the next balloon
        break;
    case WM_MOUSELEAVE:
    case CM_MOUSELEAVE:
        // Also when the pointer went onto the balloon itself: it steps aside, as a tooltip does, and
        // the next move over the tool starts the wait again.
        Pop();
        FPointer = TPoint(-1, -1);
        break;
    default: break;
    }
}

void TGridBalloonWindow::WndProc(TMessage& message)
{
    if (FTool && Shown()) {
        const bool press = message.Msg == WM_LBUTTONDOWN || message.Msg == WM_RBUTTONDOWN ||
                           message.Msg == WM_MBUTTONDOWN;
        if (message.Msg == WM_MOUSEMOVE || press) {
            // As a tooltip does, the pointer passes through to the tool; a press takes the balloon down.
            const TPoint own(static_cast<short>(message.LParam & 0xFFFF),
                             static_cast<short>((message.LParam >> 16) & 0xFFFF));
            const TPoint point = FTool->ScreenToClient(ClientToScreen(own));
            if (press)
                Pop();
            else
                FTool->Perform(WM_MOUSEMOVE, message.WParam, MakeLParam(point.X, point.Y));
            message.Result = 0;
            return;
        }
    }
    THintWindow::WndProc(message);
}

void TGridBalloonWindow::ShowNow()
{
    FShowTimer->SetEnabled(false);
    if (!FTool || FPointer.X < 0 || !OnNeedText)
        return;
    AnsiString title = Title;
    AnsiString text;
    int icon = TitleIcon;
    if (!OnNeedText(FPointer, title, text, icon) || text.empty())
        return;
    Title = title;
    TitleIcon = icon;
    FText = text;
    const TRect size = CalcHintRect(300, text, nullptr);
    const TPoint at = FTool->ClientToScreen(TPoint(FPointer.X, FPointer.Y + BalloonPointerGap));
    ActivateHint(TRect(at.X, at.Y, at.X + size.Width(), at.Y + size.Height()), text);
    const int initial = InitialDelay >= 0 ? InitialDelay : DefaultInitialDelay;
    FHideTimer->SetInterval(static_cast<Cardinal>(std::max(1, AutoPopDelay >= 0 ? AutoPopDelay : 10 * initial)));
    FHideTimer->SetEnabled(false);
    FHideTimer->SetEnabled(true);
}

void TGridBalloonWindow::StopTimers()
{
    FShowTimer->SetEnabled(false);
    FHideTimer->SetEnabled(false);
}

void TGridBalloonWindow::Pop()
{
    StopTimers();
    if (!Shown())
        return;
    ReleaseHandle();
    FHiddenAt = TimerClockMs();
}

TRect TGridBalloonWindow::CalcHintRect(int maxWidth, const AnsiString& hint, void* data)
{
    TRect body = THintWindow::CalcHintRect(maxWidth, hint, data);
    if (Title.empty() || Title == " ")
        return body;
    TBitmap measure;
    measure.SetSize(1, 1);
    TCanvas* canvas = measure.GetCanvas();
    canvas->GetFont()->Assign(GetFont());
    canvas->GetFont()->SetStyle(TFontStyles{fsBold});
    const TSize title = canvas->TextExtent(Title);
    body.Right = std::max(body.Right, static_cast<int>(title.cx) + 6);
    body.Bottom += title.cy + BalloonTitleGap;
    return body;
}

void TGridBalloonWindow::Paint()
{
    TCanvas* canvas = GetCanvas();
    TRect rect = GetClientRect();
    canvas->GetBrush()->SetColor(GetColor());
    canvas->FillRect(rect);
    canvas->GetBrush()->SetStyle(bsClear);
    canvas->GetFont()->Assign(GetFont());
    rect.Left += 2;
    rect.Top += 1;
    if (!Title.empty() && Title != " ") {
        canvas->GetFont()->SetStyle(TFontStyles{fsBold});
        canvas->TextOut(rect.Left, rect.Top, Title);
        rect.Top += canvas->TextHeight(Title) + BalloonTitleGap;
        canvas->GetFont()->SetStyle(TFontStyles{});
    }
    AnsiString text = GetCaption();
    canvas->TextRect(rect, text, TTextFormat{tfLeft, tfWordBreak, tfNoPrefix});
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

namespace {

// A see-through balloon: the window takes a constant alpha. The picture update after it is refused for a
// window whose attributes were set, so only the constant alpha counts.
void MakeLayered(HWND window, Byte alpha)
{
    DynaLink_SetLayeredWindowAttributes(window, 0, alpha, LWA_ALPHA);
    const TPoint position(0, 0);
    const TSize size(100, 100);
    const TPoint source(0, 0);
    const BLENDFUNCTION blend{};
    DynaLink_UpdateLayeredWindow(window, 0, &position, &size, 0, &source, 0, &blend, ULW_ALPHA);
}

} // namespace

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
    if (FBalloon->GetTransparency() != 0) {
        FBalloonWindow->Alpha = static_cast<Byte>(255 - FBalloon->GetTransparency());
        MakeLayered(FToolTipHandle, FBalloonWindow->Alpha);
    }
    FBalloonWindow->SetColor(FBalloon->GetBackgroundColor() != clNone ? FBalloon->GetBackgroundColor() : clInfoBk);
    FBalloonWindow->GetFont()->SetColor(FBalloon->GetTextColor() != clNone ? FBalloon->GetTextColor() : clInfoText);
    // The text is the grid's to give each time the balloon shows, for the cell under the pointer.
    FBalloonWindow->OnNeedText = [this](const TPoint& point, AnsiString& title, AnsiString& text, int& icon) {
        int col = -1;
        int row = -1;
        MouseToCell(point.X, point.Y, col, row);
        return col >= 0 && row >= 0 && CellBalloonText(col, row, title, text, icon);
    };
    // Leaving the balloon's cell takes the balloon down; the next one comes for the new cell.
    FBalloonWindow->OnToolMouseMove = [this](const TPoint& point) {
        if (FBalloonCell.X < 0)
            return;
        int col = -1;
        int row = -1;
        MouseToCell(point.X, point.Y, col, row);
        if (col != FBalloonCell.X || row != FBalloonCell.Y) {
            FBalloonWindow->Pop();
            FBalloonCell = TPoint(-1, -1);
        }
    };
    FBalloonWindow->Attach(this);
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
