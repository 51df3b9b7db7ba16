// Wide INI files: the profile file read and written on every call and the in-memory file.
#include "controls/unicode/Uktinifiles.h"
#include "controls/unicode/tests/UktTestSupport.h"

#include <gtest/gtest.h>

namespace {

using TEntries = std::vector<WideString>;

TEntries Entries(const Uktwidestrings::TWideStrings& list)
{
    TEntries result;
    for (int i = 0; i < list.GetCount(); ++i)
        result.push_back(list.Get(i));
    return result;
}

AnsiString Utf16File(const WideString& text) { return Bytes({0xFF, 0xFE}) + WideStringToUCS2(text); }

} // namespace

TEST(ProfileIniFile, AMissingFileReadsAsEmpty)
{
    TScratchFolder folder;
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
    folder.Write("lang.ini", "; comment\r\n[Description]\r\nName = Srpski \r\nQuoted=  \"a b\"  \r\n\r\n"
                             "[Strings]\r\nStrAbc=first\r\nstrabc=second\r\nEmpty=\r\n"
                             "[strings]\r\nStrLater=later\r\n[Bare]\r\n");
    TUktIniFile ini(folder.WidePath("lang.ini"));
    EXPECT_EQ(ini.ReadString(u"description", u"NAME", u""), u"Srpski");
    EXPECT_EQ(ini.ReadString(u"Description", u"Quoted", u""), u"a b");
    EXPECT_EQ(ini.ReadString(u"STRINGS", u"strABC", u""), u"first");
    EXPECT_EQ(ini.ReadString(u"Strings", u"Empty", u"d"), u"");
    EXPECT_EQ(ini.ReadString(u"Strings", u"StrLater", u"d"), u"d");
    EXPECT_TRUE(ini.ValueExists(u"Strings", u"strabc"));
    EXPECT_FALSE(ini.ValueExists(u"Strings", u"Missing"));
    EXPECT_TRUE(ini.SectionExists(u"Description"));
    EXPECT_FALSE(ini.SectionExists(u"Bare")); // a header without keys counts as absent
    TUktStringList sections;
    ini.ReadSections(&sections);
    EXPECT_EQ(Entries(sections), (TEntries{u"Description", u"Strings", u"Bare"}));
    TUktStringList values;
    ini.ReadSectionValues(u"Description", &values);
    EXPECT_EQ(Entries(values), (TEntries{u"Name=Srpski", u"Quoted=a b"}));
}

TEST(ProfileIniFile, ChangesByOthersAreSeenOnTheNextCall)
{
    TScratchFolder folder;
    folder.Write("c.ini", "[S]\nk=1\n");
    TUktIniFile ini(folder.WidePath("c.ini"));
    EXPECT_EQ(ini.ReadString(u"S", u"k", u""), u"1");
    folder.Write("c.ini", "[S]\nk=22\n");
    EXPECT_EQ(ini.ReadString(u"S", u"k", u""), u"22");
    std::filesystem::remove(folder.Path("c.ini"));
    EXPECT_EQ(ini.ReadString(u"S", u"k", u"gone"), u"gone");
}

TEST(ProfileIniFile, ValuesAreCutAt2047Characters)
{
    TScratchFolder folder;
    const WideString longValue(3000, u'\u0416');
    folder.Write("long.ini", Utf16File(u"[S]\r\nk=" + longValue + u"\r\n"));
    TUktIniFile ini(folder.WidePath("long.ini"));
    EXPECT_EQ(ini.ReadString(u"S", u"k", u""), longValue.substr(0, 2047));
}

