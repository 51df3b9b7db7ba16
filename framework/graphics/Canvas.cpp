// The canvas: drawing state and the software rasteriser that keeps the classic pixel rules (lines leave
// out their last point, shapes leave out the right and bottom edge, pens and brushes mix with the binary
// raster operation of the pen mode, blits evaluate the ternary raster-operation code).
#include "framework/graphics/qt/CanvasBackend.h"

#include "framework/graphics/BitmapImpl.h"
#include "framework/graphics/GdiObjects.h"


#include <QPainter>
#include <QPaintDevice>
#include <QPolygon>
#include <QRegion>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <deque>

namespace {

// The enum value is used directly as the table index with no range check, so a mode outside the
// declared ones would read past the array. SyncObjects calls this when the pen has changed and
// keeps the result in State.Rop2, which the drawing methods read.
int PenModeToRop2(TPenMode mode)
{
    // The position in this list is the whole mapping: the entries must stay in the order in which
    // TPenMode declares its values. Inserting or moving an entry on one side alone shifts the
    // operations after it.
    static constexpr int table[] = {
        R2_BLACK, R2_WHITE, R2_NOP, R2_NOT, R2_COPYPEN, R2_NOTCOPYPEN, R2_MERGEPENNOT, R2_MASKPENNOT,
        R2_MERGENOTPEN, R2_MASKNOTPEN, R2_MERGEPEN, R2_NOTMERGEPEN, R2_MASKPEN, R2_NOTMASKPEN, R2_XORPEN, R2_NOTXORPEN,
    };
    return table[static_cast<int>(mode)];
}

// Puts the corners in order without changing the size, so (10, 5, 2, 8) gives {2, 5, 10, 8}. Equal
// coordinates stay equal, and the rectangle is then empty.
TRect NormalizedRect(int x1, int y1, int x2, int y2)
{
    return {std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
}

// A negative d shrinks the rectangle, and nothing stops it from turning over: a 1 by 1 rectangle
// at (0, 0) with d = -1 becomes {1, 1, 0, 0}. Callers that need an inside have to test Left <
// Right and Top < Bottom themselves.
TRect InflatedRect(const TRect& r, int d)
{
    return {r.Left - d, r.Top - d, r.Right + d, r.Bottom + d};
}

// How far (along the axes, at least the straight distance) the farthest corner of box lies from (x, y).
Int64 FarthestCorner(const TRect& box, Int64 x, Int64 y)
{
    // For the box {0, 0, 100, 50} and the point (10, 10) the corner (100, 50) wins with 90 + 40 =
    // 130, while its straight distance is about 98. Overestimating is harmless here, since callers
    // use the result to cap a pen width and a larger cap still covers the box. The sums are 64-bit
    // because coordinates may lie at the ends of the int range.
    Int64 reach = 0;
    for (Int64 cx : {Int64(box.Left), Int64(box.Right)})
        for (Int64 cy : {Int64(box.Top), Int64(box.Bottom)})
            reach = std::max(reach, std::abs(cx - x) + std::abs(cy - y));
    return reach;
}

// Runs up to this long (a dot of a dotted line) are written a pixel at a time, in place.
constexpr std::size_t ShortRun = 16;

// A longer run: a value whose four bytes are alike is one memset, any other is a few pixels written
// and then doubled by copying, both far fewer steps than a pixel at a time.
void FillLongRun(DWORD* to, std::size_t count, DWORD value)
{
    const Byte low = static_cast<Byte>(value);
    // Multiplying by 0x01010101 repeats the low byte in all four places. Opaque white, 0xFFFFFFFF,
    // passes the test and goes to memset; opaque black, 0xFF000000, does not, because its top byte
    // differs from the other three.
    if (value == 0x01010101u * low) {
        std::memset(to, low, count * sizeof(DWORD));
        return;
    }
    // The seed is written without looking at count, so this function must only be called with more
    // than ShortRun pixels, which FillPixels ensures.
    constexpr std::size_t seed = ShortRun;
    std::fill(to, to + seed, value);
    // What is already written serves as the source of the next copy. For 50 pixels done goes 16,
    // 32, 50, the last step being cut to 18. As step is never larger than done, source and
    // destination don't overlap and memcpy is allowed.
    for (std::size_t done = seed; done < count;) {
        const std::size_t step = std::min(done, count - done);
        std::memcpy(to + done, to, step * sizeof(DWORD));
        done += step;
    }
}

// Writes count pixels of value from to on.
inline void FillPixels(DWORD* to, std::size_t count, DWORD value)
{
    // A count of 0 ends here without touching memory. Longer runs must go on to FillLongRun, which
    // relies on having more than ShortRun pixels to write.
    if (count <= ShortRun) {
        for (std::size_t i = 0; i < count; ++i)
            to[i] = value;
        return;
    }
    FillLongRun(to, count, value);
}

// Dash patterns of one-pixel pens: lengths alternate on, off, on, off ...
const std::vector<int>& DashPattern(TPenStyle style)
{
    // The lists are static, so the returned reference stays valid while a path is drawn. An empty
    // list means an unbroken line, and that is also what psInsideFrame and psClear get from the
    // default case. The dashed lists have an even number of entries, so an even index is a dash
    // and an odd one a gap, even after the index wraps to 0.
    static const std::vector<int> solid;
    static const std::vector<int> dash{18, 6};
    static const std::vector<int> dot{3, 3};
    static const std::vector<int> dashDot{9, 6, 3, 6};
    static const std::vector<int> dashDotDot{9, 3, 3, 3, 3, 3};
    switch (style) {
    case psDash: return dash;
    case psDot: return dot;
    case psDashDot: return dashDot;
    case psDashDotDot: return dashDotDot;
    default: return solid;
    }
}

// Calls visit(y, x1, x2) for the parts of shape inside the surface and the clip.
template <typename Visit>
void ForEachSpan(const TCanvasImpl& canvas, const TRegionData& shape, int width, int height, Visit visit)
{
    // Shape, clip and surface all use device coordinates, and X2 is exclusive throughout. Without
    // a clip only the surface bounds cut the spans. The painting methods that write through
    // TSurface::Set or raw rows depend on this cutting, as they do no range check of their own for
    // the destination.
    const std::shared_ptr<const TRegionData>& clip = canvas.State.Clip;
    for (const TRegionData::TRow& row : shape.Rows()) {
        if (row.Y < 0 || row.Y >= height)
            continue;
        const TRegionData::TRow* clipRow = nullptr;
        if (clip) {
            clipRow = clip->FindRow(row.Y);
            if (!clipRow)
                continue;
        }
        for (const TRegionData::TSpan& span : row.Spans) {
            const int x1 = std::max(span.X1, 0);
            const int x2 = std::min(span.X2, width);
            if (x1 >= x2)
                continue;
            if (!clipRow) {
                visit(row.Y, x1, x2);
                continue;
            }
            // One span of the shape can lead to several visits. With a surface 30 wide, a span 5
            // to 40 is first cut to 5 to 30; clip spans 0 to 10 and 20 to 50 then give visit(y, 5,
            // 10) and visit(y, 20, 30).
            for (const TRegionData::TSpan& c : clipRow->Spans) {
                const int a = std::max(x1, c.X1);
                const int b = std::min(x2, c.X2);
                if (a < b)
                    visit(row.Y, a, b);
            }
        }
    }
}

// A segment far longer than any surface is cut to the area around box first, so a wild coordinate costs
// no more than an ordinary line. Returns false when nothing of it comes near the box.
bool CutLongSegment(TPoint& a, TPoint& b, const TRect& box)
{
    // The longer axis decides, measured in 64 bits so that the difference of two far coordinates
    // can't overflow. A segment of up to 65536 steps is passed on unchanged even when it misses
    // the box; the callers clip its pixels later anyway.
    const Int64 length = std::max(std::abs(Int64(b.X) - a.X), std::abs(Int64(b.Y) - a.Y));
    if (length <= 65536)
        return true;
    const double x0 = a.X, y0 = a.Y, dx = double(b.X) - a.X, dy = double(b.Y) - a.Y;
    double t0 = 0, t1 = 1;
    const double left = box.Left - 2.0, right = box.Right + 2.0, top = box.Top - 2.0, bottom = box.Bottom + 2.0;
    // The segment is the point (x0 + t dx, y0 + t dy) for t from 0 to 1. For each of the four
    // edges, in the order left, right, top, bottom, the part inside satisfies t * p[i] <= q[i].
    // The box is widened by 2 pixels so that rounding the cut ends can't remove visible pixels.
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {x0 - left, right - x0, y0 - top, bottom - y0};
    for (int i = 0; i < 4; ++i) {
        // The segment runs parallel to this edge, so no t crosses it and a division would fail. It
        // is then either wholly on the inner side or can be dropped at once.
        if (p[i] == 0) {
            if (q[i] < 0)
                return false;
            continue;
        }
        const double r = q[i] / p[i];
        // A negative p means the segment enters across this edge, which raises the start t0; a
        // positive one means it leaves, which lowers the end t1. Once all edges are done, t0 > t1
        // means that it left before it had entered.
        if (p[i] < 0)
            t0 = std::max(t0, r);
        else
            t1 = std::min(t1, r);
    }
    if (t0 > t1)
        return false;
    // From (-100000, 0) to (100000, 0) with a box 0 to 100 wide, t0 is 99998 / 200000 and t1 is
    // 100102 / 200000, so the line becomes (-2, 0) to (102, 0). Both ends are computed from the
    // original start kept in x0 and y0, and a and b change only when the function returns true
    // after a cut.
    const TPoint na{static_cast<int>(std::lround(x0 + t0 * dx)), static_cast<int>(std::lround(y0 + t0 * dy))};
    const TPoint nb{static_cast<int>(std::lround(x0 + t1 * dx)), static_cast<int>(std::lround(y0 + t1 * dy))};
    a = na;
    b = nb;
    return true;
}

QRegion ShapeToQRegion(const TRegionData& shape)
{
    // A span becomes a rectangle one pixel high, and since X2 is exclusive, X2 - X1 is its width.
    // The cost grows with the number of spans, which is why PaintSolid sends a single unclipped
    // rectangle to FillDeviceRect instead.
    QRegion region;
    for (const auto& row : shape.Rows())
        for (const auto& span : row.Spans)
            region += QRect(span.X1, row.Y, span.X2 - span.X1, 1);
    return region;
}

} // namespace

// ---------------------------------------------------------------------------------------------------------

TCanvasImpl::TCanvasImpl(TCanvas* owner)
    : Owner(owner), Pen(std::make_unique<TPen>()), Brush(std::make_unique<TBrush>()), Font(std::make_unique<TFont>())
{
    // A change to a drawing object only sets a flag. SyncObjects carries the new values into State
    // the next time a drawing method or GetHandle needs them, so a series of property changes
    // costs one update. Values written into State by another route last until the object changes
    // again.
    Pen->OnChange = [this](TObject*) { PenDirty = true; };
    Brush->OnChange = [this](TObject*) { BrushDirty = true; };
    Font->OnChange = [this](TObject*) { FontDirty = true; };
    // Registers this object under a handle, by which FindCanvasImpl finds it again; the destructor
    // removes the entry so that the handle can't lead to a dead object.
    Handle = GdiObjects::AddCanvas(this);
}

TCanvasImpl::~TCanvasImpl()
{
    // Only a painter that the canvas began itself is ended here. One passed to
    // AttachCanvasToPainter is held just through Device and stays active for its owner.
    if (OwnedPainter && OwnedPainter->isActive())
        OwnedPainter->end();
    GdiObjects::Delete(Handle);
}

int TCanvasImpl::TargetWidth() const
{
    // A valid surface takes precedence over Device, as it does in TargetHeight and the painting
    // methods. With neither, the size is 0, so the drawable box is empty and nothing is painted.
    if (Surface.Valid())
        return Surface.Width;
    return Device ? Device->device()->width() : 0;
}

int TCanvasImpl::TargetHeight() const
{
    if (Surface.Valid())
        return Surface.Height;
    return Device ? Device->device()->height() : 0;
}

void TCanvasImpl::SyncObjects(bool pen, bool brush, bool font)
{
    // The three arguments name the objects that the coming operation depends on; a dirty object
    // that isn't asked for keeps its flag for a later call. Drawing methods have to call this
    // before they read Rop2, BkColor, BkMode or TextColor from State.
    if (pen && PenDirty) {
        State.Rop2 = PenModeToRop2(Pen->GetMode());
        PenDirty = false;
    }
    if (brush && BrushDirty) {
        // Only a solid brush makes the background opaque in its colour. A hatch leaves what lies between
        // its lines alone (in a background of the brush colour it would fill solid), and so do the gaps
        // of a styled pen and the background of text with it.
        const COLORREF colour = static_cast<COLORREF>(ColorToRGB(Brush->GetColor()));
        const bool solid = Brush->GetStyle() == bsSolid;
        // For a brush that isn't solid the stored background is the brush colour with its 24 bits
        // inverted: 0x0000FF becomes 0xFFFF00. The value still matters in TRANSPARENT mode,
        // because Blit and one-bit brush patterns read BkColor whatever the mode is.
        State.BkColor = solid ? colour : ~colour & 0xFFFFFF;
        State.BkMode = solid ? OPAQUE : TRANSPARENT;
        BrushDirty = false;
    }
    if (font && FontDirty) {
        State.TextColor = static_cast<COLORREF>(ColorToRGB(Font->GetColor()));
        State.SelectedFont = 0;
        FontDirty = false;
    }
}

namespace {

// Computes value * numerator / denominator, rounded to the nearest whole number with halves going
// away from zero, then held to the int range. A zero denominator returns the value unscaled
// instead of dividing.
int MulDivRound(Int64 value, Int64 numerator, Int64 denominator)
{
    if (denominator == 0)
        return static_cast<int>(std::clamp<Int64>(value, INT_MIN, INT_MAX));
    const Int64 product = value * numerator;
    const Int64 half = std::abs(denominator) / 2;
    // The sign is worked out first and the division done on absolute values, so mirrored
    // coordinates round alike: 5 * 1 / 2 gives 3 and -5 * 1 / 2 gives -3. Plain integer division
    // would cut towards zero and give 2 and -2.
    const Int64 q = (product >= 0) == (denominator > 0) ? (std::abs(product) + half) / std::abs(denominator)
                                                        : -((std::abs(product) + half) / std::abs(denominator));
    return static_cast<int>(std::clamp<Int64>(q, INT_MIN, INT_MAX));
}

} // namespace

namespace {

// Device coordinates keep to the range the classic device has (27 bits and a sign): a point beyond it is
// far off any surface or page either way, and widths and sums of device coordinates stay within int.
constexpr Int64 DeviceLimit = (Int64(1) << 27) - 1;

// Cuts to -134217727 and 134217727. Later sums and differences of two such values, as in widths,
// fit in an int.
int HeldToRange(Int64 value)
{
    return static_cast<int>(std::clamp<Int64>(value, -DeviceLimit, DeviceLimit));
}

} // namespace

// Maps a logical point to the target: subtract the window origin, scale by viewport extent over
// window extent, then add the viewport and device origins. Unscaled, with WindowOrg 10,
// ViewportOrg 5 and DeviceOrg 3, x = 20 becomes 20 - 10 + 8 = 18. The sums are 64-bit, so the cut
// to the device range happens before anything can wrap.
TPoint TCanvasImpl::ToDevice(int x, int y) const
{
    const Int64 originX = Int64(State.ViewportOrg.X) + State.DeviceOrg.X;
    const Int64 originY = Int64(State.ViewportOrg.Y) + State.DeviceOrg.Y;
    if (!Scaled())
        return {HeldToRange(Int64(x) - State.WindowOrg.X + originX), HeldToRange(Int64(y) - State.WindowOrg.Y + originY)};
    return {HeldToRange(Int64(MulDivRound(Int64(x) - State.WindowOrg.X, State.ViewportExt.cx, State.WindowExt.cx)) + originX),
            HeldToRange(Int64(MulDivRound(Int64(y) - State.WindowOrg.Y, State.ViewportExt.cy, State.WindowExt.cy)) + originY)};
}

// Same mapping as ToDevice, but the final sum isn't cut to the device range; only the scaled part
// is held to int by MulDivRound. The two must be changed together, or a point would map
// differently depending on which is used.
void TCanvasImpl::ToDeviceExact(int x, int y, Int64& deviceX, Int64& deviceY) const
{
    const Int64 originX = Int64(State.ViewportOrg.X) + State.DeviceOrg.X;
    const Int64 originY = Int64(State.ViewportOrg.Y) + State.DeviceOrg.Y;
    if (!Scaled()) {
        deviceX = Int64(x) - State.WindowOrg.X + originX;
        deviceY = Int64(y) - State.WindowOrg.Y + originY;
        return;
    }
    deviceX = Int64(MulDivRound(Int64(x) - State.WindowOrg.X, State.ViewportExt.cx, State.WindowExt.cx)) + originX;
    deviceY = Int64(MulDivRound(Int64(y) - State.WindowOrg.Y, State.ViewportExt.cy, State.WindowExt.cy)) + originY;
}

// The corners are mapped separately and not put in order. In a mode whose y axis points upwards
// Top can come out larger than Bottom, and Blit reads that order as a request to mirror. Code that
// needs an ordered rectangle uses ToDeviceArea.
TRect TCanvasImpl::ToDevice(const TRect& r) const
{
    const TPoint a = ToDevice(r.Left, r.Top);
    const TPoint b = ToDevice(r.Right, r.Bottom);
    return {a.X, a.Y, b.X, b.Y};
}

TRect TCanvasImpl::ToDeviceArea(const TRect& r) const
{
    const TRect d = ToDevice(r);
    return NormalizedRect(d.Left, d.Top, d.Right, d.Bottom);
}

// The inverse of ToDevice: the origins come off first, the extents are swapped for the scaling,
// and the window origin is added last. With scaling both directions round, so a point sent there
// and back may not return exactly.
TPoint TCanvasImpl::ToLogical(const TPoint& p) const
{
    const Int64 originX = Int64(State.ViewportOrg.X) + State.DeviceOrg.X;
    const Int64 originY = Int64(State.ViewportOrg.Y) + State.DeviceOrg.Y;
    if (!Scaled())
        return {HeldToRange(Int64(p.X) + State.WindowOrg.X - originX), HeldToRange(Int64(p.Y) + State.WindowOrg.Y - originY)};
    return {HeldToRange(Int64(MulDivRound(Int64(p.X) - originX, State.WindowExt.cx, State.ViewportExt.cx)) + State.WindowOrg.X),
            HeldToRange(Int64(MulDivRound(Int64(p.Y) - originY, State.WindowExt.cy, State.ViewportExt.cy)) + State.WindowOrg.Y)};
}

// A length has no position, so the origins play no part, and the sign is dropped because an extent
// may be negative. With 254 units to 96 pixels a length of 254 gives 96. The absolute value is
// taken in 64 bits, as that of INT_MIN doesn't fit an int.
int TCanvasImpl::LengthToDeviceX(int length) const
{
    return ClampToInt(std::abs(Scaled() ? Int64(MulDivRound(length, State.ViewportExt.cx, State.WindowExt.cx)) : Int64(length)));
}

// Uses the y extents, which can differ from those of x when the device has unequal resolutions.
// RoundRect therefore converts the width and height of its corners separately.
int TCanvasImpl::LengthToDeviceY(int length) const
{
    return ClampToInt(std::abs(Scaled() ? Int64(MulDivRound(length, State.ViewportExt.cy, State.WindowExt.cy)) : Int64(length)));
}

// Swaps the extents of LengthToDeviceX, so the result is in logical units; it too is never
// negative.
int TCanvasImpl::LengthToLogicalX(int length) const
{
    return ClampToInt(std::abs(Scaled() ? Int64(MulDivRound(length, State.WindowExt.cx, State.ViewportExt.cx)) : Int64(length)));
}

int TCanvasImpl::LengthToLogicalY(int length) const
{
    return ClampToInt(std::abs(Scaled() ? Int64(MulDivRound(length, State.WindowExt.cy, State.ViewportExt.cy)) : Int64(length)));
}

// Only a painter target reports its own resolution. Surfaces, and a canvas without a target, count
// as 96 pixels per inch.
int TCanvasImpl::DeviceDpiX() const
{
    return (Device && !Surface.Valid()) ? Device->device()->logicalDpiX() : 96;
}

int TCanvasImpl::DeviceDpiY() const
{
    return (Device && !Surface.Valid()) ? Device->device()->logicalDpiY() : 96;
}

void TCanvasImpl::ApplyMapMode()
{
    // Units per inch of the fixed modes; y grows upwards in all of them.
    int unitsPerInch = 0;
    // Only the ratio of the extents matters to the mapping. For MM_TWIPS on a 96 dpi target the
    // pair is 1440 to 96 across and 1440 to -96 down, so y = 720 lands 48 pixels above the origin.
    switch (State.MapMode) {
    case MM_LOMETRIC: unitsPerInch = 254; break;
    case MM_HIMETRIC: unitsPerInch = 2540; break;
    case MM_LOENGLISH: unitsPerInch = 100; break;
    case MM_HIENGLISH: unitsPerInch = 1000; break;
    case MM_TWIPS: unitsPerInch = 1440; break;
    case MM_TEXT:
        State.WindowExt = {1, 1};
        State.ViewportExt = {1, 1};
        return;
    default: return;   // the isotropic modes keep the extents the program sets
    }
    State.WindowExt = {unitsPerInch, unitsPerInch};
    // The resolution is read from the target attached at the time of this call and is stored in
    // the extents, so they don't follow a later change of target by themselves.
    State.ViewportExt = {DeviceDpiX(), -DeviceDpiY()};
}

// The exact set of pixels that can be painted, gaps in the clip included. DrawableBox gives just
// the surrounding rectangle and needs no region for that.
TRegionData TCanvasImpl::DrawableArea() const
{
    TRegionData area = TRegionData::FromRect({0, 0, TargetWidth(), TargetHeight()});
    if (State.Clip)
        area = TRegionData::Combine(area, *State.Clip, RGN_AND);
    return area;
}

// With a clip of several rectangles the box also contains pixels that the clip leaves out. It is
// an exact test only when the clip is a single rectangle, so callers look at the clip's complexity
// before they rely on it.
TRect TCanvasImpl::DrawableBox() const
{
    TRect box{0, 0, TargetWidth(), TargetHeight()};
    if (State.Clip) {
        const TRect clip = State.Clip->Box();
        box = {std::max(box.Left, clip.Left), std::max(box.Top, clip.Top), std::min(box.Right, clip.Right),
               std::min(box.Bottom, clip.Bottom)};
        // Clip and target may not meet, and the intersection would then have its right edge left
        // of its left edge. Resetting it keeps turned-over boxes away from the callers.
        if (box.Left >= box.Right || box.Top >= box.Bottom)
            box = {};
    }
    return box;
}

void TCanvasImpl::PaintSolid(const TRegionData& shape, DWORD pixel, int rop2)
{
    // R2_NOP leaves the destination as it is, so there is nothing to walk through.
    if (rop2 == R2_NOP || shape.Empty())
        return;
    if (Surface.Valid()) {
        ForEachSpan(*this, shape, Surface.Width, Surface.Height, [&](int y, int x1, int x2) {
            // On a 32-bit surface a copying fill writes whole runs with the top byte set to 0xFF.
            // Other formats and mixing operations go pixel by pixel through Set, and the old pixel
            // is read only when the operation needs it.
            if (rop2 == R2_COPYPEN && Surface.Format == pf32bit) {
                DWORD* row = reinterpret_cast<DWORD*>(Surface.Bits + static_cast<std::ptrdiff_t>(y) * Surface.Stride);
                FillPixels(row + x1, static_cast<std::size_t>(x2 - x1), 0xFF000000u | pixel);
                return;
            }
            for (int x = x1; x < x2; ++x)
                Surface.Set(x, y, rop2 == R2_COPYPEN ? pixel : ApplyRop2(rop2, pixel, Surface.Get(x, y)));
        });
    } else if (Device) {
        // On a page the operation itself isn't applied: apart from R2_NOP, the colour is laid down
        // as it is. The short way is open only without a clip, since FillDeviceRect cuts to the
        // drawable box and would fill the gaps of a complex clip.
        if (!State.Clip && shape.Complexity() == SIMPLEREGION) {
            FillDeviceRect(shape.Box(), pixel);
            return;
        }
        // On a page the area is filled as one clipped rectangle, so the output stays vector.
        const TRect box = shape.Box();
        const QRegion area = ShapeToQRegion(shape);
        WithPainter(box, [&](QPainter& painter) {
            // IntersectClip narrows the clip that the painter already has instead of replacing it,
            // so an outer limit stays in force.
            painter.setClipRegion(area, Qt::IntersectClip);
            painter.fillRect(QRect(box.Left, box.Top, box.Width(), box.Height()), QColor::fromRgb(pixel));
        });
    }
}

void TCanvasImpl::FillDeviceRect(const TRect& area, DWORD pixel)
{
    // A rectangle needs no clip of its own on a page: cut to the page it is one filled rectangle, and
    // the painter's state is left as it was without a save and restore (each of which a PDF records).
    const TRect drawable = DrawableBox();
    // Callers have already made sure that no State.Clip is set, so the drawable box is simply the
    // page. An area wholly outside it returns below without a call to the painter.
    const TRect r{std::max(area.Left, drawable.Left), std::max(area.Top, drawable.Top),
                  std::min(area.Right, drawable.Right), std::min(area.Bottom, drawable.Bottom)};
    if (r.Left >= r.Right || r.Top >= r.Bottom)
        return;
    Device->fillRect(QRect(r.Left, r.Top, r.Width(), r.Height()), QColor::fromRgb(pixel));
}

bool TCanvasImpl::SurfaceTakesRects() const
{
    // These are the conditions under which DrawableBox describes the clip completely and rows can
    // be written as DWORDs. FillSurfaceRect and the short way in ShapeWithPen both rest on them.
    return Surface.Valid() && Surface.Format == pf32bit && !(State.Clip && State.Clip->Complexity() == COMPLEXREGION);
}

bool TCanvasImpl::FillSurfaceRect(const TRect& area, DWORD pixel)
{
    // A screen paint fills many small rectangles; a region of one has a row for each of its lines.
    if (!SurfaceTakesRects())
        return false;
    // The result tells whether the request was dealt with, not whether pixels changed. False asks
    // the caller to go through a region; true is also returned when the area lies outside the box,
    // as there is nothing left to do.
    const TRect box = DrawableBox();
    // The edges may come in either order, because FillRect passes the result of ToDevice unsorted.
    // Area {10, 0, 5, 3} fills x from 5 up to 10, without 10.
    const int left = std::max(std::min(area.Left, area.Right), box.Left);
    const int right = std::min(std::max(area.Left, area.Right), box.Right);
    const int top = std::max(std::min(area.Top, area.Bottom), box.Top);
    const int bottom = std::min(std::max(area.Top, area.Bottom), box.Bottom);
    if (left >= right || top >= bottom)
        return true;
    // The first row is filled, the others are copies of it.
    const std::size_t count = static_cast<std::size_t>(right - left);
    const auto rowAt = [&](int y) {
        return reinterpret_cast<DWORD*>(Surface.Bits + static_cast<std::ptrdiff_t>(y) * Surface.Stride) + left;
    };
    const DWORD* first = rowAt(top);
    FillPixels(rowAt(top), count, 0xFF000000u | pixel);
    // All rows of the rectangle hold the same pixels, so copying the finished first row is enough.
    // The address is worked out through Stride for each row, as rows may be padded.
    for (int y = top + 1; y < bottom; ++y)
        std::memcpy(rowAt(y), first, count * sizeof(DWORD));
    return true;
}

// Gives the pixel that the brush puts at device point (x, y). False means that the brush leaves
// this point alone, and pixel is then not set, so callers must test the result before using it.
bool TCanvasImpl::BrushPixel(int x, int y, DWORD& pixel) const
{
    const TBrushStyle style = Brush->GetStyle();
    if (style == bsClear)
        return false;
    // The brush origin is a device point: patterns line up with the client corner, not the window's.
    const int px = ((x - State.BrushOrg.X - State.DeviceOrg.X) % 8 + 8) % 8;
    // The remainder of a negative number is negative in C++, so 8 is added and the remainder taken
    // again: -3 gives -3, then 5, then 5. The pattern thus continues without a jump to the left of
    // and above the origin.
    const int py = ((y - State.BrushOrg.Y - State.DeviceOrg.Y) % 8 + 8) % 8;
    // A bitmap on the brush takes the place of the hatch. The pattern cell is 8 by 8: a larger
    // bitmap shows only its top left part, and a smaller one repeats within the cell, so at width
    // 5 a px of 6 reads column 1.
    if (TBitmap* pattern = Brush->GetBitmap(); pattern && !pattern->GetEmpty()) {
        const TSurface& s = pattern->Impl().GetSurface();
        const DWORD value = s.Get(px % s.Width, py % s.Height);
        // A one-bit pattern carries no colours of its own: set bits take the background colour of
        // the canvas and clear bits its text colour.
        if (s.Format == pf1bit)
            pixel = ColorToPixel((value & 0xFFFFFF) ? State.BkColor : State.TextColor);
        else
            pixel = value;
        return true;
    }
    // Starts as true so that a style without a case below, such as a solid one, counts as covered
    // at every point. The hatches then narrow it: y grows downwards, so px == py falls to the
    // right and px == 7 - py rises to the right.
    bool line = true;
    switch (style) {
    case bsHorizontal: line = py == 0; break;
    case bsVertical: line = px == 0; break;
    case bsFDiagonal: line = px == py; break;
    case bsBDiagonal: line = px == 7 - py; break;
    case bsCross: line = px == 0 || py == 0; break;
    case bsDiagCross: line = px == py || px == 7 - py; break;
    default: break;
    }
    if (line) {
        pixel = ColorToPixel(Brush->GetColor());
        return true;
    }
    // Between the lines of a hatch the background mode decides: OPAQUE fills with BkColor,
    // otherwise the pixel is reported as untouched.
    if (State.BkMode == OPAQUE) {
        pixel = ColorToPixel(static_cast<TColor>(State.BkColor));
        return true;
    }
    return false;
}

void TCanvasImpl::PaintBrush(const TRegionData& shape, int rop2)
{
    const TBrushStyle style = Brush->GetStyle();
    if (style == bsClear || shape.Empty())
        return;
    // A style of bsSolid isn't enough to treat the brush as one colour, because a bitmap may be
    // attached to it. Both have to be ruled out before the work can go to PaintSolid.
    const bool patterned = style != bsSolid || (Brush->GetBitmap() && !Brush->GetBitmap()->GetEmpty());
    if (!patterned) {
        PaintSolid(shape, ColorToPixel(Brush->GetColor()), rop2);
        return;
    }
    if (Surface.Valid()) {
        ForEachSpan(*this, shape, Surface.Width, Surface.Height, [&](int y, int x1, int x2) {
            for (int x = x1; x < x2; ++x) {
                DWORD p;
                // Pixels that the brush leaves alone are skipped altogether, without applying the
                // raster operation, so the gaps of a transparent hatch keep what was there.
                if (BrushPixel(x, y, p))
                    Surface.Set(x, y, ApplyRop2(rop2, p, Surface.Get(x, y)));
            }
        });
    } else if (Device) {
        // Hatches and pattern bitmaps become the painter's own pattern brushes on a page.
        QBrush brush(QColor::fromRgb(ColorToPixel(Brush->GetColor())));
        if (TBitmap* pattern = Brush->GetBitmap(); pattern && !pattern->GetEmpty()) {
            brush = QBrush(BitmapToImage(*pattern).copy(0, 0, 8, 8));
        } else {
            switch (style) {
            case bsHorizontal: brush.setStyle(Qt::HorPattern); break;
            case bsVertical: brush.setStyle(Qt::VerPattern); break;
            case bsFDiagonal: brush.setStyle(Qt::FDiagPattern); break;
            case bsBDiagonal: brush.setStyle(Qt::BDiagPattern); break;
            case bsCross: brush.setStyle(Qt::CrossPattern); break;
            case bsDiagCross: brush.setStyle(Qt::DiagCrossPattern); break;
            default: break;
            }
        }
        const TRect box = shape.Box();
        const QRegion area = ShapeToQRegion(shape);
        WithPainter(box, [&](QPainter& painter) {
            // The clip carries the exact shape, and the fills below can then cover its whole
            // bounding box.
            painter.setClipRegion(area, Qt::IntersectClip);
            const QRect r(box.Left, box.Top, box.Width(), box.Height());
            // Qt's hatch patterns paint only their lines, so an opaque background has to be filled
            // first; the other order would hide the hatch.
            if (style != bsSolid && State.BkMode == OPAQUE)
                painter.fillRect(r, QColor::fromRgb(ColorToPixel(static_cast<TColor>(State.BkColor))));
            painter.fillRect(r, brush);
        });
    }
}

void TCanvasImpl::DrawPenPath(const std::vector<TPoint>& points, bool closed, bool includeLast)
{
    // Strokes a path of device points. A wide pen becomes a vector line on a page or a disc
    // stamped along the path on pixels; a thin one becomes a vector line or a Bresenham line. The
    // thin line on pixels leaves out its last point unless includeLast is set, whereas the wide
    // forms cover it.
    if (Pen->GetStyle() == psClear || points.empty())
        return;
    const DWORD penPixel = ColorToPixel(Pen->GetColor());
    const int rop2 = State.Rop2;
    // Unscaled widths of 0 and 1 are taken as they are, and both lead to the thin line. In a
    // scaled mode width 0 still means one pixel, while other widths are converted and kept to at
    // least 1: 3 units at 96 pixels per 1440 units round to 0 and become 1.
    int width = Pen->GetWidth() <= 1 && !Scaled() ? Pen->GetWidth() : (Pen->GetWidth() == 0 ? 1 : std::max(1, LengthToDeviceX(Pen->GetWidth())));
    // A wide pen costs its width, not the part of it that shows. Once it is wider than twice the distance
    // from some point of the path to every corner of the drawable box, the pen's disc about that point covers
    // the whole box, so a pen just that wide leaves the same pixels.
    if (width > 1) {
        const TRect box = DrawableBox();
        Int64 nearest = INT64_MAX;
        for (const TPoint& p : points)
            nearest = std::min(nearest, FarthestCorner(box, p.X, p.Y));
        // With a drawable box of 100 by 50 and a path point at (10, 10) the farthest corner counts
        // 130, so the width is capped at 264. The radius of 132 still covers the whole box, while
        // a pen of 100000 would build a stamp of 100000 rows.
        width = static_cast<int>(std::min<Int64>(width, 2 * nearest + 4));
    }
    // The points are used as given; only a closed path needs a copy with its first point again at the end.
    std::vector<TPoint> closedPath;
    if (closed && points.size() > 1) {
        closedPath.reserve(points.size() + 1);
        closedPath = points;
        closedPath.push_back(points.front());
    }
    // A closed path of a single point isn't copied, so it remains one point and is treated as such
    // in the branches below.
    const std::vector<TPoint>& path = closedPath.empty() ? points : closedPath;

    // The path as a vector line on a page; reach is how far the pen goes beyond a point.
    auto strokeOnPage = [&](const QPen& pen, int reach) {
        QPolygon polygon;
        for (const TPoint& p : path)
            polygon << QPoint(p.X, p.Y);
        // The grown bounds tell WithPainter which area the stroke may touch. QRect's right and
        // bottom name the last pixel inside, hence the + 1 when they are turned into an exclusive
        // rectangle.
        QRect bounds = polygon.boundingRect().adjusted(-reach, -reach, reach + 1, reach + 1);
        WithPainter({bounds.left(), bounds.top(), bounds.right() + 1, bounds.bottom() + 1}, [&](QPainter& painter) {
            painter.setPen(pen);
            painter.setBrush(Qt::NoBrush);
            if (path.size() == 1)
                painter.drawPoint(polygon[0]);
            else
                painter.drawPolyline(polygon);
        });
    };

    if (width > 1 && Device && !Surface.Valid() && rop2 == R2_COPYPEN) {
        // On a page a wide pen is a vector line with round ends, the shape the stamped disc gives on pixels;
        // stamping it at the page's resolution would take a span per device row.
        strokeOnPage(QPen(QColor::fromRgb(penPixel), width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin), width);
        return;
    }
    if (width > 1) {
        // A wide pen is a disc stamped along the path, painted once so no pixel mixes twice.
        const double r = width / 2.0;
        std::vector<std::pair<int, int>> stamp;   // per row offset: [x1, x2)
        // The stamp has as many rows as the pen is wide. An odd width is centred on the pixel, an
        // even one half a pixel up and left of its centre, which is what the 0.5 terms express.
        // Width 3 has rows -1 to 1, and width 4 has rows -2 to 1.
        const int lo = -static_cast<int>(std::floor(r));
        const int hi = width + lo;
        for (int dy = lo; dy < hi; ++dy) {
            const double cy = dy + 0.5 - (width % 2 ? 0.5 : 0.0);
            // Half the chord of the circle at this row. For width 4 the outer rows have sqrt(4 -
            // 2.25) = 1.32 and cover [-1, 1), and the inner ones have sqrt(4 - 0.25) = 1.94 and
            // cover [-2, 2), so the rows are 2, 4, 4 and 2 pixels long. The 1e-9 keeps a value
            // just beside a whole number from dropping a pixel.
            const double half = std::sqrt(std::max(0.0, r * r - cy * cy));
            const int x1 = static_cast<int>(std::ceil(-half - (width % 2 ? 0.0 : 0.5) - 1e-9));
            const int x2 = static_cast<int>(std::floor(half - (width % 2 ? 0.0 : 0.5) + 1e-9)) + 1;
            stamp.emplace_back(x1, std::max(x1 + 1, x2));
        }
        TRegionData area;
        // Stamps are collected in a region, where overlapping spans merge. Painting them directly
        // would apply the raster operation several times to the same pixel, and an XOR pen would
        // cancel itself.
        auto put = [&](int x, int y) {
            for (size_t i = 0; i < stamp.size(); ++i)
                area.AddSpan(y + lo + static_cast<int>(i), x + stamp[i].first, x + stamp[i].second);
        };
        if (path.size() == 1)
            put(path[0].X, path[0].Y);
        const TRect box = DrawableBox();
        for (size_t i = 0; i + 1 < path.size(); ++i) {
            TPoint from = path[i], to = path[i + 1];
            // The box is widened by the pen width, because a segment outside the drawable box can
            // still reach into it with its edge.
            if (!CutLongSegment(from, to, {box.Left - width, box.Top - width, box.Right + width, box.Bottom + width}))
                continue;
            int x0 = from.X, y0 = from.Y;
            const int x1 = to.X, y1 = to.Y;
            const int dx = std::abs(x1 - x0), sx = x0 < x1 ? 1 : -1;
            const int dy = -std::abs(y1 - y0), sy = y0 < y1 ? 1 : -1;
            int err = dx + dy;
            // The stamp is placed before the end test, so both ends of the segment are covered and
            // a segment of length zero still leaves one disc.
            for (;;) {
                put(x0, y0);
                if (x0 == x1 && y0 == y1)
                    break;
                const int e2 = 2 * err;
                if (e2 >= dy) { err += dy; x0 += sx; }
                if (e2 <= dx) { err += dx; y0 += sy; }
            }
        }
        PaintSolid(area, penPixel, rop2);
        return;
    }

    if (Device && !Surface.Valid()) {
        // A page gets the path as a vector line; the last point is part of it there.
        QPen pen(QColor::fromRgb(penPixel));
        // A width of 0 makes a cosmetic pen in Qt, one device pixel wide whatever transformation
        // the painter has.
        pen.setWidth(0);
        switch (Pen->GetStyle()) {
        case psDash: pen.setStyle(Qt::DashLine); break;
        case psDot: pen.setStyle(Qt::DotLine); break;
        case psDashDot: pen.setStyle(Qt::DashDotLine); break;
        case psDashDotDot: pen.setStyle(Qt::DashDotDotLine); break;
        default: break;
        }
        strokeOnPage(pen, 1);
        return;
    }
    const std::vector<int>& dashes = DashPattern(Pen->GetStyle());
    // The position in the dash pattern lives outside the segment loop, so the pattern runs on
    // round the corners of the path instead of starting again at each point.
    int dashIndex = 0;
    int dashLeft = dashes.empty() ? 0 : dashes[0];
    const bool opaqueGaps = State.BkMode == OPAQUE;
    const DWORD bkPixel = ColorToPixel(static_cast<TColor>(State.BkColor));
    const TRect box = DrawableBox();
    // Within a clip of one rectangle the drawable box is the whole test.
    const bool clipIsBox = !State.Clip || State.Clip->Complexity() != COMPLEXREGION;
    // A 32-bit surface is written in place, as TSurface::Set would write it.
    const bool direct = Surface.Valid() && Surface.Format == pf32bit;
    // The dash counter is advanced before the clip tests. Were it advanced only for visible
    // pixels, the pattern would shift with the clip, and repainting a part of a line would not
    // match the rest of it.
    auto plot = [&](int x, int y) {
        bool on = true;
        if (!dashes.empty()) {
            on = dashIndex % 2 == 0;
            if (--dashLeft == 0) {
                dashIndex = (dashIndex + 1) % static_cast<int>(dashes.size());
                dashLeft = dashes[dashIndex];
            }
        }
        if (!on && !opaqueGaps)
            return;
        if (x < box.Left || x >= box.Right || y < box.Top || y >= box.Bottom)
            return;
        // Only a clip of several rectangles needs this lookup for the pixel; for a single one the
        // box test above has already decided.
        if (!clipIsBox && !State.Clip->Contains(x, y))
            return;
        const DWORD color = on ? penPixel : bkPixel;
        if (direct) {
            DWORD& pixel = reinterpret_cast<DWORD*>(Surface.Bits + static_cast<std::ptrdiff_t>(y) * Surface.Stride)[x];
            // The old pixel goes into the operation without its top byte, and 0xFF is put back
            // afterwards, so an operation that inverts can't change the fourth byte of the
            // surface.
            pixel = 0xFF000000u | (rop2 == R2_COPYPEN ? color & 0xFFFFFF : ApplyRop2(rop2, color, pixel & 0xFFFFFF));
        } else if (Surface.Valid()) {
            Surface.Set(x, y, ApplyRop2(rop2, color, Surface.Get(x, y)));
        }
    };
    // A solid pen that copies its colour draws a level or upright segment as one run of pixels.
    const bool runs = direct && clipIsBox && dashes.empty() && rop2 == R2_COPYPEN;
    const DWORD runPixel = 0xFF000000u | (penPixel & 0xFFFFFF);
    // A dashed one does too, a dash or an opaque gap at a time, its pattern going on across the clip
    // as it does pixel by pixel.
    const bool dashedRuns = direct && clipIsBox && !dashes.empty() && rop2 == R2_COPYPEN;
    const DWORD gapPixel = 0xFF000000u | (bkPixel & 0xFFFFFF);
    // Bresenham; each segment leaves out its end point, which the next segment starts with.
    for (size_t i = 0; i + 1 < path.size(); ++i) {
        TPoint from = path[i], to = path[i + 1];
        if (!CutLongSegment(from, to, box))
            continue;
        int x0 = from.X, y0 = from.Y;
        const int x1 = to.X, y1 = to.Y;
        if (runs && (y0 == y1 || x0 == x1)) {
            if (x0 == x1 && y0 == y1)
                continue;
            // The pixels from the start up to the end point, without it.
            const int first = y0 == y1 ? (x0 < x1 ? x0 : x1 + 1) : (y0 < y1 ? y0 : y1 + 1);
            // Both bounds are inclusive here, and the end point stays out in either direction.
            // From x = 5 to 10 the run is 5 to 9, and from 10 to 5 it is 6 to 10.
            const int last = y0 == y1 ? (x0 < x1 ? x1 - 1 : x0) : (y0 < y1 ? y1 - 1 : y0);
            if (y0 == y1) {
                const int lo = std::max(first, box.Left), hi = std::min(last, box.Right - 1);
                if (y0 >= box.Top && y0 < box.Bottom && lo <= hi) {
                    DWORD* row = reinterpret_cast<DWORD*>(Surface.Bits + static_cast<std::ptrdiff_t>(y0) * Surface.Stride);
                    FillPixels(row + lo, static_cast<std::size_t>(hi + 1 - lo), runPixel);
                }
            } else if (x0 >= box.Left && x0 < box.Right) {
                const int lo = std::max(first, box.Top), hi = std::min(last, box.Bottom - 1);
                for (int y = lo; y <= hi; ++y)
                    reinterpret_cast<DWORD*>(Surface.Bits + static_cast<std::ptrdiff_t>(y) * Surface.Stride)[x0] = runPixel;
            }
            continue;
        }
        if (dashedRuns && (y0 == y1 || x0 == x1)) {
            const bool level = y0 == y1;
            const int step = level ? (x0 < x1 ? 1 : -1) : (y0 < y1 ? 1 : -1);
            int at = level ? x0 : y0;
            int left = level ? std::abs(x1 - x0) : std::abs(y1 - y0);
            const bool lineInBox = level ? y0 >= box.Top && y0 < box.Bottom : x0 >= box.Left && x0 < box.Right;
            while (left > 0) {
                // A piece ends where either the dash or the segment ends. With the pattern 18, 6 a
                // segment of 30 pixels splits into 18 on, 6 off and 6 on, and dashLeft keeps the
                // remaining 12 for the next segment.
                const int count = std::min(dashLeft, left);
                const bool on = dashIndex % 2 == 0;
                if ((on || opaqueGaps) && lineInBox) {
                    // The pixels at, at + step, ... count of them, inside the box.
                    const int from = step > 0 ? at : at - count + 1;
                    // When the line runs left or up, the piece is turned round first: 3 pixels
                    // from at = 20 cover 18 to 20, so from is 18 and from + count is the exclusive
                    // end 21.
                    const int lo = std::max(from, level ? box.Left : box.Top);
                    const int hi = std::min(from + count, level ? box.Right : box.Bottom);
                    const DWORD pixel = on ? runPixel : gapPixel;
                    if (level && lo < hi) {
                        DWORD* row = reinterpret_cast<DWORD*>(Surface.Bits + static_cast<std::ptrdiff_t>(y0) * Surface.Stride);
                        FillPixels(row + lo, static_cast<std::size_t>(hi - lo), pixel);
                    }
                    for (int y = lo; !level && y < hi; ++y)
                        reinterpret_cast<DWORD*>(Surface.Bits + static_cast<std::ptrdiff_t>(y) * Surface.Stride)[x0] = pixel;
                }
                // These counters advance even when the piece was a transparent gap or outside the
                // box, which keeps the pattern the same as when it is plotted point by point.
                at += step * count;
                left -= count;
                if ((dashLeft -= count) == 0) {
                    dashIndex = (dashIndex + 1) % static_cast<int>(dashes.size());
                    dashLeft = dashes[dashIndex];
                }
            }
            continue;
        }
        // dy is kept negative, so err holds the balance of both axes and one step may move along
        // x, y or both. From (0, 0) to (4, 2) the points are (0, 0), (1, 1), (2, 1) and (3, 2);
        // the loop stops on reaching (4, 2) without plotting it.
        const int dx = std::abs(x1 - x0), sx = x0 < x1 ? 1 : -1;
        const int dy = -std::abs(y1 - y0), sy = y0 < y1 ? 1 : -1;
        int err = dx + dy;
        while (x0 != x1 || y0 != y1) {
            plot(x0, y0);
            const int e2 = 2 * err;
            if (e2 >= dy) { err += dy; x0 += sx; }
            if (e2 <= dx) { err += dx; y0 += sy; }
        }
    }
    // A closed path has no loose end, because its last point is the first one again and was
    // already drawn there.
    if (includeLast && !closed)
        plot(path.back().X, path.back().Y);
}

void TCanvasImpl::DrawShape(const TRegionData& fillShape, const TRegionData& outline)
{
    // The brush gets only the part that the outline doesn't cover. With a mixing operation an
    // overlap would combine the brush and then the pen with the same pixel.
    PaintBrush(TRegionData::Combine(fillShape, outline, RGN_DIFF), State.Rop2);
    if (Pen->GetStyle() != psClear)
        PaintSolid(outline, ColorToPixel(Pen->GetColor()), State.Rop2);
}

// Copies, stretches or mirrors a source area into destRect under a ternary operation. Both
// rectangles are in device units of their own canvas, and swapped edges mean a mirrored axis. A
// surface gets one of two loops below, a row copy or a general walk, while a page gets an image.
void TCanvasImpl::Blit(const TRect& destRect, TCanvasImpl* source, const TRect& sourceRect, DWORD rop)
{
    const unsigned code = (rop >> 16) & 0xFF;
    // In the code byte the bit number is built from pattern 4, source 2 and destination 1.
    // Shifting by 2 sets the results with the source bit on beside those with it off, and a
    // difference means that the source matters. SRCCOPY, 0xCC, differs here but not in the pattern
    // test, while PATCOPY, 0xF0, does the reverse.
    const bool usesSource = (((code >> 2) ^ code) & 0x33) != 0;
    const bool usesPattern = (((code >> 4) ^ code) & 0x0F) != 0;
    const int dw = destRect.Right - destRect.Left;
    const int dh = destRect.Bottom - destRect.Top;
    const int sw = sourceRect.Right - sourceRect.Left;
    const int sh = sourceRect.Bottom - sourceRect.Top;
    if (dw == 0 || dh == 0)
        return;
    // An operation that reads no source may be called with a null one. One that does needs a
    // source with pixels, so a canvas drawing to a page can't be read from.
    if (usesSource && (!source || !source->Surface.Valid() || sw == 0 || sh == 0))
        return;

    if (Device && !Surface.Valid()) {
        // A printer page has no pixels to mix with: the source is drawn as it is.
        if (!usesSource)
            return;
        // QImage only wraps the source's memory here; it neither copies nor owns it. The image
        // goes on to the painter as a part, which is made by copying.
        const QImage image = QImage(source->Surface.Bits, source->Surface.Width, source->Surface.Height,
                                    source->Surface.Stride, QImage::Format_RGB32);
        QImage part;
        if (source->Surface.Format == pf32bit) {
            part = image.copy(QRect(std::min(sourceRect.Left, sourceRect.Right), std::min(sourceRect.Top, sourceRect.Bottom),
                                    std::abs(sw), std::abs(sh)));
        } else {
            // Formats other than 32-bit can't be wrapped as they are, so the part is built pixel
            // by pixel through Get. Points outside the source become white.
            part = QImage(std::abs(sw), std::abs(sh), QImage::Format_RGB32);
            for (int y = 0; y < part.height(); ++y)
                for (int x = 0; x < part.width(); ++x) {
                    const int sx = std::min(sourceRect.Left, sourceRect.Right) + x;
                    const int sy = std::min(sourceRect.Top, sourceRect.Bottom) + y;
                    const bool inside = sx >= 0 && sy >= 0 && sx < source->Surface.Width && sy < source->Surface.Height;
                    part.setPixel(x, y, 0xFF000000u | (inside ? source->Surface.Get(sx, sy) : 0xFFFFFF));
                }
        }
        const QRect target(std::min(destRect.Left, destRect.Right), std::min(destRect.Top, destRect.Bottom),
                           std::abs(dw), std::abs(dh));
        WithPainter({target.left(), target.top(), target.right() + 1, target.bottom() + 1},
                    [&](QPainter& painter) { painter.drawImage(target, part); });
        return;
    }
    if (!Surface.Valid())
        return;

    // Copy the source first when it overlaps the destination (scrolling within one surface).
    TSurface src;
    std::vector<Byte> copy;
    if (usesSource) {
        src = source->Surface;
        if (source == this) {
            // Without the copy a scroll within one surface would read rows that it had already
            // overwritten. src is a local TSurface, so redirecting its Bits leaves the source
            // canvas alone, and the copy has to live until the loops below are done.
            copy.assign(src.Bits, src.Bits + static_cast<size_t>(src.Stride) * src.Height);
            src.Bits = copy.data();
        }
    }
    // Plain copies between surfaces of one true-colour format move whole rows.
    if (rop == SRCCOPY && dw == sw && dh == sh && dw > 0 && dh > 0 && src.Format == Surface.Format
        && (src.Format == pf32bit || src.Format == pf24bit)) {
        const int bytes = src.Format == pf32bit ? 4 : 3;
        ForEachSpan(*this, TRegionData::FromRect(destRect), Surface.Width, Surface.Height, [&](int y, int x1, int x2) {
            const int sy = sourceRect.Top + (y - destRect.Top);
            if (sy < 0 || sy >= src.Height)
                return;
            int sx1 = sourceRect.Left + (x1 - destRect.Left);
            int sx2 = sourceRect.Left + (x2 - destRect.Left);
            // A source position left of the image moves the destination start by the same amount:
            // with sx1 = -3 and x1 = 10 the copy starts at x = 13 from source column 0. The right
            // side is trimmed likewise, and destination pixels without a source pixel keep their
            // value.
            if (sx1 < 0) {
                x1 -= sx1;
                sx1 = 0;
            }
            if (sx2 > src.Width) {
                x2 -= sx2 - src.Width;
                sx2 = src.Width;
            }
            if (x1 >= x2)
                return;
            std::memmove(Surface.Bits + static_cast<std::ptrdiff_t>(y) * Surface.Stride + x1 * bytes,
                         src.Bits + static_cast<std::ptrdiff_t>(sy) * src.Stride + sx1 * bytes,
                         static_cast<size_t>(x2 - x1) * bytes);
        });
        return;
    }
    // One-bit and colour surfaces are translated through the canvas colours. Going to colour, the
    // destination's text and background colours are used; going to one bit, the source canvas's
    // background colour decides which pixels turn white.
    const bool monoToColour = usesSource && src.Format == pf1bit && Surface.Format != pf1bit;
    const bool colourToMono = usesSource && src.Format != pf1bit && Surface.Format == pf1bit;
    const DWORD textPixel = ColorToPixel(static_cast<TColor>(State.TextColor));
    const DWORD bkPixel = ColorToPixel(static_cast<TColor>(State.BkColor));
    // The source may be null when the operation doesn't read it, so its state must not be touched
    // unconditionally.
    const DWORD sourceBk = source ? ColorToPixel(static_cast<TColor>(source->State.BkColor)) : 0;
    const TRect box = NormalizedRect(destRect.Left, destRect.Top, destRect.Right, destRect.Bottom);
    const TRegionData area = TRegionData::FromRect(box);
    const int adw = std::abs(dw), adh = std::abs(dh), asw = std::abs(sw), ash = std::abs(sh);
    ForEachSpan(*this, area, Surface.Width, Surface.Height, [&](int y, int x1, int x2) {
        int sy = 0;
        if (usesSource) {
            int iy = y - box.Top;
            if (dh < 0)
                iy = adh - 1 - iy;
            // Nearest row by whole-number scaling: 2 source rows over 4 destination rows read 0,
            // 0, 1, 1. The product is formed in 64 bits. A negative height on one side flips the
            // order, and a negative one on both sides flips it twice and so cancels out.
            int ty = static_cast<int>(static_cast<Int64>(iy) * ash / adh);
            if (sh < 0)
                ty = ash - 1 - ty;
            sy = std::min(sourceRect.Top, sourceRect.Bottom) + ty;
            if (sy < 0 || sy >= src.Height)
                return;
        }
        for (int x = x1; x < x2; ++x) {
            DWORD s = 0;
            if (usesSource) {
                int ix = x - box.Left;
                if (dw < 0)
                    ix = adw - 1 - ix;
                int tx = static_cast<int>(static_cast<Int64>(ix) * asw / adw);
                if (sw < 0)
                    tx = asw - 1 - tx;
                const int sx = std::min(sourceRect.Left, sourceRect.Right) + tx;
                if (sx < 0 || sx >= src.Width)
                    continue;
                s = src.Get(sx, sy);
                // Clear bits become the text colour and set bits the background colour. In the
                // other direction only a pixel exactly equal to the source's background becomes
                // white and the others become black.
                if (monoToColour)
                    s = (s & 0xFFFFFF) ? bkPixel : textPixel;
                else if (colourToMono)
                    s = s == sourceBk ? 0xFFFFFF : 0;
            }
            DWORD p = 0;
            // The operation needs some pattern value even where a hatch has a transparent gap, and
            // 0 stands in there.
            if (usesPattern && !BrushPixel(x, y, p))
                p = 0;
            Surface.Set(x, y, ApplyRop3(rop, p, s, Surface.Get(x, y)));
        }
    });
}

void TCanvasImpl::BlitKeyed(const TRect& d, const TSurface& src, const TRect& source, DWORD key, bool keyTakesBrush)
{
    // Copies with one source colour left out. The key is compared with the whole value that Get
    // returns, so it must already be a pixel value and not a TColor. Where it matches, the
    // destination either stays or takes the brush. Mirrored and empty rectangles draw nothing.
    const int dw = d.Right - d.Left, dh = d.Bottom - d.Top;
    const int sw = source.Right - source.Left, sh = source.Bottom - source.Top;
    if (!Surface.Valid() || !src.Valid() || dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0)
        return;
    TSurface& s = Surface;
    ForEachSpan(*this, TRegionData::FromRect(d), s.Width, s.Height, [&](int y, int x1, int x2) {
        const int sy = source.Top + static_cast<int>(static_cast<Int64>(y - d.Top) * sh / dh);
        if (sy < 0 || sy >= src.Height)
            return;
        for (int x = x1; x < x2; ++x) {
            const int sx = source.Left + static_cast<int>(static_cast<Int64>(x - d.Left) * sw / dw);
            if (sx < 0 || sx >= src.Width)
                continue;
            const DWORD p = src.Get(sx, sy);
            if (p != key) {
                s.Set(x, y, p);
            } else if (keyTakesBrush) {
                DWORD b;
                // A gap of the brush leaves the destination pixel as it was even under the key
                // colour.
                if (BrushPixel(x, y, b))
                    s.Set(x, y, b);
            }
        }
    });
}

void TCanvasImpl::BlitAlpha(const TRect& d, const DWORD* argb, int width, int height)
{
    // Draws ARGB pixels whose colours aren't multiplied by their alpha. The array must hold width
    // * height values without padding between rows, as both the image below and the index in the
    // loop assume.
    const int dw = d.Right - d.Left, dh = d.Bottom - d.Top;
    if (!argb || width <= 0 || height <= 0 || dw <= 0 || dh <= 0)
        return;
    if (!Surface.Valid()) {
        if (Device) {
            const QImage image(reinterpret_cast<const uchar*>(argb), width, height, width * 4, QImage::Format_ARGB32);
            WithPainter(d, [&](QPainter& painter) { painter.drawImage(QRect(d.Left, d.Top, dw, dh), image); });
        }
        return;
    }
    ForEachSpan(*this, TRegionData::FromRect(d), Surface.Width, Surface.Height, [&](int y, int x1, int x2) {
        // No range test is needed for the source here: y - d.Top lies between 0 and dh - 1, so the
        // result stays below height, and the column below stays under width in the same way.
        const int sy = static_cast<int>(static_cast<Int64>(y - d.Top) * height / dh);
        for (int x = x1; x < x2; ++x) {
            const int sx = static_cast<int>(static_cast<Int64>(x - d.Left) * width / dw);
            const DWORD p = argb[static_cast<size_t>(sy) * width + sx];
            const DWORD a = p >> 24;
            // Alpha 0 and 255 are settled without reading the destination; only values in between
            // need the mix.
            if (a == 0)
                continue;
            if (a == 255) {
                Surface.Set(x, y, p & 0xFFFFFF);
                continue;
            }
            const DWORD q = Surface.Get(x, y);
            DWORD out = 0;
            for (int shift = 0; shift < 24; shift += 8) {
                const DWORD sc = (p >> shift) & 0xFF, dc = (q >> shift) & 0xFF;
                // Weights the two colours by a and 255 - a; adding 127 rounds the division to the
                // nearest value. With source 200, destination 100 and a = 128 the sum is 25600 +
                // 12700 + 127 = 38427, which gives 150.
                out |= ((sc * a + dc * (255 - a) + 127) / 255) << shift;
            }
            Surface.Set(x, y, out);
        }
    });
}

// ---------------------------------------------------------------------------------------------------------
// Targets

namespace {

void EndOwnedPainter(TCanvasImpl& impl)
{
    // After this impl.Device may still point to the destroyed painter, so the attach and detach
    // functions set Device anew before they return.
    if (impl.OwnedPainter) {
        if (impl.OwnedPainter->isActive())
            impl.OwnedPainter->end();
        impl.OwnedPainter.reset();
    }
}

// A new target: nothing clips, and device point (0, 0) is the target's corner.
void LiftClips(TCanvasImpl& impl)
{
    // Limits and offset belong to the old target and would cut or shift the drawing on the new
    // one. The map mode, logical origins and colours in State are kept.
    impl.State.Clip.reset();
    impl.State.SystemClip.reset();
    impl.State.ProgramClip.reset();
    impl.State.DeviceOrg = {0, 0};
}

} // namespace

void AttachCanvasToSurface(TCanvas& canvas, const TSurface& surface)
{
    // The canvas stores the surface by value but doesn't own the memory behind Bits, which has to
    // stay in place until another target is attached or the canvas is detached.
    TCanvasImpl& impl = canvas.Impl();
    EndOwnedPainter(impl);
    impl.Surface = surface;
    impl.Device = nullptr;
    LiftClips(impl);
}

void AttachCanvasToImage(TCanvas& canvas, QImage* image)
{
    TSurface surface;
    // A null image leaves the surface at its defaults. bits() detaches the image from shared
    // copies first, so drawing changes this image alone. The image's own format isn't examined and
    // is taken to be 32 bits per pixel.
    if (image && !image->isNull()) {
        surface.Bits = image->bits();
        surface.Width = image->width();
        surface.Height = image->height();
        surface.Stride = static_cast<int>(image->bytesPerLine());
        surface.Format = pf32bit;
    }
    AttachCanvasToSurface(canvas, surface);
}

void AttachCanvasToDevice(TCanvas& canvas, QPaintDevice* device)
{
    TCanvasImpl& impl = canvas.Impl();
    // The old painter must end before the new one begins, since Qt allows just one active painter
    // on a device and both may be meant for the same one.
    EndOwnedPainter(impl);
    auto painter = std::make_unique<QPainter>();
    // A missing device or a failed begin leaves the canvas without a target, not with the previous
    // one.
    if (!device || !painter->begin(device)) {
        DetachCanvas(canvas);
        return;
    }
    impl.OwnedPainter = std::move(painter);
    impl.Surface = TSurface();
    impl.Device = impl.OwnedPainter.get();
    LiftClips(impl);
}

void AttachCanvasToPainter(TCanvas& canvas, QPainter* painter)
{
    // The painter remains the caller's: it goes into Device but not into OwnedPainter, so the
    // canvas never ends it. It must outlive its use here.
    TCanvasImpl& impl = canvas.Impl();
    EndOwnedPainter(impl);
    impl.Surface = TSurface();
    impl.Device = painter;
    LiftClips(impl);
}

void DetachCanvas(TCanvas& canvas)
{
    TCanvasImpl& impl = canvas.Impl();
    EndOwnedPainter(impl);
    impl.Surface = TSurface();
    impl.Device = nullptr;
    LiftClips(impl);
}

TCanvasImpl* FindCanvasImpl(HDC dc)
{
    return GdiObjects::FindCanvas(dc);
}

// ---------------------------------------------------------------------------------------------------------
// TCanvas

TCanvas::TCanvas() : FImpl(std::make_unique<TCanvasImpl>(this)) {}

// Defined here, where TCanvasImpl is a complete type, because unique_ptr needs that to delete it.
TCanvas::~TCanvas() = default;

// Drawing methods below call this before they touch pixels and Changed when done. Their early
// returns for empty input come before it, so listeners get the two calls in pairs.
void TCanvas::Changing()
{
    if (OnChanging)
        OnChanging(this);
}

void TCanvas::Changed()
{
    if (OnChange)
        OnChange(this);
}

// Lets a canvas get its target only when it is first used. Callers run it before anything that
// depends on the target, such as its size or the device mapping.
void TCanvas::RequireTarget()
{
    if (!FImpl->HasTarget())
        CreateHandle();
}

TPen* TCanvas::GetPen() const { return FImpl->Pen.get(); }
// Hands the value to Assign and keeps the canvas's own object, so a pointer obtained from GetPen
// stays valid. The brush and font setters work the same way.
void TCanvas::SetPen(TPen* value) { FImpl->Pen->Assign(value); }
TBrush* TCanvas::GetBrush() const { return FImpl->Brush.get(); }
void TCanvas::SetBrush(TBrush* value) { FImpl->Brush->Assign(value); }
TFont* TCanvas::GetFont() const { return FImpl->Font.get(); }
void TCanvas::SetFont(TFont* value) { FImpl->Font->Assign(value); }
TPoint TCanvas::GetPenPos() const { return FImpl->State.CurrentPos; }
// The position is kept in logical units and mapped only when LineTo draws, so a change of mapping
// in between moves the start of the line as well.
void TCanvas::SetPenPos(const TPoint& value) { FImpl->State.CurrentPos = value; }
TCopyMode TCanvas::GetCopyMode() const { return FImpl->CopyMode; }
void TCanvas::SetCopyMode(TCopyMode value) { FImpl->CopyMode = value; }
int TCanvas::GetTextFlags() const { return FImpl->TextFlags; }
void TCanvas::SetTextFlags(int value) { FImpl->TextFlags = value; }

HDC TCanvas::GetHandle()
{
    RequireTarget();
    // Code that draws through the handle sees only State, so all three objects are carried over
    // before the handle is given out.
    FImpl->SyncObjects(true, true, true);
    return FImpl->Handle;
}

bool TCanvas::HandleAllocated() const
{
    return FImpl->HasTarget();
}

TRect TCanvas::GetClipRect()
{
    RequireTarget();
    const TRect box = FImpl->DrawableBox();
    // The box is returned in logical units. Its corners are mapped one by one, so in a mode with y
    // growing upwards Top may be greater than Bottom. For a complex clip it is just the
    // surrounding rectangle.
    const TPoint a = FImpl->ToLogical({box.Left, box.Top});
    const TPoint b = FImpl->ToLogical({box.Right, box.Bottom});
    return {a.X, a.Y, b.X, b.Y};
}

TColor TCanvas::GetPixels(int x, int y)
{
    RequireTarget();
    const TPoint p = FImpl->ToDevice(x, y);
    const TSurface& s = FImpl->Surface;
    // clNone stands for a point that can't be read: outside the surface, hidden by the clip below,
    // or on a page, which has no pixels to return.
    if (!s.Valid() || p.X < 0 || p.Y < 0 || p.X >= s.Width || p.Y >= s.Height)
        return clNone;
    if (FImpl->State.Clip && !FImpl->State.Clip->Contains(p.X, p.Y))
        return clNone;
    return PixelToColor(s.Get(p.X, p.Y));
}

void TCanvas::SetPixels(int x, int y, TColor value)
{
    RequireTarget();
    Changing();
    const TPoint p = FImpl->ToDevice(x, y);
    TSurface& s = FImpl->Surface;
    if (s.Valid()) {
        if (p.X >= 0 && p.Y >= 0 && p.X < s.Width && p.Y < s.Height
            && (!FImpl->State.Clip || FImpl->State.Clip->Contains(p.X, p.Y)))
            s.Set(p.X, p.Y, ColorToPixel(value));
    } else {
        // A page has no pixel to set, so a rectangle of 1 by 1 device units is painted instead.
        FImpl->PaintSolid(TRegionData::FromRect({p.X, p.Y, p.X + 1, p.Y + 1}), ColorToPixel(value), R2_COPYPEN);
    }
    Changed();
}

void TCanvas::Lock()
{
    FImpl->LockMutex.lock();
    // The count changes only while the mutex is held: it goes up after locking here and in
    // TryLock, and down before unlocking.
    ++FImpl->LockCount;
}

void TCanvas::Unlock()
{
    --FImpl->LockCount;
    FImpl->LockMutex.unlock();
}

bool TCanvas::TryLock()
{
    if (!FImpl->LockMutex.try_lock())
        return false;
    ++FImpl->LockCount;
    return true;
}

int TCanvas::GetLockCount() const
{
    return FImpl->LockCount;
}

void TCanvas::SetRecorder(TCanvasRecorder* recorder) { FImpl->Recorder = recorder; }
TCanvasRecorder* TCanvas::GetRecorder() const { return FImpl->Recorder; }

void TCanvasImpl::Record(TCanvasRecord::TKind kind, const TRect& rect, const TPoint& point, const AnsiString& text)
{
    // Callers test Recorder before they call this, as it is used without a check. Rectangle and
    // point are stored as the caller gave them, in logical units, which is why the map mode goes
    // into the record as well.
    TCanvasRecord record;
    record.Kind = kind;
    record.Rect = rect;
    record.Point = point;
    record.Text = text;
    record.FontName = Font->GetName();
    record.FontHeight = Font->GetHeight();
    record.PenWidth = Pen->GetWidth();
    // Text takes the font colour and fills the brush colour; the remaining kinds, lines and
    // rectangles among them, take the pen colour.
    record.Color = kind == TCanvasRecord::rkText ? Font->GetColor()
                   : kind == TCanvasRecord::rkFill ? Brush->GetColor()
                                                    : Pen->GetColor();
    record.MapMode = State.MapMode;
    Recorder->Records.push_back(std::move(record));
}

void TCanvas::MoveTo(int x, int y)
{
    RequireTarget();
    FImpl->State.CurrentPos = {x, y};
}

void TCanvas::LineTo(int x, int y)
{
    RequireTarget();
    Changing();
    // The brush is synced too, because BkMode and BkColor come from it and decide how the gaps of
    // a dashed line look.
    FImpl->SyncObjects(true, true, false);
    if (FImpl->Recorder)
        FImpl->Record(TCanvasRecord::rkLine, TRect(FImpl->State.CurrentPos.X, FImpl->State.CurrentPos.Y, x, y),
                      FImpl->State.CurrentPos, AnsiString());
    // The end point is left out with a thin pen on a surface, and the next LineTo starts on it. A
    // chain of lines thus draws a shared corner once, which matters when the pen mixes with what
    // is there.
    FImpl->DrawPenPath({FImpl->ToDevice(FImpl->State.CurrentPos), FImpl->ToDevice(x, y)}, false, false);
    FImpl->State.CurrentPos = {x, y};
    Changed();
}

namespace {

// Outline of a rectangle-like shape drawn with a wide pen: the band of the pen's width inside the outer
// edge; a pen centred on the edge reaches half its width outside.
void ShapeWithPen(TCanvasImpl& impl, const TRect& deviceRect, int cornerWidth, int cornerHeight, bool ellipse)
{
    const TPenStyle style = impl.Pen->GetStyle();
    // Device width of the pen, at least one pixel. It takes the x scale for all sides, so
    // horizontal and vertical edges are equally thick.
    int width = impl.Pen->GetWidth() == 0 ? 1 : std::max(1, impl.LengthToDeviceX(impl.Pen->GetWidth()));
    if (width > 1) {
        // A pen wider than the shape and than twice the way from its centre to every corner of the drawable
        // box has no inside left and covers the whole box: a pen just that wide leaves the same pixels, where
        // a wider one would only cost its width.
        const Int64 reach = FarthestCorner(impl.DrawableBox(), (Int64(deviceRect.Left) + deviceRect.Right) / 2,
                                           (Int64(deviceRect.Top) + deviceRect.Bottom) / 2);
        const Int64 size = Int64(deviceRect.Right) - deviceRect.Left + deviceRect.Bottom - deviceRect.Top;
        width = static_cast<int>(std::min<Int64>(width, 2 * (reach + size) + 4));
    }
    // An ellipse is a rounded rectangle whose corners are as large as itself. For the inner edge
    // of a wide pen the corners shrink by twice the inset, which keeps the band evenly thick:
    // corner 20 with a pen of 3 gives 14.
    auto shapeOf = [&](const TRect& r, int inset) {
        if (ellipse)
            return TRegionData::FromRoundRect(r, r.Width(), r.Height());
        if (cornerWidth <= 0 && cornerHeight <= 0)
            return TRegionData::FromRect(r);
        return TRegionData::FromRoundRect(r, std::max(0, cornerWidth - 2 * inset), std::max(0, cornerHeight - 2 * inset));
    };
    if (style == psClear) {
        // Without a pen the filled area is one pixel smaller on the right and bottom.
        const TRect r{deviceRect.Left, deviceRect.Top, deviceRect.Right - 1, deviceRect.Bottom - 1};
        impl.PaintBrush(shapeOf(r, 0), impl.State.Rop2);
        return;
    }
    TRect outer = deviceRect;
    // For a pen of 5 the edges move out by 2 and the band reaches 5 pixels inwards from there, so
    // a left edge at 10 is drawn from 8 to 12. psInsideFrame skips the growth, and its band stays
    // wholly within the given rectangle.
    if (width > 1 && style != psInsideFrame)
        outer = InflatedRect(deviceRect, (width - 1) / 2);
    const TBrushStyle brushStyle = impl.Brush->GetStyle();
    // The conditions limit this branch to cases where region and raster operation make no
    // difference: one-pixel unbroken border, square corners, plain copying, no pattern, and a clip
    // that is a single rectangle at most. FillSurfaceRect's result can then be ignored.
    if (width == 1 && !ellipse && cornerWidth <= 0 && cornerHeight <= 0 && (style == psSolid || style == psInsideFrame)
        && impl.State.Rop2 == R2_COPYPEN && (brushStyle == bsClear || brushStyle == bsSolid)
        && !(impl.Brush->GetBitmap() && !impl.Brush->GetBitmap()->GetEmpty()) && impl.SurfaceTakesRects()) {
        // A plain rectangle on the screen: its inside and the four sides of its one-pixel border, filled
        // without the regions of them.
        if (outer.Left >= outer.Right || outer.Top >= outer.Bottom)
            return;
        const TRect inner = InflatedRect(outer, -1);
        if (brushStyle == bsSolid && inner.Left < inner.Right && inner.Top < inner.Bottom)
            impl.FillSurfaceRect(inner, ColorToPixel(impl.Brush->GetColor()));
        const DWORD pen = ColorToPixel(impl.Pen->GetColor());
        // The four sides overlap in the corners. As the pen copies its colour, writing a corner
        // pixel twice changes nothing.
        impl.FillSurfaceRect({outer.Left, outer.Top, outer.Right, outer.Top + 1}, pen);
        impl.FillSurfaceRect({outer.Left, outer.Bottom - 1, outer.Right, outer.Bottom}, pen);
        impl.FillSurfaceRect({outer.Left, outer.Top, outer.Left + 1, outer.Bottom}, pen);
        impl.FillSurfaceRect({outer.Right - 1, outer.Top, outer.Right, outer.Bottom}, pen);
        return;
    }
    const TRegionData shape = shapeOf(outer, 0);
    // A styled pen needs its dashes in order round the outline, which a region can't give, so the
    // border is walked as a closed path. The corners are at Right - 1 and Bottom - 1 because the
    // rectangle's far edges are exclusive.
    if (width == 1 && !ellipse && cornerWidth <= 0 && cornerHeight <= 0 && style != psSolid && style != psInsideFrame) {
        impl.PaintBrush(TRegionData::FromRect(InflatedRect(outer, -1)), impl.State.Rop2);
        impl.DrawPenPath({{outer.Left, outer.Top}, {outer.Right - 1, outer.Top}, {outer.Right - 1, outer.Bottom - 1},
                          {outer.Left, outer.Bottom - 1}},
                         true, false);
        return;
    }
    TRegionData outline;
    // A pen at least as wide as the shape leaves no inside: the outline is the whole grown shape (a region
    // would take the turned-over inner rectangle as a hole elsewhere).
    const TRect inner = InflatedRect(outer, -width);
    if (width == 1)
        outline = shape.Border();
    else if (inner.Left >= inner.Right || inner.Top >= inner.Bottom)
        outline = shape;
    else
        outline = TRegionData::Combine(shape, shapeOf(inner, width), RGN_DIFF);
    impl.DrawShape(shape, outline);
}

} // namespace

void TCanvas::Rectangle(int x1, int y1, int x2, int y2)
{
    RequireTarget();
    Changing();
    FImpl->SyncObjects(true, true, false);
    if (FImpl->Recorder)
        FImpl->Record(TCanvasRecord::rkRectangle, TRect(x1, y1, x2, y2), TPoint(x1, y1), AnsiString());
    // Corner sizes of 0 select the square-cornered form. The corners are ordered again after
    // mapping, since a mode with y growing upwards turns the rectangle over.
    ShapeWithPen(*FImpl, FImpl->ToDeviceArea(NormalizedRect(x1, y1, x2, y2)), 0, 0, false);
    Changed();
}

void TCanvas::Rectangle(const TRect& rect)
{
    Rectangle(rect.Left, rect.Top, rect.Right, rect.Bottom);
}

void TCanvas::RoundRect(int x1, int y1, int x2, int y2, int x3, int y3)
{
    RequireTarget();
    Changing();
    FImpl->SyncObjects(true, true, false);
    // x3 and y3 are full widths and heights of the corner ellipse, not radii. They are converted
    // as lengths, so the origins don't affect them.
    ShapeWithPen(*FImpl, FImpl->ToDeviceArea(NormalizedRect(x1, y1, x2, y2)), FImpl->LengthToDeviceX(x3), FImpl->LengthToDeviceY(y3), false);
    Changed();
}

void TCanvas::Ellipse(int x1, int y1, int x2, int y2)
{
    RequireTarget();
    Changing();
    FImpl->SyncObjects(true, true, false);
    ShapeWithPen(*FImpl, FImpl->ToDeviceArea(NormalizedRect(x1, y1, x2, y2)), 0, 0, true);
    Changed();
}

void TCanvas::Ellipse(const TRect& rect)
{
    Ellipse(rect.Left, rect.Top, rect.Right, rect.Bottom);
}

namespace {

enum class TArcKind { Arc, Chord, Pie };

void DrawArcShape(TCanvasImpl& impl, TArcKind kind, int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4)
{
    const TRect r = impl.ToDeviceArea(NormalizedRect(x1, y1, x2, y2));
    const TPoint start = impl.ToDevice(x3, y3);
    const TPoint end = impl.ToDevice(x4, y4);
    // The centre is kept in floating point because it lies on half a pixel when the size is odd.
    const double cx = (static_cast<double>(r.Left) + r.Right) / 2.0;
    const double cy = (static_cast<double>(r.Top) + r.Bottom) / 2.0;
    // Angles counter-clockwise on screen (y grows downwards), in [0, 2 pi).
    auto angleOf = [&](double x, double y) {
        // y is negated, as it grows downwards on screen: a point to the right of the centre has
        // angle 0 and one straight above it pi / 2.
        double a = std::atan2(-(y - cy), x - cx);
        return a < 0 ? a + 2 * M_PI : a;
    };
    const double a0 = angleOf(start.X, start.Y);
    double sweep = angleOf(end.X, end.Y) - a0;
    // Keeps the sweep above 0 and at most a full turn. From 3 pi / 2 to pi / 2 the difference is
    // -pi, which becomes pi. Equal directions give 0 and thus the whole ellipse.
    if (sweep <= 0)
        sweep += 2 * M_PI;
    auto inSweep = [&](double x, double y) {
        double d = angleOf(x, y) - a0;
        if (d < 0)
            d += 2 * M_PI;
        return d <= sweep + 1e-9;
    };
    const TRegionData ellipse = TRegionData::FromRoundRect(r, r.Width(), r.Height());
    // A wide pen is centred on the ellipse, as the outline of Ellipse is: a ring as wide as the pen.
    // A pen wider than any surface covers it all already; the cap keeps the ring's sizes within int.
    constexpr int WidestPen = 1 << 16;
    const int width = impl.Pen->GetWidth() == 0
                          ? 1
                          : std::clamp(impl.LengthToDeviceX(impl.Pen->GetWidth()), 1, WidestPen);
    // Sides of a rectangle grown by d, held within int for a shape at the ends of the coordinate range.
    auto grown = [](const TRect& box, int d) {
        auto side = [](long long v) { return static_cast<int>(std::clamp<long long>(v, INT_MIN, INT_MAX)); };
        return TRect{side(static_cast<long long>(box.Left) - d), side(static_cast<long long>(box.Top) - d),
                     side(static_cast<long long>(box.Right) + d), side(static_cast<long long>(box.Bottom) + d)};
    };
    TRegionData border;
    if (width == 1) {
        border = ellipse.Border();
    } else {
        const TRect outer = grown(r, (width - 1) / 2);
        const TRect inner = grown(outer, -width);
        border = TRegionData::FromRoundRect(outer, outer.Width(), outer.Height());
        // A pen that fills the whole shape has no inner ellipse, and then nothing is taken out of
        // the outer one.
        if (inner.Left < inner.Right && inner.Top < inner.Bottom)
            border = TRegionData::Combine(border, TRegionData::FromRoundRect(inner, inner.Width(), inner.Height()),
                                          RGN_DIFF);
    }
    // Only what can show is walked pixel by pixel: a wide ring can hold far more pixels than the surface.
    border = TRegionData::Combine(border, TRegionData::FromRect(impl.DrawableBox()), RGN_AND);
    // The arc is the part of the ellipse's border within the sweep.
    TRegionData arc;
    for (const auto& row : border.Rows())
        for (const auto& span : row.Spans)
            for (int x = span.X1; x < span.X2; ++x)
                if (inSweep(x + 0.5, row.Y + 0.5))
                    arc.AddSpan(row.Y, x, x + 1);
    // Arc end points on the ellipse, where the radials cross it.
    auto onEllipse = [&](double angle) {
        // The drawn pixels run from Left to Right - 1, so radius and centre are given in pixel
        // positions. For a width of 11 starting at 0 the centre is 5 and the radius 5, which
        // reaches pixels 0 and 10.
        const double rx = (r.Width() - 1) / 2.0;
        const double ry = (r.Height() - 1) / 2.0;
        return TPoint{static_cast<int>(std::lround(cx - 0.5 + rx * std::cos(angle))),
                      static_cast<int>(std::lround(cy - 0.5 - ry * std::sin(angle)))};
    };
    const TPoint p0 = onEllipse(a0);
    const TPoint p1 = onEllipse(a0 + sweep);
    if (width > 1) {
        // A wide pen's ends are round.
        for (const TPoint& end : {p0, p1}) {
            const TRect cap = grown(TRect{end.X, end.Y, end.X, end.Y}, width / 2);
            arc = TRegionData::Combine(arc, TRegionData::FromRoundRect(cap, cap.Width(), cap.Height()), RGN_OR);
        }
    }
    // An arc is an open line, so the brush plays no part in it. The rest of the function is for
    // the two closed kinds.
    if (kind == TArcKind::Arc) {
        if (impl.Pen->GetStyle() != psClear)
            impl.PaintSolid(arc, ColorToPixel(impl.Pen->GetColor()), impl.State.Rop2);
        return;
    }
    TRegionData fill;
    const double midAngle = a0 + sweep / 2;
    const TPoint mid = onEllipse(midAngle);
    const double mx = mid.X, my = mid.Y;
    // A cross product whose sign tells on which side of the line from p0 to p1 a point lies. The
    // middle of the arc marks the side that belongs to the chord, so a pixel is inside when its
    // product with midSide isn't negative.
    auto side = [&](double x, double y) {
        return (p1.X - p0.X) * (y - p0.Y) - (p1.Y - p0.Y) * (x - p0.X);
    };
    const double midSide = side(mx, my);
    for (const auto& row : ellipse.Rows())
        for (const auto& span : row.Spans)
            for (int x = span.X1; x < span.X2; ++x) {
                const double px = x + 0.5, py = row.Y + 0.5;
                // A pie takes the pixels whose direction lies within the sweep, measured at the
                // pixel centre. A chord compares plain pixel positions, since p0 and p1 are pixel
                // positions too.
                const bool inside = kind == TArcKind::Pie ? inSweep(px, py) : side(x, row.Y) * midSide >= 0;
                if (inside)
                    fill.AddSpan(row.Y, x, x + 1);
            }
    // The fill also reaches under the border, so it has to come before the pen.
    impl.PaintBrush(fill, impl.State.Rop2);
    if (impl.Pen->GetStyle() != psClear) {
        impl.PaintSolid(arc, ColorToPixel(impl.Pen->GetColor()), impl.State.Rop2);
        // The straight sides join the ends of the arc: by way of the centre for a pie, directly
        // for a chord. Both run from p1 to p0, and a thin pen leaves out p0.
        if (kind == TArcKind::Pie)
            impl.DrawPenPath({p1, {static_cast<int>(cx), static_cast<int>(cy)}, p0}, false, false);
        else
            impl.DrawPenPath({p1, p0}, false, false);
    }
}

} // namespace

void TCanvas::Arc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4)
{
    RequireTarget();
    Changing();
    FImpl->SyncObjects(true, true, false);
    // The last four numbers give two points that set the start and end directions seen from the
    // centre. They needn't lie on the ellipse, and the arc runs counter-clockwise from the first
    // to the second.
    DrawArcShape(*FImpl, TArcKind::Arc, x1, y1, x2, y2, x3, y3, x4, y4);
    Changed();
}

