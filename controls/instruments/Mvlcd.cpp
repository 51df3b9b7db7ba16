// LCD numbers and clock (see Mvlcd.h).

#include "controls/instruments/Mvlcd.h"

#include "controls/instruments/MvStreaming.h"
#include "controls/instruments/Mvresources.h"
#include "controls/instruments/Mvsysutils.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdlib>

namespace {

// Shows integers and times by copying cells from picture strips that are recoloured with a
// palette. A number turns its value into a list of cell numbers and copies those cells to the
// off-screen canvas. The clock reuses the digit strip and adds separators and an AM/PM cell; its
// timer tick decodes the time into fields, asks for a repaint where needed and then raises the
// change events. Cell sizes come from the loaded pictures, so a new style loads its pictures
// before the bounds are updated. While a stream is read, value and range are applied in an order
// that keeps the range checks from rejecting stored settings.
struct TLcdPictures {
    // A strip of CellsPerStrip cells of equal width: the digits 0 to 9, a blank, an unlit minus
    // and a lit minus.
    const char* Digits;
    const char* Separator;
    // Two cells of equal width, PM on the left and AM on the right.
    const char* AmPm;
};

// Indexed by TMvNumStyle, so the entries keep its order. A new style also needs a name in
// NumStyleNames and a higher limit in SetStyle.
constexpr std::array<TLcdPictures, 5> PicturesOfStyle{{
    {"NUM13x24", "CLOCKSEP1", "AMPM13x24"},
    {"NUM11x20", "CLOCKSEP2", "AMPM11x20"},
    {"NUM7x13", "CLOCKSEP3", "AMPM7x13"},
    {"NUM12x17", "CLOCKSEP4", "AMPM12x17"},
    {"NUM5x7", "CLOCKSEP5", "AMPM5x7"},
}};

// The greys the pictures are drawn in, recoloured with the palette's Low and High.
constexpr TColor PictureUnlit = static_cast<TColor>(0x808080);
constexpr TColor PictureLit = static_cast<TColor>(0xC0C0C0);

// A digit's value doubles as its cell number, which is why the special cells begin at 10.
constexpr int BlankCell = 10;
constexpr int UnlitMinusCell = 11;
constexpr int LitMinusCell = 12;
constexpr int CellsPerStrip = 13;

}  // namespace

// --- TMvCustomNum ---

TMvCustomNum::TMvCustomNum(TComponent* owner)
    : TMvGraphicImageControl(owner),
      FPalette(std::make_unique<TMvPalette>()),
      FDigitBitmap(std::make_unique<TBitmap>())
{
    SetControlStyle(GetControlStyle() + csOpaque + csReplicatable);
    SetBounds(0, 0, 100, 26);
    SetParentColor(false);
    SetColor(clBlack);
    FPalette->OnChange = [this](TObject* sender) { PaletteModified(sender); };
    // A virtual call from a constructor does not reach a derived class, so TMvClock calls its own
    // LoadBitmaps again in its constructor.
    TMvCustomNum::LoadBitmaps();
}

TMvCustomNum::~TMvCustomNum()
{
    // Members are destroyed in reverse order, the digit bitmap before the palette. Without this, a
    // late palette change would recolour a bitmap that is gone.
    FPalette->OnChange = nullptr;
}

void TMvCustomNum::SetValue(Integer value)
{
    // Limiting comes before the comparison, so a value that ends up equal to the current one
    // neither repaints nor raises OnChange. With 9999 shown as the maximum, setting 12000 does
    // nothing.
    AdjustRange(value, FMin, FMax);
    if (value == FValue)
        return;
    FValue = value;
    UpdateControlCanvas();
    Change();
}

void TMvCustomNum::SetDigits(TMvNumDigits value)
{
    if (value == FDigits || value < 1 || value > 16)
        return;
    FDigits = value;
    UpdateControlBounds();
}

void TMvCustomNum::SetMax(Integer value)
{
    // Together with the test in SetMin this keeps FMin strictly below FMax; a maximum that would
    // break the rule is ignored.
    if (value == FMax || value <= FMin)
        return;
    FMax = value;
    UpdateControlCanvas();
}

