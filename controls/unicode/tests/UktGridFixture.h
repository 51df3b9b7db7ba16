// A form with the kit's database grid over a real SQLite file of kilns and their kinds, shared by the grid's
// tests and its tests in real windows.
#pragma once

#include "controls/unicode/Uktdbgrids.h"
#include "controls/unicode/tests/UktTestSupport.h"
#include "framework/data/ADODB.h"
#include "framework/data/DbDriver.h"

#include <sqlite3.h>

#include <memory>
#include <string>

// SetUp writes kilns and kinds into a new database file, then opens an ADO connection on it and
// builds a form with two tables, a data source and the grid. Both tables are left closed, so a
// test can first call DeclareFields or AddColumn and then open what it needs. The form owns the
// tables, the source and the grid, so the raw pointers hold only until TearDown. Stored goes round
// all of them and reads the file itself, to show what really reached the disk.
class UktKilnGridFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        TDbOpenOptions options;
        options.FileName = Folder.Path("grid.db");
        options.CreateNew = true;
        {
            // This connection lives only for the block, so it is gone before the ADO connection
            // opens the same file.
            std::unique_ptr<TDbConnection> db = DefaultDbDriver()->Open(options);
            // KilnRows is virtual and called here rather than in a constructor, so a derived
            // fixture's rows are used. They must end with a semicolon, because the next CREATE
            // TABLE follows directly.
            db->ExecuteScript(std::string("CREATE TABLE Kiln (KilnID INTEGER PRIMARY KEY, Name VARCHAR(50), Wood VARCHAR(20), "
                              "KindID INTEGER);")
                              + KilnRows() +
                              "CREATE TABLE Kind (KindID INTEGER PRIMARY KEY, Title VARCHAR(30));"
                              "INSERT INTO Kind VALUES (1, 'Сушење'), (2, 'Parenje'), (3, 'Hlađenje');");
        }
        Connection = std::make_unique<TADOConnection>(nullptr);
        Connection->SetLoginPrompt(false);
        Connection->SetConnectionString("Data Source=" + Folder.Path("grid.db"));
        Connection->Open();
        Form = std::make_unique<TForm>(nullptr);
        Form->SetBounds(0, 0, 600, 400);
        Kilns = new TADOTable(Form.get());
        Kilns->SetConnection(Connection.get());
        Kilns->SetTableName("Kiln");
        Kinds = new TADOTable(Form.get());
        Kinds->SetConnection(Connection.get());
        Kinds->SetTableName("Kind");
        Source = new TDataSource(Form.get());
        Source->SetDataSet(Kilns);
        Grid = new TUktDBGrid(Form.get());
        Grid->SetParent(Form.get());
        Grid->SetBounds(10, 10, 560, 200);
        Grid->SetDataSource(Source);
    }

    // The kilns the table starts with, as SQL.
    virtual std::string KilnRows() const
    {
        // Kiln 3 has no wood, which gives the tests a NULL cell.
        return "INSERT INTO Kiln VALUES (1, 'Alpha', 'bukva', 1);"
               "INSERT INTO Kiln VALUES (2, 'Beta', 'hrast', 2);"
               "INSERT INTO Kiln VALUES (3, 'Gamma', NULL, 3);";
    }

    void TearDown() override
    {
        // The form goes first, since its tables still point at the connection.
        Form.reset();
        Connection.reset();
    }

    // Persistent fields with a lookup of the kind's title.
    void DeclareFields()
    {
        for (const char* name : {"KilnID", "KindID"}) {
            auto* field = new TIntegerField(Kilns);
            field->SetFieldName(name);
            field->SetDataSet(Kilns);
        }
        for (const char* name : {"Name", "Wood"}) {
            auto* field = new TWideStringField(Kilns);
            field->SetFieldName(name);
            field->SetSize(50);
            field->SetDataSet(Kilns);
        }
        // The title is found through KindID: kiln 2 has KindID 2, so its Kind reads 'Parenje'.
        auto* kind = new TWideStringField(Kilns);
        kind->SetFieldName("Kind");
        kind->SetFieldKind(fkLookup);
        kind->SetLookupDataSet(Kinds);
        kind->SetKeyFields("KindID");
        kind->SetLookupKeyFields("KindID");
        kind->SetLookupResultField("Title");
        kind->SetDataSet(Kilns);
    }

    std::string Stored(const std::string& sql)
    {
        sqlite3* db = nullptr;
        sqlite3_open_v2(Folder.Path("grid.db").c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr);
        std::string result = "<none>";
        if (sqlite3_step(stmt) == SQLITE_ROW && sqlite3_column_type(stmt, 0) != SQLITE_NULL)
            result.assign(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)),
                          static_cast<size_t>(sqlite3_column_bytes(stmt, 0)));
        // SQLite refuses to close a connection that still has an open statement, hence this order.
        sqlite3_finalize(stmt);
        sqlite3_close(db);
        return result;
    }

    TUktColumn* AddColumn(const AnsiString& field)
    {
        TUktColumn* column = Grid->GetColumns()->Add();
        column->SetFieldName(field);
        return column;
    }

    // Declared first and so destroyed last, after everything that may hold the database file open.
    TScratchFolder Folder;
    std::unique_ptr<TADOConnection> Connection;
    std::unique_ptr<TForm> Form;
    TADOTable* Kilns = nullptr;
    TADOTable* Kinds = nullptr;
    TDataSource* Source = nullptr;
    TUktDBGrid* Grid = nullptr;
};

