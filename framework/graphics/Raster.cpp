// Pixel buffers in the bitmap formats, span regions and the raster-operation evaluators of the software
// canvas.
#include "framework/graphics/Raster.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <iterator>
#include <map>

// Gives the pixel as 0xRRGGBB in each handled format, with the top byte clear, as the raster
// operations expect. There is no range check: x and y must lie on the surface.
DWORD TSurface::Get(int x, int y) const
{
    const Byte* row = Bits + static_cast<std::ptrdiff_t>(y) * Stride;
    switch (Format) {
    case pf32bit:
        return reinterpret_cast<const DWORD*>(row)[x] & 0xFFFFFF;
    case pf24bit: {
        const Byte* p = row + x * 3;
        return p[0] | (p[1] << 8) | (static_cast<DWORD>(p[2]) << 16);
    }
    case pf8bit:
    case pf4bit:
    case pf1bit: {
        int index;
        // Packed pixels start at the high end of the byte: at 4 bits, x = 3 is the low half of
        // byte 1; at 1 bit, x = 0 is bit 7.
        if (Format == pf8bit)
            index = row[x];
        else if (Format == pf4bit)
            index = (x & 1) ? (row[x >> 1] & 0x0F) : (row[x >> 1] >> 4);
        else
            index = (row[x >> 3] >> (7 - (x & 7))) & 1;
        // A missing palette or an index past its end reads as black.
        if (Palette && index < static_cast<int>(Palette->size()))
            return (*Palette)[index];
        return 0;
    }
    default:
        return 0;
    }
}

// Compares squared distances over red, green and blue; at most 3 * 255 * 255 = 195075, so long is
// wide enough. Equal distances keep the lowest index, and an exact match ends the search. Without
// a palette the answer is 0.
int TSurface::NearestIndex(DWORD pixel) const
{
    if (!Palette || Palette->empty())
        return 0;
    int best = 0;
    long bestDistance = LONG_MAX;
    for (size_t i = 0; i < Palette->size(); ++i) {
        const DWORD entry = (*Palette)[i];
        const long dr = static_cast<long>((entry >> 16) & 0xFF) - static_cast<long>((pixel >> 16) & 0xFF);
        const long dg = static_cast<long>((entry >> 8) & 0xFF) - static_cast<long>((pixel >> 8) & 0xFF);
        const long db = static_cast<long>(entry & 0xFF) - static_cast<long>(pixel & 0xFF);
        const long distance = dr * dr + dg * dg + db * db;
        if (distance < bestDistance) {
            bestDistance = distance;
            best = static_cast<int>(i);
            if (distance == 0)
                break;
        }
    }
    return best;
}

// Counterpart of Get. Palette formats store the nearest entry, so reading back may give another
// colour, and each such write scans the palette.
void TSurface::Set(int x, int y, DWORD pixel)
{
    Byte* row = Bits + static_cast<std::ptrdiff_t>(y) * Stride;
    switch (Format) {
    case pf32bit:
        // Alpha is forced to 255, whatever the top byte of pixel holds.
        reinterpret_cast<DWORD*>(row)[x] = 0xFF000000u | (pixel & 0xFFFFFF);
        break;
    case pf24bit: {
        Byte* p = row + x * 3;
        p[0] = static_cast<Byte>(pixel);
        p[1] = static_cast<Byte>(pixel >> 8);
        p[2] = static_cast<Byte>(pixel >> 16);
        break;
    }
    case pf8bit:
        row[x] = static_cast<Byte>(NearestIndex(pixel));
        break;
    case pf4bit: {
        const Byte index = static_cast<Byte>(NearestIndex(pixel) & 0x0F);
        // Two pixels share this byte, so the neighbour's half has to be preserved.
        Byte& b = row[x >> 1];
        b = (x & 1) ? static_cast<Byte>((b & 0xF0) | index) : static_cast<Byte>((b & 0x0F) | (index << 4));
        break;
    }
    case pf1bit: {
        const Byte bit = static_cast<Byte>(0x80 >> (x & 7));
        if (NearestIndex(pixel) & 1)
            row[x >> 3] |= bit;
        else
            row[x >> 3] &= static_cast<Byte>(~bit);
        break;
    }
    default:
        break;
    }
}

