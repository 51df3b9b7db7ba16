// The kit's data-aware controls.
#include "controls/unicode/Uktdbctrls.h"

#include "framework/core/TextCodec.h"
#include "controls/unicode/Uktgraphics.h"
#include "controls/unicode/Uktsysutils.h"
#include "framework/graphics/Gdi.h"

#include <algorithm>

namespace {

const char16_t* const ListIndexError = u"List index out of bounds (%d)";

bool Designing(const TComponent* component)
{
    return component->ComponentState().Contains(csDesigning);
}

// Gives an empty text in a running program, so a control without a field shows its own name only
// while it is being designed.
WideString DesignName(const TComponent* component)
{
    return Designing(component) ? UktAnsiToWide(component->GetName()) : WideString();
}

}  // namespace

// =============================================================================================
// TUktDBEdit

void TUktDBEdit::DataChange(TObject* sender)
{
    // The field's settings are applied before its text. The alignment, mask and length limit have
    // to be in place when SetText runs below.
    TField* field = GetField();
    if (field == nullptr) {
        TDBEdit::DataChange(sender);
        return;
    }
    if (field->GetAlignment() != GetLineAlignment()) {
        SetText(WideString());
        SetLineAlignment(field->GetAlignment());
    }
    SetEditMask(field->GetEditMask());
    // The field size becomes the limit only where the limit is still 0, so a limit set beforehand
    // stays. For example, a string field of size 20 turns 0 into 20 but leaves a limit of 10
    // alone.
    if (!Designing(this) && (field->GetDataType() == ftString || field->GetDataType() == ftWideString) &&
        GetMaxLength() == 0)
        SetMaxLength(field->GetSize());
    // While the user can type, the edit holds the field's edit text; otherwise it holds the
    // formatted display text. The leading :: reaches the free function rather than a member of the
    // control.
    if (GetFocusedFlag() && FDataLink->GetCanModify()) {
        SetText(::GetWideText(field));
    } else {
        SetText(GetWideDisplayText(field));
        // The modified mark is set again after the text is replaced, so a change still pending in
        // the link keeps counting as modified in the edit.
        if (FDataLink->GetEditing() && FDataLink->GetModified())
            SetModified(true);
    }
}

void TUktDBEdit::UpdateData(TObject*)
{
    // Validation comes before the write, so a text that it rejects by raising does not reach the
    // field.
    ValidateEdit();
    ::SetWideText(GetField(), GetWideValue());
}

TUktDBEdit::~TUktDBEdit() = default;

// Gives the text's offset from the client corner. With a left margin of 3 and the 3-D look the
// result is X = 4, Y = 1; without a border it is X = 3, Y = 0.
TPoint TUktDBEdit::GetTextMargins()
{
    // Edits of this platform always have the new look: no border, a 3-D frame of one pixel, or a flat
    // single line of two.
    const int inset = GetBorderStyle() == bsNone ? 0 : GetCtl3D() ? 1 : 2;
    // EM_GETMARGINS returns both margins in one value, the left one in the low 16 bits.
    const int left = static_cast<int>(Perform(EM_GETMARGINS, 0, 0) & 0xFFFF);
    return TPoint{left + inset, inset};
}

