// How long one poll cycle of a KV14 (its 34 cyclic reads) takes, driven as a chamber window drives
// its panel: the UI thread's event loop with the 250 ms processing timer. Two links: a serial line
// (the simulator behind a pseudo-terminal, pacing its answers as a 9600 baud line would, the port
// opened with the application's line settings and time-outs) beside the limit the bytes on the wire set, and the
// simulator's TCP gateway beside the time the same exchanges take when asked back to back. For both,
// the processor time the bus worker thread spends per exchange and its share of one core.
// Prints figures; asserts nothing. Without a display, run it with QT_QPA_PLATFORM=offscreen.

#include "language/Ulanguage.h"
#include "bus/Kv14.h"
#include "bus/LinkSettings.h"
#include "bus/TdevWorker.h"
#include "framework/controls/Forms.h"
#include "framework/system/CommApi.h"
#include "framework/system/EventLoop.h"
#include "framework/system/IdTCPClient.h"
#include "framework/system/Timers.h"
#include "tools/kvsim/KvSimulator.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace {

constexpr int Address = 1;
constexpr int Baud = 9600;
constexpr int BitsPerCharacter = 10;   // start, 7 data, parity, stop
constexpr int Cycles = 10;
constexpr int CyclicReads = 34;
// The application's serial time-outs: 50 ms of silence ends an answer; a silent controller is given
// 1000 ms plus 5 ms for each byte asked for.
constexpr int IntervalMs = 50;
// The simulator's turnaround before it starts an answer.
constexpr int TurnaroundMs = 5;
// The chamber window's processing timer.
constexpr int TickMs = 250;

using Clock = std::chrono::steady_clock;

