// The string grid's keys around the platform grid's navigation: F2, Enter and Space on in-cell controls,
// Home and End by row or column, node keys, skipping fixed cells, appending a row with Down, inserting,
// deleting and selecting all rows, the disjunct selections' keys, Tab advance, typed characters, key up.
#include "grid/core/Rudiviz.h"

#include "grid/support/Gxutil.h"

#include <algorithm>
#include <vector>

namespace {

// Case is ignored by raising a copy to upper case first, so "<control", "<Control" and "<CONTROL"
// are found alike and the caller's text stays as it was.
bool HoldsMarkupControl(const AnsiString& text)
{
    AnsiString upper = text;
    // The shift covers a to z and leaves other characters alone, whatever the locale, which is
    // enough for a tag name in plain ASCII.
    for (char& c : upper)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return upper.find("<CONTROL") != AnsiString::npos;
}

}  // namespace

// Left border for Home, Tab and Ctrl+A. A grid with nodes but no fixed column still reports 1
// here, so column 0 stays out of those moves and selections.
int TVedIvuzedOvuv::FixedColsVis()
{
    const int fixed = GetFixedColsEx();
    return fixed == 0 && HasNodes() ? 1 : fixed;
}

// The fixed right columns are the last FFixedRightCols real columns; the hidden ones among them
// take no room on screen and are subtracted. With 10 real columns, 2 fixed at the right and real
// column 9 hidden, the loop visits 8 and 9 and returns 1.
int TVedIvuzedOvuv::NumFixedRightVis() const
{
    int shown = FFixedRightCols;
    const int total = TotalColCount();
    for (int real = std::max(0, total - FFixedRightCols); real < total; ++real)
        if (IsHiddenColumn(real))
            --shown;
    return std::max(0, shown);
}

// Takes a display column. The platform's answer is the starting value, and GetCellFixed, which
// wants the real column, receives it by reference and has the last word.
bool TVedIvuzedOvuv::CellIsFixed(int col, int row)
{
    bool fixed = IsFixed(col, row);
    GetCellFixed(RemapCol(col), row, fixed);
    return fixed;
}

// Tells TabEdit where it may stop: inside the grid, not on a cell that a merge covers, not fixed
// and, in a grid that edits, not read-only.
bool TVedIvuzedOvuv::IsTabbable(int col, int row)
{
    if (col < 0 || row < 0 || col >= GetColCount() || row >= GetRowCount() || !IsBaseCell(col, row))
        return false;
    // A read-only current cell suspends goEditing for itself only; the grid still edits the cells Tab reaches.
    if (GridEdits()) {
        // GetCellReadOnly works the other way round from its name: the flag goes in as "may edit"
        // and comes back false for a read-only cell.
        bool canEdit = true;
        GetCellReadOnly(RemapCol(col), row, canEdit);
        return canEdit && !CellIsFixed(col, row);
    }
    return !CellIsFixed(col, row);
}

// ---- key down ----

// The floating footer's strip covers the bottom of the grid: the rows move up until the current row is
// clear of it, as far as the grid scrolls.
void TVedIvuzedOvuv::KeepCurrentRowAboveFooter()
{
    if (!FFloatingFooter->GetVisible())
        return;
    const int row = GetRow();
    const int stripTop = GetClientHeight() - FFloatingFooter->GetHeight();
    // Scrolls one row per turn. With the strip starting at 180 and the current row ending at 200,
    // a single 20-pixel row scrolled away ends the loop, as 180 is not past 180. The loop also
    // ends once the current row is the top row, so that row is not scrolled out of view.
    while (GetTopRow() < row && CellRect(GetCol(), row).Bottom > stripTop) {
        const int top = GetTopRow();
        SetTopRow(top + 1);
        // A top row that did not change means the grid can scroll no further; without this exit
        // the loop would spin forever.
        if (GetTopRow() == top)
            break;
    }
}

