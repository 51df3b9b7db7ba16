// The string grid's edit controls over a cell: each is recreated, placed inside the cell (the whole block of
// a merged cell), coloured like the cell, filled from it and focused; when it closes its value goes back
// into the cell. Also the grid's operations on the combo editor's items and on rich-text cells.
#include "grid/core/GridEditLink.h"
#include "grid/core/GridSizeLimits.h"
#include "grid/core/Rudiviz.h"
#include "grid/support/Gxutil.h"

#include "framework/core/Classes.h"
#include "framework/core/TextCodec.h"

#include <algorithm>

namespace {

// Gives the current moment when the text is empty or does not parse, so an empty date cell opens
// its editor on today. ShowEditControl then records that shown value as the opening one, so
// closing the editor untouched leaves the cell empty.
TDateTime DateOrNow(const AnsiString& text, bool time)
{
    TDateTime value = 0;
    if (!text.empty() && (time ? TryStrToTime(text, value) : TryStrToDate(text, value)))
        return value;
    return Now();
}

// The character typed on the grid that opened the edit goes into the control at once, before any key
// the window system still holds: a posted one could come after them and the text would be scrambled.
// It replaces the cell's text, as it does in the text editor, in a multi-line control as well.
void PostFirstKey(TWinControl* control, WideChar key)
{
    // A zero key means the edit was not opened by typing, so the control keeps the selection it
    // already has.
    if (!control || key == 0)
        return;
    if (auto* edit = dynamic_cast<TTextEditControl*>(control))
        edit->SelectAll();
    SendMessage(control->GetHandle(), WM_CHAR, key, 0);
}

bool SoftLook(TGridLook look) { return look == glSoft || look == glGradient || look == glXP || look == glListView; }

}  // namespace

void TVedIvuzedOvuv::SetXYOffset(TPoint value)
{
    // The margin takes part in the sums of every text rectangle and measured size.
    value.X = std::clamp(value.X, 0, MaxCellControlSize);
    value.Y = std::clamp(value.Y, 0, MaxCellControlSize);
    // Compared after clamping, so a value that clamps to the present margin repaints nothing: with
    // a margin of 0, 0, a request for -5, -5 ends here.
    if (value.X == FXYOffset.X && value.Y == FXYOffset.Y)
        return;
    FXYOffset = value;
    Invalidate();
}

