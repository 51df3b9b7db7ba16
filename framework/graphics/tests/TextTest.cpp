// Text on the canvas: font size and height, measuring, DrawText layout and TextOut.
#include "framework/graphics/Graphics.h"
#include "framework/graphics/FontLimits.h"

#include <gtest/gtest.h>

#include <climits>

// Checks fonts and text output from point sizes up to full paragraph layout. The first tests work
// on fonts and their handles; the rest draw or measure on a small white bitmap, where a pixel of
// another colour counts as ink. Expected sizes mostly come from measuring with the same canvas, so
// few pixel widths are fixed in advance. Line breaking is also compared with a slow reference that
// measures whole candidate lines, and the last test pushes coordinates to the ends of the int
// range.
TEST(Font, SizeAndHeightFollowNinetySixDpi)
{
    TFont font;
    int changes = 0;
    font.OnChange = [&](TObject*) { ++changes; };
    struct TCase {
        int Size;
        int Height;
    } cases[] = {{10, -13}, {8, -11}, {12, -16}, {14, -19}};
    // The height is minus size * 96 / 72, rounded: 10 points give 13.33 and so -13, 8 give 10.67
    // and so -11. Going back, 13 * 72 / 96 is 9.75, which rounds to 10 again.
    for (const TCase& c : cases) {
        font.SetSize(c.Size);
        EXPECT_EQ(font.GetHeight(), c.Height);
        EXPECT_EQ(font.GetSize(), c.Size);
    }
    // Four notifications for four sizes also means that the first size, 10, differs from the one a
    // new font starts with.
    EXPECT_EQ(changes, 4);
    font.SetSize(14);
    EXPECT_EQ(changes, 4);   // unchanged value, no notification

    TFont copy;
    font.SetStyle(TFontStyles{fsBold, fsItalic});
    // Orientation is in tenths of a degree, so 900 is a quarter turn.
    font.SetOrientation(900);
    copy.Assign(&font);
    EXPECT_EQ(copy.GetStyle(), font.GetStyle());
    EXPECT_EQ(copy.GetOrientation(), 900);
}

TEST(Font, SizesAndHeightsAtTheIntegerLimitsStayWithinTheBoundsWithTheirSign)
{
    struct TCase {
        int Size;
        // Out-of-range sizes are held at the bound of the same sign, while values within it, such
        // as -9, come back unchanged.
        int Expected;
    } sizes[] = {{INT_MAX, MaxFontSize}, {INT_MIN, -MaxFontSize}, {MaxFontSize, MaxFontSize},
                 {-9, -9}};
    for (const TCase& c : sizes) {
        SCOPED_TRACE(c.Size);
        TFont font;
        font.SetSize(c.Size);
        EXPECT_EQ(font.GetSize(), c.Expected);
        TFont printer;
        // At 600 pixels per inch the same point size stands for a far larger pixel height, so this
        // checks that assigning the largest sizes still keeps the size.
        printer.SetPixelsPerInch(600);
        printer.Assign(&font);
        EXPECT_EQ(printer.GetSize(), c.Expected);
    }
    for (int height : {INT_MAX, INT_MIN}) {
        TFont font;
        font.SetHeight(height);
        EXPECT_EQ(font.GetHeight(), height > 0 ? MaxFontHeight : -MaxFontHeight);
        // Size and height have opposite signs: a negative height gives a positive point size, and
        // a positive height does not.
        EXPECT_EQ(font.GetSize() > 0, height < 0);
    }
}

