// Grouping: headers, summaries and group aggregates, ungrouping back to the original grid, and the
// columns grouping must leave alone.
#include "grid/core/tests/GridTestSupport.h"

#include <gtest/gtest.h>

#include <climits>
#include <random>
#include <string>
#include <vector>

namespace {

// Column 0 stays empty as the node column and row 0 carries the titles, so the data is three rows
// with the keys a, a, b. Each test gets its own grid and can group it freely.
struct GridGrouping : ::testing::Test, GridFixture {
    GridGrouping()
    {
        Grid->SetColCount(4);
        Grid->SetRowCount(4);
        // With the sort off, the expected rows follow from the order of entry alone; one test
        // below turns it on again.
        Grid->GetSortSettings()->AutoSortForGrouping = false;
        const char* cells[4][4] = {{"", "name", "key", "n"}, {"", "x1", "a", "10"}, {"", "x2", "a", "20"},
                                   {"", "x3", "b", "5"}};
        for (int row = 0; row < 4; ++row)
            for (int col = 0; col < 4; ++col)
                Grid->SetCellEx(col, row, cells[row][col]);
        // An unusual width on the key column lets a test see that ungrouping brings back the width
        // as well as the texts.
        Grid->SetColWidths(2, 33);
    }
    // Joins the cells of each row from column 1 on. The column count is read afresh, so a grouped
    // grid gives one field fewer: "name|key|n" becomes "name|n".
    std::vector<std::string> Rows() const
    {
        std::vector<std::string> rows;
        for (int row = 0; row < Grid->GetRowCount(); ++row) {
            std::string line;
            for (int col = 1; col < Grid->GetColCount(); ++col)
                line += (col > 1 ? "|" : "") + Grid->GetGridCell(col, row);
            rows.push_back(line);
        }
        return rows;
    }
};

TEST_F(GridGrouping, HeadersNodeTheirGroupsAndTheGroupColumnLeaves)
{
    const std::vector<std::string> original = Rows();
    Grid->Group(2);
    EXPECT_EQ(Grid->GetGroupColumn(), 2);
    EXPECT_EQ(Grid->GetColCount(), 3);
    // The four rows gain one header for each group, six in all, and the group's value stands in
    // column 1 of its header.
    EXPECT_EQ(Rows(), (std::vector<std::string>{"name|n", "a|", "x1|10", "x2|20", "b|", "x3|5"}));
    EXPECT_TRUE(Grid->IsNode(1));
    // A span counts the header itself: 1 + 2 rows for a, and 1 + 1 for b, whose header is row 4.
    EXPECT_EQ(Grid->GetNodeSpan(1), 3);
    EXPECT_EQ(Grid->GetNodeSpan(4), 2);
    EXPECT_EQ(Grid->GetRow(), 1);
    // Column 3 became column 2 when the key column left, so the numbers are addressed by their new
    // index. Without summary rows the results go into the headers.
    Grid->GroupSum(2);
    EXPECT_EQ(Grid->GetGridCell(2, 1), "30.00");
    EXPECT_EQ(Grid->GetGridCell(2, 4), "5.00");
    // Rows 1 to 5 now hold 30, 10, 20, 5 and 5. Adding the headers too would give 70 instead of 10
    // + 20 + 5.
    EXPECT_EQ(Grid->ColumnSum(2, 1, 5), 35);   // header rows are left out
    Grid->UnGroup();
    EXPECT_EQ(Grid->GetGroupColumn(), -1);
    // The sums written into the headers must go with them and leave no trace in the data rows.
    EXPECT_EQ(Rows(), original);
    EXPECT_EQ(Grid->GetColWidths(2), 33);
    EXPECT_EQ(Grid->GetNodeCount(), 0);
}

TEST_F(GridGrouping, SummaryRowsFollowEveryGroupAndTakeTheAggregates)
{
    // Must be set before Group, which puts in the extra rows: 4 rows + 2 headers + 2 summaries
    // make 8, with the summaries at rows 4 and 7.
    Grid->GetGrouping()->Summary = true;
    Grid->Group(2);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"name|n", "a|", "x1|10", "x2|20", "|", "b|", "x3|5", "|"}));
    EXPECT_TRUE(Grid->IsSummary(4));
    EXPECT_TRUE(Grid->IsSummary(7));
    // Member pointers run the same two checks for each aggregate. The grid is not grouped anew in
    // between, so every result has to replace the one before it, as when 15.00 takes the place of
    // 30.00.
    struct Case {
        void (TVedIvuzedOvuv::*calc)(int);
        const char* first;
        const char* second;
    } cases[] = {{&TVedIvuzedOvuv::GroupSum, "30.00", "5.00"},
                 {&TVedIvuzedOvuv::GroupAvg, "15.00", "5.00"},
                 {&TVedIvuzedOvuv::GroupCount, "2.00", "1.00"},
                 {&TVedIvuzedOvuv::GroupMin, "10.00", "5.00"},
                 {&TVedIvuzedOvuv::GroupMax, "20.00", "5.00"}};
    for (const Case& c : cases) {
        (Grid->*c.calc)(2);
        EXPECT_EQ(Grid->GetGridCell(2, 4), c.first);
        EXPECT_EQ(Grid->GetGridCell(2, 7), c.second);
    }
    Grid->UnGroup();
    EXPECT_EQ(Rows(), (std::vector<std::string>{"name|key|n", "x1|a|10", "x2|a|20", "x3|b|5"}));
}

