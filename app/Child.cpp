// The chamber window of one kiln.

#include "app/Child.h"

#include "app/AppMessages.h"
#include "app/ChamberSettings.h"
#include "app/AppState.h"
#include "language/Ulanguage.h"
#include "bus/BusTexts.h"
#include "bus/Kv11.h"
#include "bus/Kv14.h"
#include "controls/instruments/Mvupdown.h"
#include "controls/unicode/Uktmenus.h"
#include "framework/chart/Chart.h"
#include "framework/controls/ComCtrls.h"
#include "framework/controls/Dialogs.h"
#include "framework/controls/Printers.h"
#include "framework/core/SysUtils.h"
#include "framework/core/TextCodec.h"
#include "framework/system/Timers.h"

#include <algorithm>

int ChargeOperatorID = 0;

namespace {

// The colours of the series: red, green, yellow, black and blue.
constexpr TColor AirColor = clRed;
constexpr TColor WoodColor = clGreen;
constexpr TColor SteamColor = clYellow;
constexpr TColor SetPointColor = clBlack;
constexpr TColor ValveColor = clBlue;

// A point is added when the first series of its channel would otherwise hold more than this.
constexpr int ThinningThreshold = TMDIChild::MaxChartPoints - 1;

// Points further apart than this many sampling periods were not taken while the panel was online (an
// outage, a controller that went away): the chart's line breaks there instead of bridging the gap.
constexpr double GapPeriods = 3;

void SetSamplingPeriod(const std::vector<TFastLineSeries*>& series, int decimation)
{
    // One display tick a second; chart X values are days.
    for (TFastLineSeries* one : series)
        one->SetMaxGap(GapPeriods * decimation / 86400.0);
}

// Raises the refusal before the form exists, so a refused row leaves nothing behind.
TComponent* CheckedOwner(TComponent* owner, const AnsiString& kilnName, int deviceAdr, int deviceType)
{
    const WideString fault = ChamberRowFault(kilnName, deviceAdr, deviceType);
    if (!fault.empty())
        throw Exception(WideToAnsi(fault));
    return owner;
}

} // namespace

WideString ChamberRowFault(const AnsiString& kilnName, int deviceAdr, int deviceType)
{
    if (deviceType < 0 || deviceType > 2)
        return FormatText(StrKomoraLosTip, {AnsiToWide(kilnName), AnsiToWide(IntToStr(deviceType))});
    if (deviceAdr < 0 || deviceAdr > 99)
        return FormatText(StrKomoraLosaAdresa, {AnsiToWide(kilnName), AnsiToWide(IntToStr(deviceAdr))});
    return WideString();
}

