// The string grid's print jobs, previews and page layout: measuring cells in tenths of a millimetre,
// fitting the columns to the page, cutting them into strips and the rows into pages, and the events on
// the way. The drawing of a page is in GridPrintPage.cpp.
#include "grid/exchange/GridPageBuilder.h"

#include "framework/controls/Forms.h"
#include "framework/controls/Printers.h"
#include "framework/core/TextCodec.h"
#include "framework/graphics/FontLimits.h"
#include "grid/support/Gxutil.h"
#include "grid/support/Sghtmle.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// Ends the printer's document on every way out of a job: a job that ran to its end, or was cancelled
// after a page, is committed; a range refused at the start or an exception aborts it, so no partial
// document is left behind.
class TPrintJobGuard {
public:
    // Holds the printer without owning it. Created after BeginDoc, so that an exception in either
    // layout pass finds a document to abort.
    explicit TPrintJobGuard(TPrinter* printer) : FPrinter(printer) {}
    ~TPrintJobGuard()
    {
        // A committed job is no longer printing by now, so the abort reaches just the jobs that
        // left early.
        if (FPrinter->Printing())
            FPrinter->Abort();
    }
    TPrintJobGuard(const TPrintJobGuard&) = delete;
    TPrintJobGuard& operator=(const TPrintJobGuard&) = delete;
    // Called once, after the drawing pass and after the canvas has its old mapping mode back.
    // Leaving the job's scope without this call discards the document.
    void Commit() { FPrinter->EndDoc(); }

private:
    TPrinter* FPrinter;
};

// Restores a canvas's mapping mode and the grid's job printer whatever way a layout leaves.
class TMapModeScope {
public:
    // Sets the new mode while it initialises FOld, because SetMapMode returns the mode that was in
    // force before.
    TMapModeScope(TCanvas* canvas, int mode) : FDc(canvas->GetHandle()), FOld(SetMapMode(FDc, mode)) {}
    ~TMapModeScope() { SetMapMode(FDc, FOld); }
    TMapModeScope(const TMapModeScope&) = delete;
    TMapModeScope& operator=(const TMapModeScope&) = delete;

private:
    // Must stay declared before FOld: members are initialised in order of declaration, and the
    // call that fills FOld already uses this handle.
    HDC FDc;
    int FOld;
};

} // namespace

// ---- the grid's print operations ----

namespace {

// Cells exist only inside the grid: a rectangle reaching past it, up to the ends of the integer range,
// prints its part inside.
TGridRect InsideGrid(const TGridRect& rect, const TGridRect& whole)
{
    // Both rectangles include their last column and row. With columns 0 to 9 in the grid, a
    // request for -5 to 20 becomes 0 to 9, while 12 to 20 becomes 12 to 9, an empty range in which
    // a loop from Left to Right does not run.
    return TGridRect{std::max(rect.Left, whole.Left), std::max(rect.Top, whole.Top), std::min(rect.Right, whole.Right),
                     std::min(rect.Bottom, whole.Bottom)};
}

}  // namespace

TGridRect TVedIvuzedOvuv::WholePrintRect() const
{
    // Right and Bottom are the last indexes, not counts, so a grid without columns or rows gives
    // -1 there.
    return TGridRect{0, 0, GetColCountEx() - 1, GetRowCountEx() - 1};
}

void TVedIvuzedOvuv::Print() { PrivatePrintRect(WholePrintRect(), false); }
void TVedIvuzedOvuv::PrintSelection() { PrivatePrintRect(GetSelection(), false); }
void TVedIvuzedOvuv::PrintRect(const TGridRect& rect) { PrivatePrintRect(rect, false); }
void TVedIvuzedOvuv::PrintSelectedRows() { PrivatePrintRect(WholePrintRect(), true); }
void TVedIvuzedOvuv::PrintSelectedCols() { PrivatePrintRect(WholePrintRect(), true); }

// Runs the layout twice over the same rectangle: the first pass only counts, so that OnPrintStart
// and the drawing pass know the total, and the second draws the pages of the chosen range. Both
// passes go through the same Run, which keeps their page breaks alike.
void TVedIvuzedOvuv::PrivatePrintRect(const TGridRect& rect, bool selectedOnly)
{
    ExportNotification(esExportStart, -1);
    FPrintRect = InsideGrid(rect, WholePrintRect());
    TPrinter* printer = Printer();
    // The orientation has to be set before the page size is read below, since turning the paper
    // swaps its width and height, and before BeginDoc opens the document.
    if (!FPrintSettings->UseDefaultOrientation)
        printer->SetOrientation(FPrintSettings->Orientation);
    FPrintOrigin = TPoint(0, 0);
    // An inch is 254 tenths of a millimetre. At 300 dots an inch, for example, a page 2480 dots
    // wide becomes 2480 * 254 / 300, rounded to 2100.
    const double perDot = 254.0 / TPrinter::Resolution;
    FPrintPageSize = TPoint(static_cast<int>(std::lround(perDot * printer->GetPageWidth())),
                            static_cast<int>(std::lround(perDot * printer->GetPageHeight())));
    printer->SetTitle(FPrintSettings->JobName);
    printer->BeginDoc();
    TPrintJobGuard job(printer);
    // Tells Setup that a real job is running, so it takes the page size computed here; with no job
    // printer set, prPrint takes the canvas's clip rectangle instead.
    FPrintJobPrinter = printer;
    struct TResetJobPrinter {
        TVedIvuzedOvuv* Grid;
        // Clears the pointer on every way out, including an exception. Otherwise a later PrintDraw
        // would be taken for a printer job and lay out on the wrong page size.
        ~TResetJobPrinter() { Grid->FPrintJobPrinter = nullptr; }
    } resetJobPrinter{this};

    TCanvas* canvas = printer->GetCanvas();
    {
        // The block ends before the commit, so the mapping mode is put back while the document is
        // still open.
        TMapModeScope mode(canvas, MM_LOMETRIC);
        const int pages = BuildPages(canvas, prCalcPrint, -1, selectedOnly);
        // The range starts as the whole job and counts from 1. The handler of OnPrintStart may
        // narrow it.
        FPrintFromPage = 1;
        FPrintToPage = pages;
        FPrintPageCount = pages;
        if (OnPrintStart) {
            OnPrintStart(this, pages, FPrintFromPage, FPrintToPage);
            // A zero at either end, or an end before the start, refuses the job: the return skips
            // the commit and the guard aborts the document.
            if (FPrintFromPage == 0 || FPrintToPage == 0 || FPrintToPage < FPrintFromPage)
                return;
        }
        // From here the page count is the last page chosen, not the number counted. The drawing
        // pass still gets the full count as its page total.
        FPrintPageCount = FPrintToPage;
        // A cancel stops the layout after the current page; the pages done make the document.
        BuildPages(canvas, prPrint, pages, selectedOnly);
    }
    job.Commit();
    ExportNotification(esExportDone, -1);
}

