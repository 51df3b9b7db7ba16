// The grid base driven by messages: keys, clicks, drag selection with scrolling on the test clock, sizing
// and moving columns and rows, the wheel, the in-place editor, and what Paint hands DrawCell. Also the
// axis geometry and the cell store on their own.
#include "framework/controls/Clipbrd.h"
#include "framework/controls/Forms.h"
#include "framework/controls/GridLimits.h"
#include "framework/controls/Grids.h"
#include "framework/controls/qt/StdBackends.h"
#include "framework/system/TestClock.h"
#include "framework/testing/TestKit.h"

#include <gtest/gtest.h>

#include <climits>

#include <algorithm>
#include <functional>
#include <memory>
#include <numeric>
#include <random>
#include <string>
#include <vector>

namespace {

// Widths 64, heights 24, line 1: column c starts at 65·c, row r at 25·r (before scrolling).
class TRecordingGrid : public TStringGrid {
public:
    using TStringGrid::TStringGrid;
    struct TCall {
        int Col, Row;
        TRect Rect;
        TGridDrawState State;
    };
    std::vector<TCall> Calls;
    std::vector<TCall> Find(int col, int row) const
    {
        std::vector<TCall> found;
        for (const TCall& c : Calls)
            if (c.Col == col && c.Row == row)
                found.push_back(c);
        return found;
    }
    using TCustomGrid::FInplaceEdit;
    using TStringGrid::ColumnMoved;
    using TStringGrid::RowMoved;

protected:
    void DrawCell(int ACol, int ARow, const TRect& ARect, TGridDrawState AState) override
    {
        Calls.push_back({ACol, ARow, ARect, AState});
        TStringGrid::DrawCell(ACol, ARow, ARect, AState);
    }
};

struct GridTest : ::testing::Test {
    std::unique_ptr<TForm> Form = std::make_unique<TForm>(nullptr);
    TRecordingGrid* Grid = nullptr;

