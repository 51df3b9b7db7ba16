// Row nodes: adding, contracting and expanding (nested and of span 0), parents, child rows, and a span
// past the last row.
#include "grid/core/tests/GridTestSupport.h"
#include "grid/exchange/GridFooters.h"
#include "framework/controls/GridLimits.h"
#include "grid/core/GridSizeLimits.h"
#include "framework/testing/TestKit.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

// Checks the row nodes of a grid through the text in column 1: a row's text carries its original
// number, so a hidden, moved or lost row shows up in a plain string compare. The fixture fills ten
// rows for each test; the table-driven and random tests build their own GridFixture per case or
// seed, so no node state carries over. A span counts the node's own row: AddNode(1, 3) covers rows
// 1 to 3, and contracting it hides 2 and 3. ContractNode and ExpandNode take real rows, hidden
// ones counted, while GetNodeState, GetNodeSpan and SetNodeState take rows as displayed;
// RealRowIndex turns a displayed row into a real one.
struct GridNodes : ::testing::Test, GridFixture {
    GridNodes()
    {
        // Each height differs (row 3 is 23), so a height that comes back on the wrong row is
        // noticed.
        for (int row = 0; row < 10; ++row) {
            Grid->SetCellEx(1, row, "r" + std::to_string(row));
            Grid->SetRowHeights(row, 20 + row);
        }
    }
    // Walks only the displayed rows, since GetRowCount drops when rows are hidden. A blank
    // inserted row appears as nothing between two commas, or as a trailing comma when it is last.
    std::string Shown() const
    {
        std::string out;
        for (int row = 0; row < Grid->GetRowCount(); ++row)
            out += (row ? "," : "") + Grid->GetGridCell(1, row);
        return out;
    }
    // Reads the level from the record in column 0, so it also answers for rows inside a node,
    // where GetNodeLevel gives -1. A row without a record counts as level 0.
    int Level(int row) { return Grid->HasCellProperties(0, row) ? Grid->GetCellProperties(0, row)->NodeLevel : 0; }
};

TEST_F(GridNodes, ANodeContractsAndExpandsItsRowsWithTheirRecordsAndHeights)
{
    // The selection starts in column 0, so the check for column 1 further down proves that adding
    // a node moves it out of there.
    Grid->SetCol(0);
    Grid->SetColors(2, 3, clRed);
    Grid->AddNode(1, 3);
    EXPECT_TRUE(Grid->IsNode(1));
    EXPECT_EQ(Grid->GetNodeCount(), 1);
    EXPECT_EQ(Grid->GetNodeSpan(1), 3);
    EXPECT_EQ(Grid->GetNodeLevel(1), 1);
    EXPECT_EQ(Grid->GetNodeLevel(2), -1);
    // The level is written to each row the span covers, rows 1 to 3; row 4 is the first one
    // outside.
    EXPECT_EQ(Level(2), 1);
    EXPECT_EQ(Level(4), 0);
    EXPECT_EQ(Grid->GetCol(), 1);
    Grid->ContractNode(1);
    EXPECT_TRUE(Grid->GetNodeState(1));
    EXPECT_EQ(Shown(), "r0,r1,r4,r5,r6,r7,r8,r9");
    Grid->ExpandNode(1);
    EXPECT_FALSE(Grid->GetNodeState(1));
    EXPECT_EQ(Shown(), "r0,r1,r2,r3,r4,r5,r6,r7,r8,r9");
    // The colour and the height belong to rows that were hidden in between, so both must have been
    // stored and restored with them.
    EXPECT_EQ(Grid->GetColors(2, 3), clRed);
    EXPECT_EQ(Grid->GetRowHeights(3), 23);
    Grid->RemoveNode(1);
    EXPECT_FALSE(Grid->IsNode(1));
    // Removing the node must also clear the level on the rows it covered, not just on its own row.
    EXPECT_EQ(Level(1), 0);
    EXPECT_EQ(Level(3), 0);
    EXPECT_EQ(Grid->GetNodeCount(), 0);
}

