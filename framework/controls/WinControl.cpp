// TWinControl: the native window created on demand, the child lists in z-order and tab order, the
// alignment and anchor layout, keyboard messages with dialog keys, focus, and painting of a window with
// its windowless children.
#include "framework/controls/Controls.h"

#include "framework/controls/ControlsInternal.h"
#include "framework/controls/DockTree.h"
#include "framework/controls/Forms.h"
#include "framework/controls/qt/WindowBackend.h"
#include "framework/core/SysUtils.h"
#include "framework/core/TextCodec.h"
#include "framework/graphics/Gdi.h"
#include "framework/graphics/GdiObjects.h"
#include "framework/graphics/Raster.h"
#include "framework/graphics/qt/CanvasBackend.h"

#include <algorithm>
#include <memory>
#include <utility>

namespace {

// The surface PaintTo paints a window on, kept for the next call: a window painted again and again (a
// preview, a benchmark, a test reading pixels) made, cleared and freed a bitmap of its size each time,
// which took longer than painting the window. Taken while in use, so a window painted from inside
// another's painting gets one of its own; one larger than a 4K screen is not kept. It lives as long as
// the program.
TBitmap*& SpareSurface()
{
    // The slot is handed out by reference, so PaintTo can take the bitmap out with std::exchange
    // and later put one back through the same call. Null means that nothing is kept yet or that a
    // painting in progress holds it.
    static TBitmap* spare = nullptr;
    return spare;
}

// The limit is 8,294,400 pixels. It is a long long because PaintTo compares it with a width times
// height worked out in 64 bits, which an int product could overflow.
constexpr long long MaxSparePixels = 3840LL * 2160;

}  // namespace

TWinControl::TWinControl(TComponent* owner) : TControl(owner), FBrush(std::make_unique<TBrush>())
{
    FBrush->SetColor(GetColor());
}

TWinControl::~TWinControl()
{
    // This is the second place that calls ReleaseWindow, after BeforeDestruction; FWindowReleased
    // turns the later call into a no-op. Here the derived parts of the object are already gone, so
    // a virtual call made from the release resolves to this class's version.
    ReleaseWindow();
    // Docked clients can outlive the site, so their back pointers are cleared before the site's
    // memory goes.
    for (TControl* client : FDockClients)
        client->FHostDockSite = nullptr;
}

void TWinControl::BeforeDestruction()
{
    TControl::BeforeDestruction();
    ReleaseWindow();
}

void TWinControl::ReleaseWindow()
{
    if (FWindowReleased)
        return;
    // The flag is set before any work, so a call that comes back in while the children are being
    // deleted returns at once instead of walking the same lists again.
    FWindowReleased = true;
    FDockManager.reset();
    ReleaseControl();
    // Children go with their parent window, whoever owns them.
    while (!FWinControls.empty() || !FControls.empty()) {
        // Windowed children go first, last one first, then the windowless ones. Remove takes the
        // child out of its list and clears its FParent before the delete, so the loop advances and
        // the dying child no longer points to this parent.
        TControl* child = !FWinControls.empty() ? static_cast<TControl*>(FWinControls.back()) : FControls.back();
        Remove(child);
        delete child;
    }
    // The window goes last: by now FWinControls is empty, so DestroyHandle has only this control's
    // own window to take down.
    DestroyHandle();
}

// --- the window ---

HWND TWinControl::GetHandle()
{
    HandleNeeded();
    return FHandle;
}

void TWinControl::HandleNeeded()
{
    if (FHandle != 0)
        return;
    // Creating the parent's handle also creates those of its children, this one included, if the
    // parent had none. The CreateHandle below then finds FHandle set and returns.
    if (FParent)
        FParent->HandleNeeded();
    CreateHandle();
}

void TWinControl::CreateHandle()
{
    if (FHandle != 0)
        return;
    CreateWnd();
    // The loop runs over a copy, because creating a child's window sends messages whose handlers
    // may change FWinControls. Since each child does the same in turn, a whole subtree gets its
    // windows from one call, parents before children.
    for (TWinControl* child : std::vector<TWinControl*>(FWinControls))
        child->CreateHandle();
}

bool TWinControl::IsTopLevelWindow()
{
    // The answer comes from the style CreateParams would ask for, so it holds before the window
    // exists.
    TCreateParams params;
    CreateParams(params);
    return (params.Style & WS_CHILD) == 0;
}

bool TWinControl::IsOwnedPopup() const
{
    // A popup without a parent or a host window has no owner, so it counts as top-level but not as
    // owned. Painting, hit testing and coordinate code use this to leave out windows that merely
    // belong to a parent without lying inside it.
    if (!FParent && FParentWindow == 0)
        return false;
    TCreateParams params;
    const_cast<TWinControl*>(this)->CreateParams(params);
    return (params.Style & WS_CHILD) == 0;
}

void TWinControl::CreateParams(TCreateParams& params)
{
    // Everything is reset first, so the result depends only on the control's present state and not
    // on what the caller passed in. An override has to call this before adding its own styles, or
    // they are wiped.
    params = TCreateParams();
    params.Caption = WideToAnsi(FText);
    params.Style = WS_CHILD | WS_CLIPSIBLINGS;
    if (FControlStyle.Contains(csAcceptsControls))
        params.Style |= WS_CLIPCHILDREN;
    if (!GetEnabled())
        params.Style |= WS_DISABLED;
    if (FTabStop)
        params.Style |= WS_TABSTOP;
    params.X = FLeft;
    params.Y = FTop;
    params.Width = FWidth;
    params.Height = FHeight;
    // FHandle is read directly rather than through GetHandle, so asking for the parameters never
    // creates the parent's window. The value may therefore be 0, which CreateWnd checks for child
    // windows.
    if (FParent)
        params.WndParent = FParent->FHandle;
    else
        params.WndParent = FParentWindow;
    params.WindowClass.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS;
    // WinClassName stays empty here: CreateWnd fills in the class name (layout asks for the parameters
    // often, and the name is only needed when the window is made).
}

void TWinControl::CreateWnd()
{
    TCreateParams params;
    CreateParams(params);
    if (params.WinClassName.empty())
        params.WinClassName = ClassName();
    // The check comes before anything is allocated, so a child without a parent window fails with
    // no backend and no handle left behind.
    if ((params.Style & WS_CHILD) != 0 && params.WndParent == 0)
        throw EInvalidOperation(Format("Control '%s' has no parent window", {GetName()}));
    CreateWindowHandle(params);
    if (!FBackend)
        throw EOutOfResources(Format("Error creating window for '%s'", {GetName()}));
    // The handle is allotted only once a backend exists. FHandle therefore stays 0 after a failed
    // creation, and HandleAllocated and HandleNeeded do not take the control for a finished one.
    FHandle = ControlsInternal::AllocateHandle(this);
    QWidget* parentWidget = nullptr;
    // The host is the parent control or, failing that, the control behind FParentWindow. A child
    // goes into the client widget in the second case and into the parent's own widget in the
    // first.
    TWinControl* host = FParent ? FParent : FindControl(FParentWindow);
    if (host && host->FBackend) {
        if ((params.Style & WS_CHILD) == 0)
            // A popup is a window of its own, owned by its parent's window: over it, never clipped by it.
            FBackend->SetOwnerWidget(host->FBackend->Widget());
        else
            parentWidget = FParent ? host->FBackend->Widget() : host->FBackend->ClientWidget();
    }
    FBackend->SetParentWidget(parentWidget);
    FBackend->SetTitle(FText);
    // A window made disabled (a marker floating over others) takes no clicks and no activation, whatever
    // its Enabled says.
    FBackend->SetEnabled(GetEnabled() && (params.Style & WS_DISABLED) == 0);
    FBackend->SetCursorShape(GetCursor());
    if (FWindowRegion)
        FBackend->SetMask(FWindowRegion.get());
    // Parent, title, enabled state, cursor, mask and bounds are all set before the window is made
    // visible, so it first appears in its final place and shape.
    UpdateWindowBounds();
    FBackend->SetVisible(GetVisible());
    // The client size is recorded before WM_CREATE. WMSize later compares against it, so a first
    // resize is measured from the size the window was created with.
    FLastClientWidth = GetClientWidth();
    FLastClientHeight = GetClientHeight();
    Perform(WM_CREATE);
}

