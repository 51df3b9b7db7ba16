// Page layout of the grid's print jobs on an A4 page (about 2100 x 2970 tenths of a millimetre) with fixed text
// metrics: column widths and offsets, row pitch and page breaks, repeated fixed rows and columns, column
// strips, fitting to the page width, header and footer numbering, the page range, and the job's end.
#include "PrintTestSupport.h"
#include "framework/core/TextCodec.h"
#include "grid/support/Gxobj.h"

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <functional>
#include <map>

namespace {

// One fixed row and column: row numbers, names and quantities.
void FillSmallGrid(TVedIvuzedOvuv* grid)
{
    FillGrid(grid,
             {{"", "Name", "Qty"}, {"1", "Oak", "12"}, {"2", "Beech", "7"}, {"3", "Ash", "100"}},
             1, 1);
}

// rowCount rows, one fixed; cell (c, r) reads "c<c>r<r>".
void FillNumbered(TVedIvuzedOvuv* grid, int colCount, int rowCount)
{
    grid->SetColCount(colCount);
    grid->SetRowCount(rowCount);
    for (int r = 0; r < rowCount; ++r)
        for (int c = 0; c < colCount; ++c)
            grid->SetCells(c, r, "c" + IntToStr(c) + "r" + IntToStr(r));
}

// The printer's page in tenths of a millimetre, the height negative.
std::pair<int, int> PageSize()
{
    const double perDot = 254.0 / TPrinter::Resolution;
    return {static_cast<int>(std::lround(perDot * Printer()->GetPageWidth())),
            -static_cast<int>(std::lround(perDot * Printer()->GetPageHeight()))};
}

struct PageDone {
    int LastRow, Offset, Page;
    bool operator==(const PageDone&) const = default;
};

} // namespace

TEST(GridPrint, SmallGridIsCentredOnOnePage)
{
    PrintGrid g(3, 4);
    FillSmallGrid(g.Grid);
    std::vector<PageDone> done;
    std::vector<int> pageSizes;
    g.Grid->OnPrintPage = [&](TObject*, TCanvas*, int page, int w, int h) { pageSizes = {page, w, h}; };
    g.Grid->OnPrintPageDone = [&](TObject*, TCanvas*, int lastRow, int offset, int page, int, int) {
        done.push_back({lastRow, offset, page});
    };
    g.Grid->Print();

    EXPECT_EQ(g.Grid->GetPrintPageCount(), 1);
    // The page of the PDF printer in tenths of a millimetre (A4, rounded to whole points by the toolkit).
    const auto [w, h] = PageSize();
    EXPECT_EQ(pageSizes, std::vector<int>({1, w, h}));
    EXPECT_EQ(done, std::vector<PageDone>({{4, -220, 1}}));
    // "" measures as "gh"; Beech is the widest name; spacing 20; the 260 wide strip is centred.
    EXPECT_EQ(std::vector<int>({g.Grid->GetPrintColWidth(0), g.Grid->GetPrintColWidth(1), g.Grid->GetPrintColWidth(2)}),
              std::vector<int>({40, 100, 60}));
    const int d = (w - 260) / 2;
    std::vector<int> offsets;
    for (int c = 0; c <= 3; ++c)
        offsets.push_back(g.Grid->GetPrintColOffset(c) - d);
    EXPECT_EQ(offsets, std::vector<int>({0, 60, 180, 260}));
    // Row pitch 40 + 40/8 + 2 * 5: the second row's cell starts 55 down, its text 4 units in.
    const TCanvasRecord* oak = g.FindText("Oak");
    ASSERT_NE(oak, nullptr);
    EXPECT_EQ(oak->Point, TPoint(d + 64, -55));
    EXPECT_EQ(oak->Rect, TRect(d + 60, -55, d + 180, -110));
    EXPECT_TRUE(std::filesystem::exists(g.Pdf.c_str()));
}

