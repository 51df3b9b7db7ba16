// Text conversions between the 8-bit code pages and UTF-16, case mapping and locale collation.
// UTF-8 is decoded and encoded here (it must never fail on hostile bytes); the Windows code page
// tables, case data and collation come from ICU.
#include "framework/core/TextCodec.h"

#include "framework/core/CollationKey.h"

#include "framework/core/SysUtils.h"
#include "framework/core/ForkHooks.h"

#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>
#include <unicode/ucol.h>
#include <unicode/uchar.h>
#include <unicode/utf16.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <iterator>
#include <map>
#include <vector>
#include <memory>
#include <mutex>
#include <thread>

namespace {

constexpr int CP_UTF8 = 65001;
constexpr char16_t ReplacementChar = 0xFFFD;

std::atomic<int> gAnsiCodePage{CP_UTF8};

// ICU's own substitution leaves out the default-ignorable characters (U+200B-U+200F, U+FEFF, a soft
// hyphen the page lacks); every character the page cannot hold becomes "?" here.
void SubstituteQuestionMark(const void*, UConverterFromUnicodeArgs* args, const UChar*, int32_t, UChar32,
                            UConverterCallbackReason reason, UErrorCode* status)
{
    if (reason != UCNV_UNASSIGNED && reason != UCNV_ILLEGAL && reason != UCNV_IRREGULAR)
        return;
    *status = U_ZERO_ERROR;
    ucnv_cbFromUWriteBytes(args, "?", 1, 0, status);
}

// Bytes that are no character become U+FFFD; on 932, the single byte 0x80 is U+0080 as Windows has it.
void DecodeUnmapped(const void* context, UConverterToUnicodeArgs* args, const char* bytes, int32_t length,
                    UConverterCallbackReason reason, UErrorCode* status)
{
    if (reason != UCNV_UNASSIGNED && reason != UCNV_ILLEGAL && reason != UCNV_IRREGULAR)
        return;
    *status = U_ZERO_ERROR;
    const int codePage = static_cast<int>(reinterpret_cast<intptr_t>(context));
    const UChar unit = codePage == 932 && length == 1 && static_cast<unsigned char>(bytes[0]) == 0x80 ? 0x0080 : 0xFFFD;
    ucnv_cbToUWriteUChars(args, &unit, 1, 0, status);
}

// Where ICU's tables for a page differ from the Windows ones: the DOS pages come as IBM's variants,
// which put the control characters 0x1A, 0x1C and 0x7F in other places and lack some characters;
// 932 lacks the characters Windows writes in place of their full-width forms.
struct TPageOverride {
    int CodePage;
    const char* Bytes;   // one or two bytes
    char16_t Unit;
    bool Decodes;        // the bytes also read as the unit (else the unit only writes as the bytes)
};

const TPageOverride PageOverrides[] = {
#define VD_DOS_CONTROLS(page) {page, "\x1A", 0x001A, true}, {page, "\x1C", 0x001C, true}, {page, "\x7F", 0x007F, true}
    VD_DOS_CONTROLS(437), VD_DOS_CONTROLS(737), VD_DOS_CONTROLS(775), VD_DOS_CONTROLS(850),
    VD_DOS_CONTROLS(852), VD_DOS_CONTROLS(855), VD_DOS_CONTROLS(857), VD_DOS_CONTROLS(858),
    VD_DOS_CONTROLS(860), VD_DOS_CONTROLS(862), VD_DOS_CONTROLS(866),
#undef VD_DOS_CONTROLS
    {437, "\xE6", 0x00B5, true}, {860, "\xE6", 0x00B5, true}, {862, "\xE6", 0x00B5, true},
    {852, "\xAA", 0x00AC, true},
    // ICU's 932 table is IBM's too and moves the same three control characters; Windows keeps them in place.
    {932, "\x1A", 0x001A, true}, {932, "\x1C", 0x001C, true}, {932, "\x7F", 0x007F, true},
    {932, "\x80", 0x0080, true}, {932, "\x81\x91", 0x00A2, false}, {932, "\x81\x92", 0x00A3, false},
    {932, "\x81\xCA", 0x00AC, false}, {932, "\x81\x61", 0x2016, false}, {932, "\x81\x7C", 0x2212, false},
    {932, "\x81\x60", 0x301C, false},
};

const TPageOverride* OverrideForUnit(int codePage, char16_t unit)
{
    for (const TPageOverride& o : PageOverrides)
        if (o.CodePage == codePage && o.Unit == unit)
            return &o;
    return nullptr;
}

bool HasOverrides(int codePage)
{
    for (const TPageOverride& o : PageOverrides)
        if (o.CodePage == codePage)
            return true;
    return false;
}

// ICU converters are not thread-safe, so every thread keeps its own, one per code page.
class TConverterCache {
public:
    ~TConverterCache()
    {
        for (auto& entry : FConverters)
            if (entry.second)
                ucnv_close(entry.second);
    }

