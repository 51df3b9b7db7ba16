// Date-times: days since 1899-12-30 with the time of day as the fraction. Calendar arithmetic, the
// replaceable clock behind Now(), FormatDateTime patterns, text parsing and the database's ISO text.
#include "framework/core/SysUtils.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <ctime>

namespace {

// An integer, so SplitDateTime can split a rounded millisecond count by division and remainder
// without floating-point error.
constexpr Int64 MsPerDay = 86400000;
// TDateTime limits: 0001-01-01 and the end of 9999-12-31.
constexpr double MinDateTime = -693593.0;
constexpr double MaxDateTime = 2958466.0;

// Null means no replacement clock, and Now() then falls back to SystemNow(). The initializer is a
// constant, so the pointer is already valid when other units' globals call Now() during their own
// set-up.
std::atomic<TNowFunction> gNowFunction{nullptr};

// Days since 1970-01-01 of a proleptic Gregorian date, and back. Compile-time, so that the epoch
// below is a constant even for other units' globals that encode dates while they are set up.
constexpr Int64 DaysFromCivil(Int64 y, unsigned m, unsigned d)
{
    // Years are counted from 1 March, so January and February belong to the year before and the
    // leap day falls at the end of the year, where it shifts no month start.
    y -= m <= 2;
    // Rounds toward minus infinity for negative years, since plain division would round toward
    // zero and make yoe negative.
    const Int64 era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // The month becomes 0 for March up to 11 for February, and (153 * month + 2) / 5 gives the
    // days before it. For 1 January that is (153 * 10 + 2) / 5 = 306.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 146097 is the number of days in 400 years, and 719468 moves day 0 from 0000-03-01 to
    // 1970-01-01. For 1970-01-01 the sum is 4 * 146097 + 135080 - 719468 = 0.
    return era * 146097 + static_cast<Int64>(doe) - 719468;
}

// The exact inverse of DaysFromCivil: it finds the 400-year era, the year within it, then the
// March-based month and day. Both must keep the same shift and the same March start of the year.
void CivilFromDays(Int64 z, Int64& y, unsigned& m, unsigned& d)
{
    z += 719468;
    const Int64 era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // Takes out the leap days passed so far before dividing by 365. The last term keeps the final
    // day of the era in year 399 instead of starting a year 400.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    y = static_cast<Int64>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp + (mp < 10 ? 3 : -9);
    // January and February were counted in the preceding March-based year, so the calendar year is
    // one higher.
    y += m <= 2;
}

// Works out to -25569, so 1970-01-01 is TDateTime 25569. Subtract it to get from civil days to a
// TDateTime, add it to go back.
constexpr Int64 EpochOffset = DaysFromCivil(1899, 12, 30);  // TDateTime 0 in days since 1970-01-01

// The value as whole days and milliseconds of the day. The value is rounded to the millisecond as a
// whole, so 23:59:59.9999 becomes midnight of the next day rather than midnight of the same day.
bool SplitDateTime(TDateTime value, Int64& days, int& msOfDay)
{
    // The lower limit reaches almost a day below MinDateTime because the time of a negative value
    // is subtracted from its day: 0001-01-01 18:00 is -693593.75. On false the outputs are left
    // untouched, so callers set them beforehand.
    if (!std::isfinite(value) || value <= MinDateTime - 1 || value >= MaxDateTime + 1)
        return false;
    // Works on the magnitude because the fraction is the time of day whatever the sign. For
    // example, -1.25 gives day -1 at 06:00, not day -2 at 18:00.
    const Int64 total = std::llround(std::fabs(value) * static_cast<double>(MsPerDay));
    const Int64 wholeDays = total / MsPerDay;
    msOfDay = static_cast<int>(total % MsPerDay);
    days = value < 0 ? -wholeDays : wholeDays;
    return true;
}

}  // namespace

// Passing null restores the system clock. A thread already inside Now() may still call the
// previous function after this returns, so that function must remain callable.
void SetNowFunction(TNowFunction now)
{
    gNowFunction.store(now);
}

// Gives local time, cut to the millisecond. It bypasses the replaceable clock, so code that should
// follow a replacement has to call Now().
TDateTime SystemNow()
{
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    tm local{};
    const time_t seconds = ts.tv_sec;
    localtime_r(&seconds, &local);
    const Int64 days = DaysFromCivil(local.tm_year + 1900, static_cast<unsigned>(local.tm_mon + 1),
                                     static_cast<unsigned>(local.tm_mday)) - EpochOffset;
    // A leap second is reported as second 60. Holding it at 59 keeps the last minute of a day from
    // spilling past midnight.
    const Int64 secondOfDay = static_cast<Int64>(local.tm_hour) * 3600 + local.tm_min * 60 + std::min(local.tm_sec, 59);
    const Int64 ms = secondOfDay * 1000 + ts.tv_nsec / 1000000;
    return static_cast<double>(days) + static_cast<double>(ms) / MSecsPerDay;
}

