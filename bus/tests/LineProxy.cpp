// The misbehaving line of the bus tests (see LineProxy.h).

#include "LineProxy.h"

#include "bus/LinkSettings.h"
#include "framework/system/CommApi.h"
#include "framework/system/IdTCPClient.h"
#include "framework/system/LinkIo.h"
#include "framework/system/PseudoTerminal.h"
#include "framework/system/TcpServer.h"

#include <chrono>
#include <filesystem>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

namespace bustest {

// Sits between a bus client and the controller simulator, on a pseudo-terminal or a local TCP
// listener, and spoils the simulator's answers as the current rule says. One thread runs either
// RunSerial or RunGateway: bytes gather in a buffer, whole requests are cut from it, Answer queues
// the reply with a due time, and SendDue writes it. The test's thread steers this through the
// rule, which a lock guards, and through atomic flags. Open points the global link variables at
// the client's end and Close takes them back.
AnsiString ReadMnemonicOf(const AnsiString& request)
{
    // Position 5 tells the two kinds of request apart: STX there starts a write, anything else is
    // the first character of the mnemonic read. Seven bytes is the shortest read, with a mnemonic
    // of one character.
    if (request.size() < 7 || request[0] != BusChar::EOT || request.back() != BusChar::ENQ ||
        request[5] == BusChar::STX)
        return AnsiString();
    // A read of "1PV" is 9 bytes, so the 3 from position 5 are taken: all but the five leading
    // bytes and the closing ENQ.
    return request.substr(5, request.size() - 6);
}

namespace {

// The answer as the rule spoils it; empty for none.
AnsiString Spoil(const AnsiString& request, const AnsiString& answer, TLineFault fault)
{
    if (answer.empty())
        return answer;
    AnsiString spoilt = answer;
    switch (fault) {
    case TLineFault::CheckSum:
        // One flipped bit spoils the last byte and leaves the answer's length as it was.
        spoilt.back() = static_cast<char>(spoilt.back() ^ 1);
        return spoilt;
    case TLineFault::Truncated:
        // Rounded up, so 9 bytes become 5, while an answer of a single byte still goes out whole.
        return spoilt.substr(0, (spoilt.size() + 1) / 2);
    case TLineFault::Garbled:
        spoilt[0] = '?';
        return spoilt;
    case TLineFault::WrongEcho:
        // Answers that do not begin with STX carry no echo to alter and pass unchanged.
        if (spoilt[0] == BusChar::STX && spoilt.size() > 2)
            spoilt[2] = static_cast<char>(spoilt[2] ^ 1);
        return spoilt;
    case TLineFault::Refused:
        return AnsiString(1, BusChar::NAK);
    case TLineFault::NotANumber: {
        AnsiString mnemonic = ReadMnemonicOf(request);
        // A write yields no mnemonic here, so its answer passes unchanged.
        return mnemonic.empty() ? spoilt : Answer(mnemonic, "x?");
    }
    case TLineFault::Silent:
    // Cut gets this far only on the serial line, which has no connection to close, so there it
    // amounts to silence.
    case TLineFault::Cut:
        return AnsiString();
    default:
        // A late answer keeps its bytes; Answer adds the delay.
        return spoilt;
    }
}

// The length of the request at the start of bytes, or 0 while it is not whole.
std::size_t RequestLength(const AnsiString& bytes)
{
    // Byte 5 decides which closing character to look for, so nothing can be said before it is
    // there.
    if (bytes.size() < 6)
        return 0;
    if (bytes[5] == BusChar::STX) {
        std::size_t etx = bytes.find(BusChar::ETX, 6);
        // One check byte follows ETX and must have arrived too. A write of "CO12" has ETX at 10
        // and is whole at 12 bytes.
        return etx == AnsiString::npos || etx + 1 >= bytes.size() ? 0 : etx + 2;
    }
    std::size_t enq = bytes.find(BusChar::ENQ, 5);
    return enq == AnsiString::npos ? 0 : enq + 1;
}

} // namespace

// Lock guards Rule alone. Once the thread runs, it alone opens and closes the terminal and the
// listener until it is joined; Client belongs to the test's side.
struct TLineProxy::TImpl {
    TKvSimulator& Sim;
    TLinkKind Kind;
    std::mutex Lock;
    std::function<TLineRule(const AnsiString&)> Rule;
    std::atomic<bool> Stopping{false};
    std::atomic<bool> LineUp{true};
    std::atomic<int> Accepted{0};
    TPseudoTerminal Pty;
    // The folder of the pseudo-terminal's name, the link that a new terminal takes over.
    AnsiString PtyFolder;
    TTcpServer Server;
    // Kept from the first Listen, so that a restarted gateway is found at the same port.
    int Port = 0;
    std::thread Thread;
    std::unique_ptr<TIdTCPClient> Client;
    bool Open = false;