    UConverter* Get(int codePage)
    {
        auto it = FConverters.find(codePage);
        if (it != FConverters.end())
            return it->second;
        UConverter* converter = Open(codePage);
        FConverters.emplace(codePage, converter);
        return converter;
    }

private:
    static std::vector<std::string> Names(int codePage)
    {
        const std::string number = std::to_string(codePage);
        // The ISO 8859 pages by their Windows numbers (28591 is ISO-8859-1, ...).
        if (codePage >= 28591 && codePage <= 28599)
            return {"iso-8859-" + std::to_string(codePage - 28590)};
        if (codePage == 28603 || codePage == 28605)
            return {"iso-8859-" + std::to_string(codePage - 28590)};
        return {"windows-" + number, "cp" + number, "ibm-" + number};
    }

    static UConverter* Open(int codePage)
    {
        for (const std::string& name : Names(codePage)) {
            UErrorCode status = U_ZERO_ERROR;
            UConverter* converter = ucnv_open(name.c_str(), &status);
            if (U_SUCCESS(status) && converter) {
                UErrorCode callbackStatus = U_ZERO_ERROR;
                ucnv_setFromUCallBack(converter, SubstituteQuestionMark, nullptr, nullptr, nullptr, &callbackStatus);
                ucnv_setToUCallBack(converter, DecodeUnmapped, reinterpret_cast<const void*>(static_cast<intptr_t>(codePage)),
                                    nullptr, nullptr, &callbackStatus);
                ucnv_setFallback(converter, false);
                return converter;
            }
            if (converter)
                ucnv_close(converter);
        }
        return nullptr;
    }

    std::map<int, UConverter*> FConverters;
};

UConverter* ConverterFor(int codePage)
{
    thread_local TConverterCache cache;
    UConverter* converter = cache.Get(codePage);
    if (!converter)
        throw EConvertError("No mapping for the code page " + std::to_string(codePage));
    return converter;
}

void AppendCodePoint(WideString& out, char32_t cp)
{
    if (cp >= 0x10000) {
        cp -= 0x10000;
        out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
        out.push_back(static_cast<char16_t>(cp));
    }
}

void AppendUtf8(AnsiString& out, char32_t cp)
{
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

template <typename Map>
WideString MapCase(const WideString& s, Map map)
{
    WideString result;
    result.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        char32_t cp = s[i];
        size_t length = 1;
        if (U16_IS_LEAD(s[i]) && i + 1 < s.size() && U16_IS_TRAIL(s[i + 1])) {
            cp = U16_GET_SUPPLEMENTARY(s[i], s[i + 1]);
            length = 2;
        }
        if (length == 1 && U16_IS_SURROGATE(cp)) {
            result.push_back(static_cast<char16_t>(cp));  // keep an unpaired surrogate as it is
        } else {
            const char32_t mapped = static_cast<char32_t>(map(static_cast<UChar32>(cp)));
            // Keep the text's length: a mapping that would change the number of code units is skipped.
            if ((mapped >= 0x10000) == (cp >= 0x10000))
                AppendCodePoint(result, mapped);
            else
                AppendCodePoint(result, cp);
        }
        i += length;
    }
    return result;
}

// The collators of one locale: exact and case-blind. Comparisons hold a reference, so a locale
// change never closes a collator another thread is using.
class TCollators {
public:
    explicit TCollators(const std::string& locale)
    {
        UErrorCode status = U_ZERO_ERROR;
        Exact = ucol_open(locale.c_str(), &status);
        if (U_FAILURE(status) && Exact) {
            ucol_close(Exact);
            Exact = nullptr;
        }
        status = U_ZERO_ERROR;
        IgnoreCase = ucol_open(locale.c_str(), &status);
        if (U_FAILURE(status) && IgnoreCase) {
            ucol_close(IgnoreCase);
            IgnoreCase = nullptr;
        }
        if (IgnoreCase)
            ucol_setStrength(IgnoreCase, UCOL_SECONDARY);
    }
    ~TCollators()
    {
        if (Exact)
            ucol_close(Exact);
        if (IgnoreCase)
            ucol_close(IgnoreCase);
    }
    TCollators(const TCollators&) = delete;
    TCollators& operator=(const TCollators&) = delete;

