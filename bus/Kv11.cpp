// The KV11 parameter table as data with its captions, and the panel logic: the decoding of stored
// values into readings, lamps and readout texts, and the program commands.

#include "bus/Kv11.h"

#include "bus/BusTexts.h"
#include "bus/KvPanelParts.h"
#include "bus/Display.h"
#include "bus/Outdioda.h"
#include "framework/controls/Buttons.h"
#include "framework/controls/ExtCtrls.h"
#include "framework/controls/Menus.h"

namespace {

// Option labels of the enumerated rows, index 0 to the row's Max.
const char* const OptionsA[] = {"Termocouple J", "Termocouple L", "Termocouple K", "Termocouple R", "Termocouple S", "Termocouple B", "RTD Pt100", "PTC", "Linear signal"};
// Row CJ has Max 4, which these five labels cover as values 0 to 4; adding or dropping a label
// means changing that Max as well.
const char* const OptionsB[] = {"Intenal", "0 C", "25 C", "45 C", "50 C"};
const char* const OptionsC[] = {"FFFF.", "FFF.F", "FF.FF", "F.FFF"};
// Each label is two to the power of its index: a stored 3 reads "8", and row FT's Max of 7 ends at
// "128".
const char* const OptionsD[] = {"1", "2", "4", "8", "16", "32", "64", "128"};
// The order matters beyond the captions: RefreshDisplay switches on the same numbers, so 0 and 1
// darken the phase lamps, 2 flashes the lamp of the phase and 3 flashes the last lamp.
const char* const OptionsE[] = {"StoP", "End", "Run", "Holdback"};
// The index is also the number of the phase lamp: value 1 belongs to FPhaseLamps[1], which
// ApplyLanguage gives the StrHeating hint.
const char* const OptionsF[] = {"Predgrevanje", "Grejanje", "Parenje", "Kraj"};
// Shared by the rows AT, WT, ST and ME. RefreshDisplay reads AT and WT as switches, taking a
// nonzero whole part as on.
const char* const OptionsG[] = {"OFF ", "On  "};
const char* const OptionsH[] = {"OnOff  ", "Pid  "};

// The language text of each row, in table order.
const WideString* const KV11CaptionTexts[86] = {
    &StrDeviceType, &StrDeviceStatus, &StrDeviceAlarms, &StrProgramStatus, &StrSoftwareVersion, &StrChamberCount, &StrOperatorCode, &StrMasterCode, &StrSondType, &StrCjc, &StrDisplaySettings, &StrInDigitalFilter, &StrAmbientTemperature, &StrAmbientTemperature2, &StrWoodTemperature, &StrSteamTemperature, &StrCurrentSetPoint, &StrValvePosition, &StrProgramStatus, &StrProgramState, &StrProgramFaze, &StrCurrentTime, &StrTotalTime, &StrDiffAlarmHSP2, &StrHighAlarmSP2, &StrLowAlarmSP2, &StrAmbTemp2En, &StrWoodTempEn, &StrSteamTempEn, &StrManualEnable, &StrSetPoint, &StrControlType, &StrProportionalBand, &StrIntegralTime, &StrDifferentialTime, &StrValveTime, &StrValveStep, &StrHysteresis, &StrPrgStartSPoint, &StrPrgStartSPoint, &StrPrgStartSPoint, &StrPrgStartSPoint, &StrPrgStartSPoint, &StrPrgStartSPoint, &StrPrgStartSPoint, &StrPrgStartSPoint, &StrProgramSetPoint, &StrProgramSetPoint, &StrProgramSetPoint, &StrProgramSetPoint, &StrProgramSetPoint, &StrProgramSetPoint, &StrProgramSetPoint, &StrProgramSetPoint, &StrProgramRampRate, &StrProgramRampRate, &StrProgramRampRate, &StrProgramRampRate, &StrProgramRampRate, &StrProgramRampRate, &StrProgramRampRate, &StrProgramRampRate, &StrSteamingTime, &StrSteamingTime, &StrSteamingTime, &StrSteamingTime, &StrSteamingTime, &StrSteamingTime, &StrSteamingTime, &StrSteamingTime, &StrHoldback, &StrHoldback, &StrHoldback, &StrHoldback, &StrHoldback, &StrHoldback, &StrHoldback, &StrHoldback, &StrWoodHoldback, &StrWoodHoldback, &StrWoodHoldback, &StrWoodHoldback, &StrWoodHoldback, &StrWoodHoldback, &StrWoodHoldback, &StrWoodHoldback
};

} // namespace

