// The Mv foundation: version, update counter, transparency state, change links, the hand cursor and
// the timers and threads.

#include "controls/instruments/Mvcontrols.h"
#include "controls/instruments/Mvinterface.h"
#include "controls/instruments/Mvsysutils.h"
#include "controls/instruments/Mvthreads.h"

#include "framework/graphics/Cursors.h"
#include "framework/system/EventLoop.h"
#include "framework/system/TestClock.h"
#include "framework/system/Timers.h"
#include "framework/testing/TestKit.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

namespace {

class TSpyControl : public TMvGraphicImageControl {
public:
    using TMvGraphicImageControl::TMvGraphicImageControl;
    int Repaints = 0;
    int Paints = 0;
    void Repaint() override { ++Repaints; }

protected:
    void Paint() override
    {
        ++Paints;
        ClearBitmapCanvas();
        TMvGraphicImageControl::Paint();
    }
};

// Waits, serving the UI thread, until done(); it looks again whenever work arrives or a worker wakes the
// waiters, and gives up after about ten seconds of such wake-ups.
bool WaitUntil(const std::function<bool()>& done)
{
    const Int64 start = TimerClockMs();
    bool result = false;
    WaitServingUiThread([&] {
        result = done();
        return result || TimerClockMs() - start > 10000;
    });
    return result;
}

}  // namespace

TEST(MvControls, VersionUpdateCounterAndLoading)
{
    auto owned = std::make_unique<TSpyControl>(nullptr);
    TSpyControl& control = *owned;
    EXPECT_EQ(control.GetVersion(), "1.3");
    EXPECT_FALSE(control.GetControlStyle().Contains(csOpaque));
    control.BeginUpdate();
    control.BeginUpdate();
    control.UpdateControlCanvas();
    control.EndUpdate();
    EXPECT_EQ(control.Repaints, 0);
    control.EndUpdate();
    EXPECT_EQ(control.Repaints, 1);
    control.EndUpdate();   // unmatched: repaints and leaves the count at 0
    EXPECT_EQ(control.GetUpdateCount(), 0);
    control.UpdateControlCanvas();
    EXPECT_EQ(control.Repaints, 3);

    control.IncludeComponentState(csLoading);
    control.UpdateControlCanvas();
    control.AdjustControlSize();
    EXPECT_EQ(control.Repaints, 3);
    control.ExcludeComponentState(csLoading);
    control.AdjustControlSize();   // the bounds did not change: an explicit repaint
    EXPECT_EQ(control.Repaints, 4);

    auto component = std::make_unique<TMvComponent>(nullptr);
    EXPECT_EQ(component->GetVersion(), "1.3");
    EXPECT_EQ(GetCursorHandle(crMvHandPoint), LoadCursor(0, "MVCURSORHANDPOINT"));
}

TEST(MvControls, TransparencyTogglesOpaquenessAndCapturesTheBackgroundOnFullPaints)
{
    auto form = std::make_unique<TForm>(nullptr);
    form->SetBounds(0, 0, 100, 100);
    form->SetColor(clRed);
    form->Show();
    auto* control = new TSpyControl(form.get());
    control->SetParent(form.get());
    control->SetBounds(10, 10, 20, 20);
    control->SetTransparent(true);
    EXPECT_FALSE(control->GetControlStyle().Contains(csOpaque));
    auto image = RenderToImage(form.get());
    EXPECT_EQ(PixelOf(image.get(), 15, 15), clRed);   // the parent shows through
    EXPECT_TRUE(control->GetCaptureParent());
    control->UpdateControlCanvas();   // an own change: opaque repaint over the copy
    EXPECT_FALSE(control->GetCaptureParent());
    EXPECT_TRUE(control->GetControlStyle().Contains(csOpaque));
    control->SetTransparent(false);
    EXPECT_TRUE(control->GetControlStyle().Contains(csOpaque));

    const int before = control->Paints;
    control->Perform(WM_PAINT, 0, 0);   // no device context: nothing drawn
    EXPECT_EQ(control->Paints, before);
}

