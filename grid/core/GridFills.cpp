// Fills, dates and times, column and row aggregates and automatic numbering of the string grid.
#include "grid/core/Rudiviz.h"

#include "grid/support/Gxutil.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <random>

namespace {

// A cell's text as a number the way the typed float view reads it; false for text that is no number.
bool CellNumber(const AnsiString& cellText, double& value)
{
    // An empty cell or a lone minus sign counts as the number 0 and is not passed over. A blank
    // among 5 and 7 therefore brings the minimum of the three down to 0.
    AnsiString text = RemoveSeps(cellText);
    if (text.empty() || text == "-")
        text = "0";
    // The decimal separator is changed in a copy of the settings, so a point is read as the
    // decimal sign whatever the settings say, and other conversions are not affected.
    TFormatSettings point = GetFormatSettings();
    point.DecimalSeparator = '.';
    return TryStrToFloat(text, value, point);
}

// A size worked out in 64 bits, brought into the int range; the grid cuts a width or height beyond what a
// window can be to that.
int Bounded(std::int64_t value)
{
    // A plain cast of 3,000,000,000 would not keep its value in an int; clamped, it becomes
    // 2,147,483,647.
    return static_cast<int>(std::clamp<std::int64_t>(value, std::numeric_limits<int>::min(),
                                                      std::numeric_limits<int>::max()));
}

}  // namespace

// ---- fills ----

void TVedIvuzedOvuv::TextFill(bool includeFixed, const AnsiString& text)
{
    // The last row and column are inclusive. With 10 rows, 1 fixed row and 2 footers the normal
    // rows are 1 to 7; with includeFixed they are 0 to 9. When the fixed parts take up the whole
    // grid, the range is empty and no cell is written.
    const int firstRow = includeFixed ? 0 : GetFixedRows(), firstCol = includeFixed ? 0 : GetFixedCols();
    const int lastRow = includeFixed ? GetRowCount() - 1 : GetRowCount() - GetFixedFooters() - 1;
    const int lastCol = includeFixed ? GetColCount() - 1 : GetColCount() - GetFixedRightCols() - 1;
    for (int col = firstCol; col <= lastCol; ++col)
        for (int row = firstRow; row <= lastRow; ++row)
            SetCellEx(col, row, text);
    // Called once after the loops, when every cell has its text, and not for each cell.
    CellsLoaded();
}

void TVedIvuzedOvuv::RandomFill(bool includeFixed, int max)
{
    // The generator is static: it is seeded at the first call and shared by all grids, so a later
    // fill continues the sequence and does not repeat it.
    static std::mt19937 generator{std::random_device{}()};
    const int firstRow = includeFixed ? 0 : GetFixedRows(), firstCol = includeFixed ? 0 : GetFixedCols();
    const int lastRow = includeFixed ? GetRowCount() - 1 : GetRowCount() - GetFixedFooters() - 1;
    const int lastCol = includeFixed ? GetColCount() - 1 : GetColCount() - GetFixedRightCols() - 1;
    // The bound max is exclusive: 10 gives the numbers 0 to 9. The distribution needs an upper end
    // not below its lower end, so a max of 0 is raised to the range 0 to 0 and fills the cells
    // with zeros.
    std::uniform_int_distribution<int> pick(0, std::max(0, max - 1));
    for (int col = firstCol; col <= lastCol; ++col)
        for (int row = firstRow; row <= lastRow; ++row)
            SetInts(col, row, pick(generator));
    CellsLoaded();
}

void TVedIvuzedOvuv::LinearFill(bool includeFixed)
{
    const int firstRow = includeFixed ? 0 : GetFixedRows(), firstCol = includeFixed ? 0 : GetFixedCols();
    const int lastRow = includeFixed ? GetRowCount() - 1 : GetRowCount() - GetFixedFooters() - 1;
    const int lastCol = includeFixed ? GetColCount() - 1 : GetColCount() - GetFixedRightCols() - 1;
    // Each cell gets its own position as text, column first: column 2, row 5 becomes "2:5".
    for (int col = firstCol; col <= lastCol; ++col)
        for (int row = firstRow; row <= lastRow; ++row)
            SetCellEx(col, row, IntToStr(col) + ":" + IntToStr(row));
    CellsLoaded();
}