// Success is reported through FBackend alone: CreateWnd tests the pointer after this call, so an
// implementation must end by attaching a backend.
void TWinControl::CreateWindowHandle(const TCreateParams& params) { AttachBackend(CreateRasterWindow(this, params)); }

void TWinControl::AttachBackend(std::unique_ptr<TWindowBackend> backend) { FBackend = std::move(backend); }

void TWinControl::DestroyHandle()
{
    if (FHandle == 0)
        return;
    // Children lose their windows before the parent does, again over a copy of the list. The
    // control objects stay, so a later CreateHandle can build the same tree of windows again.
    for (TWinControl* child : std::vector<TWinControl*>(FWinControls))
        child->DestroyHandle();
    // The state flag marks the time in which the handle still exists but is going away. It is
    // taken off on the exception path too, or the control would look half destroyed for good.
    FControlState += csDestroyingHandle;
    try {
        DestroyWnd();
    } catch (...) {
        FControlState -= csDestroyingHandle;
        throw;
    }
    FControlState -= csDestroyingHandle;
}

void TWinControl::DestroyWnd()
{
    // WM_DESTROY is sent while the backend and FHandle are still valid, so a handler can use the
    // window one last time.
    Perform(WM_DESTROY);
    DestroyWindowHandle();
}

void TWinControl::DestroyWindowHandle()
{
    // The value is kept in a local because FHandle is cleared before the handle is released. From
    // that point the control counts as having no window.
    const HWND handle = FHandle;
    FBackend.reset();
    FHandle = 0;
    ControlsInternal::ReleaseHandle(handle);
}

void TWinControl::RecreateWnd()
{
    // Without a window there is nothing to rebuild: the new settings are picked up by CreateParams
    // when the window is first needed. Otherwise the child windows are destroyed and made again
    // along with this one.
    if (!HandleAllocated())
        return;
    DestroyHandle();
    HandleNeeded();
}

void TWinControl::SetParentWindow(HWND value)
{
    if (value == FParentWindow)
        return;
    // The window is rebuilt only if there was one and there is still something to hold it. Setting
    // the value to 0 on a control without FParent leaves it without a window.
    const bool had = HandleAllocated();
    if (had)
        DestroyHandle();
    FParentWindow = value;
    if (had && (FParent || value))
        HandleNeeded();
}

void TWinControl::UpdateWindowBounds()
{
    if (FBackend)
        FBackend->SetGeometry(GetBoundsRect());
}

// --- children ---

TControl* TWinControl::GetControl(int index) const
{
    // Indexes run through the windowless children first and the windowed ones after them. With two
    // windowless and three windowed children, index 3 gives FWinControls[1]. Code that walks by
    // index sees this order, not one order of insertion.
    const int graphic = static_cast<int>(FControls.size());
    if (index < 0 || index >= GetControlCount())
        throw EListError(Format("List index out of bounds (%d)", {index}));
    if (index < graphic)
        return FControls[static_cast<size_t>(index)];
    return FWinControls[static_cast<size_t>(index - graphic)];
}

void TWinControl::Insert(TControl* control)
{
    // This only links the control; InsertControl does the notifying, window creation and layout.
    // The back of each list is the top of the z-order, as ControlAtPos searches from the back, so
    // a new child starts on top and last in the tab order.
    if (auto* win = dynamic_cast<TWinControl*>(control)) {
        FWinControls.push_back(win);
        FTabList.push_back(win);
    } else {
        FControls.push_back(control);
    }
    control->FParent = this;
}

void TWinControl::Remove(TControl* control)
{
    // Both lists that hold a windowed child must be cleaned together. An entry left in FTabList
    // would be a dangling pointer for the tab order functions once the child is deleted.
    if (auto* win = dynamic_cast<TWinControl*>(control)) {
        FWinControls.erase(std::remove(FWinControls.begin(), FWinControls.end(), win), FWinControls.end());
        FTabList.erase(std::remove(FTabList.begin(), FTabList.end(), win), FTabList.end());
    } else {
        FControls.erase(std::remove(FControls.begin(), FControls.end(), control), FControls.end());
    }
    control->FParent = nullptr;
}

void TWinControl::InsertControl(TControl* control)
{
    if (!control || control->FParent == this)
        return;
    // The walk goes from this control up through its parents. Finding the new child there would
    // close a loop, and each walk along FParent, such as the one in ContainsControl, would never
    // end.
    for (TWinControl* p = this; p; p = p->FParent)
        if (p == control)
            throw EInvalidOperation("A control cannot have itself as its parent");
    Insert(control);
    // While a control is being read from a stream it is not told to take over the parent's colour,
    // font, hint and reading direction settings here.
    if (!control->ComponentState().Contains(csReading)) {
        control->Perform(CM_PARENTCOLORCHANGED);
        control->Perform(CM_PARENTFONTCHANGED);
        control->Perform(CM_PARENTSHOWHINTCHANGED);
        control->Perform(CM_PARENTBIDIMODECHANGED);
    }
    // A parent that already has a window gives the new child one right away. If it has none, the
    // child's is made later, when the parent's CreateHandle goes through its children.
    if (auto* win = dynamic_cast<TWinControl*>(control); win && HandleAllocated())
        win->CreateHandle();
    // The anchor distances are taken from the child's present position before the layout below can
    // move it.
    control->UpdateAnchorRules();
    AlignControl(control);
    Perform(CM_CONTROLCHANGE, reinterpret_cast<WPARAM>(control), 1);
    control->Invalidate();
}

void TWinControl::RemoveControl(TControl* control)
{
    if (!control || control->FParent != this)
        return;
    // The notification goes out while the control is still in the lists and its FParent is set, so
    // a handler can still ask about its place. WParam is the control, and LParam is 0 for a
    // removal and 1 for an insertion.
    Perform(CM_CONTROLCHANGE, reinterpret_cast<WPARAM>(control), 0);
    if (auto* win = dynamic_cast<TWinControl*>(control)) {
        // The form gives up its focus on the control before the window is destroyed and while the
        // parent chain to the form is still intact. After Remove the control could no longer reach
        // the form.
        if (TCustomForm* form = GetParentForm())
            form->DefocusControl(win, true);
        win->DestroyHandle();
    } else {
        // A windowless child leaves its picture behind on the parent, so its area is invalidated
        // while it is still linked to that parent.
        control->InvalidateControl(control->GetVisible(), false);
    }
    Remove(control);
    if (control->GetMouseCapture())
        SetCaptureControl(nullptr);
    Realign();
}

bool TWinControl::ContainsControl(TControl* control) const
{
    // The walk starts at the control itself, so a window counts as containing itself. A null
    // control gives false.
    for (TControl* c = control; c; c = c->FParent)
        if (c == this)
            return true;
    return false;
}

TControl* TWinControl::ControlAtPos(const TPoint& pos, bool allowDisabled, bool allowWinControls) const
{
    // The bounds are half open: a child of width 50 at left 10 is hit from x 10 to 59. Being
    // inside is not enough, since the child can still decline by answering CM_HITTEST with 0.
    auto hit = [&](TControl* c) {
        if (!c->GetVisible() || (!allowDisabled && !c->GetEnabled()))
            return false;
        const int x = pos.X - c->FLeft;
        const int y = pos.Y - c->FTop;
        if (x < 0 || y < 0 || x >= c->FWidth || y >= c->FHeight)
            return false;
        // The region test uses the child's window coordinates, so a click in a cut-out corner
        // falls through to what lies below. Owned popups are passed over because their position is
        // not relative to this window.
        if (auto* win = dynamic_cast<TWinControl*>(c);
            win && ((win->FWindowRegion && !win->FWindowRegion->Contains(x, y)) || win->IsOwnedPopup()))
            return false;
        return c->Perform(CM_HITTEST, 0, MakeLParam(x, y)) != 0;
    };
    // Windowed children lie above all the windowless ones, so they are asked first when they are
    // allowed. Each list is searched from the back, which makes the topmost of overlapping
    // children win.
    if (allowWinControls)
        for (auto it = FWinControls.rbegin(); it != FWinControls.rend(); ++it)
            if (hit(*it))
                return *it;
    for (auto it = FControls.rbegin(); it != FControls.rend(); ++it)
        if (hit(*it))
            return *it;
    return nullptr;
}

