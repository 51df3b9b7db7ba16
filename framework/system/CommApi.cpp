// The serial comm calls over TSerialPort. Handles are ids in a table of shared ports: a call takes its
// own reference for its duration, so closing a handle from another thread ends that call first and
// the descriptor is released only after it.

#include "framework/system/CommApi.h"
#include "framework/system/SerialPort.h"

#include <algorithm>
#include <cerrno>
#include <map>
#include <memory>
#include <mutex>

// Defined beside the serial-port scan; referring to it links the scan, which registers itself as
// the registry's list of serial ports.
extern const bool SerialPortListLinked;

namespace {

// What a handle stands for. The event mask belongs to the handle and not to the port, so it starts
// at 0 on each open and goes when the entry is erased.
struct TCommEntry {
    std::shared_ptr<TSerialPort> Port;
    DWORD EventMask = 0;
};

// Guards the table and NextHandle. It is held for short table work only, never during port I/O, so
// a blocked read on one handle does not hold up calls on another.
std::mutex& TableLock()
{
    static std::mutex lock;
    return lock;
}

std::map<HANDLE, TCommEntry>& Table()
{
    static std::map<HANDLE, TCommEntry> table;
    return table;
}

// The next id to give out; read and advanced only under TableLock().
HANDLE NextHandle = 1;

// Kept per thread like errno, so a failure in one thread does not replace the text another thread
// is about to read.
thread_local AnsiString LastErrorText;

// The error number goes to errno last of all, so nothing between here and the caller's
// GetLastError() can overwrite it.
BOOL Fail(int code, const AnsiString& text)
{
    LastErrorText = text;
    errno = code;
    return FALSE;
}

// Clears the text but leaves errno alone, so the error number means something only after a call
// that reported failure.
BOOL Succeed()
{
    LastErrorText.clear();
    return TRUE;
}

// An exception without an error number is reported as EIO, so a failure does not show up as error
// 0.
BOOL FailWith(const ESerialError& e)
{
    return Fail(e.ErrorCode() != 0 ? e.ErrorCode() : EIO, e.Message());
}

// The port of a handle with a reference of the caller's own, or null (last error set).
std::shared_ptr<TSerialPort> PortOf(HANDLE file, DWORD* eventMask = nullptr)
{
    // The shared pointer is copied under the lock, which is released on return. From then on the
    // caller's copy keeps the port object alive even if the handle is closed.
    std::lock_guard<std::mutex> guard(TableLock());
    auto it = Table().find(file);
    if (it == Table().end()) {
        Fail(EBADF, "The handle is not an open serial port");
        return nullptr;
    }
    if (eventMask)
        *eventMask = it->second.EventMask;
    return it->second.Port;
}

} // namespace

// The port is opened before the table is touched, so a failed open leaves no entry and uses up no
// handle, and a slow one does not block other calls. Share mode, security, flags and template are
// ignored.
HANDLE CreateFile(LPCSTR fileName, DWORD desiredAccess, DWORD /*shareMode*/, LPVOID /*securityAttributes*/,
                  DWORD creationDisposition, DWORD /*flagsAndAttributes*/, HANDLE /*templateFile*/)
{
    if (!fileName || !*fileName) {
        Fail(EINVAL, "No serial port name given");
        return INVALID_HANDLE_VALUE;
    }
    // Both access bits must be set: GENERIC_READ alone leaves the masked value unequal to the pair
    // and is refused with ENOTSUP.
    if (creationDisposition != OPEN_EXISTING || (desiredAccess & (GENERIC_READ | GENERIC_WRITE)) != (GENERIC_READ | GENERIC_WRITE)) {
        Fail(ENOTSUP, "Serial ports are opened only existing, for reading and writing");
        return INVALID_HANDLE_VALUE;
    }
    if (!SerialPortListLinked)
        return INVALID_HANDLE_VALUE;
    auto port = std::make_shared<TSerialPort>();
    try {
        port->Open(fileName);
    } catch (const ESerialError& e) {
        FailWith(e);
        return INVALID_HANDLE_VALUE;
    } catch (const Exception& e) {
        Fail(EIO, e.Message());
        return INVALID_HANDLE_VALUE;
    }
    std::lock_guard<std::mutex> guard(TableLock());
    HANDLE handle = NextHandle++;
    // INVALID_HANDLE_VALUE is the failure result, so the counter skips it and starts again at 1.
    if (NextHandle == INVALID_HANDLE_VALUE)
        NextHandle = 1;
    Table()[handle] = TCommEntry{port, 0};
    Succeed();
    return handle;
}

