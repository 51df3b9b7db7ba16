// The model panels' decoding of stored values into readings, lamps and readout texts, and their
// program commands.

#include "BusTestSupport.h"

#include "bus/BusTexts.h"
#include "bus/Kv11.h"
#include "bus/Kv14.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace bustest;

namespace {

// Stores a value as an answer from the controller would.
void Put(TBelvoDevice& frame, const AnsiString& mnemonic, const AnsiString& raw)
{
    // The value goes through the same parser as a real answer, into the first row whose mnemonic
    // matches. The ASSERT and FAIL macros return from this function only, so the calling test runs
    // on after a failure here.
    for (int i = 0; i < frame.ParameterCount(); ++i)
        if (mnemonic == frame.Parameter(i)->Mnemonic) {
            // Only an answer taken for another mnemonic counts as a failure. Any other parse
            // result passes, which lets a test put an empty or odd value such as "" for "SY".
            ASSERT_NE(ParseReadResponse(frame, Answer(mnemonic, raw), i), bsMnemonic);
            return;
        }
    FAIL() << "no row " << mnemonic;
}

// Keeps the texts of the message boxes and answers each with Choice, so the program commands run
// without a user. The two Online overloads fill a panel from the simulator's value set without any
// bus traffic.
class PanelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Choice is read when the box is asked for, not when the hook is set, so a test can change
        // the operator's answer halfway through.
        BusMessageDlg = [this](const WideString& text, TBusDlgKind, int) {
            Messages.push_back(text);
            return Choice;
        };
    }
    void TearDown() override
    {
        // The hook captures this fixture, which is destroyed after the test, so it must not
        // outlive it.
        BusMessageDlg = nullptr;
        ResetBus();
    }

    void Online(TKV14& frame)
    {
        for (const auto& [mnemonic, value] : ControllerValues(TKvModel::KV14))
            Put(frame, mnemonic, value);
        // Put after the loop, so these two stand whatever the model's value set holds. The digit F
        // is binary 1111, all four chambers active; version 105 serves four chambers whatever "CN"
        // says.
        Put(frame, "SY", ">0F00");
        Put(frame, "V0", "105");
        // The state is set by hand, since no identification runs here. RefreshDisplay decodes the
        // stored values only after this.
        frame.FState = dsOnline;
    }
    void Online(TKV11& frame)
    {
        for (const auto& [mnemonic, value] : ControllerValues(TKvModel::KV11))
            Put(frame, mnemonic, value);
        frame.FState = dsOnline;
    }

    std::vector<WideString> Messages;
    int Choice = bdrYes;
};

} // namespace

TEST_F(PanelTest, KV14ShowsIniAndKeepsButtonsOffUntilOnline)
{
    TKV14 frame(nullptr, 0, 5, 4);
    // No value is stored yet and the state is not online, so the readouts show their start texts.
    frame.RefreshDisplay();
    EXPECT_EQ(frame.FValueText, "ini");
    EXPECT_EQ(frame.FStatusText, "8888");
    EXPECT_FALSE(frame.FButtonsEnabled);
    Online(frame);
    Put(frame, "1PV", "23.4");
    frame.RefreshDisplay();
    EXPECT_TRUE(frame.FButtonsEnabled);
    EXPECT_EQ(frame.FValueText, "23.4");
    EXPECT_FLOAT_EQ(frame.FAmbientTemperature[0], 23.4f);
}

TEST_F(PanelTest, KV14DecodesActiveChambersOutputsAndInhibitedValues)
{
    TKV14 frame(nullptr, 0, 5, 4);
    Online(frame);
    // The digit 5 is binary 0101, and its lowest bit is chamber 1: chambers 1 and 3 are active, 2
    // and 4 are not.
    Put(frame, "SY", ">0500");
    // The leading 8 lights OUT1 alone. The 1 in the third digit marks the first chamber's value as
    // inhibited, which the readout shows as "5nb" in place of the number.
    Put(frame, "SW", ">8010");
    Put(frame, "2PV", "41.5");
    frame.RefreshDisplay();
    EXPECT_EQ(std::vector<int>(frame.FChamberActive, frame.FChamberActive + 4), std::vector<int>({1, 0, 1, 0}));
    EXPECT_EQ(std::vector<bool>(frame.FOutLampOn, frame.FOutLampOn + 4), std::vector<bool>({true, false, false, false}));
    EXPECT_EQ(frame.FValueText, "5nb");
    // Stepping skips the inactive chamber 2, from index 0 to 2, and the next click passes inactive
    // chamber 4 and wraps round to 0.
    frame.KomoraButtonClick();
    EXPECT_EQ(frame.FSelectedChamber, 2);
    frame.KomoraButtonClick();
    EXPECT_EQ(frame.FSelectedChamber, 0);
    // Chamber 2 is inactive and could not be reached by the button. Its value still shows, so the
    // inhibit bit above belongs to chamber 1 alone.
    frame.FSelectedChamber = 1;
    frame.RefreshDisplay();
    EXPECT_EQ(frame.FValueText, "41.5");

    Put(frame, "SY", ">0000");   // no chamber active: stepping ends where it stands
    frame.RefreshDisplay();
    frame.KomoraButtonClick();
    EXPECT_EQ(frame.FSelectedChamber, 1);
}

