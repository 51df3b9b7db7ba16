// BOM-aware wide lists, the sorted list, the 8-bit view, streams, synced texts and text builders.
#include "controls/unicode/Uktclasses.h"
#include "controls/unicode/Uktsysutils.h"
#include "controls/unicode/Uktwindows.h"
#include "controls/unicode/tests/UktTestSupport.h"

#include <gtest/gtest.h>

#include <limits>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <vector>

namespace {

using TEntries = std::vector<WideString>;

// Copies the entries in list order, so one comparison checks count, order and repeated entries
// together.
TEntries Entries(const Uktwidestrings::TWideStrings& list)
{
    TEntries result;
    for (int i = 0; i < list.GetCount(); ++i)
        result.push_back(list.Get(i));
    return result;
}

// Runs the action and gives the message of an E it throws. Another exception type is not caught
// here and fails the test, and no exception at all gives "(no error)", which matches none of the
// expected texts.
template <typename E>
AnsiString MessageOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const E& e) {
        return e.Message();
    }
    return "(no error)";
}

// A stream that announces more bytes than it holds, as a pipe or a file cut short while being read.
class TShortStream : public TStringStream {
public:
    TShortStream(const AnsiString& bytes, Int64 missing) : TStringStream(bytes), FMissing(missing) {}
    // The announced size is the real one plus FMissing: with two bytes held and six missing,
    // callers are told eight.
    Int64 GetSize() override { return TStringStream::GetSize() + FMissing; }
    int Read(void* buffer, int count) override
    {
        // The base class's size is asked for by name, because the overridden GetSize would count
        // the missing bytes as held. With 10 bytes held, position 4 and a count of 16, the read is
        // cut to 6; the lower bound 0 covers a position beyond the end.
        const Int64 held = TStringStream::GetSize() - GetPosition();
        return TStringStream::Read(buffer, static_cast<int>(std::clamp<Int64>(held, 0, count)));
    }

private:
    Int64 FMissing;
};

} // namespace

TEST(BomLoading, EveryMarkIsDetectedAndDecoded)
{
    // The cases without a complete mark are decoded by the 8-bit code page, so it is fixed here.
    // The two bytes EF BB are one short of the UTF-8 mark and therefore count as text: 1252 turns
    // them into U+00EF and U+00BB.
    TAnsiCodePageScope ansi(1252);
    // The second case has an odd number of bytes: after the mark comes one unit, 0x0041, and the
    // lone 0x42 left over makes no character. In the swapped case the high byte comes first, so 04
    // 16 is U+0416.
    struct Case {
        AnsiString bytes;
        TUktStreamCharSet charSet;
        TEntries lines;
    } cases[] = {
        {Bytes({0xFF, 0xFE, 0x41, 0x00, 0x0D, 0x00, 0x0A, 0x00, 0x42, 0x00}), csUnicode, {u"A", u"B"}},
        {Bytes({0xFF, 0xFE, 0x41, 0x00, 0x42}), csUnicode, {u"A"}},
        {Bytes({0xFE, 0xFF, 0x00, 0x41, 0x04, 0x16}), csUnicodeSwapped, {u"A\u0416"}},
        {Bytes({0xEF, 0xBB, 0xBF, 0x41, 0xC5, 0xBD}), csUtf8, {u"A\u017D"}},
        {Bytes({0x41, 0x42}), csAnsi, {u"AB"}},
        {Bytes({0xEF, 0xBB}), csAnsi, {u"\u00EF\u00BB"}},
        {"", csAnsi, {}},
        // One bad byte in a UTF-8 file costs that byte, not the file.
        {Bytes({0xEF, 0xBB, 0xBF, 0x61, 0xFF, 0x0A, 0x62}), csUtf8, {u"a\uFFFD", u"b"}},
    };
    TScratchFolder folder;
    for (const Case& c : cases) {
        // The trace shows the byte count, which is not unique: two cases have six bytes and two
        // have two.
        SCOPED_TRACE(c.bytes.size());
        TStringStream stream(c.bytes);
        // Detection is checked twice, first on a bare stream and then through the list, which must
        // remember what it found while loading the same bytes from a file.
        EXPECT_EQ(AutoDetectCharacterSet(&stream), c.charSet);
        folder.Write("f.txt", c.bytes);
        TUktStringList list;
        list.LoadFromFile(folder.WidePath("f.txt"));
        EXPECT_EQ(list.GetDetectedFileCharSet(), c.charSet);
        EXPECT_EQ(Entries(list), c.lines);
    }
}

