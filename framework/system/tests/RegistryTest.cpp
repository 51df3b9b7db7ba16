// The settings store behind TRegistry: keys and typed values, the file they live in, and what happens
// when the file is damaged, changed by another process or cannot be written.
#include "framework/system/Registry.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <signal.h>
#include <sstream>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Drives the registry classes through a real settings file and compares the values read back with
// the text on disk. The RegistryTest fixture points XDG_CONFIG_HOME at a temporary folder, so
// RegistryFileName() leads there, and gathers the store's messages in Diagnostics. Tests either
// write through a TRegistry and look at FileText, or plant a text with WriteFileAsAnotherProcess
// and read it through a TRegistry. Environment, message handler and port enumerator belong to the
// whole process, so TearDown resets them. AppKey starts with a backslash, which makes it absolute,
// and ends with one, so a subkey name can be appended directly.
const AnsiString AppKey = "\\Software\\TARVO Ferovantix\\Vapordeck\\";

class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* previous = std::getenv("XDG_CONFIG_HOME");
        // A std::string cannot be built from a null pointer, hence the test for an unset variable.
        // The text is copied because the setenv below may invalidate what getenv returned.
        FPrevious = previous != nullptr ? previous : "";
        char pattern[] = "/tmp/vd-registry-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        FHome = pattern;
        setenv("XDG_CONFIG_HOME", FHome.c_str(), 1);
        // The handler captures this fixture, so TearDown has to remove it before the fixture is
        // destroyed.
        SetRegistryDiagnosticHandler([this](const AnsiString& message) { Diagnostics.push_back(message); });
        // Without an enumerator the ports of the machine running the tests cannot influence a
        // result; the one replaced is kept for TearDown.
        FSavedEnumerator = SetSerialPortEnumerator(nullptr);
    }

    void TearDown() override
    {
        SetRegistryDiagnosticHandler(nullptr);
        SetSerialPortEnumerator(FSavedEnumerator);
        setenv("XDG_CONFIG_HOME", FPrevious.c_str(), 1);
        fs::remove_all(FHome);
    }

    // Reads the file afresh on each call and past TRegistry, so it shows what is on disk and not
    // what the store holds in memory. An absent file and an empty one both give an empty text.
    AnsiString FileText() const
    {
        std::ifstream file(RegistryFileName(), std::ios::binary);
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }

    // Replaces the file the way another process would: a new file renamed over the old one.
    void WriteFileAsAnotherProcess(const AnsiString& text) const
    {
        fs::create_directories(fs::path(RegistryFileName()).parent_path());
        // The temporary file lies beside the target so that the rename stays within one file
        // system and swaps the file in one step; a reader meets the old text or the new one whole.
        const AnsiString temp = RegistryFileName() + ".other";
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before it is renamed.
        std::ofstream(temp, std::ios::binary) << text;
        fs::rename(temp, RegistryFileName());
    }

    std::vector<AnsiString> Diagnostics;

private:
    std::string FPrevious;
    std::string FHome;
    TSerialPortEnumerator FSavedEnumerator;
};

TEST_F(RegistryTest, ReadOrCreateWritesTheDefaultOnceAndReadsItBack)
{
    // The first pass finds no values and writes them; the second, with a new TRegistry, must find
    // them and write nothing.
    for (int pass = 0; pass < 2; ++pass) {
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey(AppKey, true));
        if (!reg.ValueExists("Height"))
            reg.WriteInteger("Height", 720);
        if (!reg.ValueExists("Baza"))
            reg.WriteString("Baza", "/home/op/Documents/TARVO Ferovantix/Vapordeck/Baza");
        EXPECT_EQ(reg.ReadInteger("Height"), 720);
        EXPECT_EQ(reg.ReadString("Baza"), "/home/op/Documents/TARVO Ferovantix/Vapordeck/Baza");
        EXPECT_EQ(reg.GetCurrentPath(), "Software\\TARVO Ferovantix\\Vapordeck");
        reg.CloseKey();
    }
    // Pins the exact format: parent keys get sections of their own even without values, values
    // stand in the order they were written, and the end marker closes the file. 720 is 2*256 +
    // 13*16, hence 000002d0.
    EXPECT_EQ(FileText(), "Windows Registry Editor Version 5.00\n\n"
                          "[HKEY_CURRENT_USER\\Software]\n\n"
                          "[HKEY_CURRENT_USER\\Software\\TARVO Ferovantix]\n\n"
                          "[HKEY_CURRENT_USER\\Software\\TARVO Ferovantix\\Vapordeck]\n"
                          "\"Height\"=dword:000002d0\n"
                          "\"Baza\"=\"/home/op/Documents/TARVO Ferovantix/Vapordeck/Baza\"\n\n"
                          "; End of settings\n");
    EXPECT_TRUE(Diagnostics.empty());
}

