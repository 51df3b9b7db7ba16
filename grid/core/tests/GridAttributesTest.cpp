// Cell attributes: the accessors that set and read them, and the questions painting and editing ask,
// answered by the grid's state, then the cell's record, then the event.
#include "grid/core/tests/GridTestSupport.h"
#include "grid/support/Gxobj.h"
#include "grid/support/Gxutil.h"

#include <gtest/gtest.h>

#include <memory>

#if defined(__SANITIZE_ADDRESS__)
#define VD_LEAK_CHECK 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VD_LEAK_CHECK 1
#endif
#endif
#ifdef VD_LEAK_CHECK
#include <sanitizer/lsan_interface.h>
#endif

namespace {

struct GridAttributes : ::testing::Test, GridFixture {};

TEST_F(GridAttributes, ColoursReadNoneWithoutARecordAndTheGridColourOnceOneIsMade)
{
    EXPECT_EQ(Grid->GetColors(2, 2), clNone);
    EXPECT_EQ(Grid->GetFontColors(2, 2), clNone);
    EXPECT_EQ(Grid->GetFontStyles(2, 2), TFontStyles{});
    EXPECT_EQ(Grid->GetFontNames(2, 2), "");
    EXPECT_EQ(Grid->GetFontSizes(2, 2), 0);
    EXPECT_EQ(Grid->GetAlignments(2, 2), taLeftJustify);
    EXPECT_FALSE(Grid->HasCellProperties(2, 2));

    Grid->SetFontColors(2, 2, clRed);
    EXPECT_EQ(Grid->GetColors(2, 2), Grid->GetColor());
    EXPECT_EQ(Grid->GetFontColors(2, 2), clRed);

    Grid->SetColors(3, 3, clLime);
    Grid->SetColorsTo(3, 3, clBlue);
    Grid->SetFontStyles(3, 3, TFontStyles{fsItalic});
    Grid->SetFontNames(3, 3, "Arial");
    Grid->SetFontSizes(3, 3, 14);
    Grid->SetAlignments(3, 3, taRightJustify);
    EXPECT_EQ(Grid->GetColors(3, 3), clLime);
    EXPECT_EQ(Grid->GetColorsTo(3, 3), clBlue);
    EXPECT_EQ(Grid->GetFontStyles(3, 3), TFontStyles{fsItalic});
    EXPECT_EQ(Grid->GetFontNames(3, 3), "Arial");
    EXPECT_EQ(Grid->GetFontSizes(3, 3), 14);
    EXPECT_EQ(Grid->GetAlignments(3, 3), taRightJustify);

    // The read-only and word-wrap readers answer what a new record would hold and make none.
    EXPECT_FALSE(Grid->GetReadOnly(4, 4));
    EXPECT_TRUE(Grid->GetWordWraps(4, 4));
    Grid->SetWordWrap(false);
    EXPECT_FALSE(Grid->GetWordWraps(4, 4));
    Grid->SetWordWrap(true);
    EXPECT_FALSE(Grid->HasCellProperties(4, 4));
    Grid->SetReadOnly(4, 4, true);
    Grid->SetWordWraps(4, 4, false);
    EXPECT_TRUE(Grid->GetReadOnly(4, 4));
    EXPECT_FALSE(Grid->GetWordWraps(4, 4));
}

// Its own suite, so its process holds nothing but these grids when the sanitizer looks for leaks.
TEST(GridCellRecords, CellsOutsideTheGridLeaveNoRecordBehind)
{
    auto form = std::make_unique<TForm>(nullptr);
    auto* grid = new TCountingGrid(form.get());
    grid->SetParent(form.get());
    grid->SetColCount(10);
    grid->SetRowCount(10);
    for (int i = 0; i < 1000; ++i) {
        EXPECT_FALSE(grid->GetReadOnly(-1, 2));
        EXPECT_TRUE(grid->GetWordWraps(2, -1));
        grid->SetColors(-1, 2, clRed);
        grid->SetReadOnly(2, -1, true);
        grid->AddCheckBox(-1, 3, true, false);
    }
    EXPECT_EQ(grid->GetColors(-1, 2), clNone);
    EXPECT_FALSE(grid->GetReadOnly(2, -1));
    // Past the counts the store holds the cells: the records are made and go with the grid.
    grid->SetColors(50, 50, clLime);
    EXPECT_EQ(grid->GetColors(50, 50), clLime);
    grid->SetRowColor(99, clYellow);
    EXPECT_EQ(grid->GetColors(5, 99), clYellow);
    grid->MergeCells(-2, -2, 3, 3);   // only the cells the store can hold are marked
    // A reader inside the grid makes no record either.
    EXPECT_FALSE(grid->GetReadOnly(4, 4));
    EXPECT_TRUE(grid->GetWordWraps(4, 4));
    EXPECT_FALSE(grid->HasCellProperties(4, 4));
    form.reset();
#ifdef VD_LEAK_CHECK
    EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0) << "cell records outlived their grid";
#endif
}

