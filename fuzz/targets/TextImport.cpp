// Delimited and fixed-width text loaded into the grid, with the delimiter, the insert mode and the column
// positions taken from the first bytes. A refused input must leave the grid as it was.
#include "fuzz/FuzzGrid.h"
#include "fuzz/FuzzTarget.h"

#include "framework/controls/Forms.h"
#include "framework/core/Classes.h"
#include "grid/core/Rudiviz.h"
#include "grid/support/Gxobj.h"

#include <memory>
#include <vector>

VD_FUZZ_TARGET(text_import)
{
    if (size < 4)
        return 0;
    auto form = std::make_unique<TForm>(nullptr);
    auto* grid = new TVedIvuzedOvuv(form.get());
    grid->SetParent(form.get());
    grid->SetMultilinecells((data[0] & 0x80) != 0);
    grid->SetCells(1, 1, "kept");
    const std::vector<AnsiString> before = GridSnapshot(grid);
    const AnsiString name = FuzzScratchFolder() + "/text.txt";
    WriteFuzzFile(name, data + 4, size - 4);
    try {
        switch (data[0] % 3) {
        case 0:
        case 1: {
            const char delimiters[] = {',', ';', '\t', '|', ' ', '"', '\0', '\n'};
            grid->SetCSVDelimiter(delimiters[data[1] % 8]);
            grid->SetQuoteEmptyCells((data[1] & 0x80) != 0);
            grid->InputFromCSV(name, data[0] % 3 == 1);
            break;
        }
        default: {
            // Up to three column starts, as bytes; they may be out of order, repeated or past the lines.
            TIntList positions(0, 0);
            for (int i = 1; i < 4; ++i)
                positions.Add(data[i] % 64);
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
