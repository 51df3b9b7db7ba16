// The KV14 parameter table as data with its captions, and the panel logic: the decoding of stored
// values into readings, lamps and readout texts, and the program commands.

#include "bus/Kv14.h"

#include "bus/BusTexts.h"
#include "bus/KvPanelParts.h"
#include "bus/Display.h"
#include "bus/Outdioda.h"
#include "framework/controls/Buttons.h"
#include "framework/controls/ExtCtrls.h"
#include "framework/controls/Menus.h"

#include <algorithm>

namespace {

// Option labels of the enumerated rows, index 0 to the row's Max.
const char* const OptionsA[] = {"Termocouple J", "Termocouple L", "Termocouple K", "Termocouple R", "Termocouple S", "Termocouple B", "RTD Pt100", "PTC", "Linear signal"};
// Labels of the CJ row; the stored value is the index, so 2 shows "25 C". The row's Max of 4 is
// one less than the number of labels, and the two have to change together.
const char* const OptionsB[] = {"Intenal", "0 C", "25 C", "45 C", "50 C"};
// Labels of the SH row, where the index is also the number of digits after the point: 2 gives
// "FF.FF".
const char* const OptionsC[] = {"FFFF.", "FFF.F", "FF.FF", "F.FFF"};
// Labels of the FT row. The controller stores the exponent and not the factor, so a stored 3 reads
// "8" and the Max of 7 reads "128".
const char* const OptionsD[] = {"1", "2", "4", "8", "16", "32", "64", "128"};
// Shared by the four CS rows and the four WE rows, so a changed label shows in both places.
const char* const OptionsE[] = {"OFF ", "On  "};
// Labels of the Ks rows. The order matches the case numbers that RefreshDisplay switches on: 0
// stopped, 1 ended, 2 running, 3 holdback.
const char* const OptionsF[] = {"StoP", "End", "Run", "Holdback"};
// Labels of the Kf rows. PhaseLabels further down repeats them for the status readout, so an edit
// here belongs there too.
const char* const OptionsG[] = {"F1  ", "F2  ", "F3  ", "End "};
// Labels of the WI rows. The stored value counts from 0, so "ch 1" is 0; RefreshDisplay adds that
// value directly to RowPV.
const char* const OptionsH[] = {"ch 1", "ch 2", "ch 3", "ch 4"};

// The language text of each row, in table order.
const WideString* const KV14CaptionTexts[104] = {
    &StrDeviceType, &StrDeviceStatus, &StrProgramStatus, &StrSoftwareVersion, &StrChamberCount, &StrOperatorCode, &StrMasterCode, &StrSondType, &StrCjc, &StrDisplaySettings, &StrInDigitalFilter, &StrScrollTime, &StrChamberStatus, &StrChamberStatus, &StrChamberStatus, &StrChamberStatus, &StrMeasuredValue, &StrMeasuredValue, &StrMeasuredValue, &StrMeasuredValue, &StrCurrentSetPoint, &StrCurrentSetPoint, &StrCurrentSetPoint, &StrCurrentSetPoint, &StrProgramStatus, &StrProgramStatus, &StrProgramStatus, &StrProgramStatus, &StrProgramState, &StrProgramState, &StrProgramState, &StrProgramState, &StrProgramFaze, &StrProgramFaze, &StrProgramFaze, &StrProgramFaze, &StrCurrentTime, &StrCurrentTime, &StrCurrentTime, &StrCurrentTime, &StrTotalTime, &StrTotalTime, &StrTotalTime, &StrTotalTime, &StrSetPoint, &StrSetPoint, &StrSetPoint, &StrSetPoint, &StrHysteresis, &StrHysteresis, &StrHysteresis, &StrHysteresis, &StrOffset, &StrOffset, &StrOffset, &StrOffset, &StrWoodInEnable, &StrWoodInEnable, &StrWoodInEnable, &StrWoodInEnable, &StrWoodInput, &StrWoodInput, &StrWoodInput, &StrWoodInput, &StrProgramSetPoint, &StrProgramSetPoint, &StrProgramSetPoint, &StrProgramSetPoint, &StrProgramSetPoint, &StrProgramSetPoint, &StrProgramSetPoint, &StrProgramSetPoint, &StrProgramRampRate, &StrProgramRampRate, &StrProgramRampRate, &StrProgramRampRate, &StrProgramRampRate, &StrProgramRampRate, &StrProgramRampRate, &StrProgramRampRate, &StrSteamingTime, &StrSteamingTime, &StrSteamingTime, &StrSteamingTime, &StrSteamingTime, &StrSteamingTime, &StrSteamingTime, &StrSteamingTime, &StrCoolingTime, &StrCoolingTime, &StrCoolingTime, &StrCoolingTime, &StrCoolingTime, &StrCoolingTime, &StrCoolingTime, &StrCoolingTime, &StrHoldback, &StrHoldback, &StrHoldback, &StrHoldback, &StrHoldback, &StrHoldback, &StrHoldback, &StrHoldback
};

} // namespace