TEST(GridPrint, RowsBreakIntoPagesAndFixedRowsRepeatOnRequest)
{
    struct Case { bool repeat; std::vector<PageDone> done; std::vector<AnsiString> pageTops; } cases[] = {
        // 53 rows fill a page: -55 * 53 - 40 is the first to pass the footer reserve at -2925.
        {false, {{53, -2915, 1}, {106, -2915, 2}}, {"c1r0", "c1r53"}},
        {true, {{53, -2915, 1}, {105, -2915, 2}, {106, -110, 3}}, {"c1r0", "c1r0", "c1r0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.repeat);
        PrintGrid g(2, 2);
        FillNumbered(g.Grid, 2, 106);
        g.Grid->GetPrintSettings()->RepeatFixedRows = c.repeat;
        std::vector<PageDone> done;
        g.Grid->OnPrintPageDone = [&](TObject*, TCanvas*, int lastRow, int offset, int page, int, int) {
            done.push_back({lastRow, offset, page});
        };
        g.Grid->Print();
        EXPECT_EQ(done, c.done);
        ASSERT_EQ(g.PageStarts.size(), c.pageTops.size());
        std::vector<AnsiString> tops;
        for (const auto& [page, index] : g.PageStarts) {
            size_t k = index;
            while (k < g.Recorder.Records.size() && (g.Recorder.Records[k].Kind != TCanvasRecord::rkText ||
                                                     g.Recorder.Records[k].Text.substr(0, 2) != "c1"))
                ++k;
            tops.push_back(k < g.Recorder.Records.size() ? g.Recorder.Records[k].Text : AnsiString());
        }
        EXPECT_EQ(tops, c.pageTops);
        // Every data row is printed once.
        std::vector<AnsiString> texts = g.Texts();
        for (int r = 1; r < 106; ++r)
            EXPECT_EQ(std::count(texts.begin(), texts.end(), "c1r" + IntToStr(r)), 1) << r;
    }
}

TEST(GridPrint, ColumnsAreCutIntoStripsOfAtLeastOneColumn)
{
    // A right margin of 1100 leaves about 1000 of the page for the columns.
    struct Case {
        const char* name;
        std::vector<int> widths;
        bool repeatFixedCols;
        std::vector<AnsiString> pageNumbers;
        std::vector<std::vector<AnsiString>> stripHeaders;   // row 0 texts of each page
    } cases[] = {
        {"two strips", {300, 400, 500, 200}, false, {"1-1", "1-2"}, {{"c0r0", "c1r0"}, {"c2r0", "c3r0"}}},
        {"fixed column repeats on later strips", {300, 400, 500, 200}, true, {"1-1", "1-2", "1-3"},
         {{"c0r0", "c1r0"}, {"c0r0", "c2r0"}, {"c0r0", "c3r0"}}},
        {"a column wider than the page stands alone", {300, 1200, 100}, false, {"1-1", "1-2", "1-3"},
         {{"c0r0"}, {"c1r0"}, {"c2r0"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PrintGrid g(2, 2);
        const int cols = static_cast<int>(c.widths.size());
        FillNumbered(g.Grid, cols, 3);
        TPrintSettings* s = g.Grid->GetPrintSettings();
        s->Centered = false;
        s->RightSize = 1100;
        s->RepeatFixedCols = c.repeatFixedCols;
        s->PageNr = ppTopLeft;
        g.Grid->OnPrintSetColumnWidth = [&](TObject*, int col, int& width) { width = c.widths[col]; };
        g.Grid->Print();

        std::vector<AnsiString> numbers;
        std::vector<std::vector<AnsiString>> headers;
        for (size_t p = 0; p < g.PageStarts.size(); ++p) {
            const size_t from = g.PageStarts[p].second;
            const size_t to = p + 1 < g.PageStarts.size() ? g.PageStarts[p + 1].second : g.Recorder.Records.size();
            if (from == to)
                continue;   // a strip's first page is announced twice
            std::vector<AnsiString> header;
            for (size_t k = from; k < to; ++k) {
                const TCanvasRecord& r = g.Recorder.Records[k];
                if (r.Kind != TCanvasRecord::rkText)
                    continue;
                if (r.Text.find('-') != AnsiString::npos)
                    numbers.push_back(r.Text);
                else if (r.Text.size() > 2 && r.Text.substr(r.Text.size() - 2) == "r0")
                    header.push_back(r.Text);
            }
            headers.push_back(header);
        }
        EXPECT_EQ(numbers, c.pageNumbers);
        EXPECT_EQ(headers, c.stripHeaders);
    }
}

TEST(GridPrint, FitToPageScalesOnlyInTheAllowedDirection)
{
    struct Case {
        const char* name;
        TFitToPage fit;
        int screenWidth;
        bool allow;
        bool scaled;
    } cases[] = {
        {"shrink a wide grid", fpShrink, 400, true, true},
        {"shrink never enlarges", fpShrink, 60, true, false},
        {"grow a narrow grid", fpGrow, 60, true, true},
        {"grow never shrinks", fpGrow, 400, true, false},
        {"always", fpAlways, 400, true, true},
        {"custom refused", fpCustom, 400, false, false},
        {"custom allowed", fpCustom, 400, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PrintGrid g(2, 2);
        FillNumbered(g.Grid, 4, 3);
        for (int col = 0; col < 4; ++col)
            g.Grid->SetColWidths(col, c.screenWidth + col * 7);
        TPrintSettings* s = g.Grid->GetPrintSettings();
        s->NoAutoSize = true;
        s->FitToPage = c.fit;
        double asked = 0;
        g.Grid->OnFitToPage = [&](TObject*, double& factor, bool& allow) {
            asked = factor;
            allow = c.allow;
        };
        std::vector<int> natural;
        for (int col = 0; col < 4; ++col)
            natural.push_back(static_cast<int>(std::lround((c.screenWidth + col * 7 - 4) * 254.0 / 96)));
        g.Grid->Print();

        int used = 0;
        std::vector<int> printed;
        for (int col = 0; col < 4; ++col) {
            printed.push_back(g.Grid->GetPrintColWidth(col));
            used += printed.back() + 20;
        }
        if (!c.scaled) {
            EXPECT_EQ(printed, natural);
            continue;
        }
        // The columns with their spacing fill the page width; each width loses less than 1 to truncation.
        const int w = PageSize().first;
        EXPECT_LE(used, w);
        EXPECT_GT(used, w - 4);
        if (c.fit == fpCustom) {
            EXPECT_GT(asked, 0);
            EXPECT_LT(asked, 1);
        }
    }
}

TEST(GridPrint, FixedWidthRemovesTheColumnSpacing)
{
    PrintGrid g(2, 2);
    FillNumbered(g.Grid, 3, 2);
    TPrintSettings* s = g.Grid->GetPrintSettings();
    s->UseFixedWidth = true;
    s->FixedWidth = 150;
    s->Centered = false;
    g.Grid->Print();
    EXPECT_EQ(g.Grid->GetPrintColOffset(1) - g.Grid->GetPrintColOffset(0), 150);
    EXPECT_EQ(g.Grid->GetPrintColOffset(3), 450);
}

TEST(GridPrint, LengthsAndPageOffsetsAtTheEndsOfTheIntRangeStillPrintEveryPage)
{
    struct Case { const char* name; std::function<void(TPrintSettings*)> set; } cases[] = {
        {"column spacing", [](TPrintSettings* s) { s->ColumnSpacing = INT_MAX; }},
        {"negative column spacing", [](TPrintSettings* s) { s->ColumnSpacing = INT_MIN; }},
        {"row spacing", [](TPrintSettings* s) { s->RowSpacing = INT_MIN; }},
        {"header and title spacing", [](TPrintSettings* s) { s->HeaderSize = INT_MAX; s->TitleSpacing = INT_MAX; }},
        {"footer", [](TPrintSettings* s) { s->FooterSize = INT_MAX; }},
        {"negative header and footer", [](TPrintSettings* s) { s->HeaderSize = INT_MIN; s->FooterSize = INT_MIN; }},
        {"fixed height", [](TPrintSettings* s) { s->UseFixedHeight = true; s->FixedHeight = INT_MIN; }},
        {"margins to fit", [](TPrintSettings* s) { s->FitToPage = fpAlways; s->LeftSize = INT_MAX; s->RightSize = INT_MAX; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PrintGrid g(4, 6);
        FillNumbered(g.Grid, 4, 6);
        g.Grid->GetPrintSettings()->PageNr = ppBottomCenter;
        c.set(g.Grid->GetPrintSettings());
        g.Grid->Print();
        EXPECT_GE(g.Grid->GetPrintPageCount(), 1);
        EXPECT_LE(g.Grid->GetPrintPageCount(), 24) << "more than a page per cell";
        EXPECT_TRUE(std::filesystem::exists(g.Pdf.c_str()));
    }
    // A page number past the int range is printed as the number it is.
    PrintGrid g(2, 2);
    FillSmallGrid(g.Grid);
    TPrintSettings* s = g.Grid->GetPrintSettings();
    s->PageNr = ppBottomCenter;
    s->PageNumberOffset = INT_MAX;
    g.Grid->Print();
    EXPECT_NE(g.PdfText().find("2147483648"), std::string::npos) << g.PdfText();
}

TEST(GridPrint, HeaderAndFooterItemsAndPageNumbers)
{
    PrintGrid g(2, 2);
    FillNumbered(g.Grid, 2, 250);   // five pages of 53 rows
    TPrintSettings* s = g.Grid->GetPrintSettings();
    s->PageNr = ppBottomRight;
    s->MaxPagesOffset = 10;
    s->Title = ppTopLeft;
    s->TitleText = "Charges";
    s->HeaderSize = 100;
    g.Grid->Print();
    ASSERT_EQ(g.Grid->GetPrintPageCount(), 5);

    std::vector<const TCanvasRecord*> numbers, titles;
    for (const TCanvasRecord& r : g.Recorder.Records) {
        if (r.Kind != TCanvasRecord::rkText)
            continue;
        if (r.Text.find('/') != AnsiString::npos)
            numbers.push_back(&r);
        if (r.Text == "Charges")
            titles.push_back(&r);
    }
    ASSERT_EQ(numbers.size(), 5u);
    ASSERT_EQ(titles.size(), 5u);
    EXPECT_EQ(numbers[1]->Text, "2/15");
    // Bottom right: 20 in from the right edge, the footer line at H + footer line + line unit.
    const auto [w, h] = PageSize();
    EXPECT_EQ(numbers[1]->Point, TPoint(w - 4 * 20 - 20, h + 40 + 5));
    EXPECT_EQ(titles[3]->Point, TPoint(0, -100));
}

TEST(GridPrint, ItemsAtOnePositionJoinInTheirOrder)
{
    PrintGrid g(2, 2);
    FillNumbered(g.Grid, 2, 3);
    TPrintSettings* s = g.Grid->GetPrintSettings();
    s->TitleText = "T";
    s->PagePrefix = "page";
    struct Case { TPrintPosition position; AnsiString text; } cases[] = {
        {ppTopLeft, "T page 1"},
        {ppTopRight, "page 1 T"},
        {ppBottomCenter, "page 1 T"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        g.Recorder.Records.clear();
        s->PageNr = s->Title = c.position;
        g.Grid->Print();
        EXPECT_NE(g.FindText(c.text), nullptr);
    }
}

TEST(GridPrint, PageRangeAndForcedBreaks)
{
    PrintGrid g(2, 2);
    FillNumbered(g.Grid, 2, 250);
    g.Grid->GetPrintSettings()->PageNr = ppTopCenter;
    int offered = 0;
    g.Grid->OnPrintStart = [&](TObject*, int pages, int& from, int& to) {
        offered = pages;
        from = 2;
        to = 3;
    };
    g.Grid->Print();
    EXPECT_EQ(offered, 5);
    std::vector<AnsiString> numbers;
    for (const AnsiString& text : g.Texts())
        if (text.find('/') != AnsiString::npos)
            numbers.push_back(text);
    EXPECT_EQ(numbers, std::vector<AnsiString>({"2/5", "3/5"}));
    const std::vector<AnsiString> texts = g.Texts();
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "c1r1"), 0);
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "c1r53"), 1);
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "c1r159"), 0);
    EXPECT_EQ(g.PdfInfoField("Pages"), "2");

    // A break asked for after row 2 puts row 3 at the top of the next page.
    PrintGrid h(2, 2);
    FillNumbered(h.Grid, 2, 6);
    // A break asked for after the last row starts no empty page.
    h.Grid->OnPrintNewPage = [](TObject*, int row, bool& newPage) { newPage = row == 3 || row == 6; };
    std::vector<int> lastRows;
    h.Grid->OnPrintPageDone = [&](TObject*, TCanvas*, int lastRow, int, int, int, int) { lastRows.push_back(lastRow); };
    h.Grid->Print();
    EXPECT_EQ(lastRows, std::vector<int>({3, 6}));
    EXPECT_EQ(h.Grid->GetPrintPageCount(), 2);
}

TEST(GridPrint, AJobThatDoesNotEndNormallyLeavesNoDocument)
{
    struct Case {
        const char* name;
        std::function<void(TVedIvuzedOvuv*)> arrange;
        bool throws;
    } cases[] = {
        {"empty range chosen", [](TVedIvuzedOvuv* grid) {
             grid->OnPrintStart = [](TObject*, int, int& from, int&) { from = 0; };
         }, false},
        {"reversed range chosen", [](TVedIvuzedOvuv* grid) {
             grid->OnPrintStart = [](TObject*, int, int& from, int& to) { from = 3; to = 2; };
         }, false},
        {"failure inside a page", [](TVedIvuzedOvuv* grid) {
             grid->OnPrintPage = [](TObject*, TCanvas*, int page, int, int) {
                 if (page == 2)
                     throw Exception("no paper");
             };
         }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PrintGrid g(2, 2);
        FillNumbered(g.Grid, 2, 150);
        c.arrange(g.Grid);
        if (c.throws)
            EXPECT_THROW(g.Grid->Print(), Exception);
        else
            g.Grid->Print();
        EXPECT_FALSE(Printer()->Printing());
        EXPECT_FALSE(std::filesystem::exists(g.Pdf.c_str()));
        // The next job prints normally.
        g.Grid->OnPrintStart = nullptr;
        g.Grid->OnPrintCancel = nullptr;
        g.Grid->OnPrintPage = nullptr;
        g.Grid->Print();
        EXPECT_TRUE(std::filesystem::exists(g.Pdf.c_str()));
    }
}

TEST(GridPrint, ACancelEndsTheJobAfterTheCurrentPageWithWhatWasPrinted)
{
    struct TNotingGrid : TVedIvuzedOvuv {
        using TVedIvuzedOvuv::TVedIvuzedOvuv;
        std::vector<TGridExportState> Seen;
        void ExportNotification(TGridExportState state, int) override
        {
            if (Seen.empty() || Seen.back() != state)
                Seen.push_back(state);
        }
    };
    PrintGrid g(2, 2);
    auto* grid = new TNotingGrid(g.Form.get());
    grid->SetParent(g.Form.get());
    FillNumbered(grid, 2, 150);
    std::vector<int> asked;
    grid->OnPrintCancel = [&](TObject*, int page, bool& cancel) {
        asked.push_back(page);
        cancel = page == 2;
    };
    grid->Print();
    EXPECT_EQ(asked, std::vector<int>({1, 2}));
    EXPECT_FALSE(Printer()->Printing());
    EXPECT_EQ(g.PdfInfoField("Pages"), "2");
    const std::vector<AnsiString> texts = g.Texts();
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "c1r53"), 1);
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "c1r149"), 0);
    ASSERT_FALSE(grid->Seen.empty());
    EXPECT_EQ(grid->Seen.front(), esExportStart);
    EXPECT_EQ(grid->Seen.back(), esExportDone);
}

