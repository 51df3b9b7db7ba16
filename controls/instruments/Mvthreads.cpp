// Timers and threads of the Mv controls (see Mvthreads.h).

#include "controls/instruments/Mvthreads.h"

#include "controls/instruments/MvStreaming.h"
#include "controls/instruments/Mvinterface.h"
#include "framework/controls/Forms.h"
#include "framework/system/EventLoop.h"
#include "framework/system/SyncObjs.h"

#include <mutex>
#include <thread>

namespace {

bool ApplicationTerminating() { return IsUiThread() && Application && Application->Terminated(); }

// A failure on a worker is shown by the UI thread, like every other failure.
void Report(TObject* sender, std::exception_ptr error)
{
    if (IsUiThread())
        ReportUiException(sender, error);
    else
        PostToUiThread([sender, error] { ReportUiException(sender, error); }, sender);
}

}  // namespace

// --- the worker of a ttThread timer ---

class TMvTimerThread : public TThread {
public:
    explicit TMvTimerThread(TMvTimer* owner) : TThread(true), FOwner(owner) {}
    ~TMvTimerThread() override = default;

    // Ends a wait at once, without a tick.
    void Wake() { FEvent.SetEvent(); }
    // The calling thread is running this worker's tick (the UI thread in a synchronized tick, or the
    // worker itself): the worker cannot be waited for from here.
    bool TickingHere() const { return FTickThread.load() == std::this_thread::get_id(); }
    std::atomic<Cardinal> FInterval{1000};
    std::atomic<bool> FParkAfterTick{false};

protected:
    void Execute() override
    {
        while (!Terminated()) {
            if (!WaitWhileSuspended())
                break;
            if (FEvent.WaitFor(FInterval.load()) != wrTimeout)
                continue;   // woken: stopped or reconfigured
            if (Terminated() || GetSuspended())
                continue;
            if (FOwner->FSyncEvent.load()) {
                Synchronize([this] {
                    if (!ApplicationTerminating() && !Terminated())
                        Tick();
                });
            } else {
                Tick();
                // Its own tick stopped it (an interval of 0, the handler gone): it parks here, at a safe
                // point of its own choice, until the timer is set to tick again.
                if (FParkAfterTick.exchange(false))
                    Suspend();
            }
        }
    }
    void TerminatedSet() override { FEvent.SetEvent(); }

private:
    void Tick()
    {
        FTickThread = std::this_thread::get_id();
        try {
            FOwner->Timer();
        } catch (...) {
            FTickThread = std::thread::id();
            throw;
        }
        FTickThread = std::thread::id();
    }

    TMvTimer* FOwner;
    TEvent FEvent{false, false};
    std::atomic<std::thread::id> FTickThread{};
};

// --- the worker of a TMvThread ---

class TMvSystemThread : public TThread {
public:
    explicit TMvSystemThread(TMvThread* owner) : TThread(true), FOwner(owner) {}

    void SetOnExecute(TNotifyEvent handler)
    {
        std::lock_guard<std::mutex> lock(FMutex);
        FOnExecute = std::move(handler);
    }
    // The owner's Enabled changed: a worker blocked while disabled looks again.
    void Wake() { FWake.SetEvent(); }
    // The calling thread is running this worker's call (the UI thread in a synchronized call, or the
    // worker itself): the worker cannot be waited for from here.
    bool CallingHere() const { return FCallThread.load() == std::this_thread::get_id(); }

protected:
    void Execute() override
    {
        while (!Terminated()) {
            if (!WaitWhileSuspended())
                break;
            if (!FOwner->FEnabled.load()) {
                FWake.WaitFor(INFINITE);
                continue;
            }
            auto call = [this] {
                TNotifyEvent handler;
                {
                    std::lock_guard<std::mutex> lock(FMutex);
                    handler = FOnExecute;
                }
                if (!handler || ApplicationTerminating())
                    return;
                FCallThread = std::this_thread::get_id();
                try {
                    handler(this);
                } catch (...) {
                    FCallThread = std::thread::id();
                    throw;
                }
                FCallThread = std::thread::id();
            };
            if (FOwner->FSyncEvent.load())
                Synchronize(call);
            else
                call();
        }
    }
    void TerminatedSet() override { FWake.SetEvent(); }

private:
    TMvThread* FOwner;
    std::mutex FMutex;
    TNotifyEvent FOnExecute;
    TEvent FWake{false, false};
    std::atomic<std::thread::id> FCallThread{};
};

