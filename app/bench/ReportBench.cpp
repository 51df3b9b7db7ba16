// Times the reports of a long charge: 30 days with a measurement every 70 s, as the charge recording
// stores them (about 37,000 rows). Each report is opened from the charge list as the user opens it
// (options answered at once), prepared for its preview and written to PDF.
// Beside the text report it prints the yardstick: the same prepared pages drawn straight with the
// toolkit's own PDF writer in a fresh process (this program run again to draw only that, once per round),
// so that the yardstick pays for its first drawing as the report's first opening does. The text report is
// opened several times, each time its PDF written and then the yardstick's in this process too (what the
// first opening was once compared against, printed beside the new ratio so that the change shows); it prints the
// ratios of the median processor times, of the whole (from Open to the PDF written: query, page
// preparation and PDF) and of the PDF alone, to the yardsticks'.
// Prints figures; asserts nothing. Without a display, run it with QT_QPA_PLATFORM=offscreen.
// Arguments (both optional): "text" or "graphic" times only that report (for the peak memory of one
// report, e.g. under /usr/bin/time -v); a folder keeps the PDFs written there for a look at the pages.
// "yardstick" (the fresh process's part) prepares the text report, draws only the yardstick and prints
// its processor time.

#include "app/Datamodule.h"
#include "app/Genizvestaj.h"
#include "app/Reportdlg.h"
#include "language/Ulanguage.h"
#include "controls/unicode/Uktstdctrls.h"
#include "framework/controls/Forms.h"
#include "framework/core/SysUtils.h"
#include "framework/data/ADODB.h"
#include "framework/data/VapordeckSchema.h"
#include "framework/report/QuickRpt.h"
#include "framework/system/process/ChildProcess.h"
#include "framework/testing/TestKit.h"
#include "framework/testing/ToolkitPdf.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace {

using TClock = std::chrono::steady_clock;

double MsSince(TClock::time_point start)
{
    return std::chrono::duration<double, std::milli>(TClock::now() - start).count();
}

// The processor time of the process: on a busy machine the wall clock also counts the waits for a core.
double CpuMsSince(std::clock_t start)
{
    return 1000.0 * static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
}

const TDateTime ChargeStart = EncodeDate(2026, 1, 5) + EncodeTime(6, 0, 0, 0);
constexpr int Days = 30;
constexpr int StepSeconds = 70;

int FillCharge()
{
    TADOConnection* connection = DataModule1->ADOConnection1;
    connection->Execute("INSERT INTO KilnTable (KilnID, Name, DeviceAdr, DeviceType, Active, RegistryNo, Location) "
                        "VALUES (1, 'Komora 1', 11, 0, 1, 'RB-1', 'Pogon')");
    TParameters charge;
    charge.CreateParameter("start", ftDateTime, pdInput, 0, TDbValue::DateTime(ChargeStart));
    charge.CreateParameter("end", ftDateTime, pdInput, 0, TDbValue::DateTime(ChargeStart + Days));
    connection->Execute("INSERT INTO ChargeTable (ChargeID, OperatorID, Comment, StartTime, EndTime, KilnID, Channel, "
                        "Complete) VALUES (1, 1, 'Bukva, 30 dana', :start, :end, 1, 1, 1)",
                        charge);
    TParameters row;
    row.CreateParameter("time", ftDateTime, pdInput, 0, TDbValue());
    row.CreateParameter("ta", ftFloat, pdInput, 0, TDbValue());
    connection->BeginTrans();
    int count = 0;
    for (int second = StepSeconds; second < Days * 86400; second += StepSeconds, ++count) {
        row.ParamByName("time")->SetAsDateTime(ChargeStart + second / 86400.0);
        row.ParamByName("ta")->SetAsFloat(40 + 30 * std::sin(second / 20000.0));
        connection->Execute("INSERT INTO MeasurmentTable (ChargeID, Time, Ta, Ts, Td) VALUES (1, :time, :ta, 70, 35)",
                            row);
    }
    connection->CommitTrans();
    return count;
}

// The text report is opened this many times, and each time its PDF and then the yardstick are
// written, so neither gains from going second (warm caches) and one slow moment of the machine does
// not decide the ratios.
constexpr int Rounds = 5;

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

