// The inside of one string-grid cell: its font, colours and alignment from all their sources (grid, band,
// fixed area, cell record, colour event, selection), the fixed-cell looks, the row indicator and modified
// marker, the text in its kinds (plain, markup, rich text, encoded Unicode, formula result), borders, the
// sort mark, background pictures and gradients, the selection and focus rectangles, and the cell graphic at
// its place. Cells are read by real column and display row.
#include "grid/core/Rudiviz.h"

#include "framework/graphics/Gdi.h"
#include "framework/graphics/ImgList.h"
#include "grid/support/Gxobj.h"
#include "grid/support/Gxutil.h"
#include "grid/support/Gxxpvs.h"
#include "grid/support/Sghtmle.h"

#include <algorithm>
#include <cstdint>

namespace {

// Any value other than right or centre falls through to DT_LEFT, so the result holds exactly one
// horizontal flag, ready to be or-ed into a DrawText format.
constexpr UINT HAlignFormat(TAlignment align)
{
    return align == taRightJustify ? DT_RIGHT : align == taCenter ? DT_CENTER : DT_LEFT;
}

// Where a line of the given width drawn into rect with the alignment stands, as the text drawing places it.
TRect InkSpan(const TRect& rect, int width, TAlignment align)
{
    const int left = align == taRightJustify ? rect.Right - width
                     : align == taCenter     ? rect.Left + (rect.Right - rect.Left - width) / 2
                                             : rect.Left;
    return TRect(left, rect.Top, left + width, rect.Bottom);
}

// DrawText honours DT_VCENTER and DT_BOTTOM only together with DT_SINGLELINE, so for text broken
// into several lines these two flags have no effect.
constexpr UINT VAlignFormat(TVAlignment align)
{
    return align == vtaCenter ? DT_VCENTER : align == vtaBottom ? DT_BOTTOM : DT_TOP;
}

// Two forms count: a leading "=", or the two characters "|\" followed by any one character and
// then "=", as in "|\x=A1". The size test comes first so that index 3 is read only when it exists.
bool IsFormula(const AnsiString& text)
{
    return (!text.empty() && text[0] == '=') || (text.size() > 3 && text.compare(0, 2, "|\\") == 0 && text[3] == '=');
}

}  // namespace

// Gives the index to use in FRowSelectList for a row on display. Only with both row options on
// does it go through RemapRowInv; otherwise list index and display row are the same. Each lookup
// of a row mark must use this index, or colours and marks would come from different rows.
int TVedIvuzedOvuv::PaintSelectionRow(int row) const
{
    return FMouseActions->DisjunctRowSelect && FMouseActions->RowSelectPersistent ? RemapRowInv(row) : row;
}

// With 10 columns of which 2 are fixed on the right, display columns 8 and 9 qualify. The first
// test matters, because without it a count of 0 would make any column past the end qualify too.
// The argument is a display column, not a real one.
bool TVedIvuzedOvuv::IsRightFixedCol(int displayCol) const
{
    return FFixedRightCols > 0 && displayCol >= GetColCount() - FFixedRightCols;
}

// A cell is fixed when GetCellFixed says so or when it lies in the left columns or top rows. Right
// fixed columns and footer rows don't count by themselves: GetVisualProperties gives them the
// fixed colour, but not the gdFixed state.
bool TVedIvuzedOvuv::IsFixedForPaint(int displayCol, int row)
{
    bool fixed = false;
    GetCellFixed(RemapCol(displayCol), row, fixed);
    return fixed || displayCol < GetFixedColsEx() || row < GetFixedRowsEx();
}

// ---- visual properties ----

