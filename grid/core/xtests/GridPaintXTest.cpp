// What the screen shows of the string grid in a real window: the background beyond the cells up to the
// client's edges inside the border, the sizing line of a fixed column dragged with the real pointer, and
// the pointer's shape over the borders that size.
#include "framework/controls/Forms.h"
#include "framework/testing/RealInput.h"
#include "framework/testing/TestKit.h"
#include "grid/core/Rudiviz.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

constexpr Cardinal PaintPatience = 20000;

// A plain white grid with the default border on a form, its cells leaving room right of and below them.
struct TPlainShownGrid {
    std::unique_ptr<TForm> Form = std::make_unique<TForm>(nullptr);
    TVedIvuzedOvuv* Grid = nullptr;

    TPlainShownGrid()
    {
        Form->SetBounds(40, 40, 420, 300);
        Grid = new TVedIvuzedOvuv(Form.get());
        Grid->SetParent(Form.get());
        Grid->SetBounds(10, 10, 380, 240);
        Grid->SetColCount(4);
        Grid->SetRowCount(6);
        Grid->SetDefaultColWidth(60);
        Grid->SetDefaultRowHeight(24);
        Grid->SetLook(glStandard);
        Grid->SetColor(clWhite);
        Grid->SetShowSelection(false);
        Form->Show();
    }
    // The colour the screen shows at a client point of the grid.
    TColor At(TBitmap* screen, int x, int y) const
    {
        const TPoint origin = Form->ScreenToClient(Grid->ClientToScreen(TPoint{0, 0}));
        return PixelOf(screen, origin.X + x, origin.Y + y);
    }
};

}  // namespace

TEST(GridOnScreen, BackgroundBeyondTheCellsReachesTheClientEdgesAndLeavesTheLastGridLines)
{
    if (!RealScreenPresent())
        GTEST_SKIP() << "no virtual X screen";
    TPlainShownGrid shown;
    TVedIvuzedOvuv* grid = shown.Grid;
    grid->GetBackGround()->SetDisplay(bdGradientVert);
    grid->GetBackGround()->SetCells(bcFixed);
    grid->GetBackGround()->SetColor(clRed);
    grid->GetBackGround()->SetColorTo(clRed);
    ASSERT_TRUE(WaitUntilExposed(shown.Form.get(), PaintPatience));
    const std::unique_ptr<TBitmap> screen = GrabFromScreen(shown.Form.get(), PaintPatience);
    const TRect last = grid->CellRect(3, 5);
    const int clientW = grid->GetClientWidth(), clientH = grid->GetClientHeight();
    const int midY = (last.Top + last.Bottom) / 2, midX = (last.Left + last.Right) / 2;
    for (int x = last.Right - 3; x < clientW; ++x) {
        SCOPED_TRACE(x);
        EXPECT_EQ(shown.At(screen.get(), x, midY) == clRed, x > last.Right);
    }
    for (int y = last.Bottom - 3; y < clientH; ++y) {
        SCOPED_TRACE(y);
        EXPECT_EQ(shown.At(screen.get(), midX, y) == clRed, y > last.Bottom);
    }
}

