// The chamber window: one MDI child per active kiln with the kiln's device panel, a chart of its
// chambers' temperatures over time, the chart's range buttons, and the timers that poll the panel,
// plot its readings and record its charges.
#pragma once

#include "app/ChargeRecording.h"
#include "framework/controls/Forms.h"

#include <vector>

class TBelvoDevice;
class TTabControl;
class TChart;
class TFastLineSeries;
class TMvUpDown;
class TUktPopupMenu;
class TUktMenuItem;
class TPrintDialog;
class TTimer;

// The operator recorded with every charge a chamber window opens: the logged-in operator (the main
// window's FOperatorID), set by the main window once the login succeeded.
extern int ChargeOperatorID;

// Why a kiln row cannot have a window, as the message to show (it names the kiln); empty when it can.
// A device type other than 0 (KV14), 1 (KV12) or 2 (KV11) has no panel, and a bus address outside
// 0-99 has no two digits for the device frame.
WideString ChamberRowFault(const AnsiString& kilnName, int deviceAdr, int deviceType);

class TMDIChild : public TForm {
public:
    // The window shows itself while it is made, so FormShow has run when this returns. A row that
    // ChamberRowFault refuses raises Exception with that message, before any window exists.
    TMDIChild(TComponent* owner, const AnsiString& kilnName, int deviceAdr, int kilnId, int deviceType);
    ~TMDIChild() override;

    // Builds the panel, the tabs and the series, restores the kiln's settings, starts the timers.
    void FormShow(TObject* sender);
    // Saves the kiln's settings; the window is then freed (action caFree) with its panel. Only the
    // main window closes a chamber window (CloseAllChambers): a kiln whose window the user could
    // close would no longer be supervised or recorded, so any other close leaves it as it is.
    void FormClose(TObject* sender, TCloseAction& action);
    // Set by CloseAllChambers just before it closes the window.
    bool FCloseAllowed = false;
    // Why the close could not save the kiln's settings (a full disk); empty when it saved them.
    WideString FSaveFailure;
    // The popup menu's texts, then the panel's. Caption, tabs and series titles stay as they are.
    void ApplyLanguage();

    // Starts the processing and display periods again from now (the timers that are running). The
    // main window does this for all chamber windows once it has opened them, so their ticks fall
    // due together and share the event loop's wake-ups.
    void RestartTickTimers();

    void TimerObradeTimer(TObject* sender);
    // The display tick: the panel's refresh, a chart point while online; an empty chart's time axis
    // follows the clock.
    void TimerPrikazaTimer(TObject* sender);
    void DatabaseTimerTimer(TObject* sender);
    // The left axis maximum (1) and minimum (2) one up or down, without limits.
    void MvUpDown1UpClick(TObject* sender);
    void MvUpDown1DownClick(TObject* sender);
    void MvUpDown2UpClick(TObject* sender);
    void MvUpDown2DownClick(TObject* sender);
    // Clear: empties every series; sampling restarts at one point per display tick.
    void Obrisi1Click(TObject* sender);
    // Print: the print dialog, then the chart on a landscape page with 1 % margins.
    void Odstampaj1Click(TObject* sender);
    // Tab 0 shows every channel, tab k only channel k - 1.
    void TabControl1Change(TObject* sender);

    TTabControl* TabControl1 = nullptr;
    TChart* Chart1 = nullptr;
    TMvUpDown* MvUpDown1 = nullptr;
    TMvUpDown* MvUpDown2 = nullptr;
    TUktPopupMenu* PopupMenu1 = nullptr;
    TUktMenuItem* Obrisi1 = nullptr;
    TUktMenuItem* Odstampaj1 = nullptr;
    TPrintDialog* PrintDialog1 = nullptr;
    TTimer* TimerObrade = nullptr;
    TTimer* TimerPrikaza = nullptr;
    TTimer* DatabaseTimer = nullptr;

    // The device panel, owned by the window.
    TBelvoDevice* FDevice = nullptr;
    // 4, 2 or 1 by device type.
    int FChannelCount = 0;
    // Per channel its series, in the order the device type gives them; the chart owns the series.
    std::vector<std::vector<TFastLineSeries*>> FSeries;
    // The main settings key + the kiln name (escaped) + "\".
    AnsiString FRegistryKey;
    // Per channel: display ticks per chart point (doubled at each thinning), and ticks since the last.
    int FDecimation[4] = {1, 1, 1, 1};
    int FPointTick[4] = {0, 0, 0, 0};
    int FKilnID = 0;
    int FDeviceType = 0;
    int FDeviceAdr = 0;
    // The database timer's charge recording; its tick counter is the window's FDatabaseTick.
    TChargeRecorder FRecorder;

    // A series never holds more points than this: the 601st point thins its channel.
    static constexpr int MaxChartPoints = 601;

    // Failures of the processing and display ticks not shown because the window's message of that kind
    // was still open (the timers run on under a modal message).
    int FSuppressedMessages = 0;

private:
    // While the chart holds no point: the time axis spans the last EmptyChartMinutes up to now.
    void ShowTimeUpToNowWhileEmpty();
    static constexpr int EmptyChartMinutes = 10;
    void CreatePanel();
    void CreateSeries();
    // The values the channel's series plot, in the order of its series.
    std::vector<float> ChannelValues(int channel) const;
    void ThinChannel(int channel);
    void Report(bool& reporting, const WideString& text);

    // The chamber slot the window was made for; it places the window on a first start.
    int FFirstSlot = 0;
    bool FReportingObrada = false;
    bool FReportingPrikaz = false;
};
