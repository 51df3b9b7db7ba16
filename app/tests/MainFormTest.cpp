// The main window: the start-up sequence with its failures and the operator's rights, the chamber
// windows it opens from the kiln table, the language switch from the menu, and closing. Dialogs are
// answered by scripts; the link is a simulated gateway or a port nobody listens on.

#include "app/ChamberSettings.h"
#include "app/Child.h"
#include "app/KomoreDlg.h"
#include "app/Main.h"
#include "app/MainLink.h"
#include "app/OptionForm.h"
#include "app/PasswordForm.h"
#include "app/Reportdlg.h"
#include "language/Ulanguage.h"
#include "bus/BusTexts.h"
#include "bus/Tdev.h"
#include "controls/unicode/Uktmenus.h"
#include "controls/unicode/Uktstdctrls.h"
#include "framework/chart/Chart.h"
#include "framework/controls/ComCtrls.h"
#include "framework/core/TextCodec.h"
#include "framework/system/EventLoop.h"
#include "framework/system/InstanceLock.h"
#include "framework/system/Registry.h"
#include "framework/system/TcpServer.h"
#include "framework/system/TestClock.h"
#include "framework/system/Timers.h"
#include "framework/testing/TestFiles.h"
#include "framework/testing/TestKit.h"
#include "tools/kvsim/KvSimulator.h"

#include "AppTestSupport.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>

#include <fcntl.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

struct TKilnRow {
    AnsiString Name;
    int DeviceAdr;
    int DeviceType;
    bool Active;
};

// A temporary folder that holds the database (when the test makes one) and is the current folder (for
// the "Language" folder); the settings point the program at it and at the link of the test.
class MainFormTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        PreviousDir = GetCurrentDir();
        std::random_device random;
        Folder = fs::temp_directory_path() / ("vd-main-" + std::to_string(random()) + "-" + std::to_string(random()));
        fs::create_directories(Folder);
        ASSERT_TRUE(SetCurrentDir(Folder.string()));
        PanelPictureFolder = AnsiString(VD_BINARY_DIR) + "/app";

        TRegistry registry;
        registry.DeleteKey(SettingsKey());
        ASSERT_TRUE(registry.OpenKey(SettingsKey(), true));
        registry.WriteString("Baza", Folder.string());
        registry.CloseKey();
        LinkToClosedPort();

        DataModule1 = new TDataModule1(nullptr);
    }

    void TearDown() override
    {
        if (Form) {
            CloseAllChambers();
            ProcessPendingMessages();
            SetLinkReady(false);
            delete Form;
            Form = nullptr;
        }
        ProcessPendingMessages();
        Application->SetMainForm(nullptr);
        delete DataModule1;
        DataModule1 = nullptr;
        SetLinkReady(false);
        ConnectionType = 0;
        BaudRate = 0;
        SetCurrentDir(PreviousDir);
        std::error_code ignored;
        fs::remove_all(Folder, ignored);
    }

    AnsiString DatabaseFile() const { return (Folder / "Baza.db").string(); }

    void CreateDatabase(const std::vector<TKilnRow>& kilns = {}, bool withOperators = false)
    {
        CreateVapordeckDatabase(DatabaseFile());
        TADOConnection connection(nullptr);
        connection.SetConnectionString(VapordeckConnectionString(Folder.string()));
        connection.Open();
        for (const TKilnRow& kiln : kilns) {
            TParameters parameters;
            parameters.CreateParameter("name", ftWideString, pdInput, 50, TDbValue(kiln.Name));
            parameters.CreateParameter("adr", ftInteger, pdInput, 0, TDbValue(kiln.DeviceAdr));
            parameters.CreateParameter("type", ftInteger, pdInput, 0, TDbValue(kiln.DeviceType));
            parameters.CreateParameter("active", ftInteger, pdInput, 0, TDbValue(kiln.Active ? 1 : 0));
            connection.Execute("INSERT INTO KilnTable (Name, DeviceAdr, DeviceType, Active) VALUES "
                               "(:name, :adr, :type, :active)",
                               parameters);
        }
        if (withOperators) {
            TParameters none;
            connection.Execute("INSERT INTO OperatorTable (Name, Password, Priority) VALUES ('marko', 'm1', 1)", none);
            connection.Execute("INSERT INTO OperatorTable (Name, Password, Priority) VALUES ('pera', 'p0', 0)", none);
        }
        connection.Close();
    }

    void WriteConnection(int connectionType, int tcpPort)
    {
        TRegistry registry;
        ASSERT_TRUE(registry.OpenKey(SettingsKey() + ConnectionSubKey, true));
        registry.WriteInteger("ConnectionType", connectionType);
        registry.WriteString("TcpIpAddress", "127.0.0.1");
        registry.WriteInteger("TcpPort", tcpPort);
        registry.WriteInteger("TimeOutTCP", 2000);
    }

    // A port that refuses connections: a listener opened and closed again.
    void LinkToClosedPort()
    {
        int port = 0;
        {
            TTcpServer server;
            server.Listen(0);
            port = server.GetPort();
        }
        WriteConnection(1, port);
    }

    void LinkToSimulator()
    {
        Simulator.AddDevice(11, TKvModel::KV14);
        Simulator.AddDevice(12, TKvModel::KV12);
        Simulator.AddDevice(13, TKvModel::KV11);
        WriteConnection(1, Simulator.StartTcp(0));
    }

    TMainForm* MakeForm()
    {
        Form = new TMainForm(nullptr);
        MainForm = Form;
        Application->SetMainForm(Form);
        return Form;
    }

    // The login dialog of the next attempt is answered with a name and password.
    void LogInAs(const WideString& name, const WideString& password)
    {
        Script.OnModal([name, password](TCustomForm* form) {
            auto* dialog = dynamic_cast<TPasswordDlg*>(form);
            ASSERT_NE(dialog, nullptr);
            dialog->UserNameEdit->SetText(name);
            dialog->PasswordEdit->SetText(password);
            dialog->OKBtn->Click();
        });
    }

    // The next modal form must be of the class; it is closed with the result.
    template <typename TDialog>
    void ExpectDialog(TModalResult result, bool* seen)
    {
        Script.OnModal([result, seen](TCustomForm* form) {
            EXPECT_NE(dynamic_cast<TDialog*>(form), nullptr) << form->GetName();
            *seen = true;
            form->SetModalResult(result);
        });
    }

    bool SetupEnabled() const
    {
        return Form->CommunicationItem->GetEnabled() && Form->KomoreItem->GetEnabled() &&
               Form->FirmaItem->GetEnabled() && Form->OperatorItem->GetEnabled();
    }

    int OpenWindows() const
    {
        return static_cast<int>(std::count_if(std::begin(ChamberWindows), std::end(ChamberWindows),
                                              [](TMDIChild* window) { return window != nullptr; }));
    }

    bool Shown(const WideString& text) const
    {
        for (const WideString& shown : Messages.Texts())
            if (shown == text)
                return true;
        return false;
    }

    AnsiString PreviousDir;
    fs::path Folder;
    TTestClock Clock;
    // The link failure and the kiln messages come in any order before the question about other link
    // settings, which gets Cancel; every other message OK.
    void CancelTheLinkQuestion()
    {
        Messages.WhileShown = [this] {
            if (Messages.Shown.back().Text == StrDrugoPodesenje)
                Messages.Answers.push_front(mrCancel);
        };
    }

    TMessageRecorder Messages;
    TUiScript Script;
    TKvSimulator Simulator;
    TMainForm* Form = nullptr;
};

