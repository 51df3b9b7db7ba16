// The Mv drawing toolbox: helpers, 3-D frames, shapes, gradients, layout, patterns and recolouring.

#include "controls/instruments/Mvsysutils.h"

#include "framework/controls/ExtCtrls.h"
#include "framework/controls/Forms.h"
#include "framework/graphics/Gdi.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>

#include <memory>
#include <functional>
#include <set>
#include <vector>

namespace {

// Draws with the Mv helpers on small in-memory bitmaps and reads the pixels back, comparing them
// with colours worked out by hand or with a second drawing. Surface makes a bitmap filled with one
// colour, so a pixel no helper touched is recognisable, and Pixels flattens a bitmap so that two
// pictures compare in one step. The limit tests lean on this: one surface gets a call with extreme
// integers, an equal surface gets a modest call that must look the same. The last test needs a
// shown form with overlapping controls instead of a bare bitmap.
std::unique_ptr<TBitmap> Surface(int w, int h, TColor color = clWhite)
{
    auto b = std::make_unique<TBitmap>();
    b->SetSize(w, h);
    b->GetCanvas()->GetBrush()->SetColor(color);
    b->GetCanvas()->FillRect(Rect(0, 0, w, h));
    return b;
}

// Goes row by row, so pixel (x, y) lands at index y * width + x. The sizes are not part of the
// result: two lists tell whether two pictures are equal only when both bitmaps have the same
// width.
std::vector<TColor> Pixels(TBitmap* b)
{
    std::vector<TColor> all;
    for (int y = 0; y < b->GetHeight(); ++y)
        for (int x = 0; x < b->GetWidth(); ++x)
            all.push_back(b->GetCanvas()->GetPixels(x, y));
    return all;
}

}  // namespace

TEST(MvUtilities, IntegerRectangleAndStringHelpers)
{
    EXPECT_EQ(MinIntVal(3, -2), -2);
    EXPECT_EQ(MaxIntVal(3, -2), 3);
    int v = 12;
    // The value is passed by reference and clamped in place, so 12 becomes the upper bound 10.
    AdjustRange(v, 0, 10);
    EXPECT_EQ(v, 10);
    EXPECT_EQ(Percent(1, 8), 12);   // 12.5 goes to the even neighbour
    EXPECT_EQ(Percent(3, 8), 38);   // 37.5 -> 38
    // A zero total raises an exception here, whereas SolveForY below answers a zero total with 0.
    EXPECT_THROW(Percent(5, 0), EZeroDivide);
    // 25 percent of 10 is 2.5, and the half goes to the even neighbour as in Percent.
    EXPECT_EQ(SolveForX(25, 10), 2);   // 2.5 -> 2
    EXPECT_EQ(SolveForY(5, 0), 0);
    // The inverse question: 1 is 33.3 percent of 3, rounded to 33.
    EXPECT_EQ(SolveForY(1, 3), 33);

    auto strip = Surface(36, 6);
    // Four glyphs in 36 pixels are 9 wide each, so glyph 2 runs from 18 up to, but not including,
    // 27.
    EXPECT_EQ(GlyphRect(strip.get(), 2, 4), Rect(18, 0, 27, 6));
    // With a single glyph the index does not count, and the whole bitmap is returned even for
    // index 2.
    EXPECT_EQ(GlyphRect(strip.get(), 2, 1), Rect(0, 0, 36, 6));
    // INT_MAX * 9 does not fit an int. Both edges stop at the limit, which leaves a rectangle of
    // no width instead of one that wrapped round to some other place.
    EXPECT_EQ(GlyphRect(strip.get(), INT_MAX, 4), Rect(INT_MAX, 0, INT_MAX, 6));
    EXPECT_EQ(GlyphRect(strip.get(), INT_MIN, 2), Rect(INT_MIN, 0, INT_MIN, 6));

    AnsiString s = "a;b;c";
    // The part before the separator is returned and cut from s together with the separator, so
    // repeated calls walk through the list.
    EXPECT_EQ(GetStrParam(s, ";"), "a");
    EXPECT_EQ(s, "b;c");
    AnsiString t = "abc";
    // Without a separator the whole rest is the parameter and the string ends up empty, which is
    // how a caller can tell that the list is used up.
    EXPECT_EQ(GetStrParam(t, ";"), "abc");
    EXPECT_EQ(t, "");

    std::vector<TBitmap*> slots(3, nullptr);
    AllocateBitmaps(slots);
    EXPECT_NE(slots[2], nullptr);
    // Besides freeing the bitmaps this sets the slots back to null, so no pointer to a deleted
    // bitmap stays in the vector.
    DeallocateBitmaps(slots);
    EXPECT_EQ(slots[0], nullptr);
}

TEST(MvUtilities, ColoursResolveAndAdjustWithoutReachingTheLimits)
{
    EXPECT_EQ(Color2RGB(clBtnFace), static_cast<TColor>(0xC0C0C0));
    EXPECT_EQ(Color2RGB(0x123456), 0x123456);
    EXPECT_EQ(AdjustColor(clWhite, 10), static_cast<TColor>(0xFEFEFE));
    EXPECT_EQ(AdjustColor(clBlack, -10), static_cast<TColor>(0x010101));
    // 16 is added to each channel on its own: 0x10, 0x20 and 0x30 become 0x20, 0x30 and 0x40.
    EXPECT_EQ(AdjustColor(0x102030, 16), static_cast<TColor>(0x203040));
    // The sum has to be formed without int overflow. A channel that wrapped round would come out
    // at the opposite limit.
    EXPECT_EQ(AdjustColor(0x102030, INT_MAX), static_cast<TColor>(0xFEFEFE));
    EXPECT_EQ(AdjustColor(0x102030, INT_MIN), static_cast<TColor>(0x010101));
}

