// The database components on the driver interface: connection, table, query and stored procedure.

#include "framework/data/ADODB.h"

#include "framework/core/TextCodec.h"

#include <algorithm>
#include <mutex>

namespace {

// Column alias that links two places: TADOTable::GetCommandText selects the row identity under
// this name, and InternalOpen recognises the column by it, hides the field and uses it as the
// update key. A change to one side alone would show the column as an ordinary field.
const char* const SHiddenRowId = "vd_hidden_rowid";
// Upper bound on the statements TADOConnection::Execute keeps compiled per connection. Reaching it
// empties the whole cache instead of evicting a single entry.
constexpr size_t StatementCacheLimit = 64;

// Decides where a ":name" marker ends in ParseSQL. Bytes from 0x80 up count as letters, so a name
// holding multi-byte characters is not cut in the middle; the cast is needed because plain char
// may be signed, which would make those bytes negative.
bool IsIdentifierChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           static_cast<unsigned char>(c) >= 0x80;
}

struct TStoredProcEntry {
    AnsiString Name;
    std::vector<TStoredProcParam> Parameters;
    TStoredProcBody Body;
};

// Process-wide list of procedures. Entries may be read or changed only while Lock is held, and
// names are unique without regard to case because RegisterStoredProc replaces an entry of the same
// name.
struct TStoredProcRegistry {
    std::mutex Lock;
    std::vector<TStoredProcEntry> Entries;
};

// A function-local static is built on first use, so procedures can be registered from static
// initialisers in other source files whatever order those run in.
TStoredProcRegistry& ProcRegistry()
{
    static TStoredProcRegistry registry;
    return registry;
}

// Copies the entry out under the lock instead of returning a reference. The caller can then run
// the body with the lock released, so a body may itself register or look up procedures without
// blocking on the non-recursive mutex, and a replacement made meanwhile does not disturb it.
bool FindStoredProc(const AnsiString& name, TStoredProcEntry& entry)
{
    TStoredProcRegistry& registry = ProcRegistry();
    std::lock_guard<std::mutex> guard(registry.Lock);
    for (const TStoredProcEntry& candidate : registry.Entries) {
        if (SameText(candidate.Name, name)) {
            entry = candidate;
            return true;
        }
    }
    return false;
}

