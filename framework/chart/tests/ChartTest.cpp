// Chart pictures (axis, grid and series pixels for a manual range, fast lines over many points, date-time
// labels), the series point list, and series filled from a dataset.

#include "framework/chart/Chart.h"
#include "framework/controls/Printers.h"
#include "framework/core/SysUtils.h"
#include "framework/data/ADODB.h"
#include "framework/data/VapordeckSchema.h"
#include "framework/testing/TestKit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace {

// A chart of a fixed size with plain settings the pixel checks rely on: white, no title, no legend,
// solid silver grids, a manual left axis 0 .. 100.
std::unique_ptr<TChart> PlainChart()
{
    auto chart = std::make_unique<TChart>(nullptr);
    chart->SetBounds(0, 0, 600, 400);
    chart->SetColor(clWhite);
    chart->GetTitle()->SetVisible(false);
    chart->GetLegend()->SetVisible(false);
    chart->SetView3D(false);
    chart->GetLeftAxis()->SetAutomatic(false);
    chart->GetLeftAxis()->SetMinMax(0, 100);
    for (TChartAxis* axis : {chart->GetLeftAxis(), chart->GetBottomAxis()}) {
        axis->GetGrid()->SetStyle(psSolid);
        axis->GetGrid()->SetColor(clSilver);
    }
    return chart;
}

std::unique_ptr<TBitmap> Picture(TChart* chart)
{
    auto bitmap = std::make_unique<TBitmap>();
    bitmap->SetSize(chart->GetWidth(), chart->GetHeight());
    chart->Draw(bitmap->GetCanvas(), {0, 0, chart->GetWidth(), chart->GetHeight()});
    return bitmap;
}

int Px(double value)
{
    return static_cast<int>(std::lround(value));
}

// A line series whose drawing changes the canvas as any series does and then, when told, fails.
class TFailingSeries : public TLineSeries {
public:
    using TLineSeries::TLineSeries;
    bool FFails = false;

protected:
    void DrawSeries(TCanvas* canvas, const TChartPlot& plot) override
    {
        TLineSeries::DrawSeries(canvas, plot);
        canvas->GetPen()->SetColor(clLime);
        canvas->GetPen()->SetWidth(7);
        canvas->GetBrush()->SetColor(clFuchsia);
        canvas->GetFont()->SetSize(31);
        canvas->GetFont()->SetOrientation(450);
        IntersectClipRect(canvas->GetHandle(), 100, 100, 101, 101);
        if (FFails)
            throw Exception("the series cannot be drawn");
    }
};

}  // namespace

