// Common controls with wide hints and captions.
#include "controls/unicode/Uktcomctrls.h"

#include "controls/unicode/Uktclasses.h"
#include "controls/unicode/Uktactiveimm.h"
#include "controls/unicode/Uktforms.h"
#include "controls/unicode/Uktstdactns.h"
#include "controls/unicode/Uktsystem.h"
#include "framework/core/Published.h"
#include "framework/core/SysUtils.h"
#include "framework/core/TextCodec.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>

// --- tabs ----------------------------------------------------------------------------------------------

void TUktTabStrings::Align() const
{
    // Brings the wide list to the framework's tab count, since tabs can be added or removed
    // without passing through this object. Growing appends empty texts and shrinking drops texts
    // from the end; the methods here that index FTexts call this first.
    FTexts.resize(static_cast<size_t>(FTabs->GetCount()));
}

WideString TUktTabStrings::Get(int index) const
{
    // The index is tested against the framework's list and not against FTexts, whose size may be
    // out of step until Align has run.
    if (index < 0 || index >= FTabs->GetCount())
        throw EListError(Format("Failed to retrieve tab at index %d", {index}));
    Align();
    // A tab is read through a buffer of 4096 units: a longer text comes back as its first 4095.
    return GetSyncedWideString(FTexts[static_cast<size_t>(index)], FTabs->Get(index)).substr(0, 4095);
}

void TUktTabStrings::Put(int index, const WideString& s)
{
    if (index < 0 || index >= FTabs->GetCount())
        throw EListError(u"Failed to set tab \"" + s + u"\" at index " + Utf8ToWide(std::to_string(index)));
    Align();
    FTexts[static_cast<size_t>(index)] = s;
    FTabs->Put(index, UktWideToAnsi(s));
    if (FTabControl)
        FTabControl->UpdateTabImages();
}

// An index equal to the count is accepted and appends. With 3 tabs, 3 is valid here although Put
// refuses it.
void TUktTabStrings::Insert(int index, const WideString& s)
{
    if (index < 0 || index > FTabs->GetCount())
        throw EListError(u"Failed to set tab \"" + s + u"\" at index " + Utf8ToWide(std::to_string(index)));
    // Align has to come before both insertions. Run after FTabs->Insert, it would append an empty
    // text at the end, and the insertion into FTexts would then leave that list one entry too
    // long.
    Align();
    FTexts.insert(FTexts.begin() + index, s);
    FTabs->Insert(index, UktWideToAnsi(s));
    if (FTabControl)
        FTabControl->UpdateTabImages();
}

int GetTabImageIndex(TCustomTabControl* tabControl, int tabIndex)
{
    // Without a handler the image index is the tab index itself; a handler starts from that value
    // and may replace it.
    int imageIndex = tabIndex;
    if (tabControl->OnGetImageIndex)
        tabControl->OnGetImageIndex(tabControl, tabIndex, imageIndex);
    return imageIndex;
}

// The framework's list goes first, so an exception raised there leaves FTexts as it was. The erase
// does no checking of its own: index must name an existing tab.
void TUktTabStrings::Delete(int index)
{
    Align();
    FTabs->Delete(index);
    FTexts.erase(FTexts.begin() + index);
}

void TUktTabStrings::Clear()
{
    FTabs->Clear();
    FTexts.clear();
}

void TUktTabStrings::SetUpdateState(bool updating)
{
    TUktStrings::SetUpdateState(updating);
    if (updating)
        FTabs->BeginUpdate();
    else
        FTabs->EndUpdate();
}

// The wide list wraps the framework's own tab list instead of replacing it. The second argument is
// the way back to this control, through which Put and Insert refresh the tab images.
TUktCustomTabControl::TUktCustomTabControl(TComponent* owner)
    : TUktWideTextControl<TTabControl>(owner), FWideTabs(std::make_unique<TUktTabStrings>(TTabControl::GetTabs(), this))
{
}

void TUktCustomTabControl::CMDialogChar(TWMKey& message)
{
    // Tabs are tried in order, so when two captions share an accelerator the first one wins.
    // Result 1 reports the key as handled; without a match the message goes on to the inherited
    // handler.
    for (int i = 0; i < FWideTabs->GetCount(); ++i)
        if (IsWideCharAccel(message.CharCode(), FWideTabs->Get(i)) && CanFocus()) {
            message.Result() = 1;
            SelectTab(i);
            return;
        }
    TUktWideTextControl<TTabControl>::CMDialogChar(message);
}

void TUktPageControl::CMDialogChar(TWMKey& message)
{
    for (int i = 0; i < GetPageCount(); ++i) {
        TTabSheet* page = GetPages(i);
        // A page with a negative tab index is passed over. SelectTab is given the page's tab index
        // and not i, because the two can differ once an earlier page has no tab.
        if (IsWideCharAccel(message.CharCode(), page->GetWideText()) && page->GetTabIndex() >= 0 && CanFocus()) {
            message.Result() = 1;
            SelectTab(page->GetTabIndex());
            return;
        }
    }
    TUktWideTextControl<TPageControl>::CMDialogChar(message);
}

// Docks a control into a page made for it. While FDockingSheet is set, DoAddDockClient parents the
// client to the new sheet, so the field must be set before Dock and cleared on both the normal and
// the failing way out. A form also passes its caption on to the page.
void TUktPageControl::CMDockClient(TMessage& message)
{
    auto* source = reinterpret_cast<TDragDockObject*>(message.WParam);
    message.Result = 0;
    if (!source || !source->GetControl())
        return;
    TControl* client = source->GetControl();
    auto sheet = std::make_unique<TUktTabSheet>(this);
    FDockingSheet = sheet.get();
    bool visible = false;
    try {
        if (dynamic_cast<TCustomForm*>(client))
            UktControl_SetText(sheet.get(), UktControl_GetText(client));
        sheet->SetPageControl(this);
        client->Dock(this, source->DockRect);
        // Read after docking and applied to the tab further down: a hidden client gets a page
        // without a visible tab, and that page is not made active.
        visible = client->GetVisible();
    } catch (...) {
        FDockingSheet = nullptr;
        throw;   // the new sheet is freed on the way
    }
    FDockingSheet = nullptr;
    // The page was created with this control as its owner, so the smart pointer gives it up once
    // docking has succeeded. Until this point an exception would free it.
    TTabSheet* page = sheet.release();
    page->SetTabVisible(visible);
    if (visible)
        SetActivePage(page);
    client->SetAlign(alClient);
}

// FDockingSheet is non-null during CMDockClient's call to Dock. At other times the client is
// placed by the inherited code.
void TUktPageControl::DoAddDockClient(TControl* client, const TRect& rect)
{
    if (FDockingSheet)
        client->SetParent(FDockingSheet);
    else
        TUktWideTextControl<TPageControl>::DoAddDockClient(client, rect);
}

void TUktPageControl::CMDockNotification(TMessage& message)
{
    auto* client = reinterpret_cast<TControl*>(message.WParam);
    const auto* notify = reinterpret_cast<const TDockNotifyRec*>(message.LParam);
    auto* page = dynamic_cast<TUktTabSheet*>(GetPageFromDockClient(client));
    // A text change is handled here when it carries a text and the client sits on one of the wide
    // tab sheets. Other notifications go to the framework unchanged.
    if (!notify || notify->ClientMsg != WM_SETTEXT || !page || !notify->MsgLParam) {
        TUktWideTextControl<TPageControl>::CMDockNotification(message);
        return;
    }
    // The framework's windows are Unicode windows: a windowed client's text comes wide.
    WideString text = dynamic_cast<TWinControl*>(client) ? WideString(reinterpret_cast<const WideChar*>(notify->MsgLParam))
                                                         : UktAnsiToWide(reinterpret_cast<const char*>(notify->MsgLParam));
    // A tab shows a single line, so the caption ends at the first line break: "Report\r\nDraft"
    // becomes "Report". With no break, find_first_of returns npos and substr keeps the whole text.
    text = text.substr(0, text.find_first_of(u"\r\n"));
    UktControl_SetText(page, text);
}

// --- tool bar ------------------------------------------------------------------------------------------

void TUktToolButton::SetMenuItem(TMenuItem* value)
{
    if (value == FMenuItem)
        return;
    // The old item must stop reporting to this button before the pointer is replaced. The new one
    // is registered below, so that Notification can clear FMenuItem when the item is freed.
    if (FMenuItem)
        FMenuItem->RemoveFreeNotification(this);
    FMenuItem = value;
    if (!FMenuItem)
        return;
    FMenuItem->FreeNotification(this);
    // A wide menu item hands over its caption and hint without loss; those of an ordinary item are
    // converted from their 8-bit form.
    if (auto* item = dynamic_cast<TUktMenuItem*>(FMenuItem)) {
        SetCaption(item->GetCaption());
        SetHint(item->GetHint());
    } else {
        SetCaption(UktAnsiToWide(FMenuItem->GetCaption()));
        SetHint(UktAnsiToWide(FMenuItem->GetHint()));
    }
}

TUktToolButton::~TUktToolButton() = default;

void TUktToolButton::DefineProperties(TFiler* filer)
{
    TUktWideTextControl<TToolButton>::DefineProperties(filer);
    TPublished<TUktToolButton>(filer, this).Ref("MenuItem", &TUktToolButton::GetMenuItem, &TUktToolButton::SetMenuItem);
}

// The button's own OnClick takes precedence over the menu item. Without it the item is clicked,
// and its sub-items, if there are some, are shown below the button.
void TUktToolButton::Click()
{
    TUktWideTextControl<TToolButton>::Click();
    if (OnClick || !FMenuItem)
        return;
    FMenuItem->Click();
    // FMenuItem is tested a second time because the item's own click may have freed it, in which
    // case Notification has set the pointer to null.
    if (FMenuItem && FMenuItem->GetCount() > 0)
        DropDownSubItems();
}

