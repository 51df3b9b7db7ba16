// Picture controls drawn from bitmaps: the bitmap button (a strip of up, hot, down and disabled frames
// with a pixel hit test), the bitmap image (one bitmap of a bitmap list), and the bitmap check box and
// radio button (glyph strips and a texture from a bitmap list, a 3-D caption).
#pragma once

#include "controls/instruments/Mvclasses.h"
#include "controls/instruments/Mvcontrols.h"
#include "controls/instruments/Mvsystem.h"

#include <memory>

// Turns control state into a choice of bitmap frame and paints it. The button keeps its own glyph
// and tracks its pointer state in flags, while the other controls reach their bitmaps through a
// list link, so a change in the list has to come back to them through BitmapListChanged. The check
// box and the radio button add only their state and input handling to a common base: the base asks
// the virtual FrameIndex which frame to show and keeps the layout results. Setters feed the stored
// properties, and Paint works from those.
class TMvBitmapButton : public TMvGraphicImageControl {
public:
    explicit TMvBitmapButton(TComponent* owner);
    ~TMvBitmapButton() override;
    void DefineProperties(TFiler* filer) override;
    void Loaded() override;

    // The button keeps ownership: the pointer comes straight out of a unique_ptr, so a caller must
    // not delete it or keep it beyond the button's life.
    TBitmap* GetGlyph() const { return FGlyph.get(); }
    // Copies value and builds the hit mask with the control's colour of this moment.
    void SetGlyph(TBitmap* value);
    TMvNumGlyphs GetNumGlyphs() const { return FNumGlyphs; }
    void SetNumGlyphs(TMvNumGlyphs value);
    Integer GetVIndent() const { return FVIndent; }
    void SetVIndent(Integer value);
    Integer GetHIndent() const { return FHIndent; }
    void SetHIndent(Integer value);
    TMvTransparentMode GetTransparentMode() const { return FTransparentMode; }
    void SetTransparentMode(TMvTransparentMode value);

    // Both sizes are passed by reference, so an override answers by changing them in place.
    bool CanAutoSize(int& newWidth, int& newHeight) override;
    TColor GetTransparentColor() const;
    TRect DestRect() const;
    bool InControl(int x, int y) const;
    // The frame the next paint shows.
    int FrameIndex() const;
    bool GetHot() const { return FHot; }
    bool GetDown() const { return FDown; }
    // Reads 0 by 0 until the frame fields have been set, so a caller that divides by or scales
    // with it has to allow for zero.
    TPoint GetFrameSize() const { return Point(FFrameWidth, FFrameHeight); }

protected:
    void Paint() override;
    void WMLButtonDown(TWMMouse& message) override;
    void WMMouseMove(TWMMouse& message) override;
    void WMLButtonUp(TWMMouse& message) override;
    void CMMouseEnter(TMessage& message) override;
    void CMMouseLeave(TMessage& message) override;
    void CMEnabledChanged(TMessage& message) override;

private:
    void GlyphChanged(TObject* sender);
    void AdjustImageSize();

    std::unique_ptr<TBitmap> FGlyph;
    // Held apart from the glyph but derived from it, so the two have to be renewed together; a
    // mask from an earlier glyph would make the hit test disagree with the picture.
    std::unique_ptr<TBitmap> FMask;
    TMvNumGlyphs FNumGlyphs = 1;
    Integer FVIndent = 2;
    Integer FHIndent = 2;
    TMvTransparentMode FTransparentMode = tmColor;
    int FFrameWidth = 0;
    int FFrameHeight = 0;
    bool FHot = false;
    bool FDown = false;
    bool FTracking = false;
};

class TMvBitmapImage : public TMvGraphicImageControl {
public:
    explicit TMvBitmapImage(TComponent* owner);
    ~TMvBitmapImage() override;
    void DefineProperties(TFiler* filer) override;

    bool GetCenter() const { return FCenter; }
    void SetCenter(bool value);
    bool GetStretch() const { return FStretch; }
    void SetStretch(bool value);
    Integer GetBitmapIndex() const { return FBitmapIndex; }
    void SetBitmapIndex(Integer value);
    // The link is the only place the list is stored; there is no second pointer here that could
    // fall out of step with it.
    TMvBitmapList* GetBitmapList() const { return FListLink.GetList(); }
    void SetBitmapList(TMvBitmapList* value);

