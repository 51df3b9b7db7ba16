// The up-down button (see Mvupdown.h).

#include "controls/instruments/Mvupdown.h"

#include "controls/instruments/MvStreaming.h"
#include "controls/instruments/Mvresources.h"

namespace {
// The wait before the first repeat. Each left press sets it again, because TimerExpired overwrites
// the timer's interval with the repeat pause.
constexpr Cardinal FirstRepeatDelay = 400;
}

// The change handlers and the frame count are in place before LoadBitmaps, since measuring a strip
// divides by FNumGlyphs. LoadBitmaps is virtual, but called from here it runs this class's
// version, not an override in a descendant.
TMvUpDown::TMvUpDown(TComponent* owner)
    : TMvGraphicImageControl(owner),
      FGlyphsUp(std::make_unique<TBitmap>()),
      FGlyphsDown(std::make_unique<TBitmap>())
{
    SetControlStyle(GetControlStyle() + csOpaque);
    SetBounds(0, 0, 20, 30);
    SetColor(clBlack);
    SetParentColor(false);
    FGlyphsUp->OnChange = [this](TObject* sender) { GlyphsChanged(sender); };
    FGlyphsDown->OnChange = [this](TObject* sender) { GlyphsChanged(sender); };
    FNumGlyphs = 4;
    LoadBitmaps();
    // A TMvTimer starts out enabled and of type ttThread, so it is switched off before it is set
    // up. With ttSystem the ticks arrive on the UI thread, where TimerExpired can share the press
    // state with the mouse handlers without a lock.
    FTimer = std::make_unique<TMvTimer>(nullptr);
    FTimer->SetEnabled(false);
    FTimer->SetTimerType(ttSystem);
    FTimer->SetInterval(FirstRepeatDelay);
    FTimer->OnTimer = [this](TObject* sender) { TimerExpired(sender); };
}

TMvUpDown::~TMvUpDown()
{
    // The timer goes first: no tick may reach a half-destroyed button.
    FTimer.reset();
    // The handlers capture this, and the bitmaps are destroyed only after this body ends, so they
    // are detached first.
    FGlyphsUp->OnChange = nullptr;
    FGlyphsDown->OnChange = nullptr;
}

void TMvUpDown::LoadBitmaps()
{
    RegisterMvResources();
    FGlyphsUp->LoadFromResourceName(0, "UPDOWN_UP");
    FGlyphsDown->LoadFromResourceName(0, "UPDOWN_DOWN");
    // Loading replaces the picture; report it whether or not the bitmap announced the change itself.
    GlyphsChanged(this);
}

void TMvUpDown::SetGlyphsUp(TBitmap* value)
{
    // Null brings back the built-in strip. GlyphsChanged is called directly as well as from
    // OnChange; a second run only measures the same strips and asks for another redraw.
    if (value) {
        FGlyphsUp->Assign(value);
        GlyphsChanged(this);
    } else {
        RegisterMvResources();
        FGlyphsUp->LoadFromResourceName(0, "UPDOWN_UP");
        GlyphsChanged(this);
    }
}

void TMvUpDown::SetGlyphsDown(TBitmap* value)
{
    if (value) {
        FGlyphsDown->Assign(value);
        GlyphsChanged(this);
    } else {
        RegisterMvResources();
        FGlyphsDown->LoadFromResourceName(0, "UPDOWN_DOWN");
        GlyphsChanged(this);
    }
}

void TMvUpDown::GlyphsChanged(TObject*)
{
    // The sizes must be measured before the redraw, because Paint passes them to DrawHalf.
    AdjustGlyphs();
    UpdateControlCanvas();
}

