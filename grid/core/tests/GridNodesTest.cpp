// Row nodes: adding, contracting and expanding (nested and of span 0), parents, child rows, and a span
// past the last row.
#include "grid/core/tests/GridTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct GridNodes : ::testing::Test, GridFixture {
    GridNodes()
    {
        for (int row = 0; row < 10; ++row) {
            Grid->SetCellEx(1, row, "r" + std::to_string(row));
            Grid->SetRowHeights(row, 20 + row);
        }
    }
    std::string Shown() const
    {
        std::string out;
        for (int row = 0; row < Grid->GetRowCount(); ++row)
            out += (row ? "," : "") + Grid->GetGridCell(1, row);
        return out;
    }
    int Level(int row) { return Grid->HasCellProperties(0, row) ? Grid->GetCellProperties(0, row)->NodeLevel : 0; }
};

TEST_F(GridNodes, ANodeContractsAndExpandsItsRowsWithTheirRecordsAndHeights)
{
    Grid->SetCol(0);
    Grid->SetColors(2, 3, clRed);
    Grid->AddNode(1, 3);
    EXPECT_TRUE(Grid->IsNode(1));
    EXPECT_EQ(Grid->GetNodeCount(), 1);
    EXPECT_EQ(Grid->GetNodeSpan(1), 3);
    EXPECT_EQ(Grid->GetNodeLevel(1), 1);
    EXPECT_EQ(Grid->GetNodeLevel(2), -1);
    EXPECT_EQ(Level(2), 1);
    EXPECT_EQ(Level(4), 0);
    EXPECT_EQ(Grid->GetCol(), 1);
    Grid->ContractNode(1);
    EXPECT_TRUE(Grid->GetNodeState(1));
    EXPECT_EQ(Shown(), "r0,r1,r4,r5,r6,r7,r8,r9");
    Grid->ExpandNode(1);
    EXPECT_FALSE(Grid->GetNodeState(1));
    EXPECT_EQ(Shown(), "r0,r1,r2,r3,r4,r5,r6,r7,r8,r9");
    EXPECT_EQ(Grid->GetColors(2, 3), clRed);
    EXPECT_EQ(Grid->GetRowHeights(3), 23);
    Grid->RemoveNode(1);
    EXPECT_FALSE(Grid->IsNode(1));
    EXPECT_EQ(Level(1), 0);
    EXPECT_EQ(Level(3), 0);
    EXPECT_EQ(Grid->GetNodeCount(), 0);
}

TEST_F(GridNodes, SpansReachTheNextNodeOrAreCutToTheLastRow)
{
    Grid->AddNode(1, 0);
    Grid->AddNode(5, 2);
    Grid->ContractNode(1);
    EXPECT_EQ(Shown(), "r0,r1,r5,r6,r7,r8,r9");
    Grid->ExpandAll();
    Grid->AddNode(8, 10);   // past the last row
    EXPECT_EQ(Grid->GetNodeSpan(8), 2);
    EXPECT_EQ(Level(9), 1);
    Grid->ContractNode(8);
    EXPECT_EQ(Grid->GetRowCount(), 9);
    Grid->ContractAll();   // the node of span 0 contracts up to the next node, and the walk ends
    EXPECT_EQ(Shown(), "r0,r1,r5,r7,r8");
    Grid->ExpandAll();
    EXPECT_EQ(Shown(), "r0,r1,r2,r3,r4,r5,r6,r7,r8,r9");
}

TEST_F(GridNodes, NestedNodesKnowTheirParentsAndComeBackExpanded)
{
    Grid->AddNode(1, 5);
    Grid->AddNode(2, 2);
    EXPECT_EQ(Grid->GetParentRow(3), 2);
    EXPECT_EQ(Grid->GetParentRow(2), 1);
    EXPECT_EQ(Grid->GetParentRow(1), 1);
    EXPECT_EQ(Grid->GetParentRow(7), -1);
    Grid->ContractNode(2);
    Grid->ContractNode(1);
    EXPECT_EQ(Shown(), "r0,r1,r6,r7,r8,r9");
    Grid->ExpandNode(1);
    EXPECT_EQ(Shown(), "r0,r1,r2,r3,r4,r5,r6,r7,r8,r9");
    EXPECT_FALSE(Grid->GetNodeState(2));
}

TEST_F(GridNodes, ExpandOneKeepsASingleNodeOpen)
{
    Grid->AddNode(1, 2);
    Grid->AddNode(4, 2);
    Grid->ContractAll();
    Grid->GetCellNode()->SetExpandOne(true);
    Grid->ExpandNode(1);
    Grid->ExpandNode(4);
    EXPECT_TRUE(Grid->GetNodeState(1));
    EXPECT_EQ(Shown(), "r0,r1,r3,r4,r5,r6,r7,r8,r9");
}

TEST_F(GridNodes, TheGlyphAreaExcludesItsBordersAndTreeLinesFollowTheLevels)
{
    Grid->AddNode(1, 2);
    EXPECT_EQ(Grid->GetNodeSpanType(1), 0);
    EXPECT_EQ(Grid->GetNodeSpanType(2), 1);   // the row after it is outside the node
    Grid->AddNode(4, 3);
    EXPECT_EQ(Grid->GetNodeSpanType(5), 2);
    Grid->GetCellNode()->SetNodeIndent(12);
    EXPECT_FALSE(Grid->InNodeRect(1, 0));
    EXPECT_TRUE(Grid->InNodeRect(1, 6));
    EXPECT_FALSE(Grid->InNodeRect(1, 12));
}

TEST_F(GridNodes, ChildRowsGrowAndShrinkTheirNodesAndKeepHiddenRowsInPlace)
{
    Grid->AddNode(1, 3);
    Grid->AddNode(4, 3);
    Grid->ContractNode(4);   // rows 5 and 6 hidden
    Grid->InsertChildRow(2, 1);
    EXPECT_EQ(Grid->GetNodeSpan(1), 4);
    EXPECT_EQ(Level(3), 1);
    EXPECT_EQ(Shown(), "r0,r1,r2,,r3,r4,r7,r8,r9");
    Grid->ContractNode(1);
    Grid->RemoveChildRow(2);   // inside the contracted node: the node opens, shrinks, the row goes
    EXPECT_FALSE(Grid->GetNodeState(1));
    EXPECT_EQ(Grid->GetNodeSpan(1), 3);
    EXPECT_EQ(Shown(), "r0,r1,,r3,r4,r7,r8,r9");
    Grid->ExpandNode(Grid->RealRowIndex(4));
    EXPECT_EQ(Shown(), "r0,r1,,r3,r4,r5,r6,r7,r8,r9");
}

}  // namespace
