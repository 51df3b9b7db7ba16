// Dock layouts: the input is a saved layout loaded into a site with three named clients. A refused
// layout leaves the clients where they were; a loaded one lays out every shown client inside the site
// and is written and read back.
#include "fuzz/FuzzTarget.h"

#include "framework/controls/DockTree.h"
#include "framework/controls/ExtCtrls.h"
#include "framework/controls/Forms.h"

#include <memory>
#include <vector>

namespace {

std::vector<TRect> Places(const std::vector<TPanel*>& clients)
{
    std::vector<TRect> places;
    for (TPanel* client : clients)
        places.push_back(client->GetBoundsRect());
    return places;
}

}  // namespace

VD_FUZZ_TARGET(dock_layout)
{
    auto form = std::make_unique<TForm>(nullptr);
    form->SetBounds(0, 0, 700, 500);
    auto* site = new TPanel(form.get());
    site->SetParent(form.get());
    site->SetBevelOuter(bvNone);
    site->SetBounds(20, 20, 400, 300);
    site->SetDockSite(true);
    site->SetUseDockManager(true);
    std::vector<TPanel*> clients;
    for (const char* name : {"A", "B", "C"}) {
        auto* client = new TPanel(form.get());
        client->SetParent(form.get());
        client->SetName(name);
        client->ManualDock(site, clients.empty() ? nullptr : clients.back(), clients.size() == 1 ? alRight : alBottom);
        clients.push_back(client);
    }
    const std::vector<TRect> before = Places(clients);
    TDockManager* tree = site->GetDockManager();
    TMemoryStream stream;
    if (size > 0)
        stream.WriteBuffer(data, static_cast<int>(size));
    stream.SetPosition(0);
    try {
        tree->LoadFromStream(&stream);
    } catch (const EReadError&) {
        if (Places(clients) != before)
            __builtin_trap();
        return 0;
    }
    const TRect room = site->GetClientRect();
    for (TPanel* client : clients) {
        const TRect r = client->GetBoundsRect();
        if (client->GetVisible() && (r.Left < room.Left || r.Top < room.Top || r.Right > room.Right ||
                                     r.Bottom > room.Bottom || r.Width() < 0 || r.Height() < 0))
            __builtin_trap();
    }
    // What the tree writes it reads again, to the same places.
    const std::vector<TRect> loaded = Places(clients);
    TMemoryStream saved;
    tree->SaveToStream(&saved);
    saved.SetPosition(0);
    try {
        tree->LoadFromStream(&saved);
    } catch (const EReadError&) {
        __builtin_trap();
    }
    if (Places(clients) != loaded)
        __builtin_trap();
    return 0;
}
