// The string grid in a real window, used with the real pointer and keyboard: a click picks a cell, a double
// click reports it, a drag selects a range, the wheel and the keys move the current row.
#include "framework/controls/Forms.h"
#include "framework/graphics/ImgList.h"
#include "framework/testing/RealInput.h"
#include "framework/testing/TestKit.h"
#include "grid/core/Rudiviz.h"
#include "grid/core/tests/GridTestSupport.h"
#include "grid/support/Gxobj.h"
#include "grid/support/Sgcheck.h"
#include "grid/support/tests/ThemeDouble.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// The limit handed to the waits. Real input reaches the grid through the window system some time
// after it is sent, so a test waits for the result it expects instead of reading the grid straight
// after a click or a key.
constexpr Cardinal InputPatience = 20000;

// Form owns the window and is destroyed with the struct. Grid is a plain pointer to a control
// created with Form as its owner, so it must not be deleted separately or used after the struct
// has gone. Tests change the grid further after construction, and wait for the window to be
// exposed before they send input.
struct TShownGrid {
    std::unique_ptr<TForm> Form = std::make_unique<TForm>(nullptr);
    TVedIvuzedOvuv* Grid = nullptr;

    TShownGrid()
    {
        Form->SetBounds(40, 40, 420, 300);
        Grid = new TVedIvuzedOvuv(Form.get());
        Grid->SetParent(Form.get());
        Grid->SetBounds(10, 10, 380, 240);
        Grid->SetColCount(6);
        Grid->SetRowCount(30);
        // Each cell's text names its own place, headers included: column 1 of row 2 holds "1:2".
        // After a move, an insertion or an undo, the text found in a cell therefore tells which
        // cell it came from.
        for (int c = 0; c < 6; ++c)
            for (int r = 0; r < 30; ++r)
                Grid->SetCells(c, r, IntToStr(c) + ":" + IntToStr(r));
        Form->Show();
    }
    // Gives the screen point at the middle of a cell. The rectangle is read afresh at each call,
    // so the point follows scrolling, sizing and hidden columns; a point kept from before such a
    // change may lie on another cell. For a cell of a merged block it is the middle of the whole
    // block, since the block's cells share one rectangle.
    TPoint Screen(int col, int row) const
    {
        const TRect r = Grid->CellRect(col, row);
        return ScreenPointOf(Grid, {(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2});
    }
};

}  // namespace

TEST(GridOnScreen, ClicksDoubleClicksDragsAndKeysReachTheGrid)
{
    if (!RealScreenPresent())
        GTEST_SKIP() << "no virtual X screen";
    TShownGrid shown;
    TVedIvuzedOvuv* grid = shown.Grid;
    ASSERT_TRUE(WaitUntilExposed(shown.Form.get(), InputPatience));
    TRealInput input;
    std::vector<TGridCoord> clicked, doubled;
    // These two handlers receive the row before the column, while TGridCoord takes the column
    // first, so the arguments are swapped when stored. OnButtonClick, used further down, passes
    // the column first.
    grid->OnClickCell = [&](TObject*, int row, int col) { clicked.push_back({col, row}); };
    grid->OnDblClickCell = [&](TObject*, int row, int col) { doubled.push_back({col, row}); };

    input.Click(shown.Screen(3, 4));
    ASSERT_TRUE(WaitUntil([&] { return grid->GetCol() == 3 && grid->GetRow() == 4; }, InputPatience))
        << grid->GetCol() << "," << grid->GetRow();
    // Waited for on its own: that the current cell has changed does not prove that the click event
    // has already been raised.
    ASSERT_TRUE(WaitUntil([&] { return !clicked.empty(); }, InputPatience));
    EXPECT_EQ(clicked.back(), (TGridCoord{3, 4}));

    // Two quick clicks on one cell: the window system makes the second a double click.
    const TPoint cell = shown.Screen(2, 6);
    input.Click(cell);
    input.Click(cell);
    ASSERT_TRUE(WaitUntil([&] { return !doubled.empty(); }, InputPatience)) << "no double click arrived";
    EXPECT_EQ(doubled.back(), (TGridCoord{2, 6}));

    // The selection is given as left, top, right, bottom, so a drag from column 1, row 2 to column
    // 3, row 5 must give {1, 2, 3, 5}.
    input.Drag(shown.Screen(1, 2), shown.Screen(3, 5));
    ASSERT_TRUE(WaitUntil([&] { return grid->GetSelection() == TGridRect{1, 2, 3, 5}; }, InputPatience))
        << grid->GetSelection().Right << "," << grid->GetSelection().Bottom;

    // Row 6 is expected because the drag left its end, row 5, current. Had the start of the drag
    // stayed current, Down would lead to row 3.
    input.Key(VK_DOWN);
    ASSERT_TRUE(WaitUntil([&] { return grid->GetRow() == 6; }, InputPatience)) << grid->GetRow();
    // With this setting End and Home move between rows instead of columns. The grid has 30 rows,
    // so End leads to row 29; Home stops at row 1 because row 0 is the header.
    grid->GetNavigation()->HomeEndKey = heFirstLastRow;
    input.Key(VK_END);
    ASSERT_TRUE(WaitUntil([&] { return grid->GetRow() == 29; }, InputPatience)) << grid->GetRow();
    input.Key(VK_HOME);
    ASSERT_TRUE(WaitUntil([&] { return grid->GetRow() == 1; }, InputPatience)) << grid->GetRow();
}

TEST(GridOnScreen, TypingAndEnterStoreTheValueAndAdvanceToTheNextCell)
{
    if (!RealScreenPresent())
        GTEST_SKIP() << "no virtual X screen";
    // Each case pairs a direction with the cell Enter must lead to: going left to right from {2,
    // 4} adds one to the column and gives {3, 4}, going top to bottom from {4, 6} adds one to the
    // row and gives {4, 7}.
    struct Case {
        const char* name;
        TAdvanceDirection direction;
        TGridCoord start, next;   // a different start each time, so no two clicks make a double click
    } cases[] = {{"left to right", adLeftRight, {2, 4}, {3, 4}}, {"top to bottom", adTopBottom, {4, 6}, {4, 7}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new window for each case, so that neither the value stored nor the current cell of the
        // case before can make this one pass.
        TShownGrid shown;
        TVedIvuzedOvuv* grid = shown.Grid;
        grid->SetOptions(grid->GetOptions() + goEditing);
        grid->GetNavigation()->AdvanceOnEnter = true;
        grid->GetNavigation()->AdvanceDirection = c.direction;
        ASSERT_TRUE(WaitUntilExposed(shown.Form.get(), InputPatience));
        TRealInput input;
        input.Click(shown.Screen(c.start.X, c.start.Y));
        // Focus is part of the condition because keys go to the window that has the keyboard. Keys
        // sent before the grid has it would not reach the cell.
        ASSERT_TRUE(WaitUntil(
            [&] { return grid->GetCol() == c.start.X && grid->GetRow() == c.start.Y && grid->Focused(); }, InputPatience));
        // Typing opens the editor with the first character; the rest goes into it.
        for (Word key : {Word('S'), Word('E'), Word('V'), Word('E'), Word('N')})
            input.Key(key);
        ASSERT_TRUE(WaitUntil([&] { return grid->GetEditorMode(); }, InputPatience)) << "no editor opened";
        input.Key(VK_RETURN);
        // The text is lower case because the keys are sent without Shift: the key code 'S' types
        // "s". Enter both stores the text and moves on, so the stored value and the new current
        // cell are checked one after the other.
        ASSERT_TRUE(WaitUntil([&] { return grid->GetCells(c.start.X, c.start.Y) == "seven"; }, InputPatience))
            << "the cell holds " << grid->GetCells(c.start.X, c.start.Y);
        ASSERT_TRUE(WaitUntil([&] { return grid->GetCol() == c.next.X && grid->GetRow() == c.next.Y; }, InputPatience))
            << grid->GetCol() << "," << grid->GetRow();
        // The next cell's text is untouched.
        EXPECT_EQ(grid->GetCells(c.next.X, c.next.Y), IntToStr(c.next.X) + ":" + IntToStr(c.next.Y));
    }
}

TEST(GridOnScreen, TypedLettersGoToTheRowStartingWithThemAndAClickStartsTheTextAgain)
{
    if (!RealScreenPresent())
        GTEST_SKIP() << "no virtual X screen";
    TShownGrid shown;
    TVedIvuzedOvuv* grid = shown.Grid;
    // Put into rows 1 to 5 of column 1. Without regard to case, B fits rows 2, 3 and 5, and "bl"
    // fits rows 3 and 5, so the test can tell an added letter from a new search and the first
    // match from a later one.
    const char* names[] = {"Apple", "Banana", "blueberry", "Cherry", "Blackberry"};
    for (int i = 0; i < 5; ++i)
        grid->SetCells(1, i + 1, names[i]);
    grid->GetNavigation()->AutoGotoWhenSorted = true;
    grid->GetNavigation()->AutoGotoIncremental = true;
    ASSERT_TRUE(WaitUntilExposed(shown.Form.get(), Patience));
    TRealInput input;
    // The click is in column 2 and on a row below the names, so the rows reached later can come
    // only from the search, which looks at column 1.
    input.Click(shown.Screen(2, 6));
    ASSERT_TRUE(WaitUntil([&] { return grid->GetRow() == 6 && grid->Focused(); }, Patience));
    input.Key('B');
    input.Key('L');
    // B alone fits Banana in row 2 first; with L added the text is "bl" and the first fit is
    // blueberry in row 3. Blackberry in row 5 fits too but stands lower. A search that began again
    // with L would find no name.
    ASSERT_TRUE(WaitUntil([&] { return grid->GetRow() == 3; }, Patience)) << grid->GetRow();
    input.Click(shown.Screen(2, 7));
    ASSERT_TRUE(WaitUntil([&] { return grid->GetRow() == 7; }, Patience));
    // Row 4 is reached only if the click has dropped the letters typed before. Otherwise C would
    // make the text "blc", which no name starts with, and the current row would stay at 7.
    input.Key('C');
    ASSERT_TRUE(WaitUntil([&] { return grid->GetRow() == 4; }, Patience)) << grid->GetRow();
}

TEST(GridOnScreen, ARowDraggedOntoTheFooterRowStaysAndOneDraggedAboveItMoves)
{
    if (!RealScreenPresent())
        GTEST_SKIP() << "no virtual X screen";
    TShownGrid shown;
    TVedIvuzedOvuv* grid = shown.Grid;
    // Eight rows make row 7 the last one, which is the row the floating footer takes.
    grid->SetRowCount(8);
    grid->SetOptions(grid->GetOptions() + goRowMoving);
    grid->GetFloatingFooter()->SetVisible(true);
    // A height of its own marks row 2, so the test can see that a moved row carries its height
    // along with its texts.
    grid->SetRowHeights(2, 30);
    ASSERT_TRUE(WaitUntilExposed(shown.Form.get(), InputPatience));
    TRealInput input;
    // The row header of row 2 dropped on the footer row (7): nothing moves.
    input.Drag(shown.Screen(0, 2), shown.Screen(0, 7));
    // Then dropped on row 5, which it may take: the second drop shows the first one is over.
    input.Drag(shown.Screen(0, 2), shown.Screen(0, 5));
    // Joins the texts of column 1 from top to bottom. It is used only in the failure message, to
    // show the order the rows ended up in.
    auto column = [&] {
        AnsiString out;
        for (int r = 0; r < grid->GetRowCount(); ++r)
            out += grid->GetCells(1, r) + " ";
        return out;
    };
    // Taking row 2 out and putting it in at row 5 shifts rows 3 to 5 up by one, so column 1 reads
    // 1:0 1:1 1:3 1:4 1:5 1:2 1:6 1:7. Had the first drop moved the row too, row 2 would have held
    // "1:3" at the second drag and that text would stand here.
    ASSERT_TRUE(WaitUntil([&] { return grid->GetCells(1, 5) == "1:2"; }, InputPatience)) << column();
    EXPECT_EQ(grid->GetCells(1, 4), "1:5");
    EXPECT_EQ(grid->GetCells(1, 6), "1:6");
    // The 30 pixels went with the row to its new place, and the footer row still has the default
    // height, so the drop on it left nothing behind.
    EXPECT_EQ(grid->GetRowHeights(5), 30);
    EXPECT_EQ(grid->GetRowHeights(7), grid->GetDefaultRowHeight());
}

TEST(GridOnScreen, AClickOnARadioCaptionInALargeCellFontPicksThatCaption)
{
    if (!RealScreenPresent())
        GTEST_SKIP() << "no virtual X screen";
    TShownGrid shown;
    TVedIvuzedOvuv* grid = shown.Grid;
    // This grid has no editing switched on, and without editing a radio group answers the mouse
    // only with this setting.
    grid->GetControlLook()->SetRadioAlwaysActive(true);
    grid->SetColWidths(2, 300);
    grid->SetRowHeights(2, 60);
    // The third argument sets the layout: 1 puts the items side by side, 0, as used for the
    // vertical group further down, puts them one under the other.
    TStrings* captions = grid->CreateRadio(2, 2, 1, 0);
    captions->Add("wwwwww");
    captions->Add("x");
    // Three times the grid's own size, so that measuring the captions in the wrong font puts the
    // item borders far from where they are drawn.
    grid->SetFontSizes(2, 2, grid->GetFont()->GetSize() * 3);
    ASSERT_TRUE(WaitUntilExposed(shown.Form.get(), InputPatience));
    // Just past where the first caption would end in the grid's own font: still on it in the cell's.
    grid->GetCanvas()->GetFont()->Assign(grid->GetFont());
    // The width depends on the font the canvas holds at that moment, which is why the grid's font
    // is assigned first. If this width were 40, the click would fall 59 pixels into the cell:
    // beyond the first item in the grid's font, which would end at 2 + 16 + 40 = 58, but well
    // inside the caption drawn at three times the size.
    const int small = grid->GetCanvas()->TextWidth("wwwwww");
    const TRect cell = grid->CellRect(2, 2);
    TRealInput input;
    input.Click(ScreenPointOf(grid, {cell.Left + 16 + small + 3, (cell.Top + cell.Bottom) / 2}));
    // The cell starts with "2:2", which is neither caption, so a pick of either item ends the wait
    // and the next line tells which one it was.
    ASSERT_TRUE(WaitUntil([&] { return grid->GetCells(2, 2) != "2:2"; }, InputPatience));
    EXPECT_EQ(grid->GetCells(2, 2), "wwwwww");
}

TEST(GridOnScreen, OneClickOnACellIsOneOnClick)
{
    if (!RealScreenPresent())
        GTEST_SKIP() << "no virtual X screen";
    TShownGrid shown;
    TVedIvuzedOvuv* grid = shown.Grid;
    ASSERT_TRUE(WaitUntilExposed(shown.Form.get(), InputPatience));
    TRealInput input;
    int clicks = 0;
    // Counts the event itself. The counter must be compared only after the input has been handled,
    // since a surplus event could arrive after the current cell has changed.
    grid->OnClick = [&](TObject* sender) {
        EXPECT_EQ(sender, grid);
        ++clicks;
    };
    // A click that moves the current cell, then one on the cell that is already current (30 pixels apart,
    // so the window system takes the second for no double click), then one that moves again.
    struct Step {
        TGridCoord cell;
        int dx;
    } steps[] = {{{3, 4}, -15}, {{3, 4}, 15}, {{1, 2}, 0}};
    int expected = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(testing::Message() << step.cell.X << "," << step.cell.Y);
        TPoint at = shown.Screen(step.cell.X, step.cell.Y);
        at.X += step.dx;
        input.Click(at);
        ++expected;
        ASSERT_TRUE(WaitUntil([&] { return grid->GetCol() == step.cell.X && grid->GetRow() == step.cell.Y; },
                              InputPatience));
        // In the second step the cell is already current, so the wait above ends at once, before
        // the click need have arrived. This wait makes the count valid, and it also leaves time
        // for a surplus event to show.
        ASSERT_TRUE(input.WaitUntilHandled());
        EXPECT_EQ(clicks, expected);
    }
    // A click that flips a check box in another cell is one click as well.
    grid->AddCheckBox(4, 6, false, false);
    // Without editing, a check box in this grid answers a click only with this setting.
    grid->GetControlLook()->SetCheckAlwaysActive(true);
    input.Click(shown.Screen(4, 6));
    bool state = false;
    // The function returns whether the cell has a check box and writes whether it is checked into
    // state; both are needed for the wait to mean "checked".
    ASSERT_TRUE(WaitUntil([&] { return grid->GetCheckBoxState(4, 6, state) && state; }, InputPatience));
    ASSERT_TRUE(input.WaitUntilHandled());
    EXPECT_EQ(clicks, expected + 1);
}

