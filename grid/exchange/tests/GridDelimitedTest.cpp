// Delimited text: the bytes written for each quoting setting, reading back, delimiter detection, and
// quoted fields over several lines as other programs write them.
#include "grid/exchange/tests/ExchangeTestSupport.h"

#include "grid/support/Gxobj.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

const std::vector<std::vector<AnsiString>> CsvFixture = {{"A", "He said \"hi\"", "x,y", ""},
                                                         {"1", "2", "", "Two\r\nlines"}};
const AnsiString CsvFixtureBytes = "A,\"He said \"\"hi\"\"\",\"x,y\",\"\"\r\n1,2,\"\",\"Two\x0Blines\"\r\n";

TEST(GridDelimited, WritesFieldsQuotedForEachSetting)
{
    struct Case {
        const char* what;
        std::vector<std::vector<AnsiString>> rows;
        void (*setup)(TVedIvuzedOvuv*);
        AnsiString bytes;
    };
    const std::vector<Case> cases = {
        {"defaults", CsvFixture, [](TVedIvuzedOvuv*) {}, CsvFixtureBytes},
        {"always quotes", {{"A", "", "x,y"}}, [](TVedIvuzedOvuv* g) { g->SetAlwaysQuotes(true); },
         "\"A\",\"\",\"x,y\"\r\n"},
        {"empty cells unquoted", {{"A", "", "x,y"}}, [](TVedIvuzedOvuv* g) { g->SetQuoteEmptyCells(false); },
         "A,,\"x,y\"\r\n"},
        {"java style", {{"", "a\r\nb", "x,y"}}, [](TVedIvuzedOvuv* g) { g->SetJavaCSV(true); },
         "^,a~b,\"x,y\"\r\n"},
        {"semicolon", {{"a;b", "c,d"}}, [](TVedIvuzedOvuv* g) { g->SetCSVDelimiter(';'); },
         "\"a;b\";c,d\r\n"},
        {"java style keeps a lone line feed", {{"a\nb", "c\rd"}}, [](TVedIvuzedOvuv* g) { g->SetJavaCSV(true); },
         "\"a\nb\",\"c\rd\"\r\n"},
        {"always quotes keep the line breaks", {{"a\r\nb", "c\nd"}}, [](TVedIvuzedOvuv* g) { g->SetAlwaysQuotes(true); },
         "\"a\r\nb\",\"c\nd\"\r\n"},
        {"line break with Multilinecells off", {{"a\r\nb", "c"}},
         [](TVedIvuzedOvuv* g) { g->SetMultilinecells(false); }, "\"a\x0B" "b\",c\r\n"},
        {"other candidates quoted in the two records detection reads", {{"2024-01", "a"}, {"b", "x;y"}, {"1-2", "c"}},
         [](TVedIvuzedOvuv*) {}, "\"2024-01\",a\r\nb,\"x;y\"\r\n1-2,c\r\n"},
        {"no such quotes with a delimiter set", {{"2024-01", "a;b"}}, [](TVedIvuzedOvuv* g) { g->SetCSVDelimiter(','); },
         "2024-01,a;b\r\n"},
    };
    TScratchFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GridFixture f;
        FillGrid(f.Grid, c.rows, 0, 0);
        f.Grid->SetMultilinecells(true);
        c.setup(f.Grid);
        f.Grid->SaveToCSV(folder.File("out.csv"));
        EXPECT_EQ(ReadBytes(folder.File("out.csv")), c.bytes);
    }
}

TEST(GridDelimited, ReadsTheFixtureBackAndKeepsTheDelimiterSetting)
{
    TScratchFolder folder;
    WriteBytes(folder.File("c1.csv"), CsvFixtureBytes);
    GridFixture f;
    FillGrid(f.Grid, {{"", "", "", "", "beyond"}, {"", "", "", "", ""}, {"", "", "", "", ""}}, 0, 0);
    f.Grid->LoadFromCSV(folder.File("c1.csv"));
    EXPECT_EQ(f.Grid->GetColCount(), 5);
    EXPECT_EQ(f.Grid->GetRowCount(), 2);
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(f.Grid->GetCells(c, r), CsvFixture[r][c]) << c << "," << r;
    EXPECT_EQ(f.Grid->GetCells(4, 0), "beyond");
    EXPECT_EQ(f.Grid->GetCSVDelimiter(), '\0');

    WriteBytes(folder.File("semi.csv"), "a;b;c\r\nd;\"e;f\";g\r\n");
    f.Grid->LoadFromCSV(folder.File("semi.csv"));
    EXPECT_EQ(f.Grid->GetCells(2, 0), "c");
    EXPECT_EQ(f.Grid->GetCells(1, 1), "e;f");
    EXPECT_EQ(f.Grid->GetCSVDelimiter(), '\0');

    f.Grid->InsertFromCSV(folder.File("semi.csv"));
    EXPECT_EQ(f.Grid->GetRowCount(), 4);
    EXPECT_EQ(f.Grid->GetCells(0, 2), "a");
}

