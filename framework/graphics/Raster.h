// Framework-internal pieces of the software canvas: a pixel buffer in one of the bitmap formats, and
// regions as exact pixel sets (sorted, disjoint spans per scan line).
#pragma once

#include "framework/core/Types.h"
#include "framework/graphics/Graphics.h"

#include <utility>
#include <vector>

// Pixels are handled as 0x00RRGGBB values (the byte order of a 32-bit row: B, G, R, X).
inline DWORD ColorToPixel(TColor color)
{
    const DWORD rgb = static_cast<DWORD>(ColorToRGB(color));
    return ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF);
}
inline TColor PixelToColor(DWORD pixel)
{
    return static_cast<TColor>(((pixel & 0xFF) << 16) | (pixel & 0xFF00) | ((pixel >> 16) & 0xFF));
}

struct TSurface {
    Byte* Bits = nullptr;
    int Width = 0;
    int Height = 0;
    int Stride = 0;
    TPixelFormat Format = pf32bit;   // pf1bit, pf4bit, pf8bit, pf24bit or pf32bit
    const std::vector<DWORD>* Palette = nullptr;   // 0x00RRGGBB entries for the indexed formats

    bool Valid() const { return Bits != nullptr && Width > 0 && Height > 0; }
    DWORD Get(int x, int y) const;
    void Set(int x, int y, DWORD pixel);
    int NearestIndex(DWORD pixel) const;
};

class TRegionData {
public:
    struct TSpan {
        int X1;   // first pixel
        int X2;   // one past the last pixel
    };
    struct TRow {
        int Y;
        std::vector<TSpan> Spans;
    };

    TRegionData() = default;
    TRegionData(const TRegionData&) = default;
    TRegionData& operator=(const TRegionData&) = default;
    // A region moved from is left empty, with nothing measured.
    TRegionData(TRegionData&& other) noexcept
        : FRows(std::move(other.FRows)), FShape(other.FShape), FBox(other.FBox)
    {
        other.FRows.clear();
        other.FShape = -1;
    }
    TRegionData& operator=(TRegionData&& other) noexcept
    {
        FRows = std::move(other.FRows);
        FShape = other.FShape;
        FBox = other.FBox;
        other.FRows.clear();
        other.FShape = -1;
        return *this;
    }

    static TRegionData FromRect(const TRect& rect);
    // Rounded rectangle with corner ellipses of ellipseWidth x ellipseHeight; an ellipse when they equal
    // the rectangle's size. Pixels whose centre lies inside the shape belong to it.
    static TRegionData FromRoundRect(const TRect& rect, int ellipseWidth, int ellipseHeight);
    static TRegionData FromPolygons(const TPoint* points, const int* counts, int polygonCount, int fillMode);
    static TRegionData Combine(const TRegionData& a, const TRegionData& b, int mode);

    bool Empty() const { return FRows.empty(); }
    bool Contains(int x, int y) const;
    TRect Box() const;
    int Complexity() const;   // NULLREGION, SIMPLEREGION or COMPLEXREGION
    void Offset(int dx, int dy);
    // Pixels of the region with a 4-neighbour outside it.
    TRegionData Border() const;
    const std::vector<TRow>& Rows() const { return FRows; }
    const TRow* FindRow(int y) const;
    // Adds a span to row y (rows may come in any order; spans are merged).
    void AddSpan(int y, int x1, int x2);
    friend bool operator==(const TRegionData& a, const TRegionData& b);

private:
    std::vector<TRow> FRows;   // sorted by Y; no empty rows; spans sorted, disjoint, not touching
    // Box and complexity, worked out on first use (a clip is asked for them by every drawing on it);
    // FShape -1: not yet known. Whatever changes the rows forgets them.
    mutable int FShape = -1;
    mutable TRect FBox{};
    void Measure() const;
};

// Ternary raster operation on three pixels (pattern, source, destination), bit by bit.
DWORD ApplyRop3(DWORD rop, DWORD pattern, DWORD source, DWORD dest);
// Binary raster operation (R2_*) of a pen or brush pixel over the destination.
DWORD ApplyRop2(int rop2, DWORD pen, DWORD dest);
