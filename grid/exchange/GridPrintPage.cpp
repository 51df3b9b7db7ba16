// Drawing the grid's pages: a row of cells with background, text and grid lines, the header and footer
// with time, date, page number and title, the frame around a page, and the change to the next page. Only
// the pages of the chosen range touch the canvas; the others are laid out and counted.
#include "grid/exchange/GridPageBuilder.h"

#include "framework/controls/Printers.h"
#include "framework/core/TextCodec.h"
#include "grid/core/CellGraphic.h"
#include "grid/support/Gxutil.h"
#include "grid/support/Sghtmle.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// The plain text a cell prints: markup and formulas give their visible text.
AnsiString PrintableText(TVedIvuzedOvuv* grid, int realCol, int row, AnsiString text)
{
    switch (TextType(text, grid->GetEnableHTML())) {
    case ttHTML:
        return HTMLStrip(text);
    case ttFormula:
        return grid->CalcCell(realCol, row);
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
    return height + height / 8 + 2 * U + Bounded(FSettings->RowSpacing);
}

TRect TGridPageBuilder::CellRect(int col, int realCol, int row, int y, int pitch) const
{
    const std::vector<int>& widths = FGrid->FPrintColWidth;
    const std::vector<int>& offsets = FGrid->FPrintColOffset;
    const TPoint ext = FGrid->CellExt(realCol, row);
    const int lastCol = std::min(col + std::max(0, ext.X), static_cast<int>(widths.size()) - 1);
    long long width = 0;
    for (int c = col; c <= lastCol; ++c)
        width = std::clamp(width + widths[c] + S, -LongestBlock, LongestBlock);
    long long height = (std::max(0, ext.Y) + 1LL) * pitch;
    if (FSettings->NoAutoSizeRow && ext.Y > 0) {
        height = 0;
        for (int r = row; r <= row + ext.Y && r < FGrid->GetRowCount(); ++r) {
            const int h = static_cast<int>(std::trunc((FGrid->GetRowHeights(r) - 4) * ScreenFactor));
            height = std::clamp(height + RowPitch(h), -LongestBlock, LongestBlock);
        }
    }
    height = std::clamp(height, -LongestBlock, LongestBlock);
    return TRect(offsets[col], y, offsets[col] + static_cast<int>(width), y - static_cast<int>(height));
}

TRect TGridPageBuilder::PageCut(int col, int realCol, int row, TRect cell, int pitch, int last) const
{
    // A page shows a block down to the footer's room and across to its strip's edge; the rest of the block
    // belongs to the next page or the next strip, and drawn here it would cover the footer or the margin.
    if (cell.Bottom < H + Bounded(FSettings->FooterSize))
        cell.Bottom = cell.Top - pitch;
    if (cell.Right > W || col + std::max(0, FGrid->CellExt(realCol, row).X) > last)
        cell.Right = std::min(cell.Right, FGrid->FPrintColOffset[last + 1]);
    return cell;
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
        PrintCellBorders(c, realCol, row, cell, pitch, first, last);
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

    TCellLook look;
    LoadCellLook(col, row, look);
    FCanvas->GetBrush()->Assign(&look.Brush);

    const AnsiString raw = FGrid->HasDataCell(realCol, row) ? AnsiString() : FGrid->GetFormattedCell(realCol, row);
    const TTextType kind = TextType(raw, FGrid->GetEnableHTML());
    FCanvas->FillRect(PageCut(col, realCol, row, cell, pitch, last));
    look.HAlign = static_cast<TAlignment>(FGrid->GetCellAlignment(realCol, row) & 0xFF);

    TRect textRect = cell;
    if (FSettings->PrintGraphics)
        if (TCellGraphic* graphic = FGrid->GetCellGraphic(realCol, row))
            PrintCellGraphic(graphic, realCol, row, cell, look.HAlign, !raw.empty(), textRect);

    FCanvas->GetBrush()->SetStyle(bsClear);
    int angle = 0;
    const bool rotated = FGrid->IsRotated(realCol, row, angle);
    if (kind == ttHTML) {
        PrintHtml(raw, textRect, look.Font.GetSize());
    } else if (kind == ttRTF) {
        // Rich text lays out in device pixels, as markup does.
        const TRect pixels = EnterPixelUnits(textRect);
        TFont* font = FCanvas->GetFont();
        font->SetSize(static_cast<int>(std::trunc(look.Font.GetSize() * F)));
        FGrid->RTFPaint(realCol, row, pixels, FCanvas);
        SetMapMode(FCanvas->GetHandle(), MM_LOMETRIC);
    } else if (kind == ttUnicode) {
        PrintWideText(FGrid->GetWideCells(realCol, row), cell, textRect, last, look.HAlign, look.WordWrap);
    } else {
        const AnsiString text = PrintableText(FGrid, realCol, row, raw);
        if (!text.empty())
            PrintText(text, realCol, row, cell, textRect, pitch, last, look.HAlign, look.VAlign, look.WordWrap,
                      rotated ? angle : 0);
    }
    FCanvas->GetFont()->Assign(&savedFont);
    FCanvas->GetBrush()->Assign(&savedBrush);
    if (FGrid->OnCustomCellDraw)
        FireCustomCellDraw(realCol, row, TRect(cell.Left, cell.Top, cell.Right, cell.Top - pitch));
}

void TGridPageBuilder::PrintWideText(const WideString& text, const TRect& cell, TRect textRect, int last,
                                     TAlignment hAlign, bool wordWrap)
{
    if (text.empty())
        return;
    const int stripRight = FGrid->FPrintColOffset[last + 1];
    if (textRect.Right > W)
        textRect.Right = std::min(textRect.Right, stripRight);
    TRect box(textRect.Left + static_cast<int>(std::lround(2 * ScreenFactor)), textRect.Top, textRect.Right,
              cell.Bottom);
    TTextFormat format{tfNoPrefix};
    if (hAlign == taRightJustify)
        format += tfRight;
    else if (hAlign == taCenter)
        format += tfCenter;
    if (wordWrap)
        format += tfWordBreak;
    FCanvas->TextRect(box, text, format);
}

void TGridPageBuilder::PrintText(const AnsiString& text, int realCol, int row, const TRect& cell, TRect textRect,
                                 int pitch, int last, TAlignment hAlign, TVAlignment vAlign, bool wordWrap, int angle)
{
    // The strip ends at its last column: a cell reaching past the page is cut there.
    const int stripRight = FGrid->FPrintColOffset[last + 1];
    const bool pastPage = textRect.Right > W;
    if (pastPage)
        textRect.Right = std::min(textRect.Right, stripRight);
    // A graphic at either side has taken its part of the cell: the text keeps to what it left.
    const TRect clip(textRect.Left, cell.Top, textRect.Right, cell.Bottom);
    const int gh = FCanvas->TextHeight("gh");
    const int lineStep = (gh + Bounded(FSettings->RowSpacing)) + (gh + Bounded(FSettings->RowSpacing)) / 8;

    if (wordWrap && FSettings->NoAutoSize && angle == 0) {
        TRect box(textRect.Left + static_cast<int>(std::lround(2 * ScreenFactor)) + 4, textRect.Top,
                  textRect.Right - 4, textRect.Bottom);
        TTextFormat format{tfWordBreak, tfNoPrefix, tfExpandTabs, tfEditControl};
        if (hAlign == taRightJustify)
            format += tfRight;
        else if (hAlign == taCenter)
            format += tfCenter;
        FCanvas->TextRect(box, text, format);
        return;
    }

    std::vector<AnsiString> lines;
    AnsiString rest = text;
    while (!rest.empty()) {
        AnsiString line = GetNextLine(rest, FGrid->GetMultilinecells());
        if (FGrid->GetURLShow() && !FGrid->GetURLFull())
            StripURLProtocol(line);
        lines.push_back(line);
    }
    const int count = static_cast<int>(lines.size());

    if (angle != 0) {
        // The text turned about its start, its bounding box placed in the cell by the alignments. Further
        // lines follow the first across the direction of reading, as unturned lines follow downwards;
        // written at the places of unturned lines they would cross each other.
        int widest = 0;
        for (const AnsiString& line : lines)
            widest = std::max(widest, FCanvas->TextWidth(line));
        const int lineGap = lineStep - Bounded(FSettings->RowSpacing);
        const int blockHeight = count == 1 ? lineStep : lineStep + (count - 1) * lineGap;
        const double radians = angle * std::numbers::pi / 180.0;
        const double c = std::cos(radians), s = std::sin(radians);
        const int wc = std::abs(static_cast<int>(std::trunc(c * widest)));
        const int hs = std::abs(static_cast<int>(std::trunc(s * blockHeight)));
        const int ws = std::abs(static_cast<int>(std::trunc(s * widest)));
        const int hc = std::abs(static_cast<int>(std::trunc(c * blockHeight)));
        TRect box(textRect.Left, textRect.Top, clip.Right, textRect.Top - pitch - Bounded(FSettings->RowSpacing));
        const TPoint ext = FGrid->CellExt(realCol, row);
        if (FGrid->IsYMergedCell(realCol, row) && ext.Y > 0)
            box.Bottom -= static_cast<int>(std::clamp(
                static_cast<long long>(ext.Y) * (pitch + Bounded(FSettings->RowSpacing)), -LongestBlock, LongestBlock));
        const TPoint start = TVedIvuzedOvuv::PlaceRotatedText(box, hAlign, vAlign, angle, wc, hs, -ws, -hc);
        const int savedOrientation = FCanvas->GetFont()->GetOrientation();
        FCanvas->GetFont()->SetOrientation(angle * 10);
        for (int k = 0; k < count; ++k) {
            // Across the reading direction (cos, sin) on a page whose y runs upwards: (sin, -cos).
            const int x = start.X + static_cast<int>(std::lround(k * lineGap * s));
            const int y = start.Y - static_cast<int>(std::lround(k * lineGap * c));
            FCanvas->TextRect(clip, x, y, lines[k]);
        }
        FCanvas->GetFont()->SetOrientation(savedOrientation);
        return;
    }

    if (count == 1 && FGrid->GetEnhTextSize() && FSettings->NoAutoSize) {
        // The grid's text offset, and an ellipsis where the line is cut.
        const TPoint offset = FGrid->GetXYOffset();
        TRect box(textRect.Left + offset.X, textRect.Top - offset.Y, clip.Right,
                  textRect.Top - pitch - Bounded(FSettings->RowSpacing));
        TTextFormat format{tfSingleLine, tfNoPrefix, tfEditControl, tfEndEllipsis};
        if (hAlign == taRightJustify)
            format += tfRight;
        else if (hAlign == taCenter)
            format += tfCenter;
        FCanvas->TextRect(box, lines[0], format);
        return;
    }

    int top = textRect.Top;
    if (count > 1 && !FGrid->IsXMergedCell(realCol, row) && !FGrid->IsYMergedCell(realCol, row)) {
        // A graphic above or under the text leaves it the rest of the row; lines that do not fit there start
        // at its top rather than above the cell.
        const int used = (lineStep - Bounded(FSettings->RowSpacing)) * count;
        const int room = textRect.Top - textRect.Bottom;
        const bool shared = room != cell.Top - cell.Bottom;
        int free = (shared ? room : pitch) - used;
        if (shared)
            free = std::max(free, 0);
        if (vAlign == vtaCenter)
            top -= free / 2;
        else if (vAlign == vtaBottom)
            top -= free;
    }
    for (const AnsiString& line : lines) {
        int x = clip.Left + 4;
        if (hAlign == taRightJustify)
            x = clip.Right - 4 - FCanvas->TextWidth(line);
        else if (hAlign == taCenter)
            x = clip.Left + (clip.Right - clip.Left - FCanvas->TextWidth(line)) / 2;
        FCanvas->TextRect(clip, x, top, line);
        top -= lineStep - Bounded(FSettings->RowSpacing);
    }
}

void TGridPageBuilder::PrintCellGraphic(TCellGraphic* graphic, int realCol, int row, const TRect& cell,
                                        TAlignment hAlign, bool hasText, TRect& textRect)
{
    const TCellType type = graphic->CellType;
    const bool checkKind = type == ctCheckBox || type == ctDataCheckBox || type == ctVirtCheckBox || type == ctRowCheckBox;
    const bool drawn = checkKind || type == ctBitmap || type == ctIcon || type == ctImageList || type == ctDataImage ||
                       type == ctImages || type == ctPicture || type == ctFilePicture || type == ctProgress ||
                       type == ctProgressPie;
    const int width = cell.Right - cell.Left;
    const int height = cell.Top - cell.Bottom;
    const TPoint screen = FGrid->GetPrintGraphicSize(realCol, row, width, height, ScreenFactor);
    int gw = PageLength(screen.X);
    int gh = PageLength(screen.Y);
    if (type == ctProgressPie) {
        // Beside a text the pie counts no height in the row's measure, yet it is drawn whole at its screen
        // size, as high as the cell allows.
        const int side = std::min(static_cast<int>(std::lround(20 * ScreenFactor)), height);
        gw = gh = side;
    }

    TRect box;
    switch (graphic->CellHAlign) {
    case haLeft:
    case haBeforeText:
        box.Left = cell.Left + static_cast<int>(std::lround(ScreenFactor));
        box.Right = box.Left + gw;
        textRect.Left = box.Right;
        break;
    case haRight:
    case haAfterText:
        box.Left = cell.Right - gw;
        box.Right = cell.Right;
        textRect.Right = box.Left;
        break;
    case haCenter:
        box.Left = cell.Left + (width - gw) / 2;
        box.Right = box.Left + gw;
        break;
    case haFull:
        box.Left = cell.Left;
        box.Right = cell.Right;
        break;
    }
    switch (graphic->CellVAlign) {
    case vaTop:
        box.Top = cell.Top;
        box.Bottom = cell.Top - gh;
        break;
    case vaBottom:
        box.Top = cell.Bottom + gh;
        box.Bottom = cell.Bottom;
        break;
    case vaCenter:
        box.Top = cell.Top - (height - gh) / 2;
        box.Bottom = box.Top - gh;
        break;
    case vaUnderText:
        box.Top = cell.Bottom + gh;
        box.Bottom = cell.Bottom;
        textRect.Bottom += gh;
        break;
    case vaAboveText:
        box.Top = cell.Top;
        box.Bottom = cell.Top - gh;
        textRect.Top -= gh;
        break;
    case vaFull:
        box.Top = cell.Top;
        box.Bottom = cell.Bottom;
        break;
    }
    if (checkKind && !hasText) {
        // A lone check box follows the cell's alignment.
        if (hAlign == taRightJustify) {
            box = TRect(cell.Right - gw, box.Top, cell.Right, box.Bottom);
            textRect.Right = box.Left;
        } else if (hAlign == taCenter) {
            box = TRect(cell.Left + (width - gw) / 2, box.Top, cell.Left + (width - gw) / 2 + gw, box.Bottom);
        }
    }
    if (checkKind) {
        gh = PageLength(FGrid->GetCellGraphicSize(realCol, row).Y);
        box.Bottom = box.Top - gh;
    } else if (type == ctProgress) {
        // The bar takes the cell from its place to the right edge, as on screen; the row was not measured for
        // the bar's screen height, so it keeps to the cell's height.
        box.Top = cell.Top;
        box.Bottom = cell.Bottom;
        box.Right = cell.Right;
    }
    // The graphic keeps to its cell, as on screen, and to the page: what overhangs either is cut off, and the
    // bitmap below holds only the part that shows.
    const TRect whole = box;
    box.Left = std::max({box.Left, cell.Left, 0});
    box.Right = std::min({box.Right, cell.Right, W});
    box.Top = std::min({box.Top, cell.Top, 0});
    box.Bottom = std::max({box.Bottom, cell.Bottom, H});
    if (!drawn || box.Right <= box.Left || box.Top <= box.Bottom)
        return;

    // The screen's drawing of the graphic, in screen pixels on a bitmap of the cell's colour that is scaled
    // onto the box. The bitmap has as many pixels as the page gives the box (up to four per screen pixel),
    // its canvas scaled to match, so lines and text stay sharp.
    auto pixels = [this](int units) { return static_cast<int>(std::lround(units / ScreenFactor)); };
    const int bw = std::max(1, pixels(box.Right - box.Left));
    const int bh = std::max(1, pixels(box.Top - box.Bottom));
    const int scale = std::clamp(static_cast<int>(std::lround(ImageZoom)), 1, 4);
    TBitmap bitmap;
    bitmap.SetWidth(bw * scale);
    bitmap.SetHeight(bh * scale);
    TCanvas* target = bitmap.GetCanvas();
    target->GetBrush()->SetColor(FCanvas->GetBrush()->GetColor());
    target->FillRect(TRect(0, 0, bw * scale, bh * scale));
    if (scale > 1) {
        HDC dc = target->GetHandle();
        SetMapMode(dc, MM_ANISOTROPIC);
        SetWindowExtEx(dc, 1, 1, nullptr);
        SetViewportExtEx(dc, scale, scale, nullptr);
    }
    target->GetFont()->Assign(FGrid->GetFont());
    // The whole graphic's place on that bitmap: the part cut off at the left or top lies before its origin.
    const int ww = std::max(1, pixels(whole.Right - whole.Left));
    const int wh = std::max(1, pixels(whole.Top - whole.Bottom));
    const TPoint origin(-pixels(box.Left - whole.Left), -pixels(whole.Top - box.Top));
    const TRect area(origin.X, origin.Y, origin.X + ww, origin.Y + wh);
    if (checkKind) {
        bool checked = false;
        FGrid->GetCheckBoxState(realCol, row, checked);
        const Rudiviz::TControlStyle style = FGrid->GetControlLook()->GetControlStyle() == csFlat ? csFlat : csClassic;
        FGrid->DrawCheck(target, area, checked, true, style);
    } else if (type == ctProgressPie) {
        DrawProgressPie(target, area, graphic->CellColor, graphic->CellAngle, false);
    } else {
        FGrid->DrawGraphicInBox(target, realCol, row, area, area, graphic, ww, wh, TGridDrawState(), hAlign, vtaTop);
    }
    PrintBitmap(FCanvas, box, &bitmap);
}

TRect TGridPageBuilder::EnterPixelUnits(const TRect& rect)
{
    HDC dc = FCanvas->GetHandle();
    TPoint corners[2] = {TPoint(rect.Left, rect.Top), TPoint(rect.Right, rect.Bottom)};
    LPtoDP(dc, corners, 2);
    SetMapMode(dc, MM_TEXT);
    DPtoLP(dc, corners, 2);
    return TRect(corners[0].X, corners[0].Y, corners[1].X, corners[1].Y);
}

void TGridPageBuilder::PrintHtml(const AnsiString& markup, const TRect& rect, int pointSize)
{
    // Markup lays out in device pixels: the rectangle goes there, the canvas into pixel units.
    const TRect pixels = EnterPixelUnits(rect);
    TFont* font = FCanvas->GetFont();
    const int savedHeight = font->GetHeight();
    font->SetSize(static_cast<int>(std::trunc(pointSize * F)));
    const TBrushStyle savedStyle = FCanvas->GetBrush()->GetStyle();
    FCanvas->GetBrush()->SetStyle(bsClear);
    AnsiString anchor, plain, focusedHref, title, controlId, controlValue, controlType;
    int extentX = 0, extentY = 0, anchorCount = 0, anchorNumber = 0;
    TRect anchorRect, controlRect;
    HTMLDrawEx(FCanvas, markup, pixels, FGrid->GetGridImages(),
               0, 0, -1, -1, 1, false, false, true, false, true, false, true, false, ImageZoom, FGrid->GetURLColor(),
               clNone, clNone, clGray, anchor, plain, focusedHref, title, extentX, extentY, anchorCount, anchorNumber,
               anchorRect, controlRect, controlId, controlValue, controlType, FGrid->FImageCache,
               FGrid->GetPictureContainer(), 0);
    FCanvas->GetBrush()->SetStyle(savedStyle);
    font->SetHeight(savedHeight);
    SetMapMode(FCanvas->GetHandle(), MM_LOMETRIC);
}

TPoint TGridPageBuilder::MeasureHtml(const AnsiString& markup, int width, int pointSize)
{
    HDC dc = FCanvas->GetHandle();
    TPoint corner(width, 0);
    LPtoDP(dc, &corner, 1);
    TPoint origin(0, 0);
    LPtoDP(dc, &origin, 1);
    const int limit = width > 0 ? std::max(1, corner.X - origin.X) : 0xFFFF;
    SetMapMode(dc, MM_TEXT);
    TFont* font = FCanvas->GetFont();
    const int savedHeight = font->GetHeight();
    font->SetSize(static_cast<int>(std::trunc(pointSize * F)));
    AnsiString anchor, plain, focusedHref, title, controlId, controlValue, controlType;
    int extentX = 0, extentY = 0, anchorCount = 0, anchorNumber = 0;
    TRect anchorRect, controlRect;
    HTMLDrawEx(FCanvas, markup, TRect(0, 0, limit, 0xFFFF), FGrid->GetGridImages(), 0, 0, -1, -1, 1, false, true,
               true, false, true, false, true, false, ImageZoom, FGrid->GetURLColor(), clNone, clNone, clGray, anchor,
               plain, focusedHref, title, extentX, extentY, anchorCount, anchorNumber, anchorRect, controlRect,
               controlId, controlValue, controlType, FGrid->FImageCache, FGrid->GetPictureContainer(), 0);
    font->SetHeight(savedHeight);
    SetMapMode(dc, MM_LOMETRIC);
    TPoint extent[2] = {TPoint(0, 0), TPoint(extentX, extentY)};
    DPtoLP(dc, extent, 2);
    return TPoint(std::abs(extent[1].X - extent[0].X), std::abs(extent[1].Y - extent[0].Y));
}

void TGridPageBuilder::FireCustomCellDraw(int realCol, int row, const TRect& rect)
{
    // The program draws in device pixels with the print font's size.
    const TRect pixels = EnterPixelUnits(rect);
    TFont* font = FCanvas->GetFont();
    const int savedHeight = font->GetHeight();
    font->SetSize(FSettings->GetFont()->GetSize());
    FGrid->OnCustomCellDraw(FGrid, FCanvas, realCol, row, TGridDrawState(), pixels, true);
    font->SetHeight(savedHeight);
    SetMapMode(FCanvas->GetHandle(), MM_LOMETRIC);
}

void TGridPageBuilder::PrintCellBorders(int col, int realCol, int row, TRect cell, int pitch, int first, int last)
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
    const TCellBorders kindSides = sides;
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
    // The base cell draws the block's top and left side. Its background covers the line the cell before it
    // drew on that edge, so without them a block would lose the side its neighbours show.
    if (FGrid->IsBaseCell(realCol, row))
        sides += kindSides * TCellBorders{cbTop, cbLeft};
    // A block cut by a strip's edge is closed there on each strip it reaches.
    if (col + std::max(0, ext.X) > last)
        sides += kindSides * TCellBorders{cbRight};
    if (col == first && FGrid->BaseCell(realCol, row).X != realCol)
        sides += kindSides * TCellBorders{cbLeft};
    FGrid->GetCellPrintBorder(realCol, row, FCanvas->GetPen(), sides);

    if (cell.Bottom < H + Bounded(FSettings->FooterSize))
        sides -= cbBottom;
    cell = PageCut(col, realCol, row, cell, pitch, last);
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
        return IntToStr(static_cast<Int64>(Page) + 1 + FSettings->PageNumberOffset) + FSettings->PageNumSep +
               IntToStr(static_cast<Int64>(FPageTotal) + FSettings->MaxPagesOffset);
    return IntToStr(static_cast<Int64>(Page) + 1 + FSettings->PageNumberOffset);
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
    AnsiString htmlTitle;
    if (!FSettings->TitleText.empty()) {
        add(FSettings->Title, FSettings->TitleText);
    } else if (TextType(StringListToText(titleLines), true) == ttHTML) {
        htmlTitle = StringListToText(titleLines);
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
            return Bounded(FSettings->LeftSize);
        if (position == ppTopRight || position == ppBottomRight)
            return W - width - Bounded(FSettings->RightSize) - 20;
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
    drawBand(ppTopLeft, FSettings->GetHeaderFont(), -Bounded(FSettings->HeaderSize), HeaderHeight);
    drawBand(ppBottomLeft, FSettings->GetFooterFont(), H + FooterHeight + U + Bounded(FSettings->FooterSize), FooterHeight);
    // A title in markup is laid out as markup: at the top from the header line to the page's right edge, at
    // the bottom in the band of the footer margin.
    if (!htmlTitle.empty() && FSettings->Title != ppNone) {
        const bool top = FSettings->Title == ppTopLeft || FSettings->Title == ppTopRight ||
                         FSettings->Title == ppTopCenter;
        TFont* font = top ? FSettings->GetHeaderFont() : FSettings->GetFooterFont();
        FCanvas->GetFont()->Assign(font);
        const TRect band = top ? TRect(Bounded(FSettings->LeftSize), -Bounded(FSettings->HeaderSize), W, -HeaderReserve)
                               : TRect(Bounded(FSettings->LeftSize), H + Bounded(FSettings->FooterSize), W, H);
        PrintHtml(htmlTitle, band, font->GetSize());
    }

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
    const int top = -HeaderReserve - Bounded(FSettings->TitleSpacing);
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
