// Between the class library's units (Classes.cpp, ClassesStrings.cpp): the list errors' messages.
#pragma once

#include "framework/core/SysUtils.h"

namespace ClassesInternal {

inline constexpr const char* SListIndexError = "List index out of bounds (%d)";
inline constexpr const char* SListCapacityError = "List capacity out of bounds (%d)";

// The message with its single "%d" replaced by the number.
AnsiString WithNumber(const char* message, Int64 data);

}  // namespace ClassesInternal