// The date is parsed from the cell's text at each call; no separate date value is read.
TDateTime TVedIvuzedOvuv::GetDates(int col, int row) { return StrToDate(GetCellEx(col, row)); }

void TVedIvuzedOvuv::SetDates(int col, int row, TDateTime value)
{
    // A value of zero or below leaves the cell empty unless FShowZeroDate is set, so such a date
    // cannot be read back from the cell.
    SetCellEx(col, row, value > 0 || FShowZeroDate ? DateToStr(value) : AnsiString());
}

TDateTime TVedIvuzedOvuv::GetTimes(int col, int row) { return StrToTime(GetCellEx(col, row)); }

// Zero is midnight here and a proper time, so it is written out and not blanked as SetDates does.
void TVedIvuzedOvuv::SetTimes(int col, int row, TDateTime value) { SetCellEx(col, row, TimeToStr(value)); }

// ---- aggregates ----

std::vector<double> TVedIvuzedOvuv::ColumnNumbers(int col, int fromRow, int toRow, bool realRows)
{
    // Past the shown rows the range counts real rows, so hidden rows are summed too.
    const bool real = realRows || toRow > GetRowCount();
    const bool grouped = FGroupColumn != -1;
    std::vector<double> numbers;
    // The start and done notifications form a pair. The loop below ends with break and not with
    // return, so that the done notification still follows.
    ExportNotification(esExportStart, -1);
    for (int row = std::max(0, fromRow); row <= toRow; ++row) {
        // The row counter is a real row or a shown one depending on the mode, while the node,
        // summary and merge tests need the displayed row.
        const int displ = real ? DisplRowIndex(row) : row;
        if (real ? row >= TotalRowCount() : row >= GetRowCount())
            break;   // past the last row nothing is counted
        // A hidden row has no displayed cell to ask, so the merge record is looked up in the saved
        // strings, where it is the object stored at the column's index. A cell without a record
        // counts as a normal cell.
        if (real && IsHiddenRow(row)) {
            // A hidden row's record travels in its saved cells.
            TStrings* saved = HiddenRow(row);
            const auto* record = saved && col < saved->Count()
                                     ? dynamic_cast<const TCellProperties*>(saved->GetObject(col))
                                     : nullptr;
            // In a merged block only the base cell counts, so that the block is taken once and not
            // once for each row.
            if (record && !record->IsBaseCell)
                continue;
        }
        else if (!IsBaseCell(col, displ))
            continue;
        // Group nodes and summary rows are left out of a range of shown rows; a subtotal among
        // them would be counted on top of the rows it sums up.
        if (!real && grouped && (IsNode(displ) || IsSummary(displ)))
            continue;
        // Only rows that passed the tests above are announced, whether or not their text turns out
        // to be a number.
        ExportNotification(esExportNewRow, row);
        double value = 0;
        // Text that is not a number is dropped, so the result can be shorter than the range and
        // its positions do not match row numbers.
        if (CellNumber(real ? GetCellsEx(col, row) : GetCellEx(col, row), value))
            numbers.push_back(value);
    }
    ExportNotification(esExportDone, -1);
    return numbers;
}

std::vector<double> TVedIvuzedOvuv::RowNumbers(int row, int fromCol, int toCol)
{
    std::vector<double> numbers;
    // Only the grid's columns hold numbers (hidden ones counted), however far the range reaches.
    const int lastCol = std::min(toCol, GetColCount() + NumHiddenColumns() - 1);
    // A negative start is raised to 0, and an end before the start gives an empty result.
    for (int col = std::max(0, fromCol); col <= lastCol; ++col) {
        double value = 0;
        // Only the base cell of a merged block is taken, so a block across several columns counts
        // once.
        if (IsBaseCell(col, row) && CellNumber(GetCellEx(col, row), value))
            numbers.push_back(value);
    }
    return numbers;
}

double TVedIvuzedOvuv::ColumnSum(int col, int fromRow, int toRow)
{
    // An empty range, or one without any number, gives a sum of 0.
    const std::vector<double> numbers = ColumnNumbers(col, fromRow, toRow);
    double sum = 0;
    for (double value : numbers)
        sum += value;
    return sum;
}