void TMvCustomNum::SetMin(Integer value)
{
    if (value == FMin || value >= FMax)
        return;
    FMin = value;
    // A negative minimum brings in the sign cell, which TotalWidth counts and NumberCells puts
    // first, even while the value is positive.
    FSigned = value < 0;
    UpdateControlCanvas();
}

void TMvCustomNum::SetSpacing(Integer value)
{
    if (value == FSpacing)
        return;
    FSpacing = value;
    UpdateControlBounds();
}

void TMvCustomNum::SetStyle(TMvNumStyle value)
{
    // The style indexes PicturesOfStyle, so a value past the last one must not get through.
    if (value == FStyle || value > ns5x7)
        return;
    FStyle = value;
    // Loading comes first because the new bounds depend on the new digit size.
    LoadBitmaps();
    UpdateControlBounds();
}

void TMvCustomNum::SetLeadingZero(bool value)
{
    if (value == FLeadingZero)
        return;
    FLeadingZero = value;
    UpdateControlCanvas();
}

void TMvCustomNum::SetAlignment(TMvNumAlignment value)
{
    if (value == FAlignment)
        return;
    FAlignment = value;
    UpdateControlCanvas();
}

void TMvCustomNum::SetZeroBlank(bool value)
{
    if (value == FZeroBlank)
        return;
    FZeroBlank = value;
    UpdateControlCanvas();
}

void TMvCustomNum::PaletteModified(TObject*)
{
    // Recolouring replaced the greys in the loaded pictures, so a changed palette has to start
    // again from the resources.
    LoadBitmaps();
    UpdateControlCanvas();
}

void TMvCustomNum::CMSysColorChange(TMessage& message)
{
    TMvGraphicImageControl::CMSysColorChange(message);
    // The call is virtual, so a clock renews its separator and AM/PM pictures here as well.
    LoadBitmaps();
}

void TMvCustomNum::Change()
{
    if (OnChange)
        OnChange(this);
}

void TMvCustomNum::LoadRecoloured(TBitmap* bitmap, const char* name)
{
    RegisterMvResources();
    bitmap->LoadFromResourceName(0, name);
    FPalette->ToBMP(bitmap, PictureUnlit, PictureLit);
}

void TMvCustomNum::LoadBitmaps()
{
    LoadRecoloured(FDigitBitmap.get(), PicturesOfStyle[FStyle].Digits);
    // A strip 169 pixels wide gives cells of 13 pixels.
    FDigitWidth = FDigitBitmap->GetWidth() / CellsPerStrip;
    FDigitHeight = FDigitBitmap->GetHeight();
}

// Spacings lie between cells, so there is one fewer of them. Four digits of 13 pixels with spacing
// 2 take 4 * 13 + 3 * 2 = 58, and a sign cell makes that 73.
Int64 TMvCustomNum::TotalWidth() const
{
    // In 64 bits: a spacing anywhere in the int range times the cells does not overflow.
    const Int64 cells = FDigits + (FSigned ? 1 : 0);
    return cells * FDigitWidth + (cells - 1) * static_cast<Int64>(FSpacing);
}

// A negative spacing can push the total below zero, which becomes 0 here. TMvCustomNum::Paint
// places the number by the unlimited total instead.
int TMvCustomNum::DisplayWidth() const
{
    return static_cast<int>(std::clamp<Int64>(TotalWidth(), 0, INT_MAX));
}

bool TMvCustomNum::CanAutoSize(int& newWidth, int& newHeight)
{
    // A spacing near INT_MAX asks for more than can be painted.
    const TSize size = DrawableSize(DisplayWidth(), FDigitHeight);
    const TAlign align = GetAlign();
    if (align == alNone || align == alLeft || align == alRight)
        newWidth = size.cx;
    if (align == alNone || align == alTop || align == alBottom)
        newHeight = size.cy;
    return true;
}

