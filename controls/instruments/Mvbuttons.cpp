// The hyper, shadow, demo and power buttons (see Mvbuttons.h). The animated and shape buttons live in
// MvbuttonsAni.cpp and MvbuttonsShape.cpp.

#include "controls/instruments/Mvbuttons.h"

#include "controls/instruments/MvStreaming.h"
#include "controls/instruments/Mvsysutils.h"
#include "framework/controls/StdCtrls.h"

#include <algorithm>
#include <climits>

namespace {

// The right and bottom edges lie outside, so neighbouring rectangles share no point: in a 100 by
// 25 rectangle at the origin x = 99 is inside and x = 100 is not. A rectangle of zero or negative
// size contains no point.
bool Inside(const TRect& r, int x, int y)
{
    return x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom;
}

// A coordinate moved by any amount stays within a quarter of the int range, where the canvas can still
// take widths and heights between two of them (a depth or width property at its limit moves a rectangle
// off the control instead of overflowing).
int Shifted(Int64 coordinate, Int64 by)
{
    // The sum is formed in 64 bits, so it cannot wrap before it is clamped: 100 moved by INT_MAX
    // gives INT_MAX / 4, not a negative number.
    return static_cast<int>(std::clamp<Int64>(coordinate + by, INT_MIN / 4, INT_MAX / 4));
}

// Pulls all four sides inwards, or outwards when the amount is negative. The sides may cross: a
// width of 10 deflated by 6 leaves Left at 6 and Right at 4, so callers must expect a negative
// width or height.
void Deflate(TRect& r, Int64 by)
{
    r.Left = Shifted(r.Left, by);
    r.Top = Shifted(r.Top, by);
    r.Right = Shifted(r.Right, -by);
    r.Bottom = Shifted(r.Bottom, -by);
}

// Opposite sides get the same offset, so the size is kept unless one of them reaches the clamp in
// Shifted.
void Move(TRect& r, Int64 dx, Int64 dy)
{
    r.Left = Shifted(r.Left, dx);
    r.Right = Shifted(r.Right, dx);
    r.Top = Shifted(r.Top, dy);
    r.Bottom = Shifted(r.Bottom, dy);
}

}  // namespace

// --- TMvHyperButton ---

TMvHyperButton::TMvHyperButton(TComponent* owner) : TMvGraphicImageControl(owner), FGlyph(std::make_unique<TBitmap>())
{
    SetControlStyle(GetControlStyle() + csSetCaption + csOpaque - csDoubleClicks);
    SetBounds(0, 0, 100, 25);
    // The hyper button has no colour of its own: it follows its parent's.
    SetParentColor(true);
    // A glyph edited in place raises this handler, so the button repaints without going through
    // its own setter. The handler holds a bare pointer to the button, which is why the destructor
    // removes it.
    FGlyph->OnChange = [this](TObject*) { UpdateControlCanvas(); };
}

TMvHyperButton::~TMvHyperButton()
{
    // The glyph is destroyed after this body has run, when the button is already partly gone.
    // Clearing the handler first keeps a late notification from reaching it.
    FGlyph->OnChange = nullptr;
}

// Works out FGlyphRect and FTextRect for the unpressed button. Paint runs this on every pass, so a
// changed caption, font, glyph or margin needs only a repaint. The font goes into the canvas
// before the layout call, which is handed that canvas along with the caption.
void TMvHyperButton::CalcPaintParams()
{
    TRect r = GetClientRect();
    Deflate(r, 1);
    // An empty glyph counts as 0 by 0, so it claims no room in the layout and FGlyphRect gets no
    // area.
    const TPoint glyphSize = FGlyph->GetEmpty() ? Point(0, 0) : Point(FGlyph->GetWidth(), FGlyph->GetHeight());
    TCanvas* canvas = GetBitmapCanvas();
    canvas->SetFont(GetFont());
    TPoint glyphPos;
    CalcImageTextLayout(canvas, r, Point(1, 1), GetCaption(), cfImageTextLayout[FLayout], FMargin, FSpacing,
                        glyphSize, glyphPos, FTextRect);
    // Without a glyph the caption sits one pixel higher than the layout puts it.
    if (FGlyph->GetEmpty())
        Move(FTextRect, 0, -1);
    FGlyphRect = Bounds(glyphPos.X, glyphPos.Y, glyphSize.X, glyphSize.Y);
}

