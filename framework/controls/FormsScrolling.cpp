// Scrolling containers: the control scroll bars, TScrollingWinControl, the scroll box and frames.

#include "framework/controls/Forms.h"

#include "framework/controls/ControlsInternal.h"
#include "framework/controls/FormsInternal.h"
#include "framework/controls/ActnList.h"
#include "framework/controls/MenuText.h"
#include "framework/controls/Menus.h"
#include "framework/controls/StdActns.h"
#include "framework/controls/qt/ApplicationBackend.h"
#include "framework/controls/qt/MenuBackend.h"
#include "framework/controls/qt/WindowBackend.h"
#include "framework/core/SysUtils.h"
#include "framework/core/TextCodec.h"
#include "framework/graphics/Gdi.h"
#include "framework/system/Desktop.h"
#include "framework/system/EventLoop.h"
#include "framework/system/Timers.h"

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <map>
#include <utility>
#include <vector>
#include <string>

using namespace FormsInternal;

// Scrolls a window by moving its child controls and draws the two scroll bars itself. Scroll
// messages, made from mouse input or sent by other code, pass through Dispatch to ScrollByCode,
// which computes a wanted position; SetPosition clamps it and ScrollTo stores it and shifts the
// children. UpdateScrollBars decides which bars are shown from each bar's range and the room
// available, and records the answer in this shared map, which IsScrollBarVisible and CreateParams
// read. With automatic scrolling on, every alignment measures the children again through
// CalcAutoRange and so ends in UpdateScrollBars.
std::map<const TScrollingWinControl*, TScrollFlags>& FormsInternal::ScrollFlags()
{
    static std::map<const TScrollingWinControl*, TScrollFlags> flags;
    return flags;
}

// --- TControlScrollBar ------------------------------------------------------------------------------

void TControlScrollBar::Assign(TPersistent* source)
{
    // The range is copied before the position because SetPosition clamps against it. The kind and
    // the owning container are not copied, so the bar keeps its own place. A null source fails the
    // cast and goes to the base method.
    if (auto* other = dynamic_cast<TControlScrollBar*>(source)) {
        FRange = other->FRange;
        FIncrement = other->FIncrement;
        FVisible = other->FVisible;
        SetPosition(other->FPosition);
        return;
    }
    TPersistent::Assign(source);
}

int TControlScrollBar::ControlSize() const
{
    return FKind == sbHorizontal ? FControl->GetClientWidth() : FControl->GetClientHeight();
}

bool TControlScrollBar::IsScrollBarVisible() const
{
    // Looks the entry up without creating one: a container that has not yet been through
    // UpdateScrollBars has no bars.
    auto it = ScrollFlags().find(FControl);
    if (it == ScrollFlags().end())
        return false;
    return FKind == sbHorizontal ? it->second.Horz : it->second.Vert;
}

void TControlScrollBar::SetPosition(int value)
{
    // The last position is the one that brings the end of the range to the edge of the client
    // area. With a range of 500 and a client extent of 200 the maximum is 300, so a request for
    // 350 becomes 300. A range that fits gives a maximum of 0.
    const int maximum = std::max(0, FRange - ControlSize());
    value = std::clamp(value, 0, maximum);
    if (value == FPosition)
        return;
    FControl->ScrollTo(this, value);
}

void TControlScrollBar::SetRange(int value)
{
    value = std::max(0, value);
    if (value == FRange)
        return;
    FRange = value;
    FControl->UpdateScrollBars();
}

void TControlScrollBar::SetVisible(bool value)
{
    if (value == FVisible)
        return;
    FVisible = value;
    FControl->UpdateScrollBars();
}

// --- TScrollingWinControl ---------------------------------------------------------------------------

