/*
 * Exercises TStringList through its public calls: sorted insertion, the text and delimited forms,
 * name and value access, change events, sorting, copying and growth. Tests build their own lists,
 * so nothing carries over from one to the next. Entries flattens a list into a vector, which lets
 * one comparison check content, order and count together. Where a call is expected to throw, the
 * list is compared again afterwards to show that a refused change left it as it was.
 */
#include "framework/core/Classes.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<AnsiString> Entries(const TStrings& list)
{
    std::vector<AnsiString> result;
    for (int i = 0; i < list.Count(); ++i)
        result.push_back(list[i]);
    return result;
}

using Lines = std::vector<AnsiString>;

}  // namespace

TEST(StringListSorted, DuplicatesAreIgnoredAcceptedOrRefused)
{
    TStringList ignore;
    // No duplicates mode is set on this list, so the results below also pin the default: a
    // repeated entry is dropped.
    ignore.SetSorted(true);
    EXPECT_EQ(ignore.Add("b"), 0);
    // Sorting puts "a" in front, so it gets index 0 and "b" moves to 1.
    EXPECT_EQ(ignore.Add("a"), 0);
    EXPECT_EQ(ignore.Add("B"), 1);  // equal to "b" without regard to case: the existing index
    EXPECT_EQ(Entries(ignore), (Lines{"a", "b"}));

    TStringList accept;
    accept.SetSorted(true);
    accept.SetDuplicates(dupAccept);
    accept.Add("b");
    accept.Add("a");
    EXPECT_EQ(accept.Add("B"), 1);  // before the equal entry already there
    EXPECT_EQ(Entries(accept), (Lines{"a", "B", "b"}));

    TStringList refuse;
    refuse.SetSorted(true);
    refuse.SetDuplicates(dupError);
    refuse.Add("b");
    refuse.Add("a");
    try {
        refuse.Add("B");
        // FAIL returns from the test, so the check after the try block is reached only when Add
        // has thrown.
        FAIL() << "a duplicate was added";
    } catch (const EStringListError& e) {
        EXPECT_EQ(e.Message(), "String list does not allow duplicates");
    }
    EXPECT_EQ(Entries(refuse), (Lines{"a", "b"}));

    // Case-sensitive lists tell "B" from "b".
    TStringList caseSensitive;
    caseSensitive.SetCaseSensitive(true);
    caseSensitive.SetSorted(true);
    caseSensitive.SetDuplicates(dupError);
    caseSensitive.Add("b");
    EXPECT_NO_THROW(caseSensitive.Add("B"));
    EXPECT_EQ(caseSensitive.Count(), 2);
}

TEST(StringListSorted, KeepsOrderAndRefusesPositionalChanges)
{
    TStringList list;
    list.Add("pear");
    list.Add("Apple");
    list.Add("fig");
    list.Add("banana");
    // Turning sorting on reorders the entries already present; later calls to Add then find the
    // place themselves.
    list.SetSorted(true);
    EXPECT_EQ(Entries(list), (Lines{"Apple", "banana", "fig", "pear"}));
    list.Add("cherry");
    EXPECT_EQ(list.IndexOf("CHERRY"), 2);
    EXPECT_EQ(list.IndexOf("kiwi"), -1);
    // Starting from -1 proves that Find writes the index even when it returns false. "date" falls
    // between "cherry" at 2 and "fig" at 3, so the answer is 3.
    int index = -1;
    EXPECT_FALSE(list.Find("date", index));
    EXPECT_EQ(index, 3);  // where "date" would go

    // The unary plus turns each lambda into a plain function pointer. Without it the lambdas would
    // have three different types and the braced list could not be deduced.
    for (auto change : {+[](TStringList& l) { l.Insert(0, "x"); }, +[](TStringList& l) { l.Put(0, "x"); },
                        +[](TStringList& l) { l.Move(0, 1); }}) {
        try {
            change(list);
            FAIL() << "a positional change was allowed";
        } catch (const EStringListError& e) {
            EXPECT_EQ(e.Message(), "Operation not allowed on sorted list");
        }
    }
    EXPECT_EQ(Entries(list), (Lines{"Apple", "banana", "cherry", "fig", "pear"}));
}

