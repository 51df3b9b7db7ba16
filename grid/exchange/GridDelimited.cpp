// Delimited text (CSV). Writing quotes a field that holds the delimiter, a double quote or a line
// break; reading takes a quoted field whole, line breaks included, and refuses a quote never closed.
#include "grid/core/Rudiviz.h"
#include "grid/exchange/ExchangeIO.h"
#include "grid/exchange/SaveRange.h"
#include "grid/support/Gxutil.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string_view>
#include <typeinfo>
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

// Every line-break mark of the text becomes CR LF, in the text's own room where it has enough: a load
// turns the marks of thousands of multi-line cells back, and a new string for each costs more than the rest.
void MarksToLineBreaks(AnsiString& text)
{
    const size_t marks = static_cast<size_t>(std::count(text.begin(), text.end(), CSVLineBreak));
    if (marks == 0)
        return;
    size_t from = text.size();
    text.resize(from + marks);
    // From the end: each mark moves what follows it one place further.
    for (size_t to = text.size(); from > 0;) {
        const char c = text[--from];
        if (c == CSVLineBreak) {
            text[--to] = '\n';
            text[--to] = '\r';
        } else {
            text[--to] = c;
        }
    }
}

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
// column and a shorter record leaves the cells after it as they were. A field is where its bytes stand in
// the file: the text itself, or, when reading changes it, the bytes the text is made from as it is
// stored (TCSVParser::Text), a quoted field's opening quote included so that the two kinds are told
// apart. The file is shorter than 2 GB (ReadExchangeBytes), so 32 bits hold every offset and size.
struct TCSVField {
    std::uint32_t Offset = 0;
    std::uint32_t Size : 31 = 0;
    std::uint32_t Changes : 1 = 0;
};

struct TCSVData {
    std::vector<TCSVField, TLargeAllocator<TCSVField>> Fields;
    std::vector<size_t> RecordEnds;
    int Widest = 0;
};

enum class TCSVError { None, UnclosedQuote, TooManyFields, TooManyRecords, TooManyCells };

// Splits the file into records, each field read once. A field that begins with a double quote runs to
// its closing quote, over line ends too; text between that quote and the next delimiter is dropped. The
// limits are tested as fields are read, so a hostile line stops at the first field too many.
class TCSVParser {
public:
    TCSVParser(std::string_view data, char delimiter, bool hasDelimiter, bool java, bool oem, int maxFields,
               int maxRecords)
        : FData(data), FDelimiter(delimiter), FHasDelimiter(hasDelimiter), FJava(java), FOem(oem),
          FBreakMark(java ? '~' : CSVLineBreak), FMaxFields(maxFields), FMaxRecords(maxRecords),
          FLFRecords(RecordsEndWithLF(data))
    {
        const char marks[] = {'\r', '\n', '"', FBreakMark};
        for (char c : marks)
            FStop[static_cast<unsigned char>(c)] = true;
        if (hasDelimiter)
            FStop[static_cast<unsigned char>(delimiter)] = true;
    }

    TCSVError Parse(TCSVData& out)
    {
        // Room for a field in every 8 bytes, so that a usual file never regrows it; the room is address
        // space until it is written.
        out.Fields.reserve(static_cast<size_t>(std::min<long long>(static_cast<long long>(FData.size() / 8),
                                                                   MaxLoadCellCount)) + 1);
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
                    if (!ReadQuoted(field))
                        return TCSVError::UnclosedQuote;
                } else {
                    ReadPlain(field);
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

    // The cell text of a parsed field, into text (whose room is reused from field to field).
    void Text(const TCSVField& field, AnsiString& text) const
    {
        const std::string_view bytes = FData.substr(field.Offset, field.Size);
        if (!field.Changes) {
            text.assign(bytes);
            return;
        }
        const bool quoted = !bytes.empty() && bytes.front() == '"';
        const std::string_view content = quoted ? bytes.substr(1) : bytes;
        if (quoted)
            Unquote(content, text);
        else if (content.find('"') != std::string_view::npos)
            text = DoubleToSingleChar('"', AnsiString(content));  // doubled quotes become one, a lone one goes
        else
            text.assign(content);
        Finish(text, content.find(FBreakMark) != std::string_view::npos, quoted);
    }

private:
    bool AtLineEnd() const
    {
        return FPos >= FData.size() || FData[FPos] == '\n' ||
               (FData[FPos] == '\r' && FPos + 1 < FData.size() && FData[FPos + 1] == '\n');
    }

    static void Point(TCSVField& field, size_t offset, size_t size, bool changes)
    {
        field.Offset = static_cast<std::uint32_t>(offset);
        field.Size = static_cast<std::uint32_t>(size);
        field.Changes = changes ? 1 : 0;
    }

    // An unquoted field: up to the delimiter or the line end. It changes on reading when it holds a
    // double quote (a doubled one becomes single) or a line-break mark, when it comes from the OEM code
    // page, and when it is the Java style's empty field "^".
    void ReadPlain(TCSVField& field)
    {
        const size_t start = FPos;
        bool changes = FOem;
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
            changes |= c != '\r';  // a lone CR stays as it is
            ++FPos;
        }
        changes |= FJava && FPos - start == 1 && FData[start] == '^';
        Point(field, start, FPos - start, changes);
    }