TEST(GridOnScreen, DraggingAFixedColumnsBorderShowsTheSizingLineAndMovingOnTakesItAway)
{
    if (!RealScreenPresent())
        GTEST_SKIP() << "no virtual X screen";
    TPlainShownGrid shown;
    TVedIvuzedOvuv* grid = shown.Grid;
    grid->GetMouseActions()->SizeFixedCol = true;
    ASSERT_TRUE(WaitUntilExposed(shown.Form.get(), PaintPatience));
    const std::unique_ptr<TBitmap> plain = GrabFromScreen(shown.Form.get(), PaintPatience);
    const int clientH = grid->GetClientHeight();
    // How many pixels of the grid's client column x differ from the plain picture.
    const auto changedIn = [&](TBitmap* screen, int x) {
        int changed = 0;
        for (int y = 0; y < clientH; ++y)
            changed += shown.At(screen, x, y) != shown.At(plain.get(), x, y);
        return changed;
    };

    // The fixed column's right edge, on a normal row: the press starts sizing it.
    const int border = grid->GetColWidths(0);
    const int row = (grid->CellRect(1, 2).Top + grid->CellRect(1, 2).Bottom) / 2;
    TRealInput input;
    input.MoveTo(ScreenPointOf(grid, {border, row}));
    ASSERT_TRUE(input.WaitUntilHandled());
    input.Press();
    input.MoveBy(40, 0);
    ASSERT_TRUE(input.WaitUntilHandled());
    const int first = grid->ScreenToClient(input.PointerPosition()).X;
    std::unique_ptr<TBitmap> screen = GrabFromScreen(shown.Form.get(), PaintPatience);
    EXPECT_GT(changedIn(screen.get(), first), clientH / 4) << "no sizing line at " << first;

    // Moving on draws the line at the new place and takes the old one away.
    input.MoveBy(40, 0);
    ASSERT_TRUE(input.WaitUntilHandled());
    const int second = grid->ScreenToClient(input.PointerPosition()).X;
    ASSERT_NE(second, first);
    screen = GrabFromScreen(shown.Form.get(), PaintPatience);
    EXPECT_GT(changedIn(screen.get(), second), clientH / 4) << "no sizing line at " << second;
    EXPECT_EQ(changedIn(screen.get(), first), 0) << "the old line is still there";
    input.Release();
    ASSERT_TRUE(input.WaitUntilHandled());
    EXPECT_TRUE(WaitUntil([&] { return grid->GetColWidths(0) == second; }, PaintPatience)) << grid->GetColWidths(0);
}

TEST(GridOnScreen, ThePointerShowsASplitOverEveryBorderThatSizesAndTheArrowElsewhere)
{
    if (!RealScreenPresent())
        GTEST_SKIP() << "no virtual X screen";
    TPlainShownGrid shown;
    TVedIvuzedOvuv* grid = shown.Grid;
    grid->SetOptions(grid->GetOptions() + goColSizing + goRowSizing);
    grid->GetMouseActions()->SizeFixedCol = true;
    grid->GetMouseActions()->SizeFixedRow = true;
    ASSERT_TRUE(WaitUntilExposed(shown.Form.get(), PaintPatience));
    TRealInput input;
    const TRect cell = grid->CellRect(2, 3), header = grid->CellRect(2, 0), rowHeader = grid->CellRect(0, 3);
    const int midX = (cell.Left + cell.Right) / 2, midY = (cell.Top + cell.Bottom) / 2;
    enum TShape { Plain, Across, Along };   // the arrow; a split for a column's width; for a row's height
    const struct {
        const char* place;
        TPoint at;
        TShape shape;
    } cases[] = {
        {"a normal cell", {midX, midY}, Plain},
        {"a column border in the header", {header.Right - 1, (header.Top + header.Bottom) / 2}, Across},
        {"a row border in the fixed column", {(rowHeader.Left + rowHeader.Right) / 2, rowHeader.Bottom - 1}, Along},
        {"the fixed column's border on a normal row", {grid->GetColWidths(0), midY}, Across},
        {"the fixed row's border in a normal column", {midX, grid->GetRowHeights(0)}, Along},
        {"a normal cell again", {midX + 3, midY + 2}, Plain},
    };
    std::vector<DWORD> shapes[3];
    for (const auto& c : cases) {
        SCOPED_TRACE(c.place);
        input.MoveTo(ScreenPointOf(grid, c.at));
        ASSERT_TRUE(input.WaitUntilHandled());
        // The shape this kind of place showed before, and none that another kind showed.
        std::vector<DWORD> shown;
        const bool right = WaitUntil([&] {
            shown = input.PointerImage().Argb;
            for (int other = 0; other < 3; ++other)
                if (other != c.shape && shown == shapes[other])
                    return false;
            return shapes[c.shape].empty() || shown == shapes[c.shape];
        }, 3000);
        EXPECT_TRUE(right);
        if (shapes[c.shape].empty())
            shapes[c.shape] = shown;
    }
}

