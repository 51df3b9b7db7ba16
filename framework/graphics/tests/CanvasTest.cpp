// Pixel rules of the software canvas: line end points, rectangle edges, polygon fill modes, raster
// operations, clipping and the context state.
#include "framework/graphics/Graphics.h"
#include "framework/graphics/Raster.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <memory>
#include <thread>
#include <climits>
#include <vector>

namespace {

// Every surface in these tests starts here. The format is set before the size, and the background
// is painted with the bitmap's own brush, which keeps that colour on return: a shape drawn without
// a brush change is filled in the background colour and shows just its outline.
std::unique_ptr<TBitmap> MakeBitmap(int width, int height, TColor color, TPixelFormat format = pf24bit)
{
    auto bitmap = std::make_unique<TBitmap>();
    bitmap->SetPixelFormat(format);
    bitmap->SetSize(width, height);
    bitmap->GetCanvas()->GetBrush()->SetColor(color);
    bitmap->GetCanvas()->FillRect(Rect(0, 0, width, height));
    return bitmap;
}

struct TPixelCase {
    int X;
    int Y;
    TColor Color;
};

// Reads go through the canvas, so they obey the origin, the mapping mode and the clip in force; a
// pixel outside the clip comes back as clNone, not as its stored colour. Callers that test
// clipping therefore lift the clip first. The expectation is not fatal, so one wrong pixel does
// not hide the rest of the list.
void ExpectPixels(TCanvas* canvas, std::initializer_list<TPixelCase> cases)
{
    for (const TPixelCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "pixel (" << c.X << ", " << c.Y << ")");
        EXPECT_EQ(canvas->GetPixels(c.X, c.Y), c.Color);
    }
}

} // namespace

TEST(CanvasLines, LineLeavesOutItsLastPoint)
{
    auto bitmap = MakeBitmap(12, 12, clWhite);
    TCanvas* canvas = bitmap->GetCanvas();
    canvas->MoveTo(1, 1);
    canvas->LineTo(5, 1);
    // A slanted line follows the same rule as a level one. From (1, 3) towards (4, 6) it paints
    // (1, 3), (2, 4) and (3, 5) and stops short of (4, 6).
    canvas->MoveTo(1, 3);
    canvas->LineTo(4, 6);
    // The pen moves to the end point although that pixel stays unpainted. A following LineTo
    // starts there and paints it, which is how chained segments meet without a gap or a double
    // pixel.
    EXPECT_EQ(canvas->GetPenPos(), Point(4, 6));
    ExpectPixels(canvas, {{1, 1, clBlack}, {4, 1, clBlack}, {5, 1, clWhite}, {0, 1, clWhite},
                          {1, 3, clBlack}, {3, 5, clBlack}, {4, 6, clWhite}});
}

TEST(CanvasLines, PolylineDrawsEveryCornerOnceAndLeavesOutTheEnd)
{
    // XOR shows a pixel painted twice: a corner drawn by both segments would come back white.
    auto bitmap = MakeBitmap(10, 10, clWhite);
    TCanvas* canvas = bitmap->GetCanvas();
    canvas->GetPen()->SetMode(pmXor);
    // White XOR white is black and black XOR white is white again, so one pass turns a pixel black
    // and a second pass, or a double hit within one pass, turns it back.
    canvas->GetPen()->SetColor(clWhite);
    const TPoint points[] = {{1, 1}, {6, 1}, {6, 6}};
    canvas->Polyline(points, 3);
    ExpectPixels(canvas, {{1, 1, clBlack}, {6, 1, clBlack}, {6, 5, clBlack}, {6, 6, clWhite}});
    // Drawing the same points again must undo the first pass completely. That works just when both
    // passes touch the same pixels the same number of times.
    canvas->Polyline(points, 3);
    ExpectPixels(canvas, {{1, 1, clWhite}, {6, 1, clWhite}, {6, 5, clWhite}});
}

TEST(CanvasShapes, RectangleLeavesOutRightAndBottomEdges)
{
    auto bitmap = MakeBitmap(10, 10, clWhite);
    TCanvas* canvas = bitmap->GetCanvas();
    canvas->GetPen()->SetColor(clRed);
    canvas->GetBrush()->SetColor(clBlue);
    // Corners (1, 1) and (6, 5) give columns 1 to 5 and rows 1 to 4. The pen takes the outermost
    // ring of these, which leaves columns 2 to 4 of rows 2 and 3 for the brush.
    canvas->Rectangle(1, 1, 6, 5);
    ExpectPixels(canvas, {{1, 1, clRed}, {5, 1, clRed}, {1, 4, clRed}, {5, 4, clRed}, {3, 2, clBlue},
                          {4, 3, clBlue}, {6, 1, clWhite}, {3, 5, clWhite}, {0, 0, clWhite}});
}

TEST(CanvasShapes, FillAndFrameRectCoverTheHalfOpenRectangle)
{
    auto bitmap = MakeBitmap(10, 10, clWhite);
    TCanvas* canvas = bitmap->GetCanvas();
    canvas->GetBrush()->SetColor(clGreen);
    // Right and bottom are exclusive: columns 2 to 4 and rows 2 to 3 are painted, so (4, 3) is the
    // last green pixel.
    canvas->FillRect(Rect(2, 2, 5, 4));
    canvas->GetBrush()->SetColor(clRed);
    // The frame is drawn with the brush, not the pen, one pixel thick and inside the rectangle. It
    // covers columns 6 and 8 and rows 1 and 8, and (7, 4) between them keeps its white.
    canvas->FrameRect(Rect(6, 1, 9, 9));
    ExpectPixels(canvas, {{2, 2, clGreen}, {4, 3, clGreen}, {5, 3, clWhite}, {4, 4, clWhite},
                          {6, 1, clRed}, {8, 8, clRed}, {7, 4, clWhite}, {9, 4, clWhite}, {7, 9, clWhite}});
}

TEST(CanvasShapes, EllipseStaysInsideItsBoundingBox)
{
    auto bitmap = MakeBitmap(14, 14, clWhite);
    TCanvas* canvas = bitmap->GetCanvas();
    canvas->GetBrush()->SetColor(clYellow);
    // A box from 2 to 12 allows pixels 2 to 11. The outline must touch all four sides, at (2, 6),
    // (11, 6), (6, 2) and (6, 11), while the corners of the box stay white.
    canvas->Ellipse(2, 2, 12, 12);
    ExpectPixels(canvas, {{2, 6, clBlack}, {11, 6, clBlack}, {6, 2, clBlack}, {6, 11, clBlack},
                          {7, 7, clYellow}, {12, 6, clWhite}, {6, 12, clWhite}, {2, 2, clWhite}, {11, 11, clWhite}});
}

TEST(CanvasShapes, StarFillDependsOnThePolygonFillMode)
{
    // A five-pointed star drawn in one stroke overlaps itself: its centre is covered twice.
    const TPoint star[] = {{20, 2}, {32, 38}, {1, 15}, {39, 15}, {8, 38}};
    for (int mode : {ALTERNATE, WINDING}) {
        SCOPED_TRACE(mode == ALTERNATE ? "alternate" : "winding");
        auto bitmap = MakeBitmap(41, 41, clWhite);
        TCanvas* canvas = bitmap->GetCanvas();
        // Without an outline every navy pixel comes from the fill, so the fill mode alone decides
        // what is read below.
        canvas->GetPen()->SetStyle(psClear);
        canvas->GetBrush()->SetColor(clNavy);
        // The fill mode belongs to the device context and is set through the handle; Polygon picks
        // it up from there, so it has to be in place before the call.
        SetPolyFillMode(canvas->GetHandle(), mode);
        canvas->Polygon(star, 5);
        // The outline winds twice round the centre. Two is even, so ALTERNATE leaves it unfilled,
        // and it is not zero, so WINDING fills it. A point of the star is wound round once and is
        // filled in both modes.
        EXPECT_EQ(canvas->GetPixels(20, 22), mode == ALTERNATE ? clWhite : clNavy);
        EXPECT_EQ(canvas->GetPixels(20, 8), clNavy);   // a point of the star
        EXPECT_EQ(canvas->GetPixels(3, 30), clWhite);  // outside
    }
}

