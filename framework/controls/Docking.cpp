// Docking: a control moves into a dock site, which takes it as a client and places it, and leaves it again
// when the site lets it go. The site hears of its clients' caption changes (CM_DOCKNOTIFICATION).
#include "framework/controls/Controls.h"

#include "framework/controls/ControlsInternal.h"
#include "framework/controls/DockTree.h"

#include "framework/core/SysUtils.h"
#include "framework/core/TextCodec.h"

#include <algorithm>

// Both ManualDock forms meet in ManualDockAt, which asks the present host to let go through
// CM_UNDOCKCLIENT and then passes a temporary drag object to the new site's DockDrop. DockDrop
// sends CM_DOCKCLIENT, whose handler here calls TControl::Dock, and that records the link on both
// sides: FHostDockSite in the control, FDockClients in the site. Whether a drop worked is read
// from FHostDockSite afterwards. A site with a dock manager keeps a second layout there, so a
// client is inserted after docking and removed on undocking.
bool TControlAccess::LeaveHostDockSite(TControl* control, TWinControl* newTarget)
{
    TWinControl* oldSite = control->FHostDockSite;
    if (!oldSite)
        return true;
    // An answer of 0 is a refusal: the control stays docked and ManualDockAt gives up before it
    // touches the new site. newTarget is null when the control is only being undocked.
    if (oldSite->Perform(CM_UNDOCKCLIENT, reinterpret_cast<WPARAM>(newTarget), reinterpret_cast<LPARAM>(control)) == 0)
        return false;
    // A site that handles the message itself may leave the bookkeeping undone.
    if (control->FHostDockSite == oldSite) {
        std::erase(oldSite->FDockClients, control);
        control->FHostDockSite = nullptr;
    }
    return true;
}

bool TControl::ManualDock(TWinControl* newDockSite, const TRect* dockRect)
{
    return TControlAccess::ManualDockAt(this, newDockSite, dockRect, nullptr, alNone);
}

bool TControl::ManualDock(TWinControl* newDockSite, TControl* dropControl, TAlign controlSide)
{
    return TControlAccess::ManualDockAt(this, newDockSite, nullptr, dropControl, controlSide);
}

bool TControlAccess::ManualDockAt(TControl* control, TWinControl* newDockSite, const TRect* dockRect,
                                  TControl* dropControl, TAlign controlSide)
{
    // Already docked there: neither the undock nor the drop runs, and dockRect, dropControl and
    // controlSide have no effect.
    if (newDockSite && newDockSite == control->FHostDockSite)
        return true;
    // Tested before the old host is asked, so a target that is no dock site leaves the control
    // where it was.
    if (newDockSite && !newDockSite->GetDockSite())
        return false;
    if (!LeaveHostDockSite(control, newDockSite))
        return false;
    if (!newDockSite)
        return true;
    TDragDockObject source(control);
    // Without a rectangle the control keeps its size at the site's origin: one of 100 by 50 gets
    // 0, 0, 100, 50.
    source.DockRect = dockRect ? *dockRect : Bounds(0, 0, control->GetWidth(), control->GetHeight());
    source.DragTarget = newDockSite;
    source.Floating = false;
    source.DropAlign = controlSide;
    source.DropOnControl = dropControl;
    newDockSite->DockDrop(&source, source.DockRect.Left, source.DockRect.Top);
    // DockDrop returns nothing and the site may have declined, so the host field decides. The old
    // host has been left by now, and a false result does not bring it back.
    return control->FHostDockSite == newDockSite;
}

void TControl::Dock(TWinControl* newDockSite, const TRect& rect)
{
    if (FHostDockSite && FHostDockSite != newDockSite)
        std::erase(FHostDockSite->FDockClients, this);
    // The size it floats at later, unless it has floated already.
    if (!FHostDockSite && FUndockWidth <= 0) {
        FUndockWidth = FWidth;
        FUndockHeight = FHeight;
    }
    FHostDockSite = newDockSite;
    if (!newDockSite)
        return;
    // Docking again in the same site must not list the client twice.
    if (std::find(newDockSite->FDockClients.begin(), newDockSite->FDockClients.end(), this) == newDockSite->FDockClients.end())
        newDockSite->FDockClients.push_back(this);
    // Called once the host and the list are set, so code run by the change of parent already finds
    // the control docked.
    newDockSite->DoAddDockClient(this, rect);
}

// FHostDockSite must be set, as it is used without a test. The text pointer in the record leads to
// FText or to a local string, so a site that wants the text later has to copy it during the call.
void TControl::NotifyHostOfText()
{
    // A windowed control's window takes wide text; a windowless one has the 8-bit form.
    const AnsiString narrow = WideToAnsi(FText);
    const bool wide = dynamic_cast<TWinControl*>(this) != nullptr;
    TDockNotifyRec notify{WM_SETTEXT, 0, wide ? reinterpret_cast<LPARAM>(FText.c_str()) : reinterpret_cast<LPARAM>(narrow.c_str()), 0};
    FHostDockSite->Perform(CM_DOCKNOTIFICATION, reinterpret_cast<WPARAM>(this), reinterpret_cast<LPARAM>(&notify));
}

void TWinControl::CMDockClient(TMessage& message)
{
    auto* source = reinterpret_cast<TDragDockObject*>(message.WParam);
    message.Result = 0;
    if (!source || !source->GetControl())
        return;
    source->GetControl()->Dock(this, source->DockRect);
    message.Result = 1;
}

void TWinControl::SetDockSite(bool value)
{
    if (value == FDockSite)
        return;
    FDockSite = value;
    UpdateDockManager();
}

