// The database components on SQLite: connection strings, transactions, parameters, queries that
// write through to their table, procedures that run in one transaction, and the dialect rewrites.

#include "DataTestSupport.h"

#include "framework/testing/FileRights.h"

#include <sqlite3.h>

#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using ADOTest = TDatabaseTest;

// ParseSQL collects names in the order they appear in the text. The second half checks what a
// repeated parse does to values that are already set.
TEST(TParameters, ParseSQLFindsNamedPlaceholdersOutsideQuotesAndComments)
{
    // The first case has a colon that follows the equals sign directly, the second hides colons in
    // both kinds of quotes and in a line comment, and the third has a double colon, which is a
    // cast and no placeholder.
    struct Case {
        AnsiString sql;
        std::vector<AnsiString> names;
    } cases[] = {
        {"SELECT * FROM ChargeTable WHERE ( KilnID = :kiln_id ) AND (Channel =:channel ) AND ( Complete = false );",
         {"kiln_id", "channel"}},
        {"SELECT ':quoted', \":ident\" FROM T WHERE a = :a OR b = :A -- :comment", {"a"}},
        {"SELECT a::text, /* :hidden */ :visible FROM T", {"visible"}},
        {"SELECT 1", {}},
    };
    // Each case gets its own TParameters, since a repeated parse carries values over and could mix
    // the cases.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        TParameters parameters;
        parameters.ParseSQL(c.sql);
        std::vector<AnsiString> names;
        for (int i = 0; i < parameters.Count(); ++i)
            names.push_back(parameters[i]->GetName());
        EXPECT_EQ(names, c.names);
    }
    TParameters parameters;
    parameters.ParseSQL("SELECT :a, :b");
    parameters.ParamByName("b")->SetAsInteger(5);
    // The list goes from {a, b} to {b, c}: a is dropped, b is matched by name and keeps 5, c is
    // new.
    parameters.ParseSQL("SELECT :b, :c");
    EXPECT_EQ(parameters.ParamByName("b")->GetAsInteger(), 5) << "a parameter that stays keeps its value";
    EXPECT_THROW(parameters.ParamByName("a"), EDatabaseError);
}

// Three kinds of refusal: an unknown table, Open on a statement that returns no rows, and two
// statements in one text. Each must surface as EDatabaseError, not as an empty result.
TEST_F(ADOTest, StatementsTheEngineRefusesReportItsMessage)
{
    auto query = Query("SELECT * FROM NoSuchTable");
    try {
        query->Open();
        FAIL();
    } catch (const EDatabaseError& error) {
        // The message is compared whole, so it has to be the engine's own text with nothing put
        // before or after it.
        EXPECT_EQ(error.Message(), "no such table: NoSuchTable");
    }
    // A failed Open must not leave the query marked active, or later code would read from a result
    // that does not exist.
    EXPECT_FALSE(query->GetActive());

    auto notASelect = Query("DELETE FROM KilnTable");
    EXPECT_THROW(notASelect->Open(), EDatabaseError);

    // The second statement would drop ChargeTable. The count that follows doubles as the proof
    // that it did not run, because selecting from a dropped table is itself an error; 0 is simply
    // the empty table of a new database.
    auto twoStatements = Query("DELETE FROM KilnTable; DROP TABLE ChargeTable");
    EXPECT_THROW(twoStatements->ExecSQL(), EDatabaseError);
    EXPECT_EQ(Scalar("SELECT count(*) FROM ChargeTable").AsInteger(), 0) << "the table is still there";
}

// SQLite has no "DELETE *", so the star has to be taken out before the engine sees the text. The
// same words inside a string literal are data and must stay as they are.
TEST_F(ADOTest, DeleteStarIsRewrittenOnlyWhereItIsAStatement)
{
    Connection->Execute("INSERT INTO ChargeTable (Comment) VALUES ('DELETE * FROM ChargeTable')");
    Connection->Execute("INSERT INTO ChargeTable (Comment) VALUES ('keep')");
    // Several blanks before the star and a line break after it show that the rewrite goes by
    // tokens and not by one fixed spelling. The literal in the WHERE clause holds the same pattern
    // and has to match the stored row.
    auto remove = Query("DELETE   *\nFROM ChargeTable WHERE Comment = 'DELETE * FROM ChargeTable'");
    // One of the two rows matches. The return value and GetRowsAffected have to report the same
    // number.
    EXPECT_EQ(remove->ExecSQL(), 1);
    EXPECT_EQ(remove->GetRowsAffected(), 1);
    EXPECT_EQ(Scalar("SELECT Comment FROM ChargeTable").AsString(), "keep");
}

