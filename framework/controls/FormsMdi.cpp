// MDI forms: an MDI child's frame drawn and worked by the form, the frame's client area with its
// children, tiling, cascading and the window list.

#include "framework/controls/Forms.h"

#include "framework/controls/ControlsInternal.h"
#include "framework/controls/FormsInternal.h"
#include "framework/controls/ActnList.h"
#include "framework/controls/MenuText.h"
#include "framework/controls/Menus.h"
#include "framework/controls/StdActns.h"
#include "framework/controls/qt/ApplicationBackend.h"
#include "framework/controls/qt/MenuBackend.h"
#include "framework/controls/qt/WindowBackend.h"
#include "framework/core/SysUtils.h"
#include "framework/core/TextCodec.h"
#include "framework/graphics/Gdi.h"
#include "framework/system/Desktop.h"
#include "framework/system/EventLoop.h"
#include "framework/system/Timers.h"

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <map>
#include <utility>
#include <vector>
#include <string>

using namespace FormsInternal;

// Gives a frame part's rectangle in window coordinates, with (0, 0) at the frame's outer corner. A
// part the border icons leave out yields an empty rectangle, which no point can hit. MDIHitTest
// tests clicks against these rectangles and OpenSystemMenu places its menu by one.
TRect TCustomForm::MDIFramePart(int hit) const
{
    const int w = GetWidth();
    const TRect none{0, 0, 0, 0};
    // The other buttons are placed from this one. For a child 200 wide, close spans x 179 to 195,
    // maximize 161 to 177 and minimize 145 to 161.
    const TRect close = Bounds(w - MdiFrameWidth - 2 - MdiButtonWidth, MdiFrameWidth + 2, MdiButtonWidth, MdiButtonHeight);
    const bool system = FBorderIcons.Contains(biSystemMenu);
    switch (hit) {
    case HTSYSMENU:
        return system ? Bounds(MdiFrameWidth + 1, MdiFrameWidth + 1, MdiIconSize, MdiIconSize) : none;
    case HTCLOSE:
        return system ? close : none;
    case HTMAXBUTTON: {
        if (!system || !FBorderIcons.Contains(biMaximize))
            return none;
        TRect r = close;
        OffsetRect(&r, -(MdiButtonWidth + 2), 0);
        return r;
    }
    case HTMINBUTTON: {
        if (!system || !FBorderIcons.Contains(biMinimize))
            return none;
        TRect r = close;
        // Minimize sits directly against maximize, without the 2-pixel gap that close has. Without
        // a maximize button it moves right into that place.
        OffsetRect(&r, -(MdiButtonWidth + 2) - (FBorderIcons.Contains(biMaximize) ? MdiButtonWidth : 0), 0);
        return r;
    }
    default:
        return none;
    }
}

// Takes window coordinates, not client ones; callers add the non-client insets first. The tests
// run from the most specific part to the least, and whatever is left inside the window is
// HTBORDER.
int TCustomForm::MDIHitTest(TPoint p) const
{
    const int w = GetWidth(), h = GetHeight();
    if (p.X < 0 || p.Y < 0 || p.X >= w || p.Y >= h)
        return HTNOWHERE;
    for (const int part : {HTSYSMENU, HTCLOSE, HTMAXBUTTON, HTMINBUTTON})
        if (PtInRect(MDIFramePart(part), p))
            return part;
    // Only a normal child has sizing edges. On a maximized or minimized one the same strip falls
    // through to the tests below and cannot start a resize.
    if (FWindowState == wsNormal) {
        // The border, with corners that reach along the caption's height.
        const int corner = MdiFrameWidth + MdiCaptionHeight;
        const bool left = p.X < MdiFrameWidth, right = p.X >= w - MdiFrameWidth;
        const bool top = p.Y < MdiFrameWidth, bottom = p.Y >= h - MdiFrameWidth;
        const bool nearLeft = p.X < corner, nearRight = p.X >= w - corner;
        const bool nearTop = p.Y < corner, nearBottom = p.Y >= h - corner;
        // Corners are tested before plain edges, because a corner point also lies on an edge. With
        // corner at 21, the point (1, 15) gives HTTOPLEFT, while (1, 50) in a child 100 high gives
        // HTLEFT.
        if ((top && nearLeft) || (left && nearTop))
            return HTTOPLEFT;
        if ((top && nearRight) || (right && nearTop))
            return HTTOPRIGHT;
        if ((bottom && nearLeft) || (left && nearBottom))
            return HTBOTTOMLEFT;
        if ((bottom && nearRight) || (right && nearBottom))
            return HTBOTTOMRIGHT;
        if (left)
            return HTLEFT;
        if (right)
            return HTRIGHT;
        if (top)
            return HTTOP;
        if (bottom)
            return HTBOTTOM;
    }
    const TRect caption{MdiFrameWidth, MdiFrameWidth, w - MdiFrameWidth, MdiFrameWidth + MdiCaptionHeight};
    if (PtInRect(caption, p))
        return HTCAPTION;
    const TRect insets = GetNonClientInsets();
    if (PtInRect(TRect{insets.Left, insets.Top, w - insets.Right, h - insets.Bottom}, p))
        return HTCLIENT;
    return HTBORDER;
}