TEST(ChartPicture, TenThousandPointFastLineShowsSeriesGridAndAxesWhereTheRangeSaysAndSavesAsPng)
{
    auto chart = PlainChart();
    chart->GetBottomAxis()->SetMinMax(0, 10000);
    auto* series = new TFastLineSeries(chart.get());
    series->SetParentChart(chart.get());
    series->SetSeriesColor(clRed);
    // A flat stretch at 25 for the first half, then a saw between 60 and 90 that changes at every point.
    for (int i = 0; i < 10000; ++i)
        series->AddXY(i, i < 5000 ? 25.0 : (i % 2 == 0 ? 60.0 : 90.0));
    ASSERT_EQ(series->Count(), 10000);

    auto bitmap = Picture(chart.get());
    TChartPlot plot;
    plot.Area = chart->GetChartRect();
    plot.XLow = 0, plot.XHigh = 10000, plot.YLow = 0, plot.YHigh = 100;
    ASSERT_GT(plot.Area.Width(), 400);
    ASSERT_GT(plot.Area.Height(), 250);

    // The flat stretch lies on the row of 25.
    EXPECT_EQ(bitmap->GetCanvas()->GetPixels(Px(plot.XToPixel(2000)), Px(plot.YToPixel(25))), clRed);
    EXPECT_NE(bitmap->GetCanvas()->GetPixels(Px(plot.XToPixel(2000)), Px(plot.YToPixel(25)) - 3), clRed);
    // Points sharing a pixel column become one stroke from their lowest to their highest value, so the saw
    // fills the band 60 .. 90 in every column and nothing outside it.
    for (double x : {5500.0, 7000.0, 9500.0}) {
        SCOPED_TRACE(x);
        EXPECT_EQ(bitmap->GetCanvas()->GetPixels(Px(plot.XToPixel(x)), Px(plot.YToPixel(75))), clRed);
        EXPECT_NE(bitmap->GetCanvas()->GetPixels(Px(plot.XToPixel(x)), Px(plot.YToPixel(50))), clRed);
    }
    // Grid rows at label values of the manual range, plain background between them, the left axis line
    // just left of the plot.
    const int gridX = Px(plot.XToPixel(1000)) + 1;
    EXPECT_EQ(bitmap->GetCanvas()->GetPixels(gridX, Px(plot.YToPixel(50))), clSilver);
    EXPECT_EQ(bitmap->GetCanvas()->GetPixels(gridX, Px(plot.YToPixel(100))), clSilver);
    EXPECT_EQ(bitmap->GetCanvas()->GetPixels(gridX, Px(plot.YToPixel(53))), clWhite);
    EXPECT_EQ(bitmap->GetCanvas()->GetPixels(plot.Area.Left - 1, Px(plot.YToPixel(53))), clBlack);
    EXPECT_EQ(bitmap->GetCanvas()->GetPixels(Px(plot.XToPixel(3000)), plot.Area.Bottom), clBlack);

    const auto file = std::filesystem::temp_directory_path() /
                      ("vd-chart-" + std::to_string(getpid()) + "-" +
                       std::to_string(reinterpret_cast<std::uintptr_t>(chart.get())) + ".png");
    RenderToPng(chart.get(), file.string());
    EXPECT_GT(std::filesystem::file_size(file), 1000u);
    std::filesystem::remove(file);
}

TEST(ChartPicture, RangeGivenUpsideDownIsDrawnWithTheEndsSwapped)
{
    auto chart = PlainChart();
    chart->GetBottomAxis()->SetMinMax(0, 10);
    auto* series = new TFastLineSeries(chart.get());
    series->SetParentChart(chart.get());
    series->SetSeriesColor(clBlue);
    series->AddXY(0, 30);
    series->AddXY(10, 30);
    auto normal = Picture(chart.get());
    chart->GetLeftAxis()->SetMinMax(100, 0);
    auto upsideDown = Picture(chart.get());
    double low = 0, high = 0;
    chart->GetLeftAxis()->CalcRange(low, high);
    EXPECT_EQ(low, 0);
    EXPECT_EQ(high, 100);
    for (int y = 0; y < normal->GetHeight(); y += 7)
        for (int x = 0; x < normal->GetWidth(); x += 7)
            ASSERT_EQ(normal->GetCanvas()->GetPixels(x, y), upsideDown->GetCanvas()->GetPixels(x, y)) << x << "," << y;
}

TEST(ChartAxis, LabelStepsAreNiceAndNeverBelowTheIncrement)
{
    TChart chart(nullptr);
    TChartAxis* axis = chart.GetLeftAxis();
    struct Case { double low, high; int maxLabels; double increment; double step; } cases[] = {
        {0, 100, 11, 0, 10},
        {0, 100, 6, 0, 20},
        {0, 120, 5, 0, 50},
        {-3, 7, 20, 0, 0.5},
        {0, 100, 50, 25, 25},
        {12.7, 88.2, 8, 0, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.high);
        axis->SetIncrement(c.increment);
        axis->SetMinMax(c.low, c.high);
        double step = 0;
        std::vector<double> values = axis->LabelValues(c.maxLabels, step);
        EXPECT_DOUBLE_EQ(step, c.step);
        ASSERT_FALSE(values.empty());
        EXPECT_GE(values.front(), c.low - 1e-9);
        EXPECT_LE(values.back(), c.high + 1e-9);
        EXPECT_LT(values.front() - step, c.low);
    }
    axis->SetMinMax(0, 1);
    double step = 0;
    axis->LabelValues(4, step);
    EXPECT_EQ(axis->LabelText(0.5, 0.25), "0.50");
    EXPECT_THROW(axis->SetIncrement(-1), EInvalidOperation);
}

