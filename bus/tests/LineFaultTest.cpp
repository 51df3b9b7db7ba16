// The bus on a line that misbehaves: a proxy between the worker and the controller simulator spoils
// answers (block check, cut-off, garbled, wrong echo, refused, not a number, late, none), over a
// pseudo-terminal and through a TCP gateway. What must hold: no value whose read failed passes for
// current, a controller that is not heard goes offline within a bounded time and comes back by
// itself, retries are bounded and paced, and a late answer is never taken for the next request's.

#include "LineProxy.h"

#include "bus/BusTexts.h"
#include "bus/Kv14.h"
#include "bus/LinkSettings.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <ostream>
#include <string>
#include <tuple>
#include <thread>

using namespace bustest;

namespace {

constexpr int Address = 23;
constexpr int RowPV1 = 16;   // "1PV"
constexpr int RowSP1 = 20;   // "1SP"
constexpr int ReadTimeOutMs = 300;

bool Idle(const TBelvoDevice& frame)
{
    return frame.FPendingReads.empty() && frame.FPendingWrites.empty();
}

// One fault of the table: on the reads of "1PV" alone, or on every answer of the controller.
struct TFaultCase {
    const char* Name;
    TLineFault Fault;
    int DelayMs;
    bool EveryAnswer;
    const char* Label;   // what the error label shows while the fault lasts
};

const TFaultCase FaultCases[] = {
    {"OneRowBlockCheck", TLineFault::CheckSum, 0, false, "CHESK_SUM"},
    {"OneRowRefused", TLineFault::Refused, 0, false, "PROTOCOL"},
    {"OneRowNotANumber", TLineFault::NotANumber, 0, false, "FORMAT"},
    {"OneRowSilent", TLineFault::Silent, 0, false, "TIME_OUT"},
    {"EveryAnswerCutShort", TLineFault::Truncated, 0, true, "PROTOCOL"},
    {"EveryAnswerGarbled", TLineFault::Garbled, 0, true, "PROTOCOL"},
    {"EveryAnswerWithAnotherEcho", TLineFault::WrongEcho, 0, true, "MNEMONIK"},
    {"EveryAnswerLate", TLineFault::Late, 2 * ReadTimeOutMs, true, nullptr},
    {"SilentController", TLineFault::Silent, 0, true, "TIME_OUT"},
};

void PrintTo(const TFaultCase& faultCase, std::ostream* out) { *out << faultCase.Name; }

template <class Param>
class LineFaultFixture : public ::testing::TestWithParam<Param> {
protected:
    void SetUp() override
    {
        BusMessageDlg = [this](const WideString& text, TBusDlgKind, int) {
            Messages.push_back(text);
            return bdrOk;
        };
        Sim.AddDevice(Address, TKvModel::KV14);
        Sim.SetRawValue(Address, "1PV", "21.5");
        Sim.SetRawValue(Address, "1SP", "60.0");
    }
    void TearDown() override
    {
        BusMessageDlg = nullptr;
        SetLinkReady(false);
        ResetBus();
    }

    // Every value the frame holds as current is the controller's, never another row's; the value
    // "1PV" had before the fault may stay current only until a read of it fails.
    void CheckCurrentValues(const TBelvoDevice& frame)
    {
        Byte status = frame.FRowStatus[RowPV1];
        FPvFailed = FPvFailed || (status != 0 && status != bsOk);
        for (int row : {RowPV1, RowSP1}) {
            if (!frame.RowCurrent(row))
                continue;
            AnsiString raw = frame.FRawValues[static_cast<std::size_t>(row)];
            if (row == RowPV1 && !FPvFailed && raw == "21.5")
                continue;
            ASSERT_EQ(raw, Sim.GetRawValue(Address, frame.Parameter(row)->Mnemonic)) << "row " << row;
        }
        if (frame.FState == dsOnline) {
            ASSERT_TRUE(frame.RowCurrent(RowPV1));
            ASSERT_TRUE(frame.RowCurrent(RowSP1));
        }
    }

    void RunCase(TLinkKind kind, const TFaultCase& faultCase);

