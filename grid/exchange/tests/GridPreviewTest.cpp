// The grid's print preview (one chosen page of the job on any canvas), the preview window's navigation,
// zoom and printing, and a whole job written to a PDF file read back with the PDF tools.
#include "PrintTestSupport.h"
#include "grid/exchange/GridPreview.h"

#include <gtest/gtest.h>

#include <regex>

namespace {

// Each text names its own column and row, so column 1, row 52 holds "c1r52" and a text found in
// the output points back to exactly one cell.
void FillNumbered(TVedIvuzedOvuv* grid, int colCount, int rowCount)
{
    grid->SetColCount(colCount);
    grid->SetRowCount(rowCount);
    for (int r = 0; r < rowCount; ++r)
        for (int c = 0; c < colCount; ++c)
            grid->SetCells(c, r, "c" + IntToStr(c) + "r" + IntToStr(r));
}

// A screen bitmap of an A4 page at 96 dpi whose canvas records with fixed metrics.
struct PreviewPage {
    TBitmap Bitmap;
    TCanvasRecorder Recorder;
    // A4 is 210 by 297 mm, which at 96 dpi gives 793.7 by 1122.5 pixels, rounded up here.
    TRect Display{0, 0, 794, 1123};
    PreviewPage()
    {
        Bitmap.SetSize(Display.Right, Display.Bottom);
        Recorder.Measure = FixedMetric;
        Bitmap.GetCanvas()->SetRecorder(&Recorder);
    }
    // Returns the texts in the order they were drawn, one entry per text record, so a cell drawn
    // twice shows up as a count of 2.
    std::vector<AnsiString> Texts() const
    {
        std::vector<AnsiString> texts;
        for (const TCanvasRecord& r : Recorder.Records)
            if (r.Kind == TCanvasRecord::rkText)
                texts.push_back(r.Text);
        return texts;
    }
};

// Collects the matches from left to right without overlap and keeps duplicates, so comparing the
// result with a list checks order and number as well as presence.
std::vector<AnsiString> Matches(const std::string& text, const std::regex& pattern)
{
    std::vector<AnsiString> found;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), pattern); it != std::sregex_iterator(); ++it)
        found.push_back(it->str());
    return found;
}

} // namespace

TEST(GridPreview, DrawsOnlyTheChosenPageWithTheJobsNumbering)
{
    ExchangeGrid g(2, 2);
    FillNumbered(g.Grid, 2, 250);
    g.Grid->GetPrintSettings()->PageNr = ppBottomCenter;
    bool started = false;
    std::vector<int> pagesBegun;
    // A preview must not announce a print job, so this flag has to stay false.
    g.Grid->OnPrintStart = [&](TObject*, int, int&, int&) { started = true; };
    g.Grid->OnPrintPage = [&](TObject*, TCanvas*, int page, int, int) { pagesBegun.push_back(page); };
    std::vector<int> lastRows;   // of every page: the drawing pass lays all pages out
    g.Grid->OnPrintPageDone = [&](TObject*, TCanvas*, int lastRow, int, int, int, int) { lastRows.push_back(lastRow); };

    PreviewPage third;
    g.Grid->SetPreviewPage(3);
    g.Grid->PrintPreview(third.Bitmap.GetCanvas(), third.Display);
    EXPECT_EQ(g.Grid->GetPrintPageCount(), 5);
    EXPECT_FALSE(started);
    std::vector<AnsiString> texts = third.Texts();
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "3/5"), 1);
    for (const char* other : {"1/5", "2/5", "4/5", "5/5"})
        EXPECT_EQ(std::count(texts.begin(), texts.end(), other), 0) << other;
    // Stops the test here if the layout gave fewer pages, because the next line indexes the
    // vector.
    ASSERT_EQ(lastRows.size(), 5u);
    const int from = lastRows[1], to = lastRows[2];   // page 3 holds rows from ... to - 1
    EXPECT_GT(to - from, 40);
    // The four counts pin both edges of the page: the row before it and the row after it are
    // absent, while its first and last rows appear exactly once.
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "c1r" + IntToStr(from - 1)), 0);
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "c1r" + IntToStr(from)), 1);
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "c1r" + IntToStr(to - 1)), 1);
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "c1r" + IntToStr(to)), 0);
    // OnPrintPage is expected for page 1 and for the chosen page only, unlike OnPrintPageDone,
    // which came for all five.
    EXPECT_EQ(pagesBegun, std::vector<int>({1, 3}));

    PreviewPage beyond;
    // Page 9 of a five-page job leaves the canvas untouched, yet the page count is still worked
    // out. A fresh page is used so that records of the earlier preview cannot mix in.
    g.Grid->SetPreviewPage(9);
    g.Grid->PrintPreview(beyond.Bitmap.GetCanvas(), beyond.Display);
    EXPECT_TRUE(beyond.Recorder.Records.empty());
    EXPECT_EQ(g.Grid->GetPrintPageCount(), 5);
}

