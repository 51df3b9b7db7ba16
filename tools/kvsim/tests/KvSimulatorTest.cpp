// The simulated controllers: frames byte for byte, write rules, group writes, the status word, the
// chamber process, fault injection, and both transports end to end.

#include "tools/kvsim/KvSimulator.h"
#include "framework/system/CommApi.h"
#include "framework/system/IdTCPClient.h"

#include <gtest/gtest.h>

namespace {

AnsiString Bytes(std::initializer_list<int> values)
{
    AnsiString bytes;
    for (int v : values)
        bytes += static_cast<char>(v);
    return bytes;
}

AnsiString Read(int address, const AnsiString& mnemonic)
{
    return AnsiString("\x04") + char('0' + address / 10) + char('0' + address / 10) + char('0' + address % 10) +
           char('0' + address % 10) + mnemonic + "\x05";
}

AnsiString WriteTo(const AnsiString& address4, const AnsiString& mnemonic, const AnsiString& value)
{
    AnsiString text = mnemonic + value + "\x03";
    char bcc = 0;
    for (char c : text)
        bcc = static_cast<char>(bcc ^ c);
    return "\x04" + address4 + "\x02" + text + bcc;
}

AnsiString Write(int address, const AnsiString& mnemonic, const AnsiString& value)
{
    AnsiString address4 = {char('0' + address / 10), char('0' + address / 10), char('0' + address % 10),
                           char('0' + address % 10)};
    return WriteTo(address4, mnemonic, value);
}

const AnsiString Ack = "\x06";
const AnsiString Nak = "\x15";

} // namespace

TEST(KvBus, ReadAnswersAreTheProtocolFrames)
{
    TKvSimulator sim;
    sim.AddDevice(1, TKvModel::KV14);
    sim.AddDevice(7, TKvModel::KV12);
    sim.AddDevice(31, TKvModel::KV11);
    sim.SetRawValue(1, "1PV", "23.4");
    sim.SetRawValue(1, "SW", ">8010");

    EXPECT_EQ(Read(1, "1PV"), Bytes({0x04, 0x30, 0x30, 0x31, 0x31, 0x31, 0x50, 0x56, 0x05}));
    struct Case { AnsiString request; AnsiString answer; } cases[] = {
        {Read(1, "1PV"), Bytes({0x02, 0x31, 0x50, 0x56, 0x32, 0x33, 0x2E, 0x34, 0x03, 0x2F})},
        {Read(7, "II"), Bytes({0x02, 0x49, 0x49, 0x3E, 0x31, 0x30, 0x38, 0x34, 0x03, 0x30})},
        {Read(31, "II"), Bytes({0x02, 0x49, 0x49, 0x3E, 0x31, 0x31, 0x34, 0x33, 0x03, 0x3A})},
        {Read(1, "SW"), Bytes({0x02, 0x53, 0x57, 0x3E, 0x38, 0x30, 0x31, 0x30, 0x03, 0x30})},
        {Read(31, "1CS"), "\x04"},                 // the KV11 has no chamber status rows
        {Read(1, "ks"), "\x04"},                   // mnemonics are case-sensitive
        {Read(2, "II"), ""},                       // nobody at address 02
        {"\x04" "0102II\x05", ""},                 // digits not doubled
        {"\x04" "00~~II\x05", ""},                 // reads go to one controller only
        {"\x04" "0011II", ""},                     // no ENQ
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(KvHex(c.request));
        EXPECT_EQ(sim.Exchange(c.request), c.answer);
    }
    // A KV12 is a KV14 with two chambers: it reports them in SY and CN.
    EXPECT_EQ(sim.GetRawValue(7, "SY"), ">0300");
    EXPECT_EQ(sim.GetRawValue(7, "CN"), "2");
    EXPECT_EQ(sim.GetRawValue(1, "SY"), ">0F00");
}

