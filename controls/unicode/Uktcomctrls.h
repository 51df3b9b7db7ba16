// Common controls with wide hints and captions: up-down, track bar, progress bar, tab control, page
// control and tab sheet, tool bar and tool button, status bar. Each keeps the framework's behaviour and
// adds the kit's wide Hint (and Caption where the control shows one).
#pragma once

#include "controls/unicode/Uktmenus.h"
#include "controls/unicode/Uktstdctrls.h"
#include "controls/unicode/Uktsysutils.h"
#include "framework/controls/ComCtrls.h"
#include "framework/controls/ComCtrlsBars.h"
#include "framework/controls/ComCtrlsRich.h"

class TUktCustomUpDown : public TUktWideTextControl<TUpDown> {
public:
    using TUktWideTextControl<TUpDown>::TUktWideTextControl;
};

class TUktUpDown : public TUktCustomUpDown {
public:
    using TUktCustomUpDown::TUktCustomUpDown;
};

class TUktTrackBar : public TUktWideTextControl<TTrackBar> {
public:
    using TUktWideTextControl<TTrackBar>::TUktWideTextControl;
};

class TUktProgressBar : public TUktWideTextControl<TProgressBar> {
public:
    using TUktWideTextControl<TProgressBar>::TUktWideTextControl;
};

class TUktPageScroller : public TUktWideTextControl<TPageScroller> {
public:
    using TUktWideTextControl<TPageScroller>::TUktWideTextControl;
};

// The wide tab texts of a tab control. The framework's tab list keeps their 8-bit forms and the objects;
// a text changed there by code that knows only the 8-bit side is taken over by the next read.
class TUktTabStrings : public TUktStrings {
public:
    // tabControl (may be none) has its tab images brought up to date after each text set or inserted.
    explicit TUktTabStrings(TStrings* frameworkTabs, TCustomTabControl* tabControl = nullptr)
        : FTabs(frameworkTabs), FTabControl(tabControl)
    {
    }
    // A bad index raises EListError "Failed to retrieve tab at index %d"; a text longer than 4095 units
    // reads back as its first 4095.
    WideString Get(int index) const override;
    int GetCount() const override { return FTabs->GetCount(); }
    TObject* GetObject(int index) const override { return FTabs->GetObject(index); }
    void PutObject(int index, TObject* object) override { FTabs->PutObject(index, object); }
    // A bad index raises EListError "Failed to set tab "%s" at index %d".
    void Put(int index, const WideString& s) override;
    void Insert(int index, const WideString& s) override;
    void Delete(int index) override;
    void Clear() override;
    void SetUpdateState(bool updating) override;

private:
    void Align() const;
    TStrings* FTabs;
    TCustomTabControl* FTabControl;
    mutable std::vector<WideString> FTexts;
};

// The image of a tab: its index, unless the control's OnGetImageIndex says another.
int GetTabImageIndex(TCustomTabControl* tabControl, int tabIndex);

class TUktCustomTabControl : public TUktWideTextControl<TTabControl> {
public:
    explicit TUktCustomTabControl(TComponent* owner);
    TUktStrings* GetTabs() const { return FWideTabs.get(); }
    TUktStrings* Tabs() const { return FWideTabs.get(); }
    void SetTabs(TUktStrings* value) { FWideTabs->Assign(value); }

protected:
    WideString TabDisplayCaption(int index) const override { return FWideTabs->Get(index); }
    // Alt and the "&" character of a wide tab text selects that tab when OnChanging allows it.
    void CMDialogChar(TWMKey& message) override;

private:
    std::unique_ptr<TUktTabStrings> FWideTabs;
};

class TUktTabControl : public TUktCustomTabControl {
public:
    using TUktCustomTabControl::TUktCustomTabControl;
};

// Each tab shows its sheet's wide caption; Alt and the "&" character of a caption selects its page.
// As a dock site, a docked form's tab shows its wide caption, and later caption changes its first line.
class TUktPageControl : public TUktWideTextControl<TPageControl> {
public:
    using TUktWideTextControl<TPageControl>::TUktWideTextControl;

protected:
    void CMDialogChar(TWMKey& message) override;
    void CMDockClient(TMessage& message) override;
    void CMDockNotification(TMessage& message) override;
    void DoAddDockClient(TControl* client, const TRect& rect) override;

private:
    TTabSheet* FDockingSheet = nullptr;   // the sheet of a control that is docking
};

class TUktTabSheet : public TUktWideTextControl<TTabSheet> {
public:
    using TUktWideTextControl<TTabSheet>::TUktWideTextControl;
};

