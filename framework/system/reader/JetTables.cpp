// Legacy Jet database files read through mdbtools and its SQL subset (SELECT with column lists, WHERE
// conditions on constants, LIMIT). Every value reads as text in the form mdbtools prints it; dates as
// "YYYY-MM-DD HH:MM:SS".
#include "framework/system/reader/ReaderTasks.h"

#include <mdbsql.h>
#include <mdbtools.h>

#include <memory>

namespace {

// Answers three requests about a Jet file: whether it opens, the rows of a query, and the column
// names of a table. Each one opens the database anew through Open, which has already written the
// refusal when it returns null, so the caller just returns. "ok" goes out only after the checks
// that can refuse, and TSqlPtr closes the database on every path.
struct TSqlClose {
    void operator()(MdbSQL* sql) const { mdb_sql_exit(sql); }
};
using TSqlPtr = std::unique_ptr<MdbSQL, TSqlClose>;

// Writes two fields and no more, since RunReaderProgram accepts a refusal only if the output ends
// after the message.
void Refuse(ReaderProtocol::TWriter& out, const std::string& message)
{
    out.Field("error");
    out.Field(message);
}

// The open database, or nothing after the refusal was written.
TSqlPtr Open(const std::string& fileName, ReaderProtocol::TWriter& out)
{
    TSqlPtr sql(mdb_sql_init());
    if (!sql) {
        Refuse(out, "Cannot start the Jet reader");
        return nullptr;
    }
    if (!mdb_sql_open(sql.get(), const_cast<char*>(fileName.c_str()))) {
        Refuse(out, "Cannot open the Jet database " + fileName);
        return nullptr;
    }
    mdb_set_date_fmt(sql->mdb, "%Y-%m-%d %H:%M:%S");
    return sql;
}

}  // namespace

void JetOpen(const std::string& fileName, ReaderProtocol::TWriter& out)
{
    if (Open(fileName, out))
        out.Field("ok");
}

void JetQuery(const std::string& fileName, const std::string& text, ReaderProtocol::TWriter& out)
{
    TSqlPtr sql = Open(fileName, out);
    if (!sql)
        return;
    if (!mdb_sql_run_query(sql.get(), text.c_str()) || mdb_sql_has_error(sql.get()) || !sql->cur_table) {
        Refuse(out, (mdb_sql_has_error(sql.get()) ? std::string(mdb_sql_last_error(sql.get())) : "Invalid query") +
                        ": " + text);
        return;
    }
    // Fetching a row fills the bound buffers, so the columns must be bound before the first fetch.
    if (sql->num_columns > 0 && !sql->bound_values)
        mdb_sql_bind_all(sql.get());
    const unsigned columns = sql->num_columns;
    out.Field("ok");
    out.Number(columns);
    for (unsigned i = 0; i < columns; ++i) {
        auto* column = static_cast<MdbSQLColumn*>(g_ptr_array_index(sql->columns, i));
        out.Field(column->name ? column->name : "");
    }
    // No row count is sent: with 3 columns, 2 rows follow the names as 6 values, and the receiver
    // splits them by the column count.
    while (mdb_sql_fetch_row(sql.get(), sql->cur_table))
        for (unsigned i = 0; i < columns; ++i) {
            const char* bytes = sql->bound_values ? static_cast<const char*>(g_ptr_array_index(sql->bound_values, i)) : nullptr;
            // An empty value goes out as missing, the same as a column without a buffer.
            if (bytes && *bytes)
                out.Field(bytes);
            else
                out.Missing();
        }
}

void JetColumns(const std::string& fileName, const std::string& table, ReaderProtocol::TWriter& out)
{
    TSqlPtr sql = Open(fileName, out);
    if (!sql)
        return;
    MdbTableDef* definition = mdb_read_table_by_name(sql->mdb, const_cast<gchar*>(table.c_str()), MDB_TABLE);
    if (!definition) {
        Refuse(out, "no such table: " + table);
        return;
    }
    out.Field("ok");
    GPtrArray* list = mdb_read_columns(definition);
    out.Number(list ? list->len : 0);
    for (guint i = 0; list && i < list->len; ++i)
        out.Field(static_cast<MdbColumn*>(g_ptr_array_index(list, i))->name);
    // The column list belongs to the definition, so this must come after the names are written.
    mdb_free_tabledef(definition);
}
