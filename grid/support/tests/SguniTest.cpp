// The grid's wide-string list and its component stream, wide-string routines, locale comparison and
// key packing.
#include "grid/support/Sguni.h"

#include "framework/core/Filer.h"
#include "grid/support/tests/GridSupportTestUtil.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <vector>

namespace {

// The smallest storage a list needs; also records update-state changes.
class TWideStringArray : public Sguni::TWideStrings {
public:
    // at() checks the index: a negative one turns into a huge size_t and throws std::out_of_range
    // instead of reading outside the vector.
    WideString Get(int index) const override { return FItems.at(static_cast<size_t>(index)).first; }
    int GetCount() const override { return static_cast<int>(FItems.size()); }
    TObject* GetObject(int index) const override { return FItems.at(static_cast<size_t>(index)).second; }
    void PutObject(int index, TObject* object) override { FItems.at(static_cast<size_t>(index)).second = object; }
    void Clear() override { FItems.clear(); }
    void Delete(int index) override { FItems.erase(FItems.begin() + index); }
    void Insert(int index, const WideString& s) override { FItems.insert(FItems.begin() + index, {s, nullptr}); }

    std::vector<WideString> Items() const
    {
        std::vector<WideString> items;
        for (const auto& item : FItems)
            items.push_back(item.first);
        return items;
    }
    // One entry for each SetUpdateState call, in order, so {true, false} means exactly one bracket
    // was opened and closed.
    std::vector<bool> UpdateStates;

protected:
    void SetUpdateState(bool updating) override { UpdateStates.push_back(updating); }

private:
    std::vector<std::pair<WideString, TObject*>> FItems;
};

using TItems = std::vector<WideString>;

TItems FromText(const WideString& text)
{
    TWideStringArray list;
    list.SetTextStr(text);
    return list.Items();
}

TItems FromCommaText(const WideString& text)
{
    TWideStringArray list;
    list.SetCommaText(text);
    return list.Items();
}

WideString CommaTextOf(const TItems& items)
{
    TWideStringArray list;
    for (const WideString& item : items)
        list.Add(item);
    return list.GetCommaText();
}

}  // namespace

