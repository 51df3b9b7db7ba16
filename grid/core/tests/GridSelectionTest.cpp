// The selection model: row and column flags with their index checks, the cell list (no aliasing of far
// cells), what counts as selected, and the selected text's line breaks.
#include "grid/core/tests/GridTestSupport.h"
#include "grid/exchange/GridDragDrop.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace {

struct GridSelection : ::testing::Test, GridFixture {};

TEST_F(GridSelection, RowAndColumnFlagsCheckTheirIndexes)
{
    Grid->HideRows(3, 4);
    const int total = Grid->GetRowCount() + Grid->NumHiddenRows();
    EXPECT_THROW(Grid->GetRowSelect(total), ZOriDidiDeriv);
    EXPECT_THROW(Grid->SetRowSelect(-1, true), ZOriDidiDeriv);
    EXPECT_NO_THROW(Grid->GetRowSelect(total - 1));
    EXPECT_THROW(Grid->GetColSelect(Grid->GetColCount()), ZOriDidiDeriv);
    try {
        Grid->GetRowSelect(total);
    } catch (const ZOriDidiDeriv& e) {
        EXPECT_EQ(AnsiString(e.Message()), "Invalid row accessed");
    }
}

TEST_F(GridSelection, WithoutDisjunctRowsTheRectangleAnswers)
{
    Grid->SetRow(3);
    EXPECT_TRUE(Grid->GetRowSelect(3));
    EXPECT_EQ(Grid->GetRowSelectCount(), 1);
    Grid->SelectRows(2, 3);
    EXPECT_EQ(Grid->GetSelection(), (TGridRect{1, 2, 4, 4}));
    EXPECT_EQ(Grid->GetRowSelectCount(), 3);
    EXPECT_FALSE(Grid->IsSelected(0, 3));   // fixed cells never count
    EXPECT_TRUE(Grid->IsSelected(1, 3));
    Grid->HideSelection();
    EXPECT_FALSE(Grid->IsSelected(1, 3));
}

TEST_F(GridSelection, AHiddenSelectionShowsNoCellUntilTheSelectionIsSetAgain)
{
    Grid->SetSelection(TGridRect{1, 2, 3, 3});
    Grid->HideSelection();
    EXPECT_FALSE(Grid->GetRowSelect(2));
    EXPECT_FALSE(Grid->GetSelectedCells(1, 2));
    EXPECT_FALSE(Grid->IsSelected(2, 3));
    // Copying the rectangle into the row marks marks none of its rows.
    Grid->GetMouseActions()->DisjunctRowSelect = true;
    Grid->SelectToRowSelect(false);
    EXPECT_FALSE(Grid->GetRowSelect(2));
    Grid->GetMouseActions()->DisjunctRowSelect = false;
    Grid->UnHideSelection();
    EXPECT_EQ(Grid->GetSelection(), (TGridRect{1, 2, 3, 3}));
    EXPECT_TRUE(Grid->IsSelected(2, 3));
    // A selection set while hidden shows.
    Grid->HideSelection();
    Grid->SetRow(4);
    EXPECT_TRUE(Grid->IsSelected(Grid->GetCol(), 4));
    EXPECT_TRUE(Grid->GetRowSelect(4));
}

TEST_F(GridSelection, DisjunctRowsFollowRealRowsWhenPersistent)
{
    Grid->GetMouseActions()->DisjunctRowSelect = true;
    Grid->GetMouseActions()->RowSelectPersistent = true;
    Grid->SelectRows(5, 1);
    EXPECT_TRUE(Grid->IsSelected(1, 5));
    Grid->HideRow(2);
    EXPECT_TRUE(Grid->IsSelected(1, 4));   // real row 5 now shows at display row 4
    EXPECT_EQ(Grid->GetRowSelectCount(), 1);
    Grid->ClearRowSelect();
    EXPECT_EQ(Grid->GetRowSelectCount(), 0);
}

// With rows hidden above, picking the shown rows marks every one of them down to the last, as copying the
// rectangle into the marks does.
TEST_F(GridSelection, PickingRowsMarksTheLastShownRowsWithRowsHiddenAbove)
{
    for (bool persistent : {false, true}) {
        SCOPED_TRACE(persistent);
        GridFixture f;
        f.Grid->GetMouseActions()->DisjunctRowSelect = true;
        f.Grid->GetMouseActions()->RowSelectPersistent = persistent;
        f.Grid->HideRows(1, 2);
        f.Grid->SetSelection(TGridRect{1, 1, 4, f.Grid->GetRowCount() - 1});
        f.Grid->SelectRows(1, f.Grid->GetRowCount() - 1);
        for (int row = 1; row < f.Grid->GetRowCount(); ++row)
            EXPECT_TRUE(f.Grid->IsSelected(1, row)) << row;
        EXPECT_EQ(f.Grid->GetRowSelectCount(), 7);
        const AnsiString picked = f.Grid->SelectedText();
        f.Grid->ClearRowSelect();
        f.Grid->SelectToRowSelect(true);
        EXPECT_EQ(f.Grid->GetRowSelectCount(), 7);
        EXPECT_EQ(f.Grid->SelectedText(), picked);
    }
}

