// The window-handle table and the functions that take a handle, the input state of the UI thread
// (focus, capture, the control under the mouse, key states, the drag of a control), window timers and
// the routing of mouse and key input that the native windows and the test kit share.
#include "framework/controls/Controls.h"

#include "framework/controls/ControlsInternal.h"
#include "framework/controls/Forms.h"
#include "framework/controls/qt/WindowBackend.h"
#include "framework/system/EventLoop.h"
#include "framework/system/Timers.h"

#include <algorithm>
#include <array>
#include <map>
#include <unordered_map>
#include <vector>

namespace {

// One instance serves the whole process, reached through State(). The control pointers are not
// owned, so ControlGone has to clear each of them when a control goes; a field added here that
// points to a control needs the same treatment there.
struct TInputState {
    std::unordered_map<HWND, TWinControl*> Handles;
    // Handles are plain numbers, not pointers. The first window gets 0x10010, the next 0x10014,
    // and 0 stays free to mean no window.
    HWND NextHandle = 0x10010;
    TWinControl* Focused = nullptr;
    TControl* Capture = nullptr;
    TControl* MouseControl = nullptr;
    TPoint CursorPos;
    std::array<bool, 256> KeyDown{};
    // Keyed by window and timer id together, so two windows can both use id 1. The value is the
    // event loop's own timer number.
    std::map<std::pair<HWND, UINT>, Cardinal> WindowTimers;

    // A drag of a control.
    TControl* DragSource = nullptr;
    // Deleted here only while DragOwnsObject is set; otherwise it came from the source's start
    // handler and is merely borrowed.
    TDragObject* DragObject = nullptr;
    bool DragOwnsObject = false;
    bool DragStarted = false;
    int DragThreshold = 5;
    TPoint DragStart;
    TControl* DragTarget = nullptr;
    bool DragAccepted = false;
    bool DockDrag = false;   // a dkDock control: DockDrag.cpp runs it once started
};

// The state is built on first use, so controls created during static initialisation elsewhere find
// it ready.
TInputState& State()
{
    static TInputState state;
    return state;
}

// Gives the object that drop targets see as the source: the drag object a start handler supplied,
// or else the dragged control itself. The plain object made internally when the handler supplies
// none is not shown to them.
TObject* DragSourceObject()
{
    TInputState& s = State();
    if (s.DragObject && !s.DragOwnsObject)
        return s.DragObject;
    return s.DragSource;
}

}  // namespace

// --- handle table ---

HWND ControlsInternal::AllocateHandle(TWinControl* control)
{
    TInputState& s = State();
    // Ids are never reused, so a stale handle can never reach a newer window.
    const HWND handle = s.NextHandle;
    s.NextHandle += 4;
    s.Handles[handle] = control;
    return handle;
}

// Forgets the window and stops its timers, so none keeps ticking for a handle that no longer leads
// anywhere.
void ControlsInternal::ReleaseHandle(HWND handle)
{
    TInputState& s = State();
    s.Handles.erase(handle);
    for (auto it = s.WindowTimers.begin(); it != s.WindowTimers.end();) {
        if (it->first.first == handle) {
            RemoveTimer(it->second);
            // Erasing invalidates the current iterator, so the loop goes on from the one that
            // erase returns.
            it = s.WindowTimers.erase(it);
        } else {
            ++it;
        }
    }
}

// Clears the references to a control that is going away. The focus, capture and drag fields are
// simply reset: no focus or capture message is sent and the drag source gets no end-of-drag call,
// since the control can no longer be relied on to handle them.
void ControlsInternal::ControlGone(TControl* control)
{
    TInputState& s = State();
    if (s.Focused == control)
        s.Focused = nullptr;
    if (s.Capture == control)
        s.Capture = nullptr;
    // A hint belongs to the control under the mouse, so it is cancelled together with that
    // control.
    if (s.MouseControl == control) {
        s.MouseControl = nullptr;
        CancelHint();
    }
    if (s.DragTarget == control)
        s.DragTarget = nullptr;
    if (s.DragSource == control) {
        if (s.DragOwnsObject)
            delete s.DragObject;
        s.DragObject = nullptr;
        s.DragSource = nullptr;
        s.DragStarted = false;
        s.DockDrag = false;
    }
    DockDragControlGone(control);
    // Messages queued by PostControlMessage hold a bare control pointer, so they must be dropped
    // before the control's memory goes.
    RemovePostedWork(control);
}

// Gives null for 0 and for a handle already released. The functions below that take a handle rely
// on this to turn a stale handle into a plain failure result.
TWinControl* FindControl(HWND handle)
{
    if (handle == 0)
        return nullptr;
    auto& handles = State().Handles;
    auto it = handles.find(handle);
    return it == handles.end() ? nullptr : it->second;
}

bool IsWindow(HWND handle) { return FindControl(handle) != nullptr; }

// Delivers at once and lets an exception reach the caller, unlike PostMessage. A result of 0 can
// mean either an unknown handle or a control that answered 0.
LRESULT SendMessage(HWND handle, Cardinal msg, WPARAM wParam, LPARAM lParam)
{
    TWinControl* control = FindControl(handle);
    return control ? control->Perform(msg, wParam, lParam) : 0;
}

// Queues the message with the handle rather than the control pointer, so the window can be looked
// up again when the work runs. The control's answer is discarded.
bool PostMessage(HWND handle, Cardinal msg, WPARAM wParam, LPARAM lParam)
{
    if (!FindControl(handle))
        return false;
    return PostToUiThread([handle, msg, wParam, lParam] {
        // The window may be gone by now; then the message goes nowhere.
        if (TWinControl* control = FindControl(handle)) {
            try {
                control->Perform(msg, wParam, lParam);
            } catch (...) {
                ControlsInternal::HandleException(control);
            }
        }
    });
}

