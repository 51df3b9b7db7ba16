// The grid's flat scroll bar in a real window, used with the real pointer: its arrow steps a row, its
// thumb dragged down the track scrolls the rows after it.
#include "framework/controls/Forms.h"
#include "framework/core/SysUtils.h"
#include "framework/testing/RealInput.h"
#include "framework/testing/TestKit.h"
#include "grid/core/Rudiviz.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {
// The server delivers pointer and window events asynchronously, so the tests poll for an outcome
// up to this limit instead of checking once straight after the input.
constexpr Cardinal ScrollPatience = 20000;
// The result is in the rectangle's own coordinates, here the grid's client area, so callers pass
// it through ScreenPointOf before moving the pointer there.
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
    // Layout 1 is the vertical bar and layout 0 the horizontal one. This proves that the width of
    // 24 set above reached the layout before its parts are used as pointer targets.
    ASSERT_EQ(grid->GetBarLayout(1).Bar.Width(), 24);
    TRealInput input;

    input.Click(ScreenPointOf(grid, Centre(grid->GetBarLayout(1).PartRect(spLineDown))));
    // With one fixed row the grid starts at row 1, so one arrow step makes row 2 the top row.
    ASSERT_TRUE(WaitUntil([&] { return grid->GetTopRow() == 2; }, ScrollPatience)) << grid->GetTopRow();

    // The thumb taken from its place and let go half-way down the track.
    const TScrollBarLayout bar = grid->GetBarLayout(1);
    const TPoint thumb = Centre(bar.PartRect(spThumb));
    input.Drag(ScreenPointOf(grid, thumb), ScreenPointOf(grid, {thumb.X, (bar.Bar.Top + bar.Bar.Bottom) / 2}));
    // Half-way through 200 rows is near row 100. The bounds 60 and 140 leave room for the thumb's
    // own length and for rounding pixels to rows.
    ASSERT_TRUE(WaitUntil([&] { return grid->GetTopRow() > 60; }, ScrollPatience)) << grid->GetTopRow();
    EXPECT_LT(grid->GetTopRow(), 140);
    // The bar counts scrollable rows from zero while the grid counts fixed rows too: top row 100
    // under one fixed row is position 99.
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
    // With this set the rows are expected to scroll while the thumb is still held, which is why
    // the main checks come before the release.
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
    // The pointer travels in eight moves, as a hand would, rather than in one jump. Multiplying
    // before dividing keeps the last point exact: over 100 pixels step 1 adds 12 and step 8 adds
    // the full 100.
    for (int step = 1; step <= 8; ++step)
        input.MoveTo(ScreenPointOf(grid, {thumb.X, thumb.Y + (middle.Y - thumb.Y) * step / 8}));
    input.Sync();
    // The button is still down here, so a grid that scrolled only on release would fail this wait.
    ASSERT_TRUE(WaitUntil([&] { return grid->GetTopRow() > 60; }, ScrollPatience)) << grid->GetTopRow();
    // The remaining moves must be handled before the top row, the position and the hint are
    // compared, or they could be read from different moments of the drag.
    ASSERT_TRUE(input.WaitUntilHandled());
    EXPECT_LT(grid->GetTopRow(), 140);
    EXPECT_EQ(grid->GetBarLayout(1).Position, grid->GetTopRow() - grid->GetFixedRows())
        << "the first row shown is the one under the thumb";
    EXPECT_EQ(grid->GetScrollHintText(), "Row : " + IntToStr(grid->GetTopRow()));
    input.Release();
    ASSERT_TRUE(input.WaitUntilHandled());
    // Letting go must not leave the bar and the rows out of step.
    EXPECT_EQ(grid->GetBarLayout(1).Position, grid->GetTopRow() - grid->GetFixedRows());
}

