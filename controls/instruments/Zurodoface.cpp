// The indicator face (see Zurodoface.h).
//
// Polygons can reach far outside the face when the indicator size or a bevel width is absurd; a region is
// built scan line by scan line, so such a polygon would cost time in proportion to its height. A polygon
// reaching well outside the face is therefore clipped to the face with a small border first (nothing
// outside the face is drawn or shown); polygons of any real indicator stay near the face and are used
// exactly as computed.

#include "controls/instruments/Zurodoface.h"

#include "framework/graphics/Gdi.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <tuple>

namespace {

// How far outside the face a polygon may reach and still be used as computed, and the border of the
// box a polygon reaching further is clipped to.
constexpr int ExactMargin = 1024;
constexpr int ClipBorder = 16;

bool NeedsClipping(const Tpoints& points, std::size_t first, int count, const TRect& face)
{
    for (int i = 0; i < count; ++i) {
        const TPoint& p = points[first + i];
        if (p.X < face.Left - ExactMargin || p.X > face.Right + ExactMargin || p.Y < face.Top - ExactMargin ||
            p.Y > face.Bottom + ExactMargin)
            return true;
    }
    return false;
}

// Sutherland-Hodgman against one side of the box.
template <typename Inside, typename Cut>
std::vector<std::pair<double, double>> ClipSide(const std::vector<std::pair<double, double>>& in, Inside inside, Cut cut)
{
    std::vector<std::pair<double, double>> out;
    for (std::size_t i = 0; i < in.size(); ++i) {
        const auto& a = in[i];
        const auto& b = in[(i + 1) % in.size()];
        const bool ina = inside(a);
        const bool inb = inside(b);
        if (ina)
            out.push_back(a);
        if (ina != inb)
            out.push_back(cut(a, b));
    }
    return out;
}

Tpoints ClipToBox(const Tpoints& points, std::size_t first, int count, const TRect& face)
{
    std::vector<std::pair<double, double>> poly;
    for (int i = 0; i < count; ++i)
        poly.emplace_back(points[first + i].X, points[first + i].Y);
    const double left = static_cast<double>(face.Left) - ClipBorder;
    const double right = static_cast<double>(face.Right) + ClipBorder;
    const double top = static_cast<double>(face.Top) - ClipBorder;
    const double bottom = static_cast<double>(face.Bottom) + ClipBorder;
    auto cutX = [](double x) {
        return [x](const std::pair<double, double>& a, const std::pair<double, double>& b) {
            const double t = (x - a.first) / (b.first - a.first);
            return std::make_pair(x, a.second + t * (b.second - a.second));
        };
    };
    auto cutY = [](double y) {
        return [y](const std::pair<double, double>& a, const std::pair<double, double>& b) {
            const double t = (y - a.second) / (b.second - a.second);
            return std::make_pair(a.first + t * (b.first - a.first), y);
        };
    };
    poly = ClipSide(poly, [&](auto& p) { return p.first >= left; }, cutX(left));
    poly = ClipSide(poly, [&](auto& p) { return p.first <= right; }, cutX(right));
    poly = ClipSide(poly, [&](auto& p) { return p.second >= top; }, cutY(top));
    poly = ClipSide(poly, [&](auto& p) { return p.second <= bottom; }, cutY(bottom));
    Tpoints out;
    for (const auto& p : poly)
        out.push_back({static_cast<int>(std::lround(p.first)), static_cast<int>(std::lround(p.second))});
    return out;
}

// A region of a polygon set, with the polygons that reach absurdly far clipped to the face.
HRGN SetRegion(const Tpoints& points, const Tintegers& counts, int polygonCount, const TRect& face)
{
    Tpoints safePoints;
    Tintegers safeCounts;
    std::size_t first = 0;
    for (int p = 0; p < polygonCount; ++p) {
        const int n = counts[p];
        if (NeedsClipping(points, first, n, face)) {
            const Tpoints clipped = ClipToBox(points, first, n, face);
            if (clipped.size() >= 3)
                AddPolytoPPoly(safePoints, safeCounts, clipped);
        } else {
            safePoints.insert(safePoints.end(), points.begin() + first, points.begin() + first + n);
            safeCounts.push_back(n);
        }
        first += n;
    }
    if (safeCounts.empty())
        return CreateRectRgn(0, 0, 0, 0);
    return CreatePolyPolygonRgn(safePoints.data(), safeCounts.data(), static_cast<int>(safeCounts.size()),
                                ALTERNATE);
}

int ClampByte(int value) { return std::clamp(value, 0, 255); }

// Fills region on the face with colour, or draws material through it, and adds it to the clip region.
void PaintRegion(TBitmap& face, HRGN region, TColor color, TBitmap* material, TIAMaterialMode mode)
{
    HDC dc = face.GetCanvas()->GetHandle();
    if (material) {
        SelectClipRgn(dc, region);
        DrawLD(&face, material, mode);
        SelectClipRgn(dc, 0);
    } else {
        face.GetCanvas()->GetBrush()->SetColor(color);
        FillRgn(dc, region, static_cast<COLORREF>(ColorToRGB(color)));
    }
}

bool Present(TBitmap* material) { return material && material->GetWidth() != 0; }

}  // namespace