TEST(GridPreview, WindowPagesZoomsAndPrintsTheSameDocument)
{
    PrintGrid g(2, 2, false);
    FillNumbered(g.Grid, 3, 160);
    g.Grid->GetPrintSettings()->PageNr = ppTopRight;
    g.Grid->Print();
    // The text of the direct print is the reference that the preview's own print is compared with
    // at the end.
    const std::string direct = g.PdfText();
    ASSERT_FALSE(direct.empty());
    const int pages = g.Grid->GetPrintPageCount();
    // With at least three pages, page 2 is neither the first nor the last, so the steps below each
    // land on a different page.
    ASSERT_GE(pages, 3);
    const AnsiString of = " of " + IntToStr(pages);

    TGridPreviewForm preview(nullptr, g.Grid);
    EXPECT_EQ(preview.GetPageCount(), pages);
    EXPECT_EQ(preview.GetPage(), 1);
    EXPECT_EQ(preview.GetPageLabel()->GetCaption(), "Page 1" + of);
    EXPECT_FALSE(preview.GetPriorButton()->GetEnabled());
    // Page 1 is copied before moving on, so the comparison below does not depend on what the form
    // does with its own bitmap.
    TBitmap first;
    first.Assign(preview.GetPageBitmap());

    preview.GetNextButton()->Click();
    EXPECT_EQ(preview.GetPage(), 2);
    EXPECT_EQ(preview.GetPageLabel()->GetCaption(), "Page 2" + of);
    bool differs = false;
    // Samples every third pixel in both directions, about one in nine, and stops at the first
    // difference.
    for (int y = 0; y < first.GetHeight() && !differs; y += 3)
        for (int x = 0; x < first.GetWidth() && !differs; x += 3)
            differs = first.GetCanvas()->GetPixels(x, y) !=
                      preview.GetPageBitmap()->GetCanvas()->GetPixels(x, y);
    EXPECT_TRUE(differs);
    preview.GetLastButton()->Click();
    EXPECT_EQ(preview.GetPage(), pages);
    EXPECT_FALSE(preview.GetNextButton()->GetEnabled());
    // Called directly because the button is disabled by now: the method itself must also stay on
    // the last page.
    preview.NextPage();
    EXPECT_EQ(preview.GetPage(), pages);
    preview.GetFirstButton()->Click();
    EXPECT_EQ(preview.GetPage(), 1);

    const int width = preview.GetPageImage()->GetWidth();
    preview.GetZoomInButton()->Click();
    EXPECT_EQ(preview.GetZoom(), 125);
    // The division truncates, so a width of 794 would become 992 at 125 percent.
    EXPECT_EQ(preview.GetPageImage()->GetWidth(), width * 125 / 100);
    // Far more steps than one zoom-in needs to undo: the zoom must settle at 25 instead of running
    // on towards zero.
    for (int k = 0; k < 20; ++k)
        preview.ZoomOut();
    EXPECT_EQ(preview.GetZoom(), 25);
    EXPECT_FALSE(preview.GetZoomOutButton()->GetEnabled());

    // The earlier PDF is removed so that the text read next can only come from the preview's print
    // button.
    std::filesystem::remove(g.Pdf.c_str());
    preview.GetPrintButton()->Click();
    EXPECT_EQ(g.PdfText(), direct);
    EXPECT_EQ(preview.GetPage(), 1);
}