double TVedIvuzedOvuv::ColumnAvg(int col, int fromRow, int toRow)
{
    // An empty range is caught first because its divisor could be 0. The divisor is the length of
    // the range and not the count of numbers found: the cells "2", "x", "" and "4" sum to 6 and
    // average 6 / 4 = 1.5.
    if (toRow < fromRow)
        return 0;
    // Every row of the range counts, as far as the caller's numbers reach: the count is taken beyond int.
    return ColumnSum(col, fromRow, toRow) / (static_cast<double>(toRow) - fromRow + 1);
}

double TVedIvuzedOvuv::ColumnMin(int col, int fromRow, int toRow)
{
    // The first cell seeds the minimum and must hold a number; later texts are passed by.
    double result = GetFloats(col, fromRow);
    for (double value : ColumnNumbers(col, fromRow, toRow))
        result = std::min(result, value);
    return result;
}

double TVedIvuzedOvuv::ColumnMax(int col, int fromRow, int toRow)
{
    // The seed is the first cell and not 0, because 0 would win over a column of negative numbers:
    // -5 and -3 must give -3.
    double result = GetFloats(col, fromRow);
    for (double value : ColumnNumbers(col, fromRow, toRow))
        result = std::max(result, value);
    return result;
}

double TVedIvuzedOvuv::RowSum(int row, int fromCol, int toCol)
{
    double sum = 0;
    for (double value : RowNumbers(row, fromCol, toCol))
        sum += value;
    return sum;
}

double TVedIvuzedOvuv::RowAvg(int row, int fromCol, int toCol)
{
    // As in ColumnAvg, the divisor is the range as given, even where RowNumbers stops at the last
    // column. In a grid of 3 columns with none hidden, each holding 2, the range 0 to 5 gives 6 /
    // 6 = 1.
    if (toCol < fromCol)
        return 0;
    return RowSum(row, fromCol, toCol) / (static_cast<double>(toCol) - fromCol + 1);
}

double TVedIvuzedOvuv::RowMin(int row, int fromCol, int toCol)
{
    // The seed is read at fromCol as given, without the limits RowNumbers applies, so fromCol has
    // to name a cell that holds a number.
    double result = GetFloats(fromCol, row);
    for (double value : RowNumbers(row, fromCol, toCol))
        result = std::min(result, value);
    return result;
}

double TVedIvuzedOvuv::RowMax(int row, int fromCol, int toCol)
{
    // Seeded from the first cell like RowMin, so that a row of negative numbers gives its true
    // maximum.
    double result = GetFloats(fromCol, row);
    for (double value : RowNumbers(row, fromCol, toCol))
        result = std::max(result, value);
    return result;
}

// ---- numbering ----

void TVedIvuzedOvuv::AutoNumberCol(int col)
{
    // A column the grid does not have (hidden ones counted) gets no numbers; writing them would grow the
    // store out to it.
    if (GetRowCount() <= 0 || col < 0 || col >= GetColCount() + NumHiddenColumns())
        return;
    // The numbers are worked out in 64 bits (a start near the end of the int range goes on counting); a
    // negative offset numbers from the first normal row, as none does.
    const int last = GetRowCount() - GetFixedFooters() - 1;
    // The sum is taken in 64 bits so that a large offset cannot overflow; it then lies past the
    // last row and the loop does not run.
    const std::int64_t first = std::int64_t{GetFixedRows()} + std::max(0, FAutoNumberOffset);
    for (std::int64_t row = first; row <= last; ++row) {
        // The offset skips rows but the count still runs from the first normal row. With 1 fixed
        // row and a start of 0, row 1 gets 1; with an offset of 2 the first row written is row 3,
        // and it gets 3. A start of 100 makes row 1 begin at 101.
        const std::int64_t number = row - GetFixedRows() + 1 + FAutoNumberStart;
        // In reverse the target row is mirrored within the normal rows. For rows 1 to 5 the number
        // 1 goes to row 1 + 5 - 1 = 5. With an offset of 2 the numbers 3, 4 and 5 go to rows 3, 2
        // and 1, so the rows left without a number are then the last ones.
        SetCellEx(col, static_cast<int>(FAutoNumberReverse ? GetFixedRows() + last - row : row), IntToStr(number));
    }
}

