// The string grid's editors and their key protocol with the grid. A leaving key writes the value into the
// current cell and validates it; a refused value stays in the editor with the cell's text, a valid one
// closes the editor and moves on (arrows and Tab move the current cell, Enter advances). This unit holds
// the in-place text editor and the protocol the edit controls share; the other editors are in
// GridEditorsControls.cpp, GridEditorsCombo.cpp and GridEditorsText.cpp.
#include "grid/core/GridEditors.h"
#include "grid/core/GridEditorsInternal.h"
#include "grid/core/Rudiviz.h"
#include "grid/support/Gxutil.h"

#include "framework/controls/Clipbrd.h"
#include "framework/core/TextCodec.h"

#include <algorithm>

namespace GridEditorsInternal {

// The first item that starts with prefix; -1 when none.
int FindLookup(TStrings* items, const AnsiString& prefix, bool caseSensitive)
{
    if (!items)
        return -1;
    // Each item is folded with Upper here but prefix is not, so the caller must pass a prefix that
    // went through the same call, as DoChange does. The order of the list decides between several
    // matches, and an empty prefix matches the first item.
    for (int i = 0; i < items->Count(); ++i) {
        const AnsiString item = Upper(items->Get(i), caseSensitive);
        if (item.compare(0, prefix.size(), prefix) == 0 && item.size() >= prefix.size())
            return i;
    }
    return -1;
}

// The typed part followed by the rest of the item (at most 255 characters of it).
AnsiString Completed(const AnsiString& text, size_t typed, const AnsiString& item)
{
    // The typed letters keep the user's case and only the tail comes from the item: "be" with 2
    // typed and the item "Berlin" gives "berlin". Text behind the typed part is dropped, and
    // std::min keeps the start of the tail inside the item.
    return text.substr(0, typed) + item.substr(std::min(typed, item.size()), 255);
}

}  // namespace GridEditorsInternal

using namespace GridEditorsInternal;

// Decides on a single character before it enters the text. Backspace, Tab, Enter, Escape (8, 9,
// 13, 27) and digits pass; a minus passes only at the very start of a text that has none, so "12"
// can become "-12" with the caret at 0. Every refusal sets beep.
bool GridNumericCharAllowed(WideChar ch, const AnsiString& text, int selStart, bool& beep)
{
    beep = false;
    if (ch == 8 || ch == 9 || ch == 13 || ch == 27 || (ch >= '0' && ch <= '9'))
        return true;
    if (ch == '-' && text.find('-') == AnsiString::npos && selStart == 0)
        return true;
    beep = true;
    return false;
}

// Works in two stages: characters that can never belong to a number are refused first, then
// separators and the minus are checked against the text. Only a misplaced minus sets beep; the
// other refusals are silent.
bool GridFloatCharAllowed(WideChar ch, const AnsiString& text, int selStart, const AnsiString& selText, bool& beep)
{
    beep = false;
    const char decimal = GetFormatSettings().DecimalSeparator;
    const char thousand = GetFormatSettings().ThousandSeparator;
    const bool candidate = ch == 8 || ch == 9 || ch == 13 || ch == 27 || ch == ',' || ch == '-' || ch == '.' ||
                           (ch >= '0' && ch <= '9');
    if (!candidate)
        return false;
    // A second decimal separator is refused unless the selection holds the first one, because
    // typing then replaces it. With "1.5" and ".5" selected, another "." is accepted. The cast
    // keeps a char above 127 from turning negative in the comparison.
    if (ch == static_cast<unsigned char>(decimal) && text.find(decimal) != AnsiString::npos &&
        selText.find(decimal) == AnsiString::npos)
        return false;
    // Grouping characters are not typed at all: where "," is the thousand separator, "1,000" has
    // to be entered as "1000".
    if (ch == static_cast<unsigned char>(thousand))
        return false;
    if (ch == '-' && (selStart != 0 || text.find('-') != AnsiString::npos) && selText.find('-') == AnsiString::npos) {
        beep = true;
        return false;
    }
    return true;
}

// ---- the text editor ----