// Builds the picture on the bitmap canvas from back to front: background, frame, caption, glyph.
// The inherited Paint comes last, once the picture is complete.
void TMvHyperButton::Paint()
{
    CalcPaintParams();
    ClearBitmapCanvas();
    TCanvas* canvas = GetBitmapCanvas();
    // With FDisabledAnimate set, a disabled button still lights up under the mouse; without it,
    // hovering changes nothing until the button is enabled.
    const bool active = GetEnabled() || FDisabledAnimate;
    if (FHot && active) {
        canvas->GetPen()->SetColor(FColorEnter);
        canvas->GetBrush()->SetColor(FColorEnter);
        canvas->GetBrush()->SetStyle(bsSolid);
    } else {
        canvas->GetPen()->SetColor(FBorderColor);
        canvas->GetBrush()->SetColor(FColorLeave);
        // With a clear brush Rectangle draws just the border, and the inside stays as
        // ClearBitmapCanvas left it.
        canvas->GetBrush()->SetStyle(bsClear);
    }
    canvas->Rectangle(0, 0, GetWidth(), GetHeight());
    if ((FHot && active) || FPressed) {
        TRect frame = GetClientRect();
        // Both states use the same two colours in opposite order, so the lit and shaded edges
        // trade places and the button appears to sink.
        if (FPressed)
            DrawFrame3D(canvas, frame, FBorderShadow, FBorderHighlight, 1);
        else
            DrawFrame3D(canvas, frame, FBorderHighlight, FBorderShadow, 1);
    }
    // The one pixel shift for a pressed button is made on copies, so the stored rectangles keep
    // describing the resting position.
    TRect glyphRect = FGlyphRect;
    TRect textRect = FTextRect;
    if (FPressed) {
        Move(glyphRect, 1, 1);
        Move(textRect, 1, 1);
    }
    canvas->GetBrush()->SetStyle(bsClear);
    canvas->SetFont(GetFont());
    if (!GetEnabled())
        canvas->GetFont()->SetColor(FDisabledText);
    DrawText(canvas->GetHandle(), GetCaption(), -1, &textRect, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
    if (!FGlyph->GetEmpty())
        canvas->BrushCopy(glyphRect, FGlyph.get(), Rect(0, 0, FGlyph->GetWidth(), FGlyph->GetHeight()),
                          FGlyph->GetTransparentColor());
    TMvGraphicImageControl::Paint();
}

// FHeld means that a press began on this button and has not ended; FPressed means that it also
// looks pressed now. Coming back with the button still held therefore presses it again.
void TMvHyperButton::MouseEnter()
{
    FHot = true;
    if (FHeld)
        FPressed = true;
    UpdateControlCanvas();
    TMvGraphicImageControl::MouseEnter();
}

// FHeld stays set while FPressed drops, so a release out here does not click, yet dragging back in
// restores the press.
void TMvHyperButton::MouseLeave()
{
    FHot = false;
    if (FHeld)
        FPressed = false;
    UpdateControlCanvas();
    TMvGraphicImageControl::MouseLeave();
}

void TMvHyperButton::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    if (button == mbLeft) {
        FHeld = true;
        FPressed = true;
        UpdateControlCanvas();
    }
    TMvGraphicImageControl::MouseDown(button, shift, x, y);
}

// FPressed decides the click: it is still set if the pointer is over the button, and MouseLeave
// has cleared it if the pointer was dragged away. The state is reset and the repaint requested
// before MouseUp and Click run, so their handlers see a released button.
void TMvHyperButton::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    FHeld = false;
    if (FPressed) {
        FPressed = false;
        UpdateControlCanvas();
        TMvGraphicImageControl::MouseUp(button, shift, x, y);
        TMvGraphicImageControl::Click();
    } else {
        TMvGraphicImageControl::MouseUp(button, shift, x, y);
    }
}

void TMvHyperButton::CMTextChanged(TMessage& message)
{
    TMvGraphicImageControl::CMTextChanged(message);
    UpdateControlCanvas();
}

void TMvHyperButton::CMEnabledChanged(TMessage&)
{
    UpdateControlCanvas();
}

// --- TMvShadowButton ---

TMvShadowButton::TMvShadowButton(TComponent* owner)
    : TMvGraphicImageControl(owner),
      FBrush(std::make_unique<TMvShadowBrush>()),
      FPen(std::make_unique<TMvShadowPen>())
{
    SetControlStyle(GetControlStyle() + csOpaque - csDoubleClicks);
    SetBounds(GetLeft(), GetTop(), 110, 30);
    GetFont()->SetColor(clWhite);
    SetParentColor(true);
    SetParentFont(false);
    // The brush and pen are edited in place through their own properties, and these handlers turn
    // such edits into repaints.
    FBrush->OnChange = [this](TObject*) { UpdateControlCanvas(); };
    FPen->OnChange = [this](TObject*) { UpdateControlCanvas(); };
}

TMvShadowButton::~TMvShadowButton()
{
    // Both objects outlive this body, so they are detached before the button they would notify is
    // gone.
    FBrush->OnChange = nullptr;
    FPen->OnChange = nullptr;
}

// A value of 2 or less is ignored and the old depth stays, so the smallest depth that can be set
// is 3. DefineProperties names this setter too, so a streamed depth follows the same rule.
void TMvShadowButton::SetDepth(Integer value)
{
    if (value <= 2)
        return;
    SetAndRepaint(FDepth, value);
}