// One query object goes through three uses: two runs with different values, a run with null, and
// then a wholly new text that must discard the old parameters.
TEST_F(ADOTest, APreparedQueryRunsAgainWithNewParameters)
{
    Connection->Execute("INSERT INTO KilnTable (Name, DeviceType) VALUES ('A', 0)");
    Connection->Execute("INSERT INTO KilnTable (Name, DeviceType) VALUES ('B', 2)");
    auto query = Query("SELECT Name FROM KilnTable WHERE DeviceType = :type");
    query->SetPrepared(true);
    // Type 0 finds A and type 2 finds B. The query is closed after each round, so the next Open
    // runs with the new value instead of staying on the old result.
    for (auto [type, name] : {std::pair{0, "A"}, std::pair{2, "B"}}) {
        query->GetParameters()->ParamByName("type")->SetValue(type);
        query->Open();
        EXPECT_EQ(query->FieldByName("Name")->GetAsString(), name);
        query->Close();
    }
    // Clear makes the parameter null. In SQL a comparison with null is not true for any row, so
    // neither A nor B comes back, although both have a type.
    query->GetParameters()->ParamByName("type")->Clear();
    query->Open();
    EXPECT_TRUE(query->IsEmpty()) << "a null parameter matches nothing";
    // The text is replaced while the query is open. That closes it and parses the new text, which
    // has no placeholders, so the parameter called type disappears.
    query->GetSQL()->SetText("SELECT count(*) AS N FROM KilnTable");
    EXPECT_FALSE(query->GetActive()) << "changing the text closes the query";
    EXPECT_EQ(query->GetParameters()->Count(), 0);
    query->Open();
    EXPECT_EQ(query->FieldByName("N")->GetAsInteger(), 2);
    EXPECT_FALSE(query->GetCanModify()) << "an expression cannot be written back";
    // Edit has to throw here instead of entering the edit state; otherwise the refusal would come
    // only at Post, after the user had typed.
    EXPECT_THROW(query->Edit(), EDatabaseError);
}

// With two source tables there is no single row to write back to, so the query refuses changes.
// The column names must still be unique for FieldByName to reach both.
TEST_F(ADOTest, AJoinIsReadOnlyAndItsSameNamedColumnsStayApart)
{
    Connection->Execute("INSERT INTO KilnTable (Name) VALUES ('Kiln')");
    Connection->Execute("INSERT INTO OperatorTable (Name) VALUES ('Ana')");
    // One kiln and one operator give a product of exactly one record, so the first record holds
    // both names. The second column called Name gets the suffix _1.
    auto query = Query("SELECT k.Name, o.Name FROM KilnTable k, OperatorTable o");
    query->Open();
    EXPECT_EQ(query->FieldByName("Name")->GetAsString(), "Kiln");
    EXPECT_EQ(query->FieldByName("Name_1")->GetAsString(), "Ana");
    EXPECT_FALSE(query->GetCanModify());
}

// Without a key column the row identity has to be fetched along with the data so that Post can
// find its row, yet it must stay hidden from code that walks the fields.
TEST_F(ADOTest, TablesWithoutAKeyAreEditedByRowIdentity)
{
    TADOTable facility(nullptr);
    facility.SetConnection(Connection.get());
    facility.SetTableName("FacilityTable");
    facility.Open();
    // A new database already holds one facility row. The test edits that row, so it stops here if
    // there is none.
    ASSERT_EQ(facility.RecordCount(), 1);
    EXPECT_EQ(facility.GetFieldCount(), 4) << "the row identity is not a field";
    facility.Edit();
    facility.FieldByName("Name")->SetAsString("Pilana d.o.o.");
    facility.FieldByName("Country")->SetAsString("Srbija");
    facility.Post();
    facility.UpdateBatch(arAll);
    // Reading through a separate query shows what is in the table and not what the dataset
    // remembers. The trailing count of 1 proves that the row was updated and no second one was
    // inserted.
    EXPECT_EQ(Scalar("SELECT Name || ', ' || Country || ', ' || count(*) FROM FacilityTable").AsString(),
              "Pilana d.o.o., Srbija, 1");
}

