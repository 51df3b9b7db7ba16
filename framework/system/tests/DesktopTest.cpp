// The desktop services: documents folder, program folder, and which paths may be opened as documents.
#include "framework/system/Desktop.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

// Puts an environment variable back as it was, unset included.
class TSavedVariable {
public:
    explicit TSavedVariable(const char* name) : FName(name)
    {
        const char* value = std::getenv(name);
        // An unset variable and one set to empty text must be told apart, as the destructor
        // removes the first and sets the second again.
        FWasSet = value != nullptr;
        // The value is copied because a later setenv may invalidate the pointer from getenv.
        if (FWasSet)
            FValue = value;
    }
    ~TSavedVariable()
    {
        if (FWasSet)
            ::setenv(FName, FValue.c_str(), 1);
        else
            ::unsetenv(FName);
    }

private:
    // Only the pointer is kept, so the name must outlive this object; the tests pass literals.
    const char* FName;
    bool FWasSet = false;
    std::string FValue;
};

// Gives each test a temporary folder of its own and a launcher that only records what it is
// handed, so no viewer or browser starts.
class DesktopTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A writable array, since mkdtemp puts the folder's real name in place of the X
        // characters.
        char pattern[] = "/tmp/vd-desktop-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        Folder = pattern;
        // The launcher holds this fixture's address, so TearDown has to take it away before the
        // fixture is destroyed. It reports success, so a false from the opening functions is their
        // own refusal.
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
        // Set after the file is written, and replacing its mode entirely, so the umask has no say
        // in which bits the test sees.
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
    // Executable for the group but not for the owner: testing the owner's bit alone would let this
    // one through.
    const AnsiString groupExecutable = MakeFile("other.sh", readable | fs::perms::group_exec);
    // A folder with a document's name shows that the extension does not decide.
    fs::create_directory(Folder + "/Help.pdf");
    // A pipe would block the viewer (or the caller) on open; a device is no document either.
    const AnsiString pipe = Folder + "/pipe.pdf";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    fs::create_symlink(pipe, Folder + "/link-to-pipe.pdf");
    fs::create_symlink(Folder + "/gone.pdf", Folder + "/dangling.pdf");
    const AnsiString cases[] = {"",        Folder,          Folder + "/Help.pdf", Folder + "/missing.pdf",
                                executable, groupExecutable, pipe,                 Folder + "/link-to-pipe.pdf",
                                Folder + "/dangling.pdf",    "/dev/null"};
    for (const AnsiString& path : cases) {
        SCOPED_TRACE(path);
        EXPECT_FALSE(OpenDocument(path));
    }
    // The refusals must come before the launcher; a false returned after a launch would fail here.
    EXPECT_TRUE(Launched.empty());
}

TEST_F(DesktopTest, OpenDocumentHandsTheViewerTheAbsolutePath)
{
    const AnsiString document = MakeFile("-manual.pdf", fs::perms::owner_read | fs::perms::owner_write);
    const fs::path previous = fs::current_path();
    fs::current_path(Folder);
    // The result is kept and checked later, so the working folder, which the whole process shares,
    // is put back first.
    const bool opened = OpenDocument("-manual.pdf");
    fs::current_path(previous);
    EXPECT_TRUE(opened);
    // An absolute path: a name that starts with "-" cannot pass for an option of the viewer.
    EXPECT_EQ(Launched, (std::vector<AnsiString>{document}));
}