// A tool button that can stand for a menu item: it takes the item's wide caption and hint, and a click
// runs the item; an item with sub-items drops them down below the button, where a click on an entry
// runs that item.
class TUktToolButton : public TUktWideTextControl<TToolButton> {
public:
    using TUktWideTextControl<TToolButton>::TUktWideTextControl;
    ~TUktToolButton() override;
    TMenuItem* GetMenuItem() const { return FMenuItem; }
    void SetMenuItem(TMenuItem* value);
    void Click() override;
    void Notification(TComponent* component, TOperation operation) override;

protected:
    // "MenuItem": the form's menu item, by its name.
    void DefineProperties(TFiler* filer) override;

private:
    void DropDownSubItems();
    TMenuItem* FMenuItem = nullptr;
    std::unique_ptr<TPopupMenu> FDropDown;   // the sub-items as last dropped down
};

class TUktToolBar : public TUktWideTextControl<TToolBar> {
public:
    using TUktWideTextControl<TToolBar>::TUktWideTextControl;
    TMenu* GetMenu() const { return FMenu; }
    // Replaces the buttons by one tool button per top-level item of the menu (none for nullptr, which
    // keeps the buttons) and shows their captions; the same menu again changes nothing.
    void SetMenu(TMenu* value);
    void Notification(TComponent* component, TOperation operation) override;

protected:
    // "Menu": the form's menu, by its name.
    void DefineProperties(TFiler* filer) override;

private:
    TMenu* FMenu = nullptr;
};

// A status panel with a wide text; the framework's 8-bit text holds its conversion.
class TUktStatusPanel : public TStatusPanel {
public:
    explicit TUktStatusPanel(TCollection* collection) : TStatusPanel(collection) {}
    WideString GetText();
    void SetText(const WideString& value);
    void SetInheritedText(const AnsiString& value) { TStatusPanel::SetText(value); }
    void Assign(TPersistent* source) override;
    // The wide Text (always stored) in the form stream, with its "W" and "_UTF7" companions.
    void DefineProperties(TFiler* filer) override;

private:
    WideString FWideText;
};

class TUktStatusPanels : public TStatusPanels {
public:
    explicit TUktStatusPanels(TStatusBar* statusBar, TCollectionItemClass panelClass = CollectionItemClass<TUktStatusPanel>())
        : TStatusPanels(statusBar, std::move(panelClass))
    {
    }
    TUktStatusPanel* Add() { return static_cast<TUktStatusPanel*>(TStatusPanels::Add()); }
    TUktStatusPanel* Insert(int index) { return static_cast<TUktStatusPanel*>(TCollection::Insert(index)); }
    // A new panel at index (at the end for a negative index or one past the panels), a copy of item when
    // one is given.
    TUktStatusPanel* AddItem(TUktStatusPanel* item, int index = -1);
    TUktStatusPanel* GetItem(int index) const { return static_cast<TUktStatusPanel*>(TStatusPanels::GetItem(index)); }
    TUktStatusPanel* Items(int index) const { return GetItem(index); }
};

// A status bar with wide panel texts and a wide simple text; the framework's 8-bit texts hold their
// conversions and, once changed through the framework, the wide texts follow them.
class TUktCustomStatusBar : public TUktWideTextControl<TStatusBar> {
public:
    explicit TUktCustomStatusBar(TComponent* owner);
    TUktStatusPanels* GetPanels() const { return static_cast<TUktStatusPanels*>(TStatusBar::GetPanels()); }
    TUktStatusPanels* Panels() const { return GetPanels(); }
    void SetPanels(TUktStatusPanels* value) { GetPanels()->Assign(value); }
    WideString GetSimpleText();
    void SetSimpleText(const WideString& value);
    // The framework's 8-bit simple text alone (the wide text follows it on its next read).
    void SetInheritedSimpleText(const AnsiString& value) { TStatusBar::SetSimpleText(value); }
    // WideValue with as many leading TABs as AnsiValue has.
    static WideString SyncLeadingTabs(const WideString& wideValue, const AnsiString& ansiValue);
    // The wide hint of the kit's hint action goes to the first panel (the simple text without panels or
    // with SimplePanel on); any other hint action shows as the framework shows it.
    bool ExecuteHintAction(THintAction* action) override;

protected:
    WideString PanelDisplayText(TStatusPanel* panel) override { return static_cast<TUktStatusPanel*>(panel)->GetText(); }
    WideString SimpleDisplayText() override { return GetSimpleText(); }
    // The bar's panels: a collection of GetPanelClass's panels. The constructor makes them with this
    // class's choice (a descendant's constructor may replace them through ReplacePanels(CreatePanels())).
    virtual std::unique_ptr<TUktStatusPanels> CreatePanels();
    virtual TCollectionItemClass GetPanelClass() const { return CollectionItemClass<TUktStatusPanel>(); }

private:
    WideString FWideSimpleText;
};