// Cyclic, Mnemonic, Writable, MenuGroup, Numeric, Max, Min, Decimals, Label, Suffix, Caption, Options.
ParameterDef KV14Parameters[104] = {
    {0, "II", 0, 0, 0, 0, 0, 0, {' ', ' ', ' ', ' '}, ' ', &StrDeviceType, nullptr}, // 0
    {1, "SW", 0, 3, 0, 0, 0, 0, {' ', ' ', ' ', ' '}, ' ', &StrDeviceStatus, nullptr}, // 1
    {1, "SY", 0, 3, 0, 0, 0, 0, {' ', ' ', ' ', ' '}, ' ', &StrProgramStatus, nullptr}, // 2
    {0, "V0", 0, 0, 1, 0, 0, 0, {' ', 'V', 'E', 'r'}, ' ', &StrSoftwareVersion, nullptr}, // 3
    {0, "CN", 0, 1, 1, 4, 1, 0, {'b', 'r', 'c', ' '}, ' ', &StrChamberCount, nullptr}, // 4
    {0, "CO", 1, 1, 1, 9999, -999, 0, {'C', 'o', 'd', '.'}, '1', &StrOperatorCode, nullptr}, // 5
    {0, "CM", 1, 1, 1, 9999, -999, 0, {'C', 'o', 'd', '.'}, '2', &StrMasterCode, nullptr}, // 6
    {0, "SN", 0, 1, 1, 8, 0, 0, {'5', 'o', 'n', 'd'}, ' ', &StrSondType, OptionsA}, // 7
    {0, "CJ", 0, 1, 1, 4, 0, 0, {'c', 'J', 'c', ' '}, ' ', &StrCjc, OptionsB}, // 8
    {0, "SH", 0, 1, 1, 3, 0, 0, {'D', '.', 'S', 'e'}, 't', &StrDisplaySettings, OptionsC}, // 9
    {0, "FT", 1, 1, 1, 7, 0, 0, {'F', 'i', 'l', 't'}, ' ', &StrInDigitalFilter, OptionsD}, // 10
    {0, "PP", 1, 1, 1, 9999, 1, 0, {'P', 'E', 'r', '.'}, 'P', &StrScrollTime, nullptr}, // 11
    {1, "1CS", 1, 5, 1, 1, 0, 0, {' ', ' ', ' ', ' '}, ' ', &StrChamberStatus, OptionsE}, // 12
    {1, "2CS", 1, 6, 1, 1, 0, 0, {' ', ' ', ' ', ' '}, ' ', &StrChamberStatus, OptionsE}, // 13
    {1, "3CS", 1, 7, 1, 1, 0, 0, {' ', ' ', ' ', ' '}, ' ', &StrChamberStatus, OptionsE}, // 14
    {1, "4CS", 1, 8, 1, 1, 0, 0, {' ', ' ', ' ', ' '}, ' ', &StrChamberStatus, OptionsE}, // 15
    {1, "1PV", 0, 5, 1, 0, 0, 1, {' ', ' ', ' ', ' '}, ' ', &StrMeasuredValue, nullptr}, // 16
    {1, "2PV", 0, 6, 1, 0, 0, 1, {' ', ' ', ' ', ' '}, ' ', &StrMeasuredValue, nullptr}, // 17
    {1, "3PV", 0, 7, 1, 0, 0, 1, {' ', ' ', ' ', ' '}, ' ', &StrMeasuredValue, nullptr}, // 18
    {1, "4PV", 0, 8, 1, 0, 0, 1, {' ', ' ', ' ', ' '}, ' ', &StrMeasuredValue, nullptr}, // 19
    {1, "1SP", 0, 5, 1, 9999, -999, 1, {'C', '.', 'S', 'P'}, ' ', &StrCurrentSetPoint, nullptr}, // 20
    {1, "2SP", 0, 6, 1, 9999, -999, 1, {'C', '.', 'S', 'P'}, ' ', &StrCurrentSetPoint, nullptr}, // 21
    {1, "3SP", 0, 7, 1, 9999, -999, 1, {'C', '.', 'S', 'P'}, ' ', &StrCurrentSetPoint, nullptr}, // 22
    {1, "4SP", 0, 8, 1, 9999, -999, 1, {'C', '.', 'S', 'P'}, ' ', &StrCurrentSetPoint, nullptr}, // 23
    {1, "1KS", 0, 5, 0, 1, 0, 0, {' ', ' ', ' ', ' '}, ' ', &StrProgramStatus, nullptr}, // 24
    {1, "2KS", 0, 6, 0, 1, 0, 0, {' ', ' ', ' ', ' '}, ' ', &StrProgramStatus, nullptr}, // 25
    {1, "3KS", 0, 7, 0, 1, 0, 0, {' ', ' ', ' ', ' '}, ' ', &StrProgramStatus, nullptr}, // 26
    {1, "4KS", 0, 8, 0, 1, 0, 0, {' ', ' ', ' ', ' '}, ' ', &StrProgramStatus, nullptr}, // 27
    {1, "1Ks", 0, 5, 1, 3, 0, 0, {' ', ' ', ' ', ' '}, ' ', &StrProgramState, OptionsF}, // 28
    {1, "2Ks", 0, 6, 1, 3, 0, 0, {' ', ' ', ' ', ' '}, ' ', &StrProgramState, OptionsF}, // 29
    {1, "3Ks", 0, 7, 1, 3, 0, 0, {' ', ' ', ' ', ' '}, ' ', &StrProgramState, OptionsF}, // 30
    {1, "4Ks", 0, 8, 1, 3, 0, 0, {' ', ' ', ' ', ' '}, ' ', &StrProgramState, OptionsF}, // 31
    {1, "1Kf", 0, 5, 1, 3, 0, 0, {' ', ' ', ' ', ' '}, ' ', &StrProgramFaze, OptionsG}, // 32
    {1, "2Kf", 0, 6, 1, 3, 0, 0, {' ', ' ', ' ', ' '}, ' ', &StrProgramFaze, OptionsG}, // 33
    {1, "3Kf", 0, 7, 1, 3, 0, 0, {' ', ' ', ' ', ' '}, ' ', &StrProgramFaze, OptionsG}, // 34
    {1, "4Kf", 0, 8, 1, 3, 0, 0, {' ', ' ', ' ', ' '}, ' ', &StrProgramFaze, OptionsG}, // 35
    {1, "1Kt", 0, 5, 1, 0, 0, 0, {' ', ' ', ' ', ' '}, ' ', &StrCurrentTime, nullptr}, // 36
    {1, "2Kt", 0, 6, 1, 0, 0, 0, {' ', ' ', ' ', ' '}, ' ', &StrCurrentTime, nullptr}, // 37
    {1, "3Kt", 0, 7, 1, 0, 0, 0, {' ', ' ', ' ', ' '}, ' ', &StrCurrentTime, nullptr}, // 38
    {1, "4Kt", 0, 8, 1, 0, 0, 0, {' ', ' ', ' ', ' '}, ' ', &StrCurrentTime, nullptr}, // 39
    {1, "1KT", 0, 5, 1, 0, 0, 0, {' ', ' ', ' ', ' '}, ' ', &StrTotalTime, nullptr}, // 40
    {1, "2KT", 0, 6, 1, 0, 0, 0, {' ', ' ', ' ', ' '}, ' ', &StrTotalTime, nullptr}, // 41
    {1, "3KT", 0, 7, 1, 0, 0, 0, {' ', ' ', ' ', ' '}, ' ', &StrTotalTime, nullptr}, // 42
    {1, "4KT", 0, 8, 1, 0, 0, 0, {' ', ' ', ' ', ' '}, ' ', &StrTotalTime, nullptr}, // 43
    {0, "1SO", 1, 5, 1, 99, 0, 0, {'C', 'S', 'P', '.'}, '1', &StrSetPoint, nullptr}, // 44
    {0, "2SO", 1, 6, 1, 99, 0, 0, {'C', 'S', 'P', '.'}, '2', &StrSetPoint, nullptr}, // 45
    {0, "3SO", 1, 7, 1, 99, 0, 0, {'C', 'S', 'P', '.'}, '3', &StrSetPoint, nullptr}, // 46
    {0, "4SO", 1, 8, 1, 99, 0, 0, {'C', 'S', 'P', '.'}, '4', &StrSetPoint, nullptr}, // 47
    {0, "1HY", 1, 5, 1, 99, 1, 0, {'H', 'i', 's', '.'}, '1', &StrHysteresis, nullptr}, // 48
    {0, "2HY", 1, 6, 1, 99, 1, 0, {'H', 'i', 's', '.'}, '2', &StrHysteresis, nullptr}, // 49
    {0, "3HY", 1, 7, 1, 99, 1, 0, {'H', 'i', 's', '.'}, '3', &StrHysteresis, nullptr}, // 50
    {0, "4HY", 1, 8, 1, 99, 1, 0, {'H', 'i', 's', '.'}, '4', &StrHysteresis, nullptr}, // 51
    {0, "1OF", 1, 5, 1, 99, -99, 1, {'O', 'F', 'S', '.'}, '1', &StrOffset, nullptr}, // 52
    {0, "2OF", 1, 6, 1, 99, -99, 1, {'O', 'F', 'S', '.'}, '2', &StrOffset, nullptr}, // 53
    {0, "3OF", 1, 7, 1, 99, -99, 1, {'O', 'F', 'S', '.'}, '3', &StrOffset, nullptr}, // 54
    {0, "4OF", 1, 8, 1, 99, -99, 1, {'O', 'F', 'S', '.'}, '4', &StrOffset, nullptr}, // 55
    {0, "1WE", 1, 5, 1, 1, 0, 0, {'P', 'i', 'n', '.'}, '1', &StrWoodInEnable, OptionsE}, // 56
    {0, "2WE", 1, 6, 1, 1, 0, 0, {'P', 'i', 'n', '.'}, '2', &StrWoodInEnable, OptionsE}, // 57
    {0, "3WE", 1, 7, 1, 1, 0, 0, {'P', 'i', 'n', '.'}, '3', &StrWoodInEnable, OptionsE}, // 58
    {0, "4WE", 1, 8, 1, 1, 0, 0, {'P', 'i', 'n', '.'}, '4', &StrWoodInEnable, OptionsE}, // 59
    {0, "1WI", 1, 5, 1, 3, 0, 0, {'P', 'c', 'h', '.'}, '1', &StrWoodInput, OptionsH}, // 60
    {0, "2WI", 1, 6, 1, 3, 0, 0, {'P', 'c', 'h', '.'}, '2', &StrWoodInput, OptionsH}, // 61
    {0, "3WI", 1, 7, 1, 3, 0, 0, {'P', 'c', 'h', '.'}, '3', &StrWoodInput, OptionsH}, // 62
    {0, "4WI", 1, 8, 1, 3, 0, 0, {'P', 'c', 'h', '.'}, '4', &StrWoodInput, OptionsH}, // 63
    {0, "1SL", 1, 10, 1, 99, 1, 0, {'S', 'P', ' ', ' '}, ' ', &StrProgramSetPoint, nullptr}, // 64
    {0, "2SL", 1, 11, 1, 99, 1, 0, {'S', 'P', ' ', ' '}, ' ', &StrProgramSetPoint, nullptr}, // 65
    {0, "3SL", 1, 12, 1, 99, 1, 0, {'S', 'P', ' ', ' '}, ' ', &StrProgramSetPoint, nullptr}, // 66
    {0, "4SL", 1, 13, 1, 99, 1, 0, {'S', 'P', ' ', ' '}, ' ', &StrProgramSetPoint, nullptr}, // 67
    {0, "5SL", 1, 14, 1, 99, 1, 0, {'S', 'P', ' ', ' '}, ' ', &StrProgramSetPoint, nullptr}, // 68
    {0, "6SL", 1, 15, 1, 99, 1, 0, {'S', 'P', ' ', ' '}, ' ', &StrProgramSetPoint, nullptr}, // 69
    {0, "7SL", 1, 16, 1, 99, 1, 0, {'S', 'P', ' ', ' '}, ' ', &StrProgramSetPoint, nullptr}, // 70
    {0, "8SL", 1, 17, 1, 99, 1, 0, {'S', 'P', ' ', ' '}, ' ', &StrProgramSetPoint, nullptr}, // 71
    {0, "1RS", 1, 10, 1, 999, 0, 1, {'r', 'S', 'P', ' '}, ' ', &StrProgramRampRate, nullptr}, // 72
    {0, "2RS", 1, 11, 1, 999, 0, 1, {'r', 'S', 'P', ' '}, ' ', &StrProgramRampRate, nullptr}, // 73
    {0, "3RS", 1, 12, 1, 999, 0, 1, {'r', 'S', 'P', ' '}, ' ', &StrProgramRampRate, nullptr}, // 74
    {0, "4RS", 1, 13, 1, 999, 0, 1, {'r', 'S', 'P', ' '}, ' ', &StrProgramRampRate, nullptr}, // 75
    {0, "5RS", 1, 14, 1, 999, 0, 1, {'r', 'S', 'P', ' '}, ' ', &StrProgramRampRate, nullptr}, // 76
    {0, "6RS", 1, 15, 1, 999, 0, 1, {'r', 'S', 'P', ' '}, ' ', &StrProgramRampRate, nullptr}, // 77
    {0, "7RS", 1, 16, 1, 999, 0, 1, {'r', 'S', 'P', ' '}, ' ', &StrProgramRampRate, nullptr}, // 78
    {0, "8RS", 1, 17, 1, 999, 0, 1, {'r', 'S', 'P', ' '}, ' ', &StrProgramRampRate, nullptr}, // 79
    {0, "1TP", 1, 10, 1, 9999, 0, 0, {'F', '2', 'P', ' '}, ' ', &StrSteamingTime, nullptr}, // 80
    {0, "2TP", 1, 11, 1, 9999, 0, 0, {'F', '2', 'P', ' '}, ' ', &StrSteamingTime, nullptr}, // 81
    {0, "3TP", 1, 12, 1, 9999, 0, 0, {'F', '2', 'P', ' '}, ' ', &StrSteamingTime, nullptr}, // 82
    {0, "4TP", 1, 13, 1, 9999, 0, 0, {'F', '2', 'P', ' '}, ' ', &StrSteamingTime, nullptr}, // 83
    {0, "5TP", 1, 14, 1, 9999, 0, 0, {'F', '2', 'P', ' '}, ' ', &StrSteamingTime, nullptr}, // 84
    {0, "6TP", 1, 15, 1, 9999, 0, 0, {'F', '2', 'P', ' '}, ' ', &StrSteamingTime, nullptr}, // 85
    {0, "7TP", 1, 16, 1, 9999, 0, 0, {'F', '2', 'P', ' '}, ' ', &StrSteamingTime, nullptr}, // 86
    {0, "8TP", 1, 17, 1, 9999, 0, 0, {'F', '2', 'P', ' '}, ' ', &StrSteamingTime, nullptr}, // 87
    {0, "1TC", 1, 10, 1, 9999, 0, 0, {'F', '3', 'P', ' '}, ' ', &StrCoolingTime, nullptr}, // 88
    {0, "2TC", 1, 11, 1, 9999, 0, 0, {'F', '3', 'P', ' '}, ' ', &StrCoolingTime, nullptr}, // 89
    {0, "3TC", 1, 12, 1, 9999, 0, 0, {'F', '3', 'P', ' '}, ' ', &StrCoolingTime, nullptr}, // 90
    {0, "4TC", 1, 13, 1, 9999, 0, 0, {'F', '3', 'P', ' '}, ' ', &StrCoolingTime, nullptr}, // 91
    {0, "5TC", 1, 14, 1, 9999, 0, 0, {'F', '3', 'P', ' '}, ' ', &StrCoolingTime, nullptr}, // 92
    {0, "6TC", 1, 15, 1, 9999, 0, 0, {'F', '3', 'P', ' '}, ' ', &StrCoolingTime, nullptr}, // 93
    {0, "7TC", 1, 16, 1, 9999, 0, 0, {'F', '3', 'P', ' '}, ' ', &StrCoolingTime, nullptr}, // 94
    {0, "8TC", 1, 17, 1, 9999, 0, 0, {'F', '3', 'P', ' '}, ' ', &StrCoolingTime, nullptr}, // 95
    {0, "1LH", 1, 10, 1, 99, 0, 0, {'H', 'b', ' ', ' '}, ' ', &StrHoldback, nullptr}, // 96
    {0, "2LH", 1, 11, 1, 99, 0, 0, {'H', 'b', ' ', ' '}, ' ', &StrHoldback, nullptr}, // 97
    {0, "3LH", 1, 12, 1, 99, 0, 0, {'H', 'b', ' ', ' '}, ' ', &StrHoldback, nullptr}, // 98
    {0, "4LH", 1, 13, 1, 99, 0, 0, {'H', 'b', ' ', ' '}, ' ', &StrHoldback, nullptr}, // 99
    {0, "5LH", 1, 14, 1, 99, 0, 0, {'H', 'b', ' ', ' '}, ' ', &StrHoldback, nullptr}, // 100
    {0, "6LH", 1, 15, 1, 99, 0, 0, {'H', 'b', ' ', ' '}, ' ', &StrHoldback, nullptr}, // 101
    {0, "7LH", 1, 16, 1, 99, 0, 0, {'H', 'b', ' ', ' '}, ' ', &StrHoldback, nullptr}, // 102
    {0, "8LH", 1, 17, 1, 99, 0, 0, {'H', 'b', ' ', ' '}, ' ', &StrHoldback, nullptr}, // 103
};

