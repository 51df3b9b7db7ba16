// kvsim: simulated kiln controllers on a pseudo-terminal or behind a serial-to-TCP gateway port.
//   kvsim --device ADDR:MODEL [--device ...] [--run ADDR:CHAMBER ...] (--tcp PORT | --pty PATH) [--baud RATE]
//         [--log-requests]
// With --log-requests every request is printed in hex with the answer sent (some 50 lines a second per
// controller online: for looking at the traffic, not for a plant left running). Ends cleanly on SIGINT or
// SIGTERM.

#include "tools/kvsim/KvSimulator.h"
#include "framework/core/SysUtils.h"

#include <chrono>
#include <csignal>
#include <iostream>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace {

// A signal handler may portably write only a lock-free atomic or this type, so the handler just
// sets the flag and the main loop does the shutdown.
volatile std::sig_atomic_t StopRequested = 0;

extern "C" void OnStopSignal(int)
{
    StopRequested = 1;
}

const char* Usage =
    "usage: kvsim --device ADDR:MODEL [--device ADDR:MODEL ...] [--run ADDR:CHAMBER ...]\n"
    "             (--tcp PORT | --pty PATH) [--baud RATE] [--log-requests]\n"
    "  ADDR   bus address 0-99; MODEL   KV14, KV12 or KV11\n"
    "  --run  start chamber CHAMBER (1-4) of the controller at ADDR with program 1, as a master would\n"
    "  --tcp  serve as the serial-to-TCP gateway on 127.0.0.1:PORT (0 picks a free port)\n"
    "  --pty  create a pseudo-terminal and a symbolic link PATH to it\n"
    "  --baud pace answers on the pseudo-terminal as a line of RATE baud\n"
    "  --log-requests  print every request with its answer\n";

// Exit status 2 marks a bad command line; a transport that cannot start ends with 1. Callers rely
// on this not returning, for example to go on with a model that was parsed successfully.
[[noreturn]] void Fail(const AnsiString& message)
{
    std::cerr << "kvsim: " << message << "\n" << Usage;
    std::exit(2);
}

int ParseInt(const AnsiString& text, const AnsiString& what, int min, int max)
{
    int value = 0;
    // The order of the tests matters: at most nine digits and nothing else reach std::stoi, so it
    // can neither throw nor overflow. Signs and spaces are refused, leading zeros are accepted,
    // and "100" fails for an address because the limit is 99.
    if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != AnsiString::npos ||
        (value = std::stoi(text)) < min || value > max)
        Fail("bad " + what + " \"" + text + "\"");
    return value;
}

// The start command a master writes: "EOT a a u u STX <chamber>KS >0100 ETX BCC".
AnsiString StartCommand(int address, int chamber)
{
    const char group = static_cast<char>('0' + address / 10);
    const char unit = static_cast<char>('0' + address % 10);
    const AnsiString text = IntToStr(chamber) + "KS>0100\x03";
    // The block check is the XOR of everything after STX, with ETX included. For chamber 1 the
    // text 1KS>0100 and ETX give 0x15.
    char bcc = 0;
    for (char c : text)
        bcc = static_cast<char>(bcc ^ c);
    // The first operand must be an AnsiString, since adding a char to a plain literal would move a
    // pointer instead of joining text.
    return AnsiString("\x04") + group + group + unit + unit + "\x02" + text + bcc;
}

} // namespace

