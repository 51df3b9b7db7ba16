// The lock keys on an X11 session, behind names that carry no X11 types (X11's headers clash with the
// project's). Keys are numbered as TLockKey: 0 Num Lock, 1 Caps Lock, 2 Scroll Lock.
#pragma once

namespace X11LockKeys {
// The toolkit's X11 display when the session is X11 and has the keyboard extension, else none.
void* OpenDisplay();
bool IsOn(void* display, int key);
bool CanSet(void* display, int key);
bool Set(void* display, int key, bool on);
}  // namespace X11LockKeys
