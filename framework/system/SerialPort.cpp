// The serial line on a tty: termios2 with an arbitrary rate (the bus runs at 14400 baud, which has no
// standard speed constant), the modem lines, and the comm time-out model emulated with poll().
// <termios.h> cannot be included together with the kernel's termios2 definitions, so this unit uses
// the kernel interface alone.

#include "framework/system/SerialPort.h"
#include "framework/system/LinkIo.h"

#include <asm/termbits.h>
#include <cerrno>
#include <fcntl.h>
#include <linux/serial.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <mutex>

namespace {

[[noreturn]] void RaiseOsError(const AnsiString& what, const AnsiString& port, int code)
{
    throw ESerialError(what + " " + port + ": " + LinkIo::ErrorText(code), code);
}

} // namespace

struct TSerialPort::TImpl {
    int Fd = -1;
    AnsiString PortName;
    AnsiString DevicePath;
    // Settings and time-outs may be changed from one thread while another reads or writes.
    mutable std::mutex ConfigLock;
    TSerialSettings Settings;
    TSerialTimeouts Timeouts;
    LinkIo::TWakeEvent Cancel;
    // Whom a cancel is meant for: the thread in a call on the port, or when none is, the thread that
    // made the last call (0: no call was made yet, so the first caller takes it). A cancel left for a
    // thread that makes no further call (a worker that ended) is dropped by the next caller, so it
    // never ends a call of a thread it was not meant for.
    std::atomic<UInt64> LastCaller{0};
    std::atomic<UInt64> CancelFor{0};

    // At the start of a read or write: true when a cancel waits for this thread (and is taken).
    bool TakeCancel()
    {
        const UInt64 me = CallerSerial();
        LastCaller.store(me);
        if (!Cancel.IsSignalled())
            return false;
        Cancel.Clear();
        const UInt64 target = CancelFor.load();
        return target == 0 || target == me;
    }

    static UInt64 CallerSerial()
    {
        static std::atomic<UInt64> next{1};
        thread_local const UInt64 serial = next.fetch_add(1);
        return serial;
    }
    // The last call on the port was a write: the answer to it cannot be there yet, so the next read
    // waits before it looks. Used by the one thread that reads and writes.
    bool Written = false;
    Int64 WrittenAtUs = 0;

    // How long the line takes to start answering: the microseconds from the end of a write to the
    // first byte of the answer, as seen by the latest reads that waited for it on the line. A read that
    // knows the length of the message it waits for sleeps through the shortest of them and the message
    // at once, instead of waking for the first byte and again for the rest. Every so many such reads
    // one waits for the first byte again, so a line that became quicker is noticed.
    static constexpr int DelaysKept = 8;
    static constexpr int PlannedReadsBetweenLooks = 32;
    // Set when the line's settings change (from any thread): the reading thread starts learning anew.
    std::atomic<bool> DelaysStale{false};
    Int64 AnswerDelays[DelaysKept] = {};
    int DelayCount = 0;
    int DelayNext = 0;
    int PlannedReads = 0;

    void ForgetAnswerDelays()
    {
        DelayCount = 0;
        DelayNext = 0;
        PlannedReads = 0;
    }

    void NoteAnswerDelay(Int64 us)
    {
        if (DelaysStale.exchange(false))
            ForgetAnswerDelays();
        AnswerDelays[DelayNext] = us;
        DelayNext = (DelayNext + 1) % DelaysKept;
        DelayCount = std::min(DelayCount + 1, DelaysKept);
    }

    // The shortest delay seen lately, or -1 when the next read should look for itself.
    Int64 PlannedAnswerDelay()
    {
        if (DelaysStale.exchange(false))
            ForgetAnswerDelays();
        if (DelayCount == 0 || PlannedReads >= PlannedReadsBetweenLooks) {
            PlannedReads = 0;
            return -1;
        }
        ++PlannedReads;
        return *std::min_element(AnswerDelays, AnswerDelays + DelayCount);
    }

    AnsiString Describe() const
    {
        return PortName == DevicePath ? PortName : PortName + " (" + DevicePath + ")";
    }

