// The string grid's text editors beyond the in-place edit: the Unicode edit, memo and edit with
// button, the rich edit, the fixed-cell editor and the markup controls.
#include "grid/core/GridEditors.h"
#include "grid/core/GridEditorsInternal.h"
#include "grid/core/Rudiviz.h"
#include "grid/support/Gxutil.h"

#include "framework/controls/Clipbrd.h"
#include "framework/core/TextCodec.h"

#include <algorithm>

using namespace GridEditorsInternal;

// ---- Unicode edit, memo and edit with button ----

namespace {

// The wide leaving frame: the text written first (unless writeFirst is off), validated as wide text.
void LeaveWide(TVedIvuzedOvuv* grid, TWinControl* control, Word& key, TShiftState shift, bool validates,
               bool writeFirst)
{
    // GetCol gives a displayed column, while the wide cell accessors below are called with a real
    // one, so the index is translated once here.
    const int realCol = grid->RealColIndex(grid->GetCol()), row = grid->GetRow();
    // Escape is left out of this test because it discards the typed text, and an unchanged edit
    // has nothing to validate. Both go straight to the closing steps below.
    if (validates && (key == VK_TAB || key == VK_RETURN || key == VK_UP || key == VK_DOWN) &&
        grid->EditControlChanged()) {
        // With writeFirst the cell already holds the typed text when ValidateCellWide runs;
        // without it the text reaches validation only as the argument.
        if (writeFirst)
            grid->SetWideCells(realCol, row, control->GetWideText());
        if (!grid->ValidateCellWide(control->GetWideText())) {
            // On a refusal the control is filled again from the cell. Clearing the key and
            // returning before DoneInplaceEdit keeps the editor open and stops the key from moving
            // the cell.
            control->SetWideText(grid->GetWideCells(realCol, row));
            CaretToEnd(control);
            control->Invalidate();
            key = 0;
            return;
        }
        // The accepted text is read back, so that the control shows what the cell holds after
        // validation, should that differ from what was typed.
        if (writeFirst)
            control->SetWideText(grid->GetWideCells(realCol, row));
    }
    // Escape puts the cell's text back before the edit is closed, so the closing finds the old
    // text in the control.
    if (key == VK_ESCAPE)
        control->SetWideText(grid->GetWideCells(realCol, row));
    // The grid needs the real key to decide what follows, so the key is cleared only after this
    // call.
    grid->DoneInplaceEdit(key, shift);
    key = 0;
}

}  // namespace

// The wide one-line edits (with or without a button) leave to the grid alike; only what the button's
// edit hands on with a leaving key differs.
template <class TBase>
TGridWideLineEdit<TBase>::TGridWideLineEdit(TComponent* owner, bool buttonLeaves)
    : TBase(owner), FGrid(GridOf(owner)), FButtonLeaves(buttonLeaves)
{
}

template <class TBase>
void TGridWideLineEdit<TBase>::WMGetDlgCode(TMessage& message)
{
    // The base class answers first, since the grid's wishes are added to that answer.
    TBase::WMGetDlgCode(message);
    WantEnterAndTab(message, FGrid);
}

template <class TBase>
void TGridWideLineEdit<TBase>::WMChar(TWMKey& message)
{
    // Windows sends Tab and Enter as characters as well, after KeyDown has seen them as keys. They
    // are swallowed here so that they are not handled a second time as typed text.
    if (message.CharCode() == 9 || message.CharCode() == 13) {
        message.Message.Result = 0;
        message.SetCharCode(0);
        return;
    }
    TBase::WMChar(message);
}

template <class TBase>
void TGridWideLineEdit<TBase>::KeyPress(WideChar& key)
{
    if (key == 13) {
        key = 0;
        return;
    }
    TBase::KeyPress(key);
}

template <class TBase>
void TGridWideLineEdit<TBase>::KeyDown(Word& key, TShiftState shift)
{
    // Up and Down leave the cell too, because a one-line edit has no other line to go to. Without
    // a grid these keys keep their normal meaning in the control.
    if (FGrid && (key == VK_TAB || key == VK_RETURN || key == VK_ESCAPE || key == VK_UP || key == VK_DOWN)) {
        // FButtonLeaves serves as writeFirst: the edit with button stores its text before
        // validation, the plain edit does not.
        LeaveWide(FGrid, this, key, shift, true, FButtonLeaves);
        return;
    }
    TBase::KeyDown(key, shift);
}

template <class TBase>
void TGridWideLineEdit<TBase>::WMSetFocus(TWMSetFocus& message)
{
    // The base class handles the focus first, so that a selection it makes is replaced by the
    // caret at the end. A text of 5 characters gives SelStart 5 and SelLength 0.
    TBase::WMSetFocus(message);
    if (FGrid && !FGrid->GetNavigation()->EditSelectAll) {
        this->SetSelStart(static_cast<int>(this->GetWideText().size()));
        this->SetSelLength(0);
    }
}