// With a negative minimum and 4 digits, -42 gives 12, 10, 10, 4, 2; with leading zeros it gives
// 12, 0, 0, 4, 2.
std::vector<int> TMvCustomNum::NumberCells() const
{
    std::vector<int> cells;
    if (FSigned)
        cells.push_back(FValue < 0 ? LitMinusCell : UnlitMinusCell);
    // The magnitude in 64 bits: the smallest integer has no positive counterpart in 32.
    AnsiString text = FValue == 0 && FZeroBlank ? AnsiString() : IntToStr(std::llabs(static_cast<Int64>(FValue)));
    // A blanked zero arrives as empty text, so without leading zeros it becomes FDigits blank
    // cells.
    if (text.size() < FDigits)
        text.insert(0, FDigits - text.size(), FLeadingZero ? '0' : ' ');
    for (char c : text)
        cells.push_back(c == ' ' ? BlankCell : c - '0');
    return cells;
}

void TMvCustomNum::DrawNum(int cell, int x, int y)
{
    // The cell number picks the column of the strip: with 13-pixel cells, cell 12 is copied from x
    // = 156.
    DrawBitmap(GetBitmapCanvas(), Bounds(x, y, FDigitWidth, FDigitHeight), FDigitBitmap.get(),
               Bounds(cell * FDigitWidth, 0, FDigitWidth, FDigitHeight), true, clBlack);
}

void TMvCustomNum::Paint()
{
    ClearBitmapCanvas();
    const Int64 total = TotalWidth();
    Int64 x = 0;
    // A client width of 100 and a total of 58 start the number at 42 when right-justified and at
    // 21 when centred. A number wider than the control gets a negative start.
    if (FAlignment == naRightJustify)
        x = GetClientWidth() - total;
    else if (FAlignment == naCenter)
        x = (GetClientWidth() - total) / 2;
    const int y = (GetHeight() - FDigitHeight) / 2;
    for (int cell : NumberCells()) {
        // A cell that starts beyond the reach of the canvas's coordinates cannot show.
        if (x > INT_MIN / 2 && x < INT_MAX / 2)
            DrawNum(cell, static_cast<int>(x), y);
        // Skipped cells advance x too, in 64 bits, so the test above stays right for the cells
        // that follow.
        x += FDigitWidth + static_cast<Int64>(FSpacing);
    }
    TMvGraphicImageControl::Paint();
}

// --- TMvClock ---

TMvClock::TMvClock(TComponent* owner) : TMvCustomNum(owner)
{
    SetWidth(140);
    FTimer = std::make_unique<TMvTimer>(nullptr);
    // The timer is only prepared here, for one tick a second; SetActive starts it.
    FTimer->SetEnabled(false);
    FTimer->SetInterval(1000);
    FTimer->SetTimerType(ttThread);
    FTimer->OnTimer = [this](TObject* sender) { OnTimerEvent(sender); };
    TMvClock::LoadBitmaps();
}

TMvClock::~TMvClock()
{
    // The timer goes first: no tick may reach a half-destroyed clock.
    FTimer.reset();
}

void TMvClock::Loaded()
{
    TMvCustomNum::Loaded();
    // Shows the current time right after loading, without waiting for a tick and even when the
    // clock is not active. In the designer the stored time stays.
    if (FClockType == ctRealTime && !Designing())
        OnTimerEvent(this);
}

void TMvClock::LoadBitmaps()
{
    TMvCustomNum::LoadBitmaps();
    // Created once and then reloaded in place at each style or palette change.
    if (!FSeparatorBitmap) {
        FSeparatorBitmap = std::make_unique<TBitmap>();
        FSeparatorBitmap->SetTransparent(true);
        FAmPmBitmap = std::make_unique<TBitmap>();
    }
    LoadRecoloured(FSeparatorBitmap.get(), PicturesOfStyle[GetStyle()].Separator);
    LoadRecoloured(FAmPmBitmap.get(), PicturesOfStyle[GetStyle()].AmPm);
}

void TMvClock::SetHours(TMvHoursInt value)
{
    if (value == FHours || value < 0 || value > 23)
        return;
    FHours = value;
    UpdateControlCanvas();
    // Raised last, when the getters already return the new hour.
    HoursChanged();
}

void TMvClock::SetMinutes(TMvMinutesInt value)
{
    if (value == FMinutes || value < 0 || value > 59)
        return;
    FMinutes = value;
    UpdateControlCanvas();
    MinutesChanged();
}