int LightOctant(int angle)
{
    const double theta = angle * 3.14159265358979323846 / 1800;
    const double s = std::sin(theta);
    const double c = std::cos(theta);
    int quadrant = 0;
    if (c >= 0 && s >= 0)
        quadrant = 1;
    if (c >= 0 && s <= 0)
        quadrant = 4;
    if (c <= 0 && s >= 0)
        quadrant = 2;
    if (c <= 0 && s <= 0)
        quadrant = 3;
    const double k = 1 / std::sqrt(2.0);
    switch (quadrant) {
    case 1: return s <= k ? 1 : 2;
    case 2: return s <= k ? 4 : 3;
    case 3: return s >= -k ? 5 : 6;
    default: return s >= -k ? 8 : 7;
    }
}

void BevelQuadrilaterals(int a0, int w0, int iw0, int ih0, Tpoints quads[4])
{
    // 64-bit sums: a bevel wider than the indicator gives crossing quadrilaterals, never wrapped ones.
    const Int64 a = a0, w = w0, iw = iw0, ih = ih0;
    auto P = [](Int64 x, Int64 y) {
        return TPoint{static_cast<int>(std::clamp<Int64>(x, INT32_MIN, INT32_MAX)),
                      static_cast<int>(std::clamp<Int64>(y, INT32_MIN, INT32_MAX))};
    };
    quads[0] = {P(a, a), P(iw - a, a), P(iw - w - a, a + w), P(a + w, a + w)};
    quads[1] = {P(a, a), P(a, ih - a), P(a + w, ih - w - a), P(a + w, a + w)};
    quads[2] = {P(a, ih - a), P(a + w, ih - w - a), P(iw - w - a, ih - w - a), P(iw - a, ih - a)};
    quads[3] = {P(iw - a, ih - a), P(iw - w - a, ih - w - a), P(iw - w - a, a + w), P(iw - a, a)};
}

void BevelDrawOrder(int octant, TIABevelKind kind, int order[4], bool& firstPairLight)
{
    static const int Orders[4][4] = {{0, 1, 2, 3}, {0, 3, 1, 2}, {2, 3, 0, 1}, {1, 2, 3, 0}};
    int row = 0;
    if (octant == 2 || octant == 3)
        row = 1;
    else if (octant == 4 || octant == 5)
        row = 2;
    else if (octant == 6 || octant == 7)
        row = 3;
    std::copy(Orders[row], Orders[row] + 4, order);
    firstPairLight = kind == bkUP;
}

TColor GetLColor(TColor color)
{
    const Integer rgb = ColorToRGB(color);
    return static_cast<TColor>(RGB(ClampByte(GetRValue(rgb) + 32), ClampByte(GetGValue(rgb) + 32),
                                   ClampByte(GetBValue(rgb) + 32)));
}

TColor GetDColor(TColor color)
{
    const Integer rgb = ColorToRGB(color);
    return static_cast<TColor>(RGB(ClampByte(GetRValue(rgb) - 32), ClampByte(GetGValue(rgb) - 32),
                                   ClampByte(GetBValue(rgb) - 32)));
}

void Getme24D(TBitmap* bitmap, int amount)
{
    for (int y = 0; y < bitmap->GetHeight(); ++y) {
        Byte* row = static_cast<Byte*>(bitmap->ScanLine(y));
        for (int i = 0; i < bitmap->GetWidth() * 3; ++i)
            row[i] = row[i] < amount ? 0 : static_cast<Byte>(row[i] - amount);
    }
}