TEST(MvFrames, Frame3DShrinksTheRectangleAndOwnsTheCorners)
{
    auto b = Surface(10, 10);
    TCanvas* c = b->GetCanvas();
    TRect r = Rect(0, 0, 10, 10);
    // Width 2 draws two nested rings and takes one pixel off each side per ring, so 0..10 becomes
    // 2..8. The caller gets the inside back in r and can go on drawing there.
    DrawFrame3D(c, r, clRed, clBlue, 2);
    EXPECT_EQ(r, Rect(2, 2, 8, 8));
    EXPECT_EQ(c->GetPixels(0, 0), clRed);
    EXPECT_EQ(c->GetPixels(9, 0), clBlue);    // top-right corner: bottom colour
    EXPECT_EQ(c->GetPixels(0, 9), clBlue);    // bottom-left corner drawn last in the bottom colour
    EXPECT_EQ(c->GetPixels(1, 1), clRed);
    // The first pixel of the returned rectangle has not been painted by the frame.
    EXPECT_EQ(c->GetPixels(2, 2), clWhite);

    auto o = Surface(10, 10);
    TRect q = Rect(0, 0, 10, 10);
    DrawOutline3D(o->GetCanvas(), q, clRed, clBlue, 1);
    EXPECT_EQ(o->GetCanvas()->GetPixels(0, 9), clRed);   // the outline keeps the top colour there
    EXPECT_EQ(o->GetCanvas()->GetPixels(9, 0), clBlue);

    TRect same = Rect(0, 0, 10, 10);
    // Width 0 draws no ring, so the rectangle comes back unchanged.
    DrawFrame3D(o->GetCanvas(), same, clRed, clBlue, 0);
    EXPECT_EQ(same, Rect(0, 0, 10, 10));
}

TEST(MvShapes, CircleIsCentredInItsBox)
{
    auto b = Surface(60, 30);
    TCanvas* c = b->GetCanvas();
    c->GetPen()->SetColor(clBlack);
    c->GetBrush()->SetColor(clRed);
    // The diameter is the shorter side, 20, and the spare width is split evenly: (40 - 20) / 2 =
    // 10. The circle covers columns 10 to 29, its outline included.
    DrawShape(c, stCircle, 0, 0, 40, 20);   // a 20 x 20 circle at x 10
    EXPECT_EQ(c->GetPixels(20, 10), clRed);
    EXPECT_EQ(c->GetPixels(9, 10), clWhite);
    EXPECT_EQ(c->GetPixels(10, 10), clBlack);
    EXPECT_EQ(c->GetPixels(31, 10), clWhite);
}

TEST(MvGradients, BandsCoverTheRangeAndDegenerateInputsDrawNothing)
{
    auto b = Surface(10, 300, clBlue);
    TCanvas* c = b->GetCanvas();
    // Bands 0 to 256 are painted, both ends included, because the end colour belongs to band 256.
    // With bands one pixel high that is one row more than the rectangle has, and row 257 is the
    // first to keep the background.
    Mvsysutils::DrawGradient(c, Rect(0, 0, 10, 256), clBlack, clWhite, 0, 1);
    EXPECT_EQ(c->GetPixels(5, 0), clBlack);
    EXPECT_EQ(c->GetPixels(5, 128), static_cast<TColor>(0x808080));
    EXPECT_EQ(c->GetPixels(5, 256), clWhite);   // the 257th band lies below the rectangle
    EXPECT_EQ(c->GetPixels(5, 257), clBlue);

    auto g = Surface(10, 100, clBlue);
    // Style 5 runs up to the end colour at half the height and back again, in steps of 10 rows.
    // The ramp is therefore 50 rows long, and row 45 takes its colour from the band that starts at
    // row 40.
    DrawGradientExt(g->GetCanvas(), Rect(0, 0, 10, 100), clBlack, clWhite, 5, 10);
    EXPECT_EQ(g->GetCanvas()->GetPixels(5, 0), clBlack);
    EXPECT_EQ(g->GetCanvas()->GetPixels(5, 45), static_cast<TColor>(0xCCCCCC));   // 255 * 40 / 50
    EXPECT_EQ(g->GetCanvas()->GetPixels(5, 55), clWhite);                         // the middle band
    // Row 99 belongs to the band starting at 90, which is 10 away from the bottom: 255 * 10 / 50 =
    // 51 = 0x33.
    EXPECT_EQ(g->GetCanvas()->GetPixels(5, 99), static_cast<TColor>(0x333333));   // mirrored back down

    auto untouched = Surface(10, 10, clBlue);
    // A band or step of 0 would never advance, a mirrored gradient one row high has half a height
    // of 0 to divide by, and an empty rectangle has no extent at all. The four calls share one
    // surface, since none of them may leave a mark.
    Mvsysutils::DrawGradient(untouched->GetCanvas(), Rect(0, 0, 10, 10), clBlack, clWhite, 0, 0);
    DrawGradientExt(untouched->GetCanvas(), Rect(0, 0, 10, 10), clBlack, clWhite, 1, 0);
    DrawGradientExt(untouched->GetCanvas(), Rect(0, 0, 10, 1), clBlack, clWhite, 5, 1);
    DrawGradientExt(untouched->GetCanvas(), Rect(0, 0, 0, 0), clBlack, clWhite, 3, 1);
    for (int y = 0; y < 10; ++y)
        EXPECT_EQ(untouched->GetCanvas()->GetPixels(5, y), clBlue);
}

