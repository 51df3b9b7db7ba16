// A misbehaving line for the bus tests: it stands between the bus worker and the controller
// simulator, as a pseudo-terminal (the serial path) or as a gateway on a TCP port, hands every
// request to the simulator and spoils the answer as a rule says: a wrong block check, a cut-off or
// garbled answer, another echo, a refusal, a value that is no number, a late answer, none at all, or
// a connection cut. The line can also go away and come back: the gateway on the same port, the
// pseudo-terminal under the same name.
#pragma once

#include "BusTestSupport.h"

#include <atomic>
#include <functional>
#include <memory>

namespace bustest {

enum class TLineFault {
    Pass,          // the simulator's answer as it is
    CheckSum,      // the block check off by one bit
    Truncated,     // only the first half of the answer
    Garbled,       // the first byte replaced by noise
    WrongEcho,     // the echo names another mnemonic
    Refused,       // NAK in place of the answer
    NotANumber,    // a well-formed answer whose value is "x?"
    Late,          // the answer, DelayMs later
    Silent,        // no answer (through the gateway: no line at all)
    Cut,           // through the gateway: the connection is closed instead of answering
};

struct TLineRule {
    TLineFault Fault = TLineFault::Pass;
    int DelayMs = 0;
};

// The mnemonic of a read request, or empty for anything else.
AnsiString ReadMnemonicOf(const AnsiString& request);

class TLineProxy {
public:
    TLineProxy(TKvSimulator& sim, TLinkKind kind);
    ~TLineProxy();
    TLineProxy(const TLineProxy&) = delete;
    TLineProxy& operator=(const TLineProxy&) = delete;

    // Decides each answer; called on the proxy's thread with the request bytes. Default: Pass.
    void SetRule(std::function<TLineRule(const AnsiString& request)> rule);

    // Opens the link to the proxy as the application does (link globals set, LinkReady raised);
    // readTimeoutMs is how long the worker waits for an answer. Close takes it away again.
    void Open(int readTimeoutMs);
    void Close();

    // The line goes away and comes back. The gateway closes its connection and nobody listens on its
    // port until it is back on the same port; the pseudo-terminal is closed, as a serial adapter pulled
    // out, and a new one comes under the same name (the port name the link was opened with).
    // Connections() counts the connections the gateway accepted.
    void StopLine();
    void StartLine();
    int Connections() const;

private:
    struct TImpl;
    std::unique_ptr<TImpl> FImpl;
};

} // namespace bustest