    UCollator* Exact = nullptr;
    UCollator* IgnoreCase = nullptr;
};

std::mutex gCollatorLock;
// The locale's name and its collators live as long as the process, never destroyed at exit: the worker
// of PrepareCollation may still be opening them then.
std::string& CollationLocaleName()
{
    static auto* name = new std::string("root");
    return *name;
}

std::shared_ptr<const TCollators>& CollatorSlot()
{
    static auto* slot = new std::shared_ptr<const TCollators>();
    return *slot;
}

std::shared_ptr<const TCollators> Collators()
{
    std::lock_guard<std::mutex> lock(gCollatorLock);
    std::shared_ptr<const TCollators>& slot = CollatorSlot();
    if (!slot)
        slot = std::make_shared<const TCollators>(CollationLocaleName());
    return slot;
}

// A locale without tailoring ("en", "de") opens the root rules and ICU answers "used default" as it
// does for a name it does not know; the locale ICU took as valid tells the two apart.
bool IsKnownCollation(const TCollators& collators, const std::string& locale)
{
    if (!collators.Exact || !collators.IgnoreCase)
        return false;
    if (locale == "root")
        return true;
    UErrorCode status = U_ZERO_ERROR;
    const char* valid = ucol_getLocaleByType(collators.Exact, ULOC_VALID_LOCALE, &status);
    return U_SUCCESS(status) && valid && *valid && std::string(valid) != "root";
}

// Collators of the locales named by callers, kept for the life of the process.
std::shared_ptr<const TCollators> NamedCollators(const std::string& locale)
{
    if (locale.empty())
        return Collators();
    std::lock_guard<std::mutex> lock(gCollatorLock);
    static std::map<std::string, std::shared_ptr<const TCollators>> named;
    auto it = named.find(locale);
    if (it != named.end())
        return it->second;
    auto collators = std::make_shared<const TCollators>(locale);
    if (!IsKnownCollation(*collators, locale))
        throw EConvertError("No collation for the locale " + locale);
    named.emplace(locale, collators);
    return collators;
}

int Collate(const UCollator* collator, const WideString& s1, const WideString& s2)
{
    if (!collator)
        return s1.compare(s2) < 0 ? -1 : (s1 == s2 ? 0 : 1);
    const UCollationResult r = ucol_strcoll(collator, reinterpret_cast<const UChar*>(s1.data()),
                                            static_cast<int32_t>(s1.size()),
                                            reinterpret_cast<const UChar*>(s2.data()),
                                            static_cast<int32_t>(s2.size()));
    if (r == UCOL_EQUAL)
        return 0;
    return r == UCOL_LESS ? -1 : 1;
}

}  // namespace

int GetACP()
{
    return gAnsiCodePage.load();
}

bool IsCodePageSupported(int codePage)
{
    if (codePage == CP_UTF8)
        return true;
    try {
        ConverterFor(codePage);
        return true;
    } catch (const EConvertError&) {
        return false;
    }
}

void SetAnsiCodePage(int codePage)
{
    if (!IsCodePageSupported(codePage))
        throw EConvertError("No mapping for the code page " + std::to_string(codePage));
    gAnsiCodePage.store(codePage);
}

