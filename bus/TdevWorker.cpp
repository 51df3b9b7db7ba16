// The bus worker: one thread that alone talks on the link, fed by the shared request queue, filing
// every answer in the shared mailbox under its request's ticket.
//
// The worker sleeps on BusWakeup while there is nothing to send or the link is down, so it costs no
// processor time then; a queued request, a link change and Terminate wake it at once.

#include "bus/TdevWorker.h"

#include "bus/LinkSettings.h"
#include "framework/system/CommApi.h"
#include "framework/system/IdTCPClient.h"
#include "framework/system/LinkIo.h"

#include "framework/system/EventLoop.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <set>

std::deque<TBusRequest> RequestQueue;
std::map<UInt64, AnsiString> ResponseMailbox;
TMultiReadExclusiveWriteSynchronizer* QueueLock = nullptr;
TMultiReadExclusiveWriteSynchronizer* MailboxLock = nullptr;
Comm* CommThread = nullptr;
int DeviceCount = 0;

// Tickets of requests whose frame is gone while the worker held them; their answers are dropped.
std::set<UInt64> AbandonedTickets;
// Tickets filed since DeliverAnswers last ran, under MailboxLock.
std::vector<UInt64> ArrivedTickets;

namespace {

std::atomic<UInt64> NextTicket{1};

// One call to the frames waits on the user-interface thread at a time; it takes every answer filed
// until it runs.
std::atomic<bool> AnswerCallWaiting{false};
const char AnswerCallOwner = 0;
// Set on the user-interface thread before the worker starts, read there by the posted call.
void (*AnswerDelivery)() = nullptr;

std::mutex ErrorMutex;
AnsiString ErrorText;
bool ErrorWaiting = false;
// A run of failures is under way: set with its report, cleared by the first answer heard again.
std::atomic<bool> Failing{false};

// How long the worker sleeps when idle or with the link down before it looks again; any wake-up
// ends the sleep earlier.
constexpr int IdleWaitMs = 1000;
// Answers that follow each other closely reach the user-interface thread together, in one wake-up
// per this many milliseconds at most; the frames' own ticks take filed answers as well.
constexpr Int64 AnswerBatchMs = 50;
// Pause after a failed exchange, so a broken link is not hammered.
constexpr int FailureBackOffMs = 1000;
// A link that was up and is taken down for longer than this (an OK in the Communication dialog that could
// not open the new one) answers the front request with the time-out status, one a wait, so the frames go
// offline instead of showing, and having recorded, their last values for as long as the link stays down.
// A link change that opens its link at once stays within it; a link never up has no frame online.
constexpr Int64 LinkDownGraceMs = 5000;

// Pauses between attempts to reach a gateway that went away: doubled after each failed one.
constexpr int ReconnectFirstPauseMs = 500;
constexpr int ReconnectLongestPauseMs = 8000;

constexpr int ReceiveBufferSize = 1000;

// A serial answer is at most this long; what the read returns beyond it is not looked at.
constexpr int SerialAnswerLength = 15;

// Entries of the mailbox taken out, kept (under MailboxLock) for the next answers to be filed in: an
// answer a request then costs the mailbox no allocation on either thread.
std::vector<std::map<UInt64, AnsiString>::node_type> SpareMailboxEntries;
constexpr std::size_t SpareMailboxEntryLimit = 256;

} // namespace

UInt64 QueueRequest(const AnsiString& bytes, bool atFront, bool wantsAnswer)
{
    UInt64 ticket = NextTicket++;
    {
        TBusWriteLock lock(QueueLock);
        TBusRequest request{bytes, ticket, wantsAnswer};
        if (atFront)
            RequestQueue.push_front(std::move(request));
        else
            RequestQueue.push_back(std::move(request));
    }
    BusWakeup.Signal();
    return ticket;
}

void QueueRequestsAtBack(std::vector<TBusRequest>& requests)
{
    if (requests.empty())
        return;
    {
        TBusWriteLock lock(QueueLock);
        for (TBusRequest& request : requests) {
            request.Ticket = NextTicket++;
            RequestQueue.push_back(request);
        }
    }
    BusWakeup.Signal();
}