TEST_F(PanelTest, KV14StatusWordsTooShortLeaveTheirDigitsAlone)
{
    TKV14 frame(nullptr, 0, 5, 4);
    Online(frame);
    // The second digit, 1, is the running flag and the last one, 3, the program. Both must be
    // decoded once, so that there is something to keep when the words turn short.
    Put(frame, "1KS", ">0103");
    frame.RefreshDisplay();
    ASSERT_EQ(frame.FRunning[0], 1);
    Put(frame, "SY", "");
    // Written straight into the stored values, past the parser, to get texts that are shorter than
    // the digits the refresh looks for.
    frame.FRawValues[1] = "NA";
    frame.FRawValues[24] = ">0";
    EXPECT_NO_THROW(frame.RefreshDisplay());
    // What the last complete words said still stands: chamber 1 active from ">0F00", running and
    // program 3 from ">0103".
    EXPECT_EQ(frame.FChamberActive[0], 1);
    EXPECT_EQ(frame.FRunning[0], 1);
    EXPECT_EQ(frame.FProgram[0], 3);
}

TEST_F(PanelTest, KV14LampsFollowTheProgramState)
{
    TKV14 frame(nullptr, 0, 5, 4);
    Online(frame);
    // State 2 makes the chamber lamp blink, state 3 keeps it lit.
    Put(frame, "3Ks", "2");
    Put(frame, "4Ks", "3");
    std::vector<bool> running, holding;
    for (int i = 0; i < 4; ++i) {
        frame.RefreshDisplay();
        running.push_back(frame.FChamberLampOn[2]);
        holding.push_back(frame.FChamberLampOn[3]);
    }
    // Only neighbouring refreshes are compared, so the test does not depend on which half of the
    // blink comes first.
    EXPECT_NE(running[0], running[1]);
    EXPECT_NE(running[1], running[2]);
    EXPECT_EQ(holding, std::vector<bool>(4, true));

    frame.FSelectedChamber = 3;
    // Phases count from zero, so 1 is labelled "F2  ". Which of the label and the time turns up
    // between the "Hb  " texts is left open below.
    Put(frame, "4Kf", "1");
    Put(frame, "4Kt", "17");
    std::vector<AnsiString> texts;
    for (int i = 0; i < 4; ++i) {
        frame.RefreshDisplay();
        texts.push_back(frame.FStatusText);
    }
    // Holdback alternates "Hb  " with the phase label or the time.
    for (std::size_t i = 0; i < texts.size(); i += 2)
        EXPECT_TRUE(texts[i] == "Hb  " || texts[i + 1] == "Hb  ");
    EXPECT_NE(std::find_if(texts.begin(), texts.end(), [](const AnsiString& t) { return t == "F2  " || t == "17"; }),
              texts.end());
}

TEST_F(PanelTest, PanelsOpenTogetherEachBlinkOnTheirOwn)
{
    // Two windows refresh their panels one after the other every second: the running chamber's lamp
    // and the chamber digit must still blink on each of them, and the running phase lamp of a KV11.
    TKV14 first(nullptr, 0, 5, 4), second(nullptr, 0, 6, 2);
    TKV11 third(nullptr, 0, 7, 1), fourth(nullptr, 0, 8, 1);
    for (TKV14* frame : {&first, &second}) {
        Online(*frame);
        Put(*frame, "1Ks", "2");
    }
    for (TKV11* frame : {&third, &fourth}) {
        Online(*frame);
        Put(*frame, "Ks", "2");
        Put(*frame, "Kf", "1");
    }
    std::vector<bool> lamps[4];
    std::vector<AnsiString> digits[2];
    // The panels refresh in turn within a tick. With a blink counter shared by two panels of a
    // model, each would see it move by two a tick and so stand in the same half for ever.
    for (int tick = 0; tick < 4; ++tick) {
        for (TKV14* frame : {&first, &second})
            frame->RefreshDisplay();
        for (TKV11* frame : {&third, &fourth})
            frame->RefreshDisplay();
        lamps[0].push_back(first.FChamberLampOn[0]);
        lamps[1].push_back(second.FChamberLampOn[0]);
        lamps[2].push_back(third.FPhaseLampOn[1]);
        lamps[3].push_back(fourth.FPhaseLampOn[1]);
        digits[0].push_back(first.FChamberText);
        digits[1].push_back(second.FChamberText);
    }
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        // Each panel starts its own count: the first refresh leaves the lamp dark, the second
        // lights it.
        EXPECT_EQ(lamps[i], std::vector<bool>({false, true, false, true}));
    }
    // The digit runs opposite to the lamp: shown on the first refresh, blank on the second.
    for (const std::vector<AnsiString>& shown : digits)
        EXPECT_EQ(shown, std::vector<AnsiString>({"1", " ", "1", " "}));
}

