// The child process service: fork and exec of a program (no shell), its output gathered through pipes while
// its time and resident memory are watched, and a child that oversteps killed.
#include "framework/system/process/ChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

extern char** environ;

#if defined(__SANITIZE_ADDRESS__)
#define VD_CHILD_UNDER_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VD_CHILD_UNDER_SANITIZER 1
#endif
#endif

namespace {

constexpr std::size_t ErrorsKept = 64 * 1024;
constexpr unsigned CloseRangeOnExec = 4;  // CLOSE_RANGE_CLOEXEC
// How often the child's resident memory is looked at while it runs.
constexpr int WatchMs = 10;

class TDescriptor {
public:
    TDescriptor() = default;
    ~TDescriptor() { Close(); }
    TDescriptor(const TDescriptor&) = delete;
    TDescriptor& operator=(const TDescriptor&) = delete;
    int Get() const { return FFd; }
    void Reset(int fd)
    {
        Close();
        FFd = fd;
    }
    void Close()
    {
        if (FFd >= 0)
            ::close(FFd);
        FFd = -1;
    }

private:
    int FFd = -1;
};

bool MakePipe(TDescriptor& readEnd, TDescriptor& writeEnd)
{
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return false;
    readEnd.Reset(fds[0]);
    writeEnd.Reset(fds[1]);
    return true;
}

// Resident bytes of a process, 0 when it cannot be read (the process is gone).
std::size_t ResidentBytes(pid_t pid)
{
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/statm", static_cast<int>(pid));
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    char text[128] = {};
    const ssize_t length = ::read(fd, text, sizeof text - 1);
    ::close(fd);
    if (length <= 0)
        return 0;
    unsigned long size = 0, resident = 0;
    if (std::sscanf(text, "%lu %lu", &size, &resident) != 2)
        return 0;
    return static_cast<std::size_t>(resident) * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
}

// In the child between fork and exec: only calls that are safe after a fork of a threaded process.
[[noreturn]] void StartChild(const char* program, char* const* argv, int outFd, int errFd, int statusFd,
                             std::size_t memoryBytes)
{
    const int nullFd = ::open("/dev/null", O_RDONLY);
    if (nullFd < 0 || ::dup2(nullFd, 0) < 0 || ::dup2(outFd, 1) < 0 || ::dup2(errFd, 2) < 0)
        goto failed;
    // Every other descriptor of the parent closes with the exec; the status pipe stays open until then.
    ::syscall(SYS_close_range, 3U, ~0U, CloseRangeOnExec);
#ifndef VD_CHILD_UNDER_SANITIZER
    {
        // A sanitizer reserves terabytes of address space, so under one the resident memory watch of the
        // parent is the only bound; otherwise the address space is capped as well.
        rlimit limit{};
        limit.rlim_cur = limit.rlim_max = static_cast<rlim_t>(memoryBytes) * 2;
        ::setrlimit(RLIMIT_AS, &limit);
    }
#else
    (void)memoryBytes;
#endif
    ::execve(program, argv, environ);
failed:
    {
        const int error = errno;
        if (::write(statusFd, &error, sizeof error) < 0) {
        }
    }
    ::_exit(127);
}

// The status pipe closes with a successful exec; an errno on it means the program did not start. Then
// the child is reaped and its errno answered; 0 when the program runs.
int ExecFailed(int statusRead, pid_t pid)
{
    int execError = 0;
    ssize_t got;
    do
        got = ::read(statusRead, &execError, sizeof execError);
    while (got < 0 && errno == EINTR);
    if (got != sizeof execError)
        return 0;
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return execError != 0 ? execError : ECHILD;
}

}  // namespace

AnsiString TChildResult::Describe(const TChildLimits& limits) const
{
    switch (End) {
    case TChildEnd::NotStarted: return "could not be started";
    case TChildEnd::Exited: return "ended with exit code " + std::to_string(ExitCode);
    case TChildEnd::Signalled: return "crashed (signal " + std::to_string(Signal) + ")";
    case TChildEnd::TimedOut: {
        char seconds[32];
        std::snprintf(seconds, sizeof seconds, "%.1f", limits.TimeoutMs / 1000.0);
        return "did not finish within " + AnsiString(seconds) + " s";
    }
    case TChildEnd::MemoryExceeded: return "needed more than " + std::to_string(limits.MemoryBytes >> 20) + " MB of memory";
    case TChildEnd::OutputExceeded: return "gave more than " + std::to_string(limits.OutputBytes >> 20) + " MB of output";
    }
    return {};
}