// Serves controls that have no handle of their own, so the pointer itself is captured. The control
// is also passed along as the owner of the work, which lets ControlGone remove it.
void PostControlMessage(TControl* control, Cardinal msg, WPARAM wParam, LPARAM lParam)
{
    if (!control)
        return;
    PostToUiThread(
        [control, msg, wParam, lParam] {
            try {
                control->Perform(msg, wParam, lParam);
            } catch (...) {
                ControlsInternal::HandleException(control);
            }
        },
        control);
}

void NotifyDesktopChange(Cardinal msg)
{
    // The handles are copied first because a handler may create or free windows, and changing the
    // table while walking it would break the iteration.
    std::vector<HWND> handles;
    for (const auto& entry : State().Handles)
        handles.push_back(entry.first);
    std::sort(handles.begin(), handles.end());   // the order the windows were made in
    auto tell = [msg](TControl* control) {
        try {
            control->Perform(msg, 0, 0);
        } catch (...) {
            ControlsInternal::HandleException(control);
        }
    };
    // This message goes only to windows without a parent, and their children are not told from
    // here. Other messages go to each window and to its windowless children.
    const bool treeMessage = msg == CM_SYSCOLORCHANGE;
    for (const HWND handle : handles) {
        // A handler may free windows: each is looked up again before it is told.
        TWinControl* control = FindControl(handle);
        if (!control || (treeMessage && control->GetParent()))
            continue;
        tell(control);
        if (treeMessage)
            continue;
        // Windowless children have no handle and so are missing from the table. They are listed
        // before any is told, since a handler may change the child list.
        std::vector<TControl*> windowless;
        for (int i = 0; i < control->GetControlCount(); ++i)
            if (!dynamic_cast<TWinControl*>(control->GetControl(i)))
                windowless.push_back(control->GetControl(i));
        for (TControl* child : windowless) {
            if (FindControl(handle) != control)
                break;
            bool stillThere = false;
            // The child is searched for by address among the current children, without touching
            // it, because an earlier handler may have freed it.
            for (int i = 0; i < control->GetControlCount() && !stillThere; ++i)
                stillThere = control->GetControl(i) == child;
            if (stillThere)
                tell(child);
        }
    }
}

// A parent control whose window does not exist yet gives 0, so that asking does not create the
// window. A control without a parent control reports the foreign window it was placed in.
HWND GetParent(HWND handle)
{
    TWinControl* control = FindControl(handle);
    if (!control)
        return 0;
    if (control->GetParent())
        return control->GetParent()->HandleAllocated() ? control->GetParent()->GetHandle() : 0;
    return control->GetParentWindow();
}

BOOL IsWindowVisible(HWND handle)
{
    TWinControl* control = FindControl(handle);
    return control && control->IsShowing();
}

BOOL IsWindowEnabled(HWND handle)
{
    TWinControl* control = FindControl(handle);
    return control && control->GetEnabled();
}

// The result tells the former state, not success: TRUE means the window was disabled before the
// call, so enabling an already enabled window gives FALSE.
BOOL EnableWindow(HWND handle, BOOL enable)
{
    TWinControl* control = FindControl(handle);
    if (!control)
        return FALSE;
    const bool wasDisabled = !control->GetEnabled();
    control->SetEnabled(enable != 0);
    return wasDisabled;
}

// The result tells whether the control was visible before the call. For a form the window state is
// set before it is made visible, so it appears in that state at once. Other controls ignore the
// minimised and maximised variants and are just shown.
BOOL ShowWindow(HWND handle, int command)
{
    TWinControl* control = FindControl(handle);
    if (!control)
        return FALSE;
    const bool wasVisible = control->GetVisible();
    auto* form = dynamic_cast<TCustomForm*>(control);
    switch (command) {
    case SW_HIDE: control->SetVisible(false); break;
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
    case SW_SHOWMINNOACTIVE:
        if (form)
            form->SetWindowState(wsMinimized);
        control->SetVisible(true);
        break;
    case SW_SHOWMAXIMIZED:
        if (form)
            form->SetWindowState(wsMaximized);
        control->SetVisible(true);
        break;
    case SW_RESTORE:
    case SW_SHOWNORMAL:
        if (form)
            form->SetWindowState(wsNormal);
        control->SetVisible(true);
        break;
    default: control->SetVisible(true); break;
    }
    return wasVisible;
}

BOOL MoveWindow(HWND handle, int x, int y, int width, int height, BOOL repaint)
{
    TWinControl* control = FindControl(handle);
    if (!control)
        return FALSE;
    control->SetBounds(x, y, width, height);
    if (repaint)
        control->Invalidate();
    return TRUE;
}

BOOL GetClientRect(HWND handle, TRect* rect)
{
    TWinControl* control = FindControl(handle);
    if (!control || !rect)
        return FALSE;
    *rect = control->GetClientRect();
    return TRUE;
}

BOOL GetWindowRect(HWND handle, TRect* rect)
{
    TWinControl* control = FindControl(handle);
    if (!control || !rect)
        return FALSE;
    // The client origin is moved out by the borders. With a client origin of (108, 130) and insets
    // of 8 and 30 the window starts at (100, 100), and a width of 300 puts the right edge at 400.
    const TRect insets = control->GetNonClientInsets();
    const TPoint origin = control->GetClientOrigin();
    rect->Left = origin.X - insets.Left;
    rect->Top = origin.Y - insets.Top;
    rect->Right = rect->Left + control->GetWidth();
    rect->Bottom = rect->Top + control->GetHeight();
    return TRUE;
}

BOOL InvalidateRect(HWND handle, const TRect* rect, BOOL erase)
{
    TWinControl* control = FindControl(handle);
    if (!control)
        return FALSE;
    control->InvalidateRect(rect, erase != 0);
    return TRUE;
}

