// Code pages and UTF conversions of the kit. UTF-7 and the kit's UTF-8 rules are written here;
// the Windows code page tables are the framework's.
#include "controls/unicode/Uktsystem.h"

#include "controls/unicode/Uktsysutils.h"
#include "controls/unicode/Uktwindows.h"
#include "framework/core/TextCodec.h"
#include "framework/system/UktPlatform.h"

#include <array>
#include <atomic>

namespace {

std::atomic<Cardinal> gDefaultSystemCodePage{CP_ACP};

// ---- UTF-7 tables -------------------------------------------------------------------------------

struct TUtf7Tables {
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
        for (const char* c = optional; *c; ++c)
            t.MustShift2[static_cast<unsigned char>(*c)] = false;
        return t;
    }();
    return tables;
}

const char Base64Chars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// ---- UTF-8 --------------------------------------------------------------------------------------

bool IsContinuation(unsigned char b) { return (b & 0xC0) == 0x80; }

// Decodes the kit's UTF-8; returns false when an ill-formed part was replaced by U+FFFD.
bool DecodeUtf8(const AnsiString& s, WideString& out)
{
    out.clear();
    out.reserve(s.size());
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    const size_t n = s.size();
    bool wellFormed = true;
    size_t i = 0;
    while (i < n) {
        const unsigned char lead = p[i];
        if (lead < 0x80) {
            out.push_back(lead);
            ++i;
            continue;
        }
        // Length of the sequence and the range its second byte must fall in (no overlong forms).
        size_t length = 0;
        unsigned char low = 0x80;
        unsigned char high = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF)
            length = 2;
        else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            if (lead == 0xE0)
                low = 0xA0;
            else if (lead == 0xED)
                high = 0x9F;  // no encoded surrogates, as the core decoder has it
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            if (lead == 0xF0)
                low = 0x90;
            if (lead == 0xF4)
                high = 0x8F;
        }
        size_t valid = 1;
        if (length > 0) {
            while (valid < length && i + valid < n) {
                const unsigned char b = p[i + valid];
                const bool ok = valid == 1 ? (b >= low && b <= high) : IsContinuation(b);
                if (!ok)
                    break;
                ++valid;
            }
        }
        if (length == 0 || valid < length) {
            out.push_back(0xFFFD);
            wellFormed = false;
            i += valid;
            continue;
        }
        char32_t cp = lead & (0xFF >> (length + 1));
        for (size_t k = 1; k < length; ++k)
            cp = (cp << 6) | (p[i + k] & 0x3F);
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(static_cast<WideChar>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<WideChar>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<WideChar>(cp));
        }
        i += length;
    }
    return wellFormed;
}

bool IsHighSurrogate(WideChar c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(WideChar c) { return c >= 0xDC00 && c <= 0xDFFF; }

} // namespace

TWideCustomLoadResString WideCustomLoadResString = nullptr;

Cardinal DefaultSystemCodePage() { return gDefaultSystemCodePage.load(); }
void SetDefaultSystemCodePage(Cardinal codePage) { gDefaultSystemCodePage.store(codePage); }

Cardinal ResolveCodePage(Cardinal codePage)
{
    return codePage == CP_ACP ? static_cast<Cardinal>(GetACP()) : codePage;
}

WideString UktAnsiToWide(const AnsiString& s) { return StringToWideStringEx(s, DefaultSystemCodePage()); }
AnsiString UktWideToAnsi(const WideString& s) { return WideStringToStringEx(s, DefaultSystemCodePage()); }

