// Small waiting helpers shared by the link units (serial port, TCP client and server, pseudo-terminal):
// a wake-up event another thread can signal to end a blocking wait, and a wait on one descriptor
// that also watches that event. Descriptors are plain ints so this header stays free of POSIX.
#pragma once

#include "framework/core/SysUtils.h"

#include <atomic>

namespace LinkIo {

// A level-triggered wake-up: Signal() makes every wait that watches it return until Clear().
// IsSignalled() answers from a flag, without a system call; a Signal() that races with Clear() may
// leave the flag down while the event still ends the next wait, so no signal is ever lost.
class TWakeEvent {
public:
    TWakeEvent();
    ~TWakeEvent();
    TWakeEvent(const TWakeEvent&) = delete;
    TWakeEvent& operator=(const TWakeEvent&) = delete;

    void Signal();
    void Clear();
    bool IsSignalled() const;
    int Handle() const { return FFd; }

private:
    int FFd = -1;
    std::atomic<bool> FSignalled{false};
};

enum class TWaitResult { Ready, TimedOut, Woken, HangUp };

// Waits until fd is readable (or writable when forWrite), the time-out in milliseconds passes
// (negative: no time-out) or wake is signalled. HangUp: the other side is gone (or the descriptor
// failed) and nothing is left to read.
TWaitResult WaitFd(int fd, bool forWrite, int timeoutMs, const TWakeEvent* wake);

// Sleeps for the given microseconds unless wake is signalled first (then true, the event left set).
bool Pause(const TWakeEvent& wake, Int64 microseconds);

// The OS text for an errno value ("No such file or directory").
AnsiString ErrorText(int errorCode);

// Milliseconds of the monotonic clock.
Int64 NowMs();
// Microseconds of the same clock.
Int64 NowUs();

} // namespace LinkIo
