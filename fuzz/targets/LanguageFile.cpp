// Language files: the input is Language/fuzz.txt; the list of languages is read and the file made
// the active language, then the built-in texts are restored.
#include "fuzz/FuzzTarget.h"

#include "language/Ulanguage.h"
#include "framework/core/SysUtils.h"

VD_FUZZ_TARGET(language_file)
{
    static const bool ready = [] {
        ForceDirectories(FuzzScratchFolder() + "/Language");
        return true;
    }();
    (void)ready;
    const AnsiString previous = GetCurrentDir();
    SetCurrentDir(FuzzScratchFolder());
    WriteFuzzFile("Language/fuzz.txt", data, size);
    if (ReadAvailableLanguages())
        SetActiveLanguage(1);
    SetActiveLanguage(0);
    SetCurrentDir(previous);
    return 0;
}