void TWinControl::Broadcast(TMessage& message)
{
    // The count is read again on each pass because a handler may add or remove children. The first
    // child that sets a result other than 0 ends the round, which is how a dialog key or
    // accelerator finds its taker. A message meant for all children must therefore leave Result at
    // 0.
    for (int i = 0; i < GetControlCount(); ++i) {
        TControl* child = GetControl(i);
        if (child->WindowProc)
            child->WindowProc(message);
        else
            child->WndProc(message);
        if (message.Result != 0)
            return;
    }
}

void TWinControl::NotifyControls(Cardinal msg)
{
    TMessage message{msg, 0, 0, 0};
    Broadcast(message);
}

void TWinControl::ShowControl(TControl*) { Show(); }

// --- layout ---

void TWinControl::DisableAlign() { ++FAlignLevel; }

void TWinControl::EnableAlign()
{
    // A call without a matching DisableAlign is ignored, so the level never goes below zero. Only
    // the outermost call aligns, and only if AlignControl was asked for in the meantime.
    if (FAlignLevel == 0)
        return;
    --FAlignLevel;
    if (FAlignLevel == 0 && FControlState.Contains(csAlignmentNeeded))
        Realign();
}

void TWinControl::Realign() { AlignControl(nullptr); }

void TWinControl::FlipChildren(bool allLevels)
{
    if (GetControlCount() == 0)
        return;
    const int width = GetClientWidth();
    // The children are copied first because changing alignment, anchors or position runs code that
    // may alter the lists. Layout is held back until all are mirrored, or an early alignment would
    // move children whose old position is still needed.
    std::vector<TControl*> children;
    for (int i = 0; i < GetControlCount(); ++i)
        children.push_back(GetControl(i));
    DisableAlign();
    try {
        for (TControl* child : children) {
            if (child->GetAlign() == alLeft)
                child->SetAlign(alRight);
            else if (child->GetAlign() == alRight)
                child->SetAlign(alLeft);
            TAnchors anchors = child->GetAnchors();
            const bool left = anchors.Contains(akLeft);
            const bool right = anchors.Contains(akRight);
            // Only a control tied to exactly one side changes sides. With both anchors or neither,
            // the setting is already symmetrical.
            if (left != right) {
                anchors.Exclude(left ? akLeft : akRight);
                anchors.Include(left ? akRight : akLeft);
                child->SetAnchors(anchors);
            }
            // The distance to the right edge becomes the new left. In a client area 200 wide, a
            // child at left 10 with width 50 goes to 200 - 10 - 50 = 140; a second flip brings it
            // back to 10.
            child->SetLeft(width - child->GetLeft() - child->GetWidth());
            if (allLevels)
                if (auto* windowed = dynamic_cast<TWinControl*>(child))
                    windowed->FlipChildren(true);
        }
    } catch (...) {
        EnableAlign();
        throw;
    }
    EnableAlign();
}

void TWinControl::GetChildren(const TGetChildProc& proc, TComponent* root)
{
    for (int i = 0; i < GetControlCount(); ++i) {
        TControl* child = GetControl(i);
        if (child->Owner() == root)
            proc(child);
    }
}

void TWinControl::AlignControl(TControl* control)
{
    // While layout is held back, or the control is loading or being destroyed, the request is only
    // remembered. EnableAlign looks at this flag when its count reaches zero.
    if (FAlignLevel > 0 || ComponentState().Contains(csLoading) || ComponentState().Contains(csDestroying)) {
        FControlState += csAlignmentNeeded;
        return;
    }
    FControlState -= csAlignmentNeeded;
    // The rectangle is passed on by reference and used up: AlignControls cuts off a strip for each
    // aligned child until only the space for alClient is left.
    TRect rect = GetClientRect();
    AlignControls(control, rect);
}

void TWinControl::AdjustClientRect(TRect&) {}

void TWinControl::AlignControls(TControl* control, TRect& rect)
{
    // A dock manager places the site's clients: again when the site's size changed or a child asks.
    if (FDockManager)
        FDockManager->ResetBounds(control != nullptr);
    // A window without aligned children leaves here, so neither AdjustClientRect nor
    // ControlsAligned is called for it.
    bool anyAligned = false;
    for (int i = 0; i < GetControlCount() && !anyAligned; ++i)
        anyAligned = GetControl(i)->FAlign != alNone;
    if (!anyAligned)
        return;
    AdjustClientRect(rect);
    FAligning = true;
    // Children on the same side are ordered by how near they lie to that side's outer edge, so
    // moving one past another swaps them. On alBottom and alRight a tie puts the later child
    // first, as new bounds equal to a neighbour's edge count as further out.
    auto insertBefore = [](TControl* c1, TControl* c2, TAlign align) {
        switch (align) {
        case alTop: return c1->FTop < c2->FTop;
        case alBottom: return c1->FTop + c1->FHeight >= c2->FTop + c2->FHeight;
        case alLeft: return c1->FLeft < c2->FLeft;
        case alRight: return c1->FLeft + c1->FWidth >= c2->FLeft + c2->FWidth;
        default: return false;
        }
    };
    auto place = [&](TControl* c, TAlign align) {
        int left = rect.Left, top = rect.Top;
        int width = rect.Width(), height = rect.Height();
        switch (align) {
        case alTop: height = c->FHeight; break;
        case alBottom: height = c->FHeight; top = rect.Bottom - height; break;
        case alLeft: width = c->FWidth; break;
        case alRight: width = c->FWidth; left = rect.Right - width; break;
        default: break;
        }
        // The remaining space can become negative when earlier children take more than there is,
        // so the size is held at 0 or above. SetBounds runs the whole resize of the child,
        // including the layout of its own children.
        c->SetBounds(left, top, std::max(0, width), std::max(0, height));
        // The control may have refused part of the size (constraints): the space it takes is its own.
        switch (align) {
        case alTop: rect.Top += c->FHeight; break;
        case alBottom: rect.Bottom -= c->FHeight; break;
        case alLeft: rect.Left += c->FWidth; break;
        case alRight: rect.Right -= c->FWidth; break;
        default: break;
        }
    };
    try {
        // The order of this list decides who gets the corners. In a 200 by 100 client area, an
        // alTop child 20 high takes the full width, an alLeft child 50 wide then gets height 80,
        // and alClient receives 50,20 to 200,100. Several alClient children all get that same
        // rectangle, because placing one takes nothing away.
        for (TAlign align : {alTop, alBottom, alLeft, alRight, alClient}) {
            std::vector<TControl*> list;
            // The control that caused the layout starts the list, and the others are sorted in
            // around it. On alTop or alLeft it therefore stays ahead of a neighbour with the same
            // position.
            if (control && control->FParent == this && control->FAlign == align && control->FVisible)
                list.push_back(control);
            for (int i = 0; i < GetControlCount(); ++i) {
                TControl* c = GetControl(i);
                if (c == control || c->FAlign != align || !c->FVisible)
                    continue;
                size_t j = 0;
                while (j < list.size() && !insertBefore(c, list[j], align))
                    ++j;
                list.insert(list.begin() + static_cast<std::ptrdiff_t>(j), c);
            }
            for (TControl* c : list)
                place(c, align);
        }
    } catch (...) {
        FAligning = false;
        throw;
    }
    FAligning = false;
    ControlsAligned();
}

