// Legacy workbooks (.xls) read with freexl: the worksheet names and the values of a worksheet's cells.
#include "framework/system/reader/ReaderTasks.h"

#include <freexl.h>

#include <cstdio>
#include <cstdlib>

namespace {

// Works only while out is still empty, since "error" has to be the answer's first field. The tasks
// below therefore write nothing to out until all of their reading has succeeded.
void Refuse(ReaderProtocol::TWriter& out, const std::string& message)
{
    out.Field("error");
    out.Field(message);
}

// Owns the freexl handle, so every early return in the tasks closes the workbook. Copying is
// deleted because two owners would close the same handle twice.
class TBook {
public:
    explicit TBook(const std::string& fileName)
    {
        // A failed open may still have set the handle. It is closed here and then cleared, so a
        // null Handle() tells the caller of the failure and the destructor does not close it
        // again.
        if (freexl_open(fileName.c_str(), &FHandle) != FREEXL_OK) {
            if (FHandle)
                freexl_close(FHandle);
            FHandle = nullptr;
        }
    }
    ~TBook()
    {
        if (FHandle)
            freexl_close(FHandle);
    }
    TBook(const TBook&) = delete;
    TBook& operator=(const TBook&) = delete;

    const void* Handle() const { return FHandle; }

private:
    const void* FHandle = nullptr;
};

}  // namespace

void XlsSheets(const std::string& fileName, ReaderProtocol::TWriter& out)
{
    TBook book(fileName);
    if (!book.Handle())
        return Refuse(out, "Not a readable workbook");
    unsigned int count = 0;
    // The limit keeps every index within the unsigned short that freexl takes.
    if (freexl_get_info(book.Handle(), FREEXL_BIFF_SHEET_COUNT, &count) != FREEXL_OK || count > 65535)
        return Refuse(out, "Damaged workbook");
    // Names are gathered aside: if the third name fails, the answer is a plain "error" and not an
    // "ok" with two names after it.
    ReaderProtocol::TWriter names;
    for (unsigned int i = 0; i < count; ++i) {
        const char* name = nullptr;
        if (freexl_get_worksheet_name(book.Handle(), static_cast<unsigned short>(i), &name) != FREEXL_OK)
            return Refuse(out, "Damaged workbook");
        names.Field(name ? name : "");
    }
    out.Field("ok");
    out.Number(count);
    out.Append(names);
}

void XlsSheet(const std::string& fileName, const std::string& sheetIndex, ReaderProtocol::TWriter& out)
{
    TBook book(fileName);
    if (!book.Handle())
        return Refuse(out, "Not a readable workbook");
    const unsigned long sheet = std::strtoul(sheetIndex.c_str(), nullptr, 10);
    unsigned int rows = 0;
    unsigned short cols = 0;
    // The range is tested before the cast, which would turn 65536 into 0 and select the first
    // sheet.
    if (sheet > 65535 || freexl_select_active_worksheet(book.Handle(), static_cast<unsigned short>(sheet)) != FREEXL_OK ||
        freexl_worksheet_dimensions(book.Handle(), &rows, &cols) != FREEXL_OK)
        return Refuse(out, "Damaged worksheet");
    ReaderProtocol::TWriter cells;
    for (unsigned int row = 0; row < rows; ++row)
        for (unsigned short col = 0; col < cols; ++col) {
            FreeXL_CellValue value;
            if (freexl_get_cell_value(book.Handle(), row, col, &value) != FREEXL_OK)
                return Refuse(out, "Damaged worksheet");
            // Empty cells are left out, which is why each cell carries its own position: a lone
            // text at row 2, column 1 gives the fields 2, 1, "t" and the text.
            if (value.type == FREEXL_CELL_NULL)
                continue;
            cells.Number(row);
            cells.Number(col);
            if (value.type == FREEXL_CELL_INT) {
                cells.Field("i");
                cells.Field(std::to_string(value.value.int_value));
            } else if (value.type == FREEXL_CELL_DOUBLE) {
                char text[40];
                // Seventeen significant digits bring back the same double when parsed: 0.1 is
                // written as 0.10000000000000001. The longest result has 24 characters, so it fits
                // the buffer.
                std::snprintf(text, sizeof text, "%.17g", value.value.double_value);
                cells.Field("d");
                cells.Field(text);
            } else {
                // Numbers in a date or time format come as the library's text of them.
                const bool date = value.type == FREEXL_CELL_DATE || value.type == FREEXL_CELL_DATETIME;
                cells.Field(date ? "date" : value.type == FREEXL_CELL_TIME ? "time" : "t");
                // A std::string cannot be built from a null pointer, so a missing text becomes an
                // empty field.
                cells.Field(value.value.text_value ? value.value.text_value : "");
            }
        }
    out.Field("ok");
    out.Number(rows);
    out.Number(cols);
    out.Append(cells);
}