BOOL UpdateWindow(HWND handle)
{
    TWinControl* control = FindControl(handle);
    if (!control)
        return FALSE;
    control->Update();
    return TRUE;
}

BOOL ClientToScreen(HWND handle, TPoint* point)
{
    TWinControl* control = FindControl(handle);
    if (!control || !point)
        return FALSE;
    *point = control->ClientToScreen(*point);
    return TRUE;
}

BOOL ScreenToClient(HWND handle, TPoint* point)
{
    TWinControl* control = FindControl(handle);
    if (!control || !point)
        return FALSE;
    *point = control->ScreenToClient(*point);
    return TRUE;
}

int SetWindowRgn(HWND handle, HRGN region, BOOL redraw)
{
    TWinControl* control = FindControl(handle);
    if (!control)
        return 0;
    control->SetWindowRgn(region, redraw != 0);
    return 1;
}

// --- layered windows ---

BOOL SetLayeredWindowAttributes(HWND handle, COLORREF key, Byte alpha, DWORD flags)
{
    TWinControl* control = FindControl(handle);
    if (!control || !control->Backend())
        return FALSE;
    TWindowBackend::TLayered layered;
    layered.Keyed = (flags & LWA_COLORKEY) != 0;
    // Keeps the three colour bytes and drops the top byte, which does not belong to the colour.
    layered.Key = key & 0xFFFFFF;
    layered.Blended = (flags & LWA_ALPHA) != 0;
    layered.Alpha = alpha;
    // Marks which of the two layering calls set the window up. GetLayeredWindowAttributes answers
    // only while this is set, and UpdateLayeredWindow refuses such a window.
    layered.FromAttributes = true;
    return control->Backend()->SetLayered(layered) ? TRUE : FALSE;
}

BOOL GetLayeredWindowAttributes(HWND handle, COLORREF* key, Byte* alpha, DWORD* flags)
{
    TWinControl* control = FindControl(handle);
    if (!control || !control->Backend() || !control->Backend()->Layered().FromAttributes)
        return FALSE;
    const TWindowBackend::TLayered& layered = control->Backend()->Layered();
    // Each output is optional; a null pointer just skips that value.
    if (key)
        *key = layered.Key;
    if (alpha)
        *alpha = layered.Alpha;
    if (flags)
        *flags = (layered.Keyed ? LWA_COLORKEY : 0) | (layered.Blended ? LWA_ALPHA : 0);
    return TRUE;
}

BOOL UpdateLayeredWindow(HWND handle, HDC, const TPoint* position, const TSize* size, HDC source,
                         const TPoint* sourcePoint, COLORREF key, const BLENDFUNCTION* blend, DWORD flags)
{
    TWinControl* control = FindControl(handle);
    if (!control || !control->Backend() || control->Backend()->Layered().FromAttributes)
        return FALSE;
    // Alpha blending reads the constant alpha from blend, so a null one has to be refused before
    // anything changes.
    if ((flags & ULW_ALPHA) && !blend)
        return FALSE;
    TWindowBackend::TLayered layered;
    layered.Picture = true;
    // With ULW_OPAQUE the colour key and alpha are ignored even if their flags are set too.
    if (!(flags & ULW_OPAQUE)) {
        layered.Keyed = (flags & ULW_COLORKEY) != 0;
        layered.Key = key & 0xFFFFFF;
        layered.Blended = (flags & ULW_ALPHA) != 0;
        // Without blending the alpha is set to 255, which is fully opaque.
        layered.Alpha = layered.Blended ? blend->SourceConstantAlpha : 255;
    }
    // Only a top-level window is layered; the window is left as it was otherwise.
    if (!control->Backend()->SetLayered(layered))
        return FALSE;
    // Whichever of position and size is missing keeps its present value, so a call can move the
    // window without resizing it or the other way round.
    if (position || size) {
        TRect window;
        GetWindowRect(handle, &window);
        const TPoint at = position ? *position : TPoint(window.Left, window.Top);
        const TSize extent = size ? *size : TSize(window.Width(), window.Height());
        control->SetBounds(at.X, at.Y, extent.cx, extent.cy);
    }
    if (source) {
        TControlCanvas canvas;
        canvas.SetControl(control);
        const TPoint from = sourcePoint ? *sourcePoint : TPoint(0, 0);
        // The rectangle is read again because SetBounds may have just changed it, and the copy has
        // to cover the new size.
        TRect window;
        GetWindowRect(handle, &window);
        BitBlt(canvas.GetHandle(), 0, 0, window.Width(), window.Height(), source, from.X, from.Y, SRCCOPY);
        canvas.SetControl(nullptr);
        control->Backend()->Flush();
    }
    return TRUE;
}

// --- focus and capture ---

TWinControl* ControlsInternal::FocusedWindow() { return State().Focused; }

// Moves the focus in three steps: record the new owner, tell the old and new windows, then focus
// the native window. Either message may run a handler that moves the focus again or frees a
// window, so the recorded owner is checked again before each later step.
void ControlsInternal::SetFocusedWindow(TWinControl* window)
{
    TInputState& s = State();
    TWinControl* old = s.Focused;
    if (old == window)
        return;
    s.Focused = window;
    // Both handles are taken before any message goes out, while both controls are known to exist.
    const HWND oldHandle = old && old->HandleAllocated() ? old->GetHandle() : 0;
    const HWND newHandle = window && window->HandleAllocated() ? window->GetHandle() : 0;
    if (old)
        old->Perform(WM_KILLFOCUS, newHandle, 0);
    if (window && s.Focused == window) {
        window->Perform(WM_SETFOCUS, oldHandle, 0);
        // The native focus comes last and only if the window still holds the focus, so it does not
        // override a choice made in a handler.
        if (s.Focused == window && window->Backend())
            window->Backend()->SetFocus();
    }
}