// Works on the editor kind already chosen in FCurrentEditor. Each branch fills and shows its
// control; those that can write back also record the opening value, and most end by setting
// FActiveEditControl. HideEditControl is the counterpart and must see the same FCurrentEditor. The
// col parameter is a display column, while realCol is the one cells are stored under.
void TVedIvuzedOvuv::ShowEditControl(int col, int row)
{
    // A grid being designed has no editor controls to show.
    if (!FGridCombo)
        return;
    // Both flags are raised before it is known whether a control will open, and the test after the
    // switch takes them back if none did. HideEditControl calls DoneEditing only while
    // FControlEditOpen is set.
    FEditPending = true;
    FControlEditOpen = true;
    TRect r = CellRect(col, row);
    // PlaceEditControl makes the same shift. The two must agree, because it compares its rectangle
    // with the one remembered here.
    if (GetBiDiMode() == bdRightToLeft)
        r.Left += 1;
    // One pixel less than the cell in each direction: a cell from 100 to 180 gives a width of 79.
    const int w = r.Right - r.Left - 1, h = r.Bottom - r.Top - 1;
    TGridDrawState state;
    TColor colorTo = clNone;
    TAlignment hAlign = taLeftJustify;
    TVAlignment vAlign = vtaTop;
    bool wordWrap = false;
    GetVisualProperties(col, GetRow(), state, false, false, true, GetCanvas()->GetBrush(), colorTo,
                        GetCanvas()->GetFont(), hAlign, vAlign, wordWrap);
    // The call above left the cell's look in the canvas. The colour is copied out here for the
    // controls, while the canvas font is handed on later to a custom link.
    const TColor color = GetCanvas()->GetBrush()->GetColor();
    SetGridState(gsNormal);
    // Cleared so that the test after the switch can tell whether a branch opened a control.
    FActiveEditControl = nullptr;
    FOpenedValueKept = false;
    const int realCol = RealColIndex(col);
    const AnsiString editText = GetEditText(col, row);
    auto place = [&](TControl* control) { control->SetBounds(r.Left, r.Top, w, h); };
    // What the control would write back as it opens, before a typed character changes it: closed with
    // that value, the edit changed nothing and the cell keeps its own text.
    auto opened = [&] {
        FOpenedValue = EditControlValue();
        FOpenedValueKept = true;
    };
    // The order matters: the value is recorded after the control has been filled and focused but
    // before the typed character arrives. Recorded later, the character would already be part of
    // the opening value and the edit would look unchanged.
    auto finish = [&](TWinControl* control) {
        if (control->CanFocus())
            control->SetFocus();
        opened();
        PostFirstKey(control, FFirstEditKey);
        FActiveEditControl = control;
    };
    // Unlike finish, this neither records the opening value nor sends the first key. The list
    // style must first decide whether its item was a fallback, and its events must run before the
    // key arrives.
    auto comboFinish = [&](TSGComboBox* combo) {
        combo->SetColor(color);
        combo->SetVisible(true);
        combo->SetFlat(SoftLook(FLook));
        combo->SetEtched(SoftLook(FLook));
        if (FNavigation->AutoComboDropSize) {
            std::vector<AnsiString> items;
            for (int i = 0; i < combo->Items()->Count(); ++i)
                items.push_back(combo->Items()->Get(i));
            SizeDropDownWidth(combo, items, combo->GetDropDownCount());
        } else if (combo->GetDropWidth() > 0) {
            combo->Perform(CB_SETDROPPEDWIDTH, combo->GetDropWidth(), 0);
        }
        if (combo->CanFocus())
            combo->SetFocus();
        combo->SetDroppedDown(FMouseActions->DirectComboDrop);
    };

    switch (FCurrentEditor) {
    case edSpinEdit:
    case edFloatSpinEdit:
    case edTimeSpinEdit:
    case edDateSpinEdit: {
        TGridSpin* spin = FGridSpin;
        spin->ReCreate();
        place(spin);
        spin->SetVisible(true);
        spin->SetEnabled(true);
        spin->SetColor(color);
        spin->SetExcelStyleDecimalSeparator(FExcelStyleDecimalSeparator);
        if (FCurrentEditor == edSpinEdit) {
            spin->SetSpinType(sptNormal);
            // The result of the parse is not checked, so a text that is no number still opens the
            // editor. The value shown is then recorded as the opening one, and closing without a
            // change leaves the cell's text alone.
            int value = 0;
            TryStrToInt(editText, value);
            spin->SetValue(value);
        } else if (FCurrentEditor == edFloatSpinEdit) {
            spin->SetSpinType(sptFloat);
            double value = 0;
            TryStrToFloat(RemoveSeps(editText), value);
            spin->SetFloatValue(value);
        } else if (FCurrentEditor == edTimeSpinEdit) {
            spin->SetSpinType(sptTime);
            spin->SetText(editText);
        } else {
            spin->SetDateValue(DateOrNow(editText, false));
            spin->SetSpinType(sptDate);
        }
        finish(spin);
        break;
    }
    case edComboEdit:
    case edComboList: {
        TGridCombo* combo = FGridCombo;
        combo->SetBounds(r.Left, r.Top, 0, 0);
        combo->SetEnabled(true);
        combo->SetDroppedDown(false);
        bool firstByDefault = false;
        bool chosenByDefault = false;
        if (FCurrentEditor == edComboEdit) {
            combo->SetStyle(csDropDown);
        } else {
            combo->SetStyle(csDropDownList);
            // With the items red, green and blue and the cell text pink, nothing matches. If
            // FComboSelection is -1, red is taken and the change events below are raised; if it is
            // 2, blue is taken without events. Both cases count as chosen by default.
            int index = combo->Items()->IndexOf(GetCellEx(realCol, row));
            chosenByDefault = index == -1;
            if (index == -1 && FComboSelection == -1) {
                index = 0;
                firstByDefault = true;
            } else if (index == -1) {
                index = FComboSelection;
            }
            combo->SetItemIndex(index);
        }
        // The height of a drop-down combo includes its list. With items 16 high, 8 visible rows
        // and h of 19 it is 16 * 9 + 19 = 163.
        combo->SetBounds(r.Left, r.Top, w, combo->GetItemHeight() * (combo->GetDropDownCount() + 1) + h);
        if (FCurrentEditor == edComboEdit)
            combo->SetText(editText);
        comboFinish(combo);
        opened();
        // A list holds only its items: a cell text that is none of them gets the fallback item (or the
        // first), which counts as chosen, so closing writes it.
        FOpenedValueKept = !chosenByDefault;
        // The user picked nothing, so the application is told through the change events that the
        // first item was taken. The count is tested because Get(0) needs at least one item.
        if (firstByDefault && combo->Items()->Count() > 0) {
            const AnsiString first = combo->Items()->Get(0);
            if (OnComboChange)
                OnComboChange(this, realCol, row, 0, first);
            if (OnComboObjectChange)
                OnComboObjectChange(this, realCol, row, 0, first, combo->Items()->GetObject(0));
        }
        PostFirstKey(combo, FFirstEditKey);
        FActiveEditControl = combo;
        break;
    }
    case edEditBtn:
    case edNumericEditBtn:
    case edFloatEditBtn: {
        TGridEditBtn* edit = FGridEditBtn;
        edit->ReCreate();
        place(edit);
        edit->SetText(editText);
        edit->SetMaxLength(GetEditLimit());
        edit->SetVisible(true);
        edit->SetEnabled(true);
        edit->SetColor(color);
        finish(edit);
        break;
    }
    case edUnitEditBtn: {
        TGridUnitEditBtn* edit = FGridUnitEditBtn;
        edit->ReCreate();
        place(edit);
        edit->SetMaxLength(GetEditLimit());
        // The number's characters make the value, everything else the unit. A text that is not a number
        // followed by its unit ("Bor 12", "1 to 2") would come back reordered: it stays whole in the edit.
        AnsiString value, unit;
        // "12.5kg" splits into "12.5" and "kg", which join back to the same text. "Bor 12" splits
        // into "12" and "Bor ", which join to "12Bor ", so the test below puts the whole text into
        // the edit and empties the unit. HideEditControl joins in the same order, number first.
        for (char ch : editText) {
            if (ch == ',' || ch == '-' || ch == '.' || (ch >= '0' && ch <= '9'))
                value += ch;
            else
                unit += ch;
        }
        if (value + unit != editText) {
            value = editText;
            unit.clear();
        }
        edit->SetUnitID(unit);
        edit->SetText(value);
        edit->SetVisible(true);
        edit->SetEnabled(true);
        edit->SetColor(color);
        finish(edit);
        break;
    }
    // This branch records no opening value and leaves FActiveEditControl null, so PlaceEditControl
    // does not move the check box. HideEditControl only hides it and writes nothing to the cell.
    // The test after the switch names this editor, or the edit would be cancelled there.
    case edCheckBox: {
        TGridCheckBox* check = FGridCheckBox;
        check->ReCreate();
        place(check);
        check->SetCaption(editText);
        check->SetEnabled(true);
        check->SetState(cbUnchecked);
        check->SetVisible(true);
        if (check->CanFocus())
            check->SetFocus();
        break;
    }
    case edDateEdit:
    case edDateEditUpDown:
    case edTimeEdit: {
        TGridDatePicker* picker = FGridDatePicker;
        picker->ReCreate();
        const bool time = FCurrentEditor == edTimeEdit;
        if (time) {
            picker->SetKind(dtkTime);
            picker->SetTime(DateOrNow(editText, true));
        } else {
            picker->SetKind(dtkDate);
            picker->SetDate(DateOrNow(editText, false));
        }
        picker->SetBounds(r.Left, r.Top, w, std::max(picker->GetHeight(), h));
        // A date picker taller than the cell keeps its own height, while a time picker is cut to
        // the cell. With a picker 24 high and h of 19, the date one stays at 24 and the time one
        // is set to 19.
        if (time || picker->GetHeight() < h)
            picker->SetHeight(h);
        picker->SetEnabled(true);
        picker->SetVisible(true);
        picker->SetColor(color);
        if (picker->CanFocus())
            picker->SetFocus();
        // Recorded before the calendar can drop down, so a date picked there counts as a change.
        // The picker is not sent the character that opened the edit; that key is discarded at the
        // end of the method.
        opened();
        if (!time && FCurrentEditor == edDateEdit && FMouseActions->DirectDateDrop)
            picker->SetDroppedDown(true);
        FActiveEditControl = picker;
        break;
    }
    case edButton: {
        TGridButton* button = FGridButton;
        button->ReCreate();
        // One pixel larger than the cell on the left and top, undoing the pixel taken off w and h:
        // for a cell from 100 to 180 the button starts at 99, is 81 wide and ends at 180.
        button->SetBounds(r.Left - 1, r.Top - 1, w + 2, h + 2);
        button->SetCaption(editText);
        button->SetVisible(true);
        button->SetEnabled(true);
        if (button->CanFocus())
            button->SetFocus();
        FActiveEditControl = button;
        break;
    }
    case edCustom: {
        if (!FGridEditLink)
            break;
        TEditLink* link = FGridEditLink;
        // The link learns its grid and cell before CreateEditor runs, so a descendant can already
        // ask for them while it builds its control.
        link->SetGrid(this);
        link->SetEditCell(realCol, row);
        TWinControl* parent = this;
        if (link->EditStyle == esPopup) {
            if (link->AutoPopupWidth)
                link->PopupWidth = r.Right - r.Left;
            TPoint at = ClientToScreen(TPoint{r.Left, r.Top});
            // Both coordinates must differ from -1 to replace the cell's screen position; setting
            // just one of them has no effect.
            if (link->PopupLeft != -1 && link->PopupTop != -1)
                at = TPoint{link->PopupLeft, link->PopupTop};
            parent = link->ShowPopupForm(at);
        }
        link->CreateEditor(parent);
        // The rectangle is relative to the control's parent: a popup form starts at 0, 0 and has
        // the link's own size, while an in-place control gets the cell's place in the grid.
        if (link->EditStyle == esPopup)
            link->SetRect(TRect{0, 0, link->PopupWidth, link->PopupHeight});
        else
            link->SetRect(r);
        link->SetVisible(true);
        link->SetCellProps(color, GetCanvas()->GetFont());
        link->SetProperties();
        // Raised after the link has applied its own colours and properties, so the handler's
        // settings override them, and before the value is set, so the control is fully configured
        // when it receives the text.
        if (OnGetEditorProp)
            OnGetEditorProp(this, realCol, row, link);
        link->SetEditorValue(editText);
        link->SetFocus(true);
        opened();
        PostFirstKey(link->GetEditControl(), FFirstEditKey);
        // A descendant must return its control from GetEditControl by now. With null, as in the
        // base class, no key is sent and the test after the switch ends the edit.
        FActiveEditControl = link->GetEditControl();
        break;
    }
    case edRichEdit: {
        TGxRichEdit* rich = FRichEditor;
        rich->ReCreate();
        rich->SetParent(this);
        rich->SetBorderStyle(bsNone);
        rich->SetHideSelection(false);
        place(rich);
        rich->Lock();
        CellToRich(realCol, row, rich);
        if (FNavigation->EditSelectAll)
            rich->SelectAll();
        rich->SetVisible(true);
        rich->SetEnabled(true);
        // The text keeps two pixels from the cell's edges, as the cell paints it.
        TRect format{2, 2, r.Right - r.Left - 2, r.Bottom - r.Top - 2};
        // The rectangle is in the editor's own client coordinates, hence it starts at 2 and not at
        // the cell's left edge. A cell 80 by 20 gives 2, 2, 78, 18.
        rich->Perform(EM_SETRECT, 0, reinterpret_cast<LPARAM>(&format));
        rich->SetColor(color);
        finish(rich);
        rich->Unlock();
        break;
    }
    case edUniEdit:
    case edUniMemo: {
        TCustomEdit* edit = FCurrentEditor == edUniEdit ? static_cast<TCustomEdit*>(FGridUniEdit)
                                                        : static_cast<TCustomEdit*>(FGridUniMemo);
        if (FCurrentEditor == edUniEdit)
            FGridUniEdit->ReCreate();
        else
            FGridUniMemo->ReCreate();
        // The edit is inset by the text margin. For a cell from 100 to 180 with a margin of 3, w
        // is 79, the left edge is 105 and the width is 79 - 6 - 2 = 71, so it ends at 176.
        edit->SetBounds(r.Left + FXYOffset.X + 2, r.Top + FXYOffset.Y + 2, w - 2 * FXYOffset.X - 2,
                        h - 2 * FXYOffset.Y - 2);
        edit->SetVisible(true);
        edit->SetEnabled(true);
        edit->SetColor(color);
        edit->GetFont()->Assign(GetFont());
        // The wide editors read the cell through GetWideCells instead of using editText, and
        // HideEditControl writes back through SetWideCells, so the text does not pass through an
        // AnsiString on either way.
        edit->SetWideText(GetWideCells(realCol, row));
        finish(edit);
        break;
    }
    case edUniEditBtn: {
        TGridUniEditBtn* edit = FGridUniEditBtn;
        edit->ReCreate();
        place(edit);
        edit->SetVisible(true);
        edit->SetEnabled(true);
        edit->SetColor(color);
        edit->GetFont()->Assign(GetFont());
        edit->SetWideText(GetWideCells(realCol, row));
        finish(edit);
        break;
    }
    case edUniComboEdit:
    case edUniComboList: {
        TGridUniCombo* combo = FGridUniCombo;
        // The items are copied out because the list is cleared and refilled from the copy, in the
        // same order. The copy is used once more below to measure the drop-down width.
        std::vector<WideString> items;
        for (int i = 0; i < combo->GetItems()->GetCount(); ++i)
            items.push_back(combo->GetItems()->Get(i));
        combo->GetItems()->Clear();
        for (const WideString& item : items)
            combo->GetItems()->Add(item);
        combo->SetBounds(r.Left, r.Top, 0, 0);
        combo->SetDroppedDown(false);
        combo->SetEnabled(true);
        const WideString cell = GetWideCells(realCol, row);
        bool chosenByDefault = false;
        if (FCurrentEditor == edUniComboEdit) {
            combo->SetStyle(csDropDown);
        } else {
            combo->SetStyle(csDropDownList);
            int index = combo->GetItems()->IndexOf(cell);
            chosenByDefault = index == -1;
            // The same fallback as in the other combo list, the item at FComboSelection or else
            // the first, but here no change event is raised for it.
            if (index == -1)
                index = FComboSelection == -1 ? 0 : FComboSelection;
            combo->SetItemIndex(index);
        }
        combo->SetBounds(r.Left, r.Top, w, combo->GetItemHeight() * (combo->GetDropDownCount() + 1) + h);
        if (FCurrentEditor == edUniComboEdit)
            combo->SetWideText(cell);
        combo->SetColor(color);
        combo->SetVisible(true);
        combo->GetFont()->Assign(GetFont());
        combo->SetFlat(SoftLook(FLook));
        combo->SetEtched(SoftLook(FLook));
        if (FNavigation->AutoComboDropSize) {
            std::vector<AnsiString> texts;
            for (const WideString& item : items)
                texts.push_back(WideToAnsi(item));
            SizeDropDownWidth(combo, texts, combo->GetDropDownCount());
        }
        if (combo->CanFocus())
            combo->SetFocus();
        combo->SetDroppedDown(FMouseActions->DirectComboDrop);
        opened();
        // Must follow opened, which sets the flag to true. Clearing it for a fallback item makes
        // closing write that item into the cell.
        FOpenedValueKept = !chosenByDefault;
        PostFirstKey(combo, FFirstEditKey);
        FActiveEditControl = combo;
        break;
    }
    default: break;
    }
    // The starting point from which PlaceEditControl measures how far the cell has moved. It is
    // the cell's rectangle, not the control's, which may be inset or larger.
    FEditControlCell = r;
    // An editor type without a control (edDataCheckBox, edCustom without a link) opens nothing: the edit
    // ends before it began.
    if (!FActiveEditControl && FCurrentEditor != edCheckBox && FCurrentEditor != edButton) {
        FEditorShowing = false;
        FEditPending = false;
        FControlEditOpen = false;
    }
    // The key serves one edit. It is cleared even when the editor took no character, so that the
    // next edit does not start with an old one.
    FFirstEditKey = 0;
}

