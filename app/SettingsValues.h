// Read-or-create of the program's settings: a value that is missing is first written with its
// default, then read.
#pragma once

#include "framework/core/Types.h"

class TRegistry;
class TRegistryTransaction;

// Whether the open key holds the value with the type the program reads it as (a dword for an
// integer, text for a string).
bool HoldsInteger(TRegistry& registry, const AnsiString& name);
bool HoldsString(TRegistry& registry, const AnsiString& name);

// A value of another type (a hand-edited store, or one an older program left: "800" as text, a dword
// where text is read, hex bytes) counts as missing: the default is written over it and used. Such a
// value must never keep the program from starting.
int ReadOrCreateInteger(TRegistry& registry, const AnsiString& name, int defaultValue);
AnsiString ReadOrCreateString(TRegistry& registry, const AnsiString& name, const AnsiString& defaultValue);

// Writes the defaults a read-or-create gave. A settings file that cannot be written (a full disk) keeps
// the values read, which are used all the same: a start or a kiln's window must not fail over defaults
// that are written again at the next save.
void CommitDefaults(TRegistryTransaction& transaction);