// The face is the client area less the pen width, cut back by FDepth on the two sides where the
// shadow shows, so that face and shadow fit together in the control. At 110 by 30 with a pen of 1,
// depth 4 and sdBottomRight, the client shrinks to (1,1)-(109,29) and the face becomes
// (1,1)-(105,25).
TRect TMvShadowButton::FaceRect() const
{
    TRect r = GetClientRect();
    Deflate(r, FPen->GetWidth());
    switch (FDirection) {
    case sdTopLeft:
        r.Left = Shifted(r.Left, FDepth);
        r.Top = Shifted(r.Top, FDepth);
        break;
    case sdTopRight:
        r.Top = Shifted(r.Top, FDepth);
        r.Right = Shifted(r.Right, -Int64(FDepth));
        break;
    case sdBottomLeft:
        r.Left = Shifted(r.Left, FDepth);
        r.Bottom = Shifted(r.Bottom, -Int64(FDepth));
        break;
    case sdBottomRight:
        r.Right = Shifted(r.Right, -Int64(FDepth));
        r.Bottom = Shifted(r.Bottom, -Int64(FDepth));
        break;
    }
    return r;
}

namespace {

// Moves r by distance toward direction.
void AdjustBtnRect(TRect& r, TMvShadowDirection direction, Int64 distance)
{
    // The direction picks just the signs: sdTopRight with a distance of 4 gives dx = 4 and dy =
    // -4. A negative distance moves the rectangle back the opposite way.
    const Int64 dx = direction == sdTopLeft || direction == sdBottomLeft ? -distance : distance;
    const Int64 dy = direction == sdTopLeft || direction == sdTopRight ? -distance : distance;
    Move(r, dx, dy);
}

}  // namespace

// The shadow is the face moved by FDepth, so (1,1)-(105,25) at depth 4 gives (5,5)-(109,29). While
// the button is down it retreats by FDepthAdjust and DrawButton advances the face by the same
// amount. With an adjustment of 2 both land on (3,3)-(107,27), and the button looks pushed flat.
TRect TMvShadowButton::ShadowRect() const
{
    TRect s = FaceRect();
    AdjustBtnRect(s, FDirection, FDepth);
    // The value is widened before it is negated, because negating the lowest int would overflow.
    if (FDown)
        AdjustBtnRect(s, FDirection, -Int64(FDepthAdjust));
    return s;
}

// The shadow is drawn first and the face over it, so just the strip that sticks out remains
// visible. Both use the same shape, which keeps their corners matching.
void TMvShadowButton::DrawButton()
{
    TCanvas* canvas = GetBitmapCanvas();
    const TMvShapeType shape = FStyle == ssRectangle ? stRectangle : stRoundRect;
    TPen* pen = canvas->GetPen();
    // Width, mode and style are all set again because the face drawing below assigns FPen to this
    // same canvas pen, and its settings could otherwise carry over into the next shadow.
    pen->SetWidth(1);
    pen->SetColor(FShadowOutline);
    pen->SetMode(pmCopy);
    pen->SetStyle(psSolid);
    canvas->GetBrush()->SetStyle(bsSolid);
    canvas->GetBrush()->SetColor(FShadowColor);
    const TRect s = ShadowRect();
    DrawShape(canvas, shape, s.Left, s.Top, s.Width(), s.Height());

    TRect r = FaceRect();
    if (FDown)
        AdjustBtnRect(r, FDirection, FDepthAdjust);
    canvas->GetBrush()->Assign(FBrush.get());
    canvas->GetPen()->Assign(FPen.get());
    canvas->SetFont(GetFont());
    if (!GetEnabled())
        canvas->GetFont()->SetColor(FDisabledTextColor);
    DrawShape(canvas, shape, r.Left, r.Top, r.Width(), r.Height());

    // The caption is kept inside the face's outline by leaving out the pen width on each side.
    Deflate(r, FPen->GetWidth());
    canvas->GetBrush()->SetStyle(bsClear);
    DrawText(canvas->GetHandle(), GetCaption(), -1, &r,
             static_cast<UINT>(cfTextAlign[FTextAlign]) | DT_SINGLELINE);
    // The mouse handlers test against this rectangle, so the outline and the shadow do not react
    // to a press. It belongs to the last drawing and moves with the face: (2,2)-(104,24) at rest
    // in the example of FaceRect, (4,4)-(106,26) while down.
    FHitRect = r;
}

void TMvShadowButton::Paint()
{
    ClearBitmapCanvas();
    DrawButton();
    TMvGraphicImageControl::Paint();
}

// Starts a press. FTracking lasts until the release, while FDown follows the pointer. The capture
// brings moves and the release here even when the pointer has left the control.
void TMvShadowButton::DoMouseDown(int x, int y)
{
    if (!Inside(FHitRect, x, y))
        return;
    FTracking = true;
    FDown = true;
    SetMouseCapture(true);
    UpdateControlCanvas();
}

