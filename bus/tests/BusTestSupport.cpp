// Test helpers of the bus (see BusTestSupport.h).

#include "BusTestSupport.h"

#include "language/Ulanguage.h"
#include "bus/LinkSettings.h"
#include "framework/controls/Forms.h"
#include "framework/graphics/Graphics.h"
#include "framework/system/CommApi.h"
#include "framework/system/IdTCPClient.h"
#include "tools/kvsim/KvController.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>

#include <unistd.h>
#include <thread>

namespace bustest {

// A frame that meets the condition within its last sleep still passes, because done() is asked
// once more after the deadline. The condition is tested after `each`, so the invariants are also
// checked on the tick that ends the wait. With a limit of 0 no tick runs at all.
bool TickUntil(TBelvoDevice& frame, const std::function<bool()>& done, int limitMs,
               const std::function<void()>& each)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    while (std::chrono::steady_clock::now() < deadline) {
        frame.ProcessTick();
        // `each` defaults to an empty function, and calling that would throw.
        if (each)
            each();
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return done();
}

const AnsiString PictureNames[3] = {"KV14.bmp", "KV12.bmp", "kv11.BMP"};

namespace {

// What the program finds when it starts: the built-in language texts, and the controllers' pictures
// installed in its folder (the KV11's under a name that differs in case, as a copy from another
// system may have it). Each test program gets a folder of its own.
class TInstalledProgram : public ::testing::Environment {
public:
    void SetUp() override
    {
        // Tests compare whole message texts, so the language must be fixed before the first of
        // them runs.
        SetActiveLanguage(0);
        // The process id keeps test programs that run at the same time apart.
        FFolder = std::filesystem::temp_directory_path() /
                  ("vd-bus-pictures-" + std::to_string(::getpid()) + "-" +
                   std::to_string(reinterpret_cast<std::uintptr_t>(this)));
        std::filesystem::create_directories(FFolder);
        PanelPictureFolder = FFolder.string();
        for (const AnsiString& name : PictureNames) {
            TBitmap picture;
            picture.SetSize(6, 4);
            picture.SaveToFile(IncludeTrailingPathDelimiter(PanelPictureFolder) + name);
        }
    }
    void TearDown() override
    {
        PanelPictureFolder.clear();
        std::error_code ignored;
        // The overload with an error code keeps a folder that cannot be removed from throwing out
        // of the teardown.
        std::filesystem::remove_all(FFolder, ignored);
    }

private:
    std::filesystem::path FFolder;
};

// The initializer registers the environment before main runs. GoogleTest owns the object from then
// on and deletes it, so nothing here may.
[[maybe_unused]] ::testing::Environment* const InstalledProgram =
    ::testing::AddGlobalTestEnvironment(new TInstalledProgram);

// "EOT a a u u STX text ETX BCC": the text, or empty for anything else.
AnsiString WriteText(const AnsiString& request)
{
    // Eight bytes are EOT, four address characters, STX and at least two more.
    if (request.size() < 8 || request[0] != BusChar::EOT || request[5] != BusChar::STX)
        return AnsiString();
    // The first ETX ends the text, so a block check that happens to equal ETX is not taken for the
    // end. In 04 32 32 33 33 02 43 4F 31 33 03 0D it stands at index 10, and the 10 - 6 = 4
    // characters from index 6 are "CO13". The block check itself is not verified.
    std::size_t etx = request.find(BusChar::ETX, 6);
    return etx == AnsiString::npos ? AnsiString() : request.substr(6, etx - 6);
}

bool IsRead(const AnsiString& request)
{
    // A write ends in its block check, which can equal ENQ; the test of byte 5 keeps such a write
    // from counting as a read.
    return request.size() >= 7 && request[0] == BusChar::EOT && request.back() == BusChar::ENQ &&
           request[5] != BusChar::STX;
}

} // namespace

std::map<AnsiString, AnsiString> ControllerValues(TKvModel model)
{
    TKvController controller(0, model);
    std::map<AnsiString, AnsiString> values;
    for (const TKvRow& row : KvRows(model))
        values[row.Mnemonic] = controller.GetRawValue(row.Mnemonic);
    return values;
}

// Needs a living frame, since both locks are null once the last one is gone. Answers go straight
// into the mailbox, not through FileResponse, so their tickets are not noted as arrived.
int ServeQueue(TKvSimulator& sim)
{
    int served = 0;
    for (;;) {
        TBusRequest request;
        {
            // The lock covers only the removal and is released before the exchange.
            TBusWriteLock lock(QueueLock);
            if (RequestQueue.empty())
                break;
            request = RequestQueue.front();
            RequestQueue.pop_front();
        }
        ++served;
        AnsiString answer = sim.Exchange(request.Bytes);
        if (!request.WantsAnswer)
            continue;
        TBusWriteLock lock(MailboxLock);
        // An empty string from TakeResponse means "not filed yet", so silence has to be filed as a
        // one-character status.
        ResponseMailbox[request.Ticket] = answer.empty() ? AnsiString(1, static_cast<char>(bsTimeOut)) : answer;
    }
    return served;
}

// Each attempt is listed: a write ignored twice and then accepted appears three times. The address
// must be given as all four characters, "2233" for controller 23.
std::vector<AnsiString> WrittenTexts(const TKvSimulator& sim, const AnsiString& address)
{
    std::vector<AnsiString> texts;
    for (const TKvLogEntry& entry : sim.GetRequestLog()) {
        AnsiString text = WriteText(entry.Request);
        if (!text.empty() && (address.empty() || entry.Request.substr(1, 4) == address))
            texts.push_back(text);
    }
    return texts;
}

std::vector<AnsiString> ReadMnemonics(const TKvSimulator& sim)
{
    std::vector<AnsiString> mnemonics;
    // Five bytes precede the mnemonic and ENQ follows it: the 9-byte read 04 30 30 31 31 31 50 56
    // 05 yields 9 - 6 = 3 characters, "1PV".
    for (const TKvLogEntry& entry : sim.GetRequestLog())
        if (IsRead(entry.Request))
            mnemonics.push_back(entry.Request.substr(5, entry.Request.size() - 6));
    return mnemonics;
}

int ReadCount(const TKvSimulator& sim, const AnsiString& mnemonic)
{
    int count = 0;
    for (const AnsiString& read : ReadMnemonics(sim))
        count += mnemonic.empty() || read == mnemonic;
    return count;
}

// Works without the locks, which are destroyed with the last frame.
void ResetBus()
{
    RequestQueue.clear();
    ResponseMailbox.clear();
    AnsiString leftover;
    // Taking the message discards it; otherwise the next test's frame could show a failure of this
    // one.
    TakeCommError(leftover);
}

// Throws before any link global is set, so a failed opening leaves them as they were.
TSimLink::TSimLink(TKvSimulator& sim, TLinkKind kind, int readTimeoutMs) : FSim(sim), FKind(kind)
{
    if (kind == TLinkKind::Serial) {
        AnsiString path = sim.StartPty();
        HANDLE handle = CreateFile(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, 0);
        if (handle == INVALID_HANDLE_VALUE)
            throw EInOutError("Cannot open " + path + ": " + CommErrorText());
        // The application's time-outs, but for the wait on a silent controller and the gap that ends an
        // answer: the simulator writes an unpaced answer at once, so 5 ms of silence ends it.
        COMMTIMEOUTS timeouts;
        timeouts.ReadIntervalTimeout = 5;
        timeouts.ReadTotalTimeoutMultiplier = 5;
        // A read that asks for 50 bytes from a silent controller ends after 50 * 5 + 300 = 550 ms
        // with the default time-out.
        timeouts.ReadTotalTimeoutConstant = static_cast<DWORD>(readTimeoutMs);
        timeouts.WriteTotalTimeoutMultiplier = 5;
        timeouts.WriteTotalTimeoutConstant = 100;
        SetCommTimeouts(handle, &timeouts);
        TimeOutCom = 50;
        ConnectionType = 0;
        CommHandle = handle;
    } else {
        // Port 0 lets the system choose a free one, so test programs running together do not
        // collide.
        int port = sim.StartTcp(0);
        FClient = std::make_unique<TIdTCPClient>();
        FClient->SetHost("127.0.0.1");
        FClient->SetPort(port);
        FClient->Connect();
        const AnsiString handshake = "USER=Vapordeck BAUD=9600 PARITY=EVEN DATAB=7 STOPB=1 TOUT=50 RET=1 ";
        FClient->WriteLn(handshake);
        AnsiString echo = FClient->ReadLn("\r\n", 5000);
        if (echo != handshake)
            throw EInOutError("The gateway did not echo the handshake: \"" + echo + "\"");
        TimeOutTCP = readTimeoutMs;
        ConnectionType = 1;
        // The global only borrows the client; FClient keeps ownership.
        TcpClient = FClient.get();
    }
    FOpen = true;
    // Raised last: from here the worker may start an exchange, and it needs the handle or client
    // and the time-outs in place.
    SetLinkReady(true);
}

TSimLink::~TSimLink()
{
    Close();
}

// May be called again, as the destructor does after an explicit Close. The worker is stopped from
// using the link before the handle or client goes, and the simulator, its other end, stops last.
void TSimLink::Close()
{
    if (!FOpen)
        return;
    FOpen = false;
    BeginLinkChange();
    if (FKind == TLinkKind::Serial) {
        // Read from the global, not remembered from the opening, because the worker can reopen a
        // failed port under another handle.
        if (CommHandle.load() != 0)
            CloseHandle(CommHandle.load());
        CommHandle = 0;
    } else {
        // Cleared before the client is destroyed, so the global never points at a dead object.
        TcpClient = nullptr;
        FClient.reset();
    }
    EndLinkChange();
    FSim.Stop();
}

} // namespace bustest
