// The undo component: stepping back and forth through registered changes, its bound, reset, the link with
// the grid in both directions, and changes whose cells are gone.
#include "grid/core/tests/BaseGridTestSupport.h"

#include <gtest/gtest.h>

namespace {

struct UndoRedo : ::testing::Test, BaseGridFixture {
    TRudIvizUndoRedo* Undo = nullptr;
    UndoRedo()
    {
        Undo = new TRudIvizUndoRedo(Form.get());
        Grid->SetUndoRedo(Undo);
    }
    // Writes the cells and records them as three edits: (1,1) "a", (1,2) "b", (1,3) "c".
    void ThreeEdits()
    {
        const char* texts[] = {"a", "b", "c"};
        for (int i = 0; i < 3; ++i) {
            Grid->SetCellEx(1, i + 1, texts[i]);
            Undo->RegisterChange(1, i + 1, "", texts[i]);
        }
    }
};

TEST_F(UndoRedo, UndoWritesOldTextsBackwardsAndRedoForwards)
{
    ThreeEdits();
    EXPECT_TRUE(Undo->CanUndo());
    EXPECT_FALSE(Undo->CanRedo());
    Undo->Undo();
    EXPECT_EQ(Grid->GetCellEx(1, 3), "");
    Undo->Undo();
    EXPECT_EQ(Grid->GetCellEx(1, 2), "");
    EXPECT_EQ(Grid->GetCellEx(1, 1), "a");
    EXPECT_EQ(Grid->GetCol(), 1);
    EXPECT_EQ(Grid->GetRow(), 2);
    EXPECT_EQ(Undo->GetUndoLevel(), 1);
    EXPECT_TRUE(Undo->CanUndo());
    EXPECT_TRUE(Undo->CanRedo());
    Undo->Redo();
    EXPECT_EQ(Grid->GetCellEx(1, 2), "b");
    EXPECT_EQ(Undo->GetUndoLevel(), 2);

    // A change registered after an undo is appended; the undone one stays before it.
    Undo->RegisterChange(2, 1, "", "d");
    EXPECT_EQ(Undo->GetUndoItems()->Count(), 4);
    EXPECT_EQ(Undo->GetUndoLevel(), 4);
    EXPECT_FALSE(Undo->CanRedo());
}

// A change undone before a later one was registered is undone again after that one: its cell holds the
// old text already, and the step still makes that cell current.
TEST_F(UndoRedo, AChangeUndoneBeforeALaterOneStepsToItsCellAgain)
{
    ThreeEdits();
    Undo->Undo();   // "c" undone
    Grid->SetCellEx(2, 1, "d");
    Undo->RegisterChange(2, 1, "", "d");
    Undo->Undo();
    EXPECT_EQ(Grid->GetCellEx(2, 1), "");
    EXPECT_EQ(Grid->GetRow(), 1);
    Undo->Undo();   // "c" once more
    EXPECT_EQ(Grid->GetCellEx(1, 3), "");
    EXPECT_EQ(Grid->GetCol(), 1);
    EXPECT_EQ(Grid->GetRow(), 3);
    EXPECT_EQ(Undo->GetUndoLevel(), 2);
    Undo->Redo();
    EXPECT_EQ(Grid->GetCellEx(1, 3), "c");
    Undo->Redo();   // "d" again, though its cell was never touched in between
    EXPECT_EQ(Grid->GetCellEx(2, 1), "d");
    EXPECT_EQ(Grid->GetCol(), 2);
    EXPECT_EQ(Grid->GetRow(), 1);
}

TEST_F(UndoRedo, MaxLevelDropsTheOldestAndResetStopsEverything)
{
    Undo->SetMaxLevel(2);
    ThreeEdits();
    EXPECT_EQ(Undo->GetUndoItems()->Count(), 2);
    Undo->Undo();
    EXPECT_TRUE(Undo->CanUndo());
    Undo->Undo();
    EXPECT_FALSE(Undo->CanUndo());
    Undo->Undo();
    EXPECT_EQ(Grid->GetCellEx(1, 1), "a");

    Undo->Redo();
    Undo->Reset();
    EXPECT_FALSE(Undo->CanUndo());
    EXPECT_FALSE(Undo->CanRedo());
    Undo->Undo();
    Undo->Redo();
    EXPECT_EQ(Grid->GetCellEx(1, 2), "b");
}

TEST_F(UndoRedo, ChangesToRowsNoLongerThereAreSteppedOverWithoutWritingOrMoving)
{
    ThreeEdits();
    Grid->MoveColRow(3, 1, true, true);
    Grid->SetRowCount(3);   // row 3 is gone
    Undo->Undo();
    EXPECT_EQ(Undo->GetUndoLevel(), 2);
    EXPECT_EQ(Grid->GetRowCount(), 3);
    EXPECT_EQ(Grid->GetCol(), 3);
    EXPECT_EQ(Grid->GetRow(), 1);
    Undo->Undo();   // row 2 is still there
    EXPECT_EQ(Grid->GetCellEx(1, 2), "");
    EXPECT_EQ(Grid->GetRow(), 2);
    Undo->Redo();
    Undo->Redo();   // row 3 again: skipped, level still steps
    EXPECT_EQ(Undo->GetUndoLevel(), 3);
    EXPECT_EQ(Grid->GetRowCount(), 3);
    Grid->SetRowCount(4);
    EXPECT_EQ(Grid->GetCellEx(1, 3), "");   // nothing was written beyond the grid meanwhile
}

// A change is known by its cell's place: once another row stands there, stepping back or forth leaves
// that row's text alone.
TEST_F(UndoRedo, ChangesWhoseCellsNowHoldAnotherRowAreSteppedOver)
{
    ThreeEdits();
    Grid->DeleteRow(1);   // "b" and "c" move up, the fixture's "r4" into row 3
    for (int i = 0; i < 3; ++i)
        Undo->Undo();
    EXPECT_EQ(Undo->GetUndoLevel(), 0);
    EXPECT_EQ(Grid->GetCellEx(1, 1), "b");
    EXPECT_EQ(Grid->GetCellEx(1, 2), "c");
    EXPECT_EQ(Grid->GetCellEx(1, 3), "r4");

    // Moved back into place, the same changes step as recorded.
    Grid->InsertRowRange(1, 1);
    Grid->SetCellEx(1, 1, "a");
    Undo->Redo();
    EXPECT_EQ(Grid->GetCellEx(1, 1), "a");
    Undo->Undo();
    EXPECT_EQ(Grid->GetCellEx(1, 1), "");
}

TEST_F(UndoRedo, TheLinkClearsOnWhicheverSideIsFreed)
{
    EXPECT_EQ(Undo->GetUndoGrid(), Grid);
    ThreeEdits();
    delete Grid;
    Grid = nullptr;
    EXPECT_EQ(Undo->GetUndoGrid(), nullptr);
    Undo->Undo();   // nothing happens
    EXPECT_EQ(Undo->GetUndoLevel(), 3);

    BaseGridFixture other;
    auto* undo = new TRudIvizUndoRedo(other.Form.get());
    other.Grid->SetUndoRedo(undo);
    delete undo;
    EXPECT_EQ(other.Grid->GetUndoRedo(), nullptr);
}

}  // namespace
