// Between the standard controls' units (StdCtrls.cpp, StdCtrlsEdit.cpp, StdCtrlsButton.cpp,
// StdCtrlsList.cpp, StdCtrlsCombo.cpp): notification words, framed captions and the item lists' helpers.
// Not for callers outside framework/controls.
#pragma once

#include "framework/controls/StdCtrls.h"
#include "framework/core/SysUtils.h"
#include "framework/core/TextCodec.h"

namespace StdCtrlsInternal {

constexpr WPARAM CommandWParam(Word code) { return static_cast<WPARAM>(code) << 16; }

// Case-insensitive search from after start, wrapping; prefix or whole text.
template <typename TEntries>
int FindEntry(const TEntries& entries, int start, const WideString& text, bool exact)
{
    const int count = static_cast<int>(entries.size());
    if (count == 0)
        return -1;
    const AnsiString wanted = AnsiUpperCase(WideToAnsi(text));
    if (start < -1 || start >= count)
        start = -1;
    for (int step = 1; step <= count; ++step) {
        const int index = (start + step) % count;
        const AnsiString item = AnsiUpperCase(WideToAnsi(entries[static_cast<size_t>(index)].Text));
        if (exact ? item == wanted : item.compare(0, wanted.size(), wanted) == 0)
            return index;
    }
    return -1;
}

// The text a list message points to (8-bit, in the process code page).
WideString MessageText(LPARAM lParam);
// Copies the text to a list message's buffer, when it has one; the text's length in bytes.
LRESULT CopyOut(const WideString& text, LPARAM buffer);
int DefaultItemHeight(TFont* font);

}  // namespace StdCtrlsInternal
