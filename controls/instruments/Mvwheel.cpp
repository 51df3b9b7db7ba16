// The wheel (see Mvwheel.h).

#include "controls/instruments/Mvwheel.h"

#include "controls/instruments/MvStreaming.h"
#include "controls/instruments/Mvresources.h"
#include "controls/instruments/Mvsysutils.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <numbers>

namespace {

// A whole number of any size brought into the range of int.
int ToInt(double value)
{
    // The clamp comes before the cast, because converting a double outside the int range is
    // undefined. 3e9 becomes INT_MAX, and -2.7 becomes -2.
    return static_cast<int>(std::clamp(std::trunc(value), static_cast<double>(INT_MIN), static_cast<double>(INT_MAX)));
}

// The wheel's shares truncate, as its angle arithmetic does; its angles are worked out in double, so a
// base angle anywhere in the int range does not overflow.
int TruncPercent(double value, double total)
{
    // 7 of 30 is 23.3 and gives 23. A total of 0, as when MinValue equals MaxValue or the base
    // angle is 180, gives 0 instead of a division by zero.
    return total == 0 ? 0 : ToInt(value * 100 / total);
}

double TruncShare(int percent, double total)
{
    // The reverse of TruncPercent, but not exact: 23 percent of 30 is 6.9 and gives 6, not the 7
    // it came from.
    return std::trunc(total * percent * 0.01);
}

}  // namespace

TMvWheel::TMvWheel(TComponent* owner)
    : TMvGraphicImageControl(owner),
      FBackImage(std::make_unique<TBitmap>()),
      FHandleImage(std::make_unique<TBitmap>())
{
    SetControlStyle(GetControlStyle() + csOpaque);
    SetTransparent(true);
    // The handlers are attached before the pictures load. The 85 by 85 at the end counts only if
    // the face is empty, since SetBounds otherwise puts the face's size in its place.
    FBackImage->OnChange = [this](TObject* sender) { BackImageChanged(sender); };
    FHandleImage->OnChange = [this](TObject* sender) { HandleImageChanged(sender); };
    LoadBackImage();
    LoadHandleImage();
    SetBounds(GetLeft(), GetTop(), 85, 85);
}

TMvWheel::~TMvWheel()
{
    // Both handlers capture this and must not be called while the bitmaps are destroyed after this
    // body.
    FBackImage->OnChange = nullptr;
    FHandleImage->OnChange = nullptr;
}

void TMvWheel::LoadBackImage()
{
    RegisterMvResources();
    FBackImage->LoadFromResourceName(0, "VWBACK");
    BackImageChanged(this);
}

void TMvWheel::LoadHandleImage()
{
    RegisterMvResources();
    FHandleImage->LoadFromResourceName(0, "VWHANDLE");
    UpdateControlCanvas();
}

void TMvWheel::SetBackImage(TBitmap* value)
{
    // The copy path does no resizing of its own; it relies on the bitmap's OnChange reaching
    // BackImageChanged.
    if (value)
        FBackImage->Assign(value);
    else
        LoadBackImage();
}

void TMvWheel::SetHandleImage(TBitmap* value)
{
    if (value)
        FHandleImage->Assign(value);
    else
        LoadHandleImage();
}

void TMvWheel::BackImageChanged(TObject*)
{
    // A new face can change the control's size, while a new handle only needs a redraw.
    AdjustControlSize();
}

void TMvWheel::HandleImageChanged(TObject*)
{
    UpdateControlCanvas();
}

void TMvWheel::SetBounds(int left, int top, int width, int height)
{
    // The wheel is always exactly as large as its face picture.
    if (FBackImage && !FBackImage->GetEmpty()) {
        // The requested width and height are dropped while a face is present: asking for 200 by
        // 200 with a 64 by 64 face gives 64 by 64. Only left and top are taken as given.
        width = FBackImage->GetWidth();
        height = FBackImage->GetHeight();
    }
    TMvGraphicImageControl::SetBounds(left, top, width, height);
}

