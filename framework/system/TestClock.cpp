// The test clock: virtual time for the timer service and for Now().
#include "framework/system/TestClock.h"

#include "framework/system/TimersInternal.h"

#include <atomic>

namespace {

std::atomic<TTestClock*> InstalledClock{nullptr};
TDateTime ClockStart = 0;

TDateTime VirtualNowDateTime()
{
    return ClockStart + static_cast<double>(TimersInternal::VirtualNow()) / MSecsPerDay;
}

}  // namespace

TTestClock::TTestClock(TDateTime start)
{
    TTestClock* expected = nullptr;
    if (!InstalledClock.compare_exchange_strong(expected, this))
        throw EInvalidOperation("A test clock is already installed");
    ClockStart = start;
    TimersInternal::EnterVirtualTime();
    SetNowFunction(VirtualNowDateTime);
}

TTestClock::~TTestClock()
{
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
    return TimersInternal::VirtualNow();
}

TTestClock* TTestClock::Installed()
{
    return InstalledClock.load();
}
