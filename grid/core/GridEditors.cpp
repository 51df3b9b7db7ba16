// The string grid's editors and their key protocol with the grid. A leaving key writes the value into the
// current cell and validates it; a refused value stays in the editor with the cell's text, a valid one
// closes the editor and moves on (arrows and Tab move the current cell, Enter advances).
#include "grid/core/GridEditors.h"
#include "grid/core/Rudiviz.h"
#include "grid/support/Gxutil.h"

#include "framework/controls/Clipbrd.h"
#include "framework/core/TextCodec.h"

#include <algorithm>

namespace {

bool CtrlHeld(TShiftState shift) { return shift.Contains(ssCtrl); }

// The grid of an editor: its owner.
TVedIvuzedOvuv* GridOf(TComponent* owner) { return dynamic_cast<TVedIvuzedOvuv*>(owner); }

AnsiString Upper(const AnsiString& s, bool caseSensitive) { return caseSensitive ? s : UpperCase(s); }

// The first item that starts with prefix; -1 when none.
int FindLookup(TStrings* items, const AnsiString& prefix, bool caseSensitive)
{
    if (!items)
        return -1;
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
    return text.substr(0, typed) + item.substr(std::min(typed, item.size()), 255);
}

}  // namespace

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

bool GridFloatCharAllowed(WideChar ch, const AnsiString& text, int selStart, const AnsiString& selText, bool& beep)
{
    beep = false;
    const char decimal = GetFormatSettings().DecimalSeparator;
    const char thousand = GetFormatSettings().ThousandSeparator;
    const bool candidate = ch == 8 || ch == 9 || ch == 13 || ch == 27 || ch == ',' || ch == '-' || ch == '.' ||
                           (ch >= '0' && ch <= '9');
    if (!candidate)
        return false;
    if (ch == static_cast<unsigned char>(decimal) && text.find(decimal) != AnsiString::npos &&
        selText.find(decimal) == AnsiString::npos)
        return false;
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

void TGxInplaceEdit::CreateParams(TCreateParams& params)
{
    TInplaceEdit::CreateParams(params);
    TVedIvuzedOvuv* grid = FOwnerGrid;
    FWordWrap = grid->GetWordWrap();
    params.Style |= ES_MULTILINE | ES_WANTRETURN;
    if (FVAlign)
        params.Style |= ES_RIGHT;
    if (grid->FCurrentEditor == edPassword) {
        params.Style |= ES_PASSWORD;
        params.Style &= ~ES_MULTILINE;
    }
    if (FWordWrap)
        params.Style &= ~ES_AUTOHSCROLL;
    if (!grid->FNavigation->AllowCtrlEnter)
        params.Style &= ~ES_MULTILINE;
    FLookupKey = true;
}

void TGxInplaceEdit::SetVAlign(bool value)
{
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
    SetPasswordChar(grid->FCurrentEditor == edPassword ? WideChar(static_cast<unsigned char>(grid->FPasswordMaskChar))
                                                       : WideChar(0));
    TInplaceEdit::UpdateContents();
    FLengthLimit = grid->GetEditLimit();
    TGridDrawState state;
    TColor colorTo = clNone;
    TAlignment hAlign = taLeftJustify;
    TVAlignment vAlign = vtaTop;
    bool wordWrap = false;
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
        SetSelStart(static_cast<int>(GetWideText().size()));
        SetSelLength(0);
    }
    Invalidate();
}

void TGxInplaceEdit::WMChar(TWMKey& message)
{
    TVedIvuzedOvuv* grid = FOwnerGrid;
    WideChar ch = static_cast<WideChar>(message.CharCode());
    // The keypad's decimal key types the decimal separator.
    if (ch == '.' && grid->FExcelStyleDecimalSeparator && (message.KeyData() & (1 << 22))) {
        ch = static_cast<unsigned char>(GetFormatSettings().DecimalSeparator);
        message.SetCharCode(ch);
    }
    if (FLengthLimit > 0 && static_cast<int>(GetWideText().size()) >= FLengthLimit && GetSelLength() == 0 && ch != 8 &&
        ch != 13 && ch != 27)
        return;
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
    if (editor == edMixedCase && ch >= 32) {
        const int caret = GetSelStart();
        SetText(ShiftCase(GetText()));
        SetSelStart(caret);
        SetSelLength(0);
    }
}

