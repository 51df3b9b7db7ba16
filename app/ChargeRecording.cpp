// Charges and measurements from a panel's readings.

#include "app/ChargeRecording.h"

#include "app/AppMessages.h"
#include "app/Datamodule.h"
#include "language/Ulanguage.h"
#include "bus/BusTexts.h"
#include "bus/Kv11.h"
#include "bus/Kv14.h"
#include "framework/core/TextCodec.h"
#include "framework/data/ADODB.h"

#include <algorithm>
#include <optional>
#include <vector>

TChamberReading ReadChamber(const TBelvoDevice& panel, int chamberIndex)
{
    TChamberReading reading;
    if (const auto* kv14 = dynamic_cast<const TKV14*>(&panel)) {
        if (chamberIndex < 0 || chamberIndex >= 4)
            return reading;
        reading.Runs = kv14->FChamberActive[chamberIndex] != 0 && kv14->FRunning[chamberIndex] != 0;
        reading.AirTemperature = kv14->FAmbientTemperature[chamberIndex];
        reading.SetPoint = kv14->FSetPoint[chamberIndex];
        reading.WoodTemperature = kv14->FWoodTemperature[chamberIndex];
    } else if (const auto* kv11 = dynamic_cast<const TKV11*>(&panel)) {
        if (chamberIndex != 0)
            return reading;
        reading.Runs = kv11->FRunning != 0;
        reading.AirTemperature = kv11->FAmbientTemperature;
        reading.SetPoint = kv11->FSetPoint;
        reading.WoodTemperature = kv11->FWoodTemperature;
    }
    return reading;
}

TChargeRecorder::TChargeRecorder(int kilnId, int channelCount) : FKilnID(kilnId), FChannelCount(channelCount) {}

void TChargeRecorder::Tick(const TBelvoDevice* panel, int operatorId)
{
    if (!panel || panel->FState != dsOnline)
        return;
    if (DataModule1) {
        DataModule1->WatchDatabaseFile();
        if (!DataModule1->FDatabaseAway)
            DataModule1->ReconnectIfWanted();
    }
    if (++FDatabaseTick > 6)
        FDatabaseTick = 0;
    const int lastChannel = FChannelCount == 1 ? 1 : 4;
    FWrote = false;
    WideString firstFailure;
    bool failedOnWrite = false;
    for (int channel = 1; channel <= lastChannel; ++channel) {
        FWriting = false;
        try {
            RecordChamber(channel, ReadChamber(*panel, channel - 1), operatorId);
            continue;
        } catch (const std::exception& error) {
            if (firstFailure.empty()) {
                firstFailure = MessageWith(StrDBUnaccesible, error);
                failedOnWrite = FWriting;
            }
            if (DataModule1 && dynamic_cast<const EDbWriteRefused*>(&error))
                DataModule1->FReconnectWanted = true;
        }
        // The query is shared by every chamber window, and the message lets their ticks run: it is
        // closed before the message, so no other tick reads this tick's rows.
        try {
            if (DataModule1)
                DataModule1->ADOUncompleteChargeQuery->Close();
        } catch (const std::exception&) {
        }
    }
    if (!DataModule1) {
        if (!firstFailure.empty())
            Report(firstFailure);
        return;
    }
    TDataModule1& module = *DataModule1;
    if (module.FDatabaseAway && !firstFailure.empty())
        firstFailure = FormatText(StrBazaNijeNaMestu, {Utf8ToWide(module.DatabaseFileName()),
                                                       Utf8ToWide(module.FChargeJournal.FileName())});
    // Before any message: the box lets the program be ended (or killed) while it is open. A file that
    // cannot be written now keeps its last content whole and is written at a later step.
    const int journalError = module.FChargeJournal.Save();
    // Both are worked out before either is shown: the modal box lets other ticks change them.
    std::optional<TRecordingMessage> databaseNews;
    if (!firstFailure.empty()) {
        if (module.FRecordingFailed) {
            ++FSuppressedMessages;
        } else {
            module.FRecordingFailed = true;
            module.FRecordingFailedOnWrite = failedOnWrite;
            databaseNews = TRecordingMessage{firstFailure, mtError, rtDatabase};
        }
    } else if (module.FRecordingFailed && (FWrote || !module.FRecordingFailedOnWrite)) {
        module.FRecordingFailed = false;
        databaseNews = TRecordingMessage{StrDBRecordingResumed, mtInformation, rtDatabase};
    }
    // What the database owes is then in memory only: a program ended meanwhile loses it, so the
    // operator must know, as of the database's own failure.
    std::optional<TRecordingMessage> journalNews;
    const WideString journalName = Utf8ToWide(module.FChargeJournal.FileName());
    if (journalError != 0 && !module.FJournalFailed) {
        module.FJournalFailed = true;
        journalNews = TRecordingMessage{
            FormatText(StrDugovanjaNeupisiva, {journalName, Utf8ToWide(SysErrorMessage(journalError))}), mtError,
            rtJournal};
    } else if (journalError == 0 && module.FJournalFailed) {
        module.FJournalFailed = false;
        journalNews = TRecordingMessage{FormatText(StrDugovanjaUpisiva, {journalName}), mtInformation, rtJournal};
    }
    if (databaseNews)
        Report(*databaseNews);
    if (journalNews)
        Report(*journalNews);
}

