// Copy, cut and paste through the clipboard: tab-separated text (cells that hold line breaks, tabs or a
// leading quote are quoted with their inner quotes doubled, as spreadsheets exchange them), one cell's
// rich text, the grid's cell format and HTML; the smart paste that fills a selection from one value or
// continues a series of numbers or dates.
#include "framework/controls/Clipbrd.h"
#include "framework/controls/ComCtrlsRich.h"
#include "framework/core/Classes.h"
#include "framework/core/TextCodec.h"
#include "grid/core/Rudiviz.h"
#include "grid/exchange/SaveRange.h"
#include "grid/support/Gxutil.h"
#include "grid/support/Sghtmle.h"

#include <climits>
#include <cmath>
#include <cstring>
#include <string_view>
#include <vector>

namespace {

const char RichTextFormatName[] = "Rich Text Format";
const char HtmlFormatName[] = "HTML Format";

// A clipboard text read line by line into fields. Lines end at CR LF, CR or LF outside quotes; a field
// that opens with a quote and closes with one before a tab or line end is quoted: "" inside stands for ",
// line breaks inside are CR LF (a lone LF or character 11 is taken as one). Anything else is taken as it
// is. Only one line is held at a time, however long the text.
AnsiString QuotedLineBreaks(const AnsiString& text)
{
    AnsiString out;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r') {
            if (i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            out += "\r\n";
        } else if (c == '\n' || c == CSVLineBreak) {
            out += "\r\n";
        } else {
            out.push_back(c);
        }
    }
    return out;
}

class TClipReader {
public:
    explicit TClipReader(std::string_view text) : FText(text) {}

    // The next line's fields; false when no line is left.
    bool NextLine(std::vector<AnsiString>& fields)
    {
        fields.clear();
        if (FDone)
            return false;
        const size_t n = FText.size();
        for (;;) {
            fields.push_back(NextField());
            if (FPos >= n) {
                FDone = true;
                return true;
            }
            if (FText[FPos] == '\t') {
                ++FPos;
                continue;
            }
            // A line break.
            if (FText[FPos] == '\r' && FPos + 1 < n && FText[FPos + 1] == '\n')
                ++FPos;
            ++FPos;
            if (FPos >= n) {
                FDone = true;
                FTrailingBreak = true;
            }
            return true;
        }
    }
    // The text ended with a line break: the empty line after it still counts as one field.
    bool TrailingBreak() const { return FTrailingBreak; }

private:
    AnsiString NextField()
    {
        const size_t n = FText.size();
        if (FPos < n && FText[FPos] == '"') {
            AnsiString value;
            size_t j = FPos + 1;
            while (j < n) {
                if (FText[j] == '"') {
                    if (j + 1 < n && FText[j + 1] == '"') {
                        value.push_back('"');
                        j += 2;
                        continue;
                    }
                    const size_t after = j + 1;
                    if (after == n || FText[after] == '\t' || FText[after] == '\r' || FText[after] == '\n') {
                        FPos = after;
                        return QuotedLineBreaks(value);
                    }
                    break;
                }
                value.push_back(FText[j++]);
            }
        }
        const size_t end = std::min(FText.find_first_of("\t\r\n", FPos), n);
        AnsiString field(FText.substr(FPos, end - FPos));
        FPos = end;
        return field;
    }

    std::string_view FText;
    size_t FPos = 0;
    bool FDone = false;
    bool FTrailingBreak = false;
};

// The number of lines of a clipboard text and the fields of its widest line among the first limit lines.
struct TClipExtent {
    long long Lines = 0;
    size_t Widest = 0;
};

TClipExtent MeasureClipText(std::string_view text, long long limit)
{
    TClipExtent extent;
    TClipReader reader(text);
    std::vector<AnsiString> fields;
    while (reader.NextLine(fields)) {
        if (extent.Lines++ < limit)
            extent.Widest = std::max(extent.Widest, fields.size());
    }
    return extent;
}

// A cell text that would break the line or field structure, quoted.
AnsiString QuoteForClipboard(const AnsiString& text)
{
    if (text.find_first_of("\r\n\t") == AnsiString::npos && (text.empty() || text[0] != '"'))
        return text;
    AnsiString out = "\"";
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r')
            continue;   // CR LF travels as LF inside the quotes
        if (c == '"')
            out += "\"\"";
        else
            out.push_back(c);
    }
    out += '"';
    return out;
}

bool HasTimeSeparator(const AnsiString& text)
{
    return text.find(GetFormatSettings().TimeSeparator) != AnsiString::npos;
}

