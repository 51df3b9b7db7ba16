// The base grid's cell store: texts through blocks and display events, records made on demand with or
// without the grid's defaults, foreign objects in a slot, detaching and freeing records.
#include "grid/core/tests/BaseGridTestSupport.h"
#include "grid/support/Gxutil.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

// An object that says when it is freed.
class TTracked : public TObject {
public:
    // The destructor writes through this pointer, so the flag has to be declared ahead of whatever
    // owns the object, as the tests below do.
    explicit TTracked(bool* freed) : FFreed(freed) {}
    ~TTracked() override { *FFreed = true; }

private:
    bool* FFreed;
};

// A record that says when it is freed.
class TTrackedRecord : public TCellProperties {
public:
    // Being a real TCellProperties, it is taken by the grid as one of its own records, and the
    // overridden destructor tells when the grid frees it.
    TTrackedRecord(TBaseGrid* grid, int col, int row, bool* freed) : TCellProperties(grid, col, row), FFreed(freed) {}
    ~TTrackedRecord() override { *FFreed = true; }

private:
    bool* FFreed;
};

// GoogleTest makes a new fixture for each test, so no texts, records or footer counts carry over
// from one to the next.
struct BaseGridStore : ::testing::Test, BaseGridFixture {};

TEST_F(BaseGridStore, ReadersAndWritersNeverMakeARecord)
{
    EXPECT_EQ(Grid->GetCellEx(2, 3), "");
    Grid->SetCellEx(2, 3, "a");
    EXPECT_EQ(Grid->GetGridCell(2, 3), "a");
    // The text is kept in the cell itself, so writing it needs no record.
    EXPECT_FALSE(Grid->HasCellProperties(2, 3));
    EXPECT_EQ(Grid->GetObjectEx(2, 3), nullptr);
    EXPECT_FALSE(Grid->HasCellProperties(2, 3));
}

// Two ways to a record: SetObjectEx makes a bare one, while GetCellProperties fills the one it
// makes from the grid's colour and font.
TEST_F(BaseGridStore, SetObjectExKeepsTheRecordsOwnValuesWhileGetCellPropertiesTakesTheGridsDefaults)
{
    TObject object;
    Grid->SetObjectEx(2, 4, &object);
    EXPECT_EQ(Grid->GetCellEx(2, 4), "");
    ASSERT_TRUE(Grid->HasCellProperties(2, 4));
    // The record exists by now, so this call hands it out as it is. Filling in the defaults here
    // would overwrite values already set on a record.
    const TCellProperties* bare = Grid->GetCellProperties(2, 4);
    EXPECT_EQ(bare->BrushColor, clNone);
    EXPECT_EQ(bare->FontSize, 0);
    EXPECT_EQ(Grid->GetObjectEx(2, 4), &object);

    const TCellProperties* made = Grid->GetCellProperties(3, 4);
    EXPECT_EQ(made->BrushColor, Grid->GetColor());
    EXPECT_EQ(made->FontName, Grid->GetFont()->GetName());
    EXPECT_EQ(made->FontSize, Grid->GetFont()->GetSize());
    EXPECT_EQ(made->Alignment, taLeftJustify);
    EXPECT_EQ(made->VAlignment, vtaTop);
    EXPECT_TRUE(made->WordWrap);
    EXPECT_EQ(made->BrushColorTo, clNone);
}