TEST(MvChangeLinks, LinksNotifyInOrderAndUnlinkFromEitherSide)
{
    auto shared = std::make_unique<TMvSharedComponent>(nullptr);
    TMvChangeLink first, second;
    std::vector<int> order;
    TObject* lastSender = reinterpret_cast<TObject*>(1);
    first.OnChange = [&](TObject* s) { order.push_back(1); lastSender = s; };
    second.OnChange = [&](TObject* s) { order.push_back(2); lastSender = s; };
    shared->InsertLink(&first);
    shared->InsertLink(&second);
    shared->NotifyClients();
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    EXPECT_EQ(lastSender, shared.get());
    TMvChangeLink stranger;
    shared->RemoveLink(&stranger);
    EXPECT_EQ(shared->GetClientCount(), 2);
    {
        TMvChangeLink temporary;
        shared->InsertLink(&temporary);
    }
    EXPECT_EQ(shared->GetClientCount(), 2);
    shared.reset();
    EXPECT_EQ(first.GetSender(), nullptr);
    second.Change();
    EXPECT_EQ(lastSender, nullptr);
}

TEST(MvChangeLinks, AFreedLinkIsListedNowhereHoweverItWasInserted)
{
    // Inserted twice and removed once, or moved to another shared component: once freed, no shared
    // component calls it.
    auto first = std::make_unique<TMvSharedComponent>(nullptr);
    auto second = std::make_unique<TMvSharedComponent>(nullptr);
    int calls = 0;
    {
        TMvChangeLink twice;
        twice.OnChange = [&](TObject*) { ++calls; };
        first->InsertLink(&twice);
        first->InsertLink(&twice);
        first->NotifyClients();
        EXPECT_EQ(calls, 2);
        first->RemoveLink(&twice);
        EXPECT_EQ(twice.GetSender(), first.get());   // still listed once
        first->NotifyClients();
        EXPECT_EQ(calls, 3);
    }
    EXPECT_EQ(first->GetClientCount(), 0);
    {
        TMvChangeLink moved;
        moved.OnChange = [&](TObject*) { ++calls; };
        first->InsertLink(&moved);
        second->InsertLink(&moved);
        EXPECT_EQ(first->GetClientCount(), 0);
        EXPECT_EQ(moved.GetSender(), second.get());
    }
    EXPECT_EQ(second->GetClientCount(), 0);
    first->NotifyClients();
    second->NotifyClients();
    EXPECT_EQ(calls, 3);
}

TEST(MvInterface, UtilityWindowsDropTicksOnceFreed)
{
    TTestClock clock;
    int ticks = 0;
    const HWND wnd = Vi_AllocateHWnd([&](TMessage& m) { ticks += m.Msg == WM_TIMER; });
    EXPECT_NE(Vi_SetTimer(wnd, 1, 50), 0u);
    clock.Advance(120);
    EXPECT_EQ(ticks, 2);
    Vi_DeallocateHWnd(wnd);
    clock.Advance(200);
    EXPECT_EQ(ticks, 2);
    EXPECT_EQ(Vi_SetTimer(wnd, 1, 50), 0u);
    EXPECT_EQ(Vi_SendMessage(wnd, WM_TIMER, 1, 0), 0);

    int calls = 0;
    TObjectInstance instance = Vi_MakeObjectInstance([&](TMessage& m) { m.Result = ++calls; });
    EXPECT_EQ(Vi_CallObjectInstance(instance, WM_NULL, 0, 0), 1);
    Vi_FreeObjectInstance(instance);
}