TEST(GridPrint, MergedBlockPrintsOnceWithItsOutlineOnly)
{
    PrintGrid g(2, 2);
    FillNumbered(g.Grid, 3, 3);
    g.Grid->GetPrintSettings()->Centered = false;
    g.Grid->GetPrintSettings()->UseFixedWidth = true;
    g.Grid->GetPrintSettings()->FixedWidth = 100;
    g.Grid->SetCells(1, 1, "block");
    g.Grid->MergeCells(1, 1, 2, 2);
    g.Grid->Print();
    const std::vector<AnsiString> texts = g.Texts();
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "block"), 1);
    const TCanvasRecord* block = g.FindText("block");
    ASSERT_NE(block, nullptr);
    // The block spans two columns and two rows of pitch 55.
    EXPECT_EQ(block->Rect, TRect(100, -55, 300, -165));
    // No grid line runs inside the block: x = 200 between y -55 and -165, y = -110 between x 100 and 300.
    for (const TCanvasRecord& r : g.Recorder.Records) {
        if (r.Kind != TCanvasRecord::rkLine)
            continue;
        const bool innerVertical = r.Rect.Left == 200 && r.Rect.Right == 200 &&
                                   std::min(r.Rect.Top, r.Rect.Bottom) < -55 && std::max(r.Rect.Top, r.Rect.Bottom) > -165;
        const bool innerHorizontal = r.Rect.Top == -110 && r.Rect.Bottom == -110 &&
                                     std::min(r.Rect.Left, r.Rect.Right) < 300 && std::max(r.Rect.Left, r.Rect.Right) > 100;
        EXPECT_FALSE(innerVertical) << r.Rect.Left << "," << r.Rect.Top << "-" << r.Rect.Right << "," << r.Rect.Bottom;
        EXPECT_FALSE(innerHorizontal) << r.Rect.Left << "," << r.Rect.Top << "-" << r.Rect.Right << "," << r.Rect.Bottom;
    }
}

