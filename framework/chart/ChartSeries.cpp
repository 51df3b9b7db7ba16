// The chart's series: value lists, pointers and marks, the series base with its data source, and the
// line, point and fast-line series drawn on any TCanvas.

#include "framework/chart/Chart.h"
#include "framework/chart/ChartInternal.h"

#include "framework/chart/VectorPaint.h"

#include "framework/core/SysUtils.h"
#include "framework/data/DB.h"

#include <algorithm>
#include <cmath>
#include <limits>

using namespace ChartInternal;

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

// Marks the points stale instead of reading the new field here; CheckDataSource clears the flag
// and does the reading. A list with no owning series just stores the name.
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

// The list holds raw values and applies the multiplier on the way out: a stored 5 with a
// multiplier of 0.1 reads as 0.5. Code that touches FValues directly therefore sees unscaled
// numbers.
double TChartValueList::GetValue(int index) const
{
    if (index < 0 || index >= GetCount())
        IndexError(index);
    return FValues[static_cast<size_t>(index)] * FMultiplier;
}

double TChartValueList::MinValue() const
{
    // An empty list answers 0, which a caller cannot tell from a real minimum of 0 without
    // checking the count.
    if (FValues.empty())
        return 0;
    auto [lo, hi] = std::minmax_element(FValues.begin(), FValues.end());
    // A negative multiplier swaps the two ends, so both are scaled before choosing. Values from 2
    // to 5 with a multiplier of -1 become -2 and -5, and the minimum comes from the raw maximum.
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
    // Edits made directly on the brush or pen reach the series through this callback, so they
    // repaint just as the pointer's own setters do.
    auto changed = [this](TObject*) { Changed(); };
    FBrush->OnChange = changed;
    FPen->OnChange = changed;
}

TSeriesPointer::~TSeriesPointer() = default;

void TSeriesPointer::Assign(TPersistent* source)
{
    auto* pointer = dynamic_cast<TSeriesPointer*>(source);
    // A source of another kind goes to the base class, which decides what to do with it.
    if (!pointer) {
        TPersistent::Assign(source);
        return;
    }
    // The plain fields are written without their setters, so the Changed call at the end is what
    // announces them. FSeries is left alone: the pointer stays with its own series.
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
    // Negative sizes become 0 before the comparison, so setting -3 on a size of 0 counts as no
    // change and does not repaint.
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
    // Called when the dataset's content, state or layout changes; the series sets it to mark
    // itself stale and repaint.
    std::function<void()> OnStale;
    // True while CheckDataSource walks the dataset. Notifications caused by that walk are then
    // ignored; otherwise reading the points would mark them stale again.
    bool Reading = false;
    // Filled only when the series was given a dataset directly, since the link attaches to a data
    // source and needs one in between.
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
    // Ascending order on X is what makes AddXY insert points in sorted position from the start.
    FXValues->FOrder = loAscending;
    FYValues->FSeries = this;
    FYValues->FName = "Y";
}

TChartSeries::~TChartSeries()
{
    // The link goes first because its callback holds this series; after that no dataset change can
    // call into an object that is being taken apart.
    FDataLink.reset();
    SetParentChart(nullptr);
}

// Leaves the old chart before joining the new one. FParentChart is not written here; that is left
// to the chart's RemoveSeries and AddSeries.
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

// Stores the point where the X order wants it and returns that index, which need not be the last
// one. An insert in the middle moves later points up by one, so indexes kept from earlier calls
// may no longer fit.
int TChartSeries::AddXY(double x, double y, const AnsiString& label, TColor color)
{
    std::vector<double>& xs = FXValues->FValues;
    size_t index = xs.size();
    // Points arriving in order skip the search and are appended. Otherwise a binary search, which
    // relies on the list being sorted, finds the place; equal X values keep their order of
    // arrival. Adding 3 to 1, 3, 3, 5 gives index 3, after the existing threes. The comparison
    // uses raw values, without the multiplier.
    if (FXValues->FOrder == loAscending && !xs.empty() && xs.back() > x)
        index = static_cast<size_t>(std::upper_bound(xs.begin(), xs.end(), x) - xs.begin());
    else if (FXValues->FOrder == loDescending && !xs.empty() && xs.back() < x)
        index = static_cast<size_t>(std::upper_bound(xs.begin(), xs.end(), x, std::greater<double>()) - xs.begin());
    const auto at = static_cast<std::ptrdiff_t>(index);
    // X values, Y values, colours and labels are parallel lists: the same index must mean the same
    // point in all four, so they are changed together.
    xs.insert(xs.begin() + at, x);
    FYValues->FValues.insert(FYValues->FValues.begin() + at, y);
    FColors.insert(FColors.begin() + at, color);
    FLabels.insert(FLabels.begin() + at, label);
    Repaint();
    return static_cast<int>(index);
}