WideString AnsiToWide(const AnsiString& s)
{
    return CodePageToWide(s, GetACP());
}

AnsiString WideToAnsi(const WideString& s)
{
    return WideToCodePage(s, GetACP());
}

WideString CodePageToWide(const AnsiString& s, int codePage)
{
    if (codePage == CP_UTF8)
        return Utf8ToWide(s);
    if (s.empty())
        return WideString();
    // On 932 these control bytes are never part of a double-byte character, so the text goes to ICU in
    // runs between them and each keeps its own character.
    const AnsiString controls("\x1A\x1C\x7F", 3);
    if (codePage == 932 && s.find_first_of(controls) != AnsiString::npos) {
        WideString text;
        size_t start = 0;
        for (size_t control; (control = s.find_first_of(controls, start)) != AnsiString::npos; start = control + 1)
            text += CodePageToWide(s.substr(start, control - start), codePage) + static_cast<char16_t>(s[control]);
        return text + CodePageToWide(s.substr(start), codePage);
    }
    UConverter* converter = ConverterFor(codePage);
    ucnv_reset(converter);
    // No code page yields more UTF-16 units than it has bytes, plus one for a trailing partial sequence.
    WideString result(s.size() + 1, u'\0');
    UErrorCode status = U_ZERO_ERROR;
    const int32_t length = ucnv_toUChars(converter, reinterpret_cast<UChar*>(result.data()),
                                         static_cast<int32_t>(result.size()), s.data(),
                                         static_cast<int32_t>(s.size()), &status);
    if (status == U_BUFFER_OVERFLOW_ERROR || length > static_cast<int32_t>(result.size())) {
        result.assign(static_cast<size_t>(length) + 1, u'\0');
        status = U_ZERO_ERROR;
        ucnv_reset(converter);
        ucnv_toUChars(converter, reinterpret_cast<UChar*>(result.data()),
                      static_cast<int32_t>(result.size()), s.data(), static_cast<int32_t>(s.size()),
                      &status);
    }
    if (U_FAILURE(status) && status != U_STRING_NOT_TERMINATED_WARNING)
        throw EConvertError("No mapping for the code page " + std::to_string(codePage));
    result.resize(static_cast<size_t>(length));
    // The DOS pages are one byte for one character, so a byte's character is at its own position.
    if (codePage != 932 && result.size() == s.size() && HasOverrides(codePage))
        for (const TPageOverride& o : PageOverrides)
            if (o.CodePage == codePage && o.Decodes)
                for (size_t i = 0; i < s.size(); ++i)
                    if (s[i] == o.Bytes[0])
                        result[i] = o.Unit;
    return result;
}

namespace {

AnsiString FromUnicode(UConverter* converter, const char16_t* text, size_t count, int codePage)
{
    if (count == 0)
        return AnsiString();
    ucnv_reset(converter);
    const int32_t maxBytes = UCNV_GET_MAX_BYTES_FOR_STRING(static_cast<int32_t>(count), ucnv_getMaxCharSize(converter));
    AnsiString result(static_cast<size_t>(maxBytes) + 1, '\0');
    UErrorCode status = U_ZERO_ERROR;
    const int32_t length = ucnv_fromUChars(converter, result.data(), static_cast<int32_t>(result.size()),
                                           reinterpret_cast<const UChar*>(text), static_cast<int32_t>(count), &status);
    if (U_FAILURE(status) && status != U_STRING_NOT_TERMINATED_WARNING)
        throw EConvertError("No mapping for the code page " + std::to_string(codePage));
    result.resize(static_cast<size_t>(length));
    return result;
}

}  // namespace

AnsiString WideToCodePage(const WideString& s, int codePage)
{
    if (codePage == CP_UTF8)
        return WideToUtf8(s);
    if (s.empty())
        return AnsiString();
    UConverter* converter = ConverterFor(codePage);
    if (!HasOverrides(codePage))
        return FromUnicode(converter, s.data(), s.size(), codePage);
    // The text goes to ICU in runs between the characters the page's overrides write themselves.
    AnsiString result;
    size_t start = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        if (const TPageOverride* o = OverrideForUnit(codePage, s[i])) {
            result += FromUnicode(converter, s.data() + start, i - start, codePage);
            result += o->Bytes;
            start = i + 1;
        }
    }
    return result + FromUnicode(converter, s.data() + start, s.size() - start, codePage);
}

