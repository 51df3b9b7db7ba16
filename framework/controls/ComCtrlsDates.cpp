// Dates: the date and time picker with its drop-down calendar, and the month calendar, painted with the
// canvas in the classic look.
#include "framework/controls/ComCtrls.h"
#include "framework/controls/ComCtrlsInternal.h"

#include "framework/controls/ActnList.h"
#include "framework/controls/Forms.h"
#include "framework/controls/StdActns.h"
#include "framework/core/SysUtils.h"
#include "framework/core/TextCodec.h"
#include "framework/graphics/Gdi.h"
#include "framework/system/Timers.h"

#include <algorithm>
#include <cmath>

using namespace ComCtrlsInternal;

// --- TDateTimePicker ------------------------------------------------------------------------------------

namespace {

// A date-time counts days, with the time of day as the fraction: 45000.75 splits into day 45000
// and 0.75, which is 18:00.
TDateTime DatePart(TDateTime value) { return std::floor(value); }
TDateTime TimePart(TDateTime value) { return value - std::floor(value); }

}  // namespace

TDateTimePicker::TDateTimePicker(TComponent* owner) : TCustomControl(owner)
{
    SetControlStyle(GetControlStyle() + csOpaque);
    SetColor(clWindow);
    SetTabStop(true);
    SetBounds(0, 0, 186, 21);
    // Set directly instead of through Store, as there is no earlier value to compare with.
    FDateTime = Now();
}

// The setters, the field editing and the calendar all store the value here. It is brought within
// the limits, where 0 means no limit, and only then compared, so an edit that ends at the old
// value neither repaints nor fires OnChange. Changes by code pass notify as false; those by the
// user pass true.
void TDateTimePicker::Store(TDateTime value, bool notify)
{
    if (FMinDate != 0 && value < FMinDate)
        value = FMinDate;
    if (FMaxDate != 0 && value > FMaxDate)
        value = FMaxDate;
    if (value == FDateTime)
        return;
    FDateTime = value;
    Invalidate();
    if (notify && OnChange)
        OnChange(this);
}

void TDateTimePicker::SetDateTime(TDateTime value) { Store(value, false); }

TDateTime TDateTimePicker::GetDate() const { return DatePart(FDateTime); }

// The time of day is carried over, so setting the date alone doesn't reset it; SetTime keeps the
// date in the same way.
void TDateTimePicker::SetDate(TDateTime value) { Store(DatePart(value) + TimePart(FDateTime), false); }

TDateTime TDateTimePicker::GetTime() const { return TimePart(FDateTime); }

void TDateTimePicker::SetTime(TDateTime value) { Store(DatePart(FDateTime) + TimePart(value), false); }

void TDateTimePicker::SetKind(TDateTimeKind value)
{
    if (value == FKind)
        return;
    // The calendar belongs to the date kind only, so it is closed before the kind changes.
    SetDroppedDown(false);
    FKind = value;
    // The new kind has other fields, so an old index or half-typed digits would apply to the wrong
    // one.
    FField = 0;
    FTyped.clear();
    Invalidate();
}

void TDateTimePicker::SetDateFormat(TDTDateFormat value)
{
    if (value == FDateFormat)
        return;
    FDateFormat = value;
    FField = 0;
    Invalidate();
}

void TDateTimePicker::SetFormat(const AnsiString& value)
{
    if (value == FFormat)
        return;
    FFormat = value;
    // The index counts the fields of the old format and means nothing in the new one.
    FField = 0;
    Invalidate();
}

void TDateTimePicker::SetMinDate(TDateTime value)
{
    // Checked before anything is stored, so a throw leaves both limits as they were. Passing 0
    // removes the limit and can't fail.
    if (value != 0 && FMaxDate != 0 && value > FMaxDate)
        throw EInvalidOperation("MinDate is later than MaxDate");
    FMinDate = value;
    // Stores the current value again so that the new limit applies to it, without an OnChange.
    Store(FDateTime, false);
}

void TDateTimePicker::SetMaxDate(TDateTime value)
{
    if (value != 0 && FMinDate != 0 && value < FMinDate)
        throw EInvalidOperation("MaxDate is earlier than MinDate");
    FMaxDate = value;
    Store(FDateTime, false);
}

void TDateTimePicker::SetShowCheckbox(bool value)
{
    if (value == FShowCheckbox)
        return;
    FShowCheckbox = value;
    Invalidate();
}

