// Three-dimensional frames, edges and frame controls, all in the classic system colours so that the
// pictures do not depend on a desktop theme.
#include "framework/graphics/Gdi.h"
#include "framework/graphics/Graphics.h"

#include "framework/graphics/qt/CanvasBackend.h"

#include <algorithm>
#include <climits>

namespace {

// Paints a half-open logical rectangle: Right and Bottom are not covered. An empty or inverted one
// is dropped before conversion to device coordinates, so callers may pass whatever their
// arithmetic leaves.
void Fill(TCanvasImpl& dc, const TRect& logical, TColor color)
{
    if (logical.Right <= logical.Left || logical.Bottom <= logical.Top)
        return;
    dc.PaintSolid(TRegionData::FromRect(dc.ToDevice(logical)), ColorToPixel(color), R2_COPYPEN);
}

// Draws a frame one unit thick on the chosen sides and shrinks r past it, so a second call draws
// directly inside the first. Right and bottom are painted last, which gives the top-right and
// bottom-left corners the bottomRight colour.
void Border(TCanvasImpl& dc, TRect& r, UINT sides, TColor topLeft, TColor bottomRight)
{
    if (sides & BF_LEFT)
        Fill(dc, {r.Left, r.Top, r.Left + 1, r.Bottom}, topLeft);
    if (sides & BF_TOP)
        Fill(dc, {r.Left, r.Top, r.Right, r.Top + 1}, topLeft);
    if (sides & BF_RIGHT)
        Fill(dc, {r.Right - 1, r.Top, r.Right, r.Bottom}, bottomRight);
    if (sides & BF_BOTTOM)
        Fill(dc, {r.Left, r.Bottom - 1, r.Right, r.Bottom}, bottomRight);
    // The sides move in only after all four strips are painted, because each strip is measured
    // from the full rectangle.
    if (sides & BF_LEFT)
        ++r.Left;
    if (sides & BF_TOP)
        ++r.Top;
    if (sides & BF_RIGHT)
        --r.Right;
    if (sides & BF_BOTTOM)
        --r.Bottom;
}

// Draws up to two nested borders, outer then inner, and optionally fills what is left. With both
// borders on all sides, a rectangle 0, 0, 20, 20 has the interior 2, 2, 18, 18, which the caller
// gets back only with BF_ADJUST.
bool EdgeOn(TCanvasImpl& dc, TRect& rect, UINT edge, UINT flags)
{
    TRect r = rect;
    const bool soft = (flags & BF_SOFT) != 0;
    const UINT sides = flags & BF_RECT;
    if (edge & BDR_OUTER) {
        TColor tl, br;
        // BF_MONO is tested before BF_FLAT and wins if both are set; either one makes raised and
        // sunken edges look alike.
        if (flags & BF_MONO) {
            tl = br = clWindowFrame;
        } else if (flags & BF_FLAT) {
            tl = br = clBtnShadow;
        } else if (edge & BDR_RAISEDOUTER) {
            // BF_SOFT exchanges the two top-left shades between the borders: a soft raised edge
            // has clBtnHighlight outside and cl3DLight inside, a plain one the reverse.
            // Bottom-right colours do not change.
            tl = soft ? clBtnHighlight : cl3DLight;
            br = cl3DDkShadow;
        } else {
            tl = soft ? cl3DDkShadow : clBtnShadow;
            br = clBtnHighlight;
        }
        Border(dc, r, sides, tl, br);
    }
    if (edge & BDR_INNER) {
        TColor tl, br;
        if (flags & BF_MONO) {
            tl = br = clWindow;
        } else if (flags & BF_FLAT) {
            tl = br = clBtnFace;
        } else if (edge & BDR_RAISEDINNER) {
            tl = soft ? cl3DLight : clBtnHighlight;
            br = clBtnShadow;
        } else {
            tl = soft ? clBtnShadow : cl3DDkShadow;
            br = cl3DLight;
        }
        Border(dc, r, sides, tl, br);
    }
    // By now r has been shrunk by the borders, so the fill cannot cover them.
    if (flags & BF_MIDDLE)
        Fill(dc, r, (flags & BF_MONO) ? clWindow : clBtnFace);
    if (flags & BF_ADJUST)
        rect = r;
    return true;
}

// A filled triangle pointing in direction (0 up, 1 down, 2 left, 3 right) centred in r.
void Arrow(TCanvasImpl& dc, const TRect& r, int direction, TColor color)
{
    const int size = std::min(r.Width(), r.Height());
    // The depth is the number of one-unit slices from tip to base, about a quarter of the shorter
    // side and at least 2. A side of 13 gives (13 + 1) / 4 = 3.
    const int depth = std::max(2, (size + 1) / 4);
    const int cx = r.Left + r.Width() / 2;
    const int cy = r.Top + r.Height() / 2;
    for (int i = 0; i < depth; ++i) {
        // Up and left start at the tip and widen, down and right start at the base and narrow. At
        // depth 3 a down arrow has half-widths 2, 1, 0, so its rows are 5, 3 and 1 wide.
        const int half = (direction == 0 || direction == 2) ? i : depth - 1 - i;
        if (direction <= 1) {
            const int y = cy - depth / 2 + i;
            Fill(dc, {cx - half, y, cx + half + 1, y + 1}, color);
        } else {
            const int x = cx - depth / 2 + i;
            Fill(dc, {x, cy - half, x + 1, cy + half + 1}, color);
        }
    }
}

} // namespace

