// The data-aware controls: a field data link that binds one control to one field of a data source, the
// edit, label, check box, combo boxes and memo that show and edit that field, and the navigator that
// moves through a dataset and edits it.
//
// A control follows its field through the link's events: OnDataChange (the record or the field changed),
// OnEditingChange (the dataset entered or left edit mode), OnUpdateData (the dataset wants the control's
// pending value, before a post). Typing puts the dataset into edit mode first, so a dataset that cannot be
// edited refuses the keystroke.
#pragma once

#include "framework/controls/Mask.h"
#include "framework/controls/StdCtrls.h"
#include "framework/controls/StdExtCtrls.h"
#include "framework/data/DB.h"

#include <memory>
#include <type_traits>
#include <vector>

class TFieldDataLink : public TDataLink {
public:
    TFieldDataLink();

    // The control the link serves (its owner form receives the focus requests).
    TComponent* GetControl() const { return FControl; }
    void SetControl(TComponent* value) { FControl = value; }
    const AnsiString& GetFieldName() const { return FFieldName; }
    void SetFieldName(const AnsiString& value);
    // The bound field; nullptr while the dataset is closed or no field name is set.
    TField* GetField() const { return FField; }
    // The field can take a value now: the link is not read-only and the field can be modified.
    bool GetCanModify() const;
    // Puts the dataset into edit mode when the field can be modified; true when it is editing.
    bool Edit();
    // The control's value differs from the field's: UpdateData will write it.
    void Modified() { FModified = true; }
    bool GetModified() const { return FModified; }
    // Forgets the control's change and shows the field's value again.
    void Reset();

    TNotifyEvent OnDataChange;
    TNotifyEvent OnEditingChange;
    TNotifyEvent OnUpdateData;
    TNotifyEvent OnActiveChange;

protected:
    void ActiveChanged() override;
    void EditingChanged() override;
    void FocusControl(TField* field) override;
    void LayoutChanged() override;
    void RecordChanged(TField* field) override;
    void UpdateData() override;

private:
    void UpdateField();
    void SetField(TField* value);
    void DataChange();

    TComponent* FControl = nullptr;
    AnsiString FFieldName;
    TField* FField = nullptr;
    bool FModified = false;
    bool FLastEditing = false;
};

// The wiring every data-aware control shares with its links, the kits' controls included.
// ConnectFieldLink: the link serves control, and its events call the control's handlers (a handler not
// given leaves its event unset).
template <class TOwner>
using TLinkHandler = std::type_identity_t<void (TOwner::*)(TObject*)>;
template <class TOwner>
void ConnectFieldLink(TFieldDataLink& link, TOwner* control, TLinkHandler<TOwner> dataChange,
                      TLinkHandler<TOwner> editingChange = nullptr, TLinkHandler<TOwner> updateData = nullptr)
{
    link.SetControl(control);
    link.OnDataChange = [control, dataChange](TObject* sender) { (control->*dataChange)(sender); };
    if (editingChange != nullptr)
        link.OnEditingChange = [control, editingChange](TObject* sender) { (control->*editingChange)(sender); };
    if (updateData != nullptr)
        link.OnUpdateData = [control, updateData](TObject* sender) { (control->*updateData)(sender); };
}
// Joins the source and asks it to tell owner when it is freed.
void AttachDataSource(TDataLink& link, TDataSource* value, TComponent* owner);
// For owner's Notification: lets go of the link's source when that source is being freed.
void ForgetRemovedSource(TDataLink* link, TComponent* component, TOperation operation);
// For the control's destructor: silences the link, then leaves the source, so the source's last
// notifications never reach a control that is being destroyed.
void ReleaseFieldLink(TFieldDataLink& link);

// True when text equals one of the ";"-separated values, ignoring case.
bool DBValueMatches(const AnsiString& values, const AnsiString& text);

// --- edit ------------------------------------------------------------------------------------------