AnsiString TakeResponse(UInt64 ticket)
{
    TBusWriteLock lock(MailboxLock);
    auto it = ResponseMailbox.find(ticket);
    if (it == ResponseMailbox.end())
        return AnsiString();
    auto entry = ResponseMailbox.extract(it);
    AnsiString answer = std::move(entry.mapped());
    if (SpareMailboxEntries.size() < SpareMailboxEntryLimit)
        SpareMailboxEntries.push_back(std::move(entry));
    return answer;
}

std::size_t TakeResponses(const std::vector<UInt64>& tickets, std::deque<AnsiString>& answers)
{
    std::size_t taken = 0;
    TBusWriteLock lock(MailboxLock);
    for (UInt64 ticket : tickets) {
        auto it = ResponseMailbox.find(ticket);
        // An empty answer is never filed by the worker; one that is reads as none, as TakeResponse's does.
        if (it == ResponseMailbox.end() || it->second.empty())
            break;
        auto entry = ResponseMailbox.extract(it);
        answers.push_back(std::move(entry.mapped()));
        if (SpareMailboxEntries.size() < SpareMailboxEntryLimit)
            SpareMailboxEntries.push_back(std::move(entry));
        ++taken;
    }
    return taken;
}

void FileResponse(UInt64 ticket, const AnsiString& answer)
{
    TBusWriteLock lock(MailboxLock);
    if (AbandonedTickets.erase(ticket) != 0)
        return;
    if (SpareMailboxEntries.empty()) {
        ResponseMailbox[ticket] = answer;
    } else {
        auto entry = std::move(SpareMailboxEntries.back());
        SpareMailboxEntries.pop_back();
        entry.key() = ticket;
        entry.mapped() = answer;
        const auto filed = ResponseMailbox.insert(std::move(entry));
        if (!filed.inserted)
            filed.position->second = answer;
    }
    ArrivedTickets.push_back(ticket);
}

std::vector<UInt64> TakeArrivedTickets()
{
    std::vector<UInt64> arrived;
    TBusWriteLock lock(MailboxLock);
    arrived.swap(ArrivedTickets);
    return arrived;
}

void AnnounceAnswer()
{
    if (AnswerCallWaiting.exchange(true))
        return;
    PostToUiThread(
        [] {
            AnswerCallWaiting = false;
            if (AnswerDelivery)
                AnswerDelivery();
        },
        &AnswerCallOwner);
}

void SetAnswerDelivery(void (*deliver)())
{
    AnswerDelivery = deliver;
}

void WithdrawAnswerCalls()
{
    RemovePostedWork(&AnswerCallOwner);
    AnswerCallWaiting = false;
    ArrivedTickets.clear();
}

bool CommFailing()
{
    return Failing.load();
}

bool TakeCommError(AnsiString& message)
{
    std::lock_guard<std::mutex> lock(ErrorMutex);
    if (!ErrorWaiting)
        return false;
    message = ErrorText;
    ErrorWaiting = false;
    return true;
}

Comm::Comm(bool CreateSuspended)
    : TThread(CreateSuspended), FReceiveBuffer(ReceiveBufferSize)
{
    if (!CreateSuspended)
        AfterConstruction();
}

Comm::~Comm()
{
    if (!GetFinished()) {
        Terminate();
        WaitFor();
    }
    Failing = false;
}

void Comm::TerminatedSet()
{
    // The cancel is for this worker's exchange; a worker that has ended has none, and the port is
    // the next worker's.
    if (GetFinished())
        return;
    HANDLE handle = CommHandle.load();
    if (handle != 0)
        CancelIo(handle);
    BusWakeup.Signal();
}

void Comm::Report(const AnsiString& message)
{
    // One report per run of failures: a lost link would otherwise raise a box every pass.
    if (!FFailing) {
        std::lock_guard<std::mutex> lock(ErrorMutex);
        ErrorText = message;
        ErrorWaiting = true;
        Failing = true;
    }
    FFailing = true;
}

void Comm::EndFailures()
{
    FFailing = false;
    Failing = false;
}

void Comm::Execute()
{
    while (!Terminated()) {
        try {
            // A run of failures ends with the first answer that came over the link; a time-out proves
            // nothing about a link that raised a moment ago.
            if (Pass() && FLastAnswer != AnsiString(1, static_cast<char>(bsTimeOut)))
                EndFailures();
        } catch (const std::exception& e) {
            Report(e.what());
            BackOff();
        } catch (...) {
            Report("Unknown failure");
            BackOff();
        }
    }
}

