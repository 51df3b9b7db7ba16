/*
 * Checks a date library in which a date and time is one floating-point number: whole days counted
 * from 1899-12-30, with the time of day as the fraction. Encoding, decoding, month arithmetic,
 * formatting and parsing are each tried on tables of cases, and several tests feed one function's
 * result into its inverse. Expected values are mostly written as ISO text, so a failure shows a
 * readable date instead of a number. Results that depend on the current date need a pinned clock,
 * which is process-wide state and has to be put back before the next test.
 */
#include "framework/core/SysUtils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

TDateTime FixedNow()
{
    // The sum is 46188 days plus 10.5 / 24 = 0.4375. Plain addition is right here only because the
    // day number is positive; At() shows the general way.
    return EncodeDate(2026, 6, 15) + EncodeTime(10, 30, 0, 0);
}

// Pins Now() for the test's lifetime.
struct TFixedClock {
    TFixedClock() { SetNowFunction(FixedNow); }
    // Passing null brings the system clock back. Doing it in the destructor matters because a
    // failing ASSERT returns from the test at once and would otherwise leave the clock pinned for
    // later tests.
    ~TFixedClock() { SetNowFunction(nullptr); }
};

TDateTime At(Word y, Word m, Word d, Word h = 0, Word n = 0, Word s = 0, Word ms = 0)
{
    // Adding the two parts would go wrong before 1899-12-30. There the fraction grows away from
    // zero, so 06:00 on day -1 is -1.25, whereas -1 + 0.25 = -0.75 would mean 18:00 on day 0.
    return ComposeDateTime(EncodeDate(y, m, d), EncodeTime(h, n, s, ms));
}

// Encoded while this unit's globals are set up, before or after the library's own: the date
// arithmetic must not depend on the order in which units are initialised.
const TDateTime DateEncodedAtStartUp = EncodeDate(2026, 12, 13);

}  // namespace

TEST(EncodeDate, GivesTheSameDayWhileGlobalsAreSetUp)
{
    // The literal pins the value computed during start-up. The next line then compares it with the
    // same call made when all globals are ready.
    EXPECT_EQ(DateEncodedAtStartUp, 46369);
    EXPECT_EQ(DateEncodedAtStartUp, EncodeDate(2026, 12, 13));
}

TEST(EncodeDate, KnownDaysAndEveryDayOfEightCenturiesRoundTrip)
{
    // These fix the origin and both ends of the supported range, years 1 to 9999. The loop below
    // compares dates only with their neighbours, so it needs such anchors to catch a constant
    // shift.
    EXPECT_EQ(EncodeDate(1899, 12, 30), 0);
    EXPECT_EQ(EncodeDate(1900, 1, 1), 2);
    EXPECT_EQ(EncodeDate(2000, 2, 29), 36585);
    EXPECT_EQ(EncodeDate(1, 1, 1), -693593);
    EXPECT_EQ(EncodeDate(9999, 12, 31), 2958465);

    // The day before the loop starts, so that 1600-01-01 also has a predecessor to be compared
    // with.
    TDateTime previous = EncodeDate(1599, 12, 31);
    // The span holds century years of both kinds: 1600, 2000 and 2400 are leap years, while 1700,
    // 1800, 1900, 2100, 2200 and 2300 are not.
    for (Word y = 1600; y <= 2400; ++y) {
        for (Word m = 1; m <= 12; ++m) {
            const Word days = DaysInAMonth(y, m);
            // MonthDays is indexed by the leap flag and then by the month counted from 1. February
            // is worked out separately, so the common-year row serves for the other months.
            ASSERT_EQ(days, m == 2 ? (IsLeapYear(y) ? 29 : 28) : MonthDays[false][m]);
            for (Word d = 1; d <= days; ++d) {
                const TDateTime date = EncodeDate(y, m, d);
                // Consecutive dates must differ by exactly one, which catches a skipped or
                // repeated day at any month or year boundary. ASSERT stops at the first bad day
                // instead of reporting all that follow.
                ASSERT_EQ(date, previous + 1) << y << "-" << m << "-" << d;
                Word y2, m2, d2;
                DecodeDate(date, y2, m2, d2);
                ASSERT_TRUE(y2 == y && m2 == m && d2 == d) << y << "-" << m << "-" << d;
                previous = date;
            }
        }
    }
    EXPECT_TRUE(IsLeapYear(2000));
    EXPECT_TRUE(IsLeapYear(2024));
    EXPECT_FALSE(IsLeapYear(1900));
    EXPECT_FALSE(IsLeapYear(2100));
    // The added half day checks that the time of day does not disturb the month lookup.
    EXPECT_EQ(DaysInMonth(EncodeDate(2024, 2, 10) + 0.5), 29);
    EXPECT_EQ(MonthDays[IsLeapYear(2023)][2], 28);
}

