// The chart control: series data, axis ranges with "nice" label steps, and the picture drawn on any
// TCanvas. Everything is laid out in device pixels of the target canvas; a printer canvas (fonts above
// 96 pixels per inch) scales pens, pointers and margins along with the fonts. The axes, legend and
// title are in ChartAxes.cpp, the series in ChartSeries.cpp.

#include "framework/chart/Chart.h"
#include "framework/chart/ChartInternal.h"

#include "framework/chart/VectorPaint.h"

#include "framework/controls/Printers.h"
#include "framework/core/SysUtils.h"
#include "framework/data/DB.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace ChartInternal {

// Never returns, so GetSeries can go on to the element itself after the check without a fallback
// value. Index 5 reads "List index out of bounds (5)".
[[noreturn]] void IndexError(int index)
{
    throw EListError("List index out of bounds (" + IntToStr(index) + ")");
}

// Rounds to whole device pixels, but a value other than zero never falls below 1, so thin pens and
// small gaps stay visible. Zero stays zero: a margin of 0 takes no space at any scale. For example
// 3 at scale 1.5 is 4.5, which rounds to 5.
int Scaled(int value, double scale)
{
    return std::max(value == 0 ? 0 : 1, static_cast<int>(std::lround(value * scale)));
}

// Must come before any TextWidth, TextHeight or TextExtent for that text, since these measure with
// the canvas's current font.
void UseFont(TCanvas* canvas, TFont* font)
{
    canvas->GetFont()->Assign(font);
}

// The pen's Visible flag is not looked at here; the callers test it first and skip the drawing
// altogether.
void UsePen(TCanvas* canvas, TPen* pen, double scale)
{
    TPen* target = canvas->GetPen();
    target->SetColor(pen->GetColor());
    target->SetStyle(pen->GetStyle());
    target->SetMode(pmCopy);
    // A dashed or dotted pen of width 1 stays at 1 on every canvas, because GDI's simple pens show
    // their pattern only at that width. Solid pens and wider ones grow with the scale.
    target->SetWidth(pen->GetWidth() <= 1 && pen->GetStyle() != psSolid ? 1 : Scaled(pen->GetWidth(), scale));
}

// Lines and shapes with the canvas's pen and brush: pixel rules on screens and bitmaps, vectors on a page.
void Line(TCanvas* canvas, int x1, int y1, int x2, int y2)
{
    if (IsVectorCanvas(canvas)) {
        VectorPolyline(canvas, {{x1, y1}, {x2, y2}});
        return;
    }
    // LineTo leaves out its end pixel, so callers pass ends one past the last pixel wanted: from
    // plot.Top to plot.Bottom covers the rows up to Bottom - 1.
    canvas->MoveTo(x1, y1);
    canvas->LineTo(x2, y2);
}