TEST_F(MainFormTest, AMissingDatabaseIsReportedAndEndsTheProgramWithoutCreatingIt)
{
    MakeForm();
    EXPECT_FALSE(Form->RunStartUp());
    ASSERT_EQ(Messages.Shown.size(), 1u);
    EXPECT_EQ(Messages.Shown[0].Text.rfind(StrNoPristupBazi + u". ", 0), 0u) << WideToAnsi(Messages.Shown[0].Text);
    EXPECT_EQ(Messages.Shown[0].Type, mtError);
    EXPECT_FALSE(fs::exists(DatabaseFile()));
    EXPECT_TRUE(Script.ModalForms().empty());
    EXPECT_FALSE(SetupEnabled());
}

TEST_F(MainFormTest, AnEmptyUserTableLogsInUserOneAsAdministratorWithoutADialog)
{
    CreateDatabase({{"Komora A", 11, 0, true}});
    LinkToSimulator();
    MakeForm();
    EXPECT_FALSE(SetupEnabled());
    EXPECT_TRUE(Form->RunStartUp());
    EXPECT_TRUE(Script.ModalForms().empty());
    EXPECT_TRUE(Messages.Shown.empty());
    EXPECT_TRUE(LinkReady.load());
    EXPECT_EQ(Form->FOperatorID, 1);
    EXPECT_EQ(Form->FPriority, 2);
    EXPECT_EQ(ChargeOperatorID, 1);
    EXPECT_TRUE(SetupEnabled());
    EXPECT_EQ(OpenWindows(), 1);
}

TEST_F(MainFormTest, FileReportOpensTheChargeListWithTheOperatorsRights)
{
    CreateDatabase({{"Komora A", 11, 0, true}});
    LinkToSimulator();
    MakeForm();
    ASSERT_TRUE(Form->RunStartUp());
    bool chargeList = false;
    Script.OnModal([&chargeList](TCustomForm* form) {
        // The list is freed once it closes: look at it while it is shown.
        chargeList = dynamic_cast<TReportDlg*>(form) != nullptr;
        form->SetModalResult(mrCancel);
    });
    ASSERT_TRUE(Form->NewReport->Execute());
    EXPECT_TRUE(chargeList);
}

