// The floating footer: its settings, the aggregates it writes into the grid's last row, and the strip
// that paints that row, a column of the current row or a template under the grid while the rows scroll.
#include "grid/core/Rudiviz.h"

#include "framework/controls/Forms.h"
#include "grid/support/Sghtmle.h"

#include <algorithm>

// ---- TFloatingFooter ----

void TFloatingFooter::Assign(TPersistent* source)
{
    auto* other = dynamic_cast<TFloatingFooter*>(source);
    // A null source or one of another class changes nothing.
    if (!other)
        return;
    FCalculateHiddenRows = other->FCalculateHiddenRows;
    FColor = other->FColor;
    FColumn = other->FColumn;
    FCustomTemplate = other->FCustomTemplate;
    FFooterStyle = other->FFooterStyle;
    // The other fields are copied straight, but visibility goes through its setter, and only once
    // FFooterStyle is in place: SetVisible reads the style to decide whether the last row becomes
    // the footer row, and it repaints the grid.
    SetVisible(other->FVisible);
    FShowHint = other->FShowHint;
}

void TFloatingFooter::Invalidate()
{
    if (TFooterPanel* panel = FGrid->GetFooterPanel())
        panel->Invalidate();
}

void TFloatingFooter::SetHeight(int value)
{
    FHeight = value;
    TFooterPanel* panel = FGrid->GetFooterPanel();
    // A value of 0 or less is stored but leaves the strip at its present size; 21 makes it 20
    // high.
    if (panel && value > 0)
        panel->SetHeight(value - 1);
}

void TFloatingFooter::SetVisible(bool value)
{
    FVisible = value;
    if (TFooterPanel* panel = FGrid->GetFooterPanel()) {
        // A hidden strip is also shrunk to 0, so FHeight is what brings its size back when it is
        // shown again.
        panel->SetHeight(value ? FHeight - 1 : 0);
        panel->SetVisible(value);
        // Read back from the panel, so this has to follow the panel's SetVisible. Only the
        // last-row style reserves a fixed row; the two preview styles paint in the strip alone.
        FGrid->SetFixedFooters(panel->GetVisible() && FFooterStyle == fsFixedLastRow ? 1 : 0);
    }
    FGrid->SetLastRowIsFooter(value && FFooterStyle == fsFixedLastRow);
    FGrid->Invalidate();
}

void TFloatingFooter::SetFooterStyle(TFooterStyle value)
{
    FFooterStyle = value;
    FGrid->SetLastRowIsFooter(value == fsFixedLastRow && FVisible);
    FGrid->Invalidate();
    Invalidate();
}

void TFloatingFooter::SetColor(TColor value)
{
    FColor = value;
    Invalidate();
}

void TFloatingFooter::SetColumn(int value)
{
    FColumn = value;
    Invalidate();
}

void TFloatingFooter::SetCustomTemplate(const AnsiString& value)
{
    FCustomTemplate = value;
    Invalidate();
}

void TFloatingFooter::SetShowHint(bool value)
{
    FShowHint = value;
    if (TFooterPanel* panel = FGrid->GetFooterPanel())
        panel->SetShowHint(value);
}

TColumnCalcType TFloatingFooter::GetColumnCalc(int col) const
{
    const int last = FGrid->GetRowCount() - 1;
    // Asked first because GetCellProperties makes a missing record, and a mere query must not add
    // one.
    if (!FGrid->HasCellProperties(col, last))
        return acNONE;
    return FGrid->GetCellProperties(col, last)->FColumnCalc;
}

void TFloatingFooter::SetColumnCalc(int col, TColumnCalcType value)
{
    // Only a column of the grid (hidden ones included) has a footer cell to hold an aggregate; a record
    // made for any other would make the grid keep cells up to that column.
    if (col < 0 || col >= FGrid->GetColCount() + FGrid->NumHiddenColumns())
        return;
    const int last = FGrid->GetRowCount() - 1;
    TCellProperties* record = FGrid->GetCellProperties(col, last);
    if (!record)
        return;   // no such row
    record->FColumnCalc = value;
    FGrid->UpdateCell(col, last);
}

