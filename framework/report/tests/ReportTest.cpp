// The report engine: band layout into pages (page breaks, headers and footers by page, options), detail
// rows from a dataset, run-time created columns, the PDF output read back as text, charts in bands and
// the preview window.

#include "framework/chart/Chart.h"
#include "framework/controls/Printers.h"
#include "framework/controls/StdCtrls.h"
#include "framework/core/SysUtils.h"
#include "framework/data/ADODB.h"
#include "framework/data/VapordeckSchema.h"
#include "framework/report/QRCtrls.h"
#include "framework/testing/DialogScript.h"
#include "framework/testing/TestKit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <unistd.h>

namespace {

// TDateTime counts days, so the tests reach minute n of the measurements by adding n / 1440.0 to
// this fixed start. Nothing they expect of the rows depends on the clock of the machine.
const TDateTime Ten = EncodeDate(2026, 3, 1) + EncodeTime(10, 0, 0, 0);

// The helpers pass Form as owner of the report, its bands and their components, so the tests hold
// plain pointers and do not delete what they create. The data set and its connection are owned by
// the fixture itself and exist only in tests that call Measurements.
class TReportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id and the test's name keep test processes running side by side out of each
        // other's files. Clearing the folder first removes what an earlier process with the same
        // id may have left.
        Folder = std::filesystem::temp_directory_path() /
                 ("vd-report-" + std::to_string(getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(Folder);
        std::filesystem::create_directories(Folder);
        Form = std::make_unique<TForm>(nullptr);
        Report = new TQuickRep(Form.get());
        Report->SetParent(Form.get());
    }
    void TearDown() override
    {
        // The form goes first because its report and data-bound components hold pointers to the
        // query, and the query goes before the connection it runs on. Left to the destructor, the
        // members would go in reverse order of declaration, the query before the form.
        Form.reset();
        Query.reset();
        Connection.reset();
        // The clock function is global to the process, so a test that fixed the time must not pass
        // it on to the next one.
        SetNowFunction(nullptr);
        std::filesystem::remove_all(Folder);
    }

    // A measurement table with rows minutes 0 .. count-1 after ten o'clock, Ta = 20 + minute / 2.
    TADOQuery* Measurements(int count)
    {
        CreateVapordeckDatabase(VapordeckDatabasePath(Folder.string()));
        Connection = std::make_unique<TADOConnection>(nullptr);
        Connection->SetLoginPrompt(false);
        Connection->SetConnectionString(VapordeckConnectionString(Folder.string()));
        Connection->Open();
        // The rows are inserted in one transaction and become permanent together, instead of one
        // commit for each of up to 300 statements.
        Connection->BeginTrans();
        // The extra 1e-9 day is about 0.09 ms. It lifts a sum that floating point left a hair
        // below the full minute over it, so that 10:07 cannot be formatted as 10:06. Expected
        // times are built with the same addition. Minute 3 gets Ta = 21.5.
        for (int minute = 0; minute < count; ++minute)
            Connection->Execute("INSERT INTO MeasurmentTable (ChargeID, Time, Ta, Ts, Td) VALUES (1, '" +
                                FormatDateTime("yyyy-mm-dd hh:nn:ss.zzz", Ten + minute / 1440.0 + 1e-9) + "', " +
                                FloatToStr(20 + minute / 2.0) + ", 60, 15)");
        Connection->CommitTrans();
        Query = std::make_unique<TADOQuery>(nullptr);
        Query->SetConnection(Connection.get());
        // The tests compare rows by index, so the order has to come from the query and not from
        // the table's storage.
        Query->GetSQL()->SetText("SELECT * FROM MeasurmentTable ORDER BY Time");
        Query->Open();
        return Query.get();
    }

    // No width is given because the report sets its bands to the printable width. The form is the
    // owner, which settles the lifetime, while the report is the parent, which settles where the
    // band prints.
    TQRBand* Band(TQRBandType type, int height)
    {
        auto* band = new TQRBand(Form.get());
        band->SetBandType(type);
        band->SetHeight(height);
        band->SetParent(Report);
        return band;
    }

    // The position is relative to the band. T needs only a constructor taking the owner, so the
    // same helper makes labels, data texts, system data, shapes and charts.
    template <typename T>
    T* Put(TQRBand* band, int left, int top, int width, int height)
    {
        auto* component = new T(Form.get());
        component->SetParent(band);
        component->SetBounds(left, top, width, height);
        return component;
    }

    // The 100 by 17 box is a starting size that a test may change afterwards through the returned
    // pointer.
    TQRLabel* Label(TQRBand* band, const AnsiString& caption, int left = 0, int top = 0)
    {
        auto* label = Put<TQRLabel>(band, left, top, 100, 17);
        label->SetCaption(caption);
        return label;
    }

    // The PDF's text, page by page.
    std::vector<AnsiString> PdfPages(const AnsiString& pdf)
    {
        const AnsiString text = (Folder / "out.txt").string();
        // Needs the pdftotext tool on the path. With -layout the columns of a report row stay on
        // one text line, which the row pattern of the 300-row test depends on.
        const AnsiString command = "pdftotext -layout '" + pdf + "' '" + text + "'";
        // An EXPECT and not an ASSERT, because gtest's ASSERT macros return without a value and
        // cannot be used in a function that returns one.
        EXPECT_EQ(std::system(command.c_str()), 0);
        std::ifstream in(text);
        std::stringstream all;
        all << in.rdbuf();
        std::vector<AnsiString> pages;
        std::string page;
        std::istringstream stream(all.str());
        // pdftotext ends each page with a form feed, so splitting there gives one entry per page.
        while (std::getline(stream, page, '\f'))
            pages.push_back(page);
        // Only blank entries at the end are dropped: "a", "b", "\n" becomes two pages, while a
        // blank page between printed ones stays and keeps the page indexes right. A blank last
        // page would therefore not be counted.
        while (!pages.empty() && pages.back().find_first_not_of(" \n") == std::string::npos)
            pages.pop_back();
        return pages;
    }

    // rfind with start position 0 can match only at the beginning, which makes this a starts-with
    // test: "Row " counts "Row 11" but not a text that has "Row " further in.
    static int CountOf(const std::vector<AnsiString>& texts, const AnsiString& prefix)
    {
        return static_cast<int>(std::count_if(texts.begin(), texts.end(),
                                              [&](const AnsiString& t) { return t.rfind(prefix, 0) == 0; }));
    }

    std::filesystem::path Folder;
    std::unique_ptr<TForm> Form;
    TQuickRep* Report = nullptr;
    std::unique_ptr<TADOConnection> Connection;
    std::unique_ptr<TADOQuery> Query;
};

}  // namespace

