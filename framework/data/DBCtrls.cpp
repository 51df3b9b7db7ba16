// The data-aware controls and the navigator. Each control keeps its own text while the user types and
// hands it to the field only when the dataset asks (UpdateData before a post, or on leaving the
// control), so a cancelled edit never reaches the record.
#include "framework/data/DBCtrls.h"

#include "framework/controls/Dialogs.h"
#include "framework/graphics/Gdi.h"

namespace {

bool Designing(const TComponent* component)
{
    return component->ComponentState().Contains(csDesigning);
}

// Returns the part before the first semicolon, so "Yes;Y;1" gives "Yes", and a string without one
// comes back whole. The check box writes this single entry to the field, while DBValueMatches
// accepts each entry when reading.
AnsiString FirstValue(const AnsiString& values)
{
    const size_t pos = values.find(';');
    return pos == AnsiString::npos ? values : values.substr(0, pos);
}

// The link's address travels as the integer result of CM_GETDATALINK. The control still owns the
// link, so a receiver may use the pointer only while the control lives.
LRESULT LinkResult(TFieldDataLink* link)
{
    return reinterpret_cast<LRESULT>(link);
}

}  // namespace

// Every data-aware control talks to its data source the same way: it asks to hear when the source is
// freed, and it lets go of the source when that happens or when the control itself goes away.
void AttachDataSource(TDataLink& link, TDataSource* value, TComponent* owner)
{
    link.SetDataSource(value);
    // Asking for the notification is what later brings opRemove to the owner's Notification, where
    // ForgetRemovedSource or its equivalent drops the pointer. Without it a source freed on
    // another form would leave the link pointing at dead memory.
    if (value != nullptr)
        value->FreeNotification(owner);
}

void ForgetRemovedSource(TDataLink* link, TComponent* component, TOperation operation)
{
    // Only the removal of the very source this link uses counts. Notification reports other
    // components too, and those must leave the link as it is.
    if (operation == opRemove && link && component == link->GetDataSource())
        link->SetDataSource(nullptr);
}

// Silences the link before dropping the source: the source's last notifications must not reach a control
// that is already being destroyed. Clearing an event the control never set is harmless.
void ReleaseFieldLink(TFieldDataLink& link)
{
    link.OnDataChange = nullptr;
    link.OnEditingChange = nullptr;
    link.OnUpdateData = nullptr;
    link.SetDataSource(nullptr);
}

// =============================================================================================
// TFieldDataLink

TFieldDataLink::TFieldDataLink() = default;

void TFieldDataLink::SetFieldName(const AnsiString& value)
{
    if (value == FFieldName)
        return;
    FFieldName = value;
    UpdateField();
}

// Three things must agree: the link is not set read-only, a field is bound, and that field accepts
// changes. An unbound control therefore never counts as modifiable.
bool TFieldDataLink::GetCanModify() const
{
    return !GetReadOnly() && FField != nullptr && FField->GetCanModify();
}

bool TFieldDataLink::Edit()
{
    if (GetCanModify())
        TDataLink::Edit();
    // The answer is the flag that EditingChanged keeps, not the mere fact that a request was made.
    // Callers such as Toggle and Select rely on it to decide whether the user's change may go
    // ahead.
    return FLastEditing;
}

// Throws away what the control holds and shows the field again. Passing null gets through the
// field test in RecordChanged, which then clears the modified flag, so this must not run before a
// pending change has been written.
void TFieldDataLink::Reset()
{
    RecordChanged(nullptr);
}

void TFieldDataLink::UpdateField()
{
    // A name the dataset does not have leaves the control unbound (empty and read-only) rather than
    // failing the dataset's open half-way.
    TField* field = nullptr;
    if (GetActive() && !FFieldName.empty() && GetDataSet() != nullptr)
        field = GetDataSet()->FindField(FFieldName);
    // Goes through SetField even when nothing was found, so closing the dataset or naming an
    // unknown field clears the old binding and the control stops showing the old value.
    SetField(field);
}

void TFieldDataLink::SetField(TField* value)
{
    // Binding the same field again is no change. Leaving here keeps text the user has typed, which
    // RecordChanged below would replace.
    if (value == FField)
        return;
    FField = value;
    // The editing state is settled before the data is shown, because data handlers such as
    // TDBEdit's ask the link about editing while they choose the text.
    EditingChanged();
    RecordChanged(nullptr);
}

void TFieldDataLink::ActiveChanged()
{
    // The field is looked up before the event fires, so a handler of OnActiveChange already sees
    // the new binding, or null after a close.
    UpdateField();
    if (OnActiveChange)
        OnActiveChange(this);
}

void TFieldDataLink::EditingChanged()
{
    // Editing here means editing for this control: the dataset is in edit mode and this field can
    // be changed. A control on a read-only field stays out of edit mode while its neighbours on
    // the same record are in it.
    const bool editing = TDataLink::GetEditing() && GetCanModify();
    if (editing == FLastEditing)
        return;
    FLastEditing = editing;
    // Entering and leaving edit mode both clear the flag. Controls must therefore call Edit()
    // first and Modified() afterwards; the other way round the change would be forgotten and never
    // reach the field.
    FModified = false;
    if (OnEditingChange)
        OnEditingChange(this);
}

void TFieldDataLink::FocusControl(TField* field)
{
    if (field == nullptr || field != FField)
        return;
    // The linked control need not have a window, as with a label, so the cast decides whether
    // focus is possible at all. CanFocus then rules out a control that cannot take it at the
    // moment.
    if (auto* control = dynamic_cast<TWinControl*>(FControl); control != nullptr && control->CanFocus())
        control->SetFocus();
}

void TFieldDataLink::LayoutChanged()
{
    // The same field may now show differently (a new DisplayFormat, EditMask or label): the control shows
    // it again, unless it holds a change of its own that is not written yet.
    TField* before = FField;
    UpdateField();
    // If UpdateField bound a different field, SetField has already shown it, so only the unchanged
    // binding needs a refresh here.
    if (FField != nullptr && FField == before && !FModified)
        DataChange();
}

void TFieldDataLink::RecordChanged(TField* field)
{
    // A null field stands for the whole record and concerns each control. A named field concerns
    // only the control bound to it.
    if (field != nullptr && field != FField)
        return;
    DataChange();
    // Cleared after the handler, because showing a value sets the control's text, and the
    // control's Change may call Modified() just as typing does. Cleared earlier, a freshly loaded
    // record would look like a user's edit.
    FModified = false;
}

void TFieldDataLink::DataChange()
{
    if (OnDataChange)
        OnDataChange(this);
}

void TFieldDataLink::UpdateData()
{
    if (!FModified)
        return;
    // Only an editing dataset takes values; a change made while browsing (text set by the program) is
    // the control's own and is dropped here instead of failing the post of another control.
    if (FField != nullptr && OnUpdateData && FLastEditing)
        OnUpdateData(this);
    // Reached only if the handler did not throw. After a failed validation the flag stays set, so
    // the next UpdateData tries to hand over the same text again.
    FModified = false;
}

// Tells whether text equals one entry of a semicolon list, ignoring case. With "Yes;Y" and "y",
// the first pass compares "Yes" (positions 0 to 2), start moves to 4, and the second pass compares
// "Y" and matches. An empty list counts as one empty entry, so it matches empty text.
bool DBValueMatches(const AnsiString& values, const AnsiString& text)
{
    size_t start = 0;
    while (true) {
        const size_t end = values.find(';', start);
        const AnsiString value = values.substr(start, end == AnsiString::npos ? AnsiString::npos : end - start);
        if (SameText(value, text))
            return true;
        // No further semicolon means the entry just compared was the last one. The test comes
        // after the comparison so that this last entry is not skipped.
        if (end == AnsiString::npos)
            return false;
        start = end + 1;
    }
}

