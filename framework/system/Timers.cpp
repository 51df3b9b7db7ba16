// The timer service: a table of periodic timers, a queue of them ordered by deadline, and one dispatch
// that fires the due ones in time order from the front of the queue. In real time a single-shot QTimer
// on the UI thread is armed for the earliest deadline, or a little later when that lets timers due close
// together wake the UI thread once (see WakeMoment).
#include "framework/system/Timers.h"

#include "framework/system/EventLoop.h"
#include "framework/system/TimersInternal.h"

#include <QCoreApplication>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <climits>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <tuple>

namespace {

constexpr Cardinal MinimumIntervalMs = 10;
// In real time a timer may fire up to a twentieth of its interval late, and never more than this.
constexpr Int64 MaximumSlackMs = 20;

struct TTimerEntry {
    Cardinal Interval = 0;
    Int64 Due = 0;
    UInt64 Order = 0;  // keeps timers due at the same moment in the order they were scheduled
    std::shared_ptr<std::function<void()>> Callback;
};

// A timer's place in the queue: its deadline, then the order it was scheduled in.
struct TQueueKey {
    Int64 Due;
    UInt64 Order;
    Cardinal Id;
    bool operator<(const TQueueKey& other) const
    {
        return std::tie(Due, Order) < std::tie(other.Due, other.Order);
    }
};

struct TScheduler {
    std::mutex Mutex;
    std::map<Cardinal, TTimerEntry> Timers;
    std::set<TQueueKey> Queue;  // one key per timer, earliest first
    Cardinal NextId = 1;
    UInt64 NextOrder = 0;
    bool Virtual = false;
    Int64 VirtualNow = 0;
    QTimer* Driver = nullptr;
    Int64 ArmedWake = 0;  // the moment the running driver waits for
    bool ArmPosted = false;
};

TScheduler& Scheduler()
{
    static TScheduler* scheduler = new TScheduler;
    return *scheduler;
}

Int64 SteadyMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

Int64 NowLocked(const TScheduler& s)
{
    return s.Virtual ? s.VirtualNow : SteadyMs();
}

void Unqueue(TScheduler& s, const TTimerEntry& entry)
{
    s.Queue.erase(TQueueKey{entry.Due, entry.Order, 0});
}

// Gives a queued (or new) timer its next deadline and puts it behind the timers already due then.
void Schedule(TScheduler& s, Cardinal id, TTimerEntry& entry, Int64 due, bool queued)
{
    if (queued)
        Unqueue(s, entry);
    entry.Due = due;
    entry.Order = s.NextOrder++;
    s.Queue.insert(TQueueKey{entry.Due, entry.Order, id});
}

// Moves every deadline (to or from virtual time) and requeues the timers; timers that end up due at
// the same moment keep their scheduling order.
template <typename Move>
void MoveDeadlines(TScheduler& s, Move move)
{
    std::set<TQueueKey> moved;
    for (const TQueueKey& key : s.Queue) {
        TTimerEntry& entry = s.Timers.at(key.Id);
        entry.Due = move(entry.Due);
        moved.insert(TQueueKey{entry.Due, entry.Order, key.Id});
    }
    s.Queue.swap(moved);
}

void DispatchDue(bool realTime, Int64 limit);

void DriverGone()
{
    TScheduler& s = Scheduler();
    QTimer* driver = nullptr;
    {
        std::lock_guard lock(s.Mutex);
        driver = s.Driver;
        s.Driver = nullptr;
        s.ArmPosted = false;
    }
    delete driver;
}

// When the real-time driver wakes: the earliest moment by which some timer must fire, each timer being
// allowed its slack. Every timer due by then fires in the same wake-up, in time order, so the periodic
// timers of many windows (a quarter second here, a second there, all out of phase) cost the event loop
// far fewer wake-ups. A period goes on from the timer's moment, not from the late firing, so nothing
// drifts; under the test clock every timer fires at its exact moment.
Int64 WakeMoment(const TScheduler& s)
{
    Int64 wake = INT64_MAX;
    for (const TQueueKey& key : s.Queue) {
        if (key.Due >= wake)
            break;
        const Int64 slack = std::min<Int64>(s.Timers.at(key.Id).Interval / 20, MaximumSlackMs);
        wake = std::min(wake, key.Due + slack);
    }
    return wake;
}

// Arms the real-time driver for the next wake-up. UI thread only.
void Arm()
{
    TScheduler& s = Scheduler();
    if (QCoreApplication::instance() == nullptr)
        return;
    std::unique_lock lock(s.Mutex);
    s.ArmPosted = false;
    if (s.Driver == nullptr) {
        lock.unlock();
        auto* driver = new QTimer;
        driver->setSingleShot(true);
        driver->setTimerType(Qt::PreciseTimer);
        QObject::connect(driver, &QTimer::timeout, [] { DispatchDue(true, 0); });
        qAddPostRoutine(DriverGone);
        lock.lock();
        s.Driver = driver;
    }
    if (s.Virtual || s.Queue.empty()) {
        s.Driver->stop();
        return;
    }
    const Int64 wake = WakeMoment(s);
    // Already waiting for that moment: restarting the driver would only cost the event loop work.
    if (s.Driver->isActive() && s.ArmedWake == wake)
        return;
    const Int64 wait = std::clamp<Int64>(wake - SteadyMs(), 0, 0x7FFFFFFF);
    s.ArmedWake = wake;
    s.Driver->start(static_cast<int>(wait));
}

// Re-arms from any thread: timers may be changed off the UI thread, the QTimer may not.
void Rearm()
{
    if (IsUiThread()) {
        Arm();
        return;
    }
    TScheduler& s = Scheduler();
    {
        std::lock_guard lock(s.Mutex);
        if (s.ArmPosted)
            return;
        s.ArmPosted = true;
    }
    PostToUiThread(Arm);
}

// Fires the due timers one at a time, earliest first. In real time the limit is the present moment,
// re-read after every callback; in virtual time it is the target of the advance.
void DispatchDue(bool realTime, Int64 limit)
{
    TScheduler& s = Scheduler();
    for (;;) {
        std::shared_ptr<std::function<void()>> callback;
        {
            std::lock_guard lock(s.Mutex);
            const Int64 now = realTime ? SteadyMs() : limit;
            if (s.Queue.empty() || s.Queue.begin()->Due > now)
                break;
            const Cardinal id = s.Queue.begin()->Id;
            TTimerEntry& entry = s.Timers.at(id);
            if (realTime) {
                // A late timer fires once and starts a fresh period rather than firing in a burst.
                const Int64 following = entry.Due + entry.Interval;
                Schedule(s, id, entry, following <= now ? now + entry.Interval : following, true);
            } else {
                s.VirtualNow = entry.Due;
                Schedule(s, id, entry, entry.Due + entry.Interval, true);
            }
            callback = entry.Callback;
        }
        // The driver is armed again before the callback runs, so a modal loop inside it (a message box
        // shown from a timer) keeps the timers firing, its own too, as window timers do.
        if (realTime)
            Arm();
        try {
            (*callback)();
        } catch (...) {
            ReportUiException(nullptr, std::current_exception());
        }
    }
    if (realTime)
        Arm();
}

}  // namespace

