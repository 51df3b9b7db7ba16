/*
 * Checks the exact text that Format, WideFormat and WideFormatBuf make of a pattern and a list of
 * typed arguments, and the exact error when the two do not fit. Fixed tables cover known results
 * and messages, and random patterns cover the mixes nobody would write down. The byte versions
 * count width and precision in bytes, the wide ones in UTF-16 code units, and several expected
 * values depend on that difference.
 */
#include "framework/core/SysUtils.h"
#include "framework/core/TextCodec.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <random>

TEST(Format, SpecifiersWidthsPrecisionsAndIndexes)
{
    const AnsiString name = "kiln";
    const WideString wide = u"\u0160ar\u017Ea";  // "Šarža"
    // The results are computed while the table is built, so a row that raises ends the test before
    // the first comparison. Some rows worth knowing: %.0f rounds -2.5 away from zero to -3, %.3e
    // means three significant digits and not three decimals, and %-*.*f takes width 6, precision 2
    // and the value 1.5 from the list in that order.
    struct Case {
        // Only a label for the failure message; it need not be the pattern that was run.
        const char* pattern;
        AnsiString expected;
        AnsiString actual;
    } cases[] = {
        {"%d", "42", Format("%d", {42})},
        {"%5d|%-5d|", "   42|42   |", Format("%5d|%-5d|", {42, 42})},
        {"%.3d", "-007", Format("%.3d", {-7})},
        {"%d Int64", "-9223372036854775808", Format("%d", {INT64_MIN})},
        {"%u", "4294967295", Format("%u", {-1})},
        {"%x", "FFFFFFFF", Format("%x", {-1})},
        {"%.4x Int64", "00FF", Format("%.4x", {Int64(255)})},
        {"%s", "kiln 1", Format("%s %d", {name, 1})},
        {"%.2s", "ki", Format("%.2s", {name})},
        {"%6.2s", "    ki", Format("%6.2s", {name})},
        {"%s wide", "\xC5\xA0" "ar\xC5\xBE" "a", Format("%s", {wide})},
        {"%s char", "x", Format("%s", {'x'})},
        {"%s bool", "True/False", Format("%s/%s", {true, false})},
        {"%%", "100%", Format("%d%%", {100})},
        {"%f", "3.14", Format("%f", {3.14159})},
        {"%.1f", "2.5", Format("%.1f", {2.45})},
        {"%.0f", "-3", Format("%.0f", {-2.5})},
        {"%e", "1.23450000000000E+003", Format("%e", {1234.5})},
        {"%.3e", "-1.23E-005", Format("%.3e", {-0.0000123})},
        {"%g", "0.1", Format("%g", {0.1})},
        {"%n", "1,234,567.89", Format("%n", {1234567.891})},
        {"%m", "$1,234.50", Format("%m", {1234.5})},
        {"%m negative", "-$2.00", Format("%m", {-2.0})},
        {"%1:s %0:s", "b a", Format("%1:s %0:s", {"a", "b"})},
        {"index continues", "b c", Format("%1:s %s", {"a", "b", "c"})},
        {"%*d", "   42", Format("%*d", {5, 42})},
        {"%-*.*f", "1.50  |", Format("%-*.*f|", {6, 2, 1.5})},
        {"%.*s", "abc", Format("%.*s", {3, "abcdef"})},
        {"upper-case types", "FF 7", Format("%X %D", {255, 7})},
        {"%p", "00000000000000FF", Format("%p", {reinterpret_cast<const void*>(0xFF)})},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.actual, c.expected) << c.pattern;
}

TEST(Format, UsesTheSettingsGiven)
{
    TFormatSettings comma;
    comma.DecimalSeparator = ',';
    comma.ThousandSeparator = '.';
    comma.CurrencyString = "kn";
    // With these two codes the symbol follows the amount after a space, and the minus sign comes
    // first.
    comma.CurrencyFormat = 3;
    comma.NegCurrFormat = 8;
    // The dot in %.2f still introduces the precision although the decimal separator is now a
    // comma.
    EXPECT_EQ(Format("%.2f %n", {1.5, 12345.678}, comma), "1,50 12.345,68");
    EXPECT_EQ(Format("%m|%m", {1234.5, -1.0}, comma), "1.234,50 kn|-1,00 kn");
}