// Moves the open control by the difference between the cell's present rectangle and the remembered
// one, so the inset its branch gave it survives. An edit at 105 in a cell at 100 goes to 65 when
// the cell scrolls to 60. The width follows the cell in the same way.
void TVedIvuzedOvuv::PlaceEditControl()
{
    // A control in a popup form of its own stays where it is; so does the height of one that sizes itself
    // (the rich-text editor grows its row while typing).
    TWinControl* control = FActiveEditControl;
    if (!FEditorShowing || !control || !control->GetVisible() || control->GetParent() != this)
        return;
    // In a merged block the rectangle is that of the base cell. Its column comes back as a stored
    // one and has to be turned into a display column for CellRect.
    const TPoint base = StoreBase(GetCol(), GetRow());
    TRect r = CellRect(DisplColIndex(base.X), base.Y);
    if (GetBiDiMode() == bdRightToLeft)
        r.Left += 1;
    // An empty rectangle leaves both the control and the remembered cell as they are, so the next
    // visible rectangle is still compared with the position the control really has.
    if (r.Right <= r.Left || r.Bottom <= r.Top || r == FEditControlCell)
        return;
    const int left = control->GetLeft() + r.Left - FEditControlCell.Left;
    const int top = control->GetTop() + r.Top - FEditControlCell.Top;
    const int width = control->GetWidth() + r.Width() - FEditControlCell.Width();
    FEditControlCell = r;
    // The width is held at zero or more: an edit 71 wide in a cell that shrinks from 80 to 1 would
    // otherwise get 71 - 79 = -8.
    control->SetBounds(left, top, std::max(0, width), control->GetHeight());
}