void TUktDBEdit::WMPaint(TWMPaint& message)
{
    // No bidirectional reading on this platform: the alignment is the edit's own.
    const TAlignment alignment = GetLineAlignment();
    const bool copy = GetControlState().Contains(csPaintCopy);
    const HDC dc = static_cast<HDC>(message.DC());
    // The text is drawn here only into a context supplied by the message, and then only for a
    // paint copy or for an unfocused edit that is not left-justified. A focused edit outside a
    // paint copy goes to the base, so the live window draws its own caret and selection.
    if (!Win32PlatformIsUnicode || dc == 0 || !((alignment != taLeftJustify && !Focused()) || copy)) {
        TDBEdit::WMPaint(message);
        return;
    }
    if (!FCanvas) {
        FCanvas = std::make_unique<TControlCanvas>();
        FCanvas->SetControl(this);
    }
    // The context belongs to the sender of the message. The canvas borrows it and lets go of it on
    // both the normal and the failing path.
    FCanvas->AttachToDC(dc);
    try {
        TCanvas* canvas = FCanvas.get();
        canvas->SetFont(GetFont());
        TRect r = GetClientRect();
        // The window's own frame is drawn around the client area; a flat single border is drawn here.
        if (!GetCtl3D() && GetBorderStyle() == bsSingle) {
            canvas->GetBrush()->SetColor(clWindowFrame);
            canvas->FrameRect(r);
            r = TRect{r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1};
        }
        canvas->GetBrush()->SetColor(GetColor());
        canvas->GetBrush()->SetStyle(bsSolid);
        if (!GetEnabled())
            canvas->GetFont()->SetColor(clGrayText);
        WideString text;
        TField* field = GetField();
        // A paint copy stands for whatever record the field is on at that moment, which the edit's
        // own text need not match, so the text is read from the field. The letter-case setting is
        // then applied by hand because this text has not passed through the edit.
        if (copy && field != nullptr) {
            text = GetWideDisplayText(field);
            if (GetCharCase() == ecUpperCase)
                text = Ukt_WideUpperCase(text);
            else if (GetCharCase() == ecLowerCase)
                text = Ukt_WideLowerCase(text);
        } else {
            text = GetText();
        }
        // Each UTF-16 unit is replaced by the mark, so the length stays: "abc" with '*' becomes
        // "***". This precedes the measuring, so the width is that of the marks.
        if (const WideChar mark = GetPasswordChar(); mark != 0)
            text.assign(text.size(), mark);
        const TPoint margins = GetTextMargins();
        const int width = WideCanvasTextWidth(canvas, text);
        // With a client width of 100, a text width of 30 and a margin of 2, right-justified text
        // starts at 100 - 30 - 2 - 1 = 67 and centred text at 35. A text wider than the client
        // area can start at a negative x.
        int left = margins.X;
        if (alignment == taRightJustify)
            left = GetClientWidth() - width - margins.X - 1;
        else if (alignment == taCenter)
            left = (GetClientWidth() - width) / 2;
        WideCanvasTextRect(canvas, r, left, margins.Y, text);
    } catch (...) {
        FCanvas->FreeHandle();
        throw;
    }
    FCanvas->FreeHandle();
}

// =============================================================================================
// TUktDBText

WideString TUktDBText::GetWideFieldText()
{
    if (TField* field = GetField())
        return GetWideDisplayText(field);
    return DesignName(this);
}

void TUktDBText::DataChange(TObject*)
{
    SetCaption(GetWideFieldText());
}

void TUktDBText::CMDialogChar(TMessage& message)
{
    UktLabel_CMDialogChar(this, message, GetCaption());
}

void TUktDBText::DoDrawText(TRect& rect, UINT flags)
{
    // The caption is a copy made at the last DataChange. A paint copy may be for another record,
    // so it asks the field again.
    UktLabel_DoDrawText(this, rect, flags, GetControlState().Contains(csPaintCopy) ? GetWideFieldText() : GetCaption());
}

// =============================================================================================
// TUktDBCheckBox

void TUktDBCheckBox::Toggle()
{
    // The base changes the state first, and the link is then told to write the record, so the new
    // value reaches the field at once instead of when the focus leaves.
    TDBCheckBox::Toggle();
    // The link is obtained by sending the control its own CM_GETDATALINK message. A result of 0
    // means there is no link, and the update is skipped.
    TMessage message{CM_GETDATALINK, 0, 0, 0};
    Dispatch(message);
    if (auto* link = reinterpret_cast<TFieldDataLink*>(message.Result))
        link->UpdateRecord();
}

// =============================================================================================
// TUktDBRadioGroup

TUktDBRadioGroup::TUktDBRadioGroup(TComponent* owner)
    : TUktCustomRadioGroup(owner), FDataLink(std::make_unique<TFieldDataLink>()),
      FValues(std::make_unique<TUktStringList>())
{
    // The null argument is the place of the editing-change handler: this group reacts to value
    // changes and update requests alone.
    ConnectFieldLink(*FDataLink, this, &TUktDBRadioGroup::DataChange, nullptr, &TUktDBRadioGroup::UpdateData);
}

TUktDBRadioGroup::~TUktDBRadioGroup()
{
    ReleaseFieldLink(*FDataLink);
}

void TUktDBRadioGroup::SetDataSource(TDataSource* value)
{
    AttachDataSource(*FDataLink, value, this);
}

void TUktDBRadioGroup::Notification(TComponent* component, TOperation operation)
{
    TUktCustomRadioGroup::Notification(component, operation);
    ForgetRemovedSource(FDataLink.get(), component, operation);
}

WideString TUktDBRadioGroup::GetDataField() const
{
    return UktAnsiToWide(FDataLink->GetFieldName());
}

void TUktDBRadioGroup::SetDataField(const WideString& value)
{
    FDataLink->SetFieldName(UktWideToAnsi(value));
}

