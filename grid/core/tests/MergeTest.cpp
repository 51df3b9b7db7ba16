// Merged blocks: their records and queries, their geometry when scrolled, keys and wheel that land on base
// cells, and painting: a block drawn once per pass, clipped below the fixed band, the grid's own lines, the
// active row and the footer row.
#include "framework/system/TestClock.h"
#include "framework/testing/TestKit.h"
#include "grid/core/tests/BaseGridTestSupport.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

struct Merge : ::testing::Test, BaseGridFixture {};

TEST_F(Merge, ABlockIsRecordedInEveryCellAndAnsweredByTheQueries)
{
    Grid->MergeCells(1, 1, 3, 2);
    const TCellProperties* base = Grid->GetCellProperties(1, 1);
    EXPECT_TRUE(base->IsBaseCell);
    EXPECT_EQ(base->CellSpanX, 2);
    EXPECT_EQ(base->CellSpanY, 1);
    const TCellProperties* corner = Grid->GetCellProperties(3, 2);
    EXPECT_FALSE(corner->IsBaseCell);
    EXPECT_EQ(corner->CellSpanX, 2);
    EXPECT_EQ(corner->CellSpanY, 1);
    EXPECT_EQ(Grid->GetCellProperties(2, 1)->CellSpanX, 1);
    EXPECT_EQ(Grid->GetCellProperties(2, 1)->CellSpanY, 0);
    EXPECT_EQ(Grid->BaseCell(3, 2), (TPoint{1, 1}));
    EXPECT_EQ(Grid->CellSpan(3, 2), (TPoint{2, 1}));
    EXPECT_EQ(Grid->CellExt(2, 1), (TPoint{1, 1}));
    EXPECT_EQ(Grid->CellExt(1, 1), (TPoint{2, 1}));
    EXPECT_EQ(Grid->FullCell(2, 2), (TGridRect{1, 1, 3, 2}));
    for (int c = 1; c <= 3; ++c)
        for (int r = 1; r <= 2; ++r)
            EXPECT_TRUE(Grid->IsMergedCell(c, r)) << c << "," << r;
    EXPECT_FALSE(Grid->IsMergedCell(4, 1));
    EXPECT_TRUE(Grid->IsXMergedCell(2, 2));
    EXPECT_TRUE(Grid->IsYMergedCell(3, 1));
    int bc = 0, br = 0;
    EXPECT_FALSE(Grid->IsBaseCellEx(3, 2, bc, br));
    EXPECT_EQ(bc, 1);
    EXPECT_EQ(br, 1);
}

TEST_F(Merge, OneCellBlocksSplitsOfPlainCellsAndSpanComparisons)
{
    Grid->MergeCells(4, 4, 1, 1);
    EXPECT_EQ(Grid->GetCellProperties(4, 4)->CellSpanX, 0);
    EXPECT_FALSE(Grid->IsMergedCell(4, 4));
    EXPECT_EQ(Grid->CellSpan(4, 4), (TPoint{0, 0}));
    EXPECT_EQ(Grid->CellRect(4, 4), Grid->GetCellRect(4, 4));

    Grid->SplitCells(4, 5);
    ASSERT_TRUE(Grid->HasCellProperties(4, 5));
    EXPECT_EQ(Grid->GetCellProperties(4, 5)->CellSpanY, -1);

    EXPECT_FALSE(Grid->RowSpanIdentical(1, 2));
    EXPECT_FALSE(Grid->ColSpanIdentical(2, 3));
    EXPECT_EQ(Grid->MinRowSpan(4), 10);
    EXPECT_EQ(Grid->MaxRowSpan(4), 0);
    Grid->MergeCells(1, 1, 1, 3);
    EXPECT_TRUE(Grid->RowSpanIdentical(1, 3));
    EXPECT_FALSE(Grid->RowSpanIdentical(3, 4));
    EXPECT_EQ(Grid->MinRowSpan(2), 2);
    EXPECT_EQ(Grid->MaxRowSpan(2), 2);
}

TEST_F(Merge, ABlockEndsAtTheGridsLastColumnAndRowWhateverItsCounts)
{
    constexpr int most = std::numeric_limits<int>::max();
    // Counts reaching past the int range: the block runs to the last column (4) and row (9).
    Grid->MergeCells(3, 1, most, 2);
    EXPECT_EQ(Grid->FullCell(4, 2), (TGridRect{3, 1, 4, 2}));
    Grid->MergeCells(1, 6, 1, most - 3);
    EXPECT_EQ(Grid->FullCell(1, 9), (TGridRect{1, 6, 1, 9}));
    EXPECT_EQ(Grid->GetCellEx(1, 9), "r6");
    // A block starting outside the grid is none; nothing is recorded past it.
    Grid->MergeCells(most, 2, 2, 2);
    Grid->MergeCells(2, most, 2, most);
    Grid->MergeCells(-1, 3, 3, 1);
    EXPECT_FALSE(Grid->IsMergedCell(0, 3));
    EXPECT_FALSE(Grid->IsMergedCell(1, 3));
    EXPECT_EQ(Grid->GetColCount(), 5);
    EXPECT_EQ(Grid->GetRowCount(), 10);
}