TEST(MvLayout, GlyphAloneIsCentredWhenTheCaptionIsEmpty)
{
    auto b = Surface(10, 10);
    TPoint glyph;
    TRect text;
    // The margin of -1 asks for centring: (100 - 20) / 2 = 40 across and (40 - 10) / 2 = 15 down,
    // then the offset (1, 2) is added. The spacing of 4 does not count without a caption,
    // otherwise the glyph would stand off centre.
    CalcImageTextLayout(b->GetCanvas(), Rect(10, 20, 110, 60), Point(1, 2), "", 1, -1, 4, Point(20, 10), glyph,
                        text);
    EXPECT_EQ(glyph, Point(10 + 40 + 1, 20 + 15 + 2));
    EXPECT_EQ(text.Width(), 0);

    TPoint glyph2;
    // Here the margin is given, so the glyph stands 5 below the top edge and is centred only
    // across.
    CalcImageTextLayout(b->GetCanvas(), Rect(0, 0, 100, 40), Point(0, 0), "", 3, 5, -1, Point(20, 10), glyph2, text);
    EXPECT_EQ(glyph2, Point(40, 5));
}

TEST(MvPatterns, DitherLcdAndRecolouring)
{
    // The caller owns the returned bitmap, hence the unique_ptr.
    std::unique_ptr<TBitmap> dither(CreateDitherPattern(clBlack, clWhite));
    EXPECT_EQ(dither->GetWidth(), 8);
    // The pattern is a chequerboard: pixels where x + y is even, like (0, 0) and (1, 1), take the
    // first colour, and (1, 0) takes the second.
    EXPECT_EQ(dither->GetCanvas()->GetPixels(0, 0), clBlack);
    EXPECT_EQ(dither->GetCanvas()->GetPixels(1, 1), clBlack);
    EXPECT_EQ(dither->GetCanvas()->GetPixels(1, 0), clWhite);

    auto source = Surface(2, 1, clRed);
    source->GetCanvas()->SetPixels(1, 0, clLime);
    TBitmap lcd;
    // Each source pixel becomes a 3 x 3 dot followed by a gap of 1, a cell of 4 x 4. The 2 x 1
    // source therefore gives 8 x 4, and the destination is resized to fit. The second dot starts
    // at x 4, so (5, 2) lies in it.
    BitmapToLCD(&lcd, source.get(), clYellow, clNavy, 3, 1);
    ASSERT_EQ(lcd.GetWidth(), 8);
    ASSERT_EQ(lcd.GetHeight(), 4);
    EXPECT_EQ(lcd.GetCanvas()->GetPixels(1, 1), clRed);
    EXPECT_EQ(lcd.GetCanvas()->GetPixels(5, 2), clLime);
    EXPECT_EQ(lcd.GetCanvas()->GetPixels(3, 1), clNavy);   // the gap
    EXPECT_EQ(lcd.GetCanvas()->GetPixels(1, 3), clNavy);

    auto glyph = Surface(3, 1, clGreen);
    glyph->GetCanvas()->SetPixels(2, 0, clBlack);
    // The bitmap is changed in place, and only pixels of the old colour are replaced, so the black
    // one stays.
    ChangeBitmapColor(glyph.get(), clGreen, clRed);
    EXPECT_EQ(glyph->GetCanvas()->GetPixels(0, 0), clRed);
    EXPECT_EQ(glyph->GetCanvas()->GetPixels(2, 0), clBlack);

    auto target = Surface(10, 10, clBlue);
    DrawRasterPattern(target->GetCanvas(), Rect(0, 0, 10, 10), clRed, clWhite, 0, 0);   // no pitch: nothing
    EXPECT_EQ(target->GetCanvas()->GetPixels(0, 0), clBlue);
    // Dots of 2 pixels with 1 between them repeat every 3. Column 2 is a gap, while (3, 4) is
    // column 0 and row 1 of its cell and so belongs to a dot.
    DrawRasterPattern(target->GetCanvas(), Rect(0, 0, 10, 10), clRed, clWhite, 2, 1);
    EXPECT_EQ(target->GetCanvas()->GetPixels(0, 0), clRed);
    EXPECT_EQ(target->GetCanvas()->GetPixels(2, 0), clWhite);
    EXPECT_EQ(target->GetCanvas()->GetPixels(3, 4), clRed);
}

TEST(MvPatterns, TransparentDrawLeavesOutTheKeyColour)
{
    auto strip = Surface(4, 1, clBlack);
    strip->GetCanvas()->SetPixels(1, 0, clLime);
    auto target = Surface(4, 1, clBlue);
    // Black is passed as the key colour, so the black pixels of the strip are skipped and the blue
    // of the target shows through.
    DrawBitmap(target->GetCanvas(), Rect(0, 0, 4, 1), strip.get(), Rect(0, 0, 4, 1), true, clBlack);
    EXPECT_EQ(target->GetCanvas()->GetPixels(0, 0), clBlue);
    EXPECT_EQ(target->GetCanvas()->GetPixels(1, 0), clLime);
    auto tiled = Surface(5, 5, clBlue);
    // The tile is 4 x 1. It repeats in every row, so row 4 shows the same lime pixel, and the
    // second copy across is cut off after one column.
    DrawTiledBitmap(tiled->GetCanvas(), Rect(0, 0, 5, 5), strip.get());
    EXPECT_EQ(tiled->GetCanvas()->GetPixels(1, 4), clLime);
}

TEST(MvText, TurnedFontsReplaceTheHandleOrAreUndoneAfterOneText)
{
    auto b = Surface(60, 60);
    TCanvas* c = b->GetCanvas();
    c->GetFont()->SetColor(clBlack);
    CanvasTextOutAngle(c, 30, 50, 90, "Hi");
    EXPECT_EQ(c->GetFont()->GetOrientation(), 0);   // the canvas font is as it was
    // Unlike the call above, this one leaves the canvas font turned, so later text on the canvas
    // is turned as well. The escapement is kept in tenths of a degree, hence 450 for 45.
    SetCanvasTextAngle(c, 45);
    EXPECT_EQ(c->GetFont()->GetLogFont().lfEscapement, 450);
    int ink = 0;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 60; ++x)
            ink += c->GetPixels(x, y) != clWhite;
    // The exact glyph shapes depend on the font, so it is enough that the text left some pixel
    // that is not white.
    EXPECT_GT(ink, 0);
}

