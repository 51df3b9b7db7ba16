// The timer service of the UI thread: every framework timer (TTimer, the window timers of controls)
// is one entry here, fired by the event loop in real time or by TTestClock::Advance in tests.
#pragma once

#include "framework/core/SysUtils.h"

#include <functional>

// Starts a periodic timer; its callback runs on the UI thread every intervalMs milliseconds, the first
// time one interval from now. Intervals below 10 ms count as 10 ms, as window timers do. Returns the
// timer's id (never 0). A callback that throws is reported through ReportUiException and the timer
// keeps running. When the UI thread falls behind in real time, missed periods are not made up (one
// firing, then a full period); under the test clock every period fires.
Cardinal AddTimer(Cardinal intervalMs, std::function<void()> callback);
// Gives the timer a new interval and starts its period again from now. False for an unknown id.
bool RestartTimer(Cardinal id, Cardinal intervalMs);
// Stops the timer; it may be called from inside the timer's own callback. False for an unknown id.
bool RemoveTimer(Cardinal id);
bool TimerExists(Cardinal id);

// Milliseconds of the clock the timers follow: the test clock's when one is installed, otherwise a
// monotonic clock.
Int64 TimerClockMs();
