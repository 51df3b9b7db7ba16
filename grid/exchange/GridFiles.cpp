// The grid's own text format: a header "cols,rows", width lines "cw col,width" and cell lines
// "col,row,text", each ended by CR LF. Line breaks inside a text are kept as characters 9 and 8.
// Loads read the whole input into a plan, check it, and only then touch the grid.
#include "framework/core/Classes.h"
#include "grid/core/Rudiviz.h"
#include "grid/exchange/ColumnGrid.h"
#include "grid/exchange/ExchangeIO.h"
#include "grid/exchange/SaveRange.h"
#include "grid/support/Gxutil.h"

#include <algorithm>
#include <climits>
#include <functional>
#include <string_view>
#include <vector>

namespace {

const AnsiString CorruptMessage = "File contains no data or corrupt file ";

struct TNativeCell {
    int Col;
    int Row;
    AnsiString Text;
};

struct TNativePlan {
    int ColCount = 0;
    int RowCount = 0;
    std::vector<std::pair<int, int>> Widths;
    std::vector<TNativeCell> Cells;
};

void AppendLine(AnsiString& out, std::string_view line)
{
    out.append(line);
    out.append("\r\n");
}

void AppendNumber(AnsiString& out, long long value) { out += std::to_string(value); }

// Blanks skipped, an optional sign, then digits up to the first other character; nothing readable is 0.
long long LenientNumber(std::string_view text)
{
    size_t i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    long long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        if (value < (1LL << 40))
            value = value * 10 + (text[i] - '0');
    }
    return negative ? -value : value;
}

// A whole decimal integer with an optional sign and nothing else, or EConvertError.
long long StrictNumber(std::string_view text)
{
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    if (i == text.size())
        throw EConvertError("'" + AnsiString(text) + "' is not a valid integer value");
    // A value beyond a 32-bit integer is no integer either: 99999999999 must not pass as a far-off cell.
    long long value = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9')
            throw EConvertError("'" + AnsiString(text) + "' is not a valid integer value");
        value = value * 10 + (text[i] - '0');
        if (value > static_cast<long long>(INT_MAX) + (negative ? 1 : 0))
            throw EConvertError("'" + AnsiString(text) + "' is not a valid integer value");
    }
    return negative ? -value : value;
}

// The lines of the text format: each ends at a CR, and the LF after it belongs to the end.
struct TLineReader {
    std::string_view Data;
    size_t Pos = 0;
    bool AtEnd() const { return Pos >= Data.size(); }
    // False when the line had no CR LF after it (a cut-off input).
    bool Next(std::string_view& line)
    {
        const size_t cr = Data.find('\r', Pos);
        if (cr == std::string_view::npos) {
            line = Data.substr(Pos);
            Pos = Data.size();
            return false;
        }
        line = Data.substr(Pos, cr - Pos);
        Pos = cr + 1;
        if (Pos < Data.size() && Data[Pos] == '\n') {
            ++Pos;
            return true;
        }
        return false;
    }
};

bool InRange(long long value, int count) { return value >= 0 && value < count; }

bool TooManyCells(long long cols, long long rows) { return cols * rows > MaxLoadCellCount; }

// A cell's line. Line breaks become characters 9 and 8 as they always have; a text that this cannot give
// back whole (a CR without an LF, or characters 8 and 9 of its own beside line breaks or an 8 alone) goes
// on a line of its own kind, "ce col,row,text", whose text keeps CR, LF and the backslash as \r, \n, \\.
void AppendCell(AnsiString& out, long long col, long long row, const AnsiString& text)
{
    if (text.find_first_of("\r\n\x08\x09") == AnsiString::npos) {
        AppendNumber(out, col);
        out += ',';
        AppendNumber(out, row);
        out += ',';
        AppendLine(out, text);
        return;
    }
    AnsiString classic = LfToFile(text);
    if (FileToLf(classic, true) == text) {
        AppendNumber(out, col);
        out += ',';
        AppendNumber(out, row);
        out += ',';
        AppendLine(out, classic);
        return;
    }
    out += "ce ";
    AppendNumber(out, col);
    out += ',';
    AppendNumber(out, row);
    out += ',';
    for (char c : text) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '\r')
            out += "\\r";
        else if (c == '\n')
            out += "\\n";
        else
            out += c;
    }
    out += "\r\n";
}