TGxInplaceEdit::TGxInplaceEdit(TVedIvuzedOvuv* grid) : TInplaceEdit(grid), FOwnerGrid(grid) {}

// The styles build on those set by the base class, so that call comes first. The later tests take
// away what the earlier ones added, which makes their order matter.
void TGxInplaceEdit::CreateParams(TCreateParams& params)
{
    TInplaceEdit::CreateParams(params);
    TVedIvuzedOvuv* grid = FOwnerGrid;
    FWordWrap = grid->GetWordWrap();
    params.Style |= ES_MULTILINE | ES_WANTRETURN;
    if (FVAlign)
        params.Style |= ES_RIGHT;
    // The Windows edit control masks its text only as a single-line control, so the multi-line
    // style has to go here.
    if (grid->FCurrentEditor == edPassword) {
        params.Style |= ES_PASSWORD;
        params.Style &= ~ES_MULTILINE;
    }
    // Without automatic horizontal scrolling, a multi-line edit control wraps its text at the
    // right edge.
    if (FWordWrap)
        params.Style &= ~ES_AUTOHSCROLL;
    // Comes last so that it holds for all editor types: with AllowCtrlEnter off the control is
    // single-line, whatever the word wrap says.
    if (!grid->FNavigation->AllowCtrlEnter)
        params.Style &= ~ES_MULTILINE;
    FLookupKey = true;
}

void TGxInplaceEdit::SetVAlign(bool value)
{
    // An unchanged value returns early, because UpdateStyle is costly for a visible editor: it
    // makes the window again.
    if (value == FVAlign)
        return;
    FVAlign = value;
    UpdateStyle();
}

void TGxInplaceEdit::SetWordWrap(bool value)
{
    if (value == FWordWrap)
        return;
    FWordWrap = value;
    UpdateStyle();
}

// The typed line count is used only if it is at least that of the fullest cell in the row;
// otherwise the row is sized to its cells, so a short text here does not cut off a taller
// neighbour. OnEndRowSize fires in both cases.
void TGxInplaceEdit::GrowRow(int lines)
{
    TVedIvuzedOvuv* grid = FOwnerGrid;
    const int row = grid->GetRow();
    if (lines > 0 && lines >= grid->MaxLinesInRow(row))
        grid->SizeToLines(row, lines, 2 * grid->GetXYOffset().Y);
    else
        grid->AutoSizeRow(row);
    if (grid->OnEndRowSize)
        grid->OnEndRowSize(grid, row);
}

void TGxInplaceEdit::UpdateContents()
{
    TVedIvuzedOvuv* grid = FOwnerGrid;
    FWordWrap = grid->GetWordWrap();
    FLookupKey = true;
    // Set on each update, not just for passwords: the same editor serves cells of different types,
    // and 0 switches the mask off again after a password cell.
    SetPasswordChar(grid->FCurrentEditor == edPassword ? WideChar(static_cast<unsigned char>(grid->FPasswordMaskChar))
                                                       : WideChar(0));
    TInplaceEdit::UpdateContents();
    FLengthLimit = grid->GetEditLimit();
    TGridDrawState state;
    TColor colorTo = clNone;
    TAlignment hAlign = taLeftJustify;
    TVAlignment vAlign = vtaTop;
    bool wordWrap = false;
    // The canvas's own brush and font are passed in to be filled, and the editor then copies its
    // colour and font from them. The alignment, wrap and second colour results are not used here.
    grid->GetVisualProperties(grid->GetCol(), grid->GetRow(), state, false, false, true, grid->GetCanvas()->GetBrush(),
                              colorTo, grid->GetCanvas()->GetFont(), hAlign, vAlign, wordWrap);
    SetColor(grid->GetCanvas()->GetBrush()->GetColor());
    GetFont()->Assign(grid->GetCanvas()->GetFont());
}

void TGxInplaceEdit::ResetAfterRefusal(const AnsiString& text)
{
    SetText(text);
    if (FOwnerGrid->FNavigation->EditSelectAll) {
        SelectAll();
    } else {
        // Caret positions count wide characters, so the end is measured on the wide text and not
        // on the 8-bit one.
        SetSelStart(static_cast<int>(GetWideText().size()));
        SetSelLength(0);
    }
    Invalidate();
}

