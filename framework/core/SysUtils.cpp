// The run-time library: exceptions, text and number conversions, date-times, files and paths.
#include "framework/core/SysUtils.h"

#include "framework/core/TextCodec.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <type_traits>

// Holds the text side of the run-time library: exception messages, comparison and case, integer
// parsing and printing, OS error texts, quoting, searching, editing and wrapping. Integer reading
// funnels into ParseInteger; the Try functions wrap it, and the raising and Def functions wrap
// those, so the accepted syntax is decided in one place. Functions that take or return a position
// count from 1 and use 0 for "not found", converting to 0-based offsets only at the string calls.
// Results are built in local strings, and the OS error functions work on errno.
Exception::Exception(const WideString& message) : FMessage(WideToAnsi(message)), FWideMessage(message) {}

// An empty wide text is the mark that none was given, so an exception built from an empty
// WideString also takes the fallback. The conversion runs on each call with the code page in force
// at that moment.
WideString Exception::WideMessage() const { return FWideMessage.empty() ? AnsiToWide(FMessage) : FWideMessage; }

// EAbort derives from Exception, so a general handler catches it as well. A handler that should
// stay silent for it must catch EAbort before Exception.
void Abort()
{
    throw EAbort("Operation aborted");
}

// ---------------------------------------------------------------------------------------------
// Comparison and case

