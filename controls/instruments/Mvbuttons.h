// The Mv push buttons: the flat hyper button that lights under the mouse, the shadow button whose face
// slides onto its drop shadow, the bevelled demo button and the power button with its LED (both
// focusable), the animated button that plays a frame strip from a bitmap list, and the shape button
// whose shape is the opaque part of a picture, ringed by a generated bevel.
#pragma once

#include "controls/instruments/Mvclasses.h"
#include "controls/instruments/Mvcontrols.h"
#include "controls/instruments/Mvsystem.h"
#include "controls/instruments/Mvthreads.h"

#include <array>
#include <memory>
#include <vector>

// --- hyper button ---

class TMvHyperButton : public TMvGraphicImageControl {
public:
    explicit TMvHyperButton(TComponent* owner);
    ~TMvHyperButton() override;
    void DefineProperties(TFiler* filer) override;

    TBitmap* GetGlyph() const { return FGlyph.get(); }
    // Assign writes into the bitmap the button already owns, so FGlyph stays in place and value
    // remains the caller's to free.
    void SetGlyph(TBitmap* value) { FGlyph->Assign(value); }
    TColor GetBorderColor() const { return FBorderColor; }
    void SetBorderColor(TColor value) { SetAndRepaint(FBorderColor, value); }
    TColor GetBorderHighlight() const { return FBorderHighlight; }
    void SetBorderHighlight(TColor value) { SetAndRepaint(FBorderHighlight, value); }
    TColor GetBorderShadow() const { return FBorderShadow; }
    void SetBorderShadow(TColor value) { SetAndRepaint(FBorderShadow, value); }
    TColor GetColorEnter() const { return FColorEnter; }
    void SetColorEnter(TColor value) { SetAndRepaint(FColorEnter, value); }
    TColor GetColorLeave() const { return FColorLeave; }
    void SetColorLeave(TColor value) { SetAndRepaint(FColorLeave, value); }
    TMvImageTextLayout GetLayout() const { return FLayout; }
    void SetLayout(TMvImageTextLayout value) { SetAndRepaint(FLayout, value); }
    Integer GetMargin() const { return FMargin; }
    void SetMargin(Integer value) { SetAndRepaint(FMargin, value); }
    Integer GetSpacing() const { return FSpacing; }
    void SetSpacing(Integer value) { SetAndRepaint(FSpacing, value); }
    TColor GetDisabledText() const { return FDisabledText; }
    // A plain store: the setters above go through SetAndRepaint, this one requests no repaint, so
    // the new colour counts only from the next time it is read.
    void SetDisabledText(TColor value) { FDisabledText = value; }
    bool GetDisabledAnimate() const { return FDisabledAnimate; }
    void SetDisabledAnimate(bool value) { FDisabledAnimate = value; }

    bool GetHot() const { return FHot; }
    bool GetPressed() const { return FPressed; }
    TRect GetGlyphRect() const { return FGlyphRect; }
    TRect GetTextRect() const { return FTextRect; }

protected:
    void Paint() override;
    void MouseEnter() override;
    void MouseLeave() override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    // A virtual call to Click ends here and does nothing; the inherited click can be reached only
    // by naming the base class in the call.
    void Click() override {}
    void CMTextChanged(TMessage& message) override;
    void CMEnabledChanged(TMessage& message) override;

private:
    void CalcPaintParams();

    // Null until the constructor fills it. SetGlyph dereferences it without a test, so it has to
    // exist before any property is set.
    std::unique_ptr<TBitmap> FGlyph;
    TColor FBorderColor = clGray;
    TColor FBorderHighlight = clWindow;
    TColor FBorderShadow = clBlack;
    TColor FColorEnter = static_cast<TColor>(0x000ABED8);
    TColor FColorLeave = clBtnFace;
    TMvImageTextLayout FLayout = ImageLeft;
    Integer FMargin = -1;
    Integer FSpacing = 5;
    TColor FDisabledText = clInactiveCaption;
    bool FDisabledAnimate = true;
    TRect FGlyphRect;
    TRect FTextRect;
    bool FHot = false;
    bool FHeld = false;
    bool FPressed = false;
};

// --- shadow button ---

class TMvShadowBrush : public TBrush {
public:
    // Only the starting colour differs from a plain TBrush; an Assign through SetBrush can replace
    // it.
    TMvShadowBrush() { SetColor(clBlack); }
};