// Filters or changes the character before the base class inserts it. Returning early drops the
// character; the case types rewrite the message instead, since the base class reads the character
// from there.
void TGxInplaceEdit::WMChar(TWMKey& message)
{
    TVedIvuzedOvuv* grid = FOwnerGrid;
    WideChar ch = static_cast<WideChar>(message.CharCode());
    // The keypad's decimal key types the decimal separator.
    if (ch == '.' && grid->FExcelStyleDecimalSeparator && (message.KeyData() & (1 << 22))) {
        // Bit 22 of the key data is bit 6 of the scan code. The keypad's decimal key (0x53) has
        // it, the period key of the main block (0x34) does not. Both ch and the message are
        // changed, as the filters below read ch and the base class reads the message.
        ch = static_cast<unsigned char>(GetFormatSettings().DecimalSeparator);
        message.SetCharCode(ch);
    }
    // A full text still takes a character that replaces a selection, and Backspace, Enter and
    // Escape. With a limit of 5 and "abcde" in the editor, "f" is dropped without a sound unless
    // something is selected.
    if (FLengthLimit > 0 && static_cast<int>(GetWideText().size()) >= FLengthLimit && GetSelLength() == 0 && ch != 8 &&
        ch != 13 && ch != 27)
        return;
    // Read once, before the base class handles the character, so that the mixed-case step at the
    // end goes by the type under which the character was typed.
    const TEditorType editor = grid->FCurrentEditor;
    bool beep = false;
    switch (editor) {
    case edNumeric:
        if (!GridNumericCharAllowed(ch, GetText(), GetSelStart(), beep)) {
            MessageBeep(0);
            return;
        }
        break;
    case edPositiveNumeric:
        if (!(ch == 8 || ch == 9 || ch == 13 || ch == 27 || (ch >= '0' && ch <= '9'))) {
            MessageBeep(0);
            return;
        }
        break;
    case edFloat:
        if (!GridFloatCharAllowed(ch, GetText(), GetSelStart(), GetSelText(), beep)) {
            if (beep)
                MessageBeep(0);
            return;
        }
        break;
    case edCapital:
    case edUpperCase:
        // Only ASCII is converted: std::toupper is undefined for values that do not fit an
        // unsigned char, so wider characters pass unchanged.
        if (ch < 128)
            message.SetCharCode(static_cast<Word>(std::toupper(ch)));
        break;
    case edLowerCase:
        if (ch < 128)
            message.SetCharCode(static_cast<Word>(std::tolower(ch)));
        break;
    default: break;
    }
    TInplaceEdit::WMChar(message);
    // Mixed case depends on the neighbouring letters, so the whole text is converted after the
    // insertion. Setting the text moves the caret, which is why it is saved and put back. Control
    // characters below 32 are left out.
    if (editor == edMixedCase && ch >= 32) {
        const int caret = GetSelStart();
        SetText(ShiftCase(GetText()));
        SetSelStart(caret);
        SetSelLength(0);
    }
}

