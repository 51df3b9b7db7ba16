// The workbook reader and the writer that edits a workbook in place, on a package from outside: the
// sheet list, the active sheet's cells within small limits, and a sheet written into it. A refusal
// must be the office files' error.
#include "fuzz/FuzzTarget.h"

#include "framework/core/OfficeFiles.h"

VD_FUZZ_TARGET(xlsx_package)
{
    const AnsiString name = FuzzScratchFolder() + "/book.xlsx";
    WriteFuzzFile(name, data, size);
    TSheetLimits limits;
    limits.MaxCols = 256;
    limits.MaxRows = 4096;
    limits.MaxCells = 65536;
    limits.MaxPartBytes = 4 << 20;
    try {
        WorkbookSheetNames(name);
        ReadWorkbookSheet(name, "", limits);
        WriteIntoWorkbook(name, "Fuzz", 2, {{"a", "", "c"}, {"d"}});
        ReadWorkbookSheet(name, "Fuzz", limits);
    } catch (const EOfficeFileError&) {
    }
    return 0;
}