TEST(ChartAxis, DateTimeLabelsFallOnWholeMinutesInTheGivenFormat)
{
    TChart chart(nullptr);
    TChartAxis* axis = chart.GetBottomAxis();
    axis->SetDateTime(true);
    axis->SetDateTimeFormat("hh:nn");
    const TDateTime start = EncodeDate(2026, 3, 1) + EncodeTime(10, 0, 0, 0);
    double step = 0;
    std::vector<double> values;
    // One minute as a quotient and as the rounded decimal a report form carries (a hair below it).
    for (double minute : {1.0 / 1440, 0.000694444444444444}) {
        SCOPED_TRACE(minute);
        axis->SetIncrement(minute);
        axis->SetMinMax(start + 20.0 / 86400, start + 1.0 / 24);   // 10:00:20 .. 11:00

        values = axis->LabelValues(8, step);
        EXPECT_DOUBLE_EQ(step, 10.0 / 1440);
        std::vector<AnsiString> texts;
        for (double v : values)
            texts.push_back(axis->LabelText(v, step));
        EXPECT_EQ(texts, (std::vector<AnsiString>{"10:10", "10:20", "10:30", "10:40", "10:50", "11:00"}));

        // Many labels of room still never go below the one-minute increment, and every label is the
        // next whole minute.
        values = axis->LabelValues(1000, step);
        EXPECT_DOUBLE_EQ(step, 1.0 / 1440);
        ASSERT_EQ(values.size(), 60u);
        for (size_t i = 0; i < values.size(); ++i)
            ASSERT_EQ(axis->LabelText(values[i], step), FormatDateTime("hh:nn", start + (i + 1) / 1440.0 + 1e-9))
                << i;
    }

    // Without a format the step picks one: seconds show when the step is below a minute.
    axis->SetDateTimeFormat("");
    axis->SetIncrement(0);
    axis->SetMinMax(start, start + 2.0 / 1440);
    values = axis->LabelValues(5, step);
    EXPECT_DOUBLE_EQ(step, 30.0 / 86400);
    EXPECT_EQ(axis->LabelText(values[1], step), "10:00:30");
}

TEST(ChartSeries, PointsKeepAscendingXAndRejectBadIndexes)
{
    TChart chart(nullptr);
    auto* series = new TLineSeries(&chart);
    series->SetParentChart(&chart);
    series->SetSeriesColor(clGreen);
    series->AddXY(1, 10);
    series->AddXY(3, 30);
    EXPECT_EQ(series->AddXY(2, 20, "", clBlue), 1);
    EXPECT_EQ(series->Count(), 3);
    EXPECT_EQ(series->XValue(1), 2);
    EXPECT_EQ(series->YValue(2), 30);
    EXPECT_EQ(series->GetValueColor(0), clGreen);
    EXPECT_EQ(series->GetValueColor(1), clBlue);
    EXPECT_THROW(series->Delete(3), EListError);
    EXPECT_THROW(series->YValue(-1), EListError);
    EXPECT_EQ(series->GetLinePen()->GetColor(), clGreen);

    // Thinning as the live window does it: every odd index from 599 down leaves 301 of 601 points.
    series->Clear();
    for (int i = 0; i < 601; ++i)
        series->AddXY(i, i);
    for (int i = 599; i >= 1; i -= 2)
        series->Delete(i);
    ASSERT_EQ(series->Count(), 301);
    EXPECT_EQ(series->XValue(1), 2);
    EXPECT_EQ(series->XValue(299), 598);
    EXPECT_EQ(series->XValue(300), 600);

    // A freed series leaves its chart; a freed chart leaves its series without one.
    delete series;
    EXPECT_EQ(chart.GetSeriesCount(), 0);
    auto other = std::make_unique<TPointSeries>(nullptr);
    {
        TChart shortLived(nullptr);
        other->SetParentChart(&shortLived);
        EXPECT_EQ(shortLived.GetSeriesCount(), 1);
    }
    EXPECT_EQ(other->GetParentChart(), nullptr);
}