// Overwrites the captions written in KV14Parameters with those of KV14CaptionTexts, so a row that
// is added or moved has to be changed in both tables. It runs once during static initialisation
// and again from ApplyLanguage.
void FillKV14Captions()
{
    // The 104 has to match the length of both tables, since the two are walked by the same index.
    for (int i = 0; i < 104; ++i)
        KV14Parameters[i].Caption = KV14CaptionTexts[i];
}

namespace {
// The tables get their captions once, before any panel exists.
const bool KV14CaptionsFilled = (FillKV14Captions(), true);
} // namespace

namespace {

// Rows of chamber i (0 to 3) in the table.
constexpr int RowSW = 1, RowSY = 2, RowV0 = 3, RowCN = 4, RowPP = 11;
// Each name is the row of the first chamber, and chamber i is found at base + i: the measured
// value of the third chamber is 16 + 2 = row 18, "3PV". The four rows of a kind must therefore
// stay together and in chamber order. RowKS and RowKs, and RowKt and RowKT, differ only in case
// but are different rows.
constexpr int RowPV = 16, RowSP = 20, RowKS = 24, RowKs = 28, RowKf = 32, RowKt = 36, RowKT = 40, RowWE = 56,
              RowWI = 60;

// Indexed by the program phase, 0 to 3; RefreshDisplay checks the upper bound before it reads.
const char* const PhaseLabels[4] = {"F1  ", "F2  ", "F3  ", "End "};

} // namespace

