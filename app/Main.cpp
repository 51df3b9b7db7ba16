// The main unit: the shared state and settings key, the main window with the start-up sequence and
// the commands of its menus, and the program's entry.

#include "app/Main.h"

#include "app/AppMessages.h"
#include "app/ChamberSettings.h"
#include "app/Child.h"
#include "app/Datamodule.h"
#include "app/FirmaDlg.h"
#include "app/Genizvestaj.h"
#include "app/KomoreDlg.h"
#include "app/Login.h"
#include "app/MainLink.h"
#include "app/OperatorDlg.h"
#include "app/OptionForm.h"
#include "app/SettingsValues.h"
#include "app/PasswordForm.h"
#include "app/Reportdlg.h"
#include "app/Uabout.h"
#include "language/Ulanguage.h"
#include "bus/BusTexts.h"
#include "controls/unicode/Uktmenus.h"
#include "framework/controls/ActnList.h"
#include "framework/controls/ComCtrls.h"
#include "framework/core/SysUtils.h"
#include "framework/core/TextCodec.h"
#include "framework/data/ADODB.h"
#include "framework/graphics/Cursors.h"
#include "framework/system/Desktop.h"
#include "framework/system/IdTCPClient.h"
#include "framework/system/Registry.h"
#include "framework/system/Timers.h"

#include <algorithm>
#include <memory>


bool OpenHelpFile(const AnsiString& fileHelp, std::function<void()> cannotShow)
{
    AnsiString path = fileHelp;
    std::replace(path.begin(), path.end(), '\\', '/');
    if (path.empty() || !FileExists(path))
        return false;
    AnsiString extension = ExtractFileExt(path);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; });
    static const char* const documentExtensions[] = {".htm", ".html", ".pdf", ".txt", ".chm"};
    if (std::none_of(std::begin(documentExtensions), std::end(documentExtensions),
                     [&](const char* allowed) { return extension == allowed; }))
        return false;
    // OpenDocument itself refuses anything that is not an existing, non-executable regular file.
    return OpenDocument(path, std::move(cannotShow));
}

namespace {

void OpenMainKey(TRegistry& registry, const AnsiString& registryKey)
{
    registry.SetRootKey(HKEY_CURRENT_USER);
    if (!registry.OpenKey(registryKey, true))
        throw ERegistryException("Unable to open key " + registryKey);
}

} // namespace

void ReadDatabaseFolderSetting(const AnsiString& registryKey)
{
    TRegistry registry;
    OpenMainKey(registry, registryKey);
    if (!HoldsString(registry, "Baza"))
        registry.WriteString("Baza", GetMyDocuments() + "/" + MakerWordPair + "/" + ProductKey + "/Baza");
    DatabaseFolder = registry.ReadString("Baza");
}

void ReadLanguageSetting(const AnsiString& registryKey)
{
    TRegistry registry;
    OpenMainKey(registry, registryKey);
    LanguageName = HoldsString(registry, "Language") ? registry.ReadString("Language") : AnsiString("default");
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
    TRegistryTransaction transaction;
    TRegistry registry;
    OpenMainKey(registry, registryKey);
    const TMainPlacement defaults;
    TMainPlacement placement;
    placement.WindowState = ReadOrCreateInteger(registry, "WindowState", defaults.WindowState);
    placement.Left = ReadOrCreateInteger(registry, "LeftPos", defaults.Left);
    placement.Top = ReadOrCreateInteger(registry, "TopPos", defaults.Top);
    placement.Height = ReadOrCreateInteger(registry, "Height", defaults.Height);
    placement.Width = ReadOrCreateInteger(registry, "Width", defaults.Width);
    CommitDefaults(transaction);
    return placement;
}