TEST_F(GridNodes, SpansReachTheNextNodeOrAreCutToTheLastRow)
{
    // Span 0 means up to the next node: with a node at 5, contracting row 1 hides rows 2 to 4.
    Grid->AddNode(1, 0);
    Grid->AddNode(5, 2);
    Grid->ContractNode(1);
    EXPECT_EQ(Shown(), "r0,r1,r5,r6,r7,r8,r9");
    Grid->ExpandAll();
    Grid->AddNode(8, 10);   // past the last row
    // Rows 8 and 9 are all that is left, so the stored span becomes 2 instead of 10.
    EXPECT_EQ(Grid->GetNodeSpan(8), 2);
    EXPECT_EQ(Level(9), 1);
    Grid->ContractNode(8);
    EXPECT_EQ(Grid->GetRowCount(), 9);
    Grid->ContractAll();   // the node of span 0 contracts up to the next node, and the walk ends
    // Node 1 hides 2 to 4, node 5 hides 6, and node 8 already hides 9.
    EXPECT_EQ(Shown(), "r0,r1,r5,r7,r8");
    Grid->ExpandAll();
    EXPECT_EQ(Shown(), "r0,r1,r2,r3,r4,r5,r6,r7,r8,r9");
}

// Node 1 covers rows 1 to 5 and node 2 covers rows 2 and 3 within it. The parent of a row is the
// innermost node around it; a node inside another gives the outer one, an outermost node gives
// itself, and a row in no node gives -1.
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
    // Node 2 was contracted before its parent, yet expanding the parent shows its rows too, so its
    // state must not stay contracted.
    EXPECT_FALSE(Grid->GetNodeState(2));
}