// Cyclic, Mnemonic, Writable, MenuGroup, Numeric, Max, Min, Decimals, Label, Suffix, Caption, Options.
ParameterDef KV11Parameters[86] = {
    {0, "II", 0, 0, 0, 0, 0, 0, {' ', ' ', ' ', ' '}, ' ', &StrDeviceType, nullptr}, // 0
    {1, "SW", 0, 4, 0, 0, 0, 0, {' ', ' ', ' ', ' '}, ' ', &StrDeviceStatus, nullptr}, // 1
    {1, "AL", 0, 4, 0, 0, 0, 0, {' ', ' ', ' ', ' '}, ' ', &StrDeviceAlarms, nullptr}, // 2
    {1, "SY", 0, 4, 0, 0, 0, 0, {' ', ' ', ' ', ' '}, ' ', &StrProgramStatus, nullptr}, // 3
    {0, "V0", 0, 0, 1, 0, 0, 0, {' ', 'V', 'E', 'r'}, ' ', &StrSoftwareVersion, nullptr}, // 4
    {0, "CN", 0, 1, 1, 4, 1, 0, {'b', 'r', 'c', ' '}, ' ', &StrChamberCount, nullptr}, // 5
    {0, "CO", 1, 1, 1, 9999, -999, 0, {'C', 'o', 'd', '.'}, '1', &StrOperatorCode, nullptr}, // 6
    {0, "CM", 1, 1, 1, 9999, -999, 0, {'C', 'o', 'd', '.'}, '2', &StrMasterCode, nullptr}, // 7
    {0, "SN", 0, 1, 1, 8, 0, 0, {'5', 'o', 'n', 'd'}, ' ', &StrSondType, OptionsA}, // 8
    {0, "CJ", 0, 1, 1, 4, 0, 0, {'c', 'J', 'c', ' '}, ' ', &StrCjc, OptionsB}, // 9
    {0, "SH", 0, 1, 1, 3, 0, 0, {'D', '.', 'S', 'e'}, 't', &StrDisplaySettings, OptionsC}, // 10
    {0, "FT", 1, 1, 1, 7, 0, 0, {'F', 'i', 'l', 't'}, ' ', &StrInDigitalFilter, OptionsD}, // 11
    {1, "1PV", 0, 4, 1, 0, 0, 1, {'t', '1', ' ', ' '}, 0, &StrAmbientTemperature, nullptr}, // 12
    {1, "2PV", 0, 4, 1, 0, 0, 1, {'t', '2', ' ', ' '}, 0, &StrAmbientTemperature2, nullptr}, // 13
    {1, "3PV", 0, 4, 1, 0, 0, 1, {'t', 'd', ' ', ' '}, 0, &StrWoodTemperature, nullptr}, // 14
    {1, "4PV", 0, 4, 1, 0, 0, 1, {'t', 'P', ' ', ' '}, 0, &StrSteamTemperature, nullptr}, // 15
    {1, "SP", 0, 4, 1, 9999, -999, 1, {'C', '.', 'S', 'P'}, ' ', &StrCurrentSetPoint, nullptr}, // 16
    {1, "OL", 0, 4, 1, 100, 0, 0, {' ', '\0', '\0', '\0'}, 0, &StrValvePosition, nullptr}, // 17
    {1, "KS", 0, 4, 0, 1, 0, 0, {' ', ' ', ' ', ' '}, ' ', &StrProgramStatus, nullptr}, // 18
    {1, "Ks", 0, 4, 1, 3, 0, 0, {' ', ' ', ' ', ' '}, ' ', &StrProgramState, OptionsE}, // 19
    {1, "Kf", 0, 4, 1, 3, 0, 0, {' ', ' ', ' ', ' '}, ' ', &StrProgramFaze, OptionsF}, // 20
    {1, "Kt", 0, 4, 1, 0, 0, 0, {' ', ' ', ' ', ' '}, ' ', &StrCurrentTime, nullptr}, // 21
    {1, "KT", 0, 4, 1, 0, 0, 0, {' ', ' ', ' ', ' '}, ' ', &StrTotalTime, nullptr}, // 22
    {0, "DA", 1, 1, 1, 99, 1, 0, {'d', 'H', 'A', '\0'}, 0, &StrDiffAlarmHSP2, nullptr}, // 23
    {0, "HA", 1, 1, 1, 199, -99, 0, {'H', 'i', 'A', '\0'}, 0, &StrHighAlarmSP2, nullptr}, // 24
    {0, "LA", 1, 1, 1, 199, -99, 0, {'L', 'o', 'A', '\0'}, 0, &StrLowAlarmSP2, nullptr}, // 25
    {0, "AT", 1, 1, 1, 1, 0, 0, {'t', '2', 'E', '\0'}, 0, &StrAmbTemp2En, OptionsG}, // 26
    {0, "WT", 1, 1, 1, 1, 0, 0, {'d', 't', 'E', '\0'}, 0, &StrWoodTempEn, OptionsG}, // 27
    {0, "ST", 1, 1, 1, 1, 0, 0, {'t', 'P', 'E', '\0'}, 0, &StrSteamTempEn, OptionsG}, // 28
    {0, "ME", 1, 1, 1, 1, 0, 0, {'r', 'u', 'E', '\0'}, 0, &StrManualEnable, OptionsG}, // 29
    {0, "SO", 1, 2, 1, 99, 0, 0, {'C', 'S', 'P', '\0'}, 0, &StrSetPoint, nullptr}, // 30
    {0, "CT", 1, 2, 1, 1, 0, 0, {'C', 't', 'r', '\0'}, 0, &StrControlType, OptionsH}, // 31
    {0, "XP", 1, 2, 1, 99, 1, 0, {'P', 'r', 'o', '\0'}, 0, &StrProportionalBand, nullptr}, // 32
    {0, "IT", 1, 2, 1, 9999, 0, 0, {'i', 'n', 't', '\0'}, 0, &StrIntegralTime, nullptr}, // 33
    {0, "DT", 1, 2, 1, 10, 0, 0, {'d', 'r', 't', '\0'}, 0, &StrDifferentialTime, nullptr}, // 34
    {0, "VT", 1, 2, 1, 360, 1, 0, {'U', 'C', 't', '\0'}, 0, &StrValveTime, nullptr}, // 35
    {0, "VS", 1, 2, 1, 10, 1, 0, {'U', 'S', 't', '\0'}, 0, &StrValveStep, nullptr}, // 36
    {0, "HY", 1, 2, 1, 99, 1, 0, {'H', 'i', 'S', '\0'}, 0, &StrHysteresis, nullptr}, // 37
    {0, "1SS", 1, 6, 1, 99, 1, 0, {'S', 'P', ' ', ' '}, ' ', &StrPrgStartSPoint, nullptr}, // 38
    {0, "2SS", 1, 7, 1, 99, 1, 0, {'S', 'P', ' ', ' '}, ' ', &StrPrgStartSPoint, nullptr}, // 39
    {0, "3SS", 1, 8, 1, 99, 1, 0, {'S', 'P', ' ', ' '}, ' ', &StrPrgStartSPoint, nullptr}, // 40
    {0, "4SS", 1, 9, 1, 99, 1, 0, {'S', 'P', ' ', ' '}, ' ', &StrPrgStartSPoint, nullptr}, // 41
    {0, "5SS", 1, 10, 1, 99, 1, 0, {'S', 'P', ' ', ' '}, ' ', &StrPrgStartSPoint, nullptr}, // 42
    {0, "6SS", 1, 11, 1, 99, 1, 0, {'S', 'P', ' ', ' '}, ' ', &StrPrgStartSPoint, nullptr}, // 43
    {0, "7SS", 1, 12, 1, 99, 1, 0, {'S', 'P', ' ', ' '}, ' ', &StrPrgStartSPoint, nullptr}, // 44
    {0, "8SS", 1, 13, 1, 99, 1, 0, {'S', 'P', ' ', ' '}, ' ', &StrPrgStartSPoint, nullptr}, // 45
    {0, "1SL", 1, 6, 1, 99, 1, 0, {'S', 'P', ' ', ' '}, ' ', &StrProgramSetPoint, nullptr}, // 46
    {0, "2SL", 1, 7, 1, 99, 1, 0, {'S', 'P', ' ', ' '}, ' ', &StrProgramSetPoint, nullptr}, // 47
    {0, "3SL", 1, 8, 1, 99, 1, 0, {'S', 'P', ' ', ' '}, ' ', &StrProgramSetPoint, nullptr}, // 48
    {0, "4SL", 1, 9, 1, 99, 1, 0, {'S', 'P', ' ', ' '}, ' ', &StrProgramSetPoint, nullptr}, // 49
    {0, "5SL", 1, 10, 1, 99, 1, 0, {'S', 'P', ' ', ' '}, ' ', &StrProgramSetPoint, nullptr}, // 50
    {0, "6SL", 1, 11, 1, 99, 1, 0, {'S', 'P', ' ', ' '}, ' ', &StrProgramSetPoint, nullptr}, // 51
    {0, "7SL", 1, 12, 1, 99, 1, 0, {'S', 'P', ' ', ' '}, ' ', &StrProgramSetPoint, nullptr}, // 52
    {0, "8SL", 1, 13, 1, 99, 1, 0, {'S', 'P', ' ', ' '}, ' ', &StrProgramSetPoint, nullptr}, // 53
    {0, "1RS", 1, 6, 1, 999, 0, 1, {'r', 'S', 'P', ' '}, ' ', &StrProgramRampRate, nullptr}, // 54
    {0, "2RS", 1, 7, 1, 999, 0, 1, {'r', 'S', 'P', ' '}, ' ', &StrProgramRampRate, nullptr}, // 55
    {0, "3RS", 1, 8, 1, 999, 0, 1, {'r', 'S', 'P', ' '}, ' ', &StrProgramRampRate, nullptr}, // 56
    {0, "4RS", 1, 9, 1, 999, 0, 1, {'r', 'S', 'P', ' '}, ' ', &StrProgramRampRate, nullptr}, // 57
    {0, "5RS", 1, 10, 1, 999, 0, 1, {'r', 'S', 'P', ' '}, ' ', &StrProgramRampRate, nullptr}, // 58
    {0, "6RS", 1, 11, 1, 999, 0, 1, {'r', 'S', 'P', ' '}, ' ', &StrProgramRampRate, nullptr}, // 59
    {0, "7RS", 1, 12, 1, 999, 0, 1, {'r', 'S', 'P', ' '}, ' ', &StrProgramRampRate, nullptr}, // 60
    {0, "8RS", 1, 13, 1, 999, 0, 1, {'r', 'S', 'P', ' '}, ' ', &StrProgramRampRate, nullptr}, // 61
    {0, "1TP", 1, 6, 1, 9999, 0, 0, {'F', '2', 'P', ' '}, ' ', &StrSteamingTime, nullptr}, // 62
    {0, "2TP", 1, 7, 1, 9999, 0, 0, {'F', '2', 'P', ' '}, ' ', &StrSteamingTime, nullptr}, // 63
    {0, "3TP", 1, 8, 1, 9999, 0, 0, {'F', '2', 'P', ' '}, ' ', &StrSteamingTime, nullptr}, // 64
    {0, "4TP", 1, 9, 1, 9999, 0, 0, {'F', '2', 'P', ' '}, ' ', &StrSteamingTime, nullptr}, // 65
    {0, "5TP", 1, 10, 1, 9999, 0, 0, {'F', '2', 'P', ' '}, ' ', &StrSteamingTime, nullptr}, // 66
    {0, "6TP", 1, 11, 1, 9999, 0, 0, {'F', '2', 'P', ' '}, ' ', &StrSteamingTime, nullptr}, // 67
    {0, "7TP", 1, 12, 1, 9999, 0, 0, {'F', '2', 'P', ' '}, ' ', &StrSteamingTime, nullptr}, // 68
    {0, "8TP", 1, 13, 1, 9999, 0, 0, {'F', '2', 'P', ' '}, ' ', &StrSteamingTime, nullptr}, // 69
    {0, "1LH", 1, 6, 1, 99, 0, 0, {'H', 'b', ' ', ' '}, ' ', &StrHoldback, nullptr}, // 70
    {0, "2LH", 1, 7, 1, 99, 0, 0, {'H', 'b', ' ', ' '}, ' ', &StrHoldback, nullptr}, // 71
    {0, "3LH", 1, 8, 1, 99, 0, 0, {'H', 'b', ' ', ' '}, ' ', &StrHoldback, nullptr}, // 72
    {0, "4LH", 1, 9, 1, 99, 0, 0, {'H', 'b', ' ', ' '}, ' ', &StrHoldback, nullptr}, // 73
    {0, "5LH", 1, 10, 1, 99, 0, 0, {'H', 'b', ' ', ' '}, ' ', &StrHoldback, nullptr}, // 74
    {0, "6LH", 1, 11, 1, 99, 0, 0, {'H', 'b', ' ', ' '}, ' ', &StrHoldback, nullptr}, // 75
    {0, "7LH", 1, 12, 1, 99, 0, 0, {'H', 'b', ' ', ' '}, ' ', &StrHoldback, nullptr}, // 76
    {0, "8LH", 1, 13, 1, 99, 0, 0, {'H', 'b', ' ', ' '}, ' ', &StrHoldback, nullptr}, // 77
    {0, "1WH", 1, 6, 1, 99, 0, 0, {'w', 'H', 'b', ' '}, ' ', &StrWoodHoldback, nullptr}, // 78
    {0, "2WH", 1, 7, 1, 99, 0, 0, {'w', 'H', 'b', ' '}, ' ', &StrWoodHoldback, nullptr}, // 79
    {0, "3WH", 1, 8, 1, 99, 0, 0, {'w', 'H', 'b', ' '}, ' ', &StrWoodHoldback, nullptr}, // 80
    {0, "4WH", 1, 9, 1, 99, 0, 0, {'w', 'H', 'b', ' '}, ' ', &StrWoodHoldback, nullptr}, // 81
    {0, "5WH", 1, 10, 1, 99, 0, 0, {'w', 'H', 'b', ' '}, ' ', &StrWoodHoldback, nullptr}, // 82
    {0, "6WH", 1, 11, 1, 99, 0, 0, {'w', 'H', 'b', ' '}, ' ', &StrWoodHoldback, nullptr}, // 83
    {0, "7WH", 1, 12, 1, 99, 0, 0, {'w', 'H', 'b', ' '}, ' ', &StrWoodHoldback, nullptr}, // 84
    {0, "8WH", 1, 13, 1, 99, 0, 0, {'w', 'H', 'b', ' '}, ' ', &StrWoodHoldback, nullptr}, // 85
};