// Takes its field's EditMask: the masked value is checked (ValidateEdit) before it is written.
class TDBEdit : public TCustomMaskEdit {
public:
    explicit TDBEdit(TComponent* owner);
    ~TDBEdit() override;

    TDataSource* GetDataSource() const { return FDataLink->GetDataSource(); }
    void SetDataSource(TDataSource* value);
    const AnsiString& GetDataField() const { return FDataLink->GetFieldName(); }
    void SetDataField(const AnsiString& value) { FDataLink->SetFieldName(value); }
    TField* GetField() const { return FDataLink->GetField(); }
    // Read-only for the field: the edit never puts the dataset into edit mode.
    bool GetReadOnly() const { return FDataLink->GetReadOnly(); }
    void SetReadOnly(bool value);
    TFieldDataLink* GetDataLink() const { return FDataLink.get(); }
    // How the text lines up: as the field says (numbers to the right), left without a field.
    TAlignment GetAlignment() const { return GetLineAlignment(); }
    void Notification(TComponent* component, TOperation operation) override;

protected:
    virtual void DataChange(TObject* sender);
    virtual void EditingChange(TObject* sender);
    virtual void UpdateData(TObject* sender);
    void SetFocused(bool value);
    bool GetFocusedFlag() const { return FFocused; }
    void Change() override;
    void KeyDown(Word& key, TShiftState shift) override;
    void KeyPress(WideChar& key) override;
    void Dispatch(TMessage& message) override;
    void CMEnter(TMessage& message) override;
    void CMExit(TMessage& message) override;

    std::unique_ptr<TFieldDataLink> FDataLink;

private:
    bool FFocused = false;
};

// --- label -----------------------------------------------------------------------------------------

class TDBText : public TCustomLabel {
public:
    explicit TDBText(TComponent* owner);
    ~TDBText() override;

    TDataSource* GetDataSource() const { return FDataLink->GetDataSource(); }
    void SetDataSource(TDataSource* value);
    const AnsiString& GetDataField() const { return FDataLink->GetFieldName(); }
    void SetDataField(const AnsiString& value) { FDataLink->SetFieldName(value); }
    TField* GetField() const { return FDataLink->GetField(); }
    TFieldDataLink* GetDataLink() const { return FDataLink.get(); }
    void Notification(TComponent* component, TOperation operation) override;

protected:
    // The field's display text; the component's name while designing; else empty.
    virtual AnsiString GetFieldText() const;
    AnsiString GetLabelText() const override;
    virtual void DataChange(TObject* sender);
    void Dispatch(TMessage& message) override;

    std::unique_ptr<TFieldDataLink> FDataLink;
};

// --- check box -------------------------------------------------------------------------------------

class TDBCheckBox : public TCustomCheckBox {
public:
    explicit TDBCheckBox(TComponent* owner);
    ~TDBCheckBox() override;

    TDataSource* GetDataSource() const { return FDataLink->GetDataSource(); }
    void SetDataSource(TDataSource* value);
    const AnsiString& GetDataField() const { return FDataLink->GetFieldName(); }
    void SetDataField(const AnsiString& value) { FDataLink->SetFieldName(value); }
    TField* GetField() const { return FDataLink->GetField(); }
    bool GetReadOnly() const { return FDataLink->GetReadOnly(); }
    void SetReadOnly(bool value) { FDataLink->SetReadOnly(value); }
    // The texts written for a ticked and a cleared box to a field that is not Boolean; each may list
    // several ";"-separated values that read as that state, the first is the one written.
    const AnsiString& GetValueChecked() const { return FValueCheck; }
    void SetValueChecked(const AnsiString& value);
    const AnsiString& GetValueUnchecked() const { return FValueUncheck; }
    void SetValueUnchecked(const AnsiString& value);
    TFieldDataLink* GetDataLink() const { return FDataLink.get(); }
    void Notification(TComponent* component, TOperation operation) override;

protected:
    virtual void DataChange(TObject* sender);
    virtual void UpdateData(TObject* sender);
    // The state the field's value shows: grayed for a text matching neither list; a null value is grayed
    // when the box allows that state, else clear.
    TCheckBoxState GetFieldState() const;
    // Does nothing when the dataset cannot be edited.
    void Toggle() override;
    void KeyPress(WideChar& key) override;
    void Dispatch(TMessage& message) override;
    void CMExit(TMessage& message) override;