TEST_F(RegistryTest, AFreshAccountWithoutAConfigFolderGetsTheWholeChain)
{
    // FHome is private to the fixture and out of reach of a test body, so the temporary folder is
    // worked out from the file name: up from registry.reg to its folder, then to that folder's
    // parent.
    const std::string home = fs::path(RegistryFileName()).parent_path().parent_path().string();
    setenv("XDG_CONFIG_HOME", (home + "/no/config/yet").c_str(), 1);
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(AppKey, true));
    reg.WriteString("Baza", "/srv/kiln");
    EXPECT_EQ(RegistryFileName(), home + "/no/config/yet/vapordeck/registry.reg");
    EXPECT_NE(FileText().find("\"Baza\"=\"/srv/kiln\""), AnsiString::npos);
    // The store makes the missing folders itself, and the innermost must be open to its owner
    // alone (0700).
    EXPECT_EQ(fs::status(home + "/no/config/yet/vapordeck").permissions() & fs::perms::all, fs::perms::owner_all);
}

TEST_F(RegistryTest, TextWithBytesTheCodePageCannotDecodeKeepsItsBytes)
{
    // The length counts the bytes: 9 up to the space after "here", 2 that are not valid text, 7
    // for ", bell " and the bell itself make 19.
    const AnsiString raw("tab\there \xFF\xFE, bell \x07", 19);
    {
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey(AppKey, true));
        reg.WriteString("Raw", raw);
        reg.WriteString("Other", "x");  // rewrites the file, with Raw read back from it
    }
    // Putting the same text back as a new file makes the store parse it again. Together with the
    // write below, Raw has to survive being saved, loaded and saved once more.
    WriteFileAsAnotherProcess(FileText());
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(AppKey, false));
    reg.WriteInteger("Again", 1);
    EXPECT_EQ(reg.ReadString("Raw"), raw);
    EXPECT_TRUE(Diagnostics.empty());
}

TEST_F(RegistryTest, NamesCompareWithoutCaseAndKeepTheirFirstSpelling)
{
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(AppKey + "Komora Č1", true));
    reg.WriteInteger("WindowLeft", 10);
    // Differs from the name above in case alone, so it replaces 10 with 20 and adds no second
    // value.
    reg.WriteInteger("WINDOWLEFT", 20);
    reg.CloseKey();

    // Finding "Č1" by "č1" needs case folding beyond ASCII. The path reported afterwards uses the
    // spelling given at creation, not the one asked for here.
    ASSERT_TRUE(reg.OpenKey("\\SOFTWARE\\tarvo ferovantix\\VAPORDECK\\komora č1", false));
    EXPECT_EQ(reg.GetCurrentPath(), "Software\\TARVO Ferovantix\\Vapordeck\\Komora Č1");
    EXPECT_EQ(reg.ReadInteger("windowleft"), 20);
    EXPECT_EQ(reg.GetValueNames(), (std::vector<AnsiString>{"WindowLeft"}));
    EXPECT_TRUE(reg.KeyExists("\\software\\TARVO FEROVANTIX"));
}

TEST_F(RegistryTest, RelativeAndAbsoluteKeysSubKeysAndRecursiveDelete)
{
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(AppKey, true));
    ASSERT_TRUE(reg.OpenKey("Connection\\", true));  // relative to the open key
    EXPECT_EQ(reg.GetCurrentPath(), "Software\\TARVO Ferovantix\\Vapordeck\\Connection");
    reg.WriteString("CommPort", "COM1");
    EXPECT_TRUE(reg.CreateKey("Deeper\\Still"));  // relative; the open key stays
    EXPECT_EQ(reg.GetCurrentPath(), "Software\\TARVO Ferovantix\\Vapordeck\\Connection");
    EXPECT_TRUE(reg.HasSubKeys());

    ASSERT_TRUE(reg.OpenKey(AppKey, false));
    EXPECT_EQ(reg.GetKeyNames(), (std::vector<AnsiString>{"Connection"}));
    EXPECT_FALSE(reg.OpenKey("Missing", false));
    EXPECT_EQ(reg.GetCurrentPath(), "Software\\TARVO Ferovantix\\Vapordeck");  // a failed open changes nothing

    // The name is relative to the open key. The subkeys go with it, so Deeper\Still must be gone
    // as well, and a second delete of the same name returns false because nothing is left to
    // delete.
    EXPECT_TRUE(reg.DeleteKey("Connection"));
    EXPECT_FALSE(reg.KeyExists(AppKey + "Connection\\Deeper\\Still"));
    EXPECT_FALSE(reg.KeyExists(AppKey + "Connection"));
    EXPECT_FALSE(reg.DeleteKey("Connection"));
    EXPECT_TRUE(reg.KeyExists(AppKey));
}