    TKvSimulator Sim;
    std::vector<WideString> Messages;
    bool FPvFailed = false;
};

class LineFaultTest : public LineFaultFixture<TLinkKind> {};
class LineFaultCaseTest : public LineFaultFixture<std::tuple<TLinkKind, TFaultCase>> {};

const char* LinkName(TLinkKind kind) { return kind == TLinkKind::Serial ? "Serial" : "Tcp"; }

} // namespace

// Each case runs on its own, so the slow ones (they wait out read time-outs) run side by side.
TEST_P(LineFaultCaseTest, NoFailedReadPassesForCurrentAndTheFrameRecoversOnItsOwn)
{
    const auto& [kind, faultCase] = GetParam();
    RunCase(kind, faultCase);
}

INSTANTIATE_TEST_SUITE_P(Faults, LineFaultCaseTest,
                         ::testing::Combine(::testing::Values(TLinkKind::Serial, TLinkKind::Tcp), ::testing::ValuesIn(FaultCases)),
                         [](const ::testing::TestParamInfo<std::tuple<TLinkKind, TFaultCase>>& info) {
                             return std::string(LinkName(std::get<0>(info.param))) + std::get<1>(info.param).Name;
                         });

template <class Param>
void LineFaultFixture<Param>::RunCase(TLinkKind kind, const TFaultCase& faultCase)
{
    const TLineFault fault = faultCase.Fault;
    const int delayMs = faultCase.DelayMs;
    const bool everyAnswer = faultCase.EveryAnswer;
    const char* const label = faultCase.Label;
    Sim.SetRawValue(Address, "1PV", "21.5");
    {
        TLineProxy proxy(Sim, kind);
        TKV14 frame(nullptr, 2, 3, 4);
        proxy.Open(ReadTimeOutMs);
        ASSERT_TRUE(TickUntil(frame, [&] { return frame.FState == dsOnline && Idle(frame); }));

        // The value changes on the controller as the fault starts: the frame may keep the old one,
        // but never as current.
        Sim.SetRawValue(Address, "1PV", "-7.5");
        FPvFailed = false;
        proxy.SetRule([=](const AnsiString& request) {
            if (everyAnswer || ReadMnemonicOf(request) == "1PV")
                return TLineRule{fault, delayMs};
            return TLineRule{};
        });
        auto check = [&] { CheckCurrentValues(frame); };
        if (everyAnswer) {
            // Nothing is heard from the controller: offline after a few failed exchanges. A late
            // identity may still pass for the next identity read (the two are the same bytes), but no
            // late answer is taken for another row's, so the frame never gets back online.
            ASSERT_TRUE(TickUntil(frame, [&] { return frame.FState == dsIdentify; }, 10 * ReadTimeOutMs + 5000, check));
            TickUntil(frame, [] { return false; }, 6 * ReadTimeOutMs, [&] {
                check();
                ASSERT_NE(frame.FState, dsOnline);
            });
        } else {
            ASSERT_TRUE(TickUntil(frame, [&] { return frame.FState != dsOnline; }, 5000, check));
            // Only a row that is read in every cycle keeps the frame from being online.
            TickUntil(frame, [] { return false; }, 6 * ReadTimeOutMs, check);
            EXPECT_NE(frame.FState, dsOnline);
            EXPECT_TRUE(FPvFailed);
            EXPECT_FALSE(frame.RowCurrent(RowPV1));
        }
        if (label) {
            EXPECT_TRUE(frame.FErrorVisible);
            EXPECT_EQ(frame.FErrorCaption, label);
        }

        proxy.SetRule(nullptr);
        ASSERT_TRUE(TickUntil(frame, [&] { return frame.FState == dsOnline && Idle(frame); }, 15000, check));
        EXPECT_EQ(frame.FRawValues[RowPV1], "-7.5");
        EXPECT_FLOAT_EQ(frame.FValues[RowPV1], -7.5f);
        EXPECT_FALSE(frame.FErrorVisible);
        EXPECT_TRUE(Messages.empty());
        proxy.Close();
    }
}

