// Geometry of the liquid-crystal indicator (see Zurodogeometry.h). Intermediate sums are 64-bit or double
// and every conversion back to a pixel coordinate saturates, so absurd gaps or sizes give degenerate
// polygons instead of overflowing.

#include "controls/instruments/Zurodogeometry.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace {

constexpr double Pi = 3.14159265358979323846;
// TextToCellItems and BuildCellShapes both clamp to this limit, so the row of items and the row of
// shapes always have the same length. Change it for both or for neither.
constexpr int MaxCells = 4096;

// Converting a double outside the Integer range is undefined in C++, so both ends are tested
// before the cast. The cast itself drops any fraction; Trunc32 and Nearest32 have already rounded
// by then.
Integer Saturate(double value)
{
    // A NaN compares false with both limits and would otherwise reach the cast.
    if (std::isnan(value))
        return 0;
    if (value >= static_cast<double>(std::numeric_limits<Integer>::max()))
        return std::numeric_limits<Integer>::max();
    if (value <= static_cast<double>(std::numeric_limits<Integer>::min()))
        return std::numeric_limits<Integer>::min();
    return static_cast<Integer>(value);
}

Integer Saturate64(Int64 value)
{
    return static_cast<Integer>(std::clamp<Int64>(value, std::numeric_limits<Integer>::min(),
                                                  std::numeric_limits<Integer>::max()));
}

// Adds in 64 bits and saturates: a shift of a point never wraps around.
Integer AddSat(Integer a, Int64 b) { return Saturate64(static_cast<Int64>(a) + b); }

// Character k of Pattern, counted from 0, switches polygon k + 1 of GetsinglePoly7segment, so the
// order here and the cases there must change together. For '1' the pattern 0001100 lights indices
// 4 and 5, the two right-hand segments.
struct TSevenSegmentEntry {
    char Ch;
    const char* Pattern;
};

// Segments in index order: lower left, upper left, top, upper right, lower right, bottom, middle.
// Letters are case-sensitive; a letter that cannot be told apart on seven segments is not listed.
const TSevenSegmentEntry SevenSegmentTable[] = {
    {'-', "0000001"}, {'0', "1111110"}, {'1', "0001100"}, {'2', "1011011"}, {'3', "0011111"},
    {'4', "0101101"}, {'5', "0110111"}, {'6', "1110111"}, {'7', "0011100"}, {'8', "1111111"},
    {'9', "0111111"}, {'A', "1111101"}, {'C', "1110010"}, {'E', "1110011"}, {'F', "1110001"},
    {'G', "1110110"}, {'H', "1101101"}, {'J', "1001110"}, {'L', "1100010"}, {'O', "1111110"},
    {'P', "1111001"}, {'U', "1101110"}, {'Y', "0101111"}, {'_', "0000010"}, {'b', "1100111"},
    {'c', "1000011"}, {'d', "1001111"}, {'h', "1100101"}, {'i', "1000000"}, {'j', "0000110"},
    {'l', "1100000"}, {'n', "1000101"}, {'o', "1000111"}, {'r', "1000001"}, {'t', "1100011"},
    {'u', "1000110"},
};

