// Scroll bars that the framework draws itself beside a control's client area (the lists it draws, a combo
// box's drop-down, the bars of forms and scroll boxes): where the arrows, the track and the thumb lie, the
// picture, and the mouse on a bar. The controls keep their own scrolling; this unit only turns the mouse into
// steps, pages and thumb positions.
#pragma once

#include "framework/controls/Controls.h"

#include <functional>

enum TScrollBarPart { spNone, spLineUp, spLineDown, spPageUp, spPageDown, spThumb };

// How a bar looks. Standard: raised arrow buttons and thumb on a dotted-grey track. Flat: a plain track, plain
// arrow buttons with arrow glyphs and a plain thumb; the part under the mouse shows inverted. Hot track: the
// same plain bar, but the part under the mouse shows raised.
enum TScrollBarLook { blStandard, blFlat, blHotTrack };

// The colours of a flat bar; clNone takes the standard colour (the track's light grey, the button text).
struct TScrollBarColors {
    TColor Track = clNone;
    TColor Arrow = clNone;
};

// One bar, in the control's client coordinates. Position, Page and Range are in the control's own units
// (rows, pixels): Page units show at once out of Range, from Position on.
struct TScrollBarLayout {
    TRect Bar;                 // the whole bar; empty when the bar is not shown
    bool Horizontal = false;
    int Position = 0;
    int Page = 0;
    int Range = 0;

    int MaxPosition() const;
    // A part's rectangle: the arrows at the ends, the track between them split by the thumb. With nothing
    // to scroll the thumb is empty and the track is one page-down part.
    TRect PartRect(TScrollBarPart part) const;
    TScrollBarPart PartAt(TPoint point) const;
    // The part at a place along the bar, wherever the point is across it.
    TScrollBarPart PartAlong(int along) const;
    int Along(TPoint point) const { return Horizontal ? point.X : point.Y; }
    // The position whose thumb starts at `thumbStart` along the bar, within the range.
    int PositionForThumb(int thumbStart) const;
};

// Draws the bar on dc, where the client area's top-left corner lies at `clientOrigin`. A bar with nothing to
// scroll, or of a disabled control, shows grey arrows and no thumb; the part held shows pushed.
void PaintScrollBar(HDC dc, const TScrollBarLayout& bar, TPoint clientOrigin, bool enabled, TScrollBarPart held);
// Draws the bar in a flat look (blFlat or blHotTrack; blStandard draws as PaintScrollBar). `hot` is the
// part under the mouse.
void PaintFlatScrollBar(HDC dc, const TScrollBarLayout& bar, TPoint clientOrigin, bool enabled, TScrollBarPart held,
                        TScrollBarPart hot, TScrollBarLook look, const TScrollBarColors& colors);

// The mouse on the bars of one control. A press on an arrow or on the track steps at once, then again on the
// control's window timer while the button is held and the mouse stays on that part (after a first pause,
// then quicker), so a page part stops once the thumb reaches the mouse. A press on the thumb drags it. The
// control says where its bars are and what a step or a thumb move does.
class TScrollBarMouse {
public:
    static constexpr UINT TimerId = 0x5C01;
    static constexpr Cardinal FirstDelayMs = 400;
    static constexpr Cardinal RepeatMs = 50;

    explicit TScrollBarMouse(TWinControl* control, int barCount = 1) : FControl(control), FBarCount(barCount) {}

    // The bar with that index as shown now.
    std::function<TScrollBarLayout(int bar)> Layout;
    // One step of an arrow or a page of the track.
    std::function<void(int bar, TScrollBarPart part)> OnStep;
    // The thumb moved to `position`; `released` on the last move, when the button is let go.
    std::function<void(int bar, int position, bool released)> OnThumb;
    // The mouse let go of the bar (released, or the mouse mode cancelled).
    std::function<void(int bar)> OnRelease;

    // Takes the mouse messages and the timer that belong to the bars. A cancel-mode message releases the
    // bar and is left to the control too.
    bool Handle(TMessage& message);
    TScrollBarPart HeldPart(int bar) const { return bar == FBar ? FHeld : spNone; }
    // With TrackHot the mouse moving over the bars (no button held) keeps the part under it, and the control
    // is repainted when that part changes or the mouse leaves the control. The moves still reach the control.
    bool TrackHot = false;
    TScrollBarPart HotPart(int bar) const { return bar == FHotBar ? FHot : spNone; }
    // While the bar's thumb is dragged: the position it stands for, in full (a scroll message carries only
    // 16 bits of it).
    bool TrackPosition(int bar, int& position) const;
    void Release();

private:
    TWinControl* FControl;
    int FBarCount;
    int FBar = -1;
    TScrollBarPart FHeld = spNone;
    TPoint FMouse{0, 0};
    int FThumbGrab = 0;          // where in the thumb the mouse took it
    int FThumbStart = 0;         // where the thumb was when taken
    int FStartPosition = 0;      // the position then
    int FTrackPosition = 0;      // the position of the last thumb move
    bool FRepeating = false;
    int FHotBar = -1;
    TScrollBarPart FHot = spNone;
    void SetHot(int bar, TScrollBarPart part);
    int ThumbPosition(const TScrollBarLayout& layout, TPoint mouse) const;
};