// The handler must run after a change is complete, with the dataset already in its new state.
// Starting an append or an edit is not reported by itself; its outcome is.
TEST_F(ADOTest, RecordChangeCompleteReportsEachCompletedChange)
{
    TADOTable operators(nullptr);
    operators.SetConnection(Connection.get());
    operators.SetTableName("OperatorTable");
    std::vector<std::pair<TEventReason, int>> seen;
    // RecordCount is taken inside the handler, so a call that came too early would show the old
    // count, for instance 0 instead of 1 for the posted append.
    operators.OnRecordChangeComplete = [&](TCustomADODataSet* dataSet, TEventReason reason, int, TEventStatus&) {
        seen.emplace_back(reason, dataSet->RecordCount());
    };
    operators.Open();
    operators.Append();
    operators.Cancel();
    operators.Append();
    operators.FieldByName("Name")->SetAsString("admin");
    operators.Post();
    operators.Edit();
    operators.FieldByName("Password")->SetAsString("secret");
    operators.Post();
    operators.Delete();
    // The cancelled append gives {erUndoAddNew, 0}, the posted one {erAddNew, 1}, the password
    // edit {erUpdate, 1} and the deletion {erDelete, 0}. The second Append and the Edit add no
    // entries of their own.
    EXPECT_EQ(seen, (std::vector<std::pair<TEventReason, int>>{
                        {erUndoAddNew, 0}, {erAddNew, 1}, {erUpdate, 1}, {erDelete, 0}}));
}

// BeginTrans returns the nesting depth. A rollback ends just the innermost level, and work becomes
// permanent when the outermost level commits.
TEST_F(ADOTest, TransactionsNestAndRollBack)
{
    EXPECT_FALSE(Connection->GetInTransaction());
    EXPECT_EQ(Connection->BeginTrans(), 1);
    Connection->Execute("INSERT INTO KilnTable (Name) VALUES ('kept')");
    EXPECT_EQ(Connection->BeginTrans(), 2);
    Connection->Execute("INSERT INTO KilnTable (Name) VALUES ('undone')");
    // This undoes the second insert alone. The first belongs to the outer level, which is still
    // open and is committed below.
    Connection->RollbackTrans();
    EXPECT_TRUE(Connection->GetInTransaction());
    Connection->CommitTrans();
    EXPECT_FALSE(Connection->GetInTransaction());
    EXPECT_EQ(Scalar("SELECT group_concat(Name) FROM KilnTable").AsString(), "kept");
    // The depth is back at zero, so there is nothing to commit; an unbalanced CommitTrans is
    // reported instead of being ignored.
    EXPECT_THROW(Connection->CommitTrans(), EDatabaseError);

    // The same at the outermost level: the rollback brings back the deleted row, so the count is 1
    // again.
    Connection->BeginTrans();
    Connection->Execute("DELETE FROM KilnTable");
    Connection->RollbackTrans();
    EXPECT_EQ(Scalar("SELECT count(*) FROM KilnTable").AsInteger(), 1);
}

// The procedure inserts a row and then throws, so the insert has already happened when the failure
// comes. It runs once inside the caller's transaction and once without one.
TEST_F(ADOTest, AFailingProcedureLeavesNothingBehind)
{
    RegisterStoredProc("HalfDone", {{"name", ftWideString}}, [](TADOConnection& connection, const TParameters& p) {
        TParameters values = p;
        connection.Execute("INSERT INTO KilnTable (Name) VALUES (:name)", values);
        throw EDatabaseError("second step failed");
    });
    TADOStoredProc procedure(nullptr);
    procedure.SetConnection(Connection.get());
    procedure.SetProcedureName("HalfDone");
    // Choosing the procedure's name fills the parameter list from the registration; the caller
    // does not declare the parameters again.
    EXPECT_EQ(procedure.GetParameters()->Count(), 1);
    procedure.GetParameters()->ParamByName("name")->SetAsString("ghost");
    // Inside an open transaction the procedure is a savepoint: only its own work is undone.
    Connection->BeginTrans();
    Connection->Execute("INSERT INTO KilnTable (Name) VALUES ('outer')");
    EXPECT_THROW(procedure.ExecProc(), EDatabaseError);
    // The caller's transaction has to survive the failure, since the caller decides whether its
    // own row is kept.
    EXPECT_EQ(Connection->GetInTransaction(), true);
    Connection->CommitTrans();
    EXPECT_EQ(Scalar("SELECT group_concat(Name) FROM KilnTable").AsString(), "outer");
    // Now no transaction is open, so the procedure starts its own and must also end it when the
    // body throws. The remaining row is 'outer'; neither run left a 'ghost'.
    EXPECT_THROW(procedure.ExecProc(), EDatabaseError);
    EXPECT_FALSE(Connection->GetInTransaction());
    EXPECT_EQ(Scalar("SELECT count(*) FROM KilnTable").AsInteger(), 1);
}

