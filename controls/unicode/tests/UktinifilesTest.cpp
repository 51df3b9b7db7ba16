// Wide INI files: the profile file read and written on every call and the in-memory file.
#include "controls/unicode/Uktinifiles.h"
#include "controls/unicode/tests/UktTestSupport.h"
#include "framework/system/TestClock.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

namespace {

using TEntries = std::vector<WideString>;

// Copies the list into a vector so that one EXPECT_EQ checks the count, the order and the exact
// spelling together, and a mismatch prints both sides.
TEntries Entries(const Uktwidestrings::TWideStrings& list)
{
    TEntries result;
    for (int i = 0; i < list.GetCount(); ++i)
        result.push_back(list.Get(i));
    return result;
}

// Builds the expected bytes of a UTF-16 little-endian file: the mark FF FE, then two bytes per
// unit, so "[S]" becomes FF FE 5B 00 53 00 5D 00. Tests compare it with the raw file, so the mark
// and the line ends count too.
AnsiString Utf16File(const WideString& text) { return Bytes({0xFF, 0xFE}) + WideStringToUCS2(text); }

} // namespace

TEST(ProfileIniFile, AMissingFileReadsAsEmpty)
{
    TScratchFolder folder;
    // The folder exists but the file does not. Reads return the caller's default and the section
    // list comes back empty; no exception is expected.
    TUktIniFile ini(folder.WidePath("missing.ini"));
    EXPECT_EQ(ini.ReadString(u"Strings", u"StrAbc", u"def"), u"def");
    EXPECT_EQ(ini.ReadInteger(u"Description", u"CodePage", 7), 7);
    EXPECT_FALSE(ini.SectionExists(u"Description"));
    TUktStringList sections;
    ini.ReadSections(&sections);
    EXPECT_EQ(sections.GetCount(), 0);
}

TEST(ProfileIniFile, NamesIgnoreCaseAndTheFirstSectionOfANameCounts)
{
    TScratchFolder folder;
    // The text mixes spaces around a name and its value, a quoted value, a repeated key, a section
    // repeated in other letter case, and a header with no keys, so each lookup rule below has its
    // own line to act on.
    folder.Write("lang.ini", "; comment\r\n[Description]\r\nName = Srpski \r\nQuoted=  \"a b\"  \r\n\r\n"
                             "[Strings]\r\nStrAbc=first\r\nstrabc=second\r\nEmpty=\r\n"
                             "[strings]\r\nStrLater=later\r\n[Bare]\r\n");
    TUktIniFile ini(folder.WidePath("lang.ini"));
    EXPECT_EQ(ini.ReadString(u"description", u"NAME", u""), u"Srpski");
    // Blanks around the value go first, then the pair of quotes: `  "a b"  ` is read as `a b`.
    EXPECT_EQ(ini.ReadString(u"Description", u"Quoted", u""), u"a b");
    EXPECT_EQ(ini.ReadString(u"STRINGS", u"strABC", u""), u"first");
    // A key that is present with nothing after "=" gives the empty string. The default stands in
    // only for an absent key.
    EXPECT_EQ(ini.ReadString(u"Strings", u"Empty", u"d"), u"");
    // StrLater is in the second [strings]. The lookup stops at the first section of that name, so
    // it does not find the key and returns the default.
    EXPECT_EQ(ini.ReadString(u"Strings", u"StrLater", u"d"), u"d");
    EXPECT_TRUE(ini.ValueExists(u"Strings", u"strabc"));
    EXPECT_FALSE(ini.ValueExists(u"Strings", u"Missing"));
    EXPECT_TRUE(ini.SectionExists(u"Description"));
    EXPECT_FALSE(ini.SectionExists(u"Bare")); // a header without keys counts as absent
    TUktStringList sections;
    ini.ReadSections(&sections);
    // The section list follows other rules than SectionExists: Bare is listed although it has no
    // keys, and the repeated section appears once, in its first spelling.
    EXPECT_EQ(Entries(sections), (TEntries{u"Description", u"Strings", u"Bare"}));
    TUktStringList values;
    ini.ReadSectionValues(u"Description", &values);
    // The entries are rebuilt from the parsed name and value, so the blanks around "=" and the
    // quotes of the file are gone.
    EXPECT_EQ(Entries(values), (TEntries{u"Name=Srpski", u"Quoted=a b"}));
}

