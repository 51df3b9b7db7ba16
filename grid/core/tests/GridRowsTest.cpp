// Row and column operations: records and heights travel with their rows, removed rows' records are freed
// (hidden columns too), nothing is left behind past the last row, and the current row stays valid.
#include "framework/controls/ExtCtrls.h"
#include "grid/core/tests/GridTestSupport.h"
#include "framework/testing/TestKit.h"
#include "grid/support/Gxobj.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace {

// Exercises a grid's structural edits: inserting, removing, moving, swapping, hiding, merging and
// clearing rows and columns. Column 1 is filled with one label per row, so a test makes an edit
// and reads the new row order back as one string. Beside that string the tests compare record
// pointers, heights, merged spans, cell controls and the current row, which have to stay in step
// with the texts. Several tests then grow the grid again or show its hidden columns, to see what
// an edit left in places not on view. The framework builds a new fixture for each test, so none
// relies on the state another one left.
struct GridRows : ::testing::Test, GridFixture {
    GridRows()
    {
        // A label's number is the row's original index, so after any edit the text still tells
        // which row it came from.
        for (int row = 0; row < 10; ++row)
            Grid->SetCellEx(1, row, "r" + std::to_string(row));
    }
    // Reads the rows the grid counts now, so hidden rows drop out of the string. An empty cell
    // leaves nothing between its commas: "r0," means two rows, the second one empty.
    std::string Column(int col) const
    {
        std::string out;
        for (int row = 0; row < Grid->GetRowCount(); ++row)
            out += (row ? "," : "") + Grid->GetGridCell(col, row);
        return out;
    }
};

// A merged block whose rows (columns) a swap parts ends, and each cell shows its own text again; a block
// inside the swapped row (column) goes along with it.
TEST_F(GridRows, SwapsEndTheMergedBlocksTheyPart)
{
    Grid->MergeCells(1, 2, 1, 2);   // r2 over r3
    Grid->MergeCells(2, 5, 2, 1);
    // Row 3 is the lower half of the block on rows 2-3, so moving it away ends that block. The
    // block in row 5 covers columns 2-3 of a single row and arrives whole in row 3. CellSpan
    // counts the cells beyond the first, hence {1, 0} for two columns.
    Grid->SwapRows(3, 5);
    EXPECT_EQ(Grid->GetCellEx(1, 3), "r5");
    EXPECT_EQ(Grid->GetCellEx(1, 5), "r3");
    EXPECT_FALSE(Grid->IsMergedCell(1, 2));
    EXPECT_EQ(Grid->CellSpan(2, 3), (TPoint{1, 0}));

    Grid->SetCellEx(4, 7, "c4");
    Grid->MergeCells(1, 7, 2, 1);   // r7 beside an empty cell
    Grid->SetCellEx(4, 8, "c4 below");
    Grid->MergeCells(4, 8, 1, 2);
    // The same rule for columns: the block over columns 1-2 in row 7 loses column 2 and ends,
    // while the one on rows 8-9 lies wholly in column 4 and moves to column 2.
    Grid->SwapColumns(2, 4);
    EXPECT_EQ(Grid->GetCellEx(2, 7), "c4");
    EXPECT_FALSE(Grid->IsMergedCell(1, 7));
    EXPECT_EQ(Grid->CellSpan(2, 8), (TPoint{0, 1}));
}

TEST_F(GridRows, InsertedRowsAreEmptyAndTheRowsBelowKeepTheirRecordsAndHeights)
{
    // The pointer is kept to check identity: after the insertion the very same record must hang at
    // row 2 + 2 = 4, and the new row 2 must have none.
    TCellProperties* record = Grid->GetCellProperties(1, 2);
    Grid->SetRowHeights(2, 33);
    std::vector<TRect> reported;
    Grid->OnCellsChanged = [&](TObject*, const TRect& r) { reported.push_back(r); };
    Grid->InsertRows(2, 2);
    EXPECT_EQ(Column(1), "r0,r1,,,r2,r3,r4,r5,r6,r7,r8,r9");
    EXPECT_FALSE(Grid->HasCellProperties(1, 2));
    EXPECT_EQ(Grid->GetRowHeights(2), Grid->GetDefaultRowHeight());
    EXPECT_EQ(Grid->GetGridObject(1, 4), record);
    EXPECT_EQ(Grid->GetRowHeights(4), 33);
    ASSERT_EQ(reported.size(), 1u);
    // One report covers the whole insertion: columns 0 to 4, from row 2 down to 2 + 2 = 4.
    EXPECT_EQ(reported[0], (TRect{0, 2, 4, 4}));
}