    void RequireOpen() const
    {
        if (Fd < 0)
            throw ESerialError("The serial port is not open", EBADF);
    }
};

TSerialPort::TSerialPort() : FImpl(std::make_unique<TImpl>()) {}

TSerialPort::~TSerialPort()
{
    Close();
}

AnsiString TSerialPort::DevicePathFor(const AnsiString& portName)
{
    if (!portName.empty() && portName[0] == '/')
        return portName;
    if (portName.size() >= 3 && SameText(portName.substr(0, 3), "COM")) {
        AnsiString digits = portName.substr(3);
        // Some callers write the device form "COM3:"; the colon is not part of the number.
        if (!digits.empty() && digits.back() == ':')
            digits.pop_back();
        bool allDigits = !digits.empty() && digits.size() <= 4 &&
                         std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
        int number = allDigits ? std::stoi(digits) : 0;
        if (number < 1)
            throw EConvertError("\"" + portName + "\" is not a valid serial port name");
        return "/dev/ttyS" + std::to_string(number - 1);
    }
    if (portName.empty())
        throw EConvertError("No serial port name given");
    return "/dev/" + portName;
}

void TSerialPort::Open(const AnsiString& portName)
{
    Close();
    AnsiString path;
    try {
        path = DevicePathFor(portName);
    } catch (const EConvertError& e) {
        throw ESerialError(e.Message(), EINVAL);
    }
    int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        RaiseOsError("Cannot open serial port", portName == path ? path : portName + " (" + path + ")", errno);
    auto fail = [&](const AnsiString& what, int code) {
        ::close(fd);
        RaiseOsError(what, portName == path ? path : portName + " (" + path + ")", code);
    };
    if (!::isatty(fd))
        fail("Not a serial device:", ENOTTY);
    // Opened without sharing: a second open of the same port, from this or another program, is refused.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0)
        fail("Serial port is in use by another program:", errno == EWOULDBLOCK ? EBUSY : errno);

    termios2 tio{};
    if (::ioctl(fd, TCGETS2, &tio) != 0)
        fail("Cannot read the settings of serial port", errno);

    FImpl->Fd = fd;
    FImpl->PortName = portName;
    FImpl->DevicePath = path;
    FImpl->Cancel.Clear();
    FImpl->LastCaller = 0;
    FImpl->CancelFor = 0;
    FImpl->Written = false;
    FImpl->ForgetAnswerDelays();

    // Start from what the driver reports, so reading the settings before setting them works.
    TSerialSettings current;
    current.BaudRate = tio.c_ospeed;
    switch (tio.c_cflag & CSIZE) {
    case CS5: current.ByteSize = 5; break;
    case CS6: current.ByteSize = 6; break;
    case CS7: current.ByteSize = 7; break;
    default: current.ByteSize = 8; break;
    }
    if (tio.c_cflag & PARENB) {
        if (tio.c_cflag & CMSPAR)
            current.Parity = (tio.c_cflag & PARODD) ? TSerialParity::Mark : TSerialParity::Space;
        else
            current.Parity = (tio.c_cflag & PARODD) ? TSerialParity::Odd : TSerialParity::Even;
    }
    current.StopBits = (tio.c_cflag & CSTOPB) ? TSerialStopBits::Two : TSerialStopBits::One;
    current.ParityCheck = (tio.c_iflag & INPCK) != 0;
    current.CtsFlow = (tio.c_cflag & CRTSCTS) != 0;
    current.XonXoffOut = (tio.c_iflag & IXON) != 0;
    current.XonXoffIn = (tio.c_iflag & IXOFF) != 0;
    int lines = 0;
    if (::ioctl(fd, TIOCMGET, &lines) == 0) {
        current.DtrControl = (lines & TIOCM_DTR) ? TSerialDtrControl::Enable : TSerialDtrControl::Disable;
        current.RtsControl = (lines & TIOCM_RTS) ? TSerialRtsControl::Enable : TSerialRtsControl::Disable;
    }
    {
        std::lock_guard<std::mutex> guard(FImpl->ConfigLock);
        FImpl->Settings = current;
        FImpl->Timeouts = TSerialTimeouts{};
    }

    // Raw from the start: no echo, no line editing, no character translation, reads never block.
    tio.c_iflag &= ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF | IXANY | IUCLC);
    tio.c_oflag &= ~OPOST;
    tio.c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    tio.c_cflag |= CREAD | CLOCAL;
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    if (::ioctl(fd, TCSETS2, &tio) != 0) {
        int code = errno;
        Close();
        RaiseOsError("Cannot set raw mode on serial port", portName, code);
    }
}