TEST(Font, HandleCarriesTheDescriptionBothWays)
{
    TFont font;
    font.SetName("Arial");
    font.SetHeight(-20);
    LOGFONT lf;
    ASSERT_TRUE(GetFontLogFont(font.GetHandle(), lf));
    EXPECT_EQ(lf.lfFaceName, "Arial");
    lf.lfEscapement = 450;
    lf.lfWeight = FW_BOLD;
    TFont rotated;
    // The changed description travels through a new handle: escapement 450 must come back as the
    // orientation and the bold weight as fsBold, with height and name intact.
    rotated.SetHandle(CreateFontIndirect(lf));
    EXPECT_EQ(rotated.GetOrientation(), 450);
    EXPECT_TRUE(rotated.GetStyle().Contains(fsBold));
    EXPECT_EQ(rotated.GetHeight(), -20);
    EXPECT_EQ(rotated.GetName(), "Arial");
}

TEST(Font, APositiveHeightIsTheCellHeightNeverExceeded)
{
    // A positive height asks for the whole cell; a line laid out in it must not grow past it. Where the
    // hinted face has no size with exactly that cell, the next smaller one is taken.
    TBitmap bitmap;
    bitmap.SetSize(8, 8);
    TCanvas* canvas = bitmap.GetCanvas();
    for (const char* face : {"Tahoma", "Arial", "Courier New", "Times New Roman"}) {
        canvas->GetFont()->SetName(face);
        for (int height = 6; height <= 40; ++height) {
            SCOPED_TRACE(testing::Message() << face << " " << height);
            canvas->GetFont()->SetHeight(height);
            TEXTMETRIC tm;
            ASSERT_TRUE(GetTextMetrics(canvas->GetHandle(), &tm));
            EXPECT_LE(tm.tmHeight, height);
            // The next smaller size may cost at most one pixel, so a requested 20 may give 19 or
            // 20 but not 18.
            EXPECT_GE(tm.tmHeight, height - 1);
            EXPECT_EQ(canvas->TextHeight(AnsiString("Wg")), tm.tmHeight);
        }
    }
}

// Gives each test a fresh 200 by 120 white bitmap with black 10-point Tahoma. The white fill
// matters because the tests find ink by looking for pixels that differ from clWhite, and the size
// matters because one test expects the matching height of -13.
class TextCanvas : public testing::Test {
protected:
    void SetUp() override
    {
        FBitmap.SetSize(200, 120);
        Canvas()->GetBrush()->SetColor(clWhite);
        Canvas()->FillRect(Rect(0, 0, 200, 120));
        Canvas()->GetFont()->SetName("Tahoma");
        Canvas()->GetFont()->SetSize(10);
        Canvas()->GetFont()->SetColor(clBlack);
    }
    TCanvas* Canvas() { return FBitmap.GetCanvas(); }
    TBitmap FBitmap;
};

TEST_F(TextCanvas, CalcRectWithWordBreakWrapsToTheWidth)
{
    const int lineHeight = Canvas()->TextHeight(AnsiString("Wg"));
    ASSERT_GT(lineHeight, 10);
    const AnsiString text = "steam chamber door open";
    const int wordWidth = Canvas()->TextWidth(AnsiString("chamber"));
    // The box is four pixels wider than "chamber" and has no height; measuring is expected to fill
    // in the bottom and to pull the right edge back to the widest line.
    TRect r = Rect(10, 20, 10 + wordWidth + 4, 20);
    const int height = DrawText(Canvas()->GetHandle(), text, -1, &r, DT_CALCRECT | DT_WORDBREAK);
    // "steam", "chamber", "door", "open" do not pair up within the width.
    EXPECT_EQ(height, 4 * lineHeight);
    EXPECT_EQ(r.Top, 20);
    EXPECT_EQ(r.Bottom, 20 + 4 * lineHeight);
    EXPECT_EQ(r.Left, 10);
    EXPECT_EQ(r.Right, 10 + wordWidth);
    // Nothing is drawn while measuring.
    for (int x = 0; x < 200; x += 3)
        ASSERT_EQ(Canvas()->GetPixels(x, 25), clWhite);

    TRect wide = Rect(0, 0, 1000, 0);
    // With 1000 pixels to spare nothing wraps, so the result is one line and the right edge is the
    // full text width.
    EXPECT_EQ(DrawText(Canvas()->GetHandle(), text, -1, &wide, DT_CALCRECT | DT_WORDBREAK), lineHeight);
    EXPECT_EQ(wide.Right, Canvas()->TextWidth(text));
}

