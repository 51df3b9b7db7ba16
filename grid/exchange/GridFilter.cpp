// Filtering of the string grid: the test of one row against the conditions of its Filter collection, and
// the hiding of the rows that fail it through the hidden-row model while filtering is on.
#include "grid/core/Rudiviz.h"
#include "grid/exchange/RowFilter.h"
#include "grid/support/Gxobj.h"
#include "grid/support/Gxutil.h"

bool TVedIvuzedOvuv::MatchFilter(int ARow)
{
    const TRowFilter filter(*FFilter);
    return filter.Matches([this, ARow](int col, TFilterCells data) {
        // fcVirtual tests the text as shown, through the display-text events; fcNormal the stored text.
        return data == fcNormal ? GetGridCell(col, ARow) : GetCellEx(col, ARow);
    });
}

void TVedIvuzedOvuv::FilterRow(int ARow)
{
    if (!MatchFilter(ARow))
        HideRow(RemapRowInv(ARow));
}

void TVedIvuzedOvuv::ApplyFilter()
{
    const TRowFilter filter(*FFilter);
    std::function<void(int)> progress;
    if (OnFilterProgress)
        progress = [this](int percent) { OnFilterProgress(this, static_cast<short>(percent)); };
    // Fixed rows and footers are never tested; the failing rows go in one step once all are tested.
    const std::vector<int> failing = filter.FailingRows(
        GetFixedRows(), GetRowCount() - FFixedFooters - 1, [this](int row) { return MatchFilter(row); }, progress);
    TIntList rows(0, 0);
    for (int row : failing)
        rows.Add(row);
    HideRowList(&rows);
}

void TVedIvuzedOvuv::SetFilterActive(bool value)
{
    // The footer counts the rows left shown, switched or not.
    if (value == FFilterActive) {
        CalcFooter(-1);
        return;
    }
    if (value) {
        FFilterActive = true;
        FFilterFixedRows = GetFixedRows();
        BeginUpdate();
        try {
            ApplyFilter();
        } catch (...) {
            EndUpdate();
            throw;
        }
        EndUpdate();
        FSelectionHidden = false;
    } else {
        FFilterActive = false;
        UnHideRowList();
        if (GetFixedRows() != FFilterFixedRows && FFilterFixedRows < GetRowCount())
            SetFixedRows(FFilterFixedRows);
        if (FSelectionHidden)
            UnHideSelection();
    }
    CalcFooter(-1);
    Invalidate();
}