TEST(CanvasRasterOps, BitBltEvaluatesTernaryCodes)
{
    // One pixel each: source 0x0000FF33 in RGB terms, destination and pattern chosen so every bit
    // combination occurs; expected values follow the operation's formula.
    const TColor source = 0x33CC0F;
    const TColor dest = 0x5A0FF0;
    // The highest bytes alone cover all eight combinations: source 0x33 is 00110011, destination
    // 0x5A is 01011010 and pattern 0x0F is 00001111, and no two bit columns agree in all three. An
    // operation with one wrong entry in its truth table therefore gives a wrong colour in at least
    // one bit.
    const TColor pattern = 0x0F33CC;
    struct TCase {
        DWORD Rop;
        // A complement also sets the bits above the 24 colour bits, so the formulas with ~ are
        // masked with 0xFFFFFF. For 0x00E20746 the highest byte works out as (0x33 & 0x0F) | (0xCC
        // & 0x5A) = 0x03 | 0x48 = 0x4B.
        TColor Expected;
    } cases[] = {
        {SRCCOPY, source},
        {SRCAND, source & dest},
        {SRCPAINT, source | dest},
        {SRCINVERT, source ^ dest},
        {SRCERASE, source & ~dest & 0xFFFFFF},
        {NOTSRCCOPY, ~source & 0xFFFFFF},
        {DSTINVERT, ~dest & 0xFFFFFF},
        {MERGECOPY, source & pattern},
        {PATCOPY, pattern},
        {PATINVERT, pattern ^ dest},
        {BLACKNESS, 0},
        {WHITENESS, 0xFFFFFF},
        {0x00E20746, (source & pattern) | (~source & dest & 0xFFFFFF)},
        {0x00DD0228, (source | ~dest) & 0xFFFFFF},
        {0x0030032A, pattern & ~source & 0xFFFFFF},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << "rop " << c.Rop);
        auto src = MakeBitmap(2, 2, source);
        auto dst = MakeBitmap(2, 2, dest);
        // The pattern operand is the brush of the destination canvas. It can be set only now,
        // because MakeBitmap used the same brush to paint the destination colour.
        dst->GetCanvas()->GetBrush()->SetColor(pattern);
        HDC dc = dst->GetCanvas()->GetHandle();
        // The block is one pixel wide and high on a 2 by 2 surface, so the neighbour at (1, 0)
        // shows whether the operation spilled over.
        ASSERT_TRUE(BitBlt(dc, 0, 0, 1, 1, src->GetCanvas()->GetHandle(), 0, 0, c.Rop));
        EXPECT_EQ(dst->GetCanvas()->GetPixels(0, 0), c.Expected);
        EXPECT_EQ(dst->GetCanvas()->GetPixels(1, 0), dest);
    }
}

// The raster code takes the brush where a source bit is 1 and keeps the destination where it is 0.
// White has all its colour bits set and black has none, so a two-colour mask picks whole pixels.
TEST(CanvasRasterOps, MaskCopyPaintsTheBrushWhereTheMaskIsWhite)
{
    auto mask = MakeBitmap(4, 1, clBlack);
    mask->GetCanvas()->SetPixels(1, 0, clWhite);
    mask->GetCanvas()->SetPixels(3, 0, clWhite);
    auto face = MakeBitmap(4, 1, clSilver);
    // A second face colour under a black mask pixel shows that the old pixel itself is kept, not
    // merely some common background.
    face->GetCanvas()->SetPixels(0, 0, clMaroon);
    TCanvas* canvas = face->GetCanvas();
    canvas->GetBrush()->SetColor(clLime);
    // CopyRect has no raster code among its arguments; it takes the operation from the canvas's
    // copy mode.
    canvas->SetCopyMode(0x00E20746);
    canvas->CopyRect(Rect(0, 0, 4, 1), mask->GetCanvas(), Rect(0, 0, 4, 1));
    ExpectPixels(canvas, {{0, 0, clMaroon}, {1, 0, clLime}, {2, 0, clSilver}, {3, 0, clLime}});
}

// Pixel 0 of the glyph has the key colour and pixel 1 does not. With a clear brush the key pixel
// leaves the target as it was, with a solid one it becomes the brush colour; the other pixel is
// copied in both cases.
TEST(CanvasRasterOps, BrushCopyLeavesOutOrFillsTheKeyColour)
{
    auto glyph = MakeBitmap(2, 1, clFuchsia);
    glyph->GetCanvas()->SetPixels(1, 0, clGreen);
    for (bool solid : {false, true}) {
        SCOPED_TRACE(solid ? "solid brush" : "clear brush");
        auto target = MakeBitmap(2, 1, clWhite);
        TCanvas* canvas = target->GetCanvas();
        canvas->GetBrush()->SetColor(clBlue);
        if (!solid)
            canvas->GetBrush()->SetStyle(bsClear);
        canvas->BrushCopy(Rect(0, 0, 2, 1), glyph.get(), Rect(0, 0, 2, 1), clFuchsia);
        ExpectPixels(canvas, {{0, 0, solid ? clBlue : clWhite}, {1, 0, clGreen}});
    }
}

TEST(CanvasClip, SelectedRegionLimitsDrawingUntilLifted)
{
    auto bitmap = MakeBitmap(20, 20, clWhite);
    TCanvas* canvas = bitmap->GetCanvas();
    const TPoint triangle[] = {{0, 0}, {10, 0}, {0, 10}};
    HRGN region = CreatePolygonRgn(triangle, 3, ALTERNATE);
    HRGN square = CreateRectRgn(12, 12, 15, 15);
    // The region serves as operand and as result, so the combination must read its input before
    // overwriting it. The triangle and the square do not touch, hence a complex region, and a
    // failure here would make the rest of the test meaningless.
    ASSERT_EQ(CombineRgn(region, region, square, RGN_OR), COMPLEXREGION);
    SelectClipRgn(canvas->GetHandle(), region);
    DeleteObject(square);
    DeleteObject(region);   // the context keeps its own copy
    canvas->GetBrush()->SetColor(clRed);
    canvas->FillRect(Rect(0, 0, 20, 20));
    // The clip box spans both pieces, from the triangle's corner at (0, 0) to the square's end at
    // (15, 15), including the empty space between them. It has to be asked while the region is
    // still selected.
    EXPECT_EQ(canvas->GetClipRect(), Rect(0, 0, 15, 15));
    EXPECT_EQ(canvas->GetPixels(19, 19), clNone);   // outside the clip nothing can be read
    // A zero region lifts the clip. Only then can the unpainted pixels be read as white: (8, 1)
    // lies inside the triangle since 8 + 1 is less than 10, while (9, 1) reaches its slanted edge
    // and is left out.
    SelectClipRgn(canvas->GetHandle(), 0);
    ExpectPixels(canvas, {{1, 1, clRed}, {8, 1, clRed}, {9, 1, clWhite}, {6, 6, clWhite},
                          {12, 12, clRed}, {14, 14, clRed}, {15, 14, clWhite}, {19, 19, clWhite}});
    canvas->FillRect(Rect(0, 0, 20, 20));
    EXPECT_EQ(canvas->GetPixels(19, 19), clRed);
}

TEST(CanvasClip, RegionOperations)
{
    HRGN a = CreateRectRgn(0, 0, 10, 10);
    HRGN b = CreateRectRgn(5, 5, 15, 15);
    // CombineRgn needs an existing region to write its result to. An empty one will do, and it is
    // reused by all the cases because each combination replaces what it held.
    HRGN r = CreateRectRgn(0, 0, 0, 0);
    struct TCase {
        int Mode;
        TPoint Inside;
        TPoint Outside;
        // The box depends on the mode: the overlap of the two squares is 5 to 10 both ways. Taking
        // b away from a cuts off a corner, yet what is left still touches all four sides of a, so
        // its box stays 0 to 10.
        TRect Box;
    } cases[] = {
        {RGN_AND, {5, 5}, {4, 4}, {5, 5, 10, 10}},
        {RGN_OR, {14, 14}, {12, 2}, {0, 0, 15, 15}},
        {RGN_XOR, {2, 2}, {7, 7}, {0, 0, 15, 15}},
        {RGN_DIFF, {2, 9}, {5, 5}, {0, 0, 10, 10}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Mode);
        // The kind of region differs between the cases, so the return value is just checked for
        // not being an error.
        EXPECT_NE(CombineRgn(r, a, b, c.Mode), ERROR);
        EXPECT_TRUE(PtInRegion(r, c.Inside.X, c.Inside.Y));
        EXPECT_FALSE(PtInRegion(r, c.Outside.X, c.Outside.Y));
        TRect box;
        GetRgnBox(r, &box);
        EXPECT_EQ(box, c.Box);
    }
    // The region is moved in place to columns 3 to 12 and rows 4 to 13. The first column outside
    // is 13, which the second check below reads.
    EXPECT_EQ(OffsetRgn(a, 3, 4), SIMPLEREGION);
    EXPECT_TRUE(PtInRegion(a, 3, 4));
    EXPECT_FALSE(PtInRegion(a, 13, 4));
    // A region minus itself is empty, which is reported as NULLREGION. That is a valid result and
    // must stay distinct from ERROR.
    EXPECT_EQ(CombineRgn(r, a, a, RGN_DIFF), NULLREGION);
    for (HRGN h : {a, b, r})
        EXPECT_TRUE(DeleteObject(h));
    // A deleted handle is refused, not followed.
    EXPECT_FALSE(PtInRegion(a, 3, 4));
    // A combination with deleted operands has to report ERROR rather than NULLREGION, so that a
    // caller can tell a bad handle from an empty result.
    EXPECT_EQ(CombineRgn(r, a, b, RGN_OR), ERROR);
}