TEST_F(MainFormTest, ASecondProgramOnTheSameDatabaseIsToldWhoHoldsItAndEnds)
{
    CreateDatabase({{"Komora A", 11, 0, true}});
    LinkToSimulator();
    TFolderLock first(Folder.string(), "%s");   // another program holds the database folder
    MakeForm();
    EXPECT_FALSE(Form->RunStartUp());
    ASSERT_EQ(Messages.Shown.size(), 1u);
    // In the program's language, the holder filled in.
    const WideString inUse = StrFolderZauzet;
    const WideString shown = Messages.Shown[0].Text;
    EXPECT_EQ(shown.rfind(inUse.substr(0, inUse.find(u"%s")), 0), 0u) << WideToAnsi(shown);
    EXPECT_NE(shown.find(AnsiToWide(Folder.string())), WideString::npos) << WideToAnsi(shown);
    EXPECT_NE(shown.find(u" " + AnsiToWide(IntToStr(static_cast<int>(getpid()))) + u" "), WideString::npos)
        << WideToAnsi(shown);
    EXPECT_EQ(OpenWindows(), 0);
    EXPECT_TRUE(Script.ModalForms().empty());   // no login was asked for
}

TEST_F(MainFormTest, ThreeFailedLoginsEndTheProgram)
{
    CreateDatabase({}, true);
    MakeForm();
    LogInAs(u"marko", u"wrong");
    LogInAs(u"nobody", u"x");
    LogInAs(u"pera", u"m1");
    EXPECT_FALSE(Form->RunStartUp());
    EXPECT_EQ(Script.ModalForms().size(), 3u);
    const std::vector<WideString> texts = Messages.Texts();
    ASSERT_GE(texts.size(), 2u);
    EXPECT_EQ(texts[texts.size() - 2], StrNoPristupBazi);
    EXPECT_EQ(texts.back(), StrAppPrekid);
    EXPECT_FALSE(SetupEnabled());
    EXPECT_EQ(OpenWindows(), 0);
}

TEST_F(MainFormTest, AnOperatorWithoutRightsGetsNoSetupAndNoSetupDialogOnFailures)
{
    // The link fails and the kiln table is empty: an administrator would be offered both dialogs.
    CreateDatabase({}, true);
    MakeForm();
    LogInAs(u"pera", u"p0");
    EXPECT_TRUE(Form->RunStartUp());
    EXPECT_EQ(Form->FPriority, 0);
    EXPECT_FALSE(SetupEnabled());
    EXPECT_EQ(Script.ModalForms().size(), 1u);  // the login only
    // The link's failure, then that nothing is supervised: no window and no word would look like a
    // quiet plant.
    ASSERT_EQ(Messages.Shown.size(), 2u);
    EXPECT_EQ(Messages.Shown[0].Text.rfind(StrNoPristupServ + u" - ", 0), 0u);
    EXPECT_EQ(Messages.Shown[1].Text, StrNijednaKomora);
    EXPECT_FALSE(Shown(StrDrugoPodesenje));
    // Nobody could mend the settings: the gateway is tried again by itself.
    EXPECT_TRUE(GatewayToBeReached.load());
}

TEST_F(MainFormTest, AnAdministratorIsAskedAfterALinkFailureAndOkOpensCommunication)
{
    CreateDatabase({{"Komora A", 11, 0, true}}, true);
    MakeForm();
    LogInAs(u"marko", u"m1");
    Messages.Answers = {mrOk, mrOk};  // the link failure, then OK to "try other settings"
    bool communication = false;
    ExpectDialog<TOptionForm>(mrCancel, &communication);
    EXPECT_TRUE(Form->RunStartUp());
    EXPECT_TRUE(communication);
    EXPECT_TRUE(SetupEnabled());
    ASSERT_EQ(Messages.Shown.size(), 2u);
    EXPECT_EQ(Messages.Shown[1].Text, StrDrugoPodesenje);
    EXPECT_EQ(Messages.Shown[1].Type, mtWarning);
    EXPECT_EQ(OpenWindows(), 1);
}

TEST_F(MainFormTest, AGatewayThatComesUpWhileItsFailureIsShownLeavesTheAdministratorUnasked)
{
    CreateDatabase({{"Komora A", 11, 0, true}}, true);
    MakeForm();
    LogInAs(u"marko", u"m1");
    // While the failure is read, the gateway starts on the port the settings name and the program
    // reaches it by itself.
    bool linkUp = false;
    Messages.WhileShown = [&] {
        if (Messages.Shown.size() != 1)
            return;
        Simulator.AddDevice(11, TKvModel::KV14);
        ASSERT_EQ(Simulator.StartTcp(TcpPort), TcpPort);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        // The chamber's polls are what reach the gateway: the program's time goes on.
        while (!(linkUp = LinkIsUp()) && std::chrono::steady_clock::now() < deadline) {
            Clock.Advance(100);
            ProcessMessages();
        }
    };
    EXPECT_TRUE(Form->RunStartUp());
    ASSERT_TRUE(linkUp) << "the gateway was not reached";
    EXPECT_EQ(Messages.Shown.size(), 1u);
    EXPECT_EQ(Messages.Shown[0].Text.rfind(StrNoPristupServ + u" - ", 0), 0u);
    EXPECT_FALSE(Shown(StrDrugoPodesenje));
    EXPECT_EQ(Script.ModalForms().size(), 1u);  // the login only
}

