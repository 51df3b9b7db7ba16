/*
 * Checks conversion between floating point numbers and text in both directions: pattern
 * formatting, the general, fixed, exponent and currency forms, strict parsing, and Val. Many
 * tables run under two sets of separators, so a separator fixed in the code would show up at once.
 * Overloads without a settings argument read settings shared by the whole process; tests that
 * change those save them first and restore them at the end. A randomised test adds arbitrary
 * patterns, and a table of known results closes the file.
 */
#include "framework/core/SysUtils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

namespace {

TFormatSettings PointSettings()
{
    return DefaultFormatSettings();
}

// Swaps the two separators and keeps the other fields at their defaults.
TFormatSettings CommaSettings()
{
    TFormatSettings s;
    s.DecimalSeparator = ',';
    s.ThousandSeparator = '.';
    return s;
}

}  // namespace

TEST(FormatFloat, PatternsUnderDecimalPointAndDecimalComma)
{
    const TFormatSettings point = PointSettings();
    const TFormatSettings comma = CommaSettings();
    // Rounding goes by the decimal digits, with halves away from zero: 2.675 gives 2.68 although
    // the nearest double lies slightly below it. A result that rounds to zero loses its minus
    // sign. Surplus integer digits go in front at the first placeholder, so "0-00" turns 12345
    // into 123-45.
    struct Case {
        const char* pattern;
        double value;
        const char* withPoint;
        const char* withComma;
    } cases[] = {
        {"###0", 1234.5, "1235", "1235"},
        {"###0", -0.4, "0", "0"},
        {"###0", 0, "0", "0"},
        {"###0.0", 23.45, "23.5", "23,5"},
        {"###0.0", -23.45, "-23.5", "-23,5"},
        {"###0.0", 23.449, "23.4", "23,4"},
        {"##0.0", 0.05, "0.1", "0,1"},
        {"##0.0", 999.96, "1000.0", "1000,0"},
        {"##0.00", 2.675, "2.68", "2,68"},
        {"##0.00", -0.004, "0.00", "0,00"},
        {"#0.00", 1e6, "1000000.00", "1000000,00"},
        {"#0.000", 0.0005, "0.001", "0,001"},
        {"#0.000", 12.3456, "12.346", "12,346"},
        {"0.##E+00", 12345, "1.23E+04", "1,23E+04"},
        {"0.##E+00", 0.000123, "1.23E-04", "1,23E-04"},
        {"0.##E+00", 1, "1E+00", "1E+00"},
        {"0.##E+00", 0, "0E+00", "0E+00"},
        {"0.00E-0", 150, "1.50E2", "1,50E2"},
        {"00.0E+0", 12345, "12.3E+3", "12,3E+3"},
        {".00E+00", 12345, ".12E+05", ",12E+05"},
        {"#,##0.00", 1234567.891, "1,234,567.89", "1.234.567,89"},
        {"#,##0", 999, "999", "999"},
        {"0.##", 1.5, "1.5", "1,5"},
        {"0.##", 2, "2", "2"},
        {"#.##", 0.5, ".5", ",5"},
        {"#", 0, "", ""},
        {"00000", 42, "00042", "00042"},
        {"0-00", 12345, "123-45", "123-45"},
        {"'T=' 0.0 \"\xC2\xB0" "C\"", 23.45, "T= 23.5 \xC2\xB0" "C", "T= 23,5 \xC2\xB0" "C"},
        {"0.0;(0.0);'zero'", 1.25, "1.3", "1,3"},
        {"0.0;(0.0);'zero'", -1.25, "(1.3)", "(1,3)"},
        {"0.0;(0.0);'zero'", 0, "zero", "zero"},
        {"0.0;(0.0);'zero'", 0.01, "zero", "zero"},
        {"0.00;;'nil'", -3, "-3.00", "-3,00"},
        {"", 1.5, "1.5", "1,5"},
    };
    // With several sections the choice depends on the rounded value: 0.01 under "0.0" becomes zero
    // and takes the third section. An empty second section falls back to the first and adds a
    // minus sign, so -3 gives "-3.00".
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.pattern << " " << c.value);
        EXPECT_EQ(FormatFloat(c.pattern, c.value, point), c.withPoint);
        EXPECT_EQ(FormatFloat(c.pattern, c.value, comma), c.withComma);
    }
}

TEST(FormatFloat, OverloadWithoutSettingsFollowsTheProcessSettings)
{
    TFormatSettings& global = GetFormatSettings();
    // A copy, while global is a reference to the shared settings. Without the restore below, later
    // tests would run with a decimal comma.
    const TFormatSettings saved = global;
    global.DecimalSeparator = ',';
    EXPECT_EQ(FormatFloat("#0.00", 1.5), "1,50");
    EXPECT_EQ(FloatToStr(0.25), "0,25");
    EXPECT_EQ(StrToFloat("0,25"), 0.25);
    global = saved;
    EXPECT_EQ(FormatFloat("#0.00", 1.5), "1.50");
}

