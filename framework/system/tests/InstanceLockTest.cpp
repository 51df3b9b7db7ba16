// The folder lock of a program instance: a second holder is refused with the first one's name, and
// the lock of a killed process is free again.
#include "framework/system/InstanceLock.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

class FolderLockTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "vd-folderlock-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        FFolder = pattern;
    }
    void TearDown() override { fs::remove_all(FFolder); }
    AnsiString FFolder;
};

// The program's words for a held folder, as a language file gives them.
const AnsiString InUse = "Folder %s: proces %s, korisnik %s, racunar %s, od %s.";

AnsiString RefusalOf(const AnsiString& folder, const AnsiString& inUse = InUse)
{
    try {
        TFolderLock second(folder, inUse);
    } catch (const EFolderInUse& e) {
        return e.Message();
    }
    return AnsiString();
}

TEST_F(FolderLockTest, ASecondInstanceIsToldWhoHoldsTheFolder)
{
    {
        TFolderLock first(FFolder, InUse);
        // In the program's words, which the framework only fills in.
        const AnsiString message = RefusalOf(FFolder);
        EXPECT_EQ(message.rfind("Folder " + FFolder + ": proces " + IntToStr(static_cast<int>(::getpid())) + ", korisnik ", 0),
                  0u)
            << message;
        EXPECT_EQ(message.find("process"), AnsiString::npos) << message;
        EXPECT_EQ(message.find("\t"), AnsiString::npos) << message;
        // A text with fewer places leaves the rest out; one with more keeps the extra "%s".
        EXPECT_EQ(RefusalOf(FFolder, "Zauzeto: %s"), "Zauzeto: " + FFolder);
        const AnsiString extra = RefusalOf(FFolder, "%s %s %s %s %s %s");
        EXPECT_EQ(extra.rfind(FFolder + " " + IntToStr(static_cast<int>(::getpid())) + " ", 0), 0u) << extra;
        EXPECT_EQ(extra.substr(extra.size() - 3), " %s") << extra;
    }
    // Released with its holder.
    EXPECT_EQ(RefusalOf(FFolder), "");
    EXPECT_THROW(TFolderLock(FFolder + "/missing", InUse), EInOutError);
}

TEST_F(FolderLockTest, TheLockOfAKilledProcessIsFreeAgain)
{
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(ready[0]);
        TFolderLock held(FFolder, InUse);
        const char byte = 1;
        if (::write(ready[1], &byte, 1) != 1)
            ::_exit(1);
        for (;;)
            ::pause();
    }
    ::close(ready[1]);
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    ::close(ready[0]);
    EXPECT_NE(RefusalOf(FFolder).find("proces " + IntToStr(static_cast<int>(child)) + ","), AnsiString::npos);
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_NO_THROW(TFolderLock again(FFolder, InUse));
}

}  // namespace