TEST(GridScrollBarOnScreen, ResizingTheWindowStretchesTheColumnAndAnOpenEditorFollowsIt)
{
    if (!RealScreenPresent())
        GTEST_SKIP() << "no virtual X screen";
    auto form = std::make_unique<TForm>(nullptr);
    const AnsiString title = "Grid sized with its window";
    // The caption is also the key by which WindowTitled finds the window that is resized below.
    form->SetCaption(title);
    form->SetBounds(40, 40, 420, 320);
    auto* grid = new TVedIvuzedOvuv(form.get());
    grid->SetParent(form.get());
    grid->SetBounds(10, 10, 380, 260);
    grid->SetSizeWithForm(true);
    grid->SetColCount(4);
    grid->SetRowCount(6);
    grid->SetOptions(grid->GetOptions() + goEditing);
    // Here -1 stands for the last column, so column 3 of the four is the one expected to stretch.
    grid->GetColumnSize()->StretchColumn = -1;
    grid->GetColumnSize()->SetStretch(true);
    grid->SetCells(3, 2, "5");
    // Only cell (3, 2) gets the spin editor; the handler leaves the editor type alone for other
    // cells.
    grid->OnGetEditorType = [](TObject*, int col, int row, TEditorType& e) {
        if (col == 3 && row == 2)
            e = edSpinEdit;
    };
    form->Show();
    ASSERT_TRUE(WaitUntilExposed(form.get(), ScrollPatience));
    TRealInput input;
    unsigned long window = 0;
    ASSERT_TRUE(WaitUntil([&] { return (window = input.WindowTitled(title)) != 0; }, ScrollPatience));
    // The last column must take what the other three leave of the client width, less one pixel:
    // with a client width of 376 and three columns of 64 it would be 376 - 192 - 1 = 183.
    auto stretched = [&] {
        return grid->GetColWidths(3) ==
               grid->GetClientWidth() - grid->GetColWidths(0) - grid->GetColWidths(1) - grid->GetColWidths(2) - 1;
    };
    ASSERT_TRUE(stretched());

    const TRect cell = grid->CellRect(3, 2);
    input.Click(ScreenPointOf(grid, {cell.Left + 10, (cell.Top + cell.Bottom) / 2}));
    // The key press that follows goes to whatever has the focus, so the click must have both
    // selected the cell and focused the grid first.
    ASSERT_TRUE(WaitUntil([&] { return grid->GetCol() == 3 && grid->GetRow() == 2 && grid->Focused(); }, ScrollPatience));
    input.Key(VK_F2);
    ASSERT_TRUE(WaitUntil([&] { auto* c = grid->GetActiveEditControl(); return c && c->Focused(); }, ScrollPatience));
    // The control is fetched once and kept, so the later checks show that this same editor moved
    // with its cell.
    TWinControl* spin = grid->GetActiveEditControl();
    // The cell's rectangle is read anew at each call because the column's width changes with the
    // window. The editor is one pixel narrower than the cell.
    auto editorOnItsCell = [&] {
        const TRect r = grid->CellRect(3, 2);
        return spin->GetVisible() && spin->GetLeft() == r.Left && spin->GetWidth() == r.Width() - 1;
    };
    ASSERT_TRUE(editorOnItsCell());

    // The window's border dragged out, then back in: the grid follows the window, its last column fills
    // the grid, no horizontal bar shows, and the editor keeps covering its cell.
    for (const TPoint size : {TPoint{560, 360}, TPoint{420, 320}}) {
        SCOPED_TRACE(size.X);
        input.ResizeWindow(window, size.X, size.Y);
        // The form starts at 420 by 320 around a grid of 380 by 260, and those margins of 40 and
        // 60 must hold: 560 by 360 gives a grid of 520 by 300, and the way back gives 380 by 260
        // again.
        ASSERT_TRUE(WaitUntil([&] { return grid->GetWidth() == size.X - 40 && grid->GetHeight() == size.Y - 60; },
                              ScrollPatience))
            << grid->GetWidth() << " x " << grid->GetHeight();
        ASSERT_TRUE(input.WaitUntilHandled());
        EXPECT_TRUE(stretched()) << grid->GetColWidths(3);
        // A hidden bar has a layout of zero width. One pixel too many in the stretched column
        // could be enough to bring the bar up.
        EXPECT_EQ(grid->GetBarLayout(0).Bar.Width(), 0) << "a horizontal bar shows";
        EXPECT_TRUE(editorOnItsCell()) << spin->GetLeft() << "+" << spin->GetWidth() << " on "
                                       << grid->CellRect(3, 2).Left << "+" << grid->CellRect(3, 2).Width();
    }
    // Page Up steps the spin editor from 5 to 6 and Return commits it, which shows that the editor
    // still takes keys and writes to its cell after both resizes.
    input.Key(VK_PRIOR);
    input.Key(VK_RETURN);
    EXPECT_TRUE(WaitUntil([&] { return grid->GetCells(3, 2) == "6"; }, ScrollPatience)) << grid->GetCells(3, 2);
}

