// Sorting of the string grid: the cell comparison under the nineteen sort styles, row comparison with
// tie-breaking, the sorts over row ranges, the indexed sort and the way back to the order before
// sorting. The engine and the text rules are in RowSort.
// A range is sorted by working out the rows' new order first (a stable sort of small items, each cell
// read and converted once, see SortedSlots) and then putting every row in its place at once: the cells column by column,
// the sort cross-reference, the row heights and the row selection each in one pass (MoveRowsToOrder).
// No scratch rows are appended: no row needs to be copied aside, and growing the cell store of a large
// grid would cost more than the sort.
#include "framework/core/Classes.h"
#include "framework/core/CollationKey.h"
#include "grid/core/Rudiviz.h"
#include "grid/exchange/RowSort.h"
#include "grid/support/Gxobj.h"
#include "grid/support/Gxutil.h"
#include "grid/support/Sghtmle.h"
#include "grid/support/Sguni.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <string_view>

namespace {

int Sign(int value) { return value < 0 ? -1 : (value > 0 ? 1 : 0); }

int CompareValues(double a, double b) { return a < b ? -1 : (a > b ? 1 : 0); }

// Column 0 kept in place for NormalCellsOnly, put back on every way out of a sort.
class TColumn0Keeper {
public:
    TColumn0Keeper(TVedIvuzedOvuv& grid, bool keepColumn0) : FGrid(grid)
    {
        if (keepColumn0) {
            FColumn0 = std::make_unique<TStringList>();
            grid.GetCols(0, FColumn0.get());
        }
    }
    TColumn0Keeper(const TColumn0Keeper&) = delete;
    TColumn0Keeper& operator=(const TColumn0Keeper&) = delete;
    ~TColumn0Keeper()
    {
        if (FColumn0)
            FGrid.SetCols(0, FColumn0.get());
        FGrid.Invalidate();
    }

private:
    TVedIvuzedOvuv& FGrid;
    std::unique_ptr<TStringList> FColumn0;
};

// The update bracket of a sort entry point: nothing paints and OnRowUpdate stays quiet while rows move
// and the current row is put where its data went; closed on every way out.
class TSortUpdate {
public:
    explicit TSortUpdate(TVedIvuzedOvuv& grid) : FGrid(grid) { FGrid.BeginUpdate(); }
    ~TSortUpdate() { FGrid.EndUpdate(); }
    TSortUpdate(const TSortUpdate&) = delete;
    TSortUpdate& operator=(const TSortUpdate&) = delete;

private:
    TVedIvuzedOvuv& FGrid;
};

}  // namespace

namespace {

// One column's cells as a sort reads them. The style, prefix and suffix are asked once; a cell's text
// is read once, and the number or date a style takes from it is worked out once, when first needed.
// Cells are addressed by slot: the row FFirst + slot, or FRows[slot] when the rows were listed.
class TSortColumn {
public:
    TSortColumn(TVedIvuzedOvuv& grid, int col, int first, int count, std::vector<int> rows = {})
        : FGrid(grid), FCol(col), FFirst(first), FRows(std::move(rows)), FCount(count)
    {
        TSortSettings* settings = grid.GetSortSettings();
        FStyle = settings->AutoFormat ? ssAutomatic : ssAlphabetic;
        grid.GetColFormat(col, FStyle, FPrefix, FSuffix);
        FIgnoreBlanks = settings->IgnoreBlanks;
        FBlankFirst = settings->BlankPos == blFirst;
        if (FStyle == ssAnsiAlphaCase || FStyle == ssAnsiAlphaNoCase)
            FKeys = std::make_unique<TCollationKeys>(FStyle == ssAnsiAlphaNoCase);
    }

    enum : unsigned char { kText = 1, kNumberType = 2, kNumber = 4, kDate = 8, kCellType = 16 };
    // A cell's text and what the styles derive from it. A markup column keeps the text without markup; a
    // column compared by the locale collation keeps the text's collation key in its place.
    // Kept small (a sort moves its items many times): the number or the date shares Value, whichever is
    // worked out first; a cell of an automatic column asked for the other works it out each time. Slot
    // is the cell's slot where the record is a sort's item.
    struct TCell {
        AnsiString Text;
        double Value = 0;
        int Slot = 0;
        unsigned char Known = 0;
        bool Empty : 1 = true;  // the cell's own text, before markup is taken off
        bool Numeric : 1 = false;
        bool LooksLikeDate : 1 = false;
        bool NumberFailed : 1 = false;
        bool CheckType : 1 = false;
    };

    // Reads the cell of a slot into a cell record of the caller's (a sort keeps them with its items).
    void Load(TCell& cell, int slot)
    {
        if (cell.Known & kText)
            return;
        cell.Text = FGrid.GetCellEx(FCol, Row(slot));
        cell.Empty = cell.Text.empty();
        if (FStyle == ssHTML) {
            cell.Text = HTMLStrip(cell.Text);
        } else if (FKeys) {
            FKeyRoom.clear();
            FKeys->Append(cell.Text, FKeyRoom);
            cell.Text.swap(FKeyRoom);
        }
        cell.Known |= kText;
    }

