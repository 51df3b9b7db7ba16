// Workbooks and documents: what the grid writes is read back the same and opens in other readers
// (Python's spreadsheet library, the zip tool and an XML parser), workbooks made by other tools read in,
// and every failure is reported with the grid and the files left as they were.
#include "framework/core/OfficeFiles.h"
#include "grid/exchange/tests/ExchangeTestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>

namespace {

// Runs a command through the shell and returns what it printed; the test fails when it does not end well.
AnsiString RunCommand(const AnsiString& command)
{
    AnsiString output;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) {
        // The function returns a value, so the fatal ASSERT macros, which return nothing, cannot
        // be used. The failure is recorded and the empty output goes back to the caller.
        ADD_FAILURE() << "cannot run " << command;
        return output;
    }
    std::array<char, 4096> buffer;
    size_t read = 0;
    // fread gives 0 at the end of the output. Each piece is appended with its length because the
    // buffer has no terminator and may hold zero bytes.
    while ((read = fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
        output.append(buffer.data(), read);
    // pclose waits for the command and returns its status, which is 0 only for a normal exit with
    // code 0. The output goes into the message, so a Python traceback can be read in the test log.
    EXPECT_EQ(pclose(pipe), 0) << command << "\n" << output;
    return output;
}

// A Python program from a file of the scratch folder, with the arguments.
AnsiString Python(const TScratchFolder& folder, const AnsiString& program, const AnsiString& args)
{
    // Each call overwrites the same program.py, which works because the command has ended before
    // the next call starts.
    WriteBytes(folder.File("program.py"), program);
    // Error output is joined to the normal output, so a warning would also show in a compared
    // text. The shell splits the arguments at blanks, which lets one string carry several of them,
    // such as a file and two cells.
    return RunCommand("/usr/bin/python3 " + folder.File("program.py") + " " + args + " 2>&1");
}

// The result is indexed by row and then column, the other way round from GetCells, which takes the
// column first. Fixed cells are included.
std::vector<std::vector<AnsiString>> Cells(TVedIvuzedOvuv* grid)
{
    std::vector<std::vector<AnsiString>> rows;
    for (int r = 0; r < grid->GetRowCount(); ++r) {
        rows.emplace_back();
        for (int c = 0; c < grid->GetColCount(); ++c)
            rows.back().push_back(grid->GetCells(c, r));
    }
    return rows;
}

// The first row and column serve as fixed cells where a test fills the grid with 1, 1. The rest
// covers XML's special characters, Cyrillic letters, a line break, an empty cell, a number with a
// trailing zero and a text that starts like a formula.
const std::vector<std::vector<AnsiString>> Sample = {
    {"", "Kiln", "Wood", "Hours"},
    {"1", "K-01 & <A>", "Дуб", "12.50"},
    {"2", "two\r\nlines", "", "=not a formula"},
};

TEST(GridOffice, WorkbookWrittenByTheGridReadsBackAndOpensInASpreadsheetReader)
{
    TScratchFolder folder;
    GridFixture f;
    FillGrid(f.Grid, Sample, 1, 1);
    f.Grid->SaveToXLS(folder.File("out.xlsx"), true);

    // Another reader sees the same texts at the same places, line breaks without CR.
    const AnsiString seen = Python(folder,
                                   "import sys, openpyxl\n"
                                   "ws = openpyxl.load_workbook(sys.argv[1]).active\n"
                                   "print(ws.title, ws.max_column, ws.max_row)\n"
                                   "for row in ws.iter_rows(values_only=True):\n"
                                   "    print('|'.join('' if v is None else v.replace('\\n', '/') for v in row))\n",
                                   folder.File("out.xlsx"));
    // The program calls replace on each value that is not None, so a cell stored as a number would
    // end it with an error. The grid's numbers are therefore stored as texts, which is why 12.50
    // keeps its zero, and "=not a formula" comes through as its text.
    EXPECT_EQ(seen, "Sheet1 4 3\n|Kiln|Wood|Hours\n1|K-01 & <A>|Дуб|12.50\n2|two/lines||=not a formula\n");

    GridFixture back;
    back.Grid->LoadFromXLS(folder.File("out.xlsx"));
    std::vector<std::vector<AnsiString>> expected = Sample;
    // Row 2, column 1 is the one cell that changes on the way: its CR LF is stored as LF.
    expected[2][1] = "two\nlines";
    EXPECT_EQ(Cells(back.Grid), expected);
    EXPECT_EQ(back.Grid->GetFixedCols(), 1);
    EXPECT_EQ(back.Grid->GetFixedRows(), 1);

    // GetXLSSheets hands the list over to the caller, who has to delete it. GetText ends each name
    // with CR LF, the last one too.
    std::unique_ptr<TStringList> sheets(back.Grid->GetXLSSheets(folder.File("out.xlsx")));
    EXPECT_EQ(sheets->GetText(), "Sheet1\r\n");
}

TEST(GridOffice, UsedRangeOfANamedOrActiveSheetLandsAtTheFirstNormalCell)
{
    TScratchFolder folder;
    // Two sheets, the second active; its used range is C3:E10 with an error value and a number.
    Python(folder,
           "import sys, openpyxl\n"
           "wb = openpyxl.Workbook()\n"
           "wb.active.title = 'First'\n"
           "wb.active['A1'] = 'first sheet'\n"
           "ws = wb.create_sheet('Kilns')\n"
           "ws['C3'] = 'top left'\n"
           "ws['D4'] = 2.5\n"
           "ws['E5'] = '#DIV/0!'\n"
           "ws['E5'].data_type = 'e'\n"
           "ws['E10'] = 'bottom right'\n"
           "wb.active = 1\n"
           "wb.save(sys.argv[1])\n",
           folder.File("made.xlsx"));

    GridFixture f;
    // The setting applies to loading as well: the range then lands at column 1, row 1, where with
    // fixed cells included it would start at 0, 0.
    f.Grid->SetSaveFixedCells(false);
    // This cell lies where E5, the error value, would land: E is the third column from C and 5 the
    // third row from 3.
    f.Grid->SetCells(3, 3, "kept");
    f.Grid->LoadFromXLS(folder.File("made.xlsx"));
    // C3:E10 is 3 columns by 8 rows, and the fixed column and row come on top, giving 4 and 9.
    EXPECT_EQ(f.Grid->GetColCount(), 3 + 1);
    EXPECT_EQ(f.Grid->GetRowCount(), 8 + 1);
    EXPECT_EQ(f.Grid->GetCells(1, 1), "top left");
    // D4 is the second column and second row of the range. The number arrives as its shortest
    // text.
    EXPECT_EQ(f.Grid->GetCells(2, 2), "2.5");
    EXPECT_EQ(f.Grid->GetCells(3, 3), "kept") << "an error value is left out";
    EXPECT_EQ(f.Grid->GetCells(3, 8), "bottom right");

    GridFixture named;
    named.Grid->SetSaveFixedCells(false);
    // Naming a sheet overrides the active one, which is Kilns in this workbook.
    named.Grid->LoadFromXLSSheet(folder.File("made.xlsx"), "First");
    EXPECT_EQ(named.Grid->GetCells(1, 1), "first sheet");
    std::unique_ptr<TStringList> sheets(named.Grid->GetXLSSheets(folder.File("made.xlsx")));
    // The names come in the order of the workbook, whichever sheet is active.
    EXPECT_EQ(sheets->GetText(), "First\r\nKilns\r\n");

    // The snapshot is taken after the successful load, so the comparison shows that the failed one
    // left that content alone.
    const TGridSnapshot before(named.Grid);
    try {
        named.Grid->LoadFromXLSSheet(folder.File("made.xlsx"), "Missing");
        ADD_FAILURE() << "a missing sheet loaded";
    } catch (const ZOriDidiDeriv& error) {
        EXPECT_EQ(error.Message(), "Excel worksheet Missing not found");
    }
    EXPECT_TRUE(TGridSnapshot(named.Grid) == before);
}

// A workbook of the parts a reader needs, its one sheet holding the cells given as "A1=text" arguments.
const char* const CellsWorkbook =
    "import sys, zipfile\n"
    "ns = 'xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"'\n"
    "z = zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED)\n"
    "z.writestr('xl/workbook.xml', '<workbook ' + ns + ' xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">'\n"
    "           '<sheets><sheet name=\"S\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>')\n"
    "z.writestr('xl/_rels/workbook.xml.rels', '<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">'\n"
    "           '<Relationship Id=\"rId1\" Type=\"worksheet\" Target=\"worksheets/sheet1.xml\"/></Relationships>')\n"
    "cells = ''.join('<row><c r=\"%s\" t=\"inlineStr\"><is><t>%s</t></is></c></row>' % tuple(a.split('=')) for a in sys.argv[2:])\n"
    "z.writestr('xl/worksheets/sheet1.xml', '<worksheet ' + ns + '><sheetData>' + cells + '</sheetData></worksheet>')\n";

TEST(GridOffice, CellsFarApartLoadSparselyAndARangeTooLargeChangesNothing)
{
    TScratchFolder folder;
    // CV is column 3 * 26 + 22 = 100, so two stored cells span 100 by 20000. The workbook's row
    // elements carry no number, so the reader has to place each cell by its own reference.
    Python(folder, CellsWorkbook, folder.File("apart.xlsx") + " A1=first CV20000=last");
    GridFixture f;
    f.Grid->SetSaveFixedCells(false);
    // Inside the range but not stored in the sheet. The load clears it, unlike the cell facing an
    // error value in the test above, which keeps its text.
    f.Grid->SetCells(2, 2, "old");
    f.Grid->LoadFromXLS(folder.File("apart.xlsx"));
    // One fixed column and one fixed row are added to the range of 100 by 20000.
    EXPECT_EQ(f.Grid->GetColCount(), 100 + 1);
    EXPECT_EQ(f.Grid->GetRowCount(), 20000 + 1);
    EXPECT_EQ(f.Grid->GetCells(1, 1), "first");
    EXPECT_EQ(f.Grid->GetCells(100, 20000), "last");
    EXPECT_EQ(f.Grid->GetCells(2, 2), "") << "an empty cell of the range loads the empty text";

    // Two cells whose range spans the whole sheet are refused at the second one.
    Python(folder, CellsWorkbook, folder.File("corners.xlsx") + " A1=first XFD1048576=last");
    GridFixture g;
    FillGrid(g.Grid, {{"1", "2"}, {"3", "4"}}, 1, 1);
    const TGridSnapshot before(g.Grid);
    // XFD is column 16384, and 16384 columns by 1048576 rows make 2^34 cells. The refusal has to
    // come before the grid is resized, or the snapshot would differ.
    EXPECT_THROW(g.Grid->LoadFromXLS(folder.File("corners.xlsx")), ZOriDidiDeriv);
    EXPECT_TRUE(TGridSnapshot(g.Grid) == before);
}

TEST(GridOffice, WritingIntoAnExistingWorkbookKeepsEverythingElse)
{
    TScratchFolder folder;
    Python(folder,
           "import sys, openpyxl\n"
           "from openpyxl.styles import Font\n"
           "wb = openpyxl.Workbook()\n"
           "ws = wb.active\n"
           "ws.title = 'Kilns'\n"
           "ws['A1'] = 'old'\n"
           "ws['B2'] = 'old bold'\n"
           "ws['B2'].font = Font(bold=True)\n"
           "ws['D7'] = 'outside'\n"
           "ws['A3'] = '=1+2'\n"
           "wb.create_sheet('Other')['C3'] = 'keep'\n"
           "wb.save(sys.argv[1])\n",
           folder.File("book.xlsx"));
    GridFixture f;
    // The grid covers A1:B2 and its last text is empty. A3 and D7 lie outside it and have to
    // survive the save.
    FillGrid(f.Grid, {{"k", "l"}, {"m", ""}}, 0, 0);
    // The first call writes into a sheet that exists, the second names one that does not and so
    // adds it after the others.
    f.Grid->SaveToXLSSheet(folder.File("book.xlsx"), "Kilns");
    f.Grid->SaveToXLSSheet(folder.File("book.xlsx"), "Added");

    const char* const reader =
        "import sys, openpyxl\n"
        "wb = openpyxl.load_workbook(sys.argv[1])\n"
        "print(wb.sheetnames)\n"
        "k = wb['Kilns']\n"
        "print(k['A1'].value, k['B1'].value, k['A2'].value, k['B2'].value, k['B2'].font.b, k['D7'].value, k['A3'].value)\n"
        "print(wb['Other']['C3'].value, wb['Added']['A1'].value, wb['Added']['B2'].value)\n";
    // B2 loses its old text to the grid's empty one but stays bold, so a save replaces the value
    // and leaves the cell's style. The reader gives the formula as its source text, which shows
    // that it was not replaced by a result.
    EXPECT_EQ(Python(folder, reader, folder.File("book.xlsx")),
              "['Kilns', 'Other', 'Added']\nk l m None True outside =1+2\nkeep k None\n");

    GridFixture back;
    back.Grid->LoadFromXLSSheet(folder.File("book.xlsx"), "Added");
    // B2 of the new sheet has no value, but B1 and A2 still stretch the range to two by two, so
    // the empty cell comes back.
    EXPECT_EQ(Cells(back.Grid), (std::vector<std::vector<AnsiString>>{{"k", "l"}, {"m", ""}}));
}

// A legacy workbook made by another tool: sheets "Charge" (with values) and "Other".
AnsiString MakeLegacyWorkbook(const TScratchFolder& folder)
{
    // The file name is fixed, so tests can refer to legacy.xls after the call. The sheet mixes
    // texts, one of them not ASCII, with a whole and a fractional number, and leaves A3 unset.
    Python(folder,
           "import sys, xlwt\n"
           "wb = xlwt.Workbook()\n"
           "ws = wb.add_sheet('Charge')\n"
           "ws.write(0, 0, 'Kiln')\n"
           "ws.write(0, 1, 'Hours')\n"
           "ws.write(1, 0, 'Bük')\n"
           "ws.write(1, 1, 12)\n"
           "ws.write(2, 1, 2.25)\n"
           "wb.add_sheet('Other')\n"
           "wb.save(sys.argv[1])\n",
           folder.File("legacy.xls"));
    return folder.File("legacy.xls");
}

TEST(GridOffice, LegacyWorkbookMadeByAnotherToolReadsIn)
{
    TScratchFolder folder;
    MakeLegacyWorkbook(folder);
    GridFixture f;
    std::unique_ptr<TStringList> sheets(f.Grid->GetXLSSheets(folder.File("legacy.xls")));
    EXPECT_EQ(sheets->GetText(), "Charge\r\nOther\r\n");
    f.Grid->LoadFromXLSSheet(folder.File("legacy.xls"), "Charge");
    // Numbers come back without a needless decimal part (12, not 12.0), and the unset A3 is an
    // empty text in a row that still has two cells.
    EXPECT_EQ(Cells(f.Grid), (std::vector<std::vector<AnsiString>>{{"Kiln", "Hours"}, {"Bük", "12"}, {"", "2.25"}}));
}

TEST(GridOffice, DamagedLegacyWorkbookIsRefusedAndTheProgramGoesOn)
{
    TScratchFolder folder;
    const AnsiString good = ReadBytes(MakeLegacyWorkbook(folder));
    // The length of the first name in the package's directory ("Root Entry") made 65302: the parser
    // converts that many bytes from a small buffer on its stack.
    const size_t name = good.find(AnsiString("R\0o\0o\0t\0 \0E\0n\0t\0r\0y\0", 20));
    // With npos the write at name + 65 below would hit an unrelated place, so the test stops here.
    ASSERT_NE(name, AnsiString::npos);
    AnsiString damaged = good;
    // A directory entry has 64 bytes for the name and then its length in two bytes, low byte
    // first. The length was 22, ten characters and a terminator; 0xFF in the high byte makes it
    // 255 * 256 + 22 = 65302.
    damaged[name + 65] = '\xFF';
    WriteBytes(folder.File("damaged.xls"), damaged);

    GridFixture f;
    f.Grid->SetCells(1, 1, "before");
    const TGridSnapshot before(f.Grid);
    // An ordinary build may either refuse the file or get through it, so a load without an
    // exception is accepted there. If it is refused, the message has to name the file and the grid
    // has to be unchanged.
    bool refused = false;
    try {
        f.Grid->LoadFromXLSSheet(folder.File("damaged.xls"), "Charge");
    } catch (const ZOriDidiDeriv& error) {
        refused = true;
        EXPECT_NE(error.Message().find("damaged.xls"), AnsiString::npos) << error.Message();
        EXPECT_TRUE(TGridSnapshot(f.Grid) == before);
    }
#if defined(__SANITIZE_ADDRESS__)
    // Where the bad read is caught it ends the reader, and the file is refused.
    EXPECT_TRUE(refused);
#endif
    // The sound workbook still reads.
    f.Grid->LoadFromXLSSheet(folder.File("legacy.xls"), "Charge");
    // Reaching this point matters as much as the value: the program outlived the damaged file and
    // can still read legacy workbooks.
    EXPECT_EQ(f.Grid->GetCells(0, 0), "Kiln");
}

// A one-sheet workbook in the date system given (argv[2]: 0 for 1900, 1 for 1904) whose column A holds a
// cell per line of the file argv[3], "format<TAB>value": the format a built-in id or a format code, the
// value a number, 'text for a text cell, or iso:text for a date written as text.
const char* const FormattedWorkbook =
    "import sys, zipfile\n"
    "from xml.sax.saxutils import escape\n"
    "ns = 'xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"'\n"
    "codes, xfs, cells = [], [], []\n"
    "for i, line in enumerate(open(sys.argv[3], encoding='utf-8').read().splitlines()):\n"
    "    fmt, value = line.split('\\t')\n"
    "    if fmt.isdigit():\n"
    "        fid = int(fmt)\n"
    "    else:\n"
    "        fid = 164 + len(codes)\n"
    "        codes.append('<numFmt numFmtId=\"%d\" formatCode=\"%s\"/>' % (fid, escape(fmt, {'\"': '&quot;'})))\n"
    "    xfs.append('<xf numFmtId=\"%d\" fontId=\"0\" applyNumberFormat=\"1\"/>' % fid)\n"
    "    if value.startswith(\"'\"):\n"
    "        cells.append('<c r=\"A%d\" s=\"%d\" t=\"inlineStr\"><is><t>%s</t></is></c>' % (i + 1, i, escape(value[1:])))\n"
    "    elif value.startswith('iso:'):\n"
    "        cells.append('<c r=\"A%d\" s=\"%d\" t=\"d\"><v>%s</v></c>' % (i + 1, i, value[4:]))\n"
    "    else:\n"
    "        cells.append('<c r=\"A%d\" s=\"%d\"><v>%s</v></c>' % (i + 1, i, value))\n"
    "z = zipfile.ZipFile(sys.argv[1], 'w')\n"
    "z.writestr('xl/workbook.xml', '<workbook ' + ns + ' xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">'\n"
    "           '<workbookPr date1904=\"%s\"/><sheets><sheet name=\"S\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>'\n"
    "           % ('1' if sys.argv[2] == '1' else 'false'))\n"
    "R = 'http://schemas.openxmlformats.org/officeDocument/2006/relationships/'\n"
    "z.writestr('xl/_rels/workbook.xml.rels', '<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">'\n"
    "           '<Relationship Id=\"rId1\" Type=\"' + R + 'worksheet\" Target=\"worksheets/sheet1.xml\"/>'\n"
    "           '<Relationship Id=\"rId2\" Type=\"' + R + 'styles\" Target=\"styles.xml\"/></Relationships>')\n"
    "z.writestr('xl/styles.xml', '<styleSheet ' + ns + '><numFmts count=\"%d\">%s</numFmts>'\n"
    "           '<cellStyleXfs count=\"1\"><xf numFmtId=\"14\"/></cellStyleXfs><cellXfs count=\"%d\">%s</cellXfs></styleSheet>'\n"
    "           % (len(codes), ''.join(codes), len(xfs), ''.join(xfs)))\n"
    "z.writestr('xl/worksheets/sheet1.xml', '<worksheet ' + ns + '><sheetData><row r=\"1\">' + cells[0] + '</row>'\n"
    "           + ''.join('<row r=\"%d\">%s</row>' % (i + 1, c) for i, c in enumerate(cells) if i) + '</sheetData></worksheet>')\n";

// The number format decides only whether a number is a date or time; the text is laid out by the
// grid's own settings. Letters in quotes, after a backslash or in a colour such as [Red] do not
// make a date format, while "on "d.m. does because of the letters outside the quotes. The workbook
// also puts a date format into cellStyleXfs, which is not the list a cell's style index points to.
TEST(GridOffice, WorkbookNumbersInADateOrTimeFormatLoadAsDatesAndTimes)
{
    // The texts as the default format settings give them (dd/mm/yyyy, hh:nn:ss).
    struct Case {
        const char* Format;
        const char* Value;
        const char* Text;
    };
    // The whole part counts days and the fraction is the time: 0.354340277778 * 86400 is 30615
    // seconds, 08:30:15. Without whole days the text is a time alone, without a fraction a date
    // alone. Day 59 is 28 February and 61 is 1 March 1900; 60 stands for a 29 February that year
    // did not have, so it stays a number, as do negative values and those after 2958465, the last
    // day of 9999. ISO dates convert whatever the format, even before 1900.
    const std::vector<Case> system1900 = {
        {"14", "46369", "13/12/2026"},
        {"22", "46369.354340277778", "13/12/2026 08:30:15"},
        {"21", "0.7396412037037037", "17:45:05"},
        {"20", "0", "00:00:00"},
        {"47", "0.5", "12:00:00"},
        {"46", "1.5", "01/01/1900 12:00:00"},
        {"yyyy\\-mm\\-dd", "61", "01/03/1900"},
        {"[$-F800]dddd\\,\\ mmmm\\ dd\\,\\ yyyy", "59", "28/02/1900"},
        {"[h]:mm", "0.25", "06:00:00"},
        {"\"on \"d.m.", "1", "01/01/1900"},
        {"14", "2958465.5", "31/12/9999 12:00:00"},
        // Numbers that stay numbers.
        {"0", "46369", "46369"},
        {"2", "2.5", "2.5"},
        {"0.00", "2.5", "2.5"},
        {"#,##0", "46369", "46369"},
        {"0.00\" d\"", "2.5", "2.5"},
        {"0.0\\h", "2.5", "2.5"},
        {"[Red]0.00;[Blue]-0.00", "2.5", "2.5"},
        {"General", "12", "12"},
        {"14", "60", "60"},
        {"14", "-1", "-1"},
        {"14", "2958466", "2958466"},
        // Texts stay as they are, in a date format or not.
        {"14", "'2026-12-13", "2026-12-13"},
        {"0", "iso:2026-12-13T08:30:15", "13/12/2026 08:30:15"},
        {"0", "iso:1850-06-15T06:00:00", "15/06/1850 06:00:00"},
        {"0", "iso:13.12.2026", "13.12.2026"},
    };
    // Day 0 is 1 January 1904 here, 1462 days after the other system's count: 46369 - 1462 = 44907
    // is the same date. The upper limit shifts equally, as 2957004 + 1462 = 2958466 is one day
    // past the end of 9999.
    const std::vector<Case> system1904 = {
        {"14", "44907", "13/12/2026"},
        {"22", "1.5", "02/01/1904 12:00:00"},
        {"21", "0.5", "12:00:00"},
        {"14", "-1", "-1"},
        {"14", "2957004", "2957004"},
    };
    TScratchFolder folder;
    // Both systems run through the same workbook program and checks, and differ only in the flag
    // and the expected texts.
    for (const auto& [date1904, cases] : {std::pair{false, system1900}, std::pair{true, system1904}}) {
        AnsiString lines;
        for (const Case& c : cases)
            lines += AnsiString(c.Format) + "\t" + c.Value + "\n";
        WriteBytes(folder.File("cells.txt"), lines);
        const AnsiString book = folder.File(date1904 ? "dates1904.xlsx" : "dates1900.xlsx");
        // The flag is the program's second argument. It writes date1904 as "1" or as "false", so
        // the reader meets a number and a word as the attribute's value.
        Python(folder, FormattedWorkbook, book + (date1904 ? " 1 " : " 0 ") + folder.File("cells.txt"));
        GridFixture f;
        f.Grid->LoadFromXLS(book);
        // The case at index i sits in row i, so a wrong row count would make the comparisons below
        // meaningless; the assert ends the test first.
        ASSERT_EQ(f.Grid->GetRowCount(), static_cast<int>(cases.size()));
        for (size_t i = 0; i < cases.size(); ++i)
            EXPECT_EQ(f.Grid->GetCells(0, static_cast<int>(i)), cases[i].Text)
                << (date1904 ? "1904: " : "1900: ") << cases[i].Format << " " << cases[i].Value;
    }
}

TEST(GridOffice, LegacyWorkbookDatesAndTimesLoadAsDatesAndTimesFromTheNamedSheet)
{
    TScratchFolder folder;
    Python(folder,
           "import sys, datetime, xlwt\n"
           "wb = xlwt.Workbook()\n"
           "wb.add_sheet('Charge').write(0, 0, 'first sheet')\n"
           "ws = wb.add_sheet('Dates')\n"
           "ws.write(0, 0, datetime.date(2026, 12, 13), xlwt.easyxf(num_format_str='YYYY-MM-DD'))\n"
           "ws.write(0, 1, datetime.datetime(2026, 12, 13, 8, 30, 15), xlwt.easyxf(num_format_str='YYYY-MM-DD HH:MM:SS'))\n"
           "ws.write(0, 2, datetime.time(17, 45, 5), xlwt.easyxf(num_format_str='HH:MM:SS'))\n"
           "ws.write(1, 0, datetime.date(1900, 1, 1), xlwt.easyxf(num_format_str='DD.MM.YYYY'))\n"
           "ws.write(1, 1, 46369.25)\n"
           "ws.write(1, 2, '2026-12-13')\n"
           "wb.save(sys.argv[1])\n",
           folder.File("dates.xls"));
    GridFixture f;
    f.Grid->LoadFromXLSSheet(folder.File("dates.xls"), "Dates");
    // The cell's number format marks the dates here too. 46369.25 was written without one and
    // stays a number, although 46369 is the serial of 13/12/2026, and a text that looks like a
    // date stays a text.
    EXPECT_EQ(Cells(f.Grid), (std::vector<std::vector<AnsiString>>{
                                 {"13/12/2026", "13/12/2026 08:30:15", "17:45:05"},
                                 {"01/01/1900", "46369.25", "2026-12-13"},
                             }));
    // Without a name the first sheet is read: the reader cannot tell which one was active.
    f.Grid->LoadFromXLS(folder.File("dates.xls"));
    EXPECT_EQ(Cells(f.Grid), (std::vector<std::vector<AnsiString>>{{"first sheet"}}));
}

TEST(GridOffice, RangeAddressesAndColumnLetters)
{
    // For an address that is not valid the four numbers are unused and left at 0.
    struct Case {
        const char* Address;
        bool Valid;
        int FirstCol, FirstRow, LastCol, LastRow;
    };
    // Dollar signs make no difference, and a single cell is a range whose two corners are equal.
    // Whole rows such as 3:5 are taken as columns 1 to 256, while whole columns such as A:B are
    // refused.
    for (const Case& c : {Case{"C3:E10", true, 3, 3, 5, 10}, Case{"$C$3:$E$10", true, 3, 3, 5, 10},
                          Case{"$B$2", true, 2, 2, 2, 2}, Case{"3:5", true, 1, 3, 256, 5},
                          Case{"$3:$5", true, 1, 3, 256, 5}, Case{"AA1:AB2", true, 27, 1, 28, 2},
                          Case{"A:B", false, 0, 0, 0, 0}, Case{"C3:x", false, 0, 0, 0, 0},
                          Case{"", false, 0, 0, 0, 0}}) {
        int firstCol = 0, firstRow = 0, lastCol = 0, lastRow = 0;
        // The call comes first and its result is compared with the expectation, so a wrong refusal
        // stops the test before unset numbers are compared.
        ASSERT_EQ(ParseRangeAddress(c.Address, firstCol, firstRow, lastCol, lastRow), c.Valid) << c.Address;
        if (c.Valid) {
            EXPECT_EQ(std::vector<int>({firstCol, firstRow, lastCol, lastRow}),
                      std::vector<int>({c.FirstCol, c.FirstRow, c.LastCol, c.LastRow}))
                << c.Address;
        }
    }
    // The letters count in base 26 without a zero digit: 26 is Z and 27 is AA, 52 = 1 * 26 + 26 is
    // AZ, and 702 = 26 * 26 + 26 is ZZ, the last name of two letters.
    for (const auto& [col, letters] : std::vector<std::pair<int, AnsiString>>{
             {1, "A"}, {26, "Z"}, {27, "AA"}, {28, "AB"}, {52, "AZ"}, {53, "BA"}, {702, "ZZ"}})
        EXPECT_EQ(ColumnLetters(col), letters);
}

TEST(GridOffice, WorkbookFailuresAreReportedAndChangeNothing)
{
    TScratchFolder folder;
    GridFixture f;
    FillGrid(f.Grid, Sample, 1, 1);

    // A workbook that cannot be written into keeps its bytes.
    f.Grid->SaveToXLSSheet(folder.File("book.xlsx"), "Kilns");
    const AnsiString written = ReadBytes(folder.File("book.xlsx"));
    // An asterisk is not allowed in a sheet name, and neither is the slash used below. Here the
    // workbook exists and must keep its bytes; there it does not and must not appear.
    EXPECT_THROW(f.Grid->SaveToXLSSheet(folder.File("book.xlsx"), "a*b"), ZOriDidiDeriv);
    EXPECT_EQ(ReadBytes(folder.File("book.xlsx")), written);
    WriteBytes(folder.File("text.xls"), "not a workbook");
    EXPECT_THROW(f.Grid->SaveToXLSSheet(folder.File("text.xls"), "Kilns"), ZOriDidiDeriv);
    EXPECT_EQ(ReadBytes(folder.File("text.xls")), "not a workbook");

    EXPECT_THROW(f.Grid->SaveToXLSSheet(folder.File("bad.xlsx"), "a/b"), ZOriDidiDeriv);
    EXPECT_FALSE(FileExists(folder.File("bad.xlsx")));
    EXPECT_THROW(f.Grid->SaveToXLS(folder.File("no/such/folder/x.xlsx"), true), ZOriDidiDeriv);
    // A cell holds at most 32767 characters, so 40000 are refused. The text is ASCII, so bytes and
    // characters count the same.
    f.Grid->SetCells(1, 1, AnsiString(40000, 'x'));
    EXPECT_THROW(f.Grid->SaveToXLS(folder.File("long.xlsx"), true), ZOriDidiDeriv) << "a text too long for a cell";
    EXPECT_FALSE(FileExists(folder.File("long.xlsx")));

    WriteBytes(folder.File("text.xlsx"), "not a workbook");
    // The long text set above is part of this snapshot, so it is the state the failed loads have
    // to preserve.
    const TGridSnapshot before(f.Grid);
    const TCursor cursor = Screen->GetCursor();
    EXPECT_THROW(f.Grid->LoadFromXLS(folder.File("text.xlsx")), ZOriDidiDeriv);
    EXPECT_THROW(f.Grid->LoadFromXLS(folder.File("missing.xlsx")), ZOriDidiDeriv);
    // The call should throw before there is a list. If it returned one, the delete would free it
    // and the test would fail for the missing exception.
    EXPECT_THROW(delete f.Grid->GetXLSSheets(folder.File("missing.xls")), ZOriDidiDeriv);
    EXPECT_TRUE(TGridSnapshot(f.Grid) == before);
    // Each failed load above may have changed the cursor, so the comparison comes after all of
    // them.
    EXPECT_EQ(Screen->GetCursor(), cursor) << "the hourglass goes on every way out";
}

// Line breaks and characters XML cannot hold come back from a new workbook and from a sheet written into
// one: a CR alone is a line break like CR LF and LF, all three LF in the workbook; control characters and
// the noncharacters U+FFFE and U+FFFF go in as escapes and come back as they were, and so does a text
// that reads like an escape. Another reader opens the file and sees the line breaks.
TEST(GridOffice, LineBreaksAndCharactersXmlCannotHoldComeBackFromAWorkbook)
{
    struct Case {
        // Two of the literals are split before "end" because the letter e is a hexadecimal digit
        // and would be read as part of the escape before it.
        AnsiString Text;
        // The text expected after loading. It differs from Text only in the line breaks: in
        // "c\r\r\nd\r" the first CR, the CR LF and the last CR are one break each, giving
        // "c\n\nd\n".
        AnsiString Back;
    } cases[] = {
        {"c\rd", "c\nd"},
        {"c\r\nd", "c\nd"},
        {"c\nd", "c\nd"},
        {"c\r\r\nd\r", "c\n\nd\n"},
        {"\r", "\n"},
        {"\r\n\r", "\n\n"},
        {"nc \xEF\xBF\xBE", "nc \xEF\xBF\xBE"},
        {"\xEF\xBF\xBF" "end", "\xEF\xBF\xBF" "end"},
        {"ctl\x01\x1F", "ctl\x01\x1F"},
        {"_xFFFE_ _x0041_", "_xFFFE_ _x0041_"},
        {"\xEF\xBF\xBD \xEF\xBF\xBC", "\xEF\xBF\xBD \xEF\xBF\xBC"},
    };
    TScratchFolder folder;
    // One column with a row per case, so the row number is the index into the cases.
    std::vector<std::vector<AnsiString>> rows;
    for (const Case& c : cases)
        rows.push_back({c.Text});
    GridFixture f;
    FillGrid(f.Grid, rows, 0, 0);
    GridFixture other;
    FillGrid(other.Grid, {{"other"}}, 0, 0);
    // The workbook has to exist before the sheet Data is saved, or that save would make a new file
    // and the way into an existing one would go untested.
    other.Grid->SaveToXLS(folder.File("into.xlsx"), true);
    f.Grid->SaveToXLS(folder.File("new.xlsx"), true);
    f.Grid->SaveToXLSSheet(folder.File("into.xlsx"), "Data");

    // The first pass takes the new workbook, the second the sheet added to the existing one. Both
    // must give the same texts.
    for (const AnsiString sheet : {"", "Data"}) {
        const AnsiString name = folder.File(sheet.empty() ? "new.xlsx" : "into.xlsx");
        GridFixture back;
        if (sheet.empty())
            back.Grid->LoadFromXLS(name);
        else
            back.Grid->LoadFromXLSSheet(name, sheet);
        ASSERT_EQ(back.Grid->GetRowCount(), static_cast<int>(std::size(cases)));
        for (size_t i = 0; i < std::size(cases); ++i)
            EXPECT_EQ(back.Grid->GetCells(0, static_cast<int>(i)), cases[i].Back) << "row " << i << " of " << name;
        // Rows 1 to 6 are the cases about line breaks. A new workbook's sheet is called Sheet1,
        // and repr shows the breaks as visible escapes.
        const AnsiString seen = Python(folder,
                                       "import sys, openpyxl\n"
                                       "ws = openpyxl.load_workbook(sys.argv[1])[sys.argv[2]]\n"
                                       "print(repr([ws.cell(row=r, column=1).value for r in range(1, 7)]))\n",
                                       name + " " + (sheet.empty() ? AnsiString("Sheet1") : sheet));
        EXPECT_EQ(seen, "['c\\nd', 'c\\nd', 'c\\nd', 'c\\n\\nd\\n', '\\n', '\\n\\n']\n") << name;
    }
}

// A text that is not characters of the code page (bytes that are no UTF-8, a surrogate written as UTF-8,
// an overlong form) could be read back by no reader: the save is refused with the cell named, and the file
// already there keeps its bytes, whether the grid writes a new workbook or a sheet into one.
TEST(GridOffice, TextThatIsNoCharactersRefusesTheWorkbookSave)
{
    // The expected reason names the first byte of the faulty sequence. ED A0 80 would be the
    // surrogate U+D800, C0 80 a two-byte form of U+0000, and F4 90 80 80 the value U+110000, one
    // past the last code point. C3 starts a two-byte character whose second byte is absent.
    struct Case {
        AnsiString Text;
        AnsiString Reason;
    } cases[] = {
        {"bad \xFF byte", "Cell B3 holds byte 0xFF"},
        {"cut \xC3", "Cell B3 holds byte 0xC3"},
        {"surrogate \xED\xA0\x80", "Cell B3 holds byte 0xED"},
        {"overlong \xC0\x80", "Cell B3 holds byte 0xC0"},
        {"past \xF4\x90\x80\x80", "Cell B3 holds byte 0xF4"},
    };
    TScratchFolder folder;
    GridFixture other;
    FillGrid(other.Grid, {{"other"}}, 0, 0);
    other.Grid->SaveToXLS(folder.File("kept.xlsx"), true);
    const AnsiString kept = ReadBytes(folder.File("kept.xlsx"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Reason);
        GridFixture f;
        // The text is in the second column and third row, which the message gives as B3, counting
        // rows from 1.
        FillGrid(f.Grid, {{"a", "b"}, {"c", "d"}, {"e", c.Text}}, 0, 0);
        // Both ways aim at the same file: the first would replace the workbook, the second would
        // add a sheet to it. Either has to check the texts before it touches the file.
        for (const bool into : {false, true}) {
            try {
                if (into)
                    f.Grid->SaveToXLSSheet(folder.File("kept.xlsx"), "Data");
                else
                    f.Grid->SaveToXLS(folder.File("kept.xlsx"), true);
                ADD_FAILURE() << "saved";
            } catch (const ZOriDidiDeriv& e) {
                EXPECT_NE(e.Message().find(c.Reason), AnsiString::npos) << e.Message();
            }
            EXPECT_TRUE(ReadBytes(folder.File("kept.xlsx")) == kept) << "the workbook changed";
        }
    }
    GridFixture f;
    FillGrid(f.Grid, {{"a"}}, 0, 0);
    // A sheet name has to be valid characters too. With an existing workbook nothing changes, and
    // with a new name no file is made.
    EXPECT_THROW(f.Grid->SaveToXLSSheet(folder.File("kept.xlsx"), "bad \xFF"), ZOriDidiDeriv);
    EXPECT_THROW(f.Grid->SaveToXLSSheet(folder.File("fresh.xlsx"), "bad \xFF"), ZOriDidiDeriv);
    EXPECT_TRUE(ReadBytes(folder.File("kept.xlsx")) == kept) << "the workbook changed";
    EXPECT_FALSE(FileExists(folder.File("fresh.xlsx")));
}

// The table cells of a document, row by row ("|"-separated, "jc=" for an aligned cell), by an XML parser.
const char* const TableReader =
    "import sys, zipfile, xml.etree.ElementTree as ET\n"
    "W = '{http://schemas.openxmlformats.org/wordprocessingml/2006/main}'\n"
    "body = ET.fromstring(zipfile.ZipFile(sys.argv[1]).read('word/document.xml')).find(W + 'body')\n"
    "for block in body:\n"
    "    if block.tag == W + 'p':\n"
    "        print('p:' + ''.join(t.text or '' for t in block.iter(W + 't')))\n"
    "    elif block.tag == W + 'tbl':\n"
    "        for tr in block.iter(W + 'tr'):\n"
    "            cells = []\n"
    "            for tc in tr.iter(W + 'tc'):\n"
    "                jc = tc.find('.//' + W + 'jc')\n"
    "                text = '/'.join(t.text or '' for t in tc.iter(W + 't'))\n"
    "                cells.append(text + ('' if jc is None else ' jc=' + jc.get(W + 'val')))\n"
    "            print('|'.join(cells))\n";

TEST(GridOffice, DocumentHoldsTheTableWithAlignments)
{
    TScratchFolder folder;
    GridFixture f;
    FillGrid(f.Grid, {{"", "Kiln", "Hours"}, {"1", "K & 1", "12.5"}, {"2", "a\r\nb", "7"}}, 1, 1);
    // Numbers are set to the right, in the fixed column as well, which is where the jc=right marks
    // below come from. "K & 1" is no number and gets no mark.
    f.Grid->SetAutoNumAlign(true);
    // The grid's text follows the table as a paragraph of its own, seen as the "p:Charge list"
    // line.
    f.Grid->SetText("Charge list");
    f.Grid->SaveToDOC(folder.File("out.docx"), true);
    // The two lines of "a\r\nb" are separate text elements in one cell, which the program joins
    // with a slash.
    EXPECT_EQ(Python(folder, TableReader, folder.File("out.docx")),
              "|Kiln|Hours\n1 jc=right|K & 1|12.5 jc=right\n2 jc=right|a/b|7 jc=right\np:Charge list\n");
    // The package is one the zip tool accepts.
    EXPECT_NE(RunCommand("unzip -l " + folder.File("out.docx")).find("word/document.xml"), AnsiString::npos);

    // The same method writes RTF here, the file name's extension being the difference between the
    // two calls.
    f.Grid->SaveToDOC(folder.File("out.rtf"), true);
    const AnsiString rtf = ReadBytes(folder.File("out.rtf"));
    EXPECT_TRUE(rtf.starts_with("{\\rtf1"));
    // \ql aligns left and \qr right, so the alignment matches the other format. A line break
    // inside a cell becomes \line.
    EXPECT_NE(rtf.find("\\pard\\intbl\\ql K & 1\\cell"), AnsiString::npos);
    EXPECT_NE(rtf.find("\\pard\\intbl\\qr 12.5\\cell"), AnsiString::npos);
    EXPECT_NE(rtf.find("a\\line b\\cell"), AnsiString::npos);
}

// A document holds characters too: a cell with bytes that are none refuses the save and leaves the file as
// it was, written anew or appended to; the noncharacters U+FFFE and U+FFFF are left out like control
// characters, so the document still opens.
TEST(GridOffice, DocumentTextThatIsNoCharactersIsRefused)
{
    TScratchFolder folder;
    GridFixture f;
    FillGrid(f.Grid, {{"a", "nc \xEF\xBF\xBE|\xEF\xBF\xBF"}}, 0, 0);
    f.Grid->SaveToDOC(folder.File("kept.docx"), true);
    // The characters around the noncharacters stay, leaving "nc |". The grid has no text of its
    // own here, so the paragraph after the table is empty.
    EXPECT_EQ(Python(folder, TableReader, folder.File("kept.docx")), "a|nc |\np:\n");
    const AnsiString kept = ReadBytes(folder.File("kept.docx"));
    f.Grid->SetCells(1, 0, "bad \xFF");
    // The same path is saved over and appended to, so both have to fail before the document is
    // written.
    EXPECT_THROW(f.Grid->SaveToDOC(folder.File("kept.docx"), true), ZOriDidiDeriv);
    EXPECT_THROW(f.Grid->AppendToDoc(folder.File("kept.docx"), ""), ZOriDidiDeriv);
    EXPECT_TRUE(ReadBytes(folder.File("kept.docx")) == kept) << "the document changed";
}

TEST(GridOffice, AppendingLandsAfterTheBookmarkOrAtTheEnd)
{
    TScratchFolder folder;
    // Three paragraphs, the second holding the bookmark "here", followed by section properties,
    // which have to be the last element of the body. The styles part is a dummy whose only use is
    // to show later that it was carried over.
    const char* const maker =
        "import sys, zipfile\n"
        "W = 'http://schemas.openxmlformats.org/wordprocessingml/2006/main'\n"
        "doc = ('<?xml version=\"1.0\" encoding=\"UTF-8\"?><w:document xmlns:w=\"%s\"><w:body>' % W +\n"
        "       '<w:p><w:r><w:t>Before</w:t></w:r></w:p>'\n"
        "       '<w:p><w:bookmarkStart w:id=\"0\" w:name=\"here\"/><w:r><w:t>Mark</w:t></w:r>'\n"
        "       '<w:bookmarkEnd w:id=\"0\"/></w:p>'\n"
        "       '<w:p><w:r><w:t>After</w:t></w:r></w:p><w:sectPr/></w:body></w:document>')\n"
        "z = zipfile.ZipFile(sys.argv[1], 'w')\n"
        "z.writestr('[Content_Types].xml', '<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"/>')\n"
        "z.writestr('word/document.xml', doc)\n"
        "z.writestr('word/styles.xml', '<keep/>')\n"
        "z.close()\n";
    Python(folder, maker, folder.File("a.docx"));
    Python(folder, maker, folder.File("b.docx"));

    GridFixture f;
    FillGrid(f.Grid, {{"x", "y"}, {"1", "2"}}, 0, 0);
    f.Grid->AppendToDoc(folder.File("a.docx"), "here");
    // The table goes after the whole paragraph that holds the bookmark, not into it, and brings
    // its empty closing paragraph along.
    EXPECT_EQ(Python(folder, TableReader, folder.File("a.docx")), "p:Before\np:Mark\nx|y\n1|2\np:\np:After\n");
    // The package's other parts stay.
    EXPECT_EQ(RunCommand("unzip -p " + folder.File("a.docx") + " word/styles.xml"), "<keep/>");

    // No bookmark has this name. That is not an error: the table goes to the end of the document.
    f.Grid->AppendToDoc(folder.File("b.docx"), "elsewhere");
    EXPECT_EQ(Python(folder, TableReader, folder.File("b.docx")), "p:Before\np:Mark\np:After\nx|y\n1|2\np:\n");
    // The program prints nothing for section properties, so their place is checked in the raw XML.
    EXPECT_EQ(RunCommand("unzip -p " + folder.File("b.docx") + " word/document.xml").find("<w:sectPr/></w:body>") !=
                  AnsiString::npos,
              true)
        << "the section properties stay last";

    // A document that is not there, or not a document, is reported and nothing is made.
    EXPECT_THROW(f.Grid->AppendToDoc(folder.File("none.docx"), "here"), ZOriDidiDeriv);
    EXPECT_FALSE(FileExists(folder.File("none.docx")));
    WriteBytes(folder.File("plain.docx"), "text");
    EXPECT_THROW(f.Grid->AppendToDoc(folder.File("plain.docx"), ""), ZOriDidiDeriv);
    EXPECT_EQ(ReadBytes(folder.File("plain.docx")), "text");

    // RTF: after the paragraph of the bookmark.
    WriteBytes(folder.File("c.rtf"), "{\\rtf1\\ansi Before\\par {\\*\\bkmkstart here}Mark\\par After\\par}");
    // The bookmark stands before "Mark" in its paragraph, so the table has to wait for the next
    // \par.
    f.Grid->AppendToDoc(folder.File("c.rtf"), "here");
    const AnsiString rtf = ReadBytes(folder.File("c.rtf"));
    // \trowd opens a table row, so its first place is where the inserted table starts.
    const size_t mark = rtf.find("Mark\\par"), table = rtf.find("\\trowd"), after = rtf.find("After");
    EXPECT_TRUE(mark < table && table < after) << rtf;
}

}  // namespace