TEST(GridDelimited, ReadsQuotedFieldsOverSeveralLinesFromOtherPrograms)
{
    TScratchFolder folder;
    // Line breaks inside quotes as CR LF and as LF alone, doubled quotes, a file ending without a line end.
    // Where records end with CR LF the bytes between quotes are the text; where they end with LF alone,
    // that LF is the file's line break and becomes the grid's CR LF.
    struct Case {
        const char* lineEnd;
        const char* secondNote;
    };
    for (const Case& c : {Case{"\r\n", "say \"x\"\nnext"}, Case{"\n", "say \"x\"\r\nnext"}}) {
        SCOPED_TRACE(c.lineEnd);
        const AnsiString end = c.lineEnd;
        WriteBytes(folder.File("other.csv"), "id,note,qty" + end + "1,\"first line\r\nsecond, with comma\",3" + end +
                                                 "2,\"say \"\"x\"\"\nnext\",4" + end + "3,plain,5");
        GridFixture f;
        f.Grid->LoadFromCSV(folder.File("other.csv"));
        EXPECT_EQ(f.Grid->GetRowCount(), 4);
        EXPECT_EQ(f.Grid->GetCells(1, 1), "first line\r\nsecond, with comma");
        EXPECT_EQ(f.Grid->GetCells(2, 1), "3");
        EXPECT_EQ(f.Grid->GetCells(1, 2), c.secondNote);
        EXPECT_EQ(f.Grid->GetCells(2, 2), "4");
        EXPECT_EQ(f.Grid->GetCells(2, 3), "5");
    }
}

TEST(GridDelimited, RefusesAnUnclosedQuoteAndLeavesTheGridAsItWas)
{
    TScratchFolder folder;
    WriteBytes(folder.File("bad.csv"), "a,b\r\nc,\"never closed\r\nd,e\r\n");
    GridFixture f;
    FillGrid(f.Grid, {{"1", "2"}, {"3", "4"}}, 0, 0);
    const TGridSnapshot before(f.Grid);
    EXPECT_THROW(f.Grid->LoadFromCSV(folder.File("bad.csv")), ZOriDidiDeriv);
    EXPECT_TRUE(TGridSnapshot(f.Grid) == before);
    try {
        f.Grid->LoadFromCSV(folder.File("missing.csv"));
        ADD_FAILURE() << "loaded";
    } catch (const ZOriDidiDeriv& e) {
        EXPECT_EQ(e.Message(), "Cannot open file " + folder.File("missing.csv"));
    }
}

TEST(GridDelimited, AppendAddsRowsToTheFile)
{
    TScratchFolder folder;
    GridFixture f;
    FillGrid(f.Grid, {{"a", "b"}}, 0, 0);
    f.Grid->AppendToCSV(folder.File("log.csv"));
    f.Grid->AppendToCSV(folder.File("log.csv"));
    EXPECT_EQ(ReadBytes(folder.File("log.csv")), "a,b\r\na,b\r\n");
}

