// The grid base's in-place editor: when it opens, what it loads, how its text goes back to the cell, and
// the keys it hands to the grid.
#include "framework/controls/Grids.h"
#include "framework/controls/qt/StdBackends.h"

#include <algorithm>

// --- the grid's side ---

bool TCustomGrid::CanEditShow()
{
    return FOptions.Contains(goEditing) && !FOptions.Contains(goRowSelect) && FCurrent.X >= GetFixedCols() &&
           FCurrent.Y >= GetFixedRows();
}

bool TCustomGrid::CanEditModify() { return true; }

TInplaceEdit* TCustomGrid::CreateEditor() { return new TInplaceEdit(this); }

AnsiString TCustomGrid::GetEditText(int, int) { return ""; }
void TCustomGrid::SetEditText(int, int, const AnsiString&) {}
AnsiString TCustomGrid::GetEditMask(int, int) { return ""; }
int TCustomGrid::GetEditLimit() { return 0; }

bool TCustomGrid::EditorKeyDown(Word key, TShiftState shift)
{
    KeyDown(key, shift);
    return true;
}

void TCustomGrid::EditorTextChanged(const AnsiString& text)
{
    if (!FEditorLoading && FEditorMode)
        SetEditText(FEditCell.X, FEditCell.Y, text);
}

void TCustomGrid::SetEditorMode(bool value)
{
    if (value)
        ShowEditor();
    else
        HideEditor();
}

void TCustomGrid::ShowEditor()
{
    if (FEditorMode || !CanEditShow())
        return;
    if (!FInplaceEdit)
        FInplaceEdit = CreateEditor();
    FEditorMode = true;
    FEditCell = FCurrent;
    ScrollCellIntoView(FCurrent.X, FCurrent.Y);
    try {
        LoadEditorContents();
    } catch (...) {
        FEditorMode = false;
        throw;
    }
    FEditOriginal = FInplaceEdit->GetText();
    FInplaceEdit->Move(CellRect(FCurrent.X, FCurrent.Y));
    // The editor takes the focus from the grid; a program opening it on an unfocused grid moves no focus.
    if (Focused() && FInplaceEdit->CanFocus())
        FInplaceEdit->SetFocus();
    InvalidateCell(FCurrent.X, FCurrent.Y);
}

void TCustomGrid::LoadEditorContents()
{
    FEditorLoading = true;
    try {
        FInplaceEdit->UpdateContents();
    } catch (...) {
        FEditorLoading = false;
        throw;
    }
    FEditorLoading = false;
}

void TCustomGrid::ShowEditorChar(WideChar ch)
{
    ShowEditor();
    if (!FEditorMode || !FInplaceEdit)
        return;
    // The letter replaces the cell's text as if it had been typed into the editor, so that whatever the
    // editor does with its keys (a filter, a case, a mask, a length limit) applies to it as to the next ones.
    FInplaceEdit->SelectAll();
    FInplaceEdit->Perform(WM_CHAR, ch, 0);
}

void TCustomGrid::HideEditor()
{
    if (!FEditorMode)
        return;
    FEditorMode = false;
    if (FInplaceEdit) {
        const bool hadFocus = FInplaceEdit->Focused();
        SetEditText(FEditCell.X, FEditCell.Y, FInplaceEdit->GetText());
        // The focus goes back to the grid before the editor hides: hiding a focused window lets the
        // toolkit hand the focus to the form, and the grid would then be left and entered again.
        if (hadFocus && CanFocus())
            SetFocus();
        FInplaceEdit->Hide();
    }
    InvalidateCell(FEditCell.X, FEditCell.Y);
}

void TCustomGrid::InvalidateEditor()
{
    if (FEditorMode && FInplaceEdit) {
        LoadEditorContents();
        FInplaceEdit->Move(CellRect(FCurrent.X, FCurrent.Y));
    }
}

void TCustomGrid::UpdateEdit()
{
    // With goAlwaysShowEditor the editor moves along with the current cell.
    if (!FOptions.Contains(goEditing) || !FOptions.Contains(goAlwaysShowEditor))
        return;
    if (FEditorMode && !(FEditCell == FCurrent))
        HideEditor();
    ShowEditor();
}