    GridTest()
    {
        Form->SetBounds(0, 0, 500, 400);
        Grid = new TRecordingGrid(Form.get());
        Grid->SetParent(Form.get());
        Grid->SetScrollBars(ssNone);
        Grid->SetBorderStyle(bsNone);
        Grid->SetBounds(0, 0, 65 * 5, 25 * 6);   // 5 columns and 6 rows show whole
        Grid->SetColCount(20);
        Grid->SetRowCount(30);
        for (int c = 0; c < 20; ++c)
            for (int r = 0; r < 30; ++r)
                Grid->SetCells(c, r, IntToStr(c) + ":" + IntToStr(r));
        Form->Show();
        Grid->SetFocus();
    }
    void Key(Word key, TShiftState shift = {}) { SendKeyTo(Grid, key, shift); }
    TGridCoord Current() const { return {Grid->GetCol(), Grid->GetRow()}; }
    static TPoint Centre(const TRect& r) { return {(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2}; }
};

TEST(GridAxis, PositionsHitsAndScrollRangeFollowExtentsFixedBandAndFirst)
{
    TGridAxis axis;
    axis.SetDefaultExtent(10);
    axis.SetCount(8);
    axis.SetFixed(1);
    axis.SetFirst(3);
    axis.SetExtent(4, 20);
    // Fixed 0 at 0; 3 follows the fixed band at 11; 4 at 22; 5 at 43. Scrolled-out 2 lies before the band.
    EXPECT_EQ(axis.Start(0), 0);
    EXPECT_EQ(axis.Start(3), 11);
    EXPECT_EQ(axis.Start(5), 43);
    EXPECT_EQ(axis.Start(2), 0);
    EXPECT_EQ(axis.Start(1), -11);
    struct Case { int pos; int index; } hits[] = {{0, 0}, {10, 0}, {11, 3}, {21, 3}, {22, 4}, {42, 4}, {43, 5}, {49, -1}};
    for (const Case& c : hits) {
        SCOPED_TRACE(c.pos);
        EXPECT_EQ(axis.IndexAt(c.pos, 49), c.index);
    }
    EXPECT_EQ(axis.FullyVisibleCount(49), 2);   // 3 and 4 whole, 5 cut
    EXPECT_EQ(axis.LastVisible(49), 5);
    // Entries 5..7 take 33 pixels after the fixed band's 11: the last first entry that fills 49 is 5.
    EXPECT_EQ(axis.MaxFirst(49), 5);
    axis.SetCount(1);
    EXPECT_EQ(axis.GetFixed(), 0);   // a count reaching the fixed count lowers it
}

TEST(GridCellStore, KeepsColumnsBeyondTheCountDropsRowsAndReadsOutsideAsEmpty)
{
    TGridCellStore store;
    TObject object;
    store.SetText(7, 2, "far");
    store.SetObject(1, 3, &object);
    EXPECT_EQ(store.GetText(7, 2), "far");
    EXPECT_EQ(store.GetText(50, 50), "");
    EXPECT_EQ(store.GetObject(1, 3), &object);
    EXPECT_EQ(store.GetText(1, 3), "");   // an object may sit on an empty cell
    store.TruncateRows(3);
    EXPECT_EQ(store.GetObject(1, 3), nullptr);
    EXPECT_EQ(store.GetText(7, 2), "far");
    store.SetText(0, 0, "a");
    store.SetText(0, 1, "b");
    store.SetText(0, 2, "c");
    store.MoveRow(0, 2);
    EXPECT_EQ(store.GetText(0, 0), "b");
    EXPECT_EQ(store.GetText(0, 2), "a");
    store.CopyRow(0, 5, 8);
    EXPECT_EQ(store.GetText(0, 5), "b");
    EXPECT_EQ(store.GetText(7, 1), "far");   // every column's row moves
    store.MoveColumn(7, 0);
    EXPECT_EQ(store.GetText(0, 1), "far");
    EXPECT_EQ(store.GetText(1, 0), "b");
}

TEST(GridCellStore, SwapRowsExchangesTextsAndObjectsInEveryColumnAlsoWhereOnlyOneRowWasStored)
{
    TGridCellStore store;
    TObject object;
    store.SetText(0, 1, "a");
    store.SetObject(0, 1, &object);
    store.SetText(0, 4, "b");
    store.SetText(3, 1, "only row 1");  // column 3 never stored row 4
    store.SetText(5, 9, "elsewhere");
    store.SwapRows(1, 4);
    EXPECT_EQ(store.GetText(0, 1), "b");
    EXPECT_EQ(store.GetText(0, 4), "a");
    EXPECT_EQ(store.GetObject(0, 4), &object);
    EXPECT_EQ(store.GetObject(0, 1), nullptr);
    EXPECT_EQ(store.GetText(3, 4), "only row 1");
    EXPECT_EQ(store.GetText(3, 1), "");
    EXPECT_EQ(store.GetText(5, 9), "elsewhere");
    store.SwapRows(4, 4);
    store.SwapRows(-1, 4);
    EXPECT_EQ(store.GetText(0, 4), "a");
}

TEST(GridCellStore, PermuteRowsLeavesWhatExchangingThePairsWouldInEveryColumn)
{
    // Several cycles and a fixed point; a column stored only up to the middle of the range, one stored
    // only before it, and one that ends past it.
    const std::vector<int> order{3, 0, 1, 2, 4, 6, 5};
    auto fill = [](TGridCellStore& store, TObject* object) {
        for (int row = 0; row < 9; ++row)
            store.SetText(0, row, "r" + std::to_string(row));
        store.SetObject(0, 5, object);
        store.SetText(1, 4, "short");
        store.SetText(2, 1, "before");
        store.SetText(3, 12, "past");
    };
    TObject object;
    TGridCellStore permuted;
    TGridCellStore swapped;
    fill(permuted, &object);
    fill(swapped, &object);
    permuted.PermuteRows(2, order);
    std::vector<int> at{0, 1, 2, 3, 4, 5, 6};  // at[place]: the offset of the row now there
    for (size_t k = 0; k < order.size(); ++k) {
        const size_t from = static_cast<size_t>(std::find(at.begin(), at.end(), order[k]) - at.begin());
        swapped.SwapRows(2 + static_cast<int>(k), 2 + static_cast<int>(from));
        std::swap(at[k], at[from]);
    }
    for (int col = 0; col < 4; ++col)
        for (int row = 0; row < 13; ++row) {
            EXPECT_EQ(permuted.GetText(col, row), swapped.GetText(col, row)) << col << " " << row;
            EXPECT_EQ(permuted.GetObject(col, row), swapped.GetObject(col, row)) << col << " " << row;
        }
    EXPECT_EQ(permuted.GetText(0, 2), "r5");
    EXPECT_EQ(permuted.GetObject(0, 2), &object);
}

TEST(GridCellStore, PermuteRowsOfSmallAndLargeRangesPutsEachRowWhereTheOrderSays)
{
    // A small range walks the order's cycles, a large one gathers the items first: both move every
    // text and object to its place and leave the rows outside the range alone.
    for (const int count : {1000, 40000}) {
        SCOPED_TRACE(count);
        std::vector<int> order(static_cast<size_t>(count));
        std::iota(order.begin(), order.end(), 0);
        std::shuffle(order.begin(), order.end(), std::mt19937(static_cast<unsigned>(count)));
        TObject objects[3];
        TGridCellStore store;
        auto text = [](int row) { return "a text longer than a short string " + std::to_string(row); };
        for (int row = 0; row < count + 2; ++row) {
            store.SetText(0, row, text(row));
            if (row % 5 == 0)
                store.SetObject(1, row, &objects[row % 3]);
        }
        store.PermuteRows(1, order);
        EXPECT_EQ(store.GetText(0, 0), text(0));
        EXPECT_EQ(store.GetText(0, count + 1), text(count + 1));
        for (int k = 0; k < count; ++k) {
            const int from = 1 + order[static_cast<size_t>(k)];
            ASSERT_EQ(store.GetText(0, 1 + k), text(from)) << k;
            ASSERT_EQ(store.GetObject(1, 1 + k), from % 5 == 0 ? &objects[from % 3] : nullptr)
                << k;
        }
    }
}

TEST(GridCellStore, PermuteRowsRefusesAnOrderThatIsNoPermutationAndLeavesEveryCell)
{
    // Both ways of moving the rows (a small range walks cycles, a large one gathers): a wrong order
    // must change no cell and grow no column.
    for (const int count : {1000, 40000}) {
        const struct {
            const char* Name;
            std::function<void(std::vector<int>&)> Change;
        } wrongs[] = {
            {"one past the range", [count](std::vector<int>& o) { o[7] = count; }},
            {"negative", [](std::vector<int>& o) { o[0] = -1; }},
            {"far out", [](std::vector<int>& o) { o.back() = INT_MAX; }},
            {"a row named twice", [](std::vector<int>& o) { o[3] = o[4]; }},
        };
        for (const auto& [name, change] : wrongs) {
            SCOPED_TRACE(std::to_string(count) + " " + name);
            std::vector<int> order(static_cast<size_t>(count));
            std::iota(order.rbegin(), order.rend(), 0);
            change(order);
            TObject object;
            TGridCellStore store;
            for (int row = 0; row < count; row += 3)
                store.SetText(0, row, "a text longer than a short string " + std::to_string(row));
            store.SetObject(1, 4, &object);
            store.SetText(2, 1, "short");
            const size_t stored = store.CellSlots();
            store.PermuteRows(1, order);
            EXPECT_EQ(store.CellSlots(), stored);
            for (int row = 0; row < count + 1; ++row)
                ASSERT_EQ(store.GetText(0, row),
                          row % 3 == 0 ? "a text longer than a short string " + std::to_string(row) : "")
                    << row;
            EXPECT_EQ(store.GetObject(1, 4), &object);
            EXPECT_EQ(store.GetText(2, 1), "short");
        }
    }
}

TEST_F(GridTest, ArrowsPagesHomeEndMoveTheCurrentCellAndScrollItIntoView)
{
    struct Step { Word key; TShiftState shift; TGridCoord current; int top; } steps[] = {
        {VK_RIGHT, {}, {2, 1}, 1},
        {VK_DOWN, {}, {2, 2}, 1},
        {VK_LEFT, {}, {1, 2}, 1},
        {VK_LEFT, {}, {1, 2}, 1},        // the fixed column is never current
        {VK_UP, {}, {1, 1}, 1},
        {VK_UP, {}, {1, 1}, 1},
        {VK_NEXT, {}, {1, 6}, 6},        // 5 rows show whole: a page moves both
        {VK_NEXT, {}, {1, 11}, 11},
        {VK_PRIOR, {}, {1, 6}, 6},
        {VK_END, {}, {19, 6}, 6},
        {VK_HOME, {}, {1, 6}, 6},
        {VK_END, {ssCtrl}, {1, 29}, 25},
        {VK_HOME, {ssCtrl}, {1, 1}, 1},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.key);
        Key(s.key, s.shift);
        EXPECT_EQ(Current(), s.current);
        EXPECT_EQ(Grid->GetTopRow(), s.top);
    }
    Key(VK_END);
    EXPECT_EQ(Grid->GetLeftCol(), 16);   // columns 16..19 fill the view after the fixed one
}

TEST_F(GridTest, TabMovesOnlyWithGoTabsAndWrapsToTheNextRow)
{
    Grid->SetCol(19);
    Key(VK_TAB);
    EXPECT_EQ(Current(), (TGridCoord{19, 1}));
    Grid->SetOptions(Grid->GetOptions() + goTabs);
    Key(VK_TAB);
    EXPECT_EQ(Current(), (TGridCoord{1, 2}));
    Key(VK_TAB, {ssShift});
    EXPECT_EQ(Current(), (TGridCoord{19, 1}));
}

TEST_F(GridTest, ShiftExtendsTheSelectionFromTheAnchorOnlyWithRangeSelect)
{
    Grid->SetCol(2);
    Grid->SetRow(2);
    Key(VK_RIGHT, {ssShift});
    Key(VK_DOWN, {ssShift});
    Key(VK_DOWN, {ssShift});
    EXPECT_EQ(Grid->GetSelection(), (TGridRect{2, 2, 3, 4}));
    Key(VK_LEFT, {ssShift});
    Key(VK_LEFT, {ssShift});
    EXPECT_EQ(Grid->GetSelection(), (TGridRect{1, 2, 2, 4}));
    Key(VK_RIGHT);
    EXPECT_EQ(Grid->GetSelection(), (TGridRect{2, 4, 2, 4}));
    Grid->SetOptions(Grid->GetOptions() - goRangeSelect);
    Key(VK_DOWN, {ssShift});
    EXPECT_EQ(Grid->GetSelection(), (TGridRect{2, 5, 2, 5}));
    Grid->SetOptions(Grid->GetOptions() + goRowSelect);
    EXPECT_EQ(Grid->GetSelection(), (TGridRect{1, 5, 19, 5}));
}

TEST_F(GridTest, ClicksSelectThroughSelectCellAndShiftClickExtends)
{
    std::vector<TGridCoord> asked;
    Grid->OnSelectCell = [&](TObject*, int c, int r, bool& can) {
        asked.push_back({c, r});
        can = !(c == 4 && r == 4);
    };
    SendClick(Grid, 3 * 65 + 10, 2 * 25 + 10);
    EXPECT_EQ(Current(), (TGridCoord{3, 2}));
    SendClick(Grid, 4 * 65 + 10, 4 * 25 + 10);   // refused
    EXPECT_EQ(Current(), (TGridCoord{3, 2}));
    SendClick(Grid, 2 * 65 + 10, 3 * 25 + 10, mbLeft, {ssShift});
    EXPECT_EQ(Grid->GetSelection(), (TGridRect{2, 2, 3, 3}));
    SendClick(Grid, 10, 10);   // the fixed corner selects nothing
    EXPECT_EQ(Current(), (TGridCoord{2, 3}));
    EXPECT_EQ(asked.size(), 3u);
}

TEST_F(GridTest, DragSelectionScrollsOnTheTimerWhileTheMouseIsBelowTheCells)
{
    TTestClock clock;
    SendMouseDown(Grid, 65 + 10, 25 + 10);
    SendMouseMove(Grid, 2 * 65 + 10, 3 * 25 + 10);
    EXPECT_EQ(Grid->GetSelection(), (TGridRect{1, 1, 2, 3}));
    EXPECT_EQ(Grid->GetGridState(), gsSelecting);
    SendMouseMove(Grid, 2 * 65 + 10, Grid->GetClientHeight() + 20);
    const int rowBefore = Grid->GetRow();
    AdvanceClock(TCustomGrid::ScrollTimerMs * 3);
    EXPECT_EQ(Grid->GetTopRow(), 4);
    EXPECT_EQ(Grid->GetRow(), 8);   // the last whole row after scrolling 3 rows
    EXPECT_GT(Grid->GetRow(), rowBefore);
    SendMouseUp(Grid, 2 * 65 + 10, Grid->GetClientHeight() + 20);
    EXPECT_EQ(Grid->GetGridState(), gsNormal);
    AdvanceClock(TCustomGrid::ScrollTimerMs * 3);
    EXPECT_EQ(Grid->GetTopRow(), 4);   // the timer stops with the release
    EXPECT_EQ(Grid->GetSelection(), (TGridRect{1, 1, 2, 8}));
}

TEST_F(GridTest, ColumnAndRowBordersInTheFixedBandsSizeWithTheMouse)
{
    Grid->SetOptions(Grid->GetOptions() + goColSizing + goRowSizing);
    // Column 1's border lies at 65 + 64 = 129 in the fixed row.
    SendMouseDown(Grid, 130, 10);
    EXPECT_EQ(Grid->GetGridState(), gsColSizing);
    SendMouseMove(Grid, 160, 10);
    SendMouseUp(Grid, 160, 10);
    EXPECT_EQ(Grid->GetColWidths(1), 94);
    EXPECT_EQ(Grid->GetGridState(), gsNormal);
    // Released left of the column's start: zero wide, not negative.
    SendMouseDown(Grid, 2 * 65 + 94 + 1, 10);
    SendMouseUp(Grid, 20, 10);
    EXPECT_EQ(Grid->GetColWidths(2), 0);
    // Row 2's border at 50 + 24 = 74 in the fixed column.
    SendMouseDown(Grid, 10, 75);
    EXPECT_EQ(Grid->GetGridState(), gsRowSizing);
    SendMouseUp(Grid, 10, 90);
    EXPECT_EQ(Grid->GetRowHeights(2), 39);
    // Without the options a press there selects nothing and sizes nothing.
    Grid->SetOptions(Grid->GetOptions() - goColSizing);
    SendMouseDown(Grid, 130, 10);
    EXPECT_EQ(Grid->GetGridState(), gsNormal);
    SendMouseUp(Grid, 150, 10);
}

TEST_F(GridTest, ColumnsAndRowsMoveWithTheirCellsAndExtents)
{
    Grid->SetOptions(Grid->GetOptions() + goColMoving + goRowMoving);
    Grid->SetColWidths(1, 40);
    std::vector<std::pair<int, int>> moved;
    Grid->OnColumnMoved = [&](TObject*, int from, int to) { moved.push_back({from, to}); };
    // Column 1 (65..104) dragged by its header onto column 3 (171..234).
    SendMouseDown(Grid, 85, 10);
    EXPECT_EQ(Grid->GetGridState(), gsColMoving);
    SendMouseMove(Grid, 181, 10);
    SendMouseUp(Grid, 181, 10);
    ASSERT_EQ(moved.size(), 1u);
    EXPECT_EQ(moved[0], std::make_pair(1, 3));
    EXPECT_EQ(Grid->GetCells(3, 5), "1:5");
    EXPECT_EQ(Grid->GetCells(1, 5), "2:5");
    EXPECT_EQ(Grid->GetColWidths(3), 40);
    EXPECT_EQ(Grid->GetColWidths(1), 64);
    // Row 2 dragged by the fixed column onto row 1.
    SendMouseDown(Grid, 10, 2 * 25 + 10);
    SendMouseMove(Grid, 10, 25 + 10);
    SendMouseUp(Grid, 10, 25 + 10);
    EXPECT_EQ(Grid->GetCells(0, 1), "0:2");
    EXPECT_EQ(Grid->GetCells(0, 2), "0:1");
}

TEST_F(GridTest, TheWheelMovesTheCurrentRowByOne)
{
    Grid->SetRow(3);
    SendMouseWheel(Grid, 100, 100, -120);
    EXPECT_EQ(Grid->GetRow(), 4);
    SendMouseWheel(Grid, 100, 100, 120);
    SendMouseWheel(Grid, 100, 100, 120);
    SendMouseWheel(Grid, 100, 100, 120);
    SendMouseWheel(Grid, 100, 100, 120);
    EXPECT_EQ(Grid->GetRow(), 1);
}

TEST_F(GridTest, TheEditorOpensOverTheCellReportsEditsAndStoresOrRestores)
{
    std::vector<AnsiString> reported;
    Grid->OnSetEditText = [&](TObject*, int c, int r, const AnsiString& v) {
        EXPECT_EQ(c, 2);
        EXPECT_EQ(r, 1);
        reported.push_back(v);
    };
    Grid->SetCol(2);
    Key(VK_F2);   // nothing without goEditing
    EXPECT_FALSE(Grid->GetEditorMode());
    Grid->SetOptions(Grid->GetOptions() + goEditing);
    Key(VK_F2);
    ASSERT_TRUE(Grid->GetEditorMode());
    TInplaceEdit* editor = Grid->GetInplaceEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->GetVisible());
    EXPECT_EQ(editor->GetBoundsRect(), Grid->CellRect(2, 1));
    EXPECT_EQ(editor->GetText(), "2:1");
    EXPECT_TRUE(editor->Focused());
    editor->SelectAll();
    TypeText(AnsiString("xy"), editor);
    EXPECT_EQ(Grid->GetCells(2, 1), "xy");
    ASSERT_FALSE(reported.empty());
    EXPECT_EQ(reported.back(), "xy");
    SendKeyTo(editor, VK_RETURN);
    EXPECT_FALSE(Grid->GetEditorMode());
    EXPECT_FALSE(editor->GetVisible());
    EXPECT_TRUE(Grid->Focused());
    EXPECT_EQ(Grid->GetCells(2, 1), "xy");