void TSerialPort::Close()
{
    if (FImpl->Fd >= 0) {
        ::flock(FImpl->Fd, LOCK_UN);
        ::close(FImpl->Fd);
        FImpl->Fd = -1;
    }
}

void TSerialPort::Reopen()
{
    const AnsiString portName = FImpl->PortName;
    if (portName.empty())
        throw ESerialError("The serial port was never opened", EBADF);
    const TSerialSettings settings = GetSettings();
    const TSerialTimeouts timeouts = GetTimeouts();
    // A cancel meant for a call of the reading thread still ends it on the new device.
    const bool cancelled = FImpl->Cancel.IsSignalled();
    const UInt64 cancelFor = FImpl->CancelFor.load();
    try {
        Open(portName);
        SetSettings(settings);
        SetTimeouts(timeouts);
        if (cancelled) {
            FImpl->CancelFor.store(cancelFor);
            FImpl->Cancel.Signal();
        }
    } catch (...) {
        Close();
        // Open read the new device's own settings: the next attempt gives the line's again.
        std::lock_guard<std::mutex> guard(FImpl->ConfigLock);
        FImpl->Settings = settings;
        FImpl->Timeouts = timeouts;
        throw;
    }
}

bool TSerialPort::IsOpen() const
{
    return FImpl->Fd >= 0;
}

AnsiString TSerialPort::GetPortName() const
{
    return FImpl->PortName;
}

AnsiString TSerialPort::GetDevicePath() const
{
    return FImpl->DevicePath;
}

