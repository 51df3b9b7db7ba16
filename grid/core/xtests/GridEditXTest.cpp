// The string grid's editors in a real window, opened with the real keyboard (F2) and mouse (a second click
// on the current cell), changed with real keys and written back to the cell by Enter.
#include "grid/core/GridEditLink.h"
#include "grid/core/GridEditors.h"
#include "grid/core/Rudiviz.h"
#include "grid/support/Sghtmle.h"

#include "framework/controls/Forms.h"
#include "framework/controls/StdCtrls.h"
#include "framework/core/SysUtils.h"
#include "framework/core/TextCodec.h"
#include "framework/testing/RealInput.h"
#include "framework/testing/TestKit.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Drives a string grid in a real window with injected keys and clicks and checks what its cell
// editors do to a cell: open, take typing, store, refuse or cancel. ShownGrid builds the form and
// the grid and gives cell (2, 2) the editor type under test; a test then seeds that cell, makes it
// current with a click, opens the editor, sends keys through TRealInput and reads the cell back.
// Input reaches the controls some time after it is sent, so the steps are joined by WaitUntil
// polls bounded by Patience, and a key sent before the editor has the focus could land on the grid
// instead. The later tests add a user-written edit link, controls embedded in cell markup,
// validation handlers and scrolling. Without a real screen each test skips itself.
constexpr Cardinal Patience = 20000;

// The form is held by the smart pointer, while the grid is a raw pointer because it is created
// with the form as its owner. Tests build a new ShownGrid for each case, so no editor, focus or
// cell text carries over from one case to the next.
struct ShownGrid {
    std::unique_ptr<TForm> Form = std::make_unique<TForm>(nullptr);
    TVedIvuzedOvuv* Grid = nullptr;

    // Everything is configured before Show, so the window first appears with its final size,
    // columns and editor hook. The 4 by 4 size leaves cells around (2, 2) for clicks and moves
    // that leave the editor.
    explicit ShownGrid(TEditorType editor)
    {
        Form->SetBounds(40, 40, 480, 260);
        Grid = new TVedIvuzedOvuv(Form.get());
        Grid->SetParent(Form.get());
        Grid->SetBounds(10, 10, 440, 200);
        Grid->SetColCount(4);
        Grid->SetRowCount(4);
        // The tested column is widened so that the editor has room for its text and the two click
        // points in the cell lie well apart.
        Grid->SetColWidths(2, 120);
        // Editing is added to the grid's existing options instead of replacing them; the tests
        // that need Tab to move between cells add goTabs in the same way.
        Grid->SetOptions(Grid->GetOptions() + goEditing);
        // The order matters: the combo tests start on "Bukva" and expect one Down key to reach
        // "Hrast".
        for (const char* item : {"Bukva", "Hrast", "Jasen"})
            Grid->AddComboString(item);
        // The editor type is captured by value because the handler runs long after the
        // constructor's parameter is gone. For cells other than (2, 2) the argument is left as the
        // grid passed it.
        Grid->OnGetEditorType = [editor](TObject*, int col, int row, TEditorType& e) {
            if (col == 2 && row == 2)
                e = editor;
        };
        Form->Show();
    }
    // Each click lands at the other end of the cell from the click before (also the last one on the grid
    // before this one), so that two clicks in a row are never taken for a double click.
    TPoint NextCellPoint(int col, int row)
    {
        // The flag is shared by all ShownGrid objects, which is what carries the alternation from
        // one grid to the next. In the 120 wide column 2 the points lie 10 pixels inside each
        // edge, so successive clicks there are about 100 pixels apart.
        static bool right = false;
        right = !right;
        const TRect r = Grid->CellRect(col, row);
        return ScreenPointOf(Grid, {right ? r.Right - 10 : r.Left + 10, (r.Top + r.Bottom) / 2});
    }
    // A real click on the cell; true once it is the current cell of the focused grid.
    bool ClickCell(TRealInput& input, int col, int row)
    {
        // The click is only sent here; the position and the focus change later, when the grid
        // handles it, hence the poll that follows. Focus is part of the condition because the next
        // key, often F2, must reach the grid.
        input.Click(NextCellPoint(col, row));
        return WaitUntil([&] { return Grid->GetCol() == col && Grid->GetRow() == row && Grid->Focused(); }, Patience);
    }
    // The editor that holds the keyboard once the edit is open.
    bool EditorFocused()
    {
        // The editor can be reached in two ways: as the active edit control, or, when there is
        // none but the grid is in editor mode, as its in-place editor. The plain text editor is
        // found by the second way.
        TWinControl* control = Grid->GetActiveEditControl();
        if (!control && Grid->GetEditorMode())
            control = Grid->GetInplaceEditor();
        // With no editor open the pointer is null and the answer is false, so this can be polled
        // from the moment F2 or the click is sent.
        return control && control->Focused();
    }
};

// One row of the open, change and store test: the text the cell starts with, the keys sent to the
// open editor, and a check of the cell after Enter.
struct EditorCase {
    const char* name;
    TEditorType editor;
    AnsiString cell;
    // These are key codes, not characters: 'C' is the C key, which without Shift types a small c.
    // That is why the expected texts are in lower case.
    std::vector<Word> keys;
    // The check is polled until it holds, so it has to be free of side effects and give false
    // while the old text is still there.
    std::function<bool(TVedIvuzedOvuv*)> written;
};

// Builds a check that compares cell (2, 2) with a fixed text. The text is copied into the lambda,
// because the returned function outlives the argument.
std::function<bool(TVedIvuzedOvuv*)> CellIs(const AnsiString& text)
{
    return [text](TVedIvuzedOvuv* grid) { return grid->GetCells(2, 2) == text; };
}

// Each row is chosen so that its result differs from the starting text; otherwise the poll for the
// stored value would succeed before Enter had done anything.
std::vector<EditorCase> Cases()
{
    // The date and the time are formatted by the same library that reads them back, so the
    // starting texts suit the date and time format in force on the machine.
    const AnsiString day = DateToStr(EncodeDate(2024, 3, 9));
    const AnsiString time = TimeToStr(EncodeTime(10, 30, 0, 0));
    // For the pickers just two things are required: the text has changed and it still parses as a
    // date or a time. The test therefore does not depend on which part of the value the Up key
    // steps.
    auto changedAndReads = [](const AnsiString& before, bool isTime) {
        return [before, isTime](TVedIvuzedOvuv* grid) {
            const AnsiString now = grid->GetCells(2, 2);
            // This only receives the parse result; the return value of the TryStrTo call is what
            // counts.
            TDateTime value = 0;
            return now != before && (isTime ? TryStrToTime(now, value) : TryStrToDate(now, value));
        };
    };
    // In the unit row, End goes to the end of the number and not of the whole text, so "12 kg"
    // with a 5 typed becomes "125 kg". In the combo edit row two Right keys pass the two letters
    // of "Bu" before the X key adds the third. The Unicode row is read through the wide cell text.
    return {
        {"text editor", edNormal, "ab", {VK_END, 'C'}, CellIs("abc")},
        {"spin", edSpinEdit, "5", {VK_PRIOR}, CellIs("6")},
        {"combo list", edComboList, "Bukva", {VK_DOWN}, CellIs("Hrast")},
        {"combo edit", edComboEdit, "Bu", {VK_RIGHT, VK_RIGHT, 'X'}, CellIs("Bux")},
        {"edit with button", edEditBtn, "4", {VK_END, '2'}, CellIs("42")},
        {"unit edit", edUnitEditBtn, "12 kg", {VK_END, '5'}, CellIs("125 kg")},
        {"Unicode edit", edUniEdit, "", {'W'},
         [](TVedIvuzedOvuv* grid) { return grid->GetWideCells(2, 2) == u"w"; }},
        {"date picker", edDateEdit, day, {VK_UP}, changedAndReads(day, false)},
        {"time picker", edTimeEdit, time, {VK_UP}, changedAndReads(time, true)},
    };
}