TEST(GridOnScreen, ArrowKeysStepOverAMergedBlockAndLandOnItsBaseCell)
{
    if (!RealScreenPresent())
        GTEST_SKIP() << "no virtual X screen";
    TShownGrid shown;
    TVedIvuzedOvuv* grid = shown.Grid;
    grid->MergeCells(2, 3, 3, 1);   // columns 2..4 of row 3
    grid->MergeCells(1, 5, 1, 3);   // rows 5..7 of column 1
    ASSERT_TRUE(WaitUntilExposed(shown.Form.get(), InputPatience));
    TRealInput input;
    // Reads the current cell at each call, so the waits below see the newest position; where does
    // the same for their failure messages.
    auto at = [&](int col, int row) { return grid->GetCol() == col && grid->GetRow() == row; };
    auto where = [&] { return IntToStr(grid->GetCol()) + "," + IntToStr(grid->GetRow()); };

    input.Click(shown.Screen(1, 3));
    ASSERT_TRUE(WaitUntil([&] { return at(1, 3) && grid->Focused(); }, InputPatience)) << where();
    struct Step {
        Word key;
        int col, row;
    };
    // Into the block, out of it at its far side, and back onto its base cell from either side.
    for (const Step& s : {Step{VK_RIGHT, 2, 3}, Step{VK_RIGHT, 5, 3}, Step{VK_LEFT, 2, 3}, Step{VK_LEFT, 1, 3}}) {
        // Right from the base cell skips the width of the block: 2 + 3 = 5. Left from column 5
        // would reach column 4, which the block covers, and so lands on the base in column 2. One
        // key is sent per wait, so each step is checked and not just the end of the walk.
        input.Key(s.key);
        ASSERT_TRUE(WaitUntil([&] { return at(s.col, s.row); }, InputPatience))
            << "expected " << s.col << "," << s.row << " got " << where();
    }
    input.Click(shown.Screen(1, 4));
    ASSERT_TRUE(WaitUntil([&] { return at(1, 4); }, InputPatience)) << where();
    // The same along the rows: from the base in row 5, Down leads to 5 + 3 = 8, and Up from row 8
    // meets the covered row 7 and goes to the base in row 5.
    for (const Step& s : {Step{VK_DOWN, 1, 5}, Step{VK_DOWN, 1, 8}, Step{VK_UP, 1, 5}, Step{VK_UP, 1, 4}}) {
        input.Key(s.key);
        ASSERT_TRUE(WaitUntil([&] { return at(s.col, s.row); }, InputPatience))
            << "expected " << s.col << "," << s.row << " got " << where();
    }
    // With column 1 hidden the row-3 block shows in display columns 1..3 and the keys still step over it.
    grid->HideColumn(1);
    // Positions are display columns: with stored column 1 hidden, stored column 2 shows at 1. The
    // block's base is therefore at display column 1, Down from row 2 enters it there, and Right
    // then leads to 1 + 3 = 4.
    input.Click(shown.Screen(0 + 1, 2));
    ASSERT_TRUE(WaitUntil([&] { return at(1, 2); }, InputPatience)) << where();
    input.Key(VK_DOWN);
    ASSERT_TRUE(WaitUntil([&] { return at(1, 3); }, InputPatience)) << where();
    for (const Step& s : {Step{VK_RIGHT, 4, 3}, Step{VK_LEFT, 1, 3}}) {
        input.Key(s.key);
        ASSERT_TRUE(WaitUntil([&] { return at(s.col, s.row); }, InputPatience))
            << "with a hidden column: expected " << s.col << "," << s.row << " got " << where();
    }
}

