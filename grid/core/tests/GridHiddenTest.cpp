// Hidden rows and columns: every way of hiding and showing rows, mixed with row removal and insertion,
// brings each row back in its place with its texts, records, height and hidden columns' cells; columns
// hide and show with their widths, past 512 columns too.
#include "grid/core/tests/GridTestSupport.h"
#include "framework/controls/ExtCtrls.h"
#include "framework/testing/TestKit.h"
#include "grid/support/Gxobj.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

// A grid whose column 1 holds r0..r9, column 2 a record coloured by the row's number, column 3 (hidden
// during the test) c0..c9, and whose row r is 20 + r pixels high.
struct THiddenFixture : GridFixture {
    THiddenFixture()
    {
        Grid->SetRowCount(10);
        for (int row = 0; row < 10; ++row) {
            Grid->SetCellEx(1, row, "r" + std::to_string(row));
            // Gives each cell of column 2 a record, and the colour carries the row's number, so a
            // record that lands in the wrong row can be recognised.
            Grid->SetColors(2, row, TColor(0x100 + row));
            Grid->SetCellEx(3, row, "c" + std::to_string(row));
            Grid->SetRowHeights(row, 20 + row);
        }
    }

    // A row without text gives an empty entry, so inserted rows appear as neighbouring commas.
    std::string Shown() const
    {
        std::string out;
        for (int row = 0; row < Grid->GetRowCount(); ++row)
            out += (row ? "," : "") + Grid->GetGridCell(1, row);
        return out;
    }

    // Real row indexes in the order the hidden list holds them. The tests compare against
    // ascending lists, so they check the list's order too.
    std::vector<int> Hidden() const
    {
        std::vector<int> rows;
        for (int i = 0; i < Grid->NumHiddenRows(); ++i)
            rows.push_back(static_cast<TGridItem*>(Grid->GetHiddenRows()->Items(i))->GetIdx());
        return rows;
    }

    // Every record is held by one cell only (shown or hidden).
    bool OwnersUnique() const
    {
        std::set<TObject*> seen;
        // Storage can be wider than the columns counted, so the larger number is taken and no
        // stored record is passed over.
        const int cols = std::max(Grid->TotalColCount(), Grid->Store().StoredColumns());
        // The rows run three past the last shown one, to catch a record left behind there that a
        // hidden row holds as well. Empty cells are skipped.
        for (int col = 0; col < cols; ++col)
            for (int row = 0; row < Grid->GetRowCount() + 3; ++row)
                if (TObject* object = Grid->GetGridObject(col, row); object && !seen.insert(object).second)
                    return false;
        // The hidden rows go into the same set, so a record held by both a shown and a hidden cell
        // counts as a duplicate.
        for (int i = 0; i < Grid->NumHiddenRows(); ++i) {
            TStrings* items = static_cast<TGridItem*>(Grid->GetHiddenRows()->Items(i))->GetItems();
            for (int col = 0; col < items->Count(); ++col)
                if (TObject* object = items->GetObject(col); object && !seen.insert(object).second)
                    return false;
        }
        return true;
    }
};

struct HiddenRows : ::testing::Test, THiddenFixture {};