// Runs in three stages: keys handled completely here return early, then the platform handler
// navigates, then the code after it works on the cell reached. A new key belongs before or after
// TBaseGrid::WMKeyDown according to whether it needs the old or the new cell.
void TVedIvuzedOvuv::WMKeyDown(TWMKey& message)
{
    Word key = message.CharCode();
    const TShiftState shift = GetShiftState();
    // These hold the cell and scroll position from before the key. They are not refreshed, so code
    // after a move has to call GetRow() and GetCol() again.
    const int leftCol = GetLeftCol(), col = GetCol(), row = GetRow();
    const int realCol = RemapCol(col);
    FLastSelection = GetSelection();
    const int fixedRows = GetFixedRowsEx(), fixedCols = GetFixedColsEx();
    // Ends a key that will not reach the platform handler. OnKeyDown is raised from here for that
    // reason, and it gets a copy, so a handler that changes the key has no effect on what follows.
    auto swallow = [&] {
        Word copy = key;
        if (OnKeyDown)
            OnKeyDown(this, copy, shift);
        message.SetCharCode(0);
        message.Result() = 1;
    };
    // Needs goEditing as the starting value, then lets GetCellReadOnly and the fixed test narrow
    // it down for the current cell.
    auto cellEditable = [&] {
        bool canEdit = GetOptions().Contains(goEditing);
        GetCellReadOnly(realCol, row, canEdit);
        return canEdit && !CellIsFixed(col, row);
    };

    // In this mode goEditing is off until an edit starts. The test therefore starts from true
    // instead of from the option, and the option is switched on before the next F2 block, whose
    // cellEditable() would otherwise refuse the cell.
    if (key == VK_F2 && FMouseActions->RangeSelectAndEdit && !GetOptions().Contains(goEditing)) {
        bool canEdit = true;
        GetCellReadOnly(realCol, row, canEdit);
        if (!canEdit || CellIsFixed(col, row)) {
            swallow();
            return;
        }
        SetOptions(GetOptions() + goEditing);
    }
    if (key == VK_F2) {
        if (!cellEditable()) {
            swallow();
            return;
        }
        // A markup cell's controls are its editors: F2 opens the first of them. The text editor would show
        // the markup stripped and store it so.
        const AnsiString text = GetCellEx(realCol, row);
        if (::TextType(text, FEnableHTML) == ttHTML && HoldsMarkupControl(text)) {
            // The return below keeps F2 from the platform handler, which would open the text
            // editor over the control.
            message.Result() = 1;
            InitValidate(col, row);
            AdvanceHTMLEdit(col, row, "");
            return;
        }
    }
    // Enter on a cell that cannot be edited stops here, so the button branch below sees Enter for
    // editable cells and the platform handler does not see it for the others.
    if (key == VK_RETURN && !cellEditable()) {
        swallow();
        return;
    }
    // Space tries the check box, then the radio button, then the button; Enter can match just the
    // button. There is no return, so the key goes on to the platform handler and Space may still
    // toggle the disjunct selection further down.
    if ((key == VK_RETURN || key == VK_SPACE) && HasStaticEdit(realCol, row)) {
        const bool canEdit = InputCanEdit(realCol, row);
        if (key == VK_SPACE && HasCheckBox(realCol, row) && (canEdit || FControlLook->GetCheckAlwaysActive())) {
            ToggleCheck(realCol, row, true);
            if (FShowModified->GetEnabled()) {
                SetRowModified(row, true);
                RepaintCell(0, row);
            }
            // The state is read back after the toggle, so the handler gets what the cell now
            // holds.
            bool state = false;
            GetCheckBoxState(realCol, row, state);
            if (OnCheckBoxClick)
                OnCheckBoxClick(this, realCol, row, state);
        } else if (key == VK_SPACE && IsRadio(realCol, row) && (canEdit || FControlLook->GetRadioAlwaysActive())) {
            ToggleRadio(realCol, row, true);
            int index = -1;
            GetRadioIdx(realCol, row, index);
            if (OnRadioClick)
                OnRadioClick(this, realCol, row, index);
        } else if (HasButton(realCol, row) && canEdit && OnButtonClick)
            OnButtonClick(this, realCol, row);
        RepaintCell(col, row);
    }

    if (key == VK_HOME || key == VK_END) {
        // With one row left, the kept header, there is no normal row to aim at, so the platform
        // handler deals with the key.
        if (FFixedRowAlways && GetRowCount() == 1) {
            TBaseGrid::WMKeyDown(message);
            return;
        }
        const bool rowSelect = GetOptions().Contains(goRowSelect);
        const THomeEndAction action = FNavigation->HomeEndKey;
        if (action == heFirstLastRow) {
            const bool floating = FFloatingFooter->GetVisible();
            int target = fixedRows;
            if (key == VK_END) {
                // The last normal row. With 10 rows, a floating footer gives 8, as row 9 holds the
                // footer; two fixed footer rows and no floating footer give 10 - 2 - 1 = 7.
                target = floating && GetRowCount() > 2 ? GetRowCount() - 2 : GetRowCount() - FFixedFooters - 1;
                if (FFixedFooters > 0 && !floating)
                    SetTopRow(GetRowCount() - GetVisibleRowCount());
            }
            // A grid without normal rows would give a target inside the header; this lifts it to
            // the first row below the header.
            target = std::max(fixedRows, target);
            if (shift.Contains(ssShift))
                SetSelection({fixedCols, row, GetColCount() - 1, target});
            else
                MoveColRow(col, target, true, true);
            SelectBaseCell();
            // Without Shift the earlier row marks go first; then the selection just made is
            // carried over into the row marks, so it has to be set before this point.
            if (FMouseActions->DisjunctRowSelect) {
                if (!shift.Contains(ssShift))
                    ClearRowSelect();
                SelectToRowSelect(false);
            }
            if (key == VK_END && floating) {
                // Scroll to the very end first, then correct: at the end of the grid the strip may
                // cover the current row, and the helper can only move the top row further down as
                // far as the grid allows.
                SetTopRow(GetRowCount() - GetVisibleRowCount());
                KeepCurrentRowAboveFooter();
            }
            swallow();
            // Has to follow swallow(), which sets the result to 1.
            message.Result() = 0;
            // Selecting across the full row may have scrolled sideways; the left column noted at
            // the start is put back.
            if (rowSelect && FNavigation->KeepHorizScroll)
                RestoreLeftCol(leftCol);
            SelectionDiffers(FLastSelection);
            return;
        }
        // Ctrl+End goes to the last row; where the floating footer shows that row, to the row above it.
        if (key == VK_END && shift.Contains(ssCtrl) && GetLastRowIsFooter() && GetRowCount() - 2 >= fixedRows) {
            // The third argument of MoveColRow moves the selection's anchor along. Shift in a
            // range-selecting grid keeps the anchor, so the selection grows to the target row.
            const bool extend = shift.Contains(ssShift) && GetOptions().Contains(goRangeSelect);
            MoveColRow(col, GetRowCount() - 2, !extend, true);
            SelectBaseCell();
            KeepCurrentRowAboveFooter();
            swallow();
            message.Result() = 0;
            SelectionDiffers(FLastSelection);
            return;
        }
        // The whole row is selected anyway, so Home and End serve to scroll sideways: with 20
        // columns and 5 visible, End makes column 15 the leftmost.
        if (rowSelect) {
            if (key == VK_HOME) {
                MoveColRow(FixedColsVis(), row, true, true);
                SelectBaseCell();
                SetLeftCol(FixedColsVis());
            } else {
                MoveColRow(GetColCount() - 1, row, true, true);
                SelectBaseCell();
                SetLeftCol(GetColCount() - GetVisibleColCount());
            }
            swallow();
            message.Result() = 0;
            SelectionDiffers(FLastSelection);
            return;
        }
    }

    // The node methods take real row numbers while the current row is a display row, hence the
    // conversion. The key is not used up here and goes on to the code below.
    if ((key == VK_RIGHT || key == VK_LEFT) && IsNode(row) && IsMergedCell(col, row)) {
        if (key == VK_RIGHT)
            ExpandNode(RealRowIndex(row));
        else
            ContractNode(RealRowIndex(row));
    }
    // TabEdit raises OnKeyDown itself, so swallow() is not used here; it would raise the event a
    // second time.
    if (key == VK_TAB && GetOptions().Contains(goTabs)) {
        TabEdit(shift.Contains(ssShift));
        message.SetCharCode(0);
        message.Result() = 1;
        SelectionDiffers(FLastSelection);
        return;
    }

    if (FNavigation->SkipFixedCells && (key == VK_LEFT || key == VK_RIGHT || key == VK_UP || key == VK_DOWN)) {
        const bool rtl = UseRightToLeftAlignment();
        // Left and right mean towards lower and higher columns. In a right-to-left grid VK_RIGHT
        // gives left = true. The second half keeps Up and Down out, which would pass the first
        // half there.
        const bool left = (key == VK_LEFT) != rtl && (key == VK_LEFT || key == VK_RIGHT);
        const bool right = (key == VK_RIGHT) != rtl && (key == VK_LEFT || key == VK_RIGHT);
        const int rightEnd = GetColCount() - FFixedRightCols;
        const int bottomEnd = GetRowCount() - FFixedFooters;
        int target = -1;
        // The cells the arrows jump over are those fixed by their properties or OnIsFixedCell; the footer
        // rows and the fixed right columns lie outside the walk (Down above the footer may append a row).
        auto fixedByCell = [this](int c, int r) {
            bool fixed = false;
            GetCellFixed(c, r, fixed);
            return fixed;
        };
        // Set as soon as the neighbour in the key's direction is fixed, even if no free cell
        // follows: the key is then used up and the current cell stays. A free neighbour leaves the
        // move to the platform handler.
        bool jump = false;
        if (left && col > fixedCols && fixedByCell(col - 1, row)) {
            jump = true;
            // Walks on to the nearest free cell. From column 5 with columns 4 and 3 fixed, the
            // loop passes both and stops with target 2; the other three directions work the same
            // way.
            for (int c = col - 1; c >= fixedCols && target < 0; --c)
                if (!fixedByCell(c, row))
                    target = c;
            if (target >= 0)
                MoveColRow(target, row, true, true);
        } else if (right && col + 1 < rightEnd && fixedByCell(col + 1, row)) {
            jump = true;
            for (int c = col + 1; c < rightEnd && target < 0; ++c)
                if (!fixedByCell(c, row))
                    target = c;
            if (target >= 0)
                MoveColRow(target, row, true, true);
        } else if (key == VK_UP && row > fixedRows && fixedByCell(col, row - 1)) {
            jump = true;
            for (int r = row - 1; r >= fixedRows && target < 0; --r)
                if (!fixedByCell(col, r))
                    target = r;
            if (target >= 0)
                MoveColRow(col, target, true, true);
        } else if (key == VK_DOWN && row < bottomEnd && row + 1 < GetRowCount() && fixedByCell(col, row + 1)) {
            jump = true;
            for (int r = row + 1; r < bottomEnd && target < 0; ++r)
                if (!fixedByCell(col, r))
                    target = r;
            if (target >= 0)
                MoveColRow(col, target, true, true);
        }
        // The platform handler is skipped, so OnKeyDown is raised here; letting the key through
        // would move the cell once more.
        if (jump) {
            Word copy = key;
            if (OnKeyDown)
                OnKeyDown(this, copy, shift);
            message.SetCharCode(0);
            SelectionDiffers(FLastSelection);
            return;
        }
    }

    const bool floating = FFloatingFooter->GetVisible();
    // Down on the last normal row adds a row before the platform handler runs, so that without
    // footers the handler's own Down finds the new row to move to. With 10 rows and a floating
    // footer the key counts in row 8.
    if (key == VK_DOWN && FNavigation->AppendOnArrowDown &&
        (row == GetRowCount() - FFixedFooters - 1 || (floating && row == GetRowCount() - 2))) {
        bool canAdd = true;
        QueryAddRow(canAdd);
        if (canAdd) {
            if (floating) {
                // The floating footer's texts stay in the last row: the row appended after it takes them, and
                // the old footer row becomes the new, empty normal row.
                const int footerRow = GetRowCount() - 1;
                // Read before the append and written back after it. With 6 rows the footer is row
                // 5; after the append row 5 is cleared and the texts go to row 6.
                std::vector<AnsiString> footer;
                for (int c = 0; c < StorageColCount(); ++c)
                    footer.push_back(GetGridCell(c, footerRow));
                DoAppendRow();
                ClearRows(footerRow, 1);
                for (int c = 0; c < static_cast<int>(footer.size()); ++c)
                    SetGridCell(c, GetRowCount() - 1, footer[static_cast<size_t>(c)]);
            } else {
                DoAppendRow();
            }
            if (floating || FFixedFooters > 0)
                MoveColRow(col, row + 1, true, true);
            if (floating)
                CalcFooter(-1);
            if (OnAutoAddRow)
                OnAutoAddRow(this, GetRow());
        }
    }
    // Catches moves made above, before the platform handler. FLastSelection is brought up to date
    // too, so the SelectionDiffers at the end compares with the selection as it stands here.
    if (FSelectionRectangle && !(GetSelection() == FLastSelection)) {
        Invalidate();
        FLastSelection = GetSelection();
    }

    // From here on GetRow() and GetCol() give the cell the key led to, while row and col still
    // name the old one.
    TBaseGrid::WMKeyDown(message);

    if ((key == VK_PRIOR || key == VK_NEXT || key == VK_UP || key == VK_DOWN) &&
        GetOptions().Contains(goRowSelect) && FNavigation->KeepHorizScroll)
        RestoreLeftCol(leftCol);
    // Persistent row marks are addressed by a remapped index, others by the display row. It is
    // taken after the platform handler, so an arrow key marks the row it reached.
    const int selRow =
        FMouseActions->DisjunctRowSelect && FMouseActions->RowSelectPersistent ? RemapRowInv(GetRow()) : GetRow();
    const bool noModifier = !shift.Contains(ssShift) && !shift.Contains(ssCtrl) && !shift.Contains(ssAlt);

    // A clipboard short-cut is all the key does.
    const bool clipboardKey = ClipboardShortCut(key, shift);
    if (clipboardKey) {
    } else if (key == VK_INSERT && noModifier && FNavigation->AllowInsertRow) {
        // The query can refuse the insertion by clearing the flag; the key then ends here.
        bool allow = true;
        QueryInsertRow(GetRow(), allow);
        if (!allow)
            return;
        // Inserting after puts the row one below and moves the current cell onto it. Inserting
        // before makes no move, as the current index is where the new row is placed.
        if (FNavigation->InsertPosition == pInsertAfter) {
            if (FFixedRowAlways && GetRowCount() <= fixedRows) {
                // Only the kept header is left: the new row goes below it.
                DoInsertRow(fixedRows);
                MoveColRow(GetCol(), 1, true, true);
            } else {
                DoInsertRow(GetRow() + 1);
                if (GetRow() + 1 < GetRowCount())
                    MoveColRow(GetCol(), GetRow() + 1, true, true);
            }
        } else if (FFixedRowAlways && GetRowCount() <= fixedRows) {
            DoInsertRow(fixedRows);
            MoveColRow(GetCol(), fixedRows, true, true);
        } else
            DoInsertRow(GetRow());
    } else if (key == 'A' && shift.Contains(ssCtrl) &&
               (GetOptions().Contains(goRowSelect) || GetOptions().Contains(goRangeSelect))) {
        // Left, top, right, bottom without the fixed parts. With 8 columns and 20 rows, one fixed
        // on each side, this is columns 1 to 6 and rows 1 to 18.
        TGridRect all{FixedColsVis(), fixedRows, GetColCount() - FFixedRightCols - 1, GetRowCount() - FFixedFooters - 1};
        if (FMouseActions->DisjunctRowSelect)
            for (int r = all.Top; r <= all.Bottom; ++r)
                SetRowSelect(RowSelectIndex(r), true);
        else
            UpdateOnSelection(all);
        SetSelection(all);
        Invalidate();
        SelectionDiffers(FLastSelection);
        return;
    } else if (key >= VK_PRIOR && key <= VK_DOWN) {
        // A plain navigation key drops the earlier marks and marks the new row, Ctrl adds the row
        // to them, and Shift marks the range up to it. Columns follow the same pattern below.
        if (FMouseActions->DisjunctRowSelect) {
            if (!shift.Contains(ssShift) && !shift.Contains(ssCtrl))
                ClearRowSelect();
            if (shift.Contains(ssShift))
                SelectToRowSelect(true);
            else
                SetRowSelect(selRow, true);
        }
        if (FMouseActions->DisjunctColSelect) {
            if (!shift.Contains(ssShift) && !shift.Contains(ssCtrl))
                ClearColSelect();
            if (shift.Contains(ssShift))
                SelectToColSelect(true);
            else
                SetColSelect(GetCol(), true);
        }
    } else if (key == VK_SPACE) {
        // Space flips the mark of the current row, and of the current column if columns are marked
        // too, leaving the other marks alone.
        if (FMouseActions->DisjunctRowSelect)
            SetRowSelect(selRow, !GetRowSelect(selRow));
        if (FMouseActions->DisjunctColSelect)
            SetColSelect(GetCol(), !GetColSelect(GetCol()));
    }
    // Shift+Delete is a cut when clipboard keys are on, which is why clipboardKey is tested again.
    // At least one normal row must exist: 3 rows with one header and one fixed footer leave 1 and
    // pass, 2 rows leave 0 and do not.
    if (!clipboardKey && key == VK_DELETE && !shift.Contains(ssAlt) && FNavigation->AllowDeleteRow &&
        GetRowCount() - FFixedFooters - fixedRows >= 1) {
        bool canDelete = true;
        if (OnCanDeleteRow)
            OnCanDeleteRow(this, GetRow(), canDelete);
        if (!canDelete)
            return;
        DoDeleteRow(GetRow());
        // Deleting the last normal row can leave the current cell on the footer. With 6 rows and
        // row 4 deleted, row 4 is now the footer of 5 rows, so the cell moves up to row 3.
        if (floating && GetRow() == GetRowCount() - 1 && GetRowCount() > 2)
            MoveColRow(GetCol(), GetRowCount() - 2, true, true);
        // The row that now stands here is what a later validation compares with, not the deleted one.
        InitValidate(GetCol(), GetRow());
    }
    SelectionDiffers(FLastSelection);
}

