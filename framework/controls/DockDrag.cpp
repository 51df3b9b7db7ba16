// Docking with the mouse: a dkDock control dragged over the screen shows its dock rectangle as a frame
// (thick where it would float, thin over a site that takes it), the site under the pointer is asked, and
// the drop docks the control there or floats it. Floating puts a windowed control into a host form and lets
// a form stand on its own. X has no screen to draw on, so the frame is four thin top-level windows.
#include "framework/controls/Controls.h"

#include "framework/controls/ControlsInternal.h"
#include "framework/controls/DockForms.h"
#include "framework/controls/Forms.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>

namespace {

// One side of the dock frame.
class TDockFrameBar : public TCustomControl {
public:
    TDockFrameBar() : TCustomControl(nullptr) { SetColor(clBlack); }

protected:
    void CreateParams(TCreateParams& params) override
    {
        TCustomControl::CreateParams(params);
        params.Style = WS_POPUP;
        params.ExStyle |= WS_EX_TOPMOST;
    }
    void Paint() override
    {
        GetCanvas()->GetBrush()->SetColor(clBlack);
        GetCanvas()->FillRect(GetClientRect());
    }
};

class TDockFrame {
public:
    void Show(const TRect& rect, int width)
    {
        const int w = std::max(1, std::min({width, rect.Width() / 2, rect.Height() / 2}));
        const TRect sides[] = {
            Bounds(rect.Left, rect.Top, rect.Width(), w),
            Bounds(rect.Left, rect.Bottom - w, rect.Width(), w),
            Bounds(rect.Left, rect.Top + w, w, std::max(0, rect.Height() - 2 * w)),
            Bounds(rect.Right - w, rect.Top + w, w, std::max(0, rect.Height() - 2 * w)),
        };
        for (size_t i = 0; i < FBars.size(); ++i) {
            if (!FBars[i])
                FBars[i] = std::make_unique<TDockFrameBar>();
            TDockFrameBar* bar = FBars[i].get();
            bar->SetBoundsRect(sides[i]);
            bar->HandleNeeded();
            bar->SetVisible(sides[i].Width() > 0 && sides[i].Height() > 0);
        }
    }
    void Hide()
    {
        for (auto& bar : FBars)
            bar.reset();
    }

private:
    std::array<std::unique_ptr<TDockFrameBar>, 4> FBars;
};

struct TDockDrag {
    TControl* Source = nullptr;
    TDragDockObject* Object = nullptr;
    bool OwnsObject = false;
    // Where the pointer holds the control, as a share of its width and height: a floating rectangle keeps
    // the pointer at the same place.
    double DeltaX = 0;
    double DeltaY = 0;
    bool Accepted = false;
    TDockFrame Frame;
    // The control whose drop is being carried out; cleared when a handler frees it on the way.
    TControl* Ending = nullptr;
};

TDockDrag& Drag()
{
    static TDockDrag drag;
    return drag;
}

void ResetDrag()
{
    TDockDrag& d = Drag();
    d.Frame.Hide();
    if (d.OwnsObject)
        delete d.Object;
    d.Source = nullptr;
    d.Object = nullptr;
    d.OwnsObject = false;
    d.Accepted = false;
}

TRect FloatingRect(const TDockDrag& d, const TPoint& screenPoint)
{
    const int width = d.Source->GetUndockWidth();
    const int height = d.Source->GetUndockHeight();
    const int left = screenPoint.X - static_cast<int>(std::lround(width * d.DeltaX));
    const int top = screenPoint.Y - static_cast<int>(std::lround(height * d.DeltaY));
    return Bounds(left, top, width, height);
}

bool IsWithin(const TControl* control, const TControl* ancestor)
{
    for (; control; control = control->GetParent())
        if (control == ancestor)
            return true;
    return false;
}

// The deepest, topmost site in window (its windowed children first, the topmost first) that takes client
// at the pointer.
TWinControl* SiteIn(TWinControl* window, TControl* client, const TPoint& screenPoint)
{
    if (!window->GetVisible() || window == client)
        return nullptr;
    for (int i = window->GetControlCount() - 1; i >= 0; --i)
        if (auto* child = dynamic_cast<TWinControl*>(window->GetControl(i)))
            if (TWinControl* site = SiteIn(child, client, screenPoint))
                return site;
    if (!window->GetDockSite() || IsWithin(window, client))
        return nullptr;
    TRect influence;
    bool canDock = true;
    window->GetSiteInfo(client, influence, screenPoint, canDock);
    return canDock && PtInRect(influence, screenPoint) ? window : nullptr;
}

TWinControl* FindDockSite(TControl* client, const TPoint& screenPoint)
{
    for (int i = 0; i < Screen->GetFormCount(); ++i)
        if (TWinControl* site = SiteIn(Screen->GetForm(i), client, screenPoint))
            return site;
    return nullptr;
}

// A control already floating moves; any other floats now.
void FloatAt(TControl* control, const TRect& rect)
{
    if (!control->Floating()) {
        control->ManualFloat(rect);
        return;
    }
    control->SetUndockWidth(rect.Width());
    control->SetUndockHeight(rect.Height());
    if (TWinControl* host = control->GetHostDockSite()) {
        const TRect insets = host->GetNonClientInsets();
        host->SetBounds(rect.Left - insets.Left, rect.Top - insets.Top, host->GetWidth(), host->GetHeight());
    } else
        control->SetBoundsRect(rect);
}

}  // namespace