TEST_F(TReportTest, HundredsOfRowsBecomeAPdfInOrderWithTheFooterOnEveryPageAndTheTitleOnTheFirst)
{
    TADOQuery* query = Measurements(300);
    // The time column has no mask of its own, so it prints in the field's display format. The
    // temperature column below takes the other way and formats with its own mask.
    static_cast<TDateTimeField*>(query->FieldByName("Time"))->SetDisplayFormat("dd/mm/yy hh:nn:ss");
    // 12.7 mm is half an inch, 48 pixels at 96 dpi.
    Report->GetPage()->SetTopMargin(12.7);
    Report->GetPage()->SetBottomMargin(12.7);
    Report->SetDataSet(query);
    Label(Band(rbTitle, 60), "Measurement list");
    TQRBand* header = Band(rbColumnHeader, 24);
    Label(header, "Time");
    Label(header, "Air", 200);
    TQRBand* detail = Band(rbDetail, 16);
    detail->GetFrame()->SetAll(true);
    auto* time = Put<TQRDBText>(detail, 0, 0, 160, 16);
    time->SetDataSet(query);
    time->SetDataField("Time");
    auto* air = Put<TQRDBText>(detail, 200, 0, 80, 16);
    air->SetDataSet(query);
    air->SetDataField("Ta");
    air->SetMask("0.0");
    auto* page = Put<TQRSysData>(Band(rbPageFooter, 25), 0, 4, 100, 17);
    page->SetData(qrsPageNumber);
    page->SetText("Strana ");
    // Aligned to the band's right edge, the page number ignores the left position 0 given above
    // and keeps only its top.
    page->SetAlignment(taRightJustify);
    page->SetAlignToBand(true);

    const AnsiString pdf = (Folder / "list.pdf").string();
    // Exporting prepares the report itself, so the page count read next belongs to the pages in
    // the file.
    Report->ExportToPdf(pdf);
    // A loose lower bound that does not tie the test to the exact rows per page. Between the
    // margins, column header and footer there are 1123 - 96 - 24 - 25 = 978 pixels, at most 61
    // rows of 16, so 300 rows cannot fit on four pages.
    ASSERT_GE(Report->GetPageCount(), 4);

    std::vector<AnsiString> pages = PdfPages(pdf);
    ASSERT_EQ(static_cast<int>(pages.size()), Report->GetPageCount());
    std::vector<AnsiString> times;
    // The dots between the date's digits accept whatever separator the "/" of the format prints.
    // Groups 4 and 5 are hour and minute, 7 and 8 the temperature, so a row "01/03/26 10:01:00
    // 20.5" is collected as "10:01 20.5".
    const std::regex timePattern(R"((\d\d).(\d\d).(\d\d) (\d\d):(\d\d):(\d\d) +(\d+)\.(\d))");
    for (size_t i = 0; i < pages.size(); ++i) {
        SCOPED_TRACE(i);
        // Comparing with i == 0 checks both sides at once: the title is on the first page and on
        // none of the others.
        EXPECT_EQ(pages[i].find("Measurement list") != AnsiString::npos, i == 0);
        EXPECT_NE(pages[i].find("Strana " + IntToStr(static_cast<int>(i) + 1)), AnsiString::npos);
        EXPECT_NE(pages[i].find("Air"), AnsiString::npos);
        for (std::sregex_iterator it(pages[i].begin(), pages[i].end(), timePattern), end; it != end; ++it)
            times.push_back((*it)[4].str() + ":" + (*it)[5].str() + " " + (*it)[7].str() + "." + (*it)[8].str());
    }
    // The exact count shows a row lost or printed twice at a page break, and the loop then checks
    // the order. The first row must read "10:00 20.0" and the last, minute 299, "14:59 169.5".
    ASSERT_EQ(times.size(), 300u);
    for (int minute = 0; minute < 300; ++minute)
        ASSERT_EQ(times[static_cast<size_t>(minute)],
                  FormatDateTime("hh:nn", Ten + minute / 1440.0 + 1e-9) + " " + FormatFloat("0.0", 20 + minute / 2.0))
            << minute;
    // The report leaves the dataset where it ends and the query open.
    EXPECT_TRUE(query->GetActive());
}