TScrollingWinControl::TScrollingWinControl(TComponent* owner)
    : TWinControl(owner), FHorzScrollBar(std::make_unique<TControlScrollBar>(this, sbHorizontal)),
      FVertScrollBar(std::make_unique<TControlScrollBar>(this, sbVertical))
{
    auto message = [](int bar) { return bar == sbHorizontal ? WM_HSCROLL : WM_VSCROLL; };
    // The mouse tracker's bar numbers are cast straight to TScrollBarKind, so they must stay equal
    // to the enum's values. Its callbacks send ordinary scroll messages, which gives mouse input
    // and messages from elsewhere the same path.
    FScrollBarMouse.Layout = [this](int bar) { return ScrollBarLayout(static_cast<TScrollBarKind>(bar)); };
    FScrollBarMouse.OnStep = [this, message](int bar, TScrollBarPart part) {
        const int code = part == spLineUp ? SB_LINEUP : part == spLineDown ? SB_LINEDOWN
                       : part == spPageUp ? SB_PAGEUP : SB_PAGEDOWN;
        Perform(message(bar), static_cast<WPARAM>(code), 0);
    };
    FScrollBarMouse.OnThumb = [this, message](int bar, int position, bool released) {
        Perform(message(bar), MakeWParam(released ? SB_THUMBPOSITION : SB_THUMBTRACK, position), 0);
    };
    FScrollBarMouse.OnRelease = [this, message](int bar) { Perform(message(bar), SB_ENDSCROLL, 0); };
}

// The map is keyed by address, so an entry left behind could be taken over by a later container
// created at the same address.
TScrollingWinControl::~TScrollingWinControl() { ScrollFlags().erase(this); }

void TScrollingWinControl::SetAutoScroll(bool value)
{
    if (value == FAutoScroll)
        return;
    FAutoScroll = value;
    if (value)
        CalcAutoRange();
    else {
        // Both ranges are cleared directly rather than through SetRange, so a single update sees
        // them both gone. That update also brings a scrolled container back to position 0.
        FHorzScrollBar->FRange = 0;
        FVertScrollBar->FRange = 0;
        UpdateScrollBars();
    }
}

TRect TScrollingWinControl::GetNonClientInsets() const { return TWinControl::GetNonClientInsets(); }

void TScrollingWinControl::CreateParams(TCreateParams& params)
{
    TWinControl::CreateParams(params);
    auto it = ScrollFlags().find(this);
    if (it != ScrollFlags().end()) {
        if (it->second.Horz)
            params.Style |= WS_HSCROLL;
        if (it->second.Vert)
            params.Style |= WS_VSCROLL;
    }
}

void TScrollingWinControl::UpdateScrollBars()
{
    // Keeps a nested call, for instance one from WMSize, from starting a second calculation while
    // the flags are half worked out.
    if (FUpdatingScrollBars)
        return;
    FUpdatingScrollBars = true;
    TScrollFlags& flags = ScrollFlags()[this];
    const TScrollFlags old = flags;
    TRect insets = GetNonClientInsets();
    // The client extent without any scroll bar.
    const int rawWidth = FWidth - insets.Left - insets.Right + (old.Vert ? ScrollBarSize : 0);
    const int rawHeight = FHeight - insets.Top - insets.Bottom + (old.Horz ? ScrollBarSize : 0);
    // Each bar takes room from the other direction, so the order matters. With 200 by 100 of raw
    // room, bars 16 wide and ranges of 190 by 150, the vertical bar is needed first; it leaves a
    // width of 184, so the horizontal one is needed too.
    bool vert = FVertScrollBar->FVisible && FVertScrollBar->FRange > rawHeight;
    bool horz = FHorzScrollBar->FVisible && FHorzScrollBar->FRange > rawWidth - (vert ? ScrollBarSize : 0);
    // A horizontal bar may in turn make the vertical one necessary. In the same room, ranges of
    // 250 by 90 need no vertical bar at first, but the horizontal bar leaves a height of 84, which
    // is less than 90.
    if (horz && !vert)
        vert = FVertScrollBar->FVisible && FVertScrollBar->FRange > rawHeight - ScrollBarSize;
    flags.Horz = horz;
    flags.Vert = vert;
    // Released before the size message below, so that WMSize may run this method again with the
    // new flags already stored. If that run reaches the same flags it sends no further message.
    FUpdatingScrollBars = false;
    if (old.Horz != horz || old.Vert != vert) {
        // The outer size has not changed, but the client area has, so the window is told of a new
        // size to lay out its children again.
        Perform(WM_SIZE, SIZE_RESTORED, MakeLParam(GetClientWidth(), GetClientHeight()));
        Invalidate();
    }
    // Keep the positions inside the new limits.
    for (TControlScrollBar* bar : {FHorzScrollBar.get(), FVertScrollBar.get()}) {
        // A hidden bar has a maximum of 0, so hiding it scrolls its children back to the origin.
        // For a shown bar with a range of 300 and a client extent of 250, a position of 120 is
        // pulled back to 50.
        const bool shown = bar->FKind == sbHorizontal ? horz : vert;
        const int maximum = shown ? std::max(0, bar->FRange - bar->ControlSize()) : 0;
        if (bar->FPosition > maximum)
            ScrollTo(bar, maximum);
    }
}

