// A panel in a real window, as the operator works it with the mouse and keyboard: the parameter menu,
// the up-down clicked and dragged (on across the screen's edges), an option chosen, the group and network
// boxes, Set, the keyboard lock from the special functions, the configuration written and read through
// the file dialogs, and the panel's own buttons and readout.
#include "bus/BusTexts.h"
#include "bus/Display.h"
#include "bus/Kv14.h"
#include "framework/controls/Buttons.h"
#include "framework/controls/ComCtrls.h"
#include "framework/controls/Forms.h"
#include "framework/controls/Menus.h"
#include "framework/controls/StdCtrls.h"
#include "framework/controls/StdExtCtrls.h"
#include "framework/core/TextCodec.h"
#include "framework/testing/RealInput.h"
#include "framework/system/Timers.h"
#include "language/Ulanguage.h"
#include "tools/kvsim/KvSimulator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>

namespace {

constexpr int Address = 5;
constexpr int RowFT = 10;    // input filter: an option row of the "Configuration" group
constexpr int RowTP1 = 80;   // steaming time of program 1: 0 to 9999, no decimals

WideString WithoutAccelerators(WideString text)
{
    text.erase(std::remove(text.begin(), text.end(), u'&'), text.end());
    return text;
}

// The entry whose text (without "&" marks) begins with prefix among the entries of the native menus
// opened after the first `skipped` ones ("Configuration" is both an item of the panel's menu and a
// group of its parameter table). `count` is how many entries are open now.
std::optional<TNativeMenuEntry> MenuEntry(const WideString& prefix, std::size_t skipped, std::size_t& count)
{
    const std::vector<TNativeMenuEntry> entries = OpenNativeMenuEntries();
    count = entries.size();
    for (std::size_t i = skipped; i < entries.size(); ++i)
        if (WithoutAccelerators(entries[i].Text).rfind(WithoutAccelerators(prefix), 0) == 0)
            return entries[i];
    return std::nullopt;
}

TPoint Centre(const TRect& rect)
{
    return {(rect.Left + rect.Right) / 2, (rect.Top + rect.Bottom) / 2};
}

class PanelWorkOnScreen : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!RealScreenPresent())
            GTEST_SKIP() << "no virtual X screen";
        // The built-in texts, as the program applies them before any window opens.
        SetActiveLanguage(0);
        Sim.AddDevice(Address, TKvModel::KV14);
        Sim.SetRawValue(Address, "FT", "2");
        Sim.SetRawValue(Address, "1TP", "100");
        Sim.SetRawValue(Address, "SY", ">0500");   // chambers 1 and 3 in use
        Sim.SetRawValue(Address, "3KS", ">0006");  // chamber 3 stopped on program index 6
        Form = std::make_unique<TForm>(nullptr);
        Form->SetBounds(30, 30, 480, 420);
        Panel = new TKV14(Form.get(), 0, Address, 4);
        Panel->SetParent(Form.get());
        Panel->ApplyLanguage();
        ASSERT_TRUE(Serve([&] { return Panel->FState == dsOnline && Panel->FPendingReads.empty(); }));
        Panel->RefreshDisplay();
        Form->Show();
        ASSERT_TRUE(WaitUntilExposed(Form.get()));
    }
    void TearDown() override
    {
        // The last frame takes the worker and the locks with it; what it left queued goes here.
        Form.reset();
        RequestQueue.clear();
        ResponseMailbox.clear();
    }

    // Serves the bus in-process, as the worker would, and ticks the panel until done holds.
    bool Serve(const std::function<bool()>& done)
    {
        for (int i = 0; i < 200; ++i) {
            for (;;) {
                TBusRequest request;
                {
                    TBusWriteLock lock(QueueLock);
                    if (RequestQueue.empty())
                        break;
                    request = RequestQueue.front();
                    RequestQueue.pop_front();
                }
                const AnsiString answer = Sim.Exchange(request.Bytes);
                if (!request.WantsAnswer)
                    continue;
                TBusWriteLock lock(MailboxLock);
                ResponseMailbox[request.Ticket] = answer.empty() ? AnsiString(1, static_cast<char>(bsTimeOut)) : answer;
            }
            Panel->ProcessTick();
            if (done())
                return true;
        }
        return done();
    }

    // The panel's menu opened with a right click on its picture, then the entries clicked in turn.
    void ChooseFromMenu(std::initializer_list<WideString> entries)
    {
        Input.Click(ScreenPointOf(Panel->Image1, {60, 40}), mbRight);
        ASSERT_TRUE(WaitUntil([&] { return Panel->PopupMenu->IsOpen(); })) << "the panel's menu did not open";
        // Each entry is looked for in the menu its predecessor opened.
        std::size_t skipped = 0;
        for (const WideString& entry : entries) {
            std::optional<TNativeMenuEntry> found;
            std::size_t count = 0;
            ASSERT_TRUE(WaitUntil([&] { return (found = MenuEntry(entry, skipped, count)).has_value(); }, 10000))
                << WideToUtf8(entry);
            skipped = count;
            Input.Click(Centre(found->Bounds));
        }
        ASSERT_TRUE(WaitUntil([&] { return !Panel->PopupMenu->IsOpen(); }));
    }

    void OpenRow(const WideString& group, int row)
    {
        ChooseFromMenu({StrMenuParTab, group, *Panel->Parameter(row)->Caption + u": "});
        ASSERT_TRUE(WaitUntil([&] { return Panel->Panel2->GetVisible() && Panel->FSelectedParameter == row; }));
    }

    AnsiString Shown() const { return Panel->VrednostEdit->GetText(); }

    TKvSimulator Sim;
    std::unique_ptr<TForm> Form;
    TKV14* Panel = nullptr;
    TRealInput Input;
};

} // namespace

