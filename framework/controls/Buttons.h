// Speed buttons: windowless buttons with a glyph and a caption, pressed on mouse down and clicked on
// mouse up inside; with a GroupIndex they stay down, one per group among the buttons of one parent.
#pragma once

#include "framework/controls/Controls.h"

#include <memory>

class TBasicAction;
enum TButtonLayout { blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom };
enum TButtonState { bsUp, bsDisabled, bsDown, bsExclusive };

class TSpeedButton : public TGraphicControl {
public:
    explicit TSpeedButton(TComponent* owner);
    ~TSpeedButton() override;

    bool GetDown() const { return FDown; }
    // Down is kept only for a button with a GroupIndex; putting one down puts the others of its group up.
    void SetDown(bool value);
    int GetGroupIndex() const { return FGroupIndex; }
    void SetGroupIndex(int value);
    // With AllowAllUp the down button of a group can be clicked up, leaving none down.
    bool GetAllowAllUp() const { return FAllowAllUp; }
    void SetAllowAllUp(bool value);
    bool GetFlat() const { return FFlat; }
    void SetFlat(bool value);
    TBitmap* GetGlyph() const { return FGlyph.get(); }
    void SetGlyph(TBitmap* value);
    // The glyph holds NumGlyphs images side by side: up, disabled, down, exclusive.
    int GetNumGlyphs() const { return FNumGlyphs; }
    void SetNumGlyphs(int value);
    TButtonLayout GetLayout() const { return FLayout; }
    void SetLayout(TButtonLayout value);
    int GetMargin() const { return FMargin; }
    void SetMargin(int value);
    int GetSpacing() const { return FSpacing; }
    void SetSpacing(int value);
    bool GetTransparent() const { return FTransparent; }
    void SetTransparent(bool value);
    bool GetMouseInControl() const { return FMouseInControl; }
    TButtonState GetState() const { return FState; }

protected:
    std::unique_ptr<TControlActionLink> CreateActionLink() override;
    void Paint() override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    void CMMouseEnter(TMessage& message) override;
    void CMMouseLeave(TMessage& message) override;
    void CMEnabledChanged(TMessage& message) override;
    void CMTextChanged(TMessage& message) override;
    void Dispatch(TMessage& message) override;
    // The glyph image for a state (nullptr: none).
    void DrawGlyph(TCanvas* canvas, TRect area, TButtonState state);
    void UpdateExclusive();

    TButtonState FState = bsUp;
    bool FDragging = false;

private:
    void GlyphChanged(TObject* sender);

    bool FDown = false;
    int FGroupIndex = 0;
    bool FAllowAllUp = false;
    bool FFlat = false;
    std::unique_ptr<TBitmap> FGlyph;
    int FNumGlyphs = 1;
    TButtonLayout FLayout = blGlyphLeft;
    int FMargin = -1;
    int FSpacing = 4;
    bool FTransparent = true;
    bool FMouseInControl = false;
};
