// The chart's small parts: pens, axis titles, the axes with their ranges and label steps, the legend
// and the title.

#include "framework/chart/Chart.h"
#include "framework/chart/ChartInternal.h"

#include "framework/core/SysUtils.h"

#include <algorithm>
#include <cmath>
#include <limits>

using namespace ChartInternal;

// --- small parts ---------------------------------------------------------------------------------

void TChartPen::SetVisible(bool value)
{
    // An unchanged value returns before Changed, so setting the same visibility again announces
    // nothing.
    if (FVisible == value)
        return;
    FVisible = value;
    Changed();
}

// The TPen part is copied first, whatever the source. Visibility follows only when the source is
// itself a TChartPen; with a plain pen as source this pen keeps its own.
void TChartPen::Assign(TPersistent* source)
{
    TPen::Assign(source);
    if (auto* pen = dynamic_cast<TChartPen*>(source))
        SetVisible(pen->GetVisible());
}

TChartAxisTitle::TChartAxisTitle() : FFont(std::make_unique<TFont>())
{
    FFont->SetName("Arial");
    FFont->SetColor(clBlack);
    // The handler looks up OnChange each time the font changes, so an owner may attach its handler
    // after construction. A font change then reaches that owner with the title as sender, just as
    // a new caption does.
    FFont->OnChange = [this](TObject*) { if (OnChange) OnChange(this); };
}

void TChartAxisTitle::SetCaption(const AnsiString& value)
{
    if (FCaption == value)
        return;
    FCaption = value;
    if (OnChange)
        OnChange(this);
}

// --- axis ----------------------------------------------------------------------------------------

TChartAxis::TChartAxis(TChart* chart, bool horizontal)
    : FChart(chart), FHorizontal(horizontal), FLabelsFont(std::make_unique<TFont>()),
      FGrid(std::make_unique<TChartPen>()), FAxisPen(std::make_unique<TChartPen>()),
      FTitle(std::make_unique<TChartAxisTitle>())
{
    // Fonts and pens get their defaults before the handlers below are attached, so building an
    // axis sends no change to the chart.
    FLabelsFont->SetName("Arial");
    FLabelsFont->SetSize(8);
    FLabelsFont->SetColor(clBlack);
    FGrid->SetColor(clGray);
    FGrid->SetStyle(psDot);
    FAxisPen->SetColor(clBlack);
    auto changed = [this](TObject*) { Changed(); };
    FLabelsFont->OnChange = changed;
    FGrid->OnChange = changed;
    FAxisPen->OnChange = changed;
    FTitle->OnChange = changed;
}

TChartAxis::~TChartAxis() = default;

void TChartAxis::Assign(TPersistent* source)
{
    auto* axis = dynamic_cast<TChartAxis*>(source);
    // A source that is not an axis, or is null, goes to the base class and leaves this axis
    // untouched.
    if (!axis) {
        TPersistent::Assign(source);
        return;
    }
    // The fields are copied directly rather than through the setters, so they cost one Changed at
    // the end. FChart and FHorizontal are left alone: the axis stays in its own chart and keeps
    // its direction.
    FAutomatic = axis->FAutomatic;
    FAutomaticMinimum = axis->FAutomaticMinimum;
    FAutomaticMaximum = axis->FAutomaticMaximum;
    FMinimum = axis->FMinimum;
    FMaximum = axis->FMaximum;
    FIncrement = axis->FIncrement;
    FDateTime = axis->FDateTime;
    FDateTimeFormat = axis->FDateTimeFormat;
    FValueFormat = axis->FValueFormat;
    FInverted = axis->FInverted;
    FVisible = axis->FVisible;
    FLabels = axis->FLabels;
    FLabelsSeparation = axis->FLabelsSeparation;
    FLabelsMultiLine = axis->FLabelsMultiLine;
    FLabelsFont->Assign(axis->FLabelsFont.get());
    FGrid->Assign(axis->FGrid.get());
    FAxisPen->Assign(axis->FAxisPen.get());
    // Caption and font are copied one by one, which leaves this title's OnChange connected to this
    // axis.
    FTitle->SetCaption(axis->FTitle->GetCaption());
    FTitle->GetFont()->Assign(axis->FTitle->GetFont());
    Changed();
}

