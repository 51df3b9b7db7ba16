// The string grid's cell store: per-column vectors that grow on first write. A column keeps its texts in
// one vector and makes the vector of its objects only when it gets its first object: most grids hold texts
// alone, and a load of a million cells then touches a fifth less memory.
#include "framework/controls/GridsStore.h"

#include <algorithm>
#include <iterator>
#include <memory>
#include <new>

namespace {

const AnsiString EmptyText;

// Moves the item at `from` to `to`; those between shift by one.
template <class Vector> void MoveItem(Vector& items, size_t from, size_t to)
{
    const auto begin = items.begin();
    if (from < to)
        std::rotate(begin + static_cast<std::ptrdiff_t>(from), begin + static_cast<std::ptrdiff_t>(from) + 1,
                    begin + static_cast<std::ptrdiff_t>(to) + 1);
    else
        std::rotate(begin + static_cast<std::ptrdiff_t>(to), begin + static_cast<std::ptrdiff_t>(from),
                    begin + static_cast<std::ptrdiff_t>(from) + 1);
}

// Puts the item begin+order[k] at begin+k for every k: the items gathered into `room` in their new
// order (reads that do not wait on each other, unlike a walk along the order's cycles), then moved back
// in one sequential pass.
template <class Vector, class Room> void PermuteItems(Vector& items, size_t begin, const std::vector<int>& order, Room& room)
{
    const size_t count = order.size();
    room.clear();
    for (size_t k = 0; k < count; ++k)
        room.push_back(std::move(items[begin + static_cast<size_t>(order[k])]));
    std::move(room.begin(), room.end(), items.begin() + static_cast<std::ptrdiff_t>(begin));
}

// The same without room: each of the order's cycles walked, one item held aside. `placed` has an entry
// per place, all false.
template <class Vector> void PermuteItemsInPlace(Vector& items, size_t begin, const std::vector<int>& order,
                                                 std::vector<bool>& placed)
{
    const size_t count = order.size();
    for (size_t start = 0; start < count; ++start) {
        if (placed[start])
            continue;
        auto held = std::move(items[begin + start]);
        size_t place = start;
        for (;;) {
            placed[place] = true;
            const auto from = static_cast<size_t>(order[place]);
            // The cycle closes at its start; an order that is no permutation must not walk for ever.
            if (from >= count || placed[from])
                break;
            items[begin + place] = std::move(items[begin + from]);
            place = from;
        }
        items[begin + place] = std::move(held);
    }
}

// Below this many rows a permutation walks its cycles: the columns' items are near enough in the caches
// that its reads waiting on each other cost less than room made afresh (a grid's first sort pays for every
// page of it).
constexpr size_t InPlacePermutationRows = 1 << 15;

}  // namespace

const TGridCellStore::TColumn* TGridCellStore::Find(int col, int row) const
{
    if (col < 0 || row < 0 || col >= static_cast<int>(FColumns.size()))
        return nullptr;
    const TColumn& column = FColumns[static_cast<size_t>(col)];
    return static_cast<size_t>(row) < column.Texts.size() ? &column : nullptr;
}

TGridCellStore::TColumn* TGridCellStore::Column(int col, bool create)
{
    if (col < 0)
        return nullptr;
    if (col >= static_cast<int>(FColumns.size())) {
        if (!create)
            return nullptr;
        FColumns.resize(static_cast<size_t>(col) + 1);
    }
    return &FColumns[static_cast<size_t>(col)];
}

void TGridCellStore::Grow(TColumn& column, size_t rows)
{
    const size_t size = column.Texts.size();
    if (rows <= size)
        return;
    if (rows == size + 1)
        column.Texts.emplace_back();  // a load filling the column row by row
    else
        column.Texts.resize(rows);
    if (!column.Objects.empty())
        column.Objects.resize(rows);
}

const AnsiString& TGridCellStore::GetText(int col, int row) const
{
    const TColumn* column = Find(col, row);
    return column ? column->Texts[static_cast<size_t>(row)] : EmptyText;
}