// ---------------------------------------------------------------------------------------------------------
// Regions

TRegionData::TSpanList::TSpanList(std::initializer_list<TSpan> spans)
{
    Assign(spans.begin(), spans.size());
}

TRegionData::TSpanList& TRegionData::TSpanList::operator=(const TSpanList& other)
{
    if (this != &other) {
        // With the size at 0, Grow has no old spans to copy that would be overwritten at once.
        // This is also why self-assignment must be excluded above: it would empty its own source.
        FSize = 0;
        Assign(other.begin(), other.size());
    }
    return *this;
}

TRegionData::TSpanList& TRegionData::TSpanList::operator=(TSpanList&& other) noexcept
{
    if (this != &other) {
        // The own array is freed first because TakeFrom overwrites the fields without releasing
        // anything.
        Release();
        TakeFrom(other);
    }
    return *this;
}

// Copies the spans before Release frees their storage. Release also resets size and capacity, so
// the size is put aside and both are set again afterwards; if new throws, the list is unchanged.
void TRegionData::TSpanList::Grow(std::size_t capacity)
{
    TSpan* spans = new TSpan[capacity];
    std::copy(begin(), end(), spans);
    const std::uint32_t size = FSize;
    Release();
    FHeap = spans;
    FCapacity = static_cast<std::uint32_t>(capacity);
    FSize = size;
}

// Replaces the contents. The existing storage is reused when it is large enough, and capacity does
// not shrink.
void TRegionData::TSpanList::Assign(const TSpan* spans, std::size_t count)
{
    if (count > FCapacity)
        Grow(count);
    std::copy(spans, spans + count, Data());
    FSize = static_cast<std::uint32_t>(count);
}

void TRegionData::TSpanList::TakeFrom(TSpanList& other) noexcept
{
    FSize = other.FSize;
    FCapacity = other.FCapacity;
    if (other.OnHeap())
        FHeap = other.FHeap;
    else
        FInline = other.FInline;
    // The source goes back to an empty list with the inline capacity of 1, so it no longer
    // releases the array that was handed over.
    other.FSize = 0;
    other.FCapacity = 1;
}

void TRegionData::TSpanList::Release() noexcept
{
    if (OnHeap())
        delete[] FHeap;
    FCapacity = 1;
    FSize = 0;
}

namespace {

using TSpans = TRegionData::TSpanList;

// Rows outside this range are never on any surface; keeping them out bounds the work a wild coordinate
// can cause.
constexpr int MinRegionY = -32768;
constexpr int MaxRegionY = 32768;

// Boolean combination of two sorted span lists by sweeping their boundaries.
TSpans CombineSpans(const TSpans& a, const TSpans& b, int mode)
{
    // The boundaries; those of a few spans (a rectangle's row against a clip's) stay on the stack.
    const size_t boundaries = (a.size() + b.size()) * 2;
    // Two boundaries per span, so up to eight spans from both lists together need no allocation.
    int nearby[16];
    std::vector<int> far;
    if (boundaries > std::size(nearby))
        far.resize(boundaries);
    int* const xs = far.empty() ? nearby : far.data();
    size_t count = 0;
    for (const auto& s : a) {
        xs[count++] = s.X1;
        xs[count++] = s.X2;
    }
    for (const auto& s : b) {
        xs[count++] = s.X1;
        xs[count++] = s.X2;
    }
    std::sort(xs, xs + count);
    // Between two neighbouring distinct boundaries, membership in a and in b cannot change, so
    // testing the left end decides the whole piece. For a = [0, 10) and b = [4, 6) the boundaries
    // are 0, 4, 6, 10, and RGN_DIFF keeps [0, 4) and [6, 10).
    count = static_cast<size_t>(std::unique(xs, xs + count) - xs);
    TSpans result;
    size_t ia = 0;
    size_t ib = 0;
    for (size_t i = 0; i + 1 < count; ++i) {
        const int x = xs[i];
        // x just grows, so both indexes move forward and skip spans that end at or before x; this
        // needs the inputs sorted and without overlap.
        while (ia < a.size() && a[ia].X2 <= x)
            ++ia;
        while (ib < b.size() && b[ib].X2 <= x)
            ++ib;
        const bool inA = ia < a.size() && a[ia].X1 <= x;
        const bool inB = ib < b.size() && b[ib].X1 <= x;
        bool in = false;
        switch (mode) {
        case RGN_AND: in = inA && inB; break;
        case RGN_OR: in = inA || inB; break;
        case RGN_XOR: in = inA != inB; break;
        case RGN_DIFF: in = inA && !inB; break;
        default: in = inA; break;
        }
        if (!in)
            continue;
        // Touching pieces are joined, so RGN_OR of the example gives one span [0, 10), not three.
        // Border and operator== count on spans that do not touch.
        if (!result.empty() && result.back().X2 == x)
            result.back().X2 = xs[i + 1];
        else
            result.push_back({x, xs[i + 1]});
    }
    return result;
}

} // namespace

