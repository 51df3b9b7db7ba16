// Non-visual timing components of the Mv controls: TMvTimer fires OnTimer from a worker that waits on an
// event (ttThread) or from a window timer of a utility window (ttSystem, on the UI thread and the
// framework's timer service, so a test clock drives it); TMvThread calls OnExecute over and over on a
// worker while it is enabled.
//
// Workers are never stopped at an arbitrary point: reconfiguring one closes its cooperative gate and wakes
// it, and it parks at its loop boundary without ticking. A disabled TMvThread blocks instead of spinning.
#pragma once

#include "controls/instruments/Mvcontrols.h"
#include "framework/system/Threads.h"

#include <atomic>
#include <memory>

enum TMvTimerType : Byte { ttThread, ttSystem };

class TMvTimerThread;
class TMvSystemThread;

class TMvTimer : public TMvComponent {
public:
    explicit TMvTimer(TComponent* owner);
    ~TMvTimer() override;
    void DefineProperties(TFiler* filer) override;
    void Loaded() override;

    bool GetEnabled() const { return FEnabled; }
    void SetEnabled(bool value);
    Cardinal GetInterval() const { return FInterval; }
    void SetInterval(Cardinal value);
    bool GetSyncEvent() const { return FSyncEvent; }
    void SetSyncEvent(bool value) { FSyncEvent = value; }
    TMvTimerType GetTimerType() const { return FTimerType; }
    void SetTimerType(TMvTimerType value);
    TThreadPriority GetPriority() const { return FPriority; }
    void SetPriority(TThreadPriority value);

    // The window or worker exists.
    bool GetTimerCreated() const { return FTimerCreated; }
    HWND GetWindowHandle() const { return FWindowHandle; }

    TNotifyEvent OnTimer;

protected:
    // One tick: OnTimer while enabled; a failure goes to the UI thread's exception handler.
    virtual void Timer();

private:
    friend class TMvTimerThread;
    void CreateTimer();
    void DestroyTimer();
    void UpdateTimer();
    void WndProc(TMessage& message);

    std::atomic<bool> FEnabled{true};
    Cardinal FInterval = 1000;
    HWND FWindowHandle = 0;
    std::atomic<bool> FSyncEvent{true};
    TMvTimerType FTimerType = ttThread;
    std::unique_ptr<TMvTimerThread> FTimerThread;
    TThreadPriority FPriority = tpNormal;
    bool FTimerCreated = false;
};

class TMvThread : public TMvComponent {
public:
    explicit TMvThread(TComponent* owner);
    ~TMvThread() override;
    void DefineProperties(TFiler* filer) override;
    void Loaded() override;

    bool GetEnabled() const { return FEnabled; }
    void SetEnabled(bool value);
    TThreadPriority GetPriority() const { return FPriority; }
    void SetPriority(TThreadPriority value);
    bool GetSyncEvent() const { return FSyncEvent; }
    void SetSyncEvent(bool value) { FSyncEvent = value; }
    // The worker runs (is not parked at its gate).
    bool GetRunning() const;

    TNotifyEvent OnExecute;

private:
    friend class TMvSystemThread;
    void UpdateThreadParams();
    void ExecuteEvent(TObject* sender);

    std::atomic<bool> FEnabled{true};
    std::atomic<bool> FSyncEvent{true};
    TThreadPriority FPriority = tpNormal;
    std::unique_ptr<TMvSystemThread> FThread;
};