TEST_F(TReportTest, BandThatDoesNotFitMovesToTheNextPageAndOptionsDropTheFirstHeaderAndLastFooter)
{
    // A4 portrait, 10 mm margins: 1123 pixels of page, 38 at top and bottom, a 20-pixel header and a
    // 25-pixel footer leave 1002 pixels, room for ten 100-pixel rows.
    int row = 0;
    // The event is asked before each detail row. Calls 1 to 12 answer true and the 13th ends the
    // run, leaving the counter at 13, so it must go back to 0 before the report is prepared again.
    Report->OnNeedData = [&](TObject*, bool& more) { more = ++row <= 12; };
    Label(Band(rbPageHeader, 20), "HEADER");
    TQRBand* detail = Band(rbDetail, 100);
    auto* number = Put<TQRSysData>(detail, 0, 0, 100, 17);
    number->SetData(qrsDetailNo);
    number->SetText("Row ");
    // After rows 11 and 12 the second page has 1002 - 200 = 802 pixels left. The 900-pixel summary
    // does not fit there and, since a band is never split, moves whole to a third page.
    Label(Band(rbSummary, 900), "SUMMARY");
    auto* footer = Put<TQRSysData>(Band(rbPageFooter, 25), 0, 0, 100, 17);
    footer->SetData(qrsPageNumber);
    footer->SetText("Page ");

    Report->Prepare();
    ASSERT_EQ(Report->GetPageCount(), 3);
    // 1123 - 38 - 25 = 1060. Ten rows below the header end at 38 + 20 + 1000 = 1058, just above
    // it.
    const int footerTop = Report->PageHeightPixels() - MillimetresToPixels(10) - 25;
    struct Expect { int rows; bool summary; } expect[] = {{10, false}, {2, false}, {0, true}};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const TQRPage& page = Report->GetPrintedPage(i);
        std::vector<AnsiString> texts = page.Texts();
        EXPECT_EQ(texts.front(), "HEADER");
        EXPECT_EQ(CountOf(texts, "Row "), expect[i].rows);
        EXPECT_EQ(CountOf(texts, "SUMMARY"), expect[i].summary ? 1 : 0);
        EXPECT_EQ(texts.back(), "Page " + IntToStr(i + 1));
        for (const TQRDrawOp& op : page.GetOps()) {
            if (op.Kind == TQRDrawOp::dkText && op.Text.rfind("Row ", 0) == 0) {
                // The text sits at the top of its band, so its top plus the band's 100 pixels is
                // the row's lower edge, which must not run into the footer.
                EXPECT_LE(op.Rect.Top + 100, footerTop) << op.Text;
            }
        }
    }
    // Index 0 is the page header, so this is the first row of the page. Its number shows that
    // detail numbers run on over a page break.
    EXPECT_EQ(Report->GetPrintedPage(1).Texts()[1], "Row 11");

    row = 0;
    // With the options off, the first page loses only its header and the last only its footer,
    // while the middle page keeps both. The 20 pixels gained on the first page are too few for an
    // eleventh row, so the page breaks stay where they were.
    Report->SetOptions({});
    Report->Prepare();
    ASSERT_EQ(Report->GetPageCount(), 3);
    EXPECT_EQ(CountOf(Report->GetPrintedPage(0).Texts(), "HEADER"), 0);
    EXPECT_EQ(CountOf(Report->GetPrintedPage(0).Texts(), "Row "), 10);
    EXPECT_EQ(CountOf(Report->GetPrintedPage(1).Texts(), "HEADER"), 1);
    EXPECT_EQ(CountOf(Report->GetPrintedPage(1).Texts(), "Page "), 1);
    EXPECT_EQ(CountOf(Report->GetPrintedPage(2).Texts(), "Page "), 0);
}

TEST_F(TReportTest, RecordedTextsShareTheirFontAndAKeptPageOutlivesTheNextPreparation)
{
    int row = 0;
    // 60 rows of 40 pixels are 2400 pixels, more than two A4 pages of 1123 hold, so the label is
    // recorded on several pages.
    Report->OnNeedData = [&row](TObject*, bool& more) { more = ++row <= 60; };
    TQRLabel* label = Label(Band(rbDetail, 40), "Row");
    label->GetFont()->SetName("Arial");
    label->GetFont()->SetSize(10);
    Report->Prepare();
    ASSERT_GE(Report->GetPageCount(), 2);
    std::vector<TFont*> fonts;
    // Collects distinct font pointers and not equal fonts: a separate copy per row would look the
    // same on paper but be counted here.
    for (int i = 0; i < Report->GetPageCount(); ++i)
        for (const TQRDrawOp& op : Report->GetPrintedPage(i).GetOps())
            if (op.Kind == TQRDrawOp::dkText && std::find(fonts.begin(), fonts.end(), op.GetFont()) == fonts.end())
                fonts.push_back(op.GetFont());
    EXPECT_EQ(fonts.size(), 1u) << "every line of the label on every page points to one font";

    // A copy of a page keeps what its texts point to when the report is prepared again without the label.
    const TQRPage kept = Report->GetPrintedPage(1);
    // With the label its own font is gone too, so the texts of the copy can only read a font that
    // the page itself keeps.
    delete label;
    row = 0;
    Report->Prepare();
    std::vector<AnsiString> texts;
    for (const TQRDrawOp& op : kept.GetOps()) {
        if (op.Kind != TQRDrawOp::dkText)
            continue;
        texts.push_back(op.Text);
        EXPECT_EQ(op.GetFont()->GetName(), "Arial");
        EXPECT_EQ(op.GetFont()->GetSize(), 10);
    }
    EXPECT_EQ(CountOf(texts, "Row"), static_cast<int>(texts.size()));
    EXPECT_FALSE(texts.empty());
    TBitmap bitmap;
    // 24 dpi is a quarter of 96, hence the quarter-size bitmap. Replaying the page uses the kept
    // fonts for drawing as well, beyond the name and size read above.
    bitmap.SetSize(kept.GetWidth() / 4, kept.GetHeight() / 4);
    kept.Draw(bitmap.GetCanvas(), {0, 0}, 24);
}