TRect MainWindowBounds(const TMainPlacement& placement, const TRect& workArea)
{
    // The least size that still shows the menus, the tool bar and a chamber window's caption: a stored
    // size below it (a hand-edited -1 or 0) would leave a window a line high with everything out of reach.
    constexpr int LeastWidth = 320;
    constexpr int LeastHeight = 240;
    return KeepOnArea(placement.Left, placement.Top, std::max(placement.Width, LeastWidth),
                      std::max(placement.Height, LeastHeight), workArea);
}

void WriteMainPlacement(const AnsiString& registryKey, const TMainPlacement& placement)
{
    // One exit's values go together: a program killed half-way must not come back with a place mixed
    // from two exits.
    TRegistryTransaction transaction;
    TRegistry registry;
    OpenMainKey(registry, registryKey);
    registry.WriteInteger("WindowState", placement.WindowState);
    registry.WriteInteger("LeftPos", placement.Left);
    registry.WriteInteger("TopPos", placement.Top);
    registry.WriteInteger("Height", placement.Height);
    registry.WriteInteger("Width", placement.Width);
    transaction.Commit();
}

// --- the chamber windows ---

void OpenChamberWindow(const AnsiString& kilnName, int deviceAdr, int kilnId, int deviceType)
{
    TMDIChild** slot = std::find(std::begin(ChamberWindows), std::end(ChamberWindows), nullptr);
    if (slot == std::end(ChamberWindows)) {
        ShowAppMessage(StrNemaSlobodneMemorije);
        return;
    }
    const WideString fault = ChamberRowFault(kilnName, deviceAdr, deviceType);
    if (!fault.empty()) {
        ShowAppMessage(fault);
        return;
    }
    // Two windows on one controller would record each of its runs twice (a table from before the
    // controllers dialog refused a second active kiln at an address): the first kiln keeps it.
    for (TMDIChild* window : ChamberWindows)
        if (window && window->FDeviceAdr == deviceAdr) {
            ShowAppMessage(FormatText(StrKomoraIstaAdresa, {AnsiToWide(kilnName), AnsiToWide(IntToStr(deviceAdr)),
                                                            AnsiToWide(window->GetCaption())}));
            return;
        }
    // A window that cannot be made costs that kiln only, not the program (and is no database failure).
    try {
        *slot = new TMDIChild(Application, kilnName, deviceAdr, kilnId, deviceType);
    } catch (const std::exception& error) {
        ShowAppMessage(MessageWith(AnsiToWide(kilnName), error));
        return;
    }
    (*slot)->ApplyLanguage();
}

namespace {

// One message for everything a close could not save (a full settings disk fails every window alike).
void ReportUnsaved(const std::vector<WideString>& unsaved)
{
    if (unsaved.empty())
        return;
    WideString text = StrPodesavanjaNisuSacuvana;
    for (const WideString& line : unsaved)
        text += u"\n" + line;
    ShowAppMessage(text, mtWarning);
}

} // namespace

bool CloseAllChambers(std::vector<WideString>* unsaved)
{
    std::vector<WideString> failures;
    for (TMDIChild*& slot : ChamberWindows) {
        if (TMDIChild* window = slot) {
            slot = nullptr;
            window->FCloseAllowed = true;
            window->Close();
            // The window goes once the waiting messages are handled: it is still there to ask.
            if (!window->FSaveFailure.empty())
                failures.push_back(FormatText(StrNesacuvanaKomora, {AnsiToWide(window->GetCaption())}) + u": " +
                                   window->FSaveFailure);
        }
    }
    if (unsaved)
        unsaved->insert(unsaved->end(), failures.begin(), failures.end());
    else
        ReportUnsaved(failures);
    return true;
}

