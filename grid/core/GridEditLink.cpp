// The edit link of edCustom cells and the grid's markup controls (EDIT, PASSWORD, MASK and COMBO elements
// of a cell's mini-HTML) edited in place.
#include "grid/core/GridEditLink.h"
#include "grid/core/Rudiviz.h"
#include "grid/exchange/GridHints.h"
#include "grid/support/Sghtmle.h"

#include "framework/controls/Forms.h"

// Edits cells in place with controls other than the grid's text editor. A TEditLink drives one
// control: SetFocus hooks its window procedure and shows it, a leaving key or loss of focus ends
// the edit, the value goes to the cell, and RestoreWinProc takes the hook out again. Markup
// elements go another way: ControlEnter lays a shared edit or combo box over the element and notes
// its cell, id and type, and ControlExit writes the value back into the markup under that id.
// AdvanceHTMLEdit leads from one element of a cell to the next.
TEditLink::TEditLink(TComponent* owner) : TComponent(owner) {}

TEditLink::~TEditLink() = default;

void TEditLink::FocusGridForced()
{
    // Moving the focus can deactivate the popup form while SetFocus is still running. The flag
    // tells FormExit to store the value only, because the caller closes the edit itself.
    FForcedExit = true;
    if (FGrid && FGrid->CanFocus())
        FGrid->SetFocus();
    FForcedExit = false;
}

// A key ends the edit unless its Want flag keeps it for the control; with WantKeyUpDown set, Down
// returns from here untouched. Tab has no such flag and leaves whenever there is a grid.
void TEditLink::EditKeyDown(TObject*, Word& key, TShiftState shift)
{
    bool leaving = false;
    switch (key) {
    case VK_TAB: leaving = true; break;
    case VK_RETURN: leaving = !WantKeyReturn; break;
    case VK_ESCAPE: leaving = !WantKeyEscape; break;
    case VK_PRIOR:
    case VK_NEXT: leaving = !WantKeyPriorNext; break;
    case VK_END: leaving = !WantKeyHomeEnd; break;
    case VK_LEFT:
    case VK_RIGHT: leaving = !WantKeyLeftRight; break;
    case VK_UP:
    case VK_DOWN: leaving = !WantKeyUpDown; break;
    default: break;
    }
    if (!leaving || !FGrid)
        return;
    // Escape puts the text from before the edit back into the control before the focus moves,
    // since the exit handlers store whatever the control holds.
    if (key == VK_ESCAPE)
        SetEditorValue(FGrid->FEditCache);
    FocusGridForced();
    FGrid->HideEditControl(FGrid->GetCol(), FGrid->GetRow());
    // Cleared before SelectCell, which may call HideInplaceEdit; with the flag still set, that
    // would select the cell a second time. Selecting the current cell again is what validates a
    // pending value.
    FGrid->FEditorShowing = false;
    FGrid->SelectCell(FGrid->GetCol(), FGrid->GetRow());
    if (EditStyle == esPopup && FPopupForm)
        FPopupForm->Hide();
    if (key == VK_RETURN) {
        FGrid->AdvanceEdit(FGrid->GetCol(), FGrid->GetRow(), false, true, !shift.Contains(ssShift), false);
        key = 0;
    } else if (key == VK_ESCAPE) {
        key = 0;
    } else {
        // Page Up, Page Down and End also close the edit, but they are not handed to the grid and
        // the key keeps its value.
        if (key == VK_TAB || key == VK_LEFT || key == VK_UP || key == VK_RIGHT || key == VK_DOWN) {
            Word gridKey = key;
            FGrid->KeyDown(gridKey, shift);
            // The grid has moved for this key; passed on, it would reach the grid a second time.
            key = 0;
        }
        // A disabled control cannot take the focus back; SetFocus enables it again for the next
        // edit.
        if (TWinControl* control = GetEditControl())
            control->SetEnabled(false);
        FocusGridForced();
    }
}

