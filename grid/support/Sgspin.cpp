// The grid's spin editor, its button pair and the repeating speed button.
#include "grid/support/Sgspin.h"

#include "framework/core/TextCodec.h"
#include "framework/graphics/Gdi.h"
#include "framework/graphics/Resources.h"
#include "framework/system/Timers.h"
#include "grid/support/Gxxpvs.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <limits>

namespace {

// The default arrows: a black triangle 7, 5, 3, 1 pixels wide on a background the speed button leaves
// transparent (its bottom-left pixel).
const TPixelMap SpinUpArrow{{{'.', clOlive}, {'#', clBlack}},
                            {".........",
                             "....#....",
                             "...###...",
                             "..#####..",
                             ".#######.",
                             "........."}};
const TPixelMap SpinDownArrow{{{'.', clOlive}, {'#', clBlack}},
                              {".........",
                               ".#######.",
                               "..#####..",
                               "...###...",
                               "....#....",
                               "........."}};

// Loads a stock arrow into the bitmap the button already holds. The static initialiser registers
// both names on the first call only, and does so before the load below looks one of them up.
void LoadDefaultGlyph(TBitmap* glyph, bool up)
{
    static const bool registered = [] {
        RegisterBitmapResource("SgSpinUp", SpinUpArrow);
        RegisterBitmapResource("SgSpinDown", SpinDownArrow);
        return true;
    }();
    (void)registered;
    glyph->LoadFromResourceName(0, up ? "SgSpinUp" : "SgSpinDown");
}

// Sent to the spin edit itself: the Tab key that Enter stands for with ReturnIsTab, delivered as a key
// press once the Enter has been handled.
constexpr Cardinal SpinPostedTab = WM_USER + 0x5350;

// 1-based position of ch in text at or after the 1-based position from; 0 when absent.
int PosFrom(const AnsiString& text, char ch, int from = 1)
{
    // from - 1 turns into an unsigned index, so a from of 0 would wrap to the largest value and
    // find nothing. A from past the end of the text gives 0.
    if (from < 1)
        from = 1;
    const size_t found = text.find(ch, static_cast<size_t>(from - 1));
    return found == AnsiString::npos ? 0 : static_cast<int>(found) + 1;
}

// The date moved by years; 29 February becomes 28 February in a year without it. The time of day goes.
TDateTime AddYears(TDateTime date, int years)
{
    Word year = 0, month = 0, day = 0;
    DecodeDate(date, year, month, day);
    // For 29 February 2024 and years = 1, newYear is 2025, last is 28 and the result is 28
    // February 2025. The new year has to stay within 1 to 9999, which Step makes sure of before it
    // calls.
    const Word newYear = static_cast<Word>(year + years);
    const Word last = MonthDays[IsLeapYear(newYear) ? 1 : 0][month];
    return EncodeDate(newYear, month, std::min(day, last));
}

}  // namespace

using namespace Sgspin;

// --- TGxTimerSpeedButton ---------------------------------------------------------------------------

TGxTimerSpeedButton::TGxTimerSpeedButton(TComponent* owner) : TSpeedButton(owner) {}

TGxTimerSpeedButton::~TGxTimerSpeedButton() = default;

void TGxTimerSpeedButton::SetTimeBtnState(TTimeBtnState value)
{
    if (value == FTimeBtnState)
        return;
    FTimeBtnState = value;
    Invalidate();
}

void TGxTimerSpeedButton::SetButtonDirection(TButtonDirection value)
{
    if (value == FButtonDirection)
        return;
    FButtonDirection = value;
    Invalidate();
}

void TGxTimerSpeedButton::SetIsWinXP(bool value)
{
    if (value == FIsWinXP)
        return;
    FIsWinXP = value;
    Invalidate();
}

// Starts the auto-repeat: the first tick comes 400 ms after the press, and TimerExpired then
// shortens the interval to 100 ms, so a held button clicks at about 400, 500, 600 ms and so on.
// The interval is set again on each press because the last repeat left it at 100.
void TGxTimerSpeedButton::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    TSpeedButton::MouseDown(button, shift, x, y);
    if (FTimeBtnState.Contains(tbAllowTimer)) {
        // Created on the first press that needs it and owned by the button, which frees it. It
        // stays disabled until its handler is in place.
        if (!FRepeatTimer) {
            FRepeatTimer = new TTimer(this);
            FRepeatTimer->SetEnabled(false);
            FRepeatTimer->OnTimer = [this](TObject* sender) { TimerExpired(sender); };
        }
        FRepeatTimer->SetInterval(400);
        FRepeatTimer->SetEnabled(true);
    }
    if (GetParent())
        GetParent()->Invalidate();
}

void TGxTimerSpeedButton::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    TSpeedButton::MouseUp(button, shift, x, y);
    // There is no timer if no press so far had tbAllowTimer set.
    if (FRepeatTimer)
        FRepeatTimer->SetEnabled(false);
    if (GetParent())
        GetParent()->Invalidate();
}

