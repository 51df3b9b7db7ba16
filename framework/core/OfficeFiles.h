// Office files read and written directly, without an office program: workbooks (.xlsx written and read,
// legacy .xls read) and word-processor documents with a table (.docx, or RTF). Texts are in the process
// ANSI code page. Every failure raises EOfficeFileError with a message naming the file. Every write
// replaces the file whole through the atomic writer (SysUtils.h): old or new content, never a mix, and
// no temporary left behind for long.
#pragma once

#include "framework/core/SysUtils.h"

#include <optional>
#include <vector>

VD_DECLARE_EXCEPTION(EOfficeFileError, Exception);

// What a worksheet cell holds: a text (also a truth value), a number, a number shown as a date or a time
// of day, or an error value.
enum class TSheetValueKind : unsigned char { Text, Number, Date, Error };

// A cell of a worksheet, 1-based as a spreadsheet numbers it, and its value as a text: a number as
// FloatToStr writes it, a date as DateTimeToIsoText writes it ("YYYY-MM-DD hh:mm:ss.zzz", a time of day
// alone on 1899-12-30, the day 0), an error value as the empty text. The kind takes the place of the
// padding after the text, so a sheet of millions of cells costs no more for it.
struct TSheetCell {
    int Col = 1;
    int Row = 1;
    AnsiString Value;
    TSheetValueKind Kind = TSheetValueKind::Text;
};

// The used range of a worksheet and the cells inside it that hold something, sorted by row, then column,
// one entry per cell. A cell of the range that is not listed is empty (it reads as the empty text).
struct TSheetRange {
    int FirstCol = 1;
    int FirstRow = 1;
    int LastCol = 1;
    int LastRow = 1;
    std::vector<TSheetCell> Cells;
};

// What a caller is ready to take from a workbook: a range wider or taller or of a larger area, or more
// cells, or a package part larger than these refuses the file as soon as the cell or byte that passes
// them is read.
struct TSheetLimits {
    int MaxCols = 16384;
    int MaxRows = 1048576;
    Int64 MaxArea = Int64(16384) * 1048576;
    Int64 MaxCells = Int64(1) << 25;
    Int64 MaxPartBytes = Int64(1) << 31;
};

// The names of the workbook's worksheets in their order. The kind of workbook is told by its content
// (.xlsx package or legacy .xls), whatever the file is called.
std::vector<AnsiString> WorkbookSheetNames(const AnsiString& fileName);
// The used range of the named worksheet, or of the workbook's active one when the name is empty;
// EOfficeFileError "Worksheet <name> not found" when no sheet has the name. A package part that declares a
// document type is refused.
TSheetRange ReadWorkbookSheet(const AnsiString& fileName, const AnsiString& sheetName,
                              const TSheetLimits& limits = TSheetLimits());
// The used-range address as a spreadsheet writes it ("C3:E10", "$A$1", "3:5" for whole rows): false
// when it does not read. A range of whole rows spans columns 1 to 256.
bool ParseRangeAddress(const AnsiString& address, int& firstCol, int& firstRow, int& lastCol, int& lastRow);
// Column letters of a 1-based column: A .. Z, AA .. ZZ.
AnsiString ColumnLetters(int col);

// Whether a number format shows its number as a date or a time: a built-in format id (14-22, 45-47 and
// the East Asian and Thai locale ones), or a format code with a day, month, year, hour or second outside
// quotes, escapes and brackets, or an elapsed-time bracket such as "[h]".
bool IsDateFormatId(unsigned id);
bool IsDateFormatCode(const AnsiString& code);
// The date and time of a workbook's serial number, in the 1900 date system (serial 1 is 1900-01-01, 60 the
// 29 February 1900 that never was) or the 1904 one (serial 0 is 1904-01-01). A serial below 1 is a time of
// day alone in both. False for a serial that is no date: negative, 60 .. 61 of the 1900 system, or past
// 9999-12-31.
bool SheetSerialToDateTime(double serial, bool date1904, TDateTime& value);

// Writes a new .xlsx workbook holding one worksheet (named sheetName, or "Sheet1" when empty) with the
// texts from A<startRow> on, each a text cell; an existing file is replaced. Characters XML cannot hold go
// in as the workbook's "_xHHHH_" escapes, which reading undoes; a text holding bytes that are no
// character of the code page refuses the write, naming the cell, before the file is touched.
void WriteWorkbook(const AnsiString& fileName, const AnsiString& sheetName, int startRow,
                   const std::vector<std::vector<AnsiString>>& rows);

// Writes the texts into the named worksheet of an existing .xlsx workbook from A<startRow> on, each a text
// cell keeping the cell's style; a new worksheet of that name is added when the workbook has none. Every
// other sheet, cell and part of the package stays as it was. Texts are escaped and refused as above.
void WriteIntoWorkbook(const AnsiString& fileName, const AnsiString& sheetName, int startRow,
                       const std::vector<std::vector<AnsiString>>& rows);

// A table for a document: its rows of cells with each cell's horizontal alignment.
enum TDocAlignment { daLeft, daCenter, daRight };
struct TDocCell {
    AnsiString Text;
    TDocAlignment Alignment = daLeft;
};
struct TDocTable {
    // A paragraph written after the table when not empty.
    AnsiString Caption;
    std::vector<std::vector<TDocCell>> Rows;
};
// A .docx document holding the table, or an RTF document for a name ending in .rtf or .doc; an existing
// file is replaced.
void WriteDocumentTable(const AnsiString& fileName, const TDocTable& table);
// Adds the table to an existing document (.docx, or RTF by the rules above): after the paragraph that
// holds the named bookmark, or at the end when the name is empty or no such bookmark exists. The caption,
// when not empty, becomes the document's first paragraph.
void AppendDocumentTable(const AnsiString& fileName, const AnsiString& bookmark, const TDocTable& table);
// True for the names written as RTF.
bool IsRtfDocumentName(const AnsiString& fileName);