namespace {

TCursor FramePartCursor(int hit)
{
    switch (hit) {
    case HTLEFT:
    case HTRIGHT: return crSizeWE;
    case HTTOP:
    case HTBOTTOM: return crSizeNS;
    case HTTOPLEFT:
    case HTBOTTOMRIGHT: return crSizeNWSE;
    case HTTOPRIGHT:
    case HTBOTTOMLEFT: return crSizeNESW;
    default: return crDefault;
    }
}

// The system menu icon is left out because it acts on the press, while these three act on the
// release.
bool IsCaptionButton(int hit) { return hit == HTCLOSE || hit == HTMAXBUTTON || hit == HTMINBUTTON; }

}  // namespace

// Mouse messages that reach an MDI child outside its client area (client coordinates are negative or
// past the client size there) work its frame; true when the message was the frame's.
bool TCustomForm::MDIFrameMouse(TWMMouse& message, Cardinal msg)
{
    // A form placed inside a parent control, or one that is no MDI child, has no frame of its own
    // to work.
    if (!FMDIParent || FFormStyle != fsMDIChild || GetParent())
        return false;
    const TRect insets = GetNonClientInsets();
    const TPoint windowPoint{message.XPos() + insets.Left, message.YPos() + insets.Top};
    // Drags are measured in screen coordinates, since client coordinates shift along with the
    // child as it moves.
    const TPoint screen = ClientToScreen(message.Pos());
    const int hit = MDIHitTest(windowPoint);
    switch (msg) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        // FFrameTracking is 0 while no frame part is held. A press in the client area is handed
        // back, and WMLButtonDown then activates the child itself.
        if (FFrameTracking == 0 && (hit == HTCLIENT || hit == HTNOWHERE))
            return false;
        FMDIParent->MDIChildActivated(this);
        if (hit == HTSYSMENU) {
            if (msg == WM_LBUTTONDBLCLK) {
                if (FCloseEnabled)
                    Close();
            } else
                OpenSystemMenu();
            return true;
        }
        // Only the caption gives a double click a meaning of its own. On a button it goes on below
        // as another press, so quick repeated clicks each count.
        if (msg == WM_LBUTTONDBLCLK && hit == HTCAPTION) {
            SetWindowState(FWindowState == wsNormal ? wsMaximized : wsNormal);
            return true;
        }
        // A disabled close button swallows the press without starting to track, so the release
        // cannot close the form.
        if (hit == HTCLOSE && !FCloseEnabled)
            return true;
        FFrameTracking = hit;
        FFramePressed = IsCaptionButton(hit);
        FFrameStart = screen;
        // Each move is worked out from these starting bounds, not from the previous step, so
        // hitting the minimum size adds up no error during the drag.
        FFrameStartBounds = GetBoundsRect();
        // With the capture, moves and the release still arrive once the pointer has left the
        // child.
        SetMouseCapture(true);
        if (FFramePressed)
            Invalidate();
        return true;
    case WM_MOUSEMOVE:
    case WM_LBUTTONUP: {
        if (FFrameTracking == 0) {
            if (msg == WM_LBUTTONUP)
                return false;
            // With nothing held, a move only sets the cursor. The form's own cursor applies over
            // the client area, and that move is passed on to normal handling.
            if (Backend())
                Backend()->SetCursorShape(hit == HTCLIENT ? GetCursor() : FramePartCursor(hit));
            return hit != HTCLIENT && hit != HTNOWHERE;
        }
        // The release ends a move or a size where the pointer is (the window system may have merged the
        // last moves into it).
        const int dx = screen.X - FFrameStart.X, dy = screen.Y - FFrameStart.Y;
        const TRect b = FFrameStartBounds;
        TRect r = b;
        // This switch works out the horizontal change and the next one the vertical change; a
        // corner passes through both. The opposite edge stays fixed: with Left 100, Right 300 and
        // dx 150, Left becomes min(250, 188) = 188, which keeps the minimum width of 112.
        switch (FFrameTracking) {
        case HTCAPTION:
            // A maximized or minimized child keeps its place when its caption is dragged.
            if (FWindowState == wsNormal)
                OffsetRect(&r, dx, dy);
            break;
        case HTLEFT:
        case HTTOPLEFT:
        case HTBOTTOMLEFT: r.Left = std::min(b.Left + dx, b.Right - MdiMinTrackWidth); break;
        case HTRIGHT:
        case HTTOPRIGHT:
        case HTBOTTOMRIGHT: r.Right = std::max(b.Right + dx, b.Left + MdiMinTrackWidth); break;
        default: break;
        }
        switch (FFrameTracking) {
        case HTTOP:
        case HTTOPLEFT:
        case HTTOPRIGHT: r.Top = std::min(b.Top + dy, b.Bottom - MdiMinTrackHeight); break;
        case HTBOTTOM:
        case HTBOTTOMLEFT:
        case HTBOTTOMRIGHT: r.Bottom = std::max(b.Bottom + dy, b.Top + MdiMinTrackHeight); break;
        default: break;
        }
        if (IsCaptionButton(FFrameTracking)) {
            // The button looks pressed only while the pointer is over it; sliding off releases it
            // and sliding back presses it again.
            const bool pressed = hit == FFrameTracking;
            if (pressed != FFramePressed) {
                FFramePressed = pressed;
                Invalidate();
            }
        } else if (r != GetBoundsRect()) {
            SetBounds(r.Left, r.Top, r.Width(), r.Height());
        }
        if (msg == WM_MOUSEMOVE)
            return true;
        // The held part is copied and the tracking state cleared first, so that whatever Close or
        // SetWindowState sets off finds no drag in progress.
        const int held = FFrameTracking;
        FFrameTracking = 0;
        FFramePressed = false;
        SetMouseCapture(false);
        if (!IsCaptionButton(held))
            return true;
        Invalidate();
        // Letting go away from the button that was pressed cancels the click.
        if (hit != held)
            return true;
        // No member of the form is used after these calls.
        if (held == HTCLOSE)
            Close();
        else if (held == HTMAXBUTTON)
            SetWindowState(FWindowState == wsMaximized ? wsNormal : wsMaximized);
        else
            SetWindowState(FWindowState == wsMinimized ? wsNormal : wsMinimized);
        return true;
    }
    default:
        return false;
    }
}