HWND GetFocus()
{
    TWinControl* focused = State().Focused;
    return focused && focused->HandleAllocated() ? focused->GetHandle() : 0;
}

// An unknown handle, 0 included, leaves the focus where it is. The result is the handle that had
// the focus before.
HWND SetFocus(HWND handle)
{
    const HWND old = GetFocus();
    if (TWinControl* control = FindControl(handle))
        ControlsInternal::SetFocusedWindow(control);
    return old;
}

TControl* GetCaptureControl() { return State().Capture; }

void SetCaptureControl(TControl* control)
{
    TInputState& s = State();
    if (s.Capture == control)
        return;
    TControl* old = s.Capture;
    // The new capture is stored before the old holder is told, so its handler already sees the new
    // state and a repeated request for the same control does nothing.
    s.Capture = control;
    if (old) {
        // A windowless control has no window to receive the message, so its parent gets it
        // instead.
        TWinControl* window = dynamic_cast<TWinControl*>(old);
        if (!window)
            window = old->GetParent();
        if (window)
            window->Perform(WM_CAPTURECHANGED, 0, 0);
    }
}

HWND GetCapture()
{
    TControl* capture = State().Capture;
    if (!capture)
        return 0;
    TWinControl* window = dynamic_cast<TWinControl*>(capture);
    if (!window)
        window = capture->GetParent();
    return window && window->HandleAllocated() ? window->GetHandle() : 0;
}

// An unknown handle or 0 looks up as null and thus releases the capture, unlike SetFocus, which
// ignores it.
HWND SetCapture(HWND handle)
{
    const HWND old = GetCapture();
    SetCaptureControl(FindControl(handle));
    return old;
}

BOOL ReleaseCapture()
{
    SetCaptureControl(nullptr);
    return TRUE;
}

// --- timers ---

UINT SetTimer(HWND handle, UINT id, UINT intervalMs, void*)
{
    TInputState& s = State();
    if (!FindControl(handle))
        return 0;
    const auto key = std::make_pair(handle, id);
    auto it = s.WindowTimers.find(key);
    // Setting a timer that is already running changes its interval and starts it over instead of
    // adding a second one.
    if (it != s.WindowTimers.end()) {
        RestartTimer(it->second, intervalMs);
        return id;
    }
    // The callback keeps the handle, not the control, and looks it up at each tick, so a tick
    // after the window has gone does nothing.
    const Cardinal timer = AddTimer(intervalMs, [handle, id] {
        if (TWinControl* control = FindControl(handle))
            control->Perform(WM_TIMER, id, 0);
    });
    s.WindowTimers[key] = timer;
    return id == 0 ? 1 : id;
}

BOOL KillTimer(HWND handle, UINT id)
{
    TInputState& s = State();
    auto it = s.WindowTimers.find(std::make_pair(handle, id));
    if (it == s.WindowTimers.end())
        return FALSE;
    RemoveTimer(it->second);
    s.WindowTimers.erase(it);
    return TRUE;
}

// --- keys and mouse position ---

SmallInt GetKeyState(int virtualKey)
{
    // Key codes index a table of 256 entries, so anything outside 0 to 255 counts as not pressed.
    if (virtualKey < 0 || virtualKey > 255)
        return 0;
    // As a signed 16-bit value 0x8000 is -32768, which is why callers test for a result below
    // zero. The low toggle bit is not reported.
    return State().KeyDown[static_cast<size_t>(virtualKey)] ? static_cast<SmallInt>(0x8000) : 0;
}

void SetKeyDown(int virtualKey, bool down)
{
    if (virtualKey >= 0 && virtualKey <= 255)
        State().KeyDown[static_cast<size_t>(virtualKey)] = down;
}

// Built from the recorded key table, so it reflects the input routed so far rather than asking the
// window system.
TShiftState GetShiftState()
{
    TShiftState shift;
    if (GetKeyState(VK_SHIFT) < 0)
        shift += ssShift;
    if (GetKeyState(VK_CONTROL) < 0)
        shift += ssCtrl;
    if (GetKeyState(VK_MENU) < 0)
        shift += ssAlt;
    if (GetKeyState(VK_LBUTTON) < 0)
        shift += ssLeft;
    if (GetKeyState(VK_RBUTTON) < 0)
        shift += ssRight;
    if (GetKeyState(VK_MBUTTON) < 0)
        shift += ssMiddle;
    return shift;
}

TShiftState KeysToShiftState(Word keys)
{
    TShiftState shift;
    if (keys & MK_SHIFT)
        shift += ssShift;
    if (keys & MK_CONTROL)
        shift += ssCtrl;
    if (keys & MK_LBUTTON)
        shift += ssLeft;
    if (keys & MK_RBUTTON)
        shift += ssRight;
    if (keys & MK_MBUTTON)
        shift += ssMiddle;
    // The mouse key flags have no bit for Alt, so its state comes from the key table instead.
    if (GetKeyState(VK_MENU) < 0)
        shift += ssAlt;
    return shift;
}

// The reverse of KeysToShiftState, except that Alt is lost for want of a flag.
Word ShiftStateToKeys(TShiftState shift)
{
    Word keys = 0;
    if (shift.Contains(ssShift))
        keys |= MK_SHIFT;
    if (shift.Contains(ssCtrl))
        keys |= MK_CONTROL;
    if (shift.Contains(ssLeft))
        keys |= MK_LBUTTON;
    if (shift.Contains(ssRight))
        keys |= MK_RBUTTON;
    if (shift.Contains(ssMiddle))
        keys |= MK_MBUTTON;
    return keys;
}

