// The class library under every component of the system: the object roots (TObject, TPersistent,
// TComponent with ownership and free notification), pointer lists and collections. Streams are in
// ClassesStreams.cpp, string lists in ClassesStrings.cpp.
#include "framework/core/Classes.h"
#include "framework/core/ClassesInternal.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <cxxabi.h>
#include <typeinfo>

namespace {

// Implements deletion, assignment, pointer lists, ownership trees and item collections. Deleting
// an object first runs BeforeDestruction, where a component marks its whole subtree as being
// destroyed and tells its partners, and only then the destructors, which free the owned components
// and leave the owner. Lists and collections change their storage first when adding, then call a
// virtual Notify. An item and its collection point at each other, and both ends are set only in
// InsertItem and RemoveItem. Collection changes made between BeginUpdate and EndUpdate are merged
// into one Update call.
const char* const SListCountError = "List count out of bounds (%d)";

}  // namespace

namespace ClassesInternal {

// The message with its single "%d" replaced by the number.
AnsiString WithNumber(const char* message, Int64 data)
{
    // Only the first "%d" is replaced, and a message without one comes back unchanged. With -1,
    // "List count out of bounds (%d)" becomes "List count out of bounds (-1)".
    AnsiString text = message;
    AnsiString::size_type at = text.find("%d");
    if (at != AnsiString::npos)
        text.replace(at, 2, IntToStr(data));
    return text;
}

}  // namespace ClassesInternal

using namespace ClassesInternal;

// ---------------------------------------------------------------------------------------------
// TObject

AnsiString TObject::ClassName() const
{
    // typeid of the dereferenced object gives its dynamic type, so a base pointer still yields the
    // derived name. Inside a constructor or destructor it is the class whose body is running.
    const char* mangled = typeid(*this).name();
    int status = 0;
    // The demangler allocates its result with malloc, so it must go back through free once the
    // text has been copied into name. If demangling fails, the mangled name is used.
    char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    AnsiString name = (status == 0 && demangled) ? demangled : mangled;
    std::free(demangled);
    // Keep the last component of a qualified name, ignoring any template arguments.
    AnsiString::size_type end = name.find('<');
    // The search for "::" starts at the first "<" and runs backwards, so qualifiers inside
    // template arguments are not found: "ns::TBox<a::B>" gives "TBox<a::B>". Without a "<", end is
    // npos and the whole name is searched.
    AnsiString::size_type colon = name.rfind("::", end);
    if (colon != AnsiString::npos)
        name = name.substr(colon + 2);
    return name;
}

void TObject::operator delete(TObject* object, std::destroying_delete_t)
{
    // BeforeDestruction runs while every part of the object is alive, so overrides still see their
    // derived state and virtual calls reach the most derived class.
    object->BeforeDestruction();
    // The start of the complete object must be found before the destructor runs, because
    // dynamic_cast needs the live dynamic type. A destroying operator delete also has to call the
    // destructor itself, as the delete expression no longer does.
    void* memory = dynamic_cast<void*>(object);
    object->~TObject();
    ::operator delete(memory);
}

// ---------------------------------------------------------------------------------------------
// TPersistent

void TPersistent::Assign(TPersistent* source)
{
    // The source is asked to write itself into this object, so a pair can be supported from either
    // side. A class overriding Assign calls this version for sources it does not know; a null
    // source is reported as "nil".
    if (source != nullptr)
        source->AssignTo(this);
    else
        AssignError(nullptr);
}

void TPersistent::AssignTo(TPersistent* dest)
{
    // The error is raised on dest, with this object as the source, so the message names the two
    // classes the right way round.
    dest->AssignError(this);
}

void TPersistent::AssignError(TPersistent* source)
{
    AnsiString sourceName = source != nullptr ? source->ClassName() : AnsiString("nil");
    throw EConvertError("Cannot assign a " + sourceName + " to a " + ClassName());
}

// ---------------------------------------------------------------------------------------------
// TList