TEST(GridPreview, PdfOfSeveralHundredRowsHoldsEveryCellOnceInOrder)
{
    PrintGrid g(2, 2, false);
    const int rows = 300;
    g.Grid->SetColCount(3);
    g.Grid->SetRowCount(rows);
    g.Grid->SetCells(0, 0, "No");
    g.Grid->SetCells(1, 0, "Charge");
    g.Grid->SetCells(2, 0, "Hours");
    // Row 0 holds the headings, so the data runs from K1001 and H5001 to K1299 and H5299. Every
    // number has four digits, which the pattern at the end relies on; the headings "Charge" and
    // "Hours" do not match it.
    for (int r = 1; r < rows; ++r) {
        g.Grid->SetCells(0, r, IntToStr(r));
        g.Grid->SetCells(1, r, "K" + IntToStr(1000 + r));
        g.Grid->SetCells(2, r, "H" + IntToStr(5000 + r));
    }
    TPrintSettings* s = g.Grid->GetPrintSettings();
    s->Orientation = poLandscape;
    s->Title = ppTopCenter;
    s->TitleText = "Steaming log";
    s->PageNr = ppBottomRight;
    s->PagePrefix = "Page";
    s->HeaderSize = 100;
    s->FooterSize = 100;
    s->RepeatFixedRows = true;
    g.Grid->Print();

    const int pages = g.Grid->GetPrintPageCount();
    ASSERT_GT(pages, 1);
    EXPECT_EQ(g.PdfInfoField("Pages"), std::to_string(pages));
    const std::string size = g.PdfInfoField("Page size");
    // The match refers into the string it searched, so that string is a named variable that
    // outlives it. A successful match has three entries, the whole and two numbers; a failed one
    // has none, which the assertion catches before they are read.
    const std::smatch dims = [&] {
        std::smatch m;
        std::regex_search(size, m, std::regex(R"(([\d.]+) x ([\d.]+) pts)"));
        return m;
    }();
    ASSERT_EQ(dims.size(), 3u) << size;
    EXPECT_GT(std::stod(dims[1]), std::stod(dims[2])) << size;   // landscape
    // The long side of A4, 297 mm, is 841.9 points at 72 to the inch.
    EXPECT_NEAR(std::stod(dims[1]), 842, 1) << size;

    const std::string text = g.PdfText();
    std::vector<std::string> pageTexts;
    // A form feed closes each page, so "a\fb\f" splits into "a" and "b". Anything after the last
    // form feed is dropped.
    for (size_t from = 0, at; (at = text.find('\f', from)) != std::string::npos; from = at + 1)
        pageTexts.push_back(text.substr(from, at - from));
    ASSERT_EQ(static_cast<int>(pageTexts.size()), pages);
    for (int p = 0; p < pages; ++p) {
        SCOPED_TRACE(p + 1);
        EXPECT_NE(pageTexts[p].find("Steaming log"), std::string::npos);
        EXPECT_NE(pageTexts[p].find("Page " + std::to_string(p + 1) + "/" + std::to_string(pages)), std::string::npos);
        EXPECT_NE(pageTexts[p].find("Charge"), std::string::npos);   // the fixed row repeats
    }
    // The expected list goes row by row, K1001, H5001, K1002 and so on, so a cell lost, repeated
    // or moved at a page break makes the comparison fail.
    std::vector<AnsiString> expected;
    for (int r = 1; r < rows; ++r) {
        expected.push_back("K" + IntToStr(1000 + r));
        expected.push_back("H" + IntToStr(5000 + r));
    }
    EXPECT_EQ(Matches(text, std::regex(R"([KH]\d{4})")), expected);
}
