// Worker threads and the synchronisation objects they share with the UI thread.
#include "framework/system/EventLoop.h"
#include "framework/system/SyncObjs.h"
#include "framework/system/Threads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace {

// A thread whose Execute is a lambda; created running unless asked otherwise.
class TLambdaThread : public TThread {
public:
    explicit TLambdaThread(std::function<void(TLambdaThread&)> body, bool createSuspended = false)
        : TThread(createSuspended), FBody(std::move(body))
    {
        // FBody is set by now, so a worker let loose here finds a body to call. The base
        // constructor runs before FBody exists and could not offer that.
        if (!createSuspended)
            AfterConstruction();
    }

    using TThread::SetReturnValue;
    using TThread::WaitWhileSuspended;

protected:
    void Execute() override { FBody(*this); }

private:
    std::function<void(TLambdaThread&)> FBody;
};

TEST(ThreadSynchronize, WaitForOnTheUiThreadServesTheWorkersSynchronizeCalls)
{
    // Both vectors go without a lock: the lambdas that fill them run on the UI thread, which reads
    // them after WaitFor has returned.
    std::vector<int> seen;
    std::vector<bool> onUiThread;
    TLambdaThread thread([&](TLambdaThread& self) {
        for (int i = 0; i < 3; ++i)
            self.Synchronize([&, i] {
                seen.push_back(i);
                onUiThread.push_back(IsUiThread());
            });
        self.SetReturnValue(7);
    });
    // A plain blocking join would hang here, because the worker waits in Synchronize for the very
    // thread that waits for it. WaitFor has to run the handed-over methods while it waits, and it
    // returns the value given to SetReturnValue.
    EXPECT_EQ(thread.WaitFor(), 7);
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(onUiThread, (std::vector<bool>{true, true, true}));
}

TEST(ThreadSynchronize, QueuedAndSynchronizedMethodsRunInTheOrderTheyWereHandedOver)
{
    // Queue returns without waiting and Synchronize waits for its method, yet both must share one
    // sequence: "sync 3" may not overtake the two queued entries before it.
    std::vector<AnsiString> order;
    TLambdaThread thread([&](TLambdaThread& self) {
        self.Queue([&] { order.push_back("queue 1"); });
        self.Queue([&] { order.push_back("queue 2"); });
        self.Synchronize([&] { order.push_back("sync 3"); });
        self.Queue([&] { order.push_back("queue 4"); });
        // Posted by a thread that is no TThread.
        TThread::Queue(nullptr, [&] { order.push_back("queue 5"); });
    });
    thread.WaitFor();
    // Nothing waits for "queue 4" and "queue 5", so they may still be pending when the worker has
    // ended; this call runs what is left before the order is compared.
    ProcessMessages();
    EXPECT_EQ(order, (std::vector<AnsiString>{"queue 1", "queue 2", "sync 3", "queue 4", "queue 5"}));
}

TEST(ThreadSynchronize, AnExceptionInsideTheMethodIsRaisedAgainInTheWorker)
{
    AnsiString caught;
    bool wentOn = false;
    // The method throws on the UI thread, but the error belongs to the caller: it has to surface
    // from Synchronize inside the worker, where the catch takes it. Execute then ends normally, so
    // no fatal exception is kept.
    TLambdaThread thread([&](TLambdaThread& self) {
        try {
            self.Synchronize([] { throw EConvertError("'x' is not a valid integer value"); });
        } catch (const EConvertError& e) {
            caught = e.Message();
        }
        wentOn = true;
    });
    thread.WaitFor();
    EXPECT_EQ(caught, "'x' is not a valid integer value");
    EXPECT_TRUE(wentOn);
    EXPECT_FALSE(thread.GetFatalException());
}

TEST(ThreadSynchronize, CalledOnTheUiThreadTheMethodRunsAtOnce)
{
    bool ran = false;
    TThread::Synchronize(nullptr, [&] { ran = true; });
    EXPECT_TRUE(ran);
    // The flag is cleared so that the second check proves Queue itself ran the method at once,
    // with no ProcessMessages in between.
    ran = false;
    TThread::Queue(nullptr, [&] { ran = true; });
    EXPECT_TRUE(ran);
}

TEST(ThreadLifetime, DeletingARunningThreadThatSynchronizesEndsItWithoutDeadlock)
{
    std::atomic<int> ticks{0};
    auto* thread = new TLambdaThread([&](TLambdaThread& self) {
        while (!self.Terminated())
            self.Synchronize([&] { ++ticks; });
    });
    // Three ticks show that the worker is well inside its loop of Synchronize calls before the
    // deletion begins. Each tick needs this thread, so the wait has to serve it.
    WaitServingUiThread([&] { return ticks.load() >= 3; });
    delete thread;  // terminates and waits, serving the pending synchronize call
    EXPECT_GE(ticks.load(), 3);
}

