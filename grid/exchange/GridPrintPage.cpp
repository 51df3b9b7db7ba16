// Drawing the grid's pages: a row of cells with background, text and grid lines, the header and footer
// with time, date, page number and title, the frame around a page, and the change to the next page. Only
// the pages of the chosen range touch the canvas; the others are laid out and counted.
#include "grid/exchange/GridPageBuilder.h"

#include "framework/controls/Printers.h"
#include "framework/core/TextCodec.h"
#include "grid/support/Gxutil.h"
#include "grid/support/Sghtmle.h"

#include <algorithm>
#include <cmath>

namespace {

// The plain text a cell prints: markup and formulas give their visible text.
AnsiString PrintableText(TVedIvuzedOvuv* grid, int realCol, int row, AnsiString text)
{
    switch (TextType(text, grid->GetEnableHTML())) {
    case ttHTML:
        return HTMLStrip(text);
    case ttFormula:
        return grid->CalcCell(realCol, row);
    case ttUnicode:
        return WideToAnsi(grid->GetWideCells(realCol, row));
    default:
        return text;
    }
}

// Items at one header or footer position, joined by single blanks: a left position puts a later item in
// front, the others append it.
void AddItem(AnsiString& text, const AnsiString& item, bool left)
{
    if (item.empty())
        return;
    if (text.empty())
        text = item;
    else
        text = left ? item + " " + text : text + " " + item;
}

} // namespace

int TGridPageBuilder::RowPitch(int height) const
{
    return height + height / 8 + 2 * U + FSettings->RowSpacing;
}

TRect TGridPageBuilder::CellRect(int col, int realCol, int row, int y, int pitch) const
{
    const std::vector<int>& widths = FGrid->FPrintColWidth;
    const std::vector<int>& offsets = FGrid->FPrintColOffset;
    const TPoint ext = FGrid->CellExt(realCol, row);
    const int lastCol = std::min(col + std::max(0, ext.X), static_cast<int>(widths.size()) - 1);
    int width = 0;
    for (int c = col; c <= lastCol; ++c)
        width += widths[c] + S;
    int height = (std::max(0, ext.Y) + 1) * pitch;
    if (FSettings->NoAutoSizeRow && ext.Y > 0) {
        height = 0;
        for (int r = row; r <= row + ext.Y && r < FGrid->GetRowCount(); ++r) {
            const int h = static_cast<int>(std::trunc((FGrid->GetRowHeights(r) - 4) * ScreenFactor));
            height += RowPitch(h);
        }
    }
    return TRect(offsets[col], y, offsets[col] + width, y - height);
}

int TGridPageBuilder::PrintRow(int y, int first, int last, int row)
{
    FGrid->FPrintFitScale = F;
    const int pitch = RowPitch(PrintRowHeight(row));
    if (!DrawsPage()) {
        FGrid->FPrintFitScale = 1.0;
        return pitch;
    }
    for (int c = first; c <= last; ++c) {
        if (!PrintColIncluded(c))
            continue;
        const int realCol = FGrid->RemapCol(c);
        const TRect cell = CellRect(c, realCol, row, y, pitch);
        if (FGrid->IsBaseCell(realCol, row))
            PrintCellContent(c, realCol, row, cell, pitch, last);
        PrintCellBorders(realCol, row, cell, pitch, last);
    }
    FGrid->FPrintFitScale = 1.0;
    return pitch;
}

