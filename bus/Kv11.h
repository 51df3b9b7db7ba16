// The single-chamber controller KV11: its 86-row parameter table and the device frame that serves it.
#pragma once

#include "bus/Tdev.h"

class TDisplay;
class TOutDioda;
class TSpeedButton;

inline constexpr int KV11ParameterCount = 86;

extern ParameterDef KV11Parameters[KV11ParameterCount];

// Points every row's caption at its language text again (done once when the program starts, and by
// ApplyLanguage).
void FillKV11Captions();

// Flips at every online refresh of any KV11 panel that gets that far.
extern bool Kv11BlinkPhase;

class TKV11 : public TBelvoDevice {
public:
    // chamberCount is always 1 and not used; it keeps the constructor alike for every model.
    TKV11(TComponent* owner, Byte groupDigit, Byte unitDigit, int chamberCount);

    int ParameterCount() const override;
    const ParameterDef* Parameter(int i) const override;
    // The controller answers ">1143" to "II".
    bool Identify() override;
    // Decodes the stored values into the readings, lamps and readout texts, once a second.
    void RefreshDisplay() override;
    void UpdateMenus() override;
    void ApplyLanguage() override;

    void ProgramButtonClick();
    // Asks for confirmation, then starts or stops the program.
    void StartButtonClick();
    void ResetAlarmClick();

    // Readings the chamber window records, written while the frame is online.
    Byte FRunning = 0;
    float FSetPoint = 0;
    float FAmbientTemperature = 0;
    float FWoodTemperature = 0;
    float FSteamTemperature = 0;
    float FValvePosition = 0;

    Byte FProgramState = 0;
    Byte FProgramPhase = 0;
    int FProgramTime = 0;
    Byte FProgram = 0;
    bool FProgramOverride = false;
    int FOverrideTicks = 0;
    int FOverrideProgram = 0;

    // The readouts on the picture area; they show the texts below after every refresh.
    TDisplay* FValueDisplay = nullptr;
    TDisplay* FStatusDisplay = nullptr;
    TDisplay* FProgramDisplay = nullptr;
    TSpeedButton* FProgramButton = nullptr;
    TSpeedButton* FStartButton = nullptr;
    // FOutLamps[k - 1] is lamp OUTk; the phase lamps are preheating, heating, steaming and hold.
    TOutDioda* FOutLamps[4] = {nullptr, nullptr, nullptr, nullptr};
    TOutDioda* FPhaseLamps[4] = {nullptr, nullptr, nullptr, nullptr};

    // What the readouts, buttons and lamps show. FOutLampOn[k - 1] is lamp OUTk; the phase lamps are
    // preheating, heating, steaming and hold.
    AnsiString FValueText = "ini";
    AnsiString FStatusText = "8888";
    AnsiString FProgramText = "8";
    bool FButtonsEnabled = false;
    bool FParameterMenuEnabled = false;
    bool FOutLampOn[4] = {false, false, false, false};
    bool FPhaseLampOn[4] = {false, false, false, false};

private:
    void ShowReadouts();
};