void TUktDBRadioGroup::SetItems(TUktStrings* value)
{
    TUktCustomRadioGroup::SetItems(value);
    // The new captions may stand for other values: the buttons are matched to the value again, and
    // OnChange fires only when the field brings another value.
    SelectButtonFor(FValue);
    DataChange(this);
}

void TUktDBRadioGroup::SetValues(TUktStrings* value)
{
    FValues->Assign(value);
    // New values can move the match to another button even though FValue is the same. SetValue
    // would return early in that case, so the buttons are matched here directly.
    SelectButtonFor(FValue);
    DataChange(this);
}

WideString TUktDBRadioGroup::GetButtonValue(int index) const
{
    // An empty or missing entry in FValues falls back to the button's caption. With captions
    // "Yes", "No" and values "Y", "" the buttons stand for "Y" and "No". An index outside both
    // lists, such as -1, gives an empty text.
    if (index >= 0 && index < FValues->GetCount() && !FValues->Get(index).empty())
        return FValues->Get(index);
    if (index >= 0 && index < GetItems()->GetCount())
        return GetItems()->Get(index);
    return WideString();
}

void TUktDBRadioGroup::SelectButtonFor(const WideString& value)
{
    // Changing the selection in code can raise Click as a user's click does. This flag makes Click
    // return at once, so the field is not marked as modified by its own value; it is cleared on
    // the failing path too.
    FSettingValue = true;
    try {
        const int selected = GetItemIndex();
        // The focus is noted before the selection changes, so that it can follow from the old
        // button to the new one and stay inside the group.
        const bool wasFocused = selected >= 0 && selected < GetButtonCount() && GetButton(selected)->Focused();
        int index = -1;
        // The comparison is exact, including letter case, and the first of several equal values
        // wins. No match leaves -1, which means no button is selected.
        for (int i = 0; i < GetItems()->GetCount(); ++i) {
            if (GetButtonValue(i) == value) {
                index = i;
                break;
            }
        }
        SetItemIndex(index);
        if (wasFocused && GetItemIndex() >= 0 && GetButton(GetItemIndex())->CanFocus())
            GetButton(GetItemIndex())->SetFocus();
    } catch (...) {
        FSettingValue = false;
        throw;
    }
    FSettingValue = false;
}

void TUktDBRadioGroup::SetValue(const WideString& value)
{
    // An equal value ends here, which keeps OnChange quiet and stops the round from Click through
    // SetValue from repeating.
    if (value == FValue)
        return;
    // FValue is stored after the buttons are set, so it keeps the old value if the selection
    // raises. OnChange runs last and sees both in agreement.
    SelectButtonFor(value);
    FValue = value;
    Change();
}

void TUktDBRadioGroup::Change()
{
    if (OnChange)
        OnChange(this);
}

void TUktDBRadioGroup::DataChange(TObject*)
{
    TField* field = FDataLink->GetField();
    SetValue(field != nullptr ? ::GetWideText(field) : WideString());
}

void TUktDBRadioGroup::UpdateData(TObject*)
{
    if (TField* field = FDataLink->GetField())
        ::SetWideText(field, FValue);
}

void TUktDBRadioGroup::Click()
{
    if (FSettingValue)
        return;
    TUktCustomRadioGroup::Click();
    // The clicked button's value is taken over before the link is marked, so a later UpdateData
    // writes the new FValue.
    if (GetItemIndex() >= 0)
        SetValue(GetButtonValue(GetItemIndex()));
    if (FDataLink->GetEditing())
        FDataLink->Modified();
}

bool TUktDBRadioGroup::CanModify()
{
    // This is more than a question: it tries to put the data set into edit mode and reports
    // whether that worked.
    return FDataLink->Edit();
}

void TUktDBRadioGroup::KeyPress(WideChar& key)
{
    TUktCustomRadioGroup::KeyPress(key);
    // Backspace (8) and space start editing, and Escape (27) resets the link.
    if (key == 8 || key == ' ')
        FDataLink->Edit();
    else if (key == 27)
        FDataLink->Reset();
}

void TUktDBRadioGroup::Dispatch(TMessage& message)
{
    if (message.Msg == CM_GETDATALINK) {
        message.Result = reinterpret_cast<LRESULT>(FDataLink.get());
        return;
    }
    TUktCustomRadioGroup::Dispatch(message);
}

