// Cell division, text to cell items, character tables, segment and dot polygons and rotation of the
// liquid-crystal indicator geometry.

#include "controls/instruments/Zurodogeometry.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

// Checks the pure geometry behind the indicator, with no window or canvas involved. Text is split
// into cell items, each character is looked up as a string of 0s and 1s, and each digit of that
// string decides whether one polygon joins the lit or the unlit set. BuildCellLayout runs the
// whole chain, shifting polygons by cell and margin and turning them by the angle, while the other
// tests pin its steps one at a time. Expected coordinates are exact pixels, so a change in
// rounding or in the order of segments shows up here.
TIAGeometryParams DisplayParams(const AnsiString& text)
{
    // The panels' readout: 129 x 41, four cells, no bevels, gap 2.
    TIAGeometryParams p;
    p.SignNumber = 4;
    // The indicator size describes the upright face and the control size the box it is drawn in.
    // They are equal here because the angle is zero; the quarter-turn test swaps only the control
    // size.
    p.IndicatorWidth = p.ControlWidth = 129;
    p.IndicatorHeight = p.ControlHeight = 41;
    // Without bevels the margin is just the gap, which is left at its default of 2. Changing that
    // default would move the coordinates expected below.
    p.OuterBevel = p.InnerBevel = bkNone;
    p.Text = text;
    return p;
}

// Flattens the cells into one string so that a whole case compares at once. Point is a flag beside
// the character, so " .|" is a blank cell with its point lit, while ".|" is a cell whose own
// character is the dot.
AnsiString Items(const AnsiString& text, TIAIndicatorKind kind, int cells)
{
    AnsiString out;
    for (const TIACellItem& item : TextToCellItems(text, kind, cells)) {
        out += item.Ch;
        if (item.Point)
            out += '.';
        out += '|';
    }
    return out;
}

}  // namespace

TEST(IndicatorCells, DivisionLeavesTheMarginAndTheRemainderOnTheRight)
{
    // The margin comes off both sides before the integer division: (129 - 4) / 4 = 31 with 1 pixel
    // left over, and 41 - 4 = 37.
    const TIACellDivision d = DivideIntoCells(DisplayParams(""));
    EXPECT_EQ(d.Margin, 2);
    EXPECT_EQ(d.CellWidth, 31);
    EXPECT_EQ(d.CellHeight, 37);
    // Cells count from 1 and their rectangles exclude the margin, which is added later: cell 4
    // starts at 3 * 31 = 93.
    EXPECT_EQ(CellRect(d, 1), Rect(0, 0, 31, 37));
    EXPECT_EQ(CellRect(d, 4), Rect(93, 0, 124, 37));   // 2 + 124 = 126: the row ends at x = 126

    TIAGeometryParams bevelled;   // the default: gap 2, both bevels 2 wide, ten cells in 172 x 36
    const TIACellDivision b = DivideIntoCells(bevelled);
    // Gap and both bevels add up: 2 + 2 + 2 = 6, so (172 - 12) / 10 = 16 and 36 - 12 = 24.
    EXPECT_EQ(b.Margin, 6);
    EXPECT_EQ(b.CellWidth, 16);
    EXPECT_EQ(b.CellHeight, 24);
}

TEST(IndicatorCells, TooLargeOrNegativeMarginsFallBackToTheWholeIndicator)
{
    TIAGeometryParams p = DisplayParams("");
    p.Gap = 30;   // 41 - 60 < 0
    // The fallback divides the full size, 129 / 4 = 32 wide and 41 high, instead of passing on a
    // negative height.
    EXPECT_EQ(DivideIntoCells(p).CellHeight, 41);
    p.Gap = -10;  // cells would exceed the indicator
    EXPECT_EQ(DivideIntoCells(p).CellHeight, 41);
    EXPECT_EQ(DivideIntoCells(p).CellWidth, 32);
    p.Gap = INT_MAX;   // no overflow on the way
    p.OuterBevel = bkUP;
    p.OuterBevelWidth = INT_MAX;
    const TIACellDivision d = DivideIntoCells(p);
    EXPECT_EQ(d.CellHeight, 41);
    EXPECT_EQ(d.CellWidth, 32);
    // The margin itself is not reset by the fallback: gap plus bevel saturates at INT_MAX and is
    // still reported.
    EXPECT_EQ(d.Margin, INT_MAX);
}

