// The string grid's validation of an edited value (cell checker, validation event, modified mark, undo
// record, change notice) and the advance to the next editable cell after Enter, with the grid's KeyPress
// and Click that start both.
#include "grid/core/Rudiviz.h"
#include "grid/support/Sgcheck.h"
#include "grid/support/Sghtmle.h"

#include <algorithm>

// Guards an edited cell: InitValidate remembers the cell and its text, and ValidateCell or
// ValidateCellWide compares the edited value with that text, runs the hooks, then stores the value
// or puts a replacement or the old text back and reopens the editor. FEditPending says an edit
// still awaits its check, and FInValidation keeps a nested call from checking again. Enter in
// KeyPress can lead to AdvanceEdit, which repeats AdvanceStep until it reaches an editable cell.
// The remembered cell must be current before a validation, so Click and the end of a validation
// both take it afresh.
void TVedIvuzedOvuv::Click()
{
    if (!FPressClickHeld)
        TBaseGrid::Click();
    FEditControlShown = false;
    InitValidate(GetCol(), GetRow());
}

void TVedIvuzedOvuv::InitValidate(int col, int row)
{
    FValidateCol = col;
    FValidateRow = row;
    const int realCol = RealColIndex(col);
    FValidateText = GetGridCell(realCol, row);
    FValidateWideText = GetWideCells(realCol, row);
}

namespace {
// Puts a flag back however the scope ends.
class TFlagRestore {
public:
    // FSaved takes the old value in the initialiser list, before the body overwrites the flag. The
    // flag is held by reference and must outlive this object.
    TFlagRestore(bool& flag, bool value) : FFlag(flag), FSaved(flag) { flag = value; }
    ~TFlagRestore() { FFlag = FSaved; }
    TFlagRestore(const TFlagRestore&) = delete;
    TFlagRestore& operator=(const TFlagRestore&) = delete;

private:
    bool& FFlag;
    bool FSaved;
};

// Runs a validation's checks; finish ends the validation whether the checks return or throw.
template <class Checks, class Finish>
bool RunValidation(Checks checks, Finish finish)
{
    bool valid = true;
    try {
        checks(valid);
    } catch (...) {
        finish();
        throw;
    }
    // Kept outside the try block: a finish that threw inside it would be caught and run a second
    // time.
    finish();
    return valid;
}
}  // namespace

void TVedIvuzedOvuv::UpdateCell(int col, int /*row*/) { CalcFooter(col); }

