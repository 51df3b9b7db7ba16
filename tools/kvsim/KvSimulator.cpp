// The simulated bus and its two transports. The bus lock is held only while a request is worked out;
// sending, pacing and waiting happen outside it, so tests can change values while a transport runs.

#include "tools/kvsim/KvSimulator.h"
#include "tools/kvsim/KvController.h"
#include "framework/system/PseudoTerminal.h"
#include "framework/system/TcpServer.h"

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <thread>

namespace {

// Framing bytes of the bus, with their ASCII control codes. They are plain char, so they compare
// directly with request bytes and can be joined to answer strings.
constexpr char STX = 0x02;
constexpr char ETX = 0x03;
constexpr char EOT = 0x04;
constexpr char ENQ = 0x05;
constexpr char ACK = 0x06;
constexpr char NAK = 0x15;
// Stands in for an address digit in write requests only: "33~~" reaches addresses 30 to 39 and
// "~~~~" reaches every controller. AnswerRead is never reached with it, because Exchange insists
// on digits there.
constexpr char Wildcard = '~';
// Longest request frame worth waiting for; anything longer is line noise.
constexpr size_t MaxFrame = 64;
// A partial frame followed by this much silence is dropped.
constexpr int PartialFrameTimeoutMs = 500;
// Exchange lets the log grow a tenth beyond this before it trims back, so the costly erase at the
// front runs once in about 10 000 requests and not on each one.
constexpr size_t MaxLogEntries = 100000;

// One injected fault. Several may be queued for the same controller, and a single request can
// trigger more than one of them.
struct TFaultEntry {
    TKvFault Kind;
    AnsiString Mnemonic;
    // Matching requests left. -1 means until cleared; 0 is never stored, since InjectFault ignores
    // a count of 0 and TakeFaults erases an entry that reaches it.
    int Remaining;
};

// XOR of the bytes given. The bus check covers mnemonic, value and ETX but not STX, so callers
// must pass the ETX too: "1PV55.0" plus ETX gives 2A.
char BlockCheck(const AnsiString& bytes)
{
    char bcc = 0;
    for (char c : bytes)
        bcc = static_cast<char>(bcc ^ c);
    return bcc;
}

// A plain comparison also holds for bytes with bit 7 set, which std::isdigit must not be given as
// negative chars.
bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

} // namespace

AnsiString KvHex(const AnsiString& bytes)
{
    static const char digits[] = "0123456789ABCDEF";
    AnsiString text;
    // Unsigned, because a byte such as 0x82 held in a signed char would give a negative index into
    // digits.
    for (unsigned char c : bytes) {
        if (!text.empty())
            text += ' ';
        text += digits[c >> 4];
        text += digits[c & 0xF];
    }
    return text;
}

// State and working parts behind TKvSimulator. Where locks nest, TransportLock is taken first and
// Lock or ConnectionLock inside it; the reverse order could deadlock with Start or Stop. None of
// the mutexes is recursive, so a helper that expects Lock to be held must not take it again.
struct TKvSimulator::TImpl {
    mutable std::mutex Lock;   // controllers, faults, log, settings
    std::map<int, TKvController> Controllers;
    std::map<int, std::vector<TFaultEntry>> Faults;
    std::vector<TKvLogEntry> Log;
    std::function<void(const TKvLogEntry&)> OnRequest;
    bool GroupWritesAnswered = false;
    int BaudRate = 0;
    // Log times are counted from here on the steady clock, so a change of the system time cannot
    // make them jump or run backwards.
    const std::chrono::steady_clock::time_point Created = std::chrono::steady_clock::now();