void TMvWheel::SetMaxValue(Integer value)
{
    if (value == FMaxValue)
        return;
    // The check is off while loading because the limits arrive one at a time: for a range of -50
    // to -10, a MaxValue of -10 can be read while FMinValue still has its default 0.
    if (value < FMinValue && !Loading())
        throw EMvException("Value out of range.");
    FMaxValue = value;
    // Lowering the maximum from 100 to 50 with the position at 80 moves it to 50, and SetPosition
    // then redraws and fires OnChange. The new limit is stored first because SetPosition checks
    // against it. Otherwise a redraw is enough, as the handle's angle depends on the range.
    if (FPosition > value)
        SetPosition(value);
    else
        UpdateControlCanvas();
}

void TMvWheel::SetMinValue(Integer value)
{
    if (value == FMinValue)
        return;
    if (value > FMaxValue && !Loading())
        throw EMvException("Value out of range.");
    FMinValue = value;
    if (FPosition < value)
        SetPosition(value);
    else
        UpdateControlCanvas();
}

void TMvWheel::SetPosition(Integer value)
{
    // The value is fitted to the range before the comparison, so asking for 150 when the position
    // already stands at a maximum of 100 neither redraws nor fires OnChange.
    AdjustRange(value, FMinValue, FMaxValue);
    if (value == FPosition)
        return;
    FPosition = value;
    UpdateControlCanvas();
    Changed();
}

void TMvWheel::SetBaseAngle(Integer value)
{
    if (value == FBaseAngle)
        return;
    // The angle left out on both sides of the bottom: with 30 the handle travels clockwise from 30
    // to 330 degrees, measured from the lowest point.
    FBaseAngle = value;
    UpdateControlCanvas();
}

void TMvWheel::SetRadius(TMvIntMax value)
{
    if (value == FRadius || value < 1)
        return;
    FRadius = value;
    UpdateControlCanvas();
}

void TMvWheel::Changed()
{
    if (OnChange)
        OnChange(this);
}

int TMvWheel::GetPercentDone() const
{
    // The subtraction is done in double, since the span from INT_MIN to INT_MAX does not fit in an
    // int.
    return TruncPercent(static_cast<double>(FPosition) - FMinValue, static_cast<double>(FMaxValue) - FMinValue);
}

TPoint TMvWheel::HandleCentre() const
{
    // Zero percent lies at the bottom, hence the added 180. At 85 by 85 with radius 40, base angle
    // 0 and 50 percent, the angle is 360, which wraps to 0; the handle sits 40 - 10 = 30 pixels
    // above the centre (42, 42), at (42, 12).
    const double angle = TruncShare(GetPercentDone(), 360.0 - 2.0 * FBaseAngle) + FBaseAngle + 180.0;
    const double a = std::fmod(angle, 360.0) * std::numbers::pi / 180;
    const double r = static_cast<double>(FRadius) - 10;
    // Within a quarter of the int range, where the handle's picture can still be placed around it.
    auto place = [](double value) { return std::clamp(ToInt(value), INT_MIN / 4, INT_MAX / 4); };
    return Point(place(GetWidth() / 2 + std::trunc(std::sin(a) * r)), place(GetHeight() / 2 - std::trunc(std::cos(a) * r)));
}

void TMvWheel::Paint()
{
    ClearBitmapCanvas();
    TCanvas* canvas = GetBitmapCanvas();
    const TPoint p((GetWidth() - FBackImage->GetWidth()) / 2, (GetHeight() - FBackImage->GetHeight()) / 2);
    if (!GetTransparent()) {
        canvas->Draw(p.X, p.Y, FBackImage.get());
    } else {
        const TRect source = BitmapRect(FBackImage.get());
        canvas->GetBrush()->SetStyle(bsClear);
        canvas->BrushCopy(Bounds(p.X, p.Y, source.Width(), source.Height()), FBackImage.get(), source,
                          FBackImage->GetTransparentColor());
    }
    // The handle is drawn after the face so that it lies on top, centred on the point from
    // HandleCentre.
    const TPoint c = HandleCentre();
    const TRect source = BitmapRect(FHandleImage.get());
    canvas->GetBrush()->SetStyle(bsClear);
    canvas->BrushCopy(Bounds(c.X - source.Width() / 2, c.Y - source.Height() / 2, source.Width(), source.Height()),
                      FHandleImage.get(), source, FHandleImage->GetTransparentColor());
    TMvGraphicImageControl::Paint();
}