TEST(GridPrint, MergedBlockPastThePageIsCutAtTheStripsEdge)
{
    // Columns of 900 put two on the first strip; the block of columns 1 and 2 reaches past the paper.
    PrintGrid g(2, 2);
    FillNumbered(g.Grid, 3, 3);
    g.Grid->GetPrintSettings()->Centered = false;
    g.Grid->OnPrintSetColumnWidth = [](TObject*, int, int& width) { width = 900; };
    g.Grid->SetCells(1, 1, AnsiString(200, 'W'));
    g.Grid->MergeCells(1, 1, 2, 1);
    g.Grid->Print();
    const TCanvasRecord* block = g.FindText(AnsiString(200, 'W'));
    ASSERT_NE(block, nullptr);
    const TCanvasRecord* neighbour = g.FindText("c1r0");
    ASSERT_NE(neighbour, nullptr);
    EXPECT_EQ(block->Rect.Right, neighbour->Rect.Right);
}

TEST(GridPrint, SelectedRowsAndColumnsAloneArePrinted)
{
    PrintGrid g(2, 2);
    FillNumbered(g.Grid, 4, 6);
    g.Grid->SetSelection(TGridRect{2, 2, 3, 3});
    g.Grid->PrintSelectedRows();
    std::vector<AnsiString> cells;
    for (const AnsiString& text : g.Texts())
        cells.push_back(text);
    EXPECT_EQ(cells, std::vector<AnsiString>({"c2r2", "c3r2", "c2r3", "c3r3"}));
    // Columns left out take no width: the two printed ones sit side by side.
    EXPECT_EQ(g.Grid->GetPrintColOffset(3) - g.Grid->GetPrintColOffset(2), g.Grid->GetPrintColWidth(2) + 20);
}

TEST(GridPrint, RectangleWiderThan512ColumnsPrintsEveryColumn)
{
    PrintGrid g(2, 2);
    FillNumbered(g.Grid, 600, 2);
    g.Grid->GetPrintSettings()->UseFixedWidth = true;
    g.Grid->GetPrintSettings()->FixedWidth = 200;
    g.Grid->Print();
    EXPECT_EQ(g.Grid->GetPrintColWidth(599), 200);
    const std::vector<AnsiString> texts = g.Texts();
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "c599r1"), 1);
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "c511r1"), 1);
    EXPECT_GE(g.Grid->GetPrintPageCount(), 600 / 11);
}

TEST(GridPrint, DrawOnACanvasDrawsTheFirstPageOnly)
{
    ExchangeGrid g(2, 2);
    FillNumbered(g.Grid, 2, 250);
    TBitmap bitmap;
    bitmap.SetSize(794, 1123);
    TCanvasRecorder recorder;
    recorder.Measure = FixedMetric;
    bitmap.GetCanvas()->SetRecorder(&recorder);
    g.Grid->PrintDraw(bitmap.GetCanvas(), TRect(0, 0, 794, 1123));
    std::vector<AnsiString> texts;
    for (const TCanvasRecord& r : recorder.Records)
        if (r.Kind == TCanvasRecord::rkText)
            texts.push_back(r.Text);
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "c1r0"), 1);
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "c1r52"), 1);
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "c1r53"), 0);
    EXPECT_EQ(GetMapMode(bitmap.GetCanvas()->GetHandle()), MM_TEXT);
}

// A rectangle reaching past the grid, to the ends of the integer range, prints the cells inside it.
TEST(GridPrint, ARectanglePastTheGridPrintsItsPartInside)
{
    for (const TGridRect rect : {TGridRect{-5, -5, 1, 3}, TGridRect{0, 0, INT_MAX, INT_MAX}, TGridRect{INT_MIN, INT_MIN, 1, 3}}) {
        ExchangeGrid g(2, 4);
        FillNumbered(g.Grid, 2, 4);
        TBitmap bitmap;
        bitmap.SetSize(794, 1123);
        TCanvasRecorder recorder;
        recorder.Measure = FixedMetric;
        bitmap.GetCanvas()->SetRecorder(&recorder);
        // Drawn on a canvas, then as the preview draws it.
        for (int preview = 0; preview < 2; ++preview) {
            recorder.Records.clear();
            if (preview)
                g.Grid->PrintPreviewRect(bitmap.GetCanvas(), TRect(0, 0, 794, 1123), rect);
            else
                g.Grid->PrintDrawRect(bitmap.GetCanvas(), TRect(0, 0, 794, 1123), rect);
            std::vector<AnsiString> texts;
            for (const TCanvasRecord& r : recorder.Records)
                if (r.Kind == TCanvasRecord::rkText)
                    texts.push_back(r.Text);
            EXPECT_EQ(std::count(texts.begin(), texts.end(), "c1r0"), 1) << rect.Right << " " << preview;
            EXPECT_EQ(std::count(texts.begin(), texts.end(), "c1r3"), 1) << rect.Right << " " << preview;
        }
        bitmap.GetCanvas()->SetRecorder(nullptr);
    }
}