// =============================================================================================
// TDBEdit

TDBEdit::TDBEdit(TComponent* owner) : TCustomMaskEdit(owner), FDataLink(std::make_unique<TFieldDataLink>())
{
    SetControlStyle(GetControlStyle() + csReplicatable);
    // This is the edit box's own flag, which follows edit mode through EditingChange. The
    // read-only property that users of the control set lives in the link; the two must not be
    // mixed up.
    TTextEditControl::SetReadOnly(true);
    ConnectFieldLink(*FDataLink, this, &TDBEdit::DataChange, &TDBEdit::EditingChange, &TDBEdit::UpdateData);
}

TDBEdit::~TDBEdit()
{
    ReleaseFieldLink(*FDataLink);
}

void TDBEdit::SetDataSource(TDataSource* value)
{
    AttachDataSource(*FDataLink, value, this);
}

void TDBEdit::Notification(TComponent* component, TOperation operation)
{
    TCustomMaskEdit::Notification(component, operation);
    ForgetRemovedSource(FDataLink.get(), component, operation);
}

// Stored in the link, where GetCanModify reads it. Writing the base flag instead would be undone
// by the next EditingChange.
void TDBEdit::SetReadOnly(bool value)
{
    FDataLink->SetReadOnly(value);
}

// Brings the box in line with the field: alignment, mask and length first, then the text. It runs
// on record moves, on Reset and on focus changes, so the text form depends on whether the user is
// in the box.
void TDBEdit::DataChange(TObject*)
{
    TField* field = FDataLink->GetField();
    if (field == nullptr) {
        SetLineAlignment(taLeftJustify);
        SetEditMask(AnsiString());
        // An unbound box shows its own name in the designer, so that it can be told apart there,
        // and is empty at run time.
        SetText(Designing(this) ? GetName() : AnsiString());
        return;
    }
    if (field->GetAlignment() != GetLineAlignment()) {
        SetText(AnsiString());
        SetLineAlignment(field->GetAlignment());
    }
    // The mask is set before the text, so that the text is laid into the mask of the current field
    // and not into that of the previous one.
    SetEditMask(field->GetEditMask());
    // The field's size becomes the typing limit only for string fields and only if no limit is set
    // yet. In the designer nothing is set, so the size does not turn into a property value of the
    // control.
    if (!Designing(this) && (field->GetDataType() == ftString || field->GetDataType() == ftWideString) &&
        GetMaxLength() == 0)
        SetMaxLength(field->GetSize());
    // While the user can type, the box holds the plain editable text; otherwise it holds the
    // formatted one. A number might read 1234.5 with focus and 1,234.50 without it, and the
    // formatted form would not be a fit starting point for typing.
    if (FFocused && FDataLink->GetCanModify()) {
        SetText(field->GetText());
    } else {
        SetText(field->GetDisplayText());
        // Keeps the edit box's own modified flag in step with the link, which still holds a change
        // that has not been written.
        if (FDataLink->GetEditing() && FDataLink->GetModified())
            SetModified(true);
    }
}

void TDBEdit::EditingChange(TObject*)
{
    // The window stays locked until the link is editing. That is why the key, cut and paste
    // handlers call Edit() before the input reaches the window; otherwise the first keystroke
    // would be lost.
    TTextEditControl::SetReadOnly(!FDataLink->GetEditing());
}

void TDBEdit::UpdateData(TObject*)
{
    // A value that does not satisfy the mask raises here, before the field is touched, and the
    // exception stops the post or the exit that asked for the data.
    ValidateEdit();
    // The field needs no null test: TFieldDataLink::UpdateData calls this handler only with a
    // field bound and the link editing.
    FDataLink->GetField()->SetText(GetText());
}

void TDBEdit::SetFocused(bool value)
{
    if (value == FFocused)
        return;
    FFocused = value;
    // Shows the text again in its other form, editable or formatted. Reset also drops unwritten
    // typing, so the exit path has to write the record's data before it turns focus off.
    FDataLink->Reset();
}

void TDBEdit::Change()
{
    // Runs for text set by the program as well as for typing. RecordChanged takes the mark back
    // after it has loaded a value.
    FDataLink->Modified();
    TCustomMaskEdit::Change();
}

void TDBEdit::KeyDown(Word& key, TShiftState shift)
{
    TCustomMaskEdit::KeyDown(key, shift);
    // Delete and Shift+Insert produce no character, so KeyPress never sees them and edit mode has
    // to be requested here.
    if (key == VK_DELETE || (key == VK_INSERT && shift.Contains(ssShift)))
        FDataLink->Edit();
}

void TDBEdit::KeyPress(WideChar& key)
{
    TCustomMaskEdit::KeyPress(key);
    // Asked only for printable characters; control codes such as Backspace pass. A refused
    // character is beeped at and set to zero before Edit(), so a wrong key does not put the
    // dataset into edit mode.
    if (key >= 32 && GetField() && !GetField()->IsValidChar(key)) {
        MessageBeep(0);
        key = 0;
        return;
    }
    // Codes 8, 22 and 24 are Backspace, Ctrl+V and Ctrl+X, which change the text. Ctrl+C, code 3,
    // is left out, so copying starts no edit.
    if (key == 8 || key == 22 || key == 24 || key >= 32) {
        FDataLink->Edit();
    } else if (key == 27) {
        // Escape restores this field's value only. The dataset stays in edit mode, and changes
        // made in other controls are kept.
        FDataLink->Reset();
        SelectAll();
        key = 0;
    }
}

void TDBEdit::Dispatch(TMessage& message)
{
    switch (message.Msg) {
    case CM_GETDATALINK: message.Result = LinkResult(FDataLink.get()); return;
    case WM_PASTE:
    case WM_CUT:
        // A paste or cut from the context menu or from code arrives as a message without a key.
        // The request must come before the base handles it, while the window may still be
        // read-only.
        FDataLink->Edit();
        break;
    default: break;
    }
    TCustomMaskEdit::Dispatch(message);
}

void TDBEdit::CMEnter(TMessage& message)
{
    // Focus is recorded before the base runs, so the box already shows the editable text when the
    // rest of the enter handling takes place.
    SetFocused(true);
    TCustomMaskEdit::CMEnter(message);
}

void TDBEdit::CMExit(TMessage& message)
{
    try {
        // Writes the typed text to the field on leaving. If that raises, focus returns here and
        // the exception goes on, so SetFocused(false) is not reached and the wrong text stays for
        // the user to correct.
        FDataLink->UpdateRecord();
    } catch (...) {
        SelectAll();
        if (CanFocus())
            SetFocus();
        throw;
    }
    SetFocused(false);
    TCustomMaskEdit::CMExit(message);
}

// =============================================================================================
// TDBText

TDBText::TDBText(TComponent* owner) : TCustomLabel(owner), FDataLink(std::make_unique<TFieldDataLink>())
{
    SetControlStyle(GetControlStyle() + csReplicatable);
    // The label keeps the size it was given, as its text changes with each record and would
    // otherwise make the layout jump.
    SetAutoSize(false);
    // An ampersand in the data is text. With accelerators on, "Smith & Sons" would lose the
    // character and gain an underline.
    SetShowAccelChar(false);
    ConnectFieldLink(*FDataLink, this, &TDBText::DataChange);
}

