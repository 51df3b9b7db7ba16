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
#include <thread>
#include <set>
#include <vector>
#include <fcntl.h>
#include <grp.h>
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

// What the probe saw of each temporary: its permissions the moment it existed, and whether another
// user could open it then (0 no, 1 yes, -1 not tried).
struct TTemporarySeen {
    unsigned Mode = 0;
    int OtherUserOpened = -1;
};
std::vector<TTemporarySeen> TemporariesSeen;
bool TryAsOtherUser = false;
constexpr uid_t OtherUser = 65534;

void RecordTemporary(const AnsiString& temporary, int fd)
{
    TTemporarySeen seen;
    struct stat info {};
    ::fstat(fd, &info);
    seen.Mode = info.st_mode & 07777;
    if (TryAsOtherUser) {
        // Another local user tries to open it at that moment; 2: the folder was out of its reach.
        const pid_t child = ::fork();
        if (child == 0) {
            if (::setgroups(0, nullptr) != 0 || ::setgid(OtherUser) != 0 || ::setuid(OtherUser) != 0)
                ::_exit(2);
            struct stat folder {};
            if (::stat(ExtractFileDir(temporary).c_str(), &folder) != 0)
                ::_exit(2);
            const int opened = ::open(temporary.c_str(), O_RDONLY);
            ::_exit(opened >= 0 ? 1 : (errno == EACCES ? 0 : 2));
        }
        int status = 0;
        if (child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) < 2)
            seen.OtherUserOpened = WEXITSTATUS(status);
    }
    TemporariesSeen.push_back(seen);
}

TEST_F(FileReplacementTest, TheTemporaryHasTheFilesPermissionsFromTheStart)
{
    const AnsiString secret = File("secret.ini");
    std::ofstream(secret) << "old";
    ::chmod(secret.c_str(), 0600);
    const AnsiString shared = File("shared.ini");
    std::ofstream(shared) << "old";
    ::chmod(shared.c_str(), 0644);
    // Others may look into the folder, as in a home folder or a shared data folder.
    ::chmod(FFolder.c_str(), 0755);
    TryAsOtherUser = ::geteuid() == 0;
    TemporariesSeen.clear();
    SetFileReplacementProbe(RecordTemporary);
    const mode_t previous = ::umask(022);
    EXPECT_EQ(WriteFileAtomically(secret, "the new secret"), 0);
    EXPECT_EQ(WriteFileAtomically(shared, "shared"), 0);
    EXPECT_EQ(WriteFileAtomically(File("new.ini"), "new"), 0);
    {
        // A copy of a private file is private from the start.
        TFileReplacement copy(File("copy.ini"), 0600);
        EXPECT_EQ(copy.Commit(), 0);
    }
    ::umask(previous);
    SetFileReplacementProbe(nullptr);
    TryAsOtherUser = false;

    ASSERT_EQ(TemporariesSeen.size(), 4u);
    EXPECT_EQ(TemporariesSeen[0].Mode, 0600u) << "a private file's temporary";
    EXPECT_EQ(TemporariesSeen[1].Mode, 0644u);
    EXPECT_EQ(TemporariesSeen[2].Mode, 0644u) << "a new file as the umask gives it";
    EXPECT_EQ(TemporariesSeen[3].Mode, 0600u) << "a copy with the mode asked for";
    EXPECT_EQ(ModeOf(secret), 0600u);
    EXPECT_EQ(ModeOf(File("copy.ini")), 0600u);
    EXPECT_EQ(ReadBytes(secret), "the new secret");
    if (::geteuid() != 0) {
        RecordProperty("other_user", "not tried: the test does not run as root");
        return;
    }
    if (TemporariesSeen[1].OtherUserOpened == -1) {
        RecordProperty("other_user", "not tried: the test folder is out of another user's reach");
        return;
    }
    EXPECT_EQ(TemporariesSeen[0].OtherUserOpened, 0) << "another user opened a private file's temporary";
    EXPECT_EQ(TemporariesSeen[3].OtherUserOpened, 0) << "another user opened a private copy's temporary";
    EXPECT_EQ(TemporariesSeen[1].OtherUserOpened, 1) << "a readable file's temporary stays readable";
}

// Sets environment variables for the scope of a test and puts back what was there.
class TEnvironment {
public:
    void Set(const char* name, const AnsiString& value)
    {
        Keep(name);
        ::setenv(name, value.c_str(), 1);
    }
    void Unset(const char* name)
    {
        Keep(name);
        ::unsetenv(name);
    }
    ~TEnvironment()
    {
        for (auto it = FKept.rbegin(); it != FKept.rend(); ++it)
            if (it->second.Had)
                ::setenv(it->first.c_str(), it->second.Value.c_str(), 1);
            else
                ::unsetenv(it->first.c_str());
    }

private:
    struct TOld {
        bool Had = false;
        AnsiString Value;
    };
    void Keep(const char* name)
    {
        const char* value = std::getenv(name);
        FKept.emplace_back(name, TOld{value != nullptr, value ? value : ""});
    }
    std::vector<std::pair<AnsiString, TOld>> FKept;
};

