// What the frames and panels put on screen: the readout preset, the labels that follow the processing
// step, the edit panel opened on a row and closed by Set or Cancel, and the readouts that follow a
// refresh.

#include "BusTestSupport.h"

#include "bus/BusTexts.h"
#include "bus/Display.h"
#include "bus/Kv11.h"
#include "bus/Kv14.h"
#include "bus/Outdioda.h"
#include "framework/controls/Buttons.h"
#include "framework/controls/ComCtrls.h"
#include "framework/controls/ExtCtrls.h"
#include "framework/controls/Menus.h"
#include "framework/system/TestClock.h"
#include "framework/controls/StdCtrls.h"
#include "framework/controls/Forms.h"
#include "framework/controls/StdExtCtrls.h"
#include "framework/core/TextCodec.h"
#include "framework/graphics/Graphics.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace bustest;

namespace {

// Works on the real controls of the frames. Where a test needs a controller, a simulator in the
// same process answers the queued requests, so there is no worker thread and each step is taken by
// hand.
class PanelViewTest : public ::testing::Test {
protected:
    void TearDown() override { ResetBus(); }

    // Brings the frame online against a simulated controller served in-process.
    static void Online(TBelvoDevice& frame, TKvSimulator& sim)
    {
        // Serving comes before the tick, because the tick takes in the answers and queues the next
        // requests. Being online is not enough: the loop also waits until no read is pending, and
        // gives up after 20 rounds.
        for (int i = 0; i < 20 && (frame.FState != dsOnline || !frame.FPendingReads.empty()); ++i) {
            ServeQueue(sim);
            frame.ProcessTick();
        }
        ASSERT_EQ(frame.FState, dsOnline);
    }

    static int Polygons(const TZUrodoLiquidIndicator& display)
    {
        // Each segment is drawn either lit or unlit, so the sum depends on the number of cells and
        // not on the text.
        return display.GetLitSet().PolygonCount + display.GetUnlitSet().PolygonCount;
    }
};

} // namespace

TEST_F(PanelViewTest, ReadoutIsAFourCellMaroonDisplayWithoutBevels)
{
    TDisplay display(nullptr);
    EXPECT_EQ(display.GetSignNumber(), 4);
    EXPECT_EQ(display.GetWidth(), 129);
    EXPECT_EQ(display.GetHeight(), 41);
    EXPECT_EQ(display.GetInnerBevel(), bkNone);
    EXPECT_EQ(display.GetOuterBevel(), bkNone);
    EXPECT_EQ(display.GetBackColor(), clMaroon);
    EXPECT_EQ(display.GetNumberForeColor(), clRed);
    EXPECT_EQ(display.GetNumberBackColor(), clMaroon);
    EXPECT_EQ(display.GetIndicatorKind(), ik7segment);
    EXPECT_EQ(display.GetLitSet().PolygonCount, 0) << "nothing lit before a text is set";
    int fourCells = Polygons(display);
    ASSERT_GT(fourCells, 0);

    display.SETSignNumber(3);
    display.SETIndicatorString("ini");
    // Cross-multiplied to compare a quarter of one count with a third of the other without an
    // integer division.
    EXPECT_EQ(Polygons(display) * 4, fourCells * 3) << "three cells";
    EXPECT_GT(display.GetLitSet().PolygonCount, 0);
    display.SETIndicatorString("#&@");
    EXPECT_EQ(display.GetLitSet().PolygonCount, 0) << "characters without segments light none";
    EXPECT_EQ(Polygons(display) * 4, fourCells * 3) << "their cells stay, unlit";
}

TEST_F(PanelViewTest, LampIsADarkCircleUntilSwitchedOn)
{
    TOutDioda lamp(nullptr);
    EXPECT_EQ(lamp.GetShape(), stCircle);
    EXPECT_EQ(lamp.GetWidth(), 10);
    EXPECT_EQ(lamp.GetHeight(), 10);
    EXPECT_EQ(lamp.GetBrush()->GetColor(), clMaroon);
    EXPECT_EQ(lamp.GetPen()->GetColor(), clMaroon);
    lamp.LampOn();
    // Switching on twice must leave the same state as once, so the single LampOff below is enough
    // to darken it.
    lamp.LampOn();
    EXPECT_EQ(lamp.GetBrush()->GetColor(), clRed);
    EXPECT_EQ(lamp.GetPen()->GetColor(), clMaroon) << "the outline keeps the dark colour";
    lamp.LampOff();
    EXPECT_EQ(lamp.GetBrush()->GetColor(), clMaroon);

    // Size, lit colour and dark colour can be given; without them a lamp is 10 pixels wide, red
    // when lit and maroon when dark.
    TOutDioda traffic(nullptr, 8, clLime, clGreen);
    EXPECT_EQ(traffic.GetWidth(), 8);
    EXPECT_EQ(traffic.GetBrush()->GetColor(), clGreen);
    traffic.LampOn();
    EXPECT_EQ(traffic.GetBrush()->GetColor(), clLime);
}

