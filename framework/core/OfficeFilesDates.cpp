// Dates in workbooks: which number formats show a date or a time, and the date a serial number stands for
// in either of the workbook date systems.
#include "framework/core/OfficeFiles.h"

#include <cmath>

namespace {

// Format codes are short (a spreadsheet program takes 255 characters); a longer one is not looked into.
constexpr size_t MaxDateFormatCodeLength = 1024;

// The last serial day number of 9999-12-31 as a date-time value, plus one.
constexpr double DateTimeEnd = 2958466;

// Days from 1899-12-30 to 1904-01-01, the day 0 of the 1904 date system.
constexpr double Date1904Delta = 1462;

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool IsDatePart(char c)
{
    c = Lower(c);
    return c == 'd' || c == 'm' || c == 'y' || c == 'h' || c == 's';
}

// "[h]", "[mm]", "[ss]": an elapsed time, counted past the day.
bool IsElapsedTime(const AnsiString& inside)
{
    if (inside.empty())
        return false;
    const char first = Lower(inside[0]);
    if (first != 'h' && first != 'm' && first != 's')
        return false;
    for (char c : inside)
        if (Lower(c) != first)
            return false;
    return true;
}

}  // namespace

bool IsDateFormatId(unsigned id)
{
    return (id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47) || (id >= 50 && id <= 58) ||
           (id >= 71 && id <= 81);
}

bool IsDateFormatCode(const AnsiString& code)
{
    if (code.size() > MaxDateFormatCodeLength)
        return false;
    for (size_t i = 0; i < code.size(); ++i) {
        const char c = code[i];
        if (c == '"') {
            // A quoted text: its letters are shown as they are.
            const size_t end = code.find('"', i + 1);
            if (end == AnsiString::npos)
                return false;
            i = end;
        } else if (c == '\\' || c == '_' || c == '*') {
            // An escaped character, the width of a character or a fill character.
            ++i;
        } else if (c == '[') {
            // A colour, a condition or a locale, or an elapsed time.
            const size_t end = code.find(']', i + 1);
            if (end == AnsiString::npos)
                return false;
            if (IsElapsedTime(code.substr(i + 1, end - i - 1)))
                return true;
            i = end;
        } else if (IsDatePart(c)) {
            return true;
        }
    }
    return false;
}

bool SheetSerialToDateTime(double serial, bool date1904, TDateTime& value)
{
    if (!std::isfinite(serial) || serial < 0)
        return false;
    // Below 1 the serial is a time of day alone, whatever the date system.
    double dateTime = serial;
    if (serial >= 1) {
        if (date1904)
            dateTime = serial + Date1904Delta;
        else if (serial < 60)
            // Before the day that never was, the serials run one day behind the calendar.
            dateTime = serial + 1;
        else if (serial < 61)
            return false;
    }
    if (dateTime >= DateTimeEnd)
        return false;
    value = dateTime;
    return true;
}