class TUktStatusBar : public TUktCustomStatusBar {
public:
    using TUktCustomStatusBar::TUktCustomStatusBar;
};

// --- date-time picker and month calendar ---------------------------------------------------------------

class TUktDateTimePicker : public TUktWideTextControl<TDateTimePicker> {
public:
    using TUktWideTextControl<TDateTimePicker>::TUktWideTextControl;
};

// A month calendar whose Date is a whole day: a time of day given is cut off (toward zero).
class TUktMonthCalendar : public TUktWideTextControl<TMonthCalendar> {
public:
    using TUktWideTextControl<TMonthCalendar>::TUktWideTextControl;
    TDateTime GetDate() const;
    void SetDate(TDateTime value);
    // Asks again for the bold days of every shown month (the framework asks on its own when the window
    // is made and when the month changes).
    void ForceGetMonthInfo() { RequestDayStates(); }
};

// --- list view -----------------------------------------------------------------------------------------
//
// The framework's items and columns keep 8-bit copies of the texts (its own code reads and writes
// them); the kit's items and columns hold the wide texts. A wide write stores the wide text and its
// 8-bit form; a wide read first takes over an 8-bit text that code knowing only the 8-bit side changed.

class TUktCustomListView;
class TUktListItem;
class TUktListItems;

class TUktListColumn : public TListColumn {
public:
    explicit TUktListColumn(TCollection* collection);
    void Assign(TPersistent* source) override;
    WideString GetCaption();
    void SetCaption(const WideString& value);
    void SetInheritedCaption(const AnsiString& value) { TListColumn::SetCaption(value); }
    // The wide Caption (always stored) in the form stream, with its "W" and "_UTF7" companions.
    void DefineProperties(TFiler* filer) override;

private:
    WideString FWideCaption;
};

class TUktListColumns : public TListColumns {
public:
    explicit TUktListColumns(TUktCustomListView* owner);
    TUktCustomListView* Owner() const;
    TUktListColumn* Add();
    TUktListColumn* GetItem(int index) const;
    TUktListColumn* Items(int index) const { return GetItem(index); }
};

// The wide texts of an item's sub-items. The objects attached to sub-items live only in the framework's
// 8-bit sub-items of the same item, index for index. Every change is mirrored into the 8-bit list unless
// the list is following that list's own change.
class TWideSubItems : public TUktStringList {
public:
    explicit TWideSubItems(TUktListItem* owner) : FOwner(owner) {}
    void Put(int index, const WideString& s) override;
    TObject* GetObject(int index) const override;
    void PutObject(int index, TObject* object) override;
    void Clear() override;
    void Delete(int index) override;
    void Exchange(int index1, int index2) override;
    void SetUpdateState(bool updating) override;
    // Takes over the 8-bit sub-items changed by code that knows only them; a wide text whose 8-bit form
    // still equals the 8-bit text at its index stays.
    void FollowAnsiSubItems();

protected:
    void InsertItem(int index, const WideString& s, TObject* object) override;

private:
    TStrings* AnsiSubItems() const;
    bool FMirrorOff = false;
    TUktListItem* FOwner;
};

class TUktListItem : public TListItem {
public:
    explicit TUktListItem(TListItems* owner);
    ~TUktListItem() override;
    WideString GetCaption();
    void SetCaption(const WideString& value);
    void SetInheritedCaption(const AnsiString& value) { TListItem::SetCaption(value); }
    TUktStrings* GetSubItems() const { return FWideSubItems.get(); }
    TUktStrings* SubItems() const { return FWideSubItems.get(); }
    // A missing value changes nothing.
    void SetSubItems(TUktStrings* value);
    // From a kit item: caption, Data, image, indent, overlay and state index, sub-items with their
    // objects, then Checked.
    void Assign(TPersistent* source) override;
    bool GetChecked() const { return FChecked; }
    void SetChecked(bool value) { FChecked = value; }
    TUktCustomListView* GetListView() const;
    // The items of the item's list view (nullptr for an item outside one).
    TUktListItems* GetUktOwner() const;

private:
    friend class TWideSubItems;
    friend class TUktCustomListView;
    WideString FWideCaption;
    std::unique_ptr<TWideSubItems> FWideSubItems;
    bool FChecked = false;
};