void TVedIvuzedOvuv::AutoNumberRow(int row)
{
    // A row outside the grid is refused before any cell is written.
    if (GetColCount() <= 0 || row < 0 || row >= GetRowCount())
        return;
    const int last = GetColCount() - GetFixedRightCols() - 1;
    const std::int64_t first = std::int64_t{GetFixedCols()} + std::max(0, FAutoNumberOffset);
    for (std::int64_t col = first; col <= last; ++col) {
        // Counts along the columns as AutoNumberCol counts down the rows: with 1 fixed column and
        // a start of 0, column 2 gets 2.
        const std::int64_t number = col - GetFixedCols() + 1 + FAutoNumberStart;
        // Mirrored within the normal columns: with columns 1 to 4, column 2 changes places with 1
        // + 4 - 2 = 3.
        SetCellEx(static_cast<int>(FAutoNumberReverse ? GetFixedCols() + last - col : col), row, IntToStr(number));
    }
}

// ---- fitting widths and heights ----

TPoint TVedIvuzedOvuv::CellTextExtent(int displCol, int row, bool wrap)
{
    // The measuring is done on the grid's own canvas, which keeps the font and brush set here
    // after the return.
    TCanvas* canvas = GetCanvas();
    const bool fixed = displCol < GetFixedCols() || row < GetFixedRows();
    // The order matters: the base font is assigned first, GetCellColor may then change it for this
    // cell, and the zoom is added to the resulting size. An earlier zoom would be overwritten by
    // the assignment.
    canvas->GetFont()->Assign(fixed ? FFixedFont : GetFont());
    GetCellColor(RealColIndex(displCol), row, TGridDrawState{}, canvas->GetBrush(), canvas->GetFont());
    canvas->GetFont()->SetSize(canvas->GetFont()->GetSize() + FZoomFactor);
    const AnsiString text = GetCellEx(RealColIndex(displCol), row);
    if (!text.empty() && (wrap || TextType(text, FEnableHTML) == ttHTML)) {
        // Markup and wrapped lines take the room they take when painted, which the plain widths of the
        // text do not tell: the cell's own measure, without its margins.
        const TPoint size = GetCellTextSize(RealColIndex(displCol), row, wrap);
        // The margins are taken off here because the callers add them again when they turn the
        // extent into a column width or row height.
        const bool html = TextType(text, FEnableHTML) == ttHTML;
        return TPoint{Bounded(std::int64_t{size.X} - 2 * std::int64_t{FXYOffset.X} - (html ? 2 : 0)),
                      Bounded(std::int64_t{size.Y} - 2 * std::int64_t{FXYOffset.Y} - (html ? 2 : 0))};
    }
    // The letters "gh" reach above and below the middle of a line, so each line gets the full
    // height whatever characters it holds.
    const int lineHeight = canvas->TextHeight("gh");
    const int room =
        Bounded(std::int64_t{GetColWidths(displCol)} - 2 * std::int64_t{GetGridLineWidth()} - FXYOffset.X - 2);
    int widest = 0, lines = 0;
    size_t start = 0;
    // The end position is included so that an empty line after a final break counts. In "a\r\n"
    // the second pass starts at 3, the size of the text, and makes the count 2.
    while (start <= text.size()) {
        size_t end = text.find_first_of("\r\n", start);
        if (end == AnsiString::npos)
            end = text.size();
        const AnsiString line = text.substr(start, end - start);
        const int width = canvas->TextWidth(line);
        widest = std::max(widest, width);
        // Wrapped, a line takes as many lines as the column's room needs.
        lines += wrap && room > 0 && width > room ? (width + room - 1) / room : 1;
        if (end >= text.size())
            break;
        // A carriage return with its line feed is skipped as one break, while either of them alone
        // is a break of its own. Otherwise "a\r\nb" would measure three lines and not two.
        start = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
    }
    // The loop counts one line even for an empty text, so without this an empty cell would ask for
    // the height of a line.
    if (text.empty())
        return TPoint{0, 0};
    return TPoint{wrap && room > 0 ? std::min(widest, std::max(room, 0)) : widest, lines * lineHeight};
}

