// The program at work on a real screen, driven with real mouse and keyboard input as an operator
// works it: the login, a chamber started from its panel (the question answered, the start reaching
// the controller), a parameter changed through the panel's menu with the controller's answer shown,
// a chamber window that stays supervised whatever its close box is given, the Window menu, and a kiln
// row whose controller does not answer. The program runs in this process on the simulated gateway,
// as WinMain makes it: main window, data module, then the start-up when the main window shows.

#include "app/ChamberSettings.h"
#include "app/Child.h"
#include "app/Datamodule.h"
#include "app/Main.h"
#include "app/PasswordForm.h"
#include "language/Ulanguage.h"
#include "bus/BusTexts.h"
#include "bus/Kv14.h"
#include "controls/unicode/Uktdialogs.h"
#include "controls/unicode/Uktmenus.h"
#include "controls/unicode/Uktstdctrls.h"
#include "framework/controls/Buttons.h"
#include "framework/controls/ComCtrls.h"
#include "framework/controls/ExtCtrls.h"
#include "framework/controls/Menus.h"
#include "framework/controls/StdCtrls.h"
#include "framework/controls/StdExtCtrls.h"
#include "framework/core/TextCodec.h"
#include "framework/data/ADODB.h"
#include "framework/data/VapordeckSchema.h"
#include "framework/system/Registry.h"
#include "framework/system/Timers.h"
#include "framework/testing/RealInput.h"
#include "framework/testing/TestKit.h"
#include "tools/kvsim/KvSimulator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <random>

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

WideString WithoutAccelerators(WideString text)
{
    text.erase(std::remove(text.begin(), text.end(), u'&'), text.end());
    return text;
}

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
        SetCurrentDir(PreviousDir);
        std::error_code ignored;
        fs::remove_all(Folder, ignored);
    }

    // Makes the program as WinMain does and shows its main window: the start-up runs, with the login
    // that the operator answers.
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

    TMDIChild* Window(int slot) const { return ChamberWindows[slot]; }
    TKV14* Panel(int slot) const { return dynamic_cast<TKV14*>(Window(slot)->FDevice); }

    AnsiString PreviousDir;
    fs::path Folder;
    TKvSimulator Simulator;
    TMainForm* Form = nullptr;
};

TEST_F(DayWorkXTest, TheOperatorLogsInStartsAChamberAndChangesAParameter)
{
    TRealInput input;
    TOperator person(input);
    StartProgram(person);
    ASSERT_NE(Window(0), nullptr);
    ASSERT_TRUE(WaitUntil([&] { return Panel(0)->FState == dsOnline; }, 60000)) << "the controller never came online";

    // The later chamber windows open over the first: a click on its caption brings it to the front.
    const TRect insets = Window(0)->GetNonClientInsets();
    input.Click(ScreenPointOf(Window(0), {60 - insets.Left, 10 - insets.Top}));
    ASSERT_TRUE(WaitUntil([&] { return Form->GetActiveMDIChild() == Window(0); }));

    // START on the panel: the question shows, Yes sends the start to the controller.
    ASSERT_FALSE(Simulator.IsChamberRunning(KilnAddress, 0));
    WideString question;
    AnswerNextMessage(person, mrYes, question);
    person.ClickCentre(Panel(0)->FStartButton);
    ASSERT_TRUE(WaitUntil([&] { return person.Done(); }, 20000)) << "no question came up";
    EXPECT_EQ(question, FormatText(StrStartProces, {WideFromBytes(IntToStr(Panel(0)->FProgram[0] + 1)), u"1"}));
    EXPECT_TRUE(WaitUntil([&] { return Simulator.IsChamberRunning(KilnAddress, 0); }, 20000))
        << "the start never reached the controller";

    // A parameter through the panel's menu: Parameter table, Chamber1, the offset; one step up; Set.
    TKV14* panel = Panel(0);
    input.Click(ScreenPointOf(panel->Image1, {60, 40}), mbRight);
    ASSERT_TRUE(WaitUntil([&] { return panel->PopupMenu->IsOpen(); }));
    for (const WideString& entry : {StrMenuParTab, StrMenuChamber1, CaptionOfRow(*panel, RowOF1) + u": "}) {
        std::optional<TNativeMenuEntry> found;
        ASSERT_TRUE(WaitUntil([&] { return (found = MenuEntry(entry)).has_value(); }))
            << WideToUtf8(entry);
        input.Click(Centre(found->Bounds));
    }
    ASSERT_TRUE(WaitUntil([&] { return panel->Panel2->GetVisible() && !panel->PopupMenu->IsOpen(); }));
    ASSERT_TRUE(WaitUntil([&] { return panel->VrednostParametra->GetVisible(); }));
    input.Click(ScreenPointOf(panel->VrednostParametra, {panel->VrednostParametra->GetWidth() / 2, 3}));
    ASSERT_TRUE(WaitUntil([&] { return panel->VrednostEdit->GetText() == "0.1"; })) << panel->VrednostEdit->GetText();
    WideString confirmation;
    AnswerNextMessage(person, mrOk, confirmation);
    person.ClickCentre(panel->PostaviBtn);
    ASSERT_TRUE(WaitUntil([&] { return person.Done(); }, 20000)) << "the controller's answer was never shown";
    EXPECT_EQ(confirmation, FormatText(StrParameterChanged, {CaptionOfRow(*panel, RowOF1)}));
    EXPECT_EQ(Simulator.GetRawValue(KilnAddress, "1OF"), "0.1");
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
    WaitUntil([] { return false; }, 300);
    input.Click(framePoint(11, 11));
    std::optional<TNativeMenuEntry> close;
    ASSERT_TRUE(WaitUntil([&] { return (close = MenuEntry(u"Close")).has_value(); }))
        << "the system menu did not open";
    input.Click(Centre(close->Bounds));
    WaitUntil([] { return false; }, 300);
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

} // namespace
