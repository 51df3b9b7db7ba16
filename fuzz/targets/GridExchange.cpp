// The string grid's loaders: the first byte picks the grid's own file, its stream, delimited text,
// fixed-width columns, XML, or the binary cell format (a whole stream, or placed at a cell as a paste);
// the rest is the input. A refused input must leave the grid as it was.
#include "fuzz/FuzzGrid.h"
#include "fuzz/FuzzTarget.h"

#include "framework/controls/Forms.h"
#include "framework/core/Classes.h"
#include "grid/core/Rudiviz.h"
#include "grid/support/Gxobj.h"

#include <memory>
#include <vector>

VD_FUZZ_TARGET(grid_exchange)
{
    if (size == 0)
        return 0;
    auto form = std::make_unique<TForm>(nullptr);
    auto* grid = new TVedIvuzedOvuv(form.get());
    grid->SetParent(form.get());
    grid->SetMultilinecells(true);
    grid->SetCells(1, 1, "kept");
    const std::vector<AnsiString> before = GridSnapshot(grid);
    const AnsiString name = FuzzScratchFolder() + "/grid.txt";
    WriteFuzzFile(name, data + 1, size - 1);
    try {
        switch (data[0] % 7) {
        case 0: grid->LoadFromFile(name); break;
        case 1: {
            TStringStream stream(AnsiString(reinterpret_cast<const char*>(data + 1), size - 1));
            grid->LoadFromStream(&stream);
            break;
        }
        case 2: grid->LoadFromCSV(name); break;
        case 4: grid->LoadFromXML(name, (data[0] & 0x80) != 0); break;
        case 5:
        case 6: {
            TStringStream stream(AnsiString(reinterpret_cast<const char*>(data + 1), size - 1));
            if (data[0] % 7 == 5)
                grid->LoadFromBinStream(&stream);
            else
                grid->LoadAtPointFromBinStream(TPoint(1, 2), &stream);
            break;
        }
        default: {
            TIntList positions(0, 0);
            positions.Add(1);
            positions.Add(4);
            positions.Add(9);
            grid->LoadFromFixed(name, &positions);
            break;
        }
        }
    } catch (const Exception&) {
        if (GridSnapshot(grid) != before)
            __builtin_trap();
    }
    return 0;
}