// Only SC_CLOSE can be switched; other commands are ignored here, and SystemMenuItemEnabled
// reports them as enabled. The flag governs the close button, a double click on the icon and the
// menu's Close item.
void TCustomForm::EnableSystemMenuItem(int command, bool enabled)
{
    if (command != SC_CLOSE || enabled == FCloseEnabled)
        return;
    FCloseEnabled = enabled;
    Invalidate();
}

bool TCustomForm::SystemMenuItemEnabled(int command) const { return command != SC_CLOSE || FCloseEnabled; }

void TCustomForm::OpenSystemMenu()
{
    // The menu is built on first use and kept. Notification resets the pointer if the menu is
    // removed, and the next opening then builds a new one.
    if (!FSystemMenu) {
        FSystemMenu = new TPopupMenu(this);
        auto add = [this](const AnsiString& caption, std::function<void()> action) {
            auto* item = new TMenuItem(FSystemMenu);
            item->SetCaption(caption);
            // The separator has no action and gets no handler, since calling an empty
            // std::function would throw.
            if (action)
                item->OnClick = [action](TObject*) { action(); };
            FSystemMenu->GetItems()->Add(item);
            return item;
        };
        add("&Restore", [this] { SetWindowState(wsNormal); });
        add("Mi&nimize", [this] { SetWindowState(wsMinimized); });
        add("Ma&ximize", [this] { SetWindowState(wsMaximized); });
        add("-", nullptr);
        add("&Close", [this] {
            if (FCloseEnabled)
                Close();
        });
    }
    TMenuItem* items = FSystemMenu->GetItems();
    // The indexes follow the order of the add calls above, with 3 being the separator. Adding or
    // moving an item means changing them too. The states are refreshed at each opening because the
    // window state and FCloseEnabled may have changed.
    items->GetItem(0)->SetEnabled(FWindowState != wsNormal);
    items->GetItem(1)->SetEnabled(FWindowState != wsMinimized && FBorderIcons.Contains(biMinimize));
    items->GetItem(2)->SetEnabled(FWindowState != wsMaximized && FBorderIcons.Contains(biMaximize));
    items->GetItem(4)->SetEnabled(FCloseEnabled);
    const TRect icon = MDIFramePart(HTSYSMENU);
    const TRect insets = GetNonClientInsets();
    // The icon's rectangle is in window coordinates, so the insets come off before ClientToScreen.
    // The menu opens at the icon's lower left corner.
    const TPoint at = ClientToScreen({icon.Left - insets.Left, icon.Bottom - insets.Top});
    FSystemMenu->Popup(at.X, at.Y);
}

