// The Unicode edit, memo and combo box of Sguni, and the combo box's item list.
#include "grid/support/Sguni.h"

#include "framework/controls/Forms.h"

#include <algorithm>

// --- TCustomUNIEdit --------------------------------------------------------------------------------

TCustomUNIEdit::TCustomUNIEdit(TComponent* owner) : TUniCharPacking<TCustomEdit>(owner)
{
    GetFont()->SetCharset(255);
}

void TCustomUNIEdit::SetText(const WideString& value)
{
    if (GetWideText() != value)
        SetWideText(value);
}

void TCustomUNIEdit::SetSelText(const WideString& value)
{
    SetSelTextW(value);
    // Comes after the replacement, so that whatever undo step the replacement leaves is discarded
    // too.
    ClearUndo();
}

// --- TSgUniCustomMemo, TSgUniMemo --------------------------------------------------------------------

TSgUniCustomMemo::TSgUniCustomMemo(TComponent* owner) : TUniCharPacking<TCustomMemo>(owner)
{
    GetFont()->SetCharset(255);
}

void TSgUniCustomMemo::SetText(const WideString& value)
{
    if (GetWideText() != value)
        SetWideText(value);
}

void TSgUniCustomMemo::CreateParams(TCreateParams& params)
{
    // The base sets its style bits first; the changes below would be lost if it ran after them.
    TUniCharPacking<TCustomMemo>::CreateParams(params);
    // A multi-line edit with ES_AUTOHSCROLL scrolls sideways instead of breaking lines, so the bit
    // has to go for word wrap to work.
    if (GetWordWrap())
        params.Style &= ~ES_AUTOHSCROLL;
    params.Style |= ES_MULTILINE;
}

void TSgUniCustomMemo::WMGetDlgCode(TMessage& message)
{
    // The base writes Result, so the mask comes afterwards; other bits it set, such as
    // DLGC_WANTARROWS, stay.
    TUniCharPacking<TCustomMemo>::WMGetDlgCode(message);
    message.Result &= ~(DLGC_WANTTAB | DLGC_WANTALLKEYS);
}

TSgUniMemo::TSgUniMemo(TComponent* owner) : TSgUniCustomMemo(owner)
{
    SetWidth(200);
    SetHeight(100);
    SetAutoSize(false);
    SetWordWrap(true);
}

// --- Sguni::TComboBoxStrings -----------------------------------------------------------------------

namespace Sguni {

// An index out of range gives an empty string instead of an error. CNCommand relies on this when
// no item is selected and the index is -1.
WideString TComboBoxStrings::Get(int index) const
{
    const auto& entries = FComboBox->FEntries;
    if (index < 0 || index >= static_cast<int>(entries.size()))
        return WideString();
    return entries[static_cast<size_t>(index)].Text;
}

int TComboBoxStrings::GetCount() const { return FComboBox->Items()->GetCount(); }

TObject* TComboBoxStrings::GetObject(int index) const { return FComboBox->Items()->GetObject(index); }

void TComboBoxStrings::PutObject(int index, TObject* object) { FComboBox->Items()->PutObject(index, object); }

int TComboBoxStrings::Add(const WideString& s)
{
    // Unlike Insert, this passes -1 on and leaves the position to the combo box, so in a sorted
    // one the returned index need not be the last.
    const int index = FComboBox->InsertEntry(-1, s);
    if (index < 0)
        throw EOutOfResources("Unable to insert a line");
    return index;
}

void TComboBoxStrings::Insert(int index, const WideString& s)
{
    // As the combo box's own insertion: a negative index is the end, and a sorted combo box is not
    // sorted by it (Add sorts).
    if (FComboBox->InsertEntry(index < 0 ? GetCount() : index, s) < 0)
        throw EOutOfResources("Unable to insert a line");
}

void TComboBoxStrings::Clear()
{
    // The edit part keeps its text.
    const WideString text = FComboBox->GetWideText();
    // The reset can empty the edit part as well, hence the copy taken before it. SetText then
    // writes only if the text really changed.
    FComboBox->Perform(CB_RESETCONTENT);
    FComboBox->SetText(text);
    FComboBox->Update();
}

void TComboBoxStrings::Delete(int index) { FComboBox->Items()->Delete(index); }

int TComboBoxStrings::IndexOf(const WideString& s) const
{
    const auto& entries = FComboBox->FEntries;
    // Walks the entries in list order, so the first of several equal items wins; the index found
    // is valid for Get.
    for (size_t i = 0; i < entries.size(); ++i)
        if (UniCompareText(entries[i].Text, s, GetLanguage()) == 0)
            return static_cast<int>(i);
    return -1;
}

void TComboBoxStrings::SetUpdateState(bool updating)
{
    if (updating)
        FComboBox->Items()->BeginUpdate();
    else
        FComboBox->Items()->EndUpdate();
}

}  // namespace Sguni