TEST(GridWideStrings, LinesSplitAtEveryBreak)
{
    // "\r\n" is one break but "\n\r" is two, hence its two empty items. A break ends a line
    // without starting another: "a\r\n" gives one item, "a\r\n\r\n" gives "a" and an empty one.
    struct Case { WideString text; TItems items; } cases[] = {
        {u"a\r\nb", {u"a", u"b"}},   {u"a\r\n", {u"a"}},         {u"a\r\n\r\n", {u"a", u""}},
        {u"\n\r", {u"", u""}},       {u"a\rb", {u"a", u"b"}},    {u"a\x0B" u"b", {u"a", u"b"}},
        {u"a\u2028b", {u"a", u"b"}}, {u"a\u2029b\x0C" u"c", {u"a", u"b", u"c"}}, {u"", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FromText(c.text), c.items) << Visible(WideToUtf8(c.text));

    TWideStringArray list;
    list.SetTextStr(u"a\r\nb");
    // A line break follows every item, the last included, so the four characters set come back as
    // six.
    EXPECT_EQ(list.GetTextStr(), u"a\r\nb\r\n");
    WideChar* buffer = list.GetText();
    EXPECT_EQ(WideString(buffer), u"a\r\nb\r\n");
    UniStrDispose(buffer);
    // This Clear only empties the vector and records no update state, so the pair checked below
    // comes from SetTextStr alone.
    list.Clear();
    EXPECT_EQ(list.GetTextStr(), u"");
    // One update bracket around the whole replacement.
    EXPECT_EQ(list.UpdateStates, (std::vector<bool>{true, false}));
}

TEST(GridWideStrings, CommaText)
{
    // A lone empty item is written as a pair of quotes to tell it from an empty list, which gives
    // empty text. Between other items an empty one needs no quotes: a,,b. A space, comma or quote
    // forces quoting, and an inner quote is doubled.
    struct Write { TItems items; WideString text; } writes[] = {
        {{u""}, u"\"\""},  {{u"a b", u"c"}, u"\"a b\",c"}, {{u"x\"y"}, u"\"x\"\"y\""},
        {{u"a", u"", u"b"}, u"a,,b"}, {{}, u""}, {{u"a,b"}, u"\"a,b\""}, {{u"žar"}, u"žar"},
    };
    for (const Write& w : writes)
        EXPECT_EQ(CommaTextOf(w.items), w.text) << Visible(WideToUtf8(w.text));

    // Reading takes a space as a separator like the comma and skips spaces around commas. A
    // leading comma yields an empty first item, a trailing one yields nothing, and an unclosed
    // quote runs to the end of the text.
    struct Read { WideString text; TItems items; } reads[] = {
        {u",a", {u"", u"a"}}, {u"a,", {u"a"}}, {u"a b", {u"a", u"b"}}, {u"\"abc", {u"abc"}},
        {u"\"x\"\"y\"", {u"x\"y"}}, {u"  a ,  \"b c\" , d", {u"a", u"b c", u"d"}}, {u"\"\"", {u""}},
    };
    for (const Read& r : reads)
        EXPECT_EQ(FromCommaText(r.text), r.items) << Visible(WideToUtf8(r.text));

    for (const TItems& items : {TItems{u"x\"y"}, TItems{u"a b", u"", u"c"}, TItems{u"1,2", u"\t"}})
        EXPECT_EQ(FromCommaText(CommaTextOf(items)), items);
    // A trailing empty item is written as a trailing comma, which reads back as nothing.
    EXPECT_EQ(FromCommaText(CommaTextOf({u"a", u""})), (TItems{u"a"}));
}

TEST(GridWideStrings, AMoveThatCannotBeDoneLosesNoEntry)
{
    // With three items the valid targets are 0 to 2, so -1 and 3 are the nearest wrong ones. The
    // target has to be checked before the entry is taken out, or the exception would leave the
    // list without "a".
    for (int target : {-1, 3, INT_MAX, INT_MIN}) {
        SCOPED_TRACE(target);
        TWideStringArray list;
        for (const char16_t* item : {u"a", u"b", u"c"})
            list.Add(item);
        EXPECT_THROW(list.Move(0, target), EStringListError);
        EXPECT_EQ(list.Items(), (TItems{u"a", u"b", u"c"}));
    }
    TWideStringArray list;
    for (const char16_t* item : {u"a", u"b", u"c"})
        list.Add(item);
    list.Move(0, 2);
    EXPECT_EQ(list.Items(), (TItems{u"b", u"c", u"a"}));
}

TEST(GridWideStrings, NamesValuesAndSearch)
{
    TWideStringArray list;
    list.Add(u"k=v");
    list.Add(u"x");
    EXPECT_EQ(list.GetName(0), u"k");
    EXPECT_EQ(list.GetName(1), u"");
    EXPECT_EQ(list.IndexOfName(u"K"), 0);
    EXPECT_EQ(list.GetValue(u"k"), u"v");
    // SetValue appends an unknown name as a new item. Below, an empty value removes the item, and
    // a name matched without regard to case replaces the whole item, so "n=1" becomes "N=2".
    list.SetValue(u"n", u"1");
    EXPECT_EQ(list.Items(), (TItems{u"k=v", u"x", u"n=1"}));
    list.SetValue(u"k", u"");
    EXPECT_EQ(list.Items(), (TItems{u"x", u"n=1"}));
    list.SetValue(u"N", u"2");
    EXPECT_EQ(list.Items(), (TItems{u"x", u"N=2"}));

    TWideStringArray lower, upper;
    lower.Add(u"abc");
    upper.Add(u"ABC");
    EXPECT_EQ(lower.IndexOf(u"ABC"), 0);
    EXPECT_EQ(lower.IndexOf(u"abd"), -1);
    // Equals is exact where IndexOf ignores case, so a change of case alone makes two lists
    // differ.
    EXPECT_FALSE(lower.Equals(&upper));
    TWideStringArray same;
    same.Add(u"abc");
    EXPECT_TRUE(lower.Equals(&same));
}

TEST(GridWideStrings, ComparisonFollowsTheListLocale)
{
    TWideStringArray list;
    list.Add(u"Čaša");
    EXPECT_EQ(list.IndexOf(u"čaša"), 0);  // case ignored beyond ASCII
    EXPECT_EQ(list.IndexOf(u"Caša"), -1);  // accents are not
    // The locales differ where their alphabets do: in Czech "ch" is one letter, after "h".
    EXPECT_LT(UniCompareText(u"ch", u"h", 0x0409), 0);
    EXPECT_GT(UniCompareText(u"ch", u"h", 0x0405), 0);
    EXPECT_EQ(UniCompareText(u"ABC", u"abc", 0x0405), 0);
    EXPECT_EQ(UniLocaleCodePage(0x041A), 1250);
    EXPECT_EQ(UniLocaleCodePage(0x0C1A), 1251);
    // The 8-bit road cannot hold a Cyrillic letter in the Western page: both become "?".
    EXPECT_EQ(UniCompareTextWin95(u"ж", u"д", 0x0409), 0);
    // Compared as wide text, the same two letters stay apart; the choice of routine decides
    // whether they count as equal.
    EXPECT_NE(UniCompareTextWinNT(u"ж", u"д", 0x0409), 0);
    list.SetLanguage(0x0405);
    EXPECT_EQ(list.GetLanguage(), 0x0405u);
}

TEST(GridWideStrings, CopyingBetweenWideAndAnsiLists)
{
    TObject marker;
    TWideStringArray source;
    source.AddObject(u"žar", &marker);
    source.Add(u"b");

    TWideStringArray copy;
    copy.Add(u"old");
    copy.Assign(&source);
    EXPECT_EQ(copy.Items(), (TItems{u"žar", u"b"}));
    EXPECT_EQ(copy.GetObject(0), &marker);

    TStringList ansi;
    ansi.Assign(&source);  // through the wide list's AssignTo
    ASSERT_EQ(ansi.GetCount(), 2);
    EXPECT_EQ(ansi.Get(0), "žar");
    EXPECT_EQ(ansi.GetObject(0), &marker);

    TStringList more;
    more.Add("x");
    more.Add("y");
    copy.SetAnsiStrings(&more);
    EXPECT_EQ(copy.Items(), (TItems{u"x", u"y"}));
    TStrings* view = copy.GetAnsiStrings();
    EXPECT_EQ(view->GetCount(), 2);
    view->Add("z");
    EXPECT_EQ(copy.Items(), (TItems{u"x", u"y", u"z"}));
    EXPECT_EQ(view->GetObject(0), nullptr);

    copy.Exchange(0, 2);
    EXPECT_EQ(copy.Items(), (TItems{u"z", u"y", u"x"}));
    copy.Move(0, 2);
    EXPECT_EQ(copy.Items(), (TItems{u"y", u"x", u"z"}));
    copy.Put(1, u"w");
    EXPECT_EQ(copy.Items(), (TItems{u"y", u"w", u"z"}));

    // The list is its own source here. The count of 3 has to be taken before appending, since a
    // loop that read it anew each time would never reach the end.
    copy.AddStrings(&copy);
    EXPECT_EQ(copy.GetCount(), 6);
    EXPECT_THROW(copy.Error("List index out of bounds (%d)", 7), EStringListError);
}

TEST(GridWideStrings, NullTerminatedRoutines)
{
    // Three characters and the terminator take 8 bytes; with the 4-byte size word in front the
    // block has 12, the number read back below.
    WideChar* text = UniStrNew(u"abc");
    EXPECT_EQ(UniStrLen(text), 3);
    EXPECT_EQ(UniStrEnd(text), text + 3);
    EXPECT_EQ(UniStrScan(text, u'b'), text + 1);
    EXPECT_EQ(UniStrScan(text, 0), text + 3);
    EXPECT_EQ(UniStrScan(text, u'z'), nullptr);
    // Copying upwards one by one would overwrite the "b" before it was read and give "aaa".
    UniStrMove(text + 1, text, 2);  // overlapping, forward
    EXPECT_EQ(WideString(text), u"aab");
    // The block's size word stands before the buffer.
    EXPECT_EQ(reinterpret_cast<const std::uint32_t*>(text)[-1], 4u + 2u * 4u);
    UniStrDispose(text);
    EXPECT_EQ(UniStrNew(nullptr), nullptr);
    UniStrDispose(nullptr);
    // A block larger than its 32-bit size word can say is refused, not wrapped to a few bytes.
    for (int count : {INT_MAX, INT_MAX - 1})
        EXPECT_THROW(UniStrAlloc(count), EOutOfMemory) << count;

    EXPECT_EQ(UniQuotedStr(u"it's", u'\''), u"'it''s'");
    const WideString quoted = u"'a''b' rest";
    const WideChar* cursor = quoted.c_str();
    // The cursor is passed by reference and moves past the closing quote, so the text after it can
    // be read next. Without a quote at the cursor the result is empty.
    EXPECT_EQ(UniExtractQuotedStr(cursor, u'\''), u"a'b");
    EXPECT_EQ(WideString(cursor), u" rest");
    EXPECT_EQ(UniExtractQuotedStr(cursor, u'\''), u"");  // not at a quote
    const WideString open = u"'abc";
    cursor = open.c_str();
    EXPECT_EQ(UniExtractQuotedStr(cursor, u'\''), u"abc");
    EXPECT_EQ(*cursor, 0);

    EXPECT_TRUE(UniIsIntResource(reinterpret_cast<const void*>(std::uintptr_t{101})));
    EXPECT_FALSE(UniIsIntResource(quoted.c_str()));
    EXPECT_TRUE(UniIsTextMessage(WM_GETTEXT));
    EXPECT_FALSE(UniIsTextMessage(WM_CHAR));
}

TEST(GridWideStrings, CharactersAboveByteRangePassTheKeyHandlers)
{
    TMessage message;
    message.Msg = WM_CHAR;
    message.WParam = 0x0416;
    UniMakeCharMsgSafe(message);
    // The character moves to the high word and 0xFF takes its place in the low one: 0x0416 becomes
    // 0x041600FF. Restoring while the low word is still 0xFF brings the high word back.
    EXPECT_EQ(message.WParam, 0x041600FFu);
    TMessage restored = message;
    UniRestoreCharMsg(restored);
    EXPECT_EQ(restored.WParam, 0x0416u);

    TMessage replaced = message;
    replaced.WParam = (replaced.WParam & 0xFFFF0000u) | 'A';  // a handler put 'A' in its place
    // The low word is no longer 0xFF, so the handler's character wins and the saved one in the
    // high word is dropped.
    UniRestoreCharMsg(replaced);
    EXPECT_EQ(replaced.WParam, static_cast<WPARAM>('A'));
    TMessage suppressed = message;
    // Only the low word is cleared, as by a handler that sets the key to 0. The restored value
    // must be 0 as a whole, or the saved character would still count as a key.
    suppressed.WParam &= 0xFFFF0000u;
    UniRestoreCharMsg(suppressed);
    EXPECT_EQ(suppressed.WParam, 0u);

    TMessage plain;
    plain.Msg = WM_CHAR;
    plain.WParam = 'x';
    UniMakeCharMsgSafe(plain);
    EXPECT_EQ(plain.WParam, static_cast<WPARAM>('x'));

    TMessage other;
    other.Msg = WM_KEYDOWN;
    EXPECT_THROW(UniMakeCharMsgSafe(other), EAssertionFailed);
}

TEST(GridWideStrings, ItemsGoThroughAComponentStreamAsOneListProperty)
{
    auto streamed = [](Sguni::TWideStrings& list, TPersistent* ancestor) {
        auto stream = std::make_unique<TMemoryStream>();
        TWriter writer(stream.get());
        writer.SetAncestor(ancestor);
        writer.WriteProperties(&list);
        stream->SetPosition(0);
        return stream;
    };
    TWideStringArray list;
    for (const char16_t* item : {u"Bukva", u"Шаржа", u"", u"日本"})
        list.Add(item);
    auto stream = streamed(list, nullptr);
    AnsiString bytes(static_cast<size_t>(stream->GetSize()), '\0');
    stream->ReadBuffer(bytes.data(), static_cast<int>(bytes.size()));
    stream->SetPosition(0);
    // The name's length byte, its eleven letters and the byte that opens the list make 13, so the
    // first item starts at offset 13.
    EXPECT_EQ(bytes.substr(0, 13), AnsiString("\x0BWideStrings\x01"));
    // A plain item goes as 8-bit text, the shortest of the forms.
    EXPECT_EQ(bytes.substr(13, 7), AnsiString("\x06\x05" "Bukva"));

    TWideStringArray back;
    back.Add(u"old");
    TReader reader(stream.get());
    reader.ReadProperties(&back);
    EXPECT_EQ(back.Items(), list.Items());
    EXPECT_EQ(back.UpdateStates, (std::vector<bool>{true, false}));

    // Written only when there is something to write: an empty list, or one equal to its ancestor, writes
    // nothing; one that differs from its ancestor, or whose ancestor is of another kind, writes its items.
    TWideStringArray empty;
    // A single byte is what remains when the property is left out, so a size above 1 means it was
    // written.
    EXPECT_EQ(streamed(empty, nullptr)->GetSize(), 1);
    TWideStringArray same;
    same.Assign(&list);
    EXPECT_EQ(streamed(list, &same)->GetSize(), 1);
    same.Put(1, u"шаржа");
    EXPECT_GT(streamed(list, &same)->GetSize(), 1);
    TStringList other;
    EXPECT_GT(streamed(empty, &other)->GetSize(), 1);

    // 8-bit items come back widened; a stream cut inside the list changes nothing.
    TStringStream ansi(std::string("\x0BWideStrings\x01\x06\x05Hrast\x00\x00", 22));
    TReader ansiReader(&ansi);
    ansiReader.ReadProperties(&back);
    EXPECT_EQ(back.Items(), TItems{u"Hrast"});
    // This stream breaks off in the second item, after "Jasen" was read whole. The old item must
    // survive, so the items read are to be held back until the list is complete.
    TStringStream cut(std::string("\x0BWideStrings\x01\x06\x05Jasen\x12\xFF\xFF\xFF\x7F", 25));
    TReader cutReader(&cut);
    EXPECT_THROW(cutReader.ReadProperties(&back), EReadError);
    EXPECT_EQ(back.Items(), TItems{u"Hrast"});
}