TEST_F(TReportTest, ColumnsCreatedAtRunTimePrintAtTheirPlacesWithMasksAndSystemData)
{
    TADOQuery* query = Measurements(3);
    Report->GetPage()->SetLeftMargin(12.7);
    Report->GetPage()->SetRightMargin(12.7);
    Report->SetDataSet(query);
    Report->SetReportTitle("Charge 7");
    TQRBand* detail = Band(rbDetail, 16);
    // A4 is 794 pixels wide, less 48 for each margin. The three value columns then get (698 - 160)
    // / 3 = 179 pixels each, with the remainder of one pixel left at the right.
    ASSERT_EQ(detail->GetWidth(), 698);
    const char* fields[] = {"Ts", "Ta", "Td"};
    const int width = (detail->GetWidth() - 160) / 3;
    for (int i = 0; i < 3; ++i) {
        auto* text = new TQRDBText(Form.get());
        text->SetParent(detail);
        text->SetBounds(160 + i * width, 2, width, detail->GetHeight());
        text->SetAutoSize(false);
        text->SetAlignment(taCenter);
        text->GetFrame()->SetDrawLeft(true);
        text->SetDataSet(query);
        text->SetDataField(fields[i]);
    }
    auto* when = Put<TQRDBText>(detail, 0, 2, 160, 16);
    when->SetDataSet(query);
    when->SetDataField("Time");
    when->SetMask("hh:nn");
    TQRBand* summary = Band(rbSummary, 20);
    // Fixes the time the system data prints, so that the expected text can be written down.
    // TearDown gives the real clock back.
    SetNowFunction([] { return EncodeDate(2026, 3, 2) + EncodeTime(9, 30, 0, 0); });
    auto* printed = Put<TQRSysData>(summary, 0, 0, 200, 17);
    printed->SetData(qrsDateTime);
    printed->SetText("Stampano: ");
    auto* title = Put<TQRSysData>(summary, 300, 0, 200, 17);
    title->SetData(qrsReportTitle);

    Report->Prepare();
    ASSERT_EQ(Report->GetPageCount(), 1);
    const TQRPage& page = Report->GetPrintedPage(0);
    std::vector<TQRDrawOp> texts;
    for (const TQRDrawOp& op : page.GetOps())
        if (op.Kind == TQRDrawOp::dkText)
            texts.push_back(op);
    // Three rows of four texts and two in the summary. Components print in the order they were
    // created, so row n starts at index 4n with Ts, Ta, Td and then the time: index 5 is the
    // second row's Ta and index 7 its time.
    ASSERT_EQ(texts.size(), 14u);
    const int left = MillimetresToPixels(12.7);
    EXPECT_EQ(texts[0].Text, "60");
    EXPECT_EQ(texts[1].Text, "20");
    EXPECT_EQ(texts[2].Text, "15");
    EXPECT_EQ(texts[3].Text, "10:00");
    EXPECT_EQ(texts[5].Text, "20.5");
    EXPECT_EQ(texts[7].Text, "10:01");
    for (int i = 0; i < 3; ++i) {
        // Recorded positions are page pixels, so the margin is added to the place in the band: 48
        // + 160 = 208 for the first column, then 387 and 566.
        EXPECT_EQ(texts[static_cast<size_t>(i)].Rect.Left, left + 160 + i * 179);
        EXPECT_EQ(texts[static_cast<size_t>(i)].Rect.Width(), 179);
        EXPECT_EQ(texts[static_cast<size_t>(i)].Alignment, taCenter);
    }
    EXPECT_EQ(texts[12].Text, "Stampano: " + DateTimeToStr(EncodeDate(2026, 3, 2) + EncodeTime(9, 30, 0, 0)));
    EXPECT_EQ(texts[13].Text, "Charge 7");
    // Every value cell draws its left line from the top of its cell to the bottom.
    int leftLines = 0;
    // A vertical line is recorded as a rectangle without width. 339 is 160 + 179, the left edge of
    // the second column, so one such line is expected for each of the three rows.
    for (const TQRDrawOp& op : page.GetOps())
        if (op.Kind == TQRDrawOp::dkLine && op.Rect.Left == op.Rect.Right && op.Rect.Left == left + 339)
            ++leftLines;
    EXPECT_EQ(leftLines, 3);

    // Landscape swaps the page's sides and widens the bands.
    Report->GetPage()->SetOrientation(poLandscape);
    EXPECT_EQ(Report->PageWidthPixels(), MillimetresToPixels(297));
    EXPECT_EQ(detail->GetWidth(), MillimetresToPixels(297 - 25.4));
    EXPECT_THROW(Report->GetPage()->SetTopMargin(-1), EInvalidOperation);
    EXPECT_THROW(Report->GetPrintedPage(1), EListError);

    // A field that is not there fails the run, and the pages of a failed run are not kept.
    when->SetDataField("Nothing");
    EXPECT_ANY_THROW(Report->Prepare());
    EXPECT_EQ(Report->GetPageCount(), 0);
    // An exception in the middle of a run must not leave the dataset with its controls disabled,
    // or whatever else shows it would stop following it.
    EXPECT_FALSE(query->ControlsDisabled());
}

TEST_F(TReportTest, ChartInABandPrintsAsItWasWhenTheBandPrinted)
{
    TQRBand* header = Band(rbColumnHeader, 400);
    auto* chartBox = Put<TQRChart>(header, 10, 10, 600, 360);
    TChart* chart = chartBox->GetChart();
    chart->GetLegend()->SetVisible(false);
    chart->GetTitle()->SetVisible(false);
    // A fixed scale keeps the points at half height and the axis labels the same whatever data the
    // series holds.
    chart->GetLeftAxis()->SetMinMax(0, 100);
    auto* series = new TPointSeries(chart);
    series->SetParentChart(chart);
    series->SetSeriesColor(clRed);
    series->GetPointer()->SetStyle(psCircle);
    for (int i = 0; i <= 20; ++i)
        series->AddXY(i, 50);

    Report->Prepare();
    // Emptying the series after Prepare shows that the page recorded a picture of the chart and
    // does not read the live one when it is drawn.
    series->Clear();
    TBitmap bitmap;
    bitmap.SetSize(Report->PageWidthPixels(), Report->PageHeightPixels());
    Report->GetPrintedPage(0).Draw(bitmap.GetCanvas(), {0, 0}, 96);
    int red = 0;
    // The searched area starts at the chart's top, 10 pixels into the band, and spans its 360
    // rows. Its columns run from the band's left edge to 10 pixels past the chart.
    const int top = MillimetresToPixels(10) + 10;
    for (int y = top; y < top + 360; ++y)
        for (int x = MillimetresToPixels(10); x < MillimetresToPixels(10) + 620; ++x)
            red += bitmap.GetCanvas()->GetPixels(x, y) == clRed;
    // More than nine pure red pixels on average for each of the 21 points. Smoothed edge pixels
    // have mixed colours and are not counted.
    EXPECT_GT(red, 21 * 9);

    const AnsiString pdf = (Folder / "chart.pdf").string();
    // Exporting prepares again, so this point is the only data in the file. The "50" looked for
    // there is thus no data value, and pdftotext finds it only if the chart's labels are written
    // as text.
    series->AddXY(0, 10);
    Report->ExportToPdf(pdf);
    std::vector<AnsiString> pages = PdfPages(pdf);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_NE(pages[0].find("50"), AnsiString::npos);
}

