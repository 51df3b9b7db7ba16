// Editing in the database grid: the in-place editor with its pick list and ellipsis button, and the
// grid's side of editing (what the editor shows, when it opens, how its text reaches the field).
#include "framework/data/DBGrids.h"

#include "framework/controls/Dialogs.h"
#include "framework/core/TextCodec.h"

#include <algorithm>

// =============================================================================================
// TInplaceEditList

TInplaceEditList::TInplaceEditList(TCustomDBGrid* grid) : TInplaceEdit(grid)
{
}

TInplaceEditList::~TInplaceEditList() = default;

void TInplaceEditList::SetEditStyle(TEditStyle value)
{
    if (value == FEditStyle)
        return;
    // A list opened for the old style is closed without taking its choice before the style
    // changes.
    if (FListVisible)
        CloseUp(false);
    FEditStyle = value;
}

void TInplaceEditList::DropDown()
{
    if (FListVisible || FActiveList == nullptr)
        return;
    TCustomForm* form = GetParentForm();
    // The list is placed on the form where there is one, so the grid's edges don't clip it.
    // Positions must then go through screen coordinates to reach the host's.
    TWinControl* host = form != nullptr ? static_cast<TWinControl*>(form) : GetParent();
    if (FActiveList->GetParent() != host)
        FActiveList->SetParent(host);
    const TPoint below = host->ScreenToClient(ClientToScreen(TPoint{0, GetHeight()}));
    const TPoint above = host->ScreenToClient(ClientToScreen(TPoint{0, 0}));
    const int width = std::max(FActiveList->GetWidth(), GetWidth());
    const int height = FActiveList->GetHeight();
    int top = below.Y;
    // The list opens upward when it would run past the host's bottom and fits above. With the
    // editor at 180 to 200, a list 100 high and a host 250 high, 200 + 100 is too far, so the top
    // becomes 180 - 100 = 80. If neither side fits, it stays below.
    if (top + height > host->GetClientHeight() && above.Y - height >= 0)
        top = above.Y - height;
    FActiveList->SetBounds(below.X, top, width, height);
    FActiveList->BringToFront();
    FActiveList->SetVisible(true);
    FListVisible = true;
    Invalidate();
}

void TInplaceEditList::CloseUp(bool accept)
{
    if (!FListVisible)
        return;
    // The flag is cleared first because hiding the list or moving the focus can bring WMKillFocus
    // back into CloseUp, which then returns at once.
    FListVisible = false;
    if (FActiveList != nullptr) {
        // Focus is read before hiding, since a hidden list no longer holds it. It returns to the
        // editor just when the list had it.
        const bool listFocused = FActiveList->Focused();
        FActiveList->SetVisible(false);
        if (listFocused && CanFocus())
            SetFocus();
    }
    Invalidate();
    // CanEditModify comes last because it asks the dataset to enter edit mode. A cancelled list,
    // or one with nothing selected, must not cause that.
    if (accept && FActiveList != nullptr && FActiveList->GetItemIndex() >= 0 && GetDBGrid()->CanEditModify()) {
        SetWideText(FActiveList->GetItems()->GetCount() > 0
                        ? AnsiToWide(FActiveList->GetItems()->Get(FActiveList->GetItemIndex()))
                        : WideString());
        SelectAll();
    }
}

void TInplaceEditList::ListMouseUp(TObject*, TMouseButton button, TShiftState, int x, int y)
{
    if (button != mbLeft || FActiveList == nullptr)
        return;
    // A release inside the list takes the choice and one outside cancels. In a list 120 wide, x =
    // 119 accepts and x = 120 does not.
    CloseUp(x >= 0 && y >= 0 && x < FActiveList->GetWidth() && y < FActiveList->GetHeight());
}

void TInplaceEditList::DoEditButtonClick()
{
    GetDBGrid()->EditButtonClick();
}

void TInplaceEditList::KeyDown(Word& key, TShiftState shift)
{
    // F4 and Alt with an arrow toggle the list. This test precedes the plain arrow handling below,
    // so Alt+Down closes an open list instead of moving in it. A key set to 0 counts as handled.
    if (FEditStyle == esPickList &&
        (key == VK_F4 || ((key == VK_DOWN || key == VK_UP) && shift.Contains(ssAlt)))) {
        if (FListVisible)
            CloseUp(true);
        else
            DropDown();
        key = 0;
        return;
    }
    if (FListVisible && FActiveList != nullptr) {
        switch (key) {
        case VK_RETURN: CloseUp(true); key = 0; return;
        case VK_ESCAPE: CloseUp(false); key = 0; return;
        case VK_UP:
        case VK_DOWN:
        case VK_PRIOR:
        case VK_NEXT: {
            const int count = FActiveList->GetItems()->GetCount();
            // At least one row per page, so the page keys still move when the row count is 0.
            const int page = std::max(1, FDropDownRows);
            int index = FActiveList->GetItemIndex();
            const int step = key == VK_UP ? -1 : key == VK_DOWN ? 1 : key == VK_PRIOR ? -page : page;
            if (count == 0)
                index = -1;
            else if (index < 0)
                index = step > 0 ? 0 : count - 1;
            else
                index = std::clamp(index + step, 0, count - 1);
            FActiveList->SetItemIndex(index);
            key = 0;
            return;
        }
        default: break;
        }
    }
    if (FEditStyle == esEllipsis && key == VK_RETURN && shift.Contains(ssCtrl)) {
        DoEditButtonClick();
        key = 0;
        return;
    }
    TInplaceEdit::KeyDown(key, shift);
}

