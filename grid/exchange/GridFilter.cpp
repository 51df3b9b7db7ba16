// Filtering of the string grid: the test of one row against the conditions of its Filter collection.
#include "grid/core/Rudiviz.h"
#include "grid/exchange/RowFilter.h"

bool TVedIvuzedOvuv::MatchFilter(int ARow)
{
    const TRowFilter filter(*FFilter);
    return filter.Matches([this, ARow](int col, TFilterCells data) {
        // fcVirtual tests the text as shown, through the display-text events; fcNormal the stored text.
        return data == fcNormal ? GetGridCell(col, ARow) : GetCellEx(col, ARow);
    });
}