TEST(GridOnScreen, AClickAnywhereOnAMergedBlockMakesItsBaseCellCurrentAsTheKeysAndTheWheelDo)
{
    if (!RealScreenPresent())
        GTEST_SKIP() << "no virtual X screen";
    TShownGrid shown;
    TVedIvuzedOvuv* grid = shown.Grid;
    grid->MergeCells(2, 3, 3, 1);   // columns 2..4 of row 3
    grid->MergeCells(1, 5, 1, 3);   // rows 5..7 of column 1
    // With this step a notch moves two rows. From the base in row 5, one notch away from the user
    // gives row 3; one notch toward the user gives row 7, which the block covers, so the row after
    // the block, 8, becomes current.
    grid->GetMouseActions()->WheelIncrement = 1;
    grid->SetDefaultColWidth(50);   // every column in view: no click or key scrolls sideways
    ASSERT_TRUE(WaitUntilExposed(shown.Form.get(), InputPatience));
    TRealInput input;
    auto where = [&] { return IntToStr(grid->GetCol()) + "," + IntToStr(grid->GetRow()); };
    // base is the cell the click must make current, selectionEnd the far corner of the block that
    // must show selected with it, and after the cell reached by the key or the wheel. The last one
    // would differ if the move started from the cell clicked instead of the base.
    struct Case {
        const char* name;
        TGridCoord click;   // a cell of a block other than its base
        Word key;           // then a key, or (0) the wheel turned by notches (away from the user when positive)
        int notches;
        TGridCoord base, selectionEnd, after;
    } cases[] = {
        {"second column, then Right", {3, 3}, VK_RIGHT, 0, {2, 3}, {4, 3}, {5, 3}},
        {"last column, then Left", {4, 3}, VK_LEFT, 0, {2, 3}, {4, 3}, {1, 3}},
        {"middle row, then Down", {1, 6}, VK_DOWN, 0, {1, 5}, {1, 7}, {1, 8}},
        {"last row, then the wheel away", {1, 7}, 0, 1, {1, 5}, {1, 7}, {1, 3}},
        // Each notch moves the row by the step and by one more: from the base cell that passes the block.
        {"middle row, then the wheel toward the user", {1, 6}, 0, -1, {1, 5}, {1, 7}, {1, 8}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A click elsewhere first, so that the click on the block is no double click.
        input.Click(shown.Screen(5, 1 + int(&c - cases)));
        // The difference between the address of c and the array is the index of the case, so the
        // cases use rows 1 to 5 in turn. This works only while c is a reference into the array.
        // Column 5 belongs to no block, so each of these clicks makes exactly that row current.
        ASSERT_TRUE(WaitUntil([&] { return grid->GetRow() == 1 + int(&c - cases); }, InputPatience)) << where();
        // The middle of that one cell (a block's cells share one rectangle): its column's and its row's.
        const TPoint cell = ScreenPointOf(grid, {(grid->CellRect(c.click.X, 1).Left + grid->CellRect(c.click.X, 1).Right) / 2,
                                                 (grid->CellRect(5, c.click.Y).Top + grid->CellRect(5, c.click.Y).Bottom) / 2});
        input.Click(cell);
        ASSERT_TRUE(input.WaitUntilHandled());
        EXPECT_TRUE(WaitUntil([&] { return grid->GetCol() == c.base.X && grid->GetRow() == c.base.Y; }, InputPatience))
            << "the click made " << where() << " current";
        // A click on one cell of the block must select the whole of it: for the block in row 3
        // that is columns 2 to 4, not just the cell under the pointer.
        EXPECT_EQ(grid->GetSelection(), (TGridRect{c.base.X, c.base.Y, c.selectionEnd.X, c.selectionEnd.Y}));
        if (c.key)
            input.Key(c.key);
        else
            input.Wheel(cell, c.notches);
        EXPECT_TRUE(WaitUntil([&] { return grid->GetCol() == c.after.X && grid->GetRow() == c.after.Y; }, InputPatience))
            << "expected " << c.after.X << "," << c.after.Y << " got " << where();
    }
}

TEST(GridOnScreen, HeaderClicksSortAndMergeTheListedColumnAfreshInEachOrder)
{
    if (!RealScreenPresent())
        GTEST_SKIP() << "no virtual X screen";
    TShownGrid shown;
    TVedIvuzedOvuv* grid = shown.Grid;
    const char* woods[] = {"oak", "ash", "oak", "ash", "oak", "elm"};
    // Fills rows 1 to 6, so the array index is one less than the row. The row count is then cut to
    // 7, which leaves the header and just these six rows to be sorted.
    for (int r = 1; r <= 6; ++r)
        grid->SetCells(2, r, woods[r - 1]);
    grid->SetRowCount(7);
    grid->GetSortSettings()->SetShow(true);
    grid->GetSortSettings()->AutoColumnMerge = true;
    // Equal neighbours are merged only in the columns listed here, and the merging has to be done
    // again after a sort because it depends on the order of the rows.
    grid->GetMergedColumns()->Add(2);
    ASSERT_TRUE(WaitUntilExposed(shown.Form.get(), InputPatience));
    // Writes one digit per row, the height of the block the row belongs to. CellSpan counts the
    // rows beyond the first, hence the added one. Two rows of ash, one of elm and three of oak
    // give "221333": each row of a block reports the full height.
    auto spans = [&] {
        AnsiString out;
        for (int r = 1; r <= 6; ++r)
            out += IntToStr(grid->CellSpan(2, r).Y + 1);
        return out;
    };
    TRealInput input;
    // Ascending: ash ash elm oak oak oak.
    input.Click(shown.Screen(2, 0));
    ASSERT_TRUE(WaitUntil([&] { return grid->GetCells(2, 1) == "ash"; }, InputPatience)) << grid->GetCells(2, 1);
    EXPECT_EQ(spans(), "221333");
    // Descending, with the first block partly scrolled out: oak oak oak elm ash ash; no block of the
    // ascending order is left over.
    grid->SetTopRow(2);
    input.Click(shown.Screen(2, 0));
    ASSERT_TRUE(WaitUntil([&] { return grid->GetCells(2, 1) == "oak"; }, InputPatience)) << grid->GetCells(2, 1);
    // Three rows of oak, one of elm and two of ash. A block left from the ascending order would
    // show here as a 2 in the first rows or a 3 in the last ones.
    EXPECT_EQ(spans(), "333122");
}

TEST(GridOnScreen, TheWheelPageDownAndEndNeverMakeTheFloatingFootersRowCurrent)
{
    if (!RealScreenPresent())
        GTEST_SKIP() << "no virtual X screen";
    TShownGrid shown;
    TVedIvuzedOvuv* grid = shown.Grid;
    grid->GetFloatingFooter()->SetVisible(true);
    ASSERT_TRUE(WaitUntilExposed(shown.Form.get(), InputPatience));
    TRealInput input;
    // The index of the footer's row, 29 with 30 rows. The lowest row that may become current is
    // therefore last - 1, which is 28.
    const int last = grid->GetRowCount() - 1;
    input.Click(shown.Screen(3, 2));
    ASSERT_TRUE(WaitUntil([&] { return grid->GetRow() == 2 && grid->Focused(); }, InputPatience));
    // Each notch moves the current row down until the row above the footer's.
    int before = grid->GetRow();
    // Twelve notches have to cover the 26 rows from 2 to 28, so the later notches also test what
    // happens when a step would go past the last normal row.
    for (int notch = 0; notch < 12; ++notch) {
        input.Wheel(shown.Screen(3, 2), -1);
        ASSERT_TRUE(input.WaitUntilHandled());
        // A notch must change the row unless the current row was already the one above the footer,
        // where staying is right.
        ASSERT_TRUE(WaitUntil([&] { return grid->GetRow() != before || before == last - 1; }, InputPatience))
            << "notch " << notch << " left the current row on " << before;
        before = grid->GetRow();
        ASSERT_LT(grid->GetRow(), last) << "notch " << notch;
    }
    EXPECT_EQ(grid->GetRow(), last - 1);
    input.Key(VK_UP);
    ASSERT_TRUE(WaitUntil([&] { return grid->GetRow() == last - 2; }, InputPatience)) << grid->GetRow();
    input.Key(VK_DOWN);
    input.Key(VK_DOWN);
    // The second Down is sent on the row above the footer and must leave it there. Handling both
    // keys before the row is read matters: a bare wait for last - 1 could end after the first
    // Down, before the second had its effect.
    ASSERT_TRUE(input.WaitUntilHandled());
    ASSERT_TRUE(WaitUntil([&] { return grid->GetRow() == last - 1; }, InputPatience)) << grid->GetRow();
    // Goes back to the top from the program, so that the page keys have the whole length of the
    // grid to cross.
    grid->SetTopRow(1);
    grid->SetRow(2);
    for (int press = 0; press < 5; ++press) {
        input.Key(VK_NEXT);
        ASSERT_TRUE(input.WaitUntilHandled());
        ASSERT_LT(grid->GetRow(), last) << "PageDown " << press;
    }
    EXPECT_EQ(grid->GetRow(), last - 1);
    grid->GetNavigation()->HomeEndKey = heFirstLastRow;
    input.Key(VK_HOME);
    ASSERT_TRUE(WaitUntil([&] { return grid->GetRow() == 1; }, InputPatience)) << grid->GetRow();
    input.Key(VK_END);
    // In a grid without a footer End leads to row 29; here it must stop one row earlier.
    ASSERT_TRUE(WaitUntil([&] { return grid->GetRow() == last - 1; }, InputPatience)) << grid->GetRow();
}

TEST(GridOnScreen, EditsTypedIntoCellsAreUndoneAndRedoneCellByCell)
{
    if (!RealScreenPresent())
        GTEST_SKIP() << "no virtual X screen";
    TShownGrid shown;
    TVedIvuzedOvuv* grid = shown.Grid;
    auto* undo = new TRudIvizUndoRedo(shown.Form.get());
    // Attached after the constructor has filled the cells, so those texts are not among the steps
    // that can be undone.
    grid->SetUndoRedo(undo);
    grid->SetOptions(grid->GetOptions() + goEditing);
    ASSERT_TRUE(WaitUntilExposed(shown.Form.get(), InputPatience));
    TRealInput input;
    // Two cells typed over, each ended with Enter.
    const TGridCoord cells[] = {{4, 2}, {1, 6}};
    const Word words[][2] = {{'O', 'K'}, {'N', 'O'}};
    // Each round types two letters into one cell and closes the editor with Enter. The wait for
    // the closed editor keeps the next click from arriving while the text is still being edited.
    for (int i = 0; i < 2; ++i) {
        input.Click(shown.Screen(cells[i].X, cells[i].Y));
        ASSERT_TRUE(WaitUntil([&] { return grid->GetCol() == cells[i].X && grid->GetRow() == cells[i].Y && grid->Focused(); },
                              InputPatience));
        input.Key(words[i][0]);
        input.Key(words[i][1]);
        ASSERT_TRUE(WaitUntil([&] { return grid->GetEditorMode(); }, InputPatience)) << "no editor opened";
        input.Key(VK_RETURN);
        ASSERT_TRUE(WaitUntil([&] { return !grid->GetEditorMode(); }, InputPatience));
        ASSERT_TRUE(input.WaitUntilHandled());
    }
    EXPECT_EQ(grid->GetCells(4, 2), "ok");
    EXPECT_EQ(grid->GetCells(1, 6), "no");
    ASSERT_TRUE(undo->CanUndo());
    // Undo goes back from the latest edit: cell 1,6 gets its old text while 4,2 keeps the new one.
    // It also makes the cell it restored current.
    undo->Undo();
    EXPECT_EQ(grid->GetCells(1, 6), "1:6");
    EXPECT_EQ(grid->GetCells(4, 2), "ok");
    EXPECT_TRUE(grid->GetCol() == 1 && grid->GetRow() == 6);
    undo->Undo();
    EXPECT_EQ(grid->GetCells(4, 2), "4:2");
    EXPECT_TRUE(grid->GetCol() == 4 && grid->GetRow() == 2);
    // Two cells typed over make exactly two steps, although four letters were typed. A third step
    // here would mean that letters or the closing of the editor had been recorded separately.
    EXPECT_FALSE(undo->CanUndo());
    // Redo starts with the edit that was undone last, which is the one made first, so 4,2 gets
    // "ok" again and 1,6 still shows its old text.
    undo->Redo();
    EXPECT_EQ(grid->GetCells(4, 2), "ok");
    EXPECT_EQ(grid->GetCells(1, 6), "1:6");
}

TEST(GridOnScreen, InsertAddsARowAndDeleteOnTheOnlyNormalRowEmptiesIt)
{
    if (!RealScreenPresent())
        GTEST_SKIP() << "no virtual X screen";
    TShownGrid shown;
    TVedIvuzedOvuv* grid = shown.Grid;
    // The header and a single normal row, so that one Insert and one Delete are enough to reach
    // the case of the last row.
    grid->SetRowCount(2);
    grid->GetNavigation()->AllowInsertRow = true;
    grid->GetNavigation()->AllowDeleteRow = true;
    std::vector<int> inserted, deleted;
    grid->OnAutoInsertRow = [&](TObject*, int row) { inserted.push_back(row); };
    grid->OnAutoDeleteRow = [&](TObject*, int row) { deleted.push_back(row); };
    ASSERT_TRUE(WaitUntilExposed(shown.Form.get(), InputPatience));
    TRealInput input;
    input.Click(shown.Screen(2, 1));
    ASSERT_TRUE(WaitUntil([&] { return grid->GetRow() == 1 && grid->Focused(); }, InputPatience));
    // Insert puts an empty row before the current one.
    input.Key(VK_INSERT);
    // The old row moves down to 2 and the empty one takes its place at 1. The current row stays at
    // 1, as the Delete that follows removes the empty row and brings "2:1" back there.
    ASSERT_TRUE(WaitUntil([&] { return grid->GetRowCount() == 3; }, InputPatience)) << grid->GetRowCount();
    EXPECT_EQ(grid->GetCells(2, 1), "");
    EXPECT_EQ(grid->GetCells(2, 2), "2:1");
    EXPECT_EQ(inserted, std::vector<int>{1});
    // Delete takes the row away while another normal row is left ...
    input.Key(VK_DELETE);
    ASSERT_TRUE(WaitUntil([&] { return grid->GetRowCount() == 2; }, InputPatience)) << grid->GetRowCount();
    EXPECT_EQ(grid->GetCells(2, 1), "2:1");
    // ... and only empties the last one.
    input.Key(VK_DELETE);
    // The row count does not change this time, so the event is the sign that the key arrived. It
    // is raised for the emptied row just as for the removed one, which gives row 1 twice in the
    // list.
    ASSERT_TRUE(WaitUntil([&] { return deleted.size() == 2; }, InputPatience));
    ASSERT_TRUE(input.WaitUntilHandled());
    EXPECT_EQ(grid->GetRowCount(), 2);
    EXPECT_EQ(grid->GetCells(2, 1), "");
    EXPECT_EQ(grid->GetCells(2, 0), "2:0");
    EXPECT_EQ(deleted, (std::vector<int>{1, 1}));
}

TEST(GridOnScreen, InCellButtonsAndPreciseCheckBoxesAnswerTheMouseOnlyWhereTheyAreDrawn)
{
    if (!RealScreenPresent())
        GTEST_SKIP() << "no virtual X screen";
    TShownGrid shown;
    TVedIvuzedOvuv* grid = shown.Grid;
    grid->SetOptions(grid->GetOptions() + goEditing);
    grid->SetColWidths(2, 120);
    grid->SetRowHeights(3, 30);
    // Centred in a cell 120 wide and 30 high, the button leaves about (120 - 50) / 2 = 35 pixels
    // at its sides and 5 above and below. A click 4 pixels in from the cell's corner is therefore
    // beside it.
    grid->AddButton(2, 3, 50, 20, "Go", haCenter, vaCenter);
    grid->AddCheckBox(3, 6, false, false);
    grid->GetMouseActions()->PreciseCheckBoxCheck = true;
    std::vector<TGridCoord> pressed;
    grid->OnButtonClick = [&](TObject*, int col, int row) { pressed.push_back({col, row}); };
    ASSERT_TRUE(WaitUntilExposed(shown.Form.get(), InputPatience));
    // The points clicked below are taken from this rectangle, so the test goes on only once it is
    // more than 40 pixels wide, near the button's 50.
    ASSERT_TRUE(WaitUntil([&] { return grid->ButtonRect(2, 3).Right > grid->ButtonRect(2, 3).Left + 40; }, InputPatience));
    TRealInput input;

    // Beside the button, in its cell: no press.
    const TRect cell = grid->CellRect(2, 3);
    input.Click(ScreenPointOf(grid, {cell.Left + 4, cell.Top + 4}));
    ASSERT_TRUE(input.WaitUntilHandled());
    EXPECT_TRUE(pressed.empty());
    // This flag of the cell's graphic tells whether the button shows pushed; a click beside the
    // button must not leave it set.
    EXPECT_FALSE(grid->GetCellGraphic(2, 3)->CellBoolean);
    // On the button: pushed while the mouse button is down, one click at the release.
    const TRect button = grid->ButtonRect(2, 3);
    input.MoveTo(ScreenPointOf(grid, {(button.Left + button.Right) / 2, (button.Top + button.Bottom) / 2}));
    // Pressing and releasing are separate steps here, so that the pushed look can be seen while
    // the mouse button is still down. The event is expected only after the release.
    input.Press();
    ASSERT_TRUE(WaitUntil([&] { return grid->GetCellGraphic(2, 3)->CellBoolean; }, InputPatience))
        << "the button does not show pushed";
    input.Release();
    ASSERT_TRUE(WaitUntil([&] { return !pressed.empty(); }, InputPatience));
    ASSERT_TRUE(input.WaitUntilHandled());
    EXPECT_EQ(pressed, (std::vector<TGridCoord>{TGridCoord{2, 3}}));
    EXPECT_FALSE(grid->GetCellGraphic(2, 3)->CellBoolean);

    // A precise check box flips only under a click on its square, not elsewhere in its cell.
    const TRect box = grid->CellRect(3, 6);
    bool state = false;
    // The right end of the cell is far from the square. The click must still make the cell
    // current, and that is the sign that it arrived, since the check box itself must not change.
    input.Click(ScreenPointOf(grid, {box.Right - 6, (box.Top + box.Bottom) / 2}));
    ASSERT_TRUE(WaitUntil([&] { return grid->GetCol() == 3 && grid->GetRow() == 6; }, InputPatience))
        << grid->GetCol() << "," << grid->GetRow();
    ASSERT_TRUE(input.WaitUntilHandled());
    ASSERT_TRUE(grid->GetCheckBoxState(3, 6, state));
    EXPECT_FALSE(state);
    const int size = grid->GetControlLook()->GetCheckSize();
    // Aims at the middle of the square, which begins 2 pixels in from the cell's left and top
    // edges.
    input.Click(ScreenPointOf(grid, {box.Left + 2 + size / 2, box.Top + 2 + size / 2}));
    ASSERT_TRUE(WaitUntil([&] { return grid->GetCheckBoxState(3, 6, state) && state; }, InputPatience))
        << "a click on the square did not check it";
}

// With wide grid lines a click on the last pixels of the button drawn still presses it, and one just
// beside it does not.
TEST(GridOnScreen, AButtonBetweenWideGridLinesAnswersAtItsDrawnEdges)
{
    if (!RealScreenPresent())
        GTEST_SKIP() << "no virtual X screen";
    TShownGrid shown;
    TVedIvuzedOvuv* grid = shown.Grid;
    grid->SetBorderStyle(bsNone);   // picture and client coordinates agree
    grid->SetOptions(grid->GetOptions() + goEditing);
    grid->SetGridLineWidth(5);
    grid->SetGridLineColor(clLime);
    grid->SetColWidths(2, 120);
    grid->SetRowHeights(3, 40);
    grid->SetCells(2, 3, "");
    // A colour for the cell and another for the lines, with the text removed: whatever in the
    // picture is neither yellow nor lime belongs to the button, and its bounds can be measured.
    grid->SetColors(2, 3, clYellow);
    grid->AddButton(2, 3, 50, 20, "", haRight, vaBottom);
    std::vector<TGridCoord> pressed;
    grid->OnButtonClick = [&](TObject*, int col, int row) { pressed.push_back({col, row}); };
    ASSERT_TRUE(WaitUntilExposed(shown.Form.get(), InputPatience));
    auto image = RenderToImage(grid);
    const TRect drawn = InkBounds(image.get(), grid->CellRect(2, 3), {clYellow, clLime});
    // Exactly the width asked for. If text or a line had been counted in, the bounds would be
    // wider and the edges clicked below would not be the button's.
    ASSERT_EQ(drawn.Right - drawn.Left, 50);
    TRealInput input;
    // The right and bottom of a rectangle lie one past its last pixel, so the last pixel of the
    // button is at Right - 1, Bottom - 1.
    input.Click(ScreenPointOf(grid, {drawn.Right - 1, drawn.Bottom - 1}));
    ASSERT_TRUE(WaitUntil([&] { return !pressed.empty(); }, InputPatience)) << "the button's edge did not press it";
    ASSERT_TRUE(input.WaitUntilHandled());
    // Right itself is the first column of pixels beyond the button. The list must still hold the
    // one press from before.
    input.Click(ScreenPointOf(grid, {drawn.Right, drawn.Bottom - 2}));
    ASSERT_TRUE(input.WaitUntilHandled());
    EXPECT_EQ(pressed, (std::vector<TGridCoord>{TGridCoord{2, 3}}));
}

TEST(GridOnScreen, DraggingAlongTheHeadersSelectsWholeColumnsOrRowsAndScrollsAtTheFarEdge)
{
    if (!RealScreenPresent())
        GTEST_SKIP() << "no virtual X screen";
    for (const bool columns : {true, false}) {
        SCOPED_TRACE(columns ? "column headers" : "row headers");
        TShownGrid shown;
        TVedIvuzedOvuv* grid = shown.Grid;
        // Fourteen columns do not fit the grid's width, so there is something to scroll to in
        // either direction.
        grid->SetColCount(14);
        grid->GetMouseActions()->ColSelect = true;
        grid->GetMouseActions()->RowSelect = true;
        ASSERT_TRUE(WaitUntilExposed(shown.Form.get(), InputPatience));
        TRealInput input;
        // Remembered before the drag, since the amount scrolled is measured against it.
        const int firstShown = columns ? grid->GetLeftCol() : grid->GetTopRow();
        const TPoint start = columns ? shown.Screen(2, 0) : shown.Screen(0, 2);
        input.MoveTo(start);
        ASSERT_TRUE(input.WaitUntilHandled());
        // The press is handled before the first move is sent, so the drag is sure to begin on the
        // header of column or row 2.
        input.Press();
        ASSERT_TRUE(input.WaitUntilHandled());
        // Held two pixels inside the far edge, the pointer moves a pixel to and fro: each move is one more
        // column or row.
        const TPoint edge = columns ? ScreenPointOf(grid, {grid->GetWidth() - 2, start.Y - ScreenPointOf(grid, {0, 0}).Y})
                                    : ScreenPointOf(grid, {start.X - ScreenPointOf(grid, {0, 0}).X, grid->GetHeight() - 2});
        // A pointer that stands still sends no moves. Alternating between an offset of 0 and 1
        // makes each of the six steps a real move while the pointer stays at the edge.
        for (int step = 0; step < 6; ++step) {
            input.MoveTo({edge.X - (columns ? step % 2 : 0), edge.Y - (columns ? 0 : step % 2)});
            ASSERT_TRUE(input.WaitUntilHandled());
        }
        input.Release();
        ASSERT_TRUE(input.WaitUntilHandled());
        const int nowShown = columns ? grid->GetLeftCol() : grid->GetTopRow();
        // Six moves are made but only three columns or rows of scrolling are required, which
        // leaves room for moves that do not scroll.
        EXPECT_GE(nowShown, firstShown + 3) << "the band scrolled under the held pointer";
        const TGridRect sel = grid->GetSelection();
        // Whole columns run from the first row below the header to the last row, whole rows from
        // the first column beside the row headers to the last column. The other side of the
        // selection begins where the drag began, at 2.
        if (columns) {
            EXPECT_EQ(sel.Left, 2);
            EXPECT_EQ(sel.Top, 1);
            EXPECT_EQ(sel.Bottom, grid->GetRowCount() - 1);
        } else {
            EXPECT_EQ(sel.Top, 2);
            EXPECT_EQ(sel.Left, 1);
            EXPECT_EQ(sel.Right, grid->GetColCount() - 1);
        }
    }
}

TEST(GridOnScreen, DownAboveTheFooterAppendsARowAndF2OpensAMarkupCellsControl)
{
    if (!RealScreenPresent())
        GTEST_SKIP() << "no virtual X screen";
    TShownGrid shown;
    TVedIvuzedOvuv* grid = shown.Grid;
    grid->GetNavigation()->AppendOnArrowDown = true;
    grid->GetFloatingFooter()->SetVisible(true);
    grid->SetOptions(grid->GetOptions() + goEditing);
    grid->SetColWidths(2, 150);
    ASSERT_TRUE(WaitUntilExposed(shown.Form.get(), InputPatience));
    TRealInput input;

    // Down on the last row above the footer: a new row comes before the footer, which keeps its texts.
    grid->MoveColRow(1, 28, true, true);
    // A click on a row well above the footer gives the grid the keyboard; Down walks on to row 28.
    input.Click(shown.Screen(1, grid->GetTopRow() + 1));
    ASSERT_TRUE(WaitUntil([&] { return grid->Focused() && grid->GetRow() < 28; }, InputPatience)) << grid->GetRow();
    ASSERT_TRUE(input.WaitUntilHandled());
    // One key per wait: keys sent in a row without waiting could press Down once more on row 28,
    // which would append a row before the test asks for it.
    while (grid->GetRow() < 28) {
        const int before = grid->GetRow();
        input.Key(VK_DOWN);
        ASSERT_TRUE(WaitUntil([&] { return grid->GetRow() == before + 1; }, InputPatience)) << grid->GetRow();
    }
    input.Key(VK_DOWN);
    // The new row takes index 29 and the footer moves from 29 to 30, so the text "1:29" is found
    // in row 30 and the count rises from 30 to 31.
    ASSERT_TRUE(WaitUntil([&] { return grid->GetRowCount() == 31; }, InputPatience)) << grid->GetRowCount();
    ASSERT_TRUE(input.WaitUntilHandled());
    EXPECT_EQ(grid->GetRow(), 29);
    EXPECT_EQ(grid->GetCells(1, 29), "");
    EXPECT_EQ(grid->GetCells(1, 30), "1:29");

    // F2 on a markup cell: its control takes the typing, Enter stores it in the markup.
    grid->SetCells(2, 3, "<B>K</B><CONTROL TYPE=\"EDIT\" ID=\"kiln\" VALUE=\"K3\" WIDTH=\"60\">");
    // After the appending the view stands at the end of the grid. Row 3 is made current before its
    // rectangle is read, so that the click below falls on a row that shows.
    grid->MoveColRow(2, 3, true, true);
    const TRect cell = grid->CellRect(2, 3);
    // The control is 60 pixels wide in a column of 150, so a click 6 pixels from the right edge
    // misses it and the grid itself gets the keyboard. That leaves it to F2 to move the keyboard
    // into the control.
    input.Click(ScreenPointOf(grid, {cell.Right - 6, (cell.Top + cell.Bottom) / 2}));
    ASSERT_TRUE(WaitUntil([&] { return grid->Focused() && grid->GetRow() == 3 && grid->GetCol() == 2; }, InputPatience));
    input.Key(VK_F2);
    ASSERT_TRUE(WaitUntil(
        [&] {
            // Having left the grid is not enough: the control with the keyboard must be one the
            // grid contains, which tells the cell's control from another window.
            TWinControl* focused = FindControl(GetFocus());
            return focused && focused != grid && grid->ContainsControl(focused);
        },
        InputPatience))
        << "no control of the cell took the keyboard";
    EXPECT_FALSE(grid->GetEditorMode()) << "no text editor over the markup";
    // End puts the caret behind the text "K3", so the 7 gives "K37" and neither replaces the old
    // text nor goes in front of it.
    input.Key(VK_END);
    input.Key('7');
    input.Key(VK_RETURN);
    ASSERT_TRUE(WaitUntil([&] { return grid->GetCells(2, 3).find("K37") != AnsiString::npos; }, InputPatience))
        << grid->GetCells(2, 3);
    // The markup before the control's attributes must still begin the cell's text: Enter may
    // change the stored value but must not rewrite the rest.
    EXPECT_EQ(grid->GetCells(2, 3).find("<B>K</B><CONTROL "), 0u) << grid->GetCells(2, 3);
}

TEST(GridOnScreen, EachInCellControlAnswersTheMouseAndTheKeyboard)
{
    if (!RealScreenPresent())
        GTEST_SKIP() << "no virtual X screen";
    TShownGrid shown;
    TVedIvuzedOvuv* grid = shown.Grid;
    grid->SetOptions(grid->GetOptions() + goEditing);
    // The header column and four columns of 80 take 30 + 320 = 350 pixels of the grid's 380, so no
    // click in this test scrolls sideways and the rectangles read stay valid.
    grid->SetColWidths(0, 30);
    for (int c = 1; c < 5; ++c)
        grid->SetColWidths(c, 80);   // all four columns show
    grid->SetRowHeights(2, 28);
    grid->AddCheckBox(1, 2, false, false);
    grid->SetCells(2, 2, "");
    // The last argument makes this a data check box, which keeps its state in the text of the
    // cell; the box in column 1 keeps it apart from the text. The text is emptied first so that
    // neither state is there at the start.
    grid->AddCheckBox(2, 2, false, true);
    TStrings* captions = grid->CreateRadio(3, 2, 1, 0);
    captions->Add("a");
    captions->Add("bb");
    captions->Add("ccc");
    grid->SetCells(3, 2, "a");
    grid->CreateBitButton(4, 2, 60, 20, "Go", haCenter, vaCenter);
    grid->AddProgress(1, 4, clBlue, clWhite);
    grid->SetInts(1, 4, 40);
    std::vector<TGridCoord> buttons;
    std::vector<bool> checks;
    std::vector<int> radios;
    grid->OnButtonClick = [&](TObject*, int col, int row) { buttons.push_back({col, row}); };
    grid->OnCheckBoxClick = [&](TObject*, int, int, bool state) { checks.push_back(state); };
    grid->OnRadioClick = [&](TObject*, int, int, int index) { radios.push_back(index); };
    ASSERT_TRUE(WaitUntilExposed(shown.Form.get(), InputPatience));
    TRealInput input;
    bool state = false;

    // Check box: a click anywhere in its cell flips it, Space flips it back.
    input.Click(shown.Screen(1, 2));
    ASSERT_TRUE(WaitUntil([&] { return grid->GetCheckBoxState(1, 2, state) && state; }, InputPatience));
    // Space acts on the current cell, so the test waits until the click has made the cell current
    // and not only flipped its box.
    ASSERT_TRUE(WaitUntil([&] { return grid->GetCol() == 1 && grid->GetRow() == 2; }, InputPatience));
    input.Key(VK_SPACE);
    ASSERT_TRUE(WaitUntil([&] { return grid->GetCheckBoxState(1, 2, state) && !state; }, InputPatience));
    ASSERT_TRUE(input.WaitUntilHandled());
    EXPECT_EQ(checks, (std::vector<bool>{true, false}));

    // Data check box: its state is the cell text.
    input.Click(shown.Screen(2, 2));
    // The texts for checked and unchecked are asked from the grid for this cell, so the test does
    // not depend on how they are written.
    ASSERT_TRUE(WaitUntil([&] { return grid->GetCells(2, 2) == grid->GetCheckTrue(2, 2); }, InputPatience))
        << grid->GetCells(2, 2);
    ASSERT_TRUE(WaitUntil([&] { return grid->GetCol() == 2; }, InputPatience));
    input.Key(VK_SPACE);
    ASSERT_TRUE(WaitUntil([&] { return grid->GetCells(2, 2) == grid->GetCheckFalse(2, 2); }, InputPatience))
        << grid->GetCells(2, 2);

    // Radio group: a click on a caption picks it; Space picks the next one, after the last the first.
    const TRect radio = grid->CellRect(3, 2);
    grid->GetCanvas()->GetFont()->Assign(grid->GetFont());
    // From this control style on the boxes are taken as 16 pixels wide, below it as the size set
    // for radio boxes. The wrong one would shift the third item by twice the difference.
    const int size = grid->GetControlLook()->GetControlStyle() >= Rudiviz::csWinXP
                         ? 16
                         : grid->GetControlLook()->GetRadioSize();
    // Two boxes and two captions lie before the third item. The group begins 2 pixels inside the
    // cell, so the added 3 puts the point one pixel into the third box.
    const int third = size + grid->GetCanvas()->TextWidth("a") + size + grid->GetCanvas()->TextWidth("bb") + 3;
    input.Click(ScreenPointOf(grid, {radio.Left + third, (radio.Top + radio.Bottom) / 2}));
    ASSERT_TRUE(WaitUntil([&] { return grid->GetCells(3, 2) == "ccc"; }, InputPatience)) << grid->GetCells(3, 2);
    ASSERT_TRUE(WaitUntil([&] { return grid->GetCol() == 3; }, InputPatience));
    input.Key(VK_SPACE);
    ASSERT_TRUE(WaitUntil([&] { return grid->GetCells(3, 2) == "a"; }, InputPatience)) << grid->GetCells(3, 2);
    ASSERT_TRUE(input.WaitUntilHandled());
    // The list holds only the index picked by Space: the pick made with the mouse before it is
    // expected to add no entry here.
    EXPECT_EQ(radios, (std::vector<int>{0}));

    // Button with a glyph: a click on it and Space on its cell press it.
    const TRect button = grid->CellRect(4, 2);
    input.Click(ScreenPointOf(grid, {(button.Left + button.Right) / 2, (button.Top + button.Bottom) / 2}));
    ASSERT_TRUE(WaitUntil([&] { return buttons.size() == 1; }, InputPatience));
    input.Key(VK_RIGHT);   // a press on a button cell leaves the current cell where it was
    ASSERT_TRUE(WaitUntil([&] { return grid->GetCol() == 4 && grid->GetRow() == 2; }, InputPatience))
        << grid->GetCol() << "," << grid->GetRow();
    input.Key(VK_SPACE);
    ASSERT_TRUE(WaitUntil([&] { return buttons.size() == 2; }, InputPatience));
    ASSERT_TRUE(input.WaitUntilHandled());
    // One entry from the mouse and one from Space, both with the column first. More entries would
    // mean that one press was reported twice.
    EXPECT_EQ(buttons, (std::vector<TGridCoord>{TGridCoord{4, 2}, TGridCoord{4, 2}}));
    EXPECT_FALSE(grid->GetEditorMode());

    // A progress bar is a cell like any other: a click makes it current and leaves its value.
    input.Click(shown.Screen(1, 4));
    ASSERT_TRUE(WaitUntil([&] { return grid->GetCol() == 1 && grid->GetRow() == 4; }, InputPatience));
    ASSERT_TRUE(input.WaitUntilHandled());
    // The number is stored as the cell's content, so a click that edited or cleared the cell would
    // show here.
    EXPECT_EQ(grid->GetInts(1, 4), 40);
    EXPECT_FALSE(grid->GetEditorMode());
}

TEST(GridOnScreen, APreciseCheckBoxBesideRightAlignedTextFlipsUnderAClickOnItsSquare)
{
    if (!RealScreenPresent())
        GTEST_SKIP() << "no virtual X screen";
    TShownGrid shown;
    TVedIvuzedOvuv* grid = shown.Grid;
    grid->SetOptions(grid->GetOptions() + goEditing);
    grid->SetColWidths(2, 120);
    grid->SetCells(2, 3, "Yes");
    grid->SetAlignments(2, 3, taRightJustify);
    grid->AddCheckBox(2, 3, false, false);
    grid->GetMouseActions()->PreciseCheckBoxCheck = true;
    ASSERT_TRUE(WaitUntilExposed(shown.Form.get(), InputPatience));
    // The square as drawn: the columns of the cell that hold its frame colour.
    auto image = RenderToImage(grid);
    const TRect cell = grid->CellRect(2, 3);
    // The colour the frame is drawn in. The search below compares for equality, so it has to be
    // changed along with the drawing.
    const TColor frame = 0x7A4A1C;
    int left = -1, top = -1;
    // Goes through the columns from the left and through each from the top, and stops at the first
    // pixel of the frame colour, which is the square's top left corner. Finding the square in the
    // picture keeps the test free of assumptions about where right aligned text pushes it.
    for (int x = cell.Left; x < cell.Right && left < 0; ++x)
        for (int y = cell.Top; y < cell.Bottom; ++y)
            if (PixelOf(image.get(), x, y) == frame) {
                left = x;
                top = y;
                break;
            }
    ASSERT_GE(left, 0) << "no check box drawn";
    ASSERT_LT(left, cell.Right - 30) << "the square stands left of the text";
    TRealInput input;
    bool state = false;
    const int size = grid->GetControlLook()->GetCheckSize();
    input.Click(ScreenPointOf(grid, {left + size / 2, top + size / 2}));
    ASSERT_TRUE(WaitUntil([&] { return grid->GetCheckBoxState(2, 3, state) && state; }, InputPatience))
        << "a click on the drawn square did not check it";
    // Over the text at the right edge, where no square is drawn: nothing flips.
    input.Click(ScreenPointOf(grid, {cell.Right - 6, (cell.Top + cell.Bottom) / 2}));
    // The click is expected to change nothing, so there is no change to wait for. Once it has been
    // handled, the box must still be checked from the click before.
    ASSERT_TRUE(input.WaitUntilHandled());
    ASSERT_TRUE(grid->GetCheckBoxState(2, 3, state));
    EXPECT_TRUE(state);
}

namespace {

// Capitalises like the ready-made checker and marks the whole text, so that both steps show in the cell.
class TBracketingCheck : public TCapitalCheck {
public:
    using TCapitalCheck::TCapitalCheck;
    // Brackets whatever text it is given and ignores the cell's position. The result therefore
    // shows the order of the steps: "ok" corrected first and then marked gives "[Ok]", marked
    // without correction it would be "[ok]".
    AnsiString MarkError(int, int, const AnsiString& value) override { return "[" + value + "]"; }
};

}  // namespace

TEST(GridOnScreen, TextTypedIntoACellIsCorrectedAndMarkedByTheCellChecker)
{
    if (!RealScreenPresent())
        GTEST_SKIP() << "no virtual X screen";
    TShownGrid shown;
    TVedIvuzedOvuv* grid = shown.Grid;
    auto* checker = new TBracketingCheck(shown.Form.get());
    grid->SetCellChecker(checker);
    grid->SetOptions(grid->GetOptions() + goEditing);
    ASSERT_TRUE(WaitUntilExposed(shown.Form.get(), InputPatience));
    TRealInput input;
    // A failed ASSERT inside a lambda leaves only the lambda, so after such a failure the test
    // goes on to its own checks and may report a second failure for the same cause.
    const auto typeInto = [&](int col, int row) {
        input.Click(shown.Screen(col, row));
        ASSERT_TRUE(WaitUntil([&] { return grid->GetCol() == col && grid->GetRow() == row && grid->Focused(); },
                              InputPatience));
        input.Key('O');
        input.Key('K');
        ASSERT_TRUE(WaitUntil([&] { return grid->GetEditorMode(); }, InputPatience)) << "no editor opened";
        input.Key(VK_RETURN);
        ASSERT_TRUE(WaitUntil([&] { return !grid->GetEditorMode(); }, InputPatience));
        ASSERT_TRUE(input.WaitUntilHandled());
    };
    // Three cells for three settings: with neither switch on the text stays "ok", with correction
    // it becomes "Ok", with marking added it becomes "[Ok]". A new cell each time keeps the
    // earlier text from being corrected again.
    typeInto(2, 2);
    EXPECT_EQ(grid->GetCells(2, 2), "ok") << "the checker acts only when asked";
    checker->SetAutoCorrect(true);
    typeInto(3, 2);
    EXPECT_EQ(grid->GetCells(3, 2), "Ok");
    checker->SetAutoMarkError(true);
    typeInto(4, 2);
    EXPECT_EQ(grid->GetCells(4, 2), "[Ok]");
}

TEST(GridOnScreen, AClickOnAHorizontalRadioGroupPicksTheItemDrawnUnderThePointer)
{
    if (!RealScreenPresent())
        GTEST_SKIP() << "no virtual X screen";
    TShownGrid shown;
    TVedIvuzedOvuv* grid = shown.Grid;
    grid->GetControlLook()->SetRadioAlwaysActive(true);
    grid->SetColWidths(2, 200);
    // With an empty text no item is picked, so a pick made by the click in the margin would show
    // at once.
    grid->SetCells(2, 2, "");
    TStrings* captions = grid->CreateRadio(2, 2, 1, 0);
    captions->Add("mmmm");
    captions->Add("ii");
    ASSERT_TRUE(WaitUntilExposed(shown.Form.get(), InputPatience));
    grid->GetCanvas()->GetFont()->Assign(grid->GetFont());
    // The first item takes 2 pixels of margin, its box and this width. If the width were 40, the
    // second box would begin at 2 + 16 + 40 = 58 and the last pixel of the first caption would be
    // 57: the two clicks below differ by that one pixel.
    const int first = grid->GetCanvas()->TextWidth("mmmm");
    const int box = 16;   // the boxes of the default control style
    const TRect cell = grid->CellRect(2, 2);
    const int middle = (cell.Top + cell.Bottom) / 2;
    TRealInput input;

    // Left of the first box, in the cell's margin: no item there.
    input.Click(ScreenPointOf(grid, {cell.Left + 1, middle}));
    // The click must make the cell current without picking an item, so the current cell is the
    // sign that it arrived and the text is read afterwards.
    ASSERT_TRUE(WaitUntil([&] { return grid->GetCol() == 2 && grid->GetRow() == 2; }, InputPatience));
    ASSERT_TRUE(input.WaitUntilHandled());
    EXPECT_EQ(grid->GetCells(2, 2), "");
    // The left edge of the second box picks the second item, the last pixel of the first caption the first.
    input.Click(ScreenPointOf(grid, {cell.Left + 2 + box + first, middle}));
    ASSERT_TRUE(WaitUntil([&] { return grid->GetCells(2, 2) == "ii"; }, InputPatience)) << grid->GetCells(2, 2);
    input.Click(shown.Screen(1, 6));   // far away: the next click is no double click
    ASSERT_TRUE(WaitUntil([&] { return grid->GetCol() == 1; }, InputPatience));
    input.Click(ScreenPointOf(grid, {cell.Left + 2 + box + first - 1, middle}));
    // The click before made column 1 current, so reaching column 2 again shows that this click
    // arrived; the text is compared once it has been handled.
    ASSERT_TRUE(WaitUntil([&] { return grid->GetCol() == 2; }, InputPatience));
    ASSERT_TRUE(input.WaitUntilHandled());
    EXPECT_EQ(grid->GetCells(2, 2), "mmmm");
}

TEST(GridOnScreen, APreciseRowCheckBoxAnswersTheMouseOnTheSquareItDraws)
{
    if (!RealScreenPresent())
        GTEST_SKIP() << "no virtual X screen";
    TShownGrid shown;
    TVedIvuzedOvuv* grid = shown.Grid;
    TMouseActions* mouse = grid->GetMouseActions();
    mouse->DisjunctRowSelect = true;
    mouse->PreciseCheckBoxCheck = true;
    // Puts a check box into each row's header cell, here in column 0, which is why that column is
    // widened and row 4 made higher: the square then has room around it to click beside.
    mouse->SetHotmailRowSelect(true);
    grid->GetControlLook()->SetCheckAlwaysActive(true);
    grid->SetColWidths(0, 40);
    grid->SetRowHeights(4, 30);
    // A glyph of one colour (its top-left pixel is the transparent one): the square shows where it is drawn.
    const int size = grid->GetControlLook()->GetCheckSize();
    TBitmap glyph;
    glyph.SetSize(size, size);
    glyph.GetCanvas()->GetBrush()->SetColor(clRed);
    glyph.GetCanvas()->FillRect(TRect(0, 0, size, size));
    glyph.GetCanvas()->SetPixels(0, 0, clBlue);
    // The same glyph serves both states, so the square looks alike whether the row is marked or
    // not and can be found by its colour in either case.
    grid->GetControlLook()->SetCheckedGlyph(&glyph);
    grid->GetControlLook()->SetUnCheckedGlyph(&glyph);
    grid->GetControlLook()->SetControlStyle(csGlyph);
    ASSERT_TRUE(WaitUntilExposed(shown.Form.get(), InputPatience));
    auto image = RenderToImage(grid);
    // The picture includes the grid's border while cell rectangles are counted from inside it, so
    // the insets are added whenever a pixel of the picture is read. Clicks use the rectangle's own
    // coordinates without them.
    const TRect insets = grid->GetNonClientInsets();
    const TRect cell = grid->CellRect(0, 4);
    int top = -1, bottom = -1, left = -1;
    // Goes from top to bottom, so the first red row found is the top and the last one the bottom.
    // The left edge is the smallest x over all rows: in the top row the corner pixel is
    // transparent, and its first red pixel lies one to the right of the true edge.
    for (int y = cell.Top; y < cell.Bottom; ++y)
        for (int x = cell.Left; x < cell.Right; ++x)
            if (PixelOf(image.get(), x + insets.Left, y + insets.Top) == clRed) {
                if (top < 0)
                    top = y;
                bottom = y;
                if (left < 0 || x < left)
                    left = x;
            }
    ASSERT_GE(top, 0) << "no square drawn";
    const int x = left + size / 2;
    TRealInput input;
    // Just below the square: nothing flips.
    input.Click(ScreenPointOf(grid, {x, bottom + 1}));
    // bottom is the last row of pixels that belongs to the square, so bottom + 1 is the first one
    // outside. Nothing is expected to change, and only after the click is handled does an unmarked
    // row mean anything.
    ASSERT_TRUE(input.WaitUntilHandled());
    EXPECT_FALSE(grid->GetRowSelect(4));
    // Its top row flips it.
    input.Click(ScreenPointOf(grid, {x, top}));
    ASSERT_TRUE(WaitUntil([&] { return grid->GetRowSelect(4); }, InputPatience)) << "the top of the square missed";
}

TEST(GridOnScreen, UncheckingTheCurrentRowsCheckBoxLeavesNoCellShowingSelected)
{
    if (!RealScreenPresent())
        GTEST_SKIP() << "no virtual X screen";
    TShownGrid shown;
    TVedIvuzedOvuv* grid = shown.Grid;
    TMouseActions* mouse = grid->GetMouseActions();
    mouse->DisjunctRowSelect = true;
    mouse->SetHotmailRowSelect(true);
    grid->GetControlLook()->SetCheckAlwaysActive(true);
    grid->SetSelectionColor(clLime);
    ASSERT_TRUE(WaitUntilExposed(shown.Form.get(), InputPatience));
    const TRect insets = grid->GetNonClientInsets();
    // Renders the grid afresh at each call and reads a pixel near the cell's lower right corner,
    // where the short text does not reach, so the colour is that of the cell's background.
    auto shownColour = [&](int col, int row) {
        auto image = RenderToImage(grid);
        const TRect r = grid->CellRect(col, row);
        return PixelOf(image.get(), r.Right - 3 + insets.Left, r.Bottom - 3 + insets.Top);
    };
    TRealInput input;
    const TRect box = grid->CellRect(0, 3);
    const int middle = (box.Top + box.Bottom) / 2;
    // The two clicks on the header cell are made at its left and right ends. Precise checking is
    // not switched on here, so both count as clicks on the box.
    input.Click(ScreenPointOf(grid, {box.Left + 4, middle}));
    ASSERT_TRUE(WaitUntil([&] { return grid->GetRowSelect(3); }, InputPatience));
    ASSERT_TRUE(input.WaitUntilHandled());
    EXPECT_EQ(shownColour(3, 3), clLime);
    input.Click(ScreenPointOf(grid, {box.Right - 4, middle}));   // apart: no double click
    ASSERT_TRUE(WaitUntil([&] { return !grid->GetRowSelect(3); }, InputPatience));
    ASSERT_TRUE(input.WaitUntilHandled());
    // Row 3 is still the row last clicked, and its cells would show selected as the current range
    // if unmarking cleared only the mark. Two columns are looked at because the current cell and
    // the rest of the row may be drawn differently.
    EXPECT_NE(shownColour(3, 3), clLime);
    EXPECT_NE(shownColour(1, 3), clLime);
    EXPECT_FALSE(grid->IsSelected(3, 3));
    // A click on a cell picks it: it shows selected again.
    input.Click(shown.Screen(3, 5));
    ASSERT_TRUE(WaitUntil([&] { return grid->GetRow() == 5; }, InputPatience));
    ASSERT_TRUE(input.WaitUntilHandled());
    EXPECT_TRUE(grid->IsSelected(3, 5));
}

TEST(GridOnScreen, AListViewHeaderShowsHotUnderThePointerAndNormalOnceItLeaves)
{
    if (!RealScreenPresent())
        GTEST_SKIP() << "no virtual X screen";
    // Being declared first it is also destroyed last, so the theme is still there while the grid
    // is taken down.
    TThemeDouble theme;   // before the grid: it is made themed
    TShownGrid shown;
    TVedIvuzedOvuv* grid = shown.Grid;
    grid->SetLook(glListView);
    ASSERT_TRUE(WaitUntilExposed(shown.Form.get(), InputPatience));
    ASSERT_TRUE(grid->GetThemed());
    const TRect header = grid->CellRect(2, 0);
    // The header item drawn over that header cell, in the given state, since the calls were last cleared.
    auto drawnIn = [&](int state) {
        // Looks for a drawing call of the header class in the given state whose rectangle overlaps
        // the cell. The comparisons are strict, so the header next to it, which only touches the
        // edge, does not count. State 2 stands for hot and 1 for normal in the checks below.
        for (const TThemeDrawCall& call : theme.Calls)
            if (call.ClassName == u"header" && call.State == state && call.Rect.Left < header.Right &&
                call.Rect.Right > header.Left && call.Rect.Top < header.Bottom && call.Rect.Bottom > header.Top)
                return true;
        return false;
    };
    TRealInput input;
    // Drops the calls made while the window was first drawn, so that only drawing caused by the
    // move can satisfy the wait. The same is done again before the pointer leaves.
    theme.Calls.clear();
    input.MoveTo(shown.Screen(2, 0));
    ASSERT_TRUE(WaitUntil([&] { return drawnIn(2); }, InputPatience)) << "the header under the pointer is not hot";
    ASSERT_TRUE(input.WaitUntilHandled());
    theme.Calls.clear();
    // The lower right corner of the form lies outside the grid, which ends at 390, 250 within it.
    // The pointer so leaves the grid altogether and does not just go to another header.
    input.MoveTo(ScreenPointOf(shown.Form.get(), {shown.Form->GetClientWidth() - 4, shown.Form->GetClientHeight() - 4}));
    ASSERT_TRUE(WaitUntil([&] { return drawnIn(1); }, InputPatience)) << "the header stays hot after the pointer left";
    ASSERT_TRUE(input.WaitUntilHandled());
    EXPECT_FALSE(drawnIn(2));
}

TEST(GridOnScreen, AHeaderCheckBoxChecksItsColumnAndAVerticalRadioGroupPicksTheRowUnderThePointer)
{
    if (!RealScreenPresent())
        GTEST_SKIP() << "no virtual X screen";
    TShownGrid shown;
    TVedIvuzedOvuv* grid = shown.Grid;
    grid->SetOptions(grid->GetOptions() + goEditing);
    grid->GetMouseActions()->CheckAllCheck = true;
    grid->GetControlLook()->SetCheckAlwaysActive(true);
    // A box in the header row: together with CheckAllCheck a click on it sets the boxes below it
    // in rows 1 to 3.
    grid->AddCheckBox(2, 0, false, false);
    for (int row = 1; row <= 3; ++row)
        grid->AddCheckBox(2, row, false, false);
    grid->SetRowHeights(4, 70);
    grid->SetColWidths(3, 90);
    grid->SetCells(3, 4, "");
    TStrings* captions = grid->CreateRadio(3, 4, 0, 0);
    captions->Add("one");
    captions->Add("two");
    captions->Add("three");
    std::vector<bool> released;
    std::vector<int> radioReleased;
    grid->OnCheckBoxMouseUp = [&](TObject*, int, int, bool state) { released.push_back(state); };
    grid->OnRadioMouseUp = [&](TObject*, int, int, int index) { radioReleased.push_back(index); };
    ASSERT_TRUE(WaitUntilExposed(shown.Form.get(), InputPatience));
    TRealInput input;
    bool state = false;

    // The header's box checks every box of its column.
    input.Click(shown.Screen(2, 0));
    // The lowest box is waited for and the topmost read after it, so both ends of the column are
    // covered.
    ASSERT_TRUE(WaitUntil([&] { return grid->GetCheckBoxState(2, 3, state) && state; }, InputPatience))
        << "the header's box left the column unchecked";
    ASSERT_TRUE(grid->GetCheckBoxState(2, 1, state));
    EXPECT_TRUE(state);
    // Each release on a box tells its new state: the header's, then a normal one's.
    input.Click(shown.Screen(2, 2));
    // The box in row 2 was checked by the header's box, so this click unchecks it and the second
    // state reported is false.
    ASSERT_TRUE(WaitUntil([&] { return released.size() == 2; }, InputPatience));
    EXPECT_EQ(released, (std::vector<bool>{true, false}));

    // Items stand one under the other, each as high as a caption line (at least a box).
    grid->GetCanvas()->GetFont()->Assign(grid->GetFont());
    // Rows of items are at least 16 high. With a line of 16, the point 2 * 16 + 8 = 40 pixels down
    // falls into the third item, which takes 32 to 48; the row height of 70 has room for all
    // three.
    const int line = std::max(16, grid->GetCanvas()->TextHeight("gh"));
    const TRect radio = grid->CellRect(3, 4);
    input.Click(ScreenPointOf(grid, {radio.Left + 10, radio.Top + 2 * line + line / 2}));
    ASSERT_TRUE(WaitUntil([&] { return grid->GetCells(3, 4) == "three"; }, InputPatience)) << grid->GetCells(3, 4);
    ASSERT_TRUE(WaitUntil([&] { return !radioReleased.empty(); }, InputPatience));
    EXPECT_EQ(radioReleased, (std::vector<int>{2}));
}

TEST(GridOnScreen, TheProgramMayRefuseTheRowsDownAndInsertWouldAdd)
{
    if (!RealScreenPresent())
        GTEST_SKIP() << "no virtual X screen";
    TShownGrid shown;
    TVedIvuzedOvuv* grid = shown.Grid;
    // Row 2 is then the last row, so Down there asks to append one, and Insert asks to put one
    // before row 2.
    grid->SetRowCount(3);
    grid->GetNavigation()->AllowInsertRow = true;
    grid->GetNavigation()->AppendOnArrowDown = true;
    bool allowAdd = false, allowInsert = false;
    std::vector<int> askedInsert;
    int askedAdd = 0;
    // Both handlers read their answer from a variable captured by reference, so the same handlers
    // can refuse first and agree later, without being assigned again.
    grid->OnCanAddRow = [&](TObject*, bool& can) {
        ++askedAdd;
        can = allowAdd;
    };
    grid->OnCanInsertRow = [&](TObject*, int row, bool& can) {
        askedInsert.push_back(row);
        can = allowInsert;
    };
    ASSERT_TRUE(WaitUntilExposed(shown.Form.get(), InputPatience));
    TRealInput input;
    input.Click(shown.Screen(2, 2));
    ASSERT_TRUE(WaitUntil([&] { return grid->GetRow() == 2 && grid->Focused(); }, InputPatience));
    input.Key(VK_DOWN);
    input.Key(VK_INSERT);
    // A refused key changes nothing in the grid, so the questions themselves are the sign that the
    // keys arrived. Each key must ask once.
    ASSERT_TRUE(WaitUntil([&] { return askedAdd == 1 && askedInsert.size() == 1; }, InputPatience));
    ASSERT_TRUE(input.WaitUntilHandled());
    EXPECT_EQ(grid->GetRowCount(), 3);
    EXPECT_EQ(askedInsert, std::vector<int>{2});
    allowAdd = allowInsert = true;
    input.Key(VK_DOWN);
    // The answers are now yes: Down appends row 3 and makes it current, which gives four rows, and
    // the Insert that follows makes five.
    ASSERT_TRUE(WaitUntil([&] { return grid->GetRowCount() == 4 && grid->GetRow() == 3; }, InputPatience))
        << grid->GetRowCount() << " rows, row " << grid->GetRow();
    input.Key(VK_INSERT);
    ASSERT_TRUE(WaitUntil([&] { return grid->GetRowCount() == 5; }, InputPatience));
}

TEST(GridOnScreen, InCellControlsOfAGridThatCannotEditAnswerOnlyWhenAlwaysActive)
{
    if (!RealScreenPresent())
        GTEST_SKIP() << "no virtual X screen";
    TShownGrid shown;
    TVedIvuzedOvuv* grid = shown.Grid;   // no editing
    grid->AddCheckBox(1, 2, false, false);
    grid->SetCells(2, 2, "a");
    TStrings* captions = grid->CreateRadio(2, 2, 1, -1);
    captions->Add("a");
    captions->Add("b");
    ASSERT_TRUE(WaitUntilExposed(shown.Form.get(), InputPatience));
    TRealInput input;
    bool state = false;
    const TRect radio = grid->CellRect(2, 2);
    grid->GetCanvas()->GetFont()->Assign(grid->GetFont());
    // The second box begins after 2 pixels of margin, a box of 16 and the first caption; 4 more
    // pixels put the point well inside it. The same point is used before and after the setting
    // changes, so only the setting can explain the different result.
    const TPoint second =
        ScreenPointOf(grid, {radio.Left + 2 + 16 + grid->GetCanvas()->TextWidth("a") + 4, (radio.Top + radio.Bottom) / 2});
    input.Click(shown.Screen(1, 2));
    ASSERT_TRUE(WaitUntil([&] { return grid->GetCol() == 1 && grid->GetRow() == 2; }, InputPatience));
    ASSERT_TRUE(input.WaitUntilHandled());
    input.Click(second);
    ASSERT_TRUE(WaitUntil([&] { return grid->GetCol() == 2; }, InputPatience));
    ASSERT_TRUE(input.WaitUntilHandled());
    // Both clicks moved the current cell, so they did reach the grid, yet neither control changed:
    // the box is still unchecked and the text still "a".
    ASSERT_TRUE(grid->GetCheckBoxState(1, 2, state));
    EXPECT_FALSE(state);
    EXPECT_EQ(grid->GetCells(2, 2), "a");
    // Set while the window is shown, and the same clicks are repeated: now the box becomes checked
    // and the second item is picked.
    grid->GetControlLook()->SetCheckAlwaysActive(true);
    grid->GetControlLook()->SetRadioAlwaysActive(true);
    input.Click(shown.Screen(1, 2));
    ASSERT_TRUE(WaitUntil([&] { return grid->GetCheckBoxState(1, 2, state) && state; }, InputPatience));
    ASSERT_TRUE(WaitUntil([&] { return grid->GetCol() == 1; }, InputPatience));
    ASSERT_TRUE(input.WaitUntilHandled());
    input.Click(second);
    ASSERT_TRUE(WaitUntil([&] { return grid->GetCells(2, 2) == "b"; }, InputPatience)) << grid->GetCells(2, 2);
}

TEST(GridOnScreen, AKeptHeaderStaysOnTopWhenItsOnlyRowIsDeletedAndANewOneInserted)
{
    if (!RealScreenPresent())
        GTEST_SKIP() << "no virtual X screen";
    TShownGrid shown;
    TVedIvuzedOvuv* grid = shown.Grid;
    grid->SetRowCount(2);
    // Keeps the header fixed even when no normal row is left. Delete on the last normal row can
    // therefore remove it, leaving one row, where the grid without this setting only empties it.
    grid->SetFixedRowAlways(true);
    grid->GetNavigation()->AllowInsertRow = true;
    grid->GetNavigation()->AllowDeleteRow = true;
    ASSERT_TRUE(WaitUntilExposed(shown.Form.get(), InputPatience));
    TRealInput input;
    input.Click(shown.Screen(2, 1));
    ASSERT_TRUE(WaitUntil([&] { return grid->GetRow() == 1 && grid->Focused(); }, InputPatience));
    // Delete takes the only normal row: the header alone is left, nothing shows selected.
    input.Key(VK_DELETE);
    ASSERT_TRUE(WaitUntil([&] { return grid->GetRowCount() == 1; }, InputPatience)) << grid->GetRowCount();
    ASSERT_TRUE(input.WaitUntilHandled());
    EXPECT_TRUE(grid->GetSelectionHidden());
    // Insert puts an empty row below the header, which is fixed again; the new row is current.
    input.Key(VK_INSERT);
    ASSERT_TRUE(WaitUntil([&] { return grid->GetRowCount() == 2; }, InputPatience)) << grid->GetRowCount();
    ASSERT_TRUE(input.WaitUntilHandled());
    EXPECT_EQ(grid->GetCells(2, 0), "2:0");
    EXPECT_EQ(grid->GetCells(2, 1), "");
    // With one row left there was nothing below the header to move to. The header must be a fixed
    // row again after the insertion, or the new row could not be told from it and row 0 could
    // become current.
    EXPECT_EQ(grid->GetFixedRows(), 1);
    EXPECT_EQ(grid->GetRow(), 1);
    EXPECT_FALSE(grid->GetSelectionHidden());
    // A click on a cell of the rows added picks it.
    input.Key(VK_INSERT);
    ASSERT_TRUE(WaitUntil([&] { return grid->GetRowCount() == 3; }, InputPatience)) << grid->GetRowCount();
    input.Click(shown.Screen(3, 2));
    // The click proves that the added rows can be selected again after the selection had been
    // hidden.
    ASSERT_TRUE(WaitUntil([&] { return grid->GetCol() == 3 && grid->GetRow() == 2; }, InputPatience))
        << grid->GetCol() << "," << grid->GetRow();
    EXPECT_TRUE(grid->IsSelected(3, 2));
}

TEST(GridOnScreen, TheBorderOfANarrowColumnOrRowSizesThatColumnOrRow)
{
    if (!RealScreenPresent())
        GTEST_SKIP() << "no virtual X screen";
    TShownGrid shown;
    TVedIvuzedOvuv* grid = shown.Grid;
    grid->SetOptions(grid->GetOptions() + goColSizing + goRowSizing);
    // A column of 4 pixels and a row of 3 have both borders within a few pixels of the pointer, so
    // the test shows that the border taken is that of the narrow one and not of its neighbour.
    grid->SetColWidths(2, 4);
    grid->SetRowHeights(3, 3);
    const int before1 = grid->GetColWidths(1), above2 = grid->GetRowHeights(2);
    std::vector<int> asked, ended, askedRows, endedRows;
    // The handlers leave the bool as it was handed to them, so they record the request without
    // changing its outcome.
    grid->OnColumnSize = [&](TObject*, int col, bool&) { asked.push_back(col); };
    grid->OnEndColumnSize = [&](TObject*, int col) { ended.push_back(col); };
    grid->OnRowSize = [&](TObject*, int row, bool&) { askedRows.push_back(row); };
    grid->OnEndRowSize = [&](TObject*, int row) { endedRows.push_back(row); };
    ASSERT_TRUE(WaitUntilExposed(shown.Form.get(), InputPatience));
    TRealInput input;
    // The right border of the 4 px column, dragged 40 px right: that column grows, the one left of it stays.
    const TRect header = grid->CellRect(2, 0);
    const TPoint border = ScreenPointOf(grid, {header.Right, (header.Top + header.Bottom) / 2});
    input.Drag(border, {border.X + 40, border.Y});
    ASSERT_TRUE(WaitUntil([&] { return !ended.empty(); }, InputPatience)) << "the sizing never ended";
    // The drag starts on the border and goes 40 pixels to the right, so the width must grow by
    // exactly that: 4 + 40 = 44. The column before it must keep its width.
    EXPECT_EQ(grid->GetColWidths(2), 44);
    EXPECT_EQ(grid->GetColWidths(1), before1);
    EXPECT_EQ(ended, std::vector<int>{2});
    // The request may be recorded more than once during a drag, so only the last entry is
    // compared, while the end of the sizing must be reported once.
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked.back(), 2);
    // The lower border of the 3 px row, dragged 30 px down.
    const TRect rowHeader = grid->CellRect(0, 3);
    const TPoint lower = ScreenPointOf(grid, {(rowHeader.Left + rowHeader.Right) / 2, rowHeader.Bottom});
    input.Drag(lower, {lower.X, lower.Y + 30});
    ASSERT_TRUE(WaitUntil([&] { return !endedRows.empty(); }, InputPatience)) << "the sizing never ended";
    // As with the column: 3 + 30 = 33, and the row above is unchanged.
    EXPECT_EQ(grid->GetRowHeights(3), 33);
    EXPECT_EQ(grid->GetRowHeights(2), above2);
    EXPECT_EQ(endedRows, std::vector<int>{3});
    ASSERT_FALSE(askedRows.empty());
    EXPECT_EQ(askedRows.back(), 3);
}