void TVedIvuzedOvuv::PrintDraw(TCanvas* canvas, const TRect& displayRect)
{
    PrintDrawRect(canvas, displayRect, WholePrintRect());
}

// Draws a single page straight onto the given canvas, with no counting pass and no export
// notifications. No job printer is set here, so Setup takes the page's width and height from the
// clip rectangle.
void TVedIvuzedOvuv::PrintDrawRect(TCanvas* canvas, const TRect& displayRect, const TGridRect& rect)
{
    FPrintRect = InsideGrid(rect, WholePrintRect());
    FPrintOrigin = TPoint(displayRect.Left, displayRect.Top);
    FPrintPageSize = TPoint(displayRect.Right, displayRect.Bottom);
    // The layout still runs through all the pages, but DrawsPage accepts just the first of them.
    FPrintFromPage = FPrintToPage = FPrintPageCount = 1;
    TMapModeScope mode(canvas, MM_LOMETRIC);
    BuildPages(canvas, prPrint, 1, false);
}

// ---- preview ----

void TVedIvuzedOvuv::SetPreviewPage(int page)
{
    // Both ends of the range get the same 1-based page, so DrawsPage is true for that page alone.
    // The preview calls leave the range as it is, so this has to be set before them.
    FPrintFromPage = page;
    FPrintToPage = page;
}

void TVedIvuzedOvuv::PrintPreview(TCanvas* canvas, const TRect& displayRect)
{
    PrivatePrintPreviewRect(canvas, displayRect, WholePrintRect(), false);
}

void TVedIvuzedOvuv::PrintPreviewRect(TCanvas* canvas, const TRect& displayRect, const TGridRect& rect)
{
    PrivatePrintPreviewRect(canvas, displayRect, rect, false);
}

void TVedIvuzedOvuv::PrintPreviewSelection(TCanvas* canvas, const TRect& displayRect)
{
    PrivatePrintPreviewRect(canvas, displayRect, GetSelection(), false);
}

void TVedIvuzedOvuv::PrintPreviewSelectedRows(TCanvas* canvas, const TRect& displayRect)
{
    PrivatePrintPreviewRect(canvas, displayRect, WholePrintRect(), true);
}

void TVedIvuzedOvuv::PrintPreviewSelectedCols(TCanvas* canvas, const TRect& displayRect)
{
    PrivatePrintPreviewRect(canvas, displayRect, WholePrintRect(), true);
}

// The preview's counterpart of a print job: a counting pass, then a drawing pass limited to the
// range set by SetPreviewPage. The corners are handed over in device units and Setup converts
// them.
void TVedIvuzedOvuv::PrivatePrintPreviewRect(TCanvas* canvas, const TRect& displayRect, const TGridRect& rect,
                                             bool selectedOnly)
{
    ExportNotification(esExportStart, -1);
    FPrintRect = InsideGrid(rect, WholePrintRect());
    {
        TMapModeScope mode(canvas, MM_LOMETRIC);
        FPrintOrigin = TPoint(displayRect.Left, displayRect.Top);
        FPrintPageSize = TPoint(displayRect.Right, displayRect.Bottom);
        const int pages = BuildPages(canvas, prCalcPreview, -1, selectedOnly);
        // Stored before the drawing pass, so the total is already known while the pages are drawn.
        FPrintPageCount = pages;
        // The count converted the two corners to logical units in place.
        FPrintOrigin = TPoint(displayRect.Left, displayRect.Top);
        // Without setting both corners again, the second Setup would convert logical units as if
        // they were device units and get another page size.
        FPrintPageSize = TPoint(displayRect.Right, displayRect.Bottom);
        BuildPages(canvas, prPreview, pages, selectedOnly);
    }
    ExportNotification(esExportDone, -1);
}

int TVedIvuzedOvuv::BuildPages(TCanvas* canvas, TPrintMethod method, int pageTotal, bool selectedOnly)
{
    // The builder lives for one pass. Its destructor puts back the canvas's font, brush, pen and
    // mapping mode, so the next pass starts from the same canvas.
    TGridPageBuilder builder(this, canvas, method, pageTotal, selectedOnly);
    return builder.Run();
}

// ---- measuring ----

int TVedIvuzedOvuv::MapFontHeight(int pointSize) const
{
    // Within the heights a font takes, whatever size and fit factor the settings give.
    double height = std::trunc(pointSize * 254.0 / 72.0 * FPrintFitScale);
    // Clamping leaves a NaN as it is, and converting one to int is undefined, so it has to be
    // caught first. It can come in through the fit factor, which an OnFitToPage handler may set.
    if (std::isnan(height))
        height = 0;
    // A negative height asks for the height of the characters without the internal leading. Size
    // 10 at scale 1 gives 10 * 254 / 72 = 35.27, so -35.
    return -static_cast<int>(std::clamp(height, -double(MaxFontHeight), double(MaxFontHeight)));
}

