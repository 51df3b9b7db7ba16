// Database tables and queries loaded into the grid through the framework's data layer: the file is opened
// read only with the driver its content calls for, the records are read whole, then written to the grid.
#include "framework/data/DbDriver.h"
#include "grid/core/Rudiviz.h"
#include "grid/exchange/ExchangeIO.h"
#include "grid/exchange/SaveRange.h"

// Two entry points share one loader, each passing an empty string for the argument it lacks. A
// non-empty table name becomes a SELECT of all its columns, otherwise the SQL goes through the
// connection's TranslateSql. Names and values are gathered in memory first, so a failed open,
// query or limit check throws before any cell or size of the grid changes.
void TVedIvuzedOvuv::LoadFromMDBTable(const AnsiString& databaseFile, const AnsiString& tableName)
{
    // An empty tableName is not refused here: the loader then takes the SQL path with an empty
    // statement.
    LoadDbRecords(databaseFile, tableName, "");
}

void TVedIvuzedOvuv::LoadFromMDBSQL(const AnsiString& databaseFile, const AnsiString& sql)
{
    LoadDbRecords(databaseFile, "", sql);
}

void TVedIvuzedOvuv::LoadDbRecords(const AnsiString& databaseFile, const AnsiString& tableName, const AnsiString& sql)
{
    if (!FileExists(databaseFile))
        throw EDbEngineError("unable to open database file " + databaseFile, 0);
    const std::shared_ptr<TDbDriver> driver = DbDriverForFile(databaseFile);
    if (!driver)
        throw EDbEngineError("No database driver for " + databaseFile, 0);
    TDbOpenOptions options;
    options.FileName = databaseFile;
    options.ReadOnly = true;
    std::unique_ptr<TDbConnection> connection = driver->Open(options);
    // A table name is always quoted as an identifier; it never becomes part of the statement's syntax.
    const AnsiString text = tableName.empty() ? connection->TranslateSql(sql)
                                              : "SELECT * FROM " + connection->QuoteIdentifier(tableName);
    std::unique_ptr<TDbStatement> statement = connection->Prepare(text);

    std::vector<std::vector<AnsiString>> records;
    const int fieldCount = statement->ColumnCount();
    std::vector<AnsiString> names;
    // Fixed columns count towards the limit, since the fields are placed after them.
    if (fieldCount + GetFixedCols() > MaxLoadColCount)
        throw EDbEngineError("Too many fields for the grid", 0);
    for (int k = 0; k < fieldCount; ++k)
        names.push_back(statement->ColumnInfo(k).Name);
    while (statement->Step()) {
        std::vector<AnsiString>& record = records.emplace_back();
        for (int k = 0; k < statement->ColumnCount(); ++k) {
            const TDbValue value = statement->Column(k);
            // A database null and an empty string both end up as empty text.
            record.push_back(value.IsNull() ? AnsiString() : value.AsString());
        }
        // Tested after each record, so an oversized result stops at the first record too many. A
        // result without fields still counts one cell per record.
        if (records.size() + static_cast<size_t>(GetFixedRows()) > static_cast<size_t>(MaxLoadRowCount) ||
            static_cast<long long>(records.size()) * std::max<size_t>(1, names.size()) > MaxLoadCellCount)
            throw EDbEngineError("Too many records for the grid", 0);
    }
    // The statement is released before the connection that prepared it.
    statement.reset();
    connection.reset();

    GuardLoad(*this, databaseFile, [&] {
        const int fixedCols = GetFixedCols();
        const int fixedRows = GetFixedRows();
        SetColCount(fixedCols + static_cast<int>(names.size()));
        // Field names go in the last fixed row; without fixed rows they are not shown.
        if (fixedRows > 0)
            for (size_t k = 0; k < names.size(); ++k)
                SetCellEx(RemapCol(fixedCols + static_cast<int>(k)), fixedRows - 1, names[k]);
        // With no records the row count is left alone, though the columns and headings have
        // already been set.
        if (!records.empty())
            SetRowCount(fixedRows + static_cast<int>(records.size()));
        // With one fixed column and two fixed rows, field 0 of record 0 goes to column 1, before
        // remapping, and row 2. Values beyond the named fields are dropped, as the columns were
        // sized from the names.
        for (size_t i = 0; i < records.size(); ++i)
            for (size_t k = 0; k < records[i].size() && k < names.size(); ++k)
                LoadCell(RemapCol(fixedCols + static_cast<int>(k)), fixedRows + static_cast<int>(i), records[i][k]);
    });
}