void TVedIvuzedOvuv::GetVisualProperties(int col, int row, TGridDrawState& state, bool print, bool useSelection,
                                         bool remap, TBrush* brush, TColor& colorTo, TFont* font, TAlignment& hAlign,
                                         TVAlignment& vAlign, bool& wordWrap)
{
    // From here on col stays the display column, used for areas, bands and selection, while
    // realCol is used to find the cell's record. With remap off the caller's col serves as both.
    const int realCol = remap ? RemapCol(col) : col;
    const int fixedCols = GetFixedColsEx(), fixedRows = GetFixedRowsEx();
    const bool fixedArea = col < fixedCols || row < fixedRows;
    const bool printFonts = print && !FPrintSettings->UseDisplayFont;
    // The sources are applied from general to specific, each overwriting the one before: area
    // font, record, band or fixed colour, fixed look, colour event, selection. Moving a step
    // changes which source wins.
    if (fixedArea)
        font->Assign(printFonts ? FPrintSettings->GetFixedFont() : FFixedFont);
    else
        font->Assign(printFonts ? FPrintSettings->GetFont() : GetFont());
    // clNone stands for "no colour chosen yet". It is tested further down to decide whether band
    // and area colours apply, so the brush must be cleared before the record is read.
    brush->SetColor(clNone);
    colorTo = clNone;

    // A block's attributes are its base cell's (a block shows from another of its cells when its base
    // column is hidden).
    int attrCol = realCol, attrRow = row;
    // Null means the cell has no attributes of its own. After the switch to a base cell the lookup
    // is repeated and can again give null, hence the separate test before the record is used.
    const TCellProperties* record = FRecords.Find(realCol, row);
    if (record && !record->IsBaseCell) {
        const TPoint base = record->GetBaseCell(realCol, row);
        attrCol = base.X;
        attrRow = base.Y;
        record = FRecords.Find(base.X, base.Y);
    }
    if (record) {
        if (record->BrushColor != clNone)
            brush->SetColor(record->BrushColor);
        record->ApplyFont(font);
        wordWrap = record->WordWrap;
        colorTo = record->BrushColorTo;
    }

    const int colCount = GetColCount(), rowCount = GetRowCount();
    // A record with its own brush colour skips this whole block, so bands and the fixed-area
    // colour don't touch it. Otherwise the grid colour is the start, and bands or the fixed colour
    // replace it.
    if (brush->GetColor() == clNone) {
        brush->SetColor(GetColor());
        // The right fixed columns are the last shown ones, whichever real columns are hidden.
        const bool normal = col >= fixedCols && col < colCount - FFixedRightCols && row >= fixedRows &&
                            row < rowCount - FFixedFooters;
        // On screen active bands always apply; on paper only if the bands' print setting is on.
        // Fixed rows and columns, right fixed columns and footers are left out through normal.
        if (FBands->GetActive() && (FBands->GetPrint() == print || !print) && normal) {
            const std::int64_t length = FBands->GetTotalLength();
            // Guards the remainder below against division by zero. Rows are counted from the first
            // non-fixed row: with a total length of 3 and a primary length of 2, offsets 0 and 1
            // are primary, 2 is secondary, and 3 starts over.
            if (length < 1)
                brush->SetColor(GetColor());
            else if ((row - fixedRows) % length < FBands->GetPrimaryLength())
                brush->SetColor(FBands->GetPrimaryColor());
            else
                brush->SetColor(FBands->GetSecondaryColor());
        }
        if (fixedArea || IsRightFixedCol(col) || row >= rowCount - FFixedFooters)
            brush->SetColor(GetFixedColor());
    }

    const bool fixed = IsFixedForPaint(col, row);
    // On screen a fixed cell gets the fixed colour and font even when its record set others; when
    // printing, the record's values stay. gdFixed is added to the caller's state, and
    // DrawCellContent relies on it to recognise fixed cells.
    if (fixed && !print) {
        brush->SetColor(GetFixedColor());
        font->Assign(FFixedFont);
        state += gdFixed;
    }

    // Called with the base cell, so that all cells of a block ask for the same colours. It comes
    // after the static sources and before the selection: a handler can recolour a fixed cell, but
    // shown selection colours override it.
    if (print)
        GetCellPrintColor(attrCol, attrRow, state, brush, font);
    else
        GetCellColor(attrCol, attrRow, state, brush, font);

    auto applySelection = [&] {
        brush->SetColor(FSelectionColor);
        colorTo = FSelectionColorTo;
        font->SetColor(FSelectionTextColor);
    };
    const TMouseActions* mouse = FMouseActions;
    if (!print && useSelection && FShowSelection && !fixed) {
        // Rows and columns picked one by one: their marks decide, the rectangle only while a fresh pick
        // is being dragged.
        auto disjunct = [&](bool marked, bool current) {
            // A marked row or column shows selected, except the current one during a drag, which
            // is left to the drag. The state is built anew rather than added to, so other flags
            // such as gdFocused are dropped and the cell takes the selection colours like its
            // neighbours.
            if ((!FDragSelecting || !current) && marked) {
                state = TGridDrawState() + gdSelected;
                applySelection();
            } else if (FDragSelecting && !marked && state.Contains(gdSelected)) {
                state = TGridDrawState() + gdSelected;
                applySelection();
            }
        };
        if (mouse->DisjunctRowSelect) {
            const int index = PaintSelectionRow(row);
            // The mark list can be shorter than the grid, so the index is checked before the entry
            // is read. An index past the end and a null entry both mean that the row isn't marked.
            disjunct(index < FRowSelectList->Count() && FRowSelectList->Get(index) != nullptr, row == GetRow());
        }
        if (mouse->DisjunctColSelect)
            disjunct(col < FColSelectList->Count() && FColSelectList->Get(col) != nullptr, col == GetCol());
        // The plain rectangle counts only when neither rows nor columns are picked one by one.
        // Here gdSelected is added and the other flags stay, so the current cell keeps its
        // gdFocused. The second branch colours cells that arrive already selected while a drag is
        // going on.
        if (!mouse->DisjunctRowSelect && !mouse->DisjunctColSelect && IsSelected(col, row)) {
            applySelection();
            state += gdSelected;
        } else if (state.Contains(gdSelected) && FDragSelecting) {
            applySelection();
            state += gdSelected;
        }
        if (mouse->DisjunctCellSelect) {
            // With single cells picked, the list of cells has the last word. A current cell that
            // isn't in it loses gdSelected and goes back to the grid's own brush and text colour,
            // even if a step above had coloured it as selected.
            if (GetSelectedCells(col, row)) {
                applySelection();
                state += gdSelected;
            } else if (col == GetCol() && row == GetRow()) {
                state -= gdSelected;
                brush->SetColor(GetColor());
                font->SetColor(GetFont()->GetColor());
            }
        }
    }

    // Called after the record was read, so its answer can replace the record's word wrap. The
    // value the caller passed in stands if neither changes it.
    GetCellWordWrap(attrCol, attrRow, wordWrap);
    // The low byte holds the horizontal and the high byte the vertical alignment, as
    // GetCellAlignment packs them. Horizontal 2 with vertical 1 travels as 0x0102 and is split
    // again here.
    const Word alignment = GetCellAlignment(attrCol, attrRow);
    hAlign = static_cast<TAlignment>(alignment & 0xFF);
    vAlign = static_cast<TVAlignment>(alignment >> 8);
}

// The sources rise in priority: left as the default, right for numbers if automatic alignment is
// on, then the record, then GetCellAlign. A cell that has a record takes the record's alignment,
// so the automatic one shows only on cells without a record.
Word TVedIvuzedOvuv::GetCellAlignment(int col, int row)
{
    TVAlignment vAlign = FVAlignment;
    TAlignment hAlign = taLeftJustify;
    if (FAutoNumAlign) {
        AnsiString text = GetCellEx(col, row);
        // A formula is judged by its value and not by its own text, so one that gives a number
        // lines up with typed numbers. The comparison with atString relies on the enum order:
        // every type declared before it is right-aligned.
        if (IsFormula(text))
            text = CalcCell(col, row);
        if (IsType(Trim(text)) < atString)
            hAlign = taRightJustify;
    }
    if (const TCellProperties* record = FRecords.Find(col, row))
        hAlign = record->Alignment;
    GetCellAlign(col, row, hAlign, vAlign);
    return static_cast<Word>(static_cast<int>(hAlign) | (static_cast<int>(vAlign) << 8));
}

// Works out the space the graphic needs and whether the text is drawn beside it. Without a graphic
// it returns null with size 0 by 0, left and top placement and text drawn, so a caller can use the
// results without a case of its own. The column is a real one.
TCellGraphic* TVedIvuzedOvuv::GetGraphicDetails(int col, int row, int& width, int& height, bool& drawText,
                                                TCellHAlign& hAlign, TCellVAlign& vAlign)
{
    width = height = 0;
    drawText = true;
    hAlign = haLeft;
    vAlign = vaTop;
    TCellGraphic* graphic = GetCellGraphic(col, row);
    if (!graphic)
        return nullptr;
    const int checkSize = FControlLook->GetCheckSize();
    switch (graphic->CellType) {
    case ctBitmap:
        if (TBitmap* bitmap = graphic->GetBitmap()) {
            width = bitmap->GetWidth();
            height = bitmap->GetHeight();
        }
        break;
    case ctIcon:
        if (TIcon* icon = graphic->GetIcon()) {
            width = icon->GetWidth();
            height = icon->GetHeight();
        }
        break;
    case ctImageList:
    case ctDataImage:
        // Without an image list the size stays 0 by 0, but the text decision below is made all the
        // same: a ctDataImage cell shows no text either way.
        if (FGridImages) {
            width = FGridImages->GetWidth();
            height = FGridImages->GetHeight();
        }
        drawText = graphic->CellType == ctImageList;
        break;
    case ctCheckBox:
        width = height = checkSize;
        break;
    case ctDataCheckBox:
    case ctVirtCheckBox:
    case ctRowCheckBox:
        width = height = checkSize;
        drawText = false;
        break;
    case ctImages:
        if (FGridImages && graphic->GetImages()) {
            // CellBoolean lays the images side by side, otherwise they are stacked. Three images
            // of 16 by 16 need 48 by 16 in the first case and 16 by 48 in the second.
            const int count = graphic->GetImages()->Count();
            width = graphic->CellBoolean ? count * FGridImages->GetWidth() : FGridImages->GetWidth();
            height = graphic->CellBoolean ? FGridImages->GetHeight() : count * FGridImages->GetHeight();
        }
        break;
    case ctPicture:
    case ctFilePicture: {
        // CellSize needs the display column while this method works with the real one, hence the
        // conversion. The picture's size depends on the cell's size and on whether the cell also
        // holds text.
        const TPoint size = CellSize(DisplColIndex(col), row);
        const TPoint picture = graphic->GetPictureSize(size.X, size.Y, !GetCellEx(col, row).empty());
        width = picture.X;
        height = picture.Y;
        break;
    }
    case ctButton:
    case ctBitButton:
        // A button keeps its size in CellIndex, the width in the low 16 bits and the height in the
        // high 16. 0x00140050 is a button 80 wide and 20 high.
        width = graphic->CellIndex & 0xFFFF;
        height = (graphic->CellIndex >> 16) & 0xFFFF;
        break;
    case ctProgressPie:
        width = height = 20;
        break;
    case ctRotated:
    case ctRadio:
    case ctProgress:
    case ctRangeIndicator:
        // These kinds replace the text and report a size of 0 by 0, so nothing may be worked out
        // from graphicW or graphicH for them.
        drawText = false;
        break;
    default:
        break;
    }
    hAlign = graphic->CellHAlign;
    vAlign = graphic->CellVAlign;
    return graphic;
}