TEST(StringList, IndexErrorsNameTheIndexAndChangeNothing)
{
    TStringList list;
    list.Add("a");
    list.Add("b");
    struct Case {
        const char* what;
        void (*action)(TStringList&);
        const char* message;
    } cases[] = {
        {"Get", [](TStringList& l) { l.Get(2); }, "List index out of bounds (2)"},
        {"Delete", [](TStringList& l) { l.Delete(-1); }, "List index out of bounds (-1)"},
        {"Insert", [](TStringList& l) { l.Insert(3, "x"); }, "List index out of bounds (3)"},
        {"Exchange", [](TStringList& l) { l.Exchange(0, 5); }, "List index out of bounds (5)"},
        {"Objects", [](TStringList& l) { l.GetObject(9); }, "List index out of bounds (9)"},
        {"Move", [](TStringList& l) { l.Move(0, 2); }, "List index out of bounds (2)"},
    };
    // The cases share one list of two entries, so a failing call that changed something would also
    // upset the cases after it. Exchange and Move get a valid first index, 0, which means the
    // message has to name the second one.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            c.action(list);
            FAIL() << "no error";
        } catch (const EStringListError& e) {
            EXPECT_EQ(e.Message(), c.message);
        }
        EXPECT_EQ(Entries(list), (Lines{"a", "b"}));
    }
}

TEST(StringList, TextSplitsAtEveryLineBreakAndJoinsWithCrLf)
{
    // A CR LF pair counts as one break, but LF followed by CR counts as two, so "a\n\rb" has an
    // empty line in the middle. A break at the end closes the last line and opens no new one:
    // "a\r\n" is one entry and "\r\n\r\n" is two empty ones.
    struct Case {
        AnsiString text;
        Lines lines;
    } cases[] = {
        {"a\r\nb\nc\rd", {"a", "b", "c", "d"}},
        {"a\n\rb", {"a", "", "b"}},
        {"a\r\n", {"a"}},
        {"\r\n\r\n", {"", ""}},
        {"", {}},
    };
    // The list is reused on purpose: SetText has to replace the previous case's lines, down to
    // none for the empty text.
    TStringList list;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        list.SetText(c.text);
        EXPECT_EQ(Entries(list), c.lines);
    }
    // GetText ends the last entry with a break as well, so the text is not returned exactly as it
    // was given.
    list.SetText("a\nb");
    EXPECT_EQ(list.GetText(), "a\r\nb\r\n");
}

