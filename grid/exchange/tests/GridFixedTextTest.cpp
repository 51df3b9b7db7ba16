// Fixed-width columns and the ASCII table: the bytes written, reading columns back, and refusing
// positions that name no column.
#include "grid/exchange/tests/ExchangeTestSupport.h"
#include "grid/support/Gxobj.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>

namespace {

std::unique_ptr<TIntList> List(std::initializer_list<int> values)
{
    auto list = std::make_unique<TIntList>(0, 0);
    for (int v : values)
        list->Add(v);
    return list;
}

TEST(GridFixedText, WritesWidestTextPlusOneAndReadsTheColumnsBack)
{
    TScratchFolder folder;
    GridFixture f;
    FillGrid(f.Grid, {{"ab", "c"}, {"dddd", ""}}, 0, 0);
    auto widths = List({});
    f.Grid->SaveToFixed(folder.File("f1.txt"), widths.get());
    EXPECT_EQ(widths->GetStrValue(), "5,2");
    EXPECT_EQ(ReadBytes(folder.File("f1.txt")), "ab   c \r\ndddd   \r\n");

    GridFixture g;
    FillGrid(g.Grid, {{"x", "y", "z"}}, 0, 0);
    auto positions = List({1, 6, 8});
    g.Grid->LoadFromFixed(folder.File("f1.txt"), positions.get());
    EXPECT_EQ(g.Grid->GetColCount(), 2);
    EXPECT_EQ(g.Grid->GetRowCount(), 2);
    EXPECT_EQ(g.Grid->GetCells(0, 0), "ab");
    EXPECT_EQ(g.Grid->GetCells(1, 0), "c");
    EXPECT_EQ(g.Grid->GetCells(0, 1), "dddd");
    EXPECT_EQ(g.Grid->GetCells(1, 1), "");
}

// Widths as a caller gives them: one that would pad the file past a gigabyte is refused before anything is
// written, not filled in with blanks; widths below 0 count as 0.
TEST(GridFixedText, WidthsThatWouldMakeAFileOfGigabytesAreRefused)
{
    struct Case {
        std::initializer_list<int> Widths;
        bool Refused;
    } cases[] = {
        {{INT_MAX}, true},
        {{1 << 29, 1 << 29}, true},
        {{INT_MIN, 3}, false},
        {{1 << 20, 1}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(*c.Widths.begin());
        TScratchFolder folder;
        GridFixture f;
        FillGrid(f.Grid, {{"ab", "c"}}, 0, 0);
        f.Grid->SetRowCount(1);
        auto widths = List(c.Widths);
        const AnsiString file = folder.File("wide.txt");
        if (c.Refused) {
            EXPECT_THROW(f.Grid->SaveToFixed(file, widths.get()), ZOriDidiDeriv);
            EXPECT_FALSE(FileExists(file));
        } else {
            f.Grid->SaveToFixed(file, widths.get());
            EXPECT_EQ(ReadBytes(file).size(), static_cast<size_t>(std::max(0, *c.Widths.begin()) + *(c.Widths.begin() + 1) + 2));
        }
    }
}

TEST(GridFixedText, CountsCharactersNotBytesAndCutsToTheGivenWidth)
{
    TScratchFolder folder;
    GridFixture f;
    FillGrid(f.Grid, {{"Дуб", "😀x"}, {"abcdef", "\"q,\""}}, 0, 0);
    auto widths = List({4});
    f.Grid->SaveToFixed(folder.File("w.txt"), widths.get());
    EXPECT_EQ(widths->GetStrValue(), "4,5");
    EXPECT_EQ(ReadBytes(folder.File("w.txt")), "Дуб 😀x   \r\nabcd\"q,\" \r\n");

    GridFixture g;
    auto positions = List({1, 5, 10});
    g.Grid->LoadFromFixed(folder.File("w.txt"), positions.get());
    EXPECT_EQ(g.Grid->GetCells(0, 0), "Дуб");
    EXPECT_EQ(g.Grid->GetCells(1, 0), "😀x");
    EXPECT_EQ(g.Grid->GetCells(0, 1), "abcd");
    EXPECT_EQ(g.Grid->GetCells(1, 1), "\"q,\"");
}

TEST(GridFixedText, RefusesPositionsThatNameNoColumn)
{
    TScratchFolder folder;
    WriteBytes(folder.File("f.txt"), "abc\r\n");
    GridFixture f;
    FillGrid(f.Grid, {{"1", "2"}}, 0, 0);
    const TGridSnapshot before(f.Grid);
    for (auto values : std::vector<std::vector<int>>{{}, {1}, {5, 3}, {0, 4}, {1, 4, 4}}) {
        TIntList positions(0, 0);
        for (int v : values)
            positions.Add(v);
        EXPECT_THROW(f.Grid->LoadFromFixed(folder.File("f.txt"), &positions), ZOriDidiDeriv);
        EXPECT_TRUE(TGridSnapshot(f.Grid) == before);
    }
    try {
        f.Grid->LoadFromFixed(folder.File("none.txt"), List({1, 2}).get());
        ADD_FAILURE() << "loaded";
    } catch (const ZOriDidiDeriv& e) {
        EXPECT_EQ(e.Message(), "File " + folder.File("none.txt") + " not found");
    }
}

TEST(GridFixedText, AsciiTablePadsAlignsAndContinuesMultiLineCells)
{
    TScratchFolder folder;
    GridFixture f;
    FillGrid(f.Grid, {{"Name", "Qty", "Mid"}, {"Oak\r\nAsh", "7", "x"}, {"Дуб", "", "abcdef"}}, 0, 0);
    f.Grid->SetMultilinecells(true);
    f.Grid->OnGetAlignment = [](TObject*, int, int col, TAlignment& h, TVAlignment&) {
        if (col == 1)
            h = taRightJustify;
        if (col == 2)
            h = taCenter;
    };
    f.Grid->SaveToASCII(folder.File("a1.txt"));
    EXPECT_EQ(ReadBytes(folder.File("a1.txt")),
              "Name Qty   Mid  \r\n"
              "Oak    7    x   \r\n"
              "Ash  \r\n"
              "Дуб      abcdef \r\n");
    const AnsiString once = ReadBytes(folder.File("a1.txt"));
    f.Grid->AppendToASCII(folder.File("a1.txt"));
    EXPECT_EQ(ReadBytes(folder.File("a1.txt")), once + once);
}

// The ASCII table aligns a cell as the grid shows it: by its own record's alignment and, with AutoNumAlign,
// a number to the right, not only as the alignment event says.
TEST(GridFixedText, AsciiTableTakesTheCellsOwnAlignment)
{
    TScratchFolder folder;
    GridFixture f;
    FillGrid(f.Grid, {{"abc", "abc"}, {"x", "7"}}, 0, 0);
    f.Grid->SetAlignments(0, 1, taRightJustify);
    f.Grid->SetAutoNumAlign(true);
    f.Grid->SaveToASCII(folder.File("a.txt"));
    EXPECT_EQ(ReadBytes(folder.File("a.txt")), "abc abc \r\n  x   7 \r\n");
}

// A file of short lines read through many positions asks for more cells than a load makes: it is refused
// from its line count, before a field is made, and the grid stays as it was.
TEST(GridFixedText, AFileAskingForMoreCellsThanALoadMakesIsRefused)
{
    TScratchFolder folder;
    WriteBytes(folder.File("lines.txt"), AnsiString(513, '\n'));
    GridFixture f;
    FillGrid(f.Grid, {{"1", "2"}}, 0, 0);
    const TGridSnapshot before(f.Grid);
    TIntList positions(0, 0);
    for (int k = 1; k <= (1 << 16) + 1; ++k)
        positions.Add(k);
    try {
        f.Grid->LoadFromFixed(folder.File("lines.txt"), &positions);
        ADD_FAILURE() << "loaded";
    } catch (const ZOriDidiDeriv& e) {
        EXPECT_EQ(e.Message(), "Too much data in file " + folder.File("lines.txt"));
    }
    EXPECT_TRUE(TGridSnapshot(f.Grid) == before);
}

// A handler that raises while the ASCII table is made ends the export all the same: the export hears its
// end, and the file keeps what it held.
TEST(GridFixedText, AnAsciiExportCutShortByAHandlerStillEnds)
{
    struct TRecordingGrid : TVedIvuzedOvuv {
        using TVedIvuzedOvuv::TVedIvuzedOvuv;
        std::vector<std::pair<TGridExportState, int>> Seen;
        void ExportNotification(TGridExportState state, int row) override { Seen.emplace_back(state, row); }
    };
    TScratchFolder folder;
    WriteBytes(folder.File("a.txt"), "old");
    TForm form(nullptr);
    auto* grid = new TRecordingGrid(&form);
    grid->SetParent(&form);
    FillGrid(grid, {{"a", "b"}, {"c", "d"}, {"e", "f"}}, 0, 0);
    // The columns are measured first (six cells), then the rows are written: the second row fails.
    int calls = 0;
    grid->OnSaveCell = [&](TObject*, int, int row, AnsiString&) {
        if (++calls > 6 && row == 1)
            throw Exception("no texts for row 1");
    };
    EXPECT_THROW(grid->SaveToASCII(folder.File("a.txt")), Exception);
    const std::vector<std::pair<TGridExportState, int>> seen = {
        {esExportStart, -1}, {esExportNewRow, 0}, {esExportNewRow, 1}, {esExportDone, -1}};
    EXPECT_EQ(grid->Seen, seen);
    grid->Seen.clear();
    calls = 0;
    EXPECT_THROW(grid->AppendToASCII(folder.File("a.txt")), Exception);
    EXPECT_EQ(grid->Seen, seen);
    EXPECT_EQ(ReadBytes(folder.File("a.txt")), "old");
}

// Without Multilinecells a text is its first line, so that line alone sizes its column; with it, the
// longest line does.
TEST(GridFixedText, AMultiLineTextIsAsWideAsTheLinesWritten)
{
    TScratchFolder folder;
    for (const bool multiLine : {false, true}) {
        SCOPED_TRACE(multiLine);
        GridFixture f;
        FillGrid(f.Grid, {{"ab\r\nlonger line", "c"}}, 0, 0);
        f.Grid->SetMultilinecells(multiLine);
        auto widths = List({});
        f.Grid->SaveToFixed(folder.File("f.txt"), widths.get());
        EXPECT_EQ(widths->GetStrValue(), multiLine ? "12,2" : "3,2");
        f.Grid->SaveToASCII(folder.File("a.txt"));
        EXPECT_EQ(ReadBytes(folder.File("a.txt")),
                  multiLine ? AnsiString("ab          c \r\nlonger line \r\n") : AnsiString("ab c \r\n"));
    }
}

}  // namespace