class TMvShadowPen : public TPen {
public:
    TMvShadowPen() { SetColor(clLime); }
};

// The values count from 0 in the order written, so a new style belongs at the end if the existing
// numbers are to keep their meaning.
enum TMvShadowButtonStyle : Byte { ssRectangle, ssRoundRect };
enum TMvShadowDirection : Byte { sdTopLeft, sdTopRight, sdBottomLeft, sdBottomRight };

class TMvShadowButton : public TMvGraphicImageControl {
public:
    explicit TMvShadowButton(TComponent* owner);
    ~TMvShadowButton() override;
    void DefineProperties(TFiler* filer) override;

    TMvShadowBrush* GetBrush() const { return FBrush.get(); }
    // Accepts any TBrush, since Assign writes into the owned TMvShadowBrush: the object and its
    // class stay the same, and value remains the caller's.
    void SetBrush(TBrush* value) { FBrush->Assign(value); }
    TMvShadowPen* GetPen() const { return FPen.get(); }
    void SetPen(TPen* value) { FPen->Assign(value); }
    Integer GetDepth() const { return FDepth; }
    // Depths of 2 or less are ignored.
    void SetDepth(Integer value);
    Integer GetDepthAdjust() const { return FDepthAdjust; }
    // Stores without requesting a repaint, unlike the colour, style and direction setters below.
    void SetDepthAdjust(Integer value) { FDepthAdjust = value; }
    TColor GetShadowColor() const { return FShadowColor; }
    void SetShadowColor(TColor value) { SetAndRepaint(FShadowColor, value); }
    TColor GetShadowOutline() const { return FShadowOutline; }
    void SetShadowOutline(TColor value) { SetAndRepaint(FShadowOutline, value); }
    TMvShadowButtonStyle GetStyle() const { return FStyle; }
    void SetStyle(TMvShadowButtonStyle value) { SetAndRepaint(FStyle, value); }
    TMvShadowDirection GetDirection() const { return FDirection; }
    void SetDirection(TMvShadowDirection value) { SetAndRepaint(FDirection, value); }
    TMvTextAlignment GetTextAlign() const { return FTextAlign; }
    void SetTextAlign(TMvTextAlignment value) { SetAndRepaint(FTextAlign, value); }
    TColor GetDisabledTextColor() const { return FDisabledTextColor; }
    void SetDisabledTextColor(TColor value) { SetAndRepaint(FDisabledTextColor, value); }

    bool GetDown() const { return FDown; }
    // The face's text rectangle of the last paint: only a press inside it counts.
    TRect GetHitRect() const { return FHitRect; }
    // The face and the shadow rectangles the next paint draws.
    TRect FaceRect() const;
    TRect ShadowRect() const;

protected:
    void Paint() override;
    void Click() override {}
    void Dispatch(TMessage& message) override;
    void WMLButtonDown(TWMMouse& message) override;
    void WMLButtonDblClk(TWMMouse& message) override;
    void WMMouseMove(TWMMouse& message) override;
    void WMLButtonUp(TWMMouse& message) override;
    void CMTextChanged(TMessage& message) override;
    void CMFontChanged(TMessage& message) override;
    void CMEnabledChanged(TMessage& message) override;

private:
    void DoMouseDown(int x, int y);
    void DrawButton();

    // The brush and the pen are owned and start as null; SetBrush and SetPen use them unchecked,
    // so the constructor has to create both.
    std::unique_ptr<TMvShadowBrush> FBrush;
    std::unique_ptr<TMvShadowPen> FPen;
    Integer FDepth = 4;
    Integer FDepthAdjust = 2;
    TColor FShadowColor = clBtnShadow;
    TColor FShadowOutline = clBtnShadow;
    TMvShadowButtonStyle FStyle = ssRoundRect;
    TMvShadowDirection FDirection = sdBottomRight;
    TMvTextAlignment FTextAlign = vtaCenter;
    TColor FDisabledTextColor = clInactiveCaption;
    bool FDown = false;
    bool FTracking = false;
    TRect FHitRect;
};

// --- demo button ---

class TMvDemoButton : public TMvCustomImageControl {
public:
    explicit TMvDemoButton(TComponent* owner);
    ~TMvDemoButton() override;
    void DefineProperties(TFiler* filer) override;