struct TFigures {
    double Total = 0;   // from the Open button to the PDF written
    double Pdf = 0;     // of which the PDF file
    double TotalCpu = 0;
    double PdfCpu = 0;
    int Pages = 0;
    // Processor time of the yardstick: the same pages with the toolkit's PDF writer alone; 0 without one.
    double ToolkitCpu = 0;
    // The same, drawn first in a fresh process; 0 when that process failed.
    double FreshToolkitCpu = 0;
};

// The yardstick's part of a round: this program run again in the "yardstick" mode, which prints the
// processor time of its one drawing of the pages.
double FreshToolkitCpu(const std::filesystem::path& pdf)
{
    TChildLimits limits;
    limits.TimeoutMs = 600000;
    limits.MemoryBytes = std::size_t(8) << 30;
    const TChildResult result = RunChildProgram(Application->GetExeName(), {"yardstick", pdf.string()}, limits);
    double cpu = 0;
    const size_t at = result.Output.find("yardstick ");
    if (!result.ExitedWith(0) || at == AnsiString::npos || std::sscanf(result.Output.c_str() + at, "yardstick %lf", &cpu) != 1) {
        std::fprintf(stderr, "the yardstick's process %s\n%s", result.Describe(limits).c_str(), result.Errors.c_str());
        return 0;
    }
    return cpu;
}

TFigures Report(TReportDlg& dialog, TUktButton* TGenIzvestajForm::*button, const AnsiString& pdf,
                const AnsiString& toolkitPdf = AnsiString(), bool onlyToolkit = false)
{
    TFigures figures;
    // The time of the yardstick, which the user's report does not take.
    double extra = 0;
    double extraCpu = 0;
    TUiScript script;
    script.OnModal([button](TCustomForm*) { (GenIzvestajForm->*button)->Click(); });
    script.OnModal([&](TCustomForm* preview) {
        TQuickRep* report = dialog.GetReport();
        figures.Pages = report->GetPageCount();
        if (onlyToolkit) {
            const std::clock_t toolkitCpuStart = std::clock();
            WritePagesWithToolkitPdf(*report, toolkitPdf);
            figures.ToolkitCpu = CpuMsSince(toolkitCpuStart);
            preview->SetModalResult(mrCancel);
            return;
        }
        const TClock::time_point start = TClock::now();
        const std::clock_t cpuStart = std::clock();
        TPrinter printer;
        printer.SetPrinterIndex(printer.GetPrinters()->IndexOf(TPrinter::PdfPrinterName));
        printer.SetFileName(pdf);
        report->PrintPages(&printer);
        figures.PdfCpu = CpuMsSince(cpuStart);
        figures.Pdf = MsSince(start);
        if (!toolkitPdf.empty()) {
            const TClock::time_point toolkitStart = TClock::now();
            const std::clock_t toolkitCpuStart = std::clock();
            WritePagesWithToolkitPdf(*report, toolkitPdf);
            figures.ToolkitCpu = CpuMsSince(toolkitCpuStart);
            extra = MsSince(toolkitStart);
            extraCpu = figures.ToolkitCpu;
        }
        preview->SetModalResult(mrCancel);
    });
    const TClock::time_point start = TClock::now();
    const std::clock_t cpuStart = std::clock();
    dialog.OpenBtn->Click();
    figures.Total = MsSince(start) - extra;
    figures.TotalCpu = CpuMsSince(cpuStart) - extraCpu;
    return figures;
}