TEST(CanvasClip, PolygonRegionsCoverExactlyThePixelsAFilledPolygonCovers)
{
    // One fill rule for both: a window region cut from a polygon must match the polygon drawn there.
    const std::vector<TPoint> shapes[] = {
        {{20, 2}, {32, 38}, {1, 15}, {39, 15}, {8, 38}},   // self-overlapping star
        {{3, 3}, {30, 7}, {25, 33}, {5, 20}},              // slanted edges
        {{0, 0}, {17, 0}, {17, 17}, {0, 17}},              // square: right and bottom edges left out
    };
    for (const std::vector<TPoint>& shape : shapes) {
        for (int mode : {ALTERNATE, WINDING}) {
            SCOPED_TRACE(testing::Message() << "shape of " << shape.size() << " points, mode " << mode);
            auto drawn = MakeBitmap(41, 41, clWhite);
            // The pen would paint the edge pixels as well, including the right and bottom ones
            // that the fill leaves out, and the comparison is with the filled area alone.
            drawn->GetCanvas()->GetPen()->SetStyle(psClear);
            drawn->GetCanvas()->GetBrush()->SetColor(clNavy);
            SetPolyFillMode(drawn->GetCanvas()->GetHandle(), mode);
            drawn->GetCanvas()->Polygon(shape);
            HRGN region = CreatePolygonRgn(shape.data(), static_cast<int>(shape.size()), mode);
            // All 41 by 41 pixels are compared, but the differences are counted and reported once,
            // so a wrong fill rule gives one message per shape and mode instead of hundreds.
            int differing = 0;
            for (int y = 0; y < 41; ++y)
                for (int x = 0; x < 41; ++x)
                    if ((drawn->GetCanvas()->GetPixels(x, y) == clNavy) != static_cast<bool>(PtInRegion(region, x, y)))
                        ++differing;
            EXPECT_EQ(differing, 0);
            DeleteObject(region);
        }
    }

    // Two polygons in one region; reversed corners of a rectangle region are put in order.
    const TPoint points[] = {{0, 0}, {4, 0}, {4, 4}, {0, 4}, {10, 10}, {14, 10}, {14, 14}, {10, 14}};
    // The points of both polygons lie in one array; the counts say that the first four belong to
    // one polygon and the next four to the other.
    const int counts[] = {4, 4};
    HRGN pair = CreatePolyPolygonRgn(points, counts, 2, ALTERNATE);
    // The corners come in as (14, 14) and (10, 10). Once ordered, the region covers 10 to 13 both
    // ways, the same half-open square as the second polygon.
    HRGN reversed = CreateRectRgn(14, 14, 10, 10);
    struct TCase {
        TPoint Point;
        bool Inside;
    } cases[] = {{{0, 0}, true}, {{3, 3}, true}, {{4, 3}, false}, {{7, 7}, false}, {{10, 10}, true}, {{13, 13}, true},
                 {{14, 13}, false}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Point.X << ", " << c.Point.Y);
        EXPECT_EQ(static_cast<bool>(PtInRegion(pair, c.Point.X, c.Point.Y)), c.Inside);
    }
    EXPECT_TRUE(PtInRegion(reversed, 10, 10));
    EXPECT_TRUE(PtInRegion(reversed, 13, 13));
    EXPECT_FALSE(PtInRegion(reversed, 14, 13));
    TRect box;
    GetRgnBox(pair, &box);
    EXPECT_EQ(box, Rect(0, 0, 14, 14));
    DeleteObject(pair);
    DeleteObject(reversed);
}

TEST(CanvasState, LockIsRecursiveAndKeepsOtherThreadsOut)
{
    auto bitmap = MakeBitmap(2, 2, clWhite);
    TCanvas* canvas = bitmap->GetCanvas();
    // The attempt has to come from another thread, because the thread that holds a recursive lock
    // could simply take it again. The join comes before the result is read, so the two threads do
    // not race on it, and a lock that was obtained is given back by the thread that took it.
    auto tryFromAnotherThread = [canvas] {
        bool got = false;
        std::thread other([&] {
            got = canvas->TryLock();
            if (got)
                canvas->Unlock();
        });
        other.join();
        return got;
    };
    canvas->Lock();
    // The second Lock by the same thread must return at once instead of blocking. The count rises
    // to 2, and other threads stay out until Unlock has been called as often as Lock.
    canvas->Lock();
    EXPECT_EQ(canvas->GetLockCount(), 2);
    EXPECT_FALSE(tryFromAnotherThread());
    canvas->Unlock();
    EXPECT_FALSE(tryFromAnotherThread());   // still held once
    canvas->Unlock();
    EXPECT_EQ(canvas->GetLockCount(), 0);
    EXPECT_TRUE(tryFromAnotherThread());
}

TEST(CanvasState, SaveAndRestoreBringBackOriginAndClip)
{
    auto bitmap = MakeBitmap(10, 10, clWhite);
    TCanvas* canvas = bitmap->GetCanvas();
    HDC dc = canvas->GetHandle();
    // SaveDC returns the number of the saved state, which RestoreDC needs to find it again.
    const int saved = SaveDC(dc);
    SetViewportOrgEx(dc, 3, 2, nullptr);
    IntersectClipRect(dc, 0, 0, 2, 2);   // logical, so device (3, 2) .. (5, 4)
    canvas->GetBrush()->SetColor(clRed);
    // The fill asks for ten by ten logical pixels from the moved origin, and the clip cuts it to
    // two by two.
    canvas->FillRect(Rect(0, 0, 10, 10));
    // Reads use logical coordinates too: (0, 0) is device pixel (3, 2) here. Logical (2, 0) is
    // device (5, 2), just past the clip, and so reads as clNone.
    ExpectPixels(canvas, {{0, 0, clRed}, {1, 1, clRed}, {2, 0, clNone}});
    ASSERT_TRUE(RestoreDC(dc, saved));
    // With origin and clip restored, coordinates are device pixels again. The same red pixels are
    // now found at (3, 2) and (4, 3), and (0, 0) was not reached.
    ExpectPixels(canvas, {{3, 2, clRed}, {4, 3, clRed}, {5, 3, clWhite}, {0, 0, clWhite}});
    // Restoring a state uses it up, so the same number is refused the second time.
    EXPECT_FALSE(RestoreDC(dc, saved));
}

TEST(CanvasState, EachSavedStateKeepsTheClipItHadWhateverTheClipBecomesAfterIt)
{
    // Saved states and the current one share a clip until it changes: a change after a save (narrowed,
    // cut by a hole, lifted) never reaches the clip a saved state brings back. The pixels are read with
    // the clip lifted (a save of its own around the look).
    auto bitmap = MakeBitmap(10, 10, clWhite);
    TCanvas* canvas = bitmap->GetCanvas();
    HDC dc = canvas->GetHandle();
    // The rectangle covers the whole surface, so the pixels that change colour are exactly those
    // the current clip lets through.
    auto fill = [&](TColor color) {
        canvas->GetBrush()->SetColor(color);
        canvas->FillRect(Rect(0, 0, 10, 10));
    };
    // Reading under the clip would give clNone for the very pixels that should prove untouched.
    // The save and restore are paired inside the lambda, so the numbers saved by the test stay
    // valid and the clip under test is back afterwards.
    auto look = [&](std::initializer_list<TPixelCase> cases) {
        const int saved = SaveDC(dc);
        SelectClipRgn(dc, 0);
        ExpectPixels(canvas, cases);
        RestoreDC(dc, saved);
    };
    IntersectClipRect(dc, 1, 1, 9, 9);
    const int outer = SaveDC(dc);
    ExcludeClipRect(dc, 4, 4, 6, 6);
    const int holed = SaveDC(dc);
    // This leaves a single pixel, (2, 2), of the clip. It is narrowed after the second save, so
    // the state saved there must still have the full area with its hole.
    IntersectClipRect(dc, 2, 2, 3, 3);
    fill(clRed);
    look({{2, 2, clRed}, {3, 3, clWhite}, {1, 1, clWhite}});
    SelectClipRgn(dc, 0);
    fill(clBlue);
    look({{0, 0, clBlue}, {9, 9, clBlue}});
    // This goes back past the narrowing and the lifting. The clip is 1 to 8 both ways without the
    // four centre pixels, which is why (4, 4), (5, 5) and the outer ring keep the blue of the fill
    // before.
    ASSERT_TRUE(RestoreDC(dc, holed));
    fill(clLime);
    look({{1, 1, clLime}, {8, 8, clLime}, {4, 4, clBlue}, {5, 5, clBlue}, {0, 0, clBlue}, {9, 9, clBlue}});
    // The outer state was saved before the hole was cut, so the centre is painted now, while the
    // ring at 0 and 9 stays outside the first rectangle.
    ASSERT_TRUE(RestoreDC(dc, outer));
    fill(clYellow);
    look({{4, 4, clYellow}, {1, 1, clYellow}, {8, 8, clYellow}, {0, 0, clBlue}, {9, 9, clBlue}});
}

