// Delimited text (CSV). Writing quotes a field that holds the delimiter, a double quote or a line
// break; reading takes a quoted field whole, line breaks included, and refuses a quote never closed.
#include "grid/core/Rudiviz.h"
#include "grid/exchange/ExchangeIO.h"
#include "grid/exchange/SaveRange.h"
#include "grid/support/Gxutil.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>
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

// What detection counts of each candidate in one record: its occurrences, and its unpaired occurrences
// (each run of odd length once, and a run of even length only when it ends the record).
struct TCandidateCounts {
    int Plain[std::size(CSVCandidates)] = {};
    int Single[std::size(CSVCandidates)] = {};
};

// Counts the candidates of the record that starts at pos in one pass and gives where the next record starts.
// A record ends at LF (a CR before it belongs to the line end). With quotes understood, a double quote at the
// start of a field (the record's start, or right after a candidate) opens a quoted text that runs to its
// closing quote, line breaks included, as the reader takes it: nothing in it counts, so a quoted comma is
// text, while the quotes stand between the characters around them, so the two commas around "" stay two
// single commas. npos when a quote opened there is never closed.
size_t CountRecord(std::string_view data, size_t pos, bool quotes, TCandidateCounts& counts)
{
    // Per byte: its candidate's index + 1, or Stop for the other bytes that need a look; 0 for the rest,
    // which are passed over in a tight loop.
    constexpr unsigned char Stop = 0xFF;
    static const auto kinds = [] {
        std::array<unsigned char, 256> kind{};
        for (size_t k = 0; k < std::size(CSVCandidates); ++k)
            kind[static_cast<unsigned char>(CSVCandidates[k])] = static_cast<unsigned char>(k + 1);
        for (char c : {'"', '\r', '\n'})
            kind[static_cast<unsigned char>(c)] = Stop;
        return kind;
    }();
    int run = -1;  // the candidate of the run the last character belongs to
    size_t runLength = 0;
    auto endRun = [&](bool recordEnd) {
        if (run >= 0 && (runLength % 2 == 1 || recordEnd))
            ++counts.Single[run];
        run = -1;
    };
    bool fieldStart = true;
    const size_t size = data.size();
    while (pos < size) {
        const size_t from = pos;
        while (pos < size && kinds[static_cast<unsigned char>(data[pos])] == 0)
            ++pos;
        if (pos > from) {
            endRun(false);
            fieldStart = false;
        }
        if (pos >= size)
            break;
        const char c = data[pos];
        if (c == '\n' || (c == '\r' && pos + 1 < size && data[pos + 1] == '\n')) {
            pos += c == '\n' ? 1 : 2;
            break;
        }
        const unsigned char kind = kinds[static_cast<unsigned char>(c)];
        if (kind != Stop) {
            const int k = kind - 1;
            ++counts.Plain[k];
            if (k == run) {
                ++runLength;
            } else {
                endRun(false);
                run = k;
                runLength = 1;
            }
            fieldStart = true;
            ++pos;
            continue;
        }
        endRun(false);
        if (c == '"' && quotes && fieldStart) {
            for (++pos;; pos += 2) {
                pos = data.find('"', pos);
                if (pos == std::string_view::npos)
                    return std::string_view::npos;
                if (pos + 1 >= size || data[pos + 1] != '"')
                    break;
            }
        }
        fieldStart = false;
        ++pos;
    }
    endRun(true);
    return pos;
}