void TMvShadowButton::WMLButtonDown(TWMMouse& message)
{
    TMvGraphicImageControl::WMLButtonDown(message);
    DoMouseDown(message.XPos(), message.YPos());
}

// A double-click message begins a press just as a single one does, so the second of two fast
// clicks is not lost.
void TMvShadowButton::WMLButtonDblClk(TWMMouse& message)
{
    TMvGraphicImageControl::WMLButtonDblClk(message);
    DoMouseDown(message.XPos(), message.YPos());
}

// During a press FDown follows whether the pointer is over the face, and a repaint is requested
// just when that changes, not on every move.
void TMvShadowButton::WMMouseMove(TWMMouse& message)
{
    TMvGraphicImageControl::WMMouseMove(message);
    if (!FTracking)
        return;
    const bool inside = Inside(FHitRect, message.XPos(), message.YPos());
    if (inside != FDown) {
        FDown = inside;
        UpdateControlCanvas();
    }
}

void TMvShadowButton::WMLButtonUp(TWMMouse& message)
{
    SetMouseCapture(false);
    // The outcome is taken before the flags are cleared. A release outside needs no repaint, since
    // WMMouseMove has already drawn the button up.
    const bool clicked = FTracking && FDown;
    FTracking = false;
    FDown = false;
    if (clicked) {
        UpdateControlCanvas();
        TMvGraphicImageControl::Click();
    }
    TMvGraphicImageControl::WMLButtonUp(message);
}

void TMvShadowButton::Dispatch(TMessage& message)
{
    // The accelerator clicks the button but leaves the message unhandled, so others may take it too.
    if (message.Msg == CM_DIALOGCHAR) {
        if (GetEnabled() && IsAccel(static_cast<Word>(message.WParam), GetCaption()))
            TMvGraphicImageControl::Click();
        return;
    }
    TMvGraphicImageControl::Dispatch(message);
}

void TMvShadowButton::CMTextChanged(TMessage& message)
{
    TMvGraphicImageControl::CMTextChanged(message);
    UpdateControlCanvas();
}

void TMvShadowButton::CMFontChanged(TMessage& message)
{
    TMvGraphicImageControl::CMFontChanged(message);
    // The bitmap canvas has its own font setting, so it is given the new font here as well as in
    // DrawButton.
    GetBitmapCanvas()->SetFont(GetFont());
    UpdateControlCanvas();
}

void TMvShadowButton::CMEnabledChanged(TMessage&)
{
    UpdateControlCanvas();
}

// --- TMvDemoButton ---

TMvDemoButton::TMvDemoButton(TComponent* owner)
    : TMvCustomImageControl(owner),
      FFontEnter(std::make_unique<TFont>()),
      FFontLeave(std::make_unique<TFont>()),
      FBitmap(std::make_unique<TBitmap>()),
      FFont3D(std::make_unique<TMvFont3D>())
{
    SetControlStyle(GetControlStyle() + csOpaque - csDoubleClicks);
    SetBounds(GetLeft(), GetTop(), 150, 25);
    SetColor(clBtnFace);
    SetParentColor(false);
    // Both fonts start with the same name, size and style, so hovering changes the colour of the
    // caption and not its width or position.
    for (TFont* font : {FFontEnter.get(), FFontLeave.get()}) {
        font->SetName("Arial");
        font->SetSize(12);
        font->SetStyle(TFontStyles{fsBold});
    }
    FFontEnter->SetColor(clRed);
    FFontLeave->SetColor(clBlack);
    // The handlers are attached after the fonts have been set up, so the assignments above do not
    // call LookChanged on a half-built button.
    FFontEnter->OnChange = [this](TObject* sender) { LookChanged(sender); };
    FFontLeave->OnChange = [this](TObject* sender) { LookChanged(sender); };
    FBitmap->OnChange = [this](TObject* sender) { LookChanged(sender); };
    FFont3D->OnChange = [this](TObject* sender) { LookChanged(sender); };
}

TMvDemoButton::~TMvDemoButton()
{
    // The four objects are destroyed after this body, so each one is detached while the button can
    // still be called.
    FFontEnter->OnChange = nullptr;
    FFontLeave->OnChange = nullptr;
    FBitmap->OnChange = nullptr;
    FFont3D->OnChange = nullptr;
}

// A disabled button keeps the leave font even under the mouse, and Paint then replaces its colour
// with FDisabledTextColor.
TFont* TMvDemoButton::CaptionFont() const
{
    return FHot && GetEnabled() ? FFontEnter.get() : FFontLeave.get();
}