TEST_F(TReportTest, ModalPreviewPagesThroughThePreparedReport)
{
    int row = 0;
    // 1123 - 76 = 1047 pixels hold ten rows of 100, so 25 rows make pages of 10, 10 and 5.
    Report->OnNeedData = [&](TObject*, bool& more) { more = ++row <= 25; };
    auto* number = Put<TQRSysData>(Band(rbDetail, 100), 0, 0, 100, 17);
    number->SetData(qrsDetailNo);

    std::vector<AnsiString> captions;
    TUiScript script;
    // The callback runs while the preview is modal. It has to set a modal result in the end, as
    // PreviewModal returns only when the window is closed.
    script.OnModal([&](TCustomForm* preview) {
        // Searches depth first for a caption that begins with the given text. Looking for ">"
        // would also accept ">|", so the search relies on the next-page button coming before the
        // last-page one. A std::function is needed because the lambda calls itself.
        std::function<TControl*(TWinControl*, const AnsiString&)> find = [&](TWinControl* parent, const AnsiString& caption) -> TControl* {
            for (int i = 0; i < parent->GetControlCount(); ++i) {
                TControl* control = parent->GetControl(i);
                if (control->GetCaption().rfind(caption, 0) == 0)
                    return control;
                if (auto* inner = dynamic_cast<TWinControl*>(control))
                    if (TControl* found = find(inner, caption))
                        return found;
            }
            return nullptr;
        };
        TControl* label = find(preview, "Page ");
        ASSERT_NE(label, nullptr);
        captions.push_back(label->GetCaption());
        find(preview, ">")->Click();
        captions.push_back(label->GetCaption());
        find(preview, ">|")->Click();
        captions.push_back(label->GetCaption());
        // On the last page the next button must change nothing, so the counter is expected to stay
        // at 3 of 3.
        find(preview, ">")->Click();
        captions.push_back(label->GetCaption());
        RenderToImage(preview);
        preview->SetModalResult(mrCancel);
    });
    Report->PreviewModal();
    EXPECT_EQ(captions, (std::vector<AnsiString>{"Page 1 of 3", "Page 2 of 3", "Page 3 of 3", "Page 3 of 3"}));
}

TEST_F(TReportTest, ThePreviewSpeaksTheWordsTheProgramGivesIt)
{
    int row = 0;
    Report->OnNeedData = [&](TObject*, bool& more) { more = ++row <= 25; };
    auto* number = Put<TQRSysData>(Band(rbDetail, 100), 0, 0, 100, 17);
    number->SetData(qrsDetailNo);
    TQRPreviewTexts texts;
    // The two escapes are the UTF-8 bytes of one letter. The second ends at the "t", which is no
    // hexadecimal digit.
    texts.Print = "\xC5\xA0tampaj na papiru ili u fajl";
    texts.Close = "Zatvori";
    texts.Page = "Strana %s od %s";
    Report->SetPreviewTexts(texts);

    std::vector<AnsiString> captions;
    TUiScript script;
    script.OnModal([&](TCustomForm* preview) {
        std::vector<TControl*> controls;
        std::function<void(TWinControl*)> collect = [&](TWinControl* parent) {
            for (int i = 0; i < parent->GetControlCount(); ++i) {
                controls.push_back(parent->GetControl(i));
                if (auto* inner = dynamic_cast<TWinControl*>(parent->GetControl(i)))
                    collect(inner);
            }
        };
        collect(preview);
        for (TControl* control : controls) {
            const AnsiString caption = control->GetCaption();
            // Leaves out controls without a caption and the navigation buttons, whose captions are
            // signs and not words to translate.
            if (caption.empty() || caption.find_first_of("<>|") != AnsiString::npos)
                continue;
            captions.push_back(caption);
            // A longer word than the design's keeps its button wide enough for it.
            if (dynamic_cast<TButton*>(control)) {
                // The text has to be measured in the button's own font, which may differ from the
                // one the window's canvas holds.
                preview->GetCanvas()->GetFont()->Assign(control->GetFont());
                EXPECT_GT(control->GetWidth(), preview->GetCanvas()->TextWidth(caption)) << caption;
            }
        }
        preview->SetModalResult(mrCancel);
    });
    Report->PreviewModal();
    // The order of the controls in the window is not what is tested. Sorting goes by bytes, so the
    // word starting with a non-ASCII letter comes last.
    std::sort(captions.begin(), captions.end());
    EXPECT_EQ(captions, (std::vector<AnsiString>{"Strana 1 od 3", "Zatvori", texts.Print}));
}

TEST_F(TReportTest, PrintGoesThroughThePrinterInTheReportsOrientationAndRestoresThePrinters)
{
    const AnsiString pdf = (Folder / "printed.pdf").string();
    // Replaces the printer of the whole process. A fresh one is set again at the end, so that the
    // chosen device and file name do not reach later tests.
    TPrinter* printer = SetPrinter(new TPrinter());
    printer->SetPrinterIndex(printer->GetPrinters()->IndexOf(TPrinter::PdfPrinterName));
    printer->SetFileName(pdf);
    Report->GetPage()->SetOrientation(poLandscape);
    Label(Band(rbTitle, 40), "Charge 17");
    std::vector<AnsiString> events;
    bool allow = false;
    Report->BeforePrint = [&](TQuickRep*, bool& printReport) {
        events.push_back("BeforePrint");
        printReport = allow;
    };
    Report->AfterPrint = [&](TObject*) { events.push_back("AfterPrint"); };

    Report->Print();
    // A refused print stops after the first event: AfterPrint belongs to a print that took place.
    EXPECT_EQ(events, std::vector<AnsiString>{"BeforePrint"});
    EXPECT_FALSE(std::filesystem::exists(pdf.c_str())) << "a refused print job prints nothing";

    allow = true;
    events.clear();
    Report->Print();
    EXPECT_EQ(events, (std::vector<AnsiString>{"BeforePrint", "AfterPrint"}));
    // The printer stood at portrait before the run. The report switches it to landscape for its
    // own pages only and has to put it back.
    EXPECT_EQ(printer->GetOrientation(), poPortrait);
    const AnsiString info = (Folder / "info.txt").string();
    ASSERT_EQ(std::system(("pdfinfo '" + pdf + "' > '" + info + "'").c_str()), 0);
    std::stringstream infoText;
    infoText << std::ifstream(info).rdbuf();
    // A4 landscape in PDF points of 1/72 inch: 297 mm is 842 and 210 mm is 595.
    EXPECT_NE(infoText.str().find("842 x 595"), std::string::npos) << infoText.str();
    std::vector<AnsiString> pages = PdfPages(pdf);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_NE(pages[0].find("Charge 17"), AnsiString::npos);
    SetPrinter(new TPrinter());
}