void TCustomForm::Dispatch(TMessage& message)
{
    switch (message.Msg) {
    case WM_CLOSE: WMClose(message); break;
    // Activation by mouse and by other means count alike; only WA_INACTIVE in the low word
    // deactivates.
    case WM_ACTIVATE: SetActive(message.WParamLo() != WA_INACTIVE); break;
    case CM_ACTIVATE: CMActivate(message); break;
    case CM_DEACTIVATE: CMDeactivate(message); break;
    case CM_RELEASE: CMRelease(message); break;
    case WM_MOUSEACTIVATE:
        if (FMDIParent && FFormStyle == fsMDIChild && !GetParent()) {
            if (FMDIParent->GetActiveMDIChild() != this)
                FMDIParent->MDIChildActivated(this);
            message.Result = MA_ACTIVATE;
            break;
        }
        TScrollingWinControl::Dispatch(message);
        break;
    case WM_NCHITTEST:
        if (FMDIParent && FFormStyle == fsMDIChild && !GetParent()) {
            // The casts keep the sign, as screen coordinates can be negative on a monitor left of
            // or above the primary one: 0xFFF6 is -10, not 65526.
            const TPoint screen{static_cast<SmallInt>(message.LParamLo()), static_cast<SmallInt>(message.LParamHi())};
            const TPoint origin = ClientToScreen({0, 0});
            const TRect insets = GetNonClientInsets();
            // From screen to window coordinates: with the client origin at (103, 121) and insets
            // of 3 and 21, the screen point (110, 105) becomes (10, 5), which is on the system
            // menu icon.
            message.Result = MDIHitTest({screen.X - origin.X + insets.Left, screen.Y - origin.Y + insets.Top});
            break;
        }
        TScrollingWinControl::Dispatch(message);
        break;
    default: TScrollingWinControl::Dispatch(message); break;
    }
}

// The frame gets each mouse message first, and the inherited handling runs only if the frame did
// not use it.
void TCustomForm::WMLButtonUp(TWMMouse& message)
{
    if (!MDIFrameMouse(message, WM_LBUTTONUP))
        TScrollingWinControl::WMLButtonUp(message);
}

void TCustomForm::WMLButtonDblClk(TWMMouse& message)
{
    if (!MDIFrameMouse(message, WM_LBUTTONDBLCLK))
        TScrollingWinControl::WMLButtonDblClk(message);
}

