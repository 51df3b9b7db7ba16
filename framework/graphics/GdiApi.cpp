// The device-context functions: each looks its handle up in the graphics handle table and fails (returns
// 0/false) for a handle that is unknown, exactly as a call with a stale handle fails on the classic API.
#include "framework/graphics/Gdi.h"

#include "framework/graphics/GdiObjects.h"
#include "framework/graphics/qt/CanvasBackend.h"

#include "framework/core/TextCodec.h"

#include <QFontMetrics>
#include <QPaintDevice>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

namespace {

// Puts the corners in order, so callers may pass them in any order: (10, 8, 2, 3) becomes (2, 3,
// 10, 8). Equal coordinates stay equal and give a rectangle with no area.
TRect Normalized(int left, int top, int right, int bottom)
{
    return {std::min(left, right), std::min(top, bottom), std::max(left, right), std::max(top, bottom)};
}

// Carries a region from logical units to the pixels of the target, for FillRgn, FrameRgn and
// PaintRgn. Without scaling one shift does for the whole region; with scaling each span is mapped
// by itself, because its size changes as well as its place.
TRegionData DeviceRegion(TCanvasImpl& dc, const TRegionData& logical)
{
    if (!dc.Scaled()) {
        TRegionData r = logical;
        // The mapping is a plain shift here, so the place of logical (0, 0) is the offset of every
        // pixel in the region.
        const TPoint o = dc.ToDevice(0, 0);
        // A region the origin would carry past the coordinate range lies on no device.
        if (!r.Offset(o.X, o.Y))
            return TRegionData();
        return r;
    }
    TRegionData r;
    for (const auto& row : logical.Rows())
        for (const auto& span : row.Spans) {
            // A span is mapped as a rectangle one row high, since a scaled row can cover several
            // device rows. If span [3, 5) of row 4 comes out as (6, 8, 10, 10), rows 8 and 9 each
            // get [6, 10).
            const TRect d = dc.ToDeviceArea({span.X1, row.Y, span.X2, row.Y + 1});
            // The two max calls keep at least one row and one pixel, so a span that the scale
            // shrinks to nothing still leaves a mark: Top 8 with Bottom 8 gives row 8.
            for (int y = d.Top; y < std::max(d.Bottom, d.Top + 1); ++y)
                r.AddSpan(y, d.Left, std::max(d.Right, d.Left + 1));
        }
    return r;
}

// Maps the two corners one by one and does not reorder them, so on an axis that runs the other way
// the first coordinate of the pair comes out as the larger.
TRect LogicalBox(const TCanvasImpl& dc, const TRect& box)
{
    const TPoint a = dc.ToLogical({box.Left, box.Top});
    const TPoint b = dc.ToLogical({box.Right, box.Bottom});
    return {a.X, a.Y, b.X, b.Y};
}

// A clip region as the context keeps it: shared by the states SaveDC keeps, replaced when it changes.
std::shared_ptr<const TRegionData> NewClip(TRegionData region)
{
    return std::make_shared<const TRegionData>(std::move(region));
}

// The value the clip functions return: the kind of the clip that drawing uses, which is the
// program's clip within the system clip. With no clip at all the whole target is drawable, and
// that counts as one rectangle.
int ClipResult(const TCanvasImpl& dc)
{
    return dc.State.Clip ? dc.State.Clip->Complexity() : SIMPLEREGION;
}

// Takes the first count UTF-16 units of the text. A negative count or one past the end takes all
// of it: for five units, 3 gives three, while -1 and 9 give five.
QString Slice(const WideString& text, int count)
{
    if (count < 0 || count > static_cast<int>(text.size()))
        count = static_cast<int>(text.size());
    return QString::fromUtf16(text.data(), count);
}

} // namespace

// ---------------------------------------------------------------------------------------------------------
// Regions

HRGN CreateRectRgn(int left, int top, int right, int bottom)
{
    // The new handle belongs to the caller, who frees it with DeleteObject. The same holds for the
    // other Create functions below.
    return GdiObjects::AddRegion(TRegionData::FromRect(Normalized(left, top, right, bottom)));
}

HRGN CreateRectRgnIndirect(const TRect& rect)
{
    return CreateRectRgn(rect.Left, rect.Top, rect.Right, rect.Bottom);
}

HRGN CreateRoundRectRgn(int left, int top, int right, int bottom, int ellipseWidth, int ellipseHeight)
{
    return GdiObjects::AddRegion(
        TRegionData::FromRoundRect(Normalized(left, top, right, bottom), ellipseWidth, ellipseHeight));
}

// An ellipse is built as a rounded rectangle whose corner ellipse is as large as the rectangle
// itself, which leaves no straight edge: (0, 0, 10, 6) is rounded with an ellipse of 10 by 6.
HRGN CreateEllipticRgn(int left, int top, int right, int bottom)
{
    const TRect r = Normalized(left, top, right, bottom);
    return GdiObjects::AddRegion(TRegionData::FromRoundRect(r, r.Width(), r.Height()));
}

HRGN CreateEllipticRgnIndirect(const TRect& rect)
{
    return CreateEllipticRgn(rect.Left, rect.Top, rect.Right, rect.Bottom);
}

HRGN CreatePolygonRgn(const TPoint* points, int count, int fillMode)
{
    // Too few points still give a real handle, to an empty region, and not 0. The caller has to
    // delete it like any other.
    if (!points || count < 2)
        return GdiObjects::AddRegion(TRegionData());
    // A single polygon is a list of one, so the address of count serves as the array of counts.
    return GdiObjects::AddRegion(TRegionData::FromPolygons(points, &count, 1, fillMode));
}

HRGN CreatePolyPolygonRgn(const TPoint* points, const int* counts, int polygonCount, int fillMode)
{
    // Missing arrays or no polygons give a handle to an empty region, while a negative count below
    // gives no handle at all.
    if (!points || !counts || polygonCount <= 0)
        return GdiObjects::AddRegion(TRegionData());
    // The counts are checked before a region is made, so a refused call leaves nothing in the
    // handle table.
    for (int i = 0; i < polygonCount; ++i)
        if (counts[i] < 0)
            return 0;
    return GdiObjects::AddRegion(TRegionData::FromPolygons(points, counts, polygonCount, fillMode));
}

// The destination must be an existing region: its contents are replaced and no handle is made. It
// may also be one of the sources, since the combined region is complete before it is assigned.
// When ERROR is returned the destination is unchanged.
int CombineRgn(HRGN destination, HRGN source1, HRGN source2, int mode)
{
    TRegionData* dest = GdiObjects::FindRegion(destination);
    TRegionData* a = GdiObjects::FindRegion(source1);
    if (!dest || !a || mode < RGN_AND || mode > RGN_COPY)
        return ERROR;
    // A copy is finished before the second source is looked up, so callers may pass 0 for it in
    // this mode.
    if (mode == RGN_COPY) {
        *dest = *a;
        return dest->Complexity();
    }
    TRegionData* b = GdiObjects::FindRegion(source2);
    if (!b)
        return ERROR;
    *dest = TRegionData::Combine(*a, *b, mode);
    return dest->Complexity();
}

int OffsetRgn(HRGN region, int dx, int dy)
{
    TRegionData* r = GdiObjects::FindRegion(region);
    if (!r)
        return ERROR;
    // The move can fail for a known region too, when it would carry the region past the coordinate
    // range; the caller sees ERROR in both cases.
    if (!r->Offset(dx, dy))
        return ERROR;
    return r->Complexity();
}