TEST_P(LineFaultTest, RowThatNeverReadsIsGivenUpAndAskedAgainLater)
{
    TLineProxy proxy(Sim, GetParam());
    // "8LH" (the last row, read only in a full read) never gets through.
    proxy.SetRule([](const AnsiString& request) {
        return ReadMnemonicOf(request) == "8LH" ? TLineRule{TLineFault::CheckSum} : TLineRule{};
    });
    TKV14 frame(nullptr, 2, 3, 4);
    proxy.Open(ReadTimeOutMs);
    ASSERT_TRUE(TickUntil(frame, [&] { return frame.FState == dsOnline; }));
    EXPECT_EQ(ReadCount(Sim, "8LH"), ReadAttemptLimit);
    EXPECT_TRUE(frame.RowGivenUp(103));
    EXPECT_FALSE(frame.RowCurrent(103));
    EXPECT_TRUE(frame.FErrorVisible) << "the row stays marked";
    EXPECT_EQ(frame.FErrorCaption, "CHESK_SUM");

    proxy.SetRule(nullptr);
    ASSERT_TRUE(TickUntil(frame, [&] { return frame.RowCurrent(103); }));
    EXPECT_EQ(frame.FState, dsOnline);
    EXPECT_FALSE(frame.FErrorVisible);
    EXPECT_EQ(frame.FRawValues[103], Sim.GetRawValue(Address, "8LH"));
}

TEST_P(LineFaultTest, WritesAreRepeatedAFewTimesAtAPaceAndGroupSilenceEndsAGroupWrite)
{
    TLineProxy proxy(Sim, GetParam());
    TKV14 frame(nullptr, 2, 3, 4);
    proxy.Open(ReadTimeOutMs);
    ASSERT_TRUE(TickUntil(frame, [&] { return frame.FState == dsOnline && Idle(frame); }));

    // Every answer to a write is garbled: the write goes out a bounded number of times, paced.
    proxy.SetRule([](const AnsiString& request) {
        return request.size() > 5 && request[5] == BusChar::STX ? TLineRule{TLineFault::Garbled} : TLineRule{};
    });
    frame.FSelectedParameter = 5;   // "CO"
    frame.FEditValue = 12;
    frame.SendEditedValue(false, false);
    ASSERT_TRUE(TickUntil(frame, [&] { return frame.FPendingWrites.empty(); }));
    TickUntil(frame, [] { return false; }, 2 * WriteRetryPauseMs);
    std::vector<Int64> sent;
    for (const TKvLogEntry& entry : Sim.GetRequestLog())
        if (entry.Request.find("\x02" "CO12") != AnsiString::npos)
            sent.push_back(entry.TimeMs);
    ASSERT_EQ(sent.size(), static_cast<std::size_t>(WriteAttemptLimit));
    for (std::size_t i = 1; i < sent.size(); ++i)
        EXPECT_GE(sent[i] - sent[i - 1], WriteRetryPauseMs - 5) << "repeat " << i;
    EXPECT_TRUE(Messages.empty()) << "neither accepted nor refused";

    // A group write that no controller answers (the simulator holds group answers back) went out;
    // one that the gateway answers is taken as any answer.
    proxy.SetRule(nullptr);
    ASSERT_TRUE(TickUntil(frame, [&] { return frame.FState == dsOnline && Idle(frame); }));
    Sim.ClearRequestLog();
    frame.QueueWrite(wmGroup, "PP", "7", 11, true, true);
    ASSERT_TRUE(TickUntil(frame, [&] { return frame.FPendingWrites.empty(); }));
    EXPECT_EQ(WrittenTexts(Sim), std::vector<AnsiString>{"PP7"});
    EXPECT_EQ(Sim.GetRawValue(Address, "PP"), "7");
    Sim.SetGroupWritesAnswered(true);
    frame.QueueWrite(wmGroup, "PP", "8", 11, true, true);
    ASSERT_TRUE(TickUntil(frame, [&] { return frame.FPendingWrites.empty(); }));
    EXPECT_EQ(WrittenTexts(Sim), (std::vector<AnsiString>{"PP7", "PP8"}));
    EXPECT_EQ(Messages, std::vector<WideString>{u"Parameter Scroll time has been changed"});
}