TEST(MvTimer, SystemTimerTicksOnTheTestClockOnlyWhenItCan)
{
    TTestClock clock;
    auto owner = std::make_unique<TMvTimer>(nullptr);
    TMvTimer& timer = *owner;
    timer.SetEnabled(false);
    timer.SetTimerType(ttSystem);
    EXPECT_FALSE(timer.GetTimerCreated());   // nothing until the timer is needed
    int ticks = 0;
    timer.SetEnabled(true);   // no OnTimer: the window exists, nothing ticks
    EXPECT_TRUE(timer.GetTimerCreated());
    timer.SetInterval(100);
    clock.Advance(500);
    timer.OnTimer = [&](TObject* sender) {
        EXPECT_EQ(sender, &timer);
        ++ticks;
    };
    timer.SetInterval(200);
    clock.Advance(399);
    EXPECT_EQ(ticks, 1);
    timer.SetEnabled(false);   // ticks are dropped
    clock.Advance(1000);
    EXPECT_EQ(ticks, 1);
    timer.SetEnabled(true);    // the full interval again
    clock.Advance(199);
    EXPECT_EQ(ticks, 1);
    clock.Advance(1);
    EXPECT_EQ(ticks, 2);
    timer.SetInterval(0);
    clock.Advance(1000);
    EXPECT_EQ(ticks, 2);
}

TEST(MvTimer, AFailingHandlerIsReportedAndTheTimerGoesOn)
{
    TTestClock clock;
    int reported = 0;
    SetExceptionHandler([&](TObject*, std::exception_ptr) { ++reported; });
    auto owner = std::make_unique<TMvTimer>(nullptr);
    TMvTimer& timer = *owner;
    timer.SetTimerType(ttSystem);
    int ticks = 0;
    timer.OnTimer = [&](TObject*) {
        ++ticks;
        throw Exception("tick failed");
    };
    timer.SetInterval(100);
    clock.Advance(300);
    EXPECT_EQ(ticks, 3);
    EXPECT_EQ(reported, 3);
    SetExceptionHandler(nullptr);
}

TEST(MvTimer, NothingIsCreatedAtDesignTime)
{
    auto owner = std::make_unique<TMvTimer>(nullptr);
    TMvTimer& timer = *owner;
    timer.SetDesigning(true);
    timer.OnTimer = [](TObject*) {};
    timer.SetInterval(10);
    timer.SetTimerType(ttSystem);
    EXPECT_FALSE(timer.GetTimerCreated());
}

TEST(MvTimer, ThreadTimerTicksOnTheUiThreadAndStopsAtOnce)
{
    auto owner = std::make_unique<TMvTimer>(nullptr);
    TMvTimer& timer = *owner;
    std::atomic<int> ticks{0};
    bool onUiThread = true;
    timer.OnTimer = [&](TObject*) {
        onUiThread = onUiThread && IsUiThread();
        ++ticks;
    };
    timer.SetInterval(5);
    EXPECT_TRUE(WaitUntil([&] { return ticks.load() >= 3; }));
    EXPECT_TRUE(onUiThread);

    // Switching the type while enabled replaces the worker by a window.
    timer.SetTimerType(ttSystem);
    EXPECT_NE(timer.GetWindowHandle(), 0u);

    // Ticking on the worker itself, then destroyed while it runs.
    auto worker = std::make_unique<TMvTimer>(nullptr);
    std::atomic<int> workerTicks{0};
    std::atomic<bool> offUiThread{true};
    worker->SetSyncEvent(false);
    worker->OnTimer = [&](TObject*) {
        offUiThread = offUiThread && !IsUiThread();
        ++workerTicks;
        WakeUiWaiters();
    };
    worker->SetInterval(2);
    EXPECT_TRUE(WaitUntil([&] { return workerTicks.load() >= 3; }));
    worker.reset();
    EXPECT_TRUE(offUiThread);

    // A long interval: destroying the timer must not wait out the hour, and no tick comes.
    auto slow = std::make_unique<TMvTimer>(nullptr);
    bool slowTicked = false;
    slow->OnTimer = [&](TObject*) { slowTicked = true; };
    slow->SetInterval(3600 * 1000);
    EXPECT_TRUE(slow->GetTimerCreated());
    const auto destroyed = std::chrono::steady_clock::now();
    slow.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - destroyed, std::chrono::minutes(1));
    ProcessPendingMessages();
    EXPECT_FALSE(slowTicked);
}