TEST_F(HiddenRows, EveryRowComesBackInItsPlaceWithItsCellsRecordsAndHeight)
{
    const std::string all = "r0,r1,r2,r3,r4,r5,r6,r7,r8,r9";
    // The hidden indexes are real ones and shift with the rows round them. With r3 and r5 hidden,
    // display row 3 is r4; removing it moves r5 from 5 to 4. Removing two display rows from 3 on
    // while r4 is hidden takes r3 and r5, and r4 becomes real row 3. Two rows inserted above r7
    // move it to 9.
    struct Case {
        const char* name;
        std::function<void(TVedIvuzedOvuv*)> act;
        std::string shown;
        std::vector<int> hidden;
        std::string restored;
    } cases[] = {
        {"a range", [](auto* g) { g->HideRows(3, 5); }, "r0,r1,r2,r6,r7,r8,r9", {3, 4, 5}, all},
        {"a range that holds hidden rows", [](auto* g) { g->HideRows(3, 5); g->HideRows(2, 6); },
         "r0,r1,r7,r8,r9", {2, 3, 4, 5, 6}, all},
        {"rows hidden out of order, then a range round them",
         [](auto* g) { g->HideRow(6); g->HideRow(2); g->HideRows(1, 7); }, "r0,r8,r9", {1, 2, 3, 4, 5, 6, 7}, all},
        {"a list of display rows below a hidden row",
         [](auto* g) {
             g->HideRow(2);
             // With r2 hidden, display rows 3 and 5 are r4 and r6. Both places refer to the grid
             // before the list is hidden: if r4 went first and the 5 were read afterwards, it
             // would mean r7.
             TIntList list(0, 0);
             list.Add(3);
             list.Add(5);
             g->HideRowList(&list);
         },
         "r0,r1,r3,r5,r7,r8,r9", {2, 4, 6}, all},
        {"the light hiding", [](auto* g) { g->HideRow(7); g->HideRowsEx(4, 5); }, "r0,r1,r2,r3,r6,r8,r9",
         {4, 5, 7}, all},
        {"a row removed between hidden rows", [](auto* g) { g->HideRow(3); g->HideRow(5); g->RemoveRows(3, 1); },
         "r0,r1,r2,r6,r7,r8,r9", {3, 4}, "r0,r1,r2,r3,r5,r6,r7,r8,r9"},
        {"a removed block with a hidden row inside", [](auto* g) { g->HideRow(4); g->RemoveRowsInternal(3, 2); },
         "r0,r1,r2,r6,r7,r8,r9", {3}, "r0,r1,r2,r4,r6,r7,r8,r9"},
        {"a row removed above a hidden row", [](auto* g) { g->HideRow(7); g->RemoveRows(2, 1); },
         "r0,r1,r3,r4,r5,r6,r8,r9", {6}, "r0,r1,r3,r4,r5,r6,r7,r8,r9"},
        {"rows inserted above a hidden row", [](auto* g) { g->HideRow(7); g->InsertRows(2, 2); },
         "r0,r1,,,r2,r3,r4,r5,r6,r8,r9", {9}, "r0,r1,,,r2,r3,r4,r5,r6,r7,r8,r9"},
        {"a row inserted right after a hidden row", [](auto* g) { g->HideRow(3); g->InsertRows(3, 1); },
         "r0,r1,r2,,r4,r5,r6,r7,r8,r9", {3}, "r0,r1,r2,r3,,r4,r5,r6,r7,r8,r9"},
        {"a row appended after a hidden last row", [](auto* g) { g->HideRow(9); g->AddRow(); },
         "r0,r1,r2,r3,r4,r5,r6,r7,r8,", {9}, "r0,r1,r2,r3,r4,r5,r6,r7,r8,r9,"},
    };
    struct Unhide {
        const char* name;
        std::function<void(TVedIvuzedOvuv*)> act;
    } unhides[] = {
        {"UnHideRowList", [](auto* g) { g->UnHideRowList(); }},
        {"UnHideRowsAll", [](auto* g) { g->UnHideRowsAll(); }},
        {"UnHideRows over the hidden range", [](auto* g) {
             // UnHideRows restores nothing unless the first row of its range is hidden, so each
             // pass starts at the first hidden row. That row comes back every time, which ends the
             // loop.
             while (g->NumHiddenRows() > 0) {
                 const int first = static_cast<TGridItem*>(g->GetHiddenRows()->Items(0))->GetIdx();
                 g->UnHideRows(first, first + 20);
             }
         }},
    };
    for (const Case& c : cases) {
        for (const Unhide& u : unhides) {
            SCOPED_TRACE(std::string(c.name) + " / " + u.name);
            // Each pairing of hiding and showing needs a new grid, since both steps change it.
            THiddenFixture f;
            // Column 3 stays hidden while rows hide, move and return, so its cells must travel
            // with the rows though they aren't displayed.
            f.Grid->HideColumn(3);
            c.act(f.Grid);
            EXPECT_EQ(f.Shown(), c.shown);
            EXPECT_EQ(f.Hidden(), c.hidden);
            EXPECT_EQ(f.Grid->TotalRowCount(), f.Grid->GetRowCount() + static_cast<int>(c.hidden.size()));
            EXPECT_TRUE(f.OwnersUnique());
            u.act(f.Grid);
            f.Grid->UnHideColumn(3);
            EXPECT_EQ(f.Shown(), c.restored);
            EXPECT_EQ(f.Grid->NumHiddenRows(), 0);
            EXPECT_TRUE(f.OwnersUnique());
            for (int row = 0; row < f.Grid->GetRowCount(); ++row) {
                const AnsiString text = f.Grid->GetGridCell(1, row);
                // Inserted and appended rows have no text and so no original row to compare with.
                if (text.empty())
                    continue;
                // The text names the row the cells came from, "r7" giving 7. Colour, hidden column
                // and height are checked against that number, wherever the row now stands.
                const int n = std::stoi(text.substr(1));
                EXPECT_EQ(f.Grid->GetColors(2, row), TColor(0x100 + n)) << text;
                EXPECT_EQ(f.Grid->GetGridCell(3, row), "c" + std::to_string(n)) << text;
                EXPECT_EQ(f.Grid->GetRowHeights(row), 20 + n) << text;
            }
        }
    }
}