TDateTime Now()
{
    // Loads the pointer once, so the null test and the call see the same function even if another
    // thread replaces it in between.
    const TNowFunction now = gNowFunction.load();
    return now ? now() : SystemNow();
}

// Date() and Time() read the clock separately, so a pair of calls can straddle midnight. Take a
// single Now() and split it when both halves must belong together.
TDateTime Date()
{
    return std::floor(Now());
}

TDateTime Time()
{
    const TDateTime now = Now();
    return now - std::floor(now);
}

bool IsLeapYear(Word year)
{
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

// Returns 0 for a month outside 1 to 12. TryEncodeDate and IncMonth rely on this for the length of
// February.
Word DaysInAMonth(Word year, Word month)
{
    return month >= 1 && month <= 12 ? MonthDays[IsLeapYear(year)][month] : 0;
}

// A date outside the supported range decodes to month 0, so the result is 0.
Word DaysInMonth(TDateTime date)
{
    Word year = 0, month = 0, day = 0;
    DecodeDate(date, year, month, day);
    return DaysInAMonth(year, month);
}

// Leaves date unchanged on failure. The day is checked against the real month length, so 29
// February is accepted for 2000 and refused for 1900.
bool TryEncodeDate(Word year, Word month, Word day, TDateTime& date)
{
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInAMonth(year, month))
        return false;
    date = static_cast<double>(DaysFromCivil(year, month, day) - EpochOffset);
    return true;
}

TDateTime EncodeDate(Word year, Word month, Word day)
{
    TDateTime date = 0;
    if (!TryEncodeDate(year, month, day, date))
        throw EConvertError("Invalid argument to date encode");
    return date;
}

// Accepts 00:00:00.000 to 23:59:59.999 and leaves time unchanged otherwise. 06:00 is 21600000 ms
// of 86400000, which gives 0.25.
bool TryEncodeTime(Word hour, Word min, Word sec, Word msec, TDateTime& time)
{
    if (hour >= 24 || min >= 60 || sec >= 60 || msec >= 1000)
        return false;
    // The hours are widened to Int64 first, so the sum is built in that type before it becomes a
    // double.
    time = static_cast<double>(static_cast<Int64>(hour) * 3600000 + min * 60000 + sec * 1000 + msec) / MSecsPerDay;
    return true;
}

TDateTime EncodeTime(Word hour, Word min, Word sec, Word msec)
{
    TDateTime time = 0;
    if (!TryEncodeTime(hour, min, sec, msec, time))
        throw EConvertError("Invalid argument to time encode");
    return time;
}

// Joins the day of one value with the time of another, dropping the time of the first and the days
// of the second. The fraction points away from zero, so day -2 at 06:00 is -2.25. A plain sum
// would give -1.75, which reads as day -1 at 18:00.
TDateTime ComposeDateTime(TDateTime date, TDateTime time)
{
    const double day = std::trunc(date);
    const double fraction = std::fabs(time - std::trunc(time));
    return day < 0 ? day - fraction : day + fraction;
}

TTimeStamp DateTimeToTimeStamp(TDateTime value)
{
    TTimeStamp stamp;
    Int64 days = 0;
    int ms = 0;
    if (!SplitDateTime(value, days, ms))
        return stamp;
    // Time counts forward from midnight for negative values too, since SplitDateTime has already
    // removed the sign from the fraction.
    stamp.Date = static_cast<int>(days + DateDelta);
    stamp.Time = ms;
    return stamp;
}

// Goes through ComposeDateTime so that dates before 1899-12-30 get their time with the right sign.
TDateTime TimeStampToDateTime(const TTimeStamp& stamp)
{
    return ComposeDateTime(static_cast<double>(stamp.Date - DateDelta), static_cast<double>(stamp.Time) / MSecsPerDay);
}