void TInplaceEditList::KeyPress(WideChar& key)
{
    // While the list is open, printable characters and Backspace go to it, and clearing the key
    // keeps them out of the editor's text. Other control characters still reach the editor.
    if (FListVisible && FActiveList != nullptr && (key == 8 || key >= 32)) {
        FActiveList->Perform(WM_CHAR, key, 0);
        key = 0;
        return;
    }
    TInplaceEdit::KeyPress(key);
}

void TInplaceEditList::DblClick()
{
    if (FEditStyle == esEllipsis)
        DoEditButtonClick();
    else
        TInplaceEdit::DblClick();
}

void TInplaceEditList::WndProc(TMessage& message)
{
    if (FListVisible) {
        if (message.Msg == WM_CANCELMODE) {
            CloseUp(false);
        } else if (message.Msg == CM_CANCELMODE) {
            const auto* sender = reinterpret_cast<const TControl*>(message.LParam);
            // A click on the editor or its own list must not close the list. The sender is
            // compared by address and not used otherwise.
            if (sender != this && sender != FActiveList)
                CloseUp(false);
        }
    }
    TInplaceEdit::WndProc(message);
}

void TInplaceEditList::WMKillFocus(TWMKillFocus& message)
{
    // A click on the list takes the focus there; the list closes on the button's release instead.
    if (FActiveList == nullptr || FindControl(message.FocusedWnd()) != FActiveList)
        CloseUp(false);
    TInplaceEdit::WMKillFocus(message);
}

// --- editing --------------------------------------------------------------------------------

bool TCustomDBGrid::CanEditShow()
{
    // With whole rows selected there is no single cell to edit, so dgRowSelect rules the editor
    // out just as a read-only grid does.
    if (!FOptions.Contains(dgEditing) || FOptions.Contains(dgRowSelect) || FReadOnly)
        return false;
    TGridDataLink* link = GetDataLink();
    if (!link->GetActive() || link->GetReadOnly() || link->GetRecordCount() == 0)
        return false;
    TDBGridColumns* columns = GetColumns();
    if (RawToDataColumn(GetCol()) < 0 || GetSelectedIndex() >= columns->Count())
        return false;
    TColumn* column = columns->GetColumn(GetSelectedIndex());
    return column->Showing() && column->GetField() != nullptr && !column->GetReadOnly();
}

// This is more than a query: on success it has asked the link to put the dataset into edit mode.
// The checks run first so that a field that can't be modified does not start an edit.
bool TCustomDBGrid::CanEditModify()
{
    if (!CanEditShow())
        return false;
    TField* field = GetSelectedField();
    if (!field->GetCanModify())
        return false;
    return GetDataLink()->Edit();
}

AnsiString TCustomDBGrid::GetEditText() const
{
    TField* field = GetSelectedField();
    return field != nullptr ? field->GetText() : AnsiString();
}

void TCustomDBGrid::SetEditText(const AnsiString& value)
{
    FEditText = value;
}

AnsiString TCustomDBGrid::GetEditText(int, int)
{
    // The cell arguments are unused; the text comes from the selected field. Keeping it in
    // FEditText gives UpdateData the field's current text to start from until the user types.
    FEditText = GetEditText();
    return FEditText;
}

AnsiString TCustomDBGrid::GetEditMask(int, int)
{
    TField* field = GetSelectedField();
    if (field == nullptr || field->GetFieldKind() == fkLookup)
        return AnsiString();
    return field->GetEditMask();
}

void TCustomDBGrid::SetEditText(int, int, const AnsiString& Value)
{
    SetEditText(Value);
}

void TCustomDBGrid::EditorTextChanged(const AnsiString& text)
{
    // The text is stored before the link is marked modified, because that mark is what makes
    // CommitEditor write and UpdateEditor leave the typed text alone.
    SetEditText(text);
    GetDataLink()->Modified();
}

void TCustomDBGrid::UpdateData()
{
    TField* field = GetSelectedField();
    if (field == nullptr)
        return;
    // The flag is set just while the field takes the text, and it is cleared even if SetText
    // throws, so a rejected value does not leave the grid in the updating state.
    FUpdatingData = true;
    try {
        field->SetText(FEditText);
    } catch (...) {
        FUpdatingData = false;
        throw;
    }
    FUpdatingData = false;
}