void TWinControl::ParentResized(int oldWidth, int oldHeight)
{
    const int newWidth = GetClientWidth();
    const int newHeight = GetClientHeight();
    // Only the client size matters to the children, so a window that was resized without changing
    // it moves nothing.
    if (oldWidth == newWidth && oldHeight == newHeight)
        return;
    if (oldWidth == 0 && oldHeight == 0) {
        // The first real size: the children's anchor distances start from here.
        for (int i = 0; i < GetControlCount(); ++i)
            GetControl(i)->UpdateAnchorRules();
        return;
    }
    // Children that are aligned are left to AlignControls, and those anchored just left and top
    // keep their place anyway. FAligning is set throughout, so the moves made here can be told
    // from moves made by the program, and the catch clears it again.
    FAligning = true;
    try {
        for (int i = 0; i < GetControlCount(); ++i) {
            TControl* c = GetControl(i);
            if (c->FAlign == alNone && !(c->FAnchors == TAnchors{akLeft, akTop}))
                c->AnchorsParentResized(oldWidth, oldHeight, newWidth, newHeight);
        }
    } catch (...) {
        FAligning = false;
        throw;
    }
    FAligning = false;
}

void TWinControl::ScrollBy(int deltaX, int deltaY)
{
    if (deltaX == 0 && deltaY == 0)
        return;
    // The children move without changing size, and FAligning marks the moves as the parent's own.
    // The window is then invalidated once as a whole, which also repaints the windowless children
    // at their new places.
    FAligning = true;
    for (int i = 0; i < GetControlCount(); ++i) {
        TControl* c = GetControl(i);
        c->SetBounds(c->FLeft + deltaX, c->FTop + deltaY, c->FWidth, c->FHeight);
    }
    FAligning = false;
    Invalidate();
}

TRect TWinControl::GetNonClientInsets() const
{
    TCreateParams params;
    const_cast<TWinControl*>(this)->CreateParams(params);
    // The frame is worked out from the style alone, so it is known before a window exists. A
    // border width of 0 with WS_BORDER and WS_EX_CLIENTEDGE gives 3 on each side, and WS_VSCROLL
    // raises the right side to 20. WMNCPaint paints strips of the same 17 pixels, so both places
    // must change together.
    int edge = FBorderWidth;
    if (params.Style & WS_BORDER)
        edge += 1;
    if (params.ExStyle & WS_EX_CLIENTEDGE)
        edge += 2;
    if (params.ExStyle & WS_EX_STATICEDGE)
        edge += 1;
    TRect insets{edge, edge, edge, edge};
    if (params.Style & WS_VSCROLL)
        insets.Right += 17;
    if (params.Style & WS_HSCROLL)
        insets.Bottom += 17;
    return insets;
}

TRect TWinControl::GetClientRect() const
{
    const TRect insets = GetNonClientInsets();
    // Client coordinates start at 0,0 whatever the frame is; the insets only reduce the size. A
    // window smaller than its frame has an empty client area, not a negative one.
    return {0, 0, std::max(0, FWidth - insets.Left - insets.Right), std::max(0, FHeight - insets.Top - insets.Bottom)};
}

TPoint TWinControl::GetClientOrigin() const
{
    const TRect insets = GetNonClientInsets();
    TPoint origin{FLeft + insets.Left, FTop + insets.Top};
    // An owned popup already has its position in screen terms, so the sum stops there. For other
    // windows each level adds its own position and frame up to the top, or goes on through the
    // control behind FParentWindow.
    if (IsOwnedPopup())
        return origin;
    if (FParent) {
        const TPoint parent = FParent->GetClientOrigin();
        origin.X += parent.X;
        origin.Y += parent.Y;
    } else if (TWinControl* host = FindControl(FParentWindow)) {
        const TPoint parent = host->GetClientOrigin();
        origin.X += parent.X;
        origin.Y += parent.Y;
    }
    return origin;
}

void TWinControl::SetBounds(int left, int top, int width, int height)
{
    width = std::max(0, width);
    height = std::max(0, height);
    // Constraints are applied before the comparisons, so a request that is limited back to the
    // present size counts as no change. If CanResize then refuses, the whole call is dropped,
    // including any move asked for with it.
    ApplyConstraints(width, height);
    if ((width != FWidth || height != FHeight) && !CanResize(width, height))
        return;
    if (left == FLeft && top == FTop && width == FWidth && height == FHeight)
        return;
    const bool moved = left != FLeft || top != FTop;
    const bool resized = width != FWidth || height != FHeight;
    // The fields are updated first, then the anchor distances and the native window, and only then
    // do the messages go out. Handlers of WM_MOVE and WM_SIZE thus see the new bounds everywhere.
    // WM_SIZE leads to WMSize, which lays out the children.
    UpdateBoundsRect(Bounds(left, top, width, height));
    UpdateAnchorRules();
    UpdateWindowBounds();
    BoundsChanged();
    if (moved)
        Perform(WM_MOVE, 0, MakeLParam(FLeft, FTop));
    if (resized)
        Perform(WM_SIZE, SIZE_RESTORED, MakeLParam(GetClientWidth(), GetClientHeight()));
    BoundsChangedWindow();
    RequestAlign();
}

void TWinControl::SetZOrder(bool topMost)
{
    // A false result from the move within the parent's list ends the call, so the native window is
    // not restacked and the parent is not repainted.
    if (FParent && !ControlsInternal::MoveInZOrder(FParent->FWinControls, this, topMost))
        return;
    if (FBackend) {
        if (topMost)
            FBackend->Raise();
        else
            FBackend->Lower();
    }
    if (FParent)
        FParent->Invalidate();
}

void TWinControl::BoundsChangedWindow() {}

void TWinControl::SetVisible(bool value) { TControl::SetVisible(value); }

bool TWinControl::IsShowing() const
{
    // A control shows only if it and everything above it are visible. A control without FParent
    // goes on through the one that owns FParentWindow; with neither, its own setting decides.
    if (!GetVisible())
        return false;
    if (FParent)
        return FParent->IsShowing();
    if (TWinControl* host = FindControl(FParentWindow))
        return host->IsShowing();
    return true;
}

void TWinControl::SetBorderWidth(int value)
{
    if (value == FBorderWidth)
        return;
    // The outer bounds stay the same when the border changes, so SetBounds would not notice. The
    // client size is compared before and after instead, and WM_SIZE is sent by hand to lay out the
    // children in the new area.
    const int oldWidth = GetClientWidth(), oldHeight = GetClientHeight();
    FBorderWidth = std::max(0, value);
    Perform(CM_BORDERCHANGED);
    if (oldWidth != GetClientWidth() || oldHeight != GetClientHeight())
        Perform(WM_SIZE, SIZE_RESTORED, MakeLParam(GetClientWidth(), GetClientHeight()));
    Invalidate();
}

void TWinControl::SetCtl3D(bool value)
{
    if (value == FCtl3D)
        return;
    FCtl3D = value;
    Perform(CM_CTL3DCHANGED);
    RecreateWnd();
}

void TWinControl::SetWindowRgn(HRGN region, bool redraw)
{
    if (region == 0) {
        FWindowRegion.reset();
    } else {
        // The region is copied and the caller's handle deleted, so the caller must not use or
        // delete it afterwards. An unknown handle returns early and keeps the old region; 0
        // removes the region.
        TRegionData* data = GdiObjects::FindRegion(region);
        if (!data)
            return;
        FWindowRegion = std::make_unique<TRegionData>(*data);
        // The window owns the region from here on, as the window system does.
        DeleteObject(region);
    }
    if (FBackend)
        FBackend->SetMask(FWindowRegion.get());
    if (redraw)
        Invalidate();
}

bool TWinControl::HasWindowRgn() const { return FWindowRegion != nullptr; }

bool TWinControl::PtInWindowRgn(const TPoint& clientPoint) const
{
    if (!FWindowRegion)
        return true;
    // The region is in window coordinates, counted from the outer corner, so the frame's left and
    // top are added to the client point. With a frame of 2 pixels, client point 0,0 is tested as
    // 2,2.
    const TRect insets = GetNonClientInsets();
    return FWindowRegion->Contains(clientPoint.X + insets.Left, clientPoint.Y + insets.Top);
}

// --- painting ---

void TWinControl::Invalidate()
{
    if (FBackend)
        FBackend->Invalidate(nullptr);
}