// Sees a key before the edit control does. A case that uses up the key sets its code to 0 and
// returns; a case that breaks lets the base class have it, provided the editor is still open.
void TGxInplaceEdit::WMKeyDown(TWMKey& message)
{
    TVedIvuzedOvuv* grid = FOwnerGrid;
    const Word key = message.CharCode();
    const TShiftState shift = GetShiftState();
    switch (key) {
    case VK_ESCAPE:
        // The text is restored before the editor is hidden, so that hiding it finds the old text
        // and not the abandoned one.
        SetText(grid->FEditCache);
        grid->HideInplaceEdit();
        break;
    case VK_TAB:
        if (!grid->GetOptions().Contains(goTabs))
            break;
        // A refused value keeps the user in this cell's editor, as Enter does; Tab does not walk on.
        if (!grid->ValidateCell(grid->EditedValue(GetText()))) {
            ResetAfterRefusal(grid->GetCurrentCell());
            message.SetCharCode(0);
            return;
        }
        // The editor is closed before the grid gets the key, so the grid handles Tab as a move
        // between cells. KeyDown takes the key by reference, hence the local copy.
        grid->HideInplaceEdit();
        {
            Word tab = VK_TAB;
            grid->KeyDown(tab, shift);
        }
        message.SetCharCode(0);
        return;
    case VK_UP:
    case VK_DOWN: {
        // Between the lines of a multi-line text the arrow moves the caret; from the first or the last
        // line the value is checked before the arrow goes on to the grid.
        if (key == VK_UP ? CaretLine() > 0 : CaretLine() < LineCount() - 1)
            break;
        // The edited value is put into the cell before ValidateCell runs, and FInValidation is set
        // for just this one store.
        grid->FInValidation = true;
        grid->SetCurrentCell(grid->EditedValue(GetText()));
        grid->FInValidation = false;
        // Kept so that a refusal leaves FValidateText as it was before the check; the Enter case
        // below does the same.
        const AnsiString previous = grid->FValidateText;
        if (!grid->ValidateCell(grid->EditedValue(GetText()))) {
            // The cell now holds what the user is to see: the check's replacement or the old text.
            ResetAfterRefusal(grid->GetCurrentCell());
            grid->FValidateText = previous;
            message.SetCharCode(0);
            return;
        }
        // The check may have changed the value, so the editor takes the validated text before the
        // arrow goes on to the base class.
        SetText(grid->FValidatedText);
        break;
    }
    case VK_RETURN:
        if (grid->FNavigation->LineFeedOnEnter) {
            // Enter breaks the line: as the character that follows, or here for Ctrl+Enter.
            if (shift.Contains(ssCtrl)) {
                message.SetCharCode(0);
                // Windows delivers Ctrl+Enter as character 10 and not 13, so the line break is
                // sent explicitly. Plain Enter needs nothing here, as its own character 13
                // follows.
                Perform(WM_CHAR, 13, 0);
            }
            return;
        }
        // Ctrl+Enter is not a leaving key: it goes to the base class without a check.
        if (shift.Contains(ssCtrl))
            break;
        {
            const AnsiString previous = grid->FValidateText;
            if (!grid->ValidateCell(grid->EditedValue(GetText()))) {
                ResetAfterRefusal(grid->GetCurrentCell());
                grid->FValidateText = previous;
                // Consumed: the Enter character that follows would put a line break over the restored,
                // selected text and end the edit unvalidated.
                message.SetCharCode(0);
                return;
            }
            SetText(grid->GetCurrentCell());
        }
        break;
    case VK_HOME:
        // Goes to the start of the whole text, not of the caret's line. Combinations with Ctrl or
        // Shift are left to the edit control.
        if (!shift.Contains(ssCtrl) && !shift.Contains(ssShift))
            SetSelStart(0);
        break;
    case VK_END:
        if (!shift.Contains(ssCtrl) && !shift.Contains(ssShift))
            SetSelStart(static_cast<int>(GetWideText().size()));
        break;
    default: break;
    }
    // A case above may have closed the editor, by Escape for example; the key must not reach a
    // hidden control.
    if (GetEditorMode())
        TInplaceEdit::WMKeyDown(message);
}

bool TGxInplaceEdit::GetEditorMode() const { return FOwnerGrid->GetEditorMode() && GetVisible(); }

