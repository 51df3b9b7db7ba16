// The string grid's edit controls: check box, spin edit, date and time picker, edits with a button
// and a unit, and the button.
#include "grid/core/GridEditors.h"
#include "grid/core/GridEditorsInternal.h"
#include "grid/core/Rudiviz.h"
#include "grid/support/Gxutil.h"

#include "framework/controls/Clipbrd.h"
#include "framework/core/TextCodec.h"

#include <algorithm>
#include <cstdint>

using namespace GridEditorsInternal;

namespace {

bool CtrlHeld(TShiftState shift) { return shift.Contains(ssCtrl); }

}  // namespace

// ---- check box ----

TGridCheckBox::TGridCheckBox(TComponent* owner) : TCheckBox(owner), FGrid(GridOf(owner)) {}

void TGridCheckBox::WMGetDlgCode(TMessage& message)
{
    TCheckBox::WMGetDlgCode(message);
    // The flags are added to the base's answer. Without them a dialog could use the arrows, Enter
    // and Escape for its own navigation, and KeyDown would not see them.
    message.Result |= DLGC_WANTARROWS | DLGC_WANTALLKEYS;
}

// Space toggles in place. The keys listed in the switch close the editor, and of these only Enter,
// Up and Down also move the grid on. Tab is not among them and goes to the base.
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
        // The caption goes back to the cell's text before HideInplaceEdit runs, so the editor
        // closes with the old text.
        if (key == VK_ESCAPE)
            SetCaption(FGrid->GetCurrentCell());
        // A copy is needed because key is cleared at once, while the choice of where to go next is
        // made only after closing.
        const Word leaving = key;
        key = 0;
        // The editor closes and the grid takes the focus before the cell moves, so the move starts
        // from a grid that is no longer editing.
        FGrid->HideInplaceEdit();
        if (FGrid->CanFocus())
            FGrid->SetFocus();
        if (leaving == VK_RETURN) {
            FGrid->AdvanceEdit(FGrid->GetCol(), FGrid->GetRow(), false, true, true, false);
        } else if (leaving == VK_UP || leaving == VK_DOWN) {
            // The grid's KeyDown takes the key by reference, so it gets a variable of its own and
            // the caller's key stays 0.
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
    // The press is the click here: the release that follows has nothing left to toggle.
    if (button == mbLeft) {
        Toggle();
        FPressed = false;
    }
    TCheckBox::MouseDown(button, shift, x, y);
}

void TGridCheckBox::DoExit()
{
    // Losing the focus closes the check box without asking ExitClosesEdit, which the spin edit and
    // the picker do ask.
    if (FGrid)
        FGrid->HideInplaceEdit();
    TCheckBox::DoExit();
}

// ---- spin edit ----