TEST_F(BaseGridStore, DisplayEventsSeeTheBaseCellAndOnlyLogicalRows)
{
    Grid->SetGridCell(2, 3, "a");
    std::vector<TPoint> asked;
    Grid->OnGetDisplText = [&](TObject*, int c, int r, AnsiString& v) {
        asked.push_back({c, r});
        // The handler changes only the text being returned; the stored "a" stays, as the raw read
        // below shows.
        v += "!";
    };
    EXPECT_EQ(Grid->GetCellEx(2, 3), "a!");
    EXPECT_EQ(Grid->GetGridCell(2, 3), "a");
    Grid->MergeCells(2, 3, 2, 2);
    // The 2 x 2 block at (2, 3) covers columns 2 to 3 and rows 3 to 4, so (3, 4) reads the text of
    // its base.
    EXPECT_EQ(Grid->GetCellEx(3, 4), "a!");
    EXPECT_EQ(asked.back(), (TPoint{2, 3}));   // the base cell's coordinates
    // With three logical rows, 0 to 2, row 3 is the first one the handler is no longer asked
    // about.
    Grid->SetLogicalRowCount(3);               // rows 3.. are scratch rows now
    EXPECT_EQ(Grid->GetCellEx(2, 3), "a");
}

TEST_F(BaseGridStore, TheWideEventGetsTheDecodedTextAndReturnsItEncodedOnce)
{
    Grid->SetLogicalRowCount(10);
    Grid->SetGridCell(2, 3, "AB");
    WideString seen;
    Grid->OnGetDisplWideText = [&](TObject*, int, int, WideString& v) { seen = v; };
    // The encoded form is the two characters of the prefix, then two bytes for each character with
    // the high byte first, so "AB" takes 2 + 4 = 6 bytes. The length is passed because the zero
    // bytes would end a plain C string.
    EXPECT_EQ(Grid->GetCellEx(2, 3), AnsiString("|\\\0A\0B", 6));
    EXPECT_EQ(seen, u"AB");
    // A cell already holding wide text comes back as it is stored, not encoded a second time.
    const AnsiString wide = EncodeWideStr(u"\u0416\u0436");
    Grid->SetGridCell(2, 4, wide);
    EXPECT_EQ(Grid->GetCellEx(2, 4), wide);
    EXPECT_EQ(seen, u"\u0416\u0436");
}

// A block keeps one visible text, in its base cell, while the covered cells keep their own texts
// underneath until the block is split.
TEST_F(BaseGridStore, WritesToABlockGoToItsBaseAndTheFooterRowIsReported)
{
    Grid->SetGridCell(2, 1, "b");
    Grid->SetCellEx(1, 1, "A");
    Grid->MergeCells(1, 1, 3, 2);
    // (3, 2) is the far corner of the 3 x 2 block at (1, 1), so "Z" replaces the "A" of the base
    // and the corner's own slot stays empty.
    Grid->SetCellEx(3, 2, "Z");
    EXPECT_EQ(Grid->GetCellEx(2, 1), "Z");
    EXPECT_EQ(Grid->GetGridCell(3, 2), "");
    // Splitting works from any cell of the block, here a covered one. The "b" written before the
    // merge shows again.
    Grid->SplitCells(2, 2);
    EXPECT_EQ(Grid->GetCellEx(2, 1), "b");
    EXPECT_EQ(Grid->GetCellEx(1, 1), "Z");
    for (int c = 1; c <= 3; ++c)
        for (int r = 1; r <= 2; ++r) {
            ASSERT_TRUE(Grid->HasCellProperties(c, r));
            // A span of -1 together with IsBaseCell is how a record says that its cell belongs to
            // no block.
            EXPECT_EQ(Grid->GetCellProperties(c, r)->CellSpanX, -1);
            EXPECT_TRUE(Grid->GetCellProperties(c, r)->IsBaseCell);
        }

    Grid->SetLastRowIsFooter(true);
    Grid->SetCellEx(1, 9, "sum");
    Grid->SetCellEx(1, 8, "x");
    // Row 9 is the last of ten, so it is the footer. The count of one shows that neither turning
    // the footer on nor writing to row 8 reports a change.
    EXPECT_EQ(Grid->FooterUpdates, 1);
}