// A pause after a failure that new requests do not cut short (the frames keep queueing while the
// link is broken); only the end of the thread does.
void Comm::BackOff()
{
    Announce(true);
    Int64 deadline = LinkIo::NowMs() + FailureBackOffMs;
    for (Int64 now = LinkIo::NowMs(); !Terminated() && now < deadline; now = LinkIo::NowMs())
        BusWakeup.Wait(static_cast<int>(deadline - now));
}

// One pass: true when an exchange completed, false when there was nothing to do.
bool Comm::Pass()
{
    bool empty;
    {
        TBusReadLock lock(QueueLock);
        empty = RequestQueue.empty();
    }
    int type = ConnectionType;
    const bool linkUp = LinkReady.load() && (type == 0 || type == 1);
    if (linkUp) {
        FLinkWasUp = true;
        FLinkDownSinceMs = -1;
    } else if (FLinkWasUp && FLinkDownSinceMs < 0) {
        FLinkDownSinceMs = LinkIo::NowMs();
    }
    if (empty || !linkUp) {
        // Nothing to send, or no link to send it on: the requests wait in the queue, in order, and
        // what was filed goes to the frames before the wait. A link down for long is not heard from.
        if (!empty && FLinkDownSinceMs >= 0 && LinkIo::NowMs() - FLinkDownSinceMs >= LinkDownGraceMs &&
            TakeFront()) {
            FLastAnswer = AnsiString(1, static_cast<char>(bsTimeOut));
            File();
        }
        Announce(true);
        BusWakeup.Wait(IdleWaitMs);
        return false;
    }
    TLinkUse use(type, [this] { return Terminated(); });
    HANDLE handle = CommHandle.load();
    TIdTCPClient* client = TcpClient;
    if (!use.Acquired() || Terminated())
        return false;
    if (!LinkReady.load() || (type == 0 && handle == 0) || (type == 1 && !client)) {
        Announce(true);
        BusWakeup.Wait(IdleWaitMs);
        return false;
    }
    // A gateway the main window could not reach is reached as one that went away.
    if (type == 1 && GatewayToBeReached.exchange(false)) {
        FGatewayLost = true;
        FReconnectPauseMs = 0;
    }
    // A link the main window opened again in the meantime needs no connecting by the worker.
    if (type != 1 || (FGatewayLost && client->Connected()))
        FGatewayLost = false;
    // A serial port the main window opened anew in the meantime is not the one that failed.
    if (type != 0 || handle != FLostHandle)
        FSerialLost = false;
    if ((FGatewayLost && !Reconnect(*client)) || (FSerialLost && !ReopenSerial(handle))) {
        // The link is still away: the front request gets the time-out status, one per attempt, so
        // the frames learn that their controllers are not heard and go offline.
        if (TakeFront()) {
            FLastAnswer = AnsiString(1, static_cast<char>(bsTimeOut));
            File();
        }
        return false;
    }
    if (!TakeFront())
        return false;
    FLastAnswer.clear();
    try {
        FLastAnswer = type == 0 ? ExchangeSerial(handle, FLastRequest.Bytes) : ExchangeTcp(*client, FLastRequest.Bytes);
    } catch (...) {
        // The frame that queued the request waits for an answer; without one it would never poll
        // again, so a failed exchange is a missing answer.
        FLastAnswer = AnsiString(1, static_cast<char>(bsTimeOut));
        File();
        // Ended on purpose by a link change: nothing to report.
        if (!LinkReady.load())
            return true;
        if (type == 1) {
            // The connection is gone (the gateway restarted, the network broke): connect again, with
            // a pause that grows while the gateway stays away.
            FGatewayLost = true;
        } else {
            // A port whose device went away (a USB adapter pulled out) fails every call for good,
            // also once the device is back under its name: open it again, as the gateway is.
            FSerialLost = true;
            FLostHandle = handle;
        }
        FReconnectPauseMs = 0;
        throw;
    }
    File();
    return true;
}

