// Bitmap button, bitmap image, bitmap check box and radio button (see Mvdesign.h).

#include "controls/instruments/Mvdesign.h"

#include "controls/instruments/MvStreaming.h"
#include "controls/instruments/Mvsysutils.h"
#include "framework/controls/StdCtrls.h"

#include <algorithm>
#include <climits>

namespace {

// The right and bottom edges lie outside: in a rectangle from 0 to 10, x = 9 is a hit and x = 10
// is not. An empty rectangle therefore contains no point.
bool Inside(const TRect& r, int x, int y)
{
    return x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom;
}

}  // namespace

// --- TMvBitmapButton ---

TMvBitmapButton::TMvBitmapButton(TComponent* owner)
    : TMvGraphicImageControl(owner), FGlyph(std::make_unique<TBitmap>()), FMask(std::make_unique<TBitmap>())
{
    // Without csDoubleClicks the second press of a fast pair arrives as an ordinary press, so
    // quick clicking presses the button each time.
    SetControlStyle(GetControlStyle() + csOpaque + csReplicatable - csSetCaption - csDoubleClicks);
    SetBounds(GetLeft(), GetTop(), 50, 50);
    SetColor(clBtnFace);
    SetParentColor(false);
    // The handler also catches changes made directly on the bitmap, not just those that pass
    // through SetGlyph, so the frame size follows them too.
    FGlyph->OnChange = [this](TObject* sender) { GlyphChanged(sender); };
}

TMvBitmapButton::~TMvBitmapButton()
{
    // The bitmap is destroyed after this body has run. Clearing the handler first keeps a late
    // change notice from calling into a button that is already partly gone.
    FGlyph->OnChange = nullptr;
}

void TMvBitmapButton::Loaded()
{
    // While the component is read, the glyph can arrive before the colour and the frame count. The
    // values derived from them are worked out again here, once the whole set is known.
    TMvGraphicImageControl::Loaded();
    AdjustImageSize();
    FMask->Assign(FGlyph.get());
    // Mask turns pixels of the given colour white and the rest black. InControl relies on this and
    // treats black as the solid part of the picture.
    FMask->Mask(GetColor());
}

void TMvBitmapButton::SetGlyph(TBitmap* value)
{
    // This assignment fires GlyphChanged, which renews the frame size and the bounds, so neither
    // is done here.
    FGlyph->Assign(value);
    // The mask keeps the colour of this moment: a later colour change shows at the next assignment.
    FMask->Assign(value);
    if (!FMask->GetEmpty())
        FMask->Mask(GetColor());
}

void TMvBitmapButton::GlyphChanged(TObject*)
{
    // The frame size comes first because CanAutoSize and DestRect work from it; with the old size
    // the new bounds would be wrong.
    AdjustImageSize();
    UpdateControlBounds();
}

// The glyph is a horizontal strip of equal frames. The division drops any remainder: a strip 70
// wide with 4 frames gives frames of 17, and the last 2 columns are not shown. An empty glyph
// gives a 0 by 0 frame, which makes DestRect empty as well.
void TMvBitmapButton::AdjustImageSize()
{
    if (FGlyph->GetEmpty()) {
        FFrameWidth = 0;
        FFrameHeight = 0;
        return;
    }
    FFrameWidth = FGlyph->GetWidth() / FNumGlyphs;
    FFrameHeight = FGlyph->GetHeight();
}

void TMvBitmapButton::SetNumGlyphs(TMvNumGlyphs value)
{
    // Values outside 1 to 4 are ignored without notice. The lower limit keeps the division in
    // AdjustImageSize from dividing by zero, and the upper one matches the four states of
    // FrameIndex.
    if (value == FNumGlyphs || value < 1 || value > 4)
        return;
    FNumGlyphs = value;
    AdjustImageSize();
    UpdateControlBounds();
}

void TMvBitmapButton::SetVIndent(Integer value)
{
    // Negative indents are refused, so a pressed frame moves only down and to the right, if at
    // all.
    if (value == FVIndent || value < 0)
        return;
    FVIndent = value;
    UpdateControlBounds();
}

void TMvBitmapButton::SetHIndent(Integer value)
{
    if (value == FHIndent || value < 0)
        return;
    FHIndent = value;
    UpdateControlBounds();
}

void TMvBitmapButton::SetTransparentMode(TMvTransparentMode value)
{
    if (value == FTransparentMode)
        return;
    FTransparentMode = value;
    UpdateControlCanvas();
}