// Returns true when the key is a clipboard combination, also when a handler refused the action, so
// a refused cut does not go on to delete a row.
bool TVedIvuzedOvuv::ClipboardShortCut(Word key, TShiftState shift)
{
    if (!FNavigation->AllowClipboardShortCuts)
        return false;
    enum class TClipKey { None, Cut, Paste, Copy };
    const bool ctrl = shift.Contains(ssCtrl), shifted = shift.Contains(ssShift);
    TClipKey action = TClipKey::None;
    // The Ctrl tests come before the Shift tests, so Ctrl+Shift+Insert copies and does not paste.
    if (ctrl && key == 'X')
        action = TClipKey::Cut;
    else if (ctrl && key == 'V')
        action = TClipKey::Paste;
    else if (ctrl && (key == VK_INSERT || key == 'C'))
        action = TClipKey::Copy;
    else if (shifted && key == VK_INSERT)
        action = TClipKey::Paste;
    else if (shifted && key == VK_DELETE)
        action = TClipKey::Cut;
    // Without a handler the action goes ahead; a handler stops it by clearing the flag.
    bool allow = true;
    switch (action) {
    case TClipKey::None: return false;
    case TClipKey::Cut:
        if (OnClipboardCut)
            OnClipboardCut(this, allow);
        if (allow)
            CutSelectionToClipboard();
        break;
    case TClipKey::Paste:
        if (OnClipboardPaste)
            OnClipboardPaste(this, allow);
        if (allow)
            PasteSelectionFromClipboard();
        break;
    case TClipKey::Copy:
        if (OnClipboardCopy)
            OnClipboardCopy(this, allow);
        if (allow)
            CopySelectionToClipboard();
        break;
    }
    return true;
}