// No OnChange here; a click on the box raises it in MouseDown.
void TDateTimePicker::SetChecked(bool value)
{
    if (value == FChecked)
        return;
    FChecked = value;
    Invalidate();
}

// An explicit format wins over everything, then the kind decides, and the short or long choice
// counts for dates only. The settings are read on each call, so a change to them takes effect
// without a setter being called.
AnsiString TDateTimePicker::EffectiveFormat() const
{
    if (!FFormat.empty())
        return FFormat;
    const TFormatSettings& settings = GetFormatSettings();
    if (FKind == dtkTime)
        return settings.LongTimeFormat;
    return FDateFormat == dfShort ? settings.ShortDateFormat : settings.LongDateFormat;
}

AnsiString TDateTimePicker::DisplayText() const { return FormatDateTime(EffectiveFormat(), FDateTime); }

// Splits the format into runs of the same letter, in any case, and lists the editable ones from
// left to right; FField is an index into this list. Start and Length refer to the format, not to
// the displayed text: "dd/mm/yyyy" gives day 0 and 2, month 3 and 2, year 6 and 4.
std::vector<TDateTimePicker::TField> TDateTimePicker::Fields() const
{
    // The editable parts of the format; quoted text and day names are not fields.
    const AnsiString format = EffectiveFormat();
    std::vector<TField> fields;
    for (size_t i = 0; i < format.size();) {
        const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(format[i])));
        if (format[i] == '"' || format[i] == '\'') {
            const size_t end = format.find(format[i], i + 1);
            // A quote without its partner runs to the end of the format, which ends the scan.
            i = end == AnsiString::npos ? format.size() : end + 1;
            continue;
        }
        size_t run = 1;
        while (i + run < format.size() && std::tolower(static_cast<unsigned char>(format[i + run])) == c)
            ++run;
        // Tested ahead of the single letters, because the "m" in "am/pm" would otherwise be taken
        // for a month.
        if (c == 'a' && (format.compare(i, 5, "am/pm") == 0 || format.compare(i, 5, "AM/PM") == 0 || format.compare(i, 3, "a/p") == 0)) {
            fields.push_back({fkAmPm, static_cast<int>(i), 5});
            i += format.compare(i, 3, "a/p") == 0 ? 3 : 5;
            continue;
        }
        const int start = static_cast<int>(i), length = static_cast<int>(run);
        switch (c) {
        case 'd': if (run <= 2) fields.push_back({fkDay, start, length}); break;
        case 'm': {
            // "m" after an hour is minutes, as in FormatDateTime.
            const bool minute = !fields.empty() && fields.back().Kind == fkHour && run <= 2;
            fields.push_back({minute ? fkMinute : fkMonth, start, length});
            break;
        }
        case 'y': fields.push_back({fkYear, start, length}); break;
        case 'h': fields.push_back({fkHour, start, length}); break;
        case 'n': fields.push_back({fkMinute, start, length}); break;
        case 's': fields.push_back({fkSecond, start, length}); break;
        default: break;
        }
        i += run;
    }
    return fields;
}

void TDateTimePicker::SetSelectedField(int value)
{
    const int count = static_cast<int>(Fields().size());
    value = count == 0 ? 0 : std::clamp(value, 0, count - 1);
    // Digits typed so far are dropped even when the same field is chosen again, so the next digit
    // starts a new number.
    FTyped.clear();
    if (value == FField)
        return;
    FField = value;
    Invalidate();
}

