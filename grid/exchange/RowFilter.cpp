// The row filter of the string grid.
#include "grid/exchange/RowFilter.h"

#include "framework/core/MathUtils.h"
#include "grid/support/Gxutil.h"

// Tests cell texts against the filter's conditions and collects the rows that fail. Matches
// decides one row, passing each cell text through StripAffixes before the comparison. FailingRows
// only walks the range and leaves the verdict to the passes callback. Neither changes the
// conditions.
AnsiString TRowFilter::StripAffixes(const AnsiString& text, const AnsiString& prefix, const AnsiString& suffix)
{
    AnsiString result = text;
    if (!prefix.empty() && result.compare(0, prefix.size(), prefix) == 0)
        result.erase(0, prefix.size());
    if (!suffix.empty() && result.size() >= suffix.size()) {
        const size_t at = result.find(suffix);
        if (at != AnsiString::npos && at == result.size() - suffix.size())
            result.erase(at);
    }
    return result;
}

bool TRowFilter::Matches(const TCellText& cellText) const
{
    // The first condition combines with this true: foAND then yields its own match, foXOR the
    // opposite.
    bool result = true;
    for (int k = 0; k < FConditions.GetCount(); ++k) {
        const TFilterData& condition = *FConditions.GetItems(k);
        const AnsiString text =
            StripAffixes(cellText(condition.Column, condition.Data), condition.Prefix, condition.Suffix);
        bool matched = false;
        try {
            matched = MatchStrEx(condition.Condition, text, condition.CaseSensitive);
        } catch (const Exception&) {
            matched = false;
        }
        // Strictly left to right, without precedence: foNONE, foOR, foAND give (A or B) and C.
        switch (condition.Operation) {
        case foSHORT:
            if (!matched)
                return false;
            // A matched foSHORT discards the result so far.
            result = true;
            break;
        case foNONE: result = matched; break;
        case foAND: result = result && matched; break;
        case foXOR: result = result != matched; break;
        case foOR: result = result || matched; break;
        }
    }
    return result;
}

std::vector<int> TRowFilter::FailingRows(int first, int last, const std::function<bool(int row)>& passes,
                                         const std::function<void(int percent)>& progress) const
{
    std::vector<int> failing;
    // A reversed range such as 3..2 gives 0: nothing is tested or reported.
    const int total = last - first + 1;
    int tested = 0;
    for (int row = first; row <= last; ++row) {
        if (!passes(row))
            failing.push_back(row);
        ++tested;
        // With 8 rows, the first reports 12 (from 12.5), the third 38 (from 37.5).
        if (progress && total > 0)
            progress(static_cast<int>(Round(static_cast<double>(tested) / total * 100)));
    }
    if (progress && total > 0)
        progress(100);
    return failing;
}
