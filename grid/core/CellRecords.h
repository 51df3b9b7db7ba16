// The cell records in the string grid's object slots: found by type (a slot may hold a foreign object),
// created on demand, replaced, freed and detached. The grid owns every record found here.
#pragma once

#include "grid/core/CellProperties.h"

#include <functional>

class TStringGrid;

class TCellRecords {
public:
    // Records are made for `grid`; `fillDefaults` gives a record the grid's default attributes once it
    // sits in its slot.
    TCellRecords(TStringGrid& store, TBaseGrid* grid, std::function<void(TCellProperties* record)> fillDefaults)
        : FStore(store), FGrid(grid), FFillDefaults(std::move(fillDefaults))
    {
    }

    // The slot holds something (a record or a foreign object).
    bool Has(int col, int row) const;
    // The cell's record; nullptr without one, also when the slot holds a foreign object.
    TCellProperties* Find(int col, int row) const;
    // The cell's record, made first when there is none (with the grid's defaults when withDefaults, else
    // with the record's own initial values). A foreign object in the slot is taken into the new record as
    // its CellObject rather than read as a record. nullptr for a cell the store cannot hold (a negative
    // column or row): no record is made that nobody would free.
    TCellProperties* Obtain(int col, int row, bool withDefaults);
    // Frees what the slot holds and stores obj (which may be null).
    void Replace(int col, int row, TObject* obj);
    void Free(int col, int row) { Replace(col, row, nullptr); }
    // Columns outer, rows inner; an empty range does nothing.
    void FreeRect(int col1, int row1, int col2, int row2);
    // Every slot the store holds, those past the grid's column and row counts included.
    void FreeAll();
    // The records in rows from `row` on, in every stored column; a foreign object there stays its
    // owner's. For rows about to be dropped from the store.
    void FreeRecordsFrom(int row);
    // Empties the slot without freeing what it held; the caller owns it from now on.
    TObject* Detach(int col, int row);
    // Told of each record about to be freed, so what the grid hung on it (a cell graphic) goes with it.
    void SetOnRelease(std::function<void(TCellProperties* record)> handler) { FOnRelease = std::move(handler); }

private:
    TStringGrid& FStore;
    TBaseGrid* FGrid;
    std::function<void(TCellProperties* record)> FFillDefaults;
    std::function<void(TCellProperties* record)> FOnRelease;
};