namespace {

// The window of the kiln row the table stands on, if the row is active. A row holding a value its
// column cannot mean (text where a number belongs, a number beyond its column's range: a database
// edited by hand or written by another program) costs that kiln only, as a row without a panel does;
// the other kilns are supervised and recorded as ever.
void OpenKilnRow(TADOTable* kilns)
{
    AnsiString name;
    int deviceAdr = 0, kilnId = 0, deviceType = 0;
    try {
        name = kilns->FieldByName("Name")->GetAsString();
        if (!kilns->FieldByName("Active")->GetAsBoolean())
            return;
        deviceAdr = kilns->FieldByName("DeviceAdr")->GetAsInteger();
        kilnId = kilns->FieldByName("KilnID")->GetAsInteger();
        deviceType = kilns->FieldByName("DeviceType")->GetAsInteger();
    } catch (const EConvertError& error) {
        ShowAppMessage(FormatText(StrKomoraLosRed, {AnsiToWide(name), ExceptionText(error)}));
        return;
    }
    OpenChamberWindow(name, deviceAdr, kilnId, deviceType);
}

} // namespace

TKilnTableResult OpenActiveChambers()
{
    try {
        TADOTable* kilns = DataModule1->ADOKilnTable;
        kilns->SetActive(true);
        kilns->Refresh();
        if (kilns->IsEmpty())
            return ktEmpty;
        kilns->First();
        while (!kilns->Eof()) {
            OpenKilnRow(kilns);
            kilns->Next();
        }
        // The windows were made one after the other, each starting its timers; started again at one
        // moment, the ticks of all windows come in one wake-up of the event loop instead of one each.
        for (TMDIChild* window : ChamberWindows)
            if (window)
                window->RestartTickTimers();
        return ktOpened;
    } catch (const std::exception& error) {
        ShowAppMessage(MessageWith(StrNoPristupBazi, error));
        ShowAppMessage(StrAppPrekid);
        return ktFailed;
    }
}

// --- the main window ---

TMainForm* MainForm = nullptr;

namespace {

TUktMenuItem* AddMenuItem(TMainForm* form, TMenuItem* parent, const char* name)
{
    auto* item = new TUktMenuItem(form);
    item->SetName(name);
    parent->Add(item);
    return item;
}

TToolButton* AddToolButton(TMainForm* form, TToolBar* bar, const char* name, TBasicAction* action)
{
    auto* button = new TToolButton(form);
    button->SetName(name);
    button->SetParent(bar);
    if (action)
        button->SetAction(action);
    else
        button->SetStyle(tbsSeparator);
    return button;
}

template <typename TWindowActionClass>
TWindowActionClass* AddWindowAction(TMainForm* form, TActionList* list, const char* name)
{
    auto* action = new TWindowActionClass(form);
    action->SetName(name);
    action->SetActionList(list);
    action->SetForm(form);
    return action;
}

void SetItemTexts(TUktMenuItem* item, const WideString& caption, const WideString& hint)
{
    item->SetCaption(caption);
    item->SetHint(hint);
}

void SetButtonTexts(TToolButton* button, const WideString& caption, const WideString& hint)
{
    button->SetCaption(WideToAnsi(caption));
    button->SetHint(WideToAnsi(hint));
}

} // namespace

