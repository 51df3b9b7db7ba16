// The link the bus worker talks on: the settings the main window keeps (and stores in the registry),
// the open serial handle or TCP client, and the rules by which the user-interface thread may close
// or replace them while the worker runs.
#pragma once

#include "framework/core/Types.h"

#include <atomic>

class TIdTCPClient;

// 0 serial port, 1 TCP gateway.
extern int ConnectionType;
extern AnsiString CommPort;
extern AnsiString TcpIpAddress;
extern int TcpPort;
// Index into BaudRates.
extern int BaudRate;
extern const int BaudRates[8];
// Despite its name, the number of bytes one serial read asks for; its time-outs end it earlier.
extern int TimeOutCom;
// Milliseconds the worker waits for a gateway's answer line.
extern int TimeOutTCP;

// Set by the main window once the link is open (and, on TCP, the gateway echoed the handshake).
// The worker reads it on its own thread, hence atomic.
extern std::atomic<bool> LinkReady;
// The open serial port (0 when none) and the gateway client (null when none).
extern std::atomic<HANDLE> CommHandle;
extern std::atomic<TIdTCPClient*> TcpClient;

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

// For the worker: the link objects stay valid while a TLinkUse exists. Taking one waits while a link
// change is under way.
class TLinkUse {
public:
    TLinkUse();
    ~TLinkUse();
    TLinkUse(const TLinkUse&) = delete;
    TLinkUse& operator=(const TLinkUse&) = delete;
};

// The worker's sleep: Wait returns when Signal was called since the last Wait, or after timeoutMs.
// A queued request, a change of the link and the end of the worker signal it.
class TBusWakeup {
public:
    void Signal();
    void Wait(int timeoutMs);
};
extern TBusWakeup BusWakeup;
