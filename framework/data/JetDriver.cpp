// The driver of legacy Jet database files (.mdb), registered as "Jet": read only, through mdbtools and
// its SQL subset (SELECT with column lists, WHERE conditions on constants, LIMIT). Every value reads as
// text in the form mdbtools prints it; dates as "YYYY-MM-DD HH:MM:SS".
#include "framework/data/DbDriver.h"

#include <mdbsql.h>
#include <mdbtools.h>

#include <mutex>

namespace {

// mdbtools keeps global state (its date format, the SQL parser); one call at a time.
std::mutex& JetLock()
{
    static std::mutex lock;
    return lock;
}

[[noreturn]] void ReadOnly() { throw EDbEngineError("A Jet database is opened read only", 0); }

class TJetQuery {
public:
    explicit TJetQuery(const AnsiString& fileName) : FSql(mdb_sql_init())
    {
        if (!FSql)
            throw EDbEngineError("Cannot start the Jet reader", 0);
        if (!mdb_sql_open(FSql, const_cast<char*>(fileName.c_str()))) {
            mdb_sql_exit(FSql);
            throw EDbEngineError("Cannot open the Jet database " + fileName, 0);
        }
        mdb_set_date_fmt(FSql->mdb, "%Y-%m-%d %H:%M:%S");
    }
    ~TJetQuery() { mdb_sql_exit(FSql); }
    TJetQuery(const TJetQuery&) = delete;
    TJetQuery& operator=(const TJetQuery&) = delete;

    MdbSQL* Sql() const { return FSql; }

private:
    MdbSQL* FSql;
};

class TJetStatement : public TDbStatement {
public:
    TJetStatement(AnsiString fileName, AnsiString sql) : FFileName(std::move(fileName)), FText(std::move(sql)) {}

    int ParameterCount() const override { return 0; }
    AnsiString ParameterName(int) const override { return {}; }
    void Bind(int, const TDbValue&) override { throw EDbEngineError("A Jet query takes no parameters", 0); }
    void ClearBindings() override {}

    bool Step() override
    {
        std::lock_guard<std::mutex> guard(JetLock());
        if (!FQuery)
            Run();
        if (FDone)
            return false;
        if (!mdb_sql_fetch_row(FQuery->Sql(), FQuery->Sql()->cur_table)) {
            FDone = true;
            return false;
        }
        return true;
    }

    void Reset() override
    {
        FQuery.reset();
        FDone = false;
    }

    int RowsAffected() const override { return 0; }

    int ColumnCount() const override
    {
        if (!FQuery)
            const_cast<TJetStatement*>(this)->RunLocked();
        return static_cast<int>(FQuery->Sql()->num_columns);
    }

    TDbColumnInfo ColumnInfo(int index) const override
    {
        TDbColumnInfo info;
        if (index < 0 || index >= ColumnCount())
            return info;
        auto* column = static_cast<MdbSQLColumn*>(g_ptr_array_index(FQuery->Sql()->columns, static_cast<guint>(index)));
        info.Name = column->name ? column->name : "";
        info.DataType = ftString;
        return info;
    }

    TDbValue Column(int index) const override
    {
        if (!FQuery || FDone || index < 0 || index >= static_cast<int>(FQuery->Sql()->num_columns) ||
            !FQuery->Sql()->bound_values)
            return TDbValue();
        const char* bytes = static_cast<const char*>(g_ptr_array_index(FQuery->Sql()->bound_values, static_cast<guint>(index)));
        if (!bytes || !*bytes)
            return TDbValue();
        return TDbValue::Utf8(bytes);
    }

private:
    void RunLocked()
    {
        std::lock_guard<std::mutex> guard(JetLock());
        Run();
    }

    void Run()
    {
        FQuery = std::make_unique<TJetQuery>(FFileName);
        MdbSQL* sql = FQuery->Sql();
        if (!mdb_sql_run_query(sql, FText.c_str()) || mdb_sql_has_error(sql) || !sql->cur_table) {
            AnsiString message = mdb_sql_has_error(sql) ? AnsiString(mdb_sql_last_error(sql)) : AnsiString("Invalid query");
            FQuery.reset();
            throw EDbEngineError(message + ": " + FText, 0);
        }
        if (sql->num_columns > 0 && !sql->bound_values)
            mdb_sql_bind_all(sql);
    }

    AnsiString FFileName;
    AnsiString FText;
    std::unique_ptr<TJetQuery> FQuery;
    bool FDone = false;
};

class TJetConnection : public TDbConnection {
public:
    explicit TJetConnection(AnsiString fileName) : FFileName(std::move(fileName))
    {
        std::lock_guard<std::mutex> guard(JetLock());
        TJetQuery probe(FFileName);
    }

    AnsiString TranslateSql(const AnsiString& sql) const override { return sql; }
    std::unique_ptr<TDbStatement> Prepare(const AnsiString& sql) override
    {
        return std::make_unique<TJetStatement>(FFileName, sql);
    }
    void ExecuteScript(const AnsiString&) override { ReadOnly(); }
    Int64 LastInsertId() const override { return 0; }
    void SetBusyTimeout(int) override {}
    void BeginTransaction(int) override { ReadOnly(); }
    void CommitTransaction(int) override { ReadOnly(); }
    void RollbackTransaction(int) override { ReadOnly(); }

    std::vector<TDbColumnInfo> TableColumns(const AnsiString& table) override
    {
        std::lock_guard<std::mutex> guard(JetLock());
        TJetQuery query(FFileName);
        MdbTableDef* definition = mdb_read_table_by_name(query.Sql()->mdb, const_cast<gchar*>(table.c_str()), MDB_TABLE);
        if (!definition)
            throw EDbEngineError("no such table: " + table, 0);
        std::vector<TDbColumnInfo> columns;
        if (GPtrArray* list = mdb_read_columns(definition))
            for (guint i = 0; i < list->len; ++i) {
                auto* column = static_cast<MdbColumn*>(g_ptr_array_index(list, i));
                TDbColumnInfo info;
                info.Name = column->name;
                info.DataType = ftString;
                info.BaseTable = table;
                info.BaseColumn = info.Name;
                columns.push_back(info);
            }
        mdb_free_tabledef(definition);
        return columns;
    }

    AnsiString RowIdExpression() const override { return {}; }

    // Jet's own quoting; a name holding a closing bracket cannot be written at all.
    AnsiString QuoteIdentifier(const AnsiString& name) const override
    {
        if (name.find_first_of("[]") != AnsiString::npos || name.empty())
            throw EDbEngineError("Invalid table or column name: " + name, 0);
        return "[" + name + "]";
    }

private:
    AnsiString FFileName;
};

class TJetDriver : public TDbDriver {
public:
    AnsiString Name() const override { return "Jet"; }
    std::unique_ptr<TDbConnection> Open(const TDbOpenOptions& options) override
    {
        if (options.CreateNew || !options.ReadOnly)
            throw EDbEngineError("A Jet database can only be opened read only", 0);
        if (!FileExists(options.FileName))
            throw EDbEngineError("unable to open database file " + options.FileName, 0);
        return std::make_unique<TJetConnection>(options.FileName);
    }
};

}  // namespace

std::shared_ptr<TDbDriver> CreateJetDriver() { return std::make_shared<TJetDriver>(); }
