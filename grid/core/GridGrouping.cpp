// Grouping of the string grid's normal rows by one column: header nodes over runs of equal values and
// optional summary rows, built and taken apart in one pass over the rows so that large grids group fast.
#include "grid/core/Rudiviz.h"

#include <algorithm>
#include <numeric>
#include <vector>

namespace {

TColor AsGiven(TColor color, bool asRGB) { return asRGB && color != clNone ? TColor(ColorToRGB(color)) : color; }

}  // namespace

void TVedIvuzedOvuv::SetupGroupRow(int row, int textCol, bool header, bool asRGB)
{
    const bool merge = header ? FGrouping->MergeHeader : FGrouping->MergeSummary;
    const TColor color = AsGiven(header ? FGrouping->HeaderColor : FGrouping->SummaryColor, asRGB);
    const TColor colorTo = AsGiven(header ? FGrouping->HeaderColorTo : FGrouping->SummaryColorTo, asRGB);
    const TColor textColor = AsGiven(header ? FGrouping->HeaderTextColor : FGrouping->SummaryTextColor, asRGB);
    if (merge) {
        MergeCells(textCol, row, GetColCount() - textCol, 1);
        if (color != clNone)
            SetColors(textCol, row, color);
        if (colorTo != clNone)
            SetColorsTo(textCol, row, colorTo);
        if (textColor != clNone)
            SetFontColors(textCol, row, textColor);
        return;
    }
    if (color != clNone)
        SetRowColor(row, color);
    if (colorTo != clNone)
        SetRowColorTo(row, colorTo);
    if (textColor != clNone)
        SetRowFontColor(row, textColor);
}

void TVedIvuzedOvuv::Group(int col)
{
    // Column 0 holds the nodes: grouping by it could never be undone.
    if (col < std::max(GetFixedCols(), 1) || col >= GetColCount())
        return;
    if (FGroupColumn != -1)
        UnGroup();
    // Groups are built over every row: rows hidden before come back first.
    if (NumHiddenRows() > 0)
        ExpandAll();
    const int first = GetFixedRows(), last = GetRowCount() - GetFixedFooters() - 1;
    if (last < first)
        return;
    BeginUpdate();
    FGroupColumn = col;
    FGroupColumnWidth = GetColWidths(col);
    if (GetFixedRows() > 0)
        FGroupHeaderText = GetCellEx(col, 0);
    if (GetFixedFooters() > 0)
        FGroupFooterText = GetCellEx(col, GetRowCount() - 1);
    if (FSortSettings->AutoSortForGrouping) {
        FSortSettings->Column = col;
        QSort();
    }
    const int textCol = col == 1 ? 2 : 1;

    // The runs of equal values.
    struct TRun {
        int First;
        int Count;
        AnsiString Value;
    };
    std::vector<TRun> runs;
    for (int row = first; row <= last; ++row) {
        const AnsiString value = GetCellEx(col, row);
        if (runs.empty() || value != runs.back().Value)
            runs.push_back(TRun{row, 0, value});
        ++runs.back().Count;
    }

    // Every row moves down once, by the header (and summary) rows inserted above it.
    const int perGroup = FGrouping->Summary ? 2 : 1;
    const int added = static_cast<int>(runs.size()) * perGroup;
    const int oldCount = GetRowCount();
    std::vector<int> heights(static_cast<size_t>(oldCount));
    for (int row = 0; row < oldCount; ++row)
        heights[static_cast<size_t>(row)] = GetRowHeights(row);
    SetRowCount(oldCount + added);
    auto moveRow = [&](int from, int to) {
        if (from == to)
            return;
        CopyRow(from, to);
        SetRowHeights(to, heights[static_cast<size_t>(from)]);
    };
    for (int row = oldCount - 1; row > last; --row)
        moveRow(row, row + added);
    std::vector<int> headers(runs.size());
    int shift = added;
    for (size_t g = runs.size(); g-- > 0;) {
        const TRun& run = runs[g];
        if (FGrouping->Summary)
            --shift;   // the summary row after this group
        for (int row = run.First + run.Count - 1; row >= run.First; --row)
            moveRow(row, row + shift);
        --shift;       // the header row above it
        headers[g] = run.First + shift;
    }
    // The inserted rows start empty: their slots still point at what moved away, which they let go.
    for (size_t g = 0; g < runs.size(); ++g) {
        const int header = headers[g];
        const int end = header + 1 + runs[g].Count;
        for (int row : {header, end}) {
            if (row == end && !FGrouping->Summary)
                continue;
            for (int c = 0; c < StorageColCount(); ++c) {
                SetGridObject(c, row, nullptr);
                SetGridCell(c, row, "");
            }
            SetRowHeights(row, GetDefaultRowHeight());
        }
    }
    for (size_t g = 0; g < runs.size(); ++g) {
        const bool lastGroup = g + 1 == runs.size();
        const int header = headers[g];
        SetCellEx(textCol, header, runs[g].Value);
        AddNode(header, runs[g].Count + 1);
        SetupGroupRow(header, textCol, true, !lastGroup);
        if (FGrouping->Summary) {
            AddSummary(header + runs[g].Count + 1);
            SetupGroupRow(header + runs[g].Count + 1, textCol, false, !lastGroup);
        }
    }
    RemoveCols(col, 1);
    SetRow(GetFixedRows());
    EndUpdate();
}

