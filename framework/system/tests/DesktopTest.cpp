// The desktop services: documents folder, program folder, and which paths may be opened as documents.
#include "framework/system/Desktop.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

class DesktopTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/vd-desktop-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        Folder = pattern;
        SetDocumentLauncher([this](const AnsiString& path) {
            Launched.push_back(path);
            return true;
        });
    }
    void TearDown() override
    {
        SetDocumentLauncher(nullptr);
        fs::remove_all(Folder);
    }

    AnsiString MakeFile(const AnsiString& name, fs::perms perms) const
    {
        const AnsiString path = Folder + "/" + name;
        std::ofstream(path) << "content";
        fs::permissions(path, perms);
        return path;
    }

    AnsiString Folder;
    std::vector<AnsiString> Launched;
};

TEST_F(DesktopTest, OpenDocumentRefusesWhatIsNotAPlainExistingFile)
{
    const fs::perms readable = fs::perms::owner_read | fs::perms::owner_write;
    const AnsiString executable = MakeFile("tool.sh", readable | fs::perms::owner_exec);
    const AnsiString groupExecutable = MakeFile("other.sh", readable | fs::perms::group_exec);
    fs::create_directory(Folder + "/Help.pdf");
    const AnsiString cases[] = {"", Folder, Folder + "/Help.pdf", Folder + "/missing.pdf", executable, groupExecutable};
    for (const AnsiString& path : cases) {
        SCOPED_TRACE(path);
        EXPECT_FALSE(OpenDocument(path));
    }
    EXPECT_TRUE(Launched.empty());
}

TEST_F(DesktopTest, OpenDocumentHandsTheViewerTheAbsolutePath)
{
    const AnsiString document = MakeFile("-manual.pdf", fs::perms::owner_read | fs::perms::owner_write);
    const fs::path previous = fs::current_path();
    fs::current_path(Folder);
    const bool opened = OpenDocument("-manual.pdf");
    fs::current_path(previous);
    EXPECT_TRUE(opened);
    // An absolute path: a name that starts with "-" cannot pass for an option of the viewer.
    EXPECT_EQ(Launched, (std::vector<AnsiString>{document}));
}

TEST_F(DesktopTest, DocumentsFolderComesFromUserDirsOrDefaultsUnderHome)
{
    const char* oldHome = std::getenv("HOME");
    const char* oldConfig = std::getenv("XDG_CONFIG_HOME");
    const std::string savedHome = oldHome != nullptr ? oldHome : "";
    const std::string savedConfig = oldConfig != nullptr ? oldConfig : "";
    setenv("HOME", Folder.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (Folder + "/cfg").c_str(), 1);

    EXPECT_EQ(GetDocumentsFolder(), Folder + "/Documents");
    fs::create_directories(Folder + "/cfg");
    std::ofstream(Folder + "/cfg/user-dirs.dirs") << "# written by xdg-user-dirs-update\n"
                                                     "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
                                                     "XDG_DOCUMENTS_DIR=\"$HOME/Dokumenti/\"\n";
    EXPECT_EQ(GetDocumentsFolder(), Folder + "/Dokumenti");

    setenv("HOME", savedHome.c_str(), 1);
    setenv("XDG_CONFIG_HOME", savedConfig.c_str(), 1);
}

TEST(Desktop, ExecutableFolderHoldsTheRunningProgram)
{
    const AnsiString folder = GetExecutableFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_NE(folder.back(), '/');
    EXPECT_TRUE(fs::exists(fs::path(folder) / fs::read_symlink("/proc/self/exe").filename()));
}

}  // namespace