void TCanvas::Chord(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4)
{
    RequireTarget();
    Changing();
    FImpl->SyncObjects(true, true, false);
    DrawArcShape(*FImpl, TArcKind::Chord, x1, y1, x2, y2, x3, y3, x4, y4);
    Changed();
}

void TCanvas::Pie(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4)
{
    RequireTarget();
    Changing();
    FImpl->SyncObjects(true, true, false);
    DrawArcShape(*FImpl, TArcKind::Pie, x1, y1, x2, y2, x3, y3, x4, y4);
    Changed();
}

void TCanvas::Polygon(const TPoint* points, int count)
{
    // Tested before a target is requested, so a call without points has no effect at all and never
    // reads the pointer.
    if (count <= 0)
        return;
    RequireTarget();
    Changing();
    FImpl->SyncObjects(true, true, false);
    std::vector<TPoint> device(points, points + count);
    for (TPoint& p : device)
        p = FImpl->ToDevice(p);
    FImpl->PaintBrush(TRegionData::FromPolygons(device.data(), &count, 1, FImpl->State.PolyFillMode), FImpl->State.Rop2);
    // The outline is drawn after the fill and over its edge. Closing is left to DrawPenPath, so
    // the caller needn't repeat the first point.
    FImpl->DrawPenPath(device, true, false);
    Changed();
}

