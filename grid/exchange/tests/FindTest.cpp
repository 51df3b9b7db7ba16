// Finding and marking: the search order and options over a small grid, the type-ahead lookup, marking and
// unmarking text in cells, and the cell checker over a range.
#include "ExchangeTestSupport.h"
#include "grid/support/Sgcheck.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

// FD1: one fixed row and column; columns 1 and 2 of rows 1 to 3.
struct FindGrid : ExchangeGrid {
    // The arguments are the column and row counts, so columns run 0 to 2 and rows 0 to 3, with
    // index 0 fixed in both directions.
    FindGrid() : ExchangeGrid(3, 4)
    {
        // Read across, the data rows are Alpha | abc, cab | AB and an empty cell | xabyab. Most
        // expected points below depend on these exact texts and their case, so changing one cell
        // shifts the results of several tests.
        SetColumn(1, {"Alpha", "cab", ""});
        SetColumn(2, {"abc", "AB", "xabyab"});
        // This puts a match for "ab" in the fixed row, so a search that strayed into fixed cells
        // without fnIncludeFixed would return row 0 and fail the tests.
        Grid->SetCellEx(1, 0, "Header ab");
    }
};

TFindParameters Params(std::initializer_list<TFindParameter> items) { return TFindParameters(items); }

}  // namespace

// The same few cells are searched under different options, and each case is built so that its
// option changes which cell comes first. For "ab" without options, column 1 is read first and cab
// at {1, 2} wins. Row by row, row 1 is read first and abc at {2, 1} wins.
TEST(GridFind, OptionsDecideTheFirstMatch)
{
    // Points are {column, row}, and {-1, -1} stands for no match. Matching ignores case unless
    // fnMatchCase is set, which is why a full match of "ab" finds AB at {2, 2} and adding
    // fnMatchCase finds nothing.
    struct Case { const char* name; AnsiString text; TFindParameters params; TPoint found; } cases[] = {
        {"no options: column by column, any case", "ab", {}, {1, 2}},
        {"match start", "ab", Params({fnMatchStart}), {2, 1}},
        {"match full", "ab", Params({fnMatchFull}), {2, 2}},
        {"match case and full", "ab", Params({fnMatchCase, fnMatchFull}), {-1, -1}},
        {"match case", "AB", Params({fnMatchCase}), {2, 2}},
        {"row by row", "ab", Params({fnDirectionLeftRight}), {2, 1}},
        {"backward", "ab", Params({fnBackward}), {2, 3}},
        {"empty cell", "\"\"", {}, {1, 3}},
        {"fixed cells", "header", Params({fnIncludeFixed}), {1, 0}},
        {"filter expression", "C*", Params({fnMatchRegular}), {1, 2}},
        {"preset column", "ab", Params({fnFindInPresetCol}), {-1, -1}},  // preset column 0 is outside the range
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh grid for each case keeps the find position and current cell of one search from
        // influencing the next.
        FindGrid g;
        const TPoint found = g.Grid->FindFirst(c.text, c.params);
        EXPECT_EQ(found.X, c.found.X);
        EXPECT_EQ(found.Y, c.found.Y);
    }
}

// FindNext takes no arguments: it repeats the text and options of the last FindFirst and goes on
// from the last hit. A miss resets the position, so the call after it returns the first match
// again.
TEST(GridFind, FindNextWalksEveryMatchAndStartsOverAfterAMiss)
{
    FindGrid g;
    std::vector<std::pair<int, int>> found;
    TPoint p = g.Grid->FindFirst("ab", {});
    found.emplace_back(p.X, p.Y);
    // Five calls cover the three remaining hits, the miss and the restart. The cell xabyab holds
    // "ab" twice but counts as one hit, because the walk goes by cells and not by occurrences.
    for (int k = 0; k < 5; ++k) {
        p = g.Grid->FindNext();
        found.emplace_back(p.X, p.Y);
    }
    EXPECT_EQ(found, (std::vector<std::pair<int, int>>{{1, 2}, {2, 1}, {2, 2}, {2, 3}, {-1, -1}, {1, 2}}));
}