TEST_F(TReportTest, ThePreviewsPrintOffersAPdfFileAndReportsAPrintThatFails)
{
    TPrinter* printer = SetPrinter(new TPrinter());
    const int pdfPrinter = printer->GetPrinters()->IndexOf(TPrinter::PdfPrinterName);
    printer->SetPrinterIndex(pdfPrinter);
    Label(Band(rbTitle, 40), "Charge 17");
    const AnsiString pdf = (Folder / "preview.pdf").string();
    int printed = 0;
    Report->AfterPrint = [&](TObject*) { ++printed; };

    // The answers are used in the order given here: two print dialogs, then the error message of
    // the second print. That is why the message is the third entry of those shown.
    TDialogScript dialogs;
    // The file, as the print dialog reports a PDF file chosen in it.
    dialogs.On([&](const TDialogRequest& request) {
        auto& dialog = dynamic_cast<TPrintDialog&>(*request.Dialog);
        EXPECT_TRUE(dialog.GetOptions().Contains(poPrintToFile)) << "the dialog offers no file";
        dialog.SetPrinterIndex(pdfPrinter);
        dialog.SetPrintToFile(true);
        // The name is set for this print only. The second print is expected to fail for want of
        // one, so it must not carry over.
        printer->SetFileName(pdf);
        return int(mrOk);
    });
    // Then no file at all: the print fails to the user and the preview stays open.
    dialogs.ChoosePrinter(pdfPrinter);
    dialogs.Press(mbOK);
    bool stillOpen = false;
    TUiScript script;
    script.OnModal([&](TCustomForm* preview) {
        std::function<TControl*(TWinControl*)> find = [&](TWinControl* parent) -> TControl* {
            for (int i = 0; i < parent->GetControlCount(); ++i) {
                TControl* control = parent->GetControl(i);
                if (control->GetCaption() == "Print")
                    return control;
                if (auto* inner = dynamic_cast<TWinControl*>(control))
                    if (TControl* found = find(inner))
                        return found;
            }
            return nullptr;
        };
        TControl* print = find(preview);
        ASSERT_NE(print, nullptr);
        print->Click();
        print->Click();
        // Read after the failed print and before the test closes the window itself, as only then
        // does it tell whether the failure closed the preview.
        stillOpen = preview->GetVisible();
        preview->SetModalResult(mrCancel);
    });
    Report->PreviewModal();

    EXPECT_TRUE(stillOpen);
    // AfterPrint has to be called for the print that succeeded and not for the one that failed.
    EXPECT_EQ(printed, 1);
    ASSERT_EQ(dialogs.Shown().size(), 3u);
    EXPECT_EQ(dialogs.Shown()[2].Kind, dkMessage);
    EXPECT_EQ(dialogs.Shown()[2].Text, "The PDF printer needs an output file name");
    std::vector<AnsiString> pages = PdfPages(pdf);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_NE(pages[0].find("Charge 17"), AnsiString::npos);
    SetPrinter(new TPrinter());
}

TEST_F(TReportTest, AnAutoSizedTextWiderOnTheDeviceThanMeasuredKeepsItsLastLetters)
{
    // A box a little narrower than the text, as a device with wider glyphs than the 96-dpi measure sees it.
    auto font = std::make_shared<TFont>();
    font->SetName("Arial");
    font->SetSize(10);
    const AnsiString text = "13.12.2026 10:45:57";
    const int measured = QRTextExtent(font.get(), text).cx;
    struct Case {
        TAlignment alignment;
        bool grow;
        bool inkLeft, inkRight;   // ink outside the box on that side
    } cases[] = {
        {taLeftJustify, true, false, true},
        {taRightJustify, true, true, false},
        {taLeftJustify, false, false, false},   // a fixed box (a table's cell) still clips
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.alignment) + (c.grow ? " grows" : " fixed"));
        TQRPage page(400, 40);
        TQRDrawOp op;
        op.Kind = TQRDrawOp::dkText;
        // The box begins at 100 on a page 400 wide, which leaves empty paper on both sides where a
        // growing text would show.
        op.Rect = Bounds(100, 10, measured - 20, 20);
        op.Text = text;
        op.Alignment = c.alignment;
        op.GrowToText = c.grow;
        // This page was built without shared objects and keeps its own, so the font lives as long
        // as the page, while the operation holds only a plain pointer to it.
        op.SetFont(page.Keep(font));
        page.Add(op);
        TBitmap bitmap;
        bitmap.SetSize(400, 40);
        bitmap.GetCanvas()->GetBrush()->SetColor(clWhite);
        bitmap.GetCanvas()->FillRect(Rect(0, 0, 400, 40));
        page.Draw(bitmap.GetCanvas(), {0, 0}, 96);
        // Looks only at rows 10 to 29, the height of the box. The bitmap was filled white first,
        // so a pixel of another colour is ink, smoothed edges included.
        auto inkBetween = [&](int from, int to) {
            for (int x = from; x < to; ++x)
                for (int y = 10; y < 30; ++y)
                    if (PixelOf(&bitmap, x, y) != clWhite)
                        return true;
            return false;
        };
        EXPECT_EQ(inkBetween(0, op.Rect.Left), c.inkLeft);
        EXPECT_EQ(inkBetween(op.Rect.Right, 400), c.inkRight);
    }
}

TEST_F(TReportTest, WrappedTextThatStretchesMakesItsBandTallerAndPushesTheNextBandDown)
{
    TQRBand* title = Band(rbTitle, 20);
    title->GetFrame()->SetDrawBottom(true);
    auto* text = Put<TQRLabel>(title, 0, 0, 120, 16);
    text->SetAutoSize(false);
    text->SetWordWrap(true);
    // At 120 pixels wide this wraps to more lines than the 20-pixel band can show, so only
    // AutoStretch decides whether the band grows.
    text->SetCaption("a description long enough to need several lines at this width");
    Label(Band(rbSummary, 20), "NEXT");

    struct Case { bool stretch; bool taller; } cases[] = {{false, false}, {true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stretch);
        text->SetAutoStretch(c.stretch);
        Report->Prepare();
        int nextTop = 0, frameY = 0;
        for (const TQRDrawOp& op : Report->GetPrintedPage(0).GetOps()) {
            if (op.Kind == TQRDrawOp::dkText && op.Text == "NEXT")
                nextTop = op.Rect.Top;
            if (op.Kind == TQRDrawOp::dkLine)
                frameY = op.Rect.Top;
        }
        const int titleTop = MillimetresToPixels(10);
        // The title band starts at 38. Without stretching the next one starts exactly at 58, with
        // it further down.
        EXPECT_EQ(nextTop > titleTop + 20, c.taller);
        // The bottom line belongs on the band's last pixel row: 57 when the band ends at 58. It
        // has to move down with the band when that grows.
        EXPECT_EQ(frameY, nextTop - 1);
    }
}