TEST(GridOnScreen, TheRowReachedByTheWheelOrTheDownKeyIsNeverBehindTheFloatingFooter)
{
    if (!RealScreenPresent())
        GTEST_SKIP() << "no virtual X screen";
    // Rows of the default height and lower ones: the wheel moves several rows, a key one.
    for (const int rowHeight : {0, 12}) {
        TShownGrid shown;
        TVedIvuzedOvuv* grid = shown.Grid;
        // Zero stands for leaving the default height alone. With rows of 12 more of them fit above
        // the footer, so the last visible row ends at another distance from the strip.
        if (rowHeight > 0)
            grid->SetDefRowHeightEx(rowHeight);
        grid->GetFloatingFooter()->SetVisible(true);
        ASSERT_TRUE(WaitUntilExposed(shown.Form.get(), InputPatience));
        TRealInput input;
        const int last = grid->GetRowCount() - 1;
        // True when the current row ends at or above the upper edge of the footer's strip. With a
        // client height of 240 and a strip of 20 the row must end at 220 or higher up; a row that
        // reaches 221 would be partly covered.
        auto clear = [&] {
            return grid->CellRect(3, grid->GetRow()).Bottom <= grid->GetClientHeight() - grid->GetFloatingFooter()->GetHeight();
        };
        auto where = [&] {
            return "row height " + std::to_string(rowHeight) + ": row " + std::to_string(grid->GetRow()) + " ends at " +
                   std::to_string(grid->CellRect(3, grid->GetRow()).Bottom) + ", the strip starts at " +
                   std::to_string(grid->GetClientHeight() - grid->GetFloatingFooter()->GetHeight());
        };
        input.Click(shown.Screen(3, 2));
        ASSERT_TRUE(WaitUntil([&] { return grid->GetRow() == 2 && grid->Focused(); }, InputPatience));
        // Checks the position after each notch and not only at the end, since a row may be hidden
        // on the way. A notch that moves nothing fails the wait and ends the test, so the loop
        // cannot run on for ever.
        while (grid->GetRow() < last - 1) {
            const int before = grid->GetRow();
            input.Wheel(shown.Screen(3, 2), -1);
            ASSERT_TRUE(input.WaitUntilHandled());
            ASSERT_TRUE(WaitUntil([&] { return grid->GetRow() != before; }, InputPatience)) << where();
            EXPECT_TRUE(clear()) << "wheel, " << where();
        }
        grid->SetTopRow(1);
        // Starts 8 rows before the footer's row, at 21 of 29, so that seven presses of Down cross
        // the point where the grid has to scroll.
        grid->SetRow(last - 8);
        while (grid->GetRow() < last - 1) {
            const int before = grid->GetRow();
            input.Key(VK_DOWN);
            ASSERT_TRUE(input.WaitUntilHandled());
            ASSERT_TRUE(WaitUntil([&] { return grid->GetRow() != before; }, InputPatience)) << where();
            EXPECT_TRUE(clear()) << "Down, " << where();
        }
    }
}

