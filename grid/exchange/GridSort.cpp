// Sorting of the string grid: the cell comparison under the nineteen sort styles, row comparison with
// tie-breaking, the quicksorts over row ranges, the indexed sort and the way back to the order before
// sorting. The engine and the text rules are in RowSort.
// Every quicksort entry point works with three scratch rows appended to the grid: the pivot row is copied
// into the second to last, so an OnRawCompare handler can read it like any row. They are removed on every
// way out, also when a comparison event raises.
#include "framework/core/Classes.h"
#include "grid/core/Rudiviz.h"
#include "grid/exchange/RowSort.h"
#include "grid/support/Gxobj.h"
#include "grid/support/Gxutil.h"
#include "grid/support/Sghtmle.h"
#include "grid/support/Sguni.h"

#include <algorithm>
#include <memory>

namespace {

int Sign(int value) { return value < 0 ? -1 : (value > 0 ? 1 : 0); }

int CompareValues(double a, double b) { return a < b ? -1 : (a > b ? 1 : 0); }

bool IsNumber(const AnsiString& text)
{
    const TAutoType type = IsType(text);
    return type == atNumeric || type == atFloat;
}

// The rows a quicksort adds for its pivot, and column 0 kept in place for NormalCellsOnly.
class TSortScratch {
public:
    TSortScratch(TVedIvuzedOvuv& grid, bool keepColumn0) : FGrid(grid), FRowCount(grid.GetRowCount())
    {
        if (keepColumn0) {
            FColumn0 = std::make_unique<TStringList>();
            grid.GetCols(0, FColumn0.get());
        }
        grid.SetRowCount(FRowCount + 3);
        // The display-text events apply to the real rows only.
        grid.SetLogicalRowCount(FRowCount);
    }
    TSortScratch(const TSortScratch&) = delete;
    TSortScratch& operator=(const TSortScratch&) = delete;
    ~TSortScratch()
    {
        // The pivot copy shares its cell records with a real row: they are let go, not freed.
        const int columns = std::max(FGrid.GetColCount(), FGrid.Store().StoredColumns());
        for (int row = FRowCount; row < FRowCount + 3; ++row)
            for (int col = 0; col < columns; ++col) {
                FGrid.SetGridObject(col, row, nullptr);
                FGrid.SetGridCell(col, row, "");
            }
        FGrid.SetRowCount(FRowCount);
        if (FColumn0)
            FGrid.SetCols(0, FColumn0.get());
        FGrid.Invalidate();
    }
    int RowCount() const { return FRowCount; }

private:
    TVedIvuzedOvuv& FGrid;
    const int FRowCount;
    std::unique_ptr<TStringList> FColumn0;
};

}  // namespace

