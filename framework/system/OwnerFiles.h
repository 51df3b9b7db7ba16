// Files that only their owner may read or write (a database that holds the operators' passwords),
// made without ever taking over a file that is already there.
#pragma once

#include "framework/core/Types.h"

// Creates fileName as a new empty file that only its owner may read or write. Never opens or replaces
// a file (or a link) that is already there, not even one another process makes at the same moment.
// False, with the system's reason in `reason`, when the file cannot be made.
bool CreateOwnerOnlyFile(const AnsiString& fileName, AnsiString& reason);
// A regular file (a link counts as its target) of zero bytes.
bool IsEmptyRegularFile(const AnsiString& fileName);
// A companion file of fileName (a database's journal beside it) that a read-only time left
// without write permission: when fileName can now be written and the companion is this user's own and
// cannot, the companion takes fileName's permission bits. Anything else is left alone.
void FollowFileWritability(const AnsiString& fileName, const AnsiString& companion);