// Here the body succeeds and the commit fails. If the transaction stayed open, the next procedure
// would run nested inside it and its work would not become permanent.
TEST_F(ADOTest, AProcedureWhoseCommitFailsLeavesNoTransactionForTheNextOne)
{
    // A deferred constraint is checked only at COMMIT; the engine refuses the commit and keeps the
    // transaction open.
    Connection->Execute("CREATE TABLE Parent (ID INTEGER PRIMARY KEY)");
    // With the deferred reference the insert of an unknown parent passes, and the violation comes
    // up at the commit. An immediate reference would already fail in the body, which is a
    // different path.
    Connection->Execute("CREATE TABLE Child (ID INTEGER PRIMARY KEY, ParentID INTEGER "
                        "REFERENCES Parent (ID) DEFERRABLE INITIALLY DEFERRED)");
    RegisterStoredProc("AddChild", {{"parent", ftInteger}}, [](TADOConnection& connection, const TParameters& p) {
        connection.Execute("INSERT INTO Child (ParentID) VALUES (:parent)", p);
    });
    TADOStoredProc addChild(nullptr);
    addChild.SetConnection(Connection.get());
    addChild.SetProcedureName("AddChild");
    // No Parent row has the ID 42, and the table is still empty at this point.
    addChild.GetParameters()->ParamByName("parent")->SetAsInteger(42);
    try {
        addChild.ExecProc();
        FAIL() << "a commit the engine refused was reported as done";
    } catch (const EDatabaseError& error) {
        // The engine's reason has to reach the caller; the test looks for the phrase, so
        // surrounding text is allowed.
        EXPECT_NE(error.Message().find("FOREIGN KEY constraint failed"), AnsiString::npos) << error.Message();
    }
    EXPECT_FALSE(Connection->GetInTransaction());

    // The next procedure is its own durable transaction: another connection sees its row at once.
    Connection->Execute("INSERT INTO Parent (ID) VALUES (7)");
    // The same procedure object is used again after its failure, this time with a parent that
    // exists.
    addChild.GetParameters()->ParamByName("parent")->SetAsInteger(7);
    addChild.ExecProc();
    // A second connection sees committed rows only. Reading through the first one would also show
    // uncommitted work and prove nothing.
    TADOConnection other(nullptr);
    other.SetConnectionString(Connection->GetConnectionString());
    other.Open();
    TADOQuery children(nullptr);
    children.SetConnection(&other);
    children.GetSQL()->SetText("SELECT group_concat(ParentID) FROM Child");
    children.Open();
    // The list is exactly "7", so the row with parent 42 did not slip in with the later commit.
    EXPECT_EQ(children.GetFields()->GetField(0)->GetAsString(), "7");
}

// Two connections work on one file. The error must be the distinct busy type, so that callers can
// tell a lock that will pass from a lasting failure.
TEST_F(ADOTest, AWriteLockHeldElsewhereFailsAsBusyAfterTheConnectionsOwnWaitAndChangesNothing)
{
    TADOConnection holder(nullptr);
    holder.SetConnectionString(Connection->GetConnectionString());
    holder.Open();
    holder.BeginTrans();  // BEGIN IMMEDIATE: the write lock, until the transaction ends

    EXPECT_EQ(Connection->GetBusyTimeout(), 10000);
    // With no wait the lock is reported at once. With the default the call would wait for the
    // holder, which cannot let go because it lives in this same thread.
    Connection->SetBusyTimeout(0);
    TADOStoredProc insert(nullptr);
    insert.SetConnection(Connection.get());
    insert.SetProcedureName("NewCharge");
    insert.GetParameters()->ParamByName("kiln_id")->SetAsInteger(1);
    // The procedure fails when it tries to start its transaction, so it must not leave one half
    // open on this connection.
    EXPECT_THROW(insert.ExecProc(), EDbBusyError);
    EXPECT_FALSE(Connection->GetInTransaction());
    // Reading goes on beside the writer.
    EXPECT_EQ(Scalar("SELECT count(*) FROM ChargeTable").AsInteger(), 0);

    // The setting outlives a reconnection; the lock's end lets the same work through.
    Connection->Close();
    Connection->Open();
    EXPECT_EQ(Connection->GetBusyTimeout(), 0);
    // A plain Execute meets the lock in the same way as a procedure does.
    EXPECT_THROW(Connection->Execute("DELETE FROM DeviceTable"), EDbBusyError);
    holder.RollbackTrans();
    // The procedure object kept its name and parameters across the closing and reopening, so the
    // work is repeated without setting anything again.
    insert.ExecProc();
    // One row and not two: the refused attempt left nothing. The three controller models also
    // remain, because the refused DELETE had no effect.
    EXPECT_EQ(Scalar("SELECT count(*) FROM ChargeTable").AsInteger(), 1);
    EXPECT_EQ(Scalar("SELECT count(*) FROM DeviceTable").AsInteger(), 3);
}

