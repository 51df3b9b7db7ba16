// Link settings with their defaults, and the hand-over of the link between the user-interface thread
// and the bus worker.

#include "bus/LinkSettings.h"

#include "framework/system/CommApi.h"
#include "framework/system/IdTCPClient.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

int ConnectionType = 0;
AnsiString CommPort = "COM1";
AnsiString TcpIpAddress = "localhost";
int TcpPort = 9099;
int BaudRate = 3;
const int BaudRates[8] = {1200, 2400, 4800, 9600, 14400, 19200, 38400, 57600};
int TimeOutCom = 50;
int TimeOutTCP = 5000;

std::atomic<bool> LinkReady{false};
std::atomic<HANDLE> CommHandle{0};
std::atomic<TIdTCPClient*> TcpClient{nullptr};

TBusWakeup BusWakeup;

namespace {

// Held by the worker for the whole of one exchange and by the user-interface thread for the whole of
// a link change, so the two never overlap.
std::mutex LinkMutex;
std::unique_lock<std::mutex> ChangeLock(LinkMutex, std::defer_lock);

std::mutex WakeMutex;
std::condition_variable WakeCondition;
bool WakeSignalled = false;

} // namespace

void TBusWakeup::Signal()
{
    {
        std::lock_guard<std::mutex> lock(WakeMutex);
        WakeSignalled = true;
    }
    WakeCondition.notify_all();
}

void TBusWakeup::Wait(int timeoutMs)
{
    std::unique_lock<std::mutex> lock(WakeMutex);
    WakeCondition.wait_for(lock, std::chrono::milliseconds(timeoutMs), [] { return WakeSignalled; });
    WakeSignalled = false;
}

void SetLinkReady(bool ready)
{
    LinkReady = ready;
    BusWakeup.Signal();
}

void BeginLinkChange()
{
    LinkReady = false;
    // The worker may be blocked in a read on the serial line: end it now rather than after its
    // time-out. A cancel that finds no call in progress ends the next one, which then files a
    // time-out for one request; that is the price of never waiting here.
    HANDLE handle = CommHandle.load();
    if (handle != 0)
        CancelIo(handle);
    // A gateway read can only be ended by closing the connection; the link is being replaced anyway.
    if (ConnectionType == 1) {
        if (TIdTCPClient* client = TcpClient.load())
            client->Disconnect();
    }
    BusWakeup.Signal();
    ChangeLock.lock();
}

void EndLinkChange()
{
    if (ChangeLock.owns_lock())
        ChangeLock.unlock();
    BusWakeup.Signal();
}

TLinkUse::TLinkUse()
{
    LinkMutex.lock();
}

TLinkUse::~TLinkUse()
{
    LinkMutex.unlock();
}