// MouseDown starts the timer whichever mouse button was pressed, so the click depends on the
// button really being down and holding the capture. When that test fails the timer keeps running,
// and repeating resumes if the button goes down again before the release.
void TGxTimerSpeedButton::TimerExpired(TObject*)
{
    FRepeatTimer->SetInterval(100);
    if (FState == bsDown && GetMouseCapture()) {
        try {
            Click();
        } catch (...) {
            // Without this a failing click handler would raise again on every tick while the
            // button is held.
            FRepeatTimer->SetEnabled(false);
            throw;
        }
    }
}

void TGxTimerSpeedButton::CMMouseEnter(TMessage& message)
{
    TSpeedButton::CMMouseEnter(message);
    FHasMouse = true;
    Invalidate();
}

void TGxTimerSpeedButton::CMMouseLeave(TMessage& message)
{
    TSpeedButton::CMMouseLeave(message);
    FHasMouse = false;
    Invalidate();
}

// Picks one of three looks: the themed spin part when FIsWinXP is set and the theme functions were
// found, the system scroll arrow for left and right, and the ordinary speed button with its glyph
// for up and down. The glyph is therefore seen only in the last case.
void TGxTimerSpeedButton::Paint()
{
    const bool pressed = FState == bsDown;
    TRect rect = GetClientRect();
    if (FIsWinXP && OpenThemeData && DrawThemeBackground && CloseThemeData) {
        // Indexed directly by FButtonDirection, so the order has to follow TButtonDirection.
        static const int Parts[] = {4, 3, 1, 2};   // bdLeft, bdRight, bdUp, bdDown
        const HWND window = GetParent() && GetParent()->HandleAllocated() ? GetParent()->GetHandle() : 0;
        const HTHEME theme = OpenThemeData(window, u"spin");
        // Pressed wins over hovering, so a held button under the mouse is drawn as pressed.
        const int state = pressed ? 3 : FHasMouse ? 2 : 1;
        DrawThemeBackground(theme, GetCanvas()->GetHandle(), Parts[FButtonDirection], state, &rect, nullptr);
        CloseThemeData(theme);
        return;
    }
    if (FButtonDirection == bdLeft || FButtonDirection == bdRight) {
        UINT state = FButtonDirection == bdLeft ? DFCS_SCROLLLEFT : DFCS_SCROLLRIGHT;
        if (pressed)
            state |= DFCS_PUSHED;
        if (GetFlat())
            state |= DFCS_FLAT;
        DrawFrameControl(GetCanvas()->GetHandle(), &rect, DFC_SCROLL, state);
        return;
    }
    TSpeedButton::Paint();
}

// --- TSgSpinButton ---------------------------------------------------------------------------------

TSgSpinButton::TSgSpinButton(TComponent* owner) : TWinControl(owner)
{
    FControlStyle -= csAcceptsControls;
    FControlStyle -= csSetCaption;
    FControlStyle += csFramed;
    FControlStyle += csOpaque;
    // Both buttons must exist before the glyph and size calls below, which reach into them.
    FUpButton = CreateButton();
    FDownButton = CreateButton();
    FDownButton->SetButtonDirection(bdDown);
    // A null glyph selects the stock arrow.
    SetUpGlyph(nullptr);
    SetDownGlyph(nullptr);
    SetBounds(0, 0, 15, 25);
    // Without a tab stop the pair does not take the focus on a click; BtnMouseDown passes it to
    // FFocusControl instead.
    SetTabStop(false);
    // Never null from here on: the key and focus handlers use it without a check.
    FFocusedButton = FUpButton;
}

// Makes one half of the pair, owned by and shown inside it. Since the repeat timer works by
// calling Click, BtnClick receives the repeated steps as well as the single ones.
TGxTimerSpeedButton* TSgSpinButton::CreateButton()
{
    auto* button = new TGxTimerSpeedButton(this);
    button->OnClick = [this](TObject* sender) { BtnClick(sender); };
    button->OnMouseDown = [this](TObject* sender, TMouseButton mouseButton, TShiftState shift, int x, int y) {
        BtnMouseDown(sender, mouseButton, shift, x, y);
    };
    button->SetVisible(true);
    button->SetEnabled(true);
    button->SetTimeBtnState(TTimeBtnState{tbAllowTimer});
    button->SetParent(this);
    return button;
}

// Tells the halves apart by sender and passes the pair itself on to the handler. An up click
// without an OnUpClick handler does nothing; it does not fall through to the down handler.
void TSgSpinButton::BtnClick(TObject* sender)
{
    if (sender == FUpButton) {
        if (OnUpClick)
            OnUpClick(this);
    } else if (OnDownClick) {
        OnDownClick(this);
    }
}