TEST(ThreadLifetime, OnTerminateRunsOnTheUiThreadAndFreeOnTerminateDeletesTheThread)
{
    // Reports its own destruction through a flag outside the object, since nobody may ask the
    // thread once it has deleted itself. It is created suspended so that the worker cannot start
    // before Destroyed, OnTerminate and the free-on-terminate setting are in place.
    struct TTracked : TLambdaThread {
        std::atomic<bool>* Destroyed;
        TTracked(std::atomic<bool>* destroyed)
            : TLambdaThread([](TLambdaThread&) {}, true), Destroyed(destroyed)
        {
        }
        // The flag is set before the wake-up, so the waiter that checks its condition again finds
        // it true; in the other order it could go back to sleep.
        ~TTracked() override
        {
            *Destroyed = true;
            WakeUiWaiters();
        }
    };
    std::atomic<bool> destroyed{false};
    bool terminatedOnUiThread = false;
    TObject* sender = nullptr;
    auto* thread = new TTracked(&destroyed);
    thread->OnTerminate = [&](TObject* s) {
        terminatedOnUiThread = IsUiThread();
        sender = s;
    };
    thread->SetFreeOnTerminate(true);
    // Converted while the object surely exists. After Start the thread may delete itself at any
    // moment, so later only the two addresses are compared and the object is not touched.
    TObject* expectedSender = thread;
    thread->Start();
    WaitServingUiThread([&] { return destroyed.load(); });
    EXPECT_TRUE(terminatedOnUiThread);
    EXPECT_EQ(sender, expectedSender);
}

TEST(ThreadLifetime, AnExceptionThatEndsExecuteIsKeptAsFatalException)
{
    TLambdaThread thread([](TLambdaThread&) { throw EInOutError("disk gone"); });
    // The exception does not come out of WaitFor; it ends Execute and stays with the thread object
    // until somebody asks for it.
    thread.WaitFor();
    // This must be an ASSERT: std::rethrow_exception may not be given a null pointer, so the test
    // has to stop here if nothing was kept.
    ASSERT_TRUE(thread.GetFatalException());
    EXPECT_THROW(std::rethrow_exception(thread.GetFatalException()), EInOutError);
}

TEST(ThreadLifetime, WaitingForItselfIsRefused)
{
    AnsiString message;
    // A thread waiting for its own end would never get there, so the call has to throw EThread
    // instead of blocking. The worker catches it, and the outer WaitFor then ends as usual.
    TLambdaThread thread([&](TLambdaThread& self) {
        try {
            self.WaitFor();
        } catch (const EThread& e) {
            message = e.Message();
        }
    });
    thread.WaitFor();
    EXPECT_EQ(message, "Cannot call WaitFor on the current thread");
}

TEST(ThreadSuspend, ACreatedSuspendedThreadStartsOnResume)
{
    TEvent started(true, false);
    TLambdaThread thread([&](TLambdaThread&) { started.SetEvent(); }, true);
    EXPECT_TRUE(thread.GetSuspended());
    // The 50 ms timeout is the expected result: the event stays unset because Execute has not
    // begun. After Resume the wait has no limit, so a slow machine cannot fail the test.
    EXPECT_EQ(started.WaitFor(50), wrTimeout);
    thread.Resume();
    EXPECT_EQ(started.WaitFor(INFINITE), wrSignaled);
    thread.WaitFor();
    EXPECT_FALSE(thread.GetSuspended());
}

TEST(ThreadSuspend, AParkedWorkerGoesOnWhenResumedAndEndsWhenTerminated)
{
    // Either way out of the parked state must let Suspend return in the worker. Terminated() then
    // tells the two apart: false after a resume, true after Terminate.
    for (bool terminate : {false, true}) {
        SCOPED_TRACE(terminate ? "terminated" : "resumed");
        TEvent parking(true, false);
        std::atomic<bool> sawTerminated{false};
        TLambdaThread thread([&](TLambdaThread& self) {
            parking.SetEvent();
            self.Suspend();  // a worker that suspends itself parks here
            sawTerminated = self.Terminated();
        });
        ASSERT_EQ(parking.WaitFor(INFINITE), wrSignaled);
        // The event is set just before Suspend, so it does not prove that the worker is parked.
        // Without this loop the resume could come first and be lost, and the worker would then
        // park with nobody left to wake it.
        while (!thread.GetSuspended())
            std::this_thread::yield();
        if (terminate)
            thread.Terminate();
        else
            thread.SetSuspended(false);
        thread.WaitFor();
        EXPECT_EQ(sawTerminated.load(), terminate);
    }
}