TEST_F(RegistryTest, ValuesOfEveryTypeRoundTripThroughTheFile)
{
    // The bytes include a zero and a line feed, which would end a C string or a line of the file
    // if they were not written as hex digits.
    const unsigned char binary[] = {0x00, 0xFF, 0x10, 0x0A};
    {
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey(AppKey, true));
        reg.WriteString("Path", "C:\\Data \"quoted\"");
        reg.WriteString("Lines", "first\r\nsecond");
        reg.WriteString("Empty", "");
        // An empty name stands for the key's default value, which the file writes as @ without
        // quotes.
        reg.WriteString("", "default value");
        reg.WriteInteger("Minus", -1);
        reg.WriteBool("Flag", true);
        reg.WriteFloat("Maksimum", 12.7);
        reg.WriteDateTime("When", 46023.75);
        reg.WriteBinaryData("Blob", binary, sizeof(binary));
    }
    const AnsiString text = FileText();
    // Covers each way a value is written: backslash and quote are escaped within quotes, -1
    // becomes ffffffff in two's complement, and text with line breaks goes out as hex(1), two
    // bytes per character with the low byte first and a closing zero character, so that a value
    // cannot break its line.
    for (const char* line : {"\"Path\"=\"C:\\\\Data \\\"quoted\\\"\"\n", "\"Empty\"=\"\"\n", "@=\"default value\"\n",
                             "\"Minus\"=dword:ffffffff\n", "\"Flag\"=dword:00000001\n", "\"Blob\"=hex:00,ff,10,0a\n",
                             "\"Lines\"=hex(1):66,00,69,00,72,00,73,00,74,00,0d,00,0a,00,73,00,65,00,63,00,6f,00,6e,"
                             "00,64,00,00,00\n"})
        EXPECT_NE(text.find(line), AnsiString::npos) << line;

    // Read back from the text alone.
    WriteFileAsAnotherProcess(text + "\n");
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKeyReadOnly(AppKey));
    EXPECT_EQ(reg.ReadString("Path"), "C:\\Data \"quoted\"");
    EXPECT_EQ(reg.ReadString("Lines"), "first\r\nsecond");
    EXPECT_EQ(reg.ReadString("Empty"), "");
    EXPECT_EQ(reg.ReadString(""), "default value");
    EXPECT_EQ(reg.ReadInteger("Minus"), -1);
    EXPECT_TRUE(reg.ReadBool("Flag"));
    // Exact comparison is right here: the number is stored as the 8 bytes of the double (see the
    // size for Maksimum below), so no digits are lost in a conversion to text.
    EXPECT_EQ(reg.ReadFloat("Maksimum"), 12.7);
    EXPECT_EQ(reg.ReadDateTime("When"), 46023.75);
    unsigned char read[8] = {};
    // The result is the number of bytes stored, 4, and not the 8 the buffer could take.
    EXPECT_EQ(reg.ReadBinaryData("Blob", read, sizeof(read)), 4);
    EXPECT_EQ(std::memcmp(read, binary, sizeof(binary)), 0);

    // The size of a text counts its closing zero: C:\Data "quoted" has 16 characters, so 17. A
    // value that does not exist has type rdUnknown and size -1.
    struct Info {
        const char* name;
        TRegDataType type;
        int size;
    } infos[] = {{"Path", rdString, 17}, {"Minus", rdInteger, 4}, {"Maksimum", rdBinary, 8}, {"Nothing", rdUnknown, -1}};
    for (const Info& info : infos) {
        SCOPED_TRACE(info.name);
        EXPECT_EQ(reg.GetDataType(info.name), info.type);
        EXPECT_EQ(reg.GetDataSize(info.name), info.size);
    }
}

TEST_F(RegistryTest, WrongOrMissingValuesRaiseTheFrameworkMessages)
{
    TRegistry reg;
    try {
        reg.WriteString("Language", "default");  // no key open
        FAIL() << "no exception";
    } catch (const ERegistryException& e) {
        EXPECT_EQ(e.Message(), "Failed to set data for 'Language'");
    }
    ASSERT_TRUE(reg.OpenKey(AppKey, true));
    reg.WriteString("Text", "abc");
    reg.WriteInteger("Number", 5);
    unsigned char small[2];
    // The lambdas hold reg and small by reference, so they run against the key opened above, and
    // one loop can check that each call throws with its exact message.
    struct Case {
        const char* what;
        std::function<void()> read;
        const char* message;
    } cases[] = {
        {"int missing", [&] { reg.ReadInteger("Nope"); }, "Failed to get data for 'Nope'"},
        {"float missing", [&] { reg.ReadFloat("Nope"); }, "Failed to get data for 'Nope'"},
        {"int of text", [&] { reg.ReadInteger("Text"); }, "Invalid data type for 'Text'"},
        {"bool of text", [&] { reg.ReadBool("Text"); }, "Invalid data type for 'Text'"},
        {"text of int", [&] { reg.ReadString("Number"); }, "Invalid data type for 'Number'"},
        {"float of int", [&] { reg.ReadFloat("Number"); }, "Invalid data type for 'Number'"},
        {"binary of int", [&] { reg.ReadBinaryData("Number", small, 2); }, "Invalid data type for 'Number'"},
        {"bad key", [&] { reg.CreateKey("Bad\nName"); }, "Unable to create key Bad\nName"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            c.read();
            // ADD_FAILURE records the miss and lets the loop go on to the remaining cases, where
            // FAIL would leave the test.
            ADD_FAILURE() << "no exception";
        } catch (const ERegistryException& e) {
            EXPECT_EQ(e.Message(), c.message);
        }
    }
    EXPECT_EQ(reg.ReadString("Nope"), "");  // a missing text reads as empty
    // Missing binary data gives a count of 0, whereas ReadInteger and ReadFloat throw for a
    // missing value.
    EXPECT_EQ(reg.ReadBinaryData("Nope", small, 2), 0);

    // Reopening read-only turns changes away in two ways: a write throws, a delete returns false.
    // The value must still be 5 afterwards.
    ASSERT_TRUE(reg.OpenKeyReadOnly(AppKey));
    EXPECT_THROW(reg.WriteInteger("Number", 6), ERegistryException);
    EXPECT_FALSE(reg.DeleteValue("Number"));
    EXPECT_EQ(reg.ReadInteger("Number"), 5);
}