class TUktListItemsEnumerator;

class TUktListItems {
public:
    explicit TUktListItems(TListItems* items) : FItems(items) {}
    TUktListItem* Add();
    TUktListItem* Insert(int index);
    // A new item at index (at the end for a negative index or one past the items), a copy of item when
    // one is given.
    TUktListItem* AddItem(TUktListItem* item, int index = -1);
    TUktListItem* GetItem(int index) const;
    TUktListItem* Item(int index) const { return GetItem(index); }
    // The item at index takes value's texts and state (Assign).
    void SetItem(int index, TUktListItem* value) { GetItem(index)->Assign(value); }
    int GetCount() const { return FItems->GetCount(); }
    int Count() const { return GetCount(); }
    void Delete(int index) { FItems->Delete(index); }
    void Clear() { FItems->Clear(); }
    void BeginUpdate() { FItems->BeginUpdate(); }
    void EndUpdate() { FItems->EndUpdate(); }
    TUktCustomListView* Owner() const;
    std::unique_ptr<TUktListItemsEnumerator> GetEnumerator() const;
    TListItems* Framework() const { return FItems; }

private:
    TListItems* FItems;
};

class TUktListItemsEnumerator : public TObject {
public:
    explicit TUktListItemsEnumerator(const TUktListItems* items) : FItems(items) {}
    // Advances while there is a next item; on the last one it answers false and stays there.
    bool MoveNext();
    TUktListItem* GetCurrent() const { return FItems->GetItem(FIndex); }

private:
    int FIndex = -1;
    const TUktListItems* FItems;
};

// The edited label: Item, the text that the edit leaves (S may be changed by the handler).
using TUktLVEditedEvent = std::function<void(TObject* sender, TUktListItem* item, WideString& s)>;
// An owner-data search with the wide text searched for.
using TUktLVOwnerDataFindEvent = std::function<void(TObject* sender, TItemFind find, const WideString& findString, const TPoint& findPosition,
                                                    void* findData, int startIndex, TSearchDirection direction, bool wrap, int& index)>;
using TUktLVCancelEditEvent = std::function<void(TObject* sender, TUktListItem* item)>;

// The framework's list view showing, sorting and editing the wide texts of its items, sub-items and
// columns.
class TUktCustomListView : public TUktWideTextControl<TListView>, public IWideCustomListControl {
public:
    explicit TUktCustomListView(TComponent* owner);
    void Notification(TComponent* component, TOperation operation) override;
    TUktListColumns* GetColumns() const { return static_cast<TUktListColumns*>(TListView::GetColumns()); }
    TUktListColumns* Columns() const { return GetColumns(); }
    TUktListColumns* GetListColumns() const { return GetColumns(); }
    void SetListColumns(TUktListColumns* value) { GetColumns()->Assign(value); }
    // The column at index (EListError outside the columns).
    TUktListColumn* ColumnFromIndex(int index) const { return GetColumns()->GetItem(index); }
    // The first column whose order tag (the index under which the list first knew it, kept when the
    // columns move) is tag; nullptr for none.
    TUktListColumn* GetColumnFromTag(int tag) const;
    TUktListItems* GetItems() { return &FItemsView; }
    TUktListItems* Items() { return &FItemsView; }
    TUktListItem* GetSelected() const { return static_cast<TUktListItem*>(TListView::GetSelected()); }
    TUktListItem* GetItemFocused() const { return static_cast<TUktListItem*>(TListView::GetItemFocused()); }
    void SetItemFocused(TUktListItem* value) { TListView::SetItemFocused(value); }
    TUktListItem* GetDropTarget() const { return static_cast<TUktListItem*>(TListView::GetDropTarget()); }
    void SetDropTarget(TUktListItem* value) { TListView::SetDropTarget(value); }
    TUktListItem* GetTopItem() const { return static_cast<TUktListItem*>(TListView::GetTopItem()); }
    TUktListItem* GetItemAt(int x, int y) const { return static_cast<TUktListItem*>(TListView::GetItemAt(x, y)); }
    // Adds an item with the caption and Data.
    void AddItem(const WideString& item, TObject* object) override;
    // Adds every selected item, in index order, with its caption and Data to a list control.
    void CopySelection(TControl* destination);
    // The next item from StartIndex (the start item itself when Inclusive) whose caption equals Value,
    // ignoring case, or begins with it when Partial; Wrap goes on from the first item. nullptr: none.
    TUktListItem* FindCaption(int startIndex, const WideString& value, bool partial, bool inclusive, bool wrap);
    int StringWidth(const WideString& s);
    // The in-place label editor: opens over the item's label with its caption (the user opens it with F2
    // on the focused item unless the list is ReadOnly). Enter (or leaving the editor) ends the edit, Escape
    // cancels it; the list's OnKeyDown, OnKeyPress and OnKeyUp see the editor's keys first.
    void EditCaption(TUktListItem* item);
    bool GetReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool value) { FReadOnly = value; }
    bool IsEditing() const { return FEditItem != nullptr; }
    // Ends an edit of Item: with a text, OnEdited may change it and the item's caption becomes it;
    // without one (cancelled) OnCancelEdit is told and nothing changes.
    void Edit(TUktListItem* item, const WideString* text);
    void BeginChangingWideItem() { ++FWideChangeDepth; }
    void EndChangingWideItem()
    {
        if (FWideChangeDepth > 0)
            --FWideChangeDepth;
    }
    bool ChangingWideItem() const { return FWideChangeDepth > 0; }
    // What the user typed for the incremental search ("" when nothing is pending).
    WideString GetSearchString() const { return GetSearchStringW(); }

    TUktLVEditedEvent OnEdited;
    TUktLVCancelEditEvent OnCancelEdit;
    // Owner-data search with the wide text; without it the framework's 8-bit OnDataFind answers.
    TUktLVOwnerDataFindEvent OnDataFind;

