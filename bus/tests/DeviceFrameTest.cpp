// The device frame's processing step against the controller simulator served in-process (no link, no
// worker): identification, the full read, the online cycle, write retries, the status-word
// handshake, and a controller going quiet.

#include "BusTestSupport.h"

#include "bus/BusTexts.h"
#include "bus/Kv11.h"
#include "bus/Kv14.h"

#include "framework/system/TestClock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <set>

using namespace bustest;

namespace {

class DeviceFrameTest : public ::testing::Test {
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
        ResetBus();
    }

    // One processing step after the queue was served.
    void Step(TBelvoDevice& frame, TKvSimulator& sim)
    {
        ServeQueue(sim);
        frame.ProcessTick();
    }

    // Steps until the frame reaches the state (at most `limit` steps).
    bool StepUntil(TBelvoDevice& frame, TKvSimulator& sim, DeviceState state, int limit = 20)
    {
        for (int i = 0; i < limit; ++i) {
            if (frame.FState == state && frame.FPendingReads.empty() && frame.FPendingWrites.empty())
                return true;
            Step(frame, sim);
        }
        return frame.FState == state;
    }

    std::vector<AnsiString> QueuedMnemonics()
    {
        std::vector<AnsiString> mnemonics;
        for (const TBusRequest& request : RequestQueue)
            mnemonics.push_back(request.Bytes.substr(5, request.Bytes.size() - 6));
        return mnemonics;
    }

    std::vector<WideString> Messages;
    int Choice = bdrOk;
};

} // namespace

TEST_F(DeviceFrameTest, IdentifiesReadsEverythingThenPollsTheCyclicRows)
{
    struct Case {
        const char* model;
        std::function<std::unique_ptr<TBelvoDevice>()> make;
        TKvModel simModel;
        std::size_t valueRow;
        std::size_t cyclicRows;
    } cases[] = {
        {"KV14", [] { return std::make_unique<TKV14>(nullptr, 0, 5, 4); }, TKvModel::KV14, 16, 34},
        {"KV12", [] { return std::make_unique<TKV14>(nullptr, 0, 5, 2); }, TKvModel::KV12, 16, 34},
        {"KV11", [] { return std::make_unique<TKV11>(nullptr, 0, 5, 1); }, TKvModel::KV11, 12, 14},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.model);
        std::unique_ptr<TBelvoDevice> made = c.make();
        TBelvoDevice& frame = *made;
        TKvSimulator sim;
        sim.AddDevice(5, c.simModel);
        sim.SetRawValue(5, "1PV", "23.4");
        EXPECT_EQ(frame.FErrorCaption, "SCAN");
        ASSERT_EQ(QueuedMnemonics(), std::vector<AnsiString>{"II"});

        Step(frame, sim);
        EXPECT_EQ(frame.FState, dsReadAll);
        EXPECT_EQ(frame.FPendingReads.size(), static_cast<std::size_t>(frame.ParameterCount()));
        EXPECT_TRUE(frame.FTrafficLampOn);
        EXPECT_FALSE(frame.FErrorVisible);

        Step(frame, sim);
        EXPECT_TRUE(frame.FPendingReads.empty());
        EXPECT_FLOAT_EQ(frame.FValues[c.valueRow], 23.4f);

        frame.ProcessTick();   // idle: status word clear, every row answered
        EXPECT_EQ(frame.FState, dsOnline);
        EXPECT_EQ(frame.FPendingReads.size(), c.cyclicRows);
        EXPECT_TRUE(Messages.empty());
        made.reset();
        ResetBus();
    }
}

