// The main unit: the link the application's windows and the bus worker share for the whole run (the
// rest of the shared state is in AppState.h), the multiple-document main window with its start-up
// sequence, and the program's entry.
#pragma once

#include "app/AppState.h"
#include "bus/LinkSettings.h"
#include "framework/controls/Forms.h"
#include "framework/core/Types.h"

#include <functional>
#include "framework/system/InstanceLock.h"
#include "framework/system/Registry.h"

#include <memory>
#include <vector>

class TMDIChild;
class TAction;
class TActionList;
class TMenuItem;
class TStatusBar;
class TTimer;
class TToolBar;
class TToolButton;
class TUktMainMenu;
class TUktMenuItem;
class TWindowArrange;
class TWindowCascade;
class TWindowMinimizeAll;
class TWindowTileHorizontal;
class TWindowTileVertical;

// The sub-key of the settings key that holds the link settings, and their value names.
constexpr const char* ConnectionSubKey = "Connection\\";
constexpr const char* ValueConnectionType = "ConnectionType";
constexpr const char* ValueTcpIpAddress = "TcpIpAddress";
constexpr const char* ValueTimeOutCom = "TimeOutCom";
constexpr const char* ValueTimeOutTCP = "TimeOutTCP";
constexpr const char* ValueTcpPort = "TcpPort";
constexpr const char* ValueCommPort = "CommPort";
constexpr const char* ValueBaudRate = "BaudRate";

// Opens the help file a language names, relative to the current folder when it is relative, with
// the desktop's viewer. A language file is only text anyone can drop into the folder, so the name
// is taken as a document or not at all: it must be an existing regular file with a document
// extension (.htm, .html, .pdf, .txt, .chm) and nothing executable; it is never run. A Windows
// folder separator in the name is read as "/". False when there is no such document to open: the
// caller shows StrNoHelpFile. When the document is there but no viewer shows it (the desktop's
// opener cannot start, or ends in failure, say for want of a viewer), cannotShow runs later on the
// user-interface thread.
bool OpenHelpFile(const AnsiString& fileHelp, std::function<void()> cannotShow = nullptr);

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
// Where the main window goes for a stored placement: a place stored on a larger screen (or one that is
// gone), or any hand-edited number, must not leave the window out of reach, nor too small to show its
// menus (it is at least 320 by 240 where the area has room).
TRect MainWindowBounds(const TMainPlacement& placement, const TRect& workArea);
void WriteMainPlacement(const AnsiString& registryKey, const TMainPlacement& placement);

// --- the chamber windows ---

// Puts a new chamber window for the kiln into the lowest free slot of ChamberWindows and applies the
// language to it. With all 16 slots taken it shows StrNemaSlobodneMemorije and opens nothing. A kiln
// row the window cannot serve (a device type other than 0, 1 and 2, or a bus address outside 0-99) is
// refused with a message naming the kiln, and so is a window that fails while it is made; the other
// kilns still open.
void OpenChamberWindow(const AnsiString& kilnName, int deviceAdr, int kilnId, int deviceType);
// Closes every chamber window (each saves its settings and goes) and empties all slots. True.
// What a window could not save is added to unsaved, one line a window; without a list, one message
// names all of it.
bool CloseAllChambers(std::vector<WideString>* unsaved = nullptr);

// What OpenActiveChambers found. An empty kiln table and a table that cannot be read are told apart:
// after a failure nothing more may be opened, while an empty table asks for the Controllers dialog.
enum TKilnTableResult { ktOpened, ktEmpty, ktFailed };
// One chamber window per active row of DataModule1's kiln table (which stays open). ktOpened also when
// no row is active. A row holding a value that cannot be read as its column's (text for a number, a
// number beyond an int) is refused with a message naming the kiln, and the other kilns still open. A database failure shows StrNoPristupBazi + " - " + the message and StrAppPrekid.
TKilnTableResult OpenActiveChambers();

// --- the main window ---

// The multiple-document main window: menus, tool bar and status bar, the logged-in operator, the
// language switch, and the start-up sequence run when it is first shown.
class TMainForm : public TForm {
public:
    // Creates the gateway client (TcpClient), points the bus's messages at the message dialog, selects
    // the start-up language and applies it, reads the database folder and empties the chamber slots.
    explicit TMainForm(TComponent* owner);
    ~TMainForm() override;