// While the update lock is held the grid paints nothing: the screen must go on showing its last picture,
// not the form behind it, whatever repaints the window asks for meanwhile.
TEST(GridOnScreen, WhileTheUpdateLockIsHeldTheScreenKeepsTheGridsLastPicture)
{
    if (!RealScreenPresent())
        GTEST_SKIP() << "no virtual X screen";
    TPlainShownGrid shown;
    TVedIvuzedOvuv* grid = shown.Grid;
    for (int row = 1; row < 6; ++row)
        grid->SetCells(1, row, "Kiln " + IntToStr(row));
    ASSERT_TRUE(WaitUntilExposed(shown.Form.get(), PaintPatience));
    const std::unique_ptr<TBitmap> before = GrabFromScreen(shown.Form.get(), PaintPatience);
    const int clientW = grid->GetClientWidth(), clientH = grid->GetClientHeight();
    const auto differing = [&](TBitmap* screen) {
        int count = 0;
        for (int y = 0; y < clientH; ++y)
            for (int x = 0; x < clientW; ++x)
                count += shown.At(screen, x, y) != shown.At(before.get(), x, y);
        return count;
    };

    grid->BeginUpdate();
    grid->BeginUpdate();
    grid->EndUpdate();
    grid->SetCells(1, 1, "Changed while locked");
    grid->Invalidate();
    grid->Update();
    shown.Form->Invalidate();
    std::unique_ptr<TBitmap> screen = GrabFromScreen(shown.Form.get(), PaintPatience);
    EXPECT_EQ(differing(screen.get()), 0) << "the locked grid's window did not keep its picture";

    grid->EndUpdate();
    EXPECT_TRUE(WaitUntil([&] { return differing(GrabFromScreen(shown.Form.get(), PaintPatience).get()) > 0; },
                          PaintPatience))
        << "the change made while locked does not show once the lock ends";
}

TEST(GridOnScreen, AGraphicBeforeOrAfterTheTextStandsBesideItsInk)
{
    if (!RealScreenPresent())
        GTEST_SKIP() << "no virtual X screen";
    TPlainShownGrid shown;
    TVedIvuzedOvuv* grid = shown.Grid;
    grid->SetColWidths(1, 160);
    TBitmap square;
    square.SetWidth(12);
    square.SetHeight(12);
    square.GetCanvas()->GetBrush()->SetColor(clBlue);
    square.GetCanvas()->FillRect(TRect(0, 0, 12, 12));
    // Centred plain text with the graphic before it; encoded text with the graphic after it.
    grid->AddBitmap(1, 1, &square, false, haBeforeText, vaCenter);
    grid->SetCellEx(1, 1, "MMMM");
    grid->SetAlignments(1, 1, taCenter);
    grid->SetFontColors(1, 1, clRed);
    grid->AddBitmap(1, 2, &square, false, haAfterText, vaCenter);
    grid->SetCellEx(1, 2, "|\\004D004D004D004D");
    grid->SetFontColors(1, 2, clRed);
    ASSERT_TRUE(WaitUntilExposed(shown.Form.get(), PaintPatience));
    const std::unique_ptr<TBitmap> screen = GrabFromScreen(shown.Form.get(), PaintPatience);
    // The first and last screen columns of the cell that show the colour.
    auto span = [&](int row, TColor colour) {
        const TRect cell = grid->CellRect(1, row);
        int first = -1, last = -1;
        for (int x = cell.Left; x < cell.Right; ++x)
            for (int y = cell.Top; y < cell.Bottom; ++y)
                if (shown.At(screen.get(), x, y) == colour) {
                    if (first < 0)
                        first = x;
                    last = x;
                    break;
                }
        return std::pair{first, last};
    };
    const auto [graphicFrom, graphicTo] = span(1, clBlue);
    const auto [textFrom, textTo] = span(1, clRed);
    ASSERT_GE(graphicFrom, 0);
    ASSERT_GE(textFrom, 0);
    EXPECT_LT(graphicTo, textFrom);
    const auto [afterFrom, afterTo] = span(2, clBlue);
    const auto [encodedFrom, encodedTo] = span(2, clRed);
    ASSERT_GE(afterFrom, 0);
    ASSERT_GE(encodedFrom, 0);
    EXPECT_GT(afterFrom, encodedTo);
}