TList::~TList()
{
    // Drops the pointers without calling Notify; what they point to is left alone.
    FList.clear();
}

void TList::Error(const char* message, Int64 data)
{
    throw EListError(WithNumber(message, data));
}

void TList::Grow()
{
    // Small lists grow by fixed steps and large ones by a quarter: 0, 4, 8, 12, 28, 44, 60, 76,
    // 95.
    int delta = FCapacity > 64 ? FCapacity / 4 : (FCapacity > 8 ? 16 : 4);
    SetCapacity(FCapacity + delta);
}

void TList::SetCapacity(int newCapacity)
{
    // Keeps FCapacity from falling below the count. Add and Insert rely on this when they compare
    // the two to decide whether to grow.
    if (newCapacity < GetCount())
        Error(SListCapacityError, newCapacity);
    if (newCapacity != FCapacity) {
        // reserve never gives memory back, so swapping with an empty vector is what releases the
        // storage. A smaller capacity other than zero changes only the recorded number.
        if (newCapacity == 0)
            std::vector<void*>().swap(FList);
        else
            FList.reserve(static_cast<std::size_t>(newCapacity));
        FCapacity = newCapacity;
    }
}

int TList::Add(void* item)
{
    // The index is taken before the item is appended and is the value returned, even if a Notify
    // override changes the list in the meantime. Null entries are stored but not announced.
    int index = GetCount();
    if (index == FCapacity)
        Grow();
    FList.push_back(item);
    if (item != nullptr)
        Notify(item, lnAdded);
    return index;
}

void TList::Insert(int index, void* item)
{
    if (index < 0 || index > GetCount())
        Error(SListIndexError, index);
    if (GetCount() == FCapacity)
        Grow();
    FList.insert(FList.begin() + index, item);
    if (item != nullptr)
        Notify(item, lnAdded);
}

void TList::Delete(int index)
{
    if (index < 0 || index >= GetCount())
        Error(SListIndexError, index);
    void* item = FList[static_cast<std::size_t>(index)];
    // The entry leaves the list before Notify runs, so an override that frees the item finds no
    // stale pointer to it here.
    FList.erase(FList.begin() + index);
    if (item != nullptr)
        Notify(item, lnDeleted);
}

int TList::Remove(void* item)
{
    int index = IndexOf(item);
    if (index >= 0)
        Delete(index);
    return index;
}

void* TList::Extract(void* item)
{
    int index = IndexOf(item);
    if (index < 0)
        return nullptr;
    // Erases directly instead of calling Delete, so that Notify hears lnExtracted and an override
    // that frees items on lnDeleted leaves this one to the caller.
    FList.erase(FList.begin() + index);
    if (item != nullptr)
        Notify(item, lnExtracted);
    return item;
}

int TList::IndexOf(void* item) const
{
    auto it = std::find(FList.begin(), FList.end(), item);
    return it == FList.end() ? -1 : static_cast<int>(it - FList.begin());
}

void TList::Exchange(int index1, int index2)
{
    if (index1 < 0 || index1 >= GetCount())
        Error(SListIndexError, index1);
    if (index2 < 0 || index2 >= GetCount())
        Error(SListIndexError, index2);
    std::swap(FList[static_cast<std::size_t>(index1)], FList[static_cast<std::size_t>(index2)]);
}

void TList::Move(int curIndex, int newIndex)
{
    // Equal indexes return before either is checked, so an out-of-range pair of equal values
    // raises nothing.
    if (curIndex == newIndex)
        return;
    if (newIndex < 0 || newIndex >= GetCount())
        Error(SListIndexError, newIndex);
    // Get checks curIndex, so both indexes are known to be valid before the list is touched.
    void* item = Get(curIndex);
    FList.erase(FList.begin() + curIndex);
    // newIndex is the final position, counted after the removal: moving 0 to 2 in A B C D gives B
    // C A D. No Notify is sent, since nothing enters or leaves the list.
    FList.insert(FList.begin() + newIndex, item);
}