// An outer node over inner nodes contracted first hides every row of its span, down to the grid's last
// row, and expanding it shows them all with the inner nodes marked expanded.
TEST_F(GridNodes, AnOuterNodeOverContractedInnerNodesHidesItsWholeSpan)
{
    // Rows are hidden from the inside out, so the outer node meets a span with gaps in it. In the
    // third case node 5 has already hidden 6 and 7 when node 2, covering 2 to 7, must hide 3 to 5
    // and leave 8 showing. Counting displayed rows instead of real ones would take r8 and r9 as
    // well.
    struct Case {
        const char* name;
        std::vector<std::pair<int, int>> nodes;   // real row, span; outer first
        std::vector<int> contract;                // real rows, in order
        std::string shown;
    } cases[] = {
        {"three levels to the last row", {{1, 9}, {2, 8}, {3, 7}}, {3, 2, 1}, "r0,r1"},
        {"three levels inside the grid", {{1, 7}, {2, 5}, {3, 3}}, {3, 2, 1}, "r0,r1,r8,r9"},
        {"a sub-node contracted first, then its sibling's parent", {{2, 6}, {3, 2}, {5, 3}}, {5, 2}, "r0,r1,r2,r8,r9"},
        {"inner nodes at both ends of the span", {{1, 8}, {2, 2}, {6, 3}}, {2, 6, 1}, "r0,r1,r9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GridFixture f;
        TCountingGrid* grid = f.Grid;
        for (int row = 0; row < 10; ++row)
            grid->SetCellEx(1, row, "r" + std::to_string(row));
        for (const auto& [row, span] : c.nodes)
            grid->AddNode(row, span);
        for (int row : c.contract)
            grid->ContractNode(row);
        std::string shown;
        for (int row = 0; row < grid->GetRowCount(); ++row)
            shown += (row ? "," : "") + grid->GetGridCell(1, row);
        EXPECT_EQ(shown, c.shown);
        // The last row in the contract list is the outermost node, so expanding this one alone
        // must bring back all ten rows.
        grid->ExpandNode(c.contract.back());
        shown.clear();
        for (int row = 0; row < grid->GetRowCount(); ++row)
            shown += (row ? "," : "") + grid->GetGridCell(1, row);
        EXPECT_EQ(shown, "r0,r1,r2,r3,r4,r5,r6,r7,r8,r9");
        for (int row = 0; row < grid->GetRowCount(); ++row)
            EXPECT_FALSE(grid->GetNodeState(row)) << "row " << row << " shows its rows but stays contracted";
    }
}

// A child row asked for above the first row inserts nothing, and the rows a contracted node hides come back
// in their order.
TEST_F(GridNodes, AChildRowAboveTheFirstRowMovesNoHiddenRow)
{
    // Rows 2 and 3 are hidden while the two calls run. The new row would go at row plus offset,
    // which is -1 in both calls, so neither may insert anything or shift the hidden positions.
    Grid->AddNode(1, 3);
    Grid->ContractNode(1);
    Grid->InsertChildRow(-1, 0);
    Grid->InsertChildRow(0, -1);
    EXPECT_EQ(Grid->GetRowCount() + Grid->NumHiddenRows(), 10);
    Grid->ExpandAll();
    EXPECT_EQ(Shown(), "r0,r1,r2,r3,r4,r5,r6,r7,r8,r9");
    EXPECT_EQ(Grid->GetNodeSpan(1), 3);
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
    // Opening node 4 contracts node 1 again, so only r2 is missing; r5 is back.
    EXPECT_EQ(Shown(), "r0,r1,r3,r4,r5,r6,r7,r8,r9");
}

TEST_F(GridNodes, TheFooterSumFollowsEveryContractionAndExpansion)
{
    // Rows 1..8 hold 1..8 in column 2; row 9 is the footer row summing them (hidden rows left out).
    for (int row = 1; row <= 8; ++row)
        Grid->SetCellEx(2, row, std::to_string(row));
    Grid->GetFloatingFooter()->SetVisible(true);
    Grid->GetFloatingFooter()->SetColumnCalc(2, acSUM);
    // The footer is the last displayed row, so its index is worked out anew on each call: 9 at
    // first, 7 once rows 2 and 3 are hidden.
    auto footer = [&] { return std::string(Grid->GetCellEx(2, Grid->GetRowCount() - 1)); };
    ASSERT_EQ(footer(), "36.00");
    Grid->AddNode(1, 3);
    Grid->AddNode(5, 2);
    Grid->ContractNode(1);   // rows 2 and 3 hidden
    // 36 less the hidden 2 and 3 gives 31; hiding row 6 as well gives 25.
    EXPECT_EQ(footer(), "31.00");
    Grid->ExpandNode(1);
    EXPECT_EQ(footer(), "36.00");
    Grid->ContractAll();     // rows 2, 3 and 6 hidden
    EXPECT_EQ(footer(), "25.00");
    Grid->ExpandAll();
    EXPECT_EQ(footer(), "36.00");
    // Setting the state directly must hide the rows and renew the sum just as ContractNode does.
    Grid->SetNodeState(1, true);
    EXPECT_EQ(footer(), "31.00");
}

// The span type tells which piece of the tree line a row needs: 0 on the node's own row, 2 on a
// row with more of the node below it, 1 on the node's last row. With an indent of 12, the
// positions 0 and 12 are borders and fall outside the glyph area.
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

TEST_F(GridNodes, OnlyARowOfTheGridBecomesASummaryRow)
{
    ASSERT_NE(Grid->AddSummary(2), nullptr);
    EXPECT_TRUE(Grid->IsSummary(2));
    // Outside the grid nothing is marked (and no record is left behind for the sanitizer to find).
    EXPECT_EQ(Grid->AddSummary(Grid->GetRowCount()), nullptr);
    EXPECT_EQ(Grid->AddSummary(-1), nullptr);
}

TEST_F(GridNodes, NormalRowsMoveTheHiddenRowsAfterThem)
{
    // Hidden row 6 must become 7 when a row goes in at 2, and 6 again when row 3, by then the old
    // r2, is removed. If either step left it alone, r6 would return in the wrong place.
    Grid->HideRow(6);
    Grid->InsertNormalRow(2);
    Grid->SetColors(1, 3, clRed);   // a record the removal must free (the sanitizer checks)
    Grid->RemoveNormalRow(3);
    Grid->UnHideRowList();
    EXPECT_EQ(Shown(), "r0,r1,,r3,r4,r5,r6,r7,r8,r9");
}

TEST_F(GridNodes, ChildRowsGrowAndShrinkTheirNodesAndKeepHiddenRowsInPlace)
{
    Grid->AddNode(1, 3);
    Grid->AddNode(4, 3);
    Grid->ContractNode(4);   // rows 5 and 6 hidden
    // The blank row lands at 2 + 1 = 3, inside node 1, whose span grows to 4. Node 4 and its
    // hidden rows 5 and 6 move down by one.
    Grid->InsertChildRow(2, 1);
    EXPECT_EQ(Grid->GetNodeSpan(1), 4);
    EXPECT_EQ(Level(3), 1);
    EXPECT_EQ(Shown(), "r0,r1,r2,,r3,r4,r7,r8,r9");
    Grid->ContractNode(1);
    Grid->RemoveChildRow(2);   // inside the contracted node: the node opens, shrinks, the row goes
    EXPECT_FALSE(Grid->GetNodeState(1));
    EXPECT_EQ(Grid->GetNodeSpan(1), 3);
    EXPECT_EQ(Shown(), "r0,r1,,r3,r4,r7,r8,r9");
    // Node 4 has moved with the insertion and the removal, so its real row is looked up from where
    // r4 is displayed.
    Grid->ExpandNode(Grid->RealRowIndex(4));
    EXPECT_EQ(Shown(), "r0,r1,,r3,r4,r5,r6,r7,r8,r9");
}

}  // namespace

