// The timer service, TTimer and the test clock that drives them.
#include "framework/system/EventLoop.h"
#include "framework/system/TestClock.h"
#include "framework/system/Timers.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

namespace {

// Checks timers against a clock that moves only when a test advances it, so firings can be
// compared to the exact millisecond. Advance runs the callbacks that fall due on the way, each at
// its own moment, before it returns; the tests record those moments and compare the whole list.
// The first group uses the timer functions directly and the second the TTimer component built on a
// fixture with the same clock. The last group runs on real time through the event loop, and ends
// with a test clock taking over from real time.
class TimerService : public ::testing::Test {
protected:
    TTestClock Clock;
};

TEST_F(TimerService, APeriodicTimerFiresOncePerPeriodInTimeOrder)
{
    std::vector<std::pair<Int64, char>> firings;
    const Cardinal a = AddTimer(300, [&] { firings.push_back({TimerClockMs(), 'a'}); });
    const Cardinal b = AddTimer(700, [&] { firings.push_back({TimerClockMs(), 'b'}); });
    // One millisecond short of the first period, so nothing may fire yet. The next step crosses
    // seven due moments in one go, and they must come out by time and not timer by timer.
    Clock.Advance(299);
    EXPECT_TRUE(firings.empty());
    Clock.Advance(1201);  // to 1500 ms
    EXPECT_EQ(firings, (std::vector<std::pair<Int64, char>>{
                           {300, 'a'}, {600, 'a'}, {700, 'b'}, {900, 'a'}, {1200, 'a'}, {1400, 'b'}, {1500, 'a'}}));
    EXPECT_TRUE(RemoveTimer(a));
    EXPECT_TRUE(RemoveTimer(b));
    Clock.Advance(5000);
    EXPECT_EQ(firings.size(), 7u);
    // The id is already gone, and removing it again reports false.
    EXPECT_FALSE(RemoveTimer(a));
}

TEST_F(TimerService, RestartingATimerStartsItsPeriodFromNow)
{
    int fired = 0;
    const Cardinal id = AddTimer(1000, [&] { ++fired; });
    Clock.Advance(800);
    // Due at 800 + 500 = 1300 now; the old moment, 1000, no longer counts. The clock is then taken
    // to 1299 and to 1300 to hit the edge exactly.
    RestartTimer(id, 500);
    Clock.Advance(499);
    EXPECT_EQ(fired, 0);
    Clock.Advance(1);
    EXPECT_EQ(fired, 1);
    RemoveTimer(id);
}

TEST_F(TimerService, ACallbackMayRemoveItsOwnTimerAndAFailingOneKeepsRunning)
{
    // An empty handler, installed after the run, because the one below refers to the local list
    // and must not outlive it.
    TExceptionHandler none;
    std::vector<AnsiString> reported;
    SetExceptionHandler([&](TObject*, std::exception_ptr error) {
        try {
            std::rethrow_exception(error);
        } catch (const Exception& e) {
            reported.push_back(e.Message());
        }
    });
    int once = 0;
    int failing = 0;
    // Declared ahead of AddTimer because the callback needs the id that the call returns; it is
    // captured by reference and read only when the timer fires.
    Cardinal onceId = 0;
    onceId = AddTimer(100, [&] {
        ++once;
        RemoveTimer(onceId);
    });
    const Cardinal failingId = AddTimer(100, [&] {
        ++failing;
        throw EInvalidOperation("tick failed");
    });
    // Both timers are due at 100, 200 and 300. The first removes itself at 100 and counts 1; the
    // second throws each time, is reported each time and is still rescheduled, so it counts 3.
    Clock.Advance(300);
    SetExceptionHandler(none);
    EXPECT_EQ(once, 1);
    EXPECT_EQ(failing, 3);
    EXPECT_EQ(reported.size(), 3u);
    RemoveTimer(failingId);
}

TEST_F(TimerService, TimersDueTogetherFireInTheOrderTheyWereScheduled)
{
    std::vector<std::pair<Int64, char>> firings;
    // Builds a callback that keeps its own copy of the letter, since the parameter is gone when
    // the timer fires, but refers to the shared list.
    auto record = [&](char name) { return [&, name] { firings.push_back({TimerClockMs(), name}); }; };
    const Cardinal a = AddTimer(200, record('a'));
    const Cardinal b = AddTimer(100, record('b'));
    const Cardinal c = AddTimer(200, record('c'));
    // b fires at 100 and is rescheduled for 200, behind a and c, which were scheduled for 200 at 0.
    Clock.Advance(200);
    // At 300 only b is due; at 400 a and c (scheduled at 200 in that order), then b (scheduled at 300).
    Clock.Advance(200);
    EXPECT_EQ(firings, (std::vector<std::pair<Int64, char>>{{100, 'b'},
                                                            {200, 'a'},
                                                            {200, 'c'},
                                                            {200, 'b'},
                                                            {300, 'b'},
                                                            {400, 'a'},
                                                            {400, 'c'},
                                                            {400, 'b'}}));
    // A restart puts a timer behind those already due at its new moment.
    firings.clear();
    RestartTimer(a, 100);  // at 400: due at 500 after b (scheduled at 400 for 500)
    Clock.Advance(100);
    EXPECT_EQ(firings, (std::vector<std::pair<Int64, char>>{{500, 'b'}, {500, 'a'}}));
    for (Cardinal id : {a, b, c})
        RemoveTimer(id);
}

TEST_F(TimerService, AHandlerMayRestartRemoveOrAddTimersDueAtTheSameMoment)
{
    std::vector<std::pair<Int64, char>> firings;
    // The ids are captured by reference: when the first handler fires at 100, all but added, which
    // it fills in itself, have been assigned below.
    Cardinal self = 0, restarted = 0, removed = 0, added = 0;
    int selfFirings = 0;
    self = AddTimer(100, [&] {
        firings.push_back({TimerClockMs(), 's'});
        // Only the first firing rearranges the others; later ones just record themselves.
        if (++selfFirings > 1)
            return;
        // All three of the others are due now too; none of them fires at this moment any more.
        RestartTimer(restarted, 30);
        RemoveTimer(removed);
        added = AddTimer(100, [&] { firings.push_back({TimerClockMs(), 'n'}); });
        RestartTimer(self, 50);
    });
    restarted = AddTimer(100, [&] { firings.push_back({TimerClockMs(), 'r'}); });
    removed = AddTimer(100, [&] { firings.push_back({TimerClockMs(), 'x'}); });
    // Restarted at 100 with 30, r fires at 130, 160 and 190; s restarted with 50 fires at 150 and
    // 200. The new timer was scheduled for 200 at 100 and s only at 150, so n comes before s.
    Clock.Advance(200);
    EXPECT_EQ(firings, (std::vector<std::pair<Int64, char>>{
                           {100, 's'}, {130, 'r'}, {150, 's'}, {160, 'r'}, {190, 'r'}, {200, 'n'}, {200, 's'}}));
    EXPECT_FALSE(TimerExists(removed));
    for (Cardinal id : {self, restarted, added})
        EXPECT_TRUE(RemoveTimer(id));
}

TEST_F(TimerService, ATimerFreedByAHandlerBeforeItAtTheSameMomentDoesNotFire)
{
    int ticks = 0;
    std::unique_ptr<TTimer> component;
    // Added before the component exists, so it stands first among the timers due at 100 and
    // destroys the component just before its turn. Later firings reset an empty pointer, which
    // does nothing.
    const Cardinal id = AddTimer(100, [&] { component.reset(); });
    component = std::make_unique<TTimer>(nullptr);
    component->SetInterval(100);  // due at 100 too, behind the plain timer
    component->OnTimer = [&](TObject*) { ++ticks; };
    Clock.Advance(500);
    EXPECT_EQ(ticks, 0);
    EXPECT_FALSE(component);
    RemoveTimer(id);
}

TEST_F(TimerService, NowFollowsTheTestClock)
{
    const TDateTime start = Now();
    EXPECT_DOUBLE_EQ(start, Clock.Now());
    TDateTime seenInside = 0;
    // Inside a callback the clock shows the moment the timer was due: 60000 here, although the
    // single Advance goes on to 90000.
    const Cardinal id = AddTimer(60000, [&] { seenInside = Now(); });
    Clock.Advance(90000);
    // A TDateTime counts days, so the difference is turned into milliseconds; the tolerance of
    // half a millisecond absorbs floating-point rounding.
    EXPECT_NEAR((seenInside - start) * MSecsPerDay, 60000, 0.5);
    EXPECT_NEAR((Now() - start) * MSecsPerDay, 90000, 0.5);
    RemoveTimer(id);
}

// ---------------------------------------------------------------------------------------------

class TimerComponent : public ::testing::Test {
protected:
    void SetUp() override
    {
        Timer = std::make_unique<TTimer>(nullptr);
        Timer->OnTimer = [this](TObject* sender) {
            // Every firing in these tests also checks that the sender is the timer itself, unless
            // a test replaces the handler.
            EXPECT_EQ(sender, Timer.get());
            Firings.push_back(Clock.ElapsedMs());
        };
    }

