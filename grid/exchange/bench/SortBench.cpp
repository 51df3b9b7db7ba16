// Sorting, filtering and finding in a string grid of 1,000,000 rows (or the count given as the first
// argument; the second, the rounds a small grid's figures are the medians of): the grid's sort by a text column (locale collation) and by a numeric column, the filter
// test of every row, the search for a text only the last row holds. Beside each sort the tightest honest
// anchor: the same rows in two arrays, each row's key worked out once (the same collation key, the same
// number), the row numbers put in order by std::stable_sort over the keys (the same stable order), and
// both columns then put in that order at once; the ratio is the grid's time over the anchor's.
// The first round's figures are printed too, in wall and processor time (a loaded machine moves the
// first): the first sort of a process pays for memory touched the first time, and would pay for opening
// the collation had the grid not had it opened on a worker thread when it was made. Prints figures; asserts nothing. Needs a display or QT_QPA_PLATFORM=offscreen.
#include "framework/controls/Forms.h"
#include "framework/core/CollationKey.h"
#include "framework/core/TextCodec.h"
#include "grid/core/Rudiviz.h"
#include "grid/exchange/RowFilter.h"
#include "grid/exchange/RowSort.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <numeric>
#include <random>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

const char* const Words[] = {"kiln", "Steam", "vapour", "Äsche", "oak", "beech", "Œuvre", "larch", "ash", "Élan"};

AnsiString TextFor(std::mt19937& random)
{
    AnsiString text = Words[random() % 10];
    text += " ";
    text += std::to_string(random() % 100000);
    return text;
}

}  // namespace

