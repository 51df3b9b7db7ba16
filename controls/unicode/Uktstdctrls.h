// The standard controls with wide text: labels, static texts, buttons, check boxes, radio buttons,
// group boxes, edits, memos, combo boxes with wide auto-complete and auto-search, and list boxes.
//
// Each class is the framework control of the same role; it adds the wide Caption and Hint of the kit
// (the framework's 8-bit Caption and Hint always hold their conversions) and only the rules that differ.
#pragma once

#include "controls/unicode/Uktactnlist.h"
#include "controls/unicode/Uktclasses.h"
#include "controls/unicode/Uktcontrols.h"
#include "controls/unicode/Uktstreaming.h"
#include "framework/controls/StdCtrls.h"

// The wide Caption and Hint every control of the kit publishes, on top of any framework control.
template <class TBase>
class TUktWideTextControl : public TBase {
public:
    using TBase::TBase;
    WideString GetCaption() { return UktControl_GetText(this); }
    void SetCaption(const WideString& value) { UktControl_SetText(this, value); }
    bool IsCaptionStored() { return UktControl_IsCaptionStored(this); }
    WideString GetHint() { return UktControl_GetHint(this); }
    void SetHint(const WideString& value) { UktControl_SetHint(this, value); }
    bool IsHintStored() { return UktControl_IsHintStored(this); }

protected:
    // The control's action comes through the kit's own link, which brings a kit action's wide caption
    // and hint; the framework's link would bring their 8-bit forms.
    std::unique_ptr<TControlActionLink> CreateActionLink() override { return UktControl_CreateActionLink(this); }
    // The wide properties and their 8-bit companions in the framework's component stream.
    void DefineProperties(TFiler* filer) override
    {
        TBase::DefineProperties(filer);
        auto* ancestor = dynamic_cast<TControl*>(filer->GetAncestor());
        UktDefineThroughFiler(filer, this, [this, ancestor](TUktFiler* kitFiler) {
            UktControl_DefineProperties(kitFiler, this, ancestor);
        });
    }
    void CMHintShow(TMessage& message) override
    {
        ProcessCMHintShowMsg(message);
        TBase::CMHintShow(message);
    }
};

// --- labels, buttons and boxes -----------------------------------------------------------------------

// The hot key of each of these controls is the "&" mark of its wide caption (IsWideCharAccel), so a caption
// that the 8-bit code page cannot hold keeps its hot key. A label or static text gives the focus to its
// FocusControl; a button clicks; a check box takes the focus and toggles; a radio button takes the focus;
// a group box focuses its first child.
// Draws a label's wide text into rect as the label's painting asks (flags from the framework's layout,
// DT_CALCRECT to measure): one line's height for an empty text or a lone "&" with accelerators shown, no
// accelerator when ShowAccelChar is off, a disabled label embossed. Answers whether it drew (always here:
// the platform is a wide one).
bool UktLabel_DoDrawText(TCustomLabel* label, TRect& rect, UINT flags, WideString text);
// A label's accelerator: when the label has an enabled focus control and shows accelerators, the typed
// character of the wide caption focuses that control and the message's result becomes 1.
void UktLabel_CMDialogChar(TCustomLabel* label, TMessage& message, const WideString& caption);

class TUktCustomLabel : public TUktWideTextControl<TCustomLabel> {
public:
    using TUktWideTextControl<TCustomLabel>::TUktWideTextControl;
    // The text the label draws and sizes itself to: its wide caption. A descendant that shows other text
    // overrides this one; the framework's 8-bit label text is only its 8-bit form.
    virtual WideString GetWideLabelText();

protected:
    AnsiString GetLabelText() const final;
    void CMDialogChar(TMessage& message) override;
    void DoDrawText(TRect& rect, UINT flags) override;
};

class TUktLabel : public TUktCustomLabel {
public:
    using TUktCustomLabel::TUktCustomLabel;
};

class TUktStaticText : public TUktWideTextControl<TStaticText> {
public:
    explicit TUktStaticText(TComponent* owner);
    void Loaded() override;

protected:
    void Dispatch(TMessage& message) override;
    // Auto-size: the wide caption's extent in the control's font, with two border widths on each side
    // whatever the border style; nothing while the control is read from a stream (Loaded sizes it).
    void AdjustBounds() override;
};