void TList::Pack()
{
    // Going backwards means a deletion shifts only entries that have already been looked at.
    for (int i = GetCount() - 1; i >= 0; --i)
        if (FList[static_cast<std::size_t>(i)] == nullptr)
            Delete(i);
}

void TList::Sort(const TListSortCompare& compare)
{
    if (GetCount() < 2)
        return;
    // The classic quicksort (not stable), with the scans kept inside the range so that an
    // inconsistent comparison cannot run off the ends.
    std::function<void(int, int)> quickSort = [&](int l, int r) {
        int i;
        do {
            i = l;
            int j = r;
            // The pivot is held as a pointer value rather than an index, so swaps that move its
            // entry do not change what the scans compare with.
            void* pivot = FList[static_cast<std::size_t>((l + r) / 2)];
            do {
                while (i < r && compare(FList[static_cast<std::size_t>(i)], pivot) < 0)
                    ++i;
                while (j > l && compare(FList[static_cast<std::size_t>(j)], pivot) > 0)
                    --j;
                // Equal positions also count as a swap, so both scans move on and the loop ends.
                // For 3 1 2 the pivot is 1: the first pass swaps 3 and 1, leaving i at 1 and j at
                // 0.
                if (i <= j) {
                    std::swap(FList[static_cast<std::size_t>(i)], FList[static_cast<std::size_t>(j)]);
                    ++i;
                    --j;
                }
            } while (i <= j);
            // Recursion handles the left part, while the outer loop goes on with the right part by
            // moving l up to i.
            if (l < j)
                quickSort(l, j);
            l = i;
        } while (i < r);
    };
    quickSort(0, GetCount() - 1);
}

void TList::Clear()
{
    // The count must reach zero first, because SetCapacity refuses a capacity below the count.
    // Going through SetCount also reports each non-null entry as deleted.
    SetCount(0);
    SetCapacity(0);
}

void* TList::First() const
{
    return Get(0);
}

void* TList::Last() const
{
    // On an empty list this asks for index -1, so Get raises the index error.
    return Get(GetCount() - 1);
}

TList* TList::Expand()
{
    if (GetCount() == FCapacity)
        Grow();
    return this;
}

void* TList::Get(int index) const
{
    if (index < 0 || index >= GetCount())
        Error(SListIndexError, index);
    return FList[static_cast<std::size_t>(index)];
}

void TList::Put(int index, void* item)
{
    if (index < 0 || index >= GetCount())
        Error(SListIndexError, index);
    void* old = FList[static_cast<std::size_t>(index)];
    // Storing the same pointer again must not report it as deleted, or an override that frees
    // items would free one still in the list.
    if (old == item)
        return;
    FList[static_cast<std::size_t>(index)] = item;
    if (old != nullptr)
        Notify(old, lnDeleted);
    if (item != nullptr)
        Notify(item, lnAdded);
}

void TList::SetCount(int newCount)
{
    if (newCount < 0)
        Error(SListCountError, newCount);
    if (newCount > FCapacity)
        SetCapacity(newCount);
    // Added entries are null and so not announced. Removed ones go through Delete from the end,
    // each non-null one reaching Notify.
    if (newCount > GetCount())
        FList.resize(static_cast<std::size_t>(newCount), nullptr);
    else
        for (int i = GetCount() - 1; i >= newCount; --i)
            Delete(i);
}

void TList::Notify(void*, TListNotification)
{
}

// ---------------------------------------------------------------------------------------------
// TComponent

TComponent::TComponent(TComponent* owner)
{
    // Joining the owner happens while only the TComponent part exists: the name is still empty,
    // and virtual calls on this object made from here do not reach derived overrides.
    if (owner != nullptr)
        owner->InsertComponent(this);
}

void TComponent::BeforeDestruction()
{
    // An owner being deleted has already marked its components, so an override of Destroying is
    // not called a second time for them.
    if (!FComponentState.Contains(csDestroying))
        Destroying();
    RemoveFreeNotifications();
}

