// The wheel: a rotary knob whose handle sits on a circle around the face's centre and points at the
// position; dragging with the left button turns it.
#pragma once

#include "controls/instruments/Mvcontrols.h"

#include <memory>

class TMvWheel : public TMvGraphicImageControl {
public:
    explicit TMvWheel(TComponent* owner);
    ~TMvWheel() override;
    // The published properties in the component stream.
    void DefineProperties(TFiler* filer) override;
    // The face read while loading gives the control its size now.
    void Loaded() override;

    Integer GetMaxValue() const { return FMaxValue; }
    // Below MinValue raises EMvException "Value out of range." (not while loading).
    void SetMaxValue(Integer value);
    Integer GetMinValue() const { return FMinValue; }
    void SetMinValue(Integer value);
    Integer GetPosition() const { return FPosition; }
    void SetPosition(Integer value);
    TBitmap* GetBackImage() const { return FBackImage.get(); }
    // A bitmap is copied; none loads the built-in face again.
    void SetBackImage(TBitmap* value);
    TBitmap* GetHandleImage() const { return FHandleImage.get(); }
    void SetHandleImage(TBitmap* value);
    Integer GetBaseAngle() const { return FBaseAngle; }
    void SetBaseAngle(Integer value);
    TMvIntMax GetRadius() const { return FRadius; }
    void SetRadius(TMvIntMax value);

    int GetPercentDone() const;
    // Where the handle's centre is drawn now.
    TPoint HandleCentre() const;
    void UpdatePosition(int x, int y);
    void SetBounds(int left, int top, int width, int height) override;

    TNotifyEvent OnChange;

protected:
    virtual void LoadBackImage();
    virtual void LoadHandleImage();
    virtual void Changed();
    void Paint() override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;

private:
    void BackImageChanged(TObject* sender);
    void HandleImageChanged(TObject* sender);

    Integer FMaxValue = 100;
    Integer FMinValue = 0;
    Integer FPosition = 0;
    std::unique_ptr<TBitmap> FBackImage;
    std::unique_ptr<TBitmap> FHandleImage;
    Integer FBaseAngle = 0;
    TMvIntMax FRadius = 40;
    bool FDragging = false;
};
