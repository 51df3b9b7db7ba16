// The main unit's shared state and settings key.

#include "app/Main.h"

#include "framework/core/SysUtils.h"
#include "app/Uabout.h"
#include "app/Ulanguage.h"
#include "framework/system/Desktop.h"
#include "framework/system/Registry.h"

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

namespace {

void OpenMainKey(TRegistry& registry, const AnsiString& registryKey)
{
    registry.SetRootKey(HKEY_CURRENT_USER);
    if (!registry.OpenKey(registryKey, true))
        throw ERegistryException("Unable to open key " + registryKey);
}

int ReadOrCreateInteger(TRegistry& registry, const char* name, int defaultValue)
{
    if (!registry.ValueExists(name))
        registry.WriteInteger(name, defaultValue);
    return registry.ReadInteger(name);
}

} // namespace

void ReadDatabaseFolderSetting(const AnsiString& registryKey)
{
    TRegistry registry;
    OpenMainKey(registry, registryKey);
    if (!registry.ValueExists("Baza"))
        registry.WriteString("Baza", GetMyDocuments() + "/" + MakerWordPair + "/" + ProductKey + "/Baza");
    DatabaseFolder = registry.ReadString("Baza");
}

void ReadLanguageSetting(const AnsiString& registryKey)
{
    TRegistry registry;
    OpenMainKey(registry, registryKey);
    LanguageName = registry.ValueExists("Language") ? registry.ReadString("Language") : AnsiString("default");
    if (!CheckRequestLanguage(LanguageName))
        registry.WriteString("Language", LanguageName);
}

void SelectStartupLanguage(const AnsiString& registryKey)
{
    if (ReadAvailableLanguages()) {
        ReadLanguageSetting(registryKey);
        SetActiveLanguage(Jezici.Active);
    } else {
        SetActiveLanguage(0);
    }
}

void WriteLanguageSetting(const AnsiString& registryKey)
{
    TRegistry registry;
    OpenMainKey(registry, registryKey);
    registry.WriteString("Language", LanguageName);
}

TMainPlacement ReadMainPlacement(const AnsiString& registryKey)
{
    TRegistry registry;
    OpenMainKey(registry, registryKey);
    const TMainPlacement defaults;
    TMainPlacement placement;
    placement.WindowState = ReadOrCreateInteger(registry, "WindowState", defaults.WindowState);
    placement.Left = ReadOrCreateInteger(registry, "LeftPos", defaults.Left);
    placement.Top = ReadOrCreateInteger(registry, "TopPos", defaults.Top);
    placement.Height = ReadOrCreateInteger(registry, "Height", defaults.Height);
    placement.Width = ReadOrCreateInteger(registry, "Width", defaults.Width);
    return placement;
}

void WriteMainPlacement(const AnsiString& registryKey, const TMainPlacement& placement)
{
    TRegistry registry;
    OpenMainKey(registry, registryKey);
    registry.WriteInteger("WindowState", placement.WindowState);
    registry.WriteInteger("LeftPos", placement.Left);
    registry.WriteInteger("TopPos", placement.Top);
    registry.WriteInteger("Height", placement.Height);
    registry.WriteInteger("Width", placement.Width);
}