    // Declared before Timer so that the test clock is in place when the timer is created in SetUp
    // and is still there when the timer is destroyed.
    TTestClock Clock;
    std::unique_ptr<TTimer> Timer;
    std::vector<Int64> Firings;
};

TEST_F(TimerComponent, StartsEnabledWithAOneSecondIntervalAndFiresEveryPeriod)
{
    EXPECT_TRUE(Timer->GetEnabled());
    EXPECT_EQ(Timer->GetInterval(), 1000u);
    Clock.Advance(999);
    EXPECT_TRUE(Firings.empty());
    Clock.Advance(1);
    Clock.Advance(3000);
    EXPECT_EQ(Firings, (std::vector<Int64>{1000, 2000, 3000, 4000}));
}

TEST_F(TimerComponent, DisablingStopsItAndEnablingRestartsTheFullInterval)
{
    Clock.Advance(600);
    Timer->SetEnabled(false);
    Clock.Advance(5000);
    EXPECT_TRUE(Firings.empty());
    // The 400 ms left over at the time of disabling are forgotten: the timer fires at 5600 + 1000
    // = 6600 and not at 6000.
    Timer->SetEnabled(true);  // at 5600
    Clock.Advance(999);
    EXPECT_TRUE(Firings.empty());
    Clock.Advance(1);
    EXPECT_EQ(Firings, (std::vector<Int64>{6600}));
}

TEST_F(TimerComponent, ChangingTheIntervalRestartsThePeriod)
{
    Clock.Advance(900);
    Timer->SetInterval(250);  // at 900
    Clock.Advance(600);
    EXPECT_EQ(Firings, (std::vector<Int64>{1150, 1400}));
    // The last firing was at 1400 and the clock stands at 1500. Setting the same value must not
    // restart the period, so the next firing is at 1650; a restart would move it to 1750.
    Timer->SetInterval(250);  // unchanged: the period goes on
    Clock.Advance(150);
    EXPECT_EQ(Firings, (std::vector<Int64>{1150, 1400, 1650}));
}

TEST_F(TimerComponent, NoFiringWhileTheIntervalIsZeroOrOnTimerIsUnset)
{
    Timer->SetInterval(0);
    Clock.Advance(5000);
    EXPECT_TRUE(Firings.empty());
    Timer->SetInterval(100);
    // Copied first, because unsetting OnTimer drops the handler that is needed again below.
    const TNotifyEvent handler = Timer->OnTimer;
    Timer->SetOnTimer(nullptr);
    Clock.Advance(1000);
    EXPECT_TRUE(Firings.empty());
    Timer->SetOnTimer(handler);  // at 6000: the period starts again
    Clock.Advance(100);
    EXPECT_EQ(Firings, (std::vector<Int64>{6100}));
}

TEST_F(TimerComponent, AFailingOnTimerIsReportedWithTheTimerAsSenderAndTheTimerGoesOn)
{
    std::vector<TObject*> senders;
    SetExceptionHandler([&](TObject* sender, std::exception_ptr) { senders.push_back(sender); });
    int ticks = 0;
    Timer->OnTimer = [&](TObject*) {
        ++ticks;
        throw Exception("handler failed");
    };
    Clock.Advance(3000);
    // The handler refers to the local vector, so it is taken out before the test returns.
    SetExceptionHandler(nullptr);
    EXPECT_EQ(ticks, 3);
    // The parentheses select the constructor that makes three copies of the pointer, one for each
    // firing at 1000, 2000 and 3000.
    EXPECT_EQ(senders, (std::vector<TObject*>(3, Timer.get())));
}

TEST_F(TimerComponent, ATimerFreedByItsOwnHandlerFiresNoMore)
{
    int ticks = 0;
    Timer->OnTimer = [&](TObject*) {
        ++ticks;
        Timer.reset();
    };
    // Four more periods would fit into this span, but the first tick has destroyed the timer, so
    // the count stays at 1.
    Clock.Advance(5000);
    EXPECT_EQ(ticks, 1);
}

TEST_F(TimerComponent, AnOwnerFreesItsTimerAndWithItTheTicks)
{
    auto owner = std::make_unique<TComponent>(nullptr);
    int ticks = 0;
    // Not deleted here: the owner does that. It ticks at 100 and 200 before the owner goes, and
    // the second that follows must add nothing.
    auto* owned = new TTimer(owner.get());
    owned->SetInterval(100);
    owned->OnTimer = [&](TObject*) { ++ticks; };
    Clock.Advance(250);
    owner.reset();
    Clock.Advance(1000);
    EXPECT_EQ(ticks, 2);
}

TEST(TimerRealTime, TheEventLoopFiresATimer)
{
    int ticks = 0;
    const Cardinal id = AddTimer(10, [&] {
        // RunEventLoop returns only because the second tick ends it, so a timer that never fires
        // would leave the test hanging and not failing.
        if (++ticks == 2)
            QuitEventLoop(0);
    });
    RunEventLoop();
    RemoveTimer(id);
    EXPECT_EQ(ticks, 2);
}

TEST(TimerRealTime, AModalLoopInsideACallbackKeepsTheTimersFiring)
{
    // The outer timer's callback runs an event loop of its own, as a message box shown from a timer does.
    int outer = 0, inner = 0;
    const Cardinal innerId = AddTimer(10, [&] { ++inner; });
    const Cardinal outerId = AddTimer(5, [&] {
        if (outer++ > 0)
            return;   // the outer timer again, inside its own loop: window timers do that too
        // The limit of five seconds turns missing inner ticks into a failed check below where the
        // loop would otherwise run for ever.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (inner < 3 && std::chrono::steady_clock::now() < deadline)
            ProcessMessages();
        // Called once the nested loop is over, to end the RunEventLoop that the test itself
        // started.
        QuitEventLoop(0);
    });
    RunEventLoop();
    RemoveTimer(outerId);
    RemoveTimer(innerId);
    EXPECT_GE(inner, 3);
}

TEST(TimerRealTime, AClockInstalledFromRealTimeGoesOnFromItsMomentsAndTimers)
{
    // A program that ran in real time keeps moments of the timer clock; under a clock installed from
    // real time they never lie ahead, a pending timer keeps what remains of its period, and Now()
    // goes on from the real date.
    int fired = 0;
    const Cardinal id = AddTimer(60000, [&] { ++fired; });
    const Int64 before = TimerClockMs();
    const TDateTime realNow = Now();
    {
        TTestClock clock{TTestClock::TFromRealTime{}};
        EXPECT_GE(TimerClockMs(), before);
        EXPECT_LT(TimerClockMs(), before + 1000);
        EXPECT_NEAR((Now() - realNow) * SecsPerDay, 0, 1);
        EXPECT_EQ(clock.ElapsedMs(), 0);
        // Some real time, taken to be under a second, passed between AddTimer and the clock's
        // installation. What remains of the period is thus between 59000 and 60000 ms: not over
        // after this step, but surely over after 1000 more.
        clock.Advance(59000);
        EXPECT_EQ(fired, 0);
        clock.Advance(1000);
        EXPECT_EQ(fired, 1);
        EXPECT_GE(TimerClockMs(), before + 60000);
        EXPECT_NEAR((Now() - realNow) * SecsPerDay, 60, 1);
    }
    RemoveTimer(id);
}

}  // namespace