TChildResult RunChildProgram(const AnsiString& program, const std::vector<AnsiString>& arguments, const TChildLimits& limits)
{
    TChildResult result;
    TDescriptor outRead, outWrite, errRead, errWrite, statusRead, statusWrite;
    if (!MakePipe(outRead, outWrite) || !MakePipe(errRead, errWrite) || !MakePipe(statusRead, statusWrite))
        return result;

    // Everything the child needs is made before the fork: it may not allocate after it.
    std::vector<AnsiString> texts{program};
    texts.insert(texts.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (AnsiString& text : texts)
        argv.push_back(text.data());
    argv.push_back(nullptr);

    const pid_t pid = ::fork();
    if (pid < 0)
        return result;
    if (pid == 0)
        StartChild(program.c_str(), argv.data(), outWrite.Get(), errWrite.Get(), statusWrite.Get(), limits.MemoryBytes);

    outWrite.Close();
    errWrite.Close();
    statusWrite.Close();
    if (ExecFailed(statusRead.Get(), pid) != 0)
        return result;

    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(limits.TimeoutMs);
    bool outOpen = true, errOpen = true, reaped = false;
    int status = 0;
    TChildEnd killedFor = TChildEnd::Exited;
    char buffer[65536];
    while (!reaped || outOpen || errOpen) {
        if (!reaped) {
            const pid_t done = ::waitpid(pid, &status, WNOHANG);
            if (done == pid)
                reaped = true;
        }
        if (killedFor == TChildEnd::Exited && !reaped) {
            if (Clock::now() >= deadline)
                killedFor = TChildEnd::TimedOut;
            else if (ResidentBytes(pid) > limits.MemoryBytes)
                killedFor = TChildEnd::MemoryExceeded;
            else if (result.Output.size() > limits.OutputBytes)
                killedFor = TChildEnd::OutputExceeded;
            if (killedFor != TChildEnd::Exited)
                ::kill(pid, SIGKILL);
        }
        if (reaped && killedFor != TChildEnd::Exited) {
            // What a killed child wrote last is of no use; a grandchild holding the pipes must not keep us.
            break;
        }
        pollfd fds[2];
        nfds_t count = 0;
        if (outOpen)
            fds[count++] = {outRead.Get(), POLLIN, 0};
        if (errOpen)
            fds[count++] = {errRead.Get(), POLLIN, 0};
        if (count == 0) {
            // Both pipes are closed but the child has not ended yet.
            const int wait = reaped ? 0 : WatchMs;
            ::poll(nullptr, 0, wait);
            continue;
        }
        if (::poll(fds, count, WatchMs) <= 0)
            continue;
        for (nfds_t i = 0; i < count; ++i) {
            if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            const ssize_t length = ::read(fds[i].fd, buffer, sizeof buffer);
            if (length < 0 && errno == EINTR)
                continue;
            const bool isOut = fds[i].fd == outRead.Get();
            if (length <= 0) {
                (isOut ? outOpen : errOpen) = false;
                continue;
            }
            if (isOut) {
                // Never hold more than the limit (and one read): a runaway writer is killed above.
                if (result.Output.size() <= limits.OutputBytes)
                    result.Output.append(buffer, static_cast<std::size_t>(length));
            } else {
                result.Errors.append(buffer, static_cast<std::size_t>(length));
                if (result.Errors.size() > 2 * ErrorsKept)
                    result.Errors.erase(0, result.Errors.size() - ErrorsKept);
            }
        }
        if (!reaped && killedFor == TChildEnd::Exited && result.Output.size() > limits.OutputBytes) {
            killedFor = TChildEnd::OutputExceeded;
            ::kill(pid, SIGKILL);
        }
    }
    if (!reaped)
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }

    if (killedFor != TChildEnd::Exited) {
        result.End = killedFor;
        result.Output.clear();
    } else if (WIFSIGNALED(status)) {
        result.End = TChildEnd::Signalled;
        result.Signal = WTERMSIG(status);
    } else {
        result.End = TChildEnd::Exited;
        result.ExitCode = WEXITSTATUS(status);
    }
    return result;
}

AnsiString FrameworkHelperProgram(const AnsiString& name)
{
    char self[4096];
    const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (length > 0) {
        AnsiString beside(self, static_cast<std::size_t>(length));
        beside = beside.substr(0, beside.rfind('/') + 1) + name;
        if (::access(beside.c_str(), X_OK) == 0)
            return beside;
    }
    if (const char* folder = std::getenv("VAPORDECK_HELPERS"); folder && *folder == '/') {
        const AnsiString named = AnsiString(folder) + "/" + name;
        if (::access(named.c_str(), X_OK) == 0)
            return named;
    }
    return {};
}

// --- started children ------------------------------------------------------------------------------

