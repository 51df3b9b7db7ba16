// Workbooks and word-processor documents: the grid's cells read from and written to the files directly,
// through the framework's office file unit. Reading finishes before the grid changes; a failure leaves
// the grid and the files as they were and raises ZOriDidiDeriv with the reason.
#include "framework/controls/Forms.h"
#include "framework/core/OfficeFiles.h"
#include "grid/core/Rudiviz.h"
#include "grid/exchange/ExchangeIO.h"
#include "grid/exchange/SaveRange.h"

#include <algorithm>

namespace {

// The largest used range a workbook may load, in cells, as for the binary cell format.
constexpr Int64 MaxLoadArea = Int64(1) << 25;

// The hourglass while a file is read or written, the previous cursor back on every exit.
class THourGlass {
public:
    THourGlass() : FSaved(Screen->GetCursor()) { Screen->SetCursor(crHourGlass); }
    ~THourGlass() { Screen->SetCursor(FSaved); }
    THourGlass(const THourGlass&) = delete;
    THourGlass& operator=(const THourGlass&) = delete;

private:
    TCursor FSaved;
};

// A workbook's line break is LF alone: CR LF becomes LF, and a CR alone, which is a line break of the
// grid, becomes one too rather than being dropped.
AnsiString LineFeedsToXLS(AnsiString text)
{
    size_t out = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            continue;
        text[out++] = text[i] == '\r' ? '\n' : text[i];
    }
    text.resize(out);
    return text;
}

// A cell's text as its value turns into one: a date with its time when it has one, a time of day alone
// as the time.
AnsiString SheetCellText(const TSheetCell& cell)
{
    TDateTime when = 0;
    if (cell.Kind != TSheetValueKind::Date || !TryIsoTextToDateTime(cell.Value, when))
        return cell.Value;
    if (when >= 0 && when < 1)
        return TimeToStr(when);
    return DateTimeToStr(when);
}

}  // namespace

TStringList* TVedIvuzedOvuv::GetXLSSheets(const AnsiString& fileName)
{
    std::vector<AnsiString> names;
    try {
        names = WorkbookSheetNames(fileName);
    } catch (const EOfficeFileError& error) {
        throw ZOriDidiDeriv(error.Message());
    }
    auto* list = new TStringList();
    for (const AnsiString& name : names)
        list->Add(name);
    return list;
}

void TVedIvuzedOvuv::LoadXLS(const AnsiString& fileName, const AnsiString& sheetName)
{
    THourGlass hourGlass;
    GuardLoad(*this, fileName, [&] {
        const int colOffset = FSaveFixedCells ? 0 : GetFixedCols();
        const int rowOffset = FSaveFixedCells ? 0 : GetFixedRows();
        // The reader refuses a used range past the grid's limits from the size the sheet declares, or
        // else at the cell that passes them. The area is bounded too: the grid walks its whole area in
        // places (freeing cell records, saving, printing).
        TSheetLimits limits;
        limits.MaxCols = MaxLoadColCount - colOffset;
        limits.MaxRows = MaxLoadRowCount - rowOffset;
        limits.MaxArea = MaxLoadArea;
        limits.MaxCells = MaxLoadArea;
        TSheetRange range;
        try {
            range = ReadWorkbookSheet(fileName, sheetName, limits);
        } catch (const EOfficeFileError& error) {
            if (!sheetName.empty() && error.Message() == "Worksheet " + sheetName + " not found")
                throw ZOriDidiDeriv("Excel worksheet " + sheetName + " not found");
            throw ZOriDidiDeriv(error.Message());
        }
        const int cols = range.LastCol - range.FirstCol + 1;
        const int rows = range.LastRow - range.FirstRow + 1;
        if (static_cast<long long>(cols) + colOffset > MaxLoadColCount ||
            static_cast<long long>(rows) + rowOffset > MaxLoadRowCount)
            throw ZOriDidiDeriv("Too much data in file " + fileName);

        TLoadUpdate update(*this);
        const int fixedCols = GetFixedCols();
        const int fixedRows = GetFixedRows();
        const int oldCols = GetColCount();
        const int oldRows = GetRowCount();
        SetColCount(cols + colOffset);
        SetRowCount(rows + rowOffset);
        if (fixedCols < GetColCount())
            SetFixedCols(fixedCols);
        if (fixedRows < GetRowCount())
            SetFixedRows(fixedRows);
        // A sheet that fills most of its range gets its columns' rows at once rather than cell by cell.
        if (static_cast<Int64>(range.Cells.size()) * 2 >= static_cast<Int64>(cols) * rows)
            ReserveCells(GetColCount() + NumHiddenColumns(), rows + rowOffset);
        // An empty cell of the range loads the empty text. Only cells that held a text before can differ
        // from that, so only those are visited; the sheet's cells come sorted by row and column.
        auto listed = [&](int col, int row) {
            const TSheetCell key{col, row, {}};
            return std::binary_search(range.Cells.begin(), range.Cells.end(), key,
                                      [](const TSheetCell& a, const TSheetCell& b) {
                                          return a.Row != b.Row ? a.Row < b.Row : a.Col < b.Col;
                                      });
        };
        for (int i = 0; i < rows && i + rowOffset < oldRows; ++i)
            for (int j = 0; j < cols && j + colOffset < oldCols; ++j)
                if (!GetCells(RemapCol(j + colOffset), i + rowOffset).empty() &&
                    !listed(range.FirstCol + j, range.FirstRow + i))
                    LoadCell(RemapCol(j + colOffset), i + rowOffset, AnsiString());
        for (TSheetCell& cell : range.Cells) {
            // Error values are left out; the cell keeps its text.
            if (cell.Kind == TSheetValueKind::Error)
                continue;
            LoadCell(RemapCol(cell.Col - range.FirstCol + colOffset), cell.Row - range.FirstRow + rowOffset,
                     SheetCellText(cell));
            // What is loaded is let go at once, so the sheet and the grid are not held whole together.
            AnsiString().swap(cell.Value);
        }
        CellsChanged(TRect(0, 0, GetColCount(), GetRowCount()));
        CellsLoaded();
    });
}