TEST(MvThread, RunsWhileEnabledAndBlocksWhileDisabled)
{
    auto thread = std::make_unique<TMvThread>(nullptr);
    std::atomic<int> calls{0};
    thread->OnExecute = [&](TObject* sender) {
        EXPECT_EQ(sender, thread.get());
        ++calls;
    };
    thread->SetEnabled(false);
    thread->SetEnabled(true);
    EXPECT_TRUE(WaitUntil([&] { return calls.load() >= 5; }));
    thread->SetEnabled(false);
    ProcessPendingMessages();
    const int stopped = calls.load();
    for (int i = 0; i < 20; ++i)
        ProcessPendingMessages();
    EXPECT_LE(calls.load(), stopped + 1);   // at most a call already on its way
    thread.reset();
}

TEST(MvControls, ParentImageCopyShowsTheParentBehindTheControl)
{
    auto form = std::make_unique<TForm>(nullptr);
    form->SetBounds(0, 0, 100, 100);
    form->SetColor(clRed);
    form->Show();
    auto* control = new TSpyControl(form.get());
    control->SetBounds(10, 10, 20, 20);
    TBitmap target;
    target.SetSize(20, 20);
    target.GetCanvas()->GetBrush()->SetColor(clBlue);
    target.GetCanvas()->FillRect(Rect(0, 0, 20, 20));
    Mvsysutils::CopyParentImage(control, target.GetCanvas());   // no parent yet: nothing
    EXPECT_EQ(target.GetCanvas()->GetPixels(5, 5), clBlue);
    control->SetParent(form.get());
    Mvsysutils::CopyParentImage(control, target.GetCanvas());
    EXPECT_EQ(target.GetCanvas()->GetPixels(5, 5), clRed);
    EXPECT_FALSE(form->GetControlState().Contains(csPaintCopy));
}

namespace {

// Counts the hooks of an Mv control; Base is TMvGraphicControl or TMvCustomControl.
template <typename Base>
struct THooked : Base {
    using Base::Base;
    int Enters = 0, Leaves = 0, Fonts = 0, Texts = 0;
    void Wire()
    {
        this->OnMouseEnter = [this](TObject* s) { Enters += s == this; };
        this->OnMouseLeave = [this](TObject* s) { Leaves += s == this; };
        this->OnFontChanged = [this](TObject* s) { Fonts += s == this; };
        this->OnTextChanged = [this](TObject* s) { Texts += s == this; };
    }
};

template <typename Control>
void ExpectEachHookOnce()
{
    auto form = std::make_unique<TForm>(nullptr);
    form->SetBounds(0, 0, 200, 120);
    form->Show();
    auto* control = new Control(form.get());
    control->SetParent(form.get());
    control->SetBounds(10, 10, 40, 40);
    control->Wire();
    SendMouseMove(form.get(), 20, 20);
    SendMouseMove(form.get(), 25, 25);
    EXPECT_EQ(control->Enters, 1);
    SendMouseMove(form.get(), 150, 100);
    EXPECT_EQ(control->Leaves, 1);
    control->GetFont()->SetSize(control->GetFont()->GetSize() + 4);
    EXPECT_EQ(control->Fonts, 1);
    control->SetText("changed");
    EXPECT_EQ(control->Texts, 1);
    EXPECT_EQ(control->GetVersion(), "1.3");
}

// Forces a 16 x 16 size in SetBounds, as a descendant that keeps its own size does.
class TFixedSizeControl : public TSpyControl {
public:
    using TSpyControl::TSpyControl;
    bool Enforce = false;
    void SetBounds(int left, int top, int width, int height) override
    {
        TSpyControl::SetBounds(left, top, Enforce ? 16 : width, Enforce ? 16 : height);
    }
};

}  // namespace

TEST(MvControls, EnterLeaveFontAndTextHooksFireOnceWithTheControlAsSender)
{
    {
        SCOPED_TRACE("windowless");
        ExpectEachHookOnce<THooked<TMvGraphicControl>>();
    }
    {
        SCOPED_TRACE("windowed");
        ExpectEachHookOnce<THooked<TMvCustomControl>>();
    }
}