namespace {

class TChartDataTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Folder = std::filesystem::temp_directory_path() /
                 ("vd-chart-data-" + std::to_string(getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(Folder);
        std::filesystem::create_directories(Folder);
        CreateVapordeckDatabase(VapordeckDatabasePath(Folder.string()));
        Connection = std::make_unique<TADOConnection>(nullptr);
        Connection->SetLoginPrompt(false);
        Connection->SetConnectionString(VapordeckConnectionString(Folder.string()));
        Connection->Open();
    }
    void TearDown() override
    {
        Query.reset();
        Connection.reset();
        std::filesystem::remove_all(Folder);
    }

    void AddMeasurement(int charge, int minute, double ta, double ts, double td)
    {
        const AnsiString time = FormatDateTime("yyyy-mm-dd hh:nn:ss.zzz",
                                               EncodeDate(2026, 3, 1) + EncodeTime(10, 0, 0, 0) + minute / 1440.0 + 1e-9);
        Connection->Execute("INSERT INTO MeasurmentTable (ChargeID, Time, Ta, Ts, Td) VALUES (" + IntToStr(charge) +
                            ", '" + time + "', " + FloatToStr(ta) + ", " + FloatToStr(ts) + ", " + FloatToStr(td) + ")");
    }

    TADOQuery* OpenQuery(int charge)
    {
        Query = std::make_unique<TADOQuery>(nullptr);
        Query->SetConnection(Connection.get());
        Query->GetSQL()->SetText("SELECT * FROM MeasurmentTable WHERE ChargeID = " + IntToStr(charge) + " ORDER BY Time");
        Query->Open();
        return Query.get();
    }

    std::filesystem::path Folder;
    std::unique_ptr<TADOConnection> Connection;
    std::unique_ptr<TADOQuery> Query;
};

}  // namespace

TEST_F(TChartDataTest, PointSeriesReadsItsFieldsFromTheDatasetAndFollowsItsChanges)
{
    for (int minute = 0; minute < 5; ++minute)
        AddMeasurement(7, minute, 20 + minute, 60, 15 + minute);
    AddMeasurement(8, 0, 99, 99, 99);
    TADOQuery* query = OpenQuery(7);
    query->Next();   // the series must not move the cursor the application stands on

    TChart chart(nullptr);
    auto* series = new TPointSeries(&chart);
    series->SetParentChart(&chart);
    series->GetXValues()->SetValueSource("Time");
    series->GetYValues()->SetValueSource("Td");
    series->SetDataSource(query);
    series->CheckDataSource();

    ASSERT_EQ(series->Count(), 5);
    EXPECT_TRUE(series->GetXValues()->GetDateTime());
    const TDateTime ten = EncodeDate(2026, 3, 1) + EncodeTime(10, 0, 0, 0);
    EXPECT_NEAR(series->XValue(0), ten, 1e-9);
    EXPECT_NEAR(series->XValue(4), ten + 4.0 / 1440, 1e-9);
    EXPECT_EQ(series->YValue(4), 19);
    EXPECT_EQ(query->GetRecNo(), 2);

    // Drawing reads the dataset again once it has changed; a closed dataset leaves no points.
    AddMeasurement(7, 5, 0, 0, 50);
    query->Close();
    query->Open();
    chart.SetBounds(0, 0, 300, 200);
    Picture(&chart);
    EXPECT_EQ(series->Count(), 6);
    query->Close();
    Picture(&chart);
    EXPECT_EQ(series->Count(), 0);

    // A dataset freed under the series leaves it without a source, not with a dangling one.
    Query.reset();
    EXPECT_EQ(series->GetDataSource(), nullptr);
    Picture(&chart);

    EXPECT_THROW(series->SetDataSource(&chart), EInvalidOperation);
}