void TEditLink::SetFocus(bool value)
{
    TWinControl* control = GetEditControl();
    if (value && control) {
        // While it edits a cell the control asks for arrows, and for Tab while the grid tabs between cells.
        // Putting back an earlier procedure hides the control, so it is shown only after that.
        if (FSubclassed != control) {
            RestoreWinProc();
            // Saved once per hooked control. A second save would store the procedure below as its
            // own predecessor, and a message passed on would then call itself without end.
            FSavedWndProc = control->WindowProc;
            FSubclassed = control;
            control->WindowProc = [this, control](TMessage& message) {
                if (message.Msg == WM_GETDLGCODE && FGrid && FGrid->GetOptions().Contains(goTabs)) {
                    message.Result = DLGC_WANTARROWS | DLGC_WANTTAB;
                    return;
                }
                FSavedWndProc(message);
                // A combo's notifications reach the grid, as a child window's commands reach its parent.
                if (message.Msg == CN_COMMAND && FGrid && control->HandleAllocated()) {
                    // The high word holds the notification code. Only changes of selection or text
                    // go on to the grid, after the control's own procedure has handled them.
                    const Word code = message.WParamHi();
                    if (code == CBN_SELCHANGE || code == CBN_EDITCHANGE)
                        FGrid->Perform(WM_COMMAND, message.WParam, static_cast<LPARAM>(control->GetHandle()));
                }
            };
        }
        control->SetVisible(true);
        // CanFocus refuses a hidden or disabled control, so both states are set before it is
        // asked.
        control->SetEnabled(true);
        if (control->CanFocus())
            control->SetFocus();
    } else if (!value && FGrid && FGrid->CanFocus()) {
        FGrid->SetFocus();
    }
}

void TEditLink::SetRect(TRect r)
{
    TWinControl* control = GetEditControl();
    if (!control)
        return;
    // The grid line's width comes off the right and bottom so that the lines stay visible: a cell
    // from 20 to 120 with a line of 1 gives a control 99 wide.
    const int line = FGrid ? FGrid->GetGridLineWidth() : 0;
    control->SetBounds(r.Left, r.Top, r.Right - r.Left - line, r.Bottom - r.Top - line);
}

void TEditLink::SetVisible(bool value)
{
    if (TWinControl* control = GetEditControl())
        control->SetVisible(value);
}

TWinControl* TEditLink::GetParent()
{
    // Null until ShowPopupForm has created the form.
    if (EditStyle == esPopup)
        return FPopupForm.get();
    return FGrid;
}

AnsiString TEditLink::GetCellValue()
{
    if (!FGrid)
        return "";
    return FGrid->GetCellsEx(FGrid->RealColIndex(FGrid->GetCol()), FGrid->GetRow());
}

void TEditLink::SetCellValue(const AnsiString& value)
{
    if (FGrid)
        FGrid->UpdateEditingCell(FGrid->RealColIndex(FGrid->GetCol()), FGrid->GetRow(), value);
}

void TEditLink::RestoreWinProc()
{
    TWinControl* control = GetEditControl();
    // The saved procedure belongs to the control it was taken from. If the link now has another
    // control or none, it is not put back, and the old pointer is dropped without being used.
    if (FSubclassed && FSubclassed == control) {
        control->WindowProc = FSavedWndProc;
        FSavedWndProc = nullptr;
    }
    FSubclassed = nullptr;
    if (control && control->HandleAllocated())
        control->SetVisible(false);
}

void TEditLink::HideEditor()
{
    // The value has to be in the cell before HideInplaceEdit, which selects the cell again and so
    // validates the text found there.
    SetCellValue(GetEditorValue());
    if (FGrid)
        FGrid->HideInplaceEdit();
    RestoreWinProc();
}

void TEditLink::EditExit(TObject*)
{
    HideEditor();
    if (EditStyle == esPopup && FPopupForm) {
        DestroyEditor();
        // The form is only hidden; ShowPopupForm shows the same one at the next edit.
        FPopupForm->Hide();
    }
}