namespace {

// Decodes the UTF-8 sequence at p[i]; returns the index after it. A broken sequence yields U+FFFD
// and ends at the first byte that cannot continue it (the "maximal subpart" rule).
size_t DecodeUtf8(const unsigned char* p, size_t n, size_t i, char32_t& cp, bool& valid)
{
    const unsigned char lead = p[i];
    valid = true;
    if (lead < 0x80) {
        cp = lead;
        return i + 1;
    }
    int needed = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        needed = 1;
        cp = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        needed = 2;
        cp = lead & 0x0F;
        if (lead == 0xE0)
            low = 0xA0;   // no overlong forms
        else if (lead == 0xED)
            high = 0x9F;  // no encoded surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        needed = 3;
        cp = lead & 0x07;
        if (lead == 0xF0)
            low = 0x90;
        else if (lead == 0xF4)
            high = 0x8F;  // nothing above U+10FFFF
    } else {
        cp = ReplacementChar;
        valid = false;
        return i + 1;
    }
    size_t j = i + 1;
    for (int k = 0; k < needed; ++k, ++j) {
        const unsigned char lo = k == 0 ? low : 0x80;
        const unsigned char hi = k == 0 ? high : 0xBF;
        if (j >= n || p[j] < lo || p[j] > hi) {
            cp = ReplacementChar;
            valid = false;
            return j;
        }
        cp = (cp << 6) | (p[j] & 0x3F);
    }
    return j;
}

// Maps the case of text in a code page one character at a time. A character keeps its bytes when
// its other case would take another number of bytes or is not in the page, and bytes that are not
// a character stay as they are; so the result is aligned byte for byte with the input.
AnsiString MapCodePageCase(const AnsiString& s, int codePage, bool upper)
{
    AnsiString result;
    result.reserve(s.size());
    auto mapped = [upper](char32_t cp) {
        return static_cast<char32_t>(upper ? u_toupper(static_cast<UChar32>(cp)) : u_tolower(static_cast<UChar32>(cp)));
    };
    if (codePage == CP_UTF8) {
        const auto* p = reinterpret_cast<const unsigned char*>(s.data());
        size_t i = 0;
        while (i < s.size()) {
            char32_t cp = 0;
            bool valid = false;
            const size_t next = DecodeUtf8(p, s.size(), i, cp, valid);
            const char32_t other = valid ? mapped(cp) : cp;
            AnsiString encoded;
            if (other != cp)
                AppendUtf8(encoded, other);
            if (other != cp && encoded.size() == next - i)
                result += encoded;
            else
                result.append(s, i, next - i);
            i = next;
        }
        return result;
    }
    // A reader of its own: encoding the mapped characters below uses (and resets) the cached one.
    UErrorCode cloneStatus = U_ZERO_ERROR;
    std::unique_ptr<UConverter, void (*)(UConverter*)> reader(ucnv_clone(ConverterFor(codePage), &cloneStatus),
                                                               ucnv_close);
    if (!reader || U_FAILURE(cloneStatus))
        throw EConvertError("No mapping for the code page " + std::to_string(codePage));
    UConverter* converter = reader.get();
    ucnv_reset(converter);
    const char* source = s.data();
    const char* const limit = s.data() + s.size();
    while (source < limit) {
        const char* start = source;
        UErrorCode status = U_ZERO_ERROR;
        const UChar32 cp = ucnv_getNextUChar(converter, &source, limit, &status);
        if (source <= start)
            source = start + 1;  // never stall on a byte the converter would not take
        const size_t span = static_cast<size_t>(source - start);
        const char32_t other = U_SUCCESS(status) ? mapped(static_cast<char32_t>(cp)) : static_cast<char32_t>(cp);
        bool replaced = false;
        if (U_SUCCESS(status) && other != static_cast<char32_t>(cp) && cp != 0xFFFD) {
            WideString wide;
            AppendCodePoint(wide, other);
            const AnsiString encoded = WideToCodePage(wide, codePage);
            if (encoded.size() == span && CodePageToWide(encoded, codePage) == wide) {
                result += encoded;
                replaced = true;
            }
        }
        if (!replaced)
            result.append(start, span);
    }
    return result;
}

}  // namespace

