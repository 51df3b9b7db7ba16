// Wide string list files (UTF-16 either way round or UTF-8 by their marks, else 8-bit): read, then
// saved and read again, which must give the same lines.
#include "fuzz/FuzzTarget.h"

#include "controls/unicode/Uktclasses.h"
#include "framework/core/TextCodec.h"

VD_FUZZ_TARGET(unicode_list)
{
    const AnsiString name = FuzzScratchFolder() + "/fuzz-list.txt";
    WriteFuzzFile(name, data, size);
    try {
        const WideString wideName = Utf8ToWide(name);
        TUktStringList list;
        list.LoadFromFile(wideName);
        list.SaveToFile(wideName);
        TUktStringList again;
        again.LoadFromFile(wideName);
        if (again.GetDetectedFileCharSet() != csUnicode || again.GetCount() != list.GetCount())
            __builtin_trap();
        for (int i = 0; i < list.GetCount(); ++i)
            if (again.Get(i) != list.Get(i))
                __builtin_trap();
    } catch (const Exception&) {
    }
    return 0;
}
