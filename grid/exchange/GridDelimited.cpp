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

AnsiString ReplaceAll(const AnsiString& text, std::string_view from, std::string_view to)
{
    if (text.find(from) == AnsiString::npos)
        return text;
    AnsiString result;
    result.reserve(text.size());
    size_t pos = 0;
    for (size_t at; (at = text.find(from, pos)) != AnsiString::npos; pos = at + from.size()) {
        result.append(text, pos, at - pos);
        result.append(to);
    }
    result.append(text, pos);
    return result;
}

bool HasLineBreak(std::string_view text) { return text.find_first_of("\r\n") != std::string_view::npos; }

// The characters of the file's first two records that stand outside quoted fields: a delimiter inside
// quotes is text, so it must not count. False when a quote opened there is never closed.
bool OutsideQuotes(std::string_view data, AnsiString (&records)[2])
{
    size_t pos = 0;
    for (AnsiString& record : records) {
        bool quoted = false;
        while (pos < data.size()) {
            const char c = data[pos++];
            if (c == '"') {
                quoted = !quoted;
                continue;
            }
            if (quoted)
                continue;
            if (c == '\n')
                break;
            if (c == '\r' && pos < data.size() && data[pos] == '\n') {
                ++pos;
                break;
            }
            record.push_back(c);
        }
        if (quoted)
            return false;
    }
    return true;
}

// The first two lines as they stand, quotes and all (for a file whose quotes do not pair up).
void PlainLines(std::string_view data, AnsiString (&lines)[2])
{
    size_t pos = 0;
    for (AnsiString& line : lines) {
        if (pos >= data.size())
            break;
        size_t lf = data.find('\n', pos);
        if (lf == std::string_view::npos)
            lf = data.size();
        std::string_view text = data.substr(pos, lf - pos);
        if (!text.empty() && text.back() == '\r')
            text.remove_suffix(1);
        line = AnsiString(text);
        pos = lf + 1;
    }
}