TEST_F(GridGrouping, GroupingByTheFirstColumnAndASingleGroupGiveTheGridBack)
{
    Grid->GetGrouping()->MergeHeader = true;
    Grid->GetGrouping()->HeaderColor = clYellow;
    // The first and the last data column. Their values all differ, so each makes three groups of
    // one row.
    for (int col : {1, 3}) {
        SCOPED_TRACE(col);
        const std::vector<std::string> original = Rows();
        Grid->Group(col);
        EXPECT_EQ(Grid->GetColCount(), 3);
        Grid->UnGroup();
        EXPECT_EQ(Rows(), original);
    }
    // Now all three keys are a: one header over three rows spans 4, and with the title row the
    // grid has 5 rows.
    Grid->SetCellEx(2, 3, "a");
    Grid->Group(2);
    EXPECT_EQ(Grid->GetNodeSpan(1), 4);
    EXPECT_EQ(Grid->GetRowCount(), 5);
}

// The grid's own sort runs first: rows of equal group values are ordered by the columns to their right
// (here the numbers 5 before 10).
TEST_F(GridGrouping, TheSortBeforeGroupingOrdersEqualValuesByTheColumnsToTheirRight)
{
    Grid->GetSortSettings()->AutoSortForGrouping = true;
    Grid->SetCellEx(2, 1, "b");
    Grid->Group(2);
    // The keys are b, a, b, so x2 comes first. In group b the 5 stands before the 10, which a
    // comparison as text would turn round.
    EXPECT_EQ(Rows(), (std::vector<std::string>{"name|n", "a|", "x2|20", "b|", "x3|5", "x1|10"}));
}

TEST_F(GridGrouping, TheNodeColumnAndEmptyGridsAreNotGrouped)
{
    // Without fixed columns, column 0 can't be refused merely for being fixed.
    Grid->SetFixedCols(0);
    Grid->Group(0);
    Grid->SetGroupColumn(0);
    EXPECT_EQ(Grid->GetGroupColumn(), -1);
    EXPECT_EQ(Grid->GetColCount(), 4);
    Grid->SetFixedFooters(3);   // no normal row left
    Grid->SetGroupColumn(2);
    EXPECT_EQ(Grid->GetGroupColumn(), -1);
}

TEST_F(GridGrouping, HiddenRowsComeBackBeforeGrouping)
{
    Grid->HideRow(2);
    Grid->Group(2);
    EXPECT_EQ(Grid->NumHiddenRows(), 0);
    // Header, x1 and x2. Had x2 stayed hidden, the span would count one row less.
    EXPECT_EQ(Grid->GetNodeSpan(1), 3);
}

}  // namespace