TEST(MvControls, UpdateControlBoundsRepaintsExplicitlyOnlyWhenTheBoundsStay)
{
    // AutoSize with an ordinary alignment asks SetBounds for the size; a change of bounds repaints by
    // itself, so the explicit repaint comes only when nothing moved. Otherwise: just the repaint.
    struct Case { bool autoSize; TAlign align; bool enforce; bool loading; int repaints; int width; } cases[] = {
        {true, alNone, false, false, 1, 30},
        {true, alNone, true, false, 0, 16},
        {true, alLeft, true, false, 0, 16},
        {true, alNone, true, true, 0, 30},    // loading: no SetBounds, no repaint
        {true, alCustom, true, false, 1, 30}, // no SetBounds for these alignments
        {false, alNone, true, false, 1, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "autosize " << c.autoSize << " align " << static_cast<int>(c.align)
                                          << " enforce " << c.enforce << " loading " << c.loading);
        auto control = std::make_unique<TFixedSizeControl>(nullptr);
        control->SetBounds(0, 0, 30, 30);
        control->SetAlign(c.align);
        control->SetAutoSize(c.autoSize);
        control->Enforce = c.enforce;
        if (c.loading)
            control->IncludeComponentState(csLoading);
        control->Repaints = 0;
        control->UpdateControlBounds();
        EXPECT_EQ(control->Repaints, c.repaints);
        EXPECT_EQ(control->GetWidth(), c.width);
    }
}

TEST(MvControls, WindowedImageControlPaintsItsBitmapAndClearsToItsColour)
{
    class TPainted : public TMvCustomImageControl {
    public:
        using TMvCustomImageControl::TMvCustomImageControl;

    protected:
        void Paint() override
        {
            ClearBitmapCanvas();
            GetBitmapCanvas()->GetBrush()->SetColor(clLime);
            GetBitmapCanvas()->FillRect(Rect(0, 0, 5, 5));
            TMvCustomImageControl::Paint();
        }
    };
    auto form = std::make_unique<TForm>(nullptr);
    form->SetBounds(0, 0, 100, 100);
    form->SetColor(clRed);
    form->Show();
    auto* control = new TPainted(form.get());
    control->SetParent(form.get());
    control->SetBounds(10, 10, 30, 20);
    control->SetColor(clBlue);
    auto image = RenderToImage(control);
    EXPECT_EQ(PixelOf(image.get(), 2, 2), clLime);
    EXPECT_EQ(PixelOf(image.get(), 29, 19), clBlue);   // the whole client, right and bottom edge included

    control->ClearClientCanvas();   // straight onto the control's canvas, in its colour
}

TEST(MvControls, TransparentControlCopiesTheBackgroundOnceAndThenRepaintsOverTheCopy)
{
    // Records the state each repaint starts in, then really repaints.
    class TRecording : public TSpyControl {
    public:
        using TSpyControl::TSpyControl;
        bool CapturedAtRepaint = true;
        bool OpaqueAtRepaint = false;
        void Repaint() override
        {
            CapturedAtRepaint = GetCaptureParent();
            OpaqueAtRepaint = GetControlStyle().Contains(csOpaque);
            TMvGraphicImageControl::Repaint();
        }
    };
    auto form = std::make_unique<TForm>(nullptr);
    form->SetBounds(0, 0, 100, 100);
    form->SetColor(clRed);
    form->Show();
    auto* control = new TRecording(form.get());
    control->SetParent(form.get());
    control->SetBounds(10, 10, 20, 20);
    control->SetTransparent(true);
    auto first = RenderToImage(form.get());   // a paint the parent starts: the background is taken
    EXPECT_EQ(PixelOf(first.get(), 15, 15), clRed);
    EXPECT_TRUE(control->GetCaptureParent());

    const int paints = control->Paints;
    control->UpdateControlCanvas();   // an own change: an opaque repaint over the copy, no new copy
    EXPECT_FALSE(control->CapturedAtRepaint);
    EXPECT_TRUE(control->OpaqueAtRepaint);
    EXPECT_EQ(control->Paints, paints + 1);
    // The repaint leaves the control ready for the next paint the parent starts.
    EXPECT_TRUE(control->GetCaptureParent());
    EXPECT_FALSE(control->GetControlStyle().Contains(csOpaque));

    form->SetColor(clYellow);
    auto again = RenderToImage(form.get());   // the parent paints the area again: a fresh copy
    EXPECT_EQ(PixelOf(again.get(), 15, 15), clYellow);

    control->SetDesigning(true);   // at design time a change of Transparent only invalidates
    const int repaints = control->Repaints;
    control->SetTransparent(false);
    EXPECT_EQ(control->Repaints, repaints);
}