TMDIChild::TMDIChild(TComponent* owner, const AnsiString& kilnName, int deviceAdr, int kilnId, int deviceType)
    : TForm(CheckedOwner(owner, kilnName, deviceAdr, deviceType)),
      FKilnID(kilnId),
      FDeviceType(deviceType),
      FDeviceAdr(deviceAdr),
      FRecorder(kilnId, deviceType == 0 ? 4 : deviceType == 1 ? 2 : 1)
{
    // A row without a name (a database edited by hand) is named by its address, so its window says
    // which kiln it is.
    SetCaption(kilnName.empty() ? WideToAnsi(FormatText(StrKomoraNaAdresi, {AnsiToWide(IntToStr(deviceAdr))}))
                                : kilnName);
    GetFont()->SetName("Tahoma");
    GetFont()->SetSize(8);
    GetFont()->SetStyle(TFontStyles{fsBold});
    SetBounds(0, 0, 500, 600);
    GetConstraints()->SetMinWidth(500);
    GetConstraints()->SetMaxWidth(500);
    GetConstraints()->SetMinHeight(600);
    GetConstraints()->SetMaxHeight(600);
    SetBorderIcons(TBorderIcons{biSystemMenu, biMinimize, biMaximize});
    // Chamber windows are closed only by the main window, which saves them and stops their recording.
    EnableSystemMenuItem(SC_CLOSE, false);

    TabControl1 = new TTabControl(this);
    TabControl1->SetName("TabControl1");
    TabControl1->SetParent(this);
    TabControl1->SetHeight(325);
    TabControl1->SetAlign(alBottom);
    TabControl1->GetTabs()->Add("All");
    TabControl1->SetTabIndex(0);
    TabControl1->OnChange = [this](TObject* sender) { TabControl1Change(sender); };

    PopupMenu1 = new TUktPopupMenu(this);
    PopupMenu1->SetName("PopupMenu1");
    Obrisi1 = new TUktMenuItem(this);
    Obrisi1->SetName("Obrisi1");
    Obrisi1->SetCaption(u"Clear");
    Obrisi1->OnClick = [this](TObject* sender) { Obrisi1Click(sender); };
    PopupMenu1->GetItems()->Add(Obrisi1);
    Odstampaj1 = new TUktMenuItem(this);
    Odstampaj1->SetName("Odstampaj1");
    Odstampaj1->SetCaption(u"Print");
    Odstampaj1->OnClick = [this](TObject* sender) { Odstampaj1Click(sender); };
    PopupMenu1->GetItems()->Add(Odstampaj1);
    PrintDialog1 = new TPrintDialog(this);
    PrintDialog1->SetName("PrintDialog1");
    PrintDialog1->SetOptions(TPrintDialogOptions{poPrintToFile});

    Chart1 = new TChart(this);
    Chart1->SetName("Chart1");
    Chart1->SetParent(TabControl1);
    Chart1->SetAlign(alClient);
    Chart1->SetColor(clWhite);
    Chart1->SetView3D(false);
    Chart1->GetTitle()->SetVisible(false);
    Chart1->GetLegend()->SetAlignment(laTop);
    Chart1->GetLegend()->GetFrame()->SetVisible(false);
    Chart1->GetBottomAxis()->SetDateTime(true);
    Chart1->GetLeftAxis()->SetMinMax(0, 120);
    Chart1->SetPopupMenu(PopupMenu1);

    MvUpDown1 = new TMvUpDown(this);
    MvUpDown1->SetName("MvUpDown1");
    MvUpDown1->SetParent(Chart1);
    MvUpDown1->SetBounds(0, 0, 17, 25);
    MvUpDown1->SetHint("Adjust chart max. value");
    MvUpDown1->SetShowHint(true);
    MvUpDown1->OnUpClick = [this](TObject* sender) { MvUpDown1UpClick(sender); };
    MvUpDown1->OnDownClick = [this](TObject* sender) { MvUpDown1DownClick(sender); };
    MvUpDown2 = new TMvUpDown(this);
    MvUpDown2->SetName("MvUpDown2");
    MvUpDown2->SetParent(Chart1);
    MvUpDown2->SetBounds(0, 272, 17, 25);
    MvUpDown2->SetHint("Adjust chart min. value");
    MvUpDown2->SetShowHint(true);
    MvUpDown2->OnUpClick = [this](TObject* sender) { MvUpDown2UpClick(sender); };
    MvUpDown2->OnDownClick = [this](TObject* sender) { MvUpDown2DownClick(sender); };

    TimerObrade = new TTimer(this);
    TimerObrade->SetName("TimerObrade");
    TimerObrade->SetEnabled(false);
    TimerObrade->SetInterval(250);
    TimerObrade->OnTimer = [this](TObject* sender) { TimerObradeTimer(sender); };
    TimerPrikaza = new TTimer(this);
    TimerPrikaza->SetName("TimerPrikaza");
    TimerPrikaza->SetEnabled(false);
    TimerPrikaza->OnTimer = [this](TObject* sender) { TimerPrikazaTimer(sender); };
    DatabaseTimer = new TTimer(this);
    DatabaseTimer->SetName("DatabaseTimer");
    DatabaseTimer->SetInterval(10000);
    DatabaseTimer->OnTimer = [this](TObject* sender) { DatabaseTimerTimer(sender); };

    OnShow = [this](TObject* sender) { FormShow(sender); };
    OnClose = [this](TObject* sender, TCloseAction& action) { FormClose(sender, action); };

    FRegistryKey = ChamberRegistryKey(SettingsKey(), kilnName);
    // The slot OpenChamberWindow puts this window in once it is made.
    FFirstSlot = static_cast<int>(std::find(std::begin(ChamberWindows), std::end(ChamberWindows), nullptr) -
                                  std::begin(ChamberWindows)) % MaxChamberWindows;
    // An MDI child shows itself as it becomes one: FormShow runs here.
    SetFormStyle(fsMDIChild);
}