// The result is never narrower than the combo itself. Texts are measured with the font the grid's
// canvas has at the time of the call.
void TVedIvuzedOvuv::SizeDropDownWidth(TWinControl* combo, const std::vector<AnsiString>& items, int dropDownCount)
{
    // The list is widened to its widest item; a list that scrolls keeps room for its scroll bar.
    int width = combo->GetWidth();
    const bool scrolls = dropDownCount < static_cast<int>(items.size());
    for (const AnsiString& item : items) {
        const int textWidth = GetCanvas()->TextWidth(item);
        // From a width of 100 and a text of 120: a list that does not scroll compares 100 + 20 -
        // 25 = 95 with 120 and widens to 120 - 17 + 25 = 128, while a scrolling one compares 75
        // and widens to 145. Each later item is compared with the width reached so far.
        if (width + (scrolls ? 0 : 20) - 25 < textWidth)
            width = textWidth - (scrolls ? 0 : 17) + 25;
    }
    combo->Perform(CB_SETDROPPEDWIDTH, width, 0);
}

// True for a control inside the grid, not for the grid itself. FindControl gives null when the
// focused window belongs to no control of the program, and that counts as false.
bool TVedIvuzedOvuv::EditorHoldsFocus()
{
    TWinControl* focused = FindControl(GetFocus());
    return focused && focused != this && ContainsControl(focused);
}