TEST_F(TReportTest, ShapesRecordTheirOutlineOrLines)
{
    TQRBand* band = Band(rbTitle, 100);
    // Each expected rectangle is relative to the band and belongs to the first operation. Single
    // lines run through the middle of the 40 by 20 box, at y = 20 or x = 30, while the pairs
    // follow its edges and begin with the top or the left one.
    struct Case { TQRShapeType shape; TQRDrawOp::TKind kind; int count; TRect first; } cases[] = {
        {qrsRectangle, TQRDrawOp::dkRectangle, 1, {10, 10, 50, 30}},
        {qrsCircle, TQRDrawOp::dkEllipse, 1, {10, 10, 50, 30}},
        {qrsHorLine, TQRDrawOp::dkLine, 1, {10, 20, 50, 20}},
        {qrsVertLine, TQRDrawOp::dkLine, 1, {30, 10, 30, 30}},
        {qrsTopAndBottom, TQRDrawOp::dkLine, 2, {10, 10, 50, 10}},
        {qrsRightAndLeft, TQRDrawOp::dkLine, 2, {10, 10, 10, 30}},
    };
    auto* shape = Put<TQRShape>(band, 10, 10, 40, 20);
    shape->GetPen()->SetColor(clRed);
    shape->GetBrush()->SetStyle(bsClear);
    const int margin = MillimetresToPixels(10);
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.shape));
        shape->SetShape(c.shape);
        Report->Prepare();
        const std::vector<TQRDrawOp>& ops = Report->GetPrintedPage(0).GetOps();
        // The exact count also shows that a clear brush records no separate fill.
        ASSERT_EQ(static_cast<int>(ops.size()), c.count);
        EXPECT_EQ(ops[0].Kind, c.kind);
        EXPECT_EQ(ops[0].Color, clRed);
        EXPECT_EQ(ops[0].BrushColor, clNone);
        // One margin serves both directions because the default margins are all 10 mm. The box's
        // 10 becomes 48 on the page.
        const TRect expected{c.first.Left + margin, c.first.Top + margin, c.first.Right + margin, c.first.Bottom + margin};
        EXPECT_EQ(ops[0].Rect, expected);
    }
}

TEST_F(TReportTest, PdfPageCutsTextAtItsBoxOnlyWhereItOverflows)
{
    // Texts on the page in 96-dpi pixels: what overflows its box is cut at the box's edge, and a text
    // that fits prints whole with its frame (four lines drawn as one path). The page is read back as a
    // 96-dpi grey image.
    TQRBand* band = Band(rbTitle, 90);
    // The strip checked for stray ink reaches 200 pixels past a box. For the overflowing texts it
    // ends at 20 + 60 + 200 = 280, before the neighbours that start at 300.
    struct Case {
        const char* caption;
        int left;
        int top;
        int width;
        bool overflows;
    } cases[] = {
        {"88888888888888888888", 20, 10, 60, true},   // digits: their characters' ink decides
        {"fjord fluff affix", 20, 40, 60, true},      // ligature letters: the whole text is measured
        {"1234", 300, 10, 100, false},
        {"fluff", 300, 40, 100, false},
    };
    for (const Case& c : cases) {
        auto* label = Put<TQRLabel>(band, c.left, c.top, c.width, 24);
        label->SetAutoSize(false);
        label->SetTransparent(true);
        label->GetFont()->SetName("Arial");
        label->GetFont()->SetSize(14);
        label->SetCaption(c.caption);
        // Overflowing texts get no frame, since a line on the box's edge could be mistaken for
        // text that was not cut.
        label->GetFrame()->SetAll(!c.overflows);
    }
    const AnsiString pdf = (Folder / "cut.pdf").string();
    Report->ExportToPdf(pdf);
    const AnsiString image = (Folder / "cut").string();
    // At 96 dpi one image pixel is one page pixel, so positions in the report index the image
    // directly. With -singlefile the output name gets no page number.
    ASSERT_EQ(std::system(("pdftoppm -r 96 -gray -f 1 -l 1 -singlefile '" + pdf + "' '" + image + "'").c_str()), 0);
    std::ifstream in(image + ".pgm", std::ios::binary);
    std::string magic;
    int width = 0;
    int height = 0;
    int maximum = 0;
    in >> magic >> width >> height >> maximum;
    // In a binary PGM exactly one whitespace byte separates the header from the pixels. The
    // formatted read stops before it, and without this step every pixel would be shifted by one.
    in.get();
    ASSERT_EQ(magic, "P5");
    std::vector<unsigned char> grey(static_cast<size_t>(width) * static_cast<size_t>(height));
    in.read(reinterpret_cast<char*>(grey.data()), static_cast<std::streamsize>(grey.size()));
    ASSERT_TRUE(in.good());
    // Ink (darker than limit) in columns [x1, x2) of rows [y1, y2) of the page.
    auto ink = [&](int x1, int x2, int y1, int y2, int limit = 128) {
        int count = 0;
        // The ranges are clamped to the image, so a caller may ask for an area that runs over the
        // page's edge without reading outside the buffer.
        for (int y = std::max(0, y1); y < std::min(height, y2); ++y)
            for (int x = std::max(0, x1); x < std::min(width, x2); ++x)
                count += grey[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] < limit;
        return count;
    };
    // A frame's side, about one pixel wide, may fall between two rows or columns of the image.
    auto horizontalLine = [&](int x1, int x2, int y) {
        // Every column needs ink in one of the three rows around y. The limit of 200 is paler than
        // the usual 128 because a line that falls between two rows leaves a lighter grey in both.
        int columns = 0;
        for (int x = x1; x < x2; ++x)
            columns += ink(x, x + 1, y - 1, y + 2, 200) > 0;
        return columns == x2 - x1;
    };
    auto verticalLine = [&](int x, int y1, int y2) {
        int rows = 0;
        for (int y = y1; y < y2; ++y)
            rows += ink(x - 1, x + 2, y, y + 1, 200) > 0;
        return rows == y2 - y1;
    };
    const int margin = MillimetresToPixels(10);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        const int left = margin + c.left;
        const int top = margin + c.top;
        EXPECT_GT(ink(left, left + c.width, top, top + 24), 20);
        // Right of the box: nothing where an overflowing text was cut (one column of edge smoothing
        // allowed), and nothing anyway for one that fits.
        EXPECT_EQ(ink(left + c.width + 1, left + c.width + 200, top, top + 24), 0);
        if (!c.overflows) {
            EXPECT_EQ(ink(left - 20, left - 1, top, top + 24), 0);
            // Its frame: all four sides.
            EXPECT_TRUE(horizontalLine(left + 2, left + c.width - 2, top));
            // The box is 24 rows high and the frame lies inside it, so the bottom line is at row
            // 23 and, in the same way, the right one at width - 1.
            EXPECT_TRUE(horizontalLine(left + 2, left + c.width - 2, top + 23));
            EXPECT_TRUE(verticalLine(left, top + 2, top + 22));
            EXPECT_TRUE(verticalLine(left + c.width - 1, top + 2, top + 22));
        }
    }
}