void TGridCellStore::SetText(int col, int row, const AnsiString& value)
{
    if (col < 0 || row < 0)
        return;
    if (value.empty() && !Find(col, row))
        return;
    TColumn& column = *Column(col, true);
    Grow(column, static_cast<size_t>(row) + 1);
    AnsiString& text = column.Texts[static_cast<size_t>(row)];
    if (Journalled(col, row) && !(text.empty() && value.empty())) {
        // The entry first: when it cannot be kept the cell keeps its text.
        AnsiString copy = value;
        FJournal->Entries.push_back({col, row, std::move(text)});
        text = std::move(copy);
        return;
    }
    text = value;
}

TObject* TGridCellStore::GetObject(int col, int row) const
{
    const TColumn* column = Find(col, row);
    return column && !column->Objects.empty() ? column->Objects[static_cast<size_t>(row)] : nullptr;
}

void TGridCellStore::SetObject(int col, int row, TObject* value)
{
    if (col < 0 || row < 0)
        return;
    if (!value && !Find(col, row))
        return;
    TColumn& column = *Column(col, true);
    Grow(column, static_cast<size_t>(row) + 1);
    if (column.Objects.empty()) {
        if (!value)
            return;  // a column without objects holds none already
        column.Objects.resize(column.Texts.size());
    }
    column.Objects[static_cast<size_t>(row)] = value;
}

bool TGridCellStore::Holds(int col, int row) const
{
    const TColumn* column = Find(col, row);
    return column && (!column->Texts[static_cast<size_t>(row)].empty() ||
                      (!column->Objects.empty() && column->Objects[static_cast<size_t>(row)]));
}

void TGridCellStore::TruncateRows(int rowCount)
{
    const size_t rows = static_cast<size_t>(std::max(0, rowCount));
    if (FJournal) {
        // Room for an entry per cell that goes and holds something, before any goes.
        size_t more = 0;
        for (size_t col = 0; col < FColumns.size() && col < FJournal->Columns; ++col) {
            const TColumn& column = FColumns[col];
            const size_t end = std::min(column.Texts.size(), FJournal->Rows[col]);
            for (size_t row = rows; row < end; ++row)
                more += !column.Texts[row].empty() ? 1 : 0;
        }
        FJournal->Entries.reserve(FJournal->Entries.size() + more);
        for (size_t col = 0; col < FColumns.size() && col < FJournal->Columns; ++col) {
            TColumn& column = FColumns[col];
            const size_t end = std::min(column.Texts.size(), FJournal->Rows[col]);
            for (size_t row = rows; row < end; ++row) {
                if (!column.Texts[row].empty())
                    FJournal->Entries.push_back({static_cast<int>(col), static_cast<int>(row), std::move(column.Texts[row])});
            }
        }
    }
    for (TColumn& column : FColumns) {
        if (column.Texts.size() > rows) {
            column.Texts.resize(rows);
            if (!column.Objects.empty())
                column.Objects.resize(rows);
        }
    }
}

void TGridCellStore::DeleteRow(int row) { DeleteRows(row, 1); }

void TGridCellStore::InsertRow(int row) { InsertRows(row, 1); }

void TGridCellStore::DeleteRows(int row, int count)
{
    if (row < 0 || count <= 0)
        return;
    for (TColumn& column : FColumns) {
        const int size = static_cast<int>(column.Texts.size());
        if (row >= size)
            continue;
        const int end = std::min(size, row + count);
        column.Texts.erase(column.Texts.begin() + row, column.Texts.begin() + end);
        if (!column.Objects.empty())
            column.Objects.erase(column.Objects.begin() + row, column.Objects.begin() + end);
    }
}

void TGridCellStore::InsertRows(int row, int count)
{
    if (row < 0 || count <= 0)
        return;
    for (TColumn& column : FColumns) {
        if (row >= static_cast<int>(column.Texts.size()))
            continue;
        column.Texts.insert(column.Texts.begin() + row, static_cast<size_t>(count), AnsiString());
        if (!column.Objects.empty())
            column.Objects.insert(column.Objects.begin() + row, static_cast<size_t>(count), nullptr);
    }
}

void TGridCellStore::DeleteColumn(int col)
{
    if (col >= 0 && col < static_cast<int>(FColumns.size()))
        FColumns.erase(FColumns.begin() + col);
}

void TGridCellStore::InsertColumn(int col)
{
    if (col >= 0 && col < static_cast<int>(FColumns.size()))
        FColumns.insert(FColumns.begin() + col, TColumn{});
}