// Goes from tenths of a millimetre to points without regard to the fit scale, and cuts the
// fraction: 35 gives 9.92, so 9.
int TVedIvuzedOvuv::MapFontSize(int height)
{
    return static_cast<int>(std::trunc(height * 72.0 / 254.0));
}

// Aligns the bounding box of turned text in r and returns the point where the text output starts.
// wc and hs are the parts of the box's width that come from the text's width and height; ws and hc
// are the same for the box's height.
TPoint TVedIvuzedOvuv::PlaceRotatedText(const TRect& r, TAlignment hAlign, TVAlignment vAlign, int angle, int wc,
                                        int hs, int ws, int hc)
{
    const int boxWidth = wc + hs;
    const int boxHeight = ws + hc;
    int left = r.Left;
    if (hAlign == taRightJustify)
        left = r.Right - boxWidth;
    else if (hAlign == taCenter)
        left = r.Left + (r.Right - r.Left - boxWidth) / 2;
    // This method counts y downwards, so Bottom is the larger value.
    int top = r.Top;
    if (vAlign == vtaBottom)
        top = r.Bottom - boxHeight;
    else if (vAlign == vtaCenter)
        top = r.Top + (r.Bottom - r.Top - boxHeight) / 2;
    // The corner of the box the text starts from turns with the angle.
    const int a = ((angle % 360) + 360) % 360;
    // At 0 degrees ws is 0 and the start is the box's top left corner. At 90 the text runs
    // upwards, ws is its whole length, and the start is the bottom left corner. An angle of -90
    // has become 270 by now.
    if (a <= 90)
        return {left, top + ws};
    // At 180 degrees the text lies upside down and starts at the bottom right corner of the box.
    if (a <= 180)
        return {left + wc, top + ws + hc};
    // At 270 degrees the text runs downwards from the top right corner, as hc is 0 there.
    if (a <= 270)
        return {left + wc + hs, top + hc};
    return {left + hs, top};
}

// Replaces R's left and top with the starting point of the text, after taking 2 units off each
// side. Right and Bottom keep the reduced rectangle, so R no longer describes the text's box
// afterwards.
void TVedIvuzedOvuv::CalcTextPos(TRect& R, int angle, const AnsiString& text, TAlignment hAlign, TVAlignment vAlign)
{
    const TSize extent = GetCanvas()->TextExtent(text);
    R = TRect(R.Left + 2, R.Top + 2, R.Right - 2, R.Bottom - 2);
    const double radians = angle * std::numbers::pi / 180.0;
    // The sizes are taken as absolute values because sine and cosine turn negative in the other
    // quadrants. Text of 100 by 20 at 45 degrees gives wc 70, hs 14, ws 70 and hc 14, a box of 84
    // by 84.
    const int wc = std::abs(static_cast<int>(std::trunc(std::cos(radians) * extent.cx)));
    const int hs = std::abs(static_cast<int>(std::trunc(std::sin(radians) * extent.cy)));
    const int ws = std::abs(static_cast<int>(std::trunc(std::sin(radians) * extent.cx)));
    const int hc = std::abs(static_cast<int>(std::trunc(std::cos(radians) * extent.cy)));
    const TPoint start = PlaceRotatedText(R, hAlign, vAlign, angle, wc, hs, ws, hc);
    R.Left = start.X;
    R.Top = start.Y;
}

int TVedIvuzedOvuv::MaxLinesInGrid()
{
    if (GetColCount() == 0 || GetRowCount() == 0 || !FMultilinecells)
        return 1;
    int lines = 1;
    for (int row = 0; row < GetRowCount(); ++row)
        lines = std::max(lines, MaxLinesInRow(row));
    return lines;
}

// The count of the row's tallest cell, at least 1. With multiline cells off the texts are not
// looked at.
int TVedIvuzedOvuv::MaxLinesInRow(int row)
{
    if (GetColCount() == 0 || !FMultilinecells)
        return 1;
    int lines = 1;
    for (int col = 0; col < GetColCount(); ++col)
        lines = std::max(lines, LinesInText(GetCellEx(RemapCol(col), row), true));
    return lines;
}

// ---- one layout run ----

TGridPageBuilder::TGridPageBuilder(TVedIvuzedOvuv* grid, TCanvas* canvas, TPrintMethod method, int pageTotal,
                                   bool selectedOnly)
    : FGrid(grid), FSettings(grid->GetPrintSettings()), FCanvas(canvas), FMethod(method), FPageTotal(pageTotal),
      FSelectedOnly(selectedOnly), FSavedFont(std::make_unique<TFont>()), FSavedBrush(std::make_unique<TBrush>()),
      FSavedPen(std::make_unique<TPen>())
{
    // The run changes the canvas's own font, brush and pen objects in place, so copies of their
    // contents are kept; keeping the pointers would save nothing.
    FSavedFont->Assign(canvas->GetFont());
    FSavedBrush->Assign(canvas->GetBrush());
    FSavedPen->Assign(canvas->GetPen());
    FSavedMapMode = GetMapMode(canvas->GetHandle());
}

TGridPageBuilder::~TGridPageBuilder()
{
    // The fit scale belongs to the grid and MapFontHeight multiplies by it. Left at a fitted
    // value, it would scale fonts asked for after the run.
    FGrid->FPrintFitScale = 1.0;
    FCanvas->GetFont()->Assign(FSavedFont.get());
    FCanvas->GetBrush()->Assign(FSavedBrush.get());
    FCanvas->GetPen()->Assign(FSavedPen.get());
    SetMapMode(FCanvas->GetHandle(), FSavedMapMode);
}