void TMvDemoButton::Paint()
{
    ClearBitmapCanvas();
    TCanvas* canvas = GetBitmapCanvas();
    TRect r = GetClientRect();
    if (FDown)
        Move(r, 1, 1);
    if (!FBitmap->GetEmpty())
        DrawTiledBitmap(canvas, r, FBitmap.get());

    // The frames start again from the full client area, because r may have been shifted for the
    // pressed bitmap.
    r = GetClientRect();
    const TColor outline = FFocused ? FFocusColor : FOutlineColor;
    // Each frame shrinks r by its width, so the next one is drawn inside it and the caption gets
    // what is left. At 150 by 25 with outline 1 and bevel 2, r goes from (0,0)-(150,25) to
    // (1,1)-(149,24) and then (3,3)-(147,22); a pressed caption is moved to (4,4)-(148,23).
    DrawFrame3D(canvas, r, outline, outline, FOutlineWidth);
    if (FDown)
        DrawFrame3D(canvas, r, FShadowColor, FHighlightColor, FBevelWidth);
    else if (!FFlat || FHot)
        DrawFrame3D(canvas, r, FHighlightColor, FShadowColor, FBevelWidth);
    else
        Deflate(r, FBevelWidth);   // the caption stays where the bevel would put it

    canvas->SetFont(CaptionFont());
    if (!GetEnabled())
        canvas->GetFont()->SetColor(FDisabledTextColor);
    canvas->GetBrush()->SetStyle(bsClear);
    if (FDown)
        Move(r, 1, 1);
    FFont3D->Paint(canvas, r, GetCaption(), static_cast<UINT>(cfTextAlign[FTextAlignment]) | DT_SINGLELINE);
    TMvCustomImageControl::Paint();
}

void TMvDemoButton::DoMouseDown(int x, int y)
{
    if (!Inside(GetClientRect(), x, y))
        return;
    FTracking = true;
    FDown = true;
    SetMouseCapture(true);
    // Focus is taken just when the button is a tab stop, so one left out of the tab order can be
    // clicked without moving the focus.
    if (GetTabStop() && CanFocus())
        SetFocus();
    UpdateControlCanvas();
}

void TMvDemoButton::WMLButtonDown(TWMMouse& message)
{
    TMvCustomImageControl::WMLButtonDown(message);
    DoMouseDown(message.XPos(), message.YPos());
}

void TMvDemoButton::WMLButtonDblClk(TWMMouse& message)
{
    TMvCustomImageControl::WMLButtonDblClk(message);
    DoMouseDown(message.XPos(), message.YPos());
}

void TMvDemoButton::WMMouseMove(TWMMouse& message)
{
    TMvCustomImageControl::WMMouseMove(message);
    if (!FTracking)
        return;
    const bool inside = Inside(GetClientRect(), message.XPos(), message.YPos());
    if (inside != FDown) {
        FDown = inside;
        UpdateControlCanvas();
    }
}

void TMvDemoButton::WMLButtonUp(TWMMouse& message)
{
    SetMouseCapture(false);
    const bool clicked = FTracking && FDown;
    FTracking = false;
    FDown = false;
    if (clicked) {
        UpdateControlCanvas();
        TMvCustomImageControl::Click();
    }
    TMvCustomImageControl::WMLButtonUp(message);
}

void TMvDemoButton::KeyDown(Word& key, TShiftState shift)
{
    TMvCustomImageControl::KeyDown(key, shift);
    // The space bar takes the same path as the mouse, and (0,0) passes the bounds test for any
    // control that has an area. The FDown test drops the repeated key messages sent while the key
    // is held.
    if (key == VK_SPACE && !FDown)
        DoMouseDown(0, 0);
}

// Undoes what DoMouseDown set up for the key press, capture included. A space released here after
// being pressed in another control finds FTracking clear and does not click.
void TMvDemoButton::KeyUp(Word& key, TShiftState shift)
{
    TMvCustomImageControl::KeyUp(key, shift);
    if (key != VK_SPACE)
        return;
    SetMouseCapture(false);
    if (FTracking && FDown) {
        FDown = false;
        UpdateControlCanvas();
        TMvCustomImageControl::Click();
    }
    FTracking = false;
}

void TMvDemoButton::CMMouseEnter(TMessage& message)
{
    TMvCustomImageControl::CMMouseEnter(message);
    // FHot picks the enter font for an enabled button and raises the bevel of a flat one, so both
    // hover changes need just this flag and a repaint.
    FHot = true;
    UpdateControlCanvas();
}

void TMvDemoButton::CMMouseLeave(TMessage& message)
{
    TMvCustomImageControl::CMMouseLeave(message);
    FHot = false;
    UpdateControlCanvas();
}

void TMvDemoButton::CMFocusChanged(TMessage& message)
{
    // The message carries the control that now has the focus, so one comparison covers both
    // gaining and losing it. A repaint follows when this button's own state flips, not for focus
    // moving between other controls.
    const bool focused = reinterpret_cast<TWinControl*>(message.LParam) == this;
    if (focused != FFocused) {
        FFocused = focused;
        UpdateControlCanvas();
    }
    TMvCustomImageControl::CMFocusChanged(message);
}