TDBText::~TDBText()
{
    ReleaseFieldLink(*FDataLink);
}

void TDBText::SetDataSource(TDataSource* value)
{
    AttachDataSource(*FDataLink, value, this);
}

void TDBText::Notification(TComponent* component, TOperation operation)
{
    TCustomLabel::Notification(component, operation);
    ForgetRemovedSource(FDataLink.get(), component, operation);
}

AnsiString TDBText::GetFieldText() const
{
    if (TField* field = FDataLink->GetField())
        return field->GetDisplayText();
    return Designing(this) ? GetName() : AnsiString();
}

AnsiString TDBText::GetLabelText() const
{
    // The caption holds the current record's text only. When a container paints copies of the
    // label for other records, it marks them with csPaintCopy, and the text must then come
    // straight from the field as it stands at that moment.
    return GetControlState().Contains(csPaintCopy) ? GetFieldText() : GetCaption();
}

void TDBText::DataChange(TObject*)
{
    SetCaption(GetFieldText());
}

void TDBText::Dispatch(TMessage& message)
{
    if (message.Msg == CM_GETDATALINK) {
        message.Result = LinkResult(FDataLink.get());
        return;
    }
    TCustomLabel::Dispatch(message);
}

// =============================================================================================
// TDBCheckBox

TDBCheckBox::TDBCheckBox(TComponent* owner) : TCustomCheckBox(owner), FDataLink(std::make_unique<TFieldDataLink>())
{
    SetControlStyle(GetControlStyle() + csReplicatable);
    // There is no handler for editing changes, because a check box has no text to lock. Toggle
    // asks for edit mode itself.
    ConnectFieldLink(*FDataLink, this, &TDBCheckBox::DataChange, nullptr, &TDBCheckBox::UpdateData);
}

TDBCheckBox::~TDBCheckBox()
{
    ReleaseFieldLink(*FDataLink);
}

void TDBCheckBox::SetDataSource(TDataSource* value)
{
    AttachDataSource(*FDataLink, value, this);
}

void TDBCheckBox::Notification(TComponent* component, TOperation operation)
{
    TCustomCheckBox::Notification(component, operation);
    ForgetRemovedSource(FDataLink.get(), component, operation);
}

void TDBCheckBox::SetValueChecked(const AnsiString& value)
{
    FValueCheck = value;
    DataChange(this);
}

void TDBCheckBox::SetValueUnchecked(const AnsiString& value)
{
    FValueUncheck = value;
    DataChange(this);
}

// Tests in a fixed order: no field, null, boolean, then the two lists. With "Y;Yes" for checked
// and "N" for unchecked, "yes" ticks the box, "n" clears it, and "maybe" grays it. Text found in
// both lists counts as checked.
TCheckBoxState TDBCheckBox::GetFieldState() const
{
    TField* field = FDataLink->GetField();
    if (field == nullptr)
        return cbUnchecked;
    // An empty field is neither yes nor no: a box with a third state shows it grayed, any other box
    // clear, never ticked (a new record's empty flag would read as set).
    if (field->IsNull())
        return GetAllowGrayed() ? cbGrayed : cbUnchecked;
    if (field->GetDataType() == ftBoolean)
        return field->GetAsBoolean() ? cbChecked : cbUnchecked;
    const AnsiString text = field->GetText();
    if (DBValueMatches(FValueCheck, text))
        return cbChecked;
    if (DBValueMatches(FValueUncheck, text))
        return cbUnchecked;
    return cbGrayed;
}

void TDBCheckBox::DataChange(TObject*)
{
    SetState(GetFieldState());
}

void TDBCheckBox::UpdateData(TObject*)
{
    TField* field = FDataLink->GetField();
    // Grayed is written back as null, the counterpart of GetFieldState. Other states write a
    // boolean or the first entry of the matching list: with "Y;Yes", a field that held "Yes" gets
    // "Y" when the box is ticked anew.
    if (GetState() == cbGrayed)
        field->Clear();
    else if (field->GetDataType() == ftBoolean)
        field->SetAsBoolean(GetChecked());
    else
        field->SetText(FirstValue(GetChecked() ? FValueCheck : FValueUncheck));
}

void TDBCheckBox::Toggle()
{
    // A refused edit leaves the tick as it was, so the box does not show a value the field cannot
    // take. Modified() follows the toggle, as entering edit mode clears that flag.
    if (!FDataLink->Edit())
        return;
    TCustomCheckBox::Toggle();
    FDataLink->Modified();
}

void TDBCheckBox::KeyPress(WideChar& key)
{
    TCustomCheckBox::KeyPress(key);
    if (key == 8 || key == ' ')
        FDataLink->Edit();
    else if (key == 27)
        FDataLink->Reset();
}

void TDBCheckBox::Dispatch(TMessage& message)
{
    if (message.Msg == CM_GETDATALINK) {
        message.Result = LinkResult(FDataLink.get());
        return;
    }
    TCustomCheckBox::Dispatch(message);
}

void TDBCheckBox::CMExit(TMessage& message)
{
    try {
        FDataLink->UpdateRecord();
    } catch (...) {
        if (CanFocus())
            SetFocus();
        throw;
    }
    TCustomCheckBox::CMExit(message);
}

// =============================================================================================
// TDBRadioGroup

TDBRadioGroup::TDBRadioGroup(TComponent* owner)
    : TCustomRadioGroup(owner), FDataLink(std::make_unique<TFieldDataLink>()), FValues(std::make_unique<TStringList>())
{
    ConnectFieldLink(*FDataLink, this, &TDBRadioGroup::DataChange, nullptr, &TDBRadioGroup::UpdateData);
    FValues->OnChange = [this](TObject* sender) { DataChange(sender); };
}

TDBRadioGroup::~TDBRadioGroup()
{
    FValues->OnChange = nullptr;
    ReleaseFieldLink(*FDataLink);
}

void TDBRadioGroup::BeforeDestruction()
{
    // The buttons go through the group's own list first: releasing the window would free them as
    // children behind the list's back, and the group's destructor would free them again.
    FDataLink->OnDataChange = nullptr;
    FDataLink->OnUpdateData = nullptr;
    FValues->OnChange = nullptr;
    TStringList none;
    // Names the base method on purpose. This class's own SetItems would match the field's value
    // again while the group is being taken down.
    TCustomRadioGroup::SetItems(&none);
    TCustomRadioGroup::BeforeDestruction();
}

void TDBRadioGroup::SetDataSource(TDataSource* value)
{
    AttachDataSource(*FDataLink, value, this);
}

void TDBRadioGroup::Notification(TComponent* component, TOperation operation)
{
    TCustomRadioGroup::Notification(component, operation);
    ForgetRemovedSource(FDataLink.get(), component, operation);
}

void TDBRadioGroup::SetValues(TStrings* value)
{
    FValues->Assign(value);
    DataChange(this);
}

void TDBRadioGroup::SetItems(TStrings* value)
{
    TCustomRadioGroup::SetItems(value);
    // The new captions may stand for other values: forget the shown one so the field's is matched again.
    FValue = AnsiString();
    SetItemIndex(-1);
    DataChange(this);
}

// The value a button stands for: its entry in Values, or its caption where that entry is missing
// or empty. With items Low, High, None and values "1" and "", the results are "1", "High" and
// "None". An index outside both lists gives an empty string.
AnsiString TDBRadioGroup::GetButtonValue(int index) const
{
    if (index >= 0 && index < FValues->GetCount() && !FValues->Get(index).empty())
        return FValues->Get(index);
    if (index >= 0 && index < GetItems()->GetCount())
        return GetItems()->Get(index);
    return AnsiString();
}