    std::unique_ptr<TFieldDataLink> FDataLink;

private:
    AnsiString FValueCheck = "True";
    AnsiString FValueUncheck = "False";
};

// --- radio group -----------------------------------------------------------------------------------

// Each button stands for a value: its entry in Values, or its caption when that entry is missing or
// empty. A field value no button stands for leaves every button clear.
class TDBRadioGroup : public TCustomRadioGroup {
public:
    explicit TDBRadioGroup(TComponent* owner);
    ~TDBRadioGroup() override;

    TDataSource* GetDataSource() const { return FDataLink->GetDataSource(); }
    void SetDataSource(TDataSource* value);
    const AnsiString& GetDataField() const { return FDataLink->GetFieldName(); }
    void SetDataField(const AnsiString& value) { FDataLink->SetFieldName(value); }
    TField* GetField() const { return FDataLink->GetField(); }
    bool GetReadOnly() const { return FDataLink->GetReadOnly(); }
    void SetReadOnly(bool value) { FDataLink->SetReadOnly(value); }
    // The value of the checked button (or the field's text when no button stands for it).
    const AnsiString& GetValue() const { return FValue; }
    void SetValue(const AnsiString& value);
    TStrings* GetValues() const { return FValues.get(); }
    void SetValues(TStrings* value);
    // Replaces the captions and shows the field's value among them again.
    void SetItems(TStrings* value);
    AnsiString GetButtonValue(int index) const;
    TFieldDataLink* GetDataLink() const { return FDataLink.get(); }
    void Notification(TComponent* component, TOperation operation) override;
    void Click() override;
    void BeforeDestruction() override;

    TNotifyEvent OnChange;

protected:
    virtual void DataChange(TObject* sender);
    virtual void UpdateData(TObject* sender);
    virtual void Change();
    // A click first puts the dataset into edit mode; a dataset that cannot be edited keeps the old choice.
    bool CanModify() override;
    void KeyPress(WideChar& key) override;
    void Dispatch(TMessage& message) override;
    void CMExit(TMessage& message) override;

    std::unique_ptr<TFieldDataLink> FDataLink;

private:
    AnsiString FValue;
    std::unique_ptr<TStringList> FValues;
    bool FInSetValue = false;
};

// --- combo boxes -----------------------------------------------------------------------------------

class TDBComboBox : public TCustomComboBox {
public:
    explicit TDBComboBox(TComponent* owner);
    ~TDBComboBox() override;

    TDataSource* GetDataSource() const { return FDataLink->GetDataSource(); }
    void SetDataSource(TDataSource* value);
    const AnsiString& GetDataField() const { return FDataLink->GetFieldName(); }
    void SetDataField(const AnsiString& value) { FDataLink->SetFieldName(value); }
    TField* GetField() const { return FDataLink->GetField(); }
    bool GetReadOnly() const { return FDataLink->GetReadOnly(); }
    void SetReadOnly(bool value);
    TFieldDataLink* GetDataLink() const { return FDataLink.get(); }
    void Notification(TComponent* component, TOperation operation) override;

protected:
    virtual void DataChange(TObject* sender);
    virtual void EditingChange(TObject* sender);
    virtual void UpdateData(TObject* sender);
    // The value the combo shows: the edit text for the editable styles, the selected item (or empty)
    // for the list styles; setting one selects the matching item.
    virtual AnsiString GetComboText() const;
    virtual void SetComboText(const AnsiString& value);
    void Change() override;
    void Select() override;
    void KeyDown(Word& key, TShiftState shift) override;
    void KeyPress(WideChar& key) override;
    void Dispatch(TMessage& message) override;
    void CMExit(TMessage& message) override;