void TEditLink::FormExit(TObject* sender)
{
    if (FGrid && FGrid->GetInplaceEditor())
        FGrid->GetInplaceEditor()->SetText(GetEditorValue());
    if (FForcedExit) {
        SetCellValue(GetEditorValue());
        return;
    }
    EditExit(sender);
    if (FGrid)
        FGrid->FEditLinkExited = true;
}

TForm* TEditLink::ShowPopupForm(TPoint at)
{
    // The form is this link's own: another grid's or link's popup is never looked up or freed here.
    if (!FPopupForm) {
        FPopupForm = std::make_unique<TForm>(nullptr);
        FPopupForm->SetBorderStyle(bsNone);
        // Deactivation ends a popup edit, so a click outside the form stores the value through
        // FormExit.
        FPopupForm->OnDeactivate = [this](TObject* sender) { FormExit(sender); };
    }
    FPopupForm->SetBounds(at.X, at.Y, PopupWidth, PopupHeight);
    FPopupForm->Show();
    return FPopupForm.get();
}

// ---- markup controls ----

void TVedIvuzedOvuv::ControlEnter(const AnsiString& html, const AnsiString& ctrlType, const AnsiString& ctrlId,
                                  const AnsiString& ctrlVal, TRect r, int col, int realCol, int row)
{
    // A grid being designed has no controls to edit markup controls with.
    if (!FControlEdit || !FControlCombo)
        return;
    if (ctrlType == "EDIT" || ctrlType == "PASSWORD" || ctrlType == "MASK") {
        // The real column is kept, so ControlExit writes to this cell even if the current cell has
        // moved by then.
        FControlCell = {realCol, row};
        FControlID = ctrlId;
        FControlType = ctrlType;
        FControlEdit->SetWidth(0);
        // One edit control serves all three types, so password character and mask are set each
        // time; an EDIT after a PASSWORD would otherwise still show asterisks.
        FControlEdit->SetPasswordChar(ctrlType == "PASSWORD" ? WideChar('*') : WideChar(0));
        FControlEdit->SetEditMask(ctrlType == "MASK" ? GetControlProp(html, ctrlId) : AnsiString());
        FControlEdit->OnExit = [this](TObject* sender) { ControlExit(sender); };
        FControlEdit->SetText(ctrlVal);
        FControlEdit->SetBorderStyle(bsNone);
        FControlEdit->SetParent(this);
        // A rectangle from 10 to 110 across and 20 to 44 down gives left 11, top 24, width 96 and
        // height 20.
        FControlEdit->SetBounds(r.Left + 1, r.Top + 4, r.Right - r.Left - 4, r.Bottom - r.Top - 4);
        FControlEdit->SetVisible(true);
        FControlEdit->BringToFront();
        if (FControlEdit->CanFocus())
            FControlEdit->SetFocus();
    } else if (ctrlType == "COMBO") {
        FControlCell = {realCol, row};
        FControlID = ctrlId;
        FControlType = ctrlType;
        FControlCombo->SetIsWinXP(FWinXPLook);
        FControlCombo->SetWidth(0);
        // These defaults hold unless the OnControlComboList handler, which can also fill the
        // items, changes them.
        bool edit = true;
        int dropCount = 8;
        FControlCombo->SetParent(this);
        if (OnControlComboList)
            OnControlComboList(this, row, col, ctrlId, ctrlType, ctrlVal, FControlCombo->Items(), edit, dropCount);
        FControlCombo->SetStyle(edit ? csDropDown : csDropDownList);
        // A value missing from the list gives -1 and selects no item; only an editable combo box
        // then gets it as text.
        const int index = FControlCombo->Items()->IndexOf(ctrlVal);
        if (index != -1)
            FControlCombo->SetItemIndex(index);
        if (edit)
            FControlCombo->SetText(ctrlVal);
        FControlCombo->SetDropDownCount(dropCount);
        FControlCombo->OnExit = [this](TObject* sender) { ControlExit(sender); };
        // A combo box's height includes its dropped list: items 16 high and a drop count of 8 give
        // 16 * (8 + 2) = 160.
        FControlCombo->SetBounds(r.Left + 1, r.Top + 4, r.Right - r.Left - 4,
                                 FControlCombo->GetItemHeight() * (dropCount + 2));
        FControlCombo->SetVisible(true);
        FControlCombo->SetDroppedDown(true);
        if (FControlCombo->CanFocus())
            FControlCombo->SetFocus();
    }
}