void TWinControl::SetUseDockManager(bool value)
{
    if (value == FUseDockManager)
        return;
    FUseDockManager = value;
    UpdateDockManager();
}

void TWinControl::UpdateDockManager()
{
    if (!FDockSite || !FUseDockManager) {
        // The clients stay where the manager put them.
        FDockManager.reset();
        return;
    }
    // CreateDockManager gives a manager only while there is none, so an existing layout is kept.
    // Clients that docked before the manager existed are inserted now, from a copy of the list, so
    // that a change to FDockClients cannot upset the loop.
    if (std::unique_ptr<TDockManager> manager = CreateDockManager()) {
        FDockManager = std::move(manager);
        for (TControl* client : std::vector<TControl*>(FDockClients))
            FDockManager->InsertControl(client, alNone, nullptr);
    }
}

// Needs an FDockManager, which is used without a test. Messages other than these three answer
// false, as not handled.
bool TWinControl::DockManagerMouse(Cardinal msg, WPARAM keys, const TPoint& pos)
{
    const TShiftState shift = KeysToShiftState(static_cast<Word>(keys));
    switch (msg) {
    case WM_LBUTTONDOWN: return FDockManager->MouseDown(mbLeft, shift, pos.X, pos.Y);
    case WM_MOUSEMOVE: return FDockManager->MouseMove(shift, pos.X, pos.Y);
    case WM_LBUTTONUP: return FDockManager->MouseUp(mbLeft, shift, pos.X, pos.Y);
    default: return false;
    }
}

std::unique_ptr<TDockManager> TWinControl::CreateDockManager()
{
    if (!FDockManager && FDockSite && FUseDockManager)
        return std::make_unique<TDockTree>(this);
    return nullptr;
}

void TWinControl::DockDrop(TDragDockObject* source, int x, int y)
{
    if (!source || !source->GetControl())
        return;
    // The message carries x and y cut to 16 bits each; OnDockDrop below gets the whole values.
    Perform(CM_DOCKCLIENT, reinterpret_cast<WPARAM>(source), MakeLParam(static_cast<Word>(x), static_cast<Word>(y)));
    // A handler of CM_DOCKCLIENT may have declined, so the manager and OnDockDrop hear of the drop
    // only if the control now has this host.
    if (FDockManager && source->GetControl()->GetHostDockSite() == this) {
        TControl* dropOn = source->DropOnControl;
        // A control that is no client of this site cannot be a neighbour in its layout, so the
        // drop then counts as one on the site itself.
        if (dropOn && dropOn->GetHostDockSite() != this)
            dropOn = nullptr;
        FDockManager->InsertControl(source->GetControl(), source->DropAlign, dropOn);
    }
    if (OnDockDrop && source->GetControl()->GetHostDockSite() == this)
        OnDockDrop(this, source, x, y);
}

void TWinControl::DockOver(TDragDockObject* source, int x, int y, TDragState state, bool& accept)
{
    // A managed site shows where the client would go: the side of the client (or of the whole site)
    // nearest the pointer.
    if (FDockManager && source && state != dsDragLeave) {
        TControl* dropOn = nullptr;
        TAlign align = FDockManager->DropAlignAt({x, y}, dropOn);
        // A control cannot be placed beside itself; over its own place it is offered the whole
        // site.
        if (dropOn == source->GetControl()) {
            dropOn = nullptr;
            align = alClient;
        }
        source->DropOnControl = dropOn;
        source->DropAlign = align;
        // This DockRect is also the one CMDockClient hands to Dock if the drop follows.
        FDockManager->PositionDockRect(source->GetControl(), dropOn, align, source->DockRect);
    }
    if (OnDockOver)
        OnDockOver(this, source, x, y, state, accept);
}

void TWinControl::GetSiteInfo(TControl* client, TRect& influenceRect, TPoint mousePos, bool& canDock)
{
    const TRect window = ControlsInternal::ScreenBoundsOf(this);
    // The site attracts a dragged control from 10 pixels outside its window: one from 100 to 300
    // reaches from 90 to 310.
    influenceRect = TRect(window.Left - 10, window.Top - 10, window.Right + 10, window.Bottom + 10);
    // A floating host is no place for its only client.
    canDock = IsShowing() && !(client->GetHostDockSite() == this && GetDockClientCount() <= 1);
    if (OnGetSiteInfo)
        OnGetSiteInfo(this, client, influenceRect, mousePos, canDock);
}

void TWinControl::CMUndockClient(TMessage& message)
{
    auto* client = reinterpret_cast<TControl*>(message.LParam);
    auto* newTarget = reinterpret_cast<TWinControl*>(message.WParam);
    message.Result = 0;
    // Result is still 0 here, which LeaveHostDockSite reads as a refusal.
    if (!client || client->FHostDockSite != this)
        return;
    bool allow = true;
    // The handler can veto while nothing has changed yet.
    if (OnUnDock)
        OnUnDock(this, client, newTarget, allow);
    if (!allow)
        return;
    std::erase(FDockClients, client);
    // Both links are cut before SetParent, so code run by the change of parent sees the control
    // undocked. LeaveHostDockSite then finds the host cleared and skips its own bookkeeping.
    client->FHostDockSite = nullptr;
    client->SetParent(nullptr);
    if (FDockManager)
        FDockManager->RemoveControl(client);
    DoRemoveDockClient(client);
    message.Result = 1;
}

void TWinControl::CMDockNotification(TMessage& message) { message.Result = 0; }

void TWinControl::DoAddDockClient(TControl* client, const TRect& rect)
{
    // The parent comes first, so that the rectangle is applied as a place within the site.
    client->SetParent(this);
    client->SetBoundsRect(rect);
}

void TWinControl::DoRemoveDockClient(TControl*) {}
