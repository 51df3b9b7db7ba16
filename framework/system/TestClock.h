// A virtual clock for tests: while one is installed, timers and Now() follow it instead of real time,
// and time passes only through Advance.
#pragma once

#include "framework/core/SysUtils.h"

class TTestClock {
public:
    // Installs the clock, starting at `start`. Only one clock may be installed at a time.
    explicit TTestClock(TDateTime start = 46023.0 + 8.0 / 24.0);  // 2026-01-01 08:00
    // For a program that ran in real time until now: Now() goes on from the real date and time, and the
    // timer clock (TimerClockMs) from its real value, so that moments taken before never lie ahead.
    struct TFromRealTime {};
    explicit TTestClock(TFromRealTime);
    ~TTestClock();
    TTestClock(const TTestClock&) = delete;
    TTestClock& operator=(const TTestClock&) = delete;

    // Moves time on by `ms`, firing the timers that fall due on the way in time order, each at its
    // own moment (Now() and TimerClockMs() read that moment inside the callback). A periodic timer
    // fires once for every period that passes.
    void Advance(Cardinal ms);
    TDateTime Now() const;
    Int64 ElapsedMs() const;

    static TTestClock* Installed();
};
