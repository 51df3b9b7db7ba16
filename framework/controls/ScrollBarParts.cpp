// Scroll bars the framework draws itself: the parts' places, the picture and the mouse on a bar.
#include "framework/controls/ScrollBarParts.h"

#include "framework/graphics/Gdi.h"

#include <algorithm>

namespace {
// Keeps the thumb of a very long range big enough to grab; a track shorter than this still limits
// it.
constexpr int MinThumbLength = 8;

// The lengths along one bar: arrows at both ends, the track between them, the thumb in the track.
struct TBarSpans {
    int Start;        // where the bar starts along its axis
    int Length;
    int Arrow;
    int Track;
    int Thumb;        // 0 when there is nothing to scroll
    int ThumbStart;   // from the start of the bar
};

// Every part's place comes from here, so painting and hit testing agree. Example: a vertical bar
// 16 wide and 200 high with Range 1000, Page 100 and Position 450 has arrows of 16, a track of
// 168, a thumb of 168 * 100 / 1000 = 16, and ThumbStart 16 + 152 * 450 / 900 = 92.
TBarSpans SpansOf(const TScrollBarLayout& bar)
{
    TBarSpans s{};
    s.Start = bar.Horizontal ? bar.Bar.Left : bar.Bar.Top;
    s.Length = std::max(0, bar.Horizontal ? bar.Bar.Width() : bar.Bar.Height());
    const int thickness = std::max(0, bar.Horizontal ? bar.Bar.Height() : bar.Bar.Width());
    // Arrows are square until the bar gets too short, then they share it: a bar 16 thick and 20
    // long has two arrows of 10 and no track.
    s.Arrow = std::min(thickness, s.Length / 2);
    s.Track = std::max(0, s.Length - 2 * s.Arrow);
    const int maxPosition = bar.MaxPosition();
    if (maxPosition > 0) {
        // The product is taken in 64 bits, since track times page can exceed an int; the lower
        // bound on Range rules out a division by zero.
        const long long share = static_cast<long long>(s.Track) * std::max(0, bar.Page) / std::max(1, bar.Range);
        s.Thumb = static_cast<int>(std::min<long long>(s.Track, std::max<long long>(MinThumbLength, share)));
        // A position outside the range puts the thumb at the nearer end of the track instead of
        // over an arrow.
        const long long position = std::clamp(bar.Position, 0, maxPosition);
        s.ThumbStart = s.Arrow + static_cast<int>((s.Track - s.Thumb) * position / maxPosition);
    } else {
        s.ThumbStart = s.Arrow;
    }
    return s;
}
}  // namespace

// The last position at which a full page is still in view: 900 for Range 1000 and Page 100. Zero
// means everything fits and the bar has nothing to scroll.
int TScrollBarLayout::MaxPosition() const { return std::max(0, Range - Page); }

// The rectangle is in the same coordinates as Bar. When nothing scrolls, the thumb and both page
// parts are empty, so a point on the track then belongs to no part.
TRect TScrollBarLayout::PartRect(TScrollBarPart part) const
{
    const TBarSpans s = SpansOf(*this);
    const bool scrolls = MaxPosition() > 0;
    int from = 0, to = 0;
    switch (part) {
    case spLineUp: from = 0; to = s.Arrow; break;
    case spLineDown: from = s.Length - s.Arrow; to = s.Length; break;
    case spPageUp: from = s.Arrow; to = scrolls ? s.ThumbStart : s.Arrow; break;
    case spPageDown: from = scrolls ? s.ThumbStart + s.Thumb : s.Arrow; to = s.Length - s.Arrow; break;
    case spThumb: from = s.ThumbStart; to = s.ThumbStart + s.Thumb; break;
    default: return TRect();
    }
    if (Horizontal)
        return TRect(Bar.Left + from, Bar.Top, Bar.Left + to, Bar.Bottom);
    return TRect(Bar.Left, Bar.Top + from, Bar.Right, Bar.Top + to);
}

// Looks along the axis and ignores how far the point lies beside the bar, so a held arrow or page
// part keeps repeating while the mouse drifts sideways. The end of each part is exclusive: a
// shared edge belongs to the part that starts there.
TScrollBarPart TScrollBarLayout::PartAlong(int along) const
{
    for (TScrollBarPart part : {spLineUp, spLineDown, spThumb, spPageUp, spPageDown}) {
        const TRect r = PartRect(part);
        if (along >= (Horizontal ? r.Left : r.Top) && along < (Horizontal ? r.Right : r.Bottom))
            return part;
    }
    return spNone;
}