TEST(MvTimer, FailuresOfATimerTickingOnItsWorkerAreReportedOnTheUiThread)
{
    std::atomic<int> reported{0};
    std::atomic<bool> reportedOnUi{true};
    SetExceptionHandler([&](TObject*, std::exception_ptr) {
        reportedOnUi = reportedOnUi && IsUiThread();
        ++reported;
    });
    auto timer = std::make_unique<TMvTimer>(nullptr);
    std::atomic<int> ticks{0};
    timer->SetSyncEvent(false);
    timer->OnTimer = [&](TObject*) {
        ++ticks;
        WakeUiWaiters();
        throw Exception("tick failed on the worker");
    };
    timer->SetInterval(2);
    EXPECT_TRUE(WaitUntil([&] { return reported.load() >= 2; }));
    timer.reset();
    ProcessPendingMessages();
    EXPECT_TRUE(reportedOnUi);
    EXPECT_GE(ticks.load(), 2);   // the timer went on after the first failure
    SetExceptionHandler(nullptr);
}

TEST(MvTimer, DestroyingATimerWhoseWorkerWaitsForTheUiThreadDoesNotDeadlock)
{
    // The worker ticks through the UI thread; while the UI thread is busy here, the next tick's worker
    // is stuck waiting for it. Destroying the timer then must serve that call (which finds the timer
    // disabled and does nothing) rather than wait for a worker that waits for it.
    auto timer = std::make_unique<TMvTimer>(nullptr);
    std::atomic<int> ticks{0};
    timer->OnTimer = [&](TObject*) { ++ticks; };
    timer->SetInterval(1);
    EXPECT_TRUE(WaitUntil([&] { return ticks.load() >= 1; }));
    // Busy without serving until the worker has queued its next tick (within a generous deadline).
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!HasPostedWork() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    ASSERT_TRUE(HasPostedWork());
    const int before = ticks.load();
    timer.reset();
    ProcessPendingMessages();
    EXPECT_EQ(ticks.load(), before);   // the queued tick found the timer gone
}

TEST(MvThread, AFailingHandlerIsReportedAndTheThreadGoesOn)
{
    std::atomic<int> reported{0};
    SetExceptionHandler([&](TObject*, std::exception_ptr) { ++reported; });
    auto thread = std::make_unique<TMvThread>(nullptr);
    std::atomic<int> calls{0};
    thread->OnExecute = [&](TObject*) {
        ++calls;
        throw Exception("execute failed");
    };
    thread->SetEnabled(false);
    thread->SetEnabled(true);
    EXPECT_TRUE(WaitUntil([&] { return reported.load() >= 3; }));
    thread->SetEnabled(false);
    thread.reset();
    SetExceptionHandler(nullptr);
    EXPECT_GE(calls.load(), 3);
}

TEST(MvTimer, ATickMaySwitchTheTimersOwnType)
{
    // From the worker's tick to a window timer: the worker that is waiting for this very tick to return
    // cannot be waited for here; it ends once the tick is over.
    TTestClock clock;
    auto timer = std::make_unique<TMvTimer>(nullptr);
    std::atomic<int> ticks{0};
    timer->OnTimer = [&](TObject*) {
        if (++ticks == 1)
            timer->SetTimerType(ttSystem);
    };
    timer->SetInterval(100);
    EXPECT_TRUE(WaitUntil([&] { return ticks.load() >= 1; }));
    EXPECT_EQ(timer->GetTimerType(), ttSystem);
    ProcessPendingMessages();
    clock.Advance(100);
    EXPECT_EQ(ticks.load(), 2);   // now from the window timer

    // And back, from the window timer's tick to a worker.
    timer->OnTimer = [&](TObject*) {
        if (++ticks == 3)
            timer->SetTimerType(ttThread);
    };
    clock.Advance(100);
    EXPECT_EQ(timer->GetTimerType(), ttThread);
    EXPECT_TRUE(WaitUntil([&] { return ticks.load() >= 4; }));
    timer.reset();
    ProcessPendingMessages();
}

