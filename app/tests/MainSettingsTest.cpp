// The main key's settings at start-up: the database folder, the language and the main window's
// placement, each read-or-create.

#include "app/Main.h"
#include "language/Ulanguage.h"
#include "framework/core/SysUtils.h"
#include "framework/system/Registry.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>

namespace {

namespace fs = std::filesystem;

class MainSettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        Key = AnsiString("\\Software\\VapordeckTests\\") + info->name() + "\\";
        TRegistry registry;
        registry.DeleteKey(Key);

        FPreviousDir = GetCurrentDir();
        std::random_device random;
        FFolder = fs::temp_directory_path() / ("vd-main-" + std::to_string(random()) + "-" + std::to_string(random()));
        fs::create_directories(FFolder);
        ASSERT_TRUE(SetCurrentDir(FFolder.string()));
    }

    void TearDown() override
    {
        SetCurrentDir(FPreviousDir);
        ReadAvailableLanguages();
        SetActiveLanguage(0);
        DatabaseFolder.clear();
        LanguageName.clear();
        std::error_code ignored;
        fs::remove_all(FFolder, ignored);
    }

    static void WriteLanguageFile(const AnsiString& fileName, const AnsiString& nameLang, const AnsiString& chamber)
    {
        fs::create_directories("Language");
        std::ofstream(fs::path("Language") / fileName)
            << "[Description]\nNameLang=" << nameLang << "\n[Strings]\nStrChamber=" << chamber << "\n";
    }

    bool HasValue(const AnsiString& name)
    {
        TRegistry registry;
        return registry.OpenKey(Key, false) && registry.ValueExists(name);
    }

    AnsiString StoredString(const AnsiString& name)
    {
        TRegistry registry;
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
    setenv("HOME", home.c_str(), 1);
    ReadDatabaseFolderSetting(Key);
    setenv("HOME", savedHome.c_str(), 1);

    EXPECT_EQ(StoredString("Baza"), DatabaseFolder);
    EXPECT_NE(DatabaseFolder.find("/TARVO Ferovantix/Vapordeck/Baza"), AnsiString::npos);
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
    EXPECT_FALSE(HasValue("Language"));
}

TEST_F(MainSettingsTest, TheStoredLanguageIsSelectedAndAnUnknownNameIsWrittenBack)
{
    WriteLanguageFile("English.txt", "English", "Chamber");

    SelectStartupLanguage(Key);  // nothing stored: "default", written
    EXPECT_EQ(LanguageName, "default");
    EXPECT_EQ(StoredString("Language"), "default");
    EXPECT_EQ(Jezici.Active, 0);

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
    EXPECT_EQ(registry.GetValueNames(),
              (std::vector<AnsiString>{"WindowState", "LeftPos", "TopPos", "Height", "Width"}));

    WriteMainPlacement(Key, {2, -4, 30, 600, 800});
    const TMainPlacement second = ReadMainPlacement(Key);
    EXPECT_EQ(second.WindowState, 2);
    EXPECT_EQ(second.Left, -4);
    EXPECT_EQ(second.Top, 30);
    EXPECT_EQ(second.Height, 600);
    EXPECT_EQ(second.Width, 800);
}

} // namespace