void TCanvas::Polygon(const std::vector<TPoint>& points)
{
    Polygon(points.data(), static_cast<int>(points.size()));
}

void TCanvas::Polyline(const TPoint* points, int count)
{
    if (count <= 0)
        return;
    RequireTarget();
    Changing();
    FImpl->SyncObjects(true, true, false);
    std::vector<TPoint> device(points, points + count);
    for (TPoint& p : device)
        p = FImpl->ToDevice(p);
    // Open path: with a thin pen on a surface the last point isn't drawn, in line with LineTo.
    // PolyBezier asks for it explicitly.
    FImpl->DrawPenPath(device, false, false);
    Changed();
}

void TCanvas::Polyline(const std::vector<TPoint>& points)
{
    Polyline(points.data(), static_cast<int>(points.size()));
}

void TCanvas::PolyBezier(const TPoint* points, int count)
{
    // One start point and three more for each curve are needed, so 4, 7 or 10 points are accepted.
    // Any other count draws nothing instead of a part of the curves.
    if (count < 4 || (count - 1) % 3 != 0)
        return;
    std::vector<TPoint> flat{points[0]};
    for (int i = 0; i + 3 < count; i += 3) {
        const TPoint p0 = points[i], p1 = points[i + 1], p2 = points[i + 2], p3 = points[i + 3];
        const double length = std::hypot(p1.X - p0.X, p1.Y - p0.Y) + std::hypot(p2.X - p1.X, p2.Y - p1.Y)
                              + std::hypot(p3.X - p2.X, p3.Y - p2.Y);
        // The length of the control polygon is never less than that of the curve, and about one
        // step is taken for every 3 units of it: 300 gives 100 steps. It is measured in logical
        // units, before the mapping to the device.
        const int steps = std::clamp(static_cast<int>(length / 3), 1, 1000);
        for (int s = 1; s <= steps; ++s) {
            const double t = static_cast<double>(s) / steps, u = 1 - t;
            const double x = u * u * u * p0.X + 3 * u * u * t * p1.X + 3 * u * t * t * p2.X + t * t * t * p3.X;
            const double y = u * u * u * p0.Y + 3 * u * u * t * p1.Y + 3 * u * t * t * p2.Y + t * t * t * p3.Y;
            const TPoint p{static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y))};
            // Neighbouring steps often round to the same point, and storing it once keeps the path
            // short. If all of them coincide, one point remains and is still drawn because
            // includeLast is passed as true.
            if (!(p == flat.back()))
                flat.push_back(p);
        }
    }
    RequireTarget();
    Changing();
    FImpl->SyncObjects(true, true, false);
    for (TPoint& p : flat)
        p = FImpl->ToDevice(p);
    FImpl->DrawPenPath(flat, false, true);
    Changed();
}