TEST(StringListCommaText, QuotesWhatWouldNotReadBack)
{
    // An entry is quoted when it holds a blank, a tab, a comma or a quote, and inner quotes are
    // doubled. A single empty entry is written as a pair of quotes, because empty text reads back
    // as no entries; among other entries an empty one needs no quotes.
    struct Case {
        Lines entries;
        AnsiString text;
    } cases[] = {
        {{"a b", "c", ""}, "\"a b\",c,"},
        {{""}, "\"\""},
        {{}, ""},
        {{"say \"hi\"", "x,y", "tab\there"}, "\"say \"\"hi\"\"\",\"x,y\",\"tab\there\""},
        {{"plain", "", "end"}, "plain,,end"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        TStringList list;
        for (const AnsiString& s : c.entries)
            list.Add(s);
        EXPECT_EQ(list.GetCommaText(), c.text);
        TStringList back;
        back.SetCommaText(c.text);
        EXPECT_EQ(Entries(back), c.entries);
    }
}

TEST(StringListCommaText, ReadingSplitsAtBlanksOutsideQuotes)
{
    // Blanks around a comma add no empty entries, but a comma at the end does. An unclosed quote
    // runs to the end of the text, and a quote inside an entry, as in x"y, is an ordinary
    // character.
    struct Case {
        AnsiString text;
        Lines entries;
    } cases[] = {
        {"a b,c", {"a", "b", "c"}},
        {"  a ,  b  ", {"a", "b"}},
        {"\"a, b\" c", {"a, b", "c"}},
        {"\"unclosed, rest", {"unclosed, rest"}},
        {"a,", {"a", ""}},
        {"x\"y", {"x\"y"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        TStringList list;
        list.SetCommaText(c.text);
        EXPECT_EQ(Entries(list), c.entries);
    }
}

TEST(StringListDelimitedText, UsesDelimiterAndQuoteCharWhileCommaTextKeepsThem)
{
    TStringList list;
    list.SetDelimiter(';');
    list.SetQuoteChar('\'');
    list.Add("a;b");
    list.Add("it's");
    list.Add("c,d");
    // Quoting follows the characters in force: the semicolon and the apostrophe force quotes here
    // while "c,d" stays bare. In the comma text below it is the other way round.
    EXPECT_EQ(list.GetDelimitedText(), "'a;b';'it''s';c,d");
    EXPECT_EQ(list.GetCommaText(), "a;b,it's,\"c,d\"");
    EXPECT_EQ(list.GetDelimiter(), ';');  // restored after the comma text
    EXPECT_EQ(list.GetQuoteChar(), '\'');

    TStringList back;
    back.SetDelimiter(';');
    back.SetQuoteChar('\'');
    back.SetDelimitedText("'a;b';'it''s';c,d");
    EXPECT_EQ(Entries(back), (Lines{"a;b", "it's", "c,d"}));

    back.SetCommaText("x,y");
    EXPECT_EQ(back.GetDelimiter(), ',');  // writing comma text leaves the comma set
}

TEST(StringListNames, ValuesFindNamesWithoutRegardToCase)
{
    TStringList list;
    list.Add("key=v");
    list.Add("plain");
    list.Add("Other=1=2");
    EXPECT_EQ(list.Values("KEY"), "v");
    // The name ends at the first separator, so "Other=1=2" has the value "1=2".
    EXPECT_EQ(list.Values("other"), "1=2");
    EXPECT_EQ(list.Names(1), "");
    EXPECT_EQ(list.ValueFromIndex(1), "");  // no separator: no value
    EXPECT_EQ(list.ValueFromIndex(2), "1=2");
    EXPECT_EQ(list.IndexOfName("plain"), -1);

    // The whole entry is rewritten, so the name takes the spelling passed in: "key=v" becomes
    // "Key=w".
    list.SetValue("Key", "w");
    EXPECT_EQ(list[0], "Key=w");
    list.SetValue("new", "n");
    EXPECT_EQ(list[3], "new=n");
    // An empty value deletes the entry. Four entries become three and the rest move down, which is
    // why index 1 below is "Other".
    list.SetValue("KEY", "");
    EXPECT_EQ(list.IndexOfName("key"), -1);
    EXPECT_EQ(list.Count(), 3);
    list.SetValueFromIndex(1, "z");
    EXPECT_EQ(list[1], "Other=z");
    // Index -1 appends an entry with an empty name.
    list.SetValueFromIndex(-1, "loose");
    EXPECT_EQ(list[3], "=loose");

    list.SetNameValueSeparator(':');
    list.Add("a:b");
    EXPECT_EQ(list.Values("A"), "b");
}

TEST(StringListNames, ValuesOnASortedListKeepItSorted)
{
    TStringList list;
    list.SetSorted(true);
    list.SetValue("m", "1");
    list.SetValue("c", "2");
    // Put is refused on a sorted list, yet SetValue must still be able to replace "m=1", leaving a
    // single "m" entry.
    list.SetValue("m", "0");
    list.SetValue("a", "3");
    EXPECT_EQ(Entries(list), (Lines{"a=3", "c=2", "m=0"}));
}

TEST(StringListEvents, AnUpdateFiresOnChangingAndOnChangeOnce)
{
    TStringList list;
    std::vector<AnsiString> events;
    list.OnChanging = [&](TObject* sender) {
        EXPECT_EQ(sender, &list);
        events.push_back("changing");
    };
    // Recording Count at the moment of the call shows that OnChange comes after the change is
    // done.
    list.OnChange = [&](TObject*) { events.push_back("change " + IntToStr(list.Count())); };

    list.Add("a");
    EXPECT_EQ(events, (Lines{"changing", "change 1"}));

    events.clear();
    list.BeginUpdate();
    list.Add("b");
    list.BeginUpdate();
    list.Add("c");
    list.Delete(0);
    // This closes only the inner update, so OnChange must still wait. The outer EndUpdate reports
    // once, with 1 + 2 - 1 = 2 entries.
    list.EndUpdate();
    EXPECT_TRUE(events == Lines{"changing"});
    list.EndUpdate();
    EXPECT_EQ(events, (Lines{"changing", "change 2"}));

    events.clear();
    list.SetText("x\ny\nz");
    EXPECT_EQ(events, (Lines{"changing", "change 3"}));
}

TEST(StringList, CustomSortAndMoveCarryObjects)
{
    TObject one, two, three;
    TStringList list;
    list.AddObject("10", &one);
    list.AddObject("2", &two);
    list.AddObject("33", &three);
    // The callback receives indexes, not strings, and has to read the entries itself. Comparing as
    // numbers gives 2, 10, 33, where text order would put "10" first.
    list.CustomSort([](TStringList* l, int a, int b) { return StrToInt(l->Get(a)) - StrToInt(l->Get(b)); });
    EXPECT_EQ(Entries(list), (Lines{"2", "10", "33"}));
    EXPECT_EQ(list.Objects(0), &two);
    EXPECT_EQ(list.IndexOfObject(&three), 2);

    // Move takes the entry out and shifts those between, while Exchange below swaps two places.
    // Both must carry the object along with its string.
    list.Move(2, 0);
    EXPECT_EQ(Entries(list), (Lines{"33", "2", "10"}));
    EXPECT_EQ(list.Objects(0), &three);
    list.Exchange(0, 2);
    EXPECT_EQ(list.Objects(2), &three);

    // A comparison that never says "equal" must not run the sort off the list.
    TStringList many;
    for (int i = 0; i < 50; ++i)
        many.Add(IntToStr(i % 7));
    many.CustomSort([](TStringList*, int, int) { return -1; });
    EXPECT_EQ(many.Count(), 50);
}

TEST(StringList, AssignCopiesEntriesObjectsAndSeparatorsAndEqualsIsCaseSensitive)
{
    TObject marker;
    TStringList source;
    source.SetDelimiter(';');
    source.AddObject("A", &marker);
    source.Add("b");
    TStringList copy;
    copy.Add("old");
    copy.Assign(&source);
    EXPECT_EQ(Entries(copy), (Lines{"A", "b"}));
    EXPECT_EQ(copy.Objects(0), &marker);
    EXPECT_EQ(copy.GetDelimiter(), ';');
    EXPECT_TRUE(copy.Equals(&source));
    // The entries now differ only in case: Equals notices, while IndexOf still finds "a" when
    // asked for "A".
    copy.Put(0, "a");
    EXPECT_FALSE(copy.Equals(&source));
    EXPECT_EQ(copy.IndexOf("A"), 0);
}

TEST(StringList, CapacityGrowsInStepsAndRefusesToDropEntries)
{
    TStringList list;
    std::vector<int> capacities;
    for (int i = 0; i < 80; ++i) {
        list.Add("x");
        if (capacities.empty() || capacities.back() != list.GetCapacity())
            capacities.push_back(list.GetCapacity());
    }
    // The steps are 4 up to 12, then 16 up to 76, then a quarter of the capacity: 76 + 19 = 95.
    // Eighty entries are just enough to show the last kind of step.
    EXPECT_EQ(capacities, (std::vector<int>{4, 8, 12, 28, 44, 60, 76, 95}));
    // A capacity below Count is refused instead of cutting entries off.
    EXPECT_THROW(list.SetCapacity(10), EStringListError);
    EXPECT_EQ(list.Count(), 80);
}
