// The chamber window inside an MDI frame, on the test clock: its panel, tabs and series per device
// type, the thinned chart, the range buttons and the kiln's settings, printing, refused kiln rows and
// the charges its database timer records.

#include "app/Child.h"
#include "app/ChamberSettings.h"
#include "app/Main.h"
#include "language/Ulanguage.h"
#include "bus/Kv11.h"
#include "bus/Kv14.h"
#include "controls/instruments/Mvupdown.h"
#include "controls/unicode/Uktmenus.h"
#include "framework/chart/Chart.h"
#include "framework/controls/ComCtrls.h"
#include "framework/controls/Printers.h"
#include "framework/system/Registry.h"
#include "framework/system/TestClock.h"
#include "framework/system/Timers.h"
#include "framework/testing/DialogScript.h"
#include "framework/testing/TestKit.h"

#include "AppTestSupport.h"

#include <cmath>
#include <fstream>
#include <iterator>

namespace {

// Fixture for the window tests. Each test starts with no stored settings, an MDI frame as main
// form and a clock that moves only when the test advances it, so tick counts and point times are
// exact.
class ChildTest : public TAppDatabaseTest {
protected:
    void SetUp() override
    {
        // The base fixture comes up first and goes down last. The clock is made before the frame
        // and before any window, so the timers the windows create run on it.
        TAppDatabaseTest::SetUp();
        SetActiveLanguage(0);
        Clock = std::make_unique<TTestClock>();
        Frame = std::make_unique<TForm>(nullptr);
        Frame->SetFormStyle(fsMDIForm);
        Frame->SetBounds(0, 0, 1200, 900);
        Application->SetMainForm(Frame.get());
        Frame->Show();
        TRegistry registry;
        // Deleting the settings key keeps a range or place stored by an earlier test from changing
        // the defaults a new window opens with.
        registry.DeleteKey(SettingsKey());
    }

    void TearDown() override
    {
        // Counts down because deleting a child shortens the list; counting up would skip windows.
        // They are owned by Application, not by the frame, so they are deleted here explicitly.
        for (int i = Frame->GetMDIChildCount() - 1; i >= 0; --i)
            delete Frame->GetMDIChild(i);
        ProcessPendingMessages();
        // The application lets go of its main form before the frame is destroyed, so it is not
        // left pointing at a freed form. The clock goes after the frame.
        Application->SetMainForm(nullptr);
        Frame.reset();
        Clock.reset();
        TAppDatabaseTest::TearDown();
    }

    // The arguments come in another order than the constructor's: the device type is second here
    // and last there. Application owns the window, and TearDown deletes those still open, so a
    // test need not close its own.
    TMDIChild* Open(const AnsiString& name, int deviceType, int deviceAdr = 12, int kilnId = 1)
    {
        auto* window = new TMDIChild(Application, name, deviceAdr, kilnId, deviceType);
        window->ApplyLanguage();
        return window;
    }

    // Closes the window as the main window does, and lets it be freed.
    static void CloseWindow(TMDIChild* window)
    {
        // The flag must be set before Close is called. The pending messages then finish the
        // release, so the caller must not use the pointer after this helper returns.
        window->FCloseAllowed = true;
        window->Close();
        ProcessPendingMessages();
    }

    // The plot shows only the display tick's work: the panel stays online without polling.
    static void HoldOnline(TMDIChild* window)
    {
        // The processing timer is stopped first, so that no later tick of it can replace the state
        // set by hand on the next line.
        window->TimerObrade->SetEnabled(false);
        window->FDevice->FState = dsOnline;
    }

    static std::vector<AnsiString> Tabs(TMDIChild* window)
    {
        std::vector<AnsiString> tabs;
        for (int i = 0; i < window->TabControl1->GetTabs()->GetCount(); ++i)
            tabs.push_back(window->TabControl1->GetTabs()->Get(i));
        return tabs;
    }

    // Half 0 raises the value and half 1 lowers it. The click lands on the centre of that half's
    // glyph, in the button's own coordinates.
    static void ClickHalf(TMvUpDown* button, int half)
    {
        const TRect glyph = button->GetGlyphRect(half);
        SendClick(button, (glyph.Left + glyph.Right) / 2, (glyph.Top + glyph.Bottom) / 2);
    }

