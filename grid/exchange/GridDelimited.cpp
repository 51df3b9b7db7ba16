// Delimited text (CSV). Writing quotes a field that holds the delimiter, a double quote or a line
// break; reading takes a quoted field whole, line breaks included, and refuses a quote never closed.
#include "grid/core/Rudiviz.h"
#include "grid/exchange/ExchangeIO.h"
#include "grid/exchange/SaveRange.h"
#include "grid/support/Gxutil.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <vector>

namespace {

// Candidates for the delimiter of a file, most likely first.
constexpr char CSVCandidates[] = {',', ';', '#', '\t', '|', '@', '*', '-', '+', '&'};

using TCSVRecord = std::vector<std::optional<AnsiString>>;

bool HasLineBreak(const AnsiString& text) { return text.find_first_of("\r\n") != AnsiString::npos; }

// The delimiter the first two lines agree on, or character 0 when no candidate occurs.
char DetectDelimiter(std::string_view data)
{
    std::string_view lines[2];
    size_t pos = 0;
    for (auto& line : lines) {
        if (pos >= data.size())
            break;
        size_t lf = data.find('\n', pos);
        if (lf == std::string_view::npos)
            lf = data.size();
        line = data.substr(pos, lf - pos);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        pos = lf + 1;
    }
    const AnsiString first(lines[0]);
    const AnsiString second(lines[1]);
    char best = '\0';
    int bestCount = 0;
    for (char c : CSVCandidates) {
        const int count = NumSingleChar(c, first);
        if (count == NumSingleChar(c, second) && count > bestCount) {
            best = c;
            bestCount = count;
        }
    }
    if (best == '\0') {
        for (char c : CSVCandidates) {
            const int count = NumChar(c, first);
            if (count == NumChar(c, second) && count > bestCount) {
                best = c;
                bestCount = count;
            }
        }
    }
    if (best == '\0') {
        for (char c : CSVCandidates) {
            const int count = Max(NumChar(c, first), NumChar(c, second));
            if (count > bestCount) {
                best = c;
                bestCount = count;
            }
        }
    }
    return best;
}

// Splits the file into records. A field that begins with a double quote runs to its closing quote,
// over line ends too (each kept as CR LF); text between that quote and the next delimiter is dropped.
// An empty field after the last delimiter of a line is absent: that cell keeps its text.
class TCSVParser {
public:
    TCSVParser(std::string_view data, char delimiter, bool hasDelimiter)
        : FData(data), FDelimiter(delimiter), FHasDelimiter(hasDelimiter)
    {
    }

    // False when a quoted field is never closed.
    bool Parse(std::vector<TCSVRecord>& records)
    {
        while (FPos < FData.size()) {
            TCSVRecord record;
            if (!ParseRecord(record))
                return false;
            if (records.size() >= static_cast<size_t>(MaxLoadRowCount) ||
                record.size() > static_cast<size_t>(MaxLoadColCount))
                return false;
            records.push_back(std::move(record));
        }
        return true;
    }

private:
    bool AtLineEnd() const
    {
        return FPos >= FData.size() || FData[FPos] == '\n' ||
               (FData[FPos] == '\r' && FPos + 1 < FData.size() && FData[FPos + 1] == '\n');
    }
    bool AtDelimiter() const { return FHasDelimiter && FPos < FData.size() && FData[FPos] == FDelimiter; }
    void SkipLineEnd()
    {
        if (FPos < FData.size() && FData[FPos] == '\r')
            ++FPos;
        if (FPos < FData.size() && FData[FPos] == '\n')
            ++FPos;
    }

    bool ParseRecord(TCSVRecord& record)
    {
        for (;;) {
            if (AtLineEnd())
                break;
            AnsiString field;
            if (FData[FPos] == '"') {
                if (!ParseQuoted(field))
                    return false;
                while (!AtLineEnd() && !AtDelimiter())
                    ++FPos;
            } else {
                const size_t start = FPos;
                while (!AtLineEnd() && !AtDelimiter())
                    ++FPos;
                field = DoubleToSingleChar('"', AnsiString(FData.substr(start, FPos - start)));
            }
            record.emplace_back(std::move(field));
            if (!AtDelimiter())
                break;
            ++FPos;
        }
        SkipLineEnd();
        return true;
    }

    bool ParseQuoted(AnsiString& field)
    {
        ++FPos;
        for (;;) {
            if (FPos >= FData.size())
                return false;
            const char c = FData[FPos];
            if (c == '"') {
                if (FPos + 1 < FData.size() && FData[FPos + 1] == '"') {
                    field.push_back('"');
                    FPos += 2;
                    continue;
                }
                ++FPos;
                return true;
            }
            if (c == '\r' && FPos + 1 < FData.size() && FData[FPos + 1] == '\n') {
                field.append("\r\n");
                FPos += 2;
            } else if (c == '\n') {
                field.append("\r\n");
                ++FPos;
            } else {
                field.push_back(c);
                ++FPos;
            }
        }
    }

