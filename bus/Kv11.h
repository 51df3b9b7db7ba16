// The single-chamber controller KV11: its 86-row parameter table and the device frame that serves it.
#pragma once

#include "bus/KvPanel.h"

inline constexpr int KV11ParameterCount = 86;

extern ParameterDef KV11Parameters[KV11ParameterCount];

// Points every row's caption at its language text again (done once when the program starts, and by
// ApplyLanguage).
void FillKV11Captions();

class TKV11 : public TKvPanel {
public:
    // chamberCount is always 1 and not used; it keeps the constructor alike for every model.
    TKV11(TComponent* owner, Byte groupDigit, Byte unitDigit, int chamberCount);

    int ParameterCount() const override;
    const ParameterDef* Parameter(int i) const override;
    // The controller answers ">1143" to "II".
    bool Identify() override;
    // Decodes the stored values into the readings, lamps and readout texts, once a second.
    void RefreshDisplay() override;
    void ApplyLanguage() override;

    void ProgramButtonClick();
    // Asks for confirmation, then starts or stops the program.
    void StartButtonClick();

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

    // The phase lamps, and whether each is on: preheating, heating, steaming and hold.
    TOutDioda* FPhaseLamps[4] = {nullptr, nullptr, nullptr, nullptr};
    bool FPhaseLampOn[4] = {false, false, false, false};
    // The panel's own blink phase, flipped at each of its online refreshes that gets that far (one
    // phase shared by several panels would look frozen on each of them).
    bool FBlinkPhase = false;

protected:
    void ShowReadouts() override;
};
