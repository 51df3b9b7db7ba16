// Legacy workbooks (.xls) loaded into the grid: the sheet list, the active sheet, or a named one. The
// reader runs in a child process; whatever it meets, the grid is either loaded or left as it was.
#include "fuzz/FuzzGrid.h"
#include "fuzz/FuzzTarget.h"

#include "framework/controls/Forms.h"
#include "grid/core/Rudiviz.h"

#include <memory>
#include <vector>

VD_FUZZ_TARGET(xls_workbook)
{
    if (size == 0)
        return 0;
    auto form = std::make_unique<TForm>(nullptr);
    auto* grid = new TVedIvuzedOvuv(form.get());
    grid->SetParent(form.get());
    grid->SetCells(1, 1, "kept");
    const std::vector<AnsiString> before = GridSnapshot(grid);
    const AnsiString name = FuzzScratchFolder() + "/book.xls";
    WriteFuzzFile(name, data + 1, size - 1);
    try {
        switch (data[0] % 3) {
        case 0: delete grid->GetXLSSheets(name); break;
        case 1: grid->LoadFromXLS(name); break;
        default: grid->LoadFromXLSSheet(name, "Other"); break;
        }
    } catch (const Exception&) {
        if (GridSnapshot(grid) != before)
            __builtin_trap();
    }
    return 0;
}