bool TGridPageBuilder::Draws() const
{
    // The two counting methods go through the same layout but leave out the page events in Run.
    return FMethod == prPreview || FMethod == prPrint;
}

bool TGridPageBuilder::DrawsPage() const
{
    // Page counts from 0 and the chosen range from 1, so Page 0 is drawn when the range starts at
    // 1.
    return Draws() && Page + 1 >= FGrid->FPrintFromPage && Page + 1 <= FGrid->FPrintToPage;
}

void TGridPageBuilder::ApplyPrintFont(int pointSize)
{
    // The height includes the grid's current fit scale, so whoever calls this for a fitted cell
    // must set FPrintFitScale first.
    FCanvas->GetFont()->SetHeight(FGrid->MapFontHeight(pointSize));
}

void TGridPageBuilder::LoadCellLook(int col, int row, TCellLook& look)
{
    TGridDrawState state;
    TColor colorTo = clNone;
    look.WordWrap = FGrid->GetWordWrapEx();
    // Word wrap goes in with the grid's general setting, which the cell's own properties may
    // replace. The font, brush and alignments are filled in the same way.
    FGrid->GetVisualProperties(col, row, state, true, false, true, &look.Brush, colorTo, &look.Font, look.HAlign,
                               look.VAlign, look.WordWrap);
    FCanvas->GetFont()->Assign(&look.Font);
    // Assigning the cell's font also brings its screen height, so the print height has to be set
    // after it.
    ApplyPrintFont(look.Font.GetSize());
}

// Fills the quantities that the later steps rely on: the line heights, the page size, the column
// spacing and the pixel scale. It leaves the canvas in MM_LOMETRIC, where a unit is 0.1 mm and y
// grows upwards, so positions down the page are negative.
void TGridPageBuilder::Setup()
{
    HDC dc = FCanvas->GetHandle();
    // Pictures in markup scale from the pixels of the grid's window to those of the canvas.
    SetMapMode(dc, MM_TEXT);
    const int canvasDpi = GetDeviceCaps(dc, LOGPIXELSX);
    const int windowDpi = GetDeviceCaps(FGrid->GetCanvas()->GetHandle(), LOGPIXELSX);
    // A canvas of 600 dpi and a window of 96 dpi give 6.25. If either device reports no
    // resolution, pictures keep their size.
    ImageZoom = canvasDpi > 0 && windowDpi > 0 ? static_cast<double>(canvasDpi) / windowDpi : 1.0;
    SetMapMode(dc, MM_LOMETRIC);
    // Reset before the fonts below are measured, since their heights are multiplied by this scale.
    FGrid->FPrintFitScale = 1.0;

    TPen* pen = FCanvas->GetPen();
    pen->SetColor(clBlack);
    pen->SetStyle(FSettings->BorderStyle);
    // In units of 0.1 mm: 1 mm for double borders, 0.2 mm for the others.
    pen->SetWidth(FSettings->Borders == pbDouble ? 10 : 2);

    TFont* font = FCanvas->GetFont();
    font->Assign(FSettings->GetHeaderFont());
    ApplyPrintFont(FSettings->GetHeaderFont()->GetSize());
    HeaderHeight = FCanvas->TextHeight("gh");
    font->Assign(FSettings->GetFooterFont());
    ApplyPrintFont(FSettings->GetFooterFont()->GetSize());
    FooterHeight = FCanvas->TextHeight("gh");
    // The print font is applied last, so it is the one on the canvas when Setup returns.
    font->Assign(FSettings->GetFont());
    PrintFontSize = FSettings->GetFont()->GetSize();
    ApplyPrintFont(PrintFontSize);
    U = static_cast<std::uint16_t>(FCanvas->TextHeight("gh") / 8);

    TPoint& origin = FGrid->FPrintOrigin;
    TPoint& size = FGrid->FPrintPageSize;
    if (FMethod == prPrint && !FGrid->FPrintJobPrinter) {
        const TRect clip = FCanvas->GetClipRect();
        // The upper edge has the larger y in this mapping mode. Taking the absolute width and the
        // smaller y gives a positive W and a lower page edge whichever way round the clip
        // rectangle comes.
        W = std::abs(clip.Right - clip.Left);
        H = std::min(clip.Top, clip.Bottom);
    } else if (FMethod == prPrint || FMethod == prCalcPrint) {
        // A job counts and draws on the same page size, so the counted total is the one drawn.
        W = size.X - origin.X;
        // The job stored its page height as a positive length, so it is negated here: a page of
        // 2100 by 2970 gives W 2100 and H -2970.
        H = -size.Y - origin.Y;
    } else {
        // The conversion itself turns y negative, so H needs no change of sign below. It
        // overwrites the grid's two corners, which therefore have to be set anew before each pass.
        DPtoLP(dc, &origin, 1);
        DPtoLP(dc, &size, 1);
        W = size.X - origin.X;
        H = size.Y - origin.Y;
    }

    const int screenDpi = Screen ? Screen->GetPixelsPerInch() : 96;
    // At 96 dpi a pixel is 2.6458 units, so 100 pixels come to about 265, or 26.5 mm.
    ScreenFactor = 254.0 / screenDpi;
    // The spacing is the setting plus 2 mm: a setting of 10 gives 30. With fixed column widths
    // there is none.
    S = FSettings->UseFixedWidth ? 0 : Bounded(FSettings->ColumnSpacing) + 20;
    F = 1.0;
    FixedCols = FGrid->GetFixedColsEx();
    FixedRows = FGrid->GetFixedRowsEx();
}

