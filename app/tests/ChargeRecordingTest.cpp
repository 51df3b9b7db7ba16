// Charge recording on the test clock: a chamber that starts opens one charge, is measured 10 s later
// and then every 70 s while it runs and its panel is online, and is finished at the first tick after
// it stops; everything lands in the database file.

#include "app/ChargeRecording.h"
#include "language/Ulanguage.h"
#include "bus/BusTexts.h"
#include "bus/Kv11.h"
#include "bus/Kv14.h"
#include "framework/core/SysUtils.h"
#include "framework/core/TextCodec.h"
#include "framework/system/TestClock.h"
#include "framework/system/Timers.h"
#include "framework/testing/FileRights.h"

#include "AppTestSupport.h"

#include <sqlite3.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>

namespace {

constexpr int KilnID = 5;
constexpr int OperatorID = 3;
constexpr Cardinal Tick = 10000;

struct TChargeRow {
    int ChargeID;
    int OperatorID;
    int KilnID;
    int Channel;
    bool Complete;
    TDateTime StartTime;
    TDateTime EndTime;  // 0 while open
};

struct TMeasurementRow {
    int ChargeID;
    TDateTime Time;
    double Ta, Ts, Td;
};

class ChargeRecordingTest : public TAppDatabaseTest {
protected:
    void SetUp() override
    {
        TAppDatabaseTest::SetUp();
        Clock = std::make_unique<TTestClock>();
    }

    void TearDown() override
    {
        Timer.reset();
        Clock.reset();
        TAppDatabaseTest::TearDown();
    }

    // The window's database timer: every 10 s, the recorder's tick for the panel.
    void StartTimer(TChargeRecorder& recorder, TBelvoDevice& panel)
    {
        Timer = std::make_unique<TTimer>(nullptr);
        Timer->SetInterval(Tick);
        Timer->SetOnTimer([&recorder, &panel](TObject*) { recorder.Tick(&panel, OperatorID); });
    }

    static void Run(TKV14& panel, int index, float air, float setPoint, float wood)
    {
        panel.FChamberActive[index] = 1;
        panel.FRunning[index] = 1;
        panel.FAmbientTemperature[index] = air;
        panel.FSetPoint[index] = setPoint;
        panel.FWoodTemperature[index] = wood;
    }

    // The rows as another program finds them in the file: a connection of its own.
    std::vector<TChargeRow> Charges()
    {
        TADOConnection connection(nullptr);
        connection.SetConnectionString(VapordeckConnectionString(FolderName()));
        connection.Open();
        TADOQuery query(nullptr);
        query.SetConnection(&connection);
        query.GetSQL()->SetText("SELECT * FROM ChargeTable ORDER BY ChargeID");
        query.Open();
        std::vector<TChargeRow> rows;
        for (; !query.Eof(); query.Next()) {
            rows.push_back({query.FieldByName("ChargeID")->GetAsInteger(), query.FieldByName("OperatorID")->GetAsInteger(),
                            query.FieldByName("KilnID")->GetAsInteger(), query.FieldByName("Channel")->GetAsInteger(),
                            query.FieldByName("Complete")->GetAsBoolean(),
                            query.FieldByName("StartTime")->GetAsDateTime(),
                            query.FieldByName("EndTime")->IsNull() ? 0.0 : query.FieldByName("EndTime")->GetAsDateTime()});
        }
        return rows;
    }

    std::vector<TMeasurementRow> Measurements()
    {
        TADOConnection connection(nullptr);
        connection.SetConnectionString(VapordeckConnectionString(FolderName()));
        connection.Open();
        TADOQuery query(nullptr);
        query.SetConnection(&connection);
        query.GetSQL()->SetText("SELECT * FROM MeasurmentTable ORDER BY MeasureID");
        query.Open();
        std::vector<TMeasurementRow> rows;
        for (; !query.Eof(); query.Next()) {
            rows.push_back({query.FieldByName("ChargeID")->GetAsInteger(), query.FieldByName("Time")->GetAsDateTime(),
                            query.FieldByName("Ta")->GetAsFloat(), query.FieldByName("Ts")->GetAsFloat(),
                            query.FieldByName("Td")->GetAsFloat()});
        }
        return rows;
    }

    // Seconds since the clock was installed, of a stored time.
    double SecondsOf(TDateTime time) const { return std::round((time - Start) * 86400.0); }

