// The program at work on a real screen, driven with real mouse and keyboard input as an operator
// works it: a whole day (the login, chambers started from their panels, a parameter changed with the
// controller's answer shown, the recording with the panels blinking and an outage in the chart, then
// a report of a typed time range printed to a PDF file through the print dialog), a database that
// refuses the recording, a chamber window that stays supervised whatever its close box is given, its
// range buttons, tabs, chart menu (Clear, Print) and maximise box under the pointer, the Window menu, and a kiln row whose controller does not answer. The program runs in this process on
// the simulated gateway, as WinMain makes it: main window, data module, then the start-up when the
// main window shows.

#include "app/AppMessages.h"
#include "app/ChamberSettings.h"
#include "app/ChargeRecording.h"
#include "app/Child.h"
#include "app/Datamodule.h"
#include "app/Genizvestaj.h"
#include "app/KomoreDlg.h"
#include "app/OperatorDlg.h"
#include "app/Main.h"
#include "app/PasswordForm.h"
#include "app/Reportdlg.h"
#include "app/Uabout.h"
#include "language/Ulanguage.h"
#include "bus/BusTexts.h"
#include "bus/Kv14.h"
#include "bus/Outdioda.h"
#include "controls/unicode/Uktdbctrls.h"
#include "controls/unicode/Uktdbgrids.h"
#include "controls/unicode/Uktdialogs.h"
#include "controls/unicode/Uktmenus.h"
#include "controls/unicode/Uktstdctrls.h"
#include "framework/controls/Buttons.h"
#include "framework/controls/ComCtrls.h"
#include "framework/controls/ExtCtrls.h"
#include "framework/chart/Chart.h"
#include "framework/controls/Menus.h"
#include "framework/controls/Printers.h"
#include "framework/controls/StdCtrls.h"
#include "framework/controls/StdExtCtrls.h"
#include "framework/core/TextCodec.h"
#include "framework/data/ADODB.h"
#include "framework/data/DBCtrls.h"
#include "framework/data/VapordeckSchema.h"
#include "framework/system/Desktop.h"
#include "framework/system/Registry.h"
#include "framework/system/TestClock.h"
#include "framework/system/Timers.h"
#include "framework/testing/FileRights.h"
#include "framework/testing/RealInput.h"
#include "framework/testing/TestKit.h"
#include "tools/kvsim/KvSimulator.h"
#include "app/xtests/AppXTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <regex>
#include <sstream>
#include <thread>
#include <tuple>

namespace {

namespace fs = std::filesystem;

constexpr int KilnAddress = 11;
constexpr int SilentAddress = 40;
constexpr int ThirdAddress = 12;
constexpr int RowOF1 = 52;   // "1OF", the measurement offset of chamber 1: writable, one decimal

// What the operator does next, each step once its moment has come. The steps run from a timer, so
// they also run inside a modal dialog's loop (the login, a panel's question), where a test's own
// code does not: each only sends X input, which the dialog then receives as a person's.
class TOperator {
public:
    explicit TOperator(TRealInput& input) : FInput(input)
    {
        FTimer = AddTimer(50, [this] { Run(); });
    }
    ~TOperator() { RemoveTimer(FTimer); }
    TOperator(const TOperator&) = delete;
    TOperator& operator=(const TOperator&) = delete;

    void When(std::function<bool()> ready, std::function<void()> act)
    {
        FSteps.push_back({std::move(ready), std::move(act)});
    }
    bool Done() const { return FSteps.empty(); }

    void Type(const AnsiString& text)
    {
        for (char c : text)
            FInput.Key(static_cast<Word>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c));
    }
    void ClickCentre(TControl* control)
    {
        FInput.Click(ScreenPointOf(control, {control->GetWidth() / 2, control->GetHeight() / 2}));
    }

private:
    struct TStep {
        std::function<bool()> Ready;
        std::function<void()> Act;
    };
    void Run()
    {
        if (FBusy || FSteps.empty() || !FSteps.front().Ready())
            return;
        FBusy = true;
        TStep step = std::move(FSteps.front());
        FSteps.pop_front();
        step.Act();
        FBusy = false;
    }

    TRealInput& FInput;
    Cardinal FTimer = 0;
    bool FBusy = false;
    std::deque<TStep> FSteps;
};

// The message dialog on the screen now, if one is.
TUktMessageForm* OpenMessage()
{
    for (int i = 0; i < Screen->GetFormCount(); ++i)
        if (auto* form = dynamic_cast<TUktMessageForm*>(Screen->GetForm(i)); form && form->GetVisible())
            return form;
    return nullptr;
}

TButton* MessageButton(TUktMessageForm* form, TModalResult result)
{
    for (int i = 0; i < form->GetComponentCount(); ++i)
        if (auto* button = dynamic_cast<TButton*>(form->GetComponent(i)); button && button->GetModalResult() == result)
            return button;
    return nullptr;
}

// Answers a message dialog as the operator does: its text goes into shown, and a real click on its OK
// closes it (the dialog is closed by hand only when the click was lost, which the test reports).
std::function<void(TCustomForm*)> ReadAndClickOk(TRealInput& input, std::vector<WideString>& shown)
{
    return [&input, &shown](TCustomForm* form) {
        auto* message = dynamic_cast<TUktMessageForm*>(form);
        if (!message || !WaitUntilExposed(form)) {
            ADD_FAILURE() << "not the message dialog";
        } else {
            shown.push_back(message->Message->GetCaption());
            if (TButton* ok = MessageButton(message, mrOk))
                input.Click(Middle(ok));
            EXPECT_TRUE(WaitUntil([&] { return form->GetModalResult() != mrNone; }, 30000)) << "the click on OK was lost";
        }
        if (form->GetModalResult() == mrNone)
            form->SetModalResult(mrOk);
    };
}

WideString WithoutAccelerators(WideString text)
{
    text.erase(std::remove(text.begin(), text.end(), u'&'), text.end());
    return text;
}

// How long a wait for a menu's state may take before the test fails: a loaded machine opens a menu
// late, and the wait ends as soon as the menu is there.
constexpr Cardinal MenuWaitMs = 60000;

// The entry of the open native menus whose text (without "&" marks) begins with prefix.
std::optional<TNativeMenuEntry> MenuEntry(const WideString& prefix)
{
    for (const TNativeMenuEntry& entry : OpenNativeMenuEntries())
        if (WithoutAccelerators(entry.Text).rfind(WithoutAccelerators(prefix), 0) == 0)
            return entry;
    return std::nullopt;
}

WideString CaptionOfRow(const TBelvoDevice& panel, int row)
{
    return *panel.Parameter(row)->Caption;
}

std::string Listed(const std::vector<WideString>& texts)
{
    std::string listed;
    for (const WideString& text : texts)
        listed += "\"" + WideToUtf8(text) + "\" ";
    return listed;
}

TPoint Centre(const TRect& rect)
{
    return {(rect.Left + rect.Right) / 2, (rect.Top + rect.Bottom) / 2};
}

// The moment cut to its whole second.
TDateTime WholeSecond(TDateTime value)
{
    Word year, month, day, hour, minute, second, ms;
    DecodeDate(value, year, month, day);
    DecodeTime(value, hour, minute, second, ms);
    return EncodeDate(year, month, day) + EncodeTime(hour, minute, second, 0);
}

// The columns of a picture's band of rows that hold ink (anything but background) grouped into runs:
// letters of one label lie up to three pixels apart, labels further. Returns each run's width.
std::vector<int> InkRuns(TBitmap* picture, int left, int right, int top, int bottom, TColor background)
{
    std::vector<int> runs;
    int run = 0, blank = 0;
    for (int x = left; x < right; ++x) {
        bool ink = false;
        for (int y = top; y < bottom && !ink; ++y)
            ink = PixelOf(picture, x, y) != background;
        if (!ink) {
            ++blank;
            continue;
        }
        if (run > 0 && blank >= 5) {
            runs.push_back(run);
            run = 0;
        }
        run += (run > 0 ? blank : 0) + 1;
        blank = 0;
    }
    if (run > 0)
        runs.push_back(run);
    return runs;
}

class DayWorkXTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!RealScreenPresent())
            GTEST_SKIP() << "no virtual X screen";
        PreviousDir = GetCurrentDir();
        std::random_device random;
        Folder = fs::temp_directory_path() / ("vd-day-" + std::to_string(random()) + "-" + std::to_string(random()));
        fs::create_directories(Folder);
        ASSERT_TRUE(SetCurrentDir(Folder.string()));
        PanelPictureFolder = AnsiString(VD_BINARY_DIR) + "/app";
        SetActiveLanguage(0);

        Simulator.AddDevice(KilnAddress, TKvModel::KV14);
        Simulator.SetRawValue(KilnAddress, "1OF", "0.0");
        Simulator.AddDevice(ThirdAddress, TKvModel::KV14);
        const int port = Simulator.StartTcp(0);

        CreateVapordeckDatabase(VapordeckDatabasePath(Folder.string()));
        TADOConnection connection(nullptr);
        connection.SetConnectionString(VapordeckConnectionString(Folder.string()));
        connection.Open();
        TParameters none;
        connection.Execute("INSERT INTO KilnTable (Name, DeviceAdr, DeviceType, Active) VALUES "
                           "('Komora 1', " + IntToStr(KilnAddress) + ", 0, 1), ('Prazna', " +
                               IntToStr(SilentAddress) + ", 0, 1), ('Komora 3', " +
                               IntToStr(ThirdAddress) + ", 0, 1)",
                           none);
        connection.Execute("INSERT INTO OperatorTable (Name, Password, Priority) VALUES ('marko', 'm1', 1)", none);
        connection.Close();

        TRegistry registry;
        registry.DeleteKey(SettingsKey());
        ASSERT_TRUE(registry.OpenKey(SettingsKey(), true));
        registry.WriteString("Baza", Folder.string());
        // Stored on a larger screen: the window must still come up on this one.
        registry.WriteInteger("LeftPos", 3000);
        registry.WriteInteger("TopPos", 0);
        registry.WriteInteger("Width", 1540);
        registry.WriteInteger("Height", 760);
        ASSERT_TRUE(registry.OpenKey(SettingsKey() + ConnectionSubKey, true));
        registry.WriteInteger("ConnectionType", 1);
        registry.WriteString("TcpIpAddress", "127.0.0.1");
        registry.WriteInteger("TcpPort", port);
        registry.WriteInteger("TimeOutTCP", 2000);
        registry.CloseKey();
    }

    void TearDown() override
    {
        if (PreviousDir.empty())
            return;
        SetDocumentLauncher(nullptr);
        if (!PreviousHome.empty())
            setenv("HOME", PreviousHome.c_str(), 1);
        if (Printing)
            SetPrinter(new TPrinter());
        if (Form) {
            CloseAllChambers();
            ProcessPendingMessages();
            SetLinkReady(false);
            delete Form;
            Form = nullptr;
        }
        ProcessPendingMessages();
        Application->SetMainForm(nullptr);
        delete GenIzvestajForm;
        GenIzvestajForm = nullptr;
        delete FormAbout;
        FormAbout = nullptr;
        delete DataModule1;
        DataModule1 = nullptr;
        SetLinkReady(false);
        ConnectionType = 0;
        SetCurrentDir(PreviousDir);
        std::error_code ignored;
        fs::remove_all(Folder, ignored);
    }

    // Makes the program as WinMain does (main window, data module, report options, about box) and shows
    // its main window: the start-up runs, with the login that the operator answers.
    void StartProgram(TOperator& person)
    {
        person.When([] { return PasswordDlg && PasswordDlg->GetVisible(); },
                    [&person] {
                        ASSERT_TRUE(WaitUntilExposed(PasswordDlg));
                        person.ClickCentre(PasswordDlg->UserNameEdit);
                        person.Type("marko");
                        person.ClickCentre(PasswordDlg->PasswordEdit);
                        person.Type("m1");
                        person.ClickCentre(PasswordDlg->OKBtn);
                    });
        Form = new TMainForm(nullptr);
        MainForm = Form;
        Application->SetMainForm(Form);
        DataModule1 = new TDataModule1(nullptr);
        GenIzvestajForm = new TGenIzvestajForm(nullptr);
        FormAbout = new TFormAbout(nullptr);
        Form->Show();
        ASSERT_TRUE(person.Done()) << "the login dialog never came";
        ASSERT_EQ(Form->FOperatorID, 1);
        ASSERT_TRUE(WaitUntilExposed(Form));
    }

    // The message dialog's text once it shows, answered with the button of result.
    void AnswerNextMessage(TOperator& person, TModalResult result, WideString& text)
    {
        AnswerMessages(person, result, [&text](const WideString& shown) { text = shown; }, false);
    }

    // A dialog already answered keeps its result until it is gone. A click that reaches the dialog
    // before the window system shows it is lost: the button is clicked again until it is taken.
    void AnswerMessages(TOperator& person, TModalResult result, std::function<void(const WideString&)> read, bool every)
    {
        person.When(
            [] {
                TUktMessageForm* form = OpenMessage();
                return form && form->GetVisible() && form->GetModalResult() == mrNone;
            },
            [this, &person, result, read, every] {
                TUktMessageForm* form = OpenMessage();
                read(form->Message->GetCaption());
                ClickUntilTaken(person, form, result, [this, &person, result, read, every] {
                    if (every)
                        AnswerMessages(person, result, read, every);
                });
            });
    }

    void ClickUntilTaken(TOperator& person, TUktMessageForm* form, TModalResult result, std::function<void()> then)
    {
        if (TButton* button = MessageButton(form, result))
            person.ClickCentre(button);
        auto checks = std::make_shared<int>(0);
        person.When([form, checks] { return OpenMessage() != form || form->GetModalResult() != mrNone || ++*checks > 10; },
                    [this, &person, form, result, then] {
                        if (OpenMessage() == form && form->GetModalResult() == mrNone)
                            ClickUntilTaken(person, form, result, then);
                        else
                            then();
                    });
    }

    // The entry of the Setup menu, chosen with the pointer.
    void ChooseSetupEntry(TRealInput& input, const WideString& entry)
    {
        const TPoint item = Centre(Form->GetMenuBarItemRect(Form->Edit1));
        const TRect insets = Form->GetNonClientInsets();
        std::optional<TNativeMenuEntry> found;
        for (int click = 0; click < 5 && !found; ++click) {
            input.Click(ScreenPointOf(Form, {item.X - insets.Left, item.Y - insets.Top}));
            WaitUntil([&] { return (found = MenuEntry(entry)).has_value(); }, 1000);
        }
        ASSERT_TRUE(found.has_value()) << "the Setup menu did not open";
        input.Click(Centre(found->Bounds));
    }

    // The first controller model of the drop-down list, picked with the pointer.
    static void PickFirstModel(TRealInput& input, TDBLookupComboBox* models)
    {
        input.Click(ScreenPointOf(models, {models->GetWidth() - 8, models->GetHeight() / 2}));
        EXPECT_TRUE(WaitUntil([&] { return models->GetDroppedDown(); })) << "the list did not drop down";
        if (models->GetDroppedDown() && models->GetDropDownList()) {
            WaitUntilExposed(models->GetDropDownList());
            const int h = models->GetItemHeight();
            input.Click(ScreenPointOf(models, {models->GetWidth() / 3, models->GetHeight() + 1 + h / 2}));
            EXPECT_TRUE(WaitUntil([&] { return !models->GetDroppedDown(); }));
        }
    }

    TMDIChild* Window(int slot) const { return ChamberWindows[slot]; }
    TKV14* Panel(int slot) const { return dynamic_cast<TKV14*>(Window(slot)->FDevice); }

    // A click on the caption of a chamber window brings it to the front.
    void BringToFront(TRealInput& input, int slot)
    {
        const TRect insets = Window(slot)->GetNonClientInsets();
        input.Click(ScreenPointOf(Window(slot), {60 - insets.Left, 10 - insets.Top}));
        ASSERT_TRUE(WaitUntil([&] { return Form->GetActiveMDIChild() == Window(slot); })) << "slot " << slot;
    }

    // START on the panel of the chamber window in slot: the question shows, Yes sends the start to the
    // controller.
    void StartFromPanel(TRealInput& input, TOperator& person, int slot, int address)
    {
        ASSERT_TRUE(WaitUntil([&] { return Panel(slot)->FState == dsOnline; }, 60000))
            << "the controller at " << address << " never came online";
        ASSERT_NO_FATAL_FAILURE(BringToFront(input, slot));
        ASSERT_FALSE(Simulator.IsChamberRunning(address, 0));
        WideString question;
        AnswerNextMessage(person, mrYes, question);
        person.ClickCentre(Panel(slot)->FStartButton);
        ASSERT_TRUE(WaitUntil([&] { return person.Done(); }, 20000)) << "no question came up";
        EXPECT_EQ(question, FormatText(StrStartProces, {WideFromBytes(IntToStr(Panel(slot)->FProgram[0] + 1)), u"1"}));
        ASSERT_TRUE(WaitUntil([&] { return Simulator.IsChamberRunning(address, 0); }, 20000))
            << "the start never reached the controller at " << address;
    }

    // Under the test clock: moves the program's time and the controllers' processes on by ms, then lets
    // every panel finish the poll cycle that the time started.
    bool Step(TTestClock& clock, Cardinal ms)
    {
        clock.Advance(ms);
        Simulator.Advance(ms / 1000.0);
        return WaitUntil(
            [this] {
                for (int slot = 0; slot < MaxChamberWindows; ++slot)
                    if (TMDIChild* window = Window(slot))
                        if (!window->FDevice->FPendingReads.empty() || !window->FDevice->FPendingWrites.empty())
                            return false;
                return true;
            },
            30000);
    }

    // The charge that the program opened for the first chamber of the kiln (0 when none).
    int ChargeOf(int kilnId)
    {
        TADOQuery query(nullptr);
        query.SetConnection(DataModule1->ADOConnection1);
        query.GetSQL()->SetText("SELECT ChargeID FROM ChargeTable WHERE KilnID = " + IntToStr(kilnId) +
                                " AND Channel = 1");
        query.Open();
        return query.GetEof() ? 0 : query.FieldByName("ChargeID")->GetAsInteger();
    }

    // The measurements of the charge, as the database holds them and the text report prints them: time,
    // set point, air, wood; only those from..to (both ends in) unless the range is empty.
    std::vector<std::vector<AnsiString>> Stored(int chargeId, TDateTime from = 0, TDateTime to = 0,
                                                std::vector<TDateTime>* times = nullptr)
    {
        TADOQuery query(nullptr);
        query.SetConnection(DataModule1->ADOConnection1);
        query.GetSQL()->SetText("SELECT Time, Ts, Ta, Td FROM MeasurmentTable WHERE ChargeID = " +
                                IntToStr(chargeId) + " ORDER BY Time");
        query.Open();
        std::vector<std::vector<AnsiString>> rows;
        for (; !query.GetEof(); query.Next()) {
            const TDateTime time = query.FieldByName("Time")->GetAsDateTime();
            if (to != 0 && (time < from - 1e-8 || time > to + 1e-8))
                continue;
            if (times)
                times->push_back(time);
            rows.push_back({FormatDateTime("dd/mm/yy hh:nn:ss", time)});
            for (const char* field : {"Ts", "Ta", "Td"})
                rows.back().push_back(FloatToStr(query.FieldByName(field)->GetAsFloat()));
        }
        return rows;
    }

    // The rows a text report printed to a PDF file.
    std::vector<std::vector<AnsiString>> Printed(const fs::path& pdf) { return PrintedRows(pdf, Folder / "report.txt"); }

    AnsiString PreviousDir;
    AnsiString PreviousHome;
    bool Printing = false;
    fs::path Folder;
    TKvSimulator Simulator;
    TMainForm* Form = nullptr;
};