// A floating footer shown as the last row stays there: inserted rows go in front of it and it keeps its
// texts; a plain load leaves it empty below the loaded rows.
TEST(GridDelimited, AFloatingFooterStaysTheLastRow)
{
    TScratchFolder folder;
    WriteBytes(folder.File("two.csv"), "a,b\r\nc,d\r\n");
    GridFixture f;
    FillGrid(f.Grid, {{"x", "y"}, {"sum", "9"}}, 0, 0);
    f.Grid->GetFloatingFooter()->SetVisible(true);
    f.Grid->InsertFromCSV(folder.File("two.csv"));
    EXPECT_EQ(f.Grid->GetRowCount(), 4);
    const char* inserted[4][2] = {{"x", "y"}, {"a", "b"}, {"c", "d"}, {"sum", "9"}};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 2; ++c)
            EXPECT_EQ(f.Grid->GetCells(c, r), inserted[r][c]) << c << "," << r;

    f.Grid->LoadFromCSV(folder.File("two.csv"));
    EXPECT_EQ(f.Grid->GetRowCount(), 3);
    EXPECT_EQ(f.Grid->GetCells(1, 1), "d");
    EXPECT_EQ(f.Grid->GetCells(0, 2), "");
}


// A grid of the string grid's own class writes a plain cell straight from its store; a derived grid always
// asks SaveCell. Both must write the same bytes whatever the cells hold and whichever handler is set.
TEST(GridDelimited, WritesFromTheStoreWhatSaveCellWouldGive)
{
    const std::vector<std::vector<AnsiString>> rows = {
        {"plain", "He said \"hi\"", "x,y", "", "<b>bold</b>"},
        {"1.5", "a\r\nb", "c\nd", "^", "a text long enough to live on the heap, with a comma"},
        {"", "", "2", "end", ""},
    };
    struct Case {
        const char* what;
        void (*setup)(TVedIvuzedOvuv*);
    } cases[] = {
        {"defaults", [](TVedIvuzedOvuv*) {}},
        {"always quotes, java style", [](TVedIvuzedOvuv* g) { g->SetAlwaysQuotes(true); g->SetJavaCSV(true); }},
        {"merged cells", [](TVedIvuzedOvuv* g) { g->MergeCells(0, 0, 2, 2); }},
        {"check boxes on an empty and on a text cell",
         [](TVedIvuzedOvuv* g) { g->AddCheckBox(3, 0, true, false); g->AddCheckBox(0, 1, false, false); }},
        {"a foreign object", [](TVedIvuzedOvuv* g) { g->SetObjects(2, 2, new TObject); }},  // the grid frees it
        {"display texts", [](TVedIvuzedOvuv* g) {
             g->OnGetDisplText = [](TObject*, int col, int, AnsiString& value) { value += std::to_string(col); };
         }},
        {"save handler", [](TVedIvuzedOvuv* g) {
             g->OnSaveCell = [](TObject*, int, int row, AnsiString& value) { value = std::to_string(row) + value; };
         }},
        {"float format", [](TVedIvuzedOvuv* g) {
             g->OnGetFloatFormat = [](TObject*, int, int, bool& isFloat, AnsiString& format) {
                 isFloat = true;
                 format = "%.3f";
             };
         }},
        {"cells past the stored rows", [](TVedIvuzedOvuv* g) { g->SetRowCount(5); g->SetColCount(7); }},
    };
    TScratchFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ExchangeGrid direct(1, 1);
        GridFixture derived;
        for (TVedIvuzedOvuv* grid : {direct.Grid, static_cast<TVedIvuzedOvuv*>(derived.Grid)}) {
            FillGrid(grid, rows, 0, 0);
            grid->SetMultilinecells(true);
            c.setup(grid);
        }
        direct.Grid->SaveToCSV(folder.File("direct.csv"));
        derived.Grid->SaveToCSV(folder.File("derived.csv"));
        EXPECT_EQ(ReadBytes(folder.File("direct.csv")), ReadBytes(folder.File("derived.csv")));
    }
}

TEST(GridDelimited, ReadsEveryLineBreakMarkAsALineBreak)
{
    TScratchFolder folder;
    std::ofstream(folder.File("marks.csv"), std::ios::binary)
        << "\x0B,\"a\x0B\x0B" "b\",\x0Bx\x0B,\"\"\"q\"\"\x0B\"\r\n"
        << "plain,\"\x0B\",a\x0B" "b\x0B" "c,\"\"\r\n";
    GridFixture f;
    f.Grid->LoadFromCSV(folder.File("marks.csv"));
    const std::vector<std::vector<AnsiString>> expected = {{"\r\n", "a\r\n\r\nb", "\r\nx\r\n", "\"q\"\r\n"},
                                                           {"plain", "\r\n", "a\r\nb\r\nc", ""}};
    for (int row = 0; row < 2; ++row)
        for (int col = 0; col < 4; ++col)
            EXPECT_EQ(f.Grid->GetCells(col, row), expected[static_cast<size_t>(row)][static_cast<size_t>(col)])
                << col << " " << row;
}