// Pairs the two tables by index alone, so a row inserted in one must be inserted at the same place
// in the other. Only addresses of the language variables are stored, so running it again is
// harmless and leaves the same pointers.
void FillKV11Captions()
{
    // The count 86 is also the size of both tables and the answer of ParameterCount; they have to
    // change together.
    for (int i = 0; i < 86; ++i)
        KV11Parameters[i].Caption = KV11CaptionTexts[i];
}

namespace {
// The tables get their captions once, before any panel exists.
const bool KV11CaptionsFilled = (FillKV11Captions(), true);
} // namespace

namespace {

// Indexes of table rows, used on FValues and FRawValues alike; inserting or moving a row in
// KV11Parameters shifts them. Some names differ only in case: RowKS (18) is the status word and
// RowKs (19) the state, while RowKt (21) is the current time and RowKT (22) the total.
constexpr int RowSW = 1, RowPV1 = 12, RowPV2 = 13, RowPV3 = 14, RowPV4 = 15, RowSP = 16, RowOL = 17, RowKS = 18,
              RowKs = 19, RowKf = 20, RowKt = 21, RowKT = 22, RowAT = 26, RowWT = 27;

} // namespace

// Builds the panel's controls in code on Panel1. The chamber count is accepted but left unnamed,
// since nothing here depends on it.
TKV11::TKV11(TComponent* owner, Byte groupDigit, Byte unitDigit, int /*chamberCount*/)
    : TKvPanel(owner, groupDigit, unitDigit, KV11ParameterCount)
{
    FModelCode = 12;
    SetName("KV11");
    SetWidth(420);
    FValueDisplay = MakeReadout(Panel1, 98, 65, 80, 36, 3, FValueText, false);
    FStatusDisplay = MakeReadout(Panel1, 69, 122, 110, 36, 4, FStatusText, false);
    FProgramDisplay = MakeReadout(Panel1, 68, 65, 27, 35, 1, FProgramText, true);
    // The handlers capture the bare panel pointer, so the button must not call them once the panel
    // is gone.
    FProgramButton = MakeButton(Panel1, "ProgramButton", 163, 183, [this](TObject*) { ProgramButtonClick(); });
    FStartButton = MakeButton(Panel1, "StartButton", 258, 148, [this](TObject*) { StartButtonClick(); });
    auto lamp = [this](int left, int top) { return MakeLamp(Panel1, left, top); };
    // Top to bottom: OUT4, OUT3, OUT1, OUT2.
    const int outOrder[4] = {3, 2, 0, 1};
    // The loop walks positions from top to bottom, and outOrder turns each into an output index: i
    // = 0 puts FOutLamps[3] at height 88, and i = 2 puts FOutLamps[0] at 154. RefreshDisplay can
    // therefore number the lamps by output, whatever their place.
    for (int i = 0; i < 4; ++i)
        FOutLamps[outOrder[i]] = lamp(310, 88 + 33 * i);
    // Fills two columns of two, downwards first: lamps 0 and 1 stand at left 252, lamps 2 and 3 at
    // left 310, with tops 48 and 63 in each column.
    for (int k = 0; k < 4; ++k)
        FPhaseLamps[k] = lamp(252 + 58 * (k / 2), 48 + 15 * (k % 2));
    // The 14 groups are the MenuGroup values 0 to 13 of the table, and ApplyLanguage hands over
    // its captions in the same order.
    BuildParameterMenu(14, [this](TObject*) { ResetAlarmClick(); });
    // Last: the warning about a missing picture runs the event loop, and the answers that come in
    // meanwhile reach this panel, which must be whole by then.
    LoadPicture("Kv11.bmp");
}