void Getme24L(TBitmap* bitmap, int amount)
{
    for (int y = 0; y < bitmap->GetHeight(); ++y) {
        Byte* row = static_cast<Byte*>(bitmap->ScanLine(y));
        for (int i = 0; i < bitmap->GetWidth() * 3; ++i)
            row[i] = row[i] > 255 - amount ? 255 : static_cast<Byte>(row[i] + amount);
    }
}

void DrawLD(TBitmap* face, TBitmap* material, TIAMaterialMode mode)
{
    TCanvas* canvas = face->GetCanvas();
    if (mode == mmStretch) {
        canvas->StretchDraw(Rect(0, 0, face->GetWidth(), face->GetHeight()), material);
        return;
    }
    const int mw = material->GetWidth();
    const int mh = material->GetHeight();
    // An empty material would divide by zero here: nothing to tile.
    if (mw == 0 || mh == 0)
        return;
    for (int c = 0; c <= face->GetWidth() / mw; ++c)
        for (int r = 0; r <= face->GetHeight() / mh; ++r)
            canvas->Draw(c * mw, r * mh, material);
}

void MakeMaterialCopies(TBitmap* backMaterial, TIAMaterialShadowMode shadowMode, TBitmap* dark, TBitmap* light,
                        TBitmap* shadow)
{
    for (TBitmap* copy : {dark, light, shadow}) {
        copy->Assign(backMaterial);
        copy->SetPixelFormat(pf24bit);
        if (!backMaterial->GetEmpty())
            copy->GetCanvas()->Draw(0, 0, backMaterial);
    }
    Getme24D(dark, 64);
    Getme24L(light, 64);
    if (shadowMode == msmDark)
        Getme24D(shadow, 32);
    else if (shadowMode == msmLight)
        Getme24L(shadow, 32);
}