namespace {

// Nodes nested at random: parents first, each child inside its parent's rows.
void AddNested(TVedIvuzedOvuv* grid, std::mt19937& random, int first, int last, int depth)
{
    // Splits first to last into runs of random length. A run of two or more rows becomes a node
    // about two times in three, and its remaining rows are split again, at most four levels deep.
    // A run never passes last, so no child reaches beyond its parent.
    int row = first;
    while (row <= last) {
        const int length = 1 + static_cast<int>(random() % static_cast<unsigned>(last - row + 1));
        if (length >= 2 && depth < 4 && random() % 3 != 0) {
            grid->AddNode(row, length);
            AddNested(grid, random, row + 1, row + length - 1, depth + 1);
        }
        row += length;
    }
}

// Each row holds its own real number, and no step inserts or removes a row. So after any step the
// displayed numbers must rise strictly and equal RealRowIndex, and displayed plus hidden rows must
// stay 30. The seeds are fixed, so a failure repeats with the same seed and step.
TEST(GridNodesModel, ContractingAndExpandingNestedNodesNeverLosesOrReordersARow)
{
    for (unsigned seed : {3u, 4u, 5u, 6u, 7u, 8u}) {
        SCOPED_TRACE(seed);
        std::mt19937 random(seed);
        GridFixture f;
        TCountingGrid* grid = f.Grid;
        const int rows = 30;
        grid->SetRowCount(rows);
        for (int row = 0; row < rows; ++row)
            grid->SetCellEx(1, row, std::to_string(row));
        AddNested(grid, random, 1, rows - 1, 0);
        const int nodes = grid->GetNodeCount();
        for (int step = 0; step < 200 && !::testing::Test::HasFailure(); ++step) {
            // Any row from 1 to 29 may come up, including one without a node or one that is
            // hidden; such calls must keep the order too.
            const int real = 1 + static_cast<int>(random() % (rows - 1));
            switch (random() % 6) {
            case 0: grid->ContractNode(real); break;
            case 1: grid->ExpandNode(real); break;
            case 2:
                // This call takes a displayed row, so the range is the current row count and not
                // the full 30.
                grid->SetNodeState(static_cast<int>(random() % static_cast<unsigned>(grid->GetRowCount())), true);
                break;
            case 3: grid->GetCellNode()->SetExpandOne(random() % 2 == 0); break;
            // The calls for all nodes run on only a quarter of their picks, so contracted and
            // expanded nodes stay mixed over many steps.
            case 4: if (random() % 4 == 0) grid->ContractAll(); break;
            default: if (random() % 4 == 0) grid->ExpandAll(); break;
            }
            ASSERT_EQ(grid->GetRowCount() + grid->NumHiddenRows(), rows) << "step " << step;
            int previous = -1;
            for (int row = 0; row < grid->GetRowCount(); ++row) {
                const int n = std::stoi(grid->GetGridCell(1, row));
                ASSERT_GT(n, previous) << "step " << step;
                ASSERT_EQ(grid->RealRowIndex(row), n) << "step " << step;
                previous = n;
            }
            // A shown node shows its first row when expanded and none of its rows when contracted.
            for (int row = 0; row < grid->GetRowCount(); ++row) {
                const int span = grid->GetNodeSpan(row);
                // A span of 1 or less has no rows of its own to hide, so there is nothing to
                // check.
                if (span <= 1)
                    continue;
                // After the last displayed row the next one counts as 30, just past the end. For a
                // node at real row 3 with span 5, the next displayed row must be 8 or later when
                // contracted and exactly 4 when expanded.
                const int next = row + 1 < grid->GetRowCount() ? grid->RealRowIndex(row + 1) : rows;
                if (grid->GetNodeState(row))
                    ASSERT_GE(next, grid->RealRowIndex(row) + span) << "step " << step << " row " << row;
                else
                    ASSERT_EQ(next, grid->RealRowIndex(row) + 1) << "step " << step << " row " << row;
            }
        }
        // Switched off first, so that opening one node cannot contract another while all are being
        // expanded.
        grid->GetCellNode()->SetExpandOne(false);
        grid->ExpandAll();
        for (int row = 0; row < rows; ++row)
            EXPECT_EQ(grid->GetGridCell(1, row), std::to_string(row));
        EXPECT_EQ(grid->GetNodeCount(), nodes);
    }
}

}  // namespace

