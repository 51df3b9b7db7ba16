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

namespace {

// A preview of a grid whose rows all read alike, so that its pages look the same but for the page number.
struct AlikePages {
    std::unique_ptr<TForm> Owner = std::make_unique<TForm>(nullptr);
    TVedIvuzedOvuv* Grid = new TVedIvuzedOvuv(Owner.get());
    std::unique_ptr<TGridPreviewForm> Preview;
    TRealInput Input;

    AlikePages()
    {
        Grid->SetParent(Owner.get());
        Grid->SetColCount(3);
        Grid->SetRowCount(200);
        for (int row = 1; row < 200; ++row) {
            Grid->SetCells(1, row, "Board");
            Grid->SetCells(2, row, "7");
        }
        Preview = std::make_unique<TGridPreviewForm>(nullptr, Grid);
        Preview->Show();
    }
    TScrollingWinControl* Box() const { return dynamic_cast<TScrollingWinControl*>(Preview->GetPageImage()->GetParent()); }
    bool Key(Word key, int times = 1)
    {
        for (int i = 0; i < times; ++i) {
            Input.Key(key);
            if (!Input.WaitUntilHandled(PreviewPatience))
                return false;
        }
        return true;
    }
    bool ClickBar(TScrollBarKind kind, TScrollBarPart part)
    {
        const TRect r = Box()->ScrollPartRect(kind, part);
        if (r.Right <= r.Left || r.Bottom <= r.Top)
            return false;
        Input.Click(ScreenPointOf(Box(), {(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2}));
        return Input.WaitUntilHandled(PreviewPatience);
    }
    // What the screen shows of the scroll box's client area.
    std::unique_ptr<TBitmap> Shown() const
    {
        const TPoint at = ScreenPointOf(Box(), {0, 0});
        return GrabScreenArea(TRect(at.X, at.Y, at.X + Box()->GetClientWidth(), at.Y + Box()->GetClientHeight()));
    }
};

// Where two pictures of one size differ (-1, -1 when they do not).
TPoint FirstDifference(TBitmap* a, TBitmap* b)
{
    for (int y = 0; y < a->GetHeight(); ++y)
        for (int x = 0; x < a->GetWidth(); ++x)
            if (PixelOf(a, x, y) != PixelOf(b, x, y))
                return {x, y};
    return {-1, -1};
}

} // namespace

// At a zoom that needs the scroll bars, paging keeps the part of the page in view that the bars show, and
// zooming back out and scrolling to the top shows the page as the window opened with it: the page is not
// placed in the scrolled view as if that view were the start of the page.
TEST(GridPreviewOnScreen, PagingAndZoomAfterScrollingKeepThePagePlace)
{
    if (!RealScreenPresent())
        GTEST_SKIP() << "no virtual X screen";
    AlikePages view;
    ASSERT_TRUE(WaitUntilExposed(view.Preview.get(), PreviewPatience));
    const std::unique_ptr<TBitmap> opened = view.Shown();
    ASSERT_TRUE(view.Key(VK_ADD, 12));
    ASSERT_EQ(view.Preview->GetZoom(), 400);
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(view.ClickBar(sbVertical, spPageDown));
        ASSERT_TRUE(view.ClickBar(sbHorizontal, spPageDown));
    }
    const std::unique_ptr<TBitmap> scrolled = view.Shown();

    ASSERT_TRUE(view.Key(VK_NEXT));
    ASSERT_EQ(view.Preview->GetPage(), 2);
    const std::unique_ptr<TBitmap> nextPage = view.Shown();
    ASSERT_EQ(nextPage->GetWidth(), scrolled->GetWidth());
    const TPoint moved = FirstDifference(scrolled.get(), nextPage.get());
    EXPECT_EQ(moved, TPoint(-1, -1)) << "the view moved on the next page at " << moved.X << "," << moved.Y;