// Takes the value apart, changes one field and puts it together again. A typedValue of 0 or more
// replaces the field, limited to its range; otherwise delta is added. The result goes through
// Store with notify, as only the user's keys lead here.
void TDateTimePicker::ChangeField(TFieldKind kind, int delta, int typedValue)
{
    Word year, month, day, hour, minute, second, msec;
    DecodeDate(FDateTime, year, month, day);
    DecodeTime(FDateTime, hour, minute, second, msec);
    // Each field runs round within its own range, as the classic control does: the 31st plus one day
    // is the 1st of the same month.
    const auto roll = [&](int value, int low, int high) {
        if (typedValue >= 0)
            return std::clamp(typedValue, low, high);
        const int span = high - low + 1;
        // The remainder of a negative number is negative in C++, hence the second addition. Minute
        // 5 with delta -10 gives -5, then 55; day 31 of 31 with delta 1 gives 0 and so day 1.
        return ((value - low + delta) % span + span) % span + low;
    };
    switch (kind) {
    case fkDay: day = static_cast<Word>(roll(day, 1, DaysInAMonth(year, month))); break;
    case fkMonth: month = static_cast<Word>(roll(month, 1, 12)); break;
    // The year stops at its ends instead of running round; 1 to 9999 is what EncodeDate accepts.
    case fkYear: year = static_cast<Word>(typedValue >= 0 ? std::clamp(typedValue, 1, 9999) : std::clamp(year + delta, 1, 9999)); break;
    case fkHour: hour = static_cast<Word>(roll(hour, 0, 23)); break;
    case fkMinute: minute = static_cast<Word>(roll(minute, 0, 59)); break;
    case fkSecond: second = static_cast<Word>(roll(second, 0, 59)); break;
    // Half a day is added whatever the delta: 15 becomes 3 and 3 becomes 15, with the date
    // unchanged.
    case fkAmPm: hour = static_cast<Word>((hour + 12) % 24); break;
    }
    // A new month or year may be too short for the day: 31 January with the month moved on becomes
    // 28 or 29 February. EncodeDate would refuse the 31st.
    day = std::min<Word>(day, DaysInAMonth(year, month));
    Store(EncodeDate(year, month, day) + EncodeTime(hour, minute, second, msec), true);
}

void TDateTimePicker::KeyDown(Word& key, TShiftState shift)
{
    // The inherited method comes first, so a key handler can change or clear the key before it is
    // used here.
    TCustomControl::KeyDown(key, shift);
    if (key == VK_F4 || ((key == VK_DOWN || key == VK_UP) && shift.Contains(ssAlt))) {
        if (FKind == dtkDate) {
            SetDroppedDown(!FDroppedDown);
            // A key set to 0 counts as used up. Keys that aren't handled keep their value and pass
            // on.
            key = 0;
        }
        return;
    }
    if (FDroppedDown) {
        // While the calendar is down the keys move its day; only Enter takes it.
        const TDateTime shown = FCalendar->GetDate();
        switch (key) {
        case VK_ESCAPE: SetDroppedDown(false); break;
        case VK_RETURN: CalendarPicked(shown); break;
        case VK_LEFT: FCalendar->SetDate(shown - 1); break;
        case VK_RIGHT: FCalendar->SetDate(shown + 1); break;
        case VK_UP: FCalendar->SetDate(shown - 7); break;
        case VK_DOWN: FCalendar->SetDate(shown + 7); break;
        case VK_PRIOR: FCalendar->SetDate(IncMonth(shown, -1)); break;
        case VK_NEXT: FCalendar->SetDate(IncMonth(shown, 1)); break;
        default: return;
        }
        key = 0;
        return;
    }
    const std::vector<TField> fields = Fields();
    if (fields.empty())
        return;
    // The fields follow format settings that can change without a setter here, so the index is
    // limited before it is used.
    FField = std::clamp(FField, 0, static_cast<int>(fields.size()) - 1);
    switch (key) {
    // Left and Right run round at the ends: with three fields, Left from field 0 goes to field 2.
    case VK_LEFT: SetSelectedField(FField == 0 ? static_cast<int>(fields.size()) - 1 : FField - 1); break;
    case VK_RIGHT: SetSelectedField((FField + 1) % static_cast<int>(fields.size())); break;
    case VK_UP: FTyped.clear(); ChangeField(fields[FField].Kind, 1); break;
    case VK_DOWN: FTyped.clear(); ChangeField(fields[FField].Kind, -1); break;
    case VK_PRIOR: FTyped.clear(); ChangeField(fields[FField].Kind, 10); break;
    case VK_NEXT: FTyped.clear(); ChangeField(fields[FField].Kind, -10); break;
    default: return;
    }
    key = 0;
}

