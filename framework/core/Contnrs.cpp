// Typed containers on TList: a list of objects that may own them, and a list of components that
// forgets a component as soon as it is freed elsewhere.
#include "framework/core/Contnrs.h"

TObjectList::TObjectList(bool ownsObjects) : FOwnsObjects(ownsObjects)
{
}

TObjectList::~TObjectList()
{
    // The base destructor no longer reaches this class's Notify, so the owned objects go here.
    Clear();
}

void TObjectList::Notify(void* ptr, TListNotification action)
{
    if (FOwnsObjects && action == lnDeleted)
        delete static_cast<TObject*>(ptr);
    TList::Notify(ptr, action);
}

class TComponentListNexus : public TComponent {
public:
    explicit TComponentListNexus(TComponentList* list) : TComponent(nullptr), FList(list) {}

    void Notification(TComponent* component, TOperation operation) override
    {
        TComponent::Notification(component, operation);
        if (operation == opRemove && FList != nullptr)
            FList->HandleFreeNotify(component);
    }

    TComponentList* FList;
};

TComponentList::TComponentList(bool ownsObjects) : TObjectList(ownsObjects), FNexus(new TComponentListNexus(this))
{
}

TComponentList::~TComponentList()
{
    Clear();
    static_cast<TComponentListNexus*>(FNexus)->FList = nullptr;
    delete FNexus;
}

void TComponentList::HandleFreeNotify(TComponent* component)
{
    Extract(component);
}

void TComponentList::Notify(void* ptr, TListNotification action)
{
    auto* component = static_cast<TComponent*>(static_cast<TObject*>(ptr));
    if (action == lnAdded)
        FNexus->FreeNotification(component);
    else
        FNexus->RemoveFreeNotification(component);
    TObjectList::Notify(ptr, action);
}
