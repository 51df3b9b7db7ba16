// The string grid's in-place editing lifecycle: whether an edit may start and which editor opens, the
// closing of an editor and the re-selection that validates it, and the per-cell switching of goEditing
// when the current cell moves between editable and read-only cells.
#include "grid/core/Rudiviz.h"
#include "grid/core/GridEditors.h"
#include "grid/support/Sghtmle.h"

#include <cstdint>

bool TVedIvuzedOvuv::IsTextEditor(TEditorType editor)
{
    switch (editor) {
    case edNormal:
    case edNumeric:
    case edPositiveNumeric:
    case edFloat:
    case edCapital:
    case edMixedCase:
    case edPassword:
    case edLowerCase:
    case edUpperCase: return true;
    default: return false;
    }
}

void TVedIvuzedOvuv::SetMaxEditLength(int value)
{
    FMaxEditLength = value;
    if (auto* editor = dynamic_cast<TGxInplaceEdit*>(GetInplaceEditor())) {
        editor->SetMaxLength(value);
        editor->SetLengthLimit(value);
    }
}

TPoint TVedIvuzedOvuv::StoreBase(int col, int row) const { return BaseCell(RealColIndex(col), row); }

TEditorType TVedIvuzedOvuv::EditorOf(int col, int row)
{
    TEditorType editor = FDefaultEditor;
    const TPoint base = StoreBase(col, row);
    GetCellEditor(base.X, base.Y, editor);
    return editor;
}

TInplaceEdit* TVedIvuzedOvuv::CreateEditor()
{
    auto* editor = new TGxInplaceEdit(this);
    ForwardChildCommands(editor);
    return editor;
}

bool TVedIvuzedOvuv::CanEditShow()
{
    if (FInValidation)
        return false;
    bool result = TBaseGrid::CanEditShow();
    if (GetComponentState().Contains(csDesigning))
        return result;
    const TPoint base = StoreBase(GetCol(), GetRow());
    if (result && !FEditorShowing && HasStaticEdit(base.X, base.Y))
        return false;
    if (result && !FEditorShowing) {
        // The text the edit starts from: Escape comes back to it and validation compares with it.
        FEditCache = GetCurrentCell();
        if (!FEditPending)
            InitValidate(GetCol(), GetRow());
        FCurrentEditor = FDefaultEditor;
        GetCellEditor(base.X, base.Y, FCurrentEditor);
        if (FCurrentEditor == edNone)
            return false;
        FEditorShowing = true;
        if (!IsTextEditor(FCurrentEditor)) {
            ShowEditControl(DisplColIndex(base.X), base.Y);
            FEditControlShown = true;
            result = false;
        } else {
            FTextEditorInUse = true;
        }
    }
    if (result) {
        FEditControlShown = true;
        FEditPending = true;
    }
    return result;
}

void TVedIvuzedOvuv::ShowInplaceEdit()
{
    const TPoint base = StoreBase(GetCol(), GetRow());
    if (HasStaticEdit(base.X, base.Y))
        return;
    if (GetRow() < GetTopRow())
        SetTopRow(GetRow());
    if (GetCol() < GetLeftCol())
        SetLeftCol(GetCol());
    TBaseGrid::ShowEditor();
}

void TVedIvuzedOvuv::HideInplaceEdit()
{
    if (!FEditorShowing)
        return;
    const bool editorHeldFocus = EditorHoldsFocus();
    const int refusals = FRefusals;
    TBaseGrid::HideEditor();
    KeepFocusAfterEdit(editorHeldFocus);
    HideEditControl(GetCol(), GetRow());
    // The focus coming back to the grid while the control closed may have validated the value already; a
    // refusal then opened the editor again, and it stays open.
    if (FRefusals != refusals)
        return;
    FEditorShowing = false;
    FTextEditorInUse = false;
    SelectCell(GetCol(), GetRow());
}

void TVedIvuzedOvuv::HideEditor()
{
    const bool wasOpen = GetEditorMode();
    TBaseGrid::HideEditor();
    // The text editor closed by the grid base (a move, Enter, goEditing switched off) ends the text edit;
    // its value waits in the cell for validation.
    if (wasOpen && FEditorShowing && IsTextEditor(FCurrentEditor)) {
        FEditorShowing = false;
        FTextEditorInUse = false;
    }
}

void TVedIvuzedOvuv::ShowCellEdit() { PostMessage(GetHandle(), WM_KEYDOWN, VK_F2, 0); }

void TVedIvuzedOvuv::HideCellEdit() { HideEditControl(GetCol(), GetRow()); }

void TVedIvuzedOvuv::DoneInplaceEdit(Word key, TShiftState shift)
{
    FInEditDone = true;
    HideInplaceEdit();
    // Tab walks as it does on the grid: over the cells that can be tabbed to, in the tab direction.
    if (key == VK_TAB && GetOptions().Contains(goTabs)) {
        TabEdit(shift.Contains(ssShift));
    } else if (key == VK_TAB || key == VK_LEFT || key == VK_UP || key == VK_RIGHT || key == VK_DOWN) {
        Word gridKey = key;
        KeyDown(gridKey, shift);
    }
    const bool alwaysEdit = FNavigation->AlwaysEdit;
    FNavigation->AlwaysEdit = false;
    if (CanFocus())
        SetFocus();
    if (key == VK_RETURN)
        AdvanceEdit(GetCol(), GetRow(), false, true, true, false);
    FNavigation->AlwaysEdit = alwaysEdit;
    FInEditDone = false;
}