TEST_F(GridRows, AnAddedRowGoesBeforeAVisibleFloatingFooter)
{
    Grid->AddRow();
    EXPECT_EQ(Column(1), "r0,r1,r2,r3,r4,r5,r6,r7,r8,r9,");
    Grid->GetFloatingFooter()->SetVisible(true);
    Grid->SetCellEx(1, 10, "footer");
    // Row 10 is now the footer's, so the new row takes index 10 and the footer's text goes on to
    // row 11.
    Grid->AddRow();
    EXPECT_EQ(Column(1), "r0,r1,r2,r3,r4,r5,r6,r7,r8,r9,,footer");
}

TEST_F(GridRows, NoRowIsMovedOntoAVisibleFloatingFootersRow)
{
    Grid->GetFloatingFooter()->SetVisible(true);
    Grid->SetRowHeights(2, 33);
    Grid->SetRow(2);
    Grid->MoveRow(2, 9);   // the footer row: nothing moves, not even the height or the current row
    EXPECT_EQ(Column(1), "r0,r1,r2,r3,r4,r5,r6,r7,r8,r9");
    EXPECT_EQ(Grid->GetRowHeights(2), 33);
    EXPECT_EQ(Grid->GetRowHeights(9), Grid->GetDefaultRowHeight());
    EXPECT_EQ(Grid->GetRow(), 2);
    // Row 8 is the last one above the footer. r2 lands there, r3 to r8 each go up by one, and r9
    // keeps its place.
    Grid->MoveRow(2, 8);   // above it rows move with their heights
    EXPECT_EQ(Column(1), "r0,r1,r3,r4,r5,r6,r7,r8,r2,r9");
    EXPECT_EQ(Grid->GetRowHeights(8), 33);
    Grid->GetFloatingFooter()->SetVisible(false);
    // With the footer hidden row 9 is an ordinary target, so the kind of move that was ignored
    // before now takes place.
    Grid->MoveRow(8, 9);
    EXPECT_EQ(Column(1), "r0,r1,r3,r4,r5,r6,r7,r8,r9,r2");
}

TEST_F(GridRows, RemovedRowsFreeTheirRecordsInEveryColumnAndTheRestMoveUp)
{
    Grid->SetColors(1, 2, clRed);
    Grid->SetColors(4, 2, clRed);
    Grid->AddCheckBox(4, 3, true, false);
    Grid->HideColumn(4);   // the records of a hidden column go with the row too (sanitizer checks leaks)
    Grid->SetColors(1, 5, clBlue);
    Grid->SetRowHeights(5, 40);
    // Rows 2 and 3 go, so what belonged to row 5 is looked for at 5 - 2 = 3. Column 4 had a record
    // in both removed rows, one from the colour and one from the check box.
    Grid->RemoveRows(2, 2);
    EXPECT_EQ(Column(1), "r0,r1,r4,r5,r6,r7,r8,r9");
    EXPECT_EQ(Grid->GetColors(1, 3), clBlue);
    EXPECT_EQ(Grid->GetRowHeights(3), 40);
    EXPECT_FALSE(Grid->HasCellProperties(4, 2));
    // The internal removal uses the indexes as they are now: row 3 holds r5 by this time.
    Grid->RemoveRowsInternal(3, 1);
    EXPECT_EQ(Column(1), "r0,r1,r4,r6,r7,r8,r9");
}

TEST_F(GridRows, ControlsBelowRemovedRowsMoveUpWithTheirCells)
{
    auto* control = new TPanel(Form.get());
    Grid->SetCellControls(2, 6, control);
    // The control's cell is stored by row, so the stored row has to drop from 6 to 4 along with
    // the texts.
    Grid->RemoveRows(2, 2);
    EXPECT_EQ(Grid->GetCellControls(2, 4), control);
    Grid->SetCellControls(2, 4, nullptr);   // found where it moved to
    // A count of zero shows that no entry for the old row 6 stayed behind.
    EXPECT_EQ(Grid->GetCellControlCount(), 0);
}

TEST_F(GridRows, ControlsBelowInsertedRowsMoveDownWithTheirCellsAndStayWhenHiddenRowsReturn)
{
    Grid->SetBounds(0, 0, 480, 380);
    auto* above = new TPanel(Form.get());
    auto* below = new TPanel(Form.get());
    Grid->SetCellControls(2, 1, above);
    Grid->SetCellControls(2, 6, below);
    // Compares the control's real position with the cell's rectangle, so a change that updates
    // only the stored cell and forgets to place the control fails here.
    auto placedOver = [&](TPanel* control, int row) {
        return control->GetVisible() && control->GetTop() == Grid->CellRect(2, row).Top;
    };
    Grid->InsertRows(3, 2);
    EXPECT_TRUE(placedOver(below, 8));
    EXPECT_TRUE(placedOver(above, 1));
    // Rows hidden above the control come back through an insertion that must not move it again.
    Grid->HideRows(4, 5);
    // Hiding rows 4 and 5 brings the control from display row 8 to 8 - 2 = 6. Showing them again
    // must add those two back once, not twice.
    EXPECT_TRUE(placedOver(below, 6));
    Grid->UnHideRows(4, 5);
    EXPECT_TRUE(placedOver(below, 8));
    Grid->InsertRows(Grid->GetRowCount(), 1);   // appended below everything
    EXPECT_TRUE(placedOver(below, 8));
    EXPECT_EQ(Grid->GetCellControls(2, 8), below);
}