TMainForm::TMainForm(TComponent* owner) : TForm(owner)
{
    SetName("MainForm");
    SetFormStyle(fsMDIForm);
    SetColor(clAppWorkSpace);
    GetFont()->SetName("Tahoma");
    GetFont()->SetSize(8);
    GetFont()->SetStyle(TFontStyles{fsBold});
    SetShowHint(true);
    OnShow = [this](TObject* sender) { FormShow(sender); };
    OnClose = [this](TObject* sender, TCloseAction& action) { FormClose(sender, action); };
    // A serial port that could not be opened (a converter not plugged in yet) is tried again by itself.
    LinkRetryTimer = new TTimer(this);
    LinkRetryTimer->SetInterval(LinkRetryIntervalMs);
    LinkRetryTimer->OnTimer = [](TObject*) { RetrySerialLink(); };

    ActionList1 = new TActionList(this);
    ActionList1->SetName("ActionList1");
    NewReport = new TAction(this);
    NewReport->SetName("NewReport");
    NewReport->SetActionList(ActionList1);
    NewReport->SetShortCut(ShortCut('N', TShiftState{ssCtrl}));
    NewReport->OnExecute = [this](TObject* sender) { NewReportExecute(sender); };
    // OpenReport has no handler, so it stays disabled.
    OpenReport = new TAction(this);
    OpenReport->SetName("OpenReport");
    OpenReport->SetActionList(ActionList1);
    OpenReport->SetShortCut(ShortCut('O', TShiftState{ssCtrl}));
    WindowCascade1 = AddWindowAction<TWindowCascade>(this, ActionList1, "WindowCascade1");
    WindowTileHorizontal1 = AddWindowAction<TWindowTileHorizontal>(this, ActionList1, "WindowTileHorizontal1");
    WindowTileVertical1 = AddWindowAction<TWindowTileVertical>(this, ActionList1, "WindowTileVertical1");
    WindowMinimizeAll1 = AddWindowAction<TWindowMinimizeAll>(this, ActionList1, "WindowMinimizeAll1");
    WindowArrangeAll1 = AddWindowAction<TWindowArrange>(this, ActionList1, "WindowArrangeAll1");
    HelpAbout1 = new TAction(this);
    HelpAbout1->SetName("HelpAbout1");
    HelpAbout1->SetActionList(ActionList1);
    HelpAbout1->OnExecute = [this](TObject* sender) { HelpAbout1Execute(sender); };

    MainMenu1 = new TUktMainMenu(this);
    MainMenu1->SetName("MainMenu1");
    TMenuItem* bar = MainMenu1->Items();
    File1 = AddMenuItem(this, bar, "File1");
    FileNewItem = AddMenuItem(this, File1, "FileNewItem");
    FileNewItem->SetAction(NewReport);
    FileNewItem->SetShortCut(ShortCut('I', TShiftState{ssCtrl}));
    N1 = AddMenuItem(this, File1, "N1");
    N1->SetCaption(u"-");
    IzlazItem = AddMenuItem(this, File1, "IzlazItem");
    IzlazItem->OnClick = [this](TObject* sender) { IzlazItemClick(sender); };
    Edit1 = AddMenuItem(this, bar, "Edit1");
    CommunicationItem = AddMenuItem(this, Edit1, "CommunicationItem");
    CommunicationItem->OnClick = [this](TObject* sender) { CommunicationItemClick(sender); };
    FirmaItem = AddMenuItem(this, Edit1, "FirmaItem");
    FirmaItem->OnClick = [this](TObject* sender) { FirmaItemClick(sender); };
    KomoreItem = AddMenuItem(this, Edit1, "KomoreItem");
    KomoreItem->OnClick = [this](TObject* sender) { KomoreItemClick(sender); };
    OperatorItem = AddMenuItem(this, Edit1, "OperatorItem");
    OperatorItem->OnClick = [this](TObject* sender) { OperatorItemClick(sender); };
    for (TMenuItem* setup : {static_cast<TMenuItem*>(CommunicationItem), static_cast<TMenuItem*>(FirmaItem),
                             static_cast<TMenuItem*>(KomoreItem), static_cast<TMenuItem*>(OperatorItem)})
        setup->SetEnabled(false);
    MLang = AddMenuItem(this, Edit1, "MLang");
    MLang->OnClick = [this](TObject* sender) { MLangClick(sender); };
    Window1 = AddMenuItem(this, bar, "Window1");
    WindowCascadeItem = AddMenuItem(this, Window1, "WindowCascadeItem");
    WindowCascadeItem->SetAction(WindowCascade1);
    WindowTileItem = AddMenuItem(this, Window1, "WindowTileItem");
    WindowTileItem->SetAction(WindowTileHorizontal1);
    WindowTileItem2 = AddMenuItem(this, Window1, "WindowTileItem2");
    WindowTileItem2->SetAction(WindowTileVertical1);
    WindowArrangeItem = AddMenuItem(this, Window1, "WindowArrangeItem");
    WindowArrangeItem->SetAction(WindowArrangeAll1);
    WindowMinimizeItem = AddMenuItem(this, Window1, "WindowMinimizeItem");
    WindowMinimizeItem->SetAction(WindowMinimizeAll1);
    Help1 = AddMenuItem(this, bar, "Help1");
    ContentItem = AddMenuItem(this, Help1, "ContentItem");
    ContentItem->OnClick = [this](TObject* sender) { ContentItemClick(sender); };
    HelpAboutItem = AddMenuItem(this, Help1, "HelpAboutItem");
    HelpAboutItem->SetAction(HelpAbout1);
    MainMenu1->SetWindowMenu(Window1);
    SetMenu(MainMenu1);

    ToolBar2 = new TToolBar(this);
    ToolBar2->SetName("ToolBar2");
    ToolBar2->SetParent(this);
    ToolBar2->SetAlign(alTop);
    ToolBar2->SetShowCaptions(true);
    // The default width (525) holds four of the captioned buttons: the others go onto a second row.
    ToolBar2->SetAutoSize(true);
    ToolButton9 = AddToolButton(this, ToolBar2, "ToolButton9", NewReport);
    ToolButton1 = AddToolButton(this, ToolBar2, "ToolButton1", OpenReport);
    ToolButton2 = AddToolButton(this, ToolBar2, "ToolButton2", nullptr);
    ToolButton8 = AddToolButton(this, ToolBar2, "ToolButton8", WindowCascade1);
    ToolButton10 = AddToolButton(this, ToolBar2, "ToolButton10", WindowTileHorizontal1);
    ToolButton11 = AddToolButton(this, ToolBar2, "ToolButton11", WindowTileVertical1);

    StatusBar = new TStatusBar(this);
    StatusBar->SetName("StatusBar");
    StatusBar->SetParent(this);
    StatusBar->SetAlign(alBottom);
    StatusBar->SetSimplePanel(true);
    StatusBar->SetAutoHint(true);

    TcpClient = new TIdTCPClient(this);
    // The panels' questions and confirmations go through the program's message dialog; without it
    // START and STOP would ask nothing and do nothing.
    InstallBusMessageDlg();
    FRootKey = HKEY_CURRENT_USER;
    FRegistryKey = SettingsKey();
    SelectStartupLanguage(FRegistryKey);
    MLangClick(MLang);
    // The submenu is built once here and again at each switch, not every time it opens.
    MLang->OnClick = nullptr;
    ApplyLanguage();
    ReadDatabaseFolderSetting(FRegistryKey);
    std::fill(std::begin(ChamberWindows), std::end(ChamberWindows), nullptr);
}