bool Comm::TakeFront()
{
    TBusWriteLock lock(QueueLock);
    if (RequestQueue.empty())
        return false;
    FLastRequest = std::move(RequestQueue.front());
    RequestQueue.pop_front();
    return true;
}

bool Comm::PauseBeforeAttempt()
{
    // The first attempt comes at once after the loss, since the report of the loss already cost the
    // back-off.
    Announce(true);
    if (FReconnectPauseMs > 0) {
        Int64 until = LinkIo::NowMs() + FReconnectPauseMs;
        for (Int64 now = LinkIo::NowMs(); !Terminated() && LinkReady.load() && now < until; now = LinkIo::NowMs())
            BusWakeup.Wait(static_cast<int>(until - now));
    }
    FReconnectPauseMs = std::clamp(FReconnectPauseMs * 2, ReconnectFirstPauseMs, ReconnectLongestPauseMs);
    return !Terminated() && LinkReady.load();
}

bool Comm::ReopenSerial(HANDLE handle)
{
    if (!PauseBeforeAttempt() || !ReopenComm(handle))
        return false;
    // The failure is over once the controllers are heard on the port again.
    FSerialLost = false;
    FReconnectPauseMs = 0;
    return true;
}

bool Comm::Reconnect(TIdTCPClient& client)
{
    if (!PauseBeforeAttempt())
        return false;
    try {
        client.Disconnect();
        client.SetConnectTimeout(TcpReadTimeOut());
        client.Connect();
        const AnsiString greeting = GatewayGreeting();
        client.WriteLn(greeting);
        AnsiString echo = client.ReadLn("\r\n", TcpReadTimeOut());
        if (client.ReadLnTimedOut() || echo != greeting) {
            client.Disconnect();
            return false;
        }
    } catch (const std::exception&) {
        client.Disconnect();
        return false;
    }
    FGatewayLost = false;
    FReconnectPauseMs = 0;
    EndFailures();
    return true;
}

void Comm::File()
{
    if (FLastRequest.WantsAnswer)
        FileResponse(FLastRequest.Ticket, FLastAnswer);
    FAnnounceOwed = true;
    Announce(false);
}

void Comm::Announce(bool now)
{
    if (!FAnnounceOwed)
        return;
    const Int64 time = LinkIo::NowMs();
    if (!now && time - FLastAnnounceMs < AnswerBatchMs)
        return;
    FAnnounceOwed = false;
    FLastAnnounceMs = time;
    AnnounceAnswer();
}

