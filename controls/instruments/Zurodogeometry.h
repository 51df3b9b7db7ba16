// Geometry of the liquid-crystal indicator: the division into character cells, text to cell items, the
// segment and dot polygons of one cell, the character tables and the rotation that turns indicator
// coordinates into control coordinates. Pure computation on point lists; nothing here draws.
#pragma once

#include "framework/core/Types.h"

#include <vector>

enum TIAIndicatorKind : Byte { ik7segment, ik5x7matrix, ik9segment };
enum TIABevelKind : Byte { bkUP, bkDown, bkNone };
enum TIAIndicatorStyle : Byte { isThin, isNormal, isThick };
enum TIAMouseAction : Byte { maNone, maColor, maWidth, maBoth };
enum TIATransparentMode : Byte { tmNone, tmBackOnly, tmAll };
enum TIAColorScheme : Byte { csSilver, csInvSilver, csWhite, csBlack, csPlasma, csInvPlasma, csTIAN };
enum TIAMaterialShadowMode : Byte { msmDark, msmLight, msmNone };
enum TIAMaterialMode : Byte { mmStretch, mmTile };

using Tpoints = std::vector<TPoint>;
using Tintegers = std::vector<Integer>;

// Polygons one after the other, the vertex count of each, and how many there are: exactly what a
// multi-polygon region is made from.
struct TIAPolygonSet {
    Tpoints Points;
    Tintegers Counts;
    Integer PolygonCount = 0;

    void Clear()
    {
        Points.clear();
        Counts.clear();
        PolygonCount = 0;
    }
};

// Everything the cell layout reads from the indicator.
struct TIAGeometryParams {
    TIAIndicatorKind Kind = ik7segment;
    TIAIndicatorStyle Style = isNormal;
    Integer SignNumber = 10;
    Integer IndicatorWidth = 172;    // IW: the unrotated indicator
    Integer IndicatorHeight = 36;    // IH
    Integer Angle = 0;               // tenths of a degree, counter-clockwise
    Integer Gap = 2;
    TIABevelKind OuterBevel = bkUP;
    TIABevelKind InnerBevel = bkDown;
    Integer OuterBevelWidth = 2;
    Integer InnerBevelWidth = 2;
    AnsiString Text;
    bool HoverWidth = false;         // the pointer is inside and the mouse action thickens segments
    Integer ControlWidth = 172;
    Integer ControlHeight = 36;
};

// One cell of the row: the character it shows and whether its decimal point is lit.
struct TIACellItem {
    char Ch = ' ';
    bool Point = false;
    friend bool operator==(const TIACellItem&, const TIACellItem&) = default;
};

struct TIACellDivision {
    Integer Margin = 0;
    Integer CellWidth = 0;
    Integer CellHeight = 0;
};

// Truncation and round-half-even that saturate at the 32-bit limits instead of overflowing.
Integer Trunc32(double value);
Integer Nearest32(double value);

// The margin (gap plus the widths of the bevels that are drawn) and the size of one cell.
TIACellDivision DivideIntoCells(const TIAGeometryParams& params);
// Cell j (1-based) in cell-row coordinates, before the row is moved by the margin.
TRect CellRect(const TIACellDivision& division, int j);

// The text as the cells show it, left to right, exactly SignNumber items.
std::vector<TIACellItem> TextToCellItems(const AnsiString& text, TIAIndicatorKind kind, int signNumber);

// The segment pattern of a character on a segment cell ("0"/"1" per segment, point included); the
// seven rows of a matrix glyph (seven times "00000" for a character without one).
AnsiString SegmentPattern(TIAIndicatorKind kind, char ch, bool point);
std::vector<AnsiString> MatrixPattern(char ch);
// The table entry alone, or "" when the table has none for the character.
AnsiString SevenSegmentEntry(char ch);
AnsiString NineSegmentEntry(char ch);

double SegmentThickness(TIAIndicatorStyle style, bool hoverWidth, double cellWidth, double cellHeight);
void DotSize(TIAIndicatorStyle style, bool hoverWidth, double cellWidth, double cellHeight, double& dotWidth,
             double& dotHeight);

// The six points of segment index of a segment cell of the size of cell, cell-relative: 1 to 7 the
// segments, then the decimal point (8) of a seven-segment cell, or the colon dots (8, 9) and the decimal
// point (10) of a nine-segment cell.
void GetsinglePoly7segment(const TRect& cell, int index, TIAIndicatorKind kind, TIAIndicatorStyle style,
                           bool hoverWidth, Tpoints& polygon);
// The four points of the dot at row (1 to 7), column (1 to 5) of a matrix cell, cell-relative.
void GetsinglePoly5x7matrix(const TRect& cell, int row, int column, TIAIndicatorStyle style, bool hoverWidth,
                            Tpoints& polygon);
// Every segment or dot of one cell, lit ones into lit and the others into unlit (both emptied first),
// placed at the cell's position.
void GetSinglePolyPoly(const TRect& cell, char ch, bool point, TIAIndicatorKind kind, TIAIndicatorStyle style,
                       bool hoverWidth, TIAPolygonSet& lit, TIAPolygonSet& unlit);

void AddPolytoPPoly(Tpoints& points, Tintegers& counts, const Tpoints& polygon);
void Addpolypoly(Tpoints& points, const Tpoints& morePoints, Tintegers& counts, const Tintegers& moreCounts,
                 Integer& count, Integer moreCount);
void ShiftPoly(Tpoints& points, int dx, int dy);
void PolyZrotate(Tpoints& points, int angle);
void PolyRotate(Tpoints& points, int cx, int cy, int angle);
// Indicator coordinates (origin at the top left of the unrotated IW x IH rectangle) to control
// coordinates: turned about the indicator's centre and centred in the control.
void IndicatorToControl(Tpoints& points, int indicatorWidth, int indicatorHeight, int angle, int controlWidth,
                        int controlHeight);

// Both sets emptied, filled from the text and moved into control coordinates.
void BuildCellLayout(const TIAGeometryParams& params, TIAPolygonSet& lit, TIAPolygonSet& unlit);

// Every segment or dot of every cell, lit or not, in control coordinates: Shapes[j][k] is shape k of
// cell j (segment index - 1, or (row - 1) * 5 + column - 1 of a matrix dot). They depend on the
// geometry only, never on the text, so a text change can pick its polygons from them.
using TIACellShapes = std::vector<std::vector<Tpoints>>;
TIACellShapes BuildCellShapes(const TIAGeometryParams& params);
// Which shapes of a cell are lit for item, in the order of BuildCellShapes.
std::vector<bool> CellLitShapes(TIAIndicatorKind kind, const TIACellItem& item);
// The sets BuildCellLayout gives for items, picked from the shapes of the same geometry.
void PickCellLayout(const TIACellShapes& shapes, const std::vector<TIACellItem>& items, TIAIndicatorKind kind,
                    TIAPolygonSet& lit, TIAPolygonSet& unlit);
