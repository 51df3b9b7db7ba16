// The supervision system's database: its file name, the schema a new database file is created
// with (tables, keys, indexes, the controller models), and the three stored procedures that charge
// recording runs (NewCharge, InsertMeasurment, FinishCharge).
#pragma once

#include "framework/core/Types.h"

// "Baza.db", the file inside the database folder.
extern const char* const VapordeckDatabaseFileName;

// The database folder's file name joined to the folder.
AnsiString VapordeckDatabasePath(const AnsiString& databaseFolder);
// "Data Source=<folder>/Baza.db", for TADOConnection.
AnsiString VapordeckConnectionString(const AnsiString& databaseFolder);

// Creates a new database file with the schema; an existing file is never touched (EDbEngineError
// naming the file). A schema that fails half-way leaves no file behind.
void CreateVapordeckDatabase(const AnsiString& fileName);

// Registers the three procedures by name; their current time is the application's clock (Now()).
// InsertMeasurment also takes "measured_at", NewCharge "start_time" and FinishCharge "end_time": what
// was kept for a while carries the time it happened, and without it (null) the row is stamped now.
// Registering again is harmless.
void RegisterVapordeckProcedures();
