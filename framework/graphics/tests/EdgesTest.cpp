// Three-dimensional frames and edges: which colour owns each corner pixel, and how far the rectangle
// shrinks.
#include "framework/graphics/Graphics.h"

#include <gtest/gtest.h>

namespace {

void Clear(TBitmap& bitmap, int width, int height)
{
    bitmap.SetSize(width, height);
    bitmap.GetCanvas()->GetBrush()->SetColor(clWhite);
    bitmap.GetCanvas()->FillRect(Rect(0, 0, width, height));
}

} // namespace

TEST(Frame3D, CornersAndShrinking)
{
    TBitmap bitmap;
    Clear(bitmap, 12, 12);
    TCanvas* canvas = bitmap.GetCanvas();
    TRect r = Rect(0, 0, 10, 10);
    Frame3D(canvas, r, clLime, clRed, 2);
    EXPECT_EQ(r, Rect(2, 2, 8, 8));
    struct TCase {
        int X, Y;
        TColor Color;
    } cases[] = {
        {0, 0, clLime}, {5, 0, clLime}, {0, 5, clLime},
        {9, 0, clRed},  // top-right: the second polyline starts there
        {0, 9, clRed},  // bottom-left: drawn last, by the bottom line
        {9, 9, clRed}, {1, 1, clLime}, {8, 1, clRed}, {1, 8, clRed}, {2, 2, clWhite}, {10, 5, clWhite},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.X << "," << c.Y);
        EXPECT_EQ(canvas->GetPixels(c.X, c.Y), c.Color);
    }
    TRect untouched = Rect(0, 0, 10, 10);
    Frame3D(canvas, untouched, clBlue, clBlue, 0);
    EXPECT_EQ(untouched, Rect(0, 0, 10, 10));
}

TEST(DrawEdge, RaisedAndSunkenColours)
{
    TBitmap bitmap;
    Clear(bitmap, 10, 10);
    TCanvas* canvas = bitmap.GetCanvas();
    TRect r = Rect(0, 0, 8, 8);
    ASSERT_TRUE(DrawEdge(canvas->GetHandle(), &r, EDGE_RAISED, BF_RECT | BF_ADJUST | BF_MIDDLE));
    EXPECT_EQ(r, Rect(2, 2, 6, 6));
    EXPECT_EQ(canvas->GetPixels(0, 0), ColorToRGB(cl3DLight));
    EXPECT_EQ(canvas->GetPixels(7, 0), ColorToRGB(cl3DDkShadow));
    EXPECT_EQ(canvas->GetPixels(0, 7), ColorToRGB(cl3DDkShadow));
    EXPECT_EQ(canvas->GetPixels(1, 1), ColorToRGB(clBtnHighlight));
    EXPECT_EQ(canvas->GetPixels(6, 3), ColorToRGB(clBtnShadow));
    EXPECT_EQ(canvas->GetPixels(3, 3), ColorToRGB(clBtnFace));
    EXPECT_EQ(canvas->GetPixels(8, 8), clWhite);

    TRect s = Rect(0, 0, 8, 8);
    DrawEdge(canvas->GetHandle(), &s, BDR_SUNKENOUTER, BF_TOPLEFT);
    EXPECT_EQ(s, Rect(0, 0, 8, 8));   // no BF_ADJUST
    EXPECT_EQ(canvas->GetPixels(0, 7), ColorToRGB(clBtnShadow));
    EXPECT_EQ(canvas->GetPixels(7, 7), ColorToRGB(cl3DDkShadow));   // right and bottom left alone
}

TEST(DrawFrameControl, PushButtonAdjustsAndCheckBoxShowsItsMark)
{
    TBitmap bitmap;
    Clear(bitmap, 40, 20);
    TCanvas* canvas = bitmap.GetCanvas();
    TRect button = Rect(0, 0, 20, 20);
    ASSERT_TRUE(DrawFrameControl(canvas->GetHandle(), &button, DFC_BUTTON, DFCS_BUTTONPUSH | DFCS_ADJUSTRECT));
    EXPECT_EQ(button, Rect(2, 2, 18, 18));
    EXPECT_EQ(canvas->GetPixels(10, 10), ColorToRGB(clBtnFace));

    TRect check = Rect(20, 0, 40, 20);
    DrawFrameControl(canvas->GetHandle(), &check, DFC_BUTTON, DFCS_BUTTONCHECK | DFCS_CHECKED);
    int marked = 0;
    for (int y = 5; y < 14; ++y)   // inside the box's two-pixel sunken edge
        for (int x = 22; x < 31; ++x)
            marked += canvas->GetPixels(x, y) == ColorToRGB(clWindowText) ? 1 : 0;
    EXPECT_EQ(marked, 21);   // the tick: seven columns of three
}
