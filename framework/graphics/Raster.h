// Framework-internal pieces of the software canvas: a pixel buffer in one of the bitmap formats, and
// regions as exact pixel sets (sorted, disjoint spans per scan line).
#pragma once

#include "framework/core/Types.h"
#include "framework/graphics/Graphics.h"

#include <cstdint>
#include <initializer_list>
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
    // The spans of a row, sorted. Most rows hold one (every row of a rectangle, of a clip), which is
    // kept in place: a region of a rectangle costs one allocation, not one a row.
    class TSpanList {
    public:
        TSpanList() = default;
        TSpanList(std::initializer_list<TSpan> spans);
        TSpanList(const TSpanList& other) { Assign(other.begin(), other.size()); }
        TSpanList(TSpanList&& other) noexcept { TakeFrom(other); }
        TSpanList& operator=(const TSpanList& other);
        TSpanList& operator=(TSpanList&& other) noexcept;
        ~TSpanList() { Release(); }

        TSpan* begin() { return Data(); }
        TSpan* end() { return Data() + FSize; }
        const TSpan* begin() const { return Data(); }
        const TSpan* end() const { return Data() + FSize; }
        std::size_t size() const { return FSize; }
        bool empty() const { return FSize == 0; }
        TSpan& operator[](std::size_t i) { return Data()[i]; }
        const TSpan& operator[](std::size_t i) const { return Data()[i]; }
        TSpan& front() { return Data()[0]; }
        const TSpan& front() const { return Data()[0]; }
        TSpan& back() { return Data()[FSize - 1]; }
        const TSpan& back() const { return Data()[FSize - 1]; }
        void push_back(const TSpan& span)
        {
            if (FSize == FCapacity)
                Grow(FCapacity * 2);
            Data()[FSize++] = span;
        }

    private:
        bool OnHeap() const { return FCapacity > 1; }
        TSpan* Data() { return OnHeap() ? FHeap : &FInline; }
        const TSpan* Data() const { return OnHeap() ? FHeap : &FInline; }
        void Grow(std::size_t capacity);
        void Assign(const TSpan* spans, std::size_t count);
        void TakeFrom(TSpanList& other) noexcept;
        void Release() noexcept;

        union {
            TSpan FInline{0, 0};
            TSpan* FHeap;
        };
        std::uint32_t FSize = 0;
        std::uint32_t FCapacity = 1;
    };
    struct TRow {
        int Y;
        TSpanList Spans;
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
    // Moves the region; false (and the region left where it was) when a coordinate would leave the int range.
    bool Offset(int dx, int dy);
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