void TVedIvuzedOvuv::SizeToWidth(int col, bool onlyGrow)
{
    if (col < 0 || col >= GetColCount())
        return;
    const int realCol = RealColIndex(col);
    int widest = 0;
    for (int row = 0; row < GetRowCount(); ++row) {
        // Text in a horizontally merged cell has the room of several columns and must not widen
        // this one alone.
        if (IsXMergedCell(realCol, row))
            continue;
        const TPoint graphic = GetCellGraphicSize(realCol, row);
        // Graphic and text stand side by side, so their widths are added.
        std::int64_t width = std::int64_t{graphic.X} + CellTextExtent(col, row, false).X;
        const TCellGraphic* cellGraphic = GetCellGraphic(realCol, row);
        // A full-height graphic decides the width alone. What is added after the loop is taken off
        // here: with a graphic of 40, grid lines of 1 and an offset of 2 this gives 34, and 2 + 34
        // + 2 + 2 is 40 again.
        if (cellGraphic && cellGraphic->CellVAlign == vaFull)
            width = std::int64_t{graphic.X} - 2 * std::int64_t{GetGridLineWidth()} - FXYOffset.X - 2;
        widest = std::max(widest, Bounded(width));
    }
    int needed = Bounded(2 * std::int64_t{GetGridLineWidth()} + widest + FXYOffset.X + 2);
    // When only growing, a column that is wide enough is left before UpdateAutoColSize is called.
    if (onlyGrow && GetColWidths(col) >= needed)
        return;
    // UpdateAutoColSize is called with the measured width; the minimum and maximum are applied
    // afterwards.
    UpdateAutoColSize(col, needed);
    SetColWidths(col, CheckLimits(needed, FMinColWidth, FMaxColWidth));
}

void TVedIvuzedOvuv::SizeToHeight(int row, bool onlyGrow)
{
    if (row < 0 || row >= GetRowCount())
        return;
    int highest = 0;
    for (int col = 0; col < GetColCount(); ++col) {
        const int realCol = RealColIndex(col);
        if (IsYMergedCell(realCol, row))
            continue;   // a block's height is its rows' together
        const TPoint graphic = GetCellGraphicSize(realCol, row);
        const TCellType type = GetCellType(realCol, row);
        int textHeight = CellTextExtent(col, row, GetWordWrap()).Y;
        if ((type == ctDataCheckBox || type == ctVirtCheckBox) && graphic.Y > 0)
            textHeight = 0;   // a data check box shows no text
        // Unlike in SizeToWidth, this adds heights: the row gets room for the graphic and the text
        // one above the other.
        std::int64_t need = std::int64_t{textHeight} + graphic.Y;
        const TCellGraphic* cellGraphic = GetCellGraphic(realCol, row);
        if (cellGraphic && (cellGraphic->CellVAlign == vaFull || FFullHeightGraphics))
            need = std::int64_t{graphic.Y} - 2 * std::int64_t{GetGridLineWidth()} - FXYOffset.Y - 2;
        // This comes last so that it overrides the measured height: a check box cell asks for the
        // default row height whatever its text or graphic would need.
        if (type == ctCheckBox || type == ctDataCheckBox)
            need = GetDefaultRowHeight();
        highest = std::max(highest, Bounded(need));
    }
    const int needed = Bounded(2 * std::int64_t{GetGridLineWidth()} + highest + FXYOffset.Y);
    if (!onlyGrow || GetRowHeights(row) < needed)
        SetRowHeights(row, CheckLimits(needed, FMinRowHeight, FMaxRowHeight));
}

void TVedIvuzedOvuv::SizeToLines(int row, int lines, int extra)
{
    TCanvas* canvas = GetCanvas();
    canvas->GetFont()->Assign(GetFont());
    // The cell in the first normal column stands for the whole row, so a different font in another
    // column does not affect the height.
    GetCellColor(RealColIndex(GetFixedCols()), row, TGridDrawState{}, canvas->GetBrush(), canvas->GetFont());
    const int height = canvas->TextHeight("gh");
    // Each line gets an eighth of its height as spacing, and extra is added once for the row: 3
    // lines of height 16 with an extra of 4 give 4 + 3 * (16 + 2) = 58.
    SetRowHeights(row, CheckLimits(Bounded(std::int64_t{extra} + std::int64_t{lines} * (height + height / 8)),
                                   FMinRowHeight, FMaxRowHeight));
}