TEST_F(DayWorkXTest, TheOperatorsDayFromTheLoginToAPrintedReportOfWhatTheProgramRecorded)
{
    TRealInput input;
    TOperator person(input);
    StartProgram(person);
    ASSERT_NE(Window(0), nullptr);
    ASSERT_NE(Window(2), nullptr);

    // Both kilns' first chambers started from their panels. The later chamber windows open over the
    // first: Komora 3 is started first, then a click on Komora 1's caption brings it to the front.
    ASSERT_NO_FATAL_FAILURE(StartFromPanel(input, person, 2, ThirdAddress));
    ASSERT_NO_FATAL_FAILURE(StartFromPanel(input, person, 0, KilnAddress));

    // A parameter through the panel's menu: Parameter table, Chamber1, the offset; one step up; Set.
    TKV14* panel = Panel(0);
    input.Click(ScreenPointOf(panel->Image1, {60, 40}), mbRight);
    ASSERT_TRUE(WaitUntil([&] { return panel->PopupMenu->IsOpen(); }, MenuWaitMs));
    for (const WideString& entry : {StrMenuParTab, StrMenuChamber1, CaptionOfRow(*panel, RowOF1) + u": "}) {
        std::optional<TNativeMenuEntry> found;
        ASSERT_TRUE(WaitUntil([&] { return (found = MenuEntry(entry)).has_value(); }, MenuWaitMs))
            << WideToUtf8(entry);
        input.Click(Centre(found->Bounds));
    }
    ASSERT_TRUE(WaitUntil([&] { return panel->Panel2->GetVisible() && !panel->PopupMenu->IsOpen(); }, MenuWaitMs));
    ASSERT_TRUE(WaitUntil([&] { return panel->VrednostParametra->GetVisible(); }));
    input.Click(ScreenPointOf(panel->VrednostParametra, {panel->VrednostParametra->GetWidth() / 2, 3}));
    ASSERT_TRUE(WaitUntil([&] { return panel->VrednostEdit->GetText() == "0.1"; })) << panel->VrednostEdit->GetText();
    WideString confirmation;
    AnswerNextMessage(person, mrOk, confirmation);
    person.ClickCentre(panel->PostaviBtn);
    ASSERT_TRUE(WaitUntil([&] { return person.Done(); }, 20000)) << "the controller's answer was never shown";
    EXPECT_EQ(confirmation, FormatText(StrParameterChanged, {CaptionOfRow(*panel, RowOF1)}));
    EXPECT_EQ(Simulator.GetRawValue(KilnAddress, "1OF"), "0.1");
    // The table opened again shows what the controller took, and so does the edit; Cancel.
    input.Click(ScreenPointOf(panel->Image1, {60, 40}), mbRight);
    ASSERT_TRUE(WaitUntil([&] { return panel->PopupMenu->IsOpen(); }, MenuWaitMs));
    for (const WideString& entry : {StrMenuParTab, StrMenuChamber1, CaptionOfRow(*panel, RowOF1) + u": "}) {
        std::optional<TNativeMenuEntry> found;
        ASSERT_TRUE(WaitUntil([&] { return (found = MenuEntry(entry)).has_value(); }, MenuWaitMs))
            << WideToUtf8(entry);
        if (entry != StrMenuParTab && entry != StrMenuChamber1) {
            EXPECT_EQ(WithoutAccelerators(found->Text), CaptionOfRow(*panel, RowOF1) + u": 0.1");
        }
        input.Click(Centre(found->Bounds));
    }
    ASSERT_TRUE(WaitUntil([&] { return panel->Panel2->GetVisible() && !panel->PopupMenu->IsOpen(); }, MenuWaitMs));
    EXPECT_EQ(panel->VrednostEdit->GetText(), "0.1");
    person.ClickCentre(panel->CancelBtn);
    ASSERT_TRUE(WaitUntil([&] { return !panel->Panel2->GetVisible(); }));
    ASSERT_TRUE(WaitUntil([&] { return Panel(0)->FProgramState[0] == 2 && Panel(2)->FProgramState[0] == 2; }, 20000))
        << "the panels never showed the chambers running";

    // From here the program's time is the test clock's, going on from the real time, and no dialog
    // may come up unasked.
    TTestClock clock{TTestClock::TFromRealTime{}};
    TUiScript script;
    // Komora 1's air starts cold and follows a set point that the program changes now and then, so
    // that the measurements differ.
    Simulator.SetRawValue(KilnAddress, "1PV", "20.0");
    auto recordSecond = [&] {
        const Int64 minute = clock.ElapsedMs() / 60000;
        Simulator.SetRawValue(KilnAddress, "1SP", minute < 2 ? "110.0" : minute % 2 == 0 ? "50.0" : "95.0");
        return Step(clock, 1000);
    };

    // Both panels show their running chamber: the lamp lights every other second and the chamber digit
    // blinks with it, on each panel, however their windows' refreshes interleave.
    std::vector<TColor> lamps[2];
    std::vector<AnsiString> digits[2];
    for (int second = 0; second < 4; ++second) {
        ASSERT_TRUE(Step(clock, 1000));
        for (int k : {0, 1}) {
            TKV14* shown = Panel(k == 0 ? 0 : 2);
            TOutDioda* lamp = shown->FChamberLamps[0];
            const std::unique_ptr<TBitmap> picture = RenderToImage(lamp);
            lamps[k].push_back(PixelOf(picture.get(), lamp->GetWidth() / 2, lamp->GetHeight() / 2));
            digits[k].push_back(shown->FChamberText);
        }
    }
    for (int k : {0, 1}) {
        SCOPED_TRACE(k == 0 ? "Komora 1" : "Komora 3");
        const TOutDioda* lamp = Panel(k == 0 ? 0 : 2)->FChamberLamps[0];
        EXPECT_EQ(std::count(lamps[k].begin(), lamps[k].end(), lamp->GetOnColor()), 2);
        EXPECT_EQ(std::count(lamps[k].begin(), lamps[k].end(), lamp->GetOffColor()), 2);
        for (size_t i = 1; i < lamps[k].size(); ++i) {
            EXPECT_NE(lamps[k][i], lamps[k][i - 1]) << "second " << i;
            EXPECT_NE(digits[k][i], digits[k][i - 1]) << "second " << i;
        }
        EXPECT_EQ(std::count(digits[k].begin(), digits[k].end(), AnsiString("1")), 2);
    }

    // A minute of recording; then Komora 1's controller garbles every answer for twenty seconds, and
    // the panel is back once it answers again.
    for (int second = 0; second < 60; ++second)
        ASSERT_TRUE(recordSecond());
    Simulator.InjectFault(KilnAddress, TKvFault::WrongBlockCheck);
    for (int second = 0; second < 10 && Panel(0)->FState == dsOnline; ++second)
        ASSERT_TRUE(recordSecond());
    ASSERT_NE(Panel(0)->FState, dsOnline) << "the garbled answers were taken";
    for (int second = 0; second < 20; ++second)
        ASSERT_TRUE(recordSecond());
    Simulator.ClearFaults(KilnAddress);
    for (int second = 0; second < 60 && Panel(0)->FState != dsOnline; ++second)
        ASSERT_TRUE(recordSecond());
    ASSERT_EQ(Panel(0)->FState, dsOnline) << "the controller never came back";
    // The recording goes on until the chart spans some six minutes and four measurements are stored.
    const std::vector<TFastLineSeries*>& series = Window(0)->FSeries[0];
    TFastLineSeries* air = series.front();
    auto span = [&] { return (air->GetXValue(air->GetCount() - 1) - air->GetXValue(0)) * 86400.0; };
    auto recorded = [&] { return ChargeOf(1) == 0 ? 0 : Stored(ChargeOf(1)).size(); };
    for (int second = 0; second < 600 && (span() < 345 || recorded() < 4); ++second)
        ASSERT_TRUE(recordSecond());
    ASSERT_GE(span(), 345);
    ASSERT_LE(span(), 420);

    // The chart: the lines are drawn up to the outage and after it, never across it, and the time
    // labels under a six-minute span stand apart.
    {
        TChart* chart = Window(0)->Chart1;
        const std::unique_ptr<TBitmap> picture = RenderToImage(chart);
        const TRect plot = chart->GetChartRect();
        double xLow = 0, xHigh = 0;
        chart->GetBottomAxis()->CalcRange(xLow, xHigh);
        auto column = [&](double x) {
            return static_cast<int>(plot.Left + (x - xLow) / (xHigh - xLow) * (plot.Width() - 1) + 0.5);
        };
        // A pixel of one of the chamber's lines (the grid is grey).
        auto lineIn = [&](int x) {
            for (int y = plot.Top; y < plot.Bottom; ++y)
                for (TFastLineSeries* one : series)
                    if (PixelOf(picture.get(), x, y) == one->GetSeriesColor())
                        return true;
            return false;
        };
        // Points come a second apart while the panel is online; the outage is the one longer pause.
        int gaps = 0;
        for (int i = 1; i < air->GetCount(); ++i) {
            const double before = air->GetXValue(i - 1), after = air->GetXValue(i);
            if ((after - before) * 86400.0 < 5)
                continue;
            ++gaps;
            EXPECT_GE((after - before) * 86400.0, 20) << "the outage";
            EXPECT_TRUE(lineIn(column(before) - 2)) << "before the outage";
            EXPECT_TRUE(lineIn(column(after) + 2)) << "after the outage";
            EXPECT_FALSE(lineIn(column((before + after) / 2))) << "the lines bridge the outage";
        }
        EXPECT_EQ(gaps, 1);

        auto measure = std::make_unique<TBitmap>();
        measure->SetWidth(10);
        measure->SetHeight(10);
        TCanvas* canvas = measure->GetCanvas();
        canvas->GetFont()->Assign(chart->GetBottomAxis()->GetLabelsFont());
        const int oneLabel = canvas->TextWidth("00:00:00");
        const int lineHeight = canvas->TextHeight("0");
        // The lower half of the label row, right of the left axis's labels (its lowest reaches into the
        // upper half): every run of ink is one label at most.
        const std::vector<int> runs = InkRuns(picture.get(), plot.Left, chart->GetWidth(), plot.Bottom + 4 + lineHeight / 2 + 1,
                                              plot.Bottom + 4 + lineHeight, chart->GetColor());
        EXPECT_GE(runs.size(), 3u);
        for (int each : runs)
            EXPECT_LE(each, oneLabel + 1) << "labels run into each other";
    }

    // What the program recorded for Komora 1's chamber: the report covers the measurements from the
    // second to the last but one, typed to the second.
    const int chargeId = ChargeOf(1);
    ASSERT_NE(chargeId, 0) << "no charge was opened";
    std::vector<TDateTime> times;
    Stored(chargeId, 0, 0, &times);
    ASSERT_GE(times.size(), 4u);
    const TDateTime from = WholeSecond(times[1]);
    const TDateTime to = WholeSecond(times[times.size() - 2]) + 1 / 86400.0;
    const std::vector<std::vector<AnsiString>> expected = Stored(chargeId, from, to);
    ASSERT_EQ(expected.size(), times.size() - 2);

    // The company as the administrator entered it: longer than the page is wide at the header's size.
    TParameters none;
    DataModule1->ADOConnection1->Execute("UPDATE FacilityTable SET Name = 'Drvna industrija Prom d.o.o. pogon za "
                                         "parenje bukve', Location = 'Bulevar kralja Aleksandra 1234, 11000 Beograd'",
                                         none);

    // The print dialog offers the report's title as a PDF file in the home folder, here the test's.
    const char* home = std::getenv("HOME");
    PreviousHome = home ? home : "/";
    setenv("HOME", Folder.c_str(), 1);
    Printing = true;
    TPrinter* printer = SetPrinter(new TPrinter());
    printer->SetPrinterIndex(printer->GetPrinters()->IndexOf(TPrinter::PdfPrinterName));
    const fs::path pdf = Folder / (WideToUtf8(StrTCaption) + ".pdf");

    bool listClosed = false;
    bool printed = false;
    // The charge list: the charge's row with a click, then Open; at the end Close.
    script.OnModal([&](TCustomForm* form) {
        auto* list = dynamic_cast<TReportDlg*>(form);
        if (!list || !WaitUntilExposed(form)) {
            ADD_FAILURE() << "the charge list never showed";
        } else {
            TADOQuery* charges = list->ADOChargeQuery;
            int row = 0;
            for (charges->First(); !charges->GetEof() && charges->FieldByName("ChargeID")->GetAsInteger() != chargeId;
                 charges->Next())
                ++row;
            charges->First();
            const TRect cell = list->DBGrid1->CellRect(1, row);
            input.Click(ScreenPointOf(list->DBGrid1, {cell.Left + 5, (cell.Top + cell.Bottom) / 2}));
            EXPECT_TRUE(WaitUntil([&] { return charges->FieldByName("ChargeID")->GetAsInteger() == chargeId; }))
                << "the click on the charge's row was lost";
            input.Click(Middle(list->OpenBtn));
            EXPECT_TRUE(WaitUntil([&] { return printed; }, 120000)) << "the report was never printed";
            input.Click(Middle(list->CancelBtn));
            WaitUntil([&] { return form->GetModalResult() != mrNone; }, 30000);
        }
        if (form->GetModalResult() == mrNone)
            form->SetModalResult(mrCancel);
        listClosed = true;
    });
    // The options: the day and the time of both ends typed into the pickers, then the text report.
    script.OnModal([&](TCustomForm* form) {
        TGenIzvestajForm* options = GenIzvestajForm;
        if (!WaitUntilExposed(form)) {
            ADD_FAILURE() << "the options never showed";
            form->SetModalResult(mrCancel);
            return;
        }
        for (auto [date, time, value] : {std::tuple{options->StartDate, options->StartTime, from},
                                         std::tuple{options->EndDate, options->EndTime, to}}) {
            input.Click(ScreenPointOf(date, {8, date->GetHeight() / 2}));
            EXPECT_TRUE(WaitUntil([&] { return date->Focused(); })) << date->GetName();
            for (char c : std::string(FormatDateTime("dd", value)))
                input.Key(static_cast<Word>(c));
            input.Click(ScreenPointOf(time, {8, time->GetHeight() / 2}));
            EXPECT_TRUE(WaitUntil([&] { return time->Focused(); })) << time->GetName();
            for (char c : std::string(FormatDateTime("hhnnss", value)))
                input.Key(static_cast<Word>(c));
        }
        EXPECT_TRUE(WaitUntil([&] { return Stamp(options->EndTime->GetDateTime()) == Stamp(to); }))
            << options->StartTime->DisplayText() << " .. " << options->EndTime->DisplayText();
        EXPECT_EQ(Stamp(options->StartTime->GetDateTime()), Stamp(from));
        input.Click(Middle(options->Button3));
        if (!WaitUntil([&] { return form->GetModalResult() != mrNone; }, 30000))
            form->SetModalResult(mrCancel);
    });
    // The preview: Print with the pointer; once the print dialog shows, Enter takes the file it
    // proposes; then Close.
    std::atomic<bool> confirmed{false};
    script.OnModal([&](TCustomForm* form) {
        TControl* print = WaitUntilExposed(form) ? FindByCaption(form, WideToAnsi(StrPregledStampaj)) : nullptr;
        TControl* close = print ? FindByCaption(form, WideToAnsi(StrPregledZatvori)) : nullptr;
        if (!print || !close) {
            ADD_FAILURE() << "no preview with Print and Close";
        } else {
            std::atomic<bool> stop{false};
            std::thread hand([&] {
                TRealInput keyboard;
                while (!confirmed && !stop) {
                    for (const TScreenWindow& window : keyboard.Windows())
                        if (window.Title == "Print" && keyboard.FocusedWindow() == window.Id) {
                            keyboard.Key(VK_RETURN);
                            keyboard.Sync();
                            confirmed = true;
                        }
                    if (!confirmed)
                        std::this_thread::sleep_for(std::chrono::milliseconds(50));
                }
            });
            input.Click(Middle(print));
            // The dialog and the print run inside this wait.
            EXPECT_TRUE(WaitUntil([&] { return confirmed && fs::exists(pdf); }, 30000))
                << "the print dialog never had the keyboard or wrote no file";
            stop = true;
            hand.join();
            input.Click(Middle(close));
            WaitUntil([&] { return form->GetModalResult() != mrNone; }, 30000);
        }
        printed = true;
        if (form->GetModalResult() == mrNone)
            form->SetModalResult(mrCancel);
    });

    // File, then the report entry: the charge list. The first click on the bar after another menu
    // closed is not always taken: it is given again until the menu opens.
    const TPoint item = Centre(Form->GetMenuBarItemRect(Form->File1));
    const TRect mainInsets = Form->GetNonClientInsets();
    std::optional<TNativeMenuEntry> reports;
    for (int click = 0; click < 5 && !reports; ++click) {
        input.Click(ScreenPointOf(Form, {item.X - mainInsets.Left, item.Y - mainInsets.Top}));
        WaitUntil([&] { return (reports = MenuEntry(StrMenuIzvestaj)).has_value(); }, 1000);
    }
    ASSERT_TRUE(reports.has_value()) << "the File menu did not open";
    input.Click(Centre(reports->Bounds));
    ASSERT_TRUE(WaitUntil([&] { return listClosed; }, 180000)) << "the charge list never came or never went";
    EXPECT_EQ(script.PendingModalAnswers(), 0);
    EXPECT_EQ(script.ModalForms().size(), 3u) << "a dialog came up unasked";

    ASSERT_TRUE(fs::exists(pdf)) << pdf;
    EXPECT_EQ(Stamp(ReportStart), Stamp(from));
    EXPECT_EQ(Stamp(ReportEnd), Stamp(to));
    EXPECT_EQ(Printed(pdf), expected);
    // Every word lies inside its page, the company's whole name among them.
    const fs::path boxes = Folder / "boxes.html";
    ASSERT_EQ(std::system(("pdftotext -bbox '" + pdf.string() + "' '" + boxes.string() + "'").c_str()), 0);
    std::stringstream all;
    all << std::ifstream(boxes).rdbuf();
    const std::string content = all.str();
    std::smatch page;
    ASSERT_TRUE(std::regex_search(content, page, std::regex(R"re(<page width="([\d.]+)" height="([\d.]+)")re")));
    const double width = std::stod(page[1].str()), height = std::stod(page[2].str());
    const std::regex word(R"re(<word xMin="([\d.-]+)" yMin="([\d.-]+)" xMax="([\d.-]+)" yMax="([\d.-]+)">([^<]*)</word>)re");
    std::string words = " ";
    for (std::sregex_iterator it(content.begin(), content.end(), word), end; it != end; ++it) {
        const std::smatch& w = *it;
        words += w[5].str() + " ";
        EXPECT_TRUE(std::stod(w[1].str()) >= 0 && std::stod(w[3].str()) <= width && std::stod(w[2].str()) >= 0 &&
                    std::stod(w[4].str()) <= height)
            << "outside the page: " << w[5].str();
    }
    for (const char* part : {"Drvna", "industrija", "Prom", "d.o.o.", "pogon", "za", "parenje", "bukve"})
        EXPECT_NE(words.find(std::string(" ") + part + " "), std::string::npos) << part << " missing from: " << words;
}