// --- TMvTimer ---

TMvTimer::TMvTimer(TComponent* owner) : TMvComponent(owner) {}

TMvTimer::~TMvTimer()
{
    // The worker is ended before the handler is cleared: a worker that ticks outside the UI thread may be
    // reading the handler at this moment.
    FEnabled = false;
    DestroyTimer();
    OnTimer = nullptr;
}

void TMvTimer::Loaded()
{
    TMvComponent::Loaded();
    UpdateTimer();
}

void TMvTimer::SetEnabled(bool value)
{
    if (value == FEnabled)
        return;
    FEnabled = value;
    if (value)
        UpdateTimer();
}

void TMvTimer::SetInterval(Cardinal value)
{
    if (value == FInterval)
        return;
    FInterval = value;
    if (FEnabled)
        UpdateTimer();
}

void TMvTimer::SetTimerType(TMvTimerType value)
{
    if (value == FTimerType)
        return;
    DestroyTimer();
    FTimerType = value;
    if (FEnabled)
        UpdateTimer();
}

void TMvTimer::SetPriority(TThreadPriority value)
{
    if (value == FPriority)
        return;
    FPriority = value;
    if (FTimerType == ttThread && FEnabled)
        UpdateTimer();
}

void TMvTimer::Timer()
{
    if (!FEnabled || !OnTimer)
        return;
    // A copy runs: the handler may free this timer, and with it OnTimer.
    const TNotifyEvent handler = OnTimer;
    try {
        handler(this);
    } catch (...) {
        Report(this, std::current_exception());
    }
}

void TMvTimer::CreateTimer()
{
    if (FTimerType == ttSystem)
        FWindowHandle = Vi_AllocateHWnd([this](TMessage& message) { WndProc(message); });
    else
        FTimerThread = std::make_unique<TMvTimerThread>(this);
    FTimerCreated = true;
}

void TMvTimer::DestroyTimer()
{
    if (!FTimerCreated)
        return;
    if (FTimerType == ttSystem) {
        Vi_KillTimer(FWindowHandle, 1);
        Vi_DeallocateHWnd(FWindowHandle);
        FWindowHandle = 0;
    } else {
        FTimerThread->Terminate();   // opens the gate and ends the wait at once
        FTimerThread->Resume();
        if (FTimerThread->TickingHere()) {
            // Asked from the worker's own tick (its handler switched the type, or freed the timer): the
            // worker waits for this tick to return, or is running it, so it cannot be waited for here.
            // Terminated, it touches this timer no more and frees itself once the tick is over.
            FTimerThread->SetFreeOnTerminate(true);
            FTimerThread.release();
        } else {
            FTimerThread.reset();    // waits for the worker, serving its synchronize calls
        }
    }
    FTimerCreated = false;
}

void TMvTimer::UpdateTimer()
{
    if (ComponentState().Contains(csDesigning))
        return;
    if (!FTimerCreated)
        CreateTimer();
    const bool ticks = FInterval != 0 && FEnabled && OnTimer;
    if (FTimerType == ttSystem) {
        Vi_KillTimer(FWindowHandle, 1);
        if (ticks && Vi_SetTimer(FWindowHandle, 1, FInterval) == 0)
            throw EOutOfResources("No timer resources left.");
        return;
    }
    if (TThread::CurrentThread() == FTimerThread.get()) {
        // Reconfigured from its own tick on the worker (SyncEvent off): suspending itself here would park
        // it for good, since only it would resume it. It is between two waits: the next one takes the
        // new interval, and it parks at its gate when it no longer ticks.
        FTimerThread->FInterval = FInterval;
        if (ticks)
            FTimerThread->SetPriority(FPriority);
        else
            FTimerThread->FParkAfterTick = true;
        return;
    }
    if (!FTimerThread->GetSuspended())
        FTimerThread->Suspend();
    FTimerThread->Wake();   // a wait in progress ends without a tick; the worker parks at its gate
    FTimerThread->FParkAfterTick = false;
    FTimerThread->FInterval = FInterval;
    if (ticks) {
        FTimerThread->SetPriority(FPriority);
        while (FTimerThread->GetSuspended())
            FTimerThread->Resume();
    }
}

