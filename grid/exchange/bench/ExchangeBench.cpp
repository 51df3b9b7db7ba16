// Writes and reads a 100 x 10,000 string grid (1,000,000 cells of kiln-log texts, some with commas,
// quotes, Cyrillic and line breaks) as delimited text, as the grid's own text file and as its text
// stream, and in the binary cell format (texts only, then with every tenth cell coloured, which gives it
// a record), and prints MB/s for each. The delimited text is measured beside two anchors run on the same
// file in the same run: the sqlite3 shell's .import reading it, and Python's csv module writing its rows
// (read first, untimed); the ratio is anchor time / grid time, so 1 or more means the grid is at least as
// fast. The delimited text and its anchors are measured in turns, as many rounds as the second argument
// says (3 unless given). Each round of the grid runs in a process of its own, as each anchor does: a
// load into memory the process has already used and freed skips the first touch of every page, which
// costs more than the parsing itself on a virtual machine, so a second load in one process would not
// measure what a user's first load costs. Every round is printed, then the median ratios, since a machine
// shared with other work moves single figures a lot. An anchor whose program is missing is reported as
// such. Then a small grid of 10,000 cells saved as delimited text beside Python's csv module saving the same
// rows the same safe way (temporary file, flushed to the disk, renamed, folder flushed); and 100 MB of
// delimited text read with the delimiter detected, as one line and as the same fields
// in ordinary lines, each load in a process of its own. Prints figures; asserts nothing. Needs a display or QT_QPA_PLATFORM=offscreen. The scratch files
// go to the folder given as the first argument, or the system's temporary folder; "small" after the rounds
// runs the small grid's saves alone, "twice" loads the delimited text twice in each of that many processes
// (the first load of a process beside a second).
#include "framework/controls/Forms.h"
#include "framework/core/Classes.h"
#include "grid/core/Rudiviz.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <vector>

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
    std::printf("%-20s %7.1f MB  write %7.1f MB/s  read %7.1f MB/s\n", name, megabytes, megabytes / writeSeconds,
                megabytes / readSeconds);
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

// Runs a timing script with python3 and answers the seconds it printed (negative when it could not run);
// the script, its output and the file it wrote go afterwards.
double RunPythonTiming(const std::filesystem::path& script, const AnsiString& arguments,
                       const std::filesystem::path& result, const std::filesystem::path& written)
{
    const AnsiString command = "python3 '" + script.string() + "' " + arguments + " > '" + result.string() + "' 2>/dev/null";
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
    return RunPythonTiming(script, "'" + file + "' '" + written.string() + "'", result, written);
}

// Prints one round's figures and returns the ratio anchor / grid (negative when the anchor cannot run).
double Anchor(const char* what, const char* anchor, double gridSeconds, double anchorSeconds)
{
    if (anchorSeconds < 0) {
        std::printf("  %-6s grid %7.4f s   %-22s not available\n", what, gridSeconds, anchor);
        return -1;
    }
    std::printf("  %-6s grid %7.4f s   %-22s %7.4f s   ratio %.2fx\n", what, gridSeconds, anchor, anchorSeconds,
                anchorSeconds / gridSeconds);
    return anchorSeconds / gridSeconds;
}

void PrintMedian(const char* what, std::vector<double> ratios)
{
    std::erase_if(ratios, [](double ratio) { return ratio < 0; });
    if (ratios.empty())
        return;
    std::sort(ratios.begin(), ratios.end());
    std::printf("  %-6s median ratio %.2fx over %zu rounds (lowest %.2fx, highest %.2fx)\n", what,
                ratios[ratios.size() / 2], ratios.size(), ratios.front(), ratios.back());
}

// The grid filled with the benchmark's texts.
TVedIvuzedOvuv* FilledGrid(TForm* form)
{
    auto* grid = new TVedIvuzedOvuv(form);
    grid->SetParent(form);
    grid->SetColCount(Cols);
    grid->SetRowCount(Rows);
    grid->SetMultilinecells(true);
    for (int r = 0; r < Rows; ++r)
        for (int c = 0; c < Cols; ++c)
            grid->SetCells(c, r, CellText(c, r));
    return grid;
}