    // Transport state: changed only by Start/Stop, which are serialised by TransportLock.
    std::mutex TransportLock;
    // Joinable means a transport exists. Both Start methods refuse to run then, which limits the
    // simulator to one transport at a time, serial or TCP.
    std::thread Thread;
    // Polled by the transport loops and between paced characters; atomic because Stop sets it from
    // another thread.
    std::atomic<bool> Stopping{false};
    std::unique_ptr<TPseudoTerminal> Pty;
    std::unique_ptr<TTcpServer> Server;
    // Guards only the Connection pointer. It is separate from TransportLock because Stop holds
    // that one while it joins the thread, so the serving loop could not take it without a
    // deadlock.
    std::mutex ConnectionLock;
    TTcpConnection* Connection = nullptr;   // the gateway's current client, for Stop() to interrupt
    AnsiString PtyPath;                     // under Lock, so a request handler may ask for it
    // Atomic, like Running, so the getters need no lock and do not wait while a Start or Stop is
    // in progress.
    std::atomic<int> TcpPort{0};
    std::atomic<bool> Running{false};

    // The caller must hold Lock, and must keep it for as long as it uses the returned reference,
    // since the controller does no locking of its own.
    TKvController& ControllerAt(int address)
    {
        auto it = Controllers.find(address);
        if (it == Controllers.end())
            throw EKvSimError("No simulated controller at address " + std::to_string(address));
        return it->second;
    }

    // The faults of a controller that match a request; counted down as they are used. A read matches
    // a fault's mnemonic exactly, a write when its text (mnemonic and value) starts with it.
    std::vector<TKvFault> TakeFaults(int address, const AnsiString& subject, bool isWrite)
    {
        // Every matching entry is collected and counted down, even one that has no effect on this
        // kind of answer. A WrongEcho with a count of 1, for example, is used up by a matching
        // write. The caller must hold Lock.
        std::vector<TKvFault> kinds;
        auto it = Faults.find(address);
        if (it == Faults.end())
            return kinds;
        auto& list = it->second;
        for (auto f = list.begin(); f != list.end();) {
            bool matches = f->Mnemonic.empty() ||
                           (isWrite ? subject.compare(0, f->Mnemonic.size(), f->Mnemonic) == 0 : subject == f->Mnemonic);
            if (!matches) {
                ++f;
                continue;
            }
            kinds.push_back(f->Kind);
            // An entry of -1 skips the countdown and stays. One with a count of 2 becomes 1 on the
            // first match and is erased on the second; erase returns the next entry, so none is
            // skipped.
            if (f->Remaining > 0 && --f->Remaining == 0)
                f = list.erase(f);
            else
                ++f;
        }
        return kinds;
    }

    static bool Has(const std::vector<TKvFault>& faults, TKvFault kind)
    {
        for (TKvFault f : faults)
            if (f == kind)
                return true;
        return false;
    }

    // Must be applied last: the block check is worked out on the plain bytes, so a receiver that
    // masks bit 7 gets back a frame whose check still fits.
    static AnsiString WithHighBit(AnsiString answer, const std::vector<TKvFault>& faults)
    {
        if (Has(faults, TKvFault::HighBit))
            for (char& c : answer)
                c = static_cast<char>(c | 0x80);
        return answer;
    }

    // Builds the answer to a read; Lock must be held. Sets answered only when a controller
    // replies, and leaves it untouched for an unknown address or a silenced controller.
    AnsiString AnswerRead(int address, const AnsiString& mnemonic, bool& answered)
    {
        auto it = Controllers.find(address);
        if (it == Controllers.end())
            return AnsiString();
        // Taken before the mnemonic is looked up, so a read of a mnemonic the model lacks also
        // uses up faults, and its lone EOT can still be silenced or get the high bit.
        std::vector<TKvFault> faults = TakeFaults(address, mnemonic, false);
        if (Has(faults, TKvFault::Silence))
            return AnsiString();
        answered = true;
        if (!it->second.Has(mnemonic))
            return WithHighBit(AnsiString(1, EOT), faults);
        AnsiString value = Has(faults, TKvFault::NonNumeric) ? AnsiString("Err") : it->second.GetRawValue(mnemonic);
        AnsiString echo = mnemonic;
        // "1PV" is echoed as "1PW"; a final Z becomes Y so that it stays a letter. The block check
        // is computed afterwards over the changed text, so the echo is the only thing wrong with
        // the frame.
        if (Has(faults, TKvFault::WrongEcho))
            echo.back() = static_cast<char>(echo.back() == 'Z' ? 'Y' : echo.back() + 1);
        AnsiString text = echo + value;
        // Returns before the block check is made, so WrongBlockCheck has no effect when both
        // faults match.
        if (Has(faults, TKvFault::MissingEtx))
            return WithHighBit(STX + text, faults);
        text += ETX;
        char bcc = BlockCheck(text);
        // Flips the lowest bit only, so the result always differs from the right value: 2A becomes
        // 2B.
        if (Has(faults, TKvFault::WrongBlockCheck))
            bcc = static_cast<char>(bcc ^ 0x01);
        return WithHighBit(STX + text + bcc, faults);
    }