TEST_F(DeviceFrameTest, ReadingsFollowTheRowsReadTheMomentTheFrameComesOnline)
{
    // A chamber window records what the panel's readings hold while it is online; before the first
    // display refresh they would still be zeros (a chamber that seems stopped).
    TKV14 frame(nullptr, 0, 5, 4);
    TKvSimulator sim;
    sim.AddDevice(5, TKvModel::KV14);
    sim.SetRawValue(5, "SY", ">0100");
    sim.SetRawValue(5, "1KS", ">0103");
    sim.SetRawValue(5, "1SP", "55.5");
    sim.SetRawValue(5, "1PV", "41.0");
    for (int step = 0; step < 20 && frame.FState != dsOnline; ++step)
        Step(frame, sim);
    ASSERT_EQ(frame.FState, dsOnline);
    EXPECT_EQ(frame.FChamberActive[0], 1);
    EXPECT_EQ(frame.FRunning[0], 1);
    EXPECT_FLOAT_EQ(frame.FSetPoint[0], 55.5f);
    EXPECT_FLOAT_EQ(frame.FAmbientTemperature[0], 41.0f);
}

TEST_F(DeviceFrameTest, SilentControllerStaysInIdentifyAndIsAskedAgainAtAPaceThatBacksOff)
{
    // The gateway reports a missing controller at once: the frame must still ask at the window's pace,
    // slower and slower while the address stays silent, and come online as soon as it answers.
    TTestClock clock;
    TKV14 frame(nullptr, 0, 5, 4);
    TKvSimulator sim;
    sim.AddDevice(5, TKvModel::KV14);
    sim.InjectFault(5, TKvFault::Silence);
    std::vector<Int64> asked;
    for (int elapsed = 0; elapsed <= 20000; elapsed += 250) {
        frame.ProcessTick();
        if (!RequestQueue.empty())
            asked.push_back(clock.ElapsedMs());
        Step(frame, sim);
        for (int again = 0; again < 5; ++again)
            frame.ProcessTick();   // ticks between answers never ask again early
        EXPECT_EQ(frame.FState, dsIdentify);
        EXPECT_EQ(frame.FErrorCaption, "TIME_OUT");
        EXPECT_TRUE(frame.FErrorVisible);
        clock.Advance(250);
    }
    EXPECT_EQ(asked, (std::vector<Int64>{0, 250, 750, 1750, 3750, 7750, 15750}));
    EXPECT_EQ(ReadCount(sim, "II"), 7);

    sim.ClearFaults();
    for (int i = 0; i < 40 && frame.FState != dsOnline; ++i) {
        clock.Advance(250);
        Step(frame, sim);
    }
    EXPECT_EQ(frame.FState, dsOnline);
}

TEST_F(DeviceFrameTest, ForeignIdentityAsksTheOperator)
{
    TKV14 frame(nullptr, 0, 7, 4);
    TKvSimulator sim;
    sim.AddDevice(7, TKvModel::KV11);
    Step(frame, sim);
    ASSERT_EQ(Messages.size(), 1u);
    EXPECT_EQ(Messages[0], u"Misplaced device type with address: 0.7 and ID >1143.\\r\\nTry again?");
    EXPECT_EQ(frame.FState, dsIdentify);
    EXPECT_EQ(QueuedMnemonics(), std::vector<AnsiString>{"II"});

    Choice = bdrCancel;
    Step(frame, sim);
    EXPECT_EQ(frame.FState, dsDeclined);
    for (int i = 0; i < 3; ++i)
        Step(frame, sim);
    EXPECT_TRUE(RequestQueue.empty());
    EXPECT_EQ(Messages.size(), 2u);
}