TVedIvuzedOvuv* EmptyGrid(TForm* form)
{
    auto* grid = new TVedIvuzedOvuv(form);
    grid->SetParent(form);
    grid->SetMultilinecells(true);
    return grid;
}

// One round of the delimited text in this process: the seconds of the save and of the load into a new
// grid, written to the result file.
int DelimitedRound(const AnsiString& file, const std::filesystem::path& result)
{
    auto form = std::make_unique<TForm>(nullptr);
    TVedIvuzedOvuv* grid = FilledGrid(form.get());
    TVedIvuzedOvuv* target = EmptyGrid(form.get());
    Clock::time_point start = Clock::now();
    grid->SaveToCSV(file);
    const double writeSeconds = Seconds(start);
    start = Clock::now();
    target->LoadFromCSV(file);
    const double readSeconds = Seconds(start);
    std::ofstream(result) << writeSeconds << ' ' << readSeconds << '\n';
    return 0;
}

// Runs one round of the delimited text in a new process of this program; false when it failed.
bool RunDelimitedRound(const std::filesystem::path& self, const AnsiString& file,
                       const std::filesystem::path& folder, TTimes& times)
{
    const std::filesystem::path result = folder / "vd-grid-exchange-bench.round";
    const AnsiString command = "'" + self.string() + "' --delimited-round '" + file + "' '" + result.string() +
                               "' > /dev/null 2>&1";
    const int status = std::system(command.c_str());
    std::ifstream in(result);
    const bool read = status == 0 && static_cast<bool>(in >> times.Write >> times.Read);
    in.close();
    std::error_code ignored;
    std::filesystem::remove(result, ignored);
    return read;
}

// Seconds one safe save of the rows of the file takes with Python's csv module, as the grid saves (a temporary
// file beside the target, written, flushed to the disk, renamed over the target, the folder flushed), over
// `saves` saves; negative when it cannot run.
double PythonSafeSave(const AnsiString& file, const std::filesystem::path& folder, int saves)
{
    const std::filesystem::path script = folder / "vd-grid-exchange-bench-safe.py";
    const std::filesystem::path result = folder / "vd-grid-exchange-bench-safe.out";
    const std::filesystem::path target = folder / "vd-grid-exchange-bench-safe.csv";
    std::ofstream(script) << "import csv, os, sys, tempfile, time\n"
                             "with open(sys.argv[1], newline='', encoding='utf-8') as f:\n"
                             "    rows = list(csv.reader(f))\n"
                             "target, saves = sys.argv[2], int(sys.argv[3])\n"
                             "folder = os.path.dirname(target)\n"
                             "start = time.perf_counter()\n"
                             "for _ in range(saves):\n"
                             "    fd, temporary = tempfile.mkstemp(dir=folder)\n"
                             "    with os.fdopen(fd, 'w', newline='', encoding='utf-8') as f:\n"
                             "        csv.writer(f, lineterminator='\\r\\n').writerows(rows)\n"
                             "        f.flush()\n"
                             "        os.fsync(f.fileno())\n"
                             "    os.replace(temporary, target)\n"
                             "    d = os.open(folder, os.O_RDONLY)\n"
                             "    os.fsync(d)\n"
                             "    os.close(d)\n"
                             "print((time.perf_counter() - start) / saves)\n";
    return RunPythonTiming(script, "'" + file + "' '" + target.string() + "' " + std::to_string(saves), result, target);
}