namespace {

TEST(GridSubGrouping, SubGroupsNestInTheGroupsAndComeApartAgain)
{
    GridFixture f;
    TCountingGrid* grid = f.Grid;
    grid->SetColCount(5);
    grid->SetRowCount(5);
    grid->GetSortSettings()->AutoSortForGrouping = false;
    // The table has no entry for grid column 0, hence the col - 1 when the cells are filled.
    const char* cells[5][4] = {{"name", "key", "sub", "n"}, {"x1", "a", "p", "1"}, {"x2", "a", "p", "2"},
                               {"x3", "a", "q", "3"}, {"x4", "b", "q", "4"}};
    for (int row = 0; row < 5; ++row)
        for (int col = 1; col < 5; ++col)
            grid->SetCellEx(col, row, cells[row][col - 1]);
    auto rows = [&] {
        std::vector<std::string> out;
        for (int row = 0; row < grid->GetRowCount(); ++row) {
            std::string line;
            for (int col = 1; col < grid->GetColCount(); ++col)
                line += (col > 1 ? "|" : "") + grid->GetGridCell(col, row);
            out.push_back(line);
        }
        return out;
    };
    const std::vector<std::string> original = rows();
    grid->Group(2);
    // Kept to compare with after the sub-groups are taken apart, which must lead back to exactly
    // this state.
    const std::vector<std::string> grouped = rows();
    // Column 2 is now the sub column. Unlike Group, SubGroup keeps the column: its cells are
    // emptied and the value goes one column further right in the sub-header, as in "||p". Five
    // rows, two headers and three sub-headers make 10.
    grid->SubGroup(2);
    EXPECT_EQ(rows(), (std::vector<std::string>{"name|sub|n", "a||", "||p", "x1||1", "x2||2", "||q", "x3||3", "b||",
                                                "||q", "x4||4"}));
    // The span of a takes in its sub-headers: 1 + 2 sub-headers + 3 rows = 6. Sub-group p has 1 +
    // 2 = 3, and b has its header, one sub-header and one row.
    EXPECT_EQ(grid->GetNodeSpan(1), 6);
    EXPECT_EQ(grid->GetNodeSpan(2), 3);
    EXPECT_EQ(grid->GetNodeSpan(7), 3);
    EXPECT_EQ(grid->GetParentRow(3), 2);
    EXPECT_EQ(grid->GetParentRow(2), 1);
    EXPECT_EQ(grid->GetGroupColumn(), 2);
    // Closing p hides x1 and x2, so 10 rows become 8.
    grid->ContractNode(2);
    EXPECT_EQ(grid->GetRowCount(), 8);
    // The group over its closed sub-group hides all its rows, and opens with the sub-group open.
    grid->ContractNode(1);
    EXPECT_EQ(grid->GetRowCount(), 5);
    grid->ExpandNode(1);
    EXPECT_EQ(grid->GetRowCount(), 10);
    EXPECT_FALSE(grid->GetNodeState(2));
    // Closed again on purpose, so that taking the sub-groups apart has hidden rows to bring back.
    grid->ContractNode(2);
    grid->SubUnGroup(2);
    EXPECT_EQ(rows(), grouped);
    EXPECT_EQ(grid->GetNodeSpan(1), 4);
    grid->UnGroup();
    EXPECT_EQ(rows(), original);

    // Ungrouping a grid that is sub-grouped takes the sub-groups apart first: every value comes back.
    grid->Group(2);
    grid->SubGroup(2);
    grid->UnGroup();
    EXPECT_EQ(rows(), original);
    EXPECT_EQ(grid->GetNodeCount(), 0);
}

}  // namespace