TEST(GridOnScreen, TheCaptionOfADraggedHeaderShowsTheHeadersImage)
{
    if (!RealScreenPresent())
        GTEST_SKIP() << "no virtual X screen";
    // The colour is looked for by equality in the picture of the screen, so it must be one that
    // nothing else in the grid is drawn in.
    const TColor mark = 0x00FF00FF;
    // Created outside the loop and used by the grid of each case, so it outlives both grids. The
    // one picture added gets index 0, which is the index the header's markup names.
    TImageList images(nullptr);
    images.SetWidth(12);
    images.SetHeight(12);
    auto picture = std::make_unique<TBitmap>();
    picture->SetSize(12, 12);
    picture->GetCanvas()->GetBrush()->SetColor(mark);
    picture->GetCanvas()->FillRect(TRect(0, 0, 12, 12));
    images.Add(picture.get(), nullptr);
    struct Case {
        const char* name;
        int fromCol, fromRow, toCol, toRow;
        TGridOption moving;
    } cases[] = {
        {"a column by its header", 1, 0, 3, 0, goColMoving},
        {"a row by its header", 0, 2, 0, 5, goRowMoving},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TShownGrid shown;
        TVedIvuzedOvuv* grid = shown.Grid;
        grid->SetGridImages(&images);
        grid->SetOptions(grid->GetOptions() + c.moving);
        // In the second case this widens column 0, so that the row header has room for the text
        // and the image.
        grid->SetColWidths(c.fromCol, 90);
        grid->SetCells(c.fromCol, c.fromRow, "<b>Kiln</b><img src=\"idx:0\">");
        ASSERT_TRUE(WaitUntilExposed(shown.Form.get(), InputPatience));
        TRealInput input;
        TPopupButton* caption = grid->GetMoveButton();
        input.MoveTo(shown.Screen(c.fromCol, c.fromRow));
        input.Press();
        const TPoint to = shown.Screen(c.toCol, c.toRow);
        // Approaches the target from the left in steps of 3 pixels, at offsets -9, -6, -3 and 0,
        // so that the grid receives several moves with the button down and the last one ends on
        // the target.
        for (int step = 1; step <= 4; ++step)
            input.MoveTo({to.X - (4 - step) * 3, to.Y});
        ASSERT_TRUE(WaitUntil([&] { return caption->GetVisible(); }, InputPatience)) << "no caption follows the drag";
        ASSERT_TRUE(input.WaitUntilHandled());
        // The grid as the screen shows it, read where the caption lies (clear of the dragged header's cell).
        std::unique_ptr<TBitmap> seen = GrabFromScreen(shown.Form.get(), InputPatience);
        // The picture of the screen starts at the form's client corner, so the caption's place on
        // the screen has to be reduced by that corner to get its pixels.
        const TPoint origin = ScreenPointOf(shown.Form.get(), {0, 0});
        const TPoint at = ScreenPointOf(caption, {0, 0});
        int marked = 0;
        for (int y = 0; y < caption->GetHeight(); ++y)
            for (int x = 0; x < caption->GetWidth(); ++x) {
                const int sx = at.X - origin.X + x, sy = at.Y - origin.Y + y;
                // The caption may stick out beyond the form, and pixels outside the picture are
                // left out of the count.
                if (sx >= 0 && sy >= 0 && sx < seen->GetWidth() && sy < seen->GetHeight())
                    marked += PixelOf(seen.get(), sx, sy) == mark;
            }
        // The button is released before the count is checked, so a missing image does not leave
        // the drag going on. The image has 12 * 12 = 144 pixels, and 60 of them are enough, which
        // allows for part of it being covered or cut off.
        input.Release();
        ASSERT_TRUE(WaitUntil([&] { return !caption->GetVisible(); }, InputPatience));
        EXPECT_GE(marked, 60) << "the header's image is missing from the caption";
        // The list serves the grid of the next case as well, so it is detached before this grid
        // goes out of scope.
        grid->SetGridImages(nullptr);
    }
}

