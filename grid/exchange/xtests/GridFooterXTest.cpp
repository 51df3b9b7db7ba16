// The grid's floating footer in a real window: an edit typed with the real keyboard counts in the footer's
// sum at once, the keys never make the footer row current, the strip stays under the rows while the wheel
// scrolls them, and the column preview follows the current row. Every wait runs this program's event loop.
#include "framework/controls/Forms.h"
#include "framework/testing/RealInput.h"
#include "framework/testing/TestKit.h"
#include "grid/core/Rudiviz.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

constexpr Cardinal FooterPatience = 30000;

// What the screen shows of the footer strip, as a list of its pixels' colours.
std::vector<TColor> ShownStrip(TForm* form, TControl* strip)
{
    const std::unique_ptr<TBitmap> shown = GrabFromScreen(form, FooterPatience);
    const TPoint origin = ScreenPointOf(form, {0, 0});
    const TPoint at = ScreenPointOf(strip, {0, 0});
    std::vector<TColor> pixels;
    for (int y = 2; y < strip->GetHeight() - 2; ++y)
        for (int x = 2; x < std::min(strip->GetWidth(), 300); ++x)
            pixels.push_back(PixelOf(shown.get(), at.X - origin.X + x, at.Y - origin.Y + y));
    return pixels;
}

}  // namespace

TEST(GridFooterOnScreen, AnEditCountsInTheSumAndTheFooterStaysUnderTheScrollingRows)
{
    if (!RealScreenPresent())
        GTEST_SKIP() << "no virtual X screen";
    auto form = std::make_unique<TForm>(nullptr);
    form->SetBounds(40, 40, 420, 320);
    auto* grid = new TVedIvuzedOvuv(form.get());
    grid->SetParent(form.get());
    grid->SetBounds(0, 0, 400, 300);
    grid->SetColCount(3);
    grid->SetRowCount(30);   // rows 1 to 28 hold data, row 29 is the footer
    grid->SetOptions(grid->GetOptions() + goEditing);
    for (int row = 1; row < 29; ++row) {
        grid->SetCells(1, row, IntToStr(row));
        grid->SetCells(2, row, row % 2 ? "Oak" : "Beech");
    }
    TFloatingFooter* footer = grid->GetFloatingFooter();
    footer->SetHeight(26);
    footer->SetVisible(true);
    footer->SetColumnCalc(1, acSUM);
    TFooterPanel* strip = grid->GetFooterPanel();
    ASSERT_EQ(grid->GetCellEx(1, 29), "406.00");
    // Another cell is current, so the click below moves to its cell rather than opening the editor.
    grid->SetCol(2);
    grid->SetRow(2);
    form->Show();
    ASSERT_TRUE(WaitUntilExposed(form.get(), FooterPatience));
    EXPECT_TRUE(strip->GetVisible());
    EXPECT_GT(strip->GetHeight(), 20);
    TRealInput input;
    auto keys = [&](std::initializer_list<Word> list, TShiftState shift = {}) {
        for (Word key : list)
            input.Key(key, shift);
        return input.WaitUntilHandled(FooterPatience);
    };

    // F2 on the first data cell, the 1 replaced by 100, Enter: the footer's sum counts it.
    const TRect first = grid->CellRect(1, 1);
    input.Click(ScreenPointOf(grid, {first.Left + 10, (first.Top + first.Bottom) / 2}));
    ASSERT_TRUE(WaitUntil([&] { return grid->GetRow() == 1 && grid->GetCol() == 1 && grid->Focused(); }, FooterPatience))
        << "row " << grid->GetRow() << " col " << grid->GetCol() << " focused " << grid->Focused();
    ASSERT_TRUE(keys({VK_F2, VK_END, VK_BACK, '1', '0', '0', VK_RETURN}));
    EXPECT_EQ(grid->GetCellEx(1, 1), "100");
    EXPECT_EQ(grid->GetCellEx(1, 29), "505.00");

    // Down stops at the last data row: the footer row is never the current row.
    for (int k = 0; k < 30; ++k)
        input.Key(VK_DOWN);
    ASSERT_TRUE(input.WaitUntilHandled(FooterPatience));
    EXPECT_EQ(grid->GetRow(), 28);
    // The current row stays clear of the strip.
    EXPECT_LE(grid->CellRect(1, 28).Bottom, grid->GetClientHeight() - strip->GetHeight() + 2);

    // The wheel scrolls the rows back to the top; the strip stays at the grid's bottom edge.
    input.Wheel(ScreenPointOf(grid, {100, 60}), 30);
    ASSERT_TRUE(WaitUntil([&] { return grid->GetTopRow() == 1; }, FooterPatience));
    EXPECT_TRUE(strip->GetVisible());
    EXPECT_EQ(strip->GetTop() + strip->GetHeight(), grid->GetClientHeight());

    // In the column preview the strip shows column 2 of the current row, and follows the row.
    footer->SetColumn(2);
    footer->SetFooterStyle(fsColumnPreview);
    for (int k = 0; k < 30; ++k)
        input.Key(VK_UP);
    ASSERT_TRUE(input.WaitUntilHandled(FooterPatience));
    ASSERT_EQ(grid->GetRow(), 1);
    std::vector<TColor> oak;
    ASSERT_TRUE(WaitUntil([&] { return !(oak = ShownStrip(form.get(), strip)).empty(); }, FooterPatience));
    ASSERT_TRUE(keys({VK_DOWN}));
    ASSERT_EQ(grid->GetRow(), 2);
    EXPECT_TRUE(WaitUntil([&] { return ShownStrip(form.get(), strip) != oak; }, FooterPatience))
        << "the strip still shows the row before";
    ASSERT_TRUE(keys({VK_DOWN}));
    EXPECT_TRUE(WaitUntil([&] { return ShownStrip(form.get(), strip) == oak; }, FooterPatience))
        << "the strip does not show Oak of row 3 as it showed Oak of row 1";
}