TEST_F(DayWorkXTest, AControllerAddedThroughTheDialogIsStoredAsItsBoxShowsAndIsPolledAndRecorded)
{
    constexpr int NewAddress = 13;
    Simulator.AddDevice(NewAddress, TKvModel::KV14);
    TRealInput input;
    TOperator person(input);
    StartProgram(person);
    ASSERT_EQ(Form->GetMDIChildCount(), 3);

    // Setup > Controllers: +, a name, the first model of the list, the address, the navigator's Post,
    // then Close. The box's tick is read as the screen shows it: checked, grayed or clear.
    bool shownAtInsert = false, shownAfterPost = false;
    int stateAtInsert = -1;
    {
        // Only while the dialog is up: the panels' questions later on are answered by the operator.
        TUiScript script;
        script.OnModal([&](TCustomForm* form) {
            auto* dialog = dynamic_cast<TKomoreDlg*>(form);
            if (!dialog || !WaitUntilExposed(form)) {
                ADD_FAILURE() << "not the controllers dialog";
                form->SetModalResult(mrCancel);
                return;
            }
            input.Click(Middle(dialog->DBNavigator1->GetButton(nbInsert)));
            EXPECT_TRUE(WaitUntil([&] { return dialog->ADOKilnTable->GetState() == dsInsert; }));
            stateAtInsert = dialog->DBCheckBox1->GetState();
            shownAtInsert = dialog->DBCheckBox1->GetState() == cbChecked;
            input.Click(Middle(dialog->DBEdit1));
            person.Type("susara");
            PickFirstModel(input, dialog->DBLookupComboBox1);
            input.Click(Middle(dialog->DBEdit8));
            person.Type(IntToStr(NewAddress));
            input.Click(Middle(dialog->DBNavigator1->GetButton(nbPost)));
            EXPECT_TRUE(WaitUntil([&] { return dialog->ADOKilnTable->GetState() == dsBrowse; })) << "the row was not posted";
            shownAfterPost = dialog->DBCheckBox1->GetState() == cbChecked;
            input.Click(Middle(dialog->OKBtn));
            if (!WaitUntil([&] { return form->GetModalResult() != mrNone; }, 30000))
                form->SetModalResult(mrCancel);
        });
        ASSERT_NO_FATAL_FAILURE(ChooseSetupEntry(input, StrMenuKomore));
        ASSERT_TRUE(WaitUntil([&] { return script.ModalForms().size() == 1 && Form->GetMDIChildCount() == 4; }, 60000))
            << "the new kiln got no window";
    }
    EXPECT_TRUE(shownAtInsert) << "a new row's box shows state " << stateAtInsert;
    EXPECT_TRUE(shownAfterPost);
    {
        TADOQuery query(nullptr);
        query.SetConnection(DataModule1->ADOConnection1);
        query.GetSQL()->SetText("SELECT Active, DeviceType, DeviceAdr FROM KilnTable WHERE Name = 'susara'");
        query.Open();
        ASSERT_FALSE(query.GetEof());
        EXPECT_EQ(query.FieldByName("Active")->GetAsBoolean(), shownAfterPost) << "stored otherwise than shown";
        EXPECT_EQ(query.FieldByName("DeviceType")->GetAsInteger(), 0);
        EXPECT_EQ(query.FieldByName("DeviceAdr")->GetAsInteger(), NewAddress);
    }

    // The new kiln's window polls its controller; a chamber started from its panel is recorded.
    ASSERT_NE(Window(3), nullptr);
    ASSERT_EQ(Window(3)->FDeviceAdr, NewAddress);
    ASSERT_NO_FATAL_FAILURE(StartFromPanel(input, person, 3, NewAddress));
    TTestClock clock{TTestClock::TFromRealTime{}};
    const int kiln = Window(3)->FKilnID;
    auto stored = [&] { return ChargeOf(kiln) == 0 ? 0u : Stored(ChargeOf(kiln)).size(); };
    for (int tick = 0; tick < 20 && stored() == 0; ++tick)
        ASSERT_TRUE(Step(clock, 10000));
    EXPECT_GT(stored(), 0u) << "the new kiln was not recorded";
}

TEST_F(DayWorkXTest, ASecondKilnAtAnActiveKilnsAddressIsRefusedWithItsReasonAndNothingPollsTwice)
{
    TRealInput input;
    TOperator person(input);
    StartProgram(person);
    ASSERT_EQ(Form->GetMDIChildCount(), 3);

    // Setup > Controllers: +, a name, the first model, the address of "Komora 1", the navigator's Post;
    // the refusal is read and answered, the row cancelled, then Close.
    WideString refusal;
    bool keptForCorrection = false;
    std::atomic<bool> closed{false};
    {
        TUiScript script;
        script.OnModal([&](TCustomForm* form) {
            auto* dialog = dynamic_cast<TKomoreDlg*>(form);
            if (!dialog || !WaitUntilExposed(form)) {
                ADD_FAILURE() << "not the controllers dialog";
                form->SetModalResult(mrCancel);
                closed = true;
                return;
            }
            input.Click(Middle(dialog->DBNavigator1->GetButton(nbInsert)));
            EXPECT_TRUE(WaitUntil([&] { return dialog->ADOKilnTable->GetState() == dsInsert; }));
            input.Click(Middle(dialog->DBEdit1));
            person.Type("dupla");
            PickFirstModel(input, dialog->DBLookupComboBox1);
            input.Click(Middle(dialog->DBEdit8));
            person.Type(IntToStr(KilnAddress));
            // The refusal: read, then closed with its OK button.
            script.OnModal([&](TCustomForm* shown) {
                auto* message = dynamic_cast<TUktMessageForm*>(shown);
                if (!message || !WaitUntilExposed(shown)) {
                    ADD_FAILURE() << "not a message";
                    shown->SetModalResult(mrCancel);
                    return;
                }
                refusal = message->Message->GetCaption();
                if (TButton* ok = MessageButton(message, mrOk))
                    input.Click(Middle(ok));
                if (!WaitUntil([&] { return shown->GetModalResult() != mrNone; }, 10000))
                    shown->SetModalResult(mrOk);
            });
            input.Click(Middle(dialog->DBNavigator1->GetButton(nbPost)));
            EXPECT_TRUE(WaitUntil([&] { return !refusal.empty() && script.PendingModalAnswers() == 0; }, 20000))
                << "no refusal was shown";
            keptForCorrection = dialog->ADOKilnTable->GetState() == dsInsert;
            input.Click(Middle(dialog->DBNavigator1->GetButton(nbCancel)));
            EXPECT_TRUE(WaitUntil([&] { return dialog->ADOKilnTable->GetState() == dsBrowse; }));
            input.Click(Middle(dialog->OKBtn));
            if (!WaitUntil([&] { return form->GetModalResult() != mrNone; }, 30000))
                form->SetModalResult(mrCancel);
            closed = true;
        });
        ASSERT_NO_FATAL_FAILURE(ChooseSetupEntry(input, StrMenuKomore));
        ASSERT_TRUE(WaitUntil([&] { return closed.load(); }, 60000)) << "the dialog never closed";
        ProcessPendingMessages();
    }
    EXPECT_EQ(refusal, MessageText(FormatText(StrKomoreZauzetaAdresa, {WideFromBytes(IntToStr(KilnAddress)), u"Komora 1"})));
    EXPECT_TRUE(keptForCorrection) << "the refused row was not left for correction";
    TADOQuery query(nullptr);
    query.SetConnection(DataModule1->ADOConnection1);
    query.GetSQL()->SetText("SELECT COUNT(*) AS N FROM KilnTable WHERE DeviceAdr = " + IntToStr(KilnAddress));
    query.Open();
    EXPECT_EQ(query.FieldByName("N")->GetAsInteger(), 1) << "a second kiln was stored at the address";
    int polling = 0;
    for (int slot = 0; slot < MaxChamberWindows; ++slot)
        polling += Window(slot) && Window(slot)->FDeviceAdr == KilnAddress;
    EXPECT_EQ(polling, 1);
}

