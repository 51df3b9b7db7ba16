// Link settings with their defaults, and the hand-over of the link between the user-interface thread
// and the bus worker.

#include "bus/LinkSettings.h"

#include "framework/system/CommApi.h"
#include "framework/system/IdTCPClient.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>

std::atomic<Byte> ConnectionType{0};
AnsiString CommPort = "COM1";
AnsiString TcpIpAddress = "localhost";
int TcpPort = 9099;
int BaudRate = 0;
const int BaudRates[8] = {1200, 2400, 4800, 9600, 14400, 19200, 38400, 57600};
std::atomic<int> TimeOutCom{50};
std::atomic<int> TimeOutTCP{5000};

std::atomic<bool> LinkReady{false};
std::atomic<bool> GatewayToBeReached{false};
std::atomic<HANDLE> CommHandle{0};
TIdTCPClient* TcpClient = nullptr;

TBusWakeup BusWakeup;

int ClampTcpReadTimeOut(int milliseconds)
{
    return std::clamp(milliseconds, TcpReadTimeOutMin, TcpReadTimeOutMax);
}

int TcpReadTimeOut()
{
    return ClampTcpReadTimeOut(TimeOutTCP.load());
}

AnsiString GatewayGreeting()
{
    // The baud rate index defaults to 9600 when the settings hold none that exists.
    int rate = BaudRate >= 0 && BaudRate < 8 ? BaudRates[BaudRate] : BaudRates[3];
    return AnsiString("USER=Vapordeck BAUD=") + IntToStr(rate) + " PARITY=EVEN DATAB=7 STOPB=1 TOUT=" +
           IntToStr(TimeOutCom.load()) + " RET=1 ";
}

namespace {

// Held by the worker for the whole of one exchange and by the user-interface thread for the whole of
// a link change, so the two never overlap.
std::timed_mutex LinkMutex;
std::unique_lock<std::timed_mutex> ChangeLock(LinkMutex, std::defer_lock);
// The connection type of the exchange the worker is in, or -1.
std::atomic<int> LinkInUse{-1};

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
    GatewayToBeReached = false;
    // The worker may be blocked in a read: end it now rather than after its time-out. LinkReady is
    // cleared before LinkInUse is looked at, and the worker marks LinkInUse before it looks at
    // LinkReady, so either the worker sees the link down or this sees the worker on it.
    int inUse = LinkInUse.load();
    if (inUse == 0) {
        HANDLE handle = CommHandle.load();
        if (handle != 0)
            CancelIo(handle);
    } else if (inUse == 1 && TcpClient) {
        // A gateway read can only be ended by closing the connection; the link is being replaced anyway.
        TcpClient->Disconnect();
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

TLinkUse::TLinkUse(int connectionType, const std::function<bool()>& giveUp)
{
    while (!LinkMutex.try_lock_for(std::chrono::milliseconds(50))) {
        if (giveUp())
            return;
    }
    FAcquired = true;
    LinkInUse = connectionType;
}

TLinkUse::~TLinkUse()
{
    if (!FAcquired)
        return;
    LinkInUse = -1;
    LinkMutex.unlock();
}