// Corners may come in either order, and right and bottom are excluded: (10, 5, 3, 7) gives the
// span [3, 10) on rows 5 and 6. A rectangle without width or height, or one wholly outside the row
// limits, gives an empty region.
TRegionData TRegionData::FromRect(const TRect& rect)
{
    TRegionData r;
    const int left = std::min(rect.Left, rect.Right);
    const int right = std::max(rect.Left, rect.Right);
    const int top = std::max(std::min(rect.Top, rect.Bottom), MinRegionY);
    const int bottom = std::min(std::max(rect.Top, rect.Bottom), MaxRegionY);
    if (left == right || top >= bottom)
        return r;
    r.FRows.reserve(static_cast<size_t>(bottom - top));
    for (int y = top; y < bottom; ++y)
        r.FRows.push_back({y, {{left, right}}});
    return r;
}

TRegionData TRegionData::FromRoundRect(const TRect& rect, int ellipseWidth, int ellipseHeight)
{
    TRegionData r;
    const double left = std::min(rect.Left, rect.Right);
    const double right = std::max(rect.Left, rect.Right);
    const double top = std::min(rect.Top, rect.Bottom);
    const double bottom = std::max(rect.Top, rect.Bottom);
    if (right - left < 1 || bottom - top < 1)
        return r;
    // The radii are half the ellipse sizes, their sign ignored, and at most half the rectangle: a
    // huge ellipse on a 20 x 20 square gives a circle.
    const double rx = std::clamp(std::abs(ellipseWidth) / 2.0, 0.0, (right - left) / 2.0);
    const double ry = std::clamp(std::abs(ellipseHeight) / 2.0, 0.0, (bottom - top) / 2.0);
    const int firstRow = std::max(static_cast<int>(top), MinRegionY);
    const int endRow = std::min(static_cast<int>(bottom), MaxRegionY);
    for (int y = firstRow; y < endRow; ++y) {
        // Rows are measured at their centre. dy is the distance from there to the centre line of
        // the corner ellipses and stays 0 in the straight middle part.
        const double cy = y + 0.5;
        double half;   // half of the row's extent beyond the straight part
        double dy = 0;
        if (cy < top + ry)
            dy = top + ry - cy;
        else if (cy > bottom - ry)
            dy = cy - (bottom - ry);
        // A zero radius would divide by zero below; the corners are then square and the row takes
        // the full width.
        if (ry <= 0 || rx <= 0) {
            half = rx;
        } else {
            const double t = 1.0 - (dy * dy) / (ry * ry);
            if (t < 0)
                continue;
            half = rx * std::sqrt(t);
        }
        // Pixel x is inside when its centre x + 0.5 lies within [x1, x2] of this row.
        const double x1 = left + rx - half;
        const double x2 = right - rx + half;
        // The small tolerance keeps a pixel whose centre is exactly on the edge from being lost to
        // rounding. For a 10 x 10 circle at 0, row 0 has dy = 4.5 and half = 2.18, so x1 = 2.82
        // and x2 = 7.18, which gives pixels 3 to 6.
        const int first = static_cast<int>(std::ceil(x1 - 0.5 - 1e-9));
        const int last = static_cast<int>(std::floor(x2 - 0.5 + 1e-9));
        if (last >= first)
            r.FRows.push_back({y, {{first, last + 1}}});
    }
    return r;
}