TEST(MvGradients, ExtendedStylesRampAcrossTheirExtent)
{
    // Black to white in steps of 10 (lines of styles 3 and 4 in steps of 1): the colour of a band is
    // 255 x offset div extent.
    struct Case { int style; int w, h; int x, y; Byte level; } cases[] = {
        {1, 10, 100, 5, 0, 0},   {1, 10, 100, 5, 55, 127}, {1, 10, 100, 5, 95, 229},
        {2, 100, 10, 0, 5, 0},   {2, 100, 10, 55, 5, 127}, {2, 100, 10, 95, 5, 229},
        {6, 100, 10, 45, 5, 204}, {6, 100, 10, 55, 5, 255}, {6, 100, 10, 99, 5, 51},
        {3, 10, 10, 0, 0, 0},    {3, 10, 10, 5, 0, 63},
        {4, 10, 10, 0, 5, 63},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "style " << c.style << " at " << c.x << "," << c.y);
        auto b = Surface(c.w, c.h, clBlue);
        // Styles 1 and 2 divide by the full side: row 55 lies in band 50, 255 * 50 / 100 = 127.
        // Style 6 divides by half the width and mirrors: column 99 lies in band 90, 255 * 10 / 50
        // = 51. The diagonal styles divide by width plus height: 255 * 5 / 20 = 63.
        DrawGradientExt(b->GetCanvas(), Rect(0, 0, c.w, c.h), clBlack, clWhite, c.style, c.style >= 3 && c.style <= 4 ? 1 : 10);
        EXPECT_EQ(b->GetCanvas()->GetPixels(c.x, c.y), static_cast<TColor>(RGB(c.level, c.level, c.level)));
    }
}

