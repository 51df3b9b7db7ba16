// Lays out and prints a 100,000-row string grid (five columns of kiln-log texts) to a PDF file and prints
// the seconds for counting the pages, for the whole job and the pages per second. Prints figures; asserts
// nothing. Needs a display or QT_QPA_PLATFORM=offscreen. The PDF goes to the folder given as the first
// argument, or the system's temporary folder, and is removed at the end.
#include "framework/controls/Forms.h"
#include "framework/controls/Printers.h"
#include "grid/core/Rudiviz.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int Cols = 5;
constexpr int Rows = 100000;

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

}  // namespace

int main(int argc, char** argv)
{
    Application->Initialize();
    const std::filesystem::path folder = argc > 1 ? std::filesystem::path(argv[1]) : std::filesystem::temp_directory_path();
    const AnsiString pdf = (folder / "vd-print-bench.pdf").string();

    auto form = std::make_unique<TForm>(nullptr);
    auto* grid = new TVedIvuzedOvuv(form.get());
    grid->SetParent(form.get());
    grid->SetColCount(Cols);
    grid->SetRowCount(Rows + 1);
    grid->SetCells(0, 0, "No");
    grid->SetCells(1, 0, "Kiln");
    grid->SetCells(2, 0, "Charge");
    grid->SetCells(3, 0, "Temperature");
    grid->SetCells(4, 0, "Note");
    for (int r = 1; r <= Rows; ++r) {
        grid->SetCells(0, r, IntToStr(r));
        grid->SetCells(1, r, "Kiln " + IntToStr(r % 12 + 1));
        grid->SetCells(2, r, "K" + IntToStr(100000 + r));
        grid->SetCells(3, r, IntToStr(60 + r % 35) + "." + IntToStr(r % 10));
        grid->SetCells(4, r, r % 3 ? AnsiString("steamed") : AnsiString("beech, 42 mm"));
    }
    TPrintSettings* settings = grid->GetPrintSettings();
    settings->PageNr = ppBottomRight;
    settings->Title = ppTopLeft;
    settings->TitleText = "Steaming log";
    settings->RepeatFixedRows = true;

    TPrinter* printer = Printer();
    printer->SetPrinterIndex(printer->GetPrinters()->GetCount() - 1);
    printer->SetFileName(pdf);

    double countSeconds = 0;
    Clock::time_point jobStart;
    grid->OnPrintStart = [&](TObject*, int, int&, int&) { countSeconds = Seconds(jobStart); };
    jobStart = Clock::now();
    grid->Print();
    const double jobSeconds = Seconds(jobStart);
    const int pages = grid->GetPrintPageCount();
    const double megabytes = static_cast<double>(std::filesystem::file_size(pdf.c_str())) / 1e6;
    std::printf("%d rows x %d columns: %d pages, %.1f MB of PDF\n", Rows, Cols, pages, megabytes);
    std::printf("layout (counting pass) %7.2f s\n", countSeconds);
    std::printf("whole job              %7.2f s  (%.0f pages/s)\n", jobSeconds, pages / jobSeconds);
    std::filesystem::remove(pdf.c_str());
    return 0;
}
