// TThread on std::thread; Synchronize and Queue go through the UI thread's posted-work queue.
#include "framework/system/Threads.h"

#include "framework/system/EventLoop.h"

#include <chrono>
#include <memory>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

thread_local TThread* CurrentThreadObject = nullptr;

// One synchronize call. It is finished when the posted work that carries it is destroyed, whether it
// ran or was dropped (the UI loop ended, the thread object went), so the waiting thread never hangs.
struct TSyncCall {
    std::mutex Mutex;
    std::condition_variable Done;
    bool Finished = false;
    std::exception_ptr Error;

    void Finish()
    {
        std::lock_guard lock(Mutex);
        Finished = true;
        Done.notify_all();
    }
};

struct TSyncTicket {
    std::shared_ptr<TSyncCall> Call;
    explicit TSyncTicket(std::shared_ptr<TSyncCall> call) : Call(std::move(call)) {}
    TSyncTicket(const TSyncTicket&) = delete;
    TSyncTicket& operator=(const TSyncTicket&) = delete;
    ~TSyncTicket() { Call->Finish(); }
};

}  // namespace

TThread::TThread(bool createSuspended)
{
    FSuspendCount = createSuspended ? 1 : 0;
    FThread = std::thread(&TThread::ThreadMain, this);
    // The id is the kernel's, known only once the thread runs; wait for it so GetThreadID is valid
    // from the start.
    std::unique_lock lock(FMutex);
    FGate.wait(lock, [this] { return FThreadID != 0; });
}

void TThread::BeforeDestruction()
{
    if (std::this_thread::get_id() == FThread.get_id())
        return;
    Terminate();
    WaitServingUiThread([this] { return FFinished.load(); });
}

TThread::~TThread()
{
    if (std::this_thread::get_id() == FThread.get_id()) {
        // Freed by its own worker after OnTerminate (FreeOnTerminate).
        FThread.detach();
        RemovePostedWork(this);
        return;
    }
    Terminate();
    WaitServingUiThread([this] { return FFinished.load(); });
    FThread.join();
    RemovePostedWork(this);
}

void TThread::ThreadMain(TThread* self)
{
    CurrentThreadObject = self;
    bool run = false;
    {
        std::unique_lock lock(self->FMutex);
        self->FThreadID = static_cast<Cardinal>(syscall(SYS_gettid));
        self->FGate.notify_all();
        self->FGate.wait(lock, [self] {
            return self->FTerminated.load() || (self->FConstructed && self->FSuspendCount == 0);
        });
        run = !self->FTerminated.load();
        self->FStarted = run;
    }
    // A thread destroyed before it ever started runs neither Execute nor OnTerminate: the object is
    // already being taken apart.
    if (run) {
        try {
            self->Execute();
        } catch (...) {
            std::lock_guard lock(self->FMutex);
            self->FFatalException = std::current_exception();
        }
        try {
            self->DoTerminate();
        } catch (...) {
            ReportUiException(self, std::current_exception());
        }
    }
    bool freeSelf = false;
    {
        std::lock_guard lock(self->FMutex);
        self->FFinished = true;
        freeSelf = run && self->FFreeOnTerminate.load();
        self->FGate.notify_all();
    }
    WakeUiWaiters();
    if (freeSelf)
        delete self;
}

void TThread::DoTerminate()
{
    if (OnTerminate)
        Synchronize([this] {
            if (OnTerminate)
                OnTerminate(this);
        });
}

void TThread::AfterConstruction()
{
    std::lock_guard lock(FMutex);
    FConstructed = true;
    FGate.notify_all();
}

void TThread::Start()
{
    Resume();
}

void TThread::Resume()
{
    std::lock_guard lock(FMutex);
    if (FSuspendCount > 0)
        --FSuspendCount;
    FConstructed = true;
    FGate.notify_all();
}

void TThread::Suspend()
{
    {
        std::lock_guard lock(FMutex);
        ++FSuspendCount;
    }
    // A worker that suspends itself is at a safe point by its own choice: it parks here.
    if (CurrentThreadObject == this)
        WaitWhileSuspended();
}

bool TThread::GetSuspended() const
{
    std::lock_guard lock(FMutex);
    return FSuspendCount > 0;
}

void TThread::SetSuspended(bool value)
{
    if (value) {
        if (!GetSuspended())
            Suspend();
        return;
    }
    while (GetSuspended())
        Resume();
}

bool TThread::WaitWhileSuspended()
{
    std::unique_lock lock(FMutex);
    FGate.wait(lock, [this] { return FSuspendCount == 0 || FTerminated.load(); });
    return !FTerminated.load();
}

void TThread::Terminate()
{
    {
        std::lock_guard lock(FMutex);
        FTerminated = true;
        FGate.notify_all();
    }
    TerminatedSet();
}

int TThread::WaitFor()
{
    if (CurrentThreadObject == this)
        throw EThread("Cannot call WaitFor on the current thread");
    WaitServingUiThread([this] { return FFinished.load(); });
    return FReturnValue.load();
}

std::exception_ptr TThread::GetFatalException() const
{
    std::lock_guard lock(FMutex);
    return FFatalException;
}

void TThread::Synchronize(TThreadMethod method)
{
    Synchronize(this, std::move(method));
}

void TThread::Synchronize(TThread* thread, TThreadMethod method)
{
    if (!method)
        return;
    if (IsUiThread()) {
        method();
        return;
    }
    auto call = std::make_shared<TSyncCall>();
    auto ticket = std::make_shared<TSyncTicket>(call);
    // The local ticket must go before the wait: only the posted work may keep it alive.
    const bool posted = PostToUiThread(
        [ticket = std::move(ticket), method = std::move(method)] {
            try {
                method();
            } catch (...) {
                ticket->Call->Error = std::current_exception();
            }
        },
        thread);
    if (!posted)
        return;
    std::exception_ptr error;
    {
        std::unique_lock lock(call->Mutex);
        call->Done.wait(lock, [&call] { return call->Finished; });
        error = call->Error;
    }
    if (error)
        std::rethrow_exception(error);
}

void TThread::Queue(TThreadMethod method)
{
    Queue(this, std::move(method));
}

void TThread::Queue(TThread* thread, TThreadMethod method)
{
    if (!method)
        return;
    if (IsUiThread()) {
        method();
        return;
    }
    PostToUiThread(std::move(method), thread);
}

void TThread::RemoveQueuedEvents(TThread* thread)
{
    RemovePostedWork(thread);
}

TThread* TThread::CurrentThread()
{
    return CurrentThreadObject;
}

void TThread::Sleep(int milliseconds)
{
    if (milliseconds > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}