// Runs one case from seeding the cell to the closed editor. A failed ASSERT returns from this
// function only, so the calling loop goes on with its next case and a fresh grid.
void OpenChangeAndEnter(ShownGrid& g, const EditorCase& c, bool byMouse, TRealInput& input)
{
    g.Grid->SetCells(2, 2, c.cell);
    // The cell has to be current first: the mouse variant relies on a second click on the current
    // cell to open the editor, and F2 acts on the current cell.
    ASSERT_TRUE(g.ClickCell(input, 2, 2))
        << "the click did not make the cell current";
    if (byMouse)
        input.Click(g.NextCellPoint(2, 2));
    else
        input.Key(VK_F2);
    // Typing starts only once the editor has the focus.
    ASSERT_TRUE(WaitUntil([&] { return g.EditorFocused(); }, Patience)) << "no editor took the keyboard";
    for (Word key : c.keys)
        input.Key(key);
    input.Key(VK_RETURN);
    // The stored value and the closing of the editor are polled separately, so a failure tells
    // whether the text was wrong or the editor stayed open.
    ASSERT_TRUE(WaitUntil([&] { return c.written(g.Grid); }, Patience))
        << "the cell holds " << g.Grid->GetCells(2, 2);
    ASSERT_TRUE(WaitUntil([&] { return !g.Grid->GetEditorShowing(); }, Patience));
}

}  // namespace

// Runs each row of Cases twice, once opened by F2 and once by a second click, with a new window
// for each run. The trace names the row and the way of opening in a failure message.
TEST(GridEditOnScreen, EachEditorOpensByKeyAndByMouseAndWritesBack)
{
    // The tests need a display that delivers real key and mouse events. GTEST_SKIP returns from
    // the test at once, before a form is created.
    if (!RealScreenPresent())
        GTEST_SKIP() << "no virtual X screen";
    for (const EditorCase& c : Cases()) {
        for (bool byMouse : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.name << (byMouse ? " by mouse" : " by key"));
            ShownGrid g(c.editor);
            // Clicks are aimed at screen positions, so the window must really be on the screen
            // before the first one is sent.
            ASSERT_TRUE(WaitUntilExposed(g.Form.get(), Patience));
            TRealInput input;
            OpenChangeAndEnter(g, c, byMouse, input);
        }
    }
}

// Ctrl+Enter has to insert a line break and keep the edit open, while plain Enter ends it. The
// test checks the editor's text between the two keys, so a break lost while typing is told apart
// from one lost while storing.
TEST(GridEditOnScreen, CtrlEnterBreaksTheLineAndEnterStoresTheTextWithTheBreak)
{
    if (!RealScreenPresent())
        GTEST_SKIP() << "no virtual X screen";
    ShownGrid g(edNormal);
    // The row is made tall enough to give the second line of text some room.
    g.Grid->SetRowHeights(2, 48);
    ASSERT_TRUE(WaitUntilExposed(g.Form.get(), Patience));
    TRealInput input;
    g.Grid->SetCells(2, 2, "ab");
    ASSERT_TRUE(g.ClickCell(input, 2, 2));
    input.Key(VK_F2);
    ASSERT_TRUE(WaitUntil([&] { return g.EditorFocused(); }, Patience)) << "no editor took the keyboard";
    input.Key(VK_END);
    input.Key(VK_RETURN, {ssCtrl});
    input.Key('C');
    // The break is stored as carriage return and line feed: "ab", Ctrl+Enter and C give "ab\r\nc".
    // Waiting for this text also ensures that the plain Enter below acts on the complete text.
    ASSERT_TRUE(WaitUntil([&] { return g.Grid->GetInplaceEditor()->GetText() == "ab\r\nc"; }, Patience))
        << "the editor holds " << g.Grid->GetInplaceEditor()->GetText();
    // Ctrl+Enter must not have ended the edit the way plain Enter does.
    EXPECT_TRUE(g.Grid->GetEditorMode());
    input.Key(VK_RETURN);
    ASSERT_TRUE(WaitUntil([&] { return !g.Grid->GetEditorShowing(); }, Patience));
    EXPECT_EQ(g.Grid->GetCells(2, 2), "ab\r\nc");
}

// Types five one-letter lines into the rich editor and records the row height after each, then
// compares neighbouring heights. The exact heights depend on the font, so only their order is
// checked.
TEST(GridEditOnScreen, TheRichEditorsRowGrowsWithEachLineTyped)
{
    if (!RealScreenPresent())
        GTEST_SKIP() << "no virtual X screen";
    ShownGrid g(edRichEdit);
    // Growing while typing is switched on here for the height.
    g.Grid->GetSizeWhileTyping()->Height = true;
    ASSERT_TRUE(WaitUntilExposed(g.Form.get(), Patience));
    TRealInput input;
    // This is read before the editor opens, so that a height change caused by opening alone would
    // also show up in the comparison for the first line.
    const int start = g.Grid->GetRowHeights(2);
    ASSERT_TRUE(g.ClickCell(input, 2, 2));
    input.Key(VK_F2);
    ASSERT_TRUE(WaitUntil([&] { return g.EditorFocused(); }, Patience)) << "no editor took the keyboard";
    TWinControl* editor = g.Grid->GetActiveEditControl();
    ASSERT_NE(dynamic_cast<TGxRichEdit*>(editor), nullptr);
    // The index equals the number of lines typed: heights[0] is the row before the edit and
    // heights[5] the row after the fifth letter.
    std::vector<int> heights{start};
    // Enter goes before each letter except the first, which gives five lines separated by four
    // breaks.
    for (const Word key : {'A', 'B', 'C', 'D', 'E'}) {
        if (key != 'A')
            input.Key(VK_RETURN);
        input.Key(key);
        // The row height is read directly on the next line and not polled, so the key must have
        // been handled completely by then.
        ASSERT_TRUE(input.WaitUntilHandled()) << "the keys were not all handled";
        heights.push_back(g.Grid->GetRowHeights(2));
    }
    EXPECT_EQ(static_cast<TGxRichEdit*>(editor)->GetWideText(), u"a\r\nb\r\nc\r\nd\r\ne");
    // One line fits the row it opened on; every further line makes the row taller, and the editor with it.
    EXPECT_EQ(heights[1], start);
    for (size_t line = 2; line < heights.size(); ++line)
        EXPECT_GT(heights[line], heights[line - 1]) << "line " << line;
    // The editor is one pixel shorter than its row, and its lower edge may lie at most two pixels
    // above that of the cell. Together the two checks show that the editor grew along with the row
    // and still sits in it.
    EXPECT_EQ(editor->GetHeight(), g.Grid->GetRowHeights(2) - 1);
    EXPECT_GE(editor->GetBoundsRect().Bottom, g.Grid->CellRect(2, 2).Bottom - 2);
}