namespace {

// Tenths of a millimetre of n screen pixels, as the page layout rounds them.
int ScreenToPage(double pixels)
{
    return static_cast<int>(std::lround(pixels * 254.0 / Screen->GetPixelsPerInch()));
}

// Page 1 drawn on an A4 bitmap at 96 dots per inch, text measured with the fixed metrics: the pixels show
// what the page drawing put where.
struct DrawnPage : ExchangeGrid {
    TBitmap Bitmap;
    TCanvasRecorder Recorder;

    DrawnPage(int colCount, int rowCount) : ExchangeGrid(colCount, rowCount)
    {
        Bitmap.SetSize(794, 1123);
        Recorder.Measure = FixedMetric;
        Bitmap.GetCanvas()->SetRecorder(&Recorder);
        FillNumbered(Grid, colCount, rowCount);
        Grid->GetPrintSettings()->Centered = false;
        Grid->GetPrintSettings()->PrintGraphics = true;
    }
    ~DrawnPage() { Bitmap.GetCanvas()->SetRecorder(nullptr); }
    void Draw() { Grid->PrintDraw(Bitmap.GetCanvas(), TRect(0, 0, 794, 1123)); }
    // A red bitmap of width x height screen pixels as the cell's graphic.
    void RedBitmap(int col, int row, TCellHAlign hAlign, TCellVAlign vAlign, int width, int height)
    {
        TBitmap* bitmap = Grid->CreateBitmap(col, row, false, hAlign, vAlign);
        bitmap->SetSize(width, height);
        bitmap->GetCanvas()->GetBrush()->SetColor(clRed);
        bitmap->GetCanvas()->FillRect(TRect(0, 0, width, height));
    }
    // The colour at a point of the page (tenths of a millimetre, y negative downwards).
    TColor At(int x, int y)
    {
        return Bitmap.GetCanvas()->GetPixels(static_cast<int>(std::lround(x * 96 / 254.0)),
                                             static_cast<int>(std::lround(-y * 96 / 254.0)));
    }
    // Points of the rectangle (inset by a pixel) whose colour is not the given one.
    int OtherThan(const TRect& r, TColor color)
    {
        int count = 0;
        for (int x = std::min(r.Left, r.Right) + 3; x < std::max(r.Left, r.Right) - 3; x += 2)
            for (int y = std::min(r.Top, r.Bottom) + 3; y < std::max(r.Top, r.Bottom) - 3; y += 2)
                count += At(x, y) != color;
        return count;
    }
    const TCanvasRecord* FindText(const AnsiString& text) const
    {
        for (const TCanvasRecord& r : Recorder.Records)
            if (r.Kind == TCanvasRecord::rkText && r.Text == text)
                return &r;
        return nullptr;
    }
};

} // namespace

TEST(GridPrint, CellBitmapsArePlacedInTheCellAtTheirScreenSize)
{
    // Column 1 starts at 100, row 1 at -55. A 16 pixel bitmap is 42 units on the page. Beside a text it widens
    // the column to 80 + 42 = 122; alone in its cell it measures beside an empty line ("gh", 40), so the
    // column is 82 wide, and makes the row 42 high (pitch 57, down to -112).
    const int size = ScreenToPage(16);
    const int inset = ScreenToPage(1);
    struct Case {
        const char* name;
        AnsiString text;
        TCellHAlign h;
        TCellVAlign v;
        int width;
        TRect picture;
        int textX;
    } cases[] = {
        {"before the text", "c1r1", haBeforeText, vaTop, 80 + size,
         TRect(100 + inset, -55, 100 + inset + size, -55 - size), 100 + inset + size + 4},
        {"bottom right", "", haRight, vaBottom, 40 + size, TRect(160, -112 + size, 160 + size, -112), -1},
        {"centred", "", haCenter, vaCenter, 40 + size,
         TRect(100 + 30, -55 - (57 - size) / 2, 100 + 30 + size, -55 - (57 - size) / 2 - size),
         -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DrawnPage g(2, 2);
        g.Grid->SetCells(1, 1, c.text);
        TBitmap* bitmap = g.Grid->CreateBitmap(1, 1, false, c.h, c.v);
        bitmap->SetSize(16, 16);
        bitmap->GetCanvas()->GetBrush()->SetColor(clRed);
        bitmap->GetCanvas()->FillRect(TRect(0, 0, 16, 16));
        g.Draw();

        EXPECT_EQ(g.Grid->GetPrintColWidth(1), c.width);
        EXPECT_EQ(g.OtherThan(c.picture, clRed), 0);
        // Beside the picture the cell keeps its own colour.
        const int besideX = c.h == haBeforeText ? c.picture.Right + 8 : c.picture.Left - 8;
        EXPECT_NE(g.At(besideX, (c.picture.Top + c.picture.Bottom) / 2), clRed);
        if (c.textX >= 0) {
            const TCanvasRecord* text = g.FindText(c.text);
            ASSERT_NE(text, nullptr);
            EXPECT_EQ(text->Point, TPoint(c.textX, -55));
        }
    }
}

TEST(GridPrint, GraphicsArePrintedOnlyWhenAsked)
{
    for (bool print : {false, true}) {
        SCOPED_TRACE(print);
        DrawnPage g(2, 2);
        g.Grid->GetPrintSettings()->PrintGraphics = print;
        TBitmap* bitmap = g.Grid->CreateBitmap(1, 1, false, haBeforeText, vaTop);
        bitmap->SetSize(16, 16);
        bitmap->GetCanvas()->GetBrush()->SetColor(clRed);
        bitmap->GetCanvas()->FillRect(TRect(0, 0, 16, 16));
        g.Draw();
        EXPECT_EQ(g.Grid->GetPrintColWidth(1), print ? 80 + ScreenToPage(16) : 80);
        EXPECT_EQ(g.At(100 + ScreenToPage(8), -55 - ScreenToPage(8)) == clRed, print);
    }
}

TEST(GridPrint, CheckBoxesAndProgressBarsTakeTheirPrintedShape)
{
    DrawnPage g(3, 3);
    g.Grid->SetCells(1, 1, "");
    g.Grid->AddCheckBox(1, 1, true, false);
    g.Grid->SetCells(2, 2, "40");
    g.Grid->AddProgress(2, 2, clGreen, clWhite);
    g.Draw();

    // The check box: as high as the screen's box from the cell's top, drawn at its left.
    const int check = ScreenToPage(g.Grid->GetControlLook()->GetCheckSize());
    const int left = g.Grid->GetPrintColOffset(1);
    EXPECT_GT(g.OtherThan(TRect(left, -55, left + check + 5, -55 - check), clWhite), 0);
    EXPECT_EQ(g.OtherThan(TRect(left + check + 10, -55, g.Grid->GetPrintColOffset(2), -55 - check), clWhite), 0);
    // The bar fills from the left in its colour up to the value (40 of its 100 units) and its frame reaches
    // the cell's right edge.
    const TCanvasRecord* above = g.FindText("c2r1");
    ASSERT_NE(above, nullptr);
    const int barTop = above->Rect.Bottom;
    const int barLeft = g.Grid->GetPrintColOffset(2);
    const int barRight = g.Grid->GetPrintColOffset(3);
    auto count = [&](int from, int to, TColor color) {
        int n = 0;
        for (int x = barLeft + from; x < barLeft + to; x += 2)
            for (int y = barTop - 10; y > barTop - 55; y -= 2)
                n += g.At(x, y) == color;
        return n;
    };
    EXPECT_GT(count(10, 40, clGreen), 0);
    EXPECT_EQ(count(48, barRight - barLeft, clGreen), 0);
    EXPECT_GT(count(barRight - barLeft - 12, barRight - barLeft, clGray), 0);
}

TEST(GridPrint, MarkupCellsAndTitlesAreNotPrintedAsPlainText)
{
    PrintGrid g(2, 2);
    FillNumbered(g.Grid, 2, 3);
    g.Grid->SetCells(1, 1, "<b>Oak</b> board");
    TPrintSettings* s = g.Grid->GetPrintSettings();
    s->Title = ppTopLeft;
    s->GetTitleLines()->Add("<i>Kiln</i> report");
    g.Grid->Print();
    for (const TCanvasRecord& r : g.Recorder.Records)
        if (r.Kind == TCanvasRecord::rkText) {
            EXPECT_EQ(r.Text.find('<'), AnsiString::npos) << r.Text;
            EXPECT_EQ(r.Text.find("Kiln"), AnsiString::npos) << r.Text;
        }
    // The cells after it keep their place on the page, which is in tenths of a millimetre again.
    const TCanvasRecord* next = g.FindText("c1r2");
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->MapMode, MM_LOMETRIC);
}