TEST(KvBus, WritesAreCheckedAgainstTheTable)
{
    TKvSimulator sim;
    sim.AddDevice(1, TKvModel::KV14);
    sim.AddDevice(31, TKvModel::KV11);
    EXPECT_EQ(Write(1, "1OF", "2.5"), Bytes({0x04, 0x30, 0x30, 0x31, 0x31, 0x02, 0x31, 0x4F, 0x46, 0x32, 0x2E, 0x35, 0x03, 0x12}));

    struct Case { int address; AnsiString mnemonic; AnsiString value; AnsiString answer; AnsiString stored; } cases[] = {
        {1, "1OF", "2.5", Ack, "2.5"},
        {1, "1OF", "-9.9", Ack, "-9.9"},
        {1, "1OF", "10.0", Nak, "-9.9"},    // limit 99 counts of 0.1
        {1, "1OF", "2.55", Nak, "-9.9"},    // more decimals than the row has
        {1, "1OF", "abc", Nak, "-9.9"},
        {1, "1OF", "", Nak, "-9.9"},
        {1, "1OF", "1e1", Nak, "-9.9"},
        {1, "PP", "9999", Ack, "9999"},
        {1, "PP", "0", Nak, "9999"},        // PP starts at 1
        {1, "1PV", "50.0", Nak, "20.0"},    // a measurement is read-only
        {1, "SN", "3", Nak, "0"},           // read-only configuration
        {31, "HA", "-99", Ack, "-99"},
        {31, "VT", "361", Nak, "1"},
        {31, "8WH", "99", Ack, "99"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mnemonic + "=" + c.value);
        EXPECT_EQ(sim.Exchange(Write(c.address, c.mnemonic, c.value)), c.answer);
        EXPECT_EQ(sim.GetRawValue(c.address, c.mnemonic), c.stored);
    }
    EXPECT_EQ(sim.Exchange(Write(1, "XYZ", "1")), Nak);

    // A wrong block check is not answered and changes nothing.
    AnsiString corrupt = Write(1, "1OF", "3.0");
    corrupt.back() = static_cast<char>(corrupt.back() ^ 1);
    EXPECT_EQ(sim.Exchange(corrupt), "");
    EXPECT_EQ(sim.GetRawValue(1, "1OF"), "-9.9");
}

TEST(KvBus, GroupAndNetworkWritesReachEveryMatchingController)
{
    TKvSimulator sim;
    sim.AddDevice(31, TKvModel::KV14);
    sim.AddDevice(35, TKvModel::KV11);
    sim.AddDevice(42, TKvModel::KV14);

    EXPECT_EQ(sim.Exchange(WriteTo("33~~", "CO", "12")), "");
    EXPECT_EQ(sim.GetRawValue(31, "CO"), "12");
    EXPECT_EQ(sim.GetRawValue(35, "CO"), "12");
    EXPECT_EQ(sim.GetRawValue(42, "CO"), "0");

    EXPECT_EQ(sim.Exchange(WriteTo("~~~~", "CM", "7")), "");
    for (int address : {31, 35, 42})
        EXPECT_EQ(sim.GetRawValue(address, "CM"), "7");

    // Group write "1OF" holds for the KV14 only; the lowest address answers when answers are on.
    sim.SetGroupWritesAnswered(true);
    EXPECT_EQ(sim.Exchange(WriteTo("33~~", "1OF", "1.5")), Ack);
    EXPECT_EQ(sim.GetRawValue(31, "1OF"), "1.5");
    EXPECT_EQ(sim.Exchange(WriteTo("~~~~", "CO", "99999")), Nak);
}

TEST(KvBus, StatusWordKeepsTheControllersDigitsAndHandlesTheOperatorBits)
{
    TKvSimulator sim;
    sim.AddDevice(12, TKvModel::KV11);
    sim.SetRawValue(12, "SW", ">8018");   // output on, re-read asked for

    // Re-read handshake: the frame writes the word back with bit 8 cleared.
    EXPECT_EQ(Write(12, "SW", ">0000"), Bytes({0x04, 0x31, 0x31, 0x32, 0x32, 0x02, 0x53, 0x57, 0x3E, 0x30, 0x30, 0x30, 0x30, 0x03, 0x39}));
    EXPECT_EQ(sim.Exchange(Write(12, "SW", ">8010")), Ack);
    EXPECT_EQ(sim.GetRawValue(12, "SW"), ">8010");

    EXPECT_EQ(sim.Exchange(Write(12, "SW", ">0004")), Ack);   // lock the keyboard
    EXPECT_EQ(sim.GetRawValue(12, "SW"), ">8014");
    EXPECT_EQ(sim.Exchange(Write(12, "SW", ">8016")), Ack);   // reset the alarm, keep the lock
    EXPECT_EQ(sim.GetRawValue(12, "SW"), ">8016");
    sim.SetRawValue(12, "AL", ">0001");
    sim.Advance(1);
    EXPECT_EQ(sim.GetRawValue(12, "SW").substr(4), "4");     // the controller cleared bit 2
    EXPECT_EQ(sim.GetRawValue(12, "AL"), ">0000");

    for (const char* bad : {">001", ">00G0", "0004", ">00040"}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(sim.Exchange(Write(12, "SW", bad)), Nak);
    }
}

