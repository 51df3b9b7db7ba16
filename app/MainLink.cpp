// Link settings, the serial port and the gateway handshake.

#include "app/MainLink.h"

#include "app/AppMessages.h"
#include "app/Main.h"
#include "app/SettingsValues.h"
#include "language/Ulanguage.h"
#include "bus/LinkSettings.h"
#include "framework/controls/Forms.h"
#include "framework/core/Classes.h"
#include "framework/system/CommApi.h"
#include "framework/system/IdTCPClient.h"
#include "framework/system/Registry.h"

namespace {

// Opens, closes, configures and retries the link the program talks over, either a serial port or a
// gateway connection. The settings travel from the registry into shared globals, and from those
// into the port set-up or the handshake line. OpenLink only reports success; ReplaceLink,
// KeepReachingLink and RetrySerialLink then set LinkReady. Settings must be read before a link is
// opened, and a replaced link is swapped between BeginLinkChange and EndLinkChange.
// SerialToBeOpened carries a failed serial port over to later retries, whereas a failed gateway is
// handed over through GatewayToBeReached.
constexpr int DefaultBaudRateIndex = 3;
constexpr int DefaultHandshakeTimeoutMs = 5000;

// The sub-key is joined on without a separator, so registryKey must already end in a backslash. A
// missing key is created, and one that still cannot be opened throws.
void OpenConnectionKey(TRegistry& registry, const AnsiString& registryKey)
{
    registry.SetRootKey(HKEY_CURRENT_USER);
    if (!registry.OpenKey(registryKey + ConnectionSubKey, true))
        throw ERegistryException("Unable to open key " + registryKey + ConnectionSubKey);
}

// The failure goes to the caller when it asked for it, else to the screen at once.
void Tell(WideString* failure, const WideString& text)
{
    if (failure)
        *failure = text;
    else
        ShowAppMessage(text);
}

bool OpenSerialLink(WideString* failure)
{
    try {
        HANDLE handle = CreateFile(CommPort.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, 0);
        if (handle == INVALID_HANDLE_VALUE) {
            // CreateFile signals failure with INVALID_HANDLE_VALUE, but the shared handle uses 0
            // for no port, as the catch block below expects.
            CommHandle = 0;
            Tell(failure, StrNeisprCom);
            return false;
        }
        // Stored before the port is set up, so that the catch block can find and close it when a
        // later step throws.
        CommHandle = handle;

        DCB dcb;
        GetCommState(handle, &dcb);
        dcb.fBinary = 1;
        dcb.fParity = 1;
        dcb.fOutxCtsFlow = 0;
        dcb.fOutxDsrFlow = 0;
        dcb.fDtrControl = DTR_CONTROL_DISABLE;
        dcb.fDsrSensitivity = 0;
        dcb.fRtsControl = RTS_CONTROL_TOGGLE;
        dcb.fAbortOnError = 0;
        dcb.BaudRate = static_cast<DWORD>(LinkBaudRate());
        // Seven data bits, even parity and one stop bit, the same framing GatewayHandshakeLine
        // asks of the gateway. With the start bit a character takes 10 bits, so 9600 baud carries
        // at most 960 characters a second.
        dcb.ByteSize = 7;
        dcb.Parity = EVENPARITY;
        dcb.StopBits = ONESTOPBIT;
        SetCommState(handle, &dcb);
        GetCommState(handle, &dcb);

        COMMTIMEOUTS timeouts;
        GetCommTimeouts(handle, &timeouts);
        // A read ends when 50 ms pass between two bytes, or at the latest after 5 ms per requested
        // byte plus 1000 ms: 20 bytes give 5 * 20 + 1000 = 1100 ms. A write of 20 bytes gets 5 *
        // 20 + 100 = 200 ms.
        timeouts.ReadIntervalTimeout = 50;
        timeouts.ReadTotalTimeoutMultiplier = 5;
        timeouts.ReadTotalTimeoutConstant = 1000;
        timeouts.WriteTotalTimeoutMultiplier = 5;
        timeouts.WriteTotalTimeoutConstant = 100;
        SetCommTimeouts(handle, &timeouts);
        GetCommTimeouts(handle, &timeouts);

        SetCommMask(handle, EV_TXEMPTY);
        return true;
    } catch (const std::exception& error) {
        // A port left open here would be refused as busy at the next attempt.
        const HANDLE handle = CommHandle.exchange(0);
        if (handle != 0)
            CloseHandle(handle);
        Tell(failure, MessageWith(StrNoPristupCom, error));
        return false;
    }
}

bool OpenGatewayLink(WideString* failure)
{
    try {
        if (!TcpClient)
            throw EInvalidOperation("The gateway client does not exist");
        // A connection left open by a refused handshake would make Connect fail for good.
        if (TcpClient->Connected())
            TcpClient->Disconnect();
        // The user-interface thread waits here: neither an unreachable host nor a silent gateway may
        // hold it longer than the answer time-out.
        const int timeoutMs = TimeOutTCP > 0 ? TimeOutTCP.load() : DefaultHandshakeTimeoutMs;
        TcpClient->SetHost(TcpIpAddress);
        TcpClient->SetPort(TcpPort);
        TcpClient->SetConnectTimeout(timeoutMs);
        TcpClient->Connect();

        const AnsiString line = GatewayHandshakeLine();
        TcpClient->WriteLn(line);
        const AnsiString answer = TcpClient->ReadLn("\r\n", timeoutMs);
        // Checked before the comparison, so that silence is reported as a time-out and not as a
        // refusal.
        if (TcpClient->ReadLnTimedOut())
            throw EIdConnectTimeout("No answer from " + TcpIpAddress + ":" + IntToStr(TcpPort) + " within " +
                                    IntToStr(timeoutMs) + " ms");
        // The echo must match to the last character, trailing blank included. After a refusal the
        // connection stays open until the next attempt, KeepReachingLink or CloseLink drops it.
        if (answer != line) {
            Tell(failure, StrNeisprServ);
            return false;
        }
        return true;
    } catch (const std::exception& error) {
        Tell(failure, MessageWith(StrNoPristupServ, error));
        return false;
    }
}

} // namespace