TEST(ProfileIniFile, ChangesByOthersAreSeenOnTheNextCall)
{
    TScratchFolder folder;
    folder.Write("c.ini", "[S]\nk=1\n");
    TUktIniFile ini(folder.WidePath("c.ini"));
    EXPECT_EQ(ini.ReadString(u"S", u"k", u""), u"1");
    // The same object must see the new text without being reopened. This change also alters the
    // size, from 8 to 9 bytes; the next test covers changes that leave the size alone.
    folder.Write("c.ini", "[S]\nk=22\n");
    EXPECT_EQ(ini.ReadString(u"S", u"k", u""), u"22");
    std::filesystem::remove(folder.Path("c.ini"));
    EXPECT_EQ(ini.ReadString(u"S", u"k", u"gone"), u"gone");
}

TEST(ProfileIniFile, ChangesThatKeepSizeAndModificationTimeAreSeen)
{
    TScratchFolder folder;
    folder.Write("c.ini", "[S]\nk=1\n");
    // Old enough for the parsed file to be reused, so what follows goes through the reuse check.
    TTestClock clock;
    // The clock moves on before the first read, so that this read already finds a file old enough
    // for its parsed form to be kept.
    clock.Advance(2200);
    TUktIniFile ini(folder.WidePath("c.ini"));
    // A second object on the same path. A write through it must also become visible to the reader.
    TUktIniFile writer(folder.WidePath("c.ini"));
    ASSERT_EQ(ini.ReadString(u"S", u"k", u""), u"1");

    struct Change {
        const char* name;
        std::function<void()> apply;
        const char16_t* expected;
    } changes[] = {
        {"rewritten in place, same size, time put back",
         [&] {
             // The time is taken before the write so that it can be put back afterwards; size and
             // modification time then look unchanged.
             const auto time = std::filesystem::last_write_time(folder.Path("c.ini"));
             // Opening for both in and out keeps the existing content; out alone would truncate
             // the file.
             std::fstream out(folder.Path("c.ini"), std::ios::in | std::ios::out | std::ios::binary);
             // Offset 6 is the value digit: "[S]" and its line feed take bytes 0 to 3, "k" is 4,
             // "=" is 5 and "1" is 6.
             out.seekp(6);
             out << '2';
             // Closing flushes the buffered byte. It has to come before the time is restored,
             // because a later flush would set a new modification time.
             out.close();
             std::filesystem::last_write_time(folder.Path("c.ini"), time);
         },
         u"2"},
        {"replaced by a rename, same size and time",
         [&] {
             const auto time = std::filesystem::last_write_time(folder.Path("c.ini"));
             folder.Write("other.ini", "[S]\nk=3\n");
             // The replacement gets the old file's time before the rename, so after it the path
             // leads to another file with equal size and time.
             std::filesystem::last_write_time(folder.Path("other.ini"), time);
             std::filesystem::rename(folder.Path("other.ini"), folder.Path("c.ini"));
         },
         u"3"},
        {"written through another object", [&] { writer.WriteString(u"S", u"k", u"4"); }, u"4"},
        {"removed", [&] { std::filesystem::remove(folder.Path("c.ini")); }, u"gone"},
        {"created again", [&] { folder.Write("c.ini", "[S]\nk=5\n"); }, u"5"},
    };
    // The changes run in order on one file and one reader, each starting from the state the last
    // one left. The default "gone" tells a missing file from a stale value.
    for (const Change& change : changes) {
        change.apply();
        EXPECT_EQ(ini.ReadString(u"S", u"k", u"gone"), change.expected) << change.name;
    }
}