TEST(CanvasState, IntersectClipRectCutsToTheSurfaceAndToTheClipBefore)
{
    // Rectangles inside, across the edges, reversed, empty and outside: the painted pixels are the
    // rectangle's within the surface, and a second rectangle narrows the first.
    struct TCase {
        TRect First;
        TRect Second;   // left == right: none
        int Result;
    };
    // Some cases by their numbers: {5, 4, 2, 1} is reversed and means columns 2 to 4 and rows 1 to
    // 3; {9, 0, 12, 6} starts to the right of the eight-pixel surface, so nothing is left; {1, 1,
    // 6, 5} with {9, 9, 3, 2} leaves columns 3 to 5 and rows 2 to 4.
    const TCase cases[] = {
        {{1, 1, 4, 3}, {}, SIMPLEREGION},
        {{-5, -5, 3, 2}, {}, SIMPLEREGION},
        {{6, 4, 20, 20}, {}, SIMPLEREGION},
        {{5, 4, 2, 1}, {}, SIMPLEREGION},
        {{2, 2, 2, 5}, {}, NULLREGION},
        {{9, 0, 12, 6}, {}, NULLREGION},
        {{0, 0, 8, 6}, {3, -1, 5, 9}, SIMPLEREGION},
        {{0, 0, 4, 6}, {5, 0, 8, 6}, NULLREGION},
        {{1, 1, 4, 3}, {0, 0, 8, 6}, SIMPLEREGION},
        {{1, 1, 6, 5}, {9, 9, 3, 2}, SIMPLEREGION},
        {{2, 1, 5, 4}, {2, 1, 5, 4}, SIMPLEREGION},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.First.Left << "," << c.First.Top << "," << c.First.Right << ","
                                        << c.First.Bottom);
        auto bitmap = MakeBitmap(8, 6, clWhite);
        TCanvas* canvas = bitmap->GetCanvas();
        HDC dc = canvas->GetHandle();
        // The state is saved before the clip is touched, so that restoring it lifts the clip for
        // the check.
        const int saved = SaveDC(dc);
        int result = IntersectClipRect(dc, c.First.Left, c.First.Top, c.First.Right, c.First.Bottom);
        // This is the expected rule written independently of the canvas: corners in either order,
        // with the smaller side included and the larger one left out. Equal sides make it false
        // for all pixels, which covers the empty rectangle.
        auto inside = [](const TRect& r, int x, int y) {
            return x >= std::min(r.Left, r.Right) && x < std::max(r.Left, r.Right) && y >= std::min(r.Top, r.Bottom) &&
                   y < std::max(r.Top, r.Bottom);
        };
        // A second rectangle written as {} has left and right both zero and counts as absent. With
        // one present, its result replaces the first, since the return value describes the clip
        // after both cuts.
        const bool second = c.Second.Left != c.Second.Right;
        if (second)
            result = IntersectClipRect(dc, c.Second.Left, c.Second.Top, c.Second.Right, c.Second.Bottom);
        EXPECT_EQ(result, c.Result);
        canvas->GetBrush()->SetColor(clRed);
        canvas->FillRect(Rect(-10, -10, 20, 20));
        RestoreDC(dc, saved);   // pixels outside the clip read as none
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 8; ++x) {
                // The loops run over the surface alone, so the cut to the surface needs no term of
                // its own here.
                const bool red = inside(c.First, x, y) && (!second || inside(c.Second, x, y));
                EXPECT_EQ(canvas->GetPixels(x, y), red ? clRed : clWhite) << x << "," << y;
            }
    }
}

TEST(CanvasState, PixelsOutsideTheSurfaceReadAsNone)
{
    auto bitmap = MakeBitmap(4, 4, clWhite);
    TCanvas* canvas = bitmap->GetCanvas();
    // Writes outside the surface are dropped without an error. The index equal to the size is
    // already outside: (4, 4) is refused, while (3, 3) below is the last valid pixel.
    canvas->SetPixels(-1, 0, clRed);
    canvas->SetPixels(4, 4, clRed);
    EXPECT_EQ(canvas->GetPixels(-1, 0), clNone);
    EXPECT_EQ(canvas->GetPixels(0, 4), clNone);
    canvas->SetPixels(3, 3, clRed);
    EXPECT_EQ(canvas->GetPixels(3, 3), clRed);
}

TEST(CanvasState, FocusRectInvertsEveryOtherPixelAndUndoesItself)
{
    auto bitmap = MakeBitmap(8, 8, clWhite);
    TCanvas* canvas = bitmap->GetCanvas();
    canvas->DrawFocusRect(Rect(0, 0, 6, 6));
    // The inverted pixels are those on the one-pixel frame whose x and y add up to an even number.
    // (0, 0), (2, 0) and (5, 1) qualify, (1, 0) is odd, and (2, 2) is even but lies inside the
    // frame.
    ExpectPixels(canvas, {{0, 0, clBlack}, {1, 0, clWhite}, {2, 0, clBlack}, {5, 1, clBlack}, {2, 2, clWhite}});
    // Inverting the same pixels again restores them, so a focus frame can be removed without
    // saving what was under it.
    canvas->DrawFocusRect(Rect(0, 0, 6, 6));
    ExpectPixels(canvas, {{0, 0, clWhite}, {2, 0, clWhite}, {5, 1, clWhite}});
}

TEST(CanvasState, TextOutOnSolidBrushTurnsTransparentAfterSetBkMode)
{
    // The context keeps the mode set through its handle until the brush changes.
    auto bitmap = MakeBitmap(60, 20, clWhite);
    TCanvas* canvas = bitmap->GetCanvas();
    canvas->GetBrush()->SetColor(clYellow);
    // The brush colour is set first and the mode after it. The other way round the brush change
    // would bring back the opaque background, as the second half of the test shows.
    SetBkMode(canvas->GetHandle(), TRANSPARENT);
    canvas->TextOut(0, 0, AnsiString("I"));
    EXPECT_EQ(canvas->GetPixels(0, 0), clWhite);
    // A change of brush makes the text background follow the brush again, so the cell behind the
    // letter is filled with the new colour from its corner at (0, 0).
    canvas->GetBrush()->SetColor(clAqua);
    canvas->TextOut(0, 0, AnsiString("I"));
    EXPECT_EQ(canvas->GetPixels(0, 0), clAqua);
}

TEST(CanvasState, PixelFormatsKeepTheirOwnBytes)
{
    auto bitmap = MakeBitmap(10, 2, clWhite, pf24bit);
    // Three bytes per pixel put pixel 1 at bytes 3 to 5. The three components differ, so a swapped
    // order would show.
    bitmap->GetCanvas()->SetPixels(1, 0, RGB(10, 20, 30));
    const Byte* row = static_cast<const Byte*>(bitmap->ScanLine(0));
    EXPECT_EQ(row[3], 30);   // blue first
    EXPECT_EQ(row[4], 20);
    EXPECT_EQ(row[5], 10);

    auto mono = MakeBitmap(10, 2, clWhite, pf1bit);
    mono->GetCanvas()->GetPen()->SetColor(clBlack);
    mono->GetCanvas()->MoveTo(0, 1);
    // The line covers pixels 0 to 8 of ten. The leftmost pixel is the highest bit and white is a 1
    // bit, so the first byte becomes 0x00. In the second byte the mask 0xC0 keeps pixels 8 and 9,
    // and the rest of that byte belongs to no pixel.
    mono->GetCanvas()->LineTo(9, 1);
    const Byte* bits = static_cast<const Byte*>(mono->ScanLine(1));
    EXPECT_EQ(bits[0], 0x00);
    EXPECT_EQ(bits[1] & 0xC0, 0x40);   // pixel 8 black, pixel 9 (left out) white
    EXPECT_EQ(static_cast<const Byte*>(mono->ScanLine(0))[0], 0xFF);
    // The bitmap has rows 0 and 1. Asking for a row past the end throws instead of returning a
    // pointer behind the pixel data.
    EXPECT_THROW(mono->ScanLine(2), EInvalidGraphicOperation);
}

TEST(CanvasShapes, PieChordAndArcFollowTheSweepCounterClockwise)
{
    // From the radial through the east point to the one through the north point: the top-right quarter.
    struct TCase {
        const char* Name;
        // The three methods share one signature, so a member pointer lets a single call with the
        // same box and radial points drive them all.
        void (TCanvas::*Draw)(int, int, int, int, int, int, int, int);
        TColor AtQuarter;      // (16, 4), inside the quarter, between the chord and the arc
        TColor NearCentre;     // (11, 8): inside the pie, behind the chord
        TColor OtherQuarter;   // (5, 15)
    } cases[] = {
        {"pie", &TCanvas::Pie, clYellow, clYellow, clWhite},
        {"chord", &TCanvas::Chord, clYellow, clWhite, clWhite},
        {"arc", &TCanvas::Arc, clWhite, clWhite, clWhite},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        auto bitmap = MakeBitmap(21, 21, clWhite);
        TCanvas* canvas = bitmap->GetCanvas();
        canvas->GetBrush()->SetColor(clYellow);
        (canvas->*c.Draw)(0, 0, 20, 20, 20, 10, 10, 0);
        // The centre is (10, 10), and the chord joins (20, 10) and (10, 0), that is x - y = 10.
        // (16, 4) gives 12 and lies beyond it towards the arc, (11, 8) gives 3 and lies on the
        // centre side. (17, 3) is on the curve itself, about 9.9 from the centre, and is black for
        // all three; (2, 17) lies in the opposite quarter, which the sweep does not reach.
        ExpectPixels(canvas, {{16, 4, c.AtQuarter}, {11, 8, c.NearCentre}, {5, 15, c.OtherQuarter}, {17, 3, clBlack},
                              {2, 17, clWhite}});
    }
}