// The proposed size is ignored and replaced by frame plus indent plus one, which leaves room for
// the pressed shift. A frame 20 wide with an indent of 2 asks for 23: at rest it covers 1 to 21,
// pressed 3 to 23, so it still fits.
bool TMvBitmapButton::CanAutoSize(int& newWidth, int& newHeight)
{
    // Worked in 64 bits: an indent near INT_MAX asks for a huge size, which is held to what can be painted.
    const TSize size = DrawableSize(Int64(FFrameWidth) + FHIndent + 1, Int64(FFrameHeight) + FVIndent + 1);
    newWidth = size.cx;
    newHeight = size.cy;
    return true;
}

TColor TMvBitmapButton::GetTransparentColor() const
{
    // An empty glyph has no pixel to sample, so the control colour serves there in either mode.
    // Otherwise the top left pixel of the whole strip decides for all its frames.
    if (FGlyph->GetEmpty() || FTransparentMode == tmColor)
        return GetColor();
    return FGlyph->GetCanvas()->GetPixels(0, 0);
}

// Centres one frame in the client area and shifts it while pressed. With a client width of 50, a
// frame of 20 and an indent of 2, it covers 15 to 35 at rest and 17 to 37 when down. A frame
// larger than the client area gets a negative origin and is cut on both sides. Painting and hit
// testing share this result, so they stay in step.
TRect TMvBitmapButton::DestRect() const
{
    TRect r = Bounds((GetClientWidth() - FFrameWidth) / 2, (GetClientHeight() - FFrameHeight) / 2, FFrameWidth,
                     FFrameHeight);
    if (FDown) {
        // Moved within a quarter of the int range: an indent past the control moves the frame off it.
        auto moved = [](int v, Integer by) { return static_cast<int>(std::min<Int64>(Int64(v) + by, INT_MAX / 4)); };
        r = Rect(moved(r.Left, FHIndent), moved(r.Top, FVIndent), moved(r.Right, FHIndent), moved(r.Bottom, FVIndent));
    }
    return r;
}

// Tests the rectangle first and the shape of the picture second. When the button is not
// transparent the whole frame rectangle counts. Because DestRect depends on FDown, the answer does
// too. With an empty glyph no point is a hit, and the button cannot be pressed.
bool TMvBitmapButton::InControl(int x, int y) const
{
    const TRect dest = DestRect();
    if (!Inside(dest, x, y))
        return false;
    if (!GetTransparent())
        return true;
    // The mask is the whole strip: the hit shape is frame 0's.
    const int mx = x - dest.Left;
    const int my = y - dest.Top;
    // Neither coordinate can be negative after the rectangle test. The upper limits still need
    // checking, because the frame size follows each glyph change while the mask is renewed only in
    // SetGlyph and Loaded, so the two can differ in size.
    if (mx >= FMask->GetWidth() || my >= FMask->GetHeight())
        return false;
    return FMask->GetCanvas()->GetPixels(mx, my) == clBlack;
}

int TMvBitmapButton::FrameIndex() const
{
    // Later tests override earlier ones: disabled wins over pressed, and pressed over hot.
    int index = 0;
    if (FHot)
        index = 1;
    if (FDown)
        index = 2;
    if (!GetEnabled())
        index = 3;
    // A state without its own frame falls back to frame 0, not to the nearest one. With 2 frames,
    // pressed gives index 2, and since 3 > 2 the normal frame is drawn.
    return index + 1 > FNumGlyphs ? 0 : index;
}

void TMvBitmapButton::Paint()
{
    ClearBitmapCanvas();
    if (!FGlyph->GetEmpty()) {
        TCanvas* canvas = GetBitmapCanvas();
        // The colour first: setting a colour turns a clear brush solid again.
        canvas->GetBrush()->SetColor(GetColor());
        canvas->GetBrush()->SetStyle(GetTransparent() ? bsClear : bsSolid);
        // The source rectangle selects the frame: index 2 with a width of 20 reads columns 40 to
        // 60 of the strip. Pixels of the transparent colour are replaced by the brush, so a clear
        // brush leaves what is already on the canvas visible.
        canvas->BrushCopy(DestRect(), FGlyph.get(), Bounds(FrameIndex() * FFrameWidth, 0, FFrameWidth, FFrameHeight),
                          GetTransparentColor());
    }
    ShowDesignFrame(GetBitmapCanvas());
    TMvGraphicImageControl::Paint();
}

void TMvBitmapButton::WMLButtonDown(TWMMouse& message)
{
    TMvGraphicImageControl::WMLButtonDown(message);
    // Only a press on the visible shape starts tracking; a press on a transparent corner reaches
    // the base class but leaves the button up.
    if (InControl(message.XPos(), message.YPos())) {
        FTracking = true;
        FDown = true;
        // With the mouse captured, moves and the release still arrive when the pointer has left
        // the control, so tracking can end properly.
        SetMouseCapture(true);
        UpdateControlCanvas();
    }
}

