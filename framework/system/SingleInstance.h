// One running copy per name: a lock file under $XDG_RUNTIME_DIR that the system releases when the
// process dies, and a local socket on which the copy that holds it hears a later copy's request to come
// to the front.
#pragma once

#include "framework/core/Types.h"

#include <functional>
#include <memory>

enum TInstanceClaim { icAcquired, icHeldByAnother, icFailed };

class TSingleInstance {
public:
    TSingleInstance();
    ~TSingleInstance();
    TSingleInstance(const TSingleInstance&) = delete;
    TSingleInstance& operator=(const TSingleInstance&) = delete;

    // Tries to become the one copy for name. Only a lock held by another process counts as another copy:
    // any other failure (no folder for the lock, a file that cannot be opened, a folder that is not this
    // user's own or that others may write to, where a lock file proves nothing) gives icFailed with the
    // reason in ErrorText, and the caller runs normally. Acquired, the copy listens for requests to come
    // forward and hands each to onActivate on the UI thread.
    TInstanceClaim Acquire(const AnsiString& name, std::function<void()> onActivate);
    // Releases the lock (also done by the destructor and by the system when the process ends).
    void Release();
    bool GetAcquired() const;
    const AnsiString& GetErrorText() const { return FErrorText; }
    // The lock file's path for name.
    static AnsiString LockFileName(const AnsiString& name);
    // Asks the copy that holds name to come to the front; false when none answered.
    static bool AskToActivate(const AnsiString& name);

private:
    struct TImpl;
    std::unique_ptr<TImpl> FImpl;
    AnsiString FErrorText;
};
