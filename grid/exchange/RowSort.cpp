// The row sorting engine and the text rules of the sort styles.
#include "grid/exchange/RowSort.h"

#include "grid/support/Gxutil.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <string_view>

void QuickSortRowRange(const TRowSortSteps& steps, int left, int right)
{
    while (left < right) {
        int i = left;
        int j = right;
        steps.SetPivot(left + (right - left) / 2);
        const int pivot = steps.PivotRow;
        do {
            while (steps.Compare(pivot, i) == steps.OutOfOrder && i < right)
                ++i;
            while (steps.Compare(j, pivot) == steps.OutOfOrder && left < j)
                --j;
            if (i <= j) {
                if (i != j && (steps.SwapEqual || steps.Compare(i, j) != 0))
                    steps.Swap(i, j);
                ++i;
                --j;
            }
        } while (i <= j);
        // The two parts are disjoint, so the order they are sorted in changes nothing.
        if (j - left < right - i) {
            QuickSortRowRange(steps, left, j);
            left = i;
        } else {
            QuickSortRowRange(steps, i, right);
            right = j;
        }
    }
}

void ApplySortOrder(const std::vector<int>& order, int first, const std::function<void(int row1, int row2)>& swap)
{
    const size_t count = order.size();
    // at[place]: the item now at the place; place[item]: where the item is now.
    std::vector<int> at(count);
    std::vector<int> place(count, -1);
    // An order naming a place outside the range, or one place twice, would read past the lists: it moves
    // no row.
    for (const int wanted : order) {
        if (wanted < 0 || static_cast<size_t>(wanted) >= count || place[static_cast<size_t>(wanted)] >= 0)
            return;
        place[static_cast<size_t>(wanted)] = 0;
    }
    for (size_t k = 0; k < count; ++k)
        at[k] = place[k] = static_cast<int>(k);
    for (size_t k = 0; k < count; ++k) {
        const int wanted = order[k];
        const int from = place[static_cast<size_t>(wanted)];
        if (from == static_cast<int>(k))
            continue;
        swap(first + static_cast<int>(k), first + from);
        const int displaced = at[k];
        at[static_cast<size_t>(from)] = displaced;
        place[static_cast<size_t>(displaced)] = from;
        at[k] = wanted;
        place[static_cast<size_t>(wanted)] = static_cast<int>(k);
    }
}