BOOL PtInRegion(HRGN region, int x, int y)
{
    const TRegionData* r = GdiObjects::FindRegion(region);
    // An unknown handle gives the same answer as a point outside, so false alone does not tell the
    // two apart.
    return r && r->Contains(x, y);
}

BOOL RectInRegion(HRGN region, const TRect& rect)
{
    const TRegionData* r = GdiObjects::FindRegion(region);
    if (!r)
        return false;
    // The rectangle is cut with the region and the result tested for pixels, so one shared pixel
    // is enough. Touching edges share none, because right and bottom edges lie outside.
    return !TRegionData::Combine(*r, TRegionData::FromRect(rect), RGN_AND).Empty();
}

// Compares what the regions hold and not their handles, so two different handles can be equal. An
// unknown handle equals nothing, not even itself.
BOOL EqualRgn(HRGN region1, HRGN region2)
{
    const TRegionData* a = GdiObjects::FindRegion(region1);
    const TRegionData* b = GdiObjects::FindRegion(region2);
    return a && b && *a == *b;
}

int GetRgnBox(HRGN region, TRect* rect)
{
    const TRegionData* r = GdiObjects::FindRegion(region);
    if (!r)
        return ERROR;
    // The box is optional, so a caller may pass null to ask for the kind of the region alone.
    if (rect)
        *rect = r->Box();
    return r->Complexity();
}

// Gives an existing region new contents under the same handle, so a caller can reuse one region
// instead of creating and deleting one each time.
BOOL SetRectRgn(HRGN region, int left, int top, int right, int bottom)
{
    TRegionData* r = GdiObjects::FindRegion(region);
    if (!r)
        return false;
    *r = TRegionData::FromRect(Normalized(left, top, right, bottom));
    return true;
}

BOOL DeleteObject(HGDIOBJ object)
{
    // A device context is not deleted this way; its canvas owns it.
    if (GdiObjects::FindCanvas(object))
        return false;
    // A region that was selected as a clip can be deleted at once: ExtSelectClipRgn keeps a copy
    // of the pixels, not the handle.
    return GdiObjects::Delete(object);
}

HFONT CreateFontIndirect(const LOGFONT& logFont)
{
    return GdiObjects::AddFont(logFont);
}

BOOL GetFontLogFont(HFONT font, LOGFONT& logFont)
{
    return GdiObjects::FindFont(font, logFont);
}

int GetObject(HGDIOBJ object, LOGFONT* logFont)
{
    // The description goes into a local record first, so a call with something that is not a font
    // leaves the caller's record as it was. With a null record the call still tells by its result
    // whether the handle is a font.
    LOGFONT lf;
    if (!GdiObjects::FindFont(object, lf))
        return 0;
    if (logFont)
        *logFont = lf;
    return static_cast<int>(sizeof(LOGFONT));
}

// ---------------------------------------------------------------------------------------------------------
// Context state

int SaveDC(HDC dc)
{
    TCanvasImpl* c = FindCanvasImpl(dc);
    if (!c)
        return 0;
    // A copy goes on the stack and the present state stays in effect. Clips are shared pointers,
    // so their row lists are not copied.
    c->Saved.push_back(c->State);
    // The new depth is the number RestoreDC takes for this save. It starts at 1, which leaves 0
    // free to mean failure.
    return static_cast<int>(c->Saved.size());
}

BOOL RestoreDC(HDC dc, int savedDC)
{
    TCanvasImpl* c = FindCanvasImpl(dc);
    if (!c)
        return false;
    const int depth = static_cast<int>(c->Saved.size());
    // Negative: relative to the latest save (-1 is the latest).
    const int index = savedDC < 0 ? depth + savedDC + 1 : savedDC;
    // With three saves, -1 gives 3 + (-1) + 1 = 3 and -3 gives 1. The values 0, 4 and -4 fall
    // outside 1 to 3 and fail without touching the state.
    if (index < 1 || index > depth)
        return false;
    // The saved states from there on go: the state is moved back, not copied (a clip region is a row list).
    c->State = std::move(c->Saved[static_cast<size_t>(index - 1)]);
    // Drops the save just restored together with those made after it, so each save can be restored
    // once. Going back to save 1 of 3 leaves the stack empty. This has to follow the move above,
    // which still needs the entry.
    c->Saved.resize(static_cast<size_t>(index - 1));
    return true;
}

BOOL SetViewportOrgEx(HDC dc, int x, int y, TPoint* oldOrigin)
{
    TCanvasImpl* c = FindCanvasImpl(dc);
    if (!c)
        return false;
    // The old origin is handed out before the new one is stored. Callers who do not need it pass
    // null, here and in the other setters with an old value.
    if (oldOrigin)
        *oldOrigin = c->State.ViewportOrg;
    c->State.ViewportOrg = {x, y};
    return true;
}

BOOL GetViewportOrgEx(HDC dc, TPoint* origin)
{
    TCanvasImpl* c = FindCanvasImpl(dc);
    if (!c || !origin)
        return false;
    *origin = c->State.ViewportOrg;
    return true;
}

BOOL OffsetViewportOrgEx(HDC dc, int dx, int dy, TPoint* oldOrigin)
{
    TCanvasImpl* c = FindCanvasImpl(dc);
    if (!c)
        return false;
    if (oldOrigin)
        *oldOrigin = c->State.ViewportOrg;
    c->State.ViewportOrg.X += dx;
    c->State.ViewportOrg.Y += dy;
    return true;
}

BOOL SetWindowOrgEx(HDC dc, int x, int y, TPoint* oldOrigin)
{
    TCanvasImpl* c = FindCanvasImpl(dc);
    if (!c)
        return false;
    if (oldOrigin)
        *oldOrigin = c->State.WindowOrg;
    c->State.WindowOrg = {x, y};
    return true;
}

BOOL GetWindowOrgEx(HDC dc, TPoint* origin)
{
    TCanvasImpl* c = FindCanvasImpl(dc);
    if (!c || !origin)
        return false;
    *origin = c->State.WindowOrg;
    return true;
}

void MoveWindowOrg(HDC dc, int dx, int dy)
{
    TPoint origin;
    // The window origin is the logical point that falls on the viewport origin, so lowering it
    // moves later drawing right and down. From (0, 0) a shift by (5, 3) sets (-5, -3), and in
    // MM_TEXT logical (0, 0) then lands 5 pixels right and 3 down. An unknown context is left
    // alone.
    if (GetWindowOrgEx(dc, &origin))
        SetWindowOrgEx(dc, origin.X - dx, origin.Y - dy, nullptr);
}

int SetMapMode(HDC dc, int mode)
{
    TCanvasImpl* c = FindCanvasImpl(dc);
    // The modes run from 1 to 8, so a result of 0 cannot be mistaken for an earlier mode.
    if (!c || mode < MM_TEXT || mode > MM_ANISOTROPIC)
        return 0;
    const int old = c->State.MapMode;
    c->State.MapMode = mode;
    // ApplyMapMode is given no mode and works on the context's state, so the new mode has to be
    // stored before this call.
    c->ApplyMapMode();
    return old;
}

int GetMapMode(HDC dc)
{
    TCanvasImpl* c = FindCanvasImpl(dc);
    return c ? c->State.MapMode : 0;
}