bool TGridPageBuilder::PrintRowIncluded(int row) const
{
    if (!FSelectedOnly)
        return true;
    TMouseActions* actions = FGrid->GetMouseActions();
    // Rows picked one by one have their own marks. When the marks are persistent, the row is first
    // translated with RemapRowInv.
    if (actions->DisjunctRowSelect)
        return FGrid->GetRowSelect(actions->RowSelectPersistent ? FGrid->RemapRowInv(row) : row);
    const TGridRect selection = FGrid->GetSelection();
    // Without separate row marks, the rows of the current selection count, its first and last
    // included.
    return row >= selection.Top && row <= selection.Bottom;
}

bool TGridPageBuilder::PrintColIncluded(int col) const
{
    if (!FSelectedOnly)
        return true;
    TMouseActions* actions = FGrid->GetMouseActions();
    if (actions->DisjunctColSelect)
        return FGrid->GetColSelect(col);
    const TGridRect selection = FGrid->GetSelection();
    return col >= selection.Left && col <= selection.Right;
}

TPoint TGridPageBuilder::MeasurePrintCell(int col, int row)
{
    // The widths and the row heights measure every cell at the same scale unless the columns were fitted:
    // the second measurement of a cell is taken from the first.
    const TGridRect& rect = FGrid->FPrintRect;
    // Fixed rows above the rectangle can be printed too, so they get slots of their own ahead of
    // the rectangle's rows. Fixed rows inside the rectangle need none.
    const int fixedSlots = std::min(FixedRows, rect.Top);
    const bool cached = FGrid->FPrintFitScale == 1.0 && col >= rect.Left && col <= rect.Right &&
                        (row >= rect.Top ? row <= rect.Bottom : row < fixedSlots);
    size_t slot = 0;
    if (cached) {
        const size_t rowSlot = row >= rect.Top ? static_cast<size_t>(row - rect.Top + fixedSlots) : row;
        // For rows 5 to 9, columns 2 to 4 and one fixed row, row 0 takes slots 0 to 2, and the
        // cell in row 5, column 3 takes (0 + 1) * 3 + 1 = 4. The table has 6 * 3 = 18 slots.
        slot = rowSlot * static_cast<size_t>(rect.Right - rect.Left + 1) + static_cast<size_t>(col - rect.Left);
        if (FMeasured.empty()) {
            const size_t rows = static_cast<size_t>(rect.Bottom - rect.Top + 1 + fixedSlots);
            FMeasured.assign(rows * static_cast<size_t>(rect.Right - rect.Left + 1), TPoint(-1, -1));
        }
        // A negative width marks a slot as unmeasured. A cell whose OnCustomCellSize handler
        // returns one is therefore measured again each time.
        if (FMeasured[slot].X >= 0)
            return FMeasured[slot];
    }
    const TPoint size = MeasureCell(col, row);
    if (cached)
        FMeasured[slot] = size;
    return size;
}

// Finds the room a cell needs at the current fit scale by the kind of its text, then makes sure
// its graphic fits and lets the program change the result. The look and the printed width go by
// the display column, the contents by the remapped one.
TPoint TGridPageBuilder::MeasureCell(int col, int row)
{
    const int realCol = FGrid->RemapCol(col);
    AnsiString text = FGrid->HasDataCell(realCol, row) ? AnsiString() : FGrid->GetCellEx(realCol, row);
    const TTextType kind = TextType(text, FGrid->GetEnableHTML());
    switch (kind) {
    case ttFormula:
        text = FGrid->CalcCell(realCol, row);
        break;
    case ttUnicode:
        break;  // measured as wide text below
    case ttRTF:
        text = FGrid->RichPlainText(text);
        break;
    default:
        break;
    }

    TFont* canvasFont = FCanvas->GetFont();
    TFont saved;
    // LoadCellLook replaces the canvas font, so a copy is kept and put back at the end, before the
    // OnCustomCellSize handler sees the canvas.
    saved.Assign(canvasFont);
    TCellLook look;
    LoadCellLook(col, row, look);

    TPoint graphic{0, 0};
    if (FSettings->PrintGraphics) {
        const TPoint screen = FGrid->GetCellGraphicSize(realCol, row);
        graphic = TPoint(PageLength(screen.X), PageLength(screen.Y));
    }
    int angle = 0;
    const bool rotated = FGrid->IsRotated(realCol, row, angle);
    if (rotated)
        canvasFont->SetOrientation(angle * 10);

    TPoint size{0, 0};
    if (kind == ttHTML) {
        const int width = FSettings->NoAutoSize
                              ? static_cast<int>(std::lround((FGrid->GetColWidths(realCol) + 12) * ScreenFactor))
                              : 0;
        size = MeasureHtml(text, width, look.Font.GetSize());
    } else if (kind == ttUnicode) {
        const WideString wide = FGrid->GetWideCells(realCol, row);
        if (look.WordWrap && FSettings->NoAutoSize) {
            // Wrapped into the screen column's width; unwrapped, a wrapping cell is as wide as its text.
            const int limit = static_cast<int>(std::lround((FGrid->GetColWidths(realCol) + 12) * ScreenFactor));
            TRect rect(0, 0, limit, 0);
            // tfCalcRect only computes the rectangle and draws nothing. An empty text is measured
            // as "gh", so the cell still gets the height of a line.
            FCanvas->TextRect(rect, wide.empty() ? WideString(u"gh") : wide,
                              TTextFormat{tfCalcRect, tfWordBreak, tfNoPrefix});
            size = TPoint(limit, std::abs(rect.Bottom - rect.Top));
        } else {
            const TSize extent = FCanvas->TextExtent(wide.empty() ? WideString(u"gh") : wide);
            size = TPoint(extent.cx, extent.cy);
        }
        size.X += graphic.X;
    } else {
        if (text.empty())
            text = "gh";
        if (look.WordWrap && FSettings->NoAutoSize && !rotated) {
            // The printed widths are known by now: with NoAutoSize they are set without measuring
            // a cell, and this runs later, for the row heights. A cell merged across columns is
            // not held to the width of one column, so it gets a limit far wider than a page.
            const int limit = FGrid->IsXMergedCell(realCol, row) ? 0xFFFF : FGrid->FPrintColWidth[col];
            TRect rect(0, 0, limit, 0);
            FCanvas->TextRect(rect, text, TTextFormat{tfCalcRect, tfWordBreak, tfNoPrefix});
            // The computed bottom is negative in MM_LOMETRIC, so the height is its distance from
            // the top.
            size = TPoint(limit, std::abs(rect.Bottom - rect.Top));
        } else {
            int widest = 0, lines = 0;
            AnsiString rest = text;
            while (!rest.empty()) {
                // Takes a line off the front of rest. The loop ends when nothing is left of it.
                AnsiString line = GetNextLine(rest, FGrid->GetMultilinecells());
                if (FGrid->GetURLShow() && !FGrid->GetURLFull())
                    StripURLProtocol(line);
                // The graphic stands beside the text, so its width is added to each line before
                // the widest is chosen.
                widest = std::max(widest, FCanvas->TextWidth(line) + graphic.X);
                ++lines;
            }
            const int height = FCanvas->TextHeight("gh") * std::max(1, lines);
            size = TPoint(widest, height);
            if (rotated) {
                // The bounding box of the turned text.
                const double radians = angle * std::numbers::pi / 180.0;
                const double c = std::cos(radians), s = std::sin(radians);
                // A text of 200 by 40 turned by 45 degrees needs 141 + 28 = 169 units each way.
                size = TPoint(std::abs(static_cast<int>(std::lround(c * widest))) +
                                  std::abs(static_cast<int>(std::lround(s * height))),
                              std::abs(static_cast<int>(std::lround(s * widest))) +
                                  std::abs(static_cast<int>(std::lround(c * height))));
            }
        }
    }
    // A graphic larger than the text sets the size by itself.
    size.X = std::max(size.X, graphic.X);
    size.Y = std::max(size.Y, graphic.Y);
    canvasFont->Assign(&saved);
    if (FGrid->OnCustomCellSize) {
        // The program's size is a length of the page like those of the settings, and bounded as they are.
        FGrid->OnCustomCellSize(FGrid, FCanvas, realCol, row, size, true);
        size = TPoint(Bounded(size.X), Bounded(size.Y));
    }
    return size;
}