TEST_F(DayWorkXTest, TheUsersDialogTakesNoUserWithoutANameNorAnAdministratorWithoutAPassword)
{
    TRealInput input;
    TOperator person(input);
    StartProgram(person);

    // Setup > Users: "+" and Post without typing, then a name and Post, then a password typed twice
    // and Post, then Close. Each refusal's message is read and closed with its OK button.
    std::vector<WideString> shown;
    std::vector<TDataSetState> statesAfterPost;
    {
        TUiScript script;
        auto answerMessage = [&] {
            script.OnModal([&](TCustomForm* form) {
                auto* message = dynamic_cast<TUktMessageForm*>(form);
                if (!message || !WaitUntilExposed(form)) {
                    ADD_FAILURE() << "not a message";
                    form->SetModalResult(mrCancel);
                    return;
                }
                shown.push_back(message->Message->GetCaption());
                if (TButton* ok = MessageButton(message, mrOk))
                    input.Click(Middle(ok));
                if (!WaitUntil([&] { return form->GetModalResult() != mrNone; }, 10000))
                    form->SetModalResult(mrOk);
            });
        };
        script.OnModal([&](TCustomForm* form) {
            auto* dialog = dynamic_cast<TOperatorDlg*>(form);
            if (!dialog || !WaitUntilExposed(form)) {
                ADD_FAILURE() << "not the users dialog";
                form->SetModalResult(mrCancel);
                return;
            }
            TADOTable* users = dialog->ADOOperatorTable;
            auto post = [&](bool refused) {
                const std::size_t before = shown.size();
                if (refused)
                    answerMessage();
                input.Click(Middle(dialog->DBNavigator1->GetButton(nbPost)));
                WaitUntil([&] { return shown.size() > before || users->GetState() == dsBrowse; }, 20000);
                WaitUntil([&] { return script.PendingModalAnswers() == 0; }, 10000);
                statesAfterPost.push_back(users->GetState());
            };
            input.Click(Middle(dialog->DBNavigator1->GetButton(nbInsert)));
            EXPECT_TRUE(WaitUntil([&] { return users->GetState() == dsInsert; }));
            post(true);
            input.Click(Middle(dialog->DBEdit1));
            person.Type("ana");
            post(true);
            input.Click(Middle(dialog->DBEdit2));
            person.Type("a7");
            input.Click(Middle(dialog->Edit1));
            person.Type("a7");
            post(false);
            input.Click(Middle(dialog->CancelBtn));
            if (!WaitUntil([&] { return form->GetModalResult() != mrNone; }, 30000))
                form->SetModalResult(mrCancel);
        });
        ASSERT_NO_FATAL_FAILURE(ChooseSetupEntry(input, StrMenuOperateri));
        ASSERT_TRUE(WaitUntil([&] { return statesAfterPost.size() == 3 && script.PendingModalAnswers() == 0 &&
                                           Application->ModalLevel() == 0; }, 60000))
            << "the users dialog did not run its course";
    }
    EXPECT_EQ(shown, (std::vector<WideString>{MessageText(StrONemaIme), MessageText(StrONemaLozinku)}));
    EXPECT_EQ(statesAfterPost, (std::vector<TDataSetState>{dsInsert, dsInsert, dsBrowse}));
    TADOQuery query(nullptr);
    query.SetConnection(DataModule1->ADOConnection1);
    query.GetSQL()->SetText("SELECT Name, Password, Priority FROM OperatorTable ORDER BY OperatorID");
    query.Open();
    std::vector<AnsiString> stored;
    for (; !query.GetEof(); query.Next())
        stored.push_back(query.FieldByName("Name")->GetAsString() + "/" + query.FieldByName("Password")->GetAsString() +
                         "/" + query.FieldByName("Priority")->GetAsString());
    EXPECT_EQ(stored, (std::vector<AnsiString>{"marko/m1/1", "ana/a7/1"}));
}

TEST_F(DayWorkXTest, ADatabaseMadeReadOnlyMidDayIsToldOnceAndRecordedToAgainOnceWritableWithNothingLost)
{
    TRealInput input;
    TOperator person(input);
    StartProgram(person);
    ASSERT_NE(Window(0), nullptr);
    ASSERT_NO_FATAL_FAILURE(StartFromPanel(input, person, 0, KilnAddress));

    TTestClock clock{TTestClock::TFromRealTime{}};
    TUiScript script;
    // The recording runs: the charge opens and its first measurement is stored.
    auto stored = [&] {
        const int charge = ChargeOf(1);
        return charge == 0 ? 0 : static_cast<int>(Stored(charge).size());
    };
    for (int tick = 0; tick < 20 && stored() == 0; ++tick)
        ASSERT_TRUE(Step(clock, 10000));
    ASSERT_GT(stored(), 0) << "nothing was recorded";
    const int before = stored();

    // The database takes no more writes. The message shows once; the operator reads it and clicks OK
    // while the recording goes on failing for five minutes.
    std::vector<WideString> shown;
    auto answer = ReadAndClickOk(input, shown);
    script.OnModal(answer);
    // The file becomes read-only (a connection made now can only read it), and the program's own
    // connection is refused every write from now on.
    const TFileRightsObeyed ordinaryUser;
    const AnsiString file = VapordeckDatabasePath(Folder.string());
    SetFileWritable(file, false);
    TParameters none;
    DataModule1->ADOConnection1->Execute("PRAGMA query_only = ON", none);
    for (int tick = 0; tick < 30; ++tick)
        ASSERT_TRUE(Step(clock, 10000));
    // A dialog the script has no answer for is refused, and counted.
    ASSERT_EQ(script.ModalForms().size(), 1u) << "a message at every tick";
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].rfind(MessageText(StrDBUnaccesible + u" - "), 0), 0u) << WideToUtf8(shown[0]);
    EXPECT_EQ(shown[0].find(u"\\r\\n"), WideString::npos) << WideToUtf8(shown[0]);
    EXPECT_NE(shown[0].find(u'\n'), WideString::npos) << WideToUtf8(shown[0]);
    EXPECT_EQ(stored(), before);

    // The file writable again: the program makes its connection anew by itself, stores the four
    // measurements of the five minutes and the next ones, and one line says so, answered as the first.
    script.OnModal(answer);
    SetFileWritable(file, true);
    for (int tick = 0; tick < 8 && shown.size() < 2; ++tick)
        ASSERT_TRUE(Step(clock, 10000));
    ASSERT_EQ(shown.size(), 2u) << "the recovery was not told";
    EXPECT_EQ(shown[1], MessageText(StrDBRecordingResumed));
    EXPECT_GE(stored(), before + 4) << "measurements of the outage were lost";
    for (int tick = 0; tick < 14; ++tick)
        ASSERT_TRUE(Step(clock, 10000));
    EXPECT_EQ(script.ModalForms().size(), 2u);
    EXPECT_EQ(script.PendingModalAnswers(), 0);
}

TEST_F(DayWorkXTest, AGatewayRebootAndADatabaseOutageWithTheirMessagesLeftOpenLoseNoKilnAndNoMeasurementsTime)
{
    TRealInput input;
    TOperator person(input);
    StartProgram(person);
    ASSERT_NE(Window(0), nullptr);
    ASSERT_NE(Window(2), nullptr);
    ASSERT_NO_FATAL_FAILURE(StartFromPanel(input, person, 2, ThirdAddress));
    ASSERT_NO_FATAL_FAILURE(StartFromPanel(input, person, 0, KilnAddress));

    TTestClock clock{TTestClock::TFromRealTime{}};
    TUiScript script;
    const int kilns[2] = {Window(0)->FKilnID, Window(2)->FKilnID};
    std::vector<TDateTime> times[2];
    auto measured = [&](int k) {
        times[k].clear();
        if (const int charge = ChargeOf(kilns[k]))
            Stored(charge, 0, 0, &times[k]);
        return times[k].size();
    };
    for (int tick = 0; tick < 20 && (measured(0) == 0 || measured(1) == 0); ++tick)
        ASSERT_TRUE(Step(clock, 10000));
    ASSERT_GT(measured(0), 0u);
    ASSERT_GT(measured(1), 0u);
    // The program's time moves on a quarter second at a time while the link is away: a poll cycle
    // does not end then, so Step would wait for it in vain.
    auto quarter = [&] {
        clock.Advance(250);
        Simulator.Advance(0.25);
        WaitUntil([] { return false; }, 60);
    };

    // The gateway reboots while nobody is at the screen: the loss's message is left open, and the
    // message goes by itself once the gateway is back.
    WideString lossText;
    bool lossWent = false;
    const int port = Simulator.GetTcpPort();
    script.OnModal([&](TCustomForm* form) {
        if (auto* message = dynamic_cast<TUktMessageForm*>(form))
            lossText = message->Message->GetCaption();
        EXPECT_TRUE(WaitUntilExposed(form));
        Simulator.StartTcp(port);
        for (int step = 0; step < 80 && form->GetModalResult() == mrNone; ++step)
            quarter();
        lossWent = form->GetModalResult() != mrNone;
        // The operator comes back at last.
        if (!lossWent)
            form->SetModalResult(mrOk);
    });
    Simulator.Stop();
    for (int step = 0; step < 120 && script.ModalForms().empty(); ++step)
        quarter();
    ASSERT_EQ(script.ModalForms().size(), 1u) << "the loss was not told";
    EXPECT_EQ(lossText.rfind(MessageText(StrThreadError + u" - "), 0), 0u) << WideToUtf8(lossText);
    EXPECT_TRUE(lossWent) << "the message stays although the gateway is back";

    // Every kiln is polled again and both running chambers are measured again, without a click.
    for (int second = 0; second < 90 && (Panel(0)->FState != dsOnline || Panel(2)->FState != dsOnline); ++second)
        ASSERT_TRUE(Step(clock, 1000));
    ASSERT_EQ(Panel(0)->FState, dsOnline) << "Komora 1 is not polled after the reboot";
    ASSERT_EQ(Panel(2)->FState, dsOnline) << "Komora 3 is not polled after the reboot";
    const size_t beforeOutage[2] = {measured(0), measured(1)};
    for (int tick = 0; tick < 16 && (measured(0) < beforeOutage[0] + 2 || measured(1) < beforeOutage[1] + 2); ++tick)
        ASSERT_TRUE(Step(clock, 10000));
    EXPECT_GE(measured(0), beforeOutage[0] + 2) << "Komora 1 is not recorded after the reboot";
    EXPECT_GE(measured(1), beforeOutage[1] + 2) << "Komora 3 is not recorded after the reboot";
    EXPECT_EQ(script.ModalForms().size(), 1u) << "a dialog came up unasked";

    // The database takes no writes for four minutes; its message is left open and goes by itself once
    // it does again, and the line that recording goes on takes its place; the operator reads that one
    // and clicks OK.
    const TFileRightsObeyed ordinaryUser;
    const AnsiString file = VapordeckDatabasePath(Folder.string());
    const size_t beforeFailure = measured(0);
    WideString failureText;
    bool failureWent = false;
    double chartSecondsUnderTheMessage[2] = {0, 0};
    script.OnModal([&](TCustomForm* form) {
        if (auto* message = dynamic_cast<TUktMessageForm*>(form))
            failureText = message->Message->GetCaption();
        EXPECT_TRUE(WaitUntilExposed(form));
        // Every window's timers run on under the message: the charts go on too (their newest point).
        auto newest = [&](int slot) {
            TFastLineSeries* air = Window(slot)->FSeries[0].front();
            return air->GetCount() == 0 ? 0.0 : air->GetXValue(air->GetCount() - 1);
        };
        const double before[2] = {newest(0), newest(2)};
        for (int tick = 0; tick < 24; ++tick)
            EXPECT_TRUE(Step(clock, 10000));
        for (int k : {0, 1})
            chartSecondsUnderTheMessage[k] = (newest(k == 0 ? 0 : 2) - before[k]) * 86400.0;
        SetFileWritable(file, true);
        for (int tick = 0; tick < 8 && form->GetModalResult() == mrNone; ++tick)
            EXPECT_TRUE(Step(clock, 10000));
        failureWent = form->GetModalResult() != mrNone;
        if (!failureWent)
            form->SetModalResult(mrOk);
    });
    std::vector<WideString> shown;
    script.OnModal(ReadAndClickOk(input, shown));
    SetFileWritable(file, false);
    TParameters none;
    DataModule1->ADOConnection1->Execute("PRAGMA query_only = ON", none);
    for (int tick = 0; tick < 8 && script.ModalForms().size() < 3; ++tick)
        ASSERT_TRUE(Step(clock, 10000));
    ASSERT_EQ(script.ModalForms().size(), 3u) << "the outage or the recovery was not told";
    EXPECT_EQ(failureText.rfind(MessageText(StrDBUnaccesible + u" - "), 0), 0u) << WideToUtf8(failureText);
    EXPECT_TRUE(failureWent) << "the failure's message stays although recording goes on";
    EXPECT_GT(chartSecondsUnderTheMessage[0], 200) << "Komora 1's chart stood still under the message";
    EXPECT_GT(chartSecondsUnderTheMessage[1], 200) << "Komora 3's chart stood still under the message";
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], MessageText(StrDBRecordingResumed));
    EXPECT_EQ(script.PendingModalAnswers(), 0);

    // What was measured under the outage is stored with the time it was measured at: a measurement
    // every 70 s, each at its own instant, with no hole.
    for (int tick = 0; tick < 7; ++tick)
        ASSERT_TRUE(Step(clock, 10000));
    ASSERT_GE(measured(0), beforeFailure + 4) << "measurements of the outage were lost";
    for (size_t i = std::max<size_t>(beforeFailure, 1); i < times[0].size(); ++i) {
        SCOPED_TRACE(i);
        const double apart = (times[0][i] - times[0][i - 1]) * 86400.0;
        EXPECT_GT(apart, 65);
        EXPECT_LT(apart, 75);
    }
}