AnsiString WideStringToUTF8(const WideString& s)
{
    AnsiString out;
    out.reserve(s.size() * 3);
    for (size_t i = 0; i < s.size(); ++i) {
        const WideChar c = s[i];
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (IsHighSurrogate(c) && i + 1 < s.size() && IsLowSurrogate(s[i + 1])) {
            const char32_t cp = 0x10000 + ((char32_t(c) - 0xD800) << 10) + (char32_t(s[i + 1]) - 0xDC00);
            out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
            ++i;
        } else {
            out.push_back(static_cast<char>(0xE0 | (c >> 12)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

WideString UTF8ToWideString(const AnsiString& s)
{
    WideString result;
    DecodeUtf8(s, result);
    return result;
}

bool TryUTF8ToWideString(const AnsiString& s, WideString& result) { return DecodeUtf8(s, result); }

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
        bits &= (1u << bitCount) - 1;
    };
    for (size_t i = 0; i <= s.size(); ++i) {
        const bool done = i == s.size();
        const WideChar c = done ? 0 : s[i];
        const bool needsEncoding = !done && (c > 0x7F || tables.MustShift2[c]);
        if (needsEncoding && !shifted) {
            out.push_back('+');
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

WideString UTF7ToWideString(const AnsiString& s)
{
    if (s.empty())
        return WideString();
    const TUtf7Tables& tables = Utf7Tables();
    WideString out;
    out.reserve(s.size());
    bool shifted = false;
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
        while (bitCount >= 16) {
            bitCount -= 16;
            out.push_back(static_cast<WideChar>((bits >> bitCount) & 0xFFFF));
            bits &= (1u << bitCount) - 1;
            wrote = true;
        }
        if (runEnded) {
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
    struct TEntry {
        Cardinal CharSet;
        Cardinal CodePage;
    };
    static const TEntry table[] = {
        {0, 1252},   {238, 1250}, {204, 1251}, {161, 1253}, {162, 1254}, {177, 1255}, {178, 1256},
        {186, 1257}, {163, 1258}, {222, 874},  {128, 932},  {134, 936},  {129, 949},  {136, 950},
    };
    for (const TEntry& entry : table)
        if (entry.CharSet == charSet)
            return entry.CodePage;
    RaiseLastOSError(UktPlatform::ErrorInvalid);
}

Cardinal LCIDToCodePage(LCID locale)
{
    const WideString text = WideGetLocaleStr(locale, LOCALE_IDEFAULTANSICODEPAGE, u"");
    int value = 0;
    if (!text.empty() && text.size() <= 5 && TryStrToInt(WideToAnsi(text), value))
        return static_cast<Cardinal>(value);
    return static_cast<Cardinal>(GetACP());
}

Cardinal KeyboardCodePage()
{
    // There is no keyboard layout apart from the user's locale here.
    return LCIDToCodePage(LANGIDFROMLCID(GetThreadLocale()));
}

WideChar KeyUnicode(Word characterCode)
{
    if (characterCode > 255)
        return characterCode;
    const AnsiString byte(1, static_cast<char>(characterCode));
    try {
        const WideString wide = StringToWideStringEx(byte, KeyboardCodePage());
        if (wide.size() == 1 && wide[0] != 0xFFFD)
            return wide[0];
    } catch (const Exception&) {
        // A page without a table: the code is taken as Latin-1 below.
    }
    return characterCode;
}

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
    if (resString->Identifier < 0x10000) {
        WideChar buffer[4097];
        const HMODULE module = resString->Module ? *resString->Module : 0;
        const int length = Ukt_LoadStringW(module, static_cast<UINT>(resString->Identifier), buffer, 4097);
        return length > 0 ? WideString(buffer, static_cast<size_t>(length)) : WideString();
    }
    const char* text = reinterpret_cast<const char*>(resString->Identifier);
    const AnsiString value(text);
    if (value.size() > 3 && value.compare(0, 3, "\xEF\xBB\xBF") == 0)
        return UTF8ToWideString(value.substr(3));
    return UktAnsiToWide(value);
}

const WideChar* NextWideParam(const WideChar* p, WideString& param)
{
    param.clear();
    if (!p)
        return p;
    for (;;) {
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

int WideParamCount()
{
    const WideString line = UktGetCommandLine();
    WideString param;
    const WideChar* p = NextWideParam(line.c_str(), param);
    int count = 0;
    for (;;) {
        p = NextWideParam(p, param);
        if (param.empty())
            break;
        ++count;
    }
    return count;
}

WideString WideParamStr(int index)
{
    if (index == 0)
        return WideGetModuleFileName(0);
    const WideString line = UktGetCommandLine();
    WideString param;
    const WideChar* p = NextWideParam(line.c_str(), param);
    for (;;) {
        p = NextWideParam(p, param);
        if (index == 1 || param.empty())
            return param;
        --index;
    }
}

void InstallUktSystemUpdates(TUktSystemUpdateSet updates)
{
    if (updates & (1u << tsFixWideFormat))
        throw ENotSupported("The framework's wide formatting cannot be rerouted here; call Ukt_WideFormat instead");
    if (updates & (1u << tsFixImplicitCodePage))
        SetDefaultSystemCodePage(CP_ACP);
}