TEST_F(GridSelection, FarCellsNeverAliasAndTheListKeepsItsOrder)
{
    Grid->GetMouseActions()->DisjunctCellSelect = true;
    Grid->SetSelectedCells(1, 65536, true);
    Grid->SetSelectedCells(65537, 2, true);
    EXPECT_FALSE(Grid->GetSelectedCells(1, 0));
    EXPECT_FALSE(Grid->GetSelectedCells(1, 2));
    EXPECT_TRUE(Grid->GetSelectedCells(1, 65536));
    EXPECT_EQ(Grid->GetSelectedCell(1), (TGridCoord{65537, 2}));
    Grid->SetSelectedCells(1, 65536, true);   // no duplicates
    Grid->SetRowCount(70000);
    Grid->GetMouseActions()->DisjunctRowSelect = true;
    Grid->SetRowSelect(65536 + 5, true);
    EXPECT_FALSE(Grid->GetRowSelect(5));
    EXPECT_TRUE(Grid->IsSelected(1, 65541));
    Grid->SetSelectedCells(65537, 2, false);
    EXPECT_EQ(Grid->GetSelectedCellsCount(), 1);
}

TEST_F(GridSelection, TheCellCountGrowsFromRangesInDisjunctModeOnly)
{
    EXPECT_EQ(Grid->GetSelectedCellsCount(), 0);   // a lone current cell
    Grid->SetSelection(TGridRect{1, 1, 3, 2});
    EXPECT_EQ(Grid->GetSelectedCellsCount(), 6);
    Grid->GetMouseActions()->DisjunctCellSelect = true;
    Grid->ClearSelectedCells();
    Grid->SetSelection(TGridRect{1, 1, 2, 2});
    EXPECT_EQ(Grid->GetSelectedCellsCount(), 4);
    Grid->SetSelection(TGridRect{4, 4, 4, 4});
    EXPECT_EQ(Grid->GetSelectedCellsCount(), 4);
}

TEST_F(GridSelection, AMillionCellRangeJoinsTheDisjunctCellsInOnePass)
{
    // Each cell of the range is looked up among those listed once: a million cells take a moment, not hours.
    Grid->SetColCount(1001);
    Grid->SetRowCount(1001);
    Grid->GetMouseActions()->DisjunctCellSelect = true;
    Grid->SetSelectedCells(5, 5, true);
    Grid->SetSelectedCells(1000, 1000, true);
    Grid->SetSelection(TGridRect{1, 1, 1000, 999});
    EXPECT_EQ(Grid->GetSelectedCellsCount(), 1000 * 999 + 1);
    EXPECT_EQ(Grid->GetSelectedCell(0), (TGridCoord{5, 5}));
    EXPECT_EQ(Grid->GetSelectedCell(1), (TGridCoord{1000, 1000}));
    EXPECT_EQ(Grid->GetSelectedCell(2), (TGridCoord{1, 1}));
    EXPECT_EQ(Grid->GetSelectedCell(1000 * 999), (TGridCoord{1000, 999}));
}

TEST_F(GridSelection, SelectedTextBreaksBetweenRowsOnly)
{
    for (int row = 1; row < 10; ++row) {
        Grid->SetCellEx(1, row, "a" + std::to_string(row));
        Grid->SetCellEx(2, row, "b" + std::to_string(row));
    }
    Grid->SetSelection(TGridRect{1, 1, 2, 2});
    EXPECT_EQ(Grid->SelectedText(), "a1\tb1\r\na2\tb2");
    // Marked rows below the rectangle's bottom still get their line breaks, and none follows the last.
    Grid->GetMouseActions()->DisjunctRowSelect = true;
    Grid->SetRowSelect(2, true);
    Grid->SetRowSelect(5, true);
    Grid->SetRowSelect(7, true);
    EXPECT_EQ(Grid->SelectedText(), "a2\tb2\r\na5\tb5\r\na7\tb7");
    Grid->SetCopyMultiLineAsCSV(true);
    Grid->SetCellEx(1, 5, "x\r\ny");
    Grid->SetMultilinecells(true);
    EXPECT_EQ(Grid->SelectedText().find("a5"), std::string::npos);
    EXPECT_NE(Grid->SelectedText().find("\"x"), std::string::npos);
}