TMainForm::~TMainForm()
{
    if (MainForm == this)
        MainForm = nullptr;
    BusMessageDlg = nullptr;
    BusLapsingMessageDlg = nullptr;
    // The gateway client goes with this window, and the bus worker may outlive it by a moment (it ends
    // with the last chamber window): the worker is taken off the link before the client is forgotten.
    BeginLinkChange();
    TcpClient = nullptr;
    EndLinkChange();
}

void TMainForm::FormShow(TObject*)
{
    if (FStartUpRun)
        return;
    FStartUpRun = true;
    if (!RunStartUp())
        Application->Terminate();
}

bool TMainForm::RunStartUp()
{
    bool connected = false;
    try {
        DataModule1->ConnectTo(DatabaseFolder);
        connected = DataModule1->ADOConnection1->GetConnected();
        if (connected) {
            // A second program on the same database would record every kiln twice: the folder's lock says
            // who holds it, and this program ends.
            try {
                FFolderLock = std::make_unique<TFolderLock>(DatabaseFolder, WideToAnsi(StrFolderZauzet));
            } catch (const EFolderInUse& inUse) {
                DataModule1->ADOConnection1->SetConnected(false);
                ShowAppMessage(AnsiToWide(inUse.Message()));
                return false;
            }
        }
        if (connected)
            connected = LogOperatorIn(DataModule1->ADOOperatorTable,
                                      [this] { return std::make_unique<TPasswordPrompt>(this); }, FOperatorID,
                                      FPriority);
        else
            ShowAppMessage(StrNoPristupBazi);
    } catch (const std::exception& error) {
        ShowAppMessage(MessageWith(StrNoPristupBazi, error, u". "));
        return false;
    }
    if (!connected)
        return false;

    ChargeOperatorID = FOperatorID;
    OpenChargeJournal();
    const bool setupRights = HasSetupRights(FPriority);
    CommunicationItem->SetEnabled(setupRights);
    KomoreItem->SetEnabled(setupRights);
    FirmaItem->SetEnabled(setupRights);
    OperatorItem->SetEnabled(setupRights);

    ReadLinkSettings(FRegistryKey);
    ApplyPlacement(ReadMainPlacement(FRegistryKey));

    WideString linkFailure;
    const bool linkOpened = OpenLink(ConnectionType, &linkFailure);
    SetLinkReady(linkOpened);
    // A link that is not there yet is tried again by itself, and the chambers open before the link's
    // failure and the question about other settings are shown: an unattended station records once its
    // link comes up, whether anyone answers them or not.
    if (!linkOpened)
        KeepReachingLink();

    CloseAllChambers();
    const TKilnTableResult kilns = OpenActiveChambers();
    if (kilns == ktFailed)
        return false;
    if (!linkOpened) {
        ShowAppMessage(linkFailure);
        // The link tried again while the failure was shown may have come up by itself: then there is
        // nothing to mend.
        if (setupRights && !LinkIsUp() && ShowAppMessage(StrDrugoPodesenje, mtWarning, TMsgDlgButtons{mbOK, mbCancel}) == mrOk)
            CommunicationItemClick(this);
    }
    if (kilns == ktEmpty && setupRights) {
        KomoreItemClick(this);
        return true;
    }
    // A program that supervises nothing must say so: an empty or unreadable kiln table would otherwise
    // look like a quiet plant.
    if (std::none_of(std::begin(ChamberWindows), std::end(ChamberWindows), [](TMDIChild* window) { return window; }))
        ShowAppMessage(StrNijednaKomora, mtWarning);
    return true;
}