void TCustomDBGrid::UpdateEditor()
{
    if (FInplaceEdit == nullptr || !FEditorMode)
        return;
    const TRect rect = CellRect(GetSelectedIndex(), GetDataLink()->GetActiveRecord());
    // An empty rectangle means the cell has no visible area, so the editor is hidden instead of
    // being placed there.
    if (rect.Right <= rect.Left || !CanEditShow()) {
        HideEditor();
        return;
    }
    FInplaceEdit->SetBounds(rect.Left, rect.Top, rect.Width(), rect.Height());
    if (auto* list = dynamic_cast<TInplaceEditList*>(FInplaceEdit))
        ChooseEditStyle(list);
    // Reloading would overwrite text the user has typed but not yet stored.
    if (!GetDataLink()->GetModified())
        LoadEditorContents();
}

void TCustomDBGrid::ChooseEditStyle(TInplaceEditList* editor)
{
    TEditStyle style = esSimple;
    // The lookup list is switched off first so that the setting of the column edited before does
    // not carry over.
    editor->SetUseLookupList(false);
    const int index = GetSelectedIndex();
    TColumn* column = index < GetColumns()->Count() ? GetColumns()->GetColumn(index) : nullptr;
    TField* field = column != nullptr ? column->GetField() : nullptr;
    TGridDataLink* link = GetDataLink();
    if (field != nullptr && field->GetLookup()) {
        TDataSet* dataSet = field->GetDataSet();
        const AnsiString keys = field->GetKeyFields();
        // A lookup is edited by way of its key field, so it gets a list only with a single key.
        // Key fields such as "A;B" leave the style simple, as does a key that can't be modified.
        // The column's own pick list is not consulted for lookup fields.
        TField* key = keys.find(';') == AnsiString::npos ? dataSet->FindField(keys) : nullptr;
        if (key != nullptr && key->GetCanModify() && link->GetActive() && !link->GetReadOnly()) {
            editor->SetUseLookupList(true);
            style = esPickList;
        }
    } else if (column != nullptr && column->GetPickList()->GetCount() > 0) {
        style = esPickList;
    }
    editor->SetEditStyle(style);
    if (column != nullptr)
        editor->SetDropDownRows(column->GetDropDownRows());
}

void TCustomDBGrid::EditButtonClick()
{
    if (OnEditButtonClick)
        OnEditButtonClick(this);
}

void TCustomDBGrid::ShowEditor()
{
    if (!CanEditShow())
        return;
    if (FInplaceEdit == nullptr)
        FInplaceEdit = CreateEditor();
    // The mode must be on before UpdateEditor, which returns at once without it. UpdateEditor may
    // hide the editor again, hence the second test of the flag before showing it.
    FEditorMode = true;
    TColumn* column = GetColumns()->GetColumn(GetSelectedIndex());
    FInplaceEdit->SetFont(column->GetFont());
    FInplaceEdit->SetColor(column->GetColor());
    UpdateEditor();
    if (!FEditorMode)
        return;
    FInplaceEdit->SetVisible(true);
    FInplaceEdit->SelectAll();
    // The editor takes the focus just when the grid has it, so opening it does not pull the focus
    // from another control.
    if (Focused() && FInplaceEdit->CanFocus())
        FInplaceEdit->SetFocus();
}

// Hiding does not store the text; a caller that wants it kept must call CommitEditor first.
void TCustomDBGrid::HideEditor()
{
    if (!FEditorMode)
        return;
    FEditorMode = false;
    if (FInplaceEdit != nullptr) {
        const bool hadFocus = FInplaceEdit->Focused();
        FInplaceEdit->SetVisible(false);
        if (hadFocus && CanFocus())
            SetFocus();
    }
    Invalidate();
}

// The result is true on every path, so a failed write shows up as an exception from UpdateRecord.
// Nothing is written unless the text was modified and the dataset is editing or inserting.
bool TCustomDBGrid::CommitEditor()
{
    if (!FEditorMode || !GetDataLink()->GetModified())
        return true;
    TDataSet* dataSet = GetDataLink()->GetDataSet();
    if (dataSet != nullptr && (dataSet->GetState() == dsEdit || dataSet->GetState() == dsInsert))
        GetDataLink()->UpdateRecord();
    return true;
}

void TCustomDBGrid::DeleteRecord()
{
    TDataSet* dataSet = GetDataLink()->GetDataSet();
    if (dataSet == nullptr || !GetDataLink()->GetActive() || FReadOnly || !dataSet->GetCanModify() ||
        dataSet->IsEmpty())
        return;
    if (FOptions.Contains(dgConfirmDelete) &&
        MessageDlg("Delete record?", mtConfirmation, mbOKCancel, 0) == mrCancel)
        return;
    // The editor is closed after the user has confirmed and before the record goes, so it is not
    // left open over a cell whose record changes.
    HideEditor();
    dataSet->Delete();
}