void TUktDBRadioGroup::CMExit(TMessage& message)
{
    try {
        // The pending value is written before the group is left. If that fails, the focus returns
        // to the selected button, or to the first one when none is selected, and the base's exit
        // handling does not run.
        FDataLink->UpdateRecord();
    } catch (...) {
        const int index = GetItemIndex() >= 0 ? GetItemIndex() : 0;
        if (index < GetButtonCount() && GetButton(index)->CanFocus())
            GetButton(index)->SetFocus();
        throw;
    }
    TUktCustomRadioGroup::CMExit(message);
}

// =============================================================================================
// TUktDBComboBoxStrings

WideString TUktDBComboBoxStrings::Get(int index) const
{
    // Reading outside the list gives an empty text, while Put raises an error for the same index.
    if (index < 0 || index >= GetCount())
        return WideString();
    // The wide texts come from the combo's FEntries, while the attached objects are kept in the
    // base control's 8-bit list. The same index must mean the same entry in both.
    return FCombo->FEntries[static_cast<size_t>(index)].Text;
}

int TUktDBComboBoxStrings::GetCount() const
{
    return static_cast<int>(FCombo->FEntries.size());
}

void TUktDBComboBoxStrings::Put(int index, const WideString& s)
{
    if (index < 0 || index >= GetCount())
        Error(ListIndexError, index);
    // An entry is replaced by deleting and inserting it. Its object and the selection are
    // therefore read first; the object travels with the new text, and the selection is restored if
    // it was on this entry.
    TObject* object = GetObject(index);
    const int selected = FCombo->GetItemIndex();
    Delete(index);
    InsertObject(index, s, object);
    if (selected == index)
        FCombo->SetItemIndex(index);
}

TObject* TUktDBComboBoxStrings::GetObject(int index) const
{
    return FCombo->TDBComboBox::GetItems()->GetObject(index);
}

void TUktDBComboBoxStrings::PutObject(int index, TObject* object)
{
    FCombo->TDBComboBox::GetItems()->PutObject(index, object);
}

void TUktDBComboBoxStrings::Insert(int index, const WideString& s)
{
    if (FCombo->InsertEntry(index, s) < 0)
        throw EOutOfResources("Unable to insert a line");
}

void TUktDBComboBoxStrings::Delete(int index)
{
    FCombo->TDBComboBox::GetItems()->Delete(index);
}

void TUktDBComboBoxStrings::Clear()
{
    // Emptying the list of a combo box also empties its edit part, so the typed text is saved and
    // put back.
    const WideString text = FCombo->GetText();
    FCombo->TDBComboBox::GetItems()->Clear();
    FCombo->SetText(text);
}

int TUktDBComboBoxStrings::IndexOf(const WideString& s) const
{
    // Letter case is ignored and the first match wins, so looking for "red" finds "Red".
    for (int i = 0; i < GetCount(); ++i)
        if (WideCompareText(Get(i), s) == 0)
            return i;
    return -1;
}

// =============================================================================================
// TUktCustomDBComboBox

TUktCustomDBComboBox::TUktCustomDBComboBox(TComponent* owner)
    : TUktComboCompletion<TUktWideTextControl<TDBComboBox>>(owner), FItems(std::make_unique<TUktDBComboBoxStrings>(this))
{
}

TUktCustomDBComboBox::~TUktCustomDBComboBox() = default;

void TUktCustomDBComboBox::SetItems(TUktStrings* value)
{
    // The selection is worked out again from the field, because its value may be at another index
    // in the new list or missing from it.
    FItems->Assign(value);
    DataChange(this);
}

void TUktCustomDBComboBox::CopySelection(TControl* destination)
{
    UktComboBox_CopySelection(this, FItems.get(), destination);
}

TDbValue TUktCustomDBComboBox::GetFieldValue()
{
    return GetField()->GetValue();
}

void TUktCustomDBComboBox::SetFieldValue(const TDbValue& value)
{
    GetField()->SetValue(value);
}

void TUktCustomDBComboBox::DataChange(TObject*)
{
    // An open list is left alone so that the user's choice does not jump; CloseUp catches up
    // later. The csSimple style is exempt because its list is permanently visible and would
    // otherwise block updates.
    if (GetStyle() != csSimple && GetDroppedDown())
        return;
    if (GetField() != nullptr)
        SetComboValue(GetFieldValue());
    else if (Designing(this))
        SetComboValue(TDbValue(GetName()));
    else
        SetComboValue(TDbValue::Null());
}

void TUktCustomDBComboBox::UpdateData(TObject*)
{
    SetFieldValue(GetComboValue());
}

