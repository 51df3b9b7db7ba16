// The drop arrows and the floating caption of a dragged column.
#include "grid/support/Gxobj.h"

#include "grid/support/Gxutil.h"
#include "grid/support/Sghtmle.h"

#include "framework/controls/Messages.h"
#include "framework/graphics/Gdi.h"

// The owner becomes the parent only when it is a windowed control; for any other owner the cast
// gives null and no parent is set here. The window starts hidden, and the colour chosen here is
// the one Paint later fills with.
TArrowWindow::TArrowWindow(TComponent* owner, TArrowDirection direction) : TPanel(owner), FDirection(direction)
{
    SetColor(clLime);
    if (auto* parent = dynamic_cast<TWinControl*>(owner))
        SetParent(parent);
    SetVisible(false);
}

// The points run in order round the edge, in window pixels, and the region call joins the last to
// the first. For arrUp the tip is (5, 0), the head spans x 0 to 10 at y 5, and the shaft runs from
// x 3 to 7 down to y 9.
std::array<TPoint, 7> TArrowWindow::Outline(TArrowDirection direction)
{
    switch (direction) {
    case arrUp:
        return {Point(5, 0), Point(10, 5), Point(7, 5), Point(7, 9), Point(3, 9), Point(3, 5), Point(0, 5)};
    case arrDown:
        return {Point(3, 0), Point(7, 0), Point(7, 4), Point(9, 4), Point(5, 8), Point(1, 4), Point(3, 4)};
    case arrLeft:
        return {Point(0, 3), Point(0, 7), Point(4, 7), Point(4, 10), Point(8, 5), Point(4, 0), Point(4, 3)};
    case arrRight:
    default:
        return {Point(0, 5), Point(4, 10), Point(4, 7), Point(8, 7), Point(8, 3), Point(4, 3), Point(4, 0)};
    }
}

void TArrowWindow::CreateParams(TCreateParams& params)
{
    TPanel::CreateParams(params);
    // Assigned rather than or-ed, so the style bits set by the base class, the child style among
    // them, are dropped. A popup is not clipped to its parent's client area.
    params.Style = WS_POPUP;
}

void TArrowWindow::CreateWnd()
{
    TPanel::CreateWnd();
    FArrow = Outline(FDirection);
    // Once SetWindowRgn succeeds the system owns the region, so it must not be deleted or used
    // again here. The region belongs to the window handle, hence it is built anew whenever the
    // window is.
    SetWindowRgn(CreatePolygonRgn(FArrow.data(), static_cast<int>(FArrow.size()), WINDING), true);
}

void TArrowWindow::Paint()
{
    TCanvas* canvas = GetCanvas();
    canvas->GetBrush()->SetColor(GetColor());
    canvas->GetPen()->SetColor(GetColor());
    // A plain rectangle is enough, because the window region set in CreateWnd clips it to the
    // arrow.
    canvas->Rectangle(GetClientRect());
}

TPopupButton::TPopupButton(TComponent* owner) : TCustomControl(owner) {}

void TPopupButton::CreateParams(TCreateParams& params)
{
    TCustomControl::CreateParams(params);
    // WS_DISABLED keeps the caption window from taking mouse or keyboard input during the drag.
    params.Style = WS_POPUP | WS_DISABLED | WS_BORDER;
    // Kept above every other window, so it floats over the grid while the column is dragged.
    params.ExStyle |= WS_EX_TOPMOST;
    // The system saves the screen beneath the window and can restore it when the window moves away
    // or hides, which spares repainting the grid.
    params.WindowClass.style |= CS_SAVEBITS;
    SetColor(clBtnFace);
}

void TPopupButton::Paint()
{
    PaintTo(GetCanvas(), GetClientRect());
}

void TPopupButton::PaintTo(TCanvas* canvas, const TRect& clientRect)
{
    // A working copy, since the drawing calls below take a rectangle they may change. The order
    // matters too: the gradient would cover a caption drawn before it.
    TRect r = clientRect;
    if (!FFlat)
        Frame3D(canvas, r, clWhite, clGray, 1);
    if (FGradFrom != clNone)
        Gxutil::DrawGradient(canvas, FGradFrom, FGradTo, 64, r, false);
    SetBkMode(canvas->GetHandle(), TRANSPARENT);
    const AnsiString caption = GetCaption();
    // Only a closing tag selects the HTML path; a caption such as "a < b" is drawn as plain text.
    // The many output values are required by the call and dropped.
    if (caption.find("</") != AnsiString::npos) {
        AnsiString anchor, plain, focused, title, controlID, controlValue, controlType;
        int extentX = 0, extentY = 0, anchors = 0, hitNumber = 0;
        TRect anchorRect, controlRect;
        HTMLDrawEx(canvas, caption, r, FCaptionImages, 2, 2, -1, -1, 2, false, false, false, false,
                   false, false, false, false, 1.0, clBlue, clNone, clNone, clGray, anchor, plain, focused, title,
                   extentX, extentY, anchors, hitNumber, anchorRect, controlRect, controlID, controlValue,
                   controlType, nullptr, nullptr, HandleAllocated() ? GetHandle() : 0);
    } else {
        DrawTextExA(canvas->GetHandle(), caption, -1, &r, DT_CENTER | DT_END_ELLIPSIS, nullptr);
    }
}
