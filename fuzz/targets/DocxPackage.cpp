// Adding a table to a document from outside: a .docx package, or RTF when the first byte is odd. A
// refusal must be the office files' error.
#include "fuzz/FuzzTarget.h"

#include "framework/core/OfficeFiles.h"

VD_FUZZ_TARGET(docx_package)
{
    if (size == 0)
        return 0;
    const AnsiString name = FuzzScratchFolder() + ((data[0] & 1) ? "/table.rtf" : "/table.docx");
    WriteFuzzFile(name, data + 1, size - 1);
    TDocTable table;
    table.Caption = "caption";
    table.Rows = {{{"a", daLeft}, {"b & <c>", daRight}}, {{"two\r\nlines", daCenter}}};
    try {
        AppendDocumentTable(name, "mark", table);
    } catch (const EOfficeFileError&) {
    }
    return 0;
}
