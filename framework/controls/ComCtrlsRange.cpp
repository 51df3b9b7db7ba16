// Controls over a range of positions: the up-down buttons, the progress bar and the track bar, painted
// with the canvas in the classic look.
#include "framework/controls/ComCtrls.h"
#include "framework/controls/ComCtrlsInternal.h"

#include "framework/controls/ActnList.h"
#include "framework/controls/Forms.h"
#include "framework/controls/StdActns.h"
#include "framework/core/SysUtils.h"
#include "framework/core/TextCodec.h"
#include "framework/graphics/Gdi.h"
#include "framework/system/Timers.h"

#include <algorithm>
#include <cmath>

using namespace ComCtrlsInternal;

// --- TUpDown ------------------------------------------------------------------------------------------

TUpDown::TUpDown(TComponent* owner) : TCustomControl(owner)
{
    // Step raises OnClick itself with the button that was pressed, so the ordinary click and
    // double-click styles come off. Paint fills the whole client area, which is what csOpaque
    // promises.
    SetControlStyle(GetControlStyle() - csClickEvents - csDoubleClicks + csOpaque);
    SetColor(clBtnFace);
    SetBounds(0, 0, 17, 25);
}

// With Min at or below Max, SetPosition pulls the position into the new range and rewrites the
// associate's text. While Min is above Max the position is left alone here; the next SetPosition
// clamps it against the range in either direction.
void TUpDown::SetMin(int value)
{
    if (value == FMin)
        return;
    FMin = value;
    if (FMin <= FMax)
        SetPosition(FPosition);
}

void TUpDown::SetMax(int value)
{
    if (value == FMax)
        return;
    FMax = value;
    if (FMin <= FMax)
        SetPosition(FPosition);
}

void TUpDown::SetPosition(int value)
{
    // The range may run either way (Min above Max counts down).
    value = std::clamp(value, std::min(FMin, FMax), std::max(FMin, FMax));
    // An unchanged position still refreshes the associate, because its text may differ from the
    // number: typed input such as "007", or a value that has just been clamped back to where it
    // was.
    if (value == FPosition) {
        UpdateAssociate();
        return;
    }
    FPosition = value;
    UpdateAssociate();
}

void TUpDown::SetThousands(bool value)
{
    if (value == FThousands)
        return;
    FThousands = value;
    UpdateAssociate();
}

void TUpDown::SetOrientation(TUDOrientation value)
{
    if (value == FOrientation)
        return;
    FOrientation = value;
    Invalidate();
}

void TUpDown::SetAlignButton(TUDAlignButton value)
{
    if (value == FAlignButton)
        return;
    FAlignButton = value;
    PlaceBesideAssociate();
}

// Hooks the control whose text shows the position. The old associate gets its own window procedure
// back before the new one is wrapped. Passing the current associate again returns early, which
// keeps the handler from being wrapped twice.
void TUpDown::SetAssociate(TWinControl* value)
{
    if (value == FAssociate)
        return;
    // Checked before the old associate is let go, so a refused call leaves the existing
    // association working.
    if (value == this)
        throw EInvalidOperation("An up-down cannot be associated with itself");
    if (FAssociate) {
        FAssociate->WindowProc = std::move(FAssociateProc);
        FAssociate->RemoveFreeNotification(this);
    }
    FAssociate = value;
    if (!FAssociate)
        return;
    // Asks to be told when the associate is destroyed; Notification then drops the pointer.
    // Releasing the associate takes this request back.
    FAssociate->FreeNotification(this);
    FAssociateProc = FAssociate->WindowProc;
    // The handler keeps its own copy of the previous procedure, while FAssociateProc is the copy
    // used to restore it. Up and Down step the position and go no further, so the associate never
    // sees them; other messages pass through. FArrowKeys is read at each key press, so changing it
    // needs no new association.
    FAssociate->WindowProc = [this, previous = FAssociateProc](TMessage& message) {
        if (message.Msg == WM_KEYDOWN && FArrowKeys && (message.WParam == VK_UP || message.WParam == VK_DOWN)) {
            Step(message.WParam == VK_UP ? btNext : btPrev);
            return;
        }
        previous(message);
    };
    PlaceBesideAssociate();
    UpdateAssociate();
}

