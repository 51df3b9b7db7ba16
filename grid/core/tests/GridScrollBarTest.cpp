// The grid's flat and hot-track scroll bars: their width takes room from the client area, their colours
// and the part under the mouse show in the picture, only bars with something to scroll show, and the
// standard bars come back with ssNormal.
#include "framework/testing/TestKit.h"
#include "grid/core/tests/GridTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <vector>

namespace {

struct GridScrollBars : ::testing::Test, GridFixture {
    GridScrollBars()
    {
        Grid->SetBorderStyle(bsNone);
        Grid->SetBounds(0, 0, 320, 168);
        Grid->SetColCount(8);   // 8 x 64 pixels: wider than the grid
        Grid->SetRowCount(40);
        Form->Show();
    }
    // The pixels of a bar part as the grid shows it now.
    std::vector<TColor> Picture(int bar, TScrollBarPart part)
    {
        const TRect r = Grid->GetBarLayout(bar).PartRect(part);
        const TRect insets = Grid->GetNonClientInsets();
        const auto image = RenderToImage(Grid);
        std::vector<TColor> pixels;
        for (int y = r.Top; y < r.Bottom; ++y)
            for (int x = r.Left; x < r.Right; ++x)
                pixels.push_back(PixelOf(image.get(), x + insets.Left, y + insets.Top));
        return pixels;
    }
    static TPoint Centre(const TRect& r) { return {(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2}; }
};

}  // namespace

TEST_F(GridScrollBars, FlatBarsTakeScrollWidthFromTheClientAreaAndFollowTheScrollPosition)
{
    for (TScrollType type : {ssFlat, ssEncarta}) {
        SCOPED_TRACE(type);
        Grid->SetScrollType(ssNormal);
        Grid->SetScrollWidth(30);   // standard bars keep the system's width
        ASSERT_EQ(Grid->GetClientWidth(), 320 - 17);
        ASSERT_EQ(Grid->GetClientHeight(), 168 - 17);

        int sizes = 0;
        Grid->OnResize = [&](TObject*) { ++sizes; };
        const int repaints = Grid->Invalidations;
        Grid->SetScrollType(type);
        EXPECT_EQ(Grid->GetClientWidth(), 320 - 30);
        EXPECT_EQ(Grid->GetClientHeight(), 168 - 30);
        EXPECT_GT(sizes, 0) << "the grid hears of its new client size";
        EXPECT_GT(Grid->Invalidations, repaints);
        EXPECT_EQ(Grid->GetBarLayout(1).Bar, TRect(290, 0, 320, 138));
        EXPECT_EQ(Grid->GetBarLayout(0).Bar, TRect(0, 138, 290, 168));

        Grid->SetScrollWidth(12);
        EXPECT_EQ(Grid->GetClientWidth(), 320 - 12);
        EXPECT_EQ(Grid->GetBarLayout(1).PartRect(spLineUp), TRect(308, 0, 320, 12));

        // The thumb stands where the top row is.
        const int startTop = Grid->GetBarLayout(1).PartRect(spThumb).Top;
        Grid->SetTopRow(20);
        const TScrollBarLayout bar = Grid->GetBarLayout(1);
        EXPECT_EQ(bar.Position, 20 - Grid->GetFixedRows());
        EXPECT_GT(bar.PartRect(spThumb).Top, startTop);
        // The arrows and the track take clicks at the new width.
        SendClick(Grid, Centre(bar.PartRect(spLineDown)).X, Centre(bar.PartRect(spLineDown)).Y);
        EXPECT_EQ(Grid->GetTopRow(), 21);
        const TPoint above = Centre(Grid->GetBarLayout(1).PartRect(spPageUp));
        SendClick(Grid, above.X, above.Y);
        EXPECT_EQ(Grid->GetTopRow(), 21 - Grid->GetVisibleRowCount());

        Grid->SetScrollType(ssNormal);
        EXPECT_EQ(Grid->GetBarLook(), blStandard);
        EXPECT_EQ(Grid->GetClientWidth(), 320 - 17);
        EXPECT_EQ(Grid->GetScrollWidth(), 12);
        Grid->OnResize = nullptr;
        Grid->SetTopRow(1);
    }
}

TEST_F(GridScrollBars, TrackAndArrowsTakeTheirColoursAndOnlyBarsWithSomethingToScrollShow)
{
    Grid->SetScrollType(ssFlat);
    const TPoint track = Centre(Grid->GetBarLayout(1).PartRect(spPageDown));
    const TRect insets = Grid->GetNonClientInsets();
    EXPECT_EQ(PixelOf(RenderToImage(Grid).get(), track.X + insets.Left, track.Y + insets.Top), ColorToRGB(cl3DLight));

    int repaints = Grid->Invalidations;
    Grid->SetScrollColor(clRed);
    EXPECT_GT(Grid->Invalidations, repaints);
    EXPECT_EQ(PixelOf(RenderToImage(Grid).get(), track.X + insets.Left, track.Y + insets.Top), clRed);
    repaints = Grid->Invalidations;
    Grid->SetScrollArrowColor(clBlue);
    EXPECT_GT(Grid->Invalidations, repaints);
    for (TScrollBarPart arrow : {spLineUp, spLineDown}) {
        const std::vector<TColor> pixels = Picture(1, arrow);
        EXPECT_GT(std::count(pixels.begin(), pixels.end(), clBlue), 6) << "arrow glyph " << arrow;
    }
    // Back to clNone: the standard track colour again.
    Grid->SetScrollColor(clNone);
    EXPECT_EQ(PixelOf(RenderToImage(Grid).get(), track.X + insets.Left, track.Y + insets.Top), ColorToRGB(cl3DLight));

    // All columns fit: the horizontal flat bar goes and gives its room to the cells; it comes back when
    // they no longer fit, and the standard bars come back with ssNormal.
    Grid->SetColCount(3);
    EXPECT_FALSE(Grid->GetHScrollBarShown());
    EXPECT_EQ(Grid->GetClientHeight(), 168);
    Grid->SetColCount(8);
    EXPECT_TRUE(Grid->GetHScrollBarShown());
    EXPECT_EQ(Grid->GetClientHeight(), 168 - 17);
    Grid->SetColCount(3);
    Grid->SetScrollType(ssNormal);
    EXPECT_EQ(Grid->GetScrollBars(), ssBoth);
    EXPECT_EQ(Grid->GetClientHeight(), 168 - 17);
}

TEST_F(GridScrollBars, ThePartUnderTheMouseShowsInvertedWhenFlatAndRaisedInTheThirdLook)
{
    for (TScrollType type : {ssFlat, ssEncarta}) {
        SCOPED_TRACE(type);
        Grid->SetScrollType(type);
        const TRect thumb = Grid->GetBarLayout(1).PartRect(spThumb);
        const std::vector<TColor> plain = Picture(1, spThumb);
        SendMouseMove(Grid, Centre(thumb).X, Centre(thumb).Y);
        const std::vector<TColor> hot = Picture(1, spThumb);
        EXPECT_NE(hot, plain);
        const TColor middle = hot[(thumb.Height() / 2) * thumb.Width() + thumb.Width() / 2];
        EXPECT_EQ(middle, type == ssFlat ? ColorToRGB(clBtnFace) ^ 0xFFFFFF : ColorToRGB(clBtnFace));
        SendMouseMove(Grid, 20, 20);   // over the cells
        EXPECT_EQ(Picture(1, spThumb), plain);
        Grid->SetScrollType(ssNormal);
    }
}

// Column 0 stands at the left also for a right-to-left reading: its node glyph is hit there, where it is
// drawn, and never over the vertical bar, however wide the bar is drawn.
TEST_F(GridScrollBars, TheNodeGlyphOfARightToLeftGridIsHitWhereItIsDrawnNotOverTheBar)
{
    Grid->AddNode(1, 2);
    Grid->GetCellNode()->SetNodeIndent(12);
    Grid->SetBiDiMode(bdRightToLeft);
    Grid->SetScrollWidth(30);   // not drawn while the bars are standard
    for (TScrollType type : {ssNormal, ssFlat}) {
        SCOPED_TRACE(static_cast<int>(type));
        Grid->SetScrollType(type);
        EXPECT_TRUE(Grid->InNodeRect(1, 6));
        EXPECT_FALSE(Grid->InNodeRect(1, 13));
        EXPECT_FALSE(Grid->InNodeRect(1, Grid->GetWidth() - 17 - 1));
        EXPECT_FALSE(Grid->InNodeRect(1, Grid->GetWidth() - 30 - 1));
    }
}

TEST_F(GridScrollBars, AnIntegralHeightLeavesRoomForTheHorizontalBarAsWideAsItIsDrawn)
{
    Grid->SetScrollType(ssFlat);
    Grid->SetScrollWidth(30);
    Grid->SetIntegralHeight(true);
    Grid->SetBounds(0, 0, 320, 200);
    EXPECT_EQ(Grid->GetHeight(), 198);   // 200 - 30 = 170, less 170 mod 21, plus the bar
    EXPECT_EQ(Grid->GetClientHeight() % Grid->GetDefaultRowHeight(), 0);
}

TEST_F(GridScrollBars, AFlatBarWiderThanAnyWindowLeavesNoClientAreaAndGivesItBackWhenNarrowed)
{
    Grid->SetBorderStyle(bsSingle);   // the bar's width adds to the border's
    Grid->SetScrollType(ssFlat);
    Grid->SetScrollWidth(12);
    const int clientW = Grid->GetClientWidth(), clientH = Grid->GetClientHeight();
    for (int width : {GridMaxExtent + 1, INT_MAX}) {
        SCOPED_TRACE(width);
        Grid->SetScrollWidth(width);
        EXPECT_EQ(Grid->GetClientWidth(), 0);
        EXPECT_EQ(Grid->GetClientHeight(), 0);
        EXPECT_NE(RenderToImage(Grid), nullptr);
        Grid->SetScrollWidth(12);
        EXPECT_EQ(Grid->GetClientWidth(), clientW);
        EXPECT_EQ(Grid->GetClientHeight(), clientH);
    }
}
