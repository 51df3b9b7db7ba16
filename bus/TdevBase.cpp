// The bus's status names and its number grammar, shared by the frames, their configuration files and
// the worker.

#include "bus/TdevBase.h"

#include <charconv>
#include <cmath>
#include <limits>

// Checks the bus's number text by hand before converting it, so the grammar rather than the
// library decides what passes; a status picks its name by its low bits, 0x83 giving entry 3,
// "TIME_OUT".
const AnsiString ErrorNames[6] = {"", "CHESK_SUM", "MNEMONIK", "TIME_OUT", "PROTOCOL", "FORMAT"};

// On refusal value is left untouched, since it is assigned only after the last check.
bool TryBusStrToFloat(const AnsiString& text, float& value)
{
    std::size_t begin = 0;
    std::size_t end = text.size();
    auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (begin < end && blank(text[begin]))
        ++begin;
    while (end > begin && blank(text[end - 1]))
        --end;
    std::size_t i = begin;
    bool negative = false;
    if (i < end && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    // The sign stays outside the converted range because from_chars takes no leading "+"; it is
    // applied at the end.
    std::size_t numberStart = i;
    int digits = 0;
    while (i < end && text[i] >= '0' && text[i] <= '9') {
        ++i;
        ++digits;
    }
    if (i < end && text[i] == '.') {
        ++i;
        while (i < end && text[i] >= '0' && text[i] <= '9') {
            ++i;
            ++digits;
        }
    }
    // Digits on both sides of the point count together, so "5." and ".5" pass while "-", "." and
    // "nan" fail.
    if (digits == 0)
        return false;
    if (i < end && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < end && (text[i] == '+' || text[i] == '-'))
            ++i;
        int exponentDigits = 0;
        while (i < end && text[i] >= '0' && text[i] <= '9') {
            ++i;
            ++exponentDigits;
        }
        if (exponentDigits == 0)
            return false;
    }
    if (i != end)
        return false;
    double number = 0;
    auto result = std::from_chars(text.data() + numberStart, text.data() + end, number);
    if (result.ec != std::errc() || result.ptr != text.data() + end)
        return false;
    // Checked as a double before narrowing: "1e39" converts, yet exceeds a float's range.
    if (!std::isfinite(number) || std::fabs(number) > std::numeric_limits<float>::max())
        return false;
    value = static_cast<float>(negative ? -number : number);
    return true;
}