TEST(HiddenRowsModel, LongMixedSequencesAgreeWithASimpleModel)
{
    // The model: every row in real order with its hidden flag. Hiding, showing, inserting and removing must
    // keep the grid's shown rows, its hidden rows' real indexes and each record's single owner in step with it.
    struct TRowModel {
        std::string Text;
        bool Hidden;
    };
    // Each seed is a fixed sequence of its own, and the trace names the one that failed.
    for (unsigned seed : {1234u, 1u, 2u, 3u, 4u, 5u, 6u, 7u}) {
        SCOPED_TRACE(seed);
        THiddenFixture f;
        TVedIvuzedOvuv* grid = f.Grid;
        grid->SetRowCount(40);
        std::vector<TRowModel> model;
        for (int row = 0; row < 40; ++row) {
            grid->SetCellEx(1, row, "m" + std::to_string(row));
            grid->SetColors(2, row, clRed);
            model.push_back({"m" + std::to_string(row), false});
        }
        // Hidden for the whole run, so the records are moved about in a column that isn't
        // displayed.
        grid->HideColumn(2);
        std::mt19937 random(seed);
        // Gives 0 to n - 1, and 0 when n is not positive, which avoids a division by zero.
        auto pick = [&](int n) { return n <= 0 ? 0 : static_cast<int>(random() % static_cast<unsigned>(n)); };
        for (int step = 0; step < 400 && !::testing::Test::HasFailure(); ++step) {
            const int total = static_cast<int>(model.size());
            // Taken before the operation, which may change the number of shown rows.
            const int shown = grid->GetRowCount();
            // Real row indexes. The range holds up to six rows and is cut at the last one.
            const int from = pick(total), to = std::min(total - 1, from + pick(6));
            // Values 0 to 4 and 6 have cases of their own; 5 falls to the default, the light
            // hiding.
            switch (pick(7)) {
            case 0:
                grid->HideRows(from, to);
                for (int r = from; r <= to; ++r)
                    model[static_cast<size_t>(r)].Hidden = true;
                break;
            case 1:
                grid->UnHideRows(from, to);
                // The model follows the grid's rule: a range whose first row is shown restores
                // nothing, even if later rows in it are hidden.
                if (model[static_cast<size_t>(from)].Hidden)
                    for (int r = from; r <= to; ++r)
                        model[static_cast<size_t>(r)].Hidden = false;
                break;
            case 2: {
                if (shown < 3)
                    break;
                // A display row and a count, cut so that the block ends with the shown rows.
                const int displ = pick(shown), count = std::min(shown - displ, 1 + pick(3));
                grid->RemoveRowsInternal(displ, count);
                // Counts the shown rows by their place before the removal: it goes on counting
                // after an erase while r stays put. For displ 2 and count 2 the rows seen as 2 and
                // 3 go and the one seen as 4 stays. Hidden rows are neither counted nor erased,
                // even inside the block.
                int seen = -1;
                for (size_t r = 0; r < model.size();) {
                    if (!model[r].Hidden && ++seen >= displ && seen < displ + count)
                        model.erase(model.begin() + static_cast<long>(r));
                    else
                        ++r;
                }
                break;
            }
            case 3: {
                TIntList list(0, 0);
                // Display rows in ascending order, 2 to 5 apart, so none is listed twice. If the
                // first lies beyond the shown rows, the list stays empty.
                for (int d = pick(3); d < shown; d += 2 + pick(4))
                    list.Add(d);
                // The model is marked in one walk along the list. A row is counted before it is
                // flagged, so later entries keep the numbering from before the hiding.
                int seen = -1;
                size_t next = 0;
                for (TRowModel& row : model)
                    if (!row.Hidden && ++seen >= 0 && next < static_cast<size_t>(list.Count()) &&
                        list.GetInteger(static_cast<int>(next)) == seen) {
                        row.Hidden = true;
                        ++next;
                    }
                grid->HideRowList(&list);
                break;
            }
            case 6: {
                // New rows go in before the shown row at their place, after the hidden rows above it.
                const int displ = pick(shown + 1), count = 1 + pick(2);
                grid->InsertRows(displ, count);
                // Stays at the end when displ equals the number of shown rows: the new rows then
                // follow any hidden rows at the bottom too. For shown, shown, hidden, shown and
                // displ 2, the place found is real row 3, after the hidden one.
                size_t at = model.size();
                int seen = -1;
                for (size_t r = 0; r < model.size(); ++r) {
                    if (!model[r].Hidden && ++seen == displ) {
                        at = r;
                        break;
                    }
                }
                for (int i = 0; i < count; ++i) {
                    // Step and number make each text unique, such as "n12.1". The n also sets
                    // these rows apart from the coloured m rows in the last check.
                    const std::string text = "n" + std::to_string(step) + "." + std::to_string(i);
                    // The grid is addressed by display row and the model by real row; at was found
                    // above to make the two meet.
                    grid->SetCells(1, displ + i, text);
                    model.insert(model.begin() + static_cast<long>(at) + i, {text, false});
                }
                break;
            }
            case 4:
                grid->UnHideRowList();
                for (TRowModel& row : model)
                    row.Hidden = false;
                break;
            default:
                grid->HideRowsEx(from, to);
                // Unlike HideRows, the light hiding does nothing when the first row of the range
                // is hidden already, so the model checks that row first.
                if (!model[static_cast<size_t>(from)].Hidden)
                    for (int r = from; r <= to; ++r)
                        model[static_cast<size_t>(r)].Hidden = true;
                break;
            }
            // The flags give both lists: texts for the shown rows, real indexes for the hidden
            // ones.
            std::string expectShown, expectHidden;
            for (size_t r = 0; r < model.size(); ++r) {
                if (model[r].Hidden)
                    expectHidden += std::to_string(r) + ",";
                else
                    expectShown += model[r].Text + ",";
            }
            std::string gotShown, gotHidden;
            for (int row = 0; row < grid->GetRowCount(); ++row)
                gotShown += grid->GetGridCell(1, row) + ",";
            for (int idx : f.Hidden())
                gotHidden += std::to_string(idx) + ",";
            // Stops at the first step that differs, since every later step would build on the
            // wrong state.
            ASSERT_EQ(gotShown, expectShown) << "step " << step;
            ASSERT_EQ(gotHidden, expectHidden) << "step " << step;
            ASSERT_TRUE(f.OwnersUnique()) << "step " << step;
        }
        grid->UnHideRowList();
        grid->UnHideColumn(2);
        for (int row = 0; row < grid->GetRowCount(); ++row) {
            // The m rows were the ones given a colour, so they are the ones whose records must
            // still have it.
            if (grid->GetGridCell(1, row)[0] == 'm') {
                EXPECT_EQ(grid->GetColors(2, row), clRed);
            }
        }
    }
}