void TSerialPort::SetSettings(const TSerialSettings& settings)
{
    FImpl->RequireOpen();
    const AnsiString port = FImpl->Describe();
    if (settings.BaudRate == 0)
        throw ESerialError("Baud rate 0 is not valid for serial port " + port, EINVAL);
    if (settings.ByteSize < 5 || settings.ByteSize > 8)
        throw ESerialError(IntToStr(settings.ByteSize) + " data bits are not valid for serial port " + port, EINVAL);
    if (settings.StopBits == TSerialStopBits::OneAndHalf && settings.ByteSize != 5)
        throw ESerialError("1.5 stop bits need 5 data bits on serial port " + port, EINVAL);

    termios2 tio{};
    if (::ioctl(FImpl->Fd, TCGETS2, &tio) != 0)
        RaiseOsError("Cannot read the settings of serial port", port, errno);
    tio.c_cflag &= ~(CBAUD | CIBAUD | CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS);
    tio.c_cflag |= BOTHER | CREAD | CLOCAL;
    tio.c_ispeed = settings.BaudRate;
    tio.c_ospeed = settings.BaudRate;
    static const tcflag_t sizes[] = {CS5, CS6, CS7, CS8};
    tio.c_cflag |= sizes[settings.ByteSize - 5];
    switch (settings.Parity) {
    case TSerialParity::None: break;
    case TSerialParity::Odd: tio.c_cflag |= PARENB | PARODD; break;
    case TSerialParity::Even: tio.c_cflag |= PARENB; break;
    case TSerialParity::Mark: tio.c_cflag |= PARENB | PARODD | CMSPAR; break;
    case TSerialParity::Space: tio.c_cflag |= PARENB | CMSPAR; break;
    }
    if (settings.StopBits != TSerialStopBits::One)
        tio.c_cflag |= CSTOPB;
    if (settings.CtsFlow || settings.RtsControl == TSerialRtsControl::Handshake)
        tio.c_cflag |= CRTSCTS;
    tio.c_iflag &= ~(INPCK | IGNPAR | IXON | IXOFF);
    if (settings.ParityCheck && settings.Parity != TSerialParity::None)
        tio.c_iflag |= INPCK;
    if (settings.XonXoffOut)
        tio.c_iflag |= IXON;
    if (settings.XonXoffIn)
        tio.c_iflag |= IXOFF;
    if (::ioctl(FImpl->Fd, TCSETS2, &tio) != 0) {
        int code = errno;
        throw ESerialError("Serial port " + port + " does not accept " + std::to_string(settings.BaudRate) +
                               " baud with these line settings: " + LinkIo::ErrorText(code),
                           code);
    }
    // The driver may round a rate it cannot make; a rate it silently replaced is an unsupported speed.
    // Only the rate is checked: a pseudo-terminal reports 8 data bits and no parity whatever was set.
    termios2 check{};
    if (::ioctl(FImpl->Fd, TCGETS2, &check) == 0 && (check.c_cflag & CBAUD) == BOTHER && check.c_ospeed != 0) {
        double ratio = static_cast<double>(check.c_ospeed) / settings.BaudRate;
        if (ratio < 0.97 || ratio > 1.03)
            throw ESerialError("Serial port " + port + " does not support " + std::to_string(settings.BaudRate) +
                                   " baud (the driver set " + std::to_string(check.c_ospeed) + ")",
                               EINVAL);
    }

    // Modem lines: DTR and RTS are driven only where the driver has them; a pseudo-terminal has none.
    int dtr = TIOCM_DTR;
    bool dtrOn = settings.DtrControl != TSerialDtrControl::Disable;
    ::ioctl(FImpl->Fd, dtrOn ? TIOCMBIS : TIOCMBIC, &dtr);
    if (settings.RtsControl == TSerialRtsControl::Enable || settings.RtsControl == TSerialRtsControl::Disable) {
        int rts = TIOCM_RTS;
        ::ioctl(FImpl->Fd, settings.RtsControl == TSerialRtsControl::Enable ? TIOCMBIS : TIOCMBIC, &rts);
    }
    serial_rs485 rs485{};
    if (::ioctl(FImpl->Fd, TIOCGRS485, &rs485) == 0) {
        bool wanted = settings.RtsControl == TSerialRtsControl::Toggle;
        if (wanted != ((rs485.flags & SER_RS485_ENABLED) != 0)) {
            if (wanted)
                rs485.flags |= SER_RS485_ENABLED | SER_RS485_RTS_ON_SEND;
            else
                rs485.flags &= ~SER_RS485_ENABLED;
            ::ioctl(FImpl->Fd, TIOCSRS485, &rs485);
        }
    }
    std::lock_guard<std::mutex> guard(FImpl->ConfigLock);
    FImpl->Settings = settings;
    FImpl->DelaysStale = true;
}

TSerialSettings TSerialPort::GetSettings() const
{
    std::lock_guard<std::mutex> guard(FImpl->ConfigLock);
    return FImpl->Settings;
}

void TSerialPort::SetTimeouts(const TSerialTimeouts& timeouts)
{
    std::lock_guard<std::mutex> guard(FImpl->ConfigLock);
    FImpl->Timeouts = timeouts;
}

TSerialTimeouts TSerialPort::GetTimeouts() const
{
    std::lock_guard<std::mutex> guard(FImpl->ConfigLock);
    return FImpl->Timeouts;
}

void TSerialPort::Purge(bool receive, bool transmit)
{
    FImpl->RequireOpen();
    if (!receive && !transmit)
        return;
    int which = receive && transmit ? TCIOFLUSH : receive ? TCIFLUSH : TCOFLUSH;
    if (::ioctl(FImpl->Fd, TCFLSH, which) != 0)
        RaiseOsError("Cannot purge serial port", FImpl->Describe(), errno);
}

int TSerialPort::Read(void* buffer, int count)
{
    return Read(buffer, count, TReadRemaining());
}