// ---- one cell ----

void TVedIvuzedOvuv::DrawCell(int ACol, int ARow, const TRect& ARect, TGridDrawState AState)
{
    // A hidden selection shows no cell selected or focused.
    if (SelectionOff()) {
        AState -= gdSelected;
        AState -= gdFocused;
    }
    TBaseGrid::DrawCell(ACol, ARow, ARect, AState);
}

// Paints in layers, later ones over earlier ones: fixed background, indicator and markers,
// content, borders, fixed edges, tree lines, graphic, event handlers, focus rectangle. rect is a
// working copy that is narrowed for the indicator and the combo button and widened again
// afterwards, so a new step has to suit the rect as it stands at that point.
void TVedIvuzedOvuv::DrawGridCell(TCanvas* canvas, int col, int row, TRect rect, TGridDrawState state)
{
    const int realCol = RemapCol(col);
    HDC dc = canvas->GetHandle();

    bool wordWrap = GetWordWrap();
    TColor colorTo = clNone;
    TAlignment hAlign = taLeftJustify;
    TVAlignment vAlign = vtaTop;
    // Selection colours are switched off in this call. Canvas brush and font therefore hold the
    // unselected colours, which are saved below as the baseline; DrawCellContent puts the
    // selection colours on top when they are due.
    GetVisualProperties(col, row, state, false, false, true, canvas->GetBrush(), colorTo, canvas->GetFont(), hAlign,
                        vAlign, wordWrap);
    FVAlignFormat = VAlignFormat(vAlign);

    int graphicW = 0, graphicH = 0;
    bool drawText = true;
    TCellHAlign graphicHAlign = haLeft;
    TCellVAlign graphicVAlign = vaTop;
    TCellGraphic* graphic = GetGraphicDetails(realCol, row, graphicW, graphicH, drawText, graphicHAlign, graphicVAlign);
    // In real column 0 a node's width replaces that of the graphic, and the height is kept. Level
    // 2 gives 2 * 12 + 4 = 28 pixels.
    if (realCol == 0 && IsNode(row))
        graphicW = GetNodeLevel(row) * 12 + 4;

    // Without a selection colour of the grid's own, the system highlight is used. It is set before
    // the colours are saved, so later restores bring back the highlight and not the normal cell
    // colour.
    if (state.Contains(gdSelected) && !state.Contains(gdFocused) && FSelectionColor == clNone)
        canvas->GetBrush()->SetColor(clHighlight);
    // The zoom doesn't build up from one paint to the next, because GetVisualProperties assigns
    // the font anew for each cell.
    if (FZoomDelta != 0)
        canvas->GetFont()->SetSize(canvas->GetFont()->GetSize() + FZoomDelta);
    const TColor savedBrush = canvas->GetBrush()->GetColor();
    const TColor savedFont = canvas->GetFont()->GetColor();

    const bool fixed = IsFixedForPaint(col, row);
    const int fixedCols = GetFixedColsEx(), fixedRows = GetFixedRowsEx();
    if (fixed && (FLook == glGradient || FLook == glXP) && !FFlat) {
        // Only the fixed cell next to the data is highlighted: with two fixed columns that is
        // column 1 in the current row, and likewise the last fixed row above the current column.
        const bool activeHeader =
            FActiveCellShow && ((row == GetRow() && col == fixedCols - 1 && fixedCols > 0) ||
                                (col == GetCol() && row == fixedRows - 1 && fixedRows > 0));
        TRect band = rect;
        band.Right += 1;
        band.Bottom += 1;
        if (activeHeader)
            Gxutil::DrawGradient(canvas, FActiveCellColor, FActiveCellColorTo, 10, band, false);
        else
            Gxutil::DrawGradient(canvas, FLookGradFrom, FLookGradTo, 10, band, false);
        canvas->GetBrush()->SetColor(savedBrush);
    }

    // Row indicator in the current row's fixed column.
    int indicatorWidth = 0;
    // The indicator takes its place out of the cell: an image 16 wide moves rect.Left by 18, so
    // the content starts to its right. The same amount is given back before the fixed edges are
    // drawn. Its height follows the grid-wide vertical alignment, not the one worked out for this
    // cell.
    if (realCol == 0 && row == GetRow() && fixedCols > 0 && FRowIndicator && !FRowIndicator->GetEmpty()) {
        const int h = FRowIndicator->GetHeight();
        int y = rect.Top;
        if (FVAlignment == vtaCenter)
            y = rect.Top + (rect.Bottom - rect.Top - h) / 2;
        else if (FVAlignment == vtaBottom)
            y = rect.Bottom - h;
        FRowIndicator->SetTransparent(true);
        canvas->Draw(rect.Left + 2, y, FRowIndicator);
        indicatorWidth = FRowIndicator->GetWidth() + 2;
        rect.Left += indicatorWidth;
    }

    if (fixed && FLook == glListView && !FFlat) {
        if (FWinXPLook && ThemesActive()) {
            // The header is drawn one pixel beyond the cell on each side, and the pointer is
            // tested against this larger area. GetCursorPos gives screen coordinates, so they must
            // be converted before the test.
            TRect header = rect;
            header.Left -= 1;
            header.Top -= 1;
            header.Right += 1;
            header.Bottom += 1;
            // The header item under the pointer shows hot, pressed while the left button is down on the grid.
            TPoint pointer;
            GetCursorPos(&pointer);
            pointer = ScreenToClient(pointer);
            const bool under = PtInRect(header, pointer);
            const int itemState = !under ? 1 : FLeftButtonDown ? 3 : 2;
            const HTHEME theme = OpenThemeData(GetHandle(), u"header");
            DrawThemeBackground(theme, dc, 1, itemState, &header, nullptr);
            CloseThemeData(theme);
            canvas->GetPen()->SetColor(clWhite);
            canvas->MoveTo(header.Left, header.Top);
            canvas->LineTo(header.Right, header.Top);
        } else {
            canvas->GetBrush()->SetColor(clBtnFace);
            canvas->GetPen()->SetColor(clWhite);
            canvas->Rectangle(rect);
            canvas->GetBrush()->SetColor(savedBrush);
        }
    }

    // A stripe four pixels wide along the right edge of the first display column. Pen and brush
    // get the same colour so that no outline shows, and the brush is put back for the content.
    if (col == 0 && FShowModified->GetEnabled() && GetRowModified(row)) {
        canvas->GetBrush()->SetColor(FShowModified->GetColor());
        canvas->GetPen()->SetColor(FShowModified->GetColor());
        canvas->Rectangle(rect.Right - 4, rect.Top, rect.Right, rect.Bottom);
        canvas->GetBrush()->SetColor(savedBrush);
    }

    // The button takes 16 pixels from the content only. The right edge is restored afterwards, so
    // that borders, edges and graphic refer to the whole cell again.
    const int savedRight = rect.Right;
    if (!fixed && FControlLook->GetDropDownAlwaysVisible() && HasCombo(realCol, row)) {
        DrawComboButton(canvas, GetHandle(), rect, FWinXPLook && FComCtl6);
        rect.Right -= 16;
    }

    // DrawCellContent fills both in when it has measured text, and DrawCellGraphic uses them to
    // place a graphic next to the text. They stay zero when the text is suppressed or drawn as
    // rich text.
    int textWidth = 0;
    TRect textSpan;
    DrawCellContent(canvas, col, realCol, row, rect, state, savedBrush, savedFont, hAlign, vAlign, wordWrap, graphic,
                    graphicW, graphicH, drawText, graphicHAlign, graphicVAlign, textWidth, textSpan);

    rect.Right = savedRight;
    // The content may have left selection, link or black text colours on the canvas. From here on
    // rect is the cell grown by one pixel on each side, and everything below counts from this
    // outer rectangle.
    canvas->GetBrush()->SetColor(savedBrush);
    canvas->GetFont()->SetColor(savedFont);
    rect.Left -= 1;
    rect.Top -= 1;
    rect.Right += 1;
    rect.Bottom += 1;
    DrawCellBorders(canvas, realCol, row, rect);
    // Given back only after the borders are drawn, so borders begin to the right of the indicator,
    // while the fixed edges below go round the indicator as well.
    if (indicatorWidth > 0)
        rect.Left -= indicatorWidth;

    const TGridOptions options = GetOptions();
    if (fixed && !FFlat) {
        if (FLook == glClassic) {
            TRect edge = rect;
            DrawEdge(dc, &edge, BDR_RAISEDINNER, BF_LEFT);
            edge = rect;
            DrawEdge(dc, &edge, BDR_RAISEDINNER, BF_TOP);
            edge = rect;
            DrawEdge(dc, &edge, EDGE_RAISED, BF_RIGHT | BF_BOTTOM);
            canvas->GetPen()->SetColor(clBlack);
            canvas->MoveTo(rect.Right - 1, rect.Top);
            canvas->LineTo(rect.Right - 1, rect.Bottom - 1);
            canvas->LineTo(rect.Left - 1, rect.Bottom - 1);
        } else if (FLook == glGradient || FLook == glXP || FLook == glSoft) {
            // The raised look comes from a dark line at the bottom with white ones at the top and
            // left. The soft look adds a dark and a white vertical line side by side at the right.
            // LineTo leaves out its end point, which the coordinates allow for.
            TRect edge{rect.Left - 1, rect.Top - 1, rect.Right + 1, rect.Bottom};
            if (options.Contains(goFixedHorzLine)) {
                canvas->GetPen()->SetColor(DarkenColor(GetFixedColor()));
                canvas->MoveTo(edge.Left, edge.Bottom - 1);
                canvas->LineTo(edge.Right - 1, edge.Bottom - 1);
                canvas->GetPen()->SetColor(clWhite);
                canvas->MoveTo(edge.Right, edge.Top + 1);
                canvas->LineTo(edge.Left + 1, edge.Top + 1);
                canvas->LineTo(edge.Left + 1, edge.Bottom - 1);
            }
            if (FLook == glSoft && options.Contains(goFixedVertLine)) {
                canvas->GetPen()->SetColor(DarkenColor(GetFixedColor()));
                canvas->MoveTo(edge.Right - 2, edge.Top);
                canvas->LineTo(edge.Right - 2, edge.Bottom - 1);
                canvas->GetPen()->SetColor(clWhite);
                canvas->MoveTo(edge.Right - 1, edge.Top);
                canvas->LineTo(edge.Right - 1, edge.Bottom - 1);
            }
        }
    }
    // Flat grids get no edges from the block above, so right fixed columns are set off here by
    // gray lines one pixel outside the outer rectangle, each direction following its own grid-line
    // option.
    if (IsRightFixedCol(col) && FLook != glClassic && FFlat) {
        canvas->GetPen()->SetColor(clGray);
        canvas->GetPen()->SetWidth(1);
        if (options.Contains(goFixedHorzLine)) {
            canvas->MoveTo(rect.Left - 1, rect.Top - 1);
            canvas->LineTo(rect.Right + 1, rect.Top - 1);
            canvas->MoveTo(rect.Left - 1, rect.Bottom + 1);
            canvas->LineTo(rect.Right + 1, rect.Bottom + 1);
        }
        if (options.Contains(goFixedVertLine)) {
            canvas->MoveTo(rect.Left - 1, rect.Top - 1);
            canvas->LineTo(rect.Left - 1, rect.Bottom + 1);
            canvas->MoveTo(rect.Right + 1, rect.Top - 1);
            canvas->LineTo(rect.Right + 1, rect.Bottom + 1);
        }
    }

    // The tree belongs to real column 0, wherever that column is displayed, and is kept out of the
    // fixed rows and the footers.
    if (realCol == 0 && HasNodes() && FCellNode->GetShowTree() && row >= GetFixedRowsEx() &&
        row < GetRowCount() - FFixedFooters)
        DrawTreeLines(canvas, row, rect);
    if (graphic)
        DrawCellGraphic(canvas, realCol, row, rect, graphic, graphicW, graphicH, state, hAlign, vAlign, textWidth,
                        textSpan);

    if (OnDrawCell) {
        // Takes back the growth by one pixel. A cell from 10 to 74 has become 9 to 75 here, and
        // with lines one pixel wide the handler receives 10 to 74 again. OnCustomCellDraw, in
        // contrast, gets the outer rectangle.
        const TRect inner{rect.Left + 1, rect.Top + 1, rect.Right - GetGridLineWidth(), rect.Bottom - GetGridLineWidth()};
        OnDrawCell(this, realCol, row, inner, state);
    }
    if (OnCustomCellDraw)
        OnCustomCellDraw(this, canvas, realCol, row, state, rect, false);

    if (!FHideFocusRect && !SelectionOff()) {
        // The focus of a block is decided by its base cell, as the cell painted here may be
        // another one of the block. The handlers run before this, so their drawing doesn't cover
        // the focus rectangle.
        const TPoint base = BaseCell(realCol, row);
        if (DisplColIndex(base.X) == GetCol() && base.Y == GetRow() && Focused() && !options.Contains(goRowSelect)) {
            const int grow = GetGridLineWidth() - 1;
            const TRect focus{rect.Left - grow, rect.Top - grow, rect.Right + grow - 1, rect.Bottom + grow - 1};
            canvas->GetBrush()->SetColor(savedBrush);
            DrawFocusRect(dc, focus);
        }
    }
    // Handlers and the steps above may have changed the pen. The next cell counts on a solid pen
    // one pixel wide.
    canvas->GetPen()->SetWidth(1);
    canvas->GetPen()->SetStyle(psSolid);
}

