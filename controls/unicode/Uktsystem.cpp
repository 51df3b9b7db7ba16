// Code pages and UTF conversions of the kit. UTF-7 and the kit's UTF-8 rules are written here;
// the Windows code page tables are the framework's.
#include "controls/unicode/Uktsystem.h"

#include "controls/unicode/Uktsysutils.h"
#include "controls/unicode/Uktwindows.h"
#include "framework/core/TextCodec.h"
#include "framework/system/UktPlatform.h"

#include <algorithm>
#include <array>
#include <atomic>

namespace {

// Converts text between 8-bit and UTF-16 strings and builds the kit's locale, keyboard, resource
// string and command line helpers on those conversions. StringToWideStringEx and
// WideStringToStringEx choose the converter: UTF-7 is worked out here bit by bit, UTF-8 goes to
// its own routines, and other pages go to the framework's tables. Conversions that name no page
// use the process-wide default held in this atomic, so changing it affects later calls on all
// threads. While it is CP_ACP, the system's page is looked up anew at each conversion.
std::atomic<Cardinal> gDefaultSystemCodePage{CP_ACP};
// Taken at start-up, written back at shutdown.
const TUktDefaultCodePageKeeper gStartupCodePage;

// ---- UTF-7 tables -------------------------------------------------------------------------------

struct TUtf7Tables {
    // The 6-bit value of each base64 digit ('a' is 26, '/' is 63), or -1 for other characters. The
    // tables cover ASCII alone, so a character above 0x7F has to be ruled out before indexing.
    std::array<signed char, 128> Base64Value{};
    std::array<bool, 128> MustShift1{};
    std::array<bool, 128> MustShift2{};
};

const TUtf7Tables& Utf7Tables()
{
    // Built on first use; a function-local static makes concurrent first calls safe as well.
    static const TUtf7Tables tables = [] {
        TUtf7Tables t;
        const char* base64 = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        const char* direct = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789'(),-./:?";
        const char* optional = "!\"#$%&*;<=>@[]^_`{|}";
        const char* spaces = "\t\r\n ";
        t.Base64Value.fill(-1);
        t.MustShift1.fill(true);
        t.MustShift2.fill(true);
        for (int i = 0; base64[i]; ++i)
            t.Base64Value[static_cast<unsigned char>(base64[i])] = static_cast<signed char>(i);
        for (const char* set : {direct, spaces})
            for (const char* c = set; *c; ++c) {
                t.MustShift1[static_cast<unsigned char>(*c)] = false;
                t.MustShift2[static_cast<unsigned char>(*c)] = false;
            }
        // The optional punctuation may stand unencoded by this table. What stays true includes
        // '+', the backslash, '~' and the control characters other than tab, CR and LF.
        for (const char* c = optional; *c; ++c)
            t.MustShift2[static_cast<unsigned char>(*c)] = false;
        return t;
    }();
    return tables;
}

const char Base64Chars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

} // namespace

// While set, this hook is asked first by WideLoadResString; returning true makes its text the
// result.
TWideCustomLoadResString WideCustomLoadResString = nullptr;

Cardinal DefaultSystemCodePage() { return gDefaultSystemCodePage.load(); }
void SetDefaultSystemCodePage(Cardinal codePage) { gDefaultSystemCodePage.store(codePage); }

// Replaces CP_ACP by the actual number of the system's page, which the callers need in order to
// notice that it is UTF-8.
Cardinal ResolveCodePage(Cardinal codePage)
{
    return codePage == CP_ACP ? static_cast<Cardinal>(GetACP()) : codePage;
}

WideString UktAnsiToWide(const AnsiString& s) { return StringToWideStringEx(s, DefaultSystemCodePage()); }
AnsiString UktWideToAnsi(const WideString& s) { return WideStringToStringEx(s, DefaultSystemCodePage()); }

AnsiString WideStringToUTF8(const WideString& s) { return UTF8Encode(s); }

WideString UTF8ToWideString(const AnsiString& s) { return UTF8Decode(s); }

bool TryUTF8ToWideString(const AnsiString& s, WideString& result) { return TryUTF8Decode(s, result); }

