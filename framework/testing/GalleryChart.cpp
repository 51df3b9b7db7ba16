// The chart's gallery entry, built from fixed sample data so its picture never changes.

#include "framework/testing/GalleryChart.h"

#include "framework/chart/Chart.h"
#include "framework/core/SysUtils.h"

#include <cmath>

// Builds one chart with four series over the same four hours and leaves it owned by parent. A
// small table drives the first three series, where a rise of zero selects the plain line type; the
// point series is filled on its own afterwards. Each series is attached to the chart before it
// gets its points, and its X values are marked as date-times to match the format of the bottom
// axis.
void AddChartToGallery(TWinControl* parent)
{
    auto* chart = new TChart(parent);
    chart->SetParent(parent);
    chart->SetAlign(alClient);
    chart->SetColor(clWhite);
    chart->SetView3D(false);
    chart->GetTitle()->SetVisible(false);
    chart->GetLegend()->SetAlignment(laTop);
    chart->GetLegend()->GetFrame()->SetVisible(false);
    chart->GetLegend()->SetShadowVisible(false);
    chart->GetLeftAxis()->SetAutomatic(false);
    // The highest possible value is 20 + 60 + 1.5 = 81.5, so this range clips nothing.
    chart->GetLeftAxis()->SetMinMax(0, 120);
    chart->GetLeftAxis()->GetGrid()->SetColor(clSilver);
    chart->GetLeftAxis()->GetGrid()->SetStyle(psDash);
    chart->GetBottomAxis()->GetGrid()->SetColor(clSilver);
    chart->GetBottomAxis()->SetDateTimeFormat("hh:nn");

    struct TSample { const char* title; TColor color; double base; double rise; } samples[] = {
        {"Temperature", clRed, 20, 60},
        {"Wood temperature", clGreen, 15, 50},
        {"Set Point", clBlack, 75, 0},
    };
    const TDateTime start = EncodeDate(2026, 3, 1) + EncodeTime(8, 0, 0, 0);
    for (const TSample& sample : samples) {
        // The set point as a plain line series, the readings as fast lines.
        TChartSeries* series = sample.rise == 0 ? static_cast<TChartSeries*>(new TLineSeries(chart))
                                                : static_cast<TChartSeries*>(new TFastLineSeries(chart));
        series->SetParentChart(chart);
        series->SetTitle(sample.title);
        series->SetSeriesColor(sample.color);
        series->GetXValues()->SetDateTime(true);
        // Both ends are included: 241 points, from 08:00 to 12:00.
        for (int minute = 0; minute <= 240; ++minute) {
            const double t = minute / 240.0;
            // Date-times count days, so a minute is 1/1440 and minute 90 lands on 09:30. The
            // exponential reaches about 98 percent of rise at the end, and the sine adds a ripple
            // of at most 1.5, to the set point as well.
            series->AddXY(start + minute / 1440.0,
                          sample.base + sample.rise * (1 - std::exp(-4 * t)) + 1.5 * std::sin(minute / 7.0));
        }
    }
    auto* points = new TPointSeries(chart);
    points->SetParentChart(chart);
    points->SetTitle("Samples");
    points->SetSeriesColor(clBlue);
    points->GetPointer()->SetStyle(psCircle);
    points->GetPointer()->SetHorizSize(3);
    points->GetPointer()->SetVertSize(3);
    points->GetXValues()->SetDateTime(true);
    for (int minute = 0; minute <= 240; minute += 20)
        points->AddXY(start + minute / 1440.0, 40 + 20 * std::sin(minute / 40.0));
}