    // Applies a write to every controller the address selects. The address must be four characters
    // long, which Exchange ensures. A pattern that fits none of the three forms selects nothing
    // and gets no answer. Lock must be held.
    AnsiString AnswerWrite(const AnsiString& address, const AnsiString& text, bool& answered)
    {
        std::vector<int> targets;
        bool awaited = false;
        if (address == "~~~~") {
            for (auto& [a, c] : Controllers)
                targets.push_back(a);
        } else if (IsDigit(address[0]) && address[0] == address[1] && address[2] == Wildcard && address[3] == Wildcard) {
            for (auto& [a, c] : Controllers)
                if (a / 10 == address[0] - '0')
                    targets.push_back(a);
        } else if (IsDigit(address[0]) && address[0] == address[1] && IsDigit(address[2]) && address[2] == address[3]) {
            // Each digit is sent twice, so "3311" is 3 * 10 + 1 = 31. An address nobody has leaves
            // targets empty, and so no answer.
            int a = (address[0] - '0') * 10 + (address[2] - '0');
            if (Controllers.count(a))
                targets.push_back(a);
            awaited = true;
        }
        AnsiString answer;
        bool first = true;
        for (int a : targets) {
            // For a write only Silence and HighBit change the outcome. A silenced controller is
            // skipped before its Write, so its values stay as they were.
            std::vector<TKvFault> faults = TakeFaults(a, text, true);
            if (Has(faults, TKvFault::Silence))
                continue;
            bool accepted = ControllerAt(a).Write(text);
            // The map is sorted by address, so the first target reached is the lowest one not
            // silenced. The others still carry out the write, but their result is not reported.
            if (first && (awaited || GroupWritesAnswered)) {
                answer = WithHighBit(AnsiString(1, accepted ? ACK : NAK), faults);
                answered = true;
            }
            first = false;
        }
        return answer;
    }

