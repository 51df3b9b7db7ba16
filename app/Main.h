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