TEST(ChartPicture, PrintedCopyKeepsThePointsAndSettingsOfTheMoment)
{
    auto chart = PlainChart();
    auto* series = new TPointSeries(chart.get());
    series->SetParentChart(chart.get());
    series->SetSeriesColor(clBlue);
    series->GetPointer()->SetStyle(psCircle);
    series->GetPointer()->SetHorizSize(3);
    series->GetPointer()->SetVertSize(3);
    series->GetPointer()->GetPen()->SetVisible(false);
    series->AddXY(1, 50);
    series->AddXY(2, 70);
    std::unique_ptr<TChart> copy = chart->CreateSnapshot();
    series->Clear();
    chart->GetLeftAxis()->SetMinMax(0, 10);

    ASSERT_EQ(copy->GetSeriesCount(), 1);
    TChartSeries* copied = copy->GetSeries(0);
    EXPECT_EQ(copied->Count(), 2);
    EXPECT_EQ(copied->GetPointer()->GetStyle(), psCircle);
    EXPECT_EQ(copy->GetLeftAxis()->GetMaximum(), 100);
    auto bitmap = Picture(copy.get());
    TChartPlot plot;
    plot.Area = copy->GetChartRect();
    plot.XLow = 1, plot.XHigh = 2, plot.YLow = 0, plot.YHigh = 100;
    EXPECT_EQ(bitmap->GetCanvas()->GetPixels(Px(plot.XToPixel(1)) + 1, Px(plot.YToPixel(50))), clBlue);
}