template <class TBase>
void TGridWideLineEdit<TBase>::DoExit()
{
    if (ExitClosesEdit(FGrid))
        FGrid->HideInplaceEdit();
    TBase::DoExit();
}

// The member bodies are in this source file, so every base class in use needs its explicit
// instantiation here; otherwise the linker finds no code for it.
template class TGridWideLineEdit<TSgUniEdit>;
template class TGridWideLineEdit<TSgUniEditBtn>;

TGridUniEdit::TGridUniEdit(TComponent* owner) : TGridWideLineEdit(owner, false) {}

TGridUniMemo::TGridUniMemo(TComponent* owner) : TSgUniMemo(owner), FGrid(GridOf(owner)) {}

void TGridUniMemo::WMGetDlgCode(TMessage& message)
{
    TSgUniMemo::WMGetDlgCode(message);
    WantEnterAndTab(message, FGrid);
}

void TGridUniMemo::WMChar(TWMKey& message)
{
    // Only Tab is swallowed here. Enter has to reach the memo as a character, where it starts a
    // new line.
    if (message.CharCode() == 9) {
        message.Message.Result = 0;
        message.SetCharCode(0);
        return;
    }
    TSgUniMemo::WMChar(message);
}

void TGridUniMemo::KeyDown(Word& key, TShiftState shift)
{
    // Enter, Up and Down belong to the memo's lines.
    if (FGrid && (key == VK_TAB || key == VK_ESCAPE)) {
        // Escape passes false for validates, so LeaveWide goes directly to restoring the cell's
        // text. Tab stores the text and then validates it.
        LeaveWide(FGrid, this, key, shift, key == VK_TAB, true);
        return;
    }
    TSgUniMemo::KeyDown(key, shift);
}

void TGridUniMemo::WMSetFocus(TWMSetFocus& message)
{
    TSgUniMemo::WMSetFocus(message);
    if (FGrid && !FGrid->GetNavigation()->EditSelectAll) {
        SetSelStart(static_cast<int>(GetWideText().size()));
        SetSelLength(0);
    }
}

void TGridUniMemo::DoExit()
{
    if (ExitClosesEdit(FGrid))
        FGrid->HideInplaceEdit();
    TSgUniMemo::DoExit();
}

TGridUniEditBtn::TGridUniEditBtn(TComponent* owner) : TGridWideLineEdit(owner, true)
{
    SetButtonCaption(u"...");
}

// ---- rich text ----

TGxRichEdit::TGxRichEdit(TComponent* owner) : TRichEdit(owner), FGrid(GridOf(owner))
{
    // EM_SETEVENTMASK replaces the whole mask, so the present one is read and the flag added to
    // it. Without ENM_REQUESTRESIZE the control sends no EN_REQUESTRESIZE, and Dispatch would have
    // nothing to pass to RequestSize.
    Perform(EM_SETEVENTMASK, 0, static_cast<LPARAM>(Perform(EM_GETEVENTMASK, 0, 0) | ENM_REQUESTRESIZE));
}

void TGxRichEdit::Dispatch(TMessage& message)
{
    // Every notification starts with the same header, so its code can be read through this cast.
    // The rc member exists only in a resize request and is touched only once the code matches.
    if (message.Msg == CN_NOTIFY && message.LParam) {
        const auto* request = reinterpret_cast<const REQRESIZE*>(message.LParam);
        if (request->nmhdr.code == EN_REQUESTRESIZE)
            RequestSize(request->rc);
    }
    TRichEdit::Dispatch(message);
}

void TGxRichEdit::RequestSize(const TRect& requested)
{
    if (!FGrid || this != FGrid->FRichEditor || FLocked || !FGrid->GetSizeWhileTyping()->Height)
        return;
    const int height = requested.Bottom - requested.Top;
    const int row = FGrid->GetRow();
    // The row grows but does not shrink, and it stays inside the grid. With a row height of 20, a
    // cell top of 100 and a grid height of 300, a request for 50 is granted, while one for 200
    // reaches 300 and is ignored.
    if (height <= FGrid->GetRowHeights(row) || FGrid->CellRect(FGrid->GetCol(), row).Top + height >= FGrid->GetHeight())
        return;
    // The row is made one pixel higher than the editor: a request for 50 gives an editor of 54 in
    // a row of 55.
    SetHeight(height + 4);
    FGrid->SetRowHeights(row, height + 5);
    if (FGrid->OnEndRowSize)
        FGrid->OnEndRowSize(FGrid, row);
}

void TGxRichEdit::KeyDown(Word& key, TShiftState shift)
{
    // The base class comes first, so a key it has cleared is no longer Up or Down and goes no
    // further.
    TRichEdit::KeyDown(key, shift);
    // In wrapped or multiline cells the arrows move between the lines of the text and stay with
    // the editor.
    if (!FGrid || (key != VK_UP && key != VK_DOWN) || FGrid->GetWordWrap() || FGrid->GetMultilinecells())
        return;
    // The key is copied because the control's own is cleared. The edit is closed and the focus
    // given back before the grid handles the copy, so the grid moves with no editor open.
    Word gridKey = key;
    key = 0;
    FGrid->HideInplaceEdit();
    if (FGrid->CanFocus())
        FGrid->SetFocus();
    FGrid->KeyDown(gridKey, shift);
}

