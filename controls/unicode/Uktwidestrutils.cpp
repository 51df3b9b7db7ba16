// Null-terminated UTF-16 routines of the kit.
#include "controls/unicode/Uktwidestrutils.h"

#include "controls/unicode/Uktwindows.h"
#include "framework/core/SysUtils.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// Marks a comparison without a limit: both counts stay -1 and the comparison looks for the
// terminators itself.
constexpr Cardinal NullTerminated = 2147483647;
// (4294967295 - 4) / 2 gives 2147483645 units, whose block of 4294967294 bytes still fits the
// 32-bit header.
constexpr Cardinal MaxAllocUnits = (0xFFFFFFFFu - 4) / 2;

// Ukt_CompareStringW answers 1, 2 or 3 for less, equal and greater and 0 on failure, so taking 2
// away gives -1, 0, 1 and -2.
int Compare(const WideChar* text1, const WideChar* text2, Cardinal maxLen, DWORD flags)
{
    int count1 = -1;
    int count2 = -1;
    if (maxLen != NullTerminated) {
        // A count larger than the text would draw units behind the terminator into the comparison,
        // so the limit is cut to the real length: "ab" with a limit of 5 gets count 2. Both texts
        // must be terminated even when a limit is given.
        count1 = static_cast<int>(std::min(maxLen, WStrLen(text1)));
        count2 = static_cast<int>(std::min(maxLen, WStrLen(text2)));
    }
    return Ukt_CompareStringW(GetThreadLocale(), flags, text1, count1, text2, count2) - 2;
}

} // namespace

WideChar* WStrAlloc(Cardinal size)
{
    // The header holds the block's size in bytes in 32 bits: a larger block could not say its size.
    if (size > MaxAllocUnits)
        throw EOutOfMemory("Out of memory");
    // The size has to include the terminator, as nothing is added for it here: five units take 14
    // bytes.
    const std::size_t bytes = std::size_t(size) * 2 + 4;
    auto* block = static_cast<Byte*>(std::malloc(bytes));
    if (!block)
        throw std::bad_alloc();
    const Cardinal header = static_cast<Cardinal>(bytes);
    std::memcpy(block, &header, 4);
    return reinterpret_cast<WideChar*>(block + 4);
}

// Undoes the sum in WStrAlloc: a header of 14 gives 5 units. The pointer must be one that
// WStrAlloc handed out, since the four bytes before it are read.
Cardinal WStrBufSize(const WideChar* text)
{
    Cardinal header = 0;
    std::memcpy(&header, reinterpret_cast<const Byte*>(text) - 4, 4);
    return (header - 4) / 2;
}

WideChar* WStrMove(WideChar* dest, const WideChar* source, Cardinal count)
{
    // memmove lets source and dest overlap. Only count units are copied, so a caller that wants a
    // terminator must count it in, as WStrNew does.
    std::memmove(dest, source, std::size_t(count) * 2);
    return dest;
}

WideChar* WStrNew(const WideChar* text)
{
    if (!text)
        return nullptr;
    const Cardinal length = WStrLen(text) + 1;
    return WStrMove(WStrAlloc(length), text, length);
}

void WStrDispose(WideChar* text)
{
    // The address malloc returned lies four bytes before the text, so a pointer into the middle of
    // a text must not be passed.
    if (text)
        std::free(reinterpret_cast<Byte*>(text) - 4);
}

Cardinal WStrLen(const WideChar* text)
{
    Cardinal n = 0;
    while (text[n])
        ++n;
    return n;
}

const WideChar* WStrEnd(const WideChar* text) { return text + WStrLen(text); }
WideChar* WStrEnd(WideChar* text) { return text + WStrLen(text); }

WideChar* WStrCopy(WideChar* dest, const WideChar* source) { return WStrMove(dest, source, WStrLen(source) + 1); }

WideChar* WStrLCopy(WideChar* dest, const WideChar* source, Cardinal maxLen)
{
    // The dest needs room for maxLen + 1 units. With "A" followed by the pair D83D DE00 and a
    // limit of 2, the loop stops at n = 2, the pair check steps back to 1 and "A" alone is kept.
    Cardinal n = 0;
    while (n < maxLen && source[n]) {
        dest[n] = source[n];
        ++n;
    }
    // A limit that falls inside a surrogate pair keeps neither half: half a character is none.
    if (n > 0 && n == maxLen && source[n] >= 0xDC00 && source[n] <= 0xDFFF && source[n - 1] >= 0xD800 &&
        source[n - 1] <= 0xDBFF)
        --n;
    dest[n] = 0;
    return dest;
}