// The handler installed on the associate captures this object, so it has to be taken off before
// the object goes away.
TUpDown::~TUpDown() { SetAssociate(nullptr); }

void TUpDown::Notification(TComponent* component, TOperation operation)
{
    TCustomControl::Notification(component, operation);
    // The associate is on its way out here, so its window procedure is not restored; the pointer
    // is just forgotten, and later calls find no associate.
    if (operation == opRemove && component == FAssociate)
        FAssociate = nullptr;
}

// Both new rectangles come from the associate's bounds as they were before the first SetBounds. An
// associate spanning 0 to 100 with buttons 17 wide and udRight ends up at 0 to 83, with the
// buttons at 83 to 100.
void TUpDown::PlaceBesideAssociate()
{
    if (!FAssociate)
        return;
    // The associated control gives up the room the buttons take, as the classic buddy does.
    const TRect bounds = FAssociate->GetBoundsRect();
    const int width = GetWidth();
    // The bounds below are in the parent's coordinates, so both controls must share a parent
    // before they are placed.
    if (GetParent() != FAssociate->GetParent())
        SetParent(FAssociate->GetParent());
    FAssociate->SetBounds(FAlignButton == udRight ? bounds.Left : bounds.Left + width, bounds.Top,
                          std::max(0, bounds.Width() - width), bounds.Height());
    SetBounds(FAlignButton == udRight ? bounds.Right - width : bounds.Left, bounds.Top, width, bounds.Height());
}

void TUpDown::UpdateAssociate()
{
    if (!FAssociate)
        return;
    AnsiString text = IntToStr(FPosition);
    // Separators go in from the right, so earlier insertions do not shift later places: "1234567"
    // gets one at 4, then at 1, giving "1,234,567" with a comma. The loop stops at 0, which keeps
    // "123456" from starting with a separator. The minus sign is set aside first, or -123 would
    // become "-,123".
    if (FThousands) {
        const char separator = GetFormatSettings().ThousandSeparator;
        const bool negative = FPosition < 0;
        AnsiString digits = negative ? text.substr(1) : text;
        for (int i = static_cast<int>(digits.size()) - 3; i > 0; i -= 3)
            digits.insert(static_cast<size_t>(i), 1, separator);
        text = (negative ? "-" : "") + digits;
    }
    // Text that already matches is not set again, which spares the associate a needless change.
    if (FAssociate->GetText() != text)
        FAssociate->SetText(text);
}

// One step from a mouse press or an arrow key: take over typed text, ask OnChanging, move, then
// report through OnClick.
void TUpDown::Step(TUDBtnType button)
{
    if (FAssociate) {
        // A person may have typed a value into the associated control since the last step.
        AnsiString typed = FAssociate->GetText();
        // Separators are stripped because UpdateAssociate may have put them there and the number
        // would not parse with them. Text that is still no integer leaves FPosition as it was.
        typed.erase(std::remove(typed.begin(), typed.end(), GetFormatSettings().ThousandSeparator), typed.end());
        int value = 0;
        if (TryStrToInt(Trim(typed), value))
            FPosition = std::clamp(value, std::min(FMin, FMax), std::max(FMin, FMax));
    }
    bool allow = true;
    // The handler sees the position before the step, with any typed value already taken over. A
    // refusal ends the step without moving or raising OnClick.
    if (OnChanging)
        OnChanging(this, allow);
    if (!allow)
        return;
    // In a range that runs downwards the sign flips: with Min 10 and Max 0, btNext lowers the
    // position, still heading for Max.
    const int direction = (button == btNext ? 1 : -1) * (FMin <= FMax ? 1 : -1);
    const int low = std::min(FMin, FMax), high = std::max(FMin, FMax);
    // Computed in 64 bits so that a position near the limits of int cannot overflow before the
    // checks. Wrapping lands on the opposite end and drops the excess: from 9 in 0 to 10 with an
    // increment of 3, the result is 0 with FWrap and 10 without.
    long long next = static_cast<long long>(FPosition) + static_cast<long long>(direction) * FIncrement;
    if (next > high)
        next = FWrap ? low : high;
    else if (next < low)
        next = FWrap ? high : low;
    SetPosition(static_cast<int>(next));
    Invalidate();
    if (OnClick)
        OnClick(this, button);
}