// --- the editor ---

TInplaceEdit::TInplaceEdit(TCustomGrid* grid) : TCustomMaskEdit(grid), FGrid(grid)
{
    SetBorderStyle(bsNone);
    SetTabStop(false);
    SetVisible(false);
    SetParent(grid);
}

void TInplaceEdit::UpdateContents()
{
    SetEditMask(FGrid->GetEditMask(FGrid->Col(), FGrid->Row()));
    SetMaxLength(FGrid->GetEditLimit());
    SetText(FGrid->GetEditText(FGrid->Col(), FGrid->Row()));
    SetModified(false);
    UpdateStyle();
}

void TInplaceEdit::CreateParams(TCreateParams& params)
{
    TCustomMaskEdit::CreateParams(params);
    // Single-line and scrolling sideways unless a derived editor says otherwise.
    params.Style &= ~(ES_MULTILINE | ES_WANTRETURN | ES_RIGHT | ES_CENTER);
    params.Style |= ES_AUTOHSCROLL;
}

void TInplaceEdit::CreateWindowHandle(const TCreateParams& params)
{
    FStyle = params.Style;
    FMultiLine = (params.Style & ES_MULTILINE) != 0;
    FWantReturn = FMultiLine && (params.Style & ES_WANTRETURN) != 0;
    FWordWrap = (params.Style & ES_AUTOHSCROLL) == 0;
    FAlignment = (params.Style & ES_RIGHT) ? taRightJustify : (params.Style & ES_CENTER) ? taCenter : taLeftJustify;
    TCustomMaskEdit::CreateWindowHandle(params);
    if (FMultiLine) {
        FView->ShowWordWrap(FWordWrap);
        FView->ShowScrollBars(false, false);
    }
    FView->ShowAlignment(FAlignment == taRightJustify ? 1 : FAlignment == taCenter ? 2 : 0);
}

void TInplaceEdit::UpdateStyle()
{
    if (!HandleAllocated())
        return;
    TCreateParams params;
    CreateParams(params);
    // The edit style bits; the window bits follow visibility and focus.
    constexpr DWORD editBits = 0xFFFF;
    if ((params.Style & editBits) == (FStyle & editBits))
        return;
    const bool focused = Focused();
    RecreateWnd();
    if (focused && CanFocus())
        SetFocus();
}

void TInplaceEdit::CMEnter(TMessage& message)
{
    if (FMultiLine && GetAutoSelect() && !GetKeyState(VK_LBUTTON))
        SelectAll();
    TCustomMaskEdit::CMEnter(message);
}

int TInplaceEdit::LineCount() { return FMultiLine ? static_cast<int>(Perform(EM_GETLINECOUNT)) : 1; }

int TInplaceEdit::CaretLine()
{
    return FMultiLine ? static_cast<int>(Perform(EM_LINEFROMCHAR, static_cast<WPARAM>(FCaret), 0)) : 0;
}

bool TInplaceEdit::EditKeyDown(Word key, TShiftState shift)
{
    if (FMultiLine && !IsMasked()) {
        if (key == VK_RETURN) {
            if (!GetReadOnly() && FGrid->CanEditModify())
                ReplaceSelection(u"\r\n", true);
            return true;
        }
        if (key == VK_UP || key == VK_DOWN) {
            const int line = CaretLine() + (key == VK_UP ? -1 : 1);
            if (line < 0 || line >= LineCount())
                return true;
            const int column = FCaret - LineStart(FCaret);
            const int start = static_cast<int>(Perform(EM_LINEINDEX, static_cast<WPARAM>(line), 0));
            const int position = std::min(start + column, LineEnd(start));
            SetSelection(shift.Contains(ssShift) ? FAnchor : position, position);
            return true;
        }
    }
    return TCustomMaskEdit::EditKeyDown(key, shift);
}