int TVedIvuzedOvuv::Compare(int ACol, int ARow1, int ARow2, TSortDirection direction)
{
    const AnsiString a = GetCellEx(ACol, ARow1);
    const AnsiString b = GetCellEx(ACol, ARow2);
    TSortStyle style = FSortSettings->AutoFormat ? ssAutomatic : ssAlphabetic;
    AnsiString prefix;
    AnsiString suffix;
    GetColFormat(ACol, style, prefix, suffix);

    if (style == ssAutomatic) {
        // Decided from the first row's cell alone, so a mixed column compares differently by direction.
        switch (GetCellType(ACol, ARow1)) {
        case ctCheckBox:
        case ctDataCheckBox:
        case ctVirtCheckBox:
        case ctRowCheckBox: style = ssCheckBox; break;
        default:
            if (IsNumber(a))
                style = ssNumeric;
            else if (LooksLikeSortDate(a))
                style = ssDate;
            else
                style = ssAlphabetic;
        }
    }
    if (style == ssAlphaNumeric || style == ssAlphaNumericNoCase) {
        if (IsNumber(a) && IsNumber(b))
            style = ssNumeric;
        else
            style = style == ssAlphaNumeric ? ssAlphabetic : ssAlphaNoCase;
    }

    int result = 1;
    switch (style) {
    case ssAlphabetic:
    case ssAlphaCase: result = CompareBytes(a, b); break;
    case ssAlphaNoCase: result = CompareAlphaNoCase(a, b); break;
    case ssAnsiAlphaCase: result = Sign(AnsiCompareStr(a, b)); break;
    case ssAnsiAlphaNoCase: result = Sign(AnsiCompareText(a, b)); break;
    case ssHTML: result = CompareBytes(StrippedCell(ACol, ARow1), StrippedCell(ACol, ARow2)); break;
    case ssUnicode:
        try {
            result = Sign(UniCompareText(GetWideCells(ACol, ARow1), GetWideCells(ACol, ARow2), 0x400));
        } catch (const Exception&) {
            result = 0;
        }
        break;
    case ssNumeric: result = CompareSortNumbers(a, b, prefix, suffix, false); break;
    case ssFinancial: result = CompareSortNumbers(a, b, prefix, suffix, true); break;
    case ssDate: result = CompareValues(SortDate(a), SortDate(b)); break;
    case ssShortDateEU: result = CompareValues(SortShortDateEU(a), SortShortDateEU(b)); break;
    case ssShortDateUS: result = CompareValues(SortShortDateUS(a), SortShortDateUS(b)); break;
    case ssImages:
        result = CompareValues(static_cast<double>(GetCellImageIdx(ACol, ARow1)),
                               static_cast<double>(GetCellImageIdx(ACol, ARow2)));
        break;
    case ssCheckBox: {
        bool checked1 = false;
        bool checked2 = false;
        GetCheckBoxState(ACol, ARow1, checked1);
        GetCheckBoxState(ACol, ARow2, checked2);
        result = checked1 == checked2 ? 0 : (checked1 ? 1 : -1);
        break;
    }
    case ssCustom:
        result = 0;
        if (OnCustomCompare)
            OnCustomCompare(this, a, b, result);
        break;
    case ssRaw:
        result = 0;
        if (OnRawCompare)
            OnRawCompare(this, ACol, ARow1, ARow2, result);
        break;
    default: break;  // a style outside the enumeration from an OnGetFormat handler
    }

    if (FSortSettings->IgnoreBlanks && a.empty() != b.empty()) {
        // Blanks go to the chosen end whichever the direction.
        const bool first = FSortSettings->BlankPos == blFirst;
        const bool ascending = direction == sdAscending;
        const int blankA = first == ascending ? -1 : 1;
        result = a.empty() ? blankA : -blankA;
    }
    return result;
}

int TVedIvuzedOvuv::CompareLine(int ACol, int ARow1, int ARow2)
{
    // Ties go on through every column to the right, hidden ones included: their cells move with the rows.
    for (int col = ACol;; ++col) {
        const int c = Compare(col, ARow1, ARow2, FSortSettings->Direction);
        if (c != 0 || !FSortSettings->Full || col > TotalColCount() - 2)
            return c;
    }
}

int TVedIvuzedOvuv::CompareLineIndexed(int index, int ARow1, int ARow2)
{
    for (int entry = index; entry < FSortIndexList->Count(); ++entry) {
        const unsigned value = static_cast<unsigned>(FSortIndexList->GetInteger(entry));
        const bool descending = (value & TSortIndexList::DescendingBit) != 0;
        const int col = static_cast<int>(value & ~TSortIndexList::DescendingBit);
        const int c = Compare(col, ARow1, ARow2, descending ? sdDescending : sdAscending);
        if (c != 0 || !FSortSettings->Full)
            return descending ? -c : c;
    }
    return 0;
}

void TVedIvuzedOvuv::CopySortPivot(int row)
{
    const int pivot = GetRowCount() - 2;
    if (OnGetDisplText) {
        // The pivot row lies beyond the logical row count, so it must hold the texts as shown.
        for (int col = 0; col < TotalColCount(); ++col) {
            SetGridCell(col, pivot, GetCellEx(col, row));
            SetGridObject(col, pivot, GetGridObject(col, row));
        }
    } else {
        CopyRow(row, pivot);
    }
}

void TVedIvuzedOvuv::QuickSortRows(int ACol, int left, int right)
{
    FSortOrderSign = FSortSettings->Direction == sdAscending ? 1 : -1;
    TRowSortSteps steps;
    steps.Compare = [this, ACol](int row1, int row2) { return CompareLine(ACol, row1, row2); };
    steps.Swap = [this](int row1, int row2) { SortSwapRows(row1, row2); };
    steps.SetPivot = [this](int row) { CopySortPivot(row); };
    steps.PivotRow = GetRowCount() - 2;
    steps.OutOfOrder = FSortOrderSign;
    QuickSortRowRange(steps, left, right);
}

void TVedIvuzedOvuv::QuickSortRowsIndexed(int index, int left, int right)
{
    FSortOrderSign = FSortSettings->Direction == sdAscending ? 1 : -1;
    TRowSortSteps steps;
    steps.Compare = [this, index](int row1, int row2) { return CompareLineIndexed(index, row1, row2); };
    steps.Swap = [this](int row1, int row2) { SortSwapRows(row1, row2); };
    steps.SetPivot = [this](int row) { CopySortPivot(row); };
    steps.PivotRow = GetRowCount() - 2;
    steps.OutOfOrder = 1;  // the entries carry their own directions
    steps.SwapEqual = true;
    QuickSortRowRange(steps, left, right);
}