void TDBRadioGroup::SetValue(const AnsiString& value)
{
    if (value == FValue)
        return;
    // Selecting a button in code can raise Click just as the mouse does. The flag makes Click
    // ignore it, so loading a record is not taken for a user's choice; it is reset on an exception
    // too, or later clicks would stay dead.
    FInSetValue = true;
    try {
        int index = -1;
        for (int i = 0; i < GetItems()->GetCount(); ++i) {
            // The comparison is exact, case included, unlike the check box's lists. If two buttons
            // share a value, the first one is selected.
            if (GetButtonValue(i) == value) {
                index = i;
                break;
            }
        }
        SetItemIndex(index);
    } catch (...) {
        FInSetValue = false;
        throw;
    }
    FInSetValue = false;
    // The value is kept even if no button matches it. A field holding "X" then shows no selection,
    // and UpdateData would write "X" back rather than an empty string.
    FValue = value;
    Change();
}

void TDBRadioGroup::Change()
{
    if (OnChange)
        OnChange(this);
}

void TDBRadioGroup::DataChange(TObject*)
{
    TField* field = FDataLink->GetField();
    SetValue(field != nullptr ? field->GetText() : AnsiString());
}

void TDBRadioGroup::UpdateData(TObject*)
{
    if (TField* field = FDataLink->GetField())
        field->SetText(FValue);
}

void TDBRadioGroup::Click()
{
    if (FInSetValue)
        return;
    TCustomRadioGroup::Click();
    if (GetItemIndex() >= 0)
        SetValue(GetButtonValue(GetItemIndex()));
    // The click counts as a change only in edit mode; otherwise there is no edit for the value to
    // go into.
    if (FDataLink->GetEditing())
        FDataLink->Modified();
}

// Asking is not free of effects: it puts the dataset into edit mode if it can. Call it only when a
// change is about to follow.
bool TDBRadioGroup::CanModify()
{
    return FDataLink->Edit();
}

void TDBRadioGroup::KeyPress(WideChar& key)
{
    TCustomRadioGroup::KeyPress(key);
    if (key == 8 || key == ' ')
        FDataLink->Edit();
    else if (key == 27)
        FDataLink->Reset();
}

void TDBRadioGroup::Dispatch(TMessage& message)
{
    if (message.Msg == CM_GETDATALINK) {
        message.Result = LinkResult(FDataLink.get());
        return;
    }
    TCustomRadioGroup::Dispatch(message);
}

void TDBRadioGroup::CMExit(TMessage& message)
{
    try {
        FDataLink->UpdateRecord();
    } catch (...) {
        // Focus goes to a button, the selected one or else the first. The count test covers a
        // group without items, where there is no button to focus.
        const int index = GetItemIndex() >= 0 ? GetItemIndex() : 0;
        if (index < GetButtonCount() && GetButton(index)->CanFocus())
            GetButton(index)->SetFocus();
        throw;
    }
    TCustomRadioGroup::CMExit(message);
}

// =============================================================================================
// TDBComboBox

TDBComboBox::TDBComboBox(TComponent* owner) : TCustomComboBox(owner), FDataLink(std::make_unique<TFieldDataLink>())
{
    SetControlStyle(GetControlStyle() + csReplicatable);
    ConnectFieldLink(*FDataLink, this, &TDBComboBox::DataChange, &TDBComboBox::EditingChange, &TDBComboBox::UpdateData);
    TTextEditControl::SetReadOnly(true);
}

TDBComboBox::~TDBComboBox()
{
    ReleaseFieldLink(*FDataLink);
}

void TDBComboBox::SetDataSource(TDataSource* value)
{
    AttachDataSource(*FDataLink, value, this);
}

void TDBComboBox::Notification(TComponent* component, TOperation operation)
{
    TCustomComboBox::Notification(component, operation);
    ForgetRemovedSource(FDataLink.get(), component, operation);
}

void TDBComboBox::SetReadOnly(bool value)
{
    FDataLink->SetReadOnly(value);
}

// In a style without an edit part the text is that of the selected item, and no selection gives an
// empty string. With an edit part the typed text counts, whether it is in the list or not.
AnsiString TDBComboBox::GetComboText() const
{
    if (IsEditable())
        return GetText();
    const int index = GetItemIndex();
    return index >= 0 ? GetItems()->Get(index) : AnsiString();
}

void TDBComboBox::SetComboText(const AnsiString& value)
{
    // Equal text is left alone, so that showing the same value again does not disturb the caret or
    // the selection.
    if (value == GetComboText())
        return;
    // The csDropDown style takes the text directly. Other styles look for a matching item first;
    // if there is none the selection is cleared, and only an editable combo can still show the
    // value as text.
    if (GetStyle() != csDropDown) {
        const int index = value.empty() ? -1 : GetItems()->IndexOf(value);
        SetItemIndex(index);
        if (index >= 0)
            return;
    }
    if (IsEditable())
        SetText(value);
}

void TDBComboBox::DataChange(TObject*)
{
    // An open list belongs to the user, and a refresh must not move the selection under it. A
    // csSimple combo has no drop-down state, so it is always refreshed.
    if (GetStyle() != csSimple && GetDroppedDown())
        return;
    if (TField* field = FDataLink->GetField())
        SetComboText(field->GetText());
    else
        SetComboText(Designing(this) ? GetName() : AnsiString());
}

void TDBComboBox::EditingChange(TObject*)
{
    TTextEditControl::SetReadOnly(!FDataLink->GetEditing());
}

void TDBComboBox::UpdateData(TObject*)
{
    FDataLink->GetField()->SetText(GetComboText());
}

void TDBComboBox::Change()
{
    FDataLink->Modified();
    TCustomComboBox::Change();
}

void TDBComboBox::Select()
{
    // Picking from the list is an edit: a dataset that cannot be edited keeps the field's value.
    if (!FDataLink->Edit()) {
        FDataLink->Reset();
        return;
    }
    FDataLink->Modified();
    TCustomComboBox::Select();
}

void TDBComboBox::KeyDown(Word& key, TShiftState shift)
{
    TCustomComboBox::KeyDown(key, shift);
    if (key == VK_BACK || key == VK_DELETE || key == VK_UP || key == VK_DOWN || (key >= 32 && key <= 255)) {
        // The arrow keys change the selection by themselves, so they are swallowed when the
        // dataset refuses to edit. The others are not stopped here, since the edit part is
        // read-only then.
        if (!FDataLink->Edit() && (key == VK_UP || key == VK_DOWN))
            key = 0;
    }
}

void TDBComboBox::KeyPress(WideChar& key)
{
    TCustomComboBox::KeyPress(key);
    if (key == 8 || key == 22 || key == 24 || key >= 32) {
        FDataLink->Edit();
    } else if (key == 27) {
        FDataLink->Reset();
        SelectAll();
    }
}

void TDBComboBox::Dispatch(TMessage& message)
{
    switch (message.Msg) {
    case CM_GETDATALINK: message.Result = LinkResult(FDataLink.get()); return;
    case WM_PASTE:
    case WM_CUT:
        FDataLink->Edit();
        break;
    default: break;
    }
    TCustomComboBox::Dispatch(message);
}