Cardinal AddTimer(Cardinal intervalMs, std::function<void()> callback)
{
    TScheduler& s = Scheduler();
    Cardinal id = 0;
    {
        std::lock_guard lock(s.Mutex);
        do {
            id = s.NextId++;
        } while (id == 0 || s.Timers.count(id) != 0);
        TTimerEntry& entry = s.Timers[id];
        entry.Interval = std::max(intervalMs, MinimumIntervalMs);
        entry.Callback = std::make_shared<std::function<void()>>(std::move(callback));
        Schedule(s, id, entry, NowLocked(s) + entry.Interval, false);
    }
    Rearm();
    return id;
}

bool RestartTimer(Cardinal id, Cardinal intervalMs)
{
    TScheduler& s = Scheduler();
    {
        std::lock_guard lock(s.Mutex);
        auto it = s.Timers.find(id);
        if (it == s.Timers.end())
            return false;
        it->second.Interval = std::max(intervalMs, MinimumIntervalMs);
        Schedule(s, id, it->second, NowLocked(s) + it->second.Interval, true);
    }
    Rearm();
    return true;
}

bool RemoveTimer(Cardinal id)
{
    TScheduler& s = Scheduler();
    std::shared_ptr<std::function<void()>> callback;
    {
        std::lock_guard lock(s.Mutex);
        auto it = s.Timers.find(id);
        if (it == s.Timers.end())
            return false;
        // Released outside the lock: the callback's captures may own objects that touch timers.
        callback = std::move(it->second.Callback);
        Unqueue(s, it->second);
        s.Timers.erase(it);
    }
    callback.reset();
    Rearm();
    return true;
}

