// What the KV11 and KV14 (KV12) panels share: the value, status and program readouts, the program and
// start buttons, the OUT lamps, the program button's choice and the confirmed program commands.
#pragma once

#include "bus/Tdev.h"

class TDisplay;
class TOutDioda;
class TSpeedButton;

class TKvPanel : public TBelvoDevice {
public:
    TKvPanel(TComponent* owner, Byte groupDigit, Byte unitDigit, int rowCount);

    // The menus follow the online state; "Lock keyboard" shows bit 4 of the status word's last digit.
    void UpdateMenus() override;
    // Clears the alarm: bit 2 of the status word's fourth digit, written at the next idle step.
    void ResetAlarmClick();

    // The readouts on the picture area; they show the texts below after every refresh.
    TDisplay* FValueDisplay = nullptr;
    TDisplay* FStatusDisplay = nullptr;
    TDisplay* FProgramDisplay = nullptr;
    TSpeedButton* FProgramButton = nullptr;
    TSpeedButton* FStartButton = nullptr;
    // FOutLamps[k - 1] is lamp OUTk; lamps a panel does not have stay null.
    TOutDioda* FOutLamps[4] = {nullptr, nullptr, nullptr, nullptr};

    // What the readouts, buttons and lamps show.
    AnsiString FValueText = "ini";
    AnsiString FStatusText = "8888";
    AnsiString FProgramText = "8";
    bool FButtonsEnabled = false;
    bool FOutLampOn[4] = {false, false, false, false};

    // The program button's choice: shown instead of the running program for 15 refreshes after the
    // last press, and started by the start button while it shows.
    bool FProgramOverride = false;
    int FOverrideTicks = 0;
    int FOverrideProgram = 0;

protected:
    // Puts the texts, the buttons' state and the lamps on the picture area; a panel adds its own.
    virtual void ShowReadouts();
    // The start of every refresh. Offline: "ini", the buttons disabled and shown, false. Online: the
    // buttons and the parameter table enabled, true.
    bool BeginRefresh();
    // The first press starts from the program the chamber has; each press steps on, one of eight.
    void StepProgramChoice(int chamberProgram);
    // The program readout: the choice, blinking, while it lasts (each call counts a refresh), else
    // the chamber's program.
    void ShowProgramChoice(int chamberProgram, bool blinkPhase);
    // Asks for confirmation, then stops the running program of chamber (1-based) or starts the
    // program chosen with the program button (or the chamber's own), through its "<chamber>KS" row.
    void ConfirmProgramCommand(int chamber, int statusRow, bool running, int chamberProgram);
    // The hints of the shared readouts and buttons, of the first outLamps OUT lamps, and the alarm
    // item's caption.
    void ApplySharedTexts(int outLamps);

    // Shows the readouts when a refresh ends, whichever way it ends.
    class TShowReadoutsAtEnd {
    public:
        explicit TShowReadoutsAtEnd(TKvPanel& panel) : FPanel(panel) {}
        ~TShowReadoutsAtEnd() { FPanel.ShowReadouts(); }
        TShowReadoutsAtEnd(const TShowReadoutsAtEnd&) = delete;
        TShowReadoutsAtEnd& operator=(const TShowReadoutsAtEnd&) = delete;

    private:
        TKvPanel& FPanel;
    };
};