void TVedIvuzedOvuv::AutoSizeColumns(bool includeFixed, int extra)
{
    for (int col = includeFixed ? 0 : GetFixedCols(); col < GetColCount(); ++col) {
        AutoSizeCol(col);
        // The extra is added to the width AutoSizeCol has just left, so the limits have to be
        // applied again.
        if (extra != 0)
            SetColWidths(col, CheckLimits(Bounded(std::int64_t{GetColWidths(col)} + extra), FMinColWidth, FMaxColWidth));
    }
}

void TVedIvuzedOvuv::AutoSizeRows(bool includeFixed, int extra)
{
    if (GetRowCount() == 0)
        return;
    ExportNotification(esExportStart, -1);
    for (int row = includeFixed ? 0 : GetFixedRows(); row < GetRowCount(); ++row) {
        ExportNotification(esExportNewRow, row);
        // Wrapped rows have to be measured, as their height depends on the column widths. Without
        // wrapping, the highest number of lines among the row's cells is enough.
        if (GetWordWrap()) {
            AutoSizeRow(row);
            if (extra != 0)
                SetRowHeights(row, CheckLimits(Bounded(std::int64_t{GetRowHeights(row)} + extra), FMinRowHeight,
                                               FMaxRowHeight));
        }
        else {
            // Starting at 1 keeps a row of empty cells as high as one line of text.
            int lines = 1;
            for (int col = 0; col < GetColCount(); ++col)
                lines = std::max(lines, LinesInText(GetCellEx(RealColIndex(col), row), GetMultilinecells()));
            SizeToLines(row, lines, extra);
        }
    }
    ExportNotification(esExportDone, -1);
}

void TVedIvuzedOvuv::AutoSizeCells(bool includeFixed, int extraWidth, int extraHeight)
{
    BeginUpdate();
    for (int col = includeFixed ? 0 : GetFixedCols(); col < GetColCount(); ++col) {
        const int realCol = RealColIndex(col);
        // The widest size so far. Starting from 0 lets the first cell set a width below the
        // present one, so the column can shrink; starting from the present width lets it only
        // grow.
        int kept = FAutoSizeGrowOnly ? GetColWidths(col) : 0;
        for (int row = includeFixed ? 0 : GetFixedRows(); row < GetRowCount(); ++row) {
            const TPoint text = CellTextExtent(col, row, false);
            const TPoint graphic = GetCellGraphicSize(realCol, row);
            const int width = Bounded(std::int64_t{text.X} + graphic.X + extraWidth + FXYOffset.X);
            const int height = Bounded(std::int64_t{text.Y} + graphic.Y + extraHeight + FXYOffset.Y);
            if (!IsXMergedCell(realCol, row) && width > kept) {
                const int limited = CheckLimits(width, FMinColWidth, FMaxColWidth);
                // Compared again because the limit may have cut the width: with a maximum of 100
                // and 100 already kept, a text of 300 changes nothing.
                if (limited > kept) {
                    SetColWidths(col, limited);
                    kept = limited;
                }
            }
            // Rows only grow here, since each height is compared with the row's present one;
            // FAutoSizeGrowOnly affects the columns alone.
            if (!IsYMergedCell(realCol, row) && height > GetRowHeights(row)) {
                const int limited = CheckLimits(height, FMinRowHeight, FMaxRowHeight);
                if (limited > GetRowHeights(row))
                    SetRowHeights(row, limited);
            }
        }
    }
    EndUpdate();
}

// ---- dimensions ----