class TUktButton;
// A button's accelerator: the typed character of the wide caption, on a button that can take the focus,
// clicks it and sets the message's result to 1.
void UktButton_CMDialogChar(TUktButton* button, TWMKey& message);

class TUktButton : public TUktWideTextControl<TButton> {
public:
    using TUktWideTextControl<TButton>::TUktWideTextControl;

protected:
    friend void UktButton_CMDialogChar(TUktButton* button, TWMKey& message);
    void CMDialogChar(TWMKey& message) override;
};

class TUktCheckBox : public TUktWideTextControl<TCheckBox> {
public:
    using TUktWideTextControl<TCheckBox>::TUktWideTextControl;

protected:
    void CMDialogChar(TWMKey& message) override;
};

class TUktRadioButton : public TUktWideTextControl<TRadioButton> {
public:
    using TUktWideTextControl<TRadioButton>::TUktWideTextControl;

protected:
    void CMDialogChar(TWMKey& message) override;
};

class TUktGroupBox : public TUktWideTextControl<TGroupBox> {
public:
    using TUktWideTextControl<TGroupBox>::TUktWideTextControl;

protected:
    void Dispatch(TMessage& message) override;
};

// --- edit and memo ---------------------------------------------------------------------------------

// What the kit's edit and its data-aware edit share (they stand on different framework bases): the
// selection in UTF-16 code units, the selected text and the wide password character.
int UktCustomEdit_GetSelStart(TTextEditControl* edit);
void UktCustomEdit_SetSelStart(TTextEditControl* edit, int value);
int UktCustomEdit_GetSelLength(TTextEditControl* edit);
void UktCustomEdit_SetSelLength(TTextEditControl* edit, int value);
WideString UktCustomEdit_GetSelText(TTextEditControl* edit);
void UktCustomEdit_SetSelText(TTextEditControl* edit, const WideString& value);
WideChar UktCustomEdit_GetPasswordChar(const TTextEditControl* edit);
// Setting the current character again changes nothing.
void UktCustomEdit_SetPasswordChar(TTextEditControl* edit, WideChar value);
// A memo window's line: where it starts (-1 for a line it does not have), and its length (start -1: looked
// up first; a negative start gives 0).
int UktMemo_LineStart(HWND handle, int line);
int UktMemo_LineLength(HWND handle, int line, int start = -1);

class TUktCustomEdit : public TUktWideTextControl<TEdit> {
public:
    using TUktWideTextControl<TEdit>::TUktWideTextControl;
    WideString GetText() { return UktControl_GetText(this); }
    void SetText(const WideString& value) { UktControl_SetText(this, value); }
    // Positions and lengths count UTF-16 code units.
    virtual int GetSelStart() { return UktCustomEdit_GetSelStart(this); }
    virtual void SetSelStart(int value) { UktCustomEdit_SetSelStart(this, value); }
    virtual int GetSelLength() { return UktCustomEdit_GetSelLength(this); }
    virtual void SetSelLength(int value) { UktCustomEdit_SetSelLength(this, value); }
    virtual WideString GetSelText();
    void SetSelText(const WideString& value) { UktCustomEdit_SetSelText(this, value); }
    // The wide password character (0: none); it survives every re-creation of the window.
    WideChar GetPasswordChar() const { return UktCustomEdit_GetPasswordChar(this); }
    void SetPasswordChar(WideChar value) { UktCustomEdit_SetPasswordChar(this, value); }
    // The 8-bit view: the character itself below 256, else "*". Setting it sets the wide character.
    AnsiString GetAnsiPasswordChar() const;
    void SetAnsiPasswordChar(char value);
};

class TUktEdit : public TUktCustomEdit {
public:
    using TUktCustomEdit::TUktCustomEdit;
};

class TUktCustomMemo;