// The indent is held between 0 and MaxCellControlSize when it is set. Two nested levels of an
// unlimited INT_MAX would not fit in an int, so the indent of each row is checked as well, and the
// final rendering paints with the largest value accepted.
TEST_F(GridNodes, AnIndentAtTheEndOfTheIntRangeIndentsNoFurtherThanAWindowIsWide)
{
    Grid->AddNode(1, 6);
    Grid->AddNode(2, 3);   // nested: its rows stand two levels deep
    Grid->GetCellNode()->SetNodeIndent(INT_MAX);
    EXPECT_EQ(Grid->GetCellNode()->GetNodeIndent(), MaxCellControlSize);
    Grid->GetCellNode()->SetNodeIndent(INT_MIN);
    EXPECT_EQ(Grid->GetCellNode()->GetNodeIndent(), 0);
    Grid->GetCellNode()->SetNodeIndent(INT_MAX);
    for (int row = 0; row < Grid->GetRowCount(); ++row) {
        EXPECT_GE(Grid->NodeIndent(row), 0) << row;
        EXPECT_LE(Grid->NodeIndent(row), GridMaxExtent) << row;
    }
    RenderToImage(Grid);
}

TEST_F(GridNodes, ContractingANodeClosesAnEditControlOpenOnItsRows)
{
    // A combo list on a row the node hides would otherwise stay over the rows that move up under it.
    Grid->SetOptions(Grid->GetOptions() + goEditing);
    Grid->AddComboString("a");
    // Only cell (2, 3) gets the combo list; row 3 is the last row that node 1 hides.
    Grid->OnGetEditorType = [](TObject*, int col, int row, TEditorType& editor) {
        if (col == 2 && row == 3)
            editor = edComboList;
    };
    Grid->AddNode(1, 3);
    Form->Show();
    ProcessPendingMessages();
    Grid->SetFocus();
    ProcessPendingMessages();
    Grid->MoveColRow(2, 3, true, true);
    SendKeyTo(Grid, VK_F2);
    ASSERT_TRUE(Grid->GetEditorShowing());
    // The pointer is used again after the contraction, so closing the editor has to hide this
    // control without destroying it.
    TWinControl* control = Grid->GetActiveEditControl();
    ASSERT_NE(control, nullptr);
    ASSERT_TRUE(control->GetVisible());
    Grid->ContractNode(1);
    EXPECT_EQ(Shown(), "r0,r1,r4,r5,r6,r7,r8,r9");
    EXPECT_FALSE(Grid->GetEditorShowing());
    EXPECT_FALSE(control->GetVisible());
}

