// The chart control: series data, axis ranges with "nice" label steps, and the picture drawn on any
// TCanvas. Everything is laid out in device pixels of the target canvas; a printer canvas (fonts above
// 96 pixels per inch) scales pens, pointers and margins along with the fonts.

#include "framework/chart/Chart.h"

#include "framework/chart/VectorPaint.h"

#include "framework/controls/Printers.h"
#include "framework/core/SysUtils.h"
#include "framework/data/DB.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

[[noreturn]] void IndexError(int index)
{
    throw EListError("List index out of bounds (" + IntToStr(index) + ")");
}

int Scaled(int value, double scale)
{
    return std::max(value == 0 ? 0 : 1, static_cast<int>(std::lround(value * scale)));
}

void UseFont(TCanvas* canvas, TFont* font)
{
    canvas->GetFont()->Assign(font);
}

void UsePen(TCanvas* canvas, TPen* pen, double scale)
{
    TPen* target = canvas->GetPen();
    target->SetColor(pen->GetColor());
    target->SetStyle(pen->GetStyle());
    target->SetMode(pmCopy);
    target->SetWidth(pen->GetWidth() <= 1 && pen->GetStyle() != psSolid ? 1 : Scaled(pen->GetWidth(), scale));
}

// Lines and shapes with the canvas's pen and brush: pixel rules on screens and bitmaps, vectors on a page.
void Line(TCanvas* canvas, int x1, int y1, int x2, int y2)
{
    if (IsVectorCanvas(canvas)) {
        VectorPolyline(canvas, {{x1, y1}, {x2, y2}});
        return;
    }
    canvas->MoveTo(x1, y1);
    canvas->LineTo(x2, y2);
}

// A polyline that reaches its last point (the canvas leaves the last pixel out).
void DrawPolyline(TCanvas* canvas, const std::vector<TPoint>& points)
{
    if (points.empty())
        return;
    if (IsVectorCanvas(canvas)) {
        VectorPolyline(canvas, points.size() == 1 ? std::vector<TPoint>{points[0], {points[0].X + 1, points[0].Y}} : points);
        return;
    }
    canvas->Polyline(points);
    canvas->MoveTo(points.back().X, points.back().Y);
    canvas->LineTo(points.back().X + 1, points.back().Y);
}

void DrawRectangle(TCanvas* canvas, const TRect& rect)
{
    if (IsVectorCanvas(canvas))
        VectorRectangle(canvas, rect);
    else
        canvas->Rectangle(rect);
}

void DrawEllipse(TCanvas* canvas, const TRect& rect)
{
    if (IsVectorCanvas(canvas))
        VectorEllipse(canvas, rect);
    else
        canvas->Ellipse(rect);
}

void DrawPolygon(TCanvas* canvas, const std::vector<TPoint>& points)
{
    if (IsVectorCanvas(canvas))
        VectorPolygon(canvas, points);
    else
        canvas->Polygon(points);
}

// Date-time steps a label grid uses, in days: seconds, minutes, hours, days, weeks, months, a year.
const double DateTimeSteps[] = {
    1.0 / 86400, 2.0 / 86400, 5.0 / 86400, 10.0 / 86400, 15.0 / 86400, 30.0 / 86400,
    1.0 / 1440, 2.0 / 1440, 5.0 / 1440, 10.0 / 1440, 15.0 / 1440, 30.0 / 1440,
    1.0 / 24, 2.0 / 24, 3.0 / 24, 6.0 / 24, 12.0 / 24,
    1, 2, 7, 14, 30, 61, 91, 182, 365,
};

double NiceStep(double raw, bool dateTime)
{
    if (!(raw > 0) || !std::isfinite(raw))
        return 1;
    if (dateTime) {
        for (double step : DateTimeSteps)
            if (step >= raw * (1 - 1e-9))
                return step;
        raw /= 365;
        double mag = std::pow(10.0, std::floor(std::log10(raw)));
        for (double m : {1.0, 2.0, 5.0, 10.0})
            if (m * mag >= raw * (1 - 1e-9))
                return m * mag * 365;
    }
    double mag = std::pow(10.0, std::floor(std::log10(raw)));
    for (double m : {1.0, 2.0, 5.0, 10.0})
        if (m * mag >= raw * (1 - 1e-9))
            return m * mag;
    return 10 * mag;
}

std::vector<AnsiString> SplitLines(const AnsiString& text, bool multiLine)
{
    std::vector<AnsiString> lines;
    if (!multiLine) {
        lines.push_back(text);
        return lines;
    }
    size_t start = 0;
    for (;;) {
        size_t blank = text.find(' ', start);
        if (blank == AnsiString::npos) {
            lines.push_back(text.substr(start));
            return lines;
        }
        lines.push_back(text.substr(start, blank - start));
        start = blank + 1;
    }
}

}  // namespace

// --- small parts ---------------------------------------------------------------------------------

void TChartPen::SetVisible(bool value)
{
    if (FVisible == value)
        return;
    FVisible = value;
    Changed();
}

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
    if (!axis) {
        TPersistent::Assign(source);
        return;
    }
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
    FAutomatic = FAutomaticMinimum = FAutomaticMaximum = false;
    FMinimum = minimum;
    FMaximum = maximum;
    Changed();
}

void TChartAxis::SetIncrement(double value)
{
    if (FIncrement == value)
        return;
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
    low = FAutomaticMinimum && haveData ? dataLow : FMinimum;
    high = FAutomaticMaximum && haveData ? dataHigh : FMaximum;
    // A range given upside down is shown with its ends swapped rather than refused: the range buttons
    // of a live window may push the maximum below the minimum.
    if (low > high)
        std::swap(low, high);
    if (!std::isfinite(low) || !std::isfinite(high)) {
        low = 0;
        high = 1;
    }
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
    const double slots = std::max(1, maxLabels);
    const double raw = (high - low) / slots;
    if (FIncrement > 0 && !FDateTime)
        step = raw <= FIncrement ? FIncrement : FIncrement * NiceStep(raw / FIncrement, false);
    else
        step = NiceStep(std::max(raw, FIncrement), FDateTime);
    // Labels are counted in whole steps: a tolerance in the values themselves would drop the end
    // label of a date-time range, whose day numbers (some 46,000) leave less precision than a
    // fraction of a one-minute step.
    std::vector<double> values;
    const double firstIndex = std::ceil(low / step - 1e-6);
    const double lastIndex = std::floor(high / step + 1e-6);
    for (double index = firstIndex; index <= lastIndex && values.size() < 10000; ++index)
        values.push_back(index == 0 ? 0.0 : index * step);
    return values;
}

