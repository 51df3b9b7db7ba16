// Fills, numbering, dates and the column and row aggregates with the cells they leave out.
#include "grid/core/tests/GridTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct GridFills : ::testing::Test, GridFixture {};

TEST_F(GridFills, AggregatesLeaveOutWhatIsNoNumberOrNoBaseCell)
{
    Grid->SetCellEx(1, 1, "2");
    Grid->SetCellEx(1, 2, "1.2.3");   // no number (plain words read 0, as Floats reads them)
    Grid->SetCellEx(1, 3, "4");
    EXPECT_EQ(Grid->ColumnAvg(1, 1, 3), 2);   // 6 over three rows
    EXPECT_EQ(Grid->ColumnMin(1, 2, 3), 4);   // a leading text does not stop the minimum
    EXPECT_EQ(Grid->ColumnMax(1, 1, 3), 4);
    EXPECT_EQ(Grid->ColumnMin(1, 2, 2), 0);   // no number at all
    Grid->SetCellEx(2, 1, "1");
    Grid->SetCellEx(3, 1, "2");
    Grid->SetCellEx(4, 1, "3");
    EXPECT_EQ(Grid->RowAvg(1, 2, 4), 2);
    EXPECT_EQ(Grid->RowAvg(1, 4, 2), 0);
    EXPECT_EQ(Grid->RowMin(1, 1, 4), 1);
    EXPECT_EQ(Grid->RowMax(1, 1, 4), 3);
    Grid->SetCellEx(3, 4, "5");
    Grid->SetCellEx(3, 3, "1");
    Grid->MergeCells(3, 4, 1, 2);
    EXPECT_EQ(Grid->ColumnSum(3, 3, 5), 6);   // row 5 belongs to the block of row 4
}

TEST_F(GridFills, ARangePastTheShownRowsCountsHiddenRows)
{
    Grid->SetRowCount(6);
    for (int row = 1; row <= 5; ++row)
        Grid->SetInts(1, row, row);
    Grid->HideRow(3);
    EXPECT_EQ(Grid->ColumnSum(1, 1, 4), 12);
    EXPECT_EQ(Grid->ColumnSum(1, 1, 6), 15);
}

TEST_F(GridFills, NumberingAndFills)
{
    Grid->SetRowCount(5);
    struct Case {
        int start;
        bool reverse;
        const char* column;
    } cases[] = {{0, false, "1,2,3,4"}, {10, false, "11,12,13,14"}, {0, true, "4,3,2,1"}};
    for (const Case& c : cases) {
        Grid->SetAutoNumberStart(c.start);
        Grid->SetAutoNumberReverse(c.reverse);
        Grid->AutoNumberCol(1);
        std::string column;
        for (int row = 1; row < 5; ++row)
            column += (row > 1 ? "," : "") + Grid->GetCellEx(1, row);
        EXPECT_EQ(column, c.column);
    }
    Grid->LinearFill(false);
    EXPECT_EQ(Grid->GetCellEx(1, 1), "1:1");
    EXPECT_EQ(Grid->GetCellEx(0, 0), "");
    Grid->TextFill(true, "t");
    EXPECT_EQ(Grid->GetCellEx(0, 0), "t");
    Grid->RandomFill(false, 3);
    for (int row = 1; row < 5; ++row)
        EXPECT_LT(Grid->GetInts(2, row), 3);
}

TEST_F(GridFills, AZeroDateEmptiesTheCellUnlessZeroDatesShow)
{
    Grid->SetShowZeroDate(false);
    Grid->SetCellEx(1, 1, "x");
    Grid->SetDates(1, 1, 0);
    EXPECT_EQ(Grid->GetCellEx(1, 1), "");
    Grid->SetDates(1, 1, 45000);
    EXPECT_EQ(Grid->GetDates(1, 1), 45000);
}

}  // namespace