void TVedIvuzedOvuv::QuickSortRowsRef(int /*ACol*/, int left, int right)
{
    int pivotValue = 0;
    TRowSortSteps steps;
    steps.PivotRow = -1;  // the pivot is a value, no row
    steps.Compare = [this, &pivotValue](int row1, int row2) {
        const int a = row1 < 0 ? pivotValue : FUnSortXRef->GetInteger(row1);
        const int b = row2 < 0 ? pivotValue : FUnSortXRef->GetInteger(row2);
        return a < b ? -1 : (a > b ? 1 : 0);
    };
    steps.Swap = [this](int row1, int row2) {
        SortSwapRows(row1, row2);
        const int value = FUnSortXRef->GetInteger(row1);
        FUnSortXRef->SetInteger(row1, FUnSortXRef->GetInteger(row2));
        FUnSortXRef->SetInteger(row2, value);
    };
    steps.SetPivot = [this, &pivotValue](int row) { pivotValue = FUnSortXRef->GetInteger(row); };
    QuickSortRowRange(steps, left, right);
}

void TVedIvuzedOvuv::QuickSort(int ACol, int left, int right)
{
    TSortScratch scratch(*this, false);
    QuickSortRows(ACol, left, right);
}

void TVedIvuzedOvuv::QuickSortIndexed(int left, int right)
{
    TSortScratch scratch(*this, false);
    QuickSortRowsIndexed(0, left, right);
}

void TVedIvuzedOvuv::QSort()
{
    if (GetRowCount() != FSortXRef->Count())
        InitSortXRef();
    FSortIndexList->Clear();
    const int lastNormal = GetRowCount() - FFixedFooters - 1;
    const int r0 = GetRow();
    FSortCurrentRow = r0;
    {
        TSortScratch scratch(*this, FSortSettings->NormalCellsOnly && GetFixedCols() > 0);
        if (FNavigation->MoveRowOnSort)
            SetRow(scratch.RowCount());  // off the rows that move
        QuickSortRows(FSortSettings->Column, GetFixedRows(), lastNormal);
    }
    if (FNavigation->MoveRowOnSort) {
        SetRow(FSortCurrentRow);
        FLastUpdatedRow = -1;
    } else {
        SetRow(r0);
    }
}

void TVedIvuzedOvuv::QSortIndexed()
{
    if (GetRowCount() != FSortXRef->Count())
        InitSortXRef();
    if (FSortIndexList->Count() == 0)
        throw ZOriDidiDeriv("No indexes specified for indexed sort");
    const int lastNormal = GetRowCount() - FFixedFooters - 1;
    const int r0 = GetRow();
    FSortCurrentRow = r0;
    {
        TSortScratch scratch(*this, FSortSettings->NormalCellsOnly && GetFixedCols() > 0);
        if (FNavigation->MoveRowOnSort)
            SetRow(scratch.RowCount());
        QuickSortRowsIndexed(0, GetFixedRows(), lastNormal);
    }
    if (FNavigation->MoveRowOnSort) {
        SetRow(FSortCurrentRow);
        FLastUpdatedRow = -1;
    } else {
        SetRow(r0);
    }
}

void TVedIvuzedOvuv::QSortGroup() { QSortGroupInt(false); }

void TVedIvuzedOvuv::QSortGroupIndexed() { QSortGroupInt(true); }

void TVedIvuzedOvuv::QSortGroupInt(bool indexed)
{
    if (GetRowCount() != FSortXRef->Count())
        InitSortXRef();
    const int lastNormal = GetRowCount() - FFixedFooters - 1;
    const int r0 = GetRow();
    FSortCurrentRow = r0;
    {
        TSortScratch scratch(*this, FSortSettings->NormalCellsOnly && GetFixedCols() > 0);
        if (FNavigation->MoveRowOnSort)
            SetRow(scratch.RowCount());
        for (int row = GetFixedRows(); row <= lastNormal; ++row) {
            if (!IsNode(row) || GetNodeState(row))
                continue;
            const int span = GetNodeSpan(row);
            if (span <= 2)
                continue;
            // A node's rows never reach past the last normal row, whatever its span says.
            const int last = std::min(row + span - 1, lastNormal);
            // Both variants sort inside the scratch rows already in place.
            if (indexed)
                QuickSortRowsIndexed(0, row + 1, last);
            else
                QuickSortRows(FSortSettings->Column, row + 1, last);
        }
    }
    if (FNavigation->MoveRowOnSort) {
        SetRow(FSortCurrentRow);
        FLastUpdatedRow = -1;
    } else {
        SetRow(r0);
    }
}

