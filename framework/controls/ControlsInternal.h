// Framework-internal state of the control layer shared by its units: the handle table, the input
// state (focus, capture, the control under the mouse, key states) and the hooks between the control
// model and the application object. Not for callers outside framework/controls.
#pragma once

#include "framework/controls/Controls.h"

#include <algorithm>
#include <vector>

namespace ControlsInternal {

// Moves item to the top (the end) or the bottom (the front) of a parent's bottom-first list of children;
// false when the list does not hold it.
template <typename TChild>
bool MoveInZOrder(std::vector<TChild*>& list, TChild* item, bool topMost)
{
    const auto it = std::find(list.begin(), list.end(), item);
    if (it == list.end())
        return false;
    list.erase(it);
    if (topMost)
        list.push_back(item);
    else
        list.insert(list.begin(), item);
    return true;
}

HWND AllocateHandle(TWinControl* control);
void ReleaseHandle(HWND handle);
// Forgets a control that is being destroyed: capture, mouse tracking, focus, drag, pending posts.
void ControlGone(TControl* control);

TWinControl* FocusedWindow();
// Moves the keyboard focus, sending WM_KILLFOCUS and WM_SETFOCUS.
void SetFocusedWindow(TWinControl* window);

TControl* MouseControl();
// The pointer is on control (enabled, or the window under it) and on hintControl, the one whose hint it
// asks for: a disabled windowless control shows its hint though it is never entered.
void SetMouseControl(TControl* control, const TPoint& screenPoint, TControl* hintControl);
// Gives the window system the pointer's shape over window while the pointer is on pointed (window
// itself or an enabled windowless control in it): pointed's Cursor, else the window's.
void ShowPointerShape(TWinControl* window, TControl* pointed);
void SetCursorPosition(const TPoint& screenPoint);

// Drag of controls; dock: a dock drag whatever the control's drag kind (a client taken by its grabber).
void BeginDrag(TControl* control, bool immediate, int threshold, bool dock = false);
void EndDrag(bool drop);
bool Dragging(TControl* control);
bool DragMouse(Cardinal msg, const TPoint& screenPoint);

// Dock drags (DockDrag.cpp), run by the drag above for a dkDock control. StartDockDrag fires OnStartDock
// (false when that ended the drag); pressPoint is where the control was taken (screen).
bool StartDockDrag(TControl* control, const TPoint& pressPoint);
void DockDragMove(const TPoint& screenPoint);
// Docks, floats (drop) or leaves everything as it was, then OnEndDock.
void EndDockDrag(bool drop, const TPoint& screenPoint);
void DockDragControlGone(TControl* control);
// The control's window (frame included) on the screen.
TRect ScreenBoundsOf(const TControl* control);

// Hints (the application implements them).
void HintMouseMove(TControl* control, const TPoint& screenPoint);
void CancelHint();

// Catches what a handler throws while Qt delivers an event.
void HandleException(TObject* sender);

// Paints the window itself (non-client part, background, its own painting and its windowless
// children) on dc, whose logical origin is the window's top-left corner.
void PaintWindowOn(TWinControl* control, HDC dc, const TRect* updateRect);

}  // namespace ControlsInternal

// The docking bookkeeping the drag shares with ManualDock.
struct TControlAccess {
    // Asks the control's site to let it go towards newTarget (CM_UNDOCKCLIENT): false when the site
    // refuses; true at once without a site.
    static bool LeaveHostDockSite(TControl* control, TWinControl* newTarget);
    static bool ManualDockAt(TControl* control, TWinControl* newDockSite, const TRect* dockRect, TControl* dropControl,
                             TAlign controlSide);
};