// ---- content ----

void TVedIvuzedOvuv::DrawCellContent(TCanvas* canvas, int col, int realCol, int row, TRect& rect,
                                     TGridDrawState state, TColor savedBrush, TColor savedFont, TAlignment hAlign,
                                     TVAlignment vAlign, bool wordWrap, TCellGraphic* graphic, int graphicW,
                                     int graphicH, bool drawText, TCellHAlign graphicHAlign,
                                     TCellVAlign graphicVAlign, int& textWidth, TRect& textSpan)
{
    HDC dc = canvas->GetHandle();
    const TGridOptions options = GetOptions();
    const int fixedCols = GetFixedColsEx();
    const bool fixed = state.Contains(gdFixed);
    TColor urlColor = FURLColor;

    // With goRowSelect on, a cell in a selected row counts as selected even when its state doesn't
    // say so, but fixed columns on the left and right are left out. The focused cell keeps its
    // normal colours unless goDrawFocusSelected is on.
    const bool drawnSelected =
        state.Contains(gdSelected) ||
        (GetRowSelect(PaintSelectionRow(row)) && options.Contains(goRowSelect) && col >= fixedCols &&
         !IsRightFixedCol(col));
    const bool focusedCell = state.Contains(gdFocused) && !options.Contains(goDrawFocusSelected);
    if (drawnSelected && !focusedCell && !fixed) {
        if (FShowSelection) {
            if (FSelectionColor != clNone)
                canvas->GetBrush()->SetColor(FSelectionColor);
            if (FSelectionTextColor != clNone)
                canvas->GetFont()->SetColor(FSelectionTextColor);
            urlColor = FSelectionTextColor;
        }
        if ((!Focused() || HasCheckBox(realCol, row)) && !FShowSelection) {
            canvas->GetBrush()->SetColor(savedBrush);
            canvas->GetFont()->SetColor(savedFont);
            urlColor = FURLColor;
        }
    }

    AnsiString text = GetFormattedCell(realCol, row);
    TTextType kind = TextType(text, FEnableHTML);
    // The value can be of another kind than the formula, markup for example, so its kind is
    // determined again. This happens once: a value that looks like a formula itself isn't
    // calculated further and ends up in the plain-text part.
    if (kind == ttFormula) {
        text = CalcCell(realCol, row);
        kind = TextType(text, FEnableHTML);
    }
    int errFrom = 0, errLen = 0;
    GetMarker(realCol, row, errFrom, errLen);
    bool password = false;
    GetCellPassword(realCol, row, password);
    // Masking follows the choice of kind, so the mask characters can't change it, and comes before
    // measuring and drawing, so both see the masked text.
    if (password)
        StringToPassword(text, FPasswordMaskChar);

    if (row == 0 && GetFilter(realCol) && BitmapResourceExists("DAVUZOD"))
        DrawBitmapResourceTransp(canvas, GetFixedColor(), TRect(rect.Right - 16, rect.Top, rect.Right, rect.Top + 16),
                                 "DAVUZOD");

    // Rows or columns picked one by one: a cell the rectangle covers but whose row (column) carries no mark
    // shows its normal colours, unless a fresh pick is being dragged.
    const TMouseActions* mouse = FMouseActions;
    if (!fixed && !FDragSelecting) {
        const int index = PaintSelectionRow(row);
        const bool rowUnmarked = mouse->DisjunctRowSelect &&
                                 !(index < FRowSelectList->Count() && FRowSelectList->Get(index) != nullptr);
        const bool colUnmarked =
            mouse->DisjunctColSelect && !(col < FColSelectList->Count() && FColSelectList->Get(col) != nullptr);
        // Brush and font start again from the grid's own colours, which also removes what the
        // colour event had set. GetCellColor is therefore asked a second time, to lay its colours
        // over the normal ones.
        if (rowUnmarked || colUnmarked) {
            urlColor = FURLColor;
            canvas->GetBrush()->SetColor(GetColor());
            canvas->GetFont()->SetColor(GetFont()->GetColor());
            GetCellColor(realCol, row, state, canvas->GetBrush(), canvas->GetFont());
        }
    }

    // Background picture or gradient, for cells without a colour of their own.
    const TBackGroundCells cells = FBackGround->GetCells();
    const bool kindMatches = (cells == bcNormal && !fixed) || (cells == bcFixed && fixed) || cells == bcAll;
    const bool showsSelected = state.Contains(gdSelected) && !(state.Contains(gdFocused) && !options.Contains(goDrawFocusSelected));
    // Drawn before the text and over whatever fills the cell so far. Cells that show as selected
    // are skipped while the selection is shown, because the picture would hide the selection
    // colour.
    if (GetColors(realCol, row) == clNone && kindMatches && (!showsSelected || !FShowSelection)) {
        TBitmap* picture = FBackGround->GetBitmap();
        const TBackGroundDisplay display = FBackGround->GetDisplay();
        if (picture && !picture->GetEmpty()) {
            if (display == bdTile)
                DrawCellWallPaperTile(canvas, col, row, rect);
            else
                DrawCellWallPaperFixed(canvas, rect);
        }
        if (display == bdGradientHorz || display == bdGradientVert)
            DrawCellGradient(canvas, rect);
    }

    if (FSelectionRectangle) {
        const TGridRect selection = ShownSelection();
        // Each cell draws only its own part of the outline. For columns 2 to 4 and rows 3 to 5,
        // cell (3, 3) draws just the top line and cell (4, 5) the right and bottom ones. The lines
        // reach over the grid line by glw, so that the parts join.
        if (col >= selection.Left && col <= selection.Right && row >= selection.Top && row <= selection.Bottom) {
            const int glw = GetGridLineWidth();
            canvas->GetPen()->SetColor(clBlack);
            canvas->GetPen()->SetWidth(2);
            const int right = col == selection.Right ? rect.Right - 1 : rect.Right;
            if (col == selection.Left) {
                canvas->MoveTo(rect.Left - glw + 1, rect.Bottom);
                canvas->LineTo(rect.Left - glw + 1, rect.Top - glw);
            }
            if (col == selection.Right) {
                canvas->MoveTo(rect.Right - 1, rect.Bottom);
                canvas->LineTo(rect.Right - 1, rect.Top - glw);
            }
            if (row == selection.Top) {
                canvas->MoveTo(rect.Left - glw, rect.Top - glw + 1);
                canvas->LineTo(right, rect.Top - glw + 1);
            }
            if (row == selection.Bottom) {
                canvas->MoveTo(rect.Left - glw, rect.Bottom);
                canvas->LineTo(right, rect.Bottom);
            }
            if (FSelectionResizer && col == selection.Right && row == selection.Bottom) {
                canvas->GetBrush()->SetColor(clBlack);
                canvas->FillRect(TRect(rect.Right - 4, rect.Bottom - 4, rect.Right, rect.Bottom));
            }
            canvas->GetPen()->SetWidth(1);
        }
    }

    // Background and selection outline are already painted, so a cell whose graphic replaces the
    // text still shows them.
    if (!drawText)
        return;

    TRect textRect = rect;
    textRect.Right -= FXYOffset.X;
    textRect.Left += FXYOffset.X;
    textRect.Top += FXYOffset.Y;
    // Only the before, after, above and under placements take room from the text, and the two
    // directions are handled separately. With the others the text rectangle stays whole and the
    // graphic shares the area.
    if (graphic) {
        if (graphicHAlign == haBeforeText)
            textRect.Left += graphicW;
        else if (graphicHAlign == haAfterText)
            textRect.Right -= graphicW;
        if (graphicVAlign == vaAboveText)
            textRect.Top += graphicH;
        else if (graphicVAlign == vaUnderText)
            textRect.Bottom -= graphicH;
    }
    const int sortOffset =
        graphic && (graphicHAlign == haLeft || (graphicHAlign == haBeforeText && hAlign == taLeftJustify)) ? graphicW : 0;
    if (realCol == 0 && HasNodes() && !IsNode(row))
        textRect.Left += NodeIndent(row);

    // The header of the sort column or of a column of a sort on several columns; a column after the first
    // of such a sort shows its mark only with the sort positions shown.
    const int sortPosition = FSortIndexList->FindIndex(realCol);
    const bool sortHeader = FSortSettings->GetShow() && row == FSortSettings->GetRow() && GetRowCount() > 2 &&
                            GetFixedRowsEx() > 0 && (realCol == FSortSettings->Column || sortPosition >= 0) &&
                            (realCol >= fixedCols || FSortSettings->FixedCols);
    const bool sortMark = sortHeader && (sortPosition < 1 || FSortSettings->IndexShow);
    const int markY = vAlign == vtaTop      ? rect.Top + 8
                      : vAlign == vtaCenter ? rect.Top + (rect.Bottom - rect.Top) / 2
                                            : rect.Bottom - 8;
    const bool filtered = row == 0 && GetFilter(realCol);

    // The filter picture takes 18 pixels from the right and the sort mark another 10. With the
    // text area ending at 98 it shrinks to 70 and the mark is drawn at 72, to the left of the
    // filter picture.
    if (kind == ttHTML) {
        if (filtered)
            textRect.Right -= 18;
        textRect.Left -= 1;
        if (sortHeader)
            textRect.Right -= 10;
        AnsiString anchor, plain, focusedHref, title, controlId, controlValue, controlType;
        int extentX = 0, extentY = 0, anchorCount = 0, anchorNumber = 0;
        TRect anchorRect, controlRect;
        // Tag colours give way to the selection text colour only where the selection colours show.
        HTMLDrawEx(canvas, text, textRect, FGridImages, 0, 0, -1, -1, 1, false, false, false,
                   drawnSelected && !focusedCell && FShowSelection, FBlinkOn, false, !FEnhTextSize, false, 1.0, urlColor, clNone, clNone, clGray, anchor, plain,
                   focusedHref, title, extentX, extentY, anchorCount, anchorNumber, anchorRect, controlRect,
                   controlId, controlValue, controlType, FImageCache, FPictureContainer, GetHandle());
        if (sortMark)
            DrawSortIndicator(canvas, realCol, textRect.Right + 2, markY);
        // The width comes from what HTMLDrawEx reports, so markup needs no separate measuring. The
        // link and control results of the call aren't used for painting.
        textWidth = extentX + 2;
        textSpan = TRect(textRect.Left, textRect.Top, textRect.Left + extentX, textRect.Bottom);
        return;
    }

    if (kind == ttUnicode) {
        const WideString wide = DecodeWideStr(text);
        if (sortHeader) {
            textRect.Right -= 10;
            if (sortMark)
                DrawSortIndicator(canvas, realCol, textRect.Right + 3, markY);
        }
        canvas->GetPen()->SetColor(canvas->GetBrush()->GetColor());
        // Fixed cells aren't filled, so their gradient or themed background stays visible behind
        // the text. A selected cell without a selection colour is left unfilled as well.
        if (!fixed && !(drawnSelected && !focusedCell && FSelectionColor == clNone))
            canvas->FillRect(textRect);
        UINT format = VAlignFormat(vAlign) | HAlignFormat(hAlign);
        format |= wordWrap || FMultilinecells ? DT_WORDBREAK | DT_NOPREFIX : DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS;
        SetBkMode(dc, TRANSPARENT);
        // DT_CALCRECT measures without drawing and changes the rectangle it is given, hence the
        // copy. The extra call is made only when a graphic needs to know where the text ends.
        if (graphic && !wide.empty()) {
            TRect measured = textRect;
            DrawTextW(dc, wide, -1, &measured, format | DT_CALCRECT);
            textWidth = measured.Right - measured.Left + 2;
            textSpan = InkSpan(textRect, measured.Right - measured.Left, hAlign);
        }
        DrawTextW(dc, wide, -1, &textRect, format);
        return;
    }

    // The whole cell is filled, not just the text rectangle. The brush is clear only while
    // RTFPaint runs and must be solid again afterwards, as later steps of the cell fill with it.
    // The black text colour is undone by DrawGridCell.
    if (kind == ttRTF) {
        canvas->GetPen()->SetColor(canvas->GetBrush()->GetColor());
        if (!(drawnSelected && !focusedCell && FSelectionColor == clNone))
            canvas->FillRect(rect);
        canvas->GetBrush()->SetStyle(bsClear);
        RTFPaint(realCol, row, rect, canvas);
        canvas->GetBrush()->SetStyle(bsSolid);
        canvas->GetFont()->SetColor(clBlack);
        return;
    }

    // Plain text and a formula's value.
    const bool centredSortHeader = FSortSettings->GetShow() && row == FSortSettings->GetRow() &&
                                   realCol == FSortSettings->Column;
    if (centredSortHeader && hAlign == taCenter)
        textRect.Left += 10;
    // Room for the sort mark, taken from the right of left-aligned text and from the left
    // otherwise, because that is where the mark stands. A centred sort header in row 0 thus moves
    // in by 10 + 14 = 24 pixels.
    const int sortSpace = row == 0 && FSortSettings->GetShow() && realCol == FSortSettings->Column ? 14 : 0;

    const TFontStyles savedStyle = canvas->GetFont()->GetStyle();
    AnsiString shown = text;
    // The link test uses the full text, and only the displayed copy loses its protocol. The
    // underline is removed at the end of the method; the link colour is reset by DrawGridCell.
    if (FURLShow && IsURL(text)) {
        if (!FURLFull)
            StripURLProtocol(shown);
        canvas->GetFont()->SetStyle(savedStyle + fsUnderline);
        canvas->GetFont()->SetColor(urlColor);
    }

    UINT format = DT_EDITCONTROL;
    // Text that fits on one line is drawn with DT_SINGLELINE, which also makes vertical centring
    // and bottom alignment work. Wrapped or multi-line text keeps DT_EDITCONTROL. The ellipsis for
    // cut-off text appears only with FEnhTextSize.
    if (!wordWrap && LinesInText(shown, FMultilinecells) == 1) {
        AnsiString rest = shown;
        shown = GetNextLine(rest, FMultilinecells);
        format = DT_SINGLELINE;
        if (FEnhTextSize)
            format |= DT_END_ELLIPSIS;
    } else if (wordWrap && FEnhTextSize && !FMultilinecells) {
        format |= DT_END_ELLIPSIS;
    }
    format |= DT_EXPANDTABS | DT_NOPREFIX | (wordWrap ? DT_WORDBREAK | DT_EDITCONTROL : 0u) | HAlignFormat(hAlign) |
              VAlignFormat(vAlign);
    if (!wordWrap && !FMultilinecells)
        format |= DT_SINGLELINE;
    SetBkMode(dc, TRANSPARENT);

    if (hAlign == taLeftJustify)
        textRect.Right -= sortSpace;
    else
        textRect.Left += sortSpace;
    if (filtered)
        textRect.Right -= 16;

    if (graphic && !shown.empty()) {
        TRect measured = textRect;
        DrawText(dc, shown, -1, &measured, format | DT_CALCRECT);
        textWidth = measured.Right - measured.Left + 2;
        textSpan = InkSpan(textRect, measured.Right - measured.Left, hAlign);
    }
    DrawText(dc, shown, -1, &textRect, format);

    // Uses the same text and rectangle as the drawing above, so the lines fall under the marked
    // characters. "hg" has both an ascender and a descender and so gives the full height of a
    // line.
    if (errLen > 0)
        DrawErrorLines(this, canvas, shown, textRect, canvas->TextHeight("hg"), errFrom, errLen);

    if (sortMark) {
        TRect markRect = rect;
        if (filtered)
            markRect.Right -= 16;
        // The text width is limited so that the mark stays inside the cell. In a cell from 100 to
        // 200, left-aligned text 30 wide puts it at 140; text 150 wide counts as 84 and puts it at
        // 194. In a cell narrower than 16 the width becomes 0 rather than negative.
        const int tw = std::max(0, std::min(markRect.Right - markRect.Left - 16, canvas->TextWidth(shown)));
        const int x = hAlign == taLeftJustify    ? markRect.Left + tw + sortOffset + 10
                      : hAlign == taRightJustify ? markRect.Right - tw - 10
                                                 : markRect.Left + 8;
        DrawSortIndicator(canvas, realCol, x, markY);
    }
    canvas->GetFont()->SetStyle(savedStyle);
}