void TMainForm::OpenChargeJournal()
{
    // Before any chamber window records: what the database owed when the program last ended is stored
    // first. Only this program writes the file: the folder's lock is held.
    TChargeJournal& journal = DataModule1->FChargeJournal;
    journal.Open(TChargeJournal::FileNameIn(DatabaseFolder));
    if (journal.Problem().empty())
        return;
    // File names are the system's bytes, UTF-8 on every desktop the program runs on.
    const WideString name = Utf8ToWide(journal.FileName());
    const WideString problem = Utf8ToWide(journal.Problem());
    if (!journal.SetAside().empty())
        ShowAppMessage(FormatText(StrDugovanjaOstecena, {name, problem, Utf8ToWide(journal.SetAside())}), mtWarning);
    else
        ShowAppMessage(FormatText(StrDugovanjaNedostupna, {name, problem}), mtWarning);
}

void TMainForm::ApplyPlacement(const TMainPlacement& placement)
{
    const int state = placement.WindowState;
    SetWindowState(state == 1 ? wsMinimized : state == 2 ? wsMaximized : wsNormal);
    const TRect kept = MainWindowBounds(placement, Screen->GetWorkAreaRect());
    SetLeft(kept.Left);
    SetTop(kept.Top);
    SetHeight(kept.Height());
    SetWidth(kept.Width());
}