TEST(ProfileIniFile, ExistenceQuestionsAnswerAsTheKeyListDoes)
{
    TScratchFolder folder;
    // The key list stops at a key without a name and where the list buffer (16384 characters) ends.
    std::string text = "[Gap]\nfirst=1\n=nameless\nafter=2\n[Lead]\n=x\nk=1\n[Long]\n";
    // The names run from Key100000 to Key101999. At 10 characters each, 16384 has room for 1638
    // whole names (16380 characters), so Key101637 is the last one listed and Key101638 the first
    // one left out.
    for (int i = 0; i < 2000; ++i)
        text += "Key" + std::to_string(100000 + i) + "=v\n"; // 9 characters and a terminator each
    // This repeats [Gap] in other letter case. Its key "later" must stay unseen, as the first
    // section of a name counts.
    text += "[gap]\nlater=3\n";
    folder.Write("e.ini", text);
    TUktIniFile ini(folder.WidePath("e.ini"));
    // Existence and value are separate columns because they can differ: "after" stands behind a
    // nameless key, so it does not count as existing, yet ReadString still finds its value 2.
    struct Case {
        const char16_t* section;
        const char16_t* key;
        bool exists;
        const char16_t* value;
    } cases[] = {
        {u"Gap", u"FIRST", true, u"1"},   {u"gap", u"after", false, u"2"}, {u"Gap", u"later", false, u"d"},
        {u"Lead", u"k", false, u"1"},     {u"Long", u"key100000", true, u"v"},
        {u"Long", u"Key101637", true, u"v"}, // the last of 1638 names that fit
        {u"Long", u"Key101638", false, u"v"}, {u"None", u"k", false, u"d"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ini.ValueExists(c.section, c.key), c.exists) << WideToUtf8(c.section) << "/" << WideToUtf8(c.key);
        EXPECT_EQ(ini.ReadString(c.section, c.key, u"d"), c.value) << WideToUtf8(c.section) << "/" << WideToUtf8(c.key);
    }
    EXPECT_TRUE(ini.SectionExists(u"GAP"));
    // The first line of [Lead] is nameless, so its key list ends before it begins and the section
    // counts as absent, although ReadString returns 1 for its key k.
    EXPECT_FALSE(ini.SectionExists(u"Lead"));
    TUktStringList keys;
    ini.ReadSection(u"Long", &keys);
    EXPECT_EQ(keys.GetCount(), 1638);
}

TEST(ProfileIniFile, ValuesAreCutAt2047Characters)
{
    TScratchFolder folder;
    // A character outside ASCII shows that the limit counts characters and not bytes: the 2047
    // that are kept take 4094 bytes in the UTF-16 file.
    const WideString longValue(3000, u'\u0416');
    folder.Write("long.ini", Utf16File(u"[S]\r\nk=" + longValue + u"\r\n"));
    TUktIniFile ini(folder.WidePath("long.ini"));
    EXPECT_EQ(ini.ReadString(u"S", u"k", u""), longValue.substr(0, 2047));
}

TEST(ProfileIniFile, TypedReadersTakeHexadecimalAndFallBackToTheDefault)
{
    TScratchFolder folder;
    // The integer entries sit on both sides of the 32-bit limits, in decimal and in hexadecimal,
    // next to malformed ones.
    folder.Write("t.ini", "[T]\nhex1=0x1F\nhex2=0X1f\nhex3=$1F\nbad=12abc\nshort=0x\nneg=-7\ntwo=2\nzero=0\nword=True\n"
                          "bin=00AB\nbadbin=0AZZ11\nfloat=2.5\nnotfloat=x\nnan=NAN\ninf=-INF\n"
                          "max=2147483647\nmin=-2147483648\nover=2147483648\nunder=-2147483649\nhexmax=0x7FFFFFFF\n"
                          "hexall=0xFFFFFFFF\nhexover=0x100000000\nhuge=99999999999999999999999\n");
    TUktIniFile ini(folder.WidePath("t.ini"));
    struct Case {
        const char16_t* key;
        int expected;
    } cases[] = {{u"hex1", 31}, {u"hex2", 31}, {u"hex3", 31}, {u"bad", 99}, {u"short", 99}, {u"neg", -7}, {u"none", 99},
                 {u"max", INT_MAX}, {u"min", INT_MIN}, {u"over", 99}, {u"under", 99}, {u"hexmax", INT_MAX},
                 {u"hexall", -1}, {u"hexover", 99}, {u"huge", 99}};
    // The text must be a number as a whole: 12abc gives the default 99, not 12. Decimal values
    // past the int range also give 99, while hexadecimal may fill all 32 bits, so 0xFFFFFFFF is -1
    // and 0x100000000 falls back to 99.
    for (const Case& c : cases)
        EXPECT_EQ(ini.ReadInteger(u"T", c.key, 99), c.expected) << WideToUtf8(c.key);
    EXPECT_TRUE(ini.ReadBool(u"T", u"two", false));
    EXPECT_FALSE(ini.ReadBool(u"T", u"zero", true));
    EXPECT_TRUE(ini.ReadBool(u"T", u"word", true));
    EXPECT_FALSE(ini.ReadBool(u"T", u"none", false));
    EXPECT_EQ(ini.ReadFloat(u"T", u"float", 0), 2.5);
    EXPECT_EQ(ini.ReadFloat(u"T", u"notfloat", 1.25), 1.25);
    // NAN and -INF count as no number, so callers get their default instead of a value that would
    // spread through later arithmetic.
    EXPECT_EQ(ini.ReadFloat(u"T", u"nan", 1.25), 1.25);
    EXPECT_EQ(ini.ReadFloat(u"T", u"inf", 1.25), 1.25);

    TMemoryStream stream;
    // Two hex digits make one byte, high digit first: 00AB gives the bytes 0x00 and 0xAB, and the
    // result is the number of bytes added.
    EXPECT_EQ(ini.ReadBinaryStream(u"T", u"bin", &stream), 2);
    EXPECT_EQ(stream.GetSize(), 2);
    EXPECT_EQ(static_cast<const Byte*>(stream.Memory())[1], 0xAB);
    TMemoryStream partial;
    // Decoding stops at the first pair that is no hex; only decoded bytes are added.
    EXPECT_EQ(ini.ReadBinaryStream(u"T", u"badbin", &partial), 1);
    // In 0AZZ11 the pair 0A decodes and ZZ ends the decoding, so the valid pair 11 behind it is
    // not taken either.
    EXPECT_EQ(partial.GetSize(), 1);
    EXPECT_EQ(ini.ReadBinaryStream(u"T", u"none", &partial), 0);
}