void TVedIvuzedOvuv::KeyDown(Word& key, TShiftState shift)
{
    // The text editor hands its Enter to the grid, which closes the editor; the cell then moves on.
    TInplaceEdit* editor = GetInplaceEditor();
    // Worked out before the platform handler runs, because that handler closes the editor and the
    // mode and focus tested here would be gone.
    const bool enterLeavesEditor = key == VK_RETURN && GetEditorMode() && editor && editor->Focused() &&
                                   !FNavigation->LineFeedOnEnter && !shift.Contains(ssCtrl);
    TBaseGrid::KeyDown(key, shift);
    // If the editor is still open after Enter, the edit was not finished and the cell stays where
    // it is.
    if (enterLeavesEditor && !GetEditorMode())
        AdvanceEdit(GetCol(), GetRow(), false, false, true, false);
}

// ---- rows the keys insert, delete and append ----

void TVedIvuzedOvuv::DoAppendRow() { SetRowCount(GetRowCount() + 1); }

// ---- Tab ----

void TVedIvuzedOvuv::TabEdit(bool backward)
{
    // A handler that changes the key cancels the Tab; the caller still uses the key up.
    if (OnKeyDown) {
        Word key = VK_TAB;
        OnKeyDown(this, key, backward ? TShiftState{ssShift} : TShiftState{});
        if (key != VK_TAB)
            return;
    }
    const int firstCol = FixedColsVis();
    // Tab works in display columns, so only the shown fixed right columns are taken off: 10
    // columns with one of two fixed right columns hidden end the walk at column 8.
    const int lastCol = GetColCount() - NumFixedRightVis() - 1;
    const int firstRow = GetFixedRowsEx();
    const int lastRow = GetRowCount() - FFixedFooters - 1;
    if (lastCol < firstCol || lastRow < firstRow)
        return;
    int col = GetCol(), row = GetRow();
    const bool topBottom = FNavigation->TabAdvanceDirection == adTopBottom;
    bool wrapped = false;
    // One pass over every cell at most: a grid with no cell to tab to leaves the current cell where it is.
    const long long limit = static_cast<long long>(lastCol - firstCol + 1) * (lastRow - firstRow + 1) + 1;
    bool found = false;
    // For 3 columns and 4 rows the walk gives up after 13 steps. The limit is computed in 64 bits,
    // so a large grid does not overflow it.
    for (long long step = 0; step < limit && !found; ++step) {
        if (!backward) {
            if (topBottom) {
                // The span counts the extra rows or columns a merged cell covers. From column 2
                // with a span of 1, the step leads to 2 + 1 + 1 = 4, past the covered column 3.
                const TPoint span = CellSpan(col, row);
                if (row + span.Y + 1 <= lastRow)
                    row += span.Y + 1;
                else {
                    row = firstRow;
                    if (col < lastCol)
                        ++col;
                    else {
                        col = firstCol;
                        // Set when the forward walk passes its last cell; the backward walk starts
                        // over at the end without setting it, so Shift+Tab does not hand the key
                        // to the parent.
                        wrapped = true;
                    }
                }
            } else {
                const TPoint span = CellSpan(col, row);
                if (col + span.X + 1 <= lastCol)
                    col += span.X + 1;
                else {
                    col = firstCol;
                    if (row < lastRow)
                        ++row;
                    else {
                        row = firstRow;
                        wrapped = true;
                    }
                }
            }
        } else if (topBottom) {
            // Going back needs no span: the step goes cell by cell, and IsTabbable turns down
            // covered cells until the merge's base cell is reached.
            if (row > firstRow)
                --row;
            else {
                row = lastRow;
                col = col > firstCol ? col - 1 : lastCol;
            }
        } else if (col > firstCol)
            --col;
        else {
            col = lastCol;
            row = row > firstRow ? row - 1 : lastRow;
        }
        found = IsTabbable(col, row);
    }
    if (!found)
        return;
    MoveColRow(col, row, true, true);
    // The cell has already moved to the start of the walk. The message is posted, not sent, so the
    // parent handles its Tab after this key is finished.
    if (wrapped && FNavigation->TabToNextAtEnd && GetParent() && GetParent()->HandleAllocated())
        PostMessage(GetParent()->GetHandle(), WM_KEYDOWN, VK_TAB, 0);
    if (FNavigation->AlwaysEdit && CanFocus())
        SetFocus();
}