    std::unique_ptr<TFieldDataLink> FDataLink;
};

class TListSourceLink;

// Shows, for the key in its field, the ListField of the ListSource row whose KeyField holds that key, and
// writes the key of the row the user picks. A key that no row holds shows as an empty text.
class TDBLookupComboBox : public TCustomComboBox {
public:
    explicit TDBLookupComboBox(TComponent* owner);
    ~TDBLookupComboBox() override;

    TDataSource* GetDataSource() const { return FDataLink->GetDataSource(); }
    void SetDataSource(TDataSource* value);
    const AnsiString& GetDataField() const { return FDataLink->GetFieldName(); }
    void SetDataField(const AnsiString& value) { FDataLink->SetFieldName(value); }
    TField* GetField() const { return FDataLink->GetField(); }
    TDataSource* GetListSource() const;
    void SetListSource(TDataSource* value);
    const AnsiString& GetKeyField() const { return FKeyFieldName; }
    void SetKeyField(const AnsiString& value);
    const AnsiString& GetListField() const { return FListFieldName; }
    void SetListField(const AnsiString& value);
    bool GetReadOnly() const { return FDataLink->GetReadOnly(); }
    void SetReadOnly(bool value) { FDataLink->SetReadOnly(value); }
    // The key shown now (null when none); setting it selects the matching row.
    const TDbValue& GetKeyValue() const { return FKeyValue; }
    void SetKeyValue(const TDbValue& value);
    TFieldDataLink* GetDataLink() const { return FDataLink.get(); }
    void Notification(TComponent* component, TOperation operation) override;

protected:
    friend class TListSourceLink;
    virtual void DataChange(TObject* sender);
    virtual void UpdateData(TObject* sender);
    // Reads the list rows again from the list dataset.
    void ListChanged();
    void Select() override;
    void KeyPress(WideChar& key) override;
    void Dispatch(TMessage& message) override;
    void CMExit(TMessage& message) override;

    std::unique_ptr<TFieldDataLink> FDataLink;

private:
    void ShowKey();

    std::unique_ptr<TListSourceLink> FListLink;
    AnsiString FKeyFieldName;
    AnsiString FListFieldName;
    TDbValue FKeyValue;
    std::vector<TDbValue> FKeys;   // the key of each item
    bool FReadingList = false;
};

// --- memo ------------------------------------------------------------------------------------------

class TDBMemo : public TCustomMemo {
public:
    explicit TDBMemo(TComponent* owner);
    ~TDBMemo() override;

    TDataSource* GetDataSource() const { return FDataLink->GetDataSource(); }
    void SetDataSource(TDataSource* value);
    const AnsiString& GetDataField() const { return FDataLink->GetFieldName(); }
    void SetDataField(const AnsiString& value) { FDataLink->SetFieldName(value); }
    TField* GetField() const { return FDataLink->GetField(); }
    bool GetReadOnly() const { return FDataLink->GetReadOnly(); }
    void SetReadOnly(bool value);
    // A memo field's text is loaded as soon as the record is shown (true), or on a double click or
    // Enter (false; until then the memo shows the field's name in brackets).
    bool GetAutoDisplay() const { return FAutoDisplay; }
    void SetAutoDisplay(bool value);
    void LoadMemo();
    TFieldDataLink* GetDataLink() const { return FDataLink.get(); }
    void Notification(TComponent* component, TOperation operation) override;

protected:
    virtual void DataChange(TObject* sender);
    virtual void EditingChange(TObject* sender);
    virtual void UpdateData(TObject* sender);
    bool FieldHoldsMemo() const;
    void Change() override;
    void KeyDown(Word& key, TShiftState shift) override;
    void KeyPress(WideChar& key) override;
    void Dispatch(TMessage& message) override;
    void CMEnter(TMessage& message) override;
    void CMExit(TMessage& message) override;
    void WMLButtonDblClk(TWMMouse& message) override;