namespace {

// Where the message that starts at `from` ends (the index after its last byte), or npos while it is
// not whole. A single-byte answer (EOT, ACK, NAK) is whole at once, a text answer with the block
// check after its ETX; a message that starts with any other byte has no known end (the silence of
// the line ends it).
std::size_t MessageEnd(const AnsiString& bytes, std::size_t from)
{
    if (from >= bytes.size())
        return AnsiString::npos;
    char first = static_cast<char>(bytes[from] & 0x7F);
    if (first == BusChar::EOT || first == BusChar::ACK || first == BusChar::NAK)
        return from + 1;
    if (first != BusChar::STX)
        return AnsiString::npos;
    for (std::size_t i = from + 1; i < bytes.size(); ++i)
        if ((bytes[i] & 0x7F) == BusChar::ETX)
            return i + 2 <= bytes.size() ? i + 2 : AnsiString::npos;
    return AnsiString::npos;
}

// The first message in `bytes` that answers `request` (a whole one, or the broken rest that the line's
// silence ended), or npos. `settled` tells whether that answer is whole.
std::size_t FindAnswer(const AnsiString& request, const AnsiString& bytes, bool& settled)
{
    std::size_t at = 0;
    // Whether `at` follows a whole message (or starts the bytes): there any answer may begin.
    bool boundary = true;
    while (at < bytes.size()) {
        // Bytes that start no message are the tail of an answer cut by a gap on the line: the next
        // text answer may follow them. A lone control byte among them proves nothing (a block check
        // can have any value), so only a text answer is looked for.
        if (!boundary) {
            while (at < bytes.size() && (bytes[at] & 0x7F) != BusChar::STX)
                ++at;
            if (at == bytes.size())
                return AnsiString::npos;
        }
        std::size_t end = MessageEnd(bytes, at);
        AnsiString message = bytes.substr(at, end == AnsiString::npos ? AnsiString::npos : end - at);
        for (char& c : message)
            c = static_cast<char>(c & 0x7F);
        if (AnswerMatches(request, message)) {
            settled = end != AnsiString::npos;
            return at;
        }
        boundary = end != AnsiString::npos;
        at = boundary ? end : at + 1;
    }
    return AnsiString::npos;
}

// How many more bytes the answer to `request` needs, 0 once it is whole; the serial read lets them come
// at the line's pace. A text message under way still needs the rest of the mnemonic that a read answer
// echoes, its ETX and the block check; anything else at least one more byte. `expected` is the length
// of the last whole answer to the same request (0: none): before anything came, and while the message
// under way echoes this request, it is expected to be as long, since a cyclic value keeps its width
// nearly always.
int AnswerRemaining(const AnsiString& request, const AnsiString& bytes, std::size_t expected)
{
    // Nothing yet: a read expects its answer to be as long as the last one.
    if (bytes.empty())
        return request.size() >= 6 && request[5] != BusChar::STX && expected > 0 ? static_cast<int>(expected) : 1;
    bool settled = false;
    if (FindAnswer(request, bytes, settled) != AnsiString::npos && settled)
        return 0;
    std::size_t at = 0;
    while (at < bytes.size()) {
        std::size_t end = MessageEnd(bytes, at);
        if (end != AnsiString::npos) {
            at = end;
            continue;
        }
        if ((bytes[at] & 0x7F) == BusChar::STX)
            break;
        ++at;
    }
    if (at >= bytes.size())
        return 1;
    for (std::size_t i = at + 1; i < bytes.size(); ++i)
        if ((bytes[i] & 0x7F) == BusChar::ETX)
            return 1;
    const std::size_t echo = request.size() >= 6 && request[5] != BusChar::STX ? request.size() - 6 : 0;
    const std::size_t have = bytes.size() - at - 1;
    const std::size_t least = (have < echo ? echo - have : 0) + 2;
    if (echo == 0 || expected <= have + 1 + least)
        return static_cast<int>(least);
    for (std::size_t i = 0; i < have && i < echo; ++i)
        if ((bytes[at + 1 + i] & 0x7F) != request[5 + i])
            return static_cast<int>(least);
    return static_cast<int>(expected - have - 1);
}

// Read answers remembered for their length are at most this many; the table starts again beyond it.
constexpr std::size_t AnswerLengthsKept = 4096;

} // namespace

bool AnswerMatches(const AnsiString& request, const AnsiString& answer)
{
    if (answer.empty() || request.size() < 6)
        return false;
    bool write = request[5] == BusChar::STX;
    char first = answer[0];
    if (write)
        return first == BusChar::ACK || first == BusChar::NAK;
    if (first == BusChar::EOT || first == BusChar::NAK)
        return true;
    if (first != BusChar::STX)
        return false;
    // A read answer echoes the mnemonic; the answer of another request echoes another one. Answers
    // carry no address: the line has one master, and its answers come in the order it asked.
    AnsiString mnemonic = request.substr(5, request.size() - 6);
    return answer.compare(1, mnemonic.size(), mnemonic) == 0 && answer.size() > mnemonic.size();
}