void TCanvas::FillRect(const TRect& rect)
{
    RequireTarget();
    Changing();
    // Only the brush is synced: neither the pen nor its mode takes part, as the fill always
    // copies.
    FImpl->SyncObjects(false, true, false);
    if (FImpl->Recorder)
        FImpl->Record(TCanvasRecord::rkFill, rect, TPoint(rect.Left, rect.Top), AnsiString());
    TBrush* brush = FImpl->Brush.get();
    if (FImpl->Device && !FImpl->Surface.Valid() && !FImpl->State.Clip && brush->GetStyle() == bsSolid
        && !(brush->GetBitmap() && !brush->GetBitmap()->GetEmpty())) {
        // On a page a plain rectangle goes straight to the painter; a pixel region of it would have a row
        // for every device line of the page.
        FImpl->FillDeviceRect(FImpl->ToDeviceArea(rect), ColorToPixel(brush->GetColor()));
        Changed();
        return;
    }
    // A solid brush tries the direct fill first. A false result means that the surface or clip
    // doesn't allow it, and the region below does the work.
    if (brush->GetStyle() == bsSolid && !(brush->GetBitmap() && !brush->GetBitmap()->GetEmpty())
        && FImpl->FillSurfaceRect(FImpl->ToDevice(rect), ColorToPixel(brush->GetColor()))) {
        Changed();
        return;
    }
    FImpl->PaintBrush(TRegionData::FromRect(FImpl->ToDevice(rect)), R2_COPYPEN);
    Changed();
}

