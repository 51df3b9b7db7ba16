// The markup renderer on a real bitmap canvas with a monospaced font, so every layout figure is a
// multiple of one character width (cw) and one text height (gh).
#include "grid/support/Sghtmle.h"

#include "grid/support/Picturecontainer.h"
#include "grid/support/tests/GridSupportTestUtil.h"
#include "grid/support/tests/PictureFiles.h"

#include "framework/graphics/DesktopIcons.h"
#include "framework/graphics/ImgList.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>

namespace {

struct TCall {
    TRect Bounds = Rect(0, 0, 200, 100);
    int HitX = -1, HitY = -1, FocusedAnchor = -1, HoveredAnchor = 0, Shadow = 1;
    bool HitTestOnly = false, MeasureOnly = false, Selected = false, Blink = true, HoveredOnly = false;
    bool Wrap = true;
    TCustomImageList* Images = nullptr;
    THTMLPictureCache* Cache = nullptr;
    TPictureContainer* Pictures = nullptr;

    bool Result = false;
    AnsiString HitAnchor, PlainText, FocusedHref, AnchorTitle;
    int ExtentX = 0, ExtentY = 0, AnchorCount = 0, HitAnchorNumber = 0;
    TRect HitAnchorRect, HitControlRect;
    AnsiString HitControlID, HitControlValue, HitControlType;
};

class MarkupRender : public ::testing::Test {
protected:
    void SetUp() override
    {
        Sheet.SetSize(240, 120);
        Canvas()->GetBrush()->SetColor(clWhite);
        Canvas()->FillRect(Rect(0, 0, 240, 120));
        Canvas()->GetFont()->SetName("Courier New");
        Canvas()->GetFont()->SetSize(10);
        Canvas()->GetFont()->SetColor(clBlack);
        CW = Canvas()->TextWidth("a");
        GH = Canvas()->TextHeight("gh");
        ASSERT_EQ(Canvas()->TextWidth("abcdefghij"), 10 * CW) << "the test font must be monospaced";
    }
    TCanvas* Canvas() { return Sheet.GetCanvas(); }

    TCall& Run(const AnsiString& markup, TCall& c)
    {
        c.Result = HTMLDrawEx(Canvas(), markup, c.Bounds, c.Images, c.HitX, c.HitY, c.FocusedAnchor,
                              c.HoveredAnchor, c.Shadow, c.HitTestOnly, c.MeasureOnly, false, c.Selected, c.Blink,
                              c.HoveredOnly, c.Wrap, false, 1.0, clBlue, clNone, clNone, clGray, c.HitAnchor,
                              c.PlainText, c.FocusedHref, c.AnchorTitle, c.ExtentX, c.ExtentY, c.AnchorCount,
                              c.HitAnchorNumber, c.HitAnchorRect, c.HitControlRect, c.HitControlID,
                              c.HitControlValue, c.HitControlType, c.Cache, c.Pictures, 0);
        return c;
    }
    TCall Measure(const AnsiString& markup, TRect bounds = Rect(0, 0, 200, 100), bool wrap = true)
    {
        TCall c;
        c.Bounds = bounds;
        c.MeasureOnly = true;
        c.Wrap = wrap;
        Run(markup, c);
        return c;
    }
    bool AnyPixel(const TRect& r, TColor colour)
    {
        for (int y = r.Top; y < r.Bottom; ++y)
            for (int x = r.Left; x < r.Right; ++x)
                if (Canvas()->GetPixels(x, y) == colour)
                    return true;
        return false;
    }
    bool AnyInk(const TRect& r)
    {
        for (int y = r.Top; y < r.Bottom; ++y)
            for (int x = r.Left; x < r.Right; ++x)
                if (Canvas()->GetPixels(x, y) != clWhite)
                    return true;
        return false;
    }

