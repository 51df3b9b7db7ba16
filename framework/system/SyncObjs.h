// Synchronisation objects shared by the UI thread and workers: critical section, events with timed
// waits, a condition variable that works with a critical section, and the multi-reader, single-writer
// lock that guards the bus queues.
#pragma once

#include "framework/core/SysUtils.h"
#include "framework/system/Win32Base.h"

#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>


enum TWaitResult { wrSignaled, wrTimeout, wrAbandoned, wrError, wrIOCompletion };

class TSynchroObject {
public:
    virtual ~TSynchroObject() = default;
    virtual void Acquire() {}
    virtual void Release() {}
};

// A recursive mutex: the thread that holds it may enter again.
class TCriticalSection : public TSynchroObject {
public:
    void Acquire() override { FMutex.lock(); }
    void Release() override { FMutex.unlock(); }
    void Enter() { Acquire(); }
    void Leave() { Release(); }
    bool TryEnter() { return FMutex.try_lock(); }

private:
    friend class TConditionVariableCS;
    std::recursive_mutex FMutex;
};

// A manual-reset event stays signalled until ResetEvent; an auto-reset event lets exactly one waiter
// through per SetEvent and resets itself.
class TEvent : public TSynchroObject {
public:
    explicit TEvent(bool manualReset = true, bool initialState = false);
    ~TEvent() override;

    void SetEvent();
    void ResetEvent();
    // Time-out in milliseconds; INFINITE waits for ever. wrAbandoned when the event is destroyed
    // while a thread waits on it.
    TWaitResult WaitFor(Cardinal timeoutMs = INFINITE);
    void Acquire() override { WaitFor(INFINITE); }
    void Release() override {}
    bool GetManualReset() const { return FManualReset; }

private:
    std::mutex FMutex;
    std::condition_variable FChanged;
    bool FManualReset;
    bool FSignalled;
    bool FDestroying = false;
    int FWaiters = 0;
};

// A manual-reset event created unsignalled.
class TSimpleEvent : public TEvent {
public:
    TSimpleEvent() : TEvent(true, false) {}
};

// Lets a thread give up a critical section and sleep until another thread releases it, in one step.
class TConditionVariableCS {
public:
    // The caller holds criticalSection exactly once; it holds it again when this returns.
    TWaitResult WaitFor(TCriticalSection& criticalSection, Cardinal timeoutMs = INFINITE);
    void Release();     // wakes one waiter
    void ReleaseAll();  // wakes every waiter

private:
    std::condition_variable_any FCondition;
};

// Many readers or one writer; a waiting writer keeps new readers out. The writer may enter again, and
// may also read, on its own thread. A reader that asks to write gives up its reads while it waits.
// BeginWrite returns false when another writer held the lock between the call and the entry, so the
// caller knows that what it read before may have changed.
class TMultiReadExclusiveWriteSynchronizer : public TSynchroObject {
public:
    void BeginRead();
    void EndRead();
    bool BeginWrite();
    void EndWrite();
    void Acquire() override { BeginRead(); }
    void Release() override { EndRead(); }

private:
    std::mutex FMutex;
    std::condition_variable FChanged;
    // Read depth per reading thread; a handful at most, so a list that keeps its room, searched in
    // place, costs an entry no allocation.
    std::vector<std::pair<std::thread::id, int>> FReaders;
    int FReaderCount = 0;
    // Threads waiting on FChanged: a release with nobody waiting wakes nobody.
    int FWaiting = 0;
    std::thread::id FWriter;
    int FWriteDepth = 0;
    int FWritersWaiting = 0;
    unsigned FWriteSequence = 0;

    std::vector<std::pair<std::thread::id, int>>::iterator FindReader(std::thread::id thread);
    template <typename Ready>
    void WaitUntil(std::unique_lock<std::mutex>& lock, Ready ready);
    void WakeWaiting();
};

using TMREWSync = TMultiReadExclusiveWriteSynchronizer;