TShiftState KeyDataToShiftState(LPARAM keyData)
{
    TShiftState shift;
    if (GetKeyState(VK_SHIFT) < 0)
        shift += ssShift;
    if (GetKeyState(VK_CONTROL) < 0)
        shift += ssCtrl;
    // Alt travels in the key message itself: RouteKey sets this bit, so a key pressed with Alt
    // arrives with key data 0x20000001. Shift and Ctrl have no such bit and come from the key
    // table.
    if (keyData & 0x20000000)
        shift += ssAlt;
    return shift;
}

BOOL GetCursorPos(TPoint* point)
{
    if (!point)
        return FALSE;
    *point = State().CursorPos;
    return TRUE;
}

BOOL SetCursorPos(int x, int y)
{
    // The stored position changes at once, so GetCursorPos gives the new point without waiting for
    // a mouse event.
    State().CursorPos = {x, y};
    // The pointer itself goes there too: a drag that puts it back at the other edge of the screen
    // must find it there when the person moves on.
    WindowSystemMovePointer(x, y);
    return TRUE;
}

// Only records the position; unlike SetCursorPos it leaves the real pointer where it is.
void ControlsInternal::SetCursorPosition(const TPoint& screenPoint) { State().CursorPos = screenPoint; }

namespace {
TMessageBeepHook& BeepHook()
{
    static TMessageBeepHook hook;
    return hook;
}
}  // namespace

void SetMessageBeepHook(TMessageBeepHook hook) { BeepHook() = std::move(hook); }

void MessageBeep(UINT type)
{
    // An installed hook replaces the system sound entirely and receives the beep type. An empty
    // hook brings the system sound back.
    if (BeepHook())
        BeepHook()(type);
    else
        WindowSystemBeep();
}

TWinControl* FindVCLWindow(const TPoint& screenPoint)
{
    // The topmost visible form whose window holds the point, then its deepest windowed child there.
    for (int i = 0; i < Screen->GetFormCount(); ++i) {
        TCustomForm* form = Screen->GetForm(i);
        if (!form->GetVisible())
            continue;
        TWinControl* window = form;
        TPoint local = form->ScreenToClient(screenPoint);
        const TRect client = form->GetClientRect();
        // The right and bottom edges lie outside: a client area 200 wide holds x from 0 to 199.
        if (local.X < 0 || local.Y < 0 || local.X >= client.Right || local.Y >= client.Bottom)
            continue;
        // Goes down one windowed child at a time. Each step converts the original screen point
        // anew, so the coordinates always belong to the current window.
        for (;;) {
            auto* child = dynamic_cast<TWinControl*>(window->ControlAtPos(local, true, true));
            if (!child)
                break;
            window = child;
            local = window->ScreenToClient(screenPoint);
        }
        return window;
    }
    return nullptr;
}

// Narrows the window found to the windowless control at the point, or returns the window itself
// when there is none. allowDisabled affects only this last step, as the search for the window
// takes disabled children into account either way.
TControl* FindDragTarget(const TPoint& screenPoint, bool allowDisabled)
{
    TWinControl* window = FindVCLWindow(screenPoint);
    if (!window)
        return nullptr;
    if (TControl* child = window->ControlAtPos(window->ScreenToClient(screenPoint), allowDisabled))
        return child;
    return window;
}

BOOL GetWindowPlacement(HWND handle, TWindowPlacement* placement)
{
    auto* form = dynamic_cast<TCustomForm*>(FindControl(handle));
    if (!form || !placement)
        return FALSE;
    placement->length = sizeof(TWindowPlacement);
    placement->flags = 0;
    switch (form->GetWindowState()) {
    case wsMinimized: placement->showCmd = SW_SHOWMINIMIZED; break;
    case wsMaximized: placement->showCmd = SW_SHOWMAXIMIZED; break;
    default: placement->showCmd = SW_SHOWNORMAL; break;
    }
    // These are the bounds the form returns to, reported even while it is minimised or maximised.
    placement->rcNormalPosition = form->GetNormalBounds();
    return TRUE;
}

BOOL SetWindowPlacement(HWND handle, const TWindowPlacement* placement)
{
    auto* form = dynamic_cast<TCustomForm*>(FindControl(handle));
    if (!form || !placement)
        return FALSE;
    // The normal bounds are set before the state, so a form being maximised already knows the size
    // to restore to.
    form->SetNormalBounds(placement->rcNormalPosition);
    switch (placement->showCmd) {
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
    case SW_SHOWMINNOACTIVE: form->SetWindowState(wsMinimized); break;
    case SW_SHOWMAXIMIZED: form->SetWindowState(wsMaximized); break;
    default: form->SetWindowState(wsNormal); break;
    }
    return TRUE;
}

// --- drag ---

void ControlsInternal::BeginDrag(TControl* control, bool immediate, int threshold, bool dock)
{
    TInputState& s = State();
    // Only one drag runs at a time; a second request is ignored until the first has ended.
    if (s.DragSource)
        return;
    s.DragSource = control;
    s.DragStarted = false;
    // A negative threshold selects the default of 5 pixels.
    s.DragThreshold = threshold < 0 ? 5 : threshold;
    s.DragStart = s.CursorPos;
    s.DragTarget = nullptr;
    s.DragAccepted = false;
    s.DockDrag = dock || control->GetDragKind() == dkDock;
    // With the capture held, moves and the release reach the source even when the pointer is over
    // other windows.
    control->SetMouseCapture(true);
    if (immediate && s.DockDrag) {
        s.DragStarted = true;
        StartDockDrag(control, s.DragStart);
    } else if (immediate) {
        s.DragStarted = true;
        TDragObject* object = nullptr;
        control->DoStartDrag(object);
        // The start handler may have ended the drag or freed the control, in which case the state
        // below must not be filled in.
        if (s.DragSource != control)
            return;
        // When the handler supplies no object a plain one is made and owned here, so EndDrag or
        // ControlGone deletes it. An object from the handler is not deleted.
        s.DragOwnsObject = object == nullptr;
        s.DragObject = object ? object : new TDragObject();
        s.DragObject->Control = control;
    }
}