    TBitmap Sheet;
    int CW = 0;
    int GH = 0;
};

TEST_F(MarkupRender, SizesAndLineBreaksFollowTheFontMetrics)
{
    struct Case {
        const char* Markup;
        int Width;   // bounds width
        bool Wrap;
        int ExtentXChars;
        int ExtraPixels;
        int Lines;
        const char* Plain;
    };
    // Widths in characters: bounds of 5 characters plus the work rectangle's 1-pixel inset.
    const Case cases[] = {
        {"abc", 200, true, 3, 0, 1, "abc"},
        {"ab<BR>cde", 200, true, 3, 0, 2, "ab\rcde"},
        {"ab\r\ncde", 200, true, 3, 0, 2, "ab\rcde"},
        {"aaa bbb", -5, true, 3, 0, 2, "aaa bbb"},                  // the trailing blank of "aaa " is not counted
        {"aaa bbb", -5, false, 7, 0, 1, "aaa bbb"},                 // one line, shown with an ellipsis
        {"ab<Z>cd</Z>e", 200, true, 3, 0, 1, "abcde"},              // hidden text stays in the plain text
        {"<b>a</b><i>b</i><BIG>c", 200, true, 3, 0, 1, "abc"},      // lower-case tags; BIG does nothing
        {"a&AMP;b&nbsp;&nbsp;c&hellip;", 200, true, 14, 0, 1, "a&b  c&hellip;"},
        {"&amp;lt;B&amp;gt;", 200, true, 9, 0, 1, "&lt;B&gt;"},      // unescaped once only
        {"&lt;B&gt;x", 200, true, 4, 0, 1, "<B>x"},                 // escaped text is text, not a tag
        {"a<#x>b", 200, true, 4, 0, 1, "a#xb"},
        {"abc<", 200, true, 3, 0, 1, "abc"},
        {"abc<b", 200, true, 3, 0, 1, "abc"},
        {"<UL><LI>ab<LI>cd</UL>", 200, true, 2, 12, 3, "abcd"},       // UL ends a line; a second LI starts one
        {"<P ALIGN=\"RIGHT\">ab</P>cd", 200, true, 2, 0, 2, "abcd"},
    };
    for (const Case& c : cases) {
        const int width = c.Width < 0 ? -c.Width * CW + 1 : c.Width;
        const TCall r = Measure(c.Markup, Rect(0, 0, width, 100), c.Wrap);
        EXPECT_EQ(r.ExtentX, c.ExtentXChars * CW + c.ExtraPixels) << c.Markup;
        EXPECT_EQ(r.ExtentY, c.Lines * GH) << c.Markup;
        EXPECT_EQ(r.PlainText, c.Plain) << Visible(c.Markup);
        EXPECT_FALSE(r.Result) << c.Markup;
    }
}

TEST_F(MarkupRender, EmptyMarkupSubscriptsAndTheRectangleBottom)
{
    const TCall empty = Measure("");
    EXPECT_EQ(empty.ExtentX, 0);
    EXPECT_EQ(empty.ExtentY, GH);

    EXPECT_EQ(Measure("a<SUB>2</SUB>").ExtentY, GH + GH / 4);
    EXPECT_EQ(Measure("a<SUP>2</SUP>").ExtentY, GH + GH / 4);

    // Drawing stops at the line that would start below the bottom; measuring lays everything out.
    TCall draw;
    draw.Bounds = Rect(0, 0, 200, GH + GH / 2);
    EXPECT_EQ(Run("a<BR>b<BR>c", draw).ExtentY, GH);
    EXPECT_EQ(Measure("a<BR>b<BR>c", Rect(0, 0, 200, GH + GH / 2)).ExtentY, 3 * GH);
}

TEST_F(MarkupRender, AnOverflowingLineWithoutWrappingLosesOnlyItsOwnRest)
{
    const TCall r = Measure("aaaa<B>bbbb</B>cc<BR>dd", Rect(0, 0, 3 * CW + 1, 100), false);
    EXPECT_EQ(r.ExtentY, 2 * GH);
    EXPECT_EQ(r.PlainText, "aaaabbbbcc\rdd");
}

TEST_F(MarkupRender, AHugeCellIsReadThroughOnceAndDrawnWhole)
{
    // A million tags the renderer passes over, 3 MB in one cell as a loaded file may hold, before the
    // text. Read through once, the cell takes moments even here; a renderer that cut every tag off the
    // front of the rest moved terabytes, and on one this test does not end within the test run's time
    // limit. What is checked is the result: the text after the tags read and drawn.
    AnsiString markup;
    markup.reserve(3000010);
    for (int i = 0; i < 1000000; ++i)
        markup += "<Q>";
    markup += "x<#k>";
    for (const bool wrap : {false, true}) {
        Canvas()->FillRect(Rect(0, 0, 240, 120));
        TCall drawn;
        drawn.Wrap = wrap;
        Run(markup, drawn);
        EXPECT_EQ(drawn.PlainText, "x#k") << wrap;
        EXPECT_EQ(drawn.ExtentX, 3 * CW) << wrap;
        EXPECT_TRUE(AnyInk(Rect(0, 0, 4 * CW, GH))) << wrap;
    }
}

TEST_F(MarkupRender, AnchorsAreHitInsideTheirTextBandAndMissedJustOutside)
{
    const AnsiString markup = "<A HREF=\"u1\">ab</A> <A HREF=\"u2\" TITLE=\"t\">cd</A>";
    struct Case {
        int X, Y;
        bool Hit;
        const char* Anchor;
        int Number;
    };
    const int y = GH / 2;
    const Case cases[] = {
        {1 + 3 * CW + CW / 2, y, true, "u2", 2},
        {1 + CW, y, true, "u1", 1},
        {1 + 2 * CW + CW / 2, y, false, "old", -1}, // the blank between the anchors
        {1 + CW, 0, false, "old", -1},              // the band's top edge
        {1 + CW, GH, false, "old", -1},             // its bottom edge
        {1 + 6 * CW, y, false, "old", -1},          // right of the text
    };
    for (const Case& c : cases) {
        TCall call;
        call.HitTestOnly = true;
        call.HitX = c.X;
        call.HitY = c.Y;
        call.HitAnchor = "old";
        Run(markup, call);
        EXPECT_EQ(call.Result, c.Hit) << c.X << "," << c.Y;
        EXPECT_EQ(call.HitAnchor, c.Anchor) << c.X << "," << c.Y;
        EXPECT_EQ(call.HitAnchorNumber, c.Number) << c.X << "," << c.Y;
        EXPECT_EQ(call.AnchorCount, 2);
        EXPECT_EQ(call.AnchorTitle, "t");
    }
    TCall second;
    second.HitTestOnly = true;
    second.HitX = 1 + 3 * CW + CW / 2;
    second.HitY = y;
    Run(markup, second);
    EXPECT_EQ(second.HitAnchorRect, Rect(1 + 3 * CW, 0, 1 + 5 * CW, GH));

    TCall measured;
    measured.MeasureOnly = true;
    measured.HitX = second.HitX;
    measured.HitY = y;
    EXPECT_FALSE(Run(markup, measured).Result);

    TCall focused;
    focused.FocusedAnchor = 1;
    EXPECT_EQ(Run(markup, focused).FocusedHref, "u2");
    // The focus frame's left side runs one pixel left of the second anchor; the first has none.
    auto inkInColumn = [&](int x) {
        int n = 0;
        for (int y = 0; y < GH; ++y)
            n += Canvas()->GetPixels(x, y) != clWhite;
        return n;
    };
    EXPECT_GE(inkInColumn(1 + 3 * CW - 1), GH / 3);
    EXPECT_EQ(inkInColumn(0), 0);
}

TEST_F(MarkupRender, HoverStylingUnderlinesOnlyTheHoveredAnchor)
{
    TCall c;
    c.HoveredOnly = true;
    c.HoveredAnchor = 2;
    Run("<A HREF=\"u1\">ab</A> <A HREF=\"u2\">cd</A>", c);
    // The longest run of anchor-coloured pixels in the lowest rows: an underline spans the anchor.
    auto underline = [&](int left) {
        int longest = 0;
        for (int y = GH / 2; y < GH + 1; ++y) {
            int run = 0;
            for (int x = left; x < left + 2 * CW; ++x) {
                run = Canvas()->GetPixels(x, y) == clBlue ? run + 1 : 0;
                longest = std::max(longest, run);
            }
        }
        return longest;
    };
    EXPECT_LT(underline(1), 2 * CW - 2);
    EXPECT_GE(underline(1 + 3 * CW), 2 * CW - 2);
}

TEST_F(MarkupRender, NestedAndUnclosedTagsLeaveNoFontOrColourBehind)
{
    TCanvas* c = Canvas();
    c->GetPen()->SetColor(clGreen);
    c->GetPen()->SetWidth(3);
    c->GetBrush()->SetColor(clYellow);
    const TColor fontColour = c->GetFont()->GetColor();
    for (const char* markup : {"<B><I><U><S>x", "<FONT FACE=\"Arial\" SIZE=\"5\" COLOR=\"#ff0000\" BGCOLOR=\"clred\">x",
                               "<R a=\"90\">x<R a=\"45\">y", "<HI>x<P BGCOLOR=\"#00ff00\">y", "<E>x<SHAD>y<A HREF=\"u\">z"}) {
        TCall call;
        Run(markup, call);
        EXPECT_EQ(c->GetFont()->GetName(), "Courier New") << markup;
        EXPECT_EQ(c->GetFont()->GetSize(), 10) << markup;
        EXPECT_TRUE(c->GetFont()->GetStyle().Empty()) << markup;
        EXPECT_EQ(c->GetFont()->GetColor(), fontColour) << markup;
        EXPECT_EQ(c->GetFont()->GetOrientation(), 0) << markup;
        EXPECT_EQ(c->GetPen()->GetColor(), clGreen) << markup;
        EXPECT_EQ(c->GetPen()->GetWidth(), 3) << markup;
        EXPECT_EQ(c->GetBrush()->GetColor(), clYellow) << markup;
        EXPECT_EQ(c->GetBrush()->GetStyle(), bsSolid) << markup;
    }
}

TEST_F(MarkupRender, DamagedMarkupEndsAndDrawsWhatItCan)
{
    for (const char* markup : {"<", "<<<<", "<A", "</", "</A>x</A>", "<IMG SRC=\"IDX:99999999999\">", "<IMG SRC=\"\">",
                               "<FONT SIZE=\"-5\">x", "<FONT SIZE=\"0x7FFFFFFF\">x", "<IND x=\"99999\">x", "<R a=\"",
                               "<CONTROL WIDTH=\"100000\" TYPE=\"EDIT\">x", "<P INDENT=\"-500\" ALIGN=\"CENTER\">x",
                               "<LI><LI><LI>", "</UL></UL><UL><UL>x", "<BODY BGCOLOR=\"\" BACKGROUND=\"nothing\">x"}) {
        for (const bool wrap : {true, false}) {
            TCall c;
            c.Wrap = wrap;
            c.HitX = 5;
            c.HitY = 5;
            EXPECT_NO_THROW(Run(markup, c)) << markup;
            EXPECT_GE(c.ExtentY, GH) << markup;
        }
    }
    TCall narrow;
    narrow.Bounds = Rect(0, 0, 1, 1);
    EXPECT_NO_THROW(Run("abc def<IMG SRC=\"IDX:0\"><CONTROL TYPE=\"CHECK\">", narrow));
}

TEST_F(MarkupRender, ColourValues)
{
    struct Case {
        const char* Value;
        TColor Colour;
    };
    const Case cases[] = {
        {"#ff0000", 0x0000FF},   {"#00FF00", 0x00FF00},   {"#123456", 0x563412},     {"#FFF", 0x0000FF},
        {"#GG0000", 0x000000},   {"clRed", 0x0000FF},     {"clBtnFace", static_cast<TColor>(0x8000000F)},
        {"cl3ddkshadow", static_cast<TColor>(0x80000015)}, {"clinfobk", static_cast<TColor>(0x80000018)},
        {"nonsense", 0},         {"clBlack", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HTMLColorValue(c.Value), c.Colour) << c.Value;
}

TEST_F(MarkupRender, DrawsColoursRulesErrorMarksAndSizes)
{
    TCall c;
    Run("<FONT COLOR=\"#ff0000\">MMM</FONT>MMM<HR>x<E>MMMM</E>", c);
    EXPECT_TRUE(AnyPixel(Rect(1, 0, 1 + 3 * CW, GH), clRed));
    EXPECT_FALSE(AnyPixel(Rect(1 + 3 * CW + 1, 0, 1 + 6 * CW, GH), clRed));
    EXPECT_TRUE(AnyPixel(Rect(1 + 3 * CW + 1, 0, 1 + 6 * CW, GH), clBlack));
    // The rule one pixel below the first line, across the whole line.
    for (int x : {2, 100, 190})
        EXPECT_EQ(Canvas()->GetPixels(x, GH + 1), clBlack) << x;
    // The zig-zag under the marked run of the second line, nothing under the unmarked "x".
    EXPECT_TRUE(AnyPixel(Rect(1 + CW, 2 * GH - 1, 1 + 5 * CW, 2 * GH + 2), clRed));
    EXPECT_FALSE(AnyPixel(Rect(1, 2 * GH - 1, 1 + CW - 1, 2 * GH + 2), clRed));

    // Selected cells keep their colours.
    Canvas()->FillRect(Rect(0, 0, 240, 120));
    TCall selected;
    selected.Selected = true;
    Run("<FONT COLOR=\"#ff0000\">MMM</FONT>", selected);
    EXPECT_FALSE(AnyPixel(Rect(0, 0, 240, 120), clRed));

    // FONT SIZE 3 is 12 pt: taller than the 10 pt base.
    EXPECT_GT(Measure("<FONT SIZE=\"3\">a</FONT>").ExtentY, GH);
    EXPECT_EQ(Measure("<FONT SIZE=\"3\">a</FONT>").ExtentY, Measure("<FONT SIZE=\"12\">a</FONT>").ExtentY);
}

TEST_F(MarkupRender, ImagesFromTheImageListAreHitOnlyInsideAnAnchor)
{
    TCustomImageList images(nullptr);
    images.SetWidth(16);
    images.SetHeight(16);
    TBitmap strip;
    strip.SetSize(48, 16);
    strip.GetCanvas()->GetBrush()->SetColor(clRed);
    strip.GetCanvas()->FillRect(Rect(0, 0, 48, 16));
    images.Add(&strip, nullptr);

    TCall size;
    size.Images = &images;
    size.MeasureOnly = true;
    Run("<IMG SRC=\"IDX:0\">", size);
    EXPECT_EQ(size.ExtentX, 16);
    EXPECT_EQ(size.ExtentY, 16);

    TCall draw;
    draw.Images = &images;
    Run("<IMG SRC=\"IDX:0\"><IMG SRC=\"IDX:5\">", draw);
    EXPECT_EQ(Canvas()->GetPixels(8, 8), clRed);
    EXPECT_FALSE(AnyPixel(Rect(18, 0, 60, 16), clRed));

    // Printing copies the picture through a bitmap stretched by the scale factor.
    Canvas()->FillRect(Rect(0, 0, 240, 120));
    TCall printed;
    printed.Images = &images;
    HTMLDrawEx(Canvas(), "<IMG SRC=\"IDX:0\">", printed.Bounds, &images, -1, -1, -1, 0, 1, false, false, true, false,
               true, false, true, false, 2.0, clBlue, clNone, clNone, clGray, printed.HitAnchor, printed.PlainText,
               printed.FocusedHref, printed.AnchorTitle, printed.ExtentX, printed.ExtentY, printed.AnchorCount,
               printed.HitAnchorNumber, printed.HitAnchorRect, printed.HitControlRect, printed.HitControlID,
               printed.HitControlValue, printed.HitControlType, nullptr, nullptr, 0);
    EXPECT_EQ(Canvas()->GetPixels(28, 28), clRed);
    EXPECT_NE(Canvas()->GetPixels(36, 36), clRed);

    for (const bool inAnchor : {false, true}) {
        TCall hit;
        hit.Images = &images;
        hit.HitTestOnly = true;
        hit.HitX = 5;
        hit.HitY = 5;
        Run(inAnchor ? "<A HREF=\"u\"><IMG SRC=\"IDX:0\"></A>" : "<IMG SRC=\"IDX:0\">", hit);
        EXPECT_EQ(hit.Result, inAnchor);
        EXPECT_EQ(hit.HitAnchor, inAnchor ? "u" : "");
    }
}

TEST_F(MarkupRender, PicturesThatCannotLoadDrawNothingAndNeverRaise)
{
    THTMLPictureCache cache;
    TPictureContainer container(nullptr);
    TCall c;
    c.Cache = &cache;
    c.Pictures = &container;
    EXPECT_NO_THROW(Run("a<IMG SRC=\"file:///no/such/File.png\"><IMG SRC=\"RES://nothing\"><IMG SRC=\"missing\">b", c));
    EXPECT_EQ(c.ExtentX, 2 * CW);
    // The cache keeps the address as written, so a file name keeps its case.
    ASSERT_EQ(cache.Count(), 2);
    EXPECT_NE(cache.FindPicture("file:///no/such/File.png"), nullptr);
}

TEST_F(MarkupRender, SystemPicturesShowTheDesktopsIconOfAFileOrFolder)
{
    TIcon probe;
    if (!GetDesktopStandardIcon(1, false, probe))
        GTEST_SKIP() << "the desktop has no icon theme";
    struct Case {
        const char* src;
        int width;   // 0: no icon, nothing drawn
    } cases[] = {
        {"SSYS:/", 16},                    // a folder that exists
        {"LSYS:/", 32},
        {"SSYS:Report 17.txt", 16},         // no such file: the icon of its kind
        {"LSYS:1", 32},                    // a standard icon by number
        {"SSYS:99", 0},
        {"SSYS:99999999999999999999", 0},
        {"SSYS:", 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.src);
        Canvas()->GetBrush()->SetColor(clWhite);
        Canvas()->FillRect(Rect(0, 0, 240, 120));
        TCall c;
        EXPECT_NO_THROW(Run(AnsiString("<IMG SRC=\"") + k.src + "\">a", c));
        EXPECT_EQ(c.ExtentX, k.width + CW);
        EXPECT_EQ(AnyInk(Rect(1, 0, 1 + k.width, 32)), k.width > 0);
    }
}

TEST_F(MarkupRender, ControlsAreLaidOutAndHitAtTheirRectangle)
{
    const AnsiString edit = "<CONTROL TYPE=\"EDIT\" ID=\"e1\" WIDTH=\"60\" VALUE=\"x\">";
    const TCall size = Measure(edit);
    EXPECT_EQ(size.ExtentX, 60);
    EXPECT_EQ(size.ExtentY, GH + 6);
    EXPECT_EQ(Measure("<CONTROL TYPE=\"CHECK\" ID=\"c\">").ExtentX, 16);
    EXPECT_EQ(Measure("<CONTROL TYPE=\"CHECK\" ID=\"c\">").ExtentY, std::max(16, GH));
    EXPECT_EQ(Measure("<CONTROL TYPE=\"COMBO\" ID=\"k\" WIDTH=\"50\">").ExtentY, 25);
    EXPECT_EQ(Measure("<CONTROL TYPE=\"BUTTON\" ID=\"b\" WIDTH=\"50\">").ExtentY, std::max(18, GH));

    struct Case {
        int X, Y;
        bool Hit;
    };
    // The hit area is the control's rectangle, its left and top edges included.
    for (const Case& p : {Case{10, 5, true}, Case{1, 5, true}, Case{0, 5, false}, Case{61, 5, false},
                          Case{10, 0, true}, Case{10, -1, false}, Case{10, GH + 6, false}, Case{60, GH + 5, true}}) {
        TCall c;
        c.HitTestOnly = true;
        c.HitX = p.X;
        c.HitY = p.Y;
        Run(edit, c);
        EXPECT_EQ(c.Result, p.Hit) << p.X << "," << p.Y;
        if (p.Hit) {
            EXPECT_EQ(c.HitAnchor, "ctrl");
            EXPECT_EQ(c.HitControlID, "e1");
            EXPECT_EQ(c.HitControlType, "EDIT");
            EXPECT_EQ(c.HitControlValue, "x");
            EXPECT_EQ(c.HitControlRect, Rect(1, 0, 61, GH + 6));
        }
    }
    // By ID wherever the point is, but an empty ID never matches a control without one.
    TCall byId;
    byId.HitTestOnly = true;
    byId.HitControlID = "e1";
    EXPECT_TRUE(Run(edit, byId).Result);
    TCall empty;
    empty.HitTestOnly = true;
    EXPECT_FALSE(Run("<CENTER>x<CONTROL TYPE=\"CHECK\">", empty).Result);
    EXPECT_EQ(empty.HitAnchor, "");

    // A quote stored escaped in a value survives drawing and hit testing.
    TCall quoted;
    quoted.HitTestOnly = true;
    quoted.HitX = 10;
    quoted.HitY = 5;
    Run("<CONTROL ID=\"e\" VALUE=\"5&quot; pipe\" WIDTH=\"60\" TYPE=\"EDIT\">", quoted);
    EXPECT_EQ(quoted.HitControlValue, "5\" pipe");
}

TEST_F(MarkupRender, SizesBeyondAnySurfaceAreHeldAtTheLargestOne)
{
    // Widths, heights, indents, positions and angles far beyond a surface, in a layout that goes on
    // after them: each is taken as the largest a surface holds (32767 pixels) and nothing wraps round.
    TPictureContainer pictures(nullptr);
    TPictureItem* item = pictures.GetItems()->Add();
    item->SetName("dot");
    THTMLPicture dot;
    picturefiles::LoadBytes(dot, picturefiles::MakeBmp(4, 4, clRed));
    item->SetPicture(&dot);
    const int most = 32767;
    struct Case {
        const char* markup;
        int extentX;   // -1: not checked
        int extentY;
    } cases[] = {
        {"ab<CONTROL TYPE=\"EDIT\" ID=\"e\" WIDTH=\"4000000000\">cd", 4 * CW + most, GH + 6},
        {"ab<CONTROL TYPE=\"COMBO\" ID=\"e\" WIDTH=\"$7FFFFFFF\">cd", 4 * CW + most, 25},
        {"ab<IND x=\"4000000000\">cd", most + 2 * CW, GH},
        {"<P INDENT=\"4000000000\">ab<BR>cd", 2 * CW, 2 * GH},
        {"<P INDENT=\"-4000000000\">ab", 2 * CW, GH},
        {"ab<IMG SRC=\"dot\" WIDTH=\"4000000000\" HEIGHT=\"4000000000\">cd", 4 * CW + most, most},
        {"<R A=\"400000000\">ab</R>cd", -1, GH},
        {"<FONT SIZE=\"4000000000\">ab</FONT>", 2 * CW, GH},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.markup);
        for (const bool measureOnly : {true, false}) {
            TCall c;
            c.Pictures = &pictures;
            c.MeasureOnly = measureOnly;
            c.HitX = 50;
            c.HitY = 5;
            Run(k.markup, c);
            if (k.extentX >= 0) {
                EXPECT_EQ(c.ExtentX, k.extentX);
            }
            if (measureOnly) {
                EXPECT_EQ(c.ExtentY, k.extentY);
            }
        }
    }
}

// A point, a focused anchor or a shadow offset anywhere an int reaches: nothing is hit or framed, the text
// is drawn, and a shadow thrown past every canvas is not drawn at all.
TEST_F(MarkupRender, PointsFocusAndShadowsAtTheEndsOfTheIntRange)
{
    const AnsiString markup = "<A HREF=\"u\"><SHAD>ab</SHAD></A><CONTROL TYPE=\"CHECK\" ID=\"c\">";
    struct Case { int X, Y, Focused, Shadow; };
    for (const Case& k : {Case{INT_MIN, 5, -1, 1}, Case{INT_MAX, 5, -1, 1}, Case{5, INT_MIN, -1, 1},
                          Case{5, INT_MAX, -1, 1}, Case{-1, -1, INT_MAX, 1}, Case{-1, -1, -1, INT_MAX},
                          Case{-1, -1, -1, INT_MIN}}) {
        SCOPED_TRACE(std::to_string(k.X) + " " + std::to_string(k.Y) + " " + std::to_string(k.Focused) + " " +
                     std::to_string(k.Shadow));
        Canvas()->GetBrush()->SetColor(clWhite);
        Canvas()->FillRect(Rect(0, 0, 240, 120));
        TCall c;
        c.HitX = k.X;
        c.HitY = k.Y;
        c.FocusedAnchor = k.Focused;
        c.Shadow = k.Shadow;
        Run(markup, c);
        EXPECT_FALSE(c.Result);
        EXPECT_EQ(c.HitAnchorNumber, -1);
        EXPECT_EQ(c.HitControlID, "");
        EXPECT_EQ(c.FocusedHref, "");
        EXPECT_TRUE(AnyPixel(Rect(0, 0, 2 * CW + 2, GH), clBlue)) << "the anchor's text";
        EXPECT_EQ(AnyPixel(Rect(0, 0, 2 * CW, GH + 2), clGray), k.Shadow == 1) << "the shadow";
    }
}

TEST_F(MarkupRender, ACheckBoxIsDrawnCheckedForAnyCaseOfTrue)
{
    auto inkOf = [&](const char* value) {
        Canvas()->FillRect(Rect(0, 0, 240, 120));
        TCall c;
        Run(AnsiString("<CONTROL TYPE=\"CHECK\" ID=\"c\" VALUE=\"") + value + "\">", c);
        int dark = 0;
        for (int y = 0; y < 20; ++y)
            for (int x = 4; x < 16; ++x)
                dark += (Canvas()->GetPixels(x, y) & 0xFF) < 0x40;
        return dark;
    };
    const int unchecked = inkOf("FALSE");
    EXPECT_GT(inkOf("true"), unchecked);
    EXPECT_EQ(inkOf("true"), inkOf("TRUE"));
}

} // namespace

