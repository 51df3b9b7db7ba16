// The list view: columns, items and the view in its icon, list and report styles, painted with the canvas
// in the classic look.
#include "framework/controls/ComCtrls.h"
#include "framework/controls/ComCtrlsInternal.h"

#include "framework/controls/ActnList.h"
#include "framework/controls/Forms.h"
#include "framework/controls/StdActns.h"
#include "framework/core/SysUtils.h"
#include "framework/core/TextCodec.h"
#include "framework/graphics/Gdi.h"
#include "framework/system/Timers.h"

#include <algorithm>
#include <cmath>

using namespace ComCtrlsInternal;

// --- TListColumn, TListColumns ----------------------------------------------------------------------------

TListColumn::TListColumn(TCollection* collection) : TCollectionItem(collection) {}

// The fields are copied directly and Changed runs once at the end, so a copy causes one
// notification instead of one for each setter. A source of another type goes to the inherited
// Assign.
void TListColumn::Assign(TPersistent* source)
{
    if (auto* other = dynamic_cast<TListColumn*>(source)) {
        FCaption = other->FCaption;
        FWidth = other->FWidth;
        FAlignment = other->FAlignment;
        Changed(false);
        return;
    }
    TCollectionItem::Assign(source);
}

void TListColumn::SetCaption(const AnsiString& value)
{
    if (value == FCaption)
        return;
    FCaption = value;
    Changed(false);
}

void TListColumn::SetWidth(int value)
{
    // The clamp comes before the comparison, so -5 on a column already 0 wide counts as no change.
    value = std::max(0, value);
    if (value == FWidth)
        return;
    FWidth = value;
    Changed(false);
}

void TListColumn::SetAlignment(TAlignment value)
{
    if (value == FAlignment)
        return;
    FAlignment = value;
    Changed(false);
}

TListColumns::TListColumns(TListView* owner, TCollectionItemClass itemClass) : TCollection(std::move(itemClass)), FOwner(owner) {}

TPersistent* TListColumns::GetOwner() const { return FOwner; }

// A changed column repaints the whole view. The scroll position needs no check here, because
// column widths play no part in row heights or in the number of rows.
void TListColumns::Update(TCollectionItem*) { FOwner->Invalidate(); }

// --- TListItem, TListItems ----------------------------------------------------------------------------------

TListItem::TListItem(TListItems* owner) : FOwner(owner), FSubItems(std::make_unique<TStringList>())
{
    // Edits of the sub-item strings go through the list's Changed, as the setters below do, so
    // BeginUpdate and a running fetch hold them back too.
    FSubItems->OnChange = [this](TObject*) { FOwner->Changed(); };
}

// The handler is detached first, so nothing the string list does while it is destroyed can reach
// FOwner.
TListItem::~TListItem() { FSubItems->OnChange = nullptr; }

TListView* TListItem::GetListView() const { return FOwner->GetOwnerView(); }

TPersistent* TListItem::GetOwner() const { return FOwner; }

void TListItem::SetCaption(const AnsiString& value)
{
    if (value == FCaption)
        return;
    FCaption = value;
    FOwner->Changed();
}

void TListItem::SetImageIndex(int value)
{
    if (value == FImageIndex)
        return;
    FImageIndex = value;
    FOwner->Changed();
}

// An FVirtualIndex of 0 or more marks the scratch item of an owner-data list. That object is
// refilled for other indexes, so its selection is looked up in the view's set by index and
// FSelected is not used.
bool TListItem::GetSelected() const { return FVirtualIndex >= 0 ? GetListView()->SelectedAt(FVirtualIndex) : FSelected; }

void TListItem::SetIndent(int value)
{
    if (value == FIndent)
        return;
    FIndent = value;
    FOwner->Changed();
}

void TListItem::SetStateIndex(int value)
{
    if (value == FStateIndex)
        return;
    FStateIndex = value;
    FOwner->Changed();
}

void TListItem::SetOverlayIndex(int value)
{
    if (value == FOverlayIndex)
        return;
    FOverlayIndex = value;
    FOwner->Changed();
}

// Changes the selection and reports it through ItemSelectionChanged. Setting the current state
// again does nothing, so handlers hear of real changes only. The focus index is left to the
// caller.
void TListItem::SetSelected(bool value)
{
    if (value == GetSelected())
        return;
    TListView* view = GetListView();
    if (FVirtualIndex >= 0) {
        // The index is copied because the scratch item may be refilled for another index once
        // handlers run.
        const int index = FVirtualIndex;
        // With single selection, SelectRange over one index both selects it and deselects the
        // rest, reporting each change.
        if (value && !view->FMultiSelect) {
            view->SelectRange(index, index);
            return;
        }
        if (value)
            view->FVirtualSelection.insert(index);
        else
            view->FVirtualSelection.erase(index);
        view->ItemSelectionChanged(this);
        return;
    }
    // With single selection the others are deselected and reported before this item is selected,
    // so a handler does not see two selected items.
    if (value && !view->FMultiSelect)
        for (const auto& other : FOwner->FItems)
            if (other.get() != this && other->FSelected) {
                other->FSelected = false;
                view->ItemSelectionChanged(other.get());
            }
    FSelected = value;
    view->ItemSelectionChanged(this);
}

// A linear search for ordinary items, so avoid calling it for each item in a loop. It gives -1 for
// an item that is not in the list.
int TListItem::GetIndex() const { return FOwner->IndexOf(this); }