// Builds either the two-chamber or the four-chamber panel; any chamberCount other than 2 gives
// four. The two counts start equal but part later: FLampCount describes the lamps created here,
// while RefreshDisplay sets FChamberCount from what the controller reports.
TKV14::TKV14(TComponent* owner, Byte groupDigit, Byte unitDigit, int chamberCount)
    : TKvPanel(owner, groupDigit, unitDigit, KV14ParameterCount),
      FChamberCount(chamberCount == 2 ? 2 : 4),
      FLampCount(chamberCount == 2 ? 2 : 4)
{
    // Both variants carry the same model code; only the name and the picture tell them apart.
    FModelCode = 11;
    SetName(chamberCount == 2 ? "KV12" : "KV14");
    SetWidth(420);
    FValueDisplay = MakeReadout(Panel1, 98, 68, 80, 36, 3, FValueText, false);
    FStatusDisplay = MakeReadout(Panel1, 69, 125, 110, 36, 4, FStatusText, false);
    FChamberDisplay = MakeReadout(Panel1, 46, 66, 17, 30, 1, FChamberText, true);
    FProgramDisplay = MakeReadout(Panel1, 68, 68, 27, 35, 1, FProgramText, true);
    // Releasing a mouse button over the chamber readout switches the automatic stepping on or off,
    // whichever button it was. Like the button handlers below, this one captures the panel itself
    // and so may run only while the panel exists.
    FChamberDisplay->OnMouseUp = [this](TObject*, TMouseButton, TShiftState, int, int) { ChamberDisplayMouseUp(); };
    FProgramButton = MakeButton(Panel1, "ProgramButton", 258, 186, [this](TObject*) { ProgramButtonClick(); });
    FKomoraButton = MakeButton(Panel1, "KomoraButton", 163, 186, [this](TObject*) { KomoraButtonClick(); });
    FStartButton = MakeButton(Panel1, "StartButton", 258, 151, [this](TObject*) { StartButtonClick(); });
    // Creates one output lamp and one chamber lamp per chamber. Entries past FLampCount get no
    // lamp here, which is why later loops over the lamps stop at that count.
    for (int i = 0; i < FLampCount; ++i) {
        auto lamp = [this](int left, int top) { return MakeLamp(Panel1, left, top); };
        if (FLampCount == 4) {
            // One column at left 310, with tops at 91, 124, 157 and 190.
            FOutLamps[i] = lamp(310, 91 + 33 * i);
            // A two by two block filled column by column: lamps 0 and 1 at left 252, lamps 2 and 3
            // at left 310, with tops at 51 and 66 in each column.
            FChamberLamps[i] = lamp(252 + 58 * (i / 2), 51 + 15 * (i % 2));
        } else {
            // The two-chamber picture needs the column 33 lower, so the tops are 124 and 157.
            FOutLamps[i] = lamp(310, 124 + 33 * i);
            FChamberLamps[i] = lamp(310, 51 + 15 * i);
        }
    }
    // The 18 covers menu groups 0 to 17, the range of the MenuGroup column in the table;
    // ApplyLanguage passes a caption list of the same length.
    BuildParameterMenu(18, [this](TObject*) { ResetAlarmClick(); });
    // Last: the warning about a missing picture runs the event loop, and the answers that come in
    // meanwhile reach this panel, which must be whole by then.
    LoadPicture(chamberCount == 2 ? "KV12.bmp" : "KV14.bmp");
}