    // Typing on the grid opens the editor with that character; Escape puts the old text back.
    TypeText(AnsiString("q"), Grid);
    ASSERT_TRUE(Grid->GetEditorMode());
    EXPECT_EQ(editor->GetText(), "q");
    SendKeyTo(editor, VK_ESCAPE);
    EXPECT_FALSE(Grid->GetEditorMode());
    EXPECT_EQ(Grid->GetCells(2, 1), "xy");
    EXPECT_EQ(reported.back(), "xy");

    // Moving away closes the editor and keeps what was typed.
    Key(VK_RETURN);
    SendKeyTo(editor, VK_END);   // stays in the editor: the caret goes to the end
    EXPECT_TRUE(Grid->GetEditorMode());
    TypeText(AnsiString("z"), editor);
    SendKeyTo(editor, VK_DOWN);
    EXPECT_FALSE(Grid->GetEditorMode());
    EXPECT_EQ(Current(), (TGridCoord{2, 2}));
    EXPECT_EQ(Grid->GetCells(2, 1), "xyz");
}

TEST_F(GridTest, PaintHandsDrawCellTheScrolledCellsWithRectanglesAndStates)
{
    Grid->SetFixedRows(2);   // two fixed rows, one fixed column
    Grid->SetLeftCol(3);
    Grid->SetTopRow(5);
    Grid->MoveColRow(4, 6, true, true);
    Grid->MoveColRow(5, 7, false, true);
    ASSERT_EQ(Grid->GetLeftCol(), 3);
    ASSERT_EQ(Grid->GetTopRow(), 5);
    Grid->Calls.clear();
    RenderToImage(Grid);

    struct Case { int col, row; TRect rect; TGridDrawState state; } cases[] = {
        {0, 0, {0, 0, 64, 24}, {gdFixed}},
        {0, 1, {0, 25, 64, 49}, {gdFixed}},
        {3, 0, {65, 0, 129, 24}, {gdFixed}},      // scrolled column under the fixed row
        {0, 5, {0, 50, 64, 74}, {gdFixed}},       // scrolled row beside the fixed column
        {3, 5, {65, 50, 129, 74}, {}},
        {4, 6, {130, 75, 194, 99}, {gdSelected}},  // the anchor, inside the selection
        {5, 7, {195, 100, 259, 124}, {gdSelected, gdFocused}},
        {6, 8, {260, 125, 324, 149}, {}},          // the last column and row in view
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(IntToStr(c.col) + "," + IntToStr(c.row));
        const auto calls = Grid->Find(c.col, c.row);
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].Rect, c.rect);
        EXPECT_EQ(calls[0].State, c.state);
    }
    // Scrolled-out columns and rows are not drawn.
    EXPECT_TRUE(Grid->Find(1, 5).empty());
    EXPECT_TRUE(Grid->Find(3, 2).empty());
    EXPECT_TRUE(Grid->Find(3, 4).empty());
    EXPECT_TRUE(Grid->Find(7, 8).empty());   // starts at the right edge
    EXPECT_EQ(Grid->CellRect(1, 5), (TRect{0, 0, 0, 0}));
    EXPECT_FALSE(Grid->IsCellVisible(1, 5));
}