BOOL GetCommState(HANDLE file, LPDCB dcb)
{
    auto port = PortOf(file);
    if (!port)
        return FALSE;
    if (!dcb)
        return Fail(EINVAL, "No device control block given");
    TSerialSettings s = port->GetSettings();
    // Starts from the caller's block, so fields that have no counterpart in the port settings keep
    // the values they came with.
    DCB result = *dcb;
    result.DCBlength = sizeof(DCB);
    result.BaudRate = s.BaudRate;
    result.ByteSize = s.ByteSize;
    // Indexed by the number of the enum value, so this array and the one for stop bits must follow
    // the order of their enums.
    static const BYTE parities[] = {NOPARITY, ODDPARITY, EVENPARITY, MARKPARITY, SPACEPARITY};
    result.Parity = parities[static_cast<int>(s.Parity)];
    static const BYTE stops[] = {ONESTOPBIT, ONE5STOPBITS, TWOSTOPBITS};
    result.StopBits = stops[static_cast<int>(s.StopBits)];
    result.fBinary = 1;
    result.fParity = s.ParityCheck ? 1 : 0;
    result.fOutxCtsFlow = s.CtsFlow ? 1 : 0;
    result.fOutX = s.XonXoffOut ? 1 : 0;
    result.fInX = s.XonXoffIn ? 1 : 0;
    result.fDtrControl = static_cast<DWORD>(s.DtrControl);
    result.fRtsControl = static_cast<DWORD>(s.RtsControl);
    *dcb = result;
    return Succeed();
}

BOOL SetCommState(HANDLE file, LPDCB dcb)
{
    auto port = PortOf(file);
    if (!port)
        return FALSE;
    if (!dcb)
        return Fail(EINVAL, "No device control block given");
    // Checked before the casts below, which would accept any number. Baud rate and byte size are
    // not checked here but passed to SetSettings(), whose ESerialError becomes a FALSE result.
    if (dcb->Parity > SPACEPARITY || dcb->StopBits > TWOSTOPBITS)
        return Fail(EINVAL, "Invalid parity or stop bits for serial port " + port->GetPortName());
    TSerialSettings s;
    s.BaudRate = dcb->BaudRate;
    s.ByteSize = dcb->ByteSize;
    s.Parity = static_cast<TSerialParity>(dcb->Parity);
    s.StopBits = static_cast<TSerialStopBits>(dcb->StopBits);
    s.ParityCheck = dcb->fParity != 0;
    s.CtsFlow = dcb->fOutxCtsFlow != 0;
    s.XonXoffOut = dcb->fOutX != 0;
    s.XonXoffIn = dcb->fInX != 0;
    // The line has no DTR/DSR handshake on Linux; a handshake request keeps DTR on.
    s.DtrControl = static_cast<TSerialDtrControl>(dcb->fDtrControl == 3 ? 1 : dcb->fDtrControl);
    s.RtsControl = static_cast<TSerialRtsControl>(dcb->fRtsControl);
    try {
        port->SetSettings(s);
    } catch (const ESerialError& e) {
        return FailWith(e);
    }
    return Succeed();
}

BOOL GetCommTimeouts(HANDLE file, LPCOMMTIMEOUTS timeouts)
{
    auto port = PortOf(file);
    if (!port)
        return FALSE;
    if (!timeouts)
        return Fail(EINVAL, "No time-outs given");
    TSerialTimeouts t = port->GetTimeouts();
    timeouts->ReadIntervalTimeout = t.ReadIntervalTimeout;
    timeouts->ReadTotalTimeoutMultiplier = t.ReadTotalTimeoutMultiplier;
    timeouts->ReadTotalTimeoutConstant = t.ReadTotalTimeoutConstant;
    timeouts->WriteTotalTimeoutMultiplier = t.WriteTotalTimeoutMultiplier;
    timeouts->WriteTotalTimeoutConstant = t.WriteTotalTimeoutConstant;
    return Succeed();
}

BOOL SetCommTimeouts(HANDLE file, LPCOMMTIMEOUTS timeouts)
{
    auto port = PortOf(file);
    if (!port)
        return FALSE;
    if (!timeouts)
        return Fail(EINVAL, "No time-outs given");
    // The values are matched by position, so their order must stay that of the members of
    // TSerialTimeouts.
    port->SetTimeouts(TSerialTimeouts{timeouts->ReadIntervalTimeout, timeouts->ReadTotalTimeoutMultiplier,
                                      timeouts->ReadTotalTimeoutConstant, timeouts->WriteTotalTimeoutMultiplier,
                                      timeouts->WriteTotalTimeoutConstant});
    return Succeed();
}

BOOL SetCommMask(HANDLE file, DWORD eventMask)
{
    // Looks the handle up itself instead of using PortOf(), which only hands out copies; the mask
    // has to be changed in the table entry, under the lock.
    std::lock_guard<std::mutex> guard(TableLock());
    auto it = Table().find(file);
    if (it == Table().end())
        return Fail(EBADF, "The handle is not an open serial port");
    it->second.EventMask = eventMask;
    return Succeed();
}

BOOL GetCommMask(HANDLE file, LPDWORD eventMask)
{
    DWORD mask = 0;
    auto port = PortOf(file, &mask);
    if (!port)
        return FALSE;
    if (!eventMask)
        return Fail(EINVAL, "No event mask given");
    *eventMask = mask;
    return Succeed();
}