void TChartAxis::Changed()
{
    if (FChart)
        FChart->SeriesChanged();
}

void TChartAxis::SetAutomatic(bool value)
{
    // There is no early return on an equal value. With one automatic end FAutomatic is already
    // false, and SetAutomatic(false) must still switch that end off.
    FAutomatic = value;
    FAutomaticMinimum = value;
    FAutomaticMaximum = value;
    Changed();
}

void TChartAxis::SetAutomaticMinimum(bool value)
{
    if (FAutomaticMinimum == value)
        return;
    FAutomaticMinimum = value;
    // FAutomatic is kept as the sum of the two flags: true only while both ends are automatic.
    FAutomatic = FAutomaticMinimum && FAutomaticMaximum;
    Changed();
}

void TChartAxis::SetAutomaticMaximum(bool value)
{
    if (FAutomaticMaximum == value)
        return;
    FAutomaticMaximum = value;
    FAutomatic = FAutomaticMinimum && FAutomaticMaximum;
    Changed();
}

// Storing an end does not switch its automatic scaling off. While that is on, the value serves
// only as the fallback CalcRange takes when no active series has points.
void TChartAxis::SetMinimum(double value)
{
    if (FMinimum == value)
        return;
    FMinimum = value;
    Changed();
}

void TChartAxis::SetMaximum(double value)
{
    if (FMaximum == value)
        return;
    FMaximum = value;
    Changed();
}

void TChartAxis::SetMinMax(double minimum, double maximum)
{
    // Both ends are stored as given, even upside down; CalcRange does the swapping.
    FAutomatic = FAutomaticMinimum = FAutomaticMaximum = false;
    FMinimum = minimum;
    FMaximum = maximum;
    Changed();
}

void TChartAxis::SetIncrement(double value)
{
    if (FIncrement == value)
        return;
    // NaN compares unequal to everything, so it gets past the test above and is refused here. The
    // throw comes before the assignment, so the old increment survives.
    if (value < 0 || !std::isfinite(value))
        throw EInvalidOperation("Axis increment must be zero or positive");
    FIncrement = value;
    Changed();
}

void TChartAxis::SetDateTime(bool value)
{
    if (FDateTime == value)
        return;
    FDateTime = value;
    Changed();
}

void TChartAxis::SetDateTimeFormat(const AnsiString& value)
{
    if (FDateTimeFormat == value)
        return;
    FDateTimeFormat = value;
    Changed();
}

void TChartAxis::SetValueFormat(const AnsiString& value)
{
    if (FValueFormat == value)
        return;
    FValueFormat = value;
    Changed();
}

void TChartAxis::SetInverted(bool value)
{
    if (FInverted == value)
        return;
    FInverted = value;
    Changed();
}

void TChartAxis::SetVisible(bool value)
{
    if (FVisible == value)
        return;
    FVisible = value;
    Changed();
}

void TChartAxis::SetLabels(bool value)
{
    if (FLabels == value)
        return;
    FLabels = value;
    Changed();
}

void TChartAxis::SetLabelsSeparation(int value)
{
    // Clamping comes before the comparison, so -5 on an axis already at 0 counts as no change.
    value = std::max(0, value);
    if (FLabelsSeparation == value)
        return;
    FLabelsSeparation = value;
    Changed();
}

void TChartAxis::SetLabelsMultiLine(bool value)
{
    if (FLabelsMultiLine == value)
        return;
    FLabelsMultiLine = value;
    Changed();
}

