// The grid's drawing routines, checked on pixels of rendered bitmaps.
#include "grid/support/Gxutil.h"

#include "grid/support/tests/ThemeDouble.h"

#include "framework/graphics/Resources.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <memory>
#include <string>

namespace {

// A bitmap of w x h filled with colour, to draw on.
std::unique_ptr<TBitmap> Sheet(int w, int h, TColor colour = clWhite)
{
    auto bitmap = std::make_unique<TBitmap>();
    bitmap->SetSize(w, h);
    bitmap->GetCanvas()->GetBrush()->SetColor(colour);
    bitmap->GetCanvas()->FillRect(Rect(0, 0, w, h));
    return bitmap;
}

TColor At(TBitmap* bitmap, int x, int y)
{
    return bitmap->GetCanvas()->GetPixels(x, y);
}

// The x positions of one row holding colour.
std::vector<int> ColumnsOf(TBitmap* bitmap, int y, TColor colour)
{
    std::vector<int> xs;
    for (int x = 0; x < bitmap->GetWidth(); ++x)
        if (At(bitmap, x, y) == colour)
            xs.push_back(x);
    return xs;
}

bool AnyPixel(TBitmap* bitmap, const TRect& area, TColor colour)
{
    for (int y = area.Top; y < area.Bottom; ++y)
        for (int x = area.Left; x < area.Right; ++x)
            if (At(bitmap, x, y) == colour)
                return true;
    return false;
}

// "" when the two sheets of one size hold the same pixels, else where they first differ.
std::string FirstDifference(TBitmap* a, TBitmap* b)
{
    for (int y = 0; y < a->GetHeight(); ++y)
        for (int x = 0; x < a->GetWidth(); ++x)
            if (At(a, x, y) != At(b, x, y))
                return std::to_string(x) + "," + std::to_string(y);
    return "";
}

}  // namespace

TEST(DrawGradient, BandsStepEvenlyAndOverlapByOnePixel)
{
    auto sheet = Sheet(100, 10);
    Gxutil::DrawGradient(sheet->GetCanvas(), clBlack, clWhite, 4, Rect(0, 0, 100, 10), true);
    // 127.5 rounds to 128 (halves to even).
    EXPECT_EQ(At(sheet.get(), 0, 5), 0x000000);
    EXPECT_EQ(At(sheet.get(), 24, 5), 0x000000);
    EXPECT_EQ(At(sheet.get(), 25, 5), 0x404040);
    EXPECT_EQ(At(sheet.get(), 50, 5), 0x808080);
    EXPECT_EQ(At(sheet.get(), 99, 5), 0xBFBFBF);

    auto thirds = Sheet(10, 10);
    Gxutil::DrawGradient(thirds->GetCanvas(), clRed, clBlue, 3, Rect(0, 0, 10, 10), false);
    EXPECT_EQ(At(thirds.get(), 5, 2), clRed);
    EXPECT_EQ(At(thirds.get(), 5, 3), static_cast<TColor>(RGB(170, 0, 85)));
    EXPECT_EQ(At(thirds.get(), 5, 7), static_cast<TColor>(RGB(85, 0, 170)));
    EXPECT_EQ(At(thirds.get(), 5, 9), static_cast<TColor>(RGB(85, 0, 170)));
}

TEST(DrawGradient, NoBandsOrNoSecondColourFillInTheFirst)
{
    for (auto [steps, to] : {std::pair{0, clWhite}, std::pair{8, clNone}}) {
        auto sheet = Sheet(20, 10);
        Gxutil::DrawGradient(sheet->GetCanvas(), clTeal, to, steps, Rect(0, 0, 20, 10), true);
        EXPECT_EQ(ColumnsOf(sheet.get(), 5, clTeal).size(), 20u);
    }
}

