// The filter-expression matcher: chains, comparisons, wildcards, negation, case rules and locales.
#include "grid/support/Gxutil.h"

#include "grid/support/tests/GridSupportTestUtil.h"

#include <gtest/gtest.h>

using namespace std::string_literals;

namespace {

struct TFilterCase {
    AnsiString expression;
    AnsiString text;
    bool result;
    const char* why;
};

void CheckAll(const TFilterCase* begin, const TFilterCase* end, const TFormatSettings& settings, bool caseSensitive)
{
    for (const TFilterCase* c = begin; c != end; ++c)
        EXPECT_EQ(MatchStrEx(c->expression, c->text, caseSensitive, settings), c->result)
            << "'" << c->expression << "' on '" << c->text << "': " << c->why;
}

}  // namespace

TEST(FilterExpression, ChainsWildcardsAndComparisonsInUsLocale)
{
    const TFilterCase cases[] = {
        {">=10", "10", true, "numeric or-equal"},
        {"<10", "10", false, "the failed comparison falls to the wildcard match of '<10' itself"},
        {">9", "10", true, "numbers, not text order"},
        {"<9", "10", false, "numbers, not text order"},
        {">-5", "-3", true, "negative numbers"},
        {">abc", "abd", true, "text, byte by byte"},
        {">10", "abc", true, "not numbers nor dates: '10' sorts before 'ABC'"},
        {"<5", "", true, "empty cells pass a less-than filter"},
        {">5", "", false, "and fail a greater-than filter"},
        {">5&<10", "7", true, "a range needs &"},
        {">5&<10", "12", false, "a range needs &"},
        {">5|<2", "3", false, "or"},
        {">5;<2", "1", true, "';' is or"},
        {">5^<2", "9", true, "'^' is or"},
        {"x*|y*&*z", "xa", false, "left to right: (x* or y*) and *z"},
        {"x*|y*&*z", "xaz", true, "left to right: (x* or y*) and *z"},
        {"a|b&c", "b", false, "no precedence"},
        {"a|b&c", "c", false, "no precedence"},
        {"!a*", "apple", false, "negation"},
        {"!a*", "pear", true, "negation"},
        {"a*e", "apple", true, "star"},
        {"a?ple", "apple", true, "question mark"},
        {"a?ple", "aple", false, "question mark needs a character"},
        {"*ana", "banana", true, "leading star"},
        {"b*n?", "banana", true, "star and question mark"},
        {"a*", "a", true, "the star takes the empty rest"},
        {"*a*a*a*b", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", false, "many stars"},
        {"=a*|b*", "banana", true, "one leading '=' is dropped"},
        {"a*&*e", "apple", true, "and"},
        {"a*&*e", "apricot", false, "and"},
        {"a * e", "apple", true, "blanks outside quotes are removed"},
        {"a b", "a b", false, "becomes 'ab'"},
        {"\"a b\"", "a b", true, "blanks inside quotes stay"},
        {"\"a&b\"", "a&b", true, "no split inside quotes"},
        {"*\\**", "x*y", true, "backslash escapes a star"},
        {"*\\**", "xy", false, "backslash escapes a star"},
        {"a\\!b", "a!b", true, "an escaped '!' is literal"},
        {"", "", true, "the empty expression matches the empty cell"},
        {"", "x", false, "and nothing else"},
        {"a|", "b", false, "the empty last part matches only the empty text"},
        {">1/15/2020", "2/1/2020", true, "dates"},
        {">1/15/2020", "10/1/2019", false, "dates"},
        {"<=1/15/2020", "1/15/2020", true, "dates or-equal"},
        {">\"b c\"", "b d", true, "a quoted operand keeps its blank"},
    };
    CheckAll(std::begin(cases), std::end(cases), UsSettings(), false);
}

TEST(FilterExpression, DecimalCommaAndDottedDates)
{
    const TFilterCase cases[] = {
        {">1.000", "1.500,5", true, "numbers after normalising"},
        {">1.000", "999", false, "numbers after normalising"},
        {">=2,5", "2,5", true, "decimal comma"},
        // With "." as date and thousand separator both sides would read as numbers 3112020 and 122020.
        {">31.1.2020", "1.2.2020", true, "dates before numbers when both look like dates"},
        {"<31.1.2020", "1.2.2020", false, "dates before numbers when both look like dates"},
        {">31.1.2020", "30.1.2020", false, "dates before numbers when both look like dates"},
    };
    CheckAll(std::begin(cases), std::end(cases), DottedSettings(), false);
}

TEST(FilterExpression, CaseRules)
{
    const TFormatSettings us = UsSettings();
    EXPECT_TRUE(MatchStrEx("A*", "apple", false, us));
    EXPECT_FALSE(MatchStrEx("A*", "apple", true, us));
    EXPECT_TRUE(MatchStrEx("a*", "apple", true, us));
    EXPECT_TRUE(MatchStrEx(">B", "a", true, us));   // 'a' sorts after 'B' in bytes
    EXPECT_FALSE(MatchStrEx(">B", "a", false, us));  // but 'A' before 'B'
    EXPECT_TRUE(MatchStrEx("<B", "a", false, us));  // both upper-cased: 'A' < 'B'
    // The case-blind match folds by the code page, beyond ASCII.
    TCodePageScope cp1252(1252);
    EXPECT_TRUE(MatchStrEx("\xC9*", "\xE9" "cole", false, us));   // É* on école
    EXPECT_FALSE(MatchStrEx("\xC9*", "\xE9" "cole", true, us));
    TCodePageScope utf8(65001);
    EXPECT_TRUE(MatchStrEx("ŽAR*", "žar ptica", false, us));
}

TEST(FilterExpression, MalformedExpressionsDoNotMatchAndDoNotFail)
{
    const TFormatSettings us = UsSettings();
    const AnsiString longOperand = ">" + AnsiString(5000, '9');
    for (const AnsiString& expression :
         {">"s, "<"s, ">="s, "<="s, "!"s, "&"s, "|||"s, "\""s, "\"abc"s, "\\"s, ">&<"s, "!!!"s, "*!*>*<"s,
          ">\"\""s, longOperand, AnsiString(3000, '*') + "x", ">1/2/"s, ">99/99/9999"s, "\x00\x01"s}) {
        SCOPED_TRACE(Visible(expression.substr(0, 40)));
        EXPECT_NO_THROW(MatchStrEx(expression, "text", false, us));
        EXPECT_NO_THROW(MatchStrEx(expression, "", true, us));
    }
    EXPECT_FALSE(MatchStrEx("\"abc", "xyz", false, us));
    EXPECT_FALSE(MatchStrEx("&", "x", false, us));
    EXPECT_FALSE(MatchStrEx("\\", "x", false, us));
    EXPECT_TRUE(MatchStrEx("ab\\", "ab", false, us));  // a closing backslash matches only the end
    // An operand is compared over 255 characters: a longer one equals its first 255.
    EXPECT_TRUE(MatchStrEx(">=" + AnsiString(300, 'b'), AnsiString(255, 'b'), false, us));
}

TEST(FilterExpression, EncodedCellsKeepTheirZeroBytes)
{
    // An encoded Unicode cell holds 0x00 bytes; the match reads past them.
    const AnsiString cell = EncodeWideStr(u"AB");
    const TFormatSettings us = UsSettings();
    EXPECT_TRUE(MatchStrEx("*B", cell, true, us));
    EXPECT_FALSE(MatchStrEx("*C", cell, true, us));
    EXPECT_TRUE(Matches("|\\\\?A?B", cell, us));
}

TEST(FilterExpression, DateOrderFollowsTheShortDateFormat)
{
    TFormatSettings iso = UsSettings();
    iso.ShortDateFormat = "yyyy/MM/dd";
    TFormatSettings dayFirst = UsSettings();
    dayFirst.ShortDateFormat = "dd/MM/yyyy";
    EXPECT_TRUE(MatchStrEx(">2020/1/15", "2020/2/1", false, iso));
    EXPECT_FALSE(MatchStrEx(">2020/1/15", "2019/12/31", false, iso));
    EXPECT_TRUE(MatchStrEx("<1/2/2020", "31/1/2020", false, dayFirst));   // 1 February
    EXPECT_FALSE(MatchStrEx("<1/2/2020", "31/1/2020", false, UsSettings()));  // 31/1 is no US date: text order
}

TEST(FilterExpression, ManyStarsBeforeANegationAreTriedOncePerPlace)
{
    // Each star before the negation used to try every remaining place of the text again for every place
    // the star before it had tried: seven stars took seconds, twenty would never end.
    const TFormatSettings us = UsSettings();
    AnsiString stars;
    for (int i = 0; i < 20; ++i)
        stars += "*a";
    const AnsiString text(60, 'a');
    EXPECT_FALSE(MatchStrEx(stars + "b!", text, true, us));
    EXPECT_TRUE(MatchStrEx(stars + "!b", text, true, us));
}

TEST(FilterExpression, StarsNestedPastALimitAreRefusedInBoundedStackAndTime)
{
    // Each star before a comparison or negation tries the rest as a condition one call deeper: a hundred
    // thousand of them overflowed the stack, and three thousand over as many characters took minutes.
    const TFormatSettings us = UsSettings();
    AnsiString quotedStars;
    for (int i = 0; i < 100000; ++i)
        quotedStars += "*\"";
    EXPECT_FALSE(MatchStrEx(quotedStars + "!", "abc", true, us));
    EXPECT_FALSE(Matches(quotedStars + ">a", "abc", us));
    const auto starsBefore = [](int stars, const char* tail) {
        AnsiString condition;
        for (int i = 0; i < stars; ++i)
            condition += "*a";
        return condition + tail;
    };
    EXPECT_FALSE(MatchStrEx(starsBefore(3000, "!b"), AnsiString(3000, 'a'), true, us));
    // Within the limit the nesting still matches, and stars after the last negation do not count.
    EXPECT_TRUE(MatchStrEx(starsBefore(64, "!b"), AnsiString(100, 'a'), true, us));
    EXPECT_TRUE(MatchStrEx("!b" + starsBefore(3000, ""), AnsiString(3000, 'a'), true, us));
}

TEST(FilterExpression, LongExpressionsAreSplitInOnePass)
{
    // Every part used to be cut off the front of the rest of the expression, copying the rest each time:
    // two hundred thousand parts took a quarter of a minute, and the time grew with the square of the length.
    const TFormatSettings us = UsSettings();
    AnsiString parts;
    for (int i = 0; i < 200000; ++i)
        parts += "x|";
    EXPECT_TRUE(MatchStrEx(parts + "a", "a", true, us));
    EXPECT_FALSE(MatchStrEx(parts + "b", "a", false, us));
    // Operators inside quotes do not split.
    EXPECT_TRUE(MatchStrEx("\"x|y\"|a", "a", true, us));
    EXPECT_TRUE(MatchStrEx("\"a&b\"", "a&b", true, us));
    EXPECT_FALSE(MatchStrEx("\"x|y\"&a", "a", true, us));
}

TEST(FilterExpression, ARunOfNegationsAfterAStarIsCrossedOnceNotForEveryPlace)
{
    // The star tries the rest at every place of the text, and each try used to walk the whole run of "!"
    // again: two hundred thousand of them over five thousand characters took ten seconds.
    const TFormatSettings us = UsSettings();
    const AnsiString text(5000, 'a');
    EXPECT_FALSE(MatchStrEx("*" + AnsiString(200000, '!') + "*", text, true, us));
    AnsiString marks;
    for (int i = 0; i < 100000; ++i)
        marks += "\"!";
    EXPECT_FALSE(MatchStrEx("*" + marks + "*", text, true, us));
    EXPECT_TRUE(MatchStrEx("*" + marks + "b", text, true, us));   // the rest fails for every place: negated
    EXPECT_TRUE(MatchStrEx("a*\"!\"a", "aab", true, us));
    EXPECT_FALSE(MatchStrEx("a*\"!\"*", "aab", true, us));
}