    // How a sort that leads with this column compares its cells: by a key worked out once per cell that
    // decides each comparison alone (the bytes of a text, or a number, or a date), or cell by cell (the
    // styles that look at both cells, or at the grid, to compare).
    enum TKeyKind { kkCells, kkBytes, kkNumber, kkDate };
    TKeyKind KeyKind() const
    {
        switch (FStyle) {
        case ssAlphabetic:
        case ssAlphaCase:
        case ssAnsiAlphaCase:
        case ssAnsiAlphaNoCase:
        case ssHTML: return kkBytes;
        case ssNumeric:
        case ssFinancial: return kkNumber;
        case ssDate:
        case ssShortDateEU:
        case ssShortDateUS: return kkDate;
        default: return kkCells;
        }
    }
    // The key of a slot's cell under KeyKind: the bytes the style compares (appended to `bytes`), or the
    // number with whether it failed, or the date; empty tells whether the cell's own text is empty.
    void AppendBytesKey(int slot, AnsiString& bytes, bool& empty)
    {
        if (!FKeys) {
            TCell cell;
            Load(cell, slot);
            bytes += cell.Text;
            empty = cell.Empty;
            return;
        }
        const AnsiString text = FGrid.GetCellEx(FCol, Row(slot));
        empty = text.empty();
        FKeys->Append(text, bytes);
    }
    double ValueKey(int slot, bool& failed, bool& empty)
    {
        if (FStyle == ssNumeric || FStyle == ssFinancial) {
            // A cell without a record (so in no block) whose display text no handler changes shows its
            // stored text: the number is read from the store's bytes, with no copy of them.
            const int row = Row(slot);
            if (!FGrid.OnGetDisplText && !FGrid.OnGetDisplWideText && !FGrid.Store().GetObject(FCol, row)) {
                const AnsiString& text = FGrid.Store().GetText(FCol, row);
                empty = text.empty();
                return SortNumber(text, FPrefix, FSuffix, FStyle == ssFinancial, failed);
            }
        }
        TCell cell;
        Load(cell, slot);
        empty = cell.Empty;
        failed = false;
        return FStyle == ssNumeric || FStyle == ssFinancial ? Number(cell, failed) : Date(cell, FStyle);
    }
    // Where blanks go when the sort settings say they go to one end: the result for a blank first cell
    // against a filled one (the other way round is its opposite), or 0 when blanks are compared as texts.
    int BlankResult(TSortDirection direction) const
    {
        if (!FIgnoreBlanks)
            return 0;
        return FBlankFirst == (direction == sdAscending) ? -1 : 1;
    }

    // -1, 0 or 1 for the cells of two slots; the direction only decides where blanks go.
    int Compare(int slot1, int slot2, TSortDirection direction)
    {
        return CompareCells(Cell(slot1), slot1, Cell(slot2), slot2, direction);
    }

    // The same for two loaded cell records of the slots.
    int CompareCells(TCell& a, int slot1, TCell& b, int slot2, TSortDirection direction)
    {
        TSortStyle style = FStyle;
        if (style == ssAutomatic) {
            // Decided from the first row's cell alone, so a mixed column compares differently by direction.
            if (IsCheckType(a, slot1))
                style = ssCheckBox;
            else if (IsNumber(a))
                style = ssNumeric;
            else if (LooksLikeDate(a))
                style = ssDate;
            else
                style = ssAlphabetic;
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
        case ssAlphaCase: result = CompareBytes(a.Text, b.Text); break;
        case ssAlphaNoCase: result = CompareAlphaNoCase(a.Text, b.Text); break;
        case ssAnsiAlphaCase:
        case ssAnsiAlphaNoCase: result = CompareBytes(a.Text, b.Text); break;  // the collation keys
        case ssHTML: result = CompareBytes(a.Text, b.Text); break;
        case ssUnicode:
            try {
                result = Sign(UniCompareText(FGrid.GetWideCells(FCol, Row(slot1)), FGrid.GetWideCells(FCol, Row(slot2)),
                                             0x400));
            } catch (const Exception&) {
                result = 0;
            }
            break;
        case ssNumeric:
        case ssFinancial: {
            bool failedA = false;
            bool failedB = false;
            const double x = Number(a, failedA);
            const double y = Number(b, failedB);
            result = failedA && failedB ? 0 : CompareValues(x, y);
            break;
        }
        case ssDate:
        case ssShortDateEU:
        case ssShortDateUS: result = CompareValues(Date(a, style), Date(b, style)); break;
        case ssImages:
            result = CompareValues(static_cast<double>(FGrid.GetCellImageIdx(FCol, Row(slot1))),
                                   static_cast<double>(FGrid.GetCellImageIdx(FCol, Row(slot2))));
            break;
        case ssCheckBox: {
            bool checked1 = false;
            bool checked2 = false;
            FGrid.GetCheckBoxState(FCol, Row(slot1), checked1);
            FGrid.GetCheckBoxState(FCol, Row(slot2), checked2);
            result = checked1 == checked2 ? 0 : (checked1 ? 1 : -1);
            break;
        }
        case ssCustom:
            result = 0;
            if (FGrid.OnCustomCompare)
                FGrid.OnCustomCompare(&FGrid, a.Text, b.Text, result);
            break;
        case ssRaw:
            result = 0;
            if (FGrid.OnRawCompare)
                FGrid.OnRawCompare(&FGrid, FCol, Row(slot1), Row(slot2), result);
            break;
        default: break;  // a style outside the enumeration from an OnGetFormat handler
        }

        if (FIgnoreBlanks && a.Empty != b.Empty) {
            // Blanks go to the chosen end whichever the direction.
            const bool ascending = direction == sdAscending;
            const int blankA = FBlankFirst == ascending ? -1 : 1;
            result = a.Empty ? blankA : -blankA;
        }
        return result;
    }

private:
    int Row(int slot) const { return FRows.empty() ? FFirst + slot : FRows[static_cast<size_t>(slot)]; }

