// Database tables and queries loaded into the grid: names in the last fixed row, records below, empty
// fields as empty cells, table names that cannot change the statement, and failures that leave the grid.
#include "framework/data/DbDriver.h"
#include "grid/exchange/tests/ExchangeTestSupport.h"
#include "grid/support/Gxobj.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

namespace {

// A SQLite file with a table whose name needs quoting.
AnsiString MakeDatabase(const TScratchFolder& folder)
{
    const AnsiString file = folder.File("kilns.db");
    TDbOpenOptions options;
    options.FileName = file;
    options.CreateNew = true;
    std::unique_ptr<TDbConnection> connection = DefaultDbDriver()->Open(options);
    connection->ExecuteScript("CREATE TABLE \"Wood \"\"Kinds\" (Name TEXT, Hours REAL, Note TEXT);"
                              "INSERT INTO \"Wood \"\"Kinds\" VALUES ('Oak', 12.5, 'dense');"
                              "INSERT INTO \"Wood \"\"Kinds\" VALUES ('Beech', 8, NULL);"
                              "INSERT INTO \"Wood \"\"Kinds\" VALUES ('Ash', 10, '');"
                              "CREATE TABLE t (x TEXT); INSERT INTO t VALUES ('x');");
    return file;
}

std::vector<AnsiString> Row(TVedIvuzedOvuv* grid, int row)
{
    std::vector<AnsiString> texts;
    for (int c = 0; c < grid->GetColCount(); ++c)
        texts.push_back(grid->GetCells(c, row));
    return texts;
}

TEST(GridDbTables, TableLoadsWithFieldNamesAndEmptyFieldsAsEmptyCells)
{
    TScratchFolder folder;
    const AnsiString file = MakeDatabase(folder);
    GridFixture f;
    f.Grid->SetColCount(2);
    f.Grid->SetRowCount(6);
    f.Grid->SetCells(0, 1, "row 1");
    f.Grid->SetCells(1, 5, "kept below the records");
    f.Grid->LoadFromMDBTable(file, "Wood \"Kinds");
    EXPECT_EQ(f.Grid->GetColCount(), 4);
    EXPECT_EQ(f.Grid->GetRowCount(), 4);
    EXPECT_EQ(Row(f.Grid, 0), (std::vector<AnsiString>{"", "Name", "Hours", "Note"}));
    EXPECT_EQ(Row(f.Grid, 1), (std::vector<AnsiString>{"row 1", "Oak", "12.5", "dense"}));
    EXPECT_EQ(Row(f.Grid, 2), (std::vector<AnsiString>{"", "Beech", "8", ""}));
    EXPECT_EQ(Row(f.Grid, 3), (std::vector<AnsiString>{"", "Ash", "10", ""}));
}

TEST(GridDbTables, QueryLoadsItsColumnsAndKeepsRowsBeyondTheRecords)
{
    TScratchFolder folder;
    const AnsiString file = MakeDatabase(folder);
    GridFixture f;
    f.Grid->SetFixedRows(0);
    f.Grid->SetRowCount(4);
    f.Grid->SetCells(1, 3, "kept");
    f.Grid->LoadFromMDBSQL(file, "SELECT Name, Hours * 2 AS Twice FROM \"Wood \"\"Kinds\" WHERE Hours > 9 ORDER BY Name");
    EXPECT_EQ(f.Grid->GetColCount(), 3);
    EXPECT_EQ(f.Grid->GetRowCount(), 2) << "as many rows as records, without fixed rows";
    EXPECT_EQ(Row(f.Grid, 0), (std::vector<AnsiString>{"", "Ash", "20"}));
    EXPECT_EQ(Row(f.Grid, 1), (std::vector<AnsiString>{"", "Oak", "25"}));

    // No records: the rows stay as they were.
    GridFixture g;
    g.Grid->SetRowCount(5);
    g.Grid->SetCells(1, 3, "kept");
    g.Grid->LoadFromMDBSQL(file, "SELECT x AS Name FROM t WHERE 0");
    EXPECT_EQ(g.Grid->GetRowCount(), 5);
    EXPECT_EQ(g.Grid->GetCells(1, 0), "Name");
    EXPECT_EQ(g.Grid->GetCells(1, 3), "kept");
}

// A legacy Jet file made by the project's small writer for tests (one table "Kilns": Hours, Kiln, Wood).
AnsiString MakeJetFile(const TScratchFolder& folder)
{
    const AnsiString file = folder.File("kilns.mdb");
    const AnsiString command = "/usr/bin/python3 " VD_SOURCE_DIR "/grid/exchange/tests/jet_writer.py " + file;
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return file;
}

TEST(GridDbTables, LegacyJetTableAndQueryLoad)
{
    TScratchFolder folder;
    const AnsiString file = MakeJetFile(folder);
    ASSERT_EQ(DbDriverForFile(file)->Name(), "Jet");

    GridFixture f;
    f.Grid->LoadFromMDBTable(file, "Kilns");
    EXPECT_EQ(f.Grid->GetColCount(), 4);
    EXPECT_EQ(f.Grid->GetRowCount(), 4);
    EXPECT_EQ(Row(f.Grid, 0), (std::vector<AnsiString>{"", "Hours", "Kiln", "Wood"}));
    EXPECT_EQ(Row(f.Grid, 1), (std::vector<AnsiString>{"", "12", "K-01", "Oak"}));
    EXPECT_EQ(Row(f.Grid, 2), (std::vector<AnsiString>{"", "8", "K-02", ""}));
    EXPECT_EQ(Row(f.Grid, 3), (std::vector<AnsiString>{"", "0", "K 03", "Bük"}));

    GridFixture q;
    q.Grid->LoadFromMDBSQL(file, "SELECT Kiln, Hours FROM Kilns WHERE Hours > 5");
    EXPECT_EQ(q.Grid->GetColCount(), 3);
    EXPECT_EQ(q.Grid->GetRowCount(), 3);
    EXPECT_EQ(Row(q.Grid, 1), (std::vector<AnsiString>{"", "K-01", "12"}));
    EXPECT_EQ(Row(q.Grid, 2), (std::vector<AnsiString>{"", "K-02", "8"}));

    // The file is only read; a name that cannot be a Jet name, and an unknown table, are refused.
    const TGridSnapshot before(q.Grid);
    EXPECT_THROW(q.Grid->LoadFromMDBTable(file, "Kilns] WHERE [x"), EDatabaseError);
    EXPECT_THROW(q.Grid->LoadFromMDBTable(file, "Nothing"), EDatabaseError);
    EXPECT_TRUE(TGridSnapshot(q.Grid) == before);
}

TEST(GridDbTables, DamagedJetPagesAreRefusedAndTheProgramGoesOn)
{
    TScratchFolder folder;
    const AnsiString good = ReadBytes(MakeJetFile(folder));
    constexpr size_t Page = 2048;
    ASSERT_EQ(good.size(), 7 * Page);
    // Page 4 defines the table "Kilns"; byte 35 is in the pointer to its usage map, which the reader
    // follows for every record. The whole-page damages make the reader refuse the file by itself.
    struct Case {
        const char* what;
        size_t at, length;
        char byte;
    } cases[] = {
        {"usage map pointer to another page", 4 * Page + 35, 1, '\x07'},
        {"usage map pointer beyond the file", 4 * Page + 35, 1, '\xFF'},
        {"table definition wiped", 4 * Page, Page, '\0'},
        {"usage map page wiped", 6 * Page, Page, '\xFF'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AnsiString damaged = good;
        damaged.replace(c.at, c.length, AnsiString(c.length, c.byte));
        WriteBytes(folder.File("damaged.mdb"), damaged);
        GridFixture f;
        f.Grid->SetCells(1, 1, "before");
        const TGridSnapshot before(f.Grid);
        try {
            f.Grid->LoadFromMDBTable(folder.File("damaged.mdb"), "Kilns");
            ADD_FAILURE() << "the damaged file loaded";
        } catch (const EDatabaseError& error) {
            EXPECT_FALSE(error.Message().empty());
        }
        EXPECT_TRUE(TGridSnapshot(f.Grid) == before);
    }
    // The same reader still reads the sound file.
    GridFixture g;
    g.Grid->LoadFromMDBSQL(folder.File("kilns.mdb"), "SELECT Kiln FROM Kilns WHERE Hours > 10");
    EXPECT_EQ(Row(g.Grid, 1), (std::vector<AnsiString>{"", "K-01"}));
}

TEST(GridDbTables, FailuresPassOnAndLeaveTheGridAndTheDatabase)
{
    TScratchFolder folder;
    const AnsiString file = MakeDatabase(folder);
    GridFixture f;
    f.Grid->SetCells(1, 1, "before");
    const TGridSnapshot before(f.Grid);
    // A table name is a name, never a statement.
    EXPECT_THROW(f.Grid->LoadFromMDBTable(file, "t; DROP TABLE t"), EDatabaseError);
    EXPECT_THROW(f.Grid->LoadFromMDBSQL(file, "SELECT nothing FROM nowhere"), EDatabaseError);
    EXPECT_THROW(f.Grid->LoadFromMDBTable(folder.File("missing.db"), "t"), EDatabaseError);
    EXPECT_FALSE(FileExists(folder.File("missing.db")));
    WriteBytes(folder.File("text.mdb"), "this is no database at all");
    EXPECT_THROW(f.Grid->LoadFromMDBTable(folder.File("text.mdb"), "t"), EDatabaseError);
    // A file that claims to be a Jet database but is damaged goes to the Jet reader, which refuses it.
    WriteBytes(folder.File("damaged.mdb"), AnsiString("\x00\x01\x00\x00Standard Jet DB\x00", 20) + AnsiString(200, '\x07'));
    EXPECT_EQ(DbDriverForFile(folder.File("damaged.mdb"))->Name(), "Jet");
    EXPECT_THROW(f.Grid->LoadFromMDBTable(folder.File("damaged.mdb"), "t"), EDatabaseError);
    EXPECT_TRUE(TGridSnapshot(f.Grid) == before);

    f.Grid->LoadFromMDBTable(file, "t");
    EXPECT_EQ(f.Grid->GetCells(1, 1), "x") << "the table is still there";
}

// A FIFO (or another special file) given as any file the grid reads is refused at once, before anything
// waits for a writer, and the grid stays as it was.
TEST(GridDbTables, AFifoGivenAsAFileIsRefusedBeforeAnythingWaits)
{
    TScratchFolder folder;
    GridFixture f;
    f.Grid->SetCells(1, 1, "before");
    const TGridSnapshot before(f.Grid);
    TIntList positions(0, 0);
    for (int p : {1, 3})
        positions.Add(p);
    const struct Case {
        const char* Name;
        std::function<void(const AnsiString&)> Load;
    } cases[] = {
        {"book.xlsx", [&](const AnsiString& n) { f.Grid->LoadFromXLS(n); }},
        {"book.xls", [&](const AnsiString& n) { f.Grid->LoadFromXLSSheet(n, "Sheet1"); }},
        {"plant.mdb", [&](const AnsiString& n) { f.Grid->LoadFromMDBTable(n, "Kilns"); }},
        {"rows.csv", [&](const AnsiString& n) { f.Grid->LoadFromCSV(n); }},
        {"rows.txt", [&](const AnsiString& n) { f.Grid->LoadFromFixed(n, &positions); }},
        {"grid.grd", [&](const AnsiString& n) { f.Grid->LoadFromFile(n); }},
        {"grid.bin", [&](const AnsiString& n) { f.Grid->LoadFromBinFile(n); }},
        {"grid.xml", [&](const AnsiString& n) { f.Grid->LoadFromXML(n, false); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const AnsiString fifo = folder.File(c.Name);
        MakeFifo(fifo);
        AnsiString said;
        EXPECT_TRUE(EndsWithoutAFifoWriter(fifo, [&] {
            try {
                c.Load(fifo);
                said = "loaded";
            } catch (const Exception& e) {
                said = e.what();
            }
        })) << "the load waited on the FIFO";
        EXPECT_NE(said.find("Not a regular file"), AnsiString::npos) << said;
        EXPECT_TRUE(TGridSnapshot(f.Grid) == before);
    }
}

}  // namespace