void TMvBitmapButton::WMMouseMove(TWMMouse& message)
{
    TMvGraphicImageControl::WMMouseMove(message);
    if (!FTracking)
        return;
    // Pressed, the frame moves by the indents: test the point against the frame where it rests.
    const bool wasDown = FDown;
    // With a frame at 15 to 35 and an indent of 2, the pressed frame starts at 17. Tested against
    // that, a pointer resting at 16 would count as outside when down and inside when up, and the
    // button would flicker at each move.
    FDown = false;
    const bool inside = InControl(message.XPos(), message.YPos());
    FDown = wasDown;
    // Sliding off the shape raises the button and sliding back presses it again, with a repaint
    // only when the state really changes.
    if (inside != FDown) {
        FDown = inside;
        UpdateControlCanvas();
    }
}

void TMvBitmapButton::WMLButtonUp(TWMMouse& message)
{
    SetMouseCapture(false);
    // The result is taken before the flags are cleared. FDown is false if the pointer was off the
    // shape at its last move, so letting go there cancels the click.
    const bool clicked = FTracking && FDown;
    FTracking = false;
    FDown = false;
    if (clicked) {
        UpdateControlCanvas();
        // The base handler, which raises the click, runs only for a completed click. It comes
        // last, so event code finds the button already up, and no member is used after it.
        TMvGraphicImageControl::WMLButtonUp(message);
    }
}

void TMvBitmapButton::CMMouseEnter(TMessage& message)
{
    TMvGraphicImageControl::CMMouseEnter(message);
    // The hot frame appears only while the button is enabled and not pressed, because FrameIndex
    // ranks those states higher.
    FHot = true;
    UpdateControlCanvas();
}

void TMvBitmapButton::CMMouseLeave(TMessage& message)
{
    TMvGraphicImageControl::CMMouseLeave(message);
    FHot = false;
    UpdateControlCanvas();
}

void TMvBitmapButton::CMEnabledChanged(TMessage& message)
{
    TMvGraphicImageControl::CMEnabledChanged(message);
    UpdateControlCanvas();
}

// --- TMvBitmapImage ---

TMvBitmapImage::TMvBitmapImage(TComponent* owner)
    : TMvGraphicImageControl(owner), FListLink(this, [this](TObject* sender) { BitmapListChanged(sender); })
{
    SetControlStyle(GetControlStyle() + csOpaque + csReplicatable);
    SetBounds(GetLeft(), GetTop(), 105, 105);
    SetColor(clBtnFace);
    SetParentColor(false);
}

TMvBitmapImage::~TMvBitmapImage() = default;

void TMvBitmapImage::BitmapListChanged(TObject*)
{
    // Another bitmap may have another size, so the bounds are renewed and not just the picture.
    UpdateControlBounds();
}

void TMvBitmapImage::SetCenter(bool value)
{
    if (value == FCenter)
        return;
    FCenter = value;
    // Centring only moves the picture inside the control, so a repaint is enough; the size the
    // control asks for stays the same.
    UpdateControlCanvas();
}

void TMvBitmapImage::SetStretch(bool value)
{
    if (value == FStretch)
        return;
    FStretch = value;
    UpdateControlCanvas();
}

void TMvBitmapImage::SetBitmapIndex(Integer value)
{
    // The index is stored without a check against the list. An index that yields no bitmap is
    // allowed, and the code that draws and measures tests for null.
    if (value == FBitmapIndex)
        return;
    FBitmapIndex = value;
    UpdateControlBounds();
}

void TMvBitmapImage::SetBitmapList(TMvBitmapList* value)
{
    FListLink.SetList(value);
    UpdateControlCanvas();
}

void TMvBitmapImage::Notification(TComponent* component, TOperation operation)
{
    TMvGraphicImageControl::Notification(component, operation);
    if (FListLink.Removed(component, operation))
        UpdateControlCanvas();
}

// Only the dimensions that alignment leaves free follow the bitmap. Aligned to the top, a 64 by 32
// bitmap sets the height to 32 and leaves the width alone; with alClient neither is changed.
// Without a bitmap the proposed size stands.
bool TMvBitmapImage::CanAutoSize(int& newWidth, int& newHeight)
{
    TBitmap* bitmap = GetBitmap();
    if (!bitmap)
        return true;
    const TAlign align = GetAlign();
    if (align == alNone || align == alLeft || align == alRight)
        newWidth = bitmap->GetWidth();
    if (align == alNone || align == alTop || align == alBottom)
        newHeight = bitmap->GetHeight();
    return true;
}