    std::string_view FData;
    size_t FPos = 0;
    char FDelimiter;
    bool FHasDelimiter;
};

}  // namespace

void TVedIvuzedOvuv::OutputToCSV(const AnsiString& fileName, bool append)
{
    const char delimiter = FCSVDelimiter == '\0' ? ',' : FCSVDelimiter;
    const TSaveRange range = GetExportRange(*this);
    AnsiString out;
    TProgressTracker progress;
    ExportNotification(esExportStart, -1);
    for (int r = range.StartRow; r <= range.EndRow; ++r) {
        ExportNotification(esExportNewRow, r);
        for (int c = range.StartCol; c <= range.EndCol; ++c) {
            if (c > range.StartCol)
                out.push_back(delimiter);
            AnsiString field = CSVQuotes(SaveCell(RealSaveColumn(*this, c), r));
            if (FOemConvert)
                StringToOem(field);
            const bool hasDelimiter = field.find(delimiter) != AnsiString::npos;
            bool quoted = false;
            if (FAlwaysQuotes || (!hasDelimiter && field.find('"') != AnsiString::npos)) {
                field = "\"" + field + "\"";
                quoted = true;
            }
            if (field.empty()) {
                if (FJavaCSV)
                    field = "^";
                else if (FQuoteEmptyCells)
                    field = "\"\"";
            }
            // Line breaks are handled whatever Multilinecells says: a raw one would split the row.
            if (hasDelimiter || HasLineBreak(field)) {
                if (FJavaCSV) {
                    LineFeedsToJava(field);
                    // Unquoted, the delimiter would split the field when it is read back.
                    if (hasDelimiter && !quoted)
                        field = "\"" + field + "\"";
                } else if (quoted) {
                    LineFeedsToCSVNQ(field);
                } else {
                    LineFeedsToCSV(field);
                }
            }
            out += field;
        }
        out += "\r\n";
        progress.Report(OnFileProgress, this,
                        static_cast<double>(r - range.StartRow) / Max(1, range.RowCount() - 1));
    }
    ExportNotification(esExportDone, -1);
    WriteExchangeFile(fileName, out, append, "Cannot Create file ");
}

void TVedIvuzedOvuv::InputFromCSV(const AnsiString& fileName, bool insert)
{
    const AnsiString data = ReadExchangeFile(fileName, "Cannot open file ");
    const int colOffset = FSaveFixedCells ? 0 : GetFixedCols();
    const int rowOffset = FSaveFixedCells ? 0 : GetFixedRows();
    // A detected delimiter serves this read only; the setting stays as it is.
    const char delimiter = FCSVDelimiter != '\0' ? FCSVDelimiter : DetectDelimiter(data);

    std::vector<TCSVRecord> records;
    if (!TCSVParser(data, delimiter, delimiter != '\0').Parse(records))
        throw ZOriDidiDeriv("Unclosed quote or too much data in file " + fileName);

    // A floating footer shown as the last row stays the last row: an insert goes in front of it, and
    // its texts (put aside here) come back there at the end; after a plain load it starts empty.
    const bool footerRow = GetLastRowIsFooter();
    std::vector<AnsiString> footerTexts;
    if (footerRow && insert)
        for (int c = 0; c < TotalColCount(); ++c)
            footerTexts.push_back(GetCellEx(c, GetRowCount() - 1));
    const int footerRows = std::max(GetFixedFooters(), footerRow ? 1 : 0);
    const int startRow = insert ? GetRowCount() - (footerRow ? 1 : 0) : rowOffset;
    int colCount = GetColCount();
    for (const TCSVRecord& record : records)
        colCount = Max(colCount, LoadColCount(*this, colOffset + static_cast<int>(record.size())));
    const long long rowCount = static_cast<long long>(startRow) + static_cast<long long>(records.size()) +
                               footerRows;
    if (colCount > MaxLoadColCount || rowCount > MaxLoadRowCount)
        throw ZOriDidiDeriv("Unclosed quote or too much data in file " + fileName);

    SetColCount(colCount);
    SetRowCount(static_cast<int>(rowCount));
    TProgressTracker progress;
    int row = startRow;
    for (size_t i = 0; i < records.size(); ++i, ++row) {
        int col = colOffset;
        for (const auto& field : records[i]) {
            if (field) {
                AnsiString text = *field;
                if (FOemConvert)
                    OemToString(text);
                if (FJavaCSV)
                    JavaToLineFeeds(text);
                else
                    CSVToLineFeeds(text);
                LoadCell(RealSaveColumn(*this, col), row, text);
            }
            ++col;
        }
        progress.Report(OnFileProgress, this, static_cast<double>(i + 1) / static_cast<double>(records.size()));
    }
    if (footerRow) {
        const int last = GetRowCount() - 1;
        for (int c = 0; c < TotalColCount(); ++c)
            SetCellEx(c, last, static_cast<size_t>(c) < footerTexts.size() ? footerTexts[static_cast<size_t>(c)] : AnsiString());
    }
    CellsChanged(TRect(0, 0, GetColCount(), GetRowCount()));
    CellsLoaded();
}