// ---- characters and key up ----

void TVedIvuzedOvuv::WMChar(TWMKey& message)
{
    WideChar ch = static_cast<WideChar>(message.CharCode());
    const TShiftState shift = GetShiftState();
    // 3, 22 and 24 are the control characters of Ctrl+C, Ctrl+V and Ctrl+X. Their key-down has
    // already done the work, so the character is dropped here.
    if (FNavigation->AllowClipboardShortCuts && shift.Contains(ssCtrl) && (ch == 3 || ch == 22 || ch == 24)) {
        message.SetCharCode(0);
        return;
    }
    const int col = GetCol(), row = GetRow(), realCol = RemapCol(col);
    if (FMouseActions->RangeSelectAndEdit && !HasStaticEdit(realCol, row) && ch != VK_TAB && ch != VK_ESCAPE) {
        bool canEdit = true;
        GetCellReadOnly(realCol, row, canEdit);
        if (canEdit && !CellIsFixed(col, row)) {
            // The typed character is noted and editing switched on before the platform handler
            // runs, as that handler opens the editor in response to the character.
            FFirstEditKey = ch;
            SetOptions(GetOptions() + goEditing);
            if (col >= GetLeftCol() + GetVisibleColCount() || col < GetLeftCol() ||
                row >= GetTopRow() + GetVisibleRowCount() || row < GetTopRow())
                ScrollInView(col, row);
            TBaseGrid::WMChar(message);
            return;
        }
    }
    // The numeric keypad's "." (bit 22 of the key data) types the locale's decimal separator when asked to.
    if (ch == '.' && FExcelStyleDecimalSeparator && ((message.KeyData() >> 16) & 0x40) != 0) {
        // Shifting the key data by 16 brings bit 22 to bit 6, hence the mask 0x40. The message is
        // changed along with ch because the platform handler reads the message.
        ch = static_cast<WideChar>(GetFormatSettings().DecimalSeparator);
        message.SetCharCode(ch);
    }
    // A cell with a control in it takes no typed text; Enter still goes through to the platform
    // handler.
    if (HasStaticEdit(realCol, row) && ch != VK_RETURN) {
        message.SetCharCode(0);
        return;
    }
    // Backspace and characters from the space upwards can begin an edit; other control characters
    // leave FFirstEditKey as it was.
    if (GetOptions().Contains(goEditing) && (ch == VK_BACK || ch >= 32))
        FFirstEditKey = ch;
    TBaseGrid::WMChar(message);
}