TMDIChild::~TMDIChild()
{
    // However the window goes, the main window must not keep it.
    std::replace(std::begin(ChamberWindows), std::end(ChamberWindows), this, static_cast<TMDIChild*>(nullptr));
}

void TMDIChild::CreatePanel()
{
    const Byte groupDigit = static_cast<Byte>(FDeviceAdr / 10);
    const Byte unitDigit = static_cast<Byte>(FDeviceAdr % 10);
    switch (FDeviceType) {
    case 0:
        FDevice = new TKV14(this, groupDigit, unitDigit, 4);
        FDevice->SetName("KV14");
        FChannelCount = 4;
        break;
    case 1:
        FDevice = new TKV14(this, groupDigit, unitDigit, 2);
        FDevice->SetName("KV12");
        FChannelCount = 2;
        break;
    default:
        FDevice = new TKV11(this, groupDigit, unitDigit, 1);
        FDevice->SetName("KV11");
        FChannelCount = 1;
        break;
    }
    FDevice->SetParent(this);
    FDevice->SetVisible(true);
    FDevice->SetTop(8);
    FDevice->SetLeft(32);
}

void TMDIChild::CreateSeries()
{
    struct TSeriesKind {
        const char* Name;
        TColor Color;
        const WideString* Title;
    };
    std::vector<TSeriesKind> kinds;
    switch (FDeviceType) {
    case 0: kinds = {{"TemperaturaVazduha", AirColor, &StrAmbientTemperature}, {"SetPoint", SetPointColor, &StrSetPoint}}; break;
    case 1:
        kinds = {{"TemperaturaVazduha", AirColor, &StrAmbientTemperature},
                 {"TemperaturaDrveta", WoodColor, &StrWoodTemperature},
                 {"SetPoint", SetPointColor, &StrSetPoint}};
        break;
    default:
        kinds = {{"TemperaturaVazduha", AirColor, &StrAmbientTemperature},
                 {"TemperaturaDrveta", WoodColor, &StrWoodTemperature},
                 {"TemperaturaPare", SteamColor, &StrSteamTemperature},
                 {"SetPoint", SetPointColor, &StrSetPoint},
                 {"PolozajVentila", ValveColor, &StrValvePosition}};
        break;
    }
    FSeries.assign(static_cast<size_t>(FChannelCount), {});
    for (int channel = 0; channel < FChannelCount; ++channel) {
        // The legend counts the chambers of a multi-chamber kiln from 0, the tabs from 1.
        const AnsiString suffix = FChannelCount > 1 ? IntToStr(channel) : AnsiString();
        for (const TSeriesKind& kind : kinds) {
            auto* series = new TFastLineSeries(Chart1);
            series->SetName(kind.Name + suffix);
            series->SetTitle(WideToAnsi(*kind.Title) + suffix);
            series->SetSeriesColor(kind.Color);
            series->GetMarks()->SetVisible(false);
            series->SetShowInLegend(true);
            series->GetXValues()->SetName("X");
            series->GetXValues()->SetDateTime(true);
            series->GetXValues()->SetMultiplier(1);
            series->GetXValues()->SetOrder(loAscending);
            series->GetYValues()->SetName("Y");
            series->GetYValues()->SetMultiplier(1);
            series->GetYValues()->SetOrder(loNone);
            series->SetActive(true);
            series->SetParentChart(Chart1);
            FSeries[static_cast<size_t>(channel)].push_back(series);
        }
        FDecimation[channel] = 1;
        FPointTick[channel] = 0;
        SetSamplingPeriod(FSeries[static_cast<size_t>(channel)], 1);
    }
    ShowTimeUpToNowWhileEmpty();
}