// Scan conversion: for each row, the crossings with the edges of all polygons are sorted from left
// to right and turned into spans. points holds the polygons one after another, counts their
// lengths.
TRegionData TRegionData::FromPolygons(const TPoint* points, const int* counts, int polygonCount, int fillMode)
{
    struct TEdge {
        Int64 X1, Y1, X2, Y2;
        int Direction;
    };
    std::vector<TEdge> edges;
    int minY = INT_MAX;
    int maxY = INT_MIN;
    int offset = 0;
    // Coordinates beyond 2^24 are cut back so the products below cannot overflow.
    auto clampPoint = [](TPoint p) {
        constexpr int limit = 1 << 24;
        return TPoint{std::clamp(p.X, -limit, limit), std::clamp(p.Y, -limit, limit)};
    };
    for (int p = 0; p < polygonCount; ++p) {
        const int n = counts[p];
        for (int i = 0; i < n; ++i) {
            const TPoint a = clampPoint(points[offset + i]);
            // The modulo joins the last point to the first, so polygons need not be closed by the
            // caller.
            const TPoint b = clampPoint(points[offset + (i + 1) % n]);
            minY = std::min(minY, a.Y);
            maxY = std::max(maxY, a.Y);
            // A horizontal edge has no single crossing with a row and would make the divisor below
            // zero; its ends still count through the neighbouring edges.
            if (a.Y == b.Y)
                continue;
            edges.push_back({a.X, a.Y, b.X, b.Y, b.Y > a.Y ? 1 : -1});
        }
        offset += n;
    }
    TRegionData r;
    if (edges.empty())
        return r;
    struct TCrossing {
        Int64 Pixel;   // first pixel at or right of the crossing
        int Direction;
    };
    std::vector<TCrossing> crossings;
    for (int y = std::max(minY, MinRegionY); y < std::min(maxY, MaxRegionY); ++y) {
        crossings.clear();
        for (const TEdge& e : edges) {
            const Int64 ylo = std::min(e.Y1, e.Y2);
            const Int64 yhi = std::max(e.Y1, e.Y2);
            // An edge covers its upper end but not its lower one, so a vertex where two edges
            // continue downwards is counted once, not twice.
            if (y < ylo || y >= yhi)
                continue;
            // x = X1 + (y - Y1) * (X2 - X1) / (Y2 - Y1); the first covered pixel is ceil(x).
            Int64 num = e.X1 * (e.Y2 - e.Y1) + (y - e.Y1) * (e.X2 - e.X1);
            Int64 den = e.Y2 - e.Y1;
            // The divisor is made positive so that one ceiling formula serves both edge
            // directions.
            if (den < 0) {
                num = -num;
                den = -den;
            }
            // Division truncates towards zero, so the signs are treated apart: 3 / 2 becomes (3 +
            // 1) / 2 = 2, and -3 / 2 becomes -(3 / 2) = -1, both the ceiling.
            const Int64 ceilX = num >= 0 ? (num + den - 1) / den : -((-num) / den);
            crossings.push_back({ceilX, e.Direction});
        }
        std::sort(crossings.begin(), crossings.end(),
                  [](const TCrossing& a, const TCrossing& b) { return a.Pixel < b.Pixel; });
        TSpans spans;
        int winding = 0;
        Int64 start = 0;
        for (const TCrossing& c : crossings) {
            const bool wasInside = winding != 0;
            // WINDING adds up edge directions and is inside while the sum is not zero; any other
            // mode flips between 0 and 1 at every crossing.
            winding = fillMode == WINDING ? winding + c.Direction : (winding ^ 1);
            const bool inside = winding != 0;
            if (!wasInside && inside) {
                start = c.Pixel;
            } else if (wasInside && !inside && c.Pixel > start) {
                const int x1 = static_cast<int>(start);
                const int x2 = static_cast<int>(c.Pixel);
                // Crossings on the same pixel are sorted in no fixed order, so a span may close
                // and reopen at one place; joining here makes that order irrelevant.
                if (!spans.empty() && spans.back().X2 >= x1)
                    spans.back().X2 = std::max(spans.back().X2, x2);
                else
                    spans.push_back({x1, x2});
            }
        }
        if (!spans.empty())
            r.FRows.push_back({y, std::move(spans)});
    }
    return r;
}