// An ordinary item is destroyed inside this call, so the caller must not touch it afterwards. The
// scratch item of an owner-data list stays alive and only the count and selection change.
void TListItem::Delete() { FOwner->Delete(GetIndex()); }

TListItems::TListItems(TListView* owner) : FOwner(owner) {}

TListItems::~TListItems() = default;

TListItem* TListItems::Add() { return Insert(GetCount()); }

TListItem* TListItems::Insert(int index)
{
    // FVirtualCount doubles as the mode mark: 0 or more means an owner-data list, -1 means that
    // the items live in FItems. Add comes through here as well and throws in the same way.
    if (FVirtualCount >= 0)
        throw EListError("An owner-data list holds no items of its own");
    // An index equal to the count is allowed and appends.
    if (index < 0 || index > GetCount())
        throw EListError(Format("List index out of bounds (%d)", {index}));
    FItems.insert(FItems.begin() + index, FOwner->CreateListItem(this));
    Changed();
    // The vector holds pointers, so the returned item keeps its address when later insertions move
    // the vector's storage.
    return FItems[index].get();
}

void TListItems::Delete(int index)
{
    if (index < 0 || index >= GetCount())
        throw EListError(Format("List index out of bounds (%d)", {index}));
    if (FVirtualCount >= 0) {
        // The owner's item index goes: the selection above it moves down by one.
        std::set<int> selection;
        // The set is rebuilt because its keys cannot be altered in place. Deleting index 5 from
        // the selection {2, 5, 7} leaves {2, 6}.
        for (int selected : FOwner->FVirtualSelection)
            if (selected != index)
                selection.insert(selected > index ? selected - 1 : selected);
        FOwner->FVirtualSelection = std::move(selection);
        --FVirtualCount;
        // When the last remaining item goes, the count is 0 and the focus becomes -1, which means
        // no focused item.
        if (FOwner->FFocusIndex >= FVirtualCount)
            FOwner->FFocusIndex = FVirtualCount - 1;
        FOwner->DropIndexGone(index);
        Changed();
        return;
    }
    FOwner->DropIndexGone(index);
    // The item is moved out of the vector before its slot is erased, so it is still alive for
    // OnSelectItem below. By then the list no longer contains it, and its GetIndex gives -1.
    std::unique_ptr<TListItem> item = std::move(FItems[index]);
    FItems.erase(FItems.begin() + index);
    if (FOwner->FFocusIndex >= GetCount())
        FOwner->FFocusIndex = GetCount() - 1;
    // A selected item reports its deselection as it leaves. While the view is being destroyed no
    // event is sent.
    if (item->FSelected && !FOwner->FDestroying) {
        item->FSelected = false;
        if (FOwner->OnSelectItem)
            FOwner->OnSelectItem(FOwner, item.get(), false);
    }
    Changed();
}

// An owner-data list just drops its count to 0. Otherwise the items go through Delete one by one,
// so selected ones still report their deselection, and the update count turns the many changes
// into one repaint.
void TListItems::Clear()
{
    if (FVirtualCount >= 0) {
        SetCount(0);
        return;
    }
    BeginUpdate();
    // Deleting from the end means that no remaining items have to be moved.
    while (!FItems.empty())
        Delete(GetCount() - 1);
    EndUpdate();
}

// An ordinary list returns the stored item. An owner-data list refills one shared scratch item on
// each call, so a pointer from an earlier call then describes the new index. Callers that need the
// old position must copy its index first.
TListItem* TListItems::GetItem(int index) const
{
    if (index < 0 || index >= GetCount())
        throw EListError(Format("List index out of bounds (%d)", {index}));
    if (FVirtualCount < 0)
        return FItems[index].get();
    auto* self = const_cast<TListItems*>(this);
    if (!FScratch)
        FScratch = FOwner->CreateListItem(self);
    TListItem* item = FScratch.get();
    // The fetch fills a cleared item; what it sets is not a change of the list to repaint for.
    FFetching = true;
    try {
        // The item is reset before the fetch, so a field the handler leaves alone shows a default
        // and not the value of the previously fetched index.
        item->FCaption.clear();
        item->FSubItems->Clear();
        item->FData = nullptr;
        item->FImageIndex = -1;
        item->FIndent = 0;
        item->FStateIndex = -1;
        item->FOverlayIndex = -1;
        // Set before the fetch, so the handler can ask the item for its index and learn which row
        // is wanted.
        item->FVirtualIndex = index;
        FOwner->OwnerDataFetch(item, TItemRequest{irText, irImage, irParam, irState, irIndent});
    } catch (...) {
        // The flag must be cleared on a failed fetch too. Left set, it would make Changed ignore
        // later changes of the list.
        FFetching = false;
        throw;
    }
    FFetching = false;
    return item;
}

// Works for owner-data lists only; an ordinary list ignores it. A negative count is taken as 0.
void TListItems::SetCount(int value)
{
    if (FVirtualCount < 0)
        return;
    value = std::max(0, value);
    if (value == FVirtualCount)
        return;
    FVirtualCount = value;
    auto& selection = FOwner->FVirtualSelection;
    // The set is ordered, so the indexes past the new end form its tail: with {1, 4, 9} and a
    // count of 5, {1, 4} remains. The dropped indexes are not reported to OnSelectItem.
    selection.erase(selection.lower_bound(value), selection.end());
    if (FOwner->FFocusIndex >= value)
        FOwner->FFocusIndex = value - 1;
    if (FOwner->FDropIndex >= value)
        FOwner->FDropIndex = -1;
    Changed();
}