void TGxInplaceEdit::KeyDown(Word& key, TShiftState shift)
{
    TVedIvuzedOvuv* grid = FOwnerGrid;
    // Lookup stays off after a deletion, or KeyUp would complete the text again and bring back
    // what was just deleted. Enter and the arrows leave the switch as it is; any other key turns
    // it on.
    if (key == VK_BACK || key == VK_DELETE)
        FLookupKey = false;
    else if (key != VK_RETURN && key != VK_LEFT && key != VK_RIGHT && key != VK_UP && key != VK_DOWN)
        FLookupKey = true;
    if (key == VK_RETURN && !grid->FNavigation->AllowCtrlEnter)
        grid->FEditPending = false;
    // The new line is not in the text yet, so a break and a space are appended for the count: a
    // one-line text is measured as two lines, and the row has grown by the time the break arrives.
    if (key == VK_RETURN && (shift.Contains(ssCtrl) || shift.Contains(ssShift)) &&
        grid->GetSizeWhileTyping()->Height && grid->GetMultilinecells())
        GrowRow(LinesInText(GetText() + "\r\n ", true));
    const bool nothingSelected = GetSelLength() == 0;
    const int length = static_cast<int>(GetWideText().size());
    // Left at the start or Right at the end of the text walks to the neighbouring cell. A
    // selection or Shift rules this out, because the arrow then changes the selection.
    if (grid->FNavigation->CursorWalkEditor && nothingSelected && !shift.Contains(ssShift) &&
        ((key == VK_LEFT && GetSelStart() == 0) || (key == VK_RIGHT && GetSelStart() == length))) {
        const bool forward = key == VK_RIGHT;
        const int next = grid->GetCol() + (forward ? 1 : -1);
        // Only the columns between the fixed ones count. With 10 columns, 1 fixed on each side,
        // Right is inside up to column 7 and can reach 8; Left is inside down to column 2 and can
        // reach 1.
        const bool inside = forward ? grid->GetCol() < grid->GetColCount() - grid->GetFixedRightCols() - 1
                                    : grid->GetCol() > grid->GetFixedCols();
        if (inside) {
            const TPoint neighbour = grid->StoreBase(next, grid->GetRow());
            if (grid->HasStaticEdit(neighbour.X, neighbour.Y)) {
                // A refused value keeps the editor open on this cell; the key is used up either
                // way.
                if (grid->ValidateCell(grid->EditedValue(GetText()))) {
                    grid->HideInplaceEdit();
                    grid->SetCol(next);
                }
                key = 0;
                return;
            }
        }
        // AdvanceEdit follows the grid's setting, so the direction is switched to left-right for
        // this one step and then restored. This path also serves the outermost columns, where no
        // direct neighbour is available.
        const TAdvanceDirection direction = grid->FNavigation->AdvanceDirection;
        grid->FNavigation->AdvanceDirection = adLeftRight;
        grid->AdvanceEdit(grid->GetCol(), grid->GetRow(), true, true, forward, false);
        grid->FNavigation->AdvanceDirection = direction;
        key = 0;
        return;
    }
    TInplaceEdit::KeyDown(key, shift);
}

void TGxInplaceEdit::KeyPress(WideChar& key)
{
    TVedIvuzedOvuv* grid = FOwnerGrid;
    // The check comes before the base class sees the Enter character. With LineFeedOnEnter the
    // character is a line break within the text, so it is not checked.
    if (key == 13 && !grid->FNavigation->LineFeedOnEnter && !grid->ValidateCell(grid->EditedValue(GetText()))) {
        SetText(grid->GetCurrentCell());
        key = 0;
        return;
    }
    TInplaceEdit::KeyPress(key);
    // A mask filled to its end moves on by itself.
    const AnsiString text = GetText();
    // The mask counts as filled when no blank is left and the caret is at the end. For a text like
    // "12:30" the last digit puts the caret at 5, and the grid gets an Enter as if it had been
    // pressed.
    if (grid->FNavigation->AdvanceAuto && key >= 32 && !GetEditMask().empty() &&
        text.find(' ') == AnsiString::npos && GetSelStart() >= static_cast<int>(GetWideText().size())) {
        WideChar enter = 13;
        grid->KeyPress(enter);
    }
}

void TGxInplaceEdit::KeyUp(Word& key, TShiftState shift)
{
    TVedIvuzedOvuv* grid = FOwnerGrid;
    // Left and Right change no text, so they trigger neither completion nor resizing.
    if (key != VK_LEFT && key != VK_RIGHT) {
        TInplaceEdit::KeyUp(key, shift);
        DoChange();
        if (grid->GetSizeWhileTyping()->Width)
            grid->SizeToWidth(grid->GetCol(), true);
        if (grid->GetSizeWhileTyping()->Height && FWordWrap)
            GrowRow(0);
    }
    const AnsiString text = GetText();
    if (GetSelStart() > 0)
        grid->EditProgress(text, TPoint{0, 0}, GetSelStart());
    // A text that starts with "=" turns the mode on, and deleting that character turns it off
    // again; WMKillFocus ends it in any case.
    grid->SetCellSelectMode(!text.empty() && text[0] == '=');
}