void TWinControl::InvalidateRect(const TRect* rect, bool)
{
    if (!FBackend)
        return;
    if (!rect) {
        FBackend->Invalidate(nullptr);
        return;
    }
    // Callers give client coordinates, while the backend counts from the window's outer corner, so
    // the rectangle is shifted by the frame.
    const TRect insets = GetNonClientInsets();
    TRect window{rect->Left + insets.Left, rect->Top + insets.Top, rect->Right + insets.Left, rect->Bottom + insets.Top};
    FBackend->Invalidate(&window);
}

void TWinControl::Update()
{
    if (FBackend)
        FBackend->Update();
}

void TWinControl::Repaint()
{
    Invalidate();
    Update();
}

void TWinControl::PaintWindow(HDC dc)
{
    // The message goes straight to DefaultHandler. Sending it through Perform would reach WMPaint
    // and PaintHandler, which calls this method again.
    TMessage message{WM_PAINT, static_cast<WPARAM>(dc), 0, 0};
    DefaultHandler(message);
}

void TWinControl::PaintControls(HDC dc, TControl* first)
{
    size_t start = 0;
    if (first) {
        // Painting can start at a given child and go on with those above it in the list. A child
        // that is not in the list starts the painting from the bottom, as null does.
        auto it = std::find(FControls.begin(), FControls.end(), first);
        start = it == FControls.end() ? 0 : static_cast<size_t>(it - FControls.begin());
    }
    TRect clip{};
    GetClipBox(dc, &clip);
    for (size_t i = start; i < FControls.size(); ++i) {
        TControl* c = FControls[i];
        if (!c->GetVisible() || c->FWidth <= 0 || c->FHeight <= 0)
            continue;
        const TRect bounds = c->GetBoundsRect();
        // Right and bottom edges are exclusive, so a child from 0 to 50 is skipped when the clip
        // starts at 50. Skipping saves the whole state change and paint call for children outside
        // the area to be repainted.
        if (bounds.Right <= clip.Left || bounds.Left >= clip.Right || bounds.Bottom <= clip.Top || bounds.Top >= clip.Bottom)
            continue;
        // Origin and clip are restored after each child, on the exception path too, so nothing one
        // child selects reaches the next.
        const int saved = SaveDC(dc);
        try {
            // The windowless control draws in its own coordinates, clipped to its own bounds.
            OffsetViewportOrgEx(dc, c->FLeft, c->FTop, nullptr);
            IntersectClipRect(dc, 0, 0, c->FWidth, c->FHeight);
            c->Perform(WM_PAINT, static_cast<WPARAM>(dc), 0);
        } catch (...) {
            RestoreDC(dc, saved);
            throw;
        }
        RestoreDC(dc, saved);
    }
}

void TWinControl::PaintHandler(TWMPaint& message)
{
    const HDC dc = static_cast<HDC>(message.DC());
    // Without a context there is nothing to draw on, so the window is invalidated and updated
    // instead. With one, the window's own content comes first, then the dock site, then the
    // windowless children on top.
    if (dc == 0) {
        Repaint();
        return;
    }
    PaintWindow(dc);
    if (FDockManager)
        FDockManager->PaintSite(dc);
    PaintControls(dc, nullptr);
}

void TWinControl::WMPaint(TWMPaint& message) { PaintHandler(message); }

void TWinControl::WMEraseBkgnd(TWMEraseBkgnd& message)
{
    const HDC dc = static_cast<HDC>(message.DC());
    if (dc != 0)
        FillRect(dc, GetClientRect(), static_cast<COLORREF>(ColorToRGB(GetColor())));
    // The result tells the sender that the background has been dealt with, even when there was no
    // context to fill.
    message.Result() = 1;
}

void TWinControl::WMNCPaint(TMessage& message)
{
    // LParam carries the context whose origin is the window's top-left corner.
    const HDC dc = static_cast<HDC>(message.LParam);
    if (dc == 0)
        return;
    TCreateParams params;
    CreateParams(params);
    // The frame is painted from the outside in: each part draws along the edges of this rectangle
    // and then shrinks it by its own thickness, so the next part fits inside.
    TRect rect{0, 0, FWidth, FHeight};
    // The sunken edge is two rings of one pixel each, dark at the top and left and light at the
    // bottom and right. That matches the 2 pixels GetNonClientInsets counts for this style.
    if (params.ExStyle & WS_EX_CLIENTEDGE) {
        FillRect(dc, {rect.Left, rect.Top, rect.Right, rect.Top + 1}, static_cast<COLORREF>(ColorToRGB(clBtnShadow)));
        FillRect(dc, {rect.Left, rect.Top, rect.Left + 1, rect.Bottom}, static_cast<COLORREF>(ColorToRGB(clBtnShadow)));
        FillRect(dc, {rect.Left, rect.Bottom - 1, rect.Right, rect.Bottom}, static_cast<COLORREF>(ColorToRGB(clBtnHighlight)));
        FillRect(dc, {rect.Right - 1, rect.Top, rect.Right, rect.Bottom}, static_cast<COLORREF>(ColorToRGB(clBtnHighlight)));
        rect = {rect.Left + 1, rect.Top + 1, rect.Right - 1, rect.Bottom - 1};
        FillRect(dc, {rect.Left, rect.Top, rect.Right, rect.Top + 1}, static_cast<COLORREF>(ColorToRGB(cl3DDkShadow)));
        FillRect(dc, {rect.Left, rect.Top, rect.Left + 1, rect.Bottom}, static_cast<COLORREF>(ColorToRGB(cl3DDkShadow)));
        FillRect(dc, {rect.Left, rect.Bottom - 1, rect.Right, rect.Bottom}, static_cast<COLORREF>(ColorToRGB(cl3DLight)));
        FillRect(dc, {rect.Right - 1, rect.Top, rect.Right, rect.Bottom}, static_cast<COLORREF>(ColorToRGB(cl3DLight)));
        rect = {rect.Left + 1, rect.Top + 1, rect.Right - 1, rect.Bottom - 1};
    }
    if (params.Style & WS_BORDER) {
        const COLORREF frame = static_cast<COLORREF>(ColorToRGB(clWindowFrame));
        FillRect(dc, {rect.Left, rect.Top, rect.Right, rect.Top + 1}, frame);
        FillRect(dc, {rect.Left, rect.Top, rect.Left + 1, rect.Bottom}, frame);
        FillRect(dc, {rect.Left, rect.Bottom - 1, rect.Right, rect.Bottom}, frame);
        FillRect(dc, {rect.Right - 1, rect.Top, rect.Right, rect.Bottom}, frame);
        rect = {rect.Left + 1, rect.Top + 1, rect.Right - 1, rect.Bottom - 1};
    }
    if (FBorderWidth > 0) {
        const COLORREF face = static_cast<COLORREF>(ColorToRGB(GetColor()));
        const int b = FBorderWidth;
        FillRect(dc, {rect.Left, rect.Top, rect.Right, rect.Top + b}, face);
        FillRect(dc, {rect.Left, rect.Bottom - b, rect.Right, rect.Bottom}, face);
        FillRect(dc, {rect.Left, rect.Top, rect.Left + b, rect.Bottom}, face);
        FillRect(dc, {rect.Right - b, rect.Top, rect.Right, rect.Bottom}, face);
        rect = {rect.Left + b, rect.Top + b, rect.Right - b, rect.Bottom - b};
    }
    const COLORREF face = static_cast<COLORREF>(ColorToRGB(clBtnFace));
    // The strips lie inside the edges painted so far, because the rectangle has already shrunk.
    // With both styles set, the corner where they meet is filled twice in the same colour.
    if (params.Style & WS_VSCROLL)
        FillRect(dc, {rect.Right - 17, rect.Top, rect.Right, rect.Bottom}, face);
    if (params.Style & WS_HSCROLL)
        FillRect(dc, {rect.Left, rect.Bottom - 17, rect.Right, rect.Bottom}, face);
}

