// The four-chamber controller KV14, also fitted with two chambers as the KV12: its 104-row parameter
// table and the device frame that serves it.
#pragma once

#include "bus/Tdev.h"

class TDisplay;
class TOutDioda;
class TSpeedButton;

inline constexpr int KV14ParameterCount = 104;

extern ParameterDef KV14Parameters[KV14ParameterCount];

// Points every row's caption at its language text again (done once when the program starts, and by
// ApplyLanguage).
void FillKV14Captions();

// Flags shared by every KV14 panel: the blink phase flips at each online refresh of any of them, the
// alternate phase each time a status readout alternates.
extern bool Kv14BlinkPhase;
extern bool Kv14AlternatePhase;

class TKV14 : public TBelvoDevice {
public:
    // chamberCount: 4 for a KV14, 2 for a KV12.
    TKV14(TComponent* owner, Byte groupDigit, Byte unitDigit, int chamberCount);

    int ParameterCount() const override;
    const ParameterDef* Parameter(int i) const override;
    // The controller answers ">1084" to "II", whether it serves four chambers or two.
    bool Identify() override;
    // Decodes the stored values into the readings, lamps and readout texts, once a second.
    void RefreshDisplay() override;
    void UpdateMenus() override;
    void ApplyLanguage() override;

    // The panel's commands.
    void ProgramButtonClick();
    void KomoraButtonClick();
    void ChamberDisplayMouseUp();
    // Asks for confirmation, then starts or stops the selected chamber's program.
    void StartButtonClick();
    void ResetAlarmClick();

    // Readings the chamber window records, written while the frame is online.
    Byte FChamberActive[4] = {0, 0, 0, 0};
    Byte FRunning[4] = {0, 0, 0, 0};
    int FChamberCount = 4;
    float FSetPoint[4] = {0, 0, 0, 0};
    float FAmbientTemperature[4] = {0, 0, 0, 0};
    float FWoodTemperature[4] = {0, 0, 0, 0};

    int FSelectedChamber = 0;
    Byte FProgramState[4] = {0, 0, 0, 0};
    Byte FProgramPhase[4] = {0, 0, 0, 0};
    int FProgramTime[4] = {0, 0, 0, 0};
    Byte FProgram[4] = {0, 0, 0, 0};
    bool FAutoCycle = false;
    int FAutoCycleTicks = 0;
    bool FProgramOverride = false;
    int FOverrideTicks = 0;
    int FOverrideProgram = 0;

    // The readouts on the picture area; they show the texts below after every refresh.
    TDisplay* FChamberDisplay = nullptr;
    TDisplay* FProgramDisplay = nullptr;
    TDisplay* FValueDisplay = nullptr;
    TDisplay* FStatusDisplay = nullptr;
    TSpeedButton* FProgramButton = nullptr;
    TSpeedButton* FKomoraButton = nullptr;
    TSpeedButton* FStartButton = nullptr;
    // Lamps of the chambers the constructor was given; null beyond them.
    TOutDioda* FOutLamps[4] = {nullptr, nullptr, nullptr, nullptr};
    TOutDioda* FChamberLamps[4] = {nullptr, nullptr, nullptr, nullptr};

    // What the readouts, buttons and lamps show. Lamps exist for the constructor's chamber count only.
    AnsiString FValueText = "ini";
    AnsiString FStatusText = "8888";
    AnsiString FChamberText = "8";
    AnsiString FProgramText = "8";
    bool FButtonsEnabled = false;
    bool FParameterMenuEnabled = false;
    int FLampCount = 4;
    bool FOutLampOn[4] = {false, false, false, false};
    bool FChamberLampOn[4] = {false, false, false, false};
    // Parameter groups of chambers the controller does not serve; once disabled they stay so.
    bool FChamberGroupDisabled[4] = {false, false, false, false};

private:
    void StepToNextActiveChamber();
    void ShowReadouts();
};