TEST_F(HiddenRows, IndexesMapBetweenRealAndDisplayRows)
{
    Grid->HideRows(3, 5);
    EXPECT_EQ(Grid->GetRowCount(), 7);
    EXPECT_EQ(Grid->NumHiddenRows(), 3);
    EXPECT_EQ(Grid->GetCellEx(1, 3), "r6");
    // Three hidden rows lie above display row 3, so it is real row 6; display row 2 lies before
    // them and keeps its number.
    EXPECT_EQ(Grid->RealRowIndex(3), 6);
    EXPECT_EQ(Grid->RealRowIndex(2), 2);
    EXPECT_EQ(Grid->DisplRowIndex(6), 3);
    // A hidden row maps to the display row that now stands in its place: real row 4 gives 3, as
    // does row 6.
    EXPECT_EQ(Grid->DisplRowIndex(4), 3);
    EXPECT_TRUE(Grid->IsHiddenRow(4));
    EXPECT_FALSE(Grid->IsHiddenRow(6));
    // Real accessors reach the hidden rows.
    EXPECT_EQ(Grid->GetCellsEx(1, 4), "r4");
    EXPECT_EQ(Grid->GetCellsEx(1, 7), "r7");
    // Written while the row is hidden; the capital R shows after the return that the text went
    // into the hidden row itself.
    Grid->SetCellsEx(1, 4, "R4");
    ASSERT_NE(Grid->HiddenRow(4), nullptr);
    EXPECT_EQ(Grid->HiddenRow(6), nullptr);
    Grid->UnHideRows(3, 5);
    EXPECT_EQ(Shown(), "r0,r1,r2,r3,R4,r5,r6,r7,r8,r9");
}

TEST_F(HiddenRows, IndexesAtTheEndsOfTheIntRangeStayThere)
{
    Grid->HideRows(3, 5);
    EXPECT_EQ(Grid->RealRowIndex(INT_MAX), INT_MAX);
    // INT_MAX - 2 plus the three hidden rows would overflow, so the result stops at INT_MAX.
    EXPECT_EQ(Grid->RealRowIndex(INT_MAX - 2), INT_MAX);
    EXPECT_EQ(Grid->RealRowIndex(INT_MIN), INT_MIN);
    // Going the other way, the three hidden rows are subtracted, which can't overflow at this end.
    EXPECT_EQ(Grid->DisplRowIndex(INT_MAX), INT_MAX - 3);
}

TEST_F(HiddenRows, RealAccessorsGiveTheCellsOwnObjectsAndWideTextsWhereverTheRowIs)
{
    TObject mine, yours, plain;
    Grid->SetObjectEx(2, 4, &mine);   // row 4's record (coloured) carries it
    Grid->SetObjectEx(1, 7, &yours);
    Grid->HideRows(3, 5);
    EXPECT_EQ(Grid->GetObjectsEx(2, 4), &mine);
    EXPECT_EQ(Grid->GetObjectsEx(1, 7), &yours);
    EXPECT_EQ(Grid->GetObjectsEx(1, 3), nullptr);
    Grid->SetObjectsEx(2, 4, &yours);   // into the hidden row's record
    Grid->SetObjectsEx(1, 3, &plain);   // a hidden cell without record keeps the object itself
    Grid->SetObjectsEx(1, 8, &mine);
    // A letter outside the Latin alphabet, so the check fails if the text loses its wide
    // characters on the way into the hidden row or back.
    Grid->SetWideCellsEx(3, 4, u"\u0416a");
    EXPECT_EQ(Grid->GetWideCellsEx(3, 4), u"\u0416a");
    Grid->UnHideRows(3, 5);
    EXPECT_EQ(Grid->GetObjectEx(2, 4), &yours);
    EXPECT_EQ(Grid->GetGridObject(1, 3), &plain);
    EXPECT_EQ(Grid->GetObjectEx(1, 8), &mine);
    EXPECT_EQ(Grid->GetWideCells(3, 4), u"\u0416a");
    Grid->SetGridObject(1, 3, nullptr);
    EXPECT_TRUE(OwnersUnique());
}

