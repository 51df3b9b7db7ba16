// Index ranges given as a first place and a count, as callers pass them.
#pragma once

#include <cstdint>
#include <limits>

// The last of count places from first. A count reaching past the int range ends at its end, and one
// before it at its start: callers clip the result to their rows or columns anyway.
inline int LastOf(int first, int count)
{
    const std::int64_t last = std::int64_t{first} + count - 1;
    if (last > std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    if (last < std::numeric_limits<int>::min())
        return std::numeric_limits<int>::min();
    return static_cast<int>(last);
}