void TCanvas::FrameRect(const TRect& rect)
{
    RequireTarget();
    Changing();
    FImpl->SyncObjects(false, true, false);
    const TRect r = FImpl->ToDeviceArea(rect);
    if (r.Right > r.Left && r.Bottom > r.Top) {
        const TRegionData outer = TRegionData::FromRect(r);
        const TRegionData inner = TRegionData::FromRect(InflatedRect(r, -1));
        // The frame is one device pixel thick and painted with the brush, patterns included; the
        // pen has no influence.
        FImpl->PaintBrush(TRegionData::Combine(outer, inner, RGN_DIFF), R2_COPYPEN);
    }
    Changed();
}

void TCanvas::DrawFocusRect(const TRect& rect)
{
    RequireTarget();
    Changing();
    const TRect r = FImpl->ToDeviceArea(rect);
    // Nothing is drawn on a page, since inverting needs pixels that can be read back.
    if (r.Right > r.Left && r.Bottom > r.Top && FImpl->Surface.Valid()) {
        // Every other pixel of the frame is inverted, so drawing it twice removes it.
        const TRegionData frame =
            TRegionData::Combine(TRegionData::FromRect(r), TRegionData::FromRect(InflatedRect(r, -1)), RGN_DIFF);
        TSurface& s = FImpl->Surface;
        ForEachSpan(*FImpl, frame, s.Width, s.Height, [&](int y, int x1, int x2) {
            for (int x = x1; x < x2; ++x)
                if (((x + y) & 1) == 0)
                    s.Set(x, y, ~s.Get(x, y) & 0xFFFFFF);
        });
    }
    Changed();
}