    // Works out, logs and reports one request; both transports and the public Exchange end up
    // here. It takes Lock itself, so it must be called without it. Anything that is not a valid
    // request is still logged, with an empty answer.
    AnsiString Exchange(const AnsiString& request)
    {
        TKvLogEntry entry;
        {
            std::lock_guard<std::mutex> guard(Lock);
            // Read while Lock is held, so entries enter the log in the order of their times.
            entry.TimeMs = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - Created).count();
            entry.Request = request;
            bool answered = false;
            AnsiString answer;
            // Seven bytes is the shortest read: EOT, four address characters, a one-character
            // mnemonic and ENQ. The check also makes the fixed indexes below valid.
            if (request.size() >= 7 && request[0] == EOT) {
                const AnsiString address = request.substr(1, 4);
                if (request[5] == STX) {
                    // The first ETX ends the text, so a block check that happens to be 03 is not
                    // mistaken for it. For "1PV55.0" the ETX is at index 13 and the check at 14,
                    // in a request of 15 bytes. The length etx - 5 includes the ETX for the check;
                    // etx - 6 leaves it out of the text.
                    size_t etx = request.find(ETX, 6);
                    // Exactly one byte, the block check, after ETX; a wrong one is not answered.
                    if (etx != AnsiString::npos && etx + 2 == request.size() &&
                        BlockCheck(request.substr(6, etx - 5)) == request[etx + 1])
                        answer = AnswerWrite(address, request.substr(6, etx - 6), answered);
                } else if (request.back() == ENQ && IsDigit(address[0]) && address[0] == address[1] &&
                           IsDigit(address[2]) && address[2] == address[3]) {
                    int a = (address[0] - '0') * 10 + (address[2] - '0');
                    // The six bytes taken off are EOT, the four address characters and ENQ: a
                    // nine-byte request leaves the three of "1PV".
                    answer = AnswerRead(a, request.substr(5, request.size() - 6), answered);
                }
            }
            entry.Answer = answer;
            entry.Answered = answered;
            Log.push_back(entry);
            // A simulator left running for days must not grow without bound.
            if (Log.size() > MaxLogEntries + MaxLogEntries / 10)
                Log.erase(Log.begin(), Log.begin() + static_cast<std::ptrdiff_t>(Log.size() - MaxLogEntries));
        }
        // The handler is copied under Lock and called after it is released. Calling it with Lock
        // held would deadlock as soon as it used a member such as GetRawValue.
        std::function<void(const TKvLogEntry&)> handler;
        {
            std::lock_guard<std::mutex> guard(Lock);
            handler = OnRequest;
        }
        if (handler)
            handler(entry);
        return entry.Answer;
    }

    // Splits the next complete request off the front of a serial byte stream. Bytes before an EOT,
    // and a partial frame that another EOT interrupts, are dropped (and returned as noise).
    static bool NextFrame(AnsiString& buffer, AnsiString& frame, AnsiString& noise)
    {
        // True means one frame was moved from buffer to frame; call again until false, as one read
        // may bring several. On false, what is left in buffer is an unfinished frame to be
        // continued by later bytes. Noise is appended to, so the caller empties it.
        size_t start = buffer.find(EOT);
        if (start == AnsiString::npos) {
            noise += buffer;
            buffer.clear();
            return false;
        }
        noise += buffer.substr(0, start);
        buffer.erase(0, start);
        for (;;) {
            // The sixth byte tells a write (STX) from a read, so nothing can be decided before it
            // is there.
            if (buffer.size() < 6)
                return false;
            size_t end = AnsiString::npos;
            if (buffer[5] == STX) {
                size_t etx = buffer.find(ETX, 6);
                // The block check follows the ETX, so a write is complete only once that one
                // further byte has arrived.
                if (etx != AnsiString::npos && etx + 1 < buffer.size())
                    end = etx + 1;
            } else {
                size_t enq = buffer.find(ENQ, 5);
                if (enq != AnsiString::npos)
                    end = enq;
            }
            // Another EOT before the end starts a new frame; the block check itself may be 04.
            size_t nextEot = buffer.find(EOT, 1);
            // The strict comparison lets an EOT at end itself pass as the block check. An earlier
            // one makes the buffer restart there; at least one byte is dropped each time, so the
            // loop ends.
            if (nextEot != AnsiString::npos && (end == AnsiString::npos || nextEot < end)) {
                noise += buffer.substr(0, nextEot);
                buffer.erase(0, nextEot);
                continue;
            }
            if (end == AnsiString::npos) {
                // Applies only while no end has been found. Without it, a stream that never
                // completes a frame would make the buffer grow for as long as bytes keep coming.
                if (buffer.size() > MaxFrame) {
                    noise += buffer;
                    buffer.clear();
                }
                return false;
            }
            frame = buffer.substr(0, end + 1);
            buffer.erase(0, end + 1);
            return true;
        }
    }

    // Runs without Lock except to copy the rate, so a slow answer does not hold up other callers,
    // and a new rate takes effect with the next answer.
    void SendPaced(TPseudoTerminal& pty, const AnsiString& answer)
    {
        int baud = 0;
        {
            std::lock_guard<std::mutex> guard(Lock);
            baud = BaudRate;
        }
        if (baud <= 0) {
            pty.Write(answer);
            return;
        }
        using namespace std::chrono;
        auto due = steady_clock::now() + milliseconds(5);
        // Ten bits a character in microseconds: at 9600 baud, 10 000 000 / 9600 = 1041.
        const auto perCharacter = microseconds(10'000'000LL / baud);
        for (char c : answer) {
            // Each due time builds on the last one and not on the current time, so late wake-ups
            // do not add up over a long answer.
            due += perCharacter;
            std::this_thread::sleep_until(due);
            // Stop need not wait for the rest of the answer; the remaining characters are not
            // sent.
            if (Stopping)
                return;
            pty.Write(AnsiString(1, c));
        }
    }

    // Body of the serial thread: collects bytes, cuts them into frames and answers each in turn. A
    // partial frame stays in buffer between reads.
    void RunPty()
    {
        AnsiString buffer;
        auto lastByte = std::chrono::steady_clock::now();
        while (!Stopping) {
            AnsiString data;
            try {
                data = Pty->Read(256, 100);
            } catch (const Exception&) {
                if (Stopping)
                    return;
                // The pause keeps a read that fails again and again from spinning the processor.
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                continue;
            }
            auto now = std::chrono::steady_clock::now();
            if (data.empty()) {
                // Measured from the last bytes received, not from the start of the frame, so a
                // slow sender is not cut off as long as it keeps sending.
                if (!buffer.empty() && now - lastByte > std::chrono::milliseconds(PartialFrameTimeoutMs)) {
                    Exchange(buffer);   // logged as what came, never answered
                    buffer.clear();
                }
                continue;
            }
            lastByte = now;
            buffer += data;
            AnsiString frame, noise;
            while (NextFrame(buffer, frame, noise)) {
                // Logged before the frame, because these bytes came in ahead of it.
                if (!noise.empty()) {
                    Exchange(noise);
                    noise.clear();
                }
                AnsiString answer = Exchange(frame);
                if (!answer.empty()) {
                    try {
                        SendPaced(*Pty, answer);
                    } catch (const Exception&) {
                        // Nobody reads the line: the answer is lost, as on a real bus.
                    }
                }
            }
            if (!noise.empty())
                Exchange(noise);
        }
    }

    // Serves one client until it closes, a write fails or Stop is called. The greeted flag is
    // local, so every new connection starts with its own handshake, which does not reach Exchange
    // or the log.
    void ServeClient(TTcpConnection& connection)
    {
        AnsiString buffer;
        bool greeted = false;
        while (!Stopping && connection.IsOpen()) {
            AnsiString data = connection.Read(4096, 200);
            buffer += data;
            size_t end;
            // One read may hold several lines or part of one; the rest waits in buffer. If the
            // block check is CR, the line ends in CR CR LF: the search matches the second CR, and
            // the first stays in the request.
            while ((end = buffer.find("\r\n")) != AnsiString::npos) {
                AnsiString line = buffer.substr(0, end);
                buffer.erase(0, end + 2);
                AnsiString reply;
                if (!greeted) {
                    reply = line;   // the handshake: echoed byte for byte
                    greeted = true;
                } else {
                    reply = Exchange(line);
                    if (reply.empty())
                        reply = "ERROR=TIMEOUT";
                }
                try {
                    connection.Write(reply + "\r\n", 5000);
                } catch (const Exception&) {
                    return;
                }
            }
            // Complete lines have been taken out by now, so what is measured here is a single
            // unfinished line.
            if (buffer.size() > 64 * 1024)
                buffer.clear();   // a client that never ends a line
        }
    }

    void RunTcp()
    {
        while (!Stopping) {
            std::unique_ptr<TTcpConnection> connection;
            try {
                connection = Server->Accept(200);
            } catch (const Exception&) {
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                continue;
            }
            // No client yet; going round again lets the loop notice Stopping.
            if (!connection)
                continue;
            {
                std::lock_guard<std::mutex> guard(ConnectionLock);
                Connection = connection.get();
            }
            ServeClient(*connection);
            {
                // Cleared before the connection is destroyed at the end of this pass, so Stop
                // cannot interrupt an object that is gone.
                std::lock_guard<std::mutex> guard(ConnectionLock);
                Connection = nullptr;
            }
        }
    }
};