TEST_F(RegistryTest, ADamagedLineIsReportedAndSkippedWithoutLosingTheOtherKeys)
{
    // Uses CRLF line ends and has no end marker. Good values stand before and after the damage and
    // in a later key, to show that reading picks up again after each bad line.
    const AnsiString damaged = "Windows Registry Editor Version 5.00\r\n\r\n"
                               "[HKEY_CURRENT_USER\\Software\\A]\r\n"
                               "\"Good1\"=dword:00000001\r\n"
                               "\"Broken\"=dword:zz\r\n"
                               "garbage without quotes\r\n"
                               "\"Good2\"=\"two\"\r\n"
                               "\r\n"
                               "[HKEY_NOWHERE\\Lost]\r\n"
                               "\"Orphan\"=\"x\"\r\n"
                               "\r\n"
                               "[HKEY_CURRENT_USER\\Software\\B]\r\n"
                               "\"Good3\"=hex:01,\\\r\n"
                               "  02,03\r\n";
    WriteFileAsAnotherProcess(damaged);
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey("\\Software\\A", false));
    EXPECT_EQ(reg.ReadInteger("Good1"), 1);
    EXPECT_EQ(reg.ReadString("Good2"), "two");
    EXPECT_FALSE(reg.ValueExists("Broken"));
    ASSERT_TRUE(reg.OpenKey("\\Software\\B", false));
    unsigned char bytes[3] = {};
    // The trailing backslash joins two lines into one value, so 01 comes from the first line and
    // 02,03 from the second.
    EXPECT_EQ(reg.ReadBinaryData("Good3", bytes, 3), 3);
    EXPECT_EQ(bytes[2], 3);
    ASSERT_EQ(Diagnostics.size(), 5u);
    EXPECT_NE(Diagnostics[0].find("line 5 cannot be read"), AnsiString::npos) << Diagnostics[0];
    EXPECT_NE(Diagnostics[4].find("cut short"), AnsiString::npos) << Diagnostics[4];

    // The first rewrite keeps the damaged file beside the new one.
    reg.WriteInteger("New", 1);
    std::ifstream kept(RegistryFileName() + ".bad", std::ios::binary);
    std::stringstream keptText;
    keptText << kept.rdbuf();
    EXPECT_EQ(keptText.str(), damaged);
    // The rewritten file is made from what could be read, so the bad lines survive in the .bad
    // copy alone.
    EXPECT_EQ(FileText().find("garbage"), AnsiString::npos);
}

TEST_F(RegistryTest, EveryKindOfDamageIsReportedAndEachDamagedFileKeptUnderItsOwnName)
{
    const AnsiString header = "Windows Registry Editor Version 5.00\n\n";
    const AnsiString section = "[HKEY_CURRENT_USER\\Software\\A]\n";
    struct Case {
        const char* what;
        AnsiString text;
        AnsiString report;   // part of the message
        bool keepsGood;      // the value "Good" is still read
    } cases[] = {
        {"empty", "", "the file is empty", false},
        {"cut inside a line", header + section + "\"Good\"=dword:00000001\n\"Baza\"=\"/srv/ki", "ends inside line 5",
         true},
        {"cut at a line end", header + section + "\"Good\"=dword:00000001\n", "cut short", true},
        {"no header", section + "\"Good\"=dword:00000001\n\n; End of settings\n", "does not start with", true},
        // A damaged value ending in "\" must not swallow the header below it.
        {"backslash before a header",
         header + "[HKEY_CURRENT_USER\\Software\\B]\n\"Bin\"=hex:01,zz,\\\n" + section + "\"Good\"=dword:00000001\n\n"
                  "; End of settings\n",
         "line 4 cannot be read", true},
    };
    // Counts the copies kept so far. The cases share one folder, so every damaged file must get a
    // name that does not overwrite an earlier copy.
    int copies = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Diagnostics.clear();
        WriteFileAsAnotherProcess(c.text);
        TRegistry reg;
        // The && keeps ValueExists from running when the key could not be opened, as with the
        // empty file, which has no keys.
        EXPECT_EQ(reg.OpenKey("\\Software\\A", false) && reg.ValueExists("Good"), c.keepsGood);
        if (c.keepsGood) {
            EXPECT_EQ(reg.ReadInteger("Good"), 1);
        }
        // If the damaged Bin line had swallowed the header of A below it, Good would have landed
        // in B. In the other cases B does not exist and the open fails.
        EXPECT_FALSE(reg.OpenKey("\\Software\\B", false) && reg.ValueExists("Good"));
        ASSERT_FALSE(Diagnostics.empty());
        // A position of 0 means that the message starts with the file's path.
        EXPECT_EQ(Diagnostics[0].find(RegistryFileName() + ": "), 0u) << Diagnostics[0];
        EXPECT_NE(Diagnostics[0].find(c.report), AnsiString::npos) << Diagnostics[0];

        // The first change keeps the damaged file under a name of its own and says where.
        ASSERT_TRUE(reg.OpenKey("\\Software\\A", true));
        reg.WriteInteger("New", 1);
        // The first copy is plain .bad and numbering starts at 2: with copies at 0, 1 and 2 the
        // names end in .bad, .bad-2 and .bad-3.
        const AnsiString copy = RegistryFileName() + ".bad" + (copies == 0 ? AnsiString() : "-" + IntToStr(copies + 1));
        ++copies;
        std::ifstream kept(copy, std::ios::binary);
        std::stringstream keptText;
        keptText << kept.rdbuf();
        EXPECT_TRUE(kept.is_open()) << copy;
        EXPECT_EQ(keptText.str(), c.text);
        EXPECT_NE(Diagnostics.back().find("kept as " + copy), AnsiString::npos) << Diagnostics.back();
    }
}

