// The grid's spin editor: an edit with a pair of arrow buttons that steps an integer, a float, a date or
// a time (the field under the caret), its button pair and the speed button that repeats its click while
// it is held down.
#pragma once

#include "framework/controls/Buttons.h"
#include "framework/controls/Mask.h"

class TTimer;

enum TSpinDirection { spVertical, spHorizontal };
enum TSgSpinType { sptNormal, sptFloat, sptDate, sptTime };
enum TEditAlign { eaLeft, eaRight, eaCenter };
enum TButtonDirection { bdLeft, bdRight, bdUp, bdDown };
// The instrument library's spinner has a button state of the same name; the unit name tells them apart.
namespace Sgspin {
enum TTimeBtnStateFlag { tbFocusRect, tbAllowTimer };
using TTimeBtnState = TSet<TTimeBtnStateFlag>;
}  // namespace Sgspin

// A speed button that, with tbAllowTimer, clicks again 400 ms after the press and then every 100 ms
// while it stays pressed; it draws the arrow of its direction.
class TGxTimerSpeedButton : public TSpeedButton {
public:
    explicit TGxTimerSpeedButton(TComponent* owner);
    ~TGxTimerSpeedButton() override;

    Sgspin::TTimeBtnState GetTimeBtnState() const { return FTimeBtnState; }
    void SetTimeBtnState(Sgspin::TTimeBtnState value);
    TButtonDirection GetButtonDirection() const { return FButtonDirection; }
    void SetButtonDirection(TButtonDirection value);
    bool GetIsWinXP() const { return FIsWinXP; }
    void SetIsWinXP(bool value);
    bool GetHasMouse() const { return FHasMouse; }
    // The repeat timer; nullptr until the first press.
    TTimer* GetRepeatTimer() const { return FRepeatTimer; }

protected:
    void Paint() override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    void CMMouseEnter(TMessage& message) override;
    void CMMouseLeave(TMessage& message) override;

private:
    void TimerExpired(TObject* sender);
    Sgspin::TTimeBtnState FTimeBtnState;
    TButtonDirection FButtonDirection = bdUp;
    TTimer* FRepeatTimer = nullptr;
    bool FHasMouse = false;
    bool FIsWinXP = false;
};

// The pair of arrow buttons: up above down, or down left of up.
class TSgSpinButton : public TWinControl {
public:
    explicit TSgSpinButton(TComponent* owner);

    TSpinDirection GetDirection() const { return FDirection; }
    void SetDirection(TSpinDirection value);
    bool GetIsWinXP() const { return FIsWinXP; }
    void SetIsWinXP(bool value);
    // nullptr loads the default arrow.
    TBitmap* GetUpGlyph() const;
    void SetUpGlyph(TBitmap* value);
    TBitmap* GetDownGlyph() const;
    void SetDownGlyph(TBitmap* value);
    int GetUpNumGlyphs() const;
    void SetUpNumGlyphs(int value);
    int GetDownNumGlyphs() const;
    void SetDownNumGlyphs(int value);
    TWinControl* GetFocusControl() const { return FFocusControl; }
    void SetFocusControl(TWinControl* value);
    TGxTimerSpeedButton* GetUpButton() const { return FUpButton; }
    TGxTimerSpeedButton* GetDownButton() const { return FDownButton; }
    TGxTimerSpeedButton* GetFocusedButton() const { return FFocusedButton; }
    void SetBounds(int left, int top, int width, int height) override;
    void Notification(TComponent* component, TOperation operation) override;

    TNotifyEvent OnUpClick;
    TNotifyEvent OnDownClick;

protected:
    void Loaded() override;
    void KeyDown(Word& key, TShiftState shift) override;
    void WMGetDlgCode(TMessage& message) override;
    void WMSetFocus(TWMSetFocus& message) override;
    void WMKillFocus(TWMKillFocus& message) override;
    void WMSize(TWMSize& message) override;

private:
    TGxTimerSpeedButton* CreateButton();
    void BtnClick(TObject* sender);
    void BtnMouseDown(TObject* sender, TMouseButton button, TShiftState shift, int x, int y);
    void SetFocusBtn(TGxTimerSpeedButton* button);
    void FitSize(int& width, int& height);

    TGxTimerSpeedButton* FUpButton = nullptr;
    TGxTimerSpeedButton* FDownButton = nullptr;
    TGxTimerSpeedButton* FFocusedButton = nullptr;
    TWinControl* FFocusControl = nullptr;
    TSpinDirection FDirection = spVertical;
    bool FIsWinXP = false;
};

// A masked edit with an embedded TSgSpinButton. Integer and float values live in the text only; a pair
// of bounds with equal values means no bound.
class TSgSpinEdit : public TCustomMaskEdit {
public:
    explicit TSgSpinEdit(TComponent* owner);
    ~TSgSpinEdit() override;