TEST(GridScrollBarOnScreen, AProportionalThumbIsAsWideAsTheShareInViewAndDraggedTakesTheColumnsWithIt)
{
    if (!RealScreenPresent())
        GTEST_SKIP() << "no virtual X screen";
    auto form = std::make_unique<TForm>(nullptr);
    form->SetBounds(40, 40, 420, 320);
    auto* grid = new TVedIvuzedOvuv(form.get());
    grid->SetParent(form.get());
    grid->SetBounds(10, 10, 380, 260);
    grid->SetColCount(41);
    grid->SetRowCount(5);
    grid->SetScrollProportional(true);
    form->Show();
    ASSERT_TRUE(WaitUntilExposed(form.get(), ScrollPatience));
    TRealInput input;

    // About a sixth of the columns' pixels show: the thumb covers about a sixth of the track.
    TScrollBarLayout bar = grid->GetBarLayout(0);
    ASSERT_GT(bar.Range, 0);
    // The track is the thumb plus the page areas on either side of it; the arrow buttons are left
    // out.
    const double share = static_cast<double>(bar.PartRect(spThumb).Width()) /
                         (bar.PartRect(spThumb).Width() + bar.PartRect(spPageUp).Width() + bar.PartRect(spPageDown).Width());
    // One of the 41 columns is fixed, so 380 - 65 = 315 pixels show out of 40 * 65 + 1 = 2601, a
    // share of about 0.12, with 0.03 allowed for rounding.
    EXPECT_NEAR(share, (grid->GetWidth() - 65.0) / (40 * 65.0 + 1), 0.03);

    // Taken half-way along the track and held: the columns follow it, and stay when it is let go.
    const TPoint thumb = Centre(bar.PartRect(spThumb));
    const TPoint middle{(bar.Bar.Left + bar.Bar.Right) / 2, thumb.Y};
    input.MoveTo(ScreenPointOf(grid, thumb));
    input.Press();
    for (int step = 1; step <= 8; ++step)
        input.MoveTo(ScreenPointOf(grid, {thumb.X + (middle.X - thumb.X) * step / 8, thumb.Y}));
    input.Sync();
    ASSERT_TRUE(WaitUntil([&] { return grid->GetLeftCol() > 12; }, ScrollPatience)) << grid->GetLeftCol();
    ASSERT_TRUE(input.WaitUntilHandled());
    // Remembered while the button is down, so that the check after the release catches any jump on
    // letting go.
    const int held = grid->GetLeftCol();
    EXPECT_LT(held, 28);
    input.Release();
    ASSERT_TRUE(input.WaitUntilHandled());
    EXPECT_EQ(grid->GetLeftCol(), held);
    // The thumb has moved since the first layout was taken, and the next drag must start from
    // where it is now.
    bar = grid->GetBarLayout(0);
    EXPECT_NEAR(Centre(bar.PartRect(spThumb)).X, middle.X, bar.PartRect(spThumb).Width() / 2 + 4)
        << "the thumb stays where it was let go";

    // Dragged past the end of the track: the last columns show.
    input.Drag(ScreenPointOf(grid, Centre(bar.PartRect(spThumb))), ScreenPointOf(grid, {bar.Bar.Right + 60, thumb.Y}));
    // The pointer goes 60 pixels beyond the bar, yet scrolling must stop at the end: with 5
    // columns in view the left column is 36, as 36 + 5 = 41.
    ASSERT_TRUE(WaitUntil([&] { return grid->GetLeftCol() + grid->GetVisibleColCount() == grid->GetColCount(); },
                          ScrollPatience))
        << grid->GetLeftCol();
}