// The argument must be taken before the editor is hidden, since hiding it already moves the focus.
void TVedIvuzedOvuv::KeepFocusAfterEdit(bool editorHeldFocus)
{
    // A hidden editor would leave the keyboard with no control at all; a control outside the grid that
    // took it meanwhile keeps it.
    if (!editorHeldFocus || Focused() || !CanFocus())
        return;
    TWinControl* focused = FindControl(GetFocus());
    // The grid takes the focus in three cases: no control has it, it went to a parent of the grid,
    // or it is still on a control inside the grid that can no longer hold it.
    if (!focused || focused->ContainsControl(this) || (ContainsControl(focused) && !focused->CanFocus()))
        SetFocus();
}

// Closes the editor named by FCurrentEditor: the value goes into the cell if it changed, the
// control is hidden, DoneEditing ends the edit and the focus is settled last. FHidingEditControl
// is set throughout and is cleared on the normal path as well as after an exception.
void TVedIvuzedOvuv::HideEditControl(int col, int row)
{
    if (!FGridCombo)
        return;
    // The editor is closed before its control hides: hiding the focused control hands the focus to the
    // grid, which may validate the value there and, refusing it, open the editor again; that one stays.
    const int refusals = FRefusals;
    const bool editorHeldFocus = EditorHoldsFocus();
    FHidingEditControl = true;
    const int realCol = RealColIndex(col);
    auto close = [](TWinControl* control) {
        control->SetEnabled(false);
        control->SetVisible(false);
    };
    // Written back only when the edit changed what the control showed: each editor shows the cell in its
    // own form (a number, a date, a wide text), and writing that form back would rewrite an untouched cell.
    const bool changed = EditControlChanged();
    FOpenedValueKept = false;
    auto writeBack = [&](const AnsiString& value) {
        if (changed)
            UpdateEditingCell(realCol, row, value);
    };
    try {
        switch (FCurrentEditor) {
        case edSpinEdit:
        case edFloatSpinEdit:
        case edTimeSpinEdit:
        case edDateSpinEdit:
            if (!FEditorShowing)
                break;
            // Cleared before the write-back: setting the cell may run code that comes back here,
            // and that second call stops at the test above instead of writing twice.
            FEditorShowing = false;
            if (FCurrentEditor == edFloatSpinEdit) {
                // The number is stored through SetFloats, not as text, so this editor bypasses
                // UpdateEditingCell and its SetEditText call.
                if (changed)
                    SetFloats(realCol, row, FGridSpin->GetFloatValue());
            }
            else if (FCurrentEditor == edDateSpinEdit)
                writeBack(DateToStr(FGridSpin->GetDateValue()));
            else
                writeBack(FGridSpin->GetText());
            close(FGridSpin);
            break;
        case edComboEdit:
        case edComboList:
            if (!FEditorShowing)
                break;
            FEditorShowing = false;
            writeBack(FGridCombo->GetText());
            close(FGridCombo);
            break;
        case edEditBtn:
        case edNumericEditBtn:
        case edFloatEditBtn:
            if (!FEditorShowing)
                break;
            FEditorShowing = false;
            writeBack(FGridEditBtn->GetText());
            close(FGridEditBtn);
            break;
        case edCheckBox:
            FEditorShowing = false;
            close(FGridCheckBox);
            break;
        case edButton:
            FEditorShowing = false;
            close(FGridButton);
            break;
        case edDateEdit:
        case edDateEditUpDown:
        case edTimeEdit:
            // From here on several editors use the control's visibility, not FEditorShowing, to
            // tell that they are already closed.
            if (!FGridDatePicker->GetVisible())
                break;
            FEditorShowing = false;
            // A picker whose check box is cleared stands for no date, so the cell becomes empty.
            // EditControlValue applies the same rule, which keeps the comparison with the opening
            // value consistent.
            writeBack(FGridDatePicker->GetShowCheckbox() && !FGridDatePicker->GetChecked()
                          ? AnsiString()
                          : FGridDatePicker->DisplayText());
            close(FGridDatePicker);
            break;
        case edUnitEditBtn:
            if (!FGridUnitEditBtn->GetVisible())
                break;
            FEditorShowing = false;
            writeBack(FGridUnitEditBtn->GetText() + FGridUnitEditBtn->GetUnitID());
            close(FGridUnitEditBtn);
            break;
        case edCustom:
            if (!FGridEditLink)
                break;
            FEditorShowing = false;
            writeBack(FGridEditLink->GetEditorValue());
            // Only an in-place control is hidden here; with esPopup the popup form is left as it
            // is by this method.
            if (FGridEditLink->EditStyle != esPopup && FGridEditLink->GetEditControl())
                FGridEditLink->SetVisible(false);
            FGridEditLink->RestoreWinProc();
            break;
        case edRichEdit:
            if (!FRichEditor->GetVisible())
                break;
            FEditorShowing = false;
            writeBack(RichToString(FRichEditor));
            close(FRichEditor);
            break;
        case edUniEdit:
        case edUniEditBtn:
        case edUniMemo:
        case edUniComboEdit:
        case edUniComboList: {
            TWinControl* control = UniEditControl();
            if (!control->GetVisible())
                break;
            FEditorShowing = false;
            if (changed)
                SetWideCells(realCol, row, control->GetWideText());
            close(control);
            break;
        }
        default: break;
        }
        if (FCurrentEditor != edNormal && FControlEditOpen)
            DoneEditing();
    } catch (...) {
        // An exception from the write-back or from DoneEditing must not leave the grid marked as
        // hiding or editing. FActiveEditControl is not reset on this path.
        FHidingEditControl = false;
        FControlEditOpen = false;
        throw;
    }
    FHidingEditControl = false;
    // A higher count means that a value was refused during the close and the editor may be open
    // again. The fields below then belong to that new edit and must not be cleared.
    if (FRefusals != refusals)
        return;
    FActiveEditControl = nullptr;
    FControlEditOpen = false;
    KeepFocusAfterEdit(editorHeldFocus);
}