TEST_F(PanelWorkOnScreen, TheUpDownDialsByClicksAndDragsOnAcrossTheScreensEdgesWithoutAJump)
{
    ASSERT_NO_FATAL_FAILURE(OpenRow(StrMenuProgram1, RowTP1));
    ASSERT_TRUE(WaitUntil([&] { return Panel->VrednostParametra->GetVisible(); }));
    EXPECT_EQ(Shown(), "100");
    TUpDown* dial = Panel->VrednostParametra;
    const TPoint upper = ScreenPointOf(dial, {dial->GetWidth() / 2, 3});
    Input.Click(upper);
    ASSERT_TRUE(WaitUntil([&] { return Shown() == "101"; })) << Shown();

    // A press steps once; each pixel upwards while it is held adds a count.
    Input.MoveTo(upper);
    Input.Press();
    Input.MoveBy(0, -30);
    Input.Release();
    ASSERT_TRUE(Input.WaitUntilHandled());
    EXPECT_EQ(Shown(), "132");

    // Up to the top of the screen: the pointer goes on from the bottom and so does the value.
    const int height = Screen->GetHeight();
    Input.MoveTo(upper);
    Input.Press();
    Input.MoveBy(0, -upper.Y);
    ASSERT_TRUE(Input.WaitUntilHandled());
    EXPECT_EQ(Shown(), IntToStr(133 + upper.Y));
    EXPECT_TRUE(WaitUntil([&] { return Input.PointerPosition().Y == height - 2; }))
        << "the pointer stayed at " << Input.PointerPosition().Y << ": the drag cannot go on past the top";
    Input.MoveBy(0, -50);
    ASSERT_TRUE(Input.WaitUntilHandled());
    EXPECT_EQ(Shown(), IntToStr(183 + upper.Y)) << "the value jumped or stopped across the edge";
    // And down to the bottom: it goes on from the top.
    const int before = StrToInt(Shown());
    const int toBottom = height - 1 - Input.PointerPosition().Y;
    Input.MoveBy(0, toBottom);
    ASSERT_TRUE(Input.WaitUntilHandled());
    EXPECT_TRUE(WaitUntil([&] { return Input.PointerPosition().Y == 1; }))
        << "the pointer stayed at " << Input.PointerPosition().Y << ": the drag cannot go on past the bottom";
    Input.MoveBy(0, 40);
    Input.Release();
    ASSERT_TRUE(Input.WaitUntilHandled());
    EXPECT_EQ(Shown(), IntToStr(before - toBottom - 40));

    // Set writes what the edit shows to the controller itself and awaits its answer.
    const AnsiString written = Shown();
    Input.Click(ScreenPointOf(Panel->PostaviBtn, {20, 12}));
    ASSERT_TRUE(WaitUntil([&] { return !Panel->Panel2->GetVisible(); }));
    ASSERT_EQ(Panel->FPendingWrites.size(), 1u);
    EXPECT_EQ(Panel->FPendingWrites.front().Tag, RowTP1);
    ASSERT_TRUE(Serve([&] { return Panel->FPendingWrites.empty(); }));
    EXPECT_EQ(Sim.GetRawValue(Address, "1TP"), written);
}