TEST(DrawGradient, ARectangleStartingLeftOfTheCanvasKeepsItsBands)
{
    // Two bands over x -50 .. 50: the second starts at 0.
    auto sheet = Sheet(50, 4);
    Gxutil::DrawGradient(sheet->GetCanvas(), clBlack, clWhite, 2, Rect(-50, 0, 50, 4), true);
    EXPECT_EQ(At(sheet.get(), 10, 1), 0x808080);
    EXPECT_EQ(At(sheet.get(), 49, 1), 0x808080);
}

TEST(GradientAt, ColourAtAnOffsetIntoTheSpan)
{
    // Arguments: first colour, second colour, from, to, offset (counted from 0, not from "from").
    struct Case {
        TColor First, Second;
        int From, To, Offset;
        TColor Expected;
    } cases[] = {
        {clBlack, clWhite, 0, 100, 50, 0x808080},
        {clBlack, clWhite, 100, 200, 50, 0x808080},
        {clBlack, clWhite, 100, 200, 0, 0x000000},
        {clBlack, clWhite, 0, 100, 100, 0xFFFFFF},
        {RGB(0, 100, 200), RGB(200, 100, 0), 0, 4, 1, RGB(50, 100, 150)},
        {clRed, clWhite, 5, 5, 3, clRed},
        {clRed, clNone, 0, 10, 7, clRed},
        // Past either end every component stays in its own byte.
        {RGB(0, 100, 200), RGB(200, 100, 0), 0, 100, 150, RGB(255, 100, 0)},
        {RGB(0, 100, 200), RGB(200, 100, 0), 0, 100, -60, RGB(0, 100, 255)},
        {clBlack, clWhite, -2, INT_MAX, INT_MAX, 0xFFFFFF},
        {clBlack, clWhite, 0, 1, INT_MAX, 0xFFFFFF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.From << ".." << c.To << " at " << c.Offset);
        EXPECT_EQ(GradientAt(c.First, c.Second, c.From, c.To, c.Offset), c.Expected);
    }
    EXPECT_EQ(DarkenColor(clWhite), 0x7F7F7F);
    EXPECT_EQ(DarkenColor(clBtnFace), 0x606060);
}

TEST(DrawProgressLin, TheBarShowsTheShareOfTheRangeAboveTheMinimum)
{
    // Range 50 .. 150 over a bar of 100 pixels (x 2 .. 101 inside the margins); the texts are drawn in
    // their own part's colour so only the bar shows.
    struct Case {
        int Value;
        int Filled;
    } cases[] = {{50, 0}, {40, 0}, {52, 2}, {100, 50}, {150, 100}, {400, 100}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Value);
        auto sheet = Sheet(104, 40);
        TCanvas* canvas = sheet->GetCanvas();
        canvas->GetBrush()->SetColor(clYellow);
        DrawProgressLin(canvas, Rect(0, 0, 104, 40), clRed, clRed, clLime, clLime, c.Value, 2, 2, 50, 150, "%d",
                        clBlue, false);
        const std::vector<int> red = ColumnsOf(sheet.get(), 20, clRed);
        EXPECT_EQ(static_cast<int>(red.size()), c.Filled);
        if (!red.empty()) {
            EXPECT_EQ(red.front(), 2);
        }
        EXPECT_EQ(static_cast<int>(ColumnsOf(sheet.get(), 20, clLime).size()), 100 - c.Filled);
        EXPECT_EQ(At(sheet.get(), 1, 20), clBlue);      // the frame
        EXPECT_EQ(At(sheet.get(), 0, 20), clYellow);    // the outer frame in the canvas's brush colour
        EXPECT_EQ(canvas->GetBrush()->GetColor(), clYellow);
    }
}