// Adds the four phase lamps to what the base class shows. It only reads the flags that
// RefreshDisplay left, so calling it again without a refresh in between changes nothing.
void TKV11::ShowReadouts()
{
    TKvPanel::ShowReadouts();
    for (int i = 0; i < 4; ++i) {
        if (FPhaseLampOn[i])
            FPhaseLamps[i]->LampOn();
        else
            FPhaseLamps[i]->LampOff();
    }
}

// Decodes the stored values in order: output lamps and value text from the status word, then phase
// lamps, program choice and status text, and last the readings. A return on a bad digit keeps what
// was already decoded in this pass and leaves the later fields at their previous values.
void TKV11::RefreshDisplay()
{
    // Returning here comes before the guard below exists, so a refused refresh does not redraw
    // through it.
    if (!BeginRefresh())
        return;
    // Every path below, the early ones included, ends with the readouts showing the texts it left.
    const TShowReadoutsAtEnd showAtEnd(*this);

    // The status word's digits are read strictly; one that is missing or malformed ends the refresh,
    // and the readings wait for a word that reads cleanly.
    Byte digit = 0;
    if (!HexDigitAt(*this, RowSW, 3, digit))
        return;
    // Outputs 3 and 4 share one bit and are never lit together: digit C (12) has bit 4 set and
    // lights OUT3, digit 8 has it clear and lights OUT4.
    FOutLampOn[2] = (digit & 4) != 0;
    FOutLampOn[3] = !FOutLampOn[2];
    if (!HexDigitAt(*this, RowSW, 4, digit))
        return;
    // Bit 1 of this digit puts a fixed text in place of the number: digit 3 has it set, digit 4
    // does not.
    FValueText = (digit & 1) ? AnsiString("5nb") : GeneralFloatText(FAmbientTemperature);
    if (!HexDigitAt(*this, RowSW, 2, digit))
        return;
    // Outputs 1 and 2 have a bit each, so they can be on or off independently: digit A (10) lights
    // OUT1 only, digit C (12) lights both.
    FOutLampOn[0] = (digit & 8) != 0;
    FOutLampOn[1] = (digit & 4) != 0;

    // Toggled once per refresh that gets past the status word, so a full flash takes two such
    // refreshes, and the flashing stands still while the word is unreadable.
    FBlinkPhase = !FBlinkPhase;
    FProgramState = static_cast<Byte>(TruncValue(FValues[RowKs]));
    FProgramPhase = static_cast<Byte>(TruncValue(FValues[RowKf]));
    FProgramTime = TruncValue(FValues[RowKt]);

    int phase = FProgramPhase;
    // Only states 0 to 3 touch the phase lamps; with another value they stay as the last refresh
    // left them.
    switch (FProgramState) {
    case 0:
    case 1:
        for (bool& lamp : FPhaseLampOn)
            lamp = false;
        break;
    case 2:
        // In state 2 the lamp of the current phase flashes. With phase 1, lamp 1 is lit on one
        // refresh and all four are dark on the next. Phase 3 and above keep everything dark. The
        // lighting branch clears nothing itself; lamps left from earlier go out in the next dark
        // half.
        if (FBlinkPhase || phase > 2) {
            for (bool& lamp : FPhaseLampOn)
                lamp = false;
        } else {
            FPhaseLampOn[phase] = true;
        }
        break;
    case 3:
        // In state 3 the lamp of the phase burns steadily while lamp 3 flashes: with phase 1, this
        // half shows lamp 1 alone and the other half shows lamps 1 and 3.
        if (FBlinkPhase) {
            for (bool& lamp : FPhaseLampOn)
                lamp = false;
            // Phase 3 is left out here, otherwise lamp 3 would be relit in its own dark half and
            // would never flash.
            if (phase <= 2)
                FPhaseLampOn[phase] = true;
        } else {
            // The bound keeps the index inside the four lamps when the controller reports a larger
            // phase.
            if (phase <= 3)
                FPhaseLampOn[phase] = true;
            FPhaseLampOn[3] = true;
        }
        break;
    default: break;
    }

    // Read leniently; a word too short to hold a digit leaves what depends on it.
    if (PlainDigitAt(FRawValues[RowKS], 2, digit))
        FRunning = digit;
    // Tested apart from the digit before it, so either one can be updated without the other.
    // FProgram is also the field that ProgramButtonClick steps and StartButtonClick sends.
    if (PlainDigitAt(FRawValues[RowKS], 4, digit))
        FProgram = digit;

    // States 0 and 1 show the total time from row KT, states 2 and 3 the current program time as a
    // whole number; any other state keeps the previous text.
    if (FProgramState <= 1)
        FStatusText = GeneralFloatText(FValues[RowKT]);
    else if (FProgramState <= 3)
        FStatusText = IntToStr(FProgramTime);

    // Has to follow the reading of the KS word and the toggle above, so that it gets this
    // refresh's program and blink phase.
    ShowProgramChoice(FProgram, FBlinkPhase);

    // Row WT switches the wood probe: when it is off the temperature is set to 0 and the stored
    // 3PV reading is ignored, so 0 here can mean either a switched-off probe or a real zero.
    FWoodTemperature = TruncValue(FValues[RowWT]) != 0 ? FValues[RowPV3] : 0.0f;
    FSetPoint = FValues[RowSP];
    // The sum of two readings at the ends of single precision overflows it; their mean does not.
    FAmbientTemperature = TruncValue(FValues[RowAT]) != 0
                              ? static_cast<float>((static_cast<double>(FValues[RowPV2]) + FValues[RowPV1]) * 0.5)
                              : FValues[RowPV1];
    // Copied straight from its row; like the other readings around it, it keeps its last value
    // whenever the status word ended the refresh early.
    FValvePosition = FValues[RowOL];
    FSteamTemperature = FValues[RowPV4];
}