TEST_F(MainFormTest, CancellingTheLinkQuestionOpensNoDialog)
{
    CreateDatabase({{"Komora A", 11, 0, true}});
    MakeForm();
    Messages.Answers = {mrOk, mrCancel};
    EXPECT_TRUE(Form->RunStartUp());
    EXPECT_TRUE(Script.ModalForms().empty());
    EXPECT_EQ(OpenWindows(), 1);
}

TEST_F(MainFormTest, AnEmptyKilnTableOpensControllersForAnAdministrator)
{
    CreateDatabase();
    LinkToSimulator();
    MakeForm();
    bool controllers = false;
    ExpectDialog<TKomoreDlg>(mrCancel, &controllers);
    EXPECT_TRUE(Form->RunStartUp());
    EXPECT_TRUE(LinkReady.load());
    EXPECT_TRUE(controllers);
    EXPECT_TRUE(Messages.Shown.empty());
    EXPECT_EQ(OpenWindows(), 0);
}

TEST_F(MainFormTest, ActiveKilnsGetOneWindowEachUpToSixteen)
{
    struct Case {
        int active;
        int windows;
        bool noSlotMessage;
    } cases[] = {{0, 0, false}, {3, 3, false}, {17, 16, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.active);
        TearDown();
        SetUp();
        Messages.Shown.clear();
        std::vector<TKilnRow> kilns{{"Retired", 30, 0, false}};
        for (int i = 0; i < c.active; ++i)
            kilns.push_back({"Kiln " + IntToStr(i + 1), 10 + i, i % 3, true});
        CreateDatabase(kilns);
        MakeForm();
        CancelTheLinkQuestion();
        EXPECT_TRUE(Form->RunStartUp());
        EXPECT_EQ(OpenWindows(), c.windows);
        EXPECT_TRUE(Script.ModalForms().empty());  // a table with rows never asks for Controllers
        EXPECT_EQ(Shown(StrNemaSlobodneMemorije), c.noSlotMessage);
        for (int slot = 0; slot < c.windows; ++slot) {
            ASSERT_NE(ChamberWindows[slot], nullptr);
            EXPECT_EQ(ChamberWindows[slot]->GetCaption(), "Kiln " + IntToStr(slot + 1));
            EXPECT_EQ(ChamberWindows[slot]->FDeviceType, slot % 3);
            EXPECT_EQ(ChamberWindows[slot]->FDeviceAdr, 10 + slot);
        }
        EXPECT_EQ(Form->GetMDIChildCount(), c.windows);
    }
}

TEST_F(MainFormTest, ControllersClosedWithOkOpensTheWindowsAnewFromTheTable)
{
    CreateDatabase({{"Komora A", 11, 0, true}});
    MakeForm();
    Messages.Answers = {mrOk, mrCancel};
    ASSERT_TRUE(Form->RunStartUp());
    ASSERT_EQ(OpenWindows(), 1);
    TMDIChild* first = ChamberWindows[0];
    TParameters none;
    DataModule1->ADOConnection1->Execute(
        "INSERT INTO KilnTable (Name, DeviceAdr, DeviceType, Active) VALUES ('Komora B', 12, 1, 1)", none);

    bool shown = false;
    ExpectDialog<TKomoreDlg>(mrCancel, &shown);
    Form->KomoreItemClick(Form);
    EXPECT_TRUE(shown);
    EXPECT_EQ(OpenWindows(), 1);  // nothing posted: the windows stay
    EXPECT_EQ(ChamberWindows[0], first);

    shown = false;
    ExpectDialog<TKomoreDlg>(mrOk, &shown);
    Form->KomoreItemClick(Form);
    ProcessPendingMessages();
    EXPECT_TRUE(shown);
    ASSERT_EQ(OpenWindows(), 2);
    EXPECT_EQ(ChamberWindows[0]->GetCaption(), "Komora A");
    EXPECT_EQ(ChamberWindows[1]->GetCaption(), "Komora B");
    EXPECT_EQ(Form->GetMDIChildCount(), 2);  // the old window is gone
}

TEST_F(MainFormTest, ARowWithoutAPanelIsRefusedByNameAndTheOthersOpen)
{
    CreateDatabase({{"Stara", 11, 7, true}, {"Daleka", 140, 0, true}, {"Nova", 12, 1, true}});
    MakeForm();
    CancelTheLinkQuestion();
    EXPECT_TRUE(Form->RunStartUp());
    EXPECT_EQ(OpenWindows(), 1);
    EXPECT_EQ(ChamberWindows[0]->GetCaption(), "Nova");
    int naming = 0;
    for (const WideString& text : Messages.Texts())
        naming += (text.find(u"Stara") != WideString::npos) + (text.find(u"Daleka") != WideString::npos);
    EXPECT_EQ(naming, 2);
}