TEST(ProfileIniFile, WritesKeepTheFilesEncodingAndOtherLines)
{
    TScratchFolder folder;
    folder.Write("w.ini", Utf16File(u"; keep me\r\n[A]\r\nx=1\r\n\r\n[B]\r\ny=2\r\n"));
    {
        TUktIniFile ini(folder.WidePath("w.ini"));
        ini.WriteString(u"a", u"X", u"\u0416");
        // A new key goes after the last key of its section, before the blank line that separates
        // it from [B].
        ini.WriteString(u"A", u"z", u"3");
        // [C] does not exist yet, so it is added at the end of the file behind a blank line; true
        // is stored as 1.
        ini.WriteBool(u"C", u"flag", true);
        // Deleting the only key removes its line but leaves the [B] header, as the expected bytes
        // below show.
        ini.DeleteKey(u"B", u"y");
        ini.DeleteKey(u"Nope", u"y");
        TMemoryStream bytes;
        // The length is given explicitly because the first byte is zero and would end a C string.
        bytes.Write("\x00\xAB", 2);
        // Write leaves the position at the end, so the stream is rewound before it is handed over.
        bytes.SetPosition(0);
        ini.WriteBinaryStream(u"C", u"bin", &bytes);
    }
    EXPECT_EQ(folder.Read("w.ini"),
              Utf16File(u"; keep me\r\n[A]\r\nX=\u0416\r\nz=3\r\n\r\n[B]\r\n\r\n[C]\r\nflag=1\r\nbin=00AB\r\n"));
    TUktIniFile ini(folder.WidePath("w.ini"));
    ini.EraseSection(u"b");
    EXPECT_FALSE(ini.ValueExists(u"B", u"y"));
    EXPECT_EQ(ini.ReadString(u"A", u"x", u""), u"\u0416");

    // A new file is UTF-16LE with its mark; an 8-bit file stays 8-bit.
    TUktIniFile fresh(folder.WidePath("new.ini"));
    fresh.WriteString(u"S", u"k", u"v");
    EXPECT_EQ(folder.Read("new.ini"), Utf16File(u"[S]\r\nk=v\r\n"));
    folder.Write("ansi.ini", "[S]\nk=v\n");
    TUktIniFile ansi(folder.WidePath("ansi.ini"));
    ansi.WriteString(u"S", u"k", u"w");
    // The encoding stays 8-bit, but the line ends do not stay as they were: the bare line feeds
    // come back as CR LF.
    EXPECT_EQ(folder.Read("ansi.ini"), "[S]\r\nk=w\r\n");
}

