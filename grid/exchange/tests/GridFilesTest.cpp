// The grid's own text file and stream: exact bytes, loading back, stopping at foreign lines, and
// refusing damaged input without touching the grid.
#include "grid/exchange/tests/ExchangeTestSupport.h"

#include <gtest/gtest.h>

namespace {

// Three columns (64, 80, 100 pixels), one fixed column and row, a two-line cell.
void MakeNativeFixture(TVedIvuzedOvuv* grid)
{
    // The last two arguments make one fixed column and one fixed row. The corner cell and the last
    // cell are left empty, to show how empty cells are written.
    FillGrid(grid, {{"", "Name", "Qty"}, {"1", "Oak, red", "12"}, {"2", "Line1\r\nLine2", ""}}, 1, 1);
    grid->SetColWidths(0, 64);
    grid->SetColWidths(1, 80);
    grid->SetColWidths(2, 100);
    grid->SetMultilinecells(true);
}

// The first line gives columns and rows, the cw lines a column and its width, and the rest column,
// row and text. Only the first two commas separate, so "Oak, red" needs no quotes. Empty cells get
// no line, and a line break inside a cell is written as the bytes 9 and 8 to keep the cell on one
// line.
const AnsiString WholeFile = "3,3\r\ncw 0,64\r\ncw 1,80\r\ncw 2,100\r\n1,0,Name\r\n2,0,Qty\r\n0,1,1\r\n"
                             "1,1,Oak, red\r\n2,1,12\r\n0,2,2\r\n1,2,Line1\x09\x08Line2\r\n";
// Without fixed cells the header counts 2 by 2, yet columns and cells keep their numbers in the
// whole grid: "Oak, red" is still 1,1.
const AnsiString NormalCellsFile = "2,2\r\ncw 1,80\r\ncw 2,100\r\n1,1,Oak, red\r\n2,1,12\r\n1,2,Line1\x09\x08Line2\r\n";
// The stream counts cells from the first normal one, so "Oak, red" is 0,0 here. Its widths still
// cover all three columns, the fixed one included.
const AnsiString NormalCellsStream =
    "2,2\r\ncw 0,64\r\ncw 1,80\r\ncw 2,100\r\n0,0,Oak, red\r\n1,0,12\r\n0,1,Line1\x09\x08Line2\r\n";

TEST(GridFiles, WritesTheFileAndStreamBytes)
{
    GridFixture f;
    TScratchFolder folder;
    MakeNativeFixture(f.Grid);
    f.Grid->SaveToFile(folder.File("whole.txt"));
    EXPECT_EQ(ReadBytes(folder.File("whole.txt")), WholeFile);

    f.Grid->SetSaveFixedCells(false);
    f.Grid->SaveToFile(folder.File("normal.txt"));
    EXPECT_EQ(ReadBytes(folder.File("normal.txt")), NormalCellsFile);

    TStringStream stream("prefix");
    // Writing starts at the stream's current position, so without this step the prefix would be
    // overwritten.
    stream.Seek(0, soEnd);
    f.Grid->SaveToStream(&stream);
    EXPECT_EQ(stream.GetDataString(), "prefix" + NormalCellsStream);
}

TEST(GridFiles, LoadsIntoAbsoluteCellsAndKeepsCellsTheFileDoesNotName)
{
    GridFixture f;
    TScratchFolder folder;
    // Two lines are added to the saved bytes: one for a column the grid does not have, which is
    // skipped, and one whose column is not a number.
    WriteBytes(folder.File("normal.txt"), NormalCellsFile + "7,1,outside\r\nx,2,lenient\r\n");
    f.Grid->SetSaveFixedCells(false);
    f.Grid->SetMultilinecells(true);
    f.Grid->SetCells(1, 0, "kept");
    f.Grid->OnFileProgress = [](TObject*, short) {};
    f.Grid->LoadFromFile(folder.File("normal.txt"));

    // The header says 2 columns and 2 rows, and the fixed column and row are added to that.
    EXPECT_EQ(f.Grid->GetColCount(), 3);
    EXPECT_EQ(f.Grid->GetRowCount(), 3);
    EXPECT_EQ(f.Grid->GetColWidths(1), 80);
    EXPECT_EQ(f.Grid->GetColWidths(2), 100);
    EXPECT_EQ(f.Grid->GetCells(1, 0), "kept");
    EXPECT_EQ(f.Grid->GetCells(1, 1), "Oak, red");
    EXPECT_EQ(f.Grid->GetCells(2, 1), "12");
    EXPECT_EQ(f.Grid->GetCells(1, 2), "Line1\r\nLine2");
    EXPECT_EQ(f.Grid->GetCells(0, 2), "lenient");  // "x" reads as column 0
    EXPECT_EQ(f.Grid->GetCells(7, 1), "");

    // With multiline cells off, the same file yields just the first line of the two-line cell.
    f.Grid->SetMultilinecells(false);
    f.Grid->LoadFromFile(folder.File("normal.txt"));
    EXPECT_EQ(f.Grid->GetCells(1, 2), "Line1");
}

TEST(GridFiles, ReportsProgressOnceForEachNewPercentageUpToAHundred)
{
    GridFixture f;
    TScratchFolder folder;
    FillGrid(f.Grid, {{"h", "h"}, {"a", "b"}, {"c", "d"}, {"e", "f"}}, 1, 1);
    f.Grid->SetSaveFixedCells(false);
    std::vector<short> seen;
    f.Grid->OnFileProgress = [&](TObject*, short p) { seen.push_back(p); };
    f.Grid->SaveToFile(folder.File("p.txt"));
    // Three rows lie below the header. Reports run from 0 to 100 and no value comes twice.
    EXPECT_EQ(seen, (std::vector<short>{0, 50, 100}));
}

TEST(GridFiles, RefusesADamagedFileAndLeavesTheGridAsItWas)
{
    struct Case {
        const char* what;
        AnsiString bytes;
    };
    // The cut cases lose the last 5 bytes, ending inside the text, or just the final line feed. In
    // the last case each number fits in 32 bits, but the product is 2 to the power 38, which
    // 32-bit arithmetic would turn into 0.
    const std::vector<Case> cases = {
        {"empty file", ""},
        {"header without comma", "33\r\n"},
        {"header of no columns", "0,3\r\n1,1,a\r\n"},
        {"header far too large", "99999999,99999999\r\n"},
        {"cut inside a cell line", WholeFile.substr(0, WholeFile.size() - 5)},
        {"cut before the line end", WholeFile.substr(0, WholeFile.size() - 1)},
        {"cell line with one comma", "3,3\r\n1,1,a\r\n1,b\r\n"},
        {"line with no comma", "3,3\r\ngarbage\r\n"},
        {"header of more cells than a load makes", "65536,4194304\r\n"},
    };
    GridFixture f;
    TScratchFolder folder;
    MakeNativeFixture(f.Grid);
    // Differs from the 80 in the cut files, whose width lines come before the damage. A load that
    // applied lines as it read them would leave 80 behind.
    f.Grid->SetColWidths(1, 33);
    // Taken once for all cases, so the grid must come through every refusal unchanged.
    const TGridSnapshot before(f.Grid);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteBytes(folder.File("bad.txt"), c.bytes);
        try {
            f.Grid->LoadFromFile(folder.File("bad.txt"));
            ADD_FAILURE() << "loaded";
        } catch (const ZOriDidiDeriv& e) {
            EXPECT_EQ(e.Message(), "File contains no data or corrupt file " + folder.File("bad.txt"));
        }
        EXPECT_TRUE(TGridSnapshot(f.Grid) == before);
    }
    try {
        f.Grid->LoadFromFile(folder.File("missing.txt"));
        ADD_FAILURE() << "loaded";
    } catch (const ZOriDidiDeriv& e) {
        EXPECT_EQ(e.Message(), "Cannot open file " + folder.File("missing.txt"));
    }
    try {
        f.Grid->SaveToFile(folder.File("no/such/folder.txt"));
        ADD_FAILURE() << "saved";
    } catch (const ZOriDidiDeriv& e) {
        EXPECT_EQ(e.Message(), "Cannot Create " + folder.File("no/such/folder.txt"));
    }
}