TEST(GridFind, BackwardAndRowByRowWalksStayInsideTheRange)
{
    FindGrid g;
    // Row by row from the last normal cell: the next start lies past the range and nothing is found.
    EXPECT_EQ(g.Grid->Find(TPoint{2, 3}, "ab", Params({fnDirectionLeftRight})).X, -1);
    // Backward, row by row, from the first normal cell: nothing before it.
    EXPECT_EQ(g.Grid->Find(TPoint{1, 1}, "ab", Params({fnDirectionLeftRight, fnBackward})).X, -1);
    // The start cell itself is not tested. {2, 3} holds xabyab and would match, yet the result is
    // the AB one row above it.
    const TPoint back = g.Grid->Find(TPoint{2, 3}, "ab", Params({fnBackward}));
    EXPECT_EQ(back.X, 2);
    EXPECT_EQ(back.Y, 2);
}

TEST(GridFind, RestrictionsToARowOrColumnAndAutoGoto)
{
    FindGrid g;
    // The current cell is {2, 3}. Its row has a match in column 2, while the current column
    // differs from the preset column 1 used below, so the two restrictions give different answers.
    g.Grid->SetCol(2);
    g.Grid->SetRow(3);
    TPoint p = g.Grid->FindFirst("ab", Params({fnFindInCurrentRow}));
    EXPECT_EQ(p.X, 2);
    EXPECT_EQ(p.Y, 3);
    g.Grid->SetFindPresetCol(1);
    p = g.Grid->FindFirst("ab", Params({fnFindInPresetCol, fnFindInCurrentCol}));
    EXPECT_EQ(p.X, 1) << "the preset column wins over the current one";
    EXPECT_EQ(p.Y, 2);

    EXPECT_EQ(g.Grid->GetRow(), 3) << "the current cell stays without AutoGoto";
    // With fnAutoGoto a hit also becomes the current cell, so the selection moves from {2, 3} to
    // cab at {1, 2}.
    p = g.Grid->FindFirst("cab", Params({fnAutoGoto}));
    EXPECT_EQ(g.Grid->GetCol(), 1);
    EXPECT_EQ(g.Grid->GetRow(), 2);
}

// A restriction to the current row or column must hold for the FindNext calls as well, and the
// walk must still advance. Without fnAutoGoto the current cell stays at {2, 3}, so the position of
// the last hit has to be kept apart from it.
TEST(GridFind, FindNextInTheCurrentRowOrColumnMovesOnFromTheLastHit)
{
    FindGrid g;
    // The new text gives row 3 two matches, so there is a second hit in the row for FindNext to
    // reach. It also leaves cab and ab in column 1 as matches that the column search below must
    // pass over.
    g.SetColumn(1, {"Alpha", "cab", "ab"});  // row 3: ab | xabyab
    g.Grid->SetCol(2);
    g.Grid->SetRow(3);
    std::vector<std::pair<int, int>> found;
    TPoint p = g.Grid->FindFirst("ab", Params({fnFindInCurrentRow}));
    found.emplace_back(p.X, p.Y);
    for (int k = 0; k < 2; ++k) {
        p = g.Grid->FindNext();
        found.emplace_back(p.X, p.Y);
    }
    EXPECT_EQ(found, (std::vector<std::pair<int, int>>{{1, 3}, {2, 3}, {-1, -1}}));

    found.clear();
    // fnDirectionLeftRight would normally visit column 1 between the rows. Restricted to column 2,
    // the walk goes straight down through rows 1, 2 and 3 and then misses.
    p = g.Grid->FindFirst("ab", Params({fnFindInCurrentCol, fnDirectionLeftRight}));
    found.emplace_back(p.X, p.Y);
    for (int k = 0; k < 3; ++k) {
        p = g.Grid->FindNext();
        found.emplace_back(p.X, p.Y);
    }
    EXPECT_EQ(found, (std::vector<std::pair<int, int>>{{2, 1}, {2, 2}, {2, 3}, {-1, -1}}));
}