namespace {

// Entries standing for the sub-items of source, each found again by its path below root when it is
// picked: a sub-item freed while the list is open runs nothing.
void AddSubItemEntries(TMenu* list, TMenuItem* to, TMenuItem* source, std::vector<int> path, const std::function<TMenuItem*()>& root)
{
    for (int i = 0; i < source->GetCount(); ++i) {
        TMenuItem* item = source->GetItem(i);
        auto* entry = new TUktMenuItem(list);
        entry->SetCaption(WideGetMenuItemCaption(item));
        entry->SetHint(WideGetMenuItemHint(item));
        entry->SetShortCut(item->GetShortCut());
        entry->SetEnabled(item->GetEnabled());
        entry->SetVisible(item->GetVisible());
        entry->SetRadioItem(item->GetRadioItem());
        entry->SetChecked(item->GetChecked());
        // Each entry gets its own copy of the path, extended by its position. The first sub-item
        // of the third item below root has the path {2, 0}.
        std::vector<int> itemPath = path;
        itemPath.push_back(i);
        // An item with sub-items becomes a submenu and gets no click handler; the recursion gives
        // handlers to the leaves below it.
        if (item->GetCount() > 0) {
            AddSubItemEntries(list, entry, item, itemPath, root);
        } else {
            entry->OnClick = [itemPath, root](TObject*) {
                // The root is asked for at the moment of the click, not when the list is built. A
                // null root, or an index beyond the current count, turns target into null and the
                // rest of the path is skipped.
                TMenuItem* target = root();
                for (int index : itemPath)
                    target = target && index < target->GetCount() ? target->GetItem(index) : nullptr;
                if (target)
                    target->Click();
            };
        }
        to->Add(entry);
    }
}

} // namespace

// Builds the list completely before it replaces the previous one in FDropDown. The member keeps
// the list and its click handlers in existence after this method returns, and since those handlers
// capture this, the list must not outlive the button.
void TUktToolButton::DropDownSubItems()
{
    auto list = std::make_unique<TUktPopupMenu>(nullptr);
    AddSubItemEntries(list.get(), list->GetItems(), FMenuItem, {}, [this] { return FMenuItem; });
    list->SetPopupComponent(this);
    const TPoint below = ClientToScreen(TPoint(0, GetHeight()));
    FDropDown = std::move(list);
    FDropDown->Popup(below.X, below.Y);
}

// The registration made in SetMenuItem leads here: once the item is being removed, the pointer
// must not be used again, and Click and the drop-down entries both test it for null.
void TUktToolButton::Notification(TComponent* component, TOperation operation)
{
    TUktWideTextControl<TToolButton>::Notification(component, operation);
    if (operation == opRemove && component == FMenuItem)
        FMenuItem = nullptr;
}

void TUktToolBar::DefineProperties(TFiler* filer)
{
    TUktWideTextControl<TToolBar>::DefineProperties(filer);
    TPublished<TUktToolBar>(filer, this).Ref("Menu", &TUktToolBar::GetMenu, &TUktToolBar::SetMenu);
}

void TUktToolBar::SetMenu(TMenu* value)
{
    if (value == FMenu)
        return;
    if (FMenu)
        FMenu->RemoveFreeNotification(this);
    FMenu = value;
    if (!FMenu)
        return;
    FMenu->FreeNotification(this);
    // Menu items carry no images: the buttons that stand for them are read by their captions.
    SetShowCaptions(true);
    // Deleting from the last button down keeps the remaining indexes valid, because removing a
    // button shifts those after it.
    for (int i = GetButtonCount() - 1; i >= 0; --i)
        delete GetButtons(i);
    TMenuItem* items = FMenu->GetItems();
    for (int i = 0; i < items->GetCount(); ++i) {
        // The smart pointer covers the setup calls: if one of them throws, the half-made button is
        // freed. After release the button belongs to the tool bar, which is its owner and parent.
        auto button = std::make_unique<TUktToolButton>(this);
        button->SetAutoSize(true);
        button->SetGrouped(true);
        button->SetParent(this);
        button->SetMenuItem(items->GetItem(i));
        button.release();
    }
}

void TUktToolBar::Notification(TComponent* component, TOperation operation)
{
    TUktWideTextControl<TToolBar>::Notification(component, operation);
    if (operation == opRemove && component == FMenu)
        FMenu = nullptr;
}

// --- status bar ----------------------------------------------------------------------------------------

WideString TUktStatusPanel::GetText() { return GetSyncedWideString(FWideText, TStatusPanel::GetText()); }

// The wide text is kept in FWideText while the callback passes the 8-bit form to the framework's
// panel. SetInheritedText is used there because calling SetText would come straight back here.
void TUktStatusPanel::SetText(const WideString& value)
{
    SetSyncedWideString(value, FWideText, TStatusPanel::GetText(), [this](const AnsiString& ansi) { SetInheritedText(ansi); });
}

void TUktStatusPanel::DefineProperties(TFiler* filer)
{
    TStatusPanel::DefineProperties(filer);
    UktPersistent_DefineWideProperties(
        filer, {{"Text", pkWideString, [this] { return GetText(); }, [this](const WideString& v) { SetText(v); }, {}, NoDefault}});
}

// The wide text is set after the inherited Assign, so that the panel ends up with the source's
// wide text and not just with its 8-bit form.
void TUktStatusPanel::Assign(TPersistent* source)
{
    TStatusPanel::Assign(source);
    if (auto* panel = dynamic_cast<TUktStatusPanel*>(source))
        SetText(panel->GetText());
}

// An index outside the existing panels appends. With 3 panels, -1 and 3 both add at the end, while
// 2 inserts before the last one. A null item yields a new panel with nothing copied into it.
TUktStatusPanel* TUktStatusPanels::AddItem(TUktStatusPanel* item, int index)
{
    TUktStatusPanel* added = index < 0 || index >= Count() ? Add() : Insert(index);
    if (item)
        added->Assign(item);
    return added;
}

TUktCustomStatusBar::TUktCustomStatusBar(TComponent* owner) : TUktWideTextControl<TStatusBar>(owner)
{
    // Inside a constructor these calls reach this class's own versions, even while an object of a
    // derived class is being built. A derived class that wants other panels has to replace them in
    // its own constructor.
    ReplacePanels(CreatePanels());
}

std::unique_ptr<TUktStatusPanels> TUktCustomStatusBar::CreatePanels()
{
    return std::make_unique<TUktStatusPanels>(this, GetPanelClass());
}

// Gives the wide text as many leading TABs as the 8-bit text has. A status bar reads these as
// alignment, so the two forms must agree on them. With "\t\tReady" in 8 bits and "\tReady" wide,
// one TAB is inserted; in the opposite case one is erased. A text made of TABs alone counts its
// full length.
WideString TUktCustomStatusBar::SyncLeadingTabs(const WideString& wideValue, const AnsiString& ansiValue)
{
    const size_t ansiTabs = ansiValue.find_first_not_of('\t') == AnsiString::npos ? ansiValue.size() : ansiValue.find_first_not_of('\t');
    WideString result = wideValue;
    const auto wideTabs = [&] {
        const size_t first = result.find_first_not_of(u'\t');
        return first == WideString::npos ? result.size() : first;
    };
    while (wideTabs() < ansiTabs)
        result.insert(result.begin(), u'\t');
    while (wideTabs() > ansiTabs)
        result.erase(result.begin());
    return result;
}

bool TUktCustomStatusBar::ExecuteHintAction(THintAction* action)
{
    // Wide hints are shown here when AutoHint is on; other hint actions keep the framework's
    // handling.
    auto* wide = dynamic_cast<TUktHintAction*>(action);
    if (!wide || !GetAutoHint())
        return TStatusBar::ExecuteHintAction(action);
    // The long part, as the framework's status bar shows it.
    const WideString text = WideGetLongHint(wide->GetHint());
    // The hint goes to the simple text also when there are no panels, since panel 0, used
    // otherwise, would not exist.
    if (GetSimplePanel() || GetPanels()->Count() == 0)
        SetSimpleText(text);
    else
        GetPanels()->GetItem(0)->SetText(text);
    if (OnHint)
        OnHint(this);
    return true;
}

WideString TUktCustomStatusBar::GetSimpleText()
{
    // The TABs are brought into line before the two texts are handed to GetSyncedWideString, so
    // that a difference in alignment alone does not make them look like different texts.
    FWideSimpleText = SyncLeadingTabs(FWideSimpleText, TStatusBar::GetSimpleText());
    return GetSyncedWideString(FWideSimpleText, TStatusBar::GetSimpleText());
}

void TUktCustomStatusBar::SetSimpleText(const WideString& value)
{
    SetSyncedWideString(value, FWideSimpleText, TStatusBar::GetSimpleText(),
                        [this](const AnsiString& ansi) { SetInheritedSimpleText(ansi); });
}

// --- month calendar ------------------------------------------------------------------------------------

TDateTime TUktMonthCalendar::GetDate() const { return std::trunc(TMonthCalendar::GetDate()); }

// The whole part of a TDateTime counts days and the fraction is the time of day, so truncating
// leaves the date: 45000.75 becomes 45000. GetDate cuts in the same way.
void TUktMonthCalendar::SetDate(TDateTime value) { TMonthCalendar::SetDate(std::trunc(value)); }

// --- in-place label editor of the list and tree views ---------------------------------------------------