// Decides where the focus goes on a left press. A linked FFocusControl that has a tab stop and can
// take the focus comes first; otherwise the pair takes it, provided it has a tab stop itself.
void TSgSpinButton::BtnMouseDown(TObject* sender, TMouseButton button, TShiftState, int, int)
{
    if (button != mbLeft)
        return;
    if (GetTabStop() && CanFocus())
        SetFocusBtn(static_cast<TGxTimerSpeedButton*>(sender));
    if (FFocusControl && FFocusControl->GetTabStop() && FFocusControl->CanFocus() && !FFocusControl->Focused())
        FFocusControl->SetFocus();
    else if (GetTabStop() && !Focused() && CanFocus())
        SetFocus();
}

// Makes button the one that Space will click and moves the tbFocusRect mark to it. The mark is
// added only while the pair has the focus; otherwise WMSetFocus adds it later, to whichever button
// is current by then.
void TSgSpinButton::SetFocusBtn(TGxTimerSpeedButton* button)
{
    if (!GetTabStop() || !CanFocus() || button == FFocusedButton)
        return;
    FFocusedButton->SetTimeBtnState(FFocusedButton->GetTimeBtnState() - tbFocusRect);
    FFocusedButton = button;
    if (Focused())
        FFocusedButton->SetTimeBtnState(FFocusedButton->GetTimeBtnState() + tbFocusRect);
}

void TSgSpinButton::SetDirection(TSpinDirection value)
{
    if (value == FDirection)
        return;
    // Has to change before the width does, because FitSize reads it to choose the layout and the
    // minimum width.
    FDirection = value;
    RecreateWnd();
    // Lying flat, up is the right-hand button and down the left-hand one, matching the places
    // FitSize gives them.
    if (value == spHorizontal) {
        SetWidth(20);
        FUpButton->SetButtonDirection(bdRight);
        FDownButton->SetButtonDirection(bdLeft);
    } else {
        SetWidth(15);
        FUpButton->SetButtonDirection(bdUp);
        FDownButton->SetButtonDirection(bdDown);
    }
}

void TSgSpinButton::SetIsWinXP(bool value)
{
    FIsWinXP = value;
    FUpButton->SetIsWinXP(value);
    FDownButton->SetIsWinXP(value);
}

TBitmap* TSgSpinButton::GetUpGlyph() const { return FUpButton->GetGlyph(); }

// Null brings back the stock arrow. That path loads into the existing bitmap instead of going
// through SetGlyph, so it sets the image count back to one and asks for the repaint itself.
void TSgSpinButton::SetUpGlyph(TBitmap* value)
{
    if (value) {
        FUpButton->SetGlyph(value);
        return;
    }
    LoadDefaultGlyph(FUpButton->GetGlyph(), true);
    FUpButton->SetNumGlyphs(1);
    FUpButton->Invalidate();
}

TBitmap* TSgSpinButton::GetDownGlyph() const { return FDownButton->GetGlyph(); }

void TSgSpinButton::SetDownGlyph(TBitmap* value)
{
    if (value) {
        FDownButton->SetGlyph(value);
        return;
    }
    LoadDefaultGlyph(FDownButton->GetGlyph(), false);
    FDownButton->SetNumGlyphs(1);
    FDownButton->Invalidate();
}

int TSgSpinButton::GetUpNumGlyphs() const { return FUpButton->GetNumGlyphs(); }
void TSgSpinButton::SetUpNumGlyphs(int value) { FUpButton->SetNumGlyphs(value); }
int TSgSpinButton::GetDownNumGlyphs() const { return FDownButton->GetNumGlyphs(); }
void TSgSpinButton::SetDownNumGlyphs(int value) { FDownButton->SetNumGlyphs(value); }

// The control is linked, not owned. FreeNotification makes its destruction reach Notification,
// which clears the pointer before BtnMouseDown could use it again.
void TSgSpinButton::SetFocusControl(TWinControl* value)
{
    FFocusControl = value;
    if (value)
        value->FreeNotification(this);
}

void TSgSpinButton::Notification(TComponent* component, TOperation operation)
{
    TWinControl::Notification(component, operation);
    if (operation == opRemove && component == FFocusControl)
        FFocusControl = nullptr;
}

// Raises width to the minimum for the direction, 15 or 20, and lays out both buttons in the
// result; height is taken as given. It does nothing before the buttons exist or while the
// component is loading, and Loaded makes up for the latter.
void TSgSpinButton::FitSize(int& width, int& height)
{
    if (!FUpButton || !FDownButton || ComponentState().Contains(csLoading))
        return;
    if (FDirection == spVertical) {
        width = std::max(width, 15);
        // The buttons overlap by one row so that their borders share a line. At height 25 the up
        // button covers rows 0 to 11, and the down button starts at 11 and is 14 high, ending
        // exactly at 25.
        const int upHeight = height / 2;
        FUpButton->SetBounds(0, 0, width, upHeight);
        FDownButton->SetBounds(0, upHeight - 1, width, height - upHeight + 1);
    } else {
        width = std::max(width, 20);
        FDownButton->SetBounds(0, 0, width / 2, height);
        FUpButton->SetBounds(width / 2 + 1, 0, width / 2, height);
    }
}