void TGxInplaceEdit::WMKeyDown(TWMKey& message)
{
    TVedIvuzedOvuv* grid = FOwnerGrid;
    const Word key = message.CharCode();
    const TShiftState shift = GetShiftState();
    switch (key) {
    case VK_ESCAPE:
        SetText(grid->FEditCache);
        grid->HideInplaceEdit();
        break;
    case VK_TAB:
        if (!grid->GetOptions().Contains(goTabs))
            break;
        if (!grid->ValidateCell(GetText()))
            ResetAfterRefusal(grid->GetCurrentCell());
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
        grid->FInValidation = true;
        grid->SetCurrentCell(GetText());
        grid->FInValidation = false;
        const AnsiString previous = grid->FValidateText;
        if (!grid->ValidateCell(GetText())) {
            ResetAfterRefusal(previous);
            grid->FValidateText = previous;
            message.SetCharCode(0);
            return;
        }
        SetText(grid->FValidatedText);
        break;
    }
    case VK_RETURN:
        if (grid->FNavigation->LineFeedOnEnter) {
            // Enter breaks the line: as the character that follows, or here for Ctrl+Enter.
            if (shift.Contains(ssCtrl)) {
                message.SetCharCode(0);
                Perform(WM_CHAR, 13, 0);
            }
            return;
        }
        if (shift.Contains(ssCtrl))
            break;
        {
            const AnsiString previous = grid->FValidateText;
            if (!grid->ValidateCell(GetText())) {
                ResetAfterRefusal(previous);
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
        if (!shift.Contains(ssCtrl) && !shift.Contains(ssShift))
            SetSelStart(0);
        break;
    case VK_END:
        if (!shift.Contains(ssCtrl) && !shift.Contains(ssShift))
            SetSelStart(static_cast<int>(GetWideText().size()));
        break;
    default: break;
    }
    if (GetEditorMode())
        TInplaceEdit::WMKeyDown(message);
}

bool TGxInplaceEdit::GetEditorMode() const { return FOwnerGrid->GetEditorMode() && GetVisible(); }

void TGxInplaceEdit::KeyDown(Word& key, TShiftState shift)
{
    TVedIvuzedOvuv* grid = FOwnerGrid;
    if (key == VK_BACK || key == VK_DELETE)
        FLookupKey = false;
    else if (key != VK_RETURN && key != VK_LEFT && key != VK_RIGHT && key != VK_UP && key != VK_DOWN)
        FLookupKey = true;
    if (key == VK_RETURN && !grid->FNavigation->AllowCtrlEnter)
        grid->FEditPending = false;
    if (key == VK_RETURN && (shift.Contains(ssCtrl) || shift.Contains(ssShift)) &&
        grid->GetSizeWhileTyping()->Height && grid->GetMultilinecells())
        GrowRow(LinesInText(GetText() + "\r\n ", true));
    const bool nothingSelected = GetSelLength() == 0;
    const int length = static_cast<int>(GetWideText().size());
    if (grid->FNavigation->CursorWalkEditor && nothingSelected && !shift.Contains(ssShift) &&
        ((key == VK_LEFT && GetSelStart() == 0) || (key == VK_RIGHT && GetSelStart() == length))) {
        const bool forward = key == VK_RIGHT;
        const int next = grid->GetCol() + (forward ? 1 : -1);
        const bool inside = forward ? grid->GetCol() < grid->GetColCount() - grid->GetFixedRightCols() - 1
                                    : grid->GetCol() > grid->GetFixedCols();
        if (inside) {
            const TPoint neighbour = grid->StoreBase(next, grid->GetRow());
            if (grid->HasStaticEdit(neighbour.X, neighbour.Y)) {
                if (grid->ValidateCell(GetText())) {
                    grid->HideInplaceEdit();
                    grid->SetCol(next);
                }
                key = 0;
                return;
            }
        }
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
    if (key == 13 && !grid->FNavigation->LineFeedOnEnter && !grid->ValidateCell(GetText())) {
        SetText(grid->GetCurrentCell());
        key = 0;
        return;
    }
    TInplaceEdit::KeyPress(key);
    // A mask filled to its end moves on by itself.
    const AnsiString text = GetText();
    if (grid->FNavigation->AdvanceAuto && key >= 32 && !GetEditMask().empty() &&
        text.find(' ') == AnsiString::npos && GetSelStart() >= static_cast<int>(GetWideText().size())) {
        WideChar enter = 13;
        grid->KeyPress(enter);
    }
}

void TGxInplaceEdit::KeyUp(Word& key, TShiftState shift)
{
    TVedIvuzedOvuv* grid = FOwnerGrid;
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
    grid->SetCellSelectMode(!text.empty() && text[0] == '=');
}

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
    if (grid->OnEditChange && !grid->FEditorLoading)
        grid->OnEditChange(grid, grid->GetCol(), grid->GetRow(), GetText());
}

void TGxInplaceEdit::WMSetFocus(TWMSetFocus& message)
{
    TInplaceEdit::WMSetFocus(message);
    if (!FOwnerGrid->FNavigation->EditSelectAll) {
        SetSelStart(static_cast<int>(GetWideText().size()));
        SetSelLength(0);
    }
}

void TGxInplaceEdit::WMKillFocus(TWMKillFocus& message)
{
    TVedIvuzedOvuv* grid = FOwnerGrid;
    grid->FFirstEditKey = 0;
    if (grid->GetLookupHistory() && grid->GetLookupItems() && !GetText().empty() &&
        grid->GetLookupItems()->IndexOf(GetText()) == -1)
        grid->GetLookupItems()->Add(GetText());
    TInplaceEdit::WMKillFocus(message);
    // Focus that leaves the grid altogether ends the edit here; a move inside the grid validates in
    // the grid's SelectCell.
    const HWND target = message.FocusedWnd();
    const bool toGrid = grid->HandleAllocated() && target == grid->GetHandle();
    if (!toGrid && grid->FEditorShowing && grid->GetEditorMode()) {
        grid->ValidateCell(GetText());
        grid->HideInplaceEdit();
        grid->FEditPending = false;
        grid->FEditorShowing = false;
    }
    grid->DoneEditing();
}

void TGxInplaceEdit::PasteText()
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
    const AnsiString combined = text.substr(0, start) + pasted + text.substr(std::min(text.size(), start + length));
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
    if (message.Msg == WM_PASTE) {
        PasteText();
        return;
    }
    TInplaceEdit::Dispatch(message);
}

// ---- shared protocol of the edit controls ----

