// Speed buttons.
#include "framework/controls/Buttons.h"

#include "framework/controls/ActnList.h"
#include "framework/core/TextCodec.h"
#include "framework/graphics/Gdi.h"

#include <algorithm>

// Runs the press, toggle and paint cycle of a button without a window. The mouse handlers move
// FState between up, down and exclusive while FDragging marks a press that began here, and Paint
// turns that state into an edge, a one pixel offset and a glyph image. FDown holds the lasting
// position of a grouped button and can change through SetDown, a sibling's UpdateExclusive or a
// CM_BUTTONPRESSED message. Code that changes FDown also has to bring FState into line, because
// painting reads FState alone.
TSpeedButton::TSpeedButton(TComponent* owner) : TGraphicControl(owner), FGlyph(std::make_unique<TBitmap>())
{
    FControlStyle = TControlStyle{csCaptureMouse, csDoubleClicks, csOpaque};
    SetBounds(0, 0, 23, 22);
    SetParentFont(true);
    FGlyph->OnChange = [this](TObject* sender) { GlyphChanged(sender); };
}

// Members are destroyed after this body, and the handler captures this; taking it off first keeps
// the bitmap from calling GlyphChanged on a button that is half gone.
TSpeedButton::~TSpeedButton() { FGlyph->OnChange = nullptr; }

void TSpeedButton::GlyphChanged(TObject*)
{
    // A glyph of several equal square images counts them itself.
    if (FGlyph->GetHeight() > 0 && FGlyph->GetWidth() % FGlyph->GetHeight() == 0) {
        // A 64 by 16 glyph gives 4 images; 80 by 16 gives 5, which is out of range and leaves
        // FNumGlyphs as it was. The height test above keeps the remainder from dividing by zero.
        const int count = FGlyph->GetWidth() / FGlyph->GetHeight();
        if (count >= 1 && count <= 4)
            FNumGlyphs = count;
    }
    Invalidate();
}

void TSpeedButton::SetGlyph(TBitmap* value)
{
    FGlyph->Assign(value);
    Invalidate();
}

void TSpeedButton::SetNumGlyphs(int value)
{
    // Clamping comes before the comparison, so asking for 9 when the count is already 4 repaints
    // nothing.
    value = std::clamp(value, 1, 4);
    if (value == FNumGlyphs)
        return;
    FNumGlyphs = value;
    Invalidate();
}

void TSpeedButton::SetDown(bool value)
{
    if (FGroupIndex == 0)
        value = false;
    if (value == FDown)
        return;
    // A button that is down gets here only when asked to go up. Without AllowAllUp that is
    // refused, so it goes up only when a sibling is put down.
    if (FDown && !FAllowAllUp)
        return;
    FDown = value;
    if (value) {
        if (FState == bsUp)
            Invalidate();
        FState = bsExclusive;
    } else {
        FState = bsUp;
        Repaint();
    }
    // This has to follow the change of FDown, because UpdateExclusive raises the siblings only if
    // this button is down.
    if (value)
        UpdateExclusive();
    Invalidate();
}

void TSpeedButton::SetGroupIndex(int value)
{
    if (value == FGroupIndex)
        return;
    FGroupIndex = value;
    UpdateExclusive();
}

void TSpeedButton::SetAllowAllUp(bool value)
{
    if (value == FAllowAllUp)
        return;
    FAllowAllUp = value;
    UpdateExclusive();
}

void TSpeedButton::UpdateExclusive()
{
    TWinControl* parent = GetParent();
    if (FGroupIndex == 0 || !parent)
        return;
    for (int i = 0; i < parent->GetControlCount(); ++i) {
        auto* other = dynamic_cast<TSpeedButton*>(parent->GetControl(i));
        if (!other || other == this || other->FGroupIndex != FGroupIndex)
            continue;
        // The sibling's fields are written directly, since its SetDown(false) would be refused
        // without AllowAllUp.
        if (FDown && other->FDown) {
            other->FDown = false;
            other->FState = bsUp;
            other->Invalidate();
        }
        // AllowAllUp belongs to the group as a whole, so it is copied even when no button changes
        // position.
        other->FAllowAllUp = FAllowAllUp;
    }
}

void TSpeedButton::SetFlat(bool value)
{
    if (value == FFlat)
        return;
    FFlat = value;
    Invalidate();
}

void TSpeedButton::SetLayout(TButtonLayout value)
{
    if (value == FLayout)
        return;
    FLayout = value;
    Invalidate();
}

void TSpeedButton::SetMargin(int value)
{
    // -1 is the lowest margin accepted and means centred: Paint uses a margin only from 0 upwards.
    if (value == FMargin || value < -1)
        return;
    FMargin = value;
    Invalidate();
}

void TSpeedButton::SetSpacing(int value)
{
    if (value == FSpacing)
        return;
    FSpacing = value;
    Invalidate();
}