// Merges the rows of both regions in order of Y, as in a merge sort. A row found in just one
// region is combined with an empty list, so RGN_AND drops it and RGN_OR keeps it. RGN_COPY ignores
// b.
TRegionData TRegionData::Combine(const TRegionData& a, const TRegionData& b, int mode)
{
    if (mode == RGN_COPY)
        return a;
    TRegionData r;
    size_t ia = 0;
    size_t ib = 0;
    static const TSpans none{};
    while (ia < a.FRows.size() || ib < b.FRows.size()) {
        int y;
        const TSpans* sa = &none;
        const TSpans* sb = &none;
        if (ib >= b.FRows.size() || (ia < a.FRows.size() && a.FRows[ia].Y < b.FRows[ib].Y)) {
            y = a.FRows[ia].Y;
            sa = &a.FRows[ia++].Spans;
        } else if (ia >= a.FRows.size() || b.FRows[ib].Y < a.FRows[ia].Y) {
            y = b.FRows[ib].Y;
            sb = &b.FRows[ib++].Spans;
        } else {
            y = a.FRows[ia].Y;
            sa = &a.FRows[ia++].Spans;
            sb = &b.FRows[ib++].Spans;
        }
        TSpans spans = CombineSpans(*sa, *sb, mode);
        // Rows without spans are not stored; Measure takes the first and last span of each row and
        // would fail on an empty one.
        if (!spans.empty())
            r.FRows.push_back({y, std::move(spans)});
    }
    return r;
}

// A binary search, which relies on rows in ascending order of Y. The pointer goes stale as soon as
// rows are inserted.
const TRegionData::TRow* TRegionData::FindRow(int y) const
{
    auto it = std::lower_bound(FRows.begin(), FRows.end(), y, [](const TRow& row, int v) { return row.Y < v; });
    if (it == FRows.end() || it->Y != y)
        return nullptr;
    return &*it;
}

bool TRegionData::Contains(int x, int y) const
{
    const TRow* row = FindRow(y);
    if (!row)
        return false;
    for (const TSpan& s : row->Spans) {
        // Spans are sorted, so the first one that starts beyond x ends the search. X2 itself is
        // outside.
        if (x < s.X1)
            return false;
        if (x < s.X2)
            return true;
    }
    return false;
}