TEST_F(GridTest, CountsDeleteRowAndFixedCountsKeepTheGridConsistent)
{
    TObject object;
    Grid->SetObjects(2, 29, &object);
    Grid->SetCells(25, 3, "beyond");
    Grid->SetColCount(10);
    EXPECT_EQ(Grid->GetCells(25, 3), "beyond");   // columns past the count keep their cells
    Grid->SetRowCount(29);
    Grid->SetRowCount(30);
    EXPECT_EQ(Grid->GetObjects(2, 29), nullptr);  // rows past the count are gone
    EXPECT_EQ(Grid->GetCells(2, 29), "");
    EXPECT_THROW(Grid->SetFixedRows(30), EInvalidGridOperation);

    Grid->SetRowHeights(4, 40);
    Grid->SetRow(6);
    Grid->DeleteRow(3);
    EXPECT_EQ(Grid->GetRowCount(), 29);
    EXPECT_EQ(Grid->GetCells(1, 3), "1:4");
    EXPECT_EQ(Grid->GetRowHeights(3), 40);
    EXPECT_EQ(Grid->GetRow(), 5);

    Grid->SetFixedCols(3);
    Grid->SetColCount(3);
    EXPECT_EQ(Grid->GetFixedCols(), 2);   // lowered to count - 1
}

