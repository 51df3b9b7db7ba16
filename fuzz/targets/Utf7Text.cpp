// The kit's UTF-7 and UCS-2 readers (a form's "WideStrings_UTF7" values, code page 65000): the bytes
// decode to a text or to the one documented error; a decoded text encodes and decodes to itself, and
// the same bytes taken as UTF-16 units (lone surrogates included) do so as well.
#include "fuzz/FuzzTarget.h"

#include "controls/unicode/Uktsystem.h"
#include "controls/unicode/Uktsysutils.h"

VD_FUZZ_TARGET(utf7_text)
{
    const AnsiString bytes(reinterpret_cast<const char*>(data), size);
    const WideString units = UCS2ToWideString(bytes);
    if (WideStringToUCS2(units) != bytes.substr(0, size / 2 * 2))
        __builtin_trap();
    if (UTF7ToWideString(WideStringToUTF7(units)) != units)
        __builtin_trap();
    WideString text;
    try {
        text = StringToWideStringEx(bytes, CP_UTF7);
    } catch (const EUktGeneralError&) {
        return 0;
    }
    if (UTF7ToWideString(WideStringToStringEx(text, CP_UTF7)) != text)
        __builtin_trap();
    return 0;
}
