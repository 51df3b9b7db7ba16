// The page control as a dock site: every docked control lives on a sheet of its own.
#include "framework/controls/ComCtrls.h"

#include "framework/controls/ControlsInternal.h"
#include "framework/controls/Forms.h"
#include "framework/core/TextCodec.h"

namespace {

// The caption of a sheet: the text up to its first line break.
WideString FirstLine(const WideString& text) { return text.substr(0, text.find_first_of(u"\r\n")); }

}  // namespace

TTabSheet* TPageControl::GetPageFromDockClient(TControl* client) const
{
    for (TTabSheet* page : FPages)
        if (client && client->GetParent() == page && client->GetHostDockSite() == this)
            return page;
    return nullptr;
}

void TPageControl::CMDockClient(TMessage& message)
{
    auto* source = reinterpret_cast<TDragDockObject*>(message.WParam);
    message.Result = 0;
    if (!source || !source->GetControl())
        return;
    TControl* client = source->GetControl();
    auto sheet = std::make_unique<TTabSheet>(this);
    if (dynamic_cast<TCustomForm*>(client))
        sheet->SetWideText(FirstLine(client->GetWideText()));
    sheet->SetPageControl(this);
    FNewDockSheet = sheet.get();
    bool visible = false;
    try {
        client->Dock(this, source->DockRect);
        visible = client->GetVisible();
    } catch (...) {
        FNewDockSheet = nullptr;
        throw;   // the sheet goes with its holder
    }
    FNewDockSheet = nullptr;
    TTabSheet* page = sheet.release();
    page->SetTabVisible(visible);
    if (visible)
        SetActivePage(page);
    client->SetAlign(alClient);
}

void TPageControl::DockOver(TDragDockObject* source, int x, int y, TDragState state, bool& accept)
{
    // A client fills a sheet: the dock rectangle shows the whole control.
    source->DockRect = ControlsInternal::ScreenBoundsOf(this);
    TCustomTabControl::DockOver(source, x, y, state, accept);
}

void TPageControl::GetSiteInfo(TControl* client, TRect& influenceRect, TPoint mousePos, bool& canDock)
{
    TCustomTabControl::GetSiteInfo(client, influenceRect, mousePos, canDock);
    // A client of its own would only move to a sheet of its own again.
    if (GetPageFromDockClient(client))
        canDock = false;
}

TControl* TPageControl::GetDockClientFromMousePos(TPoint mousePos)
{
    if (!GetDockSite())
        return nullptr;
    const int tab = IndexOfTabAt(mousePos.X, mousePos.Y);
    if (tab < 0)
        return nullptr;
    for (int i = 0; i < GetDockClientCount(); ++i)
        if (TTabSheet* page = GetPageFromDockClient(GetDockClients(i)); page && page->GetTabIndex() == tab)
            return GetDockClients(i);
    return nullptr;
}

void TPageControl::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    TCustomTabControl::MouseDown(button, shift, x, y);
    if (button != mbLeft)
        return;
    TControl* client = GetDockClientFromMousePos({x, y});
    if (!client)
        return;
    // A docked client is dragged away by its tab; a double click floats it where it stands.
    if (!shift.Contains(ssDouble)) {
        client->BeginDrag(false);
        return;
    }
    const TRect bounds = ControlsInternal::ScreenBoundsOf(client);
    client->ManualFloat(Bounds(bounds.Left, bounds.Top, client->GetUndockWidth(), client->GetUndockHeight()));
}

void TPageControl::DoAddDockClient(TControl* client, const TRect& rect)
{
    if (FNewDockSheet)
        client->SetParent(FNewDockSheet);
    else
        TCustomTabControl::DoAddDockClient(client, rect);
}

void TPageControl::CMUndockClient(TMessage& message)
{
    TTabSheet* page = GetPageFromDockClient(reinterpret_cast<TControl*>(message.LParam));
    TCustomTabControl::CMUndockClient(message);
    if (message.Result && page) {
        // The client has left the sheet, so freeing the sheet frees nothing of it.
        if (auto* client = reinterpret_cast<TControl*>(message.LParam); client->GetAlign() == alClient)
            client->SetAlign(alNone);
        delete page;
    }
}

void TPageControl::CMDockNotification(TMessage& message)
{
    auto* client = reinterpret_cast<TControl*>(message.WParam);
    const auto* notify = reinterpret_cast<const TDockNotifyRec*>(message.LParam);
    TTabSheet* page = GetPageFromDockClient(client);
    if (!notify || !page || notify->ClientMsg != WM_SETTEXT || !notify->MsgLParam) {
        TCustomTabControl::CMDockNotification(message);
        return;
    }
    const WideString text = dynamic_cast<TWinControl*>(client)
                                ? WideString(reinterpret_cast<const WideChar*>(notify->MsgLParam))
                                : AnsiToWide(reinterpret_cast<const char*>(notify->MsgLParam));
    page->SetWideText(FirstLine(text));
    message.Result = 0;
}