bool IsDateOrTime(const AnsiString& text) { return IsDateStr(text) || HasTimeSeparator(text); }

bool IsInteger(const AnsiString& text, long long& value)
{
    Int64 parsed = 0;
    if (!TryStrToInt64(Trim(text), parsed))
        return false;
    value = parsed;
    return true;
}

}  // namespace

// ---- helpers ----

bool TVedIvuzedOvuv::ClipboardEditable(int displayCol, int row, bool always)
{
    if (always && FNavigation->AllowClipboardAlways)
        return true;
    bool canEdit = true;
    GetCellReadOnly(RealColIndex(displayCol), row, canEdit);
    return canEdit;
}

AnsiString TVedIvuzedOvuv::ClipboardCellText(int col, int row)
{
    AnsiString text = SaveCell(RemapCol(col), row);
    if (!FNavigation->CopyHTMLTagsToClipboard && text.find("</") != AnsiString::npos) {
        text = HTMLStrip(text);
    } else if (text.find("{\\") != AnsiString::npos) {
        try {
            text = WideToAnsi(ReadRichText(text, TRichCharFormat()).Text);
        } catch (const Exception&) {
            // Not rich text after all: the text goes as it is.
        }
    }
    // Lines are counted before anything changes the line breaks.
    if (FCopyMultiLineAsCSV && LinesInText(text, FMultilinecells) > 1) {
        // Line breaks as character 11 inside quotes, the text's own quotes doubled.
        AnsiString out = "\"";
        for (size_t i = 0; i < text.size(); ++i) {
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
                out.push_back(CSVLineBreak);
                ++i;
            } else if (text[i] == '"') {
                out += "\"\"";
            } else {
                out.push_back(text[i]);
            }
        }
        return out + "\"";
    }
    return QuoteForClipboard(text);
}

void TVedIvuzedOvuv::PasteInCell(int col, int row, const AnsiString& value)
{
    const int realCol = RealColIndex(col);
    if (HasCheckBox(realCol, row))
        SetCheckBoxState(realCol, row, value == FCheckTrueText);
    else
        SetCellEx(realCol, row, value);
    if (realCol != col)
        RepaintCell(col, row);
}

void TVedIvuzedOvuv::CorrectSelection()
{
    const TGridRect old = GetSelection();
    TGridRect sel = old;
    if (IsMergedCell(sel.Left, sel.Top)) {
        const TPoint base = BaseCell(sel.Left, sel.Top);
        sel.Left = std::min(sel.Left, base.X);
        sel.Top = std::min(sel.Top, base.Y);
    }
    if (IsMergedCell(sel.Right, sel.Bottom)) {
        const TPoint base = BaseCell(sel.Right, sel.Bottom);
        const TPoint span = CellSpan(base.X, base.Y);
        sel.Right = std::max(sel.Right, base.X + span.X);
        sel.Bottom = std::max(sel.Bottom, base.Y + span.Y);
    }
    if (!(sel == old))
        SetSelection(sel);
}

// ---- copy and cut ----