// ---- the grid's side ----

void TVedIvuzedOvuv::CalcFooter(int ACol) { DoCalcFooter(ACol); }

// A negative ACol recalculates every column, hidden ones included; otherwise only that real column
// is done. Each result goes into the last row as cell content, so nothing is written unless the
// footer is visible, in the last-row style and has calculation enabled.
void TVedIvuzedOvuv::DoCalcFooter(int ACol)
{
    if (!FFloatingFooter || !FFloatingFooter->GetVisible() || FFloatingFooter->GetFooterStyle() != fsFixedLastRow ||
        !FFloatingFooter->GetEnableCalculation())
        return;
    const int columns = GetColCount() + NumHiddenColumns();
    const int first = ACol < 0 ? 0 : ACol;
    // The end is exclusive. With 5 columns, -1 gives 0 to 5, 2 gives 2 to 3, and 7 gives 7 to 7,
    // so an index past the columns makes the loop empty.
    const int end = ACol < 0 ? columns : (ACol < columns ? ACol + 1 : first);
    const int last = GetRowCount() - 1;
    // Stays 0 when hidden rows are not wanted or when there are none; both cases then use the
    // grid's own column functions over display rows.
    const int hidden = FFloatingFooter->GetCalculateHiddenRows() ? NumHiddenRows() : 0;
    const int fixedRows = GetFixedRows();
    // The last data row. With 10 rows showing, 1 fixed and 3 hidden, this is 10 - 2 + 3 = 11, just
    // above the footer at real row 12; without hidden rows it would be 8, above the footer at 9.
    const int toRow = GetRowCount() - 2 + hidden;
    // With hidden rows the range is one of real rows, so it ends just above the footer row however
    // many rows are hidden (a range of display rows would take in the footer's own old value).
    auto numbers = [&](int c) { return ColumnNumbers(c, fixedRows, toRow, true); };
    auto sum = [&](int c) {
        if (hidden == 0)
            return ColumnSum(c, fixedRows, toRow);
        double total = 0;
        for (double value : numbers(c))
            total += value;
        return total;
    };
    auto extreme = [&](int c, bool largest) {
        if (hidden == 0)
            return largest ? ColumnMax(c, fixedRows, toRow) : ColumnMin(c, fixedRows, toRow);
        const std::vector<double> values = numbers(c);
        // On an empty list max_element and min_element return the end iterator, which must not be
        // dereferenced, so a column without numbers yields 0.
        if (values.empty())
            return 0.0;
        return largest ? *std::max_element(values.begin(), values.end())
                       : *std::min_element(values.begin(), values.end());
    };
    for (int c = first; c < end; ++c) {
        // A column without a record is left alone, so text put into its footer cell by hand
        // survives; acNONE in an existing record does overwrite the cell.
        if (!HasCellProperties(c, last))
            continue;
        switch (GetCellProperties(c, last)->FColumnCalc) {
        case acNONE: SetCellEx(c, last, ""); break;
        case acSUM: SetFloats(c, last, sum(c)); break;
        case acAVG:
            // Divides by the number of rows in the range, whatever their cells hold: a sum of 44
            // over rows 1 to 11 gives 4. With no data rows toRow is fixedRows - 1 and the divisor
            // would be 0, hence the test.
            SetFloats(c, last, toRow < fixedRows ? 0.0 : sum(c) / (toRow - fixedRows + 1));
            break;
        // The same row count as the average's divisor, written out from toRow: 10 + 3 - 1 - 1 = 11
        // for the example above.
        case acCOUNT: SetFloats(c, last, GetRowCount() + hidden - fixedRows - 1); break;
        case acMIN: SetFloats(c, last, extreme(c, false)); break;
        case acMAX: SetFloats(c, last, extreme(c, true)); break;
        case acSPREAD: break;
        case acCUSTOM: {
            AnsiString value;
            // The handler gets the footer's real row, 10 - 1 + 3 = 12 in that example, and fills
            // value. Without a handler value is still written, just as it was constructed.
            if (FFloatingFooter->OnCalcFooter)
                FFloatingFooter->OnCalcFooter(FFloatingFooter, c, GetRowCount() - 1 + hidden, value);
            SetCellEx(c, last, value);
            break;
        }
        }
    }
}

