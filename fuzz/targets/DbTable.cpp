// Database tables loaded into the grid: the file's content picks the engine (a legacy Jet file, read by
// the reader program in a child process, or SQLite); the first byte picks a table or a query. Whatever
// the file holds, the grid is either loaded or left as it was.
#include "fuzz/FuzzGrid.h"
#include "fuzz/FuzzTarget.h"

#include "framework/controls/Forms.h"
#include "grid/core/Rudiviz.h"

#include <cstdio>
#include <memory>
#include <vector>

VD_FUZZ_TARGET(db_table)
{
    if (size == 0)
        return 0;
    auto form = std::make_unique<TForm>(nullptr);
    auto* grid = new TVedIvuzedOvuv(form.get());
    grid->SetParent(form.get());
    grid->SetCells(1, 1, "kept");
    const std::vector<AnsiString> before = GridSnapshot(grid);
    const AnsiString name = FuzzScratchFolder() + "/table.mdb";
    // A journal left by an earlier input must not be taken for part of this one.
    for (const char* suffix : {"-wal", "-shm", "-journal"})
        std::remove((name + suffix).c_str());
    WriteFuzzFile(name, data + 1, size - 1);
    try {
        if (data[0] % 2 == 0)
            grid->LoadFromMDBTable(name, "Kilns");
        else
            grid->LoadFromMDBSQL(name, "SELECT Kiln, Hours FROM Kilns WHERE Hours > 5");
    } catch (const Exception&) {
        if (GridSnapshot(grid) != before)
            __builtin_trap();
    }
    return 0;
}
