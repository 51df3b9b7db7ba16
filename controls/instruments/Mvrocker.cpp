// The rocker switch (see Mvrocker.h).

#include "controls/instruments/Mvrocker.h"

#include "controls/instruments/MvStreaming.h"
#include "controls/instruments/Mvsysutils.h"

#include <algorithm>

using namespace Mvrocker;

// Runs a two-half switch from mouse press to repaint. A left press saves the current state and
// takes the half under the pointer as the new one; the release either keeps it and raises that
// half's click or puts the saved state back, and rsButton then falls back to stNone. Leaving and
// re-entering the control suspends and resumes the press through shared flags. Painting derives
// everything from the state: it sizes four stacked bands, then colours them.
TMvRocker::TMvRocker(TComponent* owner) : TMvCustomImageControl(owner)
{
    SetControlStyle(GetControlStyle() + csOpaque - csSetCaption - csDoubleClicks);
    SetBounds(0, 0, 12, 40);
    SetTabStop(false);
}

// Choosing rsButton also drops a latched state, while rsSwitch leaves the state alone.
void TMvRocker::SetStyle(TMvRockerStyle value)
{
    FStyle = value;
    if (value == rsButton)
        FState = stNone;
    UpdateControlCanvas();
}

// Integer halving leaves the last row of an odd height outside both halves: at height 41, rows
// 0-19 are upper, 20-39 lower, and row 40 gives stNone.
TMvRockerState TMvRocker::NewState(int x, int y) const
{
    const int half = GetHeight() / 2;
    if (x >= 0 && x < GetWidth()) {
        if (y >= 0 && y < half)
            return stUpperDown;
        if (y >= half && y < 2 * half)
            return stLowerDown;
    }
    return stNone;
}

std::array<int, 4> TMvRocker::BandHeights(int h) const
{
    // The depth is a byte's worth of pixels; a stored value outside it is read at the nearer end.
    const int d = std::clamp(FDepth, 0, 255);
    // With h = 39 and d = 2, half is 17. At rest the bands are 2, 17, 17, 3; upper down gives 0,
    // 19, 15, 5; lower down gives 4, 15, 20, 0. One band in each case takes the remainder, so the
    // sum stays h and no row is left unpainted.
    const int half = h / 2 - d;
    switch (FState) {
    case stUpperDown:
        return {0, half + d, half - d, h - (2 * half)};
    case stLowerDown:
        return {2 * d, half - d, h - (2 * d + half - d), 0};
    default:
        return {d, half, half, h - (d + 2 * half)};
    }
}

void TMvRocker::DrawSwitch(TCanvas* canvas)
{
    const TRect r = FImageRect;
    const std::array<int, 4> heights = BandHeights(r.Height());
    std::array<TRect, 4> bands;
    int top = r.Top;
    for (int i = 0; i < 4; ++i) {
        bands[i] = Rect(r.Left, top, r.Right, top + heights[i]);
        top += heights[i];
    }
    canvas->GetBrush()->SetStyle(bsSolid);
    auto fill = [canvas](const TRect& band, TColor colour) {
        canvas->GetBrush()->SetColor(colour);
        canvas->FillRect(band);
    };
    fill(bands[0], FHighlightColor);
    // The inner band of the pressed half takes the light shadow colour; at rest the bands
    // alternate highlight and shadow.
    fill(bands[2], FState == stLowerDown ? FShadowLightColor : FHighlightColor);
    fill(bands[1], FState == stUpperDown ? FShadowLightColor : FShadowColor);
    fill(bands[3], FShadowColor);
}

void TMvRocker::Paint()
{
    ClearBitmapCanvas();
    // The rectangle is taken afresh on each paint, before the frame and the bands, which both work
    // from it.
    FImageRect = GetClientRect();
    const TColor frame = Focused() ? FFocusColor : FOutlineColor;
    DrawFrame3D(GetBitmapCanvas(), FImageRect, frame, frame, FOutlineWidth);
    DrawSwitch(GetBitmapCanvas());
    TMvCustomImageControl::Paint();
}