void TUktCustomDBComboBox::CloseUp()
{
    TDBComboBox::CloseUp();
    // Without edit mode the user's pick cannot be stored, so the field's value is shown again.
    // This also covers a DataChange skipped while the list was open.
    if (!Designing(this) && !FDataLink->GetEditing())
        DataChange(this);
}

// =============================================================================================
// TUktDBComboBox

TDbValue TUktDBComboBox::GetFieldValue()
{
    return TDbValue::Wide(::GetWideText(GetField()));
}

void TUktDBComboBox::SetFieldValue(const TDbValue& value)
{
    ::SetWideText(GetField(), value.AsWideString());
}

TDbValue TUktDBComboBox::GetComboValue()
{
    // An editable combo answers with its text, which need not be in the list. The others answer
    // with the selected entry, or an empty text when the index is -1.
    if (IsEditable())
        return TDbValue::Wide(GetText());
    const int index = GetItemIndex();
    return TDbValue::Wide(index >= 0 ? GetItems()->Get(index) : WideString());
}

void TUktDBComboBox::SetComboValue(const TDbValue& value)
{
    const WideString text = value.IsNull() ? WideString() : value.AsWideString();
    // An equal text is not set again, so the caret and selection in the edit part stay where they
    // are.
    if (text == GetComboValue().AsWideString())
        return;
    // Styles other than csDropDown select the matching entry. If there is none, the index becomes
    // -1 and an editable style still shows the text below. A csDropDown combo goes straight to its
    // text without touching the index.
    if (GetStyle() != csDropDown) {
        const int index = text.empty() ? -1 : GetItems()->IndexOf(text);
        SetItemIndex(index);
        if (index >= 0)
            return;
    }
    if (IsEditable())
        SetText(text);
}

// =============================================================================================
// Memo and rich edit

bool FieldHoldsBlob(TField* field)
{
    if (field == nullptr)
        return false;
    if (dynamic_cast<TMemoField*>(field) != nullptr || field->GetDataType() == ftMemo)
        return true;
    // A wide-string field counts as a blob at exactly this size. One of size 50, say, is treated
    // as ordinary text, with separate edit and display forms.
    return dynamic_cast<TWideStringField*>(field) != nullptr && field->GetSize() == 2147483647;
}

template <class TBase>
TUktDBBlobControl<TBase>::TUktDBBlobControl(TComponent* owner)
    : TBase(owner), FDataLink(std::make_unique<TFieldDataLink>())
{
    this->SetControlStyle(this->GetControlStyle() + csReplicatable);
    // The control starts read-only. EditingChange lifts this once the data set is being edited and
    // a value has been loaded.
    TTextEditControl::SetReadOnly(true);
    ConnectFieldLink(*FDataLink, this, &TUktDBBlobControl::DataChange, &TUktDBBlobControl::EditingChange,
                     &TUktDBBlobControl::UpdateData);
}

template <class TBase>
TUktDBBlobControl<TBase>::~TUktDBBlobControl()
{
    ReleaseFieldLink(*FDataLink);
}

template <class TBase>
void TUktDBBlobControl<TBase>::SetDataSource(TDataSource* value)
{
    // A form being loaded into a container that feeds the control keeps the container's source.
    if (FDataLink->GetDataSourceFixed() && this->ComponentState().Contains(csLoading))
        return;
    AttachDataSource(*FDataLink, value, this);
}

template <class TBase>
void TUktDBBlobControl<TBase>::Notification(TComponent* component, TOperation operation)
{
    TBase::Notification(component, operation);
    ForgetRemovedSource(FDataLink.get(), component, operation);
}

template <class TBase>
void TUktDBBlobControl<TBase>::SetAutoDisplay(bool value)
{
    if (value == FAutoDisplay)
        return;
    // Switching this on loads the value at once; switching it off leaves a text that is already
    // loaded in place.
    FAutoDisplay = value;
    if (value)
        LoadMemo();
}

template <class TBase>
void TUktDBBlobControl<TBase>::LoadMemo()
{
    if (FValueLoaded || !FieldHoldsBlob(GetField()))
        return;
    // A value that cannot be read is replaced by the error message in parentheses. FValueLoaded
    // stays false, so the message is not editable or stored as the value, and Enter or a double
    // click tries again. Other exceptions pass to the caller.
    try {
        InternalLoadMemo();
        FValueLoaded = true;
    } catch (const EInvalidOperation& error) {
        SetText(u"(" + error.WideMessage() + u")");
    } catch (const EReadError& error) {
        SetText(u"(" + error.WideMessage() + u")");
    }
    EditingChange(this);
}