// The line goes away and comes back: the gateway restarts on its port, or a serial adapter is pulled
// out and put back (the port of the same name is then a new device, which the worker opens again with
// the line's settings; the old one stays dead for good).
TEST_P(LineFaultTest, LineThatGoesAwayIsReachedAgainOnceItIsBackAndTheLossIsToldOnce)
{
    const bool gateway = GetParam() == TLinkKind::Tcp;
    TLineProxy proxy(Sim, GetParam());
    TKV14 frame(nullptr, 2, 3, 4);
    proxy.Open(ReadTimeOutMs);
    ASSERT_TRUE(TickUntil(frame, [&] { return frame.FState == dsOnline && Idle(frame); }));
    EXPECT_EQ(proxy.Connections(), gateway ? 1 : 0);
    COMMTIMEOUTS before;
    if (!gateway) {
        ASSERT_TRUE(GetCommTimeouts(CommHandle.load(), &before));
    }

    proxy.StopLine();
    ASSERT_TRUE(TickUntil(frame, [&] { return frame.FState == dsIdentify; }, 15000));
    ASSERT_TRUE(TickUntil(frame, [&] { return !Messages.empty(); }));
    EXPECT_EQ(Messages[0].substr(0, 15), u"THREAD ERROR - ");
    proxy.StartLine();
    ASSERT_TRUE(TickUntil(frame, [&] { return frame.FState == dsOnline && Idle(frame); }, 30000));
    EXPECT_EQ(Messages.size(), 1u) << "the loss is told once";
    EXPECT_FALSE(CommFailing()) << "the message about the loss closes once the controller is heard";
    if (!gateway) {
        COMMTIMEOUTS after;
        ASSERT_TRUE(GetCommTimeouts(CommHandle.load(), &after));
        EXPECT_EQ(after.ReadIntervalTimeout, before.ReadIntervalTimeout);
        EXPECT_EQ(after.ReadTotalTimeoutConstant, before.ReadTotalTimeoutConstant);
        proxy.Close();
        return;
    }
    EXPECT_EQ(proxy.Connections(), 2) << "connected again, greeted and polled";

    // A gateway that cuts the connection instead of answering: the same way back.
    proxy.SetRule([](const AnsiString& request) {
        return ReadMnemonicOf(request) == "1PV" ? TLineRule{TLineFault::Cut} : TLineRule{};
    });
    ASSERT_TRUE(TickUntil(frame, [&] { return proxy.Connections() >= 3; }, 15000));
    proxy.SetRule(nullptr);
    ASSERT_TRUE(TickUntil(frame, [&] { return frame.FState == dsOnline && Idle(frame); }, 30000));
    proxy.Close();
}

// An OK in the Communication dialog whose new link cannot be opened leaves the link down until the
// dialog is left or a port appears. The frames must not stay online on their last values meanwhile:
// the chamber windows would record those values as measurements for as long as the link is down.
TEST_P(LineFaultTest, ALinkLeftDownTakesTheFramesOfflineAndTheyComeBackWithIt)
{
    TLineProxy proxy(Sim, GetParam());
    TKV14 frame(nullptr, 2, 3, 4);
    proxy.Open(ReadTimeOutMs);
    ASSERT_TRUE(TickUntil(frame, [&] { return frame.FState == dsOnline && Idle(frame); }));

    BeginLinkChange();
    EndLinkChange();
    ASSERT_FALSE(LinkReady.load());
    ASSERT_TRUE(TickUntil(frame, [&] { return frame.FState != dsOnline; }, 15000)) << "still online on old values";

    SetLinkReady(true);
    ASSERT_TRUE(TickUntil(frame, [&] { return frame.FState == dsOnline && Idle(frame); }, 30000));
    proxy.Close();
}

INSTANTIATE_TEST_SUITE_P(Links, LineFaultTest, ::testing::Values(TLinkKind::Serial, TLinkKind::Tcp),
                         [](const ::testing::TestParamInfo<TLinkKind>& info) { return LinkName(info.param); });

