// The UI thread's event loop on Qt: one FIFO of posted work, woken by a Qt event sent to a receiver
// that lives on the application's thread.
#include "framework/system/EventLoop.h"

#include "framework/core/SysUtils.h"

#include <QCoreApplication>
#include <QEvent>
#include <QThread>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <memory>
#include <mutex>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

const QEvent::Type WakeEventType = static_cast<QEvent::Type>(QEvent::User + 0x5644);

struct TPostedWork {
    std::function<void()> Work;
    const void* Owner = nullptr;
};

class TUiReceiver : public QObject {
public:
    bool event(QEvent* e) override
    {
        if (e->type() == WakeEventType) {
            RunPostedWork();
            return true;
        }
        return QObject::event(e);
    }
};

struct TDispatcher {
    std::mutex Mutex;
    std::condition_variable Changed;
    std::deque<TPostedWork> Queue;
    QCoreApplication* App = nullptr;
    TUiReceiver* Receiver = nullptr;
    bool ShutDown = false;
    bool WakePosted = false;
    bool QuitPending = false;
    int QuitCode = 0;
    int LoopDepth = 0;
    TExceptionHandler ExceptionHandler;
};

// Never destroyed: worker threads and static destructors may still post while the process ends.
TDispatcher& Dispatcher()
{
    static TDispatcher* dispatcher = new TDispatcher;
    return *dispatcher;
}

std::unique_ptr<QCoreApplication> OwnApplication;

void ApplicationGone();

// Follows the application object: binds to a new one, notices the end of the old one. Called with
// the dispatcher's mutex held.
void BindLocked(TDispatcher& d)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (app == nullptr || app == d.App)
        return;
    d.App = app;
    d.ShutDown = false;
    d.WakePosted = false;
    d.Receiver = new TUiReceiver;
    d.Receiver->moveToThread(app->thread());
    qAddPostRoutine(ApplicationGone);
    if (!d.Queue.empty()) {
        d.WakePosted = true;
        QCoreApplication::postEvent(d.Receiver, new QEvent(WakeEventType));
    }
}

// Runs inside the application object's destructor, on the UI thread. Waiting work is dropped;
// dropping a synchronize call releases the thread that waits for it.
void ApplicationGone()
{
    TDispatcher& d = Dispatcher();
    std::deque<TPostedWork> dropped;
    TUiReceiver* receiver = nullptr;
    {
        std::lock_guard lock(d.Mutex);
        d.ShutDown = true;
        d.App = nullptr;
        receiver = d.Receiver;
        d.Receiver = nullptr;
        dropped.swap(d.Queue);
        d.Changed.notify_all();
    }
    dropped.clear();
    delete receiver;
}

bool IsMainThreadOfProcess()
{
    return static_cast<pid_t>(syscall(SYS_gettid)) == getpid();
}

}  // namespace

bool IsUiThread()
{
    QCoreApplication* app = QCoreApplication::instance();
    if (app == nullptr)
        return IsMainThreadOfProcess();
    return QThread::currentThread() == app->thread();
}

void CreateEventLoop()
{
    if (QCoreApplication::instance() != nullptr)
        return;
    static int argc = 1;
    static char name[] = "vapordeck";
    static char* argv[] = {name, nullptr};
    OwnApplication = std::make_unique<QCoreApplication>(argc, argv);
    std::lock_guard lock(Dispatcher().Mutex);
    BindLocked(Dispatcher());
}

bool PostToUiThread(std::function<void()> work, const void* owner)
{
    if (!work)
        return false;
    TDispatcher& d = Dispatcher();
    std::lock_guard lock(d.Mutex);
    BindLocked(d);
    if (d.ShutDown)
        return false;
    d.Queue.push_back({std::move(work), owner});
    if (d.Receiver != nullptr && !d.WakePosted) {
        d.WakePosted = true;
        QCoreApplication::postEvent(d.Receiver, new QEvent(WakeEventType));
    }
    d.Changed.notify_all();
    return true;
}

bool HasPostedWork()
{
    TDispatcher& d = Dispatcher();
    std::lock_guard lock(d.Mutex);
    return !d.Queue.empty();
}