int TListItems::IndexOf(const TListItem* item) const
{
    // The scratch item is the one object an owner-data list can recognise, and its index is that
    // of the latest fetch.
    if (FVirtualCount >= 0)
        return item && item == FScratch.get() ? item->FVirtualIndex : -1;
    for (int i = 0; i < GetCount(); ++i)
        if (FItems[i].get() == item)
            return i;
    return -1;
}

// Calls nest: while the count is above zero Changed does nothing, and the EndUpdate that brings it
// back to zero does the postponed work.
void TListItems::BeginUpdate() { ++FUpdateCount; }

void TListItems::EndUpdate()
{
    // An EndUpdate without a matching BeginUpdate is ignored, so the count cannot go below zero.
    if (FUpdateCount > 0 && --FUpdateCount == 0)
        Changed();
}

void TListItems::Changed()
{
    if (FUpdateCount > 0 || FFetching || FOwner->FDestroying)
        return;
    // Setting the top index to its own value looks redundant but clamps it again, since the list
    // may have become too short for the old scroll position.
    FOwner->SetTopIndex(FOwner->FTopIndex);
    FOwner->Invalidate();
}

// --- TListView --------------------------------------------------------------------------------------------

TListView::TListView(TComponent* owner)
    : TCustomControl(owner), FColumns(std::make_unique<TListColumns>(this)), FItems(std::make_unique<TListItems>(this))
{
    // Paint fills the whole client area itself, which is what csOpaque promises.
    SetControlStyle(GetControlStyle() + csOpaque + csDoubleClicks);
    SetColor(clWindow);
    SetTabStop(true);
    SetBounds(0, 0, 250, 150);
}

TListView::~TListView()
{
    // Set before the items go, so that Changed and Delete neither repaint nor call handlers on a
    // view that is half destroyed.
    FDestroying = true;
    FItems.reset();
}

void TListView::SetViewStyle(TViewStyle value)
{
    if (value == FViewStyle)
        return;
    FViewStyle = value;
    // Icon view needs a top index that is a multiple of its column count, and the number of
    // visible rows differs between styles, so the old position is not carried over.
    FTopIndex = 0;
    Invalidate();
}

// With several items selected this is the one with the lowest index. For an owner-data list that
// is the first key of the ordered set, and it is fetched into the scratch item.
TListItem* TListView::GetSelected() const
{
    if (FOwnerData)
        return FVirtualSelection.empty() ? nullptr : FItems->GetItem(*FVirtualSelection.begin());
    for (int i = 0; i < FItems->GetCount(); ++i)
        if (FItems->GetItem(i)->FSelected)
            return FItems->GetItem(i);
    return nullptr;
}

TListItem* TListView::GetTopItem() const
{
    return FTopIndex < FItems->GetCount() ? FItems->GetItem(FTopIndex) : nullptr;
}

TListItem* TListView::GetItemFocused() const
{
    return FFocusIndex >= 0 && FFocusIndex < FItems->GetCount() ? FItems->GetItem(FFocusIndex) : nullptr;
}

// Moves the focus index without touching the selection or calling a handler. Null, or an item not
// in the list, clears the focus.
void TListView::SetItemFocused(TListItem* item)
{
    const int index = item ? item->GetIndex() : -1;
    if (index == FFocusIndex)
        return;
    FFocusIndex = index;
    Invalidate();
}

TListItem* TListView::GetDropTarget() const
{
    return FDropIndex >= 0 && FDropIndex < FItems->GetCount() ? FItems->GetItem(FDropIndex) : nullptr;
}

// The drop target is kept as an index. Paint highlights that row like a selected one, but it does
// not join the selection.
void TListView::SetDropTarget(TListItem* item)
{
    const int index = item ? item->GetIndex() : -1;
    if (index == FDropIndex)
        return;
    FDropIndex = index;
    Invalidate();
}

// Keeps the drop target on the same item when another is deleted. With the target at 4, deleting 2
// moves it to 3, deleting 4 clears it and deleting 6 leaves it.
void TListView::DropIndexGone(int index)
{
    if (FDropIndex == index)
        FDropIndex = -1;
    else if (FDropIndex > index)
        --FDropIndex;
}

// Makes item the whole selection and moves the focus to it; null clears the selection and leaves
// the focus where it was.
void TListView::SetSelected(TListItem* item)
{
    if (FOwnerData) {
        // The index is read before SelectRange, whose fetches may refill the scratch item that
        // item points to.
        const int index = item ? item->GetIndex() : -1;
        if (index < 0) {
            // An empty range deselects everything: each selected index is below 1 or above 0, and
            // the loop that adds indexes has none to visit.
            SelectRange(1, 0);
            return;
        }
        SelectRange(index, index);
        FFocusIndex = index;
        return;
    }
    for (int i = 0; i < FItems->GetCount(); ++i) {
        TListItem* other = FItems->GetItem(i);
        if (other != item && other->FSelected) {
            other->FSelected = false;
            ItemSelectionChanged(other);
        }
    }
    if (item) {
        item->SetSelected(true);
        FFocusIndex = item->GetIndex();
    }
}