TEST_F(DayWorkXTest, ADatabaseReadOnlyAtTheStartIsRecordedToOnceItIsWritable)
{
    // The file cannot be written when the program starts (another user's file, mode 444): the login
    // reads it, and the recording of the chamber started from its panel is refused.
    const TFileRightsObeyed ordinaryUser;
    const AnsiString file = VapordeckDatabasePath(Folder.string());
    SetFileWritable(file, false);
    TRealInput input;
    TOperator person(input);
    StartProgram(person);
    ASSERT_NE(Window(0), nullptr);
    ASSERT_NO_FATAL_FAILURE(StartFromPanel(input, person, 0, KilnAddress));

    TTestClock clock{TTestClock::TFromRealTime{}};
    TUiScript script;
    std::vector<WideString> shown;
    auto answer = ReadAndClickOk(input, shown);
    script.OnModal(answer);
    for (int tick = 0; tick < 18; ++tick)
        ASSERT_TRUE(Step(clock, 10000));
    ASSERT_EQ(shown.size(), 1u) << "one message while the file stays read-only";
    EXPECT_EQ(shown[0].rfind(MessageText(StrDBUnaccesible + u" - "), 0), 0u) << WideToUtf8(shown[0]);
    EXPECT_EQ(ChargeOf(1), 0);

    // Writable: the charge opens and is measured within a few ticks, and one line says so.
    script.OnModal(answer);
    SetFileWritable(file, true);
    for (int tick = 0; tick < 10 && (ChargeOf(1) == 0 || Stored(ChargeOf(1)).empty()); ++tick)
        ASSERT_TRUE(Step(clock, 10000));
    ASSERT_NE(ChargeOf(1), 0) << "nothing is recorded after the file became writable";
    EXPECT_FALSE(Stored(ChargeOf(1)).empty());
    ASSERT_EQ(shown.size(), 2u) << "the recovery was not told";
    EXPECT_EQ(shown[1], MessageText(StrDBRecordingResumed));
    EXPECT_EQ(script.PendingModalAnswers(), 0);
}

TEST_F(DayWorkXTest, TheAboutBoxFromTheHelpMenuShowsItsTextsWholeAndItsOKAndGoesWithOKEscapeOrReturn)
{
    TRealInput input;
    TOperator person(input);
    StartProgram(person);
    // Help > About, the way the operator opens it.
    auto openAbout = [&] {
        const TPoint item = Centre(Form->GetMenuBarItemRect(Form->Help1));
        const TRect insets = Form->GetNonClientInsets();
        std::optional<TNativeMenuEntry> about;
        for (int click = 0; click < 5 && !about; ++click) {
            input.Click(ScreenPointOf(Form, {item.X - insets.Left, item.Y - insets.Top}));
            WaitUntil([&] { return (about = MenuEntry(StrMenuAbout)).has_value(); }, 1000);
        }
        ASSERT_TRUE(about.has_value()) << "the Help menu did not open";
        input.Click(Centre(about->Bounds));
    };
    // The pixels of the OK button's place on the screen that are not the box's face: its frame and its
    // caption when the button is drawn, none when the place stays blank.
    auto okInk = [](TBitmap* shot) {
        const TRect r = FormAbout->ButtonOK->GetBoundsRect();
        const TColor face = PixelOf(shot, r.Left - 4, r.Top + r.Height() / 2);
        int ink = 0;
        for (int y = r.Top + 1; y < r.Bottom - 1; ++y)
            for (int x = r.Left + 1; x < r.Right - 1; ++x)
                ink += PixelOf(shot, x, y) != face ? 1 : 0;
        return ink;
    };

    // The first showing: the texts whole, the OK button drawn (also under the pointer), and OK closes.
    bool whole = false;
    int inkShown = -1, inkUnderPointer = -1;
    std::vector<AnsiString> browsed;
    SetDocumentLauncher([&browsed](const AnsiString& target) {
        browsed.push_back(target);
        return true;
    });
    person.When([] { return FormAbout->GetVisible(); },
                [&] {
                    ASSERT_TRUE(WaitUntilExposed(FormAbout));
                    // Centred on the main window as the window system shows both, at the size the box
                    // took when it showed.
                    const TRect aboutInsets = FormAbout->GetNonClientInsets();
                    const TPoint aboutCentre = ScreenPointOf(FormAbout, {FormAbout->GetWidth() / 2 - aboutInsets.Left,
                                                                         FormAbout->GetHeight() / 2 - aboutInsets.Top});
                    const TPoint mainCentre = ScreenPointOf(Form, {Form->GetClientWidth() / 2, Form->GetClientHeight() / 2});
                    EXPECT_LE(std::abs(aboutCentre.X - mainCentre.X), 1) << "the box is off the main window's centre";
                    EXPECT_LE(std::abs(aboutCentre.Y - mainCentre.Y), 1) << "the box is off the main window's centre";
                    const TRect client = FormAbout->GetClientRect();
                    whole = true;
                    for (TControl* control : std::initializer_list<TControl*>{
                             FormAbout->LabelApplication, FormAbout->LabelVer, FormAbout->LabelInfo1, FormAbout->LabelInfo2,
                             FormAbout->LabelLink, FormAbout->LabelInfo3, FormAbout->ButtonOK}) {
                        const TRect r = control->GetBoundsRect();
                        const bool inside = r.Left >= 0 && r.Top >= 0 && r.Right <= client.Right && r.Bottom <= client.Bottom;
                        EXPECT_TRUE(inside) << control->GetName();
                        whole = whole && inside;
                    }
                    // What the screen shows of the box is the box's own size: nothing cut by the screen.
                    std::unique_ptr<TBitmap> shot = GrabFromScreen(FormAbout);
                    EXPECT_GE(shot->GetWidth(), FormAbout->GetWidth());
                    EXPECT_GE(shot->GetHeight(), FormAbout->GetHeight());
                    inkShown = okInk(shot.get());
                    input.MoveTo(Middle(FormAbout->ButtonOK));
                    input.Sync();
                    shot = GrabFromScreen(FormAbout);
                    inkUnderPointer = okInk(shot.get());
                    // A click on the web address hands it to the browser; the box stays.
                    input.Click(Middle(FormAbout->LabelLink));
                    WaitUntil([&] { return !browsed.empty(); });
                    person.ClickCentre(FormAbout->ButtonOK);
                });
    openAbout();
    ASSERT_TRUE(WaitUntil([&] { return person.Done() && !FormAbout->GetVisible(); }, 30000)) << "the box never came or never went";
    EXPECT_TRUE(whole);
    EXPECT_GT(inkShown, 20) << "the OK button is not drawn";
    EXPECT_GT(inkUnderPointer, 20) << "the OK button is not drawn under the pointer";
    SetDocumentLauncher(nullptr);
    EXPECT_EQ(browsed, std::vector<AnsiString>{MakerWebAddress}) << "the click on the web address did not open it";
    EXPECT_EQ(FormAbout->GetModalResult(), mrOk);

    // Escape, then Return, each closes the box. The box's modal loop runs inside the opening click's
    // wait, so the step closes a box the key left open itself.
    for (Word key : {Word(VK_ESCAPE), Word(VK_RETURN)}) {
        SCOPED_TRACE(key == VK_ESCAPE ? "Escape" : "Return");
        bool closedByKey = false;
        person.When([] { return FormAbout->GetVisible(); },
                    [&] {
                        EXPECT_TRUE(WaitUntilExposed(FormAbout));
                        EXPECT_TRUE(WaitUntil([&] { return FormAbout->GetActive(); }));
                        input.Key(key);
                        closedByKey = WaitUntil([] { return FormAbout->GetModalResult() != mrNone; }, 10000);
                        if (!closedByKey)
                            FormAbout->SetModalResult(mrCancel);
                    });
        openAbout();
        ASSERT_TRUE(WaitUntil([&] { return person.Done() && !FormAbout->GetVisible(); }, 30000)) << "the box never came or never went";
        EXPECT_TRUE(closedByKey) << "the key did not close the box";
    }
}