// Whether a connection can write is settled when it is opened. A change of the file's rights
// therefore takes effect only after Reconnect, which must keep the open datasets usable.
TEST_F(ADOTest, AFileReadOnlyWhenConnectedRefusesWritesUntilTheConnectionIsMadeAnewOnceItIsWritable)
{
    Connection->Execute("INSERT INTO KilnTable (Name, DeviceAdr, DeviceType, Active) VALUES ('K1', 11, 0, 1)");
    const TFileRightsObeyed ordinaryUser;
    SetFileWritable(DatabaseFile(), false);
    // The rights were changed under an open connection, which could still write. Closing and
    // opening gives one that was read-only from the start.
    Connection->Close();
    Connection->Open();
    auto kilns = Query("SELECT KilnID, Name FROM KilnTable");
    kilns->Open();
    EXPECT_THROW(Connection->Execute("INSERT INTO KilnTable (Name) VALUES ('K2')"), EDbWriteRefused);
    // True means that the connection was made anew, not that it can write; the next insert is
    // still refused.
    ASSERT_TRUE(Connection->Reconnect());
    EXPECT_THROW(Connection->Execute("INSERT INTO KilnTable (Name) VALUES ('K2')"), EDbWriteRefused)
        << "still read-only: so is the file";

    // Writable: the connection made anew writes, and the open query keeps its records and edits its row.
    SetFileWritable(DatabaseFile(), true);
    EXPECT_THROW(Connection->Execute("INSERT INTO KilnTable (Name) VALUES ('K2')"), EDbWriteRefused)
        << "the old connection does not see it";
    ASSERT_TRUE(Connection->Reconnect());
    Connection->Execute("INSERT INTO KilnTable (Name) VALUES ('K2')");
    // The query was opened on the first read-only connection and has lived through two
    // reconnections with its record in place.
    ASSERT_TRUE(kilns->GetActive());
    EXPECT_EQ(kilns->FieldByName("Name")->GetAsString(), "K1");
    kilns->Edit();
    kilns->FieldByName("Name")->SetAsString("K1a");
    kilns->Post();
    // K2 was tried four times and appears once, so the three refused inserts left nothing. K1a
    // shows that the old query wrote through the new connection.
    EXPECT_EQ(Scalar("SELECT group_concat(Name) FROM KilnTable").AsString(), "K1a,K2");

    // Not inside a transaction, and not on a closed connection.
    Connection->BeginTrans();
    // A new connection could not carry on the open transaction, so Reconnect declines and leaves
    // the old one in place.
    EXPECT_FALSE(Connection->Reconnect());
    Connection->RollbackTrans();
    Connection->Close();
    EXPECT_FALSE(Connection->Reconnect());
}