void TVedIvuzedOvuv::CopyFunc(TGridRect rect, bool selectedOnly)
{
    // Cells exist only inside the grid: a rectangle reaching past it, up to the ends of the integer range,
    // copies its part inside.
    rect = TGridRect{std::max(rect.Left, 0), std::max(rect.Top, 0), std::min(rect.Right, GetColCount() - 1),
                     std::min(rect.Bottom, GetRowCount() - 1)};
    FClipOrigin = TPoint(rect.Left, rect.Top);
    ExportNotification(esExportStart, -1);
    const TMouseActions* mouse = FMouseActions;
    const auto rowCopied = [&](int row) {
        return !(mouse->DisjunctRowSelect && selectedOnly && !mouse->DisjunctColSelect && !DisplayRowSelected(row));
    };
    const auto colCopied = [&](int col) {
        return !(mouse->DisjunctColSelect && selectedOnly && !GetColSelect(col));
    };
    const int lastNormalRow = GetRowCount() - FFixedFooters - 1;
    const TGridExportState firstPassState =
        rect.Top <= GetFixedRows() && rect.Bottom >= lastNormalRow ? esExportNewRow : esExportSelRow;

    std::vector<std::vector<AnsiString>> rows;
    size_t length = 0;
    for (int r = rect.Top; r <= rect.Bottom; ++r) {
        ExportNotification(firstPassState, r);
        std::vector<AnsiString>& texts = rows.emplace_back();
        if (!rowCopied(r))
            continue;
        for (int c = rect.Left; c <= rect.Right; ++c) {
            if (!colCopied(c))
                continue;
            texts.push_back(ClipboardCellText(c, r));
            length += texts.back().size() + 1;
        }
    }
    AnsiString buffer;
    buffer.reserve(length + rows.size() * 2);
    const bool severalRows = rect.Bottom > rect.Top;
    for (size_t i = 0; i < rows.size(); ++i) {
        ExportNotification(esExportNewRow, rect.Top + static_cast<int>(i));
        if (rows[i].empty())
            continue;
        for (size_t k = 0; k < rows[i].size(); ++k) {
            if (k)
                buffer += '\t';
            buffer += rows[i][k];
        }
        if (severalRows)
            buffer += "\r\n";
    }

    TClipboard* clipboard = Clipboard();
    clipboard->Open();
    try {
        clipboard->SetTextBuf(buffer.c_str());
        // The rich text is one cell's: beside a copy of several cells a paste (which takes rich text
        // first) would give back that cell alone.
        const TPoint span = CellSpan(RemapCol(rect.Left), rect.Top);
        const bool oneCell = (rect.Left == rect.Right && rect.Top == rect.Bottom) ||
                             (span.X == rect.Right - rect.Left && span.Y == rect.Bottom - rect.Top);
        if (FNavigation->AllowRTFClipboard && oneCell)
            CopyRTFFunc(RemapCol(rect.Left), rect.Top);   // the cell the text came from, hidden columns or not
        if (FNavigation->AllowFmtClipboard)
            CopyBinFunc(rect);
    } catch (...) {
        clipboard->Close();
        throw;
    }
    clipboard->Close();
    ExportNotification(esExportDone, -1);
}

void TVedIvuzedOvuv::CopyToClipBoard()
{
    const TSaveRange range = GetSaveRange(*this);
    CopyFunc(TGridRect{range.StartCol, range.StartRow, range.EndCol, range.EndRow}, false);
    FClipOperation = coCopy;
}

void TVedIvuzedOvuv::CopySelectionToClipboard()
{
    CorrectSelection();
    if (FMouseActions->DisjunctRowSelect || FMouseActions->DisjunctColSelect) {
        const TSaveRange range = GetSaveRange(*this);
        CopyFunc(TGridRect{range.StartCol, range.StartRow, range.EndCol, range.EndRow}, true);
    } else {
        CopyFunc(GetSelection(), false);
    }
    FClipOperation = coCopy;
}

void TVedIvuzedOvuv::CutToClipboard()
{
    CopyToClipBoard();
    const TSaveRange range = GetSaveRange(*this);
    for (int r = range.StartRow; r <= range.EndRow; ++r)
        for (int c = range.StartCol; c <= range.EndCol; ++c)
            if (ClipboardEditable(c, r, true))
                SetCellEx(RemapCol(c), r, "");
    FClipOperation = coCut;
    CellsChanged(TRect(RemapCol(range.StartCol), range.StartRow, RemapCol(range.EndCol), range.EndRow));
}

void TVedIvuzedOvuv::CutSelectionToClipboard()
{
    CopySelectionToClipboard();
    const TGridRect sel = GetSelection();
    if (FMouseActions->DisjunctRowSelect) {
        for (int r = GetFixedRows(); r < GetRowCount() - FFixedFooters; ++r)
            if (DisplayRowSelected(r))
                ClearRows(r, 1);
    } else if (FMouseActions->DisjunctColSelect) {
        for (int c = GetFixedCols(); c < GetColCount() - FFixedRightCols; ++c)
            if (GetColSelect(c))
                ClearCols(ClearRectCol(c), 1);
    } else {
        for (int r = sel.Top; r <= sel.Bottom; ++r)
            for (int c = sel.Left; c <= sel.Right; ++c)
                if (ClipboardEditable(c, r, true))
                    SetCellEx(RealColIndex(c), r, "");
        if (FNavigation->AllowFmtClipboard)
            ClearPropRect(RealColIndex(sel.Left), sel.Top, RealColIndex(sel.Right), sel.Bottom);
        CellsChanged(TRect(RealColIndex(sel.Left), sel.Top, RealColIndex(sel.Right), sel.Bottom));
    }
    FClipOperation = coCut;
    if (NumHiddenColumns() > 0)
        Invalidate();
}