namespace {

// The recording step's own busy wait on the shared connection, and the one it had back afterwards.
class TBusyWait {
public:
    TBusyWait(TADOConnection& connection, int milliseconds)
        : FConnection(connection), FSaved(connection.GetBusyTimeout())
    {
        FConnection.SetBusyTimeout(milliseconds);
    }
    ~TBusyWait() { FConnection.SetBusyTimeout(FSaved); }
    TBusyWait(const TBusyWait&) = delete;
    TBusyWait& operator=(const TBusyWait&) = delete;

private:
    TADOConnection& FConnection;
    int FSaved;
};

} // namespace

int TChargeRecorder::OpenChargeOf(int channel)
{
    TADOQuery* query = DataModule1->ADOUncompleteChargeQuery;
    query->Close();
    query->GetParameters()->ParamByName("kiln_id")->SetAsInteger(FKilnID);
    query->GetParameters()->ParamByName("channel")->SetAsInteger(channel);
    query->SetPrepared(true);
    query->Open();
    int chargeId = 0;
    if (!query->IsEmpty()) {
        query->First();
        chargeId = query->FieldByName("ChargeID")->GetAsInteger();
    }
    query->Close();
    return chargeId;
}

void TChargeRecorder::RecordChamber(int channel, const TChamberReading& reading, int operatorId)
{
    if (!DataModule1)
        throw EDatabaseError("The data module does not exist");
    const TBusyWait busyWait(*DataModule1->ADOConnection1, BusyWaitMs);
    TOwedChamber& chamber = DataModule1->FChargeJournal.Of(FKilnID)[static_cast<size_t>(channel - 1)];
    // What the panel shows is taken with the time of this step, whatever the database does with it:
    // a start or stop is noted even when the database cannot say whether a charge is open.
    int chargeId = 0;
    try {
        // Nothing is read or written while the database file is away: the name may stand for another
        // file now, or for none.
        if (DataModule1->FDatabaseAway)
            throw EDatabaseError("The database file is not the one the program opened");
        chargeId = OpenChargeOf(channel);
    } catch (...) {
        Observe(chamber, reading, 0, false);
        throw;
    }
    Observe(chamber, reading, chargeId, true);
    StoreOwedRuns(chamber, channel, operatorId);
}

void TChargeRecorder::Observe(TOwedChamber& runs, const TChamberReading& reading, int chargeId, bool chargeKnown)
{
    const TDateTime now = Now();
    const bool runGoesOn = !runs.empty() && runs.back().EndSeenAt == 0;
    if (reading.Runs && !runGoesOn) {
        TOwedRun run;
        if (runs.empty() && chargeId != 0) {
            // The database's open charge is this run's.
            run.ChargeID = chargeId;
        } else {
            run.StartSeenAt = now;
            run.MayBeOpen = runs.empty() && !chargeKnown;
            // The run's first measurement comes at the next tick, as when its charge opens at once.
            FDatabaseTick = 6;
        }
        // Only a chamber started and stopped every few seconds through a long outage comes here.
        if (runs.size() >= TChargeJournal::MaxOwedRuns)
            runs.pop_front();
        runs.push_back(std::move(run));
    } else if (!reading.Runs && runGoesOn) {
        runs.back().EndSeenAt = now;
    } else if (!reading.Runs && runs.empty() && (chargeId != 0 || !chargeKnown)) {
        // A charge left open that ends now (or may: the database could not say).
        TOwedRun run;
        run.ChargeID = chargeId;
        run.EndSeenAt = now;
        run.MayBeOpen = !chargeKnown;
        runs.push_back(std::move(run));
    }
    // This tick's measurement queues behind those still waiting.
    if (reading.Runs && FDatabaseTick == 0) {
        size_t waiting = 0;
        for (const TOwedRun& run : runs)
            waiting += run.Pending.size();
        if (waiting >= TChargeJournal::MaxPendingMeasurements)
            for (TOwedRun& run : runs)
                if (!run.Pending.empty()) {
                    run.Pending.pop_front();
                    break;
                }
        runs.back().Pending.push_back({reading, now});
    }
}