void TSpeedButton::SetTransparent(bool value)
{
    if (value == FTransparent)
        return;
    FTransparent = value;
    if (value)
        FControlStyle -= csOpaque;
    else
        FControlStyle += csOpaque;
    Invalidate();
}

void TSpeedButton::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    TGraphicControl::MouseDown(button, shift, x, y);
    if (button != mbLeft || !GetEnabled())
        return;
    // A button already down keeps its exclusive look, but the drag still starts because the
    // release may click it up.
    if (!FDown) {
        FState = bsDown;
        Invalidate();
    }
    FDragging = true;
}

void TSpeedButton::MouseMove(TShiftState shift, int x, int y)
{
    TGraphicControl::MouseMove(shift, x, y);
    if (!FDragging)
        return;
    const bool inside = x >= 0 && x < GetWidth() && y >= 0 && y < GetHeight();
    // Dragging off an up button shows it up and dragging back shows it pressed, while a down
    // button looks exclusive either way.
    TButtonState state = FDown ? bsExclusive : bsUp;
    if (inside && !FDown)
        state = bsDown;
    if (state != FState) {
        FState = state;
        Invalidate();
    }
}

void TSpeedButton::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    TGraphicControl::MouseUp(button, shift, x, y);
    if (!FDragging)
        return;
    FDragging = false;
    const bool inside = x >= 0 && x < GetWidth() && y >= 0 && y < GetHeight();
    if (FGroupIndex == 0) {
        // The state is settled before Click, so a state that the handler brings about, such as
        // bsDisabled, is not overwritten afterwards.
        FState = bsUp;
        Invalidate();
        if (inside)
            Click();
        return;
    }
    // The toggle comes before Click so that handlers see the new position. SetDown may refuse it,
    // so FState is then read back from FDown: without AllowAllUp, clicking the down button leaves
    // it down and still calls Click.
    if (inside)
        SetDown(!FDown);
    FState = FDown ? bsExclusive : bsUp;
    Invalidate();
    if (inside)
        Click();
}

void TSpeedButton::CMMouseEnter(TMessage& message)
{
    TGraphicControl::CMMouseEnter(message);
    if (!FMouseInControl && GetEnabled()) {
        FMouseInControl = true;
        if (FFlat)
            Invalidate();
    }
}

void TSpeedButton::CMMouseLeave(TMessage& message)
{
    TGraphicControl::CMMouseLeave(message);
    if (FMouseInControl) {
        FMouseInControl = false;
        if (FFlat)
            Invalidate();
    }
}

void TSpeedButton::CMEnabledChanged(TMessage& message)
{
    TGraphicControl::CMEnabledChanged(message);
    if (!GetEnabled()) {
        // A flat button disabled under the mouse loses its raised edge here and needs a new enter
        // message to get it back.
        FMouseInControl = false;
        FState = bsDisabled;
    } else if (FState == bsDisabled) {
        // FDown keeps its value while the button is disabled, so a button that was down comes back
        // down.
        FState = FDown ? bsExclusive : bsUp;
    }
    Invalidate();
}

void TSpeedButton::CMTextChanged(TMessage& message)
{
    Invalidate();
    TGraphicControl::CMTextChanged(message);
}

void TSpeedButton::Dispatch(TMessage& message)
{
    if (message.Msg == CM_BUTTONPRESSED) {
        // Another button of the group went down.
        auto* sender = reinterpret_cast<TSpeedButton*>(message.LParam);
        // WParam carries the group number and LParam the sending button. This button yields only
        // to a different button of its group that is down.
        if (static_cast<int>(message.WParam) == FGroupIndex && sender != this && sender && sender->FDown && FDown) {
            FDown = false;
            FState = bsUp;
            Invalidate();
        }
        return;
    }
    TGraphicControl::Dispatch(message);
}

void TSpeedButton::DrawGlyph(TCanvas* canvas, TRect area, TButtonState state)
{
    if (FGlyph->GetEmpty())
        return;
    const int count = std::max(1, FNumGlyphs);
    const int width = FGlyph->GetWidth() / count;
    // A state without an image of its own falls back to image 0: with two images, a pressed button
    // shows the first one.
    int index = 0;
    if (state == bsDisabled && count > 1)
        index = 1;
    else if (state == bsDown && count > 2)
        index = 2;
    else if (state == bsExclusive && count > 3)
        index = 3;
    TBitmap image;
    image.SetWidth(width);
    image.SetHeight(FGlyph->GetHeight());
    image.GetCanvas()->CopyRect(TRect(0, 0, width, FGlyph->GetHeight()), FGlyph->GetCanvas(),
                                TRect(index * width, 0, (index + 1) * width, FGlyph->GetHeight()));
    image.SetTransparent(true);
    canvas->Draw(area.Left, area.Top, &image);
}

