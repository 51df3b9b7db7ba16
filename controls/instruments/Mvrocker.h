// The rocker switch: a narrow windowed bar whose upper and lower halves can be pressed, drawn as four
// colour bands tilted toward the pressed half; momentary (springs back) or latching.
#pragma once

#include "controls/instruments/Mvcontrols.h"

#include <array>

enum TMvRockerStyle : Byte { rsButton, rsSwitch };
namespace Mvrocker {
enum TMvRockerState : Byte { stUpperDown, stLowerDown, stNone };
}  // namespace Mvrocker
using Mvrocker::TMvRockerState;

class TMvRocker : public TMvCustomImageControl {
public:
    explicit TMvRocker(TComponent* owner);
    // The published properties in the component stream.
    void DefineProperties(TFiler* filer) override;

    TMvByteInt GetDepth() const { return FDepth; }
    void SetDepth(TMvByteInt value) { SetAndRepaint(FDepth, value); }
    TColor GetShadowColor() const { return FShadowColor; }
    void SetShadowColor(TColor value) { SetAndRepaint(FShadowColor, value); }
    TColor GetShadowLightColor() const { return FShadowLightColor; }
    void SetShadowLightColor(TColor value) { SetAndRepaint(FShadowLightColor, value); }
    TColor GetHighlightColor() const { return FHighlightColor; }
    void SetHighlightColor(TColor value) { SetAndRepaint(FHighlightColor, value); }
    TColor GetOutlineColor() const { return FOutlineColor; }
    void SetOutlineColor(TColor value) { SetAndRepaint(FOutlineColor, value); }
    Integer GetOutlineWidth() const { return FOutlineWidth; }
    void SetOutlineWidth(Integer value) { SetAndRepaint(FOutlineWidth, value); }
    TColor GetFocusColor() const { return FFocusColor; }
    void SetFocusColor(TColor value) { SetAndRepaint(FFocusColor, value); }
    TMvRockerState GetState() const { return FState; }
    void SetState(TMvRockerState value) { SetAndRepaint(FState, value); }
    TMvRockerStyle GetStyle() const { return FStyle; }
    void SetStyle(TMvRockerStyle value);

    // The state a press at (x, y) selects.
    TMvRockerState NewState(int x, int y) const;
    // The heights of the four bands for the current state in an image of height h.
    std::array<int, 4> BandHeights(int h) const;
    void DrawSwitch(TCanvas* canvas);

    TNotifyEvent OnUpperClick;
    TNotifyEvent OnLowerClick;

protected:
    virtual void UpperClick();
    virtual void LowerClick();
    void Paint() override;
    void MouseEnter() override;
    void MouseLeave() override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    void CMFocusChanged(TMessage& message) override;

private:

    TMvByteInt FDepth = 2;
    TColor FShadowColor = clBtnShadow;
    TColor FShadowLightColor = clBtnFace;
    TColor FHighlightColor = clBtnHighlight;
    TColor FOutlineColor = clBlack;
    Integer FOutlineWidth = 1;
    TColor FFocusColor = clBlue;
    TMvRockerState FState = Mvrocker::stNone;
    TMvRockerStyle FStyle = rsButton;
    bool FPressing = false;
    bool FSavedPressing = false;
    // Starts as the state itself: a release without a tracked press restores nothing stale.
    TMvRockerState FPreviousState = Mvrocker::stNone;
    bool FPressBegan = false;
    TRect FImageRect;
};
