// Fixed-width columns and the padded ASCII table. Widths and positions count characters of the
// active code page: with UTF-8 a character is a whole sequence, so padding lines up and cutting never
// splits one.
#include "framework/controls/Forms.h"
#include "framework/core/TextCodec.h"
#include "grid/core/Rudiviz.h"
#include "grid/exchange/ExchangeIO.h"
#include "grid/exchange/SaveRange.h"
#include "grid/support/Gxobj.h"
#include "grid/support/Gxutil.h"

#include <algorithm>
#include <string_view>
#include <vector>

namespace {

bool Utf8() { return GetACP() == 65001; }

int CharLength(std::string_view text)
{
    if (!Utf8())
        return static_cast<int>(text.size());
    int count = 0;
    for (char c : text)
        count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return count;
}

// The byte offset of character index (0-based); the text's size when it is shorter.
size_t ByteOffset(std::string_view text, int index)
{
    if (!Utf8())
        return std::min(text.size(), static_cast<size_t>(Max(0, index)));
    int seen = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
            if (seen == index)
                return i;
            ++seen;
        }
    }
    return text.size();
}

std::vector<AnsiString> SplitLines(const AnsiString& text)
{
    std::vector<AnsiString> lines;
    size_t start = 0;
    for (;;) {
        const size_t at = text.find("\r\n", start);
        lines.push_back(text.substr(start, at == AnsiString::npos ? AnsiString::npos : at - start));
        if (at == AnsiString::npos)
            return lines;
        start = at + 2;
    }
}

// The largest fixed-width file the grid writes, in characters: far beyond any table a person reads.
constexpr Int64 MaxFixedFileLength = Int64(1) << 30;

AnsiString FirstLine(const AnsiString& text) { return text.substr(0, text.find_first_of("\r\n")); }

AnsiString TrimBlanks(std::string_view text)
{
    size_t b = 0;
    size_t e = text.size();
    while (b < e && static_cast<unsigned char>(text[b]) <= ' ')
        ++b;
    while (e > b && static_cast<unsigned char>(text[e - 1]) <= ' ')
        --e;
    return AnsiString(text.substr(b, e - b));
}

}  // namespace

int TVedIvuzedOvuv::MaxCharsInCol(int col)
{
    // Without Multilinecells a text shows, and is written, as its first line alone.
    const bool multiLine = GetMultilinecells();
    int widest = 0;
    for (int r = 0; r < GetRowCount(); ++r) {
        const AnsiString text = SaveCell(col, r);
        if (!multiLine) {
            widest = Max(widest, CharLength(FirstLine(text)));
            continue;
        }
        for (const AnsiString& line : SplitLines(text))
            widest = Max(widest, CharLength(line));
    }
    return widest;
}

void TVedIvuzedOvuv::SaveToFixed(const AnsiString& fileName, TIntList* widths)
{
    const TSaveRange range = GetExportRange(*this);
    for (int c = range.StartCol; c <= range.EndCol; ++c)
        if (c - range.StartCol >= widths->GetCount())
            widths->Add(MaxCharsInCol(RealSaveColumn(*this, c)) + 1);
    // The widths come from the caller: the file they ask for is measured before a byte is made, so a
    // width near the int range's end is refused rather than padded out to gigabytes of blanks.
    Int64 lineLength = 2;
    for (int c = range.StartCol; c <= range.EndCol; ++c)
        lineLength += Max(0, widths->GetInteger(c - range.StartCol));
    if (lineLength * Max(0, range.EndRow - range.StartRow + 1) > MaxFixedFileLength)
        throw ZOriDidiDeriv("Too much data for file " + fileName);
    AnsiString out;
    ExportNotification(esExportStart, -1);
    for (int r = range.StartRow; r <= range.EndRow; ++r) {
        ExportNotification(esExportNewRow, r);
        for (int c = range.StartCol; c <= range.EndCol; ++c) {
            const int width = Max(0, widths->GetInteger(c - range.StartCol));
            // The format has no line breaks: a text keeps its first line.
            AnsiString text = FirstLine(SaveCell(RealSaveColumn(*this, c), r));
            text.resize(ByteOffset(text, width));
            out += text;
            out.append(static_cast<size_t>(width - CharLength(text)), ' ');
        }
        out += "\r\n";
    }
    ExportNotification(esExportDone, -1);
    WriteExchangeFile(fileName, out, false, "Cannot Create file ");
}