TEST(GridFiles, StreamStopsAtTheFirstForeignLineAndLeavesTheStreamThere)
{
    GridFixture f;
    MakeNativeFixture(f.Grid);
    f.Grid->SetSaveFixedCells(false);
    TStringStream stream;
    f.Grid->SaveToStream(&stream);
    // A line that is not the grid's own ends the load without an error, so other data can follow
    // the grid in one stream.
    stream.WriteString("[other]\r\n9,9,not ours\r\n");

    GridFixture g;
    g.Grid->SetSaveFixedCells(false);
    g.Grid->SetMultilinecells(true);
    stream.SetPosition(0);
    g.Grid->LoadFromStream(&stream);
    // The foreign line has to be read to be recognised, so the position must be set back to its
    // start. Its 9 bytes include the line end.
    EXPECT_EQ(stream.ReadString(9), "[other]\r\n");
    EXPECT_EQ(g.Grid->GetColCount(), 3);
    EXPECT_EQ(g.Grid->GetRowCount(), 3);
    EXPECT_EQ(g.Grid->GetCells(1, 1), "Oak, red");
    EXPECT_EQ(g.Grid->GetCells(2, 1), "12");
    EXPECT_EQ(g.Grid->GetCells(1, 2), "Line1\r\nLine2");
    EXPECT_EQ(g.Grid->GetColWidths(2), 100);
}

