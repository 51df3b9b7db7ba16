// Typed containers on TList: a list of objects that may own them, and a list of components that
// forgets a component as soon as it is freed elsewhere.
#pragma once

#include "framework/core/Classes.h"

class TObjectList : public TList {
public:
    // An owning list frees the objects it deletes (Delete, Remove, Clear, Put, its own destruction);
    // Extract hands an object back without freeing it.
    explicit TObjectList(bool ownsObjects = true);
    ~TObjectList() override;

    int Add(TObject* object) { return TList::Add(object); }
    void Insert(int index, TObject* object) { TList::Insert(index, object); }
    int Remove(TObject* object) { return TList::Remove(object); }
    TObject* Extract(TObject* object) { return static_cast<TObject*>(TList::Extract(object)); }
    int IndexOf(TObject* object) const { return TList::IndexOf(object); }
    TObject* Items(int index) const { return static_cast<TObject*>(Get(index)); }
    TObject* GetItem(int index) const { return Items(index); }
    void SetItem(int index, TObject* object) { Put(index, object); }
    TObject* First() const { return static_cast<TObject*>(TList::First()); }
    TObject* Last() const { return static_cast<TObject*>(TList::Last()); }

    bool GetOwnsObjects() const { return FOwnsObjects; }
    void SetOwnsObjects(bool value) { FOwnsObjects = value; }

protected:
    void Notify(void* ptr, TListNotification action) override;

private:
    bool FOwnsObjects;
};

class TComponentList : public TObjectList {
public:
    explicit TComponentList(bool ownsObjects = true);
    ~TComponentList() override;

    int Add(TComponent* component) { return TObjectList::Add(component); }
    void Insert(int index, TComponent* component) { TObjectList::Insert(index, component); }
    int Remove(TComponent* component) { return TObjectList::Remove(component); }
    TComponent* Extract(TComponent* component) { return static_cast<TComponent*>(TObjectList::Extract(component)); }
    int IndexOf(TComponent* component) const { return TObjectList::IndexOf(component); }
    TComponent* Items(int index) const { return static_cast<TComponent*>(TObjectList::Items(index)); }
    TComponent* GetItem(int index) const { return Items(index); }
    void SetItem(int index, TComponent* component) { Put(index, static_cast<TObject*>(component)); }
    TComponent* First() const { return static_cast<TComponent*>(TObjectList::First()); }
    TComponent* Last() const { return static_cast<TComponent*>(TObjectList::Last()); }

protected:
    void Notify(void* ptr, TListNotification action) override;

private:
    friend class TComponentListNexus;
    void HandleFreeNotify(TComponent* component);

    // Receives the free notifications of the listed components.
    TComponent* FNexus;
};