void TVedIvuzedOvuv::RemoveRowSet(const std::vector<int>& rows)
{
    if (rows.empty())
        return;
    const int cols = StorageColCount();
    for (int row : rows)
        ClearPropRect(0, row, cols - 1, row);
    SqueezeOutRows(rows);
}

void TVedIvuzedOvuv::UnGroup()
{
    if (FGroupColumn <= 0)
        return;
    BeginUpdate();
    ExpandAll();
    // Sub-groups come apart first: their headers carry the column they took the values of, and the walk
    // below would take them for group headers and lose those values.
    std::vector<int> subColumns;   // each taken apart once, whatever a header's value says
    for (int row = GetFixedRows(); row < GetRowCount();) {
        const TCellGraphic* node = NodeGraphic(row);
        if (node && node->CellValue >= 0 && node->CellValue < GetColCount()) {
            const int subCol = static_cast<int>(node->CellValue);
            if (std::find(subColumns.begin(), subColumns.end(), subCol) == subColumns.end()) {
                subColumns.push_back(subCol);
                SubUnGroup(subCol);
                row = GetFixedRows();
                continue;
            }
        }
        ++row;
    }
    const int textCol = FGroupColumn == 1 ? 2 : 1;
    InsertCols(FGroupColumn, 1);
    SetColWidths(FGroupColumn, FGroupColumnWidth);
    if (GetFixedRows() > 0)
        SetCellEx(FGroupColumn, 0, FGroupHeaderText);
    if (GetFixedFooters() > 0)
        SetCellEx(FGroupColumn, GetRowCount() - 1, FGroupFooterText);
    // One walk: values back into the grouping column, header and summary rows listed and removed at once.
    std::vector<int> gone;
    AnsiString value;
    const int last = GetRowCount() - GetFixedFooters() - 1;
    for (int row = GetFixedRows(); row <= last;) {
        TCellGraphic* node = NodeGraphic(row);
        if (!node) {
            if (IsSummary(row))
                gone.push_back(row);
            else
                SetCellEx(FGroupColumn, row, value);
            ++row;
            continue;
        }
        value = GetCellEx(textCol, row);
        const int span = std::clamp(node->CellIndex, 1, GetRowCount() - row);
        for (int r = row; r < row + span; ++r)
            if (TCellProperties* record = FRecords.Find(0, r))
                record->NodeLevel = std::max(0, record->NodeLevel - 1);
        FreeCellGraphic(0, row);
        if (FNodeCount > 0)
            --FNodeCount;
        gone.push_back(row);
        ++row;
    }
    // Merged header and summary cells are split before their rows go, so no block outlives them.
    for (int row : gone)
        SplitRowCells(row);
    RemoveRowSet(gone);
    FGroupColumn = -1;
    SetRow(std::min(GetRow(), GetRowCount() - 1));
    EndUpdate();
}

