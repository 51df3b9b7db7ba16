// Sorting: the quicksort engine, the text rules of the sort styles, and the grid's sorts with their
// styles, directions, tie-breaking, indexes, fixed rows and the way back to the order before sorting.
#include "ExchangeTestSupport.h"
#include "framework/graphics/ImgList.h"
#include "grid/core/CellProperties.h"
#include "grid/exchange/RowSort.h"
#include "grid/support/Gxobj.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <map>
#include <numeric>
#include <random>

using Texts = std::vector<AnsiString>;

namespace {

// The engine over a vector of ints, the pivot kept in an extra slot at the end.
std::vector<int> EngineSort(std::vector<int> values, const std::function<int(int, int)>& compareValues,
                            int outOfOrder = 1)
{
    const int n = static_cast<int>(values.size());
    values.push_back(0);
    TRowSortSteps steps;
    steps.PivotRow = n;
    steps.OutOfOrder = outOfOrder;
    steps.Compare = [&](int a, int b) {
        EXPECT_TRUE(a >= 0 && a <= n && b >= 0 && b <= n) << a << " " << b;
        return compareValues(values[static_cast<size_t>(a)], values[static_cast<size_t>(b)]);
    };
    steps.Swap = [&](int a, int b) {
        EXPECT_TRUE(a >= 0 && a < n && b >= 0 && b < n) << a << " " << b;
        std::swap(values[static_cast<size_t>(a)], values[static_cast<size_t>(b)]);
    };
    steps.SetPivot = [&](int row) { values[static_cast<size_t>(n)] = values[static_cast<size_t>(row)]; };
    QuickSortRowRange(steps, 0, n - 1);
    values.pop_back();
    return values;
}

int Ascending(int a, int b) { return a < b ? -1 : (a > b ? 1 : 0); }

}  // namespace

TEST(RowSortEngine, SortsRangesOfEverySizeWithManyEqualKeysInBothDirections)
{
    std::mt19937 random(11);
    for (int n : {0, 1, 2, 3, 7, 100, 5000}) {
        std::vector<int> values(static_cast<size_t>(n));
        for (int& v : values)
            v = static_cast<int>(random() % 20);
        std::vector<int> expected = values;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(EngineSort(values, Ascending), expected) << n;
        std::reverse(expected.begin(), expected.end());
        EXPECT_EQ(EngineSort(values, Ascending, -1), expected) << n;
    }
}

TEST(RowSortEngine, ANonTransitiveComparisonStaysInsideTheRangeAndKeepsEveryRow)
{
    // Rock, paper, scissors: a library sort may run off the end with such a comparison.
    auto cyclic = [](int a, int b) {
        if (a % 3 == b % 3)
            return 0;
        return (a % 3 + 1) % 3 == b % 3 ? -1 : 1;
    };
    std::mt19937 random(5);
    std::vector<int> values(3000);
    for (int& v : values)
        v = static_cast<int>(random() % 1000);
    std::vector<int> sorted = EngineSort(values, cyclic);
    std::sort(values.begin(), values.end());
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, values);
}

TEST(RowSortEngine, SortedAndReversedInputOfAMillionRowsNeedsNoDeepRecursion)
{
    std::vector<int> values(1000000);
    std::iota(values.rbegin(), values.rend(), 0);
    std::vector<int> sorted = EngineSort(values, Ascending);
    EXPECT_TRUE(std::is_sorted(sorted.begin(), sorted.end()));
}

TEST(RowSortEngine, MergeOrderIsStableSurvivesACycleAndMovesEachRowOnce)
{
    // Pairs (key, original place): equal keys must keep their places' order.
    std::mt19937 random(3);
    for (int n : {0, 1, 2, 5, 1000}) {
        SCOPED_TRACE(n);
        std::vector<int> keys(static_cast<size_t>(n));
        for (int& k : keys)
            k = static_cast<int>(random() % 7);
        const std::vector<int> order =
            StableSortOrder(n, [&](int a, int b) { return keys[static_cast<size_t>(a)] > keys[static_cast<size_t>(b)]; });
        std::vector<int> rows(static_cast<size_t>(n));
        std::iota(rows.begin(), rows.end(), 0);
        int swaps = 0;
        ApplySortOrder(order, 10, [&](int a, int b) {
            ++swaps;
            std::swap(rows[static_cast<size_t>(a - 10)], rows[static_cast<size_t>(b - 10)]);
        });
        EXPECT_EQ(rows, order);
        EXPECT_LT(swaps, std::max(n, 1));
        EXPECT_TRUE(std::is_sorted(rows.begin(), rows.end(), [&](int a, int b) {
            const int x = keys[static_cast<size_t>(a)];
            const int y = keys[static_cast<size_t>(b)];
            return x != y ? x < y : a < b;
        }));
    }
    // Rock, paper, scissors: the order is still a permutation of the places.
    std::vector<int> order = StableSortOrder(3000, [](int a, int b) { return (a % 3 + 1) % 3 == b % 3; });
    std::sort(order.begin(), order.end());
    std::vector<int> places(3000);
    std::iota(places.begin(), places.end(), 0);
    EXPECT_EQ(order, places);
    // An order that is no permutation moves no row.
    for (const std::vector<int>& wrong : {std::vector<int>{0, 3, 1}, std::vector<int>{2, -1, 0},
                                          std::vector<int>{1, 1, 0}, std::vector<int>{2, 0, INT_MAX}}) {
        int swaps = 0;
        ApplySortOrder(wrong, 10, [&](int, int) { ++swaps; });
        EXPECT_EQ(swaps, 0) << wrong[0] << wrong[1] << wrong[2];
    }
}

