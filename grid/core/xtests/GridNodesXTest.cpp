// Row nodes in a real window: the node glyph under the real pointer contracts and expands its rows, and
// Left and Right on a node row's merged cell do the same from the keyboard.
#include "framework/controls/Forms.h"
#include "framework/testing/RealInput.h"
#include "framework/testing/TestKit.h"
#include "grid/core/Rudiviz.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

constexpr Cardinal NodePatience = 20000;

// Two nodes: rows 1..4 under the first (rows 2 and 3 under a nested node at row 2), rows 5..7 under the
// second; the node rows' cells from column 1 on are merged into one.
struct TShownNodes {
    std::unique_ptr<TForm> Form = std::make_unique<TForm>(nullptr);
    TVedIvuzedOvuv* Grid = nullptr;

    TShownNodes()
    {
        Form->SetBounds(40, 40, 420, 300);
        Grid = new TVedIvuzedOvuv(Form.get());
        Grid->SetParent(Form.get());
        Grid->SetBounds(10, 10, 380, 240);
        Grid->SetColCount(4);
        Grid->SetRowCount(9);
        Grid->SetColWidths(0, 40);
        for (int c = 0; c < 4; ++c)
            for (int r = 0; r < 9; ++r)
                Grid->SetCells(c, r, IntToStr(c) + ":" + IntToStr(r));
        Grid->AddNode(1, 4);
        Grid->AddNode(2, 2);
        Grid->AddNode(5, 3);
        for (int r : {1, 2, 5})
            Grid->MergeCells(1, r, 3, 1);
        Form->Show();
    }
    // The glyph of a node row's level, in the middle of its indent.
    TPoint Glyph(int row) const
    {
        const TRect r = Grid->CellRect(0, row);
        const int indent = Grid->GetCellNode()->GetNodeIndent();
        const int x = (Grid->GetNodeLevel(row) - 1) * indent + indent / 2;
        return ScreenPointOf(Grid, {x, (r.Top + r.Bottom) / 2});
    }
    TPoint Cell(int col, int row) const
    {
        const TRect r = Grid->CellRect(col, row);
        return ScreenPointOf(Grid, {(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2});
    }
    // The texts of column 3 of the rows that show, top to bottom.
    std::vector<AnsiString> Shown() const
    {
        std::vector<AnsiString> texts;
        for (int r = 1; r < Grid->GetRowCount(); ++r)
            texts.push_back(Grid->GetCells(3, r));
        return texts;
    }
};

std::vector<AnsiString> ShownRows(std::initializer_list<int> rows)
{
    std::vector<AnsiString> texts;
    for (int r : rows)
        texts.push_back("3:" + IntToStr(r));
    return texts;
}

}  // namespace

TEST(GridNodesOnScreen, AClickOnTheGlyphContractsAndExpandsItsNodeAndFiresItsEvents)
{
    if (!RealScreenPresent())
        GTEST_SKIP() << "no virtual X screen";
    TShownNodes shown;
    TVedIvuzedOvuv* grid = shown.Grid;
    ASSERT_TRUE(WaitUntilExposed(shown.Form.get(), NodePatience));
    TRealInput input;
    std::vector<AnsiString> events;
    grid->OnContractNode = [&](TObject*, int row, int real) { events.push_back("contract " + IntToStr(row) + "/" + IntToStr(real)); };
    grid->OnExpandNode = [&](TObject*, int row, int real) { events.push_back("expand " + IntToStr(row) + "/" + IntToStr(real)); };

    // The nested node first, then the outer one over it; between clicks on one place the pointer clicks a
    // cell elsewhere, so that no two clicks make a double click.
    input.Click(shown.Glyph(2));
    ASSERT_TRUE(WaitUntil([&] { return grid->GetNodeState(2); }, NodePatience)) << "the nested node stays open";
    EXPECT_EQ(shown.Shown(), ShownRows({1, 2, 4, 5, 6, 7, 8}));
    input.Click(shown.Glyph(1));
    ASSERT_TRUE(WaitUntil([&] { return grid->GetNodeState(1); }, NodePatience)) << "the outer node stays open";
    EXPECT_EQ(shown.Shown(), ShownRows({1, 5, 6, 7, 8}));
    // The second node now shows at display row 2.
    input.Click(shown.Glyph(2));
    ASSERT_TRUE(WaitUntil([&] { return grid->GetNodeState(2); }, NodePatience)) << "the second node stays open";
    EXPECT_EQ(shown.Shown(), ShownRows({1, 5, 8}));
    input.Click(shown.Cell(2, 3));
    ASSERT_TRUE(WaitUntil([&] { return grid->GetRow() == 3; }, NodePatience));
    input.Click(shown.Glyph(1));
    ASSERT_TRUE(WaitUntil([&] { return !grid->GetNodeState(1); }, NodePatience)) << "the outer node stays closed";
    // The nested node comes back expanded with all its rows.
    EXPECT_EQ(shown.Shown(), ShownRows({1, 2, 3, 4, 5, 8}));
    EXPECT_FALSE(grid->GetNodeState(2));
    EXPECT_EQ(events, (std::vector<AnsiString>{"contract 2/2", "contract 1/1", "contract 2/5", "expand 1/1"}));

    // A press in the node column beside the glyphs is ignored: the current cell stays, no node changes.
    std::vector<int> clickedCols;
    grid->OnClickCell = [&](TObject*, int, int col) { clickedCols.push_back(col); };
    const TRect beside = grid->CellRect(0, 4);
    input.Click(ScreenPointOf(grid, {beside.Right - 3, (beside.Top + beside.Bottom) / 2}));
    input.Click(shown.Cell(2, 6));
    ASSERT_TRUE(WaitUntil([&] { return grid->GetRow() == 6; }, NodePatience)) << grid->GetRow();
    EXPECT_EQ(events.size(), 4u);
    EXPECT_EQ(clickedCols, std::vector<int>{2}) << "the press beside the glyphs reached the cell";
    EXPECT_EQ(shown.Shown(), ShownRows({1, 2, 3, 4, 5, 8}));
}

