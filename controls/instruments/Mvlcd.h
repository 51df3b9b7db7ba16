// Numbers and a clock in bitmap liquid-crystal digits. TMvCustomNum shows an integer in a fixed number
// of digit cells (with a sign cell once Min is negative); TMvClock shows hours, minutes and optionally
// seconds with blinking separators and AM/PM, ticked by a TMvTimer. Both recolour the program's digit
// pictures with their palette.
#pragma once

#include "controls/instruments/Mvclasses.h"
#include "controls/instruments/Mvcontrols.h"
#include "controls/instruments/Mvthreads.h"

#include <memory>
#include <optional>

enum TMvNumStyle : Byte { ns13x24, ns11x20, ns7x13, ns12x17, ns5x7 };
enum TMvNumAlignment : Byte { naLeftJustify, naCenter, naRightJustify };
using TMvNumDigits = Byte;   // 1 .. 16
enum TMvClockType : Byte { ctRealTime, ctElapsed, ctCustom };
enum TMvTimeZone : Byte { tzPM, tzAM, tzNone };

class TMvCustomNum : public TMvGraphicImageControl {
public:
    explicit TMvCustomNum(TComponent* owner);
    ~TMvCustomNum() override;
    // A value read from the stream is set once the stored range is in place; an auto-sizing number or
    // clock takes the size of what was read.
    void Loaded() override;

    Integer GetValue() const { return FValue; }
    void SetValue(Integer value);
    TMvNumDigits GetDigits() const { return FDigits; }
    // 1 to 16 cells; other counts are ignored.
    void SetDigits(TMvNumDigits value);
    Integer GetMax() const { return FMax; }
    void SetMax(Integer value);
    Integer GetMin() const { return FMin; }
    void SetMin(Integer value);
    Integer GetSpacing() const { return FSpacing; }
    void SetSpacing(Integer value);
    TMvNumStyle GetStyle() const { return FStyle; }
    void SetStyle(TMvNumStyle value);
    bool GetLeadingZero() const { return FLeadingZero; }
    void SetLeadingZero(bool value);
    TMvPalette* GetPalette() const { return FPalette.get(); }
    void SetPalette(TMvPalette* value) { FPalette->Assign(value); }
    TMvNumAlignment GetAlignment() const { return FAlignment; }
    void SetAlignment(TMvNumAlignment value);
    bool GetZeroBlank() const { return FZeroBlank; }
    void SetZeroBlank(bool value);
    bool GetSigned() const { return FSigned; }

    int GetDigitWidth() const { return FDigitWidth; }
    int GetDigitHeight() const { return FDigitHeight; }
    TBitmap* GetDigitBitmap() const { return FDigitBitmap.get(); }
    // The width of the number's cells and spacings (64 bits: any spacing), and the width the control
    // takes when it sizes itself (within the int range).
    Int64 TotalWidth() const;
    virtual int DisplayWidth() const;
    bool CanAutoSize(int& newWidth, int& newHeight) override;

    // The cells a number paint draws, left to right: 0-9 a digit, 10 a blank digit, 11 an unlit minus,
    // 12 a lit minus.
    std::vector<int> NumberCells() const;

    TNotifyEvent OnChange;

protected:
    void Paint() override;
    virtual void LoadBitmaps();
    virtual void Change();
    void CMSysColorChange(TMessage& message) override;
    // Copies cell number cell of the digit strip to (x, y) of the off-screen canvas, black left out.
    void DrawNum(int cell, int x, int y);
    // Loads a named picture and recolours its two greys with the palette.
    void LoadRecoloured(TBitmap* bitmap, const char* name);
    // The value read while loading: it comes before the range in the stream, so it meets the stored range
    // (in Loaded) rather than the one the control had before.
    std::optional<Integer> FStreamedValue;

private:
    void PaletteModified(TObject* sender);

    Integer FValue = 0;
    TMvNumDigits FDigits = 4;
    Integer FMax = 9999;
    Integer FMin = 0;
    Integer FSpacing = 2;
    TMvNumStyle FStyle = ns13x24;
    bool FLeadingZero = false;
    std::unique_ptr<TMvPalette> FPalette;
    TMvNumAlignment FAlignment = naCenter;
    bool FZeroBlank = false;
    std::unique_ptr<TBitmap> FDigitBitmap;
    int FDigitWidth = 0;
    int FDigitHeight = 0;
    bool FSigned = false;
};

class TMvNum : public TMvCustomNum {
public:
    explicit TMvNum(TComponent* owner) : TMvCustomNum(owner) {}
    // The published properties in the component stream.
    void DefineProperties(TFiler* filer) override;
};

class TMvClock : public TMvCustomNum {
public:
    explicit TMvClock(TComponent* owner);
    ~TMvClock() override;
    // The published properties in the component stream.
    void DefineProperties(TFiler* filer) override;
    void Loaded() override;

    bool GetThreaded() const { return FTimer->GetTimerType() == ttThread; }
    void SetThreaded(bool value) { FTimer->SetTimerType(value ? ttThread : ttSystem); }
    TMvHoursInt GetHours() const { return FHours; }
    // 0 to 23; other values are ignored.
    void SetHours(TMvHoursInt value);
    TMvMinutesInt GetMinutes() const { return FMinutes; }
    void SetMinutes(TMvMinutesInt value);
    TMvSecondsInt GetSeconds() const { return FSeconds; }
    void SetSeconds(TMvSecondsInt value);
    TMvClockType GetClockType() const { return FClockType; }
    void SetClockType(TMvClockType value);
    bool GetActive() const { return FActive; }
    void SetActive(bool value);
    bool GetShowSeconds() const { return FShowSeconds; }
    void SetShowSeconds(bool value);
    bool GetBlink() const { return FBlink; }
    void SetBlink(bool value);
    bool GetHours24() const { return FHours24; }
    void SetHours24(bool value) { FHours24 = value; }
    bool GetShowTimeZone() const { return FShowTimeZone; }
    void SetShowTimeZone(bool value);

    bool GetSeparatorPhase() const { return FSeparatorPhase; }
    // Whether this paint draws the separators.
    bool SeparatorsShown() const;
    // The zone the AM/PM cell shows: tzNone when it is not drawn.
    TMvTimeZone TimeZoneShown() const;
    // "hh:mm" or "hh:mm:ss" as drawn.
    AnsiString ClockText() const;
    TMvTimer* GetTimer() const { return FTimer.get(); }
    int DisplayWidth() const override;

    // One tick of the clock (the timer calls it on the UI thread).
    void OnTimerEvent(TObject* sender);

    TMvHoursChangeEvent OnHoursChanged;
    TMvMinutesChangeEvent OnMinutesChanged;
    TMvSecondsChangeEvent OnSecondsChanged;

protected:
    void Paint() override;
    void LoadBitmaps() override;
    virtual void HoursChanged();
    virtual void MinutesChanged();
    virtual void SecondsChanged();

private:
    TMvHoursInt FHours = 0;
    TMvMinutesInt FMinutes = 0;
    TMvSecondsInt FSeconds = 0;
    TMvClockType FClockType = ctRealTime;
    bool FActive = false;
    bool FShowSeconds = false;
    bool FBlink = false;
    bool FSeparatorPhase = false;
    bool FHours24 = true;
    bool FShowTimeZone = false;
    Byte FRawHour = 0;
    std::unique_ptr<TMvTimer> FTimer;
    TDateTime FStartTime = 0;
    std::unique_ptr<TBitmap> FSeparatorBitmap;
    std::unique_ptr<TBitmap> FAmPmBitmap;
};