int Run(const std::filesystem::path& folder, const std::string& only, const std::filesystem::path& output)
{
    Application->Initialize();
    SetActiveLanguage(0);
    CreateVapordeckDatabase(VapordeckDatabasePath(folder.string()));
    DataModule1 = new TDataModule1(nullptr);
    DataModule1->ConnectTo(folder.string());
    const int rows = FillCharge();
    GenIzvestajForm = new TGenIzvestajForm(nullptr);

    TReportDlg dialog(nullptr, 1);
    if (only == "yardstick") {
        const TFigures yardstick = Report(dialog, &TGenIzvestajForm::Button3, AnsiString(), output.string(), true);
        std::printf("yardstick %.3f\n", yardstick.ToolkitCpu);
        delete GenIzvestajForm;
        delete DataModule1;
        DataModule1 = nullptr;
        return 0;
    }
    std::printf("Reports of a %d-day charge with %d measurements (one every %d s), to PDF\n", Days, rows, StepSeconds);
    if (only.empty() || only == "text") {
        std::vector<TFigures> rounds;
        for (int round = 0; round < Rounds; ++round) {
            rounds.push_back(Report(dialog, &TGenIzvestajForm::Button3, (output / "text.pdf").string(),
                                    (output / "text-toolkit.pdf").string()));
            rounds.back().FreshToolkitCpu = FreshToolkitCpu(output / "text-toolkit-fresh.pdf");
        }
        auto median = [&rounds](double TFigures::*figure) {
            std::vector<double> values;
            for (const TFigures& round : rounds)
                values.push_back(round.*figure);
            return Median(values);
        };
        const TFigures& first = rounds.front();
        std::printf("  text report:    %8.0f ms in all, of which the PDF %6.0f ms (%d pages); processor time %6.0f "
                    "and %6.0f ms (the first opening)\n",
                    first.Total, first.Pdf, first.Pages, first.TotalCpu, first.PdfCpu);
        const double toolkit = std::max(median(&TFigures::ToolkitCpu), 1.0);
        std::printf("  opened %d times, each time its PDF and then the same pages with the toolkit's PDF writer alone; "
                    "median processor times: from Open to the PDF written %6.0f ms, the PDF %6.0f ms, the toolkit's "
                    "PDF writer %6.0f ms\n",
                    Rounds, median(&TFigures::TotalCpu), median(&TFigures::PdfCpu), toolkit);
        std::printf("  the text report from Open to the PDF written takes %.2fx the toolkit's PDF writer's processor "
                    "time; its PDF alone %.2fx\n",
                    median(&TFigures::TotalCpu) / toolkit, median(&TFigures::PdfCpu) / toolkit);
        std::vector<double> later;
        for (size_t round = 1; round < rounds.size(); ++round)
            later.push_back(rounds[round].TotalCpu);
        const double fresh = std::max(median(&TFigures::FreshToolkitCpu), 1.0);
        std::printf("  the first opening in the process from Open to the PDF written takes %.2fx the toolkit's PDF "
                    "writer's median processor time in a fresh process (%.0f ms), the later ones (their median) "
                    "%.2fx the toolkit's in the same process\n",
                    first.TotalCpu / fresh, fresh, Median(later) / toolkit);
        std::printf("  (against the toolkit's median in this already warm process, as measured before: the first "
                    "opening %.2fx)\n",
                    first.TotalCpu / toolkit);
        std::printf("  rounds (Open to PDF / PDF / toolkit / toolkit in a fresh process, ms):");
        for (const TFigures& round : rounds)
            std::printf(" %.0f/%.0f/%.0f/%.0f", round.TotalCpu, round.PdfCpu, round.ToolkitCpu, round.FreshToolkitCpu);
        std::printf("\n");
    }
    if (only.empty() || only == "graphic") {
        const TFigures graphic = Report(dialog, &TGenIzvestajForm::Button1, (output / "graphic.pdf").string());
        std::printf("  graphic report: %8.0f ms in all, of which the PDF %6.0f ms (%d page);  processor time %6.0f "
                    "and %6.0f ms\n",
                    graphic.Total, graphic.Pdf, graphic.Pages, graphic.TotalCpu, graphic.PdfCpu);
    }
    delete GenIzvestajForm;
    delete DataModule1;
    DataModule1 = nullptr;
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    std::string only;
    std::filesystem::path output;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "text" || argument == "graphic" || argument == "yardstick")
            only = argument;
        else
            output = argument;
    }
    std::random_device random;
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("vd-report-bench-" + std::to_string(random()));
    std::filesystem::create_directories(folder / "config");
    // The options dialog keeps its series in the settings: this run's stay in its own folder.
    setenv("XDG_CONFIG_HOME", (folder / "config").c_str(), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    int status = 1;
    try {
        if (output.empty())
            output = folder;
        else if (only != "yardstick")
            std::filesystem::create_directories(output);
        status = Run(folder, only, output);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
    }
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    return status;
}