TEST(GridPrint, PdfShowsMarkupAsItsText)
{
    PrintGrid g(2, 2, false);
    FillNumbered(g.Grid, 2, 3);
    g.Grid->SetCells(1, 1, "<b>Oak</b> board");
    g.Grid->GetPrintSettings()->Title = ppTopCenter;
    g.Grid->GetPrintSettings()->GetTitleLines()->Add("<i>Kiln</i> report");
    g.Grid->Print();
    const std::string text = g.PdfText();
    EXPECT_NE(text.find("Oak board"), std::string::npos) << text;
    EXPECT_NE(text.find("Kiln report"), std::string::npos) << text;
    EXPECT_EQ(text.find("<b>"), std::string::npos) << text;
    EXPECT_EQ(text.find("<i>"), std::string::npos) << text;
}

TEST(GridPrint, WideCellsKeepCharactersTheCodePageLacks)
{
    // Under a Western 8-bit code page Cyrillic and Czech text has no 8-bit form; only wide drawing keeps it.
    struct TCodePage {
        int Saved = GetACP();
        TCodePage() { SetAnsiCodePage(1252); }
        ~TCodePage() { SetAnsiCodePage(Saved); }
    } codePage;
    PrintGrid g(3, 2, false);
    FillNumbered(g.Grid, 3, 3);
    g.Grid->SetWideCells(1, 1, u"\u0414\u0443\u0431 \u0431\u0443\u043a");
    g.Grid->SetWideCells(2, 2, u"Ka\u010del");
    g.Grid->Print();
    const std::string text = g.PdfText();
    EXPECT_NE(text.find("\u0414\u0443\u0431 \u0431\u0443\u043a"), std::string::npos) << text;
    EXPECT_NE(text.find("Ka\u010del"), std::string::npos) << text;
    EXPECT_EQ(text.find('?'), std::string::npos) << text;
}

// A graphic after the text takes the cell's right part: a text aligned right or centred keeps to what is left
// of it, every line of it, and the graphic stays whole.
TEST(GridPrint, TextKeepsLeftOfAGraphicAtTheCellsRight)
{
    struct Case {
        const char* name;
        AnsiString text;
        TAlignment align;
    } cases[] = {
        {"right", "Oak", taRightJustify},
        {"centred", "Oak", taCenter},
        {"two lines right", "Oak\r\nBeech", taRightJustify},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DrawnPage g(2, 2);
        g.Grid->SetMultilinecells(true);
        g.Grid->SetCells(1, 1, c.text);
        g.Grid->SetAlignments(1, 1, c.align);
        g.RedBitmap(1, 1, haAfterText, vaTop, 16, 16);
        g.Draw();

        const int left = g.Grid->GetPrintColOffset(1);
        const int graphicLeft = g.Grid->GetPrintColOffset(2) - ScreenToPage(16);
        int lines = 0;
        for (const TCanvasRecord& r : g.Recorder.Records) {
            if (r.Kind != TCanvasRecord::rkText || (r.Text != "Oak" && r.Text != "Beech"))
                continue;
            ++lines;
            const int width = 20 * static_cast<int>(r.Text.size());
            EXPECT_EQ(r.Point.X, c.align == taRightJustify ? graphicLeft - 4 - width
                                                           : left + (graphicLeft - left - width) / 2)
                << r.Text;
        }
        EXPECT_EQ(lines, c.text.find('\n') != AnsiString::npos ? 2 : 1);
        EXPECT_EQ(g.OtherThan(TRect(graphicLeft, -55, graphicLeft + ScreenToPage(16), -55 - ScreenToPage(16)), clRed), 0);
    }
}