// The text of an escaped cell line; a backslash before any other character stands for itself.
AnsiString Unescape(std::string_view text)
{
    AnsiString result;
    result.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size()) {
            const char next = text[i + 1];
            if (next == '\\' || next == 'r' || next == 'n') {
                result += next == 'r' ? '\r' : next == 'n' ? '\n' : '\\';
                ++i;
                continue;
            }
        }
        result += text[i];
    }
    return result;
}

// The text a cell line holds, through the line-break switch of the grid.
AnsiString CellText(std::string_view text, bool escaped, bool multiLine)
{
    if (!escaped)
        return FileToLf(AnsiString(text), multiLine);
    AnsiString result = Unescape(text);
    return multiLine ? result : GetNextLine(result, false);
}

// The saved columns and rows a writer must visit, rows first: every cell of the range, unless a cell that
// holds nothing is known to save as an empty text (no event that makes texts up, and not a column grid,
// whose columns format texts of their own); then only the cells the store holds something for (a text, a
// record, a merged block's cover), so a vast and empty grid costs nothing to save.
template <class Visit>
void ForSavedCells(TVedIvuzedOvuv& grid, const TSaveRange& range, const std::function<int(int)>& realCol,
                   const TGridCellStore& store, Visit visit)
{
    const bool sparse = !dynamic_cast<TVedIvaradIrur*>(&grid) && !grid.OnSaveCell && !grid.OnGetDisplText &&
                        !grid.OnGetDisplWideText && !grid.OnGetFloatFormat;
    const auto everyCell = [&] {
        for (int r = range.StartRow; r <= range.EndRow; ++r) {
            visit.Row(r);
            for (int c = range.StartCol; c <= range.EndCol; ++c)
                visit.Cell(c, r);
        }
    };
    if (!sparse) {
        everyCell();
        return;
    }
    // Where the store holds about as many cells as the range has, every cell is visited as it is.
    long long slots = 0;
    for (int c = range.StartCol; c <= range.EndCol; ++c)
        slots += Max(0, std::min(store.StoredRows(realCol(c)), range.EndRow + 1) - range.StartRow);
    if (slots * 2 >= static_cast<long long>(range.ColCount()) * range.RowCount()) {
        everyCell();
        return;
    }
    std::vector<std::pair<int, int>> cells;
    for (int c = range.StartCol; c <= range.EndCol; ++c) {
        const int real = realCol(c);
        const int rows = std::min(store.StoredRows(real), range.EndRow + 1);
        for (int r = range.StartRow; r < rows; ++r)
            if (store.Holds(real, r))
                cells.emplace_back(r, c);
    }
    std::sort(cells.begin(), cells.end());
    size_t next = 0;
    for (int r = range.StartRow; r <= range.EndRow; ++r) {
        visit.Row(r);
        for (; next < cells.size() && cells[next].first == r; ++next)
            visit.Cell(cells[next].second, r);
    }
}

}  // namespace

void TVedIvuzedOvuv::SaveToFile(const AnsiString& fileName)
{
    const TSaveRange range = GetExportRange(*this);
    AnsiString out;
    AppendNumber(out, range.ColCount());
    out += ',';
    AppendNumber(out, range.RowCount());
    out += "\r\n";
    for (int c = range.StartCol; c <= range.EndCol; ++c) {
        out += "cw ";
        AppendNumber(out, c);
        out += ',';
        AppendNumber(out, GetAllColWidths(RealSaveColumn(*this, c)));
        out += "\r\n";
    }
    TProgressTracker progress;
    ExportNotification(esExportStart, -1);
    struct {
        TVedIvuzedOvuv& Grid;
        const TSaveRange& Range;
        AnsiString& Out;
        TProgressTracker& Progress;
        void Row(int r)
        {
            if (r > Range.StartRow)
                Progress.Report(Grid.OnFileProgress, &Grid,
                                static_cast<double>(r - 1 - Range.StartRow) / Max(1, Range.RowCount() - 1));
            Grid.ExportNotification(esExportNewRow, r);
        }
        void Cell(int c, int r)
        {
            const AnsiString text = Grid.SaveCell(RealSaveColumn(Grid, c), r);
            if (!text.empty())
                AppendCell(Out, c, r, text);
        }
    } visit{*this, range, out, progress};
    ForSavedCells(*this, range, [this](int c) { return RealSaveColumn(*this, c); }, Store(), visit);
    if (range.RowCount() > 0)
        progress.Report(OnFileProgress, this,
                        static_cast<double>(range.EndRow - range.StartRow) / Max(1, range.RowCount() - 1));
    ExportNotification(esExportDone, -1);
    WriteExchangeFile(fileName, out, false, "Cannot Create ");
}

