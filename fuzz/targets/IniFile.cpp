// 8-bit INI files: the input is the file; both readers read it and a change is written back.
#include "fuzz/FuzzTarget.h"

#include "framework/core/IniFiles.h"

// Runs the input through TMemIniFile, then through TIniFile on the same path, and traps if a
// string just written reads back differently. A thrown Exception ends the run quietly.
VD_FUZZ_TARGET(ini_file)
{
    const AnsiString name = FuzzScratchFolder() + "/fuzz.ini";
    WriteFuzzFile(name, data, size);
    try {
        TMemIniFile memory(name);
        TStringList sections;
        memory.ReadSections(&sections);
        TStringList values;
        // Stopping at 16 sections bounds the work when the input holds very many.
        for (int i = 0; i < sections.Count() && i < 16; ++i)
            memory.ReadSectionValues(sections.Get(i), &values);
        TIniFile file(name);
        file.ReadSections(&sections);
        if (sections.Count() > 0) {
            TStringList keys;
            file.ReadSection(sections.Get(0), &keys);
            if (keys.Count() > 0) {
                // An exception from this read or the next skips both write checks below.
                file.ReadFloat(sections.Get(0), keys.Get(0), 0);
                TMemoryStream bytes;
                file.ReadBinaryStream(sections.Get(0), keys.Get(0), &bytes);
                file.WriteString(sections.Get(0), keys.Get(0), "changed");
                if (file.ReadString(sections.Get(0), keys.Get(0), "") != "changed")
                    __builtin_trap();
            }
        }
        // Reached even when the input has no sections or keys, so an empty file still gets a write
        // and read-back.
        file.WriteString("Fuzz", "Key", "value");
        if (file.ReadString("Fuzz", "Key", "") != "value")
            __builtin_trap();
    } catch (const Exception&) {
    }
    return 0;
}