// A graphic under the text takes the bottom of the cell: lines aligned to the bottom or the middle keep to
// the part above it, and the graphic stays whole.
TEST(GridPrint, LinesKeepAboveAGraphicUnderTheText)
{
    for (TVAlignment align : {vtaBottom, vtaCenter}) {
        SCOPED_TRACE(align);
        DrawnPage g(2, 3);
        g.Grid->GetPrintSettings()->NoAutoSizeRow = true;
        g.Grid->SetRowHeights(1, 120);
        g.Grid->SetMultilinecells(true);
        g.Grid->SetVAlignment(align);
        g.Grid->SetCells(1, 1, "Oak\r\nAsh");
        g.RedBitmap(1, 1, haFull, vaUnderText, 16, 40);
        g.Draw();

        // The cell's background, the second one filled in its column.
        const int left = g.Grid->GetPrintColOffset(1);
        std::vector<TRect> fills;
        for (const TCanvasRecord& r : g.Recorder.Records)
            if (r.Kind == TCanvasRecord::rkFill && r.Rect.Left == left)
                fills.push_back(r.Rect);
        ASSERT_GE(fills.size(), 2u);
        const TRect cell = fills[1];
        const int graphicTop = cell.Bottom + ScreenToPage(40);
        const TCanvasRecord* first = g.FindText("Oak");
        const TCanvasRecord* last = g.FindText("Ash");
        ASSERT_NE(first, nullptr);
        ASSERT_NE(last, nullptr);
        const int used = 2 * (first->Point.Y - last->Point.Y);
        EXPECT_EQ(first->Point.Y,
                  align == vtaBottom ? graphicTop + used : cell.Top - (cell.Top - graphicTop - used) / 2);
        EXPECT_EQ(g.OtherThan(TRect(left, graphicTop, left + ScreenToPage(16), cell.Bottom), clRed), 0);
    }
}

// A bitmap larger than its cell is cut at the cell's edges, as on screen, on whichever side it overhangs:
// the neighbouring cells and the page below keep their own colour.
TEST(GridPrint, AGraphicLargerThanItsCellStaysInsideIt)
{
    for (auto [h, v] : {std::pair{haLeft, vaTop}, std::pair{haRight, vaBottom}}) {
        SCOPED_TRACE(h);
        DrawnPage g(3, 3);
        g.RedBitmap(1, 1, h, v, 400, 300);
        g.Draw();

        const int left = g.Grid->GetPrintColOffset(1), right = g.Grid->GetPrintColOffset(2);
        const TCanvasRecord* below = g.FindText("c1r2");
        ASSERT_NE(below, nullptr);
        const int bottom = below->Point.Y;
        EXPECT_EQ(g.OtherThan(TRect(left + 4, -55, right - 4, bottom), clRed), 0);
        int outside = 0;
        for (int x = 0; x < 1500; x += 6)
            for (int y = -20; y > -1100; y -= 6)
                if (x < left - 3 || x > right + 3 || y > -52 || y < bottom - 3)
                    outside += g.At(x, y) == clRed;
        EXPECT_EQ(outside, 0);
    }
}

// A file picture whose cell says it is far larger than any page (a stored cell may say so) prints the part
// the page holds, and the job ends normally with every text on its page.
TEST(GridPrint, AFilePictureLargerThanThePagePrintsThePartThatShows)
{
    // The second width is the largest whose page length still fits an int, with no room for the text beside.
    for (int claimed : {INT_MAX, 811647360}) {
        SCOPED_TRACE(claimed);
        PrintGrid g(3, 4, false);
        g.Grid->GetPrintSettings()->PrintGraphics = true;
        g.Grid->SetCells(1, 1, "Oak");
        g.Grid->SetCells(1, 2, "Elm");
        g.Grid->SetCells(2, 3, "Ash");
        const AnsiString file = g.Folder.File("red.bmp");
        {
            TBitmap b;
            b.SetSize(16, 12);
            b.GetCanvas()->GetBrush()->SetColor(clRed);
            b.GetCanvas()->FillRect(TRect(0, 0, 16, 12));
            b.SaveToFile(file);
        }
        g.Grid->CreateFilePicture(1, 2, false, noStretch, 0, haLeft, vaTop)->SetStored(file, claimed, 12);
        EXPECT_NO_THROW(g.Grid->Print());
        const std::string text = g.PdfText();
        EXPECT_NE(text.find("Oak"), std::string::npos) << text;
        EXPECT_NE(text.find("Ash"), std::string::npos) << text;

        TBitmap page;
        page.SetSize(794, 1123);
        EXPECT_NO_THROW(g.Grid->PrintDraw(page.GetCanvas(), TRect(0, 0, 794, 1123)));
    }
}

// A picture at its own size, or shrunk only when it does not fit, prints at its screen size as a bitmap does
// (16 x 12 pixels, left half red, right half blue), whether the cell holds it or names its file.
TEST(GridPrint, APictureThatFitsItsCellPrintsAtItsScreenSize)
{
    auto halves = [](TBitmap* b) {
        b->SetSize(16, 12);
        b->GetCanvas()->GetBrush()->SetColor(clRed);
        b->GetCanvas()->FillRect(TRect(0, 0, 8, 12));
        b->GetCanvas()->GetBrush()->SetColor(clBlue);
        b->GetCanvas()->FillRect(TRect(8, 0, 16, 12));
    };
    TScratchFolder folder;
    const AnsiString file = folder.File("halves.bmp");
    {
        TBitmap b;
        halves(&b);
        b.SaveToFile(file);
    }
    for (TStretchMode mode : {noStretch, Shrink, ShrinkWithAspectRatio})
        for (bool named : {false, true}) {
            SCOPED_TRACE(std::to_string(mode) + (named ? " file" : " picture"));
            DrawnPage g(2, 2);
            g.Grid->SetCells(1, 1, "");
            if (named) {
                g.Grid->CreateFilePicture(1, 1, false, mode, 0, haLeft, vaTop)->SetFileName(file);
            } else {
                TBitmap b;
                halves(&b);
                g.Grid->CreatePicture(1, 1, false, mode, 0, haLeft, vaTop)->SetGraphic(&b);
            }
            g.Draw();
            const int left = g.Grid->GetPrintColOffset(1) + ScreenToPage(1);
            const int half = ScreenToPage(8), height = ScreenToPage(12);
            EXPECT_EQ(g.OtherThan(TRect(left, -55, left + half, -55 - height), clRed), 0);
            EXPECT_EQ(g.OtherThan(TRect(left + half, -55, left + 2 * half, -55 - height), clBlue), 0);
        }
}

