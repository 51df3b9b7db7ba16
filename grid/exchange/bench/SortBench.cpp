// Sorting, filtering and finding in a string grid of 1,000,000 rows (or the count given as the first
// argument): the grid's sort by a text column (locale collation) and by a numeric column, the filter
// test of every row, the search for a text only the last row holds; beside them std::stable_sort over the
// same strings with the same comparisons, which shows what reading the cells and moving the rows costs.
// The comparison counts are those of the grid's ordering engine and of std::stable_sort over the same
// texts with the same comparison.
// Prints figures; asserts nothing. Needs a display or QT_QPA_PLATFORM=offscreen.
#include "framework/controls/Forms.h"
#include "framework/core/TextCodec.h"
#include "grid/core/Rudiviz.h"
#include "grid/exchange/RowFilter.h"
#include "grid/exchange/RowSort.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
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
    std::printf("rows: %d\n", rows);

    // The grid's engine orders by the same comparison as the anchor; counting it on the bare texts gives
    // the grid's count, since the grid compares the same cells in the same order.
    auto engineComparisons = [](const std::vector<AnsiString>& values, auto compare) {
        long long count = 0;
        StableSortOrder(static_cast<int>(values.size()), [&](int a, int b) {
            ++count;
            return compare(values[static_cast<size_t>(b)], values[static_cast<size_t>(a)]);
        });
        return count;
    };
    auto textLess = [](const AnsiString& a, const AnsiString& b) { return AnsiCompareStr(a, b) < 0; };
    auto numberLess = [](const AnsiString& a, const AnsiString& b) {
        return CompareSortNumbers(a, b, AnsiString(), AnsiString(), false) < 0;
    };
    auto report = [](const char* what, double grid, double plain, long long gridCount, long long plainCount) {
        std::printf("%s: grid %.2f s, std::stable_sort %.2f s, ratio %.2f; comparisons %lld and %lld\n", what, grid,
                    plain, grid / plain, gridCount, plainCount);
    };

    grid->GetSortSettings()->Column = 1;
    auto start = Clock::now();
    grid->QSort();
    const double gridText = Seconds(start);

    long long plainComparisons = 0;
    std::vector<AnsiString> plain = texts;
    start = Clock::now();
    std::stable_sort(plain.begin(), plain.end(), [&](const AnsiString& a, const AnsiString& b) {
        ++plainComparisons;
        return textLess(a, b);
    });
    const double plainText = Seconds(start);
    start = Clock::now();
    const long long engineTextComparisons = engineComparisons(texts, textLess);
    std::printf("the grid's ordering engine alone over the same texts: %.2f s\n", Seconds(start));
    report("sort by text column (locale collation)", gridText, plainText, engineTextComparisons, plainComparisons);
    if (grid->GetCellEx(1, 1) != plain.front() || grid->GetCellEx(1, rows) != plain.back())
        std::printf("the grid's text order differs from the anchor's\n");

    grid->GetSortSettings()->Column = 2;
    plainComparisons = 0;
    start = Clock::now();
    grid->QSort();
    const double gridNumber = Seconds(start);

    plain = numbers;
    start = Clock::now();
    std::stable_sort(plain.begin(), plain.end(), [&](const AnsiString& a, const AnsiString& b) {
        ++plainComparisons;
        return numberLess(a, b);
    });
    const double plainNumber = Seconds(start);
    report("sort by numeric column", gridNumber, plainNumber, engineComparisons(numbers, numberLess),
           plainComparisons);

    start = Clock::now();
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
