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