    // The bitmap shown (held by the list), none without a list or outside it.
    TBitmap* GetBitmap() const { return FListLink.GetBitmap(FBitmapIndex); }
    TRect DestRect() const;
    bool CanAutoSize(int& newWidth, int& newHeight) override;

protected:
    void Paint() override;
    void Notification(TComponent* component, TOperation operation) override;
    // Any change of the list's bitmaps: the control takes the shown bitmap's size.
    void BitmapListChanged(TObject* sender);

private:
    bool FCenter = true;
    bool FStretch = false;
    // Starts at -1, which lies outside any list, so GetBitmap gives none until an index is chosen,
    // even when a list is already attached.
    Integer FBitmapIndex = -1;
    TMvBitmapListLink FListLink;
};

// The order matters: TMvBitmapCheckBox::FrameIndex returns the state itself as the frame number,
// so vcbGrayed (2) selects the third frame of a strip. Reordering these would show the wrong
// pictures.
enum TMvCheckBoxState : Byte { vcbUnchecked, vcbChecked, vcbGrayed };
using TMvCheckBoxGlyphs = Byte;   // 1 .. 3
// Only an outward form of the base's stretch flag: cbtStretch is stored as true and any other
// value as false, which reads back as cbtTile.
enum TMvCheckBoxTexture : Byte { cbtTile, cbtStretch };
enum TMvRadioButtonState : Byte { vrbUnchecked, vrbChecked };
using TMvRadioButtonGlyphs = Byte;   // 1 .. 2
enum TMvRadioButtonTexture : Byte { rbtTile, rbtStretch };

// What the bitmap check box and radio button share: strips, texture, layout, 3-D caption, focus frame.
class TMvBitmapSelector : public TMvLayoutImageControl {
public:
    TMvBitmapSelector(TComponent* owner, Byte numGlyphs);
    ~TMvBitmapSelector() override;

    TMvImageTextLayout GetLayout() const { return FLayout; }
    void SetLayout(TMvImageTextLayout value);
    Integer GetMargin() const { return FMargin; }
    void SetMargin(Integer value);
    Integer GetSpacing() const { return FSpacing; }
    void SetSpacing(Integer value);
    Integer GetEnabledGlyphIndex() const { return FEnabledGlyphIndex; }
    void SetEnabledGlyphIndex(Integer value);
    Integer GetDisabledGlyphIndex() const { return FDisabledGlyphIndex; }
    void SetDisabledGlyphIndex(Integer value);
    Byte GetNumGlyphs() const { return FNumGlyphs; }
    TColor GetTransparentColor() const { return FTransparentColor; }
    void SetTransparentColor(TColor value);
    TMvFont3D* GetFont3D() const { return FFont3D.get(); }
    // Assigns into the object already owned instead of replacing it, so pointers handed out by
    // GetFont3D stay valid. FFont3D must exist before this is called.
    void SetFont3D(TMvFont3D* value) { FFont3D->Assign(value); }
    TMvBitmapList* GetBitmapList() const { return FListLink.GetList(); }
    void SetBitmapList(TMvBitmapList* value);
    Integer GetTextureIndex() const { return FTextureIndex; }
    void SetTextureIndex(Integer value);
    TColor GetFocusColor() const { return FFocusColor; }
    void SetFocusColor(TColor value);
    Integer GetFocusOffset() const { return FFocusOffset; }
    void SetFocusOffset(Integer value);

    // These three getters return what was last stored and compute nothing, so their results are
    // only as current as the last layout.
    TPoint GetCellSize() const { return FCell; }
    TRect GetGlyphRect() const { return FGlyphRect; }
    TRect GetTextRect() const { return FTextRect; }

    TNotifyEvent OnChange;

protected:
    // The count is stored once in the base, but its ceiling depends on the derived class: the
    // check box passes 3 and the radio button 2, one for each state.
    void SetNumGlyphsValue(Byte value, Byte highest);
    bool TextureStretched() const { return FTextureStretch; }
    void SetTextureStretched(bool value);
    // The frame the state selects (check box: 0 unchecked, 1 checked, 2 grayed; radio: 0 or 1).
    virtual int FrameIndex() const = 0;
    virtual void Changed();

