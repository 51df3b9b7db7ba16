// Utility windows and object instances of the Mv units (see Mvinterface.h). The table lives on the UI
// thread only; a timer tick looks its window up again, so a window freed while its tick waited is not
// called.

#include "controls/instruments/Mvinterface.h"

#include "framework/system/Timers.h"

#include <map>
#include <memory>

namespace {

struct TUtilityWindow {
    std::shared_ptr<TWndMethod> Method;
    std::map<UINT, Cardinal> Timers;   // window timer id -> timer service id
};

std::map<HWND, TUtilityWindow>& Windows()
{
    static std::map<HWND, TUtilityWindow> windows;
    return windows;
}

// Ids far above the framework's window handles, so a utility window is never mistaken for a control.
HWND NextHandle()
{
    static HWND next = static_cast<HWND>(0x7F000000);
    return ++next;
}

}  // namespace

HWND Vi_AllocateHWnd(TWndMethod method)
{
    const HWND wnd = NextHandle();
    Windows()[wnd].Method = std::make_shared<TWndMethod>(std::move(method));
    return wnd;
}

void Vi_DeallocateHWnd(HWND wnd)
{
    auto it = Windows().find(wnd);
    if (it == Windows().end())
        return;
    for (const auto& [id, timer] : it->second.Timers)
        RemoveTimer(timer);
    Windows().erase(it);
}

LRESULT Vi_SendMessage(HWND wnd, Cardinal msg, WPARAM wParam, LPARAM lParam)
{
    auto it = Windows().find(wnd);
    if (it == Windows().end() || !*it->second.Method)
        return 0;
    // The method may free its own window: keep the callable alive for the call.
    const std::shared_ptr<TWndMethod> method = it->second.Method;
    TMessage message{msg, wParam, lParam, 0};
    (*method)(message);
    return message.Result;
}

LRESULT Vi_DefWindowProc(HWND, Cardinal, WPARAM, LPARAM) { return 0; }

UINT Vi_SetTimer(HWND wnd, UINT id, UINT intervalMs)
{
    auto it = Windows().find(wnd);
    if (it == Windows().end())
        return 0;
    auto existing = it->second.Timers.find(id);
    if (existing != it->second.Timers.end() && RestartTimer(existing->second, intervalMs))
        return id;
    const Cardinal timer = AddTimer(intervalMs, [wnd, id] { Vi_SendMessage(wnd, WM_TIMER, id, 0); });
    it->second.Timers[id] = timer;
    return id;
}

bool Vi_KillTimer(HWND wnd, UINT id)
{
    auto it = Windows().find(wnd);
    if (it == Windows().end())
        return false;
    auto timer = it->second.Timers.find(id);
    if (timer == it->second.Timers.end())
        return false;
    RemoveTimer(timer->second);
    it->second.Timers.erase(timer);
    return true;
}

TObjectInstance Vi_MakeObjectInstance(TWndMethod method) { return new TWndMethod(std::move(method)); }

void Vi_FreeObjectInstance(TObjectInstance instance) { delete static_cast<TWndMethod*>(instance); }

LRESULT Vi_CallObjectInstance(TObjectInstance instance, Cardinal msg, WPARAM wParam, LPARAM lParam)
{
    auto* method = static_cast<TWndMethod*>(instance);
    if (!method || !*method)
        return 0;
    TMessage message{msg, wParam, lParam, 0};
    (*method)(message);
    return message.Result;
}