namespace {

// The isotropic mode keeps one unit the same length on both axes: the larger scale gives way.
void MakeIsotropic(TCanvasImpl& c)
{
    // The window extents are divisors below, so a zero must not get past this point. Other modes
    // keep their extents as they are.
    if (c.State.MapMode != MM_ISOTROPIC || c.State.WindowExt.cx == 0 || c.State.WindowExt.cy == 0)
        return;
    // The scales are taken without their sign and the extents are multiplied by a positive ratio.
    // A negative extent, which turns an axis round, therefore keeps its direction.
    const double sx = std::abs(double(c.State.ViewportExt.cx) / c.State.WindowExt.cx);
    const double sy = std::abs(double(c.State.ViewportExt.cy) / c.State.WindowExt.cy);
    // With a window extent of 100 by 100 and a viewport extent of 200 by 50 the scales are 2 and
    // 0.5. The width becomes 200 * 0.5 / 2 = 50, so both axes end at half a pixel a unit.
    if (sx > sy)
        c.State.ViewportExt.cx = static_cast<int>(std::lround(c.State.ViewportExt.cx * sy / sx));
    else if (sy > sx)
        c.State.ViewportExt.cy = static_cast<int>(std::lround(c.State.ViewportExt.cy * sx / sy));
}

} // namespace

BOOL SetWindowExtEx(HDC dc, int x, int y, TSize* oldExtent)
{
    TCanvasImpl* c = FindCanvasImpl(dc);
    if (!c)
        return false;
    // Filled in before the checks below, so the caller gets the present extent even when the call
    // then changes nothing or fails.
    if (oldExtent)
        *oldExtent = c->State.WindowExt;
    // Only the isotropic modes take extents; elsewhere the call changes nothing.
    if (c->State.MapMode != MM_ISOTROPIC && c->State.MapMode != MM_ANISOTROPIC)
        return true;
    // A zero extent gives no usable scale, so it is refused and the old extent stays.
    if (x == 0 || y == 0)
        return false;
    c->State.WindowExt = {x, y};
    // In the isotropic mode a new window extent can shrink the stored viewport extent, and a later
    // change does not bring the lost part back. Set the window extent first and the viewport
    // extent after it.
    MakeIsotropic(*c);
    return true;
}

BOOL GetWindowExtEx(HDC dc, TSize* extent)
{
    TCanvasImpl* c = FindCanvasImpl(dc);
    if (!c || !extent)
        return false;
    *extent = c->State.WindowExt;
    return true;
}

BOOL SetViewportExtEx(HDC dc, int x, int y, TSize* oldExtent)
{
    TCanvasImpl* c = FindCanvasImpl(dc);
    if (!c)
        return false;
    if (oldExtent)
        *oldExtent = c->State.ViewportExt;
    // As in SetWindowExtEx, the fixed modes report success and keep their own extents.
    if (c->State.MapMode != MM_ISOTROPIC && c->State.MapMode != MM_ANISOTROPIC)
        return true;
    if (x == 0 || y == 0)
        return false;
    c->State.ViewportExt = {x, y};
    // GetViewportExtEx can afterwards give a smaller extent than the one passed here, since the
    // isotropic mode may have cut one axis.
    MakeIsotropic(*c);
    return true;
}

BOOL GetViewportExtEx(HDC dc, TSize* extent)
{
    TCanvasImpl* c = FindCanvasImpl(dc);
    if (!c || !extent)
        return false;
    *extent = c->State.ViewportExt;
    return true;
}

BOOL LPtoDP(HDC dc, TPoint* points, int count)
{
    TCanvasImpl* c = FindCanvasImpl(dc);
    if (!c || (!points && count > 0))
        return false;
    // ToDevice counts from the corner of the target, while callers count device coordinates from
    // DeviceOrg, so that origin is taken off. With DeviceOrg at (30, 20), a point that falls on
    // target pixel (35, 26) is returned as (5, 6).
    const TPoint origin = c->State.DeviceOrg;
    for (int i = 0; i < count; ++i) {
        const TPoint p = c->ToDevice(points[i]);
        points[i] = {p.X - origin.X, p.Y - origin.Y};
    }
    return true;
}

BOOL DPtoLP(HDC dc, TPoint* points, int count)
{
    TCanvasImpl* c = FindCanvasImpl(dc);
    // A null array is accepted when count is zero or less, as there is nothing to convert.
    if (!c || (!points && count > 0))
        return false;
    // The reverse of LPtoDP: the origin is added first, because ToLogical expects a place on the
    // target.
    const TPoint origin = c->State.DeviceOrg;
    for (int i = 0; i < count; ++i)
        points[i] = c->ToLogical({points[i].X + origin.X, points[i].Y + origin.Y});
    return true;
}

BOOL SetBrushOrgEx(HDC dc, int x, int y, TPoint* oldOrigin)
{
    TCanvasImpl* c = FindCanvasImpl(dc);
    if (!c)
        return false;
    if (oldOrigin)
        *oldOrigin = c->State.BrushOrg;
    c->State.BrushOrg = {x, y};
    return true;
}

int SelectClipRgn(HDC dc, HRGN region)
{
    // RGN_COPY is the one mode that accepts region 0, which is how this call lifts the program's
    // clip.
    return ExtSelectClipRgn(dc, region, RGN_COPY);
}

namespace {

// The program's clip becomes programClip; drawing honours it inside the system clip.
void SetProgramClip(TCanvasImpl& c, std::shared_ptr<const TRegionData> programClip)
{
    c.State.ProgramClip = std::move(programClip);
    // State.Clip is what drawing goes by, and it must be renewed whenever one of the two clips
    // changes. A null clip means no limit from that side, so the other one is shared as it is;
    // with both set the drawable part is their intersection.
    if (!c.State.SystemClip)
        c.State.Clip = c.State.ProgramClip;
    else if (!c.State.ProgramClip)
        c.State.Clip = c.State.SystemClip;
    else
        c.State.Clip = NewClip(TRegionData::Combine(*c.State.SystemClip, *c.State.ProgramClip, RGN_AND));
}

// clip (the whole target when null) cut to the target rectangle area (corners in any order), without
// region arithmetic while both are rectangles.
std::shared_ptr<const TRegionData> CutToRect(const TCanvasImpl& c, const std::shared_ptr<const TRegionData>& clip,
                                             const TRect& area)
{
    // The box of the present clip, or of the whole target when nothing limits it, is the most that
    // can remain after the cut.
    const TRect box = clip ? clip->Box() : TRect{0, 0, c.TargetWidth(), c.TargetHeight()};
    if (!clip || clip->Complexity() == SIMPLEREGION) {
        // The area's corners are ordered on the way: box (0, 0, 100, 80) cut to area (50, 60, 20,
        // 10) gives (20, 10, 50, 60).
        const TRect cut{std::max(box.Left, std::min(area.Left, area.Right)),
                        std::max(box.Top, std::min(area.Top, area.Bottom)),
                        std::min(box.Right, std::max(area.Left, area.Right)),
                        std::min(box.Bottom, std::max(area.Top, area.Bottom))};
        // A clip that lies inside the rectangle already stays as it is.
        if (clip && cut.Left == box.Left && cut.Top == box.Top && cut.Right == box.Right && cut.Bottom == box.Bottom)
            return clip;
        // When nothing is left the result must be an empty region and not null, because a null
        // clip means that the whole target may be drawn on.
        return NewClip(cut.Left < cut.Right && cut.Top < cut.Bottom ? TRegionData::FromRect(cut) : TRegionData());
    }
    // An empty clip cannot get smaller and is shared as it stands. What remains has more than one
    // rectangle and needs real region arithmetic.
    if (clip->Empty())
        return clip;
    return NewClip(TRegionData::Combine(*clip, TRegionData::FromRect(area), RGN_AND));
}

} // namespace