TEST(BomLoading, AShortReadGivesOnlyTheBytesRead)
{
    struct Case {
        AnsiString bytes;
        TEntries lines;
    } cases[] = {
        {Bytes({0xFF, 0xFE, 0x41, 0x00, 0x0D, 0x00, 0x0A, 0x00, 0x42, 0x00}), {u"A", u"B"}},
        {Bytes({0xEF, 0xBB, 0xBF, 0x61, 0x0A, 0x62}), {u"a", u"b"}},
        {"ab", {u"ab"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes.size());
        // Six bytes are announced beyond the end, so "ab" claims eight and delivers two. Text made
        // from the announced size would carry extra characters or lines, and the comparison of
        // entries would show them.
        TShortStream stream(c.bytes, 6);
        TUktStringList list;
        list.LoadFromStream(&stream);
        EXPECT_EQ(Entries(list), c.lines);
    }
    // The raw base reading: two units announced beyond the end add nothing.
    TShortStream raw(Bytes({0x41, 0x00, 0x42, 0x00}), 4);
    TUktStringList list;
    // The qualified call runs the loading of TWideStrings itself. The bytes carry no mark, and 41
    // 00 42 00 are the units of "AB"; the stream announces eight bytes, which would be four units.
    list.Uktwidestrings::TWideStrings::LoadFromStream(&raw);
    EXPECT_EQ(Entries(list), (TEntries{u"AB"}));
}

TEST(BomLoading, SavingAlwaysWritesUtf16WithAMark)
{
    TScratchFolder folder;
    folder.Write("u8.txt", Bytes({0xEF, 0xBB, 0xBF, 0x61}));
    TUktStringList list;
    list.LoadFromFile(folder.WidePath("u8.txt"));
    EXPECT_EQ(list.GetDetectedFileCharSet(), csUtf8);
    // The file is saved over its UTF-8 original. The detected character set is a record of the
    // load and does not choose the format of the save.
    list.SaveToFile(folder.WidePath("u8.txt"));
    // FF FE is the mark and 61 00 the letter. The line break 0D 00 0A 00 was not in the source:
    // the saved text ends its entry with one.
    EXPECT_EQ(folder.Read("u8.txt"), Bytes({0xFF, 0xFE, 0x61, 0x00, 0x0D, 0x00, 0x0A, 0x00}));
}

// Every save of the kit's lists and streams puts a new file in the old one's place whole: another name
// of the old file (a hard link) keeps the old content, as an open reader would.
TEST(BomLoading, SavesReplaceTheFileWhole)
{
    TScratchFolder folder;
    const struct Case {
        const char* What;
        // Each action builds its own list or stream, so the cases share nothing but the folder,
        // and the path is the one thing handed in.
        std::function<void(const WideString&)> Save;
    } cases[] = {
        {"kit list", [](const WideString& f) { TUktStringList l; l.Add(u"new"); l.SaveToFile(f); }},
        {"wide list", [](const WideString& f) { TUktStringList l; l.Add(u"new"); l.Uktwidestrings::TWideStrings::SaveToFile(f); }},
        {"8-bit view", [](const WideString& f) { TUktStringList l; l.Add(u"new"); l.GetAnsiStrings()->SaveToFile(f); }},
        {"8-bit view in UTF-8", [](const WideString& f) { TUktStringList l; l.Add(u"new"); l.GetAnsiStrings()->SaveToFileEx(f, CP_UTF8); }},
        {"memory stream", [](const WideString& f) { TUktMemoryStream m; m.WriteBuffer("new", 3); m.SaveToFile(f); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        folder.Write("list.txt", "old");
        // A link cannot be created under a name that exists, so the one from the previous case
        // goes first. In the first round there is nothing to remove, which is no error.
        std::filesystem::remove(folder.Path("old.txt"));
        // Both names now lead to one file. Writing into it would change what both of them read;
        // putting a new file under list.txt leaves old.txt with "old".
        std::filesystem::create_hard_link(folder.Path("list.txt"), folder.Path("old.txt"));
        c.Save(folder.WidePath("list.txt"));
        // This shows that the save did happen. A save that did nothing would also leave the linked
        // name unchanged and pass the next check.
        EXPECT_NE(folder.Read("list.txt"), "old");
        EXPECT_EQ(folder.Read("old.txt"), "old") << "the file was overwritten in place";
    }
}

TEST(BomLoading, MissingFilesNameTheirAbsolutePath)
{
    TScratchFolder folder;
    TUktStringList list;
    const AnsiString message = MessageOf<EFOpenError>([&] { list.LoadFromFile(folder.WidePath("none.txt")); });
    EXPECT_EQ(message, "Cannot open file " + folder.Path("none.txt"));
    // The folder "no" does not exist, so the file cannot be created, and the error is of the
    // creating kind, not the opening one.
    const AnsiString create = MessageOf<EFCreateError>([&] { list.SaveToFile(folder.WidePath("no/dir/x.txt")); });
    EXPECT_EQ(create, "Cannot create file " + folder.Path("no/dir/x.txt"));
}

TEST(AnsiView, CodePageFilesWithAndWithoutSignature)
{
    TScratchFolder folder;
    TUktStringList list;
    list.Add(u"\u0416a");
    list.GetAnsiStrings()->SaveToFileEx(folder.WidePath("x.txt"), CP_UTF8);
    // D0 96 is U+0416 in UTF-8. The literal is split in two because the letter a is a hexadecimal
    // digit and would otherwise be taken into the escape before it.
    EXPECT_EQ(folder.Read("x.txt"), "\xEF\xBB\xBF\xD0\x96" "a\r\n");
    list.GetAnsiStrings()->LoadFromFileEx(folder.WidePath("x.txt"), CP_UTF8);
    // Loading through the 8-bit view does not strip the signature it wrote: the mark comes back as
    // the first character, U+FEFF, of the first entry.
    EXPECT_EQ(Entries(list), (TEntries{u"\uFEFF\u0416a"}));
    list.GetAnsiStrings()->SaveToFileEx(folder.WidePath("y.txt"), 1251);
    // The byte-order mark read back as text is no character of 1251: it is written as "?", not dropped.
    EXPECT_EQ(folder.Read("y.txt"), "?\xC6" "a\r\n");

    // The calls above name their code page; the conversions from here on depend on the current
    // one, so it is fixed as 1252, where E9 is U+00E9.
    TAnsiCodePageScope ansi(1252);
    TStringList narrow;
    narrow.Add("\xE9t\xE9");
    list.SetAnsiStrings(&narrow);
    EXPECT_EQ(Entries(list), (TEntries{u"\u00E9t\u00E9"}));
    list.Put(0, u"\u0416");
    // The list holds U+0416, but the view converts on the way out, and 1252 has no such letter.
    EXPECT_EQ(list.GetAnsiStrings()->Get(0), "?");
}

TEST(SortedList, DuplicatesAreIgnoredAcceptedOrRefused)
{
    TUktStringList ignore;
    ignore.SetSorted(true);
    // The duplicates setting is left at its default here, which the checks show to be the ignoring
    // one.
    EXPECT_EQ(ignore.Add(u"b"), 0);
    EXPECT_EQ(ignore.Add(u"a"), 0);
    // "B" equals "b" while case is ignored, so nothing is added and the result is the index of the
    // entry already there: 1, since "a" moved "b" up from 0.
    EXPECT_EQ(ignore.Add(u"B"), 1);
    EXPECT_EQ(Entries(ignore), (TEntries{u"a", u"b"}));

    TUktStringList accept;
    accept.SetSorted(true);
    accept.SetDuplicates(dupAccept);
    for (const char16_t* s : {u"b", u"a", u"B"})
        accept.Add(s);
    // A duplicate goes in ahead of the entry it equals, so "B" stands before the "b" that was
    // added first.
    EXPECT_EQ(Entries(accept), (TEntries{u"a", u"B", u"b"}));
    int index = -1;
    // Find may hit "B" or "b", which are equal here; the index it reports is 1, the first of the
    // two.
    EXPECT_TRUE(accept.Find(u"b", index));
    EXPECT_EQ(index, 1);
    TUktStringList acceptMore;
    acceptMore.SetSorted(true);
    acceptMore.SetDuplicates(dupAccept);
    for (const char16_t* s : {u"b", u"a", u"B", u"b", u"A"})
        acceptMore.Add(s);
    // From a, B, b the second "b" goes in at 1, ahead of its equals, and "A" at 0, ahead of "a".
    EXPECT_EQ(Entries(acceptMore), (TEntries{u"A", u"a", u"b", u"B", u"b"}));

    TUktStringList refuse;
    refuse.SetSorted(true);
    refuse.SetDuplicates(dupError);
    refuse.Add(u"x");
    // "X" and "x" are duplicates because case is ignored by default. The count checked next shows
    // that the refusal comes before the entry is stored.
    EXPECT_EQ(MessageOf<EStringListError>([&] { refuse.Add(u"X"); }), "String list does not allow duplicates");
    EXPECT_EQ(refuse.GetCount(), 1);
}

TEST(SortedList, CaseSensitiveOrderIsLinguisticAndAChangeResorts)
{
    TUktStringList list;
    // Duplicates are accepted so that the letters that differ only in case all stay, whichever way
    // they are compared.
    list.SetDuplicates(dupAccept);
    for (const char16_t* s : {u"b", u"a", u"B", u"A"})
        list.Add(s);
    list.SetCaseSensitive(true);
    list.SetSorted(true);
    // Plain code unit order would give A, B, a, b. The linguistic order keeps the two forms of a
    // letter together, the small one first.
    EXPECT_EQ(Entries(list), (TEntries{u"a", u"A", u"b", u"B"}));
    EXPECT_EQ(list.IndexOf(u"B"), 3);
    list.SetCaseSensitive(false);
    // With case ignored "b" and "B" are equal and may stand in either order, at 2 or 3; both halve
    // to 1. A result of -1 would halve to 0 and fail.
    EXPECT_EQ(list.IndexOf(u"B") / 2, 1);
}

TEST(SortedList, NameLookupAndRefusedOperations)
{
    TUktStringList list;
    list.SetSorted(true);
    list.Add(u"keyboard=2");
    list.Add(u"key=1");
    // The name is compared as a whole up to the equals sign. Neither "keyboard=2", which begins
    // with "key", nor the partial name "ke" may match.
    EXPECT_EQ(list.IndexOfName(u"key"), list.IndexOf(u"key=1"));
    EXPECT_EQ(list.IndexOfName(u"ke"), -1);
    // A sorted list decides positions itself, so writing at an index and inserting at one are
    // refused, even where the index is valid.
    EXPECT_EQ(MessageOf<EStringListError>([&] { list.Put(0, u"x"); }), "Operation not allowed on sorted list");
    EXPECT_EQ(MessageOf<EStringListError>([&] { list.Insert(0, u"x"); }), "Operation not allowed on sorted list");
    EXPECT_EQ(MessageOf<EStringListError>([&] { list.Get(5); }), "List index out of bounds (5)");
    // Of the two indexes the error names the bad one, 9, and not the valid 0.
    EXPECT_EQ(MessageOf<EStringListError>([&] { list.Exchange(0, 9); }), "List index out of bounds (9)");
    EXPECT_EQ(MessageOf<EStringListError>([&] { list.Delete(-1); }), "List index out of bounds (-1)");
}

TEST(StringList, AMoveThatCannotBeDoneLosesNoEntry)
{
    TUktStringList list;
    list.SetTextStr(u"a\nb\nc");
    // The target must be the index of an existing entry, 0 to 2, so 3, the count itself, is
    // already out of range. The two integer limits would overflow if the check did arithmetic on
    // them.
    for (int target : {-1, 3, INT_MAX, INT_MIN}) {
        EXPECT_EQ(MessageOf<EStringListError>([&] { list.Move(0, target); }),
                  "List index out of bounds (" + std::to_string(target) + ")");
        // The whole text is compared after each refusal, because a move that took the entry out
        // before checking its target would leave two lines.
        EXPECT_EQ(list.GetTextStr(), u"a\r\nb\r\nc\r\n") << target;
    }
    list.SetSorted(true);
    EXPECT_EQ(MessageOf<EStringListError>([&] { list.Move(0, 2); }), "Operation not allowed on sorted list");
    EXPECT_EQ(list.GetTextStr(), u"a\r\nb\r\nc\r\n");
    list.SetSorted(false);
    list.Move(0, 2);
    // The target is the final position of the entry: "a" moved to 2 stands last, and the others
    // close up.
    EXPECT_EQ(list.GetTextStr(), u"b\r\nc\r\na\r\n");
}

TEST(StringList, CapacityGrowsInTheListsStepsAndNeverBelowTheCount)
{
    TUktStringList list;
    std::vector<int> capacities;
    for (int i = 0; i < 100; ++i) {
        list.Insert(list.GetCount(), u"x");
        // A capacity is noted when it differs from the last one noted. The test for an empty
        // vector comes first, since back() needs an element.
        if (capacities.empty() || capacities.back() != list.GetCapacity())
            capacities.push_back(list.GetCapacity());
    }
    // The steps are 4 up to 12, then 16 up to 76, then a quarter of the capacity rounded down: 76
    // + 19 = 95 and 95 + 23 = 118.
    EXPECT_EQ(capacities, (std::vector<int>{4, 8, 12, 28, 44, 60, 76, 95, 118}));
    // With 100 entries a capacity of 10 would cut some off, so it is refused and the count stays.
    EXPECT_EQ(MessageOf<EStringListError>([&] { list.SetCapacity(10); }), "List capacity out of bounds (10)");
    EXPECT_EQ(list.GetCount(), 100);
}

TEST(StringList, NotificationsFireOncePerUpdate)
{
    // The counters live outside the inner block, so they can still be read after the list is
    // destroyed.
    int changing = 0;
    int changed = 0;
    {
        TUktStringList list;
        list.OnChanging = [&](TObject*) { ++changing; };
        list.OnChange = [&](TObject*) { ++changed; };
        list.BeginUpdate();
        list.Add(u"a");
        list.Add(u"b");
        list.Add(u"c");
        list.EndUpdate();
        EXPECT_EQ(changing, 1);
        EXPECT_EQ(changed, 1);
        list.Add(u"d");
        list.Delete(0);
        // Outside an update each change reports for itself: one for the three additions together,
        // one for "d" and one for the deletion.
        EXPECT_EQ(changed, 3);
        list.Clear();
        EXPECT_EQ(changed, 4);
        list.Clear();
        // Clearing an empty list changes nothing and so reports nothing.
        EXPECT_EQ(changed, 4);
        // The list is left with an entry, so its destruction has something to release and could
        // report it.
        list.Add(u"e");
    }
    EXPECT_EQ(changed, 5); // destroying fires nothing
}

TEST(StringList, SortingAnUnsortedListKeepsObjectsWithTheirStrings)
{
    TUktStringList list;
    TObject one, two, three;
    list.AddObject(u"c", &three);
    list.AddObject(u"a", &one);
    list.AddObject(u"b", &two);
    list.Sort();
    EXPECT_EQ(Entries(list), (TEntries{u"a", u"b", u"c"}));
    // Objects are compared by address: sorting and moving must carry the pointer along with its
    // string.
    EXPECT_EQ(list.GetObject(0), &one);
    EXPECT_EQ(list.GetObject(2), &three);
    list.Move(0, 2);
    EXPECT_EQ(Entries(list), (TEntries{u"b", u"c", u"a"}));
    EXPECT_EQ(list.GetObject(2), &one);
}

// An order made to be the worst for the sort: the items' values are fixed only when a comparison needs them, each
// one below those fixed before and above those still open, so that the item the others are compared against
// comes out the largest of its range (the classic adversary of a quicksort, turned round). The deepest frame a
// comparison runs in shows how far the sort nested.
struct TSortAdversary {
    // Start of the item array. An object's distance from it is the item's number, which stays the
    // same while the sort moves entries about.
    const TObject* First = nullptr;
    std::vector<int> Values;
    // The mark in Values for an item not yet decided. It lies below the values handed out, so an
    // open item compares as smaller than a fixed one.
    int Open = 0;
    // The next value to hand out, counted down. An earlier answer therefore stays true: what was
    // open then gets a smaller value later.
    int Fixed = 0;
    // Number of the item last seen open in a comparison, probably the one the sort compares others
    // against; -1 until there is one.
    int Candidate = -1;
    // Lowest frame address seen, for a stack that grows downwards. It starts at the maximum, so
    // the first comparison replaces it.
    std::uintptr_t Deepest = UINTPTR_MAX;
};
// The comparison function receives nothing but the list and two indexes, so it finds its state
// through this pointer, which must be set before the sort starts.
TSortAdversary* Adversary = nullptr;

int AdversaryCompare(TUktStringList* list, int index1, int index2)
{
    Adversary->Deepest = std::min(Adversary->Deepest, reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0)));
    std::vector<int>& values = Adversary->Values;
    const auto x = static_cast<size_t>(list->GetObject(index1) - Adversary->First);
    const auto y = static_cast<size_t>(list->GetObject(index2) - Adversary->First);
    // Two open items cannot be told apart, so one gets a value now. Comparing 0 with 7 first fixes
    // 7 at 3999 and makes 0 the candidate; comparing 0 with 9 next fixes 0 at 3998, and 9 becomes
    // the candidate.
    if (values[x] == Adversary->Open && values[y] == Adversary->Open)
        values[static_cast<int>(x) == Adversary->Candidate ? x : y] = Adversary->Fixed--;
    if (values[x] == Adversary->Open)
        Adversary->Candidate = static_cast<int>(x);
    else if (values[y] == Adversary->Open)
        Adversary->Candidate = static_cast<int>(y);
    return values[x] < values[y] ? -1 : values[x] > values[y] ? 1 : 0;
}

TEST(StringList, TheWorstOrderForTheSortNestsNoDeeperThanTheLogarithmOfTheCount)
{
    constexpr int count = 4000;
    std::vector<TObject> items(count);
    TSortAdversary adversary;
    adversary.First = items.data();
    adversary.Open = -1;
    adversary.Fixed = count - 1;
    // All items start open, and Fixed starts at 3999, the largest of the 4000 values.
    adversary.Values.assign(count, -1);
    Adversary = &adversary;
    TUktStringList list;
    // The strings are all the same; what tells the entries apart is the object, which is all the
    // comparison looks at.
    for (TObject& item : items)
        list.AddObject(u"x", &item);
    // Frame of the test itself. The frames of the sort lie below it, so the difference to the
    // deepest comparison is the stack the sort used.
    const auto top = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
    list.CustomSort(&AdversaryCompare);
    Adversary = nullptr;
    // A dozen nested sorts take a few kilobytes; a nesting as deep as the count would take hundreds.
    EXPECT_LT(top - adversary.Deepest, 64u * 1024u);
    // Keeping the nesting shallow must not cost the order, so the result is checked against the
    // values the comparisons settled on.
    for (int i = 1; i < count; ++i) {
        const auto before = static_cast<size_t>(list.GetObject(i - 1) - items.data());
        const auto here = static_cast<size_t>(list.GetObject(i) - items.data());
        ASSERT_LE(adversary.Values[before], adversary.Values[here]) << i;
    }
}

TEST(BufferedStreamReader, ReadsInOrderAndAfterSeeks)
{
    TStringStream source("0123456789");
    TBufferedStreamReader reader(&source, 4);
    char buffer[16] = {};
    EXPECT_EQ(reader.Read(buffer, 3), 3);
    EXPECT_EQ(std::string(buffer, 3), "012");
    // The bytes at 3 to 8 cross the 4-byte boundaries at 4 and 8, so this one read needs more than
    // one filling of the buffer.
    EXPECT_EQ(reader.Read(buffer, 6), 6);
    EXPECT_EQ(std::string(buffer, 6), "345678");
    EXPECT_EQ(reader.Read(buffer, 5), 1);
    EXPECT_EQ(buffer[0], '9');
    // After a seek the bytes come from the reader's own position, not the wrapped stream's.
    reader.Seek(1, soBeginning);
    EXPECT_EQ(reader.Read(buffer, 2), 2);
    EXPECT_EQ(std::string(buffer, 2), "12");
    reader.Seek(6, soBeginning);
    EXPECT_EQ(reader.Read(buffer, 3), 3);
    EXPECT_EQ(std::string(buffer, 3), "678");
    // The read before ended at 9, so three back is 6.
    reader.Seek(-3, soCurrent);
    EXPECT_EQ(reader.Read(buffer, 1), 1);
    EXPECT_EQ(buffer[0], '6');
    // A position before the start is accepted by the seek; it is the read that then gives nothing.
    reader.Seek(-1, soBeginning);
    EXPECT_EQ(reader.Read(buffer, 1), 0);
    EXPECT_EQ(MessageOf<EUktInternalError>([&] { reader.Write("x", 1); }), "Internal Error: class can not write.");
}

TEST(BufferedStreamReader, PositionsAtTheIntegerLimitsAndAStreamThatShrankGiveOnlyRealBytes)
{
    TStringStream source("0123456789");
    TBufferedStreamReader reader(&source, 16);
    char buffer[16] = {};
    // Seeks do not clamp, but they never overflow: far positions stay far, and read nothing.
    const Int64 far = std::numeric_limits<Int64>::max();
    const Int64 near = std::numeric_limits<Int64>::min();
    // The rows share one reader, so a row that seeks from the current position starts where the
    // row before it ended. From the end, the minimum gives minimum + 10; adding the minimum again
    // would overflow and stays at the minimum.
    const struct {
        Int64 offset;
        TSeekOrigin origin;
        Int64 position;
    } seeks[] = {{far, soBeginning, far}, {far, soCurrent, far}, {far, soEnd, far}, {near, soBeginning, near},
                 {near, soCurrent, near}, {near, soEnd, near + 10}, {near, soCurrent, near}};
    for (const auto& seek : seeks) {
        EXPECT_EQ(reader.Seek(seek.offset, seek.origin), seek.position);
        EXPECT_EQ(reader.Read(buffer, 4), 0);
    }
    // The far positions leave nothing behind: back at 8, the last two of the ten bytes are read.
    reader.Seek(8, soBeginning);
    EXPECT_EQ(reader.Read(buffer, 16), 2);
    EXPECT_EQ(std::string(buffer, 2), "89");
    // The wrapped stream lost half its bytes after the reader took its size: the reader gives the
    // five that are there, never bytes of an earlier fill or of an empty buffer.
    TStringStream shrinking("0123456789");
    TBufferedStreamReader late(&shrinking, 16);
    shrinking.SetSize(5);
    EXPECT_EQ(late.Read(buffer, 10), 5);
    EXPECT_EQ(std::string(buffer, 5), "01234");
    EXPECT_EQ(late.Read(buffer, 10), 0);
}

TEST(WideStringList, AStreamBeyondWhatOneReadTakesIsRefusedBeforeAnythingIsAllocated)
{
    // A stream that claims more bytes than a read can take: the list refuses it and stays as it was.
    struct THugeStream : TStream {
        int Read(void*, int) override { return 0; }
        int Write(const void*, int count) override { return count; }
        Int64 Seek(Int64, TSeekOrigin) override { return 0; }
        // The size is the largest a 64-bit integer holds, more than the int count of one read can
        // express.
        Int64 GetSize() override { return std::numeric_limits<Int64>::max(); }
    } huge;
    TUktStringList list;
    list.Add(u"kept");
    // Three ways in are tried: plain loading, loading with the mark handling named, and the 8-bit
    // view, which fills the same list. None of them may clear "kept" before refusing.
    EXPECT_THROW(list.LoadFromStream(&huge), EReadError);
    EXPECT_THROW(list.LoadFromStream_BOM(&huge, false), EReadError);
    EXPECT_THROW(list.GetAnsiStrings()->LoadFromStreamEx(&huge, CP_UTF8), EReadError);
    ASSERT_EQ(list.GetCount(), 1);
    EXPECT_EQ(list.Get(0), u"kept");
}

TEST(ResourceStream, RegisteredBytesReadOnly)
{
    UktRegisterResource(0, u"LOGO", u"#10", {1, 2, 3});
    // The type is given as the number 10 in place of a pointer and finds the resource registered
    // as "#10". The name is found although its case differs.
    TUktResourceStream stream(0, u"logo", reinterpret_cast<const WideChar*>(std::uintptr_t(10)));
    EXPECT_EQ(stream.GetSize(), 3);
    EXPECT_EQ(MessageOf<EStreamError>([&] { stream.Write("x", 1); }), "Can't write to a read-only resource stream");
    EXPECT_EQ(MessageOf<EResNotFound>([&] { TUktResourceStream(0, u"NONE", u"RCDATA"); }), "Resource NONE not found");
}

TEST(SyncedWideString, EightBitChangesWinAndEqualConversionsStillReachTheSetter)
{
    TAnsiCodePageScope ansi(1252);
    WideString field = u"\u03A9";
    // Omega becomes "?" in 1252, so the 8-bit text still agrees with the wide one, and the wide
    // one is kept.
    EXPECT_EQ(GetSyncedWideString(field, "?"), u"\u03A9");
    // "X" is not what the field converts to, so the 8-bit side was changed: its text is returned
    // and also stored in the field.
    EXPECT_EQ(GetSyncedWideString(field, "X"), u"X");
    EXPECT_EQ(field, u"X");

    WideString wide;
    AnsiString narrow;
    std::vector<AnsiString> calls;
    // Stands for a property's setter: it records each call and stores the value.
    auto setter = [&](const AnsiString& value) {
        calls.push_back(value);
        narrow = value;
    };
    SetSyncedWideString(u"\u03A9", wide, narrow, setter);
    EXPECT_EQ(calls, (std::vector<AnsiString>{"?"}));
    calls.clear();
    SetSyncedWideString(u"\u03A8", wide, narrow, setter);
    // Psi converts to the same "?" that is already stored. The empty text goes first, so a setter
    // that ignores equal values still sees a change.
    EXPECT_EQ(calls, (std::vector<AnsiString>{"", "?"}));
    calls.clear();
    // The same wide text again is no change, and the setter is not called.
    SetSyncedWideString(u"\u03A8", wide, narrow, setter);
    EXPECT_TRUE(calls.empty());
}

TEST(TextBuilders, GrowInTheirStepsAndStopAtAZeroCharacter)
{
    TBufferedWideString wide;
    // One character more than 32, which brings the buffer to 64.
    for (int i = 0; i < 33; ++i)
        wide.AddChar(u'a');
    EXPECT_EQ(wide.BufferLength(), 64);
    EXPECT_EQ(wide.Value(), WideString(33, u'a'));
    wide.AddChar(0);
    wide.AddString(u"tail");
    // The zero and the tail are added, but the value ends at the first zero, after the 33 letters.
    EXPECT_EQ(wide.Value().size(), 33u);
    wide.Clear();
    EXPECT_EQ(wide.Value(), u"");
    // Clear empties the text and keeps the buffer for the next use.
    EXPECT_EQ(wide.BufferLength(), 64);

    TBufferedAnsiString narrow;
    narrow.AddString("abc");
    EXPECT_EQ(narrow.BufferLength(), 8);
    // Eleven bytes are handed over: seven letters, the zero and three more. The value ends at the
    // zero, with 3 + 7 = 10 characters.
    narrow.AddBuffer("defghij\0xyz", 11);
    EXPECT_EQ(narrow.Value(), "abcdefghij");
    // No buffer adds nothing, as an empty one does.
    narrow.AddBuffer(nullptr, 5);
    EXPECT_EQ(narrow.Value(), "abcdefghij");
    wide.AddBuffer(nullptr, 5);
    EXPECT_EQ(wide.Value(), u"");
}

TEST(ComponentHelpers, OrderedByComponentAndGoneWithIt)
{
    TList empty;
    int index = -1;
    EXPECT_FALSE(FindSortedListByTarget(&empty, [](void*, void*) { return 0; }, nullptr, index));
    // Nothing is found in an empty list, and the index is then 0, the place where an entry would
    // go in.
    EXPECT_EQ(index, 0);

    TWideComponentHelperList helpers;
    auto* first = new TComponent(nullptr);
    auto* second = new TComponent(nullptr);
    // The helpers are not kept here: the constructor enters them in the list. The second component
    // goes first, so the lookups cannot rely on the order of creation.
    new TWideComponentHelper(second, &helpers);
    new TWideComponentHelper(first, &helpers);
    EXPECT_EQ(helpers.GetCount(), 2);
    EXPECT_EQ(FindWideComponentHelper(&helpers, first)->Component(), first);
    EXPECT_EQ(FindWideComponentHelper(&helpers, second)->Component(), second);
    // Deleting a component takes its helper out of the list; the other one must still be found
    // afterwards.
    delete first;
    EXPECT_EQ(helpers.GetCount(), 1);
    EXPECT_EQ(FindWideComponentHelper(&helpers, second)->Component(), second);
    delete second;
    EXPECT_EQ(helpers.GetCount(), 0);
    EXPECT_THROW(TWideComponentHelper(nullptr), EUktInternalError);
    EXPECT_FALSE(ClassIsRegistered(TGUID()));
}