// The dot-matrix glyphs from '!' (0x21) to '~' (0x7E); the grave accent (0x60) has none.
const char* const MatrixTable[][7] = {
    {"00110", "00110", "00110", "00110", "00000", "00110", "00110"},  // !
    {"01010", "10100", "00000", "00000", "00000", "00000", "00000"},  // "
    {"00000", "01010", "11111", "01010", "11111", "01010", "00000"},  // #
    {"01110", "10101", "10100", "01110", "00101", "10101", "01110"},  // $
    {"11000", "11001", "00010", "00100", "01000", "10011", "00011"},  // %
    {"00110", "01001", "10010", "01100", "01101", "10010", "01101"},  // &
    {"01100", "11000", "00000", "00000", "00000", "00000", "00000"},  // '
    {"00100", "01000", "01000", "01000", "01000", "01000", "00100"},  // (
    {"00100", "00010", "00010", "00010", "00010", "00010", "00100"},  // )
    {"00000", "10101", "01110", "11111", "01110", "10101", "00000"},  // *
    {"00000", "00000", "00100", "01110", "00100", "00000", "00000"},  // +
    {"00000", "00000", "00000", "00000", "00110", "00110", "00010"},  // ,
    {"00000", "00000", "00000", "01110", "00000", "00000", "00000"},  // -
    {"00000", "00000", "00000", "00000", "00000", "00110", "00110"},  // .
    {"00000", "00001", "00010", "00100", "01000", "10000", "00000"},  // /
    {"01110", "10001", "10001", "10001", "10001", "10001", "01110"},  // 0
    {"00010", "00110", "00010", "00010", "00010", "00010", "00111"},  // 1
    {"01110", "10001", "00001", "00010", "00100", "01000", "11111"},  // 2
    {"01110", "10001", "00001", "00110", "00001", "10001", "01110"},  // 3
    {"10001", "10001", "10001", "01111", "00001", "00001", "00001"},  // 4
    {"11111", "10000", "10000", "11110", "00001", "10001", "01110"},  // 5
    {"01110", "10001", "10000", "11110", "10001", "10001", "01110"},  // 6
    {"11111", "00001", "00001", "00010", "00010", "00010", "00010"},  // 7
    {"01110", "10001", "10001", "01110", "10001", "10001", "01110"},  // 8
    {"01110", "10001", "10001", "01111", "00001", "10001", "01110"},  // 9
    {"00000", "00110", "00110", "00000", "00110", "00110", "00000"},  // :
    {"00000", "00110", "00110", "00000", "00110", "00110", "00010"},  // ;
    {"00010", "00100", "01000", "10000", "01000", "00100", "00010"},  // <
    {"00000", "00000", "01110", "00000", "01110", "00000", "00000"},  // =
    {"01000", "00100", "00010", "00001", "00010", "00100", "01000"},  // >
    {"01110", "10001", "00001", "00010", "00000", "00110", "00110"},  // ?
    {"01110", "10011", "10101", "10111", "10000", "10001", "01110"},  // @
    {"01110", "10001", "10001", "11111", "10001", "10001", "10001"},  // A
    {"11110", "10001", "10001", "11110", "10001", "10001", "11110"},  // B
    {"01110", "10001", "10000", "10000", "10000", "10001", "01110"},  // C
    {"11110", "10001", "10001", "10001", "10001", "10001", "11110"},  // D
    {"11111", "10000", "10000", "11110", "10000", "10000", "11111"},  // E
    {"11111", "10000", "10000", "11110", "10000", "10000", "10000"},  // F
    {"01110", "10001", "10000", "10000", "10011", "10001", "01110"},  // G
    {"10001", "10001", "10001", "11111", "10001", "10001", "10001"},  // H
    {"01110", "00100", "00100", "00100", "00100", "00100", "01110"},  // I
    {"00011", "00001", "00001", "00001", "00001", "10001", "01110"},  // J
    {"10001", "10010", "10100", "11000", "10100", "10010", "10001"},  // K
    {"10000", "10000", "10000", "10000", "10000", "10000", "11111"},  // L
    {"10001", "11011", "10101", "10101", "10001", "10001", "10001"},  // M
    {"10001", "11001", "11001", "10101", "10111", "10011", "10001"},  // N
    {"01110", "10001", "10001", "10001", "10001", "10001", "01110"},  // O
    {"01110", "10001", "10001", "11110", "10000", "10000", "10000"},  // P
    {"01110", "10001", "10001", "10001", "10101", "10011", "01111"},  // Q
    {"11110", "10001", "10001", "11110", "10100", "10010", "10001"},  // R
    {"01110", "10001", "10000", "01110", "00001", "10001", "01110"},  // S
    {"11111", "00100", "00100", "00100", "00100", "00100", "00100"},  // T
    {"10001", "10001", "10001", "10001", "10001", "10001", "01110"},  // U
    {"10001", "10001", "10001", "10001", "10001", "01010", "00100"},  // V
    {"10001", "10001", "10001", "10001", "10101", "10101", "01010"},  // W
    {"10001", "01010", "01110", "00100", "01110", "01010", "10001"},  // X
    {"10001", "01010", "00100", "00100", "00100", "00100", "01110"},  // Y
    {"11111", "00001", "00010", "00100", "01000", "10000", "11111"},  // Z
    {"11100", "10000", "10000", "10000", "10000", "10000", "11100"},  // [
    {"00000", "10000", "01000", "00100", "00010", "00001", "00000"},  // backslash
    {"00111", "00001", "00001", "00001", "00001", "00001", "00111"},  // ]
    {"00100", "01010", "00000", "00000", "00000", "00000", "00000"},  // ^
    {"00000", "00000", "00000", "00000", "00000", "00000", "11111"},  // _
    {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},  // grave accent: no glyph
    {"00000", "00000", "01110", "00001", "01111", "10001", "01111"},  // a
    {"10000", "10000", "11110", "10001", "10001", "10001", "11110"},  // b
    {"00000", "00000", "01110", "10001", "10000", "10001", "01110"},  // c
    {"00001", "00001", "01111", "10001", "10001", "10001", "01111"},  // d
    {"00000", "00000", "01110", "10001", "11110", "10000", "01111"},  // e
    {"00000", "00000", "01110", "10000", "11100", "10000", "10000"},  // f
    {"00000", "00000", "01110", "10001", "01111", "00001", "00110"},  // g
    {"10000", "10000", "10000", "11110", "10001", "10001", "10001"},  // h
    {"00000", "00100", "00000", "00100", "00100", "00100", "01110"},  // i
    {"00000", "00010", "00000", "00010", "00010", "00010", "01100"},  // j
    {"10000", "10000", "10010", "10100", "11000", "10100", "10010"},  // k
    {"00000", "00100", "01100", "00100", "00100", "00100", "01110"},  // l
    {"00000", "00000", "01010", "10101", "10101", "10101", "10101"},  // m
    {"00000", "00000", "11110", "10001", "10001", "10001", "10001"},  // n
    {"00000", "00000", "01110", "10001", "10001", "10001", "01110"},  // o
    {"00000", "00000", "11110", "10001", "11110", "10000", "10000"},  // p
    {"00000", "00000", "01111", "10001", "01111", "00001", "00001"},  // q
    {"00000", "00000", "01110", "10001", "10000", "10000", "10000"},  // r
    {"00000", "00000", "01111", "10000", "01110", "00001", "11110"},  // s
    {"10000", "10000", "11100", "10000", "10000", "10001", "01110"},  // t
    {"00000", "00000", "10001", "10001", "10001", "10011", "01101"},  // u
    {"00000", "00000", "10001", "10001", "10001", "01010", "00100"},  // v
    {"00000", "00000", "10001", "10101", "10101", "10101", "01010"},  // w
    {"00000", "00000", "10001", "01010", "00100", "01010", "10001"},  // x
    {"00000", "00000", "10001", "10001", "01111", "00001", "00110"},  // y
    {"00000", "00000", "11111", "00010", "00100", "01000", "11111"},  // z
    {"00110", "01000", "01000", "10000", "01000", "01000", "00110"},  // {
    {"00100", "00100", "00100", "00100", "00100", "00100", "00100"},  // |
    {"01100", "00010", "00010", "00001", "00010", "00010", "01100"},  // }
    {"01010", "10100", "00000", "00000", "00000", "00000", "00000"},  // ~
};

