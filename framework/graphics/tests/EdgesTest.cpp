// Three-dimensional frames and edges: which colour owns each corner pixel, and how far the rectangle
// shrinks.
#include "framework/graphics/Graphics.h"

#include <gtest/gtest.h>

#include <climits>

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

// A frame wider than any canvas draws what the canvas shows of it and ends at once, at the ends of the
// int range too; what it leaves of the rectangle is the rectangle shrunk by the width, held in range.
TEST(Frame3D, WidthsAndPlacesAtTheIntegerLimits)
{
    // Rings past the canvas show nothing: a width of INT_MAX paints what a width of 100 paints.
    TBitmap hundred, widest;
    Clear(hundred, 12, 12);
    Clear(widest, 12, 12);
    TRect a = Rect(0, 0, 10, 10), b = Rect(0, 0, 10, 10);
    Frame3D(hundred.GetCanvas(), a, clLime, clRed, 100);
    Frame3D(widest.GetCanvas(), b, clLime, clRed, INT_MAX);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12; ++x)
            ASSERT_EQ(hundred.GetCanvas()->GetPixels(x, y), widest.GetCanvas()->GetPixels(x, y)) << x << "," << y;
    EXPECT_EQ(a, Rect(100, 100, -90, -90));
    EXPECT_LT(b.Right, b.Left);
    // A rectangle over the whole int range gets its outer rings far off the canvas and the inner ones over it.
    TCanvas* canvas = widest.GetCanvas();
    TRect huge = Rect(INT_MIN, INT_MIN, INT_MAX, INT_MAX);
    Frame3D(canvas, huge, clBlue, clBlue, INT_MAX);
    EXPECT_EQ(canvas->GetPixels(5, 5), clBlue);
    // Shrinking a rectangle at the end of the range does not overflow (the sanitizers watch).
    TRect far = Rect(INT_MAX - 5, INT_MAX - 5, INT_MAX, INT_MAX);
    Frame3D(canvas, far, clBlue, clBlue, 3);
    EXPECT_LE(far.Left, far.Right);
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