// Fills the grid's width table for the columns of the print rectangle. Columns left out of a
// selection print stay at 0. The widths come from the screen, from the fixed setting or from the
// widest cell, in that order of precedence.
void TGridPageBuilder::BuildPrintColWidths()
{
    const TGridRect& rect = FGrid->FPrintRect;
    std::vector<int>& widths = FGrid->FPrintColWidth;
    std::vector<int>& offsets = FGrid->FPrintColOffset;
    // The tables are indexed by the grid's column, not from the rectangle's left edge. Offsets
    // need one entry more, for the right edge of the last column: a last column of 4 takes 5
    // widths and 6 offsets.
    if (static_cast<int>(widths.size()) < rect.Right + 1)
        widths.resize(rect.Right + 1);
    if (static_cast<int>(offsets.size()) < rect.Right + 2)
        offsets.resize(rect.Right + 2);
    for (int c = rect.Left; c <= rect.Right; ++c)
        widths[c] = 0;

    if (FSettings->NoAutoSize) {
        for (int c = rect.Left; c <= rect.Right; ++c)
            if (PrintColIncluded(c))
                widths[c] = static_cast<int>(std::lround((FGrid->GetColWidths(c) - 4) * ScreenFactor));
        // Screen widths need no measuring. MeasureCell counts on this, as it wraps text into these
        // widths.
        return;
    }
    auto measureRow = [&](int r) {
        for (int c = rect.Left; c <= rect.Right; ++c) {
            if (!PrintColIncluded(c))
                continue;
            const int w = FSettings->UseFixedWidth ? Bounded(FSettings->FixedWidth) : MeasurePrintCell(c, r).X;
            // A cell merged across columns spreads its text over several of them, so it must not
            // widen the one it starts in.
            if (w > widths[c] && !FGrid->IsXMergedCell(FGrid->RemapCol(c), r))
                widths[c] = w;
        }
    };
    // Fixed rows above the rectangle are repeated on the pages, so their texts must fit the
    // columns as well.
    if (FSettings->RepeatFixedRows)
        for (int r = 0; r < FixedRows && r < rect.Top; ++r)
            measureRow(r);
    for (int r = rect.Top; r <= rect.Bottom; ++r)
        measureRow(r);
}

// Scales the column widths to the room between the margins and keeps the factor in F, by which
// PrintRowHeight later scales the fonts. The spacing between columns is not scaled.
void TGridPageBuilder::FitToPage()
{
    const TGridRect& rect = FGrid->FPrintRect;
    std::vector<int>& widths = FGrid->FPrintColWidth;
    if (FSettings->FitToPage != fpNever) {
        // Summed in 64 bits, because many columns at the maximum length would pass the int range.
        long long total = 0;
        for (int c = rect.Left; c <= rect.Right; ++c)
            if (PrintColIncluded(c))
                total += widths[c] + S;
        const long long spacing = static_cast<long long>(rect.Right - rect.Left + 1) * S;
        // With W 2100, margins of 100 each, three columns of 400 and a spacing of 20, F is (2100 -
        // 200 - 60) / (1260 - 60) = 1.53. If the columns have no width at all, F stays 1 and
        // nothing is divided by zero.
        if (total != spacing)
            F = static_cast<double>(W - Bounded(FSettings->RightSize) - Bounded(FSettings->LeftSize) - spacing) /
                static_cast<double>(total - spacing);
        switch (FSettings->FitToPage) {
        case fpShrink:
            // Never above 1: columns that already fit keep their size. In the example above F goes
            // back to 1.
            F = std::min(F, 1.0);
            break;
        case fpGrow:
            F = std::max(F, 1.0);
            break;
        case fpCustom:
            // The handler gets the computed factor, may change it, and may refuse the fitting
            // altogether.
            if (F != 1.0 && FGrid->OnFitToPage) {
                bool allow = true;
                FGrid->OnFitToPage(FGrid, F, allow);
                if (!allow)
                    F = 1.0;
            }
            break;
        default:
            break;
        }
        // The factor may be anything after the handler, so the products are clamped as doubles
        // before they become int.
        if (F != 1.0)
            for (int c = rect.Left; c <= rect.Right; ++c)
                widths[c] = static_cast<int>(std::trunc(
                    std::clamp(widths[c] * F, -double(MaxPrintLength), double(MaxPrintLength))));
    }
    // Comes after the fitting, so the program has the last word on a width. It does not alter F,
    // so the font scale stays as fitted.
    if (FGrid->OnPrintSetColumnWidth)
        for (int c = rect.Left; c <= rect.Right; ++c) {
            FGrid->OnPrintSetColumnWidth(FGrid, c, widths[c]);
            widths[c] = Bounded(widths[c]);
        }
}