// FitSize changes its arguments in place, so the base class gets the corrected width.
void TSgSpinButton::SetBounds(int left, int top, int width, int height)
{
    FitSize(width, height);
    TWinControl::SetBounds(left, top, width, height);
}

// Covers size changes that arrive as a message. Correcting the size may send another WM_SIZE, but
// FitSize leaves a width already at the minimum alone, so the second round finds nothing to change
// and stops.
void TSgSpinButton::WMSize(TWMSize& message)
{
    TWinControl::WMSize(message);
    int width = GetWidth(), height = GetHeight();
    FitSize(width, height);
    if (width != GetWidth() || height != GetHeight())
        TWinControl::SetBounds(GetLeft(), GetTop(), width, height);
    message.Result() = 0;
}

// The base call comes first because it ends the csLoading state, during which FitSize returns
// without laying anything out.
void TSgSpinButton::Loaded()
{
    TWinControl::Loaded();
    int width = GetWidth(), height = GetHeight();
    FitSize(width, height);
    if (width != GetWidth() || height != GetHeight())
        TWinControl::SetBounds(GetLeft(), GetTop(), width, height);
}

// Without this a dialog would use the arrow keys to move the focus, and KeyDown would not see
// them.
void TSgSpinButton::WMGetDlgCode(TMessage& message) { message.Result = DLGC_WANTARROWS; }

// Space repeats the current button, while Up and Down first make their own button current, so a
// following Space goes on in the same direction.
void TSgSpinButton::KeyDown(Word& key, TShiftState shift)
{
    TWinControl::KeyDown(key, shift);
    switch (key) {
    case VK_SPACE: FFocusedButton->Click(); break;
    case VK_UP:
        SetFocusBtn(FUpButton);
        FUpButton->Click();
        break;
    case VK_DOWN:
        SetFocusBtn(FDownButton);
        FDownButton->Click();
        break;
    default: break;
    }
}

// Together with WMKillFocus and SetFocusBtn this keeps tbFocusRect on the current button exactly
// while the pair has the focus.
void TSgSpinButton::WMSetFocus(TWMSetFocus& message)
{
    TWinControl::WMSetFocus(message);
    FFocusedButton->SetTimeBtnState(FFocusedButton->GetTimeBtnState() + tbFocusRect);
}

void TSgSpinButton::WMKillFocus(TWMKillFocus& message)
{
    TWinControl::WMKillFocus(message);
    FFocusedButton->SetTimeBtnState(FFocusedButton->GetTimeBtnState() - tbFocusRect);
}

// --- TSgSpinEdit -----------------------------------------------------------------------------------

TSgSpinEdit::TSgSpinEdit(TComponent* owner) : TCustomMaskEdit(owner)
{
    FButton = new TSgSpinButton(this);
    FButton->SetWidth(15);
    FButton->SetHeight(17);
    FButton->SetVisible(true);
    FButton->SetParent(this);
    // A click on the pair hands the focus back to the edit.
    FButton->SetFocusControl(this);
    FButton->OnUpClick = [this](TObject* sender) { UpClick(sender); };
    FButton->OnDownClick = [this](TObject* sender) { DownClick(sender); };
    // GetDateValue treats this starting text as no date entered.
    SetText("0");
    FControlStyle -= csSetCaption;
}

// The button belongs to the edit as a component and is freed by the base class. Clearing the
// pointer makes PlaceButton and SetEditRect return early if they are still called during that
// teardown.
TSgSpinEdit::~TSgSpinEdit() { FButton = nullptr; }

// Equal bounds mean no limit, so 0 and 0 let 500 through, while 1 and 10 turn 15 into 10. The
// float and date versions follow the same rule with their own bounds.
int TSgSpinEdit::CheckValue(int value) const
{
    if (FMinValue == FMaxValue)
        return value;
    if (value < FMinValue)
        return FMinValue;
    if (value > FMaxValue)
        return FMaxValue;
    return value;
}

double TSgSpinEdit::CheckFloatValue(double value) const
{
    if (FMinFloatValue == FMaxFloatValue)
        return value;
    if (value < FMinFloatValue)
        return FMinFloatValue;
    if (value > FMaxFloatValue)
        return FMaxFloatValue;
    return value;
}

TDateTime TSgSpinEdit::CheckDateValue(TDateTime value) const
{
    if (FMinDateValue == FMaxDateValue)
        return value;
    if (value < FMinDateValue)
        return FMinDateValue;
    if (value > FMaxDateValue)
        return FMaxDateValue;
    return value;
}

// Reads the text as it stands, without clamping: with a maximum of 100, a typed 200 is returned as
// 200 until CMExit corrects it. Empty or unreadable text gives FMinValue.
int TSgSpinEdit::GetValue() const
{
    int value = 0;
    return TryStrToInt(Trim(GetText()), value) ? value : FMinValue;
}