void TGridPageBuilder::PrintCellContent(int col, int realCol, int row, const TRect& cell, int pitch, int last)
{
    TFont savedFont;
    TBrush savedBrush;
    savedFont.Assign(FCanvas->GetFont());
    savedBrush.Assign(FCanvas->GetBrush());

    TFont cellFont;
    TBrush cellBrush;
    TGridDrawState state;
    TColor colorTo = clNone;
    TAlignment hAlign = taLeftJustify;
    TVAlignment vAlign = vtaTop;
    bool wordWrap = FGrid->GetWordWrap();
    FGrid->GetVisualProperties(col, row, state, true, false, true, &cellBrush, colorTo, &cellFont, hAlign, vAlign,
                               wordWrap);
    FCanvas->GetBrush()->Assign(&cellBrush);
    FCanvas->GetFont()->Assign(&cellFont);
    ApplyPrintFont(cellFont.GetSize());

    const AnsiString text = FGrid->HasDataCell(realCol, row)
                                ? AnsiString()
                                : PrintableText(FGrid, realCol, row, FGrid->GetFormattedCell(realCol, row));
    FCanvas->FillRect(cell);
    hAlign = static_cast<TAlignment>(FGrid->GetCellAlignment(realCol, row) & 0xFF);

    // The strip ends at its last column: a cell reaching past the page is cut there.
    const int stripRight = FGrid->FPrintColOffset[last + 1];
    const int right = cell.Right > W ? std::min(cell.Right, stripRight) : cell.Right;
    const TRect clip(cell.Left, cell.Top, right, cell.Bottom);
    FCanvas->GetBrush()->SetStyle(bsClear);

    if (!text.empty()) {
        const int gh = FCanvas->TextHeight("gh");
        const int lineStep = (gh + FSettings->RowSpacing) + (gh + FSettings->RowSpacing) / 8;
        if (wordWrap && FSettings->NoAutoSize) {
            TRect box(cell.Left + static_cast<int>(std::lround(2 * ScreenFactor)) + 4, cell.Top, right - 4,
                      cell.Bottom);
            TTextFormat format{tfWordBreak, tfNoPrefix, tfExpandTabs, tfEditControl};
            if (hAlign == taRightJustify)
                format += tfRight;
            else if (hAlign == taCenter)
                format += tfCenter;
            FCanvas->TextRect(box, text, format);
        } else {
            std::vector<AnsiString> lines;
            AnsiString rest = text;
            while (!rest.empty()) {
                AnsiString line = GetNextLine(rest, FGrid->GetMultilinecells());
                if (FGrid->GetURLShow() && !FGrid->GetURLFull())
                    StripURLProtocol(line);
                lines.push_back(line);
            }
            const int count = static_cast<int>(lines.size());
            int top = cell.Top;
            if (count > 1 && !FGrid->IsXMergedCell(realCol, row) && !FGrid->IsYMergedCell(realCol, row)) {
                const int used = (lineStep - FSettings->RowSpacing) * count;
                if (vAlign == vtaCenter)
                    top -= (pitch - used) / 2;
                else if (vAlign == vtaBottom)
                    top -= pitch - used;
            }
            for (const AnsiString& line : lines) {
                int x = clip.Left + 4;
                if (hAlign == taRightJustify)
                    x = clip.Right - 4 - FCanvas->TextWidth(line);
                else if (hAlign == taCenter)
                    x = clip.Left + (clip.Right - clip.Left - FCanvas->TextWidth(line)) / 2;
                FCanvas->TextRect(clip, x, top, line);
                top -= lineStep - FSettings->RowSpacing;
            }
        }
    }
    FCanvas->GetFont()->Assign(&savedFont);
    FCanvas->GetBrush()->Assign(&savedBrush);
}

