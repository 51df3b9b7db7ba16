/*
 * Checks conversion between code pages, UTF-8 and UTF-16, and what builds on it: case mapping,
 * character boundaries, collation and collation keys. The Ansi functions follow a code page held
 * for the whole process, and comparisons without a named locale follow a process-wide collation
 * locale. Tests that change the page do it through a scope object, and tests that change the
 * locale set it back with an empty name, so later tests start from UTF-8 and root order. Fixed
 * tables cover known cases, while random texts check properties such as kept length and matching
 * order. The random generators have constant seeds, so a failure can be repeated.
 */
#include "framework/core/CollationKey.h"
#include "framework/core/SysUtils.h"
#include "framework/core/CharBoundaries.h"
#include "framework/core/TextCodec.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace {

// Sets the process code page for one test and restores UTF-8 afterwards.
struct TCodePage {
    // A refused page makes this constructor throw, and then the destructor does not run. Nothing
    // needs undoing in that case, since a refused page leaves the current one in force.
    explicit TCodePage(int codePage) { SetAnsiCodePage(codePage); }
    // Sets UTF-8 rather than the page found on entry, so these objects must not be nested: the
    // inner one would end the outer one's page early.
    ~TCodePage() { SetAnsiCodePage(65001); }
};

}  // namespace

TEST(CodePages, WindowsPagesRoundTripAndUnmappableCharactersBecomeQuestionMarks)
{
    // Rows are checked in both directions. In the 932 row the two ideographs take two bytes each,
    // and the trail byte 0x7B of the second is also the ASCII brace, so bytes must be read in
    // pairs there; 0xB1 is a half-width letter on its own.
    struct Case {
        int codePage;
        WideString text;
        AnsiString bytes;
    } cases[] = {
        {1250, u"\u0160\u0111\u010D\u0107\u017E \u0160\u0110\u010C\u0106\u017D",
         "\x8A\xF0\xE8\xE6\x9E \x8A\xD0\xC8\xC6\x8E"},
        {1251, u"\u041F\u0440\u0438\u0432\u0435\u0442", "\xCF\xF0\xE8\xE2\xE5\xF2"},
        {1252, u"\u20AC caf\u00E9 \u00FF", "\x80 caf\xE9 \xFF"},
        {932, u"\u65E5\u672C \uFF71", "\x93\xFA\x96\x7B \xB1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.codePage);
        EXPECT_EQ(WideToCodePage(c.text, c.codePage), c.bytes);
        EXPECT_EQ(CodePageToWide(c.bytes, c.codePage), c.text);
    }

    // Checked in the writing direction only, because a question mark cannot be turned back into
    // the character it replaced.
    struct Lossy {
        int codePage;
        WideString text;
        AnsiString bytes;
    } lossy[] = {
        {1250, u"a\u00F1b", "a?b"},
        {1251, u"\u0160\u0416", "?\xC6"},
        {1252, u"\u03A9 \u0416", "? ?"},
        {932, u"\u20AC\u65E5", "?\x93\xFA"},
        {1252, u"\U0001F600!", "?!"},  // one mark for a surrogate pair
        {1252, WideString(u"x") + char16_t(0xD800) + u"y", "x?y"},
    };
    for (const Lossy& c : lossy) {
        SCOPED_TRACE(c.codePage);
        EXPECT_EQ(WideToCodePage(c.text, c.codePage), c.bytes);
    }
    // The five bytes 1252 leaves undefined keep their value as C1 controls.
    EXPECT_EQ(CodePageToWide("\x81\x8D\x8F\x90\x9D", 1252), u"\u0081\u008D\u008F\u0090\u009D");
    // A lead byte without its trail byte is not a character, and never eats the next one.
    EXPECT_EQ(CodePageToWide("\x93", 932), u"\uFFFD");
}

TEST(CodePages, DosPagesAnd932ReadAndWriteAsTheWindowsTablesHaveThem)
{
    struct Case {
        int page;
        std::string bytes;
        std::u16string text;
    } cases[] = {
        // The control characters stay where ASCII has them on every DOS page.
        {437, "\x1A\x1C\x7F", u"\u001A\u001C\u007F"}, {737, "\x1A\x1C\x7F", u"\u001A\u001C\u007F"},
        {775, "\x1A\x1C\x7F", u"\u001A\u001C\u007F"}, {850, "\x1A\x1C\x7F", u"\u001A\u001C\u007F"},
        {852, "\x1A\x1C\x7F", u"\u001A\u001C\u007F"}, {855, "\x1A\x1C\x7F", u"\u001A\u001C\u007F"},
        {857, "\x1A\x1C\x7F", u"\u001A\u001C\u007F"}, {858, "\x1A\x1C\x7F", u"\u001A\u001C\u007F"},
        {860, "\x1A\x1C\x7F", u"\u001A\u001C\u007F"}, {862, "\x1A\x1C\x7F", u"\u001A\u001C\u007F"},
        {866, "\x1A\x1C\x7F", u"\u001A\u001C\u007F"},
        // The micro sign and the not sign.
        {437, "5\xE6m", u"5\u00B5m"}, {860, "\xE6", u"\u00B5"}, {862, "\xE6", u"\u00B5"}, {852, "\xAA", u"\u00AC"},
        // Text around them is untouched.
        {852, "\xA5\xAA\x1A z", u"\u0105\u00AC\u001A z"}, {866, "\x80\x7F", u"\u0410\u007F"},
        {932, "\x80", u"\u0080"}, {932, "a\x82\xA0\x80", u"a\u3042\u0080"},
        // 932 keeps them in place too, also right after a double-byte character.
        {932, "\x1A\x1C\x7F", u"\u001A\u001C\u007F"}, {932, "\x82\xA0\x7F\x1A" "b\x1C", u"\u3042\u007F\u001A" "b\u001C"},
        {28591, "caf\xE9\xFF", u"caf\u00E9\u00FF"}, {28592, "\xB9", u"\u0161"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.page) + ": " + c.bytes);
        EXPECT_EQ(CodePageToWide(c.bytes, c.page), c.text);
        EXPECT_EQ(WideToCodePage(c.text, c.page), c.bytes);
    }
    // 932 writes these as Windows does, in place of their full-width forms.
    struct Written {
        // Only writing is checked for these, one UTF-16 unit to two bytes.
        char16_t unit;
        const char* bytes;
    } written[] = {{u'\u00A2', "\x81\x91"}, {u'\u00A3', "\x81\x92"}, {u'\u00AC', "\x81\xCA"},
                   {u'\u2016', "\x81\x61"}, {u'\u2212', "\x81\x7C"}, {u'\u301C', "\x81\x60"}};
    for (const Written& w : written) {
        // The cast makes the trace show the code as a number.
        SCOPED_TRACE(static_cast<int>(w.unit));
        // The x behind the character shows that exactly two bytes were written and that conversion
        // went on correctly after them.
        EXPECT_EQ(WideToCodePage(std::u16string(1, w.unit) + u"x", 932), std::string(w.bytes) + "x");
    }
    EXPECT_TRUE(IsCodePageSupported(28591));
}