BOOL PurgeComm(HANDLE file, DWORD flags)
{
    auto port = PortOf(file);
    if (!port)
        return FALSE;
    // Any unknown bit refuses the whole call before something is cancelled or cleared.
    if (flags & ~(PURGE_TXABORT | PURGE_RXABORT | PURGE_TXCLEAR | PURGE_RXCLEAR))
        return Fail(EINVAL, "Invalid purge flags");
    try {
        // Either abort flag leads to the same CancelIo(), which takes no direction. It comes
        // before the clearing, and a call with abort flags only still reaches Purge(), with both
        // arguments false.
        if (flags & (PURGE_TXABORT | PURGE_RXABORT))
            port->CancelIo();
        port->Purge((flags & PURGE_RXCLEAR) != 0, (flags & PURGE_TXCLEAR) != 0);
    } catch (const ESerialError& e) {
        return FailWith(e);
    }
    return Succeed();
}

BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD bytesToRead, LPDWORD bytesRead, LPVOID overlapped)
{
    if (overlapped) {
        if (bytesRead)
            *bytesRead = 0;
        // The handle is checked first, so a bad one gives EBADF and only an open one gives
        // ENOTSUP.
        if (!PortOf(file))
            return FALSE;
        return Fail(ENOTSUP, "Overlapped reads are not supported on serial ports");
    }
    // The null becomes an empty function, so the port gets no callback for how much is still to be
    // read.
    return ReadFileUntil(file, buffer, bytesToRead, bytesRead, nullptr);
}

BOOL ReadFileUntil(HANDLE file, LPVOID buffer, DWORD bytesToRead, LPDWORD bytesRead,
                   const std::function<int(const unsigned char* bytes, int count)>& remaining)
{
    // Zeroed before any check, so every failure below leaves a count of 0 and not an old value.
    if (bytesRead)
        *bytesRead = 0;
    auto port = PortOf(file);
    if (!port)
        return FALSE;
    if (!buffer && bytesToRead > 0)
        return Fail(EINVAL, "No read buffer given");
    try {
        // The port counts in int, so larger requests are cut: 3000000000 becomes 2147483647
        // instead of a negative number. The caller must go by bytesRead.
        int count = static_cast<int>(std::min<DWORD>(bytesToRead, 0x7FFFFFFF));
        int n = port->Read(buffer, count, remaining);
        if (bytesRead)
            *bytesRead = static_cast<DWORD>(n);
    } catch (const ESerialError& e) {
        return FailWith(e);
    }
    return Succeed();
}

BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD bytesToWrite, LPDWORD bytesWritten, LPVOID overlapped)
{
    if (bytesWritten)
        *bytesWritten = 0;
    auto port = PortOf(file);
    if (!port)
        return FALSE;
    // Tested after the handle, as in ReadFile(), so a bad handle is reported before the
    // unsupported mode.
    if (overlapped)
        return Fail(ENOTSUP, "Overlapped writes are not supported on serial ports");
    if (!buffer && bytesToWrite > 0)
        return Fail(EINVAL, "No write buffer given");
    try {
        int count = static_cast<int>(std::min<DWORD>(bytesToWrite, 0x7FFFFFFF));
        int n = port->Write(buffer, count);
        if (bytesWritten)
            *bytesWritten = static_cast<DWORD>(n);
    } catch (const ESerialError& e) {
        return FailWith(e);
    }
    return Succeed();
}

// Works on the port object already in the table, so the handle and its event mask stay the same.
BOOL ReopenComm(HANDLE file)
{
    auto port = PortOf(file);
    if (!port)
        return FALSE;
    try {
        port->Reopen();
    } catch (const ESerialError& e) {
        return FailWith(e);
    } catch (const Exception& e) {
        return Fail(EIO, e.Message());
    }
    return Succeed();
}

BOOL CancelIo(HANDLE file)
{
    auto port = PortOf(file);
    if (!port)
        return FALSE;
    // Can reach a read or write running in another thread, because such a call holds only its
    // reference and not the table lock.
    port->CancelIo();
    return Succeed();
}

BOOL CloseHandle(HANDLE object)
{
    std::shared_ptr<TSerialPort> port;
    {
        std::lock_guard<std::mutex> guard(TableLock());
        auto it = Table().find(object);
        if (it == Table().end())
            return Fail(EBADF, "The handle is not open");
        // Taken out before the erase, so the last reference cannot go while the table is locked.
        // Once the entry is gone, new calls with this handle fail with EBADF.
        port = std::move(it->second.Port);
        Table().erase(it);
    }
    // A call still running on the port holds its own reference; it returns at once and the port
    // closes when the last reference goes.
    port->CancelIo();
    return Succeed();
}

// The text for the calling thread's latest call here: empty after a success, and unchanged by
// reading it.
AnsiString CommErrorText()
{
    return LastErrorText;
}