// Clears the incremental text on the keys listed, so that typing afterwards starts from an empty
// text, and reopens the editor when the grid is set to edit all the time.
void TVedIvuzedOvuv::KeyUp(Word& key, TShiftState shift)
{
    switch (key) {
    case VK_PRIOR:
    case VK_NEXT:
    case VK_END:
    case VK_LEFT:
    case VK_RIGHT:
    case VK_UP:
    case VK_DOWN:
    case VK_INSERT:
    case VK_DELETE: FIncrementalText.clear(); break;
    default: break;
    }
    // Kept because the platform handler gets the key by reference and its handlers may change it.
    const Word released = key;
    TBaseGrid::KeyUp(key, shift);
    const bool arrow = released >= VK_LEFT && released <= VK_DOWN;
    // The key-down has already moved the cell, so the editor opens over the new one. Tab counts
    // only where goTabs lets it move between cells.
    if (FNavigation->AlwaysEdit && GetOptions().Contains(goEditing) && !GetEditorMode() &&
        (arrow || (released == VK_TAB && GetOptions().Contains(goTabs))))
        ShowEditor();
}

void TVedIvuzedOvuv::CMDialogChar(TWMKey& message)
{
    // Typing in the grid never reaches a dialog's accelerators; Alt with a letter does.
    if ((message.KeyData() & 0x20000000) != 0) {
        TBaseGrid::CMDialogChar(message);
        return;
    }
    // Clearing the character and returning 0 ends the message here, without the platform handler
    // looking for a matching accelerator.
    message.SetCharCode(0);
    message.Result() = 0;
}