TEST(SortRules, NumbersAreReadAsTheNumericStylesReadThem)
{
    TFormatSettings settings;
    settings.DecimalSeparator = '.';
    settings.ThousandSeparator = ',';
    struct Case { AnsiString text, prefix, suffix; bool financial; double value; bool failed; } cases[] = {
        {"12 kg", "", " kg", false, 12, false},
        {"$ 7", "$ ", "", false, 7, false},
        {"1,234", "", "", false, 1, true},  // a failed conversion keeps the digits read before the error
        {"1,234", "", "", true, 1234, false},
        {"-12.5x", "", "", false, 125, true},  // no sign, no decimal scaling after an error
        {"1.5e3", "", "", false, 1500, false},
        {" 7", "", "", false, 7, false},
        {"7 ", "", "", false, 7, true},
        {"", "", "", false, 0, false},
        {"word", "", "", false, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        bool failed = false;
        EXPECT_DOUBLE_EQ(SortNumber(c.text, c.prefix, c.suffix, c.financial, failed, settings), c.value);
        EXPECT_EQ(failed, c.failed);
    }
    TFormatSettings comma = settings;
    comma.DecimalSeparator = ',';
    comma.ThousandSeparator = '.';
    bool failed = false;
    EXPECT_DOUBLE_EQ(SortNumber("1.234,5", "", "", true, failed, comma), 1234.5);
    EXPECT_EQ(CompareSortNumbers("x", "y", "", "", false, settings), 0) << "two non-numbers are equal";
    EXPECT_EQ(CompareSortNumbers("", "5", "", "", false, settings), -1);
}

TEST(SortRules, TextsAndDates)
{
    EXPECT_EQ(CompareBytes("abc", "abd"), -1);
    EXPECT_EQ(CompareBytes("ab", "abc"), -1) << "a proper prefix is smaller";
    EXPECT_EQ(CompareBytes("\xE4", "z"), 1) << "bytes compare unsigned";
    EXPECT_EQ(CompareAlphaNoCase("abc", "ABD"), -1);
    EXPECT_EQ(CompareAlphaNoCase("ABC", "abc"), -1) << "equal letters: the bytes decide";
    EXPECT_EQ(CompareAlphaNoCase("abc", "abc"), 0);

    TFormatSettings settings;
    settings.DateSeparator = '/';
    struct Case { AnsiString text; bool date; } cases[] = {
        {"3/4", true}, {"12/4/2020", true}, {"/4", false}, {"123/4", false}, {"3/", false}, {"a/4", false},
        {"3/x", false}, {"word", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LooksLikeSortDate(c.text, settings), c.date) << c.text;
    EXPECT_EQ(SortDate(""), 0);
    EXPECT_EQ(SortDate("no date"), 0);
    EXPECT_EQ(SortShortDateEU("32.13.99"), 0) << "an impossible date counts as 0";
    EXPECT_LT(SortShortDateEU("31.12.99"), SortShortDateEU("1.1.25"));
    EXPECT_LT(SortShortDateUS("12/31/99"), SortShortDateUS("1/1/25"));
}

// Every style over one column: the data and the ascending order; descending is the same reversed (the
// data has no ties).
TEST(GridSort, EveryStyleSortsAscendingAndDescending)
{
    struct Case { TSortStyle style; Texts data; Texts ascending; } cases[] = {
        {ssAutomatic, {"10", "9", "100"}, {"9", "10", "100"}},
        {ssAlphabetic, {"b", "B", "a"}, {"B", "a", "b"}},
        {ssAlphaCase, {"b", "B", "a"}, {"B", "a", "b"}},
        {ssNumeric, {"12", "-3", "4.5"}, {"-3", "4.5", "12"}},
        {ssFinancial, {"1,234", "999", "12"}, {"12", "999", "1,234"}},
        {ssDate, {"03/02/2020", "01/01/2021", "31/12/2019"}, {"31/12/2019", "03/02/2020", "01/01/2021"}},
        {ssAlphaNoCase, {"abd", "ABC", "b"}, {"ABC", "abd", "b"}},
        {ssShortDateEU, {"1.1.25", "31.12.99", "2.1.25"}, {"31.12.99", "1.1.25", "2.1.25"}},
        {ssShortDateUS, {"1/2/25", "12/31/99", "1/1/25"}, {"12/31/99", "1/1/25", "1/2/25"}},
        // UTF-8, the process code page: the collation puts the umlaut beside its letter, bytes would put it last.
        {ssAnsiAlphaCase, {"b", "\xC3\x84rger", "a"}, {"a", "\xC3\x84rger", "b"}},
        {ssAnsiAlphaNoCase, {"B", "a", "c"}, {"a", "B", "c"}},
        {ssHTML, {"<b>c</b>", "b", "<i>a</i>"}, {"<i>a</i>", "b", "<b>c</b>"}},
        {ssUnicode, {"B", "a", "c"}, {"a", "B", "c"}},
        {ssAlphaNumeric, {"10", "9", "B"}, {"9", "10", "B"}},
        {ssAlphaNumericNoCase, {"b", "A", "C"}, {"A", "b", "C"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        for (TSortDirection direction : {sdAscending, sdDescending}) {
            ExchangeGrid g(2, 4);
            g.SetColumn(1, c.data);
            g.SetStyle(c.style);
            g.Grid->GetSortSettings()->Column = 1;
            g.Grid->GetSortSettings()->Direction = direction;
            g.Grid->QSort();
            Texts expected = c.ascending;
            if (direction == sdDescending)
                std::reverse(expected.begin(), expected.end());
            EXPECT_EQ(g.Column(1), expected) << (direction == sdAscending ? "ascending" : "descending");
        }
    }
}

// A column sorted by its texts' bytes compares most pairs by their first sixteen bytes and reads on
// only on a tie there: texts that differ only after byte 16, that are prefixes of each other inside and
// across those bytes, or that hold zero bytes where a short text has none, come in byte order, equal
// texts in their old order, with and without ties broken by the next column.
TEST(GridSort, ByteKeysCompareWholeAcrossTheirFirstSixteenBytes)
{
    const AnsiString same(16, 'k');
    Texts data = {same + "b", same + "a", same, same + "ab", "k", AnsiString("k\0", 2), AnsiString("k\0\0", 2) + "x",
                  same.substr(0, 15), same + AnsiString(1, '\0'), "", same + "a", AnsiString(20, '\xFF'), "l"};
    for (const bool full : {false, true}) {
        for (TSortDirection direction : {sdAscending, sdDescending}) {
            SCOPED_TRACE(std::to_string(full) + (direction == sdAscending ? " ascending" : " descending"));
            ExchangeGrid g(3, static_cast<int>(data.size()) + 1);
            g.SetColumn(1, data);
            Texts tags;
            for (size_t k = 0; k < data.size(); ++k)
                tags.push_back(std::to_string(k));
            g.SetColumn(2, tags);
            g.SetStyle(ssAlphabetic);
            g.Grid->GetSortSettings()->Column = 1;
            g.Grid->GetSortSettings()->Full = full;
            g.Grid->GetSortSettings()->Direction = direction;
            g.Grid->QSort();
            std::vector<size_t> order(data.size());
            std::iota(order.begin(), order.end(), size_t{0});
            std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
                const int c = CompareBytes(data[a], data[b]);
                return direction == sdAscending ? c < 0 : c > 0;
            });
            Texts expected, expectedTags;
            for (size_t k : order) {
                expected.push_back(data[k]);
                expectedTags.push_back(tags[k]);
            }
            EXPECT_EQ(g.Column(1), expected);
            // The two equal texts keep their old order, or the next column's when it breaks the tie.
            if (!full) {
                EXPECT_EQ(g.Column(2), expectedTags);
            }
        }
    }
}

TEST(GridSort, EventAndCellStylesSortByWhatTheCellsCarry)
{
    ExchangeGrid g(3, 4);
    g.SetColumn(1, {"x", "y", "z"});
    g.SetColumn(2, {"checked", "unchecked", "image"});
    g.Grid->AddCheckBox(1, 1, true, false);
    g.Grid->AddCheckBox(1, 2, false, false);
    g.Grid->AddCheckBox(1, 3, false, false);
    g.Grid->GetSortSettings()->Column = 1;
    g.Grid->GetSortSettings()->Full = false;
    g.SetStyle(ssCheckBox);
    g.Grid->QSort();
    EXPECT_EQ(g.Column(1).back(), "x") << "checked after unchecked";
    bool state = false;
    EXPECT_TRUE(g.Grid->GetCheckBoxState(1, 3, state) && state) << "the check box travels with its row";
    g.Grid->OnGetFormat = nullptr;  // automatic: a check-box cell sorts by its state
    g.Grid->GetSortSettings()->Direction = sdDescending;
    g.Grid->QSort();
    EXPECT_EQ(g.Column(1).front(), "x");

    // ssImages: by image index, a cell without an image counting -1.
    TImageList images(nullptr);
    ExchangeGrid pictures(2, 4);
    pictures.Grid->SetGridImages(&images);
    pictures.SetColumn(1, {"two", "none", "zero"});
    pictures.Grid->AddImageIdx(1, 1, 2, haLeft, vaTop);
    pictures.Grid->AddImageIdx(1, 3, 0, haLeft, vaTop);
    pictures.SetStyle(ssImages);
    pictures.Grid->GetSortSettings()->Column = 1;
    pictures.Grid->QSort();
    EXPECT_EQ(pictures.Column(1), (Texts{"none", "zero", "two"}));
    EXPECT_EQ(pictures.Grid->GetCellImageIdx(1, 3), 2) << "the image travels with its row";
    pictures.Grid->SetGridImages(nullptr);

    // ssCustom: the event compares the texts (here by length, longest first).
    ExchangeGrid custom(2, 4);
    custom.SetColumn(1, {"bb", "a", "ccc"});
    custom.SetStyle(ssCustom);
    custom.Grid->GetSortSettings()->Column = 1;
    custom.Grid->OnCustomCompare = [](TObject*, const AnsiString& a, const AnsiString& b, int& res) {
        res = a.size() < b.size() ? 1 : (a.size() > b.size() ? -1 : 0);
    };
    custom.Grid->QSort();
    EXPECT_EQ(custom.Column(1), (Texts{"ccc", "bb", "a"}));

    // ssRaw: the event compares rows, the pivot being a readable scratch row of the grid.
    ExchangeGrid raw(3, 4);
    raw.SetColumn(1, {"r1", "r2", "r3"});
    raw.SetColumn(2, {"2", "3", "1"});
    raw.SetStyle(ssRaw);
    raw.Grid->GetSortSettings()->Column = 1;
    raw.Grid->GetSortSettings()->Full = false;
    raw.Grid->OnRawCompare = [&](TObject*, int col, int row1, int row2, int& res) {
        EXPECT_EQ(col, 1);
        const AnsiString a = raw.Grid->GetGridCell(2, row1);
        const AnsiString b = raw.Grid->GetGridCell(2, row2);
        res = a < b ? -1 : (a > b ? 1 : 0);
    };
    raw.Grid->QSort();
    EXPECT_EQ(raw.Column(1), (Texts{"r3", "r1", "r2"}));
    EXPECT_EQ(raw.Grid->GetRowCount(), 4) << "the scratch rows are gone";

    // No event assigned: everything compares equal and nothing moves.
    ExchangeGrid none(2, 4);
    none.SetColumn(1, {"c", "a", "b"});
    none.SetStyle(ssCustom);
    none.Grid->GetSortSettings()->Column = 1;
    none.Grid->QSort();
    EXPECT_EQ(none.Column(1), (Texts{"c", "a", "b"}));
}

TEST(GridSort, CompareFollowsTheStyleAndTheBlankRules)
{
    ExchangeGrid g(2, 4);
    auto compare = [&](const AnsiString& a, const AnsiString& b, TSortDirection direction = sdAscending) {
        g.Grid->SetCellEx(1, 1, a);
        g.Grid->SetCellEx(1, 2, b);
        return g.Grid->Compare(1, 1, 2, direction);
    };
    // Automatic decides from the first cell only: a date there makes a word count as 0.
    EXPECT_EQ(compare("3/4", "word"), 1);
    EXPECT_EQ(compare("word", "3/4"), 1) << "a word first: byte order";
    g.Grid->GetSortSettings()->AutoFormat = false;
    EXPECT_EQ(compare("10", "9"), -1) << "texts without AutoFormat";
    g.SetStyle(ssNumeric, "", " kg");
    EXPECT_EQ(compare("12 kg", "9 kg"), 1);
    EXPECT_EQ(compare("", "x"), 0) << "an empty cell is 0, a word fails and is 0 too";
    g.SetStyle(static_cast<TSortStyle>(ssAlphaNumericNoCase + 1));
    EXPECT_EQ(compare("a", "b"), 1) << "a style outside the enumeration";

    g.SetStyle(ssAlphabetic);
    g.Grid->GetSortSettings()->IgnoreBlanks = true;
    struct Case { TSortDirection direction; TSortBlankPosition position; int aEmpty; } cases[] = {
        {sdAscending, blFirst, -1}, {sdAscending, blLast, 1}, {sdDescending, blFirst, 1}, {sdDescending, blLast, -1},
    };
    for (const Case& c : cases) {
        g.Grid->GetSortSettings()->BlankPos = c.position;
        EXPECT_EQ(compare("", "b", c.direction), c.aEmpty);
        EXPECT_EQ(compare("b", "", c.direction), -c.aEmpty);
        EXPECT_EQ(compare("", "", c.direction), 0);
    }
}

TEST(GridSort, FailedNumbersKeepTheirPartialValues)
{
    ExchangeGrid g(2, 5);
    g.SetColumn(1, {"", "x", "5", "y"});
    g.SetStyle(ssNumeric);
    g.Grid->GetSortSettings()->Column = 1;
    g.Grid->QSort();
    EXPECT_EQ(g.Column(1).back(), "5") << "empty and the words count 0 against 5";

    ExchangeGrid thousands(2, 3);
    thousands.SetColumn(1, {"999", "1,234"});
    thousands.SetStyle(ssNumeric);
    thousands.Grid->GetSortSettings()->Column = 1;
    thousands.Grid->QSort();
    EXPECT_EQ(thousands.Column(1), (Texts{"1,234", "999"})) << "1,234 reads 1 when thousands are not removed";
}

// Random rows of three columns: every sort orders by the sort column with ties broken to the right, keeps
// every row whole with its record, and UnSort gives the first order back.
TEST(GridSort, RandomRowsStayWholeAndComeBackInTheirFirstOrder)
{
    std::mt19937 random(3);
    const int rows = 400;
    ExchangeGrid g(4, rows + 1);
    Texts first;
    for (int row = 1; row <= rows; ++row) {
        g.Grid->SetCellEx(1, row, std::to_string(row));
        g.Grid->SetCellEx(2, row, std::string(1, static_cast<char>('a' + random() % 5)));
        g.Grid->SetCellEx(3, row, std::to_string(random() % 50));
        if (row % 7 == 0)
            g.Grid->SetFontColors(1, row, clRed);
        first.push_back(std::to_string(row));
    }
    auto rowKey = [&](int row) { return g.Grid->GetCellEx(1, row); };
    for (int sortCol : {2, 3, 1}) {
        for (TSortDirection direction : {sdAscending, sdDescending}) {
            SCOPED_TRACE(std::to_string(sortCol) + (direction == sdAscending ? " asc" : " desc"));
            g.Grid->GetSortSettings()->Column = sortCol;
            g.Grid->GetSortSettings()->Direction = direction;
            g.Grid->QSort();
            for (int row = 1; row < rows; ++row) {
                const int c = g.Grid->CompareLine(sortCol, row, row + 1);
                EXPECT_NE(c, direction == sdAscending ? 1 : -1) << "rows " << row << " and " << row + 1;
            }
            for (int row = 1; row <= rows; ++row)
                EXPECT_EQ(g.Grid->GetFontColors(1, row) == clRed, std::stoi(rowKey(row)) % 7 == 0) << row;
        }
    }
    g.Grid->QUnSort();
    EXPECT_EQ(g.Column(1), first);
    EXPECT_EQ(g.Grid->GetRowCount(), rows + 1);
}

TEST(GridSort, BlanksEndLastInBothDirections)
{
    for (TSortDirection direction : {sdAscending, sdDescending}) {
        ExchangeGrid g(2, 4);
        g.SetColumn(1, {"b", "", "a"});
        g.Grid->GetSortSettings()->Column = 1;
        g.Grid->GetSortSettings()->IgnoreBlanks = true;
        g.Grid->GetSortSettings()->BlankPos = blLast;
        g.Grid->GetSortSettings()->Direction = direction;
        g.Grid->QSort();
        EXPECT_EQ(g.Column(1), direction == sdAscending ? (Texts{"a", "b", ""}) : (Texts{"b", "a", ""}));
    }
}

TEST(GridSort, RowsSortByTheTextsTheDisplayEventShows)
{
    ExchangeGrid g(2, 6);
    g.SetColumn(1, {"1", "2", "3", "4", "5"});
    const char* shown[] = {"", "e", "b", "d", "a", "c"};
    g.Grid->OnGetDisplText = [&](TObject*, int col, int, AnsiString& value) {
        if (col == 1 && value.size() == 1 && value[0] >= '1' && value[0] <= '5')
            value = shown[value[0] - '0'];
    };
    g.Grid->GetSortSettings()->Column = 1;
    g.Grid->QSort();
    EXPECT_EQ(g.Column(1), (Texts{"a", "b", "c", "d", "e"}));
    Texts stored;
    for (int row = 1; row <= 5; ++row)
        stored.push_back(g.Grid->GetGridCell(1, row));
    EXPECT_EQ(stored, (Texts{"4", "2", "5", "3", "1"}));
}

TEST(GridSort, FullBreaksTiesWithColumnsToTheRightOnly)
{
    ExchangeGrid g(3, 4);
    g.SetColumn(0, {"1", "2", "3"});
    g.SetColumn(1, {"b", "a", "a"});
    g.SetColumn(2, {"x", "z", "y"});
    g.Grid->GetSortSettings()->Column = 1;
    g.Grid->QSort();
    EXPECT_EQ(g.Column(0), (Texts{"3", "2", "1"}));
    EXPECT_EQ(g.Column(2), (Texts{"y", "z", "x"}));
}

TEST(GridSort, IndexedSortTakesEachEntrysDirectionAndRefusesAnEmptyList)
{
    ExchangeGrid g(3, 4);
    g.SetColumn(0, {"5", "3", "1"});
    g.SetColumn(2, {"b", "a", "b"});
    g.Grid->GetSortIndexes()->AddIndex(2, false);
    g.Grid->GetSortIndexes()->AddIndex(0, true);
    g.Grid->QSortIndexed();
    EXPECT_EQ(g.Column(0), (Texts{"1", "5", "3"}));
    EXPECT_EQ(g.Column(2), (Texts{"b", "b", "a"}));
    g.Grid->QSort();
    EXPECT_EQ(g.Grid->GetSortIndexes()->Count(), 0) << "a plain sort drops the index list";

    ExchangeGrid empty(3, 4);
    empty.SetColumn(1, {"c", "a", "b"});
    try {
        empty.Grid->QSortIndexed();
        FAIL() << "an empty index list sorts nothing";
    } catch (const ZOriDidiDeriv& e) {
        EXPECT_STREQ(e.what(), "No indexes specified for indexed sort");
    }
    EXPECT_EQ(empty.Column(1), (Texts{"c", "a", "b"}));
    EXPECT_EQ(empty.Grid->GetRowCount(), 4);
}

// The sort column is a published setting a form may hold, and an index entry a number the program gives:
// a column the grid does not have sorts as a column of empty cells, so the rows keep their order (or
// the next index entry orders them), and nothing is read or made for the columns up to it.
TEST(GridSort, ASortByAColumnTheGridDoesNotHaveKeepsTheRows)
{
    for (const int column : {-1, -2147483647 - 1, 3, 1 << 30, 2147483647}) {
        SCOPED_TRACE(column);
        ExchangeGrid g(3, 4);
        g.SetColumn(1, {"c", "a", "b"});
        g.Grid->GetSortSettings()->Column = column;
        g.Grid->GetSortSettings()->Full = false;  // ties would go on to the columns right of it
        g.Grid->QSort();
        EXPECT_EQ(g.Column(1), (Texts{"c", "a", "b"}));
        g.Grid->QuickSort(column, 1, 3);
        EXPECT_EQ(g.Column(1), (Texts{"c", "a", "b"}));
        EXPECT_EQ(g.Grid->Compare(column, 1, 2, sdAscending), 0);
        EXPECT_EQ(g.Grid->CompareLine(column, 1, 2), 0);
    }
    // With ties broken, the columns right of one before the first decide.
    ExchangeGrid g(3, 4);
    g.SetColumn(1, {"c", "a", "b"});
    g.Grid->GetSortSettings()->Column = -1;
    g.Grid->GetSortSettings()->Full = true;
    g.Grid->QSort();
    EXPECT_EQ(g.Column(1), (Texts{"a", "b", "c"}));
    for (const int column : {3, 1 << 30, 2147483647}) {
        SCOPED_TRACE(column);
        ExchangeGrid g(3, 4);
        g.SetColumn(1, {"c", "a", "b"});
        g.Grid->GetSortIndexes()->AddIndex(column, true);
        g.Grid->GetSortIndexes()->AddIndex(1, true);
        g.Grid->GetSortSettings()->Full = true;
        g.Grid->QSortIndexed();
        EXPECT_EQ(g.Column(1), (Texts{"a", "b", "c"})) << "the next entry orders the rows";
        g.Grid->GetSortSettings()->Full = false;
        g.Grid->QSortIndexed();
        EXPECT_EQ(g.Column(1), (Texts{"a", "b", "c"}));
    }
}

TEST(GridSort, FixedAndFooterRowsStayAndUnSortPutsEveryRowBack)
{
    ExchangeGrid g(2, 7);
    g.Grid->SetFixedRows(2);
    g.Grid->SetFixedFooters(1);
    g.SetColumn(1, {"head1", "head2", "d", "b", "c", "a", "foot"}, 0);
    g.Grid->SetFontColors(1, 2, clRed);  // the record of "d" travels with it
    g.Grid->GetSortSettings()->Column = 1;
    g.Grid->QSort();
    EXPECT_EQ(g.Column(1, 0), (Texts{"head1", "head2", "a", "b", "c", "d", "foot"}));
    EXPECT_EQ(g.Grid->GetFontColors(1, 5), clRed);

    g.Grid->GetSortSettings()->Direction = sdDescending;
    g.Grid->QSort();  // a second sort still refers to the order before the first
    EXPECT_EQ(g.Column(1, 0), (Texts{"head1", "head2", "d", "c", "b", "a", "foot"}));
    g.Grid->QUnSort();
    EXPECT_EQ(g.Column(1, 0), (Texts{"head1", "head2", "d", "b", "c", "a", "foot"}));
    EXPECT_EQ(g.Grid->GetFontColors(1, 2), clRed);
    EXPECT_EQ(g.Grid->GetRowCount(), 7);
}

TEST(GridSort, UnSortWithoutARecordedOrderChangesNothing)
{
    ExchangeGrid g(2, 4);
    g.SetColumn(1, {"c", "a", "b"});
    g.Grid->QUnSort();
    EXPECT_EQ(g.Column(1), (Texts{"c", "a", "b"}));
    g.Grid->GetSortSettings()->Column = 1;
    g.Grid->QSort();
    g.Grid->SetRowCount(5);  // a row added after sorting: the record no longer fits
    g.Grid->QUnSort();
    EXPECT_EQ(g.Column(1, 1, 3), (Texts{"a", "b", "c"}));
}

TEST(GridSort, NormalCellsOnlyAndSingleColumnKeepTheOtherCellsInPlace)
{
    ExchangeGrid g(3, 4);
    g.SetColumn(0, {"1", "2", "3"});
    g.SetColumn(1, {"c", "a", "b"});
    g.SetColumn(2, {"C", "A", "B"});
    g.Grid->GetSortSettings()->Column = 1;
    g.Grid->GetSortSettings()->NormalCellsOnly = true;
    g.Grid->QSort();
    EXPECT_EQ(g.Column(0), (Texts{"1", "2", "3"}));
    EXPECT_EQ(g.Column(2), (Texts{"A", "B", "C"}));

    ExchangeGrid single(3, 4);
    single.SetColumn(1, {"c", "a", "b"});
    single.SetColumn(2, {"C", "A", "B"});
    single.Grid->GetSortSettings()->Column = 1;
    single.Grid->GetSortSettings()->SingleColumn = true;
    single.Grid->QSort();
    EXPECT_EQ(single.Column(1), (Texts{"a", "b", "c"}));
    EXPECT_EQ(single.Column(2), (Texts{"C", "A", "B"}));
}

TEST(GridSort, TheCurrentRowFollowsItsDataOnlyWithMoveRowOnSort)
{
    for (bool move : {false, true}) {
        ExchangeGrid g(2, 4);
        g.SetColumn(1, {"c", "a", "b"});
        g.Grid->SetRow(1);  // "c"
        g.Grid->GetNavigation()->MoveRowOnSort = move;
        g.Grid->GetSortSettings()->Column = 1;
        g.Grid->QSort();
        EXPECT_EQ(g.Grid->GetRow(), move ? 3 : 1);
    }
}

TEST(GridSort, RowHeightsAndTheRowSelectionTravelWithTheirRows)
{
    // Heights always go with the data; the selection of separate rows only where the current row does.
    for (bool move : {false, true}) {
        SCOPED_TRACE(move ? "MoveRowOnSort" : "current row stays");
        ExchangeGrid g(3, 6);
        g.SetColumn(1, {"d", "b", "e", "a", "c"});
        g.Grid->SetRowHeights(4, 31);  // "a"
        g.Grid->SetRowHeights(5, 17);  // "c"
        g.Grid->GetMouseActions()->DisjunctRowSelect = true;
        g.Grid->GetNavigation()->MoveRowOnSort = move;
        g.Grid->SetRowSelect(1, true);  // "d"
        g.Grid->SetRowSelect(3, true);  // "e"
        g.Grid->GetSortSettings()->Column = 1;
        g.Grid->QSort();
        ASSERT_EQ(g.Column(1), (Texts{"a", "b", "c", "d", "e"}));
        const int normal = g.Grid->GetDefaultRowHeight();
        const std::vector<int> heights{31, normal, 17, normal, normal};
        const std::vector<bool> selected = move ? std::vector<bool>{false, false, false, true, true}
                                                : std::vector<bool>{true, false, true, false, false};
        for (int row = 1; row <= 5; ++row) {
            EXPECT_EQ(g.Grid->GetRowHeights(row), heights[static_cast<size_t>(row - 1)]) << row;
            EXPECT_EQ(g.Grid->GetRowSelect(row), selected[static_cast<size_t>(row - 1)]) << row;
        }
    }
}

TEST(GridSort, RowUpdateNamesOnlyRowsThatExistAfterTheSort)
{
    // Without MoveRowOnSort the current index stays and one notice reports it; with it the current row
    // follows its data quietly, never passing through the rows the sort borrows.
    for (bool move : {false, true}) {
        SCOPED_TRACE(move);
        ExchangeGrid g(2, 5);
        g.SetColumn(1, {"d", "c", "a", "b"});
        g.Grid->SetRow(2);  // "c"
        std::vector<std::pair<int, int>> updates;
        g.Grid->OnRowUpdate = [&](TObject*, int oldRow, int newRow) { updates.emplace_back(oldRow, newRow); };
        g.Grid->GetNavigation()->MoveRowOnSort = move;
        g.Grid->GetSortSettings()->Column = 1;
        g.Grid->QSort();
        EXPECT_EQ(g.Grid->GetRow(), move ? 3 : 2);
        using Updates = std::vector<std::pair<int, int>>;
        const Updates expected = move ? Updates() : Updates({{2, 2}});
        EXPECT_EQ(updates, expected);
    }
}

TEST(GridSort, EverySortRunsInsideOneUpdateBracket)
{
    struct Case {
        const char* name;
        std::function<void(TVedIvuzedOvuv*)> sort;
    } cases[] = {
        {"QSort", [](TVedIvuzedOvuv* grid) { grid->QSort(); }},
        {"QSortIndexed",
         [](TVedIvuzedOvuv* grid) {
             grid->GetSortIndexes()->AddIndex(1, true);
             grid->QSortIndexed();
         }},
        {"QSortGroup", [](TVedIvuzedOvuv* grid) { grid->QSortGroup(); }},
        {"QUnSort",
         [](TVedIvuzedOvuv* grid) {
             grid->QSort();
             grid->QUnSort();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExchangeGrid g(2, 5);
        g.SetColumn(1, {"d", "c", "a", "b"});
        g.Grid->GetSortSettings()->Column = 1;
        g.Grid->AddNode(1, 4);
        int unbracketed = 0;
        g.Grid->OnGetFormat = [&](TObject*, int, TSortStyle& style, AnsiString&, AnsiString&) {
            style = ssAlphabetic;
            unbracketed += g.Grid->GetUpdateCount() == 0;
        };
        c.sort(g.Grid);
        EXPECT_EQ(unbracketed, 0);
        EXPECT_EQ(g.Grid->GetUpdateCount(), 0);
    }
}

TEST(GridSort, ASortReadsEachCellOnceAndAsksTheStyleOncePerColumn)
{
    ExchangeGrid g(3, 201);
    std::vector<AnsiString> numbers;
    for (int k = 0; k < 200; ++k)
        numbers.push_back(IntToStr((k * 37) % 200) + ".5");
    g.SetColumn(1, numbers);
    g.SetColumn(2, std::vector<AnsiString>(200, "same"));
    std::map<std::pair<int, int>, int> reads;
    g.Grid->OnGetDisplText = [&](TObject*, int col, int row, AnsiString&) { ++reads[{col, row}]; };
    int asked = 0;
    g.Grid->OnGetFormat = [&](TObject*, int, TSortStyle& style, AnsiString&, AnsiString&) {
        ++asked;
        style = ssNumeric;
    };
    g.Grid->GetSortSettings()->Column = 2;  // every row ties: column 1 is not reached without Full
    g.Grid->GetSortSettings()->Full = true;
    g.Grid->QSort();
    EXPECT_EQ(asked, 1) << "a tie in the last column goes no further";
    int most = 0;
    for (const auto& [cell, count] : reads)
        most = std::max(most, count);
    EXPECT_EQ(most, 1);

    reads.clear();
    asked = 0;
    g.Grid->GetSortSettings()->Column = 1;
    g.Grid->QSort();
    EXPECT_EQ(asked, 1);
    for (const auto& [cell, count] : reads)
        EXPECT_EQ(count, 1) << cell.first << "," << cell.second;
    EXPECT_EQ(g.Grid->GetCellEx(1, 1), "0.5");
    EXPECT_EQ(g.Grid->GetCellEx(1, 200), "199.5");
}

TEST(GridSort, RowsThatCompareEqualKeepTheirOrder)
{
    ExchangeGrid g(3, 7);
    g.SetColumn(1, {"b", "a", "b", "a", "b", "a"});
    g.SetColumn(2, {"1", "2", "3", "4", "5", "6"});
    g.Grid->GetSortSettings()->Column = 1;
    g.Grid->GetSortSettings()->Full = false;
    for (TSortDirection direction : {sdAscending, sdDescending}) {
        g.Grid->GetSortSettings()->Direction = direction;
        g.Grid->QSort();
        EXPECT_EQ(g.Column(2), direction == sdAscending ? (Texts{"2", "4", "6", "1", "3", "5"})
                                                        : (Texts{"1", "3", "5", "2", "4", "6"}));
    }
}

TEST(GridSort, NumbersSortStablyWithBlanksAtEitherEndInBothDirections)
{
    // Repeated values, zeros of both signs and written differently, exponents, negatives and blanks: the
    // order is that of a stable sort by the cell comparison, for each place the blanks may go.
    const char* const values[] = {"", "0", "-0", "0.0", "1e2", "100", "-3.5", "7", "7.00", "-0.25", "12.125",
                                  "1e-3", " 5", "-1e2", "0.001", "99999999999999999", "3"};
    std::mt19937 random(11);
    const int rows = 300;
    ExchangeGrid g(3, rows + 1);
    Texts numbers;
    for (int row = 0; row < rows; ++row)
        numbers.push_back(values[random() % std::size(values)]);
    g.Grid->OnGetFormat = [](TObject*, int, TSortStyle& style, AnsiString&, AnsiString&) { style = ssNumeric; };
    g.Grid->GetSortSettings()->Column = 1;
    g.Grid->GetSortSettings()->Full = false;
    for (const bool ignoreBlanks : {false, true})
        for (const TSortBlankPosition blanks : {blFirst, blLast})
            for (const TSortDirection direction : {sdAscending, sdDescending}) {
                SCOPED_TRACE(std::to_string(ignoreBlanks) + " " + std::to_string(blanks == blFirst) + " " +
                             std::to_string(direction == sdAscending));
                g.SetColumn(1, numbers);
                Texts ids;
                for (int row = 1; row <= rows; ++row)
                    ids.push_back(std::to_string(row));
                g.SetColumn(2, ids);
                g.Grid->GetSortSettings()->IgnoreBlanks = ignoreBlanks;
                g.Grid->GetSortSettings()->BlankPos = blanks;
                g.Grid->GetSortSettings()->Direction = direction;
                std::vector<int> expected(static_cast<size_t>(rows));
                std::iota(expected.begin(), expected.end(), 1);
                const int after = direction == sdAscending ? 1 : -1;
                std::stable_sort(expected.begin(), expected.end(),
                                 [&](int a, int b) { return g.Grid->Compare(1, a, b, direction) == -after; });
                Texts expectedIds;
                for (const int row : expected)
                    expectedIds.push_back(std::to_string(row));
                g.Grid->QSort();
                EXPECT_EQ(g.Column(2), expectedIds);
            }
}

TEST(GridSort, ARaisingComparisonLeavesTheGridWhole)
{
    ExchangeGrid g(3, 5);
    g.SetColumn(0, {"1", "2", "3", "4"});
    g.SetColumn(1, {"d", "b", "c", "a"});
    g.SetStyle(ssCustom);
    g.Grid->GetSortSettings()->Column = 1;
    g.Grid->GetSortSettings()->NormalCellsOnly = true;
    int calls = 0;
    g.Grid->OnCustomCompare = [&](TObject*, const AnsiString& a, const AnsiString& b, int& res) {
        if (++calls == 4)
            throw Exception("comparison failed");
        res = a < b ? -1 : (a > b ? 1 : 0);
    };
    EXPECT_THROW(g.Grid->QSort(), Exception);
    EXPECT_EQ(g.Grid->GetRowCount(), 5);
    EXPECT_EQ(g.Column(0), (Texts{"1", "2", "3", "4"}));
    Texts letters = g.Column(1);
    std::sort(letters.begin(), letters.end());
    EXPECT_EQ(letters, (Texts{"a", "b", "c", "d"})) << "every row is still there";
}

TEST(GridSort, RangeSortsAdjacentSwapSortAndSortLine)
{
    ExchangeGrid g(2, 6);
    g.SetColumn(1, {"e", "d", "c", "b", "a"});
    g.Grid->QuickSort(1, 2, 4);
    EXPECT_EQ(g.Column(1), (Texts{"e", "b", "c", "d", "a"}));
    g.Grid->GetSortIndexes()->AddIndex(1, true);
    g.Grid->QuickSortIndexed(1, 3);
    EXPECT_EQ(g.Column(1), (Texts{"b", "c", "e", "d", "a"}));
    EXPECT_EQ(g.Grid->GetRowCount(), 6);

    g.Grid->GetSortSettings()->Direction = sdDescending;
    g.Grid->SortByColumn(1);
    EXPECT_EQ(g.Column(1), (Texts{"e", "d", "c", "b", "a"}));

    // Rows beyond 65,535 take part: the row counter is a full integer.
    ExchangeGrid many(2, 70001);
    many.Grid->GetSortSettings()->AutoFormat = false;
    char text[8];
    for (int row = 1; row <= 70000; ++row) {
        std::snprintf(text, sizeof text, "%06d", row);
        many.Grid->SetGridCell(1, row, text);
    }
    many.Grid->SetGridCell(1, 65600, "065601");
    many.Grid->SetGridCell(1, 65601, "065600");
    many.Grid->SortByColumn(1);
    EXPECT_EQ(many.Grid->GetCellEx(1, 65600), "065600");
    EXPECT_EQ(many.Grid->GetCellEx(1, 65601), "065601");

    ExchangeGrid line(3, 3);
    line.SetColumn(1, {"a", "a"});
    line.SetColumn(2, {"y", "x"});
    EXPECT_TRUE(line.Grid->SortLine(1, 1, 2)) << "tied in column 1, out of order in column 2";
    EXPECT_EQ(line.Column(2), (Texts{"x", "y"}));
    EXPECT_FALSE(line.Grid->SortLine(1, 1, 2));
}

// A block of merged cells over several rows cannot follow its rows when a sort parts them: it ends, and
// every cell shows its own row's text again. A block inside one row travels with its row, unless only the
// sort column moves.
TEST(GridSort, AMergedBlockOverSeveralRowsEndsWhenTheSortMovesItsRows)
{
    struct Case {
        const char* Name;
        bool SingleColumn;
        std::function<void(TVedIvuzedOvuv*)> Sort;
    } cases[] = {
        {"quicksort", false, [](TVedIvuzedOvuv* grid) { grid->QSort(); }},
        {"indexed", false, [](TVedIvuzedOvuv* grid) { grid->GetSortIndexes()->AddIndex(2, false); grid->QSortIndexed(); }},
        {"adjacent swaps", false, [](TVedIvuzedOvuv* grid) { grid->SortByColumn(2); }},
        {"back to the first order", false, [](TVedIvuzedOvuv* grid) { grid->QSort(); grid->QUnSort(); grid->QSort(); }},
        {"single column", true, [](TVedIvuzedOvuv* grid) { grid->QSort(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        ExchangeGrid g(5, 6);
        g.SetColumn(1, {"d", "c", "b", "a", "e"});
        g.SetColumn(2, {"1", "2", "3", "4", "5"});
        g.SetColumn(3, {"p", "q", "r", "s", "t"});
        g.Grid->MergeCells(1, 2, 1, 2);   // c over b
        g.Grid->MergeCells(3, 4, 2, 1);   // s and the cell right of it
        g.Grid->GetSortSettings()->Column = 2;
        g.Grid->GetSortSettings()->Direction = sdDescending;
        g.Grid->GetSortSettings()->SingleColumn = c.SingleColumn;
        c.Sort(g.Grid);
        EXPECT_EQ(g.Column(2), (Texts{"5", "4", "3", "2", "1"}));
        if (c.SingleColumn) {
            // The blocks lie outside the sort column, whose cells alone move: they stay as they were.
            EXPECT_EQ(g.Column(1), (Texts{"d", "c", "c", "a", "e"}));
            EXPECT_EQ(g.Grid->CellSpan(1, 2), (TPoint{0, 1}));
            EXPECT_EQ(g.Grid->CellSpan(3, 4), (TPoint{1, 0}));
            continue;
        }
        EXPECT_EQ(g.Column(1), (Texts{"e", "a", "b", "c", "d"}));
        EXPECT_EQ(g.Column(3), (Texts{"t", "s", "r", "q", "p"}));
        EXPECT_EQ(g.Grid->CellSpan(3, 2), (TPoint{1, 0})) << "the one-row block went along with its row";
        for (int row = 1; row < 6; ++row)
            EXPECT_FALSE(g.Grid->IsMergedCell(1, row)) << row;
    }
    // A block in the sort column of a single-column sort ends as its cells part.
    ExchangeGrid single(3, 5);
    single.SetColumn(1, {"b", "c", "a", "d"});
    single.SetColumn(2, {"w", "x", "y", "z"});
    single.Grid->MergeCells(1, 3, 2, 1);   // a and y
    single.Grid->GetSortSettings()->Column = 1;
    single.Grid->GetSortSettings()->SingleColumn = true;
    single.Grid->QSort();
    EXPECT_EQ(single.Column(1), (Texts{"a", "b", "c", "d"}));
    EXPECT_EQ(single.Column(2), (Texts{"w", "x", "y", "z"}));
}

TEST(GridSort, GroupSortsSortEachExpandedNodeWithinItself)
{
    // Node rows carry the group name in column 1; a contracted node and a node with one row stay as
    // they are, and hidden columns travel with their rows.
    auto build = [](ExchangeGrid& g) {
        g.Grid->SetColCount(4);
        g.SetColumn(1, {"G1", "c", "a", "b", "G2", "z", "G3", "y", "x", "tail"});
        g.SetColumn(3, {"", "3", "1", "2", "", "26", "", "25", "24", "0"});
        g.Grid->AddNode(1, 4);
        g.Grid->AddNode(5, 2);
        g.Grid->AddNode(7, 3);
        g.Grid->ContractNode(7);
        g.Grid->HideColumn(3);
        g.Grid->GetSortSettings()->Column = 1;
    };
    ExchangeGrid plain(3, 11);
    build(plain);
    plain.Grid->QSortGroup();
    plain.Grid->ExpandNode(7);
    plain.Grid->UnHideColumn(3);
    EXPECT_EQ(plain.Column(1), (Texts{"G1", "a", "b", "c", "G2", "z", "G3", "y", "x", "tail"}));
    EXPECT_EQ(plain.Column(3), (Texts{"", "1", "2", "3", "", "26", "", "25", "24", "0"}));
    EXPECT_EQ(plain.Grid->GetRowCount(), 11);

    ExchangeGrid indexed(3, 11);
    build(indexed);
    indexed.Grid->ExpandNode(7);
    indexed.Grid->GetSortIndexes()->AddIndex(1, false);
    indexed.Grid->QSortGroupIndexed();
    EXPECT_EQ(indexed.Column(1), (Texts{"G1", "c", "b", "a", "G2", "z", "G3", "y", "x", "tail"}));
    EXPECT_EQ(indexed.Grid->GetRowCount(), 11);
}

TEST(GridSort, HiddenColumnsBreakTiesAndTravelWithTheirRows)
{
    // Column 2 is hidden; the rows tie in column 1, so the hidden column decides, and its cells move along,
    // also when the display-text event makes the pivot a copy cell by cell.
    for (const bool displayEvent : {false, true}) {
        SCOPED_TRACE(displayEvent);
        ExchangeGrid g(4, 4);
        g.SetColumn(0, {"1", "2", "3"});
        g.SetColumn(1, {"a", "a", "a"});
        g.SetColumn(2, {"z", "x", "y"});
        g.SetColumn(3, {"p", "q", "r"});
        if (displayEvent)
            g.Grid->OnGetDisplText = [](TObject*, int, int, AnsiString&) {};
        g.Grid->HideColumn(2);
        g.Grid->GetSortSettings()->Column = 1;
        g.Grid->QSort();
        g.Grid->UnHideColumn(2);
        EXPECT_EQ(g.Column(0), (Texts{"2", "3", "1"}));
        EXPECT_EQ(g.Column(2), (Texts{"x", "y", "z"}));
        EXPECT_EQ(g.Column(3), (Texts{"q", "r", "p"}));
    }
}

// An automatic column decides the style from the first cell of each comparison, so "5" before "abc" is
// out of order as numbers and "abc" before "5" as texts; an event may answer anything. The adjacent-swap
// sort ends all the same, with every row still there.
TEST(GridSort, TheAdjacentSwapSortEndsWhateverTheComparisonAnswers)
{
    ExchangeGrid automatic(2, 4);
    automatic.SetColumn(1, {"abc", "5", "x"});
    automatic.Grid->GetSortSettings()->AutoFormat = true;
    automatic.Grid->SortByColumn(1);
    Texts texts = automatic.Column(1);
    std::sort(texts.begin(), texts.end());
    EXPECT_EQ(texts, (Texts{"5", "abc", "x"}));

    ExchangeGrid custom(2, 5);
    custom.SetColumn(1, {"d", "c", "b", "a"});
    custom.SetStyle(ssCustom);
    custom.Grid->OnCustomCompare = [](TObject*, const AnsiString&, const AnsiString&, int& res) { res = 1; };
    custom.Grid->SortByColumn(1);
    texts = custom.Column(1);
    std::sort(texts.begin(), texts.end());
    EXPECT_EQ(texts, (Texts{"a", "b", "c", "d"}));

    // A consistent comparison still gets every pass it needs: the first row comes up from the last.
    ExchangeGrid reversed(2, 8);
    reversed.SetColumn(1, {"g", "f", "e", "d", "c", "b", "a"});
    reversed.Grid->SortByColumn(1);
    EXPECT_EQ(reversed.Column(1), (Texts{"a", "b", "c", "d", "e", "f", "g"}));
}

// Row ranges and columns a program passes are numbers like any other: rows the grid does not have take
// no part (nothing is made for them), and a column far before the first costs no more than one.
TEST(GridSort, RowsOutsideTheGridTakeNoPartAndAColumnBeforeTheFirstCostsNothing)
{
    constexpr int kMin = -2147483647 - 1;
    constexpr int kMax = 2147483647;
    auto build = [](ExchangeGrid& g) { g.SetColumn(1, {"c", "a", "b"}); };

    ExchangeGrid range(3, 4);
    build(range);
    range.Grid->QuickSort(1, 1, kMax);
    EXPECT_EQ(range.Column(1), (Texts{"a", "b", "c"}));
    range.Grid->GetSortIndexes()->AddIndex(1, false);
    range.Grid->QuickSortIndexed(1, 1 << 30);
    EXPECT_EQ(range.Column(1), (Texts{"c", "b", "a"}));
    range.Grid->QuickSort(1, kMin, kMax);  // the fixed row's empty cell sorts first and stays
    EXPECT_EQ(range.Column(1, 0), (Texts{"", "a", "b", "c"}));
    EXPECT_EQ(range.Grid->GetRowCount(), 4);

    ExchangeGrid line(3, 4);
    build(line);
    for (const auto& [row1, row2] : std::vector<std::pair<int, int>>{{1, 1000000000}, {-1, 2}, {kMin, kMax}, {1, 4}}) {
        SCOPED_TRACE(row1);
        EXPECT_FALSE(line.Grid->SortLine(1, row1, row2));
        line.Grid->SortSwapRows(row1, row2);
        EXPECT_EQ(line.Column(1), (Texts{"c", "a", "b"}));
    }
    EXPECT_TRUE(line.Grid->SortLine(kMin, 1, 2)) << "tied up to column 1, which orders them";
    EXPECT_EQ(line.Column(1), (Texts{"a", "c", "b"}));

    ExchangeGrid full(3, 4);
    build(full);
    full.Grid->GetSortSettings()->Full = true;
    EXPECT_EQ(full.Grid->CompareLine(kMin, 1, 2), 1);
    full.Grid->GetSortSettings()->Column = kMin;
    full.Grid->QSort();
    EXPECT_EQ(full.Column(1), (Texts{"a", "b", "c"}));
    full.Grid->QUnSort();
    EXPECT_EQ(full.Column(1), (Texts{"c", "a", "b"}));
    full.Grid->QuickSortRowsRef(0, kMin, kMax);  // the order it keeps is the grid's order already
    EXPECT_EQ(full.Column(1), (Texts{"c", "a", "b"}));
}