AnsiString TChartAxis::LabelText(double value, double step) const
{
    if (FDateTime) {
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
    for (double scaled = step; decimals < 10 && std::abs(scaled - std::round(scaled)) > 1e-9 * std::max(1.0, scaled);
         scaled *= 10)
        ++decimals;
    AnsiString format = "0";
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
    FText->OnChange = changed;
}

TChartTitle::~TChartTitle() = default;

TStrings* TChartTitle::GetText() const
{
    return FText.get();
}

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

// --- value lists, pointer, marks -----------------------------------------------------------------

void TChartValueList::SetDateTime(bool value)
{
    if (FDateTime == value)
        return;
    FDateTime = value;
    if (FSeries)
        FSeries->Repaint();
}

void TChartValueList::SetMultiplier(double value)
{
    if (FMultiplier == value)
        return;
    FMultiplier = value;
    if (FSeries)
        FSeries->Repaint();
}

void TChartValueList::SetValueSource(const AnsiString& value)
{
    if (FValueSource == value)
        return;
    FValueSource = value;
    if (FSeries) {
        FSeries->FDataStale = true;
        FSeries->Repaint();
    }
}

double TChartValueList::GetValue(int index) const
{
    if (index < 0 || index >= GetCount())
        IndexError(index);
    return FValues[static_cast<size_t>(index)] * FMultiplier;
}

double TChartValueList::MinValue() const
{
    if (FValues.empty())
        return 0;
    auto [lo, hi] = std::minmax_element(FValues.begin(), FValues.end());
    return std::min(*lo * FMultiplier, *hi * FMultiplier);
}

double TChartValueList::MaxValue() const
{
    if (FValues.empty())
        return 0;
    auto [lo, hi] = std::minmax_element(FValues.begin(), FValues.end());
    return std::max(*lo * FMultiplier, *hi * FMultiplier);
}

TSeriesPointer::TSeriesPointer(TChartSeries* series)
    : FSeries(series), FBrush(std::make_unique<TBrush>()), FPen(std::make_unique<TChartPen>())
{
    auto changed = [this](TObject*) { Changed(); };
    FBrush->OnChange = changed;
    FPen->OnChange = changed;
}

TSeriesPointer::~TSeriesPointer() = default;

void TSeriesPointer::Assign(TPersistent* source)
{
    auto* pointer = dynamic_cast<TSeriesPointer*>(source);
    if (!pointer) {
        TPersistent::Assign(source);
        return;
    }
    FVisible = pointer->FVisible;
    FStyle = pointer->FStyle;
    FHorizSize = pointer->FHorizSize;
    FVertSize = pointer->FVertSize;
    FBrush->Assign(pointer->FBrush.get());
    FPen->Assign(pointer->FPen.get());
    Changed();
}

void TSeriesPointer::Changed()
{
    if (FSeries)
        FSeries->Repaint();
}

void TSeriesPointer::SetVisible(bool value)
{
    if (FVisible == value)
        return;
    FVisible = value;
    Changed();
}

void TSeriesPointer::SetStyle(TSeriesPointerStyle value)
{
    if (FStyle == value)
        return;
    FStyle = value;
    Changed();
}

void TSeriesPointer::SetHorizSize(int value)
{
    value = std::max(0, value);
    if (FHorizSize == value)
        return;
    FHorizSize = value;
    Changed();
}

void TSeriesPointer::SetVertSize(int value)
{
    value = std::max(0, value);
    if (FVertSize == value)
        return;
    FVertSize = value;
    Changed();
}

void TSeriesMarks::SetVisible(bool value)
{
    if (FVisible == value)
        return;
    FVisible = value;
    if (FSeries)
        FSeries->Repaint();
}

// --- series --------------------------------------------------------------------------------------

// Follows the series' dataset: any change marks the points stale; moving the cursor does not.
class TSeriesDataLink : public TDataLink {
public:
    TSeriesDataLink() = default;
    // Leaves the data source before the source the link may own goes with it.
    ~TSeriesDataLink() override { SetDataSource(nullptr); }
    std::function<void()> OnStale;
    bool Reading = false;
    std::unique_ptr<TDataSource> OwnSource;

protected:
    void ActiveChanged() override { Stale(); }
    void DataSetChanged() override { Stale(); }
    void DataSetScrolled(int) override {}
    void RecordChanged(TField*) override { Stale(); }
    void LayoutChanged() override { Stale(); }

private:
    void Stale()
    {
        if (!Reading && OnStale)
            OnStale();
    }
};

TChartSeries::TChartSeries(TComponent* owner)
    : TComponent(owner), FMarks(std::make_unique<TSeriesMarks>(this)),
      FXValues(std::make_unique<TChartValueList>()), FYValues(std::make_unique<TChartValueList>())
{
    FXValues->FSeries = this;
    FXValues->FName = "X";
    FXValues->FOrder = loAscending;
    FYValues->FSeries = this;
    FYValues->FName = "Y";
}

TChartSeries::~TChartSeries()
{
    FDataLink.reset();
    SetParentChart(nullptr);
}

void TChartSeries::SetParentChart(TChart* value)
{
    if (FParentChart == value)
        return;
    if (FParentChart)
        FParentChart->RemoveSeries(this);
    if (value)
        value->AddSeries(this);
}

void TChartSeries::Repaint()
{
    if (FParentChart)
        FParentChart->SeriesChanged();
}

void TChartSeries::SetTitle(const AnsiString& value)
{
    if (FTitle == value)
        return;
    FTitle = value;
    Repaint();
}

void TChartSeries::SetSeriesColor(TColor value)
{
    if (FSeriesColor == value)
        return;
    FSeriesColor = value;
    Repaint();
}

void TChartSeries::SetActive(bool value)
{
    if (FActive == value)
        return;
    FActive = value;
    Repaint();
}

void TChartSeries::SetShowInLegend(bool value)
{
    if (FShowInLegend == value)
        return;
    FShowInLegend = value;
    Repaint();
}

int TChartSeries::AddXY(double x, double y, const AnsiString& label, TColor color)
{
    std::vector<double>& xs = FXValues->FValues;
    size_t index = xs.size();
    if (FXValues->FOrder == loAscending && !xs.empty() && xs.back() > x)
        index = static_cast<size_t>(std::upper_bound(xs.begin(), xs.end(), x) - xs.begin());
    else if (FXValues->FOrder == loDescending && !xs.empty() && xs.back() < x)
        index = static_cast<size_t>(std::upper_bound(xs.begin(), xs.end(), x, std::greater<double>()) - xs.begin());
    const auto at = static_cast<std::ptrdiff_t>(index);
    xs.insert(xs.begin() + at, x);
    FYValues->FValues.insert(FYValues->FValues.begin() + at, y);
    FColors.insert(FColors.begin() + at, color);
    FLabels.insert(FLabels.begin() + at, label);
    Repaint();
    return static_cast<int>(index);
}

int TChartSeries::Add(double y, const AnsiString& label, TColor color)
{
    return AddXY(static_cast<double>(GetCount()), y, label, color);
}

void TChartSeries::Delete(int index)
{
    if (index < 0 || index >= GetCount())
        IndexError(index);
    const auto at = static_cast<std::ptrdiff_t>(index);
    FXValues->FValues.erase(FXValues->FValues.begin() + at);
    FYValues->FValues.erase(FYValues->FValues.begin() + at);
    FColors.erase(FColors.begin() + at);
    FLabels.erase(FLabels.begin() + at);
    Repaint();
}

void TChartSeries::Clear()
{
    FXValues->FValues.clear();
    FYValues->FValues.clear();
    FColors.clear();
    FLabels.clear();
    Repaint();
}

TColor TChartSeries::GetValueColor(int index) const
{
    if (index < 0 || index >= GetCount())
        IndexError(index);
    TColor color = FColors[static_cast<size_t>(index)];
    return (color == clDefault || color == clNone) ? FSeriesColor : color;
}

AnsiString TChartSeries::GetXLabel(int index) const
{
    if (index < 0 || index >= GetCount())
        IndexError(index);
    return FLabels[static_cast<size_t>(index)];
}

TDataSet* TChartSeries::SourceDataSet() const
{
    if (auto* dataSet = dynamic_cast<TDataSet*>(FDataSource))
        return dataSet;
    if (auto* source = dynamic_cast<TDataSource*>(FDataSource))
        return source->GetDataSet();
    return nullptr;
}

void TChartSeries::SetDataSource(TComponent* value)
{
    if (FDataSource == value)
        return;
    if (value && !dynamic_cast<TDataSet*>(value) && !dynamic_cast<TDataSource*>(value))
        throw EInvalidOperation("A series takes its points from a dataset or a data source");
    if (FDataSource)
        FDataSource->RemoveFreeNotification(this);
    FDataLink.reset();
    FDataSource = value;
    if (value) {
        value->FreeNotification(this);
        FDataLink = std::make_unique<TSeriesDataLink>();
        FDataLink->OnStale = [this] {
            FDataStale = true;
            Repaint();
        };
        if (auto* source = dynamic_cast<TDataSource*>(value)) {
            FDataLink->SetDataSource(source);
        } else {
            FDataLink->OwnSource = std::make_unique<TDataSource>(nullptr);
            FDataLink->OwnSource->SetDataSet(static_cast<TDataSet*>(value));
            FDataLink->SetDataSource(FDataLink->OwnSource.get());
        }
    }
    FDataStale = true;
    Repaint();
}

void TChartSeries::Notification(TComponent* component, TOperation operation)
{
    TComponent::Notification(component, operation);
    if (operation == opRemove && component == FDataSource) {
        FDataLink.reset();
        FDataSource = nullptr;
    }
}

void TChartSeries::CheckDataSource()
{
    FDataStale = false;
    TDataSet* dataSet = SourceDataSet();
    if (!dataSet)
        return;
    std::vector<double> xs, ys;
    if (dataSet->GetActive() && !FYValues->FValueSource.empty()) {
        TField* yField = dataSet->FieldByName(FYValues->FValueSource);
        TField* xField = FXValues->FValueSource.empty() ? nullptr : dataSet->FieldByName(FXValues->FValueSource);
        FDataLink->Reading = true;
        TBookmark bookmark = dataSet->GetBookmark();
        dataSet->DisableControls();
        try {
            dataSet->First();
            while (!dataSet->GetEof()) {
                if (!yField->IsNull() && (!xField || !xField->IsNull())) {
                    xs.push_back(xField ? (dynamic_cast<TDateTimeField*>(xField) ? xField->GetAsDateTime()
                                                                                 : xField->GetAsFloat())
                                        : static_cast<double>(xs.size()));
                    ys.push_back(yField->GetAsFloat());
                }
                dataSet->Next();
            }
        } catch (...) {
            if (!bookmark.IsNull() && dataSet->BookmarkValid(bookmark))
                dataSet->GotoBookmark(bookmark);
            dataSet->EnableControls();
            FDataLink->Reading = false;
            throw;
        }
        if (!bookmark.IsNull() && dataSet->BookmarkValid(bookmark))
            dataSet->GotoBookmark(bookmark);
        dataSet->EnableControls();
        FDataLink->Reading = false;
        if (dynamic_cast<TDateTimeField*>(xField))
            FXValues->FDateTime = true;
    }
    FXValues->FValues.clear();
    FYValues->FValues.clear();
    FColors.clear();
    FLabels.clear();
    const TChartListOrder order = FXValues->FOrder;
    FXValues->FOrder = loNone;   // the query already sorts; keep its order and pay no inserts
    FXValues->FValues = std::move(xs);
    FYValues->FValues = std::move(ys);
    FColors.assign(FXValues->FValues.size(), clDefault);
    FLabels.assign(FXValues->FValues.size(), AnsiString());
    FXValues->FOrder = order;
}

void TChartSeries::Assign(TPersistent* source)
{
    auto* series = dynamic_cast<TChartSeries*>(source);
    if (!series) {
        TComponent::Assign(source);
        return;
    }
    FTitle = series->FTitle;
    FSeriesColor = series->FSeriesColor;
    FActive = series->FActive;
    FShowInLegend = series->FShowInLegend;
    FMarks->SetVisible(series->FMarks->GetVisible());
    for (auto [to, from] : {std::pair{FXValues.get(), series->FXValues.get()},
                            std::pair{FYValues.get(), series->FYValues.get()}}) {
        to->FName = from->FName;
        to->FDateTime = from->FDateTime;
        to->FMultiplier = from->FMultiplier;
        to->FOrder = from->FOrder;
        to->FValueSource = from->FValueSource;
        to->FValues = from->FValues;
    }
    FColors = series->FColors;
    FLabels = series->FLabels;
    if (GetPointer() && series->GetPointer())
        GetPointer()->Assign(series->GetPointer());
    if (GetLinePen() && series->GetLinePen())
        GetLinePen()->Assign(series->GetLinePen());
    Repaint();
}

void TChartSeries::DrawPointers(TCanvas* canvas, const TChartPlot& plot)
{
    TSeriesPointer* pointer = GetPointer();
    if (!pointer || !pointer->GetVisible())
        return;
    const int hx = Scaled(pointer->GetHorizSize(), plot.Scale);
    const int hy = Scaled(pointer->GetVertSize(), plot.Scale);
    TChartPen* outline = pointer->GetPen();
    if (outline->GetVisible())
        UsePen(canvas, outline, plot.Scale);
    else
        canvas->GetPen()->SetStyle(psClear);
    canvas->GetBrush()->SetStyle(pointer->GetBrush()->GetStyle());
    const int count = GetCount();
    int lastX = std::numeric_limits<int>::min(), lastY = 0;
    for (int i = 0; i < count; ++i) {
        const int x = static_cast<int>(std::lround(plot.XToPixel(GetXValue(i))));
        const int y = static_cast<int>(std::lround(plot.YToPixel(GetYValue(i))));
        if (x == lastX && y == lastY)
            continue;   // a mark on top of the same mark changes nothing
        lastX = x;
        lastY = y;
        if (x < plot.Area.Left - hx || x > plot.Area.Right + hx || y < plot.Area.Top - hy || y > plot.Area.Bottom + hy)
            continue;
        TColor color = FColors[static_cast<size_t>(i)];
        canvas->GetBrush()->SetColor(color == clDefault || color == clNone ? pointer->GetBrush()->GetColor() : color);
        if (pointer->GetBrush()->GetStyle() == bsClear)
            canvas->GetBrush()->SetStyle(bsClear);
        // Shapes exclude their right and bottom edge, so the far corner is one past the mark.
        const TRect box{x - hx, y - hy, x + hx + 1, y + hy + 1};
        switch (pointer->GetStyle()) {
        case psCircle:
            DrawEllipse(canvas, box);
            break;
        case psTriangle:
            DrawPolygon(canvas, {{x, y - hy}, {x + hx, y + hy}, {x - hx, y + hy}});
            break;
        case psDownTriangle:
            DrawPolygon(canvas, {{x - hx, y - hy}, {x + hx, y - hy}, {x, y + hy}});
            break;
        case psDiamond:
            DrawPolygon(canvas, {{x, y - hy}, {x + hx, y}, {x, y + hy}, {x - hx, y}});
            break;
        case psCross:
        case psDiagCross:
        case psStar: {
            TColor lineColor = canvas->GetBrush()->GetColor();
            canvas->GetPen()->SetColor(lineColor);
            canvas->GetPen()->SetStyle(psSolid);
            if (pointer->GetStyle() != psDiagCross) {
                Line(canvas, x - hx, y, x + hx + 1, y);
                Line(canvas, x, y - hy, x, y + hy + 1);
            }
            if (pointer->GetStyle() != psCross) {
                Line(canvas, x - hx, y - hy, x + hx + 1, y + hy + 1);
                Line(canvas, x + hx, y - hy, x - hx - 1, y + hy + 1);
            }
            break;
        }
        case psSmallDot:
            canvas->SetPixels(x, y, canvas->GetBrush()->GetColor());
            break;
        case psRectangle:
            DrawRectangle(canvas, box);
            break;
        }
    }
}

void TChartSeries::DrawLegendSymbol(TCanvas* canvas, const TRect& rect, double scale)
{
    const int midY = (rect.Top + rect.Bottom) / 2;
    if (TChartPen* pen = GetLinePen(); pen && FDrawLines && pen->GetVisible()) {
        UsePen(canvas, pen, scale);
        canvas->GetPen()->SetStyle(psSolid);
        Line(canvas, rect.Left, midY, rect.Right, midY);
    }
    TSeriesPointer* pointer = GetPointer();
    if (pointer && pointer->GetVisible()) {
        const int hx = Scaled(std::min(pointer->GetHorizSize(), 4), scale);
        const int hy = Scaled(std::min(pointer->GetVertSize(), 4), scale);
        const int midX = (rect.Left + rect.Right) / 2;
        canvas->GetPen()->SetStyle(pointer->GetPen()->GetVisible() ? psSolid : psClear);
        canvas->GetPen()->SetColor(pointer->GetPen()->GetColor());
        canvas->GetPen()->SetWidth(1);
        canvas->GetBrush()->SetStyle(bsSolid);
        canvas->GetBrush()->SetColor(pointer->GetBrush()->GetColor());
        const TRect box{midX - hx, midY - hy, midX + hx + 1, midY + hy + 1};
        if (pointer->GetStyle() == psCircle)
            DrawEllipse(canvas, box);
        else
            DrawRectangle(canvas, box);
    }
}

TCustomLineSeries::TCustomLineSeries(TComponent* owner)
    : TChartSeries(owner), FLinePen(std::make_unique<TChartPen>()), FPointer(std::make_unique<TSeriesPointer>(this))
{
    FLinePen->SetColor(GetSeriesColor());
    FLinePen->OnChange = [this](TObject*) { Repaint(); };
    FPointer->GetBrush()->SetColor(GetSeriesColor());
}

TCustomLineSeries::~TCustomLineSeries() = default;

void TCustomLineSeries::SetSeriesColor(TColor value)
{
    FLinePen->SetColor(value);
    FPointer->GetBrush()->SetColor(value);
    TChartSeries::SetSeriesColor(value);
}

void TCustomLineSeries::DrawSeries(TCanvas* canvas, const TChartPlot& plot)
{
    const int count = GetCount();
    if (FDrawLines && FLinePen->GetVisible() && count > 1) {
        UsePen(canvas, FLinePen.get(), plot.Scale);
        std::vector<TPoint> points;
        points.reserve(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i)
            points.push_back({static_cast<int>(std::lround(std::clamp(plot.XToPixel(GetXValue(i)), -1e6, 1e6))),
                              static_cast<int>(std::lround(std::clamp(plot.YToPixel(GetYValue(i)), -1e6, 1e6)))});
        DrawPolyline(canvas, points);
    }
    DrawPointers(canvas, plot);
}

TLineSeries::TLineSeries(TComponent* owner) : TCustomLineSeries(owner)
{
    FPointer->SetVisible(false);
}

std::unique_ptr<TChartSeries> TLineSeries::CloneEmpty() const
{
    return std::make_unique<TLineSeries>(nullptr);
}

TPointSeries::TPointSeries(TComponent* owner) : TCustomLineSeries(owner)
{
    FDrawLines = false;
}

std::unique_ptr<TChartSeries> TPointSeries::CloneEmpty() const
{
    return std::make_unique<TPointSeries>(nullptr);
}

TFastLineSeries::TFastLineSeries(TComponent* owner) : TChartSeries(owner), FLinePen(std::make_unique<TChartPen>())
{
    FLinePen->SetColor(GetSeriesColor());
    FLinePen->OnChange = [this](TObject*) { Repaint(); };
}

TFastLineSeries::~TFastLineSeries() = default;

void TFastLineSeries::SetSeriesColor(TColor value)
{
    FLinePen->SetColor(value);
    TChartSeries::SetSeriesColor(value);
}

std::unique_ptr<TChartSeries> TFastLineSeries::CloneEmpty() const
{
    return std::make_unique<TFastLineSeries>(nullptr);
}

void TFastLineSeries::SetMaxGap(double value)
{
    if (!(value > 0) || !std::isfinite(value))
        value = 0;
    if (value == FMaxGap)
        return;
    FMaxGap = value;
    Repaint();
}

void TFastLineSeries::DrawSeries(TCanvas* canvas, const TChartPlot& plot)
{
    const int count = GetCount();
    if (count == 0 || !FLinePen->GetVisible())
        return;
    UsePen(canvas, FLinePen.get(), plot.Scale);
    // Points of one pixel column collapse into one vertical stroke from the lowest to the highest value;
    // the line enters the column at its first point and leaves it from its last one.
    std::vector<TPoint> path;
    int column = 0, firstY = 0, lastY = 0, minY = 0, maxY = 0;
    auto flush = [&] {
        path.push_back({column, firstY});
        if (minY != firstY)
            path.push_back({column, minY});
        if (maxY != minY)
            path.push_back({column, maxY});
        if (lastY != maxY)
            path.push_back({column, lastY});
    };
    for (int i = 0; i < count; ++i) {
        // Far outside values would overflow int; the clip hides what lies beyond the plot anyway.
        const int x = static_cast<int>(std::lround(std::clamp(plot.XToPixel(GetXValue(i)), -1e6, 1e6)));
        const int y = static_cast<int>(std::lround(std::clamp(plot.YToPixel(GetYValue(i)), -1e6, 1e6)));
        if (i > 0 && FMaxGap > 0 && std::abs(GetXValue(i) - GetXValue(i - 1)) > FMaxGap) {
            // A gap: what came before ends here, a lone point as a dot.
            flush();
            DrawPolyline(canvas, path);
            path.clear();
            column = x;
            firstY = lastY = minY = maxY = y;
            continue;
        }
        if (i > 0 && x == column) {
            lastY = y;
            minY = std::min(minY, y);
            maxY = std::max(maxY, y);
            continue;
        }
        if (i > 0)
            flush();
        column = x;
        firstY = lastY = minY = maxY = y;
    }
    flush();
    DrawPolyline(canvas, path);
}

// --- plot ----------------------------------------------------------------------------------------

double TChartPlot::XToPixel(double x) const
{
    double t = (x - XLow) / (XHigh - XLow);
    if (XInverted)
        t = 1 - t;
    return Area.Left + t * (Area.Width() - 1);
}

double TChartPlot::YToPixel(double y) const
{
    double t = (y - YLow) / (YHigh - YLow);
    if (YInverted)
        t = 1 - t;
    return Area.Bottom - 1 - t * (Area.Height() - 1);
}

// --- chart ---------------------------------------------------------------------------------------

TChart::TChart(TComponent* owner)
    : TCustomControl(owner), FBottomAxis(std::make_unique<TChartAxis>(this, true)),
      FLeftAxis(std::make_unique<TChartAxis>(this, false)), FLegend(std::make_unique<TChartLegend>(this)),
      FTitle(std::make_unique<TChartTitle>(this))
{
    SetBounds(0, 0, 400, 250);
    SetColor(clBtnFace);
    FTitle->GetText()->Add("TChart");
}

TChart::~TChart()
{
    // Series owned by others stay alive but leave the chart.
    for (TChartSeries* series : FSeries)
        series->FParentChart = nullptr;
    FSeries.clear();
}

void TChart::SetBackColor(TColor value)
{
    if (FBackColor == value)
        return;
    FBackColor = value;
    SeriesChanged();
}

void TChart::SetMarginLeft(int value)
{
    FMargins.Left = std::max(0, value);
    SeriesChanged();
}

void TChart::SetMarginTop(int value)
{
    FMargins.Top = std::max(0, value);
    SeriesChanged();
}

void TChart::SetMarginRight(int value)
{
    FMargins.Right = std::max(0, value);
    SeriesChanged();
}

void TChart::SetMarginBottom(int value)
{
    FMargins.Bottom = std::max(0, value);
    SeriesChanged();
}

TChartSeries* TChart::GetSeries(int index) const
{
    if (index < 0 || index >= GetSeriesCount())
        IndexError(index);
    return FSeries[static_cast<size_t>(index)];
}

void TChart::AddSeries(TChartSeries* series)
{
    if (!series || series->FParentChart == this)
        return;
    if (series->FParentChart)
        series->FParentChart->RemoveSeries(series);
    FSeries.push_back(series);
    series->FParentChart = this;
    SeriesChanged();
}

void TChart::RemoveSeries(TChartSeries* series)
{
    auto it = std::find(FSeries.begin(), FSeries.end(), series);
    if (it == FSeries.end())
        return;
    FSeries.erase(it);
    series->FParentChart = nullptr;
    SeriesChanged();
}

void TChart::RemoveAllSeries()
{
    while (!FSeries.empty())
        RemoveSeries(FSeries.back());
}

void TChart::Notification(TComponent* component, TOperation operation)
{
    TCustomControl::Notification(component, operation);
    if (operation == opRemove)
        if (auto* series = dynamic_cast<TChartSeries*>(component))
            RemoveSeries(series);
}

void TChart::SeriesChanged()
{
    if (!ComponentState().Contains(csDestroying))
        Invalidate();
}

void TChart::Paint()
{
    Draw(GetCanvas(), GetClientRect());
}

namespace {

// The canvas as the caller gave it: pen, brush, font and the device state (clip, origin, pen
// position) come back however the drawing ends, a series that throws included.
class TSavedCanvas {
public:
    explicit TSavedCanvas(TCanvas* canvas) : FCanvas(canvas), FSavedDC(SaveDC(canvas->GetHandle()))
    {
        FPen.Assign(canvas->GetPen());
        FBrush.Assign(canvas->GetBrush());
        // At the canvas's resolution, so the font's height comes back exactly (a printer's is not 96).
        FFont.SetPixelsPerInch(canvas->GetFont()->GetPixelsPerInch());
        FFont.Assign(canvas->GetFont());
    }
    ~TSavedCanvas()
    {
        RestoreDC(FCanvas->GetHandle(), FSavedDC);
        FCanvas->GetPen()->Assign(&FPen);
        FCanvas->GetBrush()->Assign(&FBrush);
        FCanvas->GetFont()->Assign(&FFont);
    }
    TSavedCanvas(const TSavedCanvas&) = delete;
    TSavedCanvas& operator=(const TSavedCanvas&) = delete;

private:
    TCanvas* FCanvas;
    int FSavedDC;
    TPen FPen;
    TBrush FBrush;
    TFont FFont;
};

} // namespace

// What the axes' labels take of the area, found before the plot rectangle can be known.
struct TChart::TAxesLayout {
    TRect Area;            // the chart's area inside margins, title and legend
    double Scale = 1;
    int Tick = 0;          // length of a tick mark
    int BottomLine = 0;    // height of one bottom label line
    int BottomLines = 1;   // lines of the tallest bottom label
    int BottomLabelWidth = 0;
    int LeftLine = 0;      // height of a left label
    bool LeftTitle = false;
    double XStep = 0, YStep = 0;
    std::vector<double> XLabels, YLabels;
};

void TChart::Draw(TCanvas* canvas, const TRect& rect)
{
    RefreshStaleSeries();
    const double scale = std::max(1.0, canvas->GetFont()->GetPixelsPerInch() / 96.0);
    const TSavedCanvas saved(canvas);
    IntersectClipRect(canvas->GetHandle(), rect.Left, rect.Top, rect.Right, rect.Bottom);
    DrawBackground(canvas, rect);

    TRect area{rect.Left + Scaled(FMargins.Left, scale), rect.Top + Scaled(FMargins.Top, scale),
               rect.Right - Scaled(FMargins.Right, scale), rect.Bottom - Scaled(FMargins.Bottom, scale)};
    canvas->GetBrush()->SetStyle(bsClear);
    DrawTitle(canvas, area, scale);
    DrawLegend(canvas, area, scale);

    // The bottom axis labels date-times while any series' X values are date-times, for this picture only.
    const bool savedDateTime = FBottomAxis->FDateTime;
    FBottomAxis->FDateTime = BottomAxisShowsDateTime();
    try {
        TAxesLayout layout;
        if (!LayOutAxes(canvas, area, scale, layout)) {
            FBottomAxis->FDateTime = savedDateTime;
            return;
        }
        DrawPlotBackground(canvas);
        DrawGridLines(canvas, layout);
        DrawLeftAxis(canvas, layout);
        DrawBottomAxis(canvas, layout);
    } catch (...) {
        FBottomAxis->FDateTime = savedDateTime;
        throw;
    }
    FBottomAxis->FDateTime = savedDateTime;
    DrawSeriesInPlot(canvas);
}

void TChart::RefreshStaleSeries()
{
    for (TChartSeries* series : FSeries)
        if (series->FDataStale)
            series->CheckDataSource();
}

void TChart::DrawBackground(TCanvas* canvas, const TRect& rect)
{
    canvas->GetPen()->SetStyle(psClear);
    canvas->GetBrush()->SetStyle(bsSolid);
    canvas->GetBrush()->SetColor(GetColor());
    canvas->FillRect(rect);
}

// Title lines, centred over the chart (or as aligned); the area loses their height.
void TChart::DrawTitle(TCanvas* canvas, TRect& area, double scale)
{
    if (!FTitle->GetVisible() || FTitle->GetText()->GetCount() == 0)
        return;
    UseFont(canvas, FTitle->GetFont());
    for (int i = 0; i < FTitle->GetText()->GetCount(); ++i) {
        const AnsiString line = FTitle->GetText()->Get(i);
        const TSize size = canvas->TextExtent(line);
        int x = area.Left;
        if (FTitle->GetAlignment() == taCenter)
            x = (area.Left + area.Right - size.cx) / 2;
        else if (FTitle->GetAlignment() == taRightJustify)
            x = area.Right - size.cx;
        canvas->TextOut(x, area.Top, line);
        area.Top += size.cy;
    }
    area.Top += Scaled(4, scale);
}

// One entry per active series shown in the legend, in a box on the legend's side of the area.
void TChart::DrawLegend(TCanvas* canvas, TRect& area, double scale)
{
    std::vector<TChartSeries*> entries;
    for (TChartSeries* series : FSeries)
        if (series->GetActive() && series->GetShowInLegend())
            entries.push_back(series);
    if (!FLegend->GetVisible() || entries.empty())
        return;
    const int gap = Scaled(4, scale);
    UseFont(canvas, FLegend->GetFont());
    const int margin = Scaled(FLegend->GetHorizMargin(), scale);
    const int symbol = Scaled(20, scale);
    const int textHeight = canvas->TextHeight("Wg");
    std::vector<int> widths;
    int total = 0, widest = 0;
    for (TChartSeries* series : entries) {
        const int width = symbol + margin + canvas->TextWidth(series->GetTitle()) + margin;
        widths.push_back(width);
        total += width;
        widest = std::max(widest, width);
    }
    const bool horizontal = FLegend->GetAlignment() == laTop || FLegend->GetAlignment() == laBottom;
    TRect box;
    if (horizontal) {
        const int height = textHeight + 2 * Scaled(2, scale);
        const int width = total + margin;
        const int left = std::max(area.Left, (area.Left + area.Right - width) / 2);
        if (FLegend->GetAlignment() == laTop) {
            box = {left, area.Top, left + width, area.Top + height};
            area.Top += height + gap;
        } else {
            box = {left, area.Bottom - height, left + width, area.Bottom};
            area.Bottom -= height + gap;
        }
    } else {
        const int width = widest + margin;
        const int height = static_cast<int>(entries.size()) * textHeight + 2 * Scaled(2, scale);
        const int top = area.Top;
        if (FLegend->GetAlignment() == laRight) {
            box = {area.Right - width, top, area.Right, top + height};
            area.Right -= width + gap;
        } else {
            box = {area.Left, top, area.Left + width, top + height};
            area.Left += width + gap;
        }
    }
    if (FLegend->GetShadowVisible()) {
        const int offset = Scaled(3, scale);
        canvas->GetPen()->SetStyle(psClear);
        canvas->GetBrush()->SetStyle(bsSolid);
        canvas->GetBrush()->SetColor(clGray);
        canvas->FillRect({box.Left + offset, box.Top + offset, box.Right + offset, box.Bottom + offset});
    }
    canvas->GetBrush()->SetStyle(bsSolid);
    canvas->GetBrush()->SetColor(FLegend->GetColor());
    canvas->FillRect(box);
    if (FLegend->GetFrame()->GetVisible()) {
        UsePen(canvas, FLegend->GetFrame(), scale);
        canvas->GetBrush()->SetStyle(bsClear);
        DrawRectangle(canvas, box);
    }
    int x = box.Left + margin;
    int y = box.Top + Scaled(2, scale);
    for (size_t i = 0; i < entries.size(); ++i) {
        entries[i]->DrawLegendSymbol(canvas, {x, y, x + symbol, y + textHeight}, scale);
        UseFont(canvas, FLegend->GetFont());
        canvas->GetBrush()->SetStyle(bsClear);
        canvas->TextOut(x + symbol + margin, y, entries[i]->GetTitle());
        if (horizontal)
            x += widths[i];
        else
            y += textHeight;
    }
}

bool TChart::BottomAxisShowsDateTime() const
{
    if (FBottomAxis->GetDateTime())
        return true;
    for (TChartSeries* series : FSeries)
        if (series->GetActive() && series->GetXValues()->GetDateTime())
            return true;
    return false;
}

bool TChart::LayOutAxes(TCanvas* canvas, const TRect& area, double scale, TAxesLayout& layout)
{
    TChartAxis* left = FLeftAxis.get();
    TChartAxis* bottom = FBottomAxis.get();
    layout.Area = area;
    layout.Scale = scale;
    layout.Tick = Scaled(4, scale);

    UseFont(canvas, bottom->GetLabelsFont());
    layout.BottomLine = canvas->TextHeight("0");
    double xLow, xHigh, yLow, yHigh;
    bottom->CalcRange(xLow, xHigh);
    left->CalcRange(yLow, yHigh);
    if (bottom->GetLabels()) {
        const double probeStep = NiceStep((xHigh - xLow) / 10, bottom->FDateTime);
        for (double v : {xLow, xHigh}) {
            int width = 0;
            auto lines = SplitLines(bottom->LabelText(v, probeStep), bottom->GetLabelsMultiLine());
            for (const AnsiString& line : lines)
                width = std::max(width, canvas->TextWidth(line));
            layout.BottomLabelWidth = std::max(layout.BottomLabelWidth, width);
            layout.BottomLines = std::max(layout.BottomLines, static_cast<int>(lines.size()));
        }
    }
    int bottomSpace =
        bottom->GetVisible() ? layout.Tick + (bottom->GetLabels() ? layout.BottomLines * layout.BottomLine : 0) : 0;
    UseFont(canvas, bottom->GetTitle()->GetFont());
    if (bottom->GetVisible() && !bottom->GetTitle()->GetCaption().empty())
        bottomSpace += canvas->TextHeight(bottom->GetTitle()->GetCaption());

    // The left labels' width depends on how many fit the height, which the bottom space decides.
    UseFont(canvas, left->GetLabelsFont());
    layout.LeftLine = canvas->TextHeight("0");
    const int leftSlot = std::max(1, layout.LeftLine + layout.LeftLine * left->GetLabelsSeparation() / 100);
    const int plotHeightGuess = std::max(1, area.Height() - bottomSpace);
    const std::vector<double> yProbe = left->LabelValues(std::max(1, plotHeightGuess / leftSlot), layout.YStep);
    int leftLabelWidth = 0;
    if (left->GetLabels())
        for (double v : yProbe)
            leftLabelWidth = std::max(leftLabelWidth, canvas->TextWidth(left->LabelText(v, layout.YStep)));
    int leftSpace = left->GetVisible() ? layout.Tick + leftLabelWidth + Scaled(2, scale) : 0;
    UseFont(canvas, left->GetTitle()->GetFont());
    layout.LeftTitle = left->GetVisible() && !left->GetTitle()->GetCaption().empty();
    if (layout.LeftTitle)
        leftSpace += canvas->TextHeight(left->GetTitle()->GetCaption());

    FLastPlot = TChartPlot();
    FLastPlot.Scale = scale;
    FLastPlot.Area = {area.Left + leftSpace, area.Top + layout.LeftLine / 2, area.Right - layout.BottomLabelWidth / 2,
                      area.Bottom - bottomSpace};
    const TRect& plot = FLastPlot.Area;
    if (plot.Right <= plot.Left + 1 || plot.Bottom <= plot.Top + 1)
        return false;
    FLastPlot.XLow = xLow;
    FLastPlot.XHigh = xHigh;
    FLastPlot.YLow = yLow;
    FLastPlot.YHigh = yHigh;
    FLastPlot.XInverted = bottom->GetInverted();
    FLastPlot.YInverted = left->GetInverted();

    const int labelSpan =
        std::max(1, layout.BottomLabelWidth + layout.BottomLabelWidth * bottom->GetLabelsSeparation() / 100);
    int slots = std::max(1, plot.Width() / labelSpan);
    layout.XLabels = bottom->LabelValues(slots, layout.XStep);
    // The labels were measured at a guessed step; the step taken may want a longer text (seconds show
    // below a minute). Fewer labels, then, until the widest of them fits its share of the axis.
    if (bottom->GetLabels() && xHigh > xLow) {
        UseFont(canvas, bottom->GetLabelsFont());
        while (slots > 1 && layout.XLabels.size() > 1) {
            int widest = 0;
            for (double v : layout.XLabels)
                for (const AnsiString& line : SplitLines(bottom->LabelText(v, layout.XStep), bottom->GetLabelsMultiLine()))
                    widest = std::max(widest, canvas->TextWidth(line));
            const int needed = widest + std::max(Scaled(4, scale), widest * bottom->GetLabelsSeparation() / 100);
            if (plot.Width() * layout.XStep / (xHigh - xLow) >= needed)
                break;
            --slots;
            layout.XLabels = bottom->LabelValues(slots, layout.XStep);
        }
    }
    layout.YLabels = left->LabelValues(std::max(1, plot.Height() / leftSlot), layout.YStep);
    return true;
}

void TChart::DrawPlotBackground(TCanvas* canvas)
{
    if (FBackColor == clNone)
        return;
    canvas->GetBrush()->SetStyle(bsSolid);
    canvas->GetBrush()->SetColor(FBackColor);
    canvas->FillRect(FLastPlot.Area);
}

// Grid lines come first, so axes and series lie on top of them.
void TChart::DrawGridLines(TCanvas* canvas, const TAxesLayout& layout)
{
    const TRect& plot = FLastPlot.Area;
    canvas->GetBrush()->SetStyle(bsClear);
    if (FBottomAxis->GetVisible() && FBottomAxis->GetGrid()->GetVisible()) {
        UsePen(canvas, FBottomAxis->GetGrid(), layout.Scale);
        for (double v : layout.XLabels) {
            const int x = static_cast<int>(std::lround(FLastPlot.XToPixel(v)));
            Line(canvas, x, plot.Top, x, plot.Bottom);
        }
    }
    if (FLeftAxis->GetVisible() && FLeftAxis->GetGrid()->GetVisible()) {
        UsePen(canvas, FLeftAxis->GetGrid(), layout.Scale);
        for (double v : layout.YLabels) {
            const int y = static_cast<int>(std::lround(FLastPlot.YToPixel(v)));
            Line(canvas, plot.Left, y, plot.Right, y);
        }
    }
}

// Axis line, ticks, labels and the title turned upright along the left side.
void TChart::DrawLeftAxis(TCanvas* canvas, const TAxesLayout& layout)
{
    TChartAxis* left = FLeftAxis.get();
    if (!left->GetVisible())
        return;
    const TRect& plot = FLastPlot.Area;
    if (left->GetAxisPen()->GetVisible()) {
        UsePen(canvas, left->GetAxisPen(), layout.Scale);
        Line(canvas, plot.Left - 1, plot.Top, plot.Left - 1, plot.Bottom + 1);
        for (double v : layout.YLabels) {
            const int y = static_cast<int>(std::lround(FLastPlot.YToPixel(v)));
            Line(canvas, plot.Left - 1 - layout.Tick, y, plot.Left - 1, y);
        }
    }
    if (left->GetLabels()) {
        UseFont(canvas, left->GetLabelsFont());
        for (double v : layout.YLabels) {
            const AnsiString text = left->LabelText(v, layout.YStep);
            const int y = static_cast<int>(std::lround(FLastPlot.YToPixel(v)));
            canvas->TextOut(plot.Left - 1 - layout.Tick - Scaled(2, layout.Scale) - canvas->TextWidth(text),
                            y - layout.LeftLine / 2, text);
        }
    }
    if (layout.LeftTitle) {
        UseFont(canvas, left->GetTitle()->GetFont());
        canvas->GetFont()->SetOrientation(900);
        const AnsiString caption = left->GetTitle()->GetCaption();
        const int width = canvas->TextWidth(caption);
        canvas->TextOut(layout.Area.Left, (plot.Top + plot.Bottom + width) / 2, caption);
        canvas->GetFont()->SetOrientation(0);
    }
}

// Axis line, ticks, labels (one or more lines each) and the title under them.
void TChart::DrawBottomAxis(TCanvas* canvas, const TAxesLayout& layout)
{
    TChartAxis* bottom = FBottomAxis.get();
    if (!bottom->GetVisible())
        return;
    const TRect& plot = FLastPlot.Area;
    if (bottom->GetAxisPen()->GetVisible()) {
        UsePen(canvas, bottom->GetAxisPen(), layout.Scale);
        Line(canvas, plot.Left - 1, plot.Bottom, plot.Right, plot.Bottom);
        for (double v : layout.XLabels) {
            const int x = static_cast<int>(std::lround(FLastPlot.XToPixel(v)));
            Line(canvas, x, plot.Bottom, x, plot.Bottom + layout.Tick);
        }
    }
    if (bottom->GetLabels()) {
        UseFont(canvas, bottom->GetLabelsFont());
        for (double v : layout.XLabels) {
            const int x = static_cast<int>(std::lround(FLastPlot.XToPixel(v)));
            int y = plot.Bottom + layout.Tick;
            for (const AnsiString& line : SplitLines(bottom->LabelText(v, layout.XStep), bottom->GetLabelsMultiLine())) {
                canvas->TextOut(x - canvas->TextWidth(line) / 2, y, line);
                y += layout.BottomLine;
            }
        }
    }
    if (!bottom->GetTitle()->GetCaption().empty()) {
        UseFont(canvas, bottom->GetTitle()->GetFont());
        const AnsiString caption = bottom->GetTitle()->GetCaption();
        canvas->TextOut((plot.Left + plot.Right - canvas->TextWidth(caption)) / 2,
                        plot.Bottom + layout.Tick + layout.BottomLines * layout.BottomLine, caption);
    }
}

// The active series, clipped to the plot rectangle.
void TChart::DrawSeriesInPlot(TCanvas* canvas)
{
    const TRect& plot = FLastPlot.Area;
    IntersectClipRect(canvas->GetHandle(), plot.Left, plot.Top, plot.Right, plot.Bottom);
    for (TChartSeries* series : FSeries)
        if (series->GetActive())
            series->DrawSeries(canvas, FLastPlot);
}

std::unique_ptr<TChart> TChart::CreateSnapshot() const
{
    for (TChartSeries* series : FSeries)
        if (series->FDataStale)
            series->CheckDataSource();
    auto copy = std::make_unique<TChart>(nullptr);
    copy->SetBounds(GetLeft(), GetTop(), GetWidth(), GetHeight());
    copy->SetColor(GetColor());
    copy->FBottomAxis->Assign(FBottomAxis.get());
    copy->FLeftAxis->Assign(FLeftAxis.get());
    copy->FLegend->SetVisible(FLegend->GetVisible());
    copy->FLegend->SetAlignment(FLegend->GetAlignment());
    copy->FLegend->GetFrame()->Assign(FLegend->GetFrame());
    copy->FLegend->SetShadowVisible(FLegend->GetShadowVisible());
    copy->FLegend->SetHorizMargin(FLegend->GetHorizMargin());
    copy->FLegend->GetFont()->Assign(FLegend->GetFont());
    copy->FLegend->SetColor(FLegend->GetColor());
    copy->FTitle->SetText(FTitle->GetText());
    copy->FTitle->SetVisible(FTitle->GetVisible());
    copy->FTitle->GetFont()->Assign(FTitle->GetFont());
    copy->FTitle->SetAlignment(FTitle->GetAlignment());
    copy->FView3D = FView3D;
    copy->FBackColor = FBackColor;
    copy->FMargins = FMargins;
    for (TChartSeries* series : FSeries) {
        // The copies are owned by the copied chart, so they go with it.
        std::unique_ptr<TChartSeries> clone = series->CloneEmpty();
        TChartSeries* raw = clone.release();
        copy->InsertComponent(raw);
        raw->Assign(series);
        raw->SetParentChart(copy.get());
    }
    return copy;
}

void TChart::Print()
{
    TPrinter* printer = ::Printer();
    printer->BeginDoc();
    try {
        const int width = printer->GetPageWidth();
        const int height = printer->GetPageHeight();
        const TRect area{width * FPrintMargins.Left / 100, height * FPrintMargins.Top / 100,
                         width - width * FPrintMargins.Right / 100, height - height * FPrintMargins.Bottom / 100};
        Draw(printer->GetCanvas(), area);
    } catch (...) {
        printer->Abort();
        throw;
    }
    printer->EndDoc();
}

void TChart::PrintLandscape()
{
    TPrinter* printer = ::Printer();
    const TPrinterOrientation previous = printer->GetOrientation();
    printer->SetOrientation(poLandscape);
    try {
        Print();
    } catch (...) {
        printer->SetOrientation(previous);
        throw;
    }
    printer->SetOrientation(previous);
}