TEST_F(MainFormTest, ASecondActiveKilnAtAnAddressInUseGetsNoWindowAndIsNamed)
{
    // A table written before the controllers dialog refused such a row.
    CreateDatabase({{"Prva", 11, 0, true}, {"Stara", 11, 2, false}, {"Druga", 11, 1, true}, {"Treca", 12, 1, true}});
    MakeForm();
    CancelTheLinkQuestion();
    EXPECT_TRUE(Form->RunStartUp());
    ASSERT_EQ(OpenWindows(), 2);
    EXPECT_EQ(ChamberWindows[0]->GetCaption(), "Prva");
    EXPECT_EQ(ChamberWindows[1]->GetCaption(), "Treca");
    EXPECT_TRUE(Shown(FormatText(StrKomoraIstaAdresa, {u"Druga", u"11", u"Prva"})));
}

TEST_F(MainFormTest, ARowWithAValueThatCannotBeReadIsRefusedByNameAndTheOthersOpen)
{
    // Written by hand or by another program: the file's columns take any value.
    CreateDatabase({{"Nova", 12, 1, true}});
    {
        TADOConnection connection(nullptr);
        connection.SetConnectionString(VapordeckConnectionString(Folder.string()));
        connection.Open();
        TParameters none;
        connection.Execute("INSERT INTO KilnTable (Name, DeviceAdr, DeviceType, Active) VALUES "
                           "('Slova', 'dvanaest', 0, 1), ('Daleka', 4294967296, 0, 1), "
                           "('Tip', 11, -9999999999, 1), ('Mozda', 11, 0, 'mozda')",
                           none);
    }
    MakeForm();
    CancelTheLinkQuestion();
    EXPECT_TRUE(Form->RunStartUp());
    ASSERT_EQ(OpenWindows(), 1);
    EXPECT_EQ(ChamberWindows[0]->GetCaption(), "Nova");
    EXPECT_FALSE(Shown(StrAppPrekid));
    for (const char16_t* kiln : {u"\"Slova\"", u"\"Daleka\"", u"\"Tip\"", u"\"Mozda\""}) {
        const std::vector<WideString> texts = Messages.Texts();
        EXPECT_EQ(std::count_if(texts.begin(), texts.end(),
                                [&](const WideString& text) { return text.find(kiln) != WideString::npos; }),
                  1)
            << WideToUtf8(kiln);
    }
}

TEST_F(MainFormTest, KilnNamesThatLookLikeKeysKeepTheirSettingsApart)
{
    const AnsiString names[] = {"", "\\", "..", "A\\B", "A", "A/B", "B"};
    std::vector<TKilnRow> kilns;
    for (int i = 0; i < 7; ++i)
        kilns.push_back({names[i], 20 + i, 2, true});
    CreateDatabase(kilns);
    MakeForm();
    Messages.Answers = {mrOk, mrCancel};
    ASSERT_TRUE(Form->RunStartUp());
    ASSERT_EQ(OpenWindows(), 7);
    for (int i = 0; i < 7; ++i)
        for (int j = i + 1; j < 7; ++j)
            EXPECT_FALSE(SameText(ChamberWindows[i]->FRegistryKey, ChamberWindows[j]->FRegistryKey))
                << "\"" << names[i] << "\" and \"" << names[j] << "\"";
    // Each window saves its own range; none lands in another's key or in the main key.
    for (int i = 0; i < 7; ++i)
        ChamberWindows[i]->MvUpDown1UpClick(nullptr);  // maximum 121
    ChamberWindows[4]->MvUpDown1UpClick(nullptr);      // "A": 122
    ChamberWindows[0]->SetWindowState(wsMaximized);    // "": state 2, not the main window's
    CloseAllChambers();
    ProcessPendingMessages();
    TRegistry registry;
    for (int i = 0; i < 7; ++i) {
        SCOPED_TRACE(names[i]);
        ASSERT_TRUE(registry.OpenKey(ChamberRegistryKey(SettingsKey(), names[i]), false));
        EXPECT_EQ(registry.ReadInteger("Maksimum"), i == 4 ? 122 : 121);
        EXPECT_EQ(registry.ReadInteger("WindowState"), i == 0 ? 2 : 0);
        registry.CloseKey();
    }
    ASSERT_TRUE(registry.OpenKey(SettingsKey(), false));
    EXPECT_FALSE(registry.ValueExists("Maksimum"));
    EXPECT_EQ(registry.ReadInteger("WindowState"), 0);
}