// Adds the parts that only this model has to what the base class shows. It only copies fields to
// the controls, so RefreshDisplay has to fill those fields first.
void TKV14::ShowReadouts()
{
    TKvPanel::ShowReadouts();
    FChamberDisplay->SETIndicatorString(FChamberText);
    FKomoraButton->SetEnabled(FButtonsEnabled);
    // Runs to FLampCount and not FChamberCount, because a two-lamp panel can have a chamber count
    // of 4 after a refresh.
    for (int i = 0; i < FLampCount; ++i) {
        if (FChamberLampOn[i])
            FChamberLamps[i]->LampOn();
        else
            FChamberLamps[i]->LampOff();
    }
}

// Moves the selection to the next active chamber, wrapping at the end. Used by the automatic
// stepping and by the chamber button.
void TKV14::StepToNextActiveChamber()
{
    // At most one round: with no chamber active the selection stays where it is.
    for (int step = 1; step <= FChamberCount; ++step) {
        // Step starts at 1, so the current chamber is tried last. With four chambers, index 2
        // selected and 0 and 2 active, it tries 3, then 0, and selects 0.
        int next = (FSelectedChamber + step) % FChamberCount;
        if (FChamberActive[next]) {
            FSelectedChamber = next;
            return;
        }
    }
}

// Turns the stored values into fields and texts in a fixed order: status words, values per
// chamber, automatic step, texts of the selected chamber, then the chamber count and the recorded
// readings. A field whose source can't be read keeps its last value.
void TKV14::RefreshDisplay()
{
    // When this returns false, the guard object below is not yet created, so neither the fields
    // nor the readouts are touched here.
    if (!BeginRefresh())
        return;
    // Every path below ends with the readouts showing the texts it left.
    const TShowReadoutsAtEnd showAtEnd(*this);
    // The chamber count may have dropped at the end of the previous refresh, which can leave the
    // selection past the last chamber.
    if (FSelectedChamber >= FChamberCount)
        FSelectedChamber = 0;
    int s = FSelectedChamber;

    // A status word that is too short ("NA", or never read) leaves what depends on it unchanged.
    Byte chambers = 0;
    // Bit 0 stands for the first chamber: a value of 5 (binary 0101) marks chambers 1 and 3
    // active. All four flags are set, whatever the chamber count.
    if (PlainDigitAt(FRawValues[RowSY], 2, chambers))
        for (int i = 0; i < 4; ++i)
            FChamberActive[i] = static_cast<Byte>((chambers >> i) & 1);
    // Two separate positions of the same SW word. Each has its own known flag, so one can be used
    // when the other can't be read.
    Byte outputs = 0;
    Byte inhibited = 0;
    bool outputsKnown = PlainDigitAt(FRawValues[RowSW], 1, outputs);
    bool inhibitedKnown = PlainDigitAt(FRawValues[RowSW], 3, inhibited);

    // Flipped once per refresh, before the loop, so that the chamber lamps and the texts below
    // work with the same phase.
    FBlinkPhase = !FBlinkPhase;
    for (int i = 0; i < FChamberCount; ++i) {
        // A two-lamp panel may be serving more chambers than it has lamps; their values are still
        // decoded, only the lamp flags are skipped.
        bool lamps = i < FLampCount;
        // The output bits run the opposite way to the chamber bits: 8 is the first chamber and 1
        // the fourth. A value of 9 (binary 1001) lights lamps 1 and 4.
        if (lamps && outputsKnown)
            FOutLampOn[i] = (outputs & (8 >> i)) != 0;
        FProgramState[i] = static_cast<Byte>(TruncValue(FValues[static_cast<std::size_t>(RowKs + i)]));
        FProgramPhase[i] = static_cast<Byte>(TruncValue(FValues[static_cast<std::size_t>(RowKf + i)]));
        FProgramTime[i] = TruncValue(FValues[static_cast<std::size_t>(RowKt + i)]);
        if (lamps) {
            // Off when stopped or ended, blinking while running, steady in holdback. An unknown
            // state leaves the lamp as it was.
            switch (FProgramState[i]) {
            case 0:
            case 1: FChamberLampOn[i] = false; break;
            case 2: FChamberLampOn[i] = !FBlinkPhase; break;
            case 3: FChamberLampOn[i] = true; break;
            default: break;
            }
        }
        // The KS word holds the running digit at position 2 and the program digit at position 4.
        // Each is taken separately, so a word cut off after the first still updates FRunning and
        // keeps the old FProgram.
        const AnsiString& status = FRawValues[static_cast<std::size_t>(RowKS + i)];
        Byte digit = 0;
        if (PlainDigitAt(status, 2, digit))
            FRunning[i] = digit;
        if (PlainDigitAt(status, 4, digit))
            FProgram[i] = digit;
    }

    // While a program override is active the count is held, not cleared, and goes on from there
    // afterwards.
    if (FAutoCycle && !FProgramOverride) {
        ++FAutoCycleTicks;
        // The PP row gives the number of refreshes per chamber: with 5, the fifth one steps on and
        // the count starts again.
        if (FAutoCycleTicks >= FValues[RowPP]) {
            FAutoCycleTicks = 0;
            StepToNextActiveChamber();
            // The index was copied before the step; without this the texts below would still
            // describe the previous chamber.
            s = FSelectedChamber;
        }
    }

    // Shows the phase label and the program time in turn, one per call. With phase 1 and time 35
    // the readout goes "F2", "35", "F2". A phase above 3 has no label and shows blanks.
    auto runningText = [&] {
        if (FAlternatePhase) {
            FAlternatePhase = false;
            FStatusText = FProgramPhase[s] < 4 ? PhaseLabels[FProgramPhase[s]] : "    ";
        } else {
            FAlternatePhase = true;
            FStatusText = IntToStr(FProgramTime[s]);
        }
    };
    switch (FProgramState[s]) {
    case 0: FStatusText = "5toP"; break;
    case 1:
        // An ended program alternates "End " with its total time from the KT row, using the same
        // toggle as runningText.
        if (FAlternatePhase) {
            FAlternatePhase = false;
            FStatusText = "End ";
        } else {
            FAlternatePhase = true;
            FStatusText = GeneralFloatText(FValues[static_cast<std::size_t>(RowKT + s)]);
        }
        break;
    case 2: runningText(); break;
    case 3:
        // Every second refresh shows "Hb  ". The toggle moves only on the others, so the sequence
        // is "Hb", label, "Hb", time.
        if (FBlinkPhase)
            FStatusText = "Hb  ";
        else
            runningText();
        break;
    default: break;
    }

    ShowProgramChoice(FProgram[s], FBlinkPhase);
    // The chamber number is steady while stepping is automatic and blinks when the selection is
    // held by hand. Indexes count from 0, the shown number from 1.
    FChamberText = FAutoCycle || FBlinkPhase ? IntToStr(s + 1) : " ";
    // Here bit 0 is the first chamber again, unlike the output bits: a value of 4 replaces the
    // measured value of chamber 3 by "5nb". Otherwise the text is shown as received, without
    // conversion.
    FValueText = inhibitedKnown && (inhibited & (1 << s)) ? AnsiString("5nb")
                                                          : FRawValues[static_cast<std::size_t>(RowPV + s)];

    // The software version decides how many chambers there are: below 106 four, at exactly 106
    // two, and above that the CN row, held to 1 to 4, so a CN of 0 counts as 1. The loop over
    // chambers above has already run with the old count; a new one reaches it at the next refresh.
    int version = TruncValue(FValues[RowV0]);
    if (version < 106) {
        FChamberCount = 4;
    } else {
        FChamberCount = version == 106 ? 2 : std::clamp(TruncValue(FValues[RowCN]), 1, 4);
        for (int i = 0; i < FChamberCount; ++i) {
            // The wood temperature has no row of its own. When WE is on, WI names which measured
            // value to use: a WI of 2 reads row 18. When WE is off the reading is 0.
            if (FValues[static_cast<std::size_t>(RowWE + i)] != 0) {
                int input = TruncValue(FValues[static_cast<std::size_t>(RowWI + i)]);
                // An input beyond the four measured values has nothing to show.
                FWoodTemperature[i] = input >= 0 && input < 4 ? FValues[static_cast<std::size_t>(RowPV + input)] : 0;
            } else {
                FWoodTemperature[i] = 0;
            }
        }
    }
    // Uses the count just set, so chambers that were added in this refresh get their set point and
    // ambient temperature at once.
    for (int i = 0; i < FChamberCount; ++i) {
        FSetPoint[i] = FValues[static_cast<std::size_t>(RowSP + i)];
        FAmbientTemperature[i] = FValues[static_cast<std::size_t>(RowPV + i)];
    }
}