int TListView::GetItemIndex() const
{
    const TListItem* item = GetSelected();
    return item ? item->GetIndex() : -1;
}

// An index out of range, such as -1, clears the selection instead of throwing.
void TListView::SetItemIndex(int value)
{
    SetSelected(value >= 0 && value < FItems->GetCount() ? FItems->GetItem(value) : nullptr);
}

int TListView::GetSelCount() const
{
    if (FOwnerData)
        return static_cast<int>(FVirtualSelection.size());
    int count = 0;
    for (int i = 0; i < FItems->GetCount(); ++i)
        count += FItems->GetItem(i)->FSelected ? 1 : 0;
    return count;
}

void TListView::SetMultiSelect(bool value)
{
    if (value == FMultiSelect)
        return;
    FMultiSelect = value;
    // Leaving multiple selection keeps the selected item with the lowest index and deselects the
    // others, each of them reported.
    if (!value)
        SetSelected(GetSelected());
}

void TListView::SetRowSelect(bool value)
{
    if (value == FRowSelect)
        return;
    FRowSelect = value;
    Invalidate();
}

void TListView::SetGridLines(bool value)
{
    if (value == FGridLines)
        return;
    FGridLines = value;
    Invalidate();
}

void TListView::SetShowColumnHeaders(bool value)
{
    if (value == FShowColumnHeaders)
        return;
    FShowColumnHeaders = value;
    Invalidate();
}

void TListView::SetSmallImages(TCustomImageList* value)
{
    if (value == FSmallImages)
        return;
    // The old list is unsubscribed before the new one is stored. The subscription is what brings
    // the removal of an image list to Notification, which then clears the pointer.
    if (FSmallImages)
        FSmallImages->RemoveFreeNotification(this);
    FSmallImages = value;
    if (FSmallImages)
        FSmallImages->FreeNotification(this);
    Invalidate();
}

void TListView::SetLargeImages(TCustomImageList* value)
{
    if (value == FLargeImages)
        return;
    if (FLargeImages)
        FLargeImages->RemoveFreeNotification(this);
    FLargeImages = value;
    if (FLargeImages)
        FLargeImages->FreeNotification(this);
    Invalidate();
}

void TListView::Notification(TComponent* component, TOperation operation)
{
    TCustomControl::Notification(component, operation);
    if (operation != opRemove)
        return;
    // These are separate tests, without else, because one image list may serve in more than one
    // role.
    if (component == FSmallImages)
        FSmallImages = nullptr;
    if (component == FLargeImages)
        FLargeImages = nullptr;
    if (component == FStateImages)
        FStateImages = nullptr;
}

void TListView::SetStateImages(TCustomImageList* value)
{
    if (value == FStateImages)
        return;
    if (FStateImages)
        FStateImages->RemoveFreeNotification(this);
    FStateImages = value;
    if (FStateImages)
        FStateImages->FreeNotification(this);
    Invalidate();
}

void TListView::SetOwnerData(bool value)
{
    if (value == FOwnerData)
        return;
    // Clear must run before the mode changes, because it follows the old FVirtualCount to decide
    // whether there are real items to delete.
    FItems->Clear();
    FOwnerData = value;
    // FOwnerData and FVirtualCount have to change together: the view tests the first and the item
    // list tests the second.
    FItems->FVirtualCount = value ? 0 : -1;
    FItems->FScratch.reset();
    FVirtualSelection.clear();
    FFocusIndex = -1;
    FDropIndex = -1;
    FTopIndex = 0;
    Invalidate();
}

// Reads the state without fetching, so it is cheap for an owner-data list and accepts an index out
// of range.
bool TListView::SelectedAt(int index) const
{
    if (FOwnerData)
        return FVirtualSelection.count(index) > 0;
    return index >= 0 && index < FItems->GetCount() && FItems->FItems[index]->FSelected;
}

// Makes the selection exactly the indexes from..to, both included. The focus index is not moved,
// which lets MouseDown use it as the fixed end of a Shift selection.
void TListView::SelectRange(int from, int to)
{
    if (!FOwnerData) {
        // An item is flipped only where its state differs from the wanted one, so unchanged items
        // cause no event.
        for (int i = 0; i < FItems->GetCount(); ++i)
            if (SelectedAt(i) != (i >= from && i <= to)) {
                TListItem* item = FItems->GetItem(i);
                item->FSelected = !item->FSelected;
                ItemSelectionChanged(item);
            }
        return;
    }
    // Only the indexes whose state changes are fetched and told, so a range over a large list costs
    // what it changes.
    std::vector<int> changed;
    // The differences are collected first because the loop below alters the set. With {1, 2, 3}
    // selected and the range 3..5, changed becomes 1, 2, 4, 5, and 3 is left alone.
    for (int selected : FVirtualSelection)
        if (selected < from || selected > to)
            changed.push_back(selected);
    for (int i = from; i <= to; ++i)
        if (!FVirtualSelection.count(i))
            changed.push_back(i);
    for (int index : changed) {
        if (FVirtualSelection.count(index))
            FVirtualSelection.erase(index);
        else
            FVirtualSelection.insert(index);
        ItemSelectionChanged(FItems->GetItem(index));
    }
}

// The request flags are not used: OnData is expected to fill whatever it can. Without a handler
// the item keeps the blank values that GetItem gave it.
bool TListView::OwnerDataFetch(TListItem* item, TItemRequest)
{
    if (!OnData)
        return false;
    OnData(this, item);
    return true;
}