TEST(LineFault, TheLossMessageLeftOpenStopsNoFrameAndGoesOnceTheGatewayIsBack)
{
    std::vector<WideString> messages;
    {
        TKvSimulator sim;
        sim.AddDevice(Address, TKvModel::KV14);
        sim.AddDevice(Address + 1, TKvModel::KV14);
        TLineProxy proxy(sim, TLinkKind::Tcp);
        TKV14 first(nullptr, 2, 3, 4);
        TKV14 second(nullptr, 2, 4, 4);
        proxy.Open(ReadTimeOutMs);
        // Both windows' processing timers, as they go on firing while a message is open.
        auto bothUntil = [&](const std::function<bool()>& done, int limitMs) {
            return TickUntil(first, [&] {
                second.ProcessTick();
                return done();
            }, limitMs);
        };
        auto online = [](const TBelvoDevice& frame) { return frame.FState == dsOnline; };
        ASSERT_TRUE(bothUntil([&] { return online(first) && online(second); }, 15000));

        // The operator leaves the message open: the gateway comes back, and both frames poll on while
        // the message is open; it goes by itself once the worker hears an answer.
        bool backWhileOpen = false;
        bool holdsWhileAway = false;
        bool goneByItself = false;
        auto box = [&](const WideString& text, const std::function<bool()>& holds) {
            messages.push_back(text);
            if (messages.size() > 1)
                return int(bdrOk);
            holdsWhileAway = !holds || holds();
            proxy.StartLine();
            const int cycles[2] = {first.FCycleCount, second.FCycleCount};
            backWhileOpen = bothUntil(
                [&] {
                    return online(first) && online(second) && first.FCycleCount >= cycles[0] + 3 &&
                           second.FCycleCount >= cycles[1] + 3;
                },
                30000);
            goneByItself = holds && bothUntil([&] { return !holds(); }, 5000);
            return int(bdrOk);
        };
        BusMessageDlg = [&](const WideString& text, TBusDlgKind, int) { return box(text, nullptr); };
        BusLapsingMessageDlg = [&](const WideString& text, TBusDlgKind, int, std::function<bool()> holds) {
            return box(text, holds);
        };

        proxy.StopLine();
        ASSERT_TRUE(bothUntil([&] { return !messages.empty(); }, 15000));
        EXPECT_EQ(messages[0].substr(0, 15), u"THREAD ERROR - ");
        EXPECT_TRUE(backWhileOpen) << "a frame stopped polling while the message was open: " << int(first.FState)
                                   << " " << int(second.FState);
        EXPECT_TRUE(holdsWhileAway);
        EXPECT_TRUE(goneByItself) << "the message stays although the gateway is back";
        EXPECT_EQ(messages.size(), 1u);
        proxy.Close();
    }
    BusMessageDlg = nullptr;
    BusLapsingMessageDlg = nullptr;
    SetLinkReady(false);
    ResetBus();
}

TEST(LineFault, ReadTimeOutOutOfBoundsInTheSettingsStillEndsEveryExchange)
{
    EXPECT_EQ(ClampTcpReadTimeOut(-1), TcpReadTimeOutMin);
    EXPECT_EQ(ClampTcpReadTimeOut(5000), 5000);
    EXPECT_EQ(ClampTcpReadTimeOut(1 << 30), TcpReadTimeOutMax);
    {
        TKvSimulator sim;
        sim.AddDevice(Address, TKvModel::KV14);
        TLineProxy proxy(sim, TLinkKind::Tcp);
        proxy.SetRule([](const AnsiString&) { return TLineRule{TLineFault::Silent}; });
        TKV14 frame(nullptr, 2, 3, 4);
        proxy.Open(ReadTimeOutMs);
        TimeOutTCP = -1;   // as a damaged setting would have it
        ASSERT_TRUE(TickUntil(frame, [&] { return frame.FRowFailures[0] >= 3; }, 10000))
            << "the worker waits for ever on a silent gateway";
        EXPECT_EQ(frame.FErrorCaption, "TIME_OUT");
        proxy.Close();
    }
    TimeOutTCP = 5000;
    SetLinkReady(false);
    ResetBus();
}