// Opens the editor with a click at a known place in the text and looks at the selection. With
// caret positioning the selection is empty and the caret is near the click; without it the whole
// text is selected.
TEST(GridEditOnScreen, AClickThatOpensTheEditorPutsTheCaretUnderThePointerWhenAsked)
{
    if (!RealScreenPresent())
        GTEST_SKIP() << "no virtual X screen";
    // The first row is the counterpart with positioning switched off; the others expect the caret
    // to follow the pointer in three kinds of editor.
    struct Case {
        const char* name;
        TEditorType editor;
        bool positioning;
    } cases[] = {
        {"text editor without caret positioning", edNormal, false},
        {"text editor", edNormal, true},
        {"combo edit", edComboEdit, true},
        {"Unicode combo edit", edUniComboEdit, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShownGrid g(c.editor);
        g.Grid->GetMouseActions()->CaretPositioning = c.positioning;
        g.Grid->SetCells(2, 2, "abcdefghijklmn");
        ASSERT_TRUE(WaitUntilExposed(g.Form.get(), Patience));
        TRealInput input;
        const TRect cell = g.Grid->CellRect(2, 2);
        // The point lies two widths of "a" plus 4 pixels right of the cell's edge, so around the
        // third letter. If "a" were 7 pixels wide, that would be 18 pixels from the edge.
        const TPoint third = ScreenPointOf(g.Grid, {cell.Left + 2 + 2 * g.Grid->GetCanvas()->TextWidth("a") + 2,
                                                    (cell.Top + cell.Bottom) / 2});
        ASSERT_TRUE(g.ClickCell(input, 2, 2));
        // Far enough in time from the first click not to be taken for a double click.
        Sleep(600);
        input.Click(third);
        ASSERT_TRUE(WaitUntil([&] { return g.EditorFocused(); }, Patience)) << "no editor took the keyboard";
        ASSERT_TRUE(input.WaitUntilHandled());
        TWinControl* shown = g.Grid->GetActiveEditControl();
        // The cast is to the common base of the text editors, which gives the caret and the
        // selection the same interface for the plain, combo and Unicode editors.
        auto* editor = dynamic_cast<TTextEditControl*>(shown ? shown : g.Grid->GetInplaceEditor());
        ASSERT_NE(editor, nullptr);
        if (c.positioning) {
            EXPECT_EQ(editor->GetSelLength(), 0);
            // Letter widths and text margins differ between fonts and editors, so a caret anywhere
            // from 1 to 3 is accepted. A caret at the start or at the end of the 14 letters fails.
            EXPECT_GE(editor->GetSelStart(), 1);
            EXPECT_LE(editor->GetSelStart(), 3);
        } else {
            EXPECT_EQ(editor->GetSelLength(), 14) << "the whole text is selected";
        }
    }
}

// The validator refuses exactly "oldx". The editor must then stay open on the old text with
// nothing stored, and a second attempt with an accepted text must go through normally.
TEST(GridEditOnScreen, EnterOrTabOnARefusedValueKeepsTheEditOpenOnTheOldText)
{
    if (!RealScreenPresent())
        GTEST_SKIP() << "no virtual X screen";
    for (Word leave : {Word(VK_RETURN), Word(VK_TAB)}) {
        SCOPED_TRACE(leave == VK_TAB ? "Tab" : "Enter");
        ShownGrid g(edNormal);
        // With this option Tab moves between cells instead of leaving the grid, which the expected
        // column 3 at the end relies on.
        g.Grid->SetOptions(g.Grid->GetOptions() + goTabs);
        // Counting the calls shows that leaving the editor once validates once; a second check of
        // the same key would make the final count exceed 2.
        int validations = 0;
        g.Grid->OnCellValidate = [&](TObject*, int, int, AnsiString& value, bool& valid) {
            ++validations;
            // The value is judged but not changed, so the grid has no replacement and goes back to
            // the old text.
            valid = value != "oldx";
        };
        ASSERT_TRUE(WaitUntilExposed(g.Form.get(), Patience));
        TRealInput input;
        g.Grid->SetCells(2, 2, "old");
        ASSERT_TRUE(g.ClickCell(input, 2, 2));
        input.Key(VK_F2);
        ASSERT_TRUE(WaitUntil([&] { return g.EditorFocused(); }, Patience)) << "no editor took the keyboard";
        input.Key(VK_END);
        input.Key('X');
        input.Key(leave);
        ASSERT_TRUE(WaitUntil([&] { return validations == 1; }, Patience));
        // The key press and its character arrive together: both are handled once the input is.
        ASSERT_TRUE(input.WaitUntilHandled());
        EXPECT_EQ(g.Grid->GetInplaceEditor()->GetText(), "old");
        EXPECT_EQ(g.Grid->GetCells(2, 2), "old");
        EXPECT_EQ(g.Grid->GetCol(), 2);
        EXPECT_TRUE(g.Grid->GetEditorMode());
        // The edit has to stay marked as pending, since otherwise the next Enter or Tab could
        // close the editor without calling the validator.
        EXPECT_TRUE(g.Grid->GetEditPending()) << "the refused edit is still to be validated";
        // Typed over again, the next key is validated once more and stores the accepted text.
        input.Key('Y');
        input.Key(leave);
        ASSERT_TRUE(WaitUntil([&] { return !g.Grid->GetEditorShowing(); }, Patience));
        // There was one refusal for "oldx" and one acceptance for "y".
        EXPECT_EQ(validations, 2);
        // The result is "y" and not "oldy": after the refusal the first letter typed replaced the
        // whole restored text.
        EXPECT_EQ(g.Grid->GetCells(2, 2), "y");
        // Only the accepted Tab moves on, from column 2 to 3; Enter stays on the cell.
        EXPECT_EQ(g.Grid->GetCol(), leave == VK_TAB ? 3 : 2);
    }
}

// Here the validator both refuses the value and supplies another. The test leaves the editor by
// Enter, Tab, Down and a click on another cell, and each way must end in the same cell with the
// replacement in the editor.
TEST(GridEditOnScreen, ARefusedValueWithAReplacementShowsTheReplacementInTheEditor)
{
    if (!RealScreenPresent())
        GTEST_SKIP() << "no virtual X screen";
    // However the edit is left, the user is back in the cell's editor looking at the value the check put
    // in place of the refused one; Enter then stores it.
    for (Word leave : {Word(VK_RETURN), Word(VK_TAB), Word(VK_DOWN), Word(0)}) {
        // The key code 0 stands for leaving by mouse; no key is sent for it.
        SCOPED_TRACE(leave == 0 ? "a click on another cell" : leave == VK_TAB ? "Tab" : leave == VK_DOWN ? "Down" : "Enter");
        ShownGrid g(edNormal);
        g.Grid->SetOptions(g.Grid->GetOptions() + goTabs);
        int refusals = 0;
        // Both arguments are passed by reference, so the handler can replace the text as well as
        // refuse it. For other texts, "fixed" among them, the flag stays as the grid set it.
        g.Grid->OnCellValidate = [&](TObject*, int, int, AnsiString& value, bool& valid) {
            if (value == "oldx") {
                value = "fixed";
                valid = false;
                ++refusals;
            }
        };
        ASSERT_TRUE(WaitUntilExposed(g.Form.get(), Patience));
        TRealInput input;
        g.Grid->SetCells(2, 2, "old");
        ASSERT_TRUE(g.ClickCell(input, 2, 2));
        input.Key(VK_F2);
        ASSERT_TRUE(WaitUntil([&] { return g.EditorFocused(); }, Patience)) << "no editor took the keyboard";
        input.Key(VK_END);
        input.Key('X');
        // The typed letter must be in the editor before it is left, or the validator would see
        // "old" and refuse nothing.
        ASSERT_TRUE(input.WaitUntilHandled());
        if (leave)
            input.Key(leave);
        else
            input.Click(g.NextCellPoint(1, 1));
        ASSERT_TRUE(WaitUntil([&] { return refusals == 1; }, Patience));
        ASSERT_TRUE(input.WaitUntilHandled());
        // A click, Tab or Down may take the focus away for a while, so its return to the editor is
        // polled and not checked just once.
        ASSERT_TRUE(WaitUntil([&] { return g.EditorFocused(); }, Patience)) << "the editor did not take the keyboard back";
        EXPECT_EQ(g.Grid->GetInplaceEditor()->GetText(), "fixed");
        // The replacement is already in the cell at this point, before Enter confirms it.
        EXPECT_EQ(g.Grid->GetCells(2, 2), "fixed");
        EXPECT_EQ(g.Grid->GetCol(), 2);
        EXPECT_EQ(g.Grid->GetRow(), 2);
        input.Key(VK_RETURN);
        ASSERT_TRUE(WaitUntil([&] { return !g.Grid->GetEditorShowing(); }, Patience));
        EXPECT_EQ(g.Grid->GetCells(2, 2), "fixed");
        // The closing Enter offers "fixed", which the handler accepts, so the count stays at 1.
        EXPECT_EQ(refusals, 1);
    }
}

// The cell's text is no date, no number and no list item, so the editor has to open on some other
// value. After a step and Escape the original text must still be there, which shows that neither
// the substitute nor the stepped value was stored.
TEST(GridEditOnScreen, EscapeInAnEditorThatCannotHoldTheCellsTextLeavesTheCellAsItWas)
{
    if (!RealScreenPresent())
        GTEST_SKIP() << "no virtual X screen";
    // Each editor opens such a cell on a value of its own (today, the lowest number, the first item or none)
    // and steps it.
    struct Case {
        // Each row pairs an editor with the arrow key that changes its value: Up for dates and
        // numbers, Down for the lists.
        TEditorType editor;
        Word step;
    } cases[] = {
        {edDateEdit, VK_UP},
        {edDateSpinEdit, VK_UP},
        {edSpinEdit, VK_UP},
        {edFloatSpinEdit, VK_UP},
        {edComboList, VK_DOWN},
        {edUniComboList, VK_DOWN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.editor));
        ShownGrid g(c.editor);
        ASSERT_TRUE(WaitUntilExposed(g.Form.get(), Patience));
        TRealInput input;
        g.Grid->SetCells(2, 2, "no value yet");
        ASSERT_TRUE(g.ClickCell(input, 2, 2));
        input.Key(VK_F2);
        ASSERT_TRUE(WaitUntil([&] { return g.EditorFocused(); }, Patience)) << "no editor took the keyboard";
        input.Key(c.step);
        input.Key(VK_ESCAPE);
        ASSERT_TRUE(WaitUntil([&] { return !g.Grid->GetEditorShowing(); }, Patience));
        // Remaining key events must be handled before the row is checked, since a late arrow key
        // could still move the grid.
        ASSERT_TRUE(input.WaitUntilHandled());
        EXPECT_EQ(g.Grid->GetCells(2, 2), "no value yet");
        // The row would have changed if the Up or Down key had gone to the grid instead of the
        // editor.
        EXPECT_EQ(g.Grid->GetRow(), 2);
    }
}