namespace {

// The editor is made on first use as a child of view: Enter keeps the text, Escape drops it, and leaving
// the editor keeps it; close(accept) ends the edit.
void MakeLabelEditor(TWinControl* view, TUktEdit*& editor, const std::function<void(bool accept)>& close)
{
    // The editor is made once and reused for later edits, so the close callback of the first call
    // stays in its handlers. The view owns the editor, and its Notification clears the pointer
    // when the editor is removed.
    if (editor)
        return;
    editor = new TUktEdit(view);
    editor->SetParent(view);
    // The view's own key handlers see the editor's keys first; a key they take (set to 0) ends there.
    editor->OnKeyDown = [view, close](TObject*, Word& key, TShiftState shift) {
        if (view->OnKeyDown) {
            view->OnKeyDown(view, key, shift);
            if (key == 0)
                return;
        }
        if (key == VK_RETURN || key == VK_ESCAPE) {
            const bool accept = key == VK_RETURN;
            // The key is consumed before the edit is closed, so that Enter or Escape has no
            // further effect in the control.
            key = 0;
            close(accept);
            // The keyboard goes back to the view, as it was before the edit began.
            if (view->CanFocus())
                view->SetFocus();
        }
    };
    editor->OnKeyUp = [view](TObject*, Word& key, TShiftState shift) {
        if (view->OnKeyUp)
            view->OnKeyUp(view, key, shift);
    };
    editor->OnKeyPress = [view](TObject*, WideChar& key) {
        if (view->OnKeyPress)
            view->OnKeyPress(view, key);
    };
    // Hiding the editor or moving the focus can also bring control here, after Enter or Escape has
    // ended the edit. That second close is harmless because CloseEditor has by then cleared its
    // edited item and returns at once, so a cancelled text is not stored after all.
    editor->OnExit = [close](TObject*) { close(true); };
}

// Shows the editor over rect (at least 20 pixels high) with text, focused and all selected.
void ShowLabelEditor(TUktEdit* editor, TRect rect, const WideString& text)
{
    // The rectangle is a copy, so the caller's is unchanged. A row 14 pixels high starting at 100
    // gets an editor from 100 to 120; a taller row keeps its height.
    rect.Bottom = rect.Top + std::max(rect.Height(), 20);
    editor->SetBoundsRect(rect);
    editor->SetText(text);
    // The editor is made visible before CanFocus is asked, because a hidden control cannot take
    // the focus.
    editor->SetVisible(true);
    if (editor->CanFocus())
        editor->SetFocus();
    editor->SelectAll();
}

}  // namespace

// --- list view -----------------------------------------------------------------------------------------

namespace {

// Raises the list view's change counter while a wide text is written into the framework's copy, so
// that the 8-bit change is not taken back over the wide text; released also when the write fails.
class TWideItemChange {
public:
    // A null view is accepted, so that an item without a wide list view can use the guard as well.
    // Begin and End are paired by the object's lifetime, and guards may nest.
    explicit TWideItemChange(TUktCustomListView* view) : FView(view)
    {
        if (FView)
            FView->BeginChangingWideItem();
    }
    ~TWideItemChange()
    {
        if (FView)
            FView->EndChangingWideItem();
    }
    // A copy would lower the counter a second time on destruction, so copying is ruled out.
    TWideItemChange(const TWideItemChange&) = delete;
    TWideItemChange& operator=(const TWideItemChange&) = delete;

private:
    TUktCustomListView* FView;
};

// Passes null through as null but raises EInvalidCast for an object of another class. Callers can
// therefore tell "nothing there" from "wrong type".
template <class T, class S>
T* CheckedCast(S* object)
{
    if (!object)
        return nullptr;
    T* result = dynamic_cast<T*>(object);
    if (!result)
        throw EInvalidCast("Invalid class typecast");
    return result;
}

} // namespace

TUktListColumn::TUktListColumn(TCollection* collection) : TListColumn(collection) {}

WideString TUktListColumn::GetCaption() { return GetSyncedWideString(FWideCaption, TListColumn::GetCaption()); }

void TUktListColumn::SetCaption(const WideString& value)
{
    SetSyncedWideString(value, FWideCaption, TListColumn::GetCaption(),
                        [this](const AnsiString& ansi) { SetInheritedCaption(ansi); });
}

void TUktListColumn::DefineProperties(TFiler* filer)
{
    TListColumn::DefineProperties(filer);
    UktPersistent_DefineWideProperties(
        filer, {{"Caption", pkWideString, [this] { return GetCaption(); }, [this](const WideString& v) { SetCaption(v); }, {}, NoDefault}});
}

// A wide source passes on its wide caption. From an ordinary column there is just the 8-bit
// caption to widen, and it is stored directly because the inherited Assign has dealt with the
// framework's copy.
void TUktListColumn::Assign(TPersistent* source)
{
    TListColumn::Assign(source);
    if (auto* column = dynamic_cast<TUktListColumn*>(source))
        SetCaption(column->GetCaption());
    else if (auto* ansiColumn = dynamic_cast<TListColumn*>(source))
        FWideCaption = UktAnsiToWide(ansiColumn->GetCaption());
}

// The collection is told to create wide columns, which is what lets the checked casts in Add and
// GetItem succeed.
TUktListColumns::TUktListColumns(TUktCustomListView* owner) : TListColumns(owner, CollectionItemClass<TUktListColumn>()) {}

TUktCustomListView* TUktListColumns::Owner() const { return CheckedCast<TUktCustomListView>(GetOwner()); }

TUktListColumn* TUktListColumns::Add() { return CheckedCast<TUktListColumn>(TListColumns::Add()); }

TUktListColumn* TUktListColumns::GetItem(int index) const { return CheckedCast<TUktListColumn>(TListColumns::GetItem(index)); }

// The tag is compared with the column's ID and not with its position. Null means that no column
// has that ID.
TUktListColumn* TUktCustomListView::GetColumnFromTag(int tag) const
{
    TUktListColumns* columns = GetColumns();
    for (int i = 0; i < columns->GetCount(); ++i)
        if (columns->GetItem(i)->GetID() == tag)
            return columns->GetItem(i);
    return nullptr;
}

// --- wide sub-items ---

TStrings* TWideSubItems::AnsiSubItems() const { return FOwner->TListItem::GetSubItems(); }

// The text is stored in both lists, but the object goes to the 8-bit sub-items alone, where
// GetObject and PutObject look for it. The guard keeps the 8-bit list's change event from copying
// its text back over the wide one. With FMirrorOff set, the 8-bit list is the source and is left
// untouched.
void TWideSubItems::InsertItem(int index, const WideString& s, TObject* object)
{
    TWideItemChange change(FOwner->GetListView());
    TUktStringList::InsertItem(index, s, nullptr);
    if (!FMirrorOff)
        AnsiSubItems()->InsertObject(index, UktWideToAnsi(s), object);
}

void TWideSubItems::Put(int index, const WideString& s)
{
    TWideItemChange change(FOwner->GetListView());
    TUktStringList::Put(index, s);
    if (!FMirrorOff)
        AnsiSubItems()->Put(index, UktWideToAnsi(s));
}

// Objects live in the framework's list, so the range is checked against that list's count.
TObject* TWideSubItems::GetObject(int index) const
{
    TStrings* ansi = AnsiSubItems();
    if (index < 0 || index >= ansi->GetCount())
        Error(u"List index out of bounds (%d)", index);
    return ansi->GetObject(index);
}

void TWideSubItems::PutObject(int index, TObject* object)
{
    TStrings* ansi = AnsiSubItems();
    if (index < 0 || index >= ansi->GetCount())
        Error(u"List index out of bounds (%d)", index);
    ansi->PutObject(index, object);
}

void TWideSubItems::Clear()
{
    TWideItemChange change(FOwner->GetListView());
    TUktStringList::Clear();
    if (!FMirrorOff)
        AnsiSubItems()->Clear();
}

// Both lists lose the same index, wide list first. An exception from the first deletion leaves the
// 8-bit list as it was.
void TWideSubItems::Delete(int index)
{
    TWideItemChange change(FOwner->GetListView());
    TUktStringList::Delete(index);
    if (!FMirrorOff)
        AnsiSubItems()->Delete(index);
}

void TWideSubItems::Exchange(int index1, int index2)
{
    TWideItemChange change(FOwner->GetListView());
    TUktStringList::Exchange(index1, index2);
    if (!FMirrorOff)
        AnsiSubItems()->Exchange(index1, index2);
}

void TWideSubItems::SetUpdateState(bool updating)
{
    TUktStringList::SetUpdateState(updating);
    if (updating)
        AnsiSubItems()->BeginUpdate();
    else
        AnsiSubItems()->EndUpdate();
}

// Makes the wide list match the 8-bit one after outside code has changed the latter. A wide text
// whose 8-bit form still equals the stored text is kept, so characters that the 8-bit form cannot
// hold survive. From wide {a, b} and 8-bit {a, x, c}, entry 0 stays, entry 1 becomes x and c is
// inserted.
void TWideSubItems::FollowAnsiSubItems()
{
    TStrings* ansi = AnsiSubItems();
    FMirrorOff = true;
    try {
        for (int i = 0; i < ansi->GetCount(); ++i) {
            const AnsiString text = ansi->Get(i);
            if (i >= GetCount())
                TUktStringList::InsertItem(i, UktAnsiToWide(text), nullptr);
            else if (UktWideToAnsi(Get(i)) != text)
                TUktStringList::Put(i, UktAnsiToWide(text));
        }
        // Surplus entries go from the end. After b is deleted from {a, b, c}, entry 1 has been
        // rewritten as c by the loop above, and the old last entry is dropped here.
        while (GetCount() > ansi->GetCount())
            TUktStringList::Delete(GetCount() - 1);
    } catch (...) {
        // The flag has to be cleared on failure too; left set, later changes to the wide list
        // would no longer reach the 8-bit one.
        FMirrorOff = false;
        throw;
    }
    FMirrorOff = false;
}