namespace {

void Utf8ToWideInto(const AnsiString& s, WideString& result)
{
    // No text has more UTF-16 units than UTF-8 bytes (four bytes make two units, a bad byte one), so the
    // units are written into room made once and the room cut to what was written.
    result.resize(s.size());
    char16_t* out = result.data();
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    const size_t n = s.size();
    size_t i = 0;
    while (i < n) {
        if (p[i] < 0x80) {
            *out++ = p[i++];
            continue;
        }
        char32_t cp = 0;
        bool valid = false;
        i = DecodeUtf8(p, n, i, cp, valid);
        if (cp >= 0x10000) {
            cp -= 0x10000;
            *out++ = static_cast<char16_t>(0xD800 + (cp >> 10));
            *out++ = static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        } else {
            *out++ = static_cast<char16_t>(cp);
        }
    }
    result.resize(static_cast<size_t>(out - result.data()));
}

}  // namespace

WideString Utf8ToWide(const AnsiString& s)
{
    WideString result;
    Utf8ToWideInto(s, result);
    return result;
}

AnsiString CodePageUpperCase(const AnsiString& s, int codePage)
{
    return MapCodePageCase(s, codePage, true);
}

AnsiString CodePageLowerCase(const AnsiString& s, int codePage)
{
    return MapCodePageCase(s, codePage, false);
}

AnsiString WideToUtf8(const WideString& s)
{
    AnsiString result;
    result.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        const char16_t unit = s[i];
        if (U16_IS_LEAD(unit) && i + 1 < s.size() && U16_IS_TRAIL(s[i + 1])) {
            AppendUtf8(result, U16_GET_SUPPLEMENTARY(unit, s[i + 1]));
            ++i;
        } else if (U16_IS_SURROGATE(unit)) {
            AppendUtf8(result, ReplacementChar);
        } else {
            AppendUtf8(result, unit);
        }
    }
    return result;
}

WideString WideUpperCase(const WideString& s)
{
    return MapCase(s, [](UChar32 c) { return u_toupper(c); });
}

WideString WideLowerCase(const WideString& s)
{
    return MapCase(s, [](UChar32 c) { return u_tolower(c); });
}

void SetCollationLocale(const AnsiString& locale)
{
    const std::string name = locale.empty() ? "root" : locale;
    auto collators = std::make_shared<const TCollators>(name);
    if (!IsKnownCollation(*collators, name))
        throw EConvertError("No collation for the locale " + name);
    std::lock_guard<std::mutex> lock(gCollatorLock);
    CollationLocaleName() = name;
    CollatorSlot() = std::move(collators);
}

namespace {

// Held by the worker of PrepareCollation while it works. A fork waits for it, so that a child never
// inherits a lock the worker held inside the collation library at that moment.
std::mutex& PreparingLock()
{
    static auto* lock = new std::mutex;
    return *lock;
}

}  // namespace

void PrepareCollation()
{
    static std::once_flag started;
    std::call_once(started, [] {
        RegisterForkHooks([] { PreparingLock().lock(); }, [] { PreparingLock().unlock(); },
                          [] { PreparingLock().unlock(); });
        // Left to run on its own: what it uses outlives it, and a process that ends sooner ends it.
        std::thread([] {
            const std::lock_guard<std::mutex> preparing(PreparingLock());
            const std::shared_ptr<const TCollators> collators = Collators();
            // A first key of letters and digits brings in the tables most texts use.
            static const char16_t sample[] = u"Aa Zz 0123456789 \u00C4\u00E9\u0161\u0416";
            uint8_t key[256];
            for (const UCollator* collator : {collators->Exact, collators->IgnoreCase})
                if (collator)
                    ucol_getSortKey(collator, reinterpret_cast<const UChar*>(sample),
                                    static_cast<int32_t>(std::size(sample) - 1), key, sizeof key);
        }).detach();
    });
}

