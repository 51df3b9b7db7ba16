// The blinking lamp: a bevelled signal lamp (rectangle, square, ellipse, circle or their rounded kin),
// lit or unlit, that blinks by itself on a window timer. The unlit lamp is the lit colour darkened.
#pragma once

#include "framework/controls/Controls.h"
#include "framework/controls/StdExtCtrls.h"

class TBlinker : public TCustomControl {
public:
    explicit TBlinker(TComponent* owner);
    ~TBlinker() override;
    // The published properties in the component stream.
    void DefineProperties(TFiler* filer) override;

    // Steady lit or unlit; each does nothing when the lamp is already so.
    void On();
    void Off();
    // n state changes per second (at most 1000); a count of 0 or less is ignored.
    void Frekvency(int n);

    bool GetBlink() const { return FBlink; }
    void SetBlink(bool value);
    TShapeType GetShape() const { return FShape; }
    void SetShape(TShapeType value);
    TColor GetOnColor() const { return FOnColor; }
    void SetOnColor(TColor value);
    TColor GetOffColor() const { return FOffColor; }
    void SetOffColor(TColor value);
    Integer GetPeriod() const { return FPeriod; }
    // Milliseconds between two state changes; below 1 ms counts as 1 ms.
    void SetPeriod(Integer value);

    bool GetLit() const { return FLit; }
    // The state drawn now.
    bool GetShown() const { return FShown; }
    // The colour the face has in the drawn state.
    TColor FaceColor() const;
    // The square or circle's centred square, or the whole control for the other shapes.
    TRect LampRect() const;

protected:
    void Paint() override;
    // A new window (the lamp moved to another parent, or its window was re-created) takes the blinking
    // timer over from the old one.
    void CreateWnd() override;
    void WndProc(TMessage& message) override;
    void WMTimer(TWMTimer& message) override;

private:
    void StartTimer();
    void StopTimer();

    bool FBlink = false;
    bool FLit = false;
    bool FShown = false;
    TShapeType FShape = stRectangle;
    Integer FPeriod = 500;
    TColor FOnColor = static_cast<TColor>(0x0000FFFF);
    TColor FOffColor = clBtnFace;
    Integer FTimerId = 1;
};