int TSerialPort::Read(void* buffer, int count, const TReadRemaining& remaining)
{
    FImpl->RequireOpen();
    if (FImpl->TakeCancel())
        return 0;
    if (count <= 0)
        return 0;
    // Right after a write the line has had no time to answer: the first look would find nothing, so
    // a read that waits, waits first (a byte that is there already ends that wait at once).
    bool look = !FImpl->Written;
    const Int64 writtenAtUs = FImpl->Written ? FImpl->WrittenAtUs : -1;
    FImpl->Written = false;
    const TSerialTimeouts t = GetTimeouts();
    auto* bytes = static_cast<unsigned char*>(buffer);
    int got = 0;
    auto RaiseDisconnected = [&](int code) {
        throw ESerialError("Serial port " + FImpl->Describe() + " was disconnected: " + LinkIo::ErrorText(code), code);
    };

    // Reads what is there without waiting; raises when the device went away.
    auto readAvailable = [&]() {
        for (;;) {
            ssize_t n = ::read(FImpl->Fd, bytes + got, static_cast<size_t>(count - got));
            if (n > 0) {
                got += static_cast<int>(n);
                return true;
            }
            // A raw tty with no minimum count answers 0 when nothing is there.
            if (n == 0 || (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)))
                return false;
            if (errno == EINTR)
                continue;
            RaiseDisconnected(errno);
        }
    };

    const bool intervalMax = t.ReadIntervalTimeout == SerialMaxTimeout;
    if (intervalMax && t.ReadTotalTimeoutMultiplier == 0 && t.ReadTotalTimeoutConstant == 0) {
        readAvailable();
        return got;
    }
    Int64 totalMs = -1;
    Int64 intervalMs = t.ReadIntervalTimeout;
    bool returnOnFirstByte = false;
    if (intervalMax && t.ReadTotalTimeoutMultiplier == SerialMaxTimeout && t.ReadTotalTimeoutConstant > 0 &&
        t.ReadTotalTimeoutConstant < SerialMaxTimeout) {
        totalMs = t.ReadTotalTimeoutConstant;
        intervalMs = 0;
        returnOnFirstByte = true;
    } else {
        if (intervalMax)
            intervalMs = 0;
        if (t.ReadTotalTimeoutMultiplier != 0 || t.ReadTotalTimeoutConstant != 0)
            totalMs = static_cast<Int64>(t.ReadTotalTimeoutMultiplier) * count + t.ReadTotalTimeoutConstant;
    }

    // The time one character takes on the line, in microseconds: start bit, data, parity, stop bits.
    Int64 characterUs = 0;
    {
        std::lock_guard<std::mutex> guard(FImpl->ConfigLock);
        const TSerialSettings& s = FImpl->Settings;
        if (s.BaudRate > 0) {
            const int bits = 1 + s.ByteSize + (s.Parity == TSerialParity::None ? 0 : 1) +
                             (s.StopBits == TSerialStopBits::One ? 1 : 2);
            characterUs = bits * Int64(1000000) / s.BaudRate;
        }
    }

    const Int64 start = LinkIo::NowMs();
    Int64 lastByteAt = start;
    // Right after a write, a reader that knows how long its message will be lets the port sleep until
    // the line, answering as quickly as it lately did, would have brought all of it.
    Int64 planUs = 0;
    if (writtenAtUs >= 0 && remaining && characterUs > 0) {
        const int expected = std::min(remaining(bytes, 0), count);
        if (expected > 1) {
            const Int64 delay = FImpl->PlannedAnswerDelay();
            if (delay >= 0)
                planUs = writtenAtUs + delay + (expected - 1) * characterUs - LinkIo::NowUs();
        }
    }
    // The last wait was for the line (not a sleep): bytes found now arrived just now.
    bool woken = false;
    while (got < count) {
        int missing = 0;
        const int before = got;
        if (look && readAvailable()) {
            lastByteAt = LinkIo::NowMs();
            if (before == 0 && woken && writtenAtUs >= 0)
                FImpl->NoteAnswerDelay(LinkIo::NowUs() - writtenAtUs);
            if (returnOnFirstByte || got >= count)
                break;
            if (remaining) {
                missing = std::min(remaining(bytes, got), count - got);
                if (missing <= 0)
                    break;
            }
        }
        look = true;
        // Whichever time-out is nearer ends the wait; none set (or no byte yet for the interval)
        // waits without limit.
        const Int64 now = LinkIo::NowMs();
        Int64 wait = -1;
        if (totalMs >= 0) {
            Int64 totalLeft = start + totalMs - now;
            if (totalLeft <= 0)
                break;
            wait = totalLeft;
        }
        if (intervalMs > 0 && got > 0) {
            Int64 intervalLeft = lastByteAt + intervalMs - now;
            if (intervalLeft <= 0)
                break;
            wait = wait < 0 ? intervalLeft : std::min(wait, intervalLeft);
        }
        // The rest of the message comes at the line's pace: the port sleeps while all but the last of
        // the missing characters arrive instead of waking for each, and half of the last one, then waits
        // for the rest on the line, so the read ends the moment the message is whole. (A sleep that ends
        // late, as it does on a busy machine, finds the message whole and saves that wait.)
        Int64 pauseUs = missing > 1 ? (missing - 1) * characterUs + characterUs / 2 : 0;
        if (got == 0 && planUs > 0)
            pauseUs = planUs;
        planUs = 0;
        if (pauseUs > 0 && (wait < 0 || pauseUs < wait * 1000)) {
            woken = false;
            if (LinkIo::Pause(FImpl->Cancel, pauseUs)) {
                FImpl->Cancel.Clear();
                break;
            }
            continue;
        }
        woken = true;
        auto result = LinkIo::WaitFd(FImpl->Fd, false, static_cast<int>(std::min<Int64>(wait, 0x7FFFFFFF)), &FImpl->Cancel);
        if (result == LinkIo::TWaitResult::Woken) {
            FImpl->Cancel.Clear();
            break;
        }
        if (result == LinkIo::TWaitResult::HangUp) {
            if (got > 0)
                break;
            RaiseDisconnected(EIO);
        }
    }
    return got;
}

