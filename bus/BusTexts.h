// Texts the controller bus and the device panels show, with their built-in defaults, and the two
// helpers that present them: a formatter that never trusts its pattern and the message-box hook.
// The variables stand in for the application's language texts under the same names; they are read
// and written on the user-interface thread only (the bus worker is handed no text at all).
#pragma once

#include "framework/core/Types.h"

#include <functional>
#include <initializer_list>

// X(name, built-in default) for every text of the bus and the panels.
#define VD_BUS_TEXTS(X) \
    X(StrSetPoint, u"Set Point") \
    X(StrAmbientTemperature, u"Temperature") \
    X(StrWoodTemperature, u"Wood temperature") \
    X(StrSteamTemperature, u"Steam temperature") \
    X(StrValvePosition, u"Valve position") \
    X(StrAboutCaption, u"O programu") \
    X(StrVersion, u"Verzija ") \
    X(StrThreadError, u"THREAD ERROR") \
    X(StrUnknownDevice, u"Unknow device with ID %s") \
    X(StrParameterChanged, u"Parameter %s has been changed") \
    X(StrParameterError, u"Parameter %s is read only or value out of range") \
    X(StrMisplacedDevice, u"Misplaced device type with address: %s and ID %s.\\r\\nTry again?") \
    X(StrDeviceType, u"Device type") \
    X(StrDeviceStatus, u"Device status") \
    X(StrSoftwareVersion, u"Software version") \
    X(StrMenuConf, u"&Configuration") \
    X(StrMenuWriteTFile, u"Write to file") \
    X(StrMenuReadFFile, u"Read from file") \
    X(StrMenuSpecFunc, u"Special functions") \
    X(StrMenuLockKeyb, u"Lock keyboard") \
    X(StrMenuParTab, u"&Parameter table") \
    X(StrMenuMeasStat, u"Measured values and status") \
    X(StrStopProces, u"Are you sure, you want to stop process in CHAMBER %s?") \
    X(StrStartProces, u"Do you want to start PROGRAM %s in CHAMBER %s?") \
    X(StrOperatorCode, u"Operator code") \
    X(StrMasterCode, u"Master code") \
    X(StrSondType, u"Sond type") \
    X(StrCjc, u"Cold junction compensation") \
    X(StrDisplaySettings, u"Display settings") \
    X(StrInDigitalFilter, u"Input digital filter") \
    X(StrScrollTime, u"Scroll time") \
    X(StrMeasuredValue, u"Measured value") \
    X(StrCurrentSetPoint, u"Current set point") \
    X(StrCurrentTime, u"Current time") \
    X(StrTotalTime, u"Total time") \
    X(StrChamberStatus, u"Chamber status") \
    X(StrProgramStatus, u"Program status") \
    X(StrProgramState, u"Program state") \
    X(StrProgramFaze, u"Program faze") \
    X(StrHysteresis, u"Hysterezis") \
    X(StrOffset, u"Measurment offset") \
    X(StrProgramSetPoint, u"Program set point") \
    X(StrProgramRampRate, u"Program ramp rate") \
    X(StrSteamingTime, u"Steaming Time") \
    X(StrCoolingTime, u"Cooling time") \
    X(StrHoldback, u"Holdback") \
    X(StrChamberCount, u"Chamber count") \
    X(StrWoodInEnable, u"Wood temperature enable") \
    X(StrWoodInput, u"Wood temperature input") \
    X(StrSelectedChamber, u"Selected chamber\\nClick to start/stop auto cycling") \
    X(StrSelectedProgram, u"Selected program") \
    X(StrNextProgram, u"Click to select next program") \
    X(StrNextChamber, u"Click to select next chamber") \
    X(StrStartProgram, u"Click to START/STOP process") \
    X(StrMenuIdentification, u"Identification") \
    X(StrMenuConfiguration, u"Configuration") \
    X(StrMenuStatus, u"Measured values and status") \
    X(StrMenuChamber1, u"Chamber1") \
    X(StrMenuChamber2, u"Chamber2") \
    X(StrMenuChamber3, u"Chamber3") \
    X(StrMenuChamber4, u"Chamber4") \
    X(StrMenuProgram1, u"Program1") \
    X(StrMenuProgram2, u"Program2") \
    X(StrMenuProgram3, u"Program3") \
    X(StrMenuProgram4, u"Program4") \
    X(StrMenuProgram5, u"Program5") \
    X(StrMenuProgram6, u"Program6") \
    X(StrMenuProgram7, u"Program7") \
    X(StrMenuProgram8, u"Program8") \
    X(StrOutState, u"OUT%s state") \
    X(StrChamberState, u"CHAMBER%s state") \
    X(StrResetAlarm, u"Reset alarm") \
    X(StrDeviceAlarms, u"Device alarms") \
    X(StrMenuControl, u"Control") \
    X(StrAmbientTemperature2, u"Temperature II") \
    X(StrValveTime, u"Valve time") \
    X(StrValveStep, u"Valve minimal step") \
    X(StrAmbTemp2En, u"Enable second temperature input") \
    X(StrWoodTempEn, u"Enable wood temperature input") \
    X(StrSteamTempEn, u"Enable steam temperature input") \
    X(StrManualEnable, u"Enable manual") \
    X(StrPrgStartSPoint, u"Start set point") \
    X(StrWoodHoldback, u"Wood holdback") \
    X(StrControlType, u"Control type") \
    X(StrProportionalBand, u"Proportional band") \
    X(StrIntegralTime, u"Integral time") \
    X(StrDifferentialTime, u"Differential time") \
    X(StrPreheating, u"Preheating") \
    X(StrHeating, u"Heating") \
    X(StrSteaming, u"Steaming") \
    X(StrHold, u"Hold") \
    X(StrDiffAlarmHSP2, u"Diff alarm HSP") \
    X(StrHighAlarmSP2, u"High alarm SP") \
    X(StrLowAlarmSP2, u"Low alarm SP") \
    X(StrSetButton, u"Set") \
    X(StrCancelButton, u"Cancel") \
    X(StrGroup, u"group") \
    X(StrMreza, u"network") \

