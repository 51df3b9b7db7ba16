// The data-aware controls of the kit: each keeps the framework control's data link, read-only handling
// and editing protocol, and moves the field's value as wide text through the field functions of
// Uktdb, so a value the ANSI code page cannot hold reaches the control and the record unchanged.
#pragma once

#include "controls/unicode/Uktdb.h"
#include "controls/unicode/Uktextctrls.h"
#include "controls/unicode/Uktstdctrls.h"
#include "framework/controls/ComCtrlsRich.h"
#include "framework/data/DBCtrls.h"

// --- edit and label ------------------------------------------------------------------------------

// Shows the field's wide display text, and its wide edit text while it has the focus and the field can be
// modified; takes the field's EditMask; writes the typed text with SetWideText.
class TUktDBEdit : public TUktWideTextControl<TDBEdit> {
public:
    using TUktWideTextControl<TDBEdit>::TUktWideTextControl;
    WideString GetText() { return UktControl_GetText(this); }
    void SetText(const WideString& value) { UktControl_SetText(this, value); }
    WideString GetSelText() { return UktCustomEdit_GetSelText(this); }
    void SetSelText(const WideString& value) { UktCustomEdit_SetSelText(this, value); }
    // Positions and lengths count UTF-16 code units.
    int GetSelStart() { return UktCustomEdit_GetSelStart(this); }
    void SetSelStart(int value) { UktCustomEdit_SetSelStart(this, value); }
    int GetSelLength() { return UktCustomEdit_GetSelLength(this); }
    void SetSelLength(int value) { UktCustomEdit_SetSelLength(this, value); }
    WideChar GetPasswordChar() const { return UktCustomEdit_GetPasswordChar(this); }
    void SetPasswordChar(WideChar value) { UktCustomEdit_SetPasswordChar(this, value); }

    ~TUktDBEdit() override;

protected:
    void DataChange(TObject* sender) override;
    void UpdateData(TObject* sender) override;
    // Painted on a device context as a copy of another record (csPaintCopy, as a control grid paints
    // its rows), or unfocused with a text lined up other than left, the edit draws the text itself:
    // the field's wide display text in the copy (with its case and password character applied), its own
    // text otherwise. Anything else is the window's own painting.
    void WMPaint(TWMPaint& message) override;
    // The room left of the text and above it, as the edit's border and margins leave it.
    TPoint GetTextMargins();

private:
    std::unique_ptr<TControlCanvas> FCanvas;
};

// Shows the field's wide display text.
class TUktDBText : public TUktWideTextControl<TDBText> {
public:
    using TUktWideTextControl<TDBText>::TUktWideTextControl;
    // The field's wide display text; the component's name while designing; else empty.
    WideString GetWideFieldText();

protected:
    void DataChange(TObject* sender) override;
    void DoDrawText(TRect& rect, UINT flags) override;
    // The hot key is the "&" mark of the wide caption, as for the kit's own labels.
    void CMDialogChar(TMessage& message) override;
};

// --- check box and radio group -----------------------------------------------------------------------

// A toggle writes ValueChecked or ValueUnchecked into the record at once (not when the focus leaves).
class TUktDBCheckBox : public TUktWideTextControl<TDBCheckBox> {
public:
    using TUktWideTextControl<TDBCheckBox>::TUktWideTextControl;

protected:
    void Toggle() override;
};

// Each button stands for its entry in Values, or for its caption when that entry is missing or empty; a
// field value no button stands for leaves every button clear and is still the group's Value.
class TUktDBRadioGroup : public TUktCustomRadioGroup {
public:
    explicit TUktDBRadioGroup(TComponent* owner);
    ~TUktDBRadioGroup() override;

    TDataSource* GetDataSource() const { return FDataLink->GetDataSource(); }
    void SetDataSource(TDataSource* value);
    WideString GetDataField() const;
    void SetDataField(const WideString& value);
    TField* GetField() const { return FDataLink->GetField(); }
    bool GetReadOnly() const { return FDataLink->GetReadOnly(); }
    void SetReadOnly(bool value) { FDataLink->SetReadOnly(value); }
    const WideString& GetValue() const { return FValue; }
    void SetValue(const WideString& value);
    TUktStrings* GetValues() const { return FValues.get(); }
    void SetValues(TUktStrings* value);
    void SetItems(TUktStrings* value);
    WideString GetButtonValue(int index) const;
    TFieldDataLink* GetDataLink() const { return FDataLink.get(); }
    void Notification(TComponent* component, TOperation operation) override;
    void Click() override;
    // Puts the dataset into edit mode first; a dataset that cannot be edited keeps the old choice.
    bool CanModify() override;