void TVedIvuzedOvuv::CopyRTFFunc(int col, int row)
{
    const AnsiString text = GetCellEx(col, row);
    if (text.find("{\\") == AnsiString::npos)
        return;
    Clipboard()->SetBuffer(RegisterClipboardFormat(RichTextFormatName), text.c_str(),
                           static_cast<int>(text.size()) + 1);
}

void TVedIvuzedOvuv::CopyToClipBoardAsHTML()
{
    AnsiString html = SaveToHTMLString();
    MakeFragment(html);
    TClipboard* clipboard = Clipboard();
    clipboard->Open();
    try {
        clipboard->SetBuffer(RegisterClipboardFormat(HtmlFormatName), html.data(), static_cast<int>(html.size()));
        clipboard->SetAsText(html);
    } catch (...) {
        clipboard->Close();
        throw;
    }
    clipboard->Close();
}

// ---- paste ----

int TVedIvuzedOvuv::PasteFunc(int col, int row)
{
    FPasteValues = 0;
    TClipboard* clipboard = Clipboard();
    if (FNavigation->AllowFmtClipboard && clipboard->HasFormat(CF_GRIDCELLS)) {
        const std::vector<Byte> block = clipboard->GetBuffer(CF_GRIDCELLS);
        FPasteValues = PasteBinCells(col, row, AnsiString(block.begin(), block.end()));
        return FPasteValues;
    }
    const UINT rich = RegisterClipboardFormat(RichTextFormatName);
    if (FNavigation->AllowRTFClipboard && clipboard->HasFormat(rich)) {
        const std::vector<Byte> block = clipboard->GetBuffer(rich);
        AnsiString text(block.begin(), block.end());
        text.resize(strnlen(text.c_str(), text.size()));
        if (ClipboardEditable(col, row, false))
            PasteInCell(col, row, text);
        return 0;
    }
    if (clipboard->HasFormat(CF_TEXT))
        return PasteText(col, row, clipboard->GetAsText().c_str());
    return 0;
}

void TVedIvuzedOvuv::PasteFromClipboard()
{
    ImportNotification(isImportStart, -1);
    FPasteWholeGrid = true;
    PasteFunc(GetSaveStartCol(), GetSaveStartRow());
    ImportNotification(isImportDone, -1);
    CellsLoaded();
}

int TVedIvuzedOvuv::PasteText(int col, int row, const char* text)
{
    FPasteWritten = FPasteLeftOut = 0;
    if (col < 0 || row < 0 || !text)
        return 0;
    // The selection's resize handle pastes while editing is suspended for it.
    if (!GetOptions().Contains(goEditing) && !FNavigation->AllowClipboardAlways && !FMouseActions->RangeSelectAndEdit &&
        !FEditingSuspended) {
        FPasteLeftOut = 1;
        return 0;
    }
    const bool colGrow = FNavigation->AllowClipboardColGrow;
    const bool rowGrow = FNavigation->AllowClipboardRowGrow;
    // A floating footer shown as the last row keeps that row: pasted lines stop above it, and a grid that
    // may grow takes new rows in front of it.
    const bool footerRow = GetLastRowIsFooter();
    const auto rowLimit = [&] { return footerRow ? GetRowCount() - 1 : GetRowCount(); };
    // The grid grows once, to hold every line and the widest line that lands in it, and no further than
    // a load may make it: the text is another program's, and fields beyond are left out as they are
    // where the grid may not grow.
    const std::string_view whole(text);
    const long long lines = MeasureClipText(whole, 0).Lines;
    if (rowGrow && row < rowLimit() && row + lines > rowLimit()) {
        const long long cols = std::max(1, GetColCount());
        const long long most = std::min<long long>(MaxLoadRowCount, MaxLoadCellCount / cols);
        const long long wanted = std::min(row + lines - rowLimit(), most - GetRowCount());
        if (wanted > 0) {
            const int extra = static_cast<int>(wanted);
            if (footerRow)
                InsertRows(rowLimit(), extra);
            else
                SetRowCount(GetRowCount() + extra);
        }
    }
    if (colGrow && col <= GetColCount()) {
        // Only the lines that land in the grid widen it.
        const TClipExtent inside = MeasureClipText(whole, std::max(0, rowLimit() - row));
        const long long most = std::min<long long>(MaxLoadColCount, MaxLoadCellCount / std::max(1, GetRowCount()));
        const long long wanted = std::min<long long>(col + static_cast<long long>(inside.Widest), most);
        if (wanted > GetColCount())
            SetColCount(static_cast<int>(wanted));
    }
    int count = 0;
    // The place of a field in 64 bits: a paste may start at the last column or row there is, and the
    // fields after it lie past the integer range (and outside the grid).
    long long r = row;
    int lastCol = col;
    int lastRow = row;
    TClipReader reader(whole);
    std::vector<AnsiString> fields;
    for (bool first = true; reader.NextLine(fields); first = false) {
        if (!first)
            ++r;
        ImportNotification(FPasteWholeGrid ? isImportNewRow : isImportSelRow, static_cast<int>(std::min<long long>(r, INT_MAX)));
        long long c = col;
        for (const AnsiString& field : fields) {
            // Inside the grid both fit an int.
            if (c < GetColCount() && r < rowLimit() && ClipboardEditable(static_cast<int>(c), static_cast<int>(r), true)) {
                const int fieldCol = static_cast<int>(c), fieldRow = static_cast<int>(r);
                AnsiString value = field;
                bool allow = true;
                if (value.starts_with(EncodedWideMark)) {
                    WideString wide = DecodeWideStr(value);
                    if (OnClipboardBeforePasteWideCell)
                        OnClipboardBeforePasteWideCell(this, fieldCol, fieldRow, wide, allow);
                    value = EncodeWideStr(wide);
                } else if (OnClipboardBeforePasteCell) {
                    OnClipboardBeforePasteCell(this, fieldCol, fieldRow, value, allow);
                }
                if (allow) {
                    PasteInCell(fieldCol, fieldRow, value);
                    ++FPasteWritten;
                } else {
                    ++FPasteLeftOut;
                }
                lastCol = std::max(lastCol, fieldCol);
                lastRow = std::max(lastRow, fieldRow);
            } else {
                ++FPasteLeftOut;
            }
            ++count;
            ++c;
        }
    }
    FPasteValues = count;
    if (reader.TrailingBreak())
        ++count;
    const TGridRect pasted{col, row, lastCol, lastRow};
    PasteNotify(FClipOrigin, pasted, FClipOperation);
    CellsChanged(TRect(RemapCol(pasted.Left), pasted.Top, RemapCol(pasted.Right), pasted.Bottom));
    return count;
}

