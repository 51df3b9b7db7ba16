// The controller simulator: one or more simulated kiln controllers on one bus, reached through a
// pseudo-terminal (the application opens it as its serial port) or through a TCP port that behaves
// as the serial-to-TCP gateway. For tests and for running the application without hardware.
//
// Usage from a test:
//     TKvSimulator sim;
//     sim.AddDevice(5, TKvModel::KV14);
//     sim.AddDevice(31, TKvModel::KV11);
//     sim.StartTcp(0);                       // or sim.StartPty(); the app opens sim.GetPtyPath()
//     ... connect to 127.0.0.1:sim.GetTcpPort(), send the handshake line, then requests ...
//     sim.SetRawValue(5, "1PV", "55.0");
//     sim.InjectFault(5, TKvFault::Silence, "1PV", 1);   // the next "1PV" read gets no answer
//     sim.Advance(10);                       // ten seconds of process
//     auto log = sim.GetRequestLog();        // every request, with the answer sent
//     sim.Stop();
//
// The bus: a read "EOT g g u u mnemonic ENQ" to a device address (each digit doubled) is answered
// "STX mnemonic value ETX BCC", or a lone EOT when the model lacks the mnemonic. A write
// "EOT addr4 STX mnemonic value ETX BCC" is answered ACK or NAK by a device address; group
// ("g g ~ ~") and network ("~ ~ ~ ~") writes are applied to every matching controller and are not
// answered unless SetGroupWritesAnswered(true) (then the lowest matching address answers, as if
// the others held back). A request that is malformed, has a wrong block check, or names an address
// nobody has gets no answer.
//
// The gateway (StartTcp): the first line a client sends is echoed byte for byte; then every line is
// one request and gets one line back: the answer bytes, or "ERROR=TIMEOUT" when no controller
// answered. Lines are split on CR LF only (a block check can be CR or LF). One client at a time.
//
// Every member is thread-safe. Transports run on a thread of their own.
#pragma once

#include "tools/kvsim/KvTables.h"
#include "framework/core/SysUtils.h"

#include <functional>
#include <memory>
#include <vector>

enum class TKvFault {
    Silence,          // no answer at all; a silent controller also ignores writes
    WrongBlockCheck,  // read answers carry a block check off by one bit
    WrongEcho,        // read answers echo another mnemonic (last character changed)
    MissingEtx,       // read answers end after the value: no ETX, no block check
    HighBit,          // every answer byte has bit 7 set (the serial worker masks it; TCP does not)
    NonNumeric,       // read answers carry the value "Err"
};

struct TKvLogEntry {
    Int64 TimeMs = 0;        // since the simulator was created
    AnsiString Request;      // the request bytes as received (without the gateway's CR LF)
    AnsiString Answer;       // the answer bytes sent (empty when none)
    bool Answered = false;
};

VD_DECLARE_EXCEPTION(EKvSimError, Exception);

// "04 30 30 31 31" for the bytes 04 '0' '0' '1' '1'.
AnsiString KvHex(const AnsiString& bytes);

class TKvSimulator {
public:
    TKvSimulator();
    ~TKvSimulator();   // stops the transport
    TKvSimulator(const TKvSimulator&) = delete;
    TKvSimulator& operator=(const TKvSimulator&) = delete;

    // Adds a controller at a bus address 0-99. Raises EKvSimError for a bad or taken address.
    void AddDevice(int address, TKvModel model);
    std::vector<int> GetAddresses() const;

    // Starts the serial side: a pseudo-terminal, with a symbolic link at linkPath when given.
    // Returns the slave device path the application opens (the link, when given, points to it).
    AnsiString StartPty(const AnsiString& linkPath = AnsiString());
    AnsiString GetPtyPath() const;
    // Starts the gateway on 127.0.0.1:port (0: a free port is picked). Returns the port.
    int StartTcp(int port = 0);
    int GetTcpPort() const;
    // Ends the transport; safe to call twice. The controllers and their values stay.
    void Stop();
    bool IsRunning() const;

    // Paces serial answers as a line of this rate would (10 bits a character after a 5 ms turnaround);
    // 0 sends at once. A pseudo-terminal has no speed of its own.
    void SetBaudRate(int baudRate);
    void SetGroupWritesAnswered(bool answered);

    // Raw values by mnemonic; raise EKvSimError for an unknown address or mnemonic.
    AnsiString GetRawValue(int address, const AnsiString& mnemonic) const;
    void SetRawValue(int address, const AnsiString& mnemonic, const AnsiString& value);
    bool IsChamberRunning(int address, int chamber) const;   // chamber 0-based

    // Faults of a controller, for requests naming mnemonic (empty: every request), for the next
    // count matching requests (negative: until cleared). ClearFaults(-1) clears every controller's.
    void InjectFault(int address, TKvFault fault, const AnsiString& mnemonic = AnsiString(), int count = -1);
    void ClearFaults(int address = -1);

    // Advances every controller's process by the given seconds.
    void Advance(double seconds);

    // The requests received, oldest first (the most recent 100 000 are kept).
    std::vector<TKvLogEntry> GetRequestLog() const;
    void ClearRequestLog();
    // Called on the transport thread after each request (for printing the log as it grows). The
    // handler may use every member except Stop().
    void SetOnRequest(std::function<void(const TKvLogEntry&)> handler);

    // The bus itself, without a transport: the answer to one request (empty when none), logged.
    AnsiString Exchange(const AnsiString& request);

private:
    struct TImpl;
    std::unique_ptr<TImpl> FImpl;
};