// Steps on from the program last reported for the selected chamber.
void TKV14::ProgramButtonClick()
{
    StepProgramChoice(FProgram[FSelectedChamber]);
}

void TKV14::KomoraButtonClick()
{
    // Offline, the active flags may be out of date, so the selection stays put.
    if (FState != dsOnline)
        return;
    // Gives the chamber chosen by hand a full period before automatic stepping moves on.
    FAutoCycleTicks = 0;
    StepToNextActiveChamber();
}

void TKV14::ChamberDisplayMouseUp()
{
    // The tick count is left alone, so stepping resumes with whatever part of the period had
    // already passed.
    FAutoCycle = !FAutoCycle;
}

void TKV14::StartButtonClick()
{
    // One index for all the arguments, so number, status row, running flag and program belong to
    // the same chamber. Index 2 gives chamber 3 and row 26.
    const int s = FSelectedChamber;
    ConfirmProgramCommand(s + 1, RowKS + s, FRunning[s] != 0, FProgram[s]);
}

// Disables the menu groups of chambers the controller doesn't have. Chamber groups start at 5, so
// with two chambers groups 7 and 8 are switched off.
void TKV14::UpdateMenus()
{
    for (int i = FChamberCount; i < 4; ++i) {
        FChamberGroupDisabled[i] = true;
        FGroupItems[static_cast<std::size_t>(5 + i)]->SetEnabled(false);
    }
    // Called last, so the base class works with the flags already set above.
    TKvPanel::UpdateMenus();
}