    struct TLater {
        Int64 DueMs;
        AnsiString Bytes;
    };

    TImpl(TKvSimulator& sim, TLinkKind kind) : Sim(sim), Kind(kind) {}

    TLineRule RuleFor(const AnsiString& request)
    {
        // The lock is held while the rule runs, so once SetRule returns the old rule is no longer
        // running. Answers it has already queued are still sent.
        std::lock_guard<std::mutex> guard(Lock);
        return Rule ? Rule(request) : TLineRule();
    }

    // The bytes to send for a request and when; false: close the connection.
    bool Answer(const AnsiString& request, std::vector<TLater>& later, bool gateway)
    {
        TLineRule rule = RuleFor(request);
        // Decided before the exchange, so the simulator never gets a request that is cut.
        if (rule.Fault == TLineFault::Cut && gateway)
            return false;
        AnsiString answer = Spoil(request, Sim.Exchange(request), rule.Fault);
        // The simulator has had the request by now, so a silenced write still reaches it.
        // Returning here also keeps the gateway from reporting a time-out in place of silence.
        if (rule.Fault == TLineFault::Silent)
            return true;
        if (gateway)
            answer = answer.empty() ? AnsiString("ERROR=TIMEOUT\r\n") : answer + "\r\n";
        if (answer.empty())
            return true;
        Int64 delay = rule.Fault == TLineFault::Late ? rule.DelayMs : 0;
        later.push_back({LinkIo::NowMs() + delay, answer});
        return true;
    }

    void RunSerial()
    {
        AnsiString buffer;
        std::vector<TLater> later;
        while (!Stopping) {
            // The terminal is closed and made again here, never under a read in progress.
            if (LineUp != Pty.IsOpen()) {
                // Half a request or a waiting answer from the old terminal must not turn up on the
                // new one.
                buffer.clear();
                later.clear();
                if (LineUp)
                    Pty.Open(PtyFolder + "/line");
                else
                    Pty.Close();
            }
            if (!LineUp) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
                continue;
            }
            buffer += Pty.Read(256, 5);
            // Anything before a request's EOT is noise on the line.
            std::size_t eot = buffer.find(BusChar::EOT);
            buffer.erase(0, eot == AnsiString::npos ? buffer.size() : eot);
            while (std::size_t length = RequestLength(buffer)) {
                // The result matters only to a gateway; without one, Answer returns true in every
                // case.
                Answer(buffer.substr(0, length), later, false);
                buffer.erase(0, length);
            }
            SendDue(later, [&](const AnsiString& bytes) { Pty.Write(bytes); });
        }
    }

    void RunGateway()
    {
        std::unique_ptr<TTcpConnection> connection;
        AnsiString buffer;
        bool greeted = false;
        std::vector<TLater> later;
        while (!Stopping) {
            // The listener is closed and opened again here, never under an Accept in progress.
            if (!LineUp) {
                if (connection)
                    connection->Close();
                connection.reset();
                later.clear();
                if (Server.IsListening())
                    Server.Close();
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
                continue;
            }
            if (!Server.IsListening())
                Server.Listen(Port);
            // Also reached after a cut or a failed write. Each new connection starts with an empty
            // buffer and queue and must greet again.
            if (!connection || !connection->IsOpen()) {
                connection = Server.Accept(5);
                buffer.clear();
                greeted = false;
                later.clear();
                if (connection)
                    ++Accepted;
                continue;
            }
            buffer += connection->Read(256, 5);
            // The connection is tested on each round because a cut inside the loop drops it.
            for (std::size_t end; connection && (end = buffer.find("\r\n")) != AnsiString::npos;) {
                AnsiString line = buffer.substr(0, end);
                buffer.erase(0, end + 2);
                if (!greeted) {
                    // The first line is the handshake: it is echoed as it came and never reaches
                    // the simulator. Open compares the echo with what it sent.
                    greeted = true;
                    later.push_back({LinkIo::NowMs(), line + "\r\n"});
                } else if (!Answer(line, later, true)) {
                    connection->Close();
                    connection.reset();
                    later.clear();
                }
            }
            if (connection) {
                try {
                    SendDue(later, [&](const AnsiString& bytes) { connection->Write(bytes, 1000); });
                } catch (const Exception&) {
                    // A client that has gone must not end the thread; the next pass accepts a new
                    // one.
                    connection.reset();
                }
            }
        }
    }

    // Entries not yet due are stepped over, so a prompt answer can overtake a late one: queued at
    // 100 with a delay of 600, an answer waits until 700, and one queued at 400 without delay goes
    // first.
    static void SendDue(std::vector<TLater>& later, const std::function<void(const AnsiString&)>& send)
    {
        Int64 now = LinkIo::NowMs();
        for (auto it = later.begin(); it != later.end();) {
            if (it->DueMs <= now) {
                send(it->Bytes);
                it = later.erase(it);
            } else {
                ++it;
            }
        }
    }
};