// A matching accelerator clicks directly, without showing the button pressed, and ends the
// handling here. Other characters, and all of them while the button is disabled, go on to the base
// class.
void TMvDemoButton::CMDialogChar(TWMKey& message)
{
    if (GetEnabled() && IsAccel(message.CharCode(), GetCaption())) {
        TMvCustomImageControl::Click();
        return;
    }
    TMvCustomImageControl::CMDialogChar(message);
}

void TMvDemoButton::CMEnabledChanged(TMessage& message)
{
    TMvCustomImageControl::CMEnabledChanged(message);
    UpdateControlCanvas();
}

void TMvDemoButton::CMTextChanged(TMessage& message)
{
    TMvCustomImageControl::CMTextChanged(message);
    UpdateControlCanvas();
}

// --- TMvPowerButton ---

TMvPowerButton::TMvPowerButton(TComponent* owner)
    : TMvLayoutImageControl(owner), FPalette(std::make_unique<TMvPalette>())
{
    // The set replaces the inherited style instead of adjusting it as the other buttons do, so a
    // flag added in the base class has no effect here until it is listed.
    SetControlStyle(TControlStyle{csCaptureMouse, csClickEvents, csSetCaption, csOpaque, csReplicatable});
    SetBounds(GetLeft(), GetTop(), 125, 25);
    SetColor(clBtnFace);
    SetParentColor(false);
    SetTabStop(false);
    FPalette->OnChange = [this](TObject*) { UpdateControlCanvas(); };
}

TMvPowerButton::~TMvPowerButton()
{
    FPalette->OnChange = nullptr;
}

// Changes the state without raising a click, so code and streamed properties can set it silently.
// Clicks by mouse or space bar get here through Toggle.
void TMvPowerButton::SetActive(bool value)
{
    if (value == FActive)
        return;
    FActive = value;
    UpdateControlCanvas();
}

void TMvPowerButton::SetLayout(TMvImageTextLayout value)
{
    if (value == FLayout)
        return;
    FLayout = value;
    Layout(true);
}

// Common body of setters for measures that affect the layout. A value below lowest is ignored, not
// raised to the limit: with a lowest of 0, setting -1 keeps the old value.
void TMvPowerButton::SetAndLayout(Integer& field, Integer value, Integer lowest)
{
    if (value == field || value < lowest)
        return;
    field = value;
    Layout(true);
}

// Stores FLedRect and FTextRect for later paints, unlike the hyper button, which works its
// rectangles out on each pass. Whatever changes the caption, font, size or a measure used here
// must therefore lead to a new layout.
void TMvPowerButton::CalcPaintParams(bool repaint)
{
    TCanvas* canvas = GetCanvas();
    canvas->SetFont(GetFont());
    TRect r = GetClientRect();
    // The sum is made in 64 bits so that two huge widths cannot overflow. With a bevel of 2 and an
    // outline of 1, a 125 by 25 button leaves (3,3)-(122,22) for the LED and caption.
    Deflate(r, Int64(FBevelWidth) + FOutlineWidth);
    TPoint ledPos;
    CalcImageTextLayout(canvas, r, Point(0, 0), GetCaption(), cfImageTextLayout[FLayout], FMargin, FSpacing,
                        Point(FLedWidth, FLedHeight), ledPos, FTextRect);
    FLedRect = Bounds(ledPos.X, ledPos.Y, FLedWidth, FLedHeight);
    if (repaint)
        UpdateControlCanvas();
}

// Palette entry 1 is the lit colour and entry 0 the unlit one. A disabled button fills the LED
// with its own colour, so its state no longer shows.
TColor TMvPowerButton::LedColor() const
{
    return GetEnabled() ? FPalette->GetColors(FActive ? 1 : 0) : GetColor();
}

void TMvPowerButton::Paint()
{
    // The stored rectangles may be out of date, so they are brought up to date before anything
    // below uses them.
    LayoutIfStale();
    ClearBitmapCanvas();
    TCanvas* canvas = GetBitmapCanvas();
    TRect r = GetClientRect();
    const TColor outline = GetFocused() ? FFocusColor : FOutlineColor;
    DrawFrame3D(canvas, r, outline, outline, FOutlineWidth);
    if (FPressed) {
        // The pressed frames are painted over the outline: a pressed button shows no focus colour.
        r = GetClientRect();
        DrawFrame3D(canvas, r, FOutlineColor, FHighlightColor, FOutlineWidth);
        DrawFrame3D(canvas, r, FShadowColor, FOutlineColor, FBevelWidth);
    } else {
        DrawFrame3D(canvas, r, FHighlightColor, FShadowColor, FBevelWidth);
    }

    // The two frames each take one pixel from every side of this copy, so a 12 by 12 LED has an 8
    // by 8 coloured centre and FLedRect keeps its size.
    TRect led = FLedRect;
    DrawFrame3D(canvas, led, FShadowColor, FHighlightColor, 1);
    DrawFrame3D(canvas, led, clBlack, clBlack, 1);
    canvas->GetBrush()->SetStyle(bsSolid);
    canvas->GetBrush()->SetColor(LedColor());
    canvas->FillRect(led);

    canvas->SetFont(GetFont());
    canvas->GetBrush()->SetStyle(bsClear);
    Mvsysutils::DrawButtonText(canvas, GetCaption(), FTextRect, GetEnabled());
    TMvCustomImageControl::Paint();
}