// Works out the room kept free at the top and bottom of a page. Run asks for it before the first
// page of a strip and again after each page break.
void TGridPageBuilder::ComputeReserves()
{
    const TPrintPosition items[] = {FSettings->Time, FSettings->Date, FSettings->PageNr, FSettings->Title};
    const int titleLines = FSettings->GetTitleLines()->GetCount();
    const bool anyTop = std::any_of(std::begin(items), std::end(items), IsTopPrintPosition);
    const bool anyBottom = std::any_of(std::begin(items), std::end(items), IsBottomPrintPosition);
    HeaderReserve = Bounded(FSettings->HeaderSize);
    if (anyTop) {
        // One line for all the items at the top, however many there are. With a header size of
        // 100, U 5, a line of 40 and a title of three lines on top, the reserve is 100 + 45 + 80 =
        // 225.
        HeaderReserve += U + HeaderHeight;
        // The check for an empty title matters: without it, a title of no lines would take a line
        // away from the reserve.
        if (IsTopPrintPosition(FSettings->Title) && titleLines > 0)
            HeaderReserve += (titleLines - 1) * HeaderHeight;
    }
    FooterReserve = U + FooterHeight + Bounded(FSettings->FooterSize);
    if (anyBottom) {
        // Replaces the value above instead of adding to it: with U 5, a line of 40 and a footer
        // size of 100, the reserve goes from 145 to 190.
        FooterReserve = 2 * (U + FooterHeight) + Bounded(FSettings->FooterSize);
        if (IsBottomPrintPosition(FSettings->Title) && titleLines > 0)
            FooterReserve += (titleLines - 1) * FooterHeight;
    }
}

int TGridPageBuilder::PrintRowHeight(int row)
{
    // Just the last row asked for is remembered. Asking again for the same row also spares a
    // second OnPrintSetRowHeight event.
    if (row == CachedHeightRow)
        return CachedHeight;
    int height = 0;
    if (FSettings->NoAutoSizeRow) {
        // The 4 units come off after the conversion: 20 pixels at 96 dpi round to 53, which gives
        // 49.
        height = static_cast<int>(std::lround(FGrid->GetRowHeights(row) * ScreenFactor)) - 4;
    } else if (FSettings->UseFixedHeight) {
        height = Bounded(FSettings->FixedHeight);
    } else {
        const TGridRect& rect = FGrid->FPrintRect;
        int last = 0;
        // A row being drawn has set the fitted scale already and keeps it for its cells after this.
        const double callerScale = FGrid->FPrintFitScale;
        for (int c = rect.Left; c <= rect.Right; ++c) {
            // Cells are measured at the fitted scale, because the narrower or wider columns change
            // how text wraps. If F is not 1, MeasurePrintCell measures anew instead of using its
            // stored sizes.
            FGrid->FPrintFitScale = F;
            const int h = MeasurePrintCell(c, row).Y;
            FGrid->FPrintFitScale = callerScale;
            last = h;
            // A cell merged over several rows has their combined height for its text, so it does
            // not stretch this row.
            if (h > height && !FGrid->IsYMergedCell(FGrid->RemapCol(c), row))
                height = h;
        }
        // If no unmerged cell gave a height, the last column's measured height is used, so that a
        // row of merged cells does not collapse.
        if (height == 0)
            height = last;
        if (FGrid->OnPrintSetRowHeight) {
            FGrid->OnPrintSetRowHeight(FGrid, row, height);
            height = Bounded(height);
        }
    }
    CachedHeightRow = row;
    CachedHeight = height;
    return height;
}

