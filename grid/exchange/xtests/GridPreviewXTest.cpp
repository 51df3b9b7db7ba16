// The grid's print preview window in a real window: paged through and zoomed with clicks on its buttons
// and with the keys, and closed with Esc. Every wait runs this program's event loop.
#include "framework/controls/Forms.h"
#include "framework/testing/RealInput.h"
#include "framework/testing/TestKit.h"
#include "grid/core/Rudiviz.h"
#include "grid/exchange/GridPreview.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

constexpr Cardinal PreviewPatience = 30000;

TPoint PreviewCentre(TControl* control)
{
    return ScreenPointOf(control, {control->GetWidth() / 2, control->GetHeight() / 2});
}

}  // namespace

TEST(GridPreviewOnScreen, ButtonsAndKeysPageAndZoomAndEscCloses)
{
    if (!RealScreenPresent())
        GTEST_SKIP() << "no virtual X screen";
    auto owner = std::make_unique<TForm>(nullptr);
    auto* grid = new TVedIvuzedOvuv(owner.get());
    grid->SetParent(owner.get());
    grid->SetColCount(3);
    grid->SetRowCount(240);
    for (int row = 1; row < 240; ++row) {
        grid->SetCells(1, row, "Board " + IntToStr(row));
        grid->SetCells(2, row, IntToStr(row * 7));
    }
    auto preview = std::make_unique<TGridPreviewForm>(nullptr, grid);
    const int pages = preview->GetPageCount();
    ASSERT_GE(pages, 3);
    preview->Show();
    ASSERT_TRUE(WaitUntilExposed(preview.get(), PreviewPatience));
    TRealInput input;
    auto click = [&](TControl* button) {
        input.Click(PreviewCentre(button));
        return input.WaitUntilHandled(PreviewPatience);
    };
    auto key = [&](Word k) {
        input.Key(k);
        return input.WaitUntilHandled(PreviewPatience);
    };
    const AnsiString of = " of " + IntToStr(pages);

    // The buttons page forward and back, each showing its page's number.
    ASSERT_TRUE(click(preview->GetNextButton()));
    EXPECT_EQ(preview->GetPage(), 2);
    EXPECT_EQ(preview->GetPageLabel()->GetCaption(), "Page 2" + of);
    ASSERT_TRUE(click(preview->GetLastButton()));
    EXPECT_EQ(preview->GetPage(), pages);
    EXPECT_FALSE(preview->GetNextButton()->GetEnabled());
    ASSERT_TRUE(click(preview->GetPriorButton()));
    EXPECT_EQ(preview->GetPage(), pages - 1);
    ASSERT_TRUE(click(preview->GetFirstButton()));
    EXPECT_EQ(preview->GetPage(), 1);
    EXPECT_FALSE(preview->GetPriorButton()->GetEnabled());

    // The zoom buttons grow and shrink the page by a quarter.
    const int width = preview->GetPageImage()->GetWidth();
    ASSERT_TRUE(click(preview->GetZoomInButton()));
    EXPECT_EQ(preview->GetZoom(), 125);
    EXPECT_EQ(preview->GetPageImage()->GetWidth(), width * 125 / 100);
    ASSERT_TRUE(click(preview->GetZoomOutButton()));
    ASSERT_TRUE(click(preview->GetZoomOutButton()));
    EXPECT_EQ(preview->GetZoom(), 75);

    // The keys do the same, whichever button holds the keyboard.
    ASSERT_TRUE(key(VK_NEXT));
    EXPECT_EQ(preview->GetPage(), 2);
    ASSERT_TRUE(key(VK_END));
    EXPECT_EQ(preview->GetPage(), pages);
    ASSERT_TRUE(key(VK_PRIOR));
    EXPECT_EQ(preview->GetPage(), pages - 1);
    ASSERT_TRUE(key(VK_HOME));
    EXPECT_EQ(preview->GetPage(), 1);
    EXPECT_EQ(preview->GetPageLabel()->GetCaption(), "Page 1" + of);
    ASSERT_TRUE(key(VK_ADD));
    EXPECT_EQ(preview->GetZoom(), 100);
    ASSERT_TRUE(key(VK_SUBTRACT));
    EXPECT_EQ(preview->GetZoom(), 75);

    // Esc closes the window.
    ASSERT_TRUE(key(VK_ESCAPE));
    EXPECT_TRUE(WaitUntil([&] { return !preview->GetVisible(); }, PreviewPatience));
}
