// The string grid's print settings: the input is the INI file whose section "Print" holds them. A file
// the grid refuses leaves the settings as they were; one it takes lays a page out (counting, and drawing
// page one on a bitmap) without overflow, and saving it and loading that back changes nothing.
#include "fuzz/FuzzTarget.h"

#include "framework/controls/Forms.h"
#include "framework/core/SysUtils.h"
#include "framework/graphics/Graphics.h"
#include "grid/core/Rudiviz.h"

#include <memory>

namespace {

AnsiString SavedPrintSettings(TVedIvuzedOvuv* grid, const AnsiString& file)
{
    DeleteFile(file);
    grid->SavePrintSettings(file, "Print");
    AnsiString bytes;
    ReadFileBytes(file, bytes);
    return bytes;
}

}  // namespace

VD_FUZZ_TARGET(grid_print_settings)
{
    auto form = std::make_unique<TForm>(nullptr);
    auto* grid = new TVedIvuzedOvuv(form.get());
    grid->SetParent(form.get());
    grid->SetColCount(3);
    grid->SetRowCount(4);
    grid->SetCells(1, 1, "cell");
    grid->SetCells(2, 2, "two\nlines");
    const AnsiString folder = FuzzScratchFolder();
    const AnsiString name = folder + "/print.ini";
    const AnsiString before = SavedPrintSettings(grid, folder + "/before.ini");
    WriteFuzzFile(name, data, size);
    try {
        grid->LoadPrintSettings(name, "Print");
    } catch (const Exception&) {
        if (SavedPrintSettings(grid, folder + "/after.ini") != before)
            __builtin_trap();
        return 0;
    }
    TBitmap page;
    page.SetSize(200, 280);
    grid->PrintDraw(page.GetCanvas(), TRect(0, 0, 200, 280));
    const AnsiString taken = SavedPrintSettings(grid, folder + "/taken.ini");
    grid->LoadPrintSettings(folder + "/taken.ini", "Print");
    if (SavedPrintSettings(grid, folder + "/again.ini") != taken)
        __builtin_trap();
    return 0;
}
