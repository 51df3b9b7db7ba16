// The string grid's cells: a text and an object per cell, kept by column. Columns at and beyond the grid's
// column count keep their cells (a grid that hides columns narrows its count but not its store); rows beyond
// the row count are dropped when the grid shrinks, and reads outside what is stored give an empty cell.
// The store never frees an object: whoever put it there owns it.
#pragma once

#include "framework/core/Classes.h"
#include "framework/system/LargeMemory.h"

#include <memory>
#include <vector>

class TGridCellStore {
public:
    // Bytes a stored cell takes in its column: its text alone, since objects are kept apart, and only in
    // the columns that have one. For the memory figures of the benchmark.
    static constexpr size_t CellBytes = sizeof(AnsiString);

    const AnsiString& GetText(int col, int row) const;
    void SetText(int col, int row, const AnsiString& value);
    TObject* GetObject(int col, int row) const;
    void SetObject(int col, int row, TObject* value);
    // Whether anything (text or object) was ever stored for the cell and is still there.
    bool Holds(int col, int row) const;
    // Columns that hold cells (may exceed the grid's column count).
    int StoredColumns() const { return static_cast<int>(FColumns.size()); }
    // Rows stored in a column (cells past them hold nothing): lets a writer pass empty cells by.
    int StoredRows(int col) const
    {
        return col >= 0 && col < StoredColumns() ? static_cast<int>(FColumns[static_cast<size_t>(col)].Texts.size())
                                                 : 0;
    }

    // Drops every row from `rowCount` on in every column; their objects are let go, not freed.
    void TruncateRows(int rowCount);
    void DeleteRow(int row);
    void InsertRow(int row);
    // A block of rows at once (one shift per column): what large grids hide, show and insert with.
    void DeleteRows(int row, int count);
    void InsertRows(int row, int count);
    void DeleteColumn(int col);
    void InsertColumn(int col);
    // Moves a row or a column to another index; those between shift by one.
    void MoveRow(int from, int to);
    void MoveColumn(int from, int to);
    // Copies texts and objects of a row to another row over columns 0..colCount-1 (the object pointers are
    // shared afterwards; the caller decides who keeps them).
    void CopyRow(int from, int to, int colCount);
    // Exchanges the texts and objects of two rows in every stored column; no copy of any text.
    void SwapRows(int row1, int row2);
    // Puts the row first+order[k] at first+k for every k (order holds each of 0..size-1 once) in every
    // stored column: one gathering pass per column, the same cells as exchanging the rows pair by pair.
    // An order that is no such permutation is refused (false) and changes nothing.
    bool PermuteRows(int first, const std::vector<int>& order);
    void Clear();
    // Room for rowCount rows in columns 0..colCount-1, so a load that fills them grows nothing cell by cell.
    // The columns that lack it get it together, in one large block when that is big.
    void Reserve(int colCount, int rowCount);
    // Cells stored (with or without content): for the memory figures of the benchmark.
    size_t CellSlots() const;

    // A journal of the texts SetText, TruncateRows and Clear change, so that a load that fails half way
    // puts every text back: BeginJournal starts it (calls nest; the outermost one counts), EndJournal
    // forgets it, RollBack puts the texts and the rows stored back as they were at BeginJournal, drops
    // the columns made since, and ends it. A change whose entry cannot be kept fails before it changes
    // anything, and putting back allocates nothing. Objects are not journalled (their owner frees them as
    // it drops them), nor are rows and columns inserted, deleted or moved: a load makes none.
    void BeginJournal();
    void EndJournal();
    void RollBack() noexcept;

private:
    // A column's texts, one per stored row (a column sized by Reserve keeps them in the block it shares
    // with the others), and its objects once it gets one: then one per stored row too.
    struct TColumn {
        std::vector<AnsiString, TSlabAllocator<AnsiString>> Texts;
        std::vector<TObject*> Objects;
    };

    TColumn* Column(int col, bool create);
    // The column of a stored cell, or nullptr.
    const TColumn* Find(int col, int row) const;
    // Stores rows up to `rows` in the column.
    static void Grow(TColumn& column, size_t rows);

    // A cell's text as it was before the journalled change.
    struct TJournalEntry {
        int Col;
        int Row;
        AnsiString Text;
    };
    struct TJournal {
        int Depth = 0;
        size_t Columns = 0;        // stored columns at the start
        std::vector<size_t> Rows;  // rows stored in each of them
        std::vector<TJournalEntry> Entries;
    };
    // Whether the cell is one the journal has to keep: it was stored when the journal started.
    bool Journalled(int col, int row) const
    {
        return FJournal && static_cast<size_t>(col) < FJournal->Columns &&
               static_cast<size_t>(row) < FJournal->Rows[static_cast<size_t>(col)];
    }

    std::vector<TColumn> FColumns;
    std::unique_ptr<TJournal> FJournal;
};