void TVedIvuzedOvuv::UpdateFooter()
{
    // Only repaints the strip; the aggregates are not recalculated here.
    if (FFooterPanel)
        FFooterPanel->Invalidate();
}

void TVedIvuzedOvuv::FloatFooterUpdate() { UpdateFooter(); }

// ---- TFooterPanel ----

namespace {

TVedIvuzedOvuv* FooterGrid(TComponent* owner)
{
    // A null owner fails the cast too. The check runs while the panel is being constructed, so a
    // refused owner never leaves a panel with a bad FGrid behind.
    auto* grid = dynamic_cast<TVedIvuzedOvuv*>(owner);
    if (!grid)
        throw EInvalidCast("Invalid type cast");
    return grid;
}

constexpr TColor FooterLineGrey = 0x808080;

}  // namespace

TFooterPanel::TFooterPanel(TComponent* owner) : TCustomPanel(owner), FGrid(FooterGrid(owner)) {}

void TFooterPanel::CreateWnd()
{
    TCustomPanel::CreateWnd();
    TFloatingFooter* footer = FGrid->GetFloatingFooter();
    // The grid may have no footer object yet, and it then gets a strip of height 0, like one whose
    // footer is hidden.
    SetHeight(footer && footer->GetVisible() ? footer->GetHeight() : 0);
}

TRect TFooterPanel::RTLCoord(const TRect& rect)
{
    if (!FGrid->UseRightToLeftAlignment())
        return rect;
    const int width = GetClientWidth();
    // The edges swap roles so that Left stays below Right: in a client 200 wide, 10 to 50 becomes
    // 150 to 190. Mirroring twice gives the first rectangle back.
    return TRect{width - rect.Right, rect.Top, width - rect.Left, rect.Bottom};
}

TRect TFooterPanel::FooterArea(int& width)
{
    width = 0;
    for (int c = 0; c < FGrid->GetFixedCols(); ++c)
        width += FGrid->GetColWidths(c);
    for (int c = FGrid->GetLeftCol(); c < FGrid->GetColCount(); ++c)
        width += FGrid->GetColWidths(c);
    TRect area = GetClientRect();
    // The area hugs the side the columns start from. In a client 300 wide with 180 of columns it
    // is 120 to 300 here and 0 to 180 otherwise. With 400 of columns it is the whole client, while
    // width still reports 400.
    if (FGrid->UseRightToLeftAlignment())
        area.Left = std::max(area.Left, area.Right - width);
    else
        area.Right = std::min(area.Right, area.Left + width);
    return area;
}

void TFooterPanel::Paint()
{
    // Taken over at each paint, so the strip follows a change of the grid's reading direction.
    SetBiDiMode(FGrid->GetBiDiMode());
    TFloatingFooter* footer = FGrid->GetFloatingFooter();
    switch (footer->GetFooterStyle()) {
    case fsFixedLastRow: PaintLastRow(); break;
    case fsColumnPreview: PaintColPreview(); break;
    case fsCustomPreview: PaintCustomPreview(); break;
    }
    // The client area past the columns takes the grid's colour.
    int width = 0;
    const TRect area = FooterArea(width);
    TCanvas* canvas = GetCanvas();
    const TRect client = GetClientRect();
    // Filled last, so it also covers whatever a style's painter or a handler drew past the
    // columns. FooterArea trims one side only, so at most one of the two fills below runs.
    canvas->GetBrush()->SetStyle(bsSolid);
    canvas->GetBrush()->SetColor(FGrid->GetColor());
    if (area.Right < client.Right)
        canvas->FillRect(TRect{area.Right, client.Top, client.Right, client.Bottom});
    if (area.Left > client.Left)
        canvas->FillRect(TRect{client.Left, client.Top, area.Left, client.Bottom});
}