TComponent::~TComponent()
{
    // A component destroyed without `delete` (a member or a local) passes here only; the steps are
    // safe to repeat.
    Destroying();
    RemoveFreeNotifications();
    // Owned components go while this object is still in its owner's list. FOwner is null by the
    // last step when the owner itself is doing the freeing, because DestroyComponents detaches a
    // component before deleting it.
    DestroyComponents();
    if (FOwner != nullptr)
        FOwner->RemoveComponent(this);
}

void TComponent::Destroying()
{
    if (FComponentState.Contains(csDestroying))
        return;
    // The flag is set before descending and tested on entry, so a repeated call ends at once.
    FComponentState.Include(csDestroying);
    for (std::size_t i = 0; i < FComponents.size(); ++i)
        FComponents[i]->Destroying();
}

void TComponent::RemoveFreeNotifications()
{
    // The list is read afresh each time: a notified component may free others, which then leave the
    // list themselves.
    while (!FFreeNotifies.empty()) {
        TComponent* other = FFreeNotifies.back();
        FFreeNotifies.pop_back();
        // Both directions of the pairing are removed before the handler runs, so a handler that
        // frees the other component does not lead back to this one.
        other->RemoveNotification(this);
        other->Notification(this, opRemove);
    }
}

void TComponent::DestroyComponents()
{
    while (!FComponents.empty()) {
        TComponent* component = FComponents.back();
        // Detaching first clears FOwner, so the component's destructor does not call back into
        // RemoveComponent. It also shortens the list, which is what ends the loop.
        Remove(component);
        delete component;
    }
}

void TComponent::Insert(TComponent* component)
{
    FComponents.push_back(component);
    component->FOwner = this;
}

void TComponent::Remove(TComponent* component)
{
    auto it = std::find(FComponents.begin(), FComponents.end(), component);
    if (it != FComponents.end())
        FComponents.erase(it);
    component->FOwner = nullptr;
}

void TComponent::InsertComponent(TComponent* component)
{
    if (component == nullptr || component->FOwner == this)
        return;
    // The name is checked before anything changes: on a clash the exception leaves the component
    // with its former owner.
    ValidateRename(component, AnsiString(), component->FName);
    if (component->FOwner != nullptr)
        component->FOwner->RemoveComponent(component);
    Insert(component);
    if (FComponentState.Contains(csDesigning))
        component->SetDesigning(true);
    // Sent after the component has joined, so the broadcast reaches the newcomer too.
    Notification(component, opInsert);
}

void TComponent::RemoveComponent(TComponent* component)
{
    if (component == nullptr || component->FOwner != this)
        return;
    // Sent while the component is still in the list, so it hears of its own removal and handlers
    // can still find it through its owner.
    Notification(component, opRemove);
    Remove(component);
}

TComponent* TComponent::Components(int index) const
{
    if (index < 0 || index >= ComponentCount())
        throw EListError(WithNumber(SListIndexError, index));
    return FComponents[static_cast<std::size_t>(index)];
}

int TComponent::ComponentIndex() const
{
    if (FOwner == nullptr)
        return -1;
    const auto& siblings = FOwner->FComponents;
    auto it = std::find(siblings.begin(), siblings.end(), this);
    return it == siblings.end() ? -1 : static_cast<int>(it - siblings.begin());
}

void TComponent::SetComponentIndex(int value)
{
    if (FOwner == nullptr)
        return;
    auto& siblings = FOwner->FComponents;
    int current = ComponentIndex();
    // From here on the list holds at least this component, so the upper limit of the clamp is not
    // negative. With three siblings, a value of 10 becomes 2.
    if (current < 0)
        return;
    value = std::clamp(value, 0, static_cast<int>(siblings.size()) - 1);
    if (value == current)
        return;
    siblings.erase(siblings.begin() + current);
    siblings.insert(siblings.begin() + value, this);
}