void TUpDown::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    TCustomControl::MouseDown(button, shift, x, y);
    if (button != mbLeft || !GetEnabled())
        return;
    // The halves match those drawn by Paint. At a height of 25 the split is at 12, so y from 0 to
    // 11 is btNext and the rest btPrev; laid out horizontally, btNext is the right half.
    const TUDBtnType which = FOrientation == udVertical ? (y < GetClientHeight() / 2 ? btNext : btPrev)
                                                        : (x < GetClientWidth() / 2 ? btPrev : btNext);
    // Set before Step, so that the repaint Step asks for draws this button sunken.
    FPressed = which;
    if (FAssociate && FAssociate->CanFocus())
        FAssociate->SetFocus();
    Step(which);
}

void TUpDown::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    TCustomControl::MouseUp(button, shift, x, y);
    if (FPressed >= 0) {
        // -1 stands for no button pressed, and Paint then draws both raised.
        FPressed = -1;
        Invalidate();
    }
}

void TUpDown::Paint()
{
    TCanvas* canvas = GetCanvas();
    const TRect client = GetClientRect();
    Fill(canvas, client, clBtnFace);
    TRect next, prev;
    if (FOrientation == udVertical) {
        next = TRect(client.Left, client.Top, client.Right, client.Height() / 2);
        prev = TRect(client.Left, client.Height() / 2, client.Right, client.Bottom);
    } else {
        prev = TRect(client.Left, client.Top, client.Width() / 2, client.Bottom);
        next = TRect(client.Width() / 2, client.Top, client.Right, client.Bottom);
    }
    Edge(canvas, next, FPressed == btNext ? EDGE_SUNKEN : EDGE_RAISED);
    Edge(canvas, prev, FPressed == btPrev ? EDGE_SUNKEN : EDGE_RAISED);
    Arrow(canvas, next, FOrientation == udVertical ? VK_UP : VK_RIGHT, GetEnabled());
    Arrow(canvas, prev, FOrientation == udVertical ? VK_DOWN : VK_LEFT, GetEnabled());
}

// --- TProgressBar -------------------------------------------------------------------------------------

TProgressBar::TProgressBar(TComponent* owner) : TCustomControl(owner)
{
    SetControlStyle(GetControlStyle() + csOpaque);
    SetColor(clBtnFace);
    SetBounds(0, 0, 150, 16);
}

void TProgressBar::SetMin(int value)
{
    if (value == FMin)
        return;
    FMin = value;
    // std::clamp needs its lower bound not to exceed the upper one, so an inverted range, as may
    // occur between setting Min and Max, skips the clamp. BarRect shows such a range as an empty
    // bar.
    if (FMin <= FMax)
        FPosition = std::clamp(FPosition, FMin, FMax);
    Invalidate();
}

void TProgressBar::SetMax(int value)
{
    if (value == FMax)
        return;
    FMax = value;
    if (FMin <= FMax)
        FPosition = std::clamp(FPosition, FMin, FMax);
    Invalidate();
}

// In an inverted range the value is stored as given, since there is nothing valid to clamp it to.
void TProgressBar::SetPosition(int value)
{
    if (FMin <= FMax)
        value = std::clamp(value, FMin, FMax);
    if (value == FPosition)
        return;
    FPosition = value;
    Invalidate();
}