TEST_F(BaseGridStore, AssignCopiesAttributesButNotTheGradientOrTheObjects)
{
    TObject object;
    TCellProperties source(Grid, 1, 1);
    source.BrushColorTo = clRed;
    source.CellObject = &object;
    source.FontColor = clBlue;
    source.BrushColor = clYellow;
    source.CellSpanX = 2;
    TCellProperties target(Grid, 4, 4);
    target.Assign(&source);
    EXPECT_EQ(target.FontColor, clBlue);
    EXPECT_EQ(target.BrushColor, clYellow);
    EXPECT_EQ(target.CellSpanX, 2);
    // The owner's column is copied too: the target was made for column 4 and now says 1.
    EXPECT_EQ(target.OwnerCol, 1);
    EXPECT_EQ(target.BrushColorTo, clNone);
    EXPECT_EQ(target.CellObject, nullptr);
}

// Clearing destroys the records, whereas NilRow only empties the slots and leaves the records
// alive.
TEST_F(BaseGridStore, ClearingFreesRecordsWhileNilDetachesThem)
{
    Grid->GetCellProperties(3, 2);
    // Columns 3 to 2 are taken as no columns at all; the ends are not swapped, or the record at
    // (3, 2) would go.
    Grid->ClearPropRect(3, 1, 2, 5);   // an empty range
    EXPECT_TRUE(Grid->HasCellProperties(3, 2));
    Grid->ClearPropRect(3, 1, 3, 5);
    EXPECT_FALSE(Grid->HasCellProperties(3, 2));
    // A range out to the ends of the int range frees what lies inside it, at once.
    Grid->GetCellProperties(1, 1);
    Grid->GetCellProperties(40, 60);   // past the column and row counts
    // Records can stand outside the 5 x 10 grid, so clearing has to go by what is stored. Stepping
    // through all coordinates would mean 2^32 columns of 2^32 rows.
    Grid->ClearPropRect(INT_MIN, INT_MIN, INT_MAX, INT_MAX);
    EXPECT_FALSE(Grid->HasCellProperties(1, 1));
    EXPECT_FALSE(Grid->HasCellProperties(40, 60));

    // Detached records belong to the caller: the grid never frees them, also not when it goes.
    auto* detached = new TCellProperties(Grid, 2, 5);
    Grid->SetCellProperties(2, 5, detached);
    Grid->SetCellEx(2, 5, "t");
    Grid->NilRow(5);
    EXPECT_FALSE(Grid->HasCellProperties(2, 5));
    EXPECT_EQ(Grid->GetGridCell(2, 5), "");
    // Destroys the grid while the record is still alive. Had the grid freed it, the unique_ptr
    // below would free it a second time.
    Form.reset();
    std::unique_ptr<TCellProperties> owned(detached);
    EXPECT_EQ(owned->OwnerRow, 5);
}

TEST_F(BaseGridStore, RowsCutAwayFreeTheirRecordsButNotForeignObjects)
{
    // Grid: 5 columns, 10 rows. Cells in rows kept, rows cut away and past the column count.
    bool keptFreed = false, cutFreed = false, hiddenFreed = false, foreignFreed = false;
    Grid->SetCellProperties(2, 1, new TTrackedRecord(Grid, 2, 1, &keptFreed));
    Grid->SetCellProperties(2, 3, new TTrackedRecord(Grid, 2, 3, &cutFreed));
    // Column 7 lies past the five columns, yet the record goes with its row: cutting rows must
    // look at all stored columns, not just the counted ones.
    Grid->SetCellProperties(7, 9, new TTrackedRecord(Grid, 7, 9, &hiddenFreed));
    auto foreign = std::make_unique<TTracked>(&foreignFreed);
    // A plain object put straight into the slot where records stand. The grid does not own it and
    // may only forget it.
    Grid->SetGridObject(3, 4, foreign.get());
    Grid->SetRowCount(2);
    EXPECT_FALSE(keptFreed);
    EXPECT_TRUE(cutFreed);
    EXPECT_TRUE(hiddenFreed);
    EXPECT_FALSE(foreignFreed);
    // The rows that come back are empty: neither the freed record at (2, 3) nor the foreign object
    // at (3, 4) is found in its old slot.
    Grid->SetRowCount(10);
    EXPECT_FALSE(Grid->HasCellProperties(2, 3));
    EXPECT_FALSE(Grid->HasCellProperties(3, 4));
}

