// The panel: bevels drawn with Frame3D from the outside in (outer bevel, border, inner bevel), the face
// filled with the panel colour and the caption centred vertically on one line.
#include "framework/controls/ExtCtrls.h"

#include "framework/graphics/Gdi.h"

// The thickness of the frame counts in two places: AdjustClientRect takes it off the area left to
// child controls, and Paint draws the same layers, so both must add up the same widths. The bevel
// and border width setters end in FrameChanged, which realigns the children and repaints. The
// border style is a window style instead and needs a new window.
TCustomPanel::TCustomPanel(TComponent* owner) : TCustomControl(owner)
{
    FControlStyle = TControlStyle{csAcceptsControls, csCaptureMouse, csClickEvents, csSetCaption,
                                  csOpaque,          csDoubleClicks, csReplicatable};
    SetBounds(0, 0, 185, 41);
    SetColor(clBtnFace);
}

void TCustomPanel::FrameChanged()
{
    Realign();
    Invalidate();
}

void TCustomPanel::SetBevelInner(TBevelCut value)
{
    if (value == FBevelInner)
        return;
    FBevelInner = value;
    FrameChanged();
}

void TCustomPanel::SetBevelOuter(TBevelCut value)
{
    if (value == FBevelOuter)
        return;
    FBevelOuter = value;
    FrameChanged();
}

void TCustomPanel::SetBevelWidth(TBevelWidth value)
{
    // Raised to 1 before the comparison, so setting 0 on a panel of bevel width 1 changes nothing
    // and causes no realignment.
    if (value < 1)
        value = 1;
    if (value == FBevelWidth)
        return;
    FBevelWidth = value;
    FrameChanged();
}

void TCustomPanel::SetBorderWidth(int value)
{
    if (value < 0)
        value = 0;
    if (value == FPanelBorderWidth)
        return;
    FPanelBorderWidth = value;
    FrameChanged();
}

void TCustomPanel::SetBorderStyle(TBorderStyle value)
{
    if (value == FBorderStyle)
        return;
    FBorderStyle = value;
    // CreateParams reads the border style only when a window is made. The size message after it
    // lets the layout follow the new client area.
    RecreateWnd();
    Perform(WM_SIZE, SIZE_RESTORED, MakeLParam(GetClientWidth(), GetClientHeight()));
    Invalidate();
}

void TCustomPanel::SetAlignment(TAlignment value)
{
    if (value == FAlignment)
        return;
    FAlignment = value;
    Invalidate();
}

void TCustomPanel::CreateParams(TCreateParams& params)
{
    TCustomControl::CreateParams(params);
    if (FBorderStyle == bsSingle) {
        if (GetCtl3D())
            params.ExStyle |= WS_EX_CLIENTEDGE;
        else
            params.Style |= WS_BORDER;
    }
    // With these class styles Windows would repaint the whole window at every change of size.
    params.WindowClass.style &= ~(CS_HREDRAW | CS_VREDRAW);
}

void TCustomPanel::AdjustClientRect(TRect& rect)
{
    TCustomControl::AdjustClientRect(rect);
    int inset = FPanelBorderWidth;
    if (FBevelOuter != bvNone)
        inset += FBevelWidth;
    if (FBevelInner != bvNone)
        inset += FBevelWidth;
    // With a border of 3 and both bevels of width 2 the inset is 3 + 2 + 2 = 7, so a client area
    // of 185 by 41 becomes 7, 7, 178, 34.
    rect = {rect.Left + inset, rect.Top + inset, rect.Right - inset, rect.Bottom - inset};
}

void TCustomPanel::CMTextChanged(TMessage&) { Invalidate(); }

void TCustomPanel::Paint()
{
    TCanvas* canvas = GetCanvas();
    TRect rect = GetClientRect();
    auto bevelColors = [](TBevelCut bevel, TColor& top, TColor& bottom) {
        top = bevel == bvLowered ? clBtnShadow : clBtnHighlight;
        bottom = bevel == bvLowered ? clBtnHighlight : clBtnShadow;
    };
    TColor top = clBtnHighlight, bottom = clBtnShadow;
    if (FBevelOuter != bvNone) {
        bevelColors(FBevelOuter, top, bottom);
        // Frame3D shrinks rect by the width it has drawn, so each layer starts inside the one
        // before and FillRect covers just what is left.
        Frame3D(canvas, rect, top, bottom, FBevelWidth);
    }
    if (FPanelBorderWidth > 0)
        Frame3D(canvas, rect, GetColor(), GetColor(), FPanelBorderWidth);
    if (FBevelInner != bvNone) {
        bevelColors(FBevelInner, top, bottom);
        Frame3D(canvas, rect, top, bottom, FBevelWidth);
    }
    canvas->GetBrush()->SetColor(GetColor());
    canvas->FillRect(rect);
    const WideString& caption = GetWideText();
    if (caption.empty())
        return;
    // A clear brush keeps the text from painting a box over the face.
    canvas->GetBrush()->SetStyle(bsClear);
    canvas->GetFont()->Assign(GetFont());
    const int fontHeight = canvas->TextHeight(WideString(u"W"));
    // For a rectangle from 1 to 40 and a font height of 13 the line runs from (40 + 1 - 13) / 2 =
    // 14 to 27.
    rect.Top = (rect.Bottom + rect.Top - fontHeight) / 2;
    rect.Bottom = rect.Top + fontHeight;
    TTextFormat format{tfExpandTabs, tfVerticalCenter};
    switch (FAlignment) {
    case taLeftJustify: format += tfLeft; break;
    case taRightJustify: format += tfRight; break;
    case taCenter: format += tfCenter; break;
    }
    canvas->TextRect(rect, caption, format);
}