// Stretching takes precedence over centring. A centred bitmap larger than the control gets a
// negative origin: 205 in a width of 105 starts at -50, so both sides lose the same amount.
TRect TMvBitmapImage::DestRect() const
{
    TBitmap* bitmap = GetBitmap();
    if (!bitmap)
        return Rect(0, 0, 0, 0);
    if (FStretch)
        return GetClientRect();
    if (FCenter)
        return Bounds((GetWidth() - bitmap->GetWidth()) / 2, (GetHeight() - bitmap->GetHeight()) / 2,
                      bitmap->GetWidth(), bitmap->GetHeight());
    return Bounds(0, 0, bitmap->GetWidth(), bitmap->GetHeight());
}

void TMvBitmapImage::Paint()
{
    TBitmap* bitmap = GetBitmap();
    ClearBitmapCanvas();
    if (bitmap) {
        TCanvas* canvas = GetBitmapCanvas();
        // The colour first: setting a colour turns a clear brush solid again.
        canvas->GetBrush()->SetColor(GetColor());
        canvas->GetBrush()->SetStyle(GetTransparent() ? bsClear : bsSolid);
        // The replaced colour is the control's own. With a solid brush those pixels get the same
        // colour back, so the replacement shows only when the control is transparent.
        canvas->BrushCopy(DestRect(), bitmap, Rect(0, 0, bitmap->GetWidth(), bitmap->GetHeight()), GetColor());
    }
    ShowDesignFrame(GetBitmapCanvas());
    TMvGraphicImageControl::Paint();
}

// --- TMvBitmapSelector ---

TMvBitmapSelector::TMvBitmapSelector(TComponent* owner, Byte numGlyphs)
    : TMvLayoutImageControl(owner),
      FNumGlyphs(numGlyphs),
      FFont3D(std::make_unique<TMvFont3D>()),
      FListLink(this, [this](TObject* sender) { BitmapListChanged(sender); })
{
    SetControlStyle(GetControlStyle() + csSetCaption + csOpaque - csDoubleClicks);
    SetBounds(GetLeft(), GetTop(), 140, 17);
    SetParentColor(true);
    SetParentFont(true);
    // The 3D font settings affect only how the caption is drawn, not the stored rectangles, so
    // they ask for a repaint alone.
    FFont3D->OnChange = [this](TObject*) { UpdateControlCanvas(); };
}

TMvBitmapSelector::~TMvBitmapSelector()
{
    // The font object is freed after this body, and its handler refers to this control, so the
    // link is cut first.
    FFont3D->OnChange = nullptr;
}

void TMvBitmapSelector::BitmapListChanged(TObject*)
{
    Layout(true);
}

// Setters that can move the glyph or the text call Layout, while those that only change colours or
// the background call UpdateControlCanvas. A new property should follow the same split, or Paint
// will use outdated rectangles.
void TMvBitmapSelector::SetLayout(TMvImageTextLayout value)
{
    if (value == FLayout)
        return;
    FLayout = value;
    Layout(true);
}

void TMvBitmapSelector::SetMargin(Integer value)
{
    if (value == FMargin)
        return;
    FMargin = value;
    Layout(true);
}

void TMvBitmapSelector::SetSpacing(Integer value)
{
    if (value == FSpacing)
        return;
    FSpacing = value;
    Layout(true);
}

void TMvBitmapSelector::SetEnabledGlyphIndex(Integer value)
{
    if (value == FEnabledGlyphIndex)
        return;
    FEnabledGlyphIndex = value;
    Layout(true);
}

void TMvBitmapSelector::SetDisabledGlyphIndex(Integer value)
{
    if (value == FDisabledGlyphIndex)
        return;
    FDisabledGlyphIndex = value;
    Layout(true);
}

// The derived class supplies the highest frame count it can use. Values below 1 are refused
// because UpdateGlyphs and Paint divide by this number.
void TMvBitmapSelector::SetNumGlyphsValue(Byte value, Byte highest)
{
    if (value == FNumGlyphs || value < 1 || value > highest)
        return;
    FNumGlyphs = value;
    Layout(true);
}

void TMvBitmapSelector::SetTransparentColor(TColor value)
{
    if (value == FTransparentColor)
        return;
    FTransparentColor = value;
    UpdateControlCanvas();
}

void TMvBitmapSelector::SetBitmapList(TMvBitmapList* value)
{
    FListLink.SetList(value);
    Layout(true);
}