TEST(CanvasShapes, AnArcIsAsWideAsItsPen)
{
    // The top-right quarter of a circle of radius 15 about (20, 20), drawn with a pen five pixels wide: the
    // band from radius 13 to 17 is covered, the centre side and the outside are not, nor the other quarters.
    auto bitmap = MakeBitmap(41, 41, clWhite);
    TCanvas* canvas = bitmap->GetCanvas();
    canvas->GetPen()->SetWidth(5);
    canvas->Arc(5, 5, 35, 35, 35, 20, 20, 5);
    // By distance from (20, 20): (24, 4) is 16.5 away and (24, 7) is 13.6, both within the band,
    // while (24, 1) at 19.4 and (24, 10) at 10.8 fall outside. (4, 24) and (7, 24) have the right
    // distance but lie on the left side, which the sweep leaves out.
    ExpectPixels(canvas, {{24, 1, clWhite}, {24, 4, clBlack}, {24, 5, clBlack}, {24, 7, clBlack}, {24, 10, clWhite},
                          {7, 24, clWhite}, {4, 24, clWhite}});

    // Arcs at the ends of the coordinate range leave the surface alone; a pen wider than the surface,
    // round at its ends, covers all of it, in a moment.
    canvas->Arc(INT_MAX - 10, INT_MAX - 10, INT_MAX, INT_MAX, INT_MAX, INT_MAX - 5, INT_MAX - 5, INT_MAX - 10);
    canvas->Arc(INT_MIN, INT_MIN, INT_MIN + 10, INT_MIN + 10, INT_MIN + 10, INT_MIN + 5, INT_MIN + 5, INT_MIN);
    ExpectPixels(canvas, {{0, 0, clWhite}, {40, 40, clWhite}});
    // Half of this width already reaches far beyond the surface. Adding it to a coordinate or
    // squaring it would overflow int, so the pen has to be limited before such sums are made.
    canvas->GetPen()->SetWidth(INT_MAX);
    canvas->Arc(5, 5, 35, 35, 35, 20, 20, 5);
    ExpectPixels(canvas, {{0, 0, clBlack}, {40, 40, clBlack}, {4, 24, clBlack}});
}

