// Charges and measurements from a panel's readings.

#include "app/ChargeRecording.h"

#include "app/AppMessages.h"
#include "app/Datamodule.h"
#include "language/Ulanguage.h"
#include "bus/Kv11.h"
#include "bus/Kv14.h"
#include "framework/data/ADODB.h"

#include <optional>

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
    if (DataModule1)
        DataModule1->ReconnectIfWanted();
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
    if (!firstFailure.empty()) {
        if (module.FRecordingFailed) {
            ++FSuppressedMessages;
            return;
        }
        module.FRecordingFailed = true;
        module.FRecordingFailedOnWrite = failedOnWrite;
        Report(firstFailure);
    } else if (module.FRecordingFailed && (FWrote || !module.FRecordingFailedOnWrite)) {
        module.FRecordingFailed = false;
        Report(StrDBRecordingResumed, mtInformation);
    }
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
    int chargeId = OpenChargeOf(channel);
    TChamberRecord& chamber = FChambers[static_cast<size_t>(channel - 1)];
    std::deque<TPendingMeasurement>& pending = chamber.Pending;
    // Measurements that waited for their charge belong to the open one once no other is owed.
    if (chargeId != 0 && chamber.StartSeenAt == 0)
        for (TPendingMeasurement& measurement : pending)
            if (measurement.ChargeID == 0)
                measurement.ChargeID = chargeId;

    // What the panel shows is taken with the time of this step, whatever the database does with it.
    const TDateTime now = Now();
    if (reading.Runs && chamber.StartSeenAt == 0 && (chargeId == 0 || chamber.EndSeenAt != 0)) {
        chamber.StartSeenAt = now;
        // The run's first measurement comes at the next tick, as when its charge opens at once.
        FDatabaseTick = 6;
    }
    if (!reading.Runs && chamber.EndSeenAt == 0 && (chargeId != 0 || chamber.StartSeenAt != 0))
        chamber.EndSeenAt = now;
    // This tick's measurement queues behind those still waiting, and a charge is finished or opened
    // only once they are stored.
    if (reading.Runs && FDatabaseTick == 0) {
        if (pending.size() == MaxPendingMeasurements)
            pending.pop_front();
        pending.push_back({chargeId != 0 && chamber.EndSeenAt == 0 ? chargeId : 0, reading, now});
    }

    auto finish = [&] {
        StorePending(pending);
        TADOStoredProc* procedure = DataModule1->ADOStoredProcFinishCharge;
        procedure->GetParameters()->ParamByName("charge_id")->SetAsInteger(chargeId);
        procedure->GetParameters()->ParamByName("end_time")->SetAsDateTime(chamber.EndSeenAt);
        procedure->SetPrepared(true);
        FWriting = true;
        procedure->ExecProc();
        FWrote = true;
        chamber.EndSeenAt = 0;
        chargeId = 0;
    };
    // The open charge ended (before any new run seen since).
    if (chargeId != 0 && chamber.EndSeenAt != 0)
        finish();
    if (chargeId == 0 && chamber.StartSeenAt != 0) {
        TADOStoredProc* open = DataModule1->ADOStoredProcNewCharge;
        TParameters* parameters = open->GetParameters();
        parameters->ParamByName("operator_id")->SetAsInteger(operatorId);
        parameters->ParamByName("kiln_id")->SetAsInteger(FKilnID);
        parameters->ParamByName("channel")->SetAsFloat(channel);
        parameters->ParamByName("start_time")->SetAsDateTime(chamber.StartSeenAt);
        open->SetPrepared(true);
        FWriting = true;
        open->ExecProc();
        FWrote = true;
        chamber.StartSeenAt = 0;
        chargeId = OpenChargeOf(channel);
        for (TPendingMeasurement& measurement : pending)
            if (measurement.ChargeID == 0)
                measurement.ChargeID = chargeId;
    }
    StorePending(pending);
    // A run that ended before its charge could be opened.
    if (chargeId != 0 && chamber.EndSeenAt != 0)
        finish();
}

void TChargeRecorder::StorePending(std::deque<TPendingMeasurement>& pending)
{
    TADOStoredProc* insert = DataModule1->ADOStoredProcInsertMeasurment;
    while (!pending.empty()) {
        const TPendingMeasurement& measurement = pending.front();
        // Its charge is not open yet: it and those after it wait.
        if (measurement.ChargeID == 0)
            return;
        try {
            TParameters* parameters = insert->GetParameters();
            parameters->ParamByName("charge_id")->SetAsInteger(measurement.ChargeID);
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

// The recording's message on the screen now, for the whole program, and the one to show once it is
// gone. A later message takes the place of one still waiting: only the latest state is worth telling.
struct TRecordingMessage {
    WideString Text;
    TMsgDlgType Type = mtError;
};
bool RecordingMessageOpen = false;
std::optional<TRecordingMessage> RecordingMessageOwed;

// A failure holds while the database still fails; without the data module it stands until closed.
bool RecordingStillFails()
{
    return !DataModule1 || DataModule1->FRecordingFailed;
}

} // namespace

void TChargeRecorder::Report(const WideString& text, TMsgDlgType type)
{
    if (RecordingMessageOpen) {
        if (RecordingMessageOwed)
            ++FSuppressedMessages;
        RecordingMessageOwed = TRecordingMessage{text, type};
        return;
    }
    RecordingMessageOpen = true;
    // The recorder may go with its window while the box is open: only the shared state is used below.
    TRecordingMessage next{text, type};
    try {
        for (;;) {
            if (next.Type == mtError)
                ShowAppMessageWhile(next.Text, next.Type, TMsgDlgButtons{mbOK}, RecordingStillFails);
            else
                ShowAppMessage(next.Text, next.Type);
            if (!RecordingMessageOwed)
                break;
            next = *RecordingMessageOwed;
            RecordingMessageOwed.reset();
        }
    } catch (...) {
        RecordingMessageOpen = false;
        throw;
    }
    RecordingMessageOpen = false;
}