double MsBetween(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// Runs the UI loop until done() or the limit; the frame is ticked by its timer only.
bool RunUntil(const std::function<bool()>& done, int limitMs)
{
    auto deadline = Clock::now() + std::chrono::milliseconds(limitMs);
    while (Clock::now() < deadline) {
        ProcessMessages();
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
    return false;
}

// The processor time the thread with the kernel id `tid` of this process has used, in nanoseconds
// (the scheduler's own account, far finer than the clock ticks of /proc's stat); -1 when unknown.
double ThreadCpuNs(Cardinal tid)
{
    std::ifstream in("/proc/self/task/" + std::to_string(tid) + "/schedstat");
    double ns = -1;
    if (!(in >> ns))
        return -1;
    return ns;
}

struct TCycleFigures {
    bool Ok = false;
    // The bus worker over the measured cycles: processor time per exchange, and per wall time.
    double WorkerUsPerExchange = -1;
    double WorkerShare = -1;
    std::vector<double> Periods;   // from one cycle's start to the next's
    double Mean = 0;
    double Lowest = 0;
    double Highest = 0;
};

std::vector<Int64> StatusWordReads(const TKvSimulator& sim)
{
    std::vector<Int64> times;
    for (const TKvLogEntry& entry : sim.GetRequestLog())
        if (entry.Request.size() == 8 && entry.Request.substr(5, 2) == "SW")
            times.push_back(entry.TimeMs);
    return times;
}

// Lets the frame come online, then times the periods between the starts of consecutive poll cycles
// (the read of "SW", the first cyclic row, in the simulator's log), which is what a chamber window
// gets.
TCycleFigures MeasureCycles(TKvSimulator& sim)
{
    TCycleFigures figures;
    TKV14 frame(nullptr, 0, Address, 4);
    Cardinal timer = AddTimer(TickMs, [&] { frame.ProcessTick(); });
    if (!RunUntil([&] { return frame.FState == dsOnline; }, 120000)) {
        std::fprintf(stderr, "The frame did not come online\n");
        RemoveTimer(timer);
        return figures;
    }
    sim.ClearRequestLog();
    const Cardinal worker = CommThread ? CommThread->GetThreadID() : 0;
    const double cpuBefore = ThreadCpuNs(worker);
    const auto wallBefore = Clock::now();
    bool ok = RunUntil([&] { return static_cast<int>(StatusWordReads(sim).size()) > Cycles + 1; }, 120000);
    const double cpuAfter = ThreadCpuNs(worker);
    const double wallMs = MsBetween(wallBefore, Clock::now());
    const std::size_t exchanges = sim.GetRequestLog().size();
    RemoveTimer(timer);
    if (cpuBefore >= 0 && cpuAfter >= 0 && exchanges > 0) {
        figures.WorkerUsPerExchange = (cpuAfter - cpuBefore) / 1000.0 / static_cast<double>(exchanges);
        figures.WorkerShare = (cpuAfter - cpuBefore) / 1e6 / wallMs * 100.0;
    }
    if (!ok || frame.FState != dsOnline) {
        std::fprintf(stderr, "The poll cycles did not complete online\n");
        return figures;
    }
    std::vector<Int64> starts = StatusWordReads(sim);
    // The first read may belong to a cycle that started before the log was cleared.
    for (std::size_t i = 2; i < starts.size(); ++i)
        figures.Periods.push_back(static_cast<double>(starts[i] - starts[i - 1]));
    for (double t : figures.Periods)
        figures.Mean += t;
    figures.Mean /= static_cast<double>(figures.Periods.size());
    auto [lowest, highest] = std::minmax_element(figures.Periods.begin(), figures.Periods.end());
    figures.Lowest = *lowest;
    figures.Highest = *highest;
    figures.Ok = true;
    return figures;
}

void PrintWorker(const TCycleFigures& figures)
{
    if (figures.WorkerUsPerExchange < 0) {
        std::printf("  bus worker processor time                  (not available)\n");
        return;
    }
    std::printf("  bus worker processor time per exchange     %8.1f us (%.2f %% of one core)\n",
                figures.WorkerUsPerExchange, figures.WorkerShare);
}

int SerialBench()
{
    TKvSimulator sim;
    sim.AddDevice(Address, TKvModel::KV14);
    AnsiString path = sim.StartPty();
    HANDLE handle = CreateFile(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, 0);
    if (handle == INVALID_HANDLE_VALUE) {
        std::fprintf(stderr, "Cannot open %s: %s\n", path.c_str(), CommErrorText().c_str());
        return 1;
    }
    // The line as the application sets it: 9600 baud, 7 data bits, even parity, one stop bit.
    DCB dcb;
    GetCommState(handle, &dcb);
    dcb.BaudRate = Baud;
    dcb.ByteSize = 7;
    dcb.Parity = EVENPARITY;
    dcb.StopBits = ONESTOPBIT;
    dcb.fParity = 1;
    SetCommState(handle, &dcb);
    COMMTIMEOUTS timeouts;
    timeouts.ReadIntervalTimeout = IntervalMs;
    timeouts.ReadTotalTimeoutMultiplier = 5;
    timeouts.ReadTotalTimeoutConstant = 1000;
    timeouts.WriteTotalTimeoutMultiplier = 5;
    timeouts.WriteTotalTimeoutConstant = 100;
    SetCommTimeouts(handle, &timeouts);
    TimeOutCom = 50;
    ConnectionType = 0;
    CommHandle = handle;
    SetLinkReady(true);
    sim.SetBaudRate(Baud);

    TCycleFigures figures = MeasureCycles(sim);
    BeginLinkChange();
    CloseHandle(CommHandle.load());
    CommHandle = 0;
    EndLinkChange();
    sim.Stop();
    if (!figures.Ok)
        return 1;

    std::vector<TKvLogEntry> log = sim.GetRequestLog();
    std::size_t requestBytes = 0, answerBytes = 0, exchanges = 0;
    for (const TKvLogEntry& entry : log) {
        requestBytes += entry.Request.size();
        answerBytes += entry.Answer.size();
        exchanges += entry.Answered ? 1 : 0;
    }
    double counted = static_cast<double>(exchanges) / CyclicReads;
    double perCycleRequests = static_cast<double>(requestBytes) / counted;
    double perCycleAnswers = static_cast<double>(answerBytes) / counted;
    auto lineMs = [](double bytes) { return bytes * BitsPerCharacter * 1000.0 / Baud; };
    double wireMs = lineMs(perCycleRequests + perCycleAnswers);
    // A pseudo-terminal carries the requests at once; only the simulator paces its answers.
    double setUpMs = lineMs(perCycleAnswers) + CyclicReads * TurnaroundMs;

    std::printf("KV14 poll cycle over a pseudo-terminal, controller paced at %d baud (%d bits a character),\n", Baud,
                BitsPerCharacter);
    std::printf("ticked every %d ms as a chamber window ticks it\n", TickMs);
    std::printf("  cyclic reads per cycle                     %6d\n", CyclicReads);
    std::printf("  bytes on the wire per cycle                %6.0f (requests %.0f, answers %.0f)\n",
                perCycleRequests + perCycleAnswers, perCycleRequests, perCycleAnswers);
    std::printf("  wire limit: those bytes at %d baud       %8.1f ms\n", Baud, wireMs);
    std::printf("  least this set-up allows                   %8.1f ms\n", setUpMs);
    std::printf("    (answers at %d baud after a %d ms turnaround; the pseudo-terminal carries\n", Baud, TurnaroundMs);
    std::printf("     the requests at once; the read's %d ms of silence ends only a broken answer)\n", IntervalMs);
    std::printf("  measured cycle, mean of %d                 %8.1f ms (min %.1f, max %.1f)\n", Cycles, figures.Mean,
                figures.Lowest, figures.Highest);
    std::printf("  measured / wire limit                      %8.2f\n", figures.Mean / wireMs);
    PrintWorker(figures);
    return 0;
}

int TcpBench()
{
    TKvSimulator sim;
    sim.AddDevice(Address, TKvModel::KV14);
    int port = sim.StartTcp(0);
    const AnsiString handshake = "USER=Vapordeck BAUD=9600 PARITY=EVEN DATAB=7 STOPB=1 TOUT=50 RET=1 ";

    // The gateway's own pace: the cycle's 34 requests asked back to back on a connection of their own.
    double directMs = 0;
    {
        TIdTCPClient client;
        client.SetHost("127.0.0.1");
        client.SetPort(port);
        client.Connect();
        client.WriteLn(handshake);
        client.ReadLn("\r\n", 5000);
        static const char* const mnemonics[] = {"SW", "SY"};
        auto start = Clock::now();
        for (int round = 0; round < Cycles; ++round)
            for (int i = 0; i < CyclicReads; ++i) {
                AnsiString request = AnsiString("\x04" "0011") + mnemonics[i % 2] + "\x05";
                client.WriteLn(request);
                client.ReadLn("\r\n", 5000);
            }
        directMs = MsBetween(start, Clock::now()) / Cycles;
        client.Disconnect();
    }
    sim.Stop();
    sim.StartTcp(port);

    auto client = std::make_unique<TIdTCPClient>();
    client->SetHost("127.0.0.1");
    client->SetPort(port);
    client->Connect();
    client->WriteLn(handshake);
    if (client->ReadLn("\r\n", 5000) != handshake) {
        std::fprintf(stderr, "The gateway did not echo the handshake\n");
        return 1;
    }
    TimeOutTCP = 5000;
    TcpClient = client.get();
    ConnectionType = 1;
    SetLinkReady(true);

    TCycleFigures figures = MeasureCycles(sim);
    BeginLinkChange();
    TcpClient = nullptr;
    client.reset();
    EndLinkChange();
    sim.Stop();
    if (!figures.Ok)
        return 1;

    std::printf("KV14 poll cycle over the simulator's TCP gateway, ticked every %d ms\n", TickMs);
    std::printf("  the %d exchanges asked back to back       %8.1f ms\n", CyclicReads, directMs);
    std::printf("  shortest period a panel keeps between cycles %6d ms\n", MinCyclePeriodMs);
    std::printf("  measured cycle, mean of %d                 %8.1f ms (min %.1f, max %.1f)\n", Cycles, figures.Mean,
                figures.Lowest, figures.Highest);
    PrintWorker(figures);
    return 0;
}

int Run()
{
    Application->Initialize();
    SetActiveLanguage(0);
    int status = SerialBench();
    SetLinkReady(false);
    std::printf("\n");
    status |= TcpBench();
    SetLinkReady(false);
    return status;
}

} // namespace

int main()
{
    try {
        return Run();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
