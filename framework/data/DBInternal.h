// Between the dataset framework's units (DB.cpp, DBFields.cpp): shared messages and text helpers.
#pragma once

#include "framework/core/SysUtils.h"

#include <cstddef>

namespace DBInternal {

inline constexpr const char* SDataSetClosed = "Cannot perform this operation on a closed dataset";

// The name in single quotes, as messages name fields and values.
AnsiString Quoted(const AnsiString& name);
// Cuts 8-bit text to at most maxBytes bytes; in UTF-8 never inside a character.
AnsiString CutAnsi(const AnsiString& text, size_t maxBytes);

}  // namespace DBInternal
