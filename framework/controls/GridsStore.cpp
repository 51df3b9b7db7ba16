// The string grid's cell store: per-column vectors that grow on first write.
#include "framework/controls/GridsStore.h"

#include <algorithm>
#include <iterator>
#include <memory>

namespace {
const AnsiString EmptyText;
}  // namespace

const TGridCellStore::TCell* TGridCellStore::Find(int col, int row) const
{
    if (col < 0 || row < 0 || col >= static_cast<int>(FColumns.size()))
        return nullptr;
    const TColumn& column = FColumns[static_cast<size_t>(col)];
    if (row >= static_cast<int>(column.size()))
        return nullptr;
    return &column[static_cast<size_t>(row)];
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

TGridCellStore::TCell& TGridCellStore::Cell(int col, int row)
{
    TColumn& column = *Column(col, true);
    const size_t size = column.size();
    if (static_cast<size_t>(row) == size)
        column.emplace_back();  // a load filling the column row by row
    else if (static_cast<size_t>(row) > size)
        column.resize(static_cast<size_t>(row) + 1);
    return column[static_cast<size_t>(row)];
}

const AnsiString& TGridCellStore::GetText(int col, int row) const
{
    const TCell* cell = Find(col, row);
    return cell ? cell->Text : EmptyText;
}

void TGridCellStore::SetText(int col, int row, const AnsiString& value)
{
    if (col < 0 || row < 0)
        return;
    if (value.empty() && !Find(col, row))
        return;
    Cell(col, row).Text = value;
}

TObject* TGridCellStore::GetObject(int col, int row) const
{
    const TCell* cell = Find(col, row);
    return cell ? cell->Object : nullptr;
}

void TGridCellStore::SetObject(int col, int row, TObject* value)
{
    if (col < 0 || row < 0)
        return;
    if (!value && !Find(col, row))
        return;
    Cell(col, row).Object = value;
}

bool TGridCellStore::Holds(int col, int row) const
{
    const TCell* cell = Find(col, row);
    return cell && (!cell->Text.empty() || cell->Object);
}

void TGridCellStore::TruncateRows(int rowCount)
{
    for (TColumn& column : FColumns) {
        if (static_cast<int>(column.size()) > rowCount)
            column.resize(static_cast<size_t>(std::max(0, rowCount)));
    }
}

void TGridCellStore::DeleteRow(int row)
{
    for (TColumn& column : FColumns) {
        if (row >= 0 && row < static_cast<int>(column.size()))
            column.erase(column.begin() + row);
    }
}

void TGridCellStore::InsertRow(int row)
{
    for (TColumn& column : FColumns) {
        if (row >= 0 && row < static_cast<int>(column.size()))
            column.insert(column.begin() + row, TCell{});
    }
}

void TGridCellStore::DeleteRows(int row, int count)
{
    if (row < 0 || count <= 0)
        return;
    for (TColumn& column : FColumns) {
        const int size = static_cast<int>(column.size());
        if (row >= size)
            continue;
        column.erase(column.begin() + row, column.begin() + std::min(size, row + count));
    }
}

void TGridCellStore::InsertRows(int row, int count)
{
    if (row < 0 || count <= 0)
        return;
    for (TColumn& column : FColumns) {
        if (row < static_cast<int>(column.size()))
            column.insert(column.begin() + row, static_cast<size_t>(count), TCell{});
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
    const int needed = std::max(from, to) + 1;
    for (TColumn& column : FColumns) {
        if (static_cast<int>(column.size()) <= std::min(from, to))
            continue;
        if (static_cast<int>(column.size()) < needed)
            column.resize(static_cast<size_t>(needed));
        TCell moved = std::move(column[static_cast<size_t>(from)]);
        column.erase(column.begin() + from);
        column.insert(column.begin() + to, std::move(moved));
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
    TColumn moved = std::move(FColumns[static_cast<size_t>(from)]);
    FColumns.erase(FColumns.begin() + from);
    FColumns.insert(FColumns.begin() + to, std::move(moved));
}

void TGridCellStore::CopyRow(int from, int to, int colCount)
{
    if (from == to || from < 0 || to < 0)
        return;
    for (int col = 0; col < colCount; ++col) {
        const TCell* source = Find(col, from);
        if (source) {
            TCell copy = *source;   // Cell() may grow the column and move the source
            Cell(col, to) = std::move(copy);
        }
        else if (Find(col, to))
            Cell(col, to) = TCell{};
    }
}

void TGridCellStore::Clear() { FColumns.clear(); }

void TGridCellStore::Reserve(int colCount, int rowCount)
{
    if (colCount <= 0 || rowCount <= 0)
        return;
    Column(colCount - 1, true);
    const size_t rows = static_cast<size_t>(rowCount);
    size_t shortColumns = 0;
    for (int col = 0; col < colCount; ++col)
        shortColumns += FColumns[static_cast<size_t>(col)].capacity() < rows ? 1 : 0;
    const size_t bytes = shortColumns * rows * sizeof(TCell);
    if (bytes < LargeBlockThreshold) {
        for (int col = 0; col < colCount; ++col)
            FColumns[static_cast<size_t>(col)].reserve(rows);
        return;
    }
    // One block for all of them: a load of a million cells touches its pages a few large pages at a time
    // instead of ten thousand small ones. A column that later outgrows its slice moves to the heap.
    const auto slab = std::make_shared<TLargeSlab>(bytes);
    for (int col = 0; col < colCount; ++col) {
        TColumn& column = FColumns[static_cast<size_t>(col)];
        if (column.capacity() >= rows)
            continue;
        TColumn sized{TSlabAllocator<TCell>(slab)};
        sized.reserve(rows);
        sized.insert(sized.end(), std::make_move_iterator(column.begin()), std::make_move_iterator(column.end()));
        column = std::move(sized);
    }
}

size_t TGridCellStore::CellSlots() const
{
    size_t slots = 0;
    for (const TColumn& column : FColumns)
        slots += column.size();
    return slots;
}

void TGridCellStore::PermuteRows(int first, const std::vector<int>& order)
{
    const size_t count = order.size();
    if (first < 0 || count < 2)
        return;
    const size_t begin = static_cast<size_t>(first);
    std::vector<bool> placed(count);
    for (TColumn& column : FColumns) {
        if (column.size() <= begin)
            continue;  // no row of the range was ever stored in this column
        if (column.size() < begin + count)
            column.resize(begin + count);
        // Each cycle of the order is walked once, one cell held aside: no copy of the column.
        std::fill(placed.begin(), placed.end(), false);
        for (size_t start = 0; start < count; ++start) {
            if (placed[start])
                continue;
            TCell held = std::move(column[begin + start]);
            size_t to = start;
            for (size_t from = static_cast<size_t>(order[to]); from != start && !placed[from];
                 from = static_cast<size_t>(order[to])) {
                column[begin + to] = std::move(column[begin + from]);
                placed[to] = true;
                to = from;
            }
            column[begin + to] = std::move(held);
            placed[to] = true;
        }
    }
}

void TGridCellStore::SwapRows(int row1, int row2)
{
    if (row1 < 0 || row2 < 0 || row1 == row2)
        return;
    const size_t high = static_cast<size_t>(std::max(row1, row2));
    for (TColumn& column : FColumns) {
        if (column.size() <= high) {
            if (column.size() <= static_cast<size_t>(std::min(row1, row2)))
                continue;  // neither row was ever stored in this column
            column.resize(high + 1);
        }
        std::swap(column[static_cast<size_t>(row1)], column[static_cast<size_t>(row2)]);
    }
}
