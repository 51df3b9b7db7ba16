// The supervision system's schema and stored procedures.

#include "framework/data/VapordeckSchema.h"

#include "framework/core/SysUtils.h"
#include "framework/data/ADODB.h"
#include "framework/data/DbDriver.h"

#include <cmath>

// Sets up the kiln charge database and holds the stored procedures that write to it.
// CreateVapordeckDatabase has the driver make a new file and runs the schema script on it in one
// transaction. RegisterVapordeckProcedures ties three procedure names to the functions that carry
// them out. A charge goes through them in order: NewCharge inserts it open, InsertMeasurment adds
// rows under its ChargeID, and FinishCharge closes it. The path and connection string functions
// both build on the one file name declared here.
const char* const VapordeckDatabaseFileName = "Baza.db";

namespace {

// Column types name the field types the datasets make of them (VARCHAR(n): a text of n characters,
// WORD: unsigned 16-bit, DATETIME: ISO text "YYYY-MM-DD HH:MM:SS.sss", BOOLEAN: 0 or 1).
const char* const SchemaScript = R"sql(
BEGIN IMMEDIATE;
CREATE TABLE OperatorTable (
    OperatorID INTEGER PRIMARY KEY AUTOINCREMENT,
    Name VARCHAR(50),
    Priority WORD,
    Password VARCHAR(50)
);
CREATE TABLE KilnTable (
    KilnID INTEGER PRIMARY KEY AUTOINCREMENT,
    Name VARCHAR(50),
    DeviceAdr SMALLINT,
    DeviceType SMALLINT,
    Active BOOLEAN NOT NULL DEFAULT 0,
    RegistryNo VARCHAR(20),
    Location VARCHAR(50),
    Valid BOOLEAN NOT NULL DEFAULT 0
);
CREATE TABLE ChargeTable (
    ChargeID INTEGER PRIMARY KEY AUTOINCREMENT,
    OperatorID INTEGER,
    Comment VARCHAR(50),
    StartTime DATETIME,
    EndTime DATETIME,
    KilnID SMALLINT,
    Channel INTEGER,
    Complete BOOLEAN NOT NULL DEFAULT 0,
    ActivChannels INTEGER,
    Load VARCHAR(50),
    AutoEnd BOOLEAN NOT NULL DEFAULT 0,
    TimeCondition SMALLINT,
    TempCondition SMALLINT,
    ProcessAquisition BOOLEAN NOT NULL DEFAULT 0,
    ProcessAquisitionTime SMALLINT,
    ConditionAquisition BOOLEAN NOT NULL DEFAULT 0,
    ConditionAquisitionTime SMALLINT,
    Valid BOOLEAN NOT NULL DEFAULT 0
);
CREATE TABLE MeasurmentTable (
    MeasureID INTEGER PRIMARY KEY AUTOINCREMENT,
    ChargeID INTEGER,
    Time DATETIME,
    Ta DOUBLE,
    Ts DOUBLE,
    Td DOUBLE
);
CREATE TABLE FacilityTable (
    Name VARCHAR(100),
    Location VARCHAR(100),
    Country VARCHAR(50),
    RegNo VARCHAR(50)
);
CREATE TABLE DeviceTable (
    DeviceType SMALLINT PRIMARY KEY,
    DeviceDecs VARCHAR(50)
);

-- The open charge of a chamber, asked for at every database tick.
CREATE INDEX ChargeTableOpen ON ChargeTable (KilnID, Channel, Complete);
-- The charge list, newest first.
CREATE INDEX ChargeTableStart ON ChargeTable (StartTime);
-- One charge's measurements in a period, in time order.
CREATE INDEX MeasurmentTableChargeTime ON MeasurmentTable (ChargeID, Time);

-- A deleted charge takes its measurements along; nothing else could ever reach them.
CREATE TRIGGER ChargeTableDeleteMeasurments AFTER DELETE ON ChargeTable
BEGIN
    DELETE FROM MeasurmentTable WHERE ChargeID = OLD.ChargeID;
END;

-- The company dialog edits the one company record and cannot add it.
INSERT INTO FacilityTable (Name, Location, Country, RegNo) VALUES ('', '', '', '');
INSERT INTO DeviceTable (DeviceType, DeviceDecs) VALUES (0, 'KV14 (four chambers)');
INSERT INTO DeviceTable (DeviceType, DeviceDecs) VALUES (1, 'KV12 (two chambers)');
INSERT INTO DeviceTable (DeviceType, DeviceDecs) VALUES (2, 'KV11 (one chamber)');
PRAGMA user_version = 1;
COMMIT;
)sql";

// The name has to be spelled as in the parameter lists given to RegisterStoredProc at the end of
// the file; a renamed parameter must change in both places.
TDbValue Param(const TParameters& parameters, const char* name)
{
    return parameters.ParamByName(name)->BoundValue();
}

// A moment the caller saw something happen (it may be stored a while later), or now when none is given.
TDbValue TimeOr(const TDbValue& seenAt)
{
    return TDbValue::DateTime(seenAt.IsNull() ? Now() : seenAt.AsDateTime());
}