// The delimiter the first two records agree on, or character 0 when no candidate occurs.
char DetectDelimiter(std::string_view data)
{
    AnsiString lines[2];
    if (!OutsideQuotes(data, lines)) {
        lines[0].clear();
        lines[1].clear();
        PlainLines(data, lines);
    }
    const AnsiString& first = lines[0];
    const AnsiString& second = lines[1];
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

// Whether the file's records end with LF alone: then an LF inside a quoted field is that file's line
// break and becomes the grid's CR LF. In a file whose records end with CR LF (the grid's own) the bytes
// between quotes are kept as they are, so a lone LF or CR in a text comes back unchanged.
bool RecordsEndWithLF(std::string_view data)
{
    bool quoted = false;
    for (size_t i = 0; i < data.size(); ++i) {
        const char c = data[i];
        if (c == '"')
            quoted = !quoted;
        else if (c == '\n' && !quoted)
            return i == 0 || data[i - 1] != '\r';
    }
    return false;
}

// The parsed file: the fields of all records one after the other, and where each record ends. An empty
// field after the last delimiter of a line is absent, so a record's fields always start at its first
// column and a shorter record leaves the cells after it as they were. A field that is the file's bytes
// as they stand points into the file; only one that changed on reading is copied, into Changed.
struct TCSVField {
    size_t Offset = 0;
    unsigned Size = 0;
    bool InChanged = false;
};

struct TCSVData {
    std::vector<TCSVField> Fields;
    std::vector<size_t> RecordEnds;
    AnsiString Changed;
    int Widest = 0;

    std::string_view Text(std::string_view file, const TCSVField& field) const
    {
        return (field.InChanged ? std::string_view(Changed) : file).substr(field.Offset, field.Size);
    }
};

enum class TCSVError { None, UnclosedQuote, TooManyFields, TooManyRecords, TooManyCells };

// Splits the file into records, each field read once and turned into its cell text on the way. A field
// that begins with a double quote runs to its closing quote, over line ends too; text between that quote
// and the next delimiter is dropped. The limits are tested as fields are read, so a hostile line stops
// at the first field too many.
class TCSVParser {
public:
    TCSVParser(std::string_view data, char delimiter, bool hasDelimiter, bool java, bool oem, int maxFields,
               int maxRecords)
        : FData(data), FDelimiter(delimiter), FHasDelimiter(hasDelimiter), FJava(java), FOem(oem),
          FMaxFields(maxFields), FMaxRecords(maxRecords), FLFRecords(RecordsEndWithLF(data))
    {
        const char marks[] = {'\r', '\n', '"', java ? '~' : CSVLineBreak};
        for (char c : marks)
            FStop[static_cast<unsigned char>(c)] = true;
        if (hasDelimiter)
            FStop[static_cast<unsigned char>(delimiter)] = true;
    }

    TCSVError Parse(TCSVData& out)
    {
        // A first guess at the size saves most regrowth: about 16 bytes a field.
        out.Fields.reserve(FData.size() / 16 + 1);
        while (FPos < FData.size()) {
            if (out.RecordEnds.size() >= static_cast<size_t>(FMaxRecords))
                return TCSVError::TooManyRecords;
            const size_t first = out.Fields.size();
            for (;;) {
                if (AtLineEnd())
                    break;
                if (static_cast<int>(out.Fields.size() - first) >= FMaxFields)
                    return TCSVError::TooManyFields;
                if (out.Fields.size() >= static_cast<size_t>(MaxLoadCellCount))
                    return TCSVError::TooManyCells;
                TCSVField& field = out.Fields.emplace_back();
                if (FData[FPos] == '"') {
                    if (!ReadQuoted(field, out.Changed))
                        return TCSVError::UnclosedQuote;
                } else {
                    ReadPlain(field, out.Changed);
                }
                if (FPos >= FData.size() || FData[FPos] != FDelimiter || !FHasDelimiter)
                    break;
                ++FPos;
            }
            out.Widest = Max(out.Widest, static_cast<int>(out.Fields.size() - first));
            out.RecordEnds.push_back(out.Fields.size());
            if (FPos < FData.size() && FData[FPos] == '\r')
                ++FPos;
            if (FPos < FData.size() && FData[FPos] == '\n')
                ++FPos;
        }
        return TCSVError::None;
    }

private:
    bool AtLineEnd() const
    {
        return FPos >= FData.size() || FData[FPos] == '\n' ||
               (FData[FPos] == '\r' && FPos + 1 < FData.size() && FData[FPos + 1] == '\n');
    }

    static void Point(TCSVField& field, size_t offset, size_t size, bool inChanged)
    {
        field.Offset = offset;
        field.Size = static_cast<unsigned>(size);
        field.InChanged = inChanged;
    }

    // A field's text as it was read, kept as it is or, when reading changes it, copied.
    void Keep(TCSVField& field, size_t start, size_t end, bool copied, bool mark, bool quoted, AnsiString& changed)
    {
        if (!copied && !mark && !FOem && !(FJava && !quoted && end - start == 1 && FData[start] == '^')) {
            Point(field, start, end - start, false);
            return;
        }
        if (!copied)
            FScratch.assign(FData.data() + start, end - start);
        Finish(FScratch, mark, quoted);
        Point(field, changed.size(), FScratch.size(), true);
        changed += FScratch;
    }

    // An unquoted field: up to the delimiter or the line end; doubled quotes become single.
    void ReadPlain(TCSVField& field, AnsiString& changed)
    {
        const size_t start = FPos;
        bool quote = false;
        bool mark = false;
        const size_t size = FData.size();
        for (;;) {
            while (FPos < size && !FStop[static_cast<unsigned char>(FData[FPos])])
                ++FPos;
            if (FPos >= size)
                break;
            const char c = FData[FPos];
            if ((FHasDelimiter && c == FDelimiter) || c == '\n' ||
                (c == '\r' && FPos + 1 < size && FData[FPos + 1] == '\n'))
                break;
            quote |= c == '"';
            mark |= c != '"' && c != '\r';
            ++FPos;
        }
        if (quote)
            FScratch = DoubleToSingleChar('"', AnsiString(FData.substr(start, FPos - start)));
        Keep(field, start, FPos, quote, mark, false, changed);
    }

    // A quoted field: to the closing quote; a doubled quote stands for one.
    bool ReadQuoted(TCSVField& field, AnsiString& changed)
    {
        ++FPos;
        const size_t start = FPos;
        const size_t size = FData.size();
        const char breakMark = FJava ? '~' : CSVLineBreak;
        bool copied = false;
        bool mark = false;
        for (;;) {
            size_t run = FPos;
            while (run < size && FData[run] != '"' && !(FLFRecords && FData[run] == '\n')) {
                mark |= FData[run] == breakMark;
                ++run;
            }
            if (run >= size)
                return false;
            const bool closing = FData[run] == '"' && !(run + 1 < size && FData[run + 1] == '"');
            if (closing && !copied) {
                FPos = run + 1;
                SkipToDelimiter();
                Keep(field, start, run, false, mark, true, changed);
                return true;
            }
            if (!copied) {
                FScratch.clear();
                copied = true;
            }
            FScratch.append(FData.data() + FPos, run - FPos);
            FPos = run;
            if (closing) {
                ++FPos;
                break;
            }
            if (FData[FPos] == '\n') {
                // A file with LF line ends: its LF is the grid's CR LF.
                if (FScratch.empty() || FScratch.back() != '\r')
                    FScratch.push_back('\r');
                FScratch.push_back('\n');
                ++FPos;
                continue;
            }
            FScratch.push_back('"');
            FPos += 2;
        }
        SkipToDelimiter();
        Keep(field, start, FPos, true, mark, true, changed);
        return true;
    }

    void SkipToDelimiter()
    {
        while (FPos < FData.size() && !AtLineEnd() && !(FHasDelimiter && FData[FPos] == FDelimiter))
            ++FPos;
    }

    // The cell text of a field: from the OEM code page, then the format's line-break marks.
    void Finish(AnsiString& field, bool mark, bool quoted) const
    {
        if (FOem)
            OemToString(field);
        if (FJava) {
            // An unquoted "^" is the empty field; a quoted one is the text "^".
            if (!quoted && field == "^")
                field.clear();
            else if (mark || FOem)
                field = ReplaceAll(field, "~", "\r\n");
        } else if (mark || FOem) {
            CSVToLineFeeds(field);
        }
    }

    std::string_view FData;
    size_t FPos = 0;
    char FDelimiter;
    bool FHasDelimiter;
    bool FJava;
    bool FOem;
    int FMaxFields;
    int FMaxRecords;
    bool FLFRecords;
    bool FStop[256] = {};
    AnsiString FScratch;
};

// Appends one field of a written line. A field is quoted when it holds the delimiter, a double quote
// (doubled inside) or a line break; line breaks are kept whatever Multilinecells says, since a raw one
// would split the row. Nothing of a text is dropped: what the format's marks cannot say stays as it is
// between the quotes.
void AppendField(AnsiString& out, const AnsiString& cell, char delimiter, bool alwaysQuotes, bool quoteEmpty,
                 bool java, bool oem)
{
    bool special = oem || cell.empty() || alwaysQuotes || (java && cell == "^");
    if (!special) {
        for (char c : cell) {
            if (c == delimiter || c == '"' || c == '\r' || c == '\n') {
                special = true;
                break;
            }
        }
    }
    if (!special) {
        out += cell;
        return;
    }
    AnsiString field = CSVQuotes(cell);
    if (oem)
        StringToOem(field);
    if (field.empty()) {
        if (alwaysQuotes || (quoteEmpty && !java))
            out += "\"\"";
        else if (java)
            out += '^';
        return;
    }
    const bool hasDelimiter = field.find(delimiter) != AnsiString::npos;
    const bool hasQuote = field.find('"') != AnsiString::npos;
    bool quoted = alwaysQuotes || (!hasDelimiter && hasQuote) || (java && field == "^");
    if (hasDelimiter || HasLineBreak(field)) {
        if (java) {
            // CR LF becomes "~"; a lone CR or LF stays and the quotes keep it inside the field.
            field = ReplaceAll(field, "\r\n", "~");
            quoted = quoted || hasDelimiter || HasLineBreak(field);
        } else if (!quoted) {
            field = ReplaceAll(field, "\r\n", std::string_view(&CSVLineBreak, 1));
            quoted = true;
        }
    }
    if (quoted) {
        out += '"';
        out += field;
        out += '"';
    } else {
        out += field;
    }
}

}  // namespace

