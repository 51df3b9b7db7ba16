// Files replaced whole: permissions, links, leftovers, the no-replace mode, and a saver killed at
// random moments, which must always leave the old or the new content.
#include "framework/core/SysUtils.h"
#include "framework/testing/TestFiles.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

class FileReplacementTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "vd-replace-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        FFolder = pattern;
    }
    void TearDown() override { fs::remove_all(FFolder); }

    AnsiString File(const AnsiString& name) const { return FFolder + "/" + name; }

    std::set<AnsiString> Names() const
    {
        std::set<AnsiString> names;
        for (const auto& entry : fs::directory_iterator(FFolder))
            names.insert(entry.path().filename().string());
        return names;
    }

    AnsiString FFolder;
};

unsigned ModeOf(const AnsiString& fileName)
{
    struct stat info {};
    ::stat(fileName.c_str(), &info);
    return info.st_mode & 07777;
}

TEST_F(FileReplacementTest, ANewFileFollowsTheUmaskAndAReplacedOneKeepsItsMode)
{
    const AnsiString name = File("settings.ini");
    const mode_t previous = ::umask(027);
    EXPECT_EQ(WriteFileAtomically(name, "one"), 0);
    ::umask(previous);
    EXPECT_EQ(ModeOf(name), 0640u);

    ::chmod(name.c_str(), 0604);
    EXPECT_EQ(WriteFileAtomically(name, "two"), 0);
    EXPECT_EQ(ReadBytes(name), "two");
    EXPECT_EQ(ModeOf(name), 0604u);
    EXPECT_EQ(Names(), std::set<AnsiString>{"settings.ini"});
}

TEST_F(FileReplacementTest, LeftoversAreRemovedAndPlantedLinksNeverFollowed)
{
    const AnsiString name = File("plant.cfg");
    const AnsiString victim = File("victim");
    std::ofstream(victim) << "untouched";
    // What killed saves leave, and a link someone planted at a temporary's name.
    std::ofstream(File(".plant.cfg.tmp-Ab12Cd")) << "half";
    std::ofstream(File(".plant.cfg.tmp-zzzzzz")) << "";
    fs::create_symlink(victim, File(".plant.cfg.tmp-LINKED"));
    // Not ours: other names, another file's temporaries, a longer suffix.
    std::ofstream(File(".other.cfg.tmp-Ab12Cd")) << "x";
    std::ofstream(File("plant.cfg.tmp-Ab12Cd")) << "x";
    std::ofstream(File(".plant.cfg.tmp-Ab12Cd7")) << "x";

    EXPECT_EQ(WriteFileAtomically(name, "new"), 0);
    EXPECT_EQ(ReadBytes(name), "new");
    EXPECT_EQ(ReadBytes(victim), "untouched");
    EXPECT_EQ(Names(), (std::set<AnsiString>{"plant.cfg", "victim", ".other.cfg.tmp-Ab12Cd", "plant.cfg.tmp-Ab12Cd",
                                             ".plant.cfg.tmp-Ab12Cd7"}));
}

TEST_F(FileReplacementTest, ALinkAtTheTargetIsWrittenThrough)
{
    const AnsiString real = File("real.txt");
    std::ofstream(real) << "old";
    fs::create_symlink(real, File("link.txt"));
    EXPECT_EQ(WriteFileAtomically(File("link.txt"), "new"), 0);
    EXPECT_TRUE(fs::is_symlink(File("link.txt")));
    EXPECT_EQ(ReadBytes(real), "new");
}

TEST_F(FileReplacementTest, FailIfExistsNeverReplacesAndFailuresLeaveNoTemporary)
{
    const AnsiString name = File("copy.txt");
    EXPECT_EQ(WriteFileAtomically(name, "first", true), 0);
    EXPECT_EQ(WriteFileAtomically(name, "second", true), EEXIST);
    EXPECT_EQ(ReadBytes(name), "first");
    EXPECT_EQ(WriteFileAtomically(File("missing/x.txt"), "x"), ENOENT);
    fs::create_directory(File("folder"));
    EXPECT_EQ(WriteFileAtomically(File("folder"), "x"), EISDIR);
    EXPECT_EQ(Names(), (std::set<AnsiString>{"copy.txt", "folder"}));

    // A replacement given up before Commit leaves nothing.
    {
        TFileReplacement replacement(File("abandoned.txt"));
        ASSERT_EQ(replacement.Error(), 0);
        replacement.Write("partial", 7);
    }
    EXPECT_EQ(Names(), (std::set<AnsiString>{"copy.txt", "folder"}));
}

