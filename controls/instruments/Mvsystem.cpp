// Bitmap list and string list components (see Mvsystem.h).

#include "controls/instruments/Mvsystem.h"

// --- TMvBitmapList ---

TMvBitmapList::TMvBitmapList(TComponent* owner) : TMvSharedComponent(owner), FBitmaps(std::make_unique<TMvBitmaps>())
{
    FBitmaps->OnChange = [this](TObject* sender) { BitmapsChanged(sender); };
}

TMvBitmapList::~TMvBitmapList()
{
    FBitmaps->OnChange = nullptr;
}

TBitmap* TMvBitmapList::GetBitmap(int index) const
{
    if (index < 0 || index >= FBitmaps->GetCount())
        return nullptr;
    return FBitmaps->GetBitmap(index);
}

void TMvBitmapList::BitmapsChanged(TObject*)
{
    NotifyClients();
    Changed();
}

void TMvBitmapList::Changed()
{
    if (OnChange)
        OnChange(this);
}

// --- TMvStringList ---

TMvStringList::TMvStringList(TComponent* owner) : TMvComponent(owner), FStrings(std::make_unique<TStringList>())
{
    FStrings->OnChange = [this](TObject*) { Change(); };
    FStrings->OnChanging = [this](TObject*) { Changing(); };
}

TMvStringList::~TMvStringList()
{
    FStrings->OnChange = nullptr;
    FStrings->OnChanging = nullptr;
}

void TMvStringList::Change()
{
    if (OnChange)
        OnChange(this);
}

void TMvStringList::Changing()
{
    if (OnChanging)
        OnChanging(this);
}

// --- TMvBitmapListLink ---

TMvBitmapListLink::TMvBitmapListLink(TComponent* client, TNotifyEvent changed) : FClient(client)
{
    FLink.OnChange = std::move(changed);
}

TMvBitmapListLink::~TMvBitmapListLink()
{
    if (FList) {
        FList->RemoveLink(&FLink);
        FList->RemoveFreeNotification(FClient);
    }
}

void TMvBitmapListLink::SetList(TMvBitmapList* value)
{
    if (FList) {
        FList->RemoveLink(&FLink);
        FList->RemoveFreeNotification(FClient);
    }
    FList = value;
    if (FList) {
        FList->InsertLink(&FLink);
        FList->FreeNotification(FClient);
    }
}

bool TMvBitmapListLink::Removed(TComponent* component, TOperation operation)
{
    if (operation != opRemove || component == nullptr || component != FList)
        return false;
    // The list unlinks its clients itself as it goes.
    FList = nullptr;
    return true;
}