// The memo's lines in wide text, read from and written to the memo's text.
class TUktMemoStrings : public TUktStrings {
public:
    explicit TUktMemoStrings(TCustomMemo* memo) : FMemo(memo) {}
    WideString Get(int index) const override;
    int GetCount() const override;
    void Put(int index, const WideString& s) override;
    void Clear() override;
    void Delete(int index) override;
    void Insert(int index, const WideString& s) override;
    WideString GetTextStr() const override;
    void SetTextStr(const WideString& value) override;

private:
    std::vector<WideString> Lines() const;
    TCustomMemo* FMemo;
};

class TUktCustomMemo : public TUktWideTextControl<TMemo> {
public:
    explicit TUktCustomMemo(TComponent* owner);
    ~TUktCustomMemo() override;
    WideString GetText() { return UktControl_GetText(this); }
    void SetText(const WideString& value) { UktControl_SetText(this, value); }
    TUktStrings* GetLines() const { return FLines.get(); }
    void SetLines(TUktStrings* value) { FLines->Assign(value); }

private:
    std::unique_ptr<TUktMemoStrings> FLines;
};

class TUktMemo : public TUktCustomMemo {
public:
    using TUktCustomMemo::TUktCustomMemo;
};

// --- list controls -----------------------------------------------------------------------------------

// The kit's list-like controls (list box, combo box, list view) take wide items through this interface.
class IWideCustomListControl {
public:
    virtual ~IWideCustomListControl() = default;
    virtual void AddItem(const WideString& item, TObject* object) = 0;
};

// Adds an item to a list control: its wide AddItem when it implements IWideCustomListControl, else the
// framework's AddItem of a list or combo box with the item's 8-bit form.
void WideListControl_AddItem(TControl* control, const WideString& item, TObject* object);
// Adds a combo box's selected item (its ItemIndex in items), with its object, to a list control.
void UktComboBox_CopySelection(TCustomComboBox* combo, TUktStrings* items, TControl* destination);

// --- combo box ---------------------------------------------------------------------------------------

class TUktCustomComboBox;

// The combo box's items in wide text; a bad index reads as an empty string.
class TUktComboBoxStrings : public TUktStrings {
public:
    explicit TUktComboBoxStrings(TUktCustomComboBox* combo) : FCombo(combo) {}
    WideString Get(int index) const override;
    int GetCount() const override;
    void Put(int index, const WideString& s) override;
    TObject* GetObject(int index) const override;
    void PutObject(int index, TObject* object) override;
    int Add(const WideString& s) override;
    void Insert(int index, const WideString& s) override;
    void Delete(int index) override;
    // Keeps the text shown in the edit field.
    void Clear() override;
    // Exact and not case-sensitive, as the combo window searches.
    int IndexOf(const WideString& s) const override;

private:
    TUktCustomComboBox* FCombo;
};

// A combo box with a search of its own implements this: completion and the search by typed keys then find
// items through FindString instead of the list's prefix search. FindString answers the index of the item
// found after startIndex (-1: search the whole list), or -1.
class IUktComboFindString {
public:
    virtual ~IUktComboFindString() = default;
    virtual int FindString(const WideString& value, int startIndex) = 0;
};

// Completion of typed text from the items (styles with an edit field) and prefix search by typed keys
// (list-only styles), both only while AutoComplete is on; for any combo box of the kit.
template <class TBase>
class TUktComboCompletion : public TBase {
public:
    using TBase::TBase;
    bool GetAutoComplete() const { return FAutoComplete; }
    void SetAutoComplete(bool value) { FAutoComplete = value; }
    bool GetAutoDropDown() const { return FAutoDropDown; }
    void SetAutoDropDown(bool value) { FAutoDropDown = value; }
    virtual bool GetAutoComplete_UniqueMatchOnly() { return false; }
    virtual bool GetAutoComplete_PreserveDataEntryCase() { return true; }

protected:
    bool EditChar(WideChar ch) override;
    // Runs the completion for one typed key; key becomes 0 when an item took it.
    void AutoCompleteKeyPress(WideChar& key);
    void AutoSearchKeyPress(WideChar& key);
    bool SelectMatch(const WideString& searchText, bool uniqueMatchOnly, bool preserveDataEntryCase);
    // The first item after start (wrapping; -1: the whole list) whose text begins with text, not
    // case-sensitive; -1 when none. A combo that implements IUktComboFindString answers through it; a
    // descendant may replace the search.
    virtual int FindPrefix(int start, const WideString& text);
    void DropDownPreservingSelection();

private:
    bool FAutoComplete = true;
    bool FAutoDropDown = false;
    WideString FSearchText;
    DWORD FLastSearchTick = 0;
};

