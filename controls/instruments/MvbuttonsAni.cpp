// The animated button (see Mvbuttons.h): a frame strip from a bitmap list, played forward and back on
// a click, or latched down and up as a switch.

#include "controls/instruments/Mvbuttons.h"

#include "controls/instruments/MvStreaming.h"
#include "controls/instruments/Mvsysutils.h"

#include <algorithm>

// Plays equal frames that lie side by side in one bitmap. Changes of index, count or list lead to
// UpdateImage, which caches the strip and mask pointers and derives the frame size that Paint and
// CanAutoSize use. A left press accepted by InControl starts the timer; each TimerEvent then moves
// FCurrentFrame by at most one, in the direction FPhase gives, and stops the timer at the end.
// Down has no flag of its own: it means resting on the last frame.
TMvAniButton::TMvAniButton(TComponent* owner)
    : TMvGraphicImageControl(owner), FListLink(this, [this](TObject* sender) { BitmapListChanged(sender); })
{
    SetControlStyle(GetControlStyle() + csOpaque + csReplicatable);
    SetBounds(GetLeft(), GetTop(), 30, 30);
    SetColor(clBtnFace);
    SetParentColor(false);
    SetTransparent(false);
    FTimer = std::make_unique<TMvTimer>(nullptr);
    FTimer->OnTimer = [this](TObject* sender) { TimerEvent(sender); };
    FTimer->SetEnabled(false);
}

TMvAniButton::~TMvAniButton()
{
    // The timer goes first: no tick may reach a half-destroyed button.
    FTimer.reset();
}

void TMvAniButton::BitmapListChanged(TObject*)
{
    UpdateImage();
}

void TMvAniButton::Loaded()
{
    TMvGraphicImageControl::Loaded();
    UpdateImage();
}

void TMvAniButton::Notification(TComponent* component, TOperation operation)
{
    TMvGraphicImageControl::Notification(component, operation);
    // The strip and mask pointers came from the list, so once the link reports it gone they must
    // be fetched again before the next paint.
    if (FListLink.Removed(component, operation))
        UpdateImage();
}

void TMvAniButton::SetBitmapIndex(Integer value)
{
    if (value == FBitmapIndex)
        return;
    FBitmapIndex = value;
    UpdateImage();
}

void TMvAniButton::SetMaskIndex(Integer value)
{
    if (value == FMaskIndex)
        return;
    FMaskIndex = value;
    UpdateImage();
}

void TMvAniButton::SetBitmapList(TMvBitmapList* value)
{
    FListLink.SetList(value);
    // During loading this step is left to Loaded, when the indexes and the count are in place as
    // well.
    if (!Loading())
        UpdateImage();
}

void TMvAniButton::SetImageCount(Integer value)
{
    if (value == FImageCount)
        return;
    FImageCount = value;
    UpdateImage();
}

void TMvAniButton::SetSwitchStyle(bool value)
{
    if (value == FSwitchStyle)
        return;
    FSwitchStyle = value;
    if (!value && !Loading())
        SetDown(false);
}

bool TMvAniButton::GetDown() const
{
    return FImageCount > 0 && FCurrentFrame == FImageCount - 1;
}

void TMvAniButton::SetDown(bool value)
{
    if (value && !FSwitchStyle)
        return;
    FPhase = 0;
    FCurrentFrame = 0;
    if (value) {
        // Phase 1 makes the next press play back from the last frame; the phase 0 set above plays
        // forward.
        FPhase = 1;
        // Without frames (ImageCount 0 or less) there is no last frame to rest on: frame 0, not down.
        FCurrentFrame = std::max(FImageCount, 1) - 1;
    }
    UpdateControlCanvas();
}

void TMvAniButton::UpdateImage()
{
    // Read first, because the answer depends on the frame that is reset below.
    const bool down = GetDown();
    FFrameWidth = 0;
    FFrameHeight = 0;
    FCurrentFrame = 0;
    FMask = GetBitmap(FMaskIndex);
    FStrip = GetBitmap(FBitmapIndex);
    // Also guards the division below: the frame size stays 0, and Paint then draws no frame.
    if (!FStrip || FImageCount <= 0) {
        UpdateControlCanvas();
        return;
    }
    if (down)
        FCurrentFrame = FImageCount - 1;
    // Whole pixels only: a 100 pixel strip with 3 frames gives 33, and its last column is not
    // shown.
    FFrameWidth = FStrip->GetWidth() / FImageCount;
    FFrameHeight = FStrip->GetHeight();
    UpdateControlBounds();
}

