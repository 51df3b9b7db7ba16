// The cell records in the string grid's object slots.
#include "grid/core/CellRecords.h"

#include "framework/controls/Grids.h"

#include <algorithm>
#include <memory>

bool TCellRecords::Has(int col, int row) const { return FStore.GetObjects(col, row) != nullptr; }

TCellProperties* TCellRecords::Find(int col, int row) const
{
    return dynamic_cast<TCellProperties*>(FStore.GetObjects(col, row));
}

TCellProperties* TCellRecords::Obtain(int col, int row, bool withDefaults)
{
    TObject* slot = FStore.GetObjects(col, row);
    if (auto* record = dynamic_cast<TCellProperties*>(slot))
        return record;
    auto record = std::make_unique<TCellProperties>(FGrid, col, row);
    record->CellObject = slot;   // a foreign object stays the cell's object, not the grid's
    FStore.SetObjects(col, row, record.get());
    if (FStore.GetObjects(col, row) != record.get())
        return nullptr;   // a cell the store cannot hold (a negative column or row)
    TCellProperties* held = record.release();
    if (withDefaults && FFillDefaults)
        FFillDefaults(held);
    return held;
}

void TCellRecords::Replace(int col, int row, TObject* obj)
{
    TObject* old = FStore.GetObjects(col, row);
    if (old == obj)
        return;
    FStore.SetObjects(col, row, obj);
    if (auto* record = dynamic_cast<TCellProperties*>(old); record && FOnRelease)
        FOnRelease(record);
    delete old;
}

void TCellRecords::FreeRect(int col1, int row1, int col2, int row2)
{
    // Only cells the store holds can hold a record: a range reaching past them (or below 0) is walked
    // only as far as they go.
    const TGridCellStore& cells = FStore.Store();
    const int lastCol = std::min(col2, cells.StoredColumns() - 1);
    for (int col = std::max(col1, 0); col <= lastCol; ++col) {
        const int lastRow = std::min(row2, cells.StoredRows(col) - 1);
        for (int row = std::max(row1, 0); row <= lastRow; ++row)
            if (FStore.GetObjects(col, row))
                Free(col, row);
    }
}

void TCellRecords::FreeAll()
{
    const TGridCellStore& cells = FStore.Store();
    for (int col = 0; col < cells.StoredColumns(); ++col)
        FreeRect(col, 0, col, cells.StoredRows(col) - 1);
}

void TCellRecords::FreeRecordsFrom(int row)
{
    const TGridCellStore& cells = FStore.Store();
    for (int col = 0; col < cells.StoredColumns(); ++col)
        for (int r = std::max(row, 0); r < cells.StoredRows(col); ++r)
            if (Find(col, r))
                Free(col, r);
}

TObject* TCellRecords::Detach(int col, int row)
{
    TObject* old = FStore.GetObjects(col, row);
    FStore.SetObjects(col, row, nullptr);
    return old;
}