TScrollBarPart TScrollBarLayout::PartAt(TPoint point) const
{
    if (!PtInRect(Bar, point))
        return spNone;
    return PartAlong(Along(point));
}

// The reverse of SpansOf, with thumbStart in Bar's coordinates. In the example there, a thumb at
// 92 on a bar starting at 0 has an offset of 76 and a travel of 152, which gives 76 * 900 / 152 =
// 450.
int TScrollBarLayout::PositionForThumb(int thumbStart) const
{
    const TBarSpans s = SpansOf(*this);
    // At least 1, because a thumb that fills the track leaves no travel to divide by.
    const int travel = std::max(1, s.Track - s.Thumb);
    const int offset = std::clamp(thumbStart - s.Start - s.Arrow, 0, travel);
    return static_cast<int>(static_cast<long long>(offset) * MaxPosition() / travel);
}

void PaintScrollBar(HDC dc, const TScrollBarLayout& bar, TPoint clientOrigin, bool enabled, TScrollBarPart held)
{
    if (bar.Bar.Width() <= 0 || bar.Bar.Height() <= 0)
        return;
    // The layout's coordinates become those of the DC by adding clientOrigin.
    auto onDc = [&](TRect r) {
        return TRect(r.Left + clientOrigin.X, r.Top + clientOrigin.Y, r.Right + clientOrigin.X, r.Bottom + clientOrigin.Y);
    };
    const bool active = enabled && bar.MaxPosition() > 0;
    FillRect(dc, onDc(bar.Bar), static_cast<COLORREF>(ColorToRGB(active ? cl3DLight : clBtnFace)));
    for (TScrollBarPart part : {spLineUp, spLineDown}) {
        TRect r = onDc(bar.PartRect(part));
        UINT state = bar.Horizontal ? (part == spLineUp ? DFCS_SCROLLLEFT : DFCS_SCROLLRIGHT)
                                    : (part == spLineUp ? DFCS_SCROLLUP : DFCS_SCROLLDOWN);
        if (!active)
            state |= DFCS_INACTIVE;
        if (held == part)
            state |= DFCS_PUSHED;
        DrawFrameControl(dc, &r, DFC_SCROLL, state);
    }
    // A disabled bar, or one with nothing to scroll, shows no thumb.
    if (active) {
        TRect thumb = onDc(bar.PartRect(spThumb));
        FillRect(dc, thumb, static_cast<COLORREF>(ColorToRGB(clBtnFace)));
        DrawEdge(dc, &thumb, EDGE_RAISED, BF_RECT);
    }
}

namespace {
// A filled triangle pointing along the bar's direction, centred in r.
void PaintArrowGlyph(HDC dc, const TRect& r, TScrollBarPart part, bool horizontal, COLORREF color)
{
    // In a box of 16 by 16 from 0, size is 4 and the centre 8, so an up arrow has its tip at y 5
    // and its base at y 9, from x 4 to 12.
    const int size = std::max(2, std::min(r.Width(), r.Height()) / 4);
    const int cx = (r.Left + r.Right) / 2, cy = (r.Top + r.Bottom) / 2;
    const bool backward = part == spLineUp;
    TPoint points[3];
    if (horizontal) {
        const int tip = backward ? cx - size / 2 - 1 : cx + size / 2 + 1;
        const int base = backward ? tip + size : tip - size;
        points[0] = {tip, cy};
        points[1] = {base, cy - size};
        points[2] = {base, cy + size};
    } else {
        const int tip = backward ? cy - size / 2 - 1 : cy + size / 2 + 1;
        const int base = backward ? tip + size : tip - size;
        points[0] = {cx, tip};
        points[1] = {cx - size, base};
        points[2] = {cx + size, base};
    }
    const HRGN region = CreatePolygonRgn(points, 3, WINDING);
    FillRgn(dc, region, color);
    // The region is made anew for each glyph and has to be deleted here, or every repaint would
    // leave one behind.
    DeleteObject(region);
}

// Draws a one-pixel border inside r. Right and Bottom are exclusive, hence the minus one.
void FrameBox(HDC dc, const TRect& r, COLORREF color)
{
    FillRect(dc, TRect(r.Left, r.Top, r.Right, r.Top + 1), color);
    FillRect(dc, TRect(r.Left, r.Bottom - 1, r.Right, r.Bottom), color);
    FillRect(dc, TRect(r.Left, r.Top, r.Left + 1, r.Bottom), color);
    FillRect(dc, TRect(r.Right - 1, r.Top, r.Right, r.Bottom), color);
}
}  // namespace

