// The grid's XML loader on its own, records as rows or nested (first byte odd): whatever the document
// declares, a refused file leaves the grid as it was.
#include "fuzz/FuzzTarget.h"

#include "framework/controls/Forms.h"
#include "grid/core/Rudiviz.h"

#include <memory>
#include <vector>

namespace {

std::vector<AnsiString> Snapshot(TVedIvuzedOvuv* grid)
{
    std::vector<AnsiString> cells{std::to_string(grid->GetColCount()) + "," + std::to_string(grid->GetRowCount())};
    for (int r = 0; r < grid->GetRowCount(); ++r)
        for (int c = 0; c < grid->GetColCount(); ++c)
            cells.push_back(grid->GetCells(c, r));
    return cells;
}

}  // namespace

VD_FUZZ_TARGET(grid_xml)
{
    if (size == 0)
        return 0;
    auto form = std::make_unique<TForm>(nullptr);
    auto* grid = new TVedIvuzedOvuv(form.get());
    grid->SetParent(form.get());
    grid->SetCells(1, 1, "kept");
    const std::vector<AnsiString> before = Snapshot(grid);
    const AnsiString name = FuzzScratchFolder() + "/grid.xml";
    WriteFuzzFile(name, data + 1, size - 1);
    try {
        grid->LoadFromXML(name, (data[0] & 1) != 0);
    } catch (const Exception&) {
        if (Snapshot(grid) != before)
            __builtin_trap();
    }
    return 0;
}
