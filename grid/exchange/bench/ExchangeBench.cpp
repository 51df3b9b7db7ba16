// Writes and reads a 100 x 10,000 string grid (1,000,000 cells of kiln-log texts, some with commas,
// quotes, Cyrillic and line breaks) as delimited text, as the grid's own text file and as its text
// stream, and in the binary cell format (texts only, then with every tenth cell coloured, which gives it
// a record), and prints MB/s for each. Prints figures; asserts nothing. Needs a display or
// QT_QPA_PLATFORM=offscreen. The scratch file goes to the folder given as the first argument, or the
// system's temporary folder.
#include "framework/controls/Forms.h"
#include "framework/core/Classes.h"
#include "grid/core/Rudiviz.h"

#include <chrono>
#include <cstdio>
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

void Measure(const char* name, const AnsiString& file, const std::function<void()>& save,
             const std::function<void()>& load)
{
    Clock::time_point start = Clock::now();
    save();
    const double writeSeconds = Seconds(start);
    const double megabytes = static_cast<double>(std::filesystem::file_size(file)) / 1e6;
    start = Clock::now();
    load();
    const double readSeconds = Seconds(start);
    std::printf("%-18s %7.1f MB  write %7.1f MB/s  read %7.1f MB/s\n", name, megabytes, megabytes / writeSeconds,
                megabytes / readSeconds);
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
    Measure("csv", file, [&] { grid->SaveToCSV(file); }, [&] { target->LoadFromCSV(file); });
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