TEST_F(MainFormTest, TheLanguageMenuSwitchesEveryWindowAndTheNextStartKeepsTheChoice)
{
    fs::create_directories(Folder / "Language");
    std::ofstream(Folder / "Language" / "English.txt")
        << "[Description]\nNameLang=English\nFileHelp=english.htm\n"
        << "[Strings]\nStrMasterCaption=Steaming supervision\nStrMenuFile=File\nStrMenuKomore=Controllers...\n"
        << "StrCMObrisi=Clear\nStrToolBNew=Report\n";
    CreateDatabase({{"Komora A", 11, 0, true}, {"Komora B", 13, 2, true}});
    MakeForm();
    Messages.Answers = {mrOk, mrCancel};
    ASSERT_TRUE(Form->RunStartUp());
    ASSERT_EQ(OpenWindows(), 2);

    ASSERT_EQ(Form->MLang->GetCount(), 2);
    EXPECT_EQ(Form->MLang->Items(0)->GetCaption(), "default");
    EXPECT_TRUE(Form->MLang->Items(0)->GetChecked());
    EXPECT_EQ(Form->File1->GetCaption(), StrMenuFile);
    Form->MLang->Items(1)->Click();

    EXPECT_TRUE(Form->MLang->Items(1)->GetChecked());
    EXPECT_FALSE(Form->MLang->Items(0)->GetChecked());
    EXPECT_EQ(Form->GetCaption(), "Steaming supervision");
    EXPECT_EQ(Application->GetTitle(), "Steaming supervision");
    EXPECT_EQ(Form->File1->GetCaption(), u"File");
    EXPECT_EQ(Form->KomoreItem->GetCaption(), u"Controllers...");
    EXPECT_EQ(Form->ToolButton9->GetCaption(), "Report");
    EXPECT_EQ(Form->IzlazItem->GetCaption(), u"StrMenuExit");  // a key the file lacks shows its name
    EXPECT_EQ(Form->GetHelpFile(), "english.htm");
    for (int slot = 0; slot < 2; ++slot)
        EXPECT_EQ(ChamberWindows[slot]->Obrisi1->GetCaption(), u"Clear");
    EXPECT_EQ(LanguageName, "English");
    TRegistry registry;
    ASSERT_TRUE(registry.OpenKey(SettingsKey(), false));
    EXPECT_EQ(registry.ReadString("Language"), "English");
    registry.CloseKey();

    // The next start comes up in English.
    CloseAllChambers();
    ProcessPendingMessages();
    delete Form;
    Form = nullptr;
    SetActiveLanguage(0);
    MakeForm();
    EXPECT_EQ(Jezici.Active, 1);
    EXPECT_EQ(Form->File1->GetCaption(), u"File");
    EXPECT_TRUE(Form->MLang->Items(1)->GetChecked());
    SetActiveLanguage(0);
}

TEST_F(MainFormTest, PanelQuestionsAndConfirmationsShowInTheProgramsMessageDialog)
{
    // START and STOP act only on Yes, a parameter write is confirmed, a misplaced controller asks: all
    // of it through the program's dialog, with real line breaks, from the moment the program starts.
    MakeForm();
    struct Case {
        WideString text;
        TBusDlgKind kind;
        int buttons;
        int answer;
        TMsgDlgType type;
    } cases[] = {
        {u"Start?", bdkWarning, bdbYes | bdbNo | bdbCancel, mrYes, mtWarning},
        {u"Start?", bdkWarning, bdbYes | bdbNo | bdbCancel, mrNo, mtWarning},
        {u"Changed", bdkInformation, bdbOk, mrOk, mtInformation},
        {u"Misplaced.\\r\\nTry again?", bdkWarning, bdbOk | bdbCancel, mrCancel, mtWarning},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(WideToUtf8(c.text));
        Messages.Shown.clear();
        Messages.Answers = {c.answer};
        EXPECT_EQ(ShowBusMessage(c.text, c.kind, c.buttons), c.answer);
        ASSERT_EQ(Messages.Shown.size(), 1u);
        EXPECT_EQ(Messages.Shown[0].Text, MessageText(c.text));
        EXPECT_EQ(Messages.Shown[0].Type, c.type);
    }
    EXPECT_EQ(Messages.Shown[0].Text, u"Misplaced.\nTry again?");
}

TEST_F(MainFormTest, OnlyTheMainWindowClosesChamberWindowsAndItKeepsNoneThatIsGone)
{
    CreateDatabase({{"Komora A", 11, 0, true}, {"Komora B", 13, 2, true}});
    MakeForm();
    Messages.Answers = {mrOk, mrCancel};
    ASSERT_TRUE(Form->RunStartUp());
    ASSERT_EQ(OpenWindows(), 2);
    TMDIChild* window = ChamberWindows[0];

    // The close box, the system menu and WM_CLOSE all end in Close: the kiln stays supervised.
    window->Close();
    window->Perform(WM_CLOSE, 0, 0);
    ProcessPendingMessages();
    ASSERT_EQ(ChamberWindows[0], window);
    EXPECT_EQ(Form->GetMDIChildCount(), 2);
    EXPECT_TRUE(window->TimerObrade->GetEnabled());
    EXPECT_TRUE(window->TimerPrikaza->GetEnabled());
    EXPECT_TRUE(window->DatabaseTimer->GetEnabled());
    Form->ApplyLanguage();

    // A window that goes another way (its owner frees it) leaves its slot empty, and the language and
    // the end still reach the others.
    delete ChamberWindows[1];
    EXPECT_EQ(ChamberWindows[1], nullptr);
    EXPECT_EQ(OpenWindows(), 1);
    Form->ApplyLanguage();
    CloseAllChambers();
    ProcessPendingMessages();
    EXPECT_EQ(OpenWindows(), 0);
    EXPECT_EQ(Form->GetMDIChildCount(), 0);
}

