// What the two sources of the wide system-call layer share: wide arguments read, names for the file
// system, results copied out, and the process handles that Ukt_CloseHandle also closes.
#pragma once

#include "controls/unicode/Uktwindows.h"
#include "framework/core/TextCodec.h"
#include "framework/system/UktPlatform.h"

#include <algorithm>

namespace UktWindowsShared {

// The text of a wide argument (null: empty), up to count characters or its terminator.
inline WideString FromPointer(const WideChar* text, int count = -1)
{
    if (!text)
        return WideString();
    if (count < 0)
        return WideString(text);
    size_t n = 0;
    while (n < static_cast<size_t>(count) && text[n])
        ++n;
    return WideString(text, n);
}

// Names reach the file system as UTF-8 with "\" turned into "/".
inline AnsiString SystemName(const WideString& name)
{
    WideString wide = name;
    std::replace(wide.begin(), wide.end(), u'\\', u'/');
    return WideToUtf8(wide);
}
inline AnsiString SystemName(const WideChar* name) { return SystemName(FromPointer(name)); }

inline WideString WideFromSystem(const AnsiString& s) { return Utf8ToWide(s); }

// Copies text and its terminator when the buffer holds it (returns the length), else returns the
// size needed, terminator included.
inline DWORD CopyOut(const WideString& text, WideChar* buffer, DWORD size)
{
    if (buffer && size > text.size()) {
        std::copy(text.begin(), text.end(), buffer);
        buffer[text.size()] = 0;
        return static_cast<DWORD>(text.size());
    }
    return static_cast<DWORD>(text.size() + 1);
}

} // namespace UktWindowsShared

// Closes a process handle of Ukt_CreateProcessW; false for any other handle.
bool UktCloseProcessHandle(HANDLE handle);