void TChargeRecorder::StoreOwedRuns(TOwedChamber& runs, int channel, int operatorId)
{
    while (!runs.empty()) {
        if (runs.front().Restored)
            if (std::optional<TOwedRun> later = TakeWhatIsStored(runs.front(), channel))
                runs.insert(runs.begin() + 1, std::move(*later));
        TOwedRun& run = runs.front();
        if (run.MayBeOpen) {
            // Seen while the database could not tell: a charge it holds open is this run's.
            run.ChargeID = OpenChargeOf(channel);
            run.MayBeOpen = false;
            if (run.ChargeID != 0)
                run.StartSeenAt = 0;
        }
        if (run.ChargeID == 0 && run.StartSeenAt != 0) {
            TADOStoredProc* open = DataModule1->ADOStoredProcNewCharge;
            TParameters* parameters = open->GetParameters();
            parameters->ParamByName("operator_id")->SetAsInteger(operatorId);
            parameters->ParamByName("kiln_id")->SetAsInteger(FKilnID);
            parameters->ParamByName("channel")->SetAsFloat(channel);
            parameters->ParamByName("start_time")->SetAsDateTime(run.StartSeenAt);
            open->SetPrepared(true);
            FWriting = true;
            open->ExecProc();
            FWrote = true;
            run.ChargeID = OpenChargeOf(channel);
            run.StartSeenAt = 0;
        }
        if (run.ChargeID == 0) {
            // An end seen while the database could not tell, and it held no open charge.
            runs.pop_front();
            continue;
        }
        StorePending(run);
        if (run.EndSeenAt == 0)
            break;
        TADOStoredProc* procedure = DataModule1->ADOStoredProcFinishCharge;
        procedure->GetParameters()->ParamByName("charge_id")->SetAsInteger(run.ChargeID);
        procedure->GetParameters()->ParamByName("end_time")->SetAsDateTime(run.EndSeenAt);
        procedure->SetPrepared(true);
        FWriting = true;
        procedure->ExecProc();
        FWrote = true;
        runs.pop_front();
    }
    // A run whose charge is open and owes nothing is asked of the database again at the next step.
    if (runs.size() == 1 && runs.front().ChargeID != 0 && runs.front().Pending.empty() && runs.front().EndSeenAt == 0)
        runs.clear();
}

std::optional<TOwedRun> TChargeRecorder::TakeWhatIsStored(TOwedRun& run, int channel)
{
    // The journal may lag behind the database by the writes of one step (the program ended between
    // them): a charge opened with the run's start, and measurements up to the latest one the charge
    // holds, are the run's own and are not written again. Moments come back from the database to
    // within a few microseconds; the steps that take them lie 10 s apart.
    constexpr TDateTime Margin = 0.5 / 86400;
    TADOQuery query(nullptr);
    query.SetConnection(DataModule1->ADOConnection1);
    if (run.ChargeID == 0 && run.StartSeenAt != 0) {
        query.GetSQL()->SetText("SELECT ChargeID FROM ChargeTable WHERE ( KilnID = :kiln_id ) AND ( Channel = :channel ) "
                                "AND ( StartTime >= :from_time ) AND ( StartTime <= :to_time ) ORDER BY ChargeID");
        query.GetParameters()->ParamByName("kiln_id")->SetAsInteger(FKilnID);
        query.GetParameters()->ParamByName("channel")->SetAsInteger(channel);
        query.GetParameters()->ParamByName("from_time")->SetAsDateTime(run.StartSeenAt - Margin);
        query.GetParameters()->ParamByName("to_time")->SetAsDateTime(run.StartSeenAt + Margin);
        query.Open();
        if (!query.IsEmpty()) {
            query.First();
            run.ChargeID = query.FieldByName("ChargeID")->GetAsInteger();
            run.StartSeenAt = 0;
            run.MayBeOpen = false;
        }
        query.Close();
    }
    std::optional<TOwedRun> later;
    if (run.ChargeID != 0) {
        // The journal may also lag behind a finished charge (it could not be written when the end was
        // stored): the stored end is the run's, not a stop seen since, and the measurements taken after
        // it, while the run still looked under way, belong to a run that began after it.
        query.GetSQL()->SetText("SELECT EndTime FROM ChargeTable WHERE ( ChargeID = :charge_id )");
        query.GetParameters()->ParamByName("charge_id")->SetAsInteger(run.ChargeID);
        query.Open();
        TField* end = query.IsEmpty() ? nullptr : query.FieldByName("EndTime");
        if (end && !end->IsNull()) {
            const TDateTime storedEnd = end->GetAsDateTime();
            const TDateTime seenEnd = run.EndSeenAt;
            run.EndSeenAt = storedEnd;
            std::deque<TPendingMeasurement> after;
            while (!run.Pending.empty() && run.Pending.back().MeasuredAt > storedEnd + Margin) {
                after.push_front(std::move(run.Pending.back()));
                run.Pending.pop_back();
            }
            if (!after.empty()) {
                later.emplace();
                later->StartSeenAt = after.front().MeasuredAt;
                later->EndSeenAt = seenEnd > storedEnd + Margin ? seenEnd : 0;
                later->Pending = std::move(after);
            }
        }
        query.Close();
    }
    if (run.ChargeID != 0 && !run.Pending.empty()) {
        query.GetSQL()->SetText("SELECT MAX(Time) AS Latest FROM MeasurmentTable WHERE ( ChargeID = :charge_id )");
        query.GetParameters()->ParamByName("charge_id")->SetAsInteger(run.ChargeID);
        query.Open();
        TField* latest = query.FieldByName("Latest");
        if (!latest->IsNull()) {
            const TDateTime stored = latest->GetAsDateTime();
            while (!run.Pending.empty() && run.Pending.front().MeasuredAt <= stored + Margin)
                run.Pending.pop_front();
        }
        query.Close();
    }
    run.Restored = false;
    return later;
}