void TMDIChild::FormShow(TObject*)
{
    CreatePanel();
    if (FChannelCount > 1)
        for (int channel = 1; channel <= FChannelCount; ++channel)
            TabControl1->GetTabs()->Add(WideToAnsi(StrChamber) + IntToStr(channel));
    CreateSeries();

    // A first start spreads the windows instead of stacking them at the top left; a stored place
    // that lies off the frame's area (written on another screen) is brought back onto it.
    TRect area{0, 0, 0, 0};
    if (TCustomForm* frame = Application->GetMainForm(); frame && frame->GetFormStyle() == fsMDIForm) {
        const TRect client = frame->GetMDIClientRect();
        area = TRect{0, 0, client.Width(), client.Height()};
    }
    const TChamberSettings settings =
        ReadChamberSettings(FRegistryKey, FirstChamberPlace(FFirstSlot, area, GetWidth()));
    Chart1->GetLeftAxis()->SetMinimum(settings.Minimum);
    Chart1->GetLeftAxis()->SetMaximum(settings.Maksimum);
    TPoint place{settings.WindowLeft, settings.WindowTop};
    if (area.Width() > 0 && area.Height() > 0) {
        const TRect kept = KeepOnArea(place.X, place.Y, GetWidth(), GetHeight(), area);
        place = TPoint{kept.Left, kept.Top};
    }
    SetLeft(place.X);
    SetTop(place.Y);
    // A hand-edited state outside the three is taken as normal.
    SetWindowState(settings.WindowState == 1   ? wsMinimized
                   : settings.WindowState == 2 ? wsMaximized
                                               : wsNormal);

    TimerObrade->SetEnabled(true);
    TimerPrikaza->SetInterval(1000);
    TimerPrikaza->SetEnabled(true);
}

void TMDIChild::FormClose(TObject*, TCloseAction& action)
{
    if (!FCloseAllowed) {
        action = caNone;
        return;
    }
    // The window is freed once the messages now waiting are handled; until then it neither polls nor
    // records, so the window that replaces it is the only one at work.
    TimerObrade->SetEnabled(false);
    TimerPrikaza->SetEnabled(false);
    DatabaseTimer->SetEnabled(false);
    action = caFree;
    const TRect place = GetWindowState() == wsNormal ? GetBoundsRect() : GetNormalBounds();
    try {
        WriteChamberSettings(FRegistryKey, Chart1->GetLeftAxis()->GetMinimum(), Chart1->GetLeftAxis()->GetMaximum(),
                             static_cast<int>(GetWindowState()), place.Left, place.Top);
    } catch (const std::exception& error) {
        // Told by the main window, with the other windows' failures, in one message.
        FSaveFailure = ExceptionText(error);
    }
}

void TMDIChild::ApplyLanguage()
{
    Obrisi1->SetCaption(StrCMObrisi);
    Odstampaj1->SetCaption(StrCMStampaj);
    if (FDevice)
        FDevice->ApplyLanguage();
}

void TMDIChild::Report(bool& reporting, const WideString& text)
{
    if (reporting) {
        ++FSuppressedMessages;
        return;
    }
    reporting = true;
    try {
        ShowAppMessage(text);
    } catch (...) {
        reporting = false;
        throw;
    }
    reporting = false;
}

void TMDIChild::RestartTickTimers()
{
    for (TTimer* timer : {TimerObrade, TimerPrikaza}) {
        if (!timer->GetEnabled())
            continue;
        timer->SetEnabled(false);
        timer->SetEnabled(true);
    }
}

void TMDIChild::TimerObradeTimer(TObject*)
{
    try {
        FDevice->ProcessTick();
    } catch (const std::exception& error) {
        Report(FReportingObrada, MessageWith(StrObrada, error));
    }
}

std::vector<float> TMDIChild::ChannelValues(int channel) const
{
    if (const auto* kv11 = dynamic_cast<const TKV11*>(FDevice))
        return {kv11->FAmbientTemperature, kv11->FWoodTemperature, kv11->FSteamTemperature, kv11->FSetPoint,
                kv11->FValvePosition};
    const auto* kv14 = dynamic_cast<const TKV14*>(FDevice);
    if (FDeviceType == 1)
        return {kv14->FAmbientTemperature[channel], kv14->FWoodTemperature[channel], kv14->FSetPoint[channel]};
    return {kv14->FAmbientTemperature[channel], kv14->FSetPoint[channel]};
}

void TMDIChild::ThinChannel(int channel)
{
    // Every second point goes, from the one before the newest down to index 1: the first and the
    // newest point stay, and the chart keeps spanning the whole time since the panel went online.
    std::vector<TFastLineSeries*>& series = FSeries[static_cast<size_t>(channel)];
    try {
        int index = series.front()->GetCount() - 2;
        if (index % 2 == 0)
            --index;
        for (; index >= 1; index -= 2)
            for (TFastLineSeries* one : series)
                one->Delete(index);
    } catch (const std::exception&) {
        // Thinning stops where it failed; the channel still samples at half the rate.
    }
}

