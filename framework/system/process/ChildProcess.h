// Programs run as child processes of this one, never through a shell. A parser of files from outside that
// does not defend itself against damaged input runs in such a child: a crash, a hang or a runaway
// allocation there ends the child, and the caller gets a failure it can report. The child's time, resident
// memory and output are bounded; what it writes to its standard output is its result.
// The service stands below the core library (it needs nothing but the C library), so every layer may use it.
#pragma once

#include "framework/core/Types.h"

#include <cstddef>
#include <memory>
#include <vector>

struct TChildLimits {
    Cardinal TimeoutMs = 60000;
    std::size_t MemoryBytes = std::size_t(1) << 30;   // resident memory of the child
    std::size_t OutputBytes = std::size_t(256) << 20; // its standard output
};

enum class TChildEnd {
    NotStarted,      // the program could not be started
    Exited,          // it ended by itself with ExitCode
    Signalled,       // a signal (Signal) ended it
    TimedOut,        // it ran past the time limit and was killed
    MemoryExceeded,  // it used more resident memory than allowed and was killed
    OutputExceeded,  // it wrote more than allowed and was killed
};

struct TChildResult {
    TChildEnd End = TChildEnd::NotStarted;
    int ExitCode = -1;
    int Signal = 0;
    AnsiString Output;
    // The last part of its standard error (sanitizer reports, assertion texts), for diagnostics only.
    AnsiString Errors;

    bool ExitedWith(int code) const { return End == TChildEnd::Exited && ExitCode == code; }
    // How the child ended, as the end of a sentence: "crashed (signal 11)", "ran out of time (5 s)", ...
    AnsiString Describe(const TChildLimits& limits) const;
};

// Runs program (a path; no search, no shell) with the arguments, its standard input empty and its other
// descriptors closed, and waits for its end within the limits. Never throws for the child's own failure.
TChildResult RunChildProgram(const AnsiString& program, const std::vector<AnsiString>& arguments,
                             const TChildLimits& limits = TChildLimits());

// A helper program that comes with the framework: the one beside the running program, else the one in
// the folder that the environment variable VAPORDECK_HELPERS names (set by the build's tests and tools,
// whose programs stand elsewhere). Empty when there is none: no path of the build is ever assumed.
AnsiString FrameworkHelperProgram(const AnsiString& name);

// A program started and left to run (no shell), for callers that wait for it themselves.
struct TChildStart {
    // A path (a relative one from this process's current folder), or a bare name looked up in the folders of PATH.
    AnsiString Program;
    // The arguments after the program name.
    std::vector<AnsiString> Arguments;
    // The child's current folder; empty: this process's.
    AnsiString Directory;
    // "NAME=value" entries; UseEnvironment false: this process's environment.
    bool UseEnvironment = false;
    std::vector<AnsiString> Environment;
    // Descriptors the child gets as its standard input, output and error; -1 gives it this process's own.
    // Every other descriptor of this process is closed in the child.
    int StdIn = -1;
    int StdOut = -1;
    int StdErr = -1;
};

class TChildProcess {
public:
    // Starts the program. Null, with errorCode set to the errno, when it cannot be started (not found, not
    // executable, a folder that does not exist).
    static std::unique_ptr<TChildProcess> Start(const TChildStart& start, int& errorCode);
    // Letting go of a running child leaves it running; it is reaped when it ends.
    ~TChildProcess();
    TChildProcess(const TChildProcess&) = delete;
    TChildProcess& operator=(const TChildProcess&) = delete;

    int ProcessId() const { return FPid; }
    // Waits at most timeoutMs (InfiniteWait: until it ends); true once it has ended.
    static constexpr Cardinal InfiniteWait = 0xFFFFFFFFu;
    bool Wait(Cardinal timeoutMs);
    bool Ended() { return Wait(0); }
    // Once ended: its exit status, or 128 plus the number of the signal that ended it.
    int ExitCode() const { return FExitCode; }

private:
    explicit TChildProcess(int pid);
    int FPid;
    int FPidFd = -1;
    bool FEnded = false;
    int FExitCode = 0;
};