// The result tells whether the year is a leap year, not whether decoding worked. A value out of
// range also returns false, and is recognisable by all four fields being 0.
bool DecodeDateFully(TDateTime date, Word& year, Word& month, Word& day, Word& dayOfWeek)
{
    Int64 days = 0;
    int ms = 0;
    if (!SplitDateTime(date, days, ms)) {
        year = month = day = dayOfWeek = 0;
        return false;
    }
    Int64 y = 0;
    unsigned m = 0;
    unsigned d = 0;
    CivilFromDays(days + EpochOffset, y, m, d);
    year = static_cast<Word>(y);
    month = static_cast<Word>(m);
    day = static_cast<Word>(d);
    // Gives 1 to 7. AppendDateTime uses the number less one as the index into the day names.
    dayOfWeek = static_cast<Word>((days + DateDelta) % 7 + 1);
    return IsLeapYear(year);
}

void DecodeDate(TDateTime date, Word& year, Word& month, Word& day)
{
    Word dayOfWeek = 0;
    DecodeDateFully(date, year, month, day, dayOfWeek);
}

// The date part is ignored, and a value out of range decodes as midnight.
void DecodeTime(TDateTime time, Word& hour, Word& min, Word& sec, Word& msec)
{
    Int64 days = 0;
    int ms = 0;
    if (!SplitDateTime(time, days, ms))
        ms = 0;
    hour = static_cast<Word>(ms / 3600000);
    min = static_cast<Word>(ms / 60000 % 60);
    sec = static_cast<Word>(ms / 1000 % 60);
    msec = static_cast<Word>(ms % 1000);
}

// Both halves round the same value through SplitDateTime, so a time that rounds up to midnight
// also moves the date to the next day.
void DecodeDateTime(TDateTime value, Word& year, Word& month, Word& day, Word& hour, Word& min, Word& sec,
                    Word& msec)
{
    DecodeDate(value, year, month, day);
    DecodeTime(value, hour, min, sec, msec);
}

int DayOfWeek(TDateTime date)
{
    return DateTimeToTimeStamp(date).Date % 7 + 1;
}

// Keeps the time of day and shortens the day to fit the target month: 31 January 2024 plus 1 month
// is 29 February 2024. Going back therefore need not return the starting day, as subtracting the
// month again gives 29 January.
TDateTime IncMonth(TDateTime date, int numberOfMonths)
{
    Word year = 0;
    Word month = 0;
    Word day = 0;
    DecodeDate(date, year, month, day);
    // Months are counted from zero so that division and remainder carry across years. March 2024
    // minus 3 is 24290 - 3 = 24287, which is year 2023 and remainder 11, hence December.
    Int64 months = static_cast<Int64>(year) * 12 + (month - 1) + numberOfMonths;
    const Int64 newYear = months / 12;
    const Word newMonth = static_cast<Word>(months % 12 + 1);
    // Must come before the year is cast to Word below, where a negative year would turn into a
    // large positive one.
    if (newYear < 1 || newYear > 9999)
        throw EConvertError("Invalid argument to date encode");
    const Word maxDay = DaysInAMonth(static_cast<Word>(newYear), newMonth);
    const TDateTime newDate = EncodeDate(static_cast<Word>(newYear), newMonth, std::min(day, maxDay));
    // The original value is passed as the time because ComposeDateTime uses just its fraction.
    return ComposeDateTime(newDate, date);
}

// ---------------------------------------------------------------------------------------------
// FormatDateTime