// The segment kinds treat the full stop and the comma alike, as the point of a cell. The matrix
// kind does not ask: there both have glyphs of their own.
bool IsPoint(char ch) { return ch == '.' || ch == ','; }

// The angle of (x, y) on a screen whose y grows downwards, with the vertical axis settled explicitly.
double ScreenAngle(double x, double y)
{
    // With x at 0 the angle is straight up or straight down. The origin would count as up, but
    // both callers skip a radius of 0 before they ask.
    if (x == 0)
        return y <= 0 ? Pi / 2 : -Pi / 2;
    // y is negated because screen rows grow downwards; angles therefore grow counterclockwise as
    // seen on the screen.
    return std::atan2(-y, x);
}

}  // namespace

// Rounds toward zero, so 2.9 gives 2 and -2.9 gives -2. The polygon builders apply it to
// coordinates relative to the cell, before any shift, so cells of equal size get identical shapes
// wherever they stand.
Integer Trunc32(double value) { return Saturate(std::trunc(value)); }

// With the default rounding mode a half goes to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
Integer Nearest32(double value) { return Saturate(std::nearbyint(value)); }

// Takes the margin off both sides and divides the remaining width evenly among the signs. An
// indicator of 200 x 60 with a gap of 2, one bevel of width 2 and four signs has a margin of 4 and
// cells of 192 / 4 = 48 by 60 - 8 = 52.
TIACellDivision DivideIntoCells(const TIAGeometryParams& params)
{
    const Int64 iw = params.IndicatorWidth;
    const Int64 ih = params.IndicatorHeight;
    // At least one sign, which keeps the divisions below from dividing by zero and agrees with the
    // lower limit in TextToCellItems.
    const Int64 signs = std::max<Int64>(1, params.SignNumber);
    Int64 margin = params.Gap;
    // A bevel width counts only while its bevel is switched on; a width left set on a missing
    // bevel takes no room.
    if (params.OuterBevel != bkNone)
        margin += params.OuterBevelWidth;
    if (params.InnerBevel != bkNone)
        margin += params.InnerBevelWidth;

    Int64 cellHeight = ih - 2 * margin;
    // A margin that eats the whole height falls back to the full height: height 20 with margin 12
    // gives -4, so the cell becomes 20 high. The second test catches a negative margin, which
    // would make the cell higher than the indicator.
    if (cellHeight <= 0 || cellHeight > ih)
        cellHeight = ih;
    // Whole pixels only: 195 usable pixels for four signs give cells of 48, and the 3 left over
    // stay empty after the last cell.
    Int64 cellWidth = (iw - 2 * margin) / signs;
    if (cellWidth <= 0 || cellWidth > iw / signs)
        cellWidth = iw / signs;

    TIACellDivision division;
    division.Margin = Saturate64(margin);
    division.CellWidth = Saturate64(cellWidth);
    division.CellHeight = Saturate64(cellHeight);
    return division;
}

// j counts from 1. The margin is not included here, so callers must add it afterwards. With cells
// 48 wide, cell 3 runs from 96 to 144.
TRect CellRect(const TIACellDivision& division, int j)
{
    const Int64 left = static_cast<Int64>(j - 1) * division.CellWidth;
    return {Saturate64(left), 0, Saturate64(left + division.CellWidth), division.CellHeight};
}