namespace {

// The program as exec will take it: a path (a relative one made absolute), a bare name from the folders of PATH.
AnsiString FindProgram(const AnsiString& program)
{
    if (program.empty() || program[0] == '/')
        return program;
    if (program.find('/') != AnsiString::npos) {
        // Relative to this process's folder, not to the folder the child starts in.
        char folder[4096];
        return ::getcwd(folder, sizeof folder) ? AnsiString(folder) + "/" + program : program;
    }
    const char* path = ::getenv("PATH");
    const AnsiString folders = path ? path : "/usr/local/bin:/usr/bin:/bin";
    size_t start = 0;
    while (start <= folders.size()) {
        size_t end = folders.find(':', start);
        if (end == AnsiString::npos)
            end = folders.size();
        const AnsiString folder = end > start ? folders.substr(start, end - start) : AnsiString(".");
        const AnsiString candidate = folder + "/" + program;
        struct stat info{};
        if (::stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(candidate.c_str(), X_OK) == 0)
            return candidate;
        start = end + 1;
    }
    return AnsiString();
}

[[noreturn]] void StartLeftChild(const char* program, char* const* argv, char* const* envp, const char* directory,
                                 const int* standard, int statusFd)
{
    for (int i = 0; i < 3; ++i)
        if (standard[i] >= 0 && (standard[i] == i ? ::fcntl(i, F_SETFD, 0) : ::dup2(standard[i], i)) < 0)
            goto failed;
    ::syscall(SYS_close_range, 3U, ~0U, CloseRangeOnExec);
    if (directory && ::chdir(directory) != 0)
        goto failed;
    ::execve(program, argv, envp);
failed:
    {
        const int error = errno;
        if (::write(statusFd, &error, sizeof error) < 0) {
        }
    }
    ::_exit(127);
}

int ExitCodeOf(int status) { return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status); }

}  // namespace

TChildProcess::TChildProcess(int pid) : FPid(pid)
{
    FPidFd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
}

std::unique_ptr<TChildProcess> TChildProcess::Start(const TChildStart& start, int& errorCode)
{
    errorCode = 0;
    AnsiString program = FindProgram(start.Program);
    if (program.empty()) {
        errorCode = ENOENT;
        return nullptr;
    }
    TDescriptor statusRead, statusWrite;
    if (!MakePipe(statusRead, statusWrite)) {
        errorCode = errno;
        return nullptr;
    }
    // Everything the child needs is made before the fork: it may not allocate after it.
    std::vector<AnsiString> texts{start.Program};
    texts.insert(texts.end(), start.Arguments.begin(), start.Arguments.end());
    std::vector<char*> argv;
    for (AnsiString& text : texts)
        argv.push_back(text.data());
    argv.push_back(nullptr);
    std::vector<AnsiString> environment = start.Environment;
    std::vector<char*> envp;
    for (AnsiString& entry : environment)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    const int standard[3] = {start.StdIn, start.StdOut, start.StdErr};

    const pid_t pid = ::fork();
    if (pid < 0) {
        errorCode = errno;
        return nullptr;
    }
    if (pid == 0)
        StartLeftChild(program.c_str(), argv.data(), start.UseEnvironment ? envp.data() : environ,
                       start.Directory.empty() ? nullptr : start.Directory.c_str(), standard, statusWrite.Get());
    statusWrite.Close();
    if (const int execError = ExecFailed(statusRead.Get(), pid); execError != 0) {
        errorCode = execError;
        return nullptr;
    }
    return std::unique_ptr<TChildProcess>(new TChildProcess(pid));
}

TChildProcess::~TChildProcess()
{
    if (FPidFd >= 0)
        ::close(FPidFd);
    if (!FEnded) {
        const int pid = FPid;
        std::thread([pid] {
            int status = 0;
            while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
        }).detach();
    }
}

bool TChildProcess::Wait(Cardinal timeoutMs)
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!FEnded) {
        int status = 0;
        const pid_t done = ::waitpid(FPid, &status, WNOHANG);
        if (done == FPid) {
            FEnded = true;
            FExitCode = ExitCodeOf(status);
            break;
        }
        if (done < 0 && errno != EINTR)
            break;   // not our child any more: nothing to wait for
        int wait = WatchMs;
        if (timeoutMs != InfiniteWait) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (left <= 0)
                break;
            wait = static_cast<int>(std::min<long long>(left, 1000));
        } else {
            wait = 1000;
        }
        if (FPidFd >= 0) {
            pollfd fd{FPidFd, POLLIN, 0};
            ::poll(&fd, 1, wait);   // readable once the child has ended
        } else {
            ::poll(nullptr, 0, std::min(wait, WatchMs));
        }
    }
    return FEnded;
}
