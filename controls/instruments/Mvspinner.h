// Spin buttons: one arrow button in its palette's colours, a button that repeats its click while held,
// and the spinner, a windowed pair of them with keyboard operation and a focus frame.
#pragma once

#include "controls/instruments/Mvclasses.h"
#include "controls/instruments/Mvcontrols.h"
#include "controls/instruments/Mvthreads.h"
#include "framework/graphics/ImgList.h"

#include <memory>
#include <vector>

enum TMvSpinButtonType : Byte { stUp, stDown, stLeft, stRight };
enum TTimeBtnStateItem : Byte { tbFocusRect, tbAllowTimer };
using TTimeBtnState = TSet<TTimeBtnStateItem>;

class TMvSpinButton : public TMvGraphicControl {
public:
    explicit TMvSpinButton(TComponent* owner);
    ~TMvSpinButton() override;

    TMvSpinButtonType GetBtnType() const { return FBtnType; }
    void SetBtnType(TMvSpinButtonType value);
    TMvPalette* GetPalette() const { return FPalette.get(); }
    void SetPalette(TMvPalette* value) { FPalette->Assign(value); }
    bool GetPressed() const { return FPressed; }
    // The image the next paint shows: 0 disabled, 1 normal, 2 pressed.
    int ImageIndex() const;
    TRect ImageRect() const;
    // A point lies on the arrow: inside the image and on an opaque pixel of its frame-0 mask.
    bool InControl(int x, int y) const;
    // Fires OnClick.
    void DoClick() { TMvGraphicControl::Click(); }

protected:
    virtual void LoadBitmaps();
    void Paint() override;
    void Click() override {}
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;

private:
    void PaletteModified(TObject* sender);

    TMvSpinButtonType FBtnType = stUp;
    std::unique_ptr<TMvPalette> FPalette;
    std::unique_ptr<TImageList> FImages;
    std::unique_ptr<TBitmap> FMask;
    bool FPressed = false;
};

class TMvTimerSpinButton : public TMvSpinButton {
public:
    explicit TMvTimerSpinButton(TComponent* owner);
    ~TMvTimerSpinButton() override;

    TTimeBtnState GetTimeBtnState() const { return FTimeBtnState; }
    void SetTimeBtnState(TTimeBtnState value);
    TMvTimer* GetRepeatTimer() const { return FRepeatTimer.get(); }

protected:
    void Paint() override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;

private:
    void TimerExpired(TObject* sender);

    TTimeBtnState FTimeBtnState;
    std::unique_ptr<TMvTimer> FRepeatTimer;
};

class TMvSpinner : public TWinControl {
public:
    explicit TMvSpinner(TComponent* owner);
    ~TMvSpinner() override;
    // The published properties in the component stream.
    void DefineProperties(TFiler* filer) override;
    void Loaded() override;

    TWinControl* GetFocusControl() const { return FFocusControl; }
    void SetFocusControl(TWinControl* value);
    TMvOrientation GetOrientation() const { return FOrientation; }
    void SetOrientation(TMvOrientation value);
    TMvPalette* GetPalette() const { return FPalette.get(); }
    void SetPalette(TMvPalette* value) { FPalette->Assign(value); }
    void SetBounds(int left, int top, int width, int height) override;

    TMvTimerSpinButton* GetUpButton() const { return FUpButton; }
    TMvTimerSpinButton* GetDownButton() const { return FDownButton; }
    TMvTimerSpinButton* GetFocusedButton() const { return FFocusedButton; }

    TNotifyEvent OnUpClick;
    TNotifyEvent OnDownClick;

protected:
    void Notification(TComponent* component, TOperation operation) override;
    void KeyDown(Word& key, TShiftState shift) override;
    void WMSize(TWMSize& message) override;
    void WMSetFocus(TWMSetFocus& message) override;
    void WMKillFocus(TWMKillFocus& message) override;
    void WMGetDlgCode(TMessage& message) override;
    void CMEnabledChanged(TMessage& message) override;
    void CMSysColorChange(TMessage& message) override;

private:
    TMvTimerSpinButton* CreateButton(TMvSpinButtonType type);
    void BtnClick(TObject* sender);
    void BtnMouseDown(TObject* sender, TMouseButton button);
    void SetFocusBtn(TMvTimerSpinButton* button);
    void ChangeSize(int& width, int& height);
    void PaletteModified(TObject* sender);
    void ApplySize();
    // A button replaced by a turn leaves at once but is freed only once the event loop runs again: the
    // turn may come from the button's own click, with its mouse or timer handling still on the stack.
    void RetireButton(TMvTimerSpinButton* button);

    TWinControl* FFocusControl = nullptr;
    TMvOrientation FOrientation = voVertical;
    std::unique_ptr<TMvPalette> FPalette;
    TMvTimerSpinButton* FUpButton = nullptr;
    TMvTimerSpinButton* FDownButton = nullptr;
    TMvTimerSpinButton* FFocusedButton = nullptr;
    std::vector<std::unique_ptr<TMvTimerSpinButton>> FRetiredButtons;
};
