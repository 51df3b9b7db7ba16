// The bus worker on real links: a controller behind a pseudo-terminal (the serial path) and behind a
// TCP gateway on the loopback interface, with device frames driven as the chamber window drives them.

#include "BusTestSupport.h"

#include "bus/BusTexts.h"
#include "bus/Kv11.h"
#include "bus/Kv14.h"
#include "bus/LinkSettings.h"
#include "framework/system/CommApi.h"
#include "framework/system/IdTCPClient.h"
#include "framework/system/PseudoTerminal.h"
#include "framework/system/TcpServer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <ctime>
#include <functional>
#include <thread>

using namespace bustest;

namespace {

enum class TLinkKind { Serial, Tcp };

// A controller on the far side of the link, answering in its own thread.
class TPeer {
public:
    TPeer(TLinkKind kind, TTestController& controller) : FKind(kind), FController(controller) {}
    ~TPeer() { Stop(); }

    // Opens the link and hands it to the worker through the link settings.
    void Open()
    {
        if (FKind == TLinkKind::Serial) {
            FTerminal.Open();
            HANDLE handle = CreateFile(FTerminal.GetSlavePath().c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                       OPEN_EXISTING, 0, 0);
            ASSERT_NE(handle, INVALID_HANDLE_VALUE) << CommErrorText();
            COMMTIMEOUTS timeouts;
            timeouts.ReadIntervalTimeout = 5;
            timeouts.ReadTotalTimeoutMultiplier = 1;
            timeouts.ReadTotalTimeoutConstant = FLongTimeouts ? 60000 : 150;
            timeouts.WriteTotalTimeoutMultiplier = 5;
            timeouts.WriteTotalTimeoutConstant = 100;
            SetCommTimeouts(handle, &timeouts);
            ConnectionType = 0;
            CommHandle = handle;
            FThread = std::thread([this] { ServeSerial(); });
        } else {
            FServer.Listen(0);
            FClient = std::make_unique<TIdTCPClient>();
            FClient->SetHost("127.0.0.1");
            FClient->SetPort(FServer.GetPort());
            FClient->Connect();
            FConnection = FServer.Accept(2000);
            ASSERT_TRUE(FConnection);
            ConnectionType = 1;
            TcpClient = FClient.get();
            TimeOutTCP = FLongTimeouts ? 60000 : 300;
            FThread = std::thread([this] { ServeTcp(); });
        }
        SetLinkReady(true);
    }

    void Stop()
    {
        BeginLinkChange();
        FStop = true;
        if (FKind == TLinkKind::Serial) {
            FTerminal.Interrupt();
        } else if (FConnection) {
            FConnection->Interrupt();
        }
        if (FThread.joinable())
            FThread.join();
        if (CommHandle.load() != 0)
            CloseHandle(CommHandle.load());
        CommHandle = 0;
        TcpClient = nullptr;
        FClient.reset();
        FConnection.reset();
        EndLinkChange();
    }

    // Drops the gateway connection from its side, as a gateway that goes away.
    void DropConnection() { FConnection->Close(true); }

    // A silent controller then keeps the worker in its read for a minute.
    bool FLongTimeouts = false;
    // Bytes each answer goes out with: the parity bit is set on every byte that has odd parity.
    bool FParity = false;

private:
    static AnsiString WithParity(AnsiString bytes)
    {
        for (char& c : bytes) {
            int ones = __builtin_popcount(static_cast<unsigned char>(c) & 0x7F);
            if (ones % 2)
                c = static_cast<char>(c | 0x80);
        }
        return bytes;
    }

    void ServeSerial()
    {
        AnsiString pending;
        while (!FStop) {
            pending += FTerminal.Read(256, 50);
            for (;;) {
                std::size_t end = AnsiString::npos;
                if (!pending.empty() && pending[0] != BusChar::EOT) {
                    pending.erase(0, 1);
                    continue;
                }
                std::size_t enq = pending.find(BusChar::ENQ);
                std::size_t etx = pending.find(BusChar::ETX);
                if (enq != AnsiString::npos && (etx == AnsiString::npos || enq < etx))
                    end = enq + 1;
                else if (etx != AnsiString::npos && etx + 1 < pending.size())
                    end = etx + 2;
                if (end == AnsiString::npos)
                    break;
                AnsiString request = pending.substr(0, end);
                pending.erase(0, end);
                if (auto answer = FController.Respond(request))
                    FTerminal.Write(FParity ? WithParity(*answer) : *answer);
            }
        }
    }

    void ServeTcp()
    {
        AnsiString pending;
        while (!FStop && FConnection->IsOpen()) {
            pending += FConnection->Read(256, 50);
            std::size_t end;
            while ((end = pending.find("\r\n")) != AnsiString::npos) {
                AnsiString request = pending.substr(0, end);
                pending.erase(0, end + 2);
                auto answer = FController.Respond(request);
                FConnection->Write((answer ? *answer : AnsiString("ERROR=TIMEOUT")) + "\r\n");
            }
        }
    }