// Works on the same FProgram that StartButtonClick passes on, so the program stepped to here is
// the one a later start command names, unless a refresh has read another from the controller in
// between.
void TKV11::ProgramButtonClick()
{
    StepProgramChoice(FProgram);
}

// Decides from FRunning as the last readable KS word left it, without asking the controller again;
// a nonzero digit counts as running.
void TKV11::StartButtonClick()
{
    // The controller takes its start and stop word as "1KS", though it publishes it as "KS".
    ConfirmProgramCommand(1, RowKS, FRunning != 0, FProgram);
}

// Must equal the size of KV11Parameters, as Parameter relies on callers staying below this count.
int TKV11::ParameterCount() const
{
    return 86;
}

// The index is not checked: it has to lie between 0 and 85. The pointer leads into the one global
// table that KV11 panels share, so the caller must not free it.
const ParameterDef* TKV11::Parameter(int i) const
{
    return &KV11Parameters[i];
}

// Compares the whole raw answer of row 0 (II), so an empty, shorter or longer text is no match.
bool TKV11::Identify()
{
    return FRawValues[0] == ">1143";
}

// Sets the hints and captions again from the current language variables, and can be repeated after
// each change of language.
void TKV11::ApplyLanguage()
{
    ApplySharedTexts(4);
    // Listed by lamp index, which is the phase number; the last, StrHold, belongs to lamp 3, the
    // one that flashes in state 3.
    const WideString* phaseHints[4] = {&StrPreheating, &StrHeating, &StrSteaming, &StrHold};
    for (int k = 0; k < 4; ++k)
        FPhaseLamps[k]->SetHint(UiText(*phaseHints[k]));
    // The position in the list is the MenuGroup number. Groups 3 and 5 have no rows in the table
    // and get nullptr, and program n sits at n + 5, so the rows of program 1 carry group 6 and
    // those of program 8 group 13.
    CaptionGroupItems({&StrMenuIdentification, &StrMenuConfiguration, &StrMenuControl, nullptr, &StrMenuStatus,
                       nullptr, &StrMenuProgram1, &StrMenuProgram2, &StrMenuProgram3, &StrMenuProgram4,
                       &StrMenuProgram5, &StrMenuProgram6, &StrMenuProgram7, &StrMenuProgram8});
    FillKV11Captions();
}