namespace {

// Pads with zeros on the left but never cuts, so a number wider than the width is returned whole.
AnsiString Padded(int value, int width)
{
    AnsiString text = IntToStr(value);
    if (static_cast<int>(text.size()) < width)
        text.insert(0, static_cast<size_t>(width) - text.size(), '0');
    return text;
}

bool StartsWithNoCase(const AnsiString& s, size_t pos, const char* what)
{
    const size_t n = std::strlen(what);
    return pos + n <= s.size() && SameText(s.substr(pos, n), what);
}

// The value is decoded once into this, and nested patterns share it, so the parts of one output
// cannot disagree.
struct TDateParts {
    Word Year, Month, Day, DayOfWeek, Hour, Min, Sec, MSec;
    bool HasTime;
};

// Whether an am/pm specifier follows (outside quotes), which makes the hour a 12-hour one.
bool TwelveHourAhead(const AnsiString& format, size_t from)
{
    char quote = 0;
    for (size_t i = from; i < format.size(); ++i) {
        const char c = format[i];
        if (quote) {
            if (c == quote)
                quote = 0;
        } else if (c == '\'' || c == '"') {
            quote = c;
        } else if (StartsWithNoCase(format, i, "am/pm") || StartsWithNoCase(format, i, "a/p") ||
                   StartsWithNoCase(format, i, "ampm")) {
            return true;
        }
    }
    return false;
}

// Walks the pattern one specifier at a time and appends to out. The composite specifiers call it
// again with a pattern from the settings and a greater depth.
void AppendDateTime(AnsiString& out, const AnsiString& format, const TDateParts& v, const TFormatSettings& fs,
                    int depth)
{
    // A date format that names itself (ddddd inside ShortDateFormat) would never end.
    if (depth > 2)
        return;
    // The last letter specifier seen. Separators and quoted text do not change it, which is how
    // "mm" in "hh:mm" is still recognised as following the hour.
    char lastToken = ' ';
    size_t i = 0;
    while (i < format.size()) {
        const char c = format[i];
        auto upper = [](char ch) { return (ch >= 'a' && ch <= 'z') ? static_cast<char>(ch - 'a' + 'A') : ch; };
        char token = upper(c);
        size_t count = 1;
        // A run of the same letter in either case ("dd", "Dd") is one specifier.
        if (token >= 'A' && token <= 'Z')
            while (i + count < format.size() && upper(format[i + count]) == token)
                ++count;
        if (token >= 'A' && token <= 'Z') {
            // An M right after an hour means minutes. The N is then remembered in its place, so in
            // "hh:mm mm" the second "mm" is the month again.
            if (token == 'M' && lastToken == 'H')
                token = 'N';
            lastToken = token;
        }
        switch (token) {
        case 'Y':
            // One or two letters give two digits, three or more give four: 2005 becomes "05" or
            // "2005".
            out += count <= 2 ? Padded(v.Year % 100, 2) : Padded(v.Year, 4);
            break;
        case 'M':
            if (count == 1)
                out += IntToStr(v.Month);
            else if (count == 2)
                out += Padded(v.Month, 2);
            else if (v.Month >= 1 && v.Month <= 12)
                out += count == 3 ? fs.ShortMonthNames[v.Month - 1] : fs.LongMonthNames[v.Month - 1];
            break;
        case 'D':
            if (count == 1)
                out += IntToStr(v.Day);
            else if (count == 2)
                out += Padded(v.Day, 2);
            else if (count == 3 || count == 4) {
                if (v.DayOfWeek >= 1 && v.DayOfWeek <= 7)
                    out += count == 3 ? fs.ShortDayNames[v.DayOfWeek - 1] : fs.LongDayNames[v.DayOfWeek - 1];
            } else if (count == 5)
                AppendDateTime(out, fs.ShortDateFormat, v, fs, depth + 1);
            else
                AppendDateTime(out, fs.LongDateFormat, v, fs, depth + 1);
            break;
        case 'H': {
            int hour = v.Hour;
            if (TwelveHourAhead(format, i + count)) {
                // Hours 0 and 12 both show as 12, while 13 shows as 1.
                hour %= 12;
                if (hour == 0)
                    hour = 12;
            }
            out += count == 1 ? IntToStr(hour) : Padded(hour, 2);
            // Consumes two letters at most, and the rest of the run is read as a further
            // specifier. At 9 o'clock "hhh" gives "09" and then "9".
            if (count > 2)
                count = 2;
            break;
        }
        case 'N':
            out += count == 1 ? IntToStr(v.Min) : Padded(v.Min, 2);
            if (count > 2)
                count = 2;
            break;
        case 'S':
            out += count == 1 ? IntToStr(v.Sec) : Padded(v.Sec, 2);
            if (count > 2)
                count = 2;
            break;
        case 'Z':
            out += count == 1 ? IntToStr(v.MSec) : Padded(v.MSec, 3);
            if (count > 3)
                count = 3;
            break;
        case 'T':
            AppendDateTime(out, count == 1 ? fs.ShortTimeFormat : fs.LongTimeFormat, v, fs, depth + 1);
            if (count > 2)
                count = 2;
            break;
        case 'C':
            AppendDateTime(out, fs.ShortDateFormat, v, fs, depth + 1);
            if (v.HasTime) {
                out.push_back(' ');
                AppendDateTime(out, fs.LongTimeFormat, v, fs, depth + 1);
            }
            // Each c stands alone, so only one letter of a run is consumed.
            count = 1;
            break;
        case 'A':
            // The run counted above covers just the letter a, so the length is set again from the
            // marker that matches. An a that starts no marker is copied as it stands.
            count = 1;
            if (StartsWithNoCase(format, i, "am/pm")) {
                // The letters come from the pattern, so "AM/PM" gives "PM" and "am/pm" gives "pm".
                out.append(format, v.Hour >= 12 ? i + 3 : i, 2);
                count = 5;
            } else if (StartsWithNoCase(format, i, "a/p")) {
                out.push_back(format[v.Hour >= 12 ? i + 2 : i]);
                count = 3;
            } else if (StartsWithNoCase(format, i, "ampm")) {
                out += v.Hour >= 12 ? fs.TimePMString : fs.TimeAMString;
                count = 4;
            } else {
                out.push_back(c);
            }
            break;
        case '/':
            // A zero separator character in the settings means that none is written.
            if (fs.DateSeparator)
                out.push_back(fs.DateSeparator);
            break;
        case ':':
            if (fs.TimeSeparator)
                out.push_back(fs.TimeSeparator);
            break;
        case '\'':
        case '"': {
            // Only the same quote character closes the text, so the other kind can appear inside
            // it. Without a closing quote the rest of the pattern is literal.
            const size_t end = format.find(c, i + 1);
            const size_t stop = end == AnsiString::npos ? format.size() : end;
            out.append(format, i + 1, stop - i - 1);
            // Skips the quotes as well as the text: for a quoted "at" at position 0 the closing
            // quote is at 3 and count is 4.
            count = stop - i + (end == AnsiString::npos ? 0 : 1);
            break;
        }
        default:
            // Unknown letters are copied one by one, so a run such as "Xx" keeps its length and
            // case.
            count = 1;
            out.push_back(c);
            break;
        }
        // Every case must leave count at 1 or more, or the loop would not advance.
        i += count;
    }
}

}  // namespace