// Steps by FStep and carries the excess round the range. In 0 to 100, a step of 10 from 95 gives
// 105 and lands on 5; a step of -10 from 5 gives -5 and lands on 95, the added range making the
// negative remainder positive. Landing exactly on Max does not wrap, so a full bar can be shown.
void TProgressBar::StepIt()
{
    long long next = static_cast<long long>(FPosition) + FStep;
    const long long range = static_cast<long long>(FMax) - FMin;
    if (range > 0 && (next > FMax || next < FMin)) {
        // Past either end the bar starts over from the other, as the classic bar does.
        next = ((next - FMin) % range + range) % range + FMin;
    }
    SetPosition(static_cast<int>(next));
}

// Unlike StepIt this stops at the ends: 95 plus 10 in 0 to 100 gives 100. The sum is limited to
// what an int holds before the cast, then SetPosition applies the range.
void TProgressBar::StepBy(int delta)
{
    SetPosition(static_cast<int>(std::clamp(static_cast<long long>(FPosition) + delta, static_cast<long long>(INT32_MIN),
                                            static_cast<long long>(INT32_MAX))));
}

void TProgressBar::SetSmooth(bool value)
{
    if (value == FSmooth)
        return;
    FSmooth = value;
    Invalidate();
}

void TProgressBar::SetOrientation(TProgressBarOrientation value)
{
    if (value == FOrientation)
        return;
    FOrientation = value;
    Invalidate();
}

// The filled part, one pixel inside the client area to leave the edge visible. At a width of 150
// the inside is 148 wide, so 50 in 0 to 100 fills 74 pixels, from 1 to 75. A vertical bar grows
// from the bottom. An empty or inverted range gives an empty rectangle and avoids dividing by
// zero.
TRect TProgressBar::BarRect() const
{
    const TRect inner(1, 1, std::max(1, GetClientWidth() - 1), std::max(1, GetClientHeight() - 1));
    const long long range = static_cast<long long>(FMax) - FMin;
    if (range <= 0)
        return TRect(inner.Left, inner.Top, inner.Left, inner.Bottom);
    const long long done = static_cast<long long>(FPosition) - FMin;
    if (FOrientation == TProgressBarOrientation::pbHorizontal)
        return TRect(inner.Left, inner.Top, inner.Left + static_cast<int>(inner.Width() * done / range), inner.Bottom);
    return TRect(inner.Left, inner.Bottom - static_cast<int>(inner.Height() * done / range), inner.Right, inner.Bottom);
}

void TProgressBar::Paint()
{
    TCanvas* canvas = GetCanvas();
    const TRect client = GetClientRect();
    Fill(canvas, client, GetColor());
    Edge(canvas, client, BDR_SUNKENOUTER);
    const TRect bar = BarRect();
    if (FSmooth) {
        Fill(canvas, bar, clHighlight);
        return;
    }
    // Blocks with a gap, the last block cut at the bar's end.
    if (FOrientation == TProgressBarOrientation::pbHorizontal) {
        // Blocks are two thirds as long as the bar is thick, and at least 2 so that a thin bar
        // still shows. A bar 14 high has blocks of 9 starting every 11 pixels: 1, 12, 23 and so
        // on. With the bar ending at 75, the block at 67 is cut from 9 to 8.
        const int block = std::max(2, (bar.Height() * 2) / 3);
        for (int x = bar.Left; x < bar.Right; x += block + 2)
            Fill(canvas, TRect(x, bar.Top, std::min(x + block, bar.Right), bar.Bottom), clHighlight);
    } else {
        const int block = std::max(2, (bar.Width() * 2) / 3);
        for (int y = bar.Bottom; y > bar.Top; y -= block + 2)
            Fill(canvas, TRect(bar.Left, std::max(y - block, bar.Top), bar.Right, y), clHighlight);
    }
}

// --- TTrackBar ----------------------------------------------------------------------------------------