std::vector<std::vector<AnsiString>> TVedIvuzedOvuv::XLSRows(int colOffset, int rowOffset)
{
    std::vector<std::vector<AnsiString>> rows;
    ExportNotification(esExportStart, -1);
    for (int row = rowOffset; row < GetRowCount(); ++row) {
        ExportNotification(esExportNewRow, row);
        std::vector<AnsiString>& cells = rows.emplace_back();
        for (int col = colOffset; col < GetColCount(); ++col)
            cells.push_back(LineFeedsToXLS(SaveCell(RemapCol(col), row)));
    }
    ExportNotification(esExportDone, -1);
    return rows;
}

void TVedIvuzedOvuv::SaveXLS(const AnsiString& fileName, const AnsiString& sheetName, bool /*newWorkbook*/)
{
    THourGlass hourGlass;
    const int colOffset = FSaveFixedCells ? 0 : GetFixedCols();
    const int rowOffset = FSaveFixedCells ? 0 : GetFixedRows();
    const std::vector<std::vector<AnsiString>> rows = XLSRows(colOffset, rowOffset);
    try {
        // A named sheet of an existing workbook is written in place; otherwise the file is a new workbook.
        if (!sheetName.empty() && FileExists(fileName))
            WriteIntoWorkbook(fileName, sheetName, 1, rows);
        else
            WriteWorkbook(fileName, sheetName, 1, rows);
    } catch (const EOfficeFileError& error) {
        throw ZOriDidiDeriv(error.Message());
    }
}

void TVedIvuzedOvuv::SaveToDOCInt(const AnsiString& fileName, const AnsiString& bookmark, bool append,
                                  bool /*newDocument*/)
{
    THourGlass hourGlass;
    TDocTable table;
    table.Caption = GetText();
    for (int row = 0; row < GetRowCount(); ++row) {
        std::vector<TDocCell>& cells = table.Rows.emplace_back();
        for (int col = 0; col < GetColCount(); ++col) {
            const int realCol = RemapCol(col);
            TDocCell cell;
            cell.Text = SaveCell(realCol, row);
            switch (static_cast<TAlignment>(GetCellAlignment(realCol, row) & 0xFF)) {
            case taRightJustify: cell.Alignment = daRight; break;
            case taCenter: cell.Alignment = daCenter; break;
            default: break;
            }
            cells.push_back(std::move(cell));
        }
    }
    try {
        if (append)
            AppendDocumentTable(fileName, bookmark, table);
        else
            WriteDocumentTable(fileName, table);
    } catch (const EOfficeFileError& error) {
        throw ZOriDidiDeriv(error.Message());
    }
}
