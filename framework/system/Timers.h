// The timer service of the UI thread: every framework timer (TTimer, the window timers of controls)
// is one entry here, fired by the event loop in real time or by TTestClock::Advance in tests.
#pragma once

#include "framework/core/Classes.h"
#include "framework/core/SysUtils.h"

#include <functional>

// Starts a periodic timer; its callback runs on the UI thread every intervalMs milliseconds, the first
// time one interval from now. Intervals below 10 ms count as 10 ms, as window timers do. Returns the
// timer's id (never 0). A callback that throws is reported through ReportUiException and the timer
// keeps running. In real time a timer may fire up to a twentieth of its interval late (20 ms at most),
// so that timers due close together wake the UI thread once; its periods still count from its own
// moments. When the UI thread falls behind in real time, missed periods are not made up (one firing,
// then a full period); under the test clock every period fires, each at its exact moment.
Cardinal AddTimer(Cardinal intervalMs, std::function<void()> callback);
// Gives the timer a new interval and starts its period again from now. False for an unknown id.
bool RestartTimer(Cardinal id, Cardinal intervalMs);
// Stops the timer; it may be called from inside the timer's own callback. False for an unknown id.
bool RemoveTimer(Cardinal id);
bool TimerExists(Cardinal id);

// Milliseconds of the clock the timers follow: the test clock's when one is installed, otherwise a
// monotonic clock.
Int64 TimerClockMs();

// The non-visual timer component. It ticks while Enabled and Interval is not 0 (never at design
// time); each tick calls OnTimer when it is set. Enabling, changing Interval or assigning OnTimer
// through SetOnTimer starts the period again from now. An exception from OnTimer is reported through
// ReportUiException with the timer as sender, and the timer keeps running.
class TTimer : public TComponent {
public:
    explicit TTimer(TComponent* owner);
    ~TTimer() override;

    bool GetEnabled() const { return FEnabled; }
    void SetEnabled(bool value);
    Cardinal GetInterval() const { return FInterval; }
    void SetInterval(Cardinal value);
    const TNotifyEvent& GetOnTimer() const { return OnTimer; }
    void SetOnTimer(TNotifyEvent value);

    void Loaded() override;

    TNotifyEvent OnTimer;

protected:
    // One tick: calls OnTimer.
    virtual void Timer();

private:
    void UpdateTimer();

    bool FEnabled = true;
    Cardinal FInterval = 1000;
    Cardinal FTimerId = 0;
};