void TGridPageBuilder::PrintCellBorders(int realCol, int row, TRect cell, int pitch, int last)
{
    TPen savedPen;
    savedPen.Assign(FCanvas->GetPen());
    TCellBorders sides;
    switch (FSettings->Borders) {
    case pbSingle:
    case pbDouble:
        sides = TCellBorders{cbTop, cbLeft, cbRight, cbBottom};
        break;
    case pbHorizontal:
    case pbAroundHorizontal:
        sides = TCellBorders{cbTop, cbBottom};
        break;
    case pbVertical:
    case pbAroundVertical:
        sides = TCellBorders{cbLeft, cbRight};
        break;
    default:
        break;
    }
    // A merged block shows its outline only.
    const TPoint ext = FGrid->CellExt(realCol, row);
    if (ext.X > 0)
        sides -= TCellBorders{cbLeft, cbRight};
    if (ext.Y > 0)
        sides -= TCellBorders{cbTop, cbBottom};
    if (FGrid->IsYMergedCell(realCol, row) && ext.Y == 0)
        sides -= cbTop;
    if (FGrid->IsXMergedCell(realCol, row) && ext.X == 0)
        sides -= cbLeft;
    if (FGrid->IsBaseCell(realCol, row) && (FSettings->Borders == pbSingle || FSettings->Borders == pbDouble))
        sides += TCellBorders{cbTop, cbLeft};
    FGrid->GetCellPrintBorder(realCol, row, FCanvas->GetPen(), sides);

    if (cell.Bottom < H + FSettings->FooterSize) {
        cell.Bottom = cell.Top - pitch;
        sides -= cbBottom;
    }
    if (cell.Right > W)
        cell.Right = std::min(cell.Right, FGrid->FPrintColOffset[last + 1]);
    if (sides.Contains(cbLeft)) {
        FCanvas->MoveTo(cell.Left, cell.Top);
        FCanvas->LineTo(cell.Left, cell.Bottom);
    }
    if (sides.Contains(cbRight)) {
        FCanvas->MoveTo(cell.Right, cell.Top);
        FCanvas->LineTo(cell.Right, cell.Bottom);
    }
    if (sides.Contains(cbTop)) {
        FCanvas->MoveTo(cell.Left, cell.Top);
        FCanvas->LineTo(cell.Right, cell.Top);
    }
    if (sides.Contains(cbBottom)) {
        FCanvas->MoveTo(cell.Left, cell.Bottom);
        FCanvas->LineTo(cell.Right, cell.Bottom);
    }
    FCanvas->GetPen()->Assign(&savedPen);
}

AnsiString TGridPageBuilder::PageNumberText() const
{
    if (MoreStrips)
        return IntToStr(PageInStrip + 1) + "-" + IntToStr(Strip);
    if (!FSettings->PageNumSep.empty() && FPageTotal > 1)
        return IntToStr(Page + 1 + FSettings->PageNumberOffset) + FSettings->PageNumSep +
               IntToStr(FPageTotal + FSettings->MaxPagesOffset);
    return IntToStr(Page + 1 + FSettings->PageNumberOffset);
}