// Copies direct characters and packs runs of others as base64 between '+' and an optional '-'. For
// U+00E9 the 16 bits give the groups 0 and 14 ("AO") with 1001 left over; padding makes that
// 100100, or 36 ("k"), so the result is "+AOk".
AnsiString WideStringToUTF7(const WideString& s)
{
    if (s.empty())
        return AnsiString();
    const TUtf7Tables& tables = Utf7Tables();
    AnsiString out;
    out.reserve(s.size() * 3);
    bool shifted = false;
    std::uint32_t bits = 0;
    int bitCount = 0;
    auto flushGroups = [&] {
        while (bitCount >= 6) {
            bitCount -= 6;
            out.push_back(Base64Chars[(bits >> bitCount) & 0x3F]);
        }
        // Clears the bits already written. At most 4 remain between characters, so adding 16 more
        // stays well within 32 bits.
        bits &= (1u << bitCount) - 1;
    };
    // Runs one step past the end: that extra pass encodes nothing but pads and flushes a run that
    // is still open.
    for (size_t i = 0; i <= s.size(); ++i) {
        const bool done = i == s.size();
        const WideChar c = done ? 0 : s[i];
        const bool needsEncoding = !done && (c > 0x7F || tables.MustShift2[c]);
        if (needsEncoding && !shifted) {
            out.push_back('+');
            // Outside a run a plus sign has the short form "+-". Inside a run it is encoded like
            // other shifted characters.
            if (c == u'+') {
                out.push_back('-');
                continue;
            }
            shifted = true;
        }
        if (shifted) {
            if (needsEncoding) {
                bits = (bits << 16) | c;
                bitCount += 16;
            } else if (bitCount % 6 != 0) {
                const int pad = 6 - bitCount % 6;
                bits <<= pad;
                bitCount += pad;
            }
            flushGroups();
            if (!needsEncoding) {
                // The hyphen is needed only where the next character would otherwise be taken as
                // part of the run: U+00E9 followed by "a" gives "+AOk-a", while a following space
                // needs none.
                if (!done && (tables.Base64Value[c] >= 0 || c == u'-'))
                    out.push_back('-');
                shifted = false;
            }
        }
        if (!needsEncoding && !done)
            out.push_back(static_cast<char>(c));
    }
    return out;
}

// Collects 6 bits per base64 digit and emits a unit whenever 16 are present. Malformed input is
// noted in invalid and raised after the loop, so no partial result is returned.
WideString UTF7ToWideString(const AnsiString& s)
{
    if (s.empty())
        return WideString();
    const TUtf7Tables& tables = Utf7Tables();
    WideString out;
    out.reserve(s.size());
    bool shifted = false;
    // first means that no digit has followed the '+' yet; wrote means that the run has produced at
    // least one unit. Together they tell "+-", a literal plus, from a run that is empty or too
    // short.
    bool first = false;
    bool wrote = false;
    bool invalid = false;
    std::uint32_t bits = 0;
    int bitCount = 0;
    size_t i = 0;
    for (;;) {
        bool done = i >= s.size();
        unsigned char c = done ? 0 : static_cast<unsigned char>(s[i]);
        bool runEnded = false;
        if (shifted) {
            if (done || c > 0x7F || tables.Base64Value[c] < 0) {
                runEnded = true;
                shifted = false;
                bool endedByHyphen = false;
                // The closing hyphen is swallowed and the character after it is loaded, to be
                // handled in this same pass. That character may itself be a '+' opening a new run.
                if (!done && c == '-') {
                    endedByHyphen = true;
                    ++i;
                    done = i >= s.size();
                    c = done ? 0 : static_cast<unsigned char>(s[i]);
                }
                if (first && endedByHyphen)
                    out.push_back(u'+');
                else if (!wrote)
                    invalid = true;
            } else {
                bits = (bits << 6) | static_cast<std::uint32_t>(tables.Base64Value[c]);
                bitCount += 6;
                first = false;
            }
        }
        // With "+AOk" the third digit brings the count to 18: 0x00E9 is emitted and two zero
        // padding bits remain.
        while (bitCount >= 16) {
            bitCount -= 16;
            out.push_back(static_cast<WideChar>((bits >> bitCount) & 0xFFFF));
            bits &= (1u << bitCount) - 1;
            wrote = true;
        }
        if (runEnded) {
            // What is left at the end of a run can only be padding, which must be zero.
            if (bits != 0)
                invalid = true;
            bits = 0;
            bitCount = 0;
        }
        if (!shifted && !done) {
            if (c == '+') {
                shifted = true;
                first = true;
                wrote = false;
            } else {
                out.push_back(c);
                if (c > 0x7F)
                    invalid = true;
            }
        }
        if (done)
            break;
        ++i;
    }
    if (invalid)
        throw EUktGeneralError("Invalid UTF7");
    return out;
}