void TDBComboBox::CMExit(TMessage& message)
{
    try {
        FDataLink->UpdateRecord();
    } catch (...) {
        SelectAll();
        if (CanFocus())
            SetFocus();
        throw;
    }
    TCustomComboBox::CMExit(message);
}

// =============================================================================================
// TDBLookupComboBox

// Follows the list dataset: any change of its rows or fields re-reads the list.
class TListSourceLink : public TDataLink {
public:
    explicit TListSourceLink(TDBLookupComboBox* combo) : FCombo(combo) {}

protected:
    void ActiveChanged() override { FCombo->ListChanged(); }
    void DataSetChanged() override { FCombo->ListChanged(); }
    // Moving the list dataset's cursor changes no row, so the list need not be read again. The
    // other notifications may mean new contents.
    void DataSetScrolled(int) override {}
    void LayoutChanged() override { FCombo->ListChanged(); }
    void RecordChanged(TField*) override { FCombo->ListChanged(); }

private:
    TDBLookupComboBox* FCombo;
};

TDBLookupComboBox::TDBLookupComboBox(TComponent* owner)
    : TCustomComboBox(owner), FDataLink(std::make_unique<TFieldDataLink>()),
      FListLink(std::make_unique<TListSourceLink>(this))
{
    // The user may only pick a row: the combo finds the key by row number, so free text would have
    // no key to store.
    SetStyle(csDropDownList);
    ConnectFieldLink(*FDataLink, this, &TDBLookupComboBox::DataChange, nullptr, &TDBLookupComboBox::UpdateData);
}

TDBLookupComboBox::~TDBLookupComboBox()
{
    ReleaseFieldLink(*FDataLink);
    FReadingList = true;   // the list link's last notifications must not touch a half-destroyed combo
    FListLink->SetDataSource(nullptr);
}

void TDBLookupComboBox::SetDataSource(TDataSource* value)
{
    AttachDataSource(*FDataLink, value, this);
}

TDataSource* TDBLookupComboBox::GetListSource() const
{
    return FListLink->GetDataSource();
}

void TDBLookupComboBox::SetListSource(TDataSource* value)
{
    AttachDataSource(*FListLink, value, this);
    ListChanged();
}

void TDBLookupComboBox::Notification(TComponent* component, TOperation operation)
{
    TCustomComboBox::Notification(component, operation);
    if (operation != opRemove)
        return;
    // The two links are tested independently, because one source may serve as both. Dropping the
    // list source goes through SetListSource, which empties the list as well.
    if (FDataLink && component == FDataLink->GetDataSource())
        FDataLink->SetDataSource(nullptr);
    if (FListLink && component == FListLink->GetDataSource())
        SetListSource(nullptr);
}

void TDBLookupComboBox::SetKeyField(const AnsiString& value)
{
    if (value == FKeyFieldName)
        return;
    FKeyFieldName = value;
    ListChanged();
}

void TDBLookupComboBox::SetListField(const AnsiString& value)
{
    if (value == FListFieldName)
        return;
    FListFieldName = value;
    ListChanged();
}

// Changes only what the combo shows. The field is not written and the link is not marked as
// modified, so the next DataChange replaces this key with the field's.
void TDBLookupComboBox::SetKeyValue(const TDbValue& value)
{
    FKeyValue = value;
    ShowKey();
}

// Rebuilds the list from the list dataset and selects the current key again. Items and FKeys are
// filled in step, so row i of the list always belongs to FKeys[i]; Select depends on this.
void TDBLookupComboBox::ListChanged()
{
    // Resizing the record window and stepping through it can send notifications back to this
    // method. The flag cuts that loop, which would otherwise clear the lists while they are being
    // filled.
    if (FReadingList)
        return;
    FReadingList = true;
    // A guard object clears the flag on each way out, exceptions included. A flag left set would
    // stop the list from being read ever again.
    struct TReset {
        bool& Flag;
        ~TReset() { Flag = false; }
    } reset{FReadingList};

    GetItems()->Clear();
    FKeys.clear();
    TDataSet* dataSet = FListLink->GetDataSet();
    if (FListLink->GetActive() && dataSet != nullptr && !FKeyFieldName.empty()) {
        TField* keyField = dataSet->FindField(FKeyFieldName);
        // Without a list field the keys themselves are shown.
        TField* listField = dataSet->FindField(FListFieldName.empty() ? FKeyFieldName : FListFieldName);
        if (keyField != nullptr && listField != nullptr) {
            // The link's record window spans the whole list, so every row is read without moving
            // the list dataset's cursor.
            FListLink->SetBufferCount(dataSet->GetRecordCount() + 1);
            const int current = FListLink->GetActiveRecord();
            // The loop runs over the rows the window really holds, which need not be the number
            // asked for above.
            const int count = FListLink->GetRecordCount();
            try {
                for (int i = 0; i < count; ++i) {
                    // The fields read from whichever record is active in the window, so this step
                    // makes keyField and listField yield row i. The old position has to be
                    // restored on both ways out, or later reads through the dataset would see the
                    // wrong row.
                    FListLink->SetActiveRecord(i);
                    if (dataSet->GetState() == dsInsert && i == current)
                        continue;   // a row being inserted has no key yet
                    FKeys.push_back(keyField->GetValue());
                    GetItems()->Add(listField->GetDisplayText());
                }
            } catch (...) {
                FListLink->SetActiveRecord(current);
                throw;
            }
            FListLink->SetActiveRecord(current);
        }
    }
    ShowKey();
}

// Selects the first row whose key equals FKeyValue, and none if the key is null or absent.
// FKeyValue itself stays untouched, so a key that arrives before the list is read gets selected
// once ListChanged runs.
void TDBLookupComboBox::ShowKey()
{
    int index = -1;
    if (!FKeyValue.IsNull()) {
        for (size_t i = 0; i < FKeys.size(); ++i) {
            if (FKeys[i] == FKeyValue) {
                index = static_cast<int>(i);
                break;
            }
        }
    }
    SetItemIndex(index);
}

void TDBLookupComboBox::DataChange(TObject*)
{
    TField* field = FDataLink->GetField();
    FKeyValue = field != nullptr ? field->GetValue() : TDbValue();
    ShowKey();
}

void TDBLookupComboBox::UpdateData(TObject*)
{
    TField* field = FDataLink->GetField();
    // Select has normally stored the key already. An equal value is not set again, which spares
    // the field a needless change.
    if (!(field->GetValue() == FKeyValue))
        field->SetValue(FKeyValue);
}

void TDBLookupComboBox::Select()
{
    // The choice is taken before Edit(), because entering edit mode may refresh the combo through
    // DataChange and move the selection back.
    const int index = GetItemIndex();
    // Edit() comes last in the condition, so the dataset is put into edit mode only for a real
    // row. In the other cases ShowKey returns the selection to the stored key.
    if (index < 0 || index >= static_cast<int>(FKeys.size()) || !FDataLink->Edit()) {
        ShowKey();
        return;
    }
    // The key goes into the field at once, so other controls on the record see the choice.
    FKeyValue = FKeys[static_cast<size_t>(index)];
    FDataLink->GetField()->SetValue(FKeyValue);
    TCustomComboBox::Select();
}

void TDBLookupComboBox::KeyPress(WideChar& key)
{
    TCustomComboBox::KeyPress(key);
    if (key == 27)
        FDataLink->Reset();
}

void TDBLookupComboBox::Dispatch(TMessage& message)
{
    if (message.Msg == CM_GETDATALINK) {
        message.Result = LinkResult(FDataLink.get());
        return;
    }
    TCustomComboBox::Dispatch(message);
}