void PaintFlatScrollBar(HDC dc, const TScrollBarLayout& bar, TPoint clientOrigin, bool enabled, TScrollBarPart held,
                        TScrollBarPart hot, TScrollBarLook look, const TScrollBarColors& colors)
{
    // The standard look takes neither the hot part nor the colours into account.
    if (look == blStandard) {
        PaintScrollBar(dc, bar, clientOrigin, enabled, held);
        return;
    }
    if (bar.Bar.Width() <= 0 || bar.Bar.Height() <= 0)
        return;
    auto onDc = [&](TRect r) {
        return TRect(r.Left + clientOrigin.X, r.Top + clientOrigin.Y, r.Right + clientOrigin.X, r.Bottom + clientOrigin.Y);
    };
    const bool active = enabled && bar.MaxPosition() > 0;
    const COLORREF face = static_cast<COLORREF>(ColorToRGB(clBtnFace));
    const COLORREF shadow = static_cast<COLORREF>(ColorToRGB(clBtnShadow));
    FillRect(dc, onDc(bar.Bar), static_cast<COLORREF>(ColorToRGB(colors.Track == clNone ? cl3DLight : colors.Track)));
    const COLORREF glyph = static_cast<COLORREF>(
        ColorToRGB(!active ? clGrayText : colors.Arrow == clNone ? clBtnText : colors.Arrow));
    for (TScrollBarPart part : {spLineUp, spLineDown, spThumb}) {
        if (part == spThumb && !active)
            continue;
        TRect r = onDc(bar.PartRect(part));
        if (r.Width() <= 0 || r.Height() <= 0)
            continue;
        FillRect(dc, r, face);
        FrameBox(dc, r, shadow);
        if (part != spThumb)
            PaintArrowGlyph(dc, r, part, bar.Horizontal, glyph);
        if (!active)
            continue;
        // The highlight comes after face, frame and arrow, because inverting has to act on the
        // finished part. In the other look a held part is drawn sunken even when it is also hot.
        if (look == blFlat) {
            if (part == held || part == hot)
                InvertRect(dc, r);
        } else if (part == held)
            DrawEdge(dc, &r, BDR_SUNKENOUTER, BF_RECT);
        else if (part == hot)
            DrawEdge(dc, &r, EDGE_RAISED, BF_RECT);
    }
}

// --- TScrollBarMouse ---

int TScrollBarMouse::ThumbPosition(const TScrollBarLayout& layout, TPoint mouse) const
{
    // A thumb that has not left its place keeps the position it had: the track is coarser than the range,
    // and a click on the thumb must not move the view.
    const int thumbStart = layout.Along(mouse) - FThumbGrab;
    // With 152 pixels of travel and a MaxPosition of 9900, one pixel covers about 65 positions, so
    // converting the place back would shift the view. Dragging the thumb back to its start also
    // restores the exact position.
    if (thumbStart == FThumbStart)
        return FStartPosition;
    return layout.PositionForThumb(thumbStart);
}

