// The serial line through the comm calls, on a pseudo-terminal: names, opening errors, the bus line
// settings at every rate, the read time-out model, purge, and closing a handle under a running read.

#include "framework/system/CommApi.h"
#include "framework/system/PseudoTerminal.h"
#include "framework/system/Registry.h"
#include "framework/system/SerialPort.h"
#include "framework/system/SerialPortList.h"
#include "BlockedThread.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

Int64 MsSince(Clock::time_point start)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// A pseudo-terminal whose slave is opened through CreateFile, as the application opens its port.
class SerialLine : public testing::Test {
protected:
    void SetUp() override
    {
        Pty.Open();
        Handle = CreateFile(Pty.GetSlavePath().c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, 0);
        ASSERT_NE(Handle, INVALID_HANDLE_VALUE) << CommErrorText();
    }

    void TearDown() override
    {
        if (Handle != INVALID_HANDLE_VALUE)
            CloseHandle(Handle);
    }

    void SetTimeouts(DWORD interval, DWORD multiplier, DWORD constant)
    {
        COMMTIMEOUTS t;
        t.ReadIntervalTimeout = interval;
        t.ReadTotalTimeoutMultiplier = multiplier;
        t.ReadTotalTimeoutConstant = constant;
        ASSERT_TRUE(SetCommTimeouts(Handle, &t));
    }

    AnsiString Read(DWORD count)
    {
        AnsiString buffer(count, '\0');
        DWORD got = 0;
        EXPECT_TRUE(ReadFile(Handle, buffer.data(), count, &got, nullptr)) << CommErrorText();
        buffer.resize(got);
        return buffer;
    }

    TPseudoTerminal Pty;
    HANDLE Handle = INVALID_HANDLE_VALUE;
};

} // namespace

TEST(SerialPortName, ComNamesMapToOnBoardDevicesAndPathsStayAsGiven)
{
    struct Case { AnsiString name; AnsiString path; } cases[] = {
        {"COM1", "/dev/ttyS0"},
        {"COM3", "/dev/ttyS2"},
        {"com12", "/dev/ttyS11"},
        {"COM2:", "/dev/ttyS1"},
        {"/dev/ttyUSB0", "/dev/ttyUSB0"},
        {"/tmp/kiln-bus", "/tmp/kiln-bus"},
        {"ttyACM1", "/dev/ttyACM1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TSerialPort::DevicePathFor(c.name), c.path);
    }
    for (const char* bad : {"COM0", "COMx", "COM", ""}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(TSerialPort::DevicePathFor(bad), EConvertError);
    }
}

TEST(SerialPortOpen, FailuresNameThePortAndTheReason)
{
    HANDLE h = CreateFile("/dev/ttyVdNoSuchPort", GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, 0);
    EXPECT_EQ(h, INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ENOENT);
    EXPECT_NE(CommErrorText().find("/dev/ttyVdNoSuchPort"), AnsiString::npos) << CommErrorText();
    EXPECT_NE(CommErrorText().find("No such file or directory"), AnsiString::npos) << CommErrorText();

    // A regular file is not a serial port, whatever its name.
    EXPECT_EQ(CreateFile("/dev/null", GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, 0), INVALID_HANDLE_VALUE);
    EXPECT_NE(CommErrorText().find("Not a serial device"), AnsiString::npos) << CommErrorText();

    TSerialPort port;
    try {
        port.Open("COM77");
        FAIL() << "COM77 opened";
    } catch (const ESerialError& e) {
        EXPECT_NE(e.Message().find("COM77 (/dev/ttyS76)"), AnsiString::npos) << e.Message();
    }
    EXPECT_FALSE(port.IsOpen());
}

TEST_F(SerialLine, ASecondOpenOfTheSamePortIsRefused)
{
    HANDLE second = CreateFile(Pty.GetSlavePath().c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, 0);
    EXPECT_EQ(second, INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), EBUSY);
    EXPECT_NE(CommErrorText().find("in use"), AnsiString::npos) << CommErrorText();
}