// Works in two passes over the same column list, lines first and cells after, with x advancing by
// each column's width in left-to-right terms; RTLCoord mirrors each rectangle just before it is
// drawn.
void TFooterPanel::PaintLastRow()
{
    TCanvas* canvas = GetCanvas();
    TFloatingFooter* footer = FGrid->GetFloatingFooter();
    int width = 0;
    const TRect area = FooterArea(width);
    canvas->GetBrush()->SetStyle(bsSolid);
    canvas->GetBrush()->SetColor(footer->GetColor());
    canvas->GetPen()->SetColor(footer->GetColor());
    canvas->FillRect(area);

    const int last = FGrid->GetRowCount() - 1;
    const TGridOptions options = FGrid->GetOptions();
    const bool softLines = FGrid->GetLook() == glSoft && !FGrid->GetFlat();
    std::vector<int> columns;
    for (int c = 0; c < FGrid->GetFixedCols(); ++c)
        columns.push_back(c);
    // Starts no lower than the first scrolling column, or a fixed column could be listed twice.
    for (int c = std::max(FGrid->GetLeftCol(), FGrid->GetFixedCols()); c < FGrid->GetColCount(); ++c)
        columns.push_back(c);

    // Grid lines: white highlight edges on the soft look, a grey line at each column's right edge.
    int x = area.Left;
    for (int c : columns) {
        const int w = FGrid->GetColWidths(c);
        const TRect r = RTLCoord(TRect{x, area.Top, x + w, area.Bottom});
        if (softLines && options.Contains(goFixedVertLine)) {
            canvas->GetPen()->SetColor(clWhite);
            canvas->MoveTo(r.Left, r.Top);
            canvas->LineTo(r.Left, r.Bottom);
        }
        if (softLines && options.Contains(goFixedHorzLine)) {
            canvas->GetPen()->SetColor(clWhite);
            canvas->MoveTo(r.Left, r.Bottom - 1);
            canvas->LineTo(r.Right, r.Bottom - 1);
        }
        // Drawn after the white edges, so grey wins where they meet. LineTo leaves out its end
        // pixel, which is why the line runs on to Top - 1.
        if (options.Contains(goFixedVertLine)) {
            canvas->GetPen()->SetColor(FooterLineGrey);
            canvas->MoveTo(r.Right - 1, r.Bottom);
            canvas->LineTo(r.Right - 1, r.Top - 1);
        }
        x += w;
    }

    // The cells, each over its merged block; a coloured footer cell fills its rectangle first.
    FGrid->FFooterPainting = true;
    x = area.Left;
    const int fixedCols = FGrid->GetFixedCols();
    for (size_t i = 0; i < columns.size(); ++i) {
        const int c = columns[i];
        // One pixel short of the column, to keep the grey line at its right edge.
        int right = x + FGrid->GetColWidths(c) - 1;
        if (FGrid->IsMergedCell(c, last)) {
            const TPoint span = FGrid->CellSpan(c, last);
            // span.X counts the extra columns. Widths 60, 50 and 40 with a span of 2 from x = 0
            // give 59 + 50 + 40 = 149. A span reaching past the last column is cut there.
            for (int k = 1; k <= span.X && c + k < FGrid->GetColCount(); ++k)
                right += FGrid->GetColWidths(c + k);
        }
        TRect cell{x, area.Top, right, area.Bottom};
        const bool fixed = c < fixedCols;
        if (!fixed) {
            cell.Left += 1;
            // Colours are looked up by real column, so the display column is remapped first; the
            // merge tests and DrawGridCell take c as it is.
            const TColor color = FGrid->GetColors(FGrid->RemapCol(c), last);
            if (color != clNone) {
                canvas->GetBrush()->SetColor(color);
                canvas->FillRect(RTLCoord(cell));
            }
        }
        // Only the base cell of a merged block draws content, over the full width worked out
        // above.
        if (FGrid->IsBaseCell(c, last)) {
            // A handler replaces the grid's drawing altogether, but fixed columns are always drawn
            // by the grid.
            if (!fixed && FGrid->OnFooterPaint)
                FGrid->OnFooterPaint(this, c, canvas, RTLCoord(cell));
            else
                FGrid->DrawGridCell(canvas, c, last, RTLCoord(cell), TGridDrawState{gdFixed});
        }
        // Advances by the column's own width even after a merged cell, because the columns it
        // covers are still in the list.
        x += FGrid->GetColWidths(c);
    }
    FGrid->FFooterPainting = false;
}