// Completes the part before the caret and selects the added tail, so the next character overwrites
// it. With the items "Berlin" and "Bern", "ber" becomes "berlin" with "lin" selected; typing "n"
// gives "bern", which now matches the second item. A selection stops the completion, so releasing
// another key does not extend the result.
void TGxInplaceEdit::DoChange()
{
    TVedIvuzedOvuv* grid = FOwnerGrid;
    TStrings* items = grid->GetLookupItems();
    if (!FLookupKey || GetSelLength() != 0 || !grid->GetLookup() || !items || items->Count() == 0)
        return;
    const bool caseSensitive = grid->GetLookupCaseSensitive();
    const AnsiString text = GetText();
    const size_t typed = static_cast<size_t>(std::min<int>(GetSelStart(), static_cast<int>(text.size())));
    const int index = FindLookup(items, Upper(text.substr(0, typed), caseSensitive), caseSensitive);
    if (index == -1)
        return;
    const AnsiString completed = Completed(text, typed, items->Get(index));
    SetText(completed);
    SetSelStart(static_cast<int>(typed));
    SetSelLength(static_cast<int>(completed.size() - typed));
}

void TGxInplaceEdit::Change()
{
    TInplaceEdit::Change();
    TVedIvuzedOvuv* grid = FOwnerGrid;
    // Held back while FEditorLoading is set, so that only changes made outside loading reach the
    // handler.
    if (grid->OnEditChange && !grid->FEditorLoading)
        grid->OnEditChange(grid, grid->GetCol(), grid->GetRow(), GetText());
}

void TGxInplaceEdit::WMSetFocus(TWMSetFocus& message)
{
    // The base class goes first, since its focus handling may set a selection of its own. The
    // steps below go from general to specific, so the click position has the last word.
    TInplaceEdit::WMSetFocus(message);
    TVedIvuzedOvuv* grid = FOwnerGrid;
    // A mask's first position is selected, so that typing replaces it.
    if (!GetEditMask().empty() && grid->FNavigation->ImproveMaskSel && !grid->FPlaceCaretAtClick) {
        SetSelStart(0);
        SetSelLength(1);
        return;
    }
    if (!grid->FNavigation->EditSelectAll) {
        SetSelStart(static_cast<int>(GetWideText().size()));
        SetSelLength(0);
    }
    // An editor opened by a click (MouseActions.CaretPositioning) puts its caret where the click was.
    GridEditorsInternal::PlaceCaretAtPointer(grid->FPlaceCaretAtClick, this);
}

void TGxInplaceEdit::WMKillFocus(TWMKillFocus& message)
{
    TVedIvuzedOvuv* grid = FOwnerGrid;
    grid->FFirstEditKey = 0;
    // With the lookup history on, a text not yet in the list is added, so that later edits can
    // complete to it. Empty texts are left out.
    if (grid->GetLookupHistory() && grid->GetLookupItems() && !GetText().empty() &&
        grid->GetLookupItems()->IndexOf(GetText()) == -1)
        grid->GetLookupItems()->Add(GetText());
    grid->SetCellSelectMode(false);
    TInplaceEdit::WMKillFocus(message);
    // Focus that leaves the grid altogether ends the edit here: the value is validated, the editor takes
    // the cell's text as the validation left it, closes, and the cell is selected again. A move inside
    // the grid validates in the grid's SelectCell.
    const HWND target = message.FocusedWnd();
    // Only the grid's own window counts as staying. The handle is null when the focus goes to
    // another application, which therefore ends the edit too.
    const bool toGrid = grid->HandleAllocated() && target == grid->GetHandle();
    if (!toGrid && grid->FEditorShowing && grid->GetEditorMode()) {
        // Shared by the normal and the exception path: if a validation handler throws, the editor
        // is still closed and its flags are cleared before the exception goes on.
        auto close = [grid] {
            grid->HideInplaceEdit();
            grid->FEditPending = false;
            grid->FEditorShowing = false;
        };
        try {
            // The result is not needed: accepted or refused, the cell afterwards holds the text to
            // show.
            grid->ValidateCell(grid->EditedValue(GetText()));
            SetText(grid->GetCurrentCell());
        } catch (...) {
            close();
            throw;
        }
        close();
        grid->SelectCell(grid->GetCol(), grid->GetRow());
    }
    const AnsiString current = grid->GetCurrentCell();
    if (GetText() != current)
        SetText(current);
    // Position -1 reports the end of the edit; KeyUp only reports positions above 0.
    grid->EditProgress(GetText(), TPoint{-1, -1}, -1);
    grid->DoneEditing();
}