// Every editor kind not listed gets the Unicode combo, so the result is meaningful only while
// FCurrentEditor is one of the edUni kinds.
TWinControl* TVedIvuzedOvuv::UniEditControl() const
{
    switch (FCurrentEditor) {
    case edUniEdit: return FGridUniEdit;
    case edUniEditBtn: return FGridUniEditBtn;
    case edUniMemo: return FGridUniMemo;
    default: return FGridUniCombo;
    }
}

// The text form of what the open control holds, recorded when the edit opens. Each case must read
// its control the way HideEditControl does when it writes back, or an untouched cell could count
// as changed. Kinds that have nothing to write, such as the check box and the button, give an
// empty string.
AnsiString TVedIvuzedOvuv::EditControlValue()
{
    switch (FCurrentEditor) {
    case edSpinEdit:
    case edTimeSpinEdit: return FGridSpin->GetText();
    case edFloatSpinEdit: return FloatToStr(FGridSpin->GetFloatValue());
    case edDateSpinEdit: return DateToStr(FGridSpin->GetDateValue());
    case edComboEdit:
    case edComboList: return FGridCombo->GetText();
    case edEditBtn:
    case edNumericEditBtn:
    case edFloatEditBtn: return FGridEditBtn->GetText();
    case edDateEdit:
    case edDateEditUpDown:
    case edTimeEdit:
        return FGridDatePicker->GetShowCheckbox() && !FGridDatePicker->GetChecked() ? AnsiString()
                                                                                    : FGridDatePicker->DisplayText();
    case edUnitEditBtn: return FGridUnitEditBtn->GetText() + FGridUnitEditBtn->GetUnitID();
    case edCustom: return FGridEditLink ? FGridEditLink->GetEditorValue() : AnsiString();
    case edRichEdit: return RichToString(FRichEditor);
    case edUniEdit:
    case edUniEditBtn:
    case edUniMemo:
    case edUniComboEdit:
    case edUniComboList: return EncodeWideStr(UniEditControl()->GetWideText());
    default: return AnsiString();
    }
}

