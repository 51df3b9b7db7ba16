// The panel logic the KV11 and KV14 (KV12) panels share.

#include "bus/KvPanel.h"

#include "bus/BusTexts.h"
#include "bus/Display.h"
#include "bus/Outdioda.h"
#include "framework/controls/Buttons.h"
#include "framework/controls/Menus.h"

namespace {

// Every model keeps the status word at row 1.
constexpr int RowSW = 1;

} // namespace

TKvPanel::TKvPanel(TComponent* owner, Byte groupDigit, Byte unitDigit, int rowCount)
    : TBelvoDevice(owner, groupDigit, unitDigit, rowCount)
{
}

// Takes the menu state from the online state and the last status word read; ShowMenuState then
// carries it to the menu items.
void TKvPanel::UpdateMenus()
{
    FMenusEnabled = FState == dsOnline;
    Byte digit = 0;
    // If the digit cannot be read, the check mark keeps its previous state.
    if (PlainDigitAt(FRawValues[RowSW], 4, digit))
        FKeyboardLockChecked = (digit & 4) != 0;
    ShowMenuState();
}

void TKvPanel::ResetAlarmClick()
{
    // Nothing is sent here: IdleStep later merges the mask into the word last polled, so a last
    // digit of 4 goes out as 6 and the lock bit survives.
    FStatusSetMask[3] |= 2;
    FStatusWritePending = true;
}

// The three displays and both buttons must exist before the first refresh; only lamps may be null.
void TKvPanel::ShowReadouts()
{
    FValueDisplay->SETIndicatorString(FValueText);
    FStatusDisplay->SETIndicatorString(FStatusText);
    FProgramDisplay->SETIndicatorString(FProgramText);
    FProgramButton->SetEnabled(FButtonsEnabled);
    FStartButton->SetEnabled(FButtonsEnabled);
    for (int i = 0; i < 4; ++i) {
        if (!FOutLamps[i])
            continue;
        if (FOutLampOn[i])
            FOutLamps[i]->LampOn();
        else
            FOutLamps[i]->LampOff();
    }
}

bool TKvPanel::BeginRefresh()
{
    if (FState != dsOnline) {
        // The status and program texts keep their last values while offline.
        FValueText = "ini";
        FButtonsEnabled = false;
        ShowReadouts();
        return false;
    }
    FButtonsEnabled = true;
    PrmTable->SetEnabled(true);
    return true;
}

void TKvPanel::StepProgramChoice(int chamberProgram)
{
    if (!FProgramOverride) {
        FOverrideProgram = chamberProgram;
        FProgramOverride = true;
    }
    FOverrideTicks = 15;
    // Programs are indexed 0 to 7 and shown as 1 to 8, so a press on index 7 wraps to 0, shown as
    // 1.
    FOverrideProgram = (FOverrideProgram + 1) % 8;
}

void TKvPanel::ShowProgramChoice(int chamberProgram, bool blinkPhase)
{
    if (FProgramOverride) {
        FProgramText = blinkPhase ? IntToStr(FOverrideProgram + 1) : " ";
        // Set to 15, the count reaches zero in the fifteenth call, which still shows the choice;
        // the sixteenth shows the chamber's program.
        if (--FOverrideTicks <= 0)
            FProgramOverride = false;
    } else {
        FProgramText = IntToStr(chamberProgram + 1);
    }
}

void TKvPanel::ConfirmProgramCommand(int chamber, int statusRow, bool running, int chamberProgram)
{
    const WideString chamberText = WideFromBytes(IntToStr(chamber));
    const AnsiString mnemonic = IntToStr(chamber) + "KS";
    if (running) {
        if (ShowBusMessage(FormatText(StrStopProces, {chamberText}), bdkWarning, bdbYes | bdbNo | bdbCancel) == bdrYes)
            SendProgramCommand(mnemonic, statusRow, false, chamberProgram);
        return;
    }
    // The choice is copied and dropped before the question opens, so refreshes or presses
    // meanwhile cannot change what is sent. Index 4 is asked about as program 5 and sent as
    // ">0104"; declining loses the choice too.
    const int program = FProgramOverride ? FOverrideProgram : chamberProgram;
    FProgramOverride = false;
    const WideString text = FormatText(StrStartProces, {WideFromBytes(IntToStr(program + 1)), chamberText});
    if (ShowBusMessage(text, bdkWarning, bdbYes | bdbNo | bdbCancel) == bdrYes)
        SendProgramCommand(mnemonic, statusRow, true, program);
}

void TKvPanel::ApplySharedTexts(int outLamps)
{
    FValueDisplay->SetHint(UiText(StrMeasuredValue));
    FStatusDisplay->SetHint(UiText(StrChamberStatus));
    FProgramDisplay->SetHint(UiText(StrSelectedProgram));
    FProgramButton->SetHint(UiText(StrNextProgram));
    FStartButton->SetHint(UiText(StrStartProgram));
    for (int i = 0; i < outLamps && i < 4; ++i)
        if (FOutLamps[i])
            FOutLamps[i]->SetHint(UiText(FormatText(StrOutState, {WideFromBytes(IntToStr(i + 1))})));
    // BuildParameterMenu creates this item, so it must have run first.
    FResetAlarmItem->SetCaption(UiText(StrResetAlarm));
}
