// The state the application shares before any setting is read, the settings key, and opening a
// language's help file.

#include "app/Main.h"

#include "framework/core/SysUtils.h"
#include "framework/system/Desktop.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <vector>

namespace {

namespace fs = std::filesystem;

// These globals are shared by the whole process, so the expectations hold only if no earlier test
// in the same run has changed them.
TEST(AppState, BeforeTheSettingsAreReadTheLinkIsSerialAndNotReady)
{
    EXPECT_EQ(ConnectionType.load(), 0);
    EXPECT_EQ(CommPort, "COM1");
    EXPECT_EQ(TcpIpAddress, "localhost");
    EXPECT_EQ(TcpPort, 9099);
    EXPECT_EQ(BaudRate, 0);
    // BaudRate holds an index into BaudRates, not a speed: index 0 gives 1200.
    EXPECT_EQ(BaudRates[BaudRate], 1200);
    EXPECT_EQ(TimeOutCom.load(), 50);
    EXPECT_EQ(TimeOutTCP.load(), 5000);
    EXPECT_FALSE(LinkReady.load());
    EXPECT_EQ(CommHandle.load(), HANDLE(0));
    EXPECT_EQ(TcpClient, nullptr);

    for (int slot = 0; slot < MaxChamberWindows; ++slot)
        EXPECT_EQ(ChamberWindows[slot], nullptr) << slot;
    EXPECT_EQ(DatabaseFolder, "");
    EXPECT_EQ(LanguageName, "");
}

TEST(AppState, BaudRateIndexSelectsTheLineSpeed)
{
    // The order of the table matters because settings store the index: the benchmark writes 3 for
    // its 9600 baud line, so a reordered table would give stored settings another speed.
    const int expected[] = {1200, 2400, 4800, 9600, 14400, 19200, 38400, 57600};
    for (int index = 0; index < 8; ++index)
        EXPECT_EQ(BaudRates[index], expected[index]) << index;
}

TEST(AppState, SettingsKeyIsBuiltFromMakerAndProduct)
{
    EXPECT_EQ(SettingsKey(), "\\Software\\TARVO Ferovantix\\Vapordeck\\");
    // Both parts end in a backslash, so a subkey is appended without adding a separator.
    EXPECT_EQ(SettingsKey() + ConnectionSubKey, "\\Software\\TARVO Ferovantix\\Vapordeck\\Connection\\");
}

// A temporary current folder with a launcher that records what would be opened.
class HelpFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Saved before the change of folder, since TearDown returns to it. If the change fails,
        // the assertion keeps the test body from writing its relative paths into another folder.
        FPreviousDir = GetCurrentDir();
        std::random_device random;
        FFolder = fs::temp_directory_path() / ("vd-help-" + std::to_string(random()) + "-" + std::to_string(random()));
        fs::create_directories(FFolder / "help");
        ASSERT_TRUE(SetCurrentDir(FFolder.string()));
        // The launcher only records the path and always reports success, so a refusal in a test
        // does not come from it.
        SetDocumentLauncher([this](const AnsiString& path) {
            FOpened.push_back(path);
            return true;
        });
    }

    void TearDown() override
    {
        // The launcher captures this fixture and must not outlive it. The current folder is then
        // restored before the temporary one is removed.
        SetDocumentLauncher(nullptr);
        SetCurrentDir(FPreviousDir);
        std::error_code ignored;
        fs::remove_all(FFolder, ignored);
    }

    static void WriteFile(const fs::path& path, bool executable = false)
    {
        // The unnamed stream closes at the end of this statement, so the file is complete before
        // its permissions change.
        std::ofstream(path) << "<html></html>\n";
        if (executable)
            fs::permissions(path, fs::perms::owner_exec, fs::perm_options::add);
    }

    AnsiString FPreviousDir;
    fs::path FFolder;
    std::vector<AnsiString> FOpened;
};

TEST_F(HelpFileTest, OnlyAnExistingDocumentIsOpened)
{
    WriteFile("default.htm");
    WriteFile("help/sr.HTML");
    WriteFile("run.sh");
    WriteFile("viewer.desktop");
    WriteFile("trap.htm", true);

    struct Case {
        AnsiString fileHelp;
        bool opened;
    } cases[] = {
        {"default.htm", true},
        {"help\\sr.HTML", true},  // written with the Windows separator
        {"missing.htm", false},
        {"", false},
        {"help", false},            // a folder
        {"run.sh", false},          // not a document, though it exists
        {"viewer.desktop", false},  // would start a program through the viewer
        {"trap.htm", false},        // executable
    };
    // Checking the count as well as the result shows that a refused name never reached the
    // launcher. default.htm and trap.htm have the same content and extension, and differ only in
    // the execute permission.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fileHelp);
        FOpened.clear();
        EXPECT_EQ(OpenHelpFile(c.fileHelp), c.opened);
        EXPECT_EQ(FOpened.size(), c.opened ? 1u : 0u);
    }

    // The launcher must get the full path with the separator converted. canonical resolves links
    // in the temporary folder's own path, as the comparison is by text.
    FOpened.clear();
    ASSERT_TRUE(OpenHelpFile("help\\sr.HTML"));
    ASSERT_EQ(FOpened.size(), 1u);
    EXPECT_EQ(fs::path(FOpened[0]), fs::canonical(FFolder / "help" / "sr.HTML"));
}

} // namespace