// Ctrl+End, End to the last row and PageDown never leave the current row behind the strip: the user sees the
// cell the keys made current.
TEST(GridFooterOnScreen, KeysDownTheGridLeaveTheCurrentRowAboveTheStrip)
{
    if (!RealScreenPresent())
        GTEST_SKIP() << "no virtual X screen";
    auto form = std::make_unique<TForm>(nullptr);
    form->SetBounds(40, 40, 420, 320);
    auto* grid = new TVedIvuzedOvuv(form.get());
    grid->SetParent(form.get());
    grid->SetBounds(0, 0, 400, 300);
    grid->SetColCount(3);
    grid->SetRowCount(60);   // rows 1 to 58 hold data, row 59 is the footer
    for (int row = 1; row < 59; ++row)
        grid->SetCells(1, row, IntToStr(row));
    TFloatingFooter* footer = grid->GetFloatingFooter();
    footer->SetHeight(26);
    footer->SetVisible(true);
    TFooterPanel* strip = grid->GetFooterPanel();
    form->Show();
    ASSERT_TRUE(WaitUntilExposed(form.get(), FooterPatience));
    TRealInput input;
    const TRect first = grid->CellRect(1, 1);
    input.Click(ScreenPointOf(grid, {first.Left + 10, (first.Top + first.Bottom) / 2}));
    ASSERT_TRUE(WaitUntil([&] { return grid->GetRow() == 1 && grid->Focused(); }, FooterPatience));
    const auto clearOfStrip = [&] {
        const TRect cell = grid->CellRect(grid->GetCol(), grid->GetRow());
        return cell.Bottom > cell.Top && cell.Bottom <= strip->GetTop();
    };
    const auto where = [&] {
        const TRect cell = grid->CellRect(grid->GetCol(), grid->GetRow());
        return Format("row %d, top row %d, cell %d-%d, strip from %d",
                      {grid->GetRow(), grid->GetTopRow(), cell.Top, cell.Bottom, strip->GetTop()});
    };

    struct Step {
        const char* Name;
        TShiftState Shift;
        THomeEndAction HomeEnd;
    };
    const Step steps[] = {
        {"Ctrl+End", TShiftState{ssCtrl}, heFirstLastColumn},
        {"End", {}, heFirstLastRow},
        {"Ctrl+End to the last row", TShiftState{ssCtrl}, heFirstLastRow},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.Name);
        grid->GetNavigation()->HomeEndKey = s.HomeEnd;
        grid->SetTopRow(1);
        grid->SetRow(1);
        input.Key(VK_END, s.Shift);
        ASSERT_TRUE(input.WaitUntilHandled(FooterPatience));
        ASSERT_TRUE(WaitUntil([&] { return grid->GetRow() == 58; }, FooterPatience)) << where();
        EXPECT_TRUE(clearOfStrip()) << where();
    }

    // A strip three rows high; the current row the last one clear of it, PageDown page by page.
    footer->SetHeight(64);
    grid->GetNavigation()->HomeEndKey = heFirstLastColumn;
    grid->SetTopRow(1);
    ASSERT_TRUE(WaitUntil([&] { return strip->GetTop() + strip->GetHeight() == grid->GetClientHeight() && strip->GetHeight() > 60; },
                          FooterPatience));
    int lastClear = 1;
    while (grid->CellRect(1, lastClear + 1).Bottom <= strip->GetTop())
        ++lastClear;
    const TRect from = grid->CellRect(1, lastClear);
    input.Click(ScreenPointOf(grid, {from.Left + 10, (from.Top + from.Bottom) / 2}));
    ASSERT_TRUE(WaitUntil([&] { return grid->GetRow() == lastClear; }, FooterPatience)) << where();
    for (int press = 0; press < 2; ++press) {
        SCOPED_TRACE(Format("PageDown %d", {press + 1}));
        input.Key(VK_NEXT);
        ASSERT_TRUE(input.WaitUntilHandled(FooterPatience));
        EXPECT_GT(grid->GetRow(), lastClear);
        EXPECT_TRUE(clearOfStrip()) << where();
    }
}