TEST_F(DeviceFrameTest, WriteIsRetriedAheadOfEverythingPacedAndGivenUpAfterItsAttempts)
{
    TTestClock clock;
    TKV14 frame(nullptr, 0, 5, 4);
    TKvSimulator sim;
    sim.AddDevice(5, TKvModel::KV14);
    ASSERT_TRUE(StepUntil(frame, sim, dsOnline));
    ServeQueue(sim);
    frame.ProcessTick();   // takes the cycle's answers

    frame.FSelectedParameter = 52;   // "1OF"
    frame.FEditValue = -1.5f;
    sim.InjectFault(5, TKvFault::Silence, "1OF", 2);
    EXPECT_EQ(frame.SendEditedValue(false, false), "-1.5");
    for (int attempt = 0; attempt < 2; ++attempt) {
        Step(frame, sim);   // time-out: the repeat waits for its pause
        ASSERT_EQ(frame.FPendingWrites.size(), 1u);
        EXPECT_TRUE(RequestQueue.empty()) << "not sent again at once";
        clock.Advance(WriteRetryPauseMs - 1);
        frame.ProcessTick();
        EXPECT_TRUE(RequestQueue.empty());
        clock.Advance(1);
        frame.ProcessTick();   // the same write goes to the front again
        ASSERT_FALSE(RequestQueue.empty());
        EXPECT_EQ(RequestQueue.front().Bytes, frame.FPendingWrites.front().Request);
    }
    Step(frame, sim);
    EXPECT_TRUE(frame.FPendingWrites.empty());
    ASSERT_EQ(Messages.size(), 1u);
    EXPECT_EQ(Messages[0], u"Parameter Measurment offset has been changed");
    EXPECT_EQ(WrittenTexts(sim), std::vector<AnsiString>(3, "1OF-1.5"));
    EXPECT_TRUE(StepUntil(frame, sim, dsOnline));

    // A controller that never takes it: three sends, then the write is given up and the label says
    // why; the three failed exchanges in a row take the frame offline.
    sim.InjectFault(5, TKvFault::Silence, "1OF");
    int identityReads = ReadCount(sim, "II");
    frame.FEditValue = 2.0f;
    frame.SendEditedValue(false, false);
    for (int i = 0; i < 10; ++i) {
        Step(frame, sim);
        clock.Advance(WriteRetryPauseMs);
    }
    EXPECT_TRUE(frame.FPendingWrites.empty());
    EXPECT_EQ(WrittenTexts(sim).size(), 3u + WriteAttemptLimit);
    EXPECT_GT(ReadCount(sim, "II"), identityReads) << "identified again after going offline";
    EXPECT_EQ(Messages.size(), 1u);
    sim.ClearFaults();
    EXPECT_TRUE(StepUntil(frame, sim, dsOnline));

    frame.FEditValue = 12.5f;   // beyond 9.9: the controller refuses it
    frame.SendEditedValue(false, false);
    Step(frame, sim);
    EXPECT_TRUE(frame.FPendingWrites.empty());
    ASSERT_EQ(Messages.size(), 2u);
    EXPECT_EQ(Messages[1], u"Parameter Measurment offset is read only or value out of range");
}

TEST_F(DeviceFrameTest, TickWhileItsMessageIsOpenLeavesTheAnswersToTheTickShowingIt)
{
    TKV14 frame(nullptr, 0, 5, 4);
    TKvSimulator sim;
    sim.AddDevice(5, TKvModel::KV14);
    ASSERT_TRUE(StepUntil(frame, sim, dsOnline));
    ServeQueue(sim);
    frame.ProcessTick();   // takes the cycle's answers

    int depth = 0;
    int deepest = 0;
    BusMessageDlg = [&](const WideString& text, TBusDlgKind, int) {
        Messages.push_back(text);
        deepest = std::max(deepest, ++depth);
        // The window's timer keeps firing while the box is open.
        frame.ProcessTick();
        frame.ProcessTick();
        --depth;
        return bdrOk;
    };
    frame.FSelectedParameter = 5;    // "CO"
    frame.FEditValue = 12;
    frame.SendEditedValue(false, false);
    frame.FSelectedParameter = 11;   // "PP"
    frame.FEditValue = 7;
    frame.SendEditedValue(false, false);
    ServeQueue(sim);
    frame.ProcessTick();
    EXPECT_EQ(deepest, 1) << "no box opened from inside another";
    EXPECT_EQ(Messages, (std::vector<WideString>{u"Parameter Operator code has been changed",
                                                 u"Parameter Scroll time has been changed"}));
    EXPECT_TRUE(frame.FPendingWrites.empty());
}