int TListView::OwnerDataFind(TItemFind find, const WideString& findString, const TPoint& findPosition, void* findData, int startIndex,
                             TSearchDirection direction, bool wrap)
{
    int index = -1;
    if (OnDataFind)
        OnDataFind(this, find, WideToAnsi(findString), findPosition, findData, startIndex, direction, wrap, index);
    return index;
}

// Finds an item by its caption, ignoring case, and gives its index or -1. The search starts at
// startIndex if inclusive, otherwise just after it, and with wrap goes on from the first item. An
// empty value with partial matches the first item tried.
int TListView::FindCaptionIndex(int startIndex, const WideString& value, bool partial, bool inclusive, bool wrap)
{
    const int count = FItems->GetCount();
    if (count == 0)
        return -1;
    // The start comes from the caller: past it, at INT_MAX, is past every item, not a wrap to INT_MIN.
    int first = static_cast<int>(std::clamp<long long>(inclusive ? startIndex : static_cast<long long>(startIndex) + 1, 0, count));
    if (FOwnerData) {
        if (first >= count) {
            if (!wrap)
                return -1;
            first = 0;
        }
        // An owner-data list has no captions to scan, so its owner is asked. An answer outside the
        // list counts as not found.
        const int found = OwnerDataFind(partial ? ifPartialString : ifExactString, value, TPoint(), nullptr, first, sdAll, wrap);
        return found >= 0 && found < count ? found : -1;
    }
    const WideString wanted = WideUpperCase(value);
    const auto matches = [&](int index) {
        const WideString caption = WideUpperCase(ItemDisplayText(FItems->GetItem(index), 0));
        return partial ? caption.size() >= wanted.size() && caption.compare(0, wanted.size(), wanted) == 0 : caption == wanted;
    };
    for (int i = first; i < count; ++i)
        if (matches(i))
            return i;
    if (wrap)
        for (int i = 0; i < std::min(first, count); ++i)
            if (matches(i))
                return i;
    return -1;
}

std::unique_ptr<TControlActionLink> TListView::CreateActionLink() { return std::make_unique<TListViewActionLink>(this); }

std::unique_ptr<TControlActionLink> TToolButton::CreateActionLink() { return std::make_unique<TToolButtonActionLink>(this); }

AnsiString TListView::GetSearchString() const { return WideToAnsi(FSearchText); }

// Typing selects an item by the start of its caption. Keys typed less than a second apart build up
// one search text; a longer pause starts a new one.
void TListView::KeyPress(WideChar& key)
{
    TCustomControl::KeyPress(key);
    if (key < 32 || FItems->GetCount() == 0)
        return;
    // The tick counter wraps; the unsigned difference still measures the pause.
    const DWORD now = static_cast<DWORD>(TimerClockMs());
    // For example, from 0xFFFFFF00 to 0x00000100 the difference is 0x200, which is 512 ms, so the
    // text is kept.
    if (static_cast<DWORD>(now - FSearchTick) >= 1000)
        FSearchText.clear();
    FSearchTick = now;
    FSearchText += key;
    const int current = FFocusIndex >= 0 ? FFocusIndex : GetItemIndex();
    const WideString first = WideUpperCase(FSearchText.substr(0, 1));
    bool stepping = true;
    // Repeating one letter steps through the items that start with it: "bbb" looks for "b" after
    // the current item. A mixed text such as "be" is searched from the current item itself, which
    // stays selected while it still matches.
    for (size_t i = 1; i < FSearchText.size() && stepping; ++i)
        stepping = WideUpperCase(FSearchText.substr(i, 1)) == first;
    const int index = stepping ? FindCaptionIndex(current, FSearchText.substr(0, 1), true, false, true)
                               : FindCaptionIndex(std::max(0, current), FSearchText, true, true, true);
    // The character is consumed even when no item matches.
    key = 0;
    if (index < 0)
        return;
    SetSelected(FItems->GetItem(index));
    FFocusIndex = index;
    MakeVisible(index);
}

// The result is above zero for any font or image list, so VisibleRows can divide by it. A font
// height of -11 gives a text height of 15: rows of 17 in list and report style, and 32 + 15 + 6 =
// 53 for icons without a large image list.
int TListView::RowHeight() const
{
    const int text = std::abs(GetFont()->GetHeight()) + 4;
    if (FViewStyle == vsIcon)
        return (FLargeImages ? FLargeImages->GetHeight() : 32) + text + 6;
    return std::max(text + 2, FSmallImages ? FSmallImages->GetHeight() + 1 : 0);
}

int TListView::HeaderHeight() const { return FViewStyle == vsReport && FShowColumnHeaders ? std::abs(GetFont()->GetHeight()) + 8 : 0; }

// Counts whole rows and leaves out a cut-off last one, so MakeVisible brings a row fully into
// view. The minimum of 1 also covers a client area lower than the header.
int TListView::VisibleRows() const { return std::max(1, (GetClientHeight() - HeaderHeight()) / RowHeight()); }

// Each icon cell is at least 75 pixels wide if the client area allows it: a width of 250 gives 3
// columns, which ItemRect then stretches to 83 each.
int TListView::IconColumns() const { return FViewStyle == vsIcon ? std::max(1, GetClientWidth() / 75) : 1; }

