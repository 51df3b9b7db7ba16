// The grid's XML loader on its own, records as rows or nested (first byte odd): whatever the document
// declares, a refused file leaves the grid as it was.
#include "fuzz/FuzzGrid.h"
#include "fuzz/FuzzTarget.h"

#include "framework/controls/Forms.h"
#include "grid/core/Rudiviz.h"

#include <memory>
#include <vector>

VD_FUZZ_TARGET(grid_xml)
{
    if (size == 0)
        return 0;
    auto form = std::make_unique<TForm>(nullptr);
    auto* grid = new TVedIvuzedOvuv(form.get());
    grid->SetParent(form.get());
    grid->SetCells(1, 1, "kept");
    const std::vector<AnsiString> before = GridSnapshot(grid);
    const AnsiString name = FuzzScratchFolder() + "/grid.xml";
    WriteFuzzFile(name, data + 1, size - 1);
    try {
        grid->LoadFromXML(name, (data[0] & 1) != 0);
    } catch (const Exception&) {
        if (GridSnapshot(grid) != before)
            __builtin_trap();
    }
    return 0;
}