int TChartSeries::Add(double y, const AnsiString& label, TColor color)
{
    // The count before the insert serves as X, so the first point gets 0 and the fourth gets 3.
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
    // Both colours mean that the point has none of its own. The series colour is looked up at
    // reading time, so such points follow a later change of it.
    return (color == clDefault || color == clNone) ? FSeriesColor : color;
}

AnsiString TChartSeries::GetXLabel(int index) const
{
    if (index < 0 || index >= GetCount())
        IndexError(index);
    return FLabels[static_cast<size_t>(index)];
}

// The source may be the dataset itself or a data source that leads to one; the result is null when
// nothing is connected.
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
    // Checked before anything changes, so a refused component leaves the present connection
    // intact.
    if (value && !dynamic_cast<TDataSet*>(value) && !dynamic_cast<TDataSource*>(value))
        throw EInvalidOperation("A series takes its points from a dataset or a data source");
    if (FDataSource)
        FDataSource->RemoveFreeNotification(this);
    FDataLink.reset();
    FDataSource = value;
    if (value) {
        // Asks to be told when the source is destroyed, so that Notification can drop the pointer;
        // the matching removal above ends this for the previous source.
        value->FreeNotification(this);
        FDataLink = std::make_unique<TSeriesDataLink>();
        // Set before the link is connected, so a notification raised while connecting already
        // finds it. It only sets the flag and repaints; no records are read inside the dataset's
        // notification.
        FDataLink->OnStale = [this] {
            FDataStale = true;
            Repaint();
        };
        if (auto* source = dynamic_cast<TDataSource*>(value)) {
            FDataLink->SetDataSource(source);
        } else {
            // A bare dataset gets a private data source that belongs to the link and lives as long
            // as it does.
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
    // The source is going away: the link and the pointer are dropped, while the points already
    // read stay in the series.
    if (operation == opRemove && component == FDataSource) {
        FDataLink.reset();
        FDataSource = nullptr;
    }
}

// Reads the whole dataset into local lists first and replaces the series' points only once that
// has succeeded, so a failed read leaves the old points in place.
void TChartSeries::CheckDataSource()
{
    // Cleared before reading: if the read throws, the flag stays down until another change raises
    // it, and the failure is not repeated by the flag alone.
    FDataStale = false;
    TDataSet* dataSet = SourceDataSet();
    // Without a dataset the present points stay, which keeps those added by hand with AddXY. An
    // inactive dataset or a missing Y field name is different: it passes through with empty lists
    // and clears the points.
    if (!dataSet)
        return;
    std::vector<double> xs, ys;
    if (dataSet->GetActive() && !FYValues->FValueSource.empty()) {
        TField* yField = dataSet->FieldByName(FYValues->FValueSource);
        TField* xField = FXValues->FValueSource.empty() ? nullptr : dataSet->FieldByName(FXValues->FValueSource);
        FDataLink->Reading = true;
        // The walk below moves the dataset's cursor, so its position is remembered and restored on
        // both the normal and the failing path.
        TBookmark bookmark = dataSet->GetBookmark();
        dataSet->DisableControls();
        try {
            dataSet->First();
            while (!dataSet->GetEof()) {
                // A record with a null in a field in use gives no point. Without an X field the
                // number of points kept so far serves as X, so Y values 7, null, 9 land at X 0 and
                // 1 with no hole.
                if (!yField->IsNull() && (!xField || !xField->IsNull())) {
                    xs.push_back(xField ? (dynamic_cast<TDateTimeField*>(xField) ? xField->GetAsDateTime()
                                                                                 : xField->GetAsFloat())
                                        : static_cast<double>(xs.size()));
                    ys.push_back(yField->GetAsFloat());
                }
                dataSet->Next();
            }
        } catch (...) {
            // The same restoration as after a normal read: cursor, controls, then the Reading
            // flag, before the exception goes on to the caller.
            if (!bookmark.IsNull() && dataSet->BookmarkValid(bookmark))
                dataSet->GotoBookmark(bookmark);
            dataSet->EnableControls();
            FDataLink->Reading = false;
            throw;
        }
        if (!bookmark.IsNull() && dataSet->BookmarkValid(bookmark))
            dataSet->GotoBookmark(bookmark);
        dataSet->EnableControls();
        // Lowered last, so that notifications from moving back or from enabling the controls still
        // count as part of the read.
        FDataLink->Reading = false;
        // A date-time X field switches the axis values to dates. The cast of a null xField gives
        // null, so no separate check is needed. The field is written directly, without the repaint
        // its setter would ask for.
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
    // The lists must stay as long as the values; clDefault makes these points take the default
    // colour.
    FColors.assign(FXValues->FValues.size(), clDefault);
    FLabels.assign(FXValues->FValues.size(), AnsiString());
    FXValues->FOrder = order;
}

// Copies the look and the points, but neither the data source nor the parent chart: the copy holds
// a snapshot and does not follow the original's dataset.
void TChartSeries::Assign(TPersistent* source)
{
    auto* series = dynamic_cast<TChartSeries*>(source);
    if (!series) {
        TComponent::Assign(source);
        return;
    }
    FTitle = series->FTitle;
    // Written directly, so an override of SetSeriesColor does not run; the colours of the line pen
    // and the pointer come across with their own Assign calls below.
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
    // The two series may be of different kinds, so a pointer or line pen is copied only when both
    // sides have one.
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
    // The starting value lies outside any real pixel position, so the first point is not taken for
    // a repeat.
    int lastX = std::numeric_limits<int>::min(), lastY = 0;
    for (int i = 0; i < count; ++i) {
        const int x = static_cast<int>(std::lround(plot.XToPixel(GetXValue(i))));
        const int y = static_cast<int>(std::lround(plot.YToPixel(GetYValue(i))));
        // Only the point directly before is compared, so in a run on one pixel the first point's
        // colour stands.
        if (x == lastX && y == lastY)
            continue;   // a mark on top of the same mark changes nothing
        lastX = x;
        lastY = y;
        // The area is widened by the mark's half size, so a mark that partly reaches into the plot
        // is still drawn. With a left edge of 50 and hx of 4, a centre at 47 is drawn and one at
        // 45 is skipped.
        if (x < plot.Area.Left - hx || x > plot.Area.Right + hx || y < plot.Area.Top - hy || y > plot.Area.Bottom + hy)
            continue;
        TColor color = FColors[static_cast<size_t>(i)];
        // A point without its own colour takes the pointer's brush colour here, not the series
        // colour that GetValueColor would give.
        canvas->GetBrush()->SetColor(color == clDefault || color == clNone ? pointer->GetBrush()->GetColor() : color);
        // Set again after the colour, so the mark stays hollow whatever the colour change did to
        // the style.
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
            // These marks consist of strokes alone, so the pen takes the fill colour and is made
            // solid even when the outline is hidden.
            TColor lineColor = canvas->GetBrush()->GetColor();
            canvas->GetPen()->SetColor(lineColor);
            canvas->GetPen()->SetStyle(psSolid);
            // The star is both crosses on top of each other, so it passes both tests. The far ends
            // go one past the mark because a line leaves its last pixel out.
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
            // A single pixel, whatever the pointer's sizes and outline are.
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
        // The legend shows the line solid even if the pen is dashed.
        canvas->GetPen()->SetStyle(psSolid);
        Line(canvas, rect.Left, midY, rect.Right, midY);
    }
    TSeriesPointer* pointer = GetPointer();
    if (pointer && pointer->GetVisible()) {
        // The size is capped at 4 before scaling, so a large mark does not outgrow the legend
        // while the cap still grows with the canvas.
        const int hx = Scaled(std::min(pointer->GetHorizSize(), 4), scale);
        const int hy = Scaled(std::min(pointer->GetVertSize(), 4), scale);
        const int midX = (rect.Left + rect.Right) / 2;
        canvas->GetPen()->SetStyle(pointer->GetPen()->GetVisible() ? psSolid : psClear);
        canvas->GetPen()->SetColor(pointer->GetPen()->GetColor());
        canvas->GetPen()->SetWidth(1);
        canvas->GetBrush()->SetStyle(bsSolid);
        canvas->GetBrush()->SetColor(pointer->GetBrush()->GetColor());
        const TRect box{midX - hx, midY - hy, midX + hx + 1, midY + hy + 1};
        // The legend tells circles from the rest; other styles appear as a rectangle.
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

// The line pen and the pointer's brush follow the series colour. They are set even when the colour
// is unchanged, so this call also overwrites colours given to them separately.
void TCustomLineSeries::SetSeriesColor(TColor value)
{
    FLinePen->SetColor(value);
    FPointer->GetBrush()->SetColor(value);
    TChartSeries::SetSeriesColor(value);
}

void TCustomLineSeries::DrawSeries(TCanvas* canvas, const TChartPlot& plot)
{
    const int count = GetCount();
    // A line needs two points; a single one shows only through its pointer.
    if (FDrawLines && FLinePen->GetVisible() && count > 1) {
        UsePen(canvas, FLinePen.get(), plot.Scale);
        std::vector<TPoint> points;
        points.reserve(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i)
            points.push_back({static_cast<int>(std::lround(std::clamp(plot.XToPixel(GetXValue(i)), -1e6, 1e6))),
                              static_cast<int>(std::lround(std::clamp(plot.YToPixel(GetYValue(i)), -1e6, 1e6)))});
        DrawPolyline(canvas, points);
    }
    // Drawn after the line so that the marks lie on top of it.
    DrawPointers(canvas, plot);
}

TLineSeries::TLineSeries(TComponent* owner) : TCustomLineSeries(owner)
{
    FPointer->SetVisible(false);
}

std::unique_ptr<TChartSeries> TLineSeries::CloneEmpty() const
{
    // Gives a bare series of the same class without an owner; settings and points are not copied,
    // which is what Assign is for.
    return std::make_unique<TLineSeries>(nullptr);
}

TPointSeries::TPointSeries(TComponent* owner) : TCustomLineSeries(owner)
{
    // The point series shares the line series' drawing; with this off, the polyline and the legend
    // line are skipped and the marks remain.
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
    // Written as a negated test so that NaN fails it too. Zero, negative, NaN and infinite values
    // all end as 0, which switches gap detection off.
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
    // The pending pixel column: its X, the first and last Y in order of arrival, and the range
    // between. It reaches the path only through flush.
    int column = 0, firstY = 0, lastY = 0, minY = 0, maxY = 0;
    auto flush = [&] {
        // Adds at most four points per column and leaves out direct repeats. Y values 5, 2, 9, 4
        // give exactly those four, while 5, 5, 5 give one. With ascending X, 10000 points across
        // 500 columns thus shrink to at most 2000.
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
        // Measured in X values after the multiplier, not in pixels. With a gap of 10, X values 0,
        // 5, 30, 35 split between 5 and 30. The point after the gap starts a new path even if it
        // falls in the same pixel column.
        if (i > 0 && FMaxGap > 0 && std::abs(GetXValue(i) - GetXValue(i - 1)) > FMaxGap) {
            // A gap: what came before ends here, a lone point as a dot.
            flush();
            DrawPolyline(canvas, path);
            path.clear();
            column = x;
            firstY = lastY = minY = maxY = y;
            continue;
        }
        // The test for i matters because column starts at 0, which is not yet a real column; a
        // first point at pixel 0 must still set all the values.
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
    // The last column is still pending when the loop ends. The early return for an empty series
    // guarantees that there is one.
    flush();
    DrawPolyline(canvas, path);
}
