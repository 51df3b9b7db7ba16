// The string grid's in-place editing: what opens, closes, posts and cancels an editor, validation of the
// edited value, the advance after Enter, and the edit controls filled from and written back to the cell.
#include "grid/core/GridEditLink.h"
#include "grid/core/GridEditors.h"
#include "grid/core/tests/GridTestSupport.h"
#include "grid/exchange/GridHints.h"

#include "framework/core/SysUtils.h"
#include "framework/controls/Clipbrd.h"
#include "framework/core/TextCodec.h"
#include "framework/testing/TestKit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

namespace {

// Gives each case a visible 5 by 4 grid that may edit and already has the focus. The advance tests
// wrap from column 4 to column 1 and from row 3 to row 1, so their walks stay off column 0 and row
// 0. Table tests build one of these inside the loop, so no open editor, handler or cell text
// reaches the next case.
struct EditFixture : GridFixture {
    EditFixture()
    {
        Grid->SetColCount(5);
        Grid->SetRowCount(4);
        Grid->SetOptions(Grid->GetOptions() + goEditing);
        // The form has to be on screen before the grid can take the focus, so showing it and
        // handling the messages that causes come before SetFocus.
        Form->Show();
        ProcessPendingMessages();
        // The grid has the focus before any edit, as after a user's click: entering it later would
        // validate the edit in progress.
        Grid->SetFocus();
        ProcessPendingMessages();
    }
    // Cells by display column and row.
    void Put(int col, int row, const AnsiString& text) { Grid->SetCells(col, row, text); }
    AnsiString At(int col, int row) { return Grid->GetCells(col, row); }
    // Asks for one kind of editor in a single cell. Calls add up: each wraps the handler already
    // installed, so a test can name several cells, and cells that match none keep the type the
    // grid passed in. For the same cell the latest call wins, because its assignment runs after
    // the earlier handler.
    void EditorFor(int col, int row, TEditorType editor)
    {
        // The old handler is copied into the lambda before the assignment replaces it. Reading
        // Grid->OnGetEditorType at call time instead would find this same lambda and recurse
        // without end.
        Grid->OnGetEditorType = [col, row, editor, previous = Grid->OnGetEditorType](TObject* s, int c, int r,
                                                                                       TEditorType& e) {
            // On the first call for a grid there may be no earlier handler to pass the question
            // to.
            if (previous)
                previous(s, c, r, e);
            if (c == col && r == row)
                e = editor;
        };
    }
    TInplaceEdit* TextEditor() { return Grid->GetInplaceEditor(); }
};

// The editing state, as the lifecycle's state table names it.
enum class EditState { Idle, TextEditing, ControlEditing, ClosedUnvalidated };

// Derives the state from three flags of the grid. Showing and pending together mean an open edit,
// and GetEditorMode then tells the text editor from a separate control. Pending without showing is
// an edit that was closed but not yet validated. Whatever has nothing pending counts as Idle, even
// with the editor showing, so some tests also check GetEditorShowing or GetEditorMode themselves.
EditState StateOf(TVedIvuzedOvuv* grid)
{
    if (grid->GetEditorShowing() && grid->GetEditPending())
        return grid->GetEditorMode() ? EditState::TextEditing : EditState::ControlEditing;
    if (!grid->GetEditorShowing() && grid->GetEditPending())
        return EditState::ClosedUnvalidated;
    return EditState::Idle;
}

}  // namespace

// Presses F2 on cell (2, 2) under different editor types and cell kinds and compares the resulting
// state. Text types end in TextEditing and separate controls in ControlEditing. A cell with no
// editor, a check box or the read-only mark must leave the grid Idle.
TEST(GridEditLifecycle, WhatOpensAnEditorOnACell)
{
    struct Case {
        const char* name;
        TEditorType editor;
        bool checkBox;
        bool readOnly;
        EditState afterF2;
    } cases[] = {
        {"text editor", edNormal, false, false, EditState::TextEditing},
        {"numeric text editor", edNumeric, false, false, EditState::TextEditing},
        {"no editor", edNone, false, false, EditState::Idle},
        {"check box cell", edNormal, true, false, EditState::Idle},
        {"read-only cell", edNormal, false, true, EditState::Idle},
        {"spin control", edSpinEdit, false, false, EditState::ControlEditing},
        {"combo control", edComboList, false, false, EditState::ControlEditing},
        {"data check box without a control", edDataCheckBox, false, false, EditState::Idle},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EditFixture f;
        f.Grid->AddComboString("a");
        f.Put(2, 2, "12");
        f.EditorFor(2, 2, c.editor);
        // The check box and the read-only mark are set before the move, because arriving on a
        // read-only cell is what switches goEditing off.
        if (c.checkBox)
            f.Grid->AddCheckBox(2, 2, false, false);
        if (c.readOnly)
            f.Grid->SetReadOnly(2, 2, true);
        f.Grid->MoveColRow(2, 2, true, true);
        SendKeyTo(f.Grid, VK_F2);
        EXPECT_EQ(StateOf(f.Grid), c.afterF2);
        // StateOf reads GetEditorMode only when an edit is both showing and pending, so Idle alone
        // does not prove that the mode is off.
        if (c.afterF2 == EditState::Idle) {
            EXPECT_FALSE(f.Grid->GetEditorMode());
        }
        if (c.readOnly) {
            EXPECT_FALSE(f.Grid->GetOptions().Contains(goEditing)) << "a read-only cell takes goEditing away";
        }
    }
}