AnsiString FormatDateTime(const AnsiString& format, TDateTime value)
{
    return FormatDateTime(format, value, GetFormatSettings());
}

AnsiString FormatDateTime(const AnsiString& format, TDateTime value, const TFormatSettings& settings)
{
    TDateParts parts{};
    DecodeDateFully(value, parts.Year, parts.Month, parts.Day, parts.DayOfWeek);
    DecodeTime(value, parts.Hour, parts.Min, parts.Sec, parts.MSec);
    parts.HasTime = parts.Hour || parts.Min || parts.Sec;  // "c" leaves out a time of milliseconds only
    AnsiString out;
    // An empty pattern behaves as "c": the short date, followed by the long time unless it is
    // midnight.
    AppendDateTime(out, format.empty() ? AnsiString("c") : format, parts, settings, 0);
    return out;
}

AnsiString DateToStr(TDateTime value)
{
    return DateToStr(value, GetFormatSettings());
}

AnsiString DateToStr(TDateTime value, const TFormatSettings& settings)
{
    // Five d's expand to ShortDateFormat in the given settings.
    return FormatDateTime("ddddd", value, settings);
}

AnsiString TimeToStr(TDateTime value)
{
    return TimeToStr(value, GetFormatSettings());
}

AnsiString TimeToStr(TDateTime value, const TFormatSettings& settings)
{
    // A double t expands to LongTimeFormat in the given settings.
    return FormatDateTime("tt", value, settings);
}

AnsiString DateTimeToStr(TDateTime value)
{
    return DateTimeToStr(value, GetFormatSettings());
}

// A value at midnight is written as a date alone, which TryStrToDateTime reads back as that date
// at midnight.
AnsiString DateTimeToStr(TDateTime value, const TFormatSettings& settings)
{
    return FormatDateTime("c", value, settings);
}

// ---------------------------------------------------------------------------------------------
// Text to date-time

namespace {

// A cursor over a text shared by the date and time parsers. A method that finds no match moves
// past blanks at most, so another alternative can be tried at the same place. It keeps a reference
// to the text, which must outlive it.
class TScanner {
public:
    explicit TScanner(const AnsiString& s, size_t pos = 0) : FText(s), FPos(pos) {}

    void SkipBlanks()
    {
        while (FPos < FText.size() && FText[FPos] == ' ')
            ++FPos;
    }

    // Reports the digit count as well as the value, because "05" and "0005" are different years
    // and ".5" and ".05" different fractions. Nine digits always fit an int, and any further ones
    // stay unread for the caller to trip over.
    bool Number(int& value, int& digits)
    {
        SkipBlanks();
        value = 0;
        digits = 0;
        while (FPos < FText.size() && FText[FPos] >= '0' && FText[FPos] <= '9' && digits < 9) {
            value = value * 10 + (FText[FPos] - '0');
            ++FPos;
            ++digits;
        }
        return digits > 0;
    }

    bool Char(char c)
    {
        SkipBlanks();
        // A zero character stands for a separator that is switched off and never matches, even if
        // the text holds a zero byte.
        if (c && FPos < FText.size() && FText[FPos] == c) {
            ++FPos;
            return true;
        }
        return false;
    }

