// The database components: TADOConnection (one open database), TADOTable, TADOQuery and
// TADOStoredProc. They reach the engine through the driver interface of DbDriver.h; stored
// procedures are C++ functions registered by name, each run in one transaction.
#pragma once

#include "framework/data/DB.h"
#include "framework/data/DbDriver.h"

#include <map>

class TADOConnection;
class TCustomADODataSet;

enum TParameterDirection { pdUnknown, pdInput, pdOutput, pdInputOutput, pdReturnValue };
enum TConnectMode { cmUnknown, cmRead, cmWrite, cmReadWrite, cmShareDenyRead, cmShareDenyWrite, cmShareExclusive,
                    cmShareDenyNone };
enum TAffectRecords { arCurrent, arFiltered, arAll, arAllChapters };
enum TEventReason { erAddNew, erDelete, erUpdate, erUndoUpdate, erUndoAddNew };
enum TEventStatus { esOK, esErrorsOccured, esCantDeny, esCancel, esUnwantedEvent };

using TRecordChangeCompleteEvent =
    std::function<void(TCustomADODataSet* dataSet, TEventReason reason, int recordCount, TEventStatus& eventStatus)>;

// One named parameter of a query, a procedure or a command. The value is bound converted to the
// parameter's data type (a float given to a date-time parameter is a date-time, and so on).
// TDateTime is a plain double: a date-time given with SetValue to a parameter without a data type
// would be bound as a number and compare with no stored date-time; use SetAsDateTime.
class TParameter {
public:
    const AnsiString& GetName() const { return FName; }
    void SetName(const AnsiString& name) { FName = name; }
    TFieldType GetDataType() const { return FDataType; }
    void SetDataType(TFieldType dataType) { FDataType = dataType; }
    TParameterDirection GetDirection() const { return FDirection; }
    void SetDirection(TParameterDirection direction) { FDirection = direction; }
    int GetSize() const { return FSize; }
    void SetSize(int size) { FSize = size; }

    const TDbValue& GetValue() const { return FValue; }
    void SetValue(const TDbValue& value) { FValue = value; }
    bool IsNull() const { return FValue.IsNull(); }
    void Clear() { FValue = TDbValue(); }

    int GetAsInteger() const { return static_cast<int>(FValue.AsInteger()); }
    void SetAsInteger(int value) { FValue = TDbValue(value); }
    double GetAsFloat() const { return FValue.AsFloat(); }
    void SetAsFloat(double value) { FValue = TDbValue(value); }
    AnsiString GetAsString() const { return FValue.AsString(); }
    void SetAsString(const AnsiString& value) { FValue = TDbValue(value); }
    bool GetAsBoolean() const { return FValue.AsBoolean(); }
    void SetAsBoolean(bool value) { FValue = TDbValue(value); }
    TDateTime GetAsDateTime() const { return FValue.AsDateTime(); }
    void SetAsDateTime(TDateTime value) { FValue = TDbValue::DateTime(value); }

    // The value as it is handed to the engine; EConvertError when it does not fit the data type.
    TDbValue BoundValue() const;

private:
    AnsiString FName;
    TFieldType FDataType = ftUnknown;
    TParameterDirection FDirection = pdInput;
    int FSize = 0;
    TDbValue FValue;
};

class TParameters {
public:
    TParameters() = default;
    TParameters(const TParameters& other);
    TParameters& operator=(const TParameters& other);

    int GetCount() const { return static_cast<int>(FItems.size()); }
    int Count() const { return GetCount(); }
    // EListError "List index out of bounds (%d)" outside 0 .. Count - 1.
    TParameter* GetItem(int index) const;
    TParameter* operator[](int index) const { return GetItem(index); }
    // By name, ignoring case; null when none.
    TParameter* FindParam(const AnsiString& name) const;
    // EDatabaseError "Parameter 'name' not found" when none.
    TParameter* ParamByName(const AnsiString& name) const;

    TParameter* CreateParameter(const AnsiString& name, TFieldType dataType, TParameterDirection direction,
                                int size, const TDbValue& value);
    TParameter* AddParameter();
    void Delete(int index);
    void Clear();

