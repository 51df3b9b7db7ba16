// The four-chamber controller KV14, also fitted with two chambers as the KV12: its 104-row parameter
// table and the device frame that serves it.
#pragma once

#include "bus/KvPanel.h"

inline constexpr int KV14ParameterCount = 104;

extern ParameterDef KV14Parameters[KV14ParameterCount];

// Points every row's caption at its language text again (done once when the program starts, and by
// ApplyLanguage).
void FillKV14Captions();

class TKV14 : public TKvPanel {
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
    // The panel's own blink phase, flipped at each of its online refreshes, and the phase of its
    // alternating status readout. Shared by all panels, two panels would flip them twice a second
    // and each would always see the same phase: lamps that never light, digits that never blink.
    bool FBlinkPhase = false;
    bool FAlternatePhase = false;

    // The chamber readout, the chamber button and the chamber lamps (with whether each is on); lamps
    // exist for the constructor's chamber count only, the OUT lamps as well.
    TDisplay* FChamberDisplay = nullptr;
    TSpeedButton* FKomoraButton = nullptr;
    TOutDioda* FChamberLamps[4] = {nullptr, nullptr, nullptr, nullptr};
    AnsiString FChamberText = "8";
    int FLampCount = 4;
    bool FChamberLampOn[4] = {false, false, false, false};
    // Parameter groups of chambers the controller does not serve; once disabled they stay so.
    bool FChamberGroupDisabled[4] = {false, false, false, false};

protected:
    void ShowReadouts() override;

private:
    void StepToNextActiveChamber();
};
