// The driver of legacy Jet database files (.mdb), registered as "Jet": read only. The file is read by the
// framework's reader program in a child process (mdbtools does not defend itself against damaged files): a
// reader that crashes or hangs on a file is a refusal with a message. Every value reads as text in the form
// the reader prints it; dates as "YYYY-MM-DD HH:MM:SS".
#include "framework/core/SysUtils.h"
#include "framework/data/DbDriver.h"
#include "framework/system/process/ReaderProgram.h"

namespace {

[[noreturn]] void ReadOnly() { throw EDbEngineError("A Jet database is opened read only", 0); }

[[noreturn]] void Damaged(const AnsiString& fileName)
{
    throw EDbEngineError("The Jet database " + fileName + " is damaged and cannot be read", 0);
}

// Runs the reader; what follows its "ok" comes back, a refusal or a failed reader raises EDbEngineError.
AnsiString AskReader(const AnsiString& verb, const AnsiString& fileName, const AnsiString& argument)
{
    std::vector<AnsiString> arguments{verb, fileName};
    if (!argument.empty() || verb != "jet-open")
        arguments.push_back(argument);
    const TReaderAnswer answer = RunReaderProgram(arguments);
    if (answer.Kind == TReaderAnswer::Refused)
        throw EDbEngineError(answer.Message, 0);
    if (answer.Kind == TReaderAnswer::Failed)
        throw EDbEngineError("The Jet database " + fileName + " cannot be read: the reader " + answer.Message, 0);
    return answer.Output;
}

// A count of names, then the names.
std::vector<AnsiString> ReadNames(ReaderProtocol::TReader& fields, const AnsiString& fileName)
{
    std::uint64_t count = 0;
    if (!fields.Number(count, 65535))
        Damaged(fileName);
    std::vector<AnsiString> names(static_cast<size_t>(count));
    for (AnsiString& name : names)
        if (!fields.Text(name))
            Damaged(fileName);
    return names;
}

// The whole result of a query: read at the first step, then served from memory.
class TJetStatement : public TDbStatement {
public:
    TJetStatement(AnsiString fileName, AnsiString sql) : FFileName(std::move(fileName)), FText(std::move(sql)) {}

    int ParameterCount() const override { return 0; }
    AnsiString ParameterName(int) const override { return {}; }
    void Bind(int, const TDbValue&) override { throw EDbEngineError("A Jet query takes no parameters", 0); }
    void ClearBindings() override {}

    bool Step() override
    {
        Run();
        if (FRow < FRowCount)
            ++FRow;
        return FRow < FRowCount;
    }

    void Reset() override { FRow = -1; }

    int RowsAffected() const override { return 0; }

    int ColumnCount() const override
    {
        const_cast<TJetStatement*>(this)->Run();
        return static_cast<int>(FNames.size());
    }

    TDbColumnInfo ColumnInfo(int index) const override
    {
        TDbColumnInfo info;
        if (index < 0 || index >= ColumnCount())
            return info;
        info.Name = FNames[static_cast<size_t>(index)];
        info.DataType = ftString;
        return info;
    }

    TDbValue Column(int index) const override
    {
        if (!FRan || FRow < 0 || FRow >= FRowCount || index < 0 || index >= static_cast<int>(FNames.size()))
            return TDbValue();
        const std::optional<AnsiString>& value = FValues[static_cast<size_t>(FRow) * FNames.size() + static_cast<size_t>(index)];
        return value ? TDbValue::Utf8(*value) : TDbValue();
    }

private:
    void Run()
    {
        if (FRan)
            return;
        const AnsiString output = AskReader("jet-query", FFileName, FText);
        ReaderProtocol::TReader fields(output);
        std::vector<AnsiString> names = ReadNames(fields, FFileName);
        std::vector<std::optional<AnsiString>> values;
        while (!fields.AtEnd()) {
            std::optional<AnsiString>& value = values.emplace_back();
            if (!fields.Field(value))
                Damaged(FFileName);
        }
        if (names.empty() ? !values.empty() : values.size() % names.size() != 0)
            Damaged(FFileName);
        FRowCount = names.empty() ? 0 : static_cast<int>(values.size() / names.size());
        FNames = std::move(names);
        FValues = std::move(values);
        FRan = true;
    }

    AnsiString FFileName;
    AnsiString FText;
    bool FRan = false;
    std::vector<AnsiString> FNames;
    std::vector<std::optional<AnsiString>> FValues;  // row after row
    int FRowCount = 0;
    int FRow = -1;
};

class TJetConnection : public TDbConnection {
public:
    explicit TJetConnection(AnsiString fileName) : FFileName(std::move(fileName))
    {
        // The reader is bounded in time, but no reader needs to start for what is no file.
        if (CheckRegularFile(FFileName) == ErrorNotRegularFile)
            throw EDbEngineError("Not a regular file (" + FFileName + ")", 0);
        AskReader("jet-open", FFileName, "");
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
        const AnsiString output = AskReader("jet-columns", FFileName, table);
        ReaderProtocol::TReader fields(output);
        std::vector<TDbColumnInfo> columns;
        for (const AnsiString& name : ReadNames(fields, FFileName)) {
            TDbColumnInfo info;
            info.Name = name;
            info.DataType = ftString;
            info.BaseTable = table;
            info.BaseColumn = name;
            columns.push_back(info);
        }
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
