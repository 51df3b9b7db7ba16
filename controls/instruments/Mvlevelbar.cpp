// The level bar (see Mvlevelbar.h).

#include "controls/instruments/Mvlevelbar.h"

#include "controls/instruments/MvStreaming.h"
#include "controls/instruments/Mvsysutils.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// The bar's share computations truncate: half of an odd number of segments lights the lower half
// rounded down, and a zone never takes a segment it only partly covers.
int TruncShare(int percent, int total)
{
    return static_cast<int>(std::trunc(total * (percent * 0.01)));
}

// In doubles: the distance between two extreme integers does not fit an int.
int TruncPercent(double value, double total)
{
    return total == 0 ? 0 : static_cast<int>(std::trunc(value * 100 / total));
}

}  // namespace

TMvLevelBar::TMvLevelBar(TComponent* owner)
    : TMvGraphicImageControl(owner),
      FPalette1(std::make_unique<TMvPalette>()),
      FPalette2(std::make_unique<TMvPalette>()),
      FPalette3(std::make_unique<TMvPalette>()),
      FBevel(std::make_unique<TMvBevel>())
{
    SetControlStyle(GetControlStyle() + csOpaque);
    SetBounds(0, 0, 20, 170);
    SetParentColor(false);
    SetColor(clBlack);
    FPalette2->SetLow(clOlive);
    FPalette2->SetHigh(clYellow);
    FPalette3->SetLow(clMaroon);
    FPalette3->SetHigh(clRed);
    FBevel->SetInnerStyle(Mvclasses::bsLowered);
    FBevel->SetInnerWidth(2);
    FBevel->SetInnerColor(clBlack);
    FPalette1->OnChange = [this](TObject* sender) { PaletteChanged(sender); };
    FPalette2->OnChange = [this](TObject* sender) { PaletteChanged(sender); };
    FPalette3->OnChange = [this](TObject* sender) { PaletteChanged(sender); };
    FBevel->OnChange = [this](TObject* sender) { BevelChanged(sender); };
}

TMvLevelBar::~TMvLevelBar()
{
    FPalette1->OnChange = nullptr;
    FPalette2->OnChange = nullptr;
    FPalette3->OnChange = nullptr;
    FBevel->OnChange = nullptr;
}

void TMvLevelBar::SetMaxValue(Integer value)
{
    if (value == FMaxValue || value <= FMinValue)
        return;
    FMaxValue = value;
    if (FPosition > value) {
        FPosition = value;
        UpdateControlCanvas();
        Changed();
    } else {
        UpdateControlCanvas();
    }
}

void TMvLevelBar::SetMinValue(Integer value)
{
    if (value == FMinValue || value >= FMaxValue)
        return;
    FMinValue = value;
    if (FPosition < value) {
        FPosition = value;
        UpdateControlCanvas();
        Changed();
    } else {
        UpdateControlCanvas();
    }
}

void TMvLevelBar::SetPosition(Integer value)
{
    AdjustRange(value, FMinValue, FMaxValue);
    if (value == FPosition)
        return;
    FPosition = value;
    UpdateControlCanvas();
    Changed();
}

void TMvLevelBar::StepBy(Integer delta)
{
    SetPosition(ClampToInt(Int64(FPosition) + delta));
}

void TMvLevelBar::SetPercent1(TMvPercentInt value)
{
    // A share outside 0 .. 100 is no share of the bar: ignored like an unchanged value.
    if (value == FPercent1 || value < 0 || value > 100)
        return;
    if (!Loading() && value + FPercent2 > 100)
        value = 100 - FPercent2;
    FPercent1 = value;
    UpdateControlCanvas();
}

void TMvLevelBar::SetPercent2(TMvPercentInt value)
{
    // Unlike the first zone, the second is refused rather than reduced when the two would pass 100 %.
    if (value == FPercent2 || value < 0 || value > 100 || value + FPercent1 > 100)
        return;
    FPercent2 = value;
    UpdateControlCanvas();
}

void TMvLevelBar::SetOrientation(TMvOrientation value)
{
    if (value == FOrientation)
        return;
    FOrientation = value;
    if (!Loading())
        SetBounds(GetLeft(), GetTop(), GetHeight(), GetWidth());
    UpdateControlCanvas();
}

void TMvLevelBar::SetSpacing(Integer value)
{
    if (value == FSpacing || value < 0)
        return;
    FSpacing = value;
    UpdateControlCanvas();
}

void TMvLevelBar::SetTickHeight(Integer value)
{
    if (value == FTickHeight || value <= 0)
        return;
    FTickHeight = value;
    UpdateControlCanvas();
}

void TMvLevelBar::SetStyle(TMvProgressStyle value)
{
    if (value == FStyle)
        return;
    FStyle = value;
    UpdateControlCanvas();
}

int TMvLevelBar::GetPercentDone() const
{
    return TruncPercent(static_cast<double>(FPosition) - FMinValue, static_cast<double>(FMaxValue) - FMinValue);
}

void TMvLevelBar::Changed()
{
    if (OnChange)
        OnChange(this);
    if (FPosition == FMinValue && OnMinValue)
        OnMinValue(this);
    if (FPosition == FMaxValue && OnMaxValue)
        OnMaxValue(this);
}

void TMvLevelBar::BevelChanged(TObject*)
{
    // Until a paint has measured the bar area there is nothing to keep: resizing to an empty area would
    // collapse the control.
    if (!Loading() && FPainted) {
        TRect insets = GetClientRect();
        FBevel->GetVisibleArea(insets);
        const TRect area = Rect(FBarArea.Left - insets.Left, FBarArea.Top - insets.Top,
                                FBarArea.Right + insets.Left, FBarArea.Bottom + insets.Top);
        SetBounds(GetLeft(), GetTop(), area.Width(), area.Height());
    }
    UpdateControlCanvas();
}

