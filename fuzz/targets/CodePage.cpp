// Code-page conversion: the first byte picks a page, the rest is converted both ways.
#include "fuzz/FuzzTarget.h"

#include "framework/core/SysUtils.h"
#include "framework/core/TextCodec.h"

namespace {

const int Pages[] = {437, 737, 775, 850, 852, 855, 857, 858, 860, 862, 866, 874, 932, 936, 949, 950, 1250, 1251, 1252,
                     1253, 1254, 1255, 1256, 1257, 1258, 20127, 28591, 28592, 28595, 65000, 65001, 12345};

}  // namespace

VD_FUZZ_TARGET(code_page)
{
    if (size < 1)
        return 0;
    const int page = Pages[data[0] % (sizeof Pages / sizeof Pages[0])];
    const AnsiString bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    // The same bytes read as UTF-16 text.
    WideString units;
    for (std::size_t i = 1; i + 1 < size; i += 2)
        units += static_cast<WideChar>(data[i] | (data[i + 1] << 8));
    WideToUtf8(units);
    Utf8ToWide(bytes);
    try {
        const WideString wide = CodePageToWide(bytes, page);
        WideToCodePage(wide, page);
        WideToCodePage(units, page);
    } catch (const EConvertError&) {
        // A page without a table is refused, as documented; nothing else may fail.
        if (IsCodePageSupported(page))
            __builtin_trap();
    }
    return 0;
}