void TVedIvuzedOvuv::SetGroupColumn(int col)
{
    if (col == -1)
        UnGroup();
    else if (col > 0)
        Group(col);
}

void TVedIvuzedOvuv::GroupCalc(int col, int calcType)
{
    // A column outside the grid or an unknown aggregate writes nothing.
    if (col < 0 || col >= GetColCount() || calcType < 1 || calcType > 5)
        return;
    int row = GetFixedRows();
    while (row < GetRowCount()) {
        const TCellGraphic* node = NodeGraphic(row);
        if (!node || node->CellIndex <= 0) {
            ++row;
            continue;
        }
        // A span past the last row covers the rows there are.
        const int span = std::min(node->CellIndex, GetRowCount() - row);
        const int target = FGrouping->Summary ? row + span : row;
        const int firstData = row + 1, lastData = row + span - 1;
        double value = 0;
        switch (calcType) {
        case 1: value = ColumnSum(col, firstData, lastData); break;
        case 2: value = ColumnAvg(col, firstData, lastData); break;
        case 3: value = ColumnMin(col, firstData, lastData); break;
        case 4: value = ColumnMax(col, firstData, lastData); break;
        case 5: value = span - 1; break;
        default: break;
        }
        if (target < GetRowCount())
            SetFloats(col, target, value);
        row += span;
    }
}

void TVedIvuzedOvuv::SubGroup(int col)
{
    if (col < std::max(GetFixedCols(), 1) || col >= GetColCount() - 1)
        return;
    BeginUpdate();
    if (NumHiddenRows() > 0)
        ExpandAll();   // rows inside contracted groups are sub-grouped too
    const int textCol = col + 1;
    auto isMark = [&](int row) { return IsNode(row) || IsSummary(row); };
    // Runs of equal values between the group's header and summary rows; every row is looked at, the last
    // normal row included, so that each data row lands under the sub-header of its own value.
    int header = -1;          // the sub-header of the run being walked
    bool haveValue = false;
    AnsiString value;
    int row = GetFixedRows();
    auto closeRun = [&](int end) {
        if (header >= 0 && !isMark(header)) {
            AddNode(header, end - header);
            NodeGraphic(header)->CellValue = col;
        }
    };
    while (row <= GetRowCount() - GetFixedFooters() - 1) {
        if (isMark(row)) {
            closeRun(row);
            header = -1;
            haveValue = false;
            ++row;
            continue;
        }
        const AnsiString text = GetCellEx(col, row);
        if (!haveValue || text != value) {
            closeRun(row);
            InsertChildRow(row, 0);
            SetCellEx(textCol, row, text);
            SetupGroupRow(row, textCol, true, true);
            header = row;
            value = text;
            haveValue = true;
            ++row;   // the data row, now one further down
        }
        SetCellEx(col, row, "");
        ++row;
    }
    closeRun(row);
    if (header >= 0 && FGrouping->Summary) {
        InsertRows(row, 1);
        AddSummary(row);
        SetupGroupRow(row, textCol, false, false);
    }
    SetRow(GetFixedRows());
    EndUpdate();
}

void TVedIvuzedOvuv::SubUnGroup(int col)
{
    BeginUpdate();
    ExpandAll();
    AnsiString value;
    int row = GetFixedRows();
    while (row <= GetRowCount() - GetFixedFooters() - 1) {
        TCellGraphic* node = NodeGraphic(row);
        if (node && node->CellValue >= 0 && node->CellValue < GetColCount() &&
            static_cast<int>(node->CellValue) == col) {
            value = GetCellEx(col + 1, row);
            RemoveNode(row);
            SplitRowCells(row);
            RemoveChildRow(row);
            continue;
        }
        // Group headers and summary rows keep their cells.
        if (!node && !IsSummary(row))
            SetCellEx(col, row, value);
        ++row;
    }
    EndUpdate();
}