#include "grid/support/Gxobj.h"

namespace {

TEST(PopupButton, APlainCaptionIsCentredAndMarkupIsRendered)
{
    TBitmap sheet;
    sheet.SetSize(200, 24);
    TCanvas* canvas = sheet.GetCanvas();
    canvas->GetFont()->SetName("Courier New");
    canvas->GetFont()->SetSize(10);
    canvas->GetFont()->SetColor(clBlack);
    TPopupButton button(nullptr);
    button.SetFlat(true);
    auto paint = [&](const AnsiString& caption) {
        canvas->GetBrush()->SetColor(clWhite);
        canvas->FillRect(Rect(0, 0, 200, 24));
        button.SetCaption(caption);
        button.PaintTo(canvas, Rect(0, 0, 200, 24));
    };
    auto inkBetween = [&](int from, int to, TColor colour) {
        for (int y = 0; y < 24; ++y)
            for (int x = from; x < to; ++x)
                if (canvas->GetPixels(x, y) == colour)
                    return true;
        return false;
    };
    paint("MM");
    EXPECT_FALSE(inkBetween(0, 80, clBlack));
    EXPECT_TRUE(inkBetween(90, 110, clBlack));
    // With an end tag the caption is markup: drawn from the left, the tag itself not shown.
    paint("<FONT COLOR=\"clred\">MM</FONT>");
    EXPECT_TRUE(inkBetween(0, 30, clRed));
    EXPECT_FALSE(inkBetween(40, 200, clRed));
    EXPECT_FALSE(inkBetween(0, 200, clBlack));
}

TEST(ArrowWindow, OutlinesPointTheWayTheGridExpects)
{
    // The tip of each outline: up at the top, down at the bottom, arrLeft at the right, arrRight at the left.
    auto tip = [](TArrowDirection d) { return TArrowWindow::Outline(d); };
    EXPECT_EQ(tip(arrUp)[0], Point(5, 0));
    EXPECT_EQ(tip(arrDown)[4], Point(5, 8));
    EXPECT_EQ(tip(arrLeft)[4], Point(8, 5));
    EXPECT_EQ(tip(arrRight)[0], Point(0, 5));
    for (TArrowDirection d : {arrUp, arrDown, arrLeft, arrRight}) {
        TArrowWindow arrow(nullptr, d);
        EXPECT_EQ(arrow.GetColor(), clLime);
        EXPECT_FALSE(arrow.GetVisible());
        for (const TPoint& p : tip(d)) {
            EXPECT_GE(p.X, 0);
            EXPECT_LE(p.X, 10);
            EXPECT_GE(p.Y, 0);
            EXPECT_LE(p.Y, 10);
        }
    }
}

} // namespace