// ---- borders, sort mark, cell backgrounds ----

void TVedIvuzedOvuv::DrawCellBorders(TCanvas* canvas, int col, int row, TRect rect)
{
    TPen saved;
    saved.Assign(canvas->GetPen());
    TCellBorders borders;
    // Runs before the test for an empty set, because GetCellBorder works directly on the canvas
    // pen. That is why the pen is saved first and put back on both ways out.
    GetCellBorder(col, row, canvas->GetPen(), borders);
    if (borders.Empty()) {
        canvas->GetPen()->Assign(&saved);
        return;
    }
    // All four sides start with the same pen, and the handler may then change each one separately.
    // It receives the row before the column, unlike the other calls here.
    TPen left, top, right, bottom;
    left.Assign(canvas->GetPen());
    top.Assign(canvas->GetPen());
    right.Assign(canvas->GetPen());
    bottom.Assign(canvas->GetPen());
    if (OnGetCellBorderProp)
        OnGetCellBorderProp(this, row, col, &left, &top, &right, &bottom);
    // Half the pen width, rounded up: 1 gives 1, 3 gives 2, 5 gives 3. The rectangle shrinks by
    // this only in directions that have grid lines. It is taken from the common pen, so a width a
    // handler sets for one side doesn't count.
    const int half = (canvas->GetPen()->GetWidth() + 1) / 2;
    const TGridOptions options = GetOptions();
    if (options.Contains(goVertLine)) {
        rect.Left += half;
        rect.Right -= half;
    }
    if (options.Contains(goHorzLine)) {
        rect.Top += half;
        rect.Bottom -= half;
    }
    const int glw = GetGridLineWidth();
    if (borders.Contains(cbLeft)) {
        canvas->GetPen()->Assign(&left);
        canvas->MoveTo(rect.Left, rect.Top);
        canvas->LineTo(rect.Left, rect.Bottom);
    }
    if (borders.Contains(cbRight)) {
        canvas->GetPen()->Assign(&right);
        canvas->MoveTo(rect.Right - 1, rect.Top);
        canvas->LineTo(rect.Right - 1, rect.Bottom);
    }
    if (borders.Contains(cbTop)) {
        canvas->GetPen()->Assign(&top);
        // The top border lies on the grid line above the cell. Without grid lines there is no such
        // line, so it moves one pixel inside.
        const int y = glw > 0 ? rect.Top - glw : rect.Top + 1;
        canvas->MoveTo(rect.Left, y);
        canvas->LineTo(rect.Right, y);
    }
    if (borders.Contains(cbBottom)) {
        canvas->GetPen()->Assign(&bottom);
        canvas->MoveTo(rect.Left, rect.Bottom - 1);
        canvas->LineTo(rect.Right, rect.Bottom - 1);
    }
    canvas->GetPen()->Assign(&saved);
}