void TScrollingWinControl::ScrollTo(TControlScrollBar* bar, int position)
{
    // Children move against the scroll direction: going from position 0 to 30 gives a delta of
    // -30. The position is not clamped here, so callers must pass one within the limits. It is
    // stored before the children move, so a CalcAutoRange run during the move adds the new value.
    const int delta = bar->FPosition - position;
    bar->FPosition = position;
    if (bar->FKind == sbHorizontal)
        ScrollBy(delta, 0);
    else
        ScrollBy(0, delta);
    Invalidate();
}

void TScrollingWinControl::CalcAutoRange()
{
    if (!FAutoScroll)
        return;
    int right = 0, bottom = 0;
    for (int i = 0; i < GetControlCount(); ++i) {
        TControl* c = GetControl(i);
        // Hidden children need no room, and aligned ones take their extent from the client area,
        // so neither may determine the range. If no other children remain, both ranges become 0.
        if (!c->GetVisible() || c->GetAlign() != alNone)
            continue;
        // A child's Left is relative to the scrolled client area, so adding the position back
        // gives its place in the full content. A child 100 wide at Left -20, scrolled by 50, ends
        // at 130 wherever the container is scrolled to.
        right = std::max(right, c->GetLeft() + c->GetWidth() + FHorzScrollBar->FPosition);
        bottom = std::max(bottom, c->GetTop() + c->GetHeight() + FVertScrollBar->FPosition);
    }
    FHorzScrollBar->FRange = right;
    FVertScrollBar->FRange = bottom;
    UpdateScrollBars();
}

void TScrollingWinControl::AlignControls(TControl* control, TRect& rect)
{
    // The base places the children first, so that the range is measured from their final bounds.
    TWinControl::AlignControls(control, rect);
    if (!ComponentState().Contains(csDestroying))
        CalcAutoRange();
}

void TScrollingWinControl::ScrollInView(TControl* control)
{
    if (!control || control->GetParent() != this)
        return;
    const TRect client = GetClientRect();
    // A negative Left is exactly the amount hidden, so adding it to the position uncovers the
    // child: position 80 and Left -30 give 50. On the far side the overhang past the client edge
    // is added instead. A child already in view moves nothing.
    if (control->GetLeft() < 0)
        FHorzScrollBar->SetPosition(FHorzScrollBar->FPosition + control->GetLeft());
    else if (control->GetLeft() + control->GetWidth() > client.Right)
        FHorzScrollBar->SetPosition(FHorzScrollBar->FPosition + control->GetLeft() + control->GetWidth() - client.Right);
    if (control->GetTop() < 0)
        FVertScrollBar->SetPosition(FVertScrollBar->FPosition + control->GetTop());
    else if (control->GetTop() + control->GetHeight() > client.Bottom)
        FVertScrollBar->SetPosition(FVertScrollBar->FPosition + control->GetTop() + control->GetHeight() - client.Bottom);
}

