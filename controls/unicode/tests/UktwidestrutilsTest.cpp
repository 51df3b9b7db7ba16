// Null-terminated wide strings and quoting.
#include "controls/unicode/Uktwidestrutils.h"
#include "framework/core/SysUtils.h"

#include <gtest/gtest.h>

#include <algorithm>

TEST(WideQuoting, QuotesDoubleAndExtractionMovesThePointer)
{
    EXPECT_EQ(WideQuotedStr(u"", u'"'), u"\"\"");
    EXPECT_EQ(WideQuotedStr(u"it's", u'\''), u"'it''s'");

    struct Case {
        WideString text;
        WideString result;
        size_t pointerAfter;
    } cases[] = {
        {u"'it''s' rest", u"it's", 7},
        {u"'abc", u"abc", 4},
        {u"''", u"", 2},
        {u"abc", u"", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(WStrPas(c.text.c_str()).size());
        const WideChar* p = c.text.c_str();
        EXPECT_EQ(WideExtractQuotedStr(p, u'\''), c.result);
        EXPECT_EQ(static_cast<size_t>(p - c.text.c_str()), c.pointerAfter);
    }
    EXPECT_EQ(WideDequotedStr(u"abc", u'\''), u"abc");
    EXPECT_EQ(WideDequotedStr(u"''", u'\''), u"''");
    EXPECT_EQ(WideDequotedStr(u"'a''b'", u'\''), u"a'b");
}

TEST(WideCStrings, BlocksKnowTheirSize)
{
    WideChar* block = WStrAlloc(10);
    EXPECT_EQ(WStrBufSize(block), 10u);
    WStrDispose(block);
    WideChar* copy = WStrNew(u"abc");
    EXPECT_EQ(WStrBufSize(copy), 4u);
    EXPECT_EQ(WStrPas(copy), u"abc");
    EXPECT_EQ(WStrLen(copy), 3u);
    EXPECT_EQ(WStrEnd(copy), copy + 3);
    WStrDispose(copy);
    EXPECT_EQ(WStrNew(nullptr), nullptr);
    WStrDispose(nullptr);
    // A block whose size in bytes does not fit the 32-bit header is refused, not handed out with a
    // header that tells another size.
    for (const Cardinal size : {0x7FFFFFFEu, 0x80000000u, 0xFFFFFFFFu}) {
        WideChar* huge = nullptr;
        EXPECT_THROW(huge = WStrAlloc(size), EOutOfMemory) << size;
        WStrDispose(huge);
    }
}

TEST(WideCStrings, SearchesFindTheTerminatorAndNothingForAnEmptyPattern)
{
    const WideChar* text = u"abcabc";
    EXPECT_EQ(WStrPos(text, u""), nullptr);
    EXPECT_EQ(WStrPos(text, u"ca"), text + 2);
    EXPECT_EQ(WStrPos(text, u"x"), nullptr);
    EXPECT_EQ(WStrScan(text, 0), text + 6);
    EXPECT_EQ(WStrRScan(text, 0), text + 6);
    EXPECT_EQ(WStrScan(text, u'b'), text + 1);
    EXPECT_EQ(WStrRScan(text, u'b'), text + 4);
    EXPECT_EQ(WStrScan(text, u'z'), nullptr);
}

TEST(WideCStrings, ALimitInsideASurrogatePairKeepsNeitherHalf)
{
    // Every limit over a text with a pair at each place a cut can fall: a copy ends before the pair
    // or after it, never between its halves.
    const WideString text = u"a\U0001F525b\U0001F525";
    for (Cardinal limit = 0; limit <= text.size() + 1; ++limit) {
        SCOPED_TRACE(limit);
        WideChar buffer[16] = {};
        WStrLCopy(buffer, text.c_str(), limit);
        const WideString copied = WStrPas(buffer);
        const size_t expected = limit == 2 || limit == 5 ? limit - 1 : std::min<size_t>(limit, text.size());
        EXPECT_EQ(copied, text.substr(0, expected));
        WStrPLCopy(buffer, text, limit);
        EXPECT_EQ(WStrPas(buffer), copied);
        WideChar appended[16] = u"x";
        WStrLCat(appended, text.c_str(), limit + 1);
        EXPECT_EQ(WStrPas(appended), u"x" + copied);
    }
}

TEST(WideCStrings, CopiesAndAppendsStayInsideTheirLimits)
{
    WideChar buffer[8] = {};
    WStrLCopy(buffer, u"abcdef", 3);
    EXPECT_EQ(WStrPas(buffer), u"abc");
    WStrLCat(buffer, u"xyz", 5);
    EXPECT_EQ(WStrPas(buffer), u"abcxy");
    // A dest already past the limit stays as it is.
    WStrLCat(buffer, u"q", 2);
    EXPECT_EQ(WStrPas(buffer), u"abcxy");
    WideChar* end = WStrECopy(buffer, u"hi");
    EXPECT_EQ(end, buffer + 2);
    WStrCat(buffer, u"!");
    EXPECT_EQ(WStrPas(buffer), u"hi!");
    WStrUpper(buffer);
    EXPECT_EQ(WStrPas(buffer), u"HI!");
    WStrLower(buffer);
    EXPECT_EQ(WStrPas(buffer), u"hi!");
}

TEST(WideCStrings, ComparisonsAreLinguistic)
{
    EXPECT_EQ(WStrLComp(u"x", u"y", 0), 0);
    EXPECT_EQ(WStrComp(u"abc", u"abc"), 0);
    EXPECT_EQ(WStrComp(u"a", u"b"), -1);
    EXPECT_EQ(WStrComp(u"b", u"a"), 1);
    EXPECT_EQ(WStrIComp(u"ABC", u"abc"), 0);
    EXPECT_EQ(WStrLIComp(u"ABCx", u"abcy", 3), 0);
    // Linguistic order: "a" before "B" although 'B' < 'a' as code units.
    EXPECT_EQ(WStrComp(u"a", u"B"), -1);
    EXPECT_EQ(WideLastChar(u""), nullptr);
}
