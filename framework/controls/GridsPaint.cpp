// The grid base's painting: every cell that shows goes through DrawCell with its rectangle and state, the
// fixed bands first in their colour, then the lines after each cell and the focus rectangle.
#include "framework/controls/Grids.h"
#include "framework/graphics/Gdi.h"

#include <algorithm>

// Paints a grid on its canvas, working in client coordinates. Paint runs a local band routine four
// times, which turns a column and row range into rectangles through CellBounds, works out the
// state flags, fills the background, and hands the cell to DrawCell. DrawCellLines then adds
// separators just outside the cell's rectangle, unless the cell draws its own frame. The leftover
// area is filled after the bands, and DrawSizingLine goes on top while a column or row is being
// resized.
void TCustomGrid::DrawCellLines(const TRect& rect, bool fixed)
{
    // Each axis has its own line width (a grid may draw column lines and no row lines).
    const int vline = FCols.GetLineWidth();
    const int hline = FRows.GetLineWidth();
    if (vline <= 0 && hline <= 0)
        return;
    TCanvas* canvas = GetCanvas();
    const bool vert = FOptions.Contains(fixed ? goFixedVertLine : goVertLine);
    const bool horz = FOptions.Contains(fixed ? goFixedHorzLine : goHorzLine);
    canvas->GetBrush()->SetStyle(bsSolid);
    canvas->GetBrush()->SetColor(fixed ? clBlack : clSilver);
    // The vertical strip runs on through hline and the horizontal one through vline, so the corner
    // where they meet is filled. For a cell 0,0,64,24 with both widths 1, they are 64,0,65,25 and
    // 0,24,65,25.
    if (vert && vline > 0)
        canvas->FillRect(TRect(rect.Right, rect.Top, rect.Right + vline, rect.Bottom + hline));
    if (horz && hline > 0)
        canvas->FillRect(TRect(rect.Left, rect.Bottom, rect.Right + vline, rect.Bottom + hline));
}