TLineProxy::TLineProxy(TKvSimulator& sim, TLinkKind kind) : FImpl(std::make_unique<TImpl>(sim, kind))
{
    if (kind == TLinkKind::Serial) {
        std::random_device random;
        // The random name keeps tests that run side by side out of each other's folders.
        const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                             ("vd-line-" + std::to_string(random()) + "-" + std::to_string(random()));
        std::filesystem::create_directories(folder);
        FImpl->PtyFolder = folder.string();
        FImpl->Pty.Open(FImpl->PtyFolder + "/line");
        FImpl->Thread = std::thread([this] { FImpl->RunSerial(); });
    } else {
        // Port 0 lets the system pick a free one, which is read back for the client and for later
        // restarts.
        FImpl->Server.Listen(0);
        FImpl->Port = FImpl->Server.GetPort();
        FImpl->Thread = std::thread([this] { FImpl->RunGateway(); });
    }
}

TLineProxy::~TLineProxy()
{
    // The client's end goes first, while the thread still serves the line. Stopping is set before
    // the interrupts so that a woken loop sees it, and the terminal is closed only after the join.
    Close();
    FImpl->Stopping = true;
    FImpl->Pty.Interrupt();
    FImpl->Server.Interrupt();
    FImpl->Thread.join();
    if (!FImpl->PtyFolder.empty()) {
        FImpl->Pty.Close();
        std::error_code ignored;
        std::filesystem::remove_all(FImpl->PtyFolder.c_str(), ignored);
    }
}

void TLineProxy::SetRule(std::function<TLineRule(const AnsiString& request)> rule)
{
    std::lock_guard<std::mutex> guard(FImpl->Lock);
    FImpl->Rule = std::move(rule);
}

void TLineProxy::Open(int readTimeoutMs)
{
    if (FImpl->Kind == TLinkKind::Serial) {
        AnsiString path = FImpl->PtyFolder + "/line";
        HANDLE handle = CreateFile(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, 0);
        if (handle == INVALID_HANDLE_VALUE)
            throw EInOutError("Cannot open " + path + ": " + CommErrorText());
        // The proxy writes each answer whole, so a short gap ends it.
        COMMTIMEOUTS timeouts;
        timeouts.ReadIntervalTimeout = 5;
        timeouts.ReadTotalTimeoutMultiplier = 0;
        // With a multiplier of 0 this is the whole wait for a silent controller, however many
        // bytes were asked for.
        timeouts.ReadTotalTimeoutConstant = static_cast<DWORD>(readTimeoutMs);
        timeouts.WriteTotalTimeoutMultiplier = 5;
        timeouts.WriteTotalTimeoutConstant = 100;
        SetCommTimeouts(handle, &timeouts);
        TimeOutCom = 50;
        ConnectionType = 0;
        CommHandle = handle;
    } else {
        FImpl->Client = std::make_unique<TIdTCPClient>();
        FImpl->Client->SetHost("127.0.0.1");
        FImpl->Client->SetPort(FImpl->Port);
        FImpl->Client->Connect();
        BaudRate = 3;
        TimeOutCom = 50;
        const AnsiString greeting = GatewayGreeting();
        FImpl->Client->WriteLn(greeting);
        if (FImpl->Client->ReadLn("\r\n", 5000) != greeting)
            throw EInOutError("The gateway did not echo the handshake");
        TimeOutTCP = readTimeoutMs;
        ConnectionType = 1;
        TcpClient = FImpl->Client.get();
    }
    // Set after the steps that can throw above, so Close does nothing after an Open that failed
    // there. The link is declared ready last, when its handle or client and its time-outs are in
    // place.
    FImpl->Open = true;
    SetLinkReady(true);
}

void TLineProxy::Close()
{
    // Tests close the proxy themselves and the destructor calls this again.
    if (!FImpl->Open)
        return;
    FImpl->Open = false;
    BeginLinkChange();
    if (FImpl->Kind == TLinkKind::Serial) {
        // Read from the global, not remembered from Open, since the worker may have opened the
        // port anew after a loss.
        if (CommHandle.load() != 0)
            CloseHandle(CommHandle.load());
        CommHandle = 0;
    } else {
        // Cleared before the client is destroyed, so the global never points to a dead object.
        TcpClient = nullptr;
        FImpl->Client.reset();
    }
    EndLinkChange();
}

void TLineProxy::StopLine()
{
    // Only asks for the change: the thread takes the line down on a later pass, so it can still be
    // up when this returns.
    FImpl->LineUp = false;
}

void TLineProxy::StartLine()
{
    FImpl->LineUp = true;
}

int TLineProxy::Connections() const
{
    return FImpl->Accepted;
}

} // namespace bustest