bool TInplaceEdit::EditChar(WideChar ch)
{
    // A line break typed as a character (a derived editor passing Enter on) breaks the line of a
    // multi-line editor.
    if (FMultiLine && !IsMasked() && (ch == u'\r' || ch == u'\n')) {
        if (!GetReadOnly() && FGrid->CanEditModify())
            ReplaceSelection(u"\r\n", true);
        return true;
    }
    return TCustomMaskEdit::EditChar(ch);
}

void TInplaceEdit::Move(const TRect& rect)
{
    if ((rect.Right <= rect.Left || rect.Bottom <= rect.Top)) {
        Hide();
        return;
    }
    SetBounds(rect.Left, rect.Top, rect.Width(), rect.Height());
    Show();
}

void TInplaceEdit::Deselect()
{
    SetSelStart(static_cast<int>(GetWideText().size()));
    SetSelLength(0);
}

void TInplaceEdit::KeyDown(Word& key, TShiftState shift)
{
    TCustomMaskEdit::KeyDown(key, shift);
    if (key == 0)
        return;
    const int length = static_cast<int>(GetWideText().size());
    const bool atStart = GetSelStart() == 0 && GetSelLength() == 0;
    const bool atEnd = GetSelStart() == length && GetSelLength() == 0;
    const bool forwardMovement = FGrid->GetOptions().Contains(goAlwaysShowEditor);
    const bool lineBreaks = FMultiLine && !IsMasked();
    switch (key) {
    case VK_RETURN:
        // Ctrl+Enter breaks the line of an editor that wants returns.
        if (lineBreaks && FWantReturn && shift.Contains(ssCtrl))
            break;
        if (FGrid->EditorKeyDown(key, shift))
            key = 0;
        break;
    case VK_UP:
    case VK_DOWN:
        // Between the lines of a multi-line text the arrows stay in the editor.
        if (lineBreaks && (key == VK_UP ? CaretLine() > 0 : CaretLine() < LineCount() - 1))
            break;
        if (FGrid->EditorKeyDown(key, shift))
            key = 0;
        break;
    case VK_PRIOR:
    case VK_NEXT:
    case VK_ESCAPE:
    case VK_TAB:
    case VK_F2:
        if (FGrid->EditorKeyDown(key, shift))
            key = 0;
        break;
    case VK_LEFT:
    case VK_HOME:
        // With the editor always shown, the caret at the start moves on to the cell before.
        if (forwardMovement && atStart && FGrid->EditorKeyDown(key, shift))
            key = 0;
        break;
    case VK_RIGHT:
    case VK_END:
        if (forwardMovement && atEnd && FGrid->EditorKeyDown(key, shift))
            key = 0;
        break;
    case VK_DELETE:
        if (shift.Contains(ssCtrl)) {
            if (FGrid->EditorKeyDown(key, shift))
                key = 0;
        } else if (!FGrid->CanEditModify()) {
            key = 0;
        }
        break;
    default: break;
    }
}

void TInplaceEdit::KeyPress(WideChar& key)
{
    TCustomMaskEdit::KeyPress(key);
    if ((key == 13 || key == 10) && FMultiLine && !IsMasked())
        return;   // a line break (EditChar)
    if (key == 13 || key == 27 || key == 9) {
        key = 0;   // handled as keys already; the edit must not beep or insert them
        return;
    }
    if ((key == 8 || key == 22 || key == 24 || key >= 32) && !FGrid->CanEditModify())
        key = 0;
}

void TInplaceEdit::Change()
{
    TCustomMaskEdit::Change();
    if (!FGrid->FEditorLoading)
        FGrid->EditorTextChanged(GetText());
}

void TInplaceEdit::DblClick() { FGrid->DblClick(); }

void TInplaceEdit::WMGetDlgCode(TMessage& message)
{
    TCustomMaskEdit::WMGetDlgCode(message);
    message.Result |= DLGC_WANTARROWS | DLGC_WANTCHARS;
    if (FGrid->EditorWantsTab())
        message.Result |= DLGC_WANTTAB;
}

void TInplaceEdit::Dispatch(TMessage& message)
{
    if (message.Msg == WM_PASTE || message.Msg == WM_CUT) {
        if (!FGrid->CanEditModify())
            return;
    }
    TCustomMaskEdit::Dispatch(message);
}