TRect ControlsInternal::ScreenBoundsOf(const TControl* control)
{
    const TRect bounds = control->GetBoundsRect();
    if (!control->GetParent())
        return bounds;
    const TPoint origin = control->GetParent()->ClientToScreen({bounds.Left, bounds.Top});
    return Bounds(origin.X, origin.Y, bounds.Width(), bounds.Height());
}

bool ControlsInternal::StartDockDrag(TControl* control, const TPoint& pressPoint)
{
    ResetDrag();
    TDragDockObject* object = nullptr;
    control->DoStartDock(object);
    if (!Dragging(control))
        return false;   // the handler ended the drag, or the control went
    TDockDrag& d = Drag();
    d.Source = control;
    d.OwnsObject = object == nullptr;
    d.Object = object ? object : new TDragDockObject(control);
    d.Object->Control = control;
    d.Object->DragTarget = nullptr;
    d.Object->Floating = true;
    d.Object->DragPos = pressPoint;
    const TRect bounds = ScreenBoundsOf(control);
    d.Object->DockRect = bounds;
    auto share = [](int offset, int extent) { return extent > 0 ? std::clamp(static_cast<double>(offset) / extent, 0.0, 1.0) : 0.0; };
    d.DeltaX = share(pressPoint.X - bounds.Left, bounds.Width());
    d.DeltaY = share(pressPoint.Y - bounds.Top, bounds.Height());
    return true;
}

void ControlsInternal::DockDragMove(const TPoint& screenPoint)
{
    TDockDrag& d = Drag();
    if (!d.Source)
        return;
    TDragDockObject* object = d.Object;
    object->DragPos = screenPoint;
    TWinControl* site = FindDockSite(d.Source, screenPoint);
    TDragState state = dsDragMove;
    if (site != object->DragTarget) {
        if (TWinControl* old = object->DragTarget) {
            const TPoint at = old->ScreenToClient(screenPoint);
            bool ignored = false;
            old->DockOver(object, at.X, at.Y, dsDragLeave, ignored);
            if (Drag().Object != object)
                return;   // the drag ended in the handler
        }
        object->DragTarget = site;
        state = dsDragEnter;
    }
    object->DockRect = FloatingRect(d, screenPoint);
    bool accept = false;
    if (site) {
        accept = true;
        const TPoint at = site->ScreenToClient(screenPoint);
        site->DockOver(object, at.X, at.Y, state, accept);
        if (Drag().Object != object)
            return;
    }
    d.Accepted = accept;
    object->Floating = !accept;
    if (!accept)
        object->DockRect = FloatingRect(d, screenPoint);
    d.Frame.Show(object->DockRect, object->GetFrameWidth());
}

