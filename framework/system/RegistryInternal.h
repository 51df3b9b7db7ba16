// Between the settings store and its INI-file interface: how a key path splits into its names.
#pragma once

#include "framework/core/SysUtils.h"

#include <vector>

namespace RegistryInternal {

// The names of a key path, split at backslashes; empty names are dropped.
std::vector<AnsiString> SplitPath(const AnsiString& path);

}  // namespace RegistryInternal