void RemovePostedWork(const void* owner)
{
    if (owner == nullptr)
        return;
    TDispatcher& d = Dispatcher();
    std::deque<TPostedWork> removed;
    {
        std::lock_guard lock(d.Mutex);
        for (auto it = d.Queue.begin(); it != d.Queue.end();) {
            if (it->Owner == owner) {
                removed.push_back(std::move(*it));
                it = d.Queue.erase(it);
            } else {
                ++it;
            }
        }
    }
    // Destroyed outside the lock: a withdrawn synchronize call wakes its thread from its destructor.
    removed.clear();
}

bool RunPostedWork()
{
    if (!IsUiThread())
        return false;
    TDispatcher& d = Dispatcher();
    size_t count = 0;
    {
        std::lock_guard lock(d.Mutex);
        BindLocked(d);
        d.WakePosted = false;
        count = d.Queue.size();
    }
    // Only what was waiting now: work that posts more work runs it on the next turn, so a handler
    // that keeps re-posting itself cannot starve the rest of the loop.
    bool ranAny = false;
    for (size_t i = 0; i < count; ++i) {
        TPostedWork item;
        {
            std::lock_guard lock(d.Mutex);
            if (d.Queue.empty())
                break;
            item = std::move(d.Queue.front());
            d.Queue.pop_front();
        }
        ranAny = true;
        try {
            item.Work();
        } catch (...) {
            ReportUiException(nullptr, std::current_exception());
        }
    }
    return ranAny;
}

void ProcessMessages()
{
    if (!IsUiThread())
        return;
    RunPostedWork();
    if (QCoreApplication::instance() != nullptr)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void WaitServingUiThread(const std::function<bool()>& done)
{
    TDispatcher& d = Dispatcher();
    const bool serve = IsUiThread();
    std::unique_lock lock(d.Mutex);
    while (!done()) {
        if (serve && !d.Queue.empty()) {
            lock.unlock();
            RunPostedWork();
            lock.lock();
            continue;
        }
        d.Changed.wait(lock);
    }
}

void WakeUiWaiters()
{
    TDispatcher& d = Dispatcher();
    std::lock_guard lock(d.Mutex);
    d.Changed.notify_all();
}

int RunEventLoop()
{
    CreateEventLoop();
    TDispatcher& d = Dispatcher();
    {
        std::lock_guard lock(d.Mutex);
        if (d.QuitPending) {
            d.QuitPending = false;
            return d.QuitCode;
        }
        ++d.LoopDepth;
    }
    // Work already posted runs from inside the loop (its wake event is queued), so a quit it asks for
    // reaches a running loop.
    {
        std::lock_guard lock(d.Mutex);
        BindLocked(d);
        if (!d.Queue.empty() && d.Receiver != nullptr && !d.WakePosted) {
            d.WakePosted = true;
            QCoreApplication::postEvent(d.Receiver, new QEvent(WakeEventType));
        }
    }
    const int code = QCoreApplication::exec();
    std::lock_guard lock(d.Mutex);
    --d.LoopDepth;
    return code;
}

void QuitEventLoop(int exitCode)
{
    TDispatcher& d = Dispatcher();
    {
        std::lock_guard lock(d.Mutex);
        if (d.LoopDepth == 0) {
            d.QuitPending = true;
            d.QuitCode = exitCode;
            return;
        }
    }
    if (IsUiThread())
        QCoreApplication::exit(exitCode);
    else
        PostToUiThread([exitCode] { QCoreApplication::exit(exitCode); });
}

bool EventLoopRunning()
{
    TDispatcher& d = Dispatcher();
    std::lock_guard lock(d.Mutex);
    return d.LoopDepth > 0;
}

void SetExceptionHandler(TExceptionHandler handler)
{
    TDispatcher& d = Dispatcher();
    std::lock_guard lock(d.Mutex);
    d.ExceptionHandler = std::move(handler);
}

void ReportUiException(TObject* sender, std::exception_ptr error)
{
    if (!error)
        return;
    TExceptionHandler handler;
    {
        TDispatcher& d = Dispatcher();
        std::lock_guard lock(d.Mutex);
        handler = d.ExceptionHandler;
    }
    if (handler) {
        handler(sender, error);
        return;
    }
    // A silent abort is not a failure to show.
    try {
        std::rethrow_exception(error);
    } catch (const EAbort&) {
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
    } catch (...) {
        std::fprintf(stderr, "Unknown exception\n");
    }
}