void TVedIvuzedOvuv::LoadFromFile(const AnsiString& fileName)
{
    GuardLoad(*this, fileName, [&] {
        const AnsiString data = ReadExchangeFile(fileName, "Cannot open file ");
        const int colOffset = FSaveFixedCells ? 0 : GetFixedCols();
        const int rowOffset = FSaveFixedCells ? 0 : GetFixedRows();
        const auto corrupt = [&] { return ZOriDidiDeriv(CorruptMessage + fileName); };

        TNativePlan plan;
        TLineReader lines{data};
        std::string_view line;
        if (!lines.Next(line))
            throw corrupt();
        const size_t headerComma = line.find(',');
        if (headerComma == std::string_view::npos)
            throw corrupt();
        const long long cols = LenientNumber(line.substr(0, headerComma)) + colOffset;
        const long long rows = LenientNumber(line.substr(headerComma + 1)) + rowOffset;
        if (cols <= 0 || rows <= 0 || cols > MaxLoadColCount || rows > MaxLoadRowCount || TooManyCells(cols, rows))
            throw corrupt();
        plan.ColCount = static_cast<int>(cols);
        plan.RowCount = static_cast<int>(rows);

        while (!lines.AtEnd()) {
            if (!lines.Next(line))
                throw corrupt();
            const size_t comma1 = line.find(',');
            if (comma1 == std::string_view::npos)
                throw corrupt();
            if (line.starts_with("cw")) {
                const size_t from = std::min<size_t>(3, comma1);
                const long long col = LenientNumber(line.substr(from, comma1 - from));
                const long long width = LenientNumber(line.substr(comma1 + 1, 255));
                if (InRange(col, plan.ColCount) && width >= 0 && width <= 0xFFFF)
                    plan.Widths.emplace_back(static_cast<int>(col), static_cast<int>(width));
                continue;
            }
            const size_t comma2 = line.find(',', comma1 + 1);
            if (comma2 == std::string_view::npos)
                throw corrupt();
            const bool escaped = line.starts_with("ce ");
            const long long col = LenientNumber(line.substr(escaped ? 3 : 0, comma1 - (escaped ? 3 : 0)));
            const long long row = LenientNumber(line.substr(comma1 + 1, comma2 - comma1 - 1));
            if (InRange(col, plan.ColCount) && InRange(row, plan.RowCount))
                plan.Cells.push_back({static_cast<int>(col), static_cast<int>(row),
                                      CellText(line.substr(comma2 + 1), escaped, FMultilinecells)});
        }

        // The file's columns are display columns, or every storage column when saved with the hidden ones.
        TLoadUpdate update(*this);
        SetColCount(LoadColCount(*this, plan.ColCount));
        SetRowCount(plan.RowCount);
        for (const auto& [col, width] : plan.Widths)
            SetAllColWidths(RealSaveColumn(*this, col), width);
        TProgressTracker progress;
        for (const TNativeCell& cell : plan.Cells) {
            LoadCell(RealSaveColumn(*this, cell.Col), cell.Row, cell.Text);
            progress.Report(OnFileProgress, this, static_cast<double>(cell.Row) / Max(1, plan.RowCount - 1));
        }
        CellsChanged(TRect(0, 0, GetColCount(), GetRowCount()));
        CellsLoaded();
    });
}

void TVedIvuzedOvuv::SaveToStream(TStream* stream)
{
    const TSaveRange range = GetSaveRange(*this);
    AnsiString out;
    AppendNumber(out, range.ColCount());
    out += ',';
    AppendNumber(out, range.RowCount());
    out += "\r\n";
    for (int c = 0; c < GetColCount(); ++c) {
        out += "cw ";
        AppendNumber(out, c);
        out += ',';
        AppendNumber(out, GetColWidths(c));
        out += "\r\n";
    }
    ExportNotification(esExportStart, -1);
    struct {
        TVedIvuzedOvuv& Grid;
        const TSaveRange& Range;
        AnsiString& Out;
        void Row(int r) { Grid.ExportNotification(esExportNewRow, r); }
        void Cell(int c, int r)
        {
            const AnsiString text = Grid.SaveCell(Grid.RemapCol(c), r);
            if (!text.empty())
                AppendCell(Out, c - Range.StartCol, r - Range.StartRow, text);
        }
    } visit{*this, range, out};
    ForSavedCells(*this, range, [this](int c) { return RemapCol(c); }, Store(), visit);
    ExportNotification(esExportDone, -1);
    if (!out.empty())
        stream->WriteBuffer(out.data(), static_cast<int>(out.size()));
}

