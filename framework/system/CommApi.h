// The platform's serial communication calls, as the bus worker and the link settings use them:
// CreateFile on a port name, the device control block, comm time-outs, purge, read, write, close.
// A HANDLE is an id in a handle table (0 and INVALID_HANDLE_VALUE are never issued), backed by a
// TSerialPort. Calls report failure by their result, never by an exception: GetLastError() (SysUtils)
// then gives the OS error number and CommErrorText() the whole reason.
#pragma once

#include "framework/core/SysUtils.h"
#include "framework/system/Win32Base.h"

#include <functional>

inline constexpr DWORD PURGE_TXABORT = 0x0001;
inline constexpr DWORD PURGE_RXABORT = 0x0002;
inline constexpr DWORD PURGE_TXCLEAR = 0x0004;
inline constexpr DWORD PURGE_RXCLEAR = 0x0008;

inline constexpr DWORD EV_RXCHAR = 0x0001;
inline constexpr DWORD EV_TXEMPTY = 0x0004;

inline constexpr DWORD DTR_CONTROL_DISABLE = 0;
inline constexpr DWORD DTR_CONTROL_ENABLE = 1;
inline constexpr DWORD DTR_CONTROL_HANDSHAKE = 2;
inline constexpr DWORD RTS_CONTROL_DISABLE = 0;
inline constexpr DWORD RTS_CONTROL_ENABLE = 1;
inline constexpr DWORD RTS_CONTROL_HANDSHAKE = 2;
inline constexpr DWORD RTS_CONTROL_TOGGLE = 3;

inline constexpr BYTE NOPARITY = 0;
inline constexpr BYTE ODDPARITY = 1;
inline constexpr BYTE EVENPARITY = 2;
inline constexpr BYTE MARKPARITY = 3;
inline constexpr BYTE SPACEPARITY = 4;
inline constexpr BYTE ONESTOPBIT = 0;
inline constexpr BYTE ONE5STOPBITS = 1;
inline constexpr BYTE TWOSTOPBITS = 2;

// The device control block. fOutxDsrFlow, fDsrSensitivity, fTXContinueOnXoff, fErrorChar, fNull and
// fAbortOnError are kept as given; Linux serial drivers have no counterpart for them.
struct DCB {
    DWORD DCBlength = sizeof(DCB);
    DWORD BaudRate = 0;
    DWORD fBinary : 1;
    DWORD fParity : 1;
    DWORD fOutxCtsFlow : 1;
    DWORD fOutxDsrFlow : 1;
    DWORD fDtrControl : 2;
    DWORD fDsrSensitivity : 1;
    DWORD fTXContinueOnXoff : 1;
    DWORD fOutX : 1;
    DWORD fInX : 1;
    DWORD fErrorChar : 1;
    DWORD fNull : 1;
    DWORD fRtsControl : 2;
    DWORD fAbortOnError : 1;
    DWORD fDummy2 : 17;
    WORD wReserved = 0;
    WORD XonLim = 0;
    WORD XoffLim = 0;
    BYTE ByteSize = 8;
    BYTE Parity = NOPARITY;
    BYTE StopBits = ONESTOPBIT;
    char XonChar = 0x11;
    char XoffChar = 0x13;
    char ErrorChar = 0;
    char EofChar = 0;
    char EvtChar = 0;
    WORD wReserved1 = 0;

    DCB()
        : fBinary(1), fParity(0), fOutxCtsFlow(0), fOutxDsrFlow(0), fDtrControl(0), fDsrSensitivity(0),
          fTXContinueOnXoff(0), fOutX(0), fInX(0), fErrorChar(0), fNull(0), fRtsControl(0), fAbortOnError(0),
          fDummy2(0)
    {
    }
};
using LPDCB = DCB*;

struct COMMTIMEOUTS {
    DWORD ReadIntervalTimeout = 0;
    DWORD ReadTotalTimeoutMultiplier = 0;
    DWORD ReadTotalTimeoutConstant = 0;
    DWORD WriteTotalTimeoutMultiplier = 0;
    DWORD WriteTotalTimeoutConstant = 0;
};
using LPCOMMTIMEOUTS = COMMTIMEOUTS*;

// Opens a serial port by name ("COM3" is /dev/ttyS2, "/dev/ttyUSB0" a device path) for exclusive use.
// Only serial ports are served: access must include read and write, creation OPEN_EXISTING, and the
// security, template and flags arguments are ignored. Failure: INVALID_HANDLE_VALUE.
HANDLE CreateFile(LPCSTR fileName, DWORD desiredAccess, DWORD shareMode, LPVOID securityAttributes,
                  DWORD creationDisposition, DWORD flagsAndAttributes, HANDLE templateFile);
BOOL GetCommState(HANDLE file, LPDCB dcb);
BOOL SetCommState(HANDLE file, LPDCB dcb);
BOOL GetCommTimeouts(HANDLE file, LPCOMMTIMEOUTS timeouts);
BOOL SetCommTimeouts(HANDLE file, LPCOMMTIMEOUTS timeouts);
BOOL SetCommMask(HANDLE file, DWORD eventMask);
BOOL GetCommMask(HANDLE file, LPDWORD eventMask);
// PURGE_RXCLEAR/PURGE_TXCLEAR discard buffered bytes; PURGE_RXABORT/PURGE_TXABORT act as CancelIo.
BOOL PurgeComm(HANDLE file, DWORD flags);
// overlapped must be null. A read returns TRUE with *bytesRead 0 when the time-outs passed in silence.
BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD bytesToRead, LPDWORD bytesRead, LPVOID overlapped);
// ReadFile that also returns as soon as remaining(bytes so far, their number) is 0: a reader that
// knows where its messages end need not wait for the interval of silence. A positive result is the
// number of bytes the message is expected to still need; the read lets them come before it looks again.
// Right after a write it is asked once with no bytes: a result above 1 is the whole message's expected
// length, and the read sleeps until the line, answering as quickly as it lately did, would have brought it.
BOOL ReadFileUntil(HANDLE file, LPVOID buffer, DWORD bytesToRead, LPDWORD bytesRead,
                   const std::function<int(const unsigned char* bytes, int count)>& remaining);
BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD bytesToWrite, LPDWORD bytesWritten, LPVOID overlapped);
// Opens the handle's port again by its name, with the settings and time-outs last set (TSerialPort::
// Reopen): a device that went away and came back under the same name (a USB adapter put back) is
// used again under the same handle. The caller must be the one thread calling on the handle apart
// from CancelIo. Failure leaves the port closed (every call but this one fails) until a later call
// succeeds.
BOOL ReopenComm(HANDLE file);
// Ends a read or write in progress on the handle (from any thread); when none is in progress, the next
// one returns at once with what is there, so a thread stopping the bus never waits out a time-out.
BOOL CancelIo(HANDLE file);
// Removes the handle at once; a read or write another thread has in progress on it is ended, and the
// device is closed when that call returns, so its descriptor is never reused under a running call.
// Closing an unknown or already closed handle fails (EBADF) and does no harm.
BOOL CloseHandle(HANDLE object);

// The reason of the calling thread's last failed call above, with the port and the OS text
// ("Cannot open serial port COM3 (/dev/ttyS2): No such file or directory"); empty after a success.
AnsiString CommErrorText();