namespace {
constexpr int ThumbLength = 11;   // along the channel
constexpr int ThumbBreadth = 20;  // across it
}  // namespace

TTrackBar::TTrackBar(TComponent* owner) : TCustomControl(owner)
{
    SetControlStyle(GetControlStyle() + csOpaque);
    SetColor(clBtnFace);
    SetTabStop(true);
    SetBounds(0, 0, 150, 45);
}

// A minimum above the maximum drags the maximum along, so the range stays ordered and the clamps
// here and in the position methods stay valid. A position moved by the clamp does not raise
// OnChange.
void TTrackBar::SetMin(int value)
{
    if (value == FMin)
        return;
    FMin = value;
    if (FMax < FMin)
        FMax = FMin;
    FPosition = std::clamp(FPosition, FMin, FMax);
    Invalidate();
}

void TTrackBar::SetMax(int value)
{
    if (value == FMax)
        return;
    FMax = value;
    if (FMin > FMax)
        FMin = FMax;
    FPosition = std::clamp(FPosition, FMin, FMax);
    Invalidate();
}

// For use from code: it moves the thumb without raising OnChange. Mouse and keyboard input goes
// through ChangePosition instead.
void TTrackBar::SetPosition(int value)
{
    value = std::clamp(value, FMin, FMax);
    if (value == FPosition)
        return;
    FPosition = value;
    Invalidate();
}

// The path for user input. OnChange fires after the new position is stored, and not at all when
// clamping leaves it unchanged, such as an arrow key pressed at the end of the range.
void TTrackBar::ChangePosition(int value)
{
    value = std::clamp(value, FMin, FMax);
    if (value == FPosition)
        return;
    FPosition = value;
    Invalidate();
    if (OnChange)
        OnChange(this);
}

void TTrackBar::SetFrequency(int value)
{
    // Zero and negative values are ignored because Paint advances by FFrequency and would never
    // reach Max.
    if (value == FFrequency || value <= 0)
        return;
    FFrequency = value;
    Invalidate();
}

void TTrackBar::SetOrientation(TTrackBarOrientation value)
{
    if (value == FOrientation)
        return;
    // Each change of orientation turns the bounds, so a size set beforehand comes out swapped: 150
    // by 45 becomes 45 by 150.
    FOrientation = value;
    // Turning the bar swaps its width and height, as the classic bar does.
    SetBounds(GetLeft(), GetTop(), GetHeight(), GetWidth());
    Invalidate();
}

void TTrackBar::SetTickStyle(TTickStyle value)
{
    if (value == FTickStyle)
        return;
    FTickStyle = value;
    Invalidate();
}

void TTrackBar::SetTickMarks(TTickMark value)
{
    if (value == FTickMarks)
        return;
    FTickMarks = value;
    Invalidate();
}

// Adds a tick for tsManual. Values at or beyond the ends, and ones already in the list, are
// ignored.
void TTrackBar::SetTick(int value)
{
    if (value <= FMin || value >= FMax)
        return;   // the ends always have their ticks
    if (std::find(FTicks.begin(), FTicks.end(), value) == FTicks.end()) {
        FTicks.push_back(value);
        Invalidate();
    }
}

// The end ticks survive this, as Paint adds them itself and they are not kept in FTicks.
void TTrackBar::ClearTicks()
{
    FTicks.clear();
    Invalidate();
}

// The groove, 4 pixels thick, on which the thumb, the ticks and the mouse mapping are all based.
// It is inset by half a thumb plus 8 at each end, so that the thumb fits at Min and Max: at a
// width of 150 it runs from 13 to 137. Ticks above or to the left push it 4 pixels further in to
// make room.
TRect TTrackBar::Channel() const
{
    const int across = FTickMarks == tmTopLeft ? 12 : FTickMarks == tmBoth ? 12 : 8;
    if (FOrientation == trHorizontal)
        return TRect(8 + ThumbLength / 2, across + ThumbBreadth / 2 - 2, GetClientWidth() - 8 - ThumbLength / 2,
                     across + ThumbBreadth / 2 + 2);
    return TRect(across + ThumbBreadth / 2 - 2, 8 + ThumbLength / 2, across + ThumbBreadth / 2 + 2,
                 GetClientHeight() - 8 - ThumbLength / 2);
}