// Sends Space, a click and Space again to an open check box and compares the state and the OnClick
// count after each. A toggle that ran twice would leave the state unchanged, and a second event
// would show in the count.
TEST(GridEditOnScreen, TheCheckBoxEditorTogglesOnceForEachSpaceAndEachClick)
{
    if (!RealScreenPresent())
        GTEST_SKIP() << "no virtual X screen";
    ShownGrid g(edCheckBox);
    ASSERT_TRUE(WaitUntilExposed(g.Form.get(), Patience));
    TRealInput input;
    // The cell starts with a text that is not a check box state; the sequence below expects the
    // box to open unchecked.
    g.Grid->SetCells(2, 2, "Pec 7");
    ASSERT_TRUE(g.ClickCell(input, 2, 2));
    input.Key(VK_F2);
    TGridCheckBox* check = nullptr;
    // The check box is looked up among the grid's child controls because the test needs the
    // control itself for its state and its event. Once a visible one is found it is kept, and
    // later polls only wait for it to get the focus.
    ASSERT_TRUE(WaitUntil([&] {
        for (int i = 0; !check && i < g.Grid->GetControlCount(); ++i)
            if (auto* each = dynamic_cast<TGridCheckBox*>(g.Grid->GetControl(i)); each && each->GetVisible())
                check = each;
        return check && check->Focused();
    }, Patience)) << "the check box did not take the keyboard";
    int clicks = 0;
    // The counter is attached after the box has opened, so whatever happened during opening is not
    // counted.
    check->OnClick = [&clicks](TObject*) { ++clicks; };
    const TPoint box = ScreenPointOf(check, {check->GetWidth() / 2, check->GetHeight() / 2});
    struct Step {
        const char* what;
        std::function<void()> act;
    } steps[] = {
        {"Space", [&] { input.Key(VK_SPACE); }},
        {"click", [&] { input.Click(box); }},
        {"Space again", [&] { input.Key(VK_SPACE); }},
    };
    // Tracks the state the box should have: unchecked at first, then checked, unchecked and
    // checked again after the three steps.
    TCheckBoxState expected = cbUnchecked;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        const int clicksBefore = clicks;
        expected = expected == cbChecked ? cbUnchecked : cbChecked;
        step.act();
        // An unwanted second toggle could follow the first, so all input is handled before the
        // state is read; a poll for the expected state could succeed too early.
        ASSERT_TRUE(input.WaitUntilHandled());
        EXPECT_EQ(check->GetState(), expected);
        EXPECT_EQ(clicks, clicksBefore + 1) << "OnClick fired " << clicks - clicksBefore << " times";
        EXPECT_TRUE(check->GetVisible() && check->Focused());
    }
}