void TMainForm::FormClose(TObject*, TCloseAction& action)
{
    TMainPlacement placement;
    placement.WindowState = static_cast<int>(GetWindowState());
    placement.Left = GetLeft();
    placement.Top = GetTop();
    placement.Height = GetHeight();
    placement.Width = GetWidth();
    if (ShowAppMessage(StrPrekidApplikacije, mtWarning, TMsgDlgButtons{mbOK, mbCancel}) != mrOk) {
        action = caNone;
        return;
    }
    // One exit's settings are one replacement of the settings file, written once the exit is sure: a
    // program killed during the exit comes back with all of this exit's settings or all of the last
    // one's, never the main window's from one and the chamber windows' from the other.
    // A settings file that cannot be written (a full disk) must not keep the program from ending. What
    // was not saved is told once, at the end.
    std::vector<TMDIChild*> windows;
    for (TMDIChild* window : ChamberWindows)
        if (window)
            windows.push_back(window);
    WideString failure;
    {
        TRegistryTransaction transaction;
        try {
            WriteMainPlacement(FRegistryKey, placement);
        } catch (const std::exception& error) {
            failure = ExceptionText(error);
        }
        std::vector<WideString> chambersUnsaved;
        CloseAllChambers(&chambersUnsaved);
        // The windows go once the waiting messages are handled: they are still there to ask.
        for (TMDIChild* window : windows)
            if (failure.empty() && !window->FSaveFailure.empty())
                failure = window->FSaveFailure;
        if (failure.empty()) {
            try {
                transaction.Commit();
            } catch (const std::exception& error) {
                failure = ExceptionText(error);
            }
        }
    }
    // A change that failed drops the whole exit's changes, as a replacement that failed does: then
    // nothing of this exit was saved.
    std::vector<WideString> unsaved;
    if (!failure.empty()) {
        unsaved.push_back(StrNesacuvanGlavniProzor + u": " + failure);
        for (TMDIChild* window : windows)
            unsaved.push_back(FormatText(StrNesacuvanaKomora, {AnsiToWide(window->GetCaption())}) + u": " + failure);
    }
    action = caFree;
    ReportUnsaved(unsaved);
}

void TMainForm::MLangClick(TObject*)
{
    MLang->Clear();
    for (int i = 0; i <= Jezici.Count; ++i) {
        auto* item = new TUktMenuItem(this);
        item->SetCaption(AnsiToWide(Jezici.Items[i].NameLang));
        item->SetRadioItem(true);
        item->SetChecked(i == Jezici.Active);
        item->OnClick = [this](TObject* sender) { MLangOnClick(sender); };
        MLang->Add(item);
    }
}

void TMainForm::MLangOnClick(TObject* sender)
{
    auto* item = dynamic_cast<TMenuItem*>(sender);
    if (!item || item->GetParent() != MLang)
        return;
    Screen->SetCursor(crHourGlass);
    SetActiveLanguage(static_cast<TIndexLang>(item->GetMenuIndex()));
    item->SetChecked(true);
    ApplyLanguage();
    LanguageName = Jezici.Items[Jezici.Active].NameLang;
    WriteLanguageSetting(FRegistryKey);
    Screen->SetCursor(crDefault);
    Repaint();
}

