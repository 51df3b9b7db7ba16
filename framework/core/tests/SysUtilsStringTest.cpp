/*
 * Checks the string helpers by running them over tables of inputs and expected results: number
 * parsing and formatting, trimming, comparison, quoting, editing by position, replacement,
 * wrapping and boolean text. A test typically builds a small table, loops over it and labels a
 * failing row through a trace or a streamed message. Positions count from one, and a search that
 * finds nothing gives 0. The tests share no state, so their order does not matter. Many rows sit
 * just inside or just outside a limit, which is where a change to a helper is likely to show.
 */
#include "framework/core/SysUtils.h"

#include <gtest/gtest.h>

#include <climits>

TEST(StrToInt, DecimalAndHexWithSignsAndRanges)
{
    // Decimal text is held to the signed range, but hex text is read as a bit pattern: $FFFFFFFF
    // fills 32 bits and gives -1, while $100000000 needs a 33rd bit and fails. Blanks may lead but
    // not trail. In rows marked invalid the value column is ignored.
    struct Case { const char* text; bool valid; int value; } cases[] = {
        {"42", true, 42},
        {"  42", true, 42},
        {"-42", true, -42},
        {"+7", true, 7},
        {"007", true, 7},
        {"$FF", true, 255},
        {"$ff", true, 255},
        {"0x1F", true, 31},
        {"0X1f", true, 31},
        {"x10", true, 16},
        {"-$10", true, -16},
        {"$FFFFFFFF", true, -1},
        {"2147483647", true, INT_MAX},
        {"-2147483648", true, INT_MIN},
        {"", false, 0},
        {" ", false, 0},
        {"42 ", false, 0},
        {"4 2", false, 0},
        {"2147483648", false, 0},
        {"-2147483649", false, 0},
        {"99999999999999999999", false, 0},
        {"$100000000", false, 0},
        {"1.5", false, 0},
        {"0x", false, 0},
        {"$", false, 0},
        {"--1", false, 0},
        {"-", false, 0},
        {"abc", false, 0},
        {"$FG", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // No row expects 12345, so finding it afterwards proves that a failed call left the
        // variable alone.
        int value = 12345;
        EXPECT_EQ(TryStrToInt(c.text, value), c.valid);
        // The fallback -99 is not a value in the table either, so it cannot be mistaken for a
        // parsed number.
        EXPECT_EQ(StrToIntDef(c.text, -99), c.valid ? c.value : -99);
        if (c.valid) {
            EXPECT_EQ(value, c.value);
            EXPECT_EQ(StrToInt(c.text), c.value);
        } else {
            EXPECT_EQ(value, 12345);
            try {
                StrToInt(c.text);
                // Reached only when the call returns normally, which turns a missing exception
                // into a failure.
                ADD_FAILURE();
            } catch (const EConvertError& e) {
                // The message quotes the input as given, blanks included.
                EXPECT_EQ(e.Message(), AnsiString("'") + c.text + "' is not a valid integer value");
            }
        }
    }
    EXPECT_EQ(StrToInt64("9223372036854775807"), INT64_MAX);
    EXPECT_EQ(StrToInt64("-9223372036854775808"), INT64_MIN);
    EXPECT_EQ(StrToInt64("$FFFFFFFFFFFFFFFF"), -1);
    // The same text gives -1 as a 32-bit number; here the upper half stays zero, so the result is
    // positive.
    EXPECT_EQ(StrToInt64("$FFFFFFFF"), 4294967295LL);
    EXPECT_EQ(StrToInt64Def("9223372036854775808", 3), 3);
    EXPECT_THROW(StrToInt64("1e3"), EConvertError);
    // The most negative bit pattern cannot be negated; the variable keeps its value.
    Int64 kept = 5;
    EXPECT_FALSE(TryStrToInt64("-$8000000000000000", kept));
    EXPECT_FALSE(TryStrToInt64("99999999999999999999", kept));
    EXPECT_EQ(kept, 5);
    // The 32-bit form of the same limit: negating the pattern of INT_MIN does not fit, so the
    // default comes back.
    EXPECT_EQ(StrToIntDef("-$80000000", 9), 9);
}

TEST(IntToStr, DecimalAndHexText)
{
    EXPECT_EQ(IntToStr(0), "0");
    EXPECT_EQ(IntToStr(-5), "-5");
    EXPECT_EQ(IntToStr(INT64_MIN), "-9223372036854775808");
    EXPECT_EQ(IntToStr(INT64_MAX), "9223372036854775807");
    EXPECT_EQ(IntToHex(255, 4), "00FF");
    // The digit count is a minimum, not a width: 255 needs two digits and keeps both.
    EXPECT_EQ(IntToHex(255, 1), "FF");
    EXPECT_EQ(IntToHex(-1, 4), "FFFFFFFF");
    // The argument's type sets the length of a negative number: 8 digits for int, 16 for Int64,
    // hence the cast.
    EXPECT_EQ(IntToHex(Int64(-1), 4), "FFFFFFFFFFFFFFFF");
    EXPECT_EQ(IntToHex(0, 0), "0");
}

TEST(TextHelpers, TrimCaseAndComparison)
{
    EXPECT_EQ(Trim(" \t a b \r\n"), "a b");
    EXPECT_EQ(TrimLeft("  a  "), "a  ");
    EXPECT_EQ(TrimRight("  a  "), "  a");
    EXPECT_EQ(Trim("   "), "");
    EXPECT_EQ(Trim(WideString(u" \u0161 ")), u"\u0161");
    EXPECT_EQ(UpperCase("abc-XYZ"), "ABC-XYZ");
    EXPECT_EQ(LowerCase("abc-XYZ"), "abc-xyz");

    // The size of a comparison result is not part of the contract, so it is reduced to -1, 0 or 1
    // first.
    auto sign = [](int v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); };
    struct Case { const char* a; const char* b; int str; int text; } cases[] = {
        {"abc", "abc", 0, 0},
        {"abc", "ABC", 1, 0},
        {"ABC", "abd", -1, -1},
        {"ab", "abc", -1, -1},
        {"b", "A", 1, 1},
        {"_", "a", -1, 1},  // text comparison folds to upper case first: '_' (0x5F) after 'A'
        {"", "", 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(sign(CompareStr(c.a, c.b)), c.str) << c.a << " " << c.b;
        EXPECT_EQ(sign(CompareText(c.a, c.b)), c.text) << c.a << " " << c.b;
    }
    EXPECT_TRUE(SameText("Kiln", "KILN"));
    EXPECT_FALSE(SameText("Kiln", "Kilns"));
}

TEST(TextHelpers, Quoting)
{
    EXPECT_EQ(QuotedStr("it's"), "'it''s'");
    EXPECT_EQ(QuotedStr(""), "''");
    EXPECT_EQ(AnsiQuotedStr("say \"hi\"", '"'), "\"say \"\"hi\"\"\"");
    // The last row shows that text after the closing quote is dropped: 'a'b gives a.
    struct Case { const char* quoted; const char* dequoted; } cases[] = {
        {"'it''s'", "it's"},
        {"''", ""},
        {"'abc", "'abc"},   // no closing quote: left as it is
        {"abc", "abc"},
        {"'", "'"},
        {"'a'b", "a"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AnsiDequotedStr(c.quoted, '\''), c.dequoted) << c.quoted;

    // Extraction consumes its argument: the quoted part is removed and the rest stays for the next
    // read. Without an opening quote the result is empty and the variable is untouched.
    AnsiString text = "'a''b' rest";
    EXPECT_EQ(AnsiExtractQuotedStr(text, '\''), "a'b");
    EXPECT_EQ(text, " rest");
    AnsiString unquoted = "plain";
    EXPECT_EQ(AnsiExtractQuotedStr(unquoted, '\''), "");
    EXPECT_EQ(unquoted, "plain");
}

TEST(TextHelpers, PositionsCopiesAndEdits)
{
    EXPECT_EQ(Pos("b", "abcb"), 2);
    EXPECT_EQ(Pos("", "abc"), 0);
    EXPECT_EQ(Pos("x", "abc"), 0);
    // The result counts from the start of the text, not from the offset: searching from 3 finds
    // the b at 4.
    EXPECT_EQ(PosEx("b", "abcb", 3), 4);
    EXPECT_EQ(PosEx("b", "abcb", 5), 0);
    EXPECT_EQ(PosEx("b", "abcb", 0), 0);
    EXPECT_EQ(Pos(WideString(u"\u0161"), WideString(u"a\u0161")), 2);

    // A start below 1 is moved to 1 without shortening the count, so -5 with 3 gives "hel". The
    // INT_MAX rows would overflow if start and count were simply added as int.
    struct CopyCase { int index, count; const char* expected; } copies[] = {
        {1, 2, "he"}, {0, 2, "he"}, {-5, 3, "hel"}, {4, 10, "lo"}, {5, 1, "o"},
        {6, 1, ""}, {2, -1, ""}, {2, 0, ""}, {2, INT_MAX, "ello"}, {INT_MAX, INT_MAX, ""},
    };
    for (const CopyCase& c : copies)
        EXPECT_EQ(Copy(AnsiString("hello"), c.index, c.count), c.expected) << c.index << "," << c.count;
    EXPECT_EQ(Copy(WideString(u"\u0161abc"), 1, 2), u"\u0161a");

    // Unlike Copy, Delete does not move a bad start into range: index 0 or 6 leaves "hello" as it
    // was.
    struct EditCase { int index, count; const char* expected; } deletes[] = {
        {2, 2, "hlo"}, {0, 1, "hello"}, {6, 1, "hello"}, {4, 99, "hel"}, {1, 0, "hello"}, {1, INT_MAX, ""},
    };
    for (const EditCase& c : deletes) {
        AnsiString s = "hello";
        Delete(s, c.index, c.count);
        EXPECT_EQ(s, c.expected) << c.index << "," << c.count;
    }
    // Insert does clamp, at both ends: 0 puts the text in front and 100 puts it behind.
    struct InsertCase { int index; const char* expected; } inserts[] = {
        {3, "heXYllo"}, {1, "XYhello"}, {0, "XYhello"}, {6, "helloXY"}, {100, "helloXY"},
    };
    for (const InsertCase& c : inserts) {
        AnsiString s = "hello";
        Insert("XY", s, c.index);
        EXPECT_EQ(s, c.expected) << c.index;
    }
    EXPECT_EQ(StringOfChar('-', 3), "---");
    EXPECT_EQ(StringOfChar('-', -1), "");
}

TEST(TextHelpers, StringReplace)
{
    // Matches are taken from the left without overlap, so "aaa" holds "aa" once and gives "ba".
    // Inserted text is not searched again, or x to xx would not end. An empty pattern matches
    // nothing.
    struct Case {
        const char* s;
        const char* from;
        const char* to;
        TReplaceFlags flags;
        const char* expected;
    } cases[] = {
        {"aXbxc", "x", "-", rfReplaceAll | rfIgnoreCase, "a-b-c"},
        {"aXbxc", "x", "-", rfReplaceAll, "aXb-c"},
        {"axbxc", "x", "-", 0, "a-bxc"},
        {"aXbxc", "x", "-", rfIgnoreCase, "a-bxc"},
        {"aaa", "aa", "b", rfReplaceAll, "ba"},
        {"abc", "", "x", rfReplaceAll, "abc"},
        {"abc", "b", "", rfReplaceAll, "ac"},
        {"xx", "x", "xx", rfReplaceAll, "xxxx"},
        {"\xC5\xA0" "AR \xC5\xA1" "ar", "\xC5\xA1" "ar", "x", rfReplaceAll | rfIgnoreCase, "x x"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StringReplace(c.s, c.from, c.to, c.flags), c.expected) << c.s;
}

TEST(TextHelpers, LinesDelimitersAndWrapping)
{
    // A line feed followed by a carriage return is two breaks, not one pair, so the text ends with
    // two.
    EXPECT_EQ(AdjustLineBreaks("a\rb\nc\r\nd\n\r"), "a\r\nb\r\nc\r\nd\r\n\r\n");
    EXPECT_EQ(AdjustLineBreaks("a\r\nb\rc", tlbsLF), "a\nb\nc");
    EXPECT_TRUE(IsDelimiter("/.", "a/b", 2));
    EXPECT_FALSE(IsDelimiter("/.", "a/b", 1));
    EXPECT_FALSE(IsDelimiter("/.", "a/b", 4));
    EXPECT_EQ(LastDelimiter("/.", "a/b.c"), 4);
    EXPECT_EQ(LastDelimiter("/.", "abc"), 0);

    // The break goes after the blank, which stays at the end of the first line and fills its tenth
    // column.
    EXPECT_EQ(WrapText("The quick brown fox", 10), "The quick \r\nbrown fox");
    EXPECT_EQ(WrapText("short", 10), "short");
    EXPECT_EQ(WrapText("abcdefghijklmnop", 5), "abcdefghijklmnop");  // nothing to break at
    // A quoted run is kept whole even though it is far wider than 5.
    EXPECT_EQ(WrapText("say 'a b c d e f' ok", 5), "say \r\n'a b c d e f' \r\nok");
    EXPECT_EQ(WrapText("one two\r\nthree four", "\r\n", " ", 6), "one \r\ntwo\r\nthree \r\nfour");
    EXPECT_EQ(WrapText("a-b-c", "|", "-", 2), "a-|b-|c");
}

TEST(TextHelpers, IdentifiersAndBooleans)
{
    struct IdentCase { const char* text; bool valid; } idents[] = {
        {"abc_1", true}, {"_x", true}, {"X", true}, {"1a", false}, {"", false}, {"a-b", false}, {"a b", false},
        {"\xC5\xA1", false},
    };
    for (const IdentCase& c : idents)
        EXPECT_EQ(IsValidIdent(c.text), c.valid) << c.text;

    EXPECT_EQ(BoolToStr(true), "-1");
    EXPECT_EQ(BoolToStr(false), "0");
    EXPECT_EQ(BoolToStr(true, true), "True");
    EXPECT_EQ(BoolToStr(false, true), "False");
    // Numbers count as true unless zero, and case and outer blanks are ignored, but other words
    // such as "yes" are refused.
    struct BoolCase { const char* text; bool valid; bool value; } bools[] = {
        {"True", true, true}, {"false", true, false}, {"0", true, false}, {"-1", true, true},
        {"5", true, true}, {" TRUE ", true, true}, {"yes", false, false}, {"", false, false},
    };
    for (const BoolCase& c : bools) {
        bool value = false;
        EXPECT_EQ(TryStrToBool(c.text, value), c.valid) << c.text;
        if (c.valid) {
            EXPECT_EQ(value, c.value) << c.text;
        }
    }
    try {
        StrToBool("yes");
        ADD_FAILURE();
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), "'yes' is not a valid boolean value");
    }
    EXPECT_TRUE(StrToBoolDef("maybe", true));
}