TEST(GridPrint, AProgressPieBesideTextIsDrawnWithinItsCell)
{
    DrawnPage g(3, 3);
    g.Grid->SetCells(1, 1, "75");
    g.Grid->AddProgressPie(1, 1, clRed, 75);
    g.Draw();
    const int left = g.Grid->GetPrintColOffset(1);
    const TCanvasRecord* below = g.FindText("c1r2");
    ASSERT_NE(below, nullptr);
    const int cellBottom = below->Rect.Top;
    const TRect pie(left, -55, left + ScreenToPage(20), cellBottom);
    EXPECT_GT(g.OtherThan(pie, clWhite), 0);
    // The text stands right of the pie and nothing is drawn into the next row.
    const TCanvasRecord* text = g.FindText("75");
    ASSERT_NE(text, nullptr);
    EXPECT_GE(text->Point.X, left + std::min(ScreenToPage(20), -55 - cellBottom));
    int redBelow = 0;
    for (int x = left; x < left + ScreenToPage(20); x += 2)
        for (int y = cellBottom - 4; y > cellBottom - 40; y -= 2)
            redBelow += g.At(x, y) == clRed;
    EXPECT_EQ(redBelow, 0);
}

TEST(GridPrint, TurnedTextStartsWhereItsBoxStandsInTheRectangle)
{
    struct Case {
        int angle;
        TAlignment h;
        TVAlignment v;
        int wc, hs, ws, hc;
        TPoint start;
    } cases[] = {
        {0, taLeftJustify, vtaTop, 40, 0, 0, 10, {0, 0}},
        {90, taRightJustify, vtaBottom, 0, 10, 40, 0, {90, 50}},
        {180, taCenter, vtaCenter, 40, 0, 0, 10, {70, 30}},
        {270, taLeftJustify, vtaTop, 0, 10, 40, 0, {10, 0}},
        {-45, taLeftJustify, vtaTop, 28, 7, 28, 7, {7, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angle);
        EXPECT_EQ(TVedIvuzedOvuv::PlaceRotatedText(TRect(0, 0, 100, 50), c.h, c.v, c.angle, c.wc, c.hs, c.ws, c.hc),
                  c.start);
    }
}

TEST(GridPrint, TurnedCellIsMeasuredByItsBoxAndPrintedFromItsCorner)
{
    PrintGrid g(2, 2);
    FillNumbered(g.Grid, 2, 3);
    g.Grid->GetPrintSettings()->Centered = false;
    // 180 wide, 40 high: turned upright it needs 40 across and 180 down (pitch 180 + 22 + 10).
    g.Grid->SetCells(1, 1, "Beechwood");
    g.Grid->SetRotated(1, 1, 90);
    g.Grid->Print();
    EXPECT_EQ(g.Grid->GetPrintColWidth(1), 80);
    const TCanvasRecord* below = g.FindText("c1r2");
    ASSERT_NE(below, nullptr);
    EXPECT_EQ(below->Point.Y, -55 - 212);
    const TCanvasRecord* turned = g.FindText("Beechwood");
    ASSERT_NE(turned, nullptr);
    // It rises from the left edge, 180 below the cell's top.
    EXPECT_EQ(turned->Point, TPoint(100, -55 - 180));
}

TEST(GridPrint, CustomSizeAndDrawEventsSeeTheCellsOnThePage)
{
    PrintGrid g(2, 2);
    FillNumbered(g.Grid, 2, 3);
    g.Grid->GetPrintSettings()->Centered = false;
    g.Grid->OnCustomCellSize = [](TObject*, TCanvas*, int col, int row, TPoint& size, bool printing) {
        if (col == 1 && row == 1 && printing)
            size = TPoint(300, 100);
    };
    struct Drawn {
        int col, row, mapMode;
        TRect rect;
    };
    std::vector<Drawn> drawn;
    g.Grid->OnCustomCellDraw = [&](TObject*, TCanvas* canvas, int col, int row, TGridDrawState, const TRect& rect,
                                   bool printing) {
        EXPECT_TRUE(printing);
        drawn.push_back({col, row, GetMapMode(canvas->GetHandle()), rect});
    };
    g.Grid->Print();

    EXPECT_EQ(g.Grid->GetPrintColWidth(1), 300);
    const TCanvasRecord* below = g.FindText("c1r2");
    ASSERT_NE(below, nullptr);
    EXPECT_EQ(below->Point.Y, -55 - (100 + 12 + 10));
    EXPECT_EQ(drawn.size(), 6u);
    for (const Drawn& d : drawn) {
        if (d.col != 1 || d.row != 1)
            continue;
        // In device pixels of the 600 dpi page: the cell is 320 x 122 tenths of a millimetre.
        EXPECT_EQ(d.mapMode, MM_TEXT);
        EXPECT_NEAR(d.rect.Right - d.rect.Left, 320 * 600 / 254.0, 1.5);
        EXPECT_NEAR(d.rect.Bottom - d.rect.Top, 122 * 600 / 254.0, 1.5);
    }
}

TEST(GridPrint, EnhancedTextSizeEndsACutLineWithAnEllipsis)
{
    for (bool enhanced : {false, true}) {
        SCOPED_TRACE(enhanced);
        PrintGrid g(2, 2, false);
        FillNumbered(g.Grid, 2, 3);
        g.Grid->SetEnhTextSize(enhanced);
        g.Grid->SetWordWrap(false);
        g.Grid->GetPrintSettings()->NoAutoSize = true;
        g.Grid->SetColWidths(1, 60);
        g.Grid->SetCells(1, 1, "Steaming chamber seven");
        g.Grid->Print();
        const std::string text = g.PdfText();
        EXPECT_EQ(text.find("Steaming...") != std::string::npos, enhanced) << text;
        if (enhanced) {
            EXPECT_EQ(text.find("seven"), std::string::npos) << text;
        }
    }
}

TEST(GridPrint, MarkupCellIsMeasuredByItsVisibleText)
{
    // Column 1 holds only the one long cell; with markup off its tags are printed and measured as text.
    std::map<bool, int> widths;
    for (bool html : {false, true}) {
        PrintGrid g(2, 2, false);
        g.Grid->SetColCount(2);
        g.Grid->SetRowCount(2);
        g.Grid->SetEnableHTML(html);
        g.Grid->SetCells(1, 1, "<font color=\"#FF0000\"><b>Oak</b></font> board");
        g.Grid->Print();
        widths[html] = g.Grid->GetPrintColWidth(1);
    }
    EXPECT_GT(widths[true], 0);
    EXPECT_LT(widths[true] * 2, widths[false]);
}