TEST(CodePages, InvisibleCharactersAPageLacksBecomeQuestionMarks)
{
    // Whether the page has the character decides, not whether it is visible: the soft hyphen is
    // byte 0xAD in 1252, but 437 has no place for it and gets a question mark. Dropping such
    // characters silently would fail here.
    struct Case {
        int page;
        std::u16string text;
        std::string bytes;
    } cases[] = {
        {1252, u"a\u200Bb\u200Fc\uFEFF", "a?b?c?"}, {1252, u"soft\u00ADhyphen", "soft\xADhyphen"},
        {437, u"soft\u00ADhyphen", "soft?hyphen"},  {1251, u"\u200D\u0416", "?\xC6"},
        {932, u"\u200E", "?"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        EXPECT_EQ(WideToCodePage(c.text, c.page), c.bytes);
    }
}

TEST(Utf8, MalformedInputBecomesReplacementCharacters)
{
    // A sequence that is valid so far but cut short gets one mark: E2 82 gives one. When the
    // second byte already rules the sequence out, its bytes are marked one by one: C0 AF gives
    // two, ED A0 80, which would be a surrogate, three, and F4 90 80 80, beyond U+10FFFF, four.
    struct Case {
        // The last row passes its length explicitly, because a plain literal would end at the
        // embedded NUL.
        AnsiString bytes;
        WideString text;
    } cases[] = {
        {"a\xC3\xA9", u"a\u00E9"},
        {"\xE2\x82\xAC", u"\u20AC"},
        {"\xF0\x9F\x98\x80", u"\U0001F600"},
        {"\xF4\x8F\xBF\xBF", u"\U0010FFFF"},
        {"\xFF", u"\uFFFD"},
        {"a\x80" "b", u"a\uFFFD" "b"},
        {"\xC3", u"\uFFFD"},
        {"\xE2\x82", u"\uFFFD"},
        {"\xE2\x82" "A", u"\uFFFD" "A"},
        {"\xC0\xAF", u"\uFFFD\uFFFD"},
        {"\xE0\x80\x80", u"\uFFFD\uFFFD\uFFFD"},
        {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
        {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"\xF0\x9F\x98", u"\uFFFD"},
        {AnsiString("a\0b", 3), WideString(u"a\0b", 3)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Utf8ToWide(c.bytes), c.text);

    // The four characters take one, two, three and four bytes in turn, so each encoded length is
    // covered.
    EXPECT_EQ(WideToUtf8(u"a\u00E9\u20AC\U0001F600"), "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80");
    // A low surrogate at the start and a high one at the end have no partner, and each becomes the
    // three bytes of U+FFFD.
    EXPECT_EQ(WideToUtf8(WideString(1, char16_t(0xDC00)) + u"x" + char16_t(0xD800)), "\xEF\xBF\xBDx\xEF\xBF\xBD");
}

TEST(AnsiCodePage, ConversionsFollowTheProcessPage)
{
    EXPECT_EQ(GetACP(), 65001);
    EXPECT_EQ(AnsiToWide("\xC5\xA1"), u"\u0161");
    {
        TCodePage page(1250);
        EXPECT_EQ(GetACP(), 1250);
        EXPECT_EQ(AnsiToWide("\x9A"), u"\u0161");
        EXPECT_EQ(WideToAnsi(u"\u0161\u0416"), "\x9A?");
        try {
            SetAnsiCodePage(12345);
            ADD_FAILURE();
        } catch (const EConvertError&) {
        }
        // The scope is still open, so 1250 is expected here: the refused call must not have
        // changed the page.
        EXPECT_EQ(GetACP(), 1250);
    }
    EXPECT_EQ(GetACP(), 65001);
}

TEST(CaseMapping, OneToOneAndLengthKeeping)
{
    // Mapping is one to one: sharp s stays as it is instead of becoming SS, and U+01C6 goes to the
    // full capital U+01C4, not to the title-case form between them.
    EXPECT_EQ(WideUpperCase(u"\u0161\u0111\u010D abc \u00DF \u01C6"), u"\u0160\u0110\u010C ABC \u00DF \u01C4");
    EXPECT_EQ(WideLowerCase(u"\u0160\u0110 ABC \u0130"), u"\u0161\u0111 abc i");
    EXPECT_EQ(WideUpperCase(u"\U00010428"), u"\U00010400");  // Deseret, outside the BMP

    // The literals are split after a hex escape because the escape would otherwise take the
    // letters a, b and c as further hex digits.
    EXPECT_EQ(AnsiUpperCase("\xC5\xA1" "abc"), "\xC5\xA0" "ABC");
    EXPECT_EQ(AnsiLowerCase("\xC5\xA0" "ABC"), "\xC5\xA1" "abc");
    EXPECT_EQ(UpperCase("\xC5\xA1" "abc"), "\xC5\xA1" "ABC");  // ASCII only
    // Bytes that are not UTF-8 survive: only their ASCII letters change.
    EXPECT_EQ(AnsiUpperCase("a\xFF" "b"), "A\xFF" "B");
    {
        TCodePage page(1252);
        // Byte 0xFF is a y with diaeresis, whose capital sits at 0x9F in 1252, so a fixed distance
        // between the cases would not find it.
        EXPECT_EQ(AnsiUpperCase("\xFF\xB5" "a"), "\x9F\xB5" "A");  // micro sign has no upper case in 1252
    }
    {
        TCodePage page(1250);
        EXPECT_EQ(AnsiUpperCase("\x9A\x9E"), "\x8A\x8E");
    }
}

TEST(CaseMapping, EightBitResultsStayAlignedWithTheirInput)
{
    // Dotless i upper-cases to a one-byte I and U+023F to a three-byte letter: both keep their bytes,
    // so a search in the upper-cased copy finds positions of the original.
    const AnsiString mixed = "\xC4\xB1" "abc" "\xC8\xBF";
    EXPECT_EQ(AnsiUpperCase(mixed), "\xC4\xB1" "ABC" "\xC8\xBF");
    // The dotless i takes two bytes in both copies, so ABC is found at byte 3 in each. Were it
    // shrunk to a one-byte I, the match would come out one byte early and the cut would fall
    // inside the letter.
    EXPECT_EQ(StringReplace(mixed, "ABC", "x", rfReplaceAll | rfIgnoreCase), "\xC4\xB1" "x" "\xC8\xBF");
    // Full-width letters in 932 are two bytes either way; a lone lead byte at the end stays.
    EXPECT_EQ(CodePageUpperCase("\x82\x81\x93", 932), "\x82\x60\x93");
    // A byte 1253 leaves undefined is kept, not turned into '?'.
    EXPECT_EQ(CodePageUpperCase("\xD2\xE1", 1253), "\xD2\xC1");
    EXPECT_EQ(CodePageLowerCase("\xD2\xC1", 1253), "\xD2\xE1");
}

TEST(CharacterBoundaries, StepsGoOverWholeCharactersAsAReaderSeesThem)
{
    // Each text with every boundary a step may land on, in UTF-16 units.
    struct Case {
        const char16_t* text;
        // Must be ascending and include both 0 and the text length, since the searches below rely
        // on it.
        std::vector<int> boundaries;
    } cases[] = {
        {u"a\U0001F525b", {0, 1, 3, 4}},
        {u"e\u0301x", {0, 2, 3}},
        {u"Пећ", {0, 1, 2, 3}},
        {u"a\r\nb", {0, 1, 3, 4}},
        {u"\U0001F469\u200D\U0001F525", {0, 5}},
        {u"x\xD83Dy", {0, 1, 2, 3}},   // a lone surrogate is a character of its own
        {u"", {0}},
    };
    for (const Case& c : cases) {
        const WideString text = c.text;
        SCOPED_TRACE(WideToUtf8(text));
        const int length = static_cast<int>(text.size());
        const auto& b = c.boundaries;
        // Starts one before the text and ends one past it, so that positions out of range are
        // tried as well; they count as the nearest end.
        for (int position = -1; position <= length + 1; ++position) {
            const int clamped = std::clamp(position, 0, length);
            // The first boundary beyond the position. For an e with a combining accent and an x
            // the list is 0, 2, 3, so position 1 gives 2 and position 2 gives 3.
            const auto after = std::upper_bound(b.begin(), b.end(), clamped);
            // Stepping back stays inside the list: it starts with 0 and the position is at least
            // 0, so the search cannot return the first element.
            const auto atOrBefore = std::prev(std::upper_bound(b.begin(), b.end(), clamped));
            // The first boundary at or after the position, so the one in front of it lies strictly
            // before. From position 2 in the same example the previous boundary is 0, although 2
            // is itself a boundary.
            const auto before = std::lower_bound(b.begin(), b.end(), clamped);
            EXPECT_EQ(NextCharBoundary(text, position), after == b.end() ? length : *after) << position;
            EXPECT_EQ(CharBoundaryAtOrBefore(text, position), *atOrBefore) << position;
            EXPECT_EQ(PreviousCharBoundary(text, position), before == b.begin() ? 0 : *std::prev(before)) << position;
        }
    }
    // Code point boundaries are finer: they keep a surrogate pair together but may fall between a
    // letter and its accent, so position 1 stands in the second call. A position past the end
    // comes back as the length.
    EXPECT_EQ(CodePointBoundaryAtOrBefore(u"a\U0001F525b", 2), 1);
    EXPECT_EQ(CodePointBoundaryAtOrBefore(u"e\u0301x", 1), 1);
    EXPECT_EQ(CodePointBoundaryAtOrBefore(u"ab", 7), 2);
}

TEST(Collation, LinguisticOrderAndCaseInsensitiveEquality)
{
    // Case counts only as a tie-breaker in the exact order: a comes before A when nothing else
    // differs, yet A still comes before b.
    struct Case {
        WideString a, b;
        int exact;
        int ignoringCase;
    } cases[] = {
        {u"a", u"A", -1, 0},
        {u"A", u"b", -1, -1},
        {u"b", u"a", 1, 1},
        {u"\u00E9", u"f", -1, -1},          // é before f, unlike code unit order
        {u"c", u"\u010D", -1, -1},          // c before č before d
        {u"\u010D", u"d", -1, -1},
        {u"\u0160arza", u"\u0161ARZA", 1, 0},
        {u"abc", u"abc", 0, 0},
        {u"", u"a", -1, -1},
    };
    auto sign = [](int v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); };
    for (const Case& c : cases) {
        EXPECT_EQ(sign(WideCompareStr(c.a, c.b)), c.exact) << WideToUtf8(c.a) << " " << WideToUtf8(c.b);
        EXPECT_EQ(sign(WideCompareText(c.a, c.b)), c.ignoringCase) << WideToUtf8(c.a) << " " << WideToUtf8(c.b);
    }
    // The locale order puts the accented e before f. The next call compares bytes, where 0xC3 is
    // above 0x66, and gets the opposite.
    EXPECT_LT(AnsiCompareStr("\xC3\xA9", "f"), 0);
    EXPECT_GT(CompareStr("\xC3\xA9", "f"), 0);
    // Needs case mapping beyond ASCII; SameText below folds ASCII letters only and so finds a
    // difference.
    EXPECT_TRUE(AnsiSameText("\xC5\xA0" "ARZA", "\xC5\xA1" "arza"));
    EXPECT_FALSE(SameText("\xC5\xA0" "ARZA", "\xC5\xA1" "arza"));
}

TEST(Collation, FollowsTheLocaleTheApplicationSets)
{
    // In the root order c and \u010D differ only by the accent; Croatian sorts \u010D as a letter
    // of its own after c.
    EXPECT_EQ(GetCollationLocale(), "root");
    // As the accent ranks below the letters, z against a decides and cz comes last. Under Croatian
    // the first letters already differ, which reverses the result.
    EXPECT_GT(WideCompareStr(u"cz", u"\u010Da"), 0);
    SetCollationLocale("hr");
    EXPECT_LT(WideCompareStr(u"cz", u"\u010Da"), 0);
    EXPECT_LT(WideCompareText(u"CZ", u"\u010Da"), 0);
    EXPECT_THROW(SetCollationLocale("qq-no-such-place"), EConvertError);
    // A refused name leaves the earlier locale in force.
    EXPECT_EQ(GetCollationLocale(), "hr");
    // A language whose order is the root one is a locale all the same.
    EXPECT_NO_THROW(SetCollationLocale("de"));
    EXPECT_EQ(GetCollationLocale(), "de");
    // An empty name selects the root order. This has to happen before the test ends, because the
    // locale would otherwise carry over into the tests that follow.
    SetCollationLocale("");
    EXPECT_EQ(GetCollationLocale(), "root");
    EXPECT_GT(WideCompareStr(u"cz", u"\u010Da"), 0);
}

TEST(Utf8, RandomBytesDecodeToTextThatEncodesBackAsWellFormedUtf8)
{
    std::mt19937 random(3);
    for (int round = 0; round < 5000; ++round) {
        AnsiString bytes;
        const int length = static_cast<int>(random() % 16);
        for (int i = 0; i < length; ++i)
            bytes.push_back(static_cast<char>(random() % 256));
        const WideString wide = Utf8ToWide(bytes);
        // No input byte yields more than one UTF-16 unit: even a four-byte sequence gives just the
        // two halves of a pair, and a malformed one at most one mark a byte.
        ASSERT_LE(wide.size(), bytes.size());
        const AnsiString clean = WideToUtf8(wide);
        ASSERT_EQ(Utf8ToWide(clean), wide);  // the replacement is stable
        ASSERT_EQ(AnsiUpperCase(bytes).size(), bytes.size());
        // One single-byte page and one with double-byte characters, as the kept length rests on
        // different rules in each.
        for (int codePage : {1250, 932})
            ASSERT_EQ(CodePageUpperCase(bytes, codePage).size(), bytes.size());
    }
}

TEST(TextCodec, CollationUnderANamedLocaleLeavesTheProcessLocaleAlone)
{
    // Read instead of assumed, so the check at the end holds whatever locale is in force.
    const AnsiString before = GetCollationLocale();
    EXPECT_LT(WideCompareTextIn("en", u"ch", u"h"), 0);
    // Czech sorts ch as a letter of its own after h, while in English its c comes before h.
    EXPECT_GT(WideCompareTextIn("cs", u"ch", u"h"), 0);
    EXPECT_EQ(WideCompareTextIn("cs", u"CH", u"ch"), 0);
    EXPECT_NE(WideCompareStrIn("cs", u"CH", u"ch"), 0);
    EXPECT_EQ(WideCompareTextIn("", u"a", u"A"), 0);
    EXPECT_THROW(WideCompareTextIn("qq-no-such-place", u"a", u"b"), EConvertError);
    // Also covers the call that threw just above.
    EXPECT_EQ(GetCollationLocale(), before);
}

namespace {

// The order of two collation keys as CompareBytes-style code would see it: unsigned bytes, a proper
// prefix first.
int KeyOrder(TCollationKeys& keys, const AnsiString& a, const AnsiString& b)
{
    AnsiString keyA;
    AnsiString keyB;
    // Both keys start empty, so each holds the key of its own text and nothing else.
    keys.Append(a, keyA);
    keys.Append(b, keyB);
    const int c = keyA.compare(keyB);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

int Sign(int value) { return value < 0 ? -1 : (value > 0 ? 1 : 0); }

// Every pair of the texts orders by their keys as AnsiCompareStr and AnsiCompareText order them.
void ExpectKeysOrderAsTheComparison(const std::vector<AnsiString>& texts)
{
    // Created inside this function, so the key builders come into being under the locale and page
    // the caller has just set.
    TCollationKeys exact(false);
    TCollationKeys ignoringCase(true);
    for (const AnsiString& a : texts)
        for (const AnsiString& b : texts) {
            // Pairs are tried in both orders and each text is also compared with itself, so equal
            // texts must give equal keys. A failed assertion leaves this helper but not the test
            // that called it.
            ASSERT_EQ(KeyOrder(exact, a, b), Sign(AnsiCompareStr(a, b))) << "[" << a << "] [" << b << "]";
            ASSERT_EQ(KeyOrder(ignoringCase, a, b), Sign(AnsiCompareText(a, b))) << "[" << a << "] [" << b << "]";
        }
}

}  // namespace

TEST(CollationKeys, OrderAsTheLocaleComparisonForEveryPair)
{
    using namespace std::string_literals;
    // The s suffix keeps the full length of a literal, so "a" and "a" followed by a NUL are
    // different texts here.
    const std::vector<AnsiString> tricky = {
        "", "a", "A", "b", "B", "ab", "aB", "Ab", "a b", "a-b", "ab-", "-ab", "a\tb",
        "\xC3\xA9", "e", "E", "\xC3\x89", "f", "e\xCC\x81",                         // é, É, e + combining acute
        "c", "\xC4\x8D", "\xC4\x8C", "d", "cz", "\xC4\x8D" "a",                      // č, Č
        "\xC5\xA0" "arza", "\xC5\xA1" "ARZA", "\xC3\x84" "sche", "Asche", "\xC5\x92" "uvre", "Oeuvre", "\xC3\x9F", "ss",
        "1", "2", "10", "9", "01", "1.5", "1,5", "-1", " 1", "a1", "a10", "a2",
        "\xD0\x94\xD1\x83\xD0\xB1", "\xD0\xB4\xD1\x83\xD0\xB1",                    // Дуб, дуб
        "\xF0\x9F\x98\x80", "\xF0\x9F\x98\x81",                                      // characters beyond U+FFFF
        "\xE2\x80\x8B" "a", "a\xE2\x80\x8B",                                          // a zero-width space
        "a\0b"s, "a\0"s, "\0"s, "a\0c"s,                                              // embedded NUL
        "\xFF", "\xC3", "a\x80z", "\xED\xA0\x80", "\xEF\xBF\xBD",                   // malformed UTF-8, U+FFFD
    };
    ExpectKeysOrderAsTheComparison(tricky);

    // Random texts over letters that collate closely.
    const char* const pieces[] = {"a", "A", "\xC3\xA4", "\xC3\x84", "b", " ", "-", "1", "0", "\xC4\x8D", "c", "\xFF", "\0"};
    std::mt19937 random(11);
    std::vector<AnsiString> texts;
    // The 150 texts give 22,500 ordered pairs, each checked with case and without. Lengths of 0 to
    // 4 pieces make near ties and repeats likely.
    for (int k = 0; k < 150; ++k) {
        AnsiString text;
        const int length = static_cast<int>(random() % 5);
        for (int i = 0; i < length; ++i) {
            const size_t piece = random() % std::size(pieces);
            // The last piece is a NUL, which would read as an empty text through its pointer, so
            // it is added as a one-byte string instead.
            text += piece + 1 == std::size(pieces) ? "\0"s : AnsiString(pieces[piece]);
        }
        texts.push_back(text);
    }
    ExpectKeysOrderAsTheComparison(texts);
}

TEST(CollationKeys, FollowTheLocaleAndTheCodePage)
{
    // Chosen so that the locale matters: Croatian moves the accented c behind all of c, and Czech
    // moves ch behind h.
    const std::vector<AnsiString> words = {"cz", "\xC4\x8D" "a", "CZ", "\xC4\x8C" "A", "ch", "h", "d"};
    SetCollationLocale("hr");
    ExpectKeysOrderAsTheComparison(words);
    SetCollationLocale("cs");
    ExpectKeysOrderAsTheComparison(words);
    SetCollationLocale("");
    {
        TCodePage page(1250);
        // The texts are written as 1250 bytes here: 0xE8 and 0xC8 are the accented c in both
        // cases, 0x9A and 0x8A the accented s.
        ExpectKeysOrderAsTheComparison({"cz", "\xE8" "a", "CZ", "\xC8" "A", "\x8A" "arza", "\x9A" "ARZA", "s", "\x81"});
    }
}

TEST(TextCodec, TheSystemConversionCallsAskForLengthsAndReportShortBuffers)
{
    // "Ђак" in 1251, then its terminating NUL when the length is -1.
    const char cyrillic[] = "\x80\xe0\xea";
    // A null buffer of size 0 asks for the number of units needed and writes nothing.
    EXPECT_EQ(MultiByteToWideChar(1251, 0, cyrillic, 3, nullptr, 0), 3);
    EXPECT_EQ(MultiByteToWideChar(1251, 0, cyrillic, -1, nullptr, 0), 4);
    WideChar wide[4] = {};
    // Two units cannot hold three: the call gives 0 instead of a partial count, and the reason is
    // left in GetLastError.
    EXPECT_EQ(MultiByteToWideChar(1251, 0, cyrillic, 3, wide, 2), 0);
    EXPECT_EQ(GetLastError(), ERANGE);
    EXPECT_EQ(MultiByteToWideChar(1251, MB_USEGLYPHCHARS, cyrillic, 3, wide, 4), 3);
    EXPECT_EQ(WideString(wide, 3), u"Ђак");
    EXPECT_EQ(MultiByteToWideChar(4242, 0, cyrillic, 3, wide, 4), 0);
    EXPECT_EQ(GetLastError(), EINVAL);

    char bytes[8] = {};
    // Starts as true, so finding false afterwards proves that the call wrote it.
    bool usedDefault = true;
    EXPECT_EQ(WideCharToMultiByte(1251, 0, wide, 3, bytes, 8, nullptr, &usedDefault), 3);
    EXPECT_EQ(AnsiString(bytes, 3), AnsiString(cyrillic, 3));
    EXPECT_FALSE(usedDefault);
    const WideChar mixed[] = u"aЖ€€";
    // Only the first two characters are passed. 1252 has no Cyrillic letter, so the caller's #
    // takes its place and the flag is raised.
    EXPECT_EQ(WideCharToMultiByte(1252, 0, mixed, 2, bytes, 8, "#", &usedDefault), 2);
    EXPECT_EQ(AnsiString(bytes, 2), "a#");
    EXPECT_TRUE(usedDefault);
    // The two euro signs exist in 1252, one byte each. The flag is cleared even though this call
    // only asks for the length.
    EXPECT_EQ(WideCharToMultiByte(1252, 0, mixed + 2, 2, nullptr, 0, nullptr, &usedDefault), 2);
    EXPECT_FALSE(usedDefault);

    CHARSETINFO info;
    // With this flag the charset number itself travels in the pointer argument, so the pointer
    // must not be followed. Charset 204 is the Cyrillic one and maps to page 1251.
    EXPECT_TRUE(TranslateCharsetInfo(reinterpret_cast<DWORD*>(std::uintptr_t{204}), &info, TCI_SRCCHARSET));
    EXPECT_EQ(info.ciACP, 1251u);
    EXPECT_FALSE(TranslateCharsetInfo(reinterpret_cast<DWORD*>(std::uintptr_t{99}), &info, TCI_SRCCHARSET));
}