namespace {

TEST(GridGroupingRoundTrip, RandomTablesComeBackAfterGroupingAndUngrouping)
{
    // A fixed seed gives the same tables in every run, so a failing round can be repeated.
    std::mt19937 random(77);
    for (int round = 0; round < 30; ++round) {
        SCOPED_TRACE(round);
        GridFixture f;
        TCountingGrid* grid = f.Grid;
        const int rows = 2 + static_cast<int>(random() % 12);
        grid->SetColCount(5);
        grid->SetRowCount(rows);
        grid->GetSortSettings()->AutoSortForGrouping = false;
        grid->GetGrouping()->Summary = random() % 2 == 0;
        grid->GetGrouping()->MergeHeader = random() % 2 == 0;
        // With three letters, values repeat within a column, both side by side and apart. The
        // title row is random too.
        for (int row = 0; row < rows; ++row)
            for (int col = 1; col < 5; ++col)
                grid->SetCellEx(col, row, std::string(1, static_cast<char>('a' + random() % 3)));
        // Column 0 is included here, so anything grouping leaves in the node column shows up as a
        // difference.
        auto table = [&] {
            std::vector<std::string> out;
            for (int row = 0; row < grid->GetRowCount(); ++row) {
                std::string line;
                for (int col = 0; col < grid->GetColCount(); ++col)
                    line += grid->GetGridCell(col, row) + "|";
                out.push_back(line);
            }
            return out;
        };
        const std::vector<std::string> original = table();
        const int col = 1 + static_cast<int>(random() % 4);
        grid->Group(col);
        // Grouping leaves columns 0 to 3. A sub column of 1 or 2 still has one to its right for
        // the sub-header's value.
        const int sub = 1 + static_cast<int>(random() % 2);
        const bool subGrouped = random() % 2 == 0;
        if (subGrouped)
            grid->SubGroup(sub);
        // Nothing is expanded again before the ungrouping, which must therefore restore the closed
        // rows itself.
        if (random() % 2 == 0)
            grid->ContractAll();
        if (subGrouped)
            grid->SubUnGroup(sub);
        grid->UnGroup();
        EXPECT_EQ(table(), original) << "column " << col;
        EXPECT_EQ(grid->GetNodeCount(), 0);
    }
}

}  // namespace

TEST(GridGroupingLimits, AggregatesOfColumnsOutsideTheGridOrOfUnknownKindsWriteNothing)
{
    GridFixture f;
    TCountingGrid* grid = f.Grid;
    grid->SetColCount(4);
    grid->SetRowCount(5);
    grid->GetSortSettings()->AutoSortForGrouping = false;
    for (int r = 1; r < 5; ++r) {
        grid->SetCellEx(2, r, r < 3 ? "a" : "b");
        grid->SetCellEx(3, r, "1");
    }
    grid->GetGrouping()->Summary = true;
    grid->Group(2);
    // Header a, two rows, summary, header b, two rows, summary; the value column is column 2 now.
    ASSERT_EQ(grid->GetRowCount(), 9);
    // A marker in the first summary row, where an aggregate for column 2 would overwrite it; the
    // second summary, row 8, stays empty for the same purpose.
    grid->SetCellEx(2, 4, "kept");
    for (int col : {INT_MAX, INT_MIN, -1, 4})
        grid->GroupSum(col);
    for (int calcType : {INT_MIN, 0, 6, INT_MAX})
        grid->GroupCalc(2, calcType);
    EXPECT_EQ(grid->GetColCount(), 3);
    EXPECT_EQ(grid->GetGridCell(2, 4), "kept");
    EXPECT_EQ(grid->GetGridCell(2, 8), "");
    // A valid call shows that the cells could be written all along: group b has two rows.
    grid->GroupCount(2);
    EXPECT_EQ(grid->GetGridCell(2, 8), "2.00");

    // Columns at the ends of the int range group, sub-group and take apart nothing.
    for (int col : {INT_MAX, INT_MIN}) {
        grid->SubGroup(col);
        grid->SubUnGroup(col);
        // A column that doesn't exist must not undo the grouping in place either: column 2 remains
        // the group column.
        grid->SetGroupColumn(col);
        EXPECT_EQ(grid->GetRowCount(), 9);
        EXPECT_EQ(grid->GetGroupColumn(), 2);
    }
}