void ReadLinkSettings(const AnsiString& registryKey)
{
    TRegistryTransaction transaction;
    TRegistry registry;
    OpenConnectionKey(registry, registryKey);
    const int connectionType = ReadOrCreateInteger(registry, ValueConnectionType, 0);
    // Folded to 0 or 1 because CloseLink takes only 1 for the gateway: a 7 kept as it is would
    // open the gateway through OpenLink but close the serial port.
    ConnectionType = connectionType == 0 ? 0 : 1;
    CommPort = ReadOrCreateString(registry, ValueCommPort, "COM1");
    TcpIpAddress = ReadOrCreateString(registry, ValueTcpIpAddress, "localhost");
    TcpPort = ReadOrCreateInteger(registry, ValueTcpPort, 9099);
    BaudRate = ReadOrCreateInteger(registry, ValueBaudRate, DefaultBaudRateIndex);
    TimeOutCom = ReadOrCreateInteger(registry, ValueTimeOutCom, 50);
    // A time-out out of bounds (a negative one waits for ever on a silent gateway) is kept within them.
    TimeOutTCP = ClampTcpReadTimeOut(ReadOrCreateInteger(registry, ValueTimeOutTCP, 5000));
    registry.CloseKey();
    CommitDefaults(transaction);
}

void WriteLinkSettings(const AnsiString& registryKey)
{
    TRegistryTransaction transaction;
    TRegistry registry;
    OpenConnectionKey(registry, registryKey);
    registry.WriteInteger(ValueConnectionType, ConnectionType.load());
    registry.WriteString(ValueCommPort, CommPort);
    registry.WriteString(ValueTcpIpAddress, TcpIpAddress);
    registry.WriteInteger(ValueTcpPort, TcpPort);
    registry.WriteInteger(ValueBaudRate, BaudRate);
    registry.WriteInteger(ValueTimeOutCom, TimeOutCom.load());
    registry.WriteInteger(ValueTimeOutTCP, TimeOutTCP.load());
    registry.CloseKey();
    transaction.Commit();
}

int LinkBaudRate()
{
    const int index = (BaudRate >= 0 && BaudRate < 8) ? BaudRate : DefaultBaudRateIndex;
    return BaudRates[index];
}

AnsiString GatewayHandshakeLine()
{
    return AnsiString("USER=") + ProductKey + " BAUD=" + IntToStr(LinkBaudRate()) + " PARITY=EVEN" + " DATAB=7" +
           " STOPB=1" + " TOUT=" + IntToStr(TimeOutCom.load()) + " RET=1 ";
}

bool OpenLink(int connectionType, WideString* failure)
{
    return connectionType == 0 ? OpenSerialLink(failure) : OpenGatewayLink(failure);
}