TEST_F(BaseGridStore, CellsFarPastTheGridTakeNothingAndReadsMakeNothing)
{
    TObject object;
    const size_t stored = Grid->Store().CellSlots();
    // Too far in the column, in the row and in both, so each coordinate has to be checked by
    // itself.
    const TPoint far[] = {{INT_MAX, 2}, {2, INT_MAX}, {INT_MAX, INT_MAX}};
    for (TPoint cell : far) {
        SCOPED_TRACE(testing::Message() << cell.X << "," << cell.Y);
        Grid->SetCellEx(cell.X, cell.Y, "x");
        Grid->SetObjectEx(cell.X, cell.Y, &object);
        Grid->SetGraphicObjectEx(cell.X, cell.Y, &object);
        EXPECT_EQ(Grid->GetCellProperties(cell.X, cell.Y), nullptr);
        Grid->SplitCells(cell.X, cell.Y);
        // The block's far edge would be INT_MAX + 1, which an int cannot hold, so the start has to
        // be refused before the end is worked out.
        Grid->MergeCells(cell.X, cell.Y, 2, 2);
        Grid->ClearPropCell(cell.X, cell.Y);
        EXPECT_EQ(Grid->GetCellEx(cell.X, cell.Y), "");
        EXPECT_EQ(Grid->GetObjectEx(cell.X, cell.Y), nullptr);
        EXPECT_FALSE(Grid->HasCellProperties(cell.X, cell.Y));
        // The slot count is compared after each cell, so a store that grew for one far write shows
        // up at that cell.
        EXPECT_EQ(Grid->Store().CellSlots(), stored);
    }
}

TEST_F(BaseGridStore, AForeignObjectInASlotBecomesTheCellObjectOfANewRecord)
{
    bool freed = false;
    auto foreign = std::make_unique<TTracked>(&freed);
    Grid->SetGridObject(2, 2, foreign.get());
    // HasCellProperties answers for anything standing in the slot, so true does not mean that the
    // object is a record.
    EXPECT_TRUE(Grid->HasCellProperties(2, 2));
    EXPECT_EQ(Grid->GetObjectEx(2, 2), nullptr);   // not read as a record
    EXPECT_EQ(Grid->CellSpan(2, 2), (TPoint{0, 0}));
    // The new record takes over the slot and keeps the old object as its CellObject, so the
    // pointer is not lost.
    TCellProperties* record = Grid->GetCellProperties(2, 2);
    EXPECT_EQ(record->CellObject, foreign.get());
    EXPECT_EQ(Grid->GetGridObject(2, 2), record);
    Grid->ClearPropCell(2, 2);   // frees the record, not the cell's object
    EXPECT_FALSE(freed);
}

TEST_F(BaseGridStore, CopyRowsSharesTheRecordsUntilOneSideIsDetached)
{
    Grid->GetCellProperties(2, 3)->FontColor = clRed;
    Grid->SetCellEx(2, 3, "x");
    // The target row comes first: row 7 receives the text of row 3 and the same record pointer,
    // not a copy of the record.
    Grid->CopyRows(7, 3);
    EXPECT_EQ(Grid->GetCellEx(2, 7), "x");
    EXPECT_EQ(Grid->GetGridObject(2, 7), Grid->GetGridObject(2, 3));
    // Empties row 3 without freeing, which leaves row 7 as the only holder. Clearing a shared
    // record instead would leave the other row with a dangling pointer.
    Grid->NilRow(3);
    EXPECT_EQ(Grid->GetCellProperties(2, 7)->FontColor, clRed);
    Grid->CopyCols(4, 1);
    EXPECT_EQ(Grid->GetGridCell(4, 6), "r6");
}

}  // namespace