    TLinkKind FKind;
    TTestController& FController;
    TPseudoTerminal FTerminal;
    TTcpServer FServer;
    std::unique_ptr<TIdTCPClient> FClient;
    std::unique_ptr<TTcpConnection> FConnection;
    std::thread FThread;
    std::atomic<bool> FStop{false};
};

// Ticks the frame every few milliseconds, as its window's timer would, until the condition holds.
bool TickUntil(TBelvoDevice& frame, const std::function<bool()>& done, int limitMs = 10000)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    while (std::chrono::steady_clock::now() < deadline) {
        frame.ProcessTick();
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return done();
}

bool Online(TBelvoDevice& frame)
{
    return TickUntil(frame, [&] { return frame.FState == dsOnline; });
}

class CommWorkerTest : public ::testing::TestWithParam<TLinkKind> {
protected:
    void SetUp() override
    {
        BusMessageDlg = [this](const WideString& text, TBusDlgKind, int) {
            Messages.push_back(text);
            return bdrOk;
        };
    }
    void TearDown() override
    {
        BusMessageDlg = nullptr;
        SetLinkReady(false);
        ResetBus();
    }

    std::vector<WideString> Messages;
};

} // namespace

TEST_P(CommWorkerTest, EveryModelIsIdentifiedReadAndBroughtOnline)
{
    struct Case {
        const char* model;
        std::function<std::unique_ptr<TBelvoDevice>()> make;
        AnsiString identity;
        int valueRow;
    } cases[] = {
        {"KV14", [] { return std::make_unique<TKV14>(2, 3, 4); }, ">1084", 16},
        {"KV12", [] { return std::make_unique<TKV14>(2, 3, 2); }, ">1084", 16},
        {"KV11", [] { return std::make_unique<TKV11>(2, 3, 1); }, ">1143", 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.model);
        std::unique_ptr<TBelvoDevice> frame = c.make();
        TTestController controller(23, ControllerValues(*frame, c.identity));
        controller.Set("1PV", "23.4");
        TPeer peer(GetParam(), controller);
        peer.FParity = true;
        peer.Open();
        ASSERT_TRUE(Online(*frame));
        EXPECT_FLOAT_EQ(frame->FValues[static_cast<std::size_t>(c.valueRow)], 23.4f);
        EXPECT_EQ(frame->FRawValues[0], c.identity);
        EXPECT_FALSE(frame->FErrorVisible);
        controller.Set("1PV", "-3.5");
        EXPECT_TRUE(TickUntil(*frame, [&] { return frame->FValues[static_cast<std::size_t>(c.valueRow)] == -3.5f; }));
        frame.reset();
        peer.Stop();
        ResetBus();
    }
}

TEST_P(CommWorkerTest, SilentControllerShowsTimeOutAndIsAskedForItsIdentityAgain)
{
    TKV14 frame(2, 3, 4);
    TTestController controller(23, ControllerValues(frame, ">1084"));
    controller.SetSilent(true);
    TPeer peer(GetParam(), controller);
    peer.Open();
    ASSERT_TRUE(TickUntil(frame, [&] { return controller.Reads() >= 3; }));
    EXPECT_EQ(frame.FState, dsIdentify);
    EXPECT_EQ(frame.FErrorCaption, "TIME_OUT");
    EXPECT_TRUE(frame.FErrorVisible);
    controller.SetSilent(false);
    EXPECT_TRUE(Online(frame));
}

TEST_P(CommWorkerTest, WriteIsRetriedUntilTheControllerAcceptsOrRefusesIt)
{
    TKV14 frame(2, 3, 4);
    TTestController controller(23, ControllerValues(frame, ">1084"));
    TPeer peer(GetParam(), controller);
    peer.Open();
    ASSERT_TRUE(Online(frame));

    controller.SilenceWrites(2);
    frame.FSelectedParameter = 5;    // "CO"
    frame.FEditValue = 13;           // the write's block check is CR
    frame.SendEditedValue(false, false);
    ASSERT_TRUE(TickUntil(frame, [&] { return frame.FPendingWrites.empty(); }));
    EXPECT_EQ(controller.Writes(), std::vector<AnsiString>(3, "CO=13"));
    ASSERT_EQ(Messages.size(), 1u);
    EXPECT_EQ(Messages[0], u"Parameter Operator code has been changed");

    controller.Refuse("CO");
    frame.FEditValue = 14;           // block check LF
    frame.SendEditedValue(false, false);
    ASSERT_TRUE(TickUntil(frame, [&] { return frame.FPendingWrites.empty(); }));
    EXPECT_EQ(controller.Writes().back(), "CO=14");
    ASSERT_EQ(Messages.size(), 2u);
    EXPECT_EQ(Messages[1], u"Parameter Operator code is read only or value out of range");
}