void TSgSpinEdit::SetValue(int value)
{
    SetText(IntToStr(CheckValue(value)));
    if (!FEditorEnabled)
        SelectAll();
}

double TSgSpinEdit::GetFloatValue() const
{
    double value = 0;
    // An unreadable text reads as the float bound (the integer bound means nothing to a float edit).
    return TryStrToFloat(Trim(GetText()), value) ? value : FMinFloatValue;
}

void TSgSpinEdit::SetFloatValue(double value)
{
    value = CheckFloatValue(value);
    // A precision of 2 shows 2.5 with two decimals, as 2.50; a precision of 0 shows just the
    // digits the value needs.
    if (FPrecision != 0)
        SetText(FloatToStrF(value, ffFixed, 15, FPrecision));
    else
        SetText(FloatToStr(value));
}

// Empty text and the constructor's "0" read as the present moment, so stepping a fresh date edit
// starts from today. Other unreadable text gives the lower bound.
TDateTime TSgSpinEdit::GetDateValue() const
{
    const AnsiString text = Trim(GetText());
    if (text.empty() || text == "0")
        return Now();
    TDateTime value = 0;
    return TryStrToDate(text, value) ? value : FMinDateValue;
}

// Replacing the text sends the caret to the start, but Step picks the date or time field from the
// caret. Without the restore, a second click on the year would step the first field.
void TSgSpinEdit::SetTextKeepCaret(const AnsiString& text)
{
    const int caret = GetSelStart();
    SetText(text);
    SetSelStart(caret);
}

void TSgSpinEdit::SetDateValue(TDateTime value)
{
    FDateValue = value;
    // While loading, the bounds may not have been read yet, so the value is only stored; Loaded
    // passes it in again to be clamped and shown.
    if (ComponentState().Contains(csLoading))
        return;
    FDateValue = CheckDateValue(value);
    SetTextKeepCaret(DateToStr(FDateValue));
}

TDateTime TSgSpinEdit::GetTimeValue() const
{
    TDateTime value = 0;
    return TryStrToTime(Trim(GetText()), value) ? value : 0;
}

void TSgSpinEdit::SetTimeValue(TDateTime value)
{
    FTimeValue = value;
    if (ComponentState().Contains(csLoading))
        return;
    SetTextKeepCaret(TimeToStr(value));
}

// Reads the current text as the new type and writes it back in that type's form. With a precision
// of 2, switching "12" to sptFloat gives 12.00; text the new type can't read becomes that type's
// fallback value.
void TSgSpinEdit::SetSpinType(TSgSpinType value)
{
    if (value == FSpinType)
        return;
    FSpinType = value;
    switch (value) {
    case sptNormal: SetValue(GetValue()); break;
    case sptFloat: SetFloatValue(GetFloatValue()); break;
    case sptDate: SetDateValue(GetDateValue()); break;
    case sptTime: SetTimeValue(GetTimeValue()); break;
    }
}

// The value lives in the text alone, so lowering the precision rounds it for good: raising it
// again does not bring the digits back.
void TSgSpinEdit::SetPrecision(int value)
{
    if (value == FPrecision)
        return;
    FPrecision = value;
    if (FSpinType == sptFloat)
        SetFloatValue(GetFloatValue());
}

TSpinDirection TSgSpinEdit::GetDirection() const { return FButton->GetDirection(); }

void TSgSpinEdit::SetDirection(TSpinDirection value)
{
    if (value == FButton->GetDirection())
        return;
    // The pair changes width with its direction, so it has to be placed again and the text area
    // resized to match.
    FButton->SetDirection(value);
    PlaceButton();
}

void TSgSpinEdit::SetEditAlign(TEditAlign value)
{
    if (value == FEditAlign)
        return;
    FEditAlign = value;
    // Alignment is a window style that CreateParams applies, so it takes effect only in a new
    // window.
    RecreateWnd();
}

void TSgSpinEdit::SetSpinFlat(bool value)
{
    FSpinFlat = value;
    FButton->GetUpButton()->SetFlat(value);
    FButton->GetDownButton()->SetFlat(value);
}

void TSgSpinEdit::SetSpinTransparent(bool value)
{
    if (value == FSpinTransparent)
        return;
    FSpinTransparent = value;
    FButton->GetUpButton()->SetTransparent(value);
    FButton->GetDownButton()->SetTransparent(value);
    PlaceButton();
}

void TSgSpinEdit::SetIsWinXP(bool value)
{
    FIsWinXP = value;
    FButton->SetIsWinXP(value);
}