void TListView::SetTopIndex(int value)
{
    // The first shown row (for vsIcon: the first shown row of icons, as an item index).
    const int columns = IconColumns();
    const int rows = (FItems ? FItems->GetCount() : 0) + columns - 1;
    // Rounding up counts a partly filled last row. With 10 items in 3 columns, rows is 12, so
    // there are 4 rows; if 2 are visible, the last top is item 6.
    const int lastTop = std::max(0, (rows / columns - VisibleRows()) * columns);
    // The value is first brought back to the start of its row and then clamped, so 7 becomes 6
    // with 3 columns.
    value = std::clamp(value - value % columns, 0, lastTop);
    if (value == FTopIndex)
        return;
    FTopIndex = value;
    Invalidate();
}

// Scrolls by as little as needed. In one column with 5 visible rows and the top at 0, index 7 sets
// the top to 3, so that rows 3 to 7 show.
void TListView::MakeVisible(int index)
{
    const int columns = IconColumns();
    const int rowStart = index - index % columns;
    if (rowStart < FTopIndex)
        SetTopIndex(rowStart);
    else if (rowStart >= FTopIndex + VisibleRows() * columns)
        SetTopIndex(rowStart - (VisibleRows() - 1) * columns);
}

TRect TListView::ItemRect(int index) const
{
    if (index < 0 || index >= FItems->GetCount())
        return TRect();
    const int columns = IconColumns();
    // Division rounds towards zero, so rows above the top need a correction. With 3 columns and
    // the top at 3, index 1 gives -2 / 3 = 0 with a remainder, which becomes row -1.
    const int row = (index - FTopIndex) / columns - ((index - FTopIndex) < 0 && (index - FTopIndex) % columns ? 1 : 0);
    const int top = HeaderHeight() + row * RowHeight();
    if (FViewStyle == vsIcon) {
        const int width = GetClientWidth() / columns;
        const int left = (index % columns) * width;
        return TRect(left, top, left + width, top + RowHeight());
    }
    int width = GetClientWidth();
    // Without row select a report row is only as wide as its first column, so GetItemAt finds no
    // item under the other columns.
    if (FViewStyle == vsReport && !FRowSelect && FColumns->Count() > 0)
        width = FColumns->GetItem(0)->GetWidth();
    return TRect(0, top, width, top + RowHeight());
}

// Compares positions by index and fetches just the item that is hit, so the search is cheap for an
// owner-data list too.
TListItem* TListView::GetItemAt(int x, int y) const
{
    if (y < HeaderHeight())
        return nullptr;
    for (int i = FTopIndex; i < FItems->GetCount(); ++i) {
        const TRect rect = ItemRect(i);
        if (rect.Top > GetClientHeight())
            break;
        if (x >= rect.Left && x < rect.Right && y >= rect.Top && y < rect.Bottom)
            return FItems->GetItem(i);
    }
    return nullptr;
}

// A column of width 0 cannot be hit: with widths 50, 0 and 100, x = 50 belongs to column 2.
int TListView::ColumnAtPos(int x) const
{
    if (FViewStyle != vsReport)
        return -1;
    int left = 0;
    for (int i = 0; i < FColumns->Count(); ++i) {
        const int width = FColumns->GetItem(i)->GetWidth();
        if (x >= left && x < left + width)
            return i;
        left += width;
    }
    return -1;
}

// Callers change the state before calling this, because OnSelectItem is told the item's new state.
// OnChange follows and carries no item.
void TListView::ItemSelectionChanged(TListItem* item)
{
    Invalidate();
    if (OnSelectItem)
        OnSelectItem(this, item, item->GetSelected());
    if (OnChange)
        OnChange(this);
}

void TListView::AlphaSort()
{
    if (FOwnerData)
        return;
    auto& items = FItems->FItems;
    // The stable sort keeps items that compare equal in their present order. An OnCompare handler
    // replaces CompareItems and must order the items consistently, as the sort relies on it.
    std::stable_sort(items.begin(), items.end(), [this](const auto& a, const auto& b) {
        int compare = 0;
        if (OnCompare)
            OnCompare(this, a.get(), b.get(), 0, compare);
        else
            compare = CompareItems(a.get(), b.get());
        return compare < 0;
    });
    Invalidate();
}

// Both inserted items and the scratch item are made here, so an item class chosen by
// OnCreateItemClass applies to ordinary and owner-data lists alike.
std::unique_ptr<TListItem> TListView::CreateListItem(TListItems* owner)
{
    TListItemClass itemClass = ListItemClass<TListItem>();
    if (OnCreateItemClass)
        OnCreateItemClass(this, itemClass);
    return itemClass(owner);
}

// Column 0 is the caption and column n is sub-item n - 1. A column for which the item has no
// sub-item gives an empty text.
WideString TListView::ItemDisplayText(TListItem* item, int column)
{
    if (column == 0)
        return AnsiToWide(item->FCaption);
    return column - 1 < item->FSubItems->GetCount() ? AnsiToWide(item->FSubItems->Get(column - 1)) : WideString();
}

WideString TListView::ColumnDisplayText(TListColumn* column) { return AnsiToWide(column->GetCaption()); }

int TListView::CompareItems(TListItem* item1, TListItem* item2) { return AnsiCompareText(item1->FCaption, item2->FCaption); }