// Works out box and shape on demand and keeps them; a negative FShape marks them stale, so code
// that changes the rows of a measured region must set it to -1.
void TRegionData::Measure() const
{
    if (FShape >= 0)
        return;
    if (FRows.empty()) {
        FBox = {};
        FShape = NULLREGION;
        return;
    }
    TRect box{INT_MAX, FRows.front().Y, INT_MIN, FRows.back().Y + 1};
    const TSpans& first = FRows.front().Spans;
    // The region is a plain rectangle when its rows follow without a gap and each has one span
    // equal to the first. Rows 5, 6 and 8 with equal spans are therefore complex.
    bool simple = first.size() == 1;
    for (size_t i = 0; i < FRows.size(); ++i) {
        const TRow& row = FRows[i];
        box.Left = std::min(box.Left, row.Spans.front().X1);
        box.Right = std::max(box.Right, row.Spans.back().X2);
        if (simple && (row.Y != FRows.front().Y + static_cast<int>(i) || row.Spans.size() != 1
                       || row.Spans[0].X1 != first[0].X1 || row.Spans[0].X2 != first[0].X2))
            simple = false;
    }
    FBox = box;
    FShape = simple ? SIMPLEREGION : COMPLEXREGION;
}

TRect TRegionData::Box() const
{
    Measure();
    return FBox;
}

int TRegionData::Complexity() const
{
    Measure();
    return FShape;
}

// Moves the region whole or not at all: false means a coordinate would leave the int range, and
// then nothing has changed. Checking the box is enough, as it encloses every row and span.
bool TRegionData::Offset(int dx, int dy)
{
    if (FRows.empty())
        return true;
    const TRect box = Box();
    const auto fits = [](Int64 value) { return value >= INT_MIN && value <= INT_MAX; };
    if (!fits(Int64(box.Left) + dx) || !fits(Int64(box.Right) + dx) || !fits(Int64(box.Top) + dy) ||
        !fits(Int64(box.Bottom) + dy))
        return false;
    // This has to come after Box(), which measures the region and sets FShape again.
    FShape = -1;
    for (TRow& row : FRows) {
        row.Y += dy;
        for (TSpan& s : row.Spans) {
            s.X1 += dx;
            s.X2 += dx;
        }
    }
    return true;
}

// For a 4 x 4 square at 0, rows 0 and 3 are kept whole, having no row above or below, while rows 1
// and 2 have the interior [1, 3) and keep pixels 0 and 3.
TRegionData TRegionData::Border() const
{
    // A pixel is on the border when the pixel left, right, above or below it is outside.
    TRegionData result;
    for (size_t i = 0; i < FRows.size(); ++i) {
        const TRow& row = FRows[i];
        const TRow* above = (i > 0 && FRows[i - 1].Y == row.Y - 1) ? &FRows[i - 1] : nullptr;
        const TRow* below = (i + 1 < FRows.size() && FRows[i + 1].Y == row.Y + 1) ? &FRows[i + 1] : nullptr;
        TSpans interior = above ? CombineSpans(row.Spans, above->Spans, RGN_AND) : TSpans{};
        interior = below ? CombineSpans(interior, below->Spans, RGN_AND) : TSpans{};
        // Horizontal neighbours: shrink every span by one pixel on each side.
        TSpans shrunk;
        for (const TSpan& s : row.Spans)
            if (s.X2 - s.X1 > 2)
                shrunk.push_back({s.X1 + 1, s.X2 - 1});
        interior = CombineSpans(interior, shrunk, RGN_AND);
        TSpans border = CombineSpans(row.Spans, interior, RGN_DIFF);
        if (!border.empty())
            result.FRows.push_back({row.Y, std::move(border)});
    }
    return result;
}

// Adds the pixels x1 to x2 - 1 of a row, in any order of calls; an empty or reversed range is
// ignored. Rows stay sorted and spans stay joined, as the searches and the comparison need.
void TRegionData::AddSpan(int y, int x1, int x2)
{
    if (x2 <= x1)
        return;
    FShape = -1;
    auto it = std::lower_bound(FRows.begin(), FRows.end(), y, [](const TRow& row, int v) { return row.Y < v; });
    if (it == FRows.end() || it->Y != y) {
        FRows.insert(it, TRow{y, {{x1, x2}}});
        return;
    }
    TSpans& spans = it->Spans;
    // Shortcut for spans that arrive from left to right. A span that merely touches the last one
    // must not take it, since it has to be joined by CombineSpans.
    if (!spans.empty() && spans.back().X2 < x1) {
        spans.push_back({x1, x2});
        return;
    }
    spans = CombineSpans(spans, TSpans{{x1, x2}}, RGN_OR);
}