TEST_F(SerialLine, BusSettingsAreAcceptedAtEveryRateAndReadBackAsSet)
{
    // A pseudo-terminal keeps neither 7 data bits nor parity; the settings read back are those set.
    for (DWORD rate : {1200u, 2400u, 4800u, 9600u, 14400u, 19200u, 38400u, 57600u}) {
        SCOPED_TRACE(rate);
        DCB dcb;
        ASSERT_TRUE(GetCommState(Handle, &dcb));
        dcb.fBinary = 1;
        dcb.fParity = 1;
        dcb.fOutxCtsFlow = 0;
        dcb.fOutxDsrFlow = 0;
        dcb.fDtrControl = DTR_CONTROL_DISABLE;
        dcb.fRtsControl = RTS_CONTROL_TOGGLE;
        dcb.fAbortOnError = 0;
        dcb.BaudRate = rate;
        dcb.ByteSize = 7;
        dcb.Parity = EVENPARITY;
        dcb.StopBits = ONESTOPBIT;
        ASSERT_TRUE(SetCommState(Handle, &dcb)) << CommErrorText();
        DCB back;
        ASSERT_TRUE(GetCommState(Handle, &back));
        EXPECT_EQ(back.BaudRate, rate);
        EXPECT_EQ(back.ByteSize, 7);
        EXPECT_EQ(back.Parity, EVENPARITY);
        EXPECT_EQ(back.StopBits, ONESTOPBIT);
        EXPECT_EQ(back.fDtrControl, DTR_CONTROL_DISABLE);
        EXPECT_EQ(back.fRtsControl, RTS_CONTROL_TOGGLE);
    }
    DCB bad;
    ASSERT_TRUE(GetCommState(Handle, &bad));
    bad.ByteSize = 9;
    EXPECT_FALSE(SetCommState(Handle, &bad));
    EXPECT_EQ(GetLastError(), EINVAL);
}

TEST_F(SerialLine, ReadReturnsAtOnceWhenTheCountHasArrived)
{
    SetTimeouts(0, 0, 60000);
    Pty.Write(AnsiString("\x04" "0011" "1PV\x05", 9));
    auto start = Clock::now();
    EXPECT_EQ(Read(9), AnsiString("\x04" "0011" "1PV\x05", 9));
    EXPECT_LT(MsSince(start), 30000) << "the read waited for its total time-out";
}

TEST_F(SerialLine, ReadEndsWhenTheReaderSaysTheMessageIsWhole)
{
    // Neither the interval nor the total would end this read for a minute: only the message's end does.
    SetTimeouts(60000, 0, 60000);
    auto whole = [](const unsigned char* bytes, int count) { return count >= 2 && bytes[count - 2] == 0x03 ? 0 : 1; };
    Pty.Write(AnsiString("\x02" "1PV23.4\x03/", 10));
    char buffer[50];
    DWORD got = 0;
    ASSERT_TRUE(ReadFileUntil(Handle, buffer, sizeof buffer, &got, whole));
    EXPECT_EQ(AnsiString(buffer, got), AnsiString("\x02" "1PV23.4\x03/", 10));

    // A message that comes in pieces is read on until it is whole; without a judge the count or the
    // time-outs end the read as before.
    const int readerId = testsupport::CurrentThreadId();
    std::thread controller([&] {
        Pty.Write("\x02" "SW>");
        // The rest once the reader waits with the first piece in hand.
        testsupport::WaitUntilBlocked(readerId);
        Pty.Write("0000\x03\x30");
    });
    BOOL ok = ReadFileUntil(Handle, buffer, sizeof buffer, &got, whole);
    controller.join();
    ASSERT_TRUE(ok);
    EXPECT_EQ(AnsiString(buffer, got), "\x02" "SW>0000\x03\x30");
    SetTimeouts(0, 0, 60000);
    Pty.Write("abc");
    ASSERT_TRUE(ReadFileUntil(Handle, buffer, 3, &got, nullptr));
    EXPECT_EQ(AnsiString(buffer, got), "abc");
}

TEST_F(SerialLine, ReadEndsAnIntervalAfterTheLastByte)
{
    SetTimeouts(50, 0, 60000);
    std::thread controller([&] {
        Pty.Write("abc");
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        Pty.Write("de");
    });
    AnsiString first = Read(50);
    controller.join();
    EXPECT_EQ(first, "abc");
    EXPECT_EQ(Read(2), "de");
}

TEST_F(SerialLine, GapsShorterThanTheIntervalKeepOneRead)
{
    SetTimeouts(1500, 0, 60000);
    std::thread controller([&] {
        Pty.Write("abc");
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        Pty.Write("de");
    });
    AnsiString all = Read(50);
    controller.join();
    EXPECT_EQ(all, "abcde");
}