    // A quoted field: to the closing quote; a doubled quote stands for one. It changes on reading when it
    // holds a doubled quote, a line-break mark or, in a file whose records end with LF, an LF, and when it
    // comes from the OEM code page.
    bool ReadQuoted(TCSVField& field)
    {
        const size_t quote = FPos++;
        const size_t size = FData.size();
        bool changes = FOem;
        for (;;) {
            while (FPos < size && FData[FPos] != '"') {
                changes |= FData[FPos] == FBreakMark || (FLFRecords && FData[FPos] == '\n');
                ++FPos;
            }
            if (FPos >= size)
                return false;
            if (FPos + 1 < size && FData[FPos + 1] == '"') {
                changes = true;
                FPos += 2;
                continue;
            }
            break;
        }
        const size_t closing = FPos++;
        SkipToDelimiter();
        if (changes)
            Point(field, quote, closing - quote, true);
        else
            Point(field, quote + 1, closing - quote - 1, false);
        return true;
    }

    void SkipToDelimiter()
    {
        while (FPos < FData.size() && !AtLineEnd() && !(FHasDelimiter && FData[FPos] == FDelimiter))
            ++FPos;
    }

    // The text between a quoted field's quotes: a doubled quote becomes one; in a file whose records end
    // with LF, an LF is the grid's CR LF.
    void Unquote(std::string_view content, AnsiString& text) const
    {
        text.clear();
        size_t run = 0;
        for (size_t i = 0; i < content.size(); ++i) {
            if (content[i] == '"') {
                text.append(content.data() + run, i + 1 - run);
                run = ++i + 1;
            } else if (FLFRecords && content[i] == '\n') {
                text.append(content.data() + run, i - run);
                if (text.empty() || text.back() != '\r')
                    text.push_back('\r');
                text.push_back('\n');
                run = i + 1;
            }
        }
        text.append(content.data() + run, content.size() - run);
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
            MarksToLineBreaks(field);
        }
    }

    std::string_view FData;
    size_t FPos = 0;
    char FDelimiter;
    bool FHasDelimiter;
    bool FJava;
    bool FOem;
    char FBreakMark;
    int FMaxFields;
    int FMaxRecords;
    bool FLFRecords;
    bool FStop[256] = {};
};

// Appends one field of a written line converted to the OEM code page: the text is quoted and marked first,
// since the conversion may change it.
void AppendOemField(TExchangeText& out, const AnsiString& cell, char delimiter, bool alwaysQuotes, bool quoteEmpty,
                    bool java)
{
    AnsiString field = CSVQuotes(cell);
    StringToOem(field);
    if (field.empty()) {
        if (alwaysQuotes || (quoteEmpty && !java))
            out.Append("\"\"");
        else if (java)
            out.Append('^');
        return;
    }
    const bool hasDelimiter = field.find(delimiter) != AnsiString::npos;
    const bool hasQuote = field.find('"') != AnsiString::npos;
    bool quoted = alwaysQuotes || (!hasDelimiter && hasQuote) || (java && field == "^");
    if (hasDelimiter || HasLineBreak(field)) {
        if (java) {
            field = ReplaceAll(field, "\r\n", "~");
            quoted = quoted || hasDelimiter || HasLineBreak(field);
        } else if (!quoted) {
            field = ReplaceAll(field, "\r\n", std::string_view(&CSVLineBreak, 1));
            quoted = true;
        }
    }
    if (quoted)
        out.Append('"');
    out.Append(field);
    if (quoted)
        out.Append('"');
}