TComponent* TComponent::FindComponent(const AnsiString& name) const
{
    // Any number of components may be unnamed, so an empty name matches none of them. Only
    // directly owned components are searched.
    if (name.empty())
        return nullptr;
    for (TComponent* component : FComponents)
        if (SameText(component->FName, name))
            return component;
    return nullptr;
}

void TComponent::SetName(const TComponentName& newName)
{
    // This comparison is exact, so a change of case only goes on: "edit1" to "Edit1" passes
    // ValidateRename, which treats the two as the same name, and is then stored.
    if (FName == newName)
        return;
    if (!newName.empty() && !IsValidIdent(newName))
        throw EComponentError("Component name \"" + newName + "\" is not a valid identifier");
    // The owner does the check because it holds the siblings. Without one, the component's own
    // ValidateRename gets a null component, which the base version accepts.
    if (FOwner != nullptr)
        FOwner->ValidateRename(this, FName, newName);
    else
        ValidateRename(nullptr, FName, newName);
    ChangeName(newName);
}

void TComponent::ValidateRename(TComponent* component, const AnsiString& curName, const AnsiString& newName)
{
    if (component == nullptr || newName.empty() || SameText(curName, newName))
        return;
    TComponent* existing = FindComponent(newName);
    if (existing != nullptr && existing != component)
        throw EComponentError("A component named " + newName + " already exists");
}

void TComponent::SetDesigning(bool value, bool setChildren)
{
    if (value)
        FComponentState.Include(csDesigning);
    else
        FComponentState.Exclude(csDesigning);
    if (setChildren)
        for (TComponent* component : FComponents)
            component->SetDesigning(value, true);
}

void TComponent::SetInline(bool value)
{
    if (value)
        FComponentState.Include(csInline);
    else
        FComponentState.Exclude(csInline);
}

void TComponent::SetDesignInstance(bool value)
{
    if (value)
        FComponentState.Include(csDesignInstance);
    else
        FComponentState.Exclude(csDesignInstance);
}

void TComponent::FreeNotification(TComponent* component)
{
    if (component == nullptr || component == this)
        return;
    if (std::find(FFreeNotifies.begin(), FFreeNotifies.end(), component) == FFreeNotifies.end()) {
        FFreeNotifies.push_back(component);
        // The call back makes the pairing mutual. It ends because each side adds its entry before
        // calling the other, so the third call finds the entry present.
        component->FreeNotification(this);
    }
    FComponentState.Include(csFreeNotification);
}

void TComponent::RemoveNotification(TComponent* component)
{
    auto it = std::find(FFreeNotifies.begin(), FFreeNotifies.end(), component);
    if (it != FFreeNotifies.end())
        FFreeNotifies.erase(it);
}

void TComponent::RemoveFreeNotification(TComponent* component)
{
    if (component == nullptr)
        return;
    RemoveNotification(component);
    component->RemoveNotification(this);
}

void TComponent::Notification(TComponent* component, TOperation operation)
{
    // Drops the pairing from both lists, so neither component keeps a pointer to the one that is
    // leaving.
    if (operation == opRemove && component != nullptr)
        RemoveFreeNotification(component);
    // Handlers may free components of this owner: the index is kept inside the shrinking list.
    int i = ComponentCount() - 1;
    while (i >= 0) {
        FComponents[static_cast<std::size_t>(i)]->Notification(component, operation);
        --i;
        // If five components shrink to two while index 4 is being told, i drops to 3 and is then
        // set to 1, the last one left.
        if (i >= ComponentCount())
            i = ComponentCount() - 1;
    }
}

void TComponent::GetChildren(const TGetChildProc&, TComponent*) {}

void TComponent::Loaded()
{
    FComponentState.Exclude(csLoading);
}

void TComponent::Updating()
{
    FComponentState.Include(csUpdating);
}

void TComponent::Updated()
{
    FComponentState.Exclude(csUpdating);
}

// ---------------------------------------------------------------------------------------------
// TCollection, TCollectionItem