void TVedIvuzedOvuv::PasteSize(const char* text, TPoint& size)
{
    TClipReader reader(text ? text : "");
    std::vector<AnsiString> fields;
    size_t widest = 0;
    long long lines = 0;
    while (reader.NextLine(fields)) {
        widest = std::max(widest, fields.size());
        if (!(fields.size() == 1 && fields.front().empty()))
            ++lines;
    }
    // A text beyond the integer range gives the largest size there is.
    const auto clamp = [](long long v) { return static_cast<int>(std::min<long long>(v, INT_MAX)); };
    size = TPoint(clamp(static_cast<long long>(widest)), clamp(std::max(0LL, lines - 1)));
}

void TVedIvuzedOvuv::PasteSelectionFromClipboard()
{
    ImportNotification(isImportStart, -1);
    FPasteWholeGrid = false;
    CorrectSelection();
    const TGridRect sel = GetSelection();
    PasteFunc(GetOptions().Contains(goRowSelect) ? GetFixedCols() : sel.Left, sel.Top);
    // What was pasted is counted in values, not in the fields a final line break adds: a row of values
    // has none, and a text from another program may end without one. Values that cover the selection
    // are the paste; fewer are continued over it.
    const long long cells = (static_cast<long long>(sel.Right) - sel.Left + 1) * (static_cast<long long>(sel.Bottom) - sel.Top + 1);
    if (FNavigation->AllowSmartClipboard && FPasteValues != cells)
        SmartFill(FPasteValues);
    // Every paste ends with the closing notification, whichever fill ran.
    ImportNotification(isImportDone, -1);
    CellsLoaded();
}