TEST(GridScrollBarOnScreen, AProportionalBarShowsNoThumbOnceEveryRowFitsAndOneAgainWhenTheyDoNot)
{
    if (!RealScreenPresent())
        GTEST_SKIP() << "no virtual X screen";
    // Fit makes the rows fit into the view and Overflow undoes it, so one sequence of checks
    // serves both ways of running out of rows to scroll.
    struct TCase {
        const char* Name;
        std::function<void(TVedIvuzedOvuv*)> Fit, Overflow;
    };
    const TCase cases[] = {
        {"fewer rows", [](TVedIvuzedOvuv* g) { g->SetRowCount(5); }, [](TVedIvuzedOvuv* g) { g->SetRowCount(60); }},
        {"rows hidden", [](TVedIvuzedOvuv* g) { g->HideRows(5, 55); }, [](TVedIvuzedOvuv* g) { g->UnHideRows(5, 55); }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Each case gets its own form and grid, so rows hidden or removed in one cannot affect the
        // other.
        auto form = std::make_unique<TForm>(nullptr);
        form->SetBounds(40, 40, 420, 320);
        auto* grid = new TVedIvuzedOvuv(form.get());
        grid->SetParent(form.get());
        grid->SetBounds(10, 10, 380, 260);
        grid->SetColCount(3);
        grid->SetRowCount(60);
        grid->SetScrollProportional(true);
        form->Show();
        ASSERT_TRUE(WaitUntilExposed(form.get(), ScrollPatience));
        // This rectangle serves twice: as the strip of screen that is sampled, and as the place
        // and size the thumb must return to.
        const TRect thumb = grid->GetBarLayout(1).PartRect(spThumb);
        ASSERT_GT(thumb.Height(), 0);
        // What the screen shows along the middle of the vertical bar's track.
        auto track = [&] {
            const std::unique_ptr<TBitmap> screen = GrabFromScreen(form.get(), ScrollPatience);
            const TPoint origin = form->ScreenToClient(grid->ClientToScreen(TPoint{0, 0}));
            std::vector<TColor> column;
            for (int y = thumb.Top; y < thumb.Bottom; ++y)
                column.push_back(PixelOf(screen.get(), origin.X + (thumb.Left + thumb.Right) / 2, origin.Y + y));
            return column;
        };
        const std::vector<TColor> withThumb = track();

        c.Fit(grid);
        ASSERT_TRUE(WaitUntil([&] { return grid->GetBarLayout(1).PartRect(spThumb).Height() <= 0; }, ScrollPatience))
            << "a thumb " << grid->GetBarLayout(1).PartRect(spThumb).Height() << " high with nothing to scroll";
        // The layout can be right before the window has repainted, so the pixels are checked apart
        // from it.
        ASSERT_TRUE(WaitUntil([&] { return track() != withThumb; }, ScrollPatience)) << "the thumb still shows";

        c.Overflow(grid);
        // The full 60 rows are back, so the thumb must have exactly its first rectangle again, not
        // merely some height.
        ASSERT_TRUE(WaitUntil([&] { return grid->GetBarLayout(1).PartRect(spThumb) == thumb; }, ScrollPatience))
            << grid->GetBarLayout(1).PartRect(spThumb).Height();
        EXPECT_TRUE(WaitUntil([&] { return track() == withThumb; }, ScrollPatience)) << "the thumb is not drawn again";
    }
}