TEST_F(PanelTest, KV14ChamberCountAndWoodTemperatureFollowTheSoftwareVersion)
{
    struct Case {
        const char* version;
        const char* count;
        // Version 105 gives four chambers and 106 two, both ignoring the count. From 107 the count
        // decides, held between 1 and 4: 9 becomes 4 and 0 becomes 1.
        int chambers;
    } cases[] = {{"105", "3", 4}, {"106", "3", 2}, {"107", "3", 3}, {"107", "9", 4}, {"107", "0", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.version) + "/" + c.count);
        TKV14 frame(nullptr, 0, 5, 2);
        Online(frame);
        // Must follow Online, which stores version 105 itself.
        Put(frame, "V0", c.version);
        Put(frame, "CN", c.count);
        frame.RefreshDisplay();
        EXPECT_EQ(frame.FChamberCount, c.chambers);
        frame.RefreshDisplay();   // lamps beyond the two built are never touched
        EXPECT_FALSE(frame.FOutLampOn[2]);
        ResetBus();
    }

    TKV14 frame(nullptr, 0, 5, 4);
    Online(frame);
    Put(frame, "V0", "107");
    Put(frame, "2WE", "1");
    // The input number counts from zero, so 3 takes the wood temperature of chamber 2 from "4PV".
    // With "2WE" at 0 the reading drops to 0 although the input still holds 88.5.
    Put(frame, "2WI", "3");
    Put(frame, "4PV", "88.5");
    frame.RefreshDisplay();
    EXPECT_FLOAT_EQ(frame.FWoodTemperature[1], 88.5f);
    Put(frame, "2WE", "0");
    frame.RefreshDisplay();
    EXPECT_FLOAT_EQ(frame.FWoodTemperature[1], 0.0f);
}

TEST_F(PanelTest, KV14ProgramChoiceStepsLapsesAndIsConsumedByAStart)
{
    TKV14 frame(nullptr, 0, 5, 4);
    Online(frame);
    // Program 6 counted from zero. The first click chooses the one after it, 7, and the second
    // wraps to 0, which the panel and the question call program 1.
    Put(frame, "1KS", ">0006");
    frame.RefreshDisplay();
    frame.ProgramButtonClick();
    EXPECT_EQ(frame.FOverrideProgram, 7);
    frame.ProgramButtonClick();
    EXPECT_EQ(frame.FOverrideProgram, 0);
    frame.RefreshDisplay();
    frame.RefreshDisplay();
    EXPECT_TRUE(frame.FProgramText == "1" || frame.FProgramText == " ");

    frame.StartButtonClick();
    ASSERT_EQ(Messages.size(), 1u);
    EXPECT_EQ(Messages[0], u"Do you want to start PROGRAM 1 in CHAMBER 1?");
    EXPECT_FALSE(frame.FProgramOverride);
    // The first six characters are EOT, four address digits and STX. In the value the second
    // digit, 1, starts the chamber and the last, 0, is the chosen program.
    EXPECT_EQ(frame.FPendingWrites.back().Request.substr(6, 8), "1KS>0100");

    Put(frame, "4KS", ">0105");
    frame.FSelectedChamber = 3;
    // The refresh decodes the running flag, without which the button would offer a start instead
    // of a stop. Stopping clears that digit and keeps the program: ">0105" becomes ">0005".
    frame.RefreshDisplay();
    frame.StartButtonClick();
    EXPECT_EQ(Messages.back(), u"Are you sure, you want to stop process in CHAMBER 4?");
    EXPECT_EQ(frame.FPendingWrites.back().Request.substr(6, 8), "4KS>0005");

    Choice = bdrNo;
    frame.ProgramButtonClick();
    frame.FSelectedChamber = 0;
    std::size_t writes = frame.FPendingWrites.size();
    frame.StartButtonClick();
    EXPECT_EQ(frame.FPendingWrites.size(), writes);
    EXPECT_FALSE(frame.FProgramOverride) << "a declined start still ends the choice";

    for (int i = 0; i < 16; ++i) {
        frame.ProgramButtonClick();
        frame.RefreshDisplay();
    }
    // With the one refresh after the last click these make sixteen without a click, by which time
    // the choice has lapsed.
    for (int i = 0; i < 15; ++i)
        frame.RefreshDisplay();
    EXPECT_FALSE(frame.FProgramOverride);
}

