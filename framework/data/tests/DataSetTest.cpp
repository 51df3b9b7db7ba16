// TDataSet on a real table: events in the framework's order, Abort inside events, navigation,
// fields and their conversions, lookups, bookmarks, data sources and data links.

#include "DataTestSupport.h"

#include <numeric>

namespace {

// Checks dataset behaviour against a real table that starts each test with three rows, Alpha, Beta
// and Gamma under keys 1 to 3. Tests drive the closed table dataset the fixture prepares, or
// queries of their own, then compare three views: the state and fields of the dataset, the events
// or link calls gathered in a list, and the stored row read back by separate SQL on the same
// connection. That last view tells a pending edit from a posted one. Handlers and declared fields
// are attached before Open, since opening already fires events and settles the fields.
class DataSetTest : public TDatabaseTest {
protected:
    // The base set-up runs first because the inserts need its Connection. Kilns is left closed so
    // that a test can still attach events, links or declared fields. Tests count on the insertion
    // order: Alpha is record 1 with KilnID 1, and the next insert gets key 4.
    void SetUp() override
    {
        TDatabaseTest::SetUp();
        for (const char* name : {"Alpha", "Beta", "Gamma"})
            Connection->Execute("INSERT INTO KilnTable (Name, DeviceAdr, DeviceType, Active) VALUES ('" +
                                AnsiString(name) + "', 12, 0, 1)");
        Kilns = new TADOTable(&Form);
        Kilns->SetName("ADOKilnTable");
        Kilns->SetConnection(Connection.get());
        Kilns->SetTableName("KilnTable");
    }

    // Every dataset event, and the data source's state changes, in the order they come.
    void LogEvents(TDataSet* dataSet)
    {
        // Builds one handler per event. The inner lambda keeps only the name pointer, which stays
        // valid because each name passed is a string literal.
        auto log = [this](const char* name) { return [this, name](TDataSet*) { Log.push_back(name); }; };
        dataSet->BeforeOpen = log("BeforeOpen");
        dataSet->AfterOpen = log("AfterOpen");
        dataSet->BeforeClose = log("BeforeClose");
        dataSet->AfterClose = log("AfterClose");
        dataSet->BeforeInsert = log("BeforeInsert");
        dataSet->AfterInsert = log("AfterInsert");
        dataSet->BeforeEdit = log("BeforeEdit");
        dataSet->AfterEdit = log("AfterEdit");
        dataSet->BeforePost = log("BeforePost");
        dataSet->AfterPost = log("AfterPost");
        dataSet->BeforeCancel = log("BeforeCancel");
        dataSet->AfterCancel = log("AfterCancel");
        dataSet->BeforeDelete = log("BeforeDelete");
        dataSet->AfterDelete = log("AfterDelete");
        dataSet->BeforeScroll = log("BeforeScroll");
        dataSet->AfterScroll = log("AfterScroll");
        dataSet->OnNewRecord = log("OnNewRecord");
        Source = new TDataSource(&Form);
        // The dataset is attached before OnStateChange is set, so attaching it cannot add an entry
        // to the log.
        Source->SetDataSet(dataSet);
        Source->OnStateChange = [this](TObject*) {
            // The state's numeric value is the index, so these names must stay in the order of the
            // dataset states.
            static const char* const names[] = {"Inactive", "Browse", "Edit", "Insert", "CalcFields"};
            Log.push_back(std::string("State:") + names[Source->GetState()]);
        };
    }

    // Hands over the log and leaves it empty, so each check sees only the events since the
    // previous one.
    std::vector<std::string> TakeLog() { return std::exchange(Log, {}); }

    // Reads the table with its own SQL instead of through Kilns, so an edit that is not yet posted
    // does not show here.
    AnsiString StoredName(int kilnId)
    {
        return Scalar("SELECT Name FROM KilnTable WHERE KilnID = " + IntToStr(kilnId)).AsString();
    }

