// The link the bus worker talks on: the settings the main window keeps (and stores in the registry),
// the open serial handle or TCP client, and the rules by which the user-interface thread may close
// or replace them while the worker runs.
#pragma once

#include "framework/core/Types.h"

#include <atomic>
#include <functional>

class TIdTCPClient;

// The worker reads ConnectionType, TimeOutCom, TimeOutTCP, LinkReady and CommHandle on its own thread
// while the user-interface thread may change them, hence atomic.

// 0 serial port, 1 TCP gateway.
extern std::atomic<Byte> ConnectionType;
extern AnsiString CommPort;
extern AnsiString TcpIpAddress;
extern int TcpPort;
// Index into BaudRates (1200 until the settings are read).
extern int BaudRate;
extern const int BaudRates[8];
// Despite its name, the number of bytes one serial read asks for; its time-outs end it earlier.
extern std::atomic<int> TimeOutCom;
// Milliseconds the worker waits for a gateway's answer line.
extern std::atomic<int> TimeOutTCP;

// The bounds of a read time-out taken from the settings: a negative or zero one would make the worker
// wait for ever on a silent gateway (or never), an enormous one freezes the bus as surely.
inline constexpr int TcpReadTimeOutMin = 100;
inline constexpr int TcpReadTimeOutMax = 60000;
int ClampTcpReadTimeOut(int milliseconds);
// TimeOutTCP within those bounds.
int TcpReadTimeOut();

// The handshake line a gateway is greeted with and must echo (without the CR LF): the line settings
// the gateway is to use on its serial side.
AnsiString GatewayGreeting();

// Set by the main window once the link is open (and, on TCP, the gateway echoed the handshake).
extern std::atomic<bool> LinkReady;
// Set by the main window (with LinkReady) when it could not reach the gateway: the worker then
// reaches it by itself, as after a loss, so a station whose gateway comes up later records without
// anyone at the screen. A link change clears it.
extern std::atomic<bool> GatewayToBeReached;
// The open serial port (0 before the first open).
extern std::atomic<HANDLE> CommHandle;
// The program's one gateway client, made by the main window before any link opens and kept until it
// goes; the worker uses it only while LinkReady is set.
extern TIdTCPClient* TcpClient;

// Closing or replacing the link while the worker may be inside an exchange on it: the main window
// calls BeginLinkChange() first, which clears LinkReady, ends the exchange in progress at once and
// returns when the worker no longer uses the link objects (a gateway connection is closed for this,
// since nothing else ends a read on it); it then closes, frees or reopens them
// freely and calls EndLinkChange() (after setting LinkReady again if the new link is ready).
// Calls do not nest; both are for the user-interface thread.
void BeginLinkChange();
void EndLinkChange();

// Sets LinkReady and wakes the worker, which sleeps while the link is down.
void SetLinkReady(bool ready);

// For the worker: the link objects stay valid while a TLinkUse that Acquired() exists. Taking one waits
// while a link change is under way, unless giveUp() turns true meanwhile (the worker is ending);
// connectionType tells BeginLinkChange how to end the exchange. The worker checks LinkReady again
// once it holds one.
class TLinkUse {
public:
    TLinkUse(int connectionType, const std::function<bool()>& giveUp);
    ~TLinkUse();
    TLinkUse(const TLinkUse&) = delete;
    TLinkUse& operator=(const TLinkUse&) = delete;
    bool Acquired() const { return FAcquired; }

private:
    bool FAcquired = false;
};

// The worker's sleep: Wait returns when Signal was called since the last Wait, or after timeoutMs.
// A queued request, a change of the link and the end of the worker signal it.
class TBusWakeup {
public:
    void Signal();
    void Wait(int timeoutMs);
};
extern TBusWakeup BusWakeup;