void TVedIvuzedOvuv::SetRowCountEx(int value)
{
    if (GetFixedRowAlways() && GetFixedRowsEx() >= GetRowCount())
        UnHideSelection();
    SetRowCount(value);
    // Fixed rows lost while the grid was too short come back once there is room. With 2 saved and
    // none at present, a count of 5 restores 2, while a count of 2 does not, as no normal row
    // would remain.
    if (GetFixedRowAlways() && FSavedFixedRows < GetRowCount() && GetFixedRows() != FSavedFixedRows)
        SetFixedRows(FSavedFixedRows);
    SetLogicalRowCount(value);
    FloatFooterUpdate();
}

void TVedIvuzedOvuv::SetColCountEx(int value)
{
    SetColCount(value);
    // The saved fixed columns return in the same way, once the grid has more columns than they
    // take up.
    if (GetFixedColAlways() && FSavedFixedCols < GetColCount() && GetFixedCols() != FSavedFixedCols)
        SetFixedCols(FSavedFixedCols);
    FloatFooterUpdate();
    SetBounds(GetLeft(), GetTop(), GetWidth(), GetHeight());
}

int TVedIvuzedOvuv::GetFixedRowsEx() const
{
    // A grid that must keep a fixed row reports 1 even while the base count is 0.
    return GetFixedRows() == 0 && GetFixedRowAlways() ? 1 : GetFixedRows();
}

void TVedIvuzedOvuv::SetFixedRowsEx(int value)
{
    SetFixedRows(value);
    // SetRowCountEx restores this saved count, so it follows values set in normal use and not
    // those set during loading.
    if (!ComponentState().Contains(csLoading))
        FSavedFixedRows = value;
}

int TVedIvuzedOvuv::GetFixedColsEx() const
{
    return GetFixedCols() == 0 && GetFixedColAlways() ? 1 : GetFixedCols();
}

void TVedIvuzedOvuv::SetFixedColsEx(int value)
{
    SetFixedCols(value);
    // Saved for SetColCountEx under the same condition as the fixed rows.
    if (!ComponentState().Contains(csLoading))
        FSavedFixedCols = value;
}

void TVedIvuzedOvuv::SetFixedColWidth(int value)
{
    if (ComponentState().Contains(csLoading) || value == GetDefaultColWidth())
        return;
    for (int col = 0; col < GetFixedCols(); ++col)
        SetColWidths(col, value);
}

void TVedIvuzedOvuv::SetFixedRowHeight(int value)
{
    // The value is kept even during loading, when the row heights themselves are not touched.
    FFixedRowHeight = value;
    if (ComponentState().Contains(csLoading))
        return;
    if (value == GetDefaultRowHeight()) {
        SetDefaultRowHeight(value);
        return;
    }
    for (int row = 0; row < GetFixedRows(); ++row)
        SetRowHeights(row, value);
}

void TVedIvuzedOvuv::SetDefRowHeightEx(int value)
{
    SetDefaultRowHeight(value);
    // In the designer the fixed rows' stored height follows the default; at run time it keeps its
    // own value.
    if (ComponentState().Contains(csDesigning))
        FFixedRowHeight = value;
    // The floating footer keeps the height of a row.
    FFloatingFooter->SetHeight(value);
}

// Footer rows and right columns are counted from the end of the grid: a negative count would take
// every range past its last row or column.
void TVedIvuzedOvuv::SetFixedFooters(int value)
{
    // The value is limited before the comparison, so a negative count on a grid without footers
    // changes nothing and causes no repaint.
    value = std::max(0, value);
    if (value == FFixedFooters)
        return;
    FFixedFooters = value;
    Invalidate();
}

void TVedIvuzedOvuv::SetFixedRightCols(int value)
{
    // Limited before the comparison here too, so that -1 and 0 count as the same setting.
    value = std::max(0, value);
    if (value == FFixedRightCols)
        return;
    FFixedRightCols = value;
    Invalidate();
}

void TVedIvuzedOvuv::SetWordWrap(bool value)
{
    if (value == GetWordWrap())
        return;
    TBaseGrid::SetWordWrap(value);
    // An open in-place editor is switched too, so that the text being edited wraps like the cell.
    // The cast gives null when there is no editor or one of another kind.
    if (auto* editor = dynamic_cast<TGxInplaceEdit*>(GetInplaceEditor()))
        editor->SetWordWrap(value);
    // No repaint is requested while an update lock is held.
    if (FUpdateLockCount == 0)
        Invalidate();
}