// Moves the value one step up (1) or down (-1) for both the buttons and the keys. It reads the
// value from the text, steps it and writes it back through the type's setter; numbers and dates
// are clamped there. For dates and times the caret decides which field moves.
void TSgSpinEdit::Step(int sign)
{
    if (GetReadOnly()) {
        MessageBeep(0);
        return;
    }
    const TFormatSettings& settings = GetFormatSettings();
    switch (FSpinType) {
    case sptNormal: {
        // Worked out in 64 bits: a step past either end of the int range stops there.
        const std::int64_t stepped = std::int64_t{GetValue()} + std::int64_t{sign} * FIncrement;
        SetValue(static_cast<int>(std::clamp<std::int64_t>(stepped, std::numeric_limits<int>::min(),
                                                             std::numeric_limits<int>::max())));
        break;
    }
    case sptFloat: SetFloatValue(GetFloatValue() + sign * FIncrementFloat); break;
    case sptDate: {
        // Only the order of month and day is taken from the locale's format; the third field
        // counts as the year.
        AnsiString format = UpperCase(settings.ShortDateFormat);
        const size_t month = format.find('M'), day = format.find('D');
        const bool usDate = month != AnsiString::npos && (day == AnsiString::npos || month < day);
        const AnsiString text = GetText();
        const int p1 = PosFrom(text, settings.DateSeparator);
        const int p2 = p1 > 0 ? PosFrom(text, settings.DateSeparator, p1 + 1) : 0;
        const int caret = GetSelStart();
        // The caret counts from 0 and the separators from 1, so caret < p1 includes the place
        // right before the first separator. In "03/15/2024" p1 is 3 and p2 is 6: carets 0 to 2 are
        // field 1, 3 to 5 field 2, and 6 onwards field 3. With no separator both are 0 and the
        // field is 3.
        const int field = caret < p1 ? 1 : caret < p2 ? 2 : 3;
        TDateTime date = GetDateValue();
        // A date holds the days from 1 January 1 to 31 December 9999: a step of any field past either end
        // leaves the date as it is (rather than showing a day no date holds, or raising at the click).
        Word y = 0, m = 0, d = 0;
        DecodeDate(date, y, m, d);
        // True for field 1 when the month comes first and for field 2 when the day does.
        const bool monthField = field != 3 && (field == 1) == usDate;
        // A month step down is blocked anywhere in January of year 1, but a day step down only on
        // the 1st, so 15 January can still go to the 14th. atLast mirrors this for December 9999.
        const bool atFirst = y == 1 && (field == 3 || (m == 1 && (monthField || d == 1)));
        const bool atLast = y == 9999 && (field == 3 || (m == 12 && (monthField || d == 31)));
        if ((sign < 0 && atFirst) || (sign > 0 && atLast))
            break;
        if (field == 3)
            date = AddYears(date, sign);
        else if ((field == 1) == usDate)
            date = IncMonth(date, sign);
        else
            date = date + sign;
        SetDateValue(date);
        break;
    }
    case sptTime: {
        const AnsiString text = GetText();
        const int p1 = PosFrom(text, settings.TimeSeparator);
        const int p2 = p1 > 0 ? PosFrom(text, settings.TimeSeparator, p1 + 1) : 0;
        const int caret = GetSelStart();
        // A TDateTime counts days, so an hour is 1/24 and a minute 1/1440.
        const double step = caret < p1 ? 1.0 / 24 : caret < p2 ? 1.0 / (24 * 60) : 1.0 / (24 * 60 * 60);
        TDateTime time = GetTimeValue();
        if (sign > 0) {
            time = time + step;
        } else {
            // Below midnight the time wraps to the end of the day.
            time = time + 1 - step;
            // Going down an hour from 00:30 gives about 0.979, which is 23:30 and stays. From
            // 10:00 it gives 1.375, so the extra day comes off and leaves 0.375, which is 09:00.
            if (time > 1)
                time = time - 1;
        }
        SetTimeValue(time);
        break;
    }
    }
}

void TSgSpinEdit::UpClick(TObject*) { Step(1); }

void TSgSpinEdit::DownClick(TObject*) { Step(-1); }