void TDBLookupComboBox::CMExit(TMessage& message)
{
    try {
        FDataLink->UpdateRecord();
    } catch (...) {
        if (CanFocus())
            SetFocus();
        throw;
    }
    TCustomComboBox::CMExit(message);
}

// =============================================================================================
// TDBMemo

TDBMemo::TDBMemo(TComponent* owner) : TCustomMemo(owner), FDataLink(std::make_unique<TFieldDataLink>())
{
    SetControlStyle(GetControlStyle() + csReplicatable);
    TTextEditControl::SetReadOnly(true);
    ConnectFieldLink(*FDataLink, this, &TDBMemo::DataChange, &TDBMemo::EditingChange, &TDBMemo::UpdateData);
}

TDBMemo::~TDBMemo()
{
    ReleaseFieldLink(*FDataLink);
}

void TDBMemo::SetDataSource(TDataSource* value)
{
    AttachDataSource(*FDataLink, value, this);
}

void TDBMemo::Notification(TComponent* component, TOperation operation)
{
    TCustomMemo::Notification(component, operation);
    ForgetRemovedSource(FDataLink.get(), component, operation);
}

void TDBMemo::SetReadOnly(bool value)
{
    FDataLink->SetReadOnly(value);
}

// Only ftMemo fields get the delayed loading. Other fields are shown at once, with separate
// focused and unfocused texts as in TDBEdit.
bool TDBMemo::FieldHoldsMemo() const
{
    TField* field = FDataLink->GetField();
    return field != nullptr && field->GetDataType() == ftMemo;
}

void TDBMemo::SetAutoDisplay(bool value)
{
    if (value == FAutoDisplay)
        return;
    FAutoDisplay = value;
    // Turning the property on loads a memo that is waiting. Turning it off leaves a loaded text in
    // place until the next DataChange.
    if (value)
        LoadMemo();
}

void TDBMemo::LoadMemo()
{
    if (FMemoLoaded || !FieldHoldsMemo())
        return;
    SetText(FDataLink->GetField()->GetAsString());
    // Set after the text, because Change counts text as a user's edit only once the memo is
    // loaded. The read-only state depends on the flag too, hence the EditingChange that follows.
    FMemoLoaded = true;
    EditingChange(this);
}

// Chooses between four views: nothing bound, a plain field, a memo with its text, and a memo shown
// as a placeholder. FMemoLoaded records whether the box holds real data, and editing, writing and
// loading all depend on it.
void TDBMemo::DataChange(TObject*)
{
    TField* field = FDataLink->GetField();
    if (field == nullptr) {
        SetText(Designing(this) ? GetName() : AnsiString());
        FMemoLoaded = false;
    } else if (!FieldHoldsMemo()) {
        SetText(FFocused && FDataLink->GetCanModify() ? field->GetText() : field->GetDisplayText());
        FMemoLoaded = true;
    } else if (FAutoDisplay || (FDataLink->GetEditing() && FMemoLoaded)) {
        // LoadMemo returns at once when the flag is set, so it is cleared first to force a fresh
        // read.
        FMemoLoaded = false;
        LoadMemo();
    } else {
        // A memo labelled Notes shows as "(Notes)" until Enter, a double click or SetAutoDisplay
        // loads it.
        SetText("(" + field->GetDisplayLabel() + ")");
        FMemoLoaded = false;
    }
    EditingChange(this);
}

void TDBMemo::EditingChange(TObject*)
{
    // The placeholder is never open for typing, even when the dataset is editing.
    TTextEditControl::SetReadOnly(!(FDataLink->GetEditing() && FMemoLoaded));
}

void TDBMemo::UpdateData(TObject*)
{
    // Without this test the placeholder text could be stored over the memo's real contents.
    if (FMemoLoaded)
        FDataLink->GetField()->SetAsString(GetText());
}

void TDBMemo::Change()
{
    if (FMemoLoaded)
        FDataLink->Modified();
    TCustomMemo::Change();
}

void TDBMemo::KeyDown(Word& key, TShiftState shift)
{
    TCustomMemo::KeyDown(key, shift);
    if (FMemoLoaded) {
        if (key == VK_DELETE || (key == VK_INSERT && shift.Contains(ssShift)))
            FDataLink->Edit();
    }
}

void TDBMemo::KeyPress(WideChar& key)
{
    TCustomMemo::KeyPress(key);
    if (FMemoLoaded) {
        // Codes 10 and 13 count as edits here, unlike in the single-line box, because they add a
        // line to the text.
        if (key == 8 || key == 10 || key == 13 || key == 22 || key == 24 || key >= 32) {
            FDataLink->Edit();
        } else if (key == 27) {
            FDataLink->Reset();
            key = 0;
        }
    } else if (key == 13) {
        // On the placeholder, Enter loads the text instead of adding a line. The key is then
        // cleared so that it does not reach the text just loaded.
        LoadMemo();
        key = 0;
    }
}

void TDBMemo::Dispatch(TMessage& message)
{
    switch (message.Msg) {
    case CM_GETDATALINK: message.Result = LinkResult(FDataLink.get()); return;
    case WM_PASTE:
    case WM_CUT:
        if (FMemoLoaded)
            FDataLink->Edit();
        break;
    default: break;
    }
    TCustomMemo::Dispatch(message);
}

void TDBMemo::CMEnter(TMessage& message)
{
    if (!FFocused) {
        FFocused = true;
        // Only plain fields have a separate editable text to switch to on entry. A memo has one
        // form, so reading it again would gain nothing.
        if (!FieldHoldsMemo())
            FDataLink->Reset();
    }
    TCustomMemo::CMEnter(message);
}

void TDBMemo::CMExit(TMessage& message)
{
    try {
        FDataLink->UpdateRecord();
    } catch (...) {
        if (CanFocus())
            SetFocus();
        throw;
    }
    // Comes after UpdateRecord has succeeded, since Reset would otherwise discard the typed text
    // in favour of the field's old value.
    if (FFocused) {
        FFocused = false;
        if (!FieldHoldsMemo())
            FDataLink->Reset();
    }
    TCustomMemo::CMExit(message);
}

void TDBMemo::WMLButtonDblClk(TWMMouse& message)
{
    if (!FMemoLoaded)
        LoadMemo();
    else
        TCustomMemo::WMLButtonDblClk(message);
}

// =============================================================================================
// TDBNavigator

class TNavDataLink : public TDataLink {
public:
    explicit TNavDataLink(TDBNavigator* navigator) : FNavigator(navigator) {}

protected:
    void ActiveChanged() override { FNavigator->ActiveChanged(); }
    void DataSetChanged() override { FNavigator->DataChanged(); }
    void EditingChanged() override { FNavigator->EditingChanged(); }

private:
    TDBNavigator* FNavigator;
};

// Tells whether a field's alignment may be mirrored. Centred text has no side to swap, and numbers
// and dates keep theirs; without a field only the alignment counts.
bool OkToChangeFieldAlignment(const TField* field, TAlignment alignment)
{
    if (alignment == taCenter)
        return false;
    if (field == nullptr)
        return true;
    switch (field->GetDataType()) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftFloat:
    case ftDateTime:
    case ftAutoInc:
        return false;
    default:
        return true;
    }
}

bool DBUseRightToLeftAlignment(const TControl* control, const TField* field)
{
    // Fields here carry no alignment of their own: they are laid out from the left.
    return control->UseRightToLeftAlignment() && OkToChangeFieldAlignment(field, taLeftJustify);
}