TEST_F(PanelTest, KV11DecodesItsStatusWordStrictly)
{
    TKV11 frame(nullptr, 0, 5, 1);
    Online(frame);
    // Three bits are set in the first two digits, C and 4, for three lit outputs. The 1 in the
    // third digit inhibits the value as on the KV14.
    Put(frame, "SW", ">C410");
    frame.RefreshDisplay();
    EXPECT_EQ(std::vector<bool>(frame.FOutLampOn, frame.FOutLampOn + 4), std::vector<bool>({true, true, true, false}));
    EXPECT_EQ(frame.FValueText, "5nb");

    // With "AT" at 1 the air temperature is the mean of the two inputs, (60 + 70) / 2 = 65; with 0
    // it is "1PV" alone.
    Put(frame, "AT", "1");
    Put(frame, "1PV", "60.0");
    Put(frame, "2PV", "70.0");
    Put(frame, "SW", ">C400");
    frame.RefreshDisplay();
    EXPECT_FLOAT_EQ(frame.FAmbientTemperature, 65.0f);
    frame.RefreshDisplay();
    EXPECT_EQ(frame.FValueText, "65") << "the figure of the previous refresh";
    Put(frame, "AT", "0");
    Put(frame, "1PV", "23.4");
    // The value text lags one refresh behind the reading, so two are needed before it shows 23.4.
    frame.RefreshDisplay();
    frame.RefreshDisplay();
    EXPECT_EQ(frame.FValueText, "23.4");

    // The buttons are set before the status word is decoded and the temperature after it, so the
    // buttons are on while 50.0 never reaches the reading.
    Put(frame, "SW", ">8a00");
    Put(frame, "1PV", "50.0");
    frame.RefreshDisplay();
    EXPECT_TRUE(frame.FButtonsEnabled);
    EXPECT_FLOAT_EQ(frame.FAmbientTemperature, 23.4f) << "a lower-case digit ends the refresh early";
}

TEST_F(PanelTest, KV11AirTemperatureOfTwoInputsAtTheEndsOfTheFloatRangeIsTheirMean)
{
    // A controller may answer any number single precision holds; the mean of two of them always
    // fits, their sum need not.
    TKV11 frame(nullptr, 0, 5, 1);
    Online(frame);
    Put(frame, "AT", "1");
    struct Case {
        const char *first, *second;
        // 3.0e38 + 3.2e38 is 6.2e38, beyond the largest float of about 3.4e38, so adding first in
        // single precision would give infinity instead of 3.1e38.
        float mean;
    } cases[] = {
        {"3.0e38", "3.2e38", 3.1e38f},
        {"-3.4e38", "-3.4e38", -3.4e38f},
        {"3.4e38", "-3.4e38", 0.0f},
        {"60.0", "70.0", 65.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.first) + " and " + c.second);
        Put(frame, "1PV", c.first);
        Put(frame, "2PV", c.second);
        frame.RefreshDisplay();
        EXPECT_FLOAT_EQ(frame.FAmbientTemperature, c.mean);
    }
}