void TCustomGrid::Paint()
{
    TCanvas* canvas = GetCanvas();
    const TRect client = GetClientRect();
    const int clientW = client.Width(), clientH = client.Height();
    const bool focused = Focused();
    const TGridRect selection = GetSelection();
    const int lastCol = FCols.LastVisible(clientW);
    const int lastRow = FRows.LastVisible(clientH);

    // The cells in four bands: fixed corner, fixed rows, fixed columns, then the scrolled cells.
    auto paintBand = [&](int colFrom, int colTo, int rowFrom, int rowTo, bool fixedBand) {
        for (int row = rowFrom; row <= rowTo; ++row) {
            for (int col = colFrom; col <= colTo; ++col) {
                const TRect rect = CellBounds(col, row);
                // Cells starting at or past the client's right or bottom edge are skipped before
                // any state is worked out or DrawCell is called.
                if (rect.Left >= clientW || rect.Top >= clientH)
                    continue;
                TGridDrawState state;
                const bool fixed = fixedBand || col < GetFixedCols() || row < GetFixedRows();
                if (fixed) {
                    state += gdFixed;
                } else {
                    // Without goRowSelect the current cell counts as selected whatever the
                    // selection holds; with it, the cell falls through to the selection test like
                    // its neighbours.
                    if (col == FCurrent.X && row == FCurrent.Y && !FOptions.Contains(goRowSelect)) {
                        state += gdSelected;
                        if (focused)
                            state += gdFocused;
                    } else if (selection.Contains(col, row)) {
                        state += gdSelected;
                    }
                    // In row select mode the focus belongs to the whole current row, so its
                    // scrolled cells get gdFocused, not just the one at FCurrent.X.
                    if (FOptions.Contains(goRowSelect) && row == FCurrent.Y && focused)
                        state += gdFocused;
                }
                if (FDefaultDrawing) {
                    canvas->GetBrush()->SetStyle(bsSolid);
                    if (fixed)
                        canvas->GetBrush()->SetColor(FFixedColor);
                    else if (state.Contains(gdSelected) &&
                             (!state.Contains(gdFocused) || FOptions.Contains(goDrawFocusSelected) ||
                              FOptions.Contains(goRowSelect)))
                        canvas->GetBrush()->SetColor(clHighlight);
                    else
                        canvas->GetBrush()->SetColor(GetColor());
                    canvas->FillRect(rect);
                    // The canvas is shared by all cells, so the font is reset here; otherwise the
                    // highlight text colour of one cell would carry over to the next.
                    canvas->GetFont()->Assign(GetFont());
                    if (!fixed && state.Contains(gdSelected) && canvas->GetBrush()->GetColor() == clHighlight)
                        canvas->GetFont()->SetColor(clHighlightText);
                }
                DrawCell(col, row, rect, state);
                // Such a cell gets no raised edge, focus rectangle or grid lines from here.
                if (CellDrawsOwnFrame(col, row))
                    continue;
                if (FDefaultDrawing && fixed && GetGridLineWidth() > 0 &&
                    FOptions.Contains(goFixedVertLine) && FOptions.Contains(goFixedHorzLine)) {
                    TRect edge = rect;
                    DrawEdge(canvas->GetHandle(), &edge, BDR_RAISEDINNER, BF_TOPLEFT);
                    DrawEdge(canvas->GetHandle(), &edge, BDR_RAISEDINNER, BF_BOTTOMRIGHT);
                }
                if (FDefaultDrawing && state.Contains(gdFocused) && !FOptions.Contains(goRowSelect) &&
                    !FEditorMode && col == FCurrent.X && row == FCurrent.Y)
                    canvas->DrawFocusRect(rect);
                DrawCellLines(rect, fixed);
            }
        }
    };

    const int fixedCols = GetFixedCols(), fixedRows = GetFixedRows();
    // A grid without fixed columns or rows passes -1 as the upper bound, so the loops of that band
    // never run.
    paintBand(0, fixedCols - 1, 0, fixedRows - 1, true);
    paintBand(GetLeftCol(), lastCol, 0, fixedRows - 1, true);
    paintBand(0, fixedCols - 1, GetTopRow(), lastRow, true);
    paintBand(GetLeftCol(), lastCol, GetTopRow(), lastRow, false);

    // What lies beyond the last column and row shows the grid's colour.
    canvas->GetBrush()->SetStyle(bsSolid);
    canvas->GetBrush()->SetColor(GetColor());
    // A negative last index gives 0, so with no visible column the first fill below covers the
    // whole client area.
    const int right = lastCol >= 0 ? CellBounds(lastCol, 0).Right + FCols.GetLineWidth() : 0;
    const int bottom = lastRow >= 0 ? CellBounds(0, lastRow).Bottom + FRows.GetLineWidth() : 0;
    if (right < clientW)
        canvas->FillRect(TRect(right, 0, clientW, clientH));
    // Stopping at the smaller of right and clientW keeps this strip off the one already filled.
    // With right 300, bottom 200 and a 400 by 250 client, the fills are 300,0,400,250 and
    // 0,200,300,250.
    if (bottom < clientH)
        canvas->FillRect(TRect(0, bottom, std::min(right, clientW), clientH));
    if (FGridState == gsColSizing || FGridState == gsRowSizing)
        DrawSizingLine();
}

// Any state other than gsColSizing draws the horizontal line, so the caller must check first that
// a sizing is under way, as Paint does. FSizingPos is an x for columns and a y for rows.
void TCustomGrid::DrawSizingLine()
{
    TCanvas* canvas = GetCanvas();
    canvas->GetPen()->SetStyle(psSolid);
    canvas->GetPen()->SetColor(clBlack);
    canvas->GetPen()->SetWidth(1);
    if (FGridState == gsColSizing) {
        canvas->MoveTo(FSizingPos, 0);
        canvas->LineTo(FSizingPos, GetClientHeight());
    } else {
        canvas->MoveTo(0, FSizingPos);
        canvas->LineTo(GetClientWidth(), FSizingPos);
    }
}