TEST_F(RegistryTest, ManyValuesOfOneKeyReadTheLastOfEachName)
{
    AnsiString text = "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software\\Many]\n";
    // Each name comes twice, 4000 lines apart: V0 is written as 0 and later as 4000, V3999 as 3999
    // and later as 7999. The later line wins, and a repeated name is not reported as damage.
    for (int i = 0; i < 8000; ++i)
        text += "\"V" + IntToStr(i % 4000) + "\"=dword:" + IntToHex(i, 8) + "\n";
    WriteFileAsAnotherProcess(text + "\n; End of settings\n");
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKeyReadOnly("\\Software\\Many"));
    EXPECT_EQ(reg.GetValueNames().size(), 4000u);
    EXPECT_EQ(reg.ReadInteger("v0"), 4000);
    EXPECT_EQ(reg.ReadInteger("V3999"), 7999);
    EXPECT_TRUE(Diagnostics.empty());
}

TEST_F(RegistryTest, ThousandsOfSubKeysReadInOnePassAndAreFoundWithoutCase)
{
    // Each key found by its folded name, not compared with every sibling: 20,000 keys read in
    // linear time (compared in turn they take many minutes).
    constexpr int Count = 20000;
    AnsiString text = "Windows Registry Editor Version 5.00\n";
    for (int i = 0; i < Count; ++i)
        text += "\n[HKEY_CURRENT_USER\\Software\\Many\\Komora \xC4\x8D" + IntToStr(i) + "]\n\"N\"=dword:" +
                IntToHex(i, 8) + "\n";
    // The same key again, spelled in other case: one key, its value replaced.
    text += "\n[HKEY_CURRENT_USER\\SOFTWARE\\MANY\\KOMORA \xC4\x8C" "7]\n\"n\"=dword:00000063\n";
    WriteFileAsAnotherProcess(text + "\n; End of settings\n");
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey("\\Software\\Many", false));
    // The section repeated in other case adds no key, so the count stays at 20,000.
    EXPECT_EQ(reg.GetKeyNames().size(), static_cast<size_t>(Count));
    // The literal is split because a hex escape takes in every hex digit after it: "\x8C7" would
    // be read as one escape and not as a byte followed by the character 7.
    ASSERT_TRUE(reg.OpenKey("komora \xC4\x8C" "7", false));
    EXPECT_EQ(reg.GetCurrentPath(), "Software\\Many\\Komora \xC4\x8D" "7");
    // 0x63 is 99: the repeated section replaced the 7 written first, although it spelled both key
    // and value name differently.
    EXPECT_EQ(reg.ReadInteger("N"), 99);
    ASSERT_TRUE(reg.OpenKey("\\software\\many\\KOMORA \xC4\x8C" + IntToStr(Count - 1), false));
    EXPECT_EQ(reg.ReadInteger("n"), Count - 1);

    // Taken away and made again under another spelling; a key added after the read is found too (in one
    // write: each write of a store this size takes its time).
    TRegistryTransaction transaction;
    EXPECT_TRUE(reg.DeleteKey("\\Software\\Many\\Komora \xC4\x8D" "5"));
    // The lookup by folded name must forget a deleted key at once, even though the transaction has
    // not been committed.
    EXPECT_FALSE(reg.KeyExists("\\Software\\Many\\KOMORA \xC4\x8C" "5"));
    ASSERT_TRUE(reg.OpenKey("\\Software\\Many\\KOMORA \xC4\x8C" "5", true));
    reg.WriteInteger("Later", 1);
    ASSERT_TRUE(reg.OpenKey("\\Software\\Many\\New", true));
    for (int i = 0; i < 40; ++i)
        reg.WriteInteger("V" + IntToStr(i), i);
    // Deleting a value from the middle of the 40 and adding it again tests that lookups still find
    // the right entries after the others may have moved: v3 must give 33 and v39 must still give
    // 39.
    EXPECT_TRUE(reg.DeleteValue("v3"));
    reg.WriteInteger("V3", 33);
    reg.CloseKey();
    transaction.Commit();
    ASSERT_TRUE(reg.OpenKeyReadOnly("\\Software\\Many"));
    // One key was deleted and made again and New was added: 20,000 - 1 + 1 + 1.
    EXPECT_EQ(reg.GetKeyNames().size(), static_cast<size_t>(Count + 1));
    EXPECT_TRUE(reg.KeyExists("komora \xC4\x8D" "5"));
    EXPECT_TRUE(reg.KeyExists("NEW"));
    ASSERT_TRUE(reg.OpenKeyReadOnly("\\Software\\Many\\new"));
    EXPECT_EQ(reg.GetValueNames().size(), 40u);
    EXPECT_EQ(reg.ReadInteger("v3"), 33);
    EXPECT_EQ(reg.ReadInteger("v39"), 39);
    EXPECT_TRUE(Diagnostics.empty());
}