TEST(GridFind, StartsAndPresetsAtTheEndsOfTheIntRangeStayInsideTheGrid)
{
    // An empty search text matches every cell, so a cell outside the grid would be found if it were tested.
    FindGrid g;
    const TGridSnapshot before(g.Grid);
    // Stepping forward from INT_MAX or back from INT_MIN does not fit in an int, so these starts
    // and presets show that the bounds hold before any such step matters.
    const int hi = INT_MAX;
    const int lo = INT_MIN;
    // A start past the last column in row 1 goes on at the first cell of row 2 when searching row
    // by row. A preset outside the grid gives a miss and is not moved to the nearest column or
    // row. The last case uses 3, the first index past columns 0 to 2.
    struct Case { TPoint start; TFindParameters params; int presetCol, presetRow; TPoint found; } cases[] = {
        {{hi, hi}, {}, 0, 0, {1, 1}},  // past the range: the first cell
        {{hi, 1}, Params({fnDirectionLeftRight}), 0, 0, {1, 2}},
        {{1, hi}, Params({fnBackward}), 0, 0, {-1, -1}},
        {{lo, lo}, Params({fnDirectionLeftRight, fnBackward}), 0, 0, {2, 3}},  // before the range: the last cell
        {{-1, -1}, Params({fnFindInPresetCol}), hi, 0, {-1, -1}},
        {{-1, -1}, Params({fnFindInPresetCol, fnBackward}), lo, 0, {-1, -1}},
        {{-1, -1}, Params({fnFindInPresetRow, fnDirectionLeftRight}), 0, hi, {-1, -1}},
        {{-1, -1}, Params({fnFindInPresetRow, fnDirectionLeftRight, fnBackward}), 0, lo, {-1, -1}},
        {{-1, -1}, Params({fnFindInPresetCol, fnIncludeHiddenColumns}), 3, 0, {-1, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.start.X) + "," + std::to_string(c.start.Y) + " preset " +
                     std::to_string(c.presetCol) + "," + std::to_string(c.presetRow));
        // Both presets are set for every case, including the zeros, so that no value is left over
        // from the case before.
        g.Grid->SetFindPresetCol(c.presetCol);
        g.Grid->SetFindPresetRow(c.presetRow);
        const TPoint found = g.Grid->Find(c.start, "", c.params);
        EXPECT_EQ(found.X, c.found.X);
        EXPECT_EQ(found.Y, c.found.Y);
    }
    // No case uses fnAutoGoto, so searching must leave the grid as the first snapshot recorded it.
    EXPECT_TRUE(TGridSnapshot(g.Grid) == before);
}