void TGridPageBuilder::PrintHeaderFooter()
{
    if (!DrawsPage())
        return;
    FGrid->FPrintFitScale = F;

    // Top-left, top-right, top-centre, bottom-left, bottom-right, bottom-centre.
    AnsiString texts[7];
    auto add = [&](TPrintPosition position, const AnsiString& item) {
        if (position == ppNone)
            return;
        AddItem(texts[position], item, position == ppTopLeft || position == ppBottomLeft);
    };
    const TDateTime now = Now();
    add(FSettings->Time, FormatDateTime("hh:nn", now));
    add(FSettings->Date, FormatDateTime(FSettings->DateFormat, now));
    AnsiString pageNumber;
    AddItem(pageNumber, FSettings->PagePrefix, false);
    AddItem(pageNumber, PageNumberText(), false);
    AddItem(pageNumber, FSettings->PageSuffix, false);
    add(FSettings->PageNr, pageNumber);

    TStringList* titleLines = FSettings->GetTitleLines();
    std::vector<AnsiString> moreTitleLines;
    if (!FSettings->TitleText.empty()) {
        add(FSettings->Title, FSettings->TitleText);
    } else if (TextType(StringListToText(titleLines), true) == ttHTML) {
        add(FSettings->Title, HTMLStrip(StringListToText(titleLines)));
    } else if (titleLines->GetCount() > 0) {
        add(FSettings->Title, titleLines->Strings(0));
        for (int k = 1; k < titleLines->GetCount(); ++k)
            moreTitleLines.push_back(titleLines->Strings(k));
    }

    TFont savedFont;
    TBrush savedBrush;
    savedFont.Assign(FCanvas->GetFont());
    savedBrush.Assign(FCanvas->GetBrush());
    FCanvas->GetBrush()->SetStyle(bsClear);

    auto xOf = [&](int position, const AnsiString& text) {
        const int width = FCanvas->TextWidth(text);
        if (position == ppTopLeft || position == ppBottomLeft)
            return FSettings->LeftSize;
        if (position == ppTopRight || position == ppBottomRight)
            return W - width - FSettings->RightSize - 20;
        return (W - width) / 2;
    };
    auto drawBand = [&](TPrintPosition first, TFont* font, int y, int lineHeight) {
        FCanvas->GetFont()->Assign(font);
        ApplyPrintFont(font->GetSize());
        for (int position = first; position < first + 3; ++position)
            if (!texts[position].empty())
                FCanvas->TextOut(xOf(position, texts[position]), y, texts[position]);
        if (FSettings->Title >= first && FSettings->Title < first + 3)
            for (size_t k = 0; k < moreTitleLines.size(); ++k)
                FCanvas->TextOut(xOf(FSettings->Title, moreTitleLines[k]),
                                 y - static_cast<int>(k + 1) * lineHeight, moreTitleLines[k]);
    };
    drawBand(ppTopLeft, FSettings->GetHeaderFont(), -FSettings->HeaderSize, HeaderHeight);
    drawBand(ppBottomLeft, FSettings->GetFooterFont(), H + FooterHeight + U + FSettings->FooterSize, FooterHeight);

    FCanvas->GetFont()->Assign(&savedFont);
    FCanvas->GetBrush()->Assign(&savedBrush);
    FGrid->FPrintFitScale = 1.0;
}

void TGridPageBuilder::PrintPageFrame(int first, int last, int y)
{
    if (!DrawsPage())
        return;
    const std::vector<int>& offsets = FGrid->FPrintColOffset;
    const int x0 = RepeatCols ? offsets[0] : offsets[first];
    const int x1 = offsets[last + 1];
    const int top = -HeaderReserve - FSettings->TitleSpacing;
    const int bottom = y + U / 2;
    const TPrintBorders borders = FSettings->Borders;
    if (borders == pbAround || borders == pbAroundVertical || borders == pbAroundHorizontal) {
        const TBrushStyle style = FCanvas->GetBrush()->GetStyle();
        FCanvas->GetBrush()->SetStyle(bsClear);
        FCanvas->Rectangle(x0, top, x1, bottom);
        FCanvas->GetBrush()->SetStyle(style);
    }
    if (borders == pbDouble || borders == pbHorizontal || borders == pbAroundHorizontal) {
        FCanvas->MoveTo(x0, bottom);
        FCanvas->LineTo(x1, bottom);
    }
    if ((borders == pbDouble || borders == pbVertical || borders == pbAroundVertical) && RepeatCols)
        for (int c = 0; c < FixedCols; ++c) {
            FCanvas->MoveTo(offsets[c], top);
            FCanvas->LineTo(offsets[c], bottom);
        }
}

void TGridPageBuilder::BeginNextPage()
{
    const int next = Page + 2;
    if (next < FGrid->FPrintFromPage || next > FGrid->FPrintToPage)
        return;
    if (FMethod == prPrint && FGrid->FPrintJobPrinter && Page + 1 >= FGrid->FPrintFromPage)
        FGrid->FPrintJobPrinter->NewPage();
    SetMapMode(FCanvas->GetHandle(), MM_LOMETRIC);
    if (Draws() && FGrid->OnPrintPage)
        FGrid->OnPrintPage(FGrid, FCanvas, next, W, H);
}