TEST(ProfileIniFile, AFileThatCannotBeWrittenIsReported)
{
    TScratchFolder folder;
    TUktIniFile ini(folder.WidePath("no/such/dir/x.ini"));
    try {
        ini.WriteString(u"S", u"k", u"v");
        ADD_FAILURE() << "no error";
    } catch (const EIniFileException& e) {
        // The message carries the full path, so a user can tell which file was refused.
        EXPECT_EQ(e.Message(), "Unable to write to " + folder.Path("no/such/dir/x.ini"));
    }
}

TEST(ProfileIniFile, AFileBeyondWhatOneReadTakesIsRefusedAndLeftAsItWas)
{
    // A file of more than 2 GiB (sparse: it takes no room) is refused before it is read, by reads and
    // writes of the profile file and by the memory file; a write leaves it as it was.
    TScratchFolder folder;
    folder.Write("huge.ini", "[S]\nk=v\n");
    // This is 2147483650 bytes, just past the largest int, 2147483647. Extending the file keeps
    // its valid first lines, so the refusal comes from the size and not from the content.
    const std::uintmax_t size = (std::uintmax_t(1) << 31) + 2;
    std::filesystem::resize_file(folder.Path("huge.ini"), size);
    TUktIniFile ini(folder.WidePath("huge.ini"));
    EXPECT_THROW(ini.ReadString(u"S", u"k", u"d"), EReadError);
    EXPECT_THROW(ini.SectionExists(u"S"), EReadError);
    // Writes report the oversized file as EIniFileException, while reads raise EReadError.
    // DeleteKey below raises nothing, so its caller gets no sign that the key is still there.
    EXPECT_THROW(ini.WriteString(u"S", u"k", u"w"), EIniFileException);
    EXPECT_THROW(ini.EraseSection(u"S"), EIniFileException);
    EXPECT_NO_THROW(ini.DeleteKey(u"S", u"k"));
    EXPECT_EQ(std::filesystem::file_size(folder.Path("huge.ini")), size);
    EXPECT_THROW(TUktMemIniFile(folder.WidePath("huge.ini")), EReadError);
}

TEST(ProfileIniFile, Utf16AndAnsiFilesGiveTheSameValues)
{
    // The 8-bit file has no mark and is decoded by the current code page, so the page is fixed
    // here: in 1252 the byte E9 is é.
    TAnsiCodePageScope ansi(1252);
    TScratchFolder folder;
    folder.Write("u16.ini", Utf16File(u"[S]\r\nk=caf\u00E9\r\n"));
    folder.Write("ansi.ini", "[S]\r\nk=caf\xE9\r\n");
    folder.Write("u8.ini", "\xEF\xBB\xBF[S]\r\nk=caf\xC3\xA9\r\n");
    // Big-endian puts the high byte first, so é (U+00E9) is written as 0, E9 after the mark FE FF.
    folder.Write("u16be.ini", Bytes({0xFE, 0xFF, 0, '[', 0, 'S', 0, ']', 0, '\n', 0, 'k', 0, '=', 0, 'c', 0, 'a', 0, 'f', 0, 0xE9}));
    // One bad byte in a UTF-8 file costs that byte, not the file.
    folder.Write("u8bad.ini", "\xEF\xBB\xBF[S]\r\nbad=\xFF\r\nk=caf\xC3\xA9\r\n");
    // Both classes read each file, so the profile file and the memory file have to agree on how an
    // encoding is recognised.
    for (const char* name : {"u16.ini", "ansi.ini", "u8.ini", "u16be.ini", "u8bad.ini"}) {
        EXPECT_EQ(TUktIniFile(folder.WidePath(name)).ReadString(u"S", u"k", u""), u"caf\u00E9") << name;
        EXPECT_EQ(TUktMemIniFile(folder.WidePath(name)).ReadString(u"S", u"k", u""), u"caf\u00E9") << name;
    }
    // The invalid byte FF turns into one replacement character, while the key after it still reads
    // correctly.
    EXPECT_EQ(TUktIniFile(folder.WidePath("u8bad.ini")).ReadString(u"S", u"bad", u""), u"\uFFFD");
    // A big-endian file keeps its encoding when written.
    TUktIniFile(folder.WidePath("u16be.ini")).WriteString(u"S", u"n", u"\u0416");
    EXPECT_EQ(folder.Read("u16be.ini"),
              Bytes({0xFE, 0xFF, 0, '[', 0, 'S', 0, ']', 0, '\r', 0, '\n', 0, 'k', 0, '=', 0, 'c', 0, 'a', 0, 'f', 0, 0xE9,
                     0, '\r', 0, '\n', 0, 'n', 0, '=', 0x04, 0x16, 0, '\r', 0, '\n'}));
}