TEST(ThreadSuspend, SuspendFromOutsideParksTheWorkerAtItsNextSafePoint)
{
    // Both events reset themselves, so each signal lets exactly one wait through. Worker and test
    // thus move in lockstep: atStep announces a round, step lets it finish.
    TEvent atStep(false, false);
    TEvent step(false, false);
    std::atomic<int> rounds{0};
    TLambdaThread thread([&](TLambdaThread& self) {
        // The safe point: the worker parks inside this call while it is suspended, and a false
        // result, given after Terminate, ends the loop.
        while (self.WaitWhileSuspended()) {
            atStep.SetEvent();
            step.WaitFor(INFINITE);
            ++rounds;
        }
    });
    ASSERT_EQ(atStep.WaitFor(INFINITE), wrSignaled);
    thread.Suspend();
    step.SetEvent();  // the round in progress finishes; the next one must not start
    EXPECT_EQ(atStep.WaitFor(50), wrTimeout);
    EXPECT_EQ(rounds.load(), 1);
    thread.Resume();
    EXPECT_EQ(atStep.WaitFor(INFINITE), wrSignaled);
    // Terminate has to come before the step signal. In the other order the worker could begin a
    // third round and wait for a step that is never signalled, and WaitFor would not return.
    thread.Terminate();
    step.SetEvent();
    thread.WaitFor();
    EXPECT_EQ(rounds.load(), 2);
}

// ---------------------------------------------------------------------------------------------

TEST(Event, WaitsReportSignalledOrTimeOutByResetMode)
{
    // One row for each pairing of reset mode and initial state. With auto-reset and initially set,
    // the first wait consumes the signal, giving signalled, timeout, timeout; with manual reset
    // the same start satisfies all three waits.
    struct Case {
        bool manualReset;
        bool initial;
        std::vector<TWaitResult> results;  // three waits in a row
    } cases[] = {
        {true, false, {wrTimeout, wrTimeout, wrTimeout}},
        {true, true, {wrSignaled, wrSignaled, wrSignaled}},
        {false, true, {wrSignaled, wrTimeout, wrTimeout}},
        {false, false, {wrTimeout, wrTimeout, wrTimeout}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "manual " << c.manualReset << " initial " << c.initial);
        TEvent event(c.manualReset, c.initial);
        std::vector<TWaitResult> results;
        for (int i = 0; i < 3; ++i)
            results.push_back(event.WaitFor(5));
        EXPECT_EQ(results, c.results);
    }
    TEvent manual(true, false);
    manual.SetEvent();
    manual.ResetEvent();
    // A zero timeout only polls the state, which shows that ResetEvent took back the earlier
    // SetEvent.
    EXPECT_EQ(manual.WaitFor(0), wrTimeout);
}

TEST(Event, SetEventFromAnotherThreadEndsAnInfiniteWait)
{
    TEvent event(false, false);
    // The outcome does not depend on which thread is faster: a signal set before the wait begins
    // is kept until the wait consumes it.
    std::thread setter([&] { event.SetEvent(); });
    EXPECT_EQ(event.WaitFor(INFINITE), wrSignaled);
    setter.join();
}

TEST(ConditionVariable, AWorkerSleepsUntilWorkArrives)
{
    TCriticalSection lock;
    TConditionVariableCS workArrived;
    std::vector<int> work;
    int taken = -1;
    std::thread worker([&] {
        lock.Enter();
        // The condition is tested under the lock and again after each wake-up. If the item was
        // pushed before the worker got here, the wait is skipped, so the notification cannot be
        // missed; a wake-up without work just waits again.
        while (work.empty())
            workArrived.WaitFor(lock);
        taken = work.front();
        lock.Leave();
    });
    lock.Enter();
    work.push_back(42);
    // The push and the notification happen under the same lock as the worker's test, so neither
    // can fall between its look at the empty list and its going to sleep.
    workArrived.Release();
    lock.Leave();
    worker.join();
    EXPECT_EQ(taken, 42);
}