// Judges a key against the text before the key is applied. It starts from a wide set of characters
// and then narrows it by spin type, by what the text already holds and by FEditorEnabled, so the
// order of the tests matters.
bool TSgSpinEdit::IsValidChar(WideChar key)
{
    if (key == 8)
        return FEditorEnabled;
    const TFormatSettings& settings = GetFormatSettings();
    const auto is = [key](char c) { return key == static_cast<WideChar>(static_cast<unsigned char>(c)); };
    const bool digit = key >= u'0' && key <= u'9';
    bool result = is(settings.DecimalSeparator) || is(settings.ThousandSeparator) || is(settings.TimeSeparator) ||
                  is(settings.DateSeparator) || key == u'-' || digit || (key < 32 && key != 13);
    const bool numeric = FSpinType == sptNormal || FSpinType == sptFloat;
    // Keeps a date or time separator usable in a number edit when the locale uses the same
    // character as a number sign or separator.
    const bool alsoNumeric =
        (is(settings.DecimalSeparator) || is(settings.ThousandSeparator) || key == u'-' || key == u'+') && numeric;
    if (is(settings.TimeSeparator) && FSpinType != sptTime && !alsoNumeric)
        result = false;
    if (is(settings.DateSeparator) && FSpinType != sptDate && !alsoNumeric)
        result = false;
    const WideString text = GetWideText();
    const int selStart = GetSelStart();
    const int selLength = GetSelLength();
    // A minus is accepted only at the start. If the text already has one, the selection must begin
    // at 0 and include it: in "-5" a minus may replace the whole text but may not be put in front.
    if (key == u'-') {
        if (text.find(u'-') != WideString::npos) {
            const WideString selected = GetSelTextW();
            result = result && selected.find(u'-') != WideString::npos && selStart == 0;
        } else if (selStart > 0) {
            result = false;
        }
    }
    if (FSpinType == sptNormal && result)
        result = key == u'-' || digit;
    if (FSpinType == sptFloat && key != 13 && key != 27) {
        if (is(settings.ThousandSeparator))
            result = false;
        const WideChar decimal = static_cast<unsigned char>(settings.DecimalSeparator);
        const size_t decimalAt = text.find(decimal);
        // A second decimal separator is accepted only if the selection about to be replaced
        // contains the first.
        if (is(settings.DecimalSeparator) && decimalAt != WideString::npos &&
            GetSelTextW().find(decimal) == WideString::npos)
            result = false;
        if (FPrecision > 0 && decimalAt != WideString::npos && result) {
            // p is the caret position just past the separator. In "1.25" with a precision of 2, p
            // is 2 and the length 4 reaches p + 2, so another digit is refused from caret 2 on but
            // accepted before the separator. With a selection the key replaces text, so it passes.
            const int p = static_cast<int>(decimalAt) + 1;
            if (selStart >= p && selLength == 0 && static_cast<int>(text.size()) >= p + FPrecision)
                result = false;
        }
    }
    // Hours, minutes and seconds need two separators at most.
    if (FSpinType == sptTime && is(settings.TimeSeparator) &&
        std::count(text.begin(), text.end(), static_cast<WideChar>(static_cast<unsigned char>(settings.TimeSeparator))) >= 2)
        result = false;
    if (!FEditorEnabled && result && (key >= 32 || key == 8 || key == u'.'))
        result = false;
    return result;
}

void TSgSpinEdit::KeyPress(WideChar& key)
{
    if (!IsValidChar(key)) {
        key = 0;
        MessageBeep(0);
    }
    if (key != 0)
        TCustomMaskEdit::KeyPress(key);
}

// The stepping keys are consumed here, before the edit window could move the caret with them,
// since the caret is what selects the field to step. Clearing the character code marks the key as
// used.
void TSgSpinEdit::WMKeyDown(TWMKey& message)
{
    switch (message.CharCode()) {
    case VK_UP:
    case VK_PRIOR:
        UpClick(this);
        message.Result() = 0;
        message.SetCharCode(0);
        return;
    case VK_DOWN:
    case VK_NEXT:
        DownClick(this);
        message.Result() = 0;
        message.SetCharCode(0);
        return;
    default: TCustomMaskEdit::WMKeyDown(message); return;
    }
}

void TSgSpinEdit::KeyDown(Word& key, TShiftState shift)
{
    if (key == VK_RETURN && FReturnIsTab) {
        key = VK_TAB;
        // Posted rather than sent, so the focus moves only after this key press is finished.
        PostControlMessage(this, SpinPostedTab, 0, 0);
    }
    // Delete produces no character message, so IsValidChar can't stop it.
    if (key == VK_DELETE && !FEditorEnabled)
        key = 0;
    TCustomMaskEdit::KeyDown(key, shift);
}

// The swap comes before the base call, so that KeyPress and IsValidChar see the locale's separator
// and not the point.
void TSgSpinEdit::WMChar(TWMKey& message)
{
    // A "." from the numeric keypad (bit 22 of the key data, in the scan code) types the locale's
    // decimal separator.
    if (FExcelStyleDecimalSeparator && message.CharCode() == '.' && (message.KeyData() & 0x400000) != 0)
        message.SetCharCode(static_cast<unsigned char>(GetFormatSettings().DecimalSeparator));
    TCustomMaskEdit::WMChar(message);
}

// Paste and cut change the text without passing through KeyPress, so a disabled editor or a
// read-only edit has to drop them here.
void TSgSpinEdit::Dispatch(TMessage& message)
{
    switch (message.Msg) {
    case WM_PASTE:
    case WM_CUT:
        if (!FEditorEnabled || GetReadOnly())
            return;
        break;
    case SpinPostedTab: TWinControl::RouteKey(this, WM_KEYDOWN, VK_TAB, TShiftState{}); return;
    default: break;
    }
    TCustomMaskEdit::Dispatch(message);
}

void TSgSpinEdit::CMEnter(TMessage& message)
{
    TCustomMaskEdit::CMEnter(message);
    // Entering by mouse leaves the caret where the click put it. With typing disabled the caret is
    // not needed for editing, so the text is selected in that case too.
    if (GetAutoSelect() && (!ControlState().Contains(csLButtonDown) || !FEditorEnabled))
        SelectAll();
}