int ExtSelectClipRgn(HDC dc, HRGN region, int mode)
{
    TCanvasImpl* c = FindCanvasImpl(dc);
    if (!c)
        return ERROR;
    // The region is looked up before the mode is checked, because a missing region is a valid
    // request in one case and an error in the others.
    const TRegionData* r = GdiObjects::FindRegion(region);
    if (!r) {
        // No region lifts the program's clip (only a copy may pass none); the system clip stays.
        if (region != 0 || mode != RGN_COPY)
            return ERROR;
        SetProgramClip(*c, nullptr);
        return ClipResult(*c);
    }
    if (mode < RGN_AND || mode > RGN_COPY)
        return ERROR;
    // The region is in device coordinates and is copied; the caller keeps (and deletes) its handle.
    TRegionData onTarget = *r;
    // From coordinates that count from DeviceOrg to places on the target, which is how clips are
    // kept. If the shift would leave the coordinate range the call fails and the old clip stays.
    if (!onTarget.Offset(c->State.DeviceOrg.X, c->State.DeviceOrg.Y))
        return ERROR;
    if (mode == RGN_COPY) {
        SetProgramClip(*c, NewClip(std::move(onTarget)));
    } else {
        // With no clip of its own the program's clip is the whole target.
        const TRegionData current = c->State.ProgramClip ? *c->State.ProgramClip
                                                         : TRegionData::FromRect({0, 0, c->TargetWidth(), c->TargetHeight()});
        // The region is combined with the program's clip alone, and SetProgramClip then holds the
        // result inside the system clip. RGN_OR can therefore not open up pixels the window system
        // has closed. The present clip comes first, so RGN_DIFF takes the region out of it.
        SetProgramClip(*c, NewClip(TRegionData::Combine(current, onTarget, mode)));
    }
    return ClipResult(*c);
}

int IntersectClipRect(HDC dc, int left, int top, int right, int bottom)
{
    TCanvasImpl* c = FindCanvasImpl(dc);
    if (!c)
        return ERROR;
    // The rectangle is in logical units and goes through the full mapping, unlike the region
    // passed to ExtSelectClipRgn, which is already in device coordinates.
    const TRect area = c->ToDeviceArea(Normalized(left, top, right, bottom));
    std::shared_ptr<const TRegionData> programClip = CutToRect(*c, c->State.ProgramClip, area);
    // Within the system clip, the drawn area is the old one cut by the rectangle too.
    c->State.Clip = c->State.SystemClip ? CutToRect(*c, c->State.Clip, area) : programClip;
    // Moved last, because without a system clip State.Clip shares the same pointer. Moving it
    // earlier would leave State.Clip null, and that means no clip.
    c->State.ProgramClip = std::move(programClip);
    return ClipResult(*c);
}

int ExcludeClipRect(HDC dc, int left, int top, int right, int bottom)
{
    TCanvasImpl* c = FindCanvasImpl(dc);
    if (!c)
        return ERROR;
    const TRegionData r = TRegionData::FromRect(c->ToDeviceArea(Normalized(left, top, right, bottom)));
    // A context without a program clip may draw on the whole target, so that is what the rectangle
    // is taken out of.
    const TRegionData whole = TRegionData::FromRect({0, 0, c->TargetWidth(), c->TargetHeight()});
    std::shared_ptr<const TRegionData> programClip =
        NewClip(TRegionData::Combine(c->State.ProgramClip ? *c->State.ProgramClip : whole, r, RGN_DIFF));
    // Taking the rectangle out of the drawn area gives the same pixels as cutting the new program
    // clip to the system clip again. State.Clip can be dereferenced here because SetProgramClip,
    // IntersectClipRect and EnterWindowArea leave it set whenever there is a system clip. A change
    // to one of them must keep that rule.
    c->State.Clip =
        c->State.SystemClip ? NewClip(TRegionData::Combine(*c->State.Clip, r, RGN_DIFF)) : programClip;
    c->State.ProgramClip = std::move(programClip);
    return ClipResult(*c);
}

int GetClipBox(HDC dc, TRect* rect)
{
    TCanvasImpl* c = FindCanvasImpl(dc);
    if (!c)
        return ERROR;
    // The box is mapped back to logical units, so a caller can compare it with the coordinates it
    // draws at. A null rect asks for the kind alone.
    if (rect)
        *rect = LogicalBox(*c, c->DrawableBox());
    return ClipResult(*c);
}

// Returns 1 when the clip was copied into region, 0 when the program has set none, and -1 for an
// unknown context or region. The region must exist beforehand; with 0 and -1 it keeps its
// contents.
int GetClipRgn(HDC dc, HRGN region)
{
    TCanvasImpl* c = FindCanvasImpl(dc);
    TRegionData* r = GdiObjects::FindRegion(region);
    if (!c || !r)
        return -1;
    // Only the program's own clip, in device coordinates.
    if (!c->State.ProgramClip)
        return 0;
    *r = *c->State.ProgramClip;
    // Undoes the shift made by ExtSelectClipRgn, so the region can be handed back to SelectClipRgn
    // later and clip at the same place.
    r->Offset(-c->State.DeviceOrg.X, -c->State.DeviceOrg.Y);
    return 1;
}

BOOL PtVisible(HDC dc, int x, int y)
{
    TCanvasImpl* c = FindCanvasImpl(dc);
    if (!c)
        return false;
    const TPoint p = c->ToDevice(x, y);
    const TRect box = c->DrawableBox();
    // The box test turns most far points away without a search through the region. Its right and
    // bottom edges lie outside, so a point on them is not visible.
    if (p.X < box.Left || p.X >= box.Right || p.Y < box.Top || p.Y >= box.Bottom)
        return false;
    return !c->State.Clip || c->State.Clip->Contains(p.X, p.Y);
}

BOOL RectVisible(HDC dc, const TRect& rect)
{
    TCanvasImpl* c = FindCanvasImpl(dc);
    if (!c)
        return false;
    const TRect area = c->ToDeviceArea(rect);
    const TRect box = c->DrawableBox();
    const TRect cut{std::max(area.Left, box.Left), std::max(area.Top, box.Top), std::min(area.Right, box.Right),
                    std::min(area.Bottom, box.Bottom)};
    // Without a common pixel between the rectangle and the drawable box, no clip shape can make a
    // part of it visible.
    if (cut.Left >= cut.Right || cut.Top >= cut.Bottom)
        return false;
    // The boxes already settle it unless the clip is complex. A complex clip has gaps: a rectangle
    // between two separate parts lies within the box and still touches no drawable pixel.
    if (!c->State.Clip || c->State.Clip->Complexity() != COMPLEXREGION)
        return true;
    return !TRegionData::Combine(*c->State.Clip, TRegionData::FromRect(cut), RGN_AND).Empty();
}