TEST(CanvasLines, APenWiderThanTheSurfaceCoversItAllAtOnce)
{
    // Lines and the outlines of shapes with a pen, round at its ends, that reaches every corner of the
    // surface cover all of it: a shape has no inside left once the pen is wider than it, and an INT_MAX-wide
    // pen costs no more than one just wide enough, nor reaches past the int range.
    struct Case {
        const char* what;
        // A width of 60 reaches 30 pixels to either side. The farthest surface corner is about 23
        // pixels from the small rectangle's outline, so this pen covers the surface without being
        // extreme.
        int width;
        std::function<void(TCanvas*)> draw;
    } cases[] = {
        {"line", INT_MAX, [](TCanvas* c) { c->MoveTo(5, 5); c->LineTo(30, 12); }},
        {"point-long line", INT_MAX, [](TCanvas* c) { c->MoveTo(20, 20); c->LineTo(20, 20); }},
        {"polyline", INT_MAX, [](TCanvas* c) { c->Polyline({Point(1, 1), Point(30, 5), Point(8, 35)}); }},
        {"rectangle", INT_MAX, [](TCanvas* c) { c->Rectangle(5, 5, 35, 25); }},
        {"ellipse", INT_MAX, [](TCanvas* c) { c->Ellipse(5, 5, 35, 25); }},
        {"rounded rectangle", INT_MAX, [](TCanvas* c) { c->RoundRect(5, 5, 35, 25, 8, 8); }},
        {"small rectangle", 60, [](TCanvas* c) { c->Rectangle(15, 15, 25, 25); }},
        {"small rounded rectangle", 60, [](TCanvas* c) { c->RoundRect(15, 15, 25, 25, 4, 4); }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        auto bitmap = MakeBitmap(41, 41, clWhite);
        TCanvas* canvas = bitmap->GetCanvas();
        // With a clear brush black can come from the pen alone, so the middle pixel proves that no
        // unpainted inside is left within the outline.
        canvas->GetBrush()->SetStyle(bsClear);
        canvas->GetPen()->SetWidth(k.width);
        k.draw(canvas);
        ExpectPixels(canvas, {{0, 0, clBlack}, {40, 0, clBlack}, {0, 40, clBlack}, {40, 40, clBlack}, {20, 15, clBlack}});
    }
}

TEST(CanvasLines, WidePenAndDottedPen)
{
    auto bitmap = MakeBitmap(16, 12, clWhite);
    TCanvas* canvas = bitmap->GetCanvas();
    canvas->GetPen()->SetWidth(3);
    canvas->MoveTo(2, 5);
    canvas->LineTo(10, 5);
    // A pen of width 3 paints rows 4 to 6 around row 5. Its round end also covers the end point
    // (10, 5), which a one-pixel line would leave out, but it does not reach (12, 5).
    ExpectPixels(canvas, {{5, 4, clBlack}, {5, 5, clBlack}, {5, 6, clBlack}, {5, 3, clWhite}, {5, 7, clWhite},
                          {10, 5, clBlack}, {12, 5, clWhite}});

    // Dots of three pixels; the gaps take the background colour unless the brush is clear.
    canvas->GetPen()->SetWidth(1);
    canvas->GetPen()->SetStyle(psDot);
    // Along row 0 the pattern gives black at 0 to 2, yellow at 3 to 5, black at 6 to 8 and yellow
    // at 9 to 11; pixel 12 is the end point and stays white. MoveTo starts the pattern afresh, so
    // row 10 begins with a full dot as well.
    canvas->GetBrush()->SetColor(clYellow);
    canvas->MoveTo(0, 0);
    canvas->LineTo(12, 0);
    canvas->GetBrush()->SetStyle(bsClear);
    canvas->MoveTo(0, 10);
    canvas->LineTo(12, 10);
    ExpectPixels(canvas, {{0, 0, clBlack}, {2, 0, clBlack}, {3, 0, clYellow}, {5, 0, clYellow}, {6, 0, clBlack},
                          {12, 0, clWhite}, {0, 10, clBlack}, {3, 10, clWhite}, {6, 10, clBlack}});
}

TEST(CanvasState, MetricMappingModeScalesAndTurnsTheYAxis)
{
    // 0.1 mm units at 96 pixels per inch: 254 units are 96 pixels, and y grows upwards.
    auto bitmap = MakeBitmap(120, 120, clWhite);
    TCanvas* canvas = bitmap->GetCanvas();
    HDC dc = canvas->GetHandle();
    // SetMapMode returns the mode it replaces, which also confirms that a new context starts in
    // MM_TEXT.
    ASSERT_EQ(SetMapMode(dc, MM_LOMETRIC), MM_TEXT);
    // 254 units of 0.1 mm are 25.4 mm, one inch, hence 96 pixels; 127 units are half of that, 48.
    // The negative y comes out as a positive device row because the axis points up.
    TPoint p[] = {{254, -254}, {127, 0}};
    ASSERT_TRUE(LPtoDP(dc, p, 2));
    EXPECT_EQ(p[0], Point(96, 96));
    EXPECT_EQ(p[1], Point(48, 0));
    // Only the first point is converted back, and it must return to exactly the values it started
    // from.
    ASSERT_TRUE(DPtoLP(dc, p, 1));
    EXPECT_EQ(p[0], Point(254, -254));

    canvas->GetBrush()->SetColor(clRed);
    canvas->FillRect(Rect(0, 0, 254, -254));
    // Pixels are addressed through the mapping mode too, so the check goes back to MM_TEXT to read
    // device pixels 95 and 96 on either side of the edge.
    SetMapMode(dc, MM_TEXT);
    ExpectPixels(canvas, {{0, 0, clRed}, {95, 95, clRed}, {96, 95, clWhite}, {95, 96, clWhite}});

    SetMapMode(dc, MM_LOMETRIC);
    // A negative height asks for the size of the characters without the internal leading. The
    // measured line height includes it and is therefore more than 100 units; the upper bound is
    // loose because it depends on the font.
    canvas->GetFont()->SetHeight(-100);   // 10 mm
    const int height = canvas->TextHeight(AnsiString("Hg"));
    EXPECT_GT(height, 100);
    EXPECT_LT(height, 160);
    TRect r = Rect(0, 0, 0, 0);
    // DT_CALCRECT measures and draws nothing, and -1 means the text ends at its terminating zero.
    // The height is returned as a positive number, while the bottom of the rectangle is negative,
    // since down is negative in this mode.
    EXPECT_EQ(DrawText(dc, "Hg", -1, &r, DT_CALCRECT | DT_SINGLELINE), height);
    EXPECT_EQ(r.Bottom, -height);
    EXPECT_GT(r.Right, 0);
}

TEST(CanvasLines, FarAwayEndPointsAreCutToTheSurface)
{
    auto bitmap = MakeBitmap(10, 10, clWhite);
    TCanvas* canvas = bitmap->GetCanvas();
    // The corners fit an int, but their differences do not: from -2000000000 to 2000000000 is
    // 4000000000, above the limit of 2147483647. Edge arithmetic needs a wider type or clipping
    // first.
    const TPoint triangle[] = {{-2000000000, -2000000000}, {2000000000, 0}, {0, 2000000000}};
    canvas->GetBrush()->SetColor(clRed);
    canvas->GetPen()->SetStyle(psClear);
    canvas->Polygon(triangle, 3);   // covers the whole surface
    canvas->GetPen()->SetStyle(psSolid);
    canvas->MoveTo(0, 5);
    canvas->LineTo(2000000000, 5);
    // The wide line around row 1 covers rows 0 to 2. Row 3 must still show the red of the polygon,
    // so cutting the line to the surface may not change its thickness.
    canvas->GetPen()->SetWidth(3);
    canvas->MoveTo(-1500000000, 1);
    canvas->LineTo(1500000000, 1);
    ExpectPixels(canvas, {{0, 5, clBlack}, {9, 5, clBlack}, {4, 1, clBlack}, {4, 0, clBlack}, {4, 2, clBlack},
                          {4, 3, clRed}});
}

// A 32-bit surface draws plain rectangles and fills straight into its rows when the clip is at most one
// rectangle; a 24-bit one always goes through pixel regions. Both must give the same pixels, also for
// rectangles of no, one and two pixels across and ones that leave the surface or the clip.
TEST(CanvasShapes, RectanglesAndFillsOnThe32BitSurfaceMatchTheRegionPath)
{
    enum TClipKind { ckNone, ckRect, ckComplex };
    // The second rectangle has no width, the third is one pixel wide and the fourth two by two, so
    // these have no inside between their edges. {14, 2, 6, 11} is given with left and right
    // swapped.
    const TRect rects[] = {{2, 2, 12, 9}, {5, 5, 5, 9}, {4, 4, 5, 10}, {3, 3, 5, 5}, {-4, -3, 6, 4},
                           {10, 8, 30, 30}, {14, 2, 6, 11}, {0, 0, 20, 14}};
    for (TClipKind clip : {ckNone, ckRect, ckComplex}) {
        for (TPenStyle penStyle : {psSolid, psInsideFrame, psDot}) {
            for (TBrushStyle brushStyle : {bsSolid, bsClear}) {
                SCOPED_TRACE(testing::Message() << "clip " << clip << ", pen " << penStyle << ", brush " << brushStyle);
                std::unique_ptr<TBitmap> bitmaps[] = {MakeBitmap(20, 14, clWhite, pf24bit), MakeBitmap(20, 14, clWhite, pf32bit)};
                for (auto& bitmap : bitmaps) {
                    TCanvas* canvas = bitmap->GetCanvas();
                    HDC dc = canvas->GetHandle();
                    if (clip != ckNone)
                        IntersectClipRect(dc, 3, 1, 17, 12);
                    // The complex case keeps the rectangle from the step before and cuts a hole
                    // into it. The clip is then more than one rectangle, which forces the 32-bit
                    // surface off its direct path.
                    if (clip == ckComplex)
                        ExcludeClipRect(dc, 8, 5, 10, 7);
                    for (size_t i = 0; i < std::size(rects); ++i) {
                        const TColor colors[] = {clRed, clBlue, clLime, clYellow, clFuchsia, clAqua, clNavy, clMaroon};
                        canvas->GetPen()->SetStyle(penStyle);
                        canvas->GetPen()->SetColor(colors[i]);
                        canvas->GetBrush()->SetStyle(brushStyle);
                        // The offset of three in a table of eight makes the brush colour differ
                        // from the pen colour for each rectangle, so a pixel given to the edge
                        // instead of the inside shows up.
                        canvas->GetBrush()->SetColor(colors[(i + 3) % std::size(colors)]);
                        canvas->Rectangle(rects[i]);
                        // Rectangles 0, 3 and 6 also get a strip two rows high right below them,
                        // which mixes plain fills with outlined shapes. The strip needs a solid
                        // brush; the next round sets the style again.
                        if (i % 3 == 0) {
                            canvas->GetBrush()->SetStyle(bsSolid);
                            canvas->FillRect(Rect(rects[i].Left + 1, rects[i].Bottom, rects[i].Right, rects[i].Bottom + 2));
                        }
                    }
                }
                for (int y = 0; y < 14; ++y)
                    for (int x = 0; x < 20; ++x)
                        ASSERT_EQ(bitmaps[1]->GetCanvas()->GetPixels(x, y), bitmaps[0]->GetCanvas()->GetPixels(x, y))
                            << "pixel (" << x << ", " << y << ")";
            }
        }
    }
}

TEST(CanvasLines, LinesOnThe32BitSurfaceMatchTheGenericPixelPath)
{
    // Level, upright (both ways), slanted, one-point and far-reaching segments, a polyline through the
    // clip's edges and a closed outline: the 32-bit surface writes its pixels in place, the 24-bit one
    // through the surface's generic pixel access.
    enum TClipKind { ckNone, ckRect, ckComplex };
    // A TRect serves as a pair of points here: left and top are the start, right and bottom the
    // end. The order matters, because the line leaves out its end, so {18, 4, 1, 4} paints column
    // 18 but not column 1.
    const TRect lines[] = {{1, 2, 18, 2}, {18, 4, 1, 4}, {5, 0, 5, 14}, {7, 13, 7, 1}, {0, 0, 19, 13}, {19, 1, 2, 9},
                           {9, 9, 9, 9}, {-30, 6, 60, 6}, {12, -40, 12, 50}, {-5, 11, 25, 11}, {3, 12, 3, 20}};
    const TPoint path[] = {{2, 1}, {16, 1}, {16, 12}, {2, 12}, {9, 6}, {9, 3}};
    const TPoint outline[] = {{4, 3}, {14, 3}, {14, 10}, {4, 10}};
    for (TClipKind clip : {ckNone, ckRect, ckComplex}) {
        for (TPenStyle penStyle : {psSolid, psDot}) {
            // In XOR mode a pixel written twice differs from one written once. A surface that
            // repeats or skips a pixel where segments meet or cross is therefore caught, which
            // copy mode would hide.
            for (TPenMode mode : {pmCopy, pmXor}) {
                SCOPED_TRACE(testing::Message() << "clip " << clip << ", pen " << penStyle << ", mode " << mode);
                std::unique_ptr<TBitmap> bitmaps[] = {MakeBitmap(20, 14, clWhite, pf24bit), MakeBitmap(20, 14, clWhite, pf32bit)};
                for (auto& bitmap : bitmaps) {
                    TCanvas* canvas = bitmap->GetCanvas();
                    HDC dc = canvas->GetHandle();
                    if (clip != ckNone)
                        IntersectClipRect(dc, 3, 1, 17, 12);
                    if (clip == ckComplex)
                        ExcludeClipRect(dc, 8, 5, 10, 7);
                    canvas->GetPen()->SetStyle(penStyle);
                    canvas->GetPen()->SetMode(mode);
                    // A clear brush keeps the polygon's inside and the gaps of the dotted pen
                    // unpainted, so what is compared is the line pixels alone.
                    canvas->GetBrush()->SetStyle(bsClear);
                    const TColor colors[] = {clRed, clBlue, clLime, clNavy, clMaroon};
                    for (size_t i = 0; i < std::size(lines); ++i) {
                        canvas->GetPen()->SetColor(colors[i % std::size(colors)]);
                        canvas->MoveTo(lines[i].Left, lines[i].Top);
                        canvas->LineTo(lines[i].Right, lines[i].Bottom);
                    }
                    canvas->GetPen()->SetColor(clFuchsia);
                    canvas->Polyline(path, static_cast<int>(std::size(path)));
                    canvas->GetPen()->SetColor(clTeal);
                    canvas->Polygon(outline, static_cast<int>(std::size(outline)));
                }
                for (int y = 0; y < 14; ++y)
                    for (int x = 0; x < 20; ++x)
                        ASSERT_EQ(bitmaps[1]->GetCanvas()->GetPixels(x, y), bitmaps[0]->GetCanvas()->GetPixels(x, y))
                            << "pixel (" << x << ", " << y << ")";
            }
        }
    }
}

// Draws the same picture on a 24-bit bitmap (the surface's generic pixel access) and a 32-bit one (written
// in place) and expects the two alike pixel by pixel.
template <typename Draw>
void ExpectBothSurfacesAlike(int width, int height, Draw draw)
{
    std::unique_ptr<TBitmap> bitmaps[] = {MakeBitmap(width, height, clWhite, pf24bit),
                                          MakeBitmap(width, height, clWhite, pf32bit)};
    // The callable runs once per bitmap, so it has to set up pen, brush and clip itself and must
    // draw the same both times. Otherwise the comparison would report a difference that no surface
    // caused.
    for (auto& bitmap : bitmaps)
        draw(bitmap->GetCanvas());
    // A mismatch ends this function at the first differing pixel but does not leave the calling
    // test, which goes on with its next combination.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            ASSERT_EQ(bitmaps[1]->GetCanvas()->GetPixels(x, y), bitmaps[0]->GetCanvas()->GetPixels(x, y))
                << "pixel (" << x << ", " << y << ")";
}

TEST(CanvasLines, DashedLinesOnThe32BitSurfaceMatchTheGenericPixelPath)
{
    // Level and upright segments longer than every pattern, both ways, partly outside the clip, then a
    // slanted one and more level ones, so the pattern's place is carried from segment to segment; gaps
    // transparent and opaque.
    const TPoint path[] = {{-7, 2}, {60, 2}, {60, 40}, {1, 40}, {1, 5}, {9, 9}, {52, 9}, {52, 8}, {30, 8}, {30, 33}};
    const TRect lines[] = {{3, 14, 57, 14}, {57, 16, 2, 16}, {44, 0, 44, 44}, {46, 44, 46, -3}, {5, 20, 5, 21}};
    for (bool clipped : {false, true}) {
        for (TPenStyle penStyle : {psDash, psDot, psDashDot, psDashDotDot}) {
            for (int bkMode : {TRANSPARENT, OPAQUE}) {
                SCOPED_TRACE(testing::Message() << "clip " << clipped << ", pen " << penStyle << ", bk mode " << bkMode);
                ExpectBothSurfacesAlike(62, 44, [&](TCanvas* canvas) {
                    HDC dc = canvas->GetHandle();
                    if (clipped)
                        IntersectClipRect(dc, 4, 1, 50, 38);
                    // Background mode and colour are set through the handle and the brush is left
                    // alone afterwards, since a brush change would replace them. The pen may still
                    // change.
                    SetBkMode(dc, bkMode);
                    SetBkColor(dc, ColorToRGB(clYellow));
                    canvas->GetPen()->SetStyle(penStyle);
                    canvas->GetPen()->SetColor(clNavy);
                    // The polyline is one run of the pattern through all its corners, whereas the
                    // lines below begin the pattern anew at each MoveTo. The direct path has to
                    // get both starting places right.
                    canvas->Polyline(path, static_cast<int>(std::size(path)));
                    canvas->GetPen()->SetColor(clMaroon);
                    for (const TRect& line : lines) {
                        canvas->MoveTo(line.Left, line.Top);
                        canvas->LineTo(line.Right, line.Bottom);
                    }
                });
            }
        }
    }
}

TEST(CanvasState, FilledRectanglesOnThe32BitSurfaceMatchTheGenericPixelPath)
{
    // Widths about the lengths a fill is built up from, colours whose bytes are alike and unlike, a
    // rectangle given from its far corner, and one reaching past the clip and the bitmap.
    const TRect rects[] = {{0, 0, 1, 1},   {2, 1, 9, 3},    {1, 4, 17, 5},   {3, 6, 36, 9},  {0, 10, 33, 11},
                           {40, 1, 7, 12}, {-9, 13, 90, 17}, {5, 18, 6, 30}, {70, 20, 12, 29}};
    const TColor colors[] = {clWhite, clBlack, clNavy, static_cast<TColor>(0x010101), static_cast<TColor>(0x123456)};
    for (bool clipped : {false, true}) {
        SCOPED_TRACE(testing::Message() << "clip " << clipped);
        ExpectBothSurfacesAlike(72, 30, [&](TCanvas* canvas) {
            // The silver ground makes white fills visible. On the white of a new bitmap the first
            // rectangle could be missing without any pixel telling.
            canvas->GetBrush()->SetColor(clSilver);
            canvas->FillRect(Rect(0, 0, 72, 30));
            if (clipped)
                IntersectClipRect(canvas->GetHandle(), 3, 2, 60, 27);
            for (size_t i = 0; i < std::size(rects); ++i) {
                // Five colours over nine rectangles bring each colour up more than once and with
                // different widths.
                canvas->GetBrush()->SetColor(colors[i % std::size(colors)]);
                canvas->FillRect(rects[i]);
            }
        });
    }
}

TEST(CanvasState, ResizedBitmapKeepsItsPixelsWhateverTheFormatBefore)
{
    for (TPixelFormat before : {pf1bit, pf8bit, pf24bit, pf32bit}) {
        SCOPED_TRACE(testing::Message() << "format " << before);
        auto bitmap = MakeBitmap(4, 3, clBlack, before);
        bitmap->GetCanvas()->SetPixels(1, 1, clWhite);
        // The format is changed while the bitmap holds pixels, and the size after that, so the
        // contents have to survive a conversion and then a move to rows of another length.
        bitmap->SetPixelFormat(pf32bit);
        bitmap->SetSize(6, 5);
        // (3, 2) is the last pixel of the old 4 by 3 area and keeps its black. (4, 0) lies in the
        // first added column and (0, 3) in the first added row, and added space is white.
        ExpectPixels(bitmap->GetCanvas(), {{0, 0, clBlack}, {1, 1, clWhite}, {3, 2, clBlack}, {4, 0, clWhite},
                                           {0, 3, clWhite}, {5, 4, clWhite}});
    }
}

// A region keeps its box and complexity once asked; whatever changes it must give fresh ones.
TEST(CanvasState, RegionsOfRowsWithOneOrManySpansHoldTheirPixelsThroughCopiesMovesAndCombinations)
{
    // Rows of one span (kept in place) and of up to seven (kept apart), each checked pixel by pixel
    // against the same set built by hand, after a copy, a move, a shift and each combination.
    constexpr int Width = 48, Height = 12;
    using TPixels = std::vector<bool>;
    // The region must come in empty, since spans are just added, while the pixel set is cleared
    // here. A start is at most 39 and a length at most 6, so no span passes column 45 and the
    // index stays within the 48 columns.
    auto build = [&](unsigned seed, TRegionData& region, TPixels& pixels) {
        pixels.assign(Width * Height, false);
        for (int y = 0; y < Height; ++y) {
            const int spans = 1 + static_cast<int>((seed + 3u * static_cast<unsigned>(y)) % 7);
            // The starts wrap round at 40, so the spans of a row arrive unsorted and can overlap.
            // With seed 1, row 4 has seven: the first is 27 to 33, the second starts at 38, the
            // third at 9, and the fifth, 31 to 35, overlaps the first. AddSpan has to sort and
            // merge them.
            for (int i = 0; i < spans; ++i) {
                const int x1 = static_cast<int>((seed * 7u + static_cast<unsigned>(y * 5 + i * 11)) % 40);
                const int x2 = x1 + 1 + (i + y + static_cast<int>(seed)) % 6;
                region.AddSpan(y, x1, x2);
                for (int x = x1; x < x2; ++x)
                    pixels[y * Width + x] = true;
            }
        }
    };
    // The offset is applied to the region's side alone: pixel (x, y) of the set is looked up at (x
    // + dx, y + dy). A moved region can thus be checked against the set it was built from.
    auto expectSame = [&](const TRegionData& region, const TPixels& pixels, int dx, int dy, const char* what) {
        SCOPED_TRACE(what);
        for (int y = 0; y < Height; ++y)
            for (int x = 0; x < Width; ++x)
                ASSERT_EQ(region.Contains(x + dx, y + dy), static_cast<bool>(pixels[y * Width + x]))
                    << "pixel (" << x << ", " << y << ")";
    };
    TRegionData a, b;
    TPixels pa, pb;
    build(1, a, pa);
    build(4, b, pb);
    const TRegionData copy = a;
    expectSame(copy, pa, 0, 0, "copy");
    // The target already holds a region, so assignment has to drop the old rows and not add to
    // them.
    TRegionData assigned = TRegionData::FromRect({0, 0, 3, 3});
    assigned = b;
    expectSame(assigned, pb, 0, 0, "assigned");
    TRegionData moved = std::move(assigned);
    expectSame(moved, pb, 0, 0, "moved");
    // The shift is made on a copy, and the original is checked afterwards, so rows kept apart may
    // not be shared in a way that lets one region's move reach the other.
    TRegionData shifted = a;
    shifted.Offset(5, 2);
    expectSame(shifted, pa, 5, 2, "shifted");
    expectSame(a, pa, 0, 0, "the original after its copy was shifted");
    // The same four operations expressed on single pixels. For two booleans, unequal is exclusive
    // or.
    const std::pair<int, bool (*)(bool, bool)> modes[] = {
        {RGN_AND, [](bool x, bool y) { return x && y; }}, {RGN_OR, [](bool x, bool y) { return x || y; }},
        {RGN_XOR, [](bool x, bool y) { return x != y; }}, {RGN_DIFF, [](bool x, bool y) { return x && !y; }}};
    for (const auto& [mode, op] : modes) {
        TPixels expected(pa.size());
        for (size_t i = 0; i < pa.size(); ++i)
            expected[i] = op(pa[i], pb[i]);
        expectSame(TRegionData::Combine(a, b, mode), expected, 0, 0, ("mode " + std::to_string(mode)).c_str());
    }
    TPixels border(pa.size(), false);
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x) {
            // Positions outside the grid count as not in the region, so a region pixel at the edge
            // of the grid has a missing neighbour and belongs to the border.
            auto in = [&](int px, int py) { return px >= 0 && px < Width && py >= 0 && py < Height && pa[py * Width + px]; };
            // A border pixel is in the region and lacks at least one of its four direct
            // neighbours. Diagonal neighbours do not count.
            border[y * Width + x] = in(x, y) && !(in(x - 1, y) && in(x + 1, y) && in(x, y - 1) && in(x, y + 1));
        }
    expectSame(a.Border(), border, 0, 0, "border");
}

