// Character boundaries from ICU's character-break rules.
#include "framework/core/CharBoundaries.h"

#include <unicode/ubrk.h>

#include <algorithm>

namespace {

// One character-break iterator a thread, set to the text of each call (opening one costs far more than
// a step through a line).
class TCharacterBreaks {
public:
    ~TCharacterBreaks()
    {
        if (FBreaks)
            ubrk_close(FBreaks);
    }
    // nullptr when ICU cannot give one: the callers then step by code points.
    UBreakIterator* Over(const WideString& text)
    {
        UErrorCode status = U_ZERO_ERROR;
        if (!FBreaks) {
            FBreaks = ubrk_open(UBRK_CHARACTER, "", nullptr, 0, &status);
            if (U_FAILURE(status)) {
                FBreaks = nullptr;
                return nullptr;
            }
        }
        ubrk_setText(FBreaks, reinterpret_cast<const UChar*>(text.data()), static_cast<int32_t>(text.size()), &status);
        return U_SUCCESS(status) ? FBreaks : nullptr;
    }

private:
    UBreakIterator* FBreaks = nullptr;
};

UBreakIterator* CharacterBreaksOver(const WideString& text)
{
    thread_local TCharacterBreaks breaks;
    return breaks.Over(text);
}

bool IsLowSurrogate(WideChar c) { return c >= 0xDC00 && c <= 0xDFFF; }
bool IsHighSurrogate(WideChar c) { return c >= 0xD800 && c <= 0xDBFF; }

}  // namespace

int CodePointBoundaryAtOrBefore(const WideString& text, int position)
{
    const int length = static_cast<int>(text.size());
    position = std::clamp(position, 0, length);
    if (position > 0 && position < length && IsHighSurrogate(text[static_cast<size_t>(position - 1)]) &&
        IsLowSurrogate(text[static_cast<size_t>(position)]))
        --position;
    return position;
}

int NextCharBoundary(const WideString& text, int position)
{
    const int length = static_cast<int>(text.size());
    position = std::clamp(position, 0, length);
    if (position >= length)
        return length;
    if (UBreakIterator* breaks = CharacterBreaksOver(text)) {
        const int32_t next = ubrk_following(breaks, position);
        return next == UBRK_DONE ? length : std::min<int>(next, length);
    }
    return CodePointBoundaryAtOrBefore(text, position + 1) == position ? std::min(position + 2, length) : position + 1;
}

int PreviousCharBoundary(const WideString& text, int position)
{
    const int length = static_cast<int>(text.size());
    position = std::clamp(position, 0, length);
    if (position <= 0)
        return 0;
    // ICU takes a position inside a surrogate pair as the pair's start, which would step past it.
    const int start = CodePointBoundaryAtOrBefore(text, position);
    if (start < position)
        return CharBoundaryAtOrBefore(text, start);
    if (UBreakIterator* breaks = CharacterBreaksOver(text)) {
        const int32_t previous = ubrk_preceding(breaks, position);
        return previous == UBRK_DONE ? 0 : std::max<int>(previous, 0);
    }
    return CodePointBoundaryAtOrBefore(text, position - 1);
}

int CharBoundaryAtOrBefore(const WideString& text, int position)
{
    position = CodePointBoundaryAtOrBefore(text, position);
    if (position == 0 || position == static_cast<int>(text.size()))
        return position;
    if (UBreakIterator* breaks = CharacterBreaksOver(text))
        return ubrk_isBoundary(breaks, position) ? position : PreviousCharBoundary(text, position);
    return position;
}