extern template class TUktComboCompletion<TUktWideTextControl<TComboBox>>;

class TUktCustomComboBox : public TUktComboCompletion<TUktWideTextControl<TComboBox>>, public IWideCustomListControl {
public:
    explicit TUktCustomComboBox(TComponent* owner);
    ~TUktCustomComboBox() override;
    WideString GetText() { return UktControl_GetText(this); }
    void SetText(const WideString& value) { UktControl_SetText(this, value); }
    TUktStrings* GetItems() const { return FItems.get(); }
    void SetItems(TUktStrings* value) { FItems->Assign(value); }
    void AddItem(const WideString& item, TObject* object) override { FItems->AddObject(item, object); }
    // Adds the selected item (ItemIndex), with its object, to a list control.
    void CopySelection(TControl* destination);
    int GetSelStart() { return TComboBox::GetSelStart(); }
    void SetSelStart(int value) { TComboBox::SetSelStart(value); }
    int GetSelLength() { return TComboBox::GetSelLength(); }
    void SetSelLength(int value) { TComboBox::SetSelLength(value); }
    // Empty in the list-only styles.
    WideString GetSelText();
    void SetSelText(const WideString& value);

protected:
    friend class TUktComboBoxStrings;

private:
    std::unique_ptr<TUktComboBoxStrings> FItems;
};

class TUktComboBox : public TUktCustomComboBox {
public:
    using TUktCustomComboBox::TUktCustomComboBox;
};

// --- list box ----------------------------------------------------------------------------------------

class TUktCustomListBox;

// The list box's items in wide text; a bad index raises "List index out of bounds (%d)".
class TUktListBoxStrings : public TUktStrings {
public:
    explicit TUktListBoxStrings(TUktCustomListBox* listBox) : FListBox(listBox) {}
    WideString Get(int index) const override;
    int GetCount() const override;
    // Keeps the item's object and its selection.
    void Put(int index, const WideString& s) override;
    TObject* GetObject(int index) const override;
    void PutObject(int index, TObject* object) override;
    void Insert(int index, const WideString& s) override;
    void Delete(int index) override;
    void Clear() override;
    // The selection moves with the items.
    void Exchange(int index1, int index2) override;
    void Move(int curIndex, int newIndex) override;

private:
    TUktCustomListBox* FListBox;
};

using TLBGetWideDataEvent = std::function<void(TWinControl* control, int index, WideString& data)>;

class TUktCustomListBox : public TUktWideTextControl<TListBox>, public IWideCustomListControl {
public:
    explicit TUktCustomListBox(TComponent* owner);
    ~TUktCustomListBox() override;
    TUktStrings* GetItems() const { return FItems.get(); }
    void SetItems(TUktStrings* value) { FItems->Assign(value); }
    void AddItem(const WideString& item, TObject* object) override { FItems->AddObject(item, object); }
    // The texts of a virtual list (lbVirtual, lbVirtualOwnerDraw) in wide text.
    const TLBGetWideDataEvent& GetOnData() const { return FOnDataW; }
    void SetOnData(TLBGetWideDataEvent value);
    // The wide text of an item; in the virtual styles from the wide OnData, else from the framework's 8-bit
    // OnData made wide; false when there is no text (an index outside the list, no handler).
    bool GetItemTextW(int index, WideString& text) const;
    // Adds the selected items (every selected one with MultiSelect, else ItemIndex) with their objects.
    void CopySelection(TControl* destination);

protected:
    // What the list shows: in the virtual styles the wide text of the data event, not its 8-bit form.
    WideString ItemText(int index) const override;

private:
    friend class TUktListBoxStrings;
    std::unique_ptr<TUktListBoxStrings> FItems;
    TLBGetWideDataEvent FOnDataW;
};

class TUktListBox : public TUktCustomListBox {
public:
    using TUktCustomListBox::TUktCustomListBox;
};