// --- items ---

TUktListItem::TUktListItem(TListItems* owner) : TListItem(owner), FWideSubItems(std::make_unique<TWideSubItems>(this))
{
    // Code that changes the 8-bit sub-items directly is followed by the wide list.
    auto* ansi = static_cast<TStringList*>(TListItem::GetSubItems());
    // The framework's own handler is kept and called after the wide list has caught up, so it
    // still runs for each change event.
    TNotifyEvent frameworkChange = ansi->OnChange;
    ansi->OnChange = [this, frameworkChange](TObject* sender) {
        TUktCustomListView* view = GetListView();
        // While a wide text is being written, the view's counter is raised and the event is
        // ignored. An item without a wide list view has no counter, and its wide list follows each
        // change.
        if (FWideSubItems && !(view && view->ChangingWideItem()))
            FWideSubItems->FollowAnsiSubItems();
        if (frameworkChange)
            frameworkChange(sender);
    };
}

TUktListItem::~TUktListItem()
{
    // The handler captures this, and the framework's sub-items outlive this destructor body
    // because the base class holds them. It must be detached before the wide list goes.
    static_cast<TStringList*>(TListItem::GetSubItems())->OnChange = nullptr;
    FWideSubItems.reset();
}

TUktCustomListView* TUktListItem::GetListView() const { return dynamic_cast<TUktCustomListView*>(TListItem::GetListView()); }

TUktListItems* TUktListItem::GetUktOwner() const
{
    TUktCustomListView* listView = GetListView();
    return listView ? listView->GetItems() : nullptr;
}

WideString TUktListItem::GetCaption() { return GetSyncedWideString(FWideCaption, TListItem::GetCaption()); }

void TUktListItem::SetCaption(const WideString& value)
{
    TWideItemChange change(GetListView());
    SetSyncedWideString(value, FWideCaption, TListItem::GetCaption(),
                        [this](const AnsiString& ansi) { SetInheritedCaption(ansi); });
}

// Copies the contents into the existing list and does not take over the passed object; null is
// ignored.
void TUktListItem::SetSubItems(TUktStrings* value)
{
    if (value)
        FWideSubItems->Assign(value);
}

// A wide source is copied property by property, with sub-items re-added together with their
// objects. Data and the objects are copied as pointers, so both items then refer to the same
// things. A source of another class is left to the framework.
void TUktListItem::Assign(TPersistent* source)
{
    auto* item = dynamic_cast<TUktListItem*>(source);
    if (!item) {
        TListItem::Assign(source);
        return;
    }
    SetCaption(item->GetCaption());
    SetData(item->GetData());
    SetImageIndex(item->GetImageIndex());
    SetIndent(item->GetIndent());
    SetOverlayIndex(item->GetOverlayIndex());
    SetStateIndex(item->GetStateIndex());
    FWideSubItems->BeginUpdate();
    try {
        FWideSubItems->Clear();
        for (int i = 0; i < item->FWideSubItems->GetCount(); ++i)
            FWideSubItems->AddObject(item->FWideSubItems->Get(i), item->FWideSubItems->GetObject(i));
    } catch (...) {
        // EndUpdate is needed on the failing way out as well, otherwise both sub-item lists would
        // remain in their update state.
        FWideSubItems->EndUpdate();
        throw;
    }
    FWideSubItems->EndUpdate();
    SetChecked(item->GetChecked());
}

TUktListItem* TUktListItems::Add() { return CheckedCast<TUktListItem>(FItems->Add()); }

TUktListItem* TUktListItems::Insert(int index) { return CheckedCast<TUktListItem>(FItems->Insert(index)); }

TUktListItem* TUktListItems::AddItem(TUktListItem* item, int index)
{
    TUktListItem* added = index < 0 || index >= GetCount() ? Add() : Insert(index);
    if (item)
        added->Assign(item);
    return added;
}

TUktListItem* TUktListItems::GetItem(int index) const { return CheckedCast<TUktListItem>(FItems->GetItem(index)); }

TUktCustomListView* TUktListItems::Owner() const { return CheckedCast<TUktCustomListView>(FItems->GetOwnerView()); }

std::unique_ptr<TUktListItemsEnumerator> TUktListItems::GetEnumerator() const
{
    return std::make_unique<TUktListItemsEnumerator>(this);
}

bool TUktListItemsEnumerator::MoveNext()
{
    // The count is read again on each step. For an empty list count - 1 is -1, so an index of -1,
    // standing before the first item, already ends the walk.
    if (FIndex >= FItems->GetCount() - 1)
        return false;
    ++FIndex;
    return true;
}

// --- the view ---

TUktCustomListView::TUktCustomListView(TComponent* owner)
    : TUktWideTextControl<TListView>(owner), FItemsView(TListView::GetItems())
{
    ReplaceColumns(std::make_unique<TUktListColumns>(this));
}

void TUktCustomListView::Notification(TComponent* component, TOperation operation)
{
    TUktWideTextControl<TListView>::Notification(component, operation);
    // The editor goes with the view's components: an edit still open ends with nothing to report.
    if (operation == opRemove && component == FEditor) {
        FEditor = nullptr;
        FEditItem = nullptr;
    }
}

// Lets OnCreateItemClass choose the class but insists on a descendant of TUktListItem.
// OwnerDataFetch, ItemDisplayText and CompareItems use static_cast and depend on this check. An
// item of the wrong class is freed by the smart pointer when the exception leaves.
std::unique_ptr<TListItem> TUktCustomListView::CreateListItem(TListItems* owner)
{
    TListItemClass itemClass = ListItemClass<TUktListItem>();
    if (OnCreateItemClass)
        OnCreateItemClass(this, itemClass);
    std::unique_ptr<TListItem> item = itemClass(owner);
    if (!dynamic_cast<TUktListItem*>(item.get()))
        throw EUktInternalError("Internal Error: OnCreateItemClass.ItemClass must inherit from TUktListItem.");
    return item;
}

bool TUktCustomListView::OwnerDataFetch(TListItem* item, TItemRequest request)
{
    auto* wide = static_cast<TUktListItem*>(item);
    // Texts left by an earlier fetch are cleared first, so that a handler which fills in just some
    // of them does not show old ones in the rest.
    wide->FWideCaption.clear();
    wide->SubItems()->Clear();
    return OwnerDataFetchW(wide, request);
}

bool TUktCustomListView::OwnerDataFetchW(TUktListItem* item, TItemRequest)
{
    if (!OnData)
        return false;
    OnData(this, item);
    return true;
}

int TUktCustomListView::OwnerDataFind(TItemFind find, const WideString& findString, const TPoint& findPosition, void* findData,
                                      int startIndex, TSearchDirection direction, bool wrap)
{
    return OwnerDataFindW(find, findString, findPosition, findData, startIndex, direction, wrap);
}

int TUktCustomListView::OwnerDataFindW(TItemFind find, const WideString& findString, const TPoint& findPosition, void* findData,
                                       int startIndex, TSearchDirection direction, bool wrap)
{
    // The wide handler is preferred and the framework's 8-bit one is the fallback. The result
    // stays -1, meaning not found, when there is neither or the handler leaves index alone.
    int index = -1;
    if (OnDataFind)
        OnDataFind(this, find, findString, findPosition, findData, startIndex, direction, wrap, index);
    else if (TListView::OnDataFind)
        TListView::OnDataFind(this, find, UktWideToAnsi(findString), findPosition, findData, startIndex, direction, wrap, index);
    return index;
}

WideString TUktCustomListView::ItemDisplayText(TListItem* item, int column)
{
    auto* wide = static_cast<TUktListItem*>(item);
    if (column == 0)
        return wide->GetCaption();
    // Column 0 is the caption, so column n shows sub-item n - 1: column 2 reads sub-item 1. A row
    // with too few sub-items shows an empty text there.
    return column - 1 < wide->SubItems()->GetCount() ? wide->SubItems()->Get(column - 1) : WideString();
}

WideString TUktCustomListView::ColumnDisplayText(TListColumn* column) { return static_cast<TUktListColumn*>(column)->GetCaption(); }

int TUktCustomListView::CompareItems(TListItem* item1, TListItem* item2)
{
    return WideCompareStr(static_cast<TUktListItem*>(item1)->GetCaption(), static_cast<TUktListItem*>(item2)->GetCaption());
}

void TUktCustomListView::AddItem(const WideString& item, TObject* object)
{
    TUktListItem* added = Items()->Add();
    added->SetCaption(item);
    added->SetData(object);
}

// Data is handed on as a TObject*, which is what AddItem stores. Items used with this method must
// therefore hold an object or null in Data.
void TUktCustomListView::CopySelection(TControl* destination)
{
    for (int i = 0; i < Items()->GetCount(); ++i)
        if (TUktListItem* item = Items()->GetItem(i); item->GetSelected())
            WideListControl_AddItem(destination, item->GetCaption(), static_cast<TObject*>(item->GetData()));
}

TUktListItem* TUktCustomListView::FindCaption(int startIndex, const WideString& value, bool partial, bool inclusive, bool wrap)
{
    const int index = FindCaptionIndex(startIndex, value, partial, inclusive, wrap);
    return index < 0 ? nullptr : Items()->GetItem(index);
}

int TUktCustomListView::StringWidth(const WideString& s)
{
    TCanvas* canvas = GetCanvas();
    // The canvas may still carry a font from earlier drawing, so the control's own font is
    // assigned before measuring.
    canvas->GetFont()->Assign(GetFont());
    return canvas->TextWidth(s);
}