bool TVedIvuzedOvuv::ValidateCell(const AnsiString& value)
{
    if (!FEditPending || FInValidation)
        return true;
    FEditPending = false;
    FInValidation = true;
    // Copied up front because a Click during the handlers calls InitValidate, which would point
    // FValidateCol and FValidateRow at the current cell.
    const int realCol = RealColIndex(FValidateCol), row = FValidateRow;
    FValidatedText = value;
    // finish leaves FEditPending alone, so the true set after a refusal survives and the reopened
    // edit is checked again.
    auto finish = [this] {
        InitValidate(GetCol(), GetRow());
        FInValidation = false;
    };
    return RunValidation([&](bool& valid) {
        if (value != FValidateText) {
            const AnsiString held = GetGridCell(realCol, row);
            AnsiString v = value;
            {
                // The events below cannot start an advance of their own.
                TFlagRestore noAdvance(FNavigation->AdvanceOnEnter, false);
                // Correction comes first, so OnCellValidate and the comparisons below work on the
                // corrected text.
                if (FCellChecker && FCellChecker->GetAutoCorrect())
                    v = FCellChecker->Correct(realCol, row, v);
                if (OnCellValidate)
                    OnCellValidate(this, realCol, row, v, valid);
                // Compares the corrected text, so an entry corrected back to the old one leaves
                // the row unmarked. Column 0 is repainted, hence the need for a fixed column.
                if (FShowModified->GetEnabled() && GetFixedCols() > 0 && v != FValidateText) {
                    SetRowModified(row, true);
                    InvalidateCell(0, row);
                }
                if (valid)
                    UpdateCell(realCol, row);
                if (FCellChecker && FCellChecker->GetAutoMarkError())
                    v = FCellChecker->MarkError(realCol, row, v);
                // Registered after MarkError, so the undo record holds the same text that is
                // passed to SetCellEx.
                if (valid && GetUndoRedo())
                    GetUndoRedo()->RegisterChange(realCol, row, FValidateText, v);
                if (valid)
                    CellsChanged(TRect{realCol, row, realCol, row});
            }
            FValidatedText = v;
            if (valid) {
                SetCellEx(realCol, row, v);
            } else {
                // Back into the cell: the replacement when one was given, else the text from before the edit.
                const bool replaced = v != value;
                TBaseGrid::HideEditor();
                SetCellEx(realCol, row, replaced ? v : FValidateText);
                ++FRefusals;
                // Runs while FInValidation is still set, so a validation started by the move
                // returns at once.
                MoveColRow(FValidateCol, row, true, true);
                // Both flags change before the editor reopens, so the next ValidateCell call gets
                // past its opening test and checks the new entry.
                FInValidation = false;
                FEditPending = true;
                // An edit control still open keeps its place; otherwise the text editor opens again.
                if (!(FEditorShowing && !IsTextEditor(FCurrentEditor))) {
                    ShowInplaceEdit();
                    if (!replaced && FValidateCol != GetCol())
                        InvalidateEditor();
                }
            }
            FValidateText = GetGridCell(realCol, row);
            // The footer was worked out from what the cell held during the checks; a corrected, replaced
            // or restored value is counted in its place.
            if (FValidateText != held)
                CalcFooter(realCol);
        }
    }, finish);
}

bool TVedIvuzedOvuv::ValidateCellWide(const WideString& value)
{
    // Both validations share these flags, so whichever runs first takes the edit; once it is
    // accepted, the other returns true at once.
    if (!FEditPending || FInValidation)
        return true;
    FEditPending = false;
    FInValidation = true;
    const int realCol = RealColIndex(FValidateCol), row = FValidateRow;
    auto finish = [this] {
        InitValidate(GetCol(), GetRow());
        FInValidation = false;
    };
    return RunValidation([&](bool& valid) {
        if (value != FValidateWideText) {
            const WideString held = GetWideCells(realCol, row);
            WideString v = value;
            {
                TFlagRestore noAdvance(FNavigation->AdvanceOnEnter, false);
                // Unlike in ValidateCell, the footer and CellsChanged run here whether or not the
                // value is accepted, and no checker, modified mark or undo record takes part.
                UpdateCell(realCol, row);
                if (OnCellValidateWide)
                    OnCellValidateWide(this, realCol, row, v, valid);
                CellsChanged(TRect{realCol, row, realCol, row});
            }
            if (valid) {
                SetWideCells(realCol, row, v);
            } else {
                const bool replaced = v != value;
                TBaseGrid::HideEditor();
                SetWideCells(realCol, row, replaced ? v : FValidateWideText);
                ++FRefusals;
                MoveColRow(FValidateCol, row, true, true);
                FInValidation = false;
                FEditPending = true;
                if (!(FEditorShowing && !IsTextEditor(FCurrentEditor)))
                    ShowInplaceEdit();
            }
            FValidateWideText = GetWideCells(realCol, row);
            if (FValidateWideText != held)
                CalcFooter(realCol);
        }
    }, finish);
}