void TGxInplaceEdit::DblClick()
{
    TInplaceEdit::DblClick();
    TVedIvuzedOvuv* grid = FOwnerGrid;
    if (grid->OnDblClickCell)
        grid->OnDblClickCell(grid, grid->GetRow(), grid->GetCol());
}

void TGxInplaceEdit::WMCopy(TMessage& message)
{
    bool allow = true;
    if (FOwnerGrid->OnClipboardCopy)
        FOwnerGrid->OnClipboardCopy(this, allow);
    // Goes straight to the base class's Dispatch, because this class's own would route the message
    // back here without end. Without a handler allow stays true.
    if (allow)
        TInplaceEdit::Dispatch(message);
}

void TGxInplaceEdit::WMCut(TMessage& message)
{
    bool allow = true;
    if (FOwnerGrid->OnClipboardCut)
        FOwnerGrid->OnClipboardCut(this, allow);
    if (allow)
        TInplaceEdit::Dispatch(message);
}

void TGxInplaceEdit::CMWantSpecialKey(TMessage& message)
{
    // The base class answers first, so that its result cannot overwrite the one set for Tab.
    TInplaceEdit::Dispatch(message);
    if (message.WParam == VK_TAB && FOwnerGrid->GetOptions().Contains(goTabs))
        message.Result = 1;
}

// Builds the resulting text itself instead of leaving the paste to the edit control, so that the
// length limit and the editor type are checked against the whole text and not just the pasted
// part.
void TGxInplaceEdit::WMPaste(TMessage&)
{
    TVedIvuzedOvuv* grid = FOwnerGrid;
    if (!Clipboard()->HasFormat(CF_TEXT))
        return;
    AnsiString pasted = Clipboard()->GetAsText();
    bool allow = true;
    if (grid->OnClipboardPaste)
        grid->OnClipboardPaste(this, allow);
    if (grid->OnClipboardBeforePasteCell)
        grid->OnClipboardBeforePasteCell(this, grid->GetCol(), grid->GetRow(), pasted, allow);
    if (!allow || (FLengthLimit >= 1 && FLengthLimit < static_cast<int>(pasted.size())))
        return;
    const AnsiString text = GetText();
    const size_t start = static_cast<size_t>(std::min<int>(GetSelStart(), static_cast<int>(text.size())));
    const size_t length = static_cast<size_t>(GetSelLength());
    // The selection is replaced: "12345" with start 1 and length 2 and "9" pasted gives "1945".
    const AnsiString combined = text.substr(0, start) + pasted + text.substr(std::min(text.size(), start + length));
    // A result that is too long is dropped whole, not cut. With a limit of 10, pasting 6
    // characters over 2 of "abcdef" fits exactly, while 7 would make 11.
    if (FLengthLimit >= 1 && static_cast<int>(combined.size()) > FLengthLimit)
        return;
    switch (grid->FCurrentEditor) {
    case edNumeric:
    case edPositiveNumeric:
        if (IsType(combined) == atNumeric)
            SetText(combined);
        break;
    case edFloat:
        if (IsType(combined) == atNumeric || IsType(combined) == atFloat)
            SetText(combined);
        break;
    case edMixedCase: SetText(ShiftCase(combined)); break;
    case edLowerCase: SetText(LowerCase(combined)); break;
    case edUpperCase: SetText(UpperCase(combined)); break;
    default: SetText(combined); break;
    }
    grid->SetEditCell(GetText());
    // After replacing a selection the pasted part is selected in turn; after a plain insertion the
    // caret stands behind it.
    if (length > 0) {
        SetSelStart(static_cast<int>(start));
        SetSelLength(static_cast<int>(pasted.size()));
    } else {
        SetSelStart(static_cast<int>(start + pasted.size()));
        SetSelLength(0);
    }
}