TEST(EncodeDate, InvalidArgumentsRaise)
{
    // Each entry breaks a single rule: a 29 February in a common year, including 1900, a year
    // outside 1 to 9999, a month outside 1 to 12, or a day outside its month.
    struct Case { Word y, m, d; } dates[] = {{2001, 2, 29}, {1900, 2, 29}, {0, 1, 1}, {10000, 1, 1},
                                             {2000, 13, 1}, {2000, 0, 1}, {2000, 4, 31}, {2000, 1, 0}};
    for (const Case& c : dates) {
        // A value no case could leave by accident: a failed try must not touch its output.
        TDateTime unused = -1;
        EXPECT_FALSE(TryEncodeDate(c.y, c.m, c.d, unused));
        EXPECT_EQ(unused, -1);
        try {
            EncodeDate(c.y, c.m, c.d);
            ADD_FAILURE() << c.y << "-" << c.m << "-" << c.d;
        } catch (const EConvertError& e) {
            EXPECT_EQ(e.Message(), "Invalid argument to date encode");
        }
    }
    // Each field in turn is one past its highest value, with the others at zero, so every limit is
    // tested alone.
    struct TimeCase { Word h, n, s, ms; } times[] = {{24, 0, 0, 0}, {0, 60, 0, 0}, {0, 0, 60, 0}, {0, 0, 0, 1000}};
    for (const TimeCase& c : times) {
        try {
            EncodeTime(c.h, c.n, c.s, c.ms);
            ADD_FAILURE() << c.h << ":" << c.n << ":" << c.s << "." << c.ms;
        } catch (const EConvertError& e) {
            EXPECT_EQ(e.Message(), "Invalid argument to time encode");
        }
    }
}

TEST(DecodeTime, TimesRoundTripToTheMillisecond)
{
    // The last day is the hardest for precision. Near 2958465 neighbouring doubles are 2^-31 day
    // apart, about 0.04 ms, so a decoded time has to be rounded to the nearest millisecond;
    // cutting it off could lose one.
    const TDateTime days[] = {EncodeDate(1850, 3, 1), 0, EncodeDate(2026, 12, 12), EncodeDate(9999, 12, 31)};
    for (const TDateTime day : days) {
        // 997 has no factor in common with 1000, so the steps run through all millisecond values
        // while still covering the whole day in 86,660 samples.
        for (int ms = 0; ms < 86400000; ms += 997) {
            const Word h = static_cast<Word>(ms / 3600000), n = static_cast<Word>(ms / 60000 % 60),
                       s = static_cast<Word>(ms / 1000 % 60), z = static_cast<Word>(ms % 1000);
            const TDateTime value = ComposeDateTime(day, EncodeTime(h, n, s, z));
            Word y2, m2, d2, h2, n2, s2, z2, y1, m1, d1;
            DecodeDateTime(value, y2, m2, d2, h2, n2, s2, z2);
            // The date is decoded from the bare day as well, to show that adding a time never
            // moves it to a neighbouring day.
            DecodeDate(day, y1, m1, d1);
            ASSERT_TRUE(h2 == h && n2 == n && s2 == s && z2 == z && y2 == y1 && m2 == m1 && d2 == d1)
                << DateTimeToIsoText(value) << " ms " << ms;
        }
    }
    Word h, n, s, z;
    DecodeTime(EncodeTime(23, 59, 59, 999), h, n, s, z);
    EXPECT_TRUE(h == 23 && n == 59 && s == 59 && z == 999);
}