// A small grid (100 x 100 cells of the same texts) saved as delimited text again and again, beside Python's
// csv module saving the same rows with the same safe save, in turns.
void SmallGridSaves(const AnsiString& file, const std::filesystem::path& folder, int rounds)
{
    constexpr int SmallCols = 100;
    constexpr int SmallRows = 100;
    constexpr int Saves = 200;
    auto form = std::make_unique<TForm>(nullptr);
    TVedIvuzedOvuv* grid = EmptyGrid(form.get());
    grid->SetColCount(SmallCols);
    grid->SetRowCount(SmallRows);
    for (int r = 0; r < SmallRows; ++r)
        for (int c = 0; c < SmallCols; ++c)
            grid->SetCells(c, r, CellText(c, r));
    std::printf("%d x %d cells saved as delimited text, %d saves a round, each written whole and flushed\n",
                SmallCols, SmallRows, Saves);
    std::vector<double> ratios;
    for (int round = 0; round < rounds; ++round) {
        const Clock::time_point start = Clock::now();
        for (int i = 0; i < Saves; ++i)
            grid->SaveToCSV(file);
        const double gridSeconds = Seconds(start) / Saves;
        ratios.push_back(Anchor("save", "Python csv, same save", gridSeconds, PythonSafeSave(file, folder, Saves)));
    }
    PrintMedian("save", ratios);
    std::filesystem::remove(file);
}

// One load of a delimited file with the delimiter detected, in this process: its seconds into the result
// file.
int LoadRound(const AnsiString& file, const std::filesystem::path& result)
{
    auto form = std::make_unique<TForm>(nullptr);
    TVedIvuzedOvuv* target = EmptyGrid(form.get());
    const Clock::time_point start = Clock::now();
    target->LoadFromCSV(file);
    const double seconds = Seconds(start);
    std::ofstream(result) << seconds << '\n';
    return 0;
}

// The file loaded into one grid and then into a second in the same process: the first load touches fresh
// memory, the second memory the first's reading gave back. Both seconds into the result file.
int LoadTwiceRound(const AnsiString& file, const std::filesystem::path& result)
{
    auto form = std::make_unique<TForm>(nullptr);
    TVedIvuzedOvuv* first = EmptyGrid(form.get());
    TVedIvuzedOvuv* second = EmptyGrid(form.get());
    Clock::time_point start = Clock::now();
    first->LoadFromCSV(file);
    const double firstSeconds = Seconds(start);
    start = Clock::now();
    second->LoadFromCSV(file);
    const double secondSeconds = Seconds(start);
    std::ofstream(result) << firstSeconds << ' ' << secondSeconds << '\n';
    return 0;
}

// The 1,000,000-cell delimited file loaded twice in each of `rounds` fresh processes.
void LoadsTwice(const std::filesystem::path& self, const AnsiString& file, const std::filesystem::path& folder,
                int rounds)
{
    {
        auto form = std::make_unique<TForm>(nullptr);
        FilledGrid(form.get())->SaveToCSV(file);
    }
    const std::filesystem::path result = folder / "vd-grid-exchange-bench.round";
    std::printf("%d x %d cells of delimited text loaded twice in one process\n", Cols, Rows);
    for (int round = 0; round < rounds; ++round) {
        const AnsiString command =
            "'" + self.string() + "' --load-twice '" + file + "' '" + result.string() + "' > /dev/null 2>&1";
        const int status = std::system(command.c_str());
        std::ifstream in(result);
        double first = 0, second = 0;
        if (status == 0 && (in >> first >> second))
            std::printf("  first load %.3f s, second %.3f s, %.2fx\n", first, second, first / second);
        else
            std::printf("  round %d failed\n", round + 1);
    }
    std::error_code ignored;
    std::filesystem::remove(result, ignored);
    std::filesystem::remove(file, ignored);
}

// Seconds one load of the file takes in a new process of this program; negative when it failed.
double RunLoadRound(const std::filesystem::path& self, const AnsiString& file, const std::filesystem::path& folder)
{
    const std::filesystem::path result = folder / "vd-grid-exchange-bench.round";
    const AnsiString command =
        "'" + self.string() + "' --load-round '" + file + "' '" + result.string() + "' > /dev/null 2>&1";
    const int status = std::system(command.c_str());
    std::ifstream in(result);
    double seconds = -1;
    if (status != 0 || !(in >> seconds))
        seconds = -1;
    in.close();
    std::error_code ignored;
    std::filesystem::remove(result, ignored);
    return seconds;
}

