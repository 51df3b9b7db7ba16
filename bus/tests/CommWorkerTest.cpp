// The bus worker and the device frames end to end: the controller simulator behind a pseudo-terminal
// (the serial path) and behind its TCP gateway, the frames ticked as the chamber window ticks them,
// and the bytes checked in the simulator's request log.

#include "BusTestSupport.h"

#include "bus/BusTexts.h"
#include "bus/Kv11.h"
#include "bus/Kv14.h"
#include "bus/LinkSettings.h"
#include "framework/system/CommApi.h"
#include "framework/system/EventLoop.h"
#include "framework/system/IdTCPClient.h"
#include "framework/system/TcpServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <thread>

#include <unistd.h>

using namespace bustest;

namespace {

// The answer filed under ticket, waited for up to 30 s (empty when none came).
AnsiString FiledAnswer(UInt64 ticket)
{
    AnsiString answer;
    for (int i = 0; i < 15000 && answer.empty(); ++i) {
        answer = TakeResponse(ticket);
        if (answer.empty())
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return answer;
}

bool Online(TBelvoDevice& frame)
{
    return TickUntil(frame, [&] {
        return frame.FState == dsOnline && frame.FPendingReads.empty() && frame.FPendingWrites.empty();
    });
}

bool Logged(const TKvSimulator& sim, const std::string& hex)
{
    for (const TKvLogEntry& entry : sim.GetRequestLog())
        if (Hex(entry.Request) == hex)
            return true;
    return false;
}

class CommWorkerTest : public ::testing::TestWithParam<TLinkKind> {
protected:
    void SetUp() override
    {
        BusMessageDlg = [this](const WideString& text, TBusDlgKind, int) {
            Messages.push_back(text);
            return Choice;
        };
    }
    void TearDown() override
    {
        BusMessageDlg = nullptr;
        SetLinkReady(false);
        ResetBus();
    }

    std::vector<WideString> Messages;
    int Choice = bdrOk;
};

} // namespace

TEST_P(CommWorkerTest, EveryModelIsIdentifiedReadWholeAndPolled)
{
    struct Case {
        const char* name;
        TKvModel model;
        std::function<std::unique_ptr<TBelvoDevice>()> make;
        std::size_t valueRow;
        int cyclicRows;
    } cases[] = {
        {"KV14", TKvModel::KV14, [] { return std::make_unique<TKV14>(nullptr, 2, 3, 4); }, 16, 34},
        {"KV12", TKvModel::KV12, [] { return std::make_unique<TKV14>(nullptr, 2, 3, 2); }, 16, 34},
        {"KV11", TKvModel::KV11, [] { return std::make_unique<TKV11>(nullptr, 2, 3, 1); }, 12, 14},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TKvSimulator sim;
        sim.AddDevice(23, c.model);
        sim.SetRawValue(23, "1PV", "23.4");
        // The serial worker masks the parity bit that a 7E1 line leaves in every byte; a gateway
        // delivers 7-bit bytes.
        if (GetParam() == TLinkKind::Serial)
            sim.InjectFault(23, TKvFault::HighBit);
        std::unique_ptr<TBelvoDevice> frame = c.make();
        TSimLink link(sim, GetParam());
        ASSERT_TRUE(Online(*frame));
        EXPECT_EQ(frame->FRawValues[0], KvIdentity(c.model));
        EXPECT_FLOAT_EQ(frame->FValues[c.valueRow], 23.4f);
        EXPECT_FALSE(frame->FErrorVisible);

        // On the wire: the identity, then every row in table order, then cycles of the cyclic rows.
        std::vector<AnsiString> reads = ReadMnemonics(sim);
        int rows = frame->ParameterCount();
        ASSERT_GE(static_cast<int>(reads.size()), 1 + rows + c.cyclicRows);
        EXPECT_EQ(reads[0], "II");
        for (int i = 0; i < rows; ++i)
            ASSERT_EQ(reads[static_cast<std::size_t>(1 + i)], frame->Parameter(i)->Mnemonic) << "row " << i;
        for (int i = 0, cyclic = 0; i < rows; ++i) {
            if (frame->Parameter(i)->Cyclic) {
                ASSERT_EQ(reads[static_cast<std::size_t>(1 + rows + cyclic++)], frame->Parameter(i)->Mnemonic);
            }
        }

        sim.SetRawValue(23, "1PV", "-3.5");
        EXPECT_TRUE(TickUntil(*frame, [&] { return frame->FValues[c.valueRow] == -3.5f; }));
        EXPECT_TRUE(Messages.empty());
        frame.reset();
        link.Close();
        ResetBus();
    }
}

TEST_P(CommWorkerTest, AnswersAreTakenAsTheyArriveAndTheNextCycleStartsWithoutATick)
{
    TKvSimulator sim;
    sim.AddDevice(23, TKvModel::KV14);
    TKV14 frame(nullptr, 2, 3, 4);
    TSimLink link(sim, GetParam());
    // Only the event loop runs, as between two ticks of the window's timer: the worker hands each
    // answer over as it is filed.
    auto runUntil = [](const std::function<bool()>& done) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
        while (!done() && std::chrono::steady_clock::now() < deadline) {
            ProcessMessages();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return done();
    };
    ASSERT_TRUE(runUntil([&] { return frame.FState == dsOnline; }));
    int cycles = ReadCount(sim, "SY");
    ASSERT_TRUE(runUntil([&] { return ReadCount(sim, "SY") >= cycles + 3; }));
    EXPECT_EQ(frame.FState, dsOnline);
}

TEST_P(CommWorkerTest, FramesCrossTheLinkByteForByte)
{
    TKvSimulator sim;
    sim.AddDevice(1, TKvModel::KV14);
    TKV14 frame(nullptr, 0, 1, 4);
    TSimLink link(sim, GetParam());
    ASSERT_TRUE(Online(frame));
    EXPECT_TRUE(Logged(sim, "04 30 30 31 31 31 50 56 05")) << "the read of 1PV";

    frame.FSelectedParameter = 52;   // "1OF"
    frame.FEditValue = 2.5f;
    frame.SendEditedValue(false, false);
    ASSERT_TRUE(TickUntil(frame, [&] { return frame.FPendingWrites.empty(); }));
    EXPECT_TRUE(Logged(sim, "04 30 30 31 31 02 31 4F 46 32 2E 35 03 12"));
    EXPECT_EQ(sim.GetRawValue(1, "1OF"), "2.5");
}

TEST_P(CommWorkerTest, BlockCheckThatIsALineBreakCrossesTheLink)
{
    TKvSimulator sim;
    sim.AddDevice(23, TKvModel::KV11);
    sim.SetRawValue(23, "Kt", "1");    // the answer ends 03 0D
    sim.SetRawValue(23, "OL", "28");   // the answer ends 03 0A
    ASSERT_EQ(BlockCheck(AnsiString("Kt1\x03")), '\r');
    ASSERT_EQ(BlockCheck(AnsiString("OL28\x03")), '\n');
    TKV11 frame(nullptr, 2, 3, 1);
    TSimLink link(sim, GetParam());
    ASSERT_TRUE(Online(frame));
    EXPECT_FLOAT_EQ(frame.FValues[21], 1.0f);
    EXPECT_FLOAT_EQ(frame.FValues[17], 28.0f);
    EXPECT_FALSE(frame.FErrorVisible);

    // Requests too: "CO13" ends 03 0D, "CO14" 03 0A.
    frame.FSelectedParameter = 6;
    for (float value : {13.0f, 14.0f}) {
        frame.FEditValue = value;
        frame.SendEditedValue(false, false);
        ASSERT_TRUE(TickUntil(frame, [&] { return frame.FPendingWrites.empty(); }));
    }
    EXPECT_TRUE(Logged(sim, "04 32 32 33 33 02 43 4F 31 33 03 0D"));
    EXPECT_TRUE(Logged(sim, "04 32 32 33 33 02 43 4F 31 34 03 0A"));
    EXPECT_EQ(sim.GetRawValue(23, "CO"), "14");
    EXPECT_EQ(WrittenTexts(sim), (std::vector<AnsiString>{"CO13", "CO14"})) << "each accepted at the first try";
    EXPECT_EQ(Messages, std::vector<WideString>(2, u"Parameter Operator code has been changed"));
}

TEST_P(CommWorkerTest, ForeignIdentityAsksOncePerAnswerAndCancelDeclines)
{
    TKvSimulator sim;
    sim.AddDevice(7, TKvModel::KV11);
    TKV14 frame(nullptr, 0, 7, 4);
    TSimLink link(sim, GetParam());
    ASSERT_TRUE(TickUntil(frame, [&] { return Messages.size() >= 2; }));
    EXPECT_EQ(Messages[0], u"Misplaced device type with address: 0.7 and ID >1143.\\r\\nTry again?");
    Choice = bdrCancel;
    ASSERT_TRUE(TickUntil(frame, [&] { return frame.FState == dsDeclined; }));
    int identityReads = ReadCount(sim, "II");
    EXPECT_EQ(static_cast<int>(Messages.size()), identityReads) << "one question per answer";
    // A declined frame puts nothing more on the bus: it awaits nothing and has nothing queued.
    frame.ProcessTick();
    EXPECT_EQ(frame.FState, dsDeclined);
    EXPECT_TRUE(frame.FPendingReads.empty());
    EXPECT_TRUE(frame.FPendingWrites.empty());
    {
        TBusReadLock lock(QueueLock);
        EXPECT_TRUE(RequestQueue.empty());
    }
    EXPECT_EQ(ReadCount(sim), identityReads);
}

TEST_P(CommWorkerTest, SilentControllerShowsTimeOutAndIsAskedForItsIdentityAgain)
{
    TKvSimulator sim;
    sim.AddDevice(23, TKvModel::KV14);
    sim.InjectFault(23, TKvFault::Silence);
    TKV14 frame(nullptr, 2, 3, 4);
    TSimLink link(sim, GetParam());
    ASSERT_TRUE(TickUntil(frame, [&] { return ReadCount(sim, "II") >= 3; }));
    // One look at the log: the worker goes on asking while the test reads it.
    for (const AnsiString& read : ReadMnemonics(sim))
        EXPECT_EQ(read, "II");
    TickUntil(frame, [&] { return frame.FErrorCaption == "TIME_OUT"; });
    EXPECT_EQ(frame.FState, dsIdentify);
    EXPECT_EQ(frame.FErrorCaption, "TIME_OUT");
    EXPECT_TRUE(frame.FErrorVisible);
    sim.ClearFaults();
    EXPECT_TRUE(Online(frame));
    EXPECT_FALSE(frame.FErrorVisible);
}

TEST_P(CommWorkerTest, WriteIsRepeatedUntilAcceptedOrRefusedAndReportedUnlessItIsAHandshake)
{
    TKvSimulator sim;
    sim.AddDevice(23, TKvModel::KV14);
    TKV14 frame(nullptr, 2, 3, 4);
    TSimLink link(sim, GetParam());
    ASSERT_TRUE(Online(frame));

    sim.InjectFault(23, TKvFault::Silence, "CO", 2);
    frame.FSelectedParameter = 5;   // "CO", -999..9999
    frame.FEditValue = 12;
    frame.SendEditedValue(false, false);
    ASSERT_TRUE(TickUntil(frame, [&] { return frame.FPendingWrites.empty(); }));
    EXPECT_EQ(WrittenTexts(sim), std::vector<AnsiString>(3, "CO12"));
    EXPECT_EQ(Messages, std::vector<WideString>{u"Parameter Operator code has been changed"});

    frame.FEditValue = 10000;   // beyond the controller's limit: refused
    frame.SendEditedValue(false, false);
    ASSERT_TRUE(TickUntil(frame, [&] { return frame.FPendingWrites.empty(); }));
    ASSERT_EQ(Messages.size(), 2u);
    EXPECT_EQ(Messages[1], u"Parameter Operator code is read only or value out of range");
    EXPECT_EQ(sim.GetRawValue(23, "CO"), "12");

    // Tag 1: the status-word write and an accepted start show nothing.
    frame.ResetAlarmClick();
    frame.SendProgramCommand("2KS", 25, true, 3);
    ASSERT_TRUE(TickUntil(frame, [&] { return frame.FPendingWrites.empty() && sim.IsChamberRunning(23, 1); }));
    ASSERT_TRUE(TickUntil(frame, [&] { return WrittenTexts(sim).size() == 6; }));
    EXPECT_EQ(WrittenTexts(sim).back(), "SW>0002");
    EXPECT_EQ(Messages.size(), 2u);
    // A start the controller refuses is reported, so the operator does not take the chamber for running.
    frame.SendProgramCommand("3KS", 26, true, 9);
    ASSERT_TRUE(TickUntil(frame, [&] { return frame.FPendingWrites.empty(); }));
    ASSERT_EQ(Messages.size(), 3u);
    EXPECT_EQ(Messages[2], u"Parameter Program status is read only or value out of range");
    EXPECT_FALSE(sim.IsChamberRunning(23, 2));
}

TEST_P(CommWorkerTest, ReReadBitIsAnsweredWithAStatusWriteAndAFullRead)
{
    TKvSimulator sim;
    sim.AddDevice(23, TKvModel::KV14);
    sim.SetRawValue(23, "SW", ">1008");
    TKV14 frame(nullptr, 2, 3, 4);
    TSimLink link(sim, GetParam());
    ASSERT_TRUE(Online(frame));
    ASSERT_TRUE(TickUntil(frame, [&] { return ReadCount(sim, "8LH") >= 2; }));
    EXPECT_EQ(WrittenTexts(sim), std::vector<AnsiString>{"SW>1000"});
    EXPECT_EQ(sim.GetRawValue(23, "SW"), ">1000");
    EXPECT_EQ(ReadCount(sim, "8LH"), 2) << "the first full read and the one the controller asked for";
    ASSERT_TRUE(Online(frame));
    EXPECT_EQ(ReadCount(sim, "8LH"), 2);
    EXPECT_TRUE(Messages.empty()) << "the handshake is silent";
}

TEST_P(CommWorkerTest, KeyboardLockReachesTheController)
{
    TKvSimulator sim;
    sim.AddDevice(23, TKvModel::KV11);
    sim.SetRawValue(23, "SW", ">0001");
    TKV11 frame(nullptr, 2, 3, 1);
    TSimLink link(sim, GetParam());
    ASSERT_TRUE(Online(frame));

    frame.UpdateMenus();
    ASSERT_FALSE(frame.FKeyboardLockChecked);
    frame.ToggleKeyboardLock(frame.FKeyboardLockChecked);
    ASSERT_TRUE(TickUntil(frame, [&] { return frame.FRawValues[1] == ">0005"; }));
    EXPECT_EQ(sim.GetRawValue(23, "SW"), ">0005");
    frame.UpdateMenus();
    ASSERT_TRUE(frame.FKeyboardLockChecked);
    frame.ToggleKeyboardLock(frame.FKeyboardLockChecked);
    ASSERT_TRUE(TickUntil(frame, [&] { return frame.FRawValues[1] == ">0001"; }));
    EXPECT_EQ(WrittenTexts(sim), (std::vector<AnsiString>{"SW>0005", "SW>0001"}));
    EXPECT_TRUE(Messages.empty());
}

TEST_P(CommWorkerTest, ConfigurationSavedAndLoadedBackChangesNothingAndOneEditWritesOnce)
{
    std::filesystem::path folder =
        std::filesystem::temp_directory_path() /
        ("vd-bus-link-config-" + std::to_string(::getpid()) +
         (GetParam() == TLinkKind::Serial ? "-serial" : "-tcp"));
    std::filesystem::create_directories(folder);
    AnsiString name = (folder / "KV14.cfg").string();

    TKvSimulator sim;
    sim.AddDevice(23, TKvModel::KV14);
    sim.AddDevice(25, TKvModel::KV14);   // same group: the load must not reach it
    sim.SetGroupWritesAnswered(true);
    sim.SetRawValue(23, "PP", "5");
    TKV14 frame(nullptr, 2, 3, 4);
    TSimLink link(sim, GetParam());
    ASSERT_TRUE(Online(frame));

    frame.SaveConfiguration(name);
    EXPECT_EQ(frame.LoadConfiguration(name), 0);
    EXPECT_TRUE(frame.FPendingWrites.empty());
    {
        TBusReadLock lock(QueueLock);
        for (const TBusRequest& request : RequestQueue)
            EXPECT_NE(request.Bytes[5], BusChar::STX) << "a write queued: " << Hex(request.Bytes);
    }
    EXPECT_TRUE(WrittenTexts(sim).empty());

    std::ifstream in(name, std::ios::binary);
    AnsiString saved((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    std::size_t line = 0;
    for (int row = 0; row < 11; ++row)
        line = saved.find("\r\n", line) + 2;
    ASSERT_EQ(saved.substr(line, 3), "5\r\n");   // row 11, "PP"
    saved.replace(line, 1, "17");
    std::ofstream(name, std::ios::binary | std::ios::trunc) << saved;

    EXPECT_EQ(frame.LoadConfiguration(name), 1);
    ASSERT_TRUE(TickUntil(frame, [&] { return frame.FPendingWrites.empty(); }));
    EXPECT_EQ(WrittenTexts(sim), std::vector<AnsiString>{"PP17"});
    EXPECT_EQ(WrittenTexts(sim, "2233").size(), 1u) << "to the chosen controller alone";
    EXPECT_EQ(sim.GetRawValue(23, "PP"), "17");
    EXPECT_NE(sim.GetRawValue(25, "PP"), "17") << "a controller of the group that nobody chose";
    EXPECT_EQ(Messages, std::vector<WideString>{FormatText(StrKonfigRezultat, {u"2.3", u"1", u"1"})});
    std::filesystem::remove_all(folder);
}

TEST_P(CommWorkerTest, LinkChangeEndsTheExchangeInProgressQuietly)
{
    TKvSimulator sim;
    sim.AddDevice(23, TKvModel::KV14);
    sim.InjectFault(23, TKvFault::Silence);
    TKV14 frame(nullptr, 2, 3, 4);
    {
        TSimLink link(sim, GetParam(), 60000);
        ASSERT_TRUE(TickUntil(frame, [&] { return ReadCount(sim) >= 1; }));
        // The worker is in its read, or about to enter it. Closing goes through BeginLinkChange, which
        // ends the read in progress or makes the next one return at once: without it this would take
        // a minute.
    }
    ASSERT_TRUE(TickUntil(frame, [&] { return frame.FErrorCaption == "TIME_OUT"; }));
    EXPECT_TRUE(Messages.empty()) << "a link closed on purpose is no failure to report";
    sim.ClearFaults();
    TSimLink link(sim, GetParam());
    EXPECT_TRUE(Online(frame));
}

TEST_P(CommWorkerTest, WorkerIsGoneWithinOneTimeOutOfTheLastFrame)
{
    constexpr int timeOutMs = 3000;
    TKvSimulator sim;
    sim.AddDevice(23, TKvModel::KV14);
    sim.InjectFault(23, TKvFault::Silence);
    // The simulator's gateway answers "ERROR=TIMEOUT" at once; a gateway that keeps the worker in its
    // read for the whole time-out is a listening socket that never answers.
    TTcpServer silentGateway;
    std::unique_ptr<TIdTCPClient> client;
    std::unique_ptr<TTcpConnection> accepted;
    std::unique_ptr<TSimLink> link;
    if (GetParam() == TLinkKind::Serial) {
        link = std::make_unique<TSimLink>(sim, TLinkKind::Serial, timeOutMs);
    } else {
        silentGateway.Listen(0);
        client = std::make_unique<TIdTCPClient>();
        client->SetHost("127.0.0.1");
        client->SetPort(silentGateway.GetPort());
        client->Connect();
        accepted = silentGateway.Accept(2000);
        ASSERT_TRUE(accepted);
        TimeOutTCP = timeOutMs;
        ConnectionType = 1;
        TcpClient = client.get();
        SetLinkReady(true);
    }
    auto frame = std::make_unique<TKV14>(nullptr, 2, 3, 4);
    if (GetParam() == TLinkKind::Serial) {
        ASSERT_TRUE(TickUntil(*frame, [&] { return ReadCount(sim) >= 1; }));
    } else {
        AnsiString received;
        for (int i = 0; i < 100 && received.find("\r\n") == AnsiString::npos; ++i)
            received += accepted->Read(256, 20);
        ASSERT_EQ(Hex(received), "04 32 32 33 33 49 49 05 0D 0A");
    }
    // The worker waits for the answer, or is about to: ending it ends that wait, or the next one at once.
    auto before = std::chrono::steady_clock::now();
    frame.reset();
    auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - before);
    EXPECT_LT(waited.count(), timeOutMs + 1000);
    EXPECT_EQ(CommThread, nullptr);
    EXPECT_EQ(QueueLock, nullptr);
    EXPECT_EQ(MailboxLock, nullptr);
    if (client) {
        BeginLinkChange();
        TcpClient = nullptr;
        client.reset();
        EndLinkChange();
    }
}

INSTANTIATE_TEST_SUITE_P(Links, CommWorkerTest, ::testing::Values(TLinkKind::Serial, TLinkKind::Tcp),
                         [](const ::testing::TestParamInfo<TLinkKind>& info) {
                             return info.param == TLinkKind::Serial ? "Serial" : "Tcp";
                         });

TEST(CommWorker, SleepsWhileTheLinkIsDownThenSendsInQueueOrder)
{
    SetLinkReady(false);
    TKvSimulator sim;
    sim.AddDevice(23, TKvModel::KV14);
    TKV14 frame(nullptr, 2, 3, 4);        // "II" at the front
    frame.QueueRead(3, false);   // "V0" behind it
    frame.QueueRead(4, true);    // "CN" ahead of both
    std::clock_t before = std::clock();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    double cpuMs = 1000.0 * static_cast<double>(std::clock() - before) / CLOCKS_PER_SEC;
    EXPECT_LT(cpuMs, 100.0) << "a spinning worker would use the whole 500 ms";
    EXPECT_EQ(RequestQueue.size(), 3u);
    EXPECT_TRUE(ResponseMailbox.empty());

    TSimLink link(sim, TLinkKind::Tcp);
    EXPECT_TRUE(Online(frame));
    std::vector<AnsiString> reads = ReadMnemonics(sim);
    ASSERT_GE(reads.size(), 3u);
    EXPECT_EQ(std::vector<AnsiString>(reads.begin(), reads.begin() + 3), (std::vector<AnsiString>{"CN", "II", "V0"}));
    link.Close();
    SetLinkReady(false);
    ResetBus();
}

TEST(CommWorker, NextWorkerOnTheSamePortSendsItsFirstRequest)
{
    // The last frame ends the worker; a frame made afterwards on the same serial port brings a new
    // worker, whose first request must reach the controller (no cancel of the old worker left on the
    // port, no write lost without a word).
    std::vector<WideString> messages;
    BusMessageDlg = [&](const WideString& text, TBusDlgKind, int) {
        messages.push_back(text);
        return bdrOk;
    };
    TKvSimulator sim;
    sim.AddDevice(23, TKvModel::KV14);
    TSimLink link(sim, TLinkKind::Serial, 1500);
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        TKV14 frame(nullptr, 2, 3, 4);
        AnsiString caption;
        ASSERT_TRUE(TickUntil(frame, [&] {
            if (!frame.FErrorCaption.empty())
                caption = frame.FErrorCaption;
            return frame.FState != dsIdentify || !caption.empty();
        }));
        EXPECT_EQ(caption, "") << "the identity read was not answered";
        EXPECT_TRUE(Online(frame));
    }
    EXPECT_TRUE(messages.empty());
    BusMessageDlg = nullptr;
    link.Close();
    SetLinkReady(false);
    ResetBus();
}

TEST(CommWorker, SerialAnswerIsWhatTheReadDeliveredWhateverByteCountIsSet)
{
    TKvSimulator sim;
    sim.AddDevice(23, TKvModel::KV11);
    // Fifteen bytes, the longest answer a serial read keeps.
    sim.SetRawValue(23, "1PV", "-123.4567");
    const AnsiString longAnswer = Answer("1PV", "-123.4567");
    ASSERT_EQ(longAnswer.size(), 15u);
    TKV11 frame(nullptr, 2, 3, 1);   // keeps the worker alive; never ticked
    TSimLink link(sim, TLinkKind::Serial);
    // The byte count comes from the settings: one that would cut every answer short, the usual one,
    // and one beyond the receive buffer.
    for (int count : {1, 15, 50, 5000}) {
        SCOPED_TRACE(count);
        TimeOutCom = count;
        UInt64 longRead = QueueRequest(Bytes({0x04, '2', '2', '3', '3', '1', 'P', 'V', 0x05}), false);
        UInt64 missingRead = QueueRequest(Bytes({0x04, '2', '2', '3', '3', 'X', 'Y', 0x05}), false);
        EXPECT_EQ(Hex(FiledAnswer(longRead)), Hex(longAnswer));
        // A lone EOT after a long answer: padding from the buffer would follow it.
        EXPECT_EQ(Hex(FiledAnswer(missingRead)), "04");
    }
    TimeOutCom = 50;
    link.Close();
    SetLinkReady(false);
    ResetBus();
}

TEST(CommWorker, SerialAnswersOfChangingWidthAreReadWholeAtTheLinesPace)
{
    // The controller answers byte by byte at 9600 baud, and the same read is answered with values
    // shorter and longer than the one before: each answer is taken whole, never cut where the last
    // one ended nor padded beyond its own end.
    TKvSimulator sim;
    sim.AddDevice(23, TKvModel::KV11);
    sim.SetBaudRate(9600);
    TKV11 frame(nullptr, 2, 3, 1);   // keeps the worker alive; never ticked
    TSimLink link(sim, TLinkKind::Serial, 10000);
    DCB dcb{};
    ASSERT_TRUE(GetCommState(CommHandle.load(), &dcb));
    dcb.BaudRate = 9600;
    ASSERT_TRUE(SetCommState(CommHandle.load(), &dcb));
    // The simulator's thread writes the bytes at the line's pace, and on a loaded machine it can lose
    // the processor for longer than a controller ever pauses inside an answer. A read here ends only
    // because the answer is whole, never on a gap of the simulator's making.
    COMMTIMEOUTS timeouts{};
    ASSERT_TRUE(GetCommTimeouts(CommHandle.load(), &timeouts));
    timeouts.ReadIntervalTimeout = 10000;
    ASSERT_TRUE(SetCommTimeouts(CommHandle.load(), &timeouts));
    for (const char* value : {"20.0", "20.0", "9.9", "-123.4567", "1", "1", "20.25"}) {
        SCOPED_TRACE(value);
        sim.SetRawValue(23, "1PV", value);
        UInt64 read = QueueRequest(Bytes({0x04, '2', '2', '3', '3', '1', 'P', 'V', 0x05}), false);
        EXPECT_EQ(Hex(FiledAnswer(read)), Hex(Answer("1PV", value)));
    }
    link.Close();
    SetLinkReady(false);
    ResetBus();
}

TEST(CommWorker, LostGatewayIsReportedOnceAndTheFrameGoesOn)
{
    std::vector<WideString> messages;
    BusMessageDlg = [&](const WideString& text, TBusDlgKind, int) {
        messages.push_back(text);
        return bdrOk;
    };
    {
        TKvSimulator sim;
        sim.AddDevice(23, TKvModel::KV14);
        sim.InjectFault(23, TKvFault::Silence);
        TKV14 frame(nullptr, 2, 3, 4);
        TSimLink link(sim, TLinkKind::Tcp);
        ASSERT_TRUE(TickUntil(frame, [&] { return ReadCount(sim) >= 1; }));
        sim.Stop();   // the gateway goes away
        // Every exchange now fails; the frame still gets the time-out status for each and asks again
        // after a pause.
        ASSERT_TRUE(TickUntil(frame, [&] { return !messages.empty(); }));
        // Several more exchanges fail (the worker tries to reach the gateway again between them)
        // without another report.
        int failures = frame.FRowFailures[0];
        ASSERT_TRUE(TickUntil(frame, [&] { return frame.FRowFailures[0] >= failures + 3; }, 30000));
        ASSERT_EQ(messages.size(), 1u) << "one report for the whole run of failures";
        EXPECT_EQ(messages[0].substr(0, 15), u"THREAD ERROR - ");
        EXPECT_EQ(frame.FState, dsIdentify);
        // The identity read is out, or waits for its pause to be asked again.
        EXPECT_TRUE(frame.FPendingReads.size() == 1u || frame.FIdentifyRetryDue) << frame.FPendingReads.size();
        EXPECT_EQ(frame.FErrorCaption, "TIME_OUT");
    }
    BusMessageDlg = nullptr;
    SetLinkReady(false);
    ResetBus();
}