int CompareBytes(const AnsiString& a, const AnsiString& b)
{
    const int c = a.compare(b);  // char_traits<char> compares as unsigned char
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

int CompareAlphaNoCase(const AnsiString& a, const AnsiString& b)
{
    const size_t n = std::min(a.size(), b.size());
    for (size_t k = 0; k < n; ++k) {
        unsigned char x = static_cast<unsigned char>(a[k]);
        unsigned char y = static_cast<unsigned char>(b[k]);
        if (x >= 'a' && x <= 'z')
            x = static_cast<unsigned char>(x - 32);
        if (y >= 'a' && y <= 'z')
            y = static_cast<unsigned char>(y - 32);
        if (x != y)
            return x < y ? -1 : 1;
    }
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    return CompareBytes(a, b);
}

namespace {

void DeleteFirst(AnsiString& text, const AnsiString& part)
{
    if (part.empty())
        return;
    const size_t at = text.find(part);
    if (at != AnsiString::npos)
        text.erase(at, part.size());
}

}  // namespace

namespace {

// The runtime's strict conversion (Val) read straight from a cell's bytes, the character at `point`
// taken for the decimal point: the same value, or the same digits read before an error, without making
// the normalised copies Val makes. A number longer than the room here gives false, and the caller takes
// the way through Val.
bool ReadPlainNumber(std::string_view s, size_t point, double& value, bool& failed)
{
    char normal[64];
    size_t length = 0;
    if (s.size() + 2 > sizeof normal)
        return false;
    size_t i = 0;
    const size_t n = s.size();
    double digitsRead = 0;
    auto fail = [&](size_t) {
        value = digitsRead;
        failed = true;
        return true;
    };
    auto isDigit = [&](size_t k) { return k < n && s[k] >= '0' && s[k] <= '9'; };
    while (i < n && s[i] == ' ')
        ++i;
    if (i < n && (s[i] == '+' || s[i] == '-')) {
        if (s[i] == '-')
            normal[length++] = '-';
        ++i;
    }
    int digits = 0;
    std::uint64_t whole = 0;  // the digits as one integer, exact up to 19 of them
    auto readDigits = [&] {
        for (; isDigit(i); ++i, ++digits) {
            digitsRead = digitsRead * 10 + (s[i] - '0');
            whole = whole * 10 + static_cast<std::uint64_t>(s[i] - '0');
            normal[length++] = s[i];
        }
    };
    const size_t mantissa = length;
    readDigits();
    int decimals = 0;
    if (i < n && (s[i] == '.' || i == point)) {
        normal[length++] = '.';
        ++i;
        const int before = digits;
        readDigits();
        decimals = digits - before;
    }
    if (digits == 0)
        return fail(i);
    if (i == n && digits <= 15) {
        // Up to 15 digits the integer and the power of ten are exact doubles, so their quotient, rounded
        // once, is the conversion's own correctly rounded value.
        static constexpr double Powers[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
        const double magnitude = static_cast<double>(whole) / Powers[decimals];
        value = normal[0] == '-' ? -magnitude : magnitude;
        failed = false;
        return true;
    }
    bool negativeExponent = false;
    if (i < n && (s[i] == 'e' || s[i] == 'E')) {
        normal[length++] = 'e';
        ++i;
        if (i < n && (s[i] == '+' || s[i] == '-')) {
            negativeExponent = s[i] == '-';
            normal[length++] = s[i++];
        }
        if (!isDigit(i))
            return fail(i);
        while (isDigit(i))
            normal[length++] = s[i++];
    }
    if (i != n)
        return fail(i);
    // As the conversion under Val: "1." reads as "1", "-.5" and ".5" with a zero before the point.
    std::string_view number(normal, length);
    if (normal[length - 1] == '.')
        number.remove_suffix(1);
    if (normal[mantissa] == '.') {
        std::memmove(normal + mantissa + 1, normal + mantissa, length - mantissa);
        normal[mantissa] = '0';
        number = std::string_view(normal, number.size() + 1);
    }
    double parsed = 0;
    const auto result = std::from_chars(number.data(), number.data() + number.size(), parsed);
    if (result.ec == std::errc::result_out_of_range && negativeExponent) {
        // Too small to hold is zero; too large is not a value a double can take.
        value = normal[0] == '-' ? -0.0 : 0.0;
        failed = false;
        return true;
    }
    if (result.ec != std::errc() || result.ptr != number.data() + number.size())
        return fail(n);
    value = parsed;
    failed = false;
    return true;
}

}  // namespace

double SortNumber(const AnsiString& text, const AnsiString& prefix, const AnsiString& suffix, bool financial,
                  bool& failed, const TFormatSettings& settings)
{
    // A text without the prefix, the suffix or (financial) thousand separators is read where it lies (with
    // a decimal separator that cannot be read as part of a number's other pieces).
    const char separator = settings.DecimalSeparator;
    const bool plainSeparator = std::strchr(" +-eE0123456789", separator) == nullptr || separator == '\0';
    if (plainSeparator && (prefix.empty() || text.find(prefix) == AnsiString::npos) &&
        (suffix.empty() || text.find(suffix) == AnsiString::npos) &&
        (!financial || text.find(settings.ThousandSeparator) == AnsiString::npos)) {
        const size_t point = separator != '.' ? text.find(separator) : AnsiString::npos;
        double value = 0;
        if (ReadPlainNumber(text, point, value, failed)) {
            if (failed && text.empty()) {
                failed = false;
                return 0;
            }
            return value;
        }
    }
    AnsiString work = text;
    DeleteFirst(work, suffix);
    DeleteFirst(work, prefix);
    if (financial)
        work.erase(std::remove(work.begin(), work.end(), settings.ThousandSeparator), work.end());
    if (settings.DecimalSeparator != '.') {
        const size_t at = work.find(settings.DecimalSeparator);
        if (at != AnsiString::npos)
            work[at] = '.';
    }
    double value = 0;
    int code = 0;
    Val(work, value, code);
    failed = code != 0;
    if (failed && text.empty()) {
        failed = false;
        return 0;
    }
    return value;
}

int CompareSortNumbers(const AnsiString& a, const AnsiString& b, const AnsiString& prefix, const AnsiString& suffix,
                       bool financial, const TFormatSettings& settings)
{
    bool failedA = false;
    bool failedB = false;
    const double x = SortNumber(a, prefix, suffix, financial, failedA, settings);
    const double y = SortNumber(b, prefix, suffix, financial, failedB, settings);
    if (failedA && failedB)
        return 0;
    return x < y ? -1 : (x > y ? 1 : 0);
}

bool LooksLikeSortDate(const AnsiString& text, const TFormatSettings& settings)
{
    const size_t at = text.find(settings.DateSeparator);
    if (at == AnsiString::npos)
        return false;
    const size_t position = at + 1;  // counted from 1
    auto isDigit = [&](size_t k) { return text[k] >= '0' && text[k] <= '9'; };
    return position >= 2 && position <= 3 && position < text.size() && isDigit(at - 1) && isDigit(at + 1);
}

namespace {

template <typename Convert>
double DateOrZero(const AnsiString& text, Convert convert)
{
    if (text.empty())
        return 0;
    try {
        return convert(text);
    } catch (const Exception&) {
        return 0;
    }
}

}  // namespace

double SortDate(const AnsiString& text)
{
    return DateOrZero(text, [](const AnsiString& t) { return static_cast<double>(StrToDateTime(t)); });
}

double SortShortDateEU(const AnsiString& text)
{
    return DateOrZero(text, [](const AnsiString& t) { return static_cast<double>(StrToShortDateEU(t)); });
}

double SortShortDateUS(const AnsiString& text)
{
    return DateOrZero(text, [](const AnsiString& t) { return static_cast<double>(StrToShortdateUS(t)); });
}
