// Format-string checks and the wide formatter built on them.
#include "controls/unicode/Uktformatstrutils.h"

#include "controls/unicode/tests/UktTestSupport.h"
#include "framework/core/TextCodec.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

AnsiString ErrorOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const EFormatSpecError& e) {
        return e.Message();
    }
    return "(no error)";
}

} // namespace

TEST(FormatStrings, CanonicalFormMakesEveryIndexExplicit)
{
    struct Case {
        WideString format, canonical;
    } cases[] = {
        {u"%s and %d", u"%0:s and %1:d"},
        {u"%1:s %0:s", u"%1:s %0:s"},
        {u"value %d", u"value %d"},
        {u"%5.2f", u"%5.2f"},
        {u"100%% done", u"100%% done"},
        {u"50%", u"50%"},
        {u"%d %0:s", u"%0:d %0:s"},
        {u"%-10s %5.2f", u"%0:-10s %1:5.2f"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetCanonicalFormatStr(c.format), c.canonical) << WideToUtf8(c.format);
}

TEST(FormatStrings, MalformedSpecifiersAreNamed)
{
    EXPECT_EQ(ErrorOf([] { GetCanonicalFormatStr(u"%1234567d"); }), "Invalid Format Specifier: %0:1234567d");
    EXPECT_EQ(ErrorOf([] { GetCanonicalFormatStr(u"%q"); }), "Invalid Format Specifier: %0:q");
    EXPECT_EQ(ErrorOf([] { GetCanonicalFormatStr(u"x %5"); }), "Invalid Format Specifier: x %0:5");
    EXPECT_THROW(FormatSpecToArgClass(u'q'), EUktInternalError);
}

TEST(FormatStrings, ComparisonReportsCountAndTypeMismatches)
{
    EXPECT_EQ(ErrorOf([] { CompareFormatStrings(u"%s %d", u"%1:d %0:s"); }), "(no error)");
    EXPECT_EQ(ErrorOf([] { CompareFormatStrings(u"%s", u"%d"); }),
              "Argument types for index 0 do not match. (%0:s <> %0:d)");
    EXPECT_EQ(ErrorOf([] { CompareFormatStrings(u"%s", u"%s %s"); }),
              "Number of format specifiers do not match.\r\n\r\n> %s\r\n> %s %s");
    EXPECT_EQ(ErrorOf([] { CompareFormatStrings(u"%1:d", u"%0:d %1:d"); }), "(no error)");
    EXPECT_TRUE(FormatStringsAreCompatible(u"%1:d", u"%0:d %1:d"));
    EXPECT_FALSE(FormatStringsAreCompatible(u"%s", u"%d"));
    EXPECT_FALSE(FormatStringsAreCompatible(u"%s", u"%s %s"));
    EXPECT_EQ(ErrorOf([] { FormatStringsAreCompatible(u"%0:s %0:d", u"%s"); }),
              "Argument types for index 0 do not match. (%0:s <> %0:d)");
}

TEST(FormatStrings, TheCheckAndTheFormatterAgreeOnWhereTheIndexAndTheWidthEnd)
{
    // A width is "*" or digits, once, after the sign, and an index is digits: what the check accepts has a
    // canonical form that is compatible with it and formats the same; what the formatter refuses, the
    // check refuses too (an empty index, and an index taken from the arguments, which no check can follow).
    const TVarRecs args = {4, 7, 9, u"abc"};
    for (const WideString& format : {WideString(u"%*3s"), WideString(u"%21*d"), WideString(u"%*47d"),
                                     WideString(u"%3-d"), WideString(u"%*-5d"), WideString(u"%**f"),
                                     WideString(u"%d %4*d"), WideString(u"%s %:s"), WideString(u"%:*f"),
                                     WideString(u"%*:s"), WideString(u"%*:*f")}) {
        SCOPED_TRACE(WideToUtf8(format));
        EXPECT_THROW(GetCanonicalFormatStr(format), EFormatSpecError);
        EXPECT_THROW(CompareFormatStrings(format, format), EFormatSpecError);
        EXPECT_THROW(WideFormat(format, args), EConvertError);
    }
    for (const WideString& format : {WideString(u"[%3d]"), WideString(u"[%-3d]"), WideString(u"[%*d]"),
                                     WideString(u"[%-*d] %d %s"), WideString(u"[%*.*d]"), WideString(u"[%3.1d]"),
                                     WideString(u"[%3:-6s]"), WideString(u"[%*.*d] %s")}) {
        SCOPED_TRACE(WideToUtf8(format));
        const WideString canonical = GetCanonicalFormatStr(format);
        EXPECT_NO_THROW(CompareFormatStrings(format, canonical));
        EXPECT_EQ(WideFormat(canonical, args), WideFormat(format, args));
    }
}

TEST(WideFormatting, FloatsArePreformattedAndLongResultsComeBackWhole)
{
    EXPECT_EQ(ReplaceFloatingArgumentsInFormatString(u"%s %.2f %d", {u"x", 3.14159, 7}), u"%0:s 3.14 %2:d");
    EXPECT_EQ(Ukt_WideFormat(u"%s %.2f", {u"x", 3.14159}), u"x 3.14");
    EXPECT_EQ(Ukt_WideFormat(u"%*.*f|%s", {5, 2, 1.5, u"x"}), u" 1.50|x");
    EXPECT_EQ(Ukt_WideFormat(u"\u0416%d%%", {5}), u"\u04165%");
    const WideString big(5000, u'\u0416');
    EXPECT_EQ(Ukt_WideFormat(u"[%s]", {big}), u"[" + big + u"]");
    const WideString longFormat = WideString(4000, u'a') + u"%d";
    EXPECT_EQ(Ukt_WideFormat(longFormat, {1}), WideString(4000, u'a') + u"1");
}

TEST(WideFormatting, HostileFormatsGiveAClearErrorOrABoundedText)
{
    // Seven digits or more are no width, index or precision; a width or precision taken from the
    // arguments is held to a million, a negative one counts as none.
    for (const WideString& format : {WideString(u"%2147483647d"), WideString(u"%.2147483647f"),
                                     WideString(u"%2147483647:d"), WideString(u"%-99999999s")})
        EXPECT_THROW(Ukt_WideFormat(format, {1}), EFormatSpecError) << WideToUtf8(format);
    // Two widths taken from the arguments are no specifier: the check refuses it, as its canonical form
    // (which would read the first as an index) would be refused too.
    EXPECT_THROW(GetCanonicalFormatStr(u"%**f"), EFormatSpecError);
    EXPECT_NO_THROW(GetCanonicalFormatStr(u"%*.*f"));
    EXPECT_EQ(Ukt_WideFormat(u"[%*d]", {INT_MIN, 5}), u"[5]");
    EXPECT_EQ(Ukt_WideFormat(u"[%-*d]", {INT_MIN, 5}), u"[5]");
    EXPECT_EQ(Ukt_WideFormat(u"[%.*f]", {INT_MIN, 1.5}), u"[2]");
    EXPECT_EQ(Ukt_WideFormat(u"%*d", {INT_MAX, 5}).size(), 1u << 20);
    EXPECT_LE(Ukt_WideFormat(u"%.*f", {INT_MAX, 1.5}).size(), (1u << 20) + 2);
    EXPECT_LE(Ukt_WideFormat(u"%.*e", {INT_MAX, 1.5}).size(), (1u << 20) + 8);
    // Missing or mistyped arguments are the framework's conversion error, floats included.
    for (const WideString& format : {WideString(u"%d"), WideString(u"%s %f"), WideString(u"%*d"), WideString(u"%5:d"),
                                     WideString(u"%.*f")})
        EXPECT_THROW(Ukt_WideFormat(format, {}), EConvertError) << WideToUtf8(format);
    EXPECT_THROW(Ukt_WideFormat(u"%f", {u"text"}), EConvertError);
    EXPECT_THROW(Ukt_WideFormat(u"%d", {1.5}), EConvertError);
}

TEST(WideFormatting, PreformattedFloatsKeepTheSeparatorsAndCurrencyOfTheCodePage)
{
    // The framework formats floats as 8-bit text of the ANSI code page: the euro sign and the no-break
    // space of Windows-1252 must come out as those characters, not as replacement characters.
    const TAnsiCodePageScope page(1252);
    TFormatSettings& settings = GetFormatSettings();
    const TFormatSettings saved = settings;
    settings.CurrencyString = "\x80";
    settings.ThousandSeparator = '\xA0';
    settings.CurrencyFormat = 3;
    const WideString text = Ukt_WideFormat(u"%m | %.0n | %s", {1234.5, 1234567.0, u"\u0416"});
    settings = saved;
    EXPECT_EQ(text, u"1\u00A0234.50 \u20AC | 1\u00A0234\u00A0567 | \u0416");
}

TEST(WideFormatting, AZeroUnitInTheFormatIsTextLikeAnyOther)
{
    // The framework's formatter keeps the units after a zero unit; the kit's steps must not lose them.
    using namespace std::string_literals;
    const WideString format = u"a\0b %s %.1f c %d"s;
    EXPECT_EQ(GetCanonicalFormatStr(format), u"a\0b %0:s %1:.1f c %2:d"s);
    EXPECT_EQ(ReplaceFloatingArgumentsInFormatString(format, {u"x", 1.25, 3}), u"a\0b %0:s 1.3 c %2:d"s);
    EXPECT_EQ(Ukt_WideFormat(format, {u"x", 1.25, 3}), u"a\0b x 1.3 c 3"s);
    EXPECT_NO_THROW(CompareFormatStrings(format, GetCanonicalFormatStr(format)));
}
