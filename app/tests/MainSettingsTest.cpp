// The main key's settings at start-up: the database folder, the language and the main window's
// placement, each read-or-create.

#include "app/ChamberSettings.h"
#include "app/Main.h"
#include "app/MainLink.h"
#include "bus/LinkSettings.h"
#include "language/Ulanguage.h"
#include "framework/core/SysUtils.h"
#include "framework/system/Registry.h"
#include "framework/testing/TestFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <random>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Gives each test its own registry key and its own temporary folder as current directory, so
// neither stored values nor language files pass from one test to the next. The tests call the
// settings functions with Key and then look at both the program's globals and the stored values.
class MainSettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The trailing backslash matters: subkeys are built by plain appending, as in Key +
        // "Connection\\".
        Key = AnsiString("\\Software\\VapordeckTests\\") + info->name() + "\\";
        TRegistry registry;
        // The key is cleared before the test, not after it, so values left by an earlier run
        // cannot hide a default that should have been created.
        registry.DeleteKey(Key);

        FPreviousDir = GetCurrentDir();
        std::random_device random;
        FFolder = fs::temp_directory_path() / ("vd-main-" + std::to_string(random()) + "-" + std::to_string(random()));
        fs::create_directories(FFolder);
        // Language files are looked up relative to the current directory, so this switch makes the
        // test's own Language folder the one that is found.
        ASSERT_TRUE(SetCurrentDir(FFolder.string()));
    }

    void TearDown() override
    {
        // The order counts: the old directory has to be back before the languages are listed
        // again, otherwise the list would still come from the test's folder. Selecting entry 0
        // then undoes any texts a test loaded.
        SetCurrentDir(FPreviousDir);
        ReadAvailableLanguages();
        SetActiveLanguage(0);
        DatabaseFolder.clear();
        LanguageName.clear();
        // With an error code remove_all reports a failure instead of throwing, so a leftover
        // folder cannot fail a test.
        std::error_code ignored;
        fs::remove_all(FFolder, ignored);
    }

    // Writes a minimal language file with a name and one text. The name inside the file, nameLang,
    // is what the stored setting is matched against. The stream is a temporary that closes at the
    // end of its statement, so the file is complete when this returns.
    static void WriteLanguageFile(const AnsiString& fileName, const AnsiString& nameLang, const AnsiString& chamber)
    {
        fs::create_directories("Language");
        std::ofstream(fs::path("Language") / fileName)
            << "[Description]\nNameLang=" << nameLang << "\n[Strings]\nStrChamber=" << chamber << "\n";
    }

    bool HasValue(const AnsiString& name)
    {
        TRegistry registry;
        // Opening with false does not create the key, so asking leaves the store unchanged; a
        // missing key counts as a missing value.
        return registry.OpenKey(Key, false) && registry.ValueExists(name);
    }

    AnsiString StoredString(const AnsiString& name)
    {
        TRegistry registry;
        // An ASSERT cannot be used here because it returns without a value, so a key that fails to
        // open is recorded and the read still goes on.
        EXPECT_TRUE(registry.OpenKey(Key, false));
        return registry.ReadString(name);
    }

    AnsiString Key;
    AnsiString FPreviousDir;
    fs::path FFolder;
};

TEST_F(MainSettingsTest, DatabaseFolderDefaultsUnderTheDocumentsFolderAndIsNotCreated)
{
    const AnsiString home = FFolder.string() + "/home";
    const char* previousHome = std::getenv("HOME");
    const AnsiString savedHome = previousHome ? previousHome : "";
    // HOME is redirected only around the one call and put back before the checks, since a failing
    // ASSERT further down would leave the test early.
    setenv("HOME", home.c_str(), 1);
    ReadDatabaseFolderSetting(Key);
    setenv("HOME", savedHome.c_str(), 1);

    EXPECT_EQ(StoredString("Baza"), DatabaseFolder);
    EXPECT_NE(DatabaseFolder.find("/TARVO Ferovantix/Vapordeck/Baza"), AnsiString::npos);
    // The path ends in the last letter of "Baza", so no separator is appended to it.
    EXPECT_EQ(DatabaseFolder.back(), 'a');
    EXPECT_FALSE(fs::exists(DatabaseFolder));

    // A stored folder wins.
    TRegistry registry;
    ASSERT_TRUE(registry.OpenKey(Key, false));
    registry.WriteString("Baza", "/srv/kilns");
    ReadDatabaseFolderSetting(Key);
    EXPECT_EQ(DatabaseFolder, "/srv/kilns");
}

TEST_F(MainSettingsTest, WithoutLanguageFilesTheLanguageIsNeitherReadNorWritten)
{
    SelectStartupLanguage(Key);
    EXPECT_EQ(Jezici.Active, 0);
    // With no language file present not even the default name is stored, unlike the first step of
    // the next test, where one file exists.
    EXPECT_FALSE(HasValue("Language"));
}