TEST_F(DayWorkXTest, ChamberWindowsStayOpenInReachAndListedOnceWhateverTheOperatorClicks)
{
    TRealInput input;
    TOperator person(input);
    StartProgram(person);
    ASSERT_NE(Window(0), nullptr);
    ASSERT_NE(Window(1), nullptr);

    // The main window lies on this screen although its place was stored for a larger one, and the first
    // two chamber windows of a first start do not lie one on the other.
    const TRect area = Screen->GetWorkAreaRect();
    EXPECT_GE(Form->GetLeft(), area.Left);
    EXPECT_LE(Form->GetLeft() + Form->GetWidth(), area.Right);
    EXPECT_LE(Form->GetWidth(), area.Width());
    EXPECT_NE(Window(0)->GetBoundsRect(), Window(1)->GetBoundsRect());
    EXPECT_TRUE(Window(1)->GetLeft() >= Window(0)->GetLeft() + 24 || Window(1)->GetTop() >= Window(0)->GetTop() + 24);
    // The places are stored at once, for a next start after a program that did not end normally.
    TRegistry registry;
    ASSERT_TRUE(registry.OpenKey(ChamberRegistryKey(SettingsKey(), "Prazna"), false));
    EXPECT_EQ(registry.ReadInteger("WindowLeft"), Window(1)->GetLeft());
    EXPECT_EQ(registry.ReadInteger("WindowTop"), Window(1)->GetTop());
    registry.CloseKey();

    // The close box and the system menu's Close leave the kiln's window open and at work.
    TMDIChild* window = Window(0);
    const TRect insets = window->GetNonClientInsets();
    auto framePoint = [&](int x, int y) { return ScreenPointOf(window, {x - insets.Left, y - insets.Top}); };
    ASSERT_TRUE(WaitUntilExposed(Form));
    input.Click(framePoint(window->GetWidth() - 13, 12));
    ASSERT_TRUE(input.WaitUntilHandled());
    input.Click(framePoint(11, 11));
    std::optional<TNativeMenuEntry> close;
    ASSERT_TRUE(WaitUntil([&] { return (close = MenuEntry(u"Close")).has_value(); }, MenuWaitMs))
        << "the system menu did not open";
    input.Click(Centre(close->Bounds));
    ASSERT_TRUE(input.WaitUntilHandled());
    ASSERT_EQ(Window(0), window);
    EXPECT_EQ(Form->GetMDIChildCount(), 3);
    EXPECT_TRUE(window->GetVisible());
    EXPECT_TRUE(window->TimerObrade->GetEnabled());
    EXPECT_TRUE(window->DatabaseTimer->GetEnabled());
    // Every window is still the main window's to serve: the language and the end reach them all.
    Form->ApplyLanguage();

    // The Window menu: its commands, a line, then one entry per chamber window in the order the windows
    // came, whichever was active last and however often the menu opens, also once the windows were made
    // anew from the kiln table (as the Controllers dialog does) and the old ones are gone.
    // The menu is left with Escape, or with a click on the entry whose text begins with choose.
    auto windowMenu = [&](const WideString& choose = WideString()) {
        const TPoint item = Centre(Form->GetMenuBarItemRect(Form->Window1));
        const TRect mainInsets = Form->GetNonClientInsets();
        std::vector<WideString> texts;
        auto opened = [&] {
            texts.clear();
            for (const TNativeMenuEntry& entry : OpenNativeMenuEntries())
                texts.push_back(WithoutAccelerators(entry.Text.substr(0, entry.Text.find(u'\t'))));
            return texts.size() >= 8;
        };
        // The first click on the bar after another menu closed is not always taken: it is given again
        // until the menu opens.
        for (int click = 0; click < 5 && !opened(); ++click) {
            input.Click(ScreenPointOf(Form, {item.X - mainInsets.Left, item.Y - mainInsets.Top}));
            WaitUntil(opened, 1000);
        }
        EXPECT_TRUE(opened()) << "the Window menu did not open";
        // The native menu shows the items as they stand: the line lies under the commands, and only there.
        std::vector<int> lines;
        for (int i = 0; i < Form->Window1->GetCount(); ++i)
            if (Form->Window1->GetItem(i)->IsLine())
                lines.push_back(i);
        EXPECT_EQ(lines, std::vector<int>{5});
        if (std::optional<TNativeMenuEntry> entry = MenuEntry(choose); !choose.empty() && entry)
            input.Click(Centre(entry->Bounds));
        else
            input.Key(VK_ESCAPE);
        WaitUntil([] { return OpenNativeMenuEntries().empty(); });
        return texts;
    };
    const std::vector<WideString> expected = {WithoutAccelerators(StrMenuKaskadno), WithoutAccelerators(StrMenuHorizontalno),
                                              WithoutAccelerators(StrMenuVertikalno), WithoutAccelerators(StrMenuUredi),
                                              WithoutAccelerators(StrMenuMinimizuj), u"1 Komora 1", u"2 Prazna",
                                              u"3 Komora 3"};
    // The first opening comes after Komora 1 was clicked above; the others after a window was chosen in
    // the menu.
    for (int slot : {2, 1, 0}) {
        std::vector<WideString> shown = windowMenu();
        EXPECT_EQ(shown, expected) << "listed: " << Listed(shown);
        shown = windowMenu(expected[static_cast<size_t>(5 + slot)]);
        EXPECT_EQ(shown, expected) << "listed: " << Listed(shown);
        ASSERT_TRUE(WaitUntil([&] { return Form->GetActiveMDIChild() == Window(slot); })) << "chose slot " << slot;
    }

    CloseAllChambers();
    ASSERT_EQ(OpenActiveChambers(), ktOpened);
    ProcessPendingMessages();
    ASSERT_EQ(Form->GetMDIChildCount(), 3);
    for (int opening = 0; opening < 2; ++opening) {
        const std::vector<WideString> shown = windowMenu();
        EXPECT_EQ(shown, expected) << "listed: " << Listed(shown);
    }
}

TEST_F(DayWorkXTest, AKilnRowWithoutAControllerIsAskedAtAPaceThatBacksOff)
{
    const auto started = std::chrono::steady_clock::now();
    TRealInput input;
    TOperator person(input);
    StartProgram(person);
    ASSERT_NE(Window(1), nullptr);
    ASSERT_EQ(Window(1)->FDeviceAdr, SilentAddress);
    // The gateway says at once that nobody answers at the address: the program must not ask again at
    // once. While the other kiln comes online, the silent one is asked a few times only.
    const AnsiString silent = AnsiString("\x04") + "4400";
    auto asked = [&] {
        int count = 0;
        for (const TKvLogEntry& entry : Simulator.GetRequestLog())
            count += entry.Request.rfind(silent, 0) == 0 ? 1 : 0;
        return count;
    };
    ASSERT_TRUE(WaitUntil([&] { return Panel(0)->FState == dsOnline; }, 60000));
    WaitUntil([] { return false; }, 4000);
    EXPECT_EQ(Panel(1)->FState, dsIdentify);
    EXPECT_EQ(Panel(1)->FValueText, "ini");
    EXPECT_GE(asked(), 2);
    // Pauses of 0.25, 0.5, 1, 2, 4 and 8 s, then 8 s each (the program asked flat out before: thousands).
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - started).count();
    EXPECT_LE(asked(), 8 + seconds / 8) << "in " << seconds << " s";
}

TEST_F(DayWorkXTest, TheSetupMenuShowsItsEntriesInTheLanguageChosenFromItsLanguageSubmenu)
{
    fs::copy(fs::path(VD_BINARY_DIR) / "app" / "Language", Folder / "Language");
    TRealInput input;
    TOperator person(input);
    StartProgram(person);
    // Setup opened from the bar, as the operator does it: clicked again until the menu opens.
    auto openSetup = [&](const WideString& entry) {
        const TPoint item = Centre(Form->GetMenuBarItemRect(Form->Edit1));
        const TRect insets = Form->GetNonClientInsets();
        std::optional<TNativeMenuEntry> found;
        for (int click = 0; click < 5 && !found; ++click) {
            input.Click(ScreenPointOf(Form, {item.X - insets.Left, item.Y - insets.Top}));
            WaitUntil([&] { return (found = MenuEntry(entry)).has_value(); }, 1000);
        }
        return found;
    };
    std::optional<TNativeMenuEntry> language = openSetup(u"Jezik");
    ASSERT_TRUE(language.has_value()) << "the Setup menu did not open";
    input.MoveTo(Centre(language->Bounds));
    std::optional<TNativeMenuEntry> cyrillic;
    ASSERT_TRUE(WaitUntil([&] { return (cyrillic = MenuEntry(u"Српски")).has_value(); }, MenuWaitMs))
        << "the language submenu did not open";
    input.Click(Centre(cyrillic->Bounds));
    ASSERT_TRUE(WaitUntil([] { return StrMenuJezik == u"Језик"; }, MenuWaitMs)) << "the language was not switched";
    WaitUntil([] { return OpenNativeMenuEntries().empty(); });

    // Opened again, Setup lists every entry in the new language, the language item too, before any of
    // them is pointed at.
    ASSERT_TRUE(openSetup(u"Језик").has_value()) << "the Setup menu does not show the language item in Cyrillic";
    std::vector<WideString> texts;
    for (const TNativeMenuEntry& entry : OpenNativeMenuEntries())
        texts.push_back(WithoutAccelerators(entry.Text));
    const std::vector<WideString> expected = {WithoutAccelerators(StrMenuComm), WithoutAccelerators(StrMenuFirma),
                                              WithoutAccelerators(StrMenuKomore), WithoutAccelerators(StrMenuOperateri),
                                              WithoutAccelerators(StrMenuJezik)};
    EXPECT_EQ(texts, expected) << "listed: " << Listed(texts);
    input.Key(VK_ESCAPE);
    WaitUntil([] { return OpenNativeMenuEntries().empty(); });
}

} // namespace

