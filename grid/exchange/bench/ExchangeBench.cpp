// Writes and reads a 100 x 10,000 string grid (1,000,000 cells of kiln-log texts, some with commas,
// quotes, Cyrillic and line breaks) as delimited text, as the grid's own text file and as its text
// stream, and in the binary cell format (texts only, then with every tenth cell coloured, which gives it
// a record), and prints MB/s for each. The delimited text is measured beside two anchors run on the same
// file in the same run: the sqlite3 shell's .import reading it, and Python's csv module writing its rows
// (read first, untimed); the ratio is anchor time / grid time, so 1 or more means the grid is at least as
// fast. An anchor whose program is missing is reported as such. Prints figures; asserts nothing. Needs a
// display or QT_QPA_PLATFORM=offscreen. The scratch files go to the folder given as the first argument, or
// the system's temporary folder.
#include "framework/controls/Forms.h"
#include "framework/core/Classes.h"
#include "grid/core/Rudiviz.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <filesystem>
#include <functional>
#include <memory>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int Cols = 100;
constexpr int Rows = 10000;

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

AnsiString CellText(int col, int row)
{
    switch ((col + row) % 5) {
    case 0: return std::to_string(20 + (row * 37 + col) % 8000 / 100.0).substr(0, 5);
    case 1: return "Kiln " + std::to_string(col) + ", zone " + std::to_string(row % 7);
    case 2: return "Дуб \"steamed\" " + std::to_string(row);
    case 3: return "line one\r\nline two";
    default: return "T" + std::to_string(row * Cols + col);
    }
}

struct TTimes {
    double Write = 0;
    double Read = 0;
};

TTimes Measure(const char* name, const AnsiString& file, const std::function<void()>& save,
               const std::function<void()>& load)
{
    Clock::time_point start = Clock::now();
    save();
    const double writeSeconds = Seconds(start);
    const double megabytes = static_cast<double>(std::filesystem::file_size(file)) / 1e6;
    start = Clock::now();
    load();
    const double readSeconds = Seconds(start);
    std::printf("%-20s %7.1f MB  write %7.1f MB/s  read %7.1f MB/s\n", name, megabytes, megabytes / writeSeconds,
                megabytes / readSeconds);
    return {writeSeconds, readSeconds};
}

// Seconds the sqlite3 shell takes to .import the file into an in-memory table; negative when it cannot.
double SqliteImport(const AnsiString& file)
{
    const AnsiString command = "sqlite3 :memory: '.mode csv' '.import \"" + file + "\" t' > /dev/null 2>&1";
    const Clock::time_point start = Clock::now();
    const int status = std::system(command.c_str());
    const double seconds = Seconds(start);
    return status == 0 ? seconds : -1;
}

// Seconds Python's csv module takes to write the rows it read (untimed) from the file; negative when it
// cannot run.
double PythonCsvWrite(const AnsiString& file, const std::filesystem::path& folder)
{
    const std::filesystem::path script = folder / "vd-grid-exchange-bench.py";
    const std::filesystem::path result = folder / "vd-grid-exchange-bench.out";
    std::ofstream(script) << "import csv, sys, time\n"
                             "with open(sys.argv[1], newline='', encoding='utf-8') as f:\n"
                             "    rows = list(csv.reader(f))\n"
                             "start = time.perf_counter()\n"
                             "with open(sys.argv[2], 'w', newline='', encoding='utf-8') as f:\n"
                             "    csv.writer(f, lineterminator='\\r\\n').writerows(rows)\n"
                             "print(time.perf_counter() - start)\n";
    const std::filesystem::path written = folder / "vd-grid-exchange-bench.py.csv";
    const AnsiString command = "python3 '" + script.string() + "' '" + file + "' '" + written.string() + "' > '" +
                               result.string() + "' 2>/dev/null";
    const int status = std::system(command.c_str());
    std::ifstream in(result);
    double seconds = -1;
    if (status != 0 || !(in >> seconds))
        seconds = -1;
    std::error_code ignored;
    for (const auto& path : {script, result, written})
        std::filesystem::remove(path, ignored);
    return seconds;
}

void Anchor(const char* what, const char* anchor, double gridSeconds, double anchorSeconds)
{
    if (anchorSeconds < 0) {
        std::printf("  %-6s grid %6.3f s   %-22s not available\n", what, gridSeconds, anchor);
        return;
    }
    std::printf("  %-6s grid %6.3f s   %-22s %6.3f s   ratio %.2fx\n", what, gridSeconds, anchor, anchorSeconds,
                anchorSeconds / gridSeconds);
}

}  // namespace

int main(int argc, char** argv)
{
    Application->Initialize();
    auto form = std::make_unique<TForm>(nullptr);
    auto* grid = new TVedIvuzedOvuv(form.get());
    grid->SetParent(form.get());
    grid->SetColCount(Cols);
    grid->SetRowCount(Rows);
    grid->SetMultilinecells(true);
    for (int r = 0; r < Rows; ++r)
        for (int c = 0; c < Cols; ++c)
            grid->SetCells(c, r, CellText(c, r));
    auto* target = new TVedIvuzedOvuv(form.get());
    target->SetParent(form.get());
    target->SetMultilinecells(true);

    const std::filesystem::path folder = argc > 1 ? std::filesystem::path(argv[1])
                                                  : std::filesystem::temp_directory_path();
    const AnsiString file = (folder / "vd-grid-exchange-bench.tmp").string();
    std::printf("%d x %d cells\n", Cols, Rows);
    const TTimes csv = Measure("csv", file, [&] { grid->SaveToCSV(file); }, [&] { target->LoadFromCSV(file); });
    Anchor("read", "sqlite3 .import", csv.Read, SqliteImport(file));
    Anchor("write", "Python csv writer", csv.Write, PythonCsvWrite(file, folder));
    Measure("native text file", file, [&] { grid->SaveToFile(file); }, [&] { target->LoadFromFile(file); });
    Measure("native text stream", file,
            [&] {
                TFileStream stream(file, fmCreate);
                grid->SaveToStream(&stream);
            },
            [&] {
                TFileStream stream(file, fmOpenRead);
                target->LoadFromStream(&stream);
            });
    Measure("binary cell file", file, [&] { grid->SaveToBinFile(file); }, [&] { target->LoadFromBinFile(file); });
    for (int r = 0; r < Rows; ++r)
        for (int c = r % 10; c < Cols; c += 10)
            grid->SetColors(c, r, static_cast<TColor>(0x102030 + r));
    Measure("binary, 10% records", file, [&] { grid->SaveToBinFile(file); }, [&] { target->LoadFromBinFile(file); });
    std::filesystem::remove(file);
    return 0;
}
