// Loads a workbook of 4,000,000 cells (40 columns x 100,000 rows of numbers and short texts) into a
// string grid and prints the file's size, the seconds and the process's peak memory. Prints figures;
// asserts nothing. Needs a display or QT_QPA_PLATFORM=offscreen. The workbook goes to the folder given as
// the first argument, or the system's temporary folder. With "load" as the second argument a workbook
// left there by an earlier run with "write" is loaded in a fresh process, so the peak is the load's own.
#include "framework/controls/Forms.h"
#include "framework/core/OfficeFiles.h"
#include "grid/core/Rudiviz.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int Cols = 40;
constexpr int Rows = 100000;

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

// The process's peak resident memory in MB since the last reset.
double PeakMegabytes()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with("VmHWM:"))
            return std::stod(line.substr(6)) / 1024.0;
    return 0;
}

void ResetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

void WriteBenchWorkbook(const AnsiString& file)
{
    std::vector<std::vector<AnsiString>> rows(Rows);
    for (int row = 0; row < Rows; ++row)
        for (int col = 0; col < Cols; ++col)
            rows[static_cast<size_t>(row)].push_back(col % 2 ? std::to_string(row * Cols + col) : "K" + std::to_string(row % 977));
    const Clock::time_point start = Clock::now();
    WriteWorkbook(file, "Log", 1, rows);
    std::printf("write   %d cells  %7.1f MB  %6.1f s\n", Rows * Cols, static_cast<double>(std::filesystem::file_size(file)) / 1e6,
                Seconds(start));
}

}  // namespace

int main(int argc, char** argv)
{
    Application->Initialize();
    const std::filesystem::path folder = argc > 1 ? std::filesystem::path(argv[1]) : std::filesystem::temp_directory_path();
    const AnsiString file = (folder / "vd-workbook-bench.xlsx").string();
    const std::string mode = argc > 2 ? argv[2] : "";

    if (mode != "load") {
        WriteBenchWorkbook(file);
        if (mode == "write")
            return 0;
    }

    auto form = std::make_unique<TForm>(nullptr);
    auto* grid = new TVedIvuzedOvuv(form.get());
    grid->SetParent(form.get());
    ResetPeak();
    const double before = PeakMegabytes();
    const Clock::time_point start = Clock::now();
    grid->LoadFromXLS(file);
    std::printf("load    %d x %d grid  %6.1f s  peak %7.1f MB (before %6.1f MB)\n", grid->GetColCount(), grid->GetRowCount(),
                Seconds(start), PeakMegabytes(), before);
    std::filesystem::remove(file.c_str());
    return 0;
}