// Takes one frame's size from the strip's width: 80 pixels with 4 frames give 20 each. The
// division drops a remainder, so in an 82 pixel strip the last 2 columns belong to no frame. An
// empty strip gives 0 by 0, which DrawHalf skips.
void TMvUpDown::AdjustGlyphs()
{
    auto size = [this](TBitmap* strip) {
        if (strip->GetEmpty() || strip->GetWidth() == 0)
            return TPoint{0, 0};
        return TPoint{strip->GetWidth() / FNumGlyphs, strip->GetHeight()};
    };
    FGlyphSizeUp = size(FGlyphsUp.get());
    FGlyphSizeDown = size(FGlyphsDown.get());
}

void TMvUpDown::SetNumGlyphs(TMvNumGlyphs value)
{
    // The strip holds 1 to 4 frames; anything else would divide by zero or read past the strip.
    if (value < 1 || value > 4 || value == FNumGlyphs)
        return;
    FNumGlyphs = value;
    AdjustGlyphs();
    UpdateControlCanvas();
}

void TMvUpDown::SetOrientation(TMvOrientation value)
{
    if (value == FOrientation)
        return;
    // Turning the button swaps its sides, so 20 by 30 becomes 30 by 20. While loading the swap is
    // left out, so that a size read from the stream is not turned.
    FOrientation = value;
    if (!Loading())
        SetBounds(GetLeft(), GetTop(), GetHeight(), GetWidth());
    UpdateControlCanvas();
}

// At 20 by 30, half 0 covers rows 0 to 14 and half 1 rows 15 to 29. With an odd height of 31 both
// halves are 15 high and the last row belongs to neither, so GetGlyphIndex returns -1 there.
TRect TMvUpDown::GetGlyphRect(int index) const
{
    if (FOrientation == voVertical)
        return Bounds(0, index * (GetHeight() / 2), GetWidth(), GetHeight() / 2);
    return Bounds(index * (GetWidth() / 2), 0, GetWidth() / 2, GetHeight());
}

int TMvUpDown::GetGlyphIndex(int x, int y) const
{
    for (int half = 0; half < 2; ++half) {
        const TRect r = GetGlyphRect(half);
        if (x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom)
            return half;
    }
    return -1;
}

// Later tests override earlier ones: disabled beats pressed, and pressed beats hot. A frame the
// strip lacks falls back to 0, so with 2 glyphs a pressed half (frame 2) shows the normal picture.
int TMvUpDown::GetFrameIndex(int half) const
{
    int frame = 0;
    if (FHotIndex == half) {
        frame = 1;
        if (FDown)
            frame = 2;
    }
    if (!GetEnabled())
        frame = 3;
    if (frame > FNumGlyphs - 1)
        frame = 0;
    return frame;
}

void TMvUpDown::DrawHalf(int half, TBitmap* strip, const TPoint& frameSize)
{
    if (strip->GetEmpty() || frameSize.X == 0 || frameSize.Y == 0)
        return;
    const int frame = GetFrameIndex(half);
    const TRect area = GetGlyphRect(half);
    // Centres the frame in its half: a 10 pixel frame in a 20 pixel half starts 5 pixels in. A
    // frame larger than the half gets a negative offset and sticks out on both sides.
    const int left = area.Left + (area.Width() - frameSize.X) / 2;
    const int top = area.Top + (area.Height() - frameSize.Y) / 2;
    TCanvas* canvas = GetBitmapCanvas();
    canvas->GetBrush()->SetStyle(bsClear);
    canvas->BrushCopy(Bounds(left, top, frameSize.X, frameSize.Y), strip,
                      Bounds(frame * frameSize.X, 0, frameSize.X, frameSize.Y), strip->GetTransparentColor());
}

void TMvUpDown::Paint()
{
    ClearBitmapCanvas();
    DrawHalf(0, FGlyphsUp.get(), FGlyphSizeUp);
    DrawHalf(1, FGlyphsDown.get(), FGlyphSizeDown);
    TMvGraphicImageControl::Paint();
}