void TVedIvuzedOvuv::OutputToCSV(const AnsiString& fileName, bool append)
{
    const char delimiter = FCSVDelimiter == '\0' ? ',' : FCSVDelimiter;
    const TSaveRange range = GetExportRange(*this);
    AnsiString out;
    out.reserve(static_cast<size_t>(Max(0, range.ColCount())) * static_cast<size_t>(Max(0, range.RowCount())) * 16);
    TProgressTracker progress;
    ExportNotification(esExportStart, -1);
    for (int r = range.StartRow; r <= range.EndRow; ++r) {
        ExportNotification(esExportNewRow, r);
        for (int c = range.StartCol; c <= range.EndCol; ++c) {
            if (c > range.StartCol)
                out.push_back(delimiter);
            AppendField(out, SaveCell(RealSaveColumn(*this, c), r), delimiter, FAlwaysQuotes, FQuoteEmptyCells,
                        FJavaCSV, FOemConvert);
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
    GuardLoad(fileName, [&] {
        const AnsiString bytes = ReadExchangeFile(fileName, "Cannot open file ");
        const int colOffset = FSaveFixedCells ? 0 : GetFixedCols();
        const int rowOffset = FSaveFixedCells ? 0 : GetFixedRows();
        // A detected delimiter serves this read only; the setting stays as it is.
        const char delimiter = FCSVDelimiter != '\0' ? FCSVDelimiter : DetectDelimiter(bytes);

        // A floating footer shown as the last row stays the last row: an insert goes in front of it, and
        // its texts (put aside here) come back there at the end; after a plain load it starts empty.
        const bool footerRow = GetLastRowIsFooter();
        const int footerRows = std::max(GetFixedFooters(), footerRow ? 1 : 0);
        const int startRow = insert ? GetRowCount() - (footerRow ? 1 : 0) : rowOffset;

        TCSVData data;
        const TCSVError error =
            TCSVParser(bytes, delimiter, delimiter != '\0', FJavaCSV, FOemConvert, MaxLoadColCount - colOffset,
                       Max(0, MaxLoadRowCount - startRow - footerRows))
                .Parse(data);
        switch (error) {
        case TCSVError::None: break;
        case TCSVError::UnclosedQuote: throw ZOriDidiDeriv("Unclosed quote in file " + fileName);
        case TCSVError::TooManyFields:
            throw ZOriDidiDeriv("More than " + IntToStr(MaxLoadColCount) + " columns in file " + fileName);
        case TCSVError::TooManyRecords:
            throw ZOriDidiDeriv("More than " + IntToStr(MaxLoadRowCount) + " rows in file " + fileName);
        case TCSVError::TooManyCells:
            throw ZOriDidiDeriv("More than " + IntToStr(MaxLoadCellCount) + " cells in file " + fileName);
        }

        const int colCount = Max(GetColCount(), LoadColCount(*this, colOffset + data.Widest));
        const long long rowCount =
            static_cast<long long>(startRow) + static_cast<long long>(data.RecordEnds.size()) + footerRows;
        if (colCount > MaxLoadColCount || rowCount > MaxLoadRowCount ||
            static_cast<long long>(colCount) * rowCount > MaxLoadCellCount)
            throw ZOriDidiDeriv("Too much data in file " + fileName);

        std::vector<AnsiString> footerTexts;
        if (footerRow && insert)
            for (int c = 0; c < TotalColCount(); ++c)
                footerTexts.push_back(GetCellEx(c, GetRowCount() - 1));
        // One update lock for the whole load, the size set once, then every cell written.
        {
            TLoadUpdate update(*this);
            SetColCount(colCount);
            SetRowCount(static_cast<int>(rowCount));
            std::vector<int> realCols(static_cast<size_t>(data.Widest));
            int storeCols = 0;
            for (int k = 0; k < data.Widest; ++k) {
                realCols[static_cast<size_t>(k)] = RealSaveColumn(*this, colOffset + k);
                storeCols = Max(storeCols, realCols[static_cast<size_t>(k)] + 1);
            }
            // Sized once when the records are about as wide as each other (a ragged file would reserve far
            // more than it fills).
            if (static_cast<double>(data.Widest) * static_cast<double>(data.RecordEnds.size()) <=
                2.0 * static_cast<double>(data.Fields.size()) + 1024)
                ReserveCells(storeCols, startRow + static_cast<int>(data.RecordEnds.size()));
            TProgressTracker progress;
            const size_t records = data.RecordEnds.size();
            size_t field = 0;
            int row = startRow;
            AnsiString text;
            for (size_t i = 0; i < records; ++i, ++row) {
                for (int k = 0; field < data.RecordEnds[i]; ++field, ++k) {
                    text.assign(data.Text(bytes, data.Fields[field]));
                    LoadCell(realCols[static_cast<size_t>(k)], row, text);
                }
                if (OnFileProgress)
                    progress.Report(OnFileProgress, this, static_cast<double>(i + 1) / static_cast<double>(records));
            }
            if (footerRow) {
                const int last = GetRowCount() - 1;
                for (int c = 0; c < TotalColCount(); ++c)
                    SetCellEx(c, last,
                              static_cast<size_t>(c) < footerTexts.size() ? footerTexts[static_cast<size_t>(c)]
                                                                          : AnsiString());
            }
        }
        CellsChanged(TRect(0, 0, GetColCount(), GetRowCount()));
        CellsLoaded();
    });
}