    // Owns the datasets, sources and fields that tests create with new, which is why the tests
    // delete none of them.
    TComponent Form{nullptr};
    TADOTable* Kilns = nullptr;
    TDataSource* Source = nullptr;
    std::vector<std::string> Log;
};

using Events = std::vector<std::string>;

TEST_F(DataSetTest, EventsComeInTheFrameworksOrder)
{
    LogEvents(Kilns);
    Kilns->Open();
    // The state changes between the Before and After events. Opening ends with AfterScroll but has
    // no BeforeScroll, as there was no record to leave.
    EXPECT_EQ(TakeLog(), (Events{"BeforeOpen", "State:Browse", "AfterOpen", "AfterScroll"}));

    Kilns->Edit();
    Kilns->FieldByName("Name")->SetAsString("Alpha 2");
    Kilns->Post();
    EXPECT_EQ(TakeLog(), (Events{"BeforeEdit", "State:Edit", "AfterEdit", "BeforePost", "State:Browse", "AfterPost"}));

    Kilns->Edit();
    Kilns->Cancel();
    EXPECT_EQ(TakeLog(),
              (Events{"BeforeEdit", "State:Edit", "AfterEdit", "BeforeCancel", "State:Browse", "AfterCancel"}));

    Kilns->Append();
    // An append leaves the current record, so it scrolls too. OnNewRecord comes when the state is
    // already Insert but before AfterInsert, which is the moment to fill in defaults.
    EXPECT_EQ(TakeLog(), (Events{"BeforeInsert", "BeforeScroll", "State:Insert", "OnNewRecord", "AfterInsert",
                                 "AfterScroll"}));
    Kilns->Cancel();
    // Dropping the new record returns to Browse without scroll events, unlike the append that
    // began it.
    EXPECT_EQ(TakeLog(), (Events{"BeforeCancel", "State:Browse", "AfterCancel"}));

    // Scrolling away from a modified record posts it first.
    Kilns->Edit();
    Kilns->FieldByName("Name")->SetAsString("Alpha 3");
    Kilns->Next();
    EXPECT_EQ(TakeLog(), (Events{"BeforeEdit", "State:Edit", "AfterEdit", "BeforePost", "State:Browse", "AfterPost",
                                 "BeforeScroll", "AfterScroll"}));
    EXPECT_EQ(StoredName(1), "Alpha 3");

    // The cursor is on Beta after the Next above. The delete reports a scroll inside its own pair
    // of events, but no state change, since the dataset stays in Browse.
    Kilns->Delete();
    EXPECT_EQ(TakeLog(), (Events{"BeforeDelete", "BeforeScroll", "AfterDelete", "AfterScroll"}));
    Kilns->Close();
    EXPECT_EQ(TakeLog(), (Events{"BeforeClose", "State:Inactive", "AfterClose"}));
}

TEST_F(DataSetTest, AbortInBeforePostKeepsTheRecordUnpostedAndInEditState)
{
    Kilns->Open();
    Kilns->BeforePost = [](TDataSet*) { Abort(); };

    Kilns->Edit();
    Kilns->FieldByName("Name")->SetAsString("Changed");
    // The handler throws before anything is written, and Post lets the EAbort through. The field
    // keeps "Changed" while the table still holds "Alpha", so the user could go on editing or
    // cancel.
    EXPECT_THROW(Kilns->Post(), EAbort);
    EXPECT_EQ(Kilns->GetState(), dsEdit);
    EXPECT_EQ(Kilns->FieldByName("Name")->GetAsString(), "Changed");
    EXPECT_EQ(StoredName(1), "Alpha");
    Kilns->Cancel();
    EXPECT_EQ(Kilns->FieldByName("Name")->GetAsString(), "Alpha");

    Kilns->Insert();
    Kilns->FieldByName("Name")->SetAsString("Delta");
    EXPECT_THROW(Kilns->Post(), EAbort);
    EXPECT_EQ(Kilns->GetState(), dsInsert);
    EXPECT_EQ(Scalar("SELECT count(*) FROM KilnTable").AsInteger(), 3);

    // The same pending record is posted again without being entered anew, which shows that the
    // aborted attempts lost nothing.
    Kilns->BeforePost = nullptr;
    Kilns->Post();
    EXPECT_EQ(Kilns->GetState(), dsBrowse);
    EXPECT_EQ(Kilns->FieldByName("KilnID")->GetAsInteger(), 4) << "the engine's key is read back";
    // Active was not set for Delta, and the fixture's rows have 1 there, so false can only come
    // from the table's default.
    EXPECT_FALSE(Kilns->FieldByName("Active")->GetAsBoolean()) << "the column's default is read back";
    EXPECT_EQ(StoredName(4), "Delta");
}

TEST_F(DataSetTest, AbortInABeforeEventStopsThatOperation)
{
    Kilns->Open();
    Kilns->Next();
    Kilns->BeforeScroll = [](TDataSet*) { Abort(); };
    EXPECT_THROW(Kilns->Next(), EAbort);
    EXPECT_EQ(Kilns->GetRecNo(), 2);
    // This handler has to go before the later steps: Append fires BeforeScroll ahead of
    // OnNewRecord, so the abort would otherwise come from the wrong event.
    Kilns->BeforeScroll = nullptr;

    Kilns->BeforeDelete = [](TDataSet*) { Abort(); };
    EXPECT_THROW(Kilns->Delete(), EAbort);
    EXPECT_EQ(Kilns->RecordCount(), 3);
    EXPECT_EQ(Scalar("SELECT count(*) FROM KilnTable").AsInteger(), 3);

    Kilns->BeforeEdit = [](TDataSet*) { Abort(); };
    EXPECT_THROW(Kilns->Edit(), EAbort);
    EXPECT_EQ(Kilns->GetState(), dsBrowse);

    // OnNewRecord runs after the state has become Insert, so here the abort must undo a begun
    // insert: the dataset returns to Browse on record 2, where it stood. The BeforeEdit handler
    // can stay, as an append does not fire it.
    Kilns->OnNewRecord = [](TDataSet*) { Abort(); };
    EXPECT_THROW(Kilns->Append(), EAbort);
    EXPECT_EQ(Kilns->GetState(), dsBrowse);
    EXPECT_EQ(Kilns->GetRecNo(), 2);
}

TEST_F(DataSetTest, EngineErrorsOnPostReachOnPostError)
{
    // The UNIQUE column lets the engine itself refuse a post: the second 'A' passes the dataset's
    // checks and fails only in the table.
    Connection->Execute("CREATE TABLE Strict (ID INTEGER PRIMARY KEY, Code VARCHAR(10) NOT NULL UNIQUE)");
    Connection->Execute("INSERT INTO Strict (Code) VALUES ('A')");
    TADOTable strict(nullptr);
    strict.SetConnection(Connection.get());
    strict.SetTableName("Strict");
    strict.Open();

    int calls = 0;
    // Captured by reference, so the test can change the handler's answer between two posts of the
    // same record.
    TDataAction answer = daFail;
    strict.OnPostError = [&](TDataSet*, EDatabaseError& error, TDataAction& action) {
        ++calls;
        EXPECT_NE(error.Message().find("UNIQUE constraint failed"), AnsiString::npos) << error.Message();
        action = answer;
    };
    strict.Append();
    strict.FieldByName("Code")->SetAsString("A");
    EXPECT_THROW(strict.Post(), EDatabaseError);
    // daFail lets the engine's error out as EDatabaseError, while daAbort turns the same failure
    // into EAbort. Either way the record stays in dsInsert, so correcting Code to 'B' is enough to
    // post it.
    answer = daAbort;
    EXPECT_THROW(strict.Post(), EAbort);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(strict.GetState(), dsInsert);
    strict.FieldByName("Code")->SetAsString("B");
    strict.Post();
    EXPECT_EQ(strict.RecordCount(), 2);
}

TEST_F(DataSetTest, NavigationKeepsBofEofAndRecNo)
{
    Kilns->Open();
    EXPECT_TRUE(Kilns->Bof());
    EXPECT_FALSE(Kilns->Eof());
    EXPECT_EQ(Kilns->GetRecNo(), 1);
    // MoveBy returns the distance really moved. From record 1, a request for 5 gets only to record
    // 3, so it returns 2, sets Eof and stays on Gamma.
    EXPECT_EQ(Kilns->MoveBy(5), 2);
    EXPECT_TRUE(Kilns->Eof());
    EXPECT_EQ(Kilns->FieldByName("Name")->GetAsString(), "Gamma");
    EXPECT_EQ(Kilns->MoveBy(-1), -1);
    EXPECT_FALSE(Kilns->Eof());
    Kilns->First();
    Kilns->Prior();
    EXPECT_TRUE(Kilns->Bof());
    EXPECT_EQ(Kilns->GetRecNo(), 1);

    std::vector<AnsiString> names;
    // Eof becomes true only when a move tries to pass the last record, so the loop body still runs
    // for Gamma.
    for (Kilns->First(); !Kilns->Eof(); Kilns->Next())
        names.push_back(Kilns->FieldByName("Name")->GetAsString());
    EXPECT_EQ(names, (std::vector<AnsiString>{"Alpha", "Beta", "Gamma"}));
    Kilns->SetRecNo(2);
    EXPECT_EQ(Kilns->FieldByName("Name")->GetAsString(), "Beta");

    auto empty = Query("SELECT * FROM OperatorTable");
    empty->Open();
    EXPECT_TRUE(empty->IsEmpty());
    EXPECT_TRUE(empty->Bof() && empty->Eof());
    // Record numbers start at 1, and 0 means there is no current record. Fields still exist then
    // and read as null, but Delete has nothing to work on and throws.
    EXPECT_EQ(empty->GetRecNo(), 0);
    EXPECT_TRUE(empty->FieldByName("Name")->IsNull());
    EXPECT_THROW(empty->Delete(), EDatabaseError);
    empty->Edit();
    EXPECT_EQ(empty->GetState(), dsInsert) << "editing an empty dataset inserts";
    // The pending new record counts as a record, so the dataset is not empty until the cancel
    // takes it away.
    EXPECT_FALSE(empty->IsEmpty());
    empty->Cancel();
    EXPECT_TRUE(empty->IsEmpty());
    EXPECT_TRUE(empty->Bof() && empty->Eof());
}

TEST_F(DataSetTest, FieldByNameNamesTheMissingField)
{
    Kilns->Open();
    EXPECT_EQ(Kilns->FindField("nosuch"), nullptr);
    // Names match regardless of case, and both calls give the same field object. They differ for a
    // missing name: FindField returns null, FieldByName throws.
    EXPECT_EQ(Kilns->FindField("name"), Kilns->FieldByName("Name"));
    try {
        Kilns->FieldByName("Nosuch");
        // Reached only if nothing was thrown. The try block is used instead of EXPECT_THROW
        // because the message text is checked as well.
        FAIL();
    } catch (const EDatabaseError& error) {
        EXPECT_EQ(error.Message(), "ADOKilnTable: Field 'Nosuch' not found");
    }
    Kilns->Close();
    EXPECT_THROW(Kilns->FieldByName("Name"), EDatabaseError) << "fields go with the cursor";
}

TEST_F(DataSetTest, FieldsConvertAndRefuseWhatTheyCannotHold)
{
    Kilns->Open();
    Kilns->Edit();
    TField* name = Kilns->FieldByName("Name");
    TField* address = Kilns->FieldByName("DeviceAdr");
    TField* active = Kilns->FieldByName("Active");

    EXPECT_THROW(name->GetAsInteger(), EConvertError);
    // Blanks around a number are ignored, but "4x2" is refused as a whole rather than read as 4.
    address->SetAsString(" 42 ");
    EXPECT_EQ(address->GetAsInteger(), 42);
    EXPECT_THROW(address->SetAsString("4x2"), EConvertError);
    try {
        // 40000 is above 32767, the top of a 16-bit signed field. The check is made on assignment,
        // so the error comes here and not at Post.
        address->SetAsInteger(40000);
        FAIL();
    } catch (const EDatabaseError& error) {
        EXPECT_EQ(error.Message(),
                  "40000 is not a valid value for field 'DeviceAdr'. The allowed range is -32768 to 32767");
    }
    EXPECT_EQ(address->GetAsInteger(), 42) << "a refused value leaves the old one";
    EXPECT_THROW(Kilns->FieldByName("KilnID")->SetAsInteger(9), EDatabaseError) << "auto-increment is read-only";

    // Text is cut to the column's size in UTF-16 units, never inside a character.
    name->SetAsString(AnsiString(49, 'x') + "\xC5\xA1\xC5\xA1");
    // The text has 49 + 2 = 51 UTF-16 units, one more than fits, so the last character goes. Each
    // of the two final characters takes two bytes in UTF-8; a cut by bytes would have given
    // another result.
    EXPECT_EQ(name->GetAsString(), AnsiString(49, 'x') + "\xC5\xA1");
    name->SetAsWideString(u"\u0160abac");
    // The literal is split because a hex escape takes in every hex digit that follows, and a, b
    // and c are hex digits. The two bytes are the UTF-8 form of U+0160.
    EXPECT_EQ(name->GetAsString(), "\xC5\xA0" "abac");

    active->SetAsString("False");
    EXPECT_FALSE(active->GetAsBoolean());
    // The text for true comes first, then the text for false. Input is matched to them regardless
    // of case, while the display uses the spelling given here.
    static_cast<TBooleanField*>(active)->SetDisplayValues("Yes;No");
    active->SetAsString("yes");
    EXPECT_EQ(active->GetDisplayText(), "Yes");
    EXPECT_THROW(active->SetAsString("maybe"), EDatabaseError);

    address->Clear();
    EXPECT_TRUE(address->IsNull());
    EXPECT_EQ(address->GetAsString(), "");
    // A null reads as 0 or as empty text, so only IsNull tells it from a stored zero.
    EXPECT_EQ(address->GetAsInteger(), 0);
    Kilns->Post();
    EXPECT_TRUE(Scalar("SELECT DeviceAdr FROM KilnTable WHERE KilnID = 1").IsNull());
    EXPECT_EQ(Scalar("SELECT Active FROM KilnTable WHERE KilnID = 1").AsInteger(), 1);
    EXPECT_THROW(name->SetAsString("no edit state"), EDatabaseError);

    Kilns->Edit();
    // Required is checked by Post, not by Clear, so the field may be empty during the edit. The
    // failed post leaves the dataset in dsEdit.
    name->SetRequired(true);
    name->Clear();
    try {
        Kilns->Post();
        FAIL();
    } catch (const EDatabaseError& error) {
        EXPECT_EQ(error.Message(), "Field 'Name' must have a value");
    }
    EXPECT_EQ(Kilns->GetState(), dsEdit);
    Kilns->Cancel();
}

TEST_F(DataSetTest, DateTimeFieldsShowTheirDisplayFormatAndStoreIsoText)
{
    const TDateTime when = EncodeDate(2026, 5, 4) + EncodeTime(7, 8, 9, 250);
    Connection->Execute("INSERT INTO MeasurmentTable (ChargeID, Time, Ta) VALUES (1, '" + DateTimeToIsoText(when) +
                        "', 21.5)");
    // Plain SQL puts in text that is no date. The query's order by key makes it the second record,
    // reached by the Next at the end.
    Connection->Execute("INSERT INTO MeasurmentTable (ChargeID, Time, Ta) VALUES (1, 'garbage', 1)");
    auto query = Query("SELECT * FROM MeasurmentTable ORDER BY MeasureID");
    query->Open();
    auto* time = static_cast<TDateTimeField*>(query->FieldByName("Time"));
    time->SetDisplayFormat("dd/mm/yy hh:mm:ss");
    // In this format mm is the month after dd and the minutes after hh: 05 and 08 here. The 250
    // milliseconds are not shown, but the next check finds them still in the value.
    EXPECT_EQ(time->GetDisplayText(), "04/05/26 07:08:09");
    EXPECT_DOUBLE_EQ(time->GetAsDateTime(), when);
    auto* air = static_cast<TFloatField*>(query->FieldByName("Ta"));
    air->SetDisplayFormat("0.00");
    EXPECT_EQ(air->GetDisplayText(), "21.50");
    // The display format affects GetDisplayText only; GetAsString gives the plain number.
    EXPECT_EQ(air->GetAsString(), "21.5");

    query->Edit();
    // Input need not follow the display format. The missing seconds become zero, and the stored
    // text always carries seconds and milliseconds.
    time->SetAsString("2026-05-04 07:08");
    query->Post();
    EXPECT_EQ(Scalar("SELECT Time FROM MeasurmentTable WHERE MeasureID = 1").AsString(), "2026-05-04 07:08:00.000");

    query->Next();
    EXPECT_THROW(time->GetAsDateTime(), EConvertError) << "corrupt stored text is reported, not guessed";
}

TEST_F(DataSetTest, ALookupFieldShowsTheLookedUpText)
{
    Connection->Execute("INSERT INTO ChargeTable (KilnID, Channel) VALUES (2, 1)");
    // No kiln has key 99, so this charge tests a lookup that finds no row.
    Connection->Execute("INSERT INTO ChargeTable (KilnID, Channel) VALUES (99, 1)");

    auto* kilnQuery = new TADOQuery(&Form);
    kilnQuery->SetConnection(Connection.get());
    kilnQuery->GetSQL()->SetText("SELECT * FROM KilnTable;");
    auto* charges = new TADOQuery(&Form);
    charges->SetConnection(Connection.get());
    charges->GetSQL()->SetText("SELECT * FROM ChargeTable ORDER BY ChargeID");
    // Fields attached before Open are used in place of generated ones, so the query's other
    // columns, such as Channel, get no field. The lookup reads KilnID from this dataset, so that
    // field has to be declared too.
    auto* chargeId = new TAutoIncField(&Form);
    chargeId->SetFieldName("ChargeID");
    chargeId->SetDataSet(charges);
    auto* kilnId = new TSmallintField(&Form);
    kilnId->SetFieldName("KilnID");
    kilnId->SetDataSet(charges);
    auto* comment = new TWideStringField(&Form);
    comment->SetFieldName("Comment");
    comment->SetSize(50);
    comment->SetDataSet(charges);
    auto* kilnName = new TStringField(&Form);
    kilnName->SetFieldName("KilnName");
    kilnName->SetFieldKind(fkLookup);
    kilnName->SetLookupDataSet(kilnQuery);
    // KeyFields names the field in charges, LookupKeyFields its counterpart in kilnQuery, and
    // LookupResultField the column to show. For the first charge, KilnID 2 finds the kiln with key
    // 2 and shows "Beta".
    kilnName->SetKeyFields("KilnID");
    kilnName->SetLookupKeyFields("KilnID");
    kilnName->SetLookupResultField("Name");
    kilnName->SetDataSet(charges);

    charges->Open();
    EXPECT_TRUE(kilnQuery->GetActive()) << "opening the dataset opens its lookup source";
    EXPECT_EQ(charges->GetFieldCount(), 4) << "declared fields only";
    EXPECT_EQ(kilnName->GetDisplayText(), "Beta");
    charges->Next();
    EXPECT_EQ(kilnName->GetDisplayText(), "") << "a kiln that is gone";
    EXPECT_THROW(kilnName->SetAsString("x"), EDatabaseError);

    // The query over one table is editable by its key: the comment goes to the table.
    charges->First();
    charges->Edit();
    kilnId->SetAsInteger(3);
    // The lookup uses the value in the edit, before anything is posted.
    EXPECT_EQ(kilnName->GetDisplayText(), "Gamma") << "follows the edited key";
    comment->SetAsString("Beech, 40 mm");
    charges->Post();
    EXPECT_EQ(Scalar("SELECT Comment || '/' || KilnID FROM ChargeTable WHERE ChargeID = 1").AsString(),
              "Beech, 40 mm/3");
}

TEST_F(DataSetTest, LocateLookupAndBookmarks)
{
    Kilns->Open();
    // Without options the match is exact, case included. loCaseInsensitive relaxes the case, and
    // loPartialKey accepts the beginning of a value, so "Gam" finds Gamma.
    EXPECT_FALSE(Kilns->Locate("Name", "beta"));
    EXPECT_TRUE(Kilns->Locate("Name", "beta", {loCaseInsensitive}));
    EXPECT_EQ(Kilns->GetRecNo(), 2);
    EXPECT_TRUE(Kilns->Locate("Name", "Gam", {loPartialKey}));
    EXPECT_EQ(Kilns->GetRecNo(), 3);
    // Field names are separated by semicolons and paired in order with the values. All three kilns
    // have DeviceType 0, so the name decides and record 1 is found.
    EXPECT_TRUE(Kilns->Locate("DeviceType;Name", TDbValues{0, "Alpha"}));
    EXPECT_EQ(Kilns->GetRecNo(), 1);
    // A value that cannot be turned into the field's type counts as not found; it does not throw.
    EXPECT_FALSE(Kilns->Locate("KilnID", "not a number"));
    EXPECT_EQ(Kilns->GetRecNo(), 1) << "a failed Locate does not move";

    EXPECT_EQ(Kilns->Lookup("KilnID", 3, "Name").AsString(), "Gamma");
    EXPECT_TRUE(Kilns->Lookup("KilnID", 7, "Name").IsNull());
    EXPECT_EQ(Kilns->GetRecNo(), 1) << "Lookup does not move";

    Kilns->Last();
    TBookmark gamma = Kilns->GetBookmark();
    Kilns->First();
    TBookmark alpha = Kilns->GetBookmark();
    Kilns->Delete();
    EXPECT_FALSE(Kilns->BookmarkValid(alpha));
    // Deleting Alpha moves Gamma from record 3 to record 2, yet its bookmark still leads to it. A
    // bookmark belongs to the record, not to its position.
    EXPECT_TRUE(Kilns->BookmarkValid(gamma));
    Kilns->GotoBookmark(gamma);
    EXPECT_EQ(Kilns->FieldByName("Name")->GetAsString(), "Gamma");
    EXPECT_THROW(Kilns->GotoBookmark(alpha), EDatabaseError);
    Kilns->FreeBookmark(gamma);
    EXPECT_TRUE(gamma.IsNull());
}

TEST_F(DataSetTest, CalculatedFieldsAreFilledByOnCalcFields)
{
    auto* name = new TWideStringField(&Form);
    name->SetFieldName("Name");
    name->SetDataSet(Kilns);
    // With declared fields no others are made, so DeviceAdr must be declared for the handler to
    // find it.
    auto* address = new TSmallintField(&Form);
    address->SetFieldName("DeviceAdr");
    address->SetDataSet(Kilns);
    auto* tens = new TIntegerField(&Form);
    tens->SetFieldName("Tens");
    tens->SetFieldKind(fkCalculated);
    tens->SetDataSet(Kilns);
    int calls = 0;
    Kilns->OnCalcFields = [&](TDataSet* dataSet) {
        ++calls;
        // While the handler runs the dataset is in its own state, dsCalcFields, and that is when
        // the calculated field accepts a value.
        EXPECT_EQ(dataSet->GetState(), dsCalcFields);
        dataSet->FieldByName("Tens")->SetAsInteger(dataSet->FieldByName("DeviceAdr")->GetAsInteger() / 10);
    };
    Kilns->Open();
    // Integer division: 12 / 10 gives 1, and after the edit 57 / 10 gives 5. Setting DeviceAdr
    // brings the new result at once, and the cancel brings back 1.
    EXPECT_EQ(tens->GetAsInteger(), 1);
    Kilns->Edit();
    address->SetAsInteger(57);
    EXPECT_EQ(tens->GetAsInteger(), 5);
    EXPECT_THROW(tens->SetAsInteger(3), EDatabaseError) << "only OnCalcFields writes it";
    Kilns->Cancel();
    EXPECT_EQ(tens->GetAsInteger(), 1);
    // Only that the handler ran is checked, since how often the dataset recalculates is not part
    // of what is promised.
    EXPECT_GT(calls, 0);
}

TEST_F(DataSetTest, RefreshStaysOnTheCurrentRecord)
{
    Kilns->Open();
    Kilns->Locate("Name", "Beta");
    // These changes go past the dataset, which learns of them only at Refresh. Beta then moves
    // from record 2 to record 1 and must still be the current one.
    Connection->Execute("DELETE FROM KilnTable WHERE Name = 'Alpha'");
    Connection->Execute("UPDATE KilnTable SET Location = 'Hall 2' WHERE Name = 'Beta'");
    Kilns->Refresh();
    EXPECT_EQ(Kilns->RecordCount(), 2);
    EXPECT_EQ(Kilns->FieldByName("Name")->GetAsString(), "Beta");
    EXPECT_EQ(Kilns->FieldByName("Location")->GetAsString(), "Hall 2");
    Kilns->Requery();
    EXPECT_EQ(Kilns->GetRecNo(), 1);

    // Another writer removed the record being edited: the post says so and keeps the edit.
    Kilns->Edit();
    Kilns->FieldByName("Location")->SetAsString("Yard");
    // The row disappears during the edit, so the post has no row left to update.
    Connection->Execute("DELETE FROM KilnTable");
    EXPECT_THROW(Kilns->Post(), EDatabaseError);
    EXPECT_EQ(Kilns->GetState(), dsEdit);
}

// A data link that records what it is told.
class TRecordingLink : public TDataLink {
public:
    std::vector<std::string> Calls;
    // Optional. Lets a test write a field in the middle of a post, as an edit control with unsaved
    // text would.
    std::function<void()> OnUpdateData;

protected:
    void ActiveChanged() override { Calls.push_back(GetActive() ? "Active" : "Inactive"); }
    void EditingChanged() override { Calls.push_back(GetEditing() ? "Editing" : "NotEditing"); }
    void DataSetChanged() override { Calls.push_back("DataSetChanged"); }
    void DataSetScrolled(int distance) override { Calls.push_back("Scrolled" + std::to_string(distance)); }
    // A null field means that the whole record may have changed; otherwise only the named field
    // did.
    void RecordChanged(TField* field) override
    {
        Calls.push_back(field != nullptr ? "RecordChanged:" + field->GetFieldName() : "RecordChanged");
    }
    void UpdateData() override
    {
        // Noted before the callback runs, so that anything the callback sets off is listed after
        // it.
        Calls.push_back("UpdateData");
        if (OnUpdateData)
            OnUpdateData();
    }
};

TEST_F(DataSetTest, DataLinksFollowTheDataSet)
{
    auto* source = new TDataSource(&Form);
    source->SetDataSet(Kilns);
    std::vector<std::string> sourceCalls;
    source->OnDataChange = [&](TObject*, TField* field) {
        sourceCalls.push_back(field != nullptr ? "DataChange:" + field->GetFieldName() : "DataChange");
    };
    source->OnUpdateData = [&](TObject*) { sourceCalls.push_back("UpdateData"); };
    TRecordingLink link;
    // Linked while Kilns is closed, so the opening itself is recorded. The link is a local object
    // and goes at the end of the test, before the source that Form owns.
    link.SetDataSource(source);

    Kilns->Open();
    EXPECT_EQ(std::exchange(link.Calls, {}), (Events{"Active"}));
    EXPECT_EQ(std::exchange(sourceCalls, {}), (Events{"DataChange"})) << "the source tells of the opened data";
    Kilns->Next();
    EXPECT_EQ(std::exchange(link.Calls, {}), (Events{"Scrolled1"})) << "a one-record window moves with the cursor";

    // The control edits through the link; posting asks it for its pending value first.
    link.OnUpdateData = [&] { Kilns->FieldByName("Location")->SetAsString("Kiln hall"); };
    EXPECT_TRUE(link.Edit());
    EXPECT_EQ(std::exchange(link.Calls, {}), (Events{"Editing", "RecordChanged"}));
    Kilns->Post();
    // UpdateData comes while the dataset is still editing, so the callback can write Location and
    // the value goes out with this post. That write brings no RecordChanged call of its own.
    EXPECT_EQ(std::exchange(link.Calls, {}),
              (Events{"UpdateData", "NotEditing", "DataSetChanged"}));
    EXPECT_EQ(Scalar("SELECT Location FROM KilnTable WHERE KilnID = 2").AsString(), "Kiln hall");
    link.OnUpdateData = nullptr;
    sourceCalls.clear();
    Kilns->Edit();
    Kilns->FieldByName("Name")->SetAsString("B");
    // Starting the edit reports a change without a field; the assignment then names the one field
    // it changed.
    EXPECT_EQ(sourceCalls, (Events{"DataChange", "DataChange:Name"}));
    Kilns->Cancel();

    // Disabled controls hear nothing until they are enabled again, then one change.
    link.Calls.clear();
    Kilns->DisableControls();
    Kilns->First();
    Kilns->Next();
    Kilns->Edit();
    Kilns->Cancel();
    EXPECT_TRUE(link.Calls.empty());
    Kilns->EnableControls();
    // Two moves, an edit and a cancel are summed up in a single DataSetChanged, so a control must
    // reread everything it shows and not count on Scrolled distances.
    EXPECT_EQ(link.Calls, (Events{"DataSetChanged"}));

    // AutoEdit off: the link cannot start editing.
    source->SetAutoEdit(false);
    // A refused edit is reported by the return value, not by an exception, and leaves the dataset
    // in Browse.
    EXPECT_FALSE(link.Edit());
    EXPECT_EQ(Kilns->GetState(), dsBrowse);
    source->SetAutoEdit(true);

    Kilns->Close();
    EXPECT_FALSE(link.GetActive());
}

TEST_F(DataSetTest, ALinkWindowShowsSeveralRecords)
{
    Connection->Execute("INSERT INTO KilnTable (Name) VALUES ('Delta')");
    Connection->Execute("INSERT INTO KilnTable (Name) VALUES ('Epsilon')");
    auto* source = new TDataSource(&Form);
    source->SetDataSet(Kilns);
    TRecordingLink link;
    link.SetDataSource(source);
    // Sets how many records the link shows at once. With five kilns and a window of three, Last
    // puts records 3 to 5 in the window and the current one in its bottom row, 2.
    link.SetBufferCount(3);
    Kilns->Open();
    EXPECT_EQ(link.GetRecordCount(), 3);
    EXPECT_EQ(link.GetActiveRecord(), 0);
    Kilns->Last();
    EXPECT_EQ(link.GetActiveRecord(), 2);

    // A grid paints each row of its window by pointing the link at it.
    std::vector<AnsiString> rows;
    for (int row = 0; row < link.GetRecordCount(); ++row) {
        // Fields now read from this row of the window, although the dataset's own cursor has not
        // been moved.
        link.SetActiveRecord(row);
        rows.push_back(Kilns->FieldByName("Name")->GetAsString());
    }
    // Row 2 holds the current record. Without going back to it, the fields would go on reading
    // whichever row was set last.
    link.SetActiveRecord(2);
    EXPECT_EQ(rows, (std::vector<AnsiString>{"Gamma", "Delta", "Epsilon"}));
    EXPECT_EQ(Kilns->FieldByName("Name")->GetAsString(), "Epsilon");

    // An inserted record takes its place in the window while it is edited.
    Kilns->First();
    Kilns->Insert();
    Kilns->FieldByName("Name")->SetAsString("New");
    // The window was Alpha, Beta, Gamma. The new record goes in before Alpha and pushes Gamma out,
    // so the count stays 3 and Alpha moves to row 1.
    EXPECT_EQ(link.GetRecordCount(), 3);
    EXPECT_EQ(link.GetActiveRecord(), 0);
    link.SetActiveRecord(1);
    EXPECT_EQ(Kilns->FieldByName("Name")->GetAsString(), "Alpha");
    // Pointing the link at Alpha did not disturb the pending record: back on row 0, the unposted
    // name can still be read.
    link.SetActiveRecord(0);
    EXPECT_EQ(Kilns->FieldByName("Name")->GetAsString(), "New");
    Kilns->Cancel();
}

} // namespace