void TMvRocker::UpperClick()
{
    if (OnUpperClick)
        OnUpperClick(this);
}

void TMvRocker::LowerClick()
{
    if (OnLowerClick)
        OnLowerClick(this);
}

void TMvRocker::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    if (button == mbLeft) {
        FPressing = true;
        FPressBegan = true;
        // Must be saved before NewState overwrites it: MouseUp compares against it to detect a
        // change and restores it on a cancelled press.
        FPreviousState = FState;
        FState = NewState(x, y);
        if (GetTabStop() && CanFocus())
            SetFocus();
        UpdateControlCanvas();
    }
    TMvCustomImageControl::MouseDown(button, shift, x, y);
}

void TMvRocker::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    bool upper = false;
    bool lower = false;
    if (FPressing) {
        FPressing = false;
        // Pressing the half that is already down changes nothing, so a latched switch raises no
        // second click for it.
        upper = FState != FPreviousState && FState == stUpperDown;
        lower = FState != FPreviousState && FState == stLowerDown;
    } else if (FPressBegan) {
        // A press cancelled by leaving the control: back to where it was before. A release with no
        // left press of this control behind it (a right click, the first release ever) changes nothing.
        FState = FPreviousState;
    }
    FPressBegan = false;
    // Runs after upper and lower are worked out, since they depend on the pressed state.
    if (FStyle == rsButton)
        FState = stNone;
    UpdateControlCanvas();
    TMvCustomImageControl::MouseUp(button, shift, x, y);
    // Handlers run last, so they find the state settled: stNone for rsButton, the new half for
    // rsSwitch.
    if (upper)
        UpperClick();
    else if (lower)
        LowerClick();
}

void TMvRocker::MouseEnter()
{
    TMvCustomImageControl::MouseEnter();
    // Resumes a press that was dragged out and back, so releasing it inside still counts.
    FPressing = FSavedPressing;
}

void TMvRocker::MouseLeave()
{
    TMvCustomImageControl::MouseLeave();
    FSavedPressing = FPressing;
    FPressing = false;
}

void TMvRocker::CMFocusChanged(TMessage& message)
{
    UpdateControlCanvas();
    TMvCustomImageControl::CMFocusChanged(message);
}

// --- in the component stream ---

namespace {
// Both name lists follow the declaration order of their enums; keep them in step.
constexpr const char* RockerStateNames[] = {"stUpperDown", "stLowerDown", "stNone"};
constexpr const char* RockerStyleNames[] = {"rsButton", "rsSwitch"};
}  // namespace

void TMvRocker::DefineProperties(TFiler* filer)
{
    using T = TMvRocker;
    const TMvStored always = TMvStored::Always();
    TMvCustomImageControl::DefineProperties(filer);
    TMvPublished<T> p(filer, this);
    p.Int("Depth", &T::GetDepth, &T::SetDepth, 2);
    p.Color("ShadowColor", &T::GetShadowColor, &T::SetShadowColor, always);
    p.Color("ShadowLightColor", &T::GetShadowLightColor, &T::SetShadowLightColor, always);
    p.Color("HighlightColor", &T::GetHighlightColor, &T::SetHighlightColor, always);
    p.Color("OutlineColor", &T::GetOutlineColor, &T::SetOutlineColor, clBlack);
    p.Int("OutlineWidth", &T::GetOutlineWidth, &T::SetOutlineWidth, 1);
    p.Color("FocusColor", &T::GetFocusColor, &T::SetFocusColor, clBlue);
    p.Enum("State", &T::GetState, &T::SetState, RockerStateNames, always);
    // Style comes after State in the stream: a momentary rocker whose state was set from code keeps it.
    p.Enum("Style", &T::GetStyle,
           [](T* rocker, TMvRockerStyle value) {
               // SetStyle clears the state for rsButton, so it is read first and put back
               // afterwards.
               const TMvRockerState state = rocker->GetState();
               rocker->SetStyle(value);
               rocker->SetState(state);
           },
           RockerStyleNames, always);
}