    bool Word(const AnsiString& word)
    {
        SkipBlanks();
        // An empty word is refused, since it would match anywhere and an unset AM or PM string
        // would count as found.
        if (!word.empty() && FPos + word.size() <= FText.size() &&
            AnsiSameText(FText.substr(FPos, word.size()), word)) {
            FPos += word.size();
            return true;
        }
        return false;
    }

    bool AtEnd()
    {
        SkipBlanks();
        return FPos >= FText.size();
    }

    size_t Position() const { return FPos; }
    void SetPosition(size_t pos) { FPos = pos; }

private:
    const AnsiString& FText;
    size_t FPos;
};

enum TDateOrder { doMDY, doDMY, doYMD };

// The first d, m or y in the pattern decides, so "dd/mm/yyyy" is day first. A pattern with none of
// them counts as day first too.
TDateOrder DateOrder(const AnsiString& format)
{
    for (char c : format) {
        switch (c) {
        case 'd':
        case 'D':
            return doDMY;
        case 'm':
        case 'M':
            return doMDY;
        case 'y':
        case 'Y':
            return doYMD;
        default:
            break;
        }
    }
    return doDMY;
}

// Places a two-digit year within the hundred years that start at the current year less the window.
// The current year comes from Now(), so a replaced clock shifts the result.
int ExpandYear(int year, const TFormatSettings& settings)
{
    Word currentYear = 0;
    Word month = 0;
    Word day = 0;
    DecodeDate(Now(), currentYear, month, day);
    const int window = settings.TwoDigitYearCenturyWindow;
    if (window > 0) {
        const int centuryBase = currentYear - window;
        // With 2024 and a window of 50 the base is 1974. Year 80 becomes 1980, while 30 becomes
        // 1930, lies before the base and moves to 2030.
        year += centuryBase / 100 * 100;
        if (year < centuryBase)
            year += 100;
    } else {
        // Without a window the current century is used, so in 2024 the year 80 becomes 2080.
        year += currentYear / 100 * 100;
    }
    return year;
}

// Reads two or three numbers separated by the date separator and may leave text unread, for the
// caller to parse or refuse. Without a usable separator no date is recognised.
bool ScanDate(TScanner& scan, TDateTime& value, const TFormatSettings& settings)
{
    int n1 = 0, n2 = 0, n3 = 0;
    int d1 = 0, d2 = 0, d3 = 0;
    if (!scan.Number(n1, d1) || !scan.Char(settings.DateSeparator) || !scan.Number(n2, d2))
        return false;
    const bool three = scan.Char(settings.DateSeparator);
    if (three && !scan.Number(n3, d3))
        return false;
    TDateOrder order = DateOrder(settings.ShortDateFormat);
    int year = 0, month = 0, day = 0, yearDigits = 0;
    if (!three) {
        Word y = 0, m = 0, d = 0;
        DecodeDate(Now(), y, m, d);
        year = y;
        // Marks the year as complete, so that it is not expanded below.
        yearDigits = 4;
        if (order == doMDY || order == doYMD) {
            month = n1;
            day = n2;
        } else {
            day = n1;
            month = n2;
        }
    } else {
        if (d1 > 2 && order != doYMD)
            order = doYMD;  // a full year first is year-month-day whatever the order of the settings
        switch (order) {
        case doMDY:
            month = n1, day = n2, year = n3, yearDigits = d3;
            break;
        case doDMY:
            day = n1, month = n2, year = n3, yearDigits = d3;
            break;
        case doYMD:
            year = n1, month = n2, day = n3, yearDigits = d1;
            break;
        }
    }
    // Goes by the digits typed, not the value: "05" is expanded, while "0005" stays the year 5.
    if (yearDigits <= 2)
        year = ExpandYear(year, settings);
    // Checked while the numbers are still ints, because a cast to Word could turn an oversized
    // number into a valid one. The length of the month is left to TryEncodeDate.
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > 31)
        return false;
    return TryEncodeDate(static_cast<Word>(year), static_cast<Word>(month), static_cast<Word>(day), value);
}

