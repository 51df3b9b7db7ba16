// The grid's balloon on a real (virtual) X screen: the pointer resting on a cell brings up a balloon with
// the text the grid gives for that cell, moving to another cell brings that cell's, and a click takes it
// down. Every wait runs this program's event loop.
#include "framework/controls/Forms.h"
#include "framework/testing/RealInput.h"
#include "grid/core/Rudiviz.h"
#include "grid/exchange/GridHints.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// The three tests raise a grid's balloon or hint with the real pointer and compare the text on
// screen with what the cell, its comment or an event handler supplies. Each one fills a grid on a
// form, sets the balloon or hint options, shows the form and waits for its exposure before moving
// the pointer to cell centres. The popups appear and vanish while the event loop runs, so the
// tests poll for them with WaitUntil, and HintPatience limits each wait.
constexpr Cardinal HintPatience = 30000;

}  // namespace

TEST(GridBalloonOnScreen, TheBalloonShowsTheTextOfTheCellThePointerRestsOn)
{
    if (!RealScreenPresent())
        GTEST_SKIP() << "no virtual X screen";
    auto form = std::make_unique<TForm>(nullptr);
    form->SetBounds(40, 40, 400, 300);
    auto* grid = new TVedIvuzedOvuv(form.get());
    grid->SetParent(form.get());
    grid->SetBounds(0, 0, 380, 260);
    grid->SetCells(2, 2, "Oak <b>board</b>");
    grid->SetCells(1, 1, "Ash");
    std::vector<TPoint> asked;
    // The handler notes each cell it is asked about and sets only the title. It leaves the
    // remaining by-reference arguments alone, so the text expected below has to come from the cell
    // itself.
    grid->OnCellBalloon = [&](TObject*, int col, int row, AnsiString& title, AnsiString&, int&) {
        asked.emplace_back(col, row);
        title = "Kiln";
    };
    grid->GetBalloon()->SetInitialDelay(200);
    grid->GetBalloon()->SetEnable(true);
    form->Show();
    ASSERT_TRUE(WaitUntilExposed(form.get(), HintPatience));
    TGridBalloonWindow* balloon = grid->GetBalloonWindow();
    ASSERT_NE(balloon, nullptr);
    // CellRect answers in the grid's own coordinates while the pointer moves in screen
    // coordinates, so the midpoint is converted. A cell reaching from 10 to 50 across gives x = 30
    // before the conversion.
    auto centre = [&](int col, int row) {
        const TRect r = grid->CellRect(col, row);
        return ScreenPointOf(grid, {(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2});
    };

    // The balloon hangs below and right of the pointer; the second cell lies up and left, clear of it.
    TRealInput input;
    input.MoveTo(centre(2, 2));
    ASSERT_TRUE(WaitUntil([&] { return balloon->Shown(); }, HintPatience));
    // The cell holds "Oak <b>board</b>", so this also checks that the tags are gone from the
    // balloon's text.
    EXPECT_EQ(balloon->GetText(), "Oak board");
    EXPECT_EQ(balloon->Title, "Kiln");
    EXPECT_EQ(asked.back(), TPoint(2, 2));

    input.MoveTo(centre(1, 1));
    // Shown() alone could be satisfied by the balloon still up for cell 2,2. Requiring the last
    // cell asked about to be 1,1 holds the test until the grid has turned to the new cell.
    ASSERT_TRUE(WaitUntil([&] { return balloon->Shown() && asked.back() == TPoint(1, 1); }, HintPatience));
    EXPECT_EQ(balloon->GetText(), "Ash");

    input.Click(centre(1, 1));
    ASSERT_TRUE(WaitUntil([&] { return !balloon->Shown(); }, HintPatience));
}

TEST(GridHintOnScreen, ThePointerRestingOnACellShowsThatCellsHint)
{
    if (!RealScreenPresent())
        GTEST_SKIP() << "no virtual X screen";
    auto form = std::make_unique<TForm>(nullptr);
    form->SetBounds(40, 40, 400, 300);
    auto* grid = new TVedIvuzedOvuv(form.get());
    grid->SetParent(form.get());
    grid->SetBounds(0, 0, 380, 260);
    grid->SetShowHint(true);
    grid->SetHintShowCells(true);
    grid->SetCells(2, 2, "Oak <b>board</b>");
    grid->SetCells(1, 1, "Ash");
    // This event passes the row before the column, the reverse of OnCellBalloon above. Swapping
    // the two names would answer for column 3, row 1 instead of column 1, row 3. For other cells
    // the hint is left as it arrives, so their own text is what shows.
    grid->OnGridHint = [](TObject*, int row, int col, AnsiString& hint) {
        if (col == 1 && row == 3)
            hint = "Kiln 3";
    };
    form->Show();
    ASSERT_TRUE(WaitUntilExposed(form.get(), HintPatience));
    auto centre = [&](int col, int row) {
        const TRect r = grid->CellRect(col, row);
        return ScreenPointOf(grid, {(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2});
    };
    // Gives an empty string while no hint is up. The lambda is polled before the hint window
    // exists, so the check also keeps a null window from being dereferenced.
    auto shownText = [] {
        return Application->IsHintActive() && Application->GetHintWindow()
                   ? Application->GetHintWindow()->GetCaption()
                   : AnsiString();
    };

    // The pointer comes to rest on one cell after another.
    TRealInput input;
    // Neighbouring cases expect different texts, so a hint left from the previous cell cannot
    // satisfy the next wait. Cell 1,3 is given no text, which leaves the handler as the source of
    // "Kiln 3".
    struct Case {
        TGridCoord cell;
        AnsiString hint;
    } cases[] = {{{2, 2}, "Oak board"}, {{1, 1}, "Ash"}, {{1, 3}, "Kiln 3"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hint);
        input.MoveTo(centre(c.cell.X, c.cell.Y));
        ASSERT_TRUE(WaitUntil([&] { return shownText() == c.hint; }, HintPatience))
            << "the hint shows \"" << shownText() << "\"";
    }
}

TEST(GridHintOnScreen, CommentsLongTextsAndMarkupShowWhereAndHowTheGridSays)
{
    if (!RealScreenPresent())
        GTEST_SKIP() << "no virtual X screen";
    auto form = std::make_unique<TForm>(nullptr);
    form->SetBounds(40, 40, 400, 300);
    auto* grid = new TVedIvuzedOvuv(form.get());
    grid->SetParent(form.get());
    grid->SetBounds(0, 0, 380, 260);
    grid->SetShowHint(true);
    grid->SetHintShowLargeText(true);
    // At this width the long text of cell 1,1 does not fit its column while "Ash" below it does.
    // The test relies on both: the first must raise a hint, and the second must raise none.
    grid->SetColWidths(1, 40);
    grid->SetCells(1, 1, "Steamed <b>beech</b> boards, second charge");
    grid->SetCells(1, 2, "Ash");
    grid->SetCells(2, 2, "Oak");
    // Cell 2,2 has both a text and a comment, and the wait below expects the comment to be the one
    // shown.
    grid->AddComment(2, 2, "Moisture checked");
    form->Show();
    ASSERT_TRUE(WaitUntilExposed(form.get(), HintPatience));
    auto centre = [&](int col, int row) {
        const TRect r = grid->CellRect(col, row);
        return ScreenPointOf(grid, {(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2});
    };
    auto shownText = [] {
        return Application->IsHintActive() && Application->GetHintWindow()
                   ? Application->GetHintWindow()->GetCaption()
                   : AnsiString();
    };
    TRealInput input;

    // A text wider than its column shows whole, without its markup, at the cell's top.
    input.MoveTo(centre(1, 1));
    ASSERT_TRUE(WaitUntil([&] { return shownText() == "Steamed beech boards, second charge"; }, HintPatience))
        << "the hint shows \"" << shownText() << "\"";
    // Only the vertical place is compared, so the x of 0 passed to ScreenPointOf has no effect on
    // the result.
    EXPECT_NEAR(Application->GetHintWindow()->GetTop(), ScreenPointOf(grid, {0, grid->CellRect(1, 1).Top}).Y, 4);

    // A comment shows at the cell's top right corner.
    input.MoveTo(centre(2, 2));
    ASSERT_TRUE(WaitUntil([&] { return shownText() == "Moisture checked"; }, HintPatience))
        << "the hint shows \"" << shownText() << "\"";
    const TRect commented = grid->CellRect(2, 2);
    const TPoint corner = ScreenPointOf(grid, {commented.Right, commented.Top});
    EXPECT_NEAR(Application->GetHintWindow()->GetLeft(), corner.X, 4);
    EXPECT_NEAR(Application->GetHintWindow()->GetTop(), corner.Y, 4);

    // With markup hints the long text keeps its markup and the markup window sizes itself to what it draws.
    grid->SetHTMLHint(true);
    grid->SetUseHTMLHints(true);
    // Cell 1,2 has neither a long text nor a comment, so resting there takes the hint down.
    // Waiting for that makes the window examined next belong to a hint raised after the markup
    // settings were switched on.
    input.MoveTo(centre(1, 2));
    ASSERT_TRUE(WaitUntil([&] { return !Application->IsHintActive(); }, HintPatience));
    input.MoveTo(centre(1, 1));
    ASSERT_TRUE(
        WaitUntil([&] { return shownText() == "Steamed <b>beech</b> boards, second charge"; }, HintPatience))
        << "the hint shows \"" << shownText() << "\"";
    // The cast shows which class of window the application is using for hints. The assertion after
    // it must stay ahead of the uses of window below, since a failed cast gives null.
    auto* window = dynamic_cast<THTMLHintWindow*>(Application->GetHintWindow());
    ASSERT_NE(window, nullptr) << "the hint is not in a markup hint window";
    // The bitmap serves only to supply a canvas for measuring text, so one pixel is enough. It
    // takes the hint window's own font, as widths measured in another font could not be compared.
    TBitmap measure;
    measure.SetSize(1, 1);
    measure.GetCanvas()->GetFont()->Assign(window->GetFont());
    const int plainWidth = measure.GetCanvas()->TextWidth("Steamed beech boards, second charge");
    // The window may be 4 to 28 pixels wider than the plain text: for a text of 200, from 204 to
    // 228. A width that also counted the tags as characters would be expected to fall outside
    // that.
    EXPECT_NEAR(window->GetWidth(), plainWidth + 16, 12);
    grid->SetUseHTMLHints(false);
}
