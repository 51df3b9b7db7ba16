// The string grid's input driven by messages: clicks and double clicks with their events, drag selection,
// in-cell check boxes, radio groups and node glyphs, anchors, the click that sorts, the fixed bands' own
// sizing, column moves, the wheel and panning, the keys, proportional scroll bars, the update lock, the
// grid's timer and drag scrolling.
#include "framework/system/Desktop.h"
#include "framework/system/TestClock.h"
#include "framework/testing/TestKit.h"
#include "grid/core/tests/GridTestSupport.h"
#include "grid/support/Gxobj.h"
#include "framework/controls/Clipbrd.h"
#include "framework/controls/ExtCtrls.h"
#include "framework/controls/StdCtrls.h"
#include "grid/core/GridEditors.h"

#include <gtest/gtest.h>

#include <climits>

#include <limits>
#include <string>
#include <vector>

namespace {

// Sizes the fixture's grid, names every cell by its place ("col:row"), shows it and gives it the focus.
void FillAndFocus(GridFixture& f, int cols, int rows)
{
    // The size is set before the texts so that all cells exist. The form is shown before SetFocus,
    // since a control on a hidden form cannot take the focus.
    f.Grid->SetColCount(cols);
    f.Grid->SetRowCount(rows);
    for (int c = 0; c < cols; ++c)
        for (int r = 0; r < rows; ++r)
            f.Grid->SetCells(c, r, IntToStr(c) + ":" + IntToStr(r));
    f.Form->Show();
    f.Grid->SetFocus();
}

// Common ground for the input tests: a grid of 6 columns and 12 rows with one fixed row and one
// fixed column. Each test gets a new one, so options and handlers set in a test do not reach the
// next.
struct GridInput : ::testing::Test, GridFixture {
    GridInput()
    {
        // Without border and scroll bars the cells start at the client's corner and nothing takes
        // space from them. The bounds are smaller than the content, which leaves columns and rows
        // to scroll to.
        Grid->SetBorderStyle(bsNone);
        Grid->SetScrollBars(ssNone);
        Grid->SetBounds(0, 0, 64 * 5, 21 * 8);
        FillAndFocus(*this, 6, 12);
    }
    // The middle of a cell in view.
    TPoint Mid(int col, int row) const
    {
        // The result is in client coordinates, as the mouse helpers expect. It is read from the
        // layout of the moment, so it must be asked again after scrolling or sizing.
        const TRect r = Grid->CellRect(col, row);
        return {(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
    }
    void Click(int col, int row, TShiftState shift = {})
    {
        const TPoint p = Mid(col, row);
        SendClick(Grid, p.X, p.Y, mbLeft, shift);
    }
    // Tests that care about the order of different events write them all here, so one comparison
    // checks order and completeness together.
    std::vector<std::string> Log;
    void Note(const std::string& what) { Log.push_back(what); }
};

// The column comes first, whatever order an event passes its arguments in. Several events here
// take the row first, so each handler has to name its parameters correctly.
std::string Cell(int col, int row) { return std::to_string(col) + "," + std::to_string(row); }

// ---- clicks ----

TEST_F(GridInput, APlainClickMovesTheCellAndTellsItsEventsInOrder)
{
    // OnCanClickCell and OnClickCell pass row and column, OnSelectCell passes column and row. All
    // are noted as column and row.
    Grid->OnCanClickCell = [&](TObject*, int row, int col, bool&) { Note("can " + Cell(col, row)); };
    Grid->OnSelectCell = [&](TObject*, int col, int row, bool&) { Note("select " + Cell(col, row)); };
    Grid->OnClickCell = [&](TObject*, int row, int col) { Note("click " + Cell(col, row)); };
    Grid->OnSelectionChanged = [&](TObject*, int l, int t, int, int) { Note("changed " + Cell(l, t)); };
    Grid->OnClick = [&](TObject*) { Note("onclick"); };
    Click(3, 4);
    EXPECT_EQ(Grid->GetCol(), 3);
    EXPECT_EQ(Grid->GetRow(), 4);
    // One click is one OnClick, at the release: the current cell moving under the press is no click.
    EXPECT_EQ(Log, (std::vector<std::string>{"can 3,4", "select 3,4", "changed 3,4", "click 3,4", "onclick"}));

    // Refused: the press does nothing at all.
    Log.clear();
    // The new handler only refuses and writes nothing, so an empty log proves that none of the
    // other four events was told.
    Grid->OnCanClickCell = [&](TObject*, int, int, bool& allow) { allow = false; };
    Click(2, 2);
    EXPECT_EQ(Grid->GetCol(), 3);
    EXPECT_EQ(Grid->GetRow(), 4);
    EXPECT_TRUE(Log.empty());
}

TEST_F(GridInput, DoubleClicksTellTheRawDisplayCellAsTheApplicationUsesThem)
{
    // The application's grid: lines, range selection, no sizing, moving or editing.
    Grid->SetOptions({goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goRangeSelect, goDrawFocusSelected});
    // Four rows leave free space below the last one, which the clicks outside the cells need.
    Grid->SetRowCount(4);
    Grid->HideColumn(2);
    std::vector<std::string> cells;
    Grid->OnDblClick = [&](TObject*) { cells.push_back("dbl"); };
    // A coordinate with no cell under it arrives as -1: beside and below the cells gives "-1,-1",
    // below a column gives "2,-1". OnDblClick is told before it in all three cases.
    Grid->OnDblClickCell = [&](TObject*, int row, int col) { cells.push_back(Cell(col, row)); };
    const TPoint cell = Mid(2, 3);   // display column 2 is real column 3
    SendDblClick(Grid, cell.X, cell.Y);
    const TRect last = Grid->CellRect(Grid->GetColCount() - 1, 3);
    SendDblClick(Grid, last.Right + 5, last.Bottom + 5);   // beyond the last column and the last row
    SendDblClick(Grid, cell.X, last.Bottom + 5);           // below the last row
    EXPECT_EQ(cells, (std::vector<std::string>{"dbl", "2,3", "dbl", "-1,-1", "dbl", "2,-1"}));

    cells.clear();
    // With this option a double click beside the columns tells neither of the two events, not even
    // the -1 form seen above.
    Grid->SetFixedRowAlways(true);
    SendDblClick(Grid, last.Right + 5, 5);   // right of the last column: nothing with FixedRowAlways
    EXPECT_TRUE(cells.empty());
}

TEST_F(GridInput, DoubleClickOnAHeaderBorderAutoSizesInsteadOfReportingTheCell)
{
    // The wider grid leaves room for column 2 to grow while the borders under test stay in view.
    Grid->SetWidth(64 * 9);
    Grid->SetOptions(Grid->GetOptions() + goColSizing);
    // Both neighbours of the shared border get a long text, so sizing the wrong one would also
    // change a width and be told with index 3.
    Grid->SetCells(2, 5, "a text much wider than the column is");
    Grid->SetCells(3, 5, "another text much wider than its column");
    int cellEvents = 0;
    std::vector<int> sized;
    Grid->OnDblClickCell = [&](TObject*, int, int) { ++cellEvents; };
    Grid->OnEndColumnSize = [&](TObject*, int col) { sized.push_back(col); };
    const TRect header2 = Grid->CellRect(2, 0);
    SendDblClick(Grid, header2.Right - 1, 8);   // right border of column 2
    // The place of column 3 is read again, because the first double click made column 2 wider and
    // moved this border.
    SendDblClick(Grid, Grid->CellRect(3, 0).Left + 1, 8);   // left border of column 3: the column to its left
    EXPECT_EQ(sized, (std::vector<int>{2, 2}));
    EXPECT_GT(Grid->GetColWidths(2), 64);
    EXPECT_EQ(cellEvents, 0);

    // The first normal column's left border has no normal column left of it: nothing is sized.
    SendDblClick(Grid, Grid->CellRect(1, 0).Left + 1, 8);
    // The left neighbour of column 1 is the fixed column, which is not sized here. The double
    // click then counts as one on the cell and is told as such.
    EXPECT_EQ(sized.size(), 2u);
    EXPECT_EQ(cellEvents, 1);
}

TEST_F(GridInput, SizeZoneCoversBordersOfTheHeaderAndTheFirstNormalRow)
{
    Grid->SetOptions(Grid->GetOptions() + goColSizing);
    const TRect header = Grid->CellRect(2, 0);
    const TRect first = Grid->CellRect(2, 1);
    const TRect second = Grid->CellRect(2, 2);
    // The zone reaches a few pixels to both sides of a border: three left of it and two right of
    // it are inside, ten are not. It covers the header and row 1, but no longer row 2.
    struct Case {
        int x, y;
        bool zone;
    } cases[] = {
        {header.Right - 3, header.Top + 5, true},  {header.Left + 2, header.Top + 5, true},
        {header.Left + 10, header.Top + 5, false}, {first.Right - 2, first.Top + 5, true},
        {second.Right - 2, second.Top + 5, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Grid->InSizeZone(c.x, c.y), c.zone) << c.x << "," << c.y;
}

TEST_F(GridInput, DraggingSelectsTheRangeAndTellsTheChange)
{
    std::vector<TGridRect> changes;
    // This event gives the corners as left, top, right, bottom, the same order as TGridRect, so
    // they can be stored directly.
    Grid->OnSelectionChanged = [&](TObject*, int l, int t, int r, int b) { changes.push_back({l, t, r, b}); };
    const TPoint from = Mid(1, 2), to = Mid(3, 5);
    SendMouseDown(Grid, from.X, from.Y);
    SendMouseMove(Grid, to.X, to.Y, {ssLeft});
    SendMouseUp(Grid, to.X, to.Y);
    EXPECT_EQ(Grid->GetSelection(), (TGridRect{1, 2, 3, 5}));
    // The drag may tell changes on its way, so only the last one is compared with the final range.
    ASSERT_FALSE(changes.empty());
    EXPECT_EQ(changes.back(), (TGridRect{1, 2, 3, 5}));
}

TEST_F(GridInput, DraggingOverRowHeadersSelectsWholeRowsAndTheCornerSelectsAll)
{
    Grid->GetMouseActions()->RowSelect = true;
    Grid->GetMouseActions()->AllSelect = true;
    const TPoint from = Mid(0, 2), to = Mid(0, 5);
    SendMouseMove(Grid, from.X, from.Y);   // over a row header: the row-selection zone
    SendMouseDown(Grid, from.X, from.Y);
    SendMouseMove(Grid, to.X, to.Y, {ssLeft});
    SendMouseUp(Grid, to.X, to.Y);
    // The range reaches column 5 although that column is not fully in view: dragging over row
    // headers takes whole rows, without the fixed column.
    EXPECT_EQ(Grid->GetSelection(), (TGridRect{1, 2, 5, 5}));

    const TPoint corner = Mid(0, 0);
    SendMouseMove(Grid, corner.X, corner.Y);
    SendClick(Grid, corner.X, corner.Y);
    // All normal cells are selected, from 1,1 to the last column and row. The fixed row and column
    // are not part of it.
    EXPECT_EQ(Grid->GetSelection(), (TGridRect{1, 1, 5, 11}));
}

TEST_F(GridInput, APressOnSelectedCellsArmsADragThatStartsAfterFourPixels)
{
    Grid->GetDragDropSettings()->SetOleDropSource(true);
    // The pressed cell (2,3) lies inside this range. That makes the press a possible drag, not the
    // start of a new selection.
    const TGridRect range{1, 2, 3, 4};
    Grid->SetSelection(range);
    std::vector<std::string> drags;
    // The handler receives the text to be dragged, so the entry "2,3 2:3" is the cell followed by
    // its own text. It must come before the entry for the drag's start.
    Grid->OnOleDrag = [&](TObject*, int row, int col, const AnsiString& text, bool&) {
        drags.push_back(Cell(col, row) + " " + std::string(text.c_str()));
    };
    Grid->OnOleDragStart = [&](TObject*, int row, int col) { drags.push_back("start " + Cell(col, row)); };
    const TPoint p = Mid(2, 3);
    SendMouseDown(Grid, p.X, p.Y);
    EXPECT_EQ(Grid->GetSelection(), range);   // nothing changes on the press
    // Three pixels in either direction are still below the threshold, and the distance is measured
    // from the press, not from the last move.
    SendMouseMove(Grid, p.X + 3, p.Y, {ssLeft});
    SendMouseMove(Grid, p.X, p.Y - 3, {ssLeft});
    EXPECT_TRUE(drags.empty());
    SendMouseMove(Grid, p.X + 4, p.Y, {ssLeft});   // the drag runs (and ends at once without a screen)
    EXPECT_EQ(drags, (std::vector<std::string>{"2,3 2:3", "start 2,3"}));
    SendMouseUp(Grid, p.X + 4, p.Y);

    // Pressed and released without moving: a click that selects the cell.
    Grid->SetSelection(range);
    SendClick(Grid, p.X, p.Y);
    // Since the press changed nothing, the release has to do what an ordinary click would have
    // done: select the one cell.
    EXPECT_EQ(Grid->GetSelection(), (TGridRect{2, 3, 2, 3}));
    EXPECT_EQ(drags.size(), 2u);

    // Such a click on the second column of a merged block selects the block from its base cell.
    Grid->MergeCells(2, 3, 2, 1);
    Grid->SetSelection(range);
    // The horizontal middle of column 3 is taken from row 2, where that column is still a cell of
    // its own. In row 3 it belongs to the merged block.
    SendClick(Grid, (Grid->CellRect(3, 2).Left + Grid->CellRect(3, 2).Right) / 2, p.Y);
    EXPECT_EQ(Grid->GetSelection(), (TGridRect{2, 3, 3, 3}));
    EXPECT_EQ((TGridCoord{Grid->GetCol(), Grid->GetRow()}), (TGridCoord{2, 3}));
}

TEST_F(GridInput, TheResizeHandleDragsTheSelectionOutAndFillsItWithTheCopiedCells)
{
    Grid->SetSelectionResizer(true);
    Grid->SetSelectionRectangle(true);
    Grid->GetNavigation()->AllowSmartClipboard = true;
    // A single selected cell with the text "7" is dragged downwards, so the filled cells can be
    // told from their own texts such as "2:3".
    Grid->SetCells(2, 2, "7");
    Grid->SetSelection({2, 2, 2, 2});
    std::vector<TGridRect> told;
    Grid->OnSelectionResize = [&](TObject*, const TGridRect& from, const TGridRect& to) {
        told.push_back(from);
        told.push_back(to);
    };
    Grid->OnSelectionResized = [&](TObject*, const TGridRect& from, const TGridRect& to) {
        told.push_back(from);
        told.push_back(to);
    };
    const TRect corner = Grid->CellRect(2, 2);
    // The handle sits in the lower right corner of the selection. The move before the press lets
    // the grid notice that the pointer is over it.
    SendMouseMove(Grid, corner.Right - 3, corner.Bottom - 3);
    SendMouseDown(Grid, corner.Right - 3, corner.Bottom - 3);
    EXPECT_EQ(Grid->GetSelection(), (TGridRect{2, 2, 2, 2}));
    const TPoint target = Mid(2, 5);
    SendMouseMove(Grid, target.X, target.Y, {ssLeft});
    SendMouseUp(Grid, target.X, target.Y);

    const TGridRect grown{2, 2, 2, 5};
    EXPECT_EQ(Grid->GetSelection(), grown);
    // Two events with two rectangles each make four entries. Both must name the same old range and
    // the same new one.
    EXPECT_EQ(told, (std::vector<TGridRect>{{2, 2, 2, 2}, grown, {2, 2, 2, 2}, grown}));
    // Rows 2 to 5 take the copied text. Row 6, just below the new range, must keep its own.
    for (int row = 2; row <= 5; ++row)
        EXPECT_EQ(Grid->GetCells(2, row), "7") << row;
    EXPECT_EQ(Grid->GetCells(2, 6), "2:6");

    // A press away from the handle is an ordinary click.
    told.clear();
    Click(4, 4);
    EXPECT_TRUE(told.empty());
    EXPECT_EQ(Grid->GetSelection(), (TGridRect{4, 4, 4, 4}));
}

TEST_F(GridInput, FixedCellsOpenTheirEditorByTheChosenClick)
{
    enum Gesture { Double, Left, Right };
    // The rows setting governs the header row and the cols setting the fixed column. Each case
    // sets both, so a wrong pairing of setting and band would open or not open the editor against
    // the table.
    struct Case {
        const char* name;
        TGridFixedCellEdit rows, cols;
        Gesture gesture;
        int col, row;
        bool sizing;   // goColSizing and goRowSizing, pressed next to the border
        bool opens;
    } cases[] = {
        {"double click on a header", fceDblClick, fceNone, Double, 2, 0, false, true},
        {"double click on a row header", fceNone, fceDblClick, Double, 0, 3, false, true},
        {"left click on a header", fceLeftClick, fceNone, Left, 3, 0, false, true},
        {"left click on a header border that sizes", fceLeftClick, fceNone, Left, 3, 0, true, false},
        {"right click on a header", fceRightClick, fceNone, Right, 1, 0, false, true},
        {"right click with left-click editing", fceLeftClick, fceNone, Right, 1, 0, false, false},
        {"right click on a normal cell", fceRightClick, fceRightClick, Right, 2, 2, false, false},
    };
    // A new grid for each case keeps an editor left open, or an option set by one case, out of the
    // next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GridFixture fresh;
        TCountingGrid* g = fresh.Grid;
        g->SetColCount(5);
        g->SetRowCount(6);
        g->SetCells(c.col, c.row, "Kiln");
        fresh.Form->Show();
        g->GetMouseActions()->FixedRowsEdit = c.rows;
        g->GetMouseActions()->FixedColsEdit = c.cols;
        if (c.sizing)
            g->SetOptions(g->GetOptions() + goColSizing + goRowSizing);
        const TRect r = g->CellRect(c.col, c.row);
        // With sizing on, the press lands two pixels before the right border, where it belongs to
        // sizing and must not open the editor. Otherwise it hits the middle of the cell.
        const int x = c.sizing ? r.Right - 2 : (r.Left + r.Right) / 2, y = (r.Top + r.Bottom) / 2;
        if (c.gesture == Double)
            SendDblClick(g, x, y);
        else
            SendClick(g, x, y, c.gesture == Left ? mbLeft : mbRight);
        TGridTransEdit* editor = g->GetFixedCellEditor();
        // The editor control exists even when the gesture does not open it, so the cases that stay
        // closed can ask for its visibility.
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(editor->GetVisible(), c.opens);
        if (!c.opens)
            continue;
        EXPECT_EQ(editor->GetText(), "Kiln");
        // The editor is inset by one pixel on both sides, which leaves the cell's lines visible:
        // left plus 1, width minus 2.
        EXPECT_EQ(editor->GetLeft(), r.Left + 1);
        EXPECT_EQ(editor->GetWidth(), r.Width() - 2);
        editor->SetText("Steam box");
        // StopEdit reports that the text was taken, and only then does the cell hold it.
        EXPECT_TRUE(editor->StopEdit());
        EXPECT_EQ(g->GetCells(c.col, c.row), "Steam box");
    }
}

TEST_F(GridInput, EnterInTheFixedCellEditorStoresTheTextUnlessRefused)
{
    for (const bool refuse : {false, true}) {
        SCOPED_TRACE(refuse ? "refused" : "accepted");
        GridFixture fresh;
        TCountingGrid* g = fresh.Grid;
        g->SetColCount(5);
        g->SetRowCount(6);
        g->SetCells(2, 0, "Kiln");
        fresh.Form->Show();
        g->GetMouseActions()->FixedRowsEdit = fceDblClick;
        int validations = 0;
        // The handler counts as well as answers, so the test can tell a single validation from one
        // repeated when the editor loses the focus.
        g->OnCellValidate = [&](TObject*, int, int, AnsiString&, bool& valid) {
            ++validations;
            valid = !refuse;
        };
        const TRect r = g->CellRect(2, 0);
        SendDblClick(g, (r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
        TGridTransEdit* editor = g->GetFixedCellEditor();
        ASSERT_TRUE(editor->GetVisible());
        editor->SetText("Steam box");
        SendKeyTo(editor, VK_RETURN);
        EXPECT_EQ(validations, 1);
        EXPECT_EQ(g->GetCells(2, 0), refuse ? "Kiln" : "Steam box");
        // A refused text keeps the editor open for correction and leaves the cell at "Kiln". An
        // accepted one closes it and hands the focus back to the grid.
        EXPECT_EQ(editor->GetVisible(), refuse);
        EXPECT_EQ(editor->GetText(), "Steam box") << "no line break typed into it";
        if (!refuse) {
            EXPECT_TRUE(g->Focused());
            EXPECT_EQ(validations, 1) << "leaving the stored editor stores nothing more";
        }
    }
}

TEST_F(GridInput, AFixedCellMarkedEditableIsLeftToTheNormalEditor)
{
    Grid->GetMouseActions()->FixedRowsEdit = fceDblClick;
    // The handler declares the header row editable. Although FixedRowsEdit asks for a double
    // click, the editor for fixed cells must then stay closed.
    Grid->OnCanEditCell = [](TObject*, int row, int, bool& canEdit) { canEdit = row == 0; };
    const TPoint p = Mid(2, 0);
    SendDblClick(Grid, p.X, p.Y);
    EXPECT_FALSE(Grid->GetFixedCellEditor()->GetVisible());
}

TEST_F(GridInput, AHeaderPressDragsItsColumnAndEveryDragTellsItsEnd)
{
    Grid->GetDragDropSettings()->SetOleDropSource(true);
    Grid->SetEnhRowColMove(false);   // else an unselected header press moves the column inside the grid
    std::vector<std::string> told;
    Grid->OnOleDragStart = [&](TObject*, int row, int col) { told.push_back("start " + Cell(col, row)); };
    // The effect tells whether something accepted the drop. Nothing does here, so "ended" is
    // expected in all three cases.
    Grid->OnOleDragStop = [&](TObject*, int effect) { told.push_back(effect != DROPEFFECT_NONE ? "dropped" : "ended"); };
    struct Case {
        const char* name;
        bool columns;   // OleColumnDragDrop
        int col, row;
        bool selectFirst;
        std::vector<std::string> expected;
    } cases[] = {
        {"a header with column drags", true, 2, 0, false, {"start 2,0", "ended"}},
        {"a header without column drags", false, 2, 0, false, {"start 2,0", "ended"}},
        {"selected cells", true, 3, 4, true, {"start 3,4", "ended"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        told.clear();
        Grid->GetDragDropSettings()->SetOleColumnDragDrop(c.columns);
        // Two cells are selected so that the press falls on an existing selection. The header
        // cases need none, since a press on the header starts the drag itself.
        if (c.selectFirst)
            Grid->SetSelection({c.col, c.row, c.col, c.row + 1});
        const TPoint p = Mid(c.col, c.row);
        SendMouseDown(Grid, p.X, p.Y);
        SendMouseMove(Grid, p.X + 4, p.Y, {ssLeft});   // the drag runs and ends at once without a screen
        SendMouseUp(Grid, p.X + 4, p.Y);
        EXPECT_EQ(told, c.expected);
        // The move button is the caption shown while the grid moves a column by itself. It must
        // stay hidden, or both kinds of drag would run at once.
        EXPECT_FALSE(Grid->GetMoveButton()->GetVisible());
    }
}

// ---- in-cell controls ----

TEST_F(GridInput, ClicksToggleCheckBoxesAndPickRadioItemsOnlyWhereTheyMayChange)
{
    Grid->AddCheckBox(2, 3, false, false);
    std::vector<std::string> events;
    Grid->OnCheckBoxClick = [&](TObject*, int col, int row, bool state) {
        events.push_back("check " + Cell(col, row) + (state ? " on" : " off"));
    };
    Grid->OnCheckBoxMouseUp = [&](TObject*, int col, int row, bool state) {
        events.push_back("up " + Cell(col, row) + (state ? " on" : " off"));
    };
    Click(2, 3);   // no editing: the box stays
    // The variable starts as true, so the false read afterwards must come from the grid and not
    // from the initial value.
    bool state = true;
    ASSERT_TRUE(Grid->GetCheckBoxState(2, 3, state));
    EXPECT_FALSE(state);

    Grid->GetControlLook()->SetCheckAlwaysActive(true);
    Click(2, 3);
    Grid->GetCheckBoxState(2, 3, state);
    EXPECT_TRUE(state);
    // The first click told only the release with the unchanged state. The second changed the box,
    // and the change is told before the release, both with the new state.
    EXPECT_EQ(events, (std::vector<std::string>{"up 2,3 off", "check 2,3 on", "up 2,3 on"}));

    // A vertical radio group: the item under the click is chosen.
    auto* items = Grid->CreateRadio(4, 2, 0, 0);
    items->Add("one");
    items->Add("two");
    items->Add("three");
    // The row is made high enough for all three items to be drawn below each other.
    Grid->SetRowHeights(2, 60);
    Grid->GetControlLook()->SetRadioAlwaysActive(true);
    const TRect r = Grid->CellRect(4, 2);
    // The click lands 24 pixels below the cell's top, which falls on the second item, so index 1
    // is expected.
    SendClick(Grid, r.Left + 20, r.Top + 16 + 8);
    int index = -1;
    ASSERT_TRUE(Grid->GetRadioIdx(4, 2, index));
    EXPECT_EQ(index, 1);
    // Choosing an item also writes its text into the cell.
    EXPECT_EQ(Grid->GetCells(4, 2), "two");
}

TEST_F(GridInput, AnInCellButtonClicksOnReleaseWhenTheCellMayBeEdited)
{
    Grid->AddButton(2, 3, 30, 15, "Go", haLeft, vaTop);
    Grid->Repaint();   // painting places the button in its cell
    const TRect button = Grid->ButtonRect(2, 3);
    // An unpainted button would give an empty rectangle, and the clicks would then miss it without
    // saying so.
    ASSERT_GT(button.Right, button.Left);
    const int x = (button.Left + button.Right) / 2, y = (button.Top + button.Bottom) / 2;
    std::vector<std::string> clicks;
    Grid->OnButtonClick = [&](TObject*, int col, int row) { clicks.push_back(Cell(col, row)); };
    SendClick(Grid, x, y);   // no editing: the button shows disabled and does nothing
    EXPECT_TRUE(clicks.empty());
    // Editing is the only thing changed between the first click and the next, so it alone decides
    // whether the button reacts.
    Grid->SetOptions(Grid->GetOptions() + goEditing);
    SendMouseDown(Grid, x, y);
    EXPECT_TRUE(clicks.empty());   // a button clicks on its release
    SendMouseUp(Grid, x, y);
    EXPECT_EQ(clicks, (std::vector<std::string>{"2,3"}));
    // Held, then let go outside the grid's cells: no click.
    SendMouseDown(Grid, x, y);
    SendMouseUp(Grid, Grid->GetWidth() + 40, y);
    EXPECT_EQ(clicks.size(), 1u);
}

TEST_F(GridInput, NodeGlyphClicksContractAndExpandUnlessRefused)
{
    Grid->AddNode(2, 4);
    int glyphX = -1;
    // The glyph's place is found by asking for each pixel across the first 64 instead of assuming
    // an offset.
    for (int x = 0; x < 64 && glyphX < 0; ++x)
        if (Grid->InNodeRect(2, x))
            glyphX = x;
    ASSERT_GE(glyphX, 0);
    const int y = Mid(0, 2).Y;
    bool allow = false;
    // The handler reads the variable by reference, so setting it to true later changes the answer
    // without installing a new handler.
    Grid->OnBeforeContractNode = [&](TObject*, int, int, bool& a) { a = allow; };
    SendClick(Grid, glyphX, y);
    EXPECT_EQ(Grid->NumHiddenRows(), 0);
    allow = true;
    std::vector<int> contracted;
    Grid->OnContractNode = [&](TObject*, int row, int) { contracted.push_back(row); };
    SendClick(Grid, glyphX, y);
    // A node over 4 rows counts its own row, so contracting it hides 3.
    EXPECT_EQ(Grid->NumHiddenRows(), 3);
    EXPECT_EQ(contracted, (std::vector<int>{2}));
    SendClick(Grid, glyphX, y);
    EXPECT_EQ(Grid->NumHiddenRows(), 0);
}

// ---- anchors ----

struct LinkLog {
    // Stands in for the system's document launcher while it lives, and records what would have
    // been opened. The installed function refers to this object, so it has to stay where it was
    // created.
    std::vector<AnsiString> Opened;
    LinkLog()
    {
        SetDocumentLauncher([this](const AnsiString& what) {
            Opened.push_back(what);
            return true;
        });
    }
    // The launcher is global, so it is taken back here. Otherwise it would refer to a destroyed
    // object after the test.
    ~LinkLog() { SetDocumentLauncher(nullptr); }
};

TEST_F(GridInput, AClickOnAMarkupControlTellsItAndOpensItsEditor)
{
    std::vector<std::string> clicked;
    Grid->OnControlClick = [&](TObject*, int row, int col, const AnsiString& id, const AnsiString& type,
                               const AnsiString& value) {
        clicked.push_back(Cell(col, row) + " " + id + " " + type + " " + value);
    };
    // The wider column and higher row give the bold text and the 60 pixel wide control room in the
    // cell.
    Grid->SetColWidths(1, 150);
    Grid->SetRowHeights(1, 30);
    Grid->SetCells(1, 1, "<B>K</B><CONTROL TYPE=\"EDIT\" ID=\"kiln\" VALUE=\"K3\" WIDTH=\"60\">");
    const TRect cell = Grid->CellRect(1, 1);
    // Forty pixels from the left edge lies beyond the bold "K" and inside the control that follows
    // it.
    SendClick(Grid, cell.Left + 40, cell.Top + 10);
    EXPECT_EQ(clicked, std::vector<std::string>{"1,1 kiln EDIT K3"});
    TControlEdit* editor = nullptr;
    // The grid has several child controls. The editor wanted is the visible one of the right type,
    // so hidden ones are passed over.
    for (int i = 0; i < Grid->GetControlCount(); ++i)
        if (auto* edit = dynamic_cast<TControlEdit*>(Grid->GetControl(i)); edit && edit->GetVisible())
            editor = edit;
    ASSERT_NE(editor, nullptr) << "the control's editor opens";
    EXPECT_EQ(editor->GetText(), "K3");
    EXPECT_GE(editor->GetLeft(), cell.Left);
    // The editor starts within 30 pixels of the cell's left edge, just after the short bold text,
    // where the control is drawn.
    EXPECT_LT(editor->GetLeft(), cell.Left + 30);
}

TEST_F(GridInput, AnchorsOpenOnlyWebAndMailAddressesAndJumpOnlyInsideTheGrid)
{
    LinkLog links;
    // This makes plain addresses in the cells act as links, so no markup is needed in the first
    // part.
    Grid->SetURLShow(true);
    std::vector<AnsiString> clicked;
    Grid->OnAnchorClick = [&](TObject*, int, int, const AnsiString& anchor, bool&) { clicked.push_back(anchor); };
    Grid->SetColWidths(1, 150);
    Grid->SetCells(1, 1, "https://example.org/plant");
    Grid->SetCells(1, 2, "file:///usr/bin/xterm");
    Grid->SetCells(1, 3, "mailto:operator@example.org");
    for (int row : {1, 2, 3})
        SendClick(Grid, Grid->CellRect(1, row).Left + 6, Mid(1, row).Y);
    EXPECT_EQ(clicked, (std::vector<AnsiString>{"https://example.org/plant", "file:///usr/bin/xterm",
                                                "mailto:operator@example.org"}));
    // All three addresses reached the event, but the one with the file scheme was not handed to
    // the launcher.
    EXPECT_EQ(links.Opened, (std::vector<AnsiString>{"https://example.org/plant", "mailto:operator@example.org"}));

    // Markup links: another scheme reaches only the event; a cell link moves the current cell.
    clicked.clear();
    links.Opened.clear();
    Grid->SetURLShow(false);
    Grid->SetCells(1, 4, "<a href=\"file:///bin/sh\">run</a>");
    Grid->SetCells(1, 5, "<a href=\"cell://R7C3\">go</a>");
    Grid->SetCells(1, 6, "<a href=\"cell://R900C3\">far</a>");
    Grid->SetCol(2);
    Grid->SetRow(2);
    // The row with the working jump is left for later, because it moves the current cell and
    // scrolls, which would spoil the check of row 2.
    for (int row : {4, 6}) {
        const TRect r = Grid->CellRect(1, row);
        SendClick(Grid, r.Left + 6, r.Top + 8);
    }
    EXPECT_EQ(Grid->GetRow(), 2);   // a jump out of the grid goes nowhere
    const TRect jump = Grid->CellRect(1, 5);
    SendClick(Grid, jump.Left + 6, jump.Top + 8);
    EXPECT_EQ(clicked, (std::vector<AnsiString>{"file:///bin/sh", "cell://R900C3", "cell://R7C3"}));
    EXPECT_TRUE(links.Opened.empty());
    // The link names the row first: R7C3 leads to column 3 and row 7.
    EXPECT_EQ(Grid->GetCol(), 3);
    EXPECT_EQ(Grid->GetRow(), 7);

    // Into a merged block a link, and a right click on a web address that opens its editor, go to the
    // block's base cell.
    Grid->MergeCells(2, 6, 2, 2);
    Grid->SetCol(2);
    Grid->SetRow(2);
    Grid->SetTopRow(1);
    Grid->SetLeftCol(1);   // the jump before scrolled
    const TRect again = Grid->CellRect(1, 5);
    SendClick(Grid, again.Left + 6, again.Top + 8);
    EXPECT_EQ(Grid->GetCol(), 2);
    EXPECT_EQ(Grid->GetRow(), 6);
    Grid->SetURLShow(true);
    // With this option a right click on an address opens its editor instead of following the link.
    Grid->SetURLEdit(true);
    Grid->MergeCells(2, 2, 2, 2);
    Grid->SetCells(2, 2, "https://example.org/kiln");
    Grid->SetRow(1);
    Grid->SetTopRow(1);
    Grid->SetLeftCol(1);
    // The point is put together from two unmerged cells, the horizontal part from row 1 and the
    // vertical part from column 1, since cell (3,3) itself now belongs to the block.
    SendClick(Grid, Mid(3, 1).X, Mid(1, 3).Y, mbRight);   // the block's cell (3, 3)
    EXPECT_EQ(Grid->GetCol(), 2);
    EXPECT_EQ(Grid->GetRow(), 2);
}

// ---- sorting ----

TEST_F(GridInput, AClickOnTheSortHeaderSortsAndTogglesOtherwiseNothingSorts)
{
    const char* values[] = {"pine", "ash", "oak", "birch", "elm"};
    Grid->SetRowCount(6);
    // The values are stored unsorted in rows 1 to 5, so both the ascending and the descending
    // order differ from the start.
    for (int r = 1; r < 6; ++r)
        Grid->SetCells(2, r, values[r - 1]);
    Grid->GetSortSettings()->SetShow(true);
    std::vector<int> sorted;
    Grid->OnClickSort = [&](TObject*, int col) { sorted.push_back(col); };
    Click(2, 0);
    // The first click sorts ascending and the second reverses it. Looking at both ends of the
    // column, "ash" and "pine", tells the two apart.
    EXPECT_EQ(Grid->GetCells(2, 1), "ash");
    EXPECT_EQ(Grid->GetCells(2, 5), "pine");
    Click(2, 0);
    EXPECT_EQ(Grid->GetCells(2, 1), "pine");
    EXPECT_EQ(sorted, (std::vector<int>{2, 2}));

    // Pressed on the header, released on a normal row: no sort.
    const TPoint header = Mid(3, 0), row = Mid(3, 3);
    // The press and the release must fall on the header for a click to sort. Column 3 is used so
    // that a mistaken sort would be told with another index.
    SendMouseDown(Grid, header.X, header.Y);
    SendMouseUp(Grid, row.X, row.Y);
    // Refused by OnCanSort: the order stays.
    Grid->OnCanSort = [](TObject*, int, bool& doSort) { doSort = false; };
    Click(2, 0);
    EXPECT_EQ(Grid->GetCells(2, 1), "pine");
    EXPECT_EQ(sorted.size(), 2u);

    // Two rows are too few to sort.
    Grid->OnCanSort = nullptr;
    // With the header taken off, a single normal row remains, so the click has nothing to bring
    // into order.
    Grid->SetRowCount(2);
    Click(3, 0);
    EXPECT_EQ(sorted.size(), 2u);
}

TEST_F(GridInput, AHeaderSortMergesTheMergedColumnsAgainWithAutoColumnMerge)
{
    // Both passes use the same grid. The pass without merging comes first, since the other one
    // leaves merged cells behind.
    for (const bool autoMerge : {false, true}) {
        SCOPED_TRACE(autoMerge);
        const char* values[] = {"oak", "ash", "oak", "ash"};
        Grid->SetRowCount(5);
        // The texts are written again because the first pass left them sorted.
        for (int r = 1; r < 5; ++r)
            Grid->SetCells(2, r, values[r - 1]);
        Grid->GetSortSettings()->SetShow(true);
        // Without a remembered sort column the click counts as the first one and sorts ascending.
        // Otherwise the second pass would reverse the order.
        Grid->GetSortSettings()->Column = -1;
        Grid->GetSortSettings()->AutoColumnMerge = autoMerge;
        Grid->GetMergedColumns()->Clear();
        Grid->GetMergedColumns()->Add(2);
        ASSERT_FALSE(Grid->IsMergedCell(2, 1));
        Click(2, 0);
        ASSERT_EQ(Grid->GetCells(2, 1), "ash");
        ASSERT_EQ(Grid->GetCells(2, 2), "ash");
        // Sorted, the column reads ash, ash, oak, oak, so the blocks start at rows 1 and 3. Column
        // 3 was not named for merging and must stay as it is.
        EXPECT_EQ(Grid->IsMergedCell(2, 1), autoMerge);
        EXPECT_EQ(Grid->IsMergedCell(2, 3), autoMerge);
        EXPECT_FALSE(Grid->IsMergedCell(3, 1));
    }
}

// ---- sizing and moving ----

TEST_F(GridInput, FixedColumnSizingFollowsTheReleaseAndNeverGoesBelowZero)
{
    Grid->SetFixedCols(2);
    // This allows the border of a fixed column to be dragged even though goColSizing is not set.
    Grid->GetMouseActions()->SizeFixedCol = true;
    std::vector<int> ended;
    Grid->OnEndColumnSize = [&](TObject*, int col) { ended.push_back(col); };
    struct Case {
        int releaseX;
        int width;
    } cases[] = {{64 + 90, 90}, {64 + 10, 10}, {20, 0}};   // the last released left of the column's start
    // The new width is the release position less the column's start at 64: 154 gives 90 and 74
    // gives 10. A release at 20 would give -44 and must stop at 0.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.releaseX);
        // Each case starts again from 64, as the border is computed from that width.
        Grid->SetColWidths(1, 64);
        const int border = 64 + 1 + 64;   // the second fixed column's right border, as the zone counts it
        SendMouseMove(Grid, border, 10);
        SendMouseDown(Grid, border, 10);
        SendMouseMove(Grid, c.releaseX, 10, {ssLeft});
        SendMouseUp(Grid, c.releaseX, 10);
        EXPECT_EQ(Grid->GetColWidths(1), c.width);
    }
    // The end is told for each of the three drags, also for the one that stopped at zero.
    EXPECT_EQ(ended, (std::vector<int>{1, 1, 1}));
}

TEST_F(GridInput, SizingAColumnByItsBorderTellsTheEndAndCanScaleTheOthers)
{
    Grid->SetWidth(64 * 9);
    Grid->SetOptions(Grid->GetOptions() + goColSizing);
    std::vector<int> ended;
    Grid->OnEndColumnSize = [&](TObject*, int col) { ended.push_back(col); };
    // The border is read when the drag begins, so the helper keeps working after an earlier drag
    // has changed the width.
    auto dragBorder = [&](int col, int toX) {
        const int border = Grid->CellRect(col, 0).Right;
        SendMouseMove(Grid, border, 8);
        SendMouseDown(Grid, border, 8);
        SendMouseMove(Grid, toX, 8, {ssLeft});
        SendMouseUp(Grid, toX, 8);
    };
    dragBorder(2, Grid->CellRect(2, 0).Left + 96);
    EXPECT_EQ(Grid->GetColWidths(2), 96);
    EXPECT_EQ(ended, (std::vector<int>{2}));

    // Let go beyond the control's right edge: nothing changes.
    dragBorder(2, Grid->GetWidth() + 30);
    EXPECT_EQ(Grid->GetColWidths(2), 96);

    // With AllColumnSize every other normal column takes the same factor; OnUpdateColumnSize has the last word.
    Grid->GetMouseActions()->AllColumnSize = true;
    // The handler adds one pixel, which makes it visible whose width passed through it.
    Grid->OnUpdateColumnSize = [](TObject*, int, int& width) { width += 1; };
    dragBorder(2, Grid->CellRect(2, 0).Left + 48);
    // From 96 to 48 is a factor of one half, so the other columns go from 64 to 32. The dragged
    // one gets the handler's extra pixel and ends at 49.
    EXPECT_EQ(Grid->GetColWidths(2), 49);
    EXPECT_EQ(Grid->GetColWidths(1), 32);
    EXPECT_EQ(Grid->GetColWidths(4), 32);
    EXPECT_EQ(Grid->GetColWidths(0), 64);   // the fixed column stays
}

TEST_F(GridInput, RightClickSelectsWhenAskedAndAlwaysTellsTheCell)
{
    std::vector<std::string> cells;
    Grid->OnRightClickCell = [&](TObject*, int row, int col) { cells.push_back(Cell(col, row)); };
    Click(1, 1);
    const TPoint p = Mid(3, 5);
    SendClick(Grid, p.X, p.Y, mbRight);
    // Without the option the current cell stays on row 1, but the event is told all the same.
    EXPECT_EQ(Grid->GetRow(), 1);
    Grid->GetMouseActions()->SelectOnRightClick = true;
    SendClick(Grid, p.X, p.Y, mbRight);
    EXPECT_EQ(Grid->GetCol(), 3);
    EXPECT_EQ(Grid->GetRow(), 5);
    EXPECT_EQ(cells, (std::vector<std::string>{"3,5", "3,5"}));
}

TEST_F(GridInput, ColumnMovesCanBeRefusedAndTheSortColumnFollowsAMove)
{
    Grid->SetOptions(Grid->GetOptions() + goColMoving);
    // The sort column is set to a column inside the range of the move, so it has to follow when
    // column 1 goes to place 3.
    Grid->GetSortSettings()->Column = 3;
    bool allow = false;
    Grid->OnColumnMove = [&](TObject*, int, bool& a) { a = allow; };
    auto drag = [&](int from, int to) {
        const TPoint a = Mid(from, 0), b = Mid(to, 0);
        // The drag goes through a point halfway before it reaches the target, as a real pointer
        // would.
        SendMouseDown(Grid, a.X, a.Y);
        SendMouseMove(Grid, (a.X + b.X) / 2, b.Y, {ssLeft});
        SendMouseMove(Grid, b.X, b.Y, {ssLeft});
        SendMouseUp(Grid, b.X, b.Y);
    };
    drag(1, 3);
    // The refused drag comes first, when the columns are still in place, so an unmoved text is
    // easy to recognise.
    EXPECT_EQ(Grid->GetCells(1, 2), "1:2");
    allow = true;
    drag(1, 3);
    EXPECT_EQ(Grid->GetCells(3, 2), "1:2");
    EXPECT_EQ(Grid->GetCells(1, 2), "2:2");
    EXPECT_EQ(Grid->GetSortSettings()->Column, 2);   // column 3 moved one place toward the old position
}

TEST_F(GridInput, TheArrowColourPaintsAllFourMoveArrows)
{
    EXPECT_EQ(Grid->GetArrowColor(), clLime);
    Grid->SetArrowColor(clRed);
    EXPECT_EQ(Grid->GetArrowColor(), clRed);
    // Arrows 0 and 1 mark the target of a column move, 2 and 3 that of a row move, as the next
    // test shows.
    for (int direction = 0; direction < 4; ++direction)
        EXPECT_EQ(Grid->GetMoveArrow(direction)->GetColor(), clRed) << direction;
}

TEST_F(GridInput, MovesShowTheCaptionAtThePointerAndArrowsAtTheTarget)
{
    Grid->SetOptions(Grid->GetOptions() + goColMoving + goRowMoving);
    // The cases share one grid, and each finished drag really moves something. The sources are
    // chosen so that earlier moves do not touch them, which keeps the captions "4:0" and "0:2"
    // valid.
    struct Case {
        const char* name;
        int fromCol, fromRow, toCol, toRow;
        int arrowA, arrowB;   // the two arrows shown
        AnsiString caption;
    } cases[] = {
        {"column to the right", 1, 0, 3, 0, 0, 1, "1:0"},
        {"column to the left", 4, 0, 2, 0, 0, 1, "4:0"},
        {"row down", 0, 2, 0, 5, 2, 3, "0:2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TPoint a = Mid(c.fromCol, c.fromRow), b = Mid(c.toCol, c.toRow);
        SendMouseDown(Grid, a.X, a.Y);
        SendMouseMove(Grid, b.X, b.Y, {ssLeft});
        TPopupButton* caption = Grid->GetMoveButton();
        ASSERT_TRUE(caption->GetVisible());
        EXPECT_EQ(caption->GetCaption(), c.caption);
        // Caption and arrows are popups: their places are screen coordinates.
        const TPoint origin = Grid->ClientToScreen(TPoint{0, 0});
        // The caption keeps the distance between the pointer and the cell's left edge that it had
        // at the press, so it does not jump under the pointer.
        EXPECT_EQ(caption->GetLeft(), origin.X + b.X - (a.X - Grid->CellRect(c.fromCol, c.fromRow).Left));
        const TRect target = Grid->CellRect(c.toCol, c.toRow);
        TControl* first = Grid->GetMoveArrow(c.arrowA);
        TControl* second = Grid->GetMoveArrow(c.arrowB);
        EXPECT_TRUE(first->GetVisible());
        EXPECT_TRUE(second->GetVisible());
        if (c.fromRow == 0) {
            // The arrows mark the edge where the column will go: the target's left edge when
            // moving left, its right edge when moving right. Five pixels back centres them on that
            // edge.
            const int x = (c.toCol < c.fromCol ? target.Left : target.Right) - 5;
            EXPECT_EQ(first->GetLeft(), origin.X + x);
            EXPECT_EQ(first->GetTop(), origin.Y + target.Bottom);
            EXPECT_EQ(second->GetTop(), origin.Y + target.Top - 8);
        } else {
            // For a row the arrows stand to the left and right of the target's lower edge. The
            // first starts 10 pixels outside it, the second directly at its right end.
            EXPECT_EQ(first->GetTop(), origin.Y + target.Bottom - 5);
            EXPECT_EQ(first->GetLeft(), origin.X + target.Left - 10);
            EXPECT_EQ(second->GetLeft(), origin.X + target.Right);
        }
        SendMouseUp(Grid, b.X, b.Y);
        // The release ends the display at once, although the move itself is carried out.
        EXPECT_FALSE(caption->GetVisible());
        EXPECT_FALSE(first->GetVisible());
    }
    EXPECT_EQ(Grid->GetCells(0, 5), "0:2");   // the row moved with its cells
}

// ---- wheel, zoom, panning ----

TEST_F(GridInput, WheelMovesTheRowOrScrollsAndCtrlWheelZooms)
{
    Grid->SetRowCount(40);
    Grid->SetRow(5);
    const TPoint p = Mid(2, 2);
    // One notch toward the user: three lines of the grid's own step and one of the platform's.
    SendMouseWheel(Grid, p.X, p.Y, -120);
    // From row 5 one notch leads to 5 + 3 + 1 = 9, and the notch back must undo it exactly.
    EXPECT_EQ(Grid->GetRow(), 9);
    SendMouseWheel(Grid, p.X, p.Y, 120);
    EXPECT_EQ(Grid->GetRow(), 5);

    Grid->GetMouseActions()->WheelAction = waScroll;
    Grid->GetMouseActions()->WheelIncrement = 2;
    const int top = Grid->GetTopRow();
    SendMouseWheel(Grid, p.X, p.Y, -120);
    // In this mode the wheel moves the first shown row by the increment of 2 and leaves the
    // current row alone.
    EXPECT_EQ(Grid->GetTopRow(), top + 2);
    EXPECT_EQ(Grid->GetRow(), 5);

    const int width = Grid->GetColWidths(1);
    SendMouseWheel(Grid, p.X, p.Y, -120, {ssCtrl});
    // With Ctrl the same notch enlarges by three steps. Each step adds one pixel to the column, so
    // width and zoom factor both grow by 3.
    EXPECT_EQ(Grid->GetColWidths(1), width + 3);
    EXPECT_EQ(Grid->GetZoomFactor(), 3);
}

TEST_F(GridInput, AWheelStepAsLargeAsAnIntStopsAtTheFirstOrLastRow)
{
    Grid->SetRowCount(40);
    // Adding this step to row 5 would pass the range of int, so the result must be limited without
    // ever forming that sum.
    Grid->GetMouseActions()->WheelIncrement = INT_MAX;
    const TPoint p = Mid(2, 2);
    Grid->SetRow(5);
    SendMouseWheel(Grid, p.X, p.Y, -120);
    EXPECT_EQ(Grid->GetRow(), 39);
    SendMouseWheel(Grid, p.X, p.Y, 120);
    EXPECT_EQ(Grid->GetRow(), 1);

    Grid->GetMouseActions()->WheelAction = waScroll;
    SendMouseWheel(Grid, p.X, p.Y, -120);
    // Scrolling stops when the last row is in view, at 40 less the number of visible rows, not at
    // row 39.
    EXPECT_EQ(Grid->GetTopRow(), 40 - Grid->GetVisibleRowCount());
    EXPECT_EQ(Grid->GetRow(), 1);
}

TEST_F(GridInput, ZoomStopsAtTenStepsAndKeepsWidthsAboveZero)
{
    // A column of one pixel cannot get any narrower. It stays at 1 while column 1 goes from 64 to
    // 63.
    Grid->SetColWidths(2, 1);
    Grid->Zoom(-1);
    EXPECT_EQ(Grid->GetColWidths(2), 1);
    EXPECT_EQ(Grid->GetColWidths(1), 63);
    // From a factor of -1, eleven steps reach 10 and the twelfth is ignored, so column 1 ends at
    // 63 + 11 = 74.
    for (int i = 0; i < 12; ++i)
        Grid->Zoom(1);
    EXPECT_EQ(Grid->GetZoomFactor(), 10);
    EXPECT_EQ(Grid->GetColWidths(1), 74);
    // This step would lead from 10 to -11, which is out of range. It is refused as a whole and not
    // cut down to -10.
    Grid->Zoom(-21);
    EXPECT_EQ(Grid->GetZoomFactor(), 10);
    // Steps at the ends of the int range are as far out as any other.
    for (int delta : {INT_MAX, INT_MIN, -INT_MAX}) {
        Grid->Zoom(delta);
        EXPECT_EQ(Grid->GetZoomFactor(), 10) << delta;
        EXPECT_EQ(Grid->GetColWidths(1), 74) << delta;
    }
}

TEST_F(GridInput, AOneRowHeaderGridIgnoresTheWheel)
{
    Grid->SetFixedRowAlways(true);
    // Only the fixed header is left, so there is no normal row for the wheel to move to.
    Grid->SetRowCount(1);
    const int top = Grid->GetTopRow();
    SendMouseWheel(Grid, 10, 10, -120);
    EXPECT_EQ(Grid->GetTopRow(), top);
    EXPECT_EQ(Grid->GetRow(), 0);
}

TEST_F(GridInput, PanningStepsTowardThePointerOutsideTheDeadZone)
{
    // Timers started under this clock advance only with AdvanceClock, so the number of panning
    // steps does not depend on the machine's speed.
    TTestClock clock;
    Grid->SetRowCount(40);
    Grid->SetColCount(20);
    Grid->SetIntelliPan(ipHorizontal);
    Grid->SetRow(5);
    Grid->SetCol(2);
    const TPoint origin = Mid(2, 3);
    SendMouseDown(Grid, origin.X, origin.Y, mbMiddle);
    ASSERT_TRUE(Grid->GetPanActive());
    // The pointer is 40 pixels below the origin, yet nothing moves: downwards is not allowed in
    // horizontal panning, and 5 pixels sideways are too few.
    SendMouseMove(Grid, origin.X + 5, origin.Y + 40);   // inside the dead zone sideways
    AdvanceClock(30);
    EXPECT_EQ(Grid->GetCol(), 2);
    EXPECT_EQ(Grid->GetRow(), 5);
    SendMouseMove(Grid, origin.X + 30, origin.Y + 40);
    AdvanceClock(30);
    EXPECT_EQ(Grid->GetCol(), 5);
    EXPECT_EQ(Grid->GetRow(), 5);   // horizontal panning never changes the row
    // A second press of the middle button ends panning. Time passing afterwards must not bring
    // further steps.
    SendMouseDown(Grid, origin.X, origin.Y, mbMiddle);
    EXPECT_FALSE(Grid->GetPanActive());
    AdvanceClock(30);
    EXPECT_EQ(Grid->GetCol(), 5);
}

TEST_F(GridInput, PanningShowsItsOriginMarkUntilItEnds)
{
    Grid->SetRowCount(40);
    Grid->SetIntelliPan(ipBoth);
    Form->Show();
    ProcessPendingMessages();
    const TPoint origin = Mid(2, 3);
    // This point lies inside the mark drawn at the origin of the panning. The same pixel is read
    // before, during and after.
    const TPoint centre{origin.X + 16, origin.Y + 16};
    EXPECT_NE(PixelOf(GrabFromScreen(Form.get()).get(), centre.X, centre.Y), clBlack);
    SendMouseDown(Grid, origin.X, origin.Y, mbMiddle);
    ASSERT_TRUE(Grid->GetPanActive());
    EXPECT_EQ(PixelOf(GrabFromScreen(Form.get()).get(), centre.X, centre.Y), clBlack);
    SendMouseDown(Grid, origin.X, origin.Y, mbMiddle);
    ASSERT_FALSE(Grid->GetPanActive());
    // The area under the mark is repainted by a message, so the messages have to run before the
    // pixel is read again.
    ProcessPendingMessages();
    EXPECT_NE(PixelOf(GrabFromScreen(Form.get()).get(), centre.X, centre.Y), clBlack);
}

// ---- keys ----

TEST_F(GridInput, KeysTable)
{
    // A case names a key, what to prepare and what to expect. Preparation runs after the current
    // cell has been set to column 2, row 3, so it may choose another row.
    struct Case {
        const char* name;
        Word key;
        TShiftState shift;
        std::function<void(TCountingGrid*)> setUp;
        std::function<void(TCountingGrid*)> check;
    } cases[] = {
        {"Enter on a read-only cell only tells OnKeyDown", VK_RETURN, {},
         [](TCountingGrid* g) { g->SetOptions(g->GetOptions() + goEditing); g->SetReadOnly(2, 3, true); },
         [](TCountingGrid* g) { EXPECT_FALSE(g->GetEditorMode()); EXPECT_EQ(g->GetRow(), 3); }},
        {"Ctrl+A selects every normal cell", 'A', {ssCtrl}, [](TCountingGrid* g) { g->SetFixedFooters(1); },
         [](TCountingGrid* g) { EXPECT_EQ(g->GetSelection(), (TGridRect{1, 1, 5, 10})); }},
        {"Delete removes the current row", VK_DELETE, {},
         [](TCountingGrid* g) { g->GetNavigation()->AllowDeleteRow = true; },
         [](TCountingGrid* g) { EXPECT_EQ(g->GetRowCount(), 11); EXPECT_EQ(g->GetCells(2, 3), "2:4"); }},
        {"Insert adds a row before the current one", VK_INSERT, {},
         [](TCountingGrid* g) { g->GetNavigation()->AllowInsertRow = true; },
         [](TCountingGrid* g) { EXPECT_EQ(g->GetRowCount(), 13); EXPECT_EQ(g->GetCells(2, 3), ""); }},
        {"Down on the last row appends one", VK_DOWN, {},
         [](TCountingGrid* g) { g->GetNavigation()->AppendOnArrowDown = true; g->SetRow(11); },
         [](TCountingGrid* g) { EXPECT_EQ(g->GetRowCount(), 13); EXPECT_EQ(g->GetRow(), 12); }},
        {"Down on the last row above a floating footer appends the row before the footer", VK_DOWN, {},
         [](TCountingGrid* g) {
             g->GetNavigation()->AppendOnArrowDown = true;
             g->GetFloatingFooter()->SetVisible(true);
             // The footer takes the last row, 11, so row 10 is the last one above it. The new row
             // must become row 11 and push the footer to 12.
             g->SetRow(10);
         },
         [](TCountingGrid* g) {
             EXPECT_EQ(g->GetRowCount(), 13);
             EXPECT_EQ(g->GetRow(), 11);
             EXPECT_EQ(g->GetCells(2, 11), "");
             EXPECT_EQ(g->GetCells(2, 12), "2:11") << "the footer's texts stay in the last row";
         }},
        {"End goes to the last row by rows", VK_END, {},
         [](TCountingGrid* g) { g->GetNavigation()->HomeEndKey = heFirstLastRow; },
         [](TCountingGrid* g) { EXPECT_EQ(g->GetRow(), 11); EXPECT_EQ(g->GetCol(), 2); }},
        {"Home by columns without row selection is the platform's", VK_HOME, {}, [](TCountingGrid*) {},
         [](TCountingGrid* g) { EXPECT_EQ(g->GetCol(), 1); EXPECT_EQ(g->GetRow(), 3); }},
        {"Space toggles a check box", VK_SPACE, {},
         [](TCountingGrid* g) { g->AddCheckBox(2, 3, false, false); g->GetControlLook()->SetCheckAlwaysActive(true); },
         [](TCountingGrid* g) { bool s = false; g->GetCheckBoxState(2, 3, s); EXPECT_TRUE(s); }},
        {"Right skips cells fixed by their properties", VK_RIGHT, {},
         [](TCountingGrid* g) { g->OnIsFixedCell = [](TObject*, int, int col, bool& f) { f = col == 3 || col == 4; }; },
         [](TCountingGrid* g) { EXPECT_EQ(g->GetCol(), 5); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh grid for each case, since the keys insert and delete rows and the preparations
        // set navigation options and handlers.
        GridFixture fresh;
        TCountingGrid* g = fresh.Grid;
        FillAndFocus(fresh, 6, 12);
        g->SetCol(2);
        g->SetRow(3);
        c.setUp(g);
        std::vector<Word> keyDowns;
        // The handler is installed after the preparation and only records the key. It must have
        // been told in all cases, also where the grid acts on the key itself.
        g->OnKeyDown = [&](TObject*, Word& key, TShiftState) { keyDowns.push_back(key); };
        SendKeyTo(g, c.key, c.shift);
        c.check(g);
        EXPECT_FALSE(keyDowns.empty());
    }
}

TEST_F(GridInput, DisjunctRowKeysMarkFlipAndClearRows)
{
    Grid->GetMouseActions()->DisjunctRowSelect = true;
    Grid->SetRow(2);
    SendKeyTo(Grid, VK_DOWN);   // moves and marks only the new row
    EXPECT_EQ(Grid->GetRowSelectCount(), 1);
    // Moving from row 2 without Ctrl drops earlier marks and marks the row reached, which is 3.
    EXPECT_TRUE(Grid->GetRowSelect(3));
    SendKeyTo(Grid, VK_DOWN, {ssCtrl});   // Ctrl keeps the marks
    EXPECT_EQ(Grid->GetRowSelectCount(), 2);
    EXPECT_TRUE(Grid->GetRowSelect(4));
    SendKeyTo(Grid, VK_SPACE);   // flips the current row
    // The space key works on the current row 4, which was marked a moment ago, so its mark goes
    // and that of row 3 remains.
    EXPECT_FALSE(Grid->GetRowSelect(4));
    EXPECT_EQ(Grid->GetRowSelectCount(), 1);
}

TEST_F(GridInput, TypedShortCutsAndTheKeypadDecimalPoint)
{
    Grid->SetOptions(Grid->GetOptions() + goEditing);
    Grid->GetNavigation()->AllowClipboardShortCuts = true;
    Grid->SetCol(2);
    Grid->SetRow(3);
    std::vector<WideChar> typed;
    Grid->OnKeyPress = [&](TObject*, WideChar& ch) { typed.push_back(ch); };
    Grid->Perform(WM_CHAR, 3, 0);   // Ctrl+C while Ctrl is down
    // The character code is the same in both calls; only the state of the Ctrl key differs. The
    // state is simulated, so it has to be taken back right after use.
    SetKeyDown(VK_CONTROL, true);
    Grid->Perform(WM_CHAR, 3, 0);
    SetKeyDown(VK_CONTROL, false);
    EXPECT_EQ(typed, (std::vector<WideChar>{3}));   // only the one typed without Ctrl arrived

    // The separator is set to a comma, so a translated point can be told from an untranslated one.
    // This setting is global and is put back at the end of the test.
    GetFormatSettings().DecimalSeparator = ',';
    struct Case {
        bool excel;
        LPARAM keyData;
        WideChar arrives;
    } cases[] = {{true, 1 << 22, ','}, {true, 0, '.'}, {false, 1 << 22, '.'}};
    for (const Case& c : cases) {
        typed.clear();
        Grid->SetExcelStyleDecimalSeparator(c.excel);
        Grid->Perform(WM_CHAR, '.', c.keyData);
        ASSERT_EQ(typed.size(), 1u);
        EXPECT_EQ(typed[0], c.arrives);
        // With editing on, a typed character can open the editor, which would receive the next one
        // in place of the grid.
        if (Grid->GetEditorMode())
            Grid->SetEditorMode(false);
    }
    GetFormatSettings().DecimalSeparator = '.';
}

TEST_F(GridInput, ClipboardShortCutsCopyCutAndPasteTheSelectionWhenAllowed)
{
    enum Expect { Copied, Cut, Pasted, Nothing };
    struct Case {
        const char* name;
        Word key;
        TShiftState shift;
        bool allowed;   // AllowClipboardShortCuts
        bool refuse;    // the event says no
        Expect expect;
    } cases[] = {
        {"Ctrl+C copies", 'C', {ssCtrl}, true, false, Copied},
        {"Ctrl+Insert copies", VK_INSERT, {ssCtrl}, true, false, Copied},
        {"Ctrl+X cuts", 'X', {ssCtrl}, true, false, Cut},
        {"Shift+Delete cuts and deletes no row", VK_DELETE, {ssShift}, true, false, Cut},
        {"Ctrl+V pastes", 'V', {ssCtrl}, true, false, Pasted},
        {"Shift+Insert pastes and inserts no row", VK_INSERT, {ssShift}, true, false, Pasted},
        {"switched off, Ctrl+C does nothing", 'C', {ssCtrl}, false, false, Nothing},
        {"a refused cut keeps the cells", 'X', {ssCtrl}, true, true, Nothing},
        {"a refused paste keeps the cells", 'V', {ssCtrl}, true, true, Nothing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GridFixture fresh;
        TCountingGrid* g = fresh.Grid;
        FillAndFocus(fresh, 5, 6);
        g->SetOptions(g->GetOptions() + goEditing);
        g->GetNavigation()->AllowClipboardShortCuts = c.allowed;
        // Deleting and inserting rows by key is allowed on purpose. Shift+Delete and Shift+Insert
        // must still act on the clipboard, which the row count of 6 confirms.
        g->GetNavigation()->AllowDeleteRow = true;
        g->GetNavigation()->AllowInsertRow = true;
        int events = 0;
        // One handler serves all three events. An allowed shortcut asks exactly once, also when
        // the answer is no; with shortcuts switched off it is not asked at all.
        auto answer = [&](TObject*, bool& allow) {
            ++events;
            allow = !c.refuse;
        };
        g->OnClipboardCopy = answer;
        g->OnClipboardCut = answer;
        g->OnClipboardPaste = answer;
        g->SetSelection({1, 2, 2, 3});
        // The clipboard holds a block of two by two, the size of the selection. It serves as the
        // source for pasting and as proof that the clipboard was left alone.
        Clipboard()->SetAsText("p\tq\r\nr\ts\r\n");

        SendKeyTo(g, c.key, c.shift);

        EXPECT_EQ(g->GetRowCount(), 6);
        EXPECT_EQ(events, c.allowed ? 1 : 0);
        const AnsiString clip = Clipboard()->GetAsText();
        switch (c.expect) {
        case Copied:
            EXPECT_NE(clip.find("1:2"), AnsiString::npos) << clip;
            EXPECT_NE(clip.find("2:3"), AnsiString::npos) << clip;
            EXPECT_EQ(g->GetCells(1, 2), "1:2");
            break;
        case Cut:
            EXPECT_NE(clip.find("1:2"), AnsiString::npos) << clip;
            EXPECT_EQ(g->GetCells(1, 2), "");
            EXPECT_EQ(g->GetCells(2, 3), "");
            // The cell beside the selection keeps its text, so the cut stayed inside the
            // rectangle.
            EXPECT_EQ(g->GetCells(3, 3), "3:3");
            break;
        case Pasted:
            EXPECT_EQ(g->GetCells(1, 2), "p");
            // The opposite corners are checked, which proves that tabs and line breaks were split
            // into columns and rows.
            EXPECT_EQ(g->GetCells(2, 3), "s");
            break;
        case Nothing:
            EXPECT_EQ(g->GetCells(1, 2), "1:2");
            EXPECT_EQ(g->GetCells(2, 3), "2:3");
            // A refused or disabled shortcut must change neither the cells nor the clipboard.
            EXPECT_EQ(clip, "p\tq\r\nr\ts\r\n");
            break;
        }
    }
}

TEST_F(GridInput, DeleteOnTheOnlyNormalRowEmptiesIt)
{
    Grid->SetRowCount(2);
    Grid->SetRow(1);
    Grid->GetNavigation()->AllowDeleteRow = true;
    SendKeyTo(Grid, VK_DELETE);
    // Removing the row would leave the grid with only its header, so its cells are emptied instead
    // and the count stays at 2. The header keeps its text.
    EXPECT_EQ(Grid->GetRowCount(), 2);
    EXPECT_EQ(Grid->GetCells(2, 1), "");
    EXPECT_EQ(Grid->GetCells(2, 0), "2:0");
}

TEST_F(GridInput, TabAdvancesOverCellsThatCanBeTabbedToAndStopsAfterOnePass)
{
    Grid->SetOptions(Grid->GetOptions() + goTabs);
    Grid->SetCol(4);
    Grid->SetRow(2);
    // Column 5 is closed to the current cell, so Tab from column 4 wraps to column 1 of the next
    // row, and Shift+Tab goes back over it to column 4.
    Grid->OnIsFixedCell = [](TObject*, int, int col, bool& fixed) { fixed = col == 5; };
    SendKeyTo(Grid, VK_TAB);
    EXPECT_EQ(Grid->GetCol(), 1);
    EXPECT_EQ(Grid->GetRow(), 3);
    SendKeyTo(Grid, VK_TAB, {ssShift});
    EXPECT_EQ(Grid->GetCol(), 4);
    EXPECT_EQ(Grid->GetRow(), 2);
    // Nothing to tab to: the current cell stays.
    Grid->OnIsFixedCell = [](TObject*, int, int, bool& fixed) { fixed = true; };
    SendKeyTo(Grid, VK_TAB);
    EXPECT_EQ(Grid->GetCol(), 4);
    EXPECT_EQ(Grid->GetRow(), 2);
}

// ---- scroll bars ----

TEST_F(GridInput, ProportionalBarsForAMillionRowsPageAndReachTheLastRow)
{
    Grid->SetScrollBars(ssBoth);
    Grid->SetRowCount(1000000);
    Grid->SetScrollProportional(true);
    Grid->UpdateVScroller();
    const TScrollBarLayout start = Grid->GetBarLayout(1);
    EXPECT_EQ(start.Position, 0);
    // The bar does not count rows but has 128 positions, 0 to 127. The last of them must stand for
    // the end of the grid.
    EXPECT_EQ(start.Range - start.Page, 127);   // 128 positions
    EXPECT_GE(start.Page, 1);
    EXPECT_LE(start.Page, 2);   // the visible share of a million rows is tiny, the thumb minimal

    const int top = Grid->GetTopRow();
    Grid->Perform(WM_VSCROLL, SB_PAGEDOWN, 0);
    EXPECT_EQ(Grid->GetTopRow(), top + Grid->GetVisibleRowCount());
    // Position 64 of 127 is about half way, which is near row 504,000. The tolerance allows for
    // the coarse steps of the bar.
    Grid->Perform(WM_VSCROLL, MakeWParam(SB_THUMBTRACK, 64), 0);
    EXPECT_NEAR(Grid->GetTopRow(), 500000, 5000);
    EXPECT_NEAR(Grid->GetBarLayout(1).Position, 64, 1);
    Grid->Perform(WM_VSCROLL, MakeWParam(SB_THUMBPOSITION, 127), 0);
    // The last position has to show the last row, so the first visible row plus the number of
    // visible rows equals the row count.
    EXPECT_EQ(Grid->GetTopRow() + Grid->GetVisibleRowCount(), Grid->GetRowCount());
    EXPECT_EQ(Grid->GetBarLayout(1).Position, 127);

    // The thumb dragged with the mouse: to the top, then past the end of the track to the last row.
    const TScrollBarLayout bar = Grid->GetBarLayout(1);
    TRect thumb = bar.PartRect(spThumb);
    ASSERT_GT(thumb.Bottom, thumb.Top);
    const int x = (thumb.Left + thumb.Right) / 2;
    SendMouseDown(Grid, x, thumb.Top + 2);
    // Dragging far beyond the top of the track must stop at the first normal row.
    SendMouseMove(Grid, x, bar.Bar.Top - 200, {ssLeft});
    SendMouseUp(Grid, x, bar.Bar.Top - 200);
    EXPECT_EQ(Grid->GetTopRow(), Grid->GetFixedRows());
    // The thumb moved with the first drag, so its place is read again before it is pressed a
    // second time.
    thumb = Grid->GetBarLayout(1).PartRect(spThumb);
    SendMouseDown(Grid, x, thumb.Top + 2);
    SendMouseMove(Grid, x, (bar.Bar.Top + bar.Bar.Bottom) / 2, {ssLeft});
    EXPECT_NEAR(Grid->GetTopRow(), 500000, 20000);   // the grid follows the thumb while it is dragged
    SendMouseMove(Grid, x, bar.Bar.Bottom + 200, {ssLeft});
    SendMouseUp(Grid, x, bar.Bar.Bottom + 200);
    EXPECT_EQ(Grid->GetTopRow() + Grid->GetVisibleRowCount(), Grid->GetRowCount());
}

TEST_F(GridInput, ProportionalThumbCoversTheVisibleShare)
{
    // Without grid lines and fixed rows, the 50 rows of 20 pixels make exactly 1000 pixels, which
    // keeps the expected numbers simple.
    Grid->SetBounds(0, 0, 300, 400);
    Grid->SetGridLineWidth(0);
    Grid->SetFixedRows(0);
    Grid->SetRowCount(50);
    Grid->SetDefaultRowHeight(20);
    Grid->SetScrollProportional(true);
    Grid->UpdateVScroller();   // 400 of 1000 pixels show: ratio 0.4
    // The page of 86 is about 0.4 of 213, and 213 less 86 leaves 127, the same last position as in
    // the bar for a million rows.
    EXPECT_EQ(Grid->GetBarScale(1).Range, 213);
    EXPECT_EQ(Grid->GetBarScale(1).Page, 86);

    // Everything fits: the bar is the grid's own again, with nothing to scroll, not the last proportion.
    Grid->SetRowCount(10);
    Grid->UpdateVScroller();
    EXPECT_EQ(Grid->GetBarScale(1).Range, 0);

    // Switched off: the bar counts rows again.
    Grid->SetRowCount(50);
    Grid->SetScrollProportional(false);
    EXPECT_EQ(Grid->GetBarScale(1).Range, 0);
    Grid->SetScrollBars(ssBoth);
    EXPECT_EQ(Grid->GetBarLayout(1).Range, 50);
}

TEST_F(GridInput, ThumbTrackingShowsAScrollHintAndSynchronisesWhenAsked)
{
    Grid->SetColCount(40);
    Grid->SetScrollHints(shBoth);
    // The platform's bar counts the columns it can scroll: its last position shows the last columns.
    const int last = 40 - Grid->GetVisibleColCount() - 1;
    // Without synchronising, tracking only updates the hint, which already names the column the
    // thumb stands for.
    Grid->Perform(WM_HSCROLL, MakeWParam(SB_THUMBTRACK, last), 0);
    const int expected = last + 1;
    EXPECT_EQ(Grid->GetScrollHintText(), "Col : " + IntToStr(expected));
    Grid->Perform(WM_HSCROLL, SB_ENDSCROLL, 0);
    EXPECT_EQ(Grid->GetScrollHintText(), "");

    Grid->SetScrollSynch(true);
    Grid->Perform(WM_HSCROLL, MakeWParam(SB_THUMBTRACK, last / 2), 0);
    // With synchronising on, the grid follows while the thumb is still held, both halfway and at
    // the end.
    EXPECT_EQ(Grid->GetLeftCol(), last / 2 + 1);
    Grid->Perform(WM_HSCROLL, MakeWParam(SB_THUMBTRACK, last), 0);
    EXPECT_EQ(Grid->GetLeftCol(), expected);
}

TEST_F(GridInput, ScrollAndSizingHintsShowInTheHintWindowUntilTheyEnd)
{
    THTMLHintWindow* hint = Grid->GetCellHintWindow();
    ASSERT_NE(hint, nullptr);
    Grid->SetRowCount(200);
    Grid->SetScrollHints(shVertical);
    Grid->SetHintColor(clYellow);
    Grid->OnScrollHint = [](TObject*, int index, AnsiString& text) { text = "Charge " + IntToStr(index); };
    // Position 0 stands for the first normal row, so the handler receives index 1 and its text
    // replaces the standard one.
    Grid->Perform(WM_VSCROLL, MakeWParam(SB_THUMBTRACK, 0), 0);
    EXPECT_TRUE(hint->GetVisible());
    EXPECT_EQ(hint->GetCaption(), "Charge 1");
    EXPECT_EQ(hint->GetColor(), clYellow);
    Grid->Perform(WM_VSCROLL, SB_ENDSCROLL, 0);
    EXPECT_FALSE(hint->GetVisible());

    // Sizing a fixed column shows its width at the grid's top-left until the release.
    Grid->SetHintShowSizing(true);
    Grid->GetMouseActions()->SizeFixedCol = true;
    // The fixed column starts at 0, so its width is also the position of its right border.
    const int border = Grid->GetColWidths(0);
    SendMouseMove(Grid, border, 30);
    SendMouseDown(Grid, border, 30);
    SendMouseMove(Grid, border + 20, 30, {ssLeft});
    EXPECT_TRUE(hint->GetVisible());
    // The hint gives the width the column would have at that moment: 64 + 20 = 84 while the button
    // is held.
    EXPECT_EQ(hint->GetCaption(), "cw=<b>" + IntToStr(border + 20) + "</b>");
    const TPoint origin = Grid->ClientToScreen(TPoint{0, 0});
    EXPECT_EQ(hint->GetLeft(), origin.X);
    // The hint window is a popup, so the grid's corner has to be converted to screen coordinates
    // before comparing.
    EXPECT_EQ(hint->GetTop(), origin.Y);
    SendMouseUp(Grid, border + 20, 30);
    EXPECT_FALSE(hint->GetVisible());
}

TEST_F(GridInput, ScrollBarAlwaysKeepsTheChosenBarsAndHidesTheOthersWhenTheirContentFits)
{
    Grid->SetScrollBars(ssBoth);
    Grid->SetBounds(0, 0, 64 * 8, 21 * 14);
    Grid->SetColCount(3);   // columns fit, rows do not
    Grid->SetRowCount(40);
    struct Case {
        TScrollBarAlways always;
        bool horzShown, vertShown;
    } cases[] = {{saVert, false, true}, {saHorz, true, true}, {saBoth, true, true}};
    for (const Case& c : cases) {
        Grid->SetScrollBarAlways(c.always);
        EXPECT_EQ(Grid->GetHScrollBarShown(), c.horzShown) << c.always;
        EXPECT_EQ(Grid->GetVScrollBarShown(), c.vertShown) << c.always;
        // A bar that is not shown has an empty rectangle in the layout, so it takes no space from
        // the cells.
        EXPECT_EQ(Grid->GetBarLayout(0).Bar.Right > Grid->GetBarLayout(0).Bar.Left, c.horzShown) << c.always;
        // A bar kept visible without anything to scroll is shown disabled. Visible and enabled are
        // therefore checked apart.
        EXPECT_FALSE(Grid->GetHScrollBarEnabled());
        EXPECT_TRUE(Grid->GetVScrollBarEnabled());
    }
    EXPECT_EQ(Grid->GetScrollBars(), ssBoth);   // what the user chose stays
    Grid->SetScrollBarAlways(saNone);
    Grid->UpdateScrollBars(true);
    EXPECT_FALSE(Grid->GetHScrollBarShown());
    EXPECT_TRUE(Grid->GetVScrollBarShown());
}

TEST_F(GridInput, StretchColumnFillsTheClientWidthAndChecksItsIndex)
{
    Grid->GetColumnSize()->SetStretch(true);
    Grid->SetFixedCols(0);
    Grid->SetColCount(1);
    // An index of -1 stands for the last column. With a single column that one has to fill the
    // whole client width.
    Grid->StretchColumn(-1);
    EXPECT_EQ(Grid->GetColWidths(0), Grid->GetClientWidth());
    try {
        // The grid has one column, so index 1 is the first one out of range. FAIL is reached only
        // when nothing is thrown.
        Grid->StretchColumn(1);
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(AnsiString(e.Message()), "Stretch column index out of range");
    }
    // Columns as wide as a column can be, more of them than their widths' sum fits an int.
    Grid->SetColCount(300);
    for (int col = 0; col < 300; ++col)
        Grid->SetColWidths(col, std::numeric_limits<int>::max());
    Grid->StretchColumn(-1);
    // There is no width left for the last column, so it falls back to the default width.
    EXPECT_EQ(Grid->GetColWidths(299), Grid->GetDefaultColWidth());
}

TEST_F(GridInput, ColumnsScaledWithTheGridOrWithASizedColumnStayInsideTheIntRange)
{
    // Synchronised with the grid's width: a grid pushed to no width at all keeps its columns to come back.
    Grid->GetColumnSize()->SynchWithGrid = true;
    Grid->SetWidth(320);
    // At no width there is no factor to come back by. The columns must keep their widths, so
    // returning to 320 gives 64 again and not 0.
    Grid->SetWidth(0);
    Grid->SetWidth(320);
    EXPECT_EQ(Grid->GetColWidths(1), 64);
    Grid->SetWidth(640);
    EXPECT_EQ(Grid->GetColWidths(1), 128);

    // From one pixel to many hundreds: a wide column is as wide as a column can be, not gone.
    Grid->SetWidth(1);
    Grid->SetColWidths(1, std::numeric_limits<int>::max());
    // The grid may limit the width it is given, so the value it really stored is read back and
    // used as the upper end.
    const int widest = Grid->GetColWidths(1);
    Grid->SetColWidths(2, 10);
    // From 1 to 401 is a factor of 401: the column of 10 becomes 4010, and the widest one stays at
    // its limit.
    Grid->SetWidth(401);
    EXPECT_EQ(Grid->GetColWidths(1), widest);
    EXPECT_EQ(Grid->GetColWidths(2), 4010);
    Grid->GetColumnSize()->SynchWithGrid = false;

    // All columns sized with the one the user drags from 6 to 906 pixels.
    Grid->SetWidth(1200);
    Grid->SetOptions(Grid->GetOptions() + goColSizing);
    Grid->GetMouseActions()->AllColumnSize = true;
    Grid->SetColWidths(1, 6);
    Grid->SetColWidths(2, 64);
    Grid->SetColWidths(3, widest);
    const int border = Grid->CellRect(1, 0).Right;
    SendMouseMove(Grid, border, 8);
    SendMouseDown(Grid, border, 8);
    SendMouseMove(Grid, border + 900, 8, {ssLeft});
    SendMouseUp(Grid, border + 900, 8);
    EXPECT_EQ(Grid->GetColWidths(1), 906);
    // From 6 to 906 is a factor of 151, which gives column 2 a width of 64 * 151. Column 3 is
    // already at the limit and must stay there.
    EXPECT_EQ(Grid->GetColWidths(2), 64 * 151);
    EXPECT_EQ(Grid->GetColWidths(3), widest);
}

TEST_F(GridInput, StretchedColumnsShowAHorizontalBarOnlyWhenTheyPassTheWidth)
{
    Grid->SetColCount(5);   // 5 x 64 pixels: as wide as the grid, its vertical bar left out
    Grid->SetScrollBars(ssBoth);
    // A bar that is left out has no width in the layout, so the width alone answers whether it is
    // there.
    auto horizontalBar = [&] { return Grid->GetBarLayout(0).Bar.Width() > 0; };
    ASSERT_TRUE(horizontalBar());
    Grid->GetColumnSize()->SetStretch(true);
    EXPECT_FALSE(horizontalBar());
    // This column alone is as wide as the client, so stretching the last one cannot make the row
    // of columns fit.
    Grid->SetColWidths(1, Grid->GetClientWidth());   // the others alone pass the width
    EXPECT_TRUE(horizontalBar());
    Grid->SetColWidths(1, 64);
    EXPECT_FALSE(horizontalBar());
    Grid->SetWidth(Grid->GetWidth() + 100);
    EXPECT_FALSE(horizontalBar());
    Grid->GetColumnSize()->SetStretch(false);
    EXPECT_TRUE(horizontalBar());
}

TEST_F(GridInput, DragScrollMarginsAtTheEndsOfTheIntRangeScrollOrNot)
{
    TTestClock clock;
    // The window is created again under the test clock, so the grid's timer runs on it. The clock
    // therefore has to exist before this line.
    Grid->RecreateWnd();
    ProcessPendingMessages();
    Grid->SetRowCount(60);
    Grid->SetTopRow(20);
    Grid->GetDragScrollOptions()->Active = true;
    TDragScrollMargins* margins = Grid->GetDragScrollOptions()->GetMargins();
    // The smallest int as a margin puts the limit far outside the grid, so no point counts as near
    // the top or the left edge.
    margins->TopMargin = std::numeric_limits<int>::min();
    margins->LeftMargin = std::numeric_limits<int>::min();
    margins->BottomMargin = std::numeric_limits<int>::min();   // no point is below the grid's height plus that
    // The width less the largest int is far below zero, so any pointer position counts as near the
    // right edge.
    margins->RightMargin = std::numeric_limits<int>::max();    // every point is right of its width less that
    bool accept = false;
    Grid->DragOver(nullptr, 100, 10, dsDragEnter, accept);
    AdvanceClock(1000);
    // The pointer at height 10 would scroll up with the usual margins. Here the rows stay, and
    // after the first delay only the columns have moved, by one.
    EXPECT_EQ(Grid->GetTopRow(), 20);
    EXPECT_EQ(Grid->GetLeftCol(), 2) << "the columns scroll right";
    Grid->DragOver(nullptr, 100, 10, dsDragLeave, accept);
}

TEST_F(GridInput, ControlsInCellsFollowScrollingAndHideOutOfView)
{
    auto* panel = new TPanel(Form.get());
    Grid->SetCellControls(2, 9, panel);   // below the rows in view
    // Scrolling brings row 9 into view, and the control must appear exactly on its cell.
    Grid->SetTopRow(5);
    ASSERT_TRUE(panel->GetVisible());
    const TRect cell = Grid->CellRect(2, 9);
    EXPECT_EQ(panel->GetTop(), cell.Top);
    EXPECT_EQ(panel->GetLeft(), cell.Left);
    Grid->SetTopRow(1);
    EXPECT_FALSE(panel->GetVisible());
    Grid->SetTopRow(5);
    EXPECT_TRUE(panel->GetVisible());
    // The control belongs to this column. With the column hidden it must not turn up over the one
    // that now stands in its place.
    Grid->HideColumn(2);
    Grid->SetTopRow(4);
    EXPECT_FALSE(panel->GetVisible());
}

TEST_F(GridInput, AStretchColumnThatIsGoneDoesNotBreakSizing)
{
    Grid->GetColumnSize()->SetStretch(true);
    Grid->GetColumnSize()->StretchColumn = 5;
    Grid->SetColCount(3);   // the stretch column is gone: sizing goes on, the last widths stay
    // A direct call of StretchColumn with an index out of range throws, but sizing a column or the
    // grid must not pass that on to the caller.
    EXPECT_NO_THROW(Grid->SetColWidths(1, 80));
    EXPECT_EQ(Grid->GetColWidths(1), 80);
    EXPECT_NO_THROW(Grid->SetBounds(0, 0, 400, 200));
}

// ---- update lock ----

TEST_F(GridInput, UpdateLockNestsWhateverTheVisibilityDoesInside)
{
    // The test grid counts its invalidations, which lets the test see repaint requests even while
    // nothing is painted.
    const int before = Grid->Invalidations;
    Grid->BeginUpdate();
    Grid->SetVisible(false);
    Grid->BeginUpdate();
    Grid->SetVisible(true);
    Grid->StartUpdate();
    Grid->ResetUpdate();   // the silent pair leaves the outer lock
    // Two locks were taken with BeginUpdate and one is released here, so the grid must still be
    // locked.
    Grid->EndUpdate();
    EXPECT_TRUE(Grid->GetLockFlag());
    const int pass = Grid->GetPaintPass();
    Grid->Repaint();
    EXPECT_EQ(Grid->GetPaintPass(), pass);   // nothing paints while locked
    const int whileLocked = Grid->Invalidations;
    Grid->EndUpdate();
    EXPECT_FALSE(Grid->GetLockFlag());
    // Releasing the last lock asks for the repaint that was held back, so the count has to rise
    // above its value inside the lock.
    EXPECT_GT(Grid->Invalidations, whileLocked);
    EXPECT_GT(Grid->Invalidations, before);

    // Without a lock EndUpdate keeps the count at zero and repaints.
    const int count = Grid->Invalidations;
    Grid->EndUpdate();
    // An unmatched EndUpdate must not bring the count below zero. A later BeginUpdate would
    // otherwise only return it to zero and lock nothing.
    EXPECT_EQ(Grid->GetUpdateCount(), 0);
    EXPECT_GT(Grid->Invalidations, count);
}

// ---- timers ----

TEST_F(GridInput, IncrementalTextClearsAfterFourTicksAndOnNavigationKeys)
{
    TTestClock clock;
    Grid->RecreateWnd();   // the grid's timer on the test clock
    ProcessPendingMessages();
    Grid->GetNavigation()->AutoGotoIncremental = true;
    Grid->SetIncrementalText("ab");
    // The grid's timer ticks every 500 milliseconds, so 1500 are three ticks and the text is still
    // there. The fourth tick clears it.
    AdvanceClock(1500);
    EXPECT_EQ(Grid->GetIncrementalText(), "ab");
    AdvanceClock(500);
    EXPECT_EQ(Grid->GetIncrementalText(), "");

    struct Case {
        Word key;
        bool clears;
    } cases[] = {{VK_HOME, false}, {VK_DOWN, true}, {VK_NEXT, true}, {VK_END, true}};
    // The text is set anew for each key. Home is the one of the four that leaves it in place.
    for (const Case& c : cases) {
        Grid->SetIncrementalText("x");
        SendKeyTo(Grid, c.key);
        EXPECT_EQ(Grid->GetIncrementalText().empty(), c.clears) << c.key;
    }
}

TEST_F(GridInput, TypingGoesToTheRowThatStartsWithTheTextTypedSinceThePause)
{
    TTestClock clock;
    Grid->RecreateWnd();
    ProcessPendingMessages();
    const char* names[] = {"Apple", "Banana", "blueberry", "Cherry", "Blackberry"};
    // The names stand unsorted in column 1 from row 2's "Banana" to "Blackberry" in row 5, with
    // one in lower case, so the search has to ignore case and take the first match from the top.
    for (int i = 0; i < 5; ++i)
        Grid->SetCells(1, i + 1, names[i]);
    Grid->GetNavigation()->AutoGotoWhenSorted = true;
    Grid->GetNavigation()->AutoGotoIncremental = true;
    // The typed text grows: "B" finds Banana, "BL" blueberry and "BLA" Blackberry. Backspace
    // returns to "BL" and so to row 3.
    struct Step { Word key; int row; } steps[] = {
        {'B', 2}, {'L', 3}, {'A', 5}, {VK_BACK, 3},
        {'C', 3},   // "BLC" is nowhere: the text starts again
        {'C', 4},
    };
    for (const Step& s : steps) {
        SendKeyTo(Grid, s.key);
        EXPECT_EQ(Grid->GetRow(), s.row) << s.key;
    }
    // Typing keeps the text; a pause of four grid ticks ends it, and so does a navigation key.
    SendKeyTo(Grid, 'H');
    EXPECT_EQ(Grid->GetIncrementalText(), "ch");
    // Three ticks are not enough to end the text, and the next key starts the count again. So the
    // 1500 milliseconds after it leave "che" standing too.
    AdvanceClock(1500);
    SendKeyTo(Grid, 'E');
    AdvanceClock(1500);
    EXPECT_EQ(Grid->GetIncrementalText(), "che");
    // This completes the fourth tick since the last key, so the following "B" is a new text and
    // finds Banana.
    AdvanceClock(500);
    SendKeyTo(Grid, 'B');
    EXPECT_EQ(Grid->GetRow(), 2);
    SendKeyTo(Grid, VK_DOWN);
    SendKeyTo(Grid, 'A');
    // Down cleared the "B" typed before. Had it stayed, "BA" would have led to Banana in row 2
    // instead of Apple in row 1.
    EXPECT_EQ(Grid->GetRow(), 1);
}

TEST_F(GridInput, TheGridTimerBlinksAndFocusesTheCellUnderAHoveringPointer)
{
    TTestClock clock;
    Grid->RecreateWnd();
    ProcessPendingMessages();
    Grid->SetEnableBlink(true);
    // The phase at the start is not assumed but read. One tick must flip it and the next must flip
    // it back.
    const bool phase = Grid->GetBlinkOn();
    AdvanceClock(500);
    EXPECT_NE(Grid->GetBlinkOn(), phase);
    AdvanceClock(500);
    EXPECT_EQ(Grid->GetBlinkOn(), phase);

    Grid->SetHovering(true);
    const TPoint p = Mid(3, 5);
    // The move alone does not change the current cell. The timer's next tick finds the pointer
    // over the cell and goes there.
    SendMouseMove(Grid, p.X, p.Y);
    AdvanceClock(500);
    EXPECT_EQ(Grid->GetCol(), 3);
    EXPECT_EQ(Grid->GetRow(), 5);
}

TEST_F(GridInput, DragNearTheTopScrollsAfterTheFirstDelayThenAtTheRepeatDelay)
{
    TTestClock clock;
    Grid->RecreateWnd();
    ProcessPendingMessages();
    Grid->SetRowCount(60);
    Grid->SetTopRow(20);
    Grid->GetDragScrollOptions()->Active = true;
    bool accept = false;
    // Height 10 lies inside the margin at the top, which starts the first delay of 1000
    // milliseconds. A check at 999 and one at 1000 pin it down.
    Grid->DragOver(nullptr, 100, 10, dsDragEnter, accept);
    AdvanceClock(999);
    EXPECT_EQ(Grid->GetTopRow(), 20);
    AdvanceClock(1);
    EXPECT_EQ(Grid->GetTopRow(), 19);
    // From the second step on the shorter delay applies, so 250 milliseconds bring one more row.
    AdvanceClock(250);
    EXPECT_EQ(Grid->GetTopRow(), 18);
    // Out of the margins and back in: the first delay again.
    Grid->DragOver(nullptr, 100, 80, dsDragMove, accept);
    Grid->DragOver(nullptr, 100, 10, dsDragMove, accept);
    AdvanceClock(500);
    // If the repeat delay had gone on, 500 milliseconds would have scrolled by now. The second
    // half completes a new first delay.
    EXPECT_EQ(Grid->GetTopRow(), 18);
    AdvanceClock(500);
    EXPECT_EQ(Grid->GetTopRow(), 17);
    // Leaving the grid stops the timer, so even two more seconds leave the top row at 17.
    Grid->DragOver(nullptr, 100, 10, dsDragLeave, accept);
    AdvanceClock(2000);
    EXPECT_EQ(Grid->GetTopRow(), 17);
}

}  // namespace

// ---- focus and the editors' notifications ----

TEST_F(GridInput, FocusArrivingWithAlwaysEditOpensTheEditorExceptOnCheckBoxes)
{
    // A second control is needed to take the focus away, as the test is about the moment the focus
    // comes back.
    auto* other = new TEdit(Form.get());
    other->SetParent(Form.get());
    other->SetBounds(0, 200, 80, 20);
    Grid->SetOptions(Grid->GetOptions() + goEditing);
    Grid->GetNavigation()->AlwaysEdit = true;
    Grid->SetCol(2);
    Grid->SetRow(3);
    Grid->AddCheckBox(4, 3, false, false);
    // The platform editor exists once it has been open.
    Grid->ShowInplaceEdit();
    ASSERT_TRUE(Grid->GetEditorMode());
    struct Case {
        const char* name;
        int col;
        bool opens;
    } cases[] = {{"a text cell", 2, true}, {"a check box cell", 4, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The order matters: the focus leaves, an open editor is closed, and the cell is changed.
        // So the editor is known to be closed when the focus arrives, and only that arrival can
        // open it.
        other->SetFocus();
        if (Grid->GetEditorMode())
            Grid->HideInplaceEdit();
        Grid->SetCol(c.col);
        ASSERT_FALSE(Grid->GetEditorMode());
        Grid->SetFocus();
        EXPECT_EQ(Grid->GetEditorMode(), c.opens);
    }
}

TEST_F(GridInput, TheComboEditorTellsItsPicksAndItsClosing)
{
    Grid->SetOptions(Grid->GetOptions() + goEditing);
    for (const char* item : {"Bukva", "Hrast", "Jasen"})
        Grid->AddComboString(item);
    Grid->OnGetEditorType = [](TObject*, int, int, TEditorType& editor) { editor = edComboList; };
    Grid->HideColumn(1);   // events name the real column
    // Column 1 is hidden, so shown column 2 is real column 3. The text is written to that cell,
    // and the events are expected to name it.
    Grid->SetCol(2);
    Grid->SetRow(3);
    Grid->SetCells(3, 3, "Bukva");
    std::vector<std::string> told;
    Grid->OnComboChange = [&](TObject*, int col, int row, int index, const AnsiString& text) {
        told.push_back("change " + Cell(col, row) + " " + std::to_string(index) + " " + text.c_str());
    };
    Grid->OnComboCloseUp = [&](TObject*, int row, int col) { told.push_back("closed " + Cell(col, row)); };
    SendKeyTo(Grid, VK_F2);
    TGridCombo* combo = Grid->GetComboEditor();
    ASSERT_TRUE(combo->GetVisible());
    // Opening the editor may tell events of its own. They are dropped, so the comparison covers
    // only the pick and the closing.
    told.clear();
    // The cell holds the first item, so Down moves to index 1, and the change is told with the
    // index and its text.
    SendKeyTo(combo, VK_DOWN);
    // The list is opened only to be closed again; the closing must be told once and without
    // another change.
    combo->SetDroppedDown(true);
    combo->SetDroppedDown(false);
    EXPECT_EQ(told, (std::vector<std::string>{"change 3,3 1 Hrast", "closed 3,3"}));
}

TEST_F(GridInput, TheTextEditorTellsEachChangeOfItsText)
{
    Grid->SetOptions(Grid->GetOptions() + goEditing);
    Grid->SetCol(2);
    Grid->SetRow(3);
    std::vector<std::string> told;
    Grid->OnSetEditText = [&](TObject*, int col, int row, const AnsiString& text) {
        told.push_back(Cell(col, row) + " " + text.c_str());
    };
    SendKeyTo(Grid, VK_F2);
    TInplaceEdit* editor = Grid->GetInplaceEditor();
    ASSERT_NE(editor, nullptr);
    // The caret goes behind the existing text and the selection is dropped, so the key adds to
    // "2:3" and does not replace it.
    editor->SetSelStart(static_cast<int>(editor->GetText().size()));
    editor->SetSelLength(0);
    SendKeyTo(editor, 'X');
    ASSERT_FALSE(told.empty());
    // The last report carries the whole text of the editor, not only the new character. The key
    // was sent without Shift, so it arrives as a small x.
    EXPECT_EQ(told.back(), "2,3 2:3x");
}
