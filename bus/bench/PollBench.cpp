// How long one poll cycle of a KV14 (its 34 cyclic reads) takes over a serial line, against what the
// bytes on the wire allow. The controller is the simulator behind a pseudo-terminal, pacing its
// answers as a 9600 baud line would; the port is opened with the application's time-outs, so the
// figure includes the read's wait for silence after each answer. Prints figures; asserts nothing.
// The device frame is a window: without a display, run it with QT_QPA_PLATFORM=offscreen.

#include "app/Ulanguage.h"
#include "bus/Kv14.h"
#include "bus/LinkSettings.h"
#include "framework/controls/Forms.h"
#include "framework/system/CommApi.h"
#include "tools/kvsim/KvSimulator.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <thread>
#include <vector>

namespace {

constexpr int Address = 1;
constexpr int Baud = 9600;
constexpr int BitsPerCharacter = 10;   // start, 7 data, parity, stop
constexpr int Cycles = 10;
// The application's serial time-outs: 50 ms of silence ends an answer; a silent controller is given
// 1000 ms plus 5 ms for each byte asked for.
constexpr int IntervalMs = 50;
// The simulator's turnaround before it starts an answer.
constexpr int TurnaroundMs = 5;

using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

bool TickUntil(TBelvoDevice& frame, const std::function<bool()>& done, int limitMs)
{
    auto deadline = Clock::now() + std::chrono::milliseconds(limitMs);
    while (Clock::now() < deadline) {
        frame.ProcessTick();
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return false;
}

int Run()
{
    Application->Initialize();
    SetActiveLanguage(0);
    TKvSimulator sim;
    sim.AddDevice(Address, TKvModel::KV14);
    AnsiString path = sim.StartPty();
    HANDLE handle = CreateFile(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, 0);
    if (handle == INVALID_HANDLE_VALUE) {
        std::fprintf(stderr, "Cannot open %s: %s\n", path.c_str(), CommErrorText().c_str());
        return 1;
    }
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

    int status = 0;
    {
        TKV14 frame(nullptr, 0, Address, 4);
        // The first full read is not what is measured; it runs at the line's own pace too.
        sim.SetBaudRate(Baud);
        auto idle = [&] { return frame.FState == dsOnline && frame.FPendingReads.empty() && frame.FPendingWrites.empty(); };
        if (!TickUntil(frame, idle, 60000)) {
            std::fprintf(stderr, "The frame did not come online\n");
            status = 1;
        } else {
            std::vector<double> times;
            sim.ClearRequestLog();
            for (int cycle = 0; cycle < Cycles && status == 0; ++cycle) {
                // The idle step queues the cycle; the cycle ends when its last answer is handled.
                Clock::time_point start = Clock::now();
                frame.ProcessTick();
                if (frame.FPendingReads.size() != 34) {
                    std::fprintf(stderr, "Expected 34 queued reads, got %zu\n", frame.FPendingReads.size());
                    status = 1;
                    break;
                }
                if (!TickUntil(frame, idle, 30000)) {
                    std::fprintf(stderr, "A poll cycle did not complete\n");
                    status = 1;
                    break;
                }
                times.push_back(MsSince(start));
            }
            if (status == 0) {
                std::vector<TKvLogEntry> log = sim.GetRequestLog();
                std::size_t requestBytes = 0, answerBytes = 0, exchanges = 0;
                for (const TKvLogEntry& entry : log) {
                    requestBytes += entry.Request.size();
                    answerBytes += entry.Answer.size();
                    exchanges += entry.Answered ? 1 : 0;
                }
                double perCycleRequests = static_cast<double>(requestBytes) / Cycles;
                double perCycleAnswers = static_cast<double>(answerBytes) / Cycles;
                double perCycleExchanges = static_cast<double>(exchanges) / Cycles;
                auto lineMs = [](double bytes) { return bytes * BitsPerCharacter * 1000.0 / Baud; };
                double wireMs = lineMs(perCycleRequests + perCycleAnswers);
                // A pseudo-terminal carries the requests at once; only the simulator paces its answers.
                double expectedMs = lineMs(perCycleAnswers) + perCycleExchanges * (TurnaroundMs + IntervalMs);
                double mean = 0;
                for (double t : times)
                    mean += t;
                mean /= static_cast<double>(times.size());
                auto [lowest, highest] = std::minmax_element(times.begin(), times.end());

                std::printf("KV14 poll cycle over a pseudo-terminal, controller paced at %d baud (%d bits a character)\n",
                            Baud, BitsPerCharacter);
                std::printf("  cyclic reads per cycle                     %6.0f\n", perCycleExchanges);
                std::printf("  bytes on the wire per cycle                %6.0f (requests %.0f, answers %.0f)\n",
                            perCycleRequests + perCycleAnswers, perCycleRequests, perCycleAnswers);
                std::printf("  physical limit: those bytes at %d baud   %8.1f ms\n", Baud, wireMs);
                std::printf("  expected on this set-up                    %8.1f ms\n", expectedMs);
                std::printf("    (answers at %d baud, %d ms turnaround and %d ms of silence ending each read;\n", Baud,
                            TurnaroundMs, IntervalMs);
                std::printf("     the pseudo-terminal carries the requests at once)\n");
                std::printf("  measured, mean of %d cycles                %8.1f ms (min %.1f, max %.1f)\n", Cycles, mean,
                            *lowest, *highest);
                std::printf("  measured / physical limit                  %8.2f\n", mean / wireMs);
            }
        }
    }
    BeginLinkChange();
    CloseHandle(CommHandle.load());
    CommHandle = 0;
    EndLinkChange();
    sim.Stop();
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
