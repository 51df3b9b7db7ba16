// Number formatting with a pattern from outside: the value comes first, the pattern after it.
#include "fuzz/FuzzTarget.h"

#include "framework/core/SysUtils.h"

#include <cstring>

VD_FUZZ_TARGET(format_float)
{
    if (size < sizeof(double))
        return 0;
    double value = 0;
    std::memcpy(&value, data, sizeof value);
    const AnsiString pattern(reinterpret_cast<const char*>(data) + sizeof value, size - sizeof value);
    try {
        FormatFloat(pattern, value);
    } catch (const Exception&) {
    }
    try {
        StrToFloat(pattern);
    } catch (const Exception&) {
    }
    return 0;
}
