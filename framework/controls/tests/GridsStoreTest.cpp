// The cell store once a load has sized it: columns that share one large block must behave in every
// operation as columns that grew cell by cell, objects included.
#include "framework/controls/GridsStore.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Wide and deep enough that Reserve puts the columns into one large block.
constexpr int SizedCols = 40;
constexpr int SizedRows = 1000;

// Both stores must be filled with the same objects vector, because the cells are later compared by
// object address. The vector may not be empty, since its size is the divisor below.
void FillStore(TGridCellStore& store, std::vector<TObject>& objects)
{
    // Rows go upwards within each column, so a store that was never sized grows by one cell at a
    // time.
    for (int col = 0; col < SizedCols; ++col)
        for (int row = 0; row < SizedRows; ++row) {
            // Long texts live on the heap, short ones inside the cell: both must survive every move.
            store.SetText(col, row, (row % 3 == 0 ? "a text too long to sit inside the cell " : "c") +
                                        std::to_string(col) + "/" + std::to_string(row));
            // For column 3, row 4 the sum 7 passes the test and picks objects[7 % 5], the third of
            // five.
            if ((col + row) % 7 == 0)
                store.SetObject(col, row, &objects[static_cast<size_t>(col + row) % objects.size()]);
        }
}

// A failed ASSERT leaves only this function, so the calling test still runs its remaining steps.
void ExpectSameCells(const TGridCellStore& sized, const TGridCellStore& grown, int cols, int rows)
{
    ASSERT_EQ(sized.StoredColumns(), grown.StoredColumns());
    for (int col = 0; col < cols; ++col) {
        ASSERT_EQ(sized.StoredRows(col), grown.StoredRows(col)) << col;
        for (int row = 0; row < rows; ++row) {
            ASSERT_EQ(sized.GetText(col, row), grown.GetText(col, row)) << col << " " << row;
            ASSERT_EQ(sized.GetObject(col, row), grown.GetObject(col, row)) << col << " " << row;
            ASSERT_EQ(sized.Holds(col, row), grown.Holds(col, row)) << col << " " << row;
        }
    }
}

// The steps build on each other: each one starts from the cells the previous one left, so
// reordering them changes what is tested.
TEST(GridCellStoreSized, EveryOperationLeavesTheCellsOfAStoreThatWasNeverSized)
{
    TObject spare;
    // 990 offsets applied from row 5 cover rows 5 to 994; the first entry, 989, brings row 994 to
    // row 5.
    std::vector<int> reversed(SizedRows - 10);
    for (size_t k = 0; k < reversed.size(); ++k)
        reversed[k] = static_cast<int>(reversed.size() - 1 - k);
    struct Step {
        const char* name;
        std::function<void(TGridCellStore&)> apply;
    } steps[] = {
        {"text and object set in place", [&](TGridCellStore& s) { s.SetText(3, 5, "new"); s.SetObject(3, 6, &spare); }},
        {"a column grows past its room", [](TGridCellStore& s) { s.SetText(2, SizedRows + 50, "below"); }},
        {"rows inserted", [](TGridCellStore& s) { s.InsertRows(10, 25); s.InsertRow(0); }},
        {"rows deleted", [](TGridCellStore& s) { s.DeleteRows(5, 40); s.DeleteRow(SizedRows - 100); }},
        {"row moved down and up", [](TGridCellStore& s) { s.MoveRow(1, 700); s.MoveRow(900, 2); }},
        {"row copied", [](TGridCellStore& s) { s.CopyRow(4, 800, SizedCols); }},
        {"rows swapped", [](TGridCellStore& s) { s.SwapRows(0, SizedRows - 1); }},
        {"rows permuted", [&](TGridCellStore& s) { s.PermuteRows(5, reversed); }},
        {"column deleted", [](TGridCellStore& s) { s.DeleteColumn(0); }},
        {"column inserted", [](TGridCellStore& s) { s.InsertColumn(7); s.SetText(7, 3, "fresh"); }},
        {"column moved", [](TGridCellStore& s) { s.MoveColumn(1, SizedCols - 2); s.MoveColumn(30, 4); }},
        {"sized again after the changes", [](TGridCellStore& s) { s.Reserve(SizedCols + 5, SizedRows + 300); }},
        {"rows dropped", [](TGridCellStore& s) { s.TruncateRows(SizedRows / 2); }},
        {"cleared and used again", [](TGridCellStore& s) { s.Clear(); s.SetText(1, 1, "after"); }},
    };
    // The stores are handed addresses inside this vector, so it must not be resized while they are
    // compared.
    std::vector<TObject> objects(5);
    TGridCellStore sized;
    TGridCellStore grown;
    sized.Reserve(SizedCols, SizedRows);
    FillStore(sized, objects);
    FillStore(grown, objects);
    // Comparing before any step keeps a difference from filling apart from one a step causes. The
    // 60 extra rows take in row 1050, which a later step writes.
    ExpectSameCells(sized, grown, SizedCols + 2, SizedRows + 60);
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.apply(sized);
        step.apply(grown);
        ExpectSameCells(sized, grown, SizedCols + 2, SizedRows + 60);
    }
    // Two stores that went wrong alike would still match, so one known text is checked as well.
    EXPECT_EQ(sized.GetText(1, 1), "after");
}

TEST(GridCellStoreSized, SizingKeepsWhatTheColumnsHeldAndAddsNoRows)
{
    TGridCellStore store;
    TObject object;
    store.SetText(0, 2, "kept");
    store.SetObject(3, 0, &object);
    store.Reserve(SizedCols, SizedRows);
    EXPECT_EQ(store.StoredColumns(), SizedCols);
    // A text at row 2 makes the column store rows 0 to 2, hence three.
    EXPECT_EQ(store.StoredRows(0), 3);
    EXPECT_EQ(store.StoredRows(3), 1);
    EXPECT_EQ(store.StoredRows(5), 0);
    EXPECT_EQ(store.GetText(0, 2), "kept");
    EXPECT_EQ(store.GetObject(3, 0), &object);
    EXPECT_FALSE(store.Holds(5, 0));
    // Three slots in column 0 and one in column 3: the room reserved for 40 by 1000 cells does not
    // count.
    EXPECT_EQ(store.CellSlots(), 4u);
}

}  // namespace