TEST_F(PanelViewTest, LabelsFollowTheProcessingStep)
{
    TKvSimulator sim;
    sim.AddDevice(7, TKvModel::KV14);
    // The first identity request goes unanswered and the second is served, so one run shows both
    // the time-out and the accepted answer. It is set before the frame exists, which asks for the
    // identity from the start.
    sim.InjectFault(7, TKvFault::Silence, "II", 1);
    TKV14 frame(nullptr, 0, 7, 4);
    EXPECT_EQ(frame.GetWidth(), 420);
    EXPECT_EQ(frame.GetHeight(), 236);
    EXPECT_EQ(frame.GetName(), "KV14");
    EXPECT_EQ(frame.Panel1->GetAlign(), alClient);
    EXPECT_EQ(frame.AddressLb->GetCaption(), "adr:07");
    EXPECT_EQ(frame.GreskaLb->GetCaption(), "SCAN");
    EXPECT_TRUE(frame.GreskaLb->GetVisible());

    ASSERT_NE(frame.FTrafficLamp, nullptr);
    EXPECT_EQ(frame.FTrafficLamp->GetLeft(), 56);
    EXPECT_EQ(frame.FTrafficLamp->GetTop(), 56);
    EXPECT_EQ(frame.FTrafficLamp->GetBrush()->GetColor(), clGreen);
    // Takes the request off the queue with no answer to it; the tick then turns the label from
    // "SCAN" to "TIME_OUT".
    ServeQueue(sim);
    frame.ProcessTick();
    EXPECT_EQ(frame.FTrafficLamp->GetBrush()->GetColor(), clGreen) << "no answer, no light";
    EXPECT_EQ(frame.GreskaLb->GetCaption(), "TIME_OUT");
    EXPECT_TRUE(frame.GreskaLb->GetVisible());
    // The identity is asked again once its pause is over (the pause itself is DeviceFrameTest's).
    frame.FIdentifyRetryAtMs = 0;
    // This tick only asks again. The answer is made by ServeQueue and taken in by the tick after
    // it, which is the one that lights the lamp.
    frame.ProcessTick();
    ServeQueue(sim);
    frame.ProcessTick();
    EXPECT_EQ(frame.FTrafficLamp->GetBrush()->GetColor(), clLime) << "an accepted answer";
    // The lamp marks a single step: with nothing new served, this tick puts it out.
    frame.ProcessTick();
    EXPECT_EQ(frame.FTrafficLamp->GetBrush()->GetColor(), clGreen) << "off again at the next step";
    Online(frame, sim);
    EXPECT_FALSE(frame.GreskaLb->GetVisible());
}

