// The grid utility routines: conversions, positions, cells, kinds, short dates and encodings.
#include "grid/support/Gxutil.h"

#include "framework/core/Classes.h"
#include "grid/support/tests/GridSupportTestUtil.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

using namespace std::string_literals;

namespace {

// Wraps a converter that edits its argument in place, so it can stand in the same table as those
// that return a new string. The text comes in by value: the converter works on a copy, and that
// copy is the result.
AnsiString Apply(void (*convert)(AnsiString&), AnsiString text)
{
    convert(text);
    return text;
}

// The casts to Word narrow without a check, so each argument must lie in 0 .. 65535. A day or
// month that doesn't exist is for EncodeDate to refuse.
TDateTime Ymd(int y, int m, int d) { return EncodeDate(static_cast<Word>(y), static_cast<Word>(m), static_cast<Word>(d)); }

}  // namespace

TEST(GxutilLineFeeds, ConversionsForFilesCsvAndSpreadsheets)
{
    // Literals such as "a\x0B" "b" are split because b is a hex digit and would be read into the
    // escape. CLFToLF and LFToCLF don't undo each other: a backslash and an n become a lone CR,
    // while a CR LF pair becomes a backslash and an n. In the file form CR is stored as code 9 and
    // LF as code 8, so a tab with no code 8 after it stays a tab.
    struct Case {
        const char* name;
        std::function<AnsiString()> call;
        AnsiString expected;
    } cases[] = {
        {"CSVQuotes", [] { return CSVQuotes("say \"hi\""); }, "say \"\"hi\"\""},
        {"LineFeedsToCSV", [] { return Apply(LineFeedsToCSV, "a\r\nb"); }, "\"a\x0B" "b\""},
        {"LineFeedsToCSV plain", [] { return Apply(LineFeedsToCSV, "ab"); }, "\"ab\""},
        {"CSVToLineFeeds", [] { return Apply(CSVToLineFeeds, "a\x0B" "b"); }, "a\r\nb"},
        {"LineFeedsToCSVNQ", [] { return Apply(LineFeedsToCSVNQ, "a\r\nb"); }, "a\nb"},
        {"LineFeedsToJava", [] { return Apply(LineFeedsToJava, "a\r\nb"); }, "a~b"},
        {"JavaToLineFeeds", [] { return Apply(JavaToLineFeeds, "a~b"); }, "a\r\nb"},
        {"JavaToLineFeeds caret", [] { return Apply(JavaToLineFeeds, "^"); }, ""},
        {"LineFeedsToXLS", [] { return LineFeedsToXLS("a\r\nb"); }, "a\nb"},
        {"CRToLF", [] { return CRToLF("a\r\nb"); }, "a\nb"},
        {"CLFToLF", [] { return CLFToLF("a\\nb"); }, "a\rb"},
        {"LFToCLF", [] { return LFToCLF("a\r\nb"); }, "a\\nb"},
        {"LfToFile CR LF", [] { return LfToFile("a\r\nb"); }, "a\x09\x08" "b"},
        // A bare LF would split the record of the line-based file just as well.
        {"LfToFile bare LF", [] { return LfToFile("a\nb"); }, "a\x08" "b"},
        {"LfToFile plain", [] { return LfToFile("ab"); }, "ab"},
        {"FileToLf multi-line", [] { return FileToLf("a\x09\x08" "b", true); }, "a\r\nb"},
        {"FileToLf single line", [] { return FileToLf("a\x09\x08" "b\x09\x08" "c", false); }, "a"},
        {"FileToLf without code 8", [] { return FileToLf("a\tb", true); }, "a\tb"},
        {"HTMLLineBreaks", [] { return HTMLLineBreaks("a\r\nb"); }, "a<br>\nb"},
        {"DoubleToSingleChar", [] { return DoubleToSingleChar('"', "a\"\"b\"c"); }, "a\"bc"},
        {"DoubleToSingleChar absent", [] { return DoubleToSingleChar('"', "abc"); }, "abc"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Visible(c.call()), Visible(c.expected)) << c.name;
}

TEST(GxutilLineFeeds, FileRoundTripKeepsCellLineBreaks)
{
    // CRToLF on both sides levels CR LF and a bare LF. The check is therefore that every break
    // survives the file form, not that a bare LF comes back as it was.
    for (const AnsiString& text : {"a\r\nb"s, "a\nb"s, "one\r\ntwo\r\nthree"s})
        EXPECT_EQ(Visible(CRToLF(FileToLf(LfToFile(text), true))), Visible(CRToLF(text)));
}

TEST(GxutilLineFeeds, NextLineAndLineCount)
{
    // GetNextLine eats from its argument, so the text has to be set again before each call whose
    // input matters.
    AnsiString text = "a\r\nb\r\nc";
    EXPECT_EQ(GetNextLine(text, true), "a");
    EXPECT_EQ(Visible(text), Visible("b\r\nc"));
    text = "a\r\nb\r\nc";
    // The flag decides the fate of the rest: with true it stays in the text for the next call,
    // with false the same first line is returned and everything behind it is dropped.
    EXPECT_EQ(GetNextLine(text, false), "a");
    EXPECT_EQ(text, "");
    text = "abc";
    EXPECT_EQ(GetNextLine(text, true), "abc");
    EXPECT_EQ(text, "");

    // The count is the breaks plus one, so an empty text is still one line. Without the multi-line
    // flag the breaks don't count and the result is 1.
    EXPECT_EQ(LinesInText("a\r\nb\r\nc", true), 3);
    EXPECT_EQ(LinesInText("a\r\nb\r\nc", false), 1);
    EXPECT_EQ(LinesInText("", true), 1);

    TStringList list;
    list.Add("ab");
    list.Add("c");
    // The items are joined with nothing between them, so the borders of the list entries can't be
    // recovered from the text.
    EXPECT_EQ(StringListToText(&list), "abc");
}

TEST(GxutilLineFeeds, SingleQuoteCounting)
{
    // Positions count from 1 and 0 means none. A doubled quote is skipped, and for an odd run the
    // last quote of the run is reported: in a""b"c the pair at 2 and 3 is passed over and 5 is
    // found, in """a it is 3. An even run that ends the text is reported too, hence 4 for ab"".
    struct Case { AnsiString text; int singlePos; } positions[] = {
        {"a\"\"b\"c", 5}, {"ab\"\"", 4}, {"\"\"\"a", 3}, {"abc", 0},
    };
    for (const Case& c : positions) {
        // A start value that is no possible result: it shows that SinglePos writes pos even when
        // it finds nothing, as with "abc", where pos becomes 0.
        int pos = -7;
        EXPECT_EQ(SinglePos('"', c.text, pos), c.singlePos) << c.text;
        EXPECT_EQ(pos, c.singlePos) << c.text;
    }
    // Every run of odd length once, and a last run of even length that ends the text once more.
    struct Count { AnsiString text; int count; } counts[] = {
        {"\"a\"", 2}, {"a\"\"b", 0}, {"ab\"\"", 1}, {"\"\"\"a\"b\"\"", 3}, {"\"\"", 1}, {"", 0}, {"a\"\"\"", 1},
    };
    // For """a"b"" the run of three counts once, the single quote once and the closing pair once,
    // which makes 3. The pair inside a""b counts nothing.
    for (const Count& c : counts)
        EXPECT_EQ(NumSingleChar('"', c.text), c.count) << c.text;
    EXPECT_EQ(NumChar('a', "banana"), 3);
}

TEST(GxutilPositions, PositionsAndTokens)
{
    EXPECT_EQ(CharPos('b', "abc"), 2);
    EXPECT_EQ(CharPos('z', "abc"), 0);
    // Shared by the calls below, so each check of pos depends on the call just before it. The 9 is
    // no position in "abc", which is how an untouched pos is told from a written one.
    int pos = 9;
    EXPECT_EQ(VarCharPos('z', "abc", pos), 0);
    EXPECT_EQ(pos, 9);  // untouched when absent
    EXPECT_EQ(VarCharPosNC('B', "abc", pos), 2);
    EXPECT_EQ(VarPos("bc", "abc", pos), 2);
    EXPECT_EQ(pos, 2);
    EXPECT_EQ(FIPos("BC", "abc"), 2);
    // An empty search text is found nowhere (and never searched for again and again).
    EXPECT_EQ(FIPos("", "abc"), 0);
    EXPECT_EQ(VarPos("", "abc", pos), 0);

    // The token and its separator are cut off the front. Without a separator the result is empty
    // and the text stays whole, so a loop over tokens has to take the last piece itself;
    // GetNextLine instead hands out the last piece and empties the text.
    AnsiString text = "a,b,c";
    EXPECT_EQ(GetToken(text, ","), "a");
    EXPECT_EQ(text, "b,c");
    text = "abc";
    EXPECT_EQ(GetToken(text, ","), "");
    EXPECT_EQ(text, "abc");

    // Characters between double quotes are passed over, so the quoted & is skipped and the bar is
    // found. Here pos counts from 0, unlike CharPos and VarPos: the bar is the fifth character and
    // pos is 4. When nothing is found pos is set to -1, not left alone.
    EXPECT_EQ(FirstChar(CharSet("&|"), "a\"&\"|b", pos), '|');
    EXPECT_EQ(pos, 4);
    EXPECT_EQ(FirstChar(CharSet("&|"), "\"a&b\"", pos), '\0');
    EXPECT_EQ(pos, -1);

    EXPECT_EQ(StrPosWide(u"c", u"abc"), 3);
    EXPECT_EQ(StrPosWide(u"", u"abc"), 0);
    EXPECT_EQ(StrPosWide(u"abcd", u"abc"), 0);
}

TEST(GxutilPositions, Urls)
{
    struct Case { AnsiString text; bool url; AnsiString stripped; } cases[] = {
        {"http://x/y", true, "x/y"}, {"mailto:a@b", true, "a@b"}, {"MAILTO:x", false, "MAILTO:x"},
        {"www.x", false, "www.x"},   {"x", false, "x"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsURL(c.text), c.url) << c.text;
        AnsiString text = c.text;
        StripURLProtocol(text);
        EXPECT_EQ(text, c.stripped);
    }
}

TEST(GxutilCells, CellNamesRectanglesAndLimits)
{
    TPoint point{-1, -1};
    EXPECT_TRUE(NameToCell("r12c3", point));
    // The name gives the row first, the point holds the column in X and the row in Y: r12c3 is {3,
    // 12}.
    EXPECT_EQ(point, (TPoint{3, 12}));
    EXPECT_TRUE(NameToCell("R1C2", point));
    EXPECT_EQ(point, (TPoint{2, 1}));
    for (const char* bad : {"R1C", "RC12", "A1", "R1X2", "R-1C2"}) {
        // Set again for each name, to show that a refused name leaves the caller's point as it
        // was, even when its row part could be read, as in R1C.
        point = {-1, -1};
        EXPECT_FALSE(NameToCell(bad, point)) << bad;
        EXPECT_EQ(point, (TPoint{-1, -1})) << bad;
    }

    // The right and bottom edges belong to the grid rectangle, so 3 is inside 1 .. 3 and 4 is the
    // first value outside.
    EXPECT_TRUE(IsInGridRect(Rect(1, 1, 3, 3), 3, 1));
    EXPECT_FALSE(IsInGridRect(Rect(1, 1, 3, 3), 4, 1));
    EXPECT_EQ(RectString(Rect(1, 2, 3, 4)), "[1:2][3:4]");

    // Equal limits switch the check off, and a limit of 0 leaves its side open: -5 with 0 .. 20
    // stays -5. With crossed limits 30 and 20 the upper one goes first and only one is applied: 25
    // is above 20 and becomes 20, while 5 is not above 20 but below 30 and becomes 30.
    struct Limit { int value, min, max, result; } limits[] = {
        {5, 10, 10, 5}, {5, 10, 20, 10}, {25, 10, 20, 20}, {-5, 0, 20, -5},
        {100, 10, 0, 100}, {25, 30, 20, 20}, {5, 30, 20, 30},
    };
    for (const Limit& l : limits)
        EXPECT_EQ(CheckLimits(l.value, l.min, l.max), l.result) << l.value << " " << l.min << " " << l.max;
}

TEST(GxutilKinds, TextTypeOfPlainMarkupFormulaAndEncodedCells)
{
    struct Case { AnsiString text; bool html; TTextType type; } cases[] = {
        {"", true, ttText},
        {"plain text", true, ttText},
        {"12.5", true, ttText},
        {"=A1+1", false, ttFormula},
        {"{\\rtf1", true, ttRTF},
        {"<b>x</b>", true, ttHTML},
        {"<B>x", true, ttHTML},
        {"<I>x", true, ttHTML},
        {"<b>x", true, ttText},  // the tests for markup are case-sensitive
        {"a<br>b", true, ttText},
        {"<B>x", false, ttText},
        {"|\\x", true, ttUnicode},
        {EncodeWideStr(u"Aж"), true, ttUnicode},
        {EncodeWideStr(u"=A1"), true, ttFormula},
        // U+043D has the low byte of "=": still text, not a formula.
        {EncodeWideStr(u"нет"), true, ttUnicode},
        // Only an encoded "=" (high byte 0) opens a formula.
        {"|\\x=", true, ttUnicode},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TextType(c.text, c.html), c.type) << Visible(c.text);
}

TEST(GxutilKinds, KindsOfTypicalCells)
{
    // What the grid asks of a cell for alignment, sorting and drawing: its text kind, whether it is
    // a number, and whether it reads as a date.
    const TFormatSettings us = UsSettings();
    // The three answers are independent. A date is atString to IsType and ttText to TextType, so
    // only IsDateStr tells it from other text; formulas, markup and encoded text are atString as
    // well.
    struct Case { AnsiString text; TTextType type; TAutoType number; bool date; } cases[] = {
        {"kiln 4", ttText, atString, false},
        {"-12", ttText, atNumeric, false},
        {"1,234.5", ttText, atFloat, false},
        {"3/15/2020", ttText, atString, true},
        {"=SUM(A1:A3)", ttFormula, atString, false},
        {"<B>hot</B>", ttHTML, atString, false},
        {EncodeWideStr(u"жар"), ttUnicode, atString, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TextType(c.text, true), c.type) << Visible(c.text);
        EXPECT_EQ(IsType(c.text, us), c.number) << Visible(c.text);
        EXPECT_EQ(IsDateStr(c.text, us), c.date) << Visible(c.text);
    }
}

TEST(GxutilKinds, IsTypeFollowsTheSeparators)
{
    const TFormatSettings us = UsSettings();
    const TFormatSettings dotted = DottedSettings();
    // One thousands separator is accepted, a second makes the text a string, and so does one at
    // the front, as in .234 with dotted settings. A lone minus already counts as atNumeric, so
    // that result doesn't promise digits to convert.
    struct Case { AnsiString text; const TFormatSettings* settings; TAutoType type; } cases[] = {
        {"-12", &us, atNumeric},     {"1-2", &us, atString},      {"-", &us, atNumeric},
        {"12.5", &us, atFloat},      {"1,234.5", &us, atFloat},   {"1e5", &us, atString},
        {"+5", &us, atString},       {" 5", &us, atString},       {"", &us, atString},
        {"1.2.3", &us, atString},    {"1,234,567", &us, atString}, {"--1", &us, atString},
        {"1.234,5", &dotted, atFloat}, {"1.234.567", &dotted, atString}, {".234", &dotted, atString},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsType(c.text, *c.settings), c.type) << c.text;
}

TEST(GxutilKinds, IsDateStr)
{
    const TFormatSettings us = UsSettings();
    // Only the shape is tested: two separators with something before the first and something
    // between them. Nothing need follow the second, so 12/3/ passes, and a true result doesn't
    // promise that the text converts to a date.
    struct Case { AnsiString text; bool date; } cases[] = {
        {"1/2/3", true}, {"12/3/", true}, {"1/2", false}, {"/1/2", false}, {"1//2", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsDateStr(c.text, us), c.date) << c.text;
}

TEST(GxutilConversions, RemoveSepsAndDecimalSeparator)
{
    const TFormatSettings us = UsSettings();
    const TFormatSettings dotted = DottedSettings();
    // The result uses a point as decimal sign whatever the settings, and brackets mean a negative
    // number. In (1.234,5) with dotted settings the point is dropped as thousands separator, the
    // comma becomes the point and the brackets a minus: -1234.5.
    struct Case { AnsiString text; const TFormatSettings* settings; AnsiString result; } cases[] = {
        {"(1.234,5)", &dotted, "-1234.5"}, {"EUR 12", &dotted, "E"},   {"  3,5 kg", &dotted, "3.5"},
        {"$ -12.5", &us, "-12.5"},         {"1,234.56", &us, "1234.56"}, {"12abc", &us, "12"},
        {"abc", &us, ""},                  {"(-12)", &us, "-12"},      {"", &us, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RemoveSeps(c.text, *c.settings), c.result) << c.text;
    EXPECT_EQ(FixDecimalSeparator("1,5", dotted), "1.5");
    // With US settings the comma is not the decimal separator, so it is left in place.
    EXPECT_EQ(FixDecimalSeparator("1,5", us), "1,5");
}

TEST(GxutilDates, ShortDatesWithTwoAndFourDigitYears)
{
    // Two-digit years up to 25 fall in the 2000s and from 26 on in the 1900s. Text that isn't
    // three numbers gives 0 without an exception.
    struct Case { AnsiString text; bool dayFirst; TDateTime date; } cases[] = {
        {"31.12.99", true, Ymd(1999, 12, 31)},
        {"1.1.25", true, Ymd(2025, 1, 1)},
        {"1.1.26", true, Ymd(1926, 1, 1)},
        {"3-4-5", true, Ymd(2005, 4, 3)},
        {"29/2/00", true, Ymd(2000, 2, 29)},
        // A year written in full stands as written (the two-digit window would make it 3905).
        {"1.1.2005", true, Ymd(2005, 1, 1)},
        {"31.12.1999", true, Ymd(1999, 12, 31)},
        {"1.2", true, 0},
        {"a.b.c", true, 0},
        {"12/31/99", false, Ymd(1999, 12, 31)},
        {"2/29/2004", false, Ymd(2004, 2, 29)},
        {"", false, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.dayFirst ? StrToShortDateEU(c.text) : StrToShortdateUS(c.text), c.date) << c.text;
    // Three numbers that form no real date raise an exception instead of giving 0, so callers have
    // two kinds of failure to handle: 2001 has no 29 February and no year has a month 13.
    EXPECT_THROW(StrToShortDateEU("30.2.99"), EConvertError);
    EXPECT_THROW(StrToShortdateUS("2/29/01"), EConvertError);
    EXPECT_THROW(StrToShortDateEU("1.13.2020"), EConvertError);
}

TEST(GxutilDates, NextDateOfASeries)
{
    const TDateTime start = Ymd(2020, 12, 5);
    // The difference counts only when steps are mixed: a year and a month together with a
    // difference of 10 give start + 10, while a single step ignores it. Months carry into years:
    // 25 months from 5 December 2020 are two years and one month, so 5 January 2023.
    struct Case { const char* name; TDateTime date; int years, months, days; TDateTime difference, result; } cases[] = {
        {"day step", start, 0, 0, 1, 0, Ymd(2020, 12, 6)},
        {"month step across the year", start, 0, 1, 0, 0, Ymd(2021, 1, 5)},
        {"year step", start, 1, 0, 0, 0, Ymd(2021, 12, 5)},
        {"mixed steps take the difference", start, 1, 1, 0, 10, start + 10},
        // Descending series: negative steps go back (as 16-bit values they would jump 65535 days).
        {"day step back", start, 0, 0, -1, 0, Ymd(2020, 12, 4)},
        {"month step back across the year", Ymd(2021, 1, 15), 0, -1, 0, 0, Ymd(2020, 12, 15)},
        {"months past two years", start, 0, 25, 0, 0, Ymd(2023, 1, 5)},
        {"month end is clamped", Ymd(2020, 1, 31), 0, 1, 0, 0, Ymd(2020, 2, 29)},
        {"leap day plus a year", Ymd(2020, 2, 29), 1, 0, 0, 0, Ymd(2021, 2, 28)},
        {"time of day kept", start + 0.5, 0, 1, 0, 0, Ymd(2021, 1, 5) + 0.5},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(GetNextDate(c.date, c.years, c.months, c.days, c.difference), c.result) << c.name;
}

TEST(GxutilConversions, ShiftCaseForNames)
{
    // Capitals follow a space, a hyphen or an apostrophe, and the other letters are lowered first,
    // so input all in capitals works too. A Roman number is raised at the end of the text only:
    // iii becomes III there, but ii in the middle becomes Ii.
    struct Case { AnsiString text, result; } cases[] = {
        {"mcdonald o'neil", "McDonald O'Neil"},
        {"JOHN MCDONALD", "John McDonald"},
        {"john smith iii", "John Smith III"},
        {"king ii of x", "King Ii Of X"},
        {"anne-marie st. john", "Anne-Marie St. John"},
        {"x mcb mcc", "X McB Mcc"},
        {"1st avenue", "1st Avenue"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ShiftCase(c.text), c.result) << c.text;
}

TEST(GxutilConversions, EncodedWideCells)
{
    // The s suffix is needed: the high byte of A is 0, and a plain literal would end there. U+0041
    // gives 00 41 and U+0436 gives 04 36.
    EXPECT_EQ(Visible(EncodeWideStr(u"Aж")), Visible("|\\\x00\x41\x04\x36"s));
    EXPECT_EQ(EncodeWideStr(u""), "|\\");
    EXPECT_EQ(DecodeWideStr("|\\\x00\x41\x04"s), u"A");  // an odd last byte is ignored
    EXPECT_EQ(DecodeWideStr(EncodeWideStr(u"Grüße жар 漢")), u"Grüße жар 漢");
    TCodePageScope cp1252(1252);
    EXPECT_EQ(DecodeWideStr("abc\xE9"), u"abcé");
}

TEST(GxutilConversions, ColoursPasswordsAndOemText)
{
    // A TColor keeps red in its lowest byte while HTML writes red first, so the bytes swap ends:
    // 0x123456 becomes 56 34 12.
    EXPECT_EQ(HTMLColor(0x0000FF), "FF0000");
    EXPECT_EQ(HTMLColor(0xFF0000), "0000FF");
    EXPECT_EQ(HTMLColor(0x123456), "563412");

    AnsiString text = "abc";
    StringToPassword(text, '*');
    EXPECT_EQ(text, "***");

    TCodePageScope cp1252(1252);
    // The OEM page follows from the ANSI page in force, and the expected bytes below hold for this
    // pair only.
    EXPECT_EQ(OemCodePage(), 850);
    text = "Gr\xFC\xDF" "e";  // Grüße in 1252
    StringToOem(text);
    EXPECT_EQ(Visible(text), Visible("Gr\x81\xE1" "e"));  // the same in 850
    OemToString(text);
    EXPECT_EQ(Visible(text), Visible("Gr\xFC\xDF" "e"));
}

TEST(GxutilConversions, ClipboardFragmentHeader)
{
    AnsiString text = "abc";
    MakeFragment(text);
    // The offsets are byte counts from the start of the text. The header takes 97 bytes and the
    // fragment begins at 269; three bytes of text put its end at 272, and the 32 bytes of closing
    // markup put the end of the HTML at 304.
    EXPECT_EQ(text,
              "Version:1.0\r\nStartHTML:00000097\r\nEndHTML:00000304\r\nStartFragment:00000269\r\n"
              "EndFragment:00000272\r\n<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0 Transitional//EN\"><html><head>"
              "<META http-equiv=Content-Type content=\"text/html; charset=utf-8\"></head><body><!--StartFragment-->abc"
              "<!--EndFragment--></body></html>");
    EXPECT_EQ(text.size(), 304u);

    AnsiString empty;
    MakeFragment(empty);
    // An empty fragment starts and ends at 269, and the same 32 closing bytes lead to 301.
    EXPECT_NE(empty.find("EndFragment:00000269"), AnsiString::npos);
    EXPECT_NE(empty.find("EndHTML:00000301"), AnsiString::npos);

    // The header declares UTF-8, so 8-bit text of another page is converted and counted in UTF-8.
    TCodePageScope cp1252(1252);
    AnsiString accented = "caf\xE9";
    MakeFragment(accented);
    EXPECT_NE(accented.find("-->caf\xC3\xA9<!--"), AnsiString::npos);
    // The four bytes grow to five, as é takes two in UTF-8: 269 + 5 is 274, and 32 more make 306.
    EXPECT_NE(accented.find("EndFragment:00000274"), AnsiString::npos);
    EXPECT_EQ(accented.size(), 306u);
}

TEST(GxutilConversions, ClipboardFragmentOffsetsPastEightDigitsStillPointAtTheirPlaces)
{
    // A copy of a large grid makes a fragment whose end lies past 99,999,999: the offsets grow a digit,
    // and every offset after them moves with the longer header. The header used to count eight digits
    // each, so every offset pointed two bytes before its place.
    TCodePageScope utf8(65001);
    // The smallest round size that gives the two end offsets nine digits while both start offsets
    // keep eight, so the header grows from 97 to 99 bytes.
    const size_t size = 100000000;
    AnsiString text(size, 'x');
    // Different characters at both ends let the checks below see an offset that is wrong by a
    // single byte.
    text.front() = '<';
    text.back() = '>';
    MakeFragment(text);
    // Reads the digits between a name and the CR that ends its line. The colon in the names
    // matters, as the markup also contains StartFragment and EndFragment, but without one.
    const auto valueOf = [&](const char* name) {
        const size_t at = text.find(name);
        EXPECT_NE(at, AnsiString::npos) << name;
        const size_t from = at + std::strlen(name);
        return static_cast<size_t>(std::stoull(text.substr(from, text.find('\r', from) - from)));
    };
    const size_t startHtml = valueOf("StartHTML:"), endHtml = valueOf("EndHTML:");
    const size_t startFragment = valueOf("StartFragment:"), endFragment = valueOf("EndFragment:");
    EXPECT_EQ(text.compare(startHtml, 9, "<!DOCTYPE"), 0);
    EXPECT_EQ(endFragment - startFragment, size);
    EXPECT_EQ(text[startFragment], '<');
    EXPECT_EQ(text[endFragment - 1], '>');
    EXPECT_EQ(text.compare(endFragment, 18, "<!--EndFragment-->"), 0);
    EXPECT_EQ(endHtml, text.size());
    EXPECT_EQ(text.find("EndHTML:1000"), 33u);  // nine digits, right after StartHTML
}
