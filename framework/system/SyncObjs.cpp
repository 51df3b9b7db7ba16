// Synchronisation objects on the standard library's mutexes and condition variables.
#include "framework/system/SyncObjs.h"

#include <algorithm>
#include <chrono>

namespace {

// Waits on `condition` until `ready` holds or the time-out passes; INFINITE never times out.
template <class Lock, class Condition, class Predicate>
bool WaitUntilReady(Condition& condition, Lock& lock, Cardinal timeoutMs, Predicate ready)
{
    if (timeoutMs == INFINITE) {
        condition.wait(lock, ready);
        return true;
    }
    return condition.wait_for(lock, std::chrono::milliseconds(timeoutMs), ready);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// TEvent

TEvent::TEvent(bool manualReset, bool initialState) : FManualReset(manualReset), FSignalled(initialState) {}

TEvent::~TEvent()
{
    std::unique_lock lock(FMutex);
    FDestroying = true;
    FChanged.notify_all();
    FChanged.wait(lock, [this] { return FWaiters == 0; });
}

void TEvent::SetEvent()
{
    std::lock_guard lock(FMutex);
    FSignalled = true;
    if (FManualReset)
        FChanged.notify_all();
    else
        FChanged.notify_one();
}

void TEvent::ResetEvent()
{
    std::lock_guard lock(FMutex);
    FSignalled = false;
}

TWaitResult TEvent::WaitFor(Cardinal timeoutMs)
{
    std::unique_lock lock(FMutex);
    if (FDestroying)
        return wrAbandoned;
    ++FWaiters;
    const bool ready = WaitUntilReady(FChanged, lock, timeoutMs, [this] { return FSignalled || FDestroying; });
    --FWaiters;
    TWaitResult result = wrTimeout;
    if (FDestroying) {
        result = wrAbandoned;
        FChanged.notify_all();
    } else if (ready) {
        result = wrSignaled;
        if (!FManualReset)
            FSignalled = false;
    }
    return result;
}

// ---------------------------------------------------------------------------------------------
// TConditionVariableCS

TWaitResult TConditionVariableCS::WaitFor(TCriticalSection& criticalSection, Cardinal timeoutMs)
{
    // The critical section is held once by the caller; the wait releases it and takes it back.
    std::unique_lock<std::recursive_mutex> lock(criticalSection.FMutex, std::adopt_lock);
    std::cv_status status = std::cv_status::no_timeout;
    if (timeoutMs == INFINITE)
        FCondition.wait(lock);
    else
        status = FCondition.wait_for(lock, std::chrono::milliseconds(timeoutMs));
    lock.release();
    return status == std::cv_status::timeout ? wrTimeout : wrSignaled;
}

void TConditionVariableCS::Release()
{
    FCondition.notify_one();
}

void TConditionVariableCS::ReleaseAll()
{
    FCondition.notify_all();
}

// ---------------------------------------------------------------------------------------------
// TMultiReadExclusiveWriteSynchronizer

std::vector<std::pair<std::thread::id, int>>::iterator TMultiReadExclusiveWriteSynchronizer::FindReader(std::thread::id thread)
{
    return std::find_if(FReaders.begin(), FReaders.end(), [thread](const auto& reader) { return reader.first == thread; });
}

template <typename Ready>
void TMultiReadExclusiveWriteSynchronizer::WaitUntil(std::unique_lock<std::mutex>& lock, Ready ready)
{
    while (!ready()) {
        ++FWaiting;
        FChanged.wait(lock);
        --FWaiting;
    }
}

void TMultiReadExclusiveWriteSynchronizer::WakeWaiting()
{
    if (FWaiting > 0)
        FChanged.notify_all();
}

void TMultiReadExclusiveWriteSynchronizer::BeginRead()
{
    const std::thread::id me = std::this_thread::get_id();
    std::unique_lock lock(FMutex);
    auto own = FindReader(me);
    // A thread that already reads or writes enters again at once: making it queue behind a waiting
    // writer would dead-lock it against that writer.
    if (FWriter != me && own == FReaders.end()) {
        WaitUntil(lock, [this] { return FWriter == std::thread::id() && FWritersWaiting == 0; });
        own = FindReader(me);
    }
    if (own == FReaders.end())
        FReaders.emplace_back(me, 1);
    else
        ++own->second;
    ++FReaderCount;
}

void TMultiReadExclusiveWriteSynchronizer::EndRead()
{
    const std::thread::id me = std::this_thread::get_id();
    std::lock_guard lock(FMutex);
    auto own = FindReader(me);
    if (own == FReaders.end())
        return;
    if (--own->second == 0) {
        *own = FReaders.back();
        FReaders.pop_back();
    }
    --FReaderCount;
    WakeWaiting();
}

bool TMultiReadExclusiveWriteSynchronizer::BeginWrite()
{
    const std::thread::id me = std::this_thread::get_id();
    std::unique_lock lock(FMutex);
    if (FWriter == me) {
        ++FWriteDepth;
        return true;
    }
    const unsigned sequence = FWriteSequence;
    // A reader that upgrades gives up its reads while it waits, so two upgrading readers cannot wait
    // for each other; whichever gets in second is told (false) that the data may have changed.
    auto own = FindReader(me);
    const int ownReads = own == FReaders.end() ? 0 : own->second;
    FReaderCount -= ownReads;
    ++FWritersWaiting;
    WaitUntil(lock, [this] { return FWriter == std::thread::id() && FReaderCount == 0; });
    --FWritersWaiting;
    FReaderCount += ownReads;
    FWriter = me;
    FWriteDepth = 1;
    ++FWriteSequence;
    return FWriteSequence == sequence + 1;
}

void TMultiReadExclusiveWriteSynchronizer::EndWrite()
{
    std::lock_guard lock(FMutex);
    if (FWriter != std::this_thread::get_id())
        return;
    if (--FWriteDepth == 0) {
        FWriter = std::thread::id();
        WakeWaiting();
    }
}