void TVedIvuzedOvuv::QUnSort()
{
    // Rows added or removed since the order was recorded have no place in it: nothing to go back to.
    if (FSortXRef->Count() != GetRowCount())
        return;
    FUnSortXRef->Clear();
    for (int k = 0; k < FSortXRef->Count(); ++k)
        FUnSortXRef->Insert(k, FSortXRef->GetInteger(k));
    std::unique_ptr<TStringList> column0;
    if (FSortSettings->NormalCellsOnly && GetFixedCols() > 0) {
        column0 = std::make_unique<TStringList>();
        GetCols(0, column0.get());
    }
    struct TRestore {
        TVedIvuzedOvuv& Grid;
        TStringList* Column0;
        ~TRestore()
        {
            if (Column0)
                Grid.SetCols(0, Column0);
            Grid.Invalidate();
        }
    } restore{*this, column0.get()};
    QuickSortRowsRef(0, 0, GetRowCount() - 1);
}

void TVedIvuzedOvuv::SortSwapRows(int ARow1, int ARow2)
{
    if (ARow1 < FSortXRef->Count() && ARow2 < FSortXRef->Count()) {
        const int value = FSortXRef->GetInteger(ARow1);
        FSortXRef->SetInteger(ARow1, FSortXRef->GetInteger(ARow2));
        FSortXRef->SetInteger(ARow2, value);
    }
    if (FSortSettings->SingleColumn) {
        const int col = FSortSettings->Column;
        const AnsiString text = GetCellEx(col, ARow1);
        TObject* object = GetGridObject(col, ARow1);
        SetCellEx(col, ARow1, GetCellEx(col, ARow2));
        SetGridObject(col, ARow1, GetGridObject(col, ARow2));
        SetCellEx(col, ARow2, text);
        SetGridObject(col, ARow2, object);
        return;
    }
    SwapRowCells(ARow1, ARow2);
    const int height1 = GetRowHeights(ARow1);
    const int height2 = GetRowHeights(ARow2);
    if (height1 != height2) {
        SetRowHeights(ARow1, height2);
        SetRowHeights(ARow2, height1);
    }
    if (FMouseActions->DisjunctRowSelect && FNavigation->MoveRowOnSort) {
        const bool selected1 = GetRowSelect(ARow1);
        SetRowSelect(ARow1, GetRowSelect(ARow2));
        SetRowSelect(ARow2, selected1);
    }
    if (ARow1 == FSortCurrentRow)
        FSortCurrentRow = ARow2;
    else if (ARow2 == FSortCurrentRow)
        FSortCurrentRow = ARow1;
}

void TVedIvuzedOvuv::SortByColumn(int ACol)
{
    if (GetRowCount() < 2)
        return;
    FSortOrderSign = FSortSettings->Direction == sdAscending ? 1 : -1;
    // Row counters are full integers: grids of any size sort.
    const int last = GetRowCount() - FFixedFooters - 2;
    bool swapped = true;
    while (swapped) {
        swapped = false;
        for (int row = GetFixedRows(); row <= last; ++row)
            if (Compare(ACol, row, row + 1, FSortSettings->Direction) == FSortOrderSign) {
                SortSwapRows(row, row + 1);
                swapped = true;
            }
    }
    Invalidate();
}

bool TVedIvuzedOvuv::SortLine(int ACol, int ARow1, int ARow2)
{
    // Before any sort has set the sign, the sort settings' direction decides.
    const int outOfOrder =
        FSortOrderSign != 0 ? FSortOrderSign : (FSortSettings->Direction == sdAscending ? 1 : -1);
    for (int col = ACol;; ++col) {
        const int c = Compare(col, ARow1, ARow2, FSortSettings->Direction);
        if (c == outOfOrder) {
            SortSwapRows(ARow1, ARow2);
            return true;
        }
        if (c != 0 || col >= TotalColCount() - 1)
            return false;
    }
}

void TVedIvuzedOvuv::InitSortXRef()
{
    FSortXRef->Clear();
    for (int row = 0; row < GetRowCount(); ++row)
        FSortXRef->Insert(row, row);
}

AnsiString TVedIvuzedOvuv::StrippedCell(int col, int row) { return HTMLStrip(GetCellEx(col, row)); }