// Replaces the context's state with a fresh one for a window that covers area. The corner of area
// becomes the origin of device coordinates, and the system clip is the old clip cut to area, then
// to limit and to shape if they are given. The old state is not kept, so a caller who needs it
// again has to call SaveDC first.
void EnterWindowArea(HDC dc, const TRect& area, const TRect* limit, const TRegionData* shape)
{
    TCanvasImpl* c = FindCanvasImpl(dc);
    if (!c)
        return;
    // The corner and the first cut are worked out in the old state's coordinates, so both must
    // come before the state is replaced.
    const TPoint corner = c->ToDevice(area.Left, area.Top);
    std::shared_ptr<const TRegionData> system = CutToRect(*c, c->State.Clip, c->ToDeviceArea(area));
    // Just the mapping mode and its two extents carry over. Origins, colours, text alignment, the
    // selected font and the program's clip start from their defaults.
    TDcState fresh;
    fresh.MapMode = c->State.MapMode;
    fresh.WindowExt = c->State.WindowExt;
    fresh.ViewportExt = c->State.ViewportExt;
    fresh.DeviceOrg = corner;
    c->State = std::move(fresh);
    // Mapped after the new state is in place, so limit counts from the corner of area and not from
    // the old origin.
    if (limit)
        system = CutToRect(*c, system, c->ToDeviceArea(*limit));
    // The shape is given in pixels from the corner of area, so it is moved there before the cut.
    // An already empty clip is left alone. CutToRect returns a region even for a null clip, so
    // system can be dereferenced here.
    if (shape && !system->Empty()) {
        TRegionData onTarget = *shape;
        onTarget.Offset(corner.X, corner.Y);
        system = NewClip(TRegionData::Combine(*system, onTarget, RGN_AND));
    }
    // The new state has no program clip, so the drawn clip equals the system clip and both share
    // one region. The copy comes before the move, which empties the local pointer.
    c->State.SystemClip = system;
    c->State.Clip = std::move(system);
    // The canvas selects its pen, brush and font into the new context before it next draws with them.
    c->PenDirty = c->BrushDirty = c->FontDirty = true;
}

int SetBkMode(HDC dc, int mode)
{
    TCanvasImpl* c = FindCanvasImpl(dc);
    if (!c || (mode != TRANSPARENT && mode != OPAQUE))
        return 0;
    // The canvas's pending brush is settled before the mode is changed; done afterwards, it could
    // replace the value set here. The other setters below follow the same order for the pen, brush
    // or font that their value goes with.
    c->SyncObjects(false, true, false);
    const int old = c->State.BkMode;
    c->State.BkMode = mode;
    return old;
}

int GetBkMode(HDC dc)
{
    TCanvasImpl* c = FindCanvasImpl(dc);
    return c ? c->State.BkMode : 0;
}

COLORREF SetBkColor(HDC dc, COLORREF color)
{
    TCanvasImpl* c = FindCanvasImpl(dc);
    // A colour uses the low 24 bits, so a value with all bits set cannot be a real one and can
    // mark failure in the colour functions.
    if (!c)
        return 0xFFFFFFFF;
    c->SyncObjects(false, true, false);
    const COLORREF old = c->State.BkColor;
    // Symbolic system colours are resolved now, so GetBkColor returns a plain RGB value.
    c->State.BkColor = static_cast<COLORREF>(ColorToRGB(static_cast<TColor>(color)));
    return old;
}

COLORREF GetBkColor(HDC dc)
{
    TCanvasImpl* c = FindCanvasImpl(dc);
    return c ? c->State.BkColor : 0xFFFFFFFF;
}

COLORREF SetTextColor(HDC dc, COLORREF color)
{
    TCanvasImpl* c = FindCanvasImpl(dc);
    if (!c)
        return 0xFFFFFFFF;
    // The text colour goes with the font, so it is the font that is settled first here.
    c->SyncObjects(false, false, true);
    const COLORREF old = c->State.TextColor;
    c->State.TextColor = static_cast<COLORREF>(ColorToRGB(static_cast<TColor>(color)));
    return old;
}

COLORREF GetTextColor(HDC dc)
{
    TCanvasImpl* c = FindCanvasImpl(dc);
    return c ? c->State.TextColor : 0xFFFFFFFF;
}

UINT SetTextAlign(HDC dc, UINT align)
{
    TCanvasImpl* c = FindCanvasImpl(dc);
    if (!c)
        return 0xFFFFFFFF;
    const UINT old = c->State.TextAlign;
    // The flags are stored unchecked. TA_UPDATECP among them makes ExtTextOutW start at the
    // current position and move it on.
    c->State.TextAlign = align;
    return old;
}

UINT GetTextAlign(HDC dc)
{
    TCanvasImpl* c = FindCanvasImpl(dc);
    return c ? c->State.TextAlign : 0xFFFFFFFF;
}

int SetPolyFillMode(HDC dc, int mode)
{
    TCanvasImpl* c = FindCanvasImpl(dc);
    if (!c || (mode != ALTERNATE && mode != WINDING))
        return 0;
    const int old = c->State.PolyFillMode;
    c->State.PolyFillMode = mode;
    return old;
}

int GetPolyFillMode(HDC dc)
{
    TCanvasImpl* c = FindCanvasImpl(dc);
    return c ? c->State.PolyFillMode : 0;
}

int SetROP2(HDC dc, int mode)
{
    TCanvasImpl* c = FindCanvasImpl(dc);
    if (!c || mode < R2_BLACK || mode > R2_WHITE)
        return 0;
    // The raster operation goes with the pen, so a pending pen is settled before the mode is
    // changed.
    c->SyncObjects(true, false, false);
    const int old = c->State.Rop2;
    c->State.Rop2 = mode;
    return old;
}

int GetROP2(HDC dc)
{
    TCanvasImpl* c = FindCanvasImpl(dc);
    return c ? c->State.Rop2 : 0;
}

HFONT SelectFont(HDC dc, HFONT font)
{
    TCanvasImpl* c = FindCanvasImpl(dc);
    LOGFONT lf;
    // The record is filled in just to learn whether the handle is a font; its contents are not
    // used here.
    if (!c || !GdiObjects::FindFont(font, lf))
        return 0;
    c->SyncObjects(false, false, true);
    // With nothing selected the canvas font's own handle is returned. The caller thus has
    // something to select back in the usual pattern of select, draw and restore.
    const HFONT old = c->State.SelectedFont ? c->State.SelectedFont : c->Font->GetHandle();
    c->State.SelectedFont = font;
    return old;
}

HGDIOBJ SelectObject(HDC dc, HGDIOBJ object)
{
    // Regions are tried first, and whatever is not a region goes to SelectFont, which returns 0 if
    // it is no font either. For a region the result is a region kind and not a handle, so it must
    // not be selected back.
    if (GdiObjects::FindRegion(object))
        return static_cast<HGDIOBJ>(SelectClipRgn(dc, object));
    return SelectFont(dc, object);
}

int GetDeviceCaps(HDC dc, int index)
{
    TCanvasImpl* c = FindCanvasImpl(dc);
    switch (index) {
    // The resolution of the painter's device counts when the context draws through one. A context
    // with its own surface, or an unknown handle, gets 96.
    case LOGPIXELSX: return c && c->Device && !c->Surface.Valid() ? c->Device->device()->logicalDpiX() : 96;
    case LOGPIXELSY: return c && c->Device && !c->Surface.Valid() ? c->Device->device()->logicalDpiY() : 96;
    case BITSPIXEL: return 32;
    // The size in pixels of what the context draws on, which for a bitmap or a window is not the
    // size of the screen.
    case HORZRES: return c ? c->TargetWidth() : 0;
    case VERTRES: return c ? c->TargetHeight() : 0;
    default: return 0;
    }
}

// ---------------------------------------------------------------------------------------------------------
// Drawing