TEST_F(GridRows, RemovalPastTheLastRowIsCutOrIgnored)
{
    // The last row is 9, so a start at 10 or 12 has nothing to remove, whatever the count.
    Grid->RemoveRows(10, 1);
    Grid->RemoveRowsInternal(12, 3);
    EXPECT_EQ(Grid->GetRowCount(), 10);
    // Only rows 8 and 9 exist from here on, so the count of 100 is cut to 2.
    Grid->RemoveRows(8, 100);
    EXPECT_EQ(Column(1), "r0,r1,r2,r3,r4,r5,r6,r7");
}

TEST_F(GridRows, TheCurrentRowStaysOnANormalRow)
{
    Grid->SetRow(9);
    // The current row was the last one and is gone, so the row above it takes over.
    Grid->RemoveRows(9, 1);
    EXPECT_EQ(Grid->GetRow(), 8);
    EXPECT_FALSE(Grid->GetSelectionHidden());
    // Removes the eight normal rows that are left. Only fixed row 0 remains, which cannot be
    // current, so the selection is hidden.
    Grid->RemoveRows(1, 8);
    EXPECT_EQ(Grid->GetRowCount(), 1);
    EXPECT_TRUE(Grid->GetSelectionHidden());
}

TEST_F(GridRows, TheLightRemovalMovesCellsButNotHeightsAndLeavesNoSecondReference)
{
    TCellProperties* record = Grid->GetCellProperties(1, 5);
    Grid->SetRowHeights(2, 30);
    // Texts and record pointers move up by three while heights stay with their index: r5 arrives
    // in row 2 and is shown there at the 30 pixels set for r2.
    Grid->RemoveRowsEx(2, 3);
    EXPECT_EQ(Column(1), "r0,r1,r5,r6,r7,r8,r9");
    EXPECT_EQ(Grid->GetGridObject(1, 2), record);
    EXPECT_EQ(Grid->GetRowHeights(2), 30);
    // Growing back to ten rows uncovers the slots the rows moved out of. A pointer still standing
    // there would refer to a record that now belongs to a higher row, and it could then be freed
    // twice.
    Grid->SetRowCount(10);
    for (int row = 7; row < 10; ++row) {
        EXPECT_EQ(Grid->GetGridCell(1, row), "");
        EXPECT_EQ(Grid->GetGridObject(1, row), nullptr);
    }
    // The rows removed here held no records, so nothing is lost; their owners had them.
}

TEST_F(GridRows, SwapsExchangeEverythingAndLeaveNoTrace)
{
    TCellProperties* record = Grid->GetCellProperties(1, 1);
    Grid->SetRowHeights(1, 30);
    // Text in a column that is about to be hidden, to show that a row swap also exchanges the
    // cells not on view.
    Grid->SetCellEx(4, 2, "hidden");
    Grid->HideColumn(4);
    Grid->SwapRows(1, 2);
    EXPECT_EQ(Grid->GetGridCell(1, 1), "r2");
    EXPECT_EQ(Grid->GetGridObject(1, 2), record);
    EXPECT_EQ(Grid->GetRowHeights(2), 30);
    EXPECT_EQ(Grid->GetGridCell(4, 1), "hidden");
    Grid->UnHideColumn(4);
    Grid->SetColWidths(1, 11);
    Grid->GetSortSettings()->Column = 1;
    // The sort column is an index, so it has to change from 1 to 2 for sorting to stay on the same
    // data.
    Grid->SwapColumns(1, 2);
    EXPECT_EQ(Grid->GetGridCell(2, 1), "r2");
    EXPECT_EQ(Grid->GetGridObject(2, 2), record);
    EXPECT_EQ(Grid->GetColWidths(2), 11);
    EXPECT_EQ(Grid->GetSortSettings()->Column, 2);
    // One more row and one more column uncover the slots just past the old edges, where a swap
    // that parks a row or column there for a moment would leave its texts.
    Grid->SetRowCount(11);
    Grid->SetColCount(6);
    EXPECT_EQ(Grid->GetGridCell(1, 10), "");
    EXPECT_EQ(Grid->GetGridCell(5, 1), "");
}

