// The string grid in a real window, used with the real pointer and keyboard: a click picks a cell, a double
// click reports it, a drag selects a range, the wheel and the keys move the current row.
#include "framework/controls/Forms.h"
#include "framework/testing/RealInput.h"
#include "grid/core/Rudiviz.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

constexpr Cardinal InputPatience = 20000;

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
        for (int c = 0; c < 6; ++c)
            for (int r = 0; r < 30; ++r)
                Grid->SetCells(c, r, IntToStr(c) + ":" + IntToStr(r));
        Form->Show();
    }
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
    grid->OnClickCell = [&](TObject*, int row, int col) { clicked.push_back({col, row}); };
    grid->OnDblClickCell = [&](TObject*, int row, int col) { doubled.push_back({col, row}); };

    input.Click(shown.Screen(3, 4));
    ASSERT_TRUE(WaitUntil([&] { return grid->GetCol() == 3 && grid->GetRow() == 4; }, InputPatience))
        << grid->GetCol() << "," << grid->GetRow();
    ASSERT_TRUE(WaitUntil([&] { return !clicked.empty(); }, InputPatience));
    EXPECT_EQ(clicked.back(), (TGridCoord{3, 4}));

    // Two quick clicks on one cell: the window system makes the second a double click.
    const TPoint cell = shown.Screen(2, 6);
    input.Click(cell);
    input.Click(cell);
    ASSERT_TRUE(WaitUntil([&] { return !doubled.empty(); }, InputPatience)) << "no double click arrived";
    EXPECT_EQ(doubled.back(), (TGridCoord{2, 6}));

    input.Drag(shown.Screen(1, 2), shown.Screen(3, 5));
    ASSERT_TRUE(WaitUntil([&] { return grid->GetSelection() == TGridRect{1, 2, 3, 5}; }, InputPatience))
        << grid->GetSelection().Right << "," << grid->GetSelection().Bottom;

    input.Key(VK_DOWN);
    ASSERT_TRUE(WaitUntil([&] { return grid->GetRow() == 6; }, InputPatience)) << grid->GetRow();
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
    struct Case {
        const char* name;
        TAdvanceDirection direction;
        TGridCoord start, next;   // a different start each time, so no two clicks make a double click
    } cases[] = {{"left to right", adLeftRight, {2, 4}, {3, 4}}, {"top to bottom", adTopBottom, {4, 6}, {4, 7}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TShownGrid shown;
        TVedIvuzedOvuv* grid = shown.Grid;
        grid->SetOptions(grid->GetOptions() + goEditing);
        grid->GetNavigation()->AdvanceOnEnter = true;
        grid->GetNavigation()->AdvanceDirection = c.direction;
        ASSERT_TRUE(WaitUntilExposed(shown.Form.get(), InputPatience));
        TRealInput input;
        input.Click(shown.Screen(c.start.X, c.start.Y));
        ASSERT_TRUE(WaitUntil(
            [&] { return grid->GetCol() == c.start.X && grid->GetRow() == c.start.Y && grid->Focused(); }, InputPatience));
        // Typing opens the editor with the first character; the rest goes into it.
        for (Word key : {Word('S'), Word('E'), Word('V'), Word('E'), Word('N')})
            input.Key(key);
        ASSERT_TRUE(WaitUntil([&] { return grid->GetEditorMode(); }, InputPatience)) << "no editor opened";
        input.Key(VK_RETURN);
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
    const char* names[] = {"Apple", "Banana", "blueberry", "Cherry", "Blackberry"};
    for (int i = 0; i < 5; ++i)
        grid->SetCells(1, i + 1, names[i]);
    grid->GetNavigation()->AutoGotoWhenSorted = true;
    grid->GetNavigation()->AutoGotoIncremental = true;
    ASSERT_TRUE(WaitUntilExposed(shown.Form.get(), Patience));
    TRealInput input;
    input.Click(shown.Screen(2, 6));
    ASSERT_TRUE(WaitUntil([&] { return grid->GetRow() == 6 && grid->Focused(); }, Patience));
    input.Key('B');
    input.Key('L');
    ASSERT_TRUE(WaitUntil([&] { return grid->GetRow() == 3; }, Patience)) << grid->GetRow();
    input.Click(shown.Screen(2, 7));
    ASSERT_TRUE(WaitUntil([&] { return grid->GetRow() == 7; }, Patience));
    input.Key('C');
    ASSERT_TRUE(WaitUntil([&] { return grid->GetRow() == 4; }, Patience)) << grid->GetRow();
}

TEST(GridOnScreen, ARowDraggedOntoTheFooterRowStaysAndOneDraggedAboveItMoves)
{
    if (!RealScreenPresent())
        GTEST_SKIP() << "no virtual X screen";
    TShownGrid shown;
    TVedIvuzedOvuv* grid = shown.Grid;
    grid->SetRowCount(8);
    grid->SetOptions(grid->GetOptions() + goRowMoving);
    grid->GetFloatingFooter()->SetVisible(true);
    grid->SetRowHeights(2, 30);
    ASSERT_TRUE(WaitUntilExposed(shown.Form.get(), InputPatience));
    TRealInput input;
    // The row header of row 2 dropped on the footer row (7): nothing moves.
    input.Drag(shown.Screen(0, 2), shown.Screen(0, 7));
    // Then dropped on row 5, which it may take: the second drop shows the first one is over.
    input.Drag(shown.Screen(0, 2), shown.Screen(0, 5));
    auto column = [&] {
        AnsiString out;
        for (int r = 0; r < grid->GetRowCount(); ++r)
            out += grid->GetCells(1, r) + " ";
        return out;
    };
    ASSERT_TRUE(WaitUntil([&] { return grid->GetCells(1, 5) == "1:2"; }, InputPatience)) << column();
    EXPECT_EQ(grid->GetCells(1, 4), "1:5");
    EXPECT_EQ(grid->GetCells(1, 6), "1:6");
    EXPECT_EQ(grid->GetRowHeights(5), 30);
    EXPECT_EQ(grid->GetRowHeights(7), grid->GetDefaultRowHeight());
}

TEST(GridOnScreen, AClickOnARadioCaptionInALargeCellFontPicksThatCaption)
{
    if (!RealScreenPresent())
        GTEST_SKIP() << "no virtual X screen";
    TShownGrid shown;
    TVedIvuzedOvuv* grid = shown.Grid;
    grid->GetControlLook()->SetRadioAlwaysActive(true);
    grid->SetColWidths(2, 300);
    grid->SetRowHeights(2, 60);
    TStrings* captions = grid->CreateRadio(2, 2, 1, 0);
    captions->Add("wwwwww");
    captions->Add("x");
    grid->SetFontSizes(2, 2, grid->GetFont()->GetSize() * 3);
    ASSERT_TRUE(WaitUntilExposed(shown.Form.get(), InputPatience));
    // Just past where the first caption would end in the grid's own font: still on it in the cell's.
    grid->GetCanvas()->GetFont()->Assign(grid->GetFont());
    const int small = grid->GetCanvas()->TextWidth("wwwwww");
    const TRect cell = grid->CellRect(2, 2);
    TRealInput input;
    input.Click(ScreenPointOf(grid, {cell.Left + 16 + small + 3, (cell.Top + cell.Bottom) / 2}));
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
        ASSERT_TRUE(input.WaitUntilHandled());
        EXPECT_EQ(clicks, expected);
    }
    // A click that flips a check box in another cell is one click as well.
    grid->AddCheckBox(4, 6, false, false);
    grid->GetControlLook()->SetCheckAlwaysActive(true);
    input.Click(shown.Screen(4, 6));
    bool state = false;
    ASSERT_TRUE(WaitUntil([&] { return grid->GetCheckBoxState(4, 6, state) && state; }, InputPatience));
    ASSERT_TRUE(input.WaitUntilHandled());
    EXPECT_EQ(clicks, expected + 1);
}