BOOL MoveToEx(HDC dc, int x, int y, TPoint* oldPosition)
{
    TCanvasImpl* c = FindCanvasImpl(dc);
    if (!c)
        return false;
    if (oldPosition)
        *oldPosition = c->State.CurrentPos;
    // Kept in logical units as passed, so a later change of origin or mapping mode moves the place
    // it stands for.
    c->State.CurrentPos = {x, y};
    return true;
}

BOOL LineTo(HDC dc, int x, int y)
{
    TCanvasImpl* c = FindCanvasImpl(dc);
    if (!c)
        return false;
    // Drawing goes through the canvas that owns the context, so lines and shapes drawn here take
    // the same route as those the program draws with the canvas itself.
    c->Owner->LineTo(x, y);
    return true;
}

BOOL Rectangle(HDC dc, int left, int top, int right, int bottom)
{
    TCanvasImpl* c = FindCanvasImpl(dc);
    if (!c)
        return false;
    c->Owner->Rectangle(left, top, right, bottom);
    return true;
}

BOOL Ellipse(HDC dc, int left, int top, int right, int bottom)
{
    TCanvasImpl* c = FindCanvasImpl(dc);
    if (!c)
        return false;
    c->Owner->Ellipse(left, top, right, bottom);
    return true;
}

BOOL Polygon(HDC dc, const TPoint* points, int count)
{
    TCanvasImpl* c = FindCanvasImpl(dc);
    // Fewer than two points are refused and reported, rather than accepted with nothing drawn.
    if (!c || !points || count < 2)
        return false;
    c->Owner->Polygon(points, count);
    return true;
}

BOOL Polyline(HDC dc, const TPoint* points, int count)
{
    TCanvasImpl* c = FindCanvasImpl(dc);
    if (!c || !points || count < 2)
        return false;
    c->Owner->Polyline(points, count);
    return true;
}

int FillRect(HDC dc, const TRect& rect, COLORREF color)
{
    TCanvasImpl* c = FindCanvasImpl(dc);
    if (!c)
        return 0;
    const DWORD pixel = ColorToPixel(static_cast<TColor>(color));
    // Filling the surface memory directly is tried first. When that reports false, the general
    // route paints the same rectangle as a region with the same pixel value.
    if (!c->FillSurfaceRect(c->ToDevice(rect), pixel))
        c->PaintSolid(TRegionData::FromRect(c->ToDevice(rect)), pixel, R2_COPYPEN);
    return 1;
}

BOOL FillRgn(HDC dc, HRGN region, COLORREF color)
{
    TCanvasImpl* c = FindCanvasImpl(dc);
    const TRegionData* r = GdiObjects::FindRegion(region);
    if (!c || !r)
        return false;
    // The region is taken in logical units here and follows the origins and the scale, unlike in
    // ExtSelectClipRgn, where it counts in device coordinates.
    c->PaintSolid(DeviceRegion(*c, *r), ColorToPixel(static_cast<TColor>(color)), R2_COPYPEN);
    return true;
}

BOOL FrameRgn(HDC dc, HRGN region, COLORREF color, int width, int height)
{
    TCanvasImpl* c = FindCanvasImpl(dc);
    const TRegionData* r = GdiObjects::FindRegion(region);
    if (!c || !r || width < 1 || height < 1)
        return false;
    // The frame is the part of the region within width pixels of its outside along its rows or height
    // pixels along its columns: the pixels that stay in the region moved by up to that much both ways are
    // not framed. A frame wider than the region covers it.
    TRegionData shrunk;
    // Each span loses width pixels at both ends: with a width of 2, [0, 10) leaves [2, 8), while
    // [0, 4) has nothing left and is dropped. The sums use 64 bits because twice a large width
    // would overflow an int.
    for (const auto& row : r->Rows())
        for (const auto& span : row.Spans)
            if (Int64(span.X2) - span.X1 > 2 * Int64(width))
                shrunk.AddSpan(row.Y, span.X1 + width, span.X2 - width);
    TRegionData inner;
    const TRect box = r->Box();
    // A pixel can stay unframed only with height rows of the region both above and below it. A
    // region no taller than twice height has none, so inner stays empty and the frame covers
    // everything.
    if (!shrunk.Empty() && 2 * Int64(height) < Int64(box.Bottom) - box.Top) {
        // Doubling runs: powers[i] holds a pixel where it and the 2^i - 1 rows below it are in the region;
        // the runs of the bits of 2 * height + 1 make up the whole window.
        const int window = 2 * height + 1;
        std::vector<TRegionData> powers{*r};
        // Each step cuts the last set with itself moved up by its own run length, so the runs grow
        // from 1 row to 2, 4 and so on. This takes a few steps where testing a tall window row by
        // row would take one for each row.
        while ((Int64(1) << powers.size()) <= window) {
            TRegionData moved = powers.back();
            moved.Offset(0, -(1 << (powers.size() - 1)));
            powers.push_back(TRegionData::Combine(powers.back(), moved, RGN_AND));
        }
        int reached = 0;
        // The largest run goes first, and each further run starts where the rows covered so far
        // end. For height 1 the window is 3 = 2 + 1: the run of 2 covers rows y and y + 1, and the
        // run of 1, moved up by 2, covers row y + 2.
        for (size_t i = powers.size(); i-- > 0;) {
            if (!(window & (1 << i)))
                continue;
            TRegionData part = powers[i];
            part.Offset(0, -reached);
            inner = reached == 0 ? std::move(part) : TRegionData::Combine(inner, part, RGN_AND);
            reached += 1 << i;
        }
        // Up to here a pixel marks the top row of its window, and this moves it to the middle row.
        // For a region of rows 0 to 9 and height 1, the tops are rows 0 to 7 and the middles 1 to
        // 8, which leaves rows 0 and 9 to the frame.
        inner.Offset(0, height);
        inner = TRegionData::Combine(shrunk, inner, RGN_AND);
    }
    // The frame is worked out in logical units and mapped afterwards, so width and height scale
    // along with the region.
    c->PaintSolid(DeviceRegion(*c, TRegionData::Combine(*r, inner, RGN_DIFF)), ColorToPixel(static_cast<TColor>(color)),
                  R2_COPYPEN);
    return true;
}

BOOL PaintRgn(HDC dc, HRGN region)
{
    TCanvasImpl* c = FindCanvasImpl(dc);
    const TRegionData* r = GdiObjects::FindRegion(region);
    if (!c || !r)
        return false;
    // Both the pen and the brush are settled, since the raster operation goes with the pen.
    // State.Rop2 has to be read after this call.
    c->SyncObjects(true, true, false);
    c->PaintBrush(DeviceRegion(*c, *r), c->State.Rop2);
    return true;
}

BOOL InvertRect(HDC dc, const TRect& rect)
{
    TCanvasImpl* c = FindCanvasImpl(dc);
    if (!c)
        return false;
    // R2_NOT flips the pixels already there and ignores the source, so the pixel value 0 plays no
    // part. Inverting the same rectangle a second time brings the old pixels back.
    c->PaintSolid(TRegionData::FromRect(c->ToDevice(rect)), 0, R2_NOT);
    return true;
}

BOOL DrawFocusRect(HDC dc, const TRect& rect)
{
    TCanvasImpl* c = FindCanvasImpl(dc);
    if (!c)
        return false;
    c->Owner->DrawFocusRect(rect);
    return true;
}