    // Declared before Frame, so it is also destroyed after it if the fixture is torn down by the
    // members' own destructors.
    std::unique_ptr<TTestClock> Clock;
    std::unique_ptr<TForm> Frame;
    // Records the message boxes instead of leaving a test waiting on them. Its WhileShown callback
    // runs while a message counts as open, which lets a test advance the clock underneath it.
    TMessageRecorder Messages;
};

TEST_F(ChildTest, PanelTabsAndSeriesFollowTheDeviceType)
{
    struct TSeriesShape {
        AnsiString Name;
        AnsiString Title;
        TColor Color;
    };
    // One row per device type. firstChannel lists the series of channel 0 in the order the window
    // keeps them; the single-chamber panel's names carry no channel number.
    struct Case {
        int deviceType;
        AnsiString panelName;
        int channels;
        std::vector<AnsiString> tabs;
        std::vector<TSeriesShape> firstChannel;
    } cases[] = {
        {0, "KV14", 4, {"All", "Chamber1", "Chamber2", "Chamber3", "Chamber4"},
         {{"TemperaturaVazduha0", "Temperature0", clRed}, {"SetPoint0", "Set Point0", clBlack}}},
        {1, "KV12", 2, {"All", "Chamber1", "Chamber2"},
         {{"TemperaturaVazduha0", "Temperature0", clRed},
          {"TemperaturaDrveta0", "Wood temperature0", TColor(0x008000)},
          {"SetPoint0", "Set Point0", clBlack}}},
        {2, "KV11", 1, {"All"},
         {{"TemperaturaVazduha", "Temperature", clRed},
          {"TemperaturaDrveta", "Wood temperature", TColor(0x008000)},
          {"TemperaturaPare", "Steam temperature", TColor(0x00FFFF)},
          {"SetPoint", "Set Point", clBlack},
          {"PolozajVentila", "Valve position", TColor(0xFF0000)}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.panelName);
        TMDIChild* window = Open("Kiln " + c.panelName, c.deviceType, 47);
        EXPECT_EQ(window->GetCaption(), "Kiln " + c.panelName);
        EXPECT_EQ(window->GetFormStyle(), fsMDIChild);
        EXPECT_EQ(window->GetWidth(), 500);
        EXPECT_EQ(window->GetHeight(), 600);
        ASSERT_NE(window->FDevice, nullptr);
        EXPECT_EQ(window->FDevice->GetName(), c.panelName);
        EXPECT_EQ(window->FDevice->GetParent(), window);
        EXPECT_EQ(window->FDevice->GetTop(), 8);
        EXPECT_EQ(window->FDevice->GetLeft(), 32);
        // The address is split into its decimal digits: 47 gives 4 for the group and 7 for the
        // unit.
        EXPECT_EQ(window->FDevice->FGroupDigit, 4);
        EXPECT_EQ(window->FDevice->FUnitDigit, 7);
        if (c.deviceType == 2) {
            EXPECT_NE(dynamic_cast<TKV11*>(window->FDevice), nullptr);
        } else {
            // Types 0 and 1 share one panel class and differ in the chamber count, 4 or 2. The
            // cast is to a reference, so a wrong class throws and fails the test here.
            EXPECT_EQ(dynamic_cast<TKV14&>(*window->FDevice).FChamberCount, c.channels);
        }
        EXPECT_EQ(window->FChannelCount, c.channels);
        EXPECT_EQ(Tabs(window), c.tabs);

        // Asserted rather than expected, because the loop below indexes FSeries by channel.
        ASSERT_EQ(window->FSeries.size(), size_t(c.channels));
        // Every channel has the same set of series: 4 x 2 = 8 for KV14, 2 x 3 = 6 for KV12 and 1 x
        // 5 = 5 for KV11.
        EXPECT_EQ(window->Chart1->GetSeriesCount(), int(c.channels * c.firstChannel.size()));
        for (size_t i = 0; i < c.firstChannel.size(); ++i) {
            TFastLineSeries* series = window->FSeries[0][i];
            EXPECT_EQ(series->GetName(), c.firstChannel[i].Name);
            EXPECT_EQ(series->GetTitle(), c.firstChannel[i].Title);
            EXPECT_EQ(series->GetSeriesColor(), c.firstChannel[i].Color);
            EXPECT_EQ(series->GetParentChart(), window->Chart1);
            EXPECT_TRUE(series->GetXValues()->GetDateTime());
            EXPECT_FALSE(series->GetMarks()->GetVisible());
            // The last channel's series carry its number (counted from 0) after the same name.
            if (c.channels > 1) {
                // The final digit is cut off and replaced by the last channel's number: for KV14,
                // TemperaturaVazduha0 becomes TemperaturaVazduha3.
                EXPECT_EQ(window->FSeries[size_t(c.channels - 1)][i]->GetName(),
                          c.firstChannel[i].Name.substr(0, c.firstChannel[i].Name.size() - 1) + IntToStr(c.channels - 1));
            }
        }
        // The menu captions come from the language strings, which Open puts in place by calling
        // ApplyLanguage after the constructor.
        EXPECT_EQ(window->Obrisi1->GetCaption(), StrCMObrisi);
        EXPECT_EQ(window->Odstampaj1->GetCaption(), StrCMStampaj);
        EXPECT_TRUE(window->TimerObrade->GetEnabled());
        EXPECT_EQ(window->TimerObrade->GetInterval(), 250u);
        EXPECT_TRUE(window->TimerPrikaza->GetEnabled());
        EXPECT_EQ(window->TimerPrikaza->GetInterval(), 1000u);
        EXPECT_TRUE(window->DatabaseTimer->GetEnabled());
        EXPECT_EQ(window->DatabaseTimer->GetInterval(), 10000u);
    }
    // The loop leaves its windows open, so all three types are on the frame side by side.
    EXPECT_EQ(Frame->GetMDIChildCount(), 3);
}

TEST_F(ChildTest, AChamberTabShowsOnlyThatChambersSeries)
{
    TMDIChild* window = Open("Four", 0);
    // Tab 0 is "All", so a chamber's tab index is one above its channel index: tab 3 is Chamber3,
    // channel 2. The change handler is called directly here, while the click further down goes
    // through the control.
    window->TabControl1->SetTabIndex(3);
    window->TabControl1Change(window->TabControl1);
    for (int channel = 0; channel < 4; ++channel)
        for (TFastLineSeries* series : window->FSeries[size_t(channel)])
            EXPECT_EQ(series->GetActive(), channel == 2) << series->GetName();

    // A click on the first tab shows every chamber again.
    const TRect all = window->TabControl1->TabRect(0);
    SendClick(window->TabControl1, (all.Left + all.Right) / 2, (all.Top + all.Bottom) / 2);
    EXPECT_EQ(window->TabControl1->GetTabIndex(), 0);
    for (int i = 0; i < window->Chart1->GetSeriesCount(); ++i)
        EXPECT_TRUE(window->Chart1->GetSeries(i)->GetActive());
}

TEST_F(ChildTest, ThinningKeepsTheFirstAndTheNewestPointAndNeverMoreThan601)
{
    TMDIChild* window = Open("Thin", 1);
    AdvanceClock(5000);  // not online yet: no points
    EXPECT_EQ(window->FSeries[0][0]->GetCount(), 0);
    HoldOnline(window);
    // The window has been open for exactly five display periods, so the next tick, and with it the
    // first point, comes one second from now. Times are in days, hence the division by 86400.
    const TDateTime firstTime = Now() + 1.0 / 86400.0;

    // 600 ticks give 600 points, one below the count that sets off the thinning, so the decimation
    // is still 1.
    AdvanceClock(600 * 1000);
    EXPECT_EQ(window->FSeries[0][0]->GetCount(), 600);
    EXPECT_EQ(window->FDecimation[0], 1);

    AdvanceClock(1000);  // the 601st point thins the channel to 301
    for (const std::vector<TFastLineSeries*>& channel : window->FSeries)
        for (TFastLineSeries* series : channel) {
            ASSERT_EQ(series->GetCount(), 301) << series->GetName();
            // Points 0 to 600 are thinned to every second one, 0, 2, ... 600, which makes 301.
            // Both ends survive because 600 is even. The tolerance of 1e-9 day is under 0.1 ms.
            EXPECT_NEAR(series->GetXValue(0), firstTime, 1e-9);
            EXPECT_NEAR(series->GetXValue(300), Now(), 1e-9);
            EXPECT_NEAR((series->GetXValue(1) - series->GetXValue(0)) * 86400.0, 2.0, 1e-3);
        }
    EXPECT_EQ(window->FDecimation[0], 2);
    EXPECT_EQ(window->FDecimation[1], 2);

    // The 601st point was kept, so the next second is skipped and the one after it is plotted,
    // taking the count from 301 to 302.
    AdvanceClock(1000);  // from now on a point every 2 s
    EXPECT_EQ(window->FSeries[0][0]->GetCount(), 301);
    AdvanceClock(1000);
    EXPECT_EQ(window->FSeries[0][0]->GetCount(), 302);

    // Hours later: bounded, still spanning everything since the panel went online.
    for (int minute = 0; minute < 75; ++minute) {
        AdvanceClock(60 * 1000);
        for (const std::vector<TFastLineSeries*>& channel : window->FSeries)
            for (TFastLineSeries* series : channel) {
                ASSERT_LE(series->GetCount(), TMDIChild::MaxChartPoints);
                // Every series of every channel must have the same length, which shows that they
                // are thinned together and stay aligned in time.
                ASSERT_EQ(series->GetCount(), window->FSeries[0][0]->GetCount());
                ASSERT_NEAR(series->GetXValue(0), firstTime, 1e-9);
                // The newest point may be at most one sampling period old, since the ticks in
                // between are skipped on purpose.
                ASSERT_LE((Now() - series->GetXValue(series->GetCount() - 1)) * 86400.0,
                          window->FDecimation[0] + 1e-3);
            }
    }
    // If each thinning goes like the first, the rate doubles again after 1201 s and 2401 s, the
    // second of these giving 8. The test has run for about 5100 s by now.
    EXPECT_GE(window->FDecimation[0], 8);

    // Clear restarts at one point per second.
    window->Obrisi1->Click();
    // Clearing has to reset the decimation together with the points; otherwise the two seconds
    // below would not give two points.
    EXPECT_EQ(window->FSeries[0][0]->GetCount(), 0);
    EXPECT_EQ(window->FDecimation[0], 1);
    AdvanceClock(2000);
    EXPECT_EQ(window->FSeries[0][0]->GetCount(), 2);
}

TEST_F(ChildTest, AnOutageBreaksTheChartLineAtEverySamplingRate)
{
    // Points come a sampling period apart while the panel is online; a controller away for a while
    // leaves a longer gap, and the line must not bridge it. The limit follows the thinning.
    TMDIChild* window = Open("Outage", 2);
    HoldOnline(window);
    AdvanceClock(100 * 1000);
    // Any state but online stops the plotting while the display timer keeps ticking, so these 30 s
    // add no points.
    window->FDevice->FState = dsIdentify;
    AdvanceClock(30 * 1000);
    window->FDevice->FState = dsOnline;
    AdvanceClock(10 * 1000);
    for (TFastLineSeries* series : window->FSeries[0]) {
        const int count = series->GetCount();
        // 100 points before the outage and 10 after it. The gap between the two runs is 31 s,
        // against 1 s elsewhere.
        ASSERT_EQ(count, 110) << series->GetName();
        int longer = 0;
        for (int i = 1; i < count; ++i)
            longer += series->GetXValue(i) - series->GetXValue(i - 1) > series->GetMaxGap() ? 1 : 0;
        EXPECT_EQ(longer, 1) << "only the outage is longer than the gap limit";
    }
    // 491 more points bring the count to 601 and halve it to 301. The other 109 s add 54 points at
    // 2 s, so the last 100 points cover both thinned and newly sampled ones and lie well after the
    // outage.
    AdvanceClock(600 * 1000);
    ASSERT_EQ(window->FDecimation[0], 2);
    // Points two seconds apart after the thinning stay joined.
    for (TFastLineSeries* series : window->FSeries[0])
        for (int i = series->GetCount() - 100; i < series->GetCount(); ++i)
            ASSERT_LE(series->GetXValue(i) - series->GetXValue(i - 1), series->GetMaxGap()) << i;
}

TEST_F(ChildTest, WindowsMadeAtDifferentMomentsTickTogetherOnceTheirTimersAreRestarted)
{
    // Each window's ticks, as (window, timer) in the order they came, and the clock at each.
    std::vector<std::pair<AnsiString, Int64>> ticks;
    // Replaces the window's own handler, so these ticks only log themselves. The name is copied,
    // but the list is held by reference, so the clock must not be advanced once the test body has
    // ended.
    auto count = [&ticks](TTimer* timer, const AnsiString& name) {
        timer->OnTimer = [&ticks, name](TObject*) { ticks.push_back({name, TimerClockMs()}); };
    };
    TMDIChild* first = Open("First", 2);
    // The windows open 100 ms apart and 60 ms more pass, so their timers are out of step. Without
    // a restart the first window's processing would tick 90 ms from here and the second's 190 ms
    // from here.
    AdvanceClock(100);
    TMDIChild* second = Open("Second", 2, 13, 2);
    AdvanceClock(60);
    for (TMDIChild* window : {first, second}) {
        count(window->TimerObrade, window->GetCaption() + " processing");
        count(window->TimerPrikaza, window->GetCaption() + " display");
    }
    const Int64 restart = TimerClockMs();
    first->RestartTickTimers();
    second->RestartTickTimers();

    AdvanceClock(249);
    EXPECT_TRUE(ticks.empty()) << "the periods start again from the restart";
    AdvanceClock(751);
    // The order counts as well as the times: at 250 ms steps the first window comes before the
    // second, and at 1000 ms both display ticks come before both processing ticks.
    const std::vector<std::pair<AnsiString, Int64>> expected = {
        {"First processing", restart + 250},  {"Second processing", restart + 250},
        {"First processing", restart + 500},  {"Second processing", restart + 500},
        {"First processing", restart + 750},  {"Second processing", restart + 750},
        {"First display", restart + 1000},    {"Second display", restart + 1000},
        {"First processing", restart + 1000}, {"Second processing", restart + 1000},
    };
    EXPECT_EQ(ticks, expected);

    // A timer that was stopped stays stopped.
    first->TimerPrikaza->SetEnabled(false);
    // The restart must not switch on a timer that was off, while the window's other timer goes on
    // running.
    first->RestartTickTimers();
    EXPECT_FALSE(first->TimerPrikaza->GetEnabled());
    EXPECT_TRUE(first->TimerObrade->GetEnabled());
}

TEST_F(ChildTest, RangeButtonsMoveTheAxisAndTheKilnKeepsItsRangeAndPlace)
{
    TMDIChild* window = Open("Sušara 1", 2);
    TChartAxis* axis = window->Chart1->GetLeftAxis();
    EXPECT_EQ(axis->GetMinimum(), 0);
    EXPECT_EQ(axis->GetMaximum(), 120);
    EXPECT_FALSE(axis->GetAutomatic());

    // Two steps up and one down take the maximum from 120 to 121. The mirrored clicks on the other
    // button take the minimum from 0 to -1, so the axis may go below zero.
    ClickHalf(window->MvUpDown1, 0);
    ClickHalf(window->MvUpDown1, 0);
    ClickHalf(window->MvUpDown1, 1);
    ClickHalf(window->MvUpDown2, 1);
    ClickHalf(window->MvUpDown2, 1);
    ClickHalf(window->MvUpDown2, 0);
    EXPECT_EQ(axis->GetMaximum(), 121);
    EXPECT_EQ(axis->GetMinimum(), -1);

    window->SetBounds(40, 60, 500, 600);
    CloseWindow(window);
    EXPECT_EQ(Frame->GetMDIChildCount(), 0);

    // A new window object under the same name, so the range and place can only come from what the
    // closed one stored.
    window = Open("Sušara 1", 2);
    EXPECT_EQ(window->Chart1->GetLeftAxis()->GetMaximum(), 121);
    EXPECT_EQ(window->Chart1->GetLeftAxis()->GetMinimum(), -1);
    EXPECT_EQ(window->GetLeft(), 40);
    EXPECT_EQ(window->GetTop(), 60);

    // A zoomed range is stored truncated; a maximum pushed below the minimum still draws.
    window->Chart1->GetLeftAxis()->SetMinimum(12.7);
    window->Chart1->GetLeftAxis()->SetMaximum(88.2);
    CloseWindow(window);
    TRegistry registry;
    ASSERT_TRUE(registry.OpenKey(SettingsKey() + "Sušara 1", false));
    EXPECT_EQ(registry.ReadInteger("Minimum"), 12);
    EXPECT_EQ(registry.ReadInteger("Maksimum"), 88);

    window = Open("Sušara 1", 2);
    // 100 steps down from 88 give -12, below the stored minimum of 12. The buttons do not stop at
    // the other limit, so drawing has to cope with an inverted axis.
    for (int i = 0; i < 100; ++i)
        window->MvUpDown1DownClick(window->MvUpDown1);
    EXPECT_EQ(window->Chart1->GetLeftAxis()->GetMaximum(), -12);
    EXPECT_NO_THROW(RenderToImage(window));
}

TEST_F(ChildTest, TwoKilnsOfOneNameShareTheirSettingsAndTheWindowClosedLastWins)
{
    TMDIChild* first = Open("Isti", 0, 11, 1);
    TMDIChild* second = Open("Isti", 2, 12, 2);
    first->Chart1->GetLeftAxis()->SetMaximum(90);
    first->SetBounds(40, 60, 500, 600);
    second->Chart1->GetLeftAxis()->SetMaximum(150);
    second->SetBounds(100, 120, 500, 600);
    // The closing order is what is tested: settings are stored on closing under the name alone, so
    // the first window, closed last, overwrites the 150 and the place of the second.
    CloseWindow(second);
    CloseWindow(first);
    TRegistry registry;
    ASSERT_TRUE(registry.OpenKey(ChamberRegistryKey(SettingsKey(), "Isti"), false));
    EXPECT_EQ(registry.ReadInteger("Maksimum"), 90);
    EXPECT_EQ(registry.ReadInteger("WindowLeft"), 40);
    EXPECT_EQ(registry.ReadInteger("WindowTop"), 60);
}

TEST_F(ChildTest, AStoredPlaceAtTheEndsOfTheIntRangeStillOpensTheWindowOnTheFrame)
{
    const int client = Frame->GetMDIClientRect().Width();
    struct Case {
        int left;
        int top;
    } cases[] = {{2147483647, 2147483647}, {-2147483647 - 1, -2147483647 - 1}, {2147483647, -2147483647 - 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.left);
        {
            TRegistry registry;
            ASSERT_TRUE(registry.OpenKey(SettingsKey() + "Far", true));
            registry.WriteInteger("WindowLeft", c.left);
            registry.WriteInteger("WindowTop", c.top);
        }
        TMDIChild* window = Open("Far", 2);
        EXPECT_GE(window->GetLeft(), 0);
        EXPECT_GE(window->GetTop(), 0);
        // A window wider than the client area cannot fit, so its own width is then the bound,
        // which together with the check above allows only a left edge of 0.
        EXPECT_LE(window->GetLeft() + window->GetWidth(), std::max(client, window->GetWidth()));
        CloseWindow(window);
    }
}

TEST_F(ChildTest, KilnNamesWithSeparatorsKeepTheirSettingsApartFromEveryOtherKey)
{
    TRegistry main;
    ASSERT_TRUE(main.OpenKey(SettingsKey(), true));
    // Marker values in the main key, under names the kiln windows use too. A kiln whose key fell
    // together with the main one would overwrite them or add a Maksimum.
    main.WriteInteger("WindowState", 0);
    main.WriteInteger("Minimum", 555);

    const AnsiString names[] = {"", "\\", "..", "A\\B", "A/B", "A"};
    for (int i = 0; i < int(std::size(names)); ++i) {
        TMDIChild* window = Open(names[i], 2);
        // Each kiln gets a maximum of its own, 200 to 205, so two names that shared a key would
        // show up as a wrong value when the windows are reopened.
        window->Chart1->GetLeftAxis()->SetMaximum(200 + i);
        window->SetWindowState(i == 0 ? wsMaximized : wsNormal);
        CloseWindow(window);
    }
    main.CloseKey();
    ASSERT_TRUE(main.OpenKey(SettingsKey(), false));
    EXPECT_EQ(main.ReadInteger("WindowState"), 0);
    EXPECT_EQ(main.ReadInteger("Minimum"), 555);
    EXPECT_FALSE(main.ValueExists("Maksimum"));
    // One direct subkey per name: had "A\B" been split at its separator, it would sit below "A"
    // and the count would be short.
    EXPECT_EQ(main.GetKeyNames().size(), std::size(names));

    for (int i = 0; i < int(std::size(names)); ++i) {
        SCOPED_TRACE(names[i]);
        TMDIChild* window = Open(names[i], 2);
        EXPECT_EQ(window->Chart1->GetLeftAxis()->GetMaximum(), 200 + i);
        EXPECT_EQ(window->GetWindowState(), i == 0 ? wsMaximized : wsNormal);
        delete window;
    }
}

TEST_F(ChildTest, PrintWritesTheChartOnALandscapePdfPage)
{
    TMDIChild* window = Open("Print", 2);
    HoldOnline(window);
    AdvanceClock(30 * 1000);

    const std::filesystem::path file = Folder / "chart.pdf";
    TPrinter* printer = Printer();
    const int pdfPrinter = printer->GetPrinters()->IndexOf(TPrinter::PdfPrinterName);
    TDialogScript dialogs;
    // Printing to a file, as the print dialog reports it.
    dialogs.On([&](const TDialogRequest& request) {
        auto& dialog = dynamic_cast<TPrintDialog&>(*request.Dialog);
        dialog.SetPrinterIndex(pdfPrinter);
        dialog.SetPrintToFile(true);
        // The file name is set on the shared printer, not on the dialog, so the second print below
        // checks that it does not linger there.
        printer->SetFileName(file.string());
        return int(mrOk);
    });
    window->Odstampaj1->Click();

    ASSERT_EQ(dialogs.Shown().size(), 1u);
    EXPECT_EQ(dialogs.Shown()[0].Kind, dkPrint);
    EXPECT_TRUE(Messages.Shown.empty());
    // The page below is landscape, yet the printer is back at portrait: the orientation is changed
    // for this print only.
    EXPECT_EQ(printer->GetOrientation(), poPortrait);
    // Read as binary so that the length matches the file's size on disk, which is compared again
    // after the second print.
    std::ifstream in(file, std::ios::binary);
    const std::string pdf((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(pdf.size(), 1000u);
    EXPECT_EQ(pdf.substr(0, 5), "%PDF-");
    // One page, wider than high.
    const size_t box = pdf.find("/MediaBox");
    ASSERT_NE(box, std::string::npos);
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    ASSERT_EQ(std::sscanf(pdf.c_str() + box, "/MediaBox [%lf %lf %lf %lf]", &x0, &y0, &x1, &y1), 4);
    EXPECT_GT(x1 - x0, y1 - y0);

    // The next print without a file of its own does not overwrite the last one's file.
    const auto written = std::filesystem::last_write_time(file);
    dialogs.On([&](const TDialogRequest& request) {
        auto& dialog = dynamic_cast<TPrintDialog&>(*request.Dialog);
        dialog.SetPrinterIndex(pdfPrinter);
        dialog.SetPrintToFile(false);
        return int(mrOk);
    });
    window->Odstampaj1->Click();
    ASSERT_EQ(Messages.Shown.size(), 1u) << "the PDF printer needs a file";
    EXPECT_EQ(std::filesystem::last_write_time(file), written);
    EXPECT_EQ(std::filesystem::file_size(file), pdf.size());

    // A cancelled dialog prints nothing.
    std::filesystem::remove(file);
    dialogs.Answer(mrCancel);
    window->Odstampaj1->Click();
    EXPECT_FALSE(std::filesystem::exists(file));
}

// A single-chamber panel whose readout fails while failures is above 0 (each failure counts it down),
// or always once failures is negative.
class TFailingKV11 : public TKV11 {
public:
    using TKV11::TKV11;
    // Throws before the base readout runs. With Failures at 1, one call fails and the next works;
    // at -1 the counter is never changed, so every call fails.
    void RefreshDisplay() override
    {
        if (Failures != 0) {
            if (Failures > 0)
                --Failures;
            throw Exception("the readout failed");
        }
        TKV11::RefreshDisplay();
    }
    int Failures = 0;
};

TEST_F(ChildTest, AFailedDisplayTickIsToldOnceAndTheTicksGoOnWhileItsMessageIsOpen)
{
    TMDIChild* window = Open("Fails", 2);
    // The panel is swapped without advancing the clock in between, so no tick meets the deleted
    // one. HoldOnline has to come after the swap, since it sets the state on whichever panel
    // FDevice points to.
    delete window->FDevice;
    auto* panel = new TFailingKV11(window, 1, 2, 1);
    window->FDevice = panel;
    HoldOnline(window);
    const WideString told = StrPrikaz + u" - the readout failed";

    // One failure: its message is open while five more seconds pass, and each of them is plotted.
    panel->Failures = 1;
    int plottedMeanwhile = -1;
    // Runs inside the outer AdvanceClock, while the message is open. The failure count is already
    // back at 0, so the five nested ticks succeed and add five points.
    Messages.WhileShown = [&] {
        const int before = window->FSeries[0][0]->GetCount();
        AdvanceClock(5000);
        plottedMeanwhile = window->FSeries[0][0]->GetCount() - before;
    };
    AdvanceClock(1000);
    EXPECT_EQ(Messages.Texts(), std::vector<WideString>{told});
    EXPECT_EQ(plottedMeanwhile, 5);
    EXPECT_EQ(Messages.Shown[0].Type, mtError);

    // A failure at every tick: one message while it is open, the ticks under it counted, not stacked;
    // once it is closed the next failure is told again.
    panel->Failures = -1;
    Messages.WhileShown = [&] { AdvanceClock(5000); };
    AdvanceClock(1000);
    EXPECT_EQ(Messages.Texts(), (std::vector<WideString>{told, told}));
    // One tick opens the message and the five under it fail too, but only add to the counter, so
    // just one new text was recorded.
    EXPECT_EQ(window->FSuppressedMessages, 5);
    Messages.WhileShown = nullptr;
    AdvanceClock(1000);
    EXPECT_EQ(Messages.Shown.size(), 3u);
    EXPECT_TRUE(window->TimerPrikaza->GetEnabled());
}

TEST_F(ChildTest, TheEmptyChartOfAPanelNeverOnlineLabelsItsTimeAxisWithTheTimeUpToNow)
{
    TMDIChild* window = Open("Komora 1", 0);
    // The state is not set to online here, unlike in HoldOnline. With polling stopped the panel
    // cannot get there, so the series stay empty while the display ticks go on.
    window->TimerObrade->SetEnabled(false);
    for (int second = 0; second < 3; ++second) {
        Clock->Advance(1000);
        ASSERT_EQ(window->FSeries[0].front()->GetCount(), 0);
        TChartAxis* bottom = window->Chart1->GetBottomAxis();
        double low = 0, high = 0;
        bottom->CalcRange(low, high);
        // An empty chart has no points to take a time range from, so the axis must end at the
        // current time, within about 0.1 s, and reach back no more than an hour.
        EXPECT_LE(high, double(Now()) + 1e-6);
        EXPECT_GE(low, double(Now()) - 1.0 / 24);
        double step = 0;
        const std::vector<double> labels = bottom->LabelValues(10, step);
        ASSERT_GE(labels.size(), 2u);
        for (double label : labels) {
            EXPECT_GE(label, low - 1e-9);
            // The label format depends on the step: below one minute, 1/1440 of a day, the seconds
            // are shown, otherwise hours and minutes only.
            EXPECT_EQ(bottom->LabelText(label, step), FormatDateTime(step < 1.0 / 1440 ? "hh:nn:ss" : "hh:nn", label));
        }
    }
    CloseWindow(window);
}

TEST_F(ChildTest, ARowWithoutAPanelModelOrATwoDigitAddressGetsNoWindow)
{
    struct Case {
        int deviceType;
        int deviceAdr;
        bool refused;
    } cases[] = {{0, 0, false}, {2, 99, false}, {3, 10, true}, {-1, 10, true}, {1, 100, true}, {1, -1, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.deviceType) + "/" + std::to_string(c.deviceAdr));
        const WideString fault = ChamberRowFault("Komora Ž", c.deviceAdr, c.deviceType);
        EXPECT_EQ(!fault.empty(), c.refused);
        if (c.refused) {
            EXPECT_NE(fault.find(u"\"Komora Ž\""), WideString::npos);
            const int before = Frame->GetMDIChildCount();
            // The constructor itself throws, so there is no window to delete, and the unchanged
            // child count shows that the half-built one has left the frame.
            EXPECT_THROW(Open("Komora Ž", c.deviceType, c.deviceAdr), Exception);
            EXPECT_EQ(Frame->GetMDIChildCount(), before);
        }
    }
}

TEST_F(ChildTest, TheDatabaseTimerRecordsTheLoggedInOperatorsCharge)
{
    ChargeOperatorID = 7;
    TMDIChild* window = Open("Record", 2, 12, 9);
    window->TimerPrikaza->SetEnabled(false);  // the readings stay as set here
    HoldOnline(window);
    auto& panel = dynamic_cast<TKV11&>(*window->FDevice);
    panel.FRunning = 1;
    panel.FAmbientTemperature = 65;

    // Exactly one period of the database timer, so one tick has to be enough to create the charge
    // row.
    AdvanceClock(10000);
    TADOQuery query(nullptr);
    query.SetConnection(DataModule1->ADOConnection1);
    query.GetSQL()->SetText("SELECT OperatorID, KilnID, Channel, Complete FROM ChargeTable");
    query.Open();
    ASSERT_FALSE(query.IsEmpty());
    EXPECT_EQ(query.FieldByName("OperatorID")->GetAsInteger(), 7);
    EXPECT_EQ(query.FieldByName("KilnID")->GetAsInteger(), 9);
    // Channels are counted from 1 in the table, but from 0 in the window's series.
    EXPECT_EQ(query.FieldByName("Channel")->GetAsInteger(), 1);
    EXPECT_FALSE(query.FieldByName("Complete")->GetAsBoolean());
    query.Close();
    EXPECT_EQ(window->FRecorder.FDatabaseTick, 6);

    // A closed window records nothing more, even before it is freed.
    panel.FRunning = 0;
    window->FCloseAllowed = true;
    window->Close();
    AdvanceClock(20000);
    query.Open();
    EXPECT_FALSE(query.FieldByName("Complete")->GetAsBoolean());
    // The operator ID is a global that outlives this test, so it is set back for the tests that
    // follow.
    ChargeOperatorID = 0;
}

} // namespace
