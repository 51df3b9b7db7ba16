// Charge recording of one chamber window: at each tick of its database timer, the device panel's
// running flags become charges (opened, fed with a measurement every seventh tick, finished) in the
// database. Whether a chamber has an open charge is asked of the database at every tick, so a charge
// survives a restart of the program or the replacement of the window.
#pragma once

#include "app/ChargeJournal.h"
#include "framework/controls/Dialogs.h"
#include "framework/core/Types.h"

#include <optional>

class TBelvoDevice;

// The reading of chamber index (0-based) from a KV14/KV12 or KV11 panel; a chamber the panel does
// not have, or a panel of another kind, does not run.
TChamberReading ReadChamber(const TBelvoDevice& panel, int chamberIndex);

// A message of the recording, and what it tells of: the database, or the journal of what it owes.
enum TRecordingTopic { rtDatabase, rtJournal };
struct TRecordingMessage {
    WideString Text;
    TMsgDlgType Type = mtError;
    TRecordingTopic Topic = rtDatabase;
};

class TChargeRecorder {
public:
    // channelCount: 1 for a single-chamber kiln (only chamber 1 is recorded), else chambers 1 to 4
    // are asked for, whatever the count (a chamber the panel does not run stays idle).
    TChargeRecorder(int kilnId, int channelCount);

    // One tick of the database timer (every 10 s). Nothing happens unless the panel is online. Uses
    // DataModule1's open-charge query and procedures; operatorId is recorded with a new charge. Each
    // chamber's step is guarded alone: the next chamber and the next tick go on after a failure.
    // The first failure shows StrDBUnaccesible + " - " + the message; later ones, of this window or of
    // any other, show nothing until the database serves again, which StrDBRecordingResumed tells once.
    // A write refused because the connection is read-only or the file failed makes the next step
    // reopen the connection first, so a file that becomes writable is recorded to again by itself.
    // Each step waits at most BusyWaitMs for another program's write lock, so a locked database
    // cannot hold the user interface for long. A measurement the lock, a refused write or a full disk
    // kept out is stored first at the chamber's next step that can write, in the order measured and
    // with the time it was measured at; a measurement refused for any other reason is lost, as before.
    // A run's start and end are taken at the step that sees them: a charge the database could not
    // open or finish then is opened or finished later with those times, and the measurements of a run
    // whose charge is not open yet wait for it.
    // What is owed belongs to the kiln, not to this recorder: it is kept in DataModule1's journal,
    // written to its file at the end of each step that changed it, so the kiln's next recorder (a
    // window opened anew, the next start of the program) stores it.
    // A journal whose file cannot be written (what is owed is then in memory only) is told once,
    // StrDugovanjaNeupisiva, and once more, StrDugovanjaUpisiva, when its file says what is owed again.
    // The recording's messages are one box at a time for the whole program: a failure's box closes
    // by itself once that failure is over, and a message that comes while a box is open is shown once
    // that box is gone (the latest of its topic only).
    void Tick(const TBelvoDevice* panel, int operatorId);

    static constexpr int BusyWaitMs = 100;

    // 1, 2, ..., 6, 0, 1, ...: a tick at 0 stores measurements; opening a charge sets it to 6.
    int FDatabaseTick = 0;
    int FKilnID = 0;
    int FChannelCount = 1;

    // Failures not shown because the recording's message was still open (a lasting database fault
    // fails at every tick, and the modal message lets the timers run on), and messages a later one
    // took the place of before they were shown.
    int FSuppressedMessages = 0;

private:
    void RecordChamber(int channel, const TChamberReading& reading, int operatorId);
    int OpenChargeOf(int channel);
    void Observe(TOwedChamber& runs, const TChamberReading& reading, int chargeId, bool chargeKnown);
    void StoreOwedRuns(TOwedChamber& runs, int channel, int operatorId);
    void StorePending(TOwedRun& run);
    // What of a run read back from the journal the database already holds. A run the database has
    // finished is over at the stored end; what was measured after that end is given back as a run
    // of its own.
    std::optional<TOwedRun> TakeWhatIsStored(TOwedRun& run, int channel);
    void Report(const WideString& text, TMsgDlgType type = mtError);
    void Report(const TRecordingMessage& message);

    // Within one step: a write is under way, and a write of this tick succeeded.
    bool FWriting = false;
    bool FWrote = false;
};