TEST(ChartPicture, PrintsLandscapeIntoThePrintMarginsAndRestoresTheOrientation)
{
    const auto folder = std::filesystem::temp_directory_path() /
                        ("vd-chart-print-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const AnsiString pdf = (folder / "chart.pdf").string();
    TPrinter* printer = SetPrinter(new TPrinter());
    printer->SetPrinterIndex(printer->GetPrinters()->IndexOf(TPrinter::PdfPrinterName));
    printer->SetFileName(pdf);

    auto chart = PlainChart();
    chart->GetLeftAxis()->GetTitle()->SetCaption("Temperature");
    auto* series = new TFastLineSeries(chart.get());
    series->SetParentChart(chart.get());
    for (int i = 0; i < 10000; ++i)
        series->AddXY(i, 50 + 40 * std::sin(i / 300.0));
    chart->SetPrintMargins({1, 1, 1, 1});
    chart->PrintLandscape();
    EXPECT_EQ(printer->GetOrientation(), poPortrait);

    const AnsiString info = (folder / "info.txt").string();
    ASSERT_EQ(std::system(("pdfinfo '" + pdf + "' > '" + info + "'").c_str()), 0);
    ASSERT_EQ(std::system(("pdftotext -layout '" + pdf + "' '" + (folder / "text.txt").string() + "'").c_str()), 0);
    std::stringstream infoText, pageText;
    infoText << std::ifstream(info).rdbuf();
    pageText << std::ifstream(folder / "text.txt").rdbuf();
    EXPECT_NE(infoText.str().find("Pages:           1"), std::string::npos) << infoText.str();
    EXPECT_NE(infoText.str().find("842 x 595"), std::string::npos) << infoText.str();
    for (const char* label : {"100", "50", "Temperature", "4000"})
        EXPECT_NE(pageText.str().find(label), std::string::npos) << label;
    SetPrinter(new TPrinter());
    std::filesystem::remove_all(folder);
}

TEST(ChartPicture, LegendTakesItsSideOfTheChartAndShowsTheActiveSeriesInTheirColours)
{
    auto chart = PlainChart();
    chart->GetBottomAxis()->SetMinMax(0, 10);
    TColor colors[] = {clRed, clBlue, clGreen};
    std::vector<TChartSeries*> series;
    for (TColor color : colors) {
        auto* line = new TFastLineSeries(chart.get());
        line->SetParentChart(chart.get());
        line->SetSeriesColor(color);
        line->SetTitle("Series");
        series.push_back(line);
    }
    series[2]->SetActive(false);
    Picture(chart.get());
    const TRect bare = chart->GetChartRect();

    chart->GetLegend()->SetVisible(true);
    chart->GetLegend()->SetAlignment(laTop);
    auto top = Picture(chart.get());
    const TRect withTop = chart->GetChartRect();
    EXPECT_GT(withTop.Top, bare.Top);
    EXPECT_EQ(withTop.Right, bare.Right);
    auto countInRows = [&](TBitmap* bitmap, int y1, int y2, TColor color) {
        int count = 0;
        for (int y = y1; y < y2; ++y)
            for (int x = 0; x < bitmap->GetWidth(); ++x)
                count += bitmap->GetCanvas()->GetPixels(x, y) == color;
        return count;
    };
    EXPECT_GT(countInRows(top.get(), 0, withTop.Top, clRed), 10);
    EXPECT_GT(countInRows(top.get(), 0, withTop.Top, clBlue), 10);
    EXPECT_EQ(countInRows(top.get(), 0, withTop.Top, clGreen), 0);

    chart->GetLegend()->SetAlignment(laRight);
    Picture(chart.get());
    EXPECT_LT(chart->GetChartRect().Right, bare.Right);
    EXPECT_EQ(chart->GetChartRect().Top, bare.Top);
}

// A chamber window's chart: eight series whose legend entries are wider together than the chart. A top
// or bottom legend goes on in further rows, so every series is named; one row would cut the last ones off.
TEST(ChartPicture, ALegendWiderThanTheChartGoesOnInFurtherRows)
{
    TColor colors[] = {clRed, clBlue, clMaroon, clGreen, clOlive, clNavy, clPurple, clTeal};
    for (TLegendAlignment alignment : {laTop, laBottom}) {
        SCOPED_TRACE(alignment);
        auto chart = PlainChart();
        chart->SetBounds(0, 0, 480, 320);
        chart->GetBottomAxis()->SetMinMax(0, 10);
        int n = 0;
        for (TColor color : colors) {
            auto* line = new TFastLineSeries(chart.get());
            line->SetParentChart(chart.get());
            line->SetSeriesColor(color);
            line->SetTitle("Wood temperature" + IntToStr(n++));
        }
        chart->GetLegend()->SetVisible(true);
        chart->GetLegend()->SetAlignment(alignment);
        auto picture = Picture(chart.get());
        const TRect plot = chart->GetChartRect();
        const int top = alignment == laTop ? 0 : plot.Bottom;
        const int bottom = alignment == laTop ? plot.Top : picture->GetHeight();
        for (TColor color : colors) {
            int count = 0;
            for (int y = top; y < bottom; ++y)
                for (int x = 0; x < picture->GetWidth(); ++x)
                    count += picture->GetCanvas()->GetPixels(x, y) == color;
            EXPECT_GT(count, 10) << "no legend entry in colour " << std::hex << color;
        }
    }
}

TEST(ChartPicture, TheCanvasIsGivenBackAsItWasAlsoWhenASeriesFailsToDraw)
{
    auto chart = PlainChart();
    chart->GetBottomAxis()->SetMinMax(0, 10);
    chart->GetLeftAxis()->GetTitle()->SetCaption("Temperature");
    auto* series = new TFailingSeries(chart.get());
    series->SetParentChart(chart.get());
    series->AddXY(1, 10);
    series->AddXY(5, 50);

    TBitmap bitmap;
    bitmap.SetSize(700, 500);
    TCanvas* canvas = bitmap.GetCanvas();
    canvas->GetPen()->SetColor(clNavy);
    canvas->GetPen()->SetStyle(psDash);
    canvas->GetPen()->SetWidth(2);
    canvas->GetBrush()->SetColor(clYellow);
    canvas->GetBrush()->SetStyle(bsDiagCross);
    canvas->GetFont()->SetName("Courier New");
    canvas->GetFont()->SetSize(13);
    canvas->GetFont()->SetColor(clMaroon);
    for (bool fails : {false, true}) {
        SCOPED_TRACE(fails ? "failing series" : "series drawn");
        series->FFails = fails;
        if (fails)
            EXPECT_THROW(chart->Draw(canvas, {50, 50, 650, 450}), Exception);
        else
            chart->Draw(canvas, {50, 50, 650, 450});
        EXPECT_EQ(canvas->GetPen()->GetColor(), clNavy);
        EXPECT_EQ(canvas->GetPen()->GetStyle(), psDash);
        EXPECT_EQ(canvas->GetPen()->GetWidth(), 2);
        EXPECT_EQ(canvas->GetBrush()->GetColor(), clYellow);
        EXPECT_EQ(canvas->GetBrush()->GetStyle(), bsDiagCross);
        EXPECT_EQ(canvas->GetFont()->GetName(), "Courier New");
        EXPECT_EQ(canvas->GetFont()->GetSize(), 13);
        EXPECT_EQ(canvas->GetFont()->GetColor(), clMaroon);
        EXPECT_EQ(canvas->GetFont()->GetOrientation(), 0);
        EXPECT_EQ(canvas->GetClipRect(), (TRect{0, 0, 700, 500}));
        EXPECT_FALSE(chart->GetBottomAxis()->GetDateTime());
    }
    // A printer's canvas gets its font back to the pixel, at its own resolution.
    series->FFails = false;
    canvas->GetFont()->SetPixelsPerInch(600);
    canvas->GetFont()->SetHeight(-85);
    chart->Draw(canvas, {50, 50, 650, 450});
    EXPECT_EQ(canvas->GetFont()->GetPixelsPerInch(), 600);
    EXPECT_EQ(canvas->GetFont()->GetHeight(), -85);

    // The caller's next drawing is neither clipped away nor in the series' colours.
    canvas->GetBrush()->SetStyle(bsSolid);
    canvas->FillRect({0, 0, 10, 10});
    EXPECT_EQ(canvas->GetPixels(5, 5), clYellow);
}

TEST(ChartPicture, AFastLineBreaksWhereItsPointsLieFurtherApartThanItsGap)
{
    // One point a second with a minute without values between them: with a gap limit the line stops
    // before the minute and starts again after it; without one it is drawn across.
    struct Case {
        double maxGap;
        bool drawnAcross;
    } cases[] = {{0, true}, {3, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.maxGap);
        auto chart = PlainChart();
        chart->GetBottomAxis()->SetMinMax(0, 200);
        auto* series = new TFastLineSeries(chart.get());
        series->SetParentChart(chart.get());
        series->SetSeriesColor(clRed);
        series->SetMaxGap(c.maxGap);
        for (int t = 0; t <= 200; ++t)
            if (t < 70 || t > 130)
                series->AddXY(t, t < 70 ? 20.0 : 80.0);
        series->AddXY(201, 80);
        auto bitmap = Picture(chart.get());
        TChartPlot plot;
        plot.Area = chart->GetChartRect();
        plot.XLow = 0, plot.XHigh = 200, plot.YLow = 0, plot.YHigh = 100;
        // Both sides are drawn either way; the middle of the outage only by a line across it.
        EXPECT_EQ(bitmap->GetCanvas()->GetPixels(Px(plot.XToPixel(30)), Px(plot.YToPixel(20))), clRed);
        EXPECT_EQ(bitmap->GetCanvas()->GetPixels(Px(plot.XToPixel(170)), Px(plot.YToPixel(80))), clRed);
        bool across = false;
        for (int y = plot.Area.Top; y < plot.Area.Bottom; ++y)
            across = across || bitmap->GetCanvas()->GetPixels(Px(plot.XToPixel(100)), y) == clRed;
        EXPECT_EQ(across, c.drawnAcross);
    }
}

TEST(ChartPicture, TimeLabelsOfShortSpansNeverRunIntoEachOther)
{
    // A chamber window's chart after a few minutes online: one point a second, the bottom axis
    // automatic over the span. Every run of ink in the label row is one label at most.
    for (int minutes : {2, 5, 6, 7, 12}) {
        for (int width : {300, 492, 700}) {
            SCOPED_TRACE(std::to_string(minutes) + " min, " + std::to_string(width) + " px");
            auto chart = PlainChart();
            chart->SetBounds(0, 0, width, 325);
            chart->GetBottomAxis()->SetDateTime(true);
            auto* series = new TFastLineSeries(chart.get());
            series->SetParentChart(chart.get());
            const TDateTime start = EncodeDate(2026, 12, 13) + EncodeTime(10, 0, 7, 0);
            for (int s = 0; s <= minutes * 60; ++s)
                series->AddXY(start + s / 86400.0, 50);
            auto bitmap = Picture(chart.get());
            TCanvas* canvas = bitmap->GetCanvas();
            canvas->GetFont()->Assign(chart->GetBottomAxis()->GetLabelsFont());
            const int oneLabel = canvas->TextWidth("00:00:00");
            const TRect plot = chart->GetChartRect();
            // The lower half of the label row: the left axis's lowest label reaches into its upper half.
            const int lineHeight = canvas->TextHeight("0");
            const int top = plot.Bottom + 4 + lineHeight / 2 + 1, bottom = plot.Bottom + 4 + lineHeight;
            std::vector<int> runs;
            int run = 0, blank = 0;
            for (int x = 0; x < width; ++x) {
                bool ink = false;
                for (int y = top; y < bottom && !ink; ++y)
                    ink = canvas->GetPixels(x, y) != clWhite;
                if (!ink) {
                    ++blank;
                    continue;
                }
                // Letters of one label lie a pixel or two apart; labels further.
                if (run > 0 && blank >= 3) {
                    runs.push_back(run);
                    run = 0;
                }
                run += (run > 0 ? blank : 0) + 1;
                blank = 0;
            }
            if (run > 0)
                runs.push_back(run);
            EXPECT_GE(runs.size(), 2u);
            for (int each : runs)
                EXPECT_LE(each, oneLabel + 1);
        }
    }
}

TEST(ChartPicture, TheBackgroundIsFilledOnceByThePaintNotFirstByTheErase)
{
    auto chart = PlainChart();
    chart->GetBottomAxis()->SetMinMax(0, 10);
    TBitmap bitmap;
    bitmap.SetSize(chart->GetWidth(), chart->GetHeight());
    TCanvas* canvas = bitmap.GetCanvas();
    canvas->GetBrush()->SetColor(clYellow);
    canvas->FillRect({0, 0, chart->GetWidth(), chart->GetHeight()});

    // The erase leaves the area to the paint and says it is done.
    EXPECT_EQ(chart->Perform(WM_ERASEBKGND, static_cast<WPARAM>(canvas->GetHandle()), 0), 1);
    EXPECT_EQ(canvas->GetPixels(3, 3), clYellow);
    EXPECT_EQ(canvas->GetPixels(chart->GetWidth() - 3, chart->GetHeight() - 3), clYellow);

    // The whole window painted: no pixel of what lay under it is left, the corners are the chart's colour.
    chart->PaintTo(canvas, 0, 0);
    EXPECT_EQ(canvas->GetPixels(3, 3), clWhite);
    EXPECT_EQ(canvas->GetPixels(chart->GetWidth() - 3, chart->GetHeight() - 3), clWhite);
    for (int y = 0; y < chart->GetHeight(); y += 7)
        for (int x = 0; x < chart->GetWidth(); x += 7)
            ASSERT_NE(canvas->GetPixels(x, y), clYellow) << x << "," << y;
}