// Draws the mark around the point (x, y) in one of two forms: a numbered triangle if sort
// positions are shown, otherwise a plain arrow. A column that isn't in the sort list gets no mark
// in the first form. Own pictures are used only if both directions have one, so drawn and pictured
// marks don't mix.
void TVedIvuzedOvuv::DrawSortIndicator(TCanvas* canvas, int col, int x, int y)
{
    if (FSortSettings->IndexShow) {
        // The column's place in a sort on several columns, on a triangle of its direction.
        const int position = FSortIndexList->FindIndex(col);
        if (position < 0)
            return;
        TFont savedFont;
        savedFont.Assign(canvas->GetFont());
        const TColor savedBrush = canvas->GetBrush()->GetColor();
        TBitmap* up = FSortSettings->GetIndexUpGlyph();
        TBitmap* down = FSortSettings->GetIndexDownGlyph();
        const bool glyphs = up && down && !up->GetEmpty() && !down->GetEmpty();
        const bool descending = !FSortIndexList->GetSortDirections(position);
        canvas->GetBrush()->SetColor(FSortSettings->IndexColor);
        canvas->GetPen()->SetColor(clBlack);
        canvas->GetFont()->SetColor(clBlack);
        canvas->GetFont()->SetSize(6);
        if (descending) {
            if (!glyphs) {
                // The tip points down. For x = 50 and y = 20 the corners are (43, 15), (57, 15)
                // and (50, 28).
                const TPoint points[] = {{x - 7, y - 5}, {x + 7, y - 5}, {x, y + 8}};
                canvas->Polygon(points, 3);
            } else {
                DrawBitmapTransp(canvas, up, GetFixedColor(), TRect(x - 7, y - 7, x + 9, y + 9));
            }
        } else {
            if (!glyphs) {
                const TPoint points[] = {{x - 6, y + 8}, {x + 6, y + 8}, {x, y - 4}};
                canvas->Polygon(points, 3);
            } else {
                DrawBitmapTransp(canvas, down, GetFixedColor(), TRect(x - 7, y - 7, x + 9, y + 9));
            }
        }
        SetBkMode(canvas->GetHandle(), TRANSPARENT);
        canvas->GetBrush()->SetStyle(bsClear);
        // Positions count from 0 in the list and from 1 on screen. The clear brush lets the
        // triangle show behind the digit, and the small font is only borrowed: font and brush are
        // put back before returning.
        canvas->TextOut(x - 2, descending ? y - 4 : y - 2, IntToStr(position + 1));
        canvas->GetBrush()->SetStyle(bsSolid);
        canvas->GetBrush()->SetColor(savedBrush);
        canvas->GetFont()->Assign(&savedFont);
        return;
    }
    TBitmap* up = FSortSettings->GetUpGlyph();
    TBitmap* down = FSortSettings->GetDownGlyph();
    const bool descending = FSortSettings->Direction == sdDescending;
    if (!up || !down || up->GetEmpty() || down->GetEmpty()) {
        // White and gray lines give the outlined arrow a raised look, with the light side
        // depending on the direction. The pen is left black.
        TPen* pen = canvas->GetPen();
        pen->SetWidth(1);
        if (descending) {
            pen->SetColor(clWhite);
            canvas->MoveTo(x + 4, y - 4);
            canvas->LineTo(x, y + 4);
            pen->SetColor(clGray);
            canvas->LineTo(x - 4, y - 4);
            canvas->LineTo(x + 4, y - 4);
        } else {
            pen->SetColor(clWhite);
            canvas->MoveTo(x - 4, y + 4);
            canvas->LineTo(x + 4, y + 4);
            canvas->LineTo(x, y - 4);
            pen->SetColor(clGray);
            canvas->LineTo(x - 4, y + 4);
        }
        pen->SetColor(clBlack);
        return;
    }
    DrawBitmapTransp(canvas, descending ? down : up, GetFixedColor(), TRect(x - 4, y - 4, x + 12, y + 12));
    SetBkColor(canvas->GetHandle(), static_cast<COLORREF>(ColorToRGB(GetFixedColor())));
}