TEST_F(DeviceFrameTest, GroupAndNetworkWritesAreSentOnceAndNotAwaited)
{
    TKV14 frame(nullptr, 3, 5, 4);
    TKvSimulator sim;
    sim.AddDevice(35, TKvModel::KV14);
    ASSERT_TRUE(StepUntil(frame, sim, dsOnline));
    frame.FSelectedParameter = 52;
    frame.FEditValue = 2.5f;
    frame.SendEditedValue(true, true);
    EXPECT_TRUE(frame.FPendingWrites.empty());
    EXPECT_EQ(Hex(RequestQueue.front().Bytes), "04 7E 7E 7E 7E 02 31 4F 46 32 2E 35 03 12");
    EXPECT_FALSE(RequestQueue.front().WantsAnswer);
    frame.SendEditedValue(true, false);
    EXPECT_EQ(Hex(RequestQueue.front().Bytes.substr(0, 5)), "04 33 33 7E 7E");
    ServeQueue(sim);
    EXPECT_TRUE(ResponseMailbox.empty());
}

TEST_F(DeviceFrameTest, ReReadBitIsClearedByAStatusWriteAndEveryRowIsReadAgain)
{
    TKV14 frame(nullptr, 1, 2, 4);
    TKvSimulator sim;
    sim.AddDevice(12, TKvModel::KV14);
    ASSERT_TRUE(StepUntil(frame, sim, dsOnline));
    ServeQueue(sim);
    frame.ProcessTick();

    sim.SetRawValue(12, "SW", ">0008");
    Step(frame, sim);   // the cycle's answers: SW now reads >0008
    ASSERT_TRUE(frame.FPendingReads.empty());
    frame.ProcessTick();       // idle: the re-read request is seen
    EXPECT_EQ(frame.FState, dsReadAll);
    ASSERT_EQ(frame.FPendingWrites.size(), 1u);
    EXPECT_EQ(Hex(RequestQueue.front().Bytes), "04 31 31 32 32 02 53 57 3E 30 30 30 30 03 39");
    EXPECT_EQ(frame.FPendingReads.size(), 104u);
    EXPECT_TRUE(StepUntil(frame, sim, dsOnline));
    EXPECT_EQ(sim.GetRawValue(12, "SW"), ">0000");
    EXPECT_TRUE(Messages.empty()) << "the handshake is silent";
}

TEST_F(DeviceFrameTest, KeyboardLockSetsAndClearsBitFourAtTheNextIdleStep)
{
    TKV14 frame(nullptr, 1, 2, 4);
    TKvSimulator sim;
    sim.AddDevice(12, TKvModel::KV14);
    sim.SetRawValue(12, "SW", ">0001");
    ASSERT_TRUE(StepUntil(frame, sim, dsOnline));

    frame.ToggleKeyboardLock(false);
    frame.ProcessTick();
    EXPECT_EQ(Hex(RequestQueue.front().Bytes), "04 31 31 32 32 02 53 57 3E 30 30 30 35 03 3C");
    ASSERT_TRUE(StepUntil(frame, sim, dsOnline));
    EXPECT_EQ(frame.FRawValues[1], ">0005");

    frame.ToggleKeyboardLock(true);
    frame.ToggleKeyboardLock(false);   // both before the idle step: clear wins
    frame.ProcessTick();
    ASSERT_EQ(frame.FPendingWrites.size(), 1u);
    EXPECT_EQ(frame.FPendingWrites.front().Request.substr(6, 7), "SW>0001");
}