TEST(MvTimer, ATickOnTheWorkerMayRetuneItsOwnTimer)
{
    // Ticking on the worker, the handler changes the interval and later sets it to 0: the timer goes
    // on with the new interval, then stops, and starts again when the UI thread gives it an interval.
    auto timer = std::make_unique<TMvTimer>(nullptr);
    std::atomic<int> ticks{0};
    timer->SetSyncEvent(false);
    timer->OnTimer = [&](TObject*) {
        const int n = ++ticks;
        if (n == 1)
            timer->SetInterval(3);
        else if (n == 3)
            timer->SetInterval(0);
        WakeUiWaiters();
    };
    timer->SetInterval(2);
    EXPECT_TRUE(WaitUntil([&] { return ticks.load() >= 3; }));
    EXPECT_TRUE(WaitUntil([&] { return timer->GetInterval() == 0; }));
    EXPECT_EQ(ticks.load(), 3);   // parked, not spinning through waits of 0 ms
    timer->SetInterval(2);
    EXPECT_TRUE(WaitUntil([&] { return ticks.load() >= 5; }));
    timer.reset();
}

TEST(MvTimer, ATimerMayBeFreedByItsOwnTick)
{
    // A control drops its timer from the tick (an animation that ends itself): each kind of timer is
    // freed in the middle of its own tick, and nothing ticks or touches it afterwards.
    {
        TTestClock clock;
        auto* timer = new TMvTimer(nullptr);
        int ticks = 0;
        timer->SetTimerType(ttSystem);
        timer->OnTimer = [&ticks, timer](TObject*) {
            ++ticks;
            delete timer;
        };
        timer->SetInterval(100);
        clock.Advance(350);
        EXPECT_EQ(ticks, 1);
    }
    // A worker's tick, through the UI thread and on the worker itself.
    for (const bool sync : {true, false}) {
        auto* timer = new TMvTimer(nullptr);
        std::atomic<int> ticks{0};
        std::atomic<bool> armed{false};   // the UI thread is done setting the timer up
        timer->SetSyncEvent(sync);
        timer->OnTimer = [&ticks, &armed, timer](TObject*) {
            while (!armed.load())
                std::this_thread::yield();
            if (++ticks == 1)
                delete timer;
            WakeUiWaiters();
        };
        timer->SetInterval(2);
        armed = true;
        EXPECT_TRUE(WaitUntil([&] { return ticks.load() >= 1; })) << sync;
        for (int i = 0; i < 5; ++i)
            ProcessPendingMessages();
        EXPECT_EQ(ticks.load(), 1) << sync;
    }
}

TEST(MvThread, AThreadComponentMayBeFreedByItsOwnCall)
{
    // Called through the UI thread (the worker waits for the call) and on the worker itself.
    for (const bool sync : {true, false}) {
        auto* thread = new TMvThread(nullptr);
        std::atomic<int> calls{0};
        std::atomic<bool> armed{false};   // the UI thread is done starting the thread
        thread->SetSyncEvent(sync);
        thread->OnExecute = [&calls, &armed, thread](TObject*) {
            while (!armed.load())
                std::this_thread::yield();
            if (++calls == 1)
                delete thread;
            WakeUiWaiters();
        };
        thread->SetEnabled(false);
        thread->SetEnabled(true);
        armed = true;
        EXPECT_TRUE(WaitUntil([&] { return calls.load() >= 1; })) << sync;
        for (int i = 0; i < 5; ++i)
            ProcessPendingMessages();
        EXPECT_EQ(calls.load(), 1) << sync;
    }
}