// Splits "key=value;key=value" with optional quotes around values.
std::vector<std::pair<AnsiString, AnsiString>> ParseConnectionString(const AnsiString& text)
{
    std::vector<std::pair<AnsiString, AnsiString>> pairs;
    size_t pos = 0;
    while (pos < text.size()) {
        const size_t equals = text.find('=', pos);
        const size_t semicolon = text.find(';', pos);
        // A segment without "=" before its semicolon is skipped, so empty parts such as the one in
        // "a=1;;b=2" produce no pair. With no "=" left at all and no semicolon either, the scan
        // ends.
        if (equals == AnsiString::npos || (semicolon != AnsiString::npos && semicolon < equals)) {
            pos = semicolon == AnsiString::npos ? text.size() : semicolon + 1;
            continue;
        }
        const AnsiString key = Trim(text.substr(pos, equals - pos));
        size_t valueStart = equals + 1;
        while (valueStart < text.size() && text[valueStart] == ' ')
            ++valueStart;
        AnsiString value;
        // A quoted value may contain semicolons, so the semicolon found above is not used here.
        // For Data Source="a;b.db";Mode=Read the value read is a;b.db, and the search for the next
        // separator starts after the closing quote.
        if (valueStart < text.size() && (text[valueStart] == '"' || text[valueStart] == '\'')) {
            const char quote = text[valueStart];
            size_t i = valueStart + 1;
            while (i < text.size()) {
                if (text[i] == quote) {
                    // A doubled quote inside a quoted value stands for one quote character:
                    // 'it''s' gives it's. An unterminated value runs to the end of the text.
                    if (i + 1 < text.size() && text[i + 1] == quote) {
                        value += quote;
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                value += text[i++];
            }
            // Anything between the closing quote and the next semicolon is dropped.
            const size_t next = text.find(';', i);
            pos = next == AnsiString::npos ? text.size() : next + 1;
        } else {
            const size_t end = semicolon == AnsiString::npos ? text.size() : semicolon;
            value = Trim(text.substr(valueStart, end - valueStart));
            pos = end + 1;
        }
        pairs.emplace_back(key, value);
    }
    return pairs;
}

} // namespace

// =============================================================================================
// Parameters

TDbValue TParameter::BoundValue() const
{
    // Null is passed on before the type switch, so a null parameter reaches the engine as null and
    // not as a converted 0, false or empty text.
    if (FValue.IsNull())
        return FValue;
    // The declared type, not the kind of the stored value, decides what the engine receives: a
    // value held as text in an ftInteger parameter is bound as an integer. Types with no scalar
    // form, and ftUnknown, fall through and bind the value as it is.
    switch (FDataType) {
    case ftSmallint:
    case ftWord:
    case ftInteger:
    case ftAutoInc:
    case ftLargeint:
        return TDbValue(static_cast<long long>(FValue.AsInteger()));
    case ftFloat:
        return TDbValue(FValue.AsFloat());
    case ftBoolean:
        return TDbValue(FValue.AsBoolean());
    case ftDateTime:
        return TDbValue::DateTime(FValue.AsDateTime());
    case ftString:
    case ftWideString:
    case ftMemo:
        return FValue.Kind() == TDbValueKind::Text ? FValue : TDbValue(FValue.AsString());
    case ftADT:
    case ftArray:
    case ftUnknown:
        break;
    }
    return FValue;
}

TParameters::TParameters(const TParameters& other)
{
    *this = other;
}

// Deep copy: each item is cloned, so the two lists share no TParameter. Pointers handed out
// earlier by the target list dangle afterwards, because its old items are destroyed. The
// self-assignment test matters, since clearing first would empty the source too.
TParameters& TParameters::operator=(const TParameters& other)
{
    if (this == &other)
        return *this;
    FItems.clear();
    for (const auto& item : other.FItems)
        FItems.push_back(std::make_unique<TParameter>(*item));
    return *this;
}

TParameter* TParameters::GetItem(int index) const
{
    if (index < 0 || index >= GetCount())
        throw EListError("List index out of bounds (" + IntToStr(index) + ")");
    return FItems[static_cast<size_t>(index)].get();
}

// Names match without regard to case, and the first match wins. The returned pointer still belongs
// to the list; a missing name gives nullptr here, while ParamByName turns that into an exception.
TParameter* TParameters::FindParam(const AnsiString& name) const
{
    for (const auto& item : FItems)
        if (SameText(item->GetName(), name))
            return item.get();
    return nullptr;
}

TParameter* TParameters::ParamByName(const AnsiString& name) const
{
    TParameter* parameter = FindParam(name);
    if (parameter == nullptr)
        throw EDatabaseError("Parameter '" + name + "' not found");
    return parameter;
}

TParameter* TParameters::CreateParameter(const AnsiString& name, TFieldType dataType, TParameterDirection direction,
                                         int size, const TDbValue& value)
{
    TParameter* parameter = AddParameter();
    parameter->SetName(name);
    parameter->SetDataType(dataType);
    parameter->SetDirection(direction);
    parameter->SetSize(size);
    parameter->SetValue(value);
    return parameter;
}

// Items are held by unique_ptr, so a returned pointer stays valid when the vector grows. It ends
// with Delete, Clear, an assignment to the list, or a ParseSQL that no longer finds the name.
TParameter* TParameters::AddParameter()
{
    FItems.push_back(std::make_unique<TParameter>());
    return FItems.back().get();
}

void TParameters::Delete(int index)
{
    // Called for its bounds check alone: it throws EListError before erase could be given an
    // iterator outside the vector.
    GetItem(index);
    FItems.erase(FItems.begin() + index);
}

void TParameters::Clear()
{
    FItems.clear();
}

// Rebuilds the list from the ":name" markers in the text, in order of first appearance and one
// item per name. For "a = :Id AND b = ':x' OR c = :id" the result is the single parameter Id, as
// the quoted marker is skipped and the second one differs only in case. Values already set survive
// for names that are still present; other items are dropped.
void TParameters::ParseSQL(const AnsiString& sql)
{
    std::vector<AnsiString> names;
    size_t pos = 0;
    while (pos < sql.size()) {
        const char c = sql[pos];
        // Quoted text and quoted identifiers are stepped over so that a colon inside them is not
        // taken for a marker. A doubled quote needs no special case: it closes one literal and
        // opens the next at once. Without a closing character, pos runs past the end and the loop
        // stops.
        if (c == '\'' || c == '"' || c == '`' || c == '[') {
            const char close = c == '[' ? ']' : c;
            ++pos;
            while (pos < sql.size() && sql[pos] != close)
                ++pos;
            ++pos;
            continue;
        }
        if (c == '-' && pos + 1 < sql.size() && sql[pos + 1] == '-') {
            while (pos < sql.size() && sql[pos] != '\n')
                ++pos;
            continue;
        }
        if (c == '/' && pos + 1 < sql.size() && sql[pos + 1] == '*') {
            const size_t end = sql.find("*/", pos + 2);
            pos = end == AnsiString::npos ? sql.size() : end + 2;
            continue;
        }
        // A double colon is consumed as a pair; otherwise its second colon would start a marker,
        // and "a::int" would yield a parameter called int.
        if (c == ':' && pos + 1 < sql.size() && sql[pos + 1] == ':') {
            pos += 2;
            continue;
        }
        if (c == ':' && pos + 1 < sql.size() && IsIdentifierChar(sql[pos + 1])) {
            size_t end = pos + 1;
            while (end < sql.size() && IsIdentifierChar(sql[end]))
                ++end;
            const AnsiString name = sql.substr(pos + 1, end - pos - 1);
            if (std::none_of(names.begin(), names.end(), [&](const AnsiString& n) { return SameText(n, name); }))
                names.push_back(name);
            pos = end;
            continue;
        }
        ++pos;
    }
    std::vector<std::unique_ptr<TParameter>> items;
    for (const AnsiString& name : names) {
        // The existing object itself is moved across, so its type and value are kept and pointers
        // to it stay good. Moving leaves a null slot in FItems, which is why the search tests item
        // before reading its name.
        auto existing = std::find_if(FItems.begin(), FItems.end(),
                                     [&](const auto& item) { return item && SameText(item->GetName(), name); });
        if (existing != FItems.end()) {
            items.push_back(std::move(*existing));
        } else {
            items.push_back(std::make_unique<TParameter>());
            items.back()->SetName(name);
        }
    }
    FItems = std::move(items);
}

// The statement's own parameters drive the loop, so surplus entries in the list are ignored, while
// a missing one raises an error. Named parameters are looked up by name and can stand in any
// order; unnamed ones take the list item at the same position.
void BindParameters(TDbStatement& statement, const TParameters& parameters)
{
    // Statements are reused between runs, so values from the previous run are cleared before new
    // ones are bound.
    statement.ClearBindings();
    const int count = statement.ParameterCount();
    for (int i = 0; i < count; ++i) {
        const AnsiString name = statement.ParameterName(i);
        const TParameter* parameter = nullptr;
        if (name.empty()) {
            // The message counts from 1 while the index counts from 0: the third unnamed parameter
            // (i = 2) with two items in the list is reported as parameter 3.
            if (i >= parameters.GetCount())
                throw EDatabaseError("No value given for parameter " + IntToStr(i + 1));
            parameter = parameters.GetItem(i);
        } else {
            parameter = parameters.ParamByName(name);
        }
        statement.Bind(i, parameter->BoundValue());
    }
}

// =============================================================================================
// Stored procedure registry

void RegisterStoredProc(const AnsiString& name, std::vector<TStoredProcParam> parameters, TStoredProcBody body)
{
    TStoredProcRegistry& registry = ProcRegistry();
    std::lock_guard<std::mutex> guard(registry.Lock);
    for (TStoredProcEntry& entry : registry.Entries) {
        if (SameText(entry.Name, name)) {
            entry.Parameters = std::move(parameters);
            entry.Body = std::move(body);
            return;
        }
    }
    registry.Entries.push_back({name, std::move(parameters), std::move(body)});
}

bool StoredProcRegistered(const AnsiString& name)
{
    TStoredProcEntry entry;
    return FindStoredProc(name, entry);
}

// =============================================================================================
// TADOConnection

TADOConnection::TADOConnection(TComponent* owner) : TComponent(owner)
{
}

// Datasets can outlive their connection. They are closed quietly first, then their back pointers
// are cleared; otherwise a dataset's own destructor would go through SetConnection and edit the
// FDataSets list of a destroyed object.
TADOConnection::~TADOConnection()
{
    Disconnect(true);
    for (TCustomADODataSet* dataSet : FDataSets)
        dataSet->FConnection = nullptr;
    FDataSets.clear();
}

void TADOConnection::CheckInactive() const
{
    if (FConnection != nullptr)
        DatabaseError("Operation is not allowed when the object is open", const_cast<TADOConnection*>(this));
}

void TADOConnection::SetConnectionString(const AnsiString& connectionString)
{
    // Assigning the same string is harmless while connected, and just a real change demands a
    // closed connection. The string is read when the engine connection is opened, so altering it
    // under an open one would leave the two out of step.
    if (connectionString == FConnectionString)
        return;
    CheckInactive();
    FConnectionString = connectionString;
}

void TADOConnection::SetConnectionString(const WideString& connectionString)
{
    SetConnectionString(WideToAnsi(connectionString));
}

// Parses the string afresh on each call. Keys match without regard to case; when a key occurs
// twice the later value wins, and a missing key gives an empty string, the same as an empty value.
AnsiString TADOConnection::ConnectionStringValue(const AnsiString& key) const
{
    AnsiString value;
    for (const auto& [name, text] : ParseConnectionString(FConnectionString))
        if (SameText(name, key))
            value = text;
    return value;
}

void TADOConnection::SetMode(TConnectMode mode)
{
    if (mode == FMode)
        return;
    CheckInactive();
    FMode = mode;
}

// Negative values become 0. The setting may change while connected: it is passed to the open
// engine connection at once and also kept in FBusyTimeout, which OpenEngineConnection applies to
// each new connection.
void TADOConnection::SetBusyTimeout(int milliseconds)
{
    milliseconds = std::max(0, milliseconds);
    if (milliseconds == FBusyTimeout)
        return;
    FBusyTimeout = milliseconds;
    if (FConnection != nullptr)
        FConnection->SetBusyTimeout(FBusyTimeout);
}

void TADOConnection::SetConnected(bool connected)
{
    if (connected)
        Open();
    else
        Close();
}

// Builds a new engine connection from the connection string without touching FConnection, so Open
// and Reconnect decide when to store it. An empty Provider selects the default driver, while a
// named one that is not found is an error.
std::unique_ptr<TDbConnection> TADOConnection::OpenEngineConnection(bool verify)
{
    const AnsiString provider = ConnectionStringValue("Provider");
    std::shared_ptr<TDbDriver> driver = provider.empty() ? DefaultDbDriver() : FindDbDriver(provider);
    if (!driver)
        DatabaseError("Provider cannot be found: " + provider, this);
    TDbOpenOptions options;
    options.FileName = ConnectionStringValue("Data Source");
    const AnsiString mode = ConnectionStringValue("Mode");
    // Either source is enough to make the connection read-only: the Mode property or "Mode=Read"
    // in the connection string. EngineCanModify tests the same two, so keep them in step.
    options.ReadOnly = FMode == cmRead || SameText(mode, "Read");
    options.Verify = verify;
    if (options.FileName.empty())
        DatabaseError("The connection string names no database (Data Source)", this);
    std::unique_ptr<TDbConnection> connection = driver->Open(options);
    connection->SetBusyTimeout(FBusyTimeout);
    return connection;
}

// Does nothing when already open, which lets CheckConnection call it before each command. If
// opening fails, FConnection stays null and AfterConnect does not run.
void TADOConnection::Open()
{
    if (FConnection != nullptr)
        return;
    // Runs while FConnection is still null and before the connection string is read, so a handler
    // can still set the string or the mode for this very open.
    if (BeforeConnect)
        BeforeConnect(this);
    FConnection = OpenEngineConnection();
    FTransactionLevel = 0;
    if (AfterConnect)
        AfterConnect(this);
}

// Swaps the engine connection for a fresh one while open datasets keep their records; no connect
// or disconnect events fire. Returns false, with nothing changed, when closed or inside a
// transaction, since dropping the connection would lose the transaction's work.
bool TADOConnection::Reconnect()
{
    if (FConnection == nullptr || FTransactionLevel > 0)
        return false;
    // The statements belong to the old engine connection and go with it; the datasets' records were
    // read whole when they opened and stay. The old connection goes before the new one is made: the
    // engine shares what it keeps of one file (the shared-memory index of its journal) among the
    // connections to it, and one made while the read-only one lives would inherit its read-only view.
    for (TCustomADODataSet* dataSet : FDataSets) {
        dataSet->FStatement.reset();
        dataSet->FPrepared = false;
    }
    // Cached statements were compiled on the old connection, so they must be destroyed before it
    // is.
    FStatementCache.clear();
    FConnection.reset();
    try {
        // The same file, opened anew for its rights: it was checked when it was first opened.
        FConnection = OpenEngineConnection(false);
    } catch (...) {
        // The file cannot be opened now: the connection stays closed, and the next dataset that runs
        // a command tries to open it again.
        throw;
    }
    return true;
}

// Drops the engine connection but, unlike Close, leaves datasets open with their records and fires
// no events. The flush is skipped inside a transaction, whose work Disconnect rolls back.
void TADOConnection::Release()
{
    if (FConnection != nullptr && FTransactionLevel == 0) {
        try {
            FConnection->Flush();
        } catch (const std::exception&) {
            // What cannot be written now is what the engine would have left anyway.
        }
    }
    Disconnect(false);
}

void TADOConnection::Close()
{
    if (FConnection == nullptr)
        return;
    if (BeforeDisconnect)
        BeforeDisconnect(this);
    // Iterates over a copy, so the loop stays valid if closing a dataset leads to FDataSets being
    // changed. The datasets close while the engine connection still exists, and Disconnect takes
    // it down afterwards.
    for (TCustomADODataSet* dataSet : std::vector<TCustomADODataSet*>(FDataSets))
        dataSet->Close();
    Disconnect(false);
    if (AfterDisconnect)
        AfterDisconnect(this);
}

// Common teardown for Close, Release and the destructor. The order matters: dataset statements and
// the statement cache go first because they belong to the engine connection, then an open
// transaction is rolled back, then the connection is destroyed. With quiet set, the datasets are
// closed here too; otherwise that is left to the caller.
void TADOConnection::Disconnect(bool quiet)
{
    if (FConnection == nullptr)
        return;
    for (TCustomADODataSet* dataSet : FDataSets) {
        if (quiet)
            dataSet->DoClose(true);
        dataSet->FStatement.reset();
        dataSet->FPrepared = false;
    }
    FStatementCache.clear();
    if (FTransactionLevel > 0) {
        try {
            // Level 1 is the outermost transaction, so this one call is meant to undo the nested
            // levels with it, whatever FTransactionLevel has reached.
            FConnection->RollbackTransaction(1);
        } catch (const Exception&) {
            // Closing the engine connection drops the transaction anyway.
        }
        FTransactionLevel = 0;
    }
    FConnection.reset();
}

TDbConnection& TADOConnection::GetDbConnection()
{
    if (FConnection == nullptr)
        DatabaseError("Connection is not open", this);
    return *FConnection;
}

TCustomADODataSet* TADOConnection::GetDataSet(int index) const
{
    if (index < 0 || index >= GetDataSetCount())
        throw EListError("List index out of bounds (" + IntToStr(index) + ")");
    return FDataSets[static_cast<size_t>(index)];
}

// Transactions nest by level: the first call begins level 1, a second one level 2. The counter
// rises after the engine has accepted, so a failed begin leaves it unchanged. Returns the new
// depth.
int TADOConnection::BeginTrans()
{
    TDbConnection& connection = GetDbConnection();
    connection.BeginTransaction(FTransactionLevel + 1);
    return ++FTransactionLevel;
}

void TADOConnection::CommitTrans()
{
    TDbConnection& connection = GetDbConnection();
    if (FTransactionLevel == 0)
        DatabaseError("No transaction is active", this);
    // The level drops after the engine has committed. If the commit throws, the level still counts
    // as open and RollbackTrans can undo it, which ExecProc relies on.
    connection.CommitTransaction(FTransactionLevel);
    --FTransactionLevel;
}

void TADOConnection::RollbackTrans()
{
    TDbConnection& connection = GetDbConnection();
    if (FTransactionLevel == 0)
        DatabaseError("No transaction is active", this);
    // The level goes even if the engine fails, so a broken transaction cannot stay open forever.
    const int level = FTransactionLevel--;
    connection.RollbackTransaction(level);
}

int TADOConnection::Execute(const AnsiString& commandText)
{
    return Execute(commandText, TParameters());
}

// Runs a command to its end, discards any rows and returns the affected count. The connection must
// already be open; unlike a dataset, this method does not open it.
int TADOConnection::Execute(const AnsiString& commandText, const TParameters& parameters)
{
    TDbConnection& connection = GetDbConnection();
    // Statements run again and again (the procedures' inserts) are compiled once.
    std::unique_ptr<TDbStatement> statement;
    auto cached = FStatementCache.find(commandText);
    if (cached != FStatementCache.end()) {
        // The statement leaves the cache while it runs. A nested Execute of the same text then
        // compiles its own instead of disturbing this one, and if binding or stepping throws, the
        // statement is destroyed and not put back half-run.
        statement = std::move(cached->second);
        FStatementCache.erase(cached);
    } else {
        statement = connection.Prepare(commandText);
    }
    BindParameters(*statement, parameters);
    while (statement->Step()) {
    }
    // The count is read before Reset, while the statement still stands at the end of its run.
    // Bindings are cleared as well, so the cached statement does not hold on to parameter values.
    const int rows = statement->RowsAffected();
    statement->Reset();
    statement->ClearBindings();
    // With 64 statements cached, running one of them takes it out (63) and puts it back (64), so
    // nothing is lost; a text not in the cache finds 64 here, empties the cache and becomes its
    // first entry.
    if (FStatementCache.size() >= StatementCacheLimit)
        FStatementCache.clear();
    FStatementCache[commandText] = std::move(statement);
    return rows;
}

// =============================================================================================
// TCustomADODataSet

TCustomADODataSet::TCustomADODataSet(TComponent* owner) : TDataSet(owner)
{
}

// Closing comes first because SetConnection refuses to work on an open dataset. Detaching then
// removes this object from the connection's list, which would otherwise keep a dangling pointer.
TCustomADODataSet::~TCustomADODataSet()
{
    DoClose(true);
    SetConnection(nullptr);
}

// Keeps both sides of the link in step: a dataset is in the FDataSets list of exactly the
// connection it points to. The compiled statement belongs to the old connection, so it is dropped
// along with the prepared flag.
void TCustomADODataSet::SetConnection(TADOConnection* connection)
{
    if (connection == FConnection)
        return;
    CheckInactive();
    FStatement.reset();
    FPrepared = false;
    if (FConnection != nullptr) {
        auto& list = FConnection->FDataSets;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }
    FConnection = connection;
    if (FConnection != nullptr)
        FConnection->FDataSets.push_back(this);
}

void TCustomADODataSet::CheckConnection()
{
    if (FConnection == nullptr)
        DatabaseError("Missing Connection or ConnectionString", this);
    // A dataset opens its connection as the components do when their connection is closed.
    FConnection->Open();
}

// A prepared dataset keeps its compiled statement between runs; an unprepared one releases it
// after each run. The flag is set last, so a command that fails to compile leaves the dataset
// unprepared.
void TCustomADODataSet::SetPrepared(bool prepared)
{
    if (prepared == FPrepared)
        return;
    if (prepared) {
        CheckConnection();
        PrepareCommand();
        FPrepared = true;
    } else {
        FPrepared = false;
        FStatement.reset();
    }
}

void TCustomADODataSet::PrepareCommand()
{
    FStatement = FConnection->GetDbConnection().Prepare(GetCommandText());
}

void TCustomADODataSet::ReleaseStatement()
{
    FStatement.reset();
}

// To be called whenever the command text changes: the records and the compiled statement both
// belong to the old text. Setting FPrepared to false means that the caller has to prepare again.
void TCustomADODataSet::CommandChanged()
{
    Close();
    FStatement.reset();
    FPrepared = false;
}

// Returns the kept statement or compiles one on demand, opening the connection if necessary. The
// reference is valid until FStatement is reset, which the callers do themselves after a run when
// the dataset is not prepared.
TDbStatement& TCustomADODataSet::PreparedStatement()
{
    CheckConnection();
    if (!FStatement)
        PrepareCommand();
    return *FStatement;
}

// Runs the command, reads every row into memory and lets go of the statement; then it works out
// which table and key edits can be written to, and finally hands field definitions and records to
// the base class. A failure while reading leaves the fields and key data of the previous open
// untouched.
void TCustomADODataSet::InternalOpen()
{
    TDbStatement& statement = PreparedStatement();
    const int columns = statement.ColumnCount();
    if (columns == 0)
        DatabaseError("CommandText does not return a result set", this);
    BindParameters(statement, FParameters);

    // Column descriptions are copied out now because the statement may be gone by the time they
    // are used.
    std::vector<TDbColumnInfo> infos;
    for (int i = 0; i < columns; ++i)
        infos.push_back(statement.ColumnInfo(i));

    std::vector<TDbValues> rows;
    try {
        while (statement.Step()) {
            TDbValues values;
            values.reserve(static_cast<size_t>(columns));
            for (int i = 0; i < columns; ++i)
                values.push_back(statement.Column(i));
            rows.push_back(std::move(values));
        }
    } catch (...) {
        statement.Reset();
        if (!FPrepared)
            FStatement.reset();
        throw;
    }
    statement.Reset();
    // From here on the statement reference may dangle; everything below works from infos and rows.
    if (!FPrepared)
        FStatement.reset();

    // The table records are written to: the one table every plain column comes from.
    FBaseTable.clear();
    FBaseColumns.assign(static_cast<size_t>(columns), AnsiString());
    FAutoIncrement.assign(static_cast<size_t>(columns), false);
    FKeyColumns.clear();
    FRowIdKey = false;
    // Columns without a base table, such as expressions, do not count against the single table. As
    // soon as two different tables appear, FBaseTable ends up empty and EngineCanModify reports
    // the result as read-only.
    bool oneTable = true;
    for (int i = 0; i < columns; ++i) {
        const TDbColumnInfo& info = infos[static_cast<size_t>(i)];
        if (info.BaseTable.empty())
            continue;
        if (FBaseTable.empty())
            FBaseTable = info.BaseTable;
        else if (!SameText(FBaseTable, info.BaseTable))
            oneTable = false;
    }
    if (!oneTable)
        FBaseTable.clear();

    std::vector<TFieldDef> defs;
    for (int i = 0; i < columns; ++i) {
        const TDbColumnInfo& info = infos[static_cast<size_t>(i)];
        TFieldDef def;
        def.Name = info.Name;
        // Two columns of one name (a join) get distinct field names, the later ones numbered.
        auto taken = [&](const AnsiString& name) {
            return std::any_of(defs.begin(), defs.end(), [&](const TFieldDef& d) { return SameText(d.Name, name); });
        };
        // Three columns named Id become Id, Id_1 and Id_2. Each candidate is checked again, so a
        // real column already called Id_1 pushes the number on. Base column names are kept apart
        // in FBaseColumns, so the renaming does not reach the SQL.
        for (int suffix = 1; taken(def.Name); ++suffix)
            def.Name = info.Name + "_" + IntToStr(suffix);
        def.DataType = info.DataType;
        def.Size = info.Size;
        if (def.DataType == ftUnknown) {
            // An expression: typed by its first non-null value.
            for (const TDbValues& row : rows) {
                const TDbValue& value = row[static_cast<size_t>(i)];
                if (value.Kind() == TDbValueKind::Integer)
                    def.DataType = ftLargeint;
                else if (value.Kind() == TDbValueKind::Float)
                    def.DataType = ftFloat;
                else if (!value.IsNull())
                    def.DataType = ftMemo;
                if (!value.IsNull())
                    break;
            }
            // No rows, or nulls throughout, give no hint of the type, so the field becomes a memo.
            if (def.DataType == ftUnknown)
                def.DataType = ftMemo;
        }
        if (SameText(info.Name, SHiddenRowId)) {
            def.Hidden = true;
            if (!FBaseTable.empty()) {
                // The row identity replaces the declared primary key as the sole key column. Its
                // FBaseColumns entry holds an SQL expression and not a column name, so the code
                // that builds SQL must leave it unquoted whenever FRowIdKey is set.
                FKeyColumns = {i};
                FRowIdKey = true;
                FBaseColumns[static_cast<size_t>(i)] = FConnection->GetDbConnection().RowIdExpression();
            }
        } else if (!FBaseTable.empty() && !info.BaseColumn.empty()) {
            FBaseColumns[static_cast<size_t>(i)] = info.BaseColumn;
            FAutoIncrement[static_cast<size_t>(i)] = info.AutoIncrement;
        } else {
            // A column that cannot be traced to the base table has an empty FBaseColumns entry, by
            // which InternalPost and ReadBack skip it; the field is made read-only to match.
            def.ReadOnly = true;
        }
        if (info.AutoIncrement)
            def.ReadOnly = true;
        defs.push_back(def);
    }
    // Without a row identity, the declared primary key identifies a record, and a composite key
    // contributes each of its selected columns. If no key column is in the result, FKeyColumns
    // stays empty and the dataset cannot be edited.
    if (!FRowIdKey && !FBaseTable.empty())
        for (int i = 0; i < columns; ++i)
            if (infos[static_cast<size_t>(i)].PrimaryKey && !FBaseColumns[static_cast<size_t>(i)].empty())
                FKeyColumns.push_back(i);

    SetFieldDefs(std::move(defs));
    for (TDbValues& row : rows)
        AddRecord(std::move(row));
}

void TCustomADODataSet::InternalClose()
{
    if (!FPrepared)
        FStatement.reset();
}

// Editing needs a single base table, to know where to write, and a key, to find the row again. A
// read-only connection rules it out even when both are known.
bool TCustomADODataSet::EngineCanModify() const
{
    if (FConnection == nullptr || FBaseTable.empty() || FKeyColumns.empty())
        return false;
    return FConnection->GetMode() != cmRead && !SameText(FConnection->ConnectionStringValue("Mode"), "Read");
}

// Builds the WHERE text that picks out one record and appends its values in the order of the "?"
// marks. Callers may pass a list that already holds values, as the update does, provided their
// marks come earlier in the SQL.
AnsiString TCustomADODataSet::KeyCondition(const TRecord& record, TDbValues& values) const
{
    TDbConnection& db = FConnection->GetDbConnection();
    AnsiString where;
    for (int column : FKeyColumns) {
        if (!where.empty())
            where += " AND ";
        const AnsiString& base = FBaseColumns[static_cast<size_t>(column)];
        const AnsiString name = FRowIdKey ? base : db.QuoteIdentifier(base);
        const TDbValue& value = record.Values[static_cast<size_t>(column)];
        // Comparing with "= ?" is not true for null in SQL, so a null key part is written as IS
        // NULL and adds no bound value. With key values 5 and null there are two conditions but
        // one mark.
        if (value.IsNull()) {
            where += name + " IS NULL";
        } else {
            where += name + " = ?";
            values.push_back(value);
        }
    }
    return where;
}

// Reloads a record from the table, so that defaults, generated keys and changes the engine made on
// writing show up in it. If the row is not found, the record keeps the values it has.
void TCustomADODataSet::ReadBack(TRecord& record, const AnsiString& where, const TDbValues& whereValues)
{
    TDbConnection& db = FConnection->GetDbConnection();
    AnsiString columns;
    // Maps positions in the SELECT to field positions, since columns without a base are left out.
    // With base columns Id, (none), Name the slots are 0 and 2, so result column 1 goes to field
    // 2.
    std::vector<size_t> slots;
    for (size_t i = 0; i < FBaseColumns.size(); ++i) {
        if (FBaseColumns[i].empty())
            continue;
        if (!columns.empty())
            columns += ", ";
        columns += FRowIdKey && static_cast<int>(i) == FKeyColumns.front() ? FBaseColumns[i]
                                                                              : db.QuoteIdentifier(FBaseColumns[i]);
        slots.push_back(i);
    }
    auto statement = db.Prepare("SELECT " + columns + " FROM " + db.QuoteIdentifier(FBaseTable) + " WHERE " + where);
    for (size_t i = 0; i < whereValues.size(); ++i)
        statement->Bind(static_cast<int>(i), whereValues[i]);
    if (statement->Step())
        for (size_t k = 0; k < slots.size(); ++k)
            record.Values[slots[k]] = statement->Column(static_cast<int>(k));
    statement->Reset();
}

// Writes one record straight to the engine: INSERT for a new record, UPDATE of the changed columns
// otherwise, followed by a read back. The original record supplies the values to compare with and
// the key to find the row by.
void TCustomADODataSet::InternalPost(TRecord& record, const TRecord& original, bool inserted)
{
    if (!EngineCanModify())
        DatabaseError("Cannot modify a read-only dataset", this);
    TDbConnection& db = FConnection->GetDbConnection();
    const AnsiString table = db.QuoteIdentifier(FBaseTable);
    const bool keyIsRowId = FRowIdKey;

    if (inserted) {
        AnsiString names;
        AnsiString marks;
        TDbValues values;
        for (size_t i = 0; i < FBaseColumns.size(); ++i) {
            // The row identity is assigned by the engine, so it is left out of the column list, as
            // are columns with no base in the table.
            if (FBaseColumns[i].empty() || (keyIsRowId && static_cast<int>(i) == FKeyColumns.front()))
                continue;
            if (record.Values[i].IsNull())
                continue;  // the column's default applies
            if (!names.empty()) {
                names += ", ";
                marks += ", ";
            }
            names += db.QuoteIdentifier(FBaseColumns[i]);
            marks += "?";
            values.push_back(record.Values[i]);
        }
        // When every value is null there are no columns to list, and an empty list is not valid
        // SQL, hence the DEFAULT VALUES form.
        const AnsiString sql = names.empty() ? "INSERT INTO " + table + " DEFAULT VALUES"
                                             : "INSERT INTO " + table + " (" + names + ") VALUES (" + marks + ")";
        auto statement = db.Prepare(sql);
        for (size_t i = 0; i < values.size(); ++i)
            statement->Bind(static_cast<int>(i), values[i]);
        while (statement->Step()) {
        }
        // Read the new record back: the engine's key and defaults.
        ReadBack(record, db.RowIdExpression() + " = ?", {TDbValue(static_cast<long long>(db.LastInsertId()))});
        return;
    }

    AnsiString assignments;
    TDbValues values;
    for (size_t i = 0; i < FBaseColumns.size(); ++i) {
        if (FBaseColumns[i].empty() || (keyIsRowId && static_cast<int>(i) == FKeyColumns.front()))
            continue;
        // Unchanged columns stay out of the UPDATE, so a change made to them elsewhere since the
        // read is not overwritten. If nothing differs, no statement is run at all.
        if (record.Values[i] == original.Values[i])
            continue;
        if (!assignments.empty())
            assignments += ", ";
        assignments += db.QuoteIdentifier(FBaseColumns[i]) + " = ?";
        values.push_back(record.Values[i]);
    }
    if (assignments.empty())
        return;
    // The key comes from the original record because the edit may have changed a key column, and
    // the row still carries the old value. Its values follow those of the assignments: changing
    // Name where Id is 7 binds the new name first and 7 second.
    const AnsiString where = KeyCondition(original, values);
    auto statement = db.Prepare("UPDATE " + table + " SET " + assignments + " WHERE " + where);
    for (size_t i = 0; i < values.size(); ++i)
        statement->Bind(static_cast<int>(i), values[i]);
    while (statement->Step()) {
    }
    // No affected row means the key no longer matches, for instance because the record was deleted
    // or its key changed elsewhere. The error keeps the edit from appearing to be stored.
    if (statement->RowsAffected() == 0)
        DatabaseError("Row cannot be located for updating. Some values may have been changed since it was last "
                      "read.",
                      this);
    // The read back uses the key as it is after the edit, since a changed primary key no longer
    // answers to the old one.
    TDbValues keyValues;
    const AnsiString newWhere = KeyCondition(record, keyValues);
    ReadBack(record, newWhere, keyValues);
}

// Deletes by key alone; other columns are not compared with what was read. A key that matches no
// row is reported as an error, as in the update.
void TCustomADODataSet::InternalDelete(const TRecord& record)
{
    if (!EngineCanModify())
        DatabaseError("Cannot modify a read-only dataset", this);
    TDbConnection& db = FConnection->GetDbConnection();
    TDbValues values;
    const AnsiString where = KeyCondition(record, values);
    auto statement = db.Prepare("DELETE FROM " + db.QuoteIdentifier(FBaseTable) + " WHERE " + where);
    for (size_t i = 0; i < values.size(); ++i)
        statement->Bind(static_cast<int>(i), values[i]);
    while (statement->Step()) {
    }
    if (statement->RowsAffected() == 0)
        DatabaseError("Row cannot be located for deletion. Some values may have been changed since it was last read.",
                      this);
}

void TCustomADODataSet::InternalRefresh()
{
    ReloadRecords(FKeyColumns);
}

void TCustomADODataSet::Requery()
{
    CheckActive();
    CheckBrowseMode();
    RequeryRecords();
}

// InternalPost and InternalDelete write each change at once, so no batch is waiting to be sent.
// What remains is to check the state of the dataset, and the affected-records argument plays no
// part.
void TCustomADODataSet::UpdateBatch(TAffectRecords)
{
    CheckActive();
    CheckBrowseMode();
}

// Translates the base class's change kinds into the event reasons of OnRecordChangeComplete. The
// count passed is 1 because each call concerns a single record.
void TCustomADODataSet::RecordChangeDone(TRecordChange change)
{
    if (!OnRecordChangeComplete)
        return;
    TEventReason reason = erUpdate;
    switch (change) {
    case rcInserted:
        reason = erAddNew;
        break;
    case rcUpdated:
        reason = erUpdate;
        break;
    case rcDeleted:
        reason = erDelete;
        break;
    case rcInsertUndone:
        reason = erUndoAddNew;
        break;
    case rcUpdateUndone:
        reason = erUndoUpdate;
        break;
    }
    TEventStatus status = esOK;
    OnRecordChangeComplete(this, reason, 1, status);
}

// =============================================================================================
// TADOTable

TADOTable::TADOTable(TComponent* owner) : TCustomADODataSet(owner)
{
}

// The dataset is closed here because once the base destructor runs, virtual calls no longer reach
// this class.
TADOTable::~TADOTable()
{
    DoClose(true);
}

void TADOTable::SetTableName(const AnsiString& tableName)
{
    if (tableName == FTableName)
        return;
    CheckInactive();
    FTableName = tableName;
    CommandChanged();
}

// Needs an open connection, because quoting and the row identity expression come from the engine.
// SetPrepared and PreparedStatement see to that by calling CheckConnection before the text is
// asked for.
AnsiString TADOTable::GetCommandText() const
{
    if (FTableName.empty())
        DatabaseError("Missing TableName property", const_cast<TADOTable*>(this));
    TADOConnection* connection = GetConnection();
    TDbConnection& db = connection->GetDbConnection();
    const AnsiString rowId = db.RowIdExpression();
    const AnsiString table = db.QuoteIdentifier(FTableName);
    // The row identity rides along hidden, so that tables without a declared key can be edited too.
    if (!rowId.empty())
        return "SELECT *, " + rowId + " AS " + SHiddenRowId + " FROM " + table;
    return "SELECT * FROM " + table;
}

// =============================================================================================
// TADOQuery

TADOQuery::TADOQuery(TComponent* owner) : TCustomADODataSet(owner), FSQL(std::make_unique<TStringList>())
{
    // Any edit of the SQL text closes the dataset, drops the old statement and rebuilds the
    // parameter list, in which values are kept for names still in use. Adding text line by line
    // repeats this for each change the list reports.
    FSQL->OnChange = [this](TObject*) {
        CommandChanged();
        FParameters.ParseSQL(FSQL->GetText());
    };
}

TADOQuery::~TADOQuery()
{
    DoClose(true);
    // The handler captures this object, so it is detached before the members are destroyed and
    // cannot be called on a half-destroyed query.
    FSQL->OnChange = nullptr;
}

void TADOQuery::SetSQL(TStrings* sql)
{
    FSQL->Assign(sql);
}

AnsiString TADOQuery::GetCommandText() const
{
    return FSQL->GetText();
}

// Runs the text as a command without opening the dataset; any rows are stepped over and discarded.
// FRowsAffected changes only on success, so after an exception it still holds the count of the
// previous run.
int TADOQuery::ExecSQL()
{
    TDbStatement& statement = PreparedStatement();
    BindParameters(statement, FParameters);
    try {
        while (statement.Step()) {
        }
    } catch (...) {
        statement.Reset();
        if (!GetPrepared())
            ReleaseStatement();
        throw;
    }
    // Read before Reset and before ReleaseStatement, after which the reference may no longer be
    // valid.
    FRowsAffected = statement.RowsAffected();
    statement.Reset();
    if (!GetPrepared())
        ReleaseStatement();
    return FRowsAffected;
}

// =============================================================================================
// TADOStoredProc

TADOStoredProc::TADOStoredProc(TComponent* owner) : TCustomADODataSet(owner)
{
}

TADOStoredProc::~TADOStoredProc()
{
    DoClose(true);
}

// Lays out the parameters as the procedure declares them and carries over values already set under
// the same names. When the name is not registered yet, the current parameters stay as they are,
// and ExecProc adds the declared ones it lacks.
void TADOStoredProc::SetProcedureName(const AnsiString& name)
{
    if (name == FProcedureName)
        return;
    CommandChanged();
    FProcedureName = name;
    TStoredProcEntry entry;
    if (!FindStoredProc(name, entry))
        return;
    TParameters laidOut;
    for (const TStoredProcParam& declared : entry.Parameters) {
        const TParameter* existing = FParameters.FindParam(declared.Name);
        laidOut.CreateParameter(declared.Name, declared.DataType, pdInput, 0,
                                existing != nullptr ? existing->GetValue() : TDbValue());
    }
    FParameters = laidOut;
}

AnsiString TADOStoredProc::GetCommandText() const
{
    return FProcedureName;
}

// A procedure is a registered C++ function and not SQL, so nothing is compiled and FStatement
// stays empty; preparing amounts to checking that the name is known.
void TADOStoredProc::PrepareCommand()
{
    if (!StoredProcRegistered(FProcedureName))
        DatabaseError("Procedure '" + FProcedureName + "' not found", this);
}

void TADOStoredProc::InternalOpen()
{
    DatabaseError("Procedure '" + FProcedureName + "' returns no records", this);
}

// Runs the body inside its own transaction level, so its work is stored as a whole or undone as a
// whole. Called within an open transaction it nests one level deeper, and the outer one still
// decides the final outcome.
void TADOStoredProc::ExecProc()
{
    CheckConnection();
    TStoredProcEntry entry;
    if (!FindStoredProc(FProcedureName, entry))
        DatabaseError("Procedure '" + FProcedureName + "' not found", this);
    // Parameters the program never set still exist (null), as the declaration lays them out.
    TParameters parameters = FParameters;
    for (const TStoredProcParam& declared : entry.Parameters)
        if (parameters.FindParam(declared.Name) == nullptr)
            parameters.CreateParameter(declared.Name, declared.DataType, pdInput, 0, TDbValue());
    TADOConnection& connection = *GetConnection();
    // Stands outside the try block: if the begin itself fails, no level was added, and a rollback
    // would hit the caller's transaction.
    connection.BeginTrans();
    // A commit the engine refuses (a deferred constraint, a full disk) can leave the transaction open;
    // it is rolled back here, or every later procedure would run inside it, return as if stored, and
    // be lost when the connection closes.
    try {
        entry.Body(connection, parameters);
        connection.CommitTrans();
    } catch (...) {
        try {
            connection.RollbackTrans();
        } catch (const Exception&) {
            // The first failure is the one worth reporting.
        }
        throw;
    }
}
