// The application's shared state (see AppState.h).

#include "app/AppState.h"

TMDIChild* ChamberWindows[MaxChamberWindows] = {};
AnsiString DatabaseFolder;
AnsiString LanguageName;

AnsiString SettingsKey()
{
    return AnsiString("\\Software\\") + MakerWordPair + "\\" + ProductKey + "\\";
}
