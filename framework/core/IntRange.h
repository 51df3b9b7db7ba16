// A sum or product of ints taken in 64 bits and held at the ends of the int range, where a result beyond
// them stands for "as far as an int goes" rather than wrapping round.
#pragma once

#include "framework/core/Types.h"

#include <algorithm>
#include <climits>

inline int ClampToInt(Int64 value) { return static_cast<int>(std::clamp<Int64>(value, INT_MIN, INT_MAX)); }
