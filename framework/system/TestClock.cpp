// The test clock: virtual time for the timer service and for Now().
#include "framework/system/TestClock.h"

#include "framework/system/TimersInternal.h"

#include <atomic>

namespace {

std::atomic<TTestClock*> InstalledClock{nullptr};
TDateTime ClockStart = 0;
// The timer clock's value when the clock was installed.
Int64 ClockStartMs = 0;

// TDateTime counts days, so elapsed milliseconds become a fraction of one: 43,200,000 ms adds 0.5,
// or twelve hours.
TDateTime VirtualNowDateTime()
{
    return ClockStart + static_cast<double>(TimersInternal::VirtualNow() - ClockStartMs) / MSecsPerDay;
}

}  // namespace

TTestClock::TTestClock(TDateTime start)
{
    TTestClock* expected = nullptr;
    // Succeeds only while no clock is installed. A throw here skips the destructor, so the clock
    // already running is left untouched.
    if (!InstalledClock.compare_exchange_strong(expected, this))
        throw EInvalidOperation("A test clock is already installed");
    ClockStart = start;
    ClockStartMs = 0;
    TimersInternal::EnterVirtualTime();
    SetNowFunction(VirtualNowDateTime);
}

TTestClock::TTestClock(TFromRealTime)
{
    TTestClock* expected = nullptr;
    if (!InstalledClock.compare_exchange_strong(expected, this))
        throw EInvalidOperation("A test clock is already installed");
    // Read before SetNowFunction, while Now() still gives real time.
    ClockStart = ::Now();
    TimersInternal::EnterVirtualTime(true);
    // Taken after the switch, so that ElapsedMs starts from zero although the timer clock keeps
    // its real value.
    ClockStartMs = TimersInternal::VirtualNow();
    SetNowFunction(VirtualNowDateTime);
}

TTestClock::~TTestClock()
{
    // Undoes the constructor in reverse; the slot is freed last, so no new clock can be installed
    // halfway through.
    SetNowFunction(nullptr);
    TimersInternal::LeaveVirtualTime();
    InstalledClock = nullptr;
}

void TTestClock::Advance(Cardinal ms)
{
    TimersInternal::AdvanceVirtualTime(TimersInternal::VirtualNow() + ms);
}

TDateTime TTestClock::Now() const
{
    return VirtualNowDateTime();
}

Int64 TTestClock::ElapsedMs() const
{
    return TimersInternal::VirtualNow() - ClockStartMs;
}

TTestClock* TTestClock::Installed()
{
    return InstalledClock.load();
}