TKvSimulator::TKvSimulator() : FImpl(std::make_unique<TImpl>()) {}

TKvSimulator::~TKvSimulator()
{
    // Needed before the members go: destroying a std::thread that is still joinable ends the
    // program.
    Stop();
}

void TKvSimulator::AddDevice(int address, TKvModel model)
{
    std::lock_guard<std::mutex> guard(FImpl->Lock);
    // The bus address has room for two digits only, hence 0 to 99.
    if (address < 0 || address > 99)
        throw EKvSimError("Bus address " + std::to_string(address) + " is outside 0-99");
    if (FImpl->Controllers.count(address))
        throw EKvSimError("Bus address " + std::to_string(address) + " is already taken");
    FImpl->Controllers.emplace(address, TKvController(address, model));
}

std::vector<int> TKvSimulator::GetAddresses() const
{
    std::lock_guard<std::mutex> guard(FImpl->Lock);
    std::vector<int> addresses;
    // In ascending order, as the map is sorted by address.
    for (auto& [a, c] : FImpl->Controllers)
        addresses.push_back(a);
    return addresses;
}

AnsiString TKvSimulator::StartPty(const AnsiString& linkPath)
{
    std::lock_guard<std::mutex> guard(FImpl->TransportLock);
    if (FImpl->Thread.joinable())
        throw EKvSimError("The simulator is already running");
    auto pty = std::make_unique<TPseudoTerminal>();
    // Opened while still a local object: if this raises, the simulator's state is unchanged and
    // another start can be tried.
    pty->Open(linkPath);
    // Must be reset before the thread starts. After an earlier Stop it is still true, and the loop
    // would end at once.
    FImpl->Stopping = false;
    const AnsiString path = pty->GetSlavePath();
    {
        std::lock_guard<std::mutex> busGuard(FImpl->Lock);
        FImpl->PtyPath = path;
    }
    // Handed over before the thread is created, since RunPty uses it straight away.
    FImpl->Pty = std::move(pty);
    FImpl->Thread = std::thread([this] { FImpl->RunPty(); });
    FImpl->Running = true;
    return path;
}

