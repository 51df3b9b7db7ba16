// The SQLite driver: files opened read-write without ever being created by accident, WAL journal
// with synchronous=FULL so that a committed row survives a crash or power loss, and the statement
// forms SQLite does not accept (DELETE * FROM) rewritten into its dialect.

#include "framework/data/DbDriver.h"

#include "framework/core/SysUtils.h"
#include "framework/system/OwnerFiles.h"

#include <sqlite3.h>

#include <algorithm>

namespace {

// A lock held by another connection is waited out this long unless the connection is told otherwise.
constexpr int DefaultBusyTimeoutMs = 10000;

// The busy codes (extended ones included) become EDbBusyError, so callers can keep work for later;
// a read-only connection and failed file access become EDbWriteRefused, which a new connection may cure;
// a full disk becomes EDbDiskFull, which passes once room is made.
[[noreturn]] void ThrowEngineError(const AnsiString& message, int code)
{
    switch (code & 0xFF) {
    case SQLITE_BUSY: throw EDbBusyError(message, code);
    case SQLITE_FULL: throw EDbDiskFull(message, code);
    case SQLITE_READONLY:
    case SQLITE_IOERR:
    case SQLITE_CANTOPEN: throw EDbWriteRefused(message, code);
    default: throw EDbEngineError(message, code);
    }
}

[[noreturn]] void RaiseEngineError(sqlite3* db, int code)
{
    const char* message = db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(code);
    ThrowEngineError(message != nullptr ? message : "SQLite error", code);
}

AnsiString Upper(const char* text)
{
    AnsiString s = text != nullptr ? text : "";
    for (char& c : s)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return s;
}

// Field type and size from a declared column type.
void MapDeclaredType(const char* declared, TDbColumnInfo& info)
{
    const AnsiString type = Upper(declared);
    const size_t paren = type.find('(');
    const AnsiString base = Trim(type.substr(0, paren));
    int size = 0;
    if (paren != AnsiString::npos)
        size = StrToIntDef(Trim(type.substr(paren + 1, type.find(')', paren) - paren - 1)), 0);

    auto is = [&](std::initializer_list<const char*> names) {
        for (const char* name : names)
            if (base == name)
                return true;
        return false;
    };
    if (is({"VARCHAR", "NVARCHAR", "CHAR", "NCHAR", "CHARACTER", "TEXT", "STRING"}) && size > 0) {
        info.DataType = ftWideString;
        info.Size = size;
    } else if (is({"TEXT", "MEMO", "CLOB", "VARCHAR", "NVARCHAR", "STRING"})) {
        info.DataType = ftMemo;
    } else if (is({"SMALLINT", "SHORT", "INT2"})) {
        info.DataType = ftSmallint;
    } else if (is({"WORD", "UNSIGNED SMALLINT", "SMALLINT UNSIGNED"})) {
        info.DataType = ftWord;
    } else if (is({"BIGINT", "INT8"})) {
        info.DataType = ftLargeint;
    } else if (is({"BOOLEAN", "BOOL", "BIT", "YESNO", "LOGICAL"})) {
        info.DataType = ftBoolean;
    } else if (is({"DATETIME", "DATE", "TIMESTAMP", "TIME"})) {
        info.DataType = ftDateTime;
    } else if (is({"DOUBLE", "DOUBLE PRECISION", "FLOAT", "REAL", "NUMERIC", "DECIMAL", "CURRENCY", "SINGLE"})) {
        info.DataType = ftFloat;
    } else if (base.find("INT") != AnsiString::npos) {
        info.DataType = ftInteger;
    } else {
        info.DataType = ftUnknown;
    }
}

// Skips a quoted part or a comment starting at pos; returns false when pos starts neither.
bool SkipQuotedOrComment(const AnsiString& sql, size_t& pos)
{
    const char c = sql[pos];
    if (c == '\'' || c == '"' || c == '`' || c == '[') {
        const char close = c == '[' ? ']' : c;
        ++pos;
        while (pos < sql.size()) {
            if (sql[pos] == close) {
                // A doubled quote stays inside the literal.
                if (close != ']' && pos + 1 < sql.size() && sql[pos + 1] == close) {
                    pos += 2;
                    continue;
                }
                ++pos;
                return true;
            }
            ++pos;
        }
        return true;
    }
    if (c == '-' && pos + 1 < sql.size() && sql[pos + 1] == '-') {
        while (pos < sql.size() && sql[pos] != '\n')
            ++pos;
        return true;
    }
    if (c == '/' && pos + 1 < sql.size() && sql[pos + 1] == '*') {
        const size_t end = sql.find("*/", pos + 2);
        pos = end == AnsiString::npos ? sql.size() : end + 2;
        return true;
    }
    return false;
}

bool IsWordChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           static_cast<unsigned char>(c) >= 0x80;
}

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