// Closes a text edit in three ways and looks at the cell afterwards. Hiding the editor and Enter
// both store "typed", while Escape must bring back "before".
TEST(GridEditLifecycle, ClosingPostsAndValidatesCancelRestores)
{
    struct Case {
        const char* name;
        Word closingKey;   // 0: the grid closes the editor itself
        const char* expected;
    } cases[] = {
        {"hide posts the typed text", 0, "typed"},
        {"Enter posts the typed text", VK_RETURN, "typed"},
        {"Escape cancels", VK_ESCAPE, "before"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EditFixture f;
        f.Put(1, 1, "before");
        // Goes to row 2 and back, so that the edit begins with a real arrival on (1, 1) after
        // "before" was stored, whichever cell was current at first.
        f.Grid->MoveColRow(1, 2, true, true);
        f.Grid->MoveColRow(1, 1, true, true);
        SendKeyTo(f.Grid, VK_F2);
        ASSERT_EQ(StateOf(f.Grid), EditState::TextEditing);
        f.TextEditor()->SetText("typed");
        // The key goes to the text editor rather than to the grid, since the editor is the one
        // with the keyboard while it is open.
        if (c.closingKey == 0)
            f.Grid->HideInplaceEdit();
        else
            SendKeyTo(f.TextEditor(), c.closingKey);
        // A move is what validates an edit still pending. Making one here shows that no way of
        // closing leaves anything behind, and in the Escape case that the cancelled text is not
        // written late.
        f.Grid->MoveColRow(1, 2, true, true);
        EXPECT_EQ(StateOf(f.Grid), EditState::Idle);
        EXPECT_EQ(f.At(1, 1), c.expected);
    }
}

// HideEditor takes the editor away but leaves its edit pending, unlike HideInplaceEdit, after
// which the tests find the grid Idle. The next move of the current cell settles the edit.
// Comparing the whole list checks the value and also that the validation ran exactly once.
TEST(GridEditLifecycle, AClosedEditIsValidatedWhenTheCurrentCellMoves)
{
    EditFixture f;
    std::vector<AnsiString> validated;
    f.Grid->OnCellValidate = [&](TObject*, int, int, AnsiString& value, bool&) { validated.push_back(value); };
    f.Grid->MoveColRow(1, 1, true, true);
    SendKeyTo(f.Grid, VK_F2);
    f.TextEditor()->SetText("new");
    f.Grid->HideEditor();
    EXPECT_EQ(StateOf(f.Grid), EditState::ClosedUnvalidated);
    f.Grid->MoveColRow(2, 1, true, true);
    EXPECT_EQ(StateOf(f.Grid), EditState::Idle);
    EXPECT_EQ(validated, std::vector<AnsiString>{"new"});
}

// Edits row 5, closes the editor without validating and then removes rows 1 and 2. The validation
// has to run before the rows shift, so that it names cell (1, 5) and its text travels with the
// row.
TEST(GridEditLifecycle, RemovingRowsValidatesAClosedEditInItsOwnCellAndPutsTheRowBackWithoutAsking)
{
    EditFixture f;
    f.Grid->SetRowCount(10);
    for (int row = 1; row < 10; ++row)
        f.Put(1, row, "r" + std::to_string(row));
    std::vector<std::string> validated;
    f.Grid->OnCellValidate = [&](TObject*, int col, int row, AnsiString& value, bool&) {
        validated.push_back(std::to_string(col) + "," + std::to_string(row) + ":" + value);
    };
    f.Grid->MoveColRow(1, 5, true, true);
    SendKeyTo(f.Grid, VK_F2);
    f.TextEditor()->SetText("typed");
    f.Grid->HideEditor();
    ASSERT_EQ(StateOf(f.Grid), EditState::ClosedUnvalidated);
    // A program that holds the user on a row refuses every move; putting the row back is no move.
    int asked = 0;
    // Installed only now, because a handler that refuses moves would also have stopped the
    // MoveColRow that reached row 5.
    f.Grid->OnCellChanging = [&](TObject*, int, int, int, int, bool& allow) {
        ++asked;
        allow = false;
    };
    // Removing two rows above carries the edited row from 5 to 3, and row 5 then holds r7. If the
    // pending text were settled only after the shift, "typed" would land on r7 instead of
    // replacing r5.
    f.Grid->RemoveRows(1, 2);
    EXPECT_EQ(validated, std::vector<std::string>{"1,5:typed"});
    std::string column;
    // The row count is read after the removal: 10 less 2 is 8, so the loop joins rows 1 to 7.
    for (int row = 1; row < f.Grid->GetRowCount(); ++row)
        column += f.At(1, row) + " ";
    EXPECT_EQ(column, "r3 r4 typed r6 r7 r8 r9 ");
    // The current row stays at number 5 although other text now stands there, and OnCellChanging
    // was not asked on the way.
    EXPECT_EQ(f.Grid->GetRow(), 5);
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(StateOf(f.Grid), EditState::Idle);
}

// Deletes the very row whose edit is closed but still pending. The pending edit must go with the
// row, otherwise the next move would validate "typed" against r3, which has moved up into row 2.
TEST(GridEditLifecycle, DeletingTheRowOfAClosedEditLeavesNothingToValidateInTheRowBelow)
{
    EditFixture f;
    // With this option the Delete key on the grid removes the current row, which the test needs
    // further down.
    f.Grid->GetNavigation()->AllowDeleteRow = true;
    for (int row = 1; row < 4; ++row)
        f.Put(1, row, "r" + std::to_string(row));
    int validations = 0;
    f.Grid->OnCellValidate = [&](TObject*, int, int, AnsiString&, bool&) { ++validations; };
    f.Grid->MoveColRow(1, 2, true, true);
    SendKeyTo(f.Grid, VK_F2);
    f.TextEditor()->SetText("typed");
    f.Grid->HideEditor();
    SendKeyTo(f.Grid, VK_DELETE);
    // Unless the row really went and r3 moved up, the checks after the next move would prove
    // nothing about the row below.
    ASSERT_EQ(f.At(1, 2), "r3");
    // Moves along the same row, since leaving the cell is the moment at which a leftover edit
    // would be validated.
    f.Grid->MoveColRow(2, 2, true, true);
    EXPECT_EQ(validations, 0) << "the row below was not edited";
    EXPECT_EQ(f.At(1, 2), "r3");
}

// The grid flips goEditing in its own options as the current cell changes, so the option describes
// the current cell and not just what the program set. It has to come back on the next editable
// cell, or one read-only cell would end editing for the whole grid.
TEST(GridEditLifecycle, MovingBetweenReadOnlyAndEditableCellsSwitchesGoEditing)
{
    EditFixture f;
    f.Grid->SetReadOnly(2, 1, true);
    f.Grid->MoveColRow(2, 1, true, true);
    EXPECT_FALSE(f.Grid->GetOptions().Contains(goEditing));
    f.Grid->MoveColRow(3, 1, true, true);
    EXPECT_TRUE(f.Grid->GetOptions().Contains(goEditing));
}

// Refuses the value "bad" when the cell is left by a move or by Enter. The current cell must stay,
// and the editor must be open again on the cell's text, which is "old" or the replacement the
// event supplied. A refused edit leaves no undo step and raises no OnCellsChanged.
TEST(GridValidation, ARefusedValueKeepsTheEditorOpenOnTheOldText)
{
    struct Case {
        const char* name;
        const char* replacement;   // what the event puts in; "" leaves the value alone
        const char* cellAfter;
        bool byEnter;              // left with Enter (its character follows) rather than by a move
    } cases[] = {
        {"refused unchanged", "", "old", false},
        {"refused with a replacement", "fixed", "fixed", false},
        {"refused on Enter", "", "old", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EditFixture f;
        TRudIvizUndoRedo undo(f.Form.get());
        f.Grid->SetUndoRedo(&undo);
        int changes = 0;
        // The counter is in place before Put stores "old" and must still read 0 at the end, so
        // neither the program's own store nor a replacement made by the validation raises the
        // event.
        f.Grid->OnCellsChanged = [&](TObject*, const TRect&) { ++changes; };
        // Refuses on each call and writes to value only when the case has a replacement. The value
        // is passed by reference, so what the handler assigns is what ends up in the cell.
        f.Grid->OnCellValidate = [&](TObject*, int, int, AnsiString& value, bool& valid) {
            valid = false;
            if (*c.replacement)
                value = c.replacement;
        };
        f.Put(1, 1, "old");
        f.Grid->MoveColRow(1, 2, true, true);
        f.Grid->MoveColRow(1, 1, true, true);
        SendKeyTo(f.Grid, VK_F2);
        f.TextEditor()->SetText("bad");
        if (c.byEnter)
            SendKeyTo(f.TextEditor(), VK_RETURN);
        else
            f.Grid->MoveColRow(1, 2, true, true);
        EXPECT_EQ(f.Grid->GetRow(), 1) << "the current cell stays on the refused cell";
        EXPECT_EQ(f.At(1, 1), c.cellAfter);
        EXPECT_EQ(StateOf(f.Grid), EditState::TextEditing) << "the editor is open again";
        // For Enter this also shows that the key's character, which follows the refusal, was not
        // typed into the reopened editor.
        EXPECT_EQ(f.TextEditor()->GetText(), c.cellAfter);
        EXPECT_EQ(undo.GetUndoItems()->Count(), 0);
        EXPECT_EQ(changes, 0);
        // The undo object is declared after the fixture and so is destroyed first. Detaching it
        // keeps the grid from holding a pointer to an object that is gone.
        f.Grid->SetUndoRedo(nullptr);
    }
}

// Edits the same cell twice, first with the text it already holds and then with a new one. Only
// the second may register a step, and undoing that step must give back "old".
TEST(GridValidation, AnAcceptedEditRegistersOneUndoStepAndAnUnchangedOneNone)
{
    EditFixture f;
    TRudIvizUndoRedo undo(f.Form.get());
    f.Grid->SetUndoRedo(&undo);
    f.Put(1, 1, "old");
    f.Grid->MoveColRow(1, 2, true, true);
    f.Grid->MoveColRow(1, 1, true, true);
    for (const char* typed : {"old", "new"}) {
        SendKeyTo(f.Grid, VK_F2);
        f.TextEditor()->SetText(typed);
        f.Grid->MoveColRow(1, 2, true, true);
        // Coming back to (1, 1) puts the current cell in place for the next F2 in the loop; the
        // move away on the line before is what ended the edit.
        f.Grid->MoveColRow(1, 1, true, true);
    }
    ASSERT_EQ(undo.GetUndoItems()->Count(), 1);
    EXPECT_EQ(f.At(1, 1), "new");
    undo.Undo();
    EXPECT_EQ(f.At(1, 1), "old");
    f.Grid->SetUndoRedo(nullptr);
}

// Calls AdvanceEdit directly, so only the walk is tested and not the handling of the key. The walk
// goes right, then down, then back to the first cell. With AdvanceInsert it appends a row at the
// last cell instead. Merged cells are left over their full width, and read-only cells are passed
// over.
TEST(GridAdvance, EnterMovesToTheNextEditableCell)
{
    struct Case {
        const char* name;
        TPoint from;
        TPoint expected;
        bool insert;
        bool merged;
        bool readOnly31;
        int rowCount;
    } cases[] = {
        {"next column", {2, 1}, {3, 1}, false, false, false, 4},
        {"end of row wraps to the next row", {4, 1}, {1, 2}, false, false, false, 4},
        {"last cell wraps to the first", {4, 3}, {1, 1}, false, false, false, 4},
        {"last cell appends a row", {4, 3}, {1, 4}, true, false, false, 5},
        {"a merged cell is left over its width", {1, 1}, {3, 1}, false, true, false, 4},
        {"a read-only cell is skipped", {2, 1}, {4, 1}, false, false, true, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EditFixture f;
        f.Grid->GetNavigation()->AdvanceOnEnter = true;
        f.Grid->GetNavigation()->AdvanceInsert = c.insert;
        std::vector<int> added;
        f.Grid->OnAutoAddRow = [&](TObject*, int row) { added.push_back(row); };
        // The block covers columns 1 and 2, so the step from column 1 has to reach column 3. Plain
        // counting would stop at column 2, inside the same merged cell.
        if (c.merged)
            f.Grid->MergeCells(1, 1, 2, 1);
        if (c.readOnly31)
            f.Grid->SetReadOnly(3, 1, true);
        f.Grid->MoveColRow(c.from.X, c.from.Y, true, true);
        // The fifth argument gives the direction, true for forward. The tests of backward walks
        // pass false there.
        f.Grid->AdvanceEdit(c.from.X, c.from.Y, false, false, true, false);
        EXPECT_EQ(f.Grid->GetCol(), c.expected.X);
        EXPECT_EQ(f.Grid->GetRow(), c.expected.Y);
        EXPECT_EQ(f.Grid->GetRowCount(), c.rowCount);
        // A grid of 4 rows has indexes 0 to 3, so the appended row is number 4 and the event has
        // to name it exactly once.
        if (c.insert) {
            EXPECT_EQ(added, std::vector<int>{4});
        }
    }
}

// When no cell may be edited, the search for the next one has to give up after a full round and
// leave the current cell at (2, 2). A walk that failed to notice this would hang the test rather
// than fail it. Both directions are tried forward and backward, as each wraps at a different edge.
TEST(GridAdvance, StopsAfterOneFullPassInEachDirection)
{
    for (TAdvanceDirection direction : {adLeftRight, adTopBottom}) {
        for (bool forward : {true, false}) {
            SCOPED_TRACE(testing::Message() << "direction " << direction << " forward " << forward);
            EditFixture f;
            f.Grid->GetNavigation()->AdvanceOnEnter = true;
            f.Grid->GetNavigation()->AdvanceDirection = direction;
            f.Grid->MoveColRow(2, 2, true, true);
            // Set after the move to (2, 2), so that the refusal concerns the walk alone.
            f.Grid->OnCanEditCell = [](TObject*, int, int, bool& canEdit) { canEdit = false; };
            f.Grid->AdvanceEdit(2, 2, false, true, forward, false);
            EXPECT_EQ(f.Grid->GetCol(), 2);
            EXPECT_EQ(f.Grid->GetRow(), 2);
            EXPECT_FALSE(f.Grid->GetEditorMode());
        }
    }
}

// Covers the wraps the forward table leaves out. Backward along rows, (1, 2) goes to the end of
// row 1, and (1, 1) goes round to the last cell (4, 3). Down the columns, (2, 3) goes on at the
// top of column 3, and backward (2, 1) goes to the bottom of column 1.
TEST(GridAdvance, BackwardAndTopBottomWalks)
{
    struct Case {
        TAdvanceDirection direction;
        bool forward;
        TPoint from;
        TPoint expected;
    } cases[] = {
        {adLeftRight, false, {1, 2}, {4, 1}},
        {adLeftRight, false, {1, 1}, {4, 3}},
        {adTopBottom, true, {2, 3}, {3, 1}},
        {adTopBottom, false, {2, 1}, {1, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from.X << "," << c.from.Y);
        EditFixture f;
        f.Grid->GetNavigation()->AdvanceOnEnter = true;
        f.Grid->GetNavigation()->AdvanceDirection = c.direction;
        f.Grid->MoveColRow(c.from.X, c.from.Y, true, true);
        f.Grid->AdvanceEdit(c.from.X, c.from.Y, false, false, c.forward, false);
        EXPECT_EQ(f.Grid->GetCol(), c.expected.X);
        EXPECT_EQ(f.Grid->GetRow(), c.expected.Y);
    }
}

// Types into an empty cell and compares what each editor type lets through. In "-1-2a3" the
// numeric type keeps the leading minus but drops the later one and the letter, giving "-123". The
// float type keeps the first point of "1.2.3,4" and drops the second point and the comma, giving
// "1.234".
TEST(GridTextEditor, TypedCharactersAreFilteredByTheEditorType)
{
    struct Case {
        TEditorType editor;
        const char* typed;
        const char* expected;
    } cases[] = {
        {edNumeric, "-1-2a3", "-123"},
        {edPositiveNumeric, "-12x", "12"},
        {edFloat, "1.2.3,4", "1.234"},
        {edUpperCase, "abc", "ABC"},
        {edLowerCase, "AbC", "abc"},
        {edNormal, "a-1.", "a-1."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        EditFixture f;
        f.EditorFor(1, 1, c.editor);
        f.Grid->MoveColRow(1, 1, true, true);
        SendKeyTo(f.Grid, VK_F2);
        // If the text editor did not open there would be nothing to type into, so the case ends
        // here.
        ASSERT_TRUE(f.Grid->GetEditorMode());
        TypeText(AnsiString(c.typed), f.TextEditor());
        EXPECT_EQ(f.TextEditor()->GetText(), c.expected);
    }
}

// With a limit of 2, "abc" stops at "ab". Raising the limit to 4 while the editor is open must
// reach that editor: "cde" then adds "c" and "d", and "e" is dropped.
TEST(GridTextEditor, TheEditLengthLimitsTypingAlsoWhenChangedWithTheEditorOpen)
{
    EditFixture f;
    f.Grid->SetMaxEditLength(2);
    f.Grid->MoveColRow(1, 1, true, true);
    SendKeyTo(f.Grid, VK_F2);
    TypeText("abc", f.TextEditor());
    EXPECT_EQ(f.TextEditor()->GetText(), "ab");
    f.Grid->SetMaxEditLength(4);
    TypeText("cde", f.TextEditor());
    EXPECT_EQ(f.TextEditor()->GetText(), "abcd");
}

// The keys A and P are sent without Shift and type "ap", which matches "Apple" before "Apricot" in
// list order. The typed letters keep their own case and only the rest, "ple", is taken from the
// item, so the text reads "apple".
TEST(GridTextEditor, LookupCompletesFromTheItemsWithoutCase)
{
    EditFixture f;
    f.Grid->SetLookup(true);
    f.Grid->GetLookupItems()->Add("Apple");
    f.Grid->GetLookupItems()->Add("Apricot");
    f.Grid->MoveColRow(1, 1, true, true);
    SendKeyTo(f.Grid, VK_F2);
    SendKeyTo(f.TextEditor(), 'A');
    SendKeyTo(f.TextEditor(), 'P');
    EXPECT_EQ(f.TextEditor()->GetText(), "apple");
    // The added part is selected, from position 2 over 3 characters, so that the next typed letter
    // replaces the suggestion instead of landing behind it.
    EXPECT_EQ(f.TextEditor()->GetSelStart(), 2);
    EXPECT_EQ(f.TextEditor()->GetSelLength(), 3);
}

// Runs the same round trip for each control: put a value in the cell, open the editor, check that
// the control shows the value, change it, hide the editor and read the cell. What differs per
// control sits in the table as a function, because each control has its own type and its own way
// to read and set a value.
TEST(GridEditControls, EachControlOpensWithTheCellValueAndWritesItBack)
{
    const TDateTime day = EncodeDate(2024, 3, 9);
    struct Case {
        const char* name;
        TEditorType editor;
        AnsiString cell;
        // Returns void because ASSERT_TRUE needs that. A failed assertion leaves only this
        // function, so the test body still goes on to close the editor and compare the cell.
        std::function<void(TVedIvuzedOvuv*, TWinControl*)> change;
        AnsiString expected;
    } cases[] = {
        {"spin", edSpinEdit, "5",
         [](TVedIvuzedOvuv*, TWinControl* c) {
             auto* spin = dynamic_cast<TGridSpin*>(c);
             ASSERT_TRUE(spin);
             EXPECT_EQ(spin->GetValue(), 5);
             spin->SetValue(7);
         },
         "7"},
        {"combo list", edComboList, "b",
         [](TVedIvuzedOvuv*, TWinControl* c) {
             auto* combo = dynamic_cast<TGridCombo*>(c);
             ASSERT_TRUE(combo);
             // The items are a, b and c, so "b" has index 1, and choosing index 2 must write "c".
             EXPECT_EQ(combo->GetItemIndex(), 1);
             combo->SetItemIndex(2);
         },
         "c"},
        {"combo edit", edComboEdit, "free",
         [](TVedIvuzedOvuv*, TWinControl* c) {
             auto* combo = dynamic_cast<TGridCombo*>(c);
             ASSERT_TRUE(combo);
             EXPECT_EQ(combo->GetText(), "free");
             combo->SetText("text");
         },
         "text"},
        {"edit with button", edEditBtn, "x",
         [](TVedIvuzedOvuv*, TWinControl* c) {
             auto* edit = dynamic_cast<TGridEditBtn*>(c);
             ASSERT_TRUE(edit);
             EXPECT_EQ(edit->GetText(), "x");
             edit->SetText("y");
         },
         "y"},
        {"unit edit", edUnitEditBtn, "12.5 kg",
         [](TVedIvuzedOvuv*, TWinControl* c) {
             auto* edit = dynamic_cast<TGridUnitEditBtn*>(c);
             ASSERT_TRUE(edit);
             // The cell text is split into the number "12.5" and the unit " kg", with the blank
             // belonging to the unit. Closing joins the two parts, so a lost blank would show up
             // as "12.5kg".
             EXPECT_EQ(edit->GetText(), "12.5");
             EXPECT_EQ(edit->GetUnitID(), " kg");
         },
         "12.5 kg"},
        {"date picker", edDateEdit, DateToStr(day),
         [day](TVedIvuzedOvuv*, TWinControl* c) {
             auto* picker = dynamic_cast<TGridDatePicker*>(c);
             ASSERT_TRUE(picker);
             // A TDateTime counts days in its whole part and the time of day in its fraction.
             // Casting to int compares the dates alone, and adding 1 below means the next day.
             EXPECT_EQ(static_cast<int>(picker->GetDate()), static_cast<int>(day));
             picker->SetDate(day + 1);
         },
         DateToStr(day + 1)},
        {"Unicode edit", edUniEdit, "wide",
         [](TVedIvuzedOvuv*, TWinControl* c) {
             auto* edit = dynamic_cast<TGridUniEdit*>(c);
             ASSERT_TRUE(edit);
             EXPECT_EQ(edit->GetText(), u"wide");
             edit->SetText(u"more");
         },
         "more"},
        {"button", edButton, "caption",
         [](TVedIvuzedOvuv*, TWinControl* c) {
             auto* button = dynamic_cast<TGridButton*>(c);
             ASSERT_TRUE(button);
             EXPECT_EQ(button->GetCaption(), "caption");
         },
         "caption"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EditFixture f;
        for (const char* item : {"a", "b", "c"})
            f.Grid->AddComboString(item);
        f.Put(2, 1, c.cell);
        // The type is named before the move and F2, so the grid gets its answer when it asks which
        // editor the cell wants.
        f.EditorFor(2, 1, c.editor);
        f.Grid->MoveColRow(2, 1, true, true);
        SendKeyTo(f.Grid, VK_F2);
        TWinControl* control = f.Grid->GetActiveEditControl();
        ASSERT_NE(control, nullptr);
        EXPECT_TRUE(control->GetVisible());
        c.change(f.Grid, control);
        // Closing writes the control's value to the cell and hides the control. The pointer is
        // still used on the next line, so the control must outlive the edit.
        f.Grid->HideInplaceEdit();
        EXPECT_FALSE(control->GetVisible());
        // The Unicode editors store the cell's wide form.
        const AnsiString stored =
            c.editor == edUniEdit ? WideToAnsi(f.Grid->GetWideCells(2, 1)) : f.Grid->GetCellsEx(2, 1);
        EXPECT_EQ(stored, c.expected);
        EXPECT_EQ(StateOf(f.Grid), EditState::Idle);
    }
}

// Walks a spin control through its keys from 100. Page Up stays at 100 because that is the upper
// limit, End goes to 0, Home goes back to 100 and Page Down steps to 99. Escape must then drop the
// 99 and leave the cell at "100".
TEST(GridEditControls, SpinKeysStayInsideTheLimitsAndEscapeRestoresTheCell)
{
    EditFixture f;
    f.Put(1, 1, "100");
    f.EditorFor(1, 1, edSpinEdit);
    f.Grid->MoveColRow(1, 2, true, true);
    f.Grid->MoveColRow(1, 1, true, true);
    SendKeyTo(f.Grid, VK_F2);
    auto* spin = dynamic_cast<TGridSpin*>(f.Grid->GetActiveEditControl());
    ASSERT_TRUE(spin);
    SendKeyTo(spin, VK_PRIOR);
    EXPECT_EQ(spin->GetValue(), 100);
    SendKeyTo(spin, VK_END);
    EXPECT_EQ(spin->GetValue(), 0);
    SendKeyTo(spin, VK_HOME);
    EXPECT_EQ(spin->GetValue(), 100);
    SendKeyTo(spin, VK_NEXT);
    EXPECT_EQ(spin->GetValue(), 99);
    SendKeyTo(spin, VK_ESCAPE);
    EXPECT_FALSE(spin->GetVisible());
    EXPECT_EQ(f.At(1, 1), "100");

    // Bounds at the ends of the int range: a page step that would pass them is no step.
    SendKeyTo(f.Grid, VK_F2);
    // The second F2 brings back the same spin control, so the pointer from the first edit is used
    // again.
    ASSERT_TRUE(spin->GetVisible());
    spin->SetMinValue(std::numeric_limits<int>::min());
    spin->SetMaxValue(std::numeric_limits<int>::max());
    // At the largest int, adding even one step would overflow. The control has to notice this
    // before it adds and keep its value; the smallest int with Page Down is the mirror case.
    spin->SetValue(std::numeric_limits<int>::max());
    SendKeyTo(spin, VK_PRIOR);
    EXPECT_EQ(spin->GetValue(), std::numeric_limits<int>::max());
    spin->SetValue(std::numeric_limits<int>::min());
    SendKeyTo(spin, VK_NEXT);
    EXPECT_EQ(spin->GetValue(), std::numeric_limits<int>::min());
}

// Tab inside an edit control must follow the rules the grid uses for its own Tab. With
// TabAdvanceDirection set to go down, the walk leaves (1, 1), passes the read-only (1, 2) and ends
// at (1, 3). The text "5" suits the spin control as well as the text ones.
TEST(GridEditControls, TabLeavingAControlWalksAsTabOnTheGridDoes)
{
    for (TEditorType editor : {edSpinEdit, edEditBtn, edComboEdit, edUniEdit}) {
        SCOPED_TRACE(static_cast<int>(editor));
        EditFixture f;
        f.Grid->SetOptions(f.Grid->GetOptions() + goTabs);
        f.Grid->GetNavigation()->TabAdvanceDirection = adTopBottom;
        f.Grid->SetReadOnly(1, 2, true);
        f.Put(1, 1, "5");
        f.EditorFor(1, 1, editor);
        f.Grid->MoveColRow(1, 1, true, true);
        SendKeyTo(f.Grid, VK_F2);
        TWinControl* control = f.Grid->GetActiveEditControl();
        ASSERT_NE(control, nullptr);
        SendKeyTo(control, VK_TAB);
        EXPECT_FALSE(control->GetVisible());
        EXPECT_EQ(f.Grid->GetCol(), 1) << "down the column, past the read-only cell";
        EXPECT_EQ(f.Grid->GetRow(), 3);
    }
}

// Changes two column widths while a control is open. Widening column 2 by 50 must widen the
// control by 50, and widening column 1 by 30 must shift it right by 30, with its top and height
// untouched.
TEST(GridEditControls, AnOpenControlFollowsItsCellWhenColumnsChangeWidth)
{
    for (TEditorType editor : {edSpinEdit, edEditBtn, edComboEdit, edUniEdit, edButton}) {
        SCOPED_TRACE(static_cast<int>(editor));
        EditFixture f;
        f.Put(2, 1, "5");
        f.EditorFor(2, 1, editor);
        f.Grid->MoveColRow(2, 1, true, true);
        SendKeyTo(f.Grid, VK_F2);
        TWinControl* control = f.Grid->GetActiveEditControl();
        ASSERT_NE(control, nullptr);
        ASSERT_TRUE(control->GetVisible());
        // The cell's rectangle and the control's bounds are copied before the widths change,
        // because the checks below compare the new places with these.
        const TRect cell = f.Grid->CellRect(2, 1);
        const int left = control->GetLeft(), top = control->GetTop();
        const int width = control->GetWidth(), height = control->GetHeight();

        f.Grid->SetColWidths(2, cell.Width() + 50);   // its own column widens
        f.Grid->SetColWidths(1, f.Grid->GetColWidths(1) + 30);   // a column left of it pushes it right
        EXPECT_EQ(control->GetLeft(), left + 30);
        EXPECT_EQ(control->GetWidth(), width + 50);
        EXPECT_EQ(control->GetTop(), top);
        EXPECT_EQ(control->GetHeight(), height);
        EXPECT_TRUE(control->GetVisible());
        // Compares the control's distance from the cell's left edge before and after, so a control
        // that sits a little inside its cell must keep that same inset.
        EXPECT_EQ(control->GetLeft() - f.Grid->CellRect(2, 1).Left, left - cell.Left);
    }
}

// A pick made with the arrow key in the Unicode combo must reach the grid's OnComboChange with the
// cell, the index and the text. From the first item, Down goes to index 1, so the event reads "1,1
// 1 Hrast".
TEST(GridEditControls, APickInTheUnicodeComboIsToldToTheGrid)
{
    EditFixture f;
    f.EditorFor(1, 1, edUniComboList);
    f.Grid->MoveColRow(1, 1, true, true);
    SendKeyTo(f.Grid, VK_F2);
    auto* combo = dynamic_cast<TGridUniCombo*>(f.Grid->GetActiveEditControl());
    ASSERT_NE(combo, nullptr);
    for (const char16_t* item : {u"Bukva", u"Hrast", u"Jasen"})
        combo->GetItems()->Add(item);
    // The test gets at the combo only once an edit has opened it. It therefore fills the list
    // during a first edit, closes that one and opens a second, which starts with the items
    // present.
    f.Grid->HideInplaceEdit();
    SendKeyTo(f.Grid, VK_F2);
    ASSERT_TRUE(combo->GetVisible());
    std::vector<std::string> told;
    f.Grid->OnComboChange = [&](TObject*, int col, int row, int index, const AnsiString& text) {
        told.push_back(std::to_string(col) + "," + std::to_string(row) + " " + std::to_string(index) + " " + text.c_str());
    };
    SendKeyTo(combo, VK_DOWN);
    EXPECT_EQ(told, std::vector<std::string>{"1,1 1 Hrast"});
}

// Types on the grid itself, without F2, where the first character has to open the control and also
// arrive in it.
TEST(GridEditControls, ACharacterTypedOnTheGridGoesIntoTheControl)
{
    EditFixture f;
    f.Put(1, 1, "3");
    f.EditorFor(1, 1, edEditBtn);
    f.Grid->MoveColRow(1, 1, true, true);
    TypeText(AnsiString("7"), f.Grid);
    // Lets messages still waiting be handled before the text is read, in case the character is
    // passed on through the queue.
    ProcessPendingMessages();
    auto* edit = dynamic_cast<TGridEditBtn*>(f.Grid->GetActiveEditControl());
    ASSERT_TRUE(edit);
    // Looks only for the 7, so the test does not settle whether the character replaces the old "3"
    // or joins it.
    EXPECT_NE(edit->GetText().find('7'), AnsiString::npos) << edit->GetText();
}

// The cell holds "zzz", which is not among the items. With no selection set (-1) the list opens at
// index 0 and reports that as a change. With a selection of 2 it opens at "c" and reports nothing.
// Closing then replaces "zzz" with the item shown.
TEST(GridEditControls, AListCellNotInTheItemsOpensAtTheChosenOrFirstItemAndClosingWritesIt)
{
    for (int selection : {-1, 2}) {
        SCOPED_TRACE(selection);
        EditFixture f;
        for (const char* item : {"a", "b", "c"})
            f.Grid->AddComboString(item);
        f.Grid->SetComboSelection(selection);
        std::vector<int> changes;
        // Installed before the editor opens, since the change in question is raised by the opening
        // itself.
        f.Grid->OnComboChange = [&](TObject*, int, int, int index, const AnsiString&) { changes.push_back(index); };
        f.Put(1, 1, "zzz");
        f.EditorFor(1, 1, edComboList);
        f.Grid->MoveColRow(1, 1, true, true);
        SendKeyTo(f.Grid, VK_F2);
        EXPECT_EQ(f.Grid->GetComboEditor()->GetItemIndex(), selection == -1 ? 0 : selection);
        EXPECT_EQ(changes, selection == -1 ? std::vector<int>{0} : std::vector<int>{});
        // The list can show none but its items: closing untouched writes the one it showed.
        const AnsiString shown = f.Grid->GetComboEditor()->GetText();
        EXPECT_EQ(shown, selection == -1 ? "a" : "c");
        f.Grid->HideInplaceEdit();
        EXPECT_EQ(f.At(1, 1), shown);
    }
}

// Opens a control on a merged cell and on one far down a 60-row grid. In both places it must start
// at the rectangle CellRect gives at that moment and be one pixel narrower.
TEST(GridEditControls, AControlSitsInsideItsCellWhenMergedOrScrolled)
{
    EditFixture f;
    f.Grid->SetRowCount(60);
    f.Grid->MergeCells(1, 1, 2, 1);
    f.EditorFor(1, 1, edEditBtn);
    // Adds a second cell to the handler, which still answers for (1, 1) through the wrapped one.
    f.EditorFor(3, 50, edEditBtn);
    for (TPoint cell : {TPoint{1, 1}, TPoint{3, 50}}) {
        f.Grid->MoveColRow(cell.X, cell.Y, true, true);
        SendKeyTo(f.Grid, VK_F2);
        TWinControl* control = f.Grid->GetActiveEditControl();
        ASSERT_NE(control, nullptr);
        const TRect r = f.Grid->CellRect(cell.X, cell.Y);
        // An empty rectangle would mean that the move had not scrolled the cell into view, and the
        // position checks below would say little.
        EXPECT_FALSE(r.Right <= r.Left) << "the cell is in view";
        EXPECT_EQ(control->GetLeft(), r.Left);
        EXPECT_EQ(control->GetTop(), r.Top);
        EXPECT_EQ(control->GetWidth(), r.Right - r.Left - 1);
        f.Grid->HideInplaceEdit();
    }
    EXPECT_GT(f.Grid->CellRect(1, 1).Right - f.Grid->CellRect(1, 1).Left, f.Grid->GetColWidths(1))
        << "the merged block is wider than one column";
}

namespace {
// A link whose editor is a plain edit in the link's own popup form.
class TTestLink : public TEditLink {
public:
    using TEditLink::TEditLink;
    // Null until CreateEditor has run.
    TWinControl* GetEditControl() override { return FEdit; }
    // Makes the edit once and keeps it for later calls, so a second edit finds the same control
    // again. The parent is also its owner and frees it; the link only holds a pointer.
    void CreateEditor(TWinControl* parent) override
    {
        if (!FEdit) {
            FEdit = new TEdit(parent);
            FEdit->SetParent(parent);
            // Hands the keys on to the link's EditKeyDown, which is how Enter, Escape and the
            // arrows typed in this edit can end or move the grid's edit.
            FEdit->OnKeyDown = [this](TObject* sender, Word& key, TShiftState shift) { EditKeyDown(sender, key, shift); };
        }
    }
    AnsiString GetEditorValue() override { return FEdit ? FEdit->GetText() : AnsiString(); }
    // Needs CreateEditor to have run first; unlike GetEditorValue, it does not check for a missing
    // edit.
    void SetEditorValue(const AnsiString& value) override { FEdit->SetText(value); }
    TEdit* FEdit = nullptr;
};
}  // namespace

// Two popup links serve two columns of one grid. Each must get a form of its own, the text typed
// in the first must come back into its cell, and using the second link must leave the first one's
// form alone.
TEST(GridEditLinks, EachPopupLinkHasItsOwnFormAndWritesBack)
{
    EditFixture f;
    TTestLink first(f.Form.get()), second(f.Form.get());
    for (TTestLink* link : {&first, &second}) {
        link->EditStyle = esPopup;
        link->PopupWidth = 120;
        link->PopupHeight = 40;
    }
    f.Put(1, 1, "one");
    // Chooses the link at the moment the grid asks for the editor type. The grid is given one link
    // at a time, so the handler has to set the right one for the column before the editor is
    // created.
    f.Grid->OnGetEditorType = [&](TObject*, int col, int, TEditorType& editor) {
        editor = edCustom;
        f.Grid->SetGridEditLink(col == 1 ? &first : &second);
    };
    f.Grid->MoveColRow(1, 1, true, true);
    SendKeyTo(f.Grid, VK_F2);
    ASSERT_NE(first.GetPopupForm(), nullptr);
    EXPECT_EQ(first.FEdit->GetText(), "one");
    first.FEdit->SetText("changed");
    f.Grid->HideInplaceEdit();
    EXPECT_EQ(f.At(1, 1), "changed");
    f.Grid->MoveColRow(2, 1, true, true);
    SendKeyTo(f.Grid, VK_F2);
    ASSERT_NE(second.GetPopupForm(), nullptr);
    EXPECT_NE(first.GetPopupForm(), second.GetPopupForm());
    f.Grid->HideInplaceEdit();
    EXPECT_NE(first.GetPopupForm(), nullptr) << "the other link's form is still there";
}

namespace {
// A link whose editor is a drop-down list in the cell.
class TComboLink : public TEditLink {
public:
    using TEditLink::TEditLink;
    TWinControl* GetEditControl() override { return FCombo; }
    // Like the plain link, it builds its combo once and leaves the ownership to the parent. The
    // drop-down list style allows no free text, so the value read back is one of the items or
    // empty.
    void CreateEditor(TWinControl* parent) override
    {
        if (FCombo)
            return;
        FCombo = new TComboBox(parent);
        FCombo->SetParent(parent);
        FCombo->SetStyle(csDropDownList);
        for (const char* item : {"a", "b", "c"})
            FCombo->Items()->Add(item);
    }
    AnsiString GetEditorValue() override { return FCombo ? FCombo->GetText() : AnsiString(); }
    // IndexOf gives -1 for a value that is not in the list, and an item index of -1 means that
    // nothing is selected.
    void SetEditorValue(const AnsiString& value) override { FCombo->SetItemIndex(FCombo->Items()->IndexOf(value)); }
    TComboBox* FCombo = nullptr;
};
}  // namespace

// A combo supplied by a link has to report picks through the grid's own OnComboChange, with the
// grid and not the combo as sender. The cell starts at "a", index 0, so Down picks "b" and the
// event reads "2,1:1 b".
TEST(GridEditLinks, ALinksComboTellsTheGridWhatTheUserPicks)
{
    EditFixture f;
    TComboLink link(f.Form.get());
    f.Grid->OnGetEditorType = [&](TObject*, int, int, TEditorType& editor) {
        editor = edCustom;
        f.Grid->SetGridEditLink(&link);
    };
    std::vector<std::string> told;
    f.Grid->OnComboChange = [&](TObject* sender, int col, int row, int index, const AnsiString& text) {
        EXPECT_EQ(sender, f.Grid);
        told.push_back(std::to_string(col) + "," + std::to_string(row) + ":" + std::to_string(index) + " " + text.c_str());
    };
    f.Put(2, 1, "a");
    f.Grid->MoveColRow(2, 1, true, true);
    SendKeyTo(f.Grid, VK_F2);
    ASSERT_TRUE(link.FCombo);
    EXPECT_TRUE(told.empty()) << "filling the combo in is no pick";
    SendKeyTo(link.FCombo, VK_DOWN);
    EXPECT_EQ(told, (std::vector<std::string>{"2,1:1 b"}));
}

// OnDateTimeChange must stay silent while the picker is loaded with the cell's date and fire once
// when the user presses Up. The sender is the grid, and the value is the one the picker then
// holds.
TEST(GridEditControls, TheDatePickerTellsTheGridOfTheUsersChangesOnly)
{
    const TDateTime day = EncodeDate(2024, 3, 9);
    EditFixture f;
    f.Put(2, 1, DateToStr(day));
    f.EditorFor(2, 1, edDateEdit);
    std::vector<TDateTime> told;
    f.Grid->OnDateTimeChange = [&](TObject* sender, int col, int row, TDateTime value) {
        EXPECT_EQ(sender, f.Grid);
        EXPECT_EQ(col, 2);
        EXPECT_EQ(row, 1);
        told.push_back(value);
    };
    f.Grid->MoveColRow(2, 1, true, true);
    SendKeyTo(f.Grid, VK_F2);
    auto* picker = dynamic_cast<TGridDatePicker*>(f.Grid->GetActiveEditControl());
    ASSERT_TRUE(picker);
    EXPECT_TRUE(told.empty()) << "opening on the cell's date is no change";
    SendKeyTo(picker, VK_UP);
    // Stops here when nothing was reported, since the next lines read the first entry of the list.
    ASSERT_EQ(told.size(), 1u);
    // Only asks for a different value, because which part of the date the Up key changes is not
    // the point here.
    EXPECT_NE(told[0], day);
    EXPECT_EQ(told[0], picker->GetDateTime());
}

// Tries a cell with a date and one with text that is no date. The picker can show only dates, so
// after Escape the cell must get its original text back, not a date derived from it.
TEST(GridEditControls, EscapeInADatePickerLeavesTheCellAsTheEditFoundIt)
{
    for (const AnsiString& cell : {DateToStr(EncodeDate(2024, 3, 9)), AnsiString("no date yet")}) {
        SCOPED_TRACE(cell);
        EditFixture f;
        f.Put(2, 1, cell);
        f.EditorFor(2, 1, edDateEdit);
        f.Grid->MoveColRow(2, 1, true, true);
        SendKeyTo(f.Grid, VK_F2);
        auto* picker = dynamic_cast<TGridDatePicker*>(f.Grid->GetActiveEditControl());
        ASSERT_TRUE(picker);
        // Changes the date first, so that Escape really has something to discard.
        SendKeyTo(picker, VK_UP);
        SendKeyTo(picker, VK_ESCAPE);
        EXPECT_FALSE(f.Grid->GetEditorShowing());
        EXPECT_EQ(f.At(2, 1), cell);
    }
}

// Pasting must go through the same change of case as typing. Of the three types only upper and
// lower case alter "aBc"; edCapital leaves the pasted text as it is.
TEST(GridTextEditor, PasteFollowsTheEditorTypesCase)
{
    struct Case {
        TEditorType editor;
        const char* expected;
    } cases[] = {{edUpperCase, "ABC"}, {edLowerCase, "abc"}, {edCapital, "aBc"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        EditFixture f;
        f.EditorFor(1, 1, c.editor);
        f.Grid->MoveColRow(1, 1, true, true);
        SendKeyTo(f.Grid, VK_F2);
        Clipboard()->SetAsText("aBc");
        f.TextEditor()->Perform(WM_PASTE);
        EXPECT_EQ(f.TextEditor()->GetText(), c.expected);
        EXPECT_EQ(f.At(1, 1), c.expected) << "the pasted text is in the cell at once";
    }
}

// The grid's clipboard events decide whether the text editor may copy or cut. A refusal must leave
// the clipboard at "before" and, for Cut, the word in the editor. The sender has to be the editor,
// so that a program can tell its requests from those of the grid.
TEST(GridTextEditor, CopyAndCutAskTheGridsClipboardEventsWithTheEditorAsSender)
{
    for (bool allow : {false, true}) {
        SCOPED_TRACE(allow ? "allowed" : "refused");
        EditFixture f;
        f.Put(1, 1, "word");
        f.Grid->MoveColRow(1, 1, true, true);
        SendKeyTo(f.Grid, VK_F2);
        TInplaceEdit* editor = f.TextEditor();
        ASSERT_TRUE(editor);
        std::vector<TObject*> senders;
        f.Grid->OnClipboardCopy = [&](TObject* sender, bool& a) {
            senders.push_back(sender);
            a = allow;
        };
        // Uses one handler for both events, so the list of senders ends with two entries, one for
        // the copy and one for the cut.
        f.Grid->OnClipboardCut = f.Grid->OnClipboardCopy;
        Clipboard()->SetAsText("before");
        editor->SelectAll();
        editor->Perform(WM_COPY);
        EXPECT_EQ(Clipboard()->GetAsText(), allow ? "word" : "before");
        // An allowed copy has just put "word" on the clipboard. Setting it back makes the next
        // check depend on the cut alone.
        Clipboard()->SetAsText("before");
        editor->SelectAll();
        editor->Perform(WM_CUT);
        EXPECT_EQ(Clipboard()->GetAsText(), allow ? "word" : "before");
        EXPECT_EQ(editor->GetText(), allow ? "" : "word");
        EXPECT_EQ(senders, (std::vector<TObject*>{editor, editor}));
    }
}

// The framework sends CM_WANTSPECIALKEY to learn whether a control wants a key for itself.
// Answering 0 leaves Tab to the form, which moves the focus between controls. With goTabs the
// editor answers 1 and receives the key, so it can go to the next cell. The answer must follow the
// option while the editor is open.
TEST(GridTextEditor, TabIsTheEditorsKeyWhileTheGridTabsBetweenCells)
{
    EditFixture f;
    f.Grid->MoveColRow(1, 1, true, true);
    SendKeyTo(f.Grid, VK_F2);
    TInplaceEdit* editor = f.TextEditor();
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->Perform(CM_WANTSPECIALKEY, VK_TAB, 0), 0);
    f.Grid->SetOptions(f.Grid->GetOptions() + goTabs);
    EXPECT_EQ(editor->Perform(CM_WANTSPECIALKEY, VK_TAB, 0), 1);
}

// The validation refuses only "19". Whichever key tries to leave, the control must stay open, show
// the cell's "15" again and keep the grid on row 2. Entering "16" and pressing the same key then
// closes it, which shows that the refusal did not leave the edit stuck.
TEST(GridEditControls, AControlRefusingItsValueStaysOpenWithTheCellText)
{
    struct Case {
        TEditorType editor;
        Word key;
    } cases[] = {
        {edEditBtn, VK_RETURN},   {edEditBtn, VK_DOWN},  {edSpinEdit, VK_RETURN},
        {edComboEdit, VK_RETURN}, {edComboEdit, VK_DOWN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.editor) + " key " + std::to_string(c.key));
        EditFixture f;
        f.Put(1, 2, "15");
        f.EditorFor(1, 2, c.editor);
        f.Grid->OnCellValidate = [](TObject*, int, int, AnsiString& value, bool& valid) { valid = value != "19"; };
        f.Grid->MoveColRow(1, 1, true, true);
        f.Grid->MoveColRow(1, 2, true, true);
        SendKeyTo(f.Grid, VK_F2);
        // The three control types in the table share this base class, so one cast serves them.
        auto* edit = dynamic_cast<TTextEditControl*>(f.Grid->GetActiveEditControl());
        ASSERT_TRUE(edit);
        edit->SetText("19");
        SendKeyTo(edit, c.key);
        EXPECT_TRUE(edit->GetVisible());
        EXPECT_EQ(edit->GetText(), "15");
        EXPECT_EQ(edit->GetSelStart(), 2) << "the caret at the end of the cell's text";
        EXPECT_EQ(edit->GetSelLength(), 0);
        EXPECT_EQ(StateOf(f.Grid), EditState::ControlEditing);
        EXPECT_EQ(f.Grid->GetRow(), 2) << "the current cell stays";
        edit->SetText("16");
        SendKeyTo(edit, c.key);
        EXPECT_FALSE(edit->GetVisible());
        EXPECT_EQ(f.At(1, 2), "16");
        EXPECT_EQ(StateOf(f.Grid), EditState::Idle);
    }
}

// Shows what the link's EditKeyDown makes of each key. Down stores the text and moves one row,
// unless the link wants the key for itself. Escape restores the cell, and Enter or Shift+Enter
// stores the text and goes to the neighbouring column.
TEST(GridEditLinks, TheLinksKeysLeaveOrStayAsItWants)
{
    struct Case {
        const char* name;
        Word key;
        TShiftState shift;
        bool wantUpDown;
        const char* cellAfter;
        TPoint currentAfter;
        bool open;
    } cases[] = {
        {"Down leaves and moves", VK_DOWN, {}, false, "typed", {2, 2}, false},
        {"Down stays when wanted", VK_DOWN, {}, true, "before", {2, 1}, true},
        {"Escape restores without moving", VK_ESCAPE, {}, false, "before", {2, 1}, false},
        {"Enter advances", VK_RETURN, {}, false, "typed", {3, 1}, true},
        {"Shift+Enter advances backwards", VK_RETURN, {ssShift}, false, "typed", {1, 1}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EditFixture f;
        f.Grid->GetNavigation()->AdvanceOnEnter = true;
        TTestLink link(f.Form.get());
        link.WantKeyUpDown = c.wantUpDown;
        // Answers for any cell with the same link, so after Enter the neighbouring cell opens an
        // editor too. That is why the Enter cases expect an editor still showing, now at (3, 1) or
        // (1, 1).
        f.Grid->OnGetEditorType = [&](TObject*, int, int, TEditorType& editor) {
            editor = edCustom;
            f.Grid->SetGridEditLink(&link);
        };
        f.Put(2, 1, "before");
        f.Grid->MoveColRow(2, 1, true, true);
        SendKeyTo(f.Grid, VK_F2);
        ASSERT_TRUE(link.FEdit);
        link.FEdit->SetText("typed");
        SendKeyTo(link.FEdit, c.key, c.shift);
        EXPECT_EQ(f.At(2, 1), c.cellAfter);
        EXPECT_EQ(f.Grid->GetCol(), c.currentAfter.X);
        EXPECT_EQ(f.Grid->GetRow(), c.currentAfter.Y);
        EXPECT_EQ(f.Grid->GetEditorShowing(), c.open);
    }
}

// The same key may belong to the control or end the edit, depending on the control and on whether
// its list or calendar is dropped down. An open list uses Down and an open calendar uses Escape;
// when closed, they let such keys end the edit.
TEST(GridEditControls, WhichKeysLeaveAControl)
{
    struct Case {
        const char* name;
        TEditorType editor;
        Word key;
        bool dropDown;
        bool staysOpen;
    } cases[] = {
        {"memo keeps Enter for a line break", edUniMemo, VK_RETURN, false, true},
        {"memo keeps Down", edUniMemo, VK_DOWN, false, true},
        {"memo leaves with Tab", edUniMemo, VK_TAB, false, false},
        {"picker with its calendar open keeps Escape", edDateEdit, VK_ESCAPE, true, true},
        {"closed picker leaves with Escape", edDateEdit, VK_ESCAPE, false, false},
        {"open list keeps Down", edComboList, VK_DOWN, true, true},
        {"closed edit combo leaves with Down", edComboEdit, VK_DOWN, false, false},
        {"edit with button leaves with PageDown", edEditBtn, VK_NEXT, false, false},
        {"check box leaves with Escape", edCheckBox, VK_ESCAPE, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EditFixture f;
        for (const char* item : {"a", "b", "c"})
            f.Grid->AddComboString(item);
        f.EditorFor(1, 1, c.editor);
        f.Grid->MoveColRow(1, 1, true, true);
        SendKeyTo(f.Grid, VK_F2);
        ASSERT_TRUE(f.Grid->GetEditorShowing());
        TWinControl* control = f.Grid->GetActiveEditControl();
        // The check box is no active edit control; it is the grid's visible child of its kind.
        for (int i = 0; !control && i < f.Grid->GetControlCount(); ++i)
            if (auto* check = dynamic_cast<TGridCheckBox*>(f.Grid->GetControl(i)); check && check->GetVisible())
                control = check;
        // Drops the calendar or the list down before the key is sent, because the state at that
        // moment decides who gets the key.
        if (auto* picker = dynamic_cast<TGridDatePicker*>(control); picker && c.dropDown)
            picker->SetDroppedDown(true);
        if (auto* combo = dynamic_cast<TGridCombo*>(control); combo && c.dropDown)
            combo->SetDroppedDown(true);
        ASSERT_NE(control, nullptr);
        SendKeyTo(control, c.key);
        EXPECT_EQ(f.Grid->GetEditorShowing(), c.staysOpen);
    }
}

// Whether Enter breaks the line or ends the edit depends on two navigation options, on Ctrl and on
// the editor type. The table expects a multi-line editor wherever AllowCtrlEnter is on, except for
// a password.
TEST(GridTextEditor, LineBreaksFollowCtrlEnterAndLineFeedOnEnter)
{
    // What Ctrl+Enter and Enter do to "ab" typed into cell (1, 1) with the caret at its end.
    struct Case {
        const char* name;
        bool allowCtrlEnter, lineFeedOnEnter;
        TEditorType editor;
        TShiftState shift;
        bool multiLine, staysOpen;
        const char* text;
    } cases[] = {
        {"Ctrl+Enter breaks", true, false, edNormal, {ssCtrl}, true, true, "ab\r\ncd"},
        {"Enter leaves", true, false, edNormal, {}, true, false, "abcd"},
        {"single line without AllowCtrlEnter", false, false, edNormal, {ssCtrl}, false, false, "abcd"},
        {"a password stays on one line", true, false, edPassword, {ssCtrl}, false, false, "abcd"},
        {"Enter breaks with LineFeedOnEnter", true, true, edNormal, {}, true, true, "ab\r\ncd"},
        {"so does Ctrl+Enter", true, true, edUpperCase, {ssCtrl}, true, true, "AB\r\nCD"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EditFixture f;
        f.Grid->GetNavigation()->AllowCtrlEnter = c.allowCtrlEnter;
        f.Grid->GetNavigation()->LineFeedOnEnter = c.lineFeedOnEnter;
        // Keeps Enter from going on to another cell, so an editor found open afterwards can only
        // be the one on (1, 1).
        f.Grid->GetNavigation()->AdvanceOnEnter = false;
        f.EditorFor(1, 1, c.editor);
        f.Grid->MoveColRow(1, 1, true, true);
        SendKeyTo(f.Grid, VK_F2);
        ASSERT_TRUE(f.Grid->GetEditorMode());
        EXPECT_EQ(f.TextEditor()->GetMultiLine(), c.multiLine);
        TypeText(AnsiString("ab"), f.TextEditor());
        SendKeyTo(f.TextEditor(), VK_RETURN, c.shift);
        // If the editor is still open, "cd" is typed behind the break and the cell ends as
        // "ab\r\ncd". If Enter closed it, "cd" is added to the stored text and the cell ends as
        // "abcd". The final text thus also shows that "ab" had been stored.
        if (f.Grid->GetEditorMode())
            TypeText(AnsiString("cd"), f.TextEditor());
        else
            f.Grid->SetCells(1, 1, f.Grid->GetCells(1, 1) + "cd");
        EXPECT_EQ(f.Grid->GetEditorMode(), c.staysOpen);
        f.Grid->HideInplaceEdit();
        EXPECT_EQ(f.At(1, 1), c.text);
    }
}

// Up and Down move the caret while there is a line to go to and leave the cell only from an edge
// line. Nothing may be validated during the moves between lines, and the value exactly once on
// leaving.
TEST(GridTextEditor, ArrowsMoveBetweenLinesAndLeaveValidatedFromTheEdgeLines)
{
    EditFixture f;
    std::vector<AnsiString> validated;
    f.Grid->OnCellValidate = [&](TObject*, int, int, AnsiString& value, bool&) { validated.push_back(value); };
    f.Put(1, 1, "one\r\ntwo\r\nsix");
    f.Grid->MoveColRow(1, 1, true, true);
    SendKeyTo(f.Grid, VK_F2);
    TInplaceEdit* editor = f.TextEditor();
    ASSERT_TRUE(editor->GetMultiLine());
    // The length counts each line break as two characters: 3 + 2 + 3 + 2 + 3 = 13.
    EXPECT_EQ(editor->GetSelLength(), 13);   // all selected on entry, as a single-line editor is
    editor->SetSelStart(1);   // "o|ne"
    SendKeyTo(editor, VK_DOWN);
    SendKeyTo(editor, VK_DOWN);
    ASSERT_TRUE(f.Grid->GetEditorMode());
    // Each line takes 5 characters with its break, so from position 1 the two Down keys lead to 6
    // and then to 11, the same column on the third line.
    EXPECT_EQ(editor->GetSelStart(), 11);   // "s|ix"
    TypeText(AnsiString("!"), editor);
    SendKeyTo(editor, VK_UP);
    ASSERT_TRUE(f.Grid->GetEditorMode());
    EXPECT_TRUE(validated.empty());
    // Down from the last line: the value is validated once and the grid moves on.
    SendKeyTo(editor, VK_DOWN);
    // The Down before this one brings the caret from the second line back to the last; this one
    // finds no line below and leaves the cell.
    SendKeyTo(editor, VK_DOWN);
    EXPECT_FALSE(f.Grid->GetEditorMode());
    EXPECT_EQ(f.Grid->GetRow(), 2);
    EXPECT_EQ(validated, (std::vector<AnsiString>{"one\r\ntwo\r\ns!ix"}));
    EXPECT_EQ(f.At(1, 1), "one\r\ntwo\r\ns!ix");
}

// Visits columns 1, 2 and 1 again. The third visit matters because the right alignment taken for
// column 2 must be undone when the editor returns to a left-aligned cell.
TEST(GridTextEditor, TheEditorTakesTheCellsAlignmentAndTheGridsWordWrap)
{
    EditFixture f;
    f.Grid->OnGetAlignment = [](TObject*, int row, int col, TAlignment& h, TVAlignment&) {
        if (col == 2 && row == 1)
            h = taRightJustify;
    };
    f.Grid->SetWordWrap(true);
    for (const int col : {1, 2, 1}) {
        SCOPED_TRACE(col);
        f.Grid->MoveColRow(col, 1, true, true);
        SendKeyTo(f.Grid, VK_F2);
        ASSERT_TRUE(f.Grid->GetEditorMode());
        auto* editor = dynamic_cast<TGxInplaceEdit*>(f.TextEditor());
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(editor->GetVAlign(), col == 2);
        EXPECT_EQ(editor->GetTextAlignment(), col == 2 ? taRightJustify : taLeftJustify);
        EXPECT_TRUE(editor->GetWrapsWords());
        EXPECT_TRUE(editor->Focused());
        // Ends each visit with a real, cancelled edit, so the next one opens the editor anew and
        // the cell stays empty.
        TypeText(AnsiString("x"), editor);
        SendKeyTo(editor, VK_ESCAPE);
    }
    // The grid is still on cell (1, 1) after Escape, so this F2 opens the same cell and only the
    // word wrap differs.
    f.Grid->SetWordWrap(false);
    SendKeyTo(f.Grid, VK_F2);
    EXPECT_FALSE(f.TextEditor()->GetWrapsWords());
}

// With SizeWhileTyping.Height on, each Ctrl+Enter must make the row taller during the edit and
// report row 1, and no other, through OnEndRowSize. The editor has to take on the new height as
// well.
TEST(GridTextEditor, TheRowGrowsWithTheLinesTyped)
{
    EditFixture f;
    f.Grid->GetSizeWhileTyping()->Height = true;
    f.Grid->SetMultilinecells(true);
    std::vector<int> sized;
    f.Grid->OnEndRowSize = [&](TObject*, int row) { sized.push_back(row); };
    const int start = f.Grid->GetRowHeights(1);
    f.Grid->MoveColRow(1, 1, true, true);
    SendKeyTo(f.Grid, VK_F2);
    TypeText(AnsiString("a"), f.TextEditor());
    SendKeyTo(f.TextEditor(), VK_RETURN, {ssCtrl});
    const int twoLines = f.Grid->GetRowHeights(1);
    EXPECT_GT(twoLines, start);
    TypeText(AnsiString("b"), f.TextEditor());
    SendKeyTo(f.TextEditor(), VK_RETURN, {ssCtrl});
    EXPECT_GT(f.Grid->GetRowHeights(1), twoLines);
    ASSERT_FALSE(sized.empty());
    EXPECT_TRUE(std::all_of(sized.begin(), sized.end(), [](int row) { return row == 1; }));
    // The editor covers the grown row.
    EXPECT_EQ(f.TextEditor()->GetBoundsRect(), f.Grid->CellRect(1, 1));
    // Two breaks were typed, so the text ends with an empty third line, and that line already
    // counts for the height.
    EXPECT_EQ(f.TextEditor()->GetText(), "a\r\nb\r\n");
}

// The mask stands for two digits, a dash and two digits, and its middle field keeps the dash in
// the text, so "12-34" has 5 characters. Without ImproveMaskSel the editor selects all 5; with it,
// only the first position, ready to be overtyped.
TEST(GridTextEditor, AMaskedEditorOpensOnItsFirstPositionWithImproveMaskSel)
{
    for (const bool improve : {false, true}) {
        SCOPED_TRACE(improve);
        EditFixture f;
        f.Grid->GetNavigation()->ImproveMaskSel = improve;
        f.Grid->OnGetEditMask = [](TObject*, int, int, AnsiString& mask) { mask = "99-99;1;_"; };
        f.Put(1, 1, "12-34");
        f.Grid->MoveColRow(1, 1, true, true);
        SendKeyTo(f.Grid, VK_F2);
        ASSERT_TRUE(f.Grid->GetEditorMode());
        EXPECT_EQ(f.TextEditor()->GetSelStart(), 0);
        EXPECT_EQ(f.TextEditor()->GetSelLength(), improve ? 1 : 5);
    }
}

// Checks that the row grows with typing in the rich editor but not from loading a text that is
// taller than the row. The later steps try what holds the growth back: a locked editor, the option
// switched off and the lower edge of the grid.
TEST(GridRichEditor, TheRowGrowsWithTheLinesTypedButNotWithTheTextItOpensOn)
{
    EditFixture f;
    // A grid only 160 pixels high lets the long text at the end of the test run into its bottom
    // edge.
    f.Grid->SetBounds(0, 0, 400, 160);
    f.EditorFor(1, 1, edRichEdit);
    f.Grid->GetSizeWhileTyping()->Height = true;
    std::vector<int> sized;
    f.Grid->OnEndRowSize = [&](TObject*, int row) { sized.push_back(row); };
    const int start = f.Grid->GetRowHeights(1);
    // A cell taller than its row opens as it is: the editor is locked while it takes the cell's text.
    f.Put(1, 1, "1\r\n2\r\n3");
    f.Grid->MoveColRow(1, 1, true, true);
    SendKeyTo(f.Grid, VK_F2);
    auto* rich = dynamic_cast<TGxRichEdit*>(f.Grid->GetActiveEditControl());
    ASSERT_NE(rich, nullptr);
    ASSERT_TRUE(rich->GetVisible());
    EXPECT_EQ(f.Grid->GetRowHeights(1), start);
    EXPECT_FALSE(rich->GetLocked());
    TRect format;
    // EM_GETRECT reports the area in which the control lays out its text. It has to lie 2 pixels
    // inside the cell on each side.
    rich->Perform(EM_GETRECT, 0, reinterpret_cast<LPARAM>(&format));
    const TRect cell = f.Grid->CellRect(1, 1);
    EXPECT_EQ(format, (TRect{2, 2, cell.Width() - 2, cell.Height() - 2})) << "the text keeps off the cell's edges";

    // Each typed line makes the row taller, and the editor with it.
    rich->SetSelStart(static_cast<int>(rich->GetWideText().size()));
    TypeText(AnsiString("\r4"), rich);
    const int fourLines = f.Grid->GetRowHeights(1);
    EXPECT_GT(fourLines, start);
    EXPECT_EQ(rich->GetHeight(), fourLines - 1);
    TypeText(AnsiString("\r5"), rich);
    EXPECT_GT(f.Grid->GetRowHeights(1), fourLines);
    ASSERT_FALSE(sized.empty());
    EXPECT_TRUE(std::all_of(sized.begin(), sized.end(), [](int row) { return row == 1; }));

    // Locked, or with SizeWhileTyping.Height off, the row stays; a request never makes the row pass
    // the grid's bottom.
    const int fiveLines = f.Grid->GetRowHeights(1);
    rich->Lock();
    TypeText(AnsiString("\r6"), rich);
    EXPECT_EQ(f.Grid->GetRowHeights(1), fiveLines);
    rich->Unlock();
    rich->Perform(EM_REQUESTRESIZE, 0, 0);
    const int sixLines = f.Grid->GetRowHeights(1);
    EXPECT_GT(sixLines, fiveLines);
    f.Grid->GetSizeWhileTyping()->Height = false;
    TypeText(AnsiString("\r7"), rich);
    EXPECT_EQ(f.Grid->GetRowHeights(1), sixLines);
    f.Grid->GetSizeWhileTyping()->Height = true;
    TypeText(AnsiString("\r8\r9\r10\r11\r12\r13\r14\r15\r16\r17\r18\r19\r20"), rich);
    const int top = f.Grid->CellRect(1, 1).Top;
    EXPECT_GT(f.Grid->GetRowHeights(1), sixLines);
    // The row has grown again, but its lower edge may pass the grid's height by less than 5
    // pixels.
    EXPECT_LT(top + f.Grid->GetRowHeights(1) - 5, f.Grid->GetHeight());
}

// Marks the first 2 of "H2O m2" as subscript and the last as superscript, stores the text in a
// cell and loads it into a second editor. That editor must show the same formats at positions 1
// and 5 and plain text at 0 and 2.
TEST(GridRichEditor, SubscriptAndSuperscriptGoIntoTheCellAndBack)
{
    EditFixture f;
    auto* rich = new TGxRichEdit(f.Grid);
    rich->SetParent(f.Grid);
    rich->SetWideText(u"H2O m2");
    const auto select = [](TGxRichEdit* edit, int at) {
        edit->SetSelStart(at);
        edit->SetSelLength(1);
    };
    select(rich, 1);
    rich->SelSubscript();
    select(rich, 5);
    rich->SelSuperscript();
    f.Grid->RichToCell(1, 1, rich);
    // Searching backward from position 0 can match only at the start, so this asks whether the
    // cell text begins as RTF does.
    ASSERT_EQ(f.At(1, 1).rfind("{\\", 0), 0u);

    // A second editor is needed because the first one still holds the formatting; here it can come
    // only from the cell.
    auto* back = new TGxRichEdit(f.Grid);
    back->SetParent(f.Grid);
    f.Grid->CellToRich(1, 1, back);
    EXPECT_EQ(back->GetWideText(), u"H2O m2");
    struct Case { int at; bool normal, sub, super; } cases[] = {
        {0, true, false, false}, {1, false, true, false}, {2, true, false, false}, {5, false, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.at);
        select(back, c.at);
        EXPECT_EQ(back->IsSelNormal(), c.normal);
        EXPECT_EQ(back->IsSelSubscript(), c.sub);
        EXPECT_EQ(back->IsSelSuperscript(), c.super);
    }
    select(back, 1);
    back->SelNormal();
    EXPECT_TRUE(back->IsSelNormal());
}

// F2 on a cell with markup must open the edit control described there, not a text editor over the
// tags. Closing it unchanged has to keep the bold part and the control's value in the stored text.
TEST(GridEditLinks, F2OnAMarkupCellOpensItsFirstControlAndKeepsTheMarkup)
{
    EditFixture f;
    f.Grid->SetColWidths(1, 150);
    f.Grid->SetRowHeights(1, 30);
    f.Put(1, 1, "<B>K</B><CONTROL TYPE=\"EDIT\" ID=\"kiln\" VALUE=\"K3\" WIDTH=\"60\">");
    f.Grid->MoveColRow(1, 1, true, true);
    SendKeyTo(f.Grid, VK_F2);
    EXPECT_FALSE(f.Grid->GetEditorMode()) << "no text editor over the markup";
    TControlEdit* editor = nullptr;
    // Hidden controls may be among the grid's children, so only a visible one counts as open.
    for (int i = 0; i < f.Grid->GetControlCount(); ++i)
        if (auto* edit = dynamic_cast<TControlEdit*>(f.Grid->GetControl(i)); edit && edit->GetVisible())
            editor = edit;
    ASSERT_NE(editor, nullptr) << "the cell's first control opens";
    EXPECT_EQ(editor->GetText(), "K3");
    EXPECT_TRUE(editor->Focused());
    // Giving the focus back to the grid ends the edit in the markup control, after which the
    // stored text is read.
    f.Grid->SetFocus();
    ProcessPendingMessages();
    const AnsiString stored = f.At(1, 1);
    EXPECT_EQ(stored.find("<B>K</B><CONTROL "), 0u) << stored;
    EXPECT_NE(stored.find("VALUE=\"K3\""), AnsiString::npos) << stored;
}

// Tab steps through the two edits written in one cell. Leaving the first stores its value under
// its own ID, the second then shows its own value in its own place, and after the last one the
// grid has the focus again.
TEST(GridEditLinks, TabWalksThroughTheMarkupControlsOfACellEachInItsPlace)
{
    EditFixture f;
    f.Grid->SetColWidths(1, 240);
    f.Put(1, 1, "<CONTROL TYPE=\"EDIT\" ID=\"a\" VALUE=\"1\" WIDTH=\"40\"> and "
                "<CONTROL TYPE=\"EDIT\" ID=\"b\" VALUE=\"2\" WIDTH=\"40\">");
    f.Grid->MoveColRow(1, 1, true, true);
    // Finds the visible markup edit, or returns null when none is open, which is the expected
    // answer after the last Tab.
    const auto openEdit = [&]() -> TControlEdit* {
        for (int i = 0; i < f.Grid->ControlCount(); ++i)
            if (auto* edit = dynamic_cast<TControlEdit*>(f.Grid->GetControl(i)); edit && edit->GetVisible())
                return edit;
        return nullptr;
    };
    f.Grid->AdvanceHTMLEdit(1, 1, "");
    TControlEdit* edit = openEdit();
    ASSERT_NE(edit, nullptr);
    EXPECT_TRUE(edit->Focused());
    EXPECT_EQ(edit->GetText(), "1");
    const TRect cell = f.Grid->CellRect(1, 1);
    const int firstLeft = edit->GetLeft();
    EXPECT_TRUE(firstLeft >= cell.Left && firstLeft < cell.Left + 20);

    // With the text selected, the typed 7 replaces the "1" instead of joining it.
    edit->SelectAll();
    TypeText(AnsiString("7"), edit);
    SendKeyTo(edit, VK_TAB);
    // The same edit object serves both places, so the pointer stays good and only its text and
    // position change.
    ASSERT_EQ(openEdit(), edit);
    EXPECT_EQ(f.Grid->GetCtrlVal(1, 1, "a"), "7");
    EXPECT_EQ(edit->GetText(), "2");
    EXPECT_TRUE(edit->Focused());
    // The second edit lies to the right of the first by more than the 40 pixels of that one's
    // width, as the word between them takes room too.
    EXPECT_GT(edit->GetLeft(), firstLeft + 40);
    EXPECT_LT(edit->GetLeft(), cell.Right);

    // Past the last control the grid takes the keyboard back.
    SendKeyTo(edit, VK_TAB);
    EXPECT_EQ(openEdit(), nullptr);
    EXPECT_TRUE(f.Grid->Focused());
    EXPECT_EQ(f.Grid->GetCtrlVal(1, 1, "b"), "2");
}

// Drags four borders by 20 pixels while the events refuse column 2 and row 1. Refused borders must
// keep their size, and the others have to change, though the exact amount is left open.
TEST(GridSizeEvents, BordersTheSizeEventsRefuseDoNotMove)
{
    EditFixture f;
    f.Grid->SetOptions(f.Grid->GetOptions() + goColSizing + goRowSizing);
    f.Grid->OnColumnSize = [](TObject*, int col, bool& allow) { allow = col != 2; };
    f.Grid->OnRowSize = [](TObject*, int row, bool& allow) { allow = row != 1; };
    // Drags of 20 pixels from the right border of a header cell or the lower border of a fixed-column cell.
    struct Case {
        bool column;
        int index;
        bool sizes;
    } cases[] = {{true, 2, false}, {true, 3, true}, {false, 1, false}, {false, 2, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.column ? "column " : "row ") << c.index);
        const TRect r = c.column ? f.Grid->CellRect(c.index, 0) : f.Grid->CellRect(0, c.index);
        // Takes hold one pixel inside the border and 5 pixels along the cell's side, away from the
        // corner, where a row border and a column border meet.
        const TPoint from = c.column ? TPoint{r.Right - 1, r.Top + 5} : TPoint{r.Left + 5, r.Bottom - 1};
        const TPoint to = c.column ? TPoint{from.X + 20, from.Y} : TPoint{from.X, from.Y + 20};
        const int before = c.column ? f.Grid->GetColWidths(c.index) : f.Grid->GetRowHeights(c.index);
        SendMouseDown(f.Grid, from.X, from.Y);
        SendMouseMove(f.Grid, to.X, to.Y, {ssLeft});
        SendMouseUp(f.Grid, to.X, to.Y);
        const int after = c.column ? f.Grid->GetColWidths(c.index) : f.Grid->GetRowHeights(c.index);
        EXPECT_EQ(after != before, c.sizes) << before << " -> " << after;
    }
}

// The option changes the hint window class of the whole application, not only of this grid.
// Switching it off must clear the class again, which also leaves nothing behind for the tests that
// follow.
TEST(GridHintWindows, UseHTMLHintsSwitchesTheApplicationsHintWindows)
{
    EditFixture f;
    f.Grid->SetUseHTMLHints(true);
    EXPECT_TRUE(Application->GetHintWindowClass().InheritsFrom<THTMLHintWindow>());
    f.Grid->SetUseHTMLHints(false);
    EXPECT_FALSE(Application->GetHintWindowClass());
}

// Draws the grid's picker and a plain one of the same size into bitmaps and compares their edge
// pixels. The grid's picker must show the window colour where a frame would be.
TEST(GridEditControls, TheDatePickerShowsNoBorderInItsCell)
{
    EditFixture f;
    f.EditorFor(1, 1, edDateEdit);
    f.Put(1, 1, DateToStr(EncodeDate(2024, 3, 9)));
    f.Grid->MoveColRow(1, 1, true, true);
    SendKeyTo(f.Grid, VK_F2);
    TGridDatePicker* picker = f.Grid->GetDateTimePicker();
    ASSERT_NE(picker, nullptr);
    ASSERT_TRUE(picker->GetVisible());
    // A plain picker of the same size draws a frame there.
    TDateTimePicker plain(f.Form.get());
    plain.SetParent(f.Form.get());
    plain.SetBounds(0, 0, picker->GetWidth(), picker->GetHeight());
    const std::unique_ptr<TBitmap> framed = RenderToImage(&plain);
    const std::unique_ptr<TBitmap> image = RenderToImage(picker);
    const int w = picker->GetWidth(), h = picker->GetHeight();
    // One corner, a point just inside it and points on or near the right, lower and left edges, so
    // a frame left on any of these would be seen.
    const TPoint edge[] = {{0, 0}, {1, 1}, {w - 1, h / 2}, {w / 2, h - 2}, {1, h / 2}};
    for (const TPoint& p : edge) {
        SCOPED_TRACE(testing::Message() << p.X << "," << p.Y);
        EXPECT_EQ(PixelOf(image.get(), p.X, p.Y), ColorToRGB(clWindow));
    }
    // Shows that the method can see a frame at all: the plain picker has another colour in the
    // same corner.
    EXPECT_NE(PixelOf(framed.get(), 0, 0), ColorToRGB(clWindow));
}

// When the focus goes to another control of the form, the open edit must be closed, validated once
// and stored. The handler turns "abx" into "ABX", and both the cell and the editor must hold that
// changed value.
TEST(GridTextEditor, FocusLeavingTheGridStoresTheValidatedTextAndSelectsTheCellAgain)
{
    EditFixture f;
    auto* elsewhere = new TEdit(f.Form.get());
    elsewhere->SetParent(f.Form.get());
    elsewhere->SetBounds(0, 360, 100, 20);
    f.Put(1, 1, "ab");
    int validations = 0;
    f.Grid->OnCellValidate = [&](TObject*, int, int, AnsiString& value, bool&) {
        ++validations;
        value = UpperCase(value);
    };
    std::vector<TGridCoord> selected;
    f.Grid->OnSelectCell = [&](TObject*, int col, int row, bool&) { selected.push_back({col, row}); };
    f.Grid->MoveColRow(1, 1, true, true);
    SendKeyTo(f.Grid, VK_F2);
    ASSERT_TRUE(f.Grid->GetEditorMode());
    f.TextEditor()->SetText("abx");
    // Forgets the selection made by the move to the cell, so what the list holds afterwards comes
    // from the focus leaving.
    selected.clear();
    elsewhere->SetFocus();
    ProcessPendingMessages();
    EXPECT_TRUE(elsewhere->Focused());
    EXPECT_FALSE(f.Grid->GetEditorShowing());
    EXPECT_FALSE(f.Grid->GetEditPending());
    EXPECT_EQ(validations, 1);
    EXPECT_EQ(f.At(1, 1), "ABX") << "the value as the validation gave it";
    EXPECT_EQ(f.TextEditor()->GetText(), "ABX");
    ASSERT_FALSE(selected.empty()) << "the cell is selected again once the edit closed";
    EXPECT_EQ(selected.back(), (TGridCoord{1, 1}));
    // The next edit starts from the stored value: Escape comes back to it.
    f.Grid->SetFocus();
    ProcessPendingMessages();
    SendKeyTo(f.Grid, VK_F2);
    f.TextEditor()->SetText("zzz");
    // Escape must go back to "ABX" and not to the "ab" of the first edit, so the stored value has
    // become the new starting point.
    SendKeyTo(f.TextEditor(), VK_ESCAPE);
    EXPECT_EQ(f.At(1, 1), "ABX");
}

// While Enter closes the spin control, the OnEditingDone handler gives the focus to another edit,
// and the grid then takes it back. This short detour must not be reported as leaving the grid.
TEST(GridEditControls, FocusPassingByWhileAnEditorControlClosesIsNoExitFromTheGrid)
{
    EditFixture f;
    auto* elsewhere = new TEdit(f.Form.get());
    elsewhere->SetParent(f.Form.get());
    elsewhere->SetBounds(0, 360, 100, 20);
    f.Put(2, 1, "5");
    f.EditorFor(2, 1, edSpinEdit);
    int exits = 0;
    f.Grid->OnExit = [&](TObject*) { ++exits; };
    // A program that looks elsewhere when an edit is done; the grid takes the keyboard back after Enter.
    f.Grid->OnEditingDone = [&](TObject*) { elsewhere->SetFocus(); };
    f.Grid->MoveColRow(2, 1, true, true);
    SendKeyTo(f.Grid, VK_F2);
    TWinControl* spin = f.Grid->GetActiveEditControl();
    ASSERT_NE(spin, nullptr);
    SendKeyTo(spin, VK_RETURN);
    ProcessPendingMessages();
    EXPECT_FALSE(f.Grid->GetEditorShowing());
    EXPECT_TRUE(f.Grid->Focused());
    EXPECT_EQ(exits, 0);
}

// Leaving a popup editor makes the grid pass over the focus that comes back from it. That
// exception must cover this one return only; afterwards the grid has to react to the focus as
// usual.
TEST(GridEditLinks, APopupLeftByTheUserPassesOnlyTheFocusComingBackFromIt)
{
    EditFixture f;
    auto* elsewhere = new TEdit(f.Form.get());
    elsewhere->SetParent(f.Form.get());
    elsewhere->SetBounds(0, 360, 100, 20);
    TTestLink link(f.Form.get());
    link.EditStyle = esPopup;
    link.PopupWidth = 120;
    link.PopupHeight = 40;
    // Only cell (1, 1) gets the link. The others keep the type passed in, so column 2 opens the
    // ordinary text editor.
    f.Grid->OnGetEditorType = [&](TObject*, int col, int row, TEditorType& editor) {
        if (col == 1 && row == 1) {
            editor = edCustom;
            f.Grid->SetGridEditLink(&link);
        }
    };
    // A text edit first, so that the grid has its text editor.
    f.Grid->MoveColRow(2, 1, true, true);
    SendKeyTo(f.Grid, VK_F2);
    SendKeyTo(f.TextEditor(), VK_ESCAPE);
    f.Put(1, 1, "one");
    f.Grid->MoveColRow(1, 1, true, true);
    SendKeyTo(f.Grid, VK_F2);
    ASSERT_NE(link.GetPopupForm(), nullptr);
    link.FEdit->SetText("two");
    link.FormExit(link.GetPopupForm());   // the user left the popup's form
    ProcessPendingMessages();
    EXPECT_EQ(f.At(1, 1), "two");

    // Later the grid takes the focus as ever: with AlwaysEdit, coming back opens the text editor.
    f.Grid->GetNavigation()->AlwaysEdit = true;
    f.Grid->MoveColRow(2, 1, true, true);
    // Leaves the grid and returns twice, so the final check rests on more than the first return
    // after the popup.
    for (int i = 0; i < 2; ++i) {
        elsewhere->SetFocus();
        ProcessPendingMessages();
        f.Grid->SetFocus();
        ProcessPendingMessages();
    }
    EXPECT_TRUE(f.Grid->GetEditorMode()) << "the grid no longer hears that it has the focus";
}
