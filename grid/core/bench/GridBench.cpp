// A 1,000 x 1,000 string grid on a form: how many cells a second the program can set, how long a full
// repaint of a screen of cells takes (the grid drawn into a bitmap the size of a 1280 x 1024 screen), and
// the memory one cell costs; and how long the string grid object with all its parts takes to be made,
// filled as the report dialog fills it and freed; a full repaint of a 1920 x 1080 string grid of markup
// cells and of plain text cells; and the repaint of one 1 MB cell without a space, wrapped at its width.
// Prints figures; asserts nothing. Needs a display or QT_QPA_PLATFORM=offscreen. With the argument
// --plain-string-grid only the string grid's full-HD repaint of plain text cells runs (for a profiler).
#include "framework/controls/Forms.h"
#include "framework/controls/Grids.h"
#include "grid/core/Rudiviz.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <memory>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int Cols = 1000;
constexpr int Rows = 1000;

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

// The resident memory of the process in bytes (Linux /proc), 0 when it cannot be read.
long long ResidentBytes()
{
    std::ifstream statm("/proc/self/statm");
    long long pages = 0, resident = 0;
    if (!(statm >> pages >> resident))
        return 0;
    return resident * 4096;
}

}  // namespace

int main(int argc, char** argv)
{
    const bool stringGridOnly = argc > 1 && std::string(argv[1]) == "--plain-string-grid";
    Application->Initialize();
    auto form = std::make_unique<TForm>(nullptr);
    form->SetBounds(0, 0, 1280, 1024);
    auto* grid = new TStringGrid(form.get());
    grid->SetParent(form.get());
    grid->SetAlign(alClient);
    grid->SetColCount(Cols);
    grid->SetRowCount(Rows);
    form->Show();

    // Texts of the kind a kiln log holds, made beforehand so only the grid is timed.
    std::vector<AnsiString> texts;
    for (int i = 0; i < Rows; ++i)
        texts.push_back(FormatFloat("0.00", 20.0 + (i * 37 % 8000) / 100.0));

    if (!stringGridOnly) {
        const long long before = ResidentBytes();
        const Clock::time_point fill = Clock::now();
        for (int col = 0; col < Cols; ++col)
            for (int row = 0; row < Rows; ++row)
                grid->SetCells(col, row, texts[static_cast<size_t>(row)]);
        const double fillSeconds = Seconds(fill);
        const long long after = ResidentBytes();
        const double cells = static_cast<double>(Cols) * Rows;
        std::printf("cells set: %.0f cells/s (%.0f ms for %d x %d)\n", cells / fillSeconds, fillSeconds * 1000, Cols, Rows);

        // Overwriting cells that exist already: no store growth.
        const Clock::time_point rewrite = Clock::now();
        for (int col = 0; col < Cols; ++col)
            for (int row = 0; row < Rows; ++row)
                grid->SetCells(col, row, texts[static_cast<size_t>((row + 1) % Rows)]);
        std::printf("cells overwritten: %.0f cells/s\n", cells / Seconds(rewrite));

        TBitmap screen;
        screen.SetWidth(1280);
        screen.SetHeight(1024);
        const int shownCells = (grid->GetVisibleColCount() + grid->GetFixedCols()) * (grid->GetVisibleRowCount() + grid->GetFixedRows());
        grid->PaintTo(screen.GetCanvas(), 0, 0);   // fonts and caches warm
        constexpr int Repaints = 20;
        const Clock::time_point paint = Clock::now();
        for (int i = 0; i < Repaints; ++i) {
            grid->SetTopRow(1 + i * 37);
            grid->SetLeftCol(1 + i * 11);
            grid->PaintTo(screen.GetCanvas(), 0, 0);
        }
        const double paintSeconds = Seconds(paint) / Repaints;
        std::printf("full repaint: %.2f ms for a 1280 x 1024 screen of about %d cells (%.0f repaints/s)\n",
                    paintSeconds * 1000, shownCells, 1 / paintSeconds);

        std::printf("memory: %.1f bytes per cell resident (%zu cell slots of %zu bytes each in the store)\n",
                    before > 0 ? static_cast<double>(after - before) / cells : 0.0, grid->Store().CellSlots(),
                    TGridCellStore::CellBytes);

        // The report dialog's grid: made on its form, two columns of sixteen series with their colours, freed.
        constexpr int Grids = 200;
        const Clock::time_point made = Clock::now();
        for (int i = 0; i < Grids; ++i) {
            auto* series = new TVedIvuzedOvuv(form.get());
            series->SetParent(form.get());
            series->SetColCount(2);
            series->SetRowCount(17);
            series->GetColumnHeaders()->Add("Name/description");
            series->GetColumnHeaders()->Add("Color");
            for (int row = 1; row < 17; ++row) {
                series->SetCellEx(0, row, texts[static_cast<size_t>(row)]);
                series->SetColors(1, row, static_cast<TColor>(row * 0x0F0F0F));
            }
            delete series;
        }
        std::printf("string grid object: %.3f ms to make, fill with 16 coloured series and free\n",
                    Seconds(made) * 1000 / Grids);
    }

    // A full-HD screen of string-grid cells, painted with everything a cell goes through (visual
    // properties, the colour question, text kind, borders), once of markup and once of plain text.
    form->SetBounds(0, 0, 1920, 1080);
    auto* cellsGrid = new TVedIvuzedOvuv(form.get());
    cellsGrid->SetParent(form.get());
    cellsGrid->SetBounds(0, 0, 1920, 1080);
    cellsGrid->SetColCount(40);
    cellsGrid->SetRowCount(80);
    TBitmap fullHd;
    fullHd.SetWidth(1920);
    fullHd.SetHeight(1080);
    auto timeRepaint = [&](const char* what) {
        cellsGrid->PaintTo(fullHd.GetCanvas(), 0, 0);
        constexpr int Passes = 10;
        const Clock::time_point start = Clock::now();
        for (int i = 0; i < Passes; ++i)
            cellsGrid->PaintTo(fullHd.GetCanvas(), 0, 0);
        const double ms = Seconds(start) * 1000 / Passes;
        const int shown = (cellsGrid->GetVisibleColCount() + 1) * (cellsGrid->GetVisibleRowCount() + 1);
        std::printf("string grid full repaint, 1920 x 1080, %s cells: %.2f ms for about %d cells (%s one 16 ms frame)\n",
                    what, ms, shown, ms < 16 ? "within" : "over");
    };
    if (!stringGridOnly) {
        for (int col = 1; col < 40; ++col)
            for (int row = 1; row < 80; ++row)
                cellsGrid->SetCellEx(col, row, "<b>" + texts[static_cast<size_t>(row)] + "</b> <font color=\"clRed\">C</font>");
        timeRepaint("markup");
    }
    for (int col = 1; col < 40; ++col)
        for (int row = 1; row < 80; ++row)
            cellsGrid->SetCellEx(col, row, texts[static_cast<size_t>(row)]);
    timeRepaint("plain text");

    delete cellsGrid;
    if (!stringGridOnly) {
        // One cell of 1 MB without a space, wrapped at its width: every repaint breaks it into lines.
        auto* longGrid = new TVedIvuzedOvuv(form.get());
        longGrid->SetParent(form.get());
        longGrid->SetBounds(0, 0, 640, 480);
        longGrid->SetColCount(3);
        longGrid->SetRowCount(3);
        longGrid->SetColWidths(1, 120);
        longGrid->SetRowHeights(1, 300);
        longGrid->SetWordWrap(true);
        longGrid->SetCellEx(1, 1, AnsiString(1u << 20, 'x'));
        TBitmap small;
        small.SetWidth(640);
        small.SetHeight(480);
        const Clock::time_point first = Clock::now();
        longGrid->PaintTo(small.GetCanvas(), 0, 0);
        const double firstMs = Seconds(first) * 1000;
        const Clock::time_point again = Clock::now();
        constexpr int Passes = 5;
        for (int i = 0; i < Passes; ++i)
            longGrid->PaintTo(small.GetCanvas(), 0, 0);
        std::printf("one 1 MB unbroken cell wrapped at 120 pixels: %.1f ms the first repaint, %.1f ms each after\n",
                    firstMs, Seconds(again) * 1000 / Passes);
        delete longGrid;
    }
    if (!stringGridOnly) {
        // The floor the canvas sets: the framework's own string grid, same screen, same texts.
        grid->SetBounds(0, 0, 1920, 1080);
        grid->SetTopRow(1);
        grid->SetLeftCol(1);
        grid->PaintTo(fullHd.GetCanvas(), 0, 0);
        const Clock::time_point floorStart = Clock::now();
        for (int i = 0; i < 10; ++i)
            grid->PaintTo(fullHd.GetCanvas(), 0, 0);
        std::printf("framework string grid full repaint, 1920 x 1080, plain text cells: %.2f ms\n",
                    Seconds(floorStart) * 1000 / 10);
    }
    return 0;
}