    // The start-up sequence, run once when the main window is first shown; ends the program when
    // RunStartUp says so.
    void FormShow(TObject* sender);
    // Opens the database, logs the operator in, enables the Setup commands for Priority 1 or more,
    // reads the link settings and the window's placement, opens the link and the chamber windows.
    // False when the program must end (the reason has been shown). A link that cannot be opened is
    // told once the chamber windows are open, and is tried again by itself (KeepReachingLink). Only an
    // operator with Setup rights is offered the Communication dialog when the link fails and the
    // Controllers dialog when the kiln table is empty.
    bool RunStartUp();
    // Saves the placement, then asks StrPrekidApplikacije: OK closes every chamber window and the
    // program ends; Cancel keeps everything open.
    void FormClose(TObject* sender, TCloseAction& action);

    // (Re)builds the language submenu: the built-in language and one radio item per language file.
    void MLangClick(TObject* sender);
    // Switches to the language of the clicked submenu item and writes "Language".
    void MLangOnClick(TObject* sender);
    // Every text of the main window and of the open chamber windows.
    void ApplyLanguage();

    void IzlazItemClick(TObject* sender);
    void CommunicationItemClick(TObject* sender);
    void FirmaItemClick(TObject* sender);
    // The Controllers dialog; when it returns OK the chamber windows are opened anew from the table.
    void KomoreItemClick(TObject* sender);
    void OperatorItemClick(TObject* sender);
    // Opens the active language's help file; StrNoHelpFile when there is none to open, StrNoHelpViewer
    // when no viewer shows it.
    void ContentItemClick(TObject* sender);
    void HelpAbout1Execute(TObject* sender);
    void NewReportExecute(TObject* sender);

    // OperatorID of the logged-in user (0 nobody, -1 a known name with a wrong password during login).
    int FOperatorID = 0;
    // Priority of the logged-in user; 1 or more unlocks the Setup commands.
    int FPriority = 0;
    AnsiString FRegistryKey;
    HKEY FRootKey = 0;

    TUktMainMenu* MainMenu1 = nullptr;
    TUktMenuItem* File1 = nullptr;
    TUktMenuItem* FileNewItem = nullptr;
    TUktMenuItem* N1 = nullptr;
    TUktMenuItem* IzlazItem = nullptr;
    TUktMenuItem* Edit1 = nullptr;
    TUktMenuItem* CommunicationItem = nullptr;
    TUktMenuItem* FirmaItem = nullptr;
    TUktMenuItem* KomoreItem = nullptr;
    TUktMenuItem* OperatorItem = nullptr;
    TUktMenuItem* MLang = nullptr;
    TUktMenuItem* Window1 = nullptr;
    TUktMenuItem* WindowCascadeItem = nullptr;
    TUktMenuItem* WindowTileItem = nullptr;
    TUktMenuItem* WindowTileItem2 = nullptr;
    TUktMenuItem* WindowArrangeItem = nullptr;
    TUktMenuItem* WindowMinimizeItem = nullptr;
    TUktMenuItem* Help1 = nullptr;
    TUktMenuItem* ContentItem = nullptr;
    TUktMenuItem* HelpAboutItem = nullptr;

    TToolBar* ToolBar2 = nullptr;
    TToolButton* ToolButton9 = nullptr;
    TToolButton* ToolButton1 = nullptr;
    TToolButton* ToolButton2 = nullptr;
    TToolButton* ToolButton8 = nullptr;
    TToolButton* ToolButton10 = nullptr;
    TToolButton* ToolButton11 = nullptr;

    TActionList* ActionList1 = nullptr;
    TAction* NewReport = nullptr;
    TAction* OpenReport = nullptr;
    TWindowCascade* WindowCascade1 = nullptr;
    TWindowTileHorizontal* WindowTileHorizontal1 = nullptr;
    TWindowTileVertical* WindowTileVertical1 = nullptr;
    TWindowMinimizeAll* WindowMinimizeAll1 = nullptr;
    TWindowArrange* WindowArrangeAll1 = nullptr;
    TAction* HelpAbout1 = nullptr;

    TStatusBar* StatusBar = nullptr;
    TTimer* LinkRetryTimer = nullptr;
    static constexpr Cardinal LinkRetryIntervalMs = 5000;

private:
    // Takes what the database owed at the program's last end from the file beside it.
    void OpenChargeJournal();
    void ApplyPlacement(const TMainPlacement& placement);
    bool FStartUpRun = false;
    // One program per database folder: held from a successful connection to the end of the program.
    std::unique_ptr<TFolderLock> FFolderLock;
};

extern TMainForm* MainForm;

// The program: the application object, the main window, the data module and the about box in that
// order, then the message loop until the main window closes. Returns 0.
int WinMain();