// The old columns are destroyed here, so pointers to them must not be kept.
void TListView::ReplaceColumns(std::unique_ptr<TListColumns> columns)
{
    FColumns = std::move(columns);
    Invalidate();
}

void TListView::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    TCustomControl::MouseDown(button, shift, x, y);
    if (CanFocus())
        SetFocus();
    // A click in the header does not reach the items; the selection stays as it is whether or not
    // a column is hit.
    if (y < HeaderHeight()) {
        const int column = ColumnAtPos(x);
        if (column >= 0 && button == mbLeft && OnColumnClick)
            OnColumnClick(this, FColumns->GetItem(column));
        return;
    }
    TListItem* item = GetItemAt(x, y);
    if (button != mbLeft && item && item->GetSelected())
        return;   // a right click on the selection keeps it for the context menu
    // Ctrl toggles the clicked item and leaves the others selected. Ctrl on empty space changes
    // nothing, while a plain click there clears the selection at the end of this method.
    if (FMultiSelect && shift.Contains(ssCtrl)) {
        if (item) {
            // Read before the selection changes, because handlers may cause the scratch item to be
            // refilled.
            const int index = item->GetIndex();
            item->SetSelected(!item->GetSelected());
            FFocusIndex = index;
        }
        return;
    }
    if (FMultiSelect && shift.Contains(ssShift) && item && FFocusIndex >= 0) {
        // The focus stays at the fixed end: with the focus at 2, Shift on 5 selects 2 to 5, and a
        // further Shift on 1 selects 1 to 2.
        const int from = std::min(FFocusIndex, item->GetIndex()), to = std::max(FFocusIndex, item->GetIndex());
        SelectRange(from, to);
        return;
    }
    SetSelected(item);
}

void TListView::KeyDown(Word& key, TShiftState shift)
{
    TCustomControl::KeyDown(key, shift);
    const int count = FItems->GetCount();
    if (count == 0)
        return;
    const int columns = IconColumns();
    // Without a focused item the movement starts from the selected one. If there is none either,
    // this is -1, and the up and down keys go to the first item.
    const int current = FFocusIndex >= 0 ? FFocusIndex : GetItemIndex();
    int next = current;
    switch (key) {
    case VK_UP: next = current < 0 ? 0 : current - columns; break;
    case VK_DOWN: next = current < 0 ? 0 : current + columns; break;
    // Outside icon view the left and right keys do nothing here, and returning early leaves the
    // key unconsumed.
    case VK_LEFT: if (FViewStyle == vsIcon) next = current - 1; else return; break;
    case VK_RIGHT: if (FViewStyle == vsIcon) next = current + 1; else return; break;
    // A page is one row less than is visible, so one row of the old page stays in view.
    case VK_PRIOR: next = current - (VisibleRows() - 1) * columns; break;
    case VK_NEXT: next = current + (VisibleRows() - 1) * columns; break;
    case VK_HOME: next = 0; break;
    case VK_END: next = count - 1; break;
    default: return;
    }
    // A step past either end stops at the first or last item: with 10 items in 3 columns, moving
    // down from 8 gives 11, which becomes 9.
    next = std::clamp(next, 0, count - 1);
    SetSelected(FItems->GetItem(next));
    MakeVisible(next);
    key = 0;
}

bool TListView::DoMouseWheel(TShiftState shift, int wheelDelta, TPoint mousePos)
{
    if (TCustomControl::DoMouseWheel(shift, wheelDelta, mousePos))
        return true;
    // A notch of the wheel is 120 and scrolls three rows. In icon view a row is IconColumns items,
    // so with 3 columns one notch moves the top index by 9.
    SetTopIndex(FTopIndex - (wheelDelta / 120) * 3 * IconColumns());
    return true;
}

void TListView::WMGetDlgCode(TMessage& message)
{
    TCustomControl::WMGetDlgCode(message);
    // Without this flag a dialog would use the arrow keys to move between controls and KeyDown
    // would not get them.
    message.Result |= DLGC_WANTARROWS;
}