namespace {

// The face at the control's size, background and bevels drawn; the clip region started (transparent
// modes) with the bevels.
void PaintFaceBase(const TIAFaceParams& params, TBitmap& face, HRGN& clipRegion)
{
    const TIAGeometryParams& g = params.Geometry;
    const bool transparent = params.TransparentMode != tmNone;
    face.SetSize(0, 0);
    face.SetPixelFormat(pf32bit);
    face.SetSize(std::max(0, g.ControlWidth), std::max(0, g.ControlHeight));
    const TRect faceRect = Rect(0, 0, face.GetWidth(), face.GetHeight());
    TCanvas* canvas = face.GetCanvas();
    canvas->GetBrush()->SetColor(params.BackColor);
    if (Present(params.BackMaterial))
        DrawLD(&face, params.BackMaterial, params.MaterialMode);
    else
        canvas->FillRect(Rect(0, 0, face.GetWidth(), face.GetHeight()));

    const int octant = LightOctant(g.Angle);
    auto drawBevel = [&](TIABevelKind kind, int a, int w) {
        if (kind == bkNone)
            return;
        Tpoints quads[4];
        BevelQuadrilaterals(a, w, g.IndicatorWidth, g.IndicatorHeight, quads);
        int order[4];
        bool firstLight = true;
        BevelDrawOrder(octant, kind, order, firstLight);
        for (int i = 0; i < 4; ++i) {
            const bool light = (i < 2) == firstLight;
            Tpoints& quad = quads[order[i]];
            IndicatorToControl(quad, g.IndicatorWidth, g.IndicatorHeight, g.Angle, g.ControlWidth, g.ControlHeight);
            const int four = 4;
            HRGN region = SetRegion(quad, Tintegers{four}, 1, faceRect);
            if (transparent)
                CombineRgn(clipRegion, clipRegion, region, RGN_OR);
            TBitmap* material = Present(params.BackMaterial)
                                    ? (light ? params.LightMaterial : params.DarkMaterial) : nullptr;
            PaintRegion(face, region, light ? GetLColor(params.BevelColor) : GetDColor(params.BevelColor), material,
                        params.MaterialMode);
            DeleteObject(region);
        }
    };
    drawBevel(g.OuterBevel, 0, g.OuterBevelWidth);
    drawBevel(g.InnerBevel, g.OuterBevel != bkNone ? g.OuterBevelWidth : 0, g.InnerBevelWidth);
}

// The lit, then the unlit segments over the face, adding them to the clip region as the mode says.
void PaintSegments(const TIAFaceParams& params, const TIAPolygonSet& lit, const TIAPolygonSet& unlit, TBitmap& face,
                   HRGN clipRegion)
{
    const TRect faceRect = Rect(0, 0, face.GetWidth(), face.GetHeight());
    const bool transparent = params.TransparentMode != tmNone;
    if (!lit.Points.empty()) {
        HRGN region = SetRegion(lit.Points, lit.Counts, lit.PolygonCount, faceRect);
        if (transparent)
            CombineRgn(clipRegion, clipRegion, region, RGN_OR);
        const bool textured = Present(params.ForeMaterial) && !params.HoverColor;
        PaintRegion(face, region, params.HoverColor ? params.NumberForeColor1 : params.NumberForeColor,
                    textured ? params.ForeMaterial : nullptr, params.ForeMaterialMode);
        DeleteObject(region);
    }
    if (!unlit.Points.empty()) {
        HRGN region = SetRegion(unlit.Points, unlit.Counts, unlit.PolygonCount, faceRect);
        if (params.TransparentMode == tmBackOnly)
            CombineRgn(clipRegion, clipRegion, region, RGN_OR);
        PaintRegion(face, region, params.NumberBackColor,
                    Present(params.BackMaterial) ? params.ShadowMaterial : nullptr, params.MaterialMode);
        DeleteObject(region);
    }
}

void RenderWhole(const TIAFaceParams& params, TIAPolygonSet& lit, TIAPolygonSet& unlit, TBitmap& face,
                 HRGN& clipRegion, const std::function<void(const TBitmap& base)>& baseDone)
{
    if (clipRegion) {
        DeleteObject(clipRegion);
        clipRegion = 0;
    }
    if (params.TransparentMode != tmNone)
        clipRegion = CreateRectRgn(0, 0, 0, 0);
    BuildCellLayout(params.Geometry, lit, unlit);
    PaintFaceBase(params, face, clipRegion);
    if (baseDone)
        baseDone(face);
    PaintSegments(params, lit, unlit, face, clipRegion);
}

// Everything but the text.
bool SameButText(const TIAFaceParams& a, const TIAFaceParams& b)
{
    const TIAGeometryParams& g = a.Geometry;
    const TIAGeometryParams& h = b.Geometry;
    return std::tie(g.Kind, g.Style, g.SignNumber, g.IndicatorWidth, g.IndicatorHeight, g.Angle, g.Gap, g.OuterBevel,
                    g.InnerBevel, g.OuterBevelWidth, g.InnerBevelWidth, g.HoverWidth, g.ControlWidth,
                    g.ControlHeight) ==
               std::tie(h.Kind, h.Style, h.SignNumber, h.IndicatorWidth, h.IndicatorHeight, h.Angle, h.Gap,
                        h.OuterBevel, h.InnerBevel, h.OuterBevelWidth, h.InnerBevelWidth, h.HoverWidth,
                        h.ControlWidth, h.ControlHeight) &&
           std::tie(a.BackColor, a.BevelColor, a.NumberForeColor, a.NumberForeColor1, a.NumberBackColor, a.HoverColor,
                    a.TransparentMode, a.MaterialMode, a.ForeMaterialMode) ==
               std::tie(b.BackColor, b.BevelColor, b.NumberForeColor, b.NumberForeColor1, b.NumberBackColor,
                        b.HoverColor, b.TransparentMode, b.MaterialMode, b.ForeMaterialMode);
}

// A colour as a pixel of a 32-bit face row (B, G, R, then an opaque alpha byte), as a solid fill
// writes it.
DWORD FacePixel(TColor color)
{
    const DWORD rgb = static_cast<DWORD>(ColorToRGB(color));
    return 0xFF000000u | ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF);
}