TEST_F(GridRows, ColumnsInsertedAndRemovedCarryCellsRecordsAndHiddenFlags)
{
    TCellProperties* record = Grid->GetCellProperties(1, 3);
    Grid->SetCellEx(3, 1, "three");
    Grid->HideColumn(3);
    // With column 3 hidden the grid counts four columns, and the new one makes five. The hidden
    // flag is kept by real index and goes from 3 to 4 with its text.
    Grid->InsertCols(1, 1);
    EXPECT_EQ(Grid->GetColCount(), 5);
    EXPECT_EQ(Grid->GetGridCell(2, 3), "r3");
    EXPECT_EQ(Grid->GetGridObject(2, 3), record);
    EXPECT_EQ(Grid->GetGridCell(1, 3), "");
    EXPECT_EQ(Grid->GetColWidths(1), Grid->GetDefaultColWidth());
    EXPECT_TRUE(Grid->IsHiddenColumn(4));
    EXPECT_EQ(Grid->GetCellsEx(4, 1), "three");
    bool reported = false;
    Grid->OnCellsChanged = [&](TObject*, const TRect&) { reported = true; };
    // Takes out the column of labels together with its record, and the hidden column slides back
    // to real index 3.
    Grid->RemoveCols(2, 1);
    EXPECT_TRUE(reported);
    EXPECT_EQ(Grid->GetColCount(), 4);
    EXPECT_TRUE(Grid->IsHiddenColumn(3));
    EXPECT_EQ(Grid->GetCellsEx(3, 1), "three");
    Grid->UnHideColumnsAll();
    EXPECT_EQ(Grid->GetColCount(), 5);
}

TEST_F(GridRows, SelectedRowsAreRemovedOrHiddenByTheirMarks)
{
    Grid->GetMouseActions()->DisjunctRowSelect = true;
    // Persistent marks outlast hiding and showing, so the marks on rows 2 and 5 set below serve
    // several operations in turn.
    Grid->GetMouseActions()->RowSelectPersistent = true;
    Grid->SetRowSelect(2, true);
    Grid->SetRowSelect(5, true);
    Grid->HideSelectedRows();
    EXPECT_EQ(Column(1), "r0,r1,r3,r4,r6,r7,r8,r9");
    Grid->UnHideRowList();
    // Row 0 is not marked either but stays, because fixed rows are left out of the hiding.
    Grid->HideUnSelectedRows();
    EXPECT_EQ(Column(1), "r0,r2,r5");
    Grid->UnHideRowList();
    Grid->GetMouseActions()->RowSelectPersistent = false;
    Grid->RemoveSelectedRows();
    EXPECT_EQ(Column(1), "r0,r1,r3,r4,r6,r7,r8,r9");
    EXPECT_FALSE(Grid->GetRowSelect(2));   // the marks went with their rows
    Grid->SetRowSelect(1, true);
    // Clearing empties the marked row's cells and keeps the row: r1 becomes an empty entry and the
    // count stays at eight.
    Grid->ClearSelection();
    EXPECT_EQ(Column(1), "r0,,r3,r4,r6,r7,r8,r9");
}

TEST_F(GridRows, ClearingTheGridTakesItsNodesAlong)
{
    Grid->AddNode(1, 3);
    // Contracting hides rows 2 and 3. The nine commas expected at the end stand for ten empty
    // rows, so clearing must bring these two back.
    Grid->ContractNode(1);
    Grid->Clear();
    EXPECT_EQ(Grid->GetNodeCount(), 0);
    EXPECT_EQ(Grid->NumHiddenRows(), 0);
    EXPECT_EQ(Column(1), ",,,,,,,,,");
}

TEST_F(GridRows, RunsOfEqualCellsInARowMergeAndSplit)
{
    const char* texts[] = {"", "x", "x", "x", "y"};
    for (int col = 0; col < 5; ++col)
        Grid->SetCellEx(col, 2, texts[col]);
    Grid->MergeRowCells(2, true);
    // Columns 1 to 3 hold the same text, so the first spans two more cells to the right. The lone
    // "y" has no equal neighbour and stays single.
    EXPECT_EQ(Grid->CellSpan(1, 2), (TPoint{2, 0}));
    EXPECT_FALSE(Grid->IsMergedCell(4, 2));
    Grid->SplitRowCells(2);
    EXPECT_FALSE(Grid->IsMergedCell(2, 2));
    Grid->MergeRowCells(2, true);
    Grid->SplitAllCells();
    EXPECT_FALSE(Grid->IsMergedCell(1, 2));
    // The literal's double backslash is one character, so the cell text begins with a bar and a
    // backslash, which is what makes the cell count as wide.
    Grid->SetCellEx(3, 3, "|\\x");
    EXPECT_TRUE(Grid->IsWideCell(3, 3));
    EXPECT_FALSE(Grid->IsWideCell(1, 3));
}