bool TimerExists(Cardinal id)
{
    TScheduler& s = Scheduler();
    std::lock_guard lock(s.Mutex);
    return s.Timers.count(id) != 0;
}

Int64 TimerClockMs()
{
    TScheduler& s = Scheduler();
    std::lock_guard lock(s.Mutex);
    return NowLocked(s);
}

namespace TimersInternal {

void EnterVirtualTime(bool continueReal)
{
    TScheduler& s = Scheduler();
    {
        std::lock_guard lock(s.Mutex);
        const Int64 real = SteadyMs();
        const Int64 start = continueReal ? real : 0;
        MoveDeadlines(s, [real, start](Int64 due) { return start + std::max<Int64>(due - real, 0); });
        s.Virtual = true;
        s.VirtualNow = start;
    }
    Rearm();
}

void LeaveVirtualTime()
{
    TScheduler& s = Scheduler();
    {
        std::lock_guard lock(s.Mutex);
        const Int64 real = SteadyMs();
        const Int64 virtualNow = s.VirtualNow;
        MoveDeadlines(s, [real, virtualNow](Int64 due) { return real + std::max<Int64>(due - virtualNow, 0); });
        s.Virtual = false;
    }
    Rearm();
}

void AdvanceVirtualTime(Int64 target)
{
    DispatchDue(false, target);
    TScheduler& s = Scheduler();
    std::lock_guard lock(s.Mutex);
    s.VirtualNow = std::max(s.VirtualNow, target);
}

Int64 VirtualNow()
{
    TScheduler& s = Scheduler();
    std::lock_guard lock(s.Mutex);
    return s.VirtualNow;
}

}  // namespace TimersInternal

// ---------------------------------------------------------------------------------------------
// TTimer

TTimer::TTimer(TComponent* owner) : TComponent(owner)
{
    UpdateTimer();
}

TTimer::~TTimer()
{
    if (FTimerId != 0)
        RemoveTimer(FTimerId);
}

void TTimer::SetEnabled(bool value)
{
    if (value == FEnabled)
        return;
    FEnabled = value;
    UpdateTimer();
}

void TTimer::SetInterval(Cardinal value)
{
    if (value == FInterval)
        return;
    FInterval = value;
    UpdateTimer();
}

void TTimer::SetOnTimer(TNotifyEvent value)
{
    OnTimer = std::move(value);
    UpdateTimer();
}

void TTimer::Loaded()
{
    TComponent::Loaded();
    UpdateTimer();
}

void TTimer::UpdateTimer()
{
    if (FTimerId != 0) {
        RemoveTimer(FTimerId);
        FTimerId = 0;
    }
    const TComponentState state = ComponentState();
    if (!FEnabled || FInterval == 0 || state.Contains(csDesigning) || state.Contains(csDestroying))
        return;
    FTimerId = AddTimer(FInterval, [this] {
        try {
            Timer();
        } catch (...) {
            ReportUiException(this, std::current_exception());
        }
    });
}

void TTimer::Timer()
{
    if (!FEnabled || !OnTimer)
        return;
    // A copy: the handler may free the timer, and with it OnTimer, while it runs.
    const TNotifyEvent handler = OnTimer;
    handler(this);
}