TEST(IndicatorCells, TextBecomesRightAlignedCellItems)
{
    // On segment kinds a dot joins the character before it and takes a blank cell only when there
    // is none or its point is already lit, as in "1..2". Surplus text is cut on the right, so
    // "12345.6" loses its point with the 5, while "1234.5" keeps the one on the 4. The matrix kind
    // gives a dot its own cell.
    struct Case { AnsiString text; TIAIndicatorKind kind; int cells; AnsiString items; } cases[] = {
        {"12.5", ik7segment, 4, " |1|2.|5|"},
        {".5", ik7segment, 4, " | | .|5|"},
        {"1..2", ik7segment, 4, " |1.| .|2|"},
        {"1234.5", ik7segment, 4, "1|2|3|4.|"},
        {"12345.6", ik7segment, 4, "1|2|3|4|"},
        {"-1.0", ik7segment, 4, " |-|1.|0|"},
        {"8.8.8.8.", ik7segment, 4, "8.|8.|8.|8.|"},
        {"....", ik7segment, 4, " .| .| .| .|"},
        {".8.8.8.8", ik7segment, 4, " .|8.|8.|8.|"},
        {"ini", ik7segment, 4, " |i|n|i|"},
        {"", ik9segment, 3, " | | |"},
        {"1.2", ik7segment, 1, "1.|"},
        {"12.34", ik7segment, 1, "1|"},
        {" 1.2", ik7segment, 1, " |"},
        {"12,5", ik9segment, 4, " |1|2.|5|"},
        {"12.5", ik5x7matrix, 4, "1|2|.|5|"},
        {"12345", ik5x7matrix, 4, "1|2|3|4|"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Items(c.text, c.kind, c.cells), c.items);
    }
}

TEST(IndicatorCharacterSets, PatternsDependOnTheKindAndTheCase)
{
    // The third, fourth and fifth digits are segments a, b and c, and the eighth is the point, set
    // by the last argument or by the dot character itself.
    EXPECT_EQ(SegmentPattern(ik7segment, '7', false), "00111000");
    EXPECT_EQ(SegmentPattern(ik7segment, '2', true), "10110111");
    EXPECT_EQ(SegmentPattern(ik7segment, '.', false), "00000001");
    EXPECT_EQ(SegmentPattern(ik7segment, 'a', false), "00000000");   // lower-case a has no pattern
    EXPECT_EQ(SegmentPattern(ik7segment, 'A', false), "11111010");
    EXPECT_EQ(SegmentPattern(ik7segment, 'B', false), "00000000");
    EXPECT_EQ(SegmentPattern(ik7segment, ':', false), "00000000");
    // Nine-segment patterns put two extra segments before the point, which moves to the tenth
    // digit. The colon lights just those two.
    EXPECT_EQ(SegmentPattern(ik9segment, ':', false), "0000000110");
    EXPECT_EQ(SegmentPattern(ik9segment, '8', true), "1111111001");
    EXPECT_EQ(SegmentPattern(ik9segment, ',', false), "0000000001");
    // Where char is signed this code is negative, so it must not be used directly as a table
    // index.
    EXPECT_EQ(SegmentPattern(ik9segment, '\xE8', false), "0000000000");

    EXPECT_EQ(MatrixPattern('a')[2], "01110");
    EXPECT_EQ(MatrixPattern('.')[6], "00110");
    EXPECT_EQ(MatrixPattern('`'), std::vector<AnsiString>(7, "00000"));
    EXPECT_EQ(MatrixPattern(' '), std::vector<AnsiString>(7, "00000"));
    EXPECT_EQ(MatrixPattern('\x7F'), std::vector<AnsiString>(7, "00000"));
    EXPECT_EQ(MatrixPattern('~')[0], "01010");
}

TEST(IndicatorCharacterSets, SevenAndNineSegmentTablesHoldTheSameThirtySixCharacters)
{
    int seven = 0;
    for (int code = 0; code < 256; ++code) {
        const char ch = static_cast<char>(code);
        const AnsiString s7 = SevenSegmentEntry(ch);
        const AnsiString s9 = NineSegmentEntry(ch);
        if (!s7.empty()) {
            ++seven;
            // Table entries carry no point digit; the nine-segment entry is the seven-segment one
            // with both extra segments off. The colon is exempt below because only the
            // nine-segment table has it.
            EXPECT_EQ(s9, s7 + "00") << code;
        } else if (ch != ':') {
            EXPECT_EQ(s9, "") << code;
        }
    }
    EXPECT_EQ(seven, 36);
    int glyphs = 0;
    for (int code = 0x21; code <= 0x7E; ++code)
        if (MatrixPattern(static_cast<char>(code)) != std::vector<AnsiString>(7, "00000"))
            ++glyphs;
    // The range 0x21 to 0x7E holds 94 codes, and the backquote is the one left blank.
    EXPECT_EQ(glyphs, 93);
}