// Returns exactly signNumber items, clamped to 1..MaxCells, with the text at the right-hand end
// and default items in front. For the segment kinds "12.5" in six cells becomes three default
// items, then 1, 2 with its point, and 5; the matrix kind needs four cells for the same text.
std::vector<TIACellItem> TextToCellItems(const AnsiString& text, TIAIndicatorKind kind, int signNumber)
{
    std::vector<TIACellItem> items;
    if (kind == ik5x7matrix) {
        for (char ch : text)
            items.push_back({ch, false});
    } else {
        for (std::size_t i = 0; i < text.size(); ++i) {
            const char ch = text[i];
            // A point joins the character before it, which is then the last item pushed. The test
            // for i > 0 protects both text[i - 1] and items.back(). The text "1..2" gives three
            // items: 1 with a point, a lone point, and 2.
            if (!IsPoint(ch))
                items.push_back({ch, false});
            else if (i > 0 && !IsPoint(text[i - 1]))
                items.back().Point = true;
            else
                items.push_back({' ', true});   // a lone point
        }
    }
    // More cells than any display has would only exhaust memory; beyond this they are all zero wide.
    const std::size_t cells = static_cast<std::size_t>(std::clamp(signNumber, 1, MaxCells));
    // The length is compared after points have been merged, so "12.34" still fits four cells of a
    // segment kind.
    if (items.size() > cells)
        items.resize(cells);   // the end of a text too long for the row is cut
    // The cut above ensures that items never outnumber cells, so this unsigned difference cannot
    // wrap around.
    std::vector<TIACellItem> row(cells - items.size(), TIACellItem{});
    row.insert(row.end(), items.begin(), items.end());
    return row;
}

// A character without an entry, the space among them, gives an empty string, which SegmentPattern
// turns into an unlit cell.
AnsiString SevenSegmentEntry(char ch)
{
    for (const TSevenSegmentEntry& entry : SevenSegmentTable)
        if (entry.Ch == ch)
            return entry.Pattern;
    return "";
}

// Gives nine flags: the seven segments, then the two colon dots. Only ':' lights the dots, and it
// lights nothing else.
AnsiString NineSegmentEntry(char ch)
{
    if (ch == ':')
        return "000000011";
    const AnsiString seven = SevenSegmentEntry(ch);
    // An unknown character must stay empty here. With "00" appended it would no longer look
    // unknown to SegmentPattern, and the finished pattern would be too short for the loops that
    // index it.
    return seven.empty() ? AnsiString() : seven + "00";
}

// The result has ten characters for ik9segment and eight otherwise, the last one being the decimal
// point. GetSinglePolyPoly and CellLitShapes index it by those lengths without checking. A
// seven-segment '1' with its point gives 00011001.
AnsiString SegmentPattern(TIAIndicatorKind kind, char ch, bool point)
{
    if (kind == ik9segment) {
        // A point passed as the character itself lights the decimal point alone, whatever the
        // point argument says. TextToCellItems makes no such item for the segment kinds; it uses a
        // space with Point set.
        if (IsPoint(ch))
            return "0000000001";
        AnsiString pattern = NineSegmentEntry(ch);
        if (pattern.empty())
            pattern = "000000000";
        return pattern + (point ? "1" : "0");
    }
    if (IsPoint(ch))
        return "00000001";
    AnsiString pattern = SevenSegmentEntry(ch);
    if (pattern.empty())
        pattern = "0000000";
    return pattern + (point ? "1" : "0");
}

// Always returns seven rows of five flags, top row first, so callers can index the result without
// checking it.
std::vector<AnsiString> MatrixPattern(char ch)
{
    const auto code = static_cast<unsigned char>(ch);
    // The null test keeps the entry without a glyph from being turned into strings. The space lies
    // just below the range and so comes out blank.
    if (code >= 0x21 && code <= 0x7E && MatrixTable[code - 0x21][0] != nullptr)
        return {MatrixTable[code - 0x21], MatrixTable[code - 0x21] + 7};
    return std::vector<AnsiString>(7, "00000");
}

// The smaller side of the cell decides, so segments do not grow too thick for a narrow or a flat
// cell. For isNormal without hoverWidth, a cell of 48 x 52 gives min(8, 8.67) = 8, while a cell 10
// wide would give 1.67 and is raised to 3.
double SegmentThickness(TIAIndicatorStyle style, bool hoverWidth, double cellWidth, double cellHeight)
{
    double divisor = 6;
    double smallest = 3;
    switch (style) {
    case isThin: divisor = hoverWidth ? 6 : 8; smallest = 2; break;
    case isNormal: divisor = hoverWidth ? 5 : 6; smallest = 3; break;
    case isThick: divisor = hoverWidth ? 4.5 : 5; smallest = 4; break;
    }
    return std::max(smallest, std::min(cellWidth / divisor, cellHeight / divisor));
}