// The grid's own file written and read back with the default settings (the delimiter detected), whatever
// its cells hold: detection must see the commas around an empty quoted field, must not take a quoted
// comma, and must not take another candidate that outnumbers the commas.
TEST(GridDelimited, TheGridsOwnFileReadsBackWholeWithTheDefaultDelimiter)
{
    using TRows = std::vector<std::vector<AnsiString>>;
    struct Case {
        const char* what;
        TRows rows;
    } cases[] = {
        {"empty quoted fields", {{"12", "", "2024-01"}, {"13", "", "2024-02"}}},
        {"only empty fields", {{"", ""}, {"", ""}}},
        {"quoted commas", {{"a,b,c", "d", "e,f"}, {",", ",,", "g"}}},
        {"quotes inside quotes", {{"He said \"x-y\"", "\"", "\"\"\""}, {"\"a,b\"", "", "-\"-"}}},
        {"line breaks in cells", {{"first-line\r\nsecond;x", "5"}, {"a\nb-c", "d\re"}}},
        {"other delimiters", {{"2024-01-05", "2024-02-03", "R&D"}, {"x@y.z", "1+1=2", "a*b"}, {"#1", "a|b", "t\tu"}}},
        {"one column", {{"2024-01-05"}, {"a;b;c"}, {"x-y"}}},
        {"one row", {{"a-b-c", "d&e", "f"}}},
        {"a field that ends with candidates", {{"a--", "b"}, {"--", "c;;"}}},
    };
    TScratchFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GridFixture saved;
        FillGrid(saved.Grid, c.rows, 0, 0);
        saved.Grid->SetMultilinecells(true);
        saved.Grid->SaveToCSV(folder.File("own.csv"));
        GridFixture read;
        FillGrid(read.Grid, {{""}}, 0, 0);
        read.Grid->SetMultilinecells(true);
        read.Grid->LoadFromCSV(folder.File("own.csv"));
        EXPECT_EQ(read.Grid->GetColCount(), static_cast<int>(c.rows.front().size()));
        EXPECT_EQ(read.Grid->GetRowCount(), static_cast<int>(c.rows.size()));
        for (size_t r = 0; r < c.rows.size(); ++r)
            for (size_t col = 0; col < c.rows[r].size(); ++col)
                EXPECT_EQ(read.Grid->GetCells(static_cast<int>(col), static_cast<int>(r)), c.rows[r][col])
                    << col << "," << r << " of " << ReadBytes(folder.File("own.csv"));
    }
}

// Files of other programs: detection counts only what stands outside quoted fields, and takes a quote only
// where a field starts; otherwise it keeps the order of preference and the counts of ordinary files.
TEST(GridDelimited, DetectionLooksPastQuotedTexts)
{
    struct Case {
        const char* what;
        AnsiString bytes;
        std::vector<std::vector<AnsiString>> rows;
    } cases[] = {
        {"quoted commas with semicolons", "\"a,b,c\";\"d,e\";f\r\n\"g,h\";\"i\";j\r\n",
         {{"a,b,c", "d,e", "f"}, {"g,h", "i", "j"}}},
        {"a quoted field over two lines", "\"x|y\r\nz|w\"|1\n\"v\"|2\n", {{"x|y\r\nz|w", "1"}, {"v", "2"}}},
        {"the count both lines agree on wins", "a-b,c\nd,e-f-g\n", {{"a-b", "c"}, {"d", "e-f-g"}}},
        {"a doubled delimiter is no single one", "a;;b,c\nd;;e,f\n", {{"a;;b", "c"}, {"d;;e", "f"}}},
    };
    TScratchFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteBytes(folder.File("other.csv"), c.bytes);
        GridFixture f;
        FillGrid(f.Grid, {{""}}, 0, 0);
        f.Grid->LoadFromCSV(folder.File("other.csv"));
        EXPECT_EQ(f.Grid->GetColCount(), static_cast<int>(c.rows.front().size()));
        for (size_t r = 0; r < c.rows.size(); ++r)
            for (size_t col = 0; col < c.rows[r].size(); ++col)
                EXPECT_EQ(f.Grid->GetCells(static_cast<int>(col), static_cast<int>(r)), c.rows[r][col]) << col << "," << r;
    }
}