#define VD_DECLARE_BUS_TEXT(name, text) extern WideString name;
VD_BUS_TEXTS(VD_DECLARE_BUS_TEXT)
#undef VD_DECLARE_BUS_TEXT

// Gives every text above its built-in default (the texts hold them from program start).
void SetBusTextDefaults();

// Fills "%s" and "%d" of a language text with the arguments, in order, and "%%" with "%". The
// pattern comes from an editable language file, so nothing in it can fail: a specifier without an
// argument, or one this formatter does not know, is left in the text as written.
WideString FormatText(const WideString& pattern, std::initializer_list<WideString> args);

// Text helpers between the 8-bit protocol texts and the wide texts on screen. Protocol bytes are
// 7-bit ASCII; a byte above 0x7F (from an unmasked gateway line) is shown as that code point.
WideString WideFromBytes(const AnsiString& bytes);
AnsiString BytesFromWide(const WideString& text);

// The message boxes the bus shows on the user-interface thread.
enum TBusDlgKind { bdkWarning, bdkError, bdkInformation, bdkConfirmation };
enum TBusDlgButton : int { bdbOk = 1, bdbCancel = 2, bdbYes = 4, bdbNo = 8 };
// Results, numbered as the platform's modal results.
enum TBusDlgResult : int { bdrNone = 0, bdrOk = 1, bdrCancel = 2, bdrYes = 6, bdrNo = 7 };

// Shows a modal message box and returns the button chosen. The application points this at its
// Unicode message dialog; while it is unset a box counts as closed, which is Cancel when Cancel is
// offered and the first button otherwise.
using TBusMessageDlg = std::function<int(const WideString& text, TBusDlgKind kind, int buttons)>;
extern TBusMessageDlg BusMessageDlg;

int ShowBusMessage(const WideString& text, TBusDlgKind kind, int buttons);
