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

// The order of `count` items under a merge sort: entry k is the item that goes to place k. The sort is
// stable (items that compare equal keep their order) and makes about count x log2(count) comparisons.
// outOfOrder(a, b) is true when item a belongs after item b. Whatever it answers, every index stays in
// range and the result is a permutation, so a comparison that is not transitive does no harm.
template <typename OutOfOrder>
std::vector<int> StableSortOrder(int count, OutOfOrder&& outOfOrder)
{
    std::vector<int> order(static_cast<size_t>(std::max(count, 0)));
    for (int k = 0; k < count; ++k)
        order[static_cast<size_t>(k)] = k;
    std::vector<int> scratch(order);
    // Sorts src[from, to) into dst[from, to); dst holds the same items on entry.
    auto sort = [&](auto& self, std::vector<int>& src, std::vector<int>& dst, int from, int to) -> void {
        if (to - from < 2)
            return;
        const int middle = from + (to - from) / 2;
        self(self, dst, src, from, middle);
        self(self, dst, src, middle, to);
        int left = from;
        int right = middle;
        for (int k = from; k < to; ++k) {
            if (left < middle && (right >= to || !outOfOrder(src[static_cast<size_t>(left)], src[static_cast<size_t>(right)])))
                dst[static_cast<size_t>(k)] = src[static_cast<size_t>(left++)];
            else
                dst[static_cast<size_t>(k)] = src[static_cast<size_t>(right++)];
        }
    };
    sort(sort, scratch, order, 0, count);
    return order;
}

// Puts rows first..first+order.size()-1 into `order` (entry k: the offset of the row that goes to place
// first+k) with at most one exchange per row.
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