void TMvPowerButton::Toggle()
{
    SetActive(!FActive);
}

void TMvPowerButton::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    if (button == mbLeft) {
        // FHeld and FPressed work as in the hyper button: leaving lifts the button, returning
        // presses it again, and MouseUp acts on FPressed.
        FHeld = true;
        FPressed = true;
        UpdateControlCanvas();
        if (GetTabStop() && CanFocus())
            SetFocus();
    }
    TMvCustomImageControl::MouseDown(button, shift, x, y);
}

void TMvPowerButton::MouseEnter()
{
    if (FHeld)
        FPressed = true;
    UpdateControlCanvas();
    TMvCustomImageControl::MouseEnter();
}

void TMvPowerButton::MouseLeave()
{
    if (FHeld)
        FPressed = false;
    UpdateControlCanvas();
    TMvCustomImageControl::MouseLeave();
}

void TMvPowerButton::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    FHeld = false;
    if (FPressed) {
        FPressed = false;
        // The state flips before MouseUp and Click run, so their handlers read the new value of
        // Active.
        Toggle();
        TMvCustomImageControl::MouseUp(button, shift, x, y);
        TMvCustomImageControl::Click();
    } else {
        TMvCustomImageControl::MouseUp(button, shift, x, y);
    }
}

void TMvPowerButton::KeyDown(Word& key, TShiftState shift)
{
    TMvCustomImageControl::KeyDown(key, shift);
    if (key == VK_SPACE) {
        // The key has its own flag, apart from FHeld, so the pointer entering or leaving does not
        // change a press made with the space bar. Repeated key messages just set the same values
        // again.
        FSpaceHeld = true;
        FPressed = true;
        UpdateControlCanvas();
    }
}

void TMvPowerButton::KeyUp(Word& key, TShiftState shift)
{
    TMvCustomImageControl::KeyUp(key, shift);
    if (key != VK_SPACE)
        return;
    SetMouseCapture(false);
    FPressed = false;
    // Only a space press on this button completes a click: a release whose press went to another
    // control (focus moved in between) toggles nothing.
    if (!FSpaceHeld) {
        UpdateControlCanvas();
        return;
    }
    FSpaceHeld = false;
    // As with the mouse, the state flips before Click. FSpaceHeld is already clear by then, so one
    // press gives one toggle.
    Toggle();
    UpdateControlCanvas();
    TMvCustomImageControl::Click();
}

void TMvPowerButton::CMEnabledChanged(TMessage& message)
{
    TMvCustomImageControl::CMEnabledChanged(message);
    UpdateControlCanvas();
}

void TMvPowerButton::CMDialogChar(TWMKey& message)
{
    // The accelerator clicks without toggling.
    if (GetEnabled() && IsAccel(message.CharCode(), GetCaption())) {
        TMvCustomImageControl::Click();
        return;
    }
    TMvCustomImageControl::CMDialogChar(message);
}

namespace {
// The names are looked up by the enumeration's value, so their order must follow its declaration.
// A changed spelling would no longer match forms already saved.
constexpr const char* ShadowButtonStyleNames[] = {"ssRectangle", "ssRoundRect"};
constexpr const char* ShadowDirectionNames[] = {"sdTopLeft", "sdTopRight", "sdBottomLeft", "sdBottomRight"};
}  // namespace

// The defaults given here must equal the values a new button starts with. A property at its
// default is left out of the stream, so on loading it keeps what the constructor gave it; changing
// one side alone would alter saved forms.
void TMvHyperButton::DefineProperties(TFiler* filer)
{
    using T = TMvHyperButton;
    TMvGraphicImageControl::DefineProperties(filer);
    TMvPublished<T> p(filer, this);
    p.Bitmap("Glyph", &T::GetGlyph, &T::SetGlyph);
    p.Color("BorderColor", &T::GetBorderColor, &T::SetBorderColor, clGray);
    p.Color("BorderHighlight", &T::GetBorderHighlight, &T::SetBorderHighlight, clWindow);
    p.Color("BorderShadow", &T::GetBorderShadow, &T::SetBorderShadow, clBlack);
    p.Color("ColorEnter", &T::GetColorEnter, &T::SetColorEnter, 0x000ABED8);
    p.Color("ColorLeave", &T::GetColorLeave, &T::SetColorLeave, clBtnFace);
    p.Enum("Layout", &T::GetLayout, &T::SetLayout, MvImageTextLayoutNames, ImageLeft);
    p.Int("Margin", &T::GetMargin, &T::SetMargin, -1);
    p.Int("Spacing", &T::GetSpacing, &T::SetSpacing, 5);
    p.Color("DisabledText", &T::GetDisabledText, &T::SetDisabledText, clInactiveCaption);
    p.Bool("DisabledAnimate", &T::GetDisabledAnimate, &T::SetDisabledAnimate, true);
    p.Bool("Transparent", &T::GetTransparent, &T::SetTransparent, false);
}

