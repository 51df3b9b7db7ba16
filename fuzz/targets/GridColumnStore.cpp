// The column store of both grids: the input is the store's file, an INI file or the settings store
// (bit 0 of the first byte), read by a string grid or a column grid (bit 1). The grid takes widths and
// order when its window is made and when asked; whatever it took, its widths stay within what a column
// can be, and what it saves it reads back.
#include "fuzz/FuzzTarget.h"

#include "framework/controls/Forms.h"
#include "framework/controls/GridLimits.h"
#include "framework/core/SysUtils.h"
#include "framework/system/Registry.h"
#include "grid/core/Rudiviz.h"
#include "grid/exchange/ColumnGrid.h"

#include <cstdlib>
#include <memory>
#include <vector>

namespace {

std::vector<int> ColumnStoreWidths(TVedIvuzedOvuv* grid)
{
    std::vector<int> widths;
    for (int c = 0; c < grid->GetColCount(); ++c)
        widths.push_back(grid->GetColWidths(c));
    return widths;
}

TVedIvuzedOvuv* MakeColumnStoreGrid(TForm* form, bool columnGrid, bool iniFile, const AnsiString& key)
{
    TVedIvuzedOvuv* grid = nullptr;
    if (columnGrid) {
        auto* columns = new TVedIvaradIrur(form);
        for (int c = 0; c < 4; ++c)
            columns->GetColumns()->Add();
        grid = columns;
    } else {
        grid = new TVedIvuzedOvuv(form);
        grid->SetColCount(4);
    }
    grid->GetColumnSize()->Location = iniFile ? clIniFile : clRegistry;
    grid->GetColumnSize()->Key = key;
    grid->GetColumnSize()->Section = "Grid";
    grid->GetColumnSize()->Save = true;
    grid->SetParent(form);
    return grid;
}

}  // namespace

VD_FUZZ_TARGET(grid_column_store)
{
    static const bool quiet = [] {
        setenv("XDG_CONFIG_HOME", FuzzScratchFolder().c_str(), 1);
        SetRegistryDiagnosticHandler([](const AnsiString&) {});
        return true;
    }();
    (void)quiet;
    if (size == 0)
        return 0;
    const bool iniFile = (data[0] & 1) != 0;
    const bool columnGrid = (data[0] & 2) != 0;
    const AnsiString name = iniFile ? FuzzScratchFolder() + "/columns.ini" : RegistryFileName();
    const AnsiString key = iniFile ? name : AnsiString("Software\\Fuzz");
    ForceDirectories(ExtractFileDir(name));
    WriteFuzzFile(name, data + 1, size - 1);
    try {
        auto form = std::make_unique<TForm>(nullptr);
        TVedIvuzedOvuv* grid = MakeColumnStoreGrid(form.get(), columnGrid, iniFile, key);
        grid->HandleNeeded();
        grid->LoadColSizes();
        grid->LoadColPositions();
        if (columnGrid && iniFile)
            static_cast<TVedIvaradIrur*>(grid)->LoadColumnPositions(name, "Grid");
        for (int width : ColumnStoreWidths(grid))
            if (width < 0 || width > GridMaxExtent)
                __builtin_trap();
        grid->SetLeftCol(grid->GetColCount() - 1);
        // What the grid saves, a grid of the same columns takes back.
        grid->SaveColSizes();
        const std::vector<int> saved = ColumnStoreWidths(grid);
        auto again = std::make_unique<TForm>(nullptr);
        TVedIvuzedOvuv* other = MakeColumnStoreGrid(again.get(), columnGrid, iniFile, key);
        other->HandleNeeded();
        if (ColumnStoreWidths(other) != saved)
            __builtin_trap();
    } catch (const Exception&) {
    }
    for (int number = 1; number < 1000; ++number)
        if (!DeleteFile(name + ".bad" + (number == 1 ? AnsiString() : "-" + IntToStr(number))))
            break;
    return 0;
}