namespace {

// Enter is always wanted, Tab while the grid tabs between cells.
void WantEnterAndTab(TMessage& message, TVedIvuzedOvuv* grid)
{
    message.Result |= DLGC_WANTARROWS | DLGC_WANTCHARS | DLGC_WANTALLKEYS;
    if (grid && grid->GetOptions().Contains(goTabs))
        message.Result |= DLGC_WANTTAB;
}

}  // namespace

// The leaving-key frame of the validating 8-bit controls. Returns true when the key was used (the
// control stays open on a refusal or closed through the grid).
static bool LeaveWithValidation(TVedIvuzedOvuv* grid, TWinControl* control, Word& key, TShiftState shift,
                                const std::function<AnsiString()>& getText,
                                const std::function<void(const AnsiString&)>& setText,
                                const std::function<void()>& restore, bool validates)
{
    if (validates && (key == VK_TAB || key == VK_RETURN || key == VK_UP || key == VK_DOWN)) {
        grid->SetCurrentCell(getText());
        if (!grid->ValidateCell(getText())) {
            setText(grid->GetCurrentCell());
            control->Invalidate();
            key = 0;
            return true;
        }
        setText(grid->GetCurrentCell());
    }
    if (key == VK_ESCAPE)
        restore();
    grid->DoneInplaceEdit(key, shift);
    key = 0;
    return true;
}

// ---- check box ----

TGridCheckBox::TGridCheckBox(TComponent* owner) : TCheckBox(owner), FGrid(GridOf(owner)) {}

void TGridCheckBox::WMGetDlgCode(TMessage& message)
{
    TCheckBox::WMGetDlgCode(message);
    message.Result |= DLGC_WANTARROWS | DLGC_WANTALLKEYS;
}

void TGridCheckBox::KeyDown(Word& key, TShiftState shift)
{
    if (key == VK_SPACE) {
        Toggle();
        key = 0;
        return;
    }
    switch (key) {
    case VK_RETURN:
    case VK_ESCAPE:
    case VK_PRIOR:
    case VK_NEXT:
    case VK_END:
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN: {
        if (!FGrid)
            break;
        if (key == VK_ESCAPE)
            SetCaption(FGrid->GetCurrentCell());
        const Word leaving = key;
        key = 0;
        FGrid->HideInplaceEdit();
        if (FGrid->CanFocus())
            FGrid->SetFocus();
        if (leaving == VK_RETURN) {
            FGrid->AdvanceEdit(FGrid->GetCol(), FGrid->GetRow(), false, true, true, false);
        } else if (leaving == VK_UP || leaving == VK_DOWN) {
            Word gridKey = leaving;
            FGrid->KeyDown(gridKey, shift);
        }
        return;
    }
    default: break;
    }
    TCheckBox::KeyDown(key, shift);
}

void TGridCheckBox::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    if (button == mbLeft)
        Toggle();
    TCheckBox::MouseDown(button, shift, x, y);
}

void TGridCheckBox::DoExit()
{
    if (FGrid)
        FGrid->HideInplaceEdit();
    TCheckBox::DoExit();
}

// ---- spin edit ----

TGridSpin::TGridSpin(TComponent* owner) : TSgSpinEdit(owner), FGrid(GridOf(owner))
{
    SetMaxValue(100);
    SetMinValue(0);
    SetIncrement(1);
}

void TGridSpin::WMGetDlgCode(TMessage& message)
{
    TSgSpinEdit::WMGetDlgCode(message);
    WantEnterAndTab(message, FGrid);
}

void TGridSpin::WMChar(TWMKey& message)
{
    if (message.CharCode() == 9 || message.CharCode() == 13) {
        message.Message.Result = 0;
        return;
    }
    TSgSpinEdit::WMChar(message);
}

void TGridSpin::KeyPress(WideChar& key)
{
    if (key == 13) {
        key = 0;
        return;
    }
    TSgSpinEdit::KeyPress(key);
}

void TGridSpin::FireSpin(bool up)
{
    if (FGrid && FGrid->OnSpinClick)
        FGrid->OnSpinClick(FGrid, FGrid->GetCol(), FGrid->GetRow(), GetValue(), up);
}

void TGridSpin::KeyDown(Word& key, TShiftState shift)
{
    const TSgSpinType type = GetSpinType();
    if (type == sptNormal || type == sptFloat) {
        switch (key) {
        case VK_PRIOR:
            if (type == sptNormal && GetValue() + GetIncrement() <= GetMaxValue())
                SetValue(GetValue() + GetIncrement());
            if (type == sptFloat && GetFloatValue() + GetIncrementFloat() <= GetMaxFloatValue())
                SetFloatValue(GetFloatValue() + GetIncrementFloat());
            break;
        case VK_NEXT:
            if (type == sptNormal && GetValue() - GetIncrement() >= GetMinValue())
                SetValue(GetValue() - GetIncrement());
            if (type == sptFloat && GetFloatValue() - GetIncrementFloat() >= GetMinFloatValue())
                SetFloatValue(GetFloatValue() - GetIncrementFloat());
            break;
        case VK_END:
            if (type == sptNormal)
                SetValue(GetMinValue());
            else
                SetFloatValue(GetMinFloatValue());
            break;
        case VK_HOME:
            if (type == sptNormal)
                SetValue(GetMaxValue());
            else
                SetFloatValue(GetMaxFloatValue());
            break;
        default: break;
        }
    }
    if (key == VK_PRIOR || key == VK_HOME)
        FireSpin(true);
    if (key == VK_NEXT || key == VK_END)
        FireSpin(false);
    if (FGrid && (key == VK_TAB || key == VK_RETURN || key == VK_ESCAPE || key == VK_UP || key == VK_DOWN)) {
        LeaveWithValidation(
            FGrid, this, key, shift, [this] { return GetText(); }, [this](const AnsiString& t) { SetText(t); },
            [this] {
                SetText(FGrid->FEditCache);
                if (GetSpinType() == sptNormal)
                    SetValue(GetValue());
                else if (GetSpinType() == sptFloat)
                    SetFloatValue(GetFloatValue());
            },
            true);
        return;
    }
    if (key == VK_PRIOR || key == VK_NEXT || key == VK_HOME || key == VK_END) {
        if (type == sptNormal || type == sptFloat) {
            key = 0;
            return;
        }
    }
    TSgSpinEdit::KeyDown(key, shift);
}

