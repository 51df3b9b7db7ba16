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

AnsiString RefusalOf(const AnsiString& folder)
{
    try {
        TFolderLock second(folder);
    } catch (const EFolderInUse& e) {
        return e.Message();
    }
    return AnsiString();
}

TEST_F(FolderLockTest, ASecondInstanceIsToldWhoHoldsTheFolder)
{
    {
        TFolderLock first(FFolder);
        const AnsiString message = RefusalOf(FFolder);
        EXPECT_NE(message.find("The folder " + FFolder + " is in use by another instance"), AnsiString::npos) << message;
        EXPECT_NE(message.find("process " + IntToStr(static_cast<int>(::getpid())) + " of user "), AnsiString::npos)
            << message;
    }
    // Released with its holder.
    EXPECT_EQ(RefusalOf(FFolder), "");
    EXPECT_THROW(TFolderLock(FFolder + "/missing"), EInOutError);
}

TEST_F(FolderLockTest, TheLockOfAKilledProcessIsFreeAgain)
{
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(ready[0]);
        TFolderLock held(FFolder);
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
    EXPECT_NE(RefusalOf(FFolder).find("process " + IntToStr(static_cast<int>(child)) + " "), AnsiString::npos);
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_NO_THROW(TFolderLock again(FFolder));
}

}  // namespace