AnsiString TKvSimulator::GetPtyPath() const
{
    std::lock_guard<std::mutex> guard(FImpl->Lock);
    return FImpl->PtyPath;
}

int TKvSimulator::StartTcp(int port)
{
    std::lock_guard<std::mutex> guard(FImpl->TransportLock);
    if (FImpl->Thread.joinable())
        throw EKvSimError("The simulator is already running");
    auto server = std::make_unique<TTcpServer>();
    server->Listen(port, "127.0.0.1");
    FImpl->Stopping = false;
    // Asked of the server and not copied from port, because with port 0 the number is known only
    // after Listen.
    FImpl->TcpPort = server->GetPort();
    FImpl->Server = std::move(server);
    FImpl->Thread = std::thread([this] { FImpl->RunTcp(); });
    FImpl->Running = true;
    return FImpl->TcpPort;
}

int TKvSimulator::GetTcpPort() const
{
    return FImpl->TcpPort;
}

void TKvSimulator::Stop()
{
    std::lock_guard<std::mutex> guard(FImpl->TransportLock);
    if (!FImpl->Thread.joinable())
        return;
    // Set before the interrupts, so that a loop woken by one of them finds it true and leaves.
    FImpl->Stopping = true;
    if (FImpl->Pty)
        FImpl->Pty->Interrupt();
    if (FImpl->Server)
        FImpl->Server->Interrupt();
    {
        // Released again before the join: the thread takes ConnectionLock when it finishes with a
        // client, and holding it here would leave both waiting for each other.
        std::lock_guard<std::mutex> connectionGuard(FImpl->ConnectionLock);
        if (FImpl->Connection)
            FImpl->Connection->Interrupt();
    }
    FImpl->Thread.join();
    // Only after the join, as the thread uses these objects until it ends. The join also leaves
    // the thread not joinable, so a second Stop returns early and a new Start is allowed.
    FImpl->Pty.reset();
    FImpl->Server.reset();
    {
        std::lock_guard<std::mutex> busGuard(FImpl->Lock);
        FImpl->PtyPath.clear();
    }
    FImpl->TcpPort = 0;
    FImpl->Running = false;
}