void TVedIvuzedOvuv::UpdateEditingCell(int realCol, int row, const AnsiString& value)
{
    // SetEditText takes a display column and SetCellEx a stored one, hence the conversion for the
    // first call alone.
    SetEditText(DisplColIndex(realCol), row, value);
    SetCellEx(realCol, row, value);
}

// The combo's list is empty and takes nothing on a grid being designed, which has no combo.
void TVedIvuzedOvuv::ClearComboString()
{
    if (FGridCombo)
        FGridCombo->Items()->Clear();
}

void TVedIvuzedOvuv::AddComboString(const AnsiString& s)
{
    if (FGridCombo)
        FGridCombo->Items()->Add(s);
}

// The object travels with the item and is passed to OnComboObjectChange when ShowEditControl takes
// the first item by default.
void TVedIvuzedOvuv::AddComboStringObject(const AnsiString& s, TObject* obj)
{
    if (FGridCombo)
        FGridCombo->Items()->AddObject(s, obj);
}

// Deletes one entry per call, so a text added twice needs two calls. False means that the text is
// not in the list or that there is no combo.
bool TVedIvuzedOvuv::RemoveComboString(const AnsiString& s)
{
    const int index = FGridCombo ? FGridCombo->Items()->IndexOf(s) : -1;
    if (index == -1)
        return false;
    FGridCombo->Items()->Delete(index);
    return true;
}