namespace {
// Scales an offset within the range to pixels, multiplying first in 64 bits: 5 of 10 on a span of
// 124 gives 62. A range of zero puts everything at the start.
int Along(long long offset, long long span, long long range) { return range <= 0 ? 0 : static_cast<int>(offset * span / range); }
}  // namespace

// Centred on the point Along gives. With a channel from 13 to 137 and position 5 in 0 to 10, the
// centre is 75 and the thumb covers 70 to 81; the extra 1 makes up its odd length of 11.
TRect TTrackBar::ThumbRect() const
{
    const TRect channel = Channel();
    const long long range = static_cast<long long>(FMax) - FMin;
    const long long offset = static_cast<long long>(FPosition) - FMin;
    if (FOrientation == trHorizontal) {
        const int centre = channel.Left + Along(offset, channel.Width(), range);
        const int middle = (channel.Top + channel.Bottom) / 2;
        return TRect(centre - ThumbLength / 2, middle - ThumbBreadth / 2, centre + ThumbLength / 2 + 1, middle + ThumbBreadth / 2);
    }
    const int centre = channel.Top + Along(offset, channel.Height(), range);
    const int middle = (channel.Left + channel.Right) / 2;
    return TRect(middle - ThumbBreadth / 2, centre - ThumbLength / 2, middle + ThumbBreadth / 2, centre + ThumbLength / 2 + 1);
}

// The reverse of the mapping in ThumbRect, rounded to the nearest position by adding half the
// span. On a span of 124 for 0 to 10, offset 68 gives 742 / 124 = 5 and offset 69 gives 752 / 124
// = 6. Points beyond the channel count as its ends.
int TTrackBar::PositionAt(int x, int y) const
{
    const TRect channel = Channel();
    const long long range = static_cast<long long>(FMax) - FMin;
    const int span = FOrientation == trHorizontal ? channel.Width() : channel.Height();
    const int offset = FOrientation == trHorizontal ? x - channel.Left : y - channel.Top;
    if (span <= 0 || range <= 0)
        return FMin;
    const long long value = FMin + (static_cast<long long>(std::clamp(offset, 0, span)) * range + span / 2) / span;
    return static_cast<int>(std::clamp<long long>(value, FMin, FMax));
}

void TTrackBar::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    TCustomControl::MouseDown(button, shift, x, y);
    if (button != mbLeft || !GetEnabled())
        return;
    if (CanFocus())
        SetFocus();
    const TRect thumb = ThumbRect();
    if (x >= thumb.Left && x < thumb.Right && y >= thumb.Top && y < thumb.Bottom) {
        FDragging = true;
        // With the mouse captured, a drag goes on when the pointer leaves the control, until
        // MouseUp releases it.
        SetMouseCapture(true);
        return;
    }
    // A click beside the thumb moves it by a page towards the click.
    const bool before = FOrientation == trHorizontal ? x < thumb.Left : y < thumb.Top;
    ChangePosition(FPosition + (before ? -FPageSize : FPageSize));
}

void TTrackBar::MouseMove(TShiftState shift, int x, int y)
{
    TCustomControl::MouseMove(shift, x, y);
    if (FDragging)
        ChangePosition(PositionAt(x, y));
}

void TTrackBar::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    TCustomControl::MouseUp(button, shift, x, y);
    if (FDragging) {
        FDragging = false;
        SetMouseCapture(false);
    }
}