void TMvBitmapSelector::SetTextureIndex(Integer value)
{
    if (value == FTextureIndex)
        return;
    FTextureIndex = value;
    UpdateControlCanvas();
}

void TMvBitmapSelector::SetTextureStretched(bool value)
{
    if (value == FTextureStretch)
        return;
    FTextureStretch = value;
    UpdateControlCanvas();
}

void TMvBitmapSelector::SetFocusColor(TColor value)
{
    if (value == FFocusColor)
        return;
    FFocusColor = value;
    UpdateControlCanvas();
}

void TMvBitmapSelector::SetFocusOffset(Integer value)
{
    // Any value is accepted: a negative offset switches the focus frame off in Paint, and one too
    // large for the control is skipped there.
    if (value == FFocusOffset)
        return;
    FFocusOffset = value;
    UpdateControlCanvas();
}

void TMvBitmapSelector::Changed()
{
    if (OnChange)
        OnChange(this);
}

void TMvBitmapSelector::CreateParams(TCreateParams& params)
{
    TMvCustomImageControl::CreateParams(params);
    // These class styles make Windows invalidate the whole window whenever its width or height
    // changes. Clearing them avoids that extra repainting.
    params.WindowClass.style &= ~(CS_HREDRAW | CS_VREDRAW);
}

void TMvBitmapSelector::Notification(TComponent* component, TOperation operation)
{
    TMvCustomImageControl::Notification(component, operation);
    // The strip pointers found by UpdateGlyphs are kept between layouts. When the list goes away a
    // new layout is needed, so that Paint does not use bitmaps that went with it.
    if (FListLink.Removed(component, operation))
        Layout(true);
}

// Looks up both strips and sizes one cell to hold a frame of either, so the caption does not jump
// when the control is enabled or disabled. With 3 frames, an enabled strip of 48 by 16 and a
// disabled one of 60 by 13 give frames of 16 by 16 and 20 by 13, and a cell of 20 by 16. Without
// strips the cell is 0 by 0.
void TMvBitmapSelector::UpdateGlyphs()
{
    FEnabledStrip = FListLink.GetBitmap(FEnabledGlyphIndex);
    FDisabledStrip = FListLink.GetBitmap(FDisabledGlyphIndex);
    FCell = Point(0, 0);
    if (FEnabledStrip)
        FCell = Point(FEnabledStrip->GetWidth() / FNumGlyphs, FEnabledStrip->GetHeight());
    if (FDisabledStrip) {
        FCell.X = std::max(FCell.X, FDisabledStrip->GetWidth() / FNumGlyphs);
        FCell.Y = std::max(FCell.Y, FDisabledStrip->GetHeight());
    }
}

// Works out where the glyph and the caption go and leaves the results in FGlyphRect and FTextRect
// for Paint. UpdateGlyphs must run first because the cell size enters the layout, and the font
// must be set before the caption is measured with it.
void TMvBitmapSelector::CalcPaintParams(bool repaint)
{
    UpdateGlyphs();
    TCanvas* canvas = GetCanvas();
    canvas->SetFont(GetFont());
    TPoint glyphPos;
    CalcImageTextLayout(canvas, GetClientRect(), Point(1, 1), GetCaption(), cfImageTextLayout[FLayout], FMargin,
                        FSpacing, FCell, glyphPos, FTextRect);
    FGlyphRect = Bounds(glyphPos.X, glyphPos.Y, FCell.X, FCell.Y);
    if (repaint)
        UpdateControlCanvas();
}

