// The string grid's visual-properties file: the input is the file. A file the grid refuses leaves every
// property as it was; one it takes leaves sizes a font and a cell can have, and saving it again and
// loading that back changes nothing.
#include "fuzz/FuzzTarget.h"

#include "framework/controls/Forms.h"
#include "framework/core/SysUtils.h"
#include "framework/graphics/FontLimits.h"
#include "grid/core/Rudiviz.h"

#include <memory>

namespace {

AnsiString SavedVisualProps(TVedIvuzedOvuv* grid, const AnsiString& file)
{
    grid->SaveVisualProps(file);
    AnsiString bytes;
    ReadFileBytes(file, bytes);
    return bytes;
}

}  // namespace

VD_FUZZ_TARGET(grid_visual_props)
{
    auto form = std::make_unique<TForm>(nullptr);
    auto* grid = new TVedIvuzedOvuv(form.get());
    grid->SetParent(form.get());
    const AnsiString folder = FuzzScratchFolder();
    const AnsiString name = folder + "/visuals.txt";
    const AnsiString before = SavedVisualProps(grid, folder + "/before.txt");
    WriteFuzzFile(name, data, size);
    try {
        grid->LoadVisualProps(name);
    } catch (const Exception&) {
        if (SavedVisualProps(grid, folder + "/after.txt") != before)
            __builtin_trap();
        return 0;
    }
    for (TFont* font : {grid->GetFont(), grid->GetFixedFont(), grid->GetActiveCellFont()})
        if (font->GetSize() < -MaxFontSize || font->GetSize() > MaxFontSize)
            __builtin_trap();
    grid->Repaint();
    const AnsiString taken = SavedVisualProps(grid, folder + "/taken.txt");
    grid->LoadVisualProps(folder + "/taken.txt");
    if (SavedVisualProps(grid, folder + "/again.txt") != taken)
        __builtin_trap();
    return 0;
}