// The size is a share of the distance between neighbouring dots, less one pixel for a gap. For
// isNormal without hoverWidth, a cell of 48 x 52 has an inset of 4, a column pitch of 8 and a row
// pitch of 7.43, which gives a dot of 5 x 4.57.
void DotSize(TIAIndicatorStyle style, bool hoverWidth, double cellWidth, double cellHeight, double& dotWidth,
             double& dotHeight)
{
    // The inset and both pitches must follow the same formulas as GetsinglePoly5x7matrix, which
    // places the dots that are sized here.
    const double inset = Trunc32(cellWidth / 16) + 1;
    const double columnPitch = (cellWidth - 2 * inset) / 5;
    const double rowPitch = cellHeight / 7;
    double factor = 0.75;
    double smallest = 2.5;
    switch (style) {
    case isThin: factor = hoverWidth ? 0.5 : 2.0 / 3; smallest = 1.5; break;
    case isNormal: factor = hoverWidth ? 2.0 / 3 : 0.75; smallest = 2.5; break;
    case isThick: factor = hoverWidth ? 0.75 : 1.0; smallest = 3.5; break;
    }
    // The result keeps its fraction; GetsinglePoly5x7matrix truncates it, so a minimum of 2.5
    // comes out as 2 pixels.
    dotWidth = std::max(smallest, factor * columnPitch - 1);
    dotHeight = std::max(smallest, factor * rowPitch - 1);
}

// Replaces polygon with the six-point outline of one segment, index counting from 1. Only the
// width and height of cell matter: the points are relative to its corner, and the caller shifts
// them into place. The comments below trace a cell of 48 x 52 with T = 8, so u = 6, v = 6.5 and t
// = 4.
void GetsinglePoly7segment(const TRect& cell, int index, TIAIndicatorKind kind, TIAIndicatorStyle style,
                           bool hoverWidth, Tpoints& polygon)
{
    // Only the nine-segment kind has colon dots at 8 and 9. For the other kinds index 8 means the
    // decimal point, which the default case draws.
    if (kind != ik9segment && index == 8)
        index = 10;
    const double w = static_cast<double>(cell.Right) - cell.Left;
    const double h = static_cast<double>(cell.Bottom) - cell.Top;
    const double T = SegmentThickness(style, hoverWidth, w, h);
    const double u = w / 8;
    const double v = h / 8;
    const double t = T / 2;
    auto P = [](Int64 x, Int64 y) { return TPoint{Saturate64(x), Saturate64(y)}; };
    // Returns 64 bits although the value fits 32, so that adding or subtracting 1 below cannot
    // overflow at a saturated coordinate.
    auto Tr = [](double x) -> Int64 { return Trunc32(x); };

    switch (index) {
    case 1:   // lower left
        // Traced: (6,48), (2,40), (5,30), (9,26), (13,30), (10,40). The upper tip stands further
        // right than the lower one, which gives the digit its slant.
        polygon = {P(Tr(u), Tr(7 * v + t) - 1), P(Tr(u - t), Tr(7 * v - t) - 1), P(Tr(1.5 * u - t), Tr(4 * v + t)),
                   P(Tr(1.5 * u), Tr(4 * v)), P(Tr(1.5 * u + t), Tr(4 * v + t)), P(Tr(u + t), Tr(7 * v - t) - 1)};
        break;
    case 2:   // upper left
        // The lower tip ends at Tr(4 * v) - 1, here row 25, one row above the tip of the lower
        // left segment at 26, so the two outlines do not meet.
        polygon = {P(Tr(1.5 * u), Tr(4 * v) - 1), P(Tr(1.5 * u - t), Tr(4 * v - t) - 1), P(Tr(2 * u - t), Tr(v + t)),
                   P(Tr(2 * u), Tr(v - t)), P(Tr(2 * u + t), Tr(v + t)), P(Tr(1.5 * u + t), Tr(4 * v - t) - 1)};
        break;
    case 3:   // top
        // The first four points lie on one line, so the shape is a trapezoid with its long edge on
        // top. The ends are drawn in by one pixel, here to 13 and 38, to stay clear of the
        // vertical tips at 12 and 39.
        polygon = {P(Tr(2 * u) + 1, Tr(v - t)), P(Tr(2 * u + t) + 1, Tr(v - t)), P(Tr(6.5 * u - t) - 1, Tr(v - t)),
                   P(Tr(6.5 * u) - 1, Tr(v - t)), P(Tr(6.5 * u - t) - 1, Tr(v + t)), P(Tr(2 * u + t) + 1, Tr(v + t))};
        break;
    case 4:   // upper right
        // The right-hand segments are the left-hand ones moved by 4.5 * u before truncation, 27
        // pixels in the traced cell. A change to one side needs the same change on the other.
        polygon = {P(Tr(6.5 * u), Tr(v - t)), P(Tr(6.5 * u + t), Tr(v + t)), P(Tr(6 * u + t), Tr(4 * v - t) - 1),
                   P(Tr(6 * u), Tr(4 * v) - 1), P(Tr(6 * u - t), Tr(4 * v - t) - 1), P(Tr(6.5 * u - t), Tr(v + t))};
        break;
    case 5:   // lower right
        polygon = {P(Tr(6 * u), Tr(4 * v)), P(Tr(6 * u + t), Tr(4 * v + t)), P(Tr(5.5 * u + t), Tr(7 * v - t) - 1),
                   P(Tr(5.5 * u), Tr(7 * v + t) - 1), P(Tr(5.5 * u - t), Tr(7 * v - t) - 1), P(Tr(6 * u - t), Tr(4 * v + t))};
        break;
    case 6:   // bottom
        // The top segment upside down: the long edge lies on 7 * v + t, again one pixel clear of
        // the vertical tips at either end.
        polygon = {P(Tr(u) + 1, Tr(7 * v + t)), P(Tr(u + t) + 1, Tr(7 * v - t)), P(Tr(5.5 * u - t) - 1, Tr(7 * v - t)),
                   P(Tr(5.5 * u) - 1, Tr(7 * v + t)), P(Tr(5.5 * u - t) - 1, Tr(7 * v + t)), P(Tr(u + t) + 1, Tr(7 * v + t))};
        break;
    case 7:   // middle
        // Both ends are pointed and lie on 4 * v, where the upper and lower verticals meet.
        // Traced, the segment runs from (10,26) to (35,26) and covers heights 22 to 30.
        polygon = {P(Tr(1.5 * u) + 1, Tr(4 * v)), P(Tr(1.5 * u + t) + 1, Tr(4 * v - t)), P(Tr(6 * u - t) - 1, Tr(4 * v - t)),
                   P(Tr(6 * u) - 1, Tr(4 * v)), P(Tr(6 * u - t) - 1, Tr(4 * v + t)), P(Tr(1.5 * u + t) + 1, Tr(4 * v + t))};
        break;
    case 8:
    case 9: {   // the colon dots of a nine-segment cell
        // The lower dot sits half a u further left, following the slant of the verticals. The
        // traced centres are (24, 16.25) and (21, 35.75).
        const double cx = index == 8 ? 4 * u : 3.5 * u;
        const double cy = index == 8 ? 2.5 * v : 5.5 * v;
        polygon = {P(Tr(cx - T / 3), Tr(cy + 2 * T / 3)), P(Tr(cx - 2 * T / 3), Tr(cy)), P(Tr(cx - T / 3), Tr(cy - 2 * T / 3)),
                   P(Tr(cx + T / 3), Tr(cy - 2 * T / 3)), P(Tr(cx + 2 * T / 3), Tr(cy)), P(Tr(cx + T / 3), Tr(cy + 2 * T / 3))};
        break;
    }
    default:  // the decimal point
        // A hexagon to the right of the foot of the lower right segment, centred on 7 * v and T
        // high. Traced, it reaches from x = 36 to 45 and from y = 41 to 49.
        polygon = {P(Tr(5.5 * u + T / 4) + 1, Tr(7 * v)), P(Tr(5.5 * u + t) + 1, Tr(7 * v - t)),
                   P(Tr(5.5 * u + 5 * T / 4), Tr(7 * v - t)), P(Tr(5.5 * u + 3 * T / 2), Tr(7 * v)),
                   P(Tr(5.5 * u + 5 * T / 4), Tr(7 * v + t)), P(Tr(5.5 * u + t) + 1, Tr(7 * v + t))};
        break;
    }
}