void TWinControl::PaintChildWindows(HDC dc)
{
    for (TWinControl* child : std::vector<TWinControl*>(FWinControls)) {
        if (!child->GetVisible() || child->FWidth <= 0 || child->FHeight <= 0 || child->IsOwnedPopup())
            continue;
        if (child->FBackend && child->FBackend->IsNative()) {
            // A native child is rendered by its backend at a device position, as it does not paint
            // through messages. If the context has no canvas behind it, the child is left out.
            if (TCanvasImpl* impl = FindCanvasImpl(dc))
                child->FBackend->RenderNative(*impl, impl->ToDevice(child->FLeft, child->FTop));
            continue;
        }
        child->PaintTo(dc, child->FLeft, child->FTop);
    }
}

void TWinControl::PaintTo(HDC dc, int x, int y)
{
    TCanvasImpl* target = FindCanvasImpl(dc);
    if (target && target->Surface.Valid()) {
        // The window paints on a surface of its own, as it does on screen: there its origin is the
        // window's corner (a clip region it selects is in those coordinates), and no clip it selects
        // reaches past the window or its window region. What lies behind shows where it paints nothing.
        std::unique_ptr<TBitmap> surface(std::exchange(SpareSurface(), nullptr));
        if (!surface) {
            surface = std::make_unique<TBitmap>();
            surface->SetPixelFormat(pf32bit);
        }
        // The return happens in a destructor, so it also runs when painting throws. This object is
        // declared after the surface and is therefore destroyed before it, while the bitmap is
        // still held. If a nested painting has already refilled the slot, or the bitmap is too
        // large, the unique_ptr frees it.
        struct TKeepSpare {
            std::unique_ptr<TBitmap>& Surface;
            ~TKeepSpare()
            {
                if (!SpareSurface() &&
                    static_cast<long long>(Surface->GetWidth()) * Surface->GetHeight() <= MaxSparePixels)
                    SpareSurface() = Surface.release();
            }
        } keepSpare{surface};
        // Every pixel the window is painted over comes from the target first, whatever the surface held.
        surface->SetSize(std::max(1, FWidth), std::max(1, FHeight));
        const HDC own = surface->GetCanvas()->GetHandle();
        BitBlt(own, 0, 0, FWidth, FHeight, dc, x, y, SRCCOPY);
        PaintUnshaped(own, 0, 0);
        const int saved = SaveDC(dc);
        if (FWindowRegion) {
            TRegionData shape = *FWindowRegion;
            TPoint origin{x, y};
            // A clip region is in device coordinates, so the window's position is converted before
            // the region is moved there. With RGN_AND the region only narrows the clip the caller
            // had set.
            LPtoDP(dc, &origin, 1);
            shape.Offset(origin.X, origin.Y);
            const HRGN clip = GdiObjects::AddRegion(shape);
            ExtSelectClipRgn(dc, clip, RGN_AND);
            DeleteObject(clip);
        }
        BitBlt(dc, x, y, FWidth, FHeight, own, 0, 0, SRCCOPY);
        RestoreDC(dc, saved);
        return;
    }
    PaintUnshaped(dc, x, y);
}

void TWinControl::PaintUnshaped(HDC dc, int x, int y)
{
    const int saved = SaveDC(dc);
    try {
        OffsetViewportOrgEx(dc, x, y, nullptr);
        // The clip holds both the window and its children within the window's bounds. The children
        // are painted after the window itself, with the origin moved on to the client area, which
        // is what their positions refer to.
        IntersectClipRect(dc, 0, 0, FWidth, FHeight);
        ControlsInternal::PaintWindowOn(this, dc, nullptr);
        const TRect insets = GetNonClientInsets();
        OffsetViewportOrgEx(dc, insets.Left, insets.Top, nullptr);
        IntersectClipRect(dc, 0, 0, GetClientWidth(), GetClientHeight());
        PaintChildWindows(dc);
    } catch (...) {
        RestoreDC(dc, saved);
        throw;
    }
    RestoreDC(dc, saved);
}

void TWinControl::PaintTo(TCanvas* canvas, int x, int y) { PaintTo(canvas->GetHandle(), x, y); }

void ControlsInternal::PaintWindowOn(TWinControl* control, HDC dc, const TRect* updateRect)
{
    const int saved = SaveDC(dc);
    try {
        // The frame is painted on a context whose device origin is the window's corner, the rest on one
        // whose origin is the client area's corner, as the window system hands them out: a region a
        // window builds in its own coordinates clips where it was built, and no clip it selects or lifts
        // lets it paint outside its window (or its client area).
        const TRect insets = control->GetNonClientInsets();
        EnterWindowArea(dc, {0, 0, control->GetWidth(), control->GetHeight()}, nullptr, control->GetWindowRegion());
        // A window without a frame gets no WM_NCPAINT here. For the others the order matters:
        // frame first, then background, then content over it.
        if (insets.Left || insets.Top || insets.Right || insets.Bottom) {
            // The frame's context is one of its own: nothing the frame painting selects reaches the client's.
            const int frame = SaveDC(dc);
            control->Perform(WM_NCPAINT, 1, static_cast<LPARAM>(dc));
            RestoreDC(dc, frame);
        }
        EnterWindowArea(dc, Bounds(insets.Left, insets.Top, control->GetClientWidth(), control->GetClientHeight()),
                        updateRect);
        control->Perform(WM_ERASEBKGND, static_cast<WPARAM>(dc), 0);
        control->Perform(WM_PAINT, static_cast<WPARAM>(dc), 0);
    } catch (...) {
        RestoreDC(dc, saved);
        throw;
    }
    RestoreDC(dc, saved);
}

// --- focus ---

bool TWinControl::CanFocus() const
{
    // The walk stops at the form without testing it, so a control on a hidden or disabled form can
    // still be chosen as the one to receive focus. Between the two, a single hidden or disabled
    // parent is enough to refuse.
    const TCustomForm* form = GetParentForm();
    for (const TControl* c = this; c; c = c->FParent) {
        if (c == form)
            break;
        if (!c->GetVisible() || !c->GetEnabled())
            return false;
    }
    return true;
}

bool TWinControl::Focused() const { return ControlsInternal::FocusedWindow() == this; }

void TWinControl::SetFocus()
{
    // A control on a form leaves the change to the form, and a form goes through its own method.
    // Only a window outside any form sets the focus directly, and only there does this method
    // itself throw for a hidden or disabled one.
    TCustomForm* form = GetParentForm();
    if (form && form != this) {
        form->FocusControl(this);
        return;
    }
    if (form == this) {
        form->SetFocusToForm();
        return;
    }
    if (!CanFocus())
        throw EInvalidOperation("Cannot focus a disabled or invisible window");
    ControlsInternal::SetFocusedWindow(this);
}