void TChargeRecorder::StorePending(TOwedRun& run)
{
    std::deque<TPendingMeasurement>& pending = run.Pending;
    TADOStoredProc* insert = DataModule1->ADOStoredProcInsertMeasurment;
    while (!pending.empty()) {
        const TPendingMeasurement& measurement = pending.front();
        try {
            TParameters* parameters = insert->GetParameters();
            parameters->ParamByName("charge_id")->SetAsInteger(run.ChargeID);
            parameters->ParamByName("measured_value")->SetAsFloat(measurement.Reading.AirTemperature);
            parameters->ParamByName("set_point")->SetAsFloat(measurement.Reading.SetPoint);
            parameters->ParamByName("wood_temperature")->SetAsFloat(measurement.Reading.WoodTemperature);
            parameters->ParamByName("measured_at")->SetAsDateTime(measurement.MeasuredAt);
            insert->SetPrepared(true);
            FWriting = true;
            insert->ExecProc();
        } catch (const EDbBusyError&) {
            // Nothing was written (the procedure runs in one transaction): it stays for the next step.
            throw;
        } catch (const EDbWriteRefused&) {
            // Nor here: the file could not be written. It is stored once the file can be again.
            throw;
        } catch (const EDbDiskFull&) {
            // Nor here: a full disk passes once room is made.
            throw;
        } catch (...) {
            pending.pop_front();
            throw;
        }
        pending.pop_front();
        FWrote = true;
    }
}

namespace {

bool RecordingMessageOpen = false;
// One waiting message of each topic, in the order they came.
std::vector<TRecordingMessage> RecordingMessagesOwed;

// A failure holds while the database (the journal) still fails; without the data module it stands
// until closed.
bool RecordingStillFails()
{
    return !DataModule1 || DataModule1->FRecordingFailed;
}

bool JournalStillFails()
{
    return !DataModule1 || DataModule1->FJournalFailed;
}

} // namespace

void TChargeRecorder::Report(const WideString& text, TMsgDlgType type)
{
    Report(TRecordingMessage{text, type, rtDatabase});
}

void TChargeRecorder::Report(const TRecordingMessage& message)
{
    if (RecordingMessageOpen) {
        // A later message of a topic takes the place of its one still waiting: only the latest state is
        // worth telling. Topics do not replace each other.
        const auto waiting = std::find_if(RecordingMessagesOwed.begin(), RecordingMessagesOwed.end(),
                                          [&](const TRecordingMessage& owed) { return owed.Topic == message.Topic; });
        if (waiting != RecordingMessagesOwed.end()) {
            ++FSuppressedMessages;
            *waiting = message;
        } else {
            RecordingMessagesOwed.push_back(message);
        }
        return;
    }
    RecordingMessageOpen = true;
    // The recorder may go with its window while the box is open: only the shared state is used below.
    TRecordingMessage next = message;
    try {
        for (;;) {
            if (next.Type == mtError)
                ShowAppMessageWhile(next.Text, next.Type, TMsgDlgButtons{mbOK},
                                    next.Topic == rtJournal ? JournalStillFails : RecordingStillFails);
            else
                ShowAppMessage(next.Text, next.Type);
            if (RecordingMessagesOwed.empty())
                break;
            next = RecordingMessagesOwed.front();
            RecordingMessagesOwed.erase(RecordingMessagesOwed.begin());
        }
    } catch (...) {
        RecordingMessageOpen = false;
        throw;
    }
    RecordingMessageOpen = false;
}