    // Makes the parameter list the ":name" placeholders of the text, in their order and each once;
    // a parameter that was there before keeps its type and value.
    void ParseSQL(const AnsiString& sql);

private:
    std::vector<std::unique_ptr<TParameter>> FItems;
};

// Procedures: C++ functions that stand in for the database's saved procedures.
struct TStoredProcParam {
    AnsiString Name;
    TFieldType DataType = ftUnknown;
};
using TStoredProcBody = std::function<void(TADOConnection& connection, const TParameters& parameters)>;
// A later registration under the same name (ignoring case) replaces the earlier one.
void RegisterStoredProc(const AnsiString& name, std::vector<TStoredProcParam> parameters, TStoredProcBody body);
bool StoredProcRegistered(const AnsiString& name);

class TADOConnection : public TComponent {
public:
    explicit TADOConnection(TComponent* owner);
    ~TADOConnection() override;

    // "key=value;key=value": "Data Source" names the database file; "Provider" a registered
    // driver (SQLite when absent); "Mode=Read" opens it read-only. Other keys are ignored.
    const AnsiString& GetConnectionString() const { return FConnectionString; }
    void SetConnectionString(const AnsiString& connectionString);
    void SetConnectionString(const WideString& connectionString);
    // The value of one key of the connection string ("" when absent).
    AnsiString ConnectionStringValue(const AnsiString& key) const;

    bool GetConnected() const { return FConnection != nullptr; }
    void SetConnected(bool connected);
    // Opens the database file; a missing file fails with the engine's message and is not created, and
    // one the engine finds damaged is refused before anything is written to it.
    void Open();
    // Closes the datasets on this connection, rolls back an open transaction, then disconnects.
    void Close();
    // Makes the engine connection anew from the connection string, for a connection that was opened
    // read-only because its file could not be written then, or whose file access failed. The open
    // datasets keep their records and state; their commands are prepared again when next run. False
    // (and nothing changed) when the connection is closed or inside a transaction; a file that cannot
    // be opened raises the engine's error and leaves the connection closed (the next command of a
    // dataset opens it again).
    bool Reconnect();
    // Lets the engine connection go as Reconnect does, without making it anew: the open datasets keep
    // their records, and the next command opens the file by its name again. What the engine's journal
    // holds is written into the file first (TDbConnection::Flush).
    void Release();
    // Whether the file the open connection has is no longer the one its name stands for, or its
    // journal is gone (TDbConnection::FileMoved); false while closed.
    bool FileMoved() const { return FConnection != nullptr && FConnection->FileMoved(); }
    // No prompt is ever shown; the setting is kept for the form's sake.
    bool GetLoginPrompt() const { return FLoginPrompt; }
    void SetLoginPrompt(bool loginPrompt) { FLoginPrompt = loginPrompt; }
    TConnectMode GetMode() const { return FMode; }
    void SetMode(TConnectMode mode);
    // How long a statement waits for another connection's write lock before it fails with
    // EDbBusyError, in milliseconds; 10,000 by default. Takes effect at once and on every later open.
    int GetBusyTimeout() const { return FBusyTimeout; }
    void SetBusyTimeout(int milliseconds);

    // Transactions nest: the first level is the transaction, deeper ones are savepoints.
    int BeginTrans();
    void CommitTrans();
    void RollbackTrans();
    bool GetInTransaction() const { return FTransactionLevel > 0; }

    // Runs one statement with the parameters bound by name; returns the rows it changed.
    int Execute(const AnsiString& commandText);
    int Execute(const AnsiString& commandText, const TParameters& parameters);

    int GetDataSetCount() const { return static_cast<int>(FDataSets.size()); }
    TCustomADODataSet* GetDataSet(int index) const;

    // The engine connection; EDatabaseError when not connected.
    TDbConnection& GetDbConnection();

    TNotifyEvent BeforeConnect, AfterConnect, BeforeDisconnect, AfterDisconnect;

private:
    friend class TCustomADODataSet;

    void CheckInactive() const;
    void Disconnect(bool quiet);
    std::unique_ptr<TDbConnection> OpenEngineConnection(bool verify = true);

