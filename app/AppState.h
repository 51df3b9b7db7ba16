// The state the application's windows share for the whole run, apart from the link (bus/LinkSettings.h):
// the open chamber windows, the database folder, the language, and the names of the settings key. The
// main window fills it; the chamber windows and the dialogs read it without depending on the main window.
#pragma once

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

// "\Software\TARVO Ferovantix\Vapordeck\": the key of all settings, under HKEY_CURRENT_USER.
AnsiString SettingsKey();