// With node 1 contracted, r6 is displayed at row 4; once it expands, row 4 is r4. Contracting
// works the other way: r6 moves from 6 to 4 and row 6 becomes r8. The edit must therefore be
// stored before any row moves, and the editor must be closed afterwards.
TEST(GridNodesEditing, AnEditOpenWhileRowsComeBackOrGoIsStoredInTheRowItWasOpenedOn)
{
    // The edit on r6 ends before the rows around it move: the text must not land on the row that takes
    // its place.
    struct Case {
        const char* name;
        bool contractedFirst;
        void (*change)(TVedIvuzedOvuv*);
        TEditorType editor;
    } cases[] = {
        {"expand one node, text editor", true, [](TVedIvuzedOvuv* g) { g->ExpandNode(1); }, edNormal},
        {"expand one node, combo", true, [](TVedIvuzedOvuv* g) { g->ExpandNode(1); }, edComboEdit},
        {"expand all, text editor", true, [](TVedIvuzedOvuv* g) { g->ExpandAll(); }, edNormal},
        {"contract all, combo", false, [](TVedIvuzedOvuv* g) { g->ContractAll(); }, edComboEdit},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GridFixture f;
        TVedIvuzedOvuv* grid = f.Grid;
        for (int row = 0; row < 10; ++row)
            grid->SetCellEx(1, row, "r" + std::to_string(row));
        grid->SetOptions(grid->GetOptions() + goEditing);
        grid->AddComboString("a");
        // The lambda keeps a reference to the case, which outlives the grid made inside the loop.
        grid->OnGetEditorType = [&c](TObject*, int, int, TEditorType& editor) { editor = c.editor; };
        grid->AddNode(1, 3);
        if (c.contractedFirst)
            grid->ContractNode(1);
        f.Form->Show();
        ProcessPendingMessages();
        grid->SetFocus();
        ProcessPendingMessages();
        const int shownAt = c.contractedFirst ? 4 : 6;
        ASSERT_EQ(grid->GetGridCell(1, shownAt), "r6");
        grid->MoveColRow(1, shownAt, true, true);
        SendKeyTo(grid, VK_F2);
        ASSERT_TRUE(grid->GetEditorShowing());
        // The plain text editor and the combo are reached through different calls, so each kind
        // gets its text its own way.
        if (c.editor == edNormal)
            grid->GetInplaceEditor()->SetText("typed");
        else
            grid->GetActiveEditControl()->SetText("typed");
        c.change(grid);
        EXPECT_FALSE(grid->GetEditorShowing());
        // The contract case still hides rows 2 and 3, so everything is opened before the full list
        // is compared.
        grid->ExpandAll();
        std::string shown;
        for (int row = 0; row < grid->GetRowCount(); ++row)
            shown += (row ? "," : "") + grid->GetGridCell(1, row);
        EXPECT_EQ(shown, "r0,r1,r2,r3,r4,r5,typed,r7,r8,r9");
    }
}