void TCustomForm::WMMouseMove(TWMMouse& message)
{
    if (!MDIFrameMouse(message, WM_MOUSEMOVE))
        TScrollingWinControl::WMMouseMove(message);
}

void TCustomForm::WMClose(TMessage&) { Close(); }

void TCustomForm::CMActivate(TMessage&) { Activate(); }

void TCustomForm::CMDeactivate(TMessage&) { Deactivate(); }

// The form must have been created with new, and nothing may touch it after this message; Dispatch
// returns without using it again.
void TCustomForm::CMRelease(TMessage&) { delete this; }

// Drops the pointers to a system menu or main menu that is going away, so that neither is used
// afterwards.
void TCustomForm::Notification(TComponent* component, TOperation operation)
{
    TScrollingWinControl::Notification(component, operation);
    if (operation == opRemove && component == FSystemMenu)
        FSystemMenu = nullptr;
    if (operation == opRemove && component == FMenu) {
        FMenu = nullptr;
        if (auto it = MenuBars().find(this); it != MenuBars().end()) {
            // The open item is forgotten before the popup closes, as it belongs to the menu being
            // removed. Using find avoids adding an entry for a form that has none.
            it->second.OpenItem = nullptr;
            if (it->second.Popup)
                it->second.Popup->Close();
        }
        MenuBarChanged();
    }
}

void TCustomForm::WMLButtonDown(TWMMouse& message)
{
    if (MDIFrameMouse(message, WM_LBUTTONDOWN))
        return;
    // Clicks above the client area land on the menu bar (client coordinates are negative there).
    if (GetMenuBarHeight() > 0 && message.YPos() < 0) {
        // The insets turn the negative client position into window coordinates for the lookup. A
        // click on an empty stretch of the bar is used up as well.
        const TRect insets = GetNonClientInsets();
        if (TMenuItem* item = MenuBarItemAt({message.XPos() + insets.Left, message.YPos() + insets.Top}))
            SelectMenuBarItem(item);
        return;
    }
    if (FMDIParent)
        FMDIParent->MDIChildActivated(this);
    TScrollingWinControl::WMLButtonDown(message);
}

// --- showing and closing ---

int TCustomForm::GetMDIChildCount() const
{
    // Counts by the same test as GetMDIChild, so indexes from 0 to the count less one are valid
    // there. Hidden children count while they have a handle.
    int count = 0;
    for (TCustomForm* child : FMDIChildren)
        if (child->GetVisible() || child->HandleAllocated())
            ++count;
    return count;
}

// Indexes follow the front-to-back order of FMDIChildren, so activating a child renumbers the
// others. A negative or too large index throws EListError.
TCustomForm* TCustomForm::GetMDIChild(int index) const
{
    int i = 0;
    for (TCustomForm* child : FMDIChildren)
        if (child->GetVisible() || child->HandleAllocated())
            if (i++ == index)
                return child;
    throw EListError(Format("List index out of bounds (%d)", {index}));
}

// FMDIChildren keeps the most recently activated child first, so the active child is the first
// visible one; null if none is visible.
TCustomForm* TCustomForm::GetActiveMDIChild() const
{
    for (TCustomForm* child : FMDIChildren)
        if (child->GetVisible())
            return child;
    return nullptr;
}

void TCustomForm::MDIChildActivated(TCustomForm* child)
{
    auto it = std::find(FMDIChildren.begin(), FMDIChildren.end(), child);
    if (it == FMDIChildren.end())
        return;
    // Read before the list is reordered, since afterwards the search would find the new child. If
    // the child was already active, it is raised but gets no second Activate.
    TCustomForm* previous = GetActiveMDIChild();
    FMDIChildren.erase(it);
    FMDIChildren.insert(FMDIChildren.begin(), child);
    if (child->Backend())
        child->Backend()->Raise();
    if (previous != child) {
        if (previous) {
            previous->Deactivate();
            previous->Invalidate();
        }
        child->Activate();
        child->Invalidate();
    }
    Invalidate();
}