TEST(CanvasState, RegionBoxFollowsTheChangesOfTheRegion)
{
    TRegionData region = TRegionData::FromRect({2, 3, 6, 5});
    EXPECT_EQ(region.Box(), (TRect{2, 3, 6, 5}));
    EXPECT_EQ(region.Complexity(), SIMPLEREGION);
    // The box was asked for just before, so a remembered value would now be out of date. Row 5
    // gets the same columns as the rows above it, and the region stays one rectangle, a row
    // taller.
    region.AddSpan(5, 2, 6);
    EXPECT_EQ(region.Box(), (TRect{2, 3, 6, 6}));
    EXPECT_EQ(region.Complexity(), SIMPLEREGION);
    // A separate pixel at column 8 of row 4 widens the box to 9 and makes the region complex,
    // although the number of rows is unchanged.
    region.AddSpan(4, 8, 9);
    EXPECT_EQ(region.Box(), (TRect{2, 3, 9, 6}));
    EXPECT_EQ(region.Complexity(), COMPLEXREGION);
    // Moving shifts the box along: 2 - 2 = 0, 3 + 10 = 13, 9 - 2 = 7 and 6 + 10 = 16.
    region.Offset(-2, 10);
    EXPECT_EQ(region.Box(), (TRect{0, 13, 7, 16}));
    const TRegionData copy = region;
    EXPECT_EQ(copy.Box(), (TRect{0, 13, 7, 16}));
    const TRegionData moved = std::move(region);
    EXPECT_EQ(moved.Complexity(), COMPLEXREGION);
    EXPECT_EQ(region.Complexity(), NULLREGION);   // NOLINT(bugprone-use-after-move): left empty on purpose
    EXPECT_EQ(region.Box(), TRect{});
}