// The reverse of HandleCentre: turns a point into degrees clockwise from the bottom, then into a
// whole percent and a position. A click at (42, 12) on an 85 by 85 wheel gives 180 degrees, 50
// percent and position 50 of 0 to 100.
void TMvWheel::UpdatePosition(int x, int y)
{
    const int cx = GetWidth() / 2;
    const int cy = GetHeight() / 2;
    double d = std::round(std::sqrt(static_cast<double>(cx - x) * (cx - x) + static_cast<double>(cy - y) * (cy - y)));
    // A click on the exact centre has no direction; the tiny distance avoids dividing by zero, and
    // the result is 0 degrees, the start of the travel.
    if (d == 0)
        d = 0.0001;
    double a = 0;
    if (y < cy) {
        a = std::asin(std::clamp((x - cx) / d, -1.0, 1.0));
    } else {
        a = std::asin(std::clamp((cx - x) / d, -1.0, 1.0));
        // asin covers only half a turn, so the lower half is shifted by 180 degrees. Just left of
        // the bottom comes out near 0 and just right of it near 360; straight below counts as 0.
        a = x > cx ? a + std::numbers::pi : a - std::numbers::pi;
    }
    double degrees = a * 180 / std::numbers::pi + 180;
    // Points in the gap at the bottom snap to the nearer end: with base angle 30, 10 degrees
    // becomes 30 and 350 becomes 330.
    if (FBaseAngle > degrees)
        degrees = FBaseAngle;
    if (360.0 - FBaseAngle < degrees)
        degrees = 360.0 - FBaseAngle;
    const int percent = TruncPercent(std::trunc(degrees) - FBaseAngle, 360.0 - 2.0 * FBaseAngle);
    // The position passes through a whole percent, so dragging over a range of 0 to 1000 moves in
    // steps of 10.
    SetPosition(ToInt(TruncShare(percent, static_cast<double>(FMaxValue) - FMinValue) + FMinValue));
}

void TMvWheel::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    TMvGraphicImageControl::MouseDown(button, shift, x, y);
    if (button == mbLeft) {
        FDragging = true;
        // The press itself moves the handle to the pointer's direction; it need not hit the
        // handle.
        UpdatePosition(x, y);
    }
}

void TMvWheel::MouseMove(TShiftState shift, int x, int y)
{
    TMvGraphicImageControl::MouseMove(shift, x, y);
    // Only the direction from the centre matters, so the pointer may be at any distance while
    // dragging.
    if (FDragging)
        UpdatePosition(x, y);
}

void TMvWheel::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    TMvGraphicImageControl::MouseUp(button, shift, x, y);
    FDragging = false;
}

void TMvWheel::Loaded()
{
    TMvGraphicImageControl::Loaded();
    AdjustControlSize();
}

void TMvWheel::DefineProperties(TFiler* filer)
{
    using T = TMvWheel;
    TMvGraphicImageControl::DefineProperties(filer);
    TMvPublished<T> p(filer, this);
    // The limits are listed before Position, because SetPosition fits its value to them: 150 read
    // before a MaxValue of 200 would be cut to the default 100.
    p.Int("MaxValue", &T::GetMaxValue, &T::SetMaxValue, 100);
    p.Int("MinValue", &T::GetMinValue, &T::SetMinValue, 0);
    p.Int("Position", &T::GetPosition, &T::SetPosition, 0);
    p.Bitmap("BackImage", &T::GetBackImage, &T::SetBackImage);
    p.Bitmap("HandleImage", &T::GetHandleImage, &T::SetHandleImage);
    p.Int("BaseAngle", &T::GetBaseAngle, &T::SetBaseAngle, 0);
    p.Int("Radius", &T::GetRadius, &T::SetRadius, 40);
    // A wheel starts transparent: an opaque one is what has to be written.
    p.Bool("Transparent", &T::GetTransparent, &T::SetTransparent, true);
}