TEST(ProfileIniFile, AWriteKeepsTheBytesOfEveryLineItDoesNotChange)
{
    // Under UTF-8 the lone byte E9 does not decode. A writer that decoded the whole file and
    // encoded it again would lose it.
    TAnsiCodePageScope ansi(65001);
    TScratchFolder folder;
    // A byte that is no UTF-8 in an 8-bit and in a UTF-8 file, and an odd last byte of a UTF-16 file.
    folder.Write("ansi.ini", "[S]\r\nraw=caf\xE9\r\n");
    folder.Write("u8.ini", "\xEF\xBB\xBF[S]\r\nraw=\xFF\xFE\r\n");
    folder.Write("u16.ini", Utf16File(u"[S]\r\nk=1\r\n") + "\x41");
    // Each write adds a new key and leaves the odd bytes alone, so they must come back exactly as
    // they were.
    TUktIniFile(folder.WidePath("ansi.ini")).WriteString(u"S", u"k", u"v");
    TUktIniFile(folder.WidePath("u8.ini")).WriteString(u"S", u"k", u"v");
    TUktIniFile(folder.WidePath("u16.ini")).WriteString(u"S", u"n", u"2");
    EXPECT_EQ(folder.Read("ansi.ini"), "[S]\r\nraw=caf\xE9\r\nk=v\r\n");
    EXPECT_EQ(folder.Read("u8.ini"), "\xEF\xBB\xBF[S]\r\nraw=\xFF\xFE\r\nk=v\r\n");
    // The new line goes in before the stray last byte. Placed after it, its two-byte units would
    // be shifted by one.
    EXPECT_EQ(folder.Read("u16.ini"), Utf16File(u"[S]\r\nk=1\r\nn=2\r\n") + "\x41");
}

TEST(ProfileIniFile, NamesAndValuesThatWouldBreakTheFileAreRefused)
{
    TScratchFolder folder;
    TUktIniFile ini(folder.WidePath("safe.ini"));
    ini.WriteString(u"S", u"K", u"v");
    // A good entry is written first, so there is file content to compare with after the refused
    // writes.
    const AnsiString before = folder.Read("safe.ini");
    // Each case would read back as something else. A line break in the value would start a new
    // section, the key a=b would be read as key a with value b=v, a bracket would end the header
    // early, and a leading semicolon would make the line a comment.
    struct Case {
        const char16_t* section;
        const char16_t* key;
        const char16_t* value;
    } cases[] = {
        {u"S", u"K", u"x\r\n[Injected]\r\nk=1"}, {u"S", u"a=b", u"v"}, {u"S]x", u"K", u"v"}, {u"", u"K", u"v"},
        {u"S", u"", u"v"}, {u"S", u";K", u"v"}, {u"S\nT", u"K", u"v"},
    };
    for (const Case& c : cases) {
        EXPECT_THROW(ini.WriteString(c.section, c.key, c.value), EIniFileException) << WideToUtf8(c.key);
    }
    EXPECT_EQ(folder.Read("safe.ini"), before);
}