template <class TBase>
void TUktDBBlobControl<TBase>::DataChange(TObject*)
{
    TField* field = GetField();
    if (field == nullptr) {
        SetText(DesignName(this));
        FValueLoaded = false;
    } else if (!FieldHoldsBlob(field)) {
        SetText(FFocused && FDataLink->GetCanModify() ? ::GetWideText(field) : GetWideDisplayText(field));
        // An ordinary field's text is cheap to show, so it counts as loaded without going through
        // LoadMemo.
        FValueLoaded = true;
    } else if (FAutoDisplay || (FDataLink->GetEditing() && FValueLoaded)) {
        if (KeepLoadedValue())
            return;
        // LoadMemo returns early for a loaded value, so the flag is cleared to force a reload.
        // While it is false, Change also does not report the text being filled in as an edit by
        // the user.
        FValueLoaded = false;
        LoadMemo();
    } else {
        // Without automatic display a blob is represented by its field name in parentheses, for
        // example "(Notes)", until the user asks for the content.
        SetText(u"(" + GetWideDisplayName(field) + u")");
        FValueLoaded = false;
    }
    EditingChange(this);
}

template <class TBase>
void TUktDBBlobControl<TBase>::EditingChange(TObject*)
{
    TTextEditControl::SetReadOnly(!(FDataLink->GetEditing() && FValueLoaded));
}

template <class TBase>
void TUktDBBlobControl<TBase>::SetFocused(bool value)
{
    if (value == FFocused)
        return;
    FFocused = value;
    // An ordinary field is reset so that DataChange swaps between edit text and display text as
    // the focus comes and goes. A blob has the same text in both cases and is spared the reload.
    if (!FieldHoldsBlob(GetField()))
        FDataLink->Reset();
}

template <class TBase>
void TUktDBBlobControl<TBase>::Change()
{
    // A placeholder or error message also changes the text, but it is not a value and must not
    // mark the record as modified.
    if (FValueLoaded)
        FDataLink->Modified();
    TBase::Change();
}

template <class TBase>
bool TUktDBBlobControl<TBase>::StartsEditing(Word key, TShiftState shift) const
{
    return key == VK_DELETE || (key == VK_INSERT && shift.Contains(ssShift));
}

template <class TBase>
void TUktDBBlobControl<TBase>::KeyDown(Word& key, TShiftState shift)
{
    TBase::KeyDown(key, shift);
    if (FValueLoaded && StartsEditing(key, shift))
        BeginEditing();
}

template <class TBase>
void TUktDBBlobControl<TBase>::KeyPress(WideChar& key)
{
    TBase::KeyPress(key);
    // With nothing loaded, every key is swallowed so that the placeholder cannot be typed over;
    // Enter (13) loads the value first.
    if (!FValueLoaded) {
        if (key == 13)
            LoadMemo();
        key = 0;
        return;
    }
    TField* field = FDataLink->GetField();
    if (key >= 32 && field && !field->IsValidChar(key)) {
        MessageBeep(0);
        key = 0;
        return;
    }
    // These keys change the text: backspace, tab, line feed, Enter, Ctrl+V (22), Ctrl+X (24) and
    // the printable characters. Others, such as Ctrl+C (3), pass without starting an edit.
    if (key == 8 || key == 9 || key == 10 || key == 13 || key == 22 || key == 24 || key >= 32) {
        BeginEditing();
    } else if (key == 27) {
        FDataLink->Reset();
        key = 0;
    }
}

template <class TBase>
void TUktDBBlobControl<TBase>::Loaded()
{
    TBase::Loaded();
    if (Designing(this))
        DataChange(this);
}

template <class TBase>
void TUktDBBlobControl<TBase>::Dispatch(TMessage& message)
{
    switch (message.Msg) {
    case CM_GETDATALINK: message.Result = reinterpret_cast<LRESULT>(FDataLink.get()); return;
    case WM_PASTE:
    case WM_CUT:
    case WM_UNDO:
        // Editing starts before the base handles the message, because a read-only window would
        // ignore the paste, cut or undo. The link's answer reaches EditingChange, which lifts the
        // read-only state.
        if (FValueLoaded)
            BeginEditing();
        break;
    default: break;
    }
    TBase::Dispatch(message);
}

template <class TBase>
void TUktDBBlobControl<TBase>::CMEnter(TMessage& message)
{
    SetFocused(true);
    TBase::CMEnter(message);
}