// Row and column count from 1, and the rectangle is relative to the corner of the cell. Only the
// columns have an inset; row 1 starts at the very top.
void GetsinglePoly5x7matrix(const TRect& cell, int row, int column, TIAIndicatorStyle style, bool hoverWidth,
                            Tpoints& polygon)
{
    const double w = static_cast<double>(cell.Right) - cell.Left;
    const double h = static_cast<double>(cell.Bottom) - cell.Top;
    const double inset = Trunc32(w / 16) + 1;
    const double columnPitch = (w - 2 * inset) / 5;
    const double rowPitch = h / 7;
    double dotWidth = 0;
    double dotHeight = 0;
    DotSize(style, hoverWidth, w, h, dotWidth, dotHeight);
    // Each position is truncated from the exact pitch, so rounding errors do not add up along a
    // row. The size is truncated separately, which keeps all dots of a cell equal. In a 48 x 52
    // cell of isNormal without hoverWidth, row 2, column 3 runs from (20,7) to (25,11).
    const Int64 x0 = Trunc32((column - 1) * columnPitch + inset);
    const Int64 y0 = Trunc32((row - 1) * rowPitch);
    const Int64 x1 = x0 + Trunc32(dotWidth);
    const Int64 y1 = y0 + Trunc32(dotHeight);
    polygon = {{Saturate64(x0), Saturate64(y0)}, {Saturate64(x1), Saturate64(y0)},
               {Saturate64(x1), Saturate64(y1)}, {Saturate64(x0), Saturate64(y1)}};
}

// The entries of counts must add up to the number of points, because readers find each polygon by
// walking the counts. The PolygonCount of a set is not touched here; the caller has to raise it.
void AddPolytoPPoly(Tpoints& points, Tintegers& counts, const Tpoints& polygon)
{
    points.insert(points.end(), polygon.begin(), polygon.end());
    counts.push_back(static_cast<Integer>(polygon.size()));
}

// Appends one set to another and keeps points, counts and the total in step. moreCount must equal
// the number of entries in moreCounts.
void Addpolypoly(Tpoints& points, const Tpoints& morePoints, Tintegers& counts, const Tintegers& moreCounts,
                 Integer& count, Integer moreCount)
{
    points.insert(points.end(), morePoints.begin(), morePoints.end());
    counts.insert(counts.end(), moreCounts.begin(), moreCounts.end());
    count += moreCount;
}