TEST_F(Merge, ABlockScrolledUnderTheFixedColumnKeepsItsWholeRectangle)
{
    Grid->MergeCells(1, 1, 2, 2);
    Grid->SetLeftCol(2);
    ASSERT_EQ(Grid->GetLeftCol(), 2);
    EXPECT_EQ(Grid->CellRect(2, 2), (TRect{0, 20, 128, 60}));
    Grid->SetLeftCol(3);
    ASSERT_EQ(Grid->GetLeftCol(), 3);
    EXPECT_EQ(Grid->CellRect(1, 1), (TRect{-64, 20, 64, 60}));
    EXPECT_EQ(Grid->CellSize(2, 1), (TPoint{128, 40}));
    EXPECT_EQ(Grid->GetCellRect(1, 1), (TRect{-64, 20, 0, 40}));
    EXPECT_EQ(Grid->FixedColsWidth(), 64);
    EXPECT_EQ(Grid->FixedRowsHeight(), 20);
}

TEST_F(Merge, RightAndDownLeaveABlockAndEveryStepEndsOnABaseCell)
{
    Grid->MergeCells(1, 1, 3, 1);
    Grid->SetFocus();
    Grid->MoveColRow(1, 1, true, true);
    SendKeyTo(Grid, VK_RIGHT);
    EXPECT_EQ(Grid->GetCol(), 4);
    SendKeyTo(Grid, VK_LEFT);
    EXPECT_EQ(Grid->GetCol(), 1);   // into the block: its base

    Grid->MergeCells(2, 3, 1, 2);
    Grid->MoveColRow(2, 3, true, true);
    SendKeyTo(Grid, VK_DOWN);
    EXPECT_EQ(Grid->GetRow(), 5);
    SendKeyTo(Grid, VK_UP);
    EXPECT_EQ(Grid->GetRow(), 3);
    SendMouseWheel(Grid, 100, 60, 120);   // up from row 3 into nothing merged
    EXPECT_EQ(Grid->GetRow(), 2);
    SendMouseWheel(Grid, 100, 60, -120);   // down into the block: its base
    EXPECT_EQ(Grid->GetRow(), 3);
    EXPECT_TRUE(Grid->IsSelected(2, 4));   // the block holds the current cell
    EXPECT_FALSE(Grid->IsSelected(2, 5));
}

TEST_F(Merge, AScrolledBlockIsDrawnOncePerPassClippedBelowTheFixedBand)
{
    Grid->MergeCells(1, 1, 2, 2);
    Grid->SetCellEx(1, 1, "block");
    Grid->SetLeftCol(2);
    Grid->Drawn.clear();
    RenderToImage(Grid);
    const auto first = Grid->DrawnAt(1, 1);
    ASSERT_EQ(first.size(), 1u);
    // The block's rectangle less the lines, reaching under the fixed column; the clip starts after it.
    EXPECT_EQ(first[0].Rect, (TRect{1, 21, 127, 59}));
    EXPECT_EQ(first[0].Clip.Left, 64);
    EXPECT_EQ(first[0].Clip.Top, 20);
    EXPECT_TRUE(Grid->DrawnAt(2, 1).empty());
    EXPECT_TRUE(Grid->DrawnAt(2, 2).empty());
    // A cell drawn after it has the whole canvas again.
    const auto after = Grid->DrawnAt(3, 1);
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(after[0].Clip.Left, 0);

    const int pass = Grid->GetPaintPass();
    Grid->Drawn.clear();
    RenderToImage(Grid);
    EXPECT_EQ(Grid->GetPaintPass(), pass + 1);
    EXPECT_EQ(Grid->DrawnAt(1, 1).size(), 1u);

    // With its base cell in view the block is still drawn once.
    Grid->SetLeftCol(1);
    Grid->Drawn.clear();
    RenderToImage(Grid);
    EXPECT_EQ(Grid->DrawnAt(1, 1).size(), 1u);
}

TEST_F(Merge, FixedCellsHaveGreyLinesTheActiveRowItsColourAndTheFooterRowNothing)
{
    BaseGridFixture tall(400, 260);   // every row in view
    TTestBaseGrid* grid = tall.Grid;
    grid->SetActiveRowShow(true);
    grid->SetGridLineColor(clRed);
    grid->MoveColRow(2, 3, true, true);
    grid->SetLastRowIsFooter(true);
    grid->Drawn.clear();
    auto image = RenderToImage(grid);
    // Fixed column 0, row 5 (100..119): its right line at x 63 is grey, width 1.
    EXPECT_EQ(PixelOf(image.get(), 63, 110), static_cast<TColor>(0x808080));
    EXPECT_EQ(PixelOf(image.get(), 62, 110), ColorToRGB(clBtnFace));
    // Normal cells: red line at the right edge of column 1 (64 + 63 = 127).
    EXPECT_EQ(PixelOf(image.get(), 127, 110), static_cast<TColor>(0x0000FF));
    // The current row: other cells in the active row colour, the current cell in its own.
    EXPECT_EQ(PixelOf(image.get(), 200 + 10, 65), ColorToRGB(clInfoBk));
    EXPECT_EQ(PixelOf(image.get(), 128 + 10, 65), ColorToRGB(clWindow));
    EXPECT_EQ(PixelOf(image.get(), 200 + 10, 85), ColorToRGB(clWindow));
    // The last row (9, at 180..199) is blank and its text is not drawn.
    grid->SetCellEx(1, 9, "total");
    grid->Drawn.clear();
    image = RenderToImage(grid);
    EXPECT_TRUE(grid->DrawnAt(1, 9).empty());
    EXPECT_FALSE(grid->DrawnAt(1, 8).empty());
    EXPECT_EQ(PixelOf(image.get(), 70, 190), ColorToRGB(clWindow));
}

}  // namespace