// While a column or a row is moved, its drop arrows stand outside the grid where they point into it:
// above the header for a column, left of the rows for a row. The screen shows them there.
TEST(GridOnScreen, TheDropArrowsOfAMoveShowOutsideTheGrid)
{
    if (!RealScreenPresent())
        GTEST_SKIP() << "no virtual X screen";
    TShownGrid shown;
    TVedIvuzedOvuv* grid = shown.Grid;
    grid->SetOptions(grid->GetOptions() + goColMoving + goRowMoving);
    ASSERT_TRUE(WaitUntilExposed(shown.Form.get(), InputPatience));
    // The screen areas and points of both cases are worked out from here once, before the first
    // drag. They stay right for the second case because the first only exchanges columns of one
    // width.
    const TPoint gridTopLeft = ScreenPointOf(grid, {0, 0});
    struct {
        const char* what;
        TPoint from, to;
        int arrow;
        // A band 10 pixels thick, from 12 to 2 pixels outside the grid's edge: above it for a
        // column, to its left for a row. Leaving out the nearest 2 pixels keeps the grid's own
        // border out of the count.
        TRect outside;   // screen area beside the grid's window where the arrow must show
    } cases[] = {
        {"column", shown.Screen(1, 0), shown.Screen(3, 0), arrDown,
         TRect(gridTopLeft.X, gridTopLeft.Y - 12, gridTopLeft.X + grid->GetWidth(), gridTopLeft.Y - 2)},
        {"row", shown.Screen(0, 2), shown.Screen(0, 5), arrLeft,
         TRect(gridTopLeft.X - 12, gridTopLeft.Y, gridTopLeft.X - 2, gridTopLeft.Y + grid->GetHeight())},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TRealInput input;
        input.MoveTo(c.from);
        input.Press();
        input.MoveBy(c.to.X - c.from.X, c.to.Y - c.from.Y);
        ASSERT_TRUE(WaitUntil([&] { return grid->GetMoveArrow(c.arrow)->GetVisible(); }, InputPatience));
        ASSERT_TRUE(input.WaitUntilHandled());
        // Taken while the button is still down, as the arrows are there for the move only. It
        // reads the screen and not the grid's own drawing, so an arrow cut off at the grid's edge
        // would be missed.
        const auto shot = GrabScreenArea(c.outside);
        int lime = 0;
        for (int y = 0; y < c.outside.Height(); ++y)
            for (int x = 0; x < c.outside.Width(); ++x)
                lime += PixelOf(shot.get(), x, y) == clLime;
        input.Release();
        ASSERT_TRUE(input.WaitUntilHandled());
        // The arrow is found by its lime colour; 15 pixels are enough, since only the part inside
        // the band is seen.
        EXPECT_GE(lime, 15) << "the arrow does not show beside the grid";
    }
}