TEST_F(GridRows, WidthsFollowTheirColumnsWhenColumnsBeforeThemAreHidden)
{
    const int widths[] = {64, 10, 20, 30, 40};
    for (int col = 0; col < 5; ++col)
        Grid->SetColWidths(col, widths[col]);
    Grid->HideColumn(1);
    // The index counts hidden columns too. The real widths are 64, 10 (hidden), 20, 30, 40, so
    // index 3 is the 30 wide column; counted among the shown ones it would be the 40 wide.
    Grid->InsertCols(3, 1);   // a real column: between the 20 and the 30 wide ones
    std::vector<int> shown;
    for (int col = 0; col < Grid->GetColCount(); ++col)
        shown.push_back(Grid->GetColWidths(col));
    EXPECT_EQ(shown, (std::vector<int>{64, 20, Grid->GetDefaultColWidth(), 30, 40}));
    Grid->RemoveCols(2, 2);   // the 20 wide column and the new one
    Grid->UnHideColumn(1);
    shown.clear();
    for (int col = 0; col < Grid->GetColCount(); ++col)
        shown.push_back(Grid->GetColWidths(col));
    EXPECT_EQ(shown, (std::vector<int>{64, 10, 30, 40}));
}

TEST_F(GridRows, ClearingWhileCellsMoveDetachesRecordsInsteadOfFreeingThem)
{
    TCellProperties* record = Grid->GetCellProperties(2, 2);
    // While this flag is set, clearing only drops the pointer from the cell. It must be reset
    // afterwards, or later clearing would leave records without an owner.
    Grid->SetMovingCells(true);
    Grid->ClearRows(2, 1);
    Grid->SetMovingCells(false);
    EXPECT_EQ(Grid->GetGridObject(2, 2), nullptr);
    EXPECT_EQ(Grid->GetGridCell(1, 2), "");
    delete record;   // still alive: whoever detached it owns it now
}

TEST_F(GridRows, DuplicatesMergesAndLookups)
{
    Grid->SetRowCount(4);
    Grid->SetCellEx(2, 1, "a");
    Grid->SetCellEx(2, 2, "A");
    Grid->SetCellEx(2, 3, "b");
    // With true, "A" counts as equal to "a". The first of the equal rows stays and the later one
    // is removed whole, leaving three rows.
    Grid->RemoveDuplicates(2, true);
    EXPECT_EQ(Column(2), ",a,b");

    Grid->SetRowCount(6);
    const char* texts[] = {"", "x", "x", "y", "y", "y"};
    for (int row = 0; row < 6; ++row)
        Grid->SetCellEx(3, row, texts[row]);
    // With false the equal texts in rows 1 and 2 stay apart; the same call with true joins them.
    Grid->MergeColumnCells(3, false);
    EXPECT_FALSE(Grid->IsMergedCell(3, 1));
    Grid->MergeColumnCells(3, true);
    EXPECT_EQ(Grid->CellSpan(3, 1), (TPoint{0, 1}));
    EXPECT_EQ(Grid->CellSpan(3, 3), (TPoint{0, 2}));
    Grid->SplitColumnCells(3);
    EXPECT_FALSE(Grid->IsMergedCell(3, 4));

    Grid->SetCellEx(1, 1, "a");
    Grid->SetCellEx(4, 1, "b");
    // Column 4's text is joined to column 1's with the separator between, and column 4 is then
    // removed, so five columns become four.
    Grid->MergeCols(1, 4, " ");
    EXPECT_EQ(Grid->GetCellEx(1, 1), "a b");
    EXPECT_EQ(Grid->GetColCount(), 4);

    int col = -1, row = -1;
    Grid->SetCellEx(2, 4, "x");
    // "x" now stands in column 3 at rows 1 and 2 and in column 2 at row 4. The answer (3, 1) shows
    // that the upper row wins over the column further left.
    EXPECT_TRUE(Grid->IsCell("x", col, row));
    EXPECT_EQ(col, 3);
    EXPECT_EQ(row, 1);
    EXPECT_FALSE(Grid->IsCell("nowhere", col, row));
}

}  // namespace

