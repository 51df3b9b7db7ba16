// The grid's flat scroll bar in a real window, used with the real pointer: its arrow steps a row, its
// thumb dragged down the track scrolls the rows after it.
#include "framework/controls/Forms.h"
#include "framework/core/SysUtils.h"
#include "framework/testing/RealInput.h"
#include "grid/core/Rudiviz.h"

#include <gtest/gtest.h>

#include <memory>

namespace {
constexpr Cardinal ScrollPatience = 20000;
TPoint Centre(const TRect& r) { return {(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2}; }
}  // namespace

TEST(GridScrollBarOnScreen, AFlatBarsArrowAndThumbScrollTheRows)
{
    if (!RealScreenPresent())
        GTEST_SKIP() << "no virtual X screen";
    auto form = std::make_unique<TForm>(nullptr);
    form->SetBounds(40, 40, 420, 320);
    auto* grid = new TVedIvuzedOvuv(form.get());
    grid->SetParent(form.get());
    grid->SetBounds(10, 10, 380, 260);
    grid->SetColCount(4);
    grid->SetRowCount(200);
    grid->SetScrollType(ssFlat);
    grid->SetScrollWidth(24);
    grid->SetScrollColor(clSilver);
    form->Show();
    ASSERT_TRUE(WaitUntilExposed(form.get(), ScrollPatience));
    ASSERT_EQ(grid->GetBarLayout(1).Bar.Width(), 24);
    TRealInput input;

    input.Click(ScreenPointOf(grid, Centre(grid->GetBarLayout(1).PartRect(spLineDown))));
    ASSERT_TRUE(WaitUntil([&] { return grid->GetTopRow() == 2; }, ScrollPatience)) << grid->GetTopRow();

    // The thumb taken from its place and let go half-way down the track.
    const TScrollBarLayout bar = grid->GetBarLayout(1);
    const TPoint thumb = Centre(bar.PartRect(spThumb));
    input.Drag(ScreenPointOf(grid, thumb), ScreenPointOf(grid, {thumb.X, (bar.Bar.Top + bar.Bar.Bottom) / 2}));
    ASSERT_TRUE(WaitUntil([&] { return grid->GetTopRow() > 60; }, ScrollPatience)) << grid->GetTopRow();
    EXPECT_LT(grid->GetTopRow(), 140);
    EXPECT_EQ(grid->GetBarLayout(1).Position, grid->GetTopRow() - grid->GetFixedRows());
}

TEST(GridScrollBarOnScreen, ASynchronisedThumbTakesTheRowsWithItAndItsHintNamesTheFirstRowShown)
{
    if (!RealScreenPresent())
        GTEST_SKIP() << "no virtual X screen";
    auto form = std::make_unique<TForm>(nullptr);
    form->SetBounds(40, 40, 420, 320);
    auto* grid = new TVedIvuzedOvuv(form.get());
    grid->SetParent(form.get());
    grid->SetBounds(10, 10, 380, 260);
    grid->SetColCount(4);
    grid->SetRowCount(200);
    grid->SetScrollSynch(true);
    grid->SetScrollHints(shVertical);
    form->Show();
    ASSERT_TRUE(WaitUntilExposed(form.get(), ScrollPatience));
    TRealInput input;

    // The thumb taken and held half-way down the track: the rows follow it while it is held.
    const TScrollBarLayout bar = grid->GetBarLayout(1);
    const TPoint thumb = Centre(bar.PartRect(spThumb));
    const TPoint middle{thumb.X, (bar.Bar.Top + bar.Bar.Bottom) / 2};
    input.MoveTo(ScreenPointOf(grid, thumb));
    input.Press();
    for (int step = 1; step <= 8; ++step)
        input.MoveTo(ScreenPointOf(grid, {thumb.X, thumb.Y + (middle.Y - thumb.Y) * step / 8}));
    input.Sync();
    ASSERT_TRUE(WaitUntil([&] { return grid->GetTopRow() > 60; }, ScrollPatience)) << grid->GetTopRow();
    ASSERT_TRUE(input.WaitUntilHandled());
    EXPECT_LT(grid->GetTopRow(), 140);
    EXPECT_EQ(grid->GetBarLayout(1).Position, grid->GetTopRow() - grid->GetFixedRows())
        << "the first row shown is the one under the thumb";
    EXPECT_EQ(grid->GetScrollHintText(), "Row : " + IntToStr(grid->GetTopRow()));
    input.Release();
    ASSERT_TRUE(input.WaitUntilHandled());
    EXPECT_EQ(grid->GetBarLayout(1).Position, grid->GetTopRow() - grid->GetFixedRows());
}
