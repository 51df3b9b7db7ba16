// The base grid's painting: each cell or merged block once per paint pass, a block scrolled under the fixed
// band clipped below it, plain or gradient backgrounds, the grid's own lines, and the content through the
// virtual DrawGridCell.
#include "grid/core/Basegrid.h"

#include "framework/graphics/Gdi.h"

#include <algorithm>

namespace {

// A vertical gradient from `from` at the top to `to` at the bottom in `bands` bands.
void FillGradient(TCanvas* canvas, TColor from, TColor to, int bands, const TRect& rect)
{
    const TColor a = ColorToRGB(from), b = ColorToRGB(to);
    const int height = rect.Bottom - rect.Top;
    if (height <= 0 || bands <= 0)
        return;
    auto channel = [](TColor color, int shift) { return static_cast<int>((color >> shift) & 0xFF); };
    for (int i = 0; i < bands; ++i) {
        const int top = rect.Top + height * i / bands;
        const int bottom = rect.Top + height * (i + 1) / bands;
        if (bottom <= top)
            continue;
        auto mix = [&](int shift) { return channel(a, shift) + (channel(b, shift) - channel(a, shift)) * i / std::max(1, bands - 1); };
        canvas->GetBrush()->SetColor(static_cast<TColor>(mix(0) | (mix(8) << 8) | (mix(16) << 16)));
        canvas->FillRect(TRect(rect.Left, top, rect.Right, bottom));
    }
}

}  // namespace

void TBaseGrid::SetDefaultDrawing(bool value)
{
    FDefaultDrawing = value;
    TStringGrid::SetDefaultDrawing(false);
}

void TBaseGrid::SetGridLineWidth(int value)
{
    FGridLineWidth = value;
    TStringGrid::SetGridLineWidth(0);
    Invalidate();
}

void TBaseGrid::SetGridLineColor(TColor value)
{
    FGridLineColor = value;
    Invalidate();
}

void TBaseGrid::SetActiveRowShow(bool value)
{
    if (value == FActiveRowShow)
        return;
    FActiveRowShow = value;
    Invalidate();
}

void TBaseGrid::SetActiveRowColor(TColor value)
{
    FActiveRowColor = value;
    Invalidate();
}

void TBaseGrid::GetVisualProperties(int, int, TGridDrawState&, bool, bool, bool, TBrush*, TColor&, TFont*,
                                    TAlignment&, TVAlignment&, bool&)
{
}