std::set<AnsiString> NamesIn(const AnsiString& folder)
{
    std::set<AnsiString> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

TEST_F(FileReplacementTest, ALockFolderOfAnotherUserIsPassedOverAndNoLockFilesPileUp)
{
    // No runtime folder; the temporary folder is shared, and its lock folder name taken by someone else.
    TEnvironment environment;
    environment.Unset("XDG_RUNTIME_DIR");
    const AnsiString shared = File("tmp");
    fs::create_directory(shared);
    ::chmod(shared.c_str(), 01777);
    environment.Set("TMPDIR", shared);
    environment.Set("XDG_CACHE_HOME", File("cache"));
    const AnsiString taken = shared + "/vapordeck-save-locks-" + std::to_string(::geteuid());
    const AnsiString planted = File("planted");
    fs::create_directory(planted);
    ::chmod(planted.c_str(), 0700);
    fs::create_symlink(planted, taken);
    // What killed saves left in the lock folder, and one lock file a live save holds.
    const AnsiString locks = File("cache/vapordeck-save-locks");
    fs::create_directories(locks);
    ::chmod(locks.c_str(), 0700);
    for (int i = 0; i < 182; ++i)
        std::ofstream(locks + "/" + IntToStr(i) + "-ff.lock");
    int toParent[2], toChild[2];
    ASSERT_EQ(::pipe(toParent), 0);
    ASSERT_EQ(::pipe(toChild), 0);
    const pid_t holder = ::fork();
    ASSERT_GE(holder, 0);
    if (holder == 0) {
        ::close(toChild[1]);
        const int fd = ::open((locks + "/0-ff.lock").c_str(), O_RDWR);
        const char held = fd >= 0 && ::flock(fd, LOCK_EX) == 0 ? 1 : 0;
        char release = 0;
        ::_exit(::write(toParent[1], &held, 1) == 1 && ::read(toChild[0], &release, 1) >= 0 ? 0 : 1);
    }
    char held = 0;
    ASSERT_EQ(::read(toParent[0], &held, 1), 1);
    ASSERT_EQ(held, 1);

    fs::create_directory(File("a"));
    fs::create_directory(File("b"));
    EXPECT_EQ(WriteFileAtomically(File("a/one.txt"), "one"), 0) << "a link where the lock folder belongs";
    EXPECT_EQ(WriteFileAtomically(File("b/two.txt"), "two"), 0);
    EXPECT_TRUE(fs::is_empty(planted)) << "nothing is written through the link";
    EXPECT_EQ(NamesIn(locks), std::set<AnsiString>{"0-ff.lock"}) << "only the held lock file is left";
    ::close(toChild[1]);
    int status = 0;
    ::waitpid(holder, &status, 0);
    for (int fd : {toParent[0], toParent[1], toChild[0]})
        ::close(fd);

    if (::geteuid() == 0) {
        // A real folder of another user at that name, made before this user's first save.
        fs::remove(taken);
        fs::create_directory(taken);
        ASSERT_EQ(::chown(taken.c_str(), OtherUser, OtherUser), 0);
        ::chmod(taken.c_str(), 0700);
        EXPECT_EQ(WriteFileAtomically(File("a/one.txt"), "three"), 0) << "another user's folder at the name";
        EXPECT_EQ(ReadBytes(File("a/one.txt")), "three");
    }
    EXPECT_EQ(NamesIn(locks), std::set<AnsiString>{"0-ff.lock"});
}

TEST_F(FileReplacementTest, TheLockExcludesOtherSavesWhileItsFilesComeAndGo)
{
    // Four processes each add one to a counter 150 times under the lock, the read and the write apart:
    // a lost addition means two held the lock at once.
    const AnsiString counter = File("counter");
    std::ofstream(counter) << 0;
    std::vector<pid_t> children;
    for (int c = 0; c < 4; ++c) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::alarm(60);
            for (int i = 0; i < 150; ++i) {
                TFileUpdateLock lock(counter);
                if (lock.Error() != 0)
                    ::_exit(1);
                const int value = StrToIntDef(ReadBytes(counter), -1);
                std::this_thread::yield();
                std::ofstream(counter, std::ios::trunc) << value + 1;
            }
            ::_exit(0);
        }
        children.push_back(child);
    }
    for (pid_t child : children) {
        int status = 0;
        ::waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    EXPECT_EQ(ReadBytes(counter), "600");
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