void TCustomForm::Cascade()
{
    const TRect area = GetMDIClientRect();
    const int step = MdiCaptionHeight + MdiFrameWidth;
    int slot = 0;
    // Runs from the back of the list, so the active child gets the last slot and the largest
    // offset. Offsets grow by 21: 0, 21, 42. In an 800 by 600 area each child becomes 600 by 450.
    for (auto it = FMDIChildren.rbegin(); it != FMDIChildren.rend(); ++it) {
        TCustomForm* child = *it;
        if (!child->GetVisible() || child->FWindowState == wsMinimized)
            continue;
        child->SetWindowState(wsNormal);
        const int offset = step * slot++;
        child->SetBounds(offset, offset, std::max(120, area.Width() * 3 / 4), std::max(80, area.Height() * 3 / 4));
    }
}

void TCustomForm::Tile()
{
    const TRect area = GetMDIClientRect();
    // Collected first because each tile's size depends on how many there are. With no tiles the
    // loop below does not run, so nothing is divided by zero.
    std::vector<TCustomForm*> tiles;
    for (TCustomForm* child : FMDIChildren)
        if (child->GetVisible() && child->FWindowState != wsMinimized)
            tiles.push_back(child);
    const int count = static_cast<int>(tiles.size());
    for (int i = 0; i < count; ++i) {
        TCustomForm* child = tiles[static_cast<size_t>(i)];
        child->SetWindowState(wsNormal);
        if (FTileMode == tbHorizontal) {
            // Rows for tbHorizontal, columns otherwise. The division rounds down: three rows in a
            // height of 500 get 166 each, leaving 2 pixels free at the bottom.
            const int height = area.Height() / count;
            child->SetBounds(0, i * height, area.Width(), height);
        } else {
            const int width = area.Width() / count;
            child->SetBounds(i * width, 0, width, area.Height());
        }
    }
}

void TCustomForm::ArrangeIcons()
{
    TRect area = GetMDIClientRect();
    // Keeps the bottom row of minimized children clear of the horizontal scroll bar.
    if (FMDIHorzBar)
        area.Bottom -= ScrollBarSize;
    const int height = MdiCaptionHeight + 2 * MdiFrameWidth;
    int slot = 0;
    for (auto it = FMDIChildren.rbegin(); it != FMDIChildren.rend(); ++it) {
        TCustomForm* child = *it;
        if (!child->GetVisible() || child->FWindowState != wsMinimized)
            continue;
        // At least one per row, so the remainder and division below never use zero in an area
        // narrower than 160.
        const int perRow = std::max(1, area.Width() / 160);
        // Rows fill from the left and stack upwards from the bottom. In a 500 by 400 area with
        // three per row, slot 4 lands at x 160, y 352.
        child->SetBounds((slot % perRow) * 160, area.Height() - height * (1 + slot / perRow), 160, height);
        ++slot;
    }
}

void TCustomForm::Next()
{
    std::vector<TCustomForm*> visible;
    for (TCustomForm* child : FMDIChildren)
        if (child->GetVisible())
            visible.push_back(child);
    if (visible.size() < 2)
        return;
    // The active child goes to the back; the one under it comes up.
    TCustomForm* active = visible.front();
    // Turns the order A, B, C into B, C, A.
    FMDIChildren.erase(std::find(FMDIChildren.begin(), FMDIChildren.end(), active));
    FMDIChildren.push_back(active);
    if (active->Backend())
        active->Backend()->Lower();
    // Once the old child is at the back, MDIChildActivated already finds visible[1] to be the
    // active one and makes no activation calls, so Deactivate and Activate are called here.
    active->Deactivate();
    MDIChildActivated(visible[1]);
    visible[1]->Activate();
}

void TCustomForm::Previous()
{
    std::vector<TCustomForm*> visible;
    for (TCustomForm* child : FMDIChildren)
        if (child->GetVisible())
            visible.push_back(child);
    if (visible.size() < 2)
        return;
    // Undoes Next by bringing the rearmost visible child forward: B, C, A becomes A, B, C. The
    // front child changes inside MDIChildActivated here, so that method makes the Deactivate and
    // Activate calls itself.
    MDIChildActivated(visible.back());
}

// --- activation and focus ---