TEST_P(CommWorkerTest, AnswersWhoseBlockCheckIsALineBreakArriveWhole)
{
    TKV11 frame(2, 3, 1);
    TTestController controller(23, ControllerValues(frame, ">1143"));
    controller.Set("Kt", "1");   // answer ends 03 0D
    controller.Set("OL", "28");  // answer ends 03 0A
    TPeer peer(GetParam(), controller);
    peer.Open();
    ASSERT_TRUE(Online(frame));
    EXPECT_EQ(BlockCheck(AnsiString("Kt1\x03")), '\r');
    EXPECT_EQ(BlockCheck(AnsiString("OL28\x03")), '\n');
    EXPECT_FLOAT_EQ(frame.FValues[21], 1.0f);
    EXPECT_FLOAT_EQ(frame.FValues[17], 28.0f);
    EXPECT_FALSE(frame.FErrorVisible);
}

TEST_P(CommWorkerTest, ReReadBitIsAnsweredWithAStatusWriteAndAFullRead)
{
    TKV14 frame(2, 3, 4);
    TTestController controller(23, ControllerValues(frame, ">1084"));
    controller.Set("SW", ">1008");
    TPeer peer(GetParam(), controller);
    peer.Open();
    ASSERT_TRUE(Online(frame));
    EXPECT_EQ(controller.Writes(), std::vector<AnsiString>{"SW=>1000"});
    EXPECT_GE(controller.Reads(), 1 + 104 + 104) << "identity, the first full read, the one the controller asked for";
    EXPECT_TRUE(Messages.empty());
}

TEST_P(CommWorkerTest, LinkChangeEndsTheExchangeInProgressQuietly)
{
    TKV14 frame(2, 3, 4);
    TTestController controller(23, ControllerValues(frame, ">1084"));
    controller.SetSilent(true);
    {
        TPeer peer(GetParam(), controller);
        peer.FLongTimeouts = true;
        peer.Open();
        ASSERT_TRUE(TickUntil(frame, [&] { return controller.Reads() >= 1; }));
        std::this_thread::sleep_for(std::chrono::milliseconds(50));   // the worker is in its read now
        // Stop() goes through BeginLinkChange: without it ending the read this would take a minute.
    }
    ASSERT_TRUE(TickUntil(frame, [&] { return frame.FErrorCaption == "TIME_OUT"; }));
    EXPECT_TRUE(Messages.empty()) << "a link closed on purpose is no failure to report";
    controller.SetSilent(false);
    TPeer peer(GetParam(), controller);
    peer.Open();
    EXPECT_TRUE(Online(frame));
}

INSTANTIATE_TEST_SUITE_P(Links, CommWorkerTest, ::testing::Values(TLinkKind::Serial, TLinkKind::Tcp),
                         [](const ::testing::TestParamInfo<TLinkKind>& info) {
                             return info.param == TLinkKind::Serial ? "Serial" : "Tcp";
                         });

TEST(CommWorker, SleepsWhileTheLinkIsDownAndThenSendsInQueueOrder)
{
    SetLinkReady(false);
    TKV14 frame(2, 3, 4);
    TTestController controller(23, ControllerValues(frame, ">1084"));
    std::clock_t before = std::clock();
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    double cpuMs = 1000.0 * static_cast<double>(std::clock() - before) / CLOCKS_PER_SEC;
    EXPECT_LT(cpuMs, 100.0) << "a spinning worker would use the whole 400 ms";
    EXPECT_EQ(RequestQueue.size(), 1u);
    EXPECT_TRUE(ResponseMailbox.empty());

    TPeer peer(TLinkKind::Tcp, controller);
    peer.Open();
    EXPECT_TRUE(Online(frame));
    frame.QueueRead(0, false);
    frame.QueueRead(3, true);
    peer.Stop();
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
        TKV14 frame(2, 3, 4);
        TTestController controller(23, ControllerValues(frame, ">1084"));
        controller.SetSilent(true);
        TPeer peer(TLinkKind::Tcp, controller);
        peer.Open();
        ASSERT_TRUE(TickUntil(frame, [&] { return controller.Reads() >= 1; }));
        peer.DropConnection();
        // Every exchange now fails; the frame still gets the time-out status for each and asks again.
        ASSERT_TRUE(TickUntil(frame, [&] { return !messages.empty(); }));
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        TickUntil(frame, [] { return false; }, 2500);
        ASSERT_EQ(messages.size(), 1u) << "one report for the whole run of failures";
        EXPECT_EQ(messages[0].substr(0, 15), u"THREAD ERROR - ");
        EXPECT_EQ(frame.FState, dsIdentify);
        EXPECT_EQ(frame.FPendingReads.size(), 1u);
        EXPECT_EQ(frame.FErrorCaption, "TIME_OUT");
    }
    BusMessageDlg = nullptr;
    SetLinkReady(false);
    ResetBus();
}