TEST_F(MainSettingsTest, TheStoredLanguageIsSelectedAndAnUnknownNameIsWrittenBack)
{
    WriteLanguageFile("English.txt", "English", "Chamber");

    SelectStartupLanguage(Key);  // nothing stored: "default", written
    EXPECT_EQ(LanguageName, "default");
    EXPECT_EQ(StoredString("Language"), "default");
    EXPECT_EQ(Jezici.Active, 0);

    // Stores the name through the program's own writer. The single file is entry 1, after the
    // built-in entry 0, and the StrChamber check shows that its texts were loaded and not just its
    // index chosen.
    LanguageName = "English";
    WriteLanguageSetting(Key);
    SelectStartupLanguage(Key);
    EXPECT_EQ(Jezici.Active, 1);
    EXPECT_EQ(StrChamber, u"Chamber");

    TRegistry registry;
    ASSERT_TRUE(registry.OpenKey(Key, false));
    registry.WriteString("Language", "Klingon");
    SelectStartupLanguage(Key);
    EXPECT_EQ(Jezici.Active, 0);
    // An unknown name falls back to entry 0 for this run, but the stored name is kept and not
    // replaced by "default".
    EXPECT_EQ(StoredString("Language"), "Klingon");
}

TEST_F(MainSettingsTest, PlacementIsReadOrCreatedWithItsDefaults)
{
    const TMainPlacement first = ReadMainPlacement(Key);
    EXPECT_EQ(first.WindowState, 0);
    EXPECT_EQ(first.Left, 10);
    EXPECT_EQ(first.Top, 5);
    EXPECT_EQ(first.Height, 720);
    EXPECT_EQ(first.Width, 525);
    TRegistry registry;
    ASSERT_TRUE(registry.OpenKey(Key, false));
    // The comparison is sensitive to order: one read must create exactly these five values in this
    // sequence.
    EXPECT_EQ(registry.GetValueNames(),
              (std::vector<AnsiString>{"WindowState", "LeftPos", "TopPos", "Height", "Width"}));

    // The fields run WindowState, Left, Top, Height, Width, so height comes before width. The
    // negative left must come back as stored, because fitting to the screen is left to
    // MainWindowBounds.
    WriteMainPlacement(Key, {2, -4, 30, 600, 800});
    const TMainPlacement second = ReadMainPlacement(Key);
    EXPECT_EQ(second.WindowState, 2);
    EXPECT_EQ(second.Left, -4);
    EXPECT_EQ(second.Top, 30);
    EXPECT_EQ(second.Height, 600);
    EXPECT_EQ(second.Width, 800);
}

TEST_F(MainSettingsTest, AValueOfTheWrongTypeIsTakenAsMissingAndItsDefaultWrittenBack)
{
    // A hand-edited store, or one an older program left: text where a number is read, a number where
    // text is read, hex bytes. None of them may keep the program from starting.
    const AnsiString connection = Key + "Connection\\";
    const AnsiString chamber = ChamberRegistryKey(Key, "Komora 1");
    // Serves as a binary value wherever a number or a text is expected.
    const Byte bytes[] = {0x02, 0x00};
    {
        TRegistry registry;
        ASSERT_TRUE(registry.OpenKey(Key, true));
        registry.WriteString("Width", "800");
        registry.WriteBinaryData("WindowState", bytes, sizeof bytes);
        registry.WriteInteger("Baza", 1);
        registry.WriteInteger("Language", 2);
        ASSERT_TRUE(registry.OpenKey(connection, true));
        registry.WriteString("TcpPort", "9099");
        registry.WriteBinaryData("ConnectionType", bytes, sizeof bytes);
        registry.WriteInteger("CommPort", 3);
        registry.WriteBinaryData("TcpIpAddress", bytes, sizeof bytes);
        ASSERT_TRUE(registry.OpenKey(chamber, true));
        registry.WriteString("WindowLeft", "40");
        registry.WriteBinaryData("Maksimum", bytes, sizeof bytes);
    }
    WriteLanguageFile("English.txt", "English", "Chamber");

    TMainPlacement placement;
    ASSERT_NO_THROW(placement = ReadMainPlacement(Key));
    EXPECT_EQ(placement.Width, 525);
    EXPECT_EQ(placement.WindowState, 0);
    ASSERT_NO_THROW(ReadDatabaseFolderSetting(Key));
    EXPECT_NE(DatabaseFolder.find("/Vapordeck/Baza"), AnsiString::npos);
    ASSERT_NO_THROW(SelectStartupLanguage(Key));
    EXPECT_EQ(LanguageName, "default");
    ASSERT_NO_THROW(ReadLinkSettings(Key));
    // The stored text "9099" spells the same number as the default, so this check alone cannot
    // tell the two apart; the rdInteger entry in the table below does.
    EXPECT_EQ(TcpPort, 9099);
    EXPECT_EQ(ConnectionType.load(), 0);
    EXPECT_EQ(CommPort, "COM1");
    EXPECT_EQ(TcpIpAddress, "localhost");
    TChamberSettings settings;
    // The point passed in supplies the default position, which is why WindowLeft becomes 508 and
    // not the 40 stored as text.
    ASSERT_NO_THROW(settings = ReadChamberSettings(chamber, TPoint{508, 24}));
    EXPECT_EQ(settings.WindowLeft, 508);
    EXPECT_EQ(settings.Maksimum, 120);

    struct Case {
        AnsiString key;
        AnsiString name;
        TRegDataType type;
    } cases[] = {
        {Key, "Width", rdInteger},          {Key, "WindowState", rdInteger},
        {Key, "Baza", rdString},            {Key, "Language", rdString},
        {connection, "TcpPort", rdInteger}, {connection, "ConnectionType", rdInteger},
        {connection, "CommPort", rdString}, {connection, "TcpIpAddress", rdString},
        {chamber, "WindowLeft", rdInteger}, {chamber, "Maksimum", rdInteger},
    };
    TRegistry registry;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(registry.OpenKey(c.key, false));
        EXPECT_EQ(registry.GetDataType(c.name), c.type);  // the default, written back
    }
    ASSERT_TRUE(registry.OpenKey(Key, false));
    EXPECT_EQ(registry.ReadInteger("Width"), 525);
    ASSERT_TRUE(registry.OpenKey(chamber, false));
    EXPECT_EQ(registry.ReadInteger("WindowLeft"), 508);
    registry.DeleteKey(chamber);
}