    TFont* GetFontEnter() const { return FFontEnter.get(); }
    // Makes no repaint call of its own, unlike the colour setters below; the same holds for the
    // other setters here that use Assign.
    void SetFontEnter(TFont* value) { FFontEnter->Assign(value); }
    TFont* GetFontLeave() const { return FFontLeave.get(); }
    void SetFontLeave(TFont* value) { FFontLeave->Assign(value); }
    TBitmap* GetBitmap() const { return FBitmap.get(); }
    void SetBitmap(TBitmap* value) { FBitmap->Assign(value); }
    TColor GetOutlineColor() const { return FOutlineColor; }
    void SetOutlineColor(TColor value) { SetAndRepaint(FOutlineColor, value); }
    TColor GetShadowColor() const { return FShadowColor; }
    void SetShadowColor(TColor value) { SetAndRepaint(FShadowColor, value); }
    TColor GetHighlightColor() const { return FHighlightColor; }
    void SetHighlightColor(TColor value) { SetAndRepaint(FHighlightColor, value); }
    TMvByteInt GetBevelWidth() const { return FBevelWidth; }
    void SetBevelWidth(TMvByteInt value) { SetAndRepaint(FBevelWidth, value); }
    Integer GetOutlineWidth() const { return FOutlineWidth; }
    void SetOutlineWidth(Integer value) { SetAndRepaint(FOutlineWidth, value); }
    TMvTextAlignment GetTextAlignment() const { return FTextAlignment; }
    void SetTextAlignment(TMvTextAlignment value) { SetAndRepaint(FTextAlignment, value); }
    TColor GetDisabledTextColor() const { return FDisabledTextColor; }
    void SetDisabledTextColor(TColor value) { SetAndRepaint(FDisabledTextColor, value); }
    TColor GetFocusColor() const { return FFocusColor; }
    void SetFocusColor(TColor value) { SetAndRepaint(FFocusColor, value); }
    TMvFont3D* GetFont3D() const { return FFont3D.get(); }
    void SetFont3D(TMvFont3D* value) { FFont3D->Assign(value); }
    bool GetFlat() const { return FFlat; }
    void SetFlat(bool value) { SetAndRepaint(FFlat, value); }

    bool GetHot() const { return FHot; }
    bool GetDown() const { return FDown; }
    bool GetFocused() const { return FFocused; }
    // The font the caption is drawn in now.
    TFont* CaptionFont() const;

protected:
    void Paint() override;
    void Click() override {}
    void KeyDown(Word& key, TShiftState shift) override;
    void KeyUp(Word& key, TShiftState shift) override;
    void WMLButtonDown(TWMMouse& message) override;
    void WMLButtonDblClk(TWMMouse& message) override;
    void WMMouseMove(TWMMouse& message) override;
    void WMLButtonUp(TWMMouse& message) override;
    void CMMouseEnter(TMessage& message) override;
    void CMMouseLeave(TMessage& message) override;
    void CMFocusChanged(TMessage& message) override;
    void CMDialogChar(TWMKey& message) override;
    void CMEnabledChanged(TMessage& message) override;
    void CMTextChanged(TMessage& message) override;

private:
    void DoMouseDown(int x, int y);
    // Ignores its sender, so one handler can serve a change in any of the owned objects, whose
    // setters request no repaint themselves.
    void LookChanged(TObject*) { UpdateControlCanvas(); }

    std::unique_ptr<TFont> FFontEnter;
    std::unique_ptr<TFont> FFontLeave;
    std::unique_ptr<TBitmap> FBitmap;
    TColor FOutlineColor = clBlack;
    TColor FShadowColor = clBtnShadow;
    TColor FHighlightColor = clBtnHighlight;
    TMvByteInt FBevelWidth = 2;
    Integer FOutlineWidth = 1;
    TMvTextAlignment FTextAlignment = vtaCenter;
    TColor FDisabledTextColor = clInactiveCaption;
    TColor FFocusColor = clBlue;
    std::unique_ptr<TMvFont3D> FFont3D;
    bool FFlat = false;
    bool FHot = false;
    bool FFocused = false;
    bool FDown = false;
    bool FTracking = false;
};

// --- power button ---