    // The column's own record of a slot, for the comparisons that reach it by slot (ties, indexes).
    // Records are made a block of slots at a time, when a comparison first reaches the block: a column
    // that only breaks a few ties touches a few blocks, not a record for every row in fresh memory.
    TCell& Cell(int slot)
    {
        constexpr size_t blockSize = 16;
        if (FCellBlocks.empty())
            FCellBlocks.resize((static_cast<size_t>(FCount) + blockSize - 1) / blockSize);
        std::unique_ptr<TCell[]>& block = FCellBlocks[static_cast<size_t>(slot) / blockSize];
        if (!block)
            block = std::make_unique<TCell[]>(blockSize);
        TCell& cell = block[static_cast<size_t>(slot) % blockSize];
        Load(cell, slot);
        return cell;
    }
    bool IsNumber(TCell& cell)
    {
        if (!(cell.Known & kNumberType)) {
            const TAutoType type = IsType(cell.Text);
            cell.Numeric = type == atNumeric || type == atFloat;
            cell.LooksLikeDate = !cell.Numeric && LooksLikeSortDate(cell.Text);
            cell.Known |= kNumberType;
        }
        return cell.Numeric;
    }
    bool LooksLikeDate(TCell& cell)
    {
        IsNumber(cell);
        return cell.LooksLikeDate;
    }
    bool IsCheckType(TCell& cell, int slot)
    {
        if (!(cell.Known & kCellType)) {
            switch (FGrid.GetCellType(FCol, Row(slot))) {
            case ctCheckBox:
            case ctDataCheckBox:
            case ctVirtCheckBox:
            case ctRowCheckBox: cell.CheckType = true; break;
            default: cell.CheckType = false;
            }
            cell.Known |= kCellType;
        }
        return cell.CheckType;
    }
    double Number(TCell& cell, bool& failed)
    {
        if (cell.Known & kNumber) {
            failed = cell.NumberFailed;
            return cell.Value;
        }
        const double value = SortNumber(cell.Text, FPrefix, FSuffix, FStyle == ssFinancial, failed);
        if (!(cell.Known & kDate)) {
            cell.Value = value;
            cell.NumberFailed = failed;
            cell.Known |= kNumber;
        }
        return value;
    }
    double Date(TCell& cell, TSortStyle style)
    {
        if (cell.Known & kDate)
            return cell.Value;
        const double value = style == ssShortDateEU   ? SortShortDateEU(cell.Text)
                             : style == ssShortDateUS ? SortShortDateUS(cell.Text)
                                                      : SortDate(cell.Text);
        if (!(cell.Known & kNumber)) {
            cell.Value = value;
            cell.Known |= kDate;
        }
        return value;
    }
    TVedIvuzedOvuv& FGrid;
    const int FCol;
    const int FFirst;
    const std::vector<int> FRows;
    const int FCount;
    std::vector<std::unique_ptr<TCell[]>> FCellBlocks;
    TSortStyle FStyle = ssAutomatic;
    AnsiString FPrefix;
    AnsiString FSuffix;
    // The collation keys of a column compared by the locale collation (AnsiCompareStr or AnsiCompareText).
    std::unique_ptr<TCollationKeys> FKeys;
    AnsiString FKeyRoom;
    bool FIgnoreBlanks = false;
    bool FBlankFirst = true;
};

// The columns one sort compares, each set up when a comparison first reaches it.
class TSortColumns {
public:
    TSortColumns(TVedIvuzedOvuv& grid, int first, int count, std::vector<int> rows = {})
        : FGrid(grid), FFirst(first), FCount(count), FRows(std::move(rows))
    {
    }
    TSortColumn& operator[](int col)
    {
        // A column the grid does not have (a sort column or index entry set beyond it) is looked up by
        // itself, so that no place is made for the columns up to it.
        if (col < 0 || col >= FGrid.TotalColCount()) {
            auto& outside = FOutside[col];
            if (!outside)
                outside = std::make_unique<TSortColumn>(FGrid, col, FFirst, FCount, FRows);
            return *outside;
        }
        if (col >= static_cast<int>(FColumns.size()))
            FColumns.resize(static_cast<size_t>(col) + 1);
        auto& column = FColumns[static_cast<size_t>(col)];
        if (!column)
            column = std::make_unique<TSortColumn>(FGrid, col, FFirst, FCount, FRows);
        return *column;
    }

private:
    TVedIvuzedOvuv& FGrid;
    const int FFirst;
    const int FCount;
    const std::vector<int> FRows;
    std::vector<std::unique_ptr<TSortColumn>> FColumns;
    std::map<int, std::unique_ptr<TSortColumn>> FOutside;
};

}  // namespace