void TUktCustomListView::EditCaption(TUktListItem* item)
{
    if (!item)
        return;
    // An edit still open is accepted before the editor is reused. FEditItem is set after that,
    // because CloseEditor clears it.
    if (FEditor && FEditItem)
        CloseEditor(true);
    MakeLabelEditor(this, FEditor, [this](bool accept) { CloseEditor(accept); });
    FEditItem = item;
    ShowLabelEditor(FEditor, ItemRect(item->GetIndex()), item->GetCaption());
}

void TUktCustomListView::KeyDown(Word& key, TShiftState shift)
{
    // Inherited handling runs first, so a handler that sets key to 0 keeps F2 from opening the
    // editor.
    TUktWideTextControl<TListView>::KeyDown(key, shift);
    if (key == VK_F2 && shift.Empty() && !FReadOnly && GetItemFocused()) {
        key = 0;
        EditCaption(GetItemFocused());
    }
}

void TUktCustomListView::CloseEditor(bool accept)
{
    TUktListItem* item = FEditItem;
    if (!item)
        return;
    // Cleared before the editor is hidden: hiding can raise OnExit, which calls this method again,
    // and the null item ends that inner call. The local copy carries the item through the rest.
    FEditItem = nullptr;
    const WideString text = FEditor->GetText();
    FEditor->SetVisible(false);
    // An item deleted while its label was being edited has nothing left to take the text.
    if (Items()->Framework()->IndexOf(item) < 0)
        return;
    Edit(item, accept ? &text : nullptr);
}

// A null text means the edit was cancelled and leaves the caption alone. Otherwise OnEdited sees
// the text first and may change it, and the result is what gets stored.
void TUktCustomListView::Edit(TUktListItem* item, const WideString* text)
{
    if (!text) {
        if (OnCancelEdit)
            OnCancelEdit(this, item);
        return;
    }
    WideString s = *text;
    if (OnEdited)
        OnEdited(this, item, s);
    if (item)
        item->SetCaption(s);
}

// --- tree nodes ----------------------------------------------------------------------------------------

namespace {

constexpr int NodeRecordFixedSize = 25;   // six 32-bit fields and the text length
// The record keeps the text length in a single byte, which sets this limit.
constexpr int NodeRecordMaxText = 255;
// This is the UTF-8 byte order mark. In a record it tells UTF-8 text from text in the 8-bit code
// page, and ReadData decides by it.
const AnsiString Utf8Marker = "\xEF\xBB\xBF";

// Writes the low byte first whatever the machine's own order: 0x01020304 goes out as 04 03 02 01.
// Shifting the unsigned form keeps the sign bit of a negative value from spreading.
void WriteInt32(TStream* stream, std::int32_t value)
{
    Byte bytes[4];
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<Byte>(static_cast<std::uint32_t>(value) >> (8 * i));
    stream->WriteBuffer(bytes, 4);
}

std::int32_t ReadInt32(TStream* stream)
{
    Byte bytes[4];
    stream->ReadBuffer(bytes, 4);
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i)
        value |= static_cast<std::uint32_t>(bytes[i]) << (8 * i);
    return static_cast<std::int32_t>(value);
}

std::int32_t ReadInt32(const Byte* bytes)
{
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i)
        value |= static_cast<std::uint32_t>(bytes[i]) << (8 * i);
    return static_cast<std::int32_t>(value);
}

bool IsHighSurrogate(WideChar c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(WideChar c) { return c >= 0xDC00 && c <= 0xDFFF; }

// The marker and the UTF-8 form of the longest prefix of text that fits in 255 bytes; the cut never
// falls between the two halves of a surrogate pair.
AnsiString NodeRecordText(const WideString& text)
{
    // A UTF-16 unit takes at least one byte in UTF-8, so more than 255 units cannot fit and the
    // search starts there. The loop below then shortens: of 200 characters of three bytes each, 84
    // remain, as 3 marker bytes + 252 = 255.
    size_t count = std::min<size_t>(text.size(), NodeRecordMaxText);
    const auto keepPairs = [&] {
        if (count > 0 && count < text.size() && IsHighSurrogate(text[count - 1]) && IsLowSurrogate(text[count]))
            --count;
    };
    keepPairs();
    AnsiString result = Utf8Marker + WideStringToUTF8(text.substr(0, count));
    while (result.size() > NodeRecordMaxText) {
        --count;
        keepPairs();
        result = Utf8Marker + WideStringToUTF8(text.substr(0, count));
    }
    return result;
}

} // namespace

WideString TUktTreeNode::GetText() { return GetSyncedWideString(FWideText, TTreeNode::GetText()); }

void TUktTreeNode::SetText(const WideString& value)
{
    // The comparison is made before the text is replaced. Setting the same text again does not
    // re-sort the tree.
    const bool renamed = GetText() != value;
    SetSyncedWideString(value, FWideText, TTreeNode::GetText(), [this](const AnsiString& ansi) { SetInheritedText(ansi); });
    if (renamed)
        if (TUktCustomTreeView* view = GetTreeView())
            view->KeepSorted(false);
}

// Compares text and Data alone; DefineProperties uses it to decide whether the nodes differ from
// an ancestor's.
bool TUktTreeNode::IsEqual(TUktTreeNode* node) { return GetText() == node->GetText() && GetData() == node->GetData(); }

// Copies the node's own values but not its children. Data is copied as a pointer, so both nodes
// refer to the same object.
void TUktTreeNode::Assign(TPersistent* source)
{
    auto* node = dynamic_cast<TUktTreeNode*>(source);
    if (!node) {
        TTreeNode::Assign(source);
        return;
    }
    SetText(node->GetText());
    SetData(node->GetData());
    SetImageIndex(node->GetImageIndex());
    SetSelectedIndex(node->GetSelectedIndex());
    FStateIndex = node->FStateIndex;
    FOverlayIndex = node->FOverlayIndex;
}

TUktTreeNodes* TUktTreeNode::GetNodeOwner() const { return static_cast<TUktTreeNodes*>(GetOwnerNodes()); }

TUktCustomTreeView* TUktTreeNode::GetTreeView() const { return GetNodeOwner()->GetNodesOwner(); }

void TUktTreeNode::WriteData(TStream* stream)
{
    const AnsiString text = NodeRecordText(GetText());
    // The size counts what follows it, not its own four bytes. The text "AB" takes 3 + 2 = 5 bytes
    // with the marker, which gives 25 + 5 = 30.
    WriteInt32(stream, NodeRecordFixedSize + static_cast<std::int32_t>(text.size()));
    WriteInt32(stream, GetImageIndex());
    WriteInt32(stream, GetSelectedIndex());
    WriteInt32(stream, FStateIndex);
    WriteInt32(stream, FOverlayIndex);
    // The record has room for 32 bits of Data.
    WriteInt32(stream, static_cast<std::int32_t>(reinterpret_cast<std::uintptr_t>(GetData())));
    // The child count is the sixth field, and the children's records follow this one directly,
    // each with its own children behind it. ReadData relies on this depth-first order.
    WriteInt32(stream, GetCount());
    const Byte length = static_cast<Byte>(text.size());
    stream->WriteBuffer(&length, 1);
    stream->WriteBuffer(text.data(), static_cast<int>(text.size()));
    for (int i = 0; i < GetCount(); ++i)
        GetItem(i)->WriteData(stream);
}

void TUktTreeNode::ReadData(TStream* stream)
{
    ReadData(stream, 0);
}

void TUktTreeNode::ReadData(TStream* stream, int depth)
{
    // The depth comes from the stream's contents, so the recursion is bounded here before the next
    // record is read.
    if (depth > MaxReadDepth)
        throw EReadError("Tree nodes nested too deeply");
    GetNodeOwner()->ClearCache();
    const std::int32_t size = ReadInt32(stream);
    // The size must lie between 25 and 280 before ReadBuffer uses it, because record has room for
    // exactly 280 bytes. A negative size fails the same test.
    if (size < NodeRecordFixedSize || size > NodeRecordFixedSize + NodeRecordMaxText)
        throw EReadError(Format("Invalid tree node record size (%d)", {size}));
    Byte record[NodeRecordFixedSize + NodeRecordMaxText];
    stream->ReadBuffer(record, size);
    // The text length sits behind the six 32-bit fields, at offset 24. It must agree with the
    // record size: a size of 30 requires a length of 5.
    const int length = record[24];
    if (NodeRecordFixedSize + length != size)
        throw EReadError(Format("Invalid tree node record size (%d)", {size}));
    const AnsiString bytes(reinterpret_cast<const char*>(record + NodeRecordFixedSize), static_cast<size_t>(length));
    if (bytes.compare(0, Utf8Marker.size(), Utf8Marker) == 0 && bytes.size() >= Utf8Marker.size()) {
        WideString text;
        // Bytes that carry the marker but are not valid UTF-8 are still read, as 8-bit text
        // without the marker.
        if (!TryUTF8ToWideString(bytes.substr(Utf8Marker.size()), text))
            text = UktAnsiToWide(bytes.substr(Utf8Marker.size()));
        SetText(text);
    } else {
        SetText(UktAnsiToWide(bytes));
    }
    SetImageIndex(ReadInt32(record));
    SetSelectedIndex(ReadInt32(record + 4));
    FStateIndex = ReadInt32(record + 8);
    FOverlayIndex = ReadInt32(record + 12);
    // The 32-bit value is widened with its sign, so on a 64-bit platform a full pointer is not
    // restored from it. TUktTreeNodes::Assign copies the complete values afterwards for that
    // reason.
    SetData(reinterpret_cast<void*>(static_cast<std::intptr_t>(ReadInt32(record + 16))));
    const std::int32_t count = ReadInt32(record + 20);
    // Each child is added empty and then fills itself from the stream. A count of zero or less
    // reads no children.
    for (std::int32_t i = 0; i < count; ++i)
        GetNodeOwner()->AddChild(this, WideString())->ReadData(stream, depth + 1);
}