bool TScrollingWinControl::WheelStep(TControlScrollBar* bar, int notches)
{
    // Refusing the step lets the caller try the other bar, and lets the wheel go unhandled when
    // neither is shown.
    if (!bar->IsScrollBarVisible())
        return false;
    // Three lines a notch, as the platform's wheel does elsewhere. At an end the notch is still taken, so
    // a container around this one does not start to move instead.
    bar->SetPosition(bar->FPosition + notches * bar->FIncrement * 3);
    return true;
}

// Shift turns the wheel sideways; a container that scrolls only sideways takes the plain wheel that way.
bool TScrollingWinControl::DoMouseWheelDown(TShiftState shift, TPoint)
{
    if (shift.Contains(ssShift))
        return WheelStep(FHorzScrollBar.get(), 1);
    return WheelStep(FVertScrollBar.get(), 1) || WheelStep(FHorzScrollBar.get(), 1);
}

bool TScrollingWinControl::DoMouseWheelUp(TShiftState shift, TPoint)
{
    if (shift.Contains(ssShift))
        return WheelStep(FHorzScrollBar.get(), -1);
    return WheelStep(FVertScrollBar.get(), -1) || WheelStep(FHorzScrollBar.get(), -1);
}

bool TScrollingWinControl::DoMouseHWheel(TShiftState, int wheelDelta, TPoint)
{
    // Only the sign of the delta counts: a delta of 240 moves one notch, like a delta of 120. Zero
    // is reported as not handled.
    return wheelDelta != 0 && WheelStep(FHorzScrollBar.get(), wheelDelta > 0 ? 1 : -1);
}

void TScrollingWinControl::Dispatch(TMessage& message)
{
    switch (message.Msg) {
    case WM_HSCROLL: { TWMScroll m(message); WMHScroll(m); break; }
    case WM_VSCROLL: { TWMScroll m(message); WMVScroll(m); break; }
    default: TWinControl::Dispatch(message); break;
    }
}

namespace {
// trackPosition: the full position of the thumb being dragged on the bar, or -1.
void ScrollByCode(TControlScrollBar* bar, const TWMScroll& message, int trackPosition)
{
    // The new position may fall below 0 or past the end here; SetPosition clamps it at the bottom.
    int position = bar->GetPosition();
    switch (message.ScrollCode()) {
    case SB_LINEUP: position -= bar->GetIncrement(); break;
    case SB_LINEDOWN: position += bar->GetIncrement(); break;
    case SB_PAGEUP: position -= bar->ControlSize(); break;
    case SB_PAGEDOWN: position += bar->ControlSize(); break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: {
        // The message has room for 16 bits of the position, which is never negative; a dragged thumb of a
        // longer range gives the rest.
        position = static_cast<Word>(message.Pos());
        // The low 16 bits must agree before the full value is used, so a message unrelated to the
        // drag keeps its own position. A thumb at 70000 arrives as 4464, which matches 70000 &
        // 0xFFFF, and 70000 is restored.
        if (trackPosition >= 0 && (trackPosition & 0xFFFF) == position)
            position = trackPosition;
        break;
    }
    case SB_TOP: position = 0; break;
    case SB_BOTTOM: position = bar->GetRange(); break;
    // SB_ENDSCROLL, sent when the mouse lets go, ends here and moves nothing.
    default: return;
    }
    bar->SetPosition(position);
}
}  // namespace

TScrollBarLayout TScrollingWinControl::ScrollBarLayout(TScrollBarKind kind) const
{
    const TControlScrollBar* bar = kind == sbHorizontal ? FHorzScrollBar.get() : FVertScrollBar.get();
    TScrollBarLayout layout;
    layout.Horizontal = kind == sbHorizontal;
    // The bars lie just outside the client area, in client coordinates, and neither covers the
    // corner between them. A hidden bar leaves the rectangle as constructed, which ScrollPartRect
    // checks by its width.
    if (bar->IsScrollBarVisible()) {
        const int width = GetClientWidth(), height = GetClientHeight();
        layout.Bar = layout.Horizontal ? TRect(0, height, width, height + ScrollBarSize)
                                       : TRect(width, 0, width + ScrollBarSize, height);
    }
    layout.Position = bar->FPosition;
    layout.Page = bar->ControlSize();
    layout.Range = bar->FRange;
    return layout;
}