COLORREF GetPixel(HDC dc, int x, int y)
{
    TCanvasImpl* c = FindCanvasImpl(dc);
    if (!c)
        return 0xFFFFFFFF;
    const TColor color = c->Owner->GetPixels(x, y);
    // The canvas reports a pixel it cannot read as clNone, which is turned into the failure value
    // of this interface.
    return color == clNone ? 0xFFFFFFFF : static_cast<COLORREF>(color);
}

COLORREF GetNearestColor(HDC dc, COLORREF color)
{
    TCanvasImpl* c = FindCanvasImpl(dc);
    if (!c)
        return 0xFFFFFFFF;
    const COLORREF rgb = static_cast<COLORREF>(ColorToRGB(static_cast<TColor>(color)));
    const TSurface& s = c->Surface;
    // Just the formats of 1, 4 and 8 bits with a filled palette are limited to a set of colours.
    // Elsewhere the resolved colour itself is the answer.
    if (!s.Valid() || !s.Palette || s.Palette->empty()
        || (s.Format != pf1bit && s.Format != pf4bit && s.Format != pf8bit))
        return rgb;
    // Palette entries are pixel values and not COLORREFs, so the colour is converted for the
    // search and the entry found is converted back.
    return static_cast<COLORREF>(PixelToColor((*s.Palette)[static_cast<size_t>(s.NearestIndex(ColorToPixel(static_cast<TColor>(rgb))))]));
}

COLORREF SetPixel(HDC dc, int x, int y, COLORREF color)
{
    TCanvasImpl* c = FindCanvasImpl(dc);
    if (!c)
        return 0xFFFFFFFF;
    c->Owner->SetPixels(x, y, static_cast<TColor>(color));
    // Returns the colour asked for in its resolved form. It is not read back from the target, so
    // it can differ from what an indexed bitmap shows.
    return static_cast<COLORREF>(ColorToRGB(static_cast<TColor>(color)));
}

BOOL PatBlt(HDC dc, int x, int y, int width, int height, DWORD rop)
{
    TCanvasImpl* c = FindCanvasImpl(dc);
    if (!c)
        return false;
    // The brush supplies the pattern of the operation, so a pending change of it must take effect
    // first.
    c->SyncObjects(false, true, false);
    // The far corner from the exact place of the near one, so a size reaching past the ends of the int range
    // covers what it reaches and one ending before the canvas covers nothing.
    const TPoint p = c->ToDevice(x, y);
    Int64 exactX = 0, exactY = 0;
    c->ToDeviceExact(x, y, exactX, exactY);
    // The sum is made in 64 bits and then held within 2^27 either way. A start of 100 with an
    // extent of 2147483647 would overflow an int; here it ends at 134217728.
    const auto farEnd = [](Int64 start, int extent) {
        return static_cast<int>(std::clamp<Int64>(start + extent, -(Int64(1) << 27), Int64(1) << 27));
    };
    // There is no source context, so the operation works on the pattern and the destination alone.
    c->Blit({p.X, p.Y, farEnd(exactX, width), farEnd(exactY, height)}, nullptr, {}, rop);
    return true;
}

BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC source, int sourceX, int sourceY, DWORD rop)
{
    // A plain copy is a stretch with the same size on both sides.
    return StretchBlt(dest, x, y, width, height, source, sourceX, sourceY, width, height, rop);
}

BOOL StretchBlt(HDC dest, int x, int y, int width, int height, HDC source, int sourceX, int sourceY,
                int sourceWidth, int sourceHeight, DWORD rop)
{
    TCanvasImpl* d = FindCanvasImpl(dest);
    if (!d)
        return false;
    // A source of 0 is allowed, for operations that need no source such as PATCOPY or BLACKNESS. A
    // handle that is given but unknown makes the call fail before anything is drawn.
    TCanvasImpl* s = source ? FindCanvasImpl(source) : nullptr;
    if (source && !s)
        return false;
    d->SyncObjects(false, true, true);
    // Extents from a caller end where the device coordinates end, as the corners do.
    // They are added to the exact place of the corner, before it is held to the device's range.
    const auto farEnd = [](Int64 start, int extent) {
        return static_cast<int>(std::clamp<Int64>(start + extent, -(Int64(1) << 27), Int64(1) << 27));
    };
    const TPoint dp = d->ToDevice(x, y);
    Int64 exactX = 0, exactY = 0;
    d->ToDeviceExact(x, y, exactX, exactY);
    TRect sr{};
    if (s) {
        // The source corner goes through the source context's own origins and scale, which can
        // differ from those of the destination.
        const TPoint sp = s->ToDevice(sourceX, sourceY);
        Int64 sourceExactX = 0, sourceExactY = 0;
        s->ToDeviceExact(sourceX, sourceY, sourceExactX, sourceExactY);
        sr = {sp.X, sp.Y, farEnd(sourceExactX, sourceWidth), farEnd(sourceExactY, sourceHeight)};
    }
    d->Blit({dp.X, dp.Y, farEnd(exactX, width), farEnd(exactY, height)}, s, sr, rop);
    return true;
}

// ---------------------------------------------------------------------------------------------------------
// Text

BOOL TextOutA(HDC dc, int x, int y, const AnsiString& text)
{
    // The ANSI calls convert their text and go on to the wide ones, so text is placed and drawn in
    // one function, ExtTextOutW.
    return ExtTextOutW(dc, x, y, 0, nullptr, AnsiToWide(text));
}

BOOL TextOutW(HDC dc, int x, int y, const WideString& text)
{
    return ExtTextOutW(dc, x, y, 0, nullptr, text);
}

BOOL ExtTextOutA(HDC dc, int x, int y, UINT options, const TRect* rect, const AnsiString& text)
{
    return ExtTextOutW(dc, x, y, options, rect, AnsiToWide(text));
}

BOOL ExtTextOutW(HDC dc, int x, int y, UINT options, const TRect* rect, const WideString& text)
{
    TCanvasImpl* c = FindCanvasImpl(dc);
    if (!c)
        return false;
    c->SyncObjects(false, false, true);
    const QString q = WideToQString(text);
    // With TA_UPDATECP the position passed in is ignored, and the text starts where the last
    // MoveToEx or text output left off.
    TPoint at{x, y};
    if (c->State.TextAlign & TA_UPDATECP)
        at = c->State.CurrentPos;
    const TPoint p = c->ToDevice(at);
    TRect deviceRect;
    if (rect)
        deviceRect = c->ToDeviceArea(*rect);
    // The rectangle stays optional down to the drawing call: the local one is passed on just when
    // the caller gave one.
    c->TextOutDevice(p.X, p.Y, options, rect ? &deviceRect : nullptr, q);
    // Moves the position on by the width of the text, so the next output continues the line: from
    // 40, text 25 units wide leaves it at 65. Y stays as it is, and the sum is held at the ends of
    // the int range.
    if (c->State.TextAlign & TA_UPDATECP)
        c->State.CurrentPos.X = ClampToInt(Int64(c->State.CurrentPos.X) + c->TextExtent(q).cx);
    return true;
}

BOOL GetTextExtentPoint32A(HDC dc, const AnsiString& text, TSize* size)
{
    return GetTextExtentPoint32W(dc, AnsiToWide(text), size);
}

BOOL GetTextExtentPoint32W(HDC dc, const WideString& text, TSize* size)
{
    TCanvasImpl* c = FindCanvasImpl(dc);
    if (!c || !size)
        return false;
    // A pending font is settled before measuring, so the size is that of the font the text would
    // be drawn with.
    c->SyncObjects(false, false, true);
    *size = c->TextExtent(WideToQString(text));
    return true;
}