// The second test keeps a null control from counting as dragged while no drag is running.
bool ControlsInternal::Dragging(TControl* control) { return State().DragSource == control && State().DragSource; }

// Ends the running drag, with a drop if drop is set and the target last accepted. It does nothing
// when no drag is running, so a nested call from one of the handlers that run after the source is
// cleared returns at once.
void ControlsInternal::EndDrag(bool drop)
{
    TInputState& s = State();
    TControl* source = s.DragSource;
    if (!source)
        return;
    if (s.DockDrag) {
        const bool started = s.DragStarted;
        // The state is cleared before the capture is released, because the release sends a message
        // whose handler may look at the drag.
        s.DragSource = nullptr;
        s.DragStarted = false;
        s.DockDrag = false;
        if (source->GetMouseCapture())
            source->SetMouseCapture(false);
        // A drag that never passed its threshold has nothing to finish on the docking side.
        if (started)
            EndDockDrag(drop, s.CursorPos);
        return;
    }
    TControl* target = s.DragTarget;
    const TPoint at = s.CursorPos;
    TObject* sourceObject = DragSourceObject();
    TObject* dropTarget = nullptr;
    TPoint local{};
    if (s.DragStarted && target) {
        local = target->ScreenToClient(at);
        bool accept = false;
        // The target hears that the drag leaves it before any drop. Its answer in accept is not
        // used; the drop depends on DragAccepted from the last enter or move.
        target->DragOver(sourceObject, local.X, local.Y, dsDragLeave, accept);
        if (drop && s.DragAccepted) {
            // This stays null when nothing was dropped, which is how the source learns in
            // DoEndDrag that the drag was cancelled or refused.
            dropTarget = target;
            target->DragDrop(sourceObject, local.X, local.Y);
        }
    }
    const bool started = s.DragStarted;
    if (s.DragOwnsObject)
        delete s.DragObject;
    // All drag state is reset before the source is told, so its end handler can begin a new drag,
    // which BeginDrag would otherwise refuse.
    s.DragObject = nullptr;
    s.DragOwnsObject = false;
    s.DragSource = nullptr;
    s.DragTarget = nullptr;
    s.DragStarted = false;
    if (source->GetMouseCapture())
        source->SetMouseCapture(false);
    if (started)
        source->DoEndDrag(dropTarget, local.X, local.Y);
}

// Handles mouse messages while a drag is pending or running. Once there is a source each message
// returns true, which tells RouteMouse to deliver nothing else, wheel turns and other presses
// included.
bool ControlsInternal::DragMouse(Cardinal msg, const TPoint& screenPoint)
{
    TInputState& s = State();
    TControl* source = s.DragSource;
    if (!source)
        return false;
    if (msg == WM_MOUSEMOVE) {
        if (!s.DragStarted) {
            // The drag starts when either axis reaches the threshold. From (100, 100) with a
            // threshold of 5, a move to (104, 103) still waits while (105, 100) starts it.
            if (std::abs(screenPoint.X - s.DragStart.X) < s.DragThreshold &&
                std::abs(screenPoint.Y - s.DragStart.Y) < s.DragThreshold)
                return true;
            s.DragStarted = true;
            if (s.DockDrag) {
                if (!StartDockDrag(source, s.DragStart))
                    return true;
            } else {
                TDragObject* object = nullptr;
                source->DoStartDrag(object);
                // The start handler can cancel the drag; the move is still swallowed, but there is
                // no longer a drag to continue.
                if (s.DragSource != source)
                    return true;
                s.DragOwnsObject = object == nullptr;
                s.DragObject = object ? object : new TDragObject();
                s.DragObject->Control = source;
            }
        }
        if (s.DockDrag) {
            DockDragMove(screenPoint);
            return true;
        }
        TControl* target = FindDragTarget(screenPoint, false);
        TObject* sourceObject = DragSourceObject();
        // On a change of target the old one is told that the drag leaves and the new one that it
        // enters.
        if (target != s.DragTarget) {
            if (s.DragTarget) {
                const TPoint p = s.DragTarget->ScreenToClient(screenPoint);
                bool accept = false;
                s.DragTarget->DragOver(sourceObject, p.X, p.Y, dsDragLeave, accept);
            }
            s.DragTarget = target;
            // Cleared so that the old target's consent does not carry over to the new one, or to a
            // point with no target.
            s.DragAccepted = false;
            if (target) {
                const TPoint p = target->ScreenToClient(screenPoint);
                bool accept = false;
                target->DragOver(sourceObject, p.X, p.Y, dsDragEnter, accept);
                s.DragAccepted = accept;
            }
        } else if (target) {
            const TPoint p = target->ScreenToClient(screenPoint);
            // Each move begins with a refusal, so a target has to accept every time. The latest
            // answer decides whether a release drops.
            bool accept = false;
            target->DragOver(sourceObject, p.X, p.Y, dsDragMove, accept);
            s.DragAccepted = accept;
        }
        return true;
    }
    if (msg == WM_LBUTTONUP) {
        // A release before the threshold was reached is a plain click, so it ends the pending drag
        // without a drop.
        EndDrag(s.DragStarted);
        return true;
    }
    if (msg == WM_RBUTTONDOWN) {
        // Pressing the right button during a drag cancels it.
        EndDrag(false);
        return true;
    }
    return true;
}

TControl* ControlsInternal::MouseControl() { return State().MouseControl; }