TEST_F(GridRows, KeyboardInsertionAndDeletionTellTheirRow)
{
    std::vector<int> inserted, deleted;
    Grid->OnAutoInsertRow = [&](TObject*, int row) { inserted.push_back(row); };
    Grid->OnAutoDeleteRow = [&](TObject*, int row) { deleted.push_back(row); };
    Grid->DoInsertRow(3);
    EXPECT_EQ(Column(1), "r0,r1,r2,,r3,r4,r5,r6,r7,r8,r9");
    Grid->DoDeleteRow(3);
    EXPECT_EQ(Column(1), "r0,r1,r2,r3,r4,r5,r6,r7,r8,r9");
    EXPECT_EQ(inserted, std::vector<int>{3});
    EXPECT_EQ(deleted, std::vector<int>{3});

    // The only normal row is emptied, not removed.
    Grid->SetRowCount(2);
    // Row 0 is fixed and row 1 is the last normal row, so its text goes and the row count stays at
    // 2.
    Grid->DoDeleteRow(1);
    EXPECT_EQ(Grid->GetRowCount(), 2);
    EXPECT_EQ(Column(1), "r0,");
}

TEST_F(GridRows, KeyboardInsertionAndDeletionBelowAContractedNodeHitTheRowShown)
{
    Grid->AddNode(1, 3);
    Grid->AddNode(4, 2);
    Grid->ContractNode(1);   // display row 4 shows r6
    // The contracted node hides rows 2 and 3, so display row 4 is real row 6. The new row must go
    // in front of r6, not in front of r4.
    Grid->DoInsertRow(4);
    Grid->ExpandAll();
    EXPECT_EQ(Column(1), "r0,r1,r2,r3,r4,r5,,r6,r7,r8,r9");
    Grid->ContractNode(1);
    // Real row 6 is the empty one just inserted, so display row 5 is real row 7. Taken as a real
    // index, 5 would delete r5.
    Grid->DoDeleteRow(5);   // r6
    Grid->ExpandAll();
    EXPECT_EQ(Column(1), "r0,r1,r2,r3,r4,r5,,r7,r8,r9");
}

TEST_F(GridRows, ListedColumnsKeepTheirRunsMergedWithinTheColumnsBefore)
{
    const char* first[] = {"a", "a", "a", "b", "b"};
    const char* second[] = {"p", "p", "q", "q", "q"};
    for (int row = 1; row <= 5; ++row) {
        Grid->SetCellEx(2, row, first[row - 1]);
        Grid->SetCellEx(3, row, second[row - 1]);
    }
    // Gives one digit per row: how many rows high the block is that the cell belongs to, with 1
    // for a single cell.
    auto spans = [&](int col) {
        std::string out;
        for (int row = 1; row <= 5; ++row)
            out += std::to_string(Grid->CellSpan(col, row).Y + 1);
        return out;
    };
    Grid->GetMergedColumns()->Add(2);
    EXPECT_EQ(spans(2), "33322");   // every cell of a block reads the block's height: rows 1-3 and 4-5
    // Column 3 has "q" in rows 3-5, but column 2 changes from "a" to "b" after row 3. The run is
    // cut there into row 3 alone and rows 4-5.
    Grid->GetMergedColumns()->Add(3);
    EXPECT_EQ(Grid->CellSpan(3, 1).Y, 1);   // rows 1-2
    EXPECT_FALSE(Grid->IsMergedCell(3, 3));   // row 3 leaves the block of rows 1-3 in column 2 alone
    EXPECT_EQ(Grid->CellSpan(3, 4).Y, 1);   // rows 4-5
    // Without column 2 in the list nothing cuts the runs of column 3 any more, so the remaining
    // columns have to be merged anew.
    Grid->GetMergedColumns()->Delete(0);
    EXPECT_FALSE(Grid->IsMergedCell(2, 1));
    EXPECT_EQ(Grid->CellSpan(3, 3).Y, 2);   // rows 3-5 now
}