namespace {

// The serial port KeepReachingLink left to RetrySerialLink.
bool SerialToBeOpened = false;

} // namespace

void KeepReachingLink()
{
    if (LinkReady)
        return;
    if (ConnectionType == 0) {
        SerialToBeOpened = true;
        return;
    }
    if (!TcpClient)
        return;
    BeginLinkChange();
    // A connection whose handshake was refused is not one to talk on; the worker makes its own.
    TcpClient->Disconnect();
    TcpClient->SetHost(TcpIpAddress);
    TcpClient->SetPort(TcpPort);
    // Set before LinkReady, so that a worker seeing the link ready also finds that it has to
    // connect first.
    GatewayToBeReached = true;
    SetLinkReady(true);
    EndLinkChange();
}

bool RetrySerialLink()
{
    if (!SerialToBeOpened || ConnectionType != 0)
        return false;
    if (LinkReady) {
        SerialToBeOpened = false;
        return true;
    }
    // Passing a string keeps OpenSerialLink from showing a message at each failed retry; the text
    // is dropped.
    WideString failure;
    if (!OpenSerialLink(&failure))
        return false;
    SerialToBeOpened = false;
    SetLinkReady(true);
    return true;
}

bool LinkIsUp()
{
    if (!LinkReady)
        return false;
    if (ConnectionType == 0)
        return !SerialToBeOpened;
    // LinkReady alone is not enough here: KeepReachingLink sets it for a gateway that is not
    // connected yet.
    return !GatewayToBeReached && TcpClient && TcpClient->Connected();
}

bool CloseLink(int connectionType)
{
    if (connectionType == 1) {
        if (TcpClient && TcpClient->Connected())
            TcpClient->Disconnect();
    } else {
        const HANDLE handle = CommHandle.exchange(0);
        if (handle != 0 && handle != INVALID_HANDLE_VALUE)
            CloseHandle(handle);
    }
    return true;
}

bool ReplaceLink(const AnsiString& registryKey, int oldConnectionType)
{
    SerialToBeOpened = false;
    BeginLinkChange();
    bool ready = false;
    try {
        // The old link goes first, because the serial port is opened without sharing and cannot be
        // opened twice. ConnectionType already holds the dialog's new choice, hence the separate
        // old type.
        CloseLink(oldConnectionType);
        WriteLinkSettings(registryKey);
        ready = OpenLink(ConnectionType);
    } catch (...) {
        // Without this the change begun above would stay open when writing the settings throws.
        EndLinkChange();
        throw;
    }
    SetLinkReady(ready);
    EndLinkChange();
    return ready;
}

void RunCommunicationCommand(const AnsiString& registryKey, const std::function<int()>& showDialog)
{
    const int oldConnectionType = ConnectionType;
    const AnsiString oldCommPort = CommPort;
    const int oldBaudRate = BaudRate;
    const AnsiString oldTcpIpAddress = TcpIpAddress;
    const int oldTcpPort = TcpPort;
    for (;;) {
        if (showDialog() == mrOk) {
            if (ReplaceLink(registryKey, oldConnectionType))
                return;
        } else {
            ConnectionType = static_cast<Byte>(oldConnectionType);
            CommPort = oldCommPort;
            BaudRate = oldBaudRate;
            TcpIpAddress = oldTcpIpAddress;
            TcpPort = oldTcpPort;
            // A link left closed by an OK that failed is reached again by itself, with the settings
            // it had.
            KeepReachingLink();
            return;
        }
    }
}

void EnumComPorts(TStrings* list)
{
    TRegistry registry(KEY_READ);
    registry.SetRootKey(HKEY_LOCAL_MACHINE);
    if (!registry.OpenKeyReadOnly("\\HARDWARE\\DEVICEMAP\\SERIALCOMM"))
        return;
    // The names are gathered and sorted apart, so the caller's list is replaced in one step and
    // stays as it was if reading a value throws.
    TStringList names;
    for (const AnsiString& value : registry.GetValueNames()) {
        // In this key the value name is a device name and its data the port name, such as COM3, so
        // the data is what gets listed.
        names.Add(Trim(registry.ReadString(value)));
    }
    registry.CloseKey();
    names.CustomSort([](TStringList* sorted, int first, int second) {
        return AnsiCompareText(sorted->Get(first), sorted->Get(second));
    });
    list->Assign(&names);
}