TEST(IndicatorPolygons, NormalCellOf31By37MatchesTheReferenceCoordinates)
{
    const TRect cell = Rect(0, 0, 31, 37);
    Tpoints poly;
    // Polygon indexes start at 1 and follow the pattern digits, so 3 is the top segment and 8 the
    // point.
    GetsinglePoly7segment(cell, 3, ik7segment, isNormal, false, poly);
    EXPECT_EQ(poly, (Tpoints{{8, 2}, {11, 2}, {21, 2}, {24, 2}, {21, 7}, {11, 7}}));
    GetsinglePoly7segment(cell, 8, ik7segment, isNormal, false, poly);
    EXPECT_EQ(poly, (Tpoints{{23, 32}, {24, 29}, {27, 29}, {29, 32}, {27, 34}, {24, 34}}));
    Tpoints nine;
    GetsinglePoly7segment(cell, 10, ik9segment, isNormal, false, nine);
    EXPECT_EQ(nine, poly);   // the nine-segment point is the same polygon under index 10
    GetsinglePoly5x7matrix(cell, 1, 1, isNormal, false, poly);
    EXPECT_EQ(poly, (Tpoints{{2, 0}, {5, 0}, {5, 2}, {2, 2}}));
    // Row comes first, then column: row 7 gives y = 31 and column 5 gives x = 23.
    GetsinglePoly5x7matrix(cell, 7, 5, isNormal, false, poly);
    EXPECT_EQ(poly, (Tpoints{{23, 31}, {26, 31}, {26, 33}, {23, 33}}));
}

TEST(IndicatorPolygons, SmallCellsKeepTheMinimumThicknessAndHoverThickensSegmentsButShrinksDots)
{
    EXPECT_DOUBLE_EQ(SegmentThickness(isThin, false, 4, 4), 2);
    EXPECT_DOUBLE_EQ(SegmentThickness(isNormal, false, 4, 4), 3);
    EXPECT_DOUBLE_EQ(SegmentThickness(isThick, false, 4, 4), 4);
    EXPECT_GT(SegmentThickness(isNormal, true, 60, 60), SegmentThickness(isNormal, false, 60, 60));
    double dw = 0, dh = 0;
    for (auto [style, least] : {std::pair{isThin, 1}, std::pair{isNormal, 2}, std::pair{isThick, 3}}) {
        // Even in a 3 x 3 cell a dot keeps a whole-pixel minimum for its style, so it never
        // truncates to nothing.
        DotSize(style, false, 3, 3, dw, dh);
        EXPECT_EQ(Trunc32(dw), least);
        EXPECT_EQ(Trunc32(dh), least);
    }
    double hw = 0, hh = 0;
    DotSize(isNormal, false, 120, 140, dw, dh);
    DotSize(isNormal, true, 120, 140, hw, hh);
    EXPECT_LT(hw, dw);
}

TEST(IndicatorPolygons, CellSortsSegmentsIntoLitAndUnlit)
{
    TIAPolygonSet lit, unlit;
    // The cell starts at x = 10, so the top segment's first corner moves from 8 to 18.
    GetSinglePolyPoly(Rect(10, 0, 41, 37), '7', true, ik7segment, isNormal, false, lit, unlit);
    EXPECT_EQ(lit.PolygonCount, 4);   // a, b, c and the point
    EXPECT_EQ(unlit.PolygonCount, 4);
    EXPECT_EQ(lit.Counts, (Tintegers{6, 6, 6, 6}));
    EXPECT_EQ(lit.Points[0], (TPoint{18, 2}));   // the top segment moved by the cell's left
    // The sets are reused on purpose: each call replaces their contents, giving 2 + 8 = 10
    // polygons and not a running total.
    GetSinglePolyPoly(Rect(0, 0, 31, 37), ':', false, ik9segment, isNormal, false, lit, unlit);
    EXPECT_EQ(lit.PolygonCount, 2);
    EXPECT_EQ(unlit.PolygonCount, 8);
    GetSinglePolyPoly(Rect(0, 0, 31, 37), 'a', false, ik5x7matrix, isNormal, false, lit, unlit);
    EXPECT_EQ(lit.PolygonCount + unlit.PolygonCount, 35);
    EXPECT_EQ(lit.PolygonCount, 14);
}

