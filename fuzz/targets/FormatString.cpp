// Format strings as a translation brings them (UTF-16 text): checked, made canonical, compared and,
// when they hold few specifiers, formatted. Only the documented errors may come out; a string that
// checks is compatible with its canonical form and formats the same through it.
#include "fuzz/FuzzTarget.h"

#include "controls/unicode/Uktformatstrutils.h"

#include <algorithm>

VD_FUZZ_TARGET(format_string)
{
    WideString format;
    for (std::size_t i = 0; i + 1 < size; i += 2)
        format += static_cast<WideChar>(data[i] | (data[i + 1] << 8));
    WideString canonical;
    try {
        canonical = GetCanonicalFormatStr(format);
        CompareFormatStrings(format, format);
    } catch (const EFormatSpecError&) {
        return 0;
    } catch (const EUktInternalError&) {
        __builtin_trap();  // the parser lets no other type character through
    }
    try {
        CompareFormatStrings(format, canonical);
    } catch (const Exception&) {
        __builtin_trap();
    }
    // Each specifier may pad to a million characters: format only a few of them.
    if (std::count(format.begin(), format.end(), u'%') > 6)
        return 0;
    WideString direct;
    try {
        direct = Ukt_WideFormat(format, {7, 2.5, u"text", -3, 1.25, u"x", 11, 0.5});
    } catch (const EConvertError&) {
        return 0;
    }
    try {
        if (Ukt_WideFormat(canonical, {7, 2.5, u"text", -3, 1.25, u"x", 11, 0.5}) != direct)
            __builtin_trap();
    } catch (const Exception&) {
        __builtin_trap();
    }
    return 0;
}