TEST_F(RegistryTest, AFileFarLargerThanAnySettingsIsNeitherLoadedNorOverwritten)
{
    AnsiString text = "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software\\Big]\n";
    const AnsiString line = "\"Filler\"=\"" + AnsiString(1000, 'x') + "\"\n";
    // 16u << 20 is 16,777,216 bytes. Each line adds 1,012, so the loop stops with the text just
    // above that size.
    while (text.size() <= (16u << 20))
        text += line;
    text += "; End of settings\n";
    WriteFileAsAnotherProcess(text);
    TRegistry reg;
    // Even a request to create the key fails. Success would let a later write replace a file whose
    // contents were not loaded.
    EXPECT_FALSE(reg.OpenKey("\\Software\\Big", true));
    ASSERT_FALSE(Diagnostics.empty());
    EXPECT_NE(Diagnostics.front().find("is longer than"), AnsiString::npos) << Diagnostics.front();
    EXPECT_EQ(FileText().size(), text.size()) << "the file was replaced";
}

TEST_F(RegistryTest, AChangeByAnotherProcessIsSeenAndConcurrentWritersLoseNothing)
{
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(AppKey, true));
    reg.WriteString("Language", "default");
    AnsiString text = FileText();
    // Both words are 9 characters with their quotes, so the file keeps its length and the change
    // cannot be noticed by size alone.
    text.replace(text.find("\"default\""), 9, "\"English\"");
    WriteFileAsAnotherProcess(text);
    // The same object sees the new text without its key being opened again.
    EXPECT_EQ(reg.ReadString("Language"), "English");

    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        TRegistry other;
        bool ok = other.OpenKey(AppKey, true);
        for (int i = 0; i < 40 && ok; ++i)
            other.WriteInteger("Child" + IntToStr(i), i);
        // _exit ends the child without running the rest of the test or TearDown, which would
        // delete the folder the parent still uses. The exit code carries the child's result.
        _exit(ok ? 0 : 1);
    }
    for (int i = 0; i < 40; ++i)
        reg.WriteInteger("Parent" + IntToStr(i), i);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // Both processes rewrite the whole file for each value, so all 80 values survive only if every
    // write takes in what the other has saved before it.
    for (int i = 0; i < 40; ++i) {
        EXPECT_EQ(reg.ReadInteger("Child" + IntToStr(i)), i);
        EXPECT_EQ(reg.ReadInteger("Parent" + IntToStr(i)), i);
    }
    EXPECT_EQ(reg.ReadString("Language"), "English");
}

TEST_F(RegistryTest, AFailedWriteLeavesTheOldFileAndTheOldValues)
{
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(AppKey, true));
    reg.WriteInteger("Width", 525);
    const AnsiString before = FileText();

    // The disk refuses more bytes than a small file needs.
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    // Going over the file size limit raises SIGXFSZ, which ends the process by default. With the
    // signal ignored, the write fails with an error the store can handle.
    const auto previousHandler = signal(SIGXFSZ, SIG_IGN);
    rlimit limited = saved;
    // 64 bytes more than the present file leaves far too little room for the 65,536 bytes of Big,
    // which take at least two hex digits each.
    limited.rlim_cur = before.size() + 64;
    setrlimit(RLIMIT_FSIZE, &limited);
    std::vector<unsigned char> big(65536, 0xAB);
    AnsiString message;
    try {
        reg.WriteBinaryData("Big", big.data(), static_cast<int>(big.size()));
    } catch (const ERegistryException& e) {
        message = e.Message();
    }
    // The limit applies to the whole process, test output files included, so it is lifted before
    // anything is checked; that is why the message was kept in a variable.
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, previousHandler);

    EXPECT_EQ(message, "Failed to set data for 'Big'");
    EXPECT_EQ(FileText(), before);
    // The value must be absent from memory too, or the next successful write would save it after
    // its own call had failed.
    EXPECT_FALSE(reg.ValueExists("Big"));
    EXPECT_EQ(reg.ReadInteger("Width"), 525);
    int files = 0;
    // rfind at position 0 tests for a prefix. The dot at its end leaves out registry.reg itself,
    // and the lock file is allowed to stay.
    for (const auto& entry : fs::directory_iterator(fs::path(RegistryFileName()).parent_path()))
        files += entry.path().filename().string().rfind("registry.reg.", 0) == 0 &&
                 entry.path().extension() != ".lock";
    EXPECT_EQ(files, 0);  // no temporary file left behind
}