// Comparing entry by entry is enough because equal areas have equal rows: spans are sorted and
// joined, and empty rows are not stored. The cached box and shape play no part.
bool operator==(const TRegionData& a, const TRegionData& b)
{
    if (a.FRows.size() != b.FRows.size())
        return false;
    for (size_t i = 0; i < a.FRows.size(); ++i) {
        if (a.FRows[i].Y != b.FRows[i].Y || a.FRows[i].Spans.size() != b.FRows[i].Spans.size())
            return false;
        for (size_t j = 0; j < a.FRows[i].Spans.size(); ++j)
            if (a.FRows[i].Spans[j].X1 != b.FRows[i].Spans[j].X1 || a.FRows[i].Spans[j].X2 != b.FRows[i].Spans[j].X2)
                return false;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------------------
// Raster operations

DWORD ApplyRop3(DWORD rop, DWORD pattern, DWORD source, DWORD dest)
{
    // The operation's truth table is in bits 16 to 23; the other bits of rop are ignored. The
    // cases below are shortcuts, and some return an input unmasked, so the inputs must have a
    // clear top byte.
    const unsigned code = (rop >> 16) & 0xFF;
    switch (code) {
    case 0x00: return 0;
    case 0xFF: return 0xFFFFFF;
    case 0xCC: return source;
    case 0x88: return source & dest;
    case 0xEE: return source | dest;
    case 0x66: return source ^ dest;
    case 0x44: return source & ~dest & 0xFFFFFF;
    case 0x33: return ~source & 0xFFFFFF;
    case 0xF0: return pattern;
    case 0x5A: return pattern ^ dest;
    case 0x55: return ~dest & 0xFFFFFF;
    case 0xAA: return dest;
    case 0xC0: return pattern & source;
    default: break;
    }
    // The code's bit (P << 2 | S << 1 | D) tells the result for that combination of input bits.
    DWORD result = 0;
    // Combines one term for each set bit of the code. For 0xB8 the bits 3, 4, 5 and 7 are set:
    // where source bits are 1 the result is dest, where they are 0 it is pattern.
    for (unsigned index = 0; index < 8; ++index) {
        if (!(code & (1u << index)))
            continue;
        const DWORD p = (index & 4) ? pattern : ~pattern;
        const DWORD s = (index & 2) ? source : ~source;
        const DWORD d = (index & 1) ? dest : ~dest;
        result |= p & s & d;
    }
    return result & 0xFFFFFF;
}

DWORD ApplyRop2(int rop2, DWORD pen, DWORD dest)
{
    // Inverting sets the top byte as well, so the mask brings results back to 0xRRGGBB.
    const DWORD mask = 0xFFFFFF;
    switch (rop2) {
    case R2_BLACK: return 0;
    case R2_NOTMERGEPEN: return ~(pen | dest) & mask;
    case R2_MASKNOTPEN: return ~pen & dest & mask;
    case R2_NOTCOPYPEN: return ~pen & mask;
    case R2_MASKPENNOT: return pen & ~dest & mask;
    case R2_NOT: return ~dest & mask;
    case R2_XORPEN: return (pen ^ dest) & mask;
    case R2_NOTMASKPEN: return ~(pen & dest) & mask;
    case R2_MASKPEN: return pen & dest & mask;
    case R2_NOTXORPEN: return ~(pen ^ dest) & mask;
    case R2_NOP: return dest;
    case R2_MERGENOTPEN: return (~pen | dest) & mask;
    case R2_MERGEPENNOT: return (pen | ~dest) & mask;
    case R2_MERGEPEN: return (pen | dest) & mask;
    case R2_WHITE: return mask;
    // A mode without a case above, R2_COPYPEN among them, simply draws the pen colour.
    default: return pen & mask;
    }
}