TEST_F(GridNodes, SpansAtTheEndsOfTheIntRangeCoverNoMoreThanTheRowsThereAre)
{
    // A program may set any span; the walks compare it with the rows left and never add it to a row.
    for (int span : {INT_MAX, INT_MAX - 1, INT_MIN}) {
        SCOPED_TRACE(span);
        GridFixture f;
        TVedIvuzedOvuv* grid = f.Grid;
        for (int row = 0; row < 10; ++row)
            grid->SetCellEx(1, row, "r" + std::to_string(row));
        grid->AddNode(2, 2);
        grid->AddNode(5, 2);
        grid->SetNodeSpan(2, span);
        grid->UpdateNodeSpan(5, span);
        grid->UpdateNodeSpan(5, span);
        // A huge span makes node 5 reach row 9, and it is nearer than node 2, so it is the parent.
        // With INT_MIN neither node covers any row below it, which gives -1.
        EXPECT_EQ(grid->GetParentRow(9), span > 0 ? 5 : -1);
        grid->ContractNode(5);
        grid->ContractNode(2);
        grid->ExpandNode(2);
        grid->ContractAll();
        grid->ExpandAll();
        EXPECT_EQ(grid->GetRowCount(), 10);
        // A value in row 7 gives the group sum something to add while the spans still hold the
        // extreme values.
        grid->SetFloats(2, 7, 1.5);
        grid->GroupSum(2);
        grid->RemoveNode(5);
        grid->RemoveAllNodes();
        EXPECT_EQ(grid->GetNodeCount(), 0);
        EXPECT_EQ(grid->GetGridCell(1, 9), "r9");
    }
}

// The two kinds of row treat a bad position differently. A normal row outside the grid is refused,
// leaving ten rows; a child row past the end is appended, which the trailing comma in the expected
// text shows as a blank eleventh row. 3 + INT_MAX does not fit in an int, so the target has to be
// limited without forming that sum.
TEST(GridNodesRange, RowsAndOffsetsAtTheEndsOfTheIntRangeInsertNoRowOutsideTheGrid)
{
    // The grid has a node over rows 2..4 and a hidden row 7 that must come back in its place.
    struct Case {
        const char* name;
        std::function<void(TVedIvuzedOvuv*)> call;
        std::string shown;
    } cases[] = {
        {"a normal row past the last", [](TVedIvuzedOvuv* g) { g->InsertNormalRow(INT_MAX); },
         "r0,r1,r2,r3,r4,r5,r6,r7,r8,r9"},
        {"a normal row before the first", [](TVedIvuzedOvuv* g) { g->InsertNormalRow(INT_MIN); },
         "r0,r1,r2,r3,r4,r5,r6,r7,r8,r9"},
        {"a child row at the largest offset goes last", [](TVedIvuzedOvuv* g) { g->InsertChildRow(3, INT_MAX); },
         "r0,r1,r2,r3,r4,r5,r6,r7,r8,r9,"},
        {"a child of a row past the last", [](TVedIvuzedOvuv* g) { g->InsertChildRow(INT_MAX, 1); },
         "r0,r1,r2,r3,r4,r5,r6,r7,r8,r9,"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GridFixture f;
        for (int row = 0; row < 10; ++row)
            f.Grid->SetCellEx(1, row, "r" + std::to_string(row));
        f.Grid->AddNode(2, 3);
        f.Grid->HideRow(7);
        c.call(f.Grid);
        // Asking for the parent of a row far past the end must answer -1, even with a node in the
        // grid.
        EXPECT_EQ(f.Grid->GetParentRow(INT_MAX), -1);
        f.Grid->UnHideRowList();
        std::string shown;
        for (int row = 0; row < f.Grid->GetRowCount(); ++row)
            shown += (row ? "," : "") + f.Grid->GetGridCell(1, row);
        EXPECT_EQ(shown, c.shown);
    }
}