TEST_F(PanelViewTest, EditPanelOpensOnARowAndSetWritesWhatItShows)
{
    TKvSimulator sim;
    sim.AddDevice(5, TKvModel::KV14);
    // Set before the frame reads its values, so that the edit panel later opens on them.
    sim.SetRawValue(5, "FT", "2");
    sim.SetRawValue(5, "1OF", "-1.5");
    TKV14 frame(nullptr, 0, 5, 4);
    Online(frame, sim);
    ServeQueue(sim);
    frame.ProcessTick();

    // An option row: its options in the combo box, the current one selected.
    frame.OpenEditPanel(10);   // "FT"
    EXPECT_TRUE(frame.Panel2->GetVisible());
    // The frame grows by the height of the edit panel and shrinks back when Set or Cancel closes
    // it.
    EXPECT_EQ(frame.GetHeight(), 236 + 76);
    EXPECT_TRUE(frame.VrednostCombo->GetVisible());
    EXPECT_FALSE(frame.VrednostEdit->GetVisible());
    EXPECT_EQ(frame.VrednostCombo->GetItems()->GetCount(), 8);
    EXPECT_EQ(frame.VrednostCombo->GetItemIndex(), 2);
    EXPECT_EQ(frame.ImeParametra->GetCaption(), "Input digital filter");
    // The handler is called by hand on the next line, as the user's choice in the box would do; it
    // is what carries the new index into the value that Set sends.
    frame.VrednostCombo->SetItemIndex(5);
    frame.VrednostComboChange(frame.VrednostCombo);
    frame.PostaviBtnClick(frame.PostaviBtn);
    EXPECT_FALSE(frame.Panel2->GetVisible());
    EXPECT_EQ(frame.GetHeight(), 236);
    ASSERT_EQ(frame.FPendingWrites.size(), 1u);
    // The six characters before it are EOT, four address digits and STX. An option is written as
    // its index, here 5.
    EXPECT_EQ(frame.FPendingWrites.front().Request.substr(6, 3), "FT5");

    // A number row: its value in the edit, whatever the edit showed before.
    frame.OpenEditPanel(52);   // "1OF"
    EXPECT_FALSE(frame.VrednostCombo->GetVisible());
    EXPECT_TRUE(frame.VrednostEdit->GetVisible());
    EXPECT_EQ(frame.VrednostEdit->GetText(), "-1.5");
    ASSERT_TRUE(frame.VrednostParametra->GetVisible());
    // The dial counts in tenths, so -1.5 stands at -15. Its ends, -100 and 100, lie one count
    // outside the row's own limits of -9.9 and 9.9.
    EXPECT_EQ(frame.VrednostParametra->GetMin(), -100);
    EXPECT_EQ(frame.VrednostParametra->GetMax(), 100);
    EXPECT_EQ(frame.VrednostParametra->GetPosition(), -15);
    frame.VrednostParametra->Step(btNext);
    EXPECT_EQ(frame.VrednostEdit->GetText(), "-1.4");
    // Dragging 30 pixels upwards adds 30 counts.
    frame.VrednostParametraMouseDown(frame.VrednostParametra, mbLeft, TShiftState{}, 5, 100);
    // The pointer goes from 100 up to 70. The dial stood at -14 after the step, and -14 + 30 = 16,
    // shown as "1.6".
    frame.VrednostParametraMouseMove(frame.VrednostParametra, TShiftState{}, 5, 70);
    frame.VrednostParametraMouseUp(frame.VrednostParametra, mbLeft, TShiftState{}, 5, 70);
    EXPECT_EQ(frame.VrednostParametra->GetPosition(), 16);
    EXPECT_EQ(frame.VrednostEdit->GetText(), "1.6");
    // From 99 one step takes the dial to 100, which would read 10.0, while the row ends at 9.9.
    frame.VrednostParametra->SetPosition(99);
    frame.VrednostParametra->Step(btNext);
    EXPECT_EQ(frame.VrednostParametra->GetPosition(), 100) << "the up-down may stand one count beyond";
    EXPECT_EQ(frame.VrednostEdit->GetText(), "9.9") << "the value may not";
    // Opened again without closing: the dialled 9.9 is dropped and the height must not grow a
    // second time.
    frame.OpenEditPanel(52);
    EXPECT_EQ(frame.VrednostEdit->GetText(), "-1.5") << "a new edit starts from the controller's value";
    EXPECT_EQ(frame.GetHeight(), 236 + 76) << "grows once";
    frame.CancelBtnClick(frame.CancelBtn);
    EXPECT_EQ(frame.GetHeight(), 236);
    // The one write still pending is the filter's from the first part of the test, which nothing
    // has served.
    EXPECT_EQ(frame.FPendingWrites.size(), 1u) << "Cancel sends nothing";

    // Network wins over group, and its answer is not awaited.
    frame.OpenEditPanel(52);
    frame.CheckBoxGrupi->SetChecked(true);
    frame.CheckBoxMrezi->SetChecked(true);
    frame.PostaviBtnClick(frame.PostaviBtn);
    // The network is addressed with 7E in all four address places, where a single controller has
    // its group and unit digits.
    EXPECT_EQ(Hex(RequestQueue.front().Bytes.substr(0, 5)), "04 7E 7E 7E 7E");
    // Still the earlier write alone: a request to the whole network gets no answer, so it must not
    // be kept as one that waits for it.
    EXPECT_EQ(frame.FPendingWrites.size(), 1u);
}