// A polyline that reaches its last point (the canvas leaves the last pixel out).
void DrawPolyline(TCanvas* canvas, const std::vector<TPoint>& points)
{
    if (points.empty())
        return;
    if (IsVectorCanvas(canvas)) {
        // A single point has no length to stroke, so it becomes a segment one unit long.
        VectorPolyline(canvas, points.size() == 1 ? std::vector<TPoint>{points[0], {points[0].X + 1, points[0].Y}} : points);
        return;
    }
    canvas->Polyline(points);
    // A stroke one pixel to the right sets just the last point's own pixel. A list of one point
    // gets its only mark this way.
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

// Gives the smallest round step that is not below raw, so that labels never stand closer than
// asked. Plain numbers use 1, 2 or 5 times a power of ten: raw 37 has magnitude 10 and skips 10
// and 20 for 50. Date-times use the table: raw 0.04 day, nearly 58 minutes, gives one hour.
double NiceStep(double raw, bool dateTime)
{
    // Written as a negated comparison so that NaN is caught along with zero and negative values.
    // The logarithm below needs a positive finite number.
    if (!(raw > 0) || !std::isfinite(raw))
        return 1;
    if (dateTime) {
        // The first fit is returned, so the table has to stay in ascending order. The factor just
        // under 1 accepts a step that differs from raw only by rounding.
        for (double step : DateTimeSteps)
            if (step >= raw * (1 - 1e-9))
                return step;
        // Beyond the table's 365 days the same 1, 2, 5 pattern counts in years: raw 800 days is
        // about 2.19 years, so the step is 5 years, or 1825 days.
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
    // Reached only when rounding in the logarithm has left mag so low that ten times mag still
    // falls short of raw.
    return 10 * mag;
}

}  // namespace ChartInternal

using namespace ChartInternal;

namespace {

// With multiLine, each blank starts a new line, so "1 Jan 12:00" becomes three. The result is
// never empty: an empty text gives one empty line, and two blanks in a row give an empty line
// between them.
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

// --- plot ----------------------------------------------------------------------------------------

double TChartPlot::XToPixel(double x) const
{
    // XLow lands on the first pixel column of Area and XHigh on the last, hence the width less 1.
    // With Left 50, width 101 and a range of 0 to 10, the value 5 falls on 100. XHigh must differ
    // from XLow. Values outside the range give pixels outside Area, which the clip in
    // DrawSeriesInPlot cuts away.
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
    // Rows count downwards on a canvas, so the share is taken off the bottom: YLow lies on row
    // Bottom - 1 and YHigh on Top, unless the axis is inverted.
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

// The links are cleared directly rather than through RemoveSeries, which would ask for a repaint
// for each series. FSeries holds plain pointers, so clearing it frees nothing.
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

// The four margins are kept unscaled, and Draw turns them into device pixels with Scaled. A
// negative value is taken as 0.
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

// The index follows the order in which series were added, which is also the drawing order: later
// series lie on top.
TChartSeries* TChart::GetSeries(int index) const
{
    if (index < 0 || index >= GetSeriesCount())
        IndexError(index);
    return FSeries[static_cast<size_t>(index)];
}

// A series is in one chart at a time and in its list once. Null, or a series already here, changes
// nothing.
void TChart::AddSeries(TChartSeries* series)
{
    if (!series || series->FParentChart == this)
        return;
    // The former chart has to let go first: its RemoveSeries sets FParentChart to null, which
    // would undo the new link if it ran afterwards.
    if (series->FParentChart)
        series->FParentChart->RemoveSeries(series);
    FSeries.push_back(series);
    series->FParentChart = this;
    SeriesChanged();
}

// Takes the series out without freeing it. A series that is not in the list, null included, is
// ignored, which Notification relies on.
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
    // Each call erases the last entry, so the loop ends and no other entries have to move. Every
    // removal also goes through SeriesChanged.
    while (!FSeries.empty())
        RemoveSeries(FSeries.back());
}

// FSeries does not own its entries, so a series reported as removed has to leave the list. The
// cast gives null for other kinds of component, and RemoveSeries does not find a series that
// belongs to another chart.
void TChart::Notification(TComponent* component, TOperation operation)
{
    TCustomControl::Notification(component, operation);
    if (operation == opRemove)
        if (auto* series = dynamic_cast<TChartSeries*>(component))
            RemoveSeries(series);
}

// Changes to the colour, the margins and the series list end here. A chart that is being destroyed
// asks for no more painting.
void TChart::SeriesChanged()
{
    if (!ComponentState().Contains(csDestroying))
        Invalidate();
}

void TChart::Paint()
{
    // The screen and the printer share Draw; only the canvas and the rectangle differ.
    Draw(GetCanvas(), GetClientRect());
}

void TChart::WMEraseBkgnd(TWMEraseBkgnd& message)
{
    // A nonzero result tells Windows that the background is done. Draw fills the whole client area
    // itself, so erasing first would only add flicker.
    message.Result() = 1;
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
        // The device state goes back first, then the three objects. RestoreDC knows nothing of the
        // settings held in the canvas's TPen, TBrush and TFont, so each is assigned back by
        // itself.
        RestoreDC(FCanvas->GetHandle(), FSavedDC);
        FCanvas->GetPen()->Assign(&FPen);
        FCanvas->GetBrush()->Assign(&FBrush);
        FCanvas->GetFont()->Assign(&FFont);
    }
    // A copy would restore the same saved state twice, so copying is ruled out.
    TSavedCanvas(const TSavedCanvas&) = delete;
    TSavedCanvas& operator=(const TSavedCanvas&) = delete;

private:
    // Not owned; the canvas has to outlive this object, whose destructor still uses it.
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
    // Wider of the labels at the two ends of the range, measured at a guessed step. Stays 0 while
    // labels are off.
    int BottomLabelWidth = 0;
    int LeftLine = 0;      // height of a left label
    bool LeftTitle = false;
    // The distance between labels in axis units. It goes to LabelText with each value, so the text
    // suits the step. XLabels and YLabels hold axis values, not pixels.
    double XStep = 0, YStep = 0;
    std::vector<double> XLabels, YLabels;
};

// Works from the outside in: the title and the legend each cut their share off area, the axes are
// laid out in what is left, and the series fill the plot. Later steps depend on the area left by
// earlier ones, so the order matters.
void TChart::Draw(TCanvas* canvas, const TRect& rect)
{
    // Fresh data comes first because the axis ranges are calculated later in this drawing. If
    // reading it throws, the canvas has not been touched yet.
    RefreshStaleSeries();
    // Read while the canvas still has the caller's font, before UseFont assigns others. A printer
    // at 600 pixels per inch gives 6.25; canvases at or below 96 give 1.
    const double scale = std::max(1.0, canvas->GetFont()->GetPixelsPerInch() / 96.0);
    const TSavedCanvas saved(canvas);
    // Stays in force for the whole picture, until the destructor of saved restores the device
    // state.
    IntersectClipRect(canvas->GetHandle(), rect.Left, rect.Top, rect.Right, rect.Bottom);
    DrawBackground(canvas, rect);

    TRect area{rect.Left + Scaled(FMargins.Left, scale), rect.Top + Scaled(FMargins.Top, scale),
               rect.Right - Scaled(FMargins.Right, scale), rect.Bottom - Scaled(FMargins.Bottom, scale)};
    // With a clear brush, text is drawn without a filled box behind it.
    canvas->GetBrush()->SetStyle(bsClear);
    DrawTitle(canvas, area, scale);
    DrawLegend(canvas, area, scale);

    // The bottom axis labels date-times while any series' X values are date-times, for this picture only.
    const bool savedDateTime = FBottomAxis->FDateTime;
    // The flag is put back on all three ways out: a failed layout, an exception and the normal
    // end. Left set, it would make BottomAxisShowsDateTime answer true from then on, even with the
    // date-time series gone.
    FBottomAxis->FDateTime = BottomAxisShowsDateTime();
    try {
        TAxesLayout layout;
        // False means that no room is left for a plot. The background, title and legend already
        // drawn stay as they are.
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
    // The loop walks FSeries itself, so CheckDataSource must not add series to this chart or
    // remove them.
    for (TChartSeries* series : FSeries)
        if (series->FDataStale)
            series->CheckDataSource();
}

void TChart::DrawBackground(TCanvas* canvas, const TRect& rect)
{
    canvas->GetPen()->SetStyle(psClear);
    canvas->GetBrush()->SetStyle(bsSolid);
    canvas->GetBrush()->SetColor(GetColor());
    // Covers the full rectangle, margins included, which WMEraseBkgnd counts on.
    canvas->FillRect(rect);
}

// Title lines, centred over the chart (or as aligned); the area loses their height.
void TChart::DrawTitle(TCanvas* canvas, TRect& area, double scale)
{
    // Without a visible title line the area stays untouched, and the gap below the title is not
    // taken either.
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
    // With nothing to list, no box is drawn and the plot gets the whole area.
    if (!FLegend->GetVisible() || entries.empty())
        return;
    const int gap = Scaled(4, scale);
    UseFont(canvas, FLegend->GetFont());
    const int margin = Scaled(FLegend->GetHorizMargin(), scale);
    const int symbol = Scaled(20, scale);
    const int textHeight = canvas->TextHeight("Wg");
    std::vector<int> widths;
    int widest = 0;
    for (TChartSeries* series : entries) {
        // The margin after the text separates an entry from the next one. A symbol of 20, margins
        // of 5 and a text of 40 make 70.
        const int width = symbol + margin + canvas->TextWidth(series->GetTitle()) + margin;
        widths.push_back(width);
        widest = std::max(widest, width);
    }
    const bool horizontal = FLegend->GetAlignment() == laTop || FLegend->GetAlignment() == laBottom;
    // A top or bottom legend wider than the chart goes on in further rows: one row would cut the last
    // series' entries off. rowStarts holds the first entry of each row.
    std::vector<size_t> rowStarts{0};
    int rowWidth = 0, widestRow = 0;
    if (horizontal) {
        // One margin is set aside for the left edge of the box; the entries bring their own on the
        // right.
        const int room = std::max(0, area.Right - area.Left - margin);
        for (size_t i = 0; i < entries.size(); ++i) {
            // An entry starts a new row when it no longer fits. With room for 295 and entries of
            // 100, the third would reach 300 and moves down. The test for rowWidth above 0 lets an
            // entry wider than the room have a row to itself, with no empty row before it.
            if (rowWidth > 0 && rowWidth + widths[i] > room) {
                rowStarts.push_back(i);
                rowWidth = 0;
            }
            rowWidth += widths[i];
            widestRow = std::max(widestRow, rowWidth);
        }
    }
    TRect box;
    if (horizontal) {
        const int height = static_cast<int>(rowStarts.size()) * textHeight + 2 * Scaled(2, scale);
        const int width = widestRow + margin;
        // Centred, but never starting left of the area. A box wider than the area therefore loses
        // its right end, not the first symbols.
        const int left = std::max(area.Left, (area.Left + area.Right - width) / 2);
        if (FLegend->GetAlignment() == laTop) {
            box = {left, area.Top, left + width, area.Top + height};
            area.Top += height + gap;
        } else {
            box = {left, area.Bottom - height, left + width, area.Bottom};
            area.Bottom -= height + gap;
        }
    } else {
        // At the sides the entries form one column, so the widest sets the width and there is one
        // row for each.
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
    // Drawn before the box, which then covers all of it but a strip along the right and bottom
    // edges.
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
        // The clear brush keeps the frame from painting over the fill just made.
        canvas->GetBrush()->SetStyle(bsClear);
        DrawRectangle(canvas, box);
    }
    int x = box.Left + margin;
    int y = box.Top + Scaled(2, scale);
    for (size_t i = 0; i < entries.size(); ++i) {
        // The first entry is left out because x and y already stand at its place. With rowStarts 0
        // and 2, the third entry goes back to the left edge, one line lower.
        if (horizontal && i > 0 && std::find(rowStarts.begin(), rowStarts.end(), i) != rowStarts.end()) {
            x = box.Left + margin;
            y += textHeight;
        }
        entries[i]->DrawLegendSymbol(canvas, {x, y, x + symbol, y + textHeight}, scale);
        // Font and brush are set again for each entry, so the text does not depend on what
        // DrawLegendSymbol left on the canvas.
        UseFont(canvas, FLegend->GetFont());
        canvas->GetBrush()->SetStyle(bsClear);
        canvas->TextOut(x + symbol + margin, y, entries[i]->GetTitle());
        if (horizontal)
            x += widths[i];
        else
            y += textHeight;
    }
}

// True if the axis itself is set to date-times or an active series has date-time X values; hidden
// series have no say. Draw calls this before it overwrites the axis's flag, so the answer rests on
// the user's setting.
bool TChart::BottomAxisShowsDateTime() const
{
    if (FBottomAxis->GetDateTime())
        return true;
    for (TChartSeries* series : FSeries)
        if (series->GetActive() && series->GetXValues()->GetDateTime())
            return true;
    return false;
}

// Label sizes depend on the step, the step on the plot's size, and the plot's size on the labels.
// The circle is broken with estimates: bottom labels are measured at a guessed step, left labels
// at a guessed height, then the plot rectangle is fixed and the final labels are chosen for it.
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
        // Assumes about ten steps across the range: 0 to 100 is probed at a step of 10. Only the
        // texts at the two ends are measured.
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
    // A hidden axis takes no space. A tick of 4 with labels of two lines, 13 high each, takes 30.
    int bottomSpace =
        bottom->GetVisible() ? layout.Tick + (bottom->GetLabels() ? layout.BottomLines * layout.BottomLine : 0) : 0;
    UseFont(canvas, bottom->GetTitle()->GetFont());
    if (bottom->GetVisible() && !bottom->GetTitle()->GetCaption().empty())
        bottomSpace += canvas->TextHeight(bottom->GetTitle()->GetCaption());

    // The left labels' width depends on how many fit the height, which the bottom space decides.
    UseFont(canvas, left->GetLabelsFont());
    layout.LeftLine = canvas->TextHeight("0");
    // The separation is a percentage of the label's own height: 13 high with 10 percent gives a
    // slot of 14. At least 1, as it is a divisor below.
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

    // Starts from a fresh plot, so nothing of the previous picture remains. The grid, axis and
    // series steps all read their positions from this member.
    FLastPlot = TChartPlot();
    FLastPlot.Scale = scale;
    // A label is centred on its value, so half of it can stick out past the end of the axis. Half
    // a line at the top and half a label at the right leave room for that.
    FLastPlot.Area = {area.Left + leftSpace, area.Top + layout.LeftLine / 2, area.Right - layout.BottomLabelWidth / 2,
                      area.Bottom - bottomSpace};
    const TRect& plot = FLastPlot.Area;
    // The plot needs at least two pixels each way, as XToPixel and YToPixel spread the range over
    // the size less 1.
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
    // How many labels fit side by side: a plot 300 wide with labels of 40 and 10 percent
    // separation has room for 300 / 44, so 6.
    int slots = std::max(1, plot.Width() / labelSpan);
    layout.XLabels = bottom->LabelValues(slots, layout.XStep);
    // The labels were measured at a guessed step; the step taken may want a longer text (seconds show
    // below a minute). Fewer labels, then, until the widest of them fits its share of the axis.
    if (bottom->GetLabels() && xHigh > xLow) {
        UseFont(canvas, bottom->GetLabelsFont());
        // Ends at one slot or one label at the latest, since slots falls by one each time round.
        while (slots > 1 && layout.XLabels.size() > 1) {
            int widest = 0;
            for (double v : layout.XLabels)
                for (const AnsiString& line : SplitLines(bottom->LabelText(v, layout.XStep), bottom->GetLabelsMultiLine()))
                    widest = std::max(widest, canvas->TextWidth(line));
            // The gap is the separation percentage of the widest label, but at least 4 scaled
            // pixels, so short labels do not run together.
            const int needed = widest + std::max(Scaled(4, scale), widest * bottom->GetLabelsSeparation() / 100);
            // The left side is the pixels between two neighbouring labels: a plot 300 wide, with a
            // step of 20 over a range of 100, gives 60.
            if (plot.Width() * layout.XStep / (xHigh - xLow) >= needed)
                break;
            --slots;
            layout.XLabels = bottom->LabelValues(slots, layout.XStep);
        }
    }
    // Chosen again for the plot's real height, which is smaller than the guess by the half line
    // left free at the top.
    layout.YLabels = left->LabelValues(std::max(1, plot.Height() / leftSlot), layout.YStep);
    return true;
}

void TChart::DrawPlotBackground(TCanvas* canvas)
{
    // With clNone the chart's own colour shows through the plot.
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
    // A hidden axis hides its grid too, whatever the grid's own setting.
    if (FBottomAxis->GetVisible() && FBottomAxis->GetGrid()->GetVisible()) {
        UsePen(canvas, FBottomAxis->GetGrid(), layout.Scale);
        for (double v : layout.XLabels) {
            // Rounded exactly as for the ticks and labels of the axis, so that they meet the grid
            // line.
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
        // Runs in the column just left of the plot and one row past its bottom, where it meets the
        // bottom axis line in the corner.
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
            // Right-aligned: the text's width is taken off, so that every label ends just before
            // its tick. Half a line upwards centres it on the value.
            canvas->TextOut(plot.Left - 1 - layout.Tick - Scaled(2, layout.Scale) - canvas->TextWidth(text),
                            y - layout.LeftLine / 2, text);
        }
    }
    if (layout.LeftTitle) {
        UseFont(canvas, left->GetTitle()->GetFont());
        // Orientation counts in tenths of a degree, so 900 makes the text run upwards from its
        // starting point.
        canvas->GetFont()->SetOrientation(900);
        const AnsiString caption = left->GetTitle()->GetCaption();
        const int width = canvas->TextWidth(caption);
        // The start is therefore below the middle by half the text's length: with a plot from 10
        // to 210 and a caption 60 long it is 140, and the text ends at 80, centred on 110.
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
        // The plot's Bottom is exclusive, so this row lies just under the plot and covers no data.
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
            // Each line is centred on the tick by its own width, and the lines go downwards from
            // the end of the tick.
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
    // Narrows the clip that Draw set and stays until the canvas is restored. This has to be the
    // last step, as titles, ticks and labels lie outside the plot and would be cut off.
    IntersectClipRect(canvas->GetHandle(), plot.Left, plot.Top, plot.Right, plot.Bottom);
    for (TChartSeries* series : FSeries)
        if (series->GetActive())
            series->DrawSeries(canvas, FLastPlot);
}

// Gives the caller a chart of its own, without owner, built from copies of the series. Later
// changes to this chart's series list do not reach it.
std::unique_ptr<TChart> TChart::CreateSnapshot() const
{
    // Stale series are read in the original first, so that the copies are made from current data.
    for (TChartSeries* series : FSeries)
        if (series->FDataStale)
            series->CheckDataSource();
    auto copy = std::make_unique<TChart>(nullptr);
    copy->SetBounds(GetLeft(), GetTop(), GetWidth(), GetHeight());
    copy->SetColor(GetColor());
    copy->FBottomAxis->Assign(FBottomAxis.get());
    copy->FLeftAxis->Assign(FLeftAxis.get());
    // The legend and title are copied setting by setting, unlike the axes with their Assign. A new
    // setting has to be added here to reach the copy.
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
        // From release until this call nobody owns the series, so nothing that can throw belongs
        // in between. Once inserted, it is freed with the copy, even if a later step fails.
        copy->InsertComponent(raw);
        raw->Assign(series);
        // Joins the chart only after Assign has filled it.
        raw->SetParentChart(copy.get());
    }
    return copy;
}

void TChart::Print()
{
    TPrinter* printer = ::Printer();
    // Stands before the try: if the job cannot be started, there is none to abort.
    printer->BeginDoc();
    try {
        const int width = printer->GetPageWidth();
        const int height = printer->GetPageHeight();
        // The print margins are percentages of the page, unlike the chart's own margins: on a page
        // 5000 wide, 15 percent on the left is 750 device pixels. Draw then takes the chart's
        // margins off inside this rectangle.
        const TRect area{width * FPrintMargins.Left / 100, height * FPrintMargins.Top / 100,
                         width - width * FPrintMargins.Right / 100, height - height * FPrintMargins.Bottom / 100};
        Draw(printer->GetCanvas(), area);
    } catch (...) {
        // Gives up the whole job, so that no half-drawn page is printed, and passes the error on
        // to the caller.
        printer->Abort();
        throw;
    }
    printer->EndDoc();
}

void TChart::PrintLandscape()
{
    TPrinter* printer = ::Printer();
    const TPrinterOrientation previous = printer->GetOrientation();
    // Has to be set before Print calls BeginDoc, since a printer's orientation cannot change while
    // a job is running.
    printer->SetOrientation(poLandscape);
    try {
        Print();
    } catch (...) {
        // The printer object is shared, so the earlier orientation comes back after a failure too;
        // otherwise later print jobs would come out in landscape.
        printer->SetOrientation(previous);
        throw;
    }
    printer->SetOrientation(previous);
}
