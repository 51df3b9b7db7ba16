// The abstract wide list's text layouts, exercised through the in-memory list.
#include "controls/unicode/Uktclasses.h"
#include "controls/unicode/tests/UktTestSupport.h"

#include <gtest/gtest.h>

namespace {

// Checks how a wide string list turns into text and back, as lines, delimited text, name and value
// pairs, an 8-bit list or raw stream bytes. Entries copies a list into a vector through GetCount
// and Get, so one comparison covers both the number of lines and their content. Many tests reuse
// one list for several inputs, which also requires each setter to replace what was there. The
// stream tests name the base class in the call, so that its own reading and writing run and not an
// override.
std::vector<WideString> Entries(const Uktwidestrings::TWideStrings& list)
{
    std::vector<WideString> result;
    for (int i = 0; i < list.GetCount(); ++i)
        result.push_back(list.Get(i));
    return result;
}

using TEntries = std::vector<WideString>;

} // namespace

TEST(WideStringsText, LineBreaksOfEveryKindEndOneLine)
{
    // CR LF is one break, but LF CR is two, with an empty line between them. A break at the very
    // end adds no further line, and a zero character ends the text.
    struct Case {
        WideString text;
        TEntries lines;
    } cases[] = {
        {u"a\r\nb\nc\rd\u2028e", {u"a", u"b", u"c", u"d", u"e"}},
        {u"a\n\rb", {u"a", u"", u"b"}},
        {u"a\r\n", {u"a"}},
        {u"a\u2028\r\nb", {u"a", u"", u"b"}},
        {u"", {}},
        {WideString(u"a\0b", 3), {u"a"}},
    };
    TUktStringList list;
    for (const Case& c : cases) {
        list.SetTextStr(c.text);
        EXPECT_EQ(Entries(list), c.lines);
    }
    list.SetTextStr(u"a\nb");
    // Writing puts CR LF after every line, the last one included, whatever breaks were read.
    EXPECT_EQ(list.GetTextStr(), u"a\r\nb\r\n");
}

TEST(WideStringsText, DelimitedTextQuotesWhatWouldNotReadBack)
{
    // A single empty entry has to be written as "" because an empty text reads back as no entries
    // at all. Among several entries the commas already show it. A quote inside an entry is
    // doubled.
    struct Case {
        TEntries entries;
        WideString text;
    } cases[] = {
        {{u"a b", u"c", u""}, u"\"a b\",c,"},
        {{u""}, u"\"\""},
        {{u"a\"b", u"", u"x"}, u"\"a\"\"b\",,x"},
        {{}, u""},
    };
    TUktStringList list;
    for (const Case& c : cases) {
        list.Clear();
        for (const WideString& e : c.entries)
            list.Add(e);
        EXPECT_EQ(list.GetCommaText(), c.text);
        list.SetCommaText(c.text);
        EXPECT_EQ(Entries(list), c.entries);
    }
}

TEST(WideStringsText, CommaTextSplitsAtBlanksCommasAndQuotes)
{
    // A blank separates entries as a comma does, and blanks around a comma add none. A comma at
    // the end leaves one more empty entry. A quote that is never closed takes the rest of the
    // text, and a closing quote ends its entry even without a delimiter behind it.
    struct Case {
        WideString text;
        TEntries entries;
    } cases[] = {
        {u"a b,c", {u"a", u"b", u"c"}},
        {u"\"x\"\"y\",,z", {u"x\"y", u"", u"z"}},
        {u",", {u"", u""}},
        {u"a,", {u"a", u""}},
        {u"\"abc", {u"abc"}},
        {u"\"a\"b", {u"a", u"b"}},
        {u"  a  ,  b  ", {u"a", u"b"}},
    };
    TUktStringList list;
    for (const Case& c : cases) {
        list.SetCommaText(c.text);
        EXPECT_EQ(Entries(list), c.entries);
    }
}

TEST(WideStringsText, CommaTextKeepsTheListsOwnDelimiter)
{
    TUktStringList list;
    list.SetDelimiter(u';');
    list.SetQuoteChar(u'\'');
    list.Add(u"a b");
    list.Add(u"c");
    // Comma text uses the comma and double quote whatever the list has set, and reading it leaves
    // the list's own characters in place.
    EXPECT_EQ(list.GetCommaText(), u"\"a b\",c");
    EXPECT_EQ(list.GetDelimiter(), u';');
    EXPECT_EQ(list.GetDelimitedText(), u"'a b';c");
    list.SetDelimitedText(u"'x;y';z");
    EXPECT_EQ(Entries(list), (TEntries{u"x;y", u"z"}));
    // Unlike reading, setting comma text leaves the comma behind as the list's delimiter.
    list.SetCommaText(u"p,q");
    EXPECT_EQ(list.GetDelimiter(), u',');
}

