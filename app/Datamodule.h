// The data module: the one database connection and the datasets the start-up and the chamber windows
// use (the users, the kilns, the open charge of a chamber, the three recording procedures).
#pragma once

#include "app/ChargeJournal.h"
#include "framework/core/Classes.h"

class TADOConnection;
class TADOTable;
class TADOQuery;
class TADOStoredProc;

// The framework has no data-module class; a plain component owns the database components alike.
class TDataModule1 : public TComponent {
public:
    explicit TDataModule1(TComponent* owner);
    ~TDataModule1() override;
    TDataModule1(const TDataModule1&) = delete;
    TDataModule1& operator=(const TDataModule1&) = delete;

    // Closes the connection, points it at the database file of the folder and opens it read-write.
    // A missing file is not created: the open fails with the engine's message. A file without the
    // program's tables (another program's database) fails too, looked at read-only only, so that it is
    // left as it is.
    void ConnectTo(const AnsiString& databaseFolder);

    TADOConnection* ADOConnection1 = nullptr;
    TADOTable* ADOOperatorTable = nullptr;
    TADOTable* ADOKilnTable = nullptr;
    TADOQuery* ADOUncompleteChargeQuery = nullptr;
    TADOStoredProc* ADOStoredProcNewCharge = nullptr;
    TADOStoredProc* ADOStoredProcInsertMeasurment = nullptr;
    TADOStoredProc* ADOStoredProcFinishCharge = nullptr;

    // The recording's failure as every chamber window's recorder sees it: it is reported once, and
    // once more when the database serves again, however many windows fail meanwhile. A failure on a
    // write is over only when a write succeeds (reads may go on working on a read-only file).
    bool FRecordingFailed = false;
    bool FRecordingFailedOnWrite = false;
    // A write was refused because the connection was read-only or the file failed: the next recording
    // step makes the connection anew before it writes (a file that was read-only at start stays so to
    // the connection made then, however its rights change).
    bool FReconnectWanted = false;

    // What the database owes every kiln's record, for the whole program: a kiln's recorder that is
    // replaced (the Controllers dialog, a window opened anew) hands it on to the next. The start-up
    // opens its file beside the database, so it outlasts the program too.
    TChargeJournal FChargeJournal;
    // The journal's file could not be made to say what is owed (a full disk, a read-only folder): told
    // once, and once more when it says it again; what is owed meanwhile is held in memory only.
    bool FJournalFailed = false;

    // The database file is no longer the one the connection opened (deleted, moved away, another file
    // put in its place) or its journal was removed: the connection is let go (its last commits reach
    // the file it had, wherever that is now), and recording keeps what it takes in the journal of what
    // is owed until a database of the program's is at the name again.
    bool FDatabaseAway = false;
    // At each recording step, before anything is written: notices the file gone (FDatabaseAway), and
    // while it is away, opens the name again once a file is there, which comes back when it opens
    // sound and holds the program's tables.
    void WatchDatabaseFile();
    // The database file the connection names.
    AnsiString DatabaseFileName() const;

    // Makes the connection anew when a refused write asked for it (FReconnectWanted), keeping every
    // open dataset's records. A file that still cannot be opened leaves the old connection; the next
    // refused write asks again.
    void ReconnectIfWanted();
};

extern TDataModule1* DataModule1;

// The open charges of one chamber (parameters kiln_id and channel).
extern const char* const UncompleteChargeSQL;
