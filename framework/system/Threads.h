// Worker threads: TThread on std::thread, with Synchronize and Queue to hand work to the UI thread,
// a cooperative pause in place of suspending a thread at an arbitrary point, and OnTerminate on the
// UI thread.
#pragma once

#include "framework/core/Classes.h"
#include "framework/core/SysUtils.h"
#include "framework/system/SyncObjs.h"

#include <atomic>
#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

using TThreadMethod = std::function<void()>;

// Stored and reported only: raising a thread's priority needs privileges a desktop program lacks, and
// a lowered one could not be raised again.
enum TThreadPriority { tpIdle, tpLowest, tpLower, tpNormal, tpHigher, tpHighest, tpTimeCritical };

// A thread of its own running Execute().
//
// Start: the object is not complete until the most derived constructor has finished, so Execute
// never starts from TThread's constructor. A class created running (createSuspended false) calls
// AfterConstruction() as the last statement of its constructor; a class created suspended starts on
// the first Resume() or Start().
//
// Pause: Suspend() cannot stop a thread at an arbitrary point safely (it could hold the allocator's or
// a queue's lock), so it is a gate: a worker parks in WaitWhileSuspended(), which its loop calls at a
// point where it holds nothing; a thread that suspends itself parks at once. Terminate() opens the gate.
//
// End: deleting the thread terminates it and waits for it in BeforeDestruction, while the derived
// object is still whole (serving synchronize calls when this runs on the UI thread). A thread that is
// not deleted (a local or a member) is ended by its owner with Terminate() and WaitFor() first.
class TThread : public TObject {
public:
    explicit TThread(bool createSuspended);
    ~TThread() override;

    // See "Start" above. Calling it again does nothing.
    void AfterConstruction() override;
    void BeforeDestruction() override;

    void Start();
    void Resume();
    void Suspend();
    bool GetSuspended() const;
    void SetSuspended(bool value);

    // Asks Execute to end; it checks Terminated() and returns.
    void Terminate();
    bool Terminated() const { return FTerminated.load(); }

    // Waits for Execute and OnTerminate to finish and returns ReturnValue. On the UI thread the wait
    // keeps running the work that workers synchronize or queue. Raises EThread when a thread waits for
    // itself.
    int WaitFor();
    bool GetFinished() const { return FFinished.load(); }

    // The thread deletes itself after OnTerminate. Nobody may touch it once it may have ended.
    bool GetFreeOnTerminate() const { return FFreeOnTerminate.load(); }
    void SetFreeOnTerminate(bool value) { FFreeOnTerminate = value; }

    TThreadPriority GetPriority() const { return FPriority.load(); }
    void SetPriority(TThreadPriority value) { FPriority = value; }

    // The kernel's id of the thread.
    Cardinal GetThreadID() const { return FThreadID; }

    // The exception that ended Execute, if any.
    std::exception_ptr GetFatalException() const;

    // Called on the UI thread once Execute has returned, with this thread as sender.
    TNotifyEvent OnTerminate;

    // Runs method on the UI thread and waits for it; an exception it raises is raised again here. Called
    // on the UI thread, method runs at once. Nothing runs once the UI loop has ended.
    void Synchronize(TThreadMethod method);
    static void Synchronize(TThread* thread, TThreadMethod method);
    // Hands method to the UI thread without waiting; queued methods run in the order they were queued,
    // in line with synchronized ones. Called on the UI thread, method runs at once.
    void Queue(TThreadMethod method);
    static void Queue(TThread* thread, TThreadMethod method);
    // Withdraws the methods this thread queued that have not run yet.
    static void RemoveQueuedEvents(TThread* thread);

    // The TThread whose Execute runs on the calling thread, or nullptr.
    static TThread* CurrentThread();
    static void Sleep(int milliseconds);

protected:
    virtual void Execute() = 0;
    // Runs after Execute on the worker: calls OnTerminate through Synchronize.
    virtual void DoTerminate();
    // Called by Terminate() after the flag is set (a worker waiting on an event signals it here).
    virtual void TerminatedSet() {}

    // Parks the worker while it is suspended. Returns false when the thread has been terminated.
    bool WaitWhileSuspended();

    int GetReturnValue() const { return FReturnValue.load(); }
    void SetReturnValue(int value) { FReturnValue = value; }

private:
    static void ThreadMain(TThread* self);

    mutable std::mutex FMutex;
    std::condition_variable FGate;
    std::thread FThread;
    int FSuspendCount = 0;
    bool FConstructed = false;
    bool FStarted = false;
    std::atomic<bool> FTerminated{false};
    std::atomic<bool> FFinished{false};
    std::atomic<bool> FFreeOnTerminate{false};
    std::atomic<TThreadPriority> FPriority{tpNormal};
    std::atomic<int> FReturnValue{0};
    Cardinal FThreadID = 0;
    std::exception_ptr FFatalException;
};