TEST(ProfileIniFile, TypedReadersTakeHexadecimalAndFallBackToTheDefault)
{
    TScratchFolder folder;
    folder.Write("t.ini", "[T]\nhex1=0x1F\nhex2=0X1f\nhex3=$1F\nbad=12abc\nshort=0x\nneg=-7\ntwo=2\nzero=0\nword=True\n"
                          "bin=00AB\nbadbin=0AZZ11\nfloat=2.5\nnotfloat=x\n");
    TUktIniFile ini(folder.WidePath("t.ini"));
    struct Case {
        const char16_t* key;
        int expected;
    } cases[] = {{u"hex1", 31}, {u"hex2", 31}, {u"hex3", 31}, {u"bad", 99}, {u"short", 99}, {u"neg", -7}, {u"none", 99}};
    for (const Case& c : cases)
        EXPECT_EQ(ini.ReadInteger(u"T", c.key, 99), c.expected) << WideToUtf8(c.key);
    EXPECT_TRUE(ini.ReadBool(u"T", u"two", false));
    EXPECT_FALSE(ini.ReadBool(u"T", u"zero", true));
    EXPECT_TRUE(ini.ReadBool(u"T", u"word", true));
    EXPECT_FALSE(ini.ReadBool(u"T", u"none", false));
    EXPECT_EQ(ini.ReadFloat(u"T", u"float", 0), 2.5);
    EXPECT_EQ(ini.ReadFloat(u"T", u"notfloat", 1.25), 1.25);

    TMemoryStream stream;
    EXPECT_EQ(ini.ReadBinaryStream(u"T", u"bin", &stream), 2);
    EXPECT_EQ(stream.GetSize(), 2);
    EXPECT_EQ(static_cast<const Byte*>(stream.Memory())[1], 0xAB);
    TMemoryStream partial;
    // Decoding stops at the first pair that is no hex; only decoded bytes are added.
    EXPECT_EQ(ini.ReadBinaryStream(u"T", u"badbin", &partial), 1);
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
        ini.WriteString(u"A", u"z", u"3");
        ini.WriteBool(u"C", u"flag", true);
        ini.DeleteKey(u"B", u"y");
        ini.DeleteKey(u"Nope", u"y");
        TMemoryStream bytes;
        bytes.Write("\x00\xAB", 2);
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
        EXPECT_EQ(e.Message(), "Unable to write to " + folder.Path("no/such/dir/x.ini"));
    }
}

TEST(ProfileIniFile, Utf16AndAnsiFilesGiveTheSameValues)
{
    TAnsiCodePageScope ansi(1252);
    TScratchFolder folder;
    folder.Write("u16.ini", Utf16File(u"[S]\r\nk=caf\u00E9\r\n"));
    folder.Write("ansi.ini", "[S]\r\nk=caf\xE9\r\n");
    folder.Write("u8.ini", "\xEF\xBB\xBF[S]\r\nk=caf\xC3\xA9\r\n");
    for (const char* name : {"u16.ini", "ansi.ini", "u8.ini"})
        EXPECT_EQ(TUktIniFile(folder.WidePath(name)).ReadString(u"S", u"k", u""), u"caf\u00E9") << name;
}

TEST(MemIniFile, ParsesLinesAsTheFileFormatSays)
{
    TUktMemIniFile ini(u"");
    TUktStringList lines;
    for (const char16_t* line : {u"; note", u"x=1", u"[Main]", u"Key = value ", u"Flag", u"=v"})
        lines.Add(line);
    ini.SetStrings(&lines);
    TUktStringList values;
    ini.ReadSectionValues(u"Main", &values);
    EXPECT_EQ(Entries(values), (TEntries{u"Key= value", u"Flag", u"=v"}));
    EXPECT_EQ(ini.ReadString(u"main", u"KEY", u"d"), u" value");
    EXPECT_EQ(ini.ReadString(u"Main", u"Flag", u"d"), u"d");
    EXPECT_EQ(ini.ReadString(u"Main", u"", u"d"), u"v");
    TUktStringList keys;
    ini.ReadSection(u"Main", &keys);
    EXPECT_EQ(Entries(keys), (TEntries{u"Key", u"", u""}));
    EXPECT_FALSE(ini.ValueExists(u"Main", u"Flag"));
}

TEST(MemIniFile, LaterDuplicateSectionsAndKeysWin)
{
    TUktMemIniFile ini(u"");
    TUktStringList lines;
    lines.SetTextStr(u"[A]\nk=1\nk=one\n[a]\nk=2\n");
    ini.SetStrings(&lines);
    EXPECT_EQ(ini.ReadString(u"A", u"k", u""), u"2");
    TUktStringList sections;
    ini.ReadSections(&sections);
    EXPECT_EQ(Entries(sections), (TEntries{u"A", u"a"}));
    ini.EraseSection(u"a");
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
    EXPECT_EQ(folder.Read("m.ini"), Utf16File(u"[S]\r\nk=v\r\n\r\n"));
    TUktMemIniFile reread(folder.WidePath("m.ini"));
    EXPECT_EQ(reread.ReadString(u"s", u"K", u""), u"v");
    reread.WriteString(u"S", u"k", u"");
    EXPECT_TRUE(reread.ValueExists(u"S", u"k"));

    TUktMemIniFile nowhere(folder.WidePath("no/dir/m.ini"));
    nowhere.WriteString(u"S", u"k", u"v");
    EXPECT_THROW(nowhere.UpdateFile(), EFCreateError);
}