// Fills the shapes whose flag in on equals lit, as one polygon set filled ALTERNATE, straight into the
// rows of a 32-bit face inside box: the pixels a region made of them and filled with the colour covers
// (the same crossings, each at the first pixel at or right of the edge), without building the region.
void FillShapes(TBitmap& face, const TRect& box, const std::vector<Tpoints>& shapes, const std::vector<bool>& on,
                bool lit, DWORD pixel)
{
    struct TEdge {
        Int64 X1, Y1, X2, Y2;
        Int64 Low, High;   // the scan lines it crosses: Low <= y < High
    };
    std::vector<TEdge> edges;
    for (std::size_t k = 0; k < shapes.size() && k < on.size(); ++k) {
        if (on[k] != lit)
            continue;
        const Tpoints& polygon = shapes[k];
        const std::size_t n = polygon.size();
        for (std::size_t i = 0; i < n; ++i) {
            const TPoint& a = polygon[i];
            const TPoint& b = polygon[(i + 1) % n];
            if (a.Y != b.Y)
                edges.push_back({a.X, a.Y, b.X, b.Y, std::min<Int64>(a.Y, b.Y), std::max<Int64>(a.Y, b.Y)});
        }
    }
    // Scanned from the top with the edges that reach each line only: taken in as the scan comes to their
    // top, dropped past their bottom.
    std::sort(edges.begin(), edges.end(), [](const TEdge& a, const TEdge& b) { return a.Low < b.Low; });
    std::vector<const TEdge*> active;
    active.reserve(edges.size());
    std::size_t next = 0;
    std::vector<Int64> cross(edges.size());
    const int width = face.GetWidth();
    for (int y = std::max(box.Top, 0); y < std::min(box.Bottom, face.GetHeight()); ++y) {
        for (; next < edges.size() && edges[next].Low <= y; ++next)
            active.push_back(&edges[next]);
        active.erase(std::remove_if(active.begin(), active.end(), [y](const TEdge* e) { return e->High <= y; }),
                     active.end());
        std::size_t count = 0;
        for (const TEdge* edge : active) {
            const TEdge& e = *edge;
            Int64 num = e.X1 * (e.Y2 - e.Y1) + (y - e.Y1) * (e.X2 - e.X1);
            Int64 den = e.Y2 - e.Y1;
            if (den < 0) {
                num = -num;
                den = -den;
            }
            cross[count++] = num >= 0 ? (num + den - 1) / den : -((-num) / den);
        }
        std::sort(cross.begin(), cross.begin() + static_cast<std::ptrdiff_t>(count));
        DWORD* row = static_cast<DWORD*>(face.ScanLine(y));
        for (std::size_t i = 0; i + 1 < count; i += 2) {
            const Int64 x1 = std::max<Int64>(cross[i], 0);
            const Int64 x2 = std::min<Int64>(cross[i + 1], width);
            if (x1 < x2)
                std::fill(row + x1, row + x2, pixel);
        }
    }
}

// Cells beyond this many are always rebuilt whole: no real display has them.
constexpr int MaxCachedCells = 64;

}  // namespace

void RenderIndicatorFace(const TIAFaceParams& params, TIAPolygonSet& lit, TIAPolygonSet& unlit, TBitmap& face,
                         HRGN& clipRegion)
{
    RenderWhole(params, lit, unlit, face, clipRegion, nullptr);
}

// ---------------------------------------------------------------------------------------------
// TIAFaceCache
//
// A region of polygons filled ALTERNATE holds a pixel when an odd number of polygon edges cross its
// scan line at or left of it, counted edge by edge. So where the polygons of one cell are the only ones
// that can reach, the face's segment regions are that cell's own, and a cell's pixels can be redrawn
// from the base with its own polygons alone. A cell's box bounds every polygon it has, lit or not;
// boxes that overlap (a rotated row, touching cells) leave the face to full rebuilds.

TIAFaceCache::TIAFaceCache() = default;
TIAFaceCache::~TIAFaceCache() = default;

void TIAFaceCache::Clear()
{
    FValid = false;
    FBase.reset();
    FShapes.clear();
    FCellBoxes.clear();
    FItems.clear();
}

TRect TIAFaceCache::Render(const TIAFaceParams& params, TIAPolygonSet& lit, TIAPolygonSet& unlit, TBitmap& face,
                           HRGN& clipRegion)
{
    TRect changed{};
    if (FValid && RedrawCells(params, lit, unlit, face, changed)) {
        if (clipRegion) {
            DeleteObject(clipRegion);
            clipRegion = 0;
        }
        return changed;
    }
    Clear();
    ++FFullRebuilds;
    RenderWhole(params, lit, unlit, face, clipRegion, [&](const TBitmap& base) { Remember(params, base); });
    return Rect(0, 0, face.GetWidth(), face.GetHeight());
}