// Cuts the columns into strips from left to right and, within each strip, the rows into pages from
// top to bottom. The counting and drawing passes both run through here, and the result is the
// number of pages passed.
int TGridPageBuilder::Run()
{
    // The order is fixed: the widths need the spacing and pixel scale from Setup, and the fitting
    // needs the finished widths and the page size.
    Setup();
    BuildPrintColWidths();
    FitToPage();

    const TGridRect& rect = FGrid->FPrintRect;
    std::vector<int>& widths = FGrid->FPrintColWidth;
    std::vector<int>& offsets = FGrid->FPrintColOffset;
    const int a = rect.Left, b = rect.Right;
    const int limit = W - Bounded(FSettings->RightSize);
    const TGridExportState exportState =
        rect.Top <= FixedRows && rect.Bottom >= FGrid->GetRowCountEx() - 1 - FGrid->GetFixedFooters() ? esExportNewRow
                                                                                                     : esExportSelRow;
    bool cancelled = false;
    int s = a;
    Page = 0;
    while (s <= b && !cancelled) {
        ++Strip;
        PageInStrip = 0;
        // The first strip is left out, as its own columns start at the rectangle's left edge.
        RepeatCols = a < s && FixedCols > 0 && FSettings->RepeatFixedCols;
        int x0 = 0;
        if (RepeatCols)
            for (int c = 0; c < FixedCols; ++c)
                x0 += widths[c] + S;

        // With a limit of 2000, a spacing of 20 and columns of 800, 800 and 600, x runs 820, 1640,
        // 2260. The third column is over, so the block below goes back to 1640 and the strip ends
        // with the second.
        int e = s, x = x0;
        while (x <= limit && e <= b) {
            x += widths[e] + S;
            if (x <= limit)
                ++e;
        }
        if (x > limit) {
            x -= widths[e] + S;
            --e;
        }
        // A strip takes at least one column; only a column wider than the page is cut at its edge.
        if (e < s) {
            // Also keeps the outer loop moving: with no column taken, the next strip would start
            // at the same column again.
            e = s;
            x = x0 + widths[s] + S;
        }
        // If all remaining columns fitted, the loop above ran one past the last.
        e = std::min(e, b);
        MoreStrips = MoreStrips || e < b;

        const int left = FSettings->Centered ? 0 : Bounded(FSettings->LeftSize);
        offsets[s] = left;
        // Repeated fixed columns start from offset 0, so it is set even when the strip begins
        // further right.
        offsets[0] = left;
        // An offset is a column's left edge, and the one after the strip's last column is its
        // right edge. A column left out of a selection print takes no room.
        for (int c = s; c <= e; ++c)
            offsets[c + 1] = offsets[c] + (PrintColIncluded(c) ? widths[c] + S : 0);
        if (RepeatCols)
            for (int c = 1; c < FixedCols; ++c)
                offsets[c] = offsets[c - 1] + widths[c - 1] + S;
        if (FSettings->Centered && x < W) {
            // x covers the repeated columns as well: with W 2100 and x 1640, everything moves
            // right by 230.
            const int d = (W - x) / 2;
            for (int c = s; c <= e + 1; ++c)
                offsets[c] += d;
            if (RepeatCols)
                for (int c = 0; c < FixedCols && c < s; ++c)
                    offsets[c] += d;
        }
        // Moves only the strip's own columns, to the right of the repeated ones. x0 is 0 when
        // nothing repeats.
        for (int c = s; c <= e + 1; ++c)
            offsets[c] += x0;

        ComputeReserves();
        int r = rect.Top;
        int linesOnPage = 0;
        int y = 0;
        if (Draws() && FGrid->OnPrintPage)
            FGrid->OnPrintPage(FGrid, FCanvas, Page + 1, W, H);

        auto printRowAcross = [&](int row) {
            if (RepeatCols)
                PrintRow(y, 0, FixedCols - 1, row);
            // Both parts of a row start at the same y, so only the strip's own part moves y down.
            y -= PrintRow(y, s, e, row);
        };

        while (r <= rect.Bottom && !cancelled) {
            FGrid->ExportNotification(exportState, r);
            if (linesOnPage == 0) {
                // y starts at 0 at the page's top edge and falls towards H, so every reserve and
                // row height is subtracted.
                y = -HeaderReserve;
                PrintHeaderFooter();
                y -= Bounded(FSettings->TitleSpacing);
                // On the first page, fixed rows that lie inside the rectangle come as ordinary
                // rows and must not be printed twice. The test on r does the same for the first
                // page of later strips when the rectangle starts at row 0.
                if (r > 0 && (Page > 0 || FixedRows <= rect.Top) && FSettings->RepeatFixedRows && FixedRows > 0) {
                    for (int f = 0; f < FixedRows; ++f)
                        printRowAcross(f);
                    ++linesOnPage;
                }
            }
            if (PrintRowIncluded(r))
                printRowAcross(r);
            // Moved on before the event and the height below, so both refer to the row that comes
            // next.
            ++r;
            ++linesOnPage;
            bool newPage = false;
            if (FGrid->OnPrintNewPage)
                FGrid->OnPrintNewPage(FGrid, r, newPage);

            // The next row's height; none past the rectangle.
            const int nextHeight = r <= rect.Bottom ? PrintRowHeight(r) : 0;
            const int bottomLimit = H + FooterReserve;
            // With H -2970 and a footer reserve of 145 the limit is -2825. At y -2790 a next row
            // of 41 would end at -2831, so the page is full.
            const bool full = y - nextHeight < bottomLimit;
            if (Draws() && (full || r > rect.Bottom || newPage)) {
                if (FGrid->OnPrintPageDone)
                    FGrid->OnPrintPageDone(FGrid, FCanvas, r, y, Page + 1, W, H);
                // Asked at the end of a page, so a cancel never cuts one short. Both loops then
                // stop, and the frame after the row loop finishes the page.
                if (FGrid->OnPrintCancel)
                    FGrid->OnPrintCancel(FGrid, Page + 1, cancelled);
            }
            // A break asked for after the last row starts no page: nothing would be on it.
            if ((full || newPage) && r <= rect.Bottom && !cancelled) {
                // The frame belongs to the page just filled, so it is drawn before the next one
                // begins.
                PrintPageFrame(s, e, y);
                linesOnPage = 0;
                BeginNextPage();
                ++Page;
                ++PageInStrip;
                ComputeReserves();
            }
        }
        // Closes the strip's last page, which the loop above leaves open because no row follows to
        // cause a break.
        PrintPageFrame(s, e, y);
        s = e + 1;
        // Each further strip starts on a new page. After the last strip or a cancel none is begun,
        // so the document gets no empty page at its end.
        if (s <= b && !cancelled)
            BeginNextPage();
        // Counts the page just closed. Page therefore equals the number of pages once the loop
        // ends.
        ++Page;
    }
    return Page;
}