TEST(FloatToStr, GeneralFormWithFifteenDigits)
{
    const TFormatSettings point = PointSettings();
    // Fifteen significant digits are kept. Numbers that need more integer digits switch to an
    // exponent, so 123456789012345 is written out but 1e15 becomes "1E15"; on the small side the
    // switch comes between 0.0001 and 0.00001. A float widened to double shows its rounding error:
    // 23.4f gives 23.3999996185303.
    struct Case {
        double value;
        const char* expected;
    } cases[] = {
        {0, "0"},
        {0.1, "0.1"},
        {-1.5, "-1.5"},
        {1.0 / 3, "0.333333333333333"},
        {2.0 / 3, "0.666666666666667"},
        {123456789012345.0, "123456789012345"},
        {1e15, "1E15"},
        {1.5e20, "1.5E20"},
        {0.0001, "0.0001"},
        {0.00001, "1E-5"},
        {-2.5e-10, "-2.5E-10"},
        {static_cast<double>(23.4f), "23.3999996185303"},
        {std::numeric_limits<double>::quiet_NaN(), "NAN"},
        {std::numeric_limits<double>::infinity(), "INF"},
        {-std::numeric_limits<double>::infinity(), "-INF"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FloatToStr(c.value, point), c.expected) << c.expected;
    EXPECT_EQ(FloatToStr(-0.75, CommaSettings()), "-0,75");
}

TEST(FloatToStr, SinglesUseTheirOwnShortestDigits)
{
    EXPECT_EQ(SingleToStr(23.4f), "23.4");
    EXPECT_EQ(SingleToStr(-0.1f), "-0.1");
    // The nearest float to 3e10 is 30000001024, but the shortest digits that identify it are a 3
    // followed by zeros.
    EXPECT_EQ(SingleToStr(3.0e10f), "30000000000");
    EXPECT_EQ(SingleToStr(1.0e-7f), "1E-7");
    EXPECT_EQ(SingleToStr(23.4f, CommaSettings()), "23,4");
}

TEST(FloatToStrF, EachFormatUnderBothSeparators)
{
    const TFormatSettings point = PointSettings();
    TFormatSettings comma = CommaSettings();
    comma.CurrencyString = "kn";
    // Together with the negative format on the next line, this puts the currency text after the
    // number with a blank between, as in "-5,00 kn".
    comma.CurrencyFormat = 3;
    comma.NegCurrFormat = 8;
    // Precision is the number of significant digits. When the integer part needs more, ffFixed
    // falls back to the general form: 1e16 has 17 digits, so it is written out at 18 but becomes
    // "1E16" at 15. For ffExponent, digits is the least number of exponent digits, so 2 gives
    // "E+03" and 0 gives "E-4".
    struct Case {
        double value;
        TFloatFormat format;
        int precision;
        int digits;
        const char* withPoint;
        const char* withComma;
    } cases[] = {
        {1234.5678, ffFixed, 18, 2, "1234.57", "1234,57"},
        {-0.125, ffFixed, 18, 2, "-0.13", "-0,13"},
        {-0.001, ffFixed, 18, 2, "0.00", "0,00"},
        {5, ffFixed, 15, 0, "5", "5"},
        {1e16, ffFixed, 18, 2, "10000000000000000.00", "10000000000000000,00"},
        {1e16, ffFixed, 15, 2, "1E16", "1E16"},
        {1e20, ffFixed, 18, 2, "1E20", "1E20"},
        {1.5, ffExponent, 18, 3, "1.50000000000000000E+000", "1,50000000000000000E+000"},
        {1234567.891, ffNumber, 18, 2, "1,234,567.89", "1.234.567,89"},
        {-1234.5, ffNumber, 18, 0, "-1,235", "-1.235"},
        {1234.5, ffExponent, 4, 2, "1.235E+03", "1,235E+03"},
        {-0.00012, ffExponent, 3, 0, "-1.20E-4", "-1,20E-4"},
        {0, ffExponent, 3, 2, "0.00E+00", "0,00E+00"},
        {1234.5, ffGeneral, 3, 0, "1.23E3", "1,23E3"},
        {1234.5, ffGeneral, 15, 0, "1234.5", "1234,5"},
        {1234.5, ffCurrency, 18, 2, "$1,234.50", "1.234,50 kn"},
        {-5, ffCurrency, 18, 2, "-$5.00", "-5,00 kn"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.withPoint);
        EXPECT_EQ(FloatToStrF(c.value, c.format, c.precision, c.digits, point), c.withPoint);
        EXPECT_EQ(FloatToStrF(c.value, c.format, c.precision, c.digits, comma), c.withComma);
    }
}

TEST(StrToFloat, AcceptsOnlyTheNumberGrammar)
{
    const TFormatSettings point = PointSettings();
    const TFormatSettings comma = CommaSettings();
    // Blanks are allowed around the number, but not a tab. Thousands separators, hex, and words
    // such as "nan" or "inf" are refused. Too large a number is an error, while one too small to
    // represent, such as 1e-400, is accepted as 0.
    struct Case {
        const char* text;
        const TFormatSettings* settings;
        bool valid;
        double value;
    } cases[] = {
        {"1.5", &point, true, 1.5},
        {"  -1.5  ", &point, true, -1.5},
        {"+2", &point, true, 2},
        {"1.", &point, true, 1},
        {".5", &point, true, 0.5},
        {"-.5", &point, true, -0.5},
        {"1e3", &point, true, 1000},
        {"1.5E-2", &point, true, 0.015},
        {"2.5e+2", &point, true, 250},
        {"1e-400", &point, true, 0},
        {"1,5", &comma, true, 1.5},
        {"", &point, false, 0},
        {"   ", &point, false, 0},
        {".", &point, false, 0},
        {"-", &point, false, 0},
        {"1,5", &point, false, 0},
        {"1.5", &comma, false, 0},
        {"1,000.5", &point, false, 0},
        {"1 000", &point, false, 0},
        {"1.5.2", &point, false, 0},
        {"--1", &point, false, 0},
        {"1.5x", &point, false, 0},
        {"1e", &point, false, 0},
        {"1e+", &point, false, 0},
        {"e5", &point, false, 0},
        {"nan", &point, false, 0},
        {"inf", &point, false, 0},
        {"-Infinity", &point, false, 0},
        {"0x10", &point, false, 0},
        {"1e400", &point, false, 0},
        {"\t1", &point, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // No case converts to -99, so finding it afterwards proves that the variable was not
        // written.
        double value = -99;
        EXPECT_EQ(TryStrToFloat(c.text, value, *c.settings), c.valid);
        if (c.valid) {
            EXPECT_DOUBLE_EQ(value, c.value);
            EXPECT_DOUBLE_EQ(StrToFloat(c.text, *c.settings), c.value);
        } else {
            EXPECT_EQ(value, -99) << "a failed conversion leaves the variable alone";
            EXPECT_EQ(StrToFloatDef(c.text, 7.5, *c.settings), 7.5);
            try {
                StrToFloat(c.text, *c.settings);
                // ADD_FAILURE, unlike FAIL, does not return from the test, so the remaining cases
                // still run.
                ADD_FAILURE() << "no exception";
            } catch (const EConvertError& e) {
                EXPECT_EQ(e.Message(), AnsiString("'") + c.text + "' is not a valid floating point value");
            }
        }
    }
}

TEST(StrToFloat, TextWrittenByFloatToStrReadsBack)
{
    for (double v : {0.1, -123.456, 1e-5, 6.02214076e23, 2.0 / 3, 1e15 + 3}) {
        for (const TFormatSettings& s : {PointSettings(), CommaSettings()}) {
            const double back = StrToFloat(FloatToStr(v, s), s);
            // Fifteen digits do not hold every double, so the comparison is relative. 1e15 + 3 is
            // written as "1E15", which is off by 3 parts in 10^15 and within the tolerance of
            // 1e-14.
            EXPECT_NEAR(back, v, std::fabs(v) * 1e-14) << FloatToStr(v, s);
        }
    }
}

TEST(Val, ConvertsOrReportsTheFirstBadCharacter)
{
    TFormatSettings& global = GetFormatSettings();
    const TFormatSettings saved = global;
    global.DecimalSeparator = ',';  // Val never follows the settings
    // The code is 0 on success, otherwise the position of the first bad character counted from 1.
    // Text that stops too early reports the place just past its end: "1e" gives 3 and empty text
    // gives 1. "1e999" is well formed but too large; it gives 6 and keeps the 1 read before the
    // exponent.
    struct Case { const char* text; int code; double value; } cases[] = {
        {"12.5", 0, 12.5},
        {"  -3.25e2", 0, -325},
        {".5", 0, 0.5},
        {"7.", 0, 7},
        {"12,5", 3, 12},
        {"-12.5x", 6, 125},     // the digits read, without sign or scaling
        {"12.5 ", 5, 125},      // a trailing blank is an error too
        {"1e", 3, 1},
        {"1e+x", 4, 1},
        {"", 1, 0},
        {"-", 2, 0},
        {"abc", 1, 0},
        {"1e999", 6, 1},
    };
    for (const Case& c : cases) {
        // Both variables start at -1, which no case expects, so Val has to write them on failure
        // too.
        double value = -1;
        int code = -1;
        Val(c.text, value, code);
        EXPECT_EQ(code, c.code) << c.text;
        EXPECT_DOUBLE_EQ(value, c.value) << c.text;
    }
    global = saved;

    // Unlike the floating point overload, this one gives 0 on an error and not the digits read so
    // far: "4x2" yields 0, not 4. A dollar sign introduces hex, so "-$1F" is -31. 2147483648 is
    // one above the largest int and is reported at its tenth and last digit.
    struct IntCase { const char* text; int code; int value; } ints[] = {
        {"42", 0, 42}, {" -$1F", 0, -31}, {"4x2", 2, 0}, {"", 1, 0}, {"-", 2, 0}, {"2147483648", 10, 0}, {"12 ", 3, 0},
    };
    for (const IntCase& c : ints) {
        int value = -1;
        int code = -1;
        Val(c.text, value, code);
        EXPECT_EQ(code, c.code) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
    }
}

TEST(FormatFloat, ArbitraryPatternsAndValuesNeverFail)
{
    const char alphabet[] = "0#.,;Ee+-'\"x ";
    const double values[] = {0, -0.0, 1, -1, 0.5, 123456.789, -9.99e-9, 1e300, -1e-300, 4.9e-324,
                             std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()};
    // A fixed seed repeats the same patterns in every run, so a failure can be reproduced.
    std::mt19937 random(11);
    for (int round = 0; round < 20000; ++round) {
        AnsiString pattern;
        const int length = static_cast<int>(random() % 14);
        // The size of the array includes the terminating zero; subtracting 1 keeps that character
        // out of the patterns.
        for (int i = 0; i < length; ++i)
            pattern.push_back(alphabet[random() % (sizeof(alphabet) - 1)]);
        const double value = values[random() % (sizeof(values) / sizeof(values[0]))];
        const AnsiString text = FormatFloat(pattern, value);
        // 1e300 has 301 integer digits and takes 100 separators, about 400 characters in all, so
        // 1000 leaves room for the literal text of a pattern.
        ASSERT_LT(text.size(), 1000u) << pattern;  // 1e300 with thousands separators is the longest
    }
}

TEST(FormatFloat, PlaceholdersAfterTheExponentShowNothing)
{
    // They are no digit places of the section: nothing beyond the number's own digits may show.
    struct Case {
        const char* pattern;
        double value;
        const char* text;
    } cases[] = {
        {"#E+0 ####", -12345.678, "-1E+4 "},
        {"0.0E-00 #0 x", 12345.678, "1.2E04  x"},
        {"#E+0#", 7, "7E+0"},
    };
    // In the first case the mantissa has one place, so -12345.678 shows as -1E+4; the blank after
    // it is literal text and the four places print nothing. In the second, the blanks on both
    // sides of "#0" remain, which is why two appear before the x.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        EXPECT_EQ(FormatFloat(c.pattern, c.value), c.text);
    }
}

TEST(FormatFloat, ReferenceTableOfTheFramework)
{
    const TFormatSettings point = PointSettings();
    struct Case { const char* pattern; const char* results[4]; } cases[] = {
        // values:                 1234          -1234          0.5          0
        {"", {"1234", "-1234", "0.5", "0"}},
        {"0", {"1234", "-1234", "1", "0"}},
        {"0.00", {"1234.00", "-1234.00", "0.50", "0.00"}},
        {"#.##", {"1234", "-1234", ".5", ""}},
        {"#,##0.00", {"1,234.00", "-1,234.00", "0.50", "0.00"}},
        {"#,##0.00;(#,##0.00)", {"1,234.00", "(1,234.00)", "0.50", "0.00"}},
        {"#,##0.00;;Zero", {"1,234.00", "-1,234.00", "0.50", "Zero"}},
        {"0.000E+00", {"1.234E+03", "-1.234E+03", "5.000E-01", "0.000E+00"}},
        {"#.###E-0", {"1.234E3", "-1.234E3", "5E-1", "0E0"}},
    };
    // The order must match the columns of the results, as both are read with the same index. The
    // 0.5 column shows that a leading zero appears only where the pattern has a 0 before the
    // point, and the 0 column shows that "#.##" prints nothing while "#.###E-0" still prints
    // "0E0".
    const double values[4] = {1234, -1234, 0.5, 0};
    for (const Case& c : cases)
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(FormatFloat(c.pattern, values[i], point), c.results[i]) << c.pattern << " " << values[i];
}