bool TKvSimulator::IsRunning() const
{
    return FImpl->Running;
}

void TKvSimulator::SetBaudRate(int baudRate)
{
    std::lock_guard<std::mutex> guard(FImpl->Lock);
    FImpl->BaudRate = baudRate < 0 ? 0 : baudRate;
}

void TKvSimulator::SetGroupWritesAnswered(bool answered)
{
    std::lock_guard<std::mutex> guard(FImpl->Lock);
    FImpl->GroupWritesAnswered = answered;
}

AnsiString TKvSimulator::GetRawValue(int address, const AnsiString& mnemonic) const
{
    std::lock_guard<std::mutex> guard(FImpl->Lock);
    try {
        return FImpl->ControllerAt(address).GetRawValue(mnemonic);
    } catch (const EListError& e) {
        // Turned into the simulator's own exception so callers have one type to catch. An unknown
        // address already raises EKvSimError in ControllerAt and passes through.
        throw EKvSimError(e.Message());
    }
}

void TKvSimulator::SetRawValue(int address, const AnsiString& mnemonic, const AnsiString& value)
{
    std::lock_guard<std::mutex> guard(FImpl->Lock);
    try {
        FImpl->ControllerAt(address).SetRawValue(mnemonic, value);
    } catch (const EListError& e) {
        throw EKvSimError(e.Message());
    }
}

bool TKvSimulator::IsChamberRunning(int address, int chamber) const
{
    std::lock_guard<std::mutex> guard(FImpl->Lock);
    return FImpl->ControllerAt(address).IsChamberRunning(chamber);
}

void TKvSimulator::InjectFault(int address, TKvFault fault, const AnsiString& mnemonic, int count)
{
    std::lock_guard<std::mutex> guard(FImpl->Lock);
    // Called only for its check: an unknown address raises, even when count is 0.
    FImpl->ControllerAt(address);
    if (count == 0)
        return;
    // Any negative count is stored as -1. Entries add up and do not replace each other, so
    // injecting the same fault twice with a count of 1 makes two entries, both used by the first
    // match.
    FImpl->Faults[address].push_back(TFaultEntry{fault, mnemonic, count < 0 ? -1 : count});
}

void TKvSimulator::ClearFaults(int address)
{
    std::lock_guard<std::mutex> guard(FImpl->Lock);
    // Any negative address clears all; an address without faults is simply ignored.
    if (address < 0)
        FImpl->Faults.clear();
    else
        FImpl->Faults.erase(address);
}

void TKvSimulator::Advance(double seconds)
{
    // One lock for the whole round, so no request sees some controllers moved on and others not.
    std::lock_guard<std::mutex> guard(FImpl->Lock);
    for (auto& [a, c] : FImpl->Controllers)
        c.Advance(seconds);
}

std::vector<TKvLogEntry> TKvSimulator::GetRequestLog() const
{
    std::lock_guard<std::mutex> guard(FImpl->Lock);
    // A copy, which later requests do not change; with a full log it is large, and requests wait
    // while it is made.
    return FImpl->Log;
}

void TKvSimulator::ClearRequestLog()
{
    std::lock_guard<std::mutex> guard(FImpl->Lock);
    FImpl->Log.clear();
}

void TKvSimulator::SetOnRequest(std::function<void(const TKvLogEntry&)> handler)
{
    std::lock_guard<std::mutex> guard(FImpl->Lock);
    // A request in progress may have copied the previous handler already and can still call it
    // after this returns, so what that handler refers to must outlive such a call.
    FImpl->OnRequest = std::move(handler);
}

AnsiString TKvSimulator::Exchange(const AnsiString& request)
{
    // Runs on the caller's thread, and so does the request handler in this case.
    return FImpl->Exchange(request);
}