void TMainForm::ApplyLanguage()
{
    GetFont()->SetCharset(static_cast<TFontCharset>(Jezici.Items[Jezici.Active].CodePage & 0xFF));
    SetCaption(WideToAnsi(StrMasterCaption));
    Application->SetTitle(WideToAnsi(StrMasterCaption));
    SetItemTexts(File1, StrMenuFile, StrMenuHFile);
    SetItemTexts(FileNewItem, StrMenuIzvestaj, StrMenuHIzvestaj);
    SetItemTexts(IzlazItem, StrMenuExit, StrMenuHExit);
    SetItemTexts(Edit1, StrMenuSetings, StrMenuHSetings);
    SetItemTexts(CommunicationItem, StrMenuComm, StrMenuHComm);
    SetItemTexts(FirmaItem, StrMenuFirma, StrMenuHFirma);
    SetItemTexts(KomoreItem, StrMenuKomore, StrMenuHKomore);
    SetItemTexts(OperatorItem, StrMenuOperateri, StrMenuHOperateri);
    SetItemTexts(MLang, StrMenuJezik, StrMenuHJezik);
    SetItemTexts(Window1, StrMenuProzori, StrMenuHProzori);
    SetItemTexts(WindowCascadeItem, StrMenuKaskadno, StrMenuHKaskadno);
    SetButtonTexts(ToolButton8, StrMenuKaskadno, StrMenuHKaskadno);
    SetItemTexts(WindowTileItem, StrMenuHorizontalno, StrMenuHHorizontalno);
    SetButtonTexts(ToolButton10, StrMenuHorizontalno, StrMenuHHorizontalno);
    SetItemTexts(WindowTileItem2, StrMenuVertikalno, StrMenuHVertikalno);
    SetButtonTexts(ToolButton11, StrMenuVertikalno, StrMenuHVertikalno);
    SetItemTexts(WindowMinimizeItem, StrMenuMinimizuj, StrMenuHMinimizuj);
    SetItemTexts(WindowArrangeItem, StrMenuUredi, StrMenuHUredi);
    SetItemTexts(Help1, StrMenuHelp, StrMenuHHelp);
    SetItemTexts(ContentItem, StrMenuSadrzaj, StrMenuHSadrzaj);
    SetItemTexts(HelpAboutItem, StrMenuAbout, StrMenuHAbout);
    SetButtonTexts(ToolButton9, StrToolBNew, StrToolBHNew);
    SetButtonTexts(ToolButton1, StrToolBOpen, StrToolBHOpen);
    for (TMDIChild* window : ChamberWindows)
        if (window)
            window->ApplyLanguage();
    SetHelpFile(Jezici.Items[Jezici.Active].FileHelp);
    Application->SetHelpFile(Jezici.Items[Jezici.Active].FileHelp);
}

void TMainForm::IzlazItemClick(TObject*)
{
    Close();
}

void TMainForm::CommunicationItemClick(TObject*)
{
    RunCommunicationCommand(FRegistryKey, [this] { return ShowOptionForm(this); });
}

void TMainForm::FirmaItemClick(TObject*)
{
    std::unique_ptr<TFirmaDlg> dialog(new TFirmaDlg(this));
    dialog->ShowModal();
}

void TMainForm::KomoreItemClick(TObject*)
{
    int result = mrNone;
    {
        std::unique_ptr<TKomoreDlg> dialog(new TKomoreDlg(this));
        result = dialog->ShowModal();
    }
    if (result == mrOk) {
        CloseAllChambers();
        if (OpenActiveChambers() == ktFailed)
            Application->Terminate();
    }
}

void TMainForm::OperatorItemClick(TObject*)
{
    std::unique_ptr<TOperatorDlg> dialog(new TOperatorDlg(this));
    dialog->ShowModal();
}

void TMainForm::ContentItemClick(TObject*)
{
    if (!OpenHelpFile(GetHelpFile(), [] { ShowAppMessage(StrNoHelpViewer); }))
        ShowAppMessage(StrNoHelpFile);
}

void TMainForm::HelpAbout1Execute(TObject*)
{
    RunFormAbout();
}

void TMainForm::NewReportExecute(TObject*)
{
    ShowChargeList(this, FPriority);
}

// --- the program ---

int WinMain()
{
    try {
        Application->Initialize();
        Application->CreateForm(MainForm);
        DataModule1 = new TDataModule1(Application);
        GenIzvestajForm = new TGenIzvestajForm(Application);
        Application->CreateForm(FormAbout);
        Application->Run();
    } catch (...) {
        Application->HandleException(Application, std::current_exception());
    }
    return 0;
}
