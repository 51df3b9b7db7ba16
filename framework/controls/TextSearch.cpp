// The search of the edits: unit by unit, case-folded unless the case must match, with the word rule
// applied to whole characters.
#include "framework/controls/TextSearch.h"

#include "framework/controls/qt/CharacterBackend.h"

#include <algorithm>

namespace {

bool IsWordChar(char32_t c) { return c == U'_' || CharacterBackend::IsLetterNumberOrMark(c); }

bool IsHighSurrogate(WideChar c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(WideChar c) { return c >= 0xDC00 && c <= 0xDFFF; }
char32_t CodePoint(WideChar high, WideChar low) { return 0x10000 + ((char32_t(high) - 0xD800) << 10) + (char32_t(low) - 0xDC00); }

// Whether the character that ends just before pos is part of a word.
bool WordCharBefore(const WideString& text, int pos)
{
    if (pos <= 0)
        return false;
    const WideChar last = text[static_cast<size_t>(pos - 1)];
    if (IsLowSurrogate(last) && pos >= 2 && IsHighSurrogate(text[static_cast<size_t>(pos - 2)]))
        return IsWordChar(CodePoint(text[static_cast<size_t>(pos - 2)], last));
    return IsWordChar(last);
}

// Whether the character that starts at pos is part of a word.
bool WordCharAt(const WideString& text, int pos)
{
    if (pos >= static_cast<int>(text.size()))
        return false;
    const WideChar first = text[static_cast<size_t>(pos)];
    if (IsHighSurrogate(first) && pos + 1 < static_cast<int>(text.size())
        && IsLowSurrogate(text[static_cast<size_t>(pos + 1)]))
        return IsWordChar(CodePoint(first, text[static_cast<size_t>(pos + 1)]));
    return IsWordChar(first);
}

WideChar Fold(WideChar c) { return CharacterBackend::CaseFolded(c); }

}  // namespace

int FindTextIn(const WideString& text, const WideString& what, int from, int to, TTextSearchOptions options)
{
    const int textLength = static_cast<int>(text.size());
    from = std::clamp(from, 0, textLength);
    to = std::clamp(to, from, textLength);
    const int length = static_cast<int>(what.size());
    if (length == 0 || length > to - from)
        return -1;
    auto matchesAt = [&](int pos) {
        for (int k = 0; k < length; ++k) {
            const WideChar a = text[static_cast<size_t>(pos + k)], b = what[static_cast<size_t>(k)];
            if (options.MatchCase ? a != b : Fold(a) != Fold(b))
                return false;
        }
        return !options.WholeWord || (!WordCharBefore(text, pos) && !WordCharAt(text, pos + length));
    };
    if (options.Down) {
        for (int pos = from; pos + length <= to; ++pos)
            if (matchesAt(pos))
                return pos;
    } else {
        for (int pos = to - length; pos >= from; --pos)
            if (matchesAt(pos))
                return pos;
    }
    return -1;
}