TEST_F(FileReplacementTest, SavesNeverWaitOnOthersAndWaitForOwnSavesABoundedTime)
{
    const AnsiString name = File("held.txt");
    // Anyone who can read the folder can lock it; a save there must not wait for that.
    const int folder = ::open(FFolder.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(folder, 0);
    ASSERT_EQ(::flock(folder, LOCK_EX), 0);
    const pid_t saver = ::fork();
    ASSERT_GE(saver, 0);
    if (saver == 0) {
        ::alarm(20);
        ::_exit(WriteFileAtomically(name, "one"));
    }
    int status = 0;
    ::waitpid(saver, &status, 0);
    ::close(folder);
    ASSERT_TRUE(WIFEXITED(status)) << "the save waited for a lock on the folder";
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(ReadBytes(name), "one");

    // Another save of this user that holds the lock makes a save give up with EBUSY after the wait.
    int toParent[2], toChild[2];
    ASSERT_EQ(::pipe(toParent), 0);
    ASSERT_EQ(::pipe(toChild), 0);
    const pid_t holder = ::fork();
    ASSERT_GE(holder, 0);
    if (holder == 0) {
        ::close(toChild[1]);
        TFileUpdateLock lock(name);
        const char held = lock.Error() == 0 ? 1 : 0;
        char release = 0;
        ::_exit(::write(toParent[1], &held, 1) == 1 && ::read(toChild[0], &release, 1) >= 0 ? 0 : 1);
    }
    char held = 0;
    ASSERT_EQ(::read(toParent[0], &held, 1), 1);
    ASSERT_EQ(held, 1);
    SetFileUpdateLockWait(100);
    EXPECT_EQ(WriteFileAtomically(name, "two"), EBUSY);
    EXPECT_EQ(TFileUpdateLock(name).Error(), EBUSY);
    EXPECT_EQ(ReadBytes(name), "one");
    ::close(toChild[1]);
    ::waitpid(holder, &status, 0);
    EXPECT_EQ(WriteFileAtomically(name, "three"), 0);
    SetFileUpdateLockWait(10000);
    EXPECT_EQ(ReadBytes(name), "three");
    EXPECT_EQ(Names(), std::set<AnsiString>{"held.txt"}) << "the lock file is kept outside the folder";
    for (int fd : {toParent[0], toParent[1], toChild[0]})
        ::close(fd);
}

// The content of save number n: its number first, a body whose size and bytes follow n, its number last.
AnsiString Content(int n)
{
    AnsiString text = "save " + IntToStr(n) + "\n";
    std::mt19937 bytes(static_cast<unsigned>(n));
    const std::size_t size = 48 * 1024 + static_cast<std::size_t>(n % 7) * 4093;
    for (std::size_t i = 0; i < size; ++i)
        text += static_cast<char>('a' + bytes() % 26);
    return text + "\nend " + IntToStr(n) + "\n";
}

int SaveNumber(const AnsiString& text)
{
    if (text.compare(0, 5, "save ") != 0)
        return -1;
    const int n = StrToIntDef(text.substr(5, text.find('\n') - 5), -1);
    return n >= 0 && text == Content(n) ? n : -1;
}

TEST_F(FileReplacementTest, ASaverKilledAtAnyMomentLeavesTheOldOrTheNewFile)
{
    const AnsiString name = File("state.dat");
    ASSERT_EQ(WriteFileAtomically(name, Content(0)), 0);
    std::mt19937 random(20261212);
    int previous = 0;
    int leftovers = 0;
    for (int kill = 0; kill < 60; ++kill) {
        int pipeFds[2];
        ASSERT_EQ(::pipe(pipeFds), 0);
        // Each child numbers its saves from its own thousand, so the file tells who wrote it.
        const int first = (kill + 1) * 1000;
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(pipeFds[0]);
            for (int n = first;; ++n) {
                const char tick = 1;
                if (::write(pipeFds[1], &tick, 1) != 1 || WriteFileAtomically(name, Content(n)) != 0)
                    ::_exit(1);
            }
        }
        ::close(pipeFds[1]);
        // Let the child begin a random number of saves, then kill it a random time into the last.
        const int started = 1 + static_cast<int>(random() % 3);
        int seen = 0;
        char tick = 0;
        while (seen < started && ::read(pipeFds[0], &tick, 1) == 1)
            ++seen;
        const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(random() % 3000);
        while (std::chrono::steady_clock::now() < until) {
        }
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        ::close(pipeFds[0]);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the saver failed before it was killed";

        const int found = SaveNumber(ReadBytes(name));
        ASSERT_TRUE(found == previous || (found >= first && found < first + 1000))
            << "kill " << kill << ": neither the old nor a new file (" << found << ")";
        previous = found;
        leftovers += static_cast<int>(Names().size()) - 1;
    }
    // The next save clears what the killed ones left.
    ASSERT_EQ(WriteFileAtomically(name, Content(1)), 0);
    EXPECT_EQ(SaveNumber(ReadBytes(name)), 1);
    EXPECT_EQ(Names(), std::set<AnsiString>{"state.dat"});
    RecordProperty("temporaries_seen_after_kills", leftovers);
}

}  // namespace