void TGxRichEdit::DoExit()
{
    // The check against FRichEditor keeps another control of this class from closing the grid's
    // edit when it loses the focus.
    if (FGrid && !FGrid->FEditLinkExited && this == FGrid->FRichEditor)
        FGrid->HideInplaceEdit();
    TRichEdit::DoExit();
}

// ---- fixed-cell editor ----

TGridTransEdit::TGridTransEdit(TComponent* owner) : TCustomEdit(owner), FGrid(GridOf(owner)) { SetVisible(false); }

// Returns true when nothing is left to edit and false when the value was refused and the editor
// stays open. KeyPress relies on this to decide where the focus goes.
bool TGridTransEdit::StopEdit()
{
    if (!FGrid) {
        SetVisible(false);
        return true;
    }
    // Stored already (by Enter): the focus leaving the hidden editor has nothing left to store.
    if (!GetVisible())
        return true;
    AnsiString value = GetText();
    // Valid starts as true, so a grid without a handler accepts any text.
    bool valid = true;
    if (FGrid->OnCellValidate)
        FGrid->OnCellValidate(FGrid, FCol, FRow, value, valid);
    if (!valid) {
        // A refusal makes the edited cell current again and brings the focus back, with the
        // refused text still in the visible editor.
        FGrid->MoveColRow(FCol, FRow, true, true);
        if (CanFocus())
            SetFocus();
        return false;
    }
    FGrid->DoneEditing();
    FGrid->SetCellEx(FCol, FRow, value);
    SetVisible(false);
    return true;
}

void TGridTransEdit::KeyPress(WideChar& key)
{
    if (key != 13) {
        TCustomEdit::KeyPress(key);
        return;
    }
    // Enter stores the text; a refused value keeps the editor open on its cell.
    key = 0;
    TCustomEdit::KeyPress(key);
    if (StopEdit() && FGrid && FGrid->CanFocus())
        FGrid->SetFocus();
}

void TGridTransEdit::DoExit()
{
    // Leaving the editor stores its text just as Enter does, and a refusal in StopEdit can pull
    // the focus back.
    TCustomEdit::DoExit();
    StopEdit();
}

// ---- markup controls ----

TControlEdit::TControlEdit(TComponent* owner) : TMaskEdit(owner), FGrid(GridOf(owner)) {}

void TControlEdit::WMGetDlgCode(TMessage& message)
{
    TMaskEdit::WMGetDlgCode(message);
    // Without this flag Windows would use Tab to move between the controls of a dialog and
    // KeyPress would not see it. It is added to the base answer so that the other wishes are kept.
    message.Result |= DLGC_WANTTAB;
}

void TControlEdit::KeyPress(WideChar& key)
{
    if (!FGrid || (key != 13 && key != 9)) {
        TMaskEdit::KeyPress(key);
        return;
    }
    // Which key it was must be remembered before it is cleared, because the way on depends on it.
    const bool tab = key == 9;
    key = 0;
    // The exit handling is run by hand first, so that it is done before the focus or the edit
    // moves on.
    DoExit();
    if (!tab) {
        if (FGrid->CanFocus())
            FGrid->SetFocus();
    } else if (FGrid->GetNavigation()->AdvanceAuto) {
        FGrid->AdvanceEdit(FGrid->GetCol(), FGrid->GetRow(), true, false, true, false);
    } else {
        // The next control of the cell being edited, which a click may have opened off the current cell.
        FGrid->AdvanceHTMLEdit(FGrid->DisplColIndex(FGrid->FControlCell.X), FGrid->FControlCell.Y,
                               FGrid->FControlID);
    }
}

TControlCombo::TControlCombo(TComponent* owner) : TSGComboBox(owner), FGrid(GridOf(owner)) {}

void TControlCombo::WMGetDlgCode(TMessage& message)
{
    TSGComboBox::WMGetDlgCode(message);
    message.Result |= DLGC_WANTTAB;
}

void TControlCombo::KeyPress(WideChar& key)
{
    // The combo leaves as TControlEdit does: Enter returns to the grid, and Tab goes on to the
    // next cell or the next control.
    if (!FGrid || (key != 13 && key != 9)) {
        TSGComboBox::KeyPress(key);
        return;
    }
    const bool tab = key == 9;
    key = 0;
    DoExit();
    if (!tab) {
        if (FGrid->CanFocus())
            FGrid->SetFocus();
    } else if (FGrid->GetNavigation()->AdvanceAuto) {
        FGrid->AdvanceEdit(FGrid->GetCol(), FGrid->GetRow(), true, false, true, false);
    } else {
        // The next control of the cell being edited, which a click may have opened off the current cell.
        FGrid->AdvanceHTMLEdit(FGrid->DisplColIndex(FGrid->FControlCell.X), FGrid->FControlCell.Y,
                               FGrid->FControlID);
    }
}