TEST_F(PanelWorkOnScreen, AnOptionChosenWithTheKeyboardGoesToTheWholeBusWhenGroupAndNetworkAreTicked)
{
    ASSERT_NO_FATAL_FAILURE(OpenRow(StrMenuConfiguration, RowFT));
    ASSERT_TRUE(WaitUntil([&] { return Panel->VrednostCombo->GetVisible(); }));
    EXPECT_EQ(Panel->VrednostCombo->GetItemIndex(), 2);
    // The list opened with a click, one option down, Return.
    Input.Click(ScreenPointOf(Panel->VrednostCombo, {20, 10}));
    ASSERT_TRUE(Input.WaitUntilHandled());
    Input.Key(VK_DOWN);
    Input.Key(VK_RETURN);
    ASSERT_TRUE(WaitUntil([&] { return Panel->VrednostCombo->GetItemIndex() == 3; }));
    EXPECT_FLOAT_EQ(Panel->FEditValue, 3.0f);
    Input.Click(ScreenPointOf(Panel->CheckBoxGrupi, {6, 8}));
    Input.Click(ScreenPointOf(Panel->CheckBoxMrezi, {6, 8}));
    ASSERT_TRUE(WaitUntil([&] { return Panel->CheckBoxGrupi->GetChecked() && Panel->CheckBoxMrezi->GetChecked(); }));
    std::size_t queued = RequestQueue.size();
    Input.Click(ScreenPointOf(Panel->PostaviBtn, {20, 12}));
    ASSERT_TRUE(WaitUntil([&] { return !Panel->Panel2->GetVisible(); }));
    ASSERT_EQ(RequestQueue.size(), queued + 1);
    const AnsiString sent = RequestQueue.front().Bytes;
    EXPECT_EQ(sent.substr(1, 4), "~~~~");
    EXPECT_EQ(sent.substr(6, 3), "FT3");
    EXPECT_TRUE(Panel->FPendingWrites.empty()) << "a network write is not awaited";
    EXPECT_TRUE(Panel->CheckBoxGrupi->GetChecked() && Panel->CheckBoxMrezi->GetChecked())
        << "the boxes keep their ticks for the next edit";
}

TEST_F(PanelWorkOnScreen, TheSpecialFunctionsLockTheKeyboardAndResetTheAlarmThroughTheStatusWord)
{
    auto lockBit = [&] {
        const AnsiString word = Sim.GetRawValue(Address, "SW");
        return word.size() == 5 && ((word[4] <= '9' ? word[4] - '0' : word[4] - 'A' + 10) & 4) != 0;
    };
    ASSERT_FALSE(lockBit());
    ASSERT_NO_FATAL_FAILURE(ChooseFromMenu({StrMenuSpecFunc, StrMenuLockKeyb}));
    ASSERT_TRUE(Serve([&] { return lockBit() && Panel->FPendingWrites.empty(); }));
    ASSERT_TRUE(Serve([&] { return Panel->FRawValues[1] == Sim.GetRawValue(Address, "SW"); }));
    // The menu opened again shows the mark; chosen again, the lock comes off.
    Input.Click(ScreenPointOf(Panel->Image1, {60, 40}), mbRight);
    ASSERT_TRUE(WaitUntil([&] { return Panel->PopupMenu->IsOpen(); }));
    EXPECT_TRUE(Panel->ZakljucanaTastatura->GetChecked());
    Input.Key(VK_ESCAPE);
    ASSERT_TRUE(WaitUntil([&] { return !Panel->PopupMenu->IsOpen(); }));
    ASSERT_NO_FATAL_FAILURE(ChooseFromMenu({StrMenuSpecFunc, StrMenuLockKeyb}));
    ASSERT_TRUE(Serve([&] { return !lockBit() && Panel->FPendingWrites.empty(); }));

    // Reset alarm, beside it, writes the status word with the alarm bit (2) of its last digit.
    auto lastStatusWrite = [&] {
        AnsiString last;
        for (const TKvLogEntry& entry : Sim.GetRequestLog())
            if (entry.Request.size() > 12 && entry.Request[5] == 0x02 && entry.Request.substr(6, 2) == "SW")
                last = entry.Request.substr(8, 5);
        return last;
    };
    Sim.ClearRequestLog();
    ASSERT_NO_FATAL_FAILURE(ChooseFromMenu({StrMenuSpecFunc, StrResetAlarm}));
    ASSERT_TRUE(Serve([&] { return !lastStatusWrite().empty() && Panel->FPendingWrites.empty(); }));
    const AnsiString written = lastStatusWrite();
    EXPECT_EQ(written.size(), 5u);
    EXPECT_TRUE((StrToInt("$" + written.substr(4, 1)) & 2) != 0) << written;
}