TEST_F(SerialLine, TotalTimeOutEndsTheReadEvenWhileBytesKeepComing)
{
    // A byte every 50 ms for 2 s never leaves a 1 s interval; only the 300 ms total ends the read.
    SetTimeouts(1000, 0, 300);
    std::atomic<bool> done{false};
    std::thread chatter([&] {
        for (int i = 0; i < 40 && !done; ++i) {
            Pty.Write("x");
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    });
    AnsiString got = Read(100);
    done = true;
    chatter.join();
    EXPECT_FALSE(got.empty());
    EXPECT_LT(got.size(), 30u) << "the read ran past its total time-out";
}

TEST_F(SerialLine, SilentLineEndsTheReadAfterTheTotalTimeOut)
{
    SetTimeouts(50, 5, 200);
    auto start = Clock::now();
    EXPECT_EQ(Read(20), "");
    EXPECT_GE(MsSince(start), 200 + 5 * 20 - 5);

    // Interval MAXDWORD without totals: what is there, without waiting.
    SetTimeouts(MAXDWORD, 0, 0);
    EXPECT_EQ(Read(20), "");
}

TEST_F(SerialLine, WritePassesEveryByteAndPurgeDropsUnreadInput)
{
    const AnsiString frame("\x04" "00" "11\x02" "1OF2.5\x03\x12\x00\x80\xff", 17);
    DWORD written = 0;
    ASSERT_TRUE(WriteFile(Handle, frame.data(), static_cast<DWORD>(frame.size()), &written, nullptr));
    EXPECT_EQ(written, frame.size());
    AnsiString received;
    while (received.size() < frame.size() && Pty.WaitReadable(5000))
        received += Pty.Read(64, 0);
    EXPECT_EQ(received, frame);

    SetTimeouts(0, 0, 10000);
    Pty.Write("xyz");
    EXPECT_EQ(Read(1), "x");   // the rest of the same write has arrived with it
    ASSERT_TRUE(PurgeComm(Handle, PURGE_TXCLEAR | PURGE_RXCLEAR));
    SetTimeouts(MAXDWORD, 0, 0);
    EXPECT_EQ(Read(10), "");
}

TEST_F(SerialLine, ReadRightAfterAWriteTakesWhatHasArrived)
{
    // After a request the read waits before it looks; an answer that is there already ends that wait,
    // and a read that only takes what has arrived still takes it.
    const AnsiString request("\x04" "0011" "1PV\x05", 9);
    DWORD written = 0;
    ASSERT_TRUE(WriteFile(Handle, request.data(), static_cast<DWORD>(request.size()), &written, nullptr));
    Pty.Write("ab");
    SetTimeouts(0, 0, 10000);
    EXPECT_EQ(Read(1), "a");
    ASSERT_TRUE(WriteFile(Handle, request.data(), static_cast<DWORD>(request.size()), &written, nullptr));
    SetTimeouts(MAXDWORD, 0, 0);
    EXPECT_EQ(Read(5), "b");
}

TEST_F(SerialLine, AReadThatKnowsItsLengthSleepsThroughTheAnswerOnce)
{
    // A controller at 9600 baud answers each request 5 ms after it came: the STX, and the other nine
    // bytes as the line would have them whole, nine characters later. Once the port has seen how soon
    // the line answers, a read that is told the answer's length sleeps until all of it should be
    // there, instead of waking for the first byte, then for the rest.
    DCB dcb{};
    ASSERT_TRUE(GetCommState(Handle, &dcb));
    dcb.BaudRate = 9600;
    ASSERT_TRUE(SetCommState(Handle, &dcb));
    SetTimeouts(50, 0, 1000);
    const AnsiString request("\x04" "0011" "1PV\x05", 9);
    const AnsiString answer("\x02" "1PV20.0\x03" "(", 10);
    std::atomic<int> extraDelay{0};
    std::atomic<bool> stop{false};
    std::thread controller([&] {
        while (!stop) {
            if (!Pty.WaitReadable(20) || Pty.Read(64, 0).empty())
                continue;
            std::this_thread::sleep_for(std::chrono::microseconds(5000 + extraDelay));
            Pty.Write(answer.substr(0, 1));
            std::this_thread::sleep_for(std::chrono::microseconds(9 * 1042));
            Pty.Write(answer.substr(1));
        }
    });
    auto exchange = [&](long* switches) {
        DWORD written = 0;
        EXPECT_TRUE(WriteFile(Handle, request.data(), static_cast<DWORD>(request.size()), &written, nullptr));
        char buffer[50];
        DWORD got = 0;
        auto left = [&](const unsigned char*, int n) { return static_cast<int>(answer.size()) - n; };
        const long before = testsupport::VoluntarySwitches();
        EXPECT_TRUE(ReadFileUntil(Handle, buffer, sizeof buffer, &got, left));
        if (switches)
            *switches = testsupport::VoluntarySwitches() - before;
        return AnsiString(buffer, got);
    };
    EXPECT_EQ(exchange(nullptr), answer);   // the port learns when the answer begins
    std::vector<long> sleeps;
    for (int i = 0; i < 9; ++i) {
        long switches = 0;
        EXPECT_EQ(exchange(&switches), answer);
        sleeps.push_back(switches);
    }
    std::sort(sleeps.begin(), sleeps.end());
    // Waking at the first byte and again for the rest would make three a read.
    EXPECT_LE(sleeps[sleeps.size() / 2], 2) << "most reads slept more than once";

    // A line that answers later than it did still gives each read its whole answer.
    extraDelay = 20000;
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(exchange(nullptr), answer);
    stop = true;
    controller.join();
}

TEST_F(SerialLine, ClosingTheHandleEndsARunningReadAndASecondCloseIsHarmless)
{
    SetTimeouts(0, 0, 0);   // no time-out at all: only the close can end this read
    DWORD got = 99;
    BOOL ok = TRUE;
    std::atomic<int> readerId{0};
    std::thread worker([&] {
        readerId = testsupport::CurrentThreadId();
        char buffer[16];
        ok = ReadFile(Handle, buffer, sizeof buffer, &got, nullptr);
    });
    while (readerId == 0)
        std::this_thread::yield();
    ASSERT_TRUE(testsupport::WaitUntilBlocked(readerId)) << "the read never started waiting";
    EXPECT_TRUE(CloseHandle(Handle));
    worker.join();
    EXPECT_TRUE(ok);
    EXPECT_EQ(got, 0u);

    EXPECT_FALSE(CloseHandle(Handle));
    EXPECT_EQ(GetLastError(), EBADF);
    char buffer[4];
    DWORD n = 0;
    EXPECT_FALSE(ReadFile(Handle, buffer, 4, &n, nullptr));
    EXPECT_EQ(GetLastError(), EBADF);
    Handle = INVALID_HANDLE_VALUE;

    // The device was released: it opens again.
    HANDLE again = CreateFile(Pty.GetSlavePath().c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, 0);
    EXPECT_NE(again, INVALID_HANDLE_VALUE) << CommErrorText();
    CloseHandle(again);
}

TEST_F(SerialLine, CancelWithNoReadRunningMakesTheNextReadReturnAtOnce)
{
    SetTimeouts(0, 0, 0);
    ASSERT_TRUE(CancelIo(Handle));
    EXPECT_EQ(Read(8), "");
}

TEST_F(SerialLine, CancelLeftForAThreadThatMakesNoFurtherCallEndsNoCallOfAnother)
{
    SetTimeouts(0, 0, 2000);
    // A worker reads, ends, and is cancelled once it has gone (as a second stop of the same worker does).
    std::thread([&] {
        char byte;
        DWORD got = 0;
        Pty.Write("x");
        EXPECT_TRUE(ReadFile(Handle, &byte, 1, &got, nullptr));
        EXPECT_EQ(got, 1u);
    }).join();
    ASSERT_TRUE(CancelIo(Handle));
    // The next worker's write goes out whole and its read waits for the answer.
    std::thread([&] {
        DWORD written = 0;
        EXPECT_TRUE(WriteFile(Handle, "req", 3, &written, nullptr));
        EXPECT_EQ(written, 3u);
        Pty.Write("ans");
        EXPECT_EQ(Read(3), "ans");
    }).join();
    EXPECT_EQ(Pty.Read(16, 1000), "req");

    // Left for a thread that goes on: its next call returns at once.
    SetTimeouts(MAXDWORD, 0, 0);   // returns at once with what is there
    EXPECT_EQ(Read(1), "");
    ASSERT_TRUE(CancelIo(Handle));
    SetTimeouts(0, 0, 0);   // no time-out: only the cancel ends this read
    EXPECT_EQ(Read(8), "");
}

TEST(PseudoTerminalLink, LinkPointsToTheSlaveAndGoesWithIt)
{
    auto dir = std::filesystem::temp_directory_path() / ("vd-pty-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const AnsiString link = (dir / "bus").string();
    {
        TPseudoTerminal pty;
        pty.Open(link);
        EXPECT_EQ(std::filesystem::read_symlink(link).string(), pty.GetSlavePath());
        // The application opens the port by the link's name.
        HANDLE h = CreateFile(link.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, 0);
        EXPECT_NE(h, INVALID_HANDLE_VALUE) << CommErrorText();
        CloseHandle(h);
    }
    EXPECT_FALSE(std::filesystem::is_symlink(link));

    // A file that is not a link is never replaced.
    std::ofstream(link) << "keep";
    TPseudoTerminal pty;
    EXPECT_THROW(pty.Open(link), EOSError);
    std::ifstream kept(link);
    std::string text;
    kept >> text;
    EXPECT_EQ(text, "keep");
    std::filesystem::remove_all(dir);
}

// A device that goes away and comes back under its name (a USB adapter put back): the old device fails
// for good, the handle opened again by the name works on the new one with the settings it had.
TEST(SerialPortReopen, TheHandleTakesTheNewDeviceUnderTheNameWithItsSettings)
{
    auto dir = std::filesystem::temp_directory_path() / ("vd-reopen-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const AnsiString link = (dir / "bus").string();
    TPseudoTerminal pty;
    pty.Open(link);
    HANDLE h = CreateFile(link.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, 0);
    ASSERT_NE(h, INVALID_HANDLE_VALUE) << CommErrorText();
    DCB dcb;
    ASSERT_TRUE(GetCommState(h, &dcb));
    dcb.BaudRate = 14400;
    dcb.ByteSize = 7;
    dcb.Parity = EVENPARITY;
    ASSERT_TRUE(SetCommState(h, &dcb)) << CommErrorText();
    COMMTIMEOUTS timeouts;
    timeouts.ReadIntervalTimeout = 20;
    timeouts.ReadTotalTimeoutConstant = 300;
    ASSERT_TRUE(SetCommTimeouts(h, &timeouts));

    pty.Close();
    EXPECT_FALSE(PurgeComm(h, PURGE_RXCLEAR | PURGE_TXCLEAR));
    EXPECT_FALSE(ReopenComm(h)) << "nothing under the name yet";
    pty.Open(link);
    ASSERT_TRUE(ReopenComm(h)) << CommErrorText();

    DCB back;
    ASSERT_TRUE(GetCommState(h, &back));
    EXPECT_EQ(back.BaudRate, 14400u);
    EXPECT_EQ(back.ByteSize, 7);
    EXPECT_EQ(back.Parity, EVENPARITY);
    COMMTIMEOUTS kept;
    ASSERT_TRUE(GetCommTimeouts(h, &kept));
    EXPECT_EQ(kept.ReadIntervalTimeout, 20u);
    EXPECT_EQ(kept.ReadTotalTimeoutConstant, 300u);
    DWORD count = 0;
    ASSERT_TRUE(WriteFile(h, "ping", 4, &count, nullptr)) << CommErrorText();
    EXPECT_EQ(pty.Read(16, 1000), "ping");
    pty.Write("pong");
    char buffer[16] = {};
    ASSERT_TRUE(ReadFile(h, buffer, sizeof buffer, &count, nullptr)) << CommErrorText();
    EXPECT_EQ(AnsiString(buffer, count), "pong");
    // Still the port's only user: a second open of the new device is refused.
    EXPECT_EQ(CreateFile(link.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, 0), INVALID_HANDLE_VALUE);
    CloseHandle(h);
    pty.Close();
    std::filesystem::remove_all(dir);
}

TEST(SerialPortList, ListsTtyDevicesAndSkipsWhatIsNoPort)
{
    auto root = std::filesystem::temp_directory_path() / ("vd-dev-" + std::to_string(::getpid()));
    std::filesystem::create_directories(root / "serial/by-id");
    TPseudoTerminal pty;
    pty.Open();
    std::filesystem::create_symlink(pty.GetSlavePath(), root / "serial/by-id/usb-Adapter_RS485-if00-port0");
    std::filesystem::create_symlink(root / "ttyUSB9", root / "serial/by-id/usb-Unplugged-if00-port0");
    std::ofstream(root / "ttyUSB0") << "";     // a plain file with a port's name
    std::ofstream(root / "ttyS0") << "";

    auto ports = EnumerateSerialPortsIn(root.string(), (root / "no-sysfs").string());
    ASSERT_EQ(ports.size(), 1u);
    EXPECT_EQ(ports[0], (root / "serial/by-id/usb-Adapter_RS485-if00-port0").string());
    std::filesystem::remove_all(root);

    for (const AnsiString& port : EnumerateSerialPorts())
        EXPECT_EQ(port.rfind("/dev/", 0), 0u) << port;
}

TEST(SerialPortList, IsTheRegistrysListOfSerialPorts)
{
    TRegistry registry(KEY_READ);
    registry.SetRootKey(HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(registry.OpenKeyReadOnly("HARDWARE\\DEVICEMAP\\SERIALCOMM"));
    std::vector<AnsiString> listed;
    for (const AnsiString& name : registry.GetValueNames())
        listed.push_back(registry.ReadString(name));
    EXPECT_EQ(listed, EnumerateSerialPorts());
}
