// Desktop services some components ask for beyond windows: an icon in the notification area and the
// keyboard's lock keys. Each says plainly when the desktop cannot give it, and then changes nothing.
// Tests replace the toolkit's backends through the factories.
#pragma once

#include "framework/core/Types.h"

#include <functional>
#include <memory>

class TIcon;

// --- notification-area icon ---

enum TTrayAction { taLeftClick, taDoubleClick, taMiddleClick, taContextMenu };

class TTrayBackend {
public:
    virtual ~TTrayBackend() = default;
    // The desktop has a notification area to show the icon in.
    virtual bool Available() const = 0;
    // Shows the icon with the tip, or changes the one shown.
    virtual void Show(const TIcon& icon, const WideString& tip) = 0;
    virtual void Hide() = 0;
    virtual bool Shown() const = 0;
    // What the user did on the icon.
    std::function<void(TTrayAction action)> OnAction;
};

using TTrayBackendFactory = std::function<std::unique_ptr<TTrayBackend>()>;
std::unique_ptr<TTrayBackend> CreateTrayBackend();
// Replaces the toolkit's backend (tests); an empty factory restores it.
void SetTrayBackendFactory(TTrayBackendFactory factory);

// --- lock keys ---

enum TLockKey { lkNumLock, lkCapsLock, lkScrollLock };

class TLockKeysBackend {
public:
    virtual ~TLockKeysBackend() = default;
    // The session lets the lock keys be read (an X11 session with the keyboard extension).
    virtual bool Available() const = 0;
    virtual bool IsOn(TLockKey key) const = 0;
    // Whether this key can be set here (Scroll Lock is often not mapped to any modifier).
    virtual bool CanSet(TLockKey key) const = 0;
    // Sets the key; false when it cannot be set (nothing changes then).
    virtual bool Set(TLockKey key, bool on) = 0;
};

using TLockKeysBackendFactory = std::function<std::unique_ptr<TLockKeysBackend>()>;
std::unique_ptr<TLockKeysBackend> CreateLockKeysBackend();
void SetLockKeysBackendFactory(TLockKeysBackendFactory factory);