// A read-only current cell takes the grid's editing away only for itself: Tab still skips to the cells that
// can be edited, and a click still flips an editable check box elsewhere.
TEST(GridOnScreen, FromAReadOnlyCellTabReachesTheEditableCellsAndACheckBoxStillFlips)
{
    if (!RealScreenPresent())
        GTEST_SKIP() << "no virtual X screen";
    TShownGrid shown;
    TVedIvuzedOvuv* grid = shown.Grid;
    grid->SetOptions(grid->GetOptions() + goEditing + goTabs);
    // Makes the cells outside the headers read-only and then opens two of them again: 4,5 as the
    // goal for Tab, and 3,8 for the check box.
    for (int c = 1; c < 6; ++c)
        for (int r = 1; r < 30; ++r)
            grid->SetReadOnly(c, r, true);
    grid->SetReadOnly(4, 5, false);
    grid->AddCheckBox(3, 8, false, false);
    grid->SetReadOnly(3, 8, false);
    ASSERT_TRUE(WaitUntilExposed(shown.Form.get(), InputPatience));
    TRealInput input;

    // A read-only cell is made current first, because the question is whether its state wrongly
    // decides for the check box clicked next.
    input.Click(shown.Screen(1, 2));
    ASSERT_TRUE(WaitUntil([&] { return grid->GetCol() == 1 && grid->GetRow() == 2 && grid->Focused(); }, InputPatience));
    const TRect box = grid->CellRect(3, 8);
    const int size = grid->GetControlLook()->GetCheckSize();
    input.Click(ScreenPointOf(grid, {box.Left + 2 + size / 2, (box.Top + box.Bottom) / 2}));
    bool state = false;
    EXPECT_TRUE(WaitUntil([&] { return grid->GetCheckBoxState(3, 8, state) && state; }, InputPatience))
        << "the check box did not flip";

    struct Case {
        const char* name;
        TGridCoord start;
        TShiftState shift;
    } cases[] = {{"Tab", {2, 3}, {}}, {"Shift+Tab", {5, 7}, {ssShift}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        input.Click(shown.Screen(c.start.X, c.start.Y));
        ASSERT_TRUE(WaitUntil([&] { return grid->GetCol() == c.start.X && grid->GetRow() == c.start.Y; }, InputPatience));
        input.Key(VK_TAB, c.shift);
        ASSERT_TRUE(input.WaitUntilHandled());
        EXPECT_TRUE(WaitUntil([&] { return grid->GetCol() == 4 && grid->GetRow() == 5; }, InputPatience))
            << grid->GetCol() << "," << grid->GetRow();
    }
}

// Panning with the middle button and a hovering pointer move the current cell as the keys do: only onto
// the base cell of a merged block, and a pan step from a block leaves it whole.
TEST(GridOnScreen, PanningAndHoveringMakeOnlyBaseCellsOfMergedBlocksCurrent)
{
    if (!RealScreenPresent())
        GTEST_SKIP() << "no virtual X screen";
    TShownGrid shown;
    TVedIvuzedOvuv* grid = shown.Grid;
    grid->MergeCells(2, 3, 3, 1);   // columns 2..4 of row 3
    grid->MergeCells(1, 5, 1, 3);   // rows 5..7 of column 1
    grid->SetDefaultColWidth(50);   // every column in view
    ASSERT_TRUE(WaitUntilExposed(shown.Form.get(), InputPatience));
    TRealInput input;
    auto where = [&] { return IntToStr(grid->GetCol()) + "," + IntToStr(grid->GetRow()); };
    std::vector<AnsiString> reached;   // "col,row" of every cell a move went to
    // The two numbers ignored come before the target, which is given with the row first. The bool
    // is left alone, so each move goes ahead and the list records the cells in the order the moves
    // were made.
    grid->OnCellChanging = [&](TObject*, int, int, int row, int col, bool&) {
        reached.push_back(IntToStr(col) + "," + IntToStr(row));
    };
    // The middle of one cell of a block (a block's cells share one rectangle): its column's and its row's.
    auto cellPoint = [&](int col, int row) {
        // The column's place is read in row 1 and the row's place in column 5, because neither
        // belongs to a block. Their middles cross in the single cell wanted, where the cell's own
        // rectangle would give the middle of the whole block.
        return ScreenPointOf(grid, {(grid->CellRect(col, 1).Left + grid->CellRect(col, 1).Right) / 2,
                                    (grid->CellRect(5, row).Top + grid->CellRect(5, row).Bottom) / 2});
    };

    grid->SetHovering(true);
    input.MoveTo(cellPoint(1, 6));
    EXPECT_TRUE(WaitUntil([&] { return grid->GetCol() == 1 && grid->GetRow() == 5; }, InputPatience))
        << "hovering made " << where() << " current";
    input.MoveTo(cellPoint(4, 3));
    EXPECT_TRUE(WaitUntil([&] { return grid->GetCol() == 2 && grid->GetRow() == 3; }, InputPatience))
        << "hovering made " << where() << " current";
    // Switched off before the panning, so that moving the pointer there cannot make cells current
    // by itself.
    grid->SetHovering(false);

    struct Case {
        const char* name;
        TIntelliPan pan;
        TGridCoord start;
        int dx, dy;
        // The steps show the blocks being crossed whole: down from the base in row 5 the next is 5
        // + 3 = 8, to the right from column 2 it is 5, and up from row 8 it is the base in row 5,
        // not the covered row 7.
        std::vector<AnsiString> steps;
    } cases[] = {
        {"down through a block of rows", ipVertical, {1, 3}, 0, 40,
         {"1,4", "1,5", "1,8", "1,9"}},
        {"right through a block of columns", ipHorizontal, {1, 3}, 40, 0, {"2,3", "5,3"}},
        {"up through a block of rows", ipVertical, {1, 9}, 0, -40, {"1,8", "1,5", "1,4"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        grid->SetTopRow(1);   // the last pan may have gone on down
        input.Click(cellPoint(c.start.X, c.start.Y));
        ASSERT_TRUE(WaitUntil([&] { return grid->GetCol() == c.start.X && grid->GetRow() == c.start.Y; }, InputPatience))
            << where();
        grid->SetIntelliPan(c.pan);
        // The click that set the starting cell may have added an entry of its own, so the list is
        // emptied before the pan begins.
        reached.clear();
        input.MoveTo(cellPoint(c.start.X, c.start.Y));
        // One click of the middle button starts the pan, and a second one below ends it; in
        // between no button is held.
        input.Press(mbMiddle);
        input.Release(mbMiddle);
        ASSERT_TRUE(WaitUntil([&] { return grid->GetPanActive(); }, InputPatience));
        input.MoveBy(c.dx, c.dy);
        // The pan goes on by itself while the pointer stays away from its start, so more steps
        // than expected may arrive before it is stopped. At least the expected number is awaited.
        ASSERT_TRUE(WaitUntil([&] { return reached.size() >= c.steps.size(); }, InputPatience)) << where();
        input.Press(mbMiddle);
        input.Release(mbMiddle);
        ASSERT_TRUE(WaitUntil([&] { return !grid->GetPanActive(); }, InputPatience));
        // Cuts off the steps made between the wait and the end of the pan. The wait has made sure
        // that there are enough entries, so this never adds empty ones.
        reached.resize(c.steps.size());
        EXPECT_EQ(reached, c.steps) << "now at " << where();
    }
}