    // The value changed (by the field or by a click).
    TNotifyEvent OnChange;

protected:
    virtual void DataChange(TObject* sender);
    virtual void UpdateData(TObject* sender);
    virtual void Change();
    // Selects the button that stands for value (none when no button does), keeping the focus in the group.
    void SelectButtonFor(const WideString& value);
    void KeyPress(WideChar& key) override;
    void Dispatch(TMessage& message) override;
    void CMExit(TMessage& message) override;

private:
    std::unique_ptr<TFieldDataLink> FDataLink;
    WideString FValue;
    std::unique_ptr<TUktStringList> FValues;
    bool FSettingValue = false;
};

// --- combo box -----------------------------------------------------------------------------------------

class TUktCustomDBComboBox;

// The combo box's items in wide text; a bad index reads as an empty string.
class TUktDBComboBoxStrings : public TUktStrings {
public:
    explicit TUktDBComboBoxStrings(TUktCustomDBComboBox* combo) : FCombo(combo) {}
    WideString Get(int index) const override;
    int GetCount() const override;
    void Put(int index, const WideString& s) override;
    TObject* GetObject(int index) const override;
    void PutObject(int index, TObject* object) override;
    void Insert(int index, const WideString& s) override;
    void Delete(int index) override;
    void Clear() override;
    // Exact and not case-sensitive, as the combo searches.
    int IndexOf(const WideString& s) const override;

private:
    TUktCustomDBComboBox* FCombo;
};

extern template class TUktComboCompletion<TUktWideTextControl<TDBComboBox>>;

// Moves the field's value between the field and the control as a value; the control side is left to the
// derived class. Typing completes from the items and searches them as the kit's combo box does.
class TUktCustomDBComboBox : public TUktComboCompletion<TUktWideTextControl<TDBComboBox>>,
                             public IWideCustomListControl {
public:
    explicit TUktCustomDBComboBox(TComponent* owner);
    ~TUktCustomDBComboBox() override;
    WideString GetText() { return UktControl_GetText(this); }
    void SetText(const WideString& value) { UktControl_SetText(this, value); }
    TUktStrings* GetItems() const { return FItems.get(); }
    // Takes the list and shows the field's value among the new items.
    void SetItems(TUktStrings* value);
    WideString GetSelText() { return GetSelTextW(); }
    void SetSelText(const WideString& value) { SetSelTextW(value); }
    void AddItem(const WideString& item, TObject* object) override { FItems->AddObject(item, object); }
    // Adds the selected item (ItemIndex), with its object, to a list control.
    void CopySelection(TControl* destination);

protected:
    friend class TUktDBComboBoxStrings;
    virtual TDbValue GetFieldValue();
    virtual void SetFieldValue(const TDbValue& value);
    virtual TDbValue GetComboValue() = 0;
    virtual void SetComboValue(const TDbValue& value) = 0;
    void DataChange(TObject* sender) override;
    void UpdateData(TObject* sender) override;
    // Closing the list without a pick while the dataset is not editing shows the field's value again.
    void CloseUp() override;

private:
    std::unique_ptr<TUktDBComboBoxStrings> FItems;
};

// Shows the field's wide edit text: the matching item in the list styles (none when no item matches), the
// text itself in the styles with an edit field; writes the value back with SetWideText.
class TUktDBComboBox : public TUktCustomDBComboBox {
public:
    using TUktCustomDBComboBox::TUktCustomDBComboBox;

protected:
    TDbValue GetFieldValue() override;
    void SetFieldValue(const TDbValue& value) override;
    TDbValue GetComboValue() override;
    void SetComboValue(const TDbValue& value) override;
};

// --- memo and rich edit ----------------------------------------------------------------------------------

// A field counts as blob-like when it is a memo field or a wide-string field of the maximal size
// (2147483647); a missing field is not.
bool FieldHoldsBlob(TField* field);

// The protocol the memo and the rich edit share: a short field is shown and edited like an edit; a
// blob-like field is loaded only on demand (AutoDisplay, a double click or Enter; until then the control
// shows "(DisplayName)" and is read-only), edited as a whole and written back as a whole.
template <class TBase>
class TUktDBBlobControl : public TBase {
public:
    explicit TUktDBBlobControl(TComponent* owner);
    ~TUktDBBlobControl() override;
    WideString GetText() { return UktControl_GetText(this); }
    void SetText(const WideString& value) { UktControl_SetText(this, value); }