TEST_F(GridSelection, WholeRowsDraggedOutTakeEveryColumn)
{
    // A row-select grid dragging entire rows gives the drop target every column from 0, as the drop puts
    // them from column 0; otherwise the rectangle's columns.
    for (int col = 0; col < Grid->GetColCount(); ++col)
        Grid->SetCellEx(col, 2, "c" + std::to_string(col));
    Grid->SetOptions(Grid->GetOptions() + goRowSelect);
    Grid->SetSelection(TGridRect{1, 2, Grid->GetColCount() - 1, 2});
    EXPECT_EQ(Grid->SelectedText(), "c1\tc2\tc3\tc4");
    Grid->GetDragDropSettings()->SetOleEntireRows(true);
    EXPECT_EQ(Grid->SelectedText(), "c0\tc1\tc2\tc3\tc4");
    Grid->SetOptions(Grid->GetOptions() - goRowSelect);
    Grid->SetSelection(TGridRect{2, 2, 3, 2});
    EXPECT_EQ(Grid->SelectedText(), "c2\tc3");
}

TEST_F(GridSelection, TheRectangleCopiesIntoTheFlags)
{
    Grid->GetMouseActions()->DisjunctRowSelect = true;
    Grid->GetMouseActions()->DisjunctColSelect = true;
    Grid->SetRowSelect(7, true);
    Grid->SetSelection(TGridRect{2, 2, 3, 4});
    Grid->SelectToRowSelect(false);   // rows outside keep their flags
    EXPECT_TRUE(Grid->GetRowSelect(7));
    EXPECT_EQ(Grid->GetRowSelectCount(), 4);
    Grid->SelectToRowSelect(true);    // rows outside are cleared
    EXPECT_FALSE(Grid->GetRowSelect(7));
    EXPECT_EQ(Grid->GetRowSelectCount(), 3);
    Grid->SelectToColSelect(true);
    EXPECT_EQ(Grid->GetColSelectCount(), 2);
    EXPECT_TRUE(Grid->IsSelected(1, 2));   // disjunct rows answer first
    Grid->SelectCols(4, 5);               // cut to the columns there are
    EXPECT_EQ(Grid->GetColSelectCount(), 3);
    Grid->ClearColSelect();
    Grid->ClearRowSelect();
    EXPECT_EQ(Grid->GetColSelectCount(), 0);
    EXPECT_EQ(Grid->GetRowSelectCount(), 0);
}

TEST_F(GridSelection, ModifiedMarks)
{
    EXPECT_FALSE(Grid->GetRowModified(3));
    Grid->SetRowModified(3, true);
    EXPECT_TRUE(Grid->GetRowModified(3));
    EXPECT_FALSE(Grid->GetRowModified(2));
    Grid->ClearModifiedRows();
    EXPECT_FALSE(Grid->GetRowModified(3));
}

TEST_F(GridSelection, ARowBeyondTheGridTakesNoModifiedMark)
{
    const int beyond = Grid->GetRowCount() + Grid->NumHiddenRows();
    for (const int row : {beyond, 1000000, INT_MAX}) {
        SCOPED_TRACE(row);
        Grid->SetRowModified(row, true);
        EXPECT_FALSE(Grid->GetRowModified(row));
    }
    Grid->SetRowModified(beyond - 1, true);   // the last row still takes one
    EXPECT_TRUE(Grid->GetRowModified(beyond - 1));
}

// Counts reaching to the end of the int range select up to the last row or column there is.
TEST_F(GridSelection, RangesAsLongAsTheIntRangeEndAtTheGridsEdge)
{
    const int lastCol = Grid->GetColCount() - 1, lastRow = Grid->GetRowCount() - 1;
    Grid->SelectRows(2, INT_MAX);
    EXPECT_EQ(Grid->GetSelection(), (TGridRect{1, 2, lastCol, lastRow}));
    Grid->SelectCols(2, INT_MAX);
    EXPECT_EQ(Grid->GetSelection(), (TGridRect{2, 1, lastCol, lastRow}));

    Grid->GetMouseActions()->DisjunctRowSelect = true;
    Grid->GetMouseActions()->DisjunctColSelect = true;
    Grid->SelectRows(lastRow, INT_MAX);
    Grid->SelectRows(INT_MIN, 3);   // ends before the first row
    EXPECT_EQ(Grid->GetRowSelectCount(), 1);
    Grid->SelectCols(lastCol, INT_MAX);
    Grid->SelectCols(INT_MIN, 3);
    EXPECT_EQ(Grid->GetColSelectCount(), 1);
}

}  // namespace