TEST_F(GridTest, WritesFarPastTheCountsAreIgnoredAndReadsAndEmptyWritesGrowNothing)
{
    TObject object;
    TStringList list;
    list.AddObject("x", &object);
    Grid->SetCells(25, 2, "near");   // just past the last column: kept
    const size_t stored = Grid->Store().CellSlots();
    struct {
        const char* Name;
        std::function<void()> Act;
    } cases[] = {
        {"text at the last column", [&] { Grid->SetCells(INT_MAX, 2, "x"); }},
        {"text at the last row", [&] { Grid->SetCells(2, INT_MAX, "x"); }},
        {"object at the last row", [&] { Grid->SetObjects(2, INT_MAX, &object); }},
        {"object at the last column", [&] { Grid->SetObjects(INT_MAX, 2, &object); }},
        {"column list", [&] { Grid->SetCols(INT_MAX, &list); }},
        {"row list", [&] { Grid->SetRows(INT_MAX, &list); }},
        {"row copy", [&] { Grid->CopyRow(2, INT_MAX); }},
        {"row exchange", [&] { Grid->SwapRowCells(2, INT_MAX); }},
        {"row moved far out", [&] { Grid->RowMoved(2, INT_MAX); }},
        {"column moved far out", [&] { Grid->ColumnMoved(2, INT_MAX); }},
        {"rows reordered far past the last", [&] {
             std::vector<int> order(5000);
             std::iota(order.rbegin(), order.rend(), 0);
             Grid->PermuteRowCells(25, order);
         }},
        {"room far out", [&] { Grid->ReserveCells(INT_MAX, INT_MAX); }},
        {"rows inserted past the int range", [&] { Grid->InsertRowRange(2, INT_MAX); }},
        {"empty text far out", [&] { Grid->SetCells(INT_MAX - 1, INT_MAX - 1, ""); }},
        {"no object far out", [&] { Grid->SetObjects(INT_MAX - 1, INT_MAX - 1, nullptr); }},
        {"reads", [&] { (void)Grid->GetCells(INT_MAX, INT_MAX), (void)Grid->GetObjects(INT_MAX, INT_MAX); }},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.Name);
        c.Act();
        EXPECT_EQ(Grid->Store().CellSlots(), stored);
        EXPECT_EQ(Grid->GetCells(INT_MAX, 2), "");
        EXPECT_EQ(Grid->GetObjects(2, INT_MAX), nullptr);
        EXPECT_EQ(Grid->GetCells(25, 2), "near");
    }
}

