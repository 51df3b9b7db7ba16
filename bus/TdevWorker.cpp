// The bus worker: one thread that alone talks on the link, fed by the shared request queue, filing
// every answer in the shared mailbox under its request's ticket.
//
// The worker sleeps on BusWakeup while there is nothing to send or the link is down, so it costs no
// processor time then; a queued request, a link change and Terminate wake it at once.

#include "bus/Tdev.h"

#include "bus/LinkSettings.h"
#include "framework/system/CommApi.h"
#include "framework/system/IdTCPClient.h"
#include "framework/system/LinkIo.h"

#include <algorithm>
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

namespace {

std::atomic<UInt64> NextTicket{1};

std::mutex ErrorMutex;
AnsiString ErrorText;
bool ErrorWaiting = false;

// How long the worker sleeps when idle or with the link down before it looks again; any wake-up
// ends the sleep earlier.
constexpr int IdleWaitMs = 1000;
// Pause after a failed exchange, so a broken link is not hammered.
constexpr int FailureBackOffMs = 1000;

constexpr int ReceiveBufferSize = 1000;
// A serial answer is at most this long; what the read returns beyond it is not looked at.
constexpr int SerialAnswerLength = 15;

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

AnsiString TakeResponse(UInt64 ticket)
{
    TBusWriteLock lock(MailboxLock);
    auto it = ResponseMailbox.find(ticket);
    if (it == ResponseMailbox.end())
        return AnsiString();
    AnsiString answer = std::move(it->second);
    ResponseMailbox.erase(it);
    return answer;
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
    Terminate();
    WaitFor();
}

void Comm::TerminatedSet()
{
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
    }
    FFailing = true;
}

void Comm::Execute()
{
    while (!Terminated()) {
        try {
            // A run of failures ends with the first answer that came over the link; a time-out proves
            // nothing about a link that raised a moment ago.
            if (Pass() && FLastAnswer != AnsiString(1, static_cast<char>(bsTimeOut)))
                FFailing = false;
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
    if (empty || !LinkReady.load() || (type != 0 && type != 1)) {
        // Nothing to send, or no link to send it on: the requests wait in the queue, in order.
        BusWakeup.Wait(IdleWaitMs);
        return false;
    }
    TLinkUse use(type, [this] { return Terminated(); });
    HANDLE handle = CommHandle.load();
    TIdTCPClient* client = TcpClient;
    if (!use.Acquired() || Terminated())
        return false;
    if (!LinkReady.load() || (type == 0 && handle == 0) || (type == 1 && !client)) {
        BusWakeup.Wait(IdleWaitMs);
        return false;
    }
    {
        TBusWriteLock lock(QueueLock);
        if (RequestQueue.empty())
            return false;
        FLastRequest = std::move(RequestQueue.front());
        RequestQueue.pop_front();
    }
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
        throw;
    }
    File();
    return true;
}

void Comm::File()
{
    TBusWriteLock lock(MailboxLock);
    if (FLastRequest.WantsAnswer && AbandonedTickets.erase(FLastRequest.Ticket) == 0)
        ResponseMailbox[FLastRequest.Ticket] = FLastAnswer;
}

AnsiString Comm::ExchangeSerial(HANDLE handle, const AnsiString& request)
{
    if (!PurgeComm(handle, PURGE_TXCLEAR | PURGE_RXCLEAR))
        throw EInOutError(CommErrorText());
    DWORD written = 0;
    if (!WriteFile(handle, request.data(), static_cast<DWORD>(request.size()), &written, nullptr))
        throw EInOutError(CommErrorText());
    // The count asked for comes from the settings; it must neither overrun the buffer nor cut an answer.
    int count = std::clamp(TimeOutCom.load(), SerialAnswerLength, ReceiveBufferSize);
    DWORD received = 0;
    if (!ReadFile(handle, FReceiveBuffer.data(), static_cast<DWORD>(count), &received, nullptr))
        throw EInOutError(CommErrorText());
    if (received == 0)
        return AnsiString(1, static_cast<char>(bsTimeOut));
    // Only what this read delivered: padding from an earlier answer could complete a cut-off one.
    int length = std::min<int>(static_cast<int>(received), SerialAnswerLength);
    AnsiString answer(FReceiveBuffer.data(), static_cast<std::size_t>(length));
    for (char& c : answer)
        c = static_cast<char>(c & 0x7F);
    return answer;
}

AnsiString Comm::ExchangeTcp(TIdTCPClient& client, const AnsiString& request)
{
    // A line that came after its request had timed out would pass for the answer to this one.
    for (int stale = 0; stale < 100; ++stale) {
        client.ReadLn("\r\n", 0);
        if (client.ReadLnTimedOut())
            break;
    }
    client.WriteLn(request);
    AnsiString line = client.ReadLn("\r\n", TimeOutTCP.load());
    if (line.empty() || line.find("ERROR=") != AnsiString::npos)
        return AnsiString(1, static_cast<char>(bsTimeOut));
    return line;
}