TUktTreeNodes::TUktTreeNodes(TUktCustomTreeView* owner) : TTreeNodes(owner) {}

TUktCustomTreeView* TUktTreeNodes::GetNodesOwner() const { return static_cast<TUktCustomTreeView*>(GetOwnerView()); }

// Adds the node with an empty text and then gives it Data and text. The cast to TUktTreeNode
// depends on CreateNode, which rejects nodes of other classes.
TUktTreeNode* TUktTreeNodes::AddNode(TTreeNode* relative, const WideString& s, void* ptr, TNodeAttachMode mode)
{
    TTreeNode* node = nullptr;
    switch (mode) {
    case naAdd: node = TTreeNodes::Add(relative, AnsiString()); break;
    case naAddFirst: node = TTreeNodes::AddFirst(relative, AnsiString()); break;
    case naAddChild: node = TTreeNodes::AddChild(relative, AnsiString()); break;
    case naAddChildFirst: node = TTreeNodes::AddChildFirst(relative, AnsiString()); break;
    case naInsert: node = TTreeNodes::Insert(relative, AnsiString()); break;
    }
    auto* wide = static_cast<TUktTreeNode*>(node);
    TUktCustomTreeView* view = GetNodesOwner();
    // One sort once the node has its text and data, not one for the text alone.
    ++view->FSortHold;
    try {
        wide->SetData(ptr);
        wide->SetText(s);
    } catch (...) {
        --view->FSortHold;
        throw;
    }
    --view->FSortHold;
    view->KeepSorted(true);
    return wide;
}

TUktTreeNode* TUktTreeNodes::AddObject(TTreeNode* sibling, const WideString& s, void* ptr) { return AddNode(sibling, s, ptr, naAdd); }
TUktTreeNode* TUktTreeNodes::AddObjectFirst(TTreeNode* sibling, const WideString& s, void* ptr) { return AddNode(sibling, s, ptr, naAddFirst); }
TUktTreeNode* TUktTreeNodes::AddChildObject(TTreeNode* parent, const WideString& s, void* ptr) { return AddNode(parent, s, ptr, naAddChild); }
TUktTreeNode* TUktTreeNodes::AddChildObjectFirst(TTreeNode* parent, const WideString& s, void* ptr) { return AddNode(parent, s, ptr, naAddChildFirst); }
TUktTreeNode* TUktTreeNodes::InsertObject(TTreeNode* sibling, const WideString& s, void* ptr) { return AddNode(sibling, s, ptr, naInsert); }

TUktTreeNode* TUktTreeNodes::InsertNode(TUktTreeNode* node, TTreeNode* sibling, const WideString& s, void* ptr)
{
    TTreeNodes::InsertNode(node, sibling, AnsiString(), ptr);
    node->SetText(s);
    return node;
}

std::unique_ptr<TUktTreeNodesEnumerator> TUktTreeNodes::GetEnumerator() const { return std::make_unique<TUktTreeNodesEnumerator>(this); }

bool TUktTreeNodesEnumerator::MoveNext()
{
    if (FIndex >= FNodes->GetCount() - 1)
        return false;
    ++FIndex;
    return true;
}

// GetNext walks the whole tree, children included, so the list holds the texts of nested nodes
// too, without their levels.
void TUktTreeNodes::GetNodeTexts(TUktStringList* list)
{
    list->Clear();
    for (TUktTreeNode* node = GetFirstNode(); node; node = node->GetNext())
        list->Add(node->GetText());
}

void TUktTreeNodes::WriteData(TStream* stream)
{
    // Counts the top-level nodes only; deeper ones are counted in their parents' records.
    std::int32_t count = 0;
    for (TUktTreeNode* node = GetFirstNode(); node; node = node->getNextSibling())
        ++count;
    WriteInt32(stream, count);
    for (TUktTreeNode* node = GetFirstNode(); node; node = node->getNextSibling())
        node->WriteData(stream);
}

void TUktTreeNodes::ReadData(TStream* stream)
{
    TUktCustomTreeView* view = GetNodesOwner();
    BeginUpdate();
    ++view->FSortHold;
    try {
        // The present nodes are dropped before the first read. A stream that fails part way raises
        // the exception and leaves the nodes read up to then.
        Clear();
        const std::int32_t count = ReadInt32(stream);
        for (std::int32_t i = 0; i < count; ++i)
            AddChild(nullptr, WideString())->ReadData(stream);
    } catch (...) {
        --view->FSortHold;
        EndUpdate();
        throw;
    }
    --view->FSortHold;
    view->KeepSorted(true);
    EndUpdate();
}

void TUktTreeNodes::DefineProperties(TUktFiler* filer, TUktTreeNodes* ancestor)
{
    // Without an ancestor, any node is worth storing. With one, the nodes are stored when the
    // counts differ or a pair at the same index is unequal. The loop runs only on equal counts, so
    // index i exists in both, and it stops at the first difference.
    bool hasData;
    if (!ancestor) {
        hasData = GetCount() > 0;
    } else {
        hasData = ancestor->GetCount() != GetCount();
        for (int i = 0; !hasData && i < GetCount(); ++i)
            hasData = !GetNodeFromIndex(i)->IsEqual(ancestor->GetNodeFromIndex(i));
    }
    filer->DefineProperty(
        "Utf8Data",
        [this](const TUktStreamValue& value) {
            if (value.Type != vaBinary)
                throw EReadError("Invalid property value");
            TStringStream stream(value.Text);
            ReadData(&stream);
        },
        [this] {
            TStringStream stream;
            WriteData(&stream);
            TUktStreamValue value;
            value.Type = vaBinary;
            value.Text = stream.DataString();
            return value;
        },
        hasData);
}

void TUktTreeNodes::Assign(TPersistent* source)
{
    auto* nodes = dynamic_cast<TUktTreeNodes*>(source);
    if (!nodes) {
        TTreeNodes::Assign(source);
        return;
    }
    // Assigning the nodes to themselves would rebuild them from the stream, and there would be no
    // separate source left to take the full Data from.
    if (nodes == this)
        return;
    TUktMemoryStream stream;
    nodes->WriteData(&stream);
    stream.SetPosition(0);
    // The copy is sorted once its nodes carry their full Data.
    TUktCustomTreeView* view = GetNodesOwner();
    // ReadData raises and lowers the same counter and then asks for a sort. With this outer hold
    // the counter is still 1 at that point, so nothing is sorted; a sort there would reorder the
    // nodes and break the parallel walk below, which pairs them by position.
    ++view->FSortHold;
    try {
        ReadData(&stream);
    } catch (...) {
        --view->FSortHold;
        throw;
    }
    --view->FSortHold;
    // The stream keeps 32 bits of Data; the copy takes the full values from the source.
    for (TUktTreeNode *to = GetFirstNode(), *from = nodes->GetFirstNode(); to && from; to = to->GetNext(), from = from->GetNext())
        to->SetData(from->GetData());
    view->KeepSorted(true);
}

// --- tree text files -----------------------------------------------------------------------------------

WideString TUktTreeStrings::CountIndent(const WideString& text, int& level)
{
    // A TAB and a space both count as one level: "\t\tAB" gives level 2 and the text "AB". A line
    // of nothing but blanks gives its length as the level and an empty text.
    size_t i = 0;
    while (i < text.size() && (text[i] == u'\t' || text[i] == u' '))
        ++i;
    level = static_cast<int>(i);
    return text.substr(i);
}