    std::unique_ptr<TFieldDataLink> FDataLink;

private:
    bool FAutoDisplay = true;
    bool FFocused = false;
    bool FMemoLoaded = false;
};

// --- navigator -------------------------------------------------------------------------------------

enum TNavigateBtn { nbFirst, nbPrior, nbNext, nbLast, nbInsert, nbDelete, nbEdit, nbPost, nbCancel, nbRefresh };
using TButtonSet = TSet<TNavigateBtn>;
using TNavClick = std::function<void(TObject* sender, TNavigateBtn button)>;

class TDBNavigator;
class TNavDataLink;

// One navigator button: windowless, drawn by itself (flat or raised, pressed while the mouse holds it).
class TNavButton : public TGraphicControl {
public:
    TNavButton(TDBNavigator* navigator, TNavigateBtn index);
    TNavigateBtn GetIndex() const { return FIndex; }
    bool GetDown() const { return FDown; }

protected:
    void Paint() override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void CMEnabledChanged(TMessage& message) override;

private:
    void DrawGlyph(TCanvas* canvas, const TRect& area, TColor color);

    TDBNavigator* FNavigator;
    TNavigateBtn FIndex;
    bool FDown = false;
    bool FTracking = false;
};

class TDBNavigator : public TCustomControl {
public:
    explicit TDBNavigator(TComponent* owner);
    ~TDBNavigator() override;

    TDataSource* GetDataSource() const;
    void SetDataSource(TDataSource* value);
    TButtonSet GetVisibleButtons() const { return FVisibleButtons; }
    void SetVisibleButtons(TButtonSet value);
    bool GetFlat() const { return FFlat; }
    void SetFlat(bool value);
    // The hint of each button in the order First .. Refresh; a missing or empty entry keeps the
    // button's built-in hint.
    TStrings* GetHints() const { return FHints.get(); }
    void SetHints(TStrings* value);
    // Delete asks "Delete record?" first (true by default).
    bool GetConfirmDelete() const { return FConfirmDelete; }
    void SetConfirmDelete(bool value) { FConfirmDelete = value; }
    TNavButton* GetButton(TNavigateBtn index) const { return FButtons[index]; }

    // Does what the button does, as a click on it would (also for a hidden or disabled button).
    virtual void BtnClick(TNavigateBtn index);
    void Notification(TComponent* component, TOperation operation) override;
    void SetBounds(int left, int top, int width, int height) override;

    // Before the action, and after it (OnClick); an exception from BeforeAction cancels the action.
    TNavClick BeforeAction;
    TNavClick OnClick;

protected:
    friend class TNavDataLink;
    friend class TNavButton;
    void ActiveChanged();
    void DataChanged();
    void EditingChanged();
    void Paint() override;
    void CMEnabledChanged(TMessage& message) override;

private:
    void LayoutButtons();
    void HintsChanged(TObject* sender);
    bool ButtonsAlive() const;

    std::unique_ptr<TNavDataLink> FDataLink;
    std::unique_ptr<TStringList> FHints;
    TNavButton* FButtons[nbRefresh + 1] = {};
    TButtonSet FVisibleButtons{nbFirst, nbPrior, nbNext, nbLast, nbInsert, nbDelete, nbEdit, nbPost, nbCancel, nbRefresh};
    bool FFlat = false;
    bool FConfirmDelete = true;
};

// Whether a field's text may be mirrored for right-to-left reading: numbers and dates keep their
// alignment, and so does a centred text.
bool OkToChangeFieldAlignment(const TField* field, TAlignment alignment);
// Whether a data-aware control shows its field right to left: the control reads right to left and the
// field's alignment may be mirrored.
bool DBUseRightToLeftAlignment(const TControl* control, const TField* field);

// The built-in hint of a navigator button ("First record" ...).
AnsiString DefaultNavigatorHint(TNavigateBtn button);