void TIAFaceCache::Remember(const TIAFaceParams& params, const TBitmap& base)
{
    const TIAGeometryParams& g = params.Geometry;
    if (params.TransparentMode != tmNone || Present(params.BackMaterial) || Present(params.ForeMaterial) ||
        g.SignNumber > MaxCachedCells || base.GetWidth() <= 0 || base.GetHeight() <= 0)
        return;
    const TRect faceRect = Rect(0, 0, base.GetWidth(), base.GetHeight());
    TIACellShapes shapes = BuildCellShapes(g);
    std::vector<TRect> boxes;
    for (const std::vector<Tpoints>& cell : shapes) {
        TRect box{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
        for (const Tpoints& polygon : cell) {
            if (NeedsClipping(polygon, 0, static_cast<int>(polygon.size()), faceRect))
                return;
            for (const TPoint& p : polygon) {
                box.Left = std::min(box.Left, p.X);
                box.Top = std::min(box.Top, p.Y);
                box.Right = std::max(box.Right, p.X);
                box.Bottom = std::max(box.Bottom, p.Y);
            }
        }
        // A polygon's pixels lie in [left, right) x [top, bottom) of its points: a span ends at its
        // rightmost crossing, and the lowest point's row is not scanned.
        for (const TRect& other : boxes)
            if (box.Left < other.Right && other.Left < box.Right && box.Top < other.Bottom && other.Top < box.Bottom)
                return;
        boxes.push_back(box);
    }
    FBase = std::make_unique<TBitmap>();
    FBase->Assign(const_cast<TBitmap*>(&base));
    FShapes = std::move(shapes);
    FCellBoxes = std::move(boxes);
    FItems = TextToCellItems(g.Text, g.Kind, g.SignNumber);
    FParams = params;
    FValid = true;
}

bool TIAFaceCache::RedrawCells(const TIAFaceParams& params, TIAPolygonSet& lit, TIAPolygonSet& unlit, TBitmap& face,
                               TRect& changed)
{
    const TIAGeometryParams& g = params.Geometry;
    if (!SameButText(params, FParams) || Present(params.BackMaterial) || Present(params.ForeMaterial) ||
        face.GetPixelFormat() != pf32bit || face.GetWidth() != FBase->GetWidth() ||
        face.GetHeight() != FBase->GetHeight())
        return false;
    const std::vector<TIACellItem> items = TextToCellItems(g.Text, g.Kind, g.SignNumber);
    if (items.size() != FItems.size() || items.size() != FShapes.size())
        return false;
    PickCellLayout(FShapes, items, g.Kind, lit, unlit);
    const TRect faceRect = Rect(0, 0, face.GetWidth(), face.GetHeight());
    const int rowBytes = 4;
    const TColor litColor = params.HoverColor ? params.NumberForeColor1 : params.NumberForeColor;
    const DWORD litPixel = FacePixel(litColor);
    const DWORD unlitPixel = FacePixel(params.NumberBackColor);
    for (std::size_t j = 0; j < items.size(); ++j) {
        if (items[j] == FItems[j])
            continue;
        TRect box = FCellBoxes[j];
        box.Left = std::max(box.Left, faceRect.Left);
        box.Top = std::max(box.Top, faceRect.Top);
        box.Right = std::min(box.Right, faceRect.Right);
        box.Bottom = std::min(box.Bottom, faceRect.Bottom);
        if (box.Left < box.Right && box.Top < box.Bottom) {
            for (int y = box.Top; y < box.Bottom; ++y)
                std::memcpy(static_cast<Byte*>(face.ScanLine(y)) + rowBytes * box.Left,
                            static_cast<const Byte*>(FBase->ScanLine(y)) + rowBytes * box.Left,
                            static_cast<std::size_t>(rowBytes) * static_cast<std::size_t>(box.Right - box.Left));
            changed = changed.Right > changed.Left
                          ? Rect(std::min(changed.Left, box.Left), std::min(changed.Top, box.Top),
                                 std::max(changed.Right, box.Right), std::max(changed.Bottom, box.Bottom))
                          : box;
        }
        const std::vector<bool> on = CellLitShapes(g.Kind, items[j]);
        FillShapes(face, box, FShapes[j], on, true, litPixel);
        FillShapes(face, box, FShapes[j], on, false, unlitPixel);
    }
    // The face's brush ends as a whole rebuild leaves it.
    if (!lit.Points.empty())
        face.GetCanvas()->GetBrush()->SetColor(litColor);
    if (!unlit.Points.empty())
        face.GetCanvas()->GetBrush()->SetColor(params.NumberBackColor);
    FItems = items;
    FParams.Geometry.Text = g.Text;
    return true;
}