// Collects digits in FTyped and applies them to the selected field as they come: "1" then "2" in
// the day field stores day 1, then day 12, and moves on. A year is stored only at its fourth
// digit, so 2024 doesn't pass through the years 2, 20 and 202.
void TDateTimePicker::KeyPress(WideChar& key)
{
    TCustomControl::KeyPress(key);
    const std::vector<TField> fields = Fields();
    if (fields.empty() || key < u'0' || key > u'9')
        return;
    FField = std::clamp(FField, 0, static_cast<int>(fields.size()) - 1);
    // Copied out, because ChangeField can raise OnChange before the field is used again.
    const TField field = fields[FField];
    if (field.Kind == fkAmPm)
        return;
    FTyped += static_cast<char>(key);
    key = 0;
    // FTyped holds digits only and is emptied at two or four of them, so stoi can neither throw
    // nor overflow.
    const int value = std::stoi(FTyped);
    const size_t digits = field.Kind == fkYear ? 4 : 2;
    const bool yearIncomplete = field.Kind == fkYear && FTyped.size() < digits;
    // Day, month and year have no zero, so a leading 0 waits for the next digit: "0" then "5"
    // stores 5 once. For hours, minutes and seconds 0 is a value and is stored at once.
    if (!yearIncomplete && !(value == 0 && field.Kind != fkHour && field.Kind != fkMinute && field.Kind != fkSecond))
        ChangeField(field.Kind, 0, value);
    if (FTyped.size() >= digits) {
        // A complete field moves on to the next one.
        const int next = std::min(FField + 1, static_cast<int>(fields.size()) - 1);
        FTyped.clear();
        FField = next;
        Invalidate();
    }
}

void TDateTimePicker::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    TCustomControl::MouseDown(button, shift, x, y);
    if (button != mbLeft)
        return;
    if (CanFocus())
        SetFocus();
    // The button's rectangle is empty unless the kind is a date, so no click can match it then.
    const TRect dropButton = DropDownButtonRect();
    if (x >= dropButton.Left && x < dropButton.Right && y >= dropButton.Top && y < dropButton.Bottom) {
        SetDroppedDown(!FDroppedDown);
        return;
    }
    // The text starts at 3, or at 19 behind a check box. Paint uses the same two values, and they
    // must agree for clicks to hit the right field.
    int left = 3;
    if (FShowCheckbox) {
        if (x < 17) {
            SetChecked(!FChecked);
            // SetChecked is silent, so a click reports the change here.
            if (OnChange)
                OnChange(this);
            return;
        }
        left = 19;
    }
    // The field under the mouse becomes the selected one.
    const AnsiString format = EffectiveFormat();
    const std::vector<TField> fields = Fields();
    for (int i = 0; i < static_cast<int>(fields.size()); ++i) {
        // Measures the text up to the end of each field and takes the first one that reaches past
        // the mouse. A click on the first slash of "dd/mm/yyyy" lies beyond the day but before the
        // end of the month, so it selects the month. Clicks behind the last field select that one.
        const AnsiString before = FormatDateTime(format.substr(0, static_cast<size_t>(fields[i].Start + fields[i].Length)), FDateTime);
        if (x < left + MeasureText(GetFont(), before)) {
            SetSelectedField(i);
            return;
        }
    }
    if (!fields.empty())
        SetSelectedField(static_cast<int>(fields.size()) - 1);
}

void TDateTimePicker::WMGetDlgCode(TMessage& message)
{
    TCustomControl::WMGetDlgCode(message);
    // Without this flag a dialog would use the arrow keys to move between its controls.
    message.Result |= DLGC_WANTARROWS;
    // Enter and Escape belong to the open calendar, not to the form's default and cancel buttons.
    if (FDroppedDown)
        message.Result |= DLGC_WANTALLKEYS;
}

