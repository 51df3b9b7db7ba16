// Rich text laid out in a rectangle: wrapping at its right edge or not, paragraph alignment, the colour
// override, and nothing drawn outside the rectangle.
#include "framework/controls/RichDraw.h"

#include "framework/graphics/Graphics.h"
#include "framework/testing/TestKit.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

TRichDocument Read(const char* rtf) { return ReadRichText(rtf, TRichCharFormat{}); }

std::unique_ptr<TBitmap> WhiteImage(int width, int height)
{
    auto image = std::make_unique<TBitmap>();
    image->SetWidth(width);
    image->SetHeight(height);
    image->GetCanvas()->GetBrush()->SetColor(clWhite);
    image->GetCanvas()->FillRect(TRect(0, 0, width, height));
    return image;
}

// The leftmost and rightmost x holding the colour, or (-1, -1).
TPoint ColumnsOf(TBitmap* image, TColor colour)
{
    TPoint found{-1, -1};
    for (int x = 0; x < image->GetWidth(); ++x)
        for (int y = 0; y < image->GetHeight(); ++y)
            if (PixelOf(image, x, y) == colour) {
                if (found.X < 0)
                    found.X = x;
                found.Y = x;
                break;
            }
    return found;
}

}  // namespace

TEST(RichDraw, WrapsAtTheRightEdgeOrKeepsEachParagraphOnOneLine)
{
    auto image = WhiteImage(400, 200);
    const TRichDocument words = Read("{\\rtf1 alpha beta gamma delta\\par}");
    TRichDrawOptions measure;
    measure.Render = false;
    measure.WordWrap = false;
    const TPoint single = DrawRichDocument(image->GetCanvas(), words, TRect(0, 0, 60, 200), measure);
    measure.WordWrap = true;
    const TPoint wrapped = DrawRichDocument(image->GetCanvas(), words, TRect(0, 0, 60, 200), measure);
    EXPECT_GT(single.X, 60);
    EXPECT_LE(wrapped.X, 60);
    EXPECT_GE(wrapped.Y, 3 * single.Y);
    // Measuring draws nothing.
    EXPECT_EQ(ColumnsOf(image.get(), clBlack), TPoint(-1, -1));
}

TEST(RichDraw, DrawsInsideTheRectangleInTheParagraphsAlignment)
{
    const TRichDocument centred = Read("{\\rtf1{\\colortbl ;\\red255\\green0\\blue0;}\\qc\\cf1 MM\\par}");
    auto image = WhiteImage(300, 60);
    TRichDrawOptions options;
    DrawRichDocument(image->GetCanvas(), centred, TRect(100, 10, 200, 50), options);
    const TPoint red = ColumnsOf(image.get(), clRed);
    ASSERT_GE(red.X, 100);
    EXPECT_NEAR((red.X + red.Y) / 2.0, 150, 3);

    // A line longer than the rectangle is cut at its edge; the colour override paints every character.
    const TRichDocument longLine = Read("{\\rtf1 MMMMMMMMMMMMMMMMMMMMMMMMMMMM\\par}");
    image = WhiteImage(300, 60);
    options.WordWrap = false;
    options.TextColor = clBlue;
    DrawRichDocument(image->GetCanvas(), longLine, TRect(100, 10, 160, 50), options);
    const TPoint blue = ColumnsOf(image.get(), clBlue);
    EXPECT_GE(blue.X, 100);
    EXPECT_LT(blue.Y, 160);
    EXPECT_GT(blue.Y, 150);
}