int TWinControl::GetTabOrder() const
{
    if (!FParent)
        return -1;
    const auto& list = FParent->FTabList;
    auto it = std::find(list.begin(), list.end(), this);
    return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

void TWinControl::SetTabOrder(int value)
{
    if (!FParent)
        return;
    auto& list = FParent->FTabList;
    const int count = static_cast<int>(list.size());
    int current = GetTabOrder();
    if (current < 0)
        return;
    // Any value outside the list means the last place, so -1 can be used to move a control to the
    // end.
    if (value < 0 || value >= count)
        value = count - 1;
    if (value == current)
        return;
    // The value is the final index, counted after the control was taken out. In the order A, B, C,
    // D, moving A to 2 first leaves B, C, D and then gives B, C, A, D.
    list.erase(list.begin() + current);
    list.insert(list.begin() + value, this);
    Perform(CM_TABSTOPCHANGED);
}

void TWinControl::SetTabStop(bool value)
{
    if (value == FTabStop)
        return;
    FTabStop = value;
    Perform(CM_TABSTOPCHANGED);
}

void TWinControl::GetTabOrderList(std::vector<TWinControl*>& list) const
{
    // Each child is followed directly by its own descendants, so tabbing goes through the inside
    // of a panel before it moves on to the panel's next neighbour.
    for (TWinControl* child : FTabList) {
        list.push_back(child);
        child->GetTabOrderList(list);
    }
}

TWinControl* TWinControl::FindNextControl(TWinControl* current, bool goForward, bool checkTabStop, bool checkParent) const
{
    std::vector<TWinControl*> list;
    GetTabOrderList(list);
    const int count = static_cast<int>(list.size());
    if (count == 0)
        return nullptr;
    auto found = std::find(list.begin(), list.end(), current);
    // An unknown or null current control starts one step outside the end, so the first step lands
    // on index 0 going forward or on the last entry going back.
    int start = found == list.end() ? -1 : static_cast<int>(found - list.begin());
    if (start < 0)
        start = goForward ? count - 1 : 0;
    int i = start;
    // The search wraps round and ends after it has looked at the start itself. With three entries
    // and current at index 2, going forward tries 0, then 1, then 2, which is rejected as current.
    // If no candidate fits, the result is null rather than the current control.
    do {
        if (goForward) {
            if (++i == count)
                i = 0;
        } else {
            if (i == 0)
                i = count;
            --i;
        }
        TWinControl* candidate = list[static_cast<size_t>(i)];
        if (candidate != current && candidate->CanFocus() && (!checkTabStop || candidate->FTabStop) &&
            (!checkParent || candidate->FParent == this))
            return candidate;
    } while (i != start);
    return nullptr;
}

void TWinControl::SelectNext(TWinControl* current, bool goForward, bool checkTabStop)
{
    // The two conditions exclude each other: a search for tab stops may go into nested windows,
    // while a search that ignores tab stops, as for arrow keys, stays among the direct children.
    if (TWinControl* next = FindNextControl(current, goForward, checkTabStop, !checkTabStop))
        next->SetFocus();
}

void TWinControl::SelectFirst()
{
    TWinControl* first = FindNextControl(nullptr, true, true, false);
    // If no control is a tab stop, any control that can take the focus will do, so a window does
    // not open with nothing selected.
    if (!first)
        first = FindNextControl(nullptr, true, false, false);
    if (first)
        first->SetFocus();
}

void TWinControl::DoEnter()
{
    if (OnEnter)
        OnEnter(this);
}

void TWinControl::DoExit()
{
    if (OnExit)
        OnExit(this);
}

// --- keys ---

void TWinControl::KeyDown(Word& key, TShiftState shift)
{
    if (OnKeyDown)
        OnKeyDown(this, key, shift);
}

void TWinControl::KeyUp(Word& key, TShiftState shift)
{
    if (OnKeyUp)
        OnKeyUp(this, key, shift);
}

void TWinControl::KeyPress(WideChar& key)
{
    if (OnKeyPress)
        OnKeyPress(this, key);
}

bool TWinControl::DoKeyDown(TWMKey& message)
{
    TCustomForm* form = GetParentForm();
    // A form with key preview sees the key before the control does and can use it up by returning
    // true. The form != this test keeps a form from calling itself without end.
    if (form && form != this && form->GetKeyPreview() && form->DoKeyDown(message))
        return true;
    if (!FControlStyle.Contains(csNoStdEvents)) {
        // The handler gets a copy it can change, and the result is written back so that default
        // handling sees a replaced key. Setting it to 0 means the key is used up, and the caller
        // then skips DefaultHandler.
        Word key = message.CharCode();
        KeyDown(key, KeyDataToShiftState(message.KeyData()));
        message.SetCharCode(key);
        if (key == 0)
            return true;
    }
    return false;
}

bool TWinControl::DoKeyUp(TWMKey& message)
{
    TCustomForm* form = GetParentForm();
    if (form && form != this && form->GetKeyPreview() && form->DoKeyUp(message))
        return true;
    if (!FControlStyle.Contains(csNoStdEvents)) {
        Word key = message.CharCode();
        KeyUp(key, KeyDataToShiftState(message.KeyData()));
        message.SetCharCode(key);
        if (key == 0)
            return true;
    }
    return false;
}

bool TWinControl::DoKeyPress(TWMKey& message)
{
    TCustomForm* form = GetParentForm();
    if (form && form != this && form->GetKeyPreview() && form->DoKeyPress(message))
        return true;
    if (!FControlStyle.Contains(csNoStdEvents)) {
        WideChar key = static_cast<WideChar>(message.CharCode());
        KeyPress(key);
        message.SetCharCode(key);
        if (key == 0)
            return true;
    }
    return false;
}

void TWinControl::WMKeyDown(TWMKey& message)
{
    if (!DoKeyDown(message))
        DefaultHandler(message.Message);
}

void TWinControl::WMSysKeyDown(TWMKey& message)
{
    if (!DoKeyDown(message))
        DefaultHandler(message.Message);
}

void TWinControl::WMKeyUp(TWMKey& message)
{
    if (!DoKeyUp(message))
        DefaultHandler(message.Message);
}

void TWinControl::WMChar(TWMKey& message)
{
    if (!DoKeyPress(message))
        DefaultHandler(message.Message);
}

void TWinControl::WMGetDlgCode(TMessage& message) { DefaultHandler(message); }

void TWinControl::CNKeyDown(TWMKey& message)
{
    // A result of 1 says the key was used here and must not go on as a normal key. It is set in
    // advance so the early returns can simply leave; only a key nobody wanted reaches the end,
    // where it becomes 0.
    message.Result() = 1;
    TCustomForm* form = GetParentForm();
    // Shortcuts come first, then the parents through CM_CHILDKEY, and only then the dialog keys.
    // This order lets a shortcut win over both the control and its parents.
    if (form && form->IsShortCut(message))
        return;
    if (Perform(CM_CHILDKEY, message.CharCode(), reinterpret_cast<LPARAM>(this)) != 0)
        return;
    int mask = 0;
    switch (message.CharCode()) {
    case VK_TAB: mask = DLGC_WANTTAB; break;
    case VK_LEFT:
    case VK_RIGHT:
    case VK_UP:
    case VK_DOWN: mask = DLGC_WANTARROWS; break;
    case VK_RETURN:
    case VK_EXECUTE:
    case VK_ESCAPE:
    case VK_CANCEL: mask = DLGC_WANTALLKEYS; break;
    default: break;
    }
    // The form receives a dialog key only if the control claims it neither through
    // CM_WANTSPECIALKEY nor in its WM_GETDLGCODE answer. A memo that answers DLGC_WANTTAB thus
    // keeps Tab, while for a control that does not, Tab goes to the form. Keys without a mask skip
    // all this.
    if (mask != 0 && Perform(CM_WANTSPECIALKEY, message.CharCode(), message.KeyData()) == 0 &&
        (Perform(WM_GETDLGCODE) & mask) == 0 && form &&
        form->Perform(CM_DIALOGKEY, message.CharCode(), message.KeyData()) != 0)
        return;
    message.Result() = 0;
}

void TWinControl::CNChar(TWMKey& message)
{
    message.Result() = 1;
    TCustomForm* form = GetParentForm();
    // A character typed with Alt is no text for the control, even for one that wants characters: it
    // always offers itself to the accelerators.
    const bool altCharacter = message.Message.Msg == CN_SYSCHAR;
    if ((altCharacter || (Perform(WM_GETDLGCODE) & DLGC_WANTCHARS) == 0) && form &&
        form->Perform(CM_DIALOGCHAR, message.CharCode(), message.KeyData()) != 0)
        return;
    message.Result() = 0;
}

void TWinControl::CMDialogKey(TWMKey& message) { Broadcast(message.Message); }

void TWinControl::CMDialogChar(TWMKey& message) { Broadcast(message.Message); }

void TWinControl::CMChildKey(TMessage& message)
{
    // The question climbs from parent to parent, and the answer is passed back down to the control
    // that received the key. At the top nothing is set, so the result stays as it was.
    if (FParent)
        message.Result = FParent->Perform(CM_CHILDKEY, message.WParam, message.LParam);
}

void TWinControl::CMEnter(TMessage&) { DoEnter(); }

void TWinControl::CMExit(TMessage&) { DoExit(); }

void TWinControl::CMFocusChanged(TMessage& message) { Broadcast(message); }

void TWinControl::CMInvalidate(TMessage&) { Invalidate(); }

void TWinControl::CMShowingChanged(TMessage& message) { DefaultHandler(message); }

void TWinControl::WMSetFocus(TWMSetFocus& message)
{
    if (TCustomForm* form = GetParentForm())
        if (!form->SetFocusedControl(this))
            return;
    DefaultHandler(message.Message);
}

void TWinControl::WMKillFocus(TWMKillFocus& message) { DefaultHandler(message.Message); }

void TWinControl::WMSize(TWMSize& message)
{
    // The stored size is replaced before any child is moved, so a WM_SIZE that arrives during the
    // layout compares with the new size. Anchored children are adjusted first, from the old size
    // to the new, and the aligned ones are placed after them.
    const int oldWidth = FLastClientWidth, oldHeight = FLastClientHeight;
    FLastClientWidth = GetClientWidth();
    FLastClientHeight = GetClientHeight();
    ParentResized(oldWidth, oldHeight);
    Realign();
    if (!ComponentState().Contains(csLoading))
        Resize();
    DefaultHandler(message.Message);
}

void TWinControl::WMMove(TWMMove& message) { DefaultHandler(message.Message); }

// --- state notifications ---

void TWinControl::CMEnabledChanged(TMessage&)
{
    // A control that is disabled while it has the focus gives it up through its form. The native
    // window is then updated with the same rule as in CreateWnd, so a WS_DISABLED style still
    // overrides Enabled.
    if (!GetEnabled() && FParent && Focused())
        if (TCustomForm* form = GetParentForm())
            form->DefocusControl(this, false);
    if (FBackend) {
        TCreateParams params;
        CreateParams(params);
        FBackend->SetEnabled(GetEnabled() && (params.Style & WS_DISABLED) == 0);
    }
    Invalidate();
}

void TWinControl::CMVisibleChanged(TMessage& message)
{
    if (!GetVisible() && FParent)
        if (TCustomForm* form = GetParentForm())
            form->DefocusControl(this, false);
    if (FBackend)
        FBackend->SetVisible(GetVisible());
    TControl::CMVisibleChanged(message);
}

void TWinControl::CMColorChanged(TMessage& message)
{
    // The brush is kept in the control's colour, as the constructor set it up. The children are
    // then told, so that those following the parent's colour can take the new one.
    FBrush->SetColor(GetColor());
    NotifyControls(CM_PARENTCOLORCHANGED);
    TControl::CMColorChanged(message);
}

void TWinControl::CMFontChanged(TMessage& message)
{
    // The base class handles the change for this control first; the children are asked to follow
    // afterwards.
    TControl::CMFontChanged(message);
    NotifyControls(CM_PARENTFONTCHANGED);
}

void TWinControl::CMTextChanged(TMessage& message) { DefaultHandler(message); }

void TWinControl::CMShowHintChanged(TMessage& message)
{
    TControl::CMShowHintChanged(message);
    NotifyControls(CM_PARENTSHOWHINTCHANGED);
}

void TWinControl::CMParentFontChanged(TMessage& message) { TControl::CMParentFontChanged(message); }

void TWinControl::CMParentColorChanged(TMessage& message) { TControl::CMParentColorChanged(message); }

void TWinControl::CMSysColorChange(TMessage& message)
{
    Broadcast(message);
    Invalidate();
}

// --- window procedure ---

void TWinControl::WndProc(TMessage& message)
{
    // The wheel is left out of this routing and goes on to the base class like any other message.
    if ((message.Msg >= WM_MOUSEFIRST && message.Msg <= WM_MOUSELAST && message.Msg != WM_MOUSEWHEEL)) {
        // Mouse messages of the window belong to the windowless child that holds the capture, else to
        // the one under the mouse.
        TControl* capture = GetCaptureControl();
        TControl* target = nullptr;
        // The halves are read as signed numbers, because during a capture the mouse can be left of
        // or above the window. A low word of 0xFFFB thus means x = -5 and not 65531.
        const TPoint pos{static_cast<SmallInt>(message.LParamLo()), static_cast<SmallInt>(message.LParamHi())};
        // A capture by this window keeps the message here even if a child lies under the mouse. A
        // capture by one of its windowless children sends it there wherever the mouse is. In all
        // other cases the position decides.
        if (capture == this || (capture && dynamic_cast<TWinControl*>(capture) == nullptr && capture->FParent == this))
            target = capture == this ? nullptr : capture;
        else
            target = ControlAtPos(pos, false);
        if (target) {
            // The child gets the position in its own coordinates: with the mouse at 30,40 and the
            // child at 10,15 it receives 20,25.
            message.Result = target->Perform(message.Msg, message.WParam,
                                             MakeLParam(pos.X - target->FLeft, pos.Y - target->FTop));
            return;
        }
        if (FDockManager && DockManagerMouse(message.Msg, message.WParam, pos))
            return;
    }
    TControl::WndProc(message);
}

void TWinControl::Dispatch(TMessage& message)
{
    switch (message.Msg) {
    case WM_ERASEBKGND: { TWMEraseBkgnd m(message); WMEraseBkgnd(m); break; }
    case WM_NCPAINT: WMNCPaint(message); break;
    case WM_SETFOCUS: { TWMSetFocus m(message); WMSetFocus(m); break; }
    case WM_KILLFOCUS: { TWMKillFocus m(message); WMKillFocus(m); break; }
    case WM_KEYDOWN: { TWMKey m(message); WMKeyDown(m); break; }
    case WM_SYSKEYDOWN: { TWMKey m(message); WMSysKeyDown(m); break; }
    case WM_KEYUP:
    case WM_SYSKEYUP: { TWMKey m(message); WMKeyUp(m); break; }
    case WM_CHAR: { TWMKey m(message); WMChar(m); break; }
    case WM_SIZE: { TWMSize m(message); WMSize(m); break; }
    case WM_MOVE: { TWMMove m(message); WMMove(m); break; }
    case WM_GETDLGCODE: WMGetDlgCode(message); break;
    case CN_KEYDOWN:
    case CN_SYSKEYDOWN: { TWMKey m(message); CNKeyDown(m); break; }
    case CN_CHAR:
    case CN_SYSCHAR: { TWMKey m(message); CNChar(m); break; }
    case CM_DIALOGKEY: { TWMKey m(message); CMDialogKey(m); break; }
    case CM_DIALOGCHAR: { TWMKey m(message); CMDialogChar(m); break; }
    case CM_ENTER: CMEnter(message); break;
    case CM_EXIT: CMExit(message); break;
    case CM_FOCUSCHANGED: CMFocusChanged(message); break;
    case CM_CHILDKEY: CMChildKey(message); break;
    case CM_INVALIDATE: CMInvalidate(message); break;
    case CM_SHOWINGCHANGED: CMShowingChanged(message); break;
    case CM_DOCKCLIENT: CMDockClient(message); break;
    case CM_UNDOCKCLIENT: CMUndockClient(message); break;
    case CM_DOCKNOTIFICATION: CMDockNotification(message); break;
    // Messages not listed here, among them the mouse messages this window keeps for itself, are
    // left to the base class.
    default: TControl::Dispatch(message); break;
    }
}

void TWinControl::DefaultHandler(TMessage& message)
{
    // The backend has the first say, and a true result ends the handling. The cases below apply
    // when there is no window or the backend leaves the message alone, so they must also work
    // without one.
    if (FBackend && FBackend->DefWindowProc(message))
        return;
    switch (message.Msg) {
    case WM_SETTEXT:
        // The base class runs first, and the window title is then set from FText, so the title
        // follows the text the control has stored.
        TControl::DefaultHandler(message);
        if (FBackend)
            FBackend->SetTitle(FText);
        break;
    case WM_NCHITTEST:
        message.Result = HTCLIENT;
        break;
    case WM_SETREDRAW:
        if (FBackend)
            FBackend->SetRedraw(message.WParam != 0);
        break;
    case WM_MOUSEACTIVATE:
        // Up the parent chain to the window that is activated (a top-level window is the window system's).
        message.Result = FParent ? FParent->Perform(message.Msg, message.WParam, message.LParam) : MA_ACTIVATE;
        break;
    default:
        TControl::DefaultHandler(message);
        break;
    }
}
