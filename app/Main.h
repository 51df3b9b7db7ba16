// The main unit: the state the application's windows and the bus worker share for the whole run
// (the link, the open chamber windows, the database folder, the language) and the names of the
// settings key. The main window itself joins this unit.
#pragma once

#include "bus/LinkSettings.h"
#include "framework/core/Types.h"

class TMDIChild;

// The open chamber windows, filled from slot 0 upward and emptied all together.
constexpr int MaxChamberWindows = 16;
extern TMDIChild* ChamberWindows[MaxChamberWindows];

// Folder of the database file, settings value "Baza".
extern AnsiString DatabaseFolder;
// Name of the selected language, settings value "Language".
extern AnsiString LanguageName;

// The pieces of the settings key; the product key is also the user word of the gateway handshake.
constexpr const char* MakerWordPair = "TARVO Ferovantix";
constexpr const char* ProductKey = "Vapordeck";

// The sub-key of the settings key that holds the link settings, and their value names.
constexpr const char* ConnectionSubKey = "Connection\\";
constexpr const char* ValueConnectionType = "ConnectionType";
constexpr const char* ValueTcpIpAddress = "TcpIpAddress";
constexpr const char* ValueTimeOutCom = "TimeOutCom";
constexpr const char* ValueTimeOutTCP = "TimeOutTCP";
constexpr const char* ValueTcpPort = "TcpPort";
constexpr const char* ValueCommPort = "CommPort";
constexpr const char* ValueBaudRate = "BaudRate";

// "\Software\TARVO Ferovantix\Vapordeck\": the key of all settings, under HKEY_CURRENT_USER.
AnsiString SettingsKey();

// Opens the help file a language names, relative to the current folder when it is relative, with
// the desktop's viewer. A language file is only text anyone can drop into the folder, so the name
// is taken as a document or not at all: it must be an existing regular file with a document
// extension (.htm, .html, .pdf, .txt, .chm) and nothing executable; it is never run. A Windows
// folder separator in the name is read as "/". False when nothing was opened: the caller shows
// StrNoHelpFile.
bool OpenHelpFile(const AnsiString& fileHelp);

// Settings of the main key (SettingsKey() under HKEY_CURRENT_USER), each read-or-create.

// "Baza" into DatabaseFolder; its default is GetMyDocuments() + "/TARVO Ferovantix/Vapordeck/Baza"
// (the folder is only named, never created). GetMyDocuments' failure passes on.
void ReadDatabaseFolderSetting(const AnsiString& registryKey);

// "Language": LanguageName = the stored name, or "default" when there is none; the language file of
// that name becomes active. When no file has that name (the built-in language is then active) the
// name is written back, so a missing value becomes "default".
void ReadLanguageSetting(const AnsiString& registryKey);

// The start-up's choice of language: with at least one language file the stored one, else the
// built-in texts ("Language" is then neither read nor written).
void SelectStartupLanguage(const AnsiString& registryKey);

// Writes "Language" = LanguageName.
void WriteLanguageSetting(const AnsiString& registryKey);

// The main window's placement: "WindowState" (0 normal, 1 minimised, 2 maximised), "LeftPos",
// "TopPos", "Height", "Width".
struct TMainPlacement {
    int WindowState = 0;
    int Left = 10;
    int Top = 5;
    int Height = 720;
    int Width = 525;
};
// Read-or-create in that order, with the defaults above.
TMainPlacement ReadMainPlacement(const AnsiString& registryKey);
void WriteMainPlacement(const AnsiString& registryKey, const TMainPlacement& placement);