class TSqliteStatement : public TDbStatement {
public:
    TSqliteStatement(sqlite3* db, sqlite3_stmt* stmt) : FDb(db), FStmt(stmt) {}
    ~TSqliteStatement() override { sqlite3_finalize(FStmt); }

    int ParameterCount() const override { return sqlite3_bind_parameter_count(FStmt); }

    AnsiString ParameterName(int index) const override
    {
        const char* name = sqlite3_bind_parameter_name(FStmt, index + 1);
        if (name == nullptr)
            return AnsiString();
        return AnsiString(name + 1);
    }

    void Bind(int index, const TDbValue& value) override
    {
        int rc = SQLITE_OK;
        switch (value.Kind()) {
        case TDbValueKind::Null:
            rc = sqlite3_bind_null(FStmt, index + 1);
            break;
        case TDbValueKind::Integer:
        case TDbValueKind::Boolean:
            rc = sqlite3_bind_int64(FStmt, index + 1, value.AsInteger());
            break;
        case TDbValueKind::Float:
            rc = sqlite3_bind_double(FStmt, index + 1, value.AsFloat());
            break;
        case TDbValueKind::DateTime: {
            const AnsiString text = DateTimeToIsoText(value.AsFloat());
            rc = sqlite3_bind_text(FStmt, index + 1, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
            break;
        }
        case TDbValueKind::Text: {
            const AnsiString text = value.AsUtf8();
            rc = sqlite3_bind_text64(FStmt, index + 1, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
            break;
        }
        }
        if (rc != SQLITE_OK)
            RaiseEngineError(FDb, rc);
    }

    void ClearBindings() override { sqlite3_clear_bindings(FStmt); }

    bool Step() override
    {
        const int rc = sqlite3_step(FStmt);
        if (rc == SQLITE_ROW)
            return true;
        if (rc == SQLITE_DONE) {
            FRowsAffected = sqlite3_stmt_readonly(FStmt) ? 0 : sqlite3_changes(FDb);
            return false;
        }
        // Keep the engine's message before the reset can replace it.
        const AnsiString message = sqlite3_errmsg(FDb);
        sqlite3_reset(FStmt);
        ThrowEngineError(message, rc);
    }

    void Reset() override { sqlite3_reset(FStmt); }
    int RowsAffected() const override { return FRowsAffected; }
    int ColumnCount() const override { return sqlite3_column_count(FStmt); }

    TDbColumnInfo ColumnInfo(int index) const override
    {
        TDbColumnInfo info;
        const char* name = sqlite3_column_name(FStmt, index);
        info.Name = name != nullptr ? name : "";
        MapDeclaredType(sqlite3_column_decltype(FStmt, index), info);
        const char* table = sqlite3_column_table_name(FStmt, index);
        const char* column = sqlite3_column_origin_name(FStmt, index);
        const char* database = sqlite3_column_database_name(FStmt, index);
        if (table != nullptr && column != nullptr) {
            info.BaseTable = table;
            info.BaseColumn = column;
            const char* type = nullptr;
            const char* collation = nullptr;
            int notNull = 0;
            int primaryKey = 0;
            int autoIncrement = 0;
            if (sqlite3_table_column_metadata(FDb, database, table, column, &type, &collation, &notNull, &primaryKey,
                                              &autoIncrement) == SQLITE_OK) {
                info.NotNull = notNull != 0;
                info.PrimaryKey = primaryKey != 0;
                info.AutoIncrement = autoIncrement != 0;
            }
        }
        if (info.AutoIncrement)
            info.DataType = ftAutoInc;
        return info;
    }

    TDbValue Column(int index) const override
    {
        switch (sqlite3_column_type(FStmt, index)) {
        case SQLITE_INTEGER:
            return TDbValue(static_cast<long long>(sqlite3_column_int64(FStmt, index)));
        case SQLITE_FLOAT:
            return TDbValue(sqlite3_column_double(FStmt, index));
        case SQLITE_NULL:
            return TDbValue();
        default: {
            const unsigned char* text = sqlite3_column_text(FStmt, index);
            const int bytes = sqlite3_column_bytes(FStmt, index);
            return TDbValue::Utf8(AnsiString(reinterpret_cast<const char*>(text), static_cast<size_t>(bytes)));
        }
        }
    }

private:
    sqlite3* FDb;
    sqlite3_stmt* FStmt;
    int FRowsAffected = 0;
};

class TSqliteConnection : public TDbConnection {
public:
    // The file the engine opened under fileName is noted as held until the connection closes, so that
    // no other file road of the process opens it (which would drop the engine's locks).
    TSqliteConnection(sqlite3* db, const AnsiString& fileName) : FDb(db)
    {
        FHeld = GetFileIdentity(fileName, FHeldFile);
        if (FHeld)
            HoldDatabaseFile(FHeldFile);
    }
    ~TSqliteConnection() override
    {
        sqlite3_close_v2(FDb);
        if (FHeld)
            ReleaseDatabaseFile(FHeldFile);
    }

    // Notes which files the connection has open, the database and its journal, as their names stand
    // for them now; FileMoved compares with them.
    void NoteFiles(const AnsiString& fileName, bool withJournal)
    {
        FFileName = fileName;
        FHasFile = GetFileIdentity(fileName, FFile);
        FHasJournal = withJournal && GetFileIdentity(fileName + "-wal", FJournal);
    }

    bool FileMoved() const override
    {
        if (!FHasFile)
            return false;
        TFileIdentity now;
        if (!GetFileIdentity(FFileName, now) || now != FFile)
            return true;
        // Only another process's connection that found the file without a holder removes the journal
        // (this process's locks on it were lost); commits written into the removed one go nowhere.
        return FHasJournal && (!GetFileIdentity(FFileName + "-wal", now) || now != FJournal);
    }

    void Flush() override
    {
        if (!FHasJournal)
            return;
        // A checkpoint writes through the connection's own descriptors, so the pages reach the file it
        // has open even when its name stands for another file now, or for none.
        sqlite3_wal_checkpoint_v2(FDb, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
        TFileIdentity now;
        const bool moved = !GetFileIdentity(FFileName, now) || now != FFile;
        if (moved && GetFileIdentity(FFileName + "-wal", now) && now == FJournal)
            DeleteFile(FFileName + "-wal");
    }

    AnsiString TranslateSql(const AnsiString& sql) const override
    {
        // "DELETE * FROM", which SQLite refuses: the star goes; quotes and comments stay as written.
        AnsiString out;
        out.reserve(sql.size());
        size_t pos = 0;
        while (pos < sql.size()) {
            const size_t start = pos;
            if (SkipQuotedOrComment(sql, pos)) {
                out.append(sql, start, pos - start);
                continue;
            }
            if (IsWordChar(sql[pos])) {
                while (pos < sql.size() && IsWordChar(sql[pos]))
                    ++pos;
                const AnsiString word = sql.substr(start, pos - start);
                out += word;
                if (SameText(word, "DELETE")) {
                    size_t look = pos;
                    while (look < sql.size() && IsSpace(sql[look]))
                        ++look;
                    if (look < sql.size() && sql[look] == '*') {
                        size_t after = look + 1;
                        while (after < sql.size() && IsSpace(sql[after]))
                            ++after;
                        if (after + 4 <= sql.size() && SameText(sql.substr(after, 4), "FROM") &&
                            (after + 4 == sql.size() || !IsWordChar(sql[after + 4]))) {
                            out += ' ';
                            pos = after;
                        }
                    }
                }
                continue;
            }
            out += sql[pos++];
        }
        return out;
    }

    std::unique_ptr<TDbStatement> Prepare(const AnsiString& sql) override
    {
        const AnsiString text = TranslateSql(sql);
        sqlite3_stmt* stmt = nullptr;
        const char* tail = nullptr;
        int rc = sqlite3_prepare_v2(FDb, text.c_str(), static_cast<int>(text.size() + 1), &stmt, &tail);
        if (rc != SQLITE_OK)
            RaiseEngineError(FDb, rc);
        if (stmt == nullptr)
            throw EDbEngineError("The command text is empty", SQLITE_MISUSE);
        auto result = std::make_unique<TSqliteStatement>(FDb, stmt);
        // A second statement after the first would run unseen; only comments and blanks may follow.
        if (tail != nullptr && *tail != '\0') {
            sqlite3_stmt* next = nullptr;
            rc = sqlite3_prepare_v2(FDb, tail, -1, &next, nullptr);
            if (next != nullptr) {
                sqlite3_finalize(next);
                throw EDbEngineError("Only one statement can be run at a time", SQLITE_MISUSE);
            }
            if (rc != SQLITE_OK)
                RaiseEngineError(FDb, rc);
        }
        return result;
    }

    void ExecuteScript(const AnsiString& sql) override
    {
        char* error = nullptr;
        const int rc = sqlite3_exec(FDb, TranslateSql(sql).c_str(), nullptr, nullptr, &error);
        if (rc != SQLITE_OK) {
            const AnsiString message = error != nullptr ? error : sqlite3_errstr(rc);
            sqlite3_free(error);
            ThrowEngineError(message, rc);
        }
    }

    Int64 LastInsertId() const override { return sqlite3_last_insert_rowid(FDb); }

    void SetBusyTimeout(int milliseconds) override { sqlite3_busy_timeout(FDb, std::max(0, milliseconds)); }

    void BeginTransaction(int level) override
    {
        // IMMEDIATE takes the write lock at once, so two writers never deadlock on an upgrade.
        ExecuteScript(level <= 1 ? AnsiString("BEGIN IMMEDIATE") : "SAVEPOINT vd_level_" + IntToStr(level));
    }

    void CommitTransaction(int level) override
    {
        ExecuteScript(level <= 1 ? AnsiString("COMMIT") : "RELEASE vd_level_" + IntToStr(level));
    }

    void RollbackTransaction(int level) override
    {
        if (level <= 1) {
            if (!sqlite3_get_autocommit(FDb))
                ExecuteScript("ROLLBACK");
        } else {
            ExecuteScript("ROLLBACK TO vd_level_" + IntToStr(level) + "; RELEASE vd_level_" + IntToStr(level));
        }
    }

    std::vector<TDbColumnInfo> TableColumns(const AnsiString& table) override
    {
        std::vector<TDbColumnInfo> columns;
        auto stmt = Prepare("PRAGMA table_info(" + QuoteIdentifier(table) + ")");
        while (stmt->Step()) {
            TDbColumnInfo info;
            info.Name = stmt->Column(1).AsString();
            info.BaseTable = table;
            info.BaseColumn = info.Name;
            const AnsiString type = stmt->Column(2).AsString();
            MapDeclaredType(type.c_str(), info);
            info.NotNull = stmt->Column(3).AsInteger() != 0;
            info.PrimaryKey = stmt->Column(5).AsInteger() != 0;
            int notNull = 0, primaryKey = 0, autoIncrement = 0;
            const char* declared = nullptr;
            const char* collation = nullptr;
            if (sqlite3_table_column_metadata(FDb, nullptr, table.c_str(), info.Name.c_str(), &declared, &collation,
                                              &notNull, &primaryKey, &autoIncrement) == SQLITE_OK &&
                autoIncrement != 0) {
                info.AutoIncrement = true;
                info.DataType = ftAutoInc;
            }
            columns.push_back(info);
        }
        if (columns.empty())
            throw EDbEngineError("no such table: " + table, SQLITE_ERROR);
        return columns;
    }

    AnsiString RowIdExpression() const override { return "_rowid_"; }

    AnsiString QuoteIdentifier(const AnsiString& name) const override
    {
        AnsiString quoted = "\"";
        for (char c : name) {
            if (c == '"')
                quoted += '"';
            quoted += c;
        }
        return quoted + "\"";
    }

private:
    sqlite3* FDb;
    bool FHeld = false;
    TFileIdentity FHeldFile;
    AnsiString FFileName;
    bool FHasFile = false;
    TFileIdentity FFile;
    bool FHasJournal = false;
    TFileIdentity FJournal;
};

class TSqliteDriver : public TDbDriver {
public:
    AnsiString Name() const override { return "SQLite"; }

    std::unique_ptr<TDbConnection> Open(const TDbOpenOptions& options) override
    {
        if (options.FileName.empty())
            throw EDbEngineError("unable to open database file: no file name given", SQLITE_CANTOPEN);
        if (options.CreateNew) {
            // O_EXCL: an existing database is never overwritten, not even by a racing second creator.
            // Only its owner may read it: it holds the operators' passwords.
            AnsiString reason;
            if (!CreateOwnerOnlyFile(options.FileName, reason))
                throw EDbEngineError("cannot create database file " + options.FileName + ": " + reason, SQLITE_CANTOPEN);
        } else {
            // SQLite takes an empty file for an empty database and would write a new one into it; for
            // the program that is a database nobody made (a creation cut short), so it fails like one
            // that is missing.
            if (IsEmptyRegularFile(options.FileName))
                throw EDbEngineError("file is not a database: " + options.FileName + " is empty", SQLITE_NOTADB);
        }
        // A time when the file was read-only leaves the journal and its shared-memory index made
        // read-only too (they are made with the file's rights); the file writable again makes them
        // writable again, or every connection would stay read-only.
        if (!options.ReadOnly)
            for (const char* companion : {"-wal", "-shm"})
                FollowFileWritability(options.FileName, options.FileName + companion);
        try {
            return OpenExisting(options);
        } catch (...) {
            // A file this call created and could not set up goes again; an existing one is never touched.
            if (options.CreateNew)
                DeleteFile(options.FileName);
            throw;
        }
    }

private:
    // A file the engine finds damaged is refused: writing on would spread the damage.
    static void CheckSound(TSqliteConnection& connection, const AnsiString& fileName)
    {
        auto check = connection.Prepare("PRAGMA quick_check(1)");
        const AnsiString verdict = check->Step() ? check->Column(0).AsString() : AnsiString("no answer");
        if (verdict != "ok")
            throw EDbEngineError("database disk image is malformed (" + fileName + "): " + verdict, SQLITE_CORRUPT);
    }

    static std::unique_ptr<TDbConnection> OpenExisting(const TDbOpenOptions& options)
    {
        sqlite3* db = nullptr;
        // Never SQLITE_OPEN_CREATE: a missing file is an error, not a new empty database.
        const int flags = (options.ReadOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE) | SQLITE_OPEN_NOMUTEX;
        // SQLite opens the file by name; a FIFO would hold its first read for ever.
        if (CheckRegularFile(options.FileName) == ErrorNotRegularFile)
            throw EDbEngineError("Not a regular file (" + options.FileName + ")", 0);
        int rc = sqlite3_open_v2(options.FileName.c_str(), &db, flags, nullptr);
        if (rc != SQLITE_OK) {
            const AnsiString message = db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
            sqlite3_close_v2(db);
            throw EDbEngineError(message + " (" + options.FileName + ")", rc);
        }
        auto connection = std::make_unique<TSqliteConnection>(db, options.FileName);
        sqlite3_extended_result_codes(db, 1);
        connection->SetBusyTimeout(DefaultBusyTimeoutMs);
        if (!options.ReadOnly) {
            // A journal left beside the name belongs to whatever file was there when it was written: the
            // engine reads it as this file's, and the checkpoint at the close would write it into this
            // file. Until the file is known sound with it, the close writes nothing, so a file found
            // damaged (or another database put in place of the one the journal belongs to) is left as
            // it lies on the disk.
            sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
            if (options.Verify) {
                const bool hadJournal = FileExists(options.FileName + "-wal");
                const bool hadIndex = FileExists(options.FileName + "-shm");
                try {
                    CheckSound(*connection, options.FileName);
                } catch (...) {
                    // The refused file is left as it was found: the empty journal and index this open
                    // made beside it go again.
                    connection.reset();
                    if (!hadJournal && IsEmptyRegularFile(options.FileName + "-wal"))
                        DeleteFile(options.FileName + "-wal");
                    if (!hadIndex)
                        DeleteFile(options.FileName + "-shm");
                    throw;
                }
            }
            sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
            // This also reads the file's header, so a file that is not a database fails here.
            connection->ExecuteScript("PRAGMA journal_mode=WAL");
        }
        // A report reads a whole charge's measurements, which lie scattered among the other
        // chambers' rows; a 16 MiB page cache keeps such a read from going to the disk page by page.
        connection->ExecuteScript("PRAGMA synchronous=FULL; PRAGMA foreign_keys=ON; PRAGMA cache_size=-16384");
        auto check = connection->Prepare("SELECT count(*) FROM sqlite_master");
        check->Step();
        if (!options.ReadOnly) {
            auto mode = connection->Prepare("PRAGMA journal_mode");
            const bool wal = mode->Step() && SameText(mode->Column(0).AsString(), "wal");
            connection->NoteFiles(options.FileName, wal);
        }
        return connection;
    }
};

} // namespace

std::shared_ptr<TDbDriver> CreateSqliteDriver()
{
    return std::make_shared<TSqliteDriver>();
}