AnsiString DefaultNavigatorHint(TNavigateBtn button)
{
    // The button's enum value is the index, so the order here must follow TNavigateBtn, and a new
    // button needs a text at the same position.
    static const char* const hints[] = {"First record", "Prior record", "Next record", "Last record",
                                        "Insert record", "Delete record", "Edit record", "Post edit",
                                        "Cancel edit", "Refresh data"};
    return hints[button];
}

TNavButton::TNavButton(TDBNavigator* navigator, TNavigateBtn index)
    : TGraphicControl(navigator), FNavigator(navigator), FIndex(index)
{
    // Capturing the mouse lets the button see moves and the release outside its bounds. Without
    // double clicks, the second of two quick presses is an ordinary press, so fast clicking on
    // Next moves one record per click.
    SetControlStyle(GetControlStyle() + csCaptureMouse - csDoubleClicks);
    SetParentShowHint(true);
    SetHint(DefaultNavigatorHint(index));
}

void TNavButton::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    TGraphicControl::MouseDown(button, shift, x, y);
    if (button != mbLeft || !GetEnabled())
        return;
    // FTracking says that a press began here and is still held; FDown says that the button looks
    // pressed. They part when the pointer is dragged off the button.
    FTracking = true;
    FDown = true;
    Invalidate();
}

void TNavButton::MouseMove(TShiftState shift, int x, int y)
{
    TGraphicControl::MouseMove(shift, x, y);
    if (!FTracking)
        return;
    // Dragging out lifts the button and dragging back presses it again, so a user can abandon a
    // click by releasing outside.
    const bool inside = x >= 0 && y >= 0 && x < GetWidth() && y < GetHeight();
    if (inside != FDown) {
        FDown = inside;
        Invalidate();
    }
}

void TNavButton::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    TGraphicControl::MouseUp(button, shift, x, y);
    if (!FTracking || button != mbLeft)
        return;
    FTracking = false;
    const bool clicked = FDown;
    FDown = false;
    Invalidate();
    // The action comes last, after the button is back up, because it may open a dialog or disable
    // the button. Enabled is tested again, as it may have changed during the press.
    if (clicked && GetEnabled())
        FNavigator->BtnClick(FIndex);
}

void TNavButton::CMEnabledChanged(TMessage& message)
{
    TGraphicControl::CMEnabledChanged(message);
    Invalidate();
}

void TNavButton::Paint()
{
    TCanvas* canvas = GetCanvas();
    TRect rect = GetClientRect();
    canvas->GetBrush()->SetColor(clBtnFace);
    canvas->FillRect(rect);
    if (FDown)
        DrawEdge(canvas->GetHandle(), &rect, FNavigator->GetFlat() ? BDR_SUNKENOUTER : EDGE_SUNKEN, BF_RECT);
    else if (!FNavigator->GetFlat())
        DrawEdge(canvas->GetHandle(), &rect, EDGE_RAISED, BF_RECT);
    TRect area = GetClientRect();
    // The glyph moves one pixel right and down with the pressed edge, which makes the button look
    // pushed in.
    if (FDown)
        area = Rect(area.Left + 1, area.Top + 1, area.Right + 1, area.Bottom + 1);
    DrawGlyph(canvas, area, GetEnabled() ? clBlack : clGrayText);
}

// Small vector glyphs centred in the button, 9 pixels square.
void TNavButton::DrawGlyph(TCanvas* canvas, const TRect& area, TColor color)
{
    const int cx = (area.Left + area.Right) / 2;
    const int cy = (area.Top + area.Bottom) / 2;
    canvas->GetPen()->SetColor(color);
    canvas->GetPen()->SetWidth(1);
    canvas->GetBrush()->SetColor(color);
    // The tip's side sets the direction: a tip at cx + 2 with its base at cx - 2 points right, the
    // reverse points left. The base reaches 4 pixels above and below the centre.
    auto triangle = [&](int tipX, int baseX) {
        const TPoint points[] = {{tipX, cy}, {baseX, cy - 4}, {baseX, cy + 4}};
        canvas->Polygon(points, 3);
    };
    // FillRect leaves out the right and bottom edges, so cy - 4 to cy + 5 fills 9 rows and x to x
    // + 2 fills 2 columns.
    auto bar = [&](int x) { canvas->FillRect(Rect(x, cy - 4, x + 2, cy + 5)); };
    switch (FIndex) {
    case nbFirst: bar(cx - 4); triangle(cx - 1, cx + 3); break;
    case nbPrior: triangle(cx - 2, cx + 2); break;
    case nbNext: triangle(cx + 2, cx - 2); break;
    case nbLast: triangle(cx + 1, cx - 3); bar(cx + 3); break;
    case nbInsert:
        canvas->FillRect(Rect(cx - 4, cy - 1, cx + 5, cy + 1));
        canvas->FillRect(Rect(cx - 1, cy - 4, cx + 1, cy + 5));
        break;
    case nbDelete: canvas->FillRect(Rect(cx - 4, cy - 1, cx + 5, cy + 1)); break;
    case nbEdit: {
        const TPoint points[] = {{cx, cy - 4}, {cx + 4, cy + 3}, {cx - 4, cy + 3}};
        canvas->Polygon(points, 3);
        break;
    }
    case nbPost:
        // Two passes one pixel apart give a thicker stroke with a pen of width 1.
        for (int w = 0; w < 2; ++w) {
            canvas->MoveTo(cx - 4, cy + w);
            canvas->LineTo(cx - 1, cy + 3 + w);
            canvas->LineTo(cx + 5, cy - 3 + w);
        }
        break;
    case nbCancel:
        for (int w = 0; w < 2; ++w) {
            canvas->MoveTo(cx - 4 + w, cy - 4);
            canvas->LineTo(cx + 5 + w, cy + 5);
            canvas->MoveTo(cx + 4 + w, cy - 4);
            canvas->LineTo(cx - 5 + w, cy + 5);
        }
        break;
    case nbRefresh: {
        canvas->GetBrush()->SetStyle(bsClear);
        // GDI draws the arc counterclockwise by default, from the upper right corner round to the
        // right side. This leaves a gap at the upper right, where the arrow head goes.
        canvas->Arc(cx - 4, cy - 4, cx + 5, cy + 5, cx + 5, cy - 4, cx + 5, cy);
        canvas->GetBrush()->SetColor(color);
        const TPoint head[] = {{cx + 2, cy - 5}, {cx + 5, cy - 2}, {cx + 1, cy - 1}};
        canvas->Polygon(head, 3);
        break;
    }
    }
}

TDBNavigator::TDBNavigator(TComponent* owner)
    : TCustomControl(owner), FDataLink(std::make_unique<TNavDataLink>(this)), FHints(std::make_unique<TStringList>())
{
    SetControlStyle(GetControlStyle() - csAcceptsControls - csSetCaption + csOpaque);
    SetColor(clBtnFace);
    for (int i = nbFirst; i <= nbRefresh; ++i) {
        auto* button = new TNavButton(this, static_cast<TNavigateBtn>(i));
        button->SetParent(this);
        FButtons[i] = button;
    }
    FHints->OnChange = [this](TObject* sender) { HintsChanged(sender); };
    // Called once the buttons exist, because LayoutButtons does nothing until the whole set is
    // there.
    SetBounds(0, 0, 240, 25);
    ActiveChanged();
}