class TMvPowerButton : public TMvLayoutImageControl {
public:
    explicit TMvPowerButton(TComponent* owner);
    ~TMvPowerButton() override;
    void DefineProperties(TFiler* filer) override;

    bool GetActive() const { return FActive; }
    void SetActive(bool value);
    TMvMaxInt GetLedWidth() const { return FLedWidth; }
    // The last argument is the lowest value handed to SetAndLayout: 1 for both LED sides, so 0 and
    // negative sizes lie below it.
    void SetLedWidth(TMvMaxInt value) { SetAndLayout(FLedWidth, value, 1); }
    TMvMaxInt GetLedHeight() const { return FLedHeight; }
    void SetLedHeight(TMvMaxInt value) { SetAndLayout(FLedHeight, value, 1); }
    TMvImageTextLayout GetLayout() const { return FLayout; }
    void SetLayout(TMvImageTextLayout value);
    Integer GetMargin() const { return FMargin; }
    // No int is below INT_MIN, so margin and spacing have in effect no lower limit, and negative
    // values such as the initial -1 are in range.
    void SetMargin(Integer value) { SetAndLayout(FMargin, value, INT_MIN); }
    Integer GetSpacing() const { return FSpacing; }
    void SetSpacing(Integer value) { SetAndLayout(FSpacing, value, INT_MIN); }
    TMvPalette* GetPalette() const { return FPalette.get(); }
    void SetPalette(TMvPalette* value) { FPalette->Assign(value); }
    TColor GetFocusColor() const { return FFocusColor; }
    void SetFocusColor(TColor value) { SetAndRepaint(FFocusColor, value); }
    TColor GetOutlineColor() const { return FOutlineColor; }
    void SetOutlineColor(TColor value) { SetAndRepaint(FOutlineColor, value); }
    TMvByteInt GetOutlineWidth() const { return FOutlineWidth; }
    void SetOutlineWidth(TMvByteInt value) { SetAndRepaint(FOutlineWidth, value); }
    TColor GetHighlightColor() const { return FHighlightColor; }
    void SetHighlightColor(TColor value) { SetAndRepaint(FHighlightColor, value); }
    TColor GetShadowColor() const { return FShadowColor; }
    void SetShadowColor(TColor value) { SetAndRepaint(FShadowColor, value); }
    TMvByteInt GetBevelWidth() const { return FBevelWidth; }
    void SetBevelWidth(TMvByteInt value) { SetAndRepaint(FBevelWidth, value); }

    bool GetPressed() const { return FPressed; }
    TRect GetLedRect() const { return FLedRect; }
    TRect GetTextRect() const { return FTextRect; }
    // The colour the LED shows now.
    TColor LedColor() const;

protected:
    void Paint() override;
    void MouseEnter() override;
    void MouseLeave() override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    void KeyDown(Word& key, TShiftState shift) override;
    void KeyUp(Word& key, TShiftState shift) override;
    void Click() override {}
    void CMEnabledChanged(TMessage& message) override;
    void CMDialogChar(TWMKey& message) override;
    void CalcPaintParams(bool repaint) override;

private:
    // Takes the field by reference, so one helper serves the LED size, the margin and the spacing.
    // Each of these fields must bind directly to an Integer reference; a type that merely converts
    // to Integer would not compile.
    void SetAndLayout(Integer& field, Integer value, Integer lowest);
    void Toggle();

    bool FActive = false;
    TMvMaxInt FLedWidth = 12;
    TMvMaxInt FLedHeight = 12;
    TMvImageTextLayout FLayout = ImageLeft;
    Integer FMargin = -1;
    Integer FSpacing = 5;
    std::unique_ptr<TMvPalette> FPalette;
    TColor FFocusColor = clBlue;
    TColor FOutlineColor = clBlack;
    TMvByteInt FOutlineWidth = 1;
    TColor FHighlightColor = clBtnHighlight;
    TColor FShadowColor = clBtnShadow;
    TMvByteInt FBevelWidth = 2;
    bool FHeld = false;
    bool FPressed = false;
    // A space press on this button began the press the next space release completes.
    bool FSpaceHeld = false;
    TRect FTextRect;
    TRect FLedRect;
};

// --- animated button ---

class TMvAniButton : public TMvGraphicImageControl {
public:
    explicit TMvAniButton(TComponent* owner);
    ~TMvAniButton() override;
    void DefineProperties(TFiler* filer) override;
    // Calls UpdateImage once the form data is complete, because SetBitmapList puts that step off
    // while loading.
    void Loaded() override;

