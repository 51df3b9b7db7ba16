// The string grid's row sorting engine and the text rules its sort styles compare by.
// The engine is a bounded Hoare quicksort over a range of rows with the pivot copied aside: the grid's
// comparisons are not transitive (a column decides its style from one cell, failed numbers keep partial
// values), so no library sort may see them; the bounded inner loops keep every index inside the range
// whatever the comparator answers.
#pragma once

#include "framework/core/SysUtils.h"

#include <algorithm>
#include <functional>
#include <vector>

struct TRowSortSteps {
    // -1, 0 or 1 for two rows; either row may be PivotRow.
    std::function<int(int row1, int row2)> Compare;
    std::function<void(int row1, int row2)> Swap;
    // Copies the row aside as the pivot of the next partition.
    std::function<void(int row)> SetPivot;
    int PivotRow = -1;
    // The comparison answer that means the first row belongs after the second.
    int OutOfOrder = 1;
    // Exchange rows that compare equal too (the indexed sort does, the others do not).
    bool SwapEqual = false;
};

// Sorts rows left..right. Partitions are the classic ones (middle row as pivot, i stops at i < right, j
// at left < j); the smaller part recurses and the larger is looped over, so the depth stays logarithmic.
void QuickSortRowRange(const TRowSortSteps& steps, int left, int right);

// Sorts items by a merge sort that moves them, so the comparisons read neighbouring memory. The sort is
// stable (items that compare equal keep their order) and makes about n x log2(n) comparisons.
// outOfOrder(a, b) is true when item a belongs after item b; it may change the items (a key worked out
// when first needed). Whatever it answers, every index stays in range and every item stays, so a
// comparison that is not transitive does no harm.
template <typename T, typename OutOfOrder>
void StableSortItems(std::vector<T>& items, OutOfOrder&& outOfOrder)
{
    const int count = static_cast<int>(items.size());
    if (count < 2)
        return;
    std::vector<T> scratch(items);
    // Sorts src[from, to) into dst[from, to); both hold the same items there on entry.
    auto sort = [&](auto& self, std::vector<T>& src, std::vector<T>& dst, int from, int to) -> void {
        if (to - from < 2)
            return;
        const int middle = from + (to - from) / 2;
        self(self, dst, src, from, middle);
        self(self, dst, src, middle, to);
        int left = from;
        int right = middle;
        for (int k = from; k < to; ++k) {
            const bool takeLeft = left < middle && (right >= to || !outOfOrder(src[static_cast<size_t>(left)],
                                                                                 src[static_cast<size_t>(right)]));
            dst[static_cast<size_t>(k)] = std::move(src[static_cast<size_t>(takeLeft ? left++ : right++)]);
        }
    };
    sort(sort, scratch, items, 0, count);
}

// The order of `count` places under StableSortItems: entry k is the place whose item goes to place k.
template <typename OutOfOrder>
std::vector<int> StableSortOrder(int count, OutOfOrder&& outOfOrder)
{
    std::vector<int> order(static_cast<size_t>(std::max(count, 0)));
    for (int k = 0; k < count; ++k)
        order[static_cast<size_t>(k)] = k;
    StableSortItems(order, [&](int a, int b) { return outOfOrder(a, b); });
    return order;
}

// Puts rows first..first+order.size()-1 into `order` (entry k: the offset of the row that goes to place
// first+k) with at most one exchange per row; an order that is no permutation of the places moves none.
void ApplySortOrder(const std::vector<int>& order, int first, const std::function<void(int row1, int row2)>& swap);

// ---- Text rules of the sort styles -------------------------------------------------------------

// Unsigned byte comparison, a proper prefix being the smaller; -1, 0 or 1.
int CompareBytes(const AnsiString& a, const AnsiString& b);
// a to z upper-cased, ties broken by the unchanged bytes.
int CompareAlphaNoCase(const AnsiString& a, const AnsiString& b);
// A number as the numeric styles read it: the suffix's and then the prefix's first occurrence removed,
// with financial every thousand separator too, the first decimal separator made ".", then read with the
// runtime's strict conversion. On a conversion error the value is the digits read before the error
// (no sign, no decimal scaling) and failed is set; an empty text is 0 without error.
double SortNumber(const AnsiString& text, const AnsiString& prefix, const AnsiString& suffix, bool financial,
                  bool& failed, const TFormatSettings& settings = GetFormatSettings());
// Two cells by their numbers; 0 when both fail.
int CompareSortNumbers(const AnsiString& a, const AnsiString& b, const AnsiString& prefix, const AnsiString& suffix,
                       bool financial, const TFormatSettings& settings = GetFormatSettings());
// Whether an automatic column reads the text as a date: the date separator at position 2 or 3, not
// last, with a digit on each side.
bool LooksLikeSortDate(const AnsiString& text, const TFormatSettings& settings = GetFormatSettings());
// Date values of the date styles; a text that is empty or does not convert counts as 0.
double SortDate(const AnsiString& text);
double SortShortDateEU(const AnsiString& text);
double SortShortDateUS(const AnsiString& text);