    void CreateParams(TCreateParams& params) override;
    void Notification(TComponent* component, TOperation operation) override;
    void Paint() override;
    void CMEnabledChanged(TMessage& message) override;

    void CalcPaintParams(bool repaint) override;
    // Any change of the list's bitmaps: laid out and repainted anew.
    void BitmapListChanged(TObject* sender);
    // Protected, unlike the fields below, so that the mouse and key handlers of the derived
    // classes can reach it.
    bool FTracking = false;

private:
    void UpdateGlyphs();

    TMvImageTextLayout FLayout = ImageLeft;
    Integer FMargin = -1;
    Integer FSpacing = 5;
    Integer FEnabledGlyphIndex = -1;
    Integer FDisabledGlyphIndex = -1;
    // Has no default here, unlike the other plain values, so the constructor must set it from its
    // numGlyphs argument.
    Byte FNumGlyphs;
    TColor FTransparentColor = clOlive;
    std::unique_ptr<TMvFont3D> FFont3D;
    TMvBitmapListLink FListLink;
    Integer FTextureIndex = -1;
    bool FTextureStretch = false;
    TColor FFocusColor = clBlue;
    Integer FFocusOffset = 0;
    // Plain pointers next to the owned FFont3D: the strips belong to the bitmap list. They must be
    // looked up again whenever the list, its bitmaps or a glyph index changes, or they could point
    // to a bitmap that is gone.
    TBitmap* FEnabledStrip = nullptr;
    TBitmap* FDisabledStrip = nullptr;
    TPoint FCell;
    TRect FGlyphRect;
    TRect FTextRect;
};

class TMvBitmapCheckBox : public TMvBitmapSelector {
public:
    explicit TMvBitmapCheckBox(TComponent* owner);
    // The published properties in the component stream.
    void DefineProperties(TFiler* filer) override;

    TMvCheckBoxState GetState() const { return FState; }
    void SetState(TMvCheckBoxState value);
    // A grayed box reads as not checked, so code that must tell grayed from unchecked has to use
    // GetState.
    bool GetChecked() const { return FState == vcbChecked; }
    // Can never produce the grayed state. Passing GetChecked back in is therefore not neutral: a
    // grayed box reads false, and setting false makes it unchecked.
    void SetChecked(bool value) { SetState(value ? vcbChecked : vcbUnchecked); }
    bool GetAllowGrayed() const { return FAllowGrayed; }
    // Only stores the flag and leaves the state alone, so a box that is grayed when this is turned
    // off stays grayed.
    void SetAllowGrayed(bool value) { FAllowGrayed = value; }
    void SetNumGlyphs(TMvCheckBoxGlyphs value) { SetNumGlyphsValue(value, 3); }
    TMvCheckBoxTexture GetTextureStyle() const { return TextureStretched() ? cbtStretch : cbtTile; }
    void SetTextureStyle(TMvCheckBoxTexture value) { SetTextureStretched(value == cbtStretch); }
    void Toggle();

protected:
    int FrameIndex() const override { return FState; }
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    void KeyPress(WideChar& key) override;
    void CMDialogChar(TWMKey& message) override;

private:
    TMvCheckBoxState FState = vcbUnchecked;
    bool FAllowGrayed = false;
};

// Keeps its state as a bool, which FrameIndex maps to frame 0 or 1. Grouping goes by parent, so
// two independent sets of buttons need two parents.
class TMvBitmapRadioButton : public TMvBitmapSelector {
public:
    explicit TMvBitmapRadioButton(TComponent* owner);
    // The published properties in the component stream.
    void DefineProperties(TFiler* filer) override;

    bool GetChecked() const { return FChecked; }
    // Checking unchecks every other bitmap radio button of the same parent.
    void SetChecked(bool value);
    void SetNumGlyphs(TMvRadioButtonGlyphs value) { SetNumGlyphsValue(value, 2); }
    TMvRadioButtonTexture GetTextureStyle() const { return TextureStretched() ? rbtStretch : rbtTile; }
    void SetTextureStyle(TMvRadioButtonTexture value) { SetTextureStretched(value == rbtStretch); }

protected:
    int FrameIndex() const override { return FChecked ? 1 : 0; }
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    void KeyPress(WideChar& key) override;
    void CMDialogChar(TWMKey& message) override;

private:
    void UncheckGroupSiblings();
    bool FChecked = false;
};