TEST_F(GridTest, ScrollMessagesMoveTheTopRowAndLeftColumnWithinRange)
{
    Grid->Perform(WM_VSCROLL, SB_LINEDOWN, 0);
    EXPECT_EQ(Grid->GetTopRow(), 2);
    Grid->Perform(WM_VSCROLL, SB_PAGEDOWN, 0);
    EXPECT_EQ(Grid->GetTopRow(), 7);
    Grid->Perform(WM_VSCROLL, SB_BOTTOM, 0);
    EXPECT_EQ(Grid->GetTopRow(), 25);
    Grid->Perform(WM_HSCROLL, MakeWParam(SB_THUMBPOSITION, 6), 0);
    EXPECT_EQ(Grid->GetLeftCol(), 7);
    Grid->Perform(WM_HSCROLL, SB_TOP, 0);
    EXPECT_EQ(Grid->GetLeftCol(), 1);
    EXPECT_EQ(Current(), (TGridCoord{1, 1}));   // scrolling leaves the current cell
}

TEST_F(GridTest, WithAlwaysShowEditorTheEditorFollowsTheCellAndEdgesMoveOn)
{
    Grid->SetOptions(Grid->GetOptions() + goEditing + goAlwaysShowEditor);
    ASSERT_TRUE(Grid->GetEditorMode());
    TInplaceEdit* editor = Grid->GetInplaceEditor();
    ASSERT_TRUE(editor->Focused());
    EXPECT_EQ(editor->GetText(), "1:1");
    SendKeyTo(editor, VK_END);        // the caret walks to the end first
    SendKeyTo(editor, VK_RIGHT);      // at the end: on to the next cell, editor along
    EXPECT_EQ(Current(), (TGridCoord{2, 1}));
    EXPECT_TRUE(Grid->GetEditorMode());
    EXPECT_EQ(editor->GetText(), "2:1");
    EXPECT_EQ(editor->GetBoundsRect(), Grid->CellRect(2, 1));
    SendKeyTo(editor, VK_HOME);
    SendKeyTo(editor, VK_LEFT);       // at the start: back to the cell before
    EXPECT_EQ(Current(), (TGridCoord{1, 1}));
    SendKeyTo(editor, VK_RETURN);     // Enter keeps it open
    EXPECT_TRUE(Grid->GetEditorMode());
}

TEST_F(GridTest, RowSelectPaintsTheWholeRowAndTheDrawGridAsksItsEvent)
{
    Grid->SetOptions(Grid->GetOptions() + goRowSelect);
    Grid->SetRow(3);
    std::vector<std::pair<int, int>> asked;
    Grid->OnDrawCell = [&](TObject*, int c, int r, const TRect&, TGridDrawState) { asked.push_back({c, r}); };
    Grid->Calls.clear();
    RenderToImage(Grid);
    for (int col = 1; col <= 4; ++col) {
        SCOPED_TRACE(col);
        const auto calls = Grid->Find(col, 3);
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].State, (TGridDrawState{gdSelected, gdFocused}));
    }
    EXPECT_EQ(Grid->Find(2, 2)[0].State, TGridDrawState{});
    EXPECT_EQ(asked.size(), Grid->Calls.size());
    SendKeyTo(Grid, VK_RIGHT);   // scrolls instead of moving a cell
    EXPECT_EQ(Grid->GetLeftCol(), 2);
    EXPECT_EQ(Current(), (TGridCoord{1, 3}));
}

TEST(GridColumnMap, MapsShownPlacesToDataColumnsAndAHiddenOneToTheNearestShown)
{
    TGridColumnMap map;
    EXPECT_FALSE(map.Assigned());
    map.Assign({true, false, true, true, false, true});
    EXPECT_EQ(map.DataCount(), 6);
    EXPECT_EQ(map.ShownCount(), 2);
    struct TCase { int dataCol, place, nearest; } cases[] = {
        {0, -1, 1}, {1, 0, 1}, {2, -1, 4}, {3, -1, 4}, {4, 1, 4}, {5, -1, 4}, {9, -1, 4}, {-1, -1, 1},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.dataCol);
        EXPECT_EQ(map.ShownPlace(c.dataCol), c.place);
        EXPECT_EQ(map.NearestShown(c.dataCol), c.nearest);
    }
    EXPECT_EQ(map.DataColumnAt(1), 4);
    EXPECT_EQ(map.DataColumnAt(2), -1);
    map.Assign({true, true});
    EXPECT_EQ(map.NearestShown(0), -1);
}