TEST(GridOnScreen, DraggingAlongTheHeadersSelectsWholeColumnsOrRowsAndScrollsAtTheFarEdge)
{
    if (!RealScreenPresent())
        GTEST_SKIP() << "no virtual X screen";
    for (const bool columns : {true, false}) {
        SCOPED_TRACE(columns ? "column headers" : "row headers");
        TShownGrid shown;
        TVedIvuzedOvuv* grid = shown.Grid;
        grid->SetColCount(14);
        grid->GetMouseActions()->ColSelect = true;
        grid->GetMouseActions()->RowSelect = true;
        ASSERT_TRUE(WaitUntilExposed(shown.Form.get(), InputPatience));
        TRealInput input;
        const int firstShown = columns ? grid->GetLeftCol() : grid->GetTopRow();
        const TPoint start = columns ? shown.Screen(2, 0) : shown.Screen(0, 2);
        input.MoveTo(start);
        ASSERT_TRUE(input.WaitUntilHandled());
        input.Press();
        ASSERT_TRUE(input.WaitUntilHandled());
        // Held two pixels inside the far edge, the pointer moves a pixel to and fro: each move is one more
        // column or row.
        const TPoint edge = columns ? ScreenPointOf(grid, {grid->GetWidth() - 2, start.Y - ScreenPointOf(grid, {0, 0}).Y})
                                    : ScreenPointOf(grid, {start.X - ScreenPointOf(grid, {0, 0}).X, grid->GetHeight() - 2});
        for (int step = 0; step < 6; ++step) {
            input.MoveTo({edge.X - (columns ? step % 2 : 0), edge.Y - (columns ? 0 : step % 2)});
            ASSERT_TRUE(input.WaitUntilHandled());
        }
        input.Release();
        ASSERT_TRUE(input.WaitUntilHandled());
        const int nowShown = columns ? grid->GetLeftCol() : grid->GetTopRow();
        EXPECT_GE(nowShown, firstShown + 3) << "the band scrolled under the held pointer";
        const TGridRect sel = grid->GetSelection();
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
    while (grid->GetRow() < 28) {
        const int before = grid->GetRow();
        input.Key(VK_DOWN);
        ASSERT_TRUE(WaitUntil([&] { return grid->GetRow() == before + 1; }, InputPatience)) << grid->GetRow();
    }
    input.Key(VK_DOWN);
    ASSERT_TRUE(WaitUntil([&] { return grid->GetRowCount() == 31; }, InputPatience)) << grid->GetRowCount();
    ASSERT_TRUE(input.WaitUntilHandled());
    EXPECT_EQ(grid->GetRow(), 29);
    EXPECT_EQ(grid->GetCells(1, 29), "");
    EXPECT_EQ(grid->GetCells(1, 30), "1:29");

    // F2 on a markup cell: its control takes the typing, Enter stores it in the markup.
    grid->SetCells(2, 3, "<B>K</B><CONTROL TYPE=\"EDIT\" ID=\"kiln\" VALUE=\"K3\" WIDTH=\"60\">");
    grid->MoveColRow(2, 3, true, true);
    const TRect cell = grid->CellRect(2, 3);
    input.Click(ScreenPointOf(grid, {cell.Right - 6, (cell.Top + cell.Bottom) / 2}));
    ASSERT_TRUE(WaitUntil([&] { return grid->Focused() && grid->GetRow() == 3 && grid->GetCol() == 2; }, InputPatience));
    input.Key(VK_F2);
    ASSERT_TRUE(WaitUntil(
        [&] {
            TWinControl* focused = FindControl(GetFocus());
            return focused && focused != grid && grid->ContainsControl(focused);
        },
        InputPatience))
        << "no control of the cell took the keyboard";
    EXPECT_FALSE(grid->GetEditorMode()) << "no text editor over the markup";
    input.Key(VK_END);
    input.Key('7');
    input.Key(VK_RETURN);
    ASSERT_TRUE(WaitUntil([&] { return grid->GetCells(2, 3).find("K37") != AnsiString::npos; }, InputPatience))
        << grid->GetCells(2, 3);
    EXPECT_EQ(grid->GetCells(2, 3).find("<B>K</B><CONTROL "), 0u) << grid->GetCells(2, 3);
}