void TChartAxis::CalcRange(double& low, double& high) const
{
    // The limits start crossed, so the first values replace them. If no active series has points
    // they stay crossed, and haveData below is false.
    double dataLow = std::numeric_limits<double>::infinity();
    double dataHigh = -std::numeric_limits<double>::infinity();
    if (FChart && (FAutomaticMinimum || FAutomaticMaximum)) {
        for (int i = 0; i < FChart->GetSeriesCount(); ++i) {
            TChartSeries* series = FChart->GetSeries(i);
            if (!series->GetActive() || series->GetCount() == 0)
                continue;
            TChartValueList* values = FHorizontal ? series->GetXValues() : series->GetYValues();
            dataLow = std::min(dataLow, values->MinValue());
            dataHigh = std::max(dataHigh, values->MaxValue());
        }
    }
    const bool haveData = dataLow <= dataHigh;
    // Each end is resolved by itself. Data from 3 to 8 with a manual maximum of 5 gives 3 to 5;
    // with a manual maximum of 2 it gives 3 to 2, which the swap turns into 2 to 3.
    low = FAutomaticMinimum && haveData ? dataLow : FMinimum;
    high = FAutomaticMaximum && haveData ? dataHigh : FMaximum;
    // A range given upside down is shown with its ends swapped rather than refused: the range buttons
    // of a live window may push the maximum below the minimum.
    if (low > high)
        std::swap(low, high);
    // Also catches NaN, which the comparison above lets through.
    if (!std::isfinite(low) || !std::isfinite(high)) {
        low = 0;
        high = 1;
    }
    // A range with practically no width is widened on both sides, since steps are derived from its
    // width. A single value 5 shows as 4 to 6, a single moment as one hour either side, and an
    // axis with no data and both ends 0 as -1 to 1.
    if (high - low <= std::abs(high) * 1e-12) {
        const double pad = FDateTime ? 1.0 / 24 : 1;
        low -= pad;
        high += pad;
    }
}

std::vector<double> TChartAxis::LabelValues(int maxLabels, double& step) const
{
    double low = 0, high = 1;
    CalcRange(low, high);
    // At least one slot, so a plot with no room for labels does not divide by zero.
    const double slots = std::max(1, maxLabels);
    const double raw = (high - low) / slots;
    // A numeric axis scales Increment itself, so its labels stay on multiples of it: a raw step of
    // 2 with Increment 5 gives 5. On a date-time axis Increment only raises the raw step handed to
    // NiceStep.
    if (FIncrement > 0 && !FDateTime)
        step = raw <= FIncrement ? FIncrement : FIncrement * NiceStep(raw / FIncrement, false);
    else
        step = NiceStep(std::max(raw, FIncrement), FDateTime);
    // Labels are counted in whole steps: a tolerance in the values themselves would drop the end
    // label of a date-time range, whose day numbers (some 46,000) leave less precision than a
    // fraction of a one-minute step.
    std::vector<double> values;
    // From 0.3 to 2.1 with step 0.5 the indexes run from 1 to 4, giving 0.5, 1, 1.5 and 2. The
    // tolerance keeps an end label whose quotient comes out as 3.0000000001 instead of 3.
    const double firstIndex = std::ceil(low / step - 1e-6);
    const double lastIndex = std::floor(high / step + 1e-6);
    // Multiplying the index avoids the rounding error that repeated adding would pile up. The size
    // limit also ends the loop when an index is so large that adding 1 no longer changes it. Index
    // 0 is written as plain 0.0 because ceil can return a negative zero.
    for (double index = firstIndex; index <= lastIndex && values.size() < 10000; ++index)
        values.push_back(index == 0 ? 0.0 : index * step);
    return values;
}