WideString StringToWideStringEx(const AnsiString& s, Cardinal codePage)
{
    if (codePage == CP_UTF7)
        return UTF7ToWideString(s);
    if (codePage == CP_UTF8)
        return UTF8ToWideString(s);
    // CP_ACP may itself resolve to UTF-8, hence the second test; it keeps such a system on the
    // kit's own UTF-8 rules instead of the table conversion.
    const Cardinal page = ResolveCodePage(codePage);
    if (page == CP_UTF8)
        return UTF8ToWideString(s);
    return CodePageToWide(s, static_cast<int>(page));
}

AnsiString WideStringToStringEx(const WideString& s, Cardinal codePage)
{
    if (codePage == CP_UTF7)
        return WideStringToUTF7(s);
    if (codePage == CP_UTF8)
        return WideStringToUTF8(s);
    const Cardinal page = ResolveCodePage(codePage);
    if (page == CP_UTF8)
        return WideStringToUTF8(s);
    return WideToCodePage(s, static_cast<int>(page));
}

// Reads pairs low byte first, so 41 00 gives U+0041. An odd last byte is dropped by the division.
WideString UCS2ToWideString(const AnsiString& s)
{
    WideString result(s.size() / 2, u'\0');
    for (size_t i = 0; i < result.size(); ++i)
        result[i] = static_cast<WideChar>(static_cast<unsigned char>(s[2 * i]) |
                                          (static_cast<unsigned char>(s[2 * i + 1]) << 8));
    return result;
}

AnsiString WideStringToUCS2(const WideString& s)
{
    AnsiString result(s.size() * 2, '\0');
    for (size_t i = 0; i < s.size(); ++i) {
        result[2 * i] = static_cast<char>(s[i] & 0xFF);
        result[2 * i + 1] = static_cast<char>(s[i] >> 8);
    }
    return result;
}

Cardinal CharSetToCodePage(Cardinal charSet)
{
    // With TCI_SRCCHARSET the first argument is the character set number itself, passed in the
    // pointer's place, not an address to read from.
    CHARSETINFO info;
    if (!TranslateCharsetInfo(reinterpret_cast<DWORD*>(static_cast<std::uintptr_t>(charSet)), &info, TCI_SRCCHARSET))
        RaiseLastOSError(UktPlatform::ErrorInvalid);
    return info.ciACP;
}

// Asks the wide call and converts its answer to the default code page, so sizes are counted in
// bytes after conversion. A bufferLength of 0 queries the size: "1252" needs 5. If the buffer is
// too small, the result is 0 with ErrorRange set and nothing is written to it.
int GetLocaleInfoA(LCID locale, DWORD localeType, char* buffer, int bufferLength)
{
    WideChar wide[256];
    const int n = Ukt_GetLocaleInfoW(locale, localeType, wide, 256);
    if (n == 0)
        return 0;
    // The answer counts its terminating NUL, as the wide call's does.
    const AnsiString text = UktWideToAnsi(WideString(wide, static_cast<size_t>(n - 1)));
    const int needed = static_cast<int>(text.size()) + 1;
    if (bufferLength == 0)
        return needed;
    if (needed > bufferLength) {
        UktPlatform::SetLastError(UktPlatform::ErrorRange);
        return 0;
    }
    std::copy(text.begin(), text.end(), buffer);
    buffer[text.size()] = '\0';
    return needed;
}

HKL GetKeyboardLayout(DWORD)
{
    // The input language here is the user's locale's language: there is no keyboard layout apart from it.
    return static_cast<HKL>(LANGIDFROMLCID(GetThreadLocale()));
}

Cardinal LCIDToCodePage(LCID locale)
{
    // Room for five digits and the NUL, enough for "65001". If the lookup fails or the text is no
    // number, the system's page is used.
    char buffer[6] = {};
    int value = 0;
    if (GetLocaleInfoA(locale, LOCALE_IDEFAULTANSICODEPAGE, buffer, 6) > 0 && TryStrToInt(AnsiString(buffer), value))
        return static_cast<Cardinal>(value);
    return static_cast<Cardinal>(GetACP());
}

Cardinal KeyboardCodePage()
{
    return LCIDToCodePage(static_cast<LCID>(GetKeyboardLayout(0) & 0xFFFF));
}

WideChar KeyUnicode(Word characterCode)
{
    // A code above 255 does not fit in one byte and is returned as the character it already is.
    if (characterCode > 255)
        return characterCode;
    const char byte = static_cast<char>(characterCode);
    WideChar wide[2] = {};
    // A page without a table (or a byte that is half a character) leaves the code as it is: Latin-1.
    if (MultiByteToWideChar(KeyboardCodePage(), MB_USEGLYPHCHARS, &byte, 1, wide, 2) == 1 && wide[0] != 0xFFFD)
        return wide[0];
    return characterCode;
}