void TMDIChild::ShowTimeUpToNowWhileEmpty()
{
    // Without points the time axis has no range of its own: it shows the last ten minutes, not the
    // hours around day zero.
    if (FSeries.empty() || FSeries.front().empty() || FSeries.front().front()->GetCount() > 0)
        return;
    const TDateTime now = Now();
    Chart1->GetBottomAxis()->SetMinimum(now - EmptyChartMinutes / 1440.0);
    Chart1->GetBottomAxis()->SetMaximum(now);
}

void TMDIChild::TimerPrikazaTimer(TObject*)
{
    try {
        ShowTimeUpToNowWhileEmpty();
        FDevice->RefreshDisplay();
        if (FDevice->FState != dsOnline)
            return;
        const TDateTime now = Now();
        for (int channel = 0; channel < FChannelCount; ++channel) {
            if (++FPointTick[channel] < FDecimation[channel])
                continue;
            FPointTick[channel] = 0;
            const std::vector<float> values = ChannelValues(channel);
            const std::vector<TFastLineSeries*>& series = FSeries[static_cast<size_t>(channel)];
            for (size_t i = 0; i < series.size(); ++i)
                series[i]->AddXY(now, values[i], "", series[i]->GetSeriesColor());
            if (series.front()->GetCount() > ThinningThreshold) {
                ThinChannel(channel);
                FDecimation[channel] *= 2;
                SetSamplingPeriod(series, FDecimation[channel]);
            }
        }
    } catch (const std::exception& error) {
        Report(FReportingPrikaz, MessageWith(StrPrikaz, error));
    }
}

void TMDIChild::DatabaseTimerTimer(TObject*)
{
    FRecorder.Tick(FDevice, ChargeOperatorID);
}

void TMDIChild::MvUpDown1UpClick(TObject*)
{
    Chart1->GetLeftAxis()->SetMaximum(Chart1->GetLeftAxis()->GetMaximum() + 1);
}

void TMDIChild::MvUpDown1DownClick(TObject*)
{
    Chart1->GetLeftAxis()->SetMaximum(Chart1->GetLeftAxis()->GetMaximum() - 1);
}

void TMDIChild::MvUpDown2UpClick(TObject*)
{
    Chart1->GetLeftAxis()->SetMinimum(Chart1->GetLeftAxis()->GetMinimum() + 1);
}

void TMDIChild::MvUpDown2DownClick(TObject*)
{
    Chart1->GetLeftAxis()->SetMinimum(Chart1->GetLeftAxis()->GetMinimum() - 1);
}

void TMDIChild::Obrisi1Click(TObject*)
{
    try {
        for (const std::vector<TFastLineSeries*>& series : FSeries)
            for (TFastLineSeries* one : series)
                one->Clear();
    } catch (const std::exception& error) {
        ShowAppMessage(MessageWith(StrOrigSisPoruka, error));
        return;
    }
    std::fill(std::begin(FDecimation), std::end(FDecimation), 1);
    std::fill(std::begin(FPointTick), std::end(FPointTick), 0);
    for (const std::vector<TFastLineSeries*>& series : FSeries)
        SetSamplingPeriod(series, 1);
}

void TMDIChild::Odstampaj1Click(TObject*)
{
    if (!PrintDialog1->Execute())
        return;
    // The printer is the process's: a file chosen for an earlier print must not swallow this one.
    if (!PrintDialog1->GetPrintToFile())
        Printer()->SetFileName("");
    try {
        Chart1->SetPrintMargins(TRect{1, 1, 1, 1});
        Chart1->PrintLandscape();
    } catch (const std::exception& error) {
        ShowAppMessage(ExceptionText(error));
    }
}

void TMDIChild::TabControl1Change(TObject*)
{
    const int tab = TabControl1->GetTabIndex();
    for (int channel = 0; channel < FChannelCount; ++channel)
        for (TFastLineSeries* one : FSeries[static_cast<size_t>(channel)])
            one->SetActive(tab <= 0 || tab == channel + 1);
}