void TSpeedButton::Paint()
{
    TCanvas* canvas = GetCanvas();
    canvas->SetFont(GetFont());
    TRect rect = GetClientRect();
    const bool pressed = FState == bsDown || FState == bsExclusive;
    canvas->GetBrush()->SetColor(clBtnFace);
    canvas->GetBrush()->SetStyle(bsSolid);
    if (!FFlat || !FTransparent)
        canvas->FillRect(rect);
    if (FFlat) {
        if (pressed || FMouseInControl)
            DrawEdge(canvas->GetHandle(), &rect, pressed ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT);
        // The edge's pixel is given up whether or not the edge is drawn, so the content does not
        // jump when the mouse enters.
        InflateRect(&rect, -1, -1);
    } else {
        DrawFrameControl(canvas->GetHandle(), &rect, DFC_BUTTON,
                         DFCS_BUTTONPUSH | DFCS_ADJUSTRECT | (pressed ? DFCS_PUSHED : 0));
    }
    if (pressed)
        OffsetRect(&rect, 1, 1);

    // Glyph and caption laid out together, centred unless Margin places them.
    const WideString caption = GetWideText();
    TRect textRect(0, 0, 0, 0);
    if (!caption.empty())
        DrawTextW(canvas->GetHandle(), caption, -1, &textRect, DT_CALCRECT | DT_SINGLELINE);
    const int glyphWidth = FGlyph->GetEmpty() ? 0 : FGlyph->GetWidth() / std::max(1, FNumGlyphs);
    const int glyphHeight = FGlyph->GetEmpty() ? 0 : FGlyph->GetHeight();
    const bool horizontal = FLayout == blGlyphLeft || FLayout == blGlyphRight;
    // Spacing separates two things; with only a glyph or only a caption it would push that one off
    // centre.
    const int spacing = glyphWidth > 0 && !caption.empty() ? FSpacing : 0;
    const int totalWidth = horizontal ? glyphWidth + spacing + textRect.Width() : std::max(glyphWidth, textRect.Width());
    const int totalHeight = horizontal ? std::max(glyphHeight, textRect.Height()) : glyphHeight + spacing + textRect.Height();
    // Margin replaces centring along the layout's own axis only. With 60 pixels inside, a 16 pixel
    // glyph, spacing 4 and a 30 pixel caption, the total is 50 and centring starts at 5, while a
    // margin of 3 starts at 3.
    const int left = rect.Left + (FMargin >= 0 && horizontal ? FMargin : (rect.Width() - totalWidth) / 2);
    const int top = rect.Top + (FMargin >= 0 && !horizontal ? FMargin : (rect.Height() - totalHeight) / 2);
    TPoint glyphAt, textAt;
    switch (FLayout) {
    case blGlyphLeft:
        glyphAt = {left, rect.Top + (rect.Height() - glyphHeight) / 2};
        textAt = {left + glyphWidth + spacing, rect.Top + (rect.Height() - textRect.Height()) / 2};
        break;
    case blGlyphRight:
        textAt = {left, rect.Top + (rect.Height() - textRect.Height()) / 2};
        glyphAt = {left + textRect.Width() + spacing, rect.Top + (rect.Height() - glyphHeight) / 2};
        break;
    case blGlyphTop:
        glyphAt = {rect.Left + (rect.Width() - glyphWidth) / 2, top};
        textAt = {rect.Left + (rect.Width() - textRect.Width()) / 2, top + glyphHeight + spacing};
        break;
    case blGlyphBottom:
        textAt = {rect.Left + (rect.Width() - textRect.Width()) / 2, top};
        glyphAt = {rect.Left + (rect.Width() - glyphWidth) / 2, top + textRect.Height() + spacing};
        break;
    }
    if (glyphWidth > 0)
        DrawGlyph(canvas, Bounds(glyphAt.X, glyphAt.Y, glyphWidth, glyphHeight), FState);
    if (!caption.empty()) {
        canvas->GetBrush()->SetStyle(bsClear);
        TRect at = Bounds(textAt.X, textAt.Y, textRect.Width(), textRect.Height());
        // Disabled text is drawn twice, the highlight one pixel down and right and then the shadow
        // colour over it, which gives the etched look.
        if (FState == bsDisabled) {
            TRect shadow = at;
            OffsetRect(&shadow, 1, 1);
            canvas->GetFont()->SetColor(clBtnHighlight);
            DrawTextW(canvas->GetHandle(), caption, -1, &shadow, DT_SINGLELINE);
            canvas->GetFont()->SetColor(clBtnShadow);
        }
        DrawTextW(canvas->GetHandle(), caption, -1, &at, DT_SINGLELINE);
    }
}

std::unique_ptr<TControlActionLink> TSpeedButton::CreateActionLink() { return std::make_unique<TSpeedButtonActionLink>(this); }
