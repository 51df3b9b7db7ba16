// Between the timer service and the test clock: switching the service to virtual time and moving it.
#pragma once

#include "framework/core/Types.h"

namespace TimersInternal {

// From now on timers follow virtual milliseconds, starting at 0 (or, with continueReal, at the real
// clock's present value); pending timers keep what remains of their period.
void EnterVirtualTime(bool continueReal = false);
// Back to real time; pending timers keep what remains of their period.
void LeaveVirtualTime();
// Fires every timer due up to `target` in time order, setting virtual time to each firing's moment.
void AdvanceVirtualTime(Int64 target);
Int64 VirtualNow();

}  // namespace TimersInternal