TEST_F(MainFormTest, APlacementStoredForALargerScreenIsKeptOnThisOne)
{
    CreateDatabase({{"Komora A", 11, 0, true}});
    TRegistry registry;
    ASSERT_TRUE(registry.OpenKey(SettingsKey(), true));
    registry.WriteInteger("LeftPos", 30000);
    registry.WriteInteger("TopPos", 20000);
    registry.WriteInteger("Width", 15400);
    registry.WriteInteger("Height", 760);
    registry.CloseKey();
    MakeForm();
    Messages.Answers = {mrOk, mrCancel};
    ASSERT_TRUE(Form->RunStartUp());
    const TRect area = Screen->GetWorkAreaRect();
    EXPECT_EQ(Form->GetLeft(), area.Left);
    EXPECT_EQ(Form->GetWidth(), area.Width());
    EXPECT_LE(Form->GetTop() + Form->GetHeight(), area.Bottom);
    EXPECT_GE(Form->GetTop(), area.Top);
}

TEST_F(MainFormTest, ClosingAsksFirstAndThenSavesTheWholeExitInOneReplacement)
{
    // A program killed during the exit must come back with one exit's settings, never the main
    // window's from one exit and the chamber windows' from another.
    CreateDatabase({{"Komora A", 11, 0, true}, {"Komora B", 12, 0, true}});
    MakeForm();
    CancelTheLinkQuestion();
    ASSERT_TRUE(Form->RunStartUp());
    ASSERT_EQ(OpenWindows(), 2);
    EXPECT_EQ(Form->GetWidth(), 525);  // the defaults, written on the first start
    EXPECT_EQ(Form->GetHeight(), 720);
    Form->SetBounds(40, 30, 800, 600);
    for (int slot : {0, 1})
        ChamberWindows[slot]->Chart1->GetLeftAxis()->SetMaximum(130 + slot);
    Messages.WhileShown = nullptr;

    // Not ending: nothing is saved.
    Messages.Answers = {mrCancel};
    TCloseAction action = caHide;
    EXPECT_EQ(CountFileReplacements(RegistryFileName(), [&] { Form->FormClose(Form, action); }), 0);
    EXPECT_EQ(action, caNone);
    EXPECT_EQ(Messages.Shown.back().Text, StrPrekidApplikacije);
    EXPECT_EQ(OpenWindows(), 2);

    Messages.Shown.clear();
    Messages.Answers = {mrOk};
    EXPECT_EQ(CountFileReplacements(RegistryFileName(), [&] { Form->FormClose(Form, action); }), 1);
    ProcessPendingMessages();
    EXPECT_EQ(action, caFree);
    EXPECT_EQ(OpenWindows(), 0);
    ASSERT_EQ(Messages.Shown.size(), 1u) << "nothing left unsaved to tell";
    TRegistry registry;
    ASSERT_TRUE(registry.OpenKey(SettingsKey(), false));
    EXPECT_EQ(registry.ReadInteger("LeftPos"), 40);
    EXPECT_EQ(registry.ReadInteger("Width"), 800);
    for (const char* name : {"Komora A", "Komora B"}) {
        SCOPED_TRACE(name);
        EXPECT_GE(ReadChamberSettings(ChamberRegistryKey(SettingsKey(), name)).Maksimum, 130);
    }
}

// From now on every save of the settings file fails as on a full disk: its temporary takes no byte.
void RefuseSettingsWrites(const AnsiString& temporary, int fd)
{
    const int readOnly = ::open(temporary.c_str(), O_RDONLY | O_CLOEXEC);
    ::dup2(readOnly, fd);
    ::close(readOnly);
}