TEST_F(HiddenRows, RangesThatAreNotHiddenFromTheirFirstRowOrLieOutsideTheGridChangeNothing)
{
    Grid->HideRows(3, 5);
    Grid->UnHideRows(2, 5);   // row 2 is shown: nothing is restored
    EXPECT_EQ(Grid->NumHiddenRows(), 3);
    Grid->HideRows(3, 5);     // all hidden already
    Grid->HideRows(40, 50);   // no such rows
    EXPECT_EQ(Grid->NumHiddenRows(), 3);
    EXPECT_EQ(Grid->TotalRowCount(), 10);
    Grid->HideRows(8, 20);    // cut to the rows there are
    EXPECT_EQ(Hidden(), (std::vector<int>{3, 4, 5, 8, 9}));
    // Out to the end of the int range.
    Grid->HideRowsEx(7, INT_MAX);
    // The start is cut to row 0, which leaves r2 and r6 as the shown rows.
    Grid->HideRows(INT_MIN, 1);
    EXPECT_EQ(Hidden(), (std::vector<int>{0, 1, 3, 4, 5, 7, 8, 9}));
    Grid->UnHideRows(7, INT_MAX);
    EXPECT_EQ(Hidden(), (std::vector<int>{0, 1, 3, 4, 5}));
    // Row 0 is hidden, so the range is accepted; the shown rows 2 and 6 inside it don't stop the
    // rest from returning.
    Grid->UnHideRows(0, INT_MAX);
    EXPECT_TRUE(Hidden().empty());
    EXPECT_EQ(Shown(), "r0,r1,r2,r3,r4,r5,r6,r7,r8,r9");
}

TEST_F(HiddenRows, RowsHiddenPastALoweredRowCountComeBackAfterTheLastRow)
{
    // Showing every row used never to return once the row count was lowered below hidden rows.
    Grid->HideRows(7, 9);
    // Seven rows are shown, so this drops r5 and r6. The hidden rows keep indexes from 7 on,
    // beyond the five that remain.
    Grid->SetRowCount(5);
    Grid->UnHideRowsAll();
    EXPECT_EQ(Grid->NumHiddenRows(), 0);
    EXPECT_EQ(Shown(), "r0,r1,r2,r3,r4,r7,r8,r9");

    // The rows are now r0 to r4, r7, r8 and r9, so real rows 6 and 7 are r8 and r9. Lowering the
    // count to 4 then drops r4 and r7.
    Grid->HideRows(6, 7);
    Grid->SetRowCount(4);
    Grid->UnHideRows(6, INT_MAX);
    EXPECT_EQ(Grid->NumHiddenRows(), 0);
    EXPECT_EQ(Shown(), "r0,r1,r2,r3,r8,r9");
}

TEST_F(HiddenRows, HidingEveryRowAndShowingThemAgain)
{
    Grid->HideRows(0, 9);
    // The total must not depend on how many rows the grid still displays once all ten are hidden.
    EXPECT_EQ(Grid->TotalRowCount(), 10);
    Grid->UnHideRowsAll();
    EXPECT_EQ(Shown(), "r0,r1,r2,r3,r4,r5,r6,r7,r8,r9");
}

TEST_F(HiddenRows, AMovedColumnTakesTheCellsOfHiddenRowsAlong)
{
    Grid->HideRow(4);
    // The cells of r4 are held apart from the shown rows, so the move has to be carried out there
    // as well. Row 5, shown throughout, gives the comparison.
    Grid->MoveColumn(1, 3);
    Grid->UnHideRow(4);
    EXPECT_EQ(Grid->GetGridCell(3, 4), "r4");
    EXPECT_EQ(Grid->GetGridCell(3, 5), "r5");
    EXPECT_EQ(Grid->GetGridCell(2, 4), "c4");   // column 3 moved one place left
}

TEST_F(HiddenRows, AControlInAHiddenRowHidesAndShowsWithIt)
{
    auto* control = new TPanel(Form.get());
    Grid->SetCellControls(1, 3, control);
    Grid->HideRows(3, 4);
    EXPECT_FALSE(control->GetVisible());
    Grid->UnHideRows(3, 4);
    EXPECT_TRUE(control->GetVisible());
    // Hiding the row must not break the link between cell and control.
    EXPECT_EQ(Grid->GetCellControls(1, 3), control);
}