// One step of the advance from (col, row); stop when the walk must end where it is.
bool TVedIvuzedOvuv::AdvanceStep(int& col, int& row, bool forward, TPoint span, bool& stop)
{
    const int firstCol = GetFixedCols();
    const int lastCol = GetColCount() - FFixedRightCols - 1;
    const int lastRow = GetRowCount() - FFixedFooters - 1;
    stop = false;
    if (forward && FNavigation->AdvanceDirection == adLeftRight) {
        // span.X is the number of extra columns the cell covers: from column 1 with span.X 2 the
        // step lands on column 4, past the covered ones.
        if (col + span.X < lastCol) {
            col += span.X + 1;
        } else if (row + 1 != lastRow + 1) {
            col = firstCol;
            ++row;
        } else if (FNavigation->AdvanceInsert) {
            bool canAdd = true;
            QueryAddRow(canAdd);
            col = firstCol;
            if (canAdd) {
                AddRow();
                ++row;
                if (OnAutoAddRow)
                    OnAutoAddRow(this, GetRowCount() - FFixedFooters - 1);
                // A new row without an editable cell ends the walk; going on would reach its end
                // and ask for yet another row.
                bool anyEditable = false;
                for (int c = GetFixedCols(); c < GetColCount() && !anyEditable; ++c)
                    anyEditable = IsEditable(RealColIndex(c), row);
                if (!anyEditable)
                    stop = true;
            }
        } else {
            row = GetFixedRows();
            col = firstCol;
        }
    } else if (forward) {
        if (row == lastRow) {
            if (col + 1 != GetColCount() - FFixedRightCols) {
                row = GetFixedRows();
                // The bound matters for a start inside the right-fixed columns: with 6 columns, 1
                // of them fixed on the right, column 5 steps to 6 and wraps to firstCol.
                if (++col >= GetColCount())
                    col = firstCol;
            } else if (FNavigation->AdvanceInsert) {
                SetColCount(GetColCount() + 1);
                col += span.X + 1;
                row = GetFixedRows();
                if (OnAutoInsertCol)
                    OnAutoInsertCol(this, GetColCount() - FFixedRightCols - 1);
            } else {
                row = GetFixedRows();
                col = firstCol;
            }
            Invalidate();
        } else {
            ++row;
        }
    } else if (FNavigation->AdvanceDirection == adLeftRight) {
        if (col > firstCol) {
            --col;
        } else {
            // Going back from the first column enters the row above at its end, and the top row
            // wraps to lastRow. The span plays no part going backward.
            row = row > GetFixedRows() ? row - 1 : lastRow;
            col = lastCol;
        }
    } else {
        if (row > GetFixedRows()) {
            --row;
        } else {
            col = col > firstCol ? col - 1 : lastCol;
            row = lastRow;
        }
    }
    return !stop;
}