TEST(KvBus, StartedChamberHeatsTowardTheProgramSetPointAndStops)
{
    TKvSimulator sim;
    sim.AddDevice(5, TKvModel::KV14);
    sim.AddDevice(6, TKvModel::KV12);
    sim.AddDevice(31, TKvModel::KV11);
    sim.SetRawValue(5, "3SL", "60");

    // Start program index 2 in chamber 3 (the worked start frame).
    EXPECT_EQ(Write(5, "3KS", ">0102"), Bytes({0x04, 0x30, 0x30, 0x35, 0x35, 0x02, 0x33, 0x4B, 0x53, 0x3E, 0x30, 0x31, 0x30, 0x32, 0x03, 0x15}));
    EXPECT_EQ(sim.Exchange(Write(5, "3KS", ">0102")), Ack);
    EXPECT_TRUE(sim.IsChamberRunning(5, 2));
    EXPECT_EQ(sim.GetRawValue(5, "3KS"), ">0102");
    EXPECT_EQ(sim.GetRawValue(5, "3Ks"), "2");
    EXPECT_EQ(sim.GetRawValue(5, "3SP"), "60.0");
    sim.Advance(10);
    EXPECT_EQ(sim.GetRawValue(5, "3PV"), "30.0");
    EXPECT_EQ(sim.GetRawValue(5, "SW")[1], '2');       // chamber 3's output lamp: digit 1 bit 2
    EXPECT_EQ(sim.GetRawValue(5, "1PV"), "20.0");       // the other chambers stay idle
    sim.Advance(120);
    EXPECT_EQ(sim.GetRawValue(5, "3PV"), "60.0");
    EXPECT_EQ(sim.GetRawValue(5, "3Kf"), "1");
    EXPECT_EQ(sim.GetRawValue(5, "3KT"), "2");

    EXPECT_EQ(sim.Exchange(Write(5, "3KS", ">0002")), Ack);
    EXPECT_FALSE(sim.IsChamberRunning(5, 2));
    sim.Advance(5);
    EXPECT_EQ(sim.GetRawValue(5, "3PV"), "55.0");

    EXPECT_EQ(sim.Exchange(Write(6, "3KS", ">0100")), Nak);   // a KV12 has two chambers
    EXPECT_EQ(sim.Exchange(Write(5, "1KS", ">0108")), Nak);   // programs 0-7
    // The KV11 is started through "1KS" and reports the word as "KS".
    EXPECT_EQ(sim.Exchange(Write(31, "1KS", ">0104")), Ack);
    EXPECT_EQ(sim.GetRawValue(31, "KS"), ">0104");
    EXPECT_TRUE(sim.IsChamberRunning(31, 0));
}

TEST(KvBus, FaultsChangeTheAnswersTheyAreAimedAt)
{
    const AnsiString good = Bytes({0x02, 0x31, 0x50, 0x56, 0x32, 0x33, 0x2E, 0x34, 0x03, 0x2F});
    AnsiString highBit = good;
    for (char& c : highBit)
        c = static_cast<char>(c | 0x80);
    struct Case { TKvFault fault; AnsiString answer; } cases[] = {
        {TKvFault::Silence, ""},
        {TKvFault::WrongBlockCheck, good.substr(0, 9) + "\x2E"},
        {TKvFault::WrongEcho, Bytes({0x02, 0x31, 0x50, 0x57, 0x32, 0x33, 0x2E, 0x34, 0x03, 0x2E})},
        {TKvFault::MissingEtx, good.substr(0, 8)},
        {TKvFault::HighBit, highBit},
        {TKvFault::NonNumeric, Bytes({0x02, 0x31, 0x50, 0x56, 0x45, 0x72, 0x72, 0x03, 0x71})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.fault));
        TKvSimulator sim;
        sim.AddDevice(1, TKvModel::KV14);
        sim.SetRawValue(1, "1PV", "23.4");
        sim.InjectFault(1, c.fault, "1PV", 1);
        EXPECT_NE(sim.Exchange(Read(1, "1SP")), "") << "a fault for 1PV hit 1SP";
        EXPECT_EQ(sim.Exchange(Read(1, "1PV")), c.answer);
        EXPECT_EQ(sim.Exchange(Read(1, "1PV")), good) << "a one-shot fault stayed";
    }

    TKvSimulator sim;
    sim.AddDevice(1, TKvModel::KV14);
    sim.InjectFault(1, TKvFault::Silence);
    EXPECT_EQ(sim.Exchange(Write(1, "CO", "5")), "");
    EXPECT_EQ(sim.GetRawValue(1, "CO"), "0");   // a silent controller hears nothing
    sim.ClearFaults();
    EXPECT_EQ(sim.Exchange(Write(1, "CO", "5")), Ack);

    auto log = sim.GetRequestLog();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_FALSE(log[0].Answered);
    EXPECT_EQ(KvHex(log[1].Request), "04 30 30 31 31 02 43 4F 35 03 3A");
    EXPECT_EQ(KvHex(log[1].Answer), "06");
}