AnsiString GetCollationLocale()
{
    std::lock_guard<std::mutex> lock(gCollatorLock);
    return CollationLocaleName();
}

int WideCompareIn(const AnsiString& locale, const WideString& s1, const WideString& s2, bool ignoreCase)
{
    std::shared_ptr<const TCollators> collators;
    try {
        collators = NamedCollators(locale);
    } catch (const EConvertError&) {
        // A locale without a collation of its own compares in the process-wide order.
        return ignoreCase ? WideCompareText(s1, s2) : WideCompareStr(s1, s2);
    }
    return Collate(ignoreCase ? collators->IgnoreCase : collators->Exact, s1, s2);
}

int WideCompareStr(const WideString& s1, const WideString& s2)
{
    return Collate(Collators()->Exact, s1, s2);
}

int WideCompareText(const WideString& s1, const WideString& s2)
{
    return Collate(Collators()->IgnoreCase, s1, s2);
}

int WideCompareStrIn(const AnsiString& locale, const WideString& s1, const WideString& s2)
{
    return Collate(NamedCollators(locale)->Exact, s1, s2);
}

int WideCompareTextIn(const AnsiString& locale, const WideString& s1, const WideString& s2)
{
    return Collate(NamedCollators(locale)->IgnoreCase, s1, s2);
}

// ---------------------------------------------------------------------------------------------
// Collation keys

TCollationKeys::TCollationKeys(bool ignoreCase)
{
    std::shared_ptr<const TCollators> collators = Collators();
    FCollator = ignoreCase ? collators->IgnoreCase : collators->Exact;
    FCollators = std::move(collators);
}

void TCollationKeys::Append(const AnsiString& text, AnsiString& keys)
{
    // The text as AnsiToWide gives it, into room kept from the last text.
    if (GetACP() == CP_UTF8)
        Utf8ToWideInto(text, FWide);
    else
        FWide = AnsiToWide(text);
    const auto* collator = static_cast<const UCollator*>(FCollator);
    if (!collator) {
        // Without a collator, Collate compares code units: big-endian bytes keep that order.
        for (const char16_t unit : FWide) {
            keys.push_back(static_cast<char>(unit >> 8));
            keys.push_back(static_cast<char>(unit & 0xFF));
        }
        return;
    }
    // ICU's sort keys compare as its comparison does; the key's closing zero byte is left off.
    const size_t at = keys.size();
    size_t room = FWide.size() * 4 + 16;
    for (;;) {
        keys.resize(at + room);
        const int32_t length =
            ucol_getSortKey(collator, reinterpret_cast<const UChar*>(FWide.data()), static_cast<int32_t>(FWide.size()),
                            reinterpret_cast<uint8_t*>(keys.data() + at), static_cast<int32_t>(room));
        if (length <= 0) {
            keys.resize(at);
            return;
        }
        if (static_cast<size_t>(length) <= room) {
            keys.resize(at + static_cast<size_t>(length) - 1);
            return;
        }
        room = static_cast<size_t>(length);
    }
}

// ---- UTF-8 as the kit's text functions have it ------------------------------------------------------