void TVedIvuzedOvuv::LoadFromFixed(const AnsiString& fileName, TIntList* positions)
{
    GuardLoad(*this, fileName, [&] {
        const int count = positions->GetCount();
        bool valid = count >= 2 && positions->GetInteger(0) >= 1;
        for (int k = 1; valid && k < count; ++k)
            valid = positions->GetInteger(k) > positions->GetInteger(k - 1);
        if (!valid)
            throw ZOriDidiDeriv("Invalid column positions for " + fileName);
        // The field count is the caller's and the first column the grid's: their sum is taken in 64 bits.
        if (static_cast<long long>(GetSaveRange(*this).StartCol) + count - 1 > MaxLoadColCount)
            throw ZOriDidiDeriv("Invalid column positions for " + fileName);
        AnsiString data;
        try {
            data = ReadExchangeFile(fileName, "File ");
        } catch (const ZOriDidiDeriv&) {
            if (CheckRegularFile(fileName) == ErrorNotRegularFile)
                throw;
            throw ZOriDidiDeriv("File " + fileName + " not found");
        }

        // The lines are found first and the size they ask for checked before a field is made: a file of
        // short lines read through many positions would otherwise make its cells' texts all at once.
        std::vector<std::string_view> lines;
        for (size_t pos = 0; pos < data.size();) {
            size_t lf = data.find('\n', pos);
            if (lf == AnsiString::npos)
                lf = data.size();
            std::string_view line(data.data() + pos, lf - pos);
            if (!line.empty() && line.back() == '\r')
                line.remove_suffix(1);
            pos = lf + 1;
            lines.push_back(line);
            if (lines.size() > static_cast<size_t>(MaxLoadRowCount))
                throw ZOriDidiDeriv("Too much data in file " + fileName);
        }
        const long long lineCount = static_cast<long long>(lines.size());
        if (GetSaveRange(*this).StartRow + lineCount > MaxLoadRowCount ||
            static_cast<long long>(count - 1) * lineCount > MaxLoadCellCount)
            throw ZOriDidiDeriv("Too much data in file " + fileName);

        {
            TLoadUpdate update(*this);
            // The fields go from the save range's first column on, so the grid ends where they end (with
            // SaveFixedCells they start in column 0, not after the fixed columns).
            SetColCount(LoadColCount(*this, GetSaveRange(*this).StartCol + count - 1));
            const TSaveRange range = GetSaveRange(*this);
            if (range.StartRow + lineCount > GetRowCount())
                SetRowCount(range.StartRow + static_cast<int>(lineCount));
            std::vector<size_t> offsets(static_cast<size_t>(count));
            int row = range.StartRow;
            for (const std::string_view line : lines) {
                // The positions rise, so one walk along the line finds where each stands.
                size_t at = 0;
                int seen = 0;
                for (int k = 0; k < count; ++k) {
                    const int index = positions->GetInteger(k) - 1;
                    if (!Utf8()) {
                        at = std::min(line.size(), static_cast<size_t>(index));
                    } else {
                        for (; at < line.size(); ++at) {
                            if ((static_cast<unsigned char>(line[at]) & 0xC0) == 0x80)
                                continue;
                            if (seen == index)
                                break;
                            ++seen;
                        }
                    }
                    offsets[static_cast<size_t>(k)] = at;
                }
                for (int k = 1; k < count; ++k) {
                    const size_t from = offsets[static_cast<size_t>(k - 1)];
                    LoadCell(RealSaveColumn(*this, range.StartCol + k - 1), row,
                             TrimBlanks(line.substr(from, offsets[static_cast<size_t>(k)] - from)));
                }
                ++row;
            }
        }
        CellsChanged(TRect(0, 0, GetColCount(), GetRowCount()));
        CellsLoaded();
    });
}

void TVedIvuzedOvuv::SaveToASCIIInt(const AnsiString& fileName, bool append)
{
    const TCursor saved = Screen->GetCursor();
    Screen->SetCursor(crHourGlass);
    try {
        // Every column, fixed ones included; with SaveHiddenCells the hidden ones too.
        const int colCount = GetColCount() + (FSaveHiddenCells ? NumHiddenColumns() : 0);
        std::vector<int> widths(static_cast<size_t>(colCount));
        std::vector<int> offsets(static_cast<size_t>(colCount));
        int offset = 0;
        for (int c = 0; c < colCount; ++c) {
            widths[c] = MaxCharsInCol(RealSaveColumn(*this, c));
            offsets[c] = offset;
            offset += widths[c] + 1;
        }
        // One line of a cell padded to its column: right-aligned and centred texts get leading blanks,
        // then every text is followed by blanks to the width and one more.
        const auto padded = [&](int col, int row, const AnsiString& line) {
            // The alignment the cell is shown with: numbers, the cell's record, then the event.
            const auto hAlign = static_cast<TAlignment>(GetCellAlignment(RealSaveColumn(*this, col), row) & 0xFF);
            const int length = CharLength(line);
            const int spare = Max(0, widths[col] - length);
            int before = 0;
            if (hAlign == taRightJustify)
                before = spare;
            else if (hAlign == taCenter)
                before = (spare + 1) / 2;  // a blank on each side until the width is reached: an odd one goes first
            AnsiString piece(static_cast<size_t>(before), ' ');
            piece += line;
            piece.append(static_cast<size_t>(spare - before + 1), ' ');
            return piece;
        };
        AnsiString out;
        ExportNotification(esExportStart, -1);
        // A handler that raises while rows are written still hears the export end.
        struct TExportEnd {
            TVedIvuzedOvuv& Grid;
            bool Done = false;
            ~TExportEnd()
            {
                if (!Done)
                    Grid.ExportNotification(esExportDone, -1);
            }
        } exportEnd{*this};
        for (int r = 0; r < GetRowCount(); ++r) {
            ExportNotification(esExportNewRow, r);
            AnsiString line;
            std::vector<AnsiString> more;
            for (int c = 0; c < colCount; ++c) {
                const AnsiString text = SaveCell(RealSaveColumn(*this, c), r);
                const std::vector<AnsiString> lines = GetMultilinecells() ? SplitLines(text)
                                                                          : std::vector<AnsiString>{FirstLine(text)};
                line += padded(c, r, lines.front());
                for (size_t k = 1; k < lines.size(); ++k) {
                    if (more.size() < k)
                        more.emplace_back();
                    AnsiString& continuation = more[k - 1];
                    const int have = CharLength(continuation);
                    if (have < offsets[c])
                        continuation.append(static_cast<size_t>(offsets[c] - have), ' ');
                    continuation += padded(c, r, lines[k]);
                }
            }
            out += line + "\r\n";
            for (const AnsiString& continuation : more)
                out += continuation + "\r\n";
        }
        exportEnd.Done = true;
        ExportNotification(esExportDone, -1);
        WriteExchangeFile(fileName, out, append, "Cannot create file ");
    } catch (...) {
        Screen->SetCursor(saved);
        throw;
    }
    Screen->SetCursor(saved);
}