void TMvShadowButton::DefineProperties(TFiler* filer)
{
    using T = TMvShadowButton;
    TMvGraphicImageControl::DefineProperties(filer);
    TMvPublished<T> p(filer, this);
    // The brush and pen are passed as objects with no setter, so they are filled in place and
    // their OnChange handlers repaint the button.
    p.Brush("Brush", GetBrush(), clBlack);
    p.Pen("Pen", GetPen(), clLime);
    p.Int("Depth", &T::GetDepth, &T::SetDepth, 4);
    p.Int("DepthAdjust", &T::GetDepthAdjust, &T::SetDepthAdjust, 2);
    p.Color("ShadowColor", &T::GetShadowColor, &T::SetShadowColor, clBtnShadow);
    p.Color("ShadowOutline", &T::GetShadowOutline, &T::SetShadowOutline, clBtnShadow);
    p.Enum("Style", &T::GetStyle, &T::SetStyle, ShadowButtonStyleNames, ssRoundRect);
    p.Enum("Direction", &T::GetDirection, &T::SetDirection, ShadowDirectionNames, sdBottomRight);
    p.Enum("TextAlign", &T::GetTextAlign, &T::SetTextAlign, MvTextAlignmentNames, vtaCenter);
    p.Color("DisabledTextColor", &T::GetDisabledTextColor, &T::SetDisabledTextColor, clInactiveCaption);
    p.Bool("Transparent", &T::GetTransparent, &T::SetTransparent, false);
}

void TMvDemoButton::DefineProperties(TFiler* filer)
{
    using T = TMvDemoButton;
    TMvCustomImageControl::DefineProperties(filer);
    TMvPublished<T> p(filer, this);
    // The fonts are filled in place as well, and each change reaches the button through
    // LookChanged. No default is given for them, unlike the colour and number rows below.
    p.Font("FontEnter", GetFontEnter());
    p.Font("FontLeave", GetFontLeave());
    p.Bitmap("Bitmap", &T::GetBitmap, &T::SetBitmap);
    p.Color("OutlineColor", &T::GetOutlineColor, &T::SetOutlineColor, clBlack);
    p.Color("ShadowColor", &T::GetShadowColor, &T::SetShadowColor, clBtnShadow);
    p.Color("HighlightColor", &T::GetHighlightColor, &T::SetHighlightColor, clBtnHighlight);
    p.Int("BevelWidth", &T::GetBevelWidth, &T::SetBevelWidth, 2);
    p.Int("OutlineWidth", &T::GetOutlineWidth, &T::SetOutlineWidth, 1);
    p.Enum("TextAlignment", &T::GetTextAlignment, &T::SetTextAlignment, MvTextAlignmentNames, vtaCenter);
    p.Color("DisabledTextColor", &T::GetDisabledTextColor, &T::SetDisabledTextColor, clInactiveCaption);
    p.Color("FocusColor", &T::GetFocusColor, &T::SetFocusColor, clBlue);
    p.Object("Font3D", GetFont3D());
    p.Bool("Flat", &T::GetFlat, &T::SetFlat, false);
}

void TMvPowerButton::DefineProperties(TFiler* filer)
{
    using T = TMvPowerButton;
    TMvLayoutImageControl::DefineProperties(filer);
    TMvPublished<T> p(filer, this);
    // Loading goes through SetActive, so a button saved as active comes back lit without raising a
    // click.
    p.Bool("Active", &T::GetActive, &T::SetActive, false);
    p.Int("LedWidth", &T::GetLedWidth, &T::SetLedWidth, 12);
    p.Int("LedHeight", &T::GetLedHeight, &T::SetLedHeight, 12);
    p.Enum("Layout", &T::GetLayout, &T::SetLayout, MvImageTextLayoutNames, ImageLeft);
    p.Int("Margin", &T::GetMargin, &T::SetMargin, -1);
    p.Int("Spacing", &T::GetSpacing, &T::SetSpacing, 5);
    p.Object("Palette", GetPalette());
    p.Color("FocusColor", &T::GetFocusColor, &T::SetFocusColor, clBlue);
    p.Color("OutlineColor", &T::GetOutlineColor, &T::SetOutlineColor, clBlack);
    p.Int("OutlineWidth", &T::GetOutlineWidth, &T::SetOutlineWidth, 1);
    p.Color("HighlightColor", &T::GetHighlightColor, &T::SetHighlightColor, clBtnHighlight);
    p.Color("ShadowColor", &T::GetShadowColor, &T::SetShadowColor, clBtnShadow);
    p.Int("BevelWidth", &T::GetBevelWidth, &T::SetBevelWidth, 2);
}