// --- TCustomUNIComboBox ----------------------------------------------------------------------------

TCustomUNIComboBox::TCustomUNIComboBox(TComponent* owner)
    : TSgComboBase(owner), FItems(std::make_unique<Sguni::TComboBoxStrings>(this))
{
    GetFont()->SetCharset(255);
}

// The items hold a bare pointer to this combo box, so they are freed while its base parts still
// exist.
TCustomUNIComboBox::~TCustomUNIComboBox() { FItems.reset(); }

void TCustomUNIComboBox::SetText(const WideString& value)
{
    if (GetWideText() != value)
        SetWideText(value);
}

WideString TCustomUNIComboBox::GetSelText() const
{
    if (GetStyle() != csDropDown && GetStyle() != csSimple)
        return WideString();
    return GetSelTextW();
}

void TCustomUNIComboBox::SetSelText(const WideString& value)
{
    if (GetStyle() != csDropDown && GetStyle() != csSimple)
        return;
    // The selection belongs to the window's edit part, so the window is created first if needed.
    HandleNeeded();
    SetSelTextW(value);
    ClearUndo();
}

void TCustomUNIComboBox::DoEditCharMsg(TMessage&) {}

void TCustomUNIComboBox::WMChar(TWMKey& message)
{
    // A failure while a key is handled is reported and goes no further than the key.
    try {
        TMessage& m = message.Message;
        UniMakeCharMsgSafe(m);
        DoEditCharMsg(m);
        // Saved because a key handler may overwrite the whole WParam. For U+0161 the message holds
        // 0x016100FF here: handlers see 255, and parked keeps 0x01610000.
        const WPARAM parked = m.WParam & 0xFFFF0000u;
        if (DoKeyPress(message))
            return;
        // Joins the handler's code with the saved half. An untouched 255 becomes 0x0161 again,
        // while a replacement such as 'x' stays 'x'.
        m.WParam = (m.WParam & 0xFFFFu) | parked;
        UniRestoreCharMsg(m);
        const WideChar ch = static_cast<WideChar>(m.WParam);
        // Tested after the restore, so a handler's replacement counts. With the list open, Enter
        // or Escape only closes it and is consumed; with the list closed, both go on to
        // DefaultHandler.
        if ((ch == 13 || ch == 27) && GetDroppedDown()) {
            SetDroppedDown(false);
            m.WParam = 0;
            return;
        }
        DefaultHandler(m);
    } catch (...) {
        if (Application)
            Application->HandleException(this);
    }
}

bool TCustomUNIComboBox::EditChar(WideChar ch)
{
    // Backspace edits the text without the completion and search of typed keys.
    if (ch == 8)
        return TCustomComboBox::EditChar(ch);
    return TSgComboBase::EditChar(ch);
}

void TCustomUNIComboBox::CNCommand(TMessage& message)
{
    if (message.WParamHi() == CBN_SELCHANGE) {
        // The text is set before Click and Change so that their handlers already read the new
        // selection. The base is not called for this notification.
        SetText(FItems->Get(GetItemIndex()));
        Click();
        Change();
        return;
    }
    TSgComboBase::CNCommand(message);
}