TEST_F(HiddenRows, ControlsOfCellsFollowTheirCellsWhenRowsOrColumnsHide)
{
    Grid->SetBounds(0, 0, 480, 380);
    auto* below = new TPanel(Form.get());
    auto* inColumn = new TPanel(Form.get());
    Grid->SetCellControls(1, 6, below);
    Grid->SetCellControls(3, 2, inColumn);
    // Control places are compared with the grid's own cell rectangles, so no pixel height is
    // written into the test.
    auto top = [&](int displRow) { return Grid->CellRect(1, displRow).Top; };

    Grid->HideRows(3, 4);   // the row of `below` moves up two places
    EXPECT_TRUE(below->GetVisible());
    EXPECT_EQ(below->GetTop(), top(4));
    // A real index: r6 itself hides, though it stands at display row 4 by now.
    Grid->HideRow(6);
    EXPECT_FALSE(below->GetVisible());
    Grid->UnHideRowList();
    EXPECT_TRUE(below->GetVisible());
    EXPECT_EQ(below->GetTop(), top(6));

    Grid->HideColumn(3);
    EXPECT_FALSE(inColumn->GetVisible());
    Grid->HideColumn(2);
    // Column 2 is still hidden, so real column 3 returns as display column 2 and the control must
    // take that column's left edge.
    Grid->UnHideColumn(3);   // back, one place further left than before
    EXPECT_TRUE(inColumn->GetVisible());
    EXPECT_EQ(inColumn->GetLeft(), Grid->CellRect(2, 2).Left);
}

TEST_F(HiddenRows, AControlPlacedWhileRowsAreHiddenStaysWithItsCell)
{
    Grid->SetBounds(0, 0, 480, 380);
    Grid->HideRows(2, 3);
    auto* control = new TPanel(Form.get());
    // The cell is given by display row: with r2 and r3 hidden, 5 stands for real row 7. When they
    // return, the control must be found at 7.
    Grid->SetCellControls(1, 5, control);   // the cell of r7
    EXPECT_EQ(control->GetTop(), Grid->CellRect(1, 5).Top);
    Grid->UnHideRows(2, 3);
    EXPECT_EQ(Grid->GetCellControls(1, 7), control);
    EXPECT_EQ(control->GetTop(), Grid->CellRect(1, 7).Top);
    Grid->HideRow(4);
    // The display order is r0, r1, r2, r3, r5, r6, r7. Taking three from place 2 leaves r7 at
    // display row 3, and the return of r4 above it moves it on to 4.
    Grid->RemoveRows(2, 3);   // r2, r3 and r5 go; r4 stays hidden between them
    EXPECT_EQ(Grid->GetCellControls(1, 3), control);
    Grid->UnHideRow(2);   // r4, now real row 2
    EXPECT_EQ(Grid->GetCellControls(1, 4), control);
    EXPECT_EQ(control->GetTop(), Grid->CellRect(1, 4).Top);
}

TEST_F(HiddenRows, TheGridFreesTheRecordsOfHiddenRowsWhenItGoes)
{
    // Run under the address sanitizer: a leaked or twice-freed record fails the program.
    Grid->AddCheckBox(2, 4, true, false);
    Grid->HideRows(2, 6);
    // Destroys the form and its grid while rows 2 to 6 are still hidden, so their records, the
    // check box's among them, must be freed from the hidden list.
    Form.reset();
}

TEST_F(HiddenRows, TheSelectionComesBackCutToTheGrid)
{
    struct Case {
        int rowCount;
        TGridRect expected;
    } cases[] = {{10, {1, 2, 3, 4}}, {3, {1, 2, 3, 2}}, {2, {1, 1, 1, 1}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rowCount);
        THiddenFixture f;
        f.Grid->SetSelection(TGridRect{1, 2, 3, 4});
        f.Grid->HideSelection();
        EXPECT_TRUE(f.Grid->GetSelectionHidden());
        // Removes everything from row rowCount on. The count may exceed the rows there are, and
        // for 10 nothing is removed.
        f.Grid->RemoveRows(c.rowCount, 10);
        f.Grid->UnHideSelection();
        EXPECT_FALSE(f.Grid->GetSelectionHidden());
        EXPECT_EQ(f.Grid->GetSelection(), c.expected);
    }
}

TEST_F(HiddenRows, RowUpdateIsToldOfANewRowOutsideAnUpdate)
{
    std::vector<std::pair<int, int>> told;
    Grid->OnRowUpdate = [&](TObject*, int oldRow, int newRow) { told.emplace_back(oldRow, newRow); };
    Grid->SetRowEx(3);
    // The same row again is not a change and must not be reported.
    Grid->SetRowEx(3);
    Grid->BeginUpdate();
    // The move inside the update isn't reported, neither at once nor by EndUpdate, so the first
    // move, from -1 to 3, is the sole entry.
    Grid->SetRowEx(5);
    Grid->EndUpdate();
    EXPECT_EQ(told, (std::vector<std::pair<int, int>>{{-1, 3}}));
}

TEST_F(HiddenRows, ScrollInViewCentresACellOutOfView)
{
    Grid->SetRowCount(100);
    const int top = Grid->GetTopRow(), visible = Grid->GetVisibleRowCount();
    Grid->ScrollInView(1, 3);   // in view: nothing moves
    EXPECT_EQ(Grid->GetTopRow(), top);
    Grid->ScrollInView(1, 60);
    EXPECT_EQ(Grid->GetRow(), 60);
    // Half the visible rows stand above the target, so row 60 ends up in the middle.
    EXPECT_EQ(Grid->GetTopRow(), 60 - visible / 2);
    Grid->ScrollInView(1, 200);   // no such row
    EXPECT_EQ(Grid->GetRow(), 60);
    // Nor a negative one, down to the end of the int range.
    for (const TPoint cell : {TPoint{1, -1}, TPoint{-1, 5}, TPoint{INT_MIN, INT_MIN}, TPoint{1, INT_MIN}}) {
        Grid->ScrollInView(cell.X, cell.Y);
        EXPECT_EQ(Grid->GetRow(), 60);
        EXPECT_EQ(Grid->GetCol(), 1);
        EXPECT_EQ(Grid->GetTopRow(), 60 - visible / 2);
    }
}