void TMvBitmapSelector::Paint()
{
    // The rectangles and strip pointers used below must be current before anything is drawn. The
    // layers then go from back to front: texture, glyph, caption, focus frame.
    LayoutIfStale();
    ClearBitmapCanvas();
    TCanvas* canvas = GetBitmapCanvas();
    const TRect client = GetClientRect();
    if (TBitmap* texture = FListLink.GetBitmap(FTextureIndex)) {
        if (FTextureStretch)
            canvas->CopyRect(client, texture->GetCanvas(), Rect(0, 0, texture->GetWidth(), texture->GetHeight()));
        else
            DrawTiledBitmap(canvas, client, texture);
    }
    // A disabled control without a disabled strip keeps showing the enabled one.
    TBitmap* strip = GetEnabled() || !FDisabledStrip ? FEnabledStrip : FDisabledStrip;
    const int index = FrameIndex();
    // A state beyond the last frame draws no glyph, and the caption keeps its place. This differs
    // from the bitmap button, which falls back to frame 0.
    if (strip && index < FNumGlyphs) {
        const int frameWidth = strip->GetWidth() / FNumGlyphs;
        const int frameHeight = strip->GetHeight();
        // A frame smaller than the cell is centred in it. In a 20 by 16 cell, a 16 by 16 frame
        // moves 2 to the right and a 20 by 13 frame moves 1 down.
        const TRect dest = Bounds(FGlyphRect.Left + (FCell.X - frameWidth) / 2,
                                  FGlyphRect.Top + (FCell.Y - frameHeight) / 2, frameWidth, frameHeight);
        // The clear brush lets the texture show through wherever the strip has the transparent
        // colour.
        canvas->GetBrush()->SetStyle(bsClear);
        canvas->BrushCopy(dest, strip, Bounds(index * frameWidth, 0, frameWidth, frameHeight), FTransparentColor);
    }
    canvas->SetFont(GetFont());
    FFont3D->Paint(canvas, FTextRect, GetCaption(), DT_SINGLELINE | DT_VCENTER);
    if (GetFocused() && FFocusOffset >= 0) {
        // An offset past the middle leaves the frame inside out, and a frame inside out is not drawn
        // (FrameRect's rule); worked in 64 bits, so that an offset anywhere in the int range holds.
        const Int64 offset = FFocusOffset;
        // In a client area of 140 by 17, an offset of 8 passes because 16 <= 17 and leaves a frame
        // one pixel high; an offset of 9 gives 18 and draws nothing.
        if (offset * 2 <= Int64(client.Width()) && offset * 2 <= Int64(client.Height())) {
            TRect frame = client;
            InflateRect(&frame, -static_cast<int>(offset), -static_cast<int>(offset));
            // Drawing the glyph leaves the brush clear, and FrameRect paints with the brush, so it
            // has to be solid again.
            canvas->GetBrush()->SetStyle(bsSolid);
            canvas->GetBrush()->SetColor(FFocusColor);
            canvas->FrameRect(frame);
        }
    }
    TMvCustomImageControl::Paint();
}

void TMvBitmapSelector::CMEnabledChanged(TMessage& message)
{
    TMvCustomImageControl::CMEnabledChanged(message);
    // No new layout is needed, since the cell already has room for the frames of both strips.
    UpdateControlCanvas();
}

// --- TMvBitmapCheckBox ---

TMvBitmapCheckBox::TMvBitmapCheckBox(TComponent* owner) : TMvBitmapSelector(owner, 3)
{
    // Until TabStop is turned on, a click toggles the box without moving the focus to it, as
    // MouseDown shows.
    SetTabStop(false);
}

void TMvBitmapCheckBox::SetState(TMvCheckBoxState value)
{
    // Setting the current state again does nothing, so OnChange fires only for real changes. The
    // upper limit rejects numbers cast to the enumeration that name no state.
    if (value == FState || value > vcbGrayed)
        return;
    FState = value;
    UpdateControlCanvas();
    Changed();
}

// With AllowGrayed the order is unchecked, grayed, checked and back to unchecked. Without it
// grayed is left out, but a box that was set to grayed by code still moves on to checked.
void TMvBitmapCheckBox::Toggle()
{
    switch (FState) {
    case vcbUnchecked:
        SetState(FAllowGrayed ? vcbGrayed : vcbChecked);
        break;
    case vcbChecked:
        SetState(vcbUnchecked);
        break;
    case vcbGrayed:
        SetState(vcbChecked);
        break;
    }
}

void TMvBitmapCheckBox::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    TMvBitmapSelector::MouseDown(button, shift, x, y);
    if (button == mbLeft) {
        if (GetTabStop() && CanFocus())
            SetFocus();
        // The press only arms the box; the state changes on release in MouseUp.
        FTracking = true;
    }
}

void TMvBitmapCheckBox::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    if (FTracking) {
        // Tracking ends wherever the release happens, so dragging off the control before letting
        // go cancels the toggle.
        FTracking = false;
        if (Inside(GetClientRect(), x, y))
            Toggle();
    }
    // The base handler runs after the toggle, so a mouse-up event handler reads the new state.
    TMvBitmapSelector::MouseUp(button, shift, x, y);
}

void TMvBitmapCheckBox::KeyPress(WideChar& key)
{
    if (key == u' ')
        Toggle();
    TMvBitmapSelector::KeyPress(key);
}

void TMvBitmapCheckBox::CMDialogChar(TWMKey& message)
{
    if (IsAccel(message.CharCode(), GetCaption()) && CanFocus()) {
        SetFocus();
        // The focus may not arrive, for instance when the exit handler of the previous control
        // moves it elsewhere. The box toggles only if it really got the focus.
        if (Focused())
            Toggle();
        // A nonzero result marks the accelerator as handled, so the search for a matching control
        // stops here.
        message.Result() = 1;
        return;
    }
    TMvBitmapSelector::CMDialogChar(message);
}