bool TMvAniButton::CanAutoSize(int& newWidth, int& newHeight)
{
    const TAlign align = GetAlign();
    if ((align == alNone || align == alLeft || align == alRight) && FFrameWidth > 0)
        newWidth = FFrameWidth;
    if ((align == alNone || align == alTop || align == alBottom) && FFrameHeight > 0)
        newHeight = FFrameHeight;
    return true;
}

void TMvAniButton::Paint()
{
    ClearBitmapCanvas();
    if (FStrip && FFrameWidth > 0) {
        TCanvas* canvas = GetBitmapCanvas();
        const TRect source = Bounds(FCurrentFrame * FFrameWidth, 0, FFrameWidth, FFrameHeight);
        // Centres the frame: 30 pixels in a 50 pixel button start at 10. A larger frame starts at
        // a negative offset and is cut on both sides.
        const TRect dest = Bounds((GetWidth() - FFrameWidth) / 2, (GetHeight() - FFrameHeight) / 2, FFrameWidth,
                                  FFrameHeight);
        if (GetTransparent()) {
            canvas->GetBrush()->SetStyle(bsClear);
            canvas->BrushCopy(dest, FStrip, source, GetColor());
        } else {
            canvas->GetBrush()->SetStyle(bsSolid);
            canvas->CopyRect(dest, FStrip->GetCanvas(), source);
        }
    }
    ShowDesignFrame(GetBitmapCanvas());
    TMvGraphicImageControl::Paint();
}

void TMvAniButton::TimerEvent(TObject*)
{
    if (FPhase == 0) {
        // With 3 frames a plain run takes five ticks: frames 1, 2, 1, 0, then the stop. Int64
        // keeps the subtraction from overflowing at the lowest count.
        if (Int64(FCurrentFrame) < Int64(FImageCount) - 1) {
            ++FCurrentFrame;
            UpdateControlCanvas();
            return;
        }
        FPhase = 1;
        if (FSwitchStyle) {
            StopTimer();
            return;
        }
    }
    // Not an else: the tick that finds the last frame already shown goes straight on to the way
    // back, unless the switch style stopped it.
    if (FPhase == 1) {
        if (FCurrentFrame >= 1) {
            --FCurrentFrame;
            UpdateControlCanvas();
            return;
        }
        if (FSwitchStyle) {
            FPhase = 0;
            StopTimer();
            return;
        }
        FPhase = 2;
    }
    FPhase = 0;
    StopTimer();
}

bool TMvAniButton::InControl(int x, int y) const
{
    if (!FMask)
        return true;
    const int w = FMask->GetWidth();
    const int h = FMask->GetHeight();
    // The same centring as in Paint, so a mask of the frame's size covers exactly the frame's
    // pixels.
    const int left = (GetWidth() - w) / 2;
    const int top = (GetHeight() - h) / 2;
    if (x < left || y < top || x >= left + w || y >= top + h)
        return false;
    return FMask->GetCanvas()->GetPixels(x - left, y - top) == clBlack;
}

void TMvAniButton::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    TMvGraphicImageControl::MouseDown(button, shift, x, y);
    if (button == mbLeft && InControl(x, y)) {
        FPressed = true;
        FTimer->SetEnabled(true);
    }
}

void TMvAniButton::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    if (FPressed) {
        FPressed = false;
        TMvGraphicImageControl::Click();
    }
    TMvGraphicImageControl::MouseUp(button, shift, x, y);
}

void TMvAniButton::DefineProperties(TFiler* filer)
{
    using T = TMvAniButton;
    TMvGraphicImageControl::DefineProperties(filer);
    const TMvStored always = TMvStored::Always();
    TMvPublished<T> p(filer, this);
    p.Bool("Threaded", &T::GetThreaded, &T::SetThreaded, always);
    p.Int("BitmapIndex", &T::GetBitmapIndex, &T::SetBitmapIndex, -1);
    p.Int("MaskIndex", &T::GetMaskIndex, &T::SetMaskIndex, -1);
    p.Ref("BitmapList", &T::GetBitmapList, &T::SetBitmapList);
    p.Int("ImageCount", &T::GetImageCount, &T::SetImageCount, 0);
    p.Int("Interval", &T::GetInterval, &T::SetInterval, always);
    // Has to come before Down, since SetDown ignores true until SwitchStyle is set; ImageCount
    // comes earlier still because SetDown takes the last frame from it.
    p.Bool("SwitchStyle", &T::GetSwitchStyle, &T::SetSwitchStyle, false);
    p.Bool("Down", &T::GetDown, &T::SetDown, always);
    p.Bool("Transparent", &T::GetTransparent, &T::SetTransparent, false);
}
