// The bus worker: the shared request queue and answer mailbox with their locks, and the worker thread
// Comm that alone talks on the link. The worker hands filed answers to the user-interface thread
// through the answer delivery the device frames install, so it needs nothing of the frames.
//
// Thread rule: everything here runs on the user-interface thread except Comm::Execute. The two meet
// only in RequestQueue (QueueLock) and ResponseMailbox (MailboxLock), and in the worker's error slot.
#pragma once

#include "bus/TdevBase.h"
#include "framework/system/SyncObjs.h"
#include "framework/system/Threads.h"

#include <deque>
#include <map>
#include <set>
#include <unordered_map>
#include <vector>

class TIdTCPClient;

// A request as it goes on the wire, with an off-wire ticket under which its answer is filed. Tickets
// keep apart identical requests outstanding at once (two frames on one address, a write repeated
// before its answer was taken). A request that wants no answer (group and network writes from the
// edit panel) is sent and its answer dropped.
struct TBusRequest {
    AnsiString Bytes;
    UInt64 Ticket = 0;
    bool WantsAnswer = true;
};

extern std::deque<TBusRequest> RequestQueue;
extern std::map<UInt64, AnsiString> ResponseMailbox;
extern TMultiReadExclusiveWriteSynchronizer* QueueLock;
extern TMultiReadExclusiveWriteSynchronizer* MailboxLock;

// Holds one of the two locks for reading or writing for the length of a scope.
class TBusReadLock {
public:
    explicit TBusReadLock(TMultiReadExclusiveWriteSynchronizer* lock) : FLock(lock) { FLock->BeginRead(); }
    ~TBusReadLock() { FLock->EndRead(); }
    TBusReadLock(const TBusReadLock&) = delete;
    TBusReadLock& operator=(const TBusReadLock&) = delete;

private:
    TMultiReadExclusiveWriteSynchronizer* FLock;
};

class TBusWriteLock {
public:
    explicit TBusWriteLock(TMultiReadExclusiveWriteSynchronizer* lock) : FLock(lock) { FLock->BeginWrite(); }
    ~TBusWriteLock() { FLock->EndWrite(); }
    TBusWriteLock(const TBusWriteLock&) = delete;
    TBusWriteLock& operator=(const TBusWriteLock&) = delete;

private:
    TMultiReadExclusiveWriteSynchronizer* FLock;
};

class Comm;
extern Comm* CommThread;
extern int DeviceCount;

// Pushes one request under QueueLock and wakes the worker; returns its ticket.
UInt64 QueueRequest(const AnsiString& bytes, bool atFront, bool wantsAnswer = true);
// Pushes the requests at the back, in their order, under one hold of QueueLock and with one wake-up
// of the worker (a whole poll cycle at once); each gets its ticket.
void QueueRequestsAtBack(std::vector<TBusRequest>& requests);
// Takes the answer filed under the ticket out of the mailbox; empty when none is filed yet.
AnsiString TakeResponse(UInt64 ticket);
// Takes the answers filed under tickets[0], tickets[1], ... in that order, up to the first ticket with
// none filed yet, all under one hold of MailboxLock; appends them to answers and returns how many.
std::size_t TakeResponses(const std::vector<UInt64>& tickets, std::deque<AnsiString>& answers);
// The worker's filing of an answer under MailboxLock (dropped when the ticket's frame is gone); the
// ticket is noted as arrived for the next DeliverAnswers.
void FileResponse(UInt64 ticket, const AnsiString& answer);

// The worker reports an exception once per run of failing exchanges; the user-interface thread takes
// the exception's message here and shows it (the worker never waits for a dialog). False when none.
bool TakeCommError(AnsiString& message);
// True from the worker's report of a failure until it hears an answer again (or gets its gateway
// back): a message about the failure holds while this does.
bool CommFailing();

// The worker thread: takes the front request, sends it on the link, waits for the answer and files
// it (or bsTimeOut) under the request's ticket. Created running by the first device frame.
class Comm : public TThread {
public:
    explicit Comm(bool CreateSuspended);
    ~Comm() override;

protected:
    void Execute() override;
    // Ends a serial read in progress and the worker's sleep, so the thread ends without waiting out
    // a time-out.
    void TerminatedSet() override;

private:
    bool Pass();
    bool TakeFront();
    bool Reconnect(TIdTCPClient& client);
    bool ReopenSerial(HANDLE handle);
    // The pause before an attempt to get a lost link back, growing while it stays away; false when
    // the worker is ending or the link was taken down meanwhile.
    bool PauseBeforeAttempt();
    AnsiString ExchangeSerial(HANDLE handle, const AnsiString& request);
    AnsiString ExchangeTcp(TIdTCPClient& client, const AnsiString& request);
    void Report(const AnsiString& message);
    // The run of failures is over: the next one is reported again.
    void EndFailures();
    void BackOff();
    void File();
    // Hands the filed answers to the user-interface thread: at once when `now`, else only when the last
    // handing is AnswerBatchMs old (the next filing or the worker's next wait hands them otherwise).
    void Announce(bool now);

    // The worker's own state between passes.
    TBusRequest FLastRequest;
    AnsiString FLastAnswer;
    std::vector<char> FReceiveBuffer;
    // The length of the last whole text answer to each serial read request: how long the next answer
    // to it is expected to be, so the read sleeps while it comes rather than wake on the way.
    std::unordered_map<AnsiString, std::size_t> FAnswerLengths;
    bool FFailing = false;
    // The gateway's connection was lost and is to be made again before the next exchange.
    bool FGatewayLost = false;
    // The serial port failed under an exchange (its device went away): it is opened again by its name
    // before the next exchange, unless the main window replaced FLostHandle meanwhile.
    bool FSerialLost = false;
    HANDLE FLostHandle = 0;
    int FReconnectPauseMs = 0;
    // When the worker first found the link down after it was up (-1: up, or never up yet).
    Int64 FLinkDownSinceMs = -1;
    bool FLinkWasUp = false;
    // The gateway client whose last exchange ended on its own answer: no late line can be waiting there.
    const TIdTCPClient* FCleanClient = nullptr;
    // Answers filed but not yet handed to the user-interface thread, and when they last were.
    bool FAnnounceOwed = false;
    Int64 FLastAnnounceMs = 0;
};

// Whether an answer belongs to the request: a write is answered ACK or NAK; a read by a text that
// echoes its mnemonic, a lone EOT or NAK. Anything else is the late answer to another request, or
// noise.
bool AnswerMatches(const AnsiString& request, const AnsiString& answer);

// The worker, after filing an answer: has the frames that wait for answers take them on the
// user-interface thread at once, not at their next processing tick.
void AnnounceAnswer();
// The call AnnounceAnswer posts to the user-interface thread, where the frames take their answers
// (DeliverAnswers, installed by the first device frame).
void SetAnswerDelivery(void (*deliver)());
// Withdraws a posted answer delivery that has not run yet (the last frame is going).
void WithdrawAnswerCalls();

// Tickets of requests whose frame is gone while the worker held them; their answers are dropped.
extern std::set<UInt64> AbandonedTickets;
// The tickets filed since the last call, taken under MailboxLock (from the worker's side).
std::vector<UInt64> TakeArrivedTickets();