TEST(DrawProgressLin, WithoutAFormatTheValueIsAPercentage)
{
    auto sheet = Sheet(104, 40);
    DrawProgressLin(sheet->GetCanvas(), Rect(0, 0, 104, 40), clRed, clWhite, clLime, clBlack, 150, 2, 2, 0, 100, "",
                    clNone, false);
    // A full bar with white text on it; without a frame colour the inner frame is left alone.
    EXPECT_EQ(ColumnsOf(sheet.get(), 4, clRed).size(), 100u);
    EXPECT_TRUE(AnyPixel(sheet.get(), Rect(2, 2, 102, 38), clWhite));
    EXPECT_EQ(At(sheet.get(), 1, 20), clWhite);

    auto empty = Sheet(104, 40);
    DrawProgressLin(empty->GetCanvas(), Rect(0, 0, 104, 40), clRed, clRed, clLime, clLime, 7, 2, 2, 5, 5, "%d",
                    clNone, false);
    EXPECT_FALSE(AnyPixel(empty.get(), Rect(0, 0, 104, 40), clRed));
}

TEST(DrawProgressLin, WithoutAFormatTheTextIsTheShareOfTheRange)
{
    // 100 in 50 ... 150 is half way: "50%", as a format writing exactly that text shows it. Past the range the
    // share goes on past 100 while the bar stays full; an empty range shows the value.
    struct Case {
        int Value, Min, Max;
        const char* Shown;
    } cases[] = {{100, 50, 150, "50%%"}, {250, 50, 150, "200%%"}, {42, 0, 100, "42%%"}, {-10, 0, 200, "-5%%"},
                 {7, 5, 5, "7%%"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Shown);
        auto drawn = Sheet(104, 40);
        auto expected = Sheet(104, 40);
        DrawProgressLin(drawn->GetCanvas(), Rect(0, 0, 104, 40), clRed, clWhite, clLime, clBlack, c.Value, 2, 2,
                        c.Min, c.Max, "", clBlue, false);
        DrawProgressLin(expected->GetCanvas(), Rect(0, 0, 104, 40), clRed, clWhite, clLime, clBlack, c.Value, 2, 2,
                        c.Min, c.Max, c.Shown, clBlue, false);
        EXPECT_EQ(FirstDifference(drawn.get(), expected.get()), "");
    }
}

TEST(DrawProgressLin, AFormatThatCannotTakeTheValueShowsAsGiven)
{
    // The bar is painted as with any format, the format's own text over it: the same pixels as a format
    // that makes exactly that text.
    struct Case {
        const char* Format;
        const char* Shown;  // a format that makes the text expected
    } cases[] = {{"%s", "%%s"}, {"%f %%", "%%f %%%%"}, {"%d of %d", "%%d of %%d"}, {"%", "%%"}, {"done", "done"},
                 {"%d done", "42 done"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Format);
        auto drawn = Sheet(104, 40);
        auto expected = Sheet(104, 40);
        EXPECT_NO_THROW(DrawProgressLin(drawn->GetCanvas(), Rect(0, 0, 104, 40), clRed, clWhite, clLime, clBlack, 42,
                                        2, 2, 0, 100, c.Format, clBlue, false));
        DrawProgressLin(expected->GetCanvas(), Rect(0, 0, 104, 40), clRed, clWhite, clLime, clBlack, 42, 2, 2, 0, 100,
                        c.Shown, clBlue, false);
        EXPECT_TRUE(AnyPixel(drawn.get(), Rect(2, 2, 102, 38), clWhite) ||
                    AnyPixel(drawn.get(), Rect(2, 2, 102, 38), clBlack));  // some text shows
        EXPECT_EQ(FirstDifference(drawn.get(), expected.get()), "");
    }
}