TCollection::TCollection(TCollectionItemClass itemClass) : FItemClass(std::move(itemClass))
{
}

TCollection::~TCollection()
{
    // No Update calls while the collection goes away.
    FUpdateCount = 1;
    // The item's destructor calls RemoveItem, which takes it out of FItems; the loop depends on
    // that to end.
    while (!FItems.empty())
        delete FItems.back();
}

TCollectionItem* TCollection::Add()
{
    // An empty std::function would throw its own exception when called, so the missing item class
    // is reported here instead.
    if (!FItemClass)
        throw EInvalidOperation("Collection has no item class");
    TCollectionItem* item = FItemClass(this);
    // An item class whose constructor does not join the collection given to it.
    if (item != nullptr && item->FCollection != this)
        item->SetCollection(this);
    return item;
}

TCollectionItem* TCollection::Insert(int index)
{
    if (index < 0 || index > Count())
        throw EListError(WithNumber(SListIndexError, index));
    // The item is created at the end and then moved, so cnAdded is sent while it is still last.
    // The index is checked beforehand, so a bad one creates nothing.
    TCollectionItem* item = Add();
    item->SetIndex(index);
    return item;
}

void TCollection::Delete(int index)
{
    TCollectionItem* item = Items(index);
    // Announced while the item is complete. The delete that follows leads to RemoveItem, which
    // sends cnExtracting as well.
    Notify(item, cnDeleting);
    delete item;
}