TGridSpin::TGridSpin(TComponent* owner) : TSgSpinEdit(owner), FGrid(GridOf(owner))
{
    // Starting range for a new spin edit: 0 to 100 in steps of 1, so Page Up at 100 would give 101
    // and is refused in KeyDown.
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
    // Tab and Enter act as keys in KeyDown. Their characters are dropped here because a
    // single-line edit would beep at them.
    if (message.CharCode() == 9 || message.CharCode() == 13) {
        message.Message.Result = 0;
        message.SetCharCode(0);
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

// Reads the value at the moment of the call, so it must run after the step for the handler to get
// the new number.
void TGridSpin::FireSpin(bool up)
{
    if (FGrid && FGrid->OnSpinClick)
        FGrid->OnSpinClick(FGrid, FGrid->GetCol(), FGrid->GetRow(), GetValue(), up);
}

// Works in order: step the value, report the step, then either leave the cell or swallow the key.
// What is left goes to the base, including the paging keys of a date or time spin.
void TGridSpin::KeyDown(Word& key, TShiftState shift)
{
    const TSgSpinType type = GetSpinType();
    if (type == sptNormal || type == sptFloat) {
        switch (key) {
        // The integer steps are weighed in 64 bits, so a step past the end of the int range is no step.
        case VK_PRIOR:
            // A step that would pass the maximum is dropped, not cut short: at 95 with a step of
            // 10 and a maximum of 100 the value stays 95. At 2147483640 the same step gives
            // 2147483650 in 64 bits, above any int maximum, where int arithmetic would overflow.
            if (type == sptNormal && std::int64_t{GetValue()} + GetIncrement() <= GetMaxValue())
                SetValue(GetValue() + GetIncrement());
            if (type == sptFloat && GetFloatValue() + GetIncrementFloat() <= GetMaxFloatValue())
                SetFloatValue(GetFloatValue() + GetIncrementFloat());
            break;
        case VK_NEXT:
            // The mirror case: 5 minus a step of 10 is -5, below a minimum of 0, so the value
            // stays 5.
            if (type == sptNormal && std::int64_t{GetValue()} - GetIncrement() >= GetMinValue())
                SetValue(GetValue() - GetIncrement());
            if (type == sptFloat && GetFloatValue() - GetIncrementFloat() >= GetMinFloatValue())
                SetFloatValue(GetFloatValue() - GetIncrementFloat());
            break;
        // End goes to the minimum and Home to the maximum, in line with Page Down lowering and
        // Page Up raising the value.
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
    // Comes after the switch so that the handler sees the stepped value.
    if (key == VK_PRIOR || key == VK_HOME)
        FireSpin(true);
    if (key == VK_NEXT || key == VK_END)
        FireSpin(false);
    if (FGrid && (key == VK_TAB || key == VK_RETURN || key == VK_ESCAPE || key == VK_UP || key == VK_DOWN)) {
        // Noted before LeaveWithValidation, which takes key by reference and may change it.
        const bool escape = key == VK_ESCAPE;
        // Saved before the edit closes, because the Escape branch below needs the text as it was
        // found.
        const AnsiString found = FGrid->FEditCache;
        LeaveWithValidation(
            FGrid, this, key, shift, [this] { return GetText(); }, [this](const AnsiString& t) { SetText(t); },
            [this] {
                // The old text comes back first; setting the value read from it then brings the
                // spin to a number of its own type again.
                SetText(FGrid->FEditCache);
                if (GetSpinType() == sptNormal)
                    SetValue(GetValue());
                else if (GetSpinType() == sptFloat)
                    SetFloatValue(GetFloatValue());
            },
            true);
        // Closing writes back the spin's value read from the text the edit found; Escape then puts back that
        // text, which may be no number or date at all (the spin showed a value of its own for it).
        if (escape) {
            FGrid->FEditCache = found;
            FGrid->RestoreCache();
        }
        return;
    }
    // For integer and float spins the step is already done, so the base must not act on the same
    // key again.
    if (key == VK_PRIOR || key == VK_NEXT || key == VK_HOME || key == VK_END) {
        if (type == sptNormal || type == sptFloat) {
            key = 0;
            return;
        }
    }
    TSgSpinEdit::KeyDown(key, shift);
}

// The base changes the value first, so the handler is given the new one. Float, date and time
// spins have events of their own carrying their own value type; the integer spin shares FireSpin
// with the keyboard.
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

// Same order as UpClick: the base steps down first, then the event for the spin's type goes out
// with false for the direction.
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
    // The visibility test keeps quiet while the grid fills a hidden spin edit.
    if (FGrid && FGrid->OnEditChange && GetVisible())
        FGrid->OnEditChange(FGrid, FGrid->GetCol(), FGrid->GetRow(), GetText());
}

void TGridSpin::DoExit()
{
    // The grid closes the edit before the base handles the exit.
    if (ExitClosesEdit(FGrid))
        FGrid->HideInplaceEdit();
    TSgSpinEdit::DoExit();
}

// ---- date and time picker ----

TGridDatePicker::TGridDatePicker(TComponent* owner) : TDateTimePicker(owner), FGrid(GridOf(owner))
{
    // The picker tells only what the user changes; the grid filling it in place says nothing.
    OnChange = [this](TObject*) {
        // FGrid and its handler are looked up at the time of the change, so a handler assigned to
        // the grid later still works. Assigning another OnChange to the picker would cut this
        // link.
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
    // The arrow keys are missing on purpose of use: the picker needs them to move between its
    // fields and change them. They go to the base, as Home does.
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
        // A cell text that does not parse falls back to the present moment: with "abc" in a date
        // cell TryStrToDate fails and the picker is set to today.
        TDateTime value = 0;
        const AnsiString cell = FGrid->GetCurrentCell();
        if (GetKind() == dtkTime)
            SetTime(TryStrToTime(cell, value) ? value : Now());
        else
            SetDate(TryStrToDate(cell, value) ? value : Now());
    }
    // Closing takes the value from the picker, so on Escape the picker has to be reset before this
    // call.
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
    // The base paints first, then two one-pixel frames in the window colour cover its edge. For a
    // client area of 100 by 20 they run from (0, 0) to (100, 20) and from (1, 1) to (99, 19).
    for (int inset : {0, 1})
        canvas->FrameRect({client.Left + inset, client.Top + inset, client.Right - inset, client.Bottom - inset});
}

void TGridDatePicker::DoExit()
{
    if (ExitClosesEdit(FGrid))
        FGrid->HideInplaceEdit();
    TDateTimePicker::DoExit();
}

// ---- edit with button ----

TGridEditBtn::TGridEditBtn(TComponent* owner) : TSgEditBtn(owner), FGrid(GridOf(owner))
{
    SetButtonCaption(u"...");
    // Connects the button to ExtClick; assigning another OnClickBtn would replace that connection.
    OnClickBtn = [this](TObject* sender) { ExtClick(sender); };
}

void TGridEditBtn::ExtClick(TObject*)
{
    if (!FGrid)
        return;
    // EllipsClick gets the present text and fills in result, which then replaces the text. It is
    // selected as a whole, so typing overwrites it.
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

// Characters pass through a filter before the edit sees them. Enter is dropped because KeyDown
// handles it, and the numeric and float editors refuse what does not fit at the caret.
void TGridEditBtn::WMChar(TWMKey& message)
{
    const WideChar ch = static_cast<WideChar>(message.CharCode());
    if (ch == 13) {
        message.Message.Result = 0;
        message.SetCharCode(0);
        return;
    }
    if (FGrid) {
        bool beep = false;
        // The filter is given the text and the caret position as well as the character, so it can
        // judge by place. A refused character is set to 0 and never reaches the base.
        if (FGrid->FCurrentEditor == edNumericEditBtn && !GridNumericCharAllowed(ch, GetText(), GetSelStart(), beep)) {
            MessageBeep(0);
            message.SetCharCode(0);
            return;
        }
        if (FGrid->FCurrentEditor == edFloatEditBtn &&
            !GridFloatCharAllowed(ch, GetText(), GetSelStart(), GetSelText(), beep)) {
            // Here the filter itself decides whether a refusal is heard, while the numeric editor
            // beeps at every refusal.
            if (beep)
                MessageBeep(0);
            message.SetCharCode(0);
            return;
        }
    }
    TSgEditBtn::WMChar(message);
}

void TGridEditBtn::KeyDown(Word& key, TShiftState shift)
{
    // With Ctrl held, these keys stay with the edit and do not leave the cell.
    const bool leaving = (key == VK_TAB || key == VK_RETURN || key == VK_ESCAPE || key == VK_PRIOR ||
                          key == VK_NEXT || key == VK_UP || key == VK_DOWN) &&
                         !CtrlHeld(shift);
    if (!FGrid || !leaving) {
        TSgEditBtn::KeyDown(key, shift);
        return;
    }
    // The base's KeyDown is skipped on this path, so the handler is called from here.
    if (OnKeyDown)
        OnKeyDown(this, key, shift);
    // The callbacks let the shared leaving code read the text, write it and put the cell's text
    // back without knowing which control it serves.
    LeaveWithValidation(
        FGrid, this, key, shift, [this] { return GetText(); }, [this](const AnsiString& t) { SetText(t); },
        [this] { SetText(FGrid->GetCurrentCell()); }, true);
}

void TGridEditBtn::KeyUp(Word& key, TShiftState shift)
{
    // Enter was dealt with when it was pressed, so its release is not passed to the base.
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
    // Closing comes before the base's exit handling, as in the spin edit.
    if (ExitClosesEdit(FGrid))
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
        message.SetCharCode(0);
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
            // The text written back already contains the unit. With "12" and "kg" the cell holds
            // "12kg"; clearing the unit first keeps the old "kg" from being joined to it a second
            // time.
            SetUnitID("");
            SetText(t);
        },
        [this] {
            // The cell's text also holds number and unit together, so the unit is cleared here too
            // before it is put back.
            SetUnitID("");
            SetText(FGrid->GetCurrentCell());
        },
        true);
}

void TGridUnitEditBtn::DoExit()
{
    if (ExitClosesEdit(FGrid))
        FGrid->HideInplaceEdit();
    TSgUnitEditBtn::DoExit();
}

// ---- button ----

TGridButton::TGridButton(TComponent* owner) : TButton(owner), FGrid(GridOf(owner)) {}

void TGridButton::WMGetDlgCode(TMessage& message)
{
    TButton::WMGetDlgCode(message);
    // As for the check box, this brings the arrows and Escape to KeyDown instead of to the dialog.
    message.Result |= DLGC_WANTARROWS | DLGC_WANTALLKEYS;
}

// Puts the button away without writing anything to the cell. KeyDown calls it before it moves the
// grid or restores the cache.
void TGridButton::Close()
{
    SetVisible(false);
    SetEnabled(false);
    if (!FGrid)
        return;
    // Cleared before the grid takes the focus, so code that runs on the focus change already finds
    // no editor showing.
    FGrid->FEditorShowing = false;
    // CanFocus is asked first because SetFocus raises an error on a window that cannot take the
    // focus.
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
        // Copied before key is cleared; the grid gets the arrow only after the button is closed
        // and moves on from the same cell.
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
        // Runs after Close, once the editor is out of the way. Enter and Tab have no branch here
        // and go to the base.
        FGrid->RestoreCache();
        return;
    }
    TButton::KeyDown(key, shift);
}

void TGridButton::KeyUp(Word& key, TShiftState shift)
{
    // Space works on release, like a click: EllipsClick takes the caption as the cell's text and
    // its result becomes the new caption.
    if (key == VK_SPACE && FGrid) {
        AnsiString result;
        FGrid->EllipsClick(GetCaption(), result);
        SetCaption(result);
        // The handler may have opened a window of its own, so the focus is brought back to the
        // button where that is possible.
        if (CanFocus())
            SetFocus();
        Invalidate();
    }
    TButton::KeyUp(key, shift);
}

void TGridButton::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    // The mouse takes the same path as Space. The caption is replaced before the base handles the
    // release.
    if (button == mbLeft && FGrid) {
        AnsiString result;
        FGrid->EllipsClick(GetCaption(), result);
        SetCaption(result);
    }
    TButton::MouseUp(button, shift, x, y);
}

void TGridButton::DoExit()
{
    // As with the check box, losing the focus closes the button without asking ExitClosesEdit.
    if (FGrid)
        FGrid->HideInplaceEdit();
    TButton::DoExit();
}