TEST(DrawProgressPie, TheSectorGrowsClockwiseFromTheTop)
{
    // A 41 x 41 pie centred on (20, 20).
    struct Case {
        int Value;
        bool NearTop, Right, Left;
    } cases[] = {
        {0, false, false, false},
        {5, true, false, false},
        {50, true, true, false},
        {100, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Value);
        auto sheet = Sheet(41, 41);
        DrawProgressPie(sheet->GetCanvas(), Rect(0, 0, 41, 41), clRed, c.Value, false);
        EXPECT_EQ(At(sheet.get(), 22, 6) == clRed, c.NearTop);
        EXPECT_EQ(At(sheet.get(), 30, 22) == clRed, c.Right);
        EXPECT_EQ(At(sheet.get(), 10, 22) == clRed, c.Left);
        EXPECT_EQ(At(sheet.get(), 20, 0), clGray);   // the outline
        EXPECT_EQ(At(sheet.get(), 0, 0), clWhite);
    }
}

TEST(DrawRangeIndicator, BarsRunFromTheCentreByTheShareOfTheRange)
{
    struct Case {
        int Value, Range;
        TColor Colour;
        int From, To;   // filled columns, To excluded
    } cases[] = {
        {-5, 10, clRed, 27, 52},
        {7, 10, clLime, 52, 87},
        {25, 10, clLime, 52, 102},
        {-25, 10, clRed, 2, 52},
        {0, 10, clLime, 0, 0},
        {5, 0, clLime, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Value);
        auto sheet = Sheet(104, 20);
        // Negative colour first, then the positive one.
        DrawRangeIndicator(sheet->GetCanvas(), Rect(0, 0, 104, 20), c.Value, c.Range, false, clRed, clLime);
        const std::vector<int> xs = ColumnsOf(sheet.get(), 10, c.Colour);
        ASSERT_EQ(static_cast<int>(xs.size()), c.To - c.From);
        if (!xs.empty()) {
            EXPECT_EQ(xs.front(), c.From);
            EXPECT_EQ(xs.back(), c.To - 1);
        }
    }
    auto shown = Sheet(104, 20);
    shown->GetCanvas()->GetFont()->SetColor(clBlack);
    DrawRangeIndicator(shown->GetCanvas(), Rect(0, 0, 104, 20), -5, 10, true, clRed, clLime);
    EXPECT_TRUE(AnyPixel(shown.get(), Rect(40, 2, 64, 18), clBlack));
}

TEST(DrawErrorLines, TheZigZagRunsUnderTheCharacterRange)
{
    auto sheet = Sheet(200, 30);
    TCanvas* canvas = sheet->GetCanvas();
    const AnsiString text = "abcdefgh";
    const int start = canvas->TextWidth("ab");
    const int lastStart = canvas->TextWidth("abc");
    // The rectangle, the vertical offset, the first character and the count.
    DrawErrorLines(nullptr, canvas, text, Rect(10, 0, 200, 30), 12, 2, 2);
    EXPECT_FALSE(AnyPixel(sheet.get(), Rect(0, 0, 10 + start - 1, 30), clRed));
    EXPECT_TRUE(AnyPixel(sheet.get(), Rect(10 + start, 12, 10 + start + 3, 17), clRed));
    EXPECT_TRUE(AnyPixel(sheet.get(), Rect(10 + lastStart, 12, 10 + lastStart + 3, 17), clRed));
    EXPECT_FALSE(AnyPixel(sheet.get(), Rect(10 + lastStart + 9, 0, 200, 30), clRed));
    EXPECT_FALSE(AnyPixel(sheet.get(), Rect(0, 0, 200, 11), clRed));

    // A range reaching past the text ends 4 pixels right of the last character's start.
    auto past = Sheet(200, 30);
    const int endX = past->GetCanvas()->TextWidth("abcdefg") + 4;
    DrawErrorLines(nullptr, past->GetCanvas(), text, Rect(0, 0, 200, 30), 12, 5, 40);
    // A count near the largest int still ends at the text's end.
    auto huge = Sheet(200, 30);
    DrawErrorLines(nullptr, huge->GetCanvas(), text, Rect(0, 0, 200, 30), 12, 5, INT_MAX);
    EXPECT_TRUE(AnyPixel(huge.get(), Rect(endX, 12, endX + 4, 17), clRed));
    EXPECT_FALSE(AnyPixel(huge.get(), Rect(endX + 9, 0, 200, 30), clRed));
    EXPECT_TRUE(AnyPixel(past.get(), Rect(endX, 12, endX + 4, 17), clRed));
    EXPECT_FALSE(AnyPixel(past.get(), Rect(endX + 9, 0, 200, 30), clRed));
}

