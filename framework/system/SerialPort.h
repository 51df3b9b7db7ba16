// The serial line: a tty device opened by its port name, configured for the controller bus, and read
// with the comm time-out model of the platform the application was written for (an interval between
// bytes, a total time-out per call), which termios cannot express, so it is emulated with poll().
#pragma once

#include "framework/core/SysUtils.h"

#include <functional>
#include <memory>

// A failed serial operation. The message names the port and the OS reason; ErrorCode() is the OS
// error number (errno), 0 when the failure is not an OS error (an unsupported setting).
class ESerialError : public EInOutError {
public:
    ESerialError(const AnsiString& message, int errorCode) : EInOutError(message), FErrorCode(errorCode) {}
    int ErrorCode() const { return FErrorCode; }

private:
    int FErrorCode = 0;
};

enum class TSerialParity { None, Odd, Even, Mark, Space };
enum class TSerialStopBits { One, OneAndHalf, Two };
enum class TSerialDtrControl { Disable, Enable, Handshake };
enum class TSerialRtsControl { Disable, Enable, Handshake, Toggle };

// Line settings. Reading them back gives what was last set, not what the driver reports: a
// pseudo-terminal accepts 7 data bits and parity but reports 8 bits without parity afterwards.
struct TSerialSettings {
    DWORD BaudRate = 9600;
    Byte ByteSize = 8;                      // 5 to 8
    TSerialParity Parity = TSerialParity::None;
    TSerialStopBits StopBits = TSerialStopBits::One;
    bool ParityCheck = false;               // received bytes with a parity error are read as NUL
    bool CtsFlow = false;                   // hardware flow control (RTS/CTS)
    bool XonXoffOut = false;
    bool XonXoffIn = false;
    TSerialDtrControl DtrControl = TSerialDtrControl::Disable;
    // Toggle is the RS-485 direction control; it is asked of the driver and silently left out where the
    // driver has no RS-485 mode (pseudo-terminals, most on-board ports). Auto-direction adapters need nothing.
    TSerialRtsControl RtsControl = TSerialRtsControl::Enable;
};

// Time-outs in milliseconds, with the meaning of the platform's comm time-outs:
// - a read returns when the count has arrived, or ReadIntervalTimeout (0: unused) after the last byte
//   received once at least one has come, or when the total time-out
//   ReadTotalTimeoutMultiplier * count + ReadTotalTimeoutConstant (both 0: none) has passed;
// - ReadIntervalTimeout = MAXDWORD with both totals 0 returns at once with what has arrived;
// - ReadIntervalTimeout and ReadTotalTimeoutMultiplier = MAXDWORD with a constant between 0 and MAXDWORD
//   returns at once when bytes are there, else with the first byte or after the constant;
// - a write gives up after WriteTotalTimeoutMultiplier * count + WriteTotalTimeoutConstant (both 0: never).
struct TSerialTimeouts {
    DWORD ReadIntervalTimeout = 0;
    DWORD ReadTotalTimeoutMultiplier = 0;
    DWORD ReadTotalTimeoutConstant = 0;
    DWORD WriteTotalTimeoutMultiplier = 0;
    DWORD WriteTotalTimeoutConstant = 0;
};

inline constexpr DWORD SerialMaxTimeout = 0xFFFFFFFFu;

// Threads: one thread may read while another writes, purges, changes settings or time-outs, or calls
// CancelIo. Open and Close need every other call to have returned (CloseHandle in CommApi sees to it).
class TSerialPort {
public:
    TSerialPort();
    ~TSerialPort();
    TSerialPort(const TSerialPort&) = delete;
    TSerialPort& operator=(const TSerialPort&) = delete;

    // "COMn" (any case) is /dev/ttyS(n-1); a name that starts with "/" is a device path; any other
    // name is taken as a device under /dev ("ttyUSB0"). Raises EConvertError for "COM0" or "COMx".
    static AnsiString DevicePathFor(const AnsiString& portName);

    // Opens the port for exclusive use, raw, with the driver's current settings read as the starting
    // point. Raises ESerialError (missing device, no permission, in use, not a serial device).
    void Open(const AnsiString& portName);
    void Close();
    // Opens the port again by the name it was last opened with and gives it the settings and time-outs
    // last set: the device behind the name may be a new one (a USB adapter pulled out and put back),
    // while the old one fails every call for good. The old device is let go first, so the same one,
    // still there, is taken again. Raises ESerialError when the device cannot be opened or set; the
    // port is then closed and keeps what it is to be given for the next Reopen. Open's thread rule.
    void Reopen();
    bool IsOpen() const;
    AnsiString GetPortName() const;
    AnsiString GetDevicePath() const;

    // Applies the settings; raises ESerialError for a setting the driver refuses (an unsupported speed)
    // or that is out of range. Every rate, standard or not, is set through the arbitrary-rate interface.
    void SetSettings(const TSerialSettings& settings);
    TSerialSettings GetSettings() const;
    void SetTimeouts(const TSerialTimeouts& timeouts);
    TSerialTimeouts GetTimeouts() const;

    // Discards what was received and not yet read, and/or what was written and not yet sent.
    void Purge(bool receive, bool transmit);
    // Reads up to count bytes under the time-outs; returns the number read (0 when none came).
    int Read(void* buffer, int count);
    // The same read, which also ends as soon as remaining(bytes so far, their number) says they make a
    // whole message (0), so a reader that knows its frames does not wait out the silence that ends a
    // read. A positive result is the number of bytes the message is expected to still need: the port
    // lets them arrive at the line's speed before it looks again, rather than wake for every byte (so
    // a result larger than what comes delays the end of the read by the surplus). Right after a write
    // it is asked once with no bytes: a result above 1 is the length of the message on its way, and the
    // port, which learns how soon the line starts to answer a write, sleeps until all of it should be
    // there before it first looks.
    using TReadRemaining = std::function<int(const unsigned char* bytes, int count)>;
    int Read(void* buffer, int count, const TReadRemaining& remaining);
    // Writes under the write time-out; returns the number of bytes handed to the driver.
    int Write(const void* buffer, int count);

    // Ends the read or write in progress at once (it returns what it has). Safe from any thread; when
    // no call is in progress, the next one of the thread that made the last call returns at once
    // instead, so a shutdown never waits a time-out. A call of any other thread finds no cancel: one
    // meant for a thread that made no further call (a worker that ended) dies with it.
    void CancelIo();

private:
    struct TImpl;
    std::unique_ptr<TImpl> FImpl;
};