TEST(Format, BadPatternsAndArgumentsRaiseConversionErrors)
{
    struct Case {
        AnsiString pattern;
        AnsiString message;
        // A function, not a result, so that the error is raised inside the try below and not while
        // the table is built.
        std::function<AnsiString()> run;
    } cases[] = {
        {"%d on text", "Format '%d' invalid or incompatible with argument", [] { return Format("%d", {"x"}); }},
        {"%f on int", "Format '%f' invalid or incompatible with argument", [] { return Format("%f", {1}); }},
        {"%s on int", "Format '%s' invalid or incompatible with argument", [] { return Format("%s", {1}); }},
        {"%p on int", "Format '%p' invalid or incompatible with argument", [] { return Format("%p", {1}); }},
        {"unknown type", "Format '%k' invalid or incompatible with argument", [] { return Format("%k", {1}); }},
        {"trailing %", "Format 'abc %' invalid or incompatible with argument", [] { return Format("abc %", {}); }},
        {"unfinished", "Format '%5.' invalid or incompatible with argument", [] { return Format("%5.", {1}); }},
        {"* on text", "Format '%*d' invalid or incompatible with argument", [] { return Format("%*d", {"5", 1}); }},
        {"missing", "No argument for format '%d %d'", [] { return Format("%d %d", {1}); }},
        {"none", "No argument for format '%s'", [] { return Format("%s", {}); }},
        {"index past the end", "No argument for format '%2:s'", [] { return Format("%2:s", {"a", "b"}); }},
        {"* missing", "No argument for format '%*d'", [] { return Format("%*d", {5}); }},
    };
    for (const Case& c : cases) {
        try {
            const AnsiString result = c.run();
            ADD_FAILURE() << c.pattern << " gave " << result;
        } catch (const EConvertError& e) {
            // The message quotes the whole pattern, not just the specifier that failed. In "%*d"
            // with one argument the star uses up the 5 and nothing is left for the number.
            EXPECT_EQ(e.Message(), c.message) << c.pattern;
        }
    }
}

TEST(Format, WideFormatCountsCodeUnits)
{
    // Two code units leave three spaces of the width of 5; counted as UTF-8 they would be four
    // bytes and leave one.
    EXPECT_EQ(WideFormat(u"[%5s]", {WideString(u"\u0161\u0111")}), u"[   \u0161\u0111]");
    EXPECT_EQ(WideFormat(u"%.1s|%d", {WideString(u"\u017Eab"), 3}), u"\u017E|3");
    EXPECT_THROW(WideFormat(u"%d", {u"x"}), EConvertError);
}

TEST(Format, TruncatedUtf8KeepsWholeCharacters)
{
    // "š" is two bytes in UTF-8; a precision that would split it stops before it.
    EXPECT_EQ(Format("%.2s", {"a\xC5\xA1"}), "a");
    EXPECT_EQ(Format("%.3s", {"a\xC5\xA1"}), "a\xC5\xA1");
}

TEST(Format, CreateFmtAndOsErrors)
{
    // CreateFmt hands back the exception object without throwing it.
    const EConvertError e = CreateFmt<EConvertError>("'%s' is not a valid integer value", {"x1"});
    EXPECT_EQ(e.Message(), "'x1' is not a valid integer value");
    try {
        RaiseLastOSError(2);
        FAIL();
    } catch (const EOSError& error) {
        // A search that may only match at position 0, so a test for the prefix. The system's own
        // text after it differs between platforms, so the next line only asks that there is some.
        EXPECT_EQ(error.Message().rfind("System Error.  Code: 2.\n", 0), 0u) << error.Message();
        EXPECT_GT(error.Message().size(), AnsiString("System Error.  Code: 2.\n").size());
    }
}

TEST(Format, ArbitraryPatternsEitherFormatOrRaiseTheConversionError)
{
    // Patterns built from the specifier alphabet: whatever the mix, the result is text or
    // EConvertError, never a read past the three arguments (the sanitizers watch this).
    const char alphabet[] = "%%%0123456789.-*:sdxefgnmpuSX ";
    // The fixed seed gives the same patterns on every run, so a failure can be repeated.
    std::mt19937 random(7);
    int formatted = 0;
    for (int round = 0; round < 20000; ++round) {
        AnsiString pattern;
        const int length = 1 + static_cast<int>(random() % 12);
        for (int i = 0; i < length; ++i)
            pattern.push_back(alphabet[random() % (sizeof(alphabet) - 1)]);
        try {
            Format(pattern, {3, "text", 2.5});
            ++formatted;
        } catch (const EConvertError&) {
        }
    }
    // Guards the test itself: if nearly every pattern were refused, the loop would show little
    // about formatting.
    EXPECT_GT(formatted, 1000);
}

TEST(Format, WideFormatBufTakesTheGivenLengthOfItsPatternAndCutsAtTheBuffer)
{
    const WideString pattern = u"Комора %d: %s|ignored";
    WideChar buffer[32] = {};
    // Only the pattern's first 13 code units are the pattern; the buffer takes at most 10.
    EXPECT_EQ(WideFormatBuf(buffer, 32, pattern.data(), 13, {2, u"пара"}), 14u);
    // The string is built from the returned count, so nothing here relies on a terminator in the
    // buffer.
    EXPECT_EQ(WideString(buffer, 14), u"Комора 2: пара");
    // The full text needs 14 units; the result is the 10 that were stored, not the length it would
    // have had.
    EXPECT_EQ(WideFormatBuf(buffer, 10, pattern.data(), 13, {2, u"пара"}), 10u);
    EXPECT_EQ(WideString(buffer, 10), u"Комора 2: ");
}