// The base class runs first and receives the key by reference, so a key it sets to 0 matches no
// case here. Down and Right raise the position, in line with Min being drawn at the top or left.
void TTrackBar::KeyDown(Word& key, TShiftState shift)
{
    TCustomControl::KeyDown(key, shift);
    switch (key) {
    case VK_LEFT:
    case VK_UP: ChangePosition(FPosition - FLineSize); break;
    case VK_RIGHT:
    case VK_DOWN: ChangePosition(FPosition + FLineSize); break;
    case VK_PRIOR: ChangePosition(FPosition - FPageSize); break;
    case VK_NEXT: ChangePosition(FPosition + FPageSize); break;
    case VK_HOME: ChangePosition(FMin); break;
    case VK_END: ChangePosition(FMax); break;
    default: return;
    }
    // Marks the key as used up. Keys not listed return earlier and keep their value for other
    // handling.
    key = 0;
}

void TTrackBar::WMGetDlgCode(TMessage& message)
{
    TCustomControl::WMGetDlgCode(message);
    // Asks for the arrow keys, which dialog navigation would otherwise use to move the focus. The
    // bit is added to what the base class answered.
    message.Result |= DLGC_WANTARROWS;
}

void TTrackBar::Paint()
{
    TCanvas* canvas = GetCanvas();
    const TRect client = GetClientRect();
    Fill(canvas, client, GetColor());
    const TRect channel = Channel();
    Fill(canvas, channel, clWindow);
    Edge(canvas, channel, EDGE_SUNKEN);
    // Ticks: the ends always, then every Frequency (tsAuto) or the set ones (tsManual).
    if (FTickStyle != tsNone) {
        std::vector<int> ticks{FMin, FMax};
        // With Min 0, Max 10 and a frequency of 4 this adds 4 and 8 to the ends. Max is left out
        // because it is already in the list, and the 64-bit counter cannot overflow when Max is
        // near the limit of int.
        if (FTickStyle == tsAuto)
            for (long long v = static_cast<long long>(FMin) + FFrequency; v < FMax; v += FFrequency)
                ticks.push_back(static_cast<int>(v));
        else
            ticks.insert(ticks.end(), FTicks.begin(), FTicks.end());
        canvas->GetPen()->SetColor(clBtnText);
        const long long range = static_cast<long long>(FMax) - FMin;
        // Ticks use the same scaling as ThumbRect, so each lines up with the thumb's centre at
        // that position. They start 12 pixels from the channel, clear of the thumb, which reaches
        // 8 past it. tmBoth passes both tests and gets a mark on each side.
        for (int tick : ticks) {
            const long long offset = static_cast<long long>(tick) - FMin;
            if (FOrientation == trHorizontal) {
                const int x = channel.Left + Along(offset, channel.Width(), range);
                if (FTickMarks != tmTopLeft) {
                    canvas->MoveTo(x, channel.Bottom + ThumbBreadth / 2 + 2);
                    canvas->LineTo(x, channel.Bottom + ThumbBreadth / 2 + 5);
                }
                if (FTickMarks != tmBottomRight) {
                    canvas->MoveTo(x, channel.Top - ThumbBreadth / 2 - 5);
                    canvas->LineTo(x, channel.Top - ThumbBreadth / 2 - 2);
                }
            } else {
                const int y = channel.Top + Along(offset, channel.Height(), range);
                if (FTickMarks != tmTopLeft) {
                    canvas->MoveTo(channel.Right + ThumbBreadth / 2 + 2, y);
                    canvas->LineTo(channel.Right + ThumbBreadth / 2 + 5, y);
                }
                if (FTickMarks != tmBottomRight) {
                    canvas->MoveTo(channel.Left - ThumbBreadth / 2 - 5, y);
                    canvas->LineTo(channel.Left - ThumbBreadth / 2 - 2, y);
                }
            }
        }
    }
    // Drawn after the channel so that the thumb lies over it.
    const TRect thumb = ThumbRect();
    Fill(canvas, thumb, clBtnFace);
    Edge(canvas, thumb, EDGE_RAISED);
    if (Focused())
        canvas->DrawFocusRect(TRect(1, 1, client.Right - 1, client.Bottom - 1));
}