TEST_F(PanelWorkOnScreen, TheChamberAndProgramButtonsTheReadoutAndStartAnswerRealClicks)
{
    std::vector<WideString> asked;
    BusMessageDlg = [&](const WideString& text, TBusDlgKind, int) {
        asked.push_back(text);
        return static_cast<int>(bdrYes);
    };
    ASSERT_TRUE(Panel->FKomoraButton->GetEnabled());
    EXPECT_EQ(Panel->FSelectedChamber, 0);
    // The chamber button steps over the chambers not in use.
    Input.Click(ScreenPointOf(Panel->FKomoraButton, {16, 16}));
    ASSERT_TRUE(WaitUntil([&] { return Panel->FSelectedChamber == 2; })) << Panel->FSelectedChamber;
    Input.Click(ScreenPointOf(Panel->FKomoraButton, {16, 16}));
    ASSERT_TRUE(WaitUntil([&] { return Panel->FSelectedChamber == 0; })) << Panel->FSelectedChamber;
    Input.Click(ScreenPointOf(Panel->FKomoraButton, {16, 16}));
    ASSERT_TRUE(WaitUntil([&] { return Panel->FSelectedChamber == 2; })) << Panel->FSelectedChamber;
    // A click on the chamber readout lets the panel step by itself, another stops it.
    Input.Click(ScreenPointOf(Panel->FChamberDisplay, {8, 15}));
    ASSERT_TRUE(WaitUntil([&] { return Panel->FAutoCycle; }));
    Input.Click(ScreenPointOf(Panel->FChamberDisplay, {8, 15}));
    ASSERT_TRUE(WaitUntil([&] { return !Panel->FAutoCycle; }));
    // Twice the program button from program index 6: index 0 (program 1) is chosen and started.
    Input.Click(ScreenPointOf(Panel->FProgramButton, {16, 16}));
    Input.Click(ScreenPointOf(Panel->FProgramButton, {16, 16}));
    ASSERT_TRUE(WaitUntil([&] { return Panel->FProgramOverride && Panel->FOverrideProgram == 0; }))
        << Panel->FOverrideProgram;
    Input.Click(ScreenPointOf(Panel->FStartButton, {16, 16}));
    ASSERT_TRUE(WaitUntil([&] { return !asked.empty(); }));
    EXPECT_EQ(asked[0], FormatText(StrStartProces, {u"1", u"3"}));
    EXPECT_FALSE(Panel->FProgramOverride) << "a start consumes the choice";
    ASSERT_TRUE(Serve([&] { return Panel->FPendingWrites.empty(); }));
    EXPECT_EQ(Sim.GetRawValue(Address, "3KS").substr(0, 3), ">01");
    BusMessageDlg = nullptr;
}