TEST_F(GridAttributes, CellColourComesFromTheHighlightThenTheRecordThenTheEvent)
{
    TBrush brush;
    TFont font;
    auto ask = [&](int col, int row) {
        brush.SetColor(clWhite);
        font.Assign(Grid->GetFont());
        Grid->GetCellColor(col, row, TGridDrawState{}, &brush, &font);
    };
    // A cell without a record, or whose record has no colour, leaves what the caller set.
    ask(2, 2);
    EXPECT_EQ(brush.GetColor(), clWhite);
    Grid->SetColors(2, 2, clNone);
    ask(2, 2);
    EXPECT_EQ(brush.GetColor(), clWhite);

    // The header cells of the current row and column are highlighted; a record's colour wins over it.
    Grid->SetActiveCellShow(true);
    Grid->SetCol(2);
    Grid->SetRow(3);
    ask(0, 3);
    EXPECT_EQ(brush.GetColor(), clGray);
    EXPECT_EQ(font.GetStyle(), TFontStyles{fsBold});
    ask(2, 0);
    EXPECT_EQ(brush.GetColor(), clGray);
    ask(1, 0);
    EXPECT_EQ(brush.GetColor(), clWhite);
    Grid->SetColors(2, 0, clYellow);
    Grid->SetFontSizes(2, 0, 16);
    ask(2, 0);
    EXPECT_EQ(brush.GetColor(), clYellow);
    EXPECT_EQ(font.GetSize(), 16);

    // The event runs last, with the row before the column.
    int seenRow = -1, seenCol = -1;
    Grid->OnGetCellColor = [&](TObject*, int row, int col, TGridDrawState, TBrush* b, TFont*) {
        seenRow = row;
        seenCol = col;
        b->SetColor(clFuchsia);
    };
    ask(2, 0);
    EXPECT_EQ(brush.GetColor(), clFuchsia);
    EXPECT_EQ(seenRow, 0);
    EXPECT_EQ(seenCol, 2);
}

TEST_F(GridAttributes, SetRowColorColoursTheNormalCellsAndNoneDropsTheirRecords)
{
    Grid->SetColors(0, 2, clAqua);   // fixed column
    Grid->SetFontColors(3, 2, clRed);
    Grid->AddComment(3, 2, "note");
    Grid->HideColumn(2);   // every real column counts, the hidden one and those after it included
    Grid->SetRowColor(2, clLime);
    for (int col = 1; col < Grid->GetAllColCount(); ++col)
        EXPECT_EQ(Grid->GetColors(col, 2), clLime) << col;
    EXPECT_EQ(Grid->GetColors(0, 2), clAqua);
    Grid->SetRowFontColor(2, clBlue);
    EXPECT_EQ(Grid->GetFontColors(4, 2), clBlue);
    Grid->SetRowColorTo(2, clYellow);
    EXPECT_EQ(Grid->GetColorsTo(1, 2), clYellow);

    // clNone frees the records with every attribute (and the graphic hung on them).
    Grid->SetRowColor(2, clNone);
    for (int col = 1; col < Grid->GetAllColCount(); ++col)
        EXPECT_FALSE(Grid->HasCellProperties(col, 2)) << col;
    EXPECT_EQ(Grid->GetCellType(3, 2), ctEmpty);
    EXPECT_EQ(Grid->GetColors(0, 2), clAqua);
}

TEST_F(GridAttributes, EditableOnlyThroughTheRecordAndTheEvent)
{
    Grid->SetOptions(Grid->GetOptions() - goEditing);
    bool canEdit = true;
    Grid->GetCellReadOnly(2, 2, canEdit);
    EXPECT_TRUE(canEdit);   // no record: only the event could refuse

    Grid->SetColors(2, 2, clRed);
    Grid->GetCellReadOnly(2, 2, canEdit);
    EXPECT_FALSE(canEdit);   // a record, and the grid does not edit
    Grid->SetOptions(Grid->GetOptions() + goEditing);
    canEdit = true;
    Grid->GetCellReadOnly(2, 2, canEdit);
    EXPECT_TRUE(canEdit);
    Grid->SetReadOnly(2, 2, true);
    Grid->GetCellReadOnly(2, 2, canEdit);
    EXPECT_FALSE(canEdit);

    // A merged cell asks about its base cell, and so does the event.
    Grid->MergeCells(2, 2, 2, 1);
    int seenRow = -1, seenCol = -1;
    Grid->OnCanEditCell = [&](TObject*, int row, int col, bool& can) {
        seenRow = row;
        seenCol = col;
        can = true;
    };
    canEdit = true;
    Grid->GetCellReadOnly(3, 2, canEdit);
    EXPECT_TRUE(canEdit);
    EXPECT_EQ(seenCol, 2);
    EXPECT_EQ(seenRow, 2);
}