void TGridCellStore::MoveRow(int from, int to)
{
    if (from == to || from < 0 || to < 0)
        return;
    const size_t needed = static_cast<size_t>(std::max(from, to)) + 1;
    for (TColumn& column : FColumns) {
        if (static_cast<int>(column.Texts.size()) <= std::min(from, to))
            continue;
        Grow(column, needed);
        MoveItem(column.Texts, static_cast<size_t>(from), static_cast<size_t>(to));
        if (!column.Objects.empty())
            MoveItem(column.Objects, static_cast<size_t>(from), static_cast<size_t>(to));
    }
}

void TGridCellStore::MoveColumn(int from, int to)
{
    if (from == to || from < 0 || to < 0)
        return;
    const int needed = std::max(from, to) + 1;
    if (static_cast<int>(FColumns.size()) <= std::min(from, to))
        return;
    if (static_cast<int>(FColumns.size()) < needed)
        FColumns.resize(static_cast<size_t>(needed));
    MoveItem(FColumns, static_cast<size_t>(from), static_cast<size_t>(to));
}

void TGridCellStore::CopyRow(int from, int to, int colCount)
{
    if (from == to || from < 0 || to < 0)
        return;
    for (int col = 0; col < colCount && col < static_cast<int>(FColumns.size()); ++col) {
        TColumn& column = FColumns[static_cast<size_t>(col)];
        if (Find(col, from)) {
            AnsiString text = column.Texts[static_cast<size_t>(from)];  // Grow may move the source
            TObject* object = GetObject(col, from);
            Grow(column, static_cast<size_t>(to) + 1);
            column.Texts[static_cast<size_t>(to)] = std::move(text);
            if (!column.Objects.empty())
                column.Objects[static_cast<size_t>(to)] = object;
        } else if (Find(col, to)) {
            column.Texts[static_cast<size_t>(to)] = AnsiString();
            if (!column.Objects.empty())
                column.Objects[static_cast<size_t>(to)] = nullptr;
        }
    }
}

void TGridCellStore::Clear()
{
    // Under a journal the columns stay, emptied: putting their rows back then needs no new room.
    if (FJournal)
        TruncateRows(0);
    else
        FColumns.clear();
}

void TGridCellStore::Reserve(int colCount, int rowCount)
{
    if (colCount <= 0 || rowCount <= 0)
        return;
    Column(colCount - 1, true);
    const size_t rows = static_cast<size_t>(rowCount);
    size_t shortColumns = 0;
    for (int col = 0; col < colCount; ++col)
        shortColumns += FColumns[static_cast<size_t>(col)].Texts.capacity() < rows ? 1 : 0;
    const size_t bytes = shortColumns * rows * sizeof(AnsiString);
    std::shared_ptr<TLargeSlab> slab;
    // One block for all of them when it is big: a load of a million cells touches its pages a few large
    // pages at a time instead of thousands of small ones. A column that later outgrows its slice moves to
    // the heap.
    if (bytes >= LargeBlockThreshold)
        slab = std::make_shared<TLargeSlab>(bytes);
    for (int col = 0; col < colCount; ++col) {
        TColumn& column = FColumns[static_cast<size_t>(col)];
        if (!column.Objects.empty())
            column.Objects.reserve(rows);
        if (column.Texts.capacity() >= rows)
            continue;
        if (!slab) {
            column.Texts.reserve(rows);
            continue;
        }
        decltype(column.Texts) sized{TSlabAllocator<AnsiString>(slab)};
        sized.reserve(rows);
        sized.insert(sized.end(), std::make_move_iterator(column.Texts.begin()),
                     std::make_move_iterator(column.Texts.end()));
        column.Texts = std::move(sized);
    }
}

void TGridCellStore::BeginJournal()
{
    if (FJournal) {
        ++FJournal->Depth;
        return;
    }
    auto journal = std::make_unique<TJournal>();
    journal->Depth = 1;
    journal->Columns = FColumns.size();
    journal->Rows.reserve(FColumns.size());
    for (const TColumn& column : FColumns)
        journal->Rows.push_back(column.Texts.size());
    FJournal = std::move(journal);
}

void TGridCellStore::EndJournal()
{
    if (FJournal && --FJournal->Depth == 0)
        FJournal.reset();
}