void TDateTimePicker::Paint()
{
    TCanvas* canvas = GetCanvas();
    const TRect client = GetClientRect();
    Fill(canvas, client, GetEnabled() ? GetColor() : clBtnFace);
    Edge(canvas, client, EDGE_SUNKEN);
    canvas->GetFont()->Assign(GetFont());
    int left = 3;
    if (FShowCheckbox) {
        // The box is 13 pixels square and centred: a client height of 21 puts it at 4 to 17.
        // MouseDown takes x below 17 as a click on it.
        TRect box(3, (client.Height() - 13) / 2, 16, (client.Height() - 13) / 2 + 13);
        Fill(canvas, box, clWindow);
        Edge(canvas, box, EDGE_SUNKEN);
        if (FChecked) {
            canvas->GetPen()->SetColor(clWindowText);
            canvas->MoveTo(box.Left + 3, box.Top + 6);
            canvas->LineTo(box.Left + 5, box.Top + 8);
            canvas->LineTo(box.Left + 10, box.Top + 3);
        }
        left = 19;
    }
    if (const TRect button = DropDownButtonRect(); button.Width() > 0) {
        Fill(canvas, button, clBtnFace);
        Edge(canvas, button, FDroppedDown ? EDGE_SUNKEN : EDGE_RAISED);
        Arrow(canvas, button, VK_DOWN, GetEnabled());
    }
    const AnsiString format = EffectiveFormat();
    const AnsiString text = DisplayText();
    const int top = (client.Height() - canvas->TextHeight(text)) / 2;
    canvas->GetBrush()->SetStyle(bsClear);
    if (!FChecked || !GetEnabled())
        canvas->GetFont()->SetColor(clGrayText);
    canvas->TextOut(left, top, text);
    const std::vector<TField> fields = Fields();
    // The index is tested against the current fields, as the format settings may have changed
    // since it was set.
    if (Focused() && FChecked && FField < static_cast<int>(fields.size())) {
        const TField& field = fields[FField];
        const int from = left + canvas->TextWidth(FormatDateTime(format.substr(0, static_cast<size_t>(field.Start)), FDateTime));
        const AnsiString part = FormatDateTime(format.substr(static_cast<size_t>(field.Start), static_cast<size_t>(field.Length)), FDateTime);
        Fill(canvas, TRect(from, top, from + canvas->TextWidth(part), top + canvas->TextHeight(part)), clHighlight);
        canvas->GetFont()->SetColor(clHighlightText);
        canvas->GetBrush()->SetStyle(bsClear);
        canvas->TextOut(from, top, part);
    }
}

// --- TMonthCalendar -------------------------------------------------------------------------------------

namespace {
// The height of the strip with the month's title and the two buttons. The grid of days starts
// below this and the row of day names, at 24 + 18 = 42.
constexpr int CalendarHeader = 24;
constexpr int CalendarDayNames = 18;
}  // namespace

TMonthCalendar::TMonthCalendar(TComponent* owner) : TCustomControl(owner)
{
    SetControlStyle(GetControlStyle() + csOpaque);
    SetColor(clWindow);
    SetTabStop(true);
    SetBounds(0, 0, 191, 154);
    FDate = DatePart(Now());
    // Sets FMonth for the first time. With no window yet, the bold days aren't asked for until
    // CreateWnd.
    ShowMonth(FDate);
}

// FMonth is always the first day of the month on view. The selected FDate is separate and stays as
// it is when the user turns the pages.
void TMonthCalendar::ShowMonth(TDateTime anyDayOfMonth)
{
    Word year, month, day;
    DecodeDate(anyDayOfMonth, year, month, day);
    const TDateTime first = EncodeDate(year, month, 1);
    if (first == FMonth)
        return;
    FMonth = first;
    // Before there is a window the request would be wasted; CreateWnd makes it instead.
    if (HandleAllocated())
        RequestDayStates();
    Invalidate();
}

void TMonthCalendar::CreateWnd()
{
    TCustomControl::CreateWnd();
    RequestDayStates();
}

// Gives the first and last day of the 42 cells and returns how many months they touch. That is 2
// when the month starts on a Monday and 3 otherwise, since at most 6 leading days plus 31 still
// leave room for the next month.
int TMonthCalendar::GetMonthRange(TDateTime& first, TDateTime& last) const
{
    // DayOfWeek counts from Sunday as 1, so this is the number of days since Monday: Monday (2)
    // gives 0, Wednesday (4) gives 2, Sunday (1) gives 6.
    const int lead = (DayOfWeek(FMonth) + 5) % 7;
    first = FMonth - lead;
    last = first + 41;
    Word firstYear, firstMonth, lastYear, lastMonth, day;
    DecodeDate(first, firstYear, firstMonth, day);
    DecodeDate(last, lastYear, lastMonth, day);
    // Counting in months carries the range over a year's end: December to February gives 12 + 2 -
    // 12 + 1 = 3.
    return (lastYear - firstYear) * 12 + lastMonth - firstMonth + 1;
}

// Takes one bit mask for each month on view, in order. A list of any other length is refused and
// the present marks stay.
bool TMonthCalendar::SetDayState(const std::vector<Cardinal>& monthBoldInfo)
{
    TDateTime first, last;
    if (static_cast<int>(monthBoldInfo.size()) != GetMonthRange(first, last))
        return false;
    Word year, month, day;
    DecodeDate(first, year, month, day);
    // The masks count from the first of the earliest month, even if the grid shows only its last
    // few days.
    FDayStateFirst = EncodeDate(year, month, 1);
    FDayStates = monthBoldInfo;
    Invalidate();
    return true;
}