template <class TBase>
void TUktDBBlobControl<TBase>::CMExit(TMessage& message)
{
    try {
        // The text is written before SetFocused(false), whose reset would replace unsaved text of
        // an ordinary field. On failure the focus comes back and FFocused stays true, so the user
        // can correct the entry.
        FDataLink->UpdateRecord();
    } catch (...) {
        if (this->CanFocus())
            this->SetFocus();
        throw;
    }
    SetFocused(false);
    TBase::CMExit(message);
}

template <class TBase>
void TUktDBBlobControl<TBase>::WMLButtonDblClk(TWMMouse& message)
{
    if (!FValueLoaded)
        LoadMemo();
    else
        TBase::WMLButtonDblClk(message);
}

// The member bodies are in this source file, so each base class the template is used with needs
// its own instantiation here.
template class TUktDBBlobControl<TUktCustomMemo>;
template class TUktDBBlobControl<TUktWideTextControl<TCustomRichEdit>>;

// =============================================================================================
// TUktPaintControl

TUktPaintControl::TUktPaintControl(TWinControl* owner, const WideString& className)
    : FOwnerControl(owner), FWindowClassName(className)
{
}

TUktPaintControl::~TUktPaintControl()
{
    DestroyHandle();
}

void TUktPaintControl::DestroyHandle()
{
    FWindow.reset();
}

void TUktPaintControl::SetCtl3DButton(bool value)
{
    // The look is fixed when the window is built, so the old window is dropped and the next
    // GetWindow builds one with the new setting.
    if (FWindow)
        DestroyHandle();
    FCtl3DButton = value;
}

TWinControl* TUktPaintControl::GetWindow()
{
    // The window is built on first use and kept until DestroyHandle, so several paints share it.
    if (!FWindow) {
        // An edit window as the owner is one: multi-line for a memo, with its border, colours,
        // alignment and wrapping, but no scroll bars. It has no parent and stays hidden.
        std::unique_ptr<TWinControl> window;
        if (auto* memo = dynamic_cast<TCustomMemo*>(FOwnerControl)) {
            auto copy = std::make_unique<TUktCustomMemo>(nullptr);
            copy->SetWordWrap(memo->GetWordWrap());
            copy->SetAlignment(memo->GetAlignment());
            copy->SetScrollBars(ssNone);
            copy->SetBorderStyle(memo->GetBorderStyle());
            window = std::move(copy);
        } else {
            auto copy = std::make_unique<TUktEdit>(nullptr);
            if (auto* edit = dynamic_cast<TTextEditControl*>(FOwnerControl))
                copy->SetBorderStyle(edit->GetBorderStyle());
            window = std::move(copy);
        }
        window->SetCtl3D(FCtl3DButton || FOwnerControl->GetCtl3D());
        window->SetColor(FOwnerControl->GetColor());
        window->SetFont(FOwnerControl->GetFont());
        // A hidden window inside its owner: it goes with the owner and never shows on screen.
        window->SetVisible(false);
        window->SetBounds(0, 0, FOwnerControl->GetWidth(), FOwnerControl->GetHeight());
        window->SetParent(FOwnerControl);
        UktControl_SetText(window.get(), UktControl_GetText(FOwnerControl));
        window->HandleNeeded();
        // The window is stored after every step has succeeded. If one raises, the local pointer
        // frees it and the next call starts afresh.
        FWindow = std::move(window);
    }
    return FWindow.get();
}

HWND TUktPaintControl::GetHandle()
{
    return GetWindow()->GetHandle();
}

// =============================================================================================
// TUktDBMemo

TUktDBMemo::TUktDBMemo(TComponent* owner)
    : TUktDBBlobControl<TUktCustomMemo>(owner), FPaintControl(std::make_unique<TUktPaintControl>(this, u"EDIT"))
{
    TControlStyle style = GetControlStyle();
    style += csReplicatable;
    SetControlStyle(style);
}

TUktDBMemo::~TUktDBMemo() = default;

void TUktDBMemo::BeforeDestruction()
{
    // The hidden window is a child of this memo, so it is freed before the memo's own teardown
    // begins.
    FPaintControl->DestroyHandle();
    TUktDBBlobControl<TUktCustomMemo>::BeforeDestruction();
}

void TUktDBMemo::WndProc(TMessage& message)
{
    switch (message.Msg) {
    case WM_CREATE:
    case WM_WINDOWPOSCHANGED:
    case WM_SIZE:
    case CM_FONTCHANGED:
        // The hidden window copies the memo's size and font once, when it is built. Dropping it
        // here makes the next paint copy build one that fits the new state.
        if (FPaintControl)
            FPaintControl->DestroyHandle();
        break;
    default: break;
    }
    TUktDBBlobControl<TUktCustomMemo>::WndProc(message);
}