namespace {

// Works on ASCII letters alone and ignores the locale. Bytes from 0x80 up pass unchanged, so the
// multibyte characters of UTF-8 text stay intact.
char AsciiUpper(char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

char AsciiLower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

// The result is the difference of the first unequal bytes, not just -1, 0 or 1: "a" against "c"
// gives -2. Callers may rely on its sign only. When one text is a prefix of the other, the shorter
// sorts first.
int CompareStr(const AnsiString& s1, const AnsiString& s2)
{
    const size_t n = std::min(s1.size(), s2.size());
    for (size_t i = 0; i < n; ++i) {
        // Plain char can be signed; without this cast bytes from 0x80 up would be negative there
        // and sort before ASCII.
        const int a = static_cast<unsigned char>(s1[i]);
        const int b = static_cast<unsigned char>(s2[i]);
        if (a != b)
            return a - b;
    }
    return s1.size() < s2.size() ? -1 : (s1.size() > s2.size() ? 1 : 0);
}

// Folding goes to upper case, which fixes where the characters between the two letter ranges fall:
// '_' (95) sorts after every letter, since "a_" against "ab" compares 95 with 'B' (66). Folding to
// lower case would change the order of existing sorted lists.
int CompareText(const AnsiString& s1, const AnsiString& s2)
{
    const size_t n = std::min(s1.size(), s2.size());
    for (size_t i = 0; i < n; ++i) {
        const int a = static_cast<unsigned char>(AsciiUpper(s1[i]));
        const int b = static_cast<unsigned char>(AsciiUpper(s2[i]));
        if (a != b)
            return a - b;
    }
    return s1.size() < s2.size() ? -1 : (s1.size() > s2.size() ? 1 : 0);
}

// Both texts are converted to UTF-16 on every call, so a large sort pays for two conversions per
// comparison. The order is the one WideCompareStr defines, not the byte order of CompareStr.
int AnsiCompareStr(const AnsiString& s1, const AnsiString& s2)
{
    return WideCompareStr(AnsiToWide(s1), AnsiToWide(s2));
}

int AnsiCompareText(const AnsiString& s1, const AnsiString& s2)
{
    return WideCompareText(AnsiToWide(s1), AnsiToWide(s2));
}

bool SameText(const AnsiString& s1, const AnsiString& s2)
{
    // ASCII folding never changes a length, so unequal sizes settle the answer without looking at
    // the characters.
    return s1.size() == s2.size() && CompareText(s1, s2) == 0;
}

AnsiString UpperCase(const AnsiString& s)
{
    AnsiString result = s;
    for (char& c : result)
        c = AsciiUpper(c);
    return result;
}

AnsiString LowerCase(const AnsiString& s)
{
    AnsiString result = s;
    for (char& c : result)
        c = AsciiLower(c);
    return result;
}

// Character by character, so positions in the result are positions in the input.
AnsiString AnsiUpperCase(const AnsiString& s)
{
    return CodePageUpperCase(s, GetACP());
}

AnsiString AnsiLowerCase(const AnsiString& s)
{
    return CodePageLowerCase(s, GetACP());
}

// Trimming removes spaces and control characters (every byte up to ' ').
AnsiString Trim(const AnsiString& s)
{
    size_t first = 0;
    size_t last = s.size();
    // The unsigned cast keeps bytes from 0x80 up out of the test; as signed values they would be
    // below ' ' and accented letters would be trimmed away.
    while (first < last && static_cast<unsigned char>(s[first]) <= ' ')
        ++first;
    // For a text of blanks alone the first loop has already brought first up to last, so this loop
    // does not run and the result is empty. For " ab " the bounds end as 1 and 3, giving "ab".
    while (last > first && static_cast<unsigned char>(s[last - 1]) <= ' ')
        --last;
    return s.substr(first, last - first);
}

AnsiString TrimLeft(const AnsiString& s)
{
    size_t first = 0;
    while (first < s.size() && static_cast<unsigned char>(s[first]) <= ' ')
        ++first;
    return s.substr(first);
}

AnsiString TrimRight(const AnsiString& s)
{
    size_t last = s.size();
    while (last > 0 && static_cast<unsigned char>(s[last - 1]) <= ' ')
        --last;
    return s.substr(0, last);
}

// ---------------------------------------------------------------------------------------------
// Integers

AnsiString IntToStr(Int64 value)
{
    // The longest result is the most negative value, 19 digits and a sign, so 24 bytes suffice.
    // Digits are written from the end backwards because the lowest one comes out first.
    char buffer[24];
    char* end = buffer + sizeof(buffer);
    char* p = end;
    // Work in unsigned so the most negative value has a magnitude.
    UInt64 magnitude = value < 0 ? UInt64(0) - static_cast<UInt64>(value) : static_cast<UInt64>(value);
    // The test comes after the body so that zero still yields one digit, "0".
    do {
        *--p = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (value < 0)
        *--p = '-';
    return AnsiString(p, end);
}

namespace {

// Integer text: optional blanks, a sign, then decimal digits or hex after "$", "0x" or "x".
// Hex is taken as the bit pattern of the target width, so "$FFFFFFFF" is -1 as an Integer.
// On failure `errorPos` is the 0-based position of the first character that cannot be part of the
// number (the length when the text ends too early); `out` is written only on success.
bool ParseInteger(const AnsiString& s, int bits, Int64& out, size_t& errorPos)
{
    size_t i = 0;
    const size_t n = s.size();
    while (i < n && s[i] == ' ')
        ++i;
    bool negative = false;
    if (i < n && (s[i] == '+' || s[i] == '-')) {
        negative = s[i] == '-';
        ++i;
    }
    bool hex = false;
    if (i < n && s[i] == '$') {
        hex = true;
        ++i;
    } else if (i + 1 < n && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
        hex = true;
        i += 2;
    } else if (i < n && (s[i] == 'x' || s[i] == 'X')) {
        hex = true;
        ++i;
    }
    // Covers a text that ends before any digit: empty, a lone sign or a bare prefix. For "$" the
    // position is 1, the length, which Val reports as code 2.
    errorPos = i;
    if (i >= n)
        return false;
    UInt64 magnitude = 0;
    if (hex) {
        // 64 bits need their own case because shifting a 64-bit value by 64 is undefined.
        const UInt64 limit = bits == 64 ? ~UInt64(0) : ((UInt64(1) << bits) - 1);
        for (; i < n; ++i) {
            errorPos = i;
            const char c = s[i];
            int digit;
            if (c >= '0' && c <= '9')
                digit = c - '0';
            else if (c >= 'a' && c <= 'f')
                digit = c - 'a' + 10;
            else if (c >= 'A' && c <= 'F')
                digit = c - 'A' + 10;
            else
                return false;
            // Tested before the shift, while the top four bits can still be seen. At 32 bits the
            // bound is 0x0FFFFFFF, so eight significant digits pass and a ninth fails; leading
            // zeros do not count.
            if (magnitude > (limit >> 4))
                return false;
            magnitude = (magnitude << 4) | static_cast<UInt64>(digit);
        }
        // For 32 bits the casts go through the signed 32-bit type so that bit 31 becomes the sign.
        // Widening directly would turn "$FFFFFFFF" into 4294967295.
        const Int64 value = bits == 64 ? static_cast<Int64>(magnitude)
                                       : static_cast<std::int32_t>(static_cast<std::uint32_t>(magnitude));
        // The most negative pattern has no negation.
        if (negative && value == (bits == 64 ? INT64_MIN : INT32_MIN)) {
            // The last digit is the one that took the value out of range: "-$80000000" has ten
            // characters and gives position 9.
            errorPos = n - 1;
            return false;
        }
        // A minus sign applies to the value after the bit pattern is read, so "-$FFFFFFFF" is 1.
        out = negative ? -value : value;
        return true;
    }
    // The negative side reaches one further than the positive: at 32 bits 2147483648 is allowed
    // after a minus and 2147483647 otherwise.
    const UInt64 maxMagnitude = negative ? (bits == 64 ? UInt64(INT64_MAX) + 1 : UInt64(INT32_MAX) + 1)
                                         : (bits == 64 ? UInt64(INT64_MAX) : UInt64(INT32_MAX));
    for (; i < n; ++i) {
        errorPos = i;
        const char c = s[i];
        if (c < '0' || c > '9')
            return false;
        const UInt64 digit = static_cast<UInt64>(c - '0');
        // Asks whether magnitude * 10 + digit would pass the limit, without computing a product
        // that could overflow. With limit 2147483647 and magnitude 214748364, digit 7 gives a
        // bound of 214748364 and passes; digit 8 gives 214748363 and fails.
        if (magnitude > (maxMagnitude - digit) / 10)
            return false;
        magnitude = magnitude * 10 + digit;
    }
    // Negating in unsigned arithmetic handles a magnitude of 2^63, which has no positive Int64
    // form.
    out = negative ? static_cast<Int64>(UInt64(0) - magnitude) : static_cast<Int64>(magnitude);
    return true;
}

// For callers that need only success or failure, not the error position.
bool ParseInteger(const AnsiString& s, int bits, Int64& out)
{
    size_t errorPos = 0;
    return ParseInteger(s, bits, out, errorPos);
}

}  // namespace

// On failure value keeps what the caller had in it, unlike Val, which sets it to 0.
bool TryStrToInt(const AnsiString& s, int& value)
{
    Int64 parsed = 0;
    if (!ParseInteger(s, 32, parsed))
        return false;
    // Nothing is lost here, since the 32-bit parse has already rejected everything outside the
    // range of int.
    value = static_cast<int>(parsed);
    return true;
}

bool TryStrToInt64(const AnsiString& s, Int64& value)
{
    // The caller's variable can be passed straight through because ParseInteger writes it only on
    // success.
    return ParseInteger(s, 64, value);
}

void Val(const AnsiString& s, int& value, int& code)
{
    Int64 parsed = 0;
    size_t errorPos = 0;
    if (ParseInteger(s, 32, parsed, errorPos)) {
        value = static_cast<int>(parsed);
        code = 0;
    } else {
        value = 0;
        // Turns the 0-based position into a 1-based one, which leaves 0 free to mean success.
        // "12a" stops at position 2 and gives 3; an empty text gives 1.
        code = static_cast<int>(errorPos) + 1;
    }
}

int StrToInt(const AnsiString& s)
{
    int value = 0;
    if (!TryStrToInt(s, value))
        throw EConvertError("'" + s + "' is not a valid integer value");
    return value;
}

// Bad syntax and a number out of range both give the default, and a caller cannot tell either from
// a text that really holds that number.
int StrToIntDef(const AnsiString& s, int defaultValue)
{
    int value = 0;
    return TryStrToInt(s, value) ? value : defaultValue;
}

Int64 StrToInt64(const AnsiString& s)
{
    Int64 value = 0;
    if (!TryStrToInt64(s, value))
        throw EConvertError("'" + s + "' is not a valid integer value");
    return value;
}

Int64 StrToInt64Def(const AnsiString& s, Int64 defaultValue)
{
    Int64 value = 0;
    return TryStrToInt64(s, value) ? value : defaultValue;
}

AnsiString IntToHex(int value, int digits)
{
    // The 32-bit unsigned step stops sign extension; without it -1 would print sixteen F digits
    // instead of eight.
    return IntToHex(static_cast<UInt64>(static_cast<std::uint32_t>(value)), digits);
}

AnsiString IntToHex(unsigned value, int digits)
{
    return IntToHex(static_cast<UInt64>(value), digits);
}

AnsiString IntToHex(Int64 value, int digits)
{
    return IntToHex(static_cast<UInt64>(value), digits);
}

AnsiString IntToHex(UInt64 value, int digits)
{
    static const char hexDigits[] = "0123456789ABCDEF";
    UInt64 bits = value;
    // Sixteen hex digits cover 64 bits, so the buffer cannot run out. No terminator is written, as
    // the string is built from two pointers.
    char buffer[17];
    char* end = buffer + sizeof(buffer);
    char* p = end;
    do {
        *--p = hexDigits[bits & 0xF];
        bits >>= 4;
    } while (bits != 0);
    AnsiString result(p, end);
    // The digits argument is a minimum width, never a limit: 0x1234 with 2 stays "1234" and with 5
    // becomes "01234". Zero or a negative width adds nothing, and widths above 16 count as 16.
    if (digits > 16)
        digits = 16;
    if (static_cast<int>(result.size()) < digits)
        result.insert(0, static_cast<size_t>(digits) - result.size(), '0');
    return result;
}

// ---------------------------------------------------------------------------------------------
// Format arguments and OS errors

AnsiString TVarRec::AsText() const
{
    // Text kinds hold either a pointer to a string object or a raw character pointer, depending on
    // the constructor used, and the object is preferred when present. It belongs to the caller and
    // must still be alive here. Numbers, booleans and pointers give an empty text; their values
    // come from the other accessors.
    switch (VType) {
    case vtString:
        return FAnsi ? *FAnsi : AnsiString(FText ? FText : "");
    case vtWideString:
        return WideToAnsi(FWide ? *FWide : WideString(FWideText ? FWideText : u""));
    case vtChar:
        return AnsiString(1, static_cast<char>(FInt));
    case vtWideChar:
        return WideToAnsi(WideString(1, static_cast<char16_t>(FInt)));
    default:
        return AnsiString();
    }
}

// errno is kept per thread and later library calls may overwrite it, so read it directly after the
// call that failed.
int GetLastError()
{
    return errno;
}

void SetLastError(int errorCode)
{
    errno = errorCode;
}

// The framework's own codes start above 0x10000, outside the errno values, and are answered first
// because strerror_r has no text for them.
AnsiString SysErrorMessage(int errorCode)
{
    if (errorCode == ErrorNotRegularFile)
        return "Not a regular file";
    if (errorCode == ErrorHeldDatabase)
        return "It is a database this program has open";
    // strerror_r comes in two shapes; strerror under a lock would also do, but this stays lock-free.
    char buffer[256] = {};
    auto result = strerror_r(errorCode, buffer, sizeof(buffer));
    // The GNU form returns a pointer that need not point into buffer, so the text is taken from
    // the result itself.
    if constexpr (std::is_same_v<decltype(result), char*>)
        return AnsiString(result ? result : "");
    else
        return AnsiString(result == 0 ? buffer : "");
}

void RaiseLastOSError()
{
    // errno is read before any message is built, because building one may allocate and change it.
    RaiseLastOSError(GetLastError());
}

void RaiseLastOSError(int errorCode)
{
    // Code 0 means that no reason was recorded, so the message carries no number or system text.
    if (errorCode == 0)
        throw EOSError("A call to an OS function failed");
    // The argument record keeps only a pointer to the text from SysErrorMessage. That temporary
    // lives until the whole expression ends, which is after Format has returned.
    throw EOSError(Format("System Error.  Code: %d.\n%s", {errorCode, SysErrorMessage(errorCode)}));
}

// ---------------------------------------------------------------------------------------------
// More text

bool AnsiSameText(const AnsiString& s1, const AnsiString& s2)
{
    return AnsiCompareText(s1, s2) == 0;
}

bool AnsiSameStr(const AnsiString& s1, const AnsiString& s2)
{
    // Equality is tested on the bytes, without the UTF-16 conversions that AnsiCompareStr makes.
    return s1 == s2;
}

namespace {

// char16_t is unsigned, so no cast is needed. Characters above U+0020, such as the no-break space
// U+00A0, are not blanks here and survive trimming.
bool IsWideBlank(char16_t c)
{
    return c <= u' ';
}

}  // namespace

WideString Trim(const WideString& s)
{
    size_t first = 0;
    size_t last = s.size();
    while (first < last && IsWideBlank(s[first]))
        ++first;
    while (last > first && IsWideBlank(s[last - 1]))
        --last;
    return s.substr(first, last - first);
}

WideString TrimLeft(const WideString& s)
{
    size_t first = 0;
    while (first < s.size() && IsWideBlank(s[first]))
        ++first;
    return s.substr(first);
}

WideString TrimRight(const WideString& s)
{
    size_t last = s.size();
    while (last > 0 && IsWideBlank(s[last - 1]))
        --last;
    return s.substr(0, last);
}

AnsiString QuotedStr(const AnsiString& s)
{
    return AnsiQuotedStr(s, '\'');
}

// Quotes inside the text are doubled so that ExtractQuoted can tell them from the closing one:
// it's with a single quote becomes 'it''s'.
AnsiString AnsiQuotedStr(const AnsiString& s, char quote)
{
    AnsiString result;
    result.reserve(s.size() + 2);
    result.push_back(quote);
    for (char c : s) {
        result.push_back(c);
        if (c == quote)
            result.push_back(quote);
    }
    result.push_back(quote);
    return result;
}

namespace {

// Reads a quoted text at the start of `text`; `closed` tells whether its closing quote was found.
AnsiString ExtractQuoted(const AnsiString& text, char quote, size_t& consumed, bool& closed)
{
    AnsiString result;
    closed = false;
    // Starts past the opening quote without checking it; both callers make sure that text[0] is
    // the quote.
    size_t i = 1;
    while (i < text.size()) {
        if (text[i] == quote) {
            // Two quotes in a row stand for one and do not end the text. In 'a''b'c the result is
            // a'b and consumed is 6, which leaves c.
            if (i + 1 < text.size() && text[i + 1] == quote) {
                result.push_back(quote);
                i += 2;
                continue;
            }
            ++i;
            closed = true;
            break;
        }
        result.push_back(text[i]);
        ++i;
    }
    // When no closing quote is found, this is the full length and the result holds everything
    // after the opening quote.
    consumed = i;
    return result;
}

}  // namespace

// An empty quoted text also returns "", but then text has shrunk by two quotes, which is how a
// caller can tell it from unquoted input. Without a closing quote the rest is returned and text
// ends up empty.
AnsiString AnsiExtractQuotedStr(AnsiString& text, char quote)
{
    if (text.empty() || text[0] != quote)
        return AnsiString();
    size_t consumed = 0;
    bool closed = false;
    AnsiString result = ExtractQuoted(text, quote, consumed, closed);
    text.erase(0, consumed);
    return result;
}

AnsiString AnsiDequotedStr(const AnsiString& s, char quote)
{
    // A lone quote character has no closing partner, so anything shorter than two comes back as it
    // is.
    if (s.size() < 2 || s[0] != quote)
        return s;
    size_t consumed = 0;
    bool closed = false;
    AnsiString result = ExtractQuoted(s, quote, consumed, closed);
    // An unclosed text is returned whole, opening quote included, where AnsiExtractQuotedStr would
    // hand out what it had read.
    return closed ? result : s;
}

AnsiString StringReplace(const AnsiString& s, const AnsiString& oldPattern, const AnsiString& newPattern,
                         TReplaceFlags flags)
{
    // An empty pattern is found at every position without moving start forward, so replacing all
    // would never end.
    if (oldPattern.empty())
        return s;
    AnsiString searchText = s;
    AnsiString pattern = oldPattern;
    if (flags & rfIgnoreCase) {
        // AnsiUpperCase keeps every character's byte length, so positions found in the folded copy
        // are positions in the original.
        searchText = AnsiUpperCase(s);
        pattern = AnsiUpperCase(oldPattern);
    }
    AnsiString result;
    size_t start = 0;
    while (true) {
        const size_t found = searchText.find(pattern, start);
        if (found == AnsiString::npos)
            break;
        // Copies from s, not from the folded search text, so the parts that are kept retain their
        // case.
        result.append(s, start, found - start);
        result.append(newPattern);
        // The search goes on behind the match and looks only at the input, so inserted text is
        // never replaced again: "aa" to "a" turns "aaaa" into "aa".
        start = found + pattern.size();
        if (!(flags & rfReplaceAll))
            break;
    }
    // Appends what follows the last match, or the whole text when nothing matched.
    result.append(s, start, AnsiString::npos);
    return result;
}

int Pos(const AnsiString& subStr, const AnsiString& s)
{
    return PosEx(subStr, s, 1);
}

int PosEx(const AnsiString& subStr, const AnsiString& s, int offset)
{
    // An empty pattern, an empty text and an offset outside the text all count as not found.
    // Searching "b" in "abcb" from offset 3 starts at index 2 and gives 4.
    if (subStr.empty() || offset < 1 || offset > static_cast<int>(s.size()))
        return 0;
    const size_t found = s.find(subStr, static_cast<size_t>(offset - 1));
    return found == AnsiString::npos ? 0 : static_cast<int>(found) + 1;
}

int Pos(const WideString& subStr, const WideString& s)
{
    if (subStr.empty())
        return 0;
    const size_t found = s.find(subStr);
    return found == WideString::npos ? 0 : static_cast<int>(found) + 1;
}

namespace {

template <typename S>
S CopyText(const S& s, int index, int count)
{
    const Int64 length = static_cast<Int64>(s.size());
    // An index below 1 moves to the start without shortening count, so copying 2 from -1 in "abcd"
    // gives "ab".
    Int64 start = index < 1 ? 1 : index;
    if (start > length || count <= 0)
        return S();
    // Callers may pass a huge count to mean "the rest": index 3 with count 100 in "abcd" leaves 4
    // - 3 + 1 = 2 characters.
    const Int64 n = std::min<Int64>(count, length - start + 1);
    return s.substr(static_cast<size_t>(start - 1), static_cast<size_t>(n));
}

template <typename S>
void DeleteText(S& s, int index, int count)
{
    const Int64 length = static_cast<Int64>(s.size());
    // An index outside the text deletes nothing. It is not moved to the start as in CopyText,
    // since that would remove characters nobody named.
    if (index < 1 || index > length || count <= 0)
        return;
    const Int64 n = std::min<Int64>(count, length - index + 1);
    s.erase(static_cast<size_t>(index - 1), static_cast<size_t>(n));
}

template <typename S>
void InsertText(const S& source, S& s, int index)
{
    // Clamped at both ends: below 1 inserts in front and past the end appends. Index 9 in "abc"
    // becomes 4, which is offset 3, the end.
    Int64 at = index < 1 ? 1 : index;
    if (at > static_cast<Int64>(s.size()))
        at = static_cast<Int64>(s.size()) + 1;
    s.insert(static_cast<size_t>(at - 1), source);
}

}  // namespace

AnsiString Copy(const AnsiString& s, int index, int count)
{
    return CopyText(s, index, count);
}

WideString Copy(const WideString& s, int index, int count)
{
    return CopyText(s, index, count);
}

void Delete(AnsiString& s, int index, int count)
{
    DeleteText(s, index, count);
}

void Delete(WideString& s, int index, int count)
{
    DeleteText(s, index, count);
}

void Insert(const AnsiString& source, AnsiString& s, int index)
{
    InsertText(source, s, index);
}

void Insert(const WideString& source, WideString& s, int index)
{
    InsertText(source, s, index);
}

AnsiString StringOfChar(char c, int count)
{
    // The test must precede the cast, which would turn a negative count into an enormous size.
    return count > 0 ? AnsiString(static_cast<size_t>(count), c) : AnsiString();
}

WideString StringOfChar(char16_t c, int count)
{
    return count > 0 ? WideString(static_cast<size_t>(count), c) : WideString();
}

AnsiString AdjustLineBreaks(const AnsiString& s, TTextLineBreakStyle style)
{
    const char* lineBreak = style == tlbsCRLF ? "\r\n" : (style == tlbsLF ? "\n" : "\r");
    AnsiString result;
    result.reserve(s.size() + s.size() / 16);
    for (size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        if (c == '\r') {
            // Swallows the LF of a CR LF pair so that it gives one break; CR CR LF gives two.
            if (i + 1 < s.size() && s[i + 1] == '\n')
                ++i;
            result.append(lineBreak);
        } else if (c == '\n') {
            result.append(lineBreak);
        } else {
            result.push_back(c);
        }
    }
    return result;
}

bool IsDelimiter(const AnsiString& delimiters, const AnsiString& s, int index)
{
    if (index < 1 || index > static_cast<int>(s.size()))
        return false;
    // Compares single bytes, so only one-byte characters work as delimiters in multibyte text.
    return delimiters.find(s[static_cast<size_t>(index - 1)]) != AnsiString::npos;
}

int LastDelimiter(const AnsiString& delimiters, const AnsiString& s)
{
    // Finds the last byte that is any one of the delimiters, not the set as a sequence: "./" in
    // "a/b.c" gives 4.
    const size_t found = s.find_last_of(delimiters);
    return found == AnsiString::npos ? 0 : static_cast<int>(found) + 1;
}

AnsiString WrapText(const AnsiString& line, const AnsiString& breakStr, const AnsiString& breakChars, int maxCol)
{
    AnsiString result;
    // Text is not copied character by character; whole pieces from lineStart are appended when a
    // line ends, so lineStart must move with every append or text would be lost or repeated.
    size_t lineStart = 0;
    size_t breakPos = AnsiString::npos;  // last break character of the current line
    int column = 0;
    char quote = 0;
    size_t pos = 0;
    while (pos < line.size()) {
        const char c = line[pos];
        // An empty break string would match everywhere without moving pos, and the loop would not
        // end.
        if (!breakStr.empty() && line.compare(pos, breakStr.size(), breakStr) == 0) {
            // A line break already in the text starts a new line.
            pos += breakStr.size();
            result.append(line, lineStart, pos - lineStart);
            lineStart = pos;
            breakPos = AnsiString::npos;
            column = 0;
            // A quote left open does not carry over an existing line break, so wrapping works
            // again on the next line.
            quote = 0;
            continue;
        }
        // Only the character that opened the quote closes it, so the other kind may appear inside.
        // Break characters within quotes are not noted.
        if (quote) {
            if (c == quote)
                quote = 0;
        } else if (c == '\'' || c == '"') {
            quote = c;
        } else if (breakChars.find(c) != AnsiString::npos) {
            breakPos = pos;
        }
        // UTF-8 continuation bytes take no column.
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80)
            ++column;
        ++pos;
        // A line breaks only once it is over the limit and a break character has been seen; a long
        // word without one runs on. The last condition avoids a break with nothing behind it. With
        // maxCol 4, "ab cd ef" passes the limit at d, is cut after the first blank, and ends as
        // "ab ", "cd " and "ef".
        if (!quote && column > maxCol && breakPos != AnsiString::npos && breakPos >= lineStart &&
            breakPos + 1 < line.size()) {
            result.append(line, lineStart, breakPos + 1 - lineStart);
            result.append(breakStr);
            lineStart = breakPos + 1;
            column = 0;
            // The characters between the break and pos already belong to the new line and must be
            // counted again: in that example c and d make the column 2.
            for (size_t i = lineStart; i < pos; ++i)
                if ((static_cast<unsigned char>(line[i]) & 0xC0) != 0x80)
                    ++column;
            breakPos = AnsiString::npos;
        }
    }
    result.append(line, lineStart, AnsiString::npos);
    return result;
}

AnsiString WrapText(const AnsiString& line, int maxCol)
{
    return WrapText(line, "\r\n", " -\t", maxCol);
}

bool IsValidIdent(const AnsiString& ident)
{
    if (ident.empty())
        return false;
    auto isAlpha = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; };
    if (!isAlpha(ident[0]))
        return false;
    // Only ASCII letters, digits and '_' pass, so a dotted name or one with accented letters is
    // refused.
    for (char c : ident)
        if (!isAlpha(c) && !(c >= '0' && c <= '9'))
            return false;
    return true;
}

AnsiString BoolToStr(bool value, bool useBoolStrs)
{
    if (useBoolStrs)
        return value ? "True" : "False";
    // Both numeric forms read back through TryStrToBool, which takes any number other than zero as
    // true.
    return value ? "-1" : "0";
}

bool TryStrToBool(const AnsiString& s, bool& value)
{
    const AnsiString text = Trim(s);
    if (SameText(text, "True")) {
        value = true;
        return true;
    }
    if (SameText(text, "False")) {
        value = false;
        return true;
    }
    double number = 0;
    // Reached only when neither word matched. Without a settings argument the decimal separator is
    // that of the process-wide record. "-1" gives true and "0" false; a text such as "yes" fails
    // and leaves value untouched.
    if (TryStrToFloat(text, number)) {
        value = number != 0;
        return true;
    }
    return false;
}

bool StrToBool(const AnsiString& s)
{
    bool value = false;
    // The message quotes the text as given, with any blanks that TryStrToBool trimmed for its own
    // test.
    if (!TryStrToBool(s, value))
        throw EConvertError("'" + s + "' is not a valid boolean value");
    return value;
}

bool StrToBoolDef(const AnsiString& s, bool defaultValue)
{
    bool value = false;
    return TryStrToBool(s, value) ? value : defaultValue;
}