TEST(WideStringsNames, NamesMatchWithoutRegardToCase)
{
    TUktStringList list;
    list.Add(u"key=v");
    list.Add(u"a=b=c");
    list.Add(u"plain");
    EXPECT_EQ(list.GetValue(u"Key"), u"v");
    EXPECT_EQ(list.GetName(1), u"a");
    // The name ends at the first '=', so later ones belong to the value.
    EXPECT_EQ(list.GetValue(u"a"), u"b=c");
    // An entry without '=' has no name, so it cannot be found by one.
    EXPECT_EQ(list.IndexOfName(u"plain"), -1);
    EXPECT_EQ(list.GetValueFromIndex(-1), u"");
    list.SetValue(u"new", u"1");
    EXPECT_EQ(list.Get(3), u"new=1");
    // The entry is found without regard to case and then rewritten whole, so its name takes the
    // new spelling.
    list.SetValue(u"KEY", u"w");
    EXPECT_EQ(list.Get(0), u"KEY=w");
    // Setting an empty value removes the entry, which brings the count from four to three.
    list.SetValue(u"key", u"");
    EXPECT_EQ(list.IndexOfName(u"key"), -1);
    EXPECT_EQ(list.GetCount(), 3);
}

TEST(WideStringsCompare, EqualsIsExactWhileIndexOfIgnoresCase)
{
    TUktStringList upper, lower;
    upper.Add(u"A");
    lower.Add(u"a");
    EXPECT_FALSE(upper.Equals(&lower));
    EXPECT_EQ(upper.IndexOf(u"a"), 0);
    lower.Put(0, u"A");
    EXPECT_TRUE(upper.Equals(&lower));
}

TEST(WideStringsAssign, EightBitListsConvertBothWays)
{
    // Both directions go through the ANSI code page: under 1252 the byte E9 is U+00E9, and U+0416
    // has no byte.
    TAnsiCodePageScope ansi(1252);
    TStringList narrow;
    narrow.SetDelimiter(';');
    narrow.Add("caf\xE9");
    TUktStringList wide;
    wide.Assign(&narrow);
    EXPECT_EQ(wide.Get(0), u"caf\u00E9");
    EXPECT_EQ(wide.GetDelimiter(), u';');
    wide.Add(u"\u0416");
    TStringList back;
    wide.AssignTo(&back);
    EXPECT_EQ(back.Get(0), "caf\xE9");
    EXPECT_EQ(back.Get(1), "?");
    EXPECT_EQ(back.GetDelimiter(), ';');
}

TEST(WideStringsStream, TheBaseReadsRawUnitsWithoutLookingForAMark)
{
    // TUktStrings detects marks; the base reading is LoadFromStream_BOM without detection.
    TUktStringList list;
    TStringStream stream(Bytes({0xFF, 0xFE, 0x41, 0x00}));
    list.LoadFromStream_BOM(&stream, false);
    // The bytes FF FE are read as the unit U+FEFF and stay in the line as its first character.
    EXPECT_EQ(Entries(list), (TEntries{u"\uFEFFA"}));
    TStringStream out;
    list.Uktwidestrings::TWideStrings::SaveToStream(&out);
    // No mark is added: FF FE comes from the line itself, and the last four bytes are its CR LF.
    EXPECT_EQ(out.DataString(), Bytes({0xFF, 0xFE, 0x41, 0x00, 0x0D, 0x00, 0x0A, 0x00}));
    // The fifth byte is half a unit and is dropped.
    TStringStream in(Bytes({0xFF, 0xFE, 0x41, 0x00, 0x42}));
    list.Uktwidestrings::TWideStrings::LoadFromStream(&in);
    EXPECT_EQ(Entries(list), (TEntries{u"\uFEFFA"}));
}

TEST(WideStringsStream, AStreamBeyondWhatOneReadTakesIsRefusedAndTheListKeepsItsLines)
{
    // The plain reading of the base: a claimed rest over 2 GiB is refused before anything is allocated.
    struct THugeStream : TStream {
        Int64 Claimed = 0;
        int Read(void*, int) override { return 0; }
        int Write(const void*, int count) override { return count; }
        // The position is always 0, so the rest still to be read equals the claimed size.
        Int64 Seek(Int64, TSeekOrigin) override { return 0; }
        Int64 GetSize() override { return Claimed; }
    } huge;
    TUktStringList list;
    list.Add(u"kept");
    // One past the int range, then the largest Int64, whose low 32 bits are -1 as an int; a size
    // narrowed before the check would slip through.
    for (const Int64 claimed : {Int64(std::numeric_limits<int>::max()) + 1, std::numeric_limits<Int64>::max()}) {
        huge.Claimed = claimed;
        EXPECT_THROW(list.Uktwidestrings::TWideStrings::LoadFromStream(&huge), EReadError) << claimed;
        // The refusal has to come before the list is cleared.
        EXPECT_EQ(Entries(list), (TEntries{u"kept"}));
    }
}