void TGridSpin::UpClick(TObject* sender)
{
    TSgSpinEdit::UpClick(sender);
    if (!FGrid)
        return;
    const int col = FGrid->GetCol(), row = FGrid->GetRow();
    switch (GetSpinType()) {
    case sptNormal: FireSpin(true); break;
    case sptFloat:
        if (FGrid->OnFloatSpinClick)
            FGrid->OnFloatSpinClick(FGrid, col, row, GetFloatValue(), true);
        break;
    case sptDate:
        if (FGrid->OnDateSpinClick)
            FGrid->OnDateSpinClick(FGrid, col, row, GetDateValue(), true);
        break;
    case sptTime:
        if (FGrid->OnTimeSpinClick)
            FGrid->OnTimeSpinClick(FGrid, col, row, GetTimeValue(), true);
        break;
    }
}

void TGridSpin::DownClick(TObject* sender)
{
    TSgSpinEdit::DownClick(sender);
    if (!FGrid)
        return;
    const int col = FGrid->GetCol(), row = FGrid->GetRow();
    switch (GetSpinType()) {
    case sptNormal: FireSpin(false); break;
    case sptFloat:
        if (FGrid->OnFloatSpinClick)
            FGrid->OnFloatSpinClick(FGrid, col, row, GetFloatValue(), false);
        break;
    case sptDate:
        if (FGrid->OnDateSpinClick)
            FGrid->OnDateSpinClick(FGrid, col, row, GetDateValue(), false);
        break;
    case sptTime:
        if (FGrid->OnTimeSpinClick)
            FGrid->OnTimeSpinClick(FGrid, col, row, GetTimeValue(), false);
        break;
    }
}

void TGridSpin::Change()
{
    TSgSpinEdit::Change();
    if (FGrid && FGrid->OnEditChange && GetVisible())
        FGrid->OnEditChange(FGrid, FGrid->GetCol(), FGrid->GetRow(), GetText());
}

void TGridSpin::DoExit()
{
    if (FGrid)
        FGrid->HideInplaceEdit();
    TSgSpinEdit::DoExit();
}

// ---- Unicode edit, memo and edit with button ----