// Reads the whole file in binary mode for a byte by byte comparison. A missing file gives an empty
// string and no error, so two missing files would compare as equal.
std::string FileBytes(const AnsiString& fileName)
{
    std::ifstream in(fileName, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// An open file stays usable after its name is gone or points elsewhere, so writes go on succeeding
// without a sign of trouble. FileMoved has to notice this, and Release has to bring the journal's
// commits into the file the connection really holds.
TEST_F(ADOTest, AFileDeletedMovedReplacedOrStrippedOfItsJournalIsNoticedAndWhatWasWrittenReachesTheFileItHad)
{
    namespace fs = std::filesystem;
    const fs::path file = DatabaseFile();
    const fs::path moved = Folder.File("moved.db");
    // The event runs while the connection is open. An empty holder means that the old file has no
    // name left, so its rows cannot be looked up afterwards.
    struct Case {
        const char* what;
        std::function<void()> event;
        fs::path holder;  // where the rows written before the connection is let go are found afterwards
    } cases[] = {
        {"deleted", [&] { fs::remove(file); }, fs::path()},
        {"moved away", [&] { fs::rename(file, moved); }, moved},
        {"replaced by a copy of itself", [&] {
             // The copy has the same content but is a different file. Renaming it over the name
             // swaps the file under the open connection, so comparing names or contents alone
             // would not reveal it.
             fs::copy_file(file, moved, fs::copy_options::overwrite_existing);
             fs::rename(moved, file);
         }, fs::path()},
        {"its journal removed", [&] { fs::remove(file.string() + "-wal"); }, file},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::error_code ignored;
        // The previous case ended with a released connection, but the first one starts with the
        // fixture's open one. It has to be closed before its files are removed.
        Connection->Close();
        fs::remove(moved, ignored);
        // Journal and shared memory file go as well. Left behind, they would lie beside the new
        // database of the next case.
        for (const char* suffix : {"", "-wal", "-shm"})
            fs::remove(file.string() + suffix, ignored);
        // An existing file is refused here, so the old one has to be gone by now.
        CreateVapordeckDatabase(file.string());
        Connection->Open();
        Connection->Execute("INSERT INTO KilnTable (Name, DeviceAdr, DeviceType, Active) VALUES ('K1', 11, 0, 1)");
        // Checked before the event as well, so that a FileMoved that always answered true would
        // fail.
        EXPECT_FALSE(Connection->FileMoved());
        c.event();
        EXPECT_TRUE(Connection->FileMoved());
        // The write still succeeds after the event and lands with the file the connection holds.
        // This is the row that would be lost if Release did not carry it over.
        Connection->Execute("INSERT INTO KilnTable (Name, DeviceAdr, DeviceType, Active) VALUES ('K2', 12, 0, 1)");
        EXPECT_TRUE(Connection->FileMoved());
        Connection->Release();
        EXPECT_FALSE(Connection->GetConnected());
        // Without a connection there is no file to have moved, so the answer falls back to false.
        EXPECT_FALSE(Connection->FileMoved());
        EXPECT_FALSE(fs::exists(file.string() + "-wal")) << "a journal is left for whatever file comes to the name";
        if (!c.holder.empty()) {
            // The reader opens the holder in read mode, after the writer has let go, so it counts
            // what really arrived in that file.
            TADOConnection reader(nullptr);
            reader.SetConnectionString("Data Source=" + c.holder.string() + ";Mode=Read");
            reader.Open();
            auto count = std::make_unique<TADOQuery>(nullptr);
            count->SetConnection(&reader);
            count->GetSQL()->SetText("SELECT count(*) FROM KilnTable");
            count->Open();
            // The two are K1, written before the event, and K2, written after it.
            EXPECT_EQ(count->GetFields()->GetField(0)->GetAsInteger(), 2) << "the last commit did not reach the file";
        }
    }
}

// The child process makes a journal full of commits and ends without closing. The parent then puts
// a foreign database under the same name and expects Open to refuse without changing a byte.
TEST_F(ADOTest, AnotherDatabasePutWhereAJournalWasLeftIsRefusedAndLeftAsItLies)
{
    // A program killed while its journal holds commits leaves the journal beside the name. Another
    // program's database put in place of the file must not take that journal for its own.
    const AnsiString file = DatabaseFile();
    // Closed before the fork, because an SQLite connection must not be carried into a child
    // process.
    Connection->Close();
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        TADOConnection writer(nullptr);
        writer.SetConnectionString(VapordeckConnectionString(Folder.Path()));
        writer.Open();
        // Each insert outside a transaction is a commit of its own, so the journal collects many
        // of them.
        for (int i = 0; i < 300; ++i)
            writer.Execute("INSERT INTO KilnTable (Name, DeviceAdr, DeviceType, Active) VALUES ('Komora " +
                           IntToStr(i) + "', 11, 0, 1)");
        _exit(0);  // no close: the journal stays with its commits
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // The precondition of the whole test: with an empty journal, opening the foreign file would be
    // harmless and the refusal below would prove nothing.
    ASSERT_GT(std::filesystem::file_size(file + "-wal"), 0u);

    const AnsiString other = Folder.File("other.db");
    // The foreign database is made with the bare SQLite library, so it shares neither schema nor
    // settings with the connection under test.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(other.c_str(), &db), SQLITE_OK);
    // The recursive query counts from 1 to 50 and inserts one note for each number; the 50 is
    // checked again at the end.
    ASSERT_EQ(sqlite3_exec(db,
                           "CREATE TABLE Notes (Id INTEGER PRIMARY KEY, Text TEXT);"
                           "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 50) "
                           "INSERT INTO Notes (Text) SELECT 'note ' || i FROM n;",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    // Taken after the close, when the content is complete, and before the rename, so it is the
    // reference for what must remain unchanged.
    const std::string otherBytes = FileBytes(other);
    // The rename replaces the main file alone. The journal and the shared memory file of the
    // killed writer stay beside it under the matching names.
    std::filesystem::rename(other, file);

    try {
        Connection->Open();
        FAIL() << "another database was opened with the journal left beside it";
    } catch (const EDbEngineError& error) {
        EXPECT_NE(error.Message().find("malformed"), AnsiString::npos) << error.Message();
    }
    // A refused Open must end disconnected, or the next statement would run on a database that was
    // just rejected.
    EXPECT_FALSE(Connection->GetConnected());
    EXPECT_EQ(FileBytes(file), otherBytes) << "the journal was written into the other database";

    // Without the journal the other database is whole.
    std::filesystem::remove(file + "-wal");
    std::filesystem::remove(file + "-shm");
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    sqlite3_stmt* statement = nullptr;
    // Both answers come back as one text, the number of notes and the verdict of the integrity
    // check, so "50 ok" confirms content and structure together.
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT (SELECT count(*) FROM Notes) || ' ' || (SELECT integrity_check FROM pragma_integrity_check)", -1,
                                 &statement, nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_step(statement), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)), "50 ok");
    // The statement has to be finalized first, since sqlite3_close refuses to close a connection
    // that still has one.
    sqlite3_finalize(statement);
    sqlite3_close(db);
}

// Covers the quoting of awkward paths, the read mode, the way connection and dataset open and
// close each other, and an unknown provider.
TEST_F(ADOTest, ConnectionStringsAndModes)
{
    TScratchFolder folder;
    // A semicolon separates the entries of a connection string, and quotes delimit values. A
    // folder with both in its name works only if the path is quoted when the string is built and
    // unquoted when it is read.
    const AnsiString odd = folder.File("a;b 'c'");
    std::filesystem::create_directory(odd.c_str());
    CreateVapordeckDatabase(VapordeckDatabasePath(odd));

    TADOConnection connection(nullptr);
    connection.SetConnectionString(VapordeckConnectionString(odd) + ";Mode=Read;Persist Security Info=False");
    // The value read back equals the plain path, so the quoting is undone in full and the entries
    // appended after it were not swallowed.
    EXPECT_EQ(connection.ConnectionStringValue("Data Source"), VapordeckDatabasePath(odd));
    connection.Open();
    // The string is fixed while the connection is open, since a change would no longer describe
    // the database in use.
    EXPECT_THROW(connection.SetConnectionString(AnsiString("Data Source=x")), EDatabaseError);
    TADOTable kilns(nullptr);
    kilns.SetConnection(&connection);
    kilns.SetTableName("KilnTable");
    kilns.Open();
    // Mode=Read reaches the table: it reports itself as not modifiable and refuses Append at once
    // instead of failing at Post.
    EXPECT_FALSE(kilns.GetCanModify());
    EXPECT_THROW(kilns.Append(), EDatabaseError);

    // Closing the connection closes its datasets; opening a dataset opens the connection.
    connection.Close();
    EXPECT_FALSE(kilns.GetActive());
    kilns.Open();
    EXPECT_TRUE(connection.GetConnected());

    // The database file exists and is valid, so the refusal can come only from the provider's
    // name.
    TADOConnection unknown(nullptr);
    unknown.SetConnectionString(AnsiString("Provider=NoSuchEngine;Data Source=") + VapordeckDatabasePath(odd));
    EXPECT_THROW(unknown.Open(), EDatabaseError);
}

} // namespace