AnsiString Comm::ExchangeSerial(HANDLE handle, const AnsiString& request)
{
    // What is left on the line (the late answer to an earlier request) goes before this one is sent.
    if (!PurgeComm(handle, PURGE_TXCLEAR | PURGE_RXCLEAR))
        throw EInOutError(CommErrorText());
    DWORD written = 0;
    if (!WriteFile(handle, request.data(), static_cast<DWORD>(request.size()), &written, nullptr))
        throw EInOutError(CommErrorText());
    if (written != request.size()) {
        // Cut short on purpose (the worker ends, the link is being changed): no answer will come.
        if (Terminated() || !LinkReady.load())
            return AnsiString(1, static_cast<char>(bsTimeOut));
        throw EInOutError("Serial port took " + IntToStr(static_cast<int>(written)) + " of " +
                          IntToStr(static_cast<int>(request.size())) + " bytes of a request");
    }
    // The count asked for comes from the settings; it must neither overrun the buffer nor cut an answer.
    int count = std::clamp(TimeOutCom.load(), SerialAnswerLength, ReceiveBufferSize);
    COMMTIMEOUTS timeouts;
    GetCommTimeouts(handle, &timeouts);
    const Int64 deadline = LinkIo::NowMs() + static_cast<Int64>(timeouts.ReadTotalTimeoutConstant) +
                           static_cast<Int64>(timeouts.ReadTotalTimeoutMultiplier) * count;
    // The read ends as soon as the answer to this request is whole; only a broken answer waits for the
    // line's silence. A message that answers something else (a late answer that came in after the
    // purge) is passed over, and the wait goes on until this request's time-out.
    AnsiString received;
    std::size_t answerAt = AnsiString::npos;
    bool settled = false;
    const bool read = request.size() >= 6 && request[5] != BusChar::STX;
    auto known = read ? FAnswerLengths.find(request) : FAnswerLengths.end();
    const std::size_t expected = known != FAnswerLengths.end() ? known->second : 0;
    for (int pass = 0; pass < 8; ++pass) {
        DWORD got = 0;
        auto whole = [&](const unsigned char* bytes, int n) {
            return AnswerRemaining(request, received + AnsiString(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(n)),
                                   expected);
        };
        std::size_t room = static_cast<std::size_t>(ReceiveBufferSize) - std::min<std::size_t>(received.size(), ReceiveBufferSize);
        if (room == 0)
            break;
        if (!ReadFileUntil(handle, FReceiveBuffer.data(), static_cast<DWORD>(std::min<std::size_t>(room, count)), &got, whole))
            throw EInOutError(CommErrorText());
        if (got == 0)
            break;
        received.append(FReceiveBuffer.data(), got);
        answerAt = FindAnswer(request, received, settled);
        if (answerAt != AnsiString::npos || LinkIo::NowMs() >= deadline || Terminated() || !LinkReady.load())
            break;
    }
    if (received.empty())
        return AnsiString(1, static_cast<char>(bsTimeOut));
    // Nothing answered this request: what came is shown for what it is (the frame reports it), so
    // take the first message of it.
    std::size_t from = answerAt == AnsiString::npos ? 0 : answerAt;
    // At most one answer's length: a longer one lost its end on the line.
    AnsiString answer = received.substr(from, SerialAnswerLength);
    std::size_t end = MessageEnd(answer, 0);
    if (end != AnsiString::npos)
        answer.resize(end);
    for (char& c : answer)
        c = static_cast<char>(c & 0x7F);
    if (read && settled && answerAt != AnsiString::npos && answer.size() > 1) {
        if (known != FAnswerLengths.end()) {
            known->second = answer.size();
        } else {
            if (FAnswerLengths.size() >= AnswerLengthsKept)
                FAnswerLengths.clear();
            FAnswerLengths.emplace(request, answer.size());
        }
    }
    return answer;
}

AnsiString Comm::ExchangeTcp(TIdTCPClient& client, const AnsiString& request)
{
    // A line that came after its request had timed out would pass for the answer to this one. After an
    // exchange that ended on its own answer the gateway owes nothing, so there is nothing to clear.
    if (FCleanClient != &client) {
        for (int stale = 0; stale < 100; ++stale) {
            client.ReadLn("\r\n", 0);
            if (client.ReadLnTimedOut())
                break;
        }
    }
    FCleanClient = nullptr;
    client.WriteLn(request);
    const Int64 deadline = LinkIo::NowMs() + TcpReadTimeOut();
    AnsiString other;
    for (;;) {
        Int64 left = std::max<Int64>(deadline - LinkIo::NowMs(), 0);
        AnsiString line = client.ReadLn("\r\n", static_cast<int>(left));
        if (client.ReadLnTimedOut())
            break;
        // The gateway's own word that no controller answered.
        if (line.empty() || line.find("ERROR=") != AnsiString::npos)
            return AnsiString(1, static_cast<char>(bsTimeOut));
        if (AnswerMatches(request, line)) {
            FCleanClient = &client;
            return line;
        }
        // The late answer of an earlier request: not this one's. Keep the first such line in case
        // nothing better comes, so the frame sees what the line brought.
        if (other.empty())
            other = line;
        if (left == 0)
            break;
    }
    return other.empty() ? AnsiString(1, static_cast<char>(bsTimeOut)) : other;
}