int TVedIvuzedOvuv::Compare(int ACol, int ARow1, int ARow2, TSortDirection direction)
{
    TSortColumn column(*this, ACol, 0, 2, {ARow1, ARow2});
    return column.Compare(0, 1, direction);
}

namespace {

// Row comparisons of a sort over the slots of TSortColumns.
int CompareSlots(TVedIvuzedOvuv& grid, TSortColumns& columns, int ACol, int slot1, int slot2)
{
    // Ties go on through every column to the right, hidden ones included: their cells move with the rows.
    // A column before the first holds no cells: after it the ties go on from the first column.
    TSortSettings* settings = grid.GetSortSettings();
    for (int col = ACol;; col = col < 0 ? 0 : col + 1) {
        const int c = columns[col].Compare(slot1, slot2, settings->Direction);
        if (c != 0 || !settings->Full || col > grid.TotalColCount() - 2)
            return c;
    }
}

int CompareSlotsIndexed(TVedIvuzedOvuv& grid, TSortColumns& columns, int index, int slot1, int slot2)
{
    TSortIndexList* list = grid.GetSortIndexes();
    for (int entry = index; entry < list->Count(); ++entry) {
        const unsigned value = static_cast<unsigned>(list->GetInteger(entry));
        const bool descending = (value & TSortIndexList::DescendingBit) != 0;
        const int col = static_cast<int>(value & ~TSortIndexList::DescendingBit);
        const int c = columns[col].Compare(slot1, slot2, descending ? sdDescending : sdAscending);
        if (c != 0 || !grid.GetSortSettings()->Full)
            return descending ? -c : c;
    }
    return 0;
}

}  // namespace

int TVedIvuzedOvuv::CompareLine(int ACol, int ARow1, int ARow2)
{
    TSortColumns columns(*this, 0, 2, {ARow1, ARow2});
    return CompareSlots(*this, columns, ACol, 0, 1);
}

int TVedIvuzedOvuv::CompareLineIndexed(int index, int ARow1, int ARow2)
{
    TSortColumns columns(*this, 0, 2, {ARow1, ARow2});
    return CompareSlotsIndexed(*this, columns, index, 0, 1);
}