void ControlsInternal::EndDockDrag(bool drop, const TPoint& screenPoint)
{
    TDockDrag& d = Drag();
    TControl* control = d.Source;
    TDragDockObject* object = d.Object;
    if (!control || !object)
        return;
    d.Frame.Hide();
    // The drag is over for whatever the handlers below do.
    const bool ownsObject = d.OwnsObject;
    const bool accepted = d.Accepted;
    d.Source = nullptr;
    d.Object = nullptr;
    d.OwnsObject = false;
    d.Accepted = false;
    d.Ending = control;
    std::unique_ptr<TDragDockObject> owned(ownsObject ? object : nullptr);

    TWinControl* site = object->DragTarget;
    if (site) {
        const TRect shown = object->DockRect;
        const TPoint at = site->ScreenToClient(screenPoint);
        bool ignored = false;
        site->DockOver(object, at.X, at.Y, dsDragLeave, ignored);
        object->DockRect = shown;
    }
    TObject* target = nullptr;
    TPoint at = screenPoint;
    if (drop && site && accepted) {
        if (TControlAccess::LeaveHostDockSite(control, site)) {
            const TPoint topLeft = site->ScreenToClient({object->DockRect.Left, object->DockRect.Top});
            object->DockRect = Bounds(topLeft.X, topLeft.Y, object->DockRect.Width(), object->DockRect.Height());
            object->Floating = false;
            const TPoint local = site->ScreenToClient(screenPoint);
            site->DockDrop(object, local.X, local.Y);
            if (d.Ending == control && control->GetHostDockSite() == site) {
                target = site;
                at = local;
            }
        }
    } else if (drop) {
        object->DragTarget = nullptr;
        object->Floating = true;
        FloatAt(control, object->DockRect);
    }
    if (d.Ending != control)
        return;   // freed by a handler
    d.Ending = nullptr;
    control->DoEndDock(target, at.X, at.Y);
}

void ControlsInternal::DockDragControlGone(TControl* control)
{
    TDockDrag& d = Drag();
    if (d.Ending == control)
        d.Ending = nullptr;
    if (!d.Source)
        return;
    if (d.Source == control)
        ResetDrag();
    else if (d.Object && d.Object->DragTarget == control)
        d.Object->DragTarget = nullptr;
}

bool TControl::Floating() const
{
    if (FHostDockSite)
        return dynamic_cast<TCustomDockForm*>(FHostDockSite) && FHostDockSite->GetDockClientCount() == 1;
    return !FParent && dynamic_cast<const TCustomForm*>(this);
}

bool TControl::ManualFloat(const TRect& screenRect)
{
    if (!TControlAccess::LeaveHostDockSite(this, nullptr))
        return false;
    FUndockWidth = screenRect.Width();
    FUndockHeight = screenRect.Height();
    TWinControlClass hostClass = FFloatingDockSiteClass;
    auto* form = dynamic_cast<TCustomForm*>(this);
    if (!hostClass && !form)
        hostClass = &CreateWinControlOf<TCustomDockForm>;
    if (!hostClass) {
        // A form stands on its own at the rectangle.
        SetParent(nullptr);
        SetBoundsRect(screenRect);
        // The window it had as a child went with its parent: a visible form gets its own at once.
        if (GetVisible()) {
            form->HandleNeeded();
            form->Show();
        }
        return true;
    }
    // The host's client area is the rectangle, so the control stays where it was dropped.
    TWinControl* host = hostClass(Application);
    const TRect insets = host->GetNonClientInsets();
    host->SetBounds(screenRect.Left - insets.Left, screenRect.Top - insets.Top,
                    screenRect.Width() + insets.Left + insets.Right, screenRect.Height() + insets.Top + insets.Bottom);
    Dock(host, Rect(0, 0, host->GetClientWidth(), host->GetClientHeight()));
    if (auto* hostForm = dynamic_cast<TCustomForm*>(host))
        hostForm->Show();
    else
        host->SetVisible(true);
    return true;
}

void TControl::DoStartDock(TDragDockObject*& dragObject)
{
    if (OnStartDock)
        OnStartDock(this, dragObject);
}

void TControl::DoEndDock(TObject* target, int x, int y)
{
    if (OnEndDock)
        OnEndDock(this, target, x, y);
}
