// Rows hidden above: what a real window shows after the row marks change is drawn on the rows that carry
// them, never on the row above.
#include "framework/controls/Forms.h"
#include "framework/testing/RealInput.h"
#include "framework/testing/TestKit.h"
#include "grid/core/Rudiviz.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

constexpr Cardinal IndexPatience = 20000;

// A white grid of 10 rows whose rows are picked one by one, in red, with row 2 hidden.
struct TMarkedRowsGrid {
    std::unique_ptr<TForm> Form = std::make_unique<TForm>(nullptr);
    TVedIvuzedOvuv* Grid = nullptr;

    explicit TMarkedRowsGrid(bool persistent)
    {
        Form->SetBounds(40, 40, 420, 340);
        Grid = new TVedIvuzedOvuv(Form.get());
        Grid->SetParent(Form.get());
        Grid->SetBounds(10, 10, 380, 300);
        Grid->SetColCount(4);
        Grid->SetDefaultColWidth(60);
        Grid->SetDefaultRowHeight(24);
        Grid->SetLook(glStandard);
        Grid->SetColor(clWhite);
        Grid->SetSelectionColor(clRed);
        Grid->GetMouseActions()->DisjunctRowSelect = true;
        Grid->GetMouseActions()->RowSelectPersistent = persistent;
        Grid->HideRow(2);
        Form->Show();
    }
    // Whether the screen shows display row row marked: a point of its last column away from the text.
    bool ShownMarked(int row) const
    {
        const std::unique_ptr<TBitmap> screen = GrabFromScreen(Form.get(), IndexPatience);
        const TRect cell = Grid->CellRect(3, row);
        const TPoint origin = Form->ScreenToClient(Grid->ClientToScreen(TPoint{cell.Right - 4, cell.Bottom - 4}));
        return PixelOf(screen.get(), origin.X, origin.Y) == clRed;
    }
};

}  // namespace

TEST(GridIndexOnScreen, ARowMarkChangeRepaintsTheRowThatCarriesItWithRowsHiddenAbove)
{
    if (!RealScreenPresent())
        GTEST_SKIP() << "no virtual X screen";
    for (bool persistent : {false, true}) {
        SCOPED_TRACE(persistent ? "marks by stored row" : "marks by shown row");
        TMarkedRowsGrid shown(persistent);
        TVedIvuzedOvuv* grid = shown.Grid;
        ASSERT_TRUE(WaitUntilExposed(shown.Form.get(), IndexPatience));
        ASSERT_FALSE(shown.ShownMarked(5));
        // Display row 5 is stored row 6 once row 2 is hidden.
        const int index = persistent ? 6 : 5;
        grid->SetRowSelect(index, true);
        EXPECT_TRUE(shown.ShownMarked(5)) << "a newly marked row is not drawn marked";
        EXPECT_FALSE(shown.ShownMarked(4));
        grid->Repaint();   // drawn marked however the change repainted
        ASSERT_TRUE(shown.ShownMarked(5));
        grid->ClearRowSelect();
        EXPECT_FALSE(shown.ShownMarked(5)) << "the row stays drawn marked after its mark is cleared";
        grid->SelectRows(7, 2);
        EXPECT_TRUE(shown.ShownMarked(7));
        EXPECT_TRUE(shown.ShownMarked(8));
        grid->SetRowSelect(grid->GetMouseActions()->RowSelectPersistent ? 9 : 8, false);
        EXPECT_TRUE(shown.ShownMarked(7));
        EXPECT_FALSE(shown.ShownMarked(8));
    }
}

// Rows picked with the real pointer while a row above is hidden and the marks are kept by stored row: the
// rows clicked are the rows marked and drawn marked.
TEST(GridIndexOnScreen, RowsPickedWithThePointerAreTheRowsMarkedWithRowsHiddenAbove)
{
    if (!RealScreenPresent())
        GTEST_SKIP() << "no virtual X screen";
    TMarkedRowsGrid shown(true);
    TVedIvuzedOvuv* grid = shown.Grid;
    ASSERT_TRUE(WaitUntilExposed(shown.Form.get(), IndexPatience));
    auto point = [&](int row) {
        const TRect r = grid->CellRect(2, row);
        return ScreenPointOf(grid, {(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2});
    };
    TRealInput input;
    input.Click(point(3));
    ASSERT_TRUE(WaitUntil([&] { return grid->GetRow() == 3; }, IndexPatience));
    input.HoldModifiers({ssCtrl}, true);
    input.Click(point(5));
    input.HoldModifiers({ssCtrl}, false);
    ASSERT_TRUE(input.WaitUntilHandled());
    EXPECT_TRUE(grid->IsSelected(1, 3));
    EXPECT_TRUE(grid->IsSelected(1, 5)) << "the row Ctrl+clicked is not marked";
    EXPECT_FALSE(grid->IsSelected(1, 6));
    EXPECT_TRUE(grid->GetRowSelect(6)) << "stored row 6 shows at row 5";
    EXPECT_TRUE(shown.ShownMarked(5));
    EXPECT_TRUE(shown.ShownMarked(3));
    EXPECT_FALSE(shown.ShownMarked(4));
    // Ctrl+click on a marked row takes its mark away.
    input.HoldModifiers({ssCtrl}, true);
    input.Click(point(3));
    input.HoldModifiers({ssCtrl}, false);
    ASSERT_TRUE(input.WaitUntilHandled());
    EXPECT_FALSE(grid->IsSelected(1, 3)) << "the row Ctrl+clicked again keeps its mark";
    EXPECT_TRUE(grid->IsSelected(1, 5));
}