TEST_F(TReportTest, AnOpaqueTextIsOneOperationWithItsBackgroundAndPaintsAsAFillThenTheText)
{
    // A long report keeps every operation of every page: an opaque label whose text takes its own box
    // records one operation. The page must look as it did with the background filled first and the
    // text written on it, at the screen's resolution and at a printer's. A font taller than its box
    // still fills only the box (and keeps a fill of its own).
    TQRBand* band = Band(rbTitle, 80);
    struct Case { const char* caption; TAlignment alignment; int top; int height; int size; } const cases[] = {
        {"Left on yellow", taLeftJustify, 0, 17, 8},
        {"Centred", taCenter, 20, 17, 10},
        {"Right", taRightJustify, 40, 17, 8},
        {"Tall", taLeftJustify, 60, 10, 14},
    };
    for (const Case& c : cases) {
        TQRLabel* label = Label(band, c.caption, 10, c.top);
        label->SetHeight(c.height);
        label->SetAlignment(c.alignment);
        label->GetFont()->SetSize(c.size);
        label->SetColor(clYellow);
    }
    Report->Prepare();
    const TQRPage& page = Report->GetPrintedPage(0);
    int fills = 0;
    // A second page with the same content, in which each text that carries a background is split
    // into a fill and a plain text. Its operations point to fonts kept by the report's page, so
    // the report must not be prepared again before both are drawn.
    TQRPage apart(page.GetWidth(), page.GetHeight());
    for (const TQRDrawOp& op : page.GetOps()) {
        fills += op.Kind == TQRDrawOp::dkFill;
        if (op.Kind != TQRDrawOp::dkText || op.BrushColor == clNone) {
            apart.Add(op);
            continue;
        }
        TQRDrawOp fill;
        fill.Kind = TQRDrawOp::dkFill;
        fill.Rect = op.Rect;
        fill.Color = op.BrushColor;
        apart.Add(fill);
        TQRDrawOp text = op;
        text.BrushColor = clNone;
        apart.Add(text);
    }
    EXPECT_EQ(page.Texts().size(), std::size(cases));
    EXPECT_EQ(fills, 1) << "only the text taller than its box keeps a fill of its own";
    // 300 is no whole multiple of 96, so boxes are rounded when scaled. A background and a text
    // placed by different rounding would show as differing pixels there.
    for (int dpi : {96, 300}) {
        SCOPED_TRACE(dpi);
        TBitmap pictures[2];
        const TQRPage* pages[] = {&page, &apart};
        for (int i = 0; i < 2; ++i) {
            pictures[i].SetPixelFormat(pf24bit);
            pictures[i].SetSize(200 * dpi / 96, 120 * dpi / 96);
            pictures[i].GetCanvas()->GetBrush()->SetColor(clWhite);
            pictures[i].GetCanvas()->FillRect(Rect(0, 0, pictures[i].GetWidth(), pictures[i].GetHeight()));
            // The negative origin moves the page's margins out of the picture, so the 200 by 120
            // page pixels drawn begin near the band's corner.
            pages[i]->Draw(pictures[i].GetCanvas(), {-MillimetresToPixels(10) * dpi / 96, -MillimetresToPixels(10) * dpi / 96}, dpi);
        }
        int yellow = 0;
        for (int y = 0; y < pictures[0].GetHeight(); ++y)
            for (int x = 0; x < pictures[0].GetWidth(); ++x) {
                const TColor pixel = pictures[0].GetCanvas()->GetPixels(x, y);
                yellow += pixel == clYellow;
                ASSERT_EQ(pixel, pictures[1].GetCanvas()->GetPixels(x, y)) << "pixel (" << x << ", " << y << ")";
            }
        // Guards against two pictures that agree because both are empty. It asks for 50 by 8 page
        // pixels of yellow per label on average: 1600 at 96 dpi and 15625 at 300.
        EXPECT_GT(yellow, 4 * 50 * 8 * dpi / 96 * dpi / 96) << "the backgrounds are on the picture";
    }
}

TEST_F(TReportTest, ATransparentLabelOnTheFormShowsItsBandBehindItsText)
{
    TQRBand* band = Band(rbTitle, 60);
    band->SetColor(clYellow);
    auto* label = Put<TQRLabel>(band, 10, 10, 150, 30);
    label->SetAutoSize(false);
    label->SetColor(clWhite);
    label->SetCaption("Kiln 4");
    label->SetTransparent(true);
    auto image = RenderToImage(band);
    // The label is white, its band yellow. White inside the label's box would mean that it painted
    // its own background, and the count of black pixels makes sure that its text was painted at
    // all.
    int white = 0, ink = 0;
    for (int y = 10; y < 40; ++y)
        for (int x = 10; x < 160; ++x) {
            white += PixelOf(image.get(), x, y) == clWhite;
            ink += PixelOf(image.get(), x, y) == clBlack;
        }
    EXPECT_EQ(white, 0);
    EXPECT_GT(ink, 0);
}