TEST_F(GridAttributes, FixedCellsAreNeverAskedAboutAndOthersMayBeMadeFixed)
{
    std::vector<TPoint> asked;
    Grid->OnIsFixedCell = [&](TObject*, int row, int col, bool& fixed) {
        asked.push_back({col, row});
        fixed = col == 4;
    };
    struct Case { int col, row; bool passed, fixed; } cases[] = {
        {0, 3, false, true}, {2, 0, false, true}, {2, 3, true, true}, {2, 3, false, false}, {4, 3, false, true},
    };
    for (const Case& c : cases) {
        bool fixed = c.passed;
        Grid->GetCellFixed(c.col, c.row, fixed);
        EXPECT_EQ(fixed, c.fixed) << c.col << "," << c.row;
    }
    EXPECT_EQ(asked, (std::vector<TPoint>{{2, 3}, {4, 3}}));
}

TEST_F(GridAttributes, QuestionsAnsweredByEventsAlone)
{
    AnsiString hint = "as passed";
    Grid->GetCellHint(1, 1, hint);
    EXPECT_EQ(hint, "as passed");
    EXPECT_FALSE(Grid->HasCombo(1, 1));
    EXPECT_FALSE(Grid->GetFilter(1));
    EXPECT_EQ(Grid->GetCheckTrue(1, 1), "Y");
    EXPECT_EQ(Grid->GetCheckFalse(1, 1), "N");

    Grid->OnGridHint = [](TObject*, int row, int col, AnsiString& h) { h = IntToStr(row) + ":" + IntToStr(col); };
    Grid->OnHasComboBox = [](TObject*, int col, int, bool& has) { has = col == 2; };
    Grid->OnGetCheckTrue = [](TObject*, int, int, AnsiString& v) { v = "on"; };
    Grid->OnGetEditorType = [](TObject*, int, int, TEditorType& e) { e = edSpinEdit; };
    Grid->OnIsPasswordCell = [](TObject*, int, int col, bool& p) { p = col == 3; };
    Grid->OnGetWordWrap = [](TObject*, int, int, bool& w) { w = false; };
    Grid->OnGetAlignment = [](TObject*, int, int, TAlignment& h, TVAlignment& v) {
        h = taRightJustify;
        v = vtaBottom;
    };
    Grid->GetCellHint(1, 3, hint);
    EXPECT_EQ(hint, "3:1");
    EXPECT_TRUE(Grid->HasCombo(2, 1));
    EXPECT_EQ(Grid->GetCheckTrue(1, 1), "on");
    TEditorType editor = edNormal;
    Grid->GetCellEditor(1, 1, editor);
    EXPECT_EQ(editor, edSpinEdit);
    bool password = false, wrap = true;
    Grid->GetCellPassword(3, 1, password);
    Grid->GetCellWordWrap(3, 1, wrap);
    EXPECT_TRUE(password);
    EXPECT_FALSE(wrap);
    TAlignment h = taLeftJustify;
    TVAlignment v = vtaTop;
    Grid->GetCellAlign(1, 1, h, v);
    EXPECT_EQ(h, taRightJustify);
    EXPECT_EQ(v, vtaBottom);
}

TEST_F(GridAttributes, GroupLinesMarkNodeAndSummaryRowsBesideTheNodeColumn)
{
    Grid->GetGrouping()->HeaderUnderline = true;
    Grid->GetGrouping()->SummaryLine = true;
    Grid->CreateCellGraphic(0, 2)->CellType = ctNode;
    Grid->CreateCellGraphic(0, 4)->CellType = ctSummary;
    struct Case { int col, row; TCellBorders borders; TColor pen; } cases[] = {
        {1, 2, TCellBorders{cbBottom}, clBlue}, {0, 2, TCellBorders{}, clBlack},
        {2, 4, TCellBorders{cbTop}, clBlue},    {2, 3, TCellBorders{}, clBlack},
    };
    for (const Case& c : cases) {
        TPen pen;
        TCellBorders borders;
        Grid->GetCellBorder(c.col, c.row, &pen, borders);
        EXPECT_EQ(borders, c.borders) << c.col << "," << c.row;
        EXPECT_EQ(pen.GetColor(), c.pen);
    }
}