// Replaces both sets. Each shape of the cell goes into exactly one of them, so together they hold
// 35 polygons for the matrix, 10 for ik9segment and 8 otherwise.
void GetSinglePolyPoly(const TRect& cell, char ch, bool point, TIAIndicatorKind kind, TIAIndicatorStyle style,
                       bool hoverWidth, TIAPolygonSet& lit, TIAPolygonSet& unlit)
{
    lit.Clear();
    unlit.Clear();
    Tpoints polygon;
    // Shifts the shared polygon buffer in place. That does not add up from shape to shape, because
    // the buffer is refilled before each call.
    auto place = [&](bool on) {
        ShiftPoly(polygon, cell.Left, cell.Top);
        TIAPolygonSet& target = on ? lit : unlit;
        AddPolytoPPoly(target.Points, target.Counts, polygon);
        ++target.PolygonCount;
    };
    if (kind == ik5x7matrix) {
        const std::vector<AnsiString> rows = MatrixPattern(ch);
        for (int row = 1; row <= 7; ++row)
            for (int column = 1; column <= 5; ++column) {
                GetsinglePoly5x7matrix(cell, row, column, style, hoverWidth, polygon);
                place(rows[row - 1][column - 1] == '1');
            }
        return;
    }
    const AnsiString pattern = SegmentPattern(kind, ch, point);
    const int segments = kind == ik9segment ? 10 : 8;
    for (int index = 1; index <= segments; ++index) {
        GetsinglePoly7segment(cell, index, kind, style, hoverWidth, polygon);
        place(pattern[index - 1] == '1');
    }
}

void ShiftPoly(Tpoints& points, int dx, int dy)
{
    for (TPoint& p : points) {
        p.X = AddSat(p.X, dx);
        p.Y = AddSat(p.Y, dy);
    }
}

// Turns the points about the origin by tenths of a degree, counterclockwise on the screen for a
// positive angle: with 900, the point (10,0) moves to (0,-10).
void PolyZrotate(Tpoints& points, int angle)
{
    const double turn = angle * Pi / 1800;
    for (TPoint& p : points) {
        const double x = p.X;
        const double y = p.Y;
        const double r = std::sqrt(x * x + y * y);
        // The coordinates are whole numbers, so the radius is either 0 or at least 1, and only a
        // point at the origin is skipped.
        if (Nearest32(r) == 0)
            continue;
        const double phi = ScreenAngle(x, y) + turn;
        // Rounding to the nearest matters even for angle 0, since the way through the radius and
        // angle may return 9.9999 for 10, which truncation would turn into 9.
        p.X = Nearest32(r * std::cos(phi));
        // The sign is changed in 64 bits because the smallest 32-bit value has no positive
        // counterpart.
        p.Y = Saturate64(-static_cast<Int64>(Nearest32(r * std::sin(phi))));
    }
}

// Turns about (cx, cy) by turning about the origin and then moving everything so that the centre
// is back where it was.
void PolyRotate(Tpoints& points, int cx, int cy, int angle)
{
    PolyZrotate(points, angle);
    const double x = cx;
    const double y = cy;
    const double d = std::sqrt(x * x + y * y);
    if (Nearest32(d) == 0)
        return;
    const double h = ScreenAngle(x, y) + angle * Pi / 1800;
    // One rounded shift serves all points, so it cannot distort the shape. With centre (100,30)
    // and angle 900 the centre turns to (30,-100), and the shift is (70,130).
    ShiftPoly(points, Nearest32(x - d * std::cos(h)), Nearest32(y + d * std::sin(h)));
}

// The turn comes first, because its centre is given in indicator coordinates; the second step then
// centres the indicator in the control. For 200 x 60 turned by 900 in a control of 60 x 200, the
// corner (0,0) goes to (70,130) and then, shifted by (-70,70), to (0,200).
void IndicatorToControl(Tpoints& points, int indicatorWidth, int indicatorHeight, int angle, int controlWidth,
                        int controlHeight)
{
    PolyRotate(points, indicatorWidth / 2, indicatorHeight / 2, angle);
    ShiftPoly(points, Saturate64((static_cast<Int64>(controlWidth) - indicatorWidth) / 2),
              Saturate64((static_cast<Int64>(controlHeight) - indicatorHeight) / 2));
}