// Detection reads the first two records once, however many candidates they hold: a first line of millions
// of "&" between two fields (each once copied and cut again for every one of them, that took hours) is read
// with the comma both lines agree on.
TEST(GridDelimited, AFirstLineOfMillionsOfCandidatesIsReadWithTheDelimiter)
{
    TScratchFolder folder;
    AnsiString longText(8u << 20, 'x');
    for (size_t i = 1; i < longText.size(); i += 2)
        longText[i] = '&';
    WriteBytes(folder.File("long.csv"), longText + ",end\r\na,b\r\n");
    GridFixture f;
    FillGrid(f.Grid, {{""}}, 0, 0);
    f.Grid->LoadFromCSV(folder.File("long.csv"));
    EXPECT_EQ(f.Grid->GetColCount(), 2);
    EXPECT_EQ(f.Grid->GetRowCount(), 2);
    EXPECT_TRUE(f.Grid->GetCells(0, 0) == longText);
    EXPECT_EQ(f.Grid->GetCells(1, 0), "end");
    EXPECT_EQ(f.Grid->GetCells(1, 1), "b");
}

// Each writer of the plain-text formats frames its rows with the export notifications, and the CSV writer
// and reader report progress in whole percent; a file that cannot be made is named in the error, the grid
// as it was.
TEST(GridDelimited, WritersNotifyReportProgressAndNameTheFileTheyCannotCreate)
{
    struct TRecordingGrid : TVedIvuzedOvuv {
        using TVedIvuzedOvuv::TVedIvuzedOvuv;
        std::vector<std::pair<TGridExportState, int>> Seen;
        void ExportNotification(TGridExportState state, int row) override { Seen.emplace_back(state, row); }
    };
    TScratchFolder folder;
    TForm form(nullptr);
    auto* grid = new TRecordingGrid(&form);
    grid->SetParent(&form);
    FillGrid(grid, {{"a", "b"}, {"c", "d"}, {"e", "f"}}, 0, 0);
    std::vector<short> progress;
    grid->OnFileProgress = [&](TObject*, short p) { progress.push_back(p); };
    TIntList widths(0, 0);
    const std::vector<std::pair<TGridExportState, int>> framed = {
        {esExportStart, -1}, {esExportNewRow, 0}, {esExportNewRow, 1}, {esExportNewRow, 2}, {esExportDone, -1}};
    struct Writer {
        const char* what;
        std::function<void(const AnsiString&)> save;
        const char* failure;
    } writers[] = {
        {"csv", [&](const AnsiString& file) { grid->SaveToCSV(file); }, "Cannot Create file "},
        {"csv appended", [&](const AnsiString& file) { grid->AppendToCSV(file); }, "Cannot Create file "},
        {"fixed", [&](const AnsiString& file) { grid->SaveToFixed(file, &widths); }, "Cannot Create file "},
        {"ascii", [&](const AnsiString& file) { grid->SaveToASCII(file); }, "Cannot create file "},
        {"ascii appended", [&](const AnsiString& file) { grid->AppendToASCII(file); }, "Cannot create file "},
    };
    for (const Writer& w : writers) {
        SCOPED_TRACE(w.what);
        grid->Seen.clear();
        w.save(folder.File("out.txt"));
        EXPECT_EQ(grid->Seen, framed);
        const TGridSnapshot before(grid);
        try {
            w.save(folder.File("no/out.txt"));
            ADD_FAILURE() << "saved";
        } catch (const ZOriDidiDeriv& e) {
            EXPECT_EQ(e.Message(), w.failure + folder.File("no/out.txt"));
        }
        EXPECT_TRUE(TGridSnapshot(grid) == before);
    }
    progress.clear();
    grid->SaveToCSV(folder.File("p.csv"));
    EXPECT_EQ(progress, (std::vector<short>{0, 50, 100}));
    progress.clear();
    grid->LoadFromCSV(folder.File("p.csv"));
    EXPECT_EQ(progress, (std::vector<short>{33, 67, 100}));
}

}  // namespace
