// The text of printed cells: fonts at the fit-to-page scale and pictures inside markup, read back from the
// recorded drawing and from the pixels of the printed PDF.
#include "PrintTestSupport.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// Page 1 of a PDF as RGB pixels at 150 dots an inch.
struct PrintedPage : PdfPageImage {
    explicit PrintedPage(const AnsiString& pdf) : PdfPageImage(pdf, 1, pdf + "-page") {}
    // The columns that hold a pixel of about this colour (the PDF's colour conversion may move a channel a little).
    std::set<int> ColumnsWith(int r, int g, int b) const
    {
        std::set<int> columns;
        for (int y = 0; y < Height; ++y)
            for (int x = 0; x < Width; ++x) {
                const unsigned char* p = &Rgb[(static_cast<size_t>(y) * static_cast<size_t>(Width) + x) * 3];
                if (std::abs(p[0] - r) < 40 && std::abs(p[1] - g) < 40 && std::abs(p[2] - b) < 40)
                    columns.insert(x);
            }
        return columns;
    }
};

// The box of a word on page 1 of a PDF in points (x right, y down), from pdftotext; all 0 when it is missing.
struct WordBox {
    double Left = 0, Top = 0, Right = 0, Bottom = 0;
};
WordBox FindWord(const AnsiString& pdf, const std::string& word)
{
    const std::string text = CommandOutput("pdftotext -f 1 -l 1 -bbox '" + pdf + "' - 2>/dev/null");
    const size_t end = text.find(">" + word + "</word>");
    if (end == std::string::npos)
        return {};
    const size_t start = text.rfind("<word", end);
    auto field = [&](const char* name) {
        const size_t at = text.find(std::string(name) + "=\"", start);
        return std::stod(text.substr(at + std::string(name).size() + 2));
    };
    return {field("xMin"), field("yMin"), field("xMax"), field("yMax")};
}

} // namespace

TEST(GridPrintText, EveryRowOfAFittedGridPrintsAtTheFittedFontSize)
{
    // Twelve wide columns shrink to the page; rows run onto a second page.
    PrintGrid g(12, 90);
    for (int r = 0; r < 90; ++r)
        for (int c = 0; c < 12; ++c)
            g.Grid->SetCells(c, r, "a wide cell " + IntToStr(c));
    g.Grid->GetPrintSettings()->FitToPage = fpAlways;
    g.Grid->Print();
    ASSERT_GT(g.Grid->GetPrintPageCount(), 1);

    std::set<int> heights;
    for (const TCanvasRecord& r : g.Recorder.Records)
        if (r.Kind == TCanvasRecord::rkText)
            heights.insert(r.FontHeight);
    // One size for the fixed row, the first row of a page and every other row.
    EXPECT_EQ(heights.size(), 1u);

    PrintGrid unscaled(12, 2);
    unscaled.Grid->SetCells(1, 1, "a wide cell");
    unscaled.Grid->Print();
    ASSERT_NE(unscaled.FindText("a wide cell"), nullptr);
    EXPECT_LT(std::abs(*heights.rbegin()), std::abs(unscaled.FindText("a wide cell")->FontHeight));
}

TEST(GridPrintText, APictureInMarkupPrintsAtItsSizeInsideItsCell)
{
    PrintGrid g(3, 3, false);
    TImageList images(nullptr);
    images.SetWidth(16);
    images.SetHeight(16);
    TBitmap picture;
    picture.SetSize(16, 16);
    picture.GetCanvas()->GetBrush()->SetColor(clLime);
    picture.GetCanvas()->FillRect(TRect(0, 0, 16, 16));
    images.Add(&picture, nullptr);
    g.Grid->SetGridImages(&images);
    g.Grid->SetCells(1, 1, "<B>x</B><IMG src=\"idx:0\"> after");
    g.Grid->Print();
    g.Grid->SetGridImages(nullptr);

    const PrintedPage page(g.Pdf);
    ASSERT_GT(page.Width, 0);
    // 16 screen pixels are a sixth of an inch: 25 dots at 150 dots an inch.
    const std::set<int> lime = page.ColumnsWith(0, 255, 0);
    ASSERT_FALSE(lime.empty());
    const int width = *lime.rbegin() - *lime.begin() + 1;
    EXPECT_NEAR(width, 25, 2);
    // The picture stays in front of the text that follows it.
    const std::string text = CommandOutput("pdftotext -bbox '" + g.Pdf + "' - 2>/dev/null");
    const size_t after = text.find(">after<");
    ASSERT_NE(after, std::string::npos);
    const size_t xMin = text.rfind("xMin=\"", after);
    const double afterLeft = std::stod(text.substr(xMin + 6)) * 150 / 72;
    EXPECT_LT(*lime.rbegin(), afterLeft);
}

TEST(GridPrintText, ATurnedCellOfSeveralLinesPrintsEachLineTurnedBesideTheOther)
{
    PrintGrid g(3, 3, false);
    g.Grid->SetColWidths(1, 150);
    g.Grid->SetRowHeights(1, 150);
    g.Grid->GetPrintSettings()->NoAutoSize = true;
    g.Grid->GetPrintSettings()->NoAutoSizeRow = true;
    g.Grid->SetWordWrap(false);
    g.Grid->SetMultilinecells(true);
    g.Grid->AddRotated(1, 1, 90, "FIRSTLINE\r\nsecond");
    g.Grid->Print();

    const WordBox first = FindWord(g.Pdf, "FIRSTLINE");
    const WordBox second = FindWord(g.Pdf, "second");
    // Read upwards: each word is taller than wide, and the second line stands to the right of the first.
    EXPECT_GT(first.Bottom - first.Top, 2 * (first.Right - first.Left));
    EXPECT_GT(second.Bottom - second.Top, 2 * (second.Right - second.Left));
    EXPECT_LE(first.Right, second.Left + 0.5);
    // Both inside the cell (its left edge in points; the row below the fixed row).
    const double cellLeft = g.Grid->GetPrintColOffset(1) * 72.0 / 254.0;
    const double cellRight = g.Grid->GetPrintColOffset(2) * 72.0 / 254.0;
    EXPECT_GE(first.Left, cellLeft - 0.5);
    EXPECT_LE(second.Right, cellRight + 0.5);
}