// Collects the shapes of all cells side by side in indicator coordinates and moves the two
// finished sets into the control in one go. Polygons are ordered by cell and then by index, an
// order PickCellLayout repeats.
void BuildCellLayout(const TIAGeometryParams& params, TIAPolygonSet& lit, TIAPolygonSet& unlit)
{
    lit.Clear();
    unlit.Clear();
    const TIACellDivision division = DivideIntoCells(params);
    const std::vector<TIACellItem> items = TextToCellItems(params.Text, params.Kind, params.SignNumber);
    TIAPolygonSet cellLit;
    TIAPolygonSet cellUnlit;
    for (std::size_t j = 0; j < items.size(); ++j) {
        const TRect cell = CellRect(division, static_cast<int>(j) + 1);
        GetSinglePolyPoly(cell, items[j].Ch, items[j].Point, params.Kind, params.Style, params.HoverWidth, cellLit,
                          cellUnlit);
        Addpolypoly(lit.Points, cellLit.Points, lit.Counts, cellLit.Counts, lit.PolygonCount, cellLit.PolygonCount);
        Addpolypoly(unlit.Points, cellUnlit.Points, unlit.Counts, cellUnlit.Counts, unlit.PolygonCount,
                    cellUnlit.PolygonCount);
    }
    // The margin must be added before the rotation, as it is measured along the sides of the
    // unrotated indicator.
    for (TIAPolygonSet* set : {&lit, &unlit}) {
        ShiftPoly(set->Points, division.Margin, division.Margin);
        IndicatorToControl(set->Points, params.IndicatorWidth, params.IndicatorHeight, params.Angle,
                           params.ControlWidth, params.ControlHeight);
    }
}

// Computes every shape of every cell at its final place, lit or not, so a new text needs no new
// geometry. Shape k of a cell belongs to flag k of CellLitShapes.
TIACellShapes BuildCellShapes(const TIAGeometryParams& params)
{
    const TIACellDivision division = DivideIntoCells(params);
    // The same clamp as in TextToCellItems; TIAFaceCache::RedrawCells refuses to work when the two
    // lengths differ.
    const int cells = std::clamp(params.SignNumber, 1, MaxCells);
    // The matrix has 7 rows of 5 dots, hence 35; the other two numbers are the pattern lengths of
    // SegmentPattern.
    const int count = params.Kind == ik5x7matrix ? 35 : params.Kind == ik9segment ? 10 : 8;
    TIACellShapes shapes(static_cast<std::size_t>(cells));
    for (int j = 0; j < cells; ++j) {
        const TRect cell = CellRect(division, j + 1);
        std::vector<Tpoints>& cellShapes = shapes[static_cast<std::size_t>(j)];
        cellShapes.resize(static_cast<std::size_t>(count));
        for (int k = 0; k < count; ++k) {
            Tpoints& polygon = cellShapes[static_cast<std::size_t>(k)];
            // Dots are numbered row by row from 0: k = 12 is row 12 / 5 + 1 = 3, column 12 % 5 + 1
            // = 3.
            if (params.Kind == ik5x7matrix)
                GetsinglePoly5x7matrix(cell, k / 5 + 1, k % 5 + 1, params.Style, params.HoverWidth, polygon);
            else
                GetsinglePoly7segment(cell, k + 1, params.Kind, params.Style, params.HoverWidth, polygon);
            // The steps of BuildCellLayout, point by point.
            ShiftPoly(polygon, cell.Left, cell.Top);
            // Kept apart from the cell shift, as in BuildCellLayout: each shift saturates by
            // itself, so one combined shift could give different points at the limits.
            ShiftPoly(polygon, division.Margin, division.Margin);
            IndicatorToControl(polygon, params.IndicatorWidth, params.IndicatorHeight, params.Angle,
                               params.ControlWidth, params.ControlHeight);
        }
    }
    return shapes;
}

// Returns the flags in the order in which BuildCellShapes stores the shapes; for the matrix that
// is row by row from the top.
std::vector<bool> CellLitShapes(TIAIndicatorKind kind, const TIACellItem& item)
{
    std::vector<bool> lit;
    // Item.Point is not read for the matrix, where TextToCellItems leaves it false and gives a
    // point its own cell.
    if (kind == ik5x7matrix) {
        for (const AnsiString& row : MatrixPattern(item.Ch))
            for (int column = 0; column < 5; ++column)
                lit.push_back(row[static_cast<std::size_t>(column)] == '1');
        return lit;
    }
    const AnsiString pattern = SegmentPattern(kind, item.Ch, item.Point);
    const std::size_t segments = kind == ik9segment ? 10 : 8;
    for (std::size_t index = 0; index < segments; ++index)
        lit.push_back(pattern[index] == '1');
    return lit;
}

// Sorts ready-made shapes into the two sets without computing any coordinate. With shapes from
// BuildCellShapes and items for the same parameters, the sets equal those of BuildCellLayout,
// polygon by polygon. If the lengths differ, the surplus is ignored.
void PickCellLayout(const TIACellShapes& shapes, const std::vector<TIACellItem>& items, TIAIndicatorKind kind,
                    TIAPolygonSet& lit, TIAPolygonSet& unlit)
{
    lit.Clear();
    unlit.Clear();
    for (std::size_t j = 0; j < items.size() && j < shapes.size(); ++j) {
        const std::vector<bool> on = CellLitShapes(kind, items[j]);
        for (std::size_t k = 0; k < on.size() && k < shapes[j].size(); ++k) {
            TIAPolygonSet& target = on[k] ? lit : unlit;
            AddPolytoPPoly(target.Points, target.Counts, shapes[j][k]);
            // AddPolytoPPoly extends only the points and counts, so the total has to be raised
            // here.
            ++target.PolygonCount;
        }
    }
}
