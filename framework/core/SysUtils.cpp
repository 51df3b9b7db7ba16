// The run-time library: exceptions, text and number conversions, date-times, files and paths.
#include "framework/core/SysUtils.h"

#include "framework/core/TextCodec.h"

#include <climits>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

void Abort()
{
    throw EAbort("Operation aborted");
}

// ---------------------------------------------------------------------------------------------
// Comparison and case

namespace {

char AsciiUpper(char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

char AsciiLower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Maps the case of 8-bit text in the process code page. Characters whose other case the code page
// cannot hold keep their form; text that is not well-formed UTF-8 (under UTF-8) is mapped in its
// ASCII part only, so no byte of it is lost.
AnsiString AnsiMapCase(const AnsiString& s, bool upper)
{
    const int codePage = GetACP();
    const WideString wide = AnsiToWide(s);
    if (codePage == 65001 && WideToUtf8(wide) != s) {
        AnsiString result = s;
        for (char& c : result)
            c = upper ? AsciiUpper(c) : AsciiLower(c);
        return result;
    }
    const WideString mapped = upper ? WideUpperCase(wide) : WideLowerCase(wide);
    if (codePage == 65001)
        return WideToUtf8(mapped);
    WideString kept = mapped;
    for (size_t i = 0; i < kept.size(); ++i) {
        if (kept[i] == wide[i])
            continue;
        const WideString one(1, kept[i]);
        if (CodePageToWide(WideToCodePage(one, codePage), codePage) != one)
            kept[i] = wide[i];
    }
    return WideToCodePage(kept, codePage);
}

}  // namespace

int CompareStr(const AnsiString& s1, const AnsiString& s2)
{
    const size_t n = std::min(s1.size(), s2.size());
    for (size_t i = 0; i < n; ++i) {
        const int a = static_cast<unsigned char>(s1[i]);
        const int b = static_cast<unsigned char>(s2[i]);
        if (a != b)
            return a - b;
    }
    return s1.size() < s2.size() ? -1 : (s1.size() > s2.size() ? 1 : 0);
}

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

AnsiString AnsiUpperCase(const AnsiString& s)
{
    return AnsiMapCase(s, true);
}

AnsiString AnsiLowerCase(const AnsiString& s)
{
    return AnsiMapCase(s, false);
}

// Trimming removes spaces and control characters (every byte up to ' ').
AnsiString Trim(const AnsiString& s)
{
    size_t first = 0;
    size_t last = s.size();
    while (first < last && static_cast<unsigned char>(s[first]) <= ' ')
        ++first;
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
    char buffer[24];
    char* end = buffer + sizeof(buffer);
    char* p = end;
    // Work in unsigned so the most negative value has a magnitude.
    UInt64 magnitude = value < 0 ? UInt64(0) - static_cast<UInt64>(value) : static_cast<UInt64>(value);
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
bool ParseInteger(const AnsiString& s, int bits, Int64& out)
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
    if (i >= n)
        return false;
    UInt64 magnitude = 0;
    if (hex) {
        const UInt64 limit = bits == 64 ? ~UInt64(0) : ((UInt64(1) << bits) - 1);
        for (; i < n; ++i) {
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
            if (magnitude > (limit >> 4))
                return false;
            magnitude = (magnitude << 4) | static_cast<UInt64>(digit);
        }
        Int64 value = bits == 64 ? static_cast<Int64>(magnitude)
                                 : static_cast<Int64>(static_cast<std::int32_t>(static_cast<std::uint32_t>(magnitude)));
        out = negative ? Int64(0) - value : value;
        if (negative && value == (bits == 64 ? INT64_MIN : INT32_MIN))
            return false;
        return true;
    }
    const UInt64 maxMagnitude = negative ? (bits == 64 ? UInt64(INT64_MAX) + 1 : UInt64(INT32_MAX) + 1)
                                         : (bits == 64 ? UInt64(INT64_MAX) : UInt64(INT32_MAX));
    for (; i < n; ++i) {
        const char c = s[i];
        if (c < '0' || c > '9')
            return false;
        const UInt64 digit = static_cast<UInt64>(c - '0');
        if (magnitude > (maxMagnitude - digit) / 10)
            return false;
        magnitude = magnitude * 10 + digit;
    }
    out = negative ? static_cast<Int64>(UInt64(0) - magnitude) : static_cast<Int64>(magnitude);
    return true;
}

}  // namespace

bool TryStrToInt(const AnsiString& s, int& value)
{
    Int64 parsed = 0;
    if (!ParseInteger(s, 32, parsed))
        return false;
    value = static_cast<int>(parsed);
    return true;
}

bool TryStrToInt64(const AnsiString& s, Int64& value)
{
    return ParseInteger(s, 64, value);
}

int StrToInt(const AnsiString& s)
{
    int value = 0;
    if (!TryStrToInt(s, value))
        throw EConvertError("'" + s + "' is not a valid integer value");
    return value;
}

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

// ---------------------------------------------------------------------------------------------
// Files

bool FileExists(const AnsiString& fileName)
{
    if (fileName.empty())
        return false;
    std::error_code ec;
    const fs::file_status status = fs::status(fs::path(fileName), ec);
    return !ec && fs::exists(status) && !fs::is_directory(status);
}

bool DirectoryExists(const AnsiString& directory)
{
    if (directory.empty())
        return false;
    std::error_code ec;
    return fs::is_directory(fs::path(directory), ec);
}