    ASSERT_TRUE(view.Key(VK_HOME));
    ASSERT_TRUE(view.Key(VK_SUBTRACT, 12));
    ASSERT_EQ(view.Preview->GetZoom(), 100);
    for (int i = 0; i < 20 && view.ClickBar(sbVertical, spPageUp); ++i) {
    }
    const std::unique_ptr<TBitmap> back = view.Shown();
    ASSERT_EQ(back->GetWidth(), opened->GetWidth());
    const TPoint shifted = FirstDifference(opened.get(), back.get());
    EXPECT_EQ(shifted, TPoint(-1, -1)) << "the page is shown elsewhere than at the start, first at " << shifted.X
                                       << "," << shifted.Y;
}

// Shrunk below its size, the page on the screen keeps every ruled line of the page as drawn: each row
// (column) of the page that is mostly a line shows as a line at its shrunk place. Paged through while
// shrunk, the screen shows the new page, with nothing of the page before below its last line.
TEST(GridPreviewOnScreen, ShrunkPageKeepsEveryLine)
{
    if (!RealScreenPresent())
        GTEST_SKIP() << "no virtual X screen";
    AlikePages view;
    ASSERT_TRUE(WaitUntilExposed(view.Preview.get(), PreviewPatience));
    const auto black = [](TBitmap* image, int x, int y) { return PixelOf(image, x, y) == clBlack; };
    const auto check = [&](const AnsiString& when) {
        SCOPED_TRACE(when.c_str());
        TBitmap* page = view.Preview->GetPageBitmap();
        const int zoom = view.Preview->GetZoom();
        const std::unique_ptr<TBitmap> shown = view.Shown();
        const TPoint origin = ScreenPointOf(view.Preview->GetPageImage(), {0, 0});
        const TPoint box = ScreenPointOf(view.Box(), {0, 0});
        const int left = origin.X - box.X, top = origin.Y - box.Y;
        const int right = std::min(shown->GetWidth(), left + page->GetWidth() * zoom / 100);
        const int bottom = std::min(shown->GetHeight(), top + page->GetHeight() * zoom / 100);
        // The page's lines: rows (columns) with at least 40 black pixels; and its last row with any.
        int lines = 0, lastInk = -1;
        for (int y = 0; y < page->GetHeight(); ++y) {
            int n = 0;
            for (int x = 0; x < page->GetWidth(); ++x)
                n += black(page, x, y);
            if (n > 0)
                lastInk = y;
            const int sy = top + y * zoom / 100;
            if (n < 40 || sy >= bottom)
                continue;
            ++lines;
            int m = 0;
            for (int x = left; x < right; ++x)
                m += black(shown.get(), x, sy);
            EXPECT_GE(m, n * zoom / 100 / 2) << "the line of page row " << y;
        }
        for (int x = 0; x < page->GetWidth(); ++x) {
            int n = 0;
            for (int y = 0; y < page->GetHeight(); ++y)
                n += black(page, x, y);
            const int sx = left + x * zoom / 100;
            if (n < 40 || sx >= right)
                continue;
            ++lines;
            int m = 0;
            for (int y = top; y < bottom; ++y)
                m += black(shown.get(), sx, y);
            EXPECT_GE(m, std::min(n, (bottom - top) * 100 / zoom) * zoom / 100 / 2) << "the line of page column " << x;
        }
        EXPECT_GE(lines, 8);
        for (int y = top + lastInk * zoom / 100 + 1; y < bottom; ++y)
            for (int x = left; x < right; ++x)
                ASSERT_FALSE(black(shown.get(), x, y)) << "ink below the page's last at " << x << "," << y;
    };

    ASSERT_TRUE(view.Key(VK_SUBTRACT));
    check("75 percent");
    ASSERT_TRUE(view.Key(VK_SUBTRACT, 2));
    ASSERT_EQ(view.Preview->GetZoom(), 25);
    check("25 percent");
    ASSERT_TRUE(view.Key(VK_END));
    ASSERT_GT(view.Preview->GetPage(), 1);
    check("25 percent, last page");
}