TEST(GridNodesOnScreen, LeftAndRightOnANodeRowContractAndExpandIt)
{
    if (!RealScreenPresent())
        GTEST_SKIP() << "no virtual X screen";
    TShownNodes shown;
    TVedIvuzedOvuv* grid = shown.Grid;
    ASSERT_TRUE(WaitUntilExposed(shown.Form.get(), NodePatience));
    TRealInput input;
    input.Click(shown.Cell(2, 5));
    ASSERT_TRUE(WaitUntil([&] { return grid->GetRow() == 5 && grid->Focused(); }, NodePatience)) << grid->GetRow();
    input.Key(VK_LEFT);
    ASSERT_TRUE(WaitUntil([&] { return grid->GetNodeState(5); }, NodePatience)) << "Left leaves the node open";
    EXPECT_EQ(shown.Shown(), ShownRows({1, 2, 3, 4, 5, 8}));
    EXPECT_EQ(grid->GetRow(), 5);
    input.Key(VK_RIGHT);
    ASSERT_TRUE(WaitUntil([&] { return !grid->GetNodeState(5); }, NodePatience)) << "Right leaves the node closed";
    EXPECT_EQ(shown.Shown(), ShownRows({1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(grid->GetRow(), 5);
}

// Two quick clicks make the toolkit's double click: on a node glyph each is still a click on the glyph,
// in a normal row and in the fixed row whose glyph opens and closes every node.
TEST(GridNodesOnScreen, EachOfTwoQuickClicksOnAGlyphTogglesItsNode)
{
    if (!RealScreenPresent())
        GTEST_SKIP() << "no virtual X screen";
    TShownNodes shown;
    TVedIvuzedOvuv* grid = shown.Grid;
    ASSERT_TRUE(WaitUntilExposed(shown.Form.get(), NodePatience));
    TRealInput input;
    std::vector<AnsiString> events;
    grid->OnContractNode = [&](TObject*, int row, int) { events.push_back("contract " + IntToStr(row)); };
    grid->OnExpandNode = [&](TObject*, int row, int) { events.push_back("expand " + IntToStr(row)); };
    int doubleClicks = 0;
    grid->OnDblClickCell = [&](TObject*, int, int) { ++doubleClicks; };

    // Twice on one glyph: closed, then open again.
    input.Click(shown.Glyph(2));
    input.Click(shown.Glyph(2));
    ASSERT_TRUE(WaitUntil([&] { return events.size() == 2; }, NodePatience)) << events.size();
    EXPECT_EQ(events, (std::vector<AnsiString>{"contract 2", "expand 2"}));
    EXPECT_FALSE(grid->GetNodeState(2));
    EXPECT_EQ(shown.Shown(), ShownRows({1, 2, 3, 4, 5, 6, 7, 8}));

    // Quickly on two glyphs: both nodes close.
    input.Click(shown.Glyph(5));
    input.Click(shown.Glyph(1));
    ASSERT_TRUE(WaitUntil([&] { return events.size() == 4; }, NodePatience)) << events.size();
    EXPECT_EQ(events[2], "contract 5");
    EXPECT_EQ(events[3], "contract 1");
    EXPECT_EQ(shown.Shown(), ShownRows({1, 5, 8}));
    input.Click(shown.Glyph(1));
    input.Click(shown.Cell(2, 3));
    ASSERT_TRUE(WaitUntil([&] { return !grid->GetNodeState(1) && grid->GetRow() == 3; }, NodePatience));

    // The fixed row's glyph: the first click closes every node, the quick second one opens them all.
    grid->GetMouseActions()->NodeAllExpandContract = true;
    grid->AddNode(0, 1);
    grid->Repaint();
    input.Click(shown.Glyph(0));
    ASSERT_TRUE(WaitUntil([&] { return grid->GetNodeState(1); }, NodePatience)) << "the fixed row's glyph closed nothing";
    EXPECT_TRUE(grid->GetNodeState(0));
    EXPECT_EQ(shown.Shown(), ShownRows({1, 5, 8}));
    input.Click(shown.Glyph(0));
    ASSERT_TRUE(WaitUntil([&] { return !grid->GetNodeState(0); }, NodePatience)) << "the second click was lost";
    EXPECT_FALSE(grid->GetNodeState(1));
    EXPECT_EQ(shown.Shown(), ShownRows({1, 2, 3, 4, 5, 6, 7, 8}));
    input.Click(shown.Glyph(0));
    ASSERT_TRUE(WaitUntil([&] { return grid->GetNodeState(0); }, NodePatience)) << "a single click on the fixed glyph was lost";
    EXPECT_EQ(shown.Shown(), ShownRows({1, 5, 8}));
    EXPECT_EQ(doubleClicks, 0);
}

// A right-to-left grid lays its columns out from the left as well: a click on a glyph where it is drawn
// toggles its node.
TEST(GridNodesOnScreen, AGlyphOfARightToLeftGridTogglesWhereItIsDrawn)
{
    if (!RealScreenPresent())
        GTEST_SKIP() << "no virtual X screen";
    TShownNodes shown;
    TVedIvuzedOvuv* grid = shown.Grid;
    grid->SetBiDiMode(bdRightToLeft);
    ASSERT_TRUE(WaitUntilExposed(shown.Form.get(), NodePatience));
    TRealInput input;
    input.Click(shown.Glyph(5));
    ASSERT_TRUE(WaitUntil([&] { return grid->GetNodeState(5); }, NodePatience)) << "the click on the glyph was lost";
    EXPECT_EQ(shown.Shown(), ShownRows({1, 2, 3, 4, 5, 8}));
    input.Click(shown.Cell(2, 3));
    ASSERT_TRUE(WaitUntil([&] { return grid->GetRow() == 3; }, NodePatience));
    input.Click(shown.Glyph(5));
    ASSERT_TRUE(WaitUntil([&] { return !grid->GetNodeState(5); }, NodePatience)) << "the node stays closed";
    EXPECT_EQ(shown.Shown(), ShownRows({1, 2, 3, 4, 5, 6, 7, 8}));
}

// Three nested nodes closed from the inside out with the real pointer: the outer one hides every row of
// its span, and opening it again shows them all with the inner nodes open.
TEST(GridNodesOnScreen, ClosingAnOuterNodeOverClosedInnerNodesHidesItsWholeSpan)
{
    if (!RealScreenPresent())
        GTEST_SKIP() << "no virtual X screen";
    TShownNodes shown;
    TVedIvuzedOvuv* grid = shown.Grid;
    grid->RemoveAllNodes();
    grid->AddNode(1, 6);
    grid->AddNode(2, 4);
    grid->AddNode(3, 2);
    ASSERT_TRUE(WaitUntilExposed(shown.Form.get(), NodePatience));
    TRealInput input;
    input.Click(shown.Glyph(3));
    ASSERT_TRUE(WaitUntil([&] { return grid->GetNodeState(3); }, NodePatience)) << "the innermost node stays open";
    input.Click(shown.Cell(2, 6));
    input.Click(shown.Glyph(2));
    ASSERT_TRUE(WaitUntil([&] { return grid->GetNodeState(2); }, NodePatience)) << "the middle node stays open";
    EXPECT_EQ(shown.Shown(), ShownRows({1, 2, 6, 7, 8}));
    input.Click(shown.Cell(2, 4));
    input.Click(shown.Glyph(1));
    ASSERT_TRUE(WaitUntil([&] { return grid->GetNodeState(1); }, NodePatience)) << "the outer node stays open";
    EXPECT_EQ(shown.Shown(), ShownRows({1, 7, 8}));
    input.Click(shown.Cell(2, 2));
    input.Click(shown.Glyph(1));
    ASSERT_TRUE(WaitUntil([&] { return !grid->GetNodeState(1); }, NodePatience)) << "the outer node stays closed";
    EXPECT_EQ(shown.Shown(), ShownRows({1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_FALSE(grid->GetNodeState(2));
    EXPECT_FALSE(grid->GetNodeState(3));
}