TEST(IndicatorPolygons, LayoutOfTheDisplayLightsTheSegmentsOfTheText)
{
    TIAPolygonSet lit, unlit;
    BuildCellLayout(DisplayParams(""), lit, unlit);
    EXPECT_EQ(lit.PolygonCount, 0);
    // Four cells of seven segments and a point make 32 polygons, blank cells included.
    EXPECT_EQ(unlit.PolygonCount, 32);
    BuildCellLayout(DisplayParams("8888"), lit, unlit);
    EXPECT_EQ(lit.PolygonCount, 28);
    EXPECT_EQ(unlit.PolygonCount, 4);
    BuildCellLayout(DisplayParams("8.8.8.8."), lit, unlit);
    EXPECT_EQ(lit.PolygonCount, 32);
    BuildCellLayout(DisplayParams("12.5"), lit, unlit);
    // By cell: nothing for the blank, 2 for the "1", 5 and a point for the "2", 5 for the "5".
    EXPECT_EQ(lit.PolygonCount, 2 + 5 + 1 + 5);
    // The first lit polygon is segment b of the "1" in the second cell: cell-relative (25, 2), moved by
    // the cell's left 31 and the margin 2.
    EXPECT_EQ(lit.Points[0], (TPoint{58, 4}));
}

TEST(IndicatorRotation, PositiveAnglesTurnCounterClockwiseAboutTheCentre)
{
    Tpoints p{{10, 0}, {0, -5}, {0, 0}, {3, 4}};
    // Angles are in tenths of a degree and y grows downwards, so a quarter turn maps (x, y) to (y,
    // -x): (3, 4) becomes (4, -3).
    PolyZrotate(p, 900);   // counter-clockwise on the screen: right becomes up
    EXPECT_EQ(p, (Tpoints{{0, -10}, {-5, 0}, {0, 0}, {4, -3}}));
    Tpoints q{{10, 0}};
    PolyZrotate(q, -900);
    EXPECT_EQ(q, (Tpoints{{0, 10}}));
    Tpoints r{{10, 0}};
    PolyZrotate(r, 2700);
    EXPECT_EQ(r, (Tpoints{{0, 10}}));
    Tpoints diagonal{{10, 0}};
    PolyZrotate(diagonal, 450);   // (7.07, -7.07)
    EXPECT_EQ(diagonal, (Tpoints{{7, -7}}));
    Tpoints centre{{50, 20}};
    PolyRotate(centre, 50, 20, 1234);   // the centre stays
    EXPECT_EQ(centre, (Tpoints{{50, 20}}));
}

TEST(IndicatorRotation, QuarterTurnedIndicatorKeepsItsCellsReadingBottomToTop)
{
    TIAGeometryParams upright = DisplayParams("1");
    TIAGeometryParams turned = upright;
    turned.Angle = 900;
    turned.ControlWidth = 41;
    turned.ControlHeight = 129;
    TIAPolygonSet lit0, unlit0, lit90, unlit90;
    BuildCellLayout(upright, lit0, unlit0);
    BuildCellLayout(turned, lit90, unlit90);
    // A mismatch ends the test here, before the loop indexes the turned points by the upright
    // count.
    ASSERT_EQ(lit90.PolygonCount, lit0.PolygonCount);
    ASSERT_EQ(unlit90.PolygonCount, unlit0.PolygonCount);
    ASSERT_EQ(unlit90.Counts, unlit0.Counts);
    // Every point of the turned row is the upright point turned a quarter: (x, y) -> (y, W - x) up to a
    // pixel of rounding; the last cell (the "1") ends up at the top.
    for (std::size_t i = 0; i < lit0.Points.size(); ++i) {
        EXPECT_NEAR(lit90.Points[i].X, lit0.Points[i].Y, 1);
        EXPECT_NEAR(lit90.Points[i].Y, 129 - lit0.Points[i].X, 1);
        // The last cell starts at x = 2 + 93 = 95, so its points land no lower than about 129 - 95
        // = 34.
        EXPECT_LT(lit90.Points[i].Y, 40);
    }
}

TEST(IndicatorRotation, ExtremeValuesSaturateInsteadOfOverflowing)
{
    EXPECT_EQ(Trunc32(1e300), INT_MAX);
    EXPECT_EQ(Nearest32(-1e300), INT_MIN);
    // Halves round to the even neighbour, so 2.5 goes down and 3.5 goes up.
    EXPECT_EQ(Nearest32(2.5), 2);
    EXPECT_EQ(Nearest32(3.5), 4);
    Tpoints p{{INT_MAX, INT_MAX}};
    ShiftPoly(p, INT_MAX, 5);
    EXPECT_EQ(p[0], (TPoint{INT_MAX, INT_MAX}));
    TIAGeometryParams huge = DisplayParams("8");
    huge.IndicatorWidth = INT_MAX;
    huge.IndicatorHeight = INT_MAX;
    huge.SignNumber = INT_MAX;
    TIAPolygonSet lit, unlit;
    BuildCellLayout(huge, lit, unlit);   // bounded work, no overflow (the sanitizer build checks)
    // Only the seven segments of the "8" are lit, however many blank cells are asked for.
    EXPECT_EQ(lit.PolygonCount, 7);
}