namespace {

bool IsContinuation(unsigned char b) { return (b & 0xC0) == 0x80; }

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
            // An encoded surrogate (ED A0-BF) is read as that code unit: the kit writes a lone one so,
            // and older files wrote a pair as two such sequences.
            if (lead == 0xE0)
                low = 0xA0;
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

AnsiString UTF8Encode(const WideString& s)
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

bool TryUTF8Decode(const AnsiString& s, WideString& result) { return DecodeUtf8(s, result); }

WideString UTF8Decode(const AnsiString& s)
{
    WideString result;
    DecodeUtf8(s, result);
    return result;
}

// ---- The system's code page conversion calls ---------------------------------------------------------

namespace {

// Last errors are errno values here: ERANGE for a buffer too small, EINVAL for a bad argument.
constexpr int ErrorInsufficientBuffer = 34;
constexpr int ErrorInvalidParameter = 22;

int CodePageOf(Cardinal codePage) { return codePage == 0 ? GetACP() : static_cast<int>(codePage); }

} // namespace

int MultiByteToWideChar(Cardinal codePage, DWORD, const char* multiByte, int multiByteLength, WideChar* wide,
                        int wideLength)
{
    const int page = CodePageOf(codePage);
    if (multiByte == nullptr || multiByteLength == 0 || multiByteLength < -1 || wideLength < 0 ||
        (page != 65001 && !IsCodePageSupported(page))) {
        SetLastError(ErrorInvalidParameter);
        return 0;
    }
    // -1: the text up to and with its terminating NUL.
    const size_t length = multiByteLength == -1 ? std::char_traits<char>::length(multiByte) + 1
                                                : static_cast<size_t>(multiByteLength);
    const AnsiString bytes(multiByte, length);
    const WideString text = page == 65001 ? Utf8ToWide(bytes) : CodePageToWide(bytes, page);
    if (wideLength == 0)
        return static_cast<int>(text.size());
    if (text.size() > static_cast<size_t>(wideLength)) {
        SetLastError(ErrorInsufficientBuffer);
        return 0;
    }
    std::copy(text.begin(), text.end(), wide);
    return static_cast<int>(text.size());
}

int WideCharToMultiByte(Cardinal codePage, DWORD, const WideChar* wide, int wideLength, char* multiByte,
                        int multiByteLength, const char* defaultChar, bool* usedDefaultChar)
{
    const int page = CodePageOf(codePage);
    if (wide == nullptr || wideLength == 0 || wideLength < -1 || multiByteLength < 0 ||
        (page != 65001 && !IsCodePageSupported(page))) {
        SetLastError(ErrorInvalidParameter);
        return 0;
    }
    const size_t length = wideLength == -1 ? std::char_traits<char16_t>::length(wide) + 1
                                           : static_cast<size_t>(wideLength);
    const WideString text(wide, length);
    AnsiString bytes;
    bool replaced = false;
    if (page == 65001) {
        bytes = WideToUtf8(text);
        replaced = Utf8ToWide(bytes) != text;   // an unpaired surrogate
    } else {
        // Character by character, so a character the page lacks takes the default character.
        for (WideChar c : text) {
            const WideString one(1, c);
            AnsiString encoded = WideToCodePage(one, page);
            if (CodePageToWide(encoded, page) != one) {
                replaced = true;
                encoded = defaultChar != nullptr ? AnsiString(1, *defaultChar) : encoded;
            }
            bytes += encoded;
        }
    }
    if (usedDefaultChar != nullptr)
        *usedDefaultChar = replaced;
    if (multiByteLength == 0)
        return static_cast<int>(bytes.size());
    if (bytes.size() > static_cast<size_t>(multiByteLength)) {
        SetLastError(ErrorInsufficientBuffer);
        return 0;
    }
    std::copy(bytes.begin(), bytes.end(), multiByte);
    return static_cast<int>(bytes.size());
}

BOOL TranslateCharsetInfo(DWORD* source, CHARSETINFO* charsetInfo, DWORD flags)
{
    struct TEntry {
        Cardinal CharSet;
        Cardinal CodePage;
    };
    // The Windows character sets of fonts and their ANSI code pages.
    static const TEntry table[] = {
        {0, 1252},   {238, 1250}, {204, 1251}, {161, 1253}, {162, 1254}, {177, 1255}, {178, 1256},
        {186, 1257}, {163, 1258}, {222, 874},  {128, 932},  {134, 936},  {129, 949},  {136, 950},
    };
    if (charsetInfo == nullptr || flags != TCI_SRCCHARSET) {
        SetLastError(ErrorInvalidParameter);
        return 0;
    }
    // With TCI_SRCCHARSET the character set travels in the pointer's own value.
    const auto charSet = static_cast<Cardinal>(reinterpret_cast<std::uintptr_t>(source));
    for (const TEntry& entry : table)
        if (entry.CharSet == charSet) {
            charsetInfo->ciCharset = entry.CharSet;
            charsetInfo->ciACP = entry.CodePage;
            return 1;
        }
    SetLastError(ErrorInvalidParameter);
    return 0;
}