namespace {

// The wide leaving frame: the text written first (unless writeFirst is off), validated as wide text.
void LeaveWide(TVedIvuzedOvuv* grid, TWinControl* control, Word& key, TShiftState shift, bool validates,
               bool writeFirst)
{
    const int realCol = grid->RealColIndex(grid->GetCol()), row = grid->GetRow();
    if (validates && (key == VK_TAB || key == VK_RETURN || key == VK_UP || key == VK_DOWN)) {
        if (writeFirst)
            grid->SetWideCells(realCol, row, control->GetWideText());
        if (!grid->ValidateCellWide(control->GetWideText())) {
            control->SetWideText(grid->GetWideCells(realCol, row));
            control->Invalidate();
            key = 0;
            return;
        }
        if (writeFirst)
            control->SetWideText(grid->GetWideCells(realCol, row));
    }
    if (key == VK_ESCAPE)
        control->SetWideText(grid->GetWideCells(realCol, row));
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
    TBase::WMGetDlgCode(message);
    WantEnterAndTab(message, FGrid);
}

template <class TBase>
void TGridWideLineEdit<TBase>::WMChar(TWMKey& message)
{
    if (message.CharCode() == 9 || message.CharCode() == 13) {
        message.Message.Result = 0;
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
    if (FGrid && (key == VK_TAB || key == VK_RETURN || key == VK_ESCAPE || key == VK_UP || key == VK_DOWN)) {
        LeaveWide(FGrid, this, key, shift, true, FButtonLeaves);
        return;
    }
    TBase::KeyDown(key, shift);
}

template <class TBase>
void TGridWideLineEdit<TBase>::WMSetFocus(TWMSetFocus& message)
{
    TBase::WMSetFocus(message);
    if (FGrid && !FGrid->GetNavigation()->EditSelectAll) {
        this->SetSelStart(static_cast<int>(this->GetWideText().size()));
        this->SetSelLength(0);
    }
}

template <class TBase>
void TGridWideLineEdit<TBase>::DoExit()
{
    if (FGrid)
        FGrid->HideInplaceEdit();
    TBase::DoExit();
}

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
    if (message.CharCode() == 9) {
        message.Message.Result = 0;
        return;
    }
    TSgUniMemo::WMChar(message);
}

void TGridUniMemo::KeyDown(Word& key, TShiftState shift)
{
    // Enter, Up and Down belong to the memo's lines.
    if (FGrid && (key == VK_TAB || key == VK_ESCAPE)) {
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
    if (FGrid)
        FGrid->HideInplaceEdit();
    TSgUniMemo::DoExit();
}

TGridUniEditBtn::TGridUniEditBtn(TComponent* owner) : TGridWideLineEdit(owner, true)
{
    SetButtonCaption(u"...");
}

// ---- combo boxes ----

namespace {

// Whether a key gives up a combo editor: a list (or an open drop-down) keeps Up and Down for its items and
// leaves sideways; an edit line keeps the sideways keys for its caret.
bool ComboKeyLeaves(Word key, bool listLike)
{
    if (key == VK_TAB || key == VK_RETURN || key == VK_ESCAPE)
        return true;
    if (listLike)
        return key == VK_LEFT || key == VK_RIGHT;
    return key == VK_PRIOR || key == VK_NEXT || key == VK_END || key == VK_UP || key == VK_DOWN;
}

}  // namespace

TGridCombo::TGridCombo(TComponent* owner) : TSGComboBox(owner), FGrid(GridOf(owner))
{
    SetButtonWidth(16);
    // The grid's own lookup completes typed text; the base's completion would complete it twice.
    SetAutoComplete(false);
}

void TGridCombo::WMGetDlgCode(TMessage& message)
{
    TSGComboBox::WMGetDlgCode(message);
    WantEnterAndTab(message, FGrid);
}

void TGridCombo::KeyDown(Word& key, TShiftState shift)
{
    FForced = false;
    FLookUp = key != VK_BACK && key != VK_DELETE;
    if (!FGrid || (key == VK_DOWN && shift.Contains(ssAlt))) {
        TSGComboBox::KeyDown(key, shift);
        return;
    }
    const bool listLike = GetStyle() == csDropDownList || GetDroppedDown();
    const bool leaving = ComboKeyLeaves(key, listLike);
    // An open list keeps Up and Down for choosing its items.
    if (!leaving) {
        TSGComboBox::KeyDown(key, shift);
        return;
    }
    if (GetDroppedDown() && key == VK_RETURN) {
        const int index = GetDropDownIndex();
        SetDroppedDown(false);
        if (index >= 0 && index != GetItemIndex())
            SetItemIndex(index);
    }
    if (key == VK_TAB || key == VK_RETURN) {
        FGrid->SetCurrentCell(GetText());
        if (!FGrid->ValidateCell(GetText())) {
            SetText(FGrid->GetCurrentCell());
            Invalidate();
            key = 0;
            return;
        }
        SetText(FGrid->GetCurrentCell());
    }
    if (key == VK_ESCAPE) {
        const AnsiString cell = FGrid->GetCurrentCell();
        SetText(cell);
        const int index = Items()->IndexOf(cell);
        if (index != -1)
            SetItemIndex(index);
    }
    if (key == VK_TAB && FGrid->GetOptions().Contains(goTabs)) {
        FGrid->DoneInplaceEdit(VK_TAB, shift);
        key = 0;
        return;
    }
    Word left = key;
    if (listLike && (key == VK_LEFT || key == VK_RIGHT)) {
        FGrid->HideInplaceEdit();
        Word gridKey = key;
        FGrid->KeyDown(gridKey, shift);
        left = 0;
    }
    FGrid->DoneInplaceEdit(left, shift);
    key = 0;
}

void TGridCombo::KeyPress(WideChar& key)
{
    const int before = GetItemIndex();
    if (key == 13 && OnReturnKey)
        OnReturnKey(this);
    if (key == 9 || key == 13)
        key = 0;
    TSGComboBox::KeyPress(key);
    if (FGrid && GetItemIndex() != before && FGrid->OnComboChange)
        FGrid->OnComboChange(this, FGrid->RealColIndex(FGrid->GetCol()), FGrid->GetRow(), GetItemIndex(), GetText());
}

void TGridCombo::KeyUp(Word& key, TShiftState shift)
{
    if (key != VK_RETURN)
        TSGComboBox::KeyUp(key, shift);
    DoLookup();
}

void TGridCombo::DoLookup()
{
    if (!FLookUp || !FGrid || !FGrid->GetLookup() || GetStyle() != csDropDown)
        return;
    const bool caseSensitive = FGrid->GetLookupCaseSensitive();
    const AnsiString text = GetText();
    const size_t typed = static_cast<size_t>(std::min<int>(GetSelStart(), static_cast<int>(text.size())));
    if (typed == 0)
        return;
    const AnsiString prefix = Upper(text.substr(0, typed), caseSensitive);
    int index = FindLookup(Items(), prefix, caseSensitive);
    AnsiString item;
    if (index != -1) {
        item = Items()->Get(index);
    } else {
        const int other = FindLookup(FGrid->GetLookupItems(), prefix, caseSensitive);
        if (other == -1)
            return;
        item = FGrid->GetLookupItems()->Get(other);
    }
    const AnsiString completed = Completed(text, typed, item);
    if (index != -1)
        SetItemIndex(index);
    SetText(completed);
    SetSelStart(static_cast<int>(typed));
    SetSelLength(static_cast<int>(completed.size() - typed));
    FItemIdx = index;
    FItemChange = true;
}

void TGridCombo::Change()
{
    TSGComboBox::Change();
    if (FGrid && FGrid->OnEditChange && GetVisible())
        FGrid->OnEditChange(FGrid, FGrid->GetCol(), FGrid->GetRow(), GetText());
}

bool TGridCombo::DoMouseWheel(TShiftState, int wheelDelta, TPoint)
{
    if (Items()->Count() == 0)
        return true;
    int index = GetItemIndex();
    // The last item stays chosen when the wheel goes on past it.
    if (wheelDelta < 0)
        index = std::min(index + 1, Items()->Count() - 1);
    else if (index > 0)
        --index;
    SetItemIndex(index);
    if (FGrid && index >= 0) {
        const int realCol = FGrid->RealColIndex(FGrid->GetCol());
        if (FGrid->OnComboChange)
            FGrid->OnComboChange(FGrid, realCol, FGrid->GetRow(), index, Items()->Get(index));
        if (FGrid->OnComboObjectChange)
            FGrid->OnComboObjectChange(FGrid, realCol, FGrid->GetRow(), index, Items()->Get(index),
                                       Items()->GetObject(index));
    }
    return true;
}

void TGridCombo::DoExit()
{
    if (FGrid && FGrid->GetLookupHistory() && !GetText().empty() && Items()->IndexOf(GetText()) == -1)
        Items()->Add(GetText());
    if (FGrid)
        FGrid->HideInplaceEdit();
    TSGComboBox::DoExit();
}

TGridUniCombo::TGridUniCombo(TComponent* owner) : TSGUniComboBox(owner), FGrid(GridOf(owner))
{
    SetButtonWidth(16);
    SetAutoComplete(false);
}

void TGridUniCombo::WMGetDlgCode(TMessage& message)
{
    TSGUniComboBox::WMGetDlgCode(message);
    WantEnterAndTab(message, FGrid);
}

void TGridUniCombo::KeyDown(Word& key, TShiftState shift)
{
    FForced = false;
    FLookUp = key != VK_BACK && key != VK_DELETE;
    if (!FGrid || (key == VK_DOWN && shift.Contains(ssAlt))) {
        TSGUniComboBox::KeyDown(key, shift);
        return;
    }
    const bool leaving = ComboKeyLeaves(key, GetStyle() == csDropDownList || GetDroppedDown());
    if (!leaving) {
        TSGUniComboBox::KeyDown(key, shift);
        return;
    }
    if (GetDroppedDown() && key == VK_RETURN) {
        const int index = GetDropDownIndex();
        SetDroppedDown(false);
        if (index >= 0)
            SetItemIndex(index);
    }
    if (key == VK_ESCAPE) {
        const WideString cell = FGrid->GetWideCells(FGrid->RealColIndex(FGrid->GetCol()), FGrid->GetRow());
        SetWideText(cell);
        const int index = GetItems()->IndexOf(cell);
        if (index != -1)
            SetItemIndex(index);
    }
    FGrid->DoneInplaceEdit(key == VK_LEFT || key == VK_RIGHT ? Word(0) : key, shift);
    key = 0;
}

void TGridUniCombo::KeyPress(WideChar& key)
{
    const int before = GetItemIndex();
    if (key == 13 && OnReturnKey)
        OnReturnKey(this);
    if (key == 9 || key == 13)
        key = 0;
    TSGUniComboBox::KeyPress(key);
    if (FGrid && GetItemIndex() != before && FGrid->OnComboChange)
        FGrid->OnComboChange(this, FGrid->RealColIndex(FGrid->GetCol()), FGrid->GetRow(), GetItemIndex(),
                             WideToAnsi(GetWideText()));
}

void TGridUniCombo::KeyUp(Word& key, TShiftState shift)
{
    if (key != VK_RETURN)
        TSGUniComboBox::KeyUp(key, shift);
    DoLookup();
}

void TGridUniCombo::DoLookup()
{
    if (!FLookUp || !FGrid || !FGrid->GetLookup() || GetStyle() != csDropDown)
        return;
    const bool caseSensitive = FGrid->GetLookupCaseSensitive();
    const WideString text = GetWideText();
    const size_t typed = static_cast<size_t>(std::min<int>(GetSelStart(), static_cast<int>(text.size())));
    if (typed == 0)
        return;
    const AnsiString prefix = Upper(WideToAnsi(text.substr(0, typed)), caseSensitive);
    for (int i = 0; i < GetItems()->GetCount(); ++i) {
        const WideString item = GetItems()->Get(i);
        const AnsiString compared = Upper(WideToAnsi(item), caseSensitive);
        if (compared.compare(0, prefix.size(), prefix) != 0 || compared.size() < prefix.size())
            continue;
        const WideString completed = text.substr(0, typed) + item.substr(std::min(typed, item.size()), 255);
        SetItemIndex(i);
        SetWideText(completed);
        SetSelStart(static_cast<int>(typed));
        SetSelLength(static_cast<int>(completed.size() - typed));
        FItemIdx = i;
        FItemChange = true;
        return;
    }
}

bool TGridUniCombo::DoMouseWheel(TShiftState, int wheelDelta, TPoint)
{
    const int count = GetItems()->GetCount();
    if (count == 0)
        return true;
    int index = GetItemIndex();
    if (wheelDelta < 0)
        index = std::min(index + 1, count - 1);
    else if (index > 0)
        --index;
    SetItemIndex(index);
    if (FGrid && index >= 0 && FGrid->OnComboChange)
        FGrid->OnComboChange(FGrid, FGrid->RealColIndex(FGrid->GetCol()), FGrid->GetRow(), index,
                             WideToAnsi(GetItems()->Get(index)));
    return true;
}

void TGridUniCombo::DoExit()
{
    if (FGrid && FGrid->GetLookupHistory() && !GetWideText().empty() && GetItems()->IndexOf(GetWideText()) == -1)
        GetItems()->Add(GetWideText());
    if (FGrid)
        FGrid->HideInplaceEdit();
    TSGUniComboBox::DoExit();
}

// ---- date and time picker ----

TGridDatePicker::TGridDatePicker(TComponent* owner) : TDateTimePicker(owner), FGrid(GridOf(owner))
{
    // The picker tells only what the user changes; the grid filling it in place says nothing.
    OnChange = [this](TObject*) {
        if (FGrid && FGrid->OnDateTimeChange)
            FGrid->OnDateTimeChange(FGrid, FGrid->GetCol(), FGrid->GetRow(), GetDateTime());
    };
}

void TGridDatePicker::WMGetDlgCode(TMessage& message)
{
    TDateTimePicker::WMGetDlgCode(message);
    WantEnterAndTab(message, FGrid);
}

void TGridDatePicker::KeyDown(Word& key, TShiftState shift)
{
    const bool leaving = key == VK_TAB || key == VK_RETURN || key == VK_ESCAPE || key == VK_PRIOR ||
                         key == VK_NEXT || key == VK_END;
    if (!FGrid || !leaving) {
        TDateTimePicker::KeyDown(key, shift);
        return;
    }
    // With the calendar open, the keys are the calendar's.
    if (GetDroppedDown()) {
        TDateTimePicker::KeyDown(key, shift);
        return;
    }
    const bool escape = key == VK_ESCAPE;
    const AnsiString found = FGrid->FEditCache;
    if (escape) {
        TDateTime value = 0;
        const AnsiString cell = FGrid->GetCurrentCell();
        if (GetKind() == dtkTime)
            SetTime(TryStrToTime(cell, value) ? value : Now());
        else
            SetDate(TryStrToDate(cell, value) ? value : Now());
    }
    FGrid->DoneInplaceEdit(key, shift);
    // Closing writes the picker's value back; Escape then puts back the text the edit found, which may be
    // no date at all (the picker showed today for it).
    if (escape) {
        FGrid->FEditCache = found;
        FGrid->RestoreCache();
    }
    key = 0;
}

void TGridDatePicker::Paint()
{
    TDateTimePicker::Paint();
    TCanvas* canvas = GetCanvas();
    const TRect client = GetClientRect();
    canvas->GetBrush()->SetStyle(bsSolid);
    canvas->GetBrush()->SetColor(clWindow);
    for (int inset : {0, 1})
        canvas->FrameRect({client.Left + inset, client.Top + inset, client.Right - inset, client.Bottom - inset});
}

void TGridDatePicker::DoExit()
{
    if (FGrid)
        FGrid->HideInplaceEdit();
    TDateTimePicker::DoExit();
}

// ---- edit with button ----

TGridEditBtn::TGridEditBtn(TComponent* owner) : TSgEditBtn(owner), FGrid(GridOf(owner))
{
    SetButtonCaption(u"...");
    OnClickBtn = [this](TObject* sender) { ExtClick(sender); };
}

void TGridEditBtn::ExtClick(TObject*)
{
    if (!FGrid)
        return;
    AnsiString result;
    FGrid->EllipsClick(GetText(), result);
    SetText(result);
    SelectAll();
    Invalidate();
}

void TGridEditBtn::WMGetDlgCode(TMessage& message)
{
    TSgEditBtn::WMGetDlgCode(message);
    WantEnterAndTab(message, FGrid);
}

void TGridEditBtn::WMChar(TWMKey& message)
{
    const WideChar ch = static_cast<WideChar>(message.CharCode());
    if (ch == 13) {
        message.Message.Result = 0;
        return;
    }
    if (FGrid) {
        bool beep = false;
        if (FGrid->FCurrentEditor == edNumericEditBtn && !GridNumericCharAllowed(ch, GetText(), GetSelStart(), beep)) {
            MessageBeep(0);
            return;
        }
        if (FGrid->FCurrentEditor == edFloatEditBtn &&
            !GridFloatCharAllowed(ch, GetText(), GetSelStart(), GetSelText(), beep)) {
            if (beep)
                MessageBeep(0);
            return;
        }
    }
    TSgEditBtn::WMChar(message);
}

void TGridEditBtn::KeyDown(Word& key, TShiftState shift)
{
    const bool leaving = (key == VK_TAB || key == VK_RETURN || key == VK_ESCAPE || key == VK_PRIOR ||
                          key == VK_NEXT || key == VK_UP || key == VK_DOWN) &&
                         !CtrlHeld(shift);
    if (!FGrid || !leaving) {
        TSgEditBtn::KeyDown(key, shift);
        return;
    }
    if (OnKeyDown)
        OnKeyDown(this, key, shift);
    LeaveWithValidation(
        FGrid, this, key, shift, [this] { return GetText(); }, [this](const AnsiString& t) { SetText(t); },
        [this] { SetText(FGrid->GetCurrentCell()); }, true);
}

void TGridEditBtn::KeyUp(Word& key, TShiftState shift)
{
    if (key != VK_RETURN)
        TSgEditBtn::KeyUp(key, shift);
}

void TGridEditBtn::Change()
{
    TSgEditBtn::Change();
    if (FGrid && FGrid->OnEditChange && GetVisible())
        FGrid->OnEditChange(FGrid, FGrid->GetCol(), FGrid->GetRow(), GetText());
}

void TGridEditBtn::DoExit()
{
    if (FGrid)
        FGrid->HideInplaceEdit();
    TSgEditBtn::DoExit();
}

TGridUnitEditBtn::TGridUnitEditBtn(TComponent* owner) : TSgUnitEditBtn(owner), FGrid(GridOf(owner))
{
    SetButtonCaption(u"...");
}

void TGridUnitEditBtn::WMGetDlgCode(TMessage& message)
{
    TSgUnitEditBtn::WMGetDlgCode(message);
    WantEnterAndTab(message, FGrid);
}

void TGridUnitEditBtn::WMChar(TWMKey& message)
{
    if (message.CharCode() == 13) {
        message.Message.Result = 0;
        return;
    }
    TSgUnitEditBtn::WMChar(message);
}

void TGridUnitEditBtn::KeyDown(Word& key, TShiftState shift)
{
    const bool leaving = key == VK_TAB || key == VK_RETURN || key == VK_ESCAPE || key == VK_PRIOR ||
                         key == VK_NEXT || key == VK_UP || key == VK_DOWN;
    if (!FGrid || !leaving) {
        TSgUnitEditBtn::KeyDown(key, shift);
        return;
    }
    // The value and its unit are written and checked together.
    LeaveWithValidation(
        FGrid, this, key, shift, [this] { return GetText() + GetUnitID(); },
        [this](const AnsiString& t) {
            SetUnitID("");
            SetText(t);
        },
        [this] {
            SetUnitID("");
            SetText(FGrid->GetCurrentCell());
        },
        true);
}

void TGridUnitEditBtn::DoExit()
{
    if (FGrid)
        FGrid->HideInplaceEdit();
    TSgUnitEditBtn::DoExit();
}

// ---- button ----

TGridButton::TGridButton(TComponent* owner) : TButton(owner), FGrid(GridOf(owner)) {}

void TGridButton::WMGetDlgCode(TMessage& message)
{
    TButton::WMGetDlgCode(message);
    message.Result |= DLGC_WANTARROWS | DLGC_WANTALLKEYS;
}

void TGridButton::Close()
{
    SetVisible(false);
    SetEnabled(false);
    if (!FGrid)
        return;
    FGrid->FEditorShowing = false;
    if (FGrid->CanFocus())
        FGrid->SetFocus();
}

void TGridButton::KeyDown(Word& key, TShiftState shift)
{
    if (!FGrid) {
        TButton::KeyDown(key, shift);
        return;
    }
    if (key == VK_LEFT || key == VK_UP || key == VK_RIGHT || key == VK_DOWN) {
        const Word arrow = key;
        key = 0;
        Close();
        Word gridKey = arrow;
        FGrid->KeyDown(gridKey, shift);
        return;
    }
    if (key == VK_ESCAPE) {
        key = 0;
        Close();
        FGrid->RestoreCache();
        return;
    }
    TButton::KeyDown(key, shift);
}

void TGridButton::KeyUp(Word& key, TShiftState shift)
{
    if (key == VK_SPACE && FGrid) {
        AnsiString result;
        FGrid->EllipsClick(GetCaption(), result);
        SetCaption(result);
        if (CanFocus())
            SetFocus();
        Invalidate();
    }
    TButton::KeyUp(key, shift);
}

void TGridButton::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    if (button == mbLeft && FGrid) {
        AnsiString result;
        FGrid->EllipsClick(GetCaption(), result);
        SetCaption(result);
    }
    TButton::MouseUp(button, shift, x, y);
}

void TGridButton::DoExit()
{
    if (FGrid)
        FGrid->HideInplaceEdit();
    TButton::DoExit();
}

// ---- rich text ----

TGxRichEdit::TGxRichEdit(TComponent* owner) : TRichEdit(owner), FGrid(GridOf(owner)) {}

void TGxRichEdit::KeyDown(Word& key, TShiftState shift)
{
    TRichEdit::KeyDown(key, shift);
    if (!FGrid || (key != VK_UP && key != VK_DOWN) || FGrid->GetWordWrap() || FGrid->GetMultilinecells())
        return;
    Word gridKey = key;
    key = 0;
    FGrid->HideInplaceEdit();
    if (FGrid->CanFocus())
        FGrid->SetFocus();
    FGrid->KeyDown(gridKey, shift);
}

void TGxRichEdit::DoExit()
{
    if (FGrid && !FGrid->FEditLinkExited && this == FGrid->FRichEditor)
        FGrid->HideInplaceEdit();
    TRichEdit::DoExit();
}

// ---- fixed-cell editor ----

TGridTransEdit::TGridTransEdit(TComponent* owner) : TCustomEdit(owner), FGrid(GridOf(owner)) { SetVisible(false); }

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
    bool valid = true;
    if (FGrid->OnCellValidate)
        FGrid->OnCellValidate(FGrid, FCol, FRow, value, valid);
    if (!valid) {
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
    TCustomEdit::DoExit();
    StopEdit();
}

// ---- markup controls ----

TControlEdit::TControlEdit(TComponent* owner) : TMaskEdit(owner), FGrid(GridOf(owner)) {}

void TControlEdit::WMGetDlgCode(TMessage& message)
{
    TMaskEdit::WMGetDlgCode(message);
    message.Result |= DLGC_WANTTAB;
}

void TControlEdit::KeyPress(WideChar& key)
{
    if (!FGrid || (key != 13 && key != 9)) {
        TMaskEdit::KeyPress(key);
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
        FGrid->AdvanceHTMLEdit(FGrid->GetCol(), FGrid->GetRow(), FGrid->FControlID);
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
        FGrid->AdvanceHTMLEdit(FGrid->GetCol(), FGrid->GetRow(), FGrid->FControlID);
    }
}