TEST_F(TextCanvas, PrefixMarksAreNotMeasured)
{
    TRect r;
    DrawText(Canvas()->GetHandle(), "&Open", -1, &r, DT_CALCRECT | DT_SINGLELINE);
    EXPECT_EQ(r.Right, Canvas()->TextWidth(AnsiString("Open")));
    // DT_CALCRECT wrote its result into the rectangle, so it is emptied before the next
    // measurement.
    r = TRect();
    DrawText(Canvas()->GetHandle(), "A&&B", -1, &r, DT_CALCRECT | DT_SINGLELINE);
    // A doubled ampersand stands for one literal character, so "A&&B" is as wide as "A&B" drawn
    // without prefix handling.
    EXPECT_EQ(r.Right, Canvas()->TextWidth(AnsiString("A&B")));
    r = TRect();
    DrawText(Canvas()->GetHandle(), "&Open", -1, &r, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    EXPECT_EQ(r.Right, Canvas()->TextWidth(AnsiString("&Open")));
}

TEST_F(TextCanvas, DrawTextAlignsAndClipsToTheRectangle)
{
    TCanvas* canvas = Canvas();
    // With a clear brush the text leaves its background alone, so whatever is not white belongs to
    // a letter.
    canvas->GetBrush()->SetStyle(bsClear);
    TRect r = Rect(20, 10, 180, 40);
    DrawText(canvas->GetHandle(), "WWWW", -1, &r, DT_RIGHT | DT_VCENTER | DT_SINGLELINE);
    const int width = canvas->TextWidth(AnsiString("WWWW"));
    auto inkInColumns = [&](int x1, int x2) {
        for (int x = x1; x < x2; ++x)
            for (int y = 0; y < 120; ++y)
                if (canvas->GetPixels(x, y) != clWhite)
                    return true;
        return false;
    };
    // Right alignment starts the text at 180 - width. The column just before that is left out of
    // the check, which allows a glyph to reach one pixel to the left of its origin.
    EXPECT_FALSE(inkInColumns(0, 180 - width - 1));
    EXPECT_TRUE(inkInColumns(180 - width, 180));
    EXPECT_FALSE(inkInColumns(180, 200));

    // A rectangle too small for the text: nothing spills out.
    TRect small = Rect(20, 60, 30, 70);
    DrawText(canvas->GetHandle(), "WWWWWW", -1, &small, DT_LEFT | DT_TOP | DT_SINGLELINE);
    // Looks to the right of the ten-pixel box, from ten rows above it to twenty below, where the
    // clipped letters would otherwise run on.
    for (int y = 50; y < 90; ++y)
        for (int x = 30; x < 100; ++x)
            ASSERT_EQ(canvas->GetPixels(x, y), clWhite) << x << "," << y;
}

TEST_F(TextCanvas, TextOutPaintsInTheFontColourAndMovesThePen)
{
    TCanvas* canvas = Canvas();
    canvas->GetFont()->SetColor(clRed);
    canvas->GetBrush()->SetColor(clYellow);
    canvas->TextOut(5, 5, AnsiString("H"));
    const TSize size = canvas->TextExtent(AnsiString("H"));
    // The pen moves right by the text's advance and keeps its y, ready for text that continues on
    // the same line.
    EXPECT_EQ(canvas->GetPenPos(), Point(5 + size.cx, 5));
    bool red = false;
    for (int y = 5; y < 5 + size.cy; ++y)
        for (int x = 5; x < 5 + size.cx; ++x) {
            const TColor c = canvas->GetPixels(x, y);
            // The solid brush fills the text cell, so a pixel in it is either font or background
            // colour; a blended shade from smoothed edges would fail here.
            ASSERT_TRUE(c == clRed || c == clYellow) << std::hex << c;
            red = red || c == clRed;
        }
    EXPECT_TRUE(red);
    // The cell excludes its right and bottom edges: the first column and the first row past the
    // extent must still be white.
    EXPECT_EQ(canvas->GetPixels(5 + size.cx, 5), clWhite);
    EXPECT_EQ(canvas->GetPixels(5, 5 + size.cy), clWhite);
}

TEST_F(TextCanvas, EndEllipsisKeepsTheTextInsideTheWidth)
{
    TCanvas* canvas = Canvas();
    canvas->GetBrush()->SetStyle(bsClear);
    const int width = canvas->TextWidth(AnsiString("Temperature"));
    TRect r = Rect(0, 0, width / 2, 30);
    // DT_NOCLIP takes clipping out of the picture, so the text can stay within half its width only
    // by being shortened.
    DrawText(canvas->GetHandle(), "Temperature", -1, &r, DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOCLIP);
    for (int x = width / 2; x < 200; ++x)
        for (int y = 0; y < 30; ++y)
            ASSERT_EQ(canvas->GetPixels(x, y), clWhite) << x;
}

TEST_F(TextCanvas, SelectedFontIsUsedAndReleasedWithoutChangingTheCanvasFont)
{
    TCanvas* canvas = Canvas();
    HDC dc = canvas->GetHandle();
    LOGFONT lf;
    ASSERT_GT(GetObject(canvas->GetFont()->GetHandle(), &lf), 0);
    // About three times the -13 of the canvas font, enough for the later check that the line is
    // more than twice as high.
    lf.lfHeight = -40;
    const HFONT big = CreateFontIndirect(lf);
    const HGDIOBJ old = SelectObject(dc, big);
    TSize bigSize;
    GetTextExtentPoint32A(dc, "M", &bigSize);
    // The earlier font goes back into the device context before the big one is deleted, since GDI
    // does not allow deleting a font that is still selected.
    SelectObject(dc, old);
    EXPECT_TRUE(DeleteObject(big));
    TSize normal;
    GetTextExtentPoint32A(dc, "M", &normal);
    EXPECT_GT(bigSize.cy, 2 * normal.cy);
    // Selecting a font by handle must bypass the canvas's own font object, which still reports 10
    // points as -13, and measuring must agree with it again.
    EXPECT_EQ(canvas->GetFont()->GetHeight(), -13);
    EXPECT_EQ(normal, canvas->TextExtent(AnsiString("M")));
}

TEST_F(TextCanvas, TabsExpandToEightAverageCharacters)
{
    TEXTMETRIC tm;
    ASSERT_TRUE(GetTextMetrics(Canvas()->GetHandle(), &tm));
    TRect r;
    DrawText(Canvas()->GetHandle(), "a\tb", -1, &r, DT_CALCRECT | DT_SINGLELINE | DT_EXPANDTABS);
    // The letter "a" is narrower than one tab stop, so "b" starts exactly at eight average widths
    // and its own width is added to that.
    EXPECT_EQ(r.Right, 8 * tm.tmAveCharWidth + Canvas()->TextWidth(AnsiString("b")));
    TRect lines;
    // A carriage return with a line feed counts as one break, as does a lone line feed, so this
    // text has three lines and not four.
    EXPECT_EQ(DrawText(Canvas()->GetHandle(), "one\r\ntwo\nthree", -1, &lines, DT_CALCRECT), 3 * tm.tmHeight);
    EXPECT_EQ(lines.Right, Canvas()->TextWidth(AnsiString("three")));
}

TEST_F(TextCanvas, ALineBreakAtTheEndStartsNoLineOfItsOwn)
{
    // A grid row sized for "one" plus a final line feed must not gain an empty line; a caller that wants
    // the empty last line counted appends a character after the break.
    HDC dc = Canvas()->GetHandle();
    TEXTMETRIC tm;
    ASSERT_TRUE(GetTextMetrics(dc, &tm));
    struct TCase {
        const char* Text;
        // A break ends a line but does not open another: "one\n\n" holds "one" and one empty line,
        // so it counts two, while "\n" alone counts one.
        int Lines;
    } cases[] = {{"one\n", 1}, {"one\r\n", 1}, {"one\r", 1}, {"\n", 1}, {"one\n\n", 2}, {"one\nw", 2}};
    // The rule must hold both for plain layout and for word wrapping with the edit-control flag.
    for (UINT flags : {0u, UINT(DT_WORDBREAK | DT_EDITCONTROL)}) {
        for (const TCase& c : cases) {
            SCOPED_TRACE(testing::Message() << "flags " << flags << " text " << testing::PrintToString(c.Text));
            TRect r = Rect(0, 0, 200, 0);
            EXPECT_EQ(DrawText(dc, c.Text, -1, &r, DT_CALCRECT | flags), c.Lines * tm.tmHeight);
            EXPECT_EQ(r.Bottom, c.Lines * tm.tmHeight);
        }
    }
}

TEST_F(TextCanvas, EditControlRuleBreaksLongWordsAndDropsAPartialLastLine)
{
    TCanvas* canvas = Canvas();
    HDC dc = canvas->GetHandle();
    const int w = canvas->TextWidth(AnsiString("WWW"));
    const int lineHeight = canvas->TextHeight(AnsiString("W"));
    TRect plain = Rect(0, 0, w, 0);
    DrawText(dc, "WWWWWWWW", -1, &plain, DT_CALCRECT | DT_WORDBREAK);
    EXPECT_EQ(plain.Bottom, lineHeight);   // an over-long word stays whole
    EXPECT_GT(plain.Right, w);
    TRect edit = Rect(0, 0, w, 0);
    DrawText(dc, "WWWWWWWW", -1, &edit, DT_CALCRECT | DT_WORDBREAK | DT_EDITCONTROL);
    // Three letters fit a line, so eight are cut into 3 + 3 + 2.
    EXPECT_EQ(edit.Bottom, 3 * lineHeight);
    EXPECT_LE(edit.Right, w);

    // Room for one and a half lines: the edit-control rule leaves the second line out entirely.
    canvas->GetBrush()->SetStyle(bsClear);
    // Reports ink in the upper half of the line that starts at y, over 100 columns from x1; half a
    // line is as much of the second line as the boxes below have room for.
    auto inkBelow = [&](int x1, int y) {
        for (int yy = y; yy < y + lineHeight / 2; ++yy)
            for (int x = x1; x < x1 + 100; ++x)
                if (canvas->GetPixels(x, yy) != clWhite)
                    return true;
        return false;
    };
    TRect r1 = Rect(0, 0, 100, lineHeight + lineHeight / 2);
    DrawText(dc, "Hello\nHello", -1, &r1, DT_WORDBREAK | DT_EDITCONTROL);
    EXPECT_FALSE(inkBelow(0, lineHeight));
    // The second box takes the right half of the bitmap, so ink left by the first drawing cannot
    // be mistaken for its own.
    TRect r2 = Rect(100, 0, 200, lineHeight + lineHeight / 2);
    DrawText(dc, "Hello\nHello", -1, &r2, DT_WORDBREAK);
    // Without the edit-control flag the second line is drawn and merely cut at the bottom of the
    // box.
    EXPECT_TRUE(inkBelow(100, lineHeight));
}

// The lines of the breaking rule, each candidate line measured whole: at spaces, an over-long first word
// cut at its longest fitting start (at least one character) under the edit-control rule.
struct TReferenceLines {
    int Count = 0;
    int Widest = 0;
};

// Works out the expected line count and widest line by brute force. From each start it adds one
// word at a time and measures the whole candidate again, so ligatures and inner spaces are priced
// as they would be drawn. The repeated measuring makes it suitable for short texts only.
TReferenceLines ReferenceBreak(TCanvas* canvas, const AnsiString& text, int width)
{
    TReferenceLines result;
    const size_t n = text.size();
    for (size_t start = 0; start < n;) {
        // One past the largest valid end marks that no word has fitted on this line yet.
        size_t bestEnd = n + 1;
        size_t bestNext = 0;
        for (size_t i = start;;) {
            size_t wordEnd = i;
            while (wordEnd < n && text[wordEnd] != ' ')
                ++wordEnd;
            size_t next = wordEnd;
            // Spaces after a word are skipped without being measured, so they neither push a word
            // off the line nor widen it when the line breaks there.
            while (next < n && text[next] == ' ')
                ++next;
            const bool fits = canvas->TextWidth(text.substr(start, wordEnd - start)) <= width;
            // This word is too much but an earlier one fitted, so the line ends at the earlier
            // word and the next begins after its spaces.
            if (!fits && bestEnd <= n)
                break;
            if (!fits) {
                // Starting with one character guarantees progress even where a single letter is
                // wider than the line; more are added while the longer start still fits.
                size_t fit = start + 1;
                while (fit < wordEnd && canvas->TextWidth(text.substr(start, fit + 1 - start)) <= width)
                    ++fit;
                bestEnd = bestNext = fit;
                break;
            }
            bestEnd = wordEnd;
            bestNext = next;
            if (next >= n)
                break;
            // A leading space counts as an empty word that fits. If the first real word then does
            // not fit beside it, the space yields an empty line of its own.
            i = next;
        }
        ++result.Count;
        result.Widest = std::max(result.Widest, canvas->TextWidth(text.substr(start, bestEnd - start)));
        // Moves on by at least one character, so the outer loop is bound to end.
        start = std::max(bestNext, start + 1);
    }
    return result;
}

TEST_F(TextCanvas, WordBreaksAreThoseOfMeasuringEachLineWhole)
{
    // Ligatures ("ff", "ffi" in the 12-point face) make a word narrower than its letters; words longer
    // than the line, runs of spaces and a leading space.
    const AnsiString text = " office staff  fluffier sufficiently x Wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww affluent"
                            " a b c offoffoffoffoffoffoffoffoffoffoff iiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiii end";
    // The handle is taken once, before the sizes change, so the test also depends on later font
    // changes reaching it.
    HDC dc = Canvas()->GetHandle();
    for (int size : {10, 12}) {
        Canvas()->GetFont()->SetSize(size);
        const int lineHeight = Canvas()->TextHeight(AnsiString("Wg"));
        // Widths from 6 to 396 cover both ends: so narrow that words are cut into pieces, and wide
        // enough for several words on a line.
        for (int width = 6; width < 400; width += 5) {
            SCOPED_TRACE(std::to_string(size) + " pt, width " + std::to_string(width));
            const TReferenceLines expected = ReferenceBreak(Canvas(), text, width);
            TRect r = Rect(0, 0, width, 0);
            EXPECT_EQ(DrawText(dc, text, -1, &r, DT_CALCRECT | DT_WORDBREAK | DT_EDITCONTROL), expected.Count * lineHeight);
            // The box starts at zero, so its right edge is directly the width of the widest line.
            EXPECT_EQ(r.Right, expected.Widest);
        }
    }
}

// A word of a million characters in a narrow cell: every line is cut from the word where its characters'
// offsets reach the width, the word read once (reading the rest of the word again for every line took
// hours at this size).
TEST_F(TextCanvas, AWordOfAMillionCharactersBreaksIntoLinesInOnePass)
{
    HDC dc = Canvas()->GetHandle();
    const int charWidth = Canvas()->TextWidth(AnsiString("x"));
    const int lineHeight = Canvas()->TextHeight(AnsiString("x"));
    // Whole characters that fit in 100 pixels. If "x" were 6 pixels wide this would be 16, and the
    // 1,048,576 characters would take 65,536 lines.
    const int perLine = 100 / charWidth;
    const size_t length = 1u << 20;
    const AnsiString word(length, 'x');
    TRect r = Rect(0, 0, 100, 0);
    // Rounds up, so a partly filled last line is counted.
    const int lines = static_cast<int>((length + perLine - 1) / perLine);
    EXPECT_EQ(DrawText(dc, word, -1, &r, DT_CALCRECT | DT_WORDBREAK | DT_EDITCONTROL), lines * lineHeight);
    EXPECT_EQ(r.Right, perLine * charWidth);
}

// Text placed anywhere in the int range: every place and size the layout works out is taken exactly and
// held at the ends of the range, so a text far off the canvas draws nothing and one whose exact place
// reaches the canvas shows there.
TEST_F(TextCanvas, TextAtTheEndsOfTheIntRangeLandsWhereExactArithmeticPutsIt)
{
    TCanvas* canvas = Canvas();
    HDC dc = canvas->GetHandle();
    canvas->GetBrush()->SetStyle(bsClear);
    // Returns the box around the ink, with right and bottom exclusive, or an empty rectangle for a
    // blank canvas. It then paints the canvas white, so each call sees just what was drawn since
    // the previous one.
    auto inked = [&] {
        // The inverted start box lets the first inked pixel set all four sides through min and
        // max.
        TRect ink(INT_MAX, INT_MAX, INT_MIN, INT_MIN);
        for (int y = 0; y < 120; ++y)
            for (int x = 0; x < 200; ++x)
                if (canvas->GetPixels(x, y) != clWhite)
                    ink = {std::min(ink.Left, x), std::min(ink.Top, y), std::max(ink.Right, x + 1),
                           std::max(ink.Bottom, y + 1)};
        // The fill needs a solid brush; the clear style is put back afterwards for the next text.
        canvas->GetBrush()->SetStyle(bsSolid);
        canvas->FillRect(Rect(0, 0, 200, 120));
        canvas->GetBrush()->SetStyle(bsClear);
        return ink.Left < ink.Right ? ink : TRect();
    };
    const TSize size = canvas->TextExtent(AnsiString("WW"));

    const UINT aligns[] = {TA_LEFT | TA_TOP, TA_CENTER | TA_BASELINE, TA_RIGHT | TA_BOTTOM};
    const TPoint far[] = {{INT_MIN, INT_MIN}, {INT_MAX, INT_MAX}, {INT_MIN, 10}, {INT_MAX, 10}, {10, INT_MIN},
                          {10, INT_MAX}};
    for (const UINT align : aligns)
        for (const TPoint& at : far)
            for (const int escapement : {0, 900}) {
                SCOPED_TRACE(testing::Message() << align << " " << at.X << "," << at.Y << " " << escapement);
                canvas->GetFont()->SetOrientation(escapement);
                SetTextAlign(dc, align);
                canvas->TextOut(at.X, at.Y, AnsiString("WW"));
                // An empty clip at the same far point, so the opaque fill has no area and the text
                // no room.
                TRect clip = Rect(at.X, at.Y, at.X, at.Y);
                ExtTextOutA(dc, at.X, at.Y, ETO_CLIPPED | ETO_OPAQUE, &clip, "WW");
                EXPECT_EQ(inked(), TRect());
            }
    canvas->GetFont()->SetOrientation(0);
    SetTextAlign(dc, TA_LEFT | TA_TOP);
    // One pixel below the limit, adding the text width would overflow an int; the pen must stop at
    // INT_MAX.
    canvas->TextOut(INT_MAX - 1, 0, AnsiString("WW"));
    EXPECT_EQ(canvas->GetPenPos(), Point(INT_MAX, 0));

    // Each rectangle against a small one that, worked out exactly, places the text the same way.
    const TRect none(INT_MAX, INT_MAX, INT_MAX, INT_MAX);
    // For centring only the sum of the edges matters: INT_MIN + INT_MAX is -1 and so is -100 + 99,
    // so both boxes share a centre. For right alignment only the right edge counts, so the far
    // left edge can become -100.
    struct TCase {
        TRect Rect;
        UINT Format;
        TRect Same;   // none: nothing shows
    } cases[] = {
        {Rect(INT_MIN, INT_MIN, INT_MAX, INT_MAX), DT_CENTER | DT_VCENTER | DT_SINGLELINE, Rect(-100, -100, 99, 99)},
        {Rect(INT_MIN, 0, INT_MAX, 60), DT_CENTER | DT_WORDBREAK, Rect(-100, 0, 99, 60)},
        {Rect(INT_MIN, INT_MIN, 50, 50), DT_RIGHT | DT_BOTTOM | DT_SINGLELINE, Rect(-100, -100, 50, 50)},
        {Rect(-10, INT_MIN, 100, INT_MAX), DT_VCENTER | DT_SINGLELINE | DT_NOCLIP, Rect(-10, -100, 100, 99)},
        {Rect(INT_MIN, INT_MIN, INT_MAX, INT_MAX), DT_RIGHT | DT_BOTTOM | DT_SINGLELINE, none},
        {Rect(INT_MAX - 10, INT_MAX - 10, INT_MAX, INT_MAX), DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOCLIP, none},
        {Rect(INT_MIN, INT_MIN, INT_MIN + 10, INT_MIN + 10), DT_RIGHT | DT_NOCLIP | DT_END_ELLIPSIS, none},
        {Rect(INT_MAX, INT_MAX, INT_MIN, INT_MIN), DT_CENTER | DT_WORDBREAK | DT_EDITCONTROL, none},
        {Rect(0, INT_MAX - 1, 200, INT_MAX), DT_BOTTOM | DT_SINGLELINE | DT_NOCLIP, none},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Rect.Left << "," << c.Rect.Top << "," << c.Rect.Right << ","
                                        << c.Rect.Bottom << " " << c.Format);
        TRect expected;
        if (c.Same != none) {
            TRect same = c.Same;
            DrawText(dc, "WW", -1, &same, c.Format);
            expected = inked();
            // The small box must really show something, or two blank canvases would pass as a
            // match.
            ASSERT_NE(expected, TRect());
        }
        TRect r = c.Rect;
        DrawText(dc, "WW", -1, &r, c.Format);
        EXPECT_EQ(inked(), expected);
        // Drawing without DT_CALCRECT leaves the caller's rectangle as it was.
        EXPECT_EQ(r, c.Rect);

        TRect measured = c.Rect;
        DrawText(dc, "WW", -1, &measured, c.Format | DT_CALCRECT);
        EXPECT_EQ(measured.Left, c.Rect.Left);
        // The sum is formed in 64 bits and then held at INT_MAX: a left edge of INT_MAX - 10 plus
        // a wider text gives INT_MAX, while INT_MIN plus the width is exact.
        EXPECT_EQ(measured.Right, static_cast<int>(std::min<Int64>(INT_MAX, Int64(c.Rect.Left) + size.cx)));
        // Margins at the ends of the range move the text as far as an int goes.
        DRAWTEXTPARAMS margins;
        // No result is compared here; the extreme margins just have to pass through both drawing
        // and measuring.
        for (const int margin : {INT_MIN, INT_MAX}) {
            margins.iLeftMargin = margins.iRightMargin = margin;
            TRect m = c.Rect;
            DrawTextEx(dc, "WW", -1, &m, c.Format, &margins);
            m = c.Rect;
            DrawTextEx(dc, "WW", -1, &m, c.Format | DT_CALCRECT, &margins);
            // Called for its side effect, wiping whatever the margins left on the canvas before
            // the next case.
            inked();
        }
    }
}
