// The lines of a printed grid as the PDF shows them: the cell borders of each border kind around plain cells
// and merged blocks, blocks cut by a strip's edge or by the footer, and what a cut block's background covers.
// Pages are rendered at 150 dpi; positions are in tenths of a millimetre from the page's top left corner.
#include "PrintTestSupport.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

// One page of the grid's PDF as pixels.
struct PdfPage : PdfPageImage {
    PdfPage(const PrintGrid& g, int page) : PdfPageImage(g.Pdf, page, g.Folder.File("page")) {}
    static int Pixel(int units) { return static_cast<int>(std::lround(units * 150.0 / 254.0)); }
    // A line's ink: dark in every channel (a red background is not).
    static bool Dark(TColor c) { return (c & 0xFF) < 128 && ((c >> 8) & 0xFF) < 128 && ((c >> 16) & 0xFF) < 128; }
    // Dark pixels on the row through y, within 4 pixels of x: how much of a vertical line crosses there.
    int InkAcross(int x, int y) const
    {
        int count = 0;
        for (int px = Pixel(x) - 4; px <= Pixel(x) + 4; ++px)
            count += Dark(At(px, Pixel(-y)));
        return count;
    }
    // Dark pixels on the column through x, within 4 pixels of y: how much of a horizontal line crosses there.
    int InkDown(int x, int y) const
    {
        int count = 0;
        for (int py = Pixel(-y) - 4; py <= Pixel(-y) + 4; ++py)
            count += Dark(At(Pixel(x), py));
        return count;
    }
};

const char* const KindNames[] = {"pbNoborder", "pbSingle",         "pbDouble",           "pbVertical", "pbHorizontal",
                                 "pbAround",   "pbAroundVertical", "pbAroundHorizontal", "pbCustom"};

// Columns 200 wide from x = 100, rows 55 high from y = -100 (no header text, fixed metrics).
void Arrange(PrintGrid& g, int colCount, int rowCount, TPrintBorders borders)
{
    g.Grid->SetColCount(colCount);
    g.Grid->SetRowCount(rowCount);
    TPrintSettings* settings = g.Grid->GetPrintSettings();
    settings->Centered = false;
    settings->LeftSize = 100;
    settings->HeaderSize = 100;
    settings->UseFixedWidth = true;
    settings->FixedWidth = 200;
    settings->Borders = borders;
}

int ColLeft(int col) { return 100 + 200 * col; }
int RowTop(int row) { return -100 - 55 * row; }

} // namespace

TEST(GridPrintLines, EveryBorderKindDrawsAMergedBlocksOutlineLikeTheLinesBesideIt)
{
    for (int kind = pbNoborder; kind <= pbCustom; ++kind) {
        SCOPED_TRACE(KindNames[kind]);
        PrintGrid g(2, 2);
        Arrange(g, 6, 7, static_cast<TPrintBorders>(kind));
        g.Grid->MergeCells(1, 1, 3, 1);   // columns 1 to 3 of row 1
        g.Grid->MergeCells(1, 3, 1, 3);   // rows 3 to 5 of column 1
        g.Grid->Print();
        const PdfPage page(g, 1);
        ASSERT_GT(page.Width, 0);
        const int midRow0 = RowTop(0) - 27;
        const int midRow1 = RowTop(1) - 27;
        const int midCol0 = ColLeft(0) + 100;
        const int midCol1 = ColLeft(1) + 100;
        // The row of three: its left and right sides as in row 0, its top and bottom as in column 0.
        EXPECT_EQ(page.InkAcross(ColLeft(1), midRow1), page.InkAcross(ColLeft(1), midRow0));
        EXPECT_EQ(page.InkAcross(ColLeft(4), midRow1), page.InkAcross(ColLeft(4), midRow0));
        EXPECT_EQ(page.InkDown(midCol1, RowTop(1)), page.InkDown(midCol0, RowTop(1)));
        EXPECT_EQ(page.InkDown(midCol1, RowTop(2)), page.InkDown(midCol0, RowTop(2)));
        // The column of three: its top and bottom as in column 0, its sides as in row 0.
        EXPECT_EQ(page.InkDown(midCol1, RowTop(3)), page.InkDown(midCol0, RowTop(3)));
        EXPECT_EQ(page.InkDown(midCol1, RowTop(6)), page.InkDown(midCol0, RowTop(6)));
        EXPECT_EQ(page.InkAcross(ColLeft(1), RowTop(4) - 27), page.InkAcross(ColLeft(1), midRow0));
        EXPECT_EQ(page.InkAcross(ColLeft(2), RowTop(4) - 27), page.InkAcross(ColLeft(2), midRow0));
        // Nothing inside either block.
        EXPECT_EQ(page.InkAcross(ColLeft(2), midRow1), 0);
        EXPECT_EQ(page.InkAcross(ColLeft(3), midRow1), 0);
        EXPECT_EQ(page.InkDown(midCol1, RowTop(4)), 0);
        EXPECT_EQ(page.InkDown(midCol1, RowTop(5)), 0);
    }
}

