// The database of the supervision system: every statement the application runs, the procedures,
// creating and opening the file, and that a recorded measurement survives the process dying.

#include "DataTestSupport.h"

#include <csignal>
#include <fstream>
#include <sstream>
#include <utility>
#include <vector>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Runs the database through the procedures and SQL statements, then through its life as a file on
// disk. The fixture tests work on the fresh database and open connection of TDatabaseTest: small
// helpers execute procedures, and queries read the rows back. Times come from a fixed clock that
// starts at T0, so expected values are offsets from it. The VapordeckDatabaseFile tests use a
// scratch folder of their own and open connections themselves; three of them fork a child, to run
// the initdb tool or to write rows and be killed.
const TDateTime T0 = EncodeDate(2026, 3, 14) + EncodeTime(9, 30, 0, 0);

// Binary mode keeps the bytes unchanged for exact comparison. A file that cannot be opened gives
// an empty string, just as an empty file does.
AnsiString ReadWholeFile(const AnsiString& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Adds helpers that run the procedures on the fixture's connection. The objects they return were
// given the raw Connection pointer, so they must not outlive the test body.
class VapordeckDatabase : public TDatabaseTest {
protected:
    // Only names the procedure; nothing runs until ExecProc. An unknown name therefore goes
    // unnoticed here, which ProcedureFailuresAreReported relies on.
    std::unique_ptr<TADOStoredProc> Procedure(const AnsiString& name)
    {
        auto procedure = std::make_unique<TADOStoredProc>(nullptr);
        procedure->SetConnection(Connection.get());
        procedure->SetProcedureName(name);
        return procedure;
    }

    // Starts a charge at the current Now(), so the clock has to be set before the call. The new
    // ChargeID is not returned: callers look it up with OpenChargeQuery, or count on a fresh
    // database numbering from 1.
    void NewCharge(int operatorId, int kilnId, double channel)
    {
        auto procedure = Procedure("NewCharge");
        procedure->GetParameters()->ParamByName("operator_id")->SetValue(operatorId);
        procedure->GetParameters()->ParamByName("kiln_id")->SetValue(kilnId);
        procedure->GetParameters()->ParamByName("channel")->SetValue(channel);
        procedure->SetPrepared(true);
        procedure->ExecProc();
    }

    // The three readings land in the columns Ta (air), Ts (set point) and Td (wood). The time is
    // no parameter: the procedure stamps the row with Now().
    void InsertMeasurment(int chargeId, float air, float setPoint, float wood)
    {
        auto procedure = Procedure("InsertMeasurment");
        procedure->GetParameters()->ParamByName("charge_id")->SetValue(chargeId);
        procedure->GetParameters()->ParamByName("measured_value")->SetValue(air);
        procedure->GetParameters()->ParamByName("set_point")->SetValue(setPoint);
        procedure->GetParameters()->ParamByName("wood_temperature")->SetValue(wood);
        procedure->SetPrepared(true);
        procedure->ExecProc();
    }

    // Marks the charge complete and takes the end time from Now(), so move the clock first.
    void FinishCharge(int chargeId)
    {
        auto procedure = Procedure("FinishCharge");
        procedure->GetParameters()->ParamByName("charge_id")->SetValue(chargeId);
        procedure->SetPrepared(true);
        procedure->ExecProc();
    }

    // The open charges of one chamber, through the application's own statement.
    std::unique_ptr<TADOQuery> OpenChargeQuery(int kilnId, int channel)
    {
        auto query = Query("SELECT * FROM ChargeTable WHERE ( KilnID = :kiln_id ) AND (Channel =:channel ) AND "
                           "( Complete = false );");
        // Both parameters must have their values before Open runs the statement. The query is
        // returned already open, so a caller can read RecordCount at once.
        query->GetParameters()->ParamByName("kiln_id")->SetValue(kilnId);
        query->GetParameters()->ParamByName("channel")->SetValue(channel);
        query->SetPrepared(true);
        query->Open();
        return query;
    }
};

TEST_F(VapordeckDatabase, ChargeLifecycleRunsOnTheApplicationsStatements)
{
    // Must exist before NewCharge, or StartTime would be the real time. Its destructor puts the
    // normal clock back even when an ASSERT leaves the test early.
    TFixedClock clock(T0);
    NewCharge(3, 7, 2.0);

    auto open = OpenChargeQuery(7, 2);
    // An ASSERT, because the lines below read the current record and need one to be there.
    ASSERT_EQ(open->RecordCount(), 1);
    const int chargeId = open->FieldByName("ChargeID")->GetAsInteger();
    EXPECT_EQ(open->FieldByName("OperatorID")->GetAsInteger(), 3);
    EXPECT_EQ(open->FieldByName("Channel")->GetAsInteger(), 2);
    EXPECT_DOUBLE_EQ(open->FieldByName("StartTime")->GetAsDateTime(), T0);
    // A running charge has a null EndTime. As a date-time it reads as 0.0, so only IsNull tells
    // "not finished" from a stored zero.
    EXPECT_TRUE(open->FieldByName("EndTime")->IsNull());
    EXPECT_EQ(open->FieldByName("EndTime")->GetAsDateTime(), 0.0);
    EXPECT_FALSE(open->FieldByName("Complete")->GetAsBoolean());
    open->Close();
    EXPECT_EQ(OpenChargeQuery(7, 1)->RecordCount(), 0) << "another chamber of the kiln";
    EXPECT_EQ(OpenChargeQuery(8, 2)->RecordCount(), 0) << "the same chamber of another kiln";

    // Measurements at 10 s and then every 70 s.
    for (int i = 0; i < 4; ++i) {
        // The offsets are 10, 80, 150 and 220 seconds, turned into fractions of a day, and the air
        // readings are 60.1, 61.1, 62.1 and 63.1.
        clock.Set(T0 + (10 + 70 * i) / SecsPerDay);
        InsertMeasurment(chargeId, 60.1f + static_cast<float>(i), 65.0f, 40.25f);
    }
    // Joining typeof to the value checks the storage class and the content in one scalar. ISO text
    // of fixed width sorts in time order, which suits range conditions and ORDER BY on Time.
    EXPECT_EQ(Scalar("SELECT typeof(Time) || ' ' || Time FROM MeasurmentTable ORDER BY MeasureID LIMIT 1")
                  .AsString(),
              "text " + DateTimeToIsoText(T0 + 10 / SecsPerDay));

    // The report's query: both ends of the range are included, the time part counts.
    auto measurements = Query("");
    // The statement is built from two lines, and ETime appears in the second, so both are added
    // before any parameter is set.
    measurements->GetSQL()->Add(
        "SELECT * FROM MeasurmentTable WHERE ( ChargeID = :charge_id )  AND ( Time >= :STime )");
    measurements->GetSQL()->Add("AND ( Time <= :ETime ) ORDER BY Time");
    measurements->GetParameters()->ParamByName("charge_id")->SetAsInteger(chargeId);
    // The limits fall exactly on the second and third measurements, at 80 and 150 seconds. With
    // either comparison strict, fewer than two rows would come back; the rows at 10 and 220
    // seconds stay outside.
    measurements->GetParameters()->ParamByName("STime")->SetAsDateTime(T0 + 80 / SecsPerDay);
    measurements->GetParameters()->ParamByName("ETime")->SetAsDateTime(T0 + 150 / SecsPerDay);
    measurements->SetPrepared(true);
    measurements->Open();
    ASSERT_EQ(measurements->RecordCount(), 2);
    // Single-precision readings are stored as the numbers they were read as.
    EXPECT_DOUBLE_EQ(measurements->FieldByName("Ta")->GetAsFloat(), 61.1);
    // Widening the float 61.1f directly to double would give about 61.0999985, and those digits
    // would show up in the display text.
    EXPECT_EQ(measurements->FieldByName("Ta")->GetDisplayText(), "61.1");
    EXPECT_DOUBLE_EQ(measurements->FieldByName("Ts")->GetAsFloat(), 65.0);
    EXPECT_DOUBLE_EQ(measurements->FieldByName("Td")->GetAsFloat(), 40.25);
    measurements->Next();
    EXPECT_DOUBLE_EQ(measurements->FieldByName("Time")->GetAsDateTime(), T0 + 150 / SecsPerDay);
    measurements->Close();

    // 1.5 / 24 of a day is 90 minutes, so the charge ends at 11:00.
    const TDateTime end = T0 + 1.5 / 24;
    clock.Set(end);
    FinishCharge(chargeId);
    EXPECT_EQ(OpenChargeQuery(7, 2)->RecordCount(), 0);
    // One day later, so that a second finish which overwrote EndTime would be seen in the last
    // check.
    clock.Set(end + 1);
    FinishCharge(chargeId);  // a second finish keeps the first end time
    auto charges = Query("SELECT * FROM ChargeTable ORDER BY StartTime DESC");
    charges->Open();
    EXPECT_TRUE(charges->FieldByName("Complete")->GetAsBoolean());
    EXPECT_DOUBLE_EQ(charges->FieldByName("EndTime")->GetAsDateTime(), end);
}

TEST_F(VapordeckDatabase, ChargeListIsNewestFirstAndDeletingAChargeTakesItsMeasurements)
{
    TFixedClock clock(T0);
    NewCharge(1, 1, 1);
    // The literal charge ids 1 and 2 hold because the database is new and NewCharge is called in
    // that order.
    InsertMeasurment(1, 20, 30, 10);
    // Gives the second charge a later StartTime; with equal times the descending order would not
    // decide which comes first.
    clock.Advance(3600);
    NewCharge(1, 1, 2);
    InsertMeasurment(2, 21, 31, 11);

    auto list = Query("SELECT * FROM ChargeTable ORDER BY StartTime DESC");
    list->Open();
    EXPECT_EQ(list->FieldByName("ChargeID")->GetAsInteger(), 2);
    list->Close();

    // "DELETE *" is Access syntax that SQLite's own grammar does not accept, so this also checks
    // that the data layer takes the statement as written.
    auto remove = Query("DELETE * FROM ChargeTable WHERE ( ChargeID = :charge_id );");
    remove->GetParameters()->ParamByName("charge_id")->SetValue(1);
    // The count covers the charge row alone, not the measurement that goes with it.
    EXPECT_EQ(remove->ExecSQL(), 1);
    EXPECT_EQ(Scalar("SELECT count(*) FROM ChargeTable").AsInteger(), 1);
    EXPECT_EQ(Scalar("SELECT count(*) FROM MeasurmentTable WHERE ChargeID = 1").AsInteger(), 0);
    EXPECT_EQ(Scalar("SELECT count(*) FROM MeasurmentTable WHERE ChargeID = 2").AsInteger(), 1);
}

TEST_F(VapordeckDatabase, TablesOpenWithTheirColumnsAndSeedRows)
{
    // Columns are listed in table order, because they are compared by position as well as by name
    // and type.
    struct Case {
        AnsiString table;
        int rows;
        std::vector<std::pair<AnsiString, TFieldType>> columns;
    } cases[] = {
        {"OperatorTable",
         0,
         {{"OperatorID", ftAutoInc}, {"Name", ftWideString}, {"Priority", ftWord}, {"Password", ftWideString}}},
        {"KilnTable",
         0,
         {{"KilnID", ftAutoInc},
          {"Name", ftWideString},
          {"DeviceAdr", ftSmallint},
          {"DeviceType", ftSmallint},
          {"Active", ftBoolean},
          {"RegistryNo", ftWideString},
          {"Location", ftWideString},
          {"Valid", ftBoolean}}},
        {"ChargeTable",
         0,
         {{"ChargeID", ftAutoInc},
          {"OperatorID", ftInteger},
          {"Comment", ftWideString},
          {"StartTime", ftDateTime},
          {"EndTime", ftDateTime},
          {"KilnID", ftSmallint},
          {"Channel", ftInteger},
          {"Complete", ftBoolean},
          {"ActivChannels", ftInteger},
          {"Load", ftWideString},
          {"AutoEnd", ftBoolean},
          {"TimeCondition", ftSmallint},
          {"TempCondition", ftSmallint},
          {"ProcessAquisition", ftBoolean},
          {"ProcessAquisitionTime", ftSmallint},
          {"ConditionAquisition", ftBoolean},
          {"ConditionAquisitionTime", ftSmallint},
          {"Valid", ftBoolean}}},
        {"MeasurmentTable",
         0,
         {{"MeasureID", ftAutoInc},
          {"ChargeID", ftInteger},
          {"Time", ftDateTime},
          {"Ta", ftFloat},
          {"Ts", ftFloat},
          {"Td", ftFloat}}},
        {"FacilityTable",
         1,
         {{"Name", ftWideString}, {"Location", ftWideString}, {"Country", ftWideString}, {"RegNo", ftWideString}}},
        {"DeviceTable", 3, {{"DeviceType", ftSmallint}, {"DeviceDecs", ftWideString}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        TADOTable table(nullptr);
        table.SetConnection(Connection.get());
        table.SetTableName(c.table);
        table.Open();
        EXPECT_EQ(table.RecordCount(), c.rows);
        // An ASSERT, because the loop below uses the expected column count to index the real
        // fields.
        ASSERT_EQ(table.GetFieldCount(), static_cast<int>(c.columns.size()));
        for (size_t i = 0; i < c.columns.size(); ++i) {
            TField* field = table.GetFields()->GetField(static_cast<int>(i));
            EXPECT_EQ(field->GetFieldName(), c.columns[i].first);
            EXPECT_EQ(field->GetDataType(), c.columns[i].second) << c.columns[i].first;
        }
    }
    // A committed row must survive a crash or a power loss.
    EXPECT_EQ(Scalar("PRAGMA journal_mode").AsString(), "wal");
    // In WAL mode SQLite syncs the journal at each commit only from FULL upwards. With NORMAL, a
    // power loss could undo rows that were already committed.
    EXPECT_EQ(Scalar("PRAGMA synchronous").AsInteger(), 2) << "FULL";
    auto kilnNames = Query("SELECT * FROM KilnTable;");
    kilnNames->Open();
    EXPECT_TRUE(kilnNames->IsEmpty());
    // Folds the seed rows into one string, so a changed, missing or extra device type fails this
    // single comparison.
    EXPECT_EQ(Scalar("SELECT group_concat(DeviceType || '=' || DeviceDecs, '|') FROM DeviceTable").AsString(),
              "0=KV14 (four chambers)|1=KV12 (two chambers)|2=KV11 (one chamber)");
}

TEST_F(VapordeckDatabase, ParameterTextIsBoundNeverSpliced)
{
    // Spliced into the statement, this text would close the string and the parenthesis and then
    // drop the table.
    const AnsiString hostile = "x' ); DROP TABLE ChargeTable; --";
    auto insert = Query("INSERT INTO ChargeTable (Comment, KilnID, Channel) VALUES (:comment, :kiln, :channel)");
    insert->GetParameters()->ParamByName("comment")->SetAsString(hostile);
    insert->GetParameters()->ParamByName("kiln")->SetAsInteger(1);
    insert->GetParameters()->ParamByName("channel")->SetAsInteger(1);
    EXPECT_EQ(insert->ExecSQL(), 1);
    // Passes only if the table still exists and the text came through character for character.
    EXPECT_EQ(Scalar("SELECT Comment FROM ChargeTable").AsString(), hostile);
}

TEST_F(VapordeckDatabase, ProcedureFailuresAreReported)
{
    auto unknown = Procedure("NoSuchProcedure");
    EXPECT_THROW(unknown->ExecProc(), EDatabaseError);
    auto insert = Procedure("InsertMeasurment");
    // An unknown parameter fails at the lookup, before anything is executed.
    EXPECT_THROW(insert->GetParameters()->ParamByName("no_such_parameter"), EDatabaseError);
    // Setting the text is accepted; the conversion to a number fails inside ExecProc. The count
    // below shows that the failed call left no row behind.
    insert->GetParameters()->ParamByName("measured_value")->SetAsString("warm");
    EXPECT_THROW(insert->ExecProc(), EConvertError);
    EXPECT_EQ(Scalar("SELECT count(*) FROM MeasurmentTable").AsInteger(), 0);
}

TEST(VapordeckDatabaseFile, AMissingFileFailsToOpenAndIsNotCreated)
{
    TScratchFolder folder;
    TADOConnection connection(nullptr);
    connection.SetConnectionString(VapordeckConnectionString(folder.Path()));
    // Caught by hand instead of with EXPECT_THROW, because the message is checked too.
    try {
        connection.Open();
        FAIL() << "opened a missing database";
    } catch (const EDatabaseError& error) {
        EXPECT_NE(error.Message().find("unable to open database file"), AnsiString::npos) << error.Message();
    }
    EXPECT_FALSE(connection.GetConnected());
    // SQLite by default creates a file that is missing. That would hide a wrong folder behind an
    // empty database, so the connection has to refuse.
    EXPECT_FALSE(FileExists(VapordeckDatabasePath(folder.Path())));

    // A file that is not a database fails as well and keeps its content; an empty one (a creation
    // cut short) is not taken for an empty database either.
    for (const AnsiString content : {"not a database, but somebody's notes", ""}) {
        SCOPED_TRACE(content);
        {
            // The inner block closes the stream, so the content is on disk before Open looks at
            // it; trunc discards what the previous round wrote.
            std::ofstream out(VapordeckDatabasePath(folder.Path()), std::ios::binary | std::ios::trunc);
            out << content;
        }
        // The same connection object is used in each round, so a failed Open must leave it closed
        // and ready for another try.
        EXPECT_THROW(connection.Open(), EDatabaseError);
        EXPECT_FALSE(connection.GetConnected());
        EXPECT_EQ(ReadWholeFile(VapordeckDatabasePath(folder.Path())), content);
        // A journal beside the file would mean that the engine had begun to work on it before
        // rejecting it.
        EXPECT_FALSE(FileExists(VapordeckDatabasePath(folder.Path()) + "-wal"));
    }
}

TEST(VapordeckDatabaseFile, CreatingNeverOverwritesAnExistingFile)
{
    TScratchFolder folder;
    const AnsiString path = VapordeckDatabasePath(folder.Path());
    {
        std::ofstream out(path, std::ios::binary);
        out << "precious";
    }
    // Creation must fail on the file's mere presence, whatever it contains; the next line checks
    // that its bytes are unchanged.
    EXPECT_THROW(CreateVapordeckDatabase(path), EDatabaseError);
    EXPECT_EQ(ReadWholeFile(path), "precious");
}

TEST(VapordeckDatabaseFile, InitDbToolCreatesOnceAndRefusesAnExistingFile)
{
    const AnsiString tool = AnsiString(VD_BINARY_DIR) + "/tools/vapordeck-initdb/vapordeck-initdb";
    if (!FileExists(tool))
        GTEST_SKIP() << "vapordeck-initdb is not built";
    TScratchFolder folder;
    // Returns the tool's exit code, 127 if it could not be started, or -1 if a signal ended it.
    auto run = [&](const AnsiString& argument) {
        const pid_t child = fork();
        // The child leaves through execl or _exit in every case. Returning from here would run the
        // rest of the test program a second time.
        if (child == 0) {
            // Keep the tool's messages out of the test log.
            FILE* devNull = std::fopen("/dev/null", "w");
            if (devNull != nullptr) {
                dup2(fileno(devNull), STDOUT_FILENO);
                dup2(fileno(devNull), STDERR_FILENO);
            }
            execl(tool.c_str(), tool.c_str(), argument.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        int status = 0;
        waitpid(child, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    // This folder does not exist yet, so the tool has to create it along with the database.
    const AnsiString target = folder.File("new");
    EXPECT_EQ(run(target), 0);
    const AnsiString created = ReadWholeFile(VapordeckDatabasePath(target));
    EXPECT_FALSE(created.empty());
    const auto permissions = std::filesystem::status(VapordeckDatabasePath(target)).permissions();
    // Masks out the owner's bits: 0600 passes, while 0640 fails on the group's read bit.
    EXPECT_EQ(permissions & (std::filesystem::perms::group_all | std::filesystem::perms::others_all),
              std::filesystem::perms::none)
        << "the operators' passwords are for the owner's eyes only";
    EXPECT_NE(run(target), 0);
    EXPECT_EQ(ReadWholeFile(VapordeckDatabasePath(target)), created);

    // Opens the tool's file the way the application would, to show that it is usable and holds the
    // seed rows.
    TADOConnection connection(nullptr);
    connection.SetConnectionString(VapordeckConnectionString(target));
    connection.Open();
    TADOTable devices(nullptr);
    devices.SetConnection(&connection);
    devices.SetTableName("DeviceTable");
    devices.Open();
    EXPECT_EQ(devices.RecordCount(), 3);
}

TEST(VapordeckDatabaseFile, InitDbToolTakesNoOptionForAFolderName)
{
    const AnsiString tool = AnsiString(VD_BINARY_DIR) + "/tools/vapordeck-initdb/vapordeck-initdb";
    if (!FileExists(tool))
        GTEST_SKIP() << "vapordeck-initdb is not built";
    TScratchFolder folder;
    // Runs the tool in the scratch folder; its standard output and error go to a file there.
    auto run = [&](std::vector<AnsiString> arguments) {
        const AnsiString output = folder.File("output.txt");
        const pid_t child = fork();
        if (child == 0) {
            // The arguments are relative folder names, so they must resolve inside the scratch
            // folder. Code 126 keeps a failed chdir apart from 127, a failed exec.
            if (chdir(folder.Path().c_str()) != 0)
                _exit(126);
            FILE* out = std::fopen(output.c_str(), "w");
            if (out != nullptr) {
                dup2(fileno(out), STDOUT_FILENO);
                dup2(fileno(out), STDERR_FILENO);
            }
            // execv needs a null-terminated array of writable pointers with the program first. The
            // pointers lead into the lambda's own copy of the arguments, which lives until the
            // exec.
            std::vector<char*> argv{const_cast<char*>(tool.c_str())};
            for (AnsiString& argument : arguments)
                argv.push_back(argument.data());
            argv.push_back(nullptr);
            execv(tool.c_str(), argv.data());
            _exit(127);
        }
        int status = 0;
        waitpid(child, &status, 0);
        // The output is read after waitpid, when the child can write no more.
        return std::pair{WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadWholeFile(output)};
    };
    struct Case {
        std::vector<AnsiString> arguments;
        int exitCode;
        const char* created;  // the folder that holds a new database, or none
    } cases[] = {
        {{"--help"}, 0, nullptr},
        {{"-h"}, 0, nullptr},
        {{"--force"}, 2, nullptr},
        {{"-"}, 0, "-"},
        {{"--", "-plant"}, 0, "-plant"},
    };
    // A leading dash marks an option, and an unknown one ends with code 2. A lone "-" is a folder
    // name, and "--" ends the options, so "-plant" after it becomes a folder.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.back());
        const auto [code, output] = run(c.arguments);
        EXPECT_EQ(code, c.exitCode) << output;
        if (c.created == nullptr) {
            // Both the help requests and the refused option print the usage text, so the exit code
            // is what separates them.
            EXPECT_NE(output.find("usage: vapordeck-initdb"), AnsiString::npos) << output;
            EXPECT_FALSE(DirectoryExists(folder.File(c.arguments[0])));
        } else {
            EXPECT_TRUE(FileExists(VapordeckDatabasePath(folder.File(c.created))));
        }
    }
}

TEST(VapordeckDatabaseFile, MeasurementsStoredByAProcessThatIsKilledAreOnDisk)
{
    TScratchFolder folder;
    // The file is created before the fork, and the parent opens its own connection only after the
    // child has ended: a SQLite connection must not be carried across a fork.
    CreateVapordeckDatabase(VapordeckDatabasePath(folder.Path()));
    constexpr int Count = 25;

    const pid_t child = fork();
    if (child == 0) {
        // The child has its own connection; it is killed the moment the last procedure returned.
        try {
            RegisterVapordeckProcedures();
            TADOConnection connection(nullptr);
            connection.SetConnectionString(VapordeckConnectionString(folder.Path()));
            connection.Open();
            TADOStoredProc insert(nullptr);
            insert.SetConnection(&connection);
            insert.SetProcedureName("InsertMeasurment");
            for (int i = 0; i < Count; ++i) {
                insert.GetParameters()->ParamByName("charge_id")->SetValue(1);
                // Each row gets a different value, 20 to 44, so that the sum below can reveal a
                // lost or repeated row that the count alone might miss.
                insert.GetParameters()->ParamByName("measured_value")->SetValue(20.0 + i);
                insert.GetParameters()->ParamByName("set_point")->SetValue(70.0);
                insert.GetParameters()->ParamByName("wood_temperature")->SetValue(15.0);
                insert.ExecProc();
            }
        } catch (...) {
            // An exception must not travel up into the test framework inside the child. Code 3
            // also tells the parent that storing failed.
            _exit(3);
        }
        raise(SIGKILL);
        _exit(4);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // Ending by SIGKILL proves that the child got through all its inserts; an exit code of 3 would
    // mean that one of them threw.
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "child status " << status;

    TADOConnection connection(nullptr);
    connection.SetConnectionString(VapordeckConnectionString(folder.Path()));
    connection.Open();
    TADOQuery query(nullptr);
    query.SetConnection(&connection);
    query.GetSQL()->SetText("SELECT count(*), sum(Ta) FROM MeasurmentTable");
    query.Open();
    EXPECT_EQ(query.GetFields()->GetField(0)->GetAsInteger(), Count);
    // For 25 rows this is 20 * 25 + 25 * 24 / 2 = 500 + 300 = 800.
    EXPECT_DOUBLE_EQ(query.GetFields()->GetField(1)->GetAsFloat(), 20.0 * Count + Count * (Count - 1) / 2.0);
}

} // namespace