    TDataSource* GetDataSource() const { return FDataLink->GetDataSource(); }
    void SetDataSource(TDataSource* value);
    WideString GetDataField() const { return UktAnsiToWide(FDataLink->GetFieldName()); }
    void SetDataField(const WideString& value) { FDataLink->SetFieldName(UktWideToAnsi(value)); }
    void SetDataField(const AnsiString& value) { FDataLink->SetFieldName(value); }
    TField* GetField() const { return FDataLink->GetField(); }
    bool GetReadOnly() const { return FDataLink->GetReadOnly(); }
    void SetReadOnly(bool value) { FDataLink->SetReadOnly(value); }
    // The data-aware rule: right to left when the control reads so and its field may be mirrored.
    bool UseRightToLeftAlignment() const { return DBUseRightToLeftAlignment(this, GetField()); }
    bool GetAutoDisplay() const { return FAutoDisplay; }
    // Switching it on loads the value.
    void SetAutoDisplay(bool value);
    bool GetValueLoaded() const { return FValueLoaded; }
    // Loads a blob-like field's value that is not loaded yet.
    void LoadMemo();
    TFieldDataLink* GetDataLink() const { return FDataLink.get(); }
    void Notification(TComponent* component, TOperation operation) override;

protected:
    virtual void DataChange(TObject* sender);
    virtual void EditingChange(TObject* sender);
    virtual void UpdateData(TObject* sender) = 0;
    virtual void InternalLoadMemo() = 0;
    // True when a reload of a blob-like field's value can be skipped (the rich edit's unchanged value).
    virtual bool KeepLoadedValue() { return false; }
    // Puts the record into edit mode.
    virtual void BeginEditing() { FDataLink->Edit(); }
    // The keys that start editing beside Delete and Shift+Insert.
    virtual bool StartsEditing(Word key, TShiftState shift) const;
    void SetFocused(bool value);
    void Change() override;
    void KeyDown(Word& key, TShiftState shift) override;
    void KeyPress(WideChar& key) override;
    void Dispatch(TMessage& message) override;
    void CMEnter(TMessage& message) override;
    void CMExit(TMessage& message) override;
    void WMLButtonDblClk(TWMMouse& message) override;
    // While designing, a loaded control shows its field at once.
    void Loaded() override;

    std::unique_ptr<TFieldDataLink> FDataLink;
    bool FAutoDisplay = true;
    bool FFocused = false;
    bool FValueLoaded = false;
};

extern template class TUktDBBlobControl<TUktCustomMemo>;
extern template class TUktDBBlobControl<TUktWideTextControl<TCustomRichEdit>>;

// A window of its owner's kind, look, size and font that paints a given text for the owner, so the owner
// can be painted as a copy of another record without changing its own text. The window is made on
// first use, without scroll bars, inside the owner and never shown on screen; it needs the owner's window.
class TUktPaintControl {
public:
    TUktPaintControl(TWinControl* owner, const WideString& className);
    ~TUktPaintControl();
    TUktPaintControl(const TUktPaintControl&) = delete;
    TUktPaintControl& operator=(const TUktPaintControl&) = delete;
    // The window, made on first read with the owner's present size and font.
    HWND GetHandle();
    TWinControl* GetWindow();
    bool HandleAllocated() const { return FWindow != nullptr; }
    void DestroyHandle();
    bool GetCtl3DButton() const { return FCtl3DButton; }
    // Takes effect with the next window: an existing one is destroyed.
    void SetCtl3DButton(bool value);
    const WideString& GetWindowClassName() const { return FWindowClassName; }

private:
    TWinControl* FOwnerControl;
    WideString FWindowClassName;
    std::unique_ptr<TWinControl> FWindow;
    bool FCtl3DButton = false;
};

// The wide memo over a field; the value goes back with SetAsWideString. Painted on a device context as a
// copy of another record (csPaintCopy) it shows that record's value through its paint control.
class TUktDBMemo : public TUktDBBlobControl<TUktCustomMemo> {
public:
    explicit TUktDBMemo(TComponent* owner);
    ~TUktDBMemo() override;
    TUktPaintControl* GetPaintControl() const { return FPaintControl.get(); }

protected:
    void UpdateData(TObject* sender) override;
    void InternalLoadMemo() override;
    // A new window, a move or size, and a font change drop the paint control's window; it is made anew
    // with the new size and font when a copy is painted next.
    void WndProc(TMessage& message) override;
    void WMPaint(TWMPaint& message) override;
    // The paint control's window goes before the memo's own children do.
    void BeforeDestruction() override;

private:
    std::unique_ptr<TUktPaintControl> FPaintControl;
};

// The rich edit over a field: a blob-like field holds rich text (plain text with PlainText). Starting to
// edit re-reads the record; an unchanged value is not loaded again, so the caret and selection stay.
class TUktDBRichEdit : public TUktDBBlobControl<TUktWideTextControl<TCustomRichEdit>> {
public:
    using TUktDBBlobControl<TUktWideTextControl<TCustomRichEdit>>::TUktDBBlobControl;

protected:
    void UpdateData(TObject* sender) override;
    void InternalLoadMemo() override;
    void InternalSaveMemo();
    bool KeepLoadedValue() override;
    void BeginEditing() override;
    bool StartsEditing(Word key, TShiftState shift) const override;

private:
    AnsiString FSavedFieldText;
};