void TCanvas::FloodFill(int x, int y, TColor color, TFillStyle fillStyle)
{
    RequireTarget();
    TSurface& s = FImpl->Surface;
    const TPoint start = FImpl->ToDevice(x, y);
    if (!s.Valid() || start.X < 0 || start.Y < 0 || start.X >= s.Width || start.Y >= s.Height)
        return;
    Changing();
    FImpl->SyncObjects(false, true, false);
    const DWORD target = ColorToPixel(color);
    auto fillable = [&](int px, int py) {
        const DWORD p = s.Get(px, py);
        // With fsSurface the fill spreads over pixels of the given colour; otherwise it spreads
        // until it meets that colour as a border.
        return fillStyle == fsSurface ? p == target : p != target;
    };
    // One mark for each pixel of the surface. A pixel can be queued by several neighbours, and the
    // mark makes sure that it is taken once, without which the search would never end.
    std::vector<Byte> seen(static_cast<size_t>(s.Width) * s.Height, 0);
    TRegionData area;
    std::deque<TPoint> pending{start};
    while (!pending.empty()) {
        const TPoint p = pending.front();
        pending.pop_front();
        if (p.X < 0 || p.Y < 0 || p.X >= s.Width || p.Y >= s.Height)
            continue;
        Byte& mark = seen[static_cast<size_t>(p.Y) * s.Width + p.X];
        if (mark || !fillable(p.X, p.Y))
            continue;
        mark = 1;
        area.AddSpan(p.Y, p.X, p.X + 1);
        // Spreads to the four direct neighbours only, so a diagonal line one pixel wide holds the
        // fill back. Positions off the surface are queued as well and dropped when they are taken
        // out.
        pending.push_back({p.X + 1, p.Y});
        pending.push_back({p.X - 1, p.Y});
        pending.push_back({p.X, p.Y + 1});
        pending.push_back({p.X, p.Y - 1});
    }
    // Painting waits until the search is over, since new pixels would change what fillable reads.
    // The search itself ignores the clip, which is applied here by PaintBrush.
    FImpl->PaintBrush(area, R2_COPYPEN);
    Changed();
}