void TListView::Paint()
{
    TCanvas* canvas = GetCanvas();
    const TRect client = GetClientRect();
    Fill(canvas, client, GetColor());
    // Set before anything is drawn, because the text measurements below use the canvas font.
    canvas->GetFont()->Assign(GetFont());
    const auto text = [&](const TRect& cell, const WideString& value, TAlignment alignment, bool selected) {
        canvas->GetFont()->SetColor(selected ? clHighlightText : GetFont()->GetColor());
        // A clear brush keeps the text from painting over the highlight or header fill beneath it.
        canvas->GetBrush()->SetStyle(bsClear);
        const int width = canvas->TextWidth(value);
        int x = cell.Left + 2;
        if (alignment == taRightJustify)
            x = cell.Right - 2 - width;
        else if (alignment == taCenter)
            x = (cell.Left + cell.Right - width) / 2;
        canvas->TextRect(cell, x, cell.Top + (cell.Height() - canvas->TextHeight(value)) / 2, value);
    };
    const int headerHeight = HeaderHeight();
    if (headerHeight > 0) {
        int left = 0;
        for (int c = 0; c < FColumns->Count(); ++c) {
            TListColumn* column = FColumns->GetItem(c);
            const TRect cell(left, 0, left + column->GetWidth(), headerHeight);
            Fill(canvas, cell, clBtnFace);
            Edge(canvas, cell, EDGE_RAISED);
            text(TRect(cell.Left + 2, cell.Top, cell.Right - 2, cell.Bottom), ColumnDisplayText(column), column->GetAlignment(), false);
            left += column->GetWidth();
        }
        // The rest of the header strip is drawn as one empty cell, so the header reaches the right
        // edge.
        if (left < client.Right) {
            Fill(canvas, TRect(left, 0, client.Right, headerHeight), clBtnFace);
            Edge(canvas, TRect(left, 0, client.Right, headerHeight), EDGE_RAISED);
        }
    }
    // Starting at the top index and stopping below the client area means that an owner-data list
    // is asked for the rows in view and not for the whole list. The scratch item stays valid for
    // the row, since nothing in the loop body fetches another.
    for (int i = FTopIndex; i < FItems->GetCount(); ++i) {
        TListItem* item = FItems->GetItem(i);
        const TRect rect = ItemRect(i);
        if (rect.Top >= client.Bottom)
            break;
        const bool selected = item->GetSelected() || i == FDropIndex;
        if (FViewStyle == vsIcon) {
            int imageBottom = rect.Top + 3;
            if (FLargeImages && item->FImageIndex >= 0 && item->FImageIndex < FLargeImages->GetCount()) {
                const int imageLeft = rect.Left + (rect.Width() - FLargeImages->GetWidth()) / 2;
                FLargeImages->Draw(canvas, imageLeft, rect.Top + 3, item->FImageIndex);
                // The overlay index is translated by the image list into an image index; a
                // negative result means that there is no overlay to draw.
                const int overlay = FLargeImages->GetOverlayImage(item->FOverlayIndex);
                if (overlay >= 0)
                    FLargeImages->Draw(canvas, imageLeft, rect.Top + 3, overlay);
                imageBottom += FLargeImages->GetHeight();
            } else {
                imageBottom += 32;
            }
            const TRect label(rect.Left + 1, imageBottom + 1, rect.Right - 1, rect.Bottom - 1);
            if (selected)
                Fill(canvas, label, clHighlight);
            text(label, ItemDisplayText(item, 0), taCenter, selected);
            continue;
        }
        // The indent is counted in small-image widths, so an indent of 2 with 16-pixel images
        // starts at 32. Without small images there is no indent.
        int left = FSmallImages ? std::max(0, item->FIndent) * FSmallImages->GetWidth() : 0;
        if (FStateImages && item->FStateIndex >= 0 && item->FStateIndex < FStateImages->GetCount()) {
            FStateImages->Draw(canvas, left + 2, rect.Top + (rect.Height() - FStateImages->GetHeight()) / 2, item->FStateIndex);
            left += FStateImages->GetWidth() + 2;
        }
        if (FSmallImages && item->FImageIndex >= 0 && item->FImageIndex < FSmallImages->GetCount()) {
            const int imageTop = rect.Top + (rect.Height() - FSmallImages->GetHeight()) / 2;
            FSmallImages->Draw(canvas, left + 2, imageTop, item->FImageIndex);
            const int overlay = FSmallImages->GetOverlayImage(item->FOverlayIndex);
            if (overlay >= 0)
                FSmallImages->Draw(canvas, left + 2, imageTop, overlay);
            // From here left marks where the text may start. The 4 pixels are the 2 before the
            // image and 2 after it.
            left += FSmallImages->GetWidth() + 4;
        }
        if (FViewStyle != vsReport) {
            const WideString caption = ItemDisplayText(item, 0);
            // The highlight covers just the caption, with 2 pixels on each side, and is cut off at
            // the client edge.
            const TRect label(left, rect.Top, std::min(client.Right, left + canvas->TextWidth(caption) + 4), rect.Bottom);
            if (selected)
                Fill(canvas, label, clHighlight);
            text(label, caption, taLeftJustify, selected);
            continue;
        }
        if (selected)
            Fill(canvas, FRowSelect ? TRect(0, rect.Top, client.Right, rect.Bottom) : TRect(left, rect.Top, rect.Right, rect.Bottom), clHighlight);
        int x = 0;
        // Without any columns the loop still runs once and draws the caption across the client
        // width.
        for (int c = 0; c < std::max(1, FColumns->Count()); ++c) {
            const int width = FColumns->Count() > 0 ? FColumns->GetItem(c)->GetWidth() : client.Width();
            const TAlignment alignment = FColumns->Count() > 0 ? FColumns->GetItem(c)->GetAlignment() : taLeftJustify;
            const WideString value = ItemDisplayText(item, c);
            // Only the first column gives up room to the indent and images; the other cells keep
            // their full width less 2 pixels on each side.
            const TRect cell(x + (c == 0 ? left : 0) + 2, rect.Top, x + width - 2, rect.Bottom);
            text(cell, value, alignment, selected && (c == 0 || FRowSelect));
            x += width;
            if (FGridLines) {
                canvas->GetPen()->SetColor(clBtnFace);
                // The line takes the last pixel of the column, which the cell's 2-pixel margin
                // keeps free of text.
                canvas->MoveTo(x - 1, rect.Top);
                canvas->LineTo(x - 1, rect.Bottom);
            }
        }
        if (FGridLines) {
            canvas->GetPen()->SetColor(clBtnFace);
            canvas->MoveTo(0, rect.Bottom - 1);
            canvas->LineTo(client.Right, rect.Bottom - 1);
        }
    }
}