int TScrollingWinControl::TrackPosition(TScrollBarKind kind) const
{
    int position = -1;
    // The tracker fills in the position only while it reports success; the condition is evaluated
    // before the value is read.
    return FScrollBarMouse.TrackPosition(kind, position) ? position : -1;
}

TRect TScrollingWinControl::ScrollPartRect(TScrollBarKind kind, TScrollBarPart part) const
{
    const TScrollBarLayout layout = ScrollBarLayout(kind);
    return layout.Bar.Width() > 0 ? layout.PartRect(part) : TRect();
}

void TScrollingWinControl::WndProc(TMessage& message)
{
    // The mouse tracker sees every message first, and what it takes never reaches Dispatch.
    if (FScrollBarMouse.Handle(message))
        return;
    TWinControl::WndProc(message);
}

void TScrollingWinControl::WMHScroll(TWMScroll& message)
{
    // Zero means the window's own scroll bar; any other value names a separate scroll bar control,
    // whose messages must not move this container.
    if (message.ScrollBar() == 0)
        ScrollByCode(FHorzScrollBar.get(), message, TrackPosition(sbHorizontal));
    else
        DefaultHandler(message.Message);
}

void TScrollingWinControl::WMVScroll(TWMScroll& message)
{
    if (message.ScrollBar() == 0)
        ScrollByCode(FVertScrollBar.get(), message, TrackPosition(sbVertical));
    else
        DefaultHandler(message.Message);
}

void TScrollingWinControl::WMSize(TWMSize& message)
{
    TWinControl::WMSize(message);
    if (!FUpdatingScrollBars)
        UpdateScrollBars();
}

void TScrollingWinControl::WMNCPaint(TMessage& message)
{
    TWinControl::WMNCPaint(message);
    const HDC dc = static_cast<HDC>(message.LParam);
    if (dc == 0)
        return;
    // The layout is in client coordinates while painting here uses window coordinates, so the
    // insets serve as the offset.
    const TRect insets = GetNonClientInsets();
    for (TScrollBarKind kind : {sbVertical, sbHorizontal})
        PaintScrollBar(dc, ScrollBarLayout(kind), {insets.Left, insets.Top}, GetEnabled(), FScrollBarMouse.HeldPart(kind));
}

// --- TScrollBox, TCustomFrame ----------------------------------------------------------------------------

TScrollBox::TScrollBox(TComponent* owner) : TScrollingWinControl(owner)
{
    FControlStyle = TControlStyle{csAcceptsControls, csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks};
    SetBounds(0, 0, 185, 41);
    SetColor(clBtnFace);
    SetParentColor(true);
}

void TScrollBox::SetBorderStyle(TBorderStyle value)
{
    if (value == FBorderStyle)
        return;
    FBorderStyle = value;
    // The border is a window style set in CreateParams, so the window has to be created again. The
    // size message after it is needed because the border changes the client area while the outer
    // bounds stay the same.
    RecreateWnd();
    Perform(WM_SIZE, SIZE_RESTORED, MakeLParam(GetClientWidth(), GetClientHeight()));
}

void TScrollBox::CreateParams(TCreateParams& params)
{
    TScrollingWinControl::CreateParams(params);
    // The border is either a sunken edge or a plain line, never both, depending on the 3D setting.
    if (FBorderStyle == bsSingle) {
        if (GetCtl3D())
            params.ExStyle |= WS_EX_CLIENTEDGE;
        else
            params.Style |= WS_BORDER;
    }
}

TCustomFrame::TCustomFrame(TComponent* owner) : TScrollingWinControl(owner)
{
    FControlStyle = TControlStyle{csAcceptsControls, csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks};
    SetBounds(0, 0, 320, 240);
    SetParentColor(true);
}

// --- TCustomForm ------------------------------------------------------------------------------------