// 100 MB of delimited text read with the delimiter detected (the grid's default): as one line of 50,000
// fields, as one line that is one field, and as the same fields in 5,000 lines of ten.
void LongLines(const std::filesystem::path& self, const AnsiString& file, const std::filesystem::path& folder)
{
    constexpr int Fields = 50000;
    constexpr int PerLine = 10;
    AnsiString field;
    while (field.size() < 2000)
        field += "kiln 3 zone " + std::to_string(field.size() % 7) + " steamed 118.4 C ";
    struct Shape {
        const char* what;
        char between;  // after each field but the last of a line
        int perLine;
    } shapes[] = {{"one line of 50,000 fields", ',', Fields}, {"one line, one field", 'x', Fields},
                  {"5,000 lines of 10 fields", ',', PerLine}};
    std::printf("100 MB of delimited text, delimiter detected\n");
    for (const Shape& shape : shapes) {
        {
            std::ofstream out(file, std::ios::binary);
            for (int k = 0; k < Fields; ++k) {
                out << field;
                if (k % 2 == 0 && shape.between == ',')
                    out << '-';  // another candidate, fewer than the commas
                out << ((k + 1) % shape.perLine == 0 ? AnsiString("\r\n") : AnsiString(1, shape.between));
            }
        }
        const double megabytes = static_cast<double>(std::filesystem::file_size(file)) / 1e6;
        const double seconds = RunLoadRound(self, file, folder);
        if (seconds < 0)
            std::printf("  %-28s %7.1f MB  failed\n", shape.what, megabytes);
        else
            std::printf("  %-28s %7.1f MB  read %7.1f MB/s\n", shape.what, megabytes, megabytes / seconds);
    }
    std::filesystem::remove(file);
}

}  // namespace

int main(int argc, char** argv)
{
    Application->Initialize();
    if (argc == 4 && AnsiString(argv[1]) == "--delimited-round")
        return DelimitedRound(argv[2], argv[3]);
    if (argc == 4 && AnsiString(argv[1]) == "--load-round")
        return LoadRound(argv[2], argv[3]);
    if (argc == 4 && AnsiString(argv[1]) == "--load-twice")
        return LoadTwiceRound(argv[2], argv[3]);

    const std::filesystem::path self = std::filesystem::absolute(argv[0]);
    const std::filesystem::path folder = argc > 1 ? std::filesystem::path(argv[1])
                                                  : std::filesystem::temp_directory_path();
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    const AnsiString file = (folder / "vd-grid-exchange-bench.tmp").string();
    // "small" as the third argument measures the small grid's saves alone, "twice" the loads twice in a process.
    if (argc > 3 && AnsiString(argv[3]) == "small") {
        SmallGridSaves(file, folder, rounds);
        return 0;
    }
    if (argc > 3 && AnsiString(argv[3]) == "twice") {
        LoadsTwice(self, file, folder, rounds);
        return 0;
    }
    std::printf("%d x %d cells\n", Cols, Rows);
    std::vector<double> readRatios;
    std::vector<double> writeRatios;
    for (int round = 0; round < rounds; ++round) {
        TTimes csv;
        if (!RunDelimitedRound(self, file, folder, csv)) {
            std::printf("csv round %d failed\n", round + 1);
            return 1;
        }
        const double megabytes = static_cast<double>(std::filesystem::file_size(file)) / 1e6;
        std::printf("%-20s %7.1f MB  write %7.1f MB/s  read %7.1f MB/s\n", "csv", megabytes,
                    megabytes / csv.Write, megabytes / csv.Read);
        readRatios.push_back(Anchor("read", "sqlite3 .import", csv.Read, SqliteImport(file)));
        writeRatios.push_back(Anchor("write", "Python csv writer", csv.Write, PythonCsvWrite(file, folder)));
    }
    PrintMedian("read", readRatios);
    PrintMedian("write", writeRatios);

    auto form = std::make_unique<TForm>(nullptr);
    TVedIvuzedOvuv* grid = FilledGrid(form.get());
    TVedIvuzedOvuv* target = EmptyGrid(form.get());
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
    SmallGridSaves(file, folder, rounds);
    LongLines(self, file, folder);
    return 0;
}