// The picture keeps a fixed place on the canvas, and each cell copies the part that falls inside
// it, so it doesn't move with the cells. With the picture at (20, 20), 100 wide, a cell from 90 to
// 154 copies 90 to 120 from picture columns 70 to 100. The caller makes sure that a picture
// exists.
void TVedIvuzedOvuv::DrawCellWallPaperFixed(TCanvas* canvas, const TRect& rect)
{
    TBitmap* picture = FBackGround->GetBitmap();
    const TRect placed{FBackGround->GetLeft(), FBackGround->GetTop(), FBackGround->GetLeft() + picture->GetWidth(),
                       FBackGround->GetTop() + picture->GetHeight()};
    TRect common;
    if (!IntersectRect(&common, placed, rect))
        return;
    const TRect source{common.Left - placed.Left, common.Top - placed.Top, common.Right - placed.Left,
                       common.Bottom - placed.Top};
    canvas->CopyRect(common, picture->GetCanvas(), source);
}

void TVedIvuzedOvuv::DrawCellWallPaperTile(TCanvas* canvas, int col, int row, const TRect& rect)
{
    TBitmap* picture = FBackGround->GetBitmap();
    const int w = picture->GetWidth(), h = picture->GetHeight();
    // A size of zero would divide by zero in the remainders below and keep the loops from
    // advancing.
    if (w <= 0 || h <= 0)
        return;
    const bool normalOnly = FBackGround->GetCells() == bcNormal;
    // The columns and rows before the cell can be wider together than the int range.
    std::int64_t sumX = 0, sumY = 0;
    for (int c = normalOnly ? GetFixedColsEx() : 0; c < col; ++c)
        sumX += GetColWidths(c);
    for (int r = normalOnly ? GetFixedRowsEx() : 0; r < row; ++r)
        sumY += GetRowHeights(r);
    // Only the remainder matters for where a tile starts. Three columns of 64 before the cell make
    // 192, and a picture 50 wide then starts 42 pixels further left. Columns scrolled out of view
    // count too, so the pattern moves with the cells.
    const int offsetX = static_cast<int>(sumX % w), offsetY = static_cast<int>(sumY % h);
    // Tiles laid from the cell's outer corner, so neighbouring cells continue one picture.
    for (int y = rect.Top - 1 - offsetY; y < rect.Bottom; y += h)
        for (int x = rect.Left - 1 - offsetX; x < rect.Right; x += w) {
            const TRect tile{x, y, x + w, y + h};
            TRect common;
            // The first and last tiles usually stick out of the cell, so only the shared part is
            // copied, and its source is shifted by the tile's own corner.
            if (!IntersectRect(&common, tile, rect))
                continue;
            canvas->CopyRect(common, picture->GetCanvas(),
                             TRect(common.Left - x, common.Top - y, common.Right - x, common.Bottom - y));
        }
}

void TVedIvuzedOvuv::DrawCellGradient(TCanvas* canvas, const TRect& rect)
{
    const bool horizontal = FBackGround->GetDisplay() == bdGradientHorz;
    const TColor from = FBackGround->GetColor(), to = FBackGround->GetColorTo();
    // The gradient runs over the whole grid and each cell paints its own section. In a grid 400
    // wide, a cell from 100 to 200 goes from the colour at a quarter of the way to the one at
    // half, so neighbouring cells join without a step.
    const int end = horizontal ? GetWidth() : GetHeight();
    const TColor a = GradientAt(from, to, 0, end, horizontal ? rect.Left : rect.Top);
    const TColor b = GradientAt(from, to, 0, end, horizontal ? rect.Right : rect.Bottom);
    const TColor savedBrush = canvas->GetBrush()->GetColor();
    Gxutil::DrawGradient(canvas, a, b, 128, rect, horizontal);
    canvas->GetBrush()->SetColor(savedBrush);
}