TEST(DecodeDate, EdgesOfTheValueRange)
{
    // Half a millisecond before midnight rounds into the next day, date and time together.
    const TDateTime almostMidnight = EncodeDate(2020, 12, 31) + (MSecsPerDay - 0.4) / MSecsPerDay;
    // The value lies 0.4 ms short of midnight, so its time rounds to 86400000 ms, a full day. The
    // carry must pass through day, month and year alike.
    EXPECT_EQ(DateTimeToIsoText(almostMidnight), "2021-01-01 00:00:00.000");
    // Before 1899-12-30 the date part is negative and the time still counts forward.
    EXPECT_EQ(DateTimeToIsoText(-1.25), "1899-12-29 06:00:00.000");
    EXPECT_EQ(DateTimeToIsoText(At(1850, 6, 1, 18, 0)), "1850-06-01 18:00:00.000");
    // Values outside 0001..9999 decode to zeros instead of failing.
    Word y = 1, m = 1, d = 1;
    // The variables start at 1, so the zeros prove that they were written.
    DecodeDate(1e12, y, m, d);
    EXPECT_TRUE(y == 0 && m == 0 && d == 0);
    DecodeDate(std::nan(""), y, m, d);
    EXPECT_EQ(y, 0);

    const TTimeStamp first = DateTimeToTimeStamp(EncodeDate(1, 1, 1));
    // A time stamp counts its days from 1 at 0001-01-01, unlike TDateTime, and holds the time as
    // whole milliseconds since midnight.
    EXPECT_EQ(first.Date, 1);
    EXPECT_EQ(first.Time, 0);
    const TTimeStamp stamp = DateTimeToTimeStamp(At(2026, 3, 7, 14, 5, 9, 45));
    // 14 * 3600000 + 5 * 60000 + 9 * 1000 + 45 = 50709045.
    EXPECT_EQ(stamp.Time, 50709045);
    EXPECT_EQ(DateTimeToIsoText(TimeStampToDateTime(stamp)), "2026-03-07 14:05:09.045");
}