void ControlsInternal::SetMouseControl(TControl* control, const TPoint& screenPoint, TControl* hintControl)
{
    TInputState& s = State();
    if (s.MouseControl != control) {
        TControl* old = s.MouseControl;
        // The new control is stored before the old one is told. A handler for the leave message
        // may change it again or free the new control, hence the second check before the enter
        // message.
        s.MouseControl = control;
        if (old)
            old->Perform(CM_MOUSELEAVE);
        if (control && s.MouseControl == control)
            control->Perform(CM_MOUSEENTER);
    }
    // Runs on each call, even when the control is unchanged, because the hint follows the
    // pointer's position. Its control may differ from the one that gets enter and leave messages.
    HintMouseMove(hintControl, screenPoint);
}

void ControlsInternal::ShowPointerShape(TWinControl* window, TControl* pointed)
{
    if (!window || !window->Backend())
        return;
    // The pointed control's cursor counts only when it sits directly in this window; otherwise, or
    // when it has just the default cursor, the window's own is used.
    TCursor cursor = pointed && pointed != window && pointed->GetParent() == window ? pointed->GetCursor() : crDefault;
    if (cursor == crDefault)
        cursor = window->GetCursor();
    window->Backend()->SetCursorShape(cursor);
}

// --- input routing ---

void TWinControl::RouteMouse(TWinControl* window, Cardinal msg, TPoint clientPoint, TShiftState shift, int wheelDelta)
{
    if (!window)
        return;
    TInputState& s = State();
    TPoint screen = window->ClientToScreen(clientPoint);
    // The position and key states are recorded before any delivery decision, so they stay current
    // even when the message is swallowed by a drag or a disabled window.
    s.CursorPos = screen;
    SetKeyDown(VK_SHIFT, shift.Contains(ssShift));
    SetKeyDown(VK_CONTROL, shift.Contains(ssCtrl));
    SetKeyDown(VK_MENU, shift.Contains(ssAlt));
    // A press counts its own button as held and a release does not: pressing left adds ssLeft to
    // shift, and letting go removes it before the handlers see it.
    switch (msg) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: SetKeyDown(VK_LBUTTON, true); shift += ssLeft; break;
    case WM_LBUTTONUP: SetKeyDown(VK_LBUTTON, false); shift -= ssLeft; break;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK: SetKeyDown(VK_RBUTTON, true); shift += ssRight; break;
    case WM_RBUTTONUP: SetKeyDown(VK_RBUTTON, false); shift -= ssRight; break;
    case WM_MBUTTONDOWN:
    case WM_MBUTTONDBLCLK: SetKeyDown(VK_MBUTTON, true); shift += ssMiddle; break;
    case WM_MBUTTONUP: SetKeyDown(VK_MBUTTON, false); shift -= ssMiddle; break;
    default: break;
    }
    if (msg != WM_MOUSEMOVE && msg != WM_MOUSEWHEEL)
        ControlsInternal::CancelHint();
    if (s.DragSource && ControlsInternal::DragMouse(msg, screen))
        return;

    // A window region excludes points outside it: they belong to the parent.
    while (window->GetParent() && !window->PtInWindowRgn(clientPoint)) {
        // The point is converted before window moves up, since the conversion needs the window the
        // point still belongs to.
        clientPoint = window->ClientToParent(clientPoint);
        window = window->GetParent();
    }

    // Taken after the switch above, so the flags include the button just pressed and leave out the
    // one just released.
    Word keys = ShiftStateToKeys(shift);

    // The deepest windowed child of from under the screen point, and the control under it there, as the
    // window system would find them. Children show only inside the client area: a point on the borders or
    // the scroll bars is the window's own. pointed is the control the pointer is on even where it is
    // disabled: such a windowless control takes no input (its window does) yet shows its hint.
    auto controlUnder = [&screen](TWinControl*& from, TPoint& point, TControl*& pointed) -> TControl* {
        auto inClient = [](TWinControl* w, TPoint p) { return PtInRect(w->GetClientRect(), p); };
        for (;;) {
            if (!inClient(from, point))
                break;
            auto* child = dynamic_cast<TWinControl*>(from->ControlAtPos(point, true, true));
            // A child whose region leaves out the point ends the descent, and the point stays with
            // the window around it.
            if (!child || !child->PtInWindowRgn(child->ScreenToClient(screen)))
                break;
            from = child;
            point = from->ScreenToClient(screen);
        }
        const bool inside = inClient(from, point);
        // The first search skips disabled controls and finds who takes the input; the second
        // includes them and finds whose hint to show.
        TControl* found = inside ? from->ControlAtPos(point, false) : nullptr;
        TControl* foundAny = inside ? from->ControlAtPos(point, true) : nullptr;
        pointed = foundAny ? foundAny : from;
        return found ? found : from;
    };

    TControl* under = nullptr;
    TControl* pointed = nullptr;
    if (TControl* capture = s.Capture) {
        TWinControl* captureWindow = dynamic_cast<TWinControl*>(capture);
        if (!captureWindow)
            captureWindow = capture->GetParent();
        if (captureWindow) {
            // The message goes to the capturing window in its own coordinates, which may be
            // negative or beyond its client area when the pointer is elsewhere.
            window = captureWindow;
            clientPoint = window->ScreenToClient(screen);
        }
        // Entering and leaving follow the pointer even while a control holds the capture, so a pressed
        // button learns that the pointer left it and came back: look from the top-level window down.
        TWinControl* top = window;
        while (top->GetParent())
            top = top->GetParent();
        TPoint topPoint = top->ScreenToClient(screen);
        // The search moves top and topPoint, both local copies, so window and clientPoint still
        // name the capturing window for the delivery below.
        under = controlUnder(top, topPoint, pointed);
    } else {
        // Here window and clientPoint are passed by reference on purpose: the search moves them to
        // the deepest child, which then receives the message.
        under = controlUnder(window, clientPoint, pointed);
    }
    if (msg == WM_MOUSEWHEEL || msg == WM_MOUSEHWHEEL) {
        // The wheel turns what the pointer is over, not what holds the keyboard: the control under the
        // pointer first (a control holding the mouse, while it does), and each parent in turn while
        // the control has no use for it. A disabled control passes it to its parent.
        TControl* target = s.Capture ? s.Capture : under;
        // The walk goes all the way up, so the outermost disabled control decides. With an enabled
        // list in a disabled panel on a form, the target becomes the form.
        for (TControl* c = target; c; c = c->GetParent())
            if (!c->GetEnabled() && c->GetParent())
                target = c->GetParent();
        if (!target)
            return;
        // A disabled form, such as one behind a modal dialog, gets no wheel messages.
        if (TCustomForm* form = target->GetParentForm(); form && !form->GetEnabled())
            return;
        try {
            // Unlike the other mouse messages, a wheel message carries screen coordinates. The
            // cast keeps the bits of a negative turn, so -120 travels as 0xFF88 in the high word.
            target->Perform(msg, MakeWParam(keys, static_cast<Word>(wheelDelta)), MakeLParam(screen.X, screen.Y));
        } catch (...) {
            ControlsInternal::HandleException(target);
        }
        return;
    }
    if (msg == WM_MOUSEMOVE) {
        // The window under the pointer shows the shape of the control the pointer is on.
        if (under) {
            auto* underWindow = dynamic_cast<TWinControl*>(under);
            ControlsInternal::ShowPointerShape(underWindow ? underWindow : under->GetParent(), under);
        }
        // Enter and leave go to the enabled control, while the hint goes to the one really pointed
        // at, even if it is disabled.
        ControlsInternal::SetMouseControl(under, screen, pointed);
    }
    // Comes after the cursor shape and hint were updated, so those work over disabled windows too.
    // A capture lifts this check but not the one on the form below.
    if (!window->GetEnabledForInput() && !s.Capture)
        return;
    if (TCustomForm* form = window->GetParentForm(); form && !form->GetEnabled())
        return;
    try {
        // A press first activates the window it lands in (an MDI child under its frame), as the window
        // system asks before it delivers the click.
        if ((msg == WM_LBUTTONDOWN || msg == WM_RBUTTONDOWN || msg == WM_MBUTTONDOWN) && !s.Capture)
            window->Perform(WM_MOUSEACTIVATE, 0, MakeLParam(HTCLIENT, msg));
        window->Perform(msg, keys, MakeLParam(clientPoint.X, clientPoint.Y));
    } catch (...) {
        ControlsInternal::HandleException(window);
    }
}

