// One copy per name: a second process finds the first, asks it forward and is told the lock is held;
// once the first is killed outright, a new copy takes the lock at once.

#include "framework/system/SingleInstance.h"

#include "framework/core/SysUtils.h"
#include "framework/system/EventLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <string>

#include <fcntl.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

const AnsiString LockName = "vd-test-single-" + IntToStr(static_cast<Int64>(getpid()));

// Started by the test below as a separate process (hence disabled in a normal run): holds the lock, says
// so on descriptor 1, then waits to be killed.
TEST(SingleInstanceChild, DISABLED_HoldsTheLockUntilKilled)
{
    const char* name = std::getenv("VD_SINGLE_INSTANCE_CHILD");
    ASSERT_NE(name, nullptr);
    TSingleInstance instance;
    ASSERT_EQ(instance.Acquire(name, [] {}), icAcquired);
    [[maybe_unused]] const ssize_t n = write(1, "held\n", 5);
    for (;;)
        pause();
}

struct TChild {
    pid_t Pid = -1;
    int Out = -1;
};

TChild StartHolder(const AnsiString& name)
{
    int out[2];
    EXPECT_EQ(pipe(out), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    const std::string env = "VD_SINGLE_INSTANCE_CHILD=" + name;
    std::vector<char*> envp;
    for (char** e = environ; *e; ++e)
        envp.push_back(*e);
    envp.push_back(const_cast<char*>(env.c_str()));
    envp.push_back(nullptr);
    std::string exe = "/proc/self/exe";
    std::string filter = "--gtest_filter=SingleInstanceChild.DISABLED_HoldsTheLockUntilKilled";
    std::string disabled = "--gtest_also_run_disabled_tests";
    char* argv[] = {exe.data(), filter.data(), disabled.data(), nullptr};
    TChild child;
    EXPECT_EQ(posix_spawn(&child.Pid, exe.c_str(), &actions, nullptr, argv, envp.data()), 0);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    child.Out = out[0];
    return child;
}

// Reads the child's output until it says "held" (a deadline guards a child that never does).
bool WaitForHeld(const TChild& child)
{
    std::string text;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    char c = 0;
    while (std::chrono::steady_clock::now() < deadline && read(child.Out, &c, 1) == 1) {
        text += c;
        if (text.find("held\n") != std::string::npos)
            return true;
    }
    return false;
}

}  // namespace

TEST(SingleInstance, SecondCopyFindsTheFirstAndANewOneStartsAfterAKill)
{
    TChild child = StartHolder(LockName);
    ASSERT_TRUE(WaitForHeld(child)) << "the first copy never took the lock";

    TSingleInstance second;
    EXPECT_EQ(second.Acquire(LockName, [] {}), icHeldByAnother);
    EXPECT_FALSE(second.GetAcquired());
    EXPECT_TRUE(TSingleInstance::AskToActivate(LockName));

    kill(child.Pid, SIGKILL);
    int status = 0;
    waitpid(child.Pid, &status, 0);
    close(child.Out);

    // The system released the killed copy's lock: a new one runs normally and is asked forward.
    std::atomic<int> activations{0};
    TSingleInstance third;
    ASSERT_EQ(third.Acquire(LockName, [&] { ++activations; }), icAcquired) << third.GetErrorText().c_str();
    EXPECT_TRUE(TSingleInstance::AskToActivate(LockName));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (activations == 0 && std::chrono::steady_clock::now() < deadline)
        ProcessMessages();
    EXPECT_EQ(activations, 1);
    // A copy in the same process still counts as another: the lock belongs to the open file, not the process.
    TSingleInstance fourth;
    EXPECT_EQ(fourth.Acquire(LockName, [] {}), icHeldByAnother);
    third.Release();
    EXPECT_EQ(fourth.Acquire(LockName, [] {}), icAcquired);
    EXPECT_FALSE(TSingleInstance::AskToActivate("vd-test-nobody-holds-this"));
}

TEST(SingleInstance, OnlyAHeldLockMeansAnotherCopy)
{
    // A folder for the lock that cannot be made: the claim fails with a reason, it is not "held".
    const AnsiString saved = GetEnvironmentVariable("XDG_RUNTIME_DIR");
    setenv("XDG_RUNTIME_DIR", "/proc/no-such-folder", 1);
    TSingleInstance instance;
    EXPECT_EQ(instance.Acquire("vd-test-unwritable", [] {}), icFailed);
    EXPECT_NE(instance.GetErrorText().find("/proc/no-such-folder"), AnsiString::npos) << instance.GetErrorText().c_str();
    if (saved.empty())
        unsetenv("XDG_RUNTIME_DIR");
    else
        setenv("XDG_RUNTIME_DIR", saved.c_str(), 1);
    // Names become safe file names: no folder separators reach the path.
    EXPECT_EQ(ExtractFileName(TSingleInstance::LockFileName("../Vapordeck/..")), ".._Vapordeck_...lock");
}

TEST(SingleInstance, AFolderAnotherUserCouldHaveMadeHoldsNoLock)
{
    // Another local user made the lock's folder first and holds a lock file in it: that is no copy of
    // this user's program, and the claim fails with the reason instead of reporting one.
    struct Case {
        const char* what;
        mode_t mode;
        bool otherOwner;
    } cases[] = {
        {"a folder everyone may write to", 0777, false},
        {"a folder of another user", 0755, true},
        {"a folder of another user that everyone may write to", 01777, true},
    };
    const AnsiString saved = GetEnvironmentVariable("XDG_RUNTIME_DIR");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.otherOwner && geteuid() != 0) {
            GTEST_LOG_(INFO) << "skipped: only the superuser can give a folder to another user";
            continue;
        }
        char pattern[] = "/tmp/vd-instance-folder-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        const AnsiString folder = pattern;
        const AnsiString file = folder + "/" + "vd-test-planted.lock";
        const int planted = open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        ASSERT_GE(planted, 0);
        ASSERT_EQ(flock(planted, LOCK_EX | LOCK_NB), 0);
        ASSERT_EQ(chmod(folder.c_str(), c.mode), 0);
        if (c.otherOwner) {
            ASSERT_EQ(fchown(planted, 65534, 65534), 0);
            ASSERT_EQ(chown(folder.c_str(), 65534, 65534), 0);
        }
        setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
        TSingleInstance instance;
        EXPECT_EQ(instance.Acquire("vd-test-planted", [] {}), icFailed);
        EXPECT_FALSE(instance.GetAcquired());
        EXPECT_NE(instance.GetErrorText().find(folder), AnsiString::npos) << instance.GetErrorText().c_str();
        close(planted);
        unlink(file.c_str());
        rmdir(folder.c_str());
    }
    // A folder of this user that only it may write to holds the lock as before.
    char pattern[] = "/tmp/vd-instance-folder-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    setenv("XDG_RUNTIME_DIR", pattern, 1);
    {
        TSingleInstance instance;
        EXPECT_EQ(instance.Acquire("vd-test-own", [] {}), icAcquired) << instance.GetErrorText().c_str();
    }
    unlink((AnsiString(pattern) + "/vd-test-own.lock").c_str());
    rmdir(pattern);
    if (saved.empty())
        unsetenv("XDG_RUNTIME_DIR");
    else
        setenv("XDG_RUNTIME_DIR", saved.c_str(), 1);
}