TEST(GridPrintLines, ABlockCutByAStripsEdgeIsClosedThereAndItsColourStaysInside)
{
    // The red block of the last column of the first strip and the first of the second is cut between them;
    // with a wide right margin the cut block would still fit on the paper.
    struct Case {
        TPrintBorders kind;
        int width, rightSize, perStrip;
    } cases[] = {{pbSingle, 900, 0, 2}, {pbVertical, 900, 0, 2}, {pbSingle, 400, 900, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(KindNames[c.kind] + std::string(" ") + std::to_string(c.rightSize));
        PrintGrid g(2, 2);
        Arrange(g, 4, 3, c.kind);
        g.Grid->GetPrintSettings()->FixedWidth = c.width;
        g.Grid->GetPrintSettings()->RightSize = c.rightSize;
        g.Grid->MergeCells(c.perStrip - 1, 1, 2, 1);
        g.Grid->SetColors(c.perStrip - 1, 1, clRed);
        g.Grid->SetColors(c.perStrip, 1, clRed);
        g.Grid->Print();
        ASSERT_EQ(g.PdfInfoField("Pages"), "2");
        const int stripEdge = 100 + c.perStrip * c.width;
        const int midRow0 = RowTop(0) - 27;
        const int midRow1 = RowTop(1) - 27;
        const PdfPage first(g, 1);
        EXPECT_GT(first.InkAcross(stripEdge, midRow0), 0);
        EXPECT_EQ(first.InkAcross(stripEdge, midRow1), first.InkAcross(stripEdge, midRow0));
        // Past the strip's edge the page stays white.
        EXPECT_EQ(first.At(PdfPage::Pixel(stripEdge + 60), PdfPage::Pixel(-midRow1)), clWhite);
        const PdfPage second(g, 2);
        EXPECT_GT(second.InkAcross(100, midRow0), 0);
        EXPECT_EQ(second.InkAcross(100, midRow1), second.InkAcross(100, midRow0));
    }
}

TEST(GridPrintLines, ABlockCutAtTheFooterLeavesTheFooterBandWhite)
{
    // The first page ends after row 52; the red block of rows 51 to 56 is cut one row below its top.
    PrintGrid g(2, 2);
    Arrange(g, 3, 60, pbSingle);
    g.Grid->GetPrintSettings()->HeaderSize = 0;
    g.Grid->MergeCells(1, 51, 1, 6);
    for (int row = 51; row <= 56; ++row)
        g.Grid->SetColors(1, row, clRed);
    g.Grid->Print();
    const PdfPage page(g, 1);
    ASSERT_GT(page.Width, 0);
    const int x = PdfPage::Pixel(ColLeft(1) + 100);
    const int cut = PdfPage::Pixel(55 * 52);
    EXPECT_EQ(page.At(x, cut - 8), clRed);
    int red = 0;
    for (int y = cut + 4; y < page.Height; ++y)
        red += page.At(x, y) == clRed;
    EXPECT_EQ(red, 0);
}

TEST(GridPrintLines, LengthsThePrintEventsGiveAtTheEndsOfTheIntRangePrint)
{
    for (const int length : {1000000000, INT_MAX, INT_MIN, -1}) {
        SCOPED_TRACE(length);
        PrintGrid g(2, 2);
        Arrange(g, 3, 4, pbSingle);
        g.Grid->GetPrintSettings()->UseFixedWidth = false;
        g.Grid->OnPrintSetColumnWidth = [&](TObject*, int col, int& width) { width = col == 0 ? 200 : length; };
        g.Grid->OnPrintSetRowHeight = [&](TObject*, int row, int& height) { height = row == 0 ? 40 : length; };
        g.Grid->OnCustomCellSize = [&](TObject*, TCanvas*, int col, int, TPoint& size, bool) {
            if (col == 2)
                size = TPoint(length, length);
        };
        g.Grid->SetCells(1, 1, "block");
        g.Grid->MergeCells(1, 1, 2, 2);
        g.Grid->Print();
        EXPECT_NE(g.PdfInfoField("Pages"), "");
    }
}

TEST(GridPrintLines, ABlockLongerThanTheIntRangeOfLengthsPrintsCut)
{
    // 11,000 rows of 21 metres under a block: their sum passes the int range of tenths of a millimetre.
    for (const int angle : {0, 90}) {
        SCOPED_TRACE(angle);
        ExchangeGrid g(3, 11002);
        TPrintSettings* settings = g.Grid->GetPrintSettings();
        settings->UseFixedHeight = true;
        settings->FixedHeight = 100000;
        settings->RowSpacing = 100000;
        settings->Centered = false;
        g.Grid->SetCells(1, 1, "block");
        g.Grid->MergeCells(1, 1, 1, 11000);
        if (angle != 0)
            g.Grid->SetRotated(1, 1, angle);
        int blockPage = 0;
        g.Grid->OnPrintPageDone = [&](TObject*, TCanvas*, int lastRow, int, int page, int, int) {
            if (lastRow == 2 && blockPage == 0)
                blockPage = page;
        };
        TBitmap page;
        page.SetSize(794, 1123);
        g.Grid->PrintPreview(page.GetCanvas(), TRect(0, 0, 794, 1123));
        ASSERT_GT(blockPage, 0);
        TCanvasRecorder recorder;
        recorder.Measure = FixedMetric;
        page.GetCanvas()->SetRecorder(&recorder);
        g.Grid->SetPreviewPage(blockPage);
        g.Grid->PrintPreview(page.GetCanvas(), TRect(0, 0, 794, 1123));
        page.GetCanvas()->SetRecorder(nullptr);
        int blocks = 0;
        for (const TCanvasRecord& r : recorder.Records)
            blocks += r.Kind == TCanvasRecord::rkText && r.Text == "block";
        EXPECT_EQ(blocks, 1);
    }
}