// Day 1 is bit 0. With masks from December on, 5 January has index 12 + 1 - 12 = 1 and bit 4. Days
// outside the stored months aren't bold.
bool TMonthCalendar::IsDayBold(TDateTime day) const
{
    Word year, month, dayOfMonth, firstYear, firstMonth, firstDay;
    DecodeDate(day, year, month, dayOfMonth);
    DecodeDate(FDayStateFirst, firstYear, firstMonth, firstDay);
    const int index = (year - firstYear) * 12 + month - firstMonth;
    return index >= 0 && index < static_cast<int>(FDayStates.size()) && (FDayStates[index] >> (dayOfMonth - 1)) & 1u;
}

// Asks the handler for each month on view. With no handler the masks stay 0, so turning to another
// month also clears marks set earlier through SetDayState.
void TMonthCalendar::RequestDayStates()
{
    TDateTime first, last;
    const int months = GetMonthRange(first, last);
    std::vector<Cardinal> states(static_cast<size_t>(months), 0);
    if (OnGetMonthInfo) {
        Word year, month, day;
        DecodeDate(first, year, month, day);
        for (int i = 0; i < months; ++i) {
            OnGetMonthInfo(this, year, month, states[i]);
            if (++month > 12) {
                month = 1;
                ++year;
            }
        }
    }
    SetDayState(states);
}

// Adds to the mask without clearing it: days 1 and 15 set bits 0 and 14. Numbers outside 1 to 31
// are skipped, which also keeps the shift within the 32 bits.
void TMonthCalendar::BoldDays(const std::vector<int>& days, Cardinal& monthBoldInfo)
{
    for (int day : days)
        if (day >= 1 && day <= 31)
            monthBoldInfo |= 1u << (day - 1);
}

void TMonthCalendar::SetDate(TDateTime value)
{
    value = DatePart(value);
    // Done before the comparison, so setting the date already selected still brings back its month
    // after the user has turned away from it.
    ShowMonth(value);
    if (value == FDate)
        return;
    FDate = value;
    Invalidate();
}

// The path for the user's choices: OnClick is raised even when the day is the one already
// selected, while SetDate alone stays silent.
void TMonthCalendar::Select(TDateTime value)
{
    SetDate(value);
    if (OnClick)
        OnClick(this);
}

// Places a cell for painting and hit testing alike. The pixels left over by the division go half
// to the left: a client 191 wide has cells of 27 and a left margin of 1, and a height of 154 gives
// rows of (154 - 42) / 6 = 18.
TRect TMonthCalendar::DayRect(int row, int column) const
{
    const int cellWidth = GetClientWidth() / 7;
    const int cellHeight = std::max(1, (GetClientHeight() - CalendarHeader - CalendarDayNames) / 6);
    const int left = (GetClientWidth() - cellWidth * 7) / 2 + column * cellWidth;
    const int top = CalendarHeader + CalendarDayNames + row * cellHeight;
    return TRect(left, top, left + cellWidth, top + cellHeight);
}

// Returns the day in the cell under the point, which may belong to the month before or after, or 0
// when the point is outside the grid; callers take 0 as no day.
TDateTime TMonthCalendar::DayAt(int x, int y) const
{
    // Weeks start on Monday; the first row holds the month's first day.
    const int lead = (DayOfWeek(FMonth) + 5) % 7;
    for (int row = 0; row < 6; ++row)
        for (int column = 0; column < 7; ++column) {
            const TRect rect = DayRect(row, column);
            if (x >= rect.Left && x < rect.Right && y >= rect.Top && y < rect.Bottom)
                return FMonth + (row * 7 + column - lead);
        }
    return 0;
}

TRect TMonthCalendar::PrevButtonRect() const { return TRect(4, 3, 22, CalendarHeader - 3); }

TRect TMonthCalendar::NextButtonRect() const
{
    return TRect(GetClientWidth() - 22, 3, GetClientWidth() - 4, CalendarHeader - 3);
}

void TMonthCalendar::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    TCustomControl::MouseDown(button, shift, x, y);
    if (button != mbLeft)
        return;
    if (CanFocus())
        SetFocus();
    // Turning the month comes first and leaves the selected day alone. A click on a grey day
    // selects it, and SetDate then shows its month.
    if (TurnMonthAt(x, y))
        return;
    const TDateTime day = DayAt(x, y);
    if (day != 0)
        Select(day);
}