void TUktTreeStrings::SaveTree(TUktCustomTreeView* treeView)
{
    // The text form has no way to quote a text: a leading space or TAB reads back as indentation and a
    // line break as a further node. Such a tree is refused whole, before the list changes, so that no file
    // is written that loads back as another tree.
    for (TUktTreeNode* node = treeView->Items()->GetFirstNode(); node; node = node->GetNext()) {
        // GetText returns a temporary; binding it to a const reference keeps it in existence for
        // the rest of this round.
        const WideString& text = node->GetText();
        if (!text.empty() && (text[0] == u' ' || text[0] == u'\t'))
            throw ETreeViewError(u"Cannot save item \"" + text +
                                 u"\" as a line of text: its leading spaces and TABs would read back as indentation");
        if (text.find_first_of(u"\r\n") != WideString::npos)
            throw ETreeViewError(u"Cannot save item \"" + text +
                                 u"\" as a line of text: it holds a line break");
    }
    // Each node becomes one line with a TAB for each level, so "AB" at level 2 is stored as
    // "\t\tAB", which CountIndent takes apart again.
    BeginUpdate();
    try {
        Clear();
        for (TUktTreeNode* node = treeView->Items()->GetFirstNode(); node; node = node->GetNext())
            Add(WideString(static_cast<size_t>(node->GetLevel()), u'\t') + node->GetText());
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TUktTreeStrings::LoadTree(TUktCustomTreeView* treeView)
{
    TUktTreeNodes* nodes = treeView->Items();
    nodes->BeginUpdate();
    // Each line is placed under the node of the line before it: the tree is sorted once at the end.
    ++treeView->FSortHold;
    try {
        nodes->Clear();
        TUktTreeNode* previous = nullptr;
        int previousLevel = 0;
        for (int i = 0; i < GetCount(); ++i) {
            int level = 0;
            const WideString text = CountIndent(Get(i), level);
            TUktTreeNode* node = nullptr;
            // The first line becomes a top-level node whatever its indentation, as there is no
            // earlier node to place it under.
            if (!previous) {
                node = nodes->AddChild(nullptr, text);
                level = 0;
            } else if (level == previousLevel) {
                node = nodes->AddChild(previous->GetParent(), text);
            } else if (level == previousLevel + 1) {
                node = nodes->AddChild(previous, text);
            } else if (level > previousLevel + 1) {
                // A line can go at most one level deeper than the one before it, since there would
                // be no node to be the parent of the skipped level.
                throw ETreeViewError(u"Invalid level (" + Utf8ToWide(std::to_string(level)) + u") for item \"" + text + u"\"");
            } else {
                // Going back up, the search stops at the ancestor on the wanted level and adds a
                // sibling to it. If the last node is at level 3 and the line at level 1, the walk
                // passes the level 2 parent, stops at level 1 and adds under that node's parent.
                TUktTreeNode* ancestor = previous->GetParent();
                while (ancestor && ancestor->GetLevel() > level)
                    ancestor = ancestor->GetParent();
                node = nodes->AddChild(ancestor ? ancestor->GetParent() : nullptr, text);
            }
            previous = node;
            // Taken from the node and not from the line, because an indented first line was placed
            // at level 0.
            previousLevel = node->GetLevel();
        }
    } catch (...) {
        // A bad line ends the loading with the nodes made so far still in the tree. The hold and
        // the update are released and the view is redrawn before the exception goes on.
        --treeView->FSortHold;
        nodes->EndUpdate();
        treeView->Invalidate();
        throw;
    }
    --treeView->FSortHold;
    treeView->KeepSorted(true);
    nodes->EndUpdate();
}

// --- the view ---

TUktCustomTreeView::TUktCustomTreeView(TComponent* owner) : TUktWideTextControl<TTreeView>(owner)
{
    ReplaceNodes(std::make_unique<TUktTreeNodes>(this));
}

void TUktCustomTreeView::Notification(TComponent* component, TOperation operation)
{
    TUktWideTextControl<TTreeView>::Notification(component, operation);
    if (operation == opRemove && component == FEditor) {
        FEditor = nullptr;
        FEditNode = nullptr;
    }
}

// The smart pointer frees a node of an unsuitable class when the check throws; otherwise the
// caller takes the node over. The check is what the static_casts to TUktTreeNode elsewhere rely
// on.
TTreeNode* TUktCustomTreeView::CreateNode(TTreeNodes* owner, TTreeNode* parent)
{
    TTreeNodeClass nodeClass = TreeNodeClass<TUktTreeNode>();
    if (OnCreateNodeClass)
        OnCreateNodeClass(this, nodeClass);
    std::unique_ptr<TTreeNode> node(nodeClass(owner, parent));
    if (!dynamic_cast<TUktTreeNode*>(node.get()))
        throw EUktInternalError("Internal Error: OnCreateNodeClass.ItemClass must inherit from TUktTreeNode.");
    return node.release();
}

WideString TUktCustomTreeView::NodeDisplayText(TTreeNode* node) { return static_cast<TUktTreeNode*>(node)->GetText(); }

void TUktCustomTreeView::SetSortType(TSortType value)
{
    if (value == FSortType)
        return;
    FSortType = value;
    // Data has no order of its own: stData sorts only when OnCompare gives one.
    if (FSortType == stText || FSortType == stBoth || (FSortType == stData && OnCompare))
        AlphaSort();
}

// Called after a node was added (true) or renamed (false). Sorting by text or by both reacts to
// either. Sorting by data reacts to additions alone, as a new text does not change Data, and it
// needs OnCompare. While FSortHold is above zero nothing is sorted.
void TUktCustomTreeView::KeepSorted(bool added)
{
    if (FSortHold == 0 && (FSortType == stText || FSortType == stBoth || (added && FSortType == stData && OnCompare)))
        AlphaSort();
}

void TUktCustomTreeView::AlphaSort(bool recurse)
{
    SortNodes(
        [this](TTreeNode* node1, TTreeNode* node2) {
            auto* wide1 = static_cast<TUktTreeNode*>(node1);
            auto* wide2 = static_cast<TUktTreeNode*>(node2);
            // Starts at 0, so a handler that leaves the value alone declares the two nodes equal.
            // With a handler present the texts are not compared here at all.
            int compare = 0;
            if (OnCompare)
                OnCompare(this, wide1, wide2, 0, compare);
            else
                compare = WideCompareStr(wide1->GetText(), wide2->GetText());
            return compare;
        },
        recurse);
}

// The lines are read completely before LoadTree clears the nodes, so a file that fails to load
// with an exception leaves the tree as it was.
void TUktCustomTreeView::LoadFromFile(const WideString& fileName)
{
    TUktTreeStrings lines;
    lines.LoadFromFile(fileName);
    lines.LoadTree(this);
}

void TUktCustomTreeView::LoadFromStream(TStream* stream)
{
    TUktTreeStrings lines;
    lines.LoadFromStream(stream);
    lines.LoadTree(this);
}

void TUktCustomTreeView::SaveToFile(const WideString& fileName)
{
    TUktTreeStrings lines;
    // SaveTree refuses an unsuitable tree before the file is touched, so an existing file keeps
    // its contents in that case.
    lines.SaveTree(this);
    lines.SaveToFile(fileName);
}

void TUktCustomTreeView::SaveToStream(TStream* stream)
{
    TUktTreeStrings lines;
    lines.SaveTree(this);
    lines.SaveToStream(stream);
}

void TUktCustomTreeView::EditText(TUktTreeNode* node)
{
    if (!node)
        return;
    if (FEditNode)
        CloseEditor(true);
    MakeLabelEditor(this, FEditor, [this](bool accept) { CloseEditor(accept); });
    SetSelected(node);
    FEditNode = node;
    TRect rect = NodeRect(node);
    // Moves the editor to where the node's text is indented. At level 2 with the root lines shown
    // and an indent of 19, the left edge shifts by (2 + 1) * 19 = 57 pixels.
    rect.Left += (node->GetLevel() + (GetShowRoot() ? 1 : 0)) * GetIndent();
    ShowLabelEditor(FEditor, rect, node->GetText());
}

void TUktCustomTreeView::KeyDown(Word& key, TShiftState shift)
{
    TUktWideTextControl<TTreeView>::KeyDown(key, shift);
    if (key == VK_F2 && shift.Empty() && !FReadOnly && GetSelected()) {
        key = 0;
        EditText(GetSelected());
    }
}

void TUktCustomTreeView::CloseEditor(bool accept)
{
    TUktTreeNode* node = FEditNode;
    if (!node)
        return;
    // As in the list view, this comes before hiding the editor, so that a close raised by OnExit
    // finds no node and returns.
    FEditNode = nullptr;
    const WideString text = FEditor->GetText();
    FEditor->SetVisible(false);
    // A node deleted while its text was being edited has nothing left to take the text.
    TUktTreeNode* alive = Items()->GetFirstNode();
    // The walk compares pointers and does not look into node, which may already have been
    // destroyed.
    while (alive && alive != node)
        alive = alive->GetNext();
    if (!alive)
        return;
    Edit(node, accept ? &text : nullptr);
}

void TUktCustomTreeView::Edit(TUktTreeNode* node, const WideString* text)
{
    if (!text) {
        if (OnCancelEdit)
            OnCancelEdit(this, node);
        return;
    }
    WideString s = *text;
    if (OnEdited)
        OnEdited(this, node, s);
    if (node)
        node->SetText(s);
}

// --- rich edit -----------------------------------------------------------------------------------------

TUktRichEditStrings::TUktRichEditStrings(TUktCustomRichEdit* richEdit) : TUktMemoStrings(richEdit), FRichEdit(richEdit) {}

void TUktRichEditStrings::SetChangeEvents(bool on)
{
    // The mask is read first so that just the ENM_CHANGE bit is altered and the other
    // notifications stay as they are.
    DWORD mask = static_cast<DWORD>(FRichEdit->Perform(EM_GETEVENTMASK, 0, 0));
    mask = on ? (mask | ENM_CHANGE) : (mask & ~ENM_CHANGE);
    FRichEdit->Perform(EM_SETEVENTMASK, 0, static_cast<LPARAM>(mask));
}

void TUktRichEditStrings::SetTextStr(const WideString& value)
{
    // Change notifications are off while the whole text is replaced, and they are turned on again
    // on the failing way out as well.
    SetChangeEvents(false);
    try {
        TUktMemoStrings::SetTextStr(value);
    } catch (...) {
        SetChangeEvents(true);
        throw;
    }
    SetChangeEvents(true);
}

void TUktRichEditStrings::AddStrings(Uktwidestrings::TWideStrings* strings)
{
    TNotifyEvent selectionChange = std::move(FRichEdit->OnSelectionChange);
    // A moved-from handler is not certain to be empty, so it is cleared explicitly. The selection
    // event then stays silent while lines are added, and both ways out put the handler back.
    FRichEdit->OnSelectionChange = nullptr;
    try {
        TUktMemoStrings::AddStrings(strings);
    } catch (...) {
        FRichEdit->OnSelectionChange = std::move(selectionChange);
        throw;
    }
    FRichEdit->OnSelectionChange = std::move(selectionChange);
}

void TUktRichEditStrings::LoadFromStream_BOM(TStream* stream, bool withBOM)
{
    // Plain text goes through the wide memo code, which deals with the byte order mark. Otherwise
    // the framework's own lines read the formatted text, and withBOM plays no part. Saving makes
    // the same choice.
    if (FRichEdit->GetPlainText())
        TUktMemoStrings::LoadFromStream_BOM(stream, withBOM);
    else
        FRichEdit->TCustomRichEdit::GetLines()->LoadFromStream(stream);
}

void TUktRichEditStrings::SaveToStream_BOM(TStream* stream, bool withBOM)
{
    if (FRichEdit->GetPlainText())
        TUktMemoStrings::SaveToStream_BOM(stream, withBOM);
    else
        FRichEdit->TCustomRichEdit::GetLines()->SaveToStream(stream);
}

void TUktRichEditStrings::LoadFromFile(const WideString& fileName)
{
    if (FRichEdit->GetPlainText())
        TUktMemoStrings::LoadFromFile(fileName);
    else
        FRichEdit->TCustomRichEdit::GetLines()->LoadFromFile(UktWideToAnsi(fileName));
}

void TUktRichEditStrings::SaveToFile(const WideString& fileName)
{
    if (FRichEdit->GetPlainText())
        TUktMemoStrings::SaveToFile(fileName);
    else
        FRichEdit->TCustomRichEdit::GetLines()->SaveToFile(UktWideToAnsi(fileName));
}

namespace {

// Rich text in 8 bits: a character beyond ASCII travels as its \u control word (with "?" for readers
// without them), so no code page can lose it.
AnsiString RichTextTo8Bit(const WideString& value)
{
    AnsiString result;
    result.reserve(value.size());
    for (WideChar ch : value) {
        if (ch < 0x80)
            result += static_cast<char>(ch);
        else
            result += "\\u" + std::to_string(static_cast<std::int16_t>(ch)) + "?";
    }
    return result;
}

} // namespace

TUktCustomRichEdit::TUktCustomRichEdit(TComponent* owner)
    : TUktWideTextControl<TCustomRichEdit>(owner), FRichLines(std::make_unique<TUktRichEditStrings>(this))
{
    SetMessageBreaks(rmbCR);
}

// The lines object holds a pointer to this control, so it is released before the base class is
// taken down.
TUktCustomRichEdit::~TUktCustomRichEdit() { FRichLines.reset(); }

WideString TUktCustomRichEdit::GetText()
{
    const WideString text = UktControl_GetText(this);
    return LineBreakStyle() == tlbsCRLF ? text : UktAdjustLineBreaks(text, tlbsCRLF);
}

WideString TUktCustomRichEdit::GetWideSelText()
{
    CHARRANGE range{0, 0};
    Perform(EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&range));
    // The buffer has one unit more than the selection for the terminating zero: a selection from 4
    // to 9 needs 6. The returned count is then limited to what the buffer can hold, so an odd
    // answer cannot read past it.
    std::vector<WideChar> buffer(static_cast<size_t>(std::max(0, range.cpMax - range.cpMin)) + 1);
    const LRESULT count = Perform(EM_GETSELTEXT, 0, reinterpret_cast<LPARAM>(buffer.data()));
    WideString selected(buffer.data(), static_cast<size_t>(std::clamp<LRESULT>(count, 0, static_cast<LRESULT>(buffer.size()) - 1)));
    return LineBreakStyle() == tlbsCRLF ? selected : UktAdjustLineBreaks(selected, tlbsCRLF);
}

// EM_LINEINDEX answers -1 for a line that does not exist; RawWin32CharPos uses that to end its
// loop.
int TUktCustomRichEdit::LineStart(int line) { return static_cast<int>(Perform(EM_LINEINDEX, static_cast<WPARAM>(line), 0)); }

// The message takes the position of a character in the line, not a line number, hence the calls of
// the form LineLength(LineStart(i)). The length excludes the line break.
int TUktCustomRichEdit::LineLength(int start) { return static_cast<int>(Perform(EM_LINELENGTH, static_cast<WPARAM>(start), 0)); }

int TUktCustomRichEdit::EmulatedCharPos(int pos)
{
    if (LineBreakStyle() == tlbsCRLF || pos <= 0)
        return pos;
    const int line = static_cast<int>(Perform(EM_EXLINEFROMCHAR, 0, pos));
    if (!GetWordWrap())
        return ClampToInt(static_cast<long long>(pos) + line);
    // Wrapped lines follow each other without a break between them: only the gaps between the lines'
    // starts and the ends of the lines before them are breaks.
    long long lengths = 0;
    for (int i = 0; i < line; ++i)
        lengths += LineLength(LineStart(i));
    return ClampToInt(static_cast<long long>(pos) + (LineStart(line) - lengths));
}

int TUktCustomRichEdit::RawWin32CharPos(int pos)
{
    if (LineBreakStyle() == tlbsCRLF || pos <= 0)
        return pos;
    int breaks = 0, seen = 0;
    const int lines = FRichLines->GetCount();
    for (int i = 0; i <= lines; ++i) {
        const int start = LineStart(i);
        if (start < 0 || pos < breaks + start)
            break;
        // A line that starts beyond the characters seen so far has a real break before it. After a
        // soft wrap the start equals seen and nothing is counted.
        if (start > seen) {
            ++breaks;
            ++seen;
        }
        const int length = LineLength(start);
        seen += length;
        if (breaks + start <= pos && pos < breaks + start + length)
            break;
    }
    return pos - breaks;
}

int TUktCustomRichEdit::GetSelStart()
{
    DWORD start = 0;
    Perform(EM_GETSEL, reinterpret_cast<WPARAM>(&start), 0);
    return EmulatedCharPos(static_cast<int>(start));
}

void TUktCustomRichEdit::SetSelStart(int value)
{
    const int raw = RawWin32CharPos(value);
    // Both ends get the same position, so setting the start also collapses the selection.
    Perform(EM_SETSEL, static_cast<WPARAM>(raw), raw);
}

int TUktCustomRichEdit::GetSelLength()
{
    CHARRANGE range{0, 0};
    Perform(EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&range));
    // The ends are converted separately, so breaks inside the selection count as two characters.
    // In "ab\rcd" a selection from 1 to 4 becomes 1 to 5, a length of 4.
    return EmulatedCharPos(range.cpMax) - EmulatedCharPos(range.cpMin);
}