TEST_F(GridRows, CountsPastTheIntRangeAndColumnsThatAreNotThereLoseNothing)
{
    constexpr int Max = std::numeric_limits<int>::max();
    // Adding such a count to its start goes past the int range: 2 + Max would wrap to a negative
    // end. The operations here have to leave sizes and labels as they were, as they run one after
    // another on the same grid.
    const std::pair<const char*, std::function<void()>> ops[] = {
        {"ClearRows", [&] { Grid->ClearRows(12, Max); }},
        {"ClearCols", [&] { Grid->ClearCols(6, Max); }},
        {"ClearNormalRows", [&] { Grid->ClearNormalRows(12, Max); }},
        {"ClearNormalCols", [&] { Grid->ClearNormalCols(6, Max); }},
        {"MergeCols into a column before the first", [&] { Grid->MergeCols(-1, 1, ","); }},
        {"MergeCols into itself", [&] { Grid->MergeCols(1, 1, ","); }},
        {"MergeCols from past the last", [&] { Grid->MergeCols(1, 100, ","); }},
        {"RemoveDuplicates of a column past the last", [&] { Grid->RemoveDuplicates(100, true); }},
        {"SwapColumns with a column past the last", [&] { Grid->SwapColumns(1, 100); }},
        {"InsertRows past the int range", [&] { Grid->InsertRows(2, Max); }},
        {"InsertCols past the int range", [&] { Grid->InsertCols(1, Max); }},
    };
    const std::string all = Column(1);
    for (const auto& op : ops) {
        SCOPED_TRACE(op.first);
        op.second();
        EXPECT_EQ(Grid->GetColCount(), 5);
        EXPECT_EQ(Grid->GetRowCount(), 10);
        EXPECT_EQ(Column(1), all);
    }
    // The count is cut to the rows there are, so rows 8 and 9 are emptied and the grid keeps its
    // size.
    Grid->ClearRows(8, Max);   // from a row in the grid to its end
    EXPECT_EQ(Column(1), "r0,r1,r2,r3,r4,r5,r6,r7,,");
}