// Returns true when the click was used up by a button. The drop-down calendar calls it too, in
// place of the full MouseDown.
bool TMonthCalendar::TurnMonthAt(int x, int y)
{
    const auto inside = [x, y](const TRect& r) { return x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom; };
    if (inside(PrevButtonRect())) {
        ShowMonth(IncMonth(FMonth, -1));
        return true;
    }
    if (inside(NextButtonRect())) {
        ShowMonth(IncMonth(FMonth, 1));
        return true;
    }
    return false;
}

void TMonthCalendar::KeyDown(Word& key, TShiftState shift)
{
    TCustomControl::KeyDown(key, shift);
    switch (key) {
    case VK_LEFT: Select(FDate - 1); break;
    case VK_RIGHT: Select(FDate + 1); break;
    case VK_UP: Select(FDate - 7); break;
    case VK_DOWN: Select(FDate + 7); break;
    // IncMonth takes the last day of a month that is too short, so a page back from 31 March lands
    // at the end of February.
    case VK_PRIOR: Select(IncMonth(FDate, -1)); break;
    case VK_NEXT: Select(IncMonth(FDate, 1)); break;
    default: return;
    }
    key = 0;
}

void TMonthCalendar::WMGetDlgCode(TMessage& message)
{
    TCustomControl::WMGetDlgCode(message);
    message.Result |= DLGC_WANTARROWS;
}

void TMonthCalendar::Paint()
{
    TCanvas* canvas = GetCanvas();
    const TRect client = GetClientRect();
    Fill(canvas, client, GetColor());
    Fill(canvas, TRect(0, 0, client.Right, CalendarHeader), clBtnFace);
    Edge(canvas, PrevButtonRect(), EDGE_RAISED);
    Edge(canvas, NextButtonRect(), EDGE_RAISED);
    Arrow(canvas, PrevButtonRect(), VK_LEFT, true);
    Arrow(canvas, NextButtonRect(), VK_RIGHT, true);
    canvas->GetFont()->Assign(GetFont());
    canvas->GetBrush()->SetStyle(bsClear);
    const AnsiString title = FormatDateTime("mmmm yyyy", FMonth);
    canvas->TextOut((client.Width() - canvas->TextWidth(title)) / 2, (CalendarHeader - canvas->TextHeight(title)) / 2, title);
    const TFormatSettings& settings = GetFormatSettings();
    for (int column = 0; column < 7; ++column) {
        // The names start with Sunday at index 0 and the columns with Monday, so column 0 takes
        // name 1 and column 6 wraps to 0.
        const AnsiString name = settings.ShortDayNames[(column + 1) % 7].substr(0, 2);
        const TRect cell = DayRect(0, column);
        canvas->TextOut(cell.Left + (cell.Width() - canvas->TextWidth(name)) / 2, CalendarHeader + 2, name);
    }
    const int lead = (DayOfWeek(FMonth) + 5) % 7;
    const TDateTime nextMonth = IncMonth(FMonth, 1);
    for (int row = 0; row < 6; ++row)
        for (int column = 0; column < 7; ++column) {
            const TDateTime day = FMonth + (row * 7 + column - lead);
            const TRect cell = DayRect(row, column);
            Word y, m, d;
            DecodeDate(day, y, m, d);
            const AnsiString text = IntToStr(d);
            const bool inMonth = day >= FMonth && day < nextMonth;
            if (day == FDate) {
                Fill(canvas, cell, clHighlight);
                canvas->GetFont()->SetColor(clHighlightText);
            } else {
                // The canvas font is shared by all cells, so the colour is set for each one; days
                // of the neighbouring months are grey.
                canvas->GetFont()->SetColor(inMonth ? GetFont()->GetColor() : clGrayText);
            }
            const bool bold = IsDayBold(day);
            if (bold)
                canvas->GetFont()->SetStyle(GetFont()->GetStyle() + fsBold);
            canvas->GetBrush()->SetStyle(bsClear);
            canvas->TextOut(cell.Left + (cell.Width() - canvas->TextWidth(text)) / 2,
                            cell.Top + (cell.Height() - canvas->TextHeight(text)) / 2, text);
            // Put back at once, or the cells after it would be bold as well.
            if (bold)
                canvas->GetFont()->SetStyle(GetFont()->GetStyle());
        }
}

// --- the date picker's drop-down calendar -----------------------------------------------------------------