void TMvClock::SetSeconds(TMvSecondsInt value)
{
    if (value == FSeconds || value < 0 || value > 59)
        return;
    FSeconds = value;
    UpdateControlCanvas();
    SecondsChanged();
}

void TMvClock::SetClockType(TMvClockType value)
{
    if (value == FClockType || value > ctCustom)
        return;
    FClockType = value;
    // A custom clock is stopped but keeps its time. The other types begin at zero, written
    // straight to the fields so that no change events are raised.
    if (value == ctCustom) {
        if (FActive)
            SetActive(false);
    } else {
        FHours = 0;
        FMinutes = 0;
        FSeconds = 0;
    }
    UpdateControlCanvas();
}

void TMvClock::SetActive(bool value)
{
    // A custom clock shows the time it is given and never runs.
    if (FClockType == ctCustom)
        value = false;
    if (value == FActive)
        return;
    FActive = value;
    FSeparatorPhase = true;
    UpdateControlCanvas();
    // At design time the property changes but the timer stays off.
    if (Designing())
        return;
    // The zero point of an elapsed clock, set before the timer is enabled so that each tick
    // measures from this start. Stopping does not touch it.
    if (value)
        FStartTime = Now();
    FTimer->SetEnabled(value);
}

void TMvClock::SetShowSeconds(bool value)
{
    if (value == FShowSeconds)
        return;
    FShowSeconds = value;
    UpdateControlBounds();
}

void TMvClock::SetBlink(bool value)
{
    if (value == FBlink)
        return;
    FBlink = value;
    FSeparatorPhase = true;
    UpdateControlCanvas();
}

void TMvClock::SetShowTimeZone(bool value)
{
    if (value == FShowTimeZone)
        return;
    FShowTimeZone = value;
    UpdateControlBounds();
}

void TMvClock::HoursChanged()
{
    if (OnHoursChanged)
        OnHoursChanged(this, static_cast<Word>(FHours));
}

void TMvClock::MinutesChanged()
{
    if (OnMinutesChanged)
        OnMinutesChanged(this, static_cast<Word>(FMinutes));
}

void TMvClock::SecondsChanged()
{
    if (OnSecondsChanged)
        OnSecondsChanged(this, static_cast<Word>(FSeconds));
}

// Counts one spacing between neighbouring cells: hh:mm has 5 cells and 4 spacings, hh:mm:ss has 8
// and 7. With 13-pixel digits, 5-pixel separators and spacing 2, the longer form takes 78 + 10 +
// 14 = 102.
int TMvClock::DisplayWidth() const
{
    const int digits = FShowSeconds ? 6 : 4;
    const int separators = FShowSeconds ? 2 : 1;
    const int spacings = FShowSeconds ? 7 : 4;
    Int64 width = Int64(digits) * GetDigitWidth() + Int64(separators) * FSeparatorBitmap->GetWidth() +
                  Int64(spacings) * GetSpacing();
    // Only one of the picture's two cells is drawn, hence half its width, plus the gap before it.
    // The condition must match TimeZoneShown, or the width would disagree with what Paint draws.
    if (FShowTimeZone && FClockType == ctRealTime)
        width += FAmPmBitmap->GetWidth() / 2 + Int64(GetSpacing());
    return static_cast<int>(std::clamp<Int64>(width, 0, INT_MAX));
}

bool TMvClock::SeparatorsShown() const
{
    // Separators are hidden only in the off phase of a blinking clock that is active and not
    // custom.
    return !FActive || FClockType == ctCustom || !FBlink || FSeparatorPhase;
}

TMvTimeZone TMvClock::TimeZoneShown() const
{
    if (!FShowTimeZone || FClockType != ctRealTime)
        return tzNone;
    // Works from the hour as decoded, since FHours may already be folded to 12 hours.
    return FRawHour < 12 ? tzAM : tzPM;
}

// Paint relies on this text holding nothing but digits and colons: it takes a colon as a separator
// and turns other characters into cell numbers. 9 hours and 5 minutes give "09:05".
AnsiString TMvClock::ClockText() const
{
    AnsiString text = Format("%.2d:%.2d", {FHours, FMinutes});
    if (FShowSeconds)
        text += Format(":%.2d", {FSeconds});
    return text;
}