TEST(CriticalSection, IsReentrantForItsOwnerAndClosedToOthers)
{
    TCriticalSection section;
    section.Enter();
    EXPECT_TRUE(section.TryEnter());
    bool otherGotIn = true;
    // The attempt needs a thread of its own, because on the owner's thread TryEnter would succeed.
    // The flag starts as true so that a refusal is visible.
    std::thread other([&] { otherGotIn = section.TryEnter(); });
    other.join();
    EXPECT_FALSE(otherGotIn);
    // Enter and TryEnter each count as one entry, so two Leave calls are needed before another
    // thread can get in.
    section.Leave();
    section.Leave();
    std::thread after([&] {
        otherGotIn = section.TryEnter();
        // Only the thread that got in may leave, so the release happens here and not after the
        // join.
        if (otherGotIn)
            section.Leave();
    });
    after.join();
    EXPECT_TRUE(otherGotIn);
}

TEST(MultiReadExclusiveWrite, AWriterWaitsUntilTheReadersHaveLeft)
{
    TMultiReadExclusiveWriteSynchronizer sync;
    TEvent wrote(true, false);
    sync.BeginRead();
    sync.BeginRead();  // a reader may enter again
    std::thread writer([&] {
        sync.BeginWrite();
        wrote.SetEvent();
        sync.EndWrite();
    });
    // Both read entries still count. After the first EndRead one remains and the writer must go on
    // waiting; only the second lets it in.
    EXPECT_EQ(wrote.WaitFor(50), wrTimeout);
    sync.EndRead();
    EXPECT_EQ(wrote.WaitFor(50), wrTimeout);
    sync.EndRead();
    EXPECT_EQ(wrote.WaitFor(INFINITE), wrSignaled);
    writer.join();
}

TEST(MultiReadExclusiveWrite, TheWriterMayEnterAgainAndReadOnItsOwnThread)
{
    TMultiReadExclusiveWriteSynchronizer sync;
    EXPECT_TRUE(sync.BeginWrite());
    EXPECT_TRUE(sync.BeginWrite());
    sync.BeginRead();
    sync.EndRead();
    sync.EndWrite();
    // The second BeginWrite and the read inside the write have been undone by now, but one write
    // entry is left. The other thread can write only after the last EndWrite, which must therefore
    // come before the join.
    bool otherWrote = false;
    std::thread other([&] {
        sync.BeginWrite();
        otherWrote = true;
        sync.EndWrite();
    });
    sync.EndWrite();
    other.join();
    EXPECT_TRUE(otherWrote);
}

TEST(MultiReadExclusiveWrite, TwoReadersUpgradingTogetherDoNotDeadlockAndTheSecondIsTold)
{
    TMultiReadExclusiveWriteSynchronizer sync;
    // Manual reset matters: both threads wait on this event, and an auto-reset one would let a
    // single thread through and leave the other hanging.
    TEvent bothReading(true, false);
    std::atomic<int> readers{0};
    bool results[2] = {};
    auto upgrade = [&](int index) {
        sync.BeginRead();
        // The atomic increment gives the value 2 to just one thread, the later one. Neither goes
        // on to BeginWrite until both hold a read lock, which is the situation in which each could
        // wait for the other for ever.
        if (++readers == 2)
            bothReading.SetEvent();
        bothReading.WaitFor(INFINITE);
        results[index] = sync.BeginWrite();
        sync.EndWrite();
        sync.EndRead();
    };
    std::thread a(upgrade, 0);
    std::thread b(upgrade, 1);
    a.join();
    b.join();
    // Exactly one upgrade returns true and the other false. Both threads call EndWrite whatever
    // the result, so false is information for the caller and not a refusal of the lock.
    EXPECT_NE(results[0], results[1]);
}

TEST(MultiReadExclusiveWrite, ReadersNeverSeeAHalfDoneWrite)
{
    TMultiReadExclusiveWriteSynchronizer sync;
    // Plain variables on purpose: only the synchronizer protects them. Inside a write first is one
    // ahead of second, and a reader that gets in at that moment counts a torn read.
    long first = 0;
    long second = 0;
    std::atomic<int> tornReads{0};
    std::vector<std::thread> threads;
    for (int w = 0; w < 2; ++w)
        threads.emplace_back([&] {
            for (int i = 0; i < 2000; ++i) {
                sync.BeginWrite();
                ++first;
                // Giving up the processor between the two increments widens the gap in which a
                // faulty lock would show.
                std::this_thread::yield();
                ++second;
                sync.EndWrite();
            }
        });
    for (int r = 0; r < 3; ++r)
        threads.emplace_back([&] {
            for (int i = 0; i < 2000; ++i) {
                sync.BeginRead();
                if (first != second)
                    ++tornReads;
                sync.EndRead();
            }
        });
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(tornReads.load(), 0);
    // Two writers with 2000 rounds each make 4000; a smaller number would mean that two writers
    // overlapped and lost an increment.
    EXPECT_EQ(first, 4000);
    EXPECT_EQ(second, 4000);
}

}  // namespace
