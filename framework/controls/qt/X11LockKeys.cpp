// The lock keys through the X11 keyboard extension (see X11LockKeys.h). No project header is included
// here: X11 defines names (Time, Bool, Status) the project uses for other things.

#include "framework/controls/qt/X11LockKeys.h"

#include <QGuiApplication>

#include <X11/XKBlib.h>
#include <X11/keysym.h>

namespace {

KeySym KeySymOf(int key)
{
    return key == 0 ? XK_Num_Lock : key == 1 ? XK_Caps_Lock : XK_Scroll_Lock;
}

const char* IndicatorName(int key)
{
    return key == 0 ? "Num Lock" : key == 1 ? "Caps Lock" : "Scroll Lock";
}

unsigned ModifierOf(Display* display, int key)
{
    return XkbKeysymToModifiers(display, KeySymOf(key));
}

}  // namespace

void* X11LockKeys::OpenDisplay()
{
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!app)
        return nullptr;
    auto* x11 = app->nativeInterface<QNativeInterface::QX11Application>();
    Display* display = x11 ? x11->display() : nullptr;
    if (!display)
        return nullptr;
    int op = 0, event = 0, error = 0, major = XkbMajorVersion, minor = XkbMinorVersion;
    return XkbQueryExtension(display, &op, &event, &error, &major, &minor) ? display : nullptr;
}

bool X11LockKeys::IsOn(void* handle, int key)
{
    auto* display = static_cast<Display*>(handle);
    const unsigned mask = ModifierOf(display, key);
    if (mask != 0) {
        XkbStateRec state{};
        if (XkbGetState(display, XkbUseCoreKbd, &state) != Success)
            return false;
        return (state.locked_mods & mask) != 0;
    }
    // A key mapped to no modifier may still have its indicator lit.
    Bool on = False;
    XkbGetNamedIndicator(display, XInternAtom(display, IndicatorName(key), False), nullptr, &on, nullptr, nullptr);
    return on;
}

bool X11LockKeys::CanSet(void* handle, int key)
{
    return ModifierOf(static_cast<Display*>(handle), key) != 0;
}

bool X11LockKeys::Set(void* handle, int key, bool on)
{
    auto* display = static_cast<Display*>(handle);
    const unsigned mask = ModifierOf(display, key);
    if (mask == 0)
        return false;
    XkbLockModifiers(display, XkbUseCoreKbd, mask, on ? mask : 0);
    XSync(display, False);
    return true;
}