TEST_F(HiddenRows, TheSaveRangeLeavesOutFixedCellsOnRequest)
{
    Grid->SetFixedFooters(1);
    Grid->SetFixedRightCols(1);
    EXPECT_EQ(Grid->GetSaveColCount(), 5);
    // Of five columns, the fixed one on each side drops out, leaving 1 to 3. Of ten rows, the
    // fixed top row and the footer drop out, leaving eight from row 1.
    Grid->SetSaveFixedCells(false);
    EXPECT_EQ(Grid->GetSaveStartCol(), 1);
    EXPECT_EQ(Grid->GetSaveEndCol(), 3);
    EXPECT_EQ(Grid->GetSaveColCount(), 3);
    EXPECT_EQ(Grid->GetSaveStartRow(), 1);
    EXPECT_EQ(Grid->GetSaveRowCount(), 8);
}

struct HiddenColumns : ::testing::Test, GridFixture {};

TEST_F(HiddenColumns, AHiddenColumnKeepsItsCellsAndWidth)
{
    // All widths differ, so the list of shown widths tells which real column stands at each place.
    const int widths[] = {64, 10, 20, 30, 40};
    for (int col = 0; col < 5; ++col) {
        Grid->SetColWidths(col, widths[col]);
        Grid->SetCellEx(col, 1, "k" + std::to_string(col));
    }
    Grid->HideColumn(2);
    EXPECT_EQ(Grid->GetColCount(), 4);
    EXPECT_EQ(Grid->NumHiddenColumns(), 1);
    EXPECT_EQ(Grid->GetAllColCount(), 5);
    EXPECT_TRUE(Grid->IsHiddenColumn(2));
    // One hidden column lies before display column 2, so it is real column 3. The hidden column
    // itself maps to 2, the place it would return to.
    EXPECT_EQ(Grid->RealColIndex(2), 3);
    EXPECT_EQ(Grid->DisplColIndex(3), 2);
    EXPECT_EQ(Grid->DisplColIndex(2), 2);
    EXPECT_EQ(Grid->RealColIndex(4), 0);   // no such display column
    EXPECT_EQ(Grid->GetCellsEx(2, 1), "k2");
    // Takes a real index and so still gives the width of the hidden column.
    EXPECT_EQ(Grid->GetAllColWidths(2), 20);
    std::vector<int> shown;
    for (int col = 0; col < Grid->GetColCount(); ++col)
        shown.push_back(Grid->GetColWidths(col));
    EXPECT_EQ(shown, (std::vector<int>{64, 10, 30, 40}));
    Grid->UnHideColumn(2);
    shown.clear();
    for (int col = 0; col < Grid->GetColCount(); ++col)
        shown.push_back(Grid->GetColWidths(col));
    EXPECT_EQ(shown, (std::vector<int>{64, 10, 20, 30, 40}));
}

TEST_F(HiddenColumns, TheLastShownColumnStays)
{
    Grid->SetColCount(2);
    // The range covers both columns. Column 0 hides, and column 1, by then the last one shown, is
    // kept.
    Grid->HideColumns(0, 1);
    EXPECT_EQ(Grid->GetColCount(), 1);
    EXPECT_TRUE(Grid->IsHiddenColumn(0));
    EXPECT_FALSE(Grid->IsHiddenColumn(1));
    Grid->UnHideColumnsAll();
    EXPECT_EQ(Grid->GetColCount(), 2);

    // Ranges out to the ends of the int range take the columns there are.
    Grid->SetColCount(5);
    // Cut to columns 0 and 1. The next range is cut to 3 and 4, which leaves column 2 alone on
    // display.
    Grid->HideColumns(INT_MIN, 1);
    EXPECT_EQ(Grid->GetColCount(), 3);
    Grid->HideColumns(3, INT_MAX);
    EXPECT_EQ(Grid->GetColCount(), 1);
    EXPECT_FALSE(Grid->IsHiddenColumn(2));
    Grid->UnHideColumns(INT_MIN, INT_MAX);
    EXPECT_EQ(Grid->GetColCount(), 5);

    // The flag alone, for the grid's columns; one far beyond them keeps nothing.
    Grid->SetVisibleCol(2, false);
    EXPECT_FALSE(Grid->GetVisibleCol(2));
    Grid->SetVisibleCol(2, true);
    // A flag for an index this far out must be ignored rather than stored, so the column still
    // reads as visible.
    Grid->SetVisibleCol(INT_MAX - 1, false);
    EXPECT_TRUE(Grid->GetVisibleCol(INT_MAX - 1));
}