TEST_F(GridRows, RowsInTheSelectionRectangleAreTheOnesRemovedOrHidden)
{
    struct Case {
        const char* name;
        void (TVedIvuzedOvuv::*op)();
        const char* left;
    } cases[] = {
        {"HideSelectedRows", &TVedIvuzedOvuv::HideSelectedRows, "r0,r1,r2,r5,r6,r7,r8,r9"},
        {"HideUnSelectedRows", &TVedIvuzedOvuv::HideUnSelectedRows, "r0,r3,r4"},
        {"RemoveSelectedRows", &TVedIvuzedOvuv::RemoveSelectedRows, "r0,r1,r2,r5,r6,r7,r8,r9"},
        {"RemoveUnSelectedRows", &TVedIvuzedOvuv::RemoveUnSelectedRows, "r0,r3,r4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one grid, so each starts by undoing the last: first the hidden rows
        // return, then the count makes up for removed ones, then the labels are written again.
        Grid->UnHideRowList();
        Grid->SetRowCount(10);
        for (int row = 0; row < 10; ++row)
            Grid->SetCellEx(1, row, "r" + std::to_string(row));
        Grid->SetSelection(TGridRect{1, 3, 3, 4});
        (Grid->*c.op)();
        EXPECT_EQ(Column(1), c.left);
    }
}

TEST_F(GridRows, ColumnMergesComeApartInHiddenColumnsAndIgnoreColumnsThatAreNotThere)
{
    for (int row = 1; row <= 3; ++row)
        Grid->SetCellEx(4, row, "x");
    Grid->GetMergedColumns()->Add(4);
    ASSERT_TRUE(Grid->IsMergedCell(4, 1));
    Grid->HideColumn(4);
    // The column leaves the list while it is hidden, so its block must be ended out of view, or it
    // would reappear with the column.
    Grid->GetMergedColumns()->Delete(0);
    Grid->UnHideColumn(4);
    EXPECT_FALSE(Grid->IsMergedCell(4, 1)) << "the hidden column came back with its old block";

    const std::string all = Column(1);
    // Below the first column, just past the last of five, and both ends of the int range. Column 4
    // is listed afresh in each pass, so its block of rows 1-3 shows whether the bad index
    // disturbed the merging.
    for (const int col : {-1, 5, std::numeric_limits<int>::max(), std::numeric_limits<int>::min()}) {
        SCOPED_TRACE(col);
        Grid->GetMergedColumns()->Clear();
        Grid->GetMergedColumns()->Add(4);
        Grid->GetMergedColumns()->Add(col);
        EXPECT_EQ(Grid->CellSpan(4, 1), (TPoint{0, 2}));
        EXPECT_EQ(Column(1), all);
    }
}

TEST_F(GridRows, RowsAddedAfterEveryNormalRowWentShowTheSelectionAndTakeClicks)
{
    Grid->SetRow(3);
    Grid->RemoveRows(1, 9);
    ASSERT_TRUE(Grid->GetSelectionHidden());
    Grid->AddRow();
    Grid->AddRow();
    Grid->AddRow();
    EXPECT_FALSE(Grid->GetSelectionHidden());
    // A real click in the cell's middle checks that the mouse finds the new rows, beyond the
    // hidden flag having been cleared.
    const TRect r = Grid->CellRect(2, 2);
    SendMouseDown(Grid, (r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
    SendMouseUp(Grid, (r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
    EXPECT_EQ(Grid->GetRow(), 2);
    EXPECT_EQ(Grid->GetCol(), 2);
    EXPECT_TRUE(Grid->IsSelected(2, 2));
    // Rows the program adds by the count bring it back as well.
    Grid->RemoveRows(0, Grid->GetRowCount());
    ASSERT_TRUE(Grid->GetSelectionHidden());
    Grid->SetRowCount(5);
    EXPECT_FALSE(Grid->GetSelectionHidden());
    // Every row gone, fixed ones too, and counts at the ends of the int range: nothing breaks, rows come back.
    constexpr int most = std::numeric_limits<int>::max(), least = std::numeric_limits<int>::min();
    Grid->RemoveRows(0, most);
    EXPECT_EQ(Grid->GetRowCount(), 0);
    // The grid is empty here, so these calls check bounds only: a range ending below row 0, a
    // negative count, and a start and count whose sum overflows.
    Grid->RemoveRows(least, 3);
    Grid->RemoveRows(0, least);
    Grid->RemoveRowsInternal(most, most);
    Grid->AddRow();
    // The first row added takes index 0, so a second is needed before row 1 can hold a text.
    Grid->AddRow();
    Grid->SetCells(1, 1, "back");
    EXPECT_EQ(Column(1), ",back");
    EXPECT_FALSE(Grid->GetSelectionHidden());
}

TEST_F(GridRows, ABlockCutByRemovedOrInsertedRowsKeepsTheRowsItHasLeftOrTakesTheNewOnesIn)
{
    // Both removals: the public one and the internal one the row operations share.
    for (const bool internal : {false, true}) {
        SCOPED_TRACE(internal ? "RemoveRowsInternal" : "RemoveRows");
        // Each pass cuts up its own grid, so both kinds of removal start from the same ten rows.
        GridFixture fresh;
        TVedIvuzedOvuv* grid = fresh.Grid;
        for (int row = 0; row < 10; ++row)
            grid->SetCellEx(1, row, "r" + std::to_string(row));
        auto remove = [&](int row, int count) {
            internal ? grid->RemoveRowsInternal(row, count) : grid->RemoveRows(row, count);
        };
        // The base row of rows 2-4 goes: rows 3 and 4 (now 2 and 3) stay one cell, showing row 3's text.
        grid->MergeCells(1, 2, 2, 3);
        remove(2, 1);
        EXPECT_EQ(grid->FullCell(2, 3), (TGridRect{1, 2, 2, 3}));
        EXPECT_EQ(grid->GetCellEx(1, 3), "r3");
        EXPECT_FALSE(grid->IsMergedCell(1, 1));
        EXPECT_FALSE(grid->IsMergedCell(1, 4));
        // A middle row of rows 5-7 goes: the row below the block does not slip into it.
        grid->MergeCells(1, 5, 1, 3);
        // Row 5 holds r6 by now, so the block covers r6, r7 and r8. Without r7 it must shrink to
        // rows 5-6; a block that kept its height of three would swallow r9.
        remove(6, 1);
        EXPECT_EQ(grid->FullCell(1, 6), (TGridRect{1, 5, 1, 6}));
        EXPECT_EQ(grid->GetCellEx(1, 6), "r6");
        EXPECT_FALSE(grid->IsMergedCell(1, 7));
        EXPECT_EQ(grid->GetCellEx(1, 7), "r9");
        // Rows removed across two blocks: the end of one and the start of the other stay.
        remove(3, 3);
        // Column() reads the test's own Grid, so the labels of this pass's grid are joined here by
        // hand.
        std::string column;
        for (int row = 0; row < grid->GetRowCount(); ++row)
            column += (row ? "," : "") + grid->GetGridCell(1, row);
        EXPECT_EQ(column, "r0,r1,r3,r8,r9");
        // The first block keeps only r3 but is still two columns wide. Of the second only r8 is
        // left, and a single cell is no longer a block.
        EXPECT_EQ(grid->FullCell(2, 2), (TGridRect{1, 2, 2, 2}));
        EXPECT_FALSE(grid->IsMergedCell(1, 3));
    }
    // A row inserted inside a block joins it; one inserted at its top row pushes it down whole.
    Grid->MergeCells(1, 2, 1, 3);
    // Row 3 lies inside the block on rows 2-4, which therefore grows by two to rows 2-6. FullCell
    // asked from its last cell returns the whole block.
    Grid->InsertRows(3, 2);
    EXPECT_EQ(Grid->FullCell(1, 6), (TGridRect{1, 2, 1, 6}));
    EXPECT_EQ(Grid->GetCellEx(1, 4), "r2");
    EXPECT_FALSE(Grid->IsMergedCell(1, 7));
    Grid->InsertRows(2, 1);
    EXPECT_EQ(Grid->FullCell(1, 3), (TGridRect{1, 3, 1, 7}));
    EXPECT_FALSE(Grid->IsMergedCell(1, 2));
}