void TMvTimer::WndProc(TMessage& message)
{
    if (message.Msg == WM_TIMER)
        Timer();
    else
        message.Result = Vi_DefWindowProc(FWindowHandle, message.Msg, message.WParam, message.LParam);
}

// --- TMvThread ---

TMvThread::TMvThread(TComponent* owner) : TMvComponent(owner), FThread(std::make_unique<TMvSystemThread>(this))
{
    FThread->SetOnExecute([this](TObject* sender) { ExecuteEvent(sender); });
}

TMvThread::~TMvThread()
{
    FThread->SetOnExecute(nullptr);
    FThread->Terminate();
    while (FThread->GetSuspended())
        FThread->Resume();
    if (FThread->CallingHere()) {
        // Freed by its own OnExecute: the worker waits for this call to return, or is running it, so it
        // cannot be waited for here. Terminated, it touches this component no more and frees itself
        // once the call is over.
        FThread->SetFreeOnTerminate(true);
        FThread.release();
    } else {
        FThread.reset();
    }
}

void TMvThread::Loaded()
{
    TMvComponent::Loaded();
    UpdateThreadParams();
}

void TMvThread::SetEnabled(bool value)
{
    if (value == FEnabled)
        return;
    FEnabled = value;
    FThread->Wake();
    UpdateThreadParams();
}

void TMvThread::SetPriority(TThreadPriority value)
{
    if (value == FPriority)
        return;
    FPriority = value;
    UpdateThreadParams();
}

bool TMvThread::GetRunning() const { return !FThread->GetSuspended(); }

void TMvThread::UpdateThreadParams()
{
    if (ComponentState().Contains(csDesigning))
        return;
    if (!FThread->GetSuspended())
        FThread->Suspend();
    if (FEnabled) {
        FThread->SetPriority(FPriority);
        while (FThread->GetSuspended())
            FThread->Resume();
    }
}

void TMvThread::ExecuteEvent(TObject*)
{
    if (!FEnabled || !OnExecute)
        return;
    // A copy runs: the handler may free this component, and with it OnExecute.
    const TNotifyEvent handler = OnExecute;
    try {
        handler(this);
    } catch (...) {
        Report(this, std::current_exception());
    }
}

void TMvTimer::DefineProperties(TFiler* filer)
{
    using T = TMvTimer;
    TMvComponent::DefineProperties(filer);
    TMvPublished<T> p(filer, this);
    p.Bool("Enabled", &T::GetEnabled, &T::SetEnabled, true);
    p.Int("Interval", &T::GetInterval, &T::SetInterval, 1000);
    p.Bool("SyncEvent", &T::GetSyncEvent, &T::SetSyncEvent, true);
    p.Enum("TimerType", &T::GetTimerType, &T::SetTimerType, MvTimerTypeNames, ttThread);
    p.Enum("Priority", &T::GetPriority, &T::SetPriority, MvThreadPriorityNames, tpNormal);
}

void TMvThread::DefineProperties(TFiler* filer)
{
    using T = TMvThread;
    TMvComponent::DefineProperties(filer);
    TMvPublished<T> p(filer, this);
    p.Bool("Enabled", &T::GetEnabled, &T::SetEnabled, true);
    p.Enum("Priority", &T::GetPriority, &T::SetPriority, MvThreadPriorityNames, tpNormal);
    p.Bool("SyncEvent", &T::GetSyncEvent, &T::SetSyncEvent, true);
}