protected:
    // Items of the kit's item class; OnCreateItemClass may name a descendant of it, any other class
    // raises EUktInternalError and adds nothing.
    std::unique_ptr<TListItem> CreateListItem(TListItems* owner) override;
    // Owner-data mode: the item's wide texts are cleared before OnData fills it.
    bool OwnerDataFetch(TListItem* item, TItemRequest request) override;
    int OwnerDataFind(TItemFind find, const WideString& findString, const TPoint& findPosition, void* findData, int startIndex,
                      TSearchDirection direction, bool wrap) override;
    virtual bool OwnerDataFetchW(TUktListItem* item, TItemRequest request);
    virtual int OwnerDataFindW(TItemFind find, const WideString& findString, const TPoint& findPosition, void* findData, int startIndex,
                               TSearchDirection direction, bool wrap);
    // F2: the label editor on the focused item.
    void KeyDown(Word& key, TShiftState shift) override;
    WideString ItemDisplayText(TListItem* item, int column) override;
    WideString ColumnDisplayText(TListColumn* column) override;
    // Without OnCompare: the locale order of the wide captions.
    int CompareItems(TListItem* item1, TListItem* item2) override;

private:
    void CloseEditor(bool accept);
    TUktListItems FItemsView;
    int FWideChangeDepth = 0;
    bool FReadOnly = false;
    TUktEdit* FEditor = nullptr;
    TUktListItem* FEditItem = nullptr;
};

class TUktListView : public TUktCustomListView {
public:
    using TUktCustomListView::TUktCustomListView;
};

// --- tree view -----------------------------------------------------------------------------------------

class TUktCustomTreeView;
class TUktTreeNodes;

class TUktTreeNode : public TTreeNode {
public:
    TUktTreeNode(TTreeNodes* owner, TTreeNode* parent) : TTreeNode(owner, parent) {}
    WideString GetText();
    void SetText(const WideString& value);
    void SetInheritedText(const AnsiString& value) { TTreeNode::SetText(value); }
    // Equal wide texts (exact) and equal Data.
    bool IsEqual(TUktTreeNode* node);
    // Kit nodes: the wide text, images, state and overlay index and Data (not the children).
    void Assign(TPersistent* source) override;
    int GetStateIndex() const { return FStateIndex; }
    void SetStateIndex(int value) { FStateIndex = value; }
    int GetOverlayIndex() const { return FOverlayIndex; }
    void SetOverlayIndex(int value) { FOverlayIndex = value; }
    // One "Utf8Data" node record and, depth first, the records of its children; a record nested more
    // than MaxReadDepth levels below this node raises EReadError.
    static constexpr int MaxReadDepth = 1000;
    void ReadData(TStream* stream);
    void WriteData(TStream* stream);