// Appends one field of a written line. A field is quoted when it holds the delimiter, a double quote
// (doubled inside) or a line break; line breaks are kept whatever Multilinecells says, since a raw one
// would split the row. Nothing of a text is dropped: what the format's marks cannot say stays as it is
// between the quotes. The text is read once to choose its form and once more only when it needs marks.
void AppendField(TExchangeText& out, const AnsiString& cell, char delimiter, bool alwaysQuotes, bool quoteEmpty,
                 bool java, bool oem)
{
    if (oem) {
        AppendOemField(out, cell, delimiter, alwaysQuotes, quoteEmpty, java);
        return;
    }
    if (cell.empty()) {
        if (alwaysQuotes || (quoteEmpty && !java))
            out.Append("\"\"");
        else if (java)
            out.Append('^');
        return;
    }
    const char* const text = cell.data();
    const size_t size = cell.size();
    bool hasDelimiter = false;
    bool hasQuote = false;
    bool hasBreak = false;
    bool pairBreak = false;  // a CR LF
    bool loneBreak = false;  // a CR or LF that is not part of a CR LF pair
    for (size_t i = 0; i < size; ++i) {
        const char c = text[i];
        hasDelimiter |= c == delimiter;
        if (c == '"') {
            hasQuote = true;
        } else if (c == '\r') {
            hasBreak = true;
            const bool pair = i + 1 < size && text[i + 1] == '\n';
            pairBreak |= pair;
            loneBreak |= !pair;
        } else if (c == '\n') {
            hasBreak = true;
            loneBreak |= i == 0 || text[i - 1] != '\r';
        }
    }
    const bool caret = java && size == 1 && text[0] == '^';
    if (!alwaysQuotes && !caret && !hasDelimiter && !hasQuote && !hasBreak) {
        out.Append(text, size);
        return;
    }
    bool quoted = alwaysQuotes || (!hasDelimiter && hasQuote) || caret;
    // CR LF becomes the format's mark: "~" in Java style (a lone CR or LF stays, and the quotes keep it
    // inside the field), else the line-break mark, unless the field is quoted anyway.
    char mark = '\0';
    if (hasDelimiter || hasBreak) {
        if (java) {
            mark = '~';
            quoted = quoted || hasDelimiter || loneBreak;
        } else if (!quoted) {
            mark = CSVLineBreak;
            quoted = true;
        }
    }
    if (quoted)
        out.Append('"');
    if (!hasQuote && (mark == '\0' || !pairBreak)) {
        out.Append(text, size);  // nothing to double and no CR LF to mark
    } else {
        size_t run = 0;
        for (size_t i = 0; i < size; ++i) {
            const char c = text[i];
            if (c == '"') {
                out.Append(text + run, i + 1 - run);
                out.Append('"');
                run = i + 1;
            } else if (mark != '\0' && c == '\r' && i + 1 < size && text[i + 1] == '\n') {
                out.Append(text + run, i - run);
                out.Append(mark);
                run = ++i + 1;
            }
        }
        out.Append(text + run, size - run);
    }
    if (quoted)
        out.Append('"');
}

}  // namespace

void TVedIvuzedOvuv::OutputToCSV(const AnsiString& fileName, bool append)
{
    const char delimiter = FCSVDelimiter == '\0' ? ',' : FCSVDelimiter;
    const TSaveRange range = GetExportRange(*this);
    const size_t cells = static_cast<size_t>(Max(0, range.ColCount())) * static_cast<size_t>(Max(0, range.RowCount()));
    TExchangeWriter writer(fileName, append, "Cannot Create file ", cells * 16);
    TExchangeText& out = writer.Text();
    // A grid of this very class with no handler that makes texts up saves what a cell holds as it is, so
    // the text is written from the store, not copied through SaveCell. A cell with an object (a record may
    // merge it or give it a type), an empty one (a check box saves its state) and one with markup (which
    // the save strips) still go through SaveCell.
    const bool direct = typeid(*this) == typeid(TVedIvuzedOvuv) && !OnSaveCell && !OnGetDisplText &&
                        !OnGetDisplWideText && !(FSaveFormatted && OnGetFloatFormat);
    const TGridCellStore& store = Store();
    TProgressTracker progress;
    ExportNotification(esExportStart, -1);
    for (int r = range.StartRow; r <= range.EndRow; ++r) {
        ExportNotification(esExportNewRow, r);
        for (int c = range.StartCol; c <= range.EndCol; ++c) {
            if (c > range.StartCol)
                out.Append(delimiter);
            const int col = RealSaveColumn(*this, c);
            if (direct && !store.GetObject(col, r)) {
                const AnsiString& text = store.GetText(col, r);
                if (!text.empty() && (FSaveWithHTML || text.find('<') == AnsiString::npos)) {
                    AppendField(out, text, delimiter, FAlwaysQuotes, FQuoteEmptyCells, FJavaCSV, FOemConvert);
                    continue;
                }
            }
            AppendField(out, SaveCell(col, r), delimiter, FAlwaysQuotes, FQuoteEmptyCells, FJavaCSV, FOemConvert);
        }
        out.Append("\r\n");
        writer.Pass();
        progress.Report(OnFileProgress, this,
                        static_cast<double>(r - range.StartRow) / Max(1, range.RowCount() - 1));
    }
    ExportNotification(esExportDone, -1);
    writer.Commit();
}

void TVedIvuzedOvuv::InputFromCSV(const AnsiString& fileName, bool insert)
{
    GuardLoad(*this, fileName, [&] {
        const TExchangeBytes file = ReadExchangeBytes(fileName, "Cannot open file ");
        const std::string_view bytes = file.View();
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
        TCSVParser parser(bytes, delimiter, delimiter != '\0', FJavaCSV, FOemConvert, MaxLoadColCount - colOffset,
                          Max(0, MaxLoadRowCount - startRow - footerRows));
        const TCSVError error = parser.Parse(data);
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
                    parser.Text(data.Fields[field], text);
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
