// The string grid's row sorting engine and the text rules its sort styles compare by.
// The engine is a bounded Hoare quicksort over a range of rows with the pivot copied aside: the grid's
// comparisons are not transitive (a column decides its style from one cell, failed numbers keep partial
// values), so no library sort may see them; the bounded inner loops keep every index inside the range
// whatever the comparator answers.
#pragma once

#include "framework/core/SysUtils.h"

#include <functional>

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