TEST_F(MainFormTest, ASettingsFileThatCannotBeWrittenIsReportedAndTheProgramStillCloses)
{
    // Two kilns, one of them a row without a name (a database edited by hand): its window is named by
    // its address. At the close nothing can be saved: one report names all of it.
    CreateDatabase({{"Komora A", 11, 0, true}});
    TADOConnection connection(nullptr);
    connection.SetConnectionString(VapordeckConnectionString(Folder.string()));
    connection.Open();
    TParameters none;
    connection.Execute("INSERT INTO KilnTable (Name, DeviceAdr, DeviceType, Active) VALUES (NULL, 12, 2, 1)", none);
    connection.Close();
    MakeForm();
    CancelTheLinkQuestion();
    ASSERT_TRUE(Form->RunStartUp());
    ASSERT_EQ(OpenWindows(), 2);
    const WideString unnamed = FormatText(StrKomoraNaAdresi, {u"12"});
    EXPECT_EQ(AnsiToWide(ChamberWindows[1]->GetCaption()), unnamed);
    Messages.WhileShown = nullptr;
    Messages.Shown.clear();
    Messages.Answers.clear();  // every question answered with OK
    Form->SetBounds(40, 30, 800, 600);  // a placement to save, and chart ranges
    for (int slot : {0, 1})
        ChamberWindows[slot]->Chart1->GetLeftAxis()->SetMaximum(130);
    SetFileReplacementProbe(RefuseSettingsWrites);
    TCloseAction action = caHide;
    EXPECT_NO_THROW(Form->FormClose(Form, action));
    ProcessPendingMessages();
    SetFileReplacementProbe(nullptr);
    EXPECT_EQ(action, caFree);
    EXPECT_EQ(OpenWindows(), 0);
    ASSERT_EQ(Messages.Shown.size(), 2u) << WideToUtf8(Messages.Shown.back().Text);
    EXPECT_EQ(Messages.Shown[0].Text, StrPrekidApplikacije);
    const WideString& report = Messages.Shown[1].Text;
    EXPECT_EQ(report.substr(0, StrPodesavanjaNisuSacuvana.size()), StrPodesavanjaNisuSacuvana) << WideToUtf8(report);
    for (const WideString& what : {StrNesacuvanGlavniProzor, FormatText(StrNesacuvanaKomora, {u"Komora A"}),
                                   FormatText(StrNesacuvanaKomora, {unnamed})})
        EXPECT_NE(report.find(what), WideString::npos) << WideToUtf8(what) << " is not named in " << WideToUtf8(report);
}

} // namespace

TEST_F(MainFormTest, ADamagedJournalOfWhatTheDatabaseOwedIsToldAndPutAsideAndTheProgramStarts)
{
    CreateDatabase({{"Komora A", 11, 0, true}});
    const fs::path journal = Folder / "Baza.owed";
    const std::string damaged = "VAPORDECK-OWED 1\nrun 1 1 0 46023.5 0 0\nm 46023.6 6";  // cut short
    std::ofstream(journal, std::ios::binary) << damaged;
    MakeForm();
    CancelTheLinkQuestion();
    ASSERT_TRUE(Form->RunStartUp());
    EXPECT_EQ(OpenWindows(), 1);
    const std::vector<WideString> texts = Messages.Texts();
    const WideString start = StrDugovanjaOstecena.substr(0, StrDugovanjaOstecena.find(u"%s")) + Utf8ToWide(journal.string());
    ASSERT_TRUE(std::any_of(texts.begin(), texts.end(), [&](const WideString& text) {
        return text.rfind(start, 0) == 0 && text.find(Utf8ToWide(journal.string() + ".damaged")) != WideString::npos;
    })) << "the damaged journal was not told by name";
    EXPECT_FALSE(fs::exists(journal));
    std::ifstream aside(journal.string() + ".damaged", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(aside), {}), damaged);
    EXPECT_FALSE(DataModule1->FChargeJournal.Owes(1));
}

namespace {

TEST_F(MainFormTest, AFirstStartShowsEveryToolButtonWhole)
{
    // No stored placement: the window comes up as wide as its default, in every language it may speak.
    CreateDatabase({{"Komora A", 11, 0, true}});
    MakeForm();
    Messages.Answers = {mrOk, mrCancel};
    ASSERT_TRUE(Form->RunStartUp());
    ProcessPendingMessages();
    ASSERT_EQ(Form->GetWidth(), 525);
    // The widest caption of the built-in texts, and of the English and Cyrillic files shipped.
    const WideString longest[] = {u"", u"Tile horizontally", u"Сложи хоризонтално"};
    for (const WideString& caption : longest) {
        SCOPED_TRACE(WideToUtf8(caption));
        if (!caption.empty())
            Form->ToolButton10->SetCaption(WideToAnsi(caption));
        ProcessPendingMessages();
        TToolBar* bar = Form->ToolBar2;
        const TRect shown = bar->GetClientRect();
        ASSERT_LE(bar->GetTop() + bar->GetHeight(), Form->GetClientHeight());
        for (int i = 0; i < bar->GetButtonCount(); ++i) {
            TToolButton* button = bar->GetButtons(i);
            if (button->GetStyle() == tbsSeparator)
                continue;
            SCOPED_TRACE(button->GetCaption());
            EXPECT_TRUE(button->GetVisible());
            EXPECT_GE(button->GetLeft(), shown.Left);
            EXPECT_GE(button->GetTop(), shown.Top);
            EXPECT_LE(button->GetLeft() + button->GetWidth(), shown.Right);
            EXPECT_LE(button->GetTop() + button->GetHeight(), shown.Bottom);
        }
    }
}

} // namespace

namespace {

TEST_F(MainFormTest, ASettingsDiskFullAtTheStartStillSupervisesEveryKiln)
{
    // A kiln with no stored range and place yet: its window's defaults cannot be written either.
    CreateDatabase({{"Komora A", 11, 0, true}});
    MakeForm();
    CancelTheLinkQuestion();
    SetFileReplacementProbe(RefuseSettingsWrites);
    const bool started = Form->RunStartUp();
    SetFileReplacementProbe(nullptr);
    ASSERT_TRUE(started);
    EXPECT_EQ(OpenWindows(), 1);
}

} // namespace