TEST_F(HiddenColumns, ColumnsPast512HideLikeAnyOther)
{
    Grid->SetColCount(600);
    Grid->SetColWidths(550, 77);
    Grid->SetCellEx(560, 1, "far");
    Grid->HideColumns(520, 530);
    Grid->HideColumn(550);
    // Columns 520 to 530 are 11, and with column 550 that makes 12 hidden of 600.
    EXPECT_EQ(Grid->GetColCount(), 588);
    EXPECT_TRUE(Grid->IsHiddenColumn(550));
    EXPECT_EQ(Grid->RealColIndex(520), 531);
    // Display column 539 is past the first 11, which gives 550; that one is hidden too, so the
    // answer is 551. The other way, 560 has all 12 before it and gives 548.
    EXPECT_EQ(Grid->RealColIndex(539), 551);
    EXPECT_EQ(Grid->DisplColIndex(560), 548);
    EXPECT_EQ(Grid->GetCellEx(Grid->RealColIndex(548), 1), "far");
    // A row moved while columns are hidden takes their cells along.
    Grid->SetCellEx(550, 2, "hidden cell");
    Grid->HideRow(2);
    Grid->UnHideRow(2);
    Grid->UnHideColumnsAll();
    EXPECT_EQ(Grid->GetColCount(), 600);
    EXPECT_EQ(Grid->GetColWidths(550), 77);
    EXPECT_EQ(Grid->GetCellEx(550, 2), "hidden cell");
}

}  // namespace

TEST(HiddenColumnsMerged, ABlockCoversTheDisplayColumnsOfItsShownColumns)
{
    // Real columns 0..5 are 30, 40, 50, 60, 70 and 80 wide; the block spans real columns 1..3 of row 1
    // or 2..3; the columns left show side by side.
    struct Case { const char* name; int mergeCol, mergeCols, hideCol, left, right, nextRight, firstRight; } cases[] = {
        {"hidden inside", 1, 3, 2, 30, 130, 200, 70},
        {"hidden before", 2, 2, 1, 30, 140, 210, 80},
        {"base hidden", 1, 3, 1, 30, 140, 210, 80},
        {"last hidden", 1, 3, 3, 30, 120, 190, 70},
    };
    // In the first case columns 40 and 60 wide remain of the block: from 30 it reaches 130, and
    // the next column, 70 wide, ends at 200. With the base hidden, 50 and 60 remain, so the block
    // ends at 140 and the next column at 210.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GridFixture f;
        f.Grid->SetBounds(0, 0, 480, 380);
        f.Grid->SetColCount(6);
        for (int col = 0; col < 6; ++col)
            f.Grid->SetColWidths(col, 30 + 10 * col);
        f.Grid->MergeCells(c.mergeCol, 1, c.mergeCols, 1);
        f.Grid->HideColumn(c.hideCol);
        // One of real columns 1 to 3 is hidden in each case, so display columns 1 and 2 both
        // belong to the block and must both report its full rectangle.
        for (int displ : {1, 2}) {
            const TRect r = f.Grid->CellRect(displ, 1);
            EXPECT_EQ(r.Left, c.left) << "display column " << displ;
            EXPECT_EQ(r.Right, c.right) << "display column " << displ;
            EXPECT_EQ(f.Grid->CellSize(displ, 1).X, c.right - c.left);
        }
        // Display column 3 is real column 4 in each case and must start where the block ends,
        // without gap or overlap.
        const TRect next = f.Grid->CellRect(3, 1);
        EXPECT_EQ(next.Left, c.right);
        EXPECT_EQ(next.Right, c.nextRight);
        EXPECT_EQ(f.Grid->CellRect(1, 2).Right, c.firstRight);   // the row below is not merged
    }
}

TEST_F(HiddenColumns, HidingAColumnClosesAnEditControlOpenOnTheGrid)
{
    Grid->SetColCount(5);
    Grid->SetOptions(Grid->GetOptions() + goEditing);
    Grid->OnGetEditorType = [](TObject*, int, int, TEditorType& e) { e = edComboList; };
    // The form has to be on screen and its messages handled before the grid can take the focus and
    // the key press.
    Form->Show();
    ProcessPendingMessages();
    Grid->SetFocus();
    Grid->MoveColRow(3, 1, true, true);
    SendKeyTo(Grid, VK_F2);
    // Without an open editor the checks after the hiding would pass and prove nothing, so the test
    // stops here.
    ASSERT_TRUE(Grid->GetEditorShowing());
    // A column left of the edited one: the edited cell isn't hidden itself but moves one place to
    // the left.
    Grid->HideColumn(1);
    ProcessPendingMessages();
    // The combo would otherwise stand over the cell that moved in under it.
    EXPECT_FALSE(Grid->GetEditorShowing());
    // Also looks at the child controls themselves, since the grid could report its editor closed
    // while the combo is still visible.
    for (int i = 0; i < Grid->ControlCount(); ++i) {
        if (auto* combo = dynamic_cast<TWinControl*>(Grid->Controls(i))) {
            EXPECT_FALSE(combo->GetVisible()) << i;
        }
    }
}