BOOL DrawEdge(HDC dc, TRect* rect, UINT edge, UINT flags)
{
    TCanvasImpl* c = FindCanvasImpl(dc);
    if (!c || !rect)
        return false;
    return EdgeOn(*c, *rect, edge, flags);
}

// Draws push buttons, check boxes, radio buttons, scroll buttons and the size grip, using EdgeOn
// for the frames. The caller's rect changes only for a push button with DFCS_ADJUSTRECT. Other
// types draw nothing and return false.
BOOL DrawFrameControl(HDC dc, TRect* rect, UINT type, UINT state)
{
    TCanvasImpl* c = FindCanvasImpl(dc);
    if (!c || !rect)
        return false;
    TCanvasImpl& d = *c;
    const bool pushed = (state & DFCS_PUSHED) != 0;
    const bool flat = (state & DFCS_FLAT) != 0;
    const bool mono = (state & DFCS_MONO) != 0;
    const bool inactive = (state & DFCS_INACTIVE) != 0;
    // Flat takes precedence over mono here, so EdgeOn never receives both flags from this
    // function.
    const UINT style = flat ? BF_FLAT : mono ? BF_MONO : 0;
    if (type == DFC_BUTTON) {
        // The low byte selects the kind of control; pushed, checked, inactive and the other
        // modifiers are higher bits.
        const UINT kind = state & 0xFF;
        if (kind & DFCS_BUTTONPUSH) {
            TRect r = *rect;
            // BF_ADJUST acts on the copy r, which then holds the interior in case the caller asked
            // for it.
            EdgeOn(d, r, pushed ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT | BF_MIDDLE | BF_ADJUST | style | (pushed ? 0 : BF_SOFT));
            if (state & DFCS_ADJUSTRECT)
                *rect = r;
            return true;
        }
        // Check boxes and radio buttons: a 13 x 13 box at the left, centred vertically.
        const int box = 13;
        // In a rectangle 20 high the box starts (20 - 13) / 2 = 3 below the top and ends at 16.
        const TRect r{rect->Left, rect->Top + (rect->Height() - box) / 2, rect->Left + box,
                      rect->Top + (rect->Height() - box) / 2 + box};
        const bool threeState = (kind & DFCS_BUTTON3STATE) != 0;
        // The grey face marks a box that is disabled, held down, or in the checked state of a
        // three-state box; that last case also gets a grey mark.
        const TColor face = (inactive || pushed || (threeState && (state & DFCS_CHECKED))) ? clBtnFace : clWindow;
        const TColor mark = (inactive || threeState) ? clBtnShadow : clWindowText;
        if (kind & (DFCS_BUTTONRADIO | DFCS_BUTTONRADIOIMAGE | DFCS_BUTTONRADIOMASK)) {
            const TRect circle{r.Left, r.Top, r.Left + 12, r.Top + 12};
            // Three concentric discs, each one unit further in than the last. Subtracting one from
            // the next leaves the rings that form the round border.
            const TRegionData outer = TRegionData::FromRoundRect(d.ToDevice(circle), 12, 12);
            const TRegionData middle = TRegionData::FromRoundRect(d.ToDevice(TRect{circle.Left + 1, circle.Top + 1, circle.Right - 1, circle.Bottom - 1}), 10, 10);
            const TRegionData inner = TRegionData::FromRoundRect(d.ToDevice(TRect{circle.Left + 2, circle.Top + 2, circle.Right - 2, circle.Bottom - 2}), 8, 8);
            const TPoint centre = d.ToDevice(circle.Left + 6, circle.Top + 6);
            // Splits a ring along the diagonal through the centre and paints the halves in two
            // colours, as light from the top left would. A pixel at offset (-3, 1) sums to -2 and
            // is top-left; (2, -2) sums to 0 and is bottom-right.
            auto ring = [&](const TRegionData& area, TColor topLeft, TColor bottomRight) {
                TRegionData tl, br;
                for (const auto& row : area.Rows())
                    for (const auto& span : row.Spans)
                        for (int x = span.X1; x < span.X2; ++x)
                            ((x - centre.X) + (row.Y - centre.Y) < 0 ? tl : br).AddSpan(row.Y, x, x + 1);
                d.PaintSolid(tl, ColorToPixel(topLeft), R2_COPYPEN);
                d.PaintSolid(br, ColorToPixel(bottomRight), R2_COPYPEN);
            };
            // The mask is the bare silhouette in pixel value 0, so it returns before any ring,
            // face or dot is drawn.
            if (kind & DFCS_BUTTONRADIOMASK) {
                d.PaintSolid(outer, 0, R2_COPYPEN);
                return true;
            }
            if (flat || mono) {
                ring(TRegionData::Combine(outer, middle, RGN_DIFF), flat ? clBtnShadow : clWindowFrame, flat ? clBtnShadow : clWindowFrame);
            } else {
                // Dark at the top left and light at the bottom right on both rings makes the
                // circle look sunken, with the same colours as a plain sunken edge from EdgeOn.
                ring(TRegionData::Combine(outer, middle, RGN_DIFF), clBtnShadow, clBtnHighlight);
                ring(TRegionData::Combine(middle, inner, RGN_DIFF), cl3DDkShadow, cl3DLight);
            }
            d.PaintSolid(inner, ColorToPixel(face), R2_COPYPEN);
            // The dot spans units 4 to 8 of the 12-unit circle, which centres it.
            if (state & DFCS_CHECKED)
                d.PaintSolid(TRegionData::FromRoundRect(d.ToDevice(TRect{circle.Left + 4, circle.Top + 4, circle.Left + 8, circle.Top + 8}), 4, 4),
                             ColorToPixel(mark), R2_COPYPEN);
            return true;
        }
        TRect inner = r;
        // The two sunken borders take 2 units from each side, so the 13-unit box leaves a 9 x 9
        // interior. The tick covers units 1 to 7 of it in both directions, leaving a margin of one
        // all round.
        EdgeOn(d, inner, EDGE_SUNKEN, BF_RECT | BF_ADJUST | style);
        Fill(d, inner, face);
        if (state & DFCS_CHECKED) {
            // The classic tick: seven columns of three pixels, down then up.
            static constexpr int rows[7] = {2, 3, 4, 3, 2, 1, 0};
            for (int i = 0; i < 7; ++i)
                Fill(d, {inner.Left + 1 + i, inner.Top + 1 + rows[i], inner.Left + 2 + i, inner.Top + 4 + rows[i]}, mark);
        }
        return true;
    }
    if (type == DFC_SCROLL) {
        TRect r = *rect;
        const UINT kind = state & 0xFF;
        // The grip is three pairs of diagonals across the bottom-right corner, at distances 1 and
        // 2, 5 and 6, 9 and 10. The highlight is the one nearer the corner, and the untouched
        // distances between pairs show the face colour.
        if (kind == DFCS_SCROLLSIZEGRIP) {
            Fill(d, r, clBtnFace);
            for (int i = 0; i < 3; ++i) {
                const int offset = 4 * i + 1;
                const TColor colors[2] = {clBtnHighlight, clBtnShadow};
                for (int k = 0; k < 2; ++k) {
                    const int o = offset + k;
                    // Goes j columns left and o - j rows up, so the diagonal at distance o has o +
                    // 1 pixels; the test against the width stops it at the left edge.
                    for (int j = 0; j <= o && j < r.Width(); ++j)
                        Fill(d, {r.Right - 1 - j, r.Bottom - 1 - (o - j), r.Right - j, r.Bottom - (o - j)}, colors[k]);
                }
            }
            return true;
        }
        // A pressed button gets a single flat border in place of the two raised ones. A flat
        // button keeps the same two-border frame whether pressed or not, and only its arrow moves.
        if (pushed && !flat)
            EdgeOn(d, r, BDR_OUTER, BF_RECT | BF_MIDDLE | BF_ADJUST | BF_FLAT);
        else
            EdgeOn(d, r, EDGE_RAISED, BF_RECT | BF_MIDDLE | BF_ADJUST | style | BF_SOFT);
        if (pushed)
            OffsetRect(&r, 1, 1);
        int direction = 1;
        switch (kind) {
        case DFCS_SCROLLUP: direction = 0; break;
        case DFCS_SCROLLLEFT: direction = 2; break;
        case DFCS_SCROLLRIGHT: direction = 3; break;
        // Any kind not listed above, the down button among them, gets the down arrow.
        default: direction = 1; break;
        }
        // The disabled look is an embossed arrow: a highlight copy one unit down and right, drawn
        // first so that the grey arrow covers all but its lower-right rim.
        if (inactive) {
            TRect shadow = r;
            OffsetRect(&shadow, 1, 1);
            Arrow(d, shadow, direction, clBtnHighlight);
        }
        Arrow(d, r, direction, inactive ? clBtnShadow : clBtnText);
        return true;
    }
    return false;
}

