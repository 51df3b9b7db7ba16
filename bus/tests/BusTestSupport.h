// Test helpers for the bus: answer frames, hex dumps, the controller simulator serving the queue
// in-process or on a real link (a pseudo-terminal or a TCP gateway), and what its request log shows.
#pragma once

#include "bus/Tdev.h"
#include "tools/kvsim/KvSimulator.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace bustest {

// Ticks the frame every few milliseconds, as its window's timer would, until the condition holds or
// limitMs pass; `each` runs after every tick (the invariants).
bool TickUntil(TBelvoDevice& frame, const std::function<bool()>& done, int limitMs = 15000,
               const std::function<void()>& each = nullptr);

inline AnsiString Bytes(std::initializer_list<int> values)
{
    AnsiString bytes;
    for (int v : values)
        bytes += static_cast<char>(v);
    return bytes;
}

inline std::string Hex(const AnsiString& bytes)
{
    return KvHex(bytes);
}

inline char BlockCheck(const AnsiString& text)
{
    char check = 0;
    for (char c : text)
        check ^= c;
    return check;
}

// STX echo value ETX and the block check, as a controller answers a read.
inline AnsiString Answer(const AnsiString& echo, const AnsiString& value)
{
    AnsiString text = echo + value + BusChar::ETX;
    return BusChar::STX + text + BlockCheck(text);
}

// The pictures the tests install in the panels' picture folder.
extern const AnsiString PictureNames[3];

// The raw value of every row of a simulated controller of the model, as it answers after power-up.
std::map<AnsiString, AnsiString> ControllerValues(TKvModel model);

// Serves the request queue in-process, in its order, as the worker would: every request goes to the
// simulated bus and its answer (or the time-out status) is filed under its ticket. Returns the
// number of requests served.
int ServeQueue(TKvSimulator& sim);

// From the simulator's request log: the text (mnemonic and value) of every write to the address
// characters given ("0055", "00~~"; empty: any), oldest first, and the number of reads of a mnemonic
// (empty: any).
std::vector<AnsiString> WrittenTexts(const TKvSimulator& sim, const AnsiString& address = AnsiString());
int ReadCount(const TKvSimulator& sim, const AnsiString& mnemonic = AnsiString());
// The mnemonics of the reads in the log, oldest first.
std::vector<AnsiString> ReadMnemonics(const TKvSimulator& sim);

// Empties the shared queue and mailbox between tests (no frame may exist).
void ResetBus();

enum class TLinkKind { Serial, Tcp };

// A real link to the simulator, opened as the application opens it: the simulator's pseudo-terminal
// as the serial port with the application's time-outs, or its TCP gateway greeted with the
// application's handshake line. The link globals are set and LinkReady raised; the destructor (or
// Close) takes the link away through BeginLinkChange as the application does.
class TSimLink {
public:
    // readTimeoutMs: how long the worker waits for a silent controller: the serial read's total
    // constant, or the gateway read's time-out.
    TSimLink(TKvSimulator& sim, TLinkKind kind, int readTimeoutMs = 300);
    ~TSimLink();
    TSimLink(const TSimLink&) = delete;
    TSimLink& operator=(const TSimLink&) = delete;

    void Close();

private:
    TKvSimulator& FSim;
    TLinkKind FKind;
    std::unique_ptr<TIdTCPClient> FClient;
    bool FOpen = false;
};

} // namespace bustest