namespace {

// An item of a sort by byte keys: the key's first sixteen bytes as two numbers (the missing ones zeros),
// the key's length or which of the longer keys it is, its slot and whether the cell is blank. Most
// comparisons end in the head. Kept to 24 bytes: a grid's first sort pays for every fresh page it touches.
struct TBytesEntry {
    std::uint64_t Head0;
    std::uint64_t Head1;
    // The key's length when it has 16 bytes or fewer; else 17 + its number among the longer keys, whose
    // rests TKeyRests keeps.
    std::uint32_t Tail;
    std::uint32_t Slot : 31;
    std::uint32_t Empty : 1;
};

static_assert(sizeof(TBytesEntry) == 24);

constexpr size_t KeyHeadSize = 16;

// The bytes of the keys longer than a head, past it, one after another in one block.
class TKeyRests {
public:
    // The entry of a slot's key.
    TBytesEntry MakeEntry(std::string_view key, int slot, bool empty)
    {
        unsigned char head[KeyHeadSize] = {};
        std::memcpy(head, key.data(), std::min(key.size(), KeyHeadSize));
        auto number = [&](size_t from) {
            std::uint64_t value = 0;
            for (size_t k = from; k < from + 8; ++k)
                value = value << 8 | head[k];
            return value;
        };
        TBytesEntry entry{number(0), number(8), 0, static_cast<std::uint32_t>(slot), empty ? 1u : 0u};
        if (key.size() <= KeyHeadSize) {
            entry.Tail = static_cast<std::uint32_t>(key.size());
        } else {
            // At most one longer key a slot, and slots are ints: the number fits.
            entry.Tail = static_cast<std::uint32_t>(KeyHeadSize + 1 + FStarts.size());
            FStarts.push_back(FBytes.size());
            FBytes.append(key.substr(KeyHeadSize));
        }
        return entry;
    }
    std::string_view Rest(const TBytesEntry& entry) const
    {
        const size_t number = entry.Tail - KeyHeadSize - 1;
        const size_t start = FStarts[number];
        const size_t end = number + 1 < FStarts.size() ? FStarts[number + 1] : FBytes.size();
        return std::string_view(FBytes).substr(start, end - start);
    }

private:
    AnsiString FBytes;
    std::vector<size_t> FStarts;  // where each longer key's rest starts
};

// Two byte keys as CompareBytes compares them, by their entries.
int CompareBytesEntries(const TBytesEntry& a, const TBytesEntry& b, const TKeyRests& rests)
{
    if (a.Head0 != b.Head0)
        return a.Head0 < b.Head0 ? -1 : 1;
    if (a.Head1 != b.Head1)
        return a.Head1 < b.Head1 ? -1 : 1;
    // The same head: a key of 16 bytes or fewer is a prefix of the other (the zeros after it match the
    // other's bytes there), so the shorter key comes first.
    const bool longA = a.Tail > KeyHeadSize;
    const bool longB = b.Tail > KeyHeadSize;
    if (!longA || !longB) {
        const std::uint32_t sizeA = longA ? UINT32_MAX : a.Tail;
        const std::uint32_t sizeB = longB ? UINT32_MAX : b.Tail;
        return sizeA == sizeB ? 0 : (sizeA < sizeB ? -1 : 1);
    }
    const int c = rests.Rest(a).compare(rests.Rest(b));
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// An item of a sort by numbers or dates.
struct TValueEntry {
    double Value;
    int Slot;
    bool Failed;
    bool Empty;
};

// An item of a radix sort: a key and the slot it belongs to.
struct TRadixItem {
    std::uint64_t Key;
    int Slot;
};

// A number as a key whose unsigned order is the numbers' order (no NaN); -0 and 0 give the same key.
std::uint64_t OrderedKey(double value)
{
    if (value == 0)
        value = 0;
    const auto bits = std::bit_cast<std::uint64_t>(value);
    constexpr std::uint64_t sign = std::uint64_t{1} << 63;
    return (bits & sign) != 0 ? ~bits : bits | sign;
}

// Sorts by key, stably, a byte at a time from the lowest; a byte that every key shares costs no pass.
void RadixSortByKey(std::vector<TRadixItem>& items)
{
    const size_t count = items.size();
    if (count < 2)
        return;
    std::vector<std::array<size_t, 256>> counts(8);
    for (auto& digit : counts)
        digit.fill(0);
    for (const TRadixItem& item : items)
        for (int d = 0; d < 8; ++d)
            ++counts[static_cast<size_t>(d)][(item.Key >> (8 * d)) & 0xFF];
    std::vector<TRadixItem> scratch(count);
    for (int d = 0; d < 8; ++d) {
        std::array<size_t, 256>& digit = counts[static_cast<size_t>(d)];
        if (digit[(items.front().Key >> (8 * d)) & 0xFF] == count)
            continue;
        size_t at = 0;
        for (size_t& place : digit) {
            const size_t n = place;
            place = at;
            at += n;
        }
        for (const TRadixItem& item : items)
            scratch[digit[(item.Key >> (8 * d)) & 0xFF]++] = item;
        items.swap(scratch);
    }
}

// Sorts the items, made in the order of their slots, stably: `compare` gives -1, 0 or 1 for two items,
// `outOfOrder` is the answer that puts the first after the second, and items it calls equal go to
// onTie(slot1, slot2) (true when the first belongs after the second). When the comparison is a strict
// weak order (`ordered`: the keys alone decide, compared as a total order, and onTie never answers true)
// the stable order is the one by key and then by slot, a total order that the library's unstable sort
// gives as well, one comparison a step, without the scratch copy of every item a stable sort takes
// (fresh memory a grid's first sort would fault in); otherwise the engine's merge, which stays in range
// whatever the comparison answers.
template <typename T, typename Compare, typename OnTie>
void SortEntries(std::vector<T>& entries, bool ordered, int outOfOrder, Compare compare, OnTie onTie)
{
    if (ordered)
        std::sort(entries.begin(), entries.end(), [&](const T& a, const T& b) {
            const int c = compare(a, b);
            return c != 0 ? c != outOfOrder : a.Slot < b.Slot;
        });
    else
        StableSortItems(entries, [&](const T& a, const T& b) {
            const int c = compare(a, b);
            return c != 0 ? c == outOfOrder : onTie(static_cast<int>(a.Slot), static_cast<int>(b.Slot));
        });
}

// Sorts the slots of `columns` by `primary`, ties going to `onTie` (a result already in sort order;
// `ties` false when it never answers true); outOfOrder is the primary result that puts the first after
// the second. Gives the new order of slots. The style is looked at once: a style that compares by a key
// works every row's key out once and sorts small items of keys and slots; the others sort the slots,
// each cell read and converted once. Either way every comparison answers as the cell comparison
// (TSortColumn::Compare) would, in a stable sort, so the order is the same.
template <typename OnTie>
std::vector<int> SortedSlots(int count, TSortColumn& primary, TSortDirection direction, int outOfOrder, bool ties,
                             OnTie onTie)
{
    const int blankFirst = primary.BlankResult(direction);
    std::vector<int> order(static_cast<size_t>(count));
    switch (primary.KeyKind()) {
    case TSortColumn::kkBytes: {
        // Each key is worked out into one buffer and kept as its entry's head and, when longer, its rest:
        // nothing else is kept per row.
        std::vector<TBytesEntry> entries;
        entries.reserve(static_cast<size_t>(count));
        TKeyRests rests;
        AnsiString key;
        for (int k = 0; k < count; ++k) {
            bool empty = false;
            key.clear();
            primary.AppendBytesKey(k, key, empty);
            entries.push_back(rests.MakeEntry(key, k, empty));
        }
        // Bytes are a total order, and blanks apart from the rest keep it one.
        SortEntries(
            entries, !ties, outOfOrder,
            [&](const TBytesEntry& a, const TBytesEntry& b) {
                if (blankFirst != 0 && a.Empty != b.Empty)
                    return a.Empty ? blankFirst : -blankFirst;
                return CompareBytesEntries(a, b, rests);
            },
            onTie);
        for (int k = 0; k < count; ++k)
            order[static_cast<size_t>(k)] = static_cast<int>(entries[static_cast<size_t>(k)].Slot);
        return order;
    }
    case TSortColumn::kkNumber:
    case TSortColumn::kkDate: {
        std::vector<TValueEntry> entries(static_cast<size_t>(count));
        // Numbers are a total order unless one failed (failures tie with each other whatever their values)
        // or is not a number.
        bool ordered = !ties;
        for (int k = 0; k < count; ++k) {
            TValueEntry& entry = entries[static_cast<size_t>(k)];
            entry.Slot = k;
            entry.Value = primary.ValueKey(k, entry.Failed, entry.Empty);
            ordered = ordered && !entry.Failed && entry.Value == entry.Value;
        }
        if (ordered) {
            // Every key a number and every tie broken by the slot: the order is that of (the end blanks go
            // to, the number in the sort's direction, the slot). Blanks (whose numbers are all 0) are set
            // apart in slot order when they go to an end; the numbers are made keys whose unsigned order is
            // theirs (negated when descending; -0 made 0, so the two still tie) and put in order by a stable
            // radix sort from the slot order, which keeps ties by slot.
            const bool blanksApart = blankFirst != 0;
            const bool blanksFirst = blanksApart && blankFirst != outOfOrder;
            std::vector<int> blanks;
            std::vector<TRadixItem> items;
            items.reserve(static_cast<size_t>(count));
            for (const TValueEntry& entry : entries) {
                if (blanksApart && entry.Empty) {
                    blanks.push_back(entry.Slot);
                    continue;
                }
                const double value = outOfOrder == 1 ? entry.Value : -entry.Value;
                items.push_back(TRadixItem{OrderedKey(value), entry.Slot});
            }
            RadixSortByKey(items);
            auto out = order.begin();
            if (blanksFirst)
                out = std::copy(blanks.begin(), blanks.end(), out);
            for (const TRadixItem& item : items)
                *out++ = item.Slot;
            if (!blanksFirst)
                std::copy(blanks.begin(), blanks.end(), out);
            return order;
        }
        SortEntries(
            entries, ordered, outOfOrder,
            [&](const TValueEntry& a, const TValueEntry& b) {
                if (blankFirst != 0 && a.Empty != b.Empty)
                    return a.Empty ? blankFirst : -blankFirst;
                return a.Failed && b.Failed ? 0 : CompareValues(a.Value, b.Value);
            },
            onTie);
        for (int k = 0; k < count; ++k)
            order[static_cast<size_t>(k)] = entries[static_cast<size_t>(k)].Slot;
        return order;
    }
    case TSortColumn::kkCells: break;
    }
    return StableSortOrder(count, [&](int a, int b) {
        const int c = primary.Compare(a, b, direction);
        return c != 0 ? c == outOfOrder : onTie(a, b);
    });
}

// Puts the rows first..first+order.size()-1 in `order` (entry k: the offset of the row that goes to
// first+k) with what SortSwapRows moves along with a row, each in one pass: the cells column by column,
// the entries of xref (the sort cross-reference), the heights and the row selection. The end state is
// that of exchanging the rows pair by pair. Gives where the row at `tracked` went.
// A grid sorting a single column exchanges through SortSwapRows, which moves that column's cells only.
int MoveRowsToOrder(TVedIvuzedOvuv& grid, TIntList* xref, int first, const std::vector<int>& order, int tracked)
{
    const int count = static_cast<int>(order.size());
    if (grid.GetSortSettings()->SingleColumn) {
        ApplySortOrder(order, first, [&grid](int row1, int row2) { grid.SortSwapRows(row1, row2); });
        return tracked;  // the current row keeps its place when one column moves
    }
    auto at = [&](int k) { return first + order[static_cast<size_t>(k)]; };

    if (first + count <= xref->Count()) {
        std::vector<int> values(static_cast<size_t>(count));
        for (int k = 0; k < count; ++k)
            values[static_cast<size_t>(k)] = xref->GetInteger(at(k));
        for (int k = 0; k < count; ++k)
            if (xref->GetInteger(first + k) != values[static_cast<size_t>(k)])
                xref->SetInteger(first + k, values[static_cast<size_t>(k)]);
    } else if (first < xref->Count()) {
        // The list ends inside the range: only pairs it holds both rows of are exchanged.
        ApplySortOrder(order, first, [xref](int row1, int row2) {
            if (row1 < xref->Count() && row2 < xref->Count()) {
                const int value = xref->GetInteger(row1);
                xref->SetInteger(row1, xref->GetInteger(row2));
                xref->SetInteger(row2, value);
            }
        });
    }

    // Only a cell with a record can be in a block: rows whose cells hold no object are passed by.
    const TGridCellStore& store = grid.Store();
    auto holdsObject = [&store](int row) {
        for (int col = 0; col < store.StoredColumns(); ++col)
            if (store.GetObject(col, row))
                return true;
        return false;
    };
    std::vector<int> moving;
    for (int k = 0; k < count; ++k)
        if (order[static_cast<size_t>(k)] != k && holdsObject(first + k))
            moving.push_back(first + k);
    grid.EndBlocksOfMovingRows(moving, -1);
    grid.PermuteRowCells(first, order);

    std::vector<int> heights(static_cast<size_t>(count));
    for (int k = 0; k < count; ++k)
        heights[static_cast<size_t>(k)] = grid.GetRowHeights(at(k));
    for (int k = 0; k < count; ++k)
        grid.SetRowHeights(first + k, heights[static_cast<size_t>(k)]);  // no change when equal

    if (grid.GetMouseActions()->DisjunctRowSelect && grid.GetNavigation()->MoveRowOnSort) {
        std::vector<char> selected(static_cast<size_t>(count));
        // A mark kept by stored row goes with the row that carries it, hidden rows above or not.
        const bool byStoredRow = grid.GetMouseActions()->RowSelectPersistent;
        const auto markOf = [&](int row) { return byStoredRow ? grid.RealRowIndex(row) : row; };
        for (int k = 0; k < count; ++k)
            selected[static_cast<size_t>(k)] = grid.GetRowSelect(markOf(at(k)));
        for (int k = 0; k < count; ++k) {
            const int index = markOf(first + k);
            if (grid.GetRowSelect(index) != (selected[static_cast<size_t>(k)] != 0))
                grid.SetRowSelect(index, selected[static_cast<size_t>(k)] != 0);
        }
    }

    if (tracked >= first && tracked < first + count)
        for (int k = 0; k < count; ++k)
            if (at(k) == tracked)
                return first + k;
    return tracked;
}

// A range of rows to sort narrowed to the rows 0..rowCount-1 there are: rows a grid does not have take
// no part.
void ClampSortRange(int& left, int& right, int rowCount)
{
    left = std::max(left, 0);
    right = std::min(right, rowCount - 1);
}

}  // namespace

void TVedIvuzedOvuv::QuickSortRows(int ACol, int left, int right)
{
    FSortOrderSign = FSortSettings->Direction == sdAscending ? 1 : -1;
    ClampSortRange(left, right, GetRowCount());
    if (left >= right)
        return;
    // The rows are ordered first and moved after, each at most once: a comparison never sees a row in
    // the middle of a move, and each cell is read and converted only once.
    const int count = right - left + 1;
    TSortColumns columns(*this, left, count);
    const int outOfOrder = FSortOrderSign;
    const bool full = FSortSettings->Full && ACol <= TotalColCount() - 2;
    const std::vector<int> order =
        SortedSlots(count, columns[ACol], FSortSettings->Direction, outOfOrder, full, [&](int slot1, int slot2) {
            return full && CompareSlots(*this, columns, ACol + 1, slot1, slot2) == outOfOrder;
        });
    FSortCurrentRow = MoveRowsToOrder(*this, FSortXRef, left, order, FSortCurrentRow);
}

void TVedIvuzedOvuv::QuickSortRowsIndexed(int index, int left, int right)
{
    FSortOrderSign = FSortSettings->Direction == sdAscending ? 1 : -1;
    ClampSortRange(left, right, GetRowCount());
    if (left >= right || index < 0 || index >= FSortIndexList->Count())
        return;  // no entry: every row ties and keeps its place
    const int count = right - left + 1;
    TSortColumns columns(*this, left, count);
    // The entries carry their own directions.
    const unsigned value = static_cast<unsigned>(FSortIndexList->GetInteger(index));
    const bool descending = (value & TSortIndexList::DescendingBit) != 0;
    const int col = static_cast<int>(value & ~TSortIndexList::DescendingBit);
    const bool full = FSortSettings->Full;
    const bool ties = full && index + 1 < FSortIndexList->Count();
    const std::vector<int> order = SortedSlots(
        count, columns[col], descending ? sdDescending : sdAscending, descending ? -1 : 1, ties, [&](int slot1, int slot2) {
            return full && CompareSlotsIndexed(*this, columns, index + 1, slot1, slot2) == 1;
        });
    FSortCurrentRow = MoveRowsToOrder(*this, FSortXRef, left, order, FSortCurrentRow);
}

void TVedIvuzedOvuv::QuickSortRowsRef(int /*ACol*/, int left, int right)
{
    ClampSortRange(left, right, std::min(GetRowCount(), FUnSortXRef->Count()));
    if (left >= right)
        return;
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
    TColumn0Keeper column0(*this, false);
    QuickSortRows(ACol, left, right);
}

void TVedIvuzedOvuv::QuickSortIndexed(int left, int right)
{
    TColumn0Keeper column0(*this, false);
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
    TSortUpdate update(*this);
    {
        TColumn0Keeper column0(*this, FSortSettings->NormalCellsOnly && GetFixedCols() > 0);
        QuickSortRows(FSortSettings->Column, GetFixedRows(), lastNormal);
    }
    RestoreSortRow(r0, true);
    // The current index now holds other data: a row-bound editor or detail view must hear of it.
    if (OnRowUpdate && !FNavigation->MoveRowOnSort)
        OnRowUpdate(this, r0, GetRow());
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
    TSortUpdate update(*this);
    {
        TColumn0Keeper column0(*this, FSortSettings->NormalCellsOnly && GetFixedCols() > 0);
        QuickSortRowsIndexed(0, GetFixedRows(), lastNormal);
    }
    RestoreSortRow(r0, true);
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
    TSortUpdate update(*this);
    {
        TColumn0Keeper column0(*this, FSortSettings->NormalCellsOnly && GetFixedCols() > 0);
        for (int row = GetFixedRows(); row <= lastNormal; ++row) {
            if (!IsNode(row) || GetNodeState(row))
                continue;
            const int span = GetNodeSpan(row);
            if (span <= 2)
                continue;
            // A node's rows never reach past the last normal row, whatever its span says.
            const int last = std::min(row + span - 1, lastNormal);
            if (indexed)
                QuickSortRowsIndexed(0, row + 1, last);
            else
                QuickSortRows(FSortSettings->Column, row + 1, last);
        }
    }
    RestoreSortRow(r0, false);
}

void TVedIvuzedOvuv::RestoreSortRow(int r0, bool editorAside)
{
    // Moving the current row here must not count as the user leaving an open editor.
    const bool editorShown = FEditControlShown;
    if (editorAside)
        FEditControlShown = false;
    if (FNavigation->MoveRowOnSort) {
        SetRow(FSortCurrentRow);
        FLastUpdatedRow = -1;
    } else {
        SetRow(r0);
    }
    if (editorAside)
        FEditControlShown = editorShown;
}

void TVedIvuzedOvuv::QUnSort()
{
    // Rows added or removed since the order was recorded have no place in it: nothing to go back to.
    if (FSortXRef->Count() != GetRowCount())
        return;
    FUnSortXRef->Clear();
    for (int k = 0; k < FSortXRef->Count(); ++k)
        FUnSortXRef->Insert(k, FSortXRef->GetInteger(k));
    TSortUpdate update(*this);  // closed after column 0 is back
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
    if (ARow1 < 0 || ARow2 < 0 || ARow1 >= GetRowCount() || ARow2 >= GetRowCount())
        return;  // a row the grid does not have has nothing to exchange
    if (ARow1 != ARow2)
        EndBlocksOfMovingRows({ARow1, ARow2}, FSortSettings->SingleColumn ? FSortSettings->Column : -1);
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
        const int index1 = RowSelectIndex(ARow1), index2 = RowSelectIndex(ARow2);
        const bool selected1 = GetRowSelect(index1);
        SetRowSelect(index1, GetRowSelect(index2));
        SetRowSelect(index2, selected1);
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
    // A comparison that is not consistent (an automatic column decides by the first cell, an event
    // answers as it likes) could exchange two rows back and forth forever; a consistent one is done
    // after as many passes as there are rows.
    const int first = GetFixedRows();
    const int last = GetRowCount() - FFixedFooters - 2;
    bool swapped = true;
    for (int pass = first; swapped && pass <= last + 1; ++pass) {
        swapped = false;
        for (int row = first; row <= last; ++row)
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
    if (ARow1 < 0 || ARow2 < 0 || ARow1 >= GetRowCount() || ARow2 >= GetRowCount())
        return false;  // a row the grid does not have is never out of order
    // A column before the first holds no cells: after it the comparison goes on from the first column.
    for (int col = ACol;; col = col < 0 ? 0 : col + 1) {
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