TEST_F(PanelViewTest, TableAndEditShowTheValueTheControllerTook)
{
    TKvSimulator sim;
    sim.AddDevice(5, TKvModel::KV14);
    sim.SetRawValue(5, "1OF", "0.0");
    sim.SetRawValue(5, "CO", "7");
    TKV14 frame(nullptr, 0, 5, 4);
    Online(frame, sim);
    // Serves and ticks until no write is waiting, at most ten rounds. A write is settled whether
    // the controller took it or refused it, so the caller has to check which.
    auto settle = [&] {
        for (int i = 0; i < 10 && !frame.FPendingWrites.empty(); ++i) {
            ServeQueue(sim);
            frame.ProcessTick();
        }
        ASSERT_TRUE(frame.FPendingWrites.empty());
    };

    // Taken: the row is not polled, yet the table and the next edit show the new value, and Set
    // without dialling writes it again rather than the old one.
    frame.OpenEditPanel(52);   // "1OF"
    // Three steps of one tenth from 0.0 give 0.3.
    for (int i = 0; i < 3; ++i)
        frame.VrednostParametra->Step(btNext);
    frame.PostaviBtnClick(frame.PostaviBtn);
    settle();
    EXPECT_EQ(sim.GetRawValue(5, "1OF"), "0.3");
    EXPECT_EQ(frame.ParameterItemCaption(52), u"Measurment offset: 0.3");
    frame.OpenEditPanel(52);
    EXPECT_EQ(frame.VrednostEdit->GetText(), "0.3");
    frame.PostaviBtnClick(frame.PostaviBtn);
    settle();
    // The second Set was pressed without dialling, and it repeats 0.3 instead of going back to the
    // 0.0 read at the start.
    EXPECT_EQ(WrittenTexts(sim), (std::vector<AnsiString>{"1OF0.3", "1OF0.3"}));

    // Refused: the table keeps what the controller holds.
    frame.FSelectedParameter = 5;   // "CO", beyond the controller's limit
    // Set past the edit panel, whose limits would stop at 9999, so that the refusal comes from the
    // controller.
    frame.FEditValue = 10000;
    frame.SendEditedValue(false, false);
    settle();
    // Both the controller and the table keep 7: a value becomes the row's own only once the
    // controller has accepted it.
    EXPECT_EQ(sim.GetRawValue(5, "CO"), "7");
    EXPECT_EQ(frame.ParameterItemCaption(5), u"Operator code: 7");
}

TEST_F(PanelViewTest, EditShowsTheNewRowsValueWhenTheDialStandsWhereItStood)
{
    TKvSimulator sim;
    sim.AddDevice(5, TKvModel::KV14);
    sim.SetRawValue(5, "1OF", "-1.5");   // one decimal: the dial stands at -15
    sim.SetRawValue(5, "CO", "-15");     // no decimals: the dial stands at -15 too
    TKV14 frame(nullptr, 0, 5, 4);
    Online(frame, sim);
    frame.OpenEditPanel(52);
    ASSERT_EQ(frame.VrednostParametra->GetPosition(), -15);
    EXPECT_EQ(frame.VrednostEdit->GetText(), "-1.5");
    frame.CancelBtnClick(frame.CancelBtn);
    frame.OpenEditPanel(5);
    // The dial goes from -15 to -15, so no change of position can bring the new text. Opening the
    // panel has to set the text itself, with the decimals of the new row.
    ASSERT_EQ(frame.VrednostParametra->GetPosition(), -15);
    EXPECT_EQ(frame.VrednostEdit->GetText(), "-15") << "not the previous row's text";
    frame.PostaviBtnClick(frame.PostaviBtn);
    ASSERT_EQ(frame.FPendingWrites.size(), 1u);
    // A negative number is sent with its sign directly after the mnemonic.
    EXPECT_EQ(frame.FPendingWrites.front().Request.substr(6, 5), "CO-15");
}