    TUktTreeNode* GetParent() const { return static_cast<TUktTreeNode*>(TTreeNode::GetParent()); }
    TUktTreeNode* GetItem(int index) const { return static_cast<TUktTreeNode*>(TTreeNode::GetItem(index)); }
    TUktTreeNode* getFirstChild() const { return static_cast<TUktTreeNode*>(TTreeNode::GetFirstChild()); }
    TUktTreeNode* getNextSibling() const { return static_cast<TUktTreeNode*>(TTreeNode::GetNextSibling()); }
    TUktTreeNode* getPrevSibling() const { return static_cast<TUktTreeNode*>(TTreeNode::GetPrevSibling()); }
    TUktTreeNode* GetNext() const { return static_cast<TUktTreeNode*>(TTreeNode::GetNext()); }
    TUktTreeNode* GetPrev() const { return static_cast<TUktTreeNode*>(TTreeNode::GetPrev()); }
    TUktTreeNode* GetLastChild() const { return static_cast<TUktTreeNode*>(TTreeNode::GetLastChild()); }
    TUktTreeNode* GetNextChild(TTreeNode* value) const { return static_cast<TUktTreeNode*>(TTreeNode::GetNextChild(value)); }
    TUktTreeNode* GetPrevChild(TTreeNode* value) const { return static_cast<TUktTreeNode*>(TTreeNode::GetPrevChild(value)); }
    TUktTreeNode* GetNextVisible() const { return static_cast<TUktTreeNode*>(TTreeNode::GetNextVisible()); }
    TUktTreeNode* GetPrevVisible() const { return static_cast<TUktTreeNode*>(TTreeNode::GetPrevVisible()); }
    void SetItem(int index, TUktTreeNode* value) { TTreeNode::SetItem(index, value); }
    TUktTreeNodes* GetNodeOwner() const;
    TUktCustomTreeView* GetTreeView() const;

private:
    void ReadData(TStream* stream, int depth);
    WideString FWideText;
    int FStateIndex = -1;
    int FOverlayIndex = -1;
};

class TUktTreeNodesEnumerator;
class TUktStringList;

class TUktTreeNodes : public TTreeNodes {
public:
    explicit TUktTreeNodes(TUktCustomTreeView* owner);
    TUktTreeNode* Add(TTreeNode* sibling, const WideString& s) { return AddObject(sibling, s, nullptr); }
    TUktTreeNode* AddObject(TTreeNode* sibling, const WideString& s, void* ptr);
    TUktTreeNode* AddFirst(TTreeNode* sibling, const WideString& s) { return AddObjectFirst(sibling, s, nullptr); }
    TUktTreeNode* AddObjectFirst(TTreeNode* sibling, const WideString& s, void* ptr);
    TUktTreeNode* AddChild(TTreeNode* parent, const WideString& s) { return AddChildObject(parent, s, nullptr); }
    TUktTreeNode* AddChildObject(TTreeNode* parent, const WideString& s, void* ptr);
    TUktTreeNode* AddChildFirst(TTreeNode* parent, const WideString& s) { return AddChildObjectFirst(parent, s, nullptr); }
    TUktTreeNode* AddChildObjectFirst(TTreeNode* parent, const WideString& s, void* ptr);
    TUktTreeNode* Insert(TTreeNode* sibling, const WideString& s) { return InsertObject(sibling, s, nullptr); }
    TUktTreeNode* InsertObject(TTreeNode* sibling, const WideString& s, void* ptr);
    // Inserts node, a kit node made for this collection, before sibling.
    TUktTreeNode* InsertNode(TUktTreeNode* node, TTreeNode* sibling, const WideString& s, void* ptr);
    TUktTreeNode* GetNode(HTREEITEM itemId) const { return static_cast<TUktTreeNode*>(TTreeNodes::GetNode(itemId)); }
    TUktTreeNode* GetNodeFromIndex(int index) const { return static_cast<TUktTreeNode*>(TTreeNodes::GetNodeFromIndex(index)); }
    TUktTreeNode* Item(int index) const { return GetNodeFromIndex(index); }
    TUktTreeNode* GetFirstNode() const { return static_cast<TUktTreeNode*>(TTreeNodes::GetFirstNode()); }
    TUktCustomTreeView* GetNodesOwner() const;
    std::unique_ptr<TUktTreeNodesEnumerator> GetEnumerator() const;
    // Every node's wide text, depth first.
    void GetNodeTexts(TUktStringList* list);
    // The "Utf8Data" value: a 32-bit count of top-level nodes, then their records. Reading replaces the
    // nodes; a record of a bad size raises EReadError and a stream that ends early the stream's read error.
    void ReadData(TStream* stream);
    void WriteData(TStream* stream);
    // "Utf8Data" beside the framework's node texts: written when there is no ancestor and the tree has
    // nodes, or when the ancestor's nodes differ (count, or a node not IsEqual at its index).
    void DefineProperties(TUktFiler* filer, TUktTreeNodes* ancestor);
    using TTreeNodes::DefineProperties;
    // From kit nodes: a copy of the whole tree through the node stream.
    void Assign(TPersistent* source) override;

private:
    TUktTreeNode* AddNode(TTreeNode* relative, const WideString& s, void* ptr, TNodeAttachMode mode);
};

