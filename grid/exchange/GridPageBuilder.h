// One run of the grid's page layout: the quantities it computes (page size, spacing, line unit, reserves,
// fit factor) and the routines that measure, cut and draw the pages. Layout is in GridPrint.cpp, the
// drawing of rows, header, footer and frame in GridPrintPage.cpp. Used only by the grid's print members.
#pragma once

#include "grid/core/GridSizeLimits.h"
#include "grid/core/Rudiviz.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

class TGridPageBuilder {
public:
    TGridPageBuilder(TVedIvuzedOvuv* grid, TCanvas* canvas, TPrintMethod method, int pageTotal, bool selectedOnly);
    ~TGridPageBuilder();
    TGridPageBuilder(const TGridPageBuilder&) = delete;
    TGridPageBuilder& operator=(const TGridPageBuilder&) = delete;

    // Lays the pages out and, when the method draws, draws them; the number of pages.
    int Run();

private:
    // Layout (GridPrint.cpp).
    void Setup();
    void BuildPrintColWidths();
    void FitToPage();
    void ComputeReserves();
    bool PrintRowIncluded(int row) const;
    bool PrintColIncluded(int col) const;
    int PrintRowHeight(int row);
    // The size of a display cell's text in its print font, 0.1 mm.
    TPoint MeasurePrintCell(int col, int row);
    TPoint MeasureCell(int col, int row);
    void ApplyPrintFont(int pointSize);
    // A cell's look as printed; its font is also put on the canvas at its print height.
    struct TCellLook {
        TFont Font;
        TBrush Brush;
        TAlignment HAlign = taLeftJustify;
        TVAlignment VAlign = vtaTop;
        bool WordWrap = false;
    };
    void LoadCellLook(int col, int row, TCellLook& look);
    bool Draws() const;
    bool DrawsPage() const;

    // Drawing (GridPrintPage.cpp).
    int PrintRow(int y, int first, int last, int row);
    int RowPitch(int height) const;
    void PrintCellContent(int col, int realCol, int row, const TRect& cell, int pitch, int last);
    void PrintCellBorders(int col, int realCol, int row, TRect cell, int pitch, int first, int last);
    void PrintHeaderFooter();
    AnsiString PageNumberText() const;
    void PrintPageFrame(int first, int last, int y);
    void BeginNextPage();
    TRect CellRect(int col, int realCol, int row, int y, int pitch) const;
    // The part of a cell's rectangle on this page: down to the footer's room, across to the strip's edge.
    TRect PageCut(int col, int realCol, int row, TRect cell, int pitch, int last) const;
    // Places a cell's graphic in the cell, draws it and narrows the text rectangle beside it.
    void PrintCellGraphic(TCellGraphic* graphic, int realCol, int row, const TRect& cell,
                          TAlignment hAlign, bool hasText, TRect& textRect);
    // Draws markup in a rectangle of the page, laid out in device units at the print font's size.
    void PrintHtml(const AnsiString& markup, const TRect& rect, int pointSize);
    // The extent of markup in 0.1 mm, wrapped at width device units.
    TPoint MeasureHtml(const AnsiString& markup, int width, int pointSize);
    void PrintText(const AnsiString& text, int realCol, int row, const TRect& cell, TRect textRect, int pitch,
                   int last, TAlignment hAlign, TVAlignment vAlign, bool wordWrap, int angle);
    // A wide (encoded Unicode) cell's text, drawn as wide text so no character is lost to the 8-bit code page.
    void PrintWideText(const WideString& text, const TRect& cell, TRect textRect, int last, TAlignment hAlign,
                       bool wordWrap);
    void FireCustomCellDraw(int realCol, int row, const TRect& cell);
    // Puts the canvas in MM_TEXT; the rectangle of the page in those units.
    TRect EnterPixelUnits(const TRect& rect);

    // A length of the print settings (0.1 mm) as the layout takes it: within MaxPrintLength either way, the
    // most a settings file may hold, so that sums of lengths and page sizes stay inside the int range.
    static int Bounded(int length) { return std::clamp(length, -MaxPrintLength, MaxPrintLength); }
    // A merged block's lengths add up past the int range when it is long and its rows are; beyond this it
    // lies far past any page, where it is cut, so its sums stop here.
    static constexpr long long LongestBlock = std::numeric_limits<int>::max() / 4;
    // Screen pixels of a cell's graphic on the page, held within the same bounds: a size a cell claims may
    // be any int.
    int PageLength(int pixels) const
    {
        return static_cast<int>(std::clamp(std::round(pixels * ScreenFactor), static_cast<double>(-MaxPrintLength),
                                           static_cast<double>(MaxPrintLength)));
    }

    TVedIvuzedOvuv* FGrid;
    TPrintSettings* FSettings;
    TCanvas* FCanvas;
    TPrintMethod FMethod;
    int FPageTotal;
    bool FSelectedOnly;

    // The canvas objects as they were, put back when the run ends.
    std::unique_ptr<TFont> FSavedFont;
    std::unique_ptr<TBrush> FSavedBrush;
    std::unique_ptr<TPen> FSavedPen;
    int FSavedMapMode = MM_TEXT;

    int W = 0;                    // page width, 0.1 mm
    int H = 0;                    // page height, 0.1 mm, negative
    int S = 0;                    // column spacing
    int U = 0;                    // line unit: an eighth of the print font's line
    int HeaderHeight = 0;         // line of the header font
    int FooterHeight = 0;         // line of the footer font
    int PrintFontSize = 0;        // point size of the print font
    double ScreenFactor = 1.0;    // 0.1 mm per screen pixel
    double ImageZoom = 1.0;       // canvas pixels per pixel of the grid's window, for pictures in markup
    double F = 1.0;               // fit factor
    int HeaderReserve = 0;
    int FooterReserve = 0;
    int Page = 0;                 // P: 0-based over the whole job
    int Strip = 0;
    int PageInStrip = 0;
    bool MoreStrips = false;
    bool RepeatCols = false;      // fixed columns repeat at the left of this strip
    int FixedCols = 0;
    int FixedRows = 0;
    int CachedHeightRow = -1;
    int CachedHeight = 0;
    // Cell sizes measured at scale 1 in this run, by row and column of the print rectangle; X -1 when not yet.
    std::vector<TPoint> FMeasured;
};
