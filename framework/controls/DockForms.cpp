// The floating host of docking.
#include "framework/controls/DockForms.h"

#include "framework/core/TextCodec.h"

namespace {

// Without a line break find_first_of gives npos and substr keeps the whole text; a text that
// starts with a break gives an empty caption.
WideString FirstLineOf(const WideString& text) { return text.substr(0, text.find_first_of(u"\r\n")); }

}  // namespace

TCustomDockForm::TCustomDockForm(TComponent* owner) : TCustomForm(owner)
{
    SetBorderStyle(bsSizeToolWin);
    SetDockSite(true);
}

void TCustomDockForm::DoAddDockClient(TControl* client, const TRect& rect)
{
    TCustomForm::DoAddDockClient(client, rect);
    client->SetAlign(alClient);
    client->FreeNotification(this);
    // Until this is set ReleaseWhenEmpty returns at once, so a host still waiting for its first
    // client is not taken for an emptied one.
    FHadClient = true;
    SetWideText(FirstLineOf(client->GetWideText()));
}

void TCustomDockForm::DoRemoveDockClient(TControl* client)
{
    TCustomForm::DoRemoveDockClient(client);
    // An alignment other than the one given on docking was set since, so it stays.
    if (client->GetAlign() == alClient)
        client->SetAlign(alNone);
    client->RemoveFreeNotification(this);
    ReleaseWhenEmpty(nullptr);
}

void TCustomDockForm::CMDockNotification(TMessage& message)
{
    const auto* notify = reinterpret_cast<const TDockNotifyRec*>(message.LParam);
    auto* client = reinterpret_cast<TControl*>(message.WParam);
    // MsgLParam is a bare pointer whose character type depends on the client: wide for a
    // TWinControl, ANSI for the others.
    if (notify && client && notify->ClientMsg == WM_SETTEXT && notify->MsgLParam) {
        const WideString text = dynamic_cast<TWinControl*>(client)
                                    ? WideString(reinterpret_cast<const WideChar*>(notify->MsgLParam))
                                    : AnsiToWide(reinterpret_cast<const char*>(notify->MsgLParam));
        SetWideText(FirstLineOf(text));
    }
    TCustomForm::CMDockNotification(message);
}

void TCustomDockForm::Notification(TComponent* component, TOperation operation)
{
    TCustomForm::Notification(component, operation);
    if (operation == opRemove)
        ReleaseWhenEmpty(component);
}

// The leaving component is passed over because it may still be listed while it is being freed;
// with nullptr each listed client keeps the host alive.
void TCustomDockForm::ReleaseWhenEmpty(const TComponent* leaving)
{
    if (!FHadClient || ComponentState().Contains(csDestroying))
        return;
    for (int i = 0; i < GetDockClientCount(); ++i)
        if (static_cast<const TComponent*>(GetDockClients(i)) != leaving)
            return;
    Hide();
    Release();
}