// An 8-bit file stays 8-bit: a text its code page cannot hold is refused, not stored as "?".
TEST(ProfileIniFile, TextAnAnsiFileCannotHoldIsRefusedAndTheFileKept)
{
    TAnsiCodePageScope ansi(1252);
    TScratchFolder folder;
    folder.Write("a.ini", "[S]\r\nk=v\r\n");
    TUktIniFile ini(folder.WidePath("a.ini"));
    // The unencodable character is tried in the value, the key and the section name, since each of
    // them ends up in the file. The last case is a surrogate pair, one character made of two
    // units.
    struct Case {
        const char16_t* section;
        const char16_t* key;
        const char16_t* value;
    } cases[] = {{u"S", u"k", u"Hrast \u0416"}, {u"S", u"\u0416", u"v"}, {u"\u0416", u"k", u"v"}, {u"S", u"k", u"\xD83D\xDE00"}};
    for (const Case& c : cases) {
        try {
            ini.WriteString(c.section, c.key, c.value);
            ADD_FAILURE() << "stored " << WideToUtf8(c.value);
        } catch (const EIniFileException& e) {
            // The message has to name the code page, which tells the user why this text cannot be
            // stored.
            EXPECT_NE(e.Message().find("code page 1252"), AnsiString::npos) << e.Message();
        }
    }
    EXPECT_EQ(folder.Read("a.ini"), "[S]\r\nk=v\r\n");
    // Being outside ASCII is no reason to refuse: 1252 holds both é (E9) and the euro sign (80),
    // so this write succeeds with one byte each.
    ini.WriteString(u"S", u"k", u"caf\u00E9 \u20AC");
    EXPECT_EQ(folder.Read("a.ini"), "[S]\r\nk=caf\xE9 \x80\r\n");
}

TEST(ProfileIniFile, AHeaderWithoutItsBracketEndsTheSectionAsIn8BitFiles)
{
    TScratchFolder folder;
    // [B lacks its bracket and [D] has text behind it, so neither opens a section, but [B still
    // ends [A]. A comment behind the bracket, as in [C] ; note, is accepted.
    folder.Write("h.ini", "[A]\r\nk=1\r\n[B\r\nlost=1\r\n[C] ; note\r\nc=3\r\n[D] junk\r\nd=4\r\n");
    TUktIniFile ini(folder.WidePath("h.ini"));
    TUktStringList sections;
    ini.ReadSections(&sections);
    EXPECT_EQ(Entries(sections), (TEntries{u"A", u"C"}));
    // The key "lost" must not be taken for one of [A]; without the rule that a broken header ends
    // the section, it would be.
    EXPECT_EQ(ini.ReadString(u"A", u"lost", u"none"), u"none");
    EXPECT_EQ(ini.ReadString(u"C", u"c", u""), u"3");
    EXPECT_EQ(ini.ReadString(u"D", u"d", u"none"), u"none");
}

TEST(ProfileIniFile, An8BitFileReadsAndWritesInTheCodePageItIsGiven)
{
    TAnsiCodePageScope ansi(65001);
    TScratchFolder folder;
    folder.Write("cp.ini", "[S]\r\nk=\x9A\xE8\r\n");  // "šč" in code page 1250
    TUktIniFile ini(folder.WidePath("cp.ini"));
    EXPECT_NE(ini.ReadString(u"S", u"k", u""), u"\u0161\u010D");  // not UTF-8
    // The new page applies to the next call on the same object; the file need not be reopened.
    ini.SetCodePage(1250);
    EXPECT_EQ(ini.ReadString(u"S", u"k", u""), u"\u0161\u010D");
    ini.WriteString(u"S", u"n", u"\u017E");
    // ž is written as 9E, its byte in page 1250, and the older bytes 9A E8 stay as they were.
    EXPECT_EQ(folder.Read("cp.ini"), "[S]\r\nk=\x9A\xE8\r\nn=\x9E\r\n");
}

TEST(MemIniFile, ParsesLinesAsTheFileFormatSays)
{
    TUktMemIniFile ini(u"");
    TUktStringList lines;
    // The lines cover a comment, a key before the first header, blanks around "=", a line without
    // "=" and a line without a name.
    for (const char16_t* line : {u"; note", u"x=1", u"[Main]", u"Key = value ", u"Flag", u"=v"})
        lines.Add(line);
    ini.SetStrings(&lines);
    TUktStringList values;
    ini.ReadSectionValues(u"Main", &values);
    // The memory file treats blanks differently from the profile file: the line's ends and the
    // name are trimmed, but the blank after "=" stays in the value, so "Key = value " becomes
    // "Key= value".
    EXPECT_EQ(Entries(values), (TEntries{u"Key= value", u"Flag", u"=v"}));
    EXPECT_EQ(ini.ReadString(u"main", u"KEY", u"d"), u" value");
    EXPECT_EQ(ini.ReadString(u"Main", u"Flag", u"d"), u"d");
    // An empty key name is a valid lookup here and finds the line "=v".
    EXPECT_EQ(ini.ReadString(u"Main", u"", u"d"), u"v");
    TUktStringList keys;
    ini.ReadSection(u"Main", &keys);
    // The key list keeps one entry per line. Flag has no "=" and so no name, which gives it an
    // empty entry just like "=v".
    EXPECT_EQ(Entries(keys), (TEntries{u"Key", u"", u""}));
    EXPECT_FALSE(ini.ValueExists(u"Main", u"Flag"));
}