TEST_F(PanelTest, KV11ReadingsAndPhaseLamps)
{
    TKV11 frame(nullptr, 0, 5, 1);
    Online(frame);
    // With "WT" at 0 the wood temperature stays 0, although "3PV" holds 44.0.
    Put(frame, "WT", "0");
    Put(frame, "3PV", "44.0");
    Put(frame, "4PV", "99.5");
    Put(frame, "OL", "35");
    Put(frame, "SP", "80.0");
    frame.RefreshDisplay();
    EXPECT_FLOAT_EQ(frame.FWoodTemperature, 0.0f);
    EXPECT_FLOAT_EQ(frame.FSteamTemperature, 99.5f);
    EXPECT_FLOAT_EQ(frame.FValvePosition, 35.0f);
    EXPECT_FLOAT_EQ(frame.FSetPoint, 80.0f);

    // In state 3 the lamp of phase 2 is lit steadily and the last lamp, for the hold, blinks.
    Put(frame, "Ks", "3");
    Put(frame, "Kf", "2");
    std::vector<bool> steaming, hold;
    for (int i = 0; i < 4; ++i) {
        frame.RefreshDisplay();
        steaming.push_back(frame.FPhaseLampOn[2]);
        hold.push_back(frame.FPhaseLampOn[3]);
    }
    EXPECT_EQ(steaming, std::vector<bool>(4, true));
    EXPECT_NE(hold[0], hold[1]);
    EXPECT_NE(hold[1], hold[2]);

    Put(frame, "Ks", "2");
    Put(frame, "Kf", "3");
    // Two refreshes cover both halves of a blink, so a lamp that only flashes would be caught.
    for (int i = 0; i < 2; ++i) {
        frame.RefreshDisplay();
        EXPECT_EQ(std::vector<bool>(frame.FPhaseLampOn, frame.FPhaseLampOn + 4), std::vector<bool>(4, false));
    }
}

TEST_F(PanelTest, KV11StartsThroughOneKSAndStepsItsProgramsRoundTheEight)
{
    TKV11 frame(nullptr, 3, 1, 1);
    Online(frame);
    Put(frame, "KS", ">0004");
    frame.RefreshDisplay();
    frame.StartButtonClick();
    ASSERT_EQ(Messages.size(), 1u);
    EXPECT_EQ(Messages[0], u"Do you want to start PROGRAM 5 in CHAMBER 1?");
    // Each address digit goes out twice: group 3 as 33 33, unit 1 as 31 31. The row is read as
    // "KS" but written as "1KS". The last byte, 11, is the XOR of all bytes after STX up to and
    // including ETX.
    EXPECT_EQ(Hex(frame.FPendingWrites.back().Request), "04 33 33 31 31 02 31 4B 53 3E 30 31 30 34 03 11");

    Put(frame, "KS", ">0007");
    frame.RefreshDisplay();
    // Eight clicks go once round the programs and end on 7, where they began.
    for (int i = 0; i < 8; ++i)
        frame.ProgramButtonClick();
    EXPECT_EQ(frame.FOverrideProgram, 7);
}

TEST_F(PanelTest, ParameterMenuShowsOptionLabelsOrRawText)
{
    TKV14 kv14(nullptr, 0, 5, 4);
    TKV11 kv11(nullptr, 0, 6, 1);
    Put(kv14, "SN", "6");
    Put(kv14, "PP", "5");
    Put(kv11, "CT", "1");
    Put(kv11, "Kf", "2");
    // Replaces the 1 stored above with a number that has no option label.
    Put(kv11, "CT", "7");
    EXPECT_EQ(kv14.ParameterItemCaption(7), u"Sond type: RTD Pt100");
    EXPECT_EQ(kv14.ParameterItemCaption(11), u"Scroll time: 5");
    EXPECT_EQ(kv11.ParameterItemCaption(20), u"Program faze: Parenje");
    EXPECT_EQ(kv11.ParameterItemCaption(31), u"Control type: 7") << "beyond the options: the raw text";
}

TEST_F(PanelTest, MenusFollowStateStatusWordAndChamberCount)
{
    TKV14 frame(nullptr, 0, 5, 4);
    frame.UpdateMenus();
    EXPECT_FALSE(frame.FMenusEnabled);
    Online(frame);
    // The 4 in the last digit is the keyboard lock.
    Put(frame, "SW", ">0004");
    Put(frame, "V0", "107");
    Put(frame, "CN", "3");
    frame.RefreshDisplay();
    frame.UpdateMenus();
    EXPECT_TRUE(frame.FMenusEnabled);
    EXPECT_TRUE(frame.FKeyboardLockChecked);
    EXPECT_EQ(std::vector<bool>(frame.FChamberGroupDisabled, frame.FChamberGroupDisabled + 4),
              std::vector<bool>({false, false, false, true}));
    Put(frame, "CN", "4");
    frame.RefreshDisplay();
    frame.UpdateMenus();
    EXPECT_TRUE(frame.FChamberGroupDisabled[3]) << "never enabled again";

    // Too short to hold the lock digit, so the menu keeps the check mark it had.
    frame.FRawValues[1] = "NA";
    EXPECT_NO_THROW(frame.UpdateMenus());
    EXPECT_TRUE(frame.FKeyboardLockChecked);
}