int TKV14::ParameterCount() const
{
    // Must equal the length of KV14Parameters, because callers use it as the bound for Parameter.
    return 104;
}

const ParameterDef* TKV14::Parameter(int i) const
{
    // The index is not checked: it must lie between 0 and 103. The pointer leads into the shared
    // table and stays valid while the program runs.
    return &KV14Parameters[i];
}

bool TKV14::Identify()
{
    // Row 0 is the "II" query. The whole answer has to match, and the two-chamber and four-chamber
    // variants expect the same one.
    return FRawValues[0] == ">1084";
}

void TKV14::ApplyLanguage()
{
    // The chamber count can be higher than the number of lamps, or lower, so the smaller one
    // bounds the hints set below.
    const int lamps = std::min(FChamberCount, FLampCount);
    ApplySharedTexts(lamps);
    FChamberDisplay->SetHint(UiText(StrSelectedChamber));
    FKomoraButton->SetHint(UiText(StrNextChamber));
    for (int i = 0; i < lamps; ++i)
        FChamberLamps[i]->SetHint(UiText(FormatText(StrChamberState, {WideFromBytes(IntToStr(i + 1))})));
    // The position in the list is the group number from the table's MenuGroup column: chambers at
    // 5 to 8, programs at 10 to 17. The nullptr places, 2, 4 and 9, are groups to which no row
    // belongs; removing one would shift every caption after it.
    CaptionGroupItems({&StrMenuIdentification, &StrMenuConfiguration, nullptr, &StrMenuStatus, nullptr,
                       &StrMenuChamber1, &StrMenuChamber2, &StrMenuChamber3, &StrMenuChamber4, nullptr,
                       &StrMenuProgram1, &StrMenuProgram2, &StrMenuProgram3, &StrMenuProgram4, &StrMenuProgram5,
                       &StrMenuProgram6, &StrMenuProgram7, &StrMenuProgram8});
    FillKV14Captions();
}