namespace {

// The preview area filled in the footer's colour, in a frame: grey bottom and right, white top and left.
void PaintPreviewGround(TCanvas* canvas, TColor color, const TRect& area)
{
    canvas->GetBrush()->SetStyle(bsSolid);
    canvas->GetBrush()->SetColor(color);
    canvas->FillRect(area);
    canvas->GetPen()->SetColor(FooterLineGrey);
    canvas->MoveTo(area.Left, area.Bottom - 1);
    canvas->LineTo(area.Right - 1, area.Bottom - 1);
    canvas->LineTo(area.Right - 1, area.Top - 1);
    // White comes second and takes the bottom left corner from the grey line; its top edge stops
    // before the last pixel, so the top right corner stays grey.
    canvas->GetPen()->SetColor(clWhite);
    canvas->MoveTo(area.Left, area.Bottom - 1);
    canvas->LineTo(area.Left, area.Top);
    canvas->LineTo(area.Right - 1, area.Top);
}

}  // namespace

void TFooterPanel::PaintColPreview()
{
    TCanvas* canvas = GetCanvas();
    TFloatingFooter* footer = FGrid->GetFloatingFooter();
    int width = 0;
    TRect area = FooterArea(width);
    PaintPreviewGround(canvas, footer->GetColor(), area);
    FGrid->FFooterPainting = true;
    // The grid's own field is borrowed: black replaces the selection's text colour while the
    // current row's cell is drawn, and the saved colour is put back afterwards.
    const TColor selectionText = FGrid->GetSelectionTextColor();
    FGrid->FSelectionTextColor = clBlack;
    // Uses the uncut column width, unlike FooterArea: 400 of columns in a client 300 wide gives
    // -100 to 300, so the cell keeps its full width and is clipped on the left.
    if (FGrid->UseRightToLeftAlignment())
        area = RTLCoord(TRect{0, area.Top, width, area.Bottom});
    if (FGrid->OnFooterPaint)
        FGrid->OnFooterPaint(this, footer->GetColumn(), canvas, area);
    else
        FGrid->DrawGridCell(canvas, footer->GetColumn(), FGrid->GetRow(), area, TGridDrawState{});
    FGrid->FSelectionTextColor = selectionText;
    FGrid->FFooterPainting = false;
}

void TFooterPanel::PaintCustomPreview()
{
    TCanvas* canvas = GetCanvas();
    TFloatingFooter* footer = FGrid->GetFloatingFooter();
    int width = 0;
    TRect area = FooterArea(width);
    PaintPreviewGround(canvas, footer->GetColor(), area);
    const TColor selectionText = FGrid->GetSelectionTextColor();
    FGrid->FSelectionTextColor = clBlack;
    // Both edges move, so the text sits 2 pixels lower, clear of the frame, and the height stays
    // the same.
    area.Top += 2;
    area.Bottom += 2;
    canvas->GetFont()->Assign(FGrid->GetFont());
    // A clear brush lets the ground show behind the text; the solid style is restored after
    // drawing.
    canvas->GetBrush()->SetStyle(bsClear);
    // The designer shows the raw template with its tags, on a single line, instead of filling it
    // from a row.
    if (ComponentState().Contains(csDesigning)) {
        AnsiString text = footer->GetCustomTemplate();
        canvas->TextRect(area, text, TTextFormat{tfLeft, tfSingleLine, tfNoPrefix});
    } else {
        // HTMLDrawEx reports through these; none of them is used after the call.
        AnsiString anchor, plain, focusedHref, title, controlId, controlValue, controlType;
        int extentX = 0, extentY = 0, anchorCount = 0, anchorNumber = 0;
        TRect anchorRect, controlRect;
        // The tags are filled in at each paint, so a repaint is enough to show another current
        // row.
        HTMLDrawEx(canvas, HTMLColReplace(footer->GetCustomTemplate()), area, FGrid->GetGridImages(), 0, 0, -1, -1,
                   1, false, false, false, false, true, false, true, false, 1.0, FGrid->GetURLColor(), clNone,
                   clNone, clGray, anchor, plain, focusedHref, title, extentX, extentY, anchorCount, anchorNumber,
                   anchorRect, controlRect, controlId, controlValue, controlType, FGrid->FImageCache,
                   FGrid->GetPictureContainer(), 0);
    }
    canvas->GetBrush()->SetStyle(bsSolid);
    FGrid->FSelectionTextColor = selectionText;
}