void TVedIvuzedOvuv::LoadFromStream(TStream* stream)
{
    GuardLoad(*this, "the stream", [&] {
        const Int64 start = stream->GetPosition();
        const Int64 size = stream->GetSize();
        AnsiString data(static_cast<size_t>(std::max<Int64>(0, size - start)), '\0');
        if (!data.empty())
            stream->ReadBuffer(data.data(), static_cast<int>(data.size()));
        const TSaveRange range = GetSaveRange(*this);
        TNativePlan plan{GetColCount(), GetRowCount(), {}, {}};
        TLineReader lines{data};
        std::string_view line;
        size_t end = 0;
        try {
            if (!lines.AtEnd()) {
                const bool whole = lines.Next(line);
                end = lines.Pos;
                if (!line.empty()) {
                    const size_t comma = line.find(',');
                    if (comma == std::string_view::npos)
                        throw ZOriDidiDeriv("Stream contains no grid data");
                    const long long cols = StrictNumber(line.substr(0, comma)) + range.StartCol;
                    const long long rows = StrictNumber(line.substr(comma + 1)) + range.StartRow;
                    if (!whole || cols <= 0 || rows <= 0 || cols > MaxLoadColCount || rows > MaxLoadRowCount ||
                        TooManyCells(cols, rows))
                        throw ZOriDidiDeriv("Stream holds damaged grid data");
                    plan.ColCount = static_cast<int>(cols);
                    plan.RowCount = static_cast<int>(rows);
                }
            }
            while (!lines.AtEnd()) {
                const size_t lineStart = lines.Pos;
                const bool whole = lines.Next(line);
                if (line.starts_with("cw")) {
                    const size_t comma = line.find(',');
                    if (!whole || comma == std::string_view::npos || comma < 3)
                        throw ZOriDidiDeriv("Stream holds damaged grid data");
                    const long long col = StrictNumber(line.substr(3, comma - 3));
                    const long long width = StrictNumber(line.substr(comma + 1));
                    if (width < 0 || width > 0xFFFF)
                        throw ZOriDidiDeriv("Stream holds damaged grid data");
                    if (InRange(col, plan.ColCount))
                        plan.Widths.emplace_back(static_cast<int>(col), static_cast<int>(width));
                    end = lines.Pos;
                    continue;
                }
                const size_t comma1 = line.find(',');
                const size_t comma2 = comma1 == std::string_view::npos ? comma1 : line.find(',', comma1 + 1);
                if (comma2 == std::string_view::npos) {
                    // Not one of ours: the grid's lines end here.
                    end = lineStart;
                    break;
                }
                if (!whole)
                    throw ZOriDidiDeriv("Stream holds damaged grid data");
                const bool escaped = line.starts_with("ce ");
                const size_t from = escaped ? 3 : 0;
                const long long col = StrictNumber(line.substr(from, comma1 - from)) + range.StartCol;
                const long long row = StrictNumber(line.substr(comma1 + 1, comma2 - comma1 - 1)) + range.StartRow;
                if (InRange(col, plan.ColCount) && InRange(row, plan.RowCount))
                    plan.Cells.push_back({static_cast<int>(col), static_cast<int>(row),
                                          CellText(line.substr(comma2 + 1), escaped, FMultilinecells)});
                end = lines.Pos;
            }
        } catch (const Exception&) {
            // Whatever goes wrong, the stream is left where the grid's lines began.
            stream->SetPosition(start);
            throw;
        }
        stream->SetPosition(start + static_cast<Int64>(end));

        TLoadUpdate update(*this);
        SetColCount(plan.ColCount);
        SetRowCount(plan.RowCount);
        for (const auto& [col, width] : plan.Widths)
            SetColWidths(col, width);
        for (const TNativeCell& cell : plan.Cells)
            LoadCell(RemapCol(cell.Col), cell.Row, cell.Text);
        CellsChanged(TRect(0, 0, GetColCount(), GetRowCount()));
        CellsLoaded();
    });
}