class TUktTreeNodesEnumerator : public TObject {
public:
    explicit TUktTreeNodesEnumerator(const TUktTreeNodes* nodes) : FNodes(nodes) {}
    bool MoveNext();
    TUktTreeNode* GetCurrent() const { return FNodes->GetNodeFromIndex(FIndex); }

private:
    int FIndex = -1;
    const TUktTreeNodes* FNodes;
};

// A tree as indented text: one line per node, depth first, the level written as that many TABs.
class TUktTreeStrings : public TUktStringList {
public:
    void SaveTree(TUktCustomTreeView* treeView);
    // Rebuilds the tree's nodes. Each leading TAB or space counts as one level; the first line is a
    // top-level node whatever its indent; a line more than one level deeper than the line before raises
    // ETreeViewError "Invalid level (%d) for item "%s"" (the nodes built so far stay).
    void LoadTree(TUktCustomTreeView* treeView);
    static WideString CountIndent(const WideString& text, int& level);
};

enum TSortType { stNone, stData, stText, stBoth };
using TUktTVEditedEvent = std::function<void(TObject* sender, TUktTreeNode* node, WideString& s)>;
using TUktTVCancelEditEvent = std::function<void(TObject* sender, TUktTreeNode* node)>;
using TUktTVCompareEvent = std::function<void(TObject* sender, TUktTreeNode* node1, TUktTreeNode* node2, int data, int& compare)>;

class TUktCustomTreeView : public TUktWideTextControl<TTreeView> {
public:
    explicit TUktCustomTreeView(TComponent* owner);
    void Notification(TComponent* component, TOperation operation) override;
    TUktTreeNodes* GetItems() const { return static_cast<TUktTreeNodes*>(TTreeView::GetItems()); }
    TUktTreeNodes* Items() const { return GetItems(); }
    void SetItems(TUktTreeNodes* value) { GetItems()->Assign(value); }
    TUktTreeNode* GetSelected() const { return static_cast<TUktTreeNode*>(TTreeView::GetSelected()); }
    TUktTreeNode* GetNodeAt(int x, int y) const { return static_cast<TUktTreeNode*>(TTreeView::GetNodeAt(x, y)); }
    TUktTreeNode* GetTopItem() const { return static_cast<TUktTreeNode*>(TTreeView::GetTopItem()); }
    void SetTopItem(TUktTreeNode* value) { TTreeView::SetTopItem(value); }
    TUktTreeNode* GetSelections(TList* list) const { return static_cast<TUktTreeNode*>(TTreeView::GetSelections(list)); }
    TUktTreeNode* GetDropTarget() const { return static_cast<TUktTreeNode*>(TTreeView::GetDropTarget()); }
    void SetDropTarget(TUktTreeNode* value) { TTreeView::SetDropTarget(value); }
    TUktTreeNodes* GetTreeNodes() const { return GetItems(); }
    void SetTreeNodes(TUktTreeNodes* value) { SetItems(value); }
    // stText and stBoth keep the siblings in the order of OnCompare, else of the wide texts (locale order):
    // a node added, renamed or loaded goes to its place; stData keeps the order of OnCompare, and only
    // when it is assigned (a rename changes no data, so only an added node is placed).
    TSortType GetSortType() const { return FSortType; }
    void SetSortType(TSortType value);
    void AlphaSort(bool recurse = true);
    void LoadFromFile(const WideString& fileName);
    void LoadFromStream(TStream* stream);
    void SaveToFile(const WideString& fileName);
    void SaveToStream(TStream* stream);
    // The in-place text editor over the node (the user opens it with F2 on the selected node unless the
    // tree is ReadOnly); the tree's key events see the editor's keys first, as for the list view.
    void EditText(TUktTreeNode* node);
    bool IsEditing() const { return FEditNode != nullptr; }
    bool GetReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool value) { FReadOnly = value; }
    void Edit(TUktTreeNode* node, const WideString* text);

    TUktTVEditedEvent OnEdited;
    TUktTVCancelEditEvent OnCancelEdit;
    TUktTVCompareEvent OnCompare;

protected:
    TTreeNode* CreateNode(TTreeNodes* owner, TTreeNode* parent) override;
    WideString NodeDisplayText(TTreeNode* node) override;
    // F2: the text editor on the selected node.
    void KeyDown(Word& key, TShiftState shift) override;