void TVedIvuzedOvuv::DoneEditing()
{
    if (OnEditingDone)
        OnEditingDone(this);
}

void TVedIvuzedOvuv::RestoreCache() { SetCellEx(RealColIndex(GetCol()), GetRow(), FEditCache); }

AnsiString TVedIvuzedOvuv::GetEditText(int ACol, int ARow)
{
    const int realCol = RealColIndex(ACol);
    if (auto* editor = dynamic_cast<TGxInplaceEdit*>(GetInplaceEditor()))
        editor->SetVAlign((GetCellAlignment(realCol, ARow) & 0xFF) == taRightJustify);
    const TPoint base = BaseCell(realCol, ARow);
    AnsiString text = TBaseGrid::GetEditText(base.X, base.Y);
    if (!FEditWithTags)
        text = HTMLStrip(text);
    return text;
}

void TVedIvuzedOvuv::SetEditText(int ACol, int ARow, const AnsiString& Value)
{
    const TPoint base = BaseCell(RealColIndex(ACol), ARow);
    // The editor showed a markup cell without its tags: that text coming back unchanged keeps the tags.
    if (IsMarkupShownBare(GetGridCell(base.X, base.Y), Value))
        return;
    TBaseGrid::SetEditText(base.X, base.Y, Value);
}

bool TVedIvuzedOvuv::IsMarkupShownBare(const AnsiString& cell, const AnsiString& text) const
{
    return !FEditWithTags && text != cell && text == HTMLStrip(cell);
}

AnsiString TVedIvuzedOvuv::EditedValue(const AnsiString& text)
{
    const AnsiString cell = GetCurrentCell();
    return IsMarkupShownBare(cell, text) ? cell : text;
}

AnsiString TVedIvuzedOvuv::GetCurrentCell()
{
    const TPoint base = StoreBase(GetCol(), GetRow());
    return GetGridCell(base.X, base.Y);
}

void TVedIvuzedOvuv::SetCurrentCell(const AnsiString& value)
{
    const TPoint base = StoreBase(GetCol(), GetRow());
    SetCellEx(base.X, base.Y, value);
}

void TVedIvuzedOvuv::SetEditCell(const AnsiString& value) { SetEditText(GetCol(), GetRow(), value); }

bool TVedIvuzedOvuv::IsEditable(int col, int row)
{
    if (!GetOptions().Contains(goEditing) && !FMouseActions->RangeSelectAndEdit && !FEditingSuspended)
        return false;
    const TPoint base = BaseCell(col, row);
    bool canEdit = true;
    GetCellReadOnly(base.X, base.Y, canEdit);
    bool fixed = false;
    GetCellFixed(DisplColIndex(base.X), base.Y, fixed);
    return canEdit && !fixed;
}

bool TVedIvuzedOvuv::IsFixed(int col, int row)
{
    const TPoint base = BaseCell(RealColIndex(col), row);
    const int displayCol = DisplColIndex(base.X);
    if (base.Y >= GetRowCount() - FFixedFooters || displayCol >= GetColCount() - FFixedRightCols)
        return true;
    bool fixed = false;
    GetCellFixed(displayCol, base.Y, fixed);
    return fixed;
}

bool TVedIvuzedOvuv::IsPassword(int col, int row)
{
    bool password = false;
    GetCellPassword(col, row, password);
    return password;
}

void TVedIvuzedOvuv::EllipsClick(const AnsiString& value, AnsiString& result)
{
    result = value;
    if (OnEllipsClick)
        OnEllipsClick(this, RealColIndex(GetCol()), GetRow(), result);
}

void TVedIvuzedOvuv::UpdateActiveCells(int oldCol, int oldRow, int newCol, int newRow)
{
    auto headersOf = [this](int col, int row) {
        if (GetFixedRows() > 0)
            InvalidateCell(col, GetFixedRows() - 1);
        if (GetFixedCols() > 0)
            InvalidateCell(GetFixedCols() - 1, row);
    };
    headersOf(oldCol, oldRow);
    headersOf(newCol, newRow);
}

AnsiString TVedIvuzedOvuv::GetStrippedCell(int col, int row) { return HTMLStrip(GetCells(col, row)); }