TEST_F(RegistryTest, ATransactionWritesItsChangesAsOneAndDropsThemWithoutCommit)
{
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(AppKey, true));
    reg.WriteInteger("Width", 525);
    const AnsiString before = FileText();
    {
        TRegistryTransaction transaction;
        reg.WriteInteger("Width", 800);
        reg.WriteString("Language", "English");
        ASSERT_TRUE(reg.OpenKey("Connection", true));
        reg.WriteInteger("TcpPort", 9099);
        {
            TRegistryTransaction joined;  // joins the outer one: its Commit writes nothing yet
            reg.WriteInteger("BaudRate", 3);
            joined.Commit();
        }
        // Inside the transaction, reads already give the new values while the file keeps its old
        // text, even after the inner Commit.
        EXPECT_EQ(FileText(), before);
        EXPECT_EQ(reg.ReadInteger("BaudRate"), 3);
        transaction.Commit();
        EXPECT_NE(FileText(), before);
    }
    TRegistry fresh;
    ASSERT_TRUE(fresh.OpenKey(AppKey, false));
    EXPECT_EQ(fresh.ReadInteger("Width"), 800);
    EXPECT_EQ(fresh.ReadString("Language"), "English");
    ASSERT_TRUE(fresh.OpenKey("Connection", false));
    EXPECT_EQ(fresh.ReadInteger("TcpPort"), 9099);
    EXPECT_EQ(fresh.ReadInteger("BaudRate"), 3);

    const AnsiString committed = FileText();
    TRegistry main;
    ASSERT_TRUE(main.OpenKey(AppKey, false));
    // The throw destroys the transaction without a Commit. The changes were made through two
    // TRegistry objects and both must be undone, so a transaction covers the store and not one
    // object.
    try {
        TRegistryTransaction transaction;
        fresh.WriteInteger("TcpPort", 1);
        main.DeleteValue("Language");
        throw std::runtime_error("the exit was cut short");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(FileText(), committed);
    EXPECT_EQ(fresh.ReadInteger("TcpPort"), 9099);
    EXPECT_EQ(main.ReadString("Language"), "English");
}

TEST_F(RegistryTest, AnotherProcessWritesOnlyAfterATransactionEndsAndLosesNothing)
{
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(AppKey, true));
    reg.WriteInteger("Start", 1);
    // The other process is started first and told when to write: a child forked inside the
    // transaction would inherit its locks.
    int go[2];
    // go carries the parent's signal to start; writing carries the child's answer that it is about
    // to write.
    int writing[2];
    ASSERT_EQ(pipe(go), 0);
    ASSERT_EQ(pipe(writing), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        char byte = 0;
        // Blocks until the parent has opened its transaction and made its first change.
        bool ok = read(go[0], &byte, 1) == 1;
        TRegistry other;
        // Opening a key that exists must work while the parent's transaction runs. If it waited,
        // both processes would hang, because the parent reads the child's answer before it
        // commits.
        ok = ok && other.OpenKey(AppKey, true);
        ok = ok && write(writing[1], &byte, 1) == 1;
        if (ok)
            other.WriteInteger("Child", 7);  // waits for the parent's transaction
        _exit(ok ? 0 : 1);
    }
    {
        TRegistryTransaction transaction;
        reg.WriteInteger("LeftPos", 10);
        const char byte = 1;
        ASSERT_EQ(write(go[1], &byte, 1), 1);
        char answer = 0;
        ASSERT_EQ(read(writing[0], &answer, 1), 1);
        // The answer is sent just before the child writes, so this pause gives a writer that does
        // not wait the time to finish and be caught.
        usleep(100 * 1000);
        int status = 0;
        // With WNOHANG, 0 means that the child is still running, held up by the transaction.
        EXPECT_EQ(waitpid(child, &status, WNOHANG), 0) << "the other writer did not wait";
        reg.WriteInteger("TopPos", 5);
        transaction.Commit();
    }
    int status = 0;
    waitpid(child, &status, 0);
    for (int fd : {go[0], go[1], writing[0], writing[1]})
        close(fd);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    TRegistry fresh;
    ASSERT_TRUE(fresh.OpenKey(AppKey, false));
    EXPECT_EQ(fresh.ReadInteger("LeftPos"), 10);
    EXPECT_EQ(fresh.ReadInteger("TopPos"), 5);
    // The child's value stands beside both of the parent's, so its delayed write started from the
    // committed file and not from what it had read before.
    EXPECT_EQ(fresh.ReadInteger("Child"), 7);
}