    int GetValue() const;
    void SetValue(int value);
    double GetFloatValue() const;
    void SetFloatValue(double value);
    TDateTime GetDateValue() const;
    void SetDateValue(TDateTime value);
    TDateTime GetTimeValue() const;
    void SetTimeValue(TDateTime value);

    TSgSpinType GetSpinType() const { return FSpinType; }
    void SetSpinType(TSgSpinType value);
    int GetPrecision() const { return FPrecision; }
    void SetPrecision(int value);
    TSpinDirection GetDirection() const;
    void SetDirection(TSpinDirection value);
    TEditAlign GetEditAlign() const { return FEditAlign; }
    void SetEditAlign(TEditAlign value);
    bool GetEditorEnabled() const { return FEditorEnabled; }
    void SetEditorEnabled(bool value) { FEditorEnabled = value; }
    bool GetReturnIsTab() const { return FReturnIsTab; }
    void SetReturnIsTab(bool value) { FReturnIsTab = value; }
    bool GetExcelStyleDecimalSeparator() const { return FExcelStyleDecimalSeparator; }
    void SetExcelStyleDecimalSeparator(bool value) { FExcelStyleDecimalSeparator = value; }
    bool GetSpinFlat() const { return FSpinFlat; }
    void SetSpinFlat(bool value);
    bool GetSpinTransparent() const { return FSpinTransparent; }
    void SetSpinTransparent(bool value);
    bool GetIsWinXP() const { return FIsWinXP; }
    void SetIsWinXP(bool value);

    int GetIncrement() const { return FIncrement; }
    void SetIncrement(int value) { FIncrement = value; }
    double GetIncrementFloat() const { return FIncrementFloat; }
    void SetIncrementFloat(double value) { FIncrementFloat = value; }
    int GetMinValue() const { return FMinValue; }
    void SetMinValue(int value) { FMinValue = value; }
    int GetMaxValue() const { return FMaxValue; }
    void SetMaxValue(int value) { FMaxValue = value; }
    double GetMinFloatValue() const { return FMinFloatValue; }
    void SetMinFloatValue(double value) { FMinFloatValue = value; }
    double GetMaxFloatValue() const { return FMaxFloatValue; }
    void SetMaxFloatValue(double value) { FMaxFloatValue = value; }
    TDateTime GetMinDateValue() const { return FMinDateValue; }
    void SetMinDateValue(TDateTime value) { FMinDateValue = value; }
    TDateTime GetMaxDateValue() const { return FMaxDateValue; }
    void SetMaxDateValue(TDateTime value) { FMaxDateValue = value; }

    TSgSpinButton* GetButton() const { return FButton; }
    // The smallest height that shows the font: the font's text height, a quarter of the smaller of it
    // and the system font's, and the borders.
    int GetMinHeight() const;

    int CheckValue(int value) const;
    double CheckFloatValue(double value) const;
    TDateTime CheckDateValue(TDateTime value) const;

    // What the buttons and the arrow keys call.
    virtual void UpClick(TObject* sender);
    virtual void DownClick(TObject* sender);
    // The character filter of typed keys.
    virtual bool IsValidChar(WideChar key);

protected:
    void Loaded() override;
    void CreateParams(TCreateParams& params) override;
    void CreateWnd() override;
    void Dispatch(TMessage& message) override;
    void KeyDown(Word& key, TShiftState shift) override;
    void KeyPress(WideChar& key) override;
    void WMKeyDown(TWMKey& message) override;
    void WMChar(TWMKey& message) override;
    void WMSize(TWMSize& message) override;
    void CMEnter(TMessage& message) override;
    void CMExit(TMessage& message) override;

private:
    void Step(int sign);
    void SetEditRect();
    void PlaceButton();
    void SetTextKeepCaret(const AnsiString& text);

    TSgSpinButton* FButton = nullptr;
    TSgSpinType FSpinType = sptNormal;
    int FPrecision = 0;
    TEditAlign FEditAlign = eaLeft;
    bool FEditorEnabled = true;
    bool FReturnIsTab = false;
    bool FExcelStyleDecimalSeparator = false;
    bool FSpinFlat = false;
    bool FSpinTransparent = false;
    bool FIsWinXP = false;
    int FIncrement = 1;
    double FIncrementFloat = 0.1;
    int FMinValue = 0;
    int FMaxValue = 100;
    double FMinFloatValue = 0.0;
    double FMaxFloatValue = 100.0;
    TDateTime FMinDateValue = 0;
    TDateTime FMaxDateValue = 0;
    TDateTime FDateValue = 0;
    TDateTime FTimeValue = 0;
};

// The spin edit with its edit mask in use.
class TGxMaskSpinEdit : public TSgSpinEdit {
public:
    using TSgSpinEdit::TSgSpinEdit;
};