// The getters return what was typed, so out-of-range entries are dealt with on leaving. Text whose
// value is within bounds is not rewritten.
void TSgSpinEdit::CMExit(TMessage& message)
{
    TCustomMaskEdit::CMExit(message);
    // Each value is read once: an empty date edit reads the clock, which moves between two readings.
    switch (FSpinType) {
    case sptNormal: {
        const int value = GetValue();
        if (value != CheckValue(value))
            SetValue(value);
        break;
    }
    case sptFloat: {
        const double value = GetFloatValue();
        if (value != CheckFloatValue(value))
            SetFloatValue(value);
        break;
    }
    case sptDate: {
        const TDateTime value = GetDateValue();
        if (value != CheckDateValue(value))
            SetDateValue(value);
        break;
    }
    case sptTime: {
        const TDateTime value = GetTimeValue();
        if (value != CheckDateValue(value))
            SetTimeValue(value);
        break;
    }
    }
}

// The base call ends csLoading, without which the date and time setters would only store their
// value. By now the bounds have been read, so values can be clamped properly.
void TSgSpinEdit::Loaded()
{
    TCustomMaskEdit::Loaded();
    switch (FSpinType) {
    case sptNormal: SetValue(GetValue()); break;
    case sptFloat: SetFloatValue(GetFloatValue()); break;
    case sptDate: SetDateValue(FDateValue); break;
    case sptTime: SetTimeValue(FTimeValue); break;
    }
}

void TSgSpinEdit::CreateParams(TCreateParams& params)
{
    TCustomMaskEdit::CreateParams(params);
    // Keeps the edit from painting over the button pair, which is its child window.
    params.Style |= WS_CLIPCHILDREN;
    if (FEditAlign == eaRight)
        params.Style |= ES_RIGHT;
    else if (FEditAlign == eaCenter)
        params.Style |= ES_CENTER;
}

void TSgSpinEdit::CreateWnd()
{
    TCustomMaskEdit::CreateWnd();
    SetLineAlignment(FEditAlign == eaRight ? taRightJustify : FEditAlign == eaCenter ? taCenter : taLeftJustify);
    // The text rectangle belongs to the window and is lost when RecreateWnd replaces it, so it is
    // set for each new one.
    SetEditRect();
}

// Works out the least height for one line of text from the edit's font and the bitmap canvas's
// initial font. With heights of 16 and 13 for the initial and edit fonts, smaller is 13, giving 3
// + 13 + 2 = 18, or 22 with a border. Measuring on a bitmap needs no window.
int TSgSpinEdit::GetMinHeight() const
{
    TBitmap measure;
    const HDC dc = measure.GetCanvas()->GetHandle();
    TEXTMETRIC system{};
    GetTextMetrics(dc, &system);
    measure.GetCanvas()->SetFont(GetFont());
    TEXTMETRIC font{};
    GetTextMetrics(measure.GetCanvas()->GetHandle(), &font);
    const int smaller = std::min(system.tmHeight, font.tmHeight);
    if (GetBorderStyle() == bsSingle)
        return 4 * 1 + smaller / 4 + font.tmHeight + 2;   // four SM_CYBORDER
    return smaller / 4 + font.tmHeight + 2;
}

// Puts the pair at the right edge and then fits the text area to it. For a 100 by 21 edit with a
// pair 15 wide, the 3D look with a border gives left 80 and height 16, without a border 84 and 20;
// the flat look gives left 85, top 1 and height 18.
void TSgSpinEdit::PlaceButton()
{
    if (!FButton)
        return;
    const bool border = GetBorderStyle() == bsSingle;
    const int width = FButton->GetWidth();
    if (GetCtl3D())
        FButton->SetBounds(GetWidth() - width - 5 + (border ? 0 : 4), 0, width, GetHeight() - 5 + (border ? 0 : 4));
    else
        FButton->SetBounds(GetWidth() - width, 1, width, GetHeight() - 3);
    SetEditRect();
}

// Ends the text area two pixels before the pair so that text does not run beneath it. With a
// client width of 96, a pair of 15 and a border, the right edge is 96 - 15 - 0 - 2 = 79. Without a
// window there is nothing to set, and CreateWnd calls again later.
void TSgSpinEdit::SetEditRect()
{
    if (!HandleAllocated() || !FButton)
        return;
    const int b = GetBorderStyle() == bsNone ? 1 : 0;
    TRect rect(b, b, GetClientWidth() - FButton->GetWidth() - b - 2, GetClientHeight() + 1);
    Perform(EM_SETRECTNP, 0, reinterpret_cast<LPARAM>(&rect));
}

void TSgSpinEdit::WMSize(TWMSize& message)
{
    TCustomMaskEdit::WMSize(message);
    const int minHeight = GetMinHeight();
    if (GetHeight() < minHeight) {
        SetHeight(minHeight);
        // The new height brings its own size message, and that one places the button.
        return;
    }
    PlaceButton();
}