void TGridCellStore::RollBack() noexcept
{
    if (!FJournal)
        return;
    std::unique_ptr<TJournal> journal = std::move(FJournal);
    // Columns made since are dropped; the others get their rows back (within the room they had, so
    // nothing is allocated), then the old texts and objects in the reverse order of their changes.
    if (FColumns.size() > journal->Columns)
        FColumns.erase(FColumns.begin() + static_cast<std::ptrdiff_t>(journal->Columns), FColumns.end());
    for (size_t col = 0; col < FColumns.size(); ++col) {
        TColumn& column = FColumns[col];
        const size_t rows = journal->Rows[col];
        try {
            if (column.Texts.size() > rows)
                column.Texts.erase(column.Texts.begin() + static_cast<std::ptrdiff_t>(rows), column.Texts.end());
            else
                column.Texts.resize(rows);
            // Objects are not put back (the grid frees its records as it drops them): a column that has
            // them keeps one per row.
            if (!column.Objects.empty())
                column.Objects.resize(rows);
        } catch (const std::bad_alloc&) {
            // Only a column some change outside the journal took its room from gets here; it keeps what
            // it holds.
        }
    }
    for (auto entry = journal->Entries.rbegin(); entry != journal->Entries.rend(); ++entry) {
        const size_t col = static_cast<size_t>(entry->Col), row = static_cast<size_t>(entry->Row);
        if (col >= FColumns.size())
            continue;
        TColumn& column = FColumns[col];
        if (row < column.Texts.size())
            column.Texts[row] = std::move(entry->Text);
    }
}

size_t TGridCellStore::CellSlots() const
{
    size_t slots = 0;
    for (const TColumn& column : FColumns)
        slots += column.Texts.size();
    return slots;
}

bool TGridCellStore::PermuteRows(int first, const std::vector<int>& order)
{
    const size_t count = order.size();
    if (first < 0)
        return false;
    // The order comes from the caller: one that names a row outside the range, or a row twice, would
    // read past a column or lose a cell, so it is refused before anything moves or grows.
    std::vector<bool> named(count);
    for (const int from : order) {
        if (from < 0 || static_cast<size_t>(from) >= count || named[static_cast<size_t>(from)])
            return false;
        named[static_cast<size_t>(from)] = true;
    }
    if (count < 2)
        return true;
    const size_t begin = static_cast<size_t>(first);
    // The room first, and every column grown to the range: once an item moves, nothing can fail.
    const bool inPlace = count < InPlacePermutationRows;
    std::vector<bool> placed;
    std::vector<AnsiString> texts;
    if (!inPlace)
        texts.reserve(count);
    std::vector<TObject*> objects;
    for (TColumn& column : FColumns) {
        if (column.Texts.size() <= begin)
            continue;  // no row of the range was ever stored in this column
        Grow(column, begin + count);
        if (!column.Objects.empty() && !inPlace)
            objects.reserve(count);
    }
    if (inPlace)
        placed.resize(count);
    auto permute = [&](auto& items, auto& room) {
        if (inPlace) {
            std::fill(placed.begin(), placed.end(), false);
            PermuteItemsInPlace(items, begin, order, placed);
        } else {
            PermuteItems(items, begin, order, room);
        }
    };
    for (TColumn& column : FColumns) {
        if (column.Texts.size() <= begin)
            continue;
        permute(column.Texts, texts);
        if (!column.Objects.empty())
            permute(column.Objects, objects);
    }
    return true;
}

void TGridCellStore::SwapRows(int row1, int row2)
{
    if (row1 < 0 || row2 < 0 || row1 == row2)
        return;
    const size_t high = static_cast<size_t>(std::max(row1, row2));
    for (TColumn& column : FColumns) {
        if (column.Texts.size() <= high) {
            if (column.Texts.size() <= static_cast<size_t>(std::min(row1, row2)))
                continue;  // neither row was ever stored in this column
            Grow(column, high + 1);
        }
        std::swap(column.Texts[static_cast<size_t>(row1)], column.Texts[static_cast<size_t>(row2)]);
        if (!column.Objects.empty())
            std::swap(column.Objects[static_cast<size_t>(row1)], column.Objects[static_cast<size_t>(row2)]);
    }
}
