// The main unit's shared state and settings key.

#include "app/Main.h"

#include "framework/core/SysUtils.h"
#include "framework/system/Desktop.h"

#include <algorithm>

TMDIChild* ChamberWindows[MaxChamberWindows] = {};
AnsiString DatabaseFolder;
AnsiString LanguageName;

AnsiString SettingsKey()
{
    return AnsiString("\\Software\\") + MakerWordPair + "\\" + ProductKey + "\\";
}

bool OpenHelpFile(const AnsiString& fileHelp)
{
    AnsiString path = fileHelp;
    std::replace(path.begin(), path.end(), '\\', '/');
    if (path.empty())
        return false;
    AnsiString extension = ExtractFileExt(path);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; });
    static const char* const documentExtensions[] = {".htm", ".html", ".pdf", ".txt", ".chm"};
    if (std::none_of(std::begin(documentExtensions), std::end(documentExtensions),
                     [&](const char* allowed) { return extension == allowed; }))
        return false;
    // OpenDocument itself refuses anything that is not an existing, non-executable regular file.
    return OpenDocument(path);
}