int main(int argc, char** argv)
{
    TKvSimulator simulator;
    // -1 means not given, because 0 is a valid request for a free port.
    int tcpPort = -1;
    AnsiString ptyPath;
    int baud = 0;
    int devices = 0;
    bool logRequests = false;
    // Starts are collected and carried out after parsing, so --run may stand before the --device
    // it refers to.
    std::vector<std::pair<int, int>> started;
    for (int i = 1; i < argc; ++i) {
        AnsiString arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::cout << Usage;
            return 0;
        }
        if (arg == "--log-requests") {
            logRequests = true;
            continue;
        }
        // Options without a value are handled above; whatever gets this far takes the next
        // argument as its value.
        if (i + 1 >= argc)
            Fail("missing value after " + arg);
        AnsiString value = argv[++i];
        if (arg == "--device") {
            size_t colon = value.find(':');
            TKvModel model;
            if (colon == AnsiString::npos || !KvParseModel(value.substr(colon + 1), model))
                Fail("bad device \"" + value + "\" (expected ADDR:KV14, ADDR:KV12 or ADDR:KV11)");
            try {
                simulator.AddDevice(ParseInt(value.substr(0, colon), "address", 0, 99), model);
            } catch (const Exception& e) {
                Fail(e.Message());
            }
            ++devices;
        } else if (arg == "--run") {
            size_t colon = value.find(':');
            if (colon == AnsiString::npos)
                Fail("bad chamber \"" + value + "\" (expected ADDR:CHAMBER)");
            // The chamber is checked against the widest model only; whether this controller has it
            // shows when the start command is sent.
            started.emplace_back(ParseInt(value.substr(0, colon), "address", 0, 99),
                                 ParseInt(value.substr(colon + 1), "chamber", 1, 4));
        } else if (arg == "--tcp") {
            tcpPort = ParseInt(value, "port", 0, 65535);
        } else if (arg == "--pty") {
            ptyPath = value;
        } else if (arg == "--baud") {
            baud = ParseInt(value, "baud rate", 1, 4000000);
        } else {
            Fail("unknown option " + arg);
        }
    }
    if (devices == 0)
        Fail("no --device given");
    // The two sides are equal when both options are given or neither is, and both cases are
    // refused.
    if ((tcpPort >= 0) == !ptyPath.empty())
        Fail("give exactly one of --tcp and --pty");

    // Runs before the request callback is set and before a transport opens, so these starts are
    // not printed and a client finds the chambers already running. Anything but ACK is fatal, be
    // it the NAK of a KV12 asked for chamber 3 or the empty answer of an address without a
    // controller.
    for (const auto& [address, chamber] : started)
        if (simulator.Exchange(StartCommand(address, chamber)) != "\x06")
            Fail("controller " + IntToStr(address) + " has no chamber " + IntToStr(chamber));

    std::mutex outputLock;
    if (logRequests)
        simulator.SetOnRequest([&outputLock](const TKvLogEntry& entry) {
            std::lock_guard<std::mutex> guard(outputLock);
            // Prints seconds with one truncated decimal: 12345 ms becomes 12.3.
            std::cout << entry.TimeMs / 1000 << "." << (entry.TimeMs % 1000) / 100 << "  " << KvHex(entry.Request)
                      << "  ->  " << (entry.Answered ? KvHex(entry.Answer) : AnsiString("(no answer)")) << std::endl;
        });
    simulator.SetBaudRate(baud);

    // Installed before the transport starts, so a signal during start-up is remembered and the
    // loop below ends at once.
    std::signal(SIGINT, OnStopSignal);
    std::signal(SIGTERM, OnStopSignal);
    try {
        if (tcpPort >= 0) {
            int port = simulator.StartTcp(tcpPort);
            // Prints the port returned, not the one asked for, since they differ when 0 was given.
            std::cout << "kvsim: gateway listening on 127.0.0.1:" << port << std::endl;
        } else {
            AnsiString slave = simulator.StartPty(ptyPath);
            std::cout << "kvsim: serial line " << ptyPath << " -> " << slave << std::endl;
        }
    } catch (const Exception& e) {
        std::cerr << "kvsim: " << e.Message() << std::endl;
        return 1;
    }

    // The process runs in real time; the bus is served by the simulator's own thread.
    auto nextStep = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    while (!StopRequested) {
        // The short sleep bounds how long a stop request waits, about 100 ms, while the simulation
        // still moves in whole seconds.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (std::chrono::steady_clock::now() >= nextStep) {
            simulator.Advance(1.0);
            // Adding to the planned time instead of the current one keeps delays from piling up;
            // after a stall the missed seconds are made up, one per pass.
            nextStep += std::chrono::seconds(1);
        }
    }
    // Serving has to end before main returns: the request callback refers to outputLock, which is
    // destroyed before the simulator.
    simulator.Stop();
    std::cout << "kvsim: stopped" << std::endl;
    return 0;
}