int main(int argc, char** argv)
{
    Application->Initialize();
    const int rows = argc > 1 ? std::atoi(argv[1]) : 1000000;
    // A small grid sorts in milliseconds: its figures are the medians of rounds.
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : (rows <= 100000 ? 51 : 1);
    auto form = std::make_unique<TForm>(nullptr);
    form->SetBounds(0, 0, 800, 600);
    auto* grid = new TVedIvuzedOvuv(form.get());
    grid->SetParent(form.get());
    grid->SetColCount(3);
    grid->SetRowCount(rows + 1);
    grid->GetSortSettings()->Full = false;

    std::mt19937 random(7);
    std::vector<AnsiString> texts(static_cast<size_t>(rows));
    std::vector<AnsiString> numbers(static_cast<size_t>(rows));
    for (int row = 0; row < rows; ++row) {
        texts[static_cast<size_t>(row)] = WideToAnsi(Utf8ToWide(TextFor(random)));
        numbers[static_cast<size_t>(row)] = std::to_string(random() % 1000000) + "." + std::to_string(random() % 100);
        grid->SetGridCell(1, row + 1, texts[static_cast<size_t>(row)]);
        grid->SetGridCell(2, row + 1, numbers[static_cast<size_t>(row)]);
    }
    grid->SetGridCell(1, rows, "needle in the last row");
    texts.back() = "needle in the last row";

    grid->OnGetFormat = [&](TObject*, int col, TSortStyle& style, AnsiString&, AnsiString&) {
        style = col == 1 ? ssAnsiAlphaCase : ssNumeric;
    };
    std::printf("rows: %d%s\n", rows, rounds > 1 ? (", median of " + std::to_string(rounds) + " rounds").c_str() : "");

    // The anchor: keys worked out once, the row numbers sorted stably by them, both columns moved into
    // that order at once. Gives the seconds; `sorted` gets the sorted column `by`.
    // The columns as the grid holds them before a sort, so the anchor starts from the same order.
    auto column = [&](int col) {
        std::vector<AnsiString> cells(static_cast<size_t>(rows));
        for (int row = 1; row <= rows; ++row)
            cells[static_cast<size_t>(row - 1)] = grid->GetCellEx(col, row);
        return cells;
    };
    auto anchor = [&](std::vector<AnsiString> first, std::vector<AnsiString> second, bool byFirst, auto key, auto less,
                      std::vector<AnsiString>& sorted) {
        const std::vector<AnsiString>& by = byFirst ? first : second;
        const Clock::time_point from = Clock::now();
        using TKey = decltype(key(by.front()));
        std::vector<TKey> keys;
        keys.reserve(by.size());
        for (const AnsiString& text : by)
            keys.push_back(key(text));
        std::vector<int> order(by.size());
        std::iota(order.begin(), order.end(), 0);
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            return less(keys[static_cast<size_t>(a)], keys[static_cast<size_t>(b)]);
        });
        std::vector<AnsiString> firstSorted(first.size());
        std::vector<AnsiString> secondSorted(second.size());
        for (size_t k = 0; k < order.size(); ++k) {
            firstSorted[k] = std::move(first[static_cast<size_t>(order[k])]);
            secondSorted[k] = std::move(second[static_cast<size_t>(order[k])]);
        }
        const double seconds = Seconds(from);
        sorted = byFirst ? std::move(firstSorted) : std::move(secondSorted);
        return seconds;
    };
    auto report = [](const char* what, double grid, double keyed) {
        std::printf("%s: grid %.4f s, keyed sort and one permutation %.4f s, ratio %.2f\n", what, grid, keyed,
                    grid / keyed);
    };
    // Made at the anchor's first key, so that the grid's first text sort is the process's first use of the
    // collation, as a user's first sort is.
    std::unique_ptr<TCollationKeys> collation;
    auto textKey = [&](const AnsiString& text) {
        if (!collation)
            collation = std::make_unique<TCollationKeys>(false);
        AnsiString key;
        collation->Append(text, key);
        return key;
    };
    auto textLess = [](const AnsiString& a, const AnsiString& b) { return a < b; };
    struct TNumberKey {
        double Value;
        bool Failed;
    };
    auto numberKey = [](const AnsiString& text) {
        TNumberKey key{0, false};
        key.Value = SortNumber(text, AnsiString(), AnsiString(), false, key.Failed);
        return key;
    };
    auto numberLess = [](const TNumberKey& a, const TNumberKey& b) { return !(a.Failed && b.Failed) && a.Value < b.Value; };

    // Each sort in rounds from the same order (the grid's columns put back between them), the medians.
    auto median = [](std::vector<double> values) {
        std::sort(values.begin(), values.end());
        return values[values.size() / 2];
    };
    auto measure = [&](int col, const char* what, auto key, auto less) {
        grid->GetSortSettings()->Column = col;
        const std::vector<AnsiString> before1 = column(1), before2 = column(2);
        std::vector<double> gridTimes, anchorTimes;
        double firstProcessor = 0;
        std::vector<AnsiString> sorted;
        for (int round = 0; round < rounds; ++round) {
            if (round > 0)
                for (int row = 1; row <= rows; ++row) {
                    grid->SetGridCell(1, row, before1[static_cast<size_t>(row - 1)]);
                    grid->SetGridCell(2, row, before2[static_cast<size_t>(row - 1)]);
                }
            const std::clock_t processor = std::clock();
            const Clock::time_point start = Clock::now();
            grid->QSort();
            gridTimes.push_back(Seconds(start));
            if (round == 0)
                firstProcessor = static_cast<double>(std::clock() - processor) / CLOCKS_PER_SEC;
            anchorTimes.push_back(anchor(before1, before2, col == 1, key, less, sorted));
        }
        report(what, median(gridTimes), median(anchorTimes));
        if (rounds > 1)
            std::printf("  the first of these sorts in the process: grid %.4f s (processor time %.4f s), keyed sort %.4f s\n",
                        gridTimes.front(), firstProcessor, anchorTimes.front());
        else  // a loaded machine moves the wall time of a single sort more than its processor time
            std::printf("  processor time of the grid's sort: %.4f s\n", firstProcessor);
        for (int row = 1; row <= rows; ++row)
            if (grid->GetCellEx(col, row) != sorted[static_cast<size_t>(row - 1)]) {
                std::printf("the grid's order differs from the anchor's at row %d\n", row);
                break;
            }
    };
    measure(1, "sort by text column (locale collation)", textKey, textLess);
    measure(2, "sort by numeric column", numberKey, numberLess);

    Clock::time_point start = Clock::now();
    grid->QUnSort();
    std::printf("back to the order before sorting: %.2f s\n", Seconds(start));

    TFilterData* condition = grid->GetFilter()->Add();
    condition->Column = 1;
    condition->Condition = "kiln*|oak*";
    TFilterData* range = grid->GetFilter()->Add();
    range->Column = 2;
    range->Condition = ">=500000";
    start = Clock::now();
    const TRowFilter filter(*grid->GetFilter());
    const std::vector<int> failing =
        filter.FailingRows(1, rows, [&](int row) { return grid->MatchFilter(row); }, nullptr);
    std::printf("filter test of every row (2 conditions): %.2f s, %zu rows fail\n", Seconds(start), failing.size());

    start = Clock::now();
    const TPoint found = grid->FindFirst("needle", TFindParameters{});
    std::printf("find the last row's text (column by column, case-insensitive): %.2f s, found at (%d, %d)\n",
                Seconds(start), found.X, found.Y);

    start = Clock::now();
    grid->SetFilterActive(true);
    std::printf("filtering switched on (failing rows hidden): %.2f s, %d rows shown\n", Seconds(start),
                grid->GetRowCount() - 1);
    start = Clock::now();
    grid->SetFilterActive(false);
    std::printf("filtering switched off (every row back): %.2f s, %d rows shown\n", Seconds(start),
                grid->GetRowCount() - 1);
    return 0;
}