// FHeld tells the state: spNone is idle, anything else is a hold that begins with a button press
// and ends in Release. The layout is fetched again for each message that needs it, since a step or
// a drag may have changed the position.
bool TScrollBarMouse::Handle(TMessage& message)
{
    // The casts keep the sign: while the mouse is captured it can be left of or above the control,
    // and its coordinates are then negative.
    const TPoint mouse{static_cast<SmallInt>(message.LParamLo()), static_cast<SmallInt>(message.LParamHi())};
    switch (message.Msg) {
    case WM_LBUTTONDOWN:
    // The second press of a quick pair arrives as a double click and has to step like the first.
    case WM_LBUTTONDBLCLK: {
        Release();
        for (int bar = 0; bar < FBarCount; ++bar) {
            const TScrollBarLayout layout = Layout(bar);
            const TScrollBarPart part = layout.PartAt(mouse);
            if (part == spNone)
                continue;
            FBar = bar;
            FHeld = part;
            FMouse = mouse;
            FThumbStart = layout.Horizontal ? layout.PartRect(spThumb).Left : layout.PartRect(spThumb).Top;
            // Where in the thumb it was grabbed, so that it does not jump to the mouse. A thumb at
            // 92 pressed at 97 has a grab of 5; with the mouse at 107 it starts at 102.
            FThumbGrab = layout.Along(mouse) - FThumbStart;
            FStartPosition = layout.Position;
            FTrackPosition = layout.Position;
            // Captured, so that moves and the button's release still arrive when the mouse is
            // outside the control.
            FControl->SetMouseCapture(true);
            // An arrow or page part steps at once, and the timer adds further steps after the
            // first delay.
            if (part != spThumb) {
                OnStep(bar, part);
                if (FControl->HandleAllocated())
                    SetTimer(FControl->GetHandle(), TimerId, FirstDelayMs);
            }
            FControl->Invalidate();
            return true;
        }
        return false;
    }
    case WM_MOUSEMOVE:
        if (FHeld == spNone) {
            if (TrackHot) {
                int hotBar = -1;
                TScrollBarPart hot = spNone;
                for (int bar = 0; bar < FBarCount && hot == spNone; ++bar) {
                    hot = Layout(bar).PartAt(mouse);
                    hotBar = hot == spNone ? -1 : bar;
                }
                SetHot(hotBar, hot);
            }
            return false;
        }
        // Kept for the timer, whose message brings no mouse position.
        FMouse = mouse;
        if (FHeld == spThumb) {
            FTrackPosition = ThumbPosition(Layout(FBar), mouse);
            OnThumb(FBar, FTrackPosition, false);
        }
        return true;
    case WM_LBUTTONUP:
        if (FHeld == spNone)
            return false;
        if (FHeld == spThumb) {
            // Computed again from the release point, which may differ from the last move. The hold
            // ends after OnThumb, so TrackPosition still answers during that call.
            FTrackPosition = ThumbPosition(Layout(FBar), mouse);
            OnThumb(FBar, FTrackPosition, true);
        }
        Release();
        return true;
    case WM_TIMER:
        if (message.WParam != TimerId)
            return false;
        if (FHeld == spNone || FHeld == spThumb) {
            Release();
            return true;
        }
        {
            const TScrollBarLayout layout = Layout(FBar);
            // Steps pause while the mouse is off the held part and go on when it returns. Paging
            // also stops once the thumb has come under the mouse.
            if (layout.PartAlong(layout.Along(FMouse)) == FHeld)
                OnStep(FBar, FHeld);
        }
        // After the first tick the same timer is set to the shorter repeat interval. FHeld is
        // asked again because OnStep may have ended the hold.
        if (!FRepeating && FHeld != spNone) {
            FRepeating = true;
            if (FControl->HandleAllocated())
                SetTimer(FControl->GetHandle(), TimerId, RepeatMs);
        }
        return true;
    case WM_CANCELMODE:
    case CM_CANCELMODE:
        Release();
        return false;
    case CM_MOUSELEAVE:
        SetHot(-1, spNone);
        return false;
    default:
        return false;
    }
}

// While the thumb is dragged, gives the position under the mouse; otherwise position is left
// untouched.
bool TScrollBarMouse::TrackPosition(int bar, int& position) const
{
    if (bar != FBar || FHeld != spThumb)
        return false;
    position = FTrackPosition;
    return true;
}

void TScrollBarMouse::SetHot(int bar, TScrollBarPart part)
{
    // Mouse moves within one part would otherwise repaint the control each time.
    if (bar == FHotBar && part == FHot)
        return;
    FHotBar = bar;
    FHot = part;
    FControl->Invalidate();
}

// Does nothing when no part is held. The state is cleared before the capture is given up, so a
// nested call returns at once. OnRelease comes last and gets the saved bar, since FBar is already
// -1.
void TScrollBarMouse::Release()
{
    if (FHeld == spNone)
        return;
    const int bar = FBar;
    FHeld = spNone;
    FBar = -1;
    FRepeating = false;
    if (FControl->HandleAllocated())
        KillTimer(FControl->GetHandle(), TimerId);
    FControl->SetMouseCapture(false);
    FControl->Invalidate();
    if (OnRelease)
        OnRelease(bar);
}