TEST_F(DesktopTest, OnlyWebAddressesReachTheBrowser)
{
    struct Case {
        AnsiString url;
        bool opened;
    } cases[] = {
        {"https://www.example.org/vapordeck", true},
        {"http://10.0.0.7:8080/", true},
        {"file:///etc/passwd", false},
        {"--help", false},
        {"https://", false},
        {"https://a b", false},
        {"https://a\nb", false},
        {"javascript:alert(1)", false},
        {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        // The record grows across calls, so it is emptied to make the count below that of this
        // case alone.
        Launched.clear();
        EXPECT_EQ(OpenWebAddress(c.url), c.opened);
        EXPECT_EQ(Launched.size(), c.opened ? 1u : 0u);
        // A failed EXPECT lets the test go on, so the list is checked again before its first
        // element is read.
        if (c.opened && !Launched.empty()) {
            EXPECT_EQ(Launched[0], c.url);
        }
    }
}

TEST_F(DesktopTest, LinksOpenOnlyForWebFileTransferAndMailSchemes)
{
    // The scheme counts in either letter case, so "HTTP:" opens and "FILE:" is refused. It also
    // has to stand at the start: "-e mailto:x@y" contains an allowed one and is still refused.
    struct Case {
        AnsiString url;
        bool opened;
    } cases[] = {
        {"https://www.example.org/steam", true},
        {"HTTP://example.org", true},
        {"ftp://ftp.example.org/logs/", true},
        {"mailto:operator@example.org", true},
        {"mailto:", false},
        {"file:///usr/bin/xterm", false},
        {"FILE://C:/x.exe", false},
        {"smb://server/share", false},
        {"ftp://a b", false},
        {"cell://R2C3", false},
        {"-e mailto:x@y", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        Launched.clear();
        EXPECT_EQ(OpenLink(c.url), c.opened);
        // Comparing whole lists checks both that there was exactly one launch and that the address
        // arrived unchanged.
        EXPECT_EQ(Launched, c.opened ? std::vector<AnsiString>{c.url} : std::vector<AnsiString>{});
    }
}

TEST_F(DesktopTest, DocumentsFolderComesFromUserDirsOrDefaultsUnderHome)
{
    // Both are saved before the first setenv, and their destructors restore them however the test
    // ends.
    const TSavedVariable savedHome("HOME");
    const TSavedVariable savedConfig("XDG_CONFIG_HOME");
    setenv("HOME", Folder.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (Folder + "/cfg").c_str(), 1);

    // The configuration folder does not exist yet, so this is the default under HOME.
    EXPECT_EQ(GetDocumentsFolder(), Folder + "/Documents");
    fs::create_directories(Folder + "/cfg");
    std::ofstream(Folder + "/cfg/user-dirs.dirs") << "# written by xdg-user-dirs-update\n"
                                                     "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
                                                     "XDG_DOCUMENTS_DIR=\"$HOME/Dokumenti/\"\n";
    // The second call finds the new file, so the first answer was not kept. $HOME is expanded and
    // the closing slash dropped: "$HOME/Dokumenti/" becomes Folder + "/Dokumenti".
    EXPECT_EQ(GetDocumentsFolder(), Folder + "/Dokumenti");
}

TEST(Desktop, ProgramVersionIsTheOneTheBuildSets)
{
    // Starting from -1 keeps a part that was not read from passing for a zero. The ASSERT stops
    // the test unless all four were found.
    int parts[4] = {-1, -1, -1, -1};
    ASSERT_EQ(std::sscanf(VD_PROGRAM_VERSION, "%d.%d.%d.%d", &parts[0], &parts[1], &parts[2], &parts[3]), 4);
    const TProgramVersion version = GetProgramVersion();
    EXPECT_EQ(version.Major, parts[0]);
    EXPECT_EQ(version.Minor, parts[1]);
    EXPECT_EQ(version.Release, parts[2]);
    EXPECT_EQ(version.Build, parts[3]);
    EXPECT_EQ(version.Text(), VD_PROGRAM_VERSION);
}

TEST(Desktop, ExecutableFolderHoldsTheRunningProgram)
{
    const AnsiString folder = GetExecutableFolder();
    ASSERT_FALSE(folder.empty());
    // Callers can add "/" and a name without doubling the slash.
    EXPECT_NE(folder.back(), '/');
    EXPECT_TRUE(fs::exists(fs::path(folder) / fs::read_symlink("/proc/self/exe").filename()));
}

}  // namespace