// Draws width nested one-pixel rings from the outside in, then shrinks rect by the full width,
// including rings that were passed over. A null canvas leaves rect alone. The canvas's pen keeps
// width 1 and, if a ring was drawn, bottomColor.
void Frame3D(TCanvas* canvas, TRect& rect, TColor topColor, TColor bottomColor, int width)
{
    if (!canvas)
        return;
    canvas->GetPen()->SetWidth(1);
    // Ring i lies on the columns left + i and right - i and the rows top + i and bottom - i. Only the rings
    // with a line across the canvas's drawable box (a pixel of slack each side) can show: the others are
    // passed over, so a width anywhere in the int range costs a few rings per pixel of the box.
    const Int64 left = rect.Left, top = rect.Top, right = Int64(rect.Right) - 1, bottom = Int64(rect.Bottom) - 1;
    // A negative width counts as 0: no ring is drawn and rect is not enlarged.
    const Int64 rings = std::max(width, 0);
    const TRect box = canvas->GetClipRect();
    const Int64 boxLeft = Int64(box.Left) - 1, boxRight = Int64(box.Right) + 1;
    const Int64 boxTop = Int64(box.Top) - 1, boxBottom = Int64(box.Bottom) + 1;
    // The rings [first, last) whose line at start + sign * i lies in [low, high].
    struct TSpan {
        Int64 First, Last;
    };
    // Solves the condition for i and cuts the result to the rings that exist. With left = -1000
    // and columns -1 to 101 in reach, rings 999 up to but not including 1102 qualify. A side that
    // never reaches the box yields Last <= First, which the drawing loop skips.
    auto along = [rings](Int64 start, int sign, Int64 low, Int64 high) {
        const TSpan span = sign > 0 ? TSpan{low - start, high - start + 1} : TSpan{start - high, start - low + 1};
        return TSpan{std::max<Int64>(span.First, 0), std::min(span.Last, rings)};
    };
    TSpan spans[] = {along(left, 1, boxLeft, boxRight), along(right, -1, boxLeft, boxRight),
                     along(top, 1, boxTop, boxBottom), along(bottom, -1, boxTop, boxBottom)};
    // Sorting by first ring lets one forward pass cover the union of the four spans in order from
    // outermost to innermost.
    std::sort(std::begin(spans), std::end(spans), [](const TSpan& a, const TSpan& b) { return a.First < b.First; });
    // Coordinates off the canvas stay within a quarter of the int range, so the lines between them hold.
    auto within = [](Int64 at) { return static_cast<int>(std::clamp<Int64>(at, INT_MIN / 4, INT_MAX / 4)); };
    Int64 next = 0;
    // next is the first ring not yet drawn, so overlapping spans do not repeat work: after [0, 5),
    // the span [3, 8) resumes at 5.
    for (const TSpan& span : spans)
        for (Int64 i = std::max(next, span.First); i < span.Last; ++i) {
            const int l = within(left + i), t = within(top + i), r = within(right - i), b = within(bottom - i);
            canvas->GetPen()->SetColor(topColor);
            const TPoint first[] = {{l, b}, {l, t}, {r, t}};
            canvas->Polyline(first, 3);
            canvas->GetPen()->SetColor(bottomColor);
            // The last point lies one column beyond the left side because a classic GDI polyline
            // leaves out its final pixel; stopping at the side itself would miss the corner. Drawn
            // second, this line gives the two shared corners bottomColor.
            const TPoint second[] = {{r, t}, {r, b}, {within(left + i - 1), b}};
            canvas->Polyline(second, 3);
            next = i + 1;
        }
    // A rectangle 0, 0, 100, 50 with width 2 becomes 2, 2, 98, 48; the added 1 restores the
    // exclusive right and bottom edges.
    rect.Left = within(left + rings);
    rect.Top = within(top + rings);
    rect.Right = within(right + 1 - rings);
    rect.Bottom = within(bottom + 1 - rings);
}