void TMvClock::OnTimerEvent(TObject*)
{
    // The fields are overwritten below, so the old values are kept to tell which events are due.
    const TMvHoursInt oldHours = FHours;
    const TMvMinutesInt oldMinutes = FMinutes;
    const TMvSecondsInt oldSeconds = FSeconds;

    TDateTime t = 0;
    if (FClockType == ctRealTime)
        t = Now();
    else if (FClockType == ctElapsed)
        t = Now() - FStartTime;
    Word hour = 0, minute = 0, second = 0, msec = 0;
    // Only the part of a day is decoded, so an elapsed clock starts again from zero after 24
    // hours.
    DecodeTime(t, hour, minute, second, msec);

    FRawHour = static_cast<Byte>(hour);
    // In 12-hour form midnight and noon both leave a remainder of 0 and show as 12, while 15
    // becomes 3.
    FHours = FHours24 ? hour : (hour % 12 == 0 ? 12 : hour % 12);
    FMinutes = minute;
    FSeconds = second;
    // Turned over at each tick, so a blinking separator is on for one interval and off for the
    // next.
    FSeparatorPhase = !FSeparatorPhase;

    // Blinking changes the picture at each tick and so repaints each time; a change of seconds
    // counts only while they are shown.
    if ((FShowSeconds && FSeconds != oldSeconds) || FBlink || FMinutes != oldMinutes)
        UpdateControlCanvas();
    // The events wait until the whole time is stored, so a handler never reads a new hour with old
    // minutes.
    if (FHours != oldHours)
        HoursChanged();
    if (FMinutes != oldMinutes)
        MinutesChanged();
    if (FSeconds != oldSeconds)
        SecondsChanged();
}

void TMvClock::Paint()
{
    ClearBitmapCanvas();
    TCanvas* canvas = GetBitmapCanvas();
    Int64 x = (GetWidth() - Int64(DisplayWidth())) / 2;
    const int y = (GetHeight() - GetDigitHeight()) / 2;
    const int separatorWidth = FSeparatorBitmap->GetWidth();
    const int separatorHeight = FSeparatorBitmap->GetHeight();
    const bool separators = SeparatorsShown();
    // A cell that starts beyond the reach of the canvas's coordinates (a huge spacing) cannot show.
    auto reachable = [&x] { return x > INT_MIN / 2 && x < INT_MAX / 2; };
    for (char c : ClockText()) {
        if (c == ':') {
            if (separators && reachable())
                DrawBitmap(canvas, Bounds(static_cast<int>(x), y, separatorWidth, separatorHeight), FSeparatorBitmap.get(),
                           Bounds(0, 0, separatorWidth, separatorHeight), true, clBlack);
            // A hidden separator still takes its room, so the digits do not shift while it blinks.
            x += separatorWidth + Int64(GetSpacing());
        } else {
            if (reachable())
                DrawNum(c - '0', static_cast<int>(x), y);
            x += GetDigitWidth() + Int64(GetSpacing());
        }
    }
    const TMvTimeZone zone = TimeZoneShown();
    // The loop has already moved x one spacing past the last digit, which is the extra gap
    // DisplayWidth counts.
    if (zone != tzNone && reachable()) {
        const int cellWidth = FAmPmBitmap->GetWidth() / 2;
        const int height = FAmPmBitmap->GetHeight();
        DrawBitmap(canvas, Bounds(static_cast<int>(x), y, cellWidth, height), FAmPmBitmap.get(),
                   Bounds(zone == tzAM ? cellWidth : 0, 0, cellWidth, height), true, clBlack);
    }
    // The base step ends the paint, so a transparent clock takes a fresh background each time.
    TMvGraphicImageControl::Paint();
}

// --- in the component stream ---

namespace {
// In the order of TMvNumStyle; the number and the clock both stream their style with these names.
constexpr const char* NumStyleNames[] = {"ns13x24", "ns11x20", "ns7x13", "ns12x17", "ns5x7"};
constexpr const char* NumAlignmentNames[] = {"naLeftJustify", "naCenter", "naRightJustify"};
constexpr const char* ClockTypeNames[] = {"ctRealTime", "ctElapsed", "ctCustom"};
}  // namespace