BOOL GetTextMetrics(HDC dc, TEXTMETRIC* metrics)
{
    TCanvasImpl* c = FindCanvasImpl(dc);
    if (!c || !metrics)
        return false;
    c->SyncObjects(false, false, true);
    const QFont font = c->CurrentQFont();
    const QFontMetrics m(font);
    // Qt measures in device pixels, so each length is brought back to the context's logical units.
    // Horizontal and vertical lengths are converted separately, because their scales can differ.
    metrics->tmAscent = c->LengthToLogicalY(m.ascent());
    metrics->tmDescent = c->LengthToLogicalY(m.descent());
    // The sum of the two converted values, so height equals ascent plus descent exactly, whatever
    // rounding did to each.
    metrics->tmHeight = metrics->tmAscent + metrics->tmDescent;
    // The part of the height beyond the font's nominal size: a height of 16 with a size of 13
    // gives 3. It is held at 0 for fonts whose lines are lower than their size.
    metrics->tmInternalLeading = std::max(0, metrics->tmHeight - c->LengthToLogicalY(font.pixelSize()));
    metrics->tmExternalLeading = c->LengthToLogicalY(std::max(0, static_cast<int>(m.leading())));
    metrics->tmAveCharWidth = c->LengthToLogicalX(m.averageCharWidth());
    metrics->tmMaxCharWidth = c->LengthToLogicalX(m.maxWidth());
    // Just two weights are reported, so a font of another weight is described by whether Qt counts
    // it as bold.
    metrics->tmWeight = font.bold() ? FW_BOLD : FW_NORMAL;
    return true;
}

int DrawTextExW(HDC dc, const WideString& text, int count, TRect* rect, UINT format, const DRAWTEXTPARAMS* params)
{
    TCanvasImpl* c = FindCanvasImpl(dc);
    if (!c || !rect)
        return 0;
    c->SyncObjects(false, false, true);
    // The other DrawText functions all end here. The count is in UTF-16 units in this function,
    // and Slice cuts the text before it is laid out.
    return c->DrawTextLogical(Slice(text, count), *rect, format, params);
}

int DrawTextW(HDC dc, const WideString& text, int count, TRect* rect, UINT format)
{
    return DrawTextExW(dc, text, count, rect, format, nullptr);
}

int DrawTextExA(HDC dc, const AnsiString& text, int count, TRect* rect, UINT format, const DRAWTEXTPARAMS* params)
{
    // The count of an ANSI call is in bytes, so the text is cut before it is converted. Afterwards
    // a character of two bytes can be a single unit and the count would no longer fit. The cut
    // text is then passed on with -1, as a whole.
    AnsiString part = text;
    if (count >= 0 && count < static_cast<int>(text.size()))
        part = text.substr(0, static_cast<size_t>(count));
    return DrawTextExW(dc, AnsiToWide(part), -1, rect, format, params);
}

int DrawTextEx(HDC dc, const AnsiString& text, int count, TRect* rect, UINT format, const DRAWTEXTPARAMS* params)
{
    return DrawTextExA(dc, text, count, rect, format, params);
}

int DrawTextA(HDC dc, const AnsiString& text, int count, TRect* rect, UINT format)
{
    return DrawTextExA(dc, text, count, rect, format, nullptr);
}

int DrawText(HDC dc, const AnsiString& text, int count, TRect* rect, UINT format)
{
    // The name without a suffix takes ANSI text, so its count is in bytes, as in DrawTextExA.
    return DrawTextExA(dc, text, count, rect, format, nullptr);
}

// ---------------------------------------------------------------------------------------------------------
// Rectangles

BOOL SetRect(TRect* rect, int left, int top, int right, int bottom)
{
    if (!rect)
        return false;
    *rect = {left, top, right, bottom};
    return true;
}

BOOL SetRectEmpty(TRect* rect)
{
    return SetRect(rect, 0, 0, 0, 0);
}

BOOL IsRectEmpty(const TRect& rect)
{
    // Corners in the wrong order count as empty too, so (5, 0, 2, 9) is empty although its corners
    // lie apart.
    return rect.Right <= rect.Left || rect.Bottom <= rect.Top;
}

BOOL InflateRect(TRect* rect, int dx, int dy)
{
    // Negative amounts shrink the rectangle and can push its edges past each other: (0, 0, 4, 4)
    // by -3 becomes (3, 3, 1, 1), which IsRectEmpty reports as empty.
    if (!rect)
        return false;
    // Held at the ends of the int range, as OffsetRect is.
    rect->Left = ClampToInt(Int64(rect->Left) - dx);
    rect->Right = ClampToInt(Int64(rect->Right) + dx);
    rect->Top = ClampToInt(Int64(rect->Top) - dy);
    rect->Bottom = ClampToInt(Int64(rect->Bottom) + dy);
    return true;
}

BOOL OffsetRect(TRect* rect, int dx, int dy)
{
    if (!rect)
        return false;
    // Held at the ends of the int range: a rectangle moved past them stays off every canvas.
    rect->Left = ClampToInt(Int64(rect->Left) + dx);
    rect->Right = ClampToInt(Int64(rect->Right) + dx);
    rect->Top = ClampToInt(Int64(rect->Top) + dy);
    rect->Bottom = ClampToInt(Int64(rect->Bottom) + dy);
    return true;
}

BOOL IntersectRect(TRect* result, const TRect& rect1, const TRect& rect2)
{
    if (!result)
        return false;
    // Worked out in a local first, so result may be one of the two rectangles passed in.
    TRect r{std::max(rect1.Left, rect2.Left), std::max(rect1.Top, rect2.Top), std::min(rect1.Right, rect2.Right),
            std::min(rect1.Bottom, rect2.Bottom)};
    // Rectangles that just touch share no pixel: (0, 0, 5, 5) and (5, 0, 9, 5) meet with Left and
    // Right both at 5. The result is then set to zeros, so no reversed corners reach the caller.
    if (IsRectEmpty(r)) {
        *result = {};
        return false;
    }
    *result = r;
    return true;
}

BOOL UnionRect(TRect* result, const TRect& rect1, const TRect& rect2)
{
    if (!result)
        return false;
    // An empty rectangle adds nothing, wherever it lies. Joining (0, 0, 0, 0) with (10, 10, 20,
    // 20) gives the second alone and does not stretch to the origin. When both are empty, result
    // takes the second and the call returns false.
    if (IsRectEmpty(rect1)) {
        *result = rect2;
    } else if (IsRectEmpty(rect2)) {
        *result = rect1;
    } else {
        *result = {std::min(rect1.Left, rect2.Left), std::min(rect1.Top, rect2.Top), std::max(rect1.Right, rect2.Right),
                   std::max(rect1.Bottom, rect2.Bottom)};
    }
    return !IsRectEmpty(*result);
}

BOOL PtInRect(const TRect& rect, const TPoint& point)
{
    // Left and top edges are inside, right and bottom edges outside, so (0, 0, 10, 10) holds (9,
    // 9) but not (10, 9). Rectangles side by side thus never share a point.
    return point.X >= rect.Left && point.X < rect.Right && point.Y >= rect.Top && point.Y < rect.Bottom;
}

BOOL EqualRect(const TRect& rect1, const TRect& rect2)
{
    return rect1 == rect2;
}