TEST_F(GridTest, HiddenDataColumnsGetNoGridColumnSoKeysAndClicksPassThem)
{
    // Data columns 0..5 behind one fixed column; 1 and 2 hidden.
    Grid->SetDataColumns({false, true, true, false, false, false});
    ASSERT_EQ(Grid->GetColCount(), 1 + 4);
    EXPECT_EQ(Grid->RawToDataColumn(0), -1) << "a fixed column stands for no data column";
    EXPECT_EQ(Grid->RawToDataColumn(2), 3);
    EXPECT_EQ(Grid->DataToRawColumn(3), 2);
    EXPECT_EQ(Grid->DataToRawColumn(1), 2) << "a hidden column's nearest shown one";

    Grid->SetCol(1);
    SendKey(VK_RIGHT);
    EXPECT_EQ(Grid->RawToDataColumn(Grid->Col()), 3);
    SendClick(Grid, 65 * 3 + 5, 25 * 2 + 5);
    EXPECT_EQ(Grid->RawToDataColumn(Grid->Col()), 4);

    // Nothing hidden shows: every non-fixed column is its own, none standing for none.
    Grid->SetDataColumns({true, true});
    ASSERT_EQ(Grid->GetColCount(), 2);
    EXPECT_EQ(Grid->RawToDataColumn(1), -1);
    EXPECT_EQ(Grid->DataToRawColumn(0), -1);
}

TEST(GridAxis, ExtentsAtTheIntegerLimitsNeitherOverflowNorTurnNegative)
{
    // Two entries of 2^30 already pass the 32-bit range; every answer stays a position a caller can add
    // an extent to.
    struct TCase {
        const char* Name;
        int Extent;
        int Line;
    } cases[] = {{"largest integer", INT_MAX, 1}, {"two of 2^30", 1 << 30, 1}, {"line too", INT_MAX, INT_MAX},
                 {"smallest integer", INT_MIN, 1}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TGridAxis axis;
        axis.SetDefaultExtent(64);
        axis.SetCount(6);
        axis.SetFixed(1);
        axis.SetLineWidth(c.Line);
        for (int i = 0; i < 6; ++i)
            axis.SetExtent(i, c.Extent);
        const int expected = std::clamp(c.Extent, 0, GridMaxExtent);
        EXPECT_EQ(axis.GetExtent(3), expected);
        EXPECT_GE(axis.MaxFirst(500), 1);
        EXPECT_LE(axis.MaxFirst(500), 5);
        for (int i = 0; i < 6; ++i) {
            EXPECT_GE(axis.Start(i), -GridMaxPosition);
            EXPECT_LE(axis.Start(i), GridMaxPosition);
        }
        EXPECT_GE(axis.Start(5), axis.Start(4));
        EXPECT_GE(axis.FixedExtent(), 0);
        EXPECT_GE(axis.FullyVisibleCount(500), 1);
        if (expected > 500) {
            EXPECT_EQ(axis.IndexAt(10, 500), 0);
            EXPECT_EQ(axis.MaxFirst(500), 5) << "only the last entry fills the window";
            EXPECT_FALSE(axis.IsVisible(5, 500));
        }
    }
    TGridAxis wide;
    wide.SetDefaultExtent(INT_MAX);
    wide.SetCount(3);
    EXPECT_EQ(wide.GetExtent(2), GridMaxExtent);
    EXPECT_GE(wide.DefaultFitCount(INT_MAX), 1);
}

TEST(GridAxis, AWindowOfDefaultEntriesFitsAfterAFixedEntryOfItsOwnExtent)
{
    TGridAxis rows;
    rows.SetDefaultExtent(18);
    rows.SetCount(3);
    rows.SetFixed(1);
    rows.SetExtent(0, 40);   // a taller title row
    EXPECT_EQ(rows.FixedExtent(), 41);
    EXPECT_EQ(rows.DefaultFitCount(41 + 5 * 19), 5) << "counts what fits, not what there is";
    EXPECT_EQ(rows.DefaultFitCount(41 + 5 * 19 - 1), 4);
    EXPECT_EQ(rows.DefaultFitCount(10), 1) << "always at least one";
    rows.SetLineWidth(0);
    EXPECT_EQ(rows.DefaultFitCount(40 + 36), 2);
}

}  // namespace

namespace {

// A grid whose editor takes its edit style from the grid (made again when that changes between edits).
class TStyledGrid : public TRecordingGrid {
public:
    using TRecordingGrid::TRecordingGrid;
    DWORD EditStyle = 0;

protected:
    TInplaceEdit* CreateEditor() override;
};

class TStyledEdit : public TInplaceEdit {
public:
    explicit TStyledEdit(TStyledGrid* grid) : TInplaceEdit(grid), FStyled(grid) {}

protected:
    void CreateParams(TCreateParams& params) override
    {
        TInplaceEdit::CreateParams(params);
        params.Style |= FStyled->EditStyle;
        if (FStyled->EditStyle & ES_AUTOHSCROLL)
            return;
        params.Style &= ~ES_AUTOHSCROLL;
    }

private:
    TStyledGrid* FStyled;
};

TInplaceEdit* TStyledGrid::CreateEditor() { return new TStyledEdit(this); }

struct StyledGridTest : ::testing::Test {
    std::unique_ptr<TForm> Form = std::make_unique<TForm>(nullptr);
    TStyledGrid* Grid = nullptr;
    StyledGridTest()
    {
        Form->SetBounds(0, 0, 500, 400);
        Grid = new TStyledGrid(Form.get());
        Grid->SetParent(Form.get());
        Grid->SetScrollBars(ssNone);
        Grid->SetBounds(0, 0, 400, 300);
        Grid->SetColCount(4);
        Grid->SetRowCount(6);
        Grid->SetColWidths(2, 240);
        Grid->SetRowHeights(1, 60);
        Grid->SetOptions(Grid->GetOptions() + goEditing);
        Grid->SetCells(2, 1, "ab");
        Form->Show();
        Grid->SetFocus();
        Grid->SetCol(2);
        Grid->SetRow(1);
    }
    TInplaceEdit* Open()
    {
        SendKeyTo(Grid, VK_F2);
        EXPECT_TRUE(Grid->GetEditorMode());
        return Grid->GetInplaceEditor();
    }
};

}  // namespace