    // No flag is kept in the button: the answer comes from the timer's type, so a change made
    // through GetTimer shows here too.
    bool GetThreaded() const { return FTimer->GetTimerType() == ttThread; }
    void SetThreaded(bool value) { FTimer->SetTimerType(value ? ttThread : ttSystem); }
    Integer GetBitmapIndex() const { return FBitmapIndex; }
    void SetBitmapIndex(Integer value);
    Integer GetMaskIndex() const { return FMaskIndex; }
    void SetMaskIndex(Integer value);
    TMvBitmapList* GetBitmapList() const { return FListLink.GetList(); }
    void SetBitmapList(TMvBitmapList* value);
    Integer GetImageCount() const { return FImageCount; }
    // The count divides the strip's width: a 120 pixel strip with a count of 4 gives 30 pixel
    // frames. With 0 or less there are no frames and no strip is drawn.
    void SetImageCount(Integer value);
    Integer GetInterval() const { return static_cast<Integer>(FTimer->GetInterval()); }
    void SetInterval(Integer value) { FTimer->SetInterval(static_cast<Cardinal>(value)); }
    bool GetSwitchStyle() const { return FSwitchStyle; }
    void SetSwitchStyle(bool value);
    // Computed from the current frame, not stored: with 4 frames only frame 3 counts as down. It
    // is therefore also true while a plain animation passes its last frame.
    bool GetDown() const;
    // True is ignored unless SwitchStyle is on; false is accepted in either style and rewinds to
    // frame 0.
    void SetDown(bool value);

    int GetCurrentFrame() const { return FCurrentFrame; }
    // Is (0, 0) while there is no strip or ImageCount is not positive.
    TPoint GetFrameSize() const { return Point(FFrameWidth, FFrameHeight); }
    TMvTimer* GetTimer() const { return FTimer.get(); }
    // Offers the frame size only on the axes the alignment leaves free: with alTop the width stays
    // as passed and the height becomes the frame's. Without frames both values pass unchanged, and
    // the result is true in every case.
    bool CanAutoSize(int& newWidth, int& newHeight) override;
    // A point counts when there is no mask, or the mask (centred like a frame) is black there.
    bool InControl(int x, int y) const;
    // One step of the animation (the timer's tick).
    void TimerEvent(TObject* sender);

protected:
    void Paint() override;
    void Notification(TComponent* component, TOperation operation) override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    // Empty, so the click comes only from MouseUp, which calls the base class's Click by its
    // qualified name.
    void Click() override {}
    // Any change of the list's bitmaps: the frames are taken anew.
    void BitmapListChanged(TObject* sender);

private:
    TBitmap* GetBitmap(int index) const { return FListLink.GetBitmap(index); }
    // Fetches the strip and the mask again, works out the frame size and, if there are frames,
    // carries the down state over by moving to the last one.
    void UpdateImage();
    void StopTimer() { FTimer->SetEnabled(false); }

    // Declared before the fields its tick uses, so plain member order would destroy it after them;
    // the destructor therefore resets it explicitly.
    std::unique_ptr<TMvTimer> FTimer;
    // Its callback captures this, so the button has to stay at one address for as long as the link
    // lives.
    TMvBitmapListLink FListLink;
    // DefineProperties passes the same -1 as the default of BitmapIndex and MaskIndex, so the
    // initial values and those defaults have to change together.
    Integer FBitmapIndex = -1;
    Integer FMaskIndex = -1;
    Integer FImageCount = 0;
    bool FSwitchStyle = false;
    int FFrameWidth = 0;
    int FFrameHeight = 0;
    int FCurrentFrame = 0;
    // FStrip and FMask are borrowed from the bitmap list and are not deleted here. Either may be
    // null, and both must be fetched again whenever the list or its bitmaps change.
    TBitmap* FStrip = nullptr;
    TBitmap* FMask = nullptr;
    // Set by an accepted left press and used up by the next MouseUp, so one press gives at most
    // one click.
    bool FPressed = false;
    // 0 plays forward, 1 plays back, and 2 marks the end of a plain run and returns to 0 within
    // the same tick. A switch rests at 0 when up and at 1 when down, so the next press plays the
    // other way.
    int FPhase = 0;
};