void TUktCustomRichEdit::SetSelLength(int value)
{
    // A length that reaches past either end of the int range selects to that end.
    const int start = GetSelStart();
    const int rawStart = RawWin32CharPos(start);
    // The end is worked out in CR LF positions and converted as a whole, because the number of
    // breaks inside the length is not known beforehand. The sum is made in 64 bits; start 2 with
    // length -5 ends at 0.
    const int end = ClampToInt(std::max(0LL, static_cast<long long>(start) + value));
    Perform(EM_SETSEL, static_cast<WPARAM>(rawStart), RawWin32CharPos(end));
}

int TUktCustomRichEdit::FindText(const WideString& searchStr, int startPos, int length, TSearchTypes options)
{
    // A range that reaches past either end of the int range searches to that end.
    startPos = std::max(startPos, 0);
    // A negative length gives an empty range at startPos, and the 64-bit sum keeps a very large
    // length from overflowing.
    const int endPos = ClampToInt(std::max(static_cast<long long>(startPos), static_cast<long long>(startPos) + length));
    FINDTEXTW find{{RawWin32CharPos(startPos), RawWin32CharPos(endPos)}, searchStr.c_str()};
    WPARAM flags = FR_DOWN;
    if (options.Contains(stWholeWord))
        flags |= FR_WHOLEWORD;
    if (options.Contains(stMatchCase))
        flags |= FR_MATCHCASE;
    // The control reports -1 when nothing is found, and EmulatedCharPos returns that unchanged.
    return EmulatedCharPos(static_cast<int>(Perform(EM_FINDTEXTW, flags, reinterpret_cast<LPARAM>(&find))));
}

void TUktCustomRichEdit::SetText(const WideString& value)
{
    if (IsRTF(value)) {
        SetRTFText(ST_DEFAULT, RichTextTo8Bit(value));
        return;
    }
    // GetText uses CR LF, so the comparison is made in that form; the text is converted to the
    // control's own breaks when it is written. An equal text is not written again.
    if (value != GetText())
        UktControl_SetText(this, UktAdjustLineBreaks(value, LineBreakStyle()));
}

void TUktCustomRichEdit::SetWideSelText(const WideString& value)
{
    if (IsRTF(value))
        SetRTFText(ST_SELECTION, RichTextTo8Bit(value));
    else
        TCustomRichEdit::SetSelTextW(UktAdjustLineBreaks(value, tlbsCRLF));   // the framework's member takes CR LF
}

LRESULT TUktCustomRichEdit::SetRTFText(DWORD flags, const AnsiString& value)
{
    // The second field is the code page, where 0 is the system's default. It does not affect the
    // result, since both callers pass text that RichTextTo8Bit has reduced to ASCII.
    SETTEXTEX settings{flags, 0};
    return Perform(EM_SETTEXTEX, reinterpret_cast<WPARAM>(&settings), reinterpret_cast<LPARAM>(value.c_str()));
}

void TUktCustomRichEdit::CreateWnd()
{
    TUktWideTextControl<TCustomRichEdit>::CreateWnd();
    FUsesActiveIMM = EnsureActiveIMM();
}

bool TUktCustomRichEdit::SwallowsReturn(TShiftState shift) const
{
    // Keeps just the three modifier keys, so that other flags in the state, such as mouse buttons,
    // do not matter. With WantReturns off, Ctrl+Enter passes while plain Enter and
    // Ctrl+Shift+Enter are swallowed.
    const TShiftState keys = shift * TShiftState{ssShift, ssCtrl, ssAlt};
    return !GetWantReturns() && !(keys == TShiftState{ssCtrl});
}

void TUktCustomRichEdit::KeyDown(Word& key, TShiftState shift)
{
    TUktWideTextControl<TCustomRichEdit>::KeyDown(key, shift);
    if (key == VK_RETURN && SwallowsReturn(shift))
        key = 0;
}

bool TUktCustomRichEdit::EditChar(WideChar ch)
{
    // Enter arrives as a key and again as a character, so clearing the key in KeyDown is not
    // enough by itself. The same rule is applied to the character here.
    if ((ch == u'\r' || ch == u'\n') && SwallowsReturn(GetShiftState()))
        return false;
    return TUktWideTextControl<TCustomRichEdit>::EditChar(ch);
}