int TSerialPort::Write(const void* buffer, int count)
{
    FImpl->RequireOpen();
    if (FImpl->TakeCancel())
        return 0;
    if (count <= 0)
        return 0;
    const TSerialTimeouts t = GetTimeouts();
    Int64 totalMs = -1;
    if (t.WriteTotalTimeoutMultiplier != 0 || t.WriteTotalTimeoutConstant != 0)
        totalMs = static_cast<Int64>(t.WriteTotalTimeoutMultiplier) * count + t.WriteTotalTimeoutConstant;
    const Int64 start = LinkIo::NowMs();
    const auto* bytes = static_cast<const unsigned char*>(buffer);
    int sent = 0;
    while (sent < count) {
        ssize_t n = ::write(FImpl->Fd, bytes + sent, static_cast<size_t>(count - sent));
        if (n > 0) {
            sent += static_cast<int>(n);
            FImpl->Written = true;
            FImpl->WrittenAtUs = LinkIo::NowUs();
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
            RaiseOsError("Cannot write to serial port", FImpl->Describe(), errno);
        Int64 wait = -1;
        if (totalMs >= 0) {
            wait = start + totalMs - LinkIo::NowMs();
            if (wait <= 0)
                break;
        }
        auto result = LinkIo::WaitFd(FImpl->Fd, true, static_cast<int>(std::min<Int64>(wait, 0x7FFFFFFF)), &FImpl->Cancel);
        if (result == LinkIo::TWaitResult::Woken) {
            FImpl->Cancel.Clear();
            break;
        }
        if (result == LinkIo::TWaitResult::HangUp)
            RaiseOsError("Serial port was disconnected:", FImpl->Describe(), EIO);
    }
    return sent;
}

void TSerialPort::CancelIo()
{
    FImpl->CancelFor.store(FImpl->LastCaller.load());
    FImpl->Cancel.Signal();
}