void TVedIvuzedOvuv::AdvanceHTMLEdit(int col, int row, const AnsiString& controlId)
{
    const int realCol = RealColIndex(col);
    const AnsiString text = GetCellEx(realCol, row);
    const AnsiString next = GetNextControlID(text, controlId);
    // After the cell's last control the focus returns to the grid.
    if (next.empty()) {
        if (CanFocus())
            SetFocus();
        return;
    }
    // The cell's markup laid out as it is painted finds where the next control lies.
    TRect r = CellRect(col, row);
    r.Left += FXYOffset.X + 1;
    if (HasCheckBox(realCol, row))
        r.Left += FControlLook->GetCheckSize();
    r.Top += FXYOffset.Y + 1;
    AnsiString anchor, plain, focusedHref, title, ctrlValue, ctrlType;
    // HTMLDrawEx gets the wanted id through this copy, leaving next unchanged for the comparison
    // after the call.
    AnsiString ctrlId = next;
    int extentX = 0, extentY = 0, anchorCount = 0, anchorNumber = 0;
    TRect anchorRect, controlRect;
    HTMLDrawEx(GetCanvas(), text, r, FGridImages, -1, -1, -1, -1, 1, true, false, false, false, FBlinkOn, false, true,
               false, 1.0, FURLColor, clNone, clNone, clGray, anchor, plain, focusedHref, title, extentX, extentY,
               anchorCount, anchorNumber, anchorRect, controlRect, ctrlId, ctrlValue, ctrlType, FImageCache,
               FPictureContainer, 0);
    // Without the same id and a type coming back, the layout did not find the control, and no edit
    // opens.
    if (ctrlId != next || ctrlType.empty())
        return;
    ControlEnter(text, ctrlType, ctrlId, ctrlValue, controlRect, col, realCol, row);
}

void TVedIvuzedOvuv::ControlExit(TObject*)
{
    // Hiding the focused control takes the focus from it, which exits it a second time: the edit is
    // over before the control hides, so the second exit finds none and an edit is done once.
    const AnsiString type = FControlType;
    if (!FControlEdit || !FControlCombo)
        return;
    // An empty type means that no markup edit is open.
    if (type != "EDIT" && type != "PASSWORD" && type != "MASK" && type != "COMBO")
        return;
    FControlType.clear();
    const bool combo = type == "COMBO";
    const AnsiString value = combo ? FControlCombo->GetText() : FControlEdit->GetText();
    AnsiString cell = GetCellEx(FControlCell.X, FControlCell.Y);
    SetControlValue(cell, FControlID, value);
    SetCellEx(FControlCell.X, FControlCell.Y, cell);
    if (combo)
        FControlCombo->SetVisible(false);
    else
        FControlEdit->SetVisible(false);
    // The event comes last, when the cell already holds the new markup and the control is hidden.
    // The column passed is the real one.
    if (OnControlEditDone)
        OnControlEditDone(this, FControlCell.Y, FControlCell.X, FControlID, type, value);
}

void TVedIvuzedOvuv::SetUseHTMLHints(bool value)
{
    FUseHTMLHints = value;
    // The hint window class belongs to the whole application, so hints of other controls change
    // too, and among several grids the last one set decides.
    if (Application)
        Application->SetHintWindowClass(value ? THintWindowClass::Of<THTMLHintWindow>() : THintWindowClass());
}