TEST_F(StyledGridTest, AMultiLineEditorBreaksLinesWithCtrlEnterAndLeavesOnlyFromItsFirstOrLastLine)
{
    // The plain editor stays on one line: Ctrl+Enter goes to the grid like Enter.
    TInplaceEdit* editor = Open();
    ASSERT_NE(editor, nullptr);
    EXPECT_FALSE(editor->GetMultiLine());
    SendKeyTo(editor, VK_RETURN, {ssCtrl});
    EXPECT_FALSE(Grid->GetEditorMode());

    // Multi-line without ES_WANTRETURN: still no line break from the keyboard.
    Grid->EditStyle = ES_MULTILINE;
    editor = Open();
    EXPECT_TRUE(editor->GetMultiLine());
    SendKeyTo(editor, VK_RETURN, {ssCtrl});
    EXPECT_FALSE(Grid->GetEditorMode());
    EXPECT_EQ(Grid->GetCells(2, 1), "ab");

    Grid->EditStyle = ES_MULTILINE | ES_WANTRETURN;
    editor = Open();
    EXPECT_TRUE(editor->GetWantReturn());
    SendKeyTo(editor, VK_END);
    SendKeyTo(editor, VK_RETURN, {ssCtrl});
    TypeText(AnsiString("cd"), editor);
    ASSERT_TRUE(Grid->GetEditorMode());
    EXPECT_EQ(editor->GetText(), "ab\r\ncd");
    EXPECT_EQ(Grid->GetCells(2, 1), "ab\r\ncd");
    EXPECT_EQ(editor->NativeView()->ShownText(), u"ab\ncd");

    // Up from the second line stays in the editor, on the first line in the same column.
    SendKeyTo(editor, VK_UP);
    ASSERT_TRUE(Grid->GetEditorMode());
    EXPECT_EQ(editor->GetSelStart(), 2);
    SendKeyTo(editor, VK_DOWN);
    ASSERT_TRUE(Grid->GetEditorMode());
    EXPECT_EQ(editor->GetSelStart(), 6);
    // Down from the last line moves the grid; the text with its break is kept.
    SendKeyTo(editor, VK_DOWN);
    EXPECT_FALSE(Grid->GetEditorMode());
    EXPECT_EQ(Grid->GetRow(), 2);
    EXPECT_EQ(Grid->GetCells(2, 1), "ab\r\ncd");

    // Up from the first line reaches the grid as well; pasted breaks stay.
    Grid->SetCells(2, 2, "x");
    editor = Open();
    Clipboard()->SetAsText("1\r\n2");
    editor->SelectAll();
    editor->PasteFromClipboard();
    EXPECT_EQ(editor->GetText(), "1\r\n2");
    SendKeyTo(editor, VK_UP);
    ASSERT_TRUE(Grid->GetEditorMode());
    SendKeyTo(editor, VK_UP);
    EXPECT_FALSE(Grid->GetEditorMode());
    EXPECT_EQ(Grid->GetRow(), 1);
    EXPECT_EQ(Grid->GetCells(2, 2), "1\r\n2");
}

TEST_F(StyledGridTest, TheStyleAlignsAndWrapsTheTextOfEitherKind)
{
    // Where the text lies shows in which character a point a quarter and three quarters across falls:
    // left-aligned "ab" ends before both, right-aligned starts after both, centred lies between them.
    struct TCase {
        DWORD Style;
        bool MultiLine;
        TAlignment Alignment;
        int AtQuarter, AtThreeQuarters;
    };
    const TCase cases[] = {
        {ES_AUTOHSCROLL, false, taLeftJustify, 2, 2},
        {ES_AUTOHSCROLL | ES_RIGHT, false, taRightJustify, 0, 0},
        {ES_AUTOHSCROLL | ES_CENTER, false, taCenter, 0, 2},
        {ES_MULTILINE | ES_AUTOHSCROLL, true, taLeftJustify, 2, 2},
        {ES_MULTILINE | ES_AUTOHSCROLL | ES_RIGHT, true, taRightJustify, 0, 0},
        {ES_MULTILINE | ES_AUTOHSCROLL | ES_CENTER, true, taCenter, 0, 2},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Style);
        Grid->EditStyle = c.Style;
        TInplaceEdit* editor = Open();
        EXPECT_EQ(editor->GetMultiLine(), c.MultiLine);
        EXPECT_EQ(editor->GetTextAlignment(), c.Alignment);
        // A single-line widget places its text when it paints.
        editor->Repaint();
        ProcessPendingMessages();
        const int width = editor->GetWidth(), y = 8;
        EXPECT_EQ(editor->NativeView()->CharFromPos({width / 4, y}), c.AtQuarter);
        EXPECT_EQ(editor->NativeView()->CharFromPos({3 * width / 4, y}), c.AtThreeQuarters);
        SendKeyTo(editor, VK_ESCAPE);
        ASSERT_FALSE(Grid->GetEditorMode());
    }

    // A long line wraps in a multi-line editor without ES_AUTOHSCROLL: its second line, after "wrap ",
    // starts at the left edge below the first.
    const AnsiString longText = "wrap " + AnsiString(60, 'w');
    Grid->SetCells(2, 1, longText);
    for (const bool wraps : {false, true}) {
        SCOPED_TRACE(wraps);
        Grid->EditStyle = ES_MULTILINE | (wraps ? 0 : ES_AUTOHSCROLL);
        TInplaceEdit* editor = Open();
        EXPECT_EQ(editor->GetWrapsWords(), wraps);
        editor->SetSelStart(0);
        bool secondLine = false;
        for (int y = 0; y < editor->GetHeight(); ++y)
            secondLine = secondLine || editor->NativeView()->CharFromPos({1, y}) == 5;
        EXPECT_EQ(secondLine, wraps);
        EXPECT_EQ(editor->GetText(), longText);
        SendKeyTo(editor, VK_ESCAPE);
    }
}