bool TVedIvuzedOvuv::SelectCell(int ACol, int ARow)
{
    if (FRepositioningRow)
        return true;
    // The floating footer covers the bottom of the grid: a target row reaching under it brings the rows up
    // by one, and a footer that is the grid's last row is never the current cell.
    if (FFloatingFooter && FFloatingFooter->GetVisible()) {
        const bool lastRowIsFooter = FFloatingFooter->GetFooterStyle() == fsFixedLastRow;
        if (!lastRowIsFooter)
            UpdateFooter();
        if (ARow < (lastRowIsFooter ? GetRowCount() - 1 : GetRowCount()) && ARow >= GetTopRow()) {
            // The rows from the top row down to the target have to fit above the strip: the top row moves
            // down as far as it takes, however the row heights compare with the strip's.
            const std::int64_t limit = GetClientHeight() - FFloatingFooter->GetHeight();
            std::int64_t bottom = FixedRowsHeight();
            int top = GetTopRow();
            for (int r = top; r <= ARow; ++r)
                bottom += GetRowHeights(r);
            while (top < ARow && bottom > limit)
                bottom -= GetRowHeights(top++);
            if (top != GetTopRow())
                SetTopRow(top);
        }
        if (lastRowIsFooter && ARow == GetRowCount() - 1)
            return false;
    }
    bool allow = true;
    if (ACol >= 0 && ARow >= 0) {
        if (ARow != GetRow() && OnRowChanging)
            OnRowChanging(this, GetRow(), ARow, allow);
        if (ACol != GetCol() && OnColChanging)
            OnColChanging(this, GetCol(), ACol, allow);
        if ((ARow != GetRow() || ACol != GetCol()) && !FAdvancing && OnCellChanging)
            OnCellChanging(this, GetRow(), GetCol(), ARow, ACol, allow);
    }
    if (ACol == 0 && HasNodes() && !GetOptions().Contains(goRowSelect))
        allow = false;
    if (!allow)
        return false;

    const TGridRect oldSelection = GetSelection();
    const int oldCol = GetCol(), oldRow = GetRow();
    const int realCol = RealColIndex(ACol);
    AnsiString text = GetGridCell(realCol, ARow);
    const bool editorFocused = GetInplaceEditor() && GetEditorMode() && GetInplaceEditor()->Focused();
    const int refusalsBefore = FRefusals;

    // goEditing follows the target cell: read-only cells take it away, so that no editor opens there.
    if (HasStaticEdit(realCol, ARow)) {
        bool canEdit = true;
        GetCellReadOnly(realCol, ARow, canEdit);
        FEditingSuspended = false;
        if (!GetOptions().Contains(goEditing) && !GetOptions().Contains(goRowSelect) && canEdit) {
            FSkipInvalidate = true;
            SetOptions(GetOptions() + goEditing);
        }
    } else {
        bool canEdit = GetOptions().Contains(goEditing) || FEditingSuspended;
        GetCellReadOnly(realCol, ARow, canEdit);
        if (canEdit) {
            FEditingSuspended = false;
            if (!GetOptions().Contains(goEditing)) {
                FSkipInvalidate = true;
                if (!FEditPending)
                    InitValidate(ACol, ARow);
                SetOptions(GetOptions() + goEditing);
            }
            if (FEditPending) {
                HideInplaceEdit();
                text = GetGridCell(realCol, ARow);
            }
        } else {
            if (FEditPending) {
                HideInplaceEdit();
                text = GetGridCell(realCol, ARow);
            }
            if (GetOptions().Contains(goEditing)) {
                FEditingSuspended = true;
                FSkipInvalidate = true;
                SetOptions(GetOptions() - goEditing);
            }
        }
    }
    // A value refused while the editor closed keeps the current cell where it is.
    if (FRefusals != refusalsBefore)
        return false;

    bool result;
    if (!FEditPending || editorFocused) {
        result = IsFixed(ACol, ARow) ? false : TBaseGrid::SelectCell(ACol, ARow);
    } else {
        const TPoint current = StoreBase(GetCol(), GetRow());
        const bool valid = IsWideCell(current.X, current.Y) ? ValidateCellWide(GetWideCells(current.X, current.Y))
                                                             : ValidateCell(GetCurrentCell());
        result = valid && TBaseGrid::SelectCell(ACol, ARow);
    }

    if (FRowIndicator && GetFixedCols() > 0) {
        InvalidateCell(0, oldRow);
        InvalidateCell(0, ARow);
    }
    if (GetActiveCellShow()) {
        UpdateActiveCells(oldCol, oldRow, ACol, ARow);
        if (oldSelection.Left != oldCol && oldSelection.Top != oldRow)
            UpdateActiveCells(oldSelection.Left, oldSelection.Top, ACol, ARow);
    }
    if (GetActiveRowShow()) {
        InvalidateRow(ARow);
        InvalidateRow(oldSelection.Top);
    }
    if (GetSelectionRectangle())
        InvalidateGridRect(GetSelection());
    if (!GetComponentState().Contains(csLoading) && GetUpdateCount() == 0 && ARow != FLastUpdatedRow && OnRowUpdate) {
        const int lastRow = FLastUpdatedRow;
        FLastUpdatedRow = ARow;
        OnRowUpdate(this, lastRow, ARow);
    }
    FLastUpdatedRow = ARow;
    FEditCache = text;
    // Likewise for the search bar at the bottom.
    if (FSearchFooter && FSearchFooter->GetVisible() && FSearchPanel &&
        CellRect(ACol, ARow).Bottom > GetHeight() - FSearchPanel->GetHeight())
        SetTopRow(GetTopRow() + 1);
    return result;
}