// Delivers a key in up to two stages, a CN_ message first and then the plain WM_ one, and returns
// true when the key was used up. The first stage lets the control framework claim a key before the
// control treats it as ordinary input.
bool TWinControl::RouteKey(TWinControl* target, Cardinal msg, Word key, TShiftState shift)
{
    if (!target)
        return false;
    SetKeyDown(VK_SHIFT, shift.Contains(ssShift));
    SetKeyDown(VK_CONTROL, shift.Contains(ssCtrl));
    SetKeyDown(VK_MENU, shift.Contains(ssAlt));
    // Escape ends a drag where it began.
    if (msg == WM_KEYDOWN && key == VK_ESCAPE && State().DragSource) {
        ControlsInternal::EndDrag(false);
        return true;
    }
    // The low bits hold a repeat count of one; the Alt bit added below is what KeyDataToShiftState
    // reads back.
    LPARAM keyData = 1;
    if (shift.Contains(ssAlt))
        keyData |= 0x20000000;
    bool consumed = false;
    try {
        switch (msg) {
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN: {
            // Recorded before delivery, so a handler that asks GetKeyState already finds the key
            // down.
            SetKeyDown(key, true);
            const bool alt = shift.Contains(ssAlt);
            if (TApplication* app = Application; app && app->IsHintActive())
                ControlsInternal::CancelHint();
            // A non-zero answer means the key was claimed, and the plain message is not sent at
            // all.
            if (target->Perform(alt ? CN_SYSKEYDOWN : CN_KEYDOWN, key, keyData) != 0)
                return true;
            // The message kind follows the Alt state rather than msg, so a WM_KEYDOWN with Alt
            // held is delivered as WM_SYSKEYDOWN. It is passed as an object because a handler
            // marks the key as used by setting WParam to 0, which is read afterwards.
            TMessage message{static_cast<Cardinal>(alt ? WM_SYSKEYDOWN : WM_KEYDOWN), key, keyData, 0};
            target->Perform(message);
            consumed = message.WParam == 0;
            break;
        }
        case WM_KEYUP:
        case WM_SYSKEYUP: {
            // A release has no CN_ stage; the key is marked up and only the plain message follows.
            SetKeyDown(key, false);
            TMessage message{static_cast<Cardinal>(shift.Contains(ssAlt) ? WM_SYSKEYUP : WM_KEYUP), key, keyData, 0};
            target->Perform(message);
            consumed = message.WParam == 0;
            break;
        }
        case WM_CHAR:
        case WM_SYSCHAR: {
            const bool alt = shift.Contains(ssAlt);
            if (target->Perform(alt ? CN_SYSCHAR : CN_CHAR, key, keyData) != 0)
                return true;
            // An Alt character that was not claimed as CN_SYSCHAR is reported as unused and is not
            // sent on as WM_CHAR, so it does not end up as typed text.
            if (alt)
                return false;
            TMessage message{WM_CHAR, key, keyData, 0};
            target->Perform(message);
            consumed = message.WParam == 0;
            break;
        }
        default: target->Perform(msg, key, keyData); break;
        }
    } catch (...) {
        ControlsInternal::HandleException(target);
        // A key whose handler threw counts as used, so the caller does not process it a second
        // time.
        return true;
    }
    return consumed;
}