// Swaps in place up to the terminating zero: 0x4100 becomes 0x0041. A second call restores the
// text.
void StrSwapByteOrder(WideChar* text)
{
    if (!text)
        return;
    for (; *text; ++text)
        *text = static_cast<WideChar>((*text >> 8) | (*text << 8));
}

WideString WideLoadResString(const TResStringRec* resString)
{
    WideString custom;
    if (WideCustomLoadResString && WideCustomLoadResString(resString, custom))
        return custom;
    if (!resString)
        return WideString();
    // Identifier has two meanings: below 0x10000 it is a string table number, otherwise the
    // address of a zero-terminated 8-bit text.
    if (resString->Identifier < 0x10000) {
        WideChar buffer[4097];
        const HMODULE module = resString->Module ? *resString->Module : 0;
        const int length = Ukt_LoadStringW(module, static_cast<UINT>(resString->Identifier), buffer, 4097);
        return length > 0 ? WideString(buffer, static_cast<size_t>(length)) : WideString();
    }
    const char* text = reinterpret_cast<const char*>(resString->Identifier);
    const AnsiString value(text);
    // A leading UTF-8 byte order mark selects UTF-8 and is cut off; text without one is taken in
    // the default code page.
    if (value.size() > 3 && value.compare(0, 3, "\xEF\xBB\xBF") == 0)
        return UTF8ToWideString(value.substr(3));
    return UktAnsiToWide(value);
}

// Takes one parameter and returns the position behind it, to be passed in for the next. Quotes may
// open anywhere in a word and are removed: from "a b"c d, quoted as shown, it yields a bc and
// stops at the space. An unclosed quote runs to the end of the text.
const WideChar* NextWideParam(const WideChar* p, WideString& param)
{
    param.clear();
    if (!p)
        return p;
    for (;;) {
        // Skips blanks and empty quote pairs in turn, so "" alone yields no parameter. The lower
        // bound of 1 keeps the loop from running past the NUL.
        while (*p >= 1 && *p <= 32)
            ++p;
        if (p[0] == u'"' && p[1] == u'"')
            p += 2;
        else
            break;
    }
    while (*p > 32) {
        if (*p == u'"') {
            ++p;
            while (*p && *p != u'"')
                param.push_back(*p++);
            if (*p)
                ++p;
        } else {
            param.push_back(*p++);
        }
    }
    return p;
}

WideString UktGetCommandLine()
{
    WideString line;
    for (const AnsiString& argument : UktPlatform::CommandLineArguments()) {
        const WideString wide = Utf8ToWide(argument);
        // An empty argument is quoted as well; otherwise it would vanish from the line and leave
        // just a space.
        bool needsQuotes = wide.empty();
        for (WideChar c : wide)
            if (c <= 32)
                needsQuotes = true;
        if (!line.empty())
            line.push_back(u' ');
        if (needsQuotes)
            line += u"\"" + wide + u"\"";
        else
            line += wide;
    }
    return line;
}

namespace {

// The arguments after the program's name as the system handed them over, already split: a command line
// joined from them and split again could not tell a double quote inside an argument from one around it.
// An empty argument is skipped, as a lone pair of quotes is on a command line.
std::vector<WideString> CommandLineParams()
{
    std::vector<WideString> params;
    const std::vector<AnsiString> arguments = UktPlatform::CommandLineArguments();
    for (size_t i = 1; i < arguments.size(); ++i)
        if (!arguments[i].empty())
            params.push_back(Utf8ToWide(arguments[i]));
    return params;
}

}  // namespace

int WideParamCount() { return static_cast<int>(CommandLineParams().size()); }

// Index 0 is the program's file. Later indexes count the non-empty arguments, in step with
// WideParamCount: with an empty argument followed by x, index 1 gives x. An index out of range
// gives an empty string.
WideString WideParamStr(int index)
{
    if (index == 0)
        return WideGetModuleFileName(0);
    if (index < 0)
        return WideString();
    const std::vector<WideString> params = CommandLineParams();
    return index <= static_cast<int>(params.size()) ? params[static_cast<size_t>(index) - 1] : WideString();
}

void InstallUktSystemUpdates(TUktSystemUpdateSet updates)
{
    // Raised before anything is changed, so a set containing both updates leaves the default code
    // page as it was.
    if (updates & (1u << tsFixWideFormat))
        throw ENotSupported("The framework's wide formatting cannot be rerouted here; call Ukt_WideFormat instead");
    if (updates & (1u << tsFixImplicitCodePage))
        SetDefaultSystemCodePage(CP_ACP);
}