// The delimiter the first two records agree on, or character 0 when no candidate occurs. The records are
// read with their quoted texts understood; a file whose first quote never closes is read as plain lines.
char DetectDelimiter(std::string_view data)
{
    TCandidateCounts records[2];
    for (bool quotes : {true, false}) {
        size_t pos = 0;
        for (TCandidateCounts& record : records) {
            record = TCandidateCounts();
            if (pos < data.size())
                pos = CountRecord(data, pos, quotes, record);
            if (pos == std::string_view::npos)
                break;
        }
        if (pos != std::string_view::npos)
            break;
    }
    const TCandidateCounts& first = records[0];
    const TCandidateCounts& second = records[1];
    constexpr size_t candidates = std::size(CSVCandidates);
    size_t best = candidates;
    int bestCount = 0;
    for (size_t k = 0; k < candidates; ++k) {
        const int count = first.Single[k];
        if (count == second.Single[k] && count > bestCount) {
            best = k;
            bestCount = count;
        }
    }
    if (best == candidates) {
        for (size_t k = 0; k < candidates; ++k) {
            const int count = first.Plain[k];
            if (count == second.Plain[k] && count > bestCount) {
                best = k;
                bestCount = count;
            }
        }
    }
    if (best == candidates) {
        for (size_t k = 0; k < candidates; ++k) {
            const int count = Max(first.Plain[k], second.Plain[k]);
            if (count > bestCount) {
                best = k;
                bestCount = count;
            }
        }
    }
    return best == candidates ? '\0' : CSVCandidates[best];
}

// Whether the file's records end with LF alone: then an LF inside a quoted field is that file's line
// break and becomes the grid's CR LF. In a file whose records end with CR LF (the grid's own) the bytes
// between quotes are kept as they are, so a lone LF or CR in a text comes back unchanged.
bool RecordsEndWithLF(std::string_view data)
{
    // Quotes and line feeds are looked up with find (a long first line is passed over quickly), the line
    // feed again only once the quotes have passed it.
    size_t lf = data.find('\n');
    bool quoted = false;
    for (size_t pos = 0;;) {
        if (lf == std::string_view::npos)
            return false;
        const size_t quote = data.find('"', pos);
        if (!quoted && lf < quote)
            return lf == 0 || data[lf - 1] != '\r';
        if (quote == std::string_view::npos)
            return false;
        quoted = !quoted;
        pos = quote + 1;
        if (lf < pos)
            lf = data.find('\n', pos);
    }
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
                    bool java, bool guardCandidates)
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
    const bool hasDelimiter = field.find(delimiter) != AnsiString::npos ||
                              (guardCandidates && field.find_first_of(std::string_view(CSVCandidates, std::size(CSVCandidates))) != AnsiString::npos);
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
// With guardCandidates a field holding any other candidate delimiter is quoted as one holding the
// delimiter is, so that detection, which counts only what stands outside quotes, finds the delimiter.
void AppendField(TExchangeText& out, const AnsiString& cell, char delimiter, bool alwaysQuotes, bool quoteEmpty,
                 bool java, bool oem, bool guardCandidates)
{
    if (oem) {
        AppendOemField(out, cell, delimiter, alwaysQuotes, quoteEmpty, java, guardCandidates);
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
        if (guardCandidates)
            hasDelimiter |= std::find(std::begin(CSVCandidates), std::end(CSVCandidates), c) != std::end(CSVCandidates);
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
        // A file written with the default delimiter is read back by detection, which looks at the first two
        // records only: there a text holding another candidate ("2024-01-05") is quoted, or its dashes
        // would outnumber the commas.
        const bool guard = FCSVDelimiter == '\0' && r - range.StartRow < 2;
        for (int c = range.StartCol; c <= range.EndCol; ++c) {
            if (c > range.StartCol)
                out.Append(delimiter);
            const int col = RealSaveColumn(*this, c);
            if (direct && !store.GetObject(col, r)) {
                const AnsiString& text = store.GetText(col, r);
                if (!text.empty() && (FSaveWithHTML || text.find('<') == AnsiString::npos)) {
                    AppendField(out, text, delimiter, FAlwaysQuotes, FQuoteEmptyCells, FJavaCSV, FOemConvert, guard);
                    continue;
                }
            }
            AppendField(out, SaveCell(col, r), delimiter, FAlwaysQuotes, FQuoteEmptyCells, FJavaCSV, FOemConvert,
                        guard);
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