TEST_F(DeviceFrameTest, ControllerThatStopsAnsweringLeavesOnline)
{
    TKV11 frame(nullptr, 0, 5, 1);
    TKvSimulator sim;
    sim.AddDevice(5, TKvModel::KV11);
    ASSERT_TRUE(StepUntil(frame, sim, dsOnline));
    const std::set<UInt64> abandonedBefore = AbandonedTickets;
    sim.InjectFault(5, TKvFault::Silence);
    Step(frame, sim);   // the next cycle is queued
    Step(frame, sim);   // and goes unanswered
    EXPECT_NE(frame.FState, dsOnline) << "values it holds are no longer current";
    EXPECT_EQ(frame.FState, dsIdentify);
    EXPECT_EQ(frame.FErrorCaption, "TIME_OUT");
    EXPECT_EQ(QueuedMnemonics(), std::vector<AnsiString>{"II"});
    // The rest of the cycle was answered (time-outs) before the frame gave it up: those answers are
    // dropped, neither left in the mailbox nor awaited as if the worker still held their requests.
    EXPECT_TRUE(ResponseMailbox.empty());
    EXPECT_EQ(AbandonedTickets, abandonedBefore);
    sim.ClearFaults();
    EXPECT_TRUE(StepUntil(frame, sim, dsOnline));
}

TEST_F(DeviceFrameTest, FullReadLastsUntilEveryRowWasAnswered)
{
    TKV14 frame(nullptr, 0, 5, 4);
    TKvSimulator sim;
    sim.AddDevice(5, TKvModel::KV14);
    Step(frame, sim);   // identified
    ASSERT_EQ(frame.FState, dsReadAll);
    sim.InjectFault(5, TKvFault::Silence, "V0", 1);   // the answer to "V0" is lost on the line
    Step(frame, sim);
    frame.ProcessTick();
    EXPECT_EQ(frame.FState, dsReadAll);
    EXPECT_EQ(frame.FPendingReads.size(), 35u) << "the cyclic rows and the one still owed";
    EXPECT_TRUE(StepUntil(frame, sim, dsOnline));
    EXPECT_FLOAT_EQ(frame.FValues[3], 107.0f);
}

TEST_F(DeviceFrameTest, ProgramCommandsReportOnlyARefusal)
{
    TKV14 kv14(nullptr, 0, 5, 4);
    TKvSimulator sim;
    sim.AddDevice(5, TKvModel::KV14);
    ASSERT_TRUE(StepUntil(kv14, sim, dsOnline));
    kv14.SendProgramCommand("3KS", 26, true, 2);
    EXPECT_EQ(Hex(RequestQueue.front().Bytes), "04 30 30 35 35 02 33 4B 53 3E 30 31 30 32 03 15");
    kv14.SendProgramCommand("4KS", 27, false, 5);
    EXPECT_EQ(Hex(RequestQueue.front().Bytes), "04 30 30 35 35 02 34 4B 53 3E 30 30 30 35 03 14");
    Step(kv14, sim);
    EXPECT_TRUE(kv14.FPendingWrites.empty());
    EXPECT_TRUE(Messages.empty()) << "accepted commands pass without a message";

    kv14.SendProgramCommand("1KS", 24, false, 12);   // no program 13: refused
    EXPECT_EQ(kv14.FPendingWrites.front().Request.substr(6, 8), "1KS>000C");
    Step(kv14, sim);
    ASSERT_EQ(Messages.size(), 1u);
    EXPECT_EQ(Messages[0], u"Parameter Program status is read only or value out of range");
}