void TMvLevelBar::CalcPaintParams()
{
    // In 64 bits: a tick height and a spacing anywhere in the int range do not overflow.
    const Int64 step = Int64(FTickHeight) + FSpacing;
    FBarStep = static_cast<int>(std::min<Int64>(step, INT_MAX));
    FBarArea = GetClientRect();
    FBevel->GetVisibleArea(FBarArea);
    const bool vertical = FOrientation == voVertical;
    const Int64 length = vertical ? FBarArea.Height() : FBarArea.Width();
    FCount = length + FSpacing >= 0 ? static_cast<int>((length + FSpacing) / step) : 0;
    // Snap the length to whole segments; a bar too small for one segment keeps its size.
    if (FCount > 0) {
        auto snapped = [&](Int64 inset) {
            return static_cast<int>(std::clamp<Int64>(2 * inset + FCount * step - FSpacing, 0, INT_MAX));
        };
        if (vertical)
            SetHeight(snapped(FBarArea.Top));
        else
            SetWidth(snapped(FBarArea.Left));
        FBarArea = GetClientRect();
        FBevel->GetVisibleArea(FBarArea);
    }
    FPainted = true;
}

int TMvLevelBar::LitCount() const
{
    return TruncShare(GetPercentDone(), FCount);
}

TRect TMvLevelBar::SegmentRect(int k) const
{
    const TRect& a = FBarArea;
    // Each end is anchored where its drawing starts: a bottom-left bar counts from the top or left edge,
    // a top-right bar from the bottom or right edge.
    const Int64 fromEnd = FCount - 1 - k;
    // Places beyond the canvas's reach (a huge tick height) are kept within a quarter of the int range.
    auto place = [](Int64 value) { return static_cast<int>(std::clamp<Int64>(value, INT_MIN / 4, INT_MAX / 4)); };
    if (FOrientation == voVertical) {
        const Int64 top = FStyle == psBottomLeft ? a.Top + fromEnd * FBarStep
                                                 : Int64(a.Bottom) - FTickHeight - fromEnd * FBarStep;
        return Rect(a.Left, place(top), a.Right, place(top + FTickHeight));
    }
    const Int64 left = FStyle == psBottomLeft ? a.Left + Int64(k) * FBarStep : Int64(a.Right) - FTickHeight - Int64(k) * FBarStep;
    return Rect(place(left), a.Top, place(left + FTickHeight), a.Bottom);
}

bool TMvLevelBar::SegmentLit(int k) const
{
    return k < LitCount();
}

TColor TMvLevelBar::SegmentColor(int k) const
{
    const int zone1 = TruncShare(FPercent1, FCount);
    const int zone2 = zone1 + TruncShare(FPercent2, FCount);
    const TMvPalette* palette = k < zone1 ? FPalette1.get() : k < zone2 ? FPalette2.get() : FPalette3.get();
    return palette->GetColors(SegmentLit(k) ? 1 : 0);
}

void TMvLevelBar::Paint()
{
    CalcPaintParams();
    ClearBitmapCanvas();
    TCanvas* canvas = GetBitmapCanvas();
    TRect client = GetClientRect();
    FBevel->Paint(canvas, client);
    canvas->GetBrush()->SetStyle(bsSolid);
    for (int k = 0; k < FCount; ++k) {
        canvas->GetBrush()->SetColor(SegmentColor(k));
        canvas->FillRect(SegmentRect(k));
    }
    TMvGraphicImageControl::Paint();
}

// --- in the component stream ---

void TMvLevelBar::DefineProperties(TFiler* filer)
{
    using T = TMvLevelBar;
    TMvGraphicImageControl::DefineProperties(filer);
    TMvPublished<T> p(filer, this);
    // The maximum comes first: one not above the minimum still held would be ignored, so the minimum makes
    // room for it first (the stored minimum follows and is set as stored).
    p.Int("MaxValue", &T::GetMaxValue,
          [](T* bar, Integer value) {
              if (value <= bar->GetMinValue() && value > INT_MIN)
                  bar->SetMinValue(value - 1);
              bar->SetMaxValue(value);
          },
          100);
    p.Int("MinValue", &T::GetMinValue,
          [](T* bar, Integer value) {
              if (value >= bar->GetMaxValue() && value < INT_MAX)
                  bar->SetMaxValue(value + 1);
              bar->SetMinValue(value);
          },
          0);
    p.Int("Position", &T::GetPosition, &T::SetPosition, 0);
    p.Int("Percent1", &T::GetPercent1, &T::SetPercent1, 60);
    p.Int("Percent2", &T::GetPercent2, &T::SetPercent2, 25);
    p.Object("Palette1", GetPalette1());
    p.Object("Palette2", GetPalette2());
    p.Object("Palette3", GetPalette3());
    p.Object("Bevel", GetBevel());
    p.Enum("Orientation", &T::GetOrientation, &T::SetOrientation, MvOrientationNames, voVertical);
    p.Int("Spacing", &T::GetSpacing, &T::SetSpacing, 1);
    p.Int("TickHeight", &T::GetTickHeight, &T::SetTickHeight, 1);
    p.Enum("Style", &T::GetStyle, &T::SetStyle, MvProgressStyleNames, psBottomLeft);
    p.Int("Step", &T::GetStep, &T::SetStep, 10);
}