TEST(DrawComboButton, ClassicOrThemedButtonInTheRightSixteenPixels)
{
    auto classic = Sheet(60, 20, clWhite);
    // Themed asked for, but no visual-styles library is bound: the classic button.
    DrawComboButton(classic->GetCanvas(), 0, Rect(0, 0, 60, 20), true);
    EXPECT_TRUE(AnyPixel(classic.get(), Rect(42, 1, 58, 19), clBlack));
    EXPECT_FALSE(AnyPixel(classic.get(), Rect(0, 0, 42, 20), clBlack));
    EXPECT_EQ(At(classic.get(), 58, 10), clWhite);

    TThemeDouble theme;
    auto themed = Sheet(60, 20, clWhite);
    DrawComboButton(themed->GetCanvas(), 77, Rect(0, 0, 60, 20), true);
    ASSERT_EQ(theme.Calls.size(), 1u);
    EXPECT_EQ(theme.Calls[0].ClassName, u"combobox");
    EXPECT_EQ(theme.Calls[0].Window, HWND{77});
    EXPECT_EQ(theme.Calls[0].Part, 1);
    EXPECT_EQ(theme.Calls[0].State, 1);
    EXPECT_EQ(theme.Calls[0].Rect, Rect(42, 1, 58, 19));
    EXPECT_EQ(theme.CloseCount(), 1);
    EXPECT_EQ(At(themed.get(), 50, 10), static_cast<TColor>(TThemeDouble::PartColor(1, 1)));

    // Unthemed callers get the classic button even with a style active.
    auto unthemed = Sheet(60, 20, clWhite);
    DrawComboButton(unthemed->GetCanvas(), 77, Rect(0, 0, 60, 20), false);
    EXPECT_EQ(theme.Calls.size(), 1u);
}

TEST(DrawBitmapTransp, TheTopLeftColourShowsAsTheGivenColour)
{
    TBitmap glyph;
    glyph.SetSize(4, 4);
    glyph.GetCanvas()->GetBrush()->SetColor(clFuchsia);
    glyph.GetCanvas()->FillRect(Rect(0, 0, 4, 4));
    glyph.GetCanvas()->SetPixels(2, 2, clBlue);
    auto sheet = Sheet(10, 10, clYellow);
    DrawBitmapTransp(sheet->GetCanvas(), &glyph, clLime, Rect(3, 3, 10, 10));
    EXPECT_EQ(At(sheet.get(), 3, 3), clLime);
    EXPECT_EQ(At(sheet.get(), 5, 5), clBlue);
    EXPECT_EQ(At(sheet.get(), 7, 7), clYellow);
    EXPECT_EQ(At(sheet.get(), 2, 2), clYellow);

    RegisterBitmapResource("PIC23_GLYPH", TPixelMap{{{'m', clFuchsia}, {'b', clBlue}}, {"mm", "mb"}});
    auto fromResource = Sheet(4, 4, clYellow);
    DrawBitmapResourceTransp(fromResource->GetCanvas(), clLime, Rect(1, 1, 4, 4), "PIC23_GLYPH");
    EXPECT_EQ(At(fromResource.get(), 1, 1), clLime);
    EXPECT_EQ(At(fromResource.get(), 2, 2), clBlue);
    EXPECT_THROW(DrawBitmapResourceTransp(fromResource->GetCanvas(), clLime, Rect(0, 0, 4, 4), "PIC23_NONE"),
                 EResNotFound);
}