void TVedIvuzedOvuv::SmartFill(int pasted)
{
    const TGridRect sel = GetSelection();
    const int left = sel.Left, top = sel.Top, right = sel.Right, bottom = sel.Bottom;
    const bool singleCol = left == right && top != bottom;
    const bool singleRow = top == bottom;
    const auto offer = [&](int c, int r, AnsiString& value) {
        bool allow = true;
        if ((c != left || r != top) && OnClipboardBeforePasteCell)
            OnClipboardBeforePasteCell(this, c, r, value, allow);
        return allow;
    };
    // The cells of the selection, column by column and top to bottom.
    std::vector<TPoint> order;
    for (int c = left; c <= right; ++c)
        for (int r = top; r <= bottom; ++r)
            order.emplace_back(c, r);

    if (pasted == 1 && order.size() > 1) {
        AnsiString value = GetCellEx(RealColIndex(left), top);
        bool state = false;
        if (HasCheckBox(RealColIndex(left), top) && GetCheckBoxState(RealColIndex(left), top, state))
            value = state ? FCheckTrueText : FCheckFalseText;
        for (const TPoint& cell : order) {
            if (!ClipboardEditable(cell.X, cell.Y, true))
                continue;
            AnsiString text = value;
            if (offer(cell.X, cell.Y, text))
                PasteInCell(cell.X, cell.Y, text);
            PasteNotify(FClipOrigin, TGridRect{cell.X, cell.Y, cell.X, cell.Y}, coCopy);
        }
        return;
    }
    if (pasted < 2 || !(singleCol || singleRow))
        return;

    const AnsiString v1 = GetCellEx(RealColIndex(left), top);
    const AnsiString v2 = singleCol ? GetCellEx(RealColIndex(left), top + 1) : GetCellEx(RealColIndex(left + 1), top);
    const TFormatSettings& settings = GetFormatSettings();
    const auto write = [&](const TPoint& cell, AnsiString text) {
        if (!ClipboardEditable(cell.X, cell.Y, false))
            return;
        if (offer(cell.X, cell.Y, text))
            PasteInCell(cell.X, cell.Y, text);
    };

    if (IsDateOrTime(v1) && IsDateOrTime(v2)) {
        try {
            const TDateTime d1 = StrToDateTime(v1);
            const TDateTime d2 = StrToDateTime(v2);
            Word y1, m1, day1, y2, m2, day2;
            DecodeDate(d1, y1, m1, day1);
            DecodeDate(d2, y2, m2, day2);
            const bool asDate = v1.find(settings.DateSeparator) != AnsiString::npos;
            // A date before the year 1 or after 9999 has no text: the series ends there.
            const TDateTime first = EncodeDate(1, 1, 1), afterLast = EncodeDate(9999, 12, 31) + 1;
            TDateTime current = d1;
            for (const TPoint& cell : order) {
                if (!(current >= first && current < afterLast))
                    return;
                write(cell, asDate ? DateToStr(current) : TimeToStr(current));
                current = GetNextDate(current, y2 - y1, m2 - m1, day2 - day1, d2 - d1);
            }
        } catch (const Exception&) {
            // A text that does not convert ends the series where it stands.
        }
        return;
    }
    const bool decimal = v1.find(settings.DecimalSeparator) != AnsiString::npos ||
                         v2.find(settings.DecimalSeparator) != AnsiString::npos;
    long long i1 = 0, i2 = 0;
    if (!decimal && IsInteger(v1, i1) && IsInteger(v2, i2)) {
        // The pasted values may lie anywhere in the 64-bit range: the series ends at the first value
        // beyond it, as it ends at a value that does not convert.
        long long step = 0, value = i1;
        if (__builtin_sub_overflow(i2, i1, &step))
            return;
        for (size_t k = 0; k < order.size(); ++k) {
            if (k > 0 && __builtin_add_overflow(value, step, &value))
                return;
            write(order[k], std::to_string(value));
        }
        return;
    }
    if (!decimal) {
        // The pasted block repeats down the column or along the row.
        const int block = pasted;
        if (block < 1)
            return;
        if (singleCol) {
            for (int r = top + block; r <= bottom; ++r)
                if (ClipboardEditable(left, r, false)) {
                    AnsiString text = GetCellEx(RealColIndex(left), r - block);
                    if (offer(left, r, text))
                        PasteInCell(left, r, text);
                }
        } else {
            for (int c = left + block; c <= right; ++c)
                if (ClipboardEditable(c, top, false)) {
                    AnsiString text = GetCellEx(RealColIndex(c - block), top);
                    if (offer(c, top, text))
                        PasteInCell(c, top, text);
                }
        }
        return;
    }
    try {
        const double f1 = StrToFloat(v1);
        const double f2 = StrToFloat(v2);
        long long k = 0;
        for (const TPoint& cell : order) {
            // A value beyond the floating-point range ends the series.
            const double value = f1 + static_cast<double>(k++) * (f2 - f1);
            if (!std::isfinite(value))
                return;
            write(cell, Format(FFloatFormat, {value}));
        }
    } catch (const Exception&) {
        // A value or a format that does not convert ends the series.
    }
}