void TCollection::Clear()
{
    if (FItems.empty())
        return;
    // Each deleted item calls Changed; the raised count holds these back until EndUpdate makes a
    // single Update call, also when an exception passes through.
    BeginUpdate();
    try {
        while (!FItems.empty())
            delete FItems.back();
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

TCollectionItem* TCollection::FindItemID(int id) const
{
    for (TCollectionItem* item : FItems)
        if (item->FID == id)
            return item;
    return nullptr;
}

TCollectionItem* TCollection::Items(int index) const
{
    if (index < 0 || index >= Count())
        throw EListError(WithNumber(SListIndexError, index));
    return FItems[static_cast<std::size_t>(index)];
}

void TCollection::SetItem(int index, TCollectionItem* value)
{
    Items(index)->Assign(value);
}

void TCollection::BeginUpdate()
{
    ++FUpdateCount;
}

void TCollection::EndUpdate()
{
    // A surplus call is ignored, so the count cannot go below zero.
    if (FUpdateCount == 0)
        return;
    --FUpdateCount;
    // Changed acts only when the count has reached zero, so of two nested pairs the inner
    // EndUpdate reports nothing and the outer one calls Update, even if nothing was changed.
    Changed();
}

void TCollection::Changed()
{
    if (FUpdateCount == 0)
        Update(nullptr);
}

void TCollection::Update(TCollectionItem*)
{
}

void TCollection::Notify(TCollectionItem*, TCollectionNotification)
{
}

void TCollection::Assign(TPersistent* source)
{
    auto* collection = dynamic_cast<TCollection*>(source);
    if (collection == nullptr) {
        TPersistent::Assign(source);
        return;
    }
    // Assigning a collection to itself must stop here, since Clear would free the very items to be
    // copied.
    if (collection == this)
        return;
    BeginUpdate();
    try {
        Clear();
        // The copies are new items with new IDs: FNextID goes on counting after Clear.
        for (TCollectionItem* item : collection->FItems)
            Add()->Assign(item);
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TCollection::InsertItem(TCollectionItem* item)
{
    FItems.push_back(item);
    // The back pointer and ID are set before Notify, so an override can use both. When the item
    // joins from its constructor, its derived part does not exist yet.
    item->FCollection = this;
    item->FID = FNextID++;
    Notify(item, cnAdded);
    Changed();
}

void TCollection::RemoveItem(TCollectionItem* item)
{
    // Sent while the item is still in the list and still knows its collection, so its index can be
    // read.
    Notify(item, cnExtracting);
    // From the back: items are mostly freed last first and looked up just after being added.
    auto it = std::find(FItems.rbegin(), FItems.rend(), item);
    // The base of a reverse iterator points one element further on, so it is advanced first: for B
    // in A B C, next gives A, whose base is B.
    if (it != FItems.rend())
        FItems.erase(std::next(it).base());
    item->FCollection = nullptr;
    Changed();
}

int TCollection::IndexOfItem(const TCollectionItem* item) const
{
    auto it = std::find(FItems.rbegin(), FItems.rend(), item);
    // For B in A B C the distance from the match to rend is 2, so the index is 1.
    return it == FItems.rend() ? -1 : static_cast<int>(FItems.rend() - it) - 1;
}

void TCollection::MoveItem(TCollectionItem* item, int newIndex)
{
    int current = IndexOfItem(item);
    if (current < 0 || current == newIndex)
        return;
    if (newIndex < 0 || newIndex >= Count())
        throw EListError(WithNumber(SListIndexError, newIndex));
    FItems.erase(FItems.begin() + current);
    FItems.insert(FItems.begin() + newIndex, item);
}

TCollectionItem::TCollectionItem(TCollection* collection)
{
    SetCollection(collection);
}

TCollectionItem::~TCollectionItem()
{
    // In a destructor this virtual call reaches the version of this class, not an override. An
    // item without a collection passes straight through.
    SetCollection(nullptr);
}

void TCollectionItem::SetCollection(TCollection* value)
{
    if (FCollection == value)
        return;
    // Leaves the old collection before joining the new one. RemoveItem and InsertItem set
    // FCollection, so it is not assigned here.
    if (FCollection != nullptr)
        FCollection->RemoveItem(this);
    if (value != nullptr)
        value->InsertItem(this);
}

int TCollectionItem::GetIndex() const
{
    return FCollection != nullptr ? FCollection->IndexOfItem(this) : -1;
}

void TCollectionItem::SetIndex(int value)
{
    if (FCollection == nullptr || value == GetIndex())
        return;
    FCollection->MoveItem(this, value);
    // The items between the old and new positions have shifted as well, so the change is reported
    // for all items.
    Changed(true);
}

AnsiString TCollectionItem::GetDisplayName() const
{
    return ClassName();
}

void TCollectionItem::SetDisplayName(const AnsiString&)
{
    // The name is not stored here; a derived class that keeps one overrides this.
    Changed(false);
}

void TCollectionItem::Changed(bool allItems)
{
    // Changes during an update are dropped here, because the outermost EndUpdate reports them with
    // Update(nullptr).
    if (FCollection == nullptr || FCollection->FUpdateCount != 0)
        return;
    FCollection->Update(allItems ? nullptr : this);
}

void BinToHex(const char* buffer, char* text, int bufSize)
{
    static const char digits[] = "0123456789ABCDEF";
    for (int i = 0; i < bufSize; ++i) {
        // char may be signed; without the cast a byte of 0x80 or more could give a negative table
        // index. 0xAF becomes "A" and "F". No terminating NUL is written.
        const auto b = static_cast<unsigned char>(buffer[i]);
        text[2 * i] = digits[b >> 4];
        text[2 * i + 1] = digits[b & 15];
    }
}

int HexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    // Letters count on from ten, so "b" gives 1 + 10 = 11.
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

int HexToBin(const char* text, char* buffer, int bufSize)
{
    int count = 0;
    // The second digit is looked at only after the first one is a digit: a text that ends early (at a
    // NUL) is never read past its end.
    while (count < bufSize) {
        const int high = HexDigitValue(text[2 * count]);
        if (high < 0)
            break;
        const int low = HexDigitValue(text[2 * count + 1]);
        if (low < 0)
            break;
        // "1F" gives 1 * 16 + 15 = 31. For "1F2" the second pair has only one digit, so the answer
        // is one byte and the lone "2" is not stored.
        buffer[count++] = static_cast<char>(high * 16 + low);
    }
    return count;
}