AnsiString TChartAxis::LabelText(double value, double step) const
{
    if (FDateTime) {
        // A format set on the axis wins. Otherwise the step decides: below one minute (1/1440 day)
        // seconds are shown, below one day hours and minutes, and from one day up the date.
        AnsiString format = FDateTimeFormat;
        if (format.empty())
            format = step < 1.0 / 1440 ? "hh:nn:ss" : step < 1 ? "hh:nn" : "ddddd";
        // Label values are multiples of the step; a hair added keeps 10:59:59.9999 from printing as 10:59.
        return FormatDateTime(format, value + 1e-9);
    }
    if (!FValueFormat.empty())
        return FormatFloat(FValueFormat, value);
    // As many decimals as the step needs to be written exactly (0.25 -> 2, 0.5 -> 1, 20 -> 0).
    int decimals = 0;
    // The step is multiplied by ten until it is whole within a tolerance that absorbs binary
    // rounding. A step such as 1/3 never gets there and stops at ten decimals.
    for (double scaled = step; decimals < 10 && std::abs(scaled - std::round(scaled)) > 1e-9 * std::max(1.0, scaled);
         scaled *= 10)
        ++decimals;
    AnsiString format = "0";
    // Two decimals give "0.00", so 0.5 is written 0.50 and the labels of one axis have equally
    // many decimals.
    if (decimals > 0)
        format += "." + AnsiString(static_cast<size_t>(decimals), '0');
    return FormatFloat(format, value);
}

// --- legend and title ----------------------------------------------------------------------------

TChartLegend::TChartLegend(TChart* chart)
    : FChart(chart), FFrame(std::make_unique<TChartPen>()), FFont(std::make_unique<TFont>())
{
    FFont->SetName("Arial");
    FFont->SetSize(8);
    FFont->SetColor(clBlack);
    // Attached after the defaults, as on the axis, so construction stays silent; later changes to
    // the frame or font reach the chart through Changed.
    auto changed = [this](TObject*) { Changed(); };
    FFrame->OnChange = changed;
    FFont->OnChange = changed;
}

TChartLegend::~TChartLegend() = default;

void TChartLegend::Changed()
{
    if (FChart)
        FChart->SeriesChanged();
}

void TChartLegend::SetVisible(bool value)
{
    if (FVisible == value)
        return;
    FVisible = value;
    Changed();
}

void TChartLegend::SetAlignment(TLegendAlignment value)
{
    if (FAlignment == value)
        return;
    FAlignment = value;
    Changed();
}

void TChartLegend::SetShadowVisible(bool value)
{
    if (FShadowVisible == value)
        return;
    FShadowVisible = value;
    Changed();
}

void TChartLegend::SetHorizMargin(int value)
{
    // A negative margin is stored as 0.
    value = std::max(0, value);
    if (FHorizMargin == value)
        return;
    FHorizMargin = value;
    Changed();
}

void TChartLegend::SetColor(TColor value)
{
    if (FColor == value)
        return;
    FColor = value;
    Changed();
}

TChartTitle::TChartTitle(TChart* chart)
    : FChart(chart), FText(std::make_unique<TStringList>()), FFont(std::make_unique<TFont>())
{
    FFont->SetName("Arial");
    FFont->SetSize(10);
    FFont->SetColor(clBlue);
    auto changed = [this](TObject*) { Changed(); };
    FFont->OnChange = changed;
    // Lines edited through GetText are reported too, without a call to SetText.
    FText->OnChange = changed;
}

TChartTitle::~TChartTitle() = default;

// The live list, still owned by the title; callers must not free it.
TStrings* TChartTitle::GetText() const
{
    return FText.get();
}

// Copies the lines into the title's own list, so the caller keeps value. The list's OnChange
// reports the change, which is why Changed is not called here.
void TChartTitle::SetText(TStrings* value)
{
    FText->Assign(value);
}

void TChartTitle::Changed()
{
    if (FChart)
        FChart->SeriesChanged();
}

void TChartTitle::SetVisible(bool value)
{
    if (FVisible == value)
        return;
    FVisible = value;
    Changed();
}

void TChartTitle::SetAlignment(TAlignment value)
{
    if (FAlignment == value)
        return;
    FAlignment = value;
    Changed();
}