TEST_F(PanelWorkOnScreen, AConfigurationIsWrittenAndReadBackThroughTheMenuAndItsFileDialogsWithReturn)
{
    // The file dialogs open in the current folder with the panel's file proposed; the operator takes
    // the proposal with Return. The dialogs are modal: the Return comes from a timer, which runs
    // inside their loop as a person's hand would.
    namespace fs = std::filesystem;
    // A folder of this run's own: several runs of the test may share the machine.
    fs::path folder;
    for (int attempt = 0; folder.empty() || !fs::create_directory(folder); ++attempt)
        folder = fs::temp_directory_path() /
                 ("vd-bus-panel-config-" + std::to_string(GetTickCount()) + "-" + std::to_string(attempt));
    const AnsiString previousDir = GetCurrentDir();
    ASSERT_TRUE(SetCurrentDir(folder.string()));
    Form->SetCaption("Panel under test");
    unsigned long formWindow = 0;
    ASSERT_TRUE(WaitUntil([&] { return (formWindow = Input.WindowTitled("Panel under test")) != 0; }));
    // Each Return the hand still owes goes to the next window that takes the keyboard.
    bool pressed = false;
    int owed = 1;
    unsigned long lastPressed = 0;
    const Cardinal hand = AddTimer(100, [&] {
        const unsigned long focused = Input.FocusedWindow();
        if (owed > 0 && focused != 0 && focused != formWindow && formWindow != 0 && focused != lastPressed) {
            --owed;
            lastPressed = focused;
            pressed = owed == 0;
            Input.Key(VK_RETURN);
        }
    });
    auto read = [](const fs::path& file) {
        std::ifstream in(file, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };

    ASSERT_NO_FATAL_FAILURE(ChooseFromMenu({StrMenuConf, StrMenuWriteTFile}));
    ASSERT_TRUE(WaitUntil([&] { return pressed && fs::exists(folder / "KV14.cfg"); }, 20000))
        << "the proposed file was not written";
    std::string saved = read(folder / "KV14.cfg");
    EXPECT_EQ(saved.substr(0, 7), ">1084\r\n");
    // Line 12 ("PP", the scroll time) edited by hand: loading the file writes that one value.
    std::size_t at = 0;
    for (int line = 0; line < 11; ++line)
        at = saved.find("\r\n", at) + 2;
    saved.replace(at, saved.find("\r\n", at) - at, "12");
    std::ofstream(folder / "KV14.cfg", std::ios::binary | std::ios::trunc) << saved;

    // The file dialog with Return; the question naming the controller, answered Yes, and the report
    // of what the controller took come to the bus's message hook.
    pressed = false;
    lastPressed = 0;
    owed = 1;
    std::vector<WideString> shown;
    BusMessageDlg = [&](const WideString& text, TBusDlgKind, int buttons) {
        shown.push_back(text);
        return static_cast<int>(buttons & bdbYes ? bdrYes : bdrOk);
    };
    ASSERT_NO_FATAL_FAILURE(ChooseFromMenu({StrMenuConf, StrMenuReadFFile}));
    ASSERT_TRUE(WaitUntil([&] { return pressed && !Panel->FPendingWrites.empty(); }, 20000))
        << "the proposed file was not read";
    ASSERT_EQ(Panel->FPendingWrites.size(), 1u);
    const AnsiString own = AnsiString(2, static_cast<char>('0' + Address / 10)) +
                           AnsiString(2, static_cast<char>('0' + Address % 10));
    EXPECT_EQ(Panel->FPendingWrites.front().Request.substr(1, 4), own) << "not to the chosen controller alone";
    EXPECT_EQ(Panel->FPendingWrites.front().Request.substr(6, 4), "PP12");
    ASSERT_TRUE(Serve([&] { return Panel->FPendingWrites.empty() && shown.size() == 2; }));
    BusMessageDlg = nullptr;
    EXPECT_EQ(Sim.GetRawValue(Address, "PP"), "12");
    EXPECT_EQ(Panel->FRawValues[11], "12") << "the panel does not show what the controller took";
    EXPECT_EQ(shown, (std::vector<WideString>{FormatText(StrKonfigPitanje, {u"1", u"KV14.cfg", u"0.5"}),
                                              FormatText(StrKonfigRezultat, {u"0.5", u"1", u"1"})}));

    RemoveTimer(hand);
    SetCurrentDir(previousDir);
    fs::remove_all(folder);
}