// Ends a changed edit without a key or a click, then checks two things: the value was stored, and
// the next Down key moves the grid. The second fails if the focus stays on the hidden editor.
TEST(GridEditOnScreen, AnEditorClosedByTheWheelOrByTheProgramLeavesTheKeyboardWithTheGrid)
{
    if (!RealScreenPresent())
        GTEST_SKIP() << "no virtual X screen";
    struct Case {
        const char* name;
        // The way of closing is a function, so that the input-driven and the direct call share the
        // rest of the test. The wheel is turned over cell (1, 1), outside the editor.
        std::function<void(ShownGrid&, TRealInput&)> close;
    } cases[] = {
        {"wheel over the grid", [](ShownGrid& g, TRealInput& input) { input.Wheel(g.NextCellPoint(1, 1), -1); }},
        {"HideInplaceEdit", [](ShownGrid& g, TRealInput&) { g.Grid->HideInplaceEdit(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShownGrid g(edSpinEdit);
        // The added rows give the wheel and the final Down key somewhere to go.
        g.Grid->SetRowCount(12);
        ASSERT_TRUE(WaitUntilExposed(g.Form.get(), Patience));
        TRealInput input;
        g.Grid->SetCells(2, 2, "5");
        ASSERT_TRUE(g.ClickCell(input, 2, 2));
        input.Key(VK_F2);
        ASSERT_TRUE(WaitUntil([&] { return g.EditorFocused(); }, Patience)) << "no editor took the keyboard";
        input.Key(VK_PRIOR);
        // The new value must be in the editor before it is closed, otherwise the stored text would
        // say nothing about the way of closing.
        ASSERT_TRUE(WaitUntil([&] { return g.Grid->GetActiveEditControl()->GetText() == "6"; }, Patience));
        c.close(g, input);
        ASSERT_TRUE(WaitUntil([&] { return !g.Grid->GetEditorShowing(); }, Patience));
        EXPECT_EQ(g.Grid->GetCells(2, 2), "6");
        // The row is read again after closing, so the check of the Down key also holds if the
        // wheel has moved the current row.
        const int row = g.Grid->GetRow();
        input.Key(VK_DOWN);
        EXPECT_TRUE(WaitUntil([&] { return g.Grid->GetRow() == row + 1; }, Patience))
            << "the Down key went nowhere; the grid has the focus: " << g.Grid->Focused();
    }
}

namespace {

// A user's editor: a plain edit, in the cell or in the link's popup form, that hands its keys to the link.
class TTypedLink : public TEditLink {
public:
    using TEditLink::TEditLink;
    // This is null until CreateEditor has run for the first time.
    TWinControl* GetEditControl() override { return FEdit; }
    // The control is made once and then reused for later edits; a further call returns early and
    // keeps the control with its first parent.
    void CreateEditor(TWinControl* parent) override
    {
        if (FEdit)
            return;
        // The parent is passed as owner too, so the link keeps a plain pointer and does not delete
        // the control.
        FEdit = new TEdit(parent);
        FEdit->SetParent(parent);
        // This handler is what lets keys such as Enter, Escape and the arrows end the edit: the
        // edit control itself knows nothing of the grid, and EditKeyDown of the base class decides
        // what a key means.
        FEdit->OnKeyDown = [this](TObject* sender, Word& key, TShiftState shift) { EditKeyDown(sender, key, shift); };
    }
    AnsiString GetEditorValue() override { return FEdit ? FEdit->GetText() : AnsiString(); }
    // CreateEditor has to run first, because the control is used here without a null check, unlike
    // in GetEditorValue.
    void SetEditorValue(const AnsiString& value) override { FEdit->SetText(value); }
    TEdit* FEdit = nullptr;
};

}  // namespace

// Runs a custom link in all four combinations of in place or popup and Enter or Escape. Each time
// "ab" becomes "abx" in the control; Enter must store it and Escape must leave "ab".
TEST(GridEditOnScreen, AUsersEditLinkTakesTheTypingAndEnterStoresItWhileEscapeDoesNot)
{
    if (!RealScreenPresent())
        GTEST_SKIP() << "no virtual X screen";
    for (TEditStyle style : {esInplace, esPopup}) {
        for (bool escape : {false, true}) {
            SCOPED_TRACE(testing::Message() << (style == esPopup ? "popup" : "in place")
                                            << (escape ? ", Escape" : ", Enter"));
            ShownGrid g(edCustom);
            TTypedLink link(g.Form.get());
            link.EditStyle = style;
            link.PopupWidth = 160;
            link.PopupHeight = 30;
            link.WantKeyHomeEnd = true;   // End moves the caret instead of leaving the control
            g.Grid->SetGridEditLink(&link);
            ASSERT_TRUE(WaitUntilExposed(g.Form.get(), Patience));
            TRealInput input;
            g.Grid->SetCells(2, 2, "ab");
            ASSERT_TRUE(g.ClickCell(input, 2, 2));
            // The window holding the keyboard is noted while the grid is focused, so that the
            // popup can later be recognised by a different window having it.
            const unsigned long gridWindow = input.FocusedWindow();
            input.Key(VK_F2);
            // The link's own control is checked for visibility as well as focus.
            ASSERT_TRUE(WaitUntil([&] { return link.FEdit && link.FEdit->GetVisible() && link.FEdit->Focused(); },
                                  Patience))
                << "the link's control is " << (link.FEdit && link.FEdit->GetVisible() ? "shown" : "hidden")
                << "; the grid has the keyboard: " << g.Grid->Focused();
            // A popup is a window of its own: the keys reach it once the window system gave it the keyboard,
            // which may come after the program moved its focus there.
            if (style == esPopup) {
                ASSERT_TRUE(WaitUntil([&] { return input.FocusedWindow() != gridWindow; }, Patience))
                    << "the popup never gets the keyboard";
            }
            // The link must have received the cell's text before any key is typed.
            EXPECT_EQ(link.FEdit->GetText(), "ab");
            input.Key(VK_END);
            input.Key('X');
            ASSERT_TRUE(WaitUntil([&] { return link.FEdit->GetText() == "abx"; }, Patience))
                << "the control holds " << link.FEdit->GetText();
            input.Key(escape ? VK_ESCAPE : VK_RETURN);
            ASSERT_TRUE(WaitUntil([&] { return !g.Grid->GetEditorShowing(); }, Patience));
            ASSERT_TRUE(input.WaitUntilHandled());
            EXPECT_EQ(g.Grid->GetCells(2, 2), escape ? "ab" : "abx");
            // The control is kept for the next edit, so ending an edit has to hide it.
            EXPECT_FALSE(link.FEdit->GetVisible()) << "the control stays on the screen after the edit";
            EXPECT_EQ(g.Grid->GetCol(), 2);
            EXPECT_EQ(g.Grid->GetRow(), 2);
        }
    }
}

// Changes a combo's selection and then scrolls by a click on the bar. The combo must close, since
// its cell has moved from under it, and the new selection must be stored as it does.
TEST(GridEditOnScreen, ScrollingWithTheBarClosesAComboOpenOnItsCell)
{
    if (!RealScreenPresent())
        GTEST_SKIP() << "no virtual X screen";
    ShownGrid g(edComboList);
    // With 40 rows the grid has far more than it can show, so the bar has something to scroll.
    g.Grid->SetRowCount(40);
    g.Grid->SetScrollType(ssFlat);
    ASSERT_TRUE(WaitUntilExposed(g.Form.get(), Patience));
    TRealInput input;
    g.Grid->SetCells(2, 2, "Bukva");
    ASSERT_TRUE(g.ClickCell(input, 2, 2));
    input.Key(VK_F2);
    ASSERT_TRUE(WaitUntil([&] { return g.EditorFocused(); }, Patience)) << "no editor took the keyboard";
    // The pointer is kept from here because the grid may no longer report the combo as active once
    // it is closed, and its visibility is checked at the end.
    TWinControl* combo = g.Grid->GetActiveEditControl();
    ASSERT_NE(combo, nullptr);
    input.Key(VK_DOWN);
    ASSERT_TRUE(WaitUntil([&] { return combo->GetText() == "Hrast"; }, Patience));

    // The arrow's rectangle is taken from the grid's own bar layout and is in grid coordinates, so
    // the click on its centre goes to the grid and not to a separate scroll bar control.
    const TRect down = g.Grid->GetBarLayout(1).PartRect(spLineDown);
    input.Click(ScreenPointOf(g.Grid, {(down.Left + down.Right) / 2, (down.Top + down.Bottom) / 2}));
    // One click on the arrow brings row 2 to the top of the scrolling rows. The edited cell is
    // therefore still in view, and the combo closes because of the scroll itself and not because
    // the cell went out of sight.
    ASSERT_TRUE(WaitUntil([&] { return g.Grid->GetTopRow() == 2; }, Patience)) << g.Grid->GetTopRow();
    ASSERT_TRUE(input.WaitUntilHandled());
    EXPECT_FALSE(g.Grid->GetEditorShowing());
    EXPECT_FALSE(combo->GetVisible()) << "the combo stays where the cell was before the scroll";
    EXPECT_EQ(g.Grid->GetCells(2, 2), "Hrast");
}

// A cell's markup holds two edit controls. Typing in the first, Tab, typing in the second and
// Enter must write both values into the markup and report each exactly once, in that order.
TEST(GridEditOnScreen, AMarkupEditControlTakesTheTypingAndTabAndEnterStoreItOnce)
{
    if (!RealScreenPresent())
        GTEST_SKIP() << "no virtual X screen";
    ShownGrid g(edNormal);
    g.Grid->SetColWidths(1, 200);
    g.Grid->SetRowHeights(1, 30);
    // The letter in front pushes the first control away from the cell's left edge; both controls
    // are 60 wide and differ by ID, by which their values are read back.
    g.Grid->SetCells(1, 1,
                     "<B>K</B><CONTROL TYPE=\"EDIT\" ID=\"a\" VALUE=\"K3\" WIDTH=\"60\"> "
                     "<CONTROL TYPE=\"EDIT\" ID=\"b\" VALUE=\"7\" WIDTH=\"60\">");
    std::vector<AnsiString> done;
    // Each finished edit becomes one string of ID, type and value, so a single comparison at the
    // end covers content, order and number of events.
    g.Grid->OnControlEditDone = [&](TObject*, int, int, const AnsiString& id, const AnsiString& type,
                                    const AnsiString& value) { done.push_back(id + " " + type + " " + value); };
    // This counter only feeds the failure message below, where it tells whether the click reached
    // the control at all.
    int clickedN = 0;
    g.Grid->OnControlClick = [&](TObject*, int, int, const AnsiString&, const AnsiString&, const AnsiString&) { ++clickedN; };
    ASSERT_TRUE(WaitUntilExposed(g.Form.get(), Patience));
    TRealInput input;
    // The visible editor is searched anew on each call, so the test does not care whether Tab
    // reuses one control or shows another. It returns null when none is shown, which also serves
    // to detect the end of the edit.
    auto visibleEdit = [&]() -> TControlEdit* {
        for (int i = 0; i < g.Grid->GetControlCount(); ++i)
            if (auto* edit = dynamic_cast<TControlEdit*>(g.Grid->GetControl(i)); edit && edit->GetVisible())
                return edit;
        return nullptr;
    };
    // The current cell is first moved elsewhere, so the click on the markup control comes from
    // outside its cell.
    input.Click(g.NextCellPoint(2, 2));
    ASSERT_TRUE(WaitUntil([&] { return g.Grid->GetRow() == 2 && g.Grid->Focused(); }, Patience));
    const TRect cell = g.Grid->CellRect(1, 1);
    // 40 pixels in is past the leading letter and within the first control's width of 60.
    input.Click(ScreenPointOf(g.Grid, {cell.Left + 40, cell.Top + 10}));
    ASSERT_TRUE(WaitUntil([&] { return visibleEdit() && visibleEdit()->Focused(); }, Patience))
        << "the markup control's editor " << (visibleEdit() ? "shows without the keyboard" : "is not shown")
        << "; the grid has the keyboard: " << g.Grid->Focused() << " done " << done.size() << " clicked " << clickedN;
    input.Key(VK_END);
    input.Key('X');
    ASSERT_TRUE(WaitUntil([&] { return visibleEdit() && visibleEdit()->GetText() == "K3x"; }, Patience));
    // Tab stores the first control and opens the second.
    input.Key(VK_TAB);
    ASSERT_TRUE(WaitUntil([&] { return visibleEdit() && visibleEdit()->GetText() == "7"; }, Patience));
    input.Key(VK_END);
    input.Key('2');
    input.Key(VK_RETURN);
    ASSERT_TRUE(WaitUntil([&] { return !visibleEdit(); }, Patience));
    ASSERT_TRUE(input.WaitUntilHandled());
    AnsiString first, second;
    // The value is read out of the cell's markup text, which shows that it was written into the
    // cell and not just held by the editor.
    ASSERT_TRUE(GetControlValue(g.Grid->GetCells(1, 1), "a", first));
    ASSERT_TRUE(GetControlValue(g.Grid->GetCells(1, 1), "b", second));
    EXPECT_EQ(first, "K3x");
    EXPECT_EQ(second, "72");
    // A control reported twice, for instance on Tab and again when the focus moves, would add an
    // entry and fail here.
    EXPECT_EQ(done, (std::vector<AnsiString>{"a EDIT K3x", "b EDIT 72"}));
    EXPECT_TRUE(g.Grid->Focused());
}

// Clicks that land on an open editor go to the editor and not to the grid, yet a double click
// there has to be reported for the cell beneath it and must leave the edit open.
TEST(GridEditOnScreen, ADoubleClickInTheTextEditorIsOneOnItsCell)
{
    if (!RealScreenPresent())
        GTEST_SKIP() << "no virtual X screen";
    ShownGrid g(edNormal);
    std::vector<TGridCoord> doubled;
    // This event passes the row before the column, the reverse of OnGetEditorType, so the two are
    // swapped when the coordinate is stored.
    g.Grid->OnDblClickCell = [&](TObject*, int row, int col) { doubled.push_back({col, row}); };
    ASSERT_TRUE(WaitUntilExposed(g.Form.get(), Patience));
    TRealInput input;
    g.Grid->SetCells(2, 2, "oak board");
    ASSERT_TRUE(g.ClickCell(input, 2, 2));
    input.Key(VK_F2);
    ASSERT_TRUE(WaitUntil([&] { return g.EditorFocused(); }, Patience)) << "no editor took the keyboard";
    const TRect r = g.Grid->CellRect(2, 2);
    const TPoint inside = ScreenPointOf(g.Grid, {(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2});
    // Both clicks go to the same point with no wait between them, because here they are meant to
    // be taken as a double click; NextCellPoint would keep them apart.
    input.Click(inside);
    input.Click(inside);
    ASSERT_TRUE(WaitUntil([&] { return !doubled.empty(); }, Patience)) << "the double click told no cell";
    EXPECT_EQ(doubled.back(), (TGridCoord{2, 2}));
    EXPECT_TRUE(g.Grid->GetEditorMode());
}

// Clicks exactly on the left edge of a control that begins the cell. This checks that the hit test
// and the drawing agree on where the control starts, the first pixel included.
TEST(GridEditOnScreen, AMarkupControlAtTheStartOfACellOpensFromItsLeftEdge)
{
    if (!RealScreenPresent())
        GTEST_SKIP() << "no virtual X screen";
    ShownGrid g(edNormal);
    g.Grid->SetColWidths(1, 200);
    g.Grid->SetRowHeights(1, 30);
    // No text stands before the control, so its left edge is also the start of the cell's content.
    g.Grid->SetCells(1, 1, "<CONTROL TYPE=\"EDIT\" ID=\"a\" VALUE=\"K3\" WIDTH=\"60\"> <B>kg</B>");
    ASSERT_TRUE(WaitUntilExposed(g.Form.get(), Patience));
    TRealInput input;
    auto visibleEdit = [&]() -> TControlEdit* {
        for (int i = 0; i < g.Grid->GetControlCount(); ++i)
            if (auto* edit = dynamic_cast<TControlEdit*>(g.Grid->GetControl(i)); edit && edit->GetVisible())
                return edit;
        return nullptr;
    };
    ASSERT_TRUE(g.ClickCell(input, 2, 2));
    // The control's frame starts where the cell's text starts: inside the grid line and the text offset.
    const TRect cell = g.Grid->CellRect(1, 1);
    // With a grid line of 1 and a text offset of 2, for example, the click would land 3 pixels
    // right of the cell's edge. Taking both from the grid keeps the point right when its defaults
    // change.
    const int frameLeft = cell.Left + g.Grid->GetGridLineWidth() + g.Grid->GetXYOffset().X;
    input.Click(ScreenPointOf(g.Grid, {frameLeft, (cell.Top + cell.Bottom) / 2}));
    ASSERT_TRUE(WaitUntil([&] { return visibleEdit() && visibleEdit()->Focused(); }, Patience))
        << "a click on the control's left edge opened no editor";
    EXPECT_EQ(visibleEdit()->GetText(), "K3");
    input.Key(VK_END);
    input.Key('4');
    input.Key(VK_RETURN);
    ASSERT_TRUE(WaitUntil([&] { return !visibleEdit(); }, Patience));
    AnsiString value;
    ASSERT_TRUE(GetControlValue(g.Grid->GetCells(1, 1), "a", value));
    // The 4 is appended to the "K3" the editor opened with.
    EXPECT_EQ(value, "K34");
}

// Types two letters outside the Latin range into each Unicode editor and compares the wide cell
// text. The cell is not seeded, so the stored text must be exactly what was typed.
TEST(GridEditOnScreen, UnicodeEditorsTakeCyrillicLettersFromTheKeyboard)
{
    if (!RealScreenPresent())
        GTEST_SKIP() << "no virtual X screen";
    const WideString typed{0x0416, 0x0402};   // Ж, Ђ: no 8-bit code page's first half holds them
    for (TEditorType editor : {edUniEdit, edUniEditBtn, edUniMemo, edUniComboEdit}) {
        SCOPED_TRACE(static_cast<int>(editor));
        ShownGrid g(editor);
        ASSERT_TRUE(WaitUntilExposed(g.Form.get(), Patience));
        TRealInput input;
        ASSERT_TRUE(g.ClickCell(input, 2, 2));
        input.Key(VK_F2);
        ASSERT_TRUE(WaitUntil([&] { return g.EditorFocused(); }, Patience)) << "no editor took the keyboard";
        // The letters are sent as characters and not as key codes, since Key takes a virtual key
        // and these letters have none of their own here.
        for (WideChar c : typed)
            input.TypeCharacter(c);
        // Enter is a new line in the memo: Tab leaves it.
        input.Key(editor == edUniMemo ? VK_TAB : VK_RETURN);
        ASSERT_TRUE(WaitUntil([&] { return g.Grid->GetWideCells(2, 2) == typed; }, Patience))
            << WideToUtf8(g.Grid->GetWideCells(2, 2));
    }
}

// Replaces a cell's text in each editor and expects just the typed text. It must hold both when
// the editor opens first and when the first key does the opening, where that key must be neither
// lost nor entered twice.
TEST(GridEditOnScreen, AValueTypedIntoAnEditorIsStoredAsTyped)
{
    if (!RealScreenPresent())
        GTEST_SKIP() << "no virtual X screen";
    // Either F2 opens the editor and Home, Shift+End select its text, or the first letter typed on the
    // grid opens it. The edit link leaves on End unless it wants the key: then the letters open it again.
    struct Case {
        const char* name;
        TEditorType editor;
        TEditStyle linkStyle;
        // The link columns vary in the edCustom rows; the other rows fill them with the same
        // neutral values.
        bool linkWantsHomeEnd;
        bool byF2;
        AnsiString cell;
        // The characters are sent as key codes, which for capital letters and digits equal their
        // ASCII codes. NEW is therefore typed as "new".
        const char* typed;
        Word leave;
    } cases[] = {
        {"edit link in place", edCustom, esInplace, true, true, "old", "NEW", VK_RETURN},
        {"edit link in a popup", edCustom, esPopup, true, true, "old", "NEW", VK_RETURN},
        {"edit link leaving on End", edCustom, esInplace, false, true, "old", "NEW", VK_RETURN},
        {"edit link", edCustom, esInplace, false, false, "old", "NEW", VK_RETURN},
        {"text editor", edNormal, esInplace, false, true, "old", "NEW", VK_RETURN},
        {"text editor", edNormal, esInplace, false, false, "old", "NEW", VK_RETURN},
        {"edit with button", edEditBtn, esInplace, false, true, "old", "NEW", VK_RETURN},
        {"edit with button", edEditBtn, esInplace, false, false, "old", "NEW", VK_RETURN},
        {"numeric edit with button", edNumericEditBtn, esInplace, false, false, "7", "123", VK_RETURN},
        {"float edit with button", edFloatEditBtn, esInplace, false, false, "7", "123", VK_RETURN},
        {"unit edit", edUnitEditBtn, esInplace, false, false, "7", "123", VK_RETURN},
        {"spin edit", edSpinEdit, esInplace, false, false, "7", "123", VK_RETURN},
        {"combo edit", edComboEdit, esInplace, false, false, "old", "NEW", VK_RETURN},
        {"Unicode edit", edUniEdit, esInplace, false, true, "old", "NEW", VK_RETURN},
        {"Unicode edit", edUniEdit, esInplace, false, false, "old", "NEW", VK_RETURN},
        {"Unicode edit with button", edUniEditBtn, esInplace, false, false, "old", "NEW", VK_RETURN},
        {"Unicode memo", edUniMemo, esInplace, false, false, "old", "NEW", VK_TAB},
        {"Unicode combo edit", edUniComboEdit, esInplace, false, false, "old", "NEW", VK_RETURN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.name << (c.byF2 ? ", F2 and the text selected" : ", typed on the grid"));
        ShownGrid g(c.editor);
        TTypedLink link(g.Form.get());
        link.EditStyle = c.linkStyle;
        link.PopupWidth = 160;
        link.PopupHeight = 30;
        link.WantKeyHomeEnd = c.linkWantsHomeEnd;
        g.Grid->SetGridEditLink(&link);
        ASSERT_TRUE(WaitUntilExposed(g.Form.get(), Patience));
        TRealInput input;
        g.Grid->SetCells(2, 2, c.cell);
        ASSERT_TRUE(g.ClickCell(input, 2, 2));
        const unsigned long gridWindow = input.FocusedWindow();
        if (c.byF2) {
            input.Key(VK_F2);
            ASSERT_TRUE(WaitUntil([&] { return g.EditorFocused(); }, Patience)) << "no editor took the keyboard";
            if (c.linkStyle == esPopup) {
                // The focus inside the program may reach the popup before the window system hands
                // it the keyboard, and keys sent in between would go to the grid's window.
                ASSERT_TRUE(WaitUntil([&] { return input.FocusedWindow() != gridWindow; }, Patience));
            }
            // Home followed by Shift+End selects the whole text, so the first letter typed
            // replaces it instead of being added.
            input.Key(VK_HOME);
            input.Key(VK_END, {ssShift});
        }
        for (const char* key = c.typed; *key; ++key)
            input.Key(static_cast<Word>(*key));
        input.Key(c.leave);
        ASSERT_TRUE(input.WaitUntilHandled());
        ASSERT_TRUE(WaitUntil([&] { return !g.Grid->GetEditorShowing(); }, Patience));
        // Lower-casing gives what the unshifted keys produce: "NEW" is compared as "new", while
        // "123" stays the same. The wide text is read so that Unicode and other editors share one
        // check.
        EXPECT_EQ(WideToUtf8(g.Grid->GetWideCells(2, 2)), LowerCase(c.typed));
    }
}

// Many editors convert the text to a value and back, and writing the result of an untouched edit
// would reformat the cell. F2 followed at once by the leaving key must store no such conversion.
TEST(GridEditOnScreen, AnEditThatChangesNothingLeavesTheCellsTextAsItWas)
{
    if (!RealScreenPresent())
        GTEST_SKIP() << "no virtual X screen";
    // Each text is one the editor shows in its own form (a number, a date, a unit after the number, a wide
    // text): opened with F2 and left at once, the cell keeps its text byte for byte.
    struct Case {
        const char* name;
        TEditorType editor;
        AnsiString cell;
        Word leave;
    } cases[] = {
        {"text editor", edNormal, "ab", VK_RETURN},
        {"text editor on markup", edNormal, "<b>ab</b>", VK_RETURN},
        {"edit with button on markup", edEditBtn, "<b>ab</b>", VK_RETURN},
        {"spin", edSpinEdit, "007", VK_RETURN},
        {"spin on a text", edSpinEdit, "abc", VK_RETURN},
        {"float spin", edFloatSpinEdit, "5.50", VK_RETURN},
        {"date spin", edDateSpinEdit, "", VK_RETURN},
        {"date picker", edDateEdit, "", VK_RETURN},
        {"time picker", edTimeEdit, "", VK_RETURN},
        {"unit edit with the unit first", edUnitEditBtn, "Bor 12", VK_RETURN},
        {"unit edit", edUnitEditBtn, "12.5 kg", VK_RETURN},
        {"edit with button", edEditBtn, "4", VK_RETURN},
        {"combo edit", edComboEdit, "Bu", VK_RETURN},
        {"Unicode edit", edUniEdit, "ab", VK_RETURN},
        {"Unicode edit with button", edUniEditBtn, "ab", VK_RETURN},
        {"Unicode memo", edUniMemo, "ab", VK_TAB},
        {"Unicode combo edit", edUniComboEdit, "ab", VK_RETURN},
        {"edit link", edCustom, "ab", VK_RETURN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShownGrid g(c.editor);
        // The link keeps its default settings here; it matters for the edCustom row.
        TTypedLink link(g.Form.get());
        g.Grid->SetGridEditLink(&link);
        ASSERT_TRUE(WaitUntilExposed(g.Form.get(), Patience));
        TRealInput input;
        g.Grid->SetCells(2, 2, c.cell);
        ASSERT_TRUE(g.ClickCell(input, 2, 2));
        input.Key(VK_F2);
        ASSERT_TRUE(WaitUntil([&] { return g.EditorFocused(); }, Patience)) << "no editor took the keyboard";
        input.Key(c.leave);
        ASSERT_TRUE(input.WaitUntilHandled());
        ASSERT_TRUE(WaitUntil([&] { return !g.Grid->GetEditorShowing(); }, Patience));
        // For instance "007" must not turn into "7" nor "5.50" into "5.5", and an empty date cell
        // must not receive a date.
        EXPECT_EQ(g.Grid->GetCells(2, 2), c.cell);
    }
}

// Changes the value in each editor, has it refused, and leaves either by a click on another cell
// or by a row change from the program. Both times the grid must return to cell (2, 2), keep the
// old text and have the editor open with the keyboard in it.
TEST(GridEditOnScreen, ARefusedValueTakesTheUserBackIntoEachEditor)
{
    if (!RealScreenPresent())
        GTEST_SKIP() << "no virtual X screen";
    const AnsiString day = DateToStr(EncodeDate(2024, 3, 9));
    const AnsiString time = TimeToStr(EncodeTime(10, 30, 0, 0));
    struct Case {
        const char* name;
        TEditorType editor;
        AnsiString cell;
        std::vector<Word> keys;
    } cases[] = {
        {"text editor", edNormal, "ab", {VK_END, 'C'}},
        {"edit with button", edEditBtn, "4", {VK_END, '2'}},
        {"numeric edit with button", edNumericEditBtn, "4", {VK_END, '2'}},
        {"unit edit", edUnitEditBtn, "12 kg", {VK_END, '5'}},
        {"combo edit", edComboEdit, "Bu", {VK_RIGHT, VK_RIGHT, 'X'}},
        {"combo list", edComboList, "Bukva", {VK_DOWN}},
        {"spin", edSpinEdit, "5", {VK_PRIOR}},
        {"float spin", edFloatSpinEdit, "5", {VK_END, '1'}},
        {"date picker", edDateEdit, day, {VK_UP}},
        {"time picker", edTimeEdit, time, {VK_UP}},
        {"Unicode edit", edUniEdit, "ab", {VK_END, 'C'}},
        {"Unicode edit with button", edUniEditBtn, "ab", {VK_END, 'C'}},
        {"Unicode combo edit", edUniComboEdit, "ab", {VK_END, 'C'}},
        {"edit link", edCustom, "ab", {VK_END, 'C'}},
    };
    for (const Case& c : cases) {
        for (bool byClick : {true, false}) {
            SCOPED_TRACE(testing::Message() << c.name << (byClick ? ", a click on another cell" : ", a move by the program"));
            ShownGrid g(c.editor);
            TTypedLink link(g.Form.get());
            link.WantKeyHomeEnd = true;
            g.Grid->SetGridEditLink(&link);
            int refusals = 0;
            // Every text but the original is refused. A second handler does the same for wide
            // text, and both add to one counter, so the test works whichever of the two an
            // editor's value goes through.
            g.Grid->OnCellValidate = [&](TObject*, int, int, AnsiString& value, bool& valid) {
                valid = value == c.cell;
                refusals += valid ? 0 : 1;
            };
            g.Grid->OnCellValidateWide = [&](TObject*, int, int, WideString& value, bool& valid) {
                valid = WideToUtf8(value) == c.cell;
                refusals += valid ? 0 : 1;
            };
            ASSERT_TRUE(WaitUntilExposed(g.Form.get(), Patience));
            TRealInput input;
            g.Grid->SetCells(2, 2, c.cell);
            ASSERT_TRUE(g.ClickCell(input, 2, 2));
            input.Key(VK_F2);
            ASSERT_TRUE(WaitUntil([&] { return g.EditorFocused(); }, Patience)) << "no editor took the keyboard";
            for (Word key : c.keys)
                input.Key(key);
            // The change must have arrived in the editor before it is left; an unchanged value
            // would be accepted and nothing refused.
            ASSERT_TRUE(input.WaitUntilHandled());
            if (byClick)
                input.Click(g.NextCellPoint(1, 1));
            else
                g.Grid->SetRow(1);
            // Any number of refusals will do here, since this test is about where the user ends up
            // and not about how often the value is checked.
            ASSERT_TRUE(WaitUntil([&] { return refusals > 0; }, Patience)) << "the changed value was never validated";
            ASSERT_TRUE(input.WaitUntilHandled());
            // Whatever the window system still delivers of the click and the focus moves has come in.
            WaitUntil([] { return false; }, 300);
            EXPECT_EQ(WideToUtf8(g.Grid->GetWideCells(2, 2)), c.cell);
            EXPECT_EQ(g.Grid->GetCol(), 2);
            EXPECT_EQ(g.Grid->GetRow(), 2);
            EXPECT_TRUE(g.Grid->GetEditorShowing()) << "the editor did not open again";
            EXPECT_TRUE(g.EditorFocused()) << "the editor does not hold the keyboard";
        }
    }
}

// Types a mix of accepted and refused characters and compares what is stored. In the rows without
// F2 the first character also opens the editor, so it must pass the same filter as the later ones.
TEST(GridEditOnScreen, AnEditorsCharacterFilterDropsWhatItRefusesAlsoTheLetterThatOpensIt)
{
    if (!RealScreenPresent())
        GTEST_SKIP() << "no virtual X screen";
    // Typed on the grid with no editor open, the first key opens the editor; after F2 the keys go after
    // the cell's text.
    struct Case {
        TEditorType editor;
        bool byF2;
        std::vector<WideChar> typed;
        // In the float row the cell starts as "1"; the point and the 5 are taken, the second point
        // and the x are dropped, which leaves "1.5". In the upper case row small a and b are not
        // dropped but stored as "AB".
        AnsiString stored;
    } cases[] = {
        {edNumeric, false, {u'a', u'1'}, "1"},
        {edPositiveNumeric, false, {u'-', u'1'}, "1"},
        {edFloat, false, {u'x', u'1'}, "1"},
        {edUpperCase, false, {u'a', u'b'}, "AB"},
        {edCapital, false, {u'a', u'b'}, "AB"},
        {edNumericEditBtn, true, {u'-', u'a', u'2'}, "12"},
        {edFloatEditBtn, true, {u'.', u'5', u'.', u'x'}, "1.5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.editor));
        ShownGrid g(c.editor);
        ASSERT_TRUE(WaitUntilExposed(g.Form.get(), Patience));
        TRealInput input;
        // The F2 rows start with a number to type behind; the others start empty, so the result
        // consists of typed characters alone.
        g.Grid->SetCells(2, 2, c.byF2 ? "1" : "");
        ASSERT_TRUE(g.ClickCell(input, 2, 2));
        if (c.byF2) {
            input.Key(VK_F2);
            ASSERT_TRUE(WaitUntil([&] { return g.EditorFocused(); }, Patience)) << "no editor took the keyboard";
            // The caret is put behind the existing digit, which also clears any selection that
            // typing would replace.
            input.Key(VK_END);
        }
        for (WideChar ch : c.typed)
            input.TypeCharacter(ch);
        ASSERT_TRUE(input.WaitUntilHandled());
        input.Key(VK_RETURN);
        // Both the visible editor and the editor mode must have ended before the stored text is
        // compared.
        ASSERT_TRUE(WaitUntil([&] { return !g.Grid->GetEditorShowing() && !g.Grid->GetEditorMode(); }, Patience));
        EXPECT_EQ(g.Grid->GetCells(2, 2), c.stored);
    }
}

// An arrow key that the link does not want ends the edit and moves the grid. If both the link and
// the grid acted on the same key, the current cell would move twice, so the exact position is
// checked.
TEST(GridEditOnScreen, AnArrowThatLeavesAnEditLinkMovesTheCurrentCellOnce)
{
    if (!RealScreenPresent())
        GTEST_SKIP() << "no virtual X screen";
    struct Case {
        Word key;
        // The expected cell is one step from (2, 2) in the direction of the key.
        int col, row;
    } cases[] = {
        {VK_DOWN, 2, 3},
        {VK_UP, 2, 1},
        {VK_RIGHT, 3, 2},
        {VK_LEFT, 1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        ShownGrid g(edCustom);
        // The default 4 by 4 grid would hide a double step: from row 2 a second Down would be
        // stopped at the last row, 3, the very row expected. With 6 rows and columns it would end
        // on 4 and fail.
        g.Grid->SetRowCount(6);
        g.Grid->SetColCount(6);
        TTypedLink link(g.Form.get());
        g.Grid->SetGridEditLink(&link);
        ASSERT_TRUE(WaitUntilExposed(g.Form.get(), Patience));
        TRealInput input;
        g.Grid->SetCells(2, 2, "ab");
        ASSERT_TRUE(g.ClickCell(input, 2, 2));
        input.Key(VK_F2);
        ASSERT_TRUE(WaitUntil([&] { return link.FEdit && link.FEdit->Focused(); }, Patience));
        input.Key(c.key);
        ASSERT_TRUE(WaitUntil([&] { return !g.Grid->GetEditorShowing(); }, Patience));
        // A second move could come after the editor has closed, so the input is handled to the end
        // before the position is read.
        ASSERT_TRUE(input.WaitUntilHandled());
        EXPECT_EQ(g.Grid->GetCol(), c.col);
        EXPECT_EQ(g.Grid->GetRow(), c.row);
        EXPECT_EQ(g.Grid->GetCells(2, 2), "ab");
    }
}