// Shared by TimerExpired and MouseUp. The half where the press began decides the event, not the
// pointer's present place; a press on no half (-1) fires nothing.
void TMvUpDown::Clicked()
{
    if (FPressedIndex == 0) {
        if (OnUpClick)
            OnUpClick(this);
    } else if (FPressedIndex == 1) {
        if (OnDownClick)
            OnDownClick(this);
    }
}

void TMvUpDown::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    if (button == mbLeft && GetEnabled()) {
        FPressed = true;
        FDown = true;
        FPressedIndex = GetGlyphIndex(x, y);
        // The interval goes back to the first delay before the timer starts, or the pause left
        // from an earlier hold would apply. Without FRepeatClick the timer stays off and only the
        // release fires.
        FTimer->SetInterval(FirstRepeatDelay);
        FTimer->SetEnabled(FRepeatClick);
        UpdateControlCanvas();
    }
    TMvGraphicImageControl::MouseDown(button, shift, x, y);
}

void TMvUpDown::MouseMove(TShiftState shift, int x, int y)
{
    TMvGraphicImageControl::MouseMove(shift, x, y);
    const int index = GetGlyphIndex(x, y);
    // Sliding off the pressed half clears FDown, and sliding back sets it again. The timer runs on
    // meanwhile, so repeats resume without a new first delay.
    if (FPressed)
        FDown = index == FPressedIndex;
    if (index != FHotIndex) {
        FHotIndex = index;
        UpdateControlCanvas();
    }
}

void TMvUpDown::TimerExpired(TObject*)
{
    // The timer service restarts its period only when the value changes: the first tick comes 400 ms
    // after the press, the following ones every RepeatPause ms.
    FTimer->SetInterval(static_cast<Cardinal>(FRepeatPause));
    if (FPressed && FDown) {
        // A handler that throws stops the repeat before the exception goes on; otherwise the same
        // failure would come back with each following tick while the button is held.
        try {
            Clicked();
        } catch (...) {
            FTimer->SetEnabled(false);
            throw;
        }
    }
}

void TMvUpDown::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    FTimer->SetEnabled(false);
    if (FPressed) {
        FPressed = false;
        // The press state is cleared before the event fires, so a handler already sees the button
        // released. The release adds one event to the repeats: holding for 650 ms with a pause of
        // 100 gives ticks at 400, 500 and 600 and then the release, four in total.
        const bool wasDown = FDown;
        FDown = false;
        UpdateControlCanvas();
        if (wasDown)
            Clicked();
    }
    TMvGraphicImageControl::MouseUp(button, shift, x, y);
}

void TMvUpDown::CMMouseLeave(TMessage& message)
{
    TMvGraphicImageControl::CMMouseLeave(message);
    // -1 matches neither half, so both fall back to the normal frame, or to the disabled one.
    FHotIndex = -1;
    UpdateControlCanvas();
}

void TMvUpDown::CMEnabledChanged(TMessage& message)
{
    TMvGraphicImageControl::CMEnabledChanged(message);
    UpdateControlCanvas();
}

void TMvUpDown::DefineProperties(TFiler* filer)
{
    using T = TMvUpDown;
    TMvGraphicImageControl::DefineProperties(filer);
    TMvPublished<T> p(filer, this);
    // The last argument of the other properties is the default and has to agree with the field's
    // initial value, as a value equal to it need not be written.
    p.Bitmap("GlyphsUp", &T::GetGlyphsUp, &T::SetGlyphsUp);
    p.Bitmap("GlyphsDown", &T::GetGlyphsDown, &T::SetGlyphsDown);
    p.Int("NumGlyphs", &T::GetNumGlyphs, &T::SetNumGlyphs, 4);
    p.Enum("Orientation", &T::GetOrientation, &T::SetOrientation, MvOrientationNames, voVertical);
    p.Bool("RepeatClick", &T::GetRepeatClick, &T::SetRepeatClick, true);
    p.Int("RepeatPause", &T::GetRepeatPause, &T::SetRepeatPause, 100);
    p.Bool("Transparent", &T::GetTransparent, &T::SetTransparent, false);
}