int TVedIvuzedOvuv::GetComboCount() const { return FGridCombo ? FGridCombo->Items()->Count() : 0; }

// Stores the item's position as the fallback for list editors whose cell text is not among the
// items; a cell that matches an item ignores it. An unknown text returns false and keeps the
// earlier choice.
bool TVedIvuzedOvuv::SetComboSelectionString(const AnsiString& s)
{
    const int index = FGridCombo ? FGridCombo->Items()->IndexOf(s) : -1;
    if (index == -1)
        return false;
    FComboSelection = index;
    return true;
}

void TVedIvuzedOvuv::CellToRich(int col, int row, TCustomRichEdit* richEdit)
{
    const AnsiString text = GetCellEx(col, row);
    if (text.empty()) {
        richEdit->Clear();
        return;
    }
    TMemoryStream stream;
    stream.Write(text.data(), static_cast<int>(text.size()));
    // Writing left the position at the end of the stream; without going back to the start the load
    // would find nothing to read.
    stream.SetPosition(0);
    richEdit->GetLines()->LoadFromStream(&stream);
}

// The counterpart of CellToRich: the editor's lines are saved to a stream and its bytes become the
// cell text as they are. An empty stream gives an empty string.
AnsiString TVedIvuzedOvuv::RichToString(TCustomRichEdit* richEdit)
{
    TMemoryStream stream;
    richEdit->GetLines()->SaveToStream(&stream);
    if (stream.GetSize() == 0)
        return "";
    AnsiString text(static_cast<size_t>(stream.GetSize()), '\0');
    stream.SetPosition(0);
    stream.Read(text.data(), static_cast<int>(text.size()));
    return text;
}

void TVedIvuzedOvuv::RichToCell(int col, int row, TCustomRichEdit* richEdit) { SetCellEx(col, row, RichToString(richEdit)); }

// The base class decides what would be sized; the handlers can then only forbid it, by turning the
// state back to gsNormal.
void TVedIvuzedOvuv::CalcSizingState(int x, int y, TGridState& state, int& index, int& sizingPos, int& sizingOfs)
{
    TBaseGrid::CalcSizingState(x, y, state, index, sizingPos, sizingOfs);
    // The column whose right border is near the pointer lies just left of it (the one sized, when the
    // press sizes one: a narrow column lies right of the cell there); the row just above.
    int col = -1, row = -1;
    // With a column border at 100 and the pointer at 103, the probe at 97 falls in the column left
    // of the border, the one that a drag would size.
    MouseToCell(x - 6, y, col, row);
    if (state == gsColSizing)
        col = index;
    // The state is not tested here, so the handler is asked for a pointer anywhere over the fixed
    // rows, not just beside a border.
    if (col >= 0 && row >= 0 && row < GetFixedRows() && OnColumnSize) {
        bool allow = true;
        OnColumnSize(this, col, allow);
        if (!allow)
            state = gsNormal;
    }
    // Both coordinates are looked up anew, this time six pixels above the pointer. If the column
    // was refused, the state is already gsNormal and index is not taken as a row.
    MouseToCell(x, y - 6, col, row);
    if (state == gsRowSizing)
        row = index;
    if (col >= 0 && row >= 0 && col < GetFixedCols() && OnRowSize) {
        bool allow = true;
        OnRowSize(this, row, allow);
        if (!allow)
            state = gsNormal;
    }
}