    std::unique_ptr<TTestClock> Clock;
    TDateTime Start = 46023.0 + 8.0 / 24.0;
    std::unique_ptr<TTimer> Timer;
    TMessageRecorder Messages;
};

TEST_F(ChargeRecordingTest, AChamberRunOpensOneChargeMeasuresEverySeventyAndEndsWithoutALastMeasurement)
{
    TKV14 panel(nullptr, 1, 2, 4);
    panel.FState = dsOnline;
    TChargeRecorder recorder(KilnID, 4);
    StartTimer(recorder, panel);

    Clock->Advance(Tick);  // t=10: nothing runs
    EXPECT_TRUE(Charges().empty());

    Run(panel, 0, 61.5f, 70.0f, 40.25f);
    Clock->Advance(Tick);  // t=20: the charge opens
    std::vector<TChargeRow> charges = Charges();
    ASSERT_EQ(charges.size(), 1u);
    EXPECT_EQ(charges[0].OperatorID, OperatorID);
    EXPECT_EQ(charges[0].KilnID, KilnID);
    EXPECT_EQ(charges[0].Channel, 1);
    EXPECT_FALSE(charges[0].Complete);
    EXPECT_EQ(SecondsOf(charges[0].StartTime), 20);
    EXPECT_EQ(charges[0].EndTime, 0.0);
    EXPECT_TRUE(Measurements().empty());

    Clock->Advance(Tick);  // t=30: first measurement
    Clock->Advance(7 * Tick);  // t=100: second
    panel.FAmbientTemperature[0] = 65.0f;
    Clock->Advance(7 * Tick);  // t=170: third
    Clock->Advance(2 * Tick);  // t=190
    panel.FRunning[0] = 0;
    Clock->Advance(Tick);  // t=200: finished, no last measurement

    const std::vector<TMeasurementRow> measurements = Measurements();
    ASSERT_EQ(measurements.size(), 3u);
    const double expectedSeconds[] = {30, 100, 170};
    for (size_t i = 0; i < measurements.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(measurements[i].ChargeID, charges[0].ChargeID);
        EXPECT_EQ(SecondsOf(measurements[i].Time), expectedSeconds[i]);
        EXPECT_DOUBLE_EQ(measurements[i].Ts, 70.0);
        EXPECT_DOUBLE_EQ(measurements[i].Td, 40.25);
    }
    EXPECT_DOUBLE_EQ(measurements[0].Ta, 61.5);
    EXPECT_DOUBLE_EQ(measurements[2].Ta, 65.0);

    charges = Charges();
    ASSERT_EQ(charges.size(), 1u);
    EXPECT_TRUE(charges[0].Complete);
    EXPECT_EQ(SecondsOf(charges[0].EndTime), 200);

    Clock->Advance(3 * Tick);  // stopped: nothing more
    EXPECT_EQ(Charges().size(), 1u);
    EXPECT_EQ(Measurements().size(), 3u);
    EXPECT_TRUE(Messages.Shown.empty());
}

TEST_F(ChargeRecordingTest, NothingIsRecordedWhileThePanelIsNotOnline)
{
    TKV14 panel(nullptr, 1, 2, 4);
    TChargeRecorder recorder(KilnID, 4);
    StartTimer(recorder, panel);
    Run(panel, 0, 50, 60, 30);

    // A charge left open by an earlier run is neither fed nor finished meanwhile.
    TParameters parameters;
    parameters.CreateParameter("kiln", ftInteger, pdInput, 0, TDbValue(KilnID));
    Execute("INSERT INTO ChargeTable (OperatorID, KilnID, Channel, Complete) VALUES (1, :kiln, 2, 0)", parameters);

    for (DeviceState state : {dsIdentify, dsReadAll, dsDeclined}) {
        SCOPED_TRACE(int(state));
        panel.FState = state;
        Clock->Advance(10 * Tick);
        EXPECT_EQ(recorder.FDatabaseTick, 0);
    }
    ASSERT_EQ(Charges().size(), 1u);
    EXPECT_FALSE(Charges()[0].Complete);
    EXPECT_TRUE(Measurements().empty());

    // Online: chamber 1 opens, the stale charge of chamber 2 (not running) is finished.
    panel.FState = dsOnline;
    Clock->Advance(Tick);
    const std::vector<TChargeRow> charges = Charges();
    ASSERT_EQ(charges.size(), 2u);
    EXPECT_TRUE(charges[0].Complete);
    EXPECT_EQ(charges[1].Channel, 1);
    EXPECT_FALSE(charges[1].Complete);
}

TEST_F(ChargeRecordingTest, ChambersOfOneWindowShareTheMeasurementTicks)
{
    TKV14 panel(nullptr, 1, 2, 4);
    panel.FState = dsOnline;
    TChargeRecorder recorder(KilnID, 4);
    StartTimer(recorder, panel);
    Run(panel, 0, 50, 60, 30);
    Run(panel, 2, 51, 61, 31);
    panel.FChamberActive[1] = 1;  // active but not running: idle
    panel.FRunning[3] = 1;        // running but not active: idle

    Clock->Advance(Tick);
    Clock->Advance(Tick);
    Clock->Advance(7 * Tick);

    const std::vector<TChargeRow> charges = Charges();
    ASSERT_EQ(charges.size(), 2u);
    EXPECT_EQ(charges[0].Channel, 1);
    EXPECT_EQ(charges[1].Channel, 3);
    const std::vector<TMeasurementRow> measurements = Measurements();
    ASSERT_EQ(measurements.size(), 4u);
    EXPECT_EQ(measurements[0].Time, measurements[1].Time);
    EXPECT_EQ(measurements[2].Time, measurements[3].Time);
    EXPECT_DOUBLE_EQ(measurements[1].Ta, 51.0);
}

TEST_F(ChargeRecordingTest, ASingleChamberKilnRecordsChannelOne)
{
    TKV11 panel(nullptr, 0, 7, 1);
    panel.FState = dsOnline;
    panel.FRunning = 1;
    panel.FAmbientTemperature = 80;
    panel.FSetPoint = 90;
    panel.FWoodTemperature = 55;
    TChargeRecorder recorder(KilnID, 1);
    StartTimer(recorder, panel);

    Clock->Advance(2 * Tick);

    const std::vector<TChargeRow> charges = Charges();
    ASSERT_EQ(charges.size(), 1u);
    EXPECT_EQ(charges[0].Channel, 1);
    const std::vector<TMeasurementRow> measurements = Measurements();
    ASSERT_EQ(measurements.size(), 1u);
    EXPECT_DOUBLE_EQ(measurements[0].Ta, 80.0);
    EXPECT_DOUBLE_EQ(measurements[0].Ts, 90.0);
    EXPECT_DOUBLE_EQ(measurements[0].Td, 55.0);
}

TEST_F(ChargeRecordingTest, ANewWindowCarriesOnWithTheOpenCharge)
{
    TKV14 panel(nullptr, 1, 2, 4);
    panel.FState = dsOnline;
    Run(panel, 0, 50, 60, 30);
    {
        TChargeRecorder first(KilnID, 4);
        StartTimer(first, panel);
        Clock->Advance(2 * Tick);
        Timer.reset();
    }
    TChargeRecorder second(KilnID, 4);
    StartTimer(second, panel);
    Clock->Advance(7 * Tick);

    ASSERT_EQ(Charges().size(), 1u);
    EXPECT_EQ(Measurements().size(), 2u);
    EXPECT_EQ(Measurements()[1].ChargeID, Charges()[0].ChargeID);
}

TEST_F(ChargeRecordingTest, AFailingDatabaseIsReportedOnceWhileItsMessageIsOpenAndRetried)
{
    TKV11 panel(nullptr, 0, 7, 1);
    panel.FState = dsOnline;
    panel.FRunning = 1;
    TChargeRecorder recorder(KilnID, 1);
    StartTimer(recorder, panel);

    Execute("ALTER TABLE ChargeTable RENAME TO ChargeTableAway");
    // While the message is open the timers go on (three more failing ticks).
    Messages.WhileShown = [this] {
        Messages.WhileShown = nullptr;
        Clock->Advance(3 * Tick);
    };
    Clock->Advance(Tick);

    ASSERT_EQ(Messages.Shown.size(), 1u);
    EXPECT_EQ(Messages.Shown[0].Text.rfind(MessageText(StrDBUnaccesible + u" - "), 0), 0u);
    EXPECT_EQ(Messages.Shown[0].Type, mtError);
    EXPECT_EQ(recorder.FSuppressedMessages, 3);
    EXPECT_FALSE(DataModule1->ADOUncompleteChargeQuery->GetActive());

    // Repaired: the next tick opens the charge, and says once that recording goes on.
    Execute("ALTER TABLE ChargeTableAway RENAME TO ChargeTable");
    Clock->Advance(Tick);
    EXPECT_EQ(Charges().size(), 1u);
    ASSERT_EQ(Messages.Shown.size(), 2u);
    EXPECT_EQ(Messages.Shown[1].Text, MessageText(StrDBRecordingResumed));
    EXPECT_EQ(Messages.Shown[1].Type, mtInformation);
}

TEST_F(ChargeRecordingTest, RecordingResumedWhileTheFailureIsStillOpenIsShownOnceItIsClosed)
{
    // The database serves again while the operator has not closed the failure yet; the tick that
    // finds it so is the same window's, or another window's.
    for (int windows : {1, 2}) {
        SCOPED_TRACE(windows);
        TKV11 panels[2] = {{nullptr, 0, 7, 1}, {nullptr, 0, 8, 1}};
        std::vector<std::unique_ptr<TChargeRecorder>> recorders;
        std::vector<std::unique_ptr<TTimer>> timers;
        for (int i = 0; i < windows; ++i) {
            panels[i].FState = dsOnline;
            panels[i].FRunning = 1;
            recorders.push_back(std::make_unique<TChargeRecorder>(KilnID + i, 1));
            timers.push_back(std::make_unique<TTimer>(nullptr));
            timers.back()->SetInterval(Tick);
            timers.back()->SetOnTimer([recorder = recorders.back().get(), panel = &panels[i]](TObject*) {
                recorder->Tick(panel, OperatorID);
            });
        }
        Execute("ALTER TABLE ChargeTable RENAME TO ChargeTableAway");
        std::vector<std::pair<WideString, int>> shown;   // text, boxes open at once
        int open = 0;
        AppMessageDlg = [&](const WideString& text, TMsgDlgType, TMsgDlgButtons) {
            shown.emplace_back(text, ++open);
            if (shown.size() == 1) {
                Execute("ALTER TABLE ChargeTableAway RENAME TO ChargeTable");
                Clock->Advance(2 * Tick);
            }
            --open;
            return int(mrOk);
        };
        Clock->Advance(Tick);
        AppMessageDlg = nullptr;
        ASSERT_EQ(shown.size(), 2u) << "the second message was lost";
        EXPECT_EQ(shown[0].first.rfind(MessageText(StrDBUnaccesible + u" - "), 0), 0u);
        EXPECT_EQ(shown[1], std::make_pair(MessageText(StrDBRecordingResumed), 1)) << "shown over the first";
        EXPECT_EQ(Charges().size(), static_cast<size_t>(windows));
        Execute("DELETE FROM ChargeTable");
    }
}

TEST_F(ChargeRecordingTest, AReadOnlyDatabaseIsReportedOnceForEveryWindowUntilItServesAgain)
{
    // Three windows tick on a file that can be read but not written: one message, with a real line
    // break, not one a tick; once a write succeeds again, one line that recording goes on.
    SetActiveLanguage(0);
    TKV11 panels[3] = {{nullptr, 0, 7, 1}, {nullptr, 0, 8, 1}, {nullptr, 0, 9, 1}};
    std::vector<std::unique_ptr<TChargeRecorder>> recorders;
    std::vector<std::unique_ptr<TTimer>> timers;
    for (int i = 0; i < 3; ++i) {
        panels[i].FState = dsOnline;
        panels[i].FRunning = 1;
        recorders.push_back(std::make_unique<TChargeRecorder>(KilnID + i, 1));
        timers.push_back(std::make_unique<TTimer>(nullptr));
        timers.back()->SetInterval(Tick);
        timers.back()->SetOnTimer([recorder = recorders.back().get(), panel = &panels[i]](TObject*) {
            recorder->Tick(panel, OperatorID);
        });
    }
    // The program met the file read-only: its connection was made while the file could not be written.
    const TFileRightsObeyed ordinaryUser;
    const AnsiString file = VapordeckDatabasePath(FolderName());
    SetFileWritable(file, false);
    DataModule1->ConnectTo(FolderName());
    Clock->Advance(6 * 60 * Tick / 10);  // six minutes
    EXPECT_TRUE(Charges().empty());
    ASSERT_EQ(Messages.Shown.size(), 1u);
    const WideString& text = Messages.Shown[0].Text;
    EXPECT_EQ(text.find(u"\\r\\n"), WideString::npos);
    EXPECT_EQ(text.rfind(u"Aplikacija ne može da pristupi bazi podataka.\nPoruka sistema:  - ", 0), 0u) << WideToUtf8(text);

    SetFileWritable(file, true);
    Clock->Advance(Tick);
    EXPECT_EQ(Charges().size(), 3u);
    Clock->Advance(60 * Tick);
    ASSERT_EQ(Messages.Shown.size(), 2u);
    EXPECT_EQ(Messages.Shown[1].Text, MessageText(StrDBRecordingResumed));
}

TEST_F(ChargeRecordingTest, AFileReadOnlyWhenTheConnectionWasMadeIsRecordedToOnceWritableWithNothingLost)
{
    // The chamber runs with its charge open; then the program meets its file read-only (the connection
    // is made anew, as at a start while the file could not be written).
    SetActiveLanguage(0);
    TKV11 panel(nullptr, 0, 7, 1);
    panel.FState = dsOnline;
    panel.FRunning = 1;
    panel.FAmbientTemperature = 50;
    TChargeRecorder recorder(KilnID, 1);
    StartTimer(recorder, panel);
    Clock->Advance(Tick);  // t=10: the charge opens
    Clock->Advance(Tick);  // t=20: the first measurement
    ASSERT_EQ(Measurements().size(), 1u);

    const TFileRightsObeyed ordinaryUser;
    const AnsiString file = VapordeckDatabasePath(FolderName());
    SetFileWritable(file, false);
    DataModule1->ConnectTo(FolderName());
    panel.FAmbientTemperature = 51;
    Clock->Advance(7 * Tick);  // t=90: measured, refused
    panel.FAmbientTemperature = 52;
    Clock->Advance(7 * Tick);  // t=160: measured, refused; the connection was made anew, still read-only
    EXPECT_EQ(Measurements().size(), 1u);
    ASSERT_EQ(Messages.Shown.size(), 1u) << "one message while the file stays read-only";
    EXPECT_EQ(Messages.Shown[0].Text.rfind(MessageText(StrDBUnaccesible + u" - "), 0), 0u);

    // Writable again: the next step writes what was kept, in the order measured, and says so once.
    SetFileWritable(file, true);
    panel.FAmbientTemperature = 53;
    Clock->Advance(Tick);  // t=170: the two kept ones
    Clock->Advance(6 * Tick);  // t=230: the next one as usual
    const std::vector<TMeasurementRow> measurements = Measurements();
    ASSERT_EQ(measurements.size(), 4u);
    const double expected[][2] = {{50, 20}, {51, 90}, {52, 160}, {53, 230}};
    for (size_t i = 0; i < measurements.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_DOUBLE_EQ(measurements[i].Ta, expected[i][0]);
        EXPECT_EQ(SecondsOf(measurements[i].Time), expected[i][1]);
    }
    ASSERT_EQ(Messages.Shown.size(), 2u);
    EXPECT_EQ(Messages.Shown[1].Text, MessageText(StrDBRecordingResumed));
    EXPECT_EQ(Messages.Shown[1].Type, mtInformation);
}

std::string BytesOf(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST_F(ChargeRecordingTest, ADatabaseFileTakenAwayIsNoticedAndWhatIsMeasuredMeanwhileReachesTheDatabaseThatComesBack)
{
    // A chamber runs, measured at t=20; between two steps something happens to the database's files.
    // From then on nothing goes to a file nobody finds or to another program's file: the operator is
    // told, the measurements wait in the journal of what is owed, and the database found at the name
    // again takes them. Each stored value is the second it was measured at.
    namespace fs = std::filesystem;
    SetActiveLanguage(0);
    const fs::path file = VapordeckDatabasePath(FolderName());
    const fs::path aside = Folder / "aside.db";
    const fs::path other = Folder / "other.db";
    // Another program's database, in the engine's default journal mode.
    auto makeOther = [&] {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(other.c_str(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE Notes (Id INTEGER PRIMARY KEY, Text TEXT); INSERT INTO Notes (Text) VALUES ('a')",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(db);
    };
    // A copy as a backup tool takes one: everything committed, the journal's part too.
    auto backUp = [&] {
        TADOConnection connection(nullptr);
        connection.SetConnectionString("Data Source=" + file.string() + ";Mode=Read");
        connection.Open();
        connection.Execute("VACUUM INTO '" + aside.string() + "'", TParameters());
    };
    std::string otherBytes;
    const std::vector<int> kept = {20, 40, 110, 180, 250};
    const std::vector<int> fromTheEvent = {40, 110, 180, 250};
    struct Case {
        const char* what;
        std::function<void()> event;
        std::function<void()> back;
        std::vector<int> stored;
    } cases[] = {
        {"moved away and put back", [&] { fs::rename(file, aside); }, [&] { fs::rename(aside, file); }, kept},
        {"deleted, and a new database made in its place", [&] { fs::remove(file); },
         [&] { CreateVapordeckDatabase(file.string()); }, fromTheEvent},
        {"replaced by a backup's copy of itself", [&] {
             backUp();
             fs::rename(aside, file);
         }, [] {}, kept},
        {"its journal removed", [&] { fs::remove(file.string() + "-wal"); }, [] {}, kept},
        {"another program's database renamed over it", [&] {
             makeOther();
             otherBytes = BytesOf(other);
             fs::rename(other, file);
         },
         [&] {
             EXPECT_EQ(BytesOf(file), otherBytes) << "the other program's database was written";
             EXPECT_FALSE(fs::exists(file.string() + "-wal")) << "a journal was left beside the other database";
             fs::remove(file);
             CreateVapordeckDatabase(file.string());
         },
         fromTheEvent},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh database and program state for each case; the clock goes on.
        delete DataModule1;
        std::error_code ignored;
        for (const char* suffix : {"", "-wal", "-shm"})
            fs::remove(file.string() + suffix, ignored);
        CreateVapordeckDatabase(file.string());
        DataModule1 = new TDataModule1(nullptr);
        DataModule1->ConnectTo(FolderName());
        DataModule1->FChargeJournal.Open((Folder / "Baza.owed").string());
        Clock.reset();
        Clock = std::make_unique<TTestClock>();
        Messages.Shown.clear();
        TKV11 panel(nullptr, 0, 7, 1);
        panel.FState = dsOnline;
        panel.FRunning = 1;
        TChargeRecorder recorder(KilnID, 1);
        StartTimer(recorder, panel);
        auto advanceTo = [&](int seconds) {
            while (SecondsOf(Now()) < seconds) {
                // The value measured at a step is the second of that step.
                panel.FAmbientTemperature = static_cast<float>(SecondsOf(Now()) + 10);
                Clock->Advance(Tick);
            }
        };
        advanceTo(20);  // t=10: the charge opens; t=20: measured
        ASSERT_EQ(Measurements().size(), 1u);
        c.event();
        advanceTo(120);
        c.back();
        advanceTo(260);
        Timer.reset();

        std::vector<int> stored;
        for (const TMeasurementRow& row : Measurements()) {
            EXPECT_EQ(row.Ta, SecondsOf(row.Time)) << "a value stored with another moment than its own";
            stored.push_back(static_cast<int>(SecondsOf(row.Time)));
        }
        EXPECT_EQ(stored, c.stored);
        const std::vector<TChargeRow> charges = Charges();
        ASSERT_EQ(charges.size(), 1u);
        EXPECT_FALSE(charges[0].Complete);
        EXPECT_FALSE(fs::exists(Folder / "Baza.owed")) << "something is still owed";
        const WideString told =
            FormatText(StrBazaNijeNaMestu, {Utf8ToWide(file.string()), Utf8ToWide((Folder / "Baza.owed").string())});
        ASSERT_GE(Messages.Shown.size(), 2u);
        EXPECT_NE(Messages.Shown[0].Text.find(told), WideString::npos) << WideToUtf8(Messages.Shown[0].Text);
        EXPECT_EQ(Messages.Shown.back().Text, MessageText(StrDBRecordingResumed));
    }
}

TEST_F(ChargeRecordingTest, MeasurementsALockKeptOutAreStoredInOrderOnceItEndsWithTheStepsShortWait)
{
    TKV14 panel(nullptr, 1, 2, 4);
    panel.FState = dsOnline;
    TChargeRecorder recorder(KilnID, 4);
    StartTimer(recorder, panel);
    Run(panel, 0, 61, 70, 40);
    std::vector<int> waits;
    DataModule1->ADOUncompleteChargeQuery->AfterOpen = [&waits](TDataSet*) {
        waits.push_back(DataModule1->ADOConnection1->GetBusyTimeout());
    };
    Clock->Advance(Tick);  // t=10: the charge opens

    // Another program takes the write lock (a second real connection to the file).
    TADOConnection holder(nullptr);
    holder.SetConnectionString(VapordeckConnectionString(FolderName()));
    holder.Open();
    holder.BeginTrans();
    Clock->Advance(Tick);  // t=20: measured, kept out
    panel.FAmbientTemperature[0] = 62;
    Clock->Advance(7 * Tick);  // t=90: measured, kept out behind the first
    EXPECT_TRUE(Measurements().empty());
    ASSERT_FALSE(Messages.Shown.empty());
    for (const WideString& text : Messages.Texts())
        EXPECT_EQ(text.rfind(MessageText(StrDBUnaccesible + u" - "), 0), 0u);
    holder.CommitTrans();

    panel.FAmbientTemperature[0] = 63;
    Clock->Advance(Tick);  // t=100: both stored, in the order measured
    Clock->Advance(6 * Tick);  // t=160: the next one as usual
    std::vector<TMeasurementRow> measurements = Measurements();
    ASSERT_EQ(measurements.size(), 3u);
    // Each with the time it was measured at: the report's curve has no hole and no pile-up.
    const double expected[][2] = {{61, 20}, {62, 90}, {63, 160}};
    for (size_t i = 0; i < measurements.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_DOUBLE_EQ(measurements[i].Ta, expected[i][0]);
        EXPECT_EQ(SecondsOf(measurements[i].Time), expected[i][1]);
    }

    // A chamber that stops while its measurement waits is finished only after it is stored.
    holder.BeginTrans();
    Clock->Advance(7 * Tick);  // t=230: kept out
    panel.FRunning[0] = 0;
    Clock->Advance(Tick);  // t=240: the finish waits too
    EXPECT_FALSE(Charges()[0].Complete);
    holder.RollbackTrans();
    Clock->Advance(Tick);  // t=250
    measurements = Measurements();
    ASSERT_EQ(measurements.size(), 4u);
    EXPECT_EQ(SecondsOf(measurements[3].Time), 230);
    const std::vector<TChargeRow> charges = Charges();
    ASSERT_EQ(charges.size(), 1u);
    EXPECT_TRUE(charges[0].Complete);
    // It ended when the step saw it stopped, not when the lock let the finish through.
    EXPECT_EQ(SecondsOf(charges[0].EndTime), 240);
    for (const TMeasurementRow& row : measurements)
        EXPECT_EQ(row.ChargeID, charges[0].ChargeID);

    // Every step ran with the short wait, and the connection has its own back.
    DataModule1->ADOUncompleteChargeQuery->AfterOpen = nullptr;
    ASSERT_FALSE(waits.empty());
    for (int wait : waits)
        EXPECT_EQ(wait, TChargeRecorder::BusyWaitMs);
    EXPECT_EQ(DataModule1->ADOConnection1->GetBusyTimeout(), 10000);
}

TEST_F(ChargeRecordingTest, AMeasurementRefusedForAnotherReasonIsLostAndHoldsNoLaterOneBack)
{
    TKV11 panel(nullptr, 0, 7, 1);
    panel.FState = dsOnline;
    panel.FRunning = 1;
    TChargeRecorder recorder(KilnID, 1);
    StartTimer(recorder, panel);
    Clock->Advance(Tick);  // t=10: the charge opens

    Execute("ALTER TABLE MeasurmentTable RENAME TO MeasurmentAway");
    Clock->Advance(Tick);  // t=20: refused
    ASSERT_EQ(Messages.Shown.size(), 1u);
    Execute("ALTER TABLE MeasurmentAway RENAME TO MeasurmentTable");
    Clock->Advance(Tick);  // t=30: nothing is retried
    EXPECT_TRUE(Measurements().empty());

    Clock->Advance(6 * Tick);  // t=90: the next one as usual
    const std::vector<TMeasurementRow> measurements = Measurements();
    ASSERT_EQ(measurements.size(), 1u);
    EXPECT_EQ(SecondsOf(measurements[0].Time), 90);
    // The ticks without a write in between prove nothing: recording goes on once a write succeeds.
    ASSERT_EQ(Messages.Shown.size(), 2u);
    EXPECT_EQ(Messages.Shown[1].Text, MessageText(StrDBRecordingResumed));
}

} // namespace

TEST_F(ChargeRecordingTest, RunsThatEndAndBeginWhileTheDatabaseIsLockedKeepTheirOwnChargesAndTimes)
{
    TKV14 panel(nullptr, 1, 2, 4);
    panel.FState = dsOnline;
    TChargeRecorder recorder(KilnID, 4);
    StartTimer(recorder, panel);
    Clock->Advance(Tick);  // t=10: nothing runs

    // Another program holds the write lock while one run ends and the next begins.
    TADOConnection holder(nullptr);
    holder.SetConnectionString(VapordeckConnectionString(FolderName()));
    holder.Open();
    holder.BeginTrans();
    Run(panel, 0, 61, 70, 40);
    Clock->Advance(Tick);  // t=20: the first run starts
    Clock->Advance(8 * Tick);  // t=30, t=100: measured
    panel.FRunning[0] = 0;
    Clock->Advance(2 * Tick);  // t=110: it stopped
    panel.FRunning[0] = 1;
    panel.FAmbientTemperature[0] = 80;
    Clock->Advance(Tick);  // t=130: the second run starts
    Clock->Advance(8 * Tick);  // t=140, t=210: measured
    EXPECT_TRUE(Charges().empty());
    holder.RollbackTrans();
    Clock->Advance(2 * Tick);  // t=230

    const std::vector<TChargeRow> charges = Charges();
    ASSERT_EQ(charges.size(), 2u);
    EXPECT_TRUE(charges[0].Complete);
    EXPECT_EQ(SecondsOf(charges[0].StartTime), 20);
    EXPECT_EQ(SecondsOf(charges[0].EndTime), 110);
    EXPECT_FALSE(charges[1].Complete);
    EXPECT_EQ(SecondsOf(charges[1].StartTime), 130);
    const std::vector<TMeasurementRow> measurements = Measurements();
    ASSERT_EQ(measurements.size(), 4u);
    const struct {
        int charge;
        double seconds, ta;
    } expected[] = {{0, 30, 61}, {0, 100, 61}, {1, 140, 80}, {1, 210, 80}};
    for (size_t i = 0; i < measurements.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(measurements[i].ChargeID, charges[static_cast<size_t>(expected[i].charge)].ChargeID);
        EXPECT_EQ(SecondsOf(measurements[i].Time), expected[i].seconds);
        EXPECT_DOUBLE_EQ(measurements[i].Ta, expected[i].ta);
    }
}

TEST_F(ChargeRecordingTest, AStartSeenWhileTheDatabaseCannotBeReachedKeepsItsTime)
{
    // The database's folder is gone (a network share lost) when the program connects.
    const AnsiString file = VapordeckDatabasePath(FolderName());
    const AnsiString away = file + ".away";
    ASSERT_EQ(std::rename(file.c_str(), away.c_str()), 0);
    EXPECT_ANY_THROW(DataModule1->ConnectTo(FolderName()));
    TKV11 panel(nullptr, 0, 7, 1);
    panel.FState = dsOnline;
    TChargeRecorder recorder(KilnID, 1);
    StartTimer(recorder, panel);
    Clock->Advance(Tick);  // t=10
    panel.FRunning = 1;
    panel.FAmbientTemperature = 50;
    Clock->Advance(2 * Tick);  // t=20: the run starts; t=30: measured
    ASSERT_EQ(std::rename(away.c_str(), file.c_str()), 0);
    Clock->Advance(Tick);  // t=40

    const std::vector<TChargeRow> charges = Charges();
    ASSERT_EQ(charges.size(), 1u);
    EXPECT_EQ(SecondsOf(charges[0].StartTime), 20);
    const std::vector<TMeasurementRow> measurements = Measurements();
    ASSERT_EQ(measurements.size(), 1u);
    EXPECT_EQ(SecondsOf(measurements[0].Time), 30);
}

TEST_F(ChargeRecordingTest, WhatTheDatabaseOwedIsStoredByTheKilnsNextRecorderOnceEachWithItsTimes)
{
    // A run starts, is measured twice and stops while another program holds the write lock; then its
    // recorder goes. The kiln's next recorder comes in the same run of the program (its window made
    // anew), or at the next start (the data module made anew, the journal read back from its file),
    // with the file as last written or one step behind the database (the program ended after the
    // database took the run and before the file said so).
    enum TNext { SameRun, NextStart, NextStartFileBehind };
    for (const TNext next : {SameRun, NextStart, NextStartFileBehind}) {
        SCOPED_TRACE(next);
        const AnsiString journalFile = TChargeJournal::FileNameIn(FolderName());
        DataModule1->FChargeJournal.Open(journalFile);
        const double base = SecondsOf(Now());
        TKV11 panel(nullptr, 0, 7, 1);
        panel.FState = dsOnline;
        auto recorder = std::make_unique<TChargeRecorder>(KilnID, 1);
        StartTimer(*recorder, panel);

        auto holder = std::make_unique<TADOConnection>(nullptr);
        holder->SetConnectionString(VapordeckConnectionString(FolderName()));
        holder->Open();
        holder->BeginTrans();
        panel.FRunning = 1;
        panel.FAmbientTemperature = 50;
        Clock->Advance(2 * Tick);  // +10: the run starts; +20: measured
        panel.FAmbientTemperature = 51;
        Clock->Advance(7 * Tick);  // +90: measured
        panel.FRunning = 0;
        Clock->Advance(Tick);  // +100: it stopped
        Timer.reset();
        recorder.reset();
        EXPECT_TRUE(Charges().empty());
        ASSERT_TRUE(std::filesystem::exists(journalFile)) << "what is owed is only in memory";
        const std::string owed = [&] {
            AnsiString bytes;
            EXPECT_EQ(ReadFileBytes(journalFile, bytes), 0);
            return bytes;
        }();

        if (next == NextStartFileBehind) {
            holder->RollbackTrans();
            TChargeRecorder between(KilnID, 1);
            between.Tick(&panel, OperatorID);
            ASSERT_EQ(Charges().size(), 1u);
            ASSERT_FALSE(std::filesystem::exists(journalFile));
            std::ofstream(journalFile, std::ios::binary) << owed;
        }
        if (next != SameRun) {
            // The program ends, and starts again.
            delete DataModule1;
            DataModule1 = new TDataModule1(nullptr);
            DataModule1->ConnectTo(FolderName());
            DataModule1->FChargeJournal.Open(journalFile);
            EXPECT_TRUE(DataModule1->FChargeJournal.Problem().empty());
        }
        holder.reset();
        recorder = std::make_unique<TChargeRecorder>(KilnID, 1);
        StartTimer(*recorder, panel);
        Clock->Advance(Tick);

        const std::vector<TChargeRow> charges = Charges();
        ASSERT_EQ(charges.size(), 1u);
        EXPECT_TRUE(charges[0].Complete);
        EXPECT_EQ(SecondsOf(charges[0].StartTime) - base, 10);
        EXPECT_EQ(SecondsOf(charges[0].EndTime) - base, 100);
        const std::vector<TMeasurementRow> measurements = Measurements();
        ASSERT_EQ(measurements.size(), 2u);
        const double expected[][2] = {{50, 20}, {51, 90}};
        for (size_t i = 0; i < measurements.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(measurements[i].ChargeID, charges[0].ChargeID);
            EXPECT_DOUBLE_EQ(measurements[i].Ta, expected[i][0]);
            EXPECT_EQ(SecondsOf(measurements[i].Time) - base, expected[i][1]);
        }
        EXPECT_FALSE(std::filesystem::exists(journalFile)) << "the journal outlived what it owed";

        Timer.reset();
        recorder.reset();
        Execute("DELETE FROM MeasurmentTable");
        Execute("DELETE FROM ChargeTable");
    }
}

TEST_F(ChargeRecordingTest, AJournalBehindAFinishedChargeGivesItNoMeasurementOfALaterRun)
{
    // The journal took a run while it went on; the database then took the whole run, start to end, but
    // the file could not be written any more, so it still says the run goes on. At the next start the
    // chamber runs a new charge while the database cannot be reached: what is measured then is the new run's.
    const AnsiString journalFile = TChargeJournal::FileNameIn(FolderName());
    DataModule1->FChargeJournal.Open(journalFile);
    const double base = SecondsOf(Now());
    TKV11 panel(nullptr, 0, 7, 1);
    panel.FState = dsOnline;
    auto recorder = std::make_unique<TChargeRecorder>(KilnID, 1);
    StartTimer(*recorder, panel);

    auto lockDatabase = [&] {
        auto holder = std::make_unique<TADOConnection>(nullptr);
        holder->SetConnectionString(VapordeckConnectionString(FolderName()));
        holder->Open();
        holder->BeginTrans();
        return holder;
    };
    auto holder = lockDatabase();
    panel.FRunning = 1;
    panel.FAmbientTemperature = 50;
    Clock->Advance(2 * Tick);  // +10: the run starts; +20: measured
    AnsiString goingOn;
    ASSERT_EQ(ReadFileBytes(journalFile, goingOn), 0);
    panel.FAmbientTemperature = 51;
    Clock->Advance(7 * Tick);  // +90: measured
    panel.FRunning = 0;
    Clock->Advance(Tick);  // +100: it stopped
    holder->RollbackTrans();
    holder.reset();
    Clock->Advance(Tick);  // +110: all of it stored
    Timer.reset();
    recorder.reset();
    ASSERT_EQ(Charges().size(), 1u);
    std::ofstream(journalFile, std::ios::binary) << std::string(goingOn);

    // The next start, with a new run going on and the database out of reach for its first minutes (its
    // folder is a network share not there yet).
    const AnsiString file = VapordeckDatabasePath(FolderName());
    const AnsiString away = file + ".away";
    delete DataModule1;
    DataModule1 = new TDataModule1(nullptr);
    ASSERT_EQ(std::rename(file.c_str(), away.c_str()), 0);
    EXPECT_ANY_THROW(DataModule1->ConnectTo(FolderName()));
    DataModule1->FChargeJournal.Open(journalFile);
    panel.FRunning = 1;
    panel.FAmbientTemperature = 60;
    recorder = std::make_unique<TChargeRecorder>(KilnID, 1);
    StartTimer(*recorder, panel);
    Clock->Advance(16 * Tick);
    ASSERT_EQ(std::rename(away.c_str(), file.c_str()), 0);
    Clock->Advance(2 * Tick);

    const std::vector<TChargeRow> charges = Charges();
    ASSERT_EQ(charges.size(), 2u);
    EXPECT_EQ(SecondsOf(charges[0].EndTime) - base, 100);
    EXPECT_FALSE(charges[1].Complete);
    int later = 0;
    for (const TMeasurementRow& row : Measurements()) {
        SCOPED_TRACE(SecondsOf(row.Time) - base);
        const bool before = SecondsOf(row.Time) - base <= 100;
        EXPECT_EQ(row.ChargeID, before ? charges[0].ChargeID : charges[1].ChargeID);
        later += !before;
    }
    EXPECT_GT(later, 0) << "the new run's measurements taken while the database was locked are lost";
}

TEST_F(ChargeRecordingTest, AJournalThatCannotBeWrittenIsToldOnceAndWhatItOwedIsStoredOnceWhenTheDatabaseServes)
{
    // Another program holds the database's write lock while a run starts and is measured; the journal
    // takes what is owed until its folder becomes read-only (a full disk fails the same way).
    SetActiveLanguage(0);
    const AnsiString journalFile = TChargeJournal::FileNameIn(FolderName());
    DataModule1->FChargeJournal.Open(journalFile);
    TKV11 panel(nullptr, 0, 7, 1);
    panel.FState = dsOnline;
    TChargeRecorder recorder(KilnID, 1);
    StartTimer(recorder, panel);
    auto holder = std::make_unique<TADOConnection>(nullptr);
    holder->SetConnectionString(VapordeckConnectionString(FolderName()));
    holder->Open();
    holder->BeginTrans();
    const TFileRightsObeyed ordinaryUser;
    namespace fs = std::filesystem;
    const fs::perms writable = fs::status(Folder).permissions();

    panel.FRunning = 1;
    panel.FAmbientTemperature = 50;
    Clock->Advance(2 * Tick);  // t=10: the run starts; t=20: measured
    ASSERT_TRUE(fs::exists(journalFile));
    fs::permissions(Folder, fs::perms::owner_read | fs::perms::owner_exec);
    panel.FAmbientTemperature = 51;
    Clock->Advance(7 * Tick);  // t=90: measured, owed in memory only
    panel.FAmbientTemperature = 52;
    Clock->Advance(7 * Tick);  // t=160: measured
    const WideString name = Utf8ToWide(journalFile);
    ASSERT_EQ(Messages.Shown.size(), 2u) << "the journal's failure told once";
    EXPECT_EQ(Messages.Shown[0].Text.rfind(MessageText(StrDBUnaccesible + u" - "), 0), 0u);
    EXPECT_EQ(Messages.Shown[1].Text,
              FormatText(StrDugovanjaNeupisiva, {name, Utf8ToWide(SysErrorMessage(EACCES))}));
    EXPECT_EQ(Messages.Shown[1].Type, mtError);

    // The database serves again while the journal still cannot be written: every record once, with its
    // time, and the journal's file (one that owes what is stored now) stays until it can be removed.
    holder->RollbackTrans();
    holder.reset();
    Clock->Advance(Tick);  // t=170
    panel.FRunning = 0;
    Clock->Advance(Tick);  // t=180: it stopped
    EXPECT_EQ(Messages.Shown.size(), 3u);
    EXPECT_EQ(Messages.Shown.back().Text, MessageText(StrDBRecordingResumed));

    // The folder writable again: the journal follows, and says so once.
    fs::permissions(Folder, writable);
    Clock->Advance(Tick);
    EXPECT_FALSE(fs::exists(journalFile)) << "the journal outlived what it owed";
    ASSERT_EQ(Messages.Shown.size(), 4u);
    EXPECT_EQ(Messages.Shown[3].Text, FormatText(StrDugovanjaUpisiva, {name}));
    EXPECT_EQ(Messages.Shown[3].Type, mtInformation);
    Clock->Advance(10 * Tick);
    EXPECT_EQ(Messages.Shown.size(), 4u);

    const std::vector<TChargeRow> charges = Charges();
    ASSERT_EQ(charges.size(), 1u);
    EXPECT_EQ(SecondsOf(charges[0].StartTime), 10);
    EXPECT_EQ(SecondsOf(charges[0].EndTime), 180);
    const std::vector<TMeasurementRow> measurements = Measurements();
    ASSERT_EQ(measurements.size(), 3u);
    const double expected[][2] = {{50, 20}, {51, 90}, {52, 160}};
    for (size_t i = 0; i < measurements.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_DOUBLE_EQ(measurements[i].Ta, expected[i][0]);
        EXPECT_EQ(SecondsOf(measurements[i].Time), expected[i][1]);
    }
}