void TBaseGrid::DrawGridCell(TCanvas* canvas, int col, int row, TRect rect, TGridDrawState)
{
    canvas->GetBrush()->SetStyle(bsClear);
    DrawText(canvas->GetHandle(), GetCellEx(col, row), -1, &rect, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
    canvas->GetBrush()->SetStyle(bsSolid);
}

void TBaseGrid::Paint()
{
    TStringGrid::Paint();
    ++FPaintPass;
}

void TBaseGrid::DrawCell(int ACol, int ARow, const TRect& ARect, TGridDrawState AState)
{
    TCanvas* canvas = GetCanvas();
    if (ARow == GetRowCount() - 1 && FLastRowIsFooter) {
        // The floating footer shows the last row; the grid leaves it blank.
        canvas->GetBrush()->SetColor(GetColor());
        canvas->GetPen()->SetColor(GetColor());
        canvas->Rectangle(ARect);
        return;
    }
    // Records are kept by storage column; the platform paints display columns.
    int baseCol = RealColIndex(ACol), baseRow = ARow;
    if (!IsBaseCellEx(baseCol, ARow, baseCol, baseRow)) {
        // The block is drawn once per pass, for the first of its cells that shows, from its base cell (or,
        // when the base column is hidden, from the block's first shown column).
        TCellProperties* base = FRecords.Find(baseCol, baseRow);
        if (!base || base->FLastPaintPass == FPaintPass)
            return;
        base->FLastPaintPass = FPaintPass;
        const int col = DisplColIndex(baseCol);
        PaintCellAt(col, baseRow, baseCol, CellRect(col, baseRow), AState);
        return;
    }
    // A block whose base cell shows is drawn from it; its other cells then have nothing to add in this pass.
    TCellProperties* record = FRecords.Find(baseCol, ARow);
    if (record && (record->CellSpanX > 0 || record->CellSpanY > 0))
        record->FLastPaintPass = FPaintPass;
    // A cell without a record is the platform's cell: its rectangle is the one the platform paints.
    const TRect rect = record ? CellRect(ACol, ARow)
                              : TRect{ARect.Left, ARect.Top, ARect.Left + GetColWidths(ACol), ARect.Top + GetRowHeights(ARow)};
    PaintCellAt(ACol, ARow, baseCol, rect, AState);
}

void TBaseGrid::PaintCellAt(int ACol, int ARow, int baseCol, TRect rect, TGridDrawState AState)
{
    TCanvas* canvas = GetCanvas();
    TGridDrawState state = AState;
    if (IsFixed(ACol, ARow)) {
        state += gdFixed;
        state -= gdSelected;
    }
    const int fixedCols = GetFixedCols(), fixedRows = GetFixedRows();
    const int fw = ACol >= fixedCols ? FixedColsWidth() : 0;
    const int fh = ARow >= fixedRows ? FixedRowsHeight() : 0;
    HRGN clip = 0;
    if ((ACol >= fixedCols && fixedCols > 0 && rect.Left < fw) || (ARow >= fixedRows && fixedRows > 0 && rect.Top < fh)) {
        clip = CreateRectRgn(fw, fh, GetWidth(), GetHeight());
        SelectClipRgn(canvas->GetHandle(), clip);
    }
    try {
        canvas->GetPen()->SetWidth(1);
        canvas->GetFont()->Assign(GetFont());
        // Until a descendant's visual properties say otherwise, the grid's colours.
        canvas->GetBrush()->SetStyle(bsSolid);
        canvas->GetBrush()->SetColor(state.Contains(gdFixed) || ACol < fixedCols || ARow < fixedRows ? GetFixedColor()
                                                                                                   : GetColor());
        TColor colorTo = clNone;
        TAlignment align = taLeftJustify;
        TVAlignment valign = vtaTop;
        bool wordWrap = FWordWrap;
        GetVisualProperties(ACol, ARow, state, false, true, true, canvas->GetBrush(), colorTo, canvas->GetFont(), align,
                            valign, wordWrap);
        canvas->GetPen()->SetColor(canvas->GetBrush()->GetColor());
        const bool activeRow = FActiveRowShow && ARow == GetRow() && ACol != GetCol();
        if (activeRow)
            canvas->GetBrush()->SetColor(FActiveRowColor);
        // A rectangle whose thin solid outline has the fill's colour is the filled rectangle.
        const TPen* pen = canvas->GetPen();
        const bool plainPen = pen->GetStyle() == psSolid && pen->GetMode() == pmCopy;
        if (colorTo == clNone && !activeRow && plainPen && pen->GetWidth() <= 1)
            canvas->FillRect(rect);
        else if (colorTo == clNone)
            canvas->Rectangle(rect);
        else
            FillGradient(canvas, canvas->GetBrush()->GetColor(), colorTo, 64, rect);

        const bool fixed = state.Contains(gdFixed);
        int w = 0;
        if (fixed) {
            canvas->GetPen()->SetColor(static_cast<TColor>(8421504));
            canvas->GetPen()->SetWidth(1);
            w = 1;
        } else if (FGridLineWidth > 0) {
            canvas->GetPen()->SetColor(FGridLineColor);
            canvas->GetPen()->SetWidth(FGridLineWidth);
            w = (FGridLineWidth + 1) / 2;
        }
        // A line one pixel wide is the band of pixels it covers (its end point excluded); filling the band
        // costs far less than stroking the line, and the grid draws two per cell.
        const bool thin = plainPen && canvas->GetPen()->GetWidth() <= 1;
        const TColor brushColor = canvas->GetBrush()->GetColor();
        if (thin)
            canvas->GetBrush()->SetColor(canvas->GetPen()->GetColor());
        const TGridOptions options = GetOptions();
        if (!(baseCol == 0 && HasNodes()) &&
            ((options.Contains(goHorzLine) && !fixed) || (options.Contains(goFixedHorzLine) && fixed))) {
            if (thin) {
                canvas->FillRect(TRect(rect.Left - w + 1, rect.Bottom - w, rect.Right - w + 1, rect.Bottom - w + 1));
            } else {
                canvas->MoveTo(rect.Left - w + 1, rect.Bottom - w);
                canvas->LineTo(rect.Right - w + 1, rect.Bottom - w);
            }
        }
        if ((options.Contains(goVertLine) && !fixed) || (options.Contains(goFixedVertLine) && fixed)) {
            // Read right to left, the line stands one pixel further right.
            const int x = UseRightToLeftReading() ? rect.Right - w + 1 : rect.Right - w;
            if (thin) {
                canvas->FillRect(TRect(x, rect.Top - w + 1, x + 1, rect.Bottom - w + 1));
            } else {
                canvas->MoveTo(x, rect.Bottom - w);
                canvas->LineTo(x, rect.Top - w);
            }
        }
        if (thin)
            canvas->GetBrush()->SetColor(brushColor);
        const int shrink = fixed ? 1 : FGridLineWidth;
        TRect content{rect.Left + shrink, rect.Top + shrink, rect.Right - shrink, rect.Bottom - shrink};
        DrawGridCell(canvas, ACol, ARow, content, state);
    } catch (...) {
        if (clip) {
            SelectClipRgn(canvas->GetHandle(), 0);
            DeleteObject(clip);
        }
        throw;
    }
    if (clip) {
        SelectClipRgn(canvas->GetHandle(), 0);
        DeleteObject(clip);
    }
}