// Copies the text between tags and puts cell text in place of each tag. For "Name: <#2>!" the tag
// is at 6 and its close at 9, so "Name: " is copied, column 2 is added, and the rest goes on from
// 10 with "!". The search runs over the template only, so a tag inside a cell's text is not
// expanded.
AnsiString TFooterPanel::HTMLColReplace(const AnsiString& text)
{
    AnsiString result;
    size_t pos = 0;
    const int row = FGrid->GetRow();
    for (;;) {
        const size_t tag = text.find("<#", pos);
        if (tag == AnsiString::npos)
            break;
        const size_t close = text.find('>', tag + 2);
        if (close == AnsiString::npos)
            break;   // an unclosed tag stays as plain text
        result += text.substr(pos, tag - pos);
        const AnsiString number = text.substr(tag + 2, close - tag - 2);
        int col = 0;
        // The number is a real column, hidden ones included; a negative or too large one drops out
        // just like one that is no integer.
        if (TryStrToInt(number, col) && col >= 0 && col < FGrid->GetColCount() + FGrid->NumHiddenColumns())
            result += FGrid->GetCellEx(col, row);
        pos = close + 1;
    }
    return result + text.substr(pos);
}

// The result counts from 1, so callers subtract 1. With widths 50 and 60, x = 50 gives 1, 51 gives
// 2 and 111 gives -1.
int TFooterPanel::ColumnAt(int x)
{
    int sum = 0;
    for (int c = 0; c < FGrid->GetColCount(); ++c) {
        sum += FGrid->GetColWidths(c);
        if (sum >= x)
            return c + 1;
    }
    return -1;
}

void TFooterPanel::MouseMove(TShiftState shift, int x, int y)
{
    TCustomPanel::MouseMove(shift, x, y);
    const int index = ColumnAt(x);
    // Acts only while a hint is recorded by Dispatch and the pointer has reached another column.
    // Recording the new column keeps further moves within it from cancelling again.
    if (GetShowHint() && FHintColumn != -1 && index - 1 != FHintColumn) {
        Application->CancelHint();
        FHintColumn = index - 1;
    }
}

void TFooterPanel::Dispatch(TMessage& message)
{
    // Answered here in full and not passed on to the base class.
    if (message.Msg == CM_HINTSHOW) {
        // LParam carries the address of the hint record, so the handler changes the hint text in
        // place.
        auto* info = reinterpret_cast<THintInfo*>(message.LParam);
        const int index = ColumnAt(info->CursorPos.X);
        if (FGrid->OnGridHint && index > 0)
            FGrid->OnGridHint(FGrid, FGrid->GetRowCount() - 1, index - 1, info->HintStr);
        FHintColumn = GetShowHint() && index > 0 ? index - 1 : -1;
        // For this message 0 lets the hint appear and any other result refuses it.
        message.Result = GetShowHint() ? 0 : 1;
        return;
    }
    // Forgets the hint's column, so the next move cancels nothing; the base class still gets the
    // message.
    if (message.Msg == CM_MOUSELEAVE)
        FHintColumn = -1;
    TCustomPanel::Dispatch(message);
}