TEST_F(RegistryTest, TheSerialPortKeyListsTheEnumeratedPortsAndIsReadOnly)
{
    TRegistry reg;
    reg.SetRootKey(HKEY_LOCAL_MACHINE);
    // SetUp removed the enumerator, and without one the key does not exist.
    EXPECT_FALSE(reg.OpenKeyReadOnly("\\HARDWARE\\DEVICEMAP\\SERIALCOMM"));

    SetSerialPortEnumerator([] { return std::vector<AnsiString>{"COM1", "/dev/ttyUSB0"}; });
    ASSERT_TRUE(reg.OpenKeyReadOnly("\\HARDWARE\\DEVICEMAP\\SERIALCOMM"));
    // The value names are numbered from 0 in the order the enumerator returns the ports; the port
    // name itself is the value's text.
    EXPECT_EQ(reg.GetValueNames(), (std::vector<AnsiString>{"\\Device\\Serial0", "\\Device\\Serial1"}));
    EXPECT_EQ(reg.ReadString("\\Device\\Serial1"), "/dev/ttyUSB0");

    // Opened for writing this time, so the exception below comes from the key itself and not from
    // read-only access.
    ASSERT_TRUE(reg.OpenKey("\\HARDWARE\\DEVICEMAP\\SERIALCOMM", false));
    EXPECT_THROW(reg.WriteString("\\Device\\Serial2", "COM3"), ERegistryException);
    reg.SetRootKey(HKEY_CURRENT_USER);
    ASSERT_TRUE(reg.OpenKey(AppKey, true));
    reg.WriteInteger("Something", 1);
    // The write above saves the store, and the listed ports must not be saved along with it.
    EXPECT_EQ(FileText().find("SERIALCOMM"), AnsiString::npos);
}

TEST_F(RegistryTest, RegistryIniFileKeepsSectionsAsSubKeysOfItsKey)
{
    {
        TRegistryIniFile ini("Software\\Grids\\Kilns");
        ini.WriteInteger("Columns", "Col0", 64);
        ini.WriteInteger("Columns", "Col1", 120);
        ini.WriteString("Columns", "Pos0", "1");
        ini.WriteFloat("Columns", "Scale", 1.5);
    }
    TRegistryIniFile ini("Software\\Grids\\Kilns");
    EXPECT_EQ(ini.ReadInteger("columns", "col1", 0), 120);
    EXPECT_EQ(ini.ReadInteger("Columns", "Pos0", 0), 1);  // a number written as text
    EXPECT_EQ(ini.ReadInteger("Columns", "Col9", 77), 77);
    EXPECT_EQ(ini.ReadInteger("Nowhere", "Col0", 5), 5);
    EXPECT_EQ(ini.ReadFloat("Columns", "Scale", 0), 1.5);
    // The reverse of Pos0: a number stored as dword can be read as text.
    EXPECT_EQ(ini.ReadString("Columns", "Col0", ""), "64");
    EXPECT_TRUE(ini.ValueExists("Columns", "COL0"));
    TStringList keys;
    ini.ReadSection("Columns", &keys);
    EXPECT_EQ(keys.Count(), 4);
    // The section becomes a subkey of the ini file's key, and 64 is stored as 0x40, a dword and
    // not text.
    EXPECT_TRUE(FileText().find("[HKEY_CURRENT_USER\\Software\\Grids\\Kilns\\Columns]\n\"Col0\"=dword:00000040") !=
                AnsiString::npos);
    ini.EraseSection("Columns");
    EXPECT_FALSE(ini.SectionExists("Columns"));
}

TEST_F(RegistryTest, EscapedKeyNamesKeepEveryTextInAKeyOfItsOwn)
{
    // A backslash separates keys, a line break is refused in a key name, and an empty name would
    // mean the parent key, so these are written with %. The percent sign is escaped as well, so
    // that a text containing "%5C" cannot share a key with one containing a backslash.
    struct Case {
        AnsiString text;
        AnsiString name;
    } cases[] = {
        {"Komora 3", "Komora 3"}, {"Komora 1/2", "Komora 1/2"}, {"..", ".."},   {"", "%"},
        {"\\", "%5C"},            {"A\\B", "A%5CB"},          {"50%", "50%25"}, {"a\nb", "a%0Ab"},
    };
    TRegistry registry;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(EscapeKeyName(c.text), c.name);
        ASSERT_TRUE(registry.OpenKey("\\Software\\Escaped\\" + EscapeKeyName(c.text), true));
        registry.WriteString("Text", c.text);
    }
    // Read back from the file: one key per text, each holding its own text, nothing above them.
    TRegistry reader;
    ASSERT_TRUE(reader.OpenKey("\\Software\\Escaped", false));
    EXPECT_EQ(reader.GetKeyNames().size(), std::size(cases));
    // An empty text left unescaped would have opened Escaped itself and put its value there.
    EXPECT_TRUE(reader.GetValueNames().empty());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        TRegistry one;
        ASSERT_TRUE(one.OpenKey("\\Software\\Escaped\\" + c.name, false));
        EXPECT_EQ(one.ReadString("Text"), c.text);
    }
}

}  // namespace