void TCanvas::Draw(int x, int y, TGraphic* graphic)
{
    if (!graphic || graphic->GetEmpty())
        return;
    RequireTarget();
    // The graphic is drawn at its own size, taken as logical units of this canvas. Changing isn't
    // called here, as the drawing itself is left to DrawOn.
    graphic->DrawOn(this, Bounds(x, y, graphic->GetWidth(), graphic->GetHeight()));
}

void TCanvas::StretchDraw(const TRect& rect, TGraphic* graphic)
{
    if (!graphic || graphic->GetEmpty())
        return;
    RequireTarget();
    graphic->DrawOn(this, rect);
}

void TCanvas::CopyRect(const TRect& dest, TCanvas* canvas, const TRect& source)
{
    if (!canvas)
        return;
    RequireTarget();
    canvas->RequireTarget();
    Changing();
    // Brush and font are synced on both canvases because the blit reads BkColor and TextColor when
    // it converts between one-bit and colour pixels, and the source's BkColor is among them.
    FImpl->SyncObjects(false, true, true);
    canvas->FImpl->SyncObjects(false, true, true);
    // Each rectangle goes through the mapping of its own canvas. The edges aren't put in order, so
    // Blit can mirror the picture when one side is turned over.
    const TRect d = FImpl->ToDevice(dest);
    const TRect s = canvas->FImpl->ToDevice(source);
    FImpl->Blit(d, canvas->FImpl.get(), s, static_cast<DWORD>(FImpl->CopyMode));
    Changed();
}

void TCanvas::BrushCopy(const TRect& dest, TBitmap* bitmap, const TRect& source, TColor color)
{
    if (!bitmap || bitmap->GetEmpty())
        return;
    RequireTarget();
    Changing();
    FImpl->SyncObjects(false, true, true);
    const TRect d = FImpl->ToDeviceArea(dest);
    // The source rectangle is in pixels of the bitmap and isn't mapped. A clear brush leaves the
    // pixels of the key colour untouched, any other brush paints them. On a page the whole source
    // is drawn and the key colour isn't considered.
    if (FImpl->Surface.Valid())
        FImpl->BlitKeyed(d, bitmap->Impl().GetSurface(), source, ColorToPixel(color), FImpl->Brush->GetStyle() != bsClear);
    else if (FImpl->Device)
        FImpl->Blit(d, &bitmap->GetCanvas()->Impl(), source, SRCCOPY);
    Changed();
}

void TCanvas::Refresh()
{
    // Marks all three objects as changed, so the next SyncObjects that asks for them writes their
    // values into State again and replaces what was set there directly.
    FImpl->PenDirty = FImpl->BrushDirty = FImpl->FontDirty = true;
}