private:
    friend class TUktTreeNode;
    friend class TUktTreeNodes;
    friend class TUktTreeStrings;
    void CloseEditor(bool accept);
    // Sorts again after a node was added (added) or renamed, when the sort type keeps such a node in
    // order; loads that add many nodes hold it (FSortHold) and sort once at their end.
    void KeepSorted(bool added);
    TSortType FSortType = stNone;
    int FSortHold = 0;
    bool FReadOnly = false;
    TUktEdit* FEditor = nullptr;
    TUktTreeNode* FEditNode = nullptr;
};

class TUktTreeView : public TUktCustomTreeView {
public:
    using TUktCustomTreeView::TUktCustomTreeView;
};

// --- rich edit -----------------------------------------------------------------------------------------
//
// The control's window counts a line break as the one character CR (the framework's rich edit in its
// single-CR message mode); its users see CR LF breaks, and every text, position and selection is converted
// between the two.

class TUktCustomRichEdit;

// The rich edit's lines. With PlainText on, files and streams are wide plain text (a byte-order mark
// chooses the encoding when reading; UTF-16LE with its mark when writing); with it off, rich text through
// the framework's reader and writer.
class TUktRichEditStrings : public TUktMemoStrings {
public:
    explicit TUktRichEditStrings(TUktCustomRichEdit* richEdit);
    // Replaces the text without a change notification.
    void SetTextStr(const WideString& value) override;
    // Adds the lines with OnSelectionChange detached.
    void AddStrings(Uktwidestrings::TWideStrings* strings) override;
    using TUktMemoStrings::AddStrings;
    void LoadFromFile(const WideString& fileName) override;
    void SaveToFile(const WideString& fileName) override;
    void LoadFromStream_BOM(TStream* stream, bool withBOM) override;
    void SaveToStream_BOM(TStream* stream, bool withBOM) override;
    // Switches the edit's change notification (ENM_CHANGE of its event mask).
    void SetChangeEvents(bool on);

private:
    TUktCustomRichEdit* FRichEdit;
};

class TUktCustomRichEdit : public TUktWideTextControl<TCustomRichEdit> {
public:
    explicit TUktCustomRichEdit(TComponent* owner);
    ~TUktCustomRichEdit() override;
    TUktTextLineBreakStyle LineBreakStyle() const { return tlbsCR; }
    // A text that starts as rich text ("{\rtf", any case) is loaded as rich text; setting the text
    // the control already holds changes nothing.
    WideString GetText();
    void SetText(const WideString& value);
    WideString GetWideSelText();
    // Rich text replaces the selection as rich text.
    void SetWideSelText(const WideString& value);
    // Loads 8-bit rich (or plain) text over the whole content (flags ST_DEFAULT) or the selection
    // (ST_SELECTION).
    LRESULT SetRTFText(DWORD flags, const AnsiString& value);
    // Positions and lengths as the users count them (a break is CR LF), kept in the window as it counts
    // them (a break is CR).
    int GetSelStart();
    void SetSelStart(int value);
    int GetSelLength();
    void SetSelLength(int value);
    // The position of the first match in [startPos, startPos + length), or -1.
    int FindText(const WideString& searchStr, int startPos, int length, TSearchTypes options);
    // A window position as the users count it, and back; with WordWrap only hard breaks shift a position.
    int EmulatedCharPos(int pos);
    int RawWin32CharPos(int pos);
    int CharPosToGet(int pos) { return EmulatedCharPos(pos); }
    int CharPosToSet(int pos) { return RawWin32CharPos(pos); }
    TUktStrings* GetLines() const { return FRichLines.get(); }
    TUktStrings* Lines() const { return FRichLines.get(); }
    void SetLines(TUktStrings* value) { FRichLines->Assign(value); }
    // Whether the window was switched to the input-method server (EnsureActiveIMM); otherwise the
    // desktop's input method reaches it through the framework.
    bool UsesActiveIMM() const { return FUsesActiveIMM; }

protected:
    void CreateWnd() override;
    // With WantReturns off, Enter with any shift state but Ctrl alone breaks no line.
    void KeyDown(Word& key, TShiftState shift) override;
    bool EditChar(WideChar ch) override;

private:
    bool SwallowsReturn(TShiftState shift) const;
    int LineStart(int line);
    int LineLength(int start);
    std::unique_ptr<TUktRichEditStrings> FRichLines;
    bool FUsesActiveIMM = false;
};

class TUktRichEdit : public TUktCustomRichEdit {
public:
    using TUktCustomRichEdit::TUktCustomRichEdit;
};