WideChar* WStrPCopy(WideChar* dest, const WideString& source)
{
    // The copy ends at the first zero inside source, even when its size is larger.
    return WStrPLCopy(dest, source, static_cast<Cardinal>(source.size()));
}

WideChar* WStrPLCopy(WideChar* dest, const WideString& source, Cardinal maxLen)
{
    return WStrLCopy(dest, source.c_str(), maxLen);
}

WideChar* WStrECopy(WideChar* dest, const WideChar* source)
{
    const Cardinal length = WStrLen(source);
    WStrMove(dest, source, length + 1);
    // This is the address of the new terminator, so a following copy can go on from there without
    // measuring again.
    return dest + length;
}

WideChar* WStrCat(WideChar* dest, const WideChar* source)
{
    WStrCopy(WStrEnd(dest), source);
    return dest;
}

WideChar* WStrLCat(WideChar* dest, const WideChar* source, Cardinal maxLen)
{
    const Cardinal length = WStrLen(dest);
    // A dest at or past the limit has no room left (a negative count would overrun it).
    if (length >= maxLen)
        return dest;
    WStrLCopy(dest + length, source, maxLen - length);
    return dest;
}

const WideChar* WStrScan(const WideChar* text, WideChar c)
{
    for (;; ++text) {
        // The match is tested before the end, so a search for zero finds the terminator instead of
        // returning null.
        if (*text == c)
            return text;
        if (*text == 0)
            return nullptr;
    }
}

const WideChar* WStrRScan(const WideChar* text, WideChar c)
{
    const WideChar* found = nullptr;
    for (;; ++text) {
        if (*text == c)
            found = text;
        if (*text == 0)
            return found;
    }
}

const WideChar* WStrPos(const WideChar* text, const WideChar* subText)
{
    if (!text || !subText || !*text || !*subText)
        return nullptr;
    const Cardinal subLength = WStrLen(subText);
    for (const WideChar* p = text; *p; ++p) {
        Cardinal k = 0;
        // No unit of subText below subLength is zero, so the terminator of the searched text is a
        // mismatch and stops the loop there.
        while (k < subLength && p[k] == subText[k])
            ++k;
        if (k == subLength)
            return p;
    }
    return nullptr;
}

int WStrComp(const WideChar* text1, const WideChar* text2) { return Compare(text1, text2, NullTerminated, 0); }

int WStrIComp(const WideChar* text1, const WideChar* text2)
{
    return Compare(text1, text2, NullTerminated, NORM_IGNORECASE);
}

int WStrLComp(const WideChar* text1, const WideChar* text2, Cardinal maxLen)
{
    return Compare(text1, text2, maxLen, 0);
}

int WStrLIComp(const WideChar* text1, const WideChar* text2, Cardinal maxLen)
{
    return Compare(text1, text2, maxLen, NORM_IGNORECASE);
}

int Ukt_WStrComp(const WideChar* text1, const WideChar* text2) { return WStrComp(text1, text2); }
const WideChar* Ukt_WStrPos(const WideChar* text, const WideChar* subText) { return WStrPos(text, subText); }

WideChar* WStrLower(WideChar* text)
{
    Ukt_CharLowerBuffW(text, WStrLen(text));
    return text;
}

WideChar* WStrUpper(WideChar* text)
{
    Ukt_CharUpperBuffW(text, WStrLen(text));
    return text;
}

WideString WStrPas(const WideChar* text) { return text ? WideString(text) : WideString(); }

const WideChar* WideLastChar(const WideString& s) { return s.empty() ? nullptr : s.data() + s.size() - 1; }

WideString WideQuotedStr(const WideString& s, WideChar quote)
{
    WideString result;
    result.reserve(s.size() + 2);
    result.push_back(quote);
    for (WideChar c : s) {
        // The text a"b with the quote " becomes "a""b", which WideExtractQuotedStr turns back into
        // a"b.
        result.push_back(c);
        if (c == quote)
            result.push_back(quote);
    }
    result.push_back(quote);
    return result;
}

WideString WideExtractQuotedStr(const WideChar*& p, WideChar quote)
{
    if (!p || *p != quote)
        return WideString();
    ++p;
    WideString result;
    while (*p) {
        if (*p == quote) {
            // Since *p is not zero, p[1] is at worst the terminator and may be read. From "a""b"c
            // the result is a"b and p is left at c.
            if (p[1] == quote) {
                result.push_back(quote);
                p += 2;
                continue;
            }
            ++p;
            return result;
        }
        result.push_back(*p++);
    }
    return result;
}

WideString WideDequotedStr(const WideString& s, WideChar quote)
{
    const WideChar* p = s.c_str();
    const WideString result = WideExtractQuotedStr(p, quote);
    return result.empty() ? s : result;
}
