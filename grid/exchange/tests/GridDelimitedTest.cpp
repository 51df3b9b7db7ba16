// Delimited text: the bytes written for each quoting setting, reading back, delimiter detection, and
// quoted fields over several lines as other programs write them.
#include "grid/exchange/tests/ExchangeTestSupport.h"

#include <gtest/gtest.h>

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

}  // namespace