// Minutes, seconds and fraction are each optional, and the AM or PM marker may stand before or
// after the time. "9 PM" gives 21:00.
bool ScanTime(TScanner& scan, TDateTime& value, const TFormatSettings& settings)
{
    int baseHour = -1;
    if (scan.Word(settings.TimeAMString) || scan.Word("AM"))
        baseHour = 0;
    else if (scan.Word(settings.TimePMString) || scan.Word("PM"))
        baseHour = 12;
    int hour = 0, min = 0, sec = 0, msec = 0, digits = 0;
    if (!scan.Number(hour, digits))
        return false;
    if (scan.Char(settings.TimeSeparator)) {
        if (!scan.Number(min, digits))
            return false;
        if (scan.Char(settings.TimeSeparator)) {
            if (!scan.Number(sec, digits))
                return false;
            if (scan.Char(settings.DecimalSeparator)) {
                // A fraction of a second: ".5" is 500 ms, not 5.
                if (!scan.Number(msec, digits) || digits > 3)
                    return false;
                // Scales by the digits typed: ".5" goes 5, 50, 500 and ".05" goes 5, 50.
                for (; digits < 3; ++digits)
                    msec *= 10;
            }
        }
    }
    // A marker after the time is read only if none came before it. In "AM 9 PM" the "PM" stays
    // unread, and the callers' AtEnd check refuses the text.
    if (baseHour < 0) {
        if (scan.Word(settings.TimeAMString) || scan.Word("AM"))
            baseHour = 0;
        else if (scan.Word(settings.TimePMString) || scan.Word("PM"))
            baseHour = 12;
    }
    if (baseHour >= 0) {
        // With a marker the hour must be 1 to 12, so "0 AM" and "13 PM" are refused.
        if (hour == 0 || hour > 12)
            return false;
        // 12 counts as 0 before the half day is added, so 12 AM is 0 and 12 PM is 12.
        if (hour == 12)
            hour = 0;
        hour += baseHour;
    }
    return TryEncodeTime(static_cast<Word>(hour), static_cast<Word>(min), static_cast<Word>(sec),
                         static_cast<Word>(msec), value);
}

}  // namespace

bool TryStrToDate(const AnsiString& s, TDateTime& value, const TFormatSettings& settings)
{
    TScanner scan(s);
    TDateTime date = 0;
    // The whole text must be used up apart from trailing blanks, and value is written only on
    // success.
    if (!ScanDate(scan, date, settings) || !scan.AtEnd())
        return false;
    value = date;
    return true;
}

bool TryStrToTime(const AnsiString& s, TDateTime& value, const TFormatSettings& settings)
{
    TScanner scan(s);
    TDateTime time = 0;
    if (!ScanTime(scan, time, settings) || !scan.AtEnd())
        return false;
    value = time;
    return true;
}

// Accepts a date, a date with a time, or a time alone. Once a date has been read, a bad time after
// it fails the whole text.
bool TryStrToDateTime(const AnsiString& s, TDateTime& value, const TFormatSettings& settings)
{
    TScanner scan(s);
    TDateTime date = 0;
    if (ScanDate(scan, date, settings)) {
        if (scan.AtEnd()) {
            value = date;
            return true;
        }
        TDateTime time = 0;
        if (!ScanTime(scan, time, settings) || !scan.AtEnd())
            return false;
        value = ComposeDateTime(date, time);
        return true;
    }
    // Starts over from the beginning because the failed ScanDate may have moved the scanner. With
    // "/" as the date separator, "10:30" stops after the 10 and is then read as the time 0.4375.
    return TryStrToTime(s, value, settings);
}

bool TryStrToDate(const AnsiString& s, TDateTime& value)
{
    return TryStrToDate(s, value, GetFormatSettings());
}

bool TryStrToTime(const AnsiString& s, TDateTime& value)
{
    return TryStrToTime(s, value, GetFormatSettings());
}

bool TryStrToDateTime(const AnsiString& s, TDateTime& value)
{
    return TryStrToDateTime(s, value, GetFormatSettings());
}

TDateTime StrToDate(const AnsiString& s)
{
    return StrToDate(s, GetFormatSettings());
}

// The throwing forms wrap the Try forms, so both accept exactly the same texts.
TDateTime StrToDate(const AnsiString& s, const TFormatSettings& settings)
{
    TDateTime value = 0;
    if (!TryStrToDate(s, value, settings))
        throw EConvertError("'" + s + "' is not a valid date");
    return value;
}

TDateTime StrToTime(const AnsiString& s)
{
    return StrToTime(s, GetFormatSettings());
}

TDateTime StrToTime(const AnsiString& s, const TFormatSettings& settings)
{
    TDateTime value = 0;
    if (!TryStrToTime(s, value, settings))
        throw EConvertError("'" + s + "' is not a valid time");
    return value;
}