// The calendar a date picker drops down: a popup window below the picker that never takes the focus (the
// keys stay with the picker). A day is chosen when the button comes up over it.
class TDropDownCalendar : public TMonthCalendar {
public:
    // It has no owner, because the picker's FCalendar holds and frees it. It starts hidden until
    // SetDroppedDown has placed it.
    explicit TDropDownCalendar(TDateTimePicker* picker) : TMonthCalendar(nullptr), FPicker(picker)
    {
        SetTabStop(false);
        SetVisible(false);
    }

protected:
    void CreateParams(TCreateParams& params) override
    {
        TMonthCalendar::CreateParams(params);
        // The inherited child style is replaced whole: a popup with no parent window can reach
        // beyond the edge of the form.
        params.Style = WS_POPUP | WS_BORDER;
        params.ExStyle = WS_EX_TOOLWINDOW | WS_EX_TOPMOST;
        params.WndParent = 0;
    }
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override
    {
        // TMonthCalendar's own method is passed over on purpose: it would take the focus and
        // select a day on the press. Losing the focus would make the picker's CMExit close the
        // calendar before the button comes up.
        TCustomControl::MouseDown(button, shift, x, y);
        if (button == mbLeft)
            TurnMonthAt(x, y);
    }
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override
    {
        TCustomControl::MouseUp(button, shift, x, y);
        if (button != mbLeft || !FPicker->GetDroppedDown())
            return;
        // CalendarPicked hides this window but doesn't destroy it, so it can be called from within
        // the window's own mouse handling.
        if (const TDateTime day = DayAt(x, y); day != 0)
            FPicker->CalendarPicked(day);
    }

private:
    TDateTimePicker* FPicker;
};

// The calendar points back to the picker, so it is destroyed while the picker's other members
// still exist.
TDateTimePicker::~TDateTimePicker() { FCalendar.reset(); }

TRect TDateTimePicker::DropDownButtonRect() const
{
    if (FKind != dtkDate)
        return TRect();
    const TRect client = GetClientRect();
    // A narrow picker gives the button at most half its width. At 186 wide the button covers x 167
    // to 184.
    const int width = std::min(17, client.Width() / 2);   // the width of a scroll-bar arrow
    return TRect(client.Right - 2 - width, client.Top + 2, client.Right - 2, client.Bottom - 2);
}

void TDateTimePicker::SetDroppedDown(bool value)
{
    if (value == FDroppedDown || (value && FKind != dtkDate))
        return;
    if (!value) {
        // Cleared before the window is hidden and OnCloseUp is raised, so a nested call to close
        // returns at the top and the event comes once.
        FDroppedDown = false;
        if (FCalendar)
            FCalendar->SetVisible(false);
        Invalidate();
        if (OnCloseUp)
            OnCloseUp(this);
        return;
    }
    // Raised before the date is read below, so a handler can still set the value the calendar
    // opens with.
    if (OnDropDown)
        OnDropDown(this);
    if (!FCalendar)
        FCalendar = std::make_unique<TDropDownCalendar>(this);
    FCalendar->SetFont(GetFont());
    FCalendar->SetDate(FDateTime);
    const TPoint origin = ClientToScreen({0, GetHeight()});
    FCalendar->SetBounds(origin.X, origin.Y, FCalendar->GetWidth(), FCalendar->GetHeight());
    FDroppedDown = true;
    // A picker that isn't on screen still counts as dropped down, but no popup appears.
    if (HandleAllocated() && IsShowing()) {
        FCalendar->SetVisible(true);
        FCalendar->HandleNeeded();
    }
    Invalidate();
}

// Closes first and stores second, so OnCloseUp still sees the old value and OnChange follows. The
// time of day is kept, and choosing the day already set raises no OnChange.
void TDateTimePicker::CalendarPicked(TDateTime day)
{
    SetDroppedDown(false);
    Store(DatePart(day) + TimePart(FDateTime), true);
}

void TDateTimePicker::Dispatch(TMessage& message)
{
    // A click anywhere else on the form closes the calendar without a change.
    if (message.Msg == CM_CANCELMODE) {
        SetDroppedDown(false);
        return;
    }
    TCustomControl::Dispatch(message);
}

void TDateTimePicker::CMExit(TMessage& message)
{
    // Closed before the inherited handling, so the popup is already gone when that runs.
    SetDroppedDown(false);
    TCustomControl::CMExit(message);
}
