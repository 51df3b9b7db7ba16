// The forwards through which the Mv units make their hidden utility windows and window-procedure thunks.
// A utility window here is a message target of the UI thread: an id that routes messages (and the ticks
// of its window timers, as WM_TIMER) to a method until it is deallocated.
#pragma once

#include "framework/controls/Controls.h"

// A new utility window whose messages go to method; never 0.
HWND Vi_AllocateHWnd(TWndMethod method);
// The window and its timers go; a message or tick still on its way to it is dropped.
void Vi_DeallocateHWnd(HWND wnd);
// Sends a message to a utility window at once; 0 for a window that does not exist.
LRESULT Vi_SendMessage(HWND wnd, Cardinal msg, WPARAM wParam, LPARAM lParam);
// The default answer of a utility window to a message it does not handle.
LRESULT Vi_DefWindowProc(HWND wnd, Cardinal msg, WPARAM wParam, LPARAM lParam);
// Window timers of a utility window: WM_TIMER with the id every interval on the UI thread, from the
// framework's timer service (so a test clock drives them). Setting an id again restarts its period.
// Returns 0 when the window does not exist.
UINT Vi_SetTimer(HWND wnd, UINT id, UINT intervalMs);
bool Vi_KillTimer(HWND wnd, UINT id);

// A window procedure made from a method: an opaque handle that calls method until it is freed.
using TObjectInstance = void*;
TObjectInstance Vi_MakeObjectInstance(TWndMethod method);
void Vi_FreeObjectInstance(TObjectInstance instance);
// Calls the method behind an instance (what a window would do with its procedure).
LRESULT Vi_CallObjectInstance(TObjectInstance instance, Cardinal msg, WPARAM wParam, LPARAM lParam);