TEST_F(DeviceFrameTest, DialledValueStaysWithinTheRowsLimits)
{
    TKV14 frame(nullptr, 0, 5, 4);
    frame.FEditDecimals = 1;   // "1OF": -99..99 counts, the up-down runs -100..100
    struct Case {
        SmallInt position, kept;
        float value;
        AnsiString text;
    } cases[] = {
        {-100, -99, -9.9f, "-9.9"}, {100, 99, 9.9f, "9.9"}, {-5, -5, -0.5f, "-0.5"}, {30, 30, 3.0f, "3.0"}, {0, 0, 0.0f, "0.0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(frame.DialEditValue(c.position, -100, 100), c.kept);
        EXPECT_FLOAT_EQ(frame.FEditValue, c.value);
        EXPECT_EQ(frame.FEditText, c.text);
    }
    frame.FEditDecimals = 2;
    frame.DialEditValue(5, -1, 1000);
    EXPECT_EQ(frame.FEditText, "0.05");
    frame.FEditDecimals = 4;
    frame.DialEditValue(7, -1, 1000);
    EXPECT_EQ(frame.FEditText, "0.05") << "no pattern for four decimals: the text stays";
}

TEST_F(DeviceFrameTest, TwoFramesOnOneAddressEachGetTheirOwnAnswers)
{
    TKV14 first(nullptr, 0, 5, 4);
    TKV14 second(nullptr, 0, 5, 4);
    TKvSimulator sim;
    sim.AddDevice(5, TKvModel::KV14);
    ASSERT_EQ(RequestQueue.size(), 2u);
    EXPECT_EQ(RequestQueue[0].Bytes, RequestQueue[1].Bytes);
    ServeQueue(sim);
    first.ProcessTick();
    second.ProcessTick();
    EXPECT_EQ(first.FState, dsReadAll);
    EXPECT_EQ(second.FState, dsReadAll);
}

TEST_F(DeviceFrameTest, TrafficLampStaysLitThroughAnswersBetweenTicksAndGoesDarkAfterASilentTick)
{
    TKV14 frame(nullptr, 0, 5, 4);
    TKvSimulator sim;
    sim.AddDevice(5, TKvModel::KV14);
    ASSERT_TRUE(StepUntil(frame, sim, dsOnline));
    frame.ProcessTick();   // a poll cycle is queued
    ASSERT_FALSE(frame.FPendingReads.empty());

    // The cycle's answers are taken as they come in, between two ticks.
    ServeQueue(sim);
    frame.AnswersArrived();
    EXPECT_TRUE(frame.FPendingReads.empty());
    EXPECT_TRUE(frame.FTrafficLampOn);
    frame.ProcessTick();
    EXPECT_TRUE(frame.FTrafficLampOn);
    // No answer since the last tick: dark.
    frame.ProcessTick();
    EXPECT_FALSE(frame.FTrafficLampOn);
}

TEST_F(DeviceFrameTest, AnAnswerFiledByTheWorkerReachesOnlyTheFrameThatAskedForIt)
{
    TKV14 first(nullptr, 0, 5, 4);
    TKV14 second(nullptr, 0, 6, 4);
    TKvSimulator sim;
    sim.AddDevice(5, TKvModel::KV14);
    sim.AddDevice(6, TKvModel::KV14);
    ASSERT_EQ(RequestQueue.size(), 2u);
    // Identification goes to the front of the queue: the later frame's request is first.
    const bool firstIsFront = RequestQueue[0].Ticket == first.FPendingReads.front().Ticket;
    const TBusRequest toFirst = RequestQueue[firstIsFront ? 0 : 1];
    const TBusRequest toSecond = RequestQueue[firstIsFront ? 1 : 0];
    RequestQueue.clear();
    ASSERT_EQ(first.FPendingReads.front().Ticket, toFirst.Ticket);
    ASSERT_EQ(second.FPendingReads.front().Ticket, toSecond.Ticket);

    // The second frame's answer lies in the mailbox but was not announced: handing out the first
    // frame's answer leaves it there.
    ResponseMailbox[toSecond.Ticket] = sim.Exchange(toSecond.Bytes);
    FileResponse(toFirst.Ticket, sim.Exchange(toFirst.Bytes));
    DeliverAnswers();
    EXPECT_EQ(first.FState, dsReadAll);
    EXPECT_EQ(second.FState, dsIdentify);
    EXPECT_EQ(second.FPendingReads.size(), 1u);
    EXPECT_EQ(ResponseMailbox.count(toSecond.Ticket), 1u);

    // Its own filing reaches it; the first frame's full read, queued meanwhile, stays unanswered.
    const std::size_t firstWaits = first.FPendingReads.size();
    FileResponse(toSecond.Ticket, sim.Exchange(toSecond.Bytes));
    DeliverAnswers();
    EXPECT_EQ(second.FState, dsReadAll);
    EXPECT_EQ(first.FPendingReads.size(), firstWaits);
}

TEST_F(DeviceFrameTest, DestroyedFrameLeavesNoReadsButItsWritesGoOutOnce)
{
    TKV14 keeper(nullptr, 0, 6, 4);   // keeps the bus alive
    TKvSimulator sim;
    sim.AddDevice(5, TKvModel::KV14);
    auto frame = std::make_unique<TKV14>(nullptr, 0, 5, 4);
    ASSERT_TRUE(StepUntil(*frame, sim, dsOnline));
    frame->ProcessTick();   // a poll cycle is queued
    frame->FSelectedParameter = 5;
    frame->FEditValue = 12;
    frame->SendEditedValue(false, false);
    ServeQueue(sim);
    frame->ProcessTick();   // the write's answer is taken; the reads' answers wait in the mailbox
    frame->FEditValue = 13;
    frame->SendEditedValue(false, false);
    frame->ProcessTick();   // and a poll cycle behind the write
    std::vector<UInt64> tickets;
    for (const TPendingEntry& entry : frame->FPendingReads)
        tickets.push_back(entry.Ticket);
    for (const TPendingEntry& entry : frame->FPendingWrites)
        tickets.push_back(entry.Ticket);
    auto filedForFrame = [&] {
        std::size_t filed = 0;
        for (UInt64 ticket : tickets)
            filed += ResponseMailbox.count(ticket);
        return filed;
    };
    ASSERT_GT(filedForFrame(), 0u);
    std::size_t keeperRequests = 0;
    for (const TBusRequest& request : RequestQueue)
        keeperRequests += request.Bytes.substr(1, 4) == "0066";
    frame.reset();

    EXPECT_EQ(filedForFrame(), 0u) << "answers nobody will take are gone";
    std::size_t left = 0;
    for (const TBusRequest& request : RequestQueue)
        if (request.Bytes.substr(1, 4) == "0055") {
            ++left;
            EXPECT_EQ(request.Bytes[5], BusChar::STX) << "only the write is still queued";
            EXPECT_FALSE(request.WantsAnswer);
        }
    EXPECT_EQ(left, 1u);
    EXPECT_EQ(RequestQueue.size(), keeperRequests + 1);
    ServeQueue(sim);
    EXPECT_EQ(WrittenTexts(sim).back(), "CO13");
    EXPECT_EQ(filedForFrame(), 0u);
}

TEST_F(DeviceFrameTest, DraggingRaisesTheValueAndWrapsAtTheScreenEdges)
{
    TKV14 frame(nullptr, 0, 5, 4);
    int cursor = -1;
    EXPECT_EQ(frame.DragTo(10, 500, 1000, cursor), 0) << "no drag without a press";
    frame.BeginDrag(100);
    EXPECT_EQ(frame.DragTo(70, 470, 1000, cursor), 30);
    EXPECT_EQ(cursor, -1);
    // Reaching the top of the desktop: the cursor goes to the bottom, the drag goes on from there.
    EXPECT_EQ(frame.DragTo(-400, 0, 1000, cursor), 470);
    EXPECT_EQ(cursor, 998);
    EXPECT_EQ(frame.DragTo(597, 997, 1000, cursor), 1) << "one pixel further up after the wrap";
    EXPECT_EQ(frame.DragTo(600, 999, 1000, cursor), -3);
    EXPECT_EQ(cursor, 1);
    frame.EndDrag();
    EXPECT_EQ(frame.DragTo(0, 500, 1000, cursor), 0);
}
