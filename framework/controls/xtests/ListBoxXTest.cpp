// A list box in a real window, used with the real pointer, wheel and keyboard: what the list answers
// about its rows (the item under a point, an item's rectangle, the first row in view) and the row it
// has chosen are what the screen shows, at many rows, fonts, item heights and sizes.
#include "framework/controls/Forms.h"
#include "framework/controls/StdCtrls.h"
#include "framework/core/SysUtils.h"
#include "framework/testing/RealInput.h"
#include "framework/testing/TestKit.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>

namespace {

// The run of rows the screen shows highlighted in one pixel column of the list, in client coordinates
// ({-1, -1} when none is): pixels that differ from the list's background, which is taken far from the row
// the click chose.
struct TBand {
    int Top = -1, Bottom = -1;
};

TBand HighlightedBand(TListBox* list, int column, int clickY)
{
    const TPoint origin = ScreenPointOf(list, {0, 0});
    const int height = list->GetClientHeight();
    std::unique_ptr<TBitmap> shot = GrabScreenArea(Bounds(origin.X, origin.Y, list->GetClientWidth(), height));
    const TColor background = PixelOf(shot.get(), column, clickY < height / 2 ? height - 2 : 1);
    TBand band;
    for (int y = 0; y < height; ++y) {
        if (PixelOf(shot.get(), column, y) == background)
            continue;
        if (band.Top < 0)
            band.Top = y;
        band.Bottom = y + 1;
    }
    return band;
}

}  // namespace

TEST(ListBoxOnScreen, TheRowAClickOrAKeyChoosesIsTheRowTheListShowsChosenWhereTheListSaysItIs)
{
    if (!RealScreenPresent())
        GTEST_SKIP() << "no virtual X screen";
    struct TCase {
        const char* what;
        int fontSize;        // 0: the form's font
        int itemHeight;      // 0: from the font
        int listHeight;
        int wheelNotches;    // turned toward the user before the clicks (rows scroll up)
    } cases[] = {
        {"default font and rows", 0, 0, 160, 0},
        {"default rows, scrolled by the wheel", 0, 0, 160, -3},
        {"large font, rows from it", 16, 0, 220, 0},
        {"small font, tall rows", 7, 22, 200, 0},
        {"rows taller than the font, scrolled to the end", 0, 19, 130, -20},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        auto form = std::make_unique<TForm>(nullptr);
        form->SetBounds(40, 40, 320, 300);
        auto* list = new TListBox(form.get());
        list->SetParent(form.get());
        list->SetBounds(20, 20, 200, c.listHeight);
        if (c.fontSize > 0)
            list->GetFont()->SetSize(c.fontSize);
        if (c.itemHeight > 0)
            list->SetItemHeight(c.itemHeight);
        for (int i = 0; i < 40; ++i)
            list->Items()->Add("Komora " + IntToStr(i));
        form->Show();
        ASSERT_TRUE(WaitUntilExposed(form.get()));
        TRealInput input;
        if (c.wheelNotches != 0) {
            input.Wheel(ScreenPointOf(list, {list->GetClientWidth() / 2, 10}), c.wheelNotches);
            ASSERT_TRUE(input.WaitUntilHandled());
            ASSERT_GT(list->GetTopIndex(), 0) << "the wheel did not scroll the rows";
        }
        const int top = list->GetTopIndex();
        // The first row the list says is in view is the one drawn at its top. The screen is read in a
        // column right of every text.
        const TRect first = list->ItemRect(top);
        const int column = first.Right - 6;
        EXPECT_EQ(first.Top, 0);
        EXPECT_EQ(list->ItemAtPos({column, 1}, true), top);
        // Clicks on rows near the top and deep down, each a few pixels inside the row the screen shows:
        // the list chooses the item it says lies there, shows that row chosen, and its rectangle is the
        // row the screen shows. Each click of the loop lands well away sideways from the one before, so
        // that none is taken for a double click; the pair before it is one.
        const int rows = list->GetClientHeight() / first.Height();
        ASSERT_GE(rows, 4);
        bool right = false;
        auto check = [&](int row, int y) {
            ASSERT_TRUE(input.WaitUntilHandled());
            EXPECT_EQ(list->GetTopIndex(), top) << "a click in view scrolled the rows";
            EXPECT_EQ(list->GetItemIndex(), top + row);
            EXPECT_EQ(list->ItemAtPos({column, y}, true), list->GetItemIndex());
            const TBand band = HighlightedBand(list, column, y);
            EXPECT_TRUE(y >= band.Top && y < band.Bottom) << "the row shown chosen spans " << band.Top << ".."
                                                            << band.Bottom << ", the click was at " << y;
            const TRect said = list->ItemRect(list->GetItemIndex());
            EXPECT_EQ(said.Top, band.Top);
            EXPECT_EQ(said.Bottom, band.Bottom);
        };
        // A quick pair of clicks across the border of two rows: the second press chooses the lower row.
        {
            SCOPED_TRACE("double click across rows 2 and 3");
            const int y = 3 * first.Height() + 2;
            input.Click(ScreenPointOf(list, {column - 10, y - 4}));
            input.Click(ScreenPointOf(list, {column - 10, y}));
            check(3, y);
        }
        for (int row : {0, 1, 2, 4, rows - 1}) {
            for (int inside : {2, first.Height() - 3}) {
                SCOPED_TRACE(testing::Message() << "row " << row << ", " << inside << " px into it");
                const int y = row * first.Height() + inside;
                right = !right;
                input.Click(ScreenPointOf(list, {column - (right ? 10 : 50), y}));
                check(row, y);
            }
        }
        // Down from the last row in view scrolls by one row; the chosen row is shown where the list says.
        input.Key(VK_DOWN);
        ASSERT_TRUE(input.WaitUntilHandled());
        const int chosen = list->GetItemIndex();
        const TRect said = list->ItemRect(chosen);
        const TBand band = HighlightedBand(list, column, said.Top);
        if (top + rows < list->GetCount()) {
            EXPECT_EQ(chosen, top + rows);
            EXPECT_EQ(list->GetTopIndex(), top + 1);
        }
        EXPECT_EQ(said.Top, band.Top);
        EXPECT_EQ(said.Bottom, band.Bottom);
        EXPECT_EQ(list->ItemAtPos({column, (said.Top + said.Bottom) / 2}, true), chosen);
        // Keys the list has no use for change nothing, on the screen either: the view never selects
        // by itself.
        for (const auto& [key, shift] : {std::pair<Word, TShiftState>{VK_SPACE, {}}, {VK_LEFT, {}}, {VK_RIGHT, {}},
                                         {Word('A'), TShiftState{ssCtrl}}}) {
            SCOPED_TRACE(testing::Message() << "key " << key);
            input.Key(key, shift);
            ASSERT_TRUE(input.WaitUntilHandled());
            EXPECT_EQ(list->GetItemIndex(), chosen);
            const TBand after = HighlightedBand(list, column, said.Top);
            EXPECT_EQ(after.Top, said.Top);
            EXPECT_EQ(after.Bottom, said.Bottom);
        }
    }
}