    AnsiString FConnectionString;
    bool FLoginPrompt = true;
    TConnectMode FMode = cmUnknown;
    int FBusyTimeout = 10000;
    int FTransactionLevel = 0;
    std::unique_ptr<TDbConnection> FConnection;
    std::map<AnsiString, std::unique_ptr<TDbStatement>> FStatementCache;
    std::vector<TCustomADODataSet*> FDataSets;
};

// Binds parameters to a statement by name (a "?" placeholder takes the parameter of its position).
void BindParameters(TDbStatement& statement, const TParameters& parameters);

class TCustomADODataSet : public TDataSet {
public:
    explicit TCustomADODataSet(TComponent* owner);
    ~TCustomADODataSet() override;

    TADOConnection* GetConnection() const { return FConnection; }
    void SetConnection(TADOConnection* connection);
    TParameters* GetParameters() { return &FParameters; }
    // A prepared statement is kept between opens until the command changes.
    bool GetPrepared() const { return FPrepared; }
    void SetPrepared(bool prepared);
    // Runs the command again and goes to the first record.
    void Requery();
    // Records are written when they are posted, so nothing is pending here after the current
    // record is put into browse state.
    void UpdateBatch(TAffectRecords affectRecords = arAll);

    // Told after a record was inserted, updated or deleted in the database, or an edit was undone.
    TRecordChangeCompleteEvent OnRecordChangeComplete;

protected:
    virtual AnsiString GetCommandText() const = 0;
    // Prepares the command once; the default compiles the command text.
    virtual void PrepareCommand();
    void CommandChanged();
    // Drops the compiled command of an unprepared dataset once it has run.
    void ReleaseStatement();
    void CheckConnection();
    TDbStatement& PreparedStatement();

    void InternalOpen() override;
    void InternalClose() override;
    void InternalPost(TRecord& record, const TRecord& original, bool inserted) override;
    void InternalDelete(const TRecord& record) override;
    void InternalRefresh() override;
    bool EngineCanModify() const override;
    void RecordChangeDone(TRecordChange change) override;

    TParameters FParameters;

private:
    friend class TADOConnection;

    void ReadBack(TRecord& record, const AnsiString& where, const TDbValues& whereValues);
    AnsiString KeyCondition(const TRecord& record, TDbValues& values) const;

    TADOConnection* FConnection = nullptr;
    bool FPrepared = false;
    std::unique_ptr<TDbStatement> FStatement;
    // The table that records are written to, its columns by field definition, and the key.
    AnsiString FBaseTable;
    std::vector<AnsiString> FBaseColumns;
    std::vector<bool> FAutoIncrement;
    std::vector<int> FKeyColumns;
    bool FRowIdKey = false;
};

class TADOTable : public TCustomADODataSet {
public:
    explicit TADOTable(TComponent* owner);
    ~TADOTable() override;

    const AnsiString& GetTableName() const { return FTableName; }
    void SetTableName(const AnsiString& tableName);

protected:
    AnsiString GetCommandText() const override;

private:
    AnsiString FTableName;
};

class TADOQuery : public TCustomADODataSet {
public:
    explicit TADOQuery(TComponent* owner);
    ~TADOQuery() override;

    // Changing the text closes the query, drops the prepared statement and re-reads the parameters.
    TStrings* GetSQL() const { return FSQL.get(); }
    void SetSQL(TStrings* sql);
    // Runs a statement that returns no records; returns the rows it changed.
    int ExecSQL();
    int GetRowsAffected() const { return FRowsAffected; }

protected:
    AnsiString GetCommandText() const override;

private:
    std::unique_ptr<TStringList> FSQL;
    int FRowsAffected = 0;
};

class TADOStoredProc : public TCustomADODataSet {
public:
    explicit TADOStoredProc(TComponent* owner);
    ~TADOStoredProc() override;

    // Setting a registered name lays out its parameters (values already set by name are kept).
    const AnsiString& GetProcedureName() const { return FProcedureName; }
    void SetProcedureName(const AnsiString& name);
    // Runs the procedure in one transaction (a savepoint inside an open one); a failure rolls it back.
    void ExecProc();

protected:
    AnsiString GetCommandText() const override;
    void PrepareCommand() override;
    void InternalOpen() override;

private:
    AnsiString FProcedureName;
};
