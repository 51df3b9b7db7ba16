// The LED check box: a check box or radio button whose mark is a small framed LED, dark when unchecked,
// bright when checked and dithered while the mouse hovers over an unchecked one.
#pragma once

#include "controls/instruments/Mvclasses.h"
#include "controls/instruments/Mvcontrols.h"

#include <memory>

using TMvCheckInt = Integer;   // 10 .. 40
// Only csRadioButton makes SetChecked act on other controls of the same parent; the drawing does
// not depend on the style.
enum TMvCheckLedStyle : Byte { csRadioButton, csCheckbox };

// Keeps the checked state, the look settings and the two rectangles derived from them. A final
// change of state goes through SetChecked, which is where group handling and OnChange happen.
class TMvCheckLed : public TMvLayoutImageControl {
public:
    explicit TMvCheckLed(TComponent* owner);
    ~TMvCheckLed() override;
    // The published properties in the component stream.
    void DefineProperties(TFiler* filer) override;

    TMvCheckInt GetCheckWidth() const { return FCheckWidth; }
    // The range is enforced here, since TMvCheckInt is a plain Integer. At the lower limit of 10,
    // the four frames of DrawGlyph still leave 2 pixels to fill.
    void SetCheckWidth(TMvCheckInt value) { SetAndLayout(FCheckWidth, value, 10, 40); }
    TMvCheckInt GetCheckHeight() const { return FCheckHeight; }
    void SetCheckHeight(TMvCheckInt value) { SetAndLayout(FCheckHeight, value, 10, 40); }
    bool GetChecked() const { return FChecked; }
    void SetChecked(bool value);
    TMvImageTextLayout GetLayout() const { return FLayout; }
    void SetLayout(TMvImageTextLayout value);
    Integer GetMargin() const { return FMargin; }
    // The full int range lets every value through, so only an unchanged one is ignored.
    void SetMargin(Integer value) { SetAndLayout(FMargin, value, INT_MIN, INT_MAX); }
    Integer GetSpacing() const { return FSpacing; }
    void SetSpacing(Integer value) { SetAndLayout(FSpacing, value, INT_MIN, INT_MAX); }
    TMvPalette* GetPalette() const { return FPalette.get(); }
    // Copies the colours; the caller keeps its own object.
    void SetPalette(TMvPalette* value) { FPalette->Assign(value); }
    TMvCheckLedStyle GetCheckStyle() const { return FCheckStyle; }
    // Takes effect at the next SetChecked; buttons already checked are left as they are.
    void SetCheckStyle(TMvCheckLedStyle value) { FCheckStyle = value; }

    TRect GetLedRect() const { return FLedRect; }
    TRect GetTextRect() const { return FTextRect; }
    bool GetHot() const { return FHot; }
    // The LED's look now: 0 off, 1 hover, 2 on.
    int GlyphState() const;
    void DrawGlyph(int state, const TRect& rect, TCanvas* canvas);

    // Fires after the new state is stored, and not while the mouse button is still down.
    TNotifyEvent OnChange;

protected:
    virtual void Change();
    void CreateParams(TCreateParams& params) override;
    void Paint() override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    void KeyPress(WideChar& key) override;
    void WMSetFocus(TWMSetFocus& message) override;
    void WMKillFocus(TWMKillFocus& message) override;
    void CMEnabledChanged(TMessage& message) override;
    void CMMouseLeave(TMessage& message) override;
    void CMDialogChar(TWMKey& message) override;
    void CalcPaintParams(bool repaint) override;

private:
    void SetAndLayout(Integer& field, Integer value, Integer lowest, Integer highest);
    void ShowFocus();
    void StoreChecked(bool value);

    TMvCheckInt FCheckWidth = 20;
    TMvCheckInt FCheckHeight = 13;
    // While FPressed is set this holds the inverted preview, and GetChecked returns that too; the
    // real value is then in FCheckedAtPress.
    bool FChecked = false;
    TMvImageTextLayout FLayout = ImageLeft;
    Integer FMargin = -1;
    Integer FSpacing = 5;
    std::unique_ptr<TMvPalette> FPalette;
    TMvCheckLedStyle FCheckStyle = csCheckbox;
    // Both rectangles are in client coordinates and are written by CalcPaintParams only.
    TRect FLedRect;
    TRect FTextRect;
    bool FHot = false;
    bool FPressed = false;
    // Has a meaning only while FPressed is true.
    bool FCheckedAtPress = false;
};