TEST(GridFiles, StreamRefusesBadNumbersAndCellsOutsideTheGridAreSkipped)
{
    GridFixture f;
    // With no fixed cells, the stream's cell numbers are the same as the grid's.
    FillGrid(f.Grid, {{"a", "b"}, {"c", "d"}}, 0, 0);
    const TGridSnapshot before(f.Grid);
    // A number beyond a 32-bit integer is no number, wherever it stands.
    for (const AnsiString& bytes :
         {AnsiString("2,2\r\n0,x,bad\r\n"), AnsiString("2,2\r\ncw 1,wide\r\n"), AnsiString("2,a\r\n"),
          AnsiString("2,2\r\n0,0,cut"), AnsiString("2,2\r\n99999999999,0,far\r\n"),
          AnsiString("2,2\r\n0,-99999999999,far\r\n"), AnsiString("2,2\r\ncw 4294967297,5\r\n"),
          AnsiString("2,4294967298\r\n"), AnsiString("65536,4194304\r\n")}) {
        SCOPED_TRACE(bytes);
        // The four bytes in front make the start differ from 0, so a failed load must return to
        // where it began and not to the beginning of the stream. Unlike the file, the stream
        // refuses "x" as a column. 4294967297 would wrap to 1 in 32 bits and pass for a real
        // column.
        TStringStream stream("lead" + bytes);
        stream.SetPosition(4);
        EXPECT_THROW(f.Grid->LoadFromStream(&stream), Exception);
        EXPECT_EQ(stream.GetPosition(), 4);
        EXPECT_TRUE(TGridSnapshot(f.Grid) == before);
    }
    // These numbers are well formed but lie to the right of, below and to the left of the grid.
    // Such cells are passed over without an error and the grid does not grow for them.
    TStringStream stream("2,2\r\n0,0,in\r\n5,0,right\r\n0,7,below\r\n-1,0,left\r\n");
    f.Grid->LoadFromStream(&stream);
    EXPECT_EQ(f.Grid->GetCells(0, 0), "in");
    EXPECT_EQ(f.Grid->GetColCount(), 2);
    EXPECT_EQ(f.Grid->GetCells(5, 0), "");
    EXPECT_EQ(f.Grid->GetCells(0, 7), "");
}

}  // namespace