// --- shape button ---

class TMvShapeBtn : public TMvGraphicImageControl {
public:
    explicit TMvShapeBtn(TComponent* owner);
    // Unhooks the picture's change event first, so that freeing the bitmap cannot call back into a
    // button being destroyed.
    ~TMvShapeBtn() override;
    // Builds only the mask: the form data holds the up and down images but no mask, and
    // BitmapChanged skips all three builds while loading.
    void Loaded() override;

    TBitmap* GetBitmap() const { return FBitmap.get(); }
    // Needs no further step: the change event that Assign raises runs BitmapChanged, which resizes
    // the button and rebuilds its images.
    void SetBitmap(TBitmap* value) { FBitmap->Assign(value); }
    // Outside loading, a picture overrides the size asked for: with an 80 by 40 picture a request
    // for 100 by 100 still gives 80 by 40. The position is taken as given.
    void SetBounds(int left, int top, int width, int height) override;

    TBitmap* GetUpImage() const { return FUpImage.get(); }
    TBitmap* GetDownImage() const { return FDownImage.get(); }
    TBitmap* GetMaskBitmap() const { return FMaskBitmap.get(); }
    bool GetDown() const { return FDown; }
    // The mask is black at (x, y): a point of the shape. Points outside the mask never hit.
    bool PtInMask(int x, int y) const;

    // The form data "BitmapData": the up image, then the down image, each a complete BMP image.
    virtual void ReadBitmapData(TStream* stream);
    virtual void WriteBitmapData(TStream* stream);

protected:
    // The form data "BitmapData", always written: a loaded button shows its stored images without
    // generating them again.
    void DefineProperties(TFiler* filer) override;
    // While down, both the image and the caption are drawn one pixel further right and lower.
    void Paint() override;
    // A hold starts only with the left button, on an enabled button, at a point of the shape; the
    // inherited handler runs for every press.
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    // During a hold the look follows the pointer: leaving the shape raises the button and coming
    // back presses it again. A repaint is requested only when the state flips.
    void MouseMove(TShiftState shift, int x, int y) override;
    // Tests the release point, then clears the hold and the look before the inherited handler
    // runs. The click comes last, and only if a held press ended on the shape.
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    void Click() override {}
    // Handles CM_DIALOGCHAR itself: if the button is enabled and the character is its caption's
    // accelerator, it clicks, sets Result to 1 and stops there. Everything else goes on to the
    // base class.
    void Dispatch(TMessage& message) override;
    void CMFontChanged(TMessage& message) override;
    void CMTextChanged(TMessage& message) override;
    // The bevel colours clBtnHighlight and clBtnShadow are painted into the images, so a change of
    // system colours means building them again through BitmapChanged.
    void CMSysColorChange(TMessage& message) override;

private:
    // Resizes first, then builds the up image, the down image and the mask under an hourglass
    // cursor, which is restored even if a build throws. While loading or reading it skips the
    // builds, which leaves the stored images alone.
    void BitmapChanged(TObject* sender);
    void CreateMaskBitmap();

    std::unique_ptr<TBitmap> FBitmap;
    std::unique_ptr<TBitmap> FUpImage;
    std::unique_ptr<TBitmap> FDownImage;
    std::unique_ptr<TBitmap> FMaskBitmap;
    // FHeld lasts from an accepted press to the release; FDown is only the look, and turns false
    // within a hold when the pointer leaves the shape.
    bool FHeld = false;
    bool FDown = false;
};

// The bevel colour of a ring side: the up image has highlight top-left and shadow bottom-right, the
// down image the reverse.
TColor BevelColor(bool down, bool topLeft);
// A new bitmap: a copy of bitmap masked with colour (white where bitmap has colour, black elsewhere).
TBitmap* CopyAsMask(TBitmap* bitmap, TColor colour);
// The band of one ring side as a new mask the size of current: black on every pixel that still has colour
// in current and lies next to source's shape (source's pixel at p - offset is not colour, for one of the
// offsets), white elsewhere.
TBitmap* MakeBandMask(TBitmap* source, TBitmap* current, const std::vector<TPoint>& offsets, TColor colour);
// The up or down image of a picture: the shape ringed by a bevel and a black ring, inside the picture.
void Create3DBitmap(TBitmap* picture, bool down, TBitmap* dest);