TEST(MemIniFile, LaterDuplicateSectionsAndKeysWin)
{
    TUktMemIniFile ini(u"");
    TUktStringList lines;
    lines.SetTextStr(u"[A]\nk=1\nk=one\n[a]\nk=2\n");
    ini.SetStrings(&lines);
    // The last match wins at both levels: the second section [a] is chosen over [A], which gives
    // 2. The profile file takes the first instead.
    EXPECT_EQ(ini.ReadString(u"A", u"k", u""), u"2");
    TUktStringList sections;
    ini.ReadSections(&sections);
    EXPECT_EQ(Entries(sections), (TEntries{u"A", u"a"}));
    ini.EraseSection(u"a");
    // Erasing removed just the last matching section, so [A] is found again, and of its two k
    // lines the later one, "one", counts.
    EXPECT_EQ(ini.ReadString(u"A", u"k", u""), u"one");
    ini.SetCaseSensitive(true);
    EXPECT_EQ(ini.ReadString(u"a", u"k", u"none"), u"none");
    EXPECT_EQ(ini.ReadString(u"A", u"K", u"none"), u"none");
}

TEST(MemIniFile, UpdateFileWritesUtf16AndAMissingFileStartsEmpty)
{
    TScratchFolder folder;
    TUktMemIniFile ini(folder.WidePath("m.ini"));
    EXPECT_FALSE(ini.SectionExists(u"S"));
    ini.WriteString(u"S", u"k", u"v");
    ini.WriteString(u"S", u"e", u"");
    ini.DeleteKey(u"S", u"e");
    ini.UpdateFile();
    // The memory file writes a blank line after the section, so the text ends with two line
    // breaks, unlike a new profile file. The key e leaves no trace.
    EXPECT_EQ(folder.Read("m.ini"), Utf16File(u"[S]\r\nk=v\r\n\r\n"));
    TUktMemIniFile reread(folder.WidePath("m.ini"));
    EXPECT_EQ(reread.ReadString(u"s", u"K", u""), u"v");
    reread.WriteString(u"S", u"k", u"");
    // Storing an empty value keeps the key; DeleteKey is the way to remove one.
    EXPECT_TRUE(reread.ValueExists(u"S", u"k"));

    TUktMemIniFile nowhere(folder.WidePath("no/dir/m.ini"));
    nowhere.WriteString(u"S", u"k", u"v");
    // Writing to the object succeeds even though the folder does not exist. The failure shows up
    // only when UpdateFile creates the file.
    EXPECT_THROW(nowhere.UpdateFile(), EFCreateError);
}

TEST(MemIniFile, ABinaryValueFromAStreamBeyondWhatOneReadTakesIsRefusedAndNothingIsWritten)
{
    // The stream only claims a size and delivers no bytes, so the size check can be tested without
    // allocating gigabytes.
    struct THugeStream : TStream {
        Int64 Claimed = 0;
        int Read(void*, int) override { return 0; }
        int Write(const void*, int count) override { return count; }
        Int64 Seek(Int64, TSeekOrigin) override { return 0; }
        Int64 GetSize() override { return Claimed; }
    } huge;
    TUktMemIniFile ini(WideString{});
    ini.WriteString(u"S", u"bin", u"00AB");
    // The first size is one past the largest int, widened to Int64 before the addition so that it
    // does not overflow. The second is the largest Int64, where doubling the size for two hex
    // digits per byte would overflow.
    for (const Int64 claimed : {Int64(std::numeric_limits<int>::max()) + 1, std::numeric_limits<Int64>::max()}) {
        huge.Claimed = claimed;
        EXPECT_THROW(ini.WriteBinaryStream(u"S", u"bin", &huge), EReadError) << claimed;
        // The old value must survive, so the refusal has to come before the key is touched.
        EXPECT_EQ(ini.ReadString(u"S", u"bin", u"d"), u"00AB");
    }
}