TEST(KvTransport, SerialLineAnswersThroughThePseudoTerminal)
{
    TKvSimulator sim;
    sim.AddDevice(1, TKvModel::KV14);
    sim.SetRawValue(1, "1PV", "23.4");
    sim.SetBaudRate(9600);
    AnsiString path = sim.StartPty();

    HANDLE port = CreateFile(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, 0);
    ASSERT_NE(port, INVALID_HANDLE_VALUE) << CommErrorText();
    COMMTIMEOUTS timeouts;
    timeouts.ReadIntervalTimeout = 50;
    timeouts.ReadTotalTimeoutMultiplier = 5;
    timeouts.ReadTotalTimeoutConstant = 1000;
    SetCommTimeouts(port, &timeouts);

    auto exchange = [&](const AnsiString& request) {
        PurgeComm(port, PURGE_TXCLEAR | PURGE_RXCLEAR);
        DWORD n = 0;
        WriteFile(port, request.data(), static_cast<DWORD>(request.size()), &n, nullptr);
        char buffer[1000];
        ReadFile(port, buffer, 50, &n, nullptr);
        return AnsiString(buffer, n);
    };
    EXPECT_EQ(exchange(Read(1, "1PV")), Bytes({0x02, 0x31, 0x50, 0x56, 0x32, 0x33, 0x2E, 0x34, 0x03, 0x2F}));
    // Line noise before a frame is skipped; the frame behind it is still answered.
    EXPECT_EQ(exchange(AnsiString("\x7f\x00", 2) + Write(1, "1OF", "6")), Ack);
    // A block check of 04 looks like the start of the next request.
    ASSERT_EQ(Write(1, "CO", "29").back(), '\x04');
    EXPECT_EQ(exchange(Write(1, "CO", "29")), Ack);
    EXPECT_EQ(exchange(Read(9, "II")), "");
    CloseHandle(port);
    sim.Stop();

    auto log = sim.GetRequestLog();
    ASSERT_GE(log.size(), 3u);
    EXPECT_EQ(KvHex(log[0].Request), "04 30 30 31 31 31 50 56 05");
    EXPECT_EQ(sim.GetRawValue(1, "1OF"), "6.0");
}

TEST(KvTransport, GatewayEchoesTheHandshakeAndAnswersOneLinePerRequest)
{
    TKvSimulator sim;
    sim.AddDevice(31, TKvModel::KV11);
    sim.AddDevice(32, TKvModel::KV14);
    sim.SetRawValue(31, "Kt", "1");
    sim.SetRawValue(31, "1PV", "23.4");
    TIdTCPClient client;
    client.SetHost("127.0.0.1");
    client.SetPort(sim.StartTcp(0));
    client.SetConnectTimeout(5000);
    client.Connect();

    const AnsiString handshake = "USER=Vapordeck BAUD=9600 PARITY=EVEN DATAB=7 STOPB=1 TOUT=50 RET=1 ";
    client.WriteLn(handshake);
    EXPECT_EQ(client.ReadLn("\r\n", 5000), handshake);

    // The answer's block check is CR: only the CR LF after it ends the line.
    client.WriteLn(Read(31, "Kt"));
    EXPECT_EQ(client.ReadLn("\r\n", 5000), Bytes({0x02, 0x4B, 0x74, 0x31, 0x03, 0x0D}));
    // Requests whose block check is LF ("1OF"="1") or CR ("1OF"="6") are split right too.
    for (const char* value : {"1", "6"}) {
        AnsiString request = Write(32, "1OF", value);
        SCOPED_TRACE(KvHex(request));
        client.WriteLn(request);
        EXPECT_EQ(client.ReadLn("\r\n", 5000), Ack);
    }
    client.WriteLn(Read(30, "II"));
    EXPECT_EQ(client.ReadLn("\r\n", 5000), "ERROR=TIMEOUT");
    sim.InjectFault(31, TKvFault::HighBit, "1PV", 1);
    client.WriteLn(Read(31, "1PV"));
    EXPECT_EQ(static_cast<unsigned char>(client.ReadLn("\r\n", 5000)[0]), 0x82);   // TCP carries bit 7 as it is

    sim.Stop();   // with the client still connected
    EXPECT_THROW(client.ReadLn("\r\n", 5000), EIdException);
}
