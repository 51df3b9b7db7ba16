// The string grid's row filter: the conditions of its Filter collection tested against one row, and the
// rows of a range that fail them. The grid supplies the cell texts; hiding the failed rows is the grid's.
#pragma once

#include "grid/core/GridSettings.h"

#include <functional>
#include <vector>

class TRowFilter {
public:
    // The text of the tested row's cell in a column, as the condition's Data asks for it.
    using TCellText = std::function<AnsiString(int col, TFilterCells data)>;

    explicit TRowFilter(const TFilter& conditions) : FConditions(conditions) {}

    // Conditions in collection order, each result combined by its Operation; a failing foSHORT condition
    // ends the test at once. A condition whose evaluation raises counts as not matched. No conditions:
    // every row passes.
    bool Matches(const TCellText& cellText) const;
    // Rows first..last (ascending) for which passes is false. progress, when set, gets the percentage of
    // rows tested after each row (rounded halves to even) and 100 once more at the end.
    std::vector<int> FailingRows(int first, int last, const std::function<bool(int row)>& passes,
                                 const std::function<void(int percent)>& progress) const;

    // The text a condition tests: the prefix removed when the text begins with it, the suffix when its
    // first occurrence ends the text.
    static AnsiString StripAffixes(const AnsiString& text, const AnsiString& prefix, const AnsiString& suffix);

private:
    const TFilter& FConditions;
};