TEST(MvGradients, InputsThatWouldDivideByZeroOrNeverEndDrawNothing)
{
    // The empty extents differ by style: 1 needs a height, 2 a width, 3 and 4 a sum of both, and 5
    // and 6 a half that is not zero, so that a side of 1 is already too short. Direction 2 and
    // style 7 select no drawing.
    struct Case { const char* what; std::function<void(TCanvas*)> draw; } cases[] = {
        {"band 0", [](TCanvas* c) { Mvsysutils::DrawGradient(c, Rect(0, 0, 10, 10), clBlack, clWhite, 0, 0); }},
        {"band -3", [](TCanvas* c) { Mvsysutils::DrawGradient(c, Rect(0, 0, 10, 10), clBlack, clWhite, 1, -3); }},
        {"direction 2", [](TCanvas* c) { Mvsysutils::DrawGradient(c, Rect(0, 0, 10, 10), clBlack, clWhite, 2, 1); }},
        {"step 0", [](TCanvas* c) { DrawGradientExt(c, Rect(0, 0, 10, 10), clBlack, clWhite, 1, 0); }},
        {"step -1", [](TCanvas* c) { DrawGradientExt(c, Rect(0, 0, 10, 10), clBlack, clWhite, 2, -1); }},
        {"style 1 no height", [](TCanvas* c) { DrawGradientExt(c, Rect(0, 0, 10, 0), clBlack, clWhite, 1, 1); }},
        {"style 2 no width", [](TCanvas* c) { DrawGradientExt(c, Rect(0, 0, 0, 10), clBlack, clWhite, 2, 1); }},
        {"style 3 empty", [](TCanvas* c) { DrawGradientExt(c, Rect(0, 0, 0, 0), clBlack, clWhite, 3, 1); }},
        {"style 4 empty", [](TCanvas* c) { DrawGradientExt(c, Rect(0, 0, 0, 0), clBlack, clWhite, 4, 1); }},
        {"style 5 height 1", [](TCanvas* c) { DrawGradientExt(c, Rect(0, 0, 10, 1), clBlack, clWhite, 5, 1); }},
        {"style 6 width 1", [](TCanvas* c) { DrawGradientExt(c, Rect(0, 0, 1, 10), clBlack, clWhite, 6, 1); }},
        {"style 7", [](TCanvas* c) { DrawGradientExt(c, Rect(0, 0, 10, 10), clBlack, clWhite, 7, 1); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto b = Surface(10, 10, clBlue);
        // Each case has a surface of its own, so paint left by one cannot be blamed on the next.
        c.draw(b->GetCanvas());
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 10; ++x)
                ASSERT_EQ(b->GetCanvas()->GetPixels(x, y), clBlue) << x << "," << y;
    }
}

TEST(MvShapes, BoxesAtTheIntegerLimitsDrawWhatLiesOnTheCanvas)
{
    // INT_MIN + INT_MAX is -1, so the round rectangle and the ellipse end just left of the canvas.
    // INT_MAX + INT_MAX does not fit an int: a wrapped right edge of -2 would stretch the square
    // back across the canvas. A negative size draws nothing in the middle.
    struct Case { TMvShapeType shape; int penWidth, x, y, w, h; TColor middle; } cases[] = {
        {stRectangle, 1, -10, -10, INT_MAX, INT_MAX, clRed},      // covers the whole canvas
        {stRoundRect, 0, INT_MIN, INT_MIN, INT_MAX, INT_MAX, clWhite},
        {stSquare, 1, INT_MAX, INT_MAX, INT_MAX, INT_MAX, clWhite},   // wholly off the canvas
        {stCircle, 0, 0, 0, INT_MIN, INT_MIN, clWhite},
        {stEllipse, 1, INT_MIN, 0, INT_MAX, 30, clWhite},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(::testing::Message() << "shape " << k.shape << " at " << k.x << "," << k.y);
        auto b = Surface(60, 30);
        TCanvas* c = b->GetCanvas();
        c->GetPen()->SetWidth(k.penWidth);
        c->GetBrush()->SetColor(clRed);
        DrawShape(c, k.shape, k.x, k.y, k.w, k.h);
        // (30, 15) is the middle of the 60 x 30 surface, well away from the outline of any shape
        // that covers the canvas.
        EXPECT_EQ(c->GetPixels(30, 15), k.middle);
    }
}

// Frames, outlined text and tiles repeat a drawing once per pixel of a width or a rectangle: at the ends of
// the int range the old loops ran for billions of steps or overflowed. They draw what the canvas shows.
TEST(MvLimits, RepeatedDrawingsAtTheIntegerLimitsDrawWhatTheCanvasShows)
{
    struct Case {
        const char* what;
        std::function<void(TCanvas*, int width)> draw;
        int enough;   // a width that already covers the canvas
    } cases[] = {
        {"frame", [](TCanvas* c, int w) { TRect r = Rect(0, 0, 20, 20); DrawFrame3D(c, r, clRed, clBlue, w); }, 40},
        {"frame off the corner", [](TCanvas* c, int w) { TRect r = Rect(-7, 3, 25, 19); DrawFrame3D(c, r, clRed, clBlue, w); }, 40},
        {"outline", [](TCanvas* c, int w) { TRect r = Rect(2, 2, 18, 20); DrawOutline3D(c, r, clRed, clBlue, w); }, 40},
        {"outlined text", [](TCanvas* c, int w) { DrawOutlinedText(c, 5, 3, "H", clRed, w); }, 80},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        auto enough = Surface(20, 20), limit = Surface(20, 20);
        // The result at the modest width serves as the expected picture. Once the rings or text
        // copies reach past the 20 pixels of the canvas, a greater width can add nothing visible,
        // so both pictures must agree.
        k.draw(enough->GetCanvas(), k.enough);
        k.draw(limit->GetCanvas(), INT_MAX);
        EXPECT_EQ(Pixels(limit.get()), Pixels(enough.get()));
    }

    TRect r = Rect(0, 0, 20, 20);
    // The temporary bitmap lives until the end of this statement, which is long enough for the
    // call. Only the rectangle is looked at afterwards.
    DrawFrame3D(Surface(20, 20)->GetCanvas(), r, clRed, clBlue, INT_MAX);
    EXPECT_GT(r.Left, r.Right) << "the inside of the frame is empty, its width still an int";
    // The difference is taken in 64 bits, because subtracting two far-apart ints could itself
    // overflow and hide what is being checked.
    EXPECT_GT(Int64(r.Left) - r.Right, 0);
    EXPECT_LT(Int64(r.Left) - r.Right, INT_MAX);

    // A frame round the whole int range, its centre at (-1, -1): the rings over the canvas are the last and
    // innermost ones, and what they show there is their bottom-right sides.
    auto whole = Surface(20, 20);
    TRect all = Rect(INT_MIN, INT_MIN, INT_MAX, INT_MAX);
    DrawFrame3D(whole->GetCanvas(), all, clRed, clBlue, INT_MAX);
    // 400 is every pixel of the 20 x 20 surface.
    EXPECT_EQ(Pixels(whole.get()), std::vector<TColor>(400, clBlue));

    // Tiles from a corner at INT_MIN: each pixel shows the tile's pixel the tiling from there puts on it.
    auto tile = Surface(3, 2);
    const TColor tileColours[2][3] = {{clRed, clLime, clBlue}, {clYellow, clAqua, clFuchsia}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            tile->GetCanvas()->SetPixels(x, y, tileColours[y][x]);
    auto tiled = Surface(20, 20);
    DrawTiledBitmap(tiled->GetCanvas(), Rect(INT_MIN, INT_MIN, INT_MAX, INT_MAX), tile.get());
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            ASSERT_EQ(tiled->GetCanvas()->GetPixels(x, y), tileColours[(y - Int64(INT_MIN)) % 2][(x - Int64(INT_MIN)) % 3])
                << x << "," << y;

    // A shadow moved by INT_MAX falls off the canvas; the text itself is drawn.
    auto shadowed = Surface(40, 40);
    shadowed->GetCanvas()->GetFont()->SetColor(clBlack);
    // 5 + INT_MAX lies beyond the int range. A wrapped sum would be a large negative place, also
    // off the canvas, so the check covers what is visible: no blue, and the text in the font's own
    // black.
    DrawShadowTextExt(shadowed->GetCanvas(), 5, 5, "H", clBlue, INT_MAX, INT_MAX);
    const std::vector<TColor> shown = Pixels(shadowed.get());
    EXPECT_EQ(std::count(shown.begin(), shown.end(), clBlue), 0);
    EXPECT_GT(std::count(shown.begin(), shown.end(), clBlack), 0);
}

// Text, bands and tiles placed anywhere in the int range: each lands where exact arithmetic puts it, which
// for every case here is where a small place of the same arithmetic puts it too (or off the canvas).
namespace {
// Every shape in a small box with the canvas's pen that wide.
void WideShapes(TCanvas* canvas, int width)
{
    canvas->GetPen()->SetWidth(width);
    canvas->GetPen()->SetColor(clRed);
    // Walking the enumerators as ints covers the shapes as long as they are numbered without gaps
    // from stRectangle to stCircle.
    for (int shape = stRectangle; shape <= stCircle; ++shape)
        DrawShape(canvas, TMvShapeType(shape), 5, 5, 30, 20);
}
}  // namespace

TEST(MvLimits, TextBandsAndTilesAtTheIntegerLimitsLandWhereExactArithmeticPutsThem)
{
    using TDraw = std::function<void(TCanvas*)>;
    // Paired with drawings that must fall wholly off the canvas: the surface then has to stay
    // blank.
    const TDraw nothing = [](TCanvas*) {};
    // The sides are 2^32 - 1 long, more than an int holds, so any helper that subtracts the edges
    // has to do it in a wider type or clamp the result.
    const TRect whole = Rect(INT_MIN, INT_MIN, INT_MAX, INT_MAX);
    struct Case {
        const char* what;
        // The call with extreme numbers.
        TDraw atLimit;
        // A call that must give the same picture. The shadow lands at INT_MIN + INT_MAX = -1, as
        // -1001 + 1000 does. INT_MAX degrees leave 127 after whole turns of 360, INT_MIN leaves
        // -128. DrawGradient rounds 127.5 up to 128, while DrawGradientExt cuts it down to 127.
        TDraw same;
    } cases[] = {
        {"3-D text at INT_MAX", [](TCanvas* c) { Draw3DText(c, INT_MAX, INT_MAX, "H", clRed, clBlue); }, nothing},
        {"3-D text at INT_MIN", [](TCanvas* c) { Draw3DText(c, INT_MIN, INT_MIN, "H", clRed, clBlue); }, nothing},
        {"3-D text beside INT_MAX", [](TCanvas* c) { Draw3DText(c, INT_MAX, 5, "H", clRed, clBlue); }, nothing},
        {"shadow from INT_MIN", [](TCanvas* c) { DrawShadowTextExt(c, INT_MIN, INT_MIN, "H", clBlue, INT_MAX, INT_MAX); },
         [](TCanvas* c) { DrawShadowTextExt(c, -1001, -1001, "H", clBlue, 1000, 1000); }},
        {"outline from INT_MIN", [](TCanvas* c) { DrawOutlinedText(c, INT_MIN, INT_MIN, "H", clRed, INT_MAX); },
         [](TCanvas* c) { DrawOutlinedText(c, -1001, -1001, "H", clRed, 1000); }},
        {"button text in the whole range", [whole](TCanvas* c) { Mvsysutils::DrawButtonText(c, "H", whole, true); },
         [](TCanvas* c) { Mvsysutils::DrawButtonText(c, "H", Rect(-100, -100, 99, 99), true); }},
        {"disabled button text at INT_MAX",
         [](TCanvas* c) { Mvsysutils::DrawButtonText(c, "H", Rect(INT_MAX - 5, INT_MAX - 5, INT_MAX, INT_MAX), false); },
         nothing},
        {"text turned by INT_MAX degrees", [](TCanvas* c) { CanvasTextOutAngle(c, 20, 20, INT_MAX, "H"); },
         [](TCanvas* c) { CanvasTextOutAngle(c, 20, 20, 127, "H"); }},
        {"text turned by INT_MIN degrees", [](TCanvas* c) { CanvasTextOutAngle(c, 20, 20, INT_MIN, "H"); },
         [](TCanvas* c) { CanvasTextOutAngle(c, 20, 20, -128, "H"); }},
        // The middle of a run over the whole range: band 2^31 + y of 2^32 - 1.
        {"gradient down the whole range", [whole](TCanvas* c) { Mvsysutils::DrawGradient(c, whole, clBlack, clWhite, 0, 1); },
         [](TCanvas* c) { c->GetBrush()->SetColor(static_cast<TColor>(RGB(128, 128, 128))); c->FillRect(Rect(0, 0, 40, 40)); }},
        {"gradient across the whole range", [whole](TCanvas* c) { Mvsysutils::DrawGradient(c, whole, clBlack, clWhite, 1, 1); },
         [](TCanvas* c) { c->GetBrush()->SetColor(static_cast<TColor>(RGB(128, 128, 128))); c->FillRect(Rect(0, 0, 40, 40)); }},
        {"bands down the whole range", [whole](TCanvas* c) { DrawGradientExt(c, whole, clBlack, clWhite, 1, 1); },
         [](TCanvas* c) { c->GetBrush()->SetColor(static_cast<TColor>(RGB(127, 127, 127))); c->FillRect(Rect(0, 0, 40, 40)); }},
        {"strips across the whole range", [whole](TCanvas* c) { DrawGradientExt(c, whole, clBlack, clWhite, 2, 1); },
         [](TCanvas* c) { c->GetBrush()->SetColor(static_cast<TColor>(RGB(127, 127, 127))); c->FillRect(Rect(0, 0, 40, 40)); }},
        // Past the middle the bands run back: band 2^31 + y takes offset 2^31 - 2 - y of 2^31 - 1.
        {"mirrored bands over the whole range", [whole](TCanvas* c) { DrawGradientExt(c, whole, clBlack, clWhite, 5, 1); },
         [](TCanvas* c) { c->GetBrush()->SetColor(static_cast<TColor>(RGB(254, 254, 254))); c->FillRect(Rect(0, 0, 40, 40)); }},
        // Diagonal lines stand at the canvas's origin, wherever the rectangle lies.
        {"diagonal lines of a rectangle far below",
         [](TCanvas* c) { DrawGradientExt(c, Rect(0, INT_MAX - 100, 10, INT_MAX), clRed, clBlue, 4, 1); },
         [](TCanvas* c) { DrawGradientExt(c, Rect(0, 0, 10, 100), clRed, clBlue, 4, 1); }},
        // A line as wide as the int range covers the canvas as one just wide enough does, at the same cost.
        {"diagonal line INT_MAX wide", [](TCanvas* c) { DrawGradientExt(c, Rect(0, 0, 10, 100), clRed, clBlue, 3, INT_MAX); },
         [](TCanvas* c) { DrawGradientExt(c, Rect(0, 0, 10, 100), clRed, clBlue, 3, 400); }},
        {"rising line INT_MAX wide", [](TCanvas* c) { DrawGradientExt(c, Rect(0, 0, 10, 100), clRed, clBlue, 4, INT_MAX); },
         [](TCanvas* c) { DrawGradientExt(c, Rect(0, 0, 10, 100), clRed, clBlue, 4, 400); }},
        {"shapes with an INT_MAX-wide pen", [](TCanvas* c) { WideShapes(c, INT_MAX); }, [](TCanvas* c) { WideShapes(c, 400); }},
        // INT_MIN lies 8 pixels before a multiple of the 60-pixel tile.
        {"raster from INT_MIN", [whole](TCanvas* c) { DrawRasterPattern(c, whole, clRed, clBlue, 2, 1); },
         [](TCanvas* c) { DrawRasterPattern(c, Rect(-8, -8, 100, 100), clRed, clBlue, 2, 1); }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        auto limit = Surface(40, 40), same = Surface(40, 40);
        // Both surfaces need the same font colour and size before drawing, otherwise the text
        // cases would differ for reasons that have nothing to do with the position.
        for (TBitmap* b : {limit.get(), same.get()}) {
            b->GetCanvas()->GetFont()->SetColor(clBlack);
            b->GetCanvas()->GetFont()->SetSize(12);
        }
        k.atLimit(limit->GetCanvas());
        k.same(same->GetCanvas());
        EXPECT_EQ(Pixels(limit.get()), Pixels(same.get()));
    }

    // Every style sweeps the whole range without a step per pixel of it.
    for (int style = 1; style <= 6; ++style)
        DrawGradientExt(Surface(40, 40)->GetCanvas(), whole, clRed, clBlue, style, 1);

    auto b = Surface(10, 10);
    TRect bounds;
    CalcTextBounds(b->GetCanvas(), whole, bounds, "Wide text");
    TRect small;
    // The edges of this rectangle add up to -1, just as INT_MIN and INT_MAX do, so both have the
    // same middle and the centred text must get the same bounds.
    CalcTextBounds(b->GetCanvas(), Rect(-100, -100, 99, 99), small, "Wide text");
    EXPECT_EQ(bounds, small);
    // The text is wider and higher than this box of 4 pixels. Centred in it, its right and bottom
    // edges would pass INT_MAX, so they are held there.
    CalcTextBounds(b->GetCanvas(), Rect(INT_MAX - 4, INT_MAX - 4, INT_MAX, INT_MAX), bounds, "Wide text");
    EXPECT_EQ(bounds.Right, INT_MAX);
    EXPECT_EQ(bounds.Bottom, INT_MAX);
    // The true width is 4294967295 and is cut to INT_MAX. The height in the next line is
    // -4294967295 and is cut to INT_MIN.
    EXPECT_EQ(WidthOf(whole), INT_MAX);
    EXPECT_EQ(HeightOf(Rect(0, INT_MAX, 0, INT_MIN)), INT_MIN);
}

TEST(MvShapes, PenWidthZeroShrinksTheBoxAndRoundedShapesCutTheirCorners)
{
    for (int penWidth : {1, 0}) {
        SCOPED_TRACE(penWidth);
        auto b = Surface(60, 30);
        TCanvas* c = b->GetCanvas();
        c->GetPen()->SetColor(clBlack);
        c->GetPen()->SetWidth(penWidth);
        c->GetBrush()->SetColor(clRed);
        DrawShape(c, stCircle, 0, 0, 40, 20);   // 20 x 20 at x 10, or 19 x 19 from a 39 x 19 box
        // With pen width 1 the circle covers columns 10 to 29. With 0 the 39 x 19 box gives a
        // diameter of 19, still starting at (39 - 19) / 2 = 10, so its last column is 28.
        EXPECT_EQ(c->GetPixels(penWidth ? 29 : 28, 9), clBlack);
        // Column 29 is what tells the two cases apart: outline for pen width 1, background for 0.
        EXPECT_EQ(c->GetPixels(29, 9), penWidth ? clBlack : clWhite);
    }
    auto r = Surface(60, 30);
    TCanvas* c = r->GetCanvas();
    c->GetPen()->SetColor(clBlack);
    c->GetBrush()->SetColor(clRed);
    DrawShape(c, stRoundSquare, 0, 0, 40, 20);   // a 20 x 20 square at x 10, corners of 5 x 5
    // The corner pixel of the square's box is cut away by the rounding, while the middle of the
    // top edge is outline.
    EXPECT_EQ(c->GetPixels(10, 0), clWhite);
    EXPECT_EQ(c->GetPixels(20, 0), clBlack);
    EXPECT_EQ(c->GetPixels(20, 10), clRed);
    // Starts at x 45, clear of the square that ends at column 29. A plain rectangle keeps its
    // corner pixel.
    DrawShape(c, stRectangle, 45, 0, 10, 10);
    EXPECT_EQ(c->GetPixels(45, 0), clBlack);
}

TEST(MvText, DecoratedTextDrawsItsCopiesAndLeavesTheFontColourAsDocumented)
{
    // Collects the distinct colours on the surface. Where each copy of the text lands depends on
    // the font, so the cases ask only which colours occur.
    auto colours = [](TBitmap* b) {
        std::set<TColor> seen;
        for (int y = 0; y < b->GetHeight(); ++y)
            for (int x = 0; x < b->GetWidth(); ++x)
                seen.insert(b->GetCanvas()->GetPixels(x, y));
        return seen;
    };
    struct Case {
        const char* what;
        std::function<void(TCanvas*)> draw;
        // Pixels hold resolved colours, which is why system colours in this list go through
        // ColorToRGB.
        std::vector<TColor> present;
        // Text drawing changes the font colour on the way. It is back to black afterwards except
        // for the disabled button, which leaves the shadow colour set, in its symbolic form.
        TColor fontAfter;
    } cases[] = {
        {"3-D", [](TCanvas* c) { Draw3DText(c, 10, 10, "H", clRed, clBlue); }, {clRed, clBlue, clBlack}, clBlack},
        {"shadow", [](TCanvas* c) { DrawShadowTextExt(c, 10, 10, "H", clBlue, 3, 3); }, {clBlue, clBlack}, clBlack},
        {"outlined", [](TCanvas* c) { DrawOutlinedText(c, 10, 10, "H", clRed, 2); }, {clRed, clBlack}, clBlack},
        {"button enabled", [](TCanvas* c) { Mvsysutils::DrawButtonText(c, "H", Rect(0, 0, 60, 60), true); },
         {clBlack}, clBlack},
        {"button disabled", [](TCanvas* c) { Mvsysutils::DrawButtonText(c, "H", Rect(0, 0, 60, 60), false); },
         {ColorToRGB(clBtnHighlight), ColorToRGB(clBtnShadow)}, clBtnShadow},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Yellow is used by none of the cases, so finding it afterwards proves that the background
        // was not filled over.
        auto b = Surface(60, 60, clYellow);
        b->GetCanvas()->GetFont()->SetSize(24);
        b->GetCanvas()->GetFont()->SetColor(clBlack);
        c.draw(b->GetCanvas());
        const std::set<TColor> seen = colours(b.get());
        for (TColor expected : c.present)
            EXPECT_TRUE(seen.count(expected)) << std::hex << expected;
        EXPECT_TRUE(seen.count(clYellow)) << "the brush is clear: the background stays around the text";
        EXPECT_EQ(b->GetCanvas()->GetFont()->GetColor(), c.fontAfter);
    }
}

TEST(MvText, CentredTextBoundsSitInTheMiddleOfTheRectangle)
{
    auto b = Surface(10, 10);
    b->GetCanvas()->GetFont()->SetSize(12);
    const TPoint size = GetTextSize(b->GetCanvas(), "Wide text");
    // With an empty size the centring below would be checked on nothing, so the test stops here.
    ASSERT_GT(size.X, 0);
    ASSERT_GT(size.Y, 0);
    TRect bounds;
    CalcTextBounds(b->GetCanvas(), Rect(100, 50, 300, 150), bounds, "Wide text");
    EXPECT_EQ(bounds.Width(), size.X);
    EXPECT_EQ(bounds.Height(), size.Y);
    // Adding 1 before halving gives an odd spare pixel to the left: a text 61 wide leaves 139, so
    // the gap is 70 on the left and 69 on the right. The rectangle's own left edge, 100, is added
    // last.
    EXPECT_EQ(bounds.Left, (200 - size.X + 1) / 2 + 100);
    EXPECT_EQ(bounds.Top, (100 - size.Y + 1) / 2 + 50);
}

namespace {

// A windowless block of one colour.
class TBlock : public TGraphicControl {
public:
    // The owner handles the lifetime only. The block appears nowhere until SetParent is called as
    // well.
    TBlock(TComponent* owner, TColor color) : TGraphicControl(owner), FColor(color) {}

protected:
    // Coordinates are the block's own, with (0, 0) at its top left corner wherever it stands on
    // the parent. That lets the same code paint on the form and into a copy.
    void Paint() override
    {
        GetCanvas()->GetBrush()->SetColor(FColor);
        GetCanvas()->FillRect(Rect(0, 0, GetWidth(), GetHeight()));
    }

private:
    TColor FColor;
};

}  // namespace

TEST(MvControlsTree, ParentImageHoldsTheLowerSiblingsButNotTheHigherOnes)
{
    auto form = std::make_unique<TForm>(nullptr);
    form->SetBounds(0, 0, 100, 100);
    form->SetColor(clRed);
    form->Show();
    // The order in which the blocks get their parent is their stacking order, lowest first. Moving
    // these groups around would change which siblings count as lying behind the control.
    auto* below = new TBlock(form.get(), clLime);
    below->SetParent(form.get());
    below->SetBounds(0, 0, 20, 20);          // reaches in from the top left
    auto* inside = new TBlock(form.get(), clGreen);
    inside->SetParent(form.get());
    inside->SetBounds(25, 25, 20, 20);        // starts inside and reaches out
    auto* control = new TBlock(form.get(), clBlack);
    control->SetParent(form.get());
    control->SetBounds(10, 10, 20, 20);
    auto* above = new TBlock(form.get(), clBlue);
    above->SetParent(form.get());
    above->SetBounds(20, 20, 20, 20);
    TBitmap copy;
    copy.SetSize(20, 20);
    // The copy has its origin at the control's top left corner, (10, 10) on the form. Pixel (5, 5)
    // is thus (15, 15) there, inside the lime block, and (17, 17) is (27, 27), inside the green
    // one.
    Mvsysutils::CopyParentImage(control, copy.GetCanvas());
    EXPECT_EQ(copy.GetCanvas()->GetPixels(5, 5), clLime);     // the siblings below, where they overlap
    EXPECT_EQ(copy.GetCanvas()->GetPixels(17, 17), clGreen);
    // This is (22, 22) on the form, covered by the blue block but by neither lower sibling, so the
    // form's own colour must show.
    EXPECT_EQ(copy.GetCanvas()->GetPixels(12, 12), clRed);    // the sibling above is not behind it
    // The paint-copy state may hold only while a sibling is painted into the copy. If it stayed
    // set, later normal painting would run with it.
    EXPECT_FALSE(below->GetControlState().Contains(csPaintCopy));

    // The owner chain up to the last windowed control.
    auto* panel = new TPanel(form.get());
    auto* owned = new TComponent(panel);
    // The search does not stop at the panel, the nearest windowed owner, but goes on to the form
    // that owns it.
    EXPECT_EQ(GetOwnerControl(owned), form.get());
    TComponent plain(nullptr);
    auto* underPlain = new TComponent(&plain);
    // No owner in this chain is a windowed control, so the answer is null and a caller has to
    // check for it.
    EXPECT_EQ(GetOwnerControl(underPlain), nullptr);
}