TDBNavigator::~TDBNavigator()
{
    // The buttons are gone already (children go first); the link leaves its source without telling.
    FHints->OnChange = nullptr;
    FDataLink.reset();
}

TDataSource* TDBNavigator::GetDataSource() const
{
    return FDataLink->GetDataSource();
}

void TDBNavigator::SetDataSource(TDataSource* value)
{
    AttachDataSource(*FDataLink, value, this);
    ActiveChanged();
}

void TDBNavigator::Notification(TComponent* component, TOperation operation)
{
    TCustomControl::Notification(component, operation);
    if (operation != opRemove)
        return;
    for (TNavButton*& button : FButtons) {
        // A freed button's pointer is cleared here. From then on ButtonsAlive is false, and the
        // methods that index FButtons leave the array alone.
        if (button == component)
            button = nullptr;
    }
    if (FDataLink && component == FDataLink->GetDataSource())
        SetDataSource(nullptr);
}

bool TDBNavigator::ButtonsAlive() const
{
    for (TNavButton* button : FButtons) {
        if (button == nullptr)
            return false;
    }
    return true;
}

void TDBNavigator::SetVisibleButtons(TButtonSet value)
{
    if (value == FVisibleButtons)
        return;
    FVisibleButtons = value;
    if (ButtonsAlive())
        LayoutButtons();
    Invalidate();
}

void TDBNavigator::SetFlat(bool value)
{
    if (value == FFlat)
        return;
    FFlat = value;
    Invalidate();
}

void TDBNavigator::SetHints(TStrings* value)
{
    FHints->Assign(value);
}

void TDBNavigator::HintsChanged(TObject*)
{
    if (!ButtonsAlive())
        return;
    for (int i = nbFirst; i <= nbRefresh; ++i) {
        const AnsiString hint = i < FHints->GetCount() ? FHints->Get(i) : AnsiString();
        // Hints go by button position, and a missing or empty one falls back to the default. A
        // list with "Start" alone renames the first button and leaves the others with their
        // standard hints.
        FButtons[i]->SetHint(hint.empty() ? DefaultNavigatorHint(static_cast<TNavigateBtn>(i)) : hint);
    }
}

void TDBNavigator::SetBounds(int left, int top, int width, int height)
{
    TCustomControl::SetBounds(left, top, width, height);
    LayoutButtons();
}

void TDBNavigator::LayoutButtons()
{
    if (!ButtonsAlive())
        return;
    int count = 0;
    for (int i = nbFirst; i <= nbRefresh; ++i)
        count += FVisibleButtons.Contains(static_cast<TNavigateBtn>(i)) ? 1 : 0;
    const TRect client = GetClientRect();
    const int width = count > 0 ? client.Width() / count : 0;
    // The pixels left over by the division go to the first visible buttons, one each. With 240
    // pixels and 7 buttons, width is 34 and spare is 2, so two buttons get 35 and five get 34,
    // filling exactly 240. The count test avoids dividing by zero when none is visible.
    int spare = count > 0 ? client.Width() - width * count : 0;
    int x = 0;
    for (int i = nbFirst; i <= nbRefresh; ++i) {
        TNavButton* button = FButtons[i];
        if (!FVisibleButtons.Contains(static_cast<TNavigateBtn>(i))) {
            button->SetVisible(false);
            continue;
        }
        const int buttonWidth = width + (spare > 0 ? 1 : 0);
        if (spare > 0)
            --spare;
        button->SetBounds(x, 0, buttonWidth, client.Height());
        button->SetVisible(true);
        x += buttonWidth;
    }
}

void TDBNavigator::Paint()
{
    GetCanvas()->GetBrush()->SetColor(GetColor());
    GetCanvas()->FillRect(GetClientRect());
}

void TDBNavigator::CMEnabledChanged(TMessage& message)
{
    TCustomControl::CMEnabledChanged(message);
    // The buttons' state depends on the navigator's own Enabled, so it is worked out again
    // whenever that changes.
    ActiveChanged();
}

void TDBNavigator::ActiveChanged()
{
    if (!ButtonsAlive())
        return;
    if (!GetEnabled() || !FDataLink->GetActive()) {
        for (TNavButton* button : FButtons)
            button->SetEnabled(false);
        return;
    }
    // The two calls share the buttons between them: DataChanged sets the four moves and Delete,
    // EditingChanged the other five. Both are needed after the dataset opens.
    DataChanged();
    EditingChanged();
}

void TDBNavigator::DataChanged()
{
    if (!ButtonsAlive())
        return;
    const bool active = GetEnabled() && FDataLink->GetActive();
    TDataSet* dataSet = FDataLink->GetDataSet();
    // The active test comes first, so the dataset pointer is not followed when there is no source
    // or the dataset is closed.
    const bool upEnable = active && !dataSet->GetBof();
    const bool downEnable = active && !dataSet->GetEof();
    FButtons[nbFirst]->SetEnabled(upEnable);
    FButtons[nbPrior]->SetEnabled(upEnable);
    FButtons[nbNext]->SetEnabled(downEnable);
    FButtons[nbLast]->SetEnabled(downEnable);
    // Being at the beginning and at the end at once means the dataset is empty, so there is
    // nothing to delete.
    FButtons[nbDelete]->SetEnabled(active && dataSet->GetCanModify() && !(dataSet->GetBof() && dataSet->GetEof()));
}

void TDBNavigator::EditingChanged()
{
    if (!ButtonsAlive())
        return;
    const bool active = GetEnabled() && FDataLink->GetActive();
    TDataSet* dataSet = FDataLink->GetDataSet();
    const bool canModify = active && dataSet->GetCanModify();
    // Post and Cancel need an edit or insert in progress, while Edit and Refresh need none. Insert
    // stays available in both cases as long as the dataset can be modified.
    const bool editing = active && (dataSet->GetState() == dsEdit || dataSet->GetState() == dsInsert);
    FButtons[nbInsert]->SetEnabled(canModify);
    FButtons[nbEdit]->SetEnabled(canModify && !editing);
    FButtons[nbPost]->SetEnabled(canModify && editing);
    FButtons[nbCancel]->SetEnabled(canModify && editing);
    FButtons[nbRefresh]->SetEnabled(active && !editing);
}

void TDBNavigator::BtnClick(TNavigateBtn index)
{
    TDataSet* dataSet = FDataLink->GetDataSet();
    if (dataSet == nullptr || GetDataSource()->GetState() == dsInactive)
        return;
    // Runs before the dataset is touched, so a handler can stop the action by raising an
    // exception, which skips the switch and OnClick alike.
    if (BeforeAction)
        BeforeAction(this, index);
    switch (index) {
    case nbFirst: dataSet->First(); break;
    case nbPrior: dataSet->Prior(); break;
    case nbNext: dataSet->Next(); break;
    case nbLast: dataSet->Last(); break;
    case nbInsert: dataSet->Insert(); break;
    case nbEdit: dataSet->Edit(); break;
    case nbCancel: dataSet->Cancel(); break;
    case nbPost: dataSet->Post(); break;
    case nbRefresh: dataSet->Refresh(); break;
    case nbDelete:
        // With confirmation off the dialog is not shown at all. With it on, only mrCancel keeps
        // the record.
        if (!FConfirmDelete || MessageDlg("Delete record?", mtConfirmation, mbOKCancel, 0) != mrCancel)
            dataSet->Delete();
        break;
    }
    // Fires after an action that did not raise, and also when the user has declined the delete
    // question, so a handler must not take nbDelete as proof that a record is gone.
    if (OnClick)
        OnClick(this, index);
}