TEST(CanvasShapes, HatchedBrushLeavesWhatLiesBetweenItsLinesAndSoDoTextAndPenGaps)
{
    auto bitmap = MakeBitmap(16, 16, clLime, pf32bit);
    TCanvas* canvas = bitmap->GetCanvas();
    canvas->GetBrush()->SetColor(clRed);
    canvas->GetBrush()->SetStyle(bsCross);
    canvas->FillRect(Rect(0, 0, 16, 16));
    // The hatch lines repeat every eight pixels, so row 0 and columns 0 and 8 are red. (3, 3) and
    // (9, 9) lie between the lines and keep the lime ground instead of a background colour.
    ExpectPixels(canvas, {{0, 0, clRed}, {5, 0, clRed}, {0, 5, clRed}, {8, 3, clRed}, {3, 3, clLime}, {9, 9, clLime}});

    // The same brush under a dotted line: the gaps keep what was there.
    auto lined = MakeBitmap(16, 4, clLime, pf32bit);
    lined->GetCanvas()->GetBrush()->SetStyle(bsDiagCross);
    lined->GetCanvas()->GetPen()->SetStyle(psDot);
    lined->GetCanvas()->MoveTo(0, 1);
    lined->GetCanvas()->LineTo(16, 1);
    ExpectPixels(lined->GetCanvas(), {{0, 1, clBlack}, {3, 1, clLime}, {6, 1, clBlack}});
}

TEST(CanvasState, RegionsAndDrawingAtTheEndsOfTheIntRangeStayInRange)
{
    // A move that would carry a region out of the coordinate range is refused and leaves it where it was.
    HRGN region = CreateRectRgn(0, 0, 10, 10);
    EXPECT_EQ(OffsetRgn(region, 5, -5), SIMPLEREGION);
    // The right edge stands at 15 after the first move, and adding INT_MAX to it would overflow.
    // The box read below must therefore still show the result of the first move alone.
    EXPECT_EQ(OffsetRgn(region, INT_MAX, 0), ERROR);
    EXPECT_EQ(OffsetRgn(region, 0, INT_MIN), ERROR);
    TRect box;
    GetRgnBox(region, &box);
    EXPECT_EQ(box, Rect(5, -5, 15, 5));

    // A frame as wide as the int range covers the whole region at once.
    auto framed = MakeBitmap(20, 20, clWhite, pf32bit);
    const HRGN square = CreateRectRgn(2, 2, 12, 12);
    EXPECT_TRUE(FrameRgn(framed->GetCanvas()->GetHandle(), square, RGB(255, 0, 0), INT_MAX, INT_MAX));
    ExpectPixels(framed->GetCanvas(), {{2, 2, clRed}, {7, 7, clRed}, {11, 11, clRed}, {12, 12, clWhite}});
    // The frame is 2 wide at the sides and 1 high at top and bottom. From column 2 that makes
    // columns 2 and 3 blue and 4 still red; from row 2 it makes row 2 blue and row 3 still red.
    EXPECT_TRUE(FrameRgn(framed->GetCanvas()->GetHandle(), square, RGB(0, 0, 255), 2, 1));
    ExpectPixels(framed->GetCanvas(), {{3, 5, clBlue}, {4, 5, clRed}, {5, 2, clBlue}, {5, 3, clRed}, {10, 11, clBlue}});

    // Shapes, fills and copies whose corners or origins lie at the ends of the range draw what of them
    // falls on the bitmap.
    auto bitmap = MakeBitmap(20, 20, clWhite, pf32bit);
    TCanvas* canvas = bitmap->GetCanvas();
    const HDC dc = canvas->GetHandle();
    canvas->GetBrush()->SetColor(clRed);
    // The width of this rectangle, INT_MAX - INT_MIN, does not fit an int. Its outline lies far
    // outside the bitmap, so the bitmap shows nothing but the inside.
    canvas->Rectangle(INT_MIN, INT_MIN, INT_MAX, INT_MAX);
    ExpectPixels(canvas, {{0, 0, clRed}, {19, 19, clRed}});
    canvas->GetBrush()->SetColor(clBlue);
    canvas->Ellipse(INT_MIN, INT_MIN, INT_MAX, INT_MAX);
    canvas->RoundRect(INT_MIN, INT_MIN, INT_MAX, INT_MAX, INT_MAX, INT_MAX);
    canvas->FillRect(Rect(INT_MIN, INT_MIN, INT_MAX, INT_MAX));
    ExpectPixels(canvas, {{0, 0, clBlue}, {19, 19, clBlue}});
    auto source = MakeBitmap(4, 4, clLime, pf32bit);
    // The target ends at INT_MIN + INT_MAX = -1, left of the bitmap, so nothing may be drawn. What
    // counts here and in the next copy is that neither the sums nor the scaling go wrong on the
    // way.
    StretchBlt(dc, INT_MIN, 0, INT_MAX, 5, source->GetCanvas()->GetHandle(), 0, 0, INT_MAX, INT_MIN, SRCCOPY);
    BitBlt(dc, INT_MAX, INT_MAX, INT_MAX, INT_MAX, dc, INT_MIN, INT_MIN, SRCCOPY);
    // With this origin the calls below land far to the right of the bitmap, and adding the origin
    // to their coordinates exceeds the int range. They must leave the pixels alone instead of
    // wrapping round onto the surface.
    SetViewportOrgEx(dc, INT_MAX, INT_MIN, nullptr);
    canvas->FillRect(Rect(INT_MAX, INT_MAX, 0, 0));
    canvas->LineTo(INT_MAX, INT_MAX);
    FillRgn(dc, square, RGB(0, 255, 0));
    // The origin goes back to zero before the check, because reads are shifted by it as well.
    SetViewportOrgEx(dc, 0, 0, nullptr);
    ExpectPixels(canvas, {{10, 10, clBlue}});
    DeleteObject(square);
    DeleteObject(region);
}
