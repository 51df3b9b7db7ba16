// Fills, numbering, dates and the column and row aggregates with the cells they leave out.
#include "grid/core/tests/GridTestSupport.h"

#include "framework/controls/GridLimits.h"
#include "framework/testing/TestKit.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>

namespace {

// GoogleTest builds this fixture anew for every test, so cell texts, hidden rows and numbering
// settings never carry over from one test to the next; within a test they do, and later steps
// often build on them. Cells are addressed column first, then row, while the aggregates take the
// column or row they run along and then the two ends of the range.
struct GridFills : ::testing::Test, GridFixture {};

TEST_F(GridFills, AggregatesLeaveOutWhatIsNoNumberOrNoBaseCell)
{
    Grid->SetCellEx(1, 1, "2");
    Grid->SetCellEx(1, 2, "1.2.3");   // no number
    Grid->SetCellEx(1, 3, "4");
    EXPECT_EQ(Grid->ColumnAvg(1, 1, 3), 2);   // 6 over three rows
    EXPECT_EQ(Grid->ColumnMin(1, 1, 3), 2);
    EXPECT_EQ(Grid->ColumnMax(1, 1, 3), 4);   // a text after the first cell is passed by
    Grid->SetCellEx(2, 1, "1");
    Grid->SetCellEx(3, 1, "2");
    Grid->SetCellEx(4, 1, "3");
    // Columns 2 to 4 of row 1 hold 1, 2 and 3, so the average is 6 / 3.
    EXPECT_EQ(Grid->RowAvg(1, 2, 4), 2);
    // A range whose end lies before its start has no places, and the average is then 0 instead of
    // a division by zero.
    EXPECT_EQ(Grid->RowAvg(1, 4, 2), 0);
    EXPECT_EQ(Grid->RowMin(1, 1, 4), 1);
    EXPECT_EQ(Grid->RowMax(1, 1, 4), 3);
    Grid->SetCellEx(3, 4, "5");
    Grid->SetCellEx(3, 3, "1");
    // The block starts at column 3, row 4 and is one column wide and two rows high. The sum is 1
    // from row 3 plus 5 from row 4; counting the block's text again for row 5 would give 11.
    Grid->MergeCells(3, 4, 1, 2);
    EXPECT_EQ(Grid->ColumnSum(3, 3, 5), 6);   // row 5 belongs to the block of row 4
}

TEST_F(GridFills, MinimumAndMaximumRefuseAFirstCellThatIsNoNumber)
{
    // Each broken number is the first cell of its range and has a good number after it, so the
    // aggregate has a value it could fall back on and must still raise the error.
    Grid->SetCellEx(1, 1, "1.2.3");   // plain words read 0, a broken number does not
    Grid->SetCellEx(1, 2, "7");
    Grid->SetCellEx(2, 2, "4..5");
    Grid->SetCellEx(3, 2, "5");
    struct Case {
        const char* name;
        std::function<double()> aggregate;
    } cases[] = {
        {"ColumnMin", [&] { return Grid->ColumnMin(1, 1, 2); }},
        {"ColumnMax", [&] { return Grid->ColumnMax(1, 1, 2); }},
        {"RowMin", [&] { return Grid->RowMin(2, 2, 3); }},
        {"RowMax", [&] { return Grid->RowMax(2, 2, 3); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            c.aggregate();
            // Reached only when the aggregate returned normally. The failure is not fatal, so the
            // remaining cases still run.
            ADD_FAILURE() << "no error";
        } catch (const ZOriDidiDeriv& error) {
            EXPECT_EQ(std::string(error.Message().c_str()), "Cell does not contain a float value");
        }
    }
    // An empty first cell reads 0, as the float view reads it.
    EXPECT_EQ(Grid->ColumnMin(2, 1, 2), 0);
    EXPECT_EQ(Grid->GetAllFloats(1, 2), 7);
    // The AllFloats accessors count hidden rows too: row 2 is the same cell before, during and
    // after hiding. The value written while it was hidden therefore turns up in row 2 once the row
    // is shown again, as text with two decimals.
    Grid->HideRow(2);
    Grid->SetAllFloats(1, 2, 2.5);
    EXPECT_EQ(Grid->GetAllFloats(1, 2), 2.5);
    Grid->UnHideRow(2);
    EXPECT_EQ(Grid->GetCellEx(1, 2), "2.50");
}

TEST_F(GridFills, ARangePastTheShownRowsCountsHiddenRows)
{
    Grid->SetRowCount(6);
    for (int row = 1; row <= 5; ++row)
        Grid->SetInts(1, row, row);
    // Hiding row 3 leaves rows 0 to 4 on show, and shown rows 1 to 4 are the real rows 1, 2, 4 and
    // 5. The first sum is 1 + 2 + 4 + 5 = 12. The second range ends past the last shown row, so it
    // takes the real rows and adds the hidden 3 for 15.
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
    // Row 0 is fixed and gets no number. The first free row gets the start plus one, so a start of
    // 10 gives 11 to 14 over four rows; reversed, the same numbers run from the bottom up.
    for (const Case& c : cases) {
        Grid->SetAutoNumberStart(c.start);
        Grid->SetAutoNumberReverse(c.reverse);
        Grid->AutoNumberCol(1);
        std::string column;
        for (int row = 1; row < 5; ++row)
            column += (row > 1 ? "," : "") + Grid->GetCellEx(1, row);
        EXPECT_EQ(column, c.column);
    }
    // The flag says whether the fixed cells are filled as well: false leaves the corner empty
    // here, while true in the text fill below reaches it. The linear fill writes column and row as
    // "column:row".
    Grid->LinearFill(false);
    EXPECT_EQ(Grid->GetCellEx(1, 1), "1:1");
    EXPECT_EQ(Grid->GetCellEx(0, 0), "");
    Grid->TextFill(true, "t");
    EXPECT_EQ(Grid->GetCellEx(0, 0), "t");
    // The limit itself is excluded, so 3 allows values up to 2.
    Grid->RandomFill(false, 3);
    for (int row = 1; row < 5; ++row)
        EXPECT_LT(Grid->GetInts(2, row), 3);
}

TEST_F(GridFills, NumberingAndSizingHoldAtTheEndsOfTheIntRange)
{
    constexpr int Max = std::numeric_limits<int>::max(), Min = std::numeric_limits<int>::min();
    Grid->SetCellEx(1, 1, "text");
    // Row 1 gets 2147483647 + 1 and row 9 gets 2147483647 + 9. Both are past the int range, so the
    // sum has to be formed in a wider type.
    Grid->SetAutoNumberStart(Max);
    Grid->AutoNumberCol(2);
    EXPECT_EQ(Grid->GetCellEx(2, 1), "2147483648") << "the numbers go on counting";
    EXPECT_EQ(Grid->GetCellEx(2, 9), "2147483656");
    Grid->SetAutoNumberStart(0);
    for (int offset : {Max, Min}) {
        SCOPED_TRACE(offset);
        // Column 3 is emptied in each round, so a number found there afterwards was written with
        // the current offset.
        Grid->ClearCols(3, 1);
        Grid->SetAutoNumberOffset(offset);
        Grid->AutoNumberCol(3);
        Grid->AutoNumberRow(1);
        EXPECT_EQ(Grid->GetCellEx(3, 0), "") << "no number goes into the fixed row";
        // The largest offset moves the start past the last row and nothing is written. The
        // smallest one is held at the first free row, and row 9 still gets 9, as the offset does
        // not shift the numbers themselves.
        EXPECT_EQ(Grid->GetCellEx(3, 9), offset == Min ? "9" : "");
    }
    // Sizes asked for at the ends of the range give widths and heights the grid can have.
    const std::function<void()> asks[] = {
        [&] { Grid->SizeToLines(1, Max, 0); },       [&] { Grid->SizeToLines(1, 2, Max); },
        [&] { Grid->SizeToLines(1, Min, Min); },     [&] { Grid->AutoSizeColumns(false, Max); },
        [&] { Grid->AutoSizeColumns(false, Min); },  [&] { Grid->AutoSizeRows(false, Max); },
        [&] { Grid->AutoSizeCells(false, Max, Max); }, [&] { Grid->AutoSizeCells(false, Min, Min); },
        [&] { Grid->SetXYOffset({Max, Max}); Grid->AutoSizeCol(1); Grid->AutoSizeRow(1); },
        [&] { Grid->SetXYOffset({Min, Min}); Grid->AutoSizeCol(1); Grid->AutoSizeRow(1); },
    };
    // The requests run one after another on the same grid, so each starts from the sizes the
    // previous one left. The two that change the text offset stand last because that setting stays
    // in force for whatever follows.
    for (const auto& ask : asks) {
        ask();
        for (int i = 0; i < Grid->GetColCount(); ++i) {
            EXPECT_GE(Grid->GetColWidths(i), 0);
            EXPECT_LE(Grid->GetColWidths(i), GridMaxExtent);
        }
        for (int i = 0; i < Grid->GetRowCount(); ++i) {
            EXPECT_GE(Grid->GetRowHeights(i), 0);
            EXPECT_LE(Grid->GetRowHeights(i), GridMaxExtent);
        }
    }
}

// Ranges a caller gives reach as far as the int range: the average divides by every place of the range,
// the sum counts the cells the grid has, and numbering a column or row it does not have writes nothing.
TEST_F(GridFills, AggregatesAndNumberingTakeRangesToTheEndsOfTheIntRange)
{
    constexpr int Max = std::numeric_limits<int>::max(), Min = std::numeric_limits<int>::min();
    Grid->SetCellEx(1, 1, "2");
    Grid->SetCellEx(1, 3, "4");
    Grid->SetCellEx(2, 1, "5");
    // From the smallest to the largest int there are 2 * 2147483647 + 2 = 4294967296 places. The
    // factor 2.0 makes this a double calculation, as an int would overflow.
    const double places = 2.0 * Max + 2;
    // Column 1 holds 2 and 4, and row 1 holds 2 and 5, hence the 6 here and the 7 in the next
    // line.
    EXPECT_DOUBLE_EQ(Grid->ColumnAvg(1, Min, Max), 6 / places);
    EXPECT_DOUBLE_EQ(Grid->RowAvg(1, Min, Max), 7 / places);
    EXPECT_DOUBLE_EQ(Grid->RowSum(1, 0, Max), 7);
    EXPECT_DOUBLE_EQ(Grid->RowMax(1, 1, Max), 5);
    // The counts are taken before the numbering calls to show that an index outside the grid does
    // not make the grid grow to fit it.
    const int cols = Grid->GetColCount(), rows = Grid->GetRowCount();
    Grid->AutoNumberCol(Max);
    Grid->AutoNumberRow(Max);
    Grid->AutoNumberCol(-1);
    Grid->AutoNumberRow(-1);
    EXPECT_EQ(Grid->GetCellEx(1, 1), "2");
    EXPECT_EQ(Grid->GetColCount(), cols);
    EXPECT_EQ(Grid->GetRowCount(), rows);
}

TEST_F(GridFills, FooterRowsAndRightColumnsCountNoLessThanNone)
{
    constexpr int Min = std::numeric_limits<int>::min();
    Grid->SetFixedFooters(Min);
    Grid->SetFixedRightCols(-3);
    EXPECT_EQ(Grid->GetFixedFooters(), 0);
    EXPECT_EQ(Grid->GetFixedRightCols(), 0);
    // The fills and the numbering end at the last row and column there are.
    Grid->LinearFill(false);
    // Numbering comes after the fill and overwrites column 1 and row 1. Cell 4, 9 lies in neither,
    // so it still shows the fill, and the empty cells at row 10 and column 5 show that nothing ran
    // past the edge.
    Grid->AutoNumberCol(1);
    Grid->AutoNumberRow(1);
    EXPECT_EQ(Grid->GetCellEx(4, 9), "4:9");
    EXPECT_EQ(Grid->GetCellEx(1, 9), "9");
    EXPECT_EQ(Grid->GetCellEx(4, 1), "4");
    EXPECT_EQ(Grid->GetCellEx(1, 10), "");
    EXPECT_EQ(Grid->GetCellEx(5, 1), "");
}

TEST_F(GridFills, AZeroDateEmptiesTheCellUnlessZeroDatesShow)
{
    Grid->SetShowZeroDate(false);
    // The cell needs a text beforehand: the empty result then proves that the zero date cleared
    // it, not that the write was skipped.
    Grid->SetCellEx(1, 1, "x");
    Grid->SetDates(1, 1, 0);
    EXPECT_EQ(Grid->GetCellEx(1, 1), "");
    Grid->SetDates(1, 1, 45000);
    EXPECT_EQ(Grid->GetDates(1, 1), 45000);
}

}  // namespace

namespace {

struct GridSizing : ::testing::Test, GridFixture {
    // The width and height the grid's own font gives a text, measured the way the grid measures.
    TPoint Measured(const AnsiString& text)
    {
        TCanvas* canvas = Grid->GetCanvas();
        // Text is measured in whatever font the canvas holds at that moment, so the grid's font
        // has to be assigned before measuring.
        canvas->GetFont()->Assign(Grid->GetFont());
        // The height is that of one line, taken from "gh" whatever the text is; callers multiply
        // it by their number of lines.
        return TPoint{canvas->TextWidth(text), canvas->TextHeight("gh")};
    }
};

TEST_F(GridSizing, AColumnFitsItsWidestCellWithinTheLimits)
{
    Grid->SetCellEx(1, 1, "a");
    Grid->SetCellEx(1, 2, "a rather wide text");
    const int line = Grid->GetGridLineWidth();
    // SizeToWidth adds room for a grid line on both sides, the text offset and 2 pixels to the
    // widest text.
    const int needed = 2 * line + Measured("a rather wide text").X + Grid->GetXYOffset().X + 2;
    Grid->SetColWidths(1, 500);
    Grid->SizeToWidth(1, true);   // only growing: already wider
    EXPECT_EQ(Grid->GetColWidths(1), 500);
    Grid->SizeToWidth(1, false);
    EXPECT_EQ(Grid->GetColWidths(1), needed);
    // Only the short "a" is left in the column, which needs less than 40, so the minimum width
    // decides.
    Grid->SetCellEx(1, 2, "");
    Grid->SetMinColWidth(40);
    Grid->SizeToWidth(1, false);
    EXPECT_EQ(Grid->GetColWidths(1), 40);
    Grid->SetCellEx(1, 2, "a rather wide text");
    Grid->SetMinColWidth(0);
    // In grow-only mode a column keeps a width larger than its text, so it is made too narrow
    // first. AutoSizeCells with no extra room gives text width plus offset, without the grid lines
    // and the 2 pixels of SizeToWidth.
    Grid->SetColWidths(1, 10);
    Grid->SetAutoSizeGrowOnly(true);
    Grid->AutoSizeCells(false, 0, 0);
    EXPECT_EQ(Grid->GetColWidths(1), Measured("a rather wide text").X + Grid->GetXYOffset().X);
}

// Auto sizing fits what the cell shows: the black text painted in the fitted cell reaches as far as in a
// roomy one, for markup, for wrapped lines and in a zoomed grid.
TEST(GridAutoSize, AutoSizedCellsShowTheirWholeText)
{
    struct Case {
        const char* Name;
        std::function<void(TVedIvuzedOvuv*)> Setup;
        bool Row;   // fit the row's height, else the column's width
    } cases[] = {
        {"zoomed text", [](TVedIvuzedOvuv* g) { g->SetCellEx(2, 2, "WWWWWWWWWW"); g->Zoom(8); }, false},
        {"bold markup", [](TVedIvuzedOvuv* g) { g->SetEnableHTML(true); g->SetCellEx(2, 2, "<B>WWWWWWWWWWWWWWWWWW</B>"); }, false},
        {"wrapped words, zoomed", [](TVedIvuzedOvuv* g) {
             g->SetWordWrap(true);
             g->SetColWidths(2, 60);
             g->SetCellEx(2, 2, "alpha beta gamma delta epsilon");
             g->Zoom(6);
         }, true},
    };
    // Paints the grid and returns how far the black pixels of cell 2, 2 reach from its top left
    // corner, as a width and a height. The scan stops at the edge of the image, since the cell may
    // extend past it.
    auto inkReach = [](TVedIvuzedOvuv* grid) {
        const std::unique_ptr<TBitmap> image = RenderToImage(grid);
        const TRect cell = grid->CellRect(2, 2);
        TPoint reach{0, 0};
        for (int y = cell.Top; y < std::min(cell.Bottom, image->GetHeight()); ++y)
            for (int x = cell.Left; x < std::min(cell.Right, image->GetWidth()); ++x)
                if (PixelOf(image.get(), x, y) == clBlack)
                    reach = {std::max(reach.X, x + 1 - cell.Left), std::max(reach.Y, y + 1 - cell.Top)};
        return reach;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Every case has a grid of its own, because zoom, markup and wrapping would otherwise
        // carry over into the next one.
        GridFixture f;
        // Narrow columns on the left leave room in the image for cell 2, 2 when it is widened
        // later.
        f.Grid->SetColWidths(0, 10);
        f.Grid->SetColWidths(1, 10);
        c.Setup(f.Grid);
        if (c.Row)
            f.Grid->AutoSizeRow(2);
        else
            f.Grid->AutoSizeColumns(false, 0);
        // This must be measured before the cell is enlarged. Only the fitted dimension changes
        // afterwards, so wrapped text keeps its column width and its line breaks in both pictures.
        const TPoint fitted = inkReach(f.Grid);
        if (c.Row)
            f.Grid->SetRowHeights(2, 220);
        else
            f.Grid->SetColWidths(2, 370);
        // A fit that is too small would cut the text off, and its ink would end earlier than in
        // the roomy cell.
        EXPECT_EQ(fitted, inkReach(f.Grid));
    }
}

TEST_F(GridSizing, ARowFitsItsLines)
{
    Grid->SetCellEx(2, 3, "one\r\ntwo");
    const int line = Grid->GetGridLineWidth();
    // The column is wide enough for both words, so only the line break in the text makes a second
    // line.
    Grid->SetColWidths(2, 300);
    Grid->SizeToHeight(3, false);
    EXPECT_EQ(Grid->GetRowHeights(3), 2 * line + 2 * Measured("one").Y + Grid->GetXYOffset().Y);
    const int h = Measured("gh").Y;
    Grid->SizeToLines(4, 3, 5);
    // Each line takes its height plus an eighth of it, rounded down, and the 5 is added once. With
    // a line height of 16 that gives 5 + 3 * (16 + 2) = 59.
    EXPECT_EQ(Grid->GetRowHeights(4), 5 + 3 * (h + h / 8));
}

}  // namespace

namespace {

struct GridDimensions : ::testing::Test, GridFixture {};

TEST_F(GridDimensions, AlwaysFixedRowsAndColumnsComeBackWhenThereIsRoom)
{
    Grid->SetFixedRowAlways(true);
    Grid->SetFixedRowsEx(2);
    // A single row cannot be fixed, as a grid needs at least one row that is not. The plain count
    // drops to 0 while the Ex count reports the one row there is. The 2 asked for is remembered
    // and applies again at five rows.
    Grid->SetRowCountEx(1);
    EXPECT_EQ(Grid->GetFixedRows(), 0);
    EXPECT_EQ(Grid->GetFixedRowsEx(), 1);
    Grid->SetRowCountEx(5);
    EXPECT_EQ(Grid->GetFixedRows(), 2);
    EXPECT_EQ(Grid->GetLogicalRowCount(), 5);
    Grid->SetFixedColAlways(true);
    Grid->SetFixedColsEx(1);
    Grid->SetColCountEx(1);
    EXPECT_EQ(Grid->GetFixedColsEx(), 1);
    Grid->SetColCountEx(4);
    EXPECT_EQ(Grid->GetFixedCols(), 1);
}

TEST_F(GridDimensions, FixedWidthsAndHeights)
{
    Grid->SetColWidths(0, 50);
    Grid->SetFixedColWidth(Grid->GetDefaultColWidth());   // the default width changes nothing
    EXPECT_EQ(Grid->GetColWidths(0), 50);
    Grid->SetFixedColWidth(30);
    EXPECT_EQ(Grid->GetColWidths(0), 30);
    Grid->SetFixedRowHeight(40);
    EXPECT_EQ(Grid->GetRowHeights(0), 40);
    // Only row 0 takes the fixed height; the next row keeps the default.
    EXPECT_EQ(Grid->GetRowHeights(1), Grid->GetDefaultRowHeight());
    EXPECT_EQ(Grid->GetFixedRowHeight(), 40);
    Grid->SetColWidths(0, 33);
    EXPECT_EQ(Grid->GetFixedColWidth(), 33);   // always column 0's width
}

TEST_F(GridDimensions, WritersRepaintAndKeepTheFooterAndTheEditorInStep)
{
    struct Case {
        const char* name;
        std::function<void()> write;
    } cases[] = {
        {"FixedFooters", [&] { Grid->SetFixedFooters(1); }},
        {"FixedRightCols", [&] { Grid->SetFixedRightCols(1); }},
        {"WordWrap", [&] { Grid->SetWordWrap(false); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int before = Grid->Invalidations;
        c.write();
        // The check asks for more repaints, not for an exact number, so a setter may invalidate
        // more than once.
        EXPECT_GT(Grid->Invalidations, before);
    }
    EXPECT_EQ(Grid->GetFixedFooters(), 1);
    EXPECT_EQ(Grid->GetFixedRightCols(), 1);
    Grid->BeginUpdate();
    const int locked = Grid->Invalidations;
    // The last case above left word wrap off, so this is a real change, and the unchanged counter
    // shows that the update lock holds the repaint back. It also leaves wrap on for the editor
    // check below.
    Grid->SetWordWrap(true);
    EXPECT_EQ(Grid->Invalidations, locked);
    Grid->EndUpdate();

    Grid->SetDefRowHeightEx(30);
    EXPECT_EQ(Grid->GetFloatingFooter()->GetHeight(), 30);
    // The row and column counts bring the floating footer up to date.
    const int updates = Grid->FooterUpdates;
    Grid->SetRowCountEx(12);
    EXPECT_GT(Grid->FooterUpdates, updates);
    // The counter is read again here so that the column count has to cause an update of its own.
    const int afterRows = Grid->FooterUpdates;
    Grid->SetColCountEx(7);
    EXPECT_GT(Grid->FooterUpdates, afterRows);

    Grid->SetOptions(Grid->GetOptions() + goEditing);
    // The inplace editor needs editing switched on and a grid that has the focus, and a control
    // can take the focus only once its form is visible. Hence the order: show, process messages,
    // focus, open the editor.
    Form->Show();
    ProcessPendingMessages();
    Grid->SetFocus();
    Grid->ShowInplaceEdit();
    auto* editor = dynamic_cast<TGxInplaceEdit*>(Grid->GetInplaceEditor());
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->GetWordWrap());
    // The editor is already open here, so the setter has to pass the change on to it and not just
    // to editors opened later.
    Grid->SetWordWrap(false);
    EXPECT_FALSE(editor->GetWordWrap());
}

}  // namespace
