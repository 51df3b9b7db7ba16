// Unicode INI files (UTF-16 either way round, UTF-8 or 8-bit): read, and one key written back.
#include "fuzz/FuzzTarget.h"

#include "controls/unicode/Uktinifiles.h"
#include "framework/core/TextCodec.h"

// Writes the input to a scratch file and runs two INI readers over it: the in-memory one lists the
// sections, then the file-backed one also reads the first section and writes into it. A fixed key
// written last must read back unchanged, or the run traps; an Exception ends the input normally.
VD_FUZZ_TARGET(unicode_ini)
{
    const AnsiString name = FuzzScratchFolder() + "/fuzz-unicode.ini";
    WriteFuzzFile(name, data, size);
    try {
        const WideString wideName = Utf8ToWide(name);
        {
            TUktMemIniFile memory(wideName);
            TUktStringList sections;
            memory.ReadSections(&sections);
        }
        TUktIniFile file(wideName);
        TUktStringList sections;
        file.ReadSections(&sections);
        if (sections.GetCount() > 0) {
            TUktStringList keys;
            file.ReadSection(sections.Get(0), &keys);
            TUktStringList values;
            file.ReadSectionValues(sections.Get(0), &values);
            if (keys.GetCount() > 0) {
                // The number is dropped: the call is there to run the conversion on whatever text
                // the key holds.
                file.ReadFloat(sections.Get(0), keys.Get(0), 0);
                file.WriteString(sections.Get(0), keys.Get(0), u"changed");
            }
        }
        file.WriteString(u"Fuzz", u"Key", u"value");
        if (file.ReadString(u"Fuzz", u"Key", u"") != u"value")
            __builtin_trap();
    } catch (const Exception&) {
    }
    return 0;
}