// Builds its own parameter set rather than passing the caller's on, because the channel changes
// type and the start time goes in under another name. The row starts with Complete = 0 and no
// EndTime, the state FinishCharge looks for.
void NewCharge(TADOConnection& connection, const TParameters& parameters)
{
    TParameters values;
    values.CreateParameter("operator_id", ftInteger, pdInput, 0, Param(parameters, "operator_id"));
    values.CreateParameter("kiln_id", ftInteger, pdInput, 0, Param(parameters, "kiln_id"));
    // The chamber comes as a floating-point parameter; the column holds its whole number.
    const TDbValue channel = Param(parameters, "channel");
    // Rounding, not truncating, keeps a value slightly below a whole number on the right chamber:
    // 1.9999999 gives 2, where a plain cast would give 1. A null channel stays null and does not
    // become chamber 0.
    values.CreateParameter("channel", ftInteger, pdInput, 0,
                           channel.IsNull() ? TDbValue()
                                            : TDbValue(static_cast<long long>(std::llround(channel.AsFloat()))));
    values.CreateParameter("now", ftDateTime, pdInput, 0, TimeOr(Param(parameters, "start_time")));
    // Columns left out here take the schema's defaults: the flags Valid, AutoEnd and the two
    // acquisition switches become 0, the others NULL. ChargeID is assigned by SQLite.
    connection.Execute("INSERT INTO ChargeTable (OperatorID, KilnID, Channel, StartTime, EndTime, Complete) "
                       "VALUES (:operator_id, :kiln_id, :channel, :now, NULL, 0)",
                       values);
}

// The ChargeID stored here is what the delete trigger on ChargeTable matches when it removes a
// charge's measurements.
void InsertMeasurment(TADOConnection& connection, const TParameters& parameters)
{
    TParameters values;
    values.CreateParameter("charge_id", ftInteger, pdInput, 0, Param(parameters, "charge_id"));
    values.CreateParameter("measured_value", ftFloat, pdInput, 0, Param(parameters, "measured_value"));
    values.CreateParameter("set_point", ftFloat, pdInput, 0, Param(parameters, "set_point"));
    values.CreateParameter("wood_temperature", ftFloat, pdInput, 0, Param(parameters, "wood_temperature"));
    // A measurement kept while the database could not take it comes with the time it was measured at;
    // one stored at once is stamped now.
    values.CreateParameter("now", ftDateTime, pdInput, 0, TimeOr(Param(parameters, "measured_at")));
    // The short column names pair up by position: Ta takes the measured value, Ts the set point
    // and Td the wood temperature. Swapping two of them would raise no error, as all three are
    // DOUBLE.
    connection.Execute("INSERT INTO MeasurmentTable (ChargeID, Time, Ta, Ts, Td) "
                       "VALUES (:charge_id, :now, :measured_value, :set_point, :wood_temperature)",
                       values);
}

// The Complete = 0 condition makes a repeated call harmless: the second one matches no row, as
// does an unknown charge_id.
void FinishCharge(TADOConnection& connection, const TParameters& parameters)
{
    TParameters values;
    values.CreateParameter("charge_id", ftInteger, pdInput, 0, Param(parameters, "charge_id"));
    values.CreateParameter("now", ftDateTime, pdInput, 0, TimeOr(Param(parameters, "end_time")));
    // A charge already finished keeps the end time it was finished with.
    connection.Execute("UPDATE ChargeTable SET Complete = 1, EndTime = :now "
                       "WHERE ChargeID = :charge_id AND Complete = 0",
                       values);
}

} // namespace

// Both "/data" and "/data/" give "/data/Baza.db". An empty folder gives the bare file name, which
// is relative to the current directory.
AnsiString VapordeckDatabasePath(const AnsiString& databaseFolder)
{
    // The empty test has to come first, since back() on an empty string is undefined.
    if (databaseFolder.empty() || databaseFolder.back() == '/')
        return databaseFolder + VapordeckDatabaseFileName;
    return databaseFolder + "/" + VapordeckDatabaseFileName;
}

// A folder "/a;b" gives Data Source="/a;b/Baza.db"; unquoted, the semicolon would end the value
// after "/a". The comparison with Trim catches blanks at the start of the path, which a parser
// could drop.
AnsiString VapordeckConnectionString(const AnsiString& databaseFolder)
{
    AnsiString path = VapordeckDatabasePath(databaseFolder);
    // A path with ';' or a quote must be quoted to survive the key=value syntax.
    if (path.find_first_of(";\"'") != AnsiString::npos || path != Trim(path)) {
        AnsiString quoted = "\"";
        for (char c : path) {
            // A double quote inside the path is doubled, so it does not read as the closing one:
            // a"b becomes a""b.
            if (c == '"')
                quoted += '"';
            quoted += c;
        }
        path = quoted + "\"";
    }
    return "Data Source=" + path;
}

void CreateVapordeckDatabase(const AnsiString& fileName)
{
    TDbOpenOptions options;
    options.FileName = fileName;
    options.CreateNew = true;
    // Open stays outside the try block: if it throws because the file already exists, the cleanup
    // below does not run and cannot delete a database this call did not make.
    std::unique_ptr<TDbConnection> connection = DefaultDbDriver()->Open(options);
    try {
        connection->ExecuteScript(SchemaScript);
    } catch (...) {
        // The connection is closed before its files are deleted, so the engine no longer has them
        // open. The empty suffix in the loop stands for the database file itself; with it gone, a
        // later attempt does not fail on a half-made file.
        connection.reset();
        for (const char* suffix : {"", "-wal", "-shm"})
            DeleteFile(fileName + suffix);
        throw;
    }
}

void RegisterVapordeckProcedures()
{
    // The channel is declared as a float here although its column is an integer; NewCharge does
    // the conversion.
    RegisterStoredProc("NewCharge",
                       {{"operator_id", ftInteger}, {"kiln_id", ftInteger}, {"channel", ftFloat}, {"start_time", ftDateTime}},
                       NewCharge);
    RegisterStoredProc("InsertMeasurment",
                       {{"charge_id", ftInteger},
                        {"measured_value", ftFloat},
                        {"set_point", ftFloat},
                        {"wood_temperature", ftFloat},
                        {"measured_at", ftDateTime}},
                       InsertMeasurment);
    RegisterStoredProc("FinishCharge", {{"charge_id", ftInteger}, {"end_time", ftDateTime}}, FinishCharge);
}