TEST_F(DayWorkXTest, TheChamberWindowsRangeButtonsTabsChartMenuAndMaximiseBoxAnswerThePointer)
{
    TRealInput input;
    TOperator person(input);
    StartProgram(person);
    TMDIChild* window = Window(0);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(WaitUntil([&] { return Panel(0)->FState == dsOnline; }, 60000)) << "the controller never came online";
    ASSERT_NO_FATAL_FAILURE(BringToFront(input, 0));
    TFastLineSeries* air = window->FSeries[0][0];
    ASSERT_TRUE(WaitUntil([&] { return air->GetCount() >= 2; }, 20000)) << "no points on the chart";

    // The range buttons, each half clicked with the pointer: the maximum up twice and down once, the
    // minimum down twice and up once.
    TChartAxis* axis = window->Chart1->GetLeftAxis();
    // The buttons stand upright: the upper half goes up, the lower half down.
    auto clickHalf = [&](const char* name, int half, double expected, bool maximum) {
        auto* button = dynamic_cast<TControl*>(window->FindComponent(name));
        ASSERT_NE(button, nullptr) << name;
        input.Click(ScreenPointOf(button, {button->GetWidth() / 2, button->GetHeight() * (1 + 2 * half) / 4}));
        EXPECT_TRUE(WaitUntil([&] { return (maximum ? axis->GetMaximum() : axis->GetMinimum()) == expected; }))
            << button->GetName() << " half " << half << ": " << axis->GetMinimum() << " .. " << axis->GetMaximum();
    };
    clickHalf("MvUpDown1", 0, 121, true);
    clickHalf("MvUpDown1", 0, 122, true);
    clickHalf("MvUpDown1", 1, 121, true);
    clickHalf("MvUpDown2", 1, -1, false);
    clickHalf("MvUpDown2", 1, -2, false);
    clickHalf("MvUpDown2", 0, -1, false);
    EXPECT_EQ(axis->GetMaximum(), 121);
    EXPECT_EQ(axis->GetMinimum(), -1);

    // A chamber's tab shows only that chamber's series; "All" shows every one again.
    TTabControl* tabs = window->TabControl1;
    auto activeChannels = [&] {
        std::vector<int> active;
        for (int channel = 0; channel < window->FChannelCount; ++channel)
            if (window->FSeries[static_cast<size_t>(channel)].front()->GetActive())
                active.push_back(channel);
        return active;
    };
    for (const auto& [tab, shown] : {std::pair{3, std::vector<int>{2}}, std::pair{1, std::vector<int>{0}},
                                     std::pair{0, std::vector<int>{0, 1, 2, 3}}}) {
        input.Click(ScreenPointOf(tabs, Centre(tabs->TabRect(tab))));
        EXPECT_TRUE(WaitUntil([&] { return tabs->GetTabIndex() == tab && activeChannels() == shown; }))
            << "tab " << tab << " is " << tabs->GetTabIndex();
        for (int channel = 0; channel < window->FChannelCount; ++channel)
            for (TFastLineSeries* one : window->FSeries[static_cast<size_t>(channel)])
                EXPECT_EQ(one->GetActive(), std::count(shown.begin(), shown.end(), channel) == 1) << "tab " << tab;
    }

    // The chart's menu under the right button: Clear empties every series and samples once a second
    // again, also after a thinning had slowed the sampling down.
    TChart* chart = window->Chart1;
    const TRect plot = chart->GetChartRect();
    const TPoint inPlot = ScreenPointOf(chart, {(plot.Left + plot.Right) / 2, (plot.Top + plot.Bottom) / 2});
    auto chooseFromChartMenu = [&](const WideString& text) {
        input.Click(inPlot, mbRight);
        std::optional<TNativeMenuEntry> entry;
        EXPECT_TRUE(WaitUntil([&] { return (entry = MenuEntry(text)).has_value(); }, MenuWaitMs))
            << "the chart's menu has no " << WideToUtf8(text);
        if (entry)
            input.Click(Centre(entry->Bounds));
        EXPECT_TRUE(WaitUntil([] { return OpenNativeMenuEntries().empty(); }));
    };
    ASSERT_TRUE(WaitUntil([&] { return air->GetCount() >= 3; }, 20000));
    std::fill(std::begin(window->FDecimation), std::end(window->FDecimation), 8);
    const TDateTime cleared = Now();
    chooseFromChartMenu(StrCMObrisi);
    EXPECT_TRUE(WaitUntil([&] { return std::count(std::begin(window->FDecimation), std::end(window->FDecimation), 1) == 4; }))
        << "the sampling did not restart";
    for (const std::vector<TFastLineSeries*>& series : window->FSeries)
        for (TFastLineSeries* one : series)
            EXPECT_TRUE(one->GetCount() == 0 || one->GetXValue(0) >= cleared) << one->GetName() << " kept its points";
    ASSERT_TRUE(WaitUntil([&] { return air->GetCount() >= 1; }, 20000)) << "no points after the clearing";

    // Print: the print dialog, Enter on the PDF file it proposes in the home folder; the chart is
    // printed on a landscape page.
    const char* home = std::getenv("HOME");
    PreviousHome = home ? home : "/";
    setenv("HOME", Folder.c_str(), 1);
    Printing = true;
    TPrinter* printer = SetPrinter(new TPrinter());
    if (printer->GetPrinters()->GetCount() != 1)
        GTEST_SKIP() << "this machine has print queues";
    printer->SetPrinterIndex(printer->GetPrinters()->IndexOf(TPrinter::PdfPrinterName));
    auto pdfFiles = [&] {
        std::vector<fs::path> files;
        for (const fs::directory_entry& entry : fs::directory_iterator(Folder))
            if (entry.path().extension() == ".pdf")
                files.push_back(entry.path());
        return files;
    };
    std::atomic<bool> confirmed{false};
    std::atomic<bool> stop{false};
    std::thread hand([&] {
        TRealInput keyboard;
        while (!confirmed && !stop) {
            for (const TScreenWindow& each : keyboard.Windows())
                if (each.Title == "Print" && keyboard.FocusedWindow() == each.Id) {
                    keyboard.Key(VK_RETURN);
                    keyboard.Sync();
                    confirmed = true;
                }
            if (!confirmed)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    });
    chooseFromChartMenu(StrCMStampaj);
    const bool printed = WaitUntil([&] { return confirmed && pdfFiles().size() == 1; }, 30000);
    stop = true;
    hand.join();
    ASSERT_TRUE(printed) << "the print dialog never had the keyboard or wrote no file";
    ASSERT_TRUE(WaitUntil([&] { return printer->GetOrientation() == poPortrait && !printer->GetPrinting(); }));
    std::ifstream in(pdfFiles().front(), std::ios::binary);
    const std::string pdf((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t box = pdf.find("/MediaBox");
    ASSERT_NE(box, std::string::npos);
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    ASSERT_EQ(std::sscanf(pdf.c_str() + box, "/MediaBox [%lf %lf %lf %lf]", &x0, &y0, &x1, &y1), 4);
    EXPECT_GT(x1 - x0, y1 - y0) << "not a landscape page";

    // The maximise box of the window's own frame; the state and the place it had before are kept.
    const TRect normal = window->GetBoundsRect();
    const TRect insets = window->GetNonClientInsets();
    input.Click(ScreenPointOf(window, {window->GetWidth() - 31 - insets.Left, 12 - insets.Top}));
    ASSERT_TRUE(WaitUntil([&] { return window->GetWindowState() == wsMaximized; })) << "the maximise box was not taken";

    // The range the buttons set, the state and the normal place are the kiln's once its window is
    // closed, and its next window opens so.
    CloseAllChambers();
    ProcessPendingMessages();
    {
        TRegistry registry;
        ASSERT_TRUE(registry.OpenKey(ChamberRegistryKey(SettingsKey(), "Komora 1"), false));
        EXPECT_EQ(registry.ReadInteger("Maksimum"), 121);
        EXPECT_EQ(registry.ReadInteger("Minimum"), -1);
        EXPECT_EQ(registry.ReadInteger("WindowState"), 2);
        EXPECT_EQ(registry.ReadInteger("WindowLeft"), normal.Left);
        EXPECT_EQ(registry.ReadInteger("WindowTop"), normal.Top);
    }
    ASSERT_EQ(OpenActiveChambers(), ktOpened);
    ProcessPendingMessages();
    ASSERT_NE(Window(0), nullptr);
    EXPECT_EQ(Window(0)->GetWindowState(), wsMaximized);
    EXPECT_EQ(Window(0)->Chart1->GetLeftAxis()->GetMaximum(), 121);
    EXPECT_EQ(Window(0)->GetNormalBounds().TopLeft(), normal.TopLeft());
}

namespace {

// The start, the end and the times of the charge of kiln 1's first chamber, as the database holds them.
struct TChargeTimes {
    int ChargeID = 0;
    TDateTime Start = 0;
    TDateTime End = 0;
};

TChargeTimes ChargeTimesOf(int kilnId)
{
    TADOQuery query(nullptr);
    query.SetConnection(DataModule1->ADOConnection1);
    query.GetSQL()->SetText("SELECT ChargeID, StartTime, EndTime FROM ChargeTable WHERE KilnID = " + IntToStr(kilnId) +
                            " AND Channel = 1 ORDER BY ChargeID");
    query.Open();
    TChargeTimes times;
    if (!query.GetEof()) {
        times.ChargeID = query.FieldByName("ChargeID")->GetAsInteger();
        times.Start = query.FieldByName("StartTime")->GetAsDateTime();
        if (!query.FieldByName("EndTime")->IsNull())
            times.End = query.FieldByName("EndTime")->GetAsDateTime();
    }
    return times;
}

// Every message the recording shows is closed with OK, and counted.
void CloseEveryMessage(TUiScript& script, int& count)
{
    script.OnModal([&script, &count](TCustomForm* form) {
        ++count;
        form->SetModalResult(mrOk);
        CloseEveryMessage(script, count);
    });
}

TEST_F(DayWorkXTest, MeasurementsTakenWhileTheDiskIsFullAreStoredWithTheirTimesOnceThereIsRoom)
{
    TRealInput input;
    TOperator person(input);
    StartProgram(person);
    ASSERT_NE(Window(0), nullptr);
    ASSERT_NO_FATAL_FAILURE(StartFromPanel(input, person, 0, KilnAddress));

    TTestClock clock{TTestClock::TFromRealTime{}};
    TUiScript script;
    int messages = 0;
    CloseEveryMessage(script, messages);
    std::vector<TDateTime> times;
    auto stored = [&] {
        times.clear();
        if (const int charge = ChargeOf(1))
            Stored(charge, 0, 0, &times);
        return times.size();
    };
    for (int tick = 0; tick < 20 && stored() == 0; ++tick)
        ASSERT_TRUE(Step(clock, 10000));
    ASSERT_GT(stored(), 0u) << "nothing was recorded";
    const size_t before = stored();

    // The disk fills up: the file may grow by no page more, and what room its pages had is taken.
    TADOConnection& connection = *DataModule1->ADOConnection1;
    TParameters none;
    int pages = 0;
    {
        TADOQuery count(nullptr);
        count.SetConnection(&connection);
        count.GetSQL()->SetText("PRAGMA page_count");
        count.Open();
        pages = count.GetFields()->GetField(0)->GetAsInteger();
    }
    ASSERT_GT(pages, 0);
    connection.Execute("PRAGMA max_page_count = " + IntToStr(pages + 2), none);
    bool full = false;
    for (int row = 0; row < 100000 && !full; ++row) {
        try {
            connection.Execute("INSERT INTO MeasurmentTable (ChargeID, Time, Ta, Ts, Td) VALUES (-1, NULL, 0, 0, 0)", none);
        } catch (const EDbEngineError& error) {
            full = true;
            EXPECT_NE(std::string(error.what()).find("full"), std::string::npos) << error.what();
        }
    }
    ASSERT_TRUE(full) << "the disk never filled";
    // Five minutes full: four measurements fall due meanwhile.
    for (int tick = 0; tick < 30; ++tick)
        ASSERT_TRUE(Step(clock, 10000));
    EXPECT_EQ(stored(), before) << "stored although the disk is full";
    EXPECT_EQ(messages, 1) << "the full disk is told once";

    // Room again: what was measured meanwhile is stored with the time it was measured at, 70 s apart.
    connection.Execute("PRAGMA max_page_count = 1073741823", none);
    connection.Execute("DELETE FROM MeasurmentTable WHERE ChargeID = -1", none);
    for (int tick = 0; tick < 7; ++tick)
        ASSERT_TRUE(Step(clock, 10000));
    ASSERT_GE(stored(), before + 5) << "measurements taken while the disk was full were lost";
    for (size_t i = 1; i < times.size(); ++i) {
        SCOPED_TRACE(i);
        const double apart = (times[i] - times[i - 1]) * 86400.0;
        EXPECT_GT(apart, 65);
        EXPECT_LT(apart, 75);
    }
}

TEST_F(DayWorkXTest, AChargeStartedAndStoppedWhileTheDatabaseCannotBeWrittenKeepsItsTimesAndItsHeatUp)
{
    TRealInput input;
    TOperator person(input);
    StartProgram(person);
    ASSERT_NE(Window(0), nullptr);
    ASSERT_TRUE(WaitUntil([&] { return Panel(0)->FState == dsOnline; }, 60000));

    // The database's outages: it takes no writes, then for ticks of the recording it does again. A
    // moment the database kept must be the one it happened at (taken at the first recording tick after
    // the panel showed it: the clock moves in 10 s steps, so within two of them), not the recovery's.
    const TFileRightsObeyed ordinaryUser;
    const AnsiString file = VapordeckDatabasePath(Folder.string());
    auto unwritable = [&] {
        SetFileWritable(file, false);
        TParameters none;
        DataModule1->ADOConnection1->Execute("PRAGMA query_only = ON", none);
    };
    auto expectTimeOf = [](TDateTime kept, TDateTime happened, const char* what) {
        const double late = (kept - happened) * 86400.0;
        EXPECT_GE(late, -1) << what;
        EXPECT_LE(late, 21) << what << " carries the time the database came back";
    };

    // The operator starts the chamber on its panel while the database takes no writes.
    unwritable();
    const TDateTime started = Now();
    ASSERT_NO_FATAL_FAILURE(StartFromPanel(input, person, 0, KilnAddress));
    TTestClock clock{TTestClock::TFromRealTime{}};
    TUiScript script;
    int messages = 0;
    CloseEveryMessage(script, messages);
    auto writableFor = [&](int ticks) {
        SetFileWritable(file, true);
        for (int tick = 0; tick < ticks; ++tick)
            ASSERT_TRUE(Step(clock, 10000));
    };
    // The heat-up runs for five minutes without the database.
    for (int tick = 0; tick < 30; ++tick)
        ASSERT_TRUE(Step(clock, 10000));
    EXPECT_EQ(ChargeOf(1), 0);
    ASSERT_NO_FATAL_FAILURE(writableFor(3));

    // The charge starts when the chamber did, and the heat-up's measurements are there with their own
    // times: the first a tick later, then every 70 s.
    const TChargeTimes charge = ChargeTimesOf(1);
    ASSERT_NE(charge.ChargeID, 0) << "no charge once the database could be written";
    expectTimeOf(charge.Start, started, "the start");
    std::vector<TDateTime> times;
    Stored(charge.ChargeID, 0, 0, &times);
    ASSERT_GE(times.size(), 5u) << "the heat-up's measurements were lost";
    EXPECT_NEAR((times[0] - charge.Start) * 86400.0, 10, 1);
    for (size_t i = 1; i < times.size(); ++i)
        EXPECT_NEAR((times[i] - times[i - 1]) * 86400.0, 70, 1) << i;

    // Stopped on the controller while the database takes no writes again: the end is the stop's.
    unwritable();
    ASSERT_TRUE(Step(clock, 10000));
    const TDateTime stopped = Now();
    ASSERT_EQ(Simulator.Exchange(BuildWriteRequest(*Panel(0), wmDevice, "1KS", ">0000")), "\x06");
    for (int tick = 0; tick < 12; ++tick)
        ASSERT_TRUE(Step(clock, 10000));
    EXPECT_EQ(ChargeTimesOf(1).End, 0);
    ASSERT_NO_FATAL_FAILURE(writableFor(3));
    const TChargeTimes finished = ChargeTimesOf(1);
    ASSERT_NE(finished.End, 0) << "the charge was never finished";
    expectTimeOf(finished.End, stopped, "the end");
    EXPECT_EQ(messages, 4) << "each outage and each recovery told once";
}

} // namespace
