// The one interface every database engine is reached through: a driver opens connections, a
// connection prepares statements and runs transactions, a statement binds values and steps rows.
// The components (TADOConnection and its datasets) use nothing else, so another engine can be
// added by registering a driver.
#pragma once

#include "framework/core/SysUtils.h"
#include "framework/data/DbValue.h"

#include <memory>
#include <vector>

// A failure reported by the engine; the message is the engine's own text.
class EDbEngineError : public EDatabaseError {
public:
    EDbEngineError(const AnsiString& message, int errorCode) : EDatabaseError(message), FErrorCode(errorCode) {}
    int ErrorCode() const { return FErrorCode; }

private:
    int FErrorCode = 0;
};

// Another connection held the database's write lock for the whole busy time-out. Nothing was
// changed; the same work may succeed once that writer is done.
class EDbBusyError : public EDbEngineError {
public:
    using EDbEngineError::EDbEngineError;
};

// The connection cannot write: its file was opened read-only (it could not be written when the
// connection was made), or reading or writing the file failed. Nothing was changed; a new connection
// may write once the file can be written again.
class EDbWriteRefused : public EDbEngineError {
public:
    using EDbEngineError::EDbEngineError;
};

// The disk that holds the database has no room left (or the file reached the largest size it may
// have). Nothing was changed; the same work may succeed once there is room again.
class EDbDiskFull : public EDbEngineError {
public:
    using EDbEngineError::EDbEngineError;
};

struct TDbColumnInfo {
    AnsiString Name;        // the result column's name
    TFieldType DataType = ftUnknown;
    int Size = 0;           // characters of a sized text column, else 0
    AnsiString BaseTable;   // the table the column comes from; empty for an expression
    AnsiString BaseColumn;
    bool PrimaryKey = false;
    bool AutoIncrement = false;
    bool NotNull = false;
};

class TDbStatement {
public:
    virtual ~TDbStatement() = default;

    // Parameters are numbered from 0; a named parameter's name comes without its ':' prefix.
    virtual int ParameterCount() const = 0;
    virtual AnsiString ParameterName(int index) const = 0;
    virtual void Bind(int index, const TDbValue& value) = 0;
    virtual void ClearBindings() = 0;

    // Runs the statement up to the next row; false when it has finished.
    virtual bool Step() = 0;
    // Makes the statement ready to run again; bindings are kept.
    virtual void Reset() = 0;
    // Rows changed by the last finished INSERT, UPDATE or DELETE of this connection.
    virtual int RowsAffected() const = 0;

    virtual int ColumnCount() const = 0;
    virtual TDbColumnInfo ColumnInfo(int index) const = 0;
    // The value of a column of the current row, in the engine's storage form (date-times as text).
    virtual TDbValue Column(int index) const = 0;
};

class TDbConnection {
public:
    virtual ~TDbConnection() = default;

    // The statement text in the engine's dialect (what the engine does not accept is rewritten).
    virtual AnsiString TranslateSql(const AnsiString& sql) const = 0;
    virtual std::unique_ptr<TDbStatement> Prepare(const AnsiString& sql) = 0;
    // Runs statements without parameters, one after another.
    virtual void ExecuteScript(const AnsiString& sql) = 0;
    virtual Int64 LastInsertId() const = 0;

    // How long a statement waits for another connection's write lock before it fails with
    // EDbBusyError, in milliseconds (0: at once).
    virtual void SetBusyTimeout(int milliseconds) = 0;

    // Nesting levels are the caller's business: level 1 is the transaction, deeper levels savepoints.
    virtual void BeginTransaction(int level) = 0;
    virtual void CommitTransaction(int level) = 0;
    virtual void RollbackTransaction(int level) = 0;

    // The columns of a table in their declared order; raises EDbEngineError for an unknown table.
    virtual std::vector<TDbColumnInfo> TableColumns(const AnsiString& table) = 0;
    // The expression naming a row's hidden identity, or empty when the engine has none.
    virtual AnsiString RowIdExpression() const = 0;
    virtual AnsiString QuoteIdentifier(const AnsiString& name) const = 0;

    // Whether the file the connection has open is no longer the one its name stands for (deleted,
    // moved away, another file put in its place) or the journal the engine writes beside it is gone or
    // replaced: what is written from then on would reach no file anyone can find. False for an engine
    // that keeps no such file.
    virtual bool FileMoved() const { return false; }
    // Writes what the engine's journal holds into the file the connection has open, wherever that file
    // is now, before the connection goes: the engine leaves it in the journal beside the name when the
    // file was moved, where it would be lost, or taken for the journal of whatever file comes to the name.
    // The journal, then empty, goes from beside the name when it is the connection's own.
    virtual void Flush() {}
};

struct TDbOpenOptions {
    AnsiString FileName;
    bool ReadOnly = false;
    // Creates the file, and fails when it already exists. Without it a missing file fails.
    bool CreateNew = false;
    // A file opened for writing is checked whole first (the engine's quick check) and refused when
    // damaged. A file opened anew only because a write was refused (it was read-only) need not be.
    bool Verify = true;
};

class TDbDriver {
public:
    virtual ~TDbDriver() = default;
    virtual AnsiString Name() const = 0;
    virtual std::unique_ptr<TDbConnection> Open(const TDbOpenOptions& options) = 0;
};

// Drivers are found by name, ignoring case; the SQLite driver is registered as "SQLite" and is the
// default when a connection names none. Legacy Jet files (.mdb) are read by the read-only "Jet" driver.
void RegisterDbDriver(std::shared_ptr<TDbDriver> driver);
std::shared_ptr<TDbDriver> FindDbDriver(const AnsiString& name);
std::shared_ptr<TDbDriver> DefaultDbDriver();
// The driver that reads the file: "Jet" for a legacy Jet or ACE file (told by its header), else the default.
std::shared_ptr<TDbDriver> DbDriverForFile(const AnsiString& fileName);