TEST(GridFind, HiddenColumnsAreSearchedOnlyWhenAskedAndHitsAreShownColumns)
{
    // Columns A | hidden B | C: the shown column 2 is the stored column 3.
    ExchangeGrid g(4, 3);
    g.SetColumn(1, {"a1", "a2"});
    g.SetColumn(2, {"oak", "b2"});
    g.SetColumn(3, {"c1", "oak"});
    g.Grid->HideColumn(2);
    ASSERT_EQ(g.Grid->GetColCount(), 3);
    // The meaning of X depends on the options: it is a shown index by default and a stored index
    // with fnIncludeHiddenColumns. Both of the first two cases return column 2, but the first is
    // stored column 3 and the second is the hidden column itself.
    struct Case { const char* name; TFindParameters params; TPoint found; } cases[] = {
        {"shown columns only, by their shown index", {}, {2, 2}},
        {"with the hidden ones, by their stored index", Params({fnIncludeHiddenColumns}), {2, 1}},
        {"backward with the hidden ones reaches the last stored column", Params({fnIncludeHiddenColumns, fnBackward}),
         {3, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TPoint found = g.Grid->FindFirst("oak", c.params);
        EXPECT_EQ(found.X, c.found.X);
        EXPECT_EQ(found.Y, c.found.Y);
    }
    // Going to the hit makes the shown cell holding the text current.
    g.Grid->FindFirst("c1", Params({fnAutoGoto}));
    EXPECT_EQ(g.Grid->GetCol(), 2);
    EXPECT_EQ(g.Grid->GetRow(), 1);
    EXPECT_EQ(g.Grid->FindFirst("b2", {}).X, -1) << "the hidden column was searched";
}

TEST(GridFind, HtmlTagsAreSkippedOnlyWhenAsked)
{
    ExchangeGrid g(2, 3);
    // Row 1 has the letter b in its tags alone and row 2 has it as text, so the row returned tells
    // whether tags were searched. With tags ignored, the first cell reads as x and so also passes
    // a full match.
    g.SetColumn(1, {"<b>x</b>", "b"});
    EXPECT_EQ(g.Grid->FindFirst("b", {}).Y, 1) << "the letter inside the tag matches";
    EXPECT_EQ(g.Grid->FindFirst("b", Params({fnIgnoreHTMLTags})).Y, 2);
    EXPECT_EQ(g.Grid->FindFirst("x", Params({fnIgnoreHTMLTags, fnMatchFull})).Y, 1);
}

TEST(GridFind, WideSearchComparesTheDecodedTexts)
{
    ExchangeGrid g(2, 3);
    // The two cells begin with the same letters except for the case of the first one, upper case
    // in row 1 and lower case in row 2. The lower-case search text therefore stops at row 1 when
    // case is ignored and at row 2 under fnMatchCase.
    g.Grid->SetWideCells(1, 1, u"\u0416\u0443\u043A");
    g.Grid->SetWideCells(1, 2, u"\u0436\u0443\u0440");
    TPoint p = g.Grid->FindWide(TPoint{-1, -1}, u"\u0436\u0443", {});
    EXPECT_EQ(p.Y, 1) << "upper-cased both sides";
    p = g.Grid->FindWide(TPoint{-1, -1}, u"\u0436\u0443", Params({fnMatchCase}));
    EXPECT_EQ(p.Y, 2);
    g.Grid->SetCellEx(1, 2, "");
    p = g.Grid->FindWide(TPoint{-1, -1}, u"\"\"", {});
    EXPECT_EQ(p.Y, 2) << "two quotes find an empty cell";
}

TEST(GridFind, NotificationsFrameEachSearch)
{
    // Overriding ExportNotification records the calls in order, which shows how a search reports
    // its progress: a start, one call for each row as it is reached, and a closing state.
    struct TRecordingGrid : TVedIvuzedOvuv {
        using TVedIvuzedOvuv::TVedIvuzedOvuv;
        std::vector<std::pair<TGridExportState, int>> Seen;
        void ExportNotification(TGridExportState state, int row) override { Seen.emplace_back(state, row); }
    };
    TForm form(nullptr);
    // The form is passed as owner and frees the grid, so the test does not delete it.
    auto* grid = new TRecordingGrid(&form);
    grid->SetColCount(2);
    grid->SetRowCount(3);
    grid->SetCellEx(1, 2, "x");
    grid->FindFirst("x", {});
    // The hit is in row 2, so rows 1 and 2 are reported before the search stops. A search that
    // finds its text closes with esExportFail and one that finds nothing closes with esExportDone,
    // so a listener must not read these states as found or not found by their names.
    EXPECT_EQ(grid->Seen, (std::vector<std::pair<TGridExportState, int>>{
                              {esExportStart, -1}, {esExportNewRow, 1}, {esExportNewRow, 2}, {esExportFail, -1}}));
    grid->Seen.clear();
    grid->FindFirst("y", {});
    EXPECT_EQ(grid->Seen.back().first, esExportDone);
}

// Search returns a row, or -1 when no cell matches. Cell texts are upper-cased and stripped of
// tags before the comparison, but the prefix is taken as given, so "AL" finds the tagged Alpha in
// row 2 and "al" finds nothing.
TEST(GridFind, SearchLooksUpTheLookupColumnByUpperCasePrefix)
{
    ExchangeGrid g(3, 4);
    g.SetColumn(1, {"Beta", "<b>Alpha</b>", "Alder"});
    g.SetColumn(2, {"alpha", "", ""});
    EXPECT_EQ(g.Grid->Search("AL"), 2);
    EXPECT_EQ(g.Grid->Search("al"), -1) << "callers pass upper case";
    // Once sorting is shown, the sort column takes over as the lookup column. Column 2 has alpha
    // in row 1, so the answer changes from 2 to 1.
    g.Grid->GetSortSettings()->SetShow(true);
    g.Grid->GetSortSettings()->Column = 2;
    EXPECT_EQ(g.Grid->Search("AL"), 1);
    ExchangeGrid one(2, 1);
    EXPECT_EQ(one.Grid->Search(""), -1);
}

TEST(GridMarking, HighlightAndErrorMarksWrapEveryOccurrenceAndComeOffAgain)
{
    ExchangeGrid g(3, 4);
    g.SetColumn(1, {"xabyab", "AB", "<b>ab</b>"});
    g.SetColumn(2, {"abc", "", "none"});
    g.Grid->SetCellEx(1, 0, "ab header");

    // The flag here is case sensitivity. The row, column and grid variants below take another flag
    // before it, which tells whether fixed cells are included.
    g.Grid->HilightInCell(false, 1, 1, "ab");
    EXPECT_EQ(g.Grid->GetCellEx(1, 1), "x<hi>ab</hi>y<hi>ab</hi>");
    g.Grid->UnHilightInCell(1, 1);
    EXPECT_EQ(g.Grid->GetCellEx(1, 1), "xabyab");

    g.Grid->HilightInCol(false, true, 1, "ab");
    const std::vector<AnsiString> marked = g.Column(1, 0);
    EXPECT_EQ(marked[0], "ab header") << "fixed row left out";
    EXPECT_EQ(marked[1], "x<hi>ab</hi>y<hi>ab</hi>");
    EXPECT_EQ(marked[2], "AB") << "case-sensitive";
    EXPECT_NE(marked[3], "<b>ab</b>") << "text inside markup is marked";
    // Passing true takes the fixed cells in too. The column must come back exactly as it was,
    // including the cell's own b tags, so only the highlight tags may be removed.
    g.Grid->UnHilightInGrid(true);
    EXPECT_EQ(g.Column(1, 0), (std::vector<AnsiString>{"ab header", "xabyab", "AB", "<b>ab</b>"}));

    // The search text is upper case and the cells are lower case: the marks go around the text as
    // it stands in the cell and do not replace it with the search text.
    g.Grid->MarkInRow(true, false, 1, "AB");
    EXPECT_EQ(g.Grid->GetCellEx(1, 1), "x<e>ab</e>y<e>ab</e>");
    EXPECT_EQ(g.Grid->GetCellEx(2, 1), "<e>ab</e>c");
    // Highlights are added over cells that already carry error marks, so the two kinds of tag are
    // nested when the error marks are removed.
    g.Grid->HilightInGrid(false, false, "ab");
    g.Grid->UnMarkInGrid(false);
    EXPECT_EQ(g.Grid->GetCellEx(2, 1), "<hi>ab</hi>c") << "error marks come off, highlights stay";
    EXPECT_EQ(g.Grid->GetCellEx(1, 0), "ab header") << "fixed cells untouched";

    EXPECT_EQ(g.Grid->HilightText(true, "a-A-a", "a"), "<hi>a</hi>-A-<hi>a</hi>");
    EXPECT_EQ(g.Grid->MarkText(false, "a-A", "a"), "<e>a</e>-<e>A</e>");
    EXPECT_EQ(g.Grid->UnHilightText("<hi>a</hi><e>b</e>"), "a<e>b</e>");
    EXPECT_EQ(g.Grid->UnMarkText("<hi>a</hi><e>b</e>"), "<hi>a</hi>b");
}

TEST(GridMarking, RangesReachingPastTheGridMarkOnlyItsCells)
{
    ExchangeGrid g(3, 4);
    g.SetColumn(1, {"ab", "ab", "ab"});
    g.SetColumn(2, {"ab", "ab", "ab"});
    const TGridSnapshot before(g.Grid);
    // 4 is the first row past the grid and also lies past its last column. The snapshot is
    // compared inside the loop so that a failure names the index that caused it.
    for (int at : {INT_MAX, INT_MIN, -1, 4}) {
        SCOPED_TRACE(at);
        g.Grid->HilightInRow(true, false, at, "a");
        g.Grid->HilightInCol(true, false, at, "a");
        g.Grid->MarkInCell(false, at, at, "a");
        g.Grid->MarkInCell(false, 1, at, "a");
        g.Grid->UnMarkInRow(false, at);
        g.Grid->UnHilightInCol(false, at);
        EXPECT_TRUE(TGridSnapshot(g.Grid) == before);
    }
    // A mark over the whole grid does change these cells, so the unchanged snapshots above come
    // from the ranges and not from marking having no effect.
    g.Grid->HilightInGrid(true, false, "b");
    EXPECT_EQ(g.Column(2, 1), (std::vector<AnsiString>{"a<hi>b</hi>", "a<hi>b</hi>", "a<hi>b</hi>"}));
}

TEST(GridMarking, MarksGoOnTheShownCellsAndLeaveAHiddenColumnAlone)
{
    // Columns A | hidden B | C: the shown column 2 is the stored column 3.
    ExchangeGrid g(4, 3);
    g.SetColumn(1, {"oak", "ash"});
    g.SetColumn(2, {"oak", "oak"});
    g.SetColumn(3, {"ash", "oak"});
    g.Grid->HideColumn(2);
    g.Grid->HilightInGrid(false, false, "oak");
    // Column 2 is a shown index here, so the mark lands in stored column 3, whose row 1 holds ash.
    g.Grid->MarkInCell(false, 2, 1, "ash");
    // The column is shown again first, so that indexes 1 to 3 below name the stored columns and
    // the hidden texts can be read.
    g.Grid->UnHideColumn(2);
    EXPECT_EQ(g.Column(1), (std::vector<AnsiString>{"<hi>oak</hi>", "ash"}));
    EXPECT_EQ(g.Column(2), (std::vector<AnsiString>{"oak", "oak"})) << "the hidden column was marked";
    EXPECT_EQ(g.Column(3), (std::vector<AnsiString>{"<e>ash</e>", "<hi>oak</hi>"}));
}

TEST(GridChecking, TheCheckerCorrectsEveryCellOfTheRangeAndReportsChanges)
{
    ExchangeGrid g(3, 3);
    g.SetColumn(1, {"Fine. Text", "bad. text"});
    g.SetColumn(2, {"Ok", "ok"});
    EXPECT_TRUE(g.Grid->CheckGrid(false)) << "no checker: nothing to do";
    EXPECT_EQ(g.Grid->GetCellEx(1, 2), "bad. text");

    TCapitalCheck checker(nullptr);
    checker.SetUseCorrect(true);
    g.Grid->SetCellChecker(&checker);
    // True means that no cell needed a change. Row 1 is already capitalised, while the grid check
    // after it returns false because it corrects two cells in row 2.
    EXPECT_TRUE(g.Grid->CheckRow(false, 1));
    EXPECT_FALSE(g.Grid->CheckGrid(false));
    EXPECT_EQ(g.Grid->GetCellEx(1, 2), "Bad. Text");
    EXPECT_EQ(g.Grid->GetCellEx(2, 2), "Ok") << "cells after a failure are checked too";
    // Column 1 now passes because the grid check stored the corrected text in the cell.
    EXPECT_TRUE(g.Grid->CheckCol(false, 1));
    // Ranges reaching past the grid check the grid's cells in them.
    const TGridSnapshot before(g.Grid);
    for (int at : {INT_MAX, INT_MIN, -1, 3}) {
        EXPECT_TRUE(g.Grid->CheckRow(true, at)) << at;
        EXPECT_TRUE(g.Grid->CheckCol(true, at)) << at;
    }
    EXPECT_TRUE(TGridSnapshot(g.Grid) == before);
    // The checker is declared after the grid and so is destroyed before it. Detaching it keeps the
    // grid from holding a pointer to a destroyed object.
    g.Grid->SetCellChecker(nullptr);
}