// --- TMvBitmapRadioButton ---

TMvBitmapRadioButton::TMvBitmapRadioButton(TComponent* owner) : TMvBitmapSelector(owner, 2)
{
}

void TMvBitmapRadioButton::SetChecked(bool value)
{
    if (value == FChecked)
        return;
    FChecked = value;
    // Only the checked button of a group is a tab stop, so Tab enters the group at the current
    // choice.
    SetTabStop(value);
    // FChecked is already set here, so the OnChange handlers of siblings being unchecked find the
    // new choice in place. Their SetChecked(false) does not enter this branch, so the calls do not
    // bounce back. This button's own OnChange comes last.
    if (value)
        UncheckGroupSiblings();
    UpdateControlCanvas();
    Changed();
}

// The group is made of the buttons of this class, or derived from it, that sit directly on the
// same parent. Two independent groups therefore need separate parents. Siblings already unchecked
// return at once and raise no OnChange.
void TMvBitmapRadioButton::UncheckGroupSiblings()
{
    TWinControl* parent = GetParent();
    if (!parent)
        return;
    for (int i = 0; i < parent->GetControlCount(); ++i)
        if (auto* sibling = dynamic_cast<TMvBitmapRadioButton*>(parent->GetControl(i)); sibling && sibling != this)
            sibling->SetChecked(false);
}

void TMvBitmapRadioButton::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    TMvBitmapSelector::MouseDown(button, shift, x, y);
    if (button == mbLeft) {
        // Unlike the check box, no tab stop is required for a click to take the focus, because an
        // unchecked radio button normally has none.
        if (CanFocus())
            SetFocus();
        FTracking = true;
    }
}

void TMvBitmapRadioButton::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    if (FTracking) {
        FTracking = false;
        // Clicking a button that is already checked changes nothing and raises no OnChange, since
        // SetChecked returns early. A click cannot uncheck it.
        if (Inside(GetClientRect(), x, y))
            SetChecked(true);
    }
    TMvBitmapSelector::MouseUp(button, shift, x, y);
}

void TMvBitmapRadioButton::KeyPress(WideChar& key)
{
    if (key == u' ')
        SetChecked(true);
    TMvBitmapSelector::KeyPress(key);
}

void TMvBitmapRadioButton::CMDialogChar(TWMKey& message)
{
    // The accelerator only moves the focus to the radio button.
    if (IsAccel(message.CharCode(), GetCaption()) && CanFocus()) {
        SetFocus();
        message.Result() = 1;
        return;
    }
    TMvBitmapSelector::CMDialogChar(message);
}

void TMvBitmapButton::DefineProperties(TFiler* filer)
{
    using T = TMvBitmapButton;
    TMvGraphicImageControl::DefineProperties(filer);
    TMvPublished<T> p(filer, this);
    // Reading Glyph comes before NumGlyphs, so the frame width is first computed with the old
    // count and then corrected by SetNumGlyphs.
    p.Bitmap("Glyph", &T::GetGlyph, &T::SetGlyph);
    // The last argument is the property's default. It has to agree with the value a new button
    // starts with, or a property left out of the stream would come back different.
    p.Int("NumGlyphs", &T::GetNumGlyphs, &T::SetNumGlyphs, 1);
    p.Int("VIndent", &T::GetVIndent, &T::SetVIndent, 2);
    p.Int("HIndent", &T::GetHIndent, &T::SetHIndent, 2);
    p.Enum("TransparentMode", &T::GetTransparentMode, &T::SetTransparentMode, MvTransparentModeNames, tmColor);
    p.Bool("Transparent", &T::GetTransparent, &T::SetTransparent, false);
}

void TMvBitmapImage::DefineProperties(TFiler* filer)
{
    using T = TMvBitmapImage;
    TMvGraphicImageControl::DefineProperties(filer);
    TMvPublished<T> p(filer, this);
    p.Bool("Center", &T::GetCenter, &T::SetCenter, true);
    p.Bool("Stretch", &T::GetStretch, &T::SetStretch, false);
    p.Int("BitmapIndex", &T::GetBitmapIndex, &T::SetBitmapIndex, -1);
    p.Ref("BitmapList", &T::GetBitmapList, &T::SetBitmapList);
    p.Bool("Transparent", &T::GetTransparent, &T::SetTransparent, false);
}

// --- the bitmap check box and radio button in the component stream ---