// Needs no registry, as MainWindowBounds works only on its arguments. Stored values give left,
// top, height and width, while the expected rectangles give left, top, right and bottom. The rows
// imply a smallest size of 320 by 240: no width and no height at 10, 5 give a right edge of 10 +
// 320 = 330 and a bottom of 5 + 240 = 245.
TEST(MainWindowPlacement, ExtremeStoredValuesStillPutTheWindowOnTheAreaLargeEnoughToUse)
{
    // Adding two values of this size overflows an int, so a right edge taken as plain left plus
    // width would be undefined. In the first row the width is cut to 1280, which leaves 0 as the
    // only left that fits.
    constexpr int Max = std::numeric_limits<int>::max();
    constexpr int Min = std::numeric_limits<int>::min();
    const TRect area{0, 0, 1280, 1024};
    struct Case {
        const char* what;
        TMainPlacement stored;
        TRect shown;
    } cases[] = {
        {"left and width at the largest int", {0, Max, 5, 720, Max}, {0, 5, 1280, 725}},
        {"smallest left with a negative width", {0, Min, 5, 720, -100}, {0, 5, 320, 725}},
        {"every value at an end", {0, Min, Max, Max, Min}, {0, 0, 320, 1024}},
        {"top and height at the largest int", {0, 10, Max, Max, 525}, {10, 0, 535, 1024}},
        // A window a line high or a pixel wide would hide its menus and every chamber window in it.
        {"a height of -1", {0, 10, 5, -1, 525}, {10, 5, 535, 245}},
        {"no width and no height", {0, 10, 5, 0, 0}, {10, 5, 330, 245}},
        {"a height of one line", {0, 10, 5, 12, 525}, {10, 5, 535, 245}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(MainWindowBounds(c.stored, area), c.shown);
    }
}

// Counts the replacements of the settings file made while `write` runs.
int FileReplacements(const std::function<void()>& write)
{
    return CountFileReplacements(RegistryFileName(), write);
}

TEST_F(MainSettingsTest, OneExitsValuesReachTheFileInOneReplacement)
{
    // A program killed between two replacements would come back with values mixed from two exits.
    ReadMainPlacement(Key);
    // These first reads create the defaults up front, so the counts below cover only the writes
    // themselves.
    ReadLinkSettings(Key);
    const AnsiString chamber = ChamberRegistryKey(Key, "Komora 1");
    ReadChamberSettings(chamber);
    struct Case {
        const char* what;
        std::function<void()> write;
    } cases[] = {
        {"main window", [this] { WriteMainPlacement(Key, {2, 40, 30, 600, 800}); }},
        {"link",
         [this] {
             ConnectionType = 1;
             CommPort = "/dev/ttyUSB1";
             TcpIpAddress = "gateway.local";
             TcpPort = 5020;
             BaudRate = 6;
             TimeOutCom = 80;
             TimeOutTCP = 2500;
             WriteLinkSettings(Key);
         }},
        {"chamber window", [&chamber] { WriteChamberSettings(chamber, 12, 88, 2, 40, 60); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A writer that saved value by value would replace the file several times here, since it
        // stores several values per call.
        EXPECT_EQ(FileReplacements(c.write), 1);
    }
    // Reading back shows that the single replacement carried the new values and was not merely one
    // write of a part of them.
    const TMainPlacement placement = ReadMainPlacement(Key);
    EXPECT_EQ(placement.Left, 40);
    EXPECT_EQ(placement.Width, 800);
    ReadLinkSettings(Key);
    EXPECT_EQ(TcpIpAddress, "gateway.local");
    EXPECT_EQ(TimeOutTCP.load(), 2500);
    EXPECT_EQ(ReadChamberSettings(chamber).WindowTop, 60);
    // A first start writes its defaults in one replacement too.
    TRegistry registry;
    // Deleting changes the file as well, so it is done outside the counted call.
    registry.DeleteKey(Key);
    EXPECT_EQ(FileReplacements([this] { ReadMainPlacement(Key); }), 1);
}

} // namespace
