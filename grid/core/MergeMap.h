// Merged blocks of the string grid, recorded in the cells' records: the base cell (top-left) holds the
// block's extra columns and rows as its spans, every other cell its offset from the base; a cell that is
// not merged has spans -1 or no record. Queries never create a record.
#pragma once

#include "framework/controls/Grids.h"
#include "grid/core/CellRecords.h"

class TMergeMap {
public:
    explicit TMergeMap(TCellRecords& records) : FRecords(records) {}

    // Records a block of cols x rows from (col, row); counts below 1 record nothing.
    void Merge(int col, int row, int cols, int rows);
    // Marks every cell of the block holding (col, row) as not merged; returns the block that was split.
    TGridRect Split(int col, int row);

    TPoint BaseCell(int col, int row) const;
    bool IsBaseCell(int col, int row) const;
    // The base cell's spans; (0, 0) for a cell that is not in a block.
    TPoint CellSpan(int col, int row) const;
    // How far the block reaches beyond this cell.
    TPoint CellExt(int col, int row) const;
    TGridRect FullCell(int col, int row) const;
    bool IsMerged(int col, int row) const;
    bool IsXMerged(int col, int row) const;
    bool IsYMerged(int col, int row) const;
    int MinRowSpan(int row, int colCount, int rowCount) const;
    int MaxRowSpan(int row, int colCount) const;
    // The two rows lie in one vertical block in some column and in different blocks in none.
    bool RowSpanIdentical(int row1, int row2, int colCount) const;
    bool ColSpanIdentical(int col1, int col2, int rowCount) const;

private:
    // The base cell's record of a cell in a block, or nullptr.
    const TCellProperties* BaseRecord(int col, int row, TPoint& base) const;
    TCellRecords& FRecords;
};