// Rectangles, margins and offsets at the ends of the int range: the routines draw what falls on the
// canvas and never compute a coordinate past the range.
TEST(GridDrawingRoutines, CoordinatesAtTheEndsOfTheIntRange)
{
    struct Case {
        const char* Name;
        std::function<void(TCanvas*)> Draw;
        bool DrawsOnTheSheet;
    } cases[] = {
        {"gradient at the right end", [](TCanvas* c) { Gxutil::DrawGradient(c, clRed, clBlue, 4, Rect(INT_MAX - 10, 0, INT_MAX, 10), true); }, false},
        {"gradient at the bottom end", [](TCanvas* c) { Gxutil::DrawGradient(c, clRed, clBlue, 4, Rect(0, INT_MAX - 10, 10, INT_MAX), false); }, false},
        {"progress, widest margins", [](TCanvas* c) { DrawProgressLin(c, Rect(0, 0, 40, 20), clRed, clRed, clRed, clRed, 50, INT_MAX, INT_MAX, 0, 100, "", clRed, false); }, false},
        {"progress, negative margins", [](TCanvas* c) { DrawProgressLin(c, Rect(0, 0, 40, 20), clRed, clRed, clRed, clRed, 50, INT_MIN, INT_MIN, 0, 100, "", clNone, false); }, true},
        {"pie over the whole range", [](TCanvas* c) { DrawProgressPie(c, Rect(INT_MIN, INT_MIN, INT_MAX, INT_MAX), clRed, 50, false); }, true},
        {"error line far below", [](TCanvas* c) { DrawErrorLines(nullptr, c, "abc", Rect(0, 0, 40, 20), INT_MAX, 0, 2); }, false},
        {"error line far above", [](TCanvas* c) { DrawErrorLines(nullptr, c, "abc", Rect(0, 0, 40, 20), INT_MIN, 0, 2); }, false},
        {"error line at the right end", [](TCanvas* c) { DrawErrorLines(nullptr, c, "abc", Rect(INT_MAX - 5, 0, INT_MAX, 20), 2, 0, 2); }, false},
        {"combo button at the left end", [](TCanvas* c) { DrawComboButton(c, 0, Rect(INT_MIN, INT_MIN, INT_MIN, INT_MIN), false); }, false},
        {"combo button in a rectangle too low for it", [](TCanvas* c) { DrawComboButton(c, 0, Rect(0, 0, 40, 2), false); }, false},
        {"range indicator at the right end", [](TCanvas* c) { DrawRangeIndicator(c, Rect(INT_MAX - 1, 0, INT_MAX, 20), 5, 10, true, clRed, clRed); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        auto sheet = Sheet(40, 20);
        c.Draw(sheet->GetCanvas());
        bool drawn = false;
        for (int y = 0; y < 20; ++y)
            drawn = drawn || static_cast<int>(ColumnsOf(sheet.get(), y, clWhite).size()) < 40;
        EXPECT_EQ(drawn, c.DrawsOnTheSheet);
    }
}

// The check-box and radio-button pictures the grid's cells show on the classic road.
TEST(CellCheckPictures, CheckBoxesAndRadioButtonsShowTheirState)
{
    struct Case {
        UINT Kind;
        bool Checked;
    } cases[] = {
        {DFCS_BUTTONCHECK, false},
        {DFCS_BUTTONCHECK, true},
        {DFCS_BUTTONRADIO, false},
        {DFCS_BUTTONRADIO, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Kind << " " << c.Checked);
        auto sheet = Sheet(13, 13, clWhite);
        TRect box(0, 0, 13, 13);
        DrawFrameControl(sheet->GetCanvas()->GetHandle(), &box, DFC_BUTTON,
                         c.Kind | DFCS_FLAT | (c.Checked ? DFCS_CHECKED : 0));
        EXPECT_EQ(AnyPixel(sheet.get(), Rect(4, 4, 9, 9), clBlack), c.Checked);
    }
}
