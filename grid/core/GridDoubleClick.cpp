// The string grid's double click: the platform's handling, then the grid's cell event.
#include "grid/core/Rudiviz.h"

void TVedIvuzedOvuv::WMLButtonDblClk(TWMMouse& message)
{
    int col = -1;
    int row = -1;
    MouseToCell(message.XPos(), message.YPos(), col, row);
    // Right of the last column: the last column's header, unless a fixed row must stay.
    if (col == -1 && GetFixedRowAlways())
        return;
    TBaseGrid::WMLButtonDblClk(message);
    if (OnDblClickCell) {
        MouseToCell(message.XPos(), message.YPos(), col, row);
        OnDblClickCell(this, row, col);
    }
}