TEST_F(GridAttributes, ControlsPlacedInCellsAreCountedOncePerCell)
{
    TPanel first(nullptr), second(nullptr);
    Grid->SetCellControls(2, 2, &first);
    Grid->SetCellControls(2, 2, &second);
    EXPECT_EQ(Grid->GetCellControlCount(), 1);
    EXPECT_EQ(Grid->GetCellControls(2, 2), &second);
    EXPECT_EQ(second.GetParent(), Grid);
    const TRect cell = Grid->CellRect(2, 2);
    EXPECT_EQ(second.GetWidth(), cell.Right - cell.Left - 1);
    Grid->SetCellControls(2, 2, nullptr);
    Grid->SetCellControls(2, 2, nullptr);
    EXPECT_EQ(Grid->GetCellControlCount(), 0);
    EXPECT_EQ(Grid->GetCellControls(2, 2), nullptr);
    EXPECT_EQ(Grid->GetCellControls(3, 3), nullptr);
    second.SetParent(nullptr);
    first.SetParent(nullptr);
}

TEST_F(GridAttributes, ColumnsMovedAwayComeBackToTheirRecordedOrder)
{
    auto rowText = [&] {
        AnsiString text;
        for (int col = 0; col < Grid->GetColCount(); ++col)
            text += Grid->GetCellEx(col, 1);
        return text;
    };
    for (int col = 0; col < 5; ++col)
        Grid->SetCellEx(col, 1, IntToStr(col));
    Grid->SetColors(2, 1, clRed);
    // The first move records the order it starts from.
    Grid->MoveColumn(1, 3);
    Grid->MoveColumn(4, 0);
    EXPECT_EQ(rowText(), "40231");
    EXPECT_EQ(Grid->GetColumnOrder()->GetStrValue(), "4,0,2,3,1");
    EXPECT_EQ(Grid->GetColors(2, 1), clRed);   // the record moves with its cell
    Grid->ResetColumnOrder();
    EXPECT_EQ(rowText(), "01234");
    EXPECT_EQ(Grid->GetColumnOrder()->GetStrValue(), "0,1,2,3,4");
    EXPECT_EQ(Grid->GetColors(2, 1), clRed);

    // The current arrangement becomes the one to return to.
    Grid->MoveColumn(0, 2);
    Grid->SetColumnOrder();
    Grid->MoveColumn(4, 1);
    Grid->ResetColumnOrder();
    EXPECT_EQ(rowText(), "12034");

    // An order naming a column twice or one outside the grid ends rather than moving forever.
    Grid->GetColumnOrder()->SetStrValue("0,0,-1,9,1");
    Grid->ResetColumnOrder();
    EXPECT_EQ(Grid->GetColumnOrder()->Count(), 5);
}

TEST_F(GridAttributes, RowsAreFoundByTheirPlaceBeforeSorting)
{
    for (int row = 0; row < 4; ++row)
        Grid->SetCellEx(1, row, "r" + IntToStr(row));
    // Unsorted, an index is its own row.
    EXPECT_EQ(Grid->UnSortedRowIndex(2), 2);
    EXPECT_EQ(Grid->GetUnSortedCell(1, 2), "r2");

    // Sorted: row 1 holds what was row 3 and row 3 what was row 1.
    for (int before : {0, 3, 2, 1})
        Grid->SortXRef()->Add(before);
    EXPECT_EQ(Grid->UnSortedRowIndex(3), 1);
    EXPECT_EQ(Grid->UnSortedRowIndex(7), 4);   // not in the list: its count
    EXPECT_EQ(Grid->GetUnSortedCell(1, 1), "r3");
    Grid->SetUnSortedCell(1, 3, "moved");
    EXPECT_EQ(Grid->GetCellEx(1, 1), "moved");
    EXPECT_EQ(Grid->GetUnSortedCell(1, 9), "");   // beyond the list: taken as it is
}

TEST_F(GridAttributes, WideCellsAreStoredEncoded)
{
    const WideString text = u"\u0416x";
    Grid->SetWideCells(2, 2, text);
    EXPECT_EQ(Grid->GetGridCell(2, 2), EncodeWideStr(text));
    EXPECT_EQ(Grid->GetWideCells(2, 2), text);
    Grid->SetCellEx(3, 3, "plain");
    EXPECT_EQ(Grid->GetWideCells(3, 3), u"plain");
}

}  // namespace