void TGxInplaceEdit::Dispatch(TMessage& message)
{
    switch (message.Msg) {
    case WM_COPY: WMCopy(message); return;
    case WM_CUT: WMCut(message); return;
    case WM_PASTE: WMPaste(message); return;
    case CM_WANTSPECIALKEY: CMWantSpecialKey(message); return;
    default: TInplaceEdit::Dispatch(message);
    }
}

// ---- shared protocol of the edit controls ----

namespace GridEditorsInternal {

// Enter is always wanted, Tab while the grid tabs between cells.
void WantEnterAndTab(TMessage& message, TVedIvuzedOvuv* grid)
{
    // Bits are only added, so the control's own answer must already be in Result when this is
    // called.
    message.Result |= DLGC_WANTARROWS | DLGC_WANTCHARS | DLGC_WANTALLKEYS;
    if (grid && grid->GetOptions().Contains(goTabs))
        message.Result |= DLGC_WANTTAB;
}

void CaretToEnd(TWinControl* control)
{
    // Controls that are not text edits, and null, are left alone.
    if (auto* edit = dynamic_cast<TTextEditControl*>(control)) {
        edit->SetSelStart(static_cast<int>(edit->GetWideText().size()));
        edit->SetSelLength(0);
    }
}

// The flag belongs to the grid and is cleared only once the caret has been placed. If the pointer
// is outside the control, it stays set.
void PlaceCaretAtPointer(bool& placeCaretAtClick, TTextEditControl* control)
{
    if (!placeCaretAtClick)
        return;
    TPoint screen;
    GetCursorPos(&screen);
    const TPoint client = control->ScreenToClient(screen);
    if (!PtInRect(control->GetClientRect(), client))
        return;
    // The low word of the answer is the character index, the high word the line.
    const LRESULT at = control->Perform(EM_CHARFROMPOS, 0, MakeLParam(client.X, client.Y));
    control->SetSelStart(LoWord(static_cast<DWORD>(at)));
    control->SetSelLength(0);
    placeCaretAtClick = false;
}

bool ExitClosesEdit(TVedIvuzedOvuv* grid)
{
    if (!grid)
        return false;
    TWinControl* focused = FindControl(GetFocus());
    // False only while the grid itself has the focus and the left button is down, as the grid
    // handles that click itself. GetKeyState is negative for a pressed key. A focus outside the
    // program's controls yields null and so closes the edit.
    return focused != grid || GetKeyState(VK_LBUTTON) >= 0;
}

// The leaving-key frame of the validating 8-bit controls. Returns true when the key was used (the
// control stays open on a refusal or closed through the grid).
bool LeaveWithValidation(TVedIvuzedOvuv* grid, TWinControl* control, Word& key, TShiftState shift,
                         const std::function<AnsiString()>& getText,
                         const std::function<void(const AnsiString&)>& setText,
                         const std::function<void()>& restore, bool validates)
{
    // The check runs only for these keys and only if the control was changed. Escape is not among
    // them, so abandoning an edit never validates it. The grid must not be null.
    if (validates && (key == VK_TAB || key == VK_RETURN || key == VK_UP || key == VK_DOWN) &&
        grid->EditControlChanged()) {
        grid->SetCurrentCell(getText());
        if (!grid->ValidateCell(getText())) {
            setText(grid->GetCurrentCell());
            CaretToEnd(control);
            control->Invalidate();
            key = 0;
            return true;
        }
        // The cell is read back because the validation may have replaced the value.
        setText(grid->GetCurrentCell());
    }
    if (key == VK_ESCAPE)
        restore();
    // The grid needs the original key to choose its move, so it is cleared only afterwards. Any
    // key passed in is used up, so callers must hand over leaving keys only.
    grid->DoneInplaceEdit(key, shift);
    key = 0;
    return true;
}

}  // namespace GridEditorsInternal