void TMvCustomNum::Loaded()
{
    TMvGraphicImageControl::Loaded();
    // By now the stored range has been read, so SetValue limits the value to that range. The
    // holder is emptied first, so the value is applied once.
    if (FStreamedValue) {
        const Integer value = *FStreamedValue;
        FStreamedValue.reset();
        SetValue(value);
    }
    UpdateControlBounds();
}

void TMvNum::DefineProperties(TFiler* filer)
{
    using T = TMvNum;
    TMvCustomNum::DefineProperties(filer);
    TMvPublished<T> p(filer, this);
    p.Int("Digits", &T::GetDigits, &T::SetDigits, 4);
    // The value comes before its range: while loading it waits for the stored range (see Loaded).
    p.Int("Value", &T::GetValue,
          [](T* num, Integer value) {
              if (num->Loading())
                  num->FStreamedValue = value;
              else
                  num->SetValue(value);
          },
          0);
    p.Int("Spacing", &T::GetSpacing, &T::SetSpacing, 2);
    p.Enum("Style", &T::GetStyle, &T::SetStyle, NumStyleNames, ns13x24);
    p.Bool("LeadingZero", &T::GetLeadingZero, &T::SetLeadingZero, false);
    p.Object("Palette", GetPalette());
    p.Enum("Alignment", &T::GetAlignment, &T::SetAlignment, NumAlignmentNames, naCenter);
    // The maximum comes first: one not above the minimum still held would be ignored, so the minimum makes
    // room for it first (the stored minimum follows and is set as stored).
    p.Int("Max", &T::GetMax,
          [](T* num, Integer value) {
              // Example: a stored range of -500 to -100 read into a number still at 0 to 9999. The
              // maximum -100 first moves the minimum to -101, is then accepted, and the stored
              // minimum -500 follows. The INT_MIN test keeps value - 1 from overflowing.
              if (value <= num->GetMin() && value > INT_MIN)
                  num->SetMin(value - 1);
              num->SetMax(value);
          },
          9999);
    p.Int("Min", &T::GetMin,
          [](T* num, Integer value) {
              // The mirror case: a minimum of 20000 read while the maximum is 9999 first raises
              // the maximum to 20001. The INT_MAX test keeps value + 1 from overflowing.
              if (value >= num->GetMax() && value < INT_MAX)
                  num->SetMax(value + 1);
              num->SetMin(value);
          },
          0);
    p.Bool("ZeroBlank", &T::GetZeroBlank, &T::SetZeroBlank, false);
    p.Bool("Transparent", &T::GetTransparent, &T::SetTransparent, false);
}

void TMvClock::DefineProperties(TFiler* filer)
{
    using T = TMvClock;
    TMvCustomNum::DefineProperties(filer);
    TMvPublished<T> p(filer, this);
    p.Bool("Threaded", &T::GetThreaded, &T::SetThreaded, TMvStored::Always());
    p.Int("Hours", &T::GetHours, &T::SetHours, 0);
    p.Int("Minutes", &T::GetMinutes, &T::SetMinutes, 0);
    p.Int("Seconds", &T::GetSeconds, &T::SetSeconds, 0);
    // Read before Active, because SetActive decides by the clock type whether the clock may run.
    // Switching to ctCustom leaves the hours, minutes and seconds read above as they are.
    p.Enum("ClockType", &T::GetClockType, &T::SetClockType, ClockTypeNames, ctRealTime);
    p.Bool("Active", &T::GetActive, &T::SetActive, false);
    p.Bool("ShowSeconds", &T::GetShowSeconds, &T::SetShowSeconds, false);
    p.Bool("Blink", &T::GetBlink, &T::SetBlink, false);
    p.Bool("Hours24", &T::GetHours24, &T::SetHours24, true);
    p.Bool("ShowTimeZone", &T::GetShowTimeZone, &T::SetShowTimeZone, false);
    p.Bool("Transparent", &T::GetTransparent, &T::SetTransparent, false);
    p.Object("Palette", GetPalette());
    p.Int("Spacing", &T::GetSpacing, &T::SetSpacing, 2);
    p.Enum("Style", &T::GetStyle, &T::SetStyle, NumStyleNames, ns13x24);
}