void TUktDBMemo::WMPaint(TWMPaint& message)
{
    const HDC dc = static_cast<HDC>(message.DC());
    // Normal painting is left to the memo. Only a paint copy into a given context is drawn through
    // the hidden window, so the memo's own text and caret are not disturbed.
    if (!GetControlState().Contains(csPaintCopy) || dc == 0) {
        TUktDBBlobControl<TUktCustomMemo>::WMPaint(message);
        return;
    }
    WideString text;
    // The same three forms as in DataChange are chosen, but read from the field as it stands now.
    // Without a field the text stays empty, which also wipes what the previous copy left in the
    // hidden window.
    if (TField* field = GetField()) {
        if (!FieldHoldsBlob(field))
            text = GetWideDisplayText(field);
        else if (GetAutoDisplay())
            text = UktAdjustLineBreaks(::GetAsWideString(field));
        else
            text = u"(" + GetWideDisplayName(field) + u")";
    }
    TWinControl* window = FPaintControl->GetWindow();
    UktControl_SetText(window, text);
    // The paint control paints its client part at the context's origin, the memo's client corner, as
    // the memo shows it on the screen.
    const int saved = SaveDC(dc);
    try {
        // The background is erased before the text is painted. The saved context state is restored
        // on both paths, so the caller gets its settings back unchanged.
        window->Perform(WM_ERASEBKGND, static_cast<WPARAM>(dc), 0);
        window->Perform(WM_PAINT, static_cast<WPARAM>(dc), 0);
    } catch (...) {
        RestoreDC(dc, saved);
        throw;
    }
    RestoreDC(dc, saved);
}

void TUktDBMemo::UpdateData(TObject*)
{
    ::SetAsWideString(GetField(), GetText());
}

void TUktDBMemo::InternalLoadMemo()
{
    GetLines()->SetText(::GetAsWideString(GetField()));
}

void TUktDBRichEdit::InternalLoadMemo()
{
    if (GetPlainText()) {
        SetText(::GetAsWideString(GetField()));
        return;
    }
    // Formatted content passes as the field's 8-bit text through a stream, so the rich edit reads
    // its formatting codes. The field is not null here, since LoadMemo calls this after
    // FieldHoldsBlob has accepted it.
    TStringStream stream(GetField()->GetAsString());
    GetLines()->LoadFromStream(&stream);
}

void TUktDBRichEdit::InternalSaveMemo()
{
    // Saving follows the same PlainText choice as loading: plain mode stores the bare text, the
    // other mode stores the text with its formatting.
    if (GetPlainText()) {
        ::SetAsWideString(GetField(), GetText());
        return;
    }
    TStringStream stream;
    GetLines()->SaveToStream(&stream);
    GetField()->SetAsString(stream.GetDataString());
}

void TUktDBRichEdit::UpdateData(TObject*)
{
    // Formatting is stored in blob fields alone; an ordinary field receives the plain text.
    if (FieldHoldsBlob(GetField()))
        InternalSaveMemo();
    else
        ::SetAsWideString(GetField(), GetText());
}

bool TUktDBRichEdit::KeepLoadedValue()
{
    // True only during BeginEditing, and only if the field still holds the text it had just
    // before. An empty saved text gives false, so the value is loaded again.
    return !FSavedFieldText.empty() && FSavedFieldText == GetField()->GetAsString();
}

void TUktDBRichEdit::BeginEditing()
{
    if (FDataLink->GetEditing())
        return;
    try {
        // Entering edit mode triggers DataChange, which would reload the text and lose the caret
        // and selection. With the text remembered, KeepLoadedValue lets DataChange stop early; if
        // the record turns out to hold another text, it is loaded as usual.
        if (FieldHoldsBlob(GetField()))
            FSavedFieldText = GetField()->GetAsString();
        FDataLink->Edit();
    } catch (...) {
        FSavedFieldText.clear();
        throw;
    }
    // The saved text is cleared on both paths, so later data changes reload the control normally.
    FSavedFieldText.clear();
}

bool TUktDBRichEdit::StartsEditing(Word key, TShiftState shift) const
{
    // Backspace, Ctrl+V and Ctrl+X start editing at key-down, before the rich edit acts on them
    // while still read-only.
    if (TUktDBBlobControl::StartsEditing(key, shift) || key == VK_BACK)
        return true;
    return shift.Contains(ssCtrl) && (key == 'V' || key == 'X');
}