namespace {
// Enumeration values select names by position, so the order here must follow the enumeration. The
// texts are part of the stream format, and renaming one breaks forms already saved.
constexpr const char* CheckBoxStateNames[] = {"vcbUnchecked", "vcbChecked", "vcbGrayed"};
constexpr const char* CheckBoxTextureNames[] = {"cbtTile", "cbtStretch"};
constexpr const char* RadioButtonTextureNames[] = {"rbtTile", "rbtStretch"};
}  // namespace

void TMvBitmapCheckBox::DefineProperties(TFiler* filer)
{
    using T = TMvBitmapCheckBox;
    TMvLayoutImageControl::DefineProperties(filer);
    TMvPublished<T> p(filer, this);
    p.Enum("Layout", &T::GetLayout, &T::SetLayout, MvImageTextLayoutNames, ImageLeft);
    p.Int("Margin", &T::GetMargin, &T::SetMargin, -1);
    p.Int("Spacing", &T::GetSpacing, &T::SetSpacing, 5);
    p.Enum("State", &T::GetState, &T::SetState, CheckBoxStateNames, vcbUnchecked);
    p.Int("EnabledGlyphIndex", &T::GetEnabledGlyphIndex, &T::SetEnabledGlyphIndex, -1);
    p.Int("DisabledGlyphIndex", &T::GetDisabledGlyphIndex, &T::SetDisabledGlyphIndex, -1);
    p.Int("NumGlyphs", &T::GetNumGlyphs, &T::SetNumGlyphs, 3);
    p.Color("TransparentColor", &T::GetTransparentColor, &T::SetTransparentColor, clOlive);
    p.Object("Font3D", GetFont3D());
    p.Ref("BitmapList", &T::GetBitmapList, &T::SetBitmapList);
    p.Int("TextureIndex", &T::GetTextureIndex, &T::SetTextureIndex, -1);
    p.Enum("TextureStyle", &T::GetTextureStyle, &T::SetTextureStyle, CheckBoxTextureNames, cbtTile);
    // Checked follows State in the stream and only restates it: a grayed box is not checked, and reading
    // that must not uncheck it.
    p.Bool("Checked", &T::GetChecked,
           [](T* box, bool value) {
               if (value || box->GetState() != vcbGrayed)
                   box->SetChecked(value);
           },
           TMvStored::Always());
    // A stored grayed state survives even when this is false: SetState does not consult it, and
    // only Toggle does.
    p.Bool("AllowGrayed", &T::GetAllowGrayed, &T::SetAllowGrayed, false);
    p.Color("FocusColor", &T::GetFocusColor, &T::SetFocusColor, clBlue);
    p.Int("FocusOffset", &T::GetFocusOffset, &T::SetFocusOffset, 0);
}

void TMvBitmapRadioButton::DefineProperties(TFiler* filer)
{
    using T = TMvBitmapRadioButton;
    TMvLayoutImageControl::DefineProperties(filer);
    TMvPublished<T> p(filer, this);
    p.Enum("Layout", &T::GetLayout, &T::SetLayout, MvImageTextLayoutNames, ImageLeft);
    p.Int("Margin", &T::GetMargin, &T::SetMargin, -1);
    p.Int("Spacing", &T::GetSpacing, &T::SetSpacing, 5);
    // Reading a true value runs the full SetChecked, so siblings already on the parent are
    // unchecked. If several are stored as checked, the last one read remains.
    p.Bool("Checked", &T::GetChecked, &T::SetChecked, false);
    p.Int("EnabledGlyphIndex", &T::GetEnabledGlyphIndex, &T::SetEnabledGlyphIndex, -1);
    p.Int("DisabledGlyphIndex", &T::GetDisabledGlyphIndex, &T::SetDisabledGlyphIndex, -1);
    p.Int("NumGlyphs", &T::GetNumGlyphs, &T::SetNumGlyphs, 2);
    p.Color("TransparentColor", &T::GetTransparentColor, &T::SetTransparentColor, clOlive);
    p.Object("Font3D", GetFont3D());
    p.Ref("BitmapList", &T::GetBitmapList, &T::SetBitmapList);
    p.Int("TextureIndex", &T::GetTextureIndex, &T::SetTextureIndex, -1);
    p.Enum("TextureStyle", &T::GetTextureStyle, &T::SetTextureStyle, RadioButtonTextureNames, rbtTile);
    p.Color("FocusColor", &T::GetFocusColor, &T::SetFocusColor, clBlue);
    // An offset of 0 puts the focus frame on the very edge of the client area.
    p.Int("FocusOffset", &T::GetFocusOffset, &T::SetFocusOffset, 0);
}