TEST(DateArithmetic, DayOfWeekAndIncMonth)
{
    EXPECT_EQ(DayOfWeek(0), 7);                         // 1899-12-30, a Saturday
    EXPECT_EQ(DayOfWeek(EncodeDate(2026, 12, 12)), 7);  // Saturday
    EXPECT_EQ(DayOfWeek(EncodeDate(2026, 12, 13)), 1);  // Sunday
    EXPECT_EQ(DayOfWeek(EncodeDate(1, 1, 1)), 2);       // Monday
    // The date part of -1.5 is -1, cut towards zero. Rounding down to -2 would give Thursday, 5.
    EXPECT_EQ(DayOfWeek(-1.5), 6);                      // 1899-12-29, a Friday

    // The day is kept if the target month has it and otherwise drops to that month's last day; the
    // time is carried over. Going back 17 months from May 2020 crosses two year ends and lands in
    // December 2018.
    struct Case { TDateTime from; int months; const char* expected; } cases[] = {
        {At(2020, 1, 31, 8, 15), 1, "2020-02-29 08:15:00.000"},
        {At(2021, 1, 31), 1, "2021-02-28 00:00:00.000"},
        {At(2020, 3, 31), -1, "2020-02-29 00:00:00.000"},
        {At(2020, 5, 15), -17, "2018-12-15 00:00:00.000"},
        {At(2019, 12, 1), 12, "2020-12-01 00:00:00.000"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DateTimeToIsoText(IncMonth(c.from, c.months)), c.expected);
    // One month on would be January 10000, beyond the last year that can be encoded.
    EXPECT_THROW(IncMonth(EncodeDate(9999, 12, 1), 1), EConvertError);
}

TEST(FormatDateTime, Patterns)
{
    TFormatSettings fs = DefaultFormatSettings();
    const TDateTime value = At(2026, 3, 7, 14, 5, 9, 45);  // a Saturday afternoon
    // The letter m means minutes after an hour and months elsewhere, so "hh:mm dd/mm" uses it both
    // ways. An am/pm marker turns the hour before it into a twelve-hour one, quoted text is copied
    // as it is, and letter case is ignored in date and time codes. An empty pattern acts like "c",
    // which leaves out a time of midnight.
    struct Case { const char* pattern; TDateTime value; const char* expected; } cases[] = {
        {"c", value, "07/03/2026 14:05:09"},
        {"c", EncodeDate(2026, 3, 7), "07/03/2026"},
        {"d dd ddd dddd", value, "7 07 Sat Saturday"},
        {"ddddd", value, "07/03/2026"},
        {"dddddd", value, "Saturday, 7 March 2026"},
        {"m mm mmm mmmm", value, "3 03 Mar March"},
        {"yy yyyy", value, "26 2026"},
        {"y", EncodeDate(2005, 1, 1), "05"},
        {"h hh n nn s ss", value, "14 14 5 05 9 09"},
        {"hh:mm", value, "14:05"},
        {"hh:mm dd/mm", value, "14:05 07/03"},
        {"z zzz", value, "45 045"},
        {"t|tt", value, "14:05|14:05:09"},
        {"h:nn am/pm", value, "2:05 pm"},
        {"h:nn AM/PM", value, "2:05 PM"},
        {"h:nn am/pm", At(2026, 3, 7, 0, 30), "12:30 am"},
        {"h a/p", value, "2 p"},
        {"hh ampm", At(2026, 3, 7, 9), "09 AM"},
        {"'day' d \"of\" m, 'hh'", value, "day 7 of 3, hh"},
        {"yyyy-mm-dd hh:nn:ss.zzz", value, "2026-03-07 14:05:09.045"},
        {"dd/mm/yy hh:mm:ss", value, "07/03/26 14:05:09"},
        {"Dd$ YyyY", value, "07$ 2026"},
        {"", value, "07/03/2026 14:05:09"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatDateTime(c.pattern, c.value, fs), c.expected) << c.pattern;

    // In a pattern, / and : stand for the separators in the settings, so changing these alters the
    // output though the pattern stays the same.
    fs.DateSeparator = '.';
    fs.TimeSeparator = '-';
    EXPECT_EQ(FormatDateTime("dd/mm/yyyy hh:nn", value, fs), "07.03.2026 14-05");
    // A short date format that names itself must not loop.
    fs.ShortDateFormat = "ddddd";
    EXPECT_EQ(FormatDateTime("ddddd", value, fs), "");
    // These calls take no settings and use the defaults, which the changes to the local copy must
    // not have reached.
    EXPECT_EQ(DateToStr(value), "07/03/2026");
    EXPECT_EQ(TimeToStr(value), "14:05:09");
    EXPECT_EQ(DateTimeToStr(value), "07/03/2026 14:05:09");
}

TEST(StrToDate, OrderSeparatorsAndTwoDigitYears)
{
    // Pinning the year is needed for "5/6", which takes its year from the clock, and for two-digit
    // years. With 2026 as the current year these fall into 1976 to 2075, so 76 and 75 end up 99
    // years apart.
    TFixedClock clock;  // "now" is 2026-06-15
    TFormatSettings dmy = DefaultFormatSettings();
    TFormatSettings mdy = DefaultFormatSettings();
    // The order of the fields is taken from the short date format, so 07/03 is read as 3 July here
    // and as 7 March with the defaults.
    mdy.ShortDateFormat = "m/d/yyyy";
    TFormatSettings ymd = DefaultFormatSettings();
    ymd.ShortDateFormat = "yyyy-mm-dd";
    ymd.DateSeparator = '-';
    // A null expected text means that the input must be refused.
    struct Case { const char* text; const TFormatSettings* fs; const char* expected; } cases[] = {
        {"07/03/2026", &dmy, "2026-03-07"},
        {" 7/3/2026 ", &dmy, "2026-03-07"},
        {"07/03/2026", &mdy, "2026-07-03"},
        {"2026-03-07", &ymd, "2026-03-07"},
        {"2026/03/07", &dmy, "2026-03-07"},  // a four-digit first number is the year
        {"5/6", &dmy, "2026-06-05"},
        {"5/6", &mdy, "2026-05-06"},
        {"1/2/76", &dmy, "1976-02-01"},
        {"1/2/75", &dmy, "2075-02-01"},
        {"29/02/2024", &dmy, "2024-02-29"},
        {"29/02/2023", &dmy, nullptr},
        {"31/04/2026", &dmy, nullptr},
        {"1/13/2026", &dmy, nullptr},
        {"", &dmy, nullptr},
        {"7", &dmy, nullptr},
        {"7/3/2026/1", &dmy, nullptr},
        {"a/b/c", &dmy, nullptr},
        {"07.03.2026", &dmy, nullptr},
        {"07/03/2026 12:00", &dmy, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        TDateTime value = -1;
        ASSERT_EQ(TryStrToDate(c.text, value, *c.fs), c.expected != nullptr);
        if (c.expected) {
            EXPECT_EQ(FormatDateTime("yyyy-mm-dd", value), c.expected);
        } else {
            EXPECT_EQ(value, -1);
            try {
                StrToDate(c.text, *c.fs);
                ADD_FAILURE();
            } catch (const EConvertError& e) {
                EXPECT_EQ(e.Message(), AnsiString("'") + c.text + "' is not a valid date");
            }
        }
    }
    EXPECT_EQ(StrToDateDef("x", 5), 5);
}

TEST(StrToTime, ClockTimesAndTwelveHourTimes)
{
    // With an AM or PM marker the hour must be 1 to 12, and 12 AM is midnight. A lone number is an
    // hour. The part after the point is a decimal fraction, so .5 is 500 ms, and more than three
    // digits are refused.
    struct Case { const char* text; const char* expected; } cases[] = {
        {"14:05", "14:05:00.000"},
        {"14:05:09", "14:05:09.000"},
        {"14:05:09.045", "14:05:09.045"},
        {"14:05:09.5", "14:05:09.500"},
        {" 2:05 PM", "14:05:00.000"},
        {"2:05 pm", "14:05:00.000"},
        {"12:00 AM", "00:00:00.000"},
        {"12 PM", "12:00:00.000"},
        {"AM 9:15", "09:15:00.000"},
        {"24:00", nullptr},
        {"1:60", nullptr},
        {"14", "14:00:00.000"},
        {"13 PM", nullptr},
        {"0:30 AM", nullptr},
        {"14:05:09.1234", nullptr},
        {"14:05 x", nullptr},
        {"", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        TDateTime value = -1;
        ASSERT_EQ(TryStrToTime(c.text, value), c.expected != nullptr);
        if (c.expected) {
            EXPECT_EQ(FormatDateTime("hh:nn:ss.zzz", value), c.expected);
        } else {
            try {
                StrToTime(c.text);
                ADD_FAILURE();
            } catch (const EConvertError& e) {
                EXPECT_EQ(e.Message(), AnsiString("'") + c.text + "' is not a valid time");
            }
        }
    }
}

TEST(StrToDateTime, DateTimeOrEitherPart)
{
    TFixedClock clock;
    EXPECT_EQ(DateTimeToIsoText(StrToDateTime("07/03/2026 14:05:09")), "2026-03-07 14:05:09.000");
    EXPECT_EQ(DateTimeToIsoText(StrToDateTime("07/03/2026")), "2026-03-07 00:00:00.000");
    // A time without a date falls on day 0.
    EXPECT_EQ(DateTimeToIsoText(StrToDateTime("14:05")), "1899-12-30 14:05:00.000");
    EXPECT_EQ(DateTimeToIsoText(StrToDateTime("01/01/1850 06:00")), "1850-01-01 06:00:00.000");
    EXPECT_EQ(StrToDateTime(DateTimeToStr(At(2026, 3, 7, 14, 5, 9))), At(2026, 3, 7, 14, 5, 9));
    EXPECT_EQ(DateTimeToIsoText(StrToDateTime("07/03/2026 9")), "2026-03-07 09:00:00.000");
    // One unreadable part spoils the whole text, and the message quotes all of it, not just that
    // part.
    for (const char* bad : {"07/03/2026 x", "07/03/2026 25:00", "x", ""}) {
        try {
            StrToDateTime(bad);
            ADD_FAILURE() << bad;
        } catch (const EConvertError& e) {
            EXPECT_EQ(e.Message(), AnsiString("'") + bad + "' is not a valid date and time");
        }
    }
    EXPECT_EQ(StrToDateTimeDef("x", 3), 3);
}

TEST(IsoText, DatabaseFormRoundTripsAndRejectsWhatItDoesNotKnow)
{
    const TDateTime value = At(2026, 3, 7, 14, 5, 9, 45);
    EXPECT_EQ(DateTimeToIsoText(value), "2026-03-07 14:05:09.045");
    EXPECT_EQ(IsoTextToDateTime("2026-03-07 14:05:09.045"), value);
    EXPECT_EQ(IsoTextToDateTime("1850-06-01 18:00:00.000"), At(1850, 6, 1, 18, 0));
    EXPECT_EQ(IsoTextToDateTime("2026-03-07"), EncodeDate(2026, 3, 7));
    // Either a space or a T may stand before the time, and seconds may be left out.
    EXPECT_EQ(IsoTextToDateTime("2026-03-07T14:05"), At(2026, 3, 7, 14, 5));
    EXPECT_EQ(IsoTextToDateTime("2026-03-07 14:05:09.5"), At(2026, 3, 7, 14, 5, 9, 500));
    // This reader is stricter than StrToDateTime: fields have a fixed width, an hour needs its
    // minutes, a point needs digits after it, and a zone suffix is refused.
    for (const char* bad : {"", "2026-3-7", "2026-02-30 00:00:00", "2026-03-07 24:00:00", "2026-03-07 14:05:09.",
                            "2026-03-07 14:05:09Z", "2026-03-07 14", "07/03/2026"}) {
        try {
            IsoTextToDateTime(bad);
            ADD_FAILURE() << bad;
        } catch (const EConvertError& e) {
            EXPECT_EQ(e.Message(), AnsiString("'") + bad + "' is not a valid date and time");
        }
    }
}

TEST(Now, GoesThroughTheReplaceableClock)
{
    // Set directly and not through TFixedClock, because the second half of the test needs the
    // system clock back.
    SetNowFunction(FixedNow);
    EXPECT_EQ(Now(), FixedNow());
    EXPECT_EQ(Date(), EncodeDate(2026, 6, 15));
    EXPECT_DOUBLE_EQ(Time(), EncodeTime(10, 30, 0, 0));
    SetNowFunction(nullptr);
    // The two clocks are read one after the other, so they may differ slightly; the tolerance is
    // one second.
    EXPECT_NEAR(Now(), SystemNow(), 1.0 / SecsPerDay);
    EXPECT_GT(Now(), EncodeDate(2020, 1, 1));
}

TEST(FormatDateTime, ArbitraryPatternsAndTextsNeverFail)
{
    const char patternAlphabet[] = "cdmyhnsztaAP/:'\"eg ";
    const char textAlphabet[] = "0123456789/:. APM";
    // The set covers day 0, a negative value, both ends of the range, a number far outside it and
    // one that is not a number.
    const TDateTime values[] = {0, -1.5, 2958465.99999999, -693593, 1e12, std::nan("")};
    // The fixed seed makes each run try the same inputs, so a failure can be repeated.
    std::mt19937 random(5);
    for (int round = 0; round < 20000; ++round) {
        AnsiString pattern;
        AnsiString text;
        const int length = static_cast<int>(random() % 14);
        for (int i = 0; i < length; ++i) {
            // The array size includes the closing zero character, hence the subtraction. Lengths
            // run from 0 to 13, so empty patterns and texts occur too.
            pattern.push_back(patternAlphabet[random() % (sizeof(patternAlphabet) - 1)]);
            text.push_back(textAlphabet[random() % (sizeof(textAlphabet) - 1)]);
        }
        // Every pattern character gives a bounded piece of text; a text that reads gives a real date.
        const AnsiString formatted = FormatDateTime(pattern, values[random() % (sizeof(values) / sizeof(values[0]))]);
        ASSERT_LT(formatted.size(), 1000u) << pattern;
        TDateTime value = 0;
        if (TryStrToDateTime(text, value)) {
            ASSERT_TRUE(std::isfinite(value)) << text;
        }
        if (TryIsoTextToDateTime(text, value)) {
            ASSERT_TRUE(std::isfinite(value)) << text;
        }
    }
}