void TVedIvuzedOvuv::AdvanceEdit(int col, int row, bool force, bool showEditor, bool forward, bool recursive)
{
    if (!FNavigation->AdvanceOnEnter && !force)
        return;
    if (FMouseActions->RangeSelectAndEdit && !GetOptions().Contains(goEditing))
        SetOptions(GetOptions() + goEditing);
    // A recursive call keeps the origin of the first one, so the handlers still hear where the
    // advance began.
    if (!recursive) {
        FAdvanceFromCol = col;
        FAdvanceFromRow = row;
    }
    const int startCol = col, startRow = row;
    FFirstEditKey = 0;
    // The walk over read-only cells ends after one full pass over the grid: with no editable cell at
    // all the current cell stays where it is.
    const long cells = static_cast<long>(GetColCount()) * GetRowCount();
    // A 5 by 4 grid allows 21 steps. The count is taken before AdvanceStep can add rows or
    // columns, so growth does not lengthen the walk.
    for (long visited = 0; visited <= cells; ++visited) {
        const TPoint span = CellSpan(RealColIndex(col), row);
        bool stop = false;
        if (!AdvanceStep(col, row, forward, span, stop))
            return;
        // Back at a read-only start, the round is complete. An editable start falls through
        // instead and is offered to the handlers like another cell.
        if (col == startCol && row == startRow && visited > 0 && !IsEditable(RealColIndex(col), row))
            return;
        const int realCol = RealColIndex(col);
        if (!IsEditable(realCol, row))
            continue;
        bool allow = true;
        if (OnAutoAdvance)
            OnAutoAdvance(this, FAdvanceFromRow, FAdvanceFromCol, row, col, allow);
        if (allow && OnCellChanging)
            OnCellChanging(this, FAdvanceFromRow, FAdvanceFromCol, row, col, allow);
        FAdvancing = true;
        if (allow)
            MoveColRow(col, row, true, true);
        else
            SelectCell(startCol, startRow);
        FAdvancing = false;
        const TPoint base = StoreBase(GetCol(), GetRow());
        if (!allow || !IsEditable(base.X, base.Y))
            return;
        if (HasStaticEdit(base.X, base.Y)) {
            // A check box, radio or button cell is operated as a click on it would.
            const TPoint startBase = StoreBase(startCol, startRow);
            if (!HasStaticEdit(startBase.X, startBase.Y)) {
                const TRect r = CellRect(GetCol(), GetRow());
                FAdvancing = true;
                MouseDown(mbLeft, TShiftState{}, r.Left + 2, r.Top + 2);
                MouseUp(mbLeft, TShiftState{}, r.Left + 2, r.Top + 2);
                if (FNavigation->AdvanceDirection == adTopBottom)
                    HideEditor();
                FAdvancing = false;
            }
            // This second call comes after the move, so its answer has nothing left to stop and is
            // dropped.
            bool ignored = true;
            if (OnCellChanging)
                OnCellChanging(this, startRow, startCol, GetRow(), GetCol(), ignored);
            if (!IsTextEditor(EditorOf(startCol, startRow)))
                TBaseGrid::HideEditor();
        } else if (showEditor) {
            TBaseGrid::ShowEditor();
        }
        return;
    }
}

void TVedIvuzedOvuv::KeyPress(WideChar& key)
{
    const TPoint base = StoreBase(GetCol(), GetRow());
    if (key == 27) {
        if (GetOptions().Contains(goEditing) && FEditPending)
            RestoreCache();
        if (OnKeyPress)
            OnKeyPress(this, key);
        return;
    }
    // With advancing off, Enter on a read-only cell is consumed: the event sees it, then the key
    // is zeroed.
    if (key == 13 && !FNavigation->AdvanceOnEnter && !IsEditable(base.X, base.Y)) {
        if (OnKeyPress)
            OnKeyPress(this, key);
        key = 0;
        return;
    }
    if (key == 13 && (!Focused() || HasStaticEdit(base.X, base.Y))) {
        const int oldCol = GetCol();
        AdvanceEdit(GetCol(), GetRow(), false, false, true, false);
        const TPoint landed = StoreBase(oldCol, GetRow());
        if (HasStaticEdit(landed.X, landed.Y)) {
            if (OnKeyPress)
                OnKeyPress(this, key);
            return;
        }
    }
    if (!GetOptions().Contains(goEditing) && FNavigation->AutoGotoWhenSorted && key >= 8) {
        // The typed text lapses after a pause (the grid timer) and on navigation keys and clicks.
        if (FNavigation->AutoGotoIncremental) {
            if (key == 8) {
                if (!FIncrementalText.empty())
                    FIncrementalText.pop_back();
            } else {
                FIncrementalText += static_cast<char>(key);
            }
            FIncrementalTicks = 0;
        } else {
            FIncrementalText = AnsiString(1, static_cast<char>(key));
        }
        const int found = Search(UpperCase(FIncrementalText));
        // A miss drops the collected text, so the next key starts a new search instead of
        // extending one that failed.
        if (found == -1)
            FIncrementalText.clear();
        else
            SetRow(found);
    }
    // The character that opens an edit control is typed into it once it shows.
    if (key >= 32 && !GetEditorMode() && !FEditorShowing)
        FFirstEditKey = key;
    TBaseGrid::KeyPress(key);
    // Cleared even if no editor opened, so the character cannot turn up in one opened later.
    FFirstEditKey = 0;
}