TDateTime StrToDateTime(const AnsiString& s)
{
    return StrToDateTime(s, GetFormatSettings());
}

TDateTime StrToDateTime(const AnsiString& s, const TFormatSettings& settings)
{
    TDateTime value = 0;
    if (!TryStrToDateTime(s, value, settings))
        throw EConvertError("'" + s + "' is not a valid date and time");
    return value;
}

// The default is returned unchecked for a text that does not parse, so choose one that cannot be
// mistaken for a real date where the difference matters.
TDateTime StrToDateDef(const AnsiString& s, TDateTime defaultValue)
{
    TDateTime value = 0;
    return TryStrToDate(s, value) ? value : defaultValue;
}

TDateTime StrToTimeDef(const AnsiString& s, TDateTime defaultValue)
{
    TDateTime value = 0;
    return TryStrToTime(s, value) ? value : defaultValue;
}

TDateTime StrToDateTimeDef(const AnsiString& s, TDateTime defaultValue)
{
    TDateTime value = 0;
    return TryStrToDateTime(s, value) ? value : defaultValue;
}

// ---------------------------------------------------------------------------------------------
// ISO text for the database

AnsiString DateTimeToIsoText(TDateTime value)
{
    Word y = 0, m = 0, d = 0, h = 0, n = 0, s = 0, ms = 0;
    DecodeDateTime(value, y, m, d, h, n, s, ms);
    return Padded(y, 4) + "-" + Padded(m, 2) + "-" + Padded(d, 2) + " " + Padded(h, 2) + ":" + Padded(n, 2) + ":" +
           Padded(s, 2) + "." + Padded(ms, 3);
}

// Strict counterpart of DateTimeToIsoText: fixed digit counts, no blanks around the text, no
// settings. The time may be missing, as may the seconds or their fraction, and missing parts count
// as 0. value is written only on success.
bool TryIsoTextToDateTime(const AnsiString& s, TDateTime& value)
{
    size_t pos = 0;
    // Needs exactly width digits and advances only when all of them are there.
    auto fixed = [&](size_t width, int& out) {
        if (pos + width > s.size())
            return false;
        out = 0;
        for (size_t i = 0; i < width; ++i) {
            const char c = s[pos + i];
            if (c < '0' || c > '9')
                return false;
            out = out * 10 + (c - '0');
        }
        pos += width;
        return true;
    };
    auto literal = [&](char c) {
        if (pos < s.size() && s[pos] == c) {
            ++pos;
            return true;
        }
        return false;
    };
    int year = 0, month = 0, day = 0, hour = 0, min = 0, sec = 0, msec = 0;
    if (!fixed(4, year) || !literal('-') || !fixed(2, month) || !literal('-') || !fixed(2, day))
        return false;
    if (pos < s.size()) {
        // Either a blank or a T may separate the date from the time, and a separator must be
        // followed by at least hours and minutes.
        if (!literal(' ') && !literal('T'))
            return false;
        if (!fixed(2, hour) || !literal(':') || !fixed(2, min))
            return false;
        if (literal(':')) {
            if (!fixed(2, sec))
                return false;
            if (literal('.')) {
                int digits = 0;
                while (pos < s.size() && s[pos] >= '0' && s[pos] <= '9') {
                    // Digits after the third are read but dropped, so ".123999" is 123 ms and a
                    // long fraction cannot overflow msec.
                    if (digits < 3)
                        msec = msec * 10 + (s[pos] - '0');
                    ++digits;
                    ++pos;
                }
                if (digits == 0)
                    return false;
                // Fills a short fraction up to milliseconds, so ".5" becomes 500.
                for (int i = digits; i < 3; ++i)
                    msec *= 10;
            }
        }
        // Anything left over, such as a time zone suffix, makes the text invalid rather than being
        // ignored.
        if (pos != s.size())
            return false;
    }
    TDateTime date = 0;
    TDateTime time = 0;
    if (!TryEncodeDate(static_cast<Word>(year), static_cast<Word>(month), static_cast<Word>(day), date) ||
        !TryEncodeTime(static_cast<Word>(hour), static_cast<Word>(min), static_cast<Word>(sec),
                       static_cast<Word>(msec), time))
        return false;
    // Composed rather than added, so that times on dates before 1899-12-30 get the right sign.
    value = ComposeDateTime(date, time);
    return true;
}

TDateTime IsoTextToDateTime(const AnsiString& s)
{
    TDateTime value = 0;
    if (!TryIsoTextToDateTime(s, value))
        throw EConvertError("'" + s + "' is not a valid date and time");
    return value;
}