TEST_F(PanelViewTest, SetWithoutDiallingWritesWhatTheEditShowsEvenForAValueTheRowCannotShow)
{
    // The controller holds values finer than the row shows, or beyond its limits: the edit shows the
    // nearest value the dial can stand on, and Set sends that, not a figure the operator never saw.
    struct Case {
        // A case names the row twice, by mnemonic for the simulator and by table index for the
        // panel; the two must agree.
        const char* mnemonic;
        int row;
        const char* held;
        const char* shown;
    } cases[] = {
        {"1OF", 52, "2.45", "2.4"},   // one decimal: the dial stands on whole counts
        {"1OF", 52, "15.0", "9.9"},   // limits -9.9 to 9.9
        {"CO", 5, "-1500", "-999"},   // limits -999 to 9999
        {"1OF", 52, "-1.5", "-1.5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mnemonic) + " " + c.held);
        // Each case has its own simulator and frame, so a value held in one cannot reach the next.
        TKvSimulator sim;
        sim.AddDevice(5, TKvModel::KV14);
        sim.SetRawValue(5, c.mnemonic, c.held);
        TKV14 frame(nullptr, 0, 5, 4);
        Online(frame, sim);
        frame.OpenEditPanel(c.row);
        // 2.45 would be 24.5 counts and the dial stands on 24, hence "2.4". 15.0 and -1500 are
        // drawn in to the nearest limit, 9.9 and -999.
        EXPECT_EQ(frame.VrednostEdit->GetText(), c.shown);
        frame.PostaviBtnClick(frame.PostaviBtn);
        ASSERT_EQ(frame.FPendingWrites.size(), 1u);
        EXPECT_EQ(frame.FPendingWrites.front().Value, c.shown);
        // The write is never served, so it and its request are removed by hand before the next
        // case builds its frame.
        frame.FPendingWrites.clear();
        RequestQueue.clear();
    }
}

TEST_F(PanelViewTest, EditPanelTakesItsWordsFromTheLanguageWhenItOpens)
{
    // These texts are globals shared by all tests, so they are copied here and put back at the
    // end.
    const WideString kept[] = {StrSetButton, StrCancelButton, StrGroup, StrMreza};
    TKvSimulator sim;
    sim.AddDevice(5, TKvModel::KV14);
    sim.AddDevice(6, TKvModel::KV11);
    TKV14 kv14(nullptr, 0, 5, 4);
    TKV11 kv11(nullptr, 0, 6, 1);
    for (TBelvoDevice* frame : {static_cast<TBelvoDevice*>(&kv14), static_cast<TBelvoDevice*>(&kv11)}) {
        SCOPED_TRACE(frame->GetName());
        Online(*frame, sim);
        // The first writable row's item of the parameter menu, as the user picks it.
        TMenuItem* rowItem = nullptr;
        // The inner loop stops at the first enabled item, and its condition keeps it from running
        // again for later groups. Read-only rows are disabled, so the frame has to be online and
        // its menu items set up first.
        for (TMenuItem* group : frame->FGroupItems)
            for (int i = 0; i < group->GetCount() && !rowItem; ++i)
                if (group->GetItem(i)->GetEnabled())
                    rowItem = group->GetItem(i);
        ASSERT_NE(rowItem, nullptr);
        struct Words {
            const char16_t *Set, *Cancel, *Group, *Network;
        } languages[] = {{u"Постави", u"Откажи", u"група", u"мрежа"}, {u"Postavi", u"Otkaži", u"grupa", u"mreža"}};
        // The words change after the frame was built and between two openings, so texts taken once
        // in the constructor would fail the second round.
        for (const Words& words : languages) {
            StrSetButton = words.Set;
            StrCancelButton = words.Cancel;
            StrGroup = words.Group;
            StrMreza = words.Network;
            rowItem->Click();
            ASSERT_TRUE(frame->Panel2->GetVisible());
            // Captions are held in the process code page, so they are widened before they are
            // compared with the Unicode words.
            EXPECT_EQ(AnsiToWide(frame->PostaviBtn->GetCaption()), WideString(words.Set));
            EXPECT_EQ(AnsiToWide(frame->CancelBtn->GetCaption()), WideString(words.Cancel));
            EXPECT_EQ(AnsiToWide(frame->CheckBoxGrupi->GetCaption()), WideString(words.Group));
            EXPECT_EQ(AnsiToWide(frame->CheckBoxMrezi->GetCaption()), WideString(words.Network));
            // Closed so that the next language is met by a panel that opens anew.
            frame->CancelBtnClick(frame->CancelBtn);
            ASSERT_FALSE(frame->Panel2->GetVisible());
        }
    }
    StrSetButton = kept[0];
    StrCancelButton = kept[1];
    StrGroup = kept[2];
    StrMreza = kept[3];
}

TEST_F(PanelViewTest, ReadoutsShowWhatTheRefreshDecoded)
{
    TKvSimulator sim;
    sim.AddDevice(5, TKvModel::KV14);
    sim.AddDevice(6, TKvModel::KV11);
    sim.SetRawValue(5, "1PV", "48.5");
    TKV14 kv14(nullptr, 0, 5, 4);
    TKV11 kv11(nullptr, 0, 6, 1);
    // Refreshed before any answer arrives: the readout shows "ini" on three cells and the buttons
    // are off.
    kv14.RefreshDisplay();
    EXPECT_EQ(kv14.FValueDisplay->GetIndicatorstring(), "ini");
    EXPECT_EQ(kv14.FValueDisplay->GetSignNumber(), 3);
    EXPECT_EQ(kv14.FChamberDisplay->GetBackColor(), clGreen);
    EXPECT_EQ(kv14.FChamberDisplay->GetNumberForeColor(), clLime);
    EXPECT_FALSE(kv14.FStartButton->GetEnabled());
    EXPECT_EQ(kv14.FStartButton->GetName(), "StartButton");
    EXPECT_EQ(kv14.FStartButton->GetLeft(), 258);
    EXPECT_EQ(kv14.FStartButton->GetTop(), 151);
    EXPECT_FALSE(kv11.FProgramButton->GetEnabled());
    // Both frames share one request queue and one simulator, which tells them apart by address.
    // The loop ends when both are online or after 20 rounds.
    for (int i = 0; i < 20 && (kv14.FState != dsOnline || kv11.FState != dsOnline); ++i) {
        ServeQueue(sim);
        kv14.ProcessTick();
        kv11.ProcessTick();
    }
    ASSERT_EQ(kv14.FState, dsOnline);
    ASSERT_EQ(kv11.FState, dsOnline);
    // The controls change only in a refresh; coming online alone does not turn the buttons on or
    // replace "ini".
    kv14.RefreshDisplay();
    kv11.RefreshDisplay();
    EXPECT_EQ(kv14.FValueDisplay->GetIndicatorstring(), "48.5");
    EXPECT_TRUE(kv14.FStartButton->GetEnabled());
    EXPECT_TRUE(kv14.FKomoraButton->GetEnabled());
    EXPECT_TRUE(kv11.FStartButton->GetEnabled());
    EXPECT_EQ(kv14.FStatusDisplay->GetIndicatorstring(), kv14.FStatusText);
    // Programs count from zero inside the panel and from one on the readout.
    EXPECT_EQ(kv14.FProgramDisplay->GetIndicatorstring(), "1");
    EXPECT_EQ(kv11.FValueDisplay->GetIndicatorstring(), kv11.FValueText);

    for (int i = 0; i < 4; ++i) {
        // The lamp is compared with the panel's own flag, not with a fixed colour, so the check
        // holds in either half of a blink.
        EXPECT_EQ(kv14.FOutLamps[i]->GetBrush()->GetColor(), kv14.FOutLampOn[i] ? clRed : clMaroon);
        EXPECT_EQ(kv11.FPhaseLamps[i]->GetBrush()->GetColor(), kv11.FPhaseLampOn[i] ? clRed : clMaroon);
    }
    EXPECT_EQ(kv14.FChamberLamps[3]->GetLeft(), 310);
    EXPECT_EQ(kv14.FChamberLamps[3]->GetTop(), 66);
    EXPECT_EQ(kv11.FOutLamps[3]->GetTop(), 88) << "OUT4 on top";

    // Hints are set here, and so follow a change of the language texts.
    kv14.ApplyLanguage();
    EXPECT_EQ(kv14.FChamberDisplay->GetHint(), UiText(StrSelectedChamber));
    EXPECT_EQ(kv14.FOutLamps[1]->GetHint(), "OUT2 state");
    EXPECT_EQ(kv14.FKomoraButton->GetHint(), "Click to select next chamber");
}

TEST_F(PanelViewTest, MenusFollowTheStateAndRowItemsOpenTheEditPanel)
{
    std::vector<WideString> messages;
    BusMessageDlg = [&](const WideString& text, TBusDlgKind, int) {
        messages.push_back(text);
        return bdrOk;
    };
    TKvSimulator sim;
    // A KV12 answers here, so the KV14 frame is built with two chambers and must leave the menu
    // groups of the others disabled.
    sim.AddDevice(5, TKvModel::KV12);
    sim.SetRawValue(5, "FT", "2");
    TKV14 frame(nullptr, 0, 5, 2);
    frame.ApplyLanguage();
    ASSERT_EQ(frame.FGroupItems.size(), 18u);
    EXPECT_EQ(frame.FGroupItems[0]->GetCaption(), "Identification");
    // A caption of "-" is a separator line, so the indexes into the group items count the
    // separators too.
    EXPECT_EQ(frame.FGroupItems[2]->GetCaption(), "-");
    EXPECT_EQ(frame.FGroupItems[17]->GetCaption(), "Program8");
    EXPECT_EQ(frame.PrmTable->GetCount(), 18) << "the models' groups replace the frame's own item";
    EXPECT_EQ(frame.PrmProces, nullptr);
    EXPECT_EQ(frame.FResetAlarmItem->GetCaption(), "Reset alarm");

    // The menus are brought up to date as they open. While the frame is not online, configuration
    // and the table are disabled.
    frame.PopupMenuPopup(frame.PopupMenu);
    EXPECT_EQ(frame.Konfiguracija->GetCaption(), "&Configuration");
    EXPECT_FALSE(frame.Konfiguracija->GetEnabled());
    EXPECT_FALSE(frame.PrmTable->GetEnabled());

    Online(frame, sim);
    frame.PopupMenuPopup(frame.PopupMenu);
    EXPECT_TRUE(frame.Konfiguracija->GetEnabled());
    EXPECT_TRUE(frame.PosebneFunkcije->GetEnabled());
    EXPECT_TRUE(frame.FResetAlarmItem->GetEnabled());
    EXPECT_FALSE(frame.ZakljucanaTastatura->GetChecked());
    EXPECT_FALSE(frame.FGroupItems[7]->GetEnabled()) << "chamber 3 is not served";
    EXPECT_TRUE(frame.FGroupItems[6]->GetEnabled());

    frame.ZakljucanaTastaturaClick(frame.ZakljucanaTastatura);
    EXPECT_TRUE(frame.ZakljucanaTastatura->GetChecked());
    // Index 3 is the last digit of the status word and 4 its lock bit. The click only notes the
    // bit and marks a write as due, while the check mark changes at once.
    EXPECT_EQ(frame.FStatusSetMask[3], 4);
    EXPECT_TRUE(frame.FStatusWritePending);

    // Group 1 holds rows 4 to 11 in table order; row 10 is "FT".
    TMenuItem* filter = frame.FGroupItems[1]->Items(6);
    // The tag holds the table row that the item opens.
    ASSERT_EQ(filter->GetTag(), 10);
    frame.PrmTableClick(frame.PrmTable);
    // The menu shows the label of the option, "4", and not the stored index 2, which is what the
    // combo box selects below.
    EXPECT_EQ(filter->GetCaption(), "Input digital filter: 4");
    frame.ParameterItemClick(filter);
    EXPECT_TRUE(frame.Panel2->GetVisible());
    EXPECT_EQ(frame.VrednostCombo->GetItemIndex(), 2);
    frame.CancelBtnClick(frame.CancelBtn);

    TMenuItem* sond = frame.FGroupItems[1]->Items(3);   // row 7, "SN", read-only
    ASSERT_EQ(sond->GetTag(), 7);
    EXPECT_FALSE(sond->GetEnabled());
    // Called directly although the item is disabled, so the handler itself must refuse a read-only
    // row and say why.
    frame.ParameterItemClick(sond);
    EXPECT_FALSE(frame.Panel2->GetVisible());
    // Exactly one message: opening the filter row before gave none.
    EXPECT_EQ(messages, std::vector<WideString>{u"Parameter Sond type is read only or value out of range"});
    // The hook holds references to locals of this test, so it is removed before they go.
    BusMessageDlg = nullptr;
}

TEST_F(PanelViewTest, PictureIsFoundWhateverTheCaseOfItsNameAndIsNoConditionForThePanel)
{
    std::vector<WideString> messages;
    BusMessageDlg = [&](const WideString& text, TBusDlgKind, int) {
        messages.push_back(text);
        return bdrOk;
    };
    {
        TKV11 frame(nullptr, 0, 1, 1);   // its picture is installed as "kv11.BMP"
        EXPECT_EQ(frame.Image1->GetAlign(), alClient);
        EXPECT_EQ(frame.Image1->GetPicture()->GetWidth(), 6);
        EXPECT_EQ(frame.Image1->GetPicture()->GetHeight(), 4);
    }
    EXPECT_TRUE(messages.empty());
    AnsiString installed = PanelPictureFolder;
    std::filesystem::path empty = std::filesystem::path(installed.c_str()) / "empty";
    // An existing folder without a picture, so the lookup fails for want of the file and not of
    // the folder.
    std::filesystem::create_directories(empty);
    PanelPictureFolder = empty.string();
    // The box about the picture runs the event loop while it is open: the controller answers all that
    // the panel being built asks meanwhile, and the panel comes online before the box is closed.
    TKvSimulator sim;
    sim.AddDevice(1, TKvModel::KV11);
    TTestClock clock;
    BusMessageDlg = [&](const WideString& text, TBusDlgKind, int) {
        messages.push_back(text);
        // Thirty rounds of 200 ms, six seconds on the test clock, give the frame's timed steps
        // room to finish while the box is open. No real time passes.
        for (int round = 0; round < 30; ++round, clock.Advance(200)) {
            std::deque<TBusRequest> requests;
            {
                // The queue is emptied under the lock in one swap and served outside it, so that
                // delivering answers may queue new requests without meeting a held lock.
                TBusWriteLock lock(QueueLock);
                requests.swap(RequestQueue);
            }
            for (const TBusRequest& request : requests) {
                const AnsiString answer = sim.Exchange(request.Bytes);
                // A request that wants no answer still reaches the simulator, but nothing is filed
                // for it. Silence is filed as a single time-out character, so the frame learns of
                // it.
                if (request.WantsAnswer)
                    FileResponse(request.Ticket, answer.empty() ? AnsiString(1, static_cast<char>(bsTimeOut)) : answer);
            }
            DeliverAnswers();
        }
        return bdrOk;
    };
    {
        // The box opens while this panel is being built, and its hook brings the panel online. The
        // constructor must therefore not put the state back to the start after the box closes.
        TKV11 first(nullptr, 0, 1, 1);
        // The missing picture was already reported, so no box opens and nothing is served for this
        // panel; it is still asking for its identity.
        TKV11 second(nullptr, 0, 2, 1);
        EXPECT_EQ(first.Image1->GetPicture()->GetWidth(), 0) << "a plain background";
        EXPECT_EQ(first.FState, dsOnline);
        EXPECT_EQ(second.FState, dsIdentify);
    }
    PanelPictureFolder = installed;
    EXPECT_EQ(messages.size(), 1u) << "reported once";
    BusMessageDlg = nullptr;
}

// Language texts beyond Latin-1 (Serbian Cyrillic and Latin with diacritics) reach the panel's hints and
// the frame's menus whole, in the process code page: UTF-8 and a Windows Cyrillic page alike.
TEST_F(PanelViewTest, SerbianTextsReachHintsAndMenusWhole)
{
    // The last text mixes Cyrillic with "š", a letter the Windows Cyrillic page does not have, so
    // it can be checked whole only under UTF-8.
    const WideString hint = u"Изабрана комора\nКликни за кружење", lock = u"Закључај тастатуру",
                     reset = u"Поништи аларм · Poništi alarm";
    const WideString keptHint = StrSelectedChamber, keptLock = StrMenuLockKeyb, keptReset = StrResetAlarm;
    const int keptPage = GetACP();
    StrSelectedChamber = hint;
    StrMenuLockKeyb = lock;
    StrResetAlarm = reset;
    for (const int page : {65001, 1251}) {
        SCOPED_TRACE(page);
        // Set before the frame is built, because the texts are converted to the code page that
        // stands when they are handed to the controls.
        SetAnsiCodePage(page);
        TKV14 frame(nullptr, 0, 5, 2);
        frame.ApplyLanguage();
        frame.PopupMenuPopup(nullptr);   // the frame's menu takes its texts as it opens
        EXPECT_EQ(AnsiToWide(frame.FChamberDisplay->GetHint()), hint);
        EXPECT_EQ(AnsiToWide(frame.ZakljucanaTastatura->GetCaption()), lock);
        if (page == 65001) {
            EXPECT_EQ(AnsiToWide(frame.FResetAlarmItem->GetCaption()), reset);
        }
    }
    // The code page is global to the process, as the three texts are, so all four go back for the
    // tests that follow.
    SetAnsiCodePage(keptPage);
    StrSelectedChamber = keptHint;
    StrMenuLockKeyb = keptLock;
    StrResetAlarm = keptReset;
}