#include "grid/support/SghtmleSample.h"

namespace {

TEST(MarkupSample, RendersEveryKindOfMarkupWhereTheLayoutPutsIt)
{
    TBitmap sheet;
    sheet.SetSize(360, 140);
    TMarkupSample sample(nullptr);
    sample.PaintTo(sheet.GetCanvas(), Rect(0, 0, 360, 140));
    TCanvas* c = sheet.GetCanvas();
    c->GetFont()->SetName("Arial");
    c->GetFont()->SetSize(10);
    const int gh = c->TextHeight("gh");
    auto count = [&](int top, int bottom, TColor colour) {
        int n = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = 0; x < 360; ++x)
                n += c->GetPixels(x, y) == colour;
        return n;
    };
    const int line1 = 4, line2 = line1 + gh, line3 = line2 + gh, line4 = line3 + gh;
    const int line5 = line4 + std::max(gh, 16);
    EXPECT_GT(count(line1, line2, clRed), 5);        // the red reading
    EXPECT_GT(count(line1 + 1, line2 + 1, clGray), 5); // the shadow
    EXPECT_GT(count(line2, line3 - 2, clYellow), 20); // the highlighted word's background
    EXPECT_GT(count(line3 - 2, line3 + 1, clRed), 10);  // the zig-zag under the misspelt word
    // The rule one pixel below the second line, across the sample.
    int rule = 0;
    for (int x = 0; x < 360; ++x)
        rule += c->GetPixels(x, line3 + 1) == clBlack;
    EXPECT_GT(rule, 300);
    EXPECT_GT(count(line4, line5, clGreen), 50);     // the picture from the image list
    EXPECT_GT(count(line5, line5 + std::max(gh, 16), clBlue), 10); // the anchor
    EXPECT_EQ(count(line5 + std::max(gh, 16) + 4, 140, clBlue), 0);
}

} // namespace
