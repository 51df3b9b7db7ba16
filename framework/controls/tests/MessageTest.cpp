// The window procedure chain, posting, text messages and the notifications a change sends.
#include "framework/controls/ExtCtrls.h"
#include "framework/controls/Forms.h"
#include "framework/system/TestClock.h"
#include "framework/testing/TestKit.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Records where a message passes: the overridden window procedure, a handler, the default handler.
class TTracingControl : public TCustomControl {
public:
    explicit TTracingControl(TComponent* owner) : TCustomControl(owner) {}
    // Filled in call order by the overrides below. Tests compare the whole list, so they clear it
    // before sending another message whose path they check.
    std::vector<std::string> Trace;
    // When true, the button handler returns without calling the inherited one. That cuts off both
    // the default handler and MouseDown, because both are reached through the inherited handler.
    bool SwallowInHandler = false;

protected:
    void WndProc(TMessage& message) override
    {
        // Only the messages the tests send on purpose are recorded. Setting a parent or bounds may
        // send others, and those would spoil the exact comparisons.
        if (message.Msg == WM_LBUTTONDOWN || message.Msg == CM_ENABLEDCHANGED || message.Msg == WM_USER + 1)
            Trace.push_back("WndProc");
        TCustomControl::WndProc(message);
    }
    void WMLButtonDown(TWMMouse& message) override
    {
        Trace.push_back("handler");
        if (!SwallowInHandler)
            TCustomControl::WMLButtonDown(message);
    }
    void CMEnabledChanged(TMessage& message) override
    {
        Trace.push_back("handler");
        TCustomControl::CMEnabledChanged(message);
    }
    void DefaultHandler(TMessage& message) override
    {
        // CM_ENABLEDCHANGED is left out here although WndProc records it, so a change of Enabled
        // gives "WndProc", "handler" with no "default" entry.
        if (message.Msg == WM_LBUTTONDOWN || message.Msg == WM_USER + 1)
            Trace.push_back("default");
        TCustomControl::DefaultHandler(message);
    }
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override
    {
        Trace.push_back("MouseDown");
        TCustomControl::MouseDown(button, shift, x, y);
    }
};

// Gives each test a form of its own that is already shown. Controls created with this form as
// owner are freed with it, so tests delete only those whose early end they want to observe.
struct FormFixture : ::testing::Test {
    std::unique_ptr<TForm> Form = std::make_unique<TForm>(nullptr);
    void SetUp() override
    {
        Form->SetBounds(0, 0, 300, 200);
        Form->Show();
    }
};

}  // namespace

using MessageTest = FormFixture;

TEST_F(MessageTest, OverriddenWndProcSeesTheMessageBeforeTheHandlerAndDefaultHandlerComesLast)
{
    auto* control = new TTracingControl(Form.get());
    control->SetParent(Form.get());
    control->SetBounds(10, 10, 50, 50);

    // The expected order shows that the inherited button handler runs the default handler first
    // and calls MouseDown only afterwards.
    control->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(5, 5));
    EXPECT_EQ(control->Trace, (std::vector<std::string>{"WndProc", "handler", "default", "MouseDown"}));

    // A message without a handler goes straight from the window procedure to the default handler.
    control->Trace.clear();
    control->Perform(WM_USER + 1);
    EXPECT_EQ(control->Trace, (std::vector<std::string>{"WndProc", "default"}));

    // A handler that does not call the inherited one stops the message there.
    control->Trace.clear();
    control->SwallowInHandler = true;
    control->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(5, 5));
    EXPECT_EQ(control->Trace, (std::vector<std::string>{"WndProc", "handler"}));
}

TEST_F(MessageTest, WindowProcCanBeReplacedAndChained)
{
    auto* control = new TTracingControl(Form.get());
    control->SetParent(Form.get());
    std::vector<Cardinal> seen;
    // The previous procedure is kept for two uses: the hook captures a copy to pass messages on,
    // and the test puts it back at the end.
    TWndMethod old = control->WindowProc;
    control->WindowProc = [&seen, old](TMessage& message) {
        // Recorded before the filter, so WM_USER + 2 counts as seen although it is not passed to
        // the old procedure.
        seen.push_back(message.Msg);
        if (message.Msg != WM_USER + 2)
            old(message);
    };
    // The change of Enabled is announced through WindowProc, so the hook gets CM_ENABLEDCHANGED
    // first and WM_USER + 2 second, which makes two entries.
    control->SetEnabled(false);
    control->Perform(WM_USER + 2);
    control->WindowProc = old;  // the hook refers to this test's locals
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], CM_ENABLEDCHANGED);
    EXPECT_EQ(control->Trace, (std::vector<std::string>{"WndProc", "handler"}));
}

TEST_F(MessageTest, PostedMessageArrivesLaterAndIsDroppedWhenTheControlIsGone)
{
    auto* alive = new TTracingControl(Form.get());
    alive->SetParent(Form.get());
    auto* doomed = new TTracingControl(Form.get());
    doomed->SetParent(Form.get());

    ASSERT_TRUE(PostMessage(alive->GetHandle(), WM_USER + 1, 0, 0));
    // Saved now because the control cannot be asked for its handle once it is deleted, and the
    // checks at the end need the dead handle.
    const HWND doomedHandle = doomed->GetHandle();
    ASSERT_TRUE(PostMessage(doomedHandle, WM_USER + 1, 0, 0));
    EXPECT_TRUE(alive->Trace.empty());  // not yet: posting does not deliver
    // Its message is still in the queue at this point. Processing the queue has to drop that
    // message instead of delivering it to a freed object.
    delete doomed;

    ProcessPendingMessages();
    EXPECT_EQ(alive->Trace, (std::vector<std::string>{"WndProc", "default"}));
    EXPECT_FALSE(IsWindow(doomedHandle));
    // A dead handle is an ordinary failure for both calls: posting reports false and sending
    // returns 0.
    EXPECT_FALSE(PostMessage(doomedHandle, WM_USER + 1, 0, 0));
    EXPECT_EQ(SendMessage(doomedHandle, WM_GETTEXTLENGTH, 0, 0), 0);
}

TEST_F(MessageTest, PostIsDroppedWhenAnEarlierPostFreesTheTargetOrItsWindowIsMadeAgain)
{
    auto* killer = new TTracingControl(Form.get());
    killer->SetParent(Form.get());
    auto* doomed = new TTracingControl(Form.get());
    doomed->SetParent(Form.get());
    auto* remade = new TTracingControl(Form.get());
    remade->SetParent(Form.get());

    const TWndMethod old = killer->WindowProc;
    // The pointer is captured by reference so that the hook can clear the test's own variable
    // after the delete, which is what the check for nullptr reads.
    killer->WindowProc = [&doomed, old](TMessage& message) {
        if (message.Msg == WM_USER + 3) {
            delete doomed;
            doomed = nullptr;
        }
        old(message);
    };
    // The order of the posts matters. This one must be delivered first, so that the target of the
    // next is freed while the queue is already being processed.
    ASSERT_TRUE(PostMessage(killer->GetHandle(), WM_USER + 3, 0, 0));
    ASSERT_TRUE(PostMessage(doomed->GetHandle(), WM_USER + 1, 0, 0));   // queued behind the one that frees it
    ASSERT_TRUE(PostMessage(remade->GetHandle(), WM_USER + 1, 0, 0));
    remade->RecreateWnd();   // the message was for the window that is gone
    ASSERT_TRUE(PostMessage(remade->GetHandle(), WM_USER + 1, 0, 0));

    ProcessPendingMessages();
    EXPECT_EQ(doomed, nullptr);
    // Two posts were made to this control, one before and one after its window was made again. Had
    // both arrived, the trace would hold four entries instead of two.
    EXPECT_EQ(remade->Trace, (std::vector<std::string>{"WndProc", "default"}));   // only the second post
    killer->WindowProc = old;   // the hook refers to this test's locals
}

TEST_F(MessageTest, HandlesAreIdsThatAreNeverReused)
{
    auto* first = new TPanel(Form.get());
    first->SetParent(Form.get());
    const HWND handle = first->GetHandle();
    EXPECT_EQ(FindControl(handle), first);
    // The control stays the same object but gets a new handle. The old handle must then find
    // nothing, so a handle kept across this call is stale.
    first->RecreateWnd();
    EXPECT_NE(first->GetHandle(), handle);
    EXPECT_EQ(FindControl(handle), nullptr);
}

TEST_F(MessageTest, TextGoesThroughTheTextMessagesAndAChangeNotifiesOnce)
{
    auto* panel = new TPanel(Form.get());
    panel->SetParent(Form.get());
    int changes = 0;
    TWndMethod old = panel->WindowProc;
    panel->WindowProc = [&changes, old](TMessage& message) {
        if (message.Msg == CM_TEXTCHANGED)
            ++changes;
        old(message);
    };
    panel->SetCaption("Kiln 1");
    // Setting the same text again sends no CM_TEXTCHANGED, so the count stays at 1.
    panel->SetCaption("Kiln 1");
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(panel->GetText(), "Kiln 1");
    EXPECT_EQ(panel->GetTextLen(), 6);

    // Room for three characters and the terminator. The result counts the characters copied
    // without the NUL, so "Kiln 1" gives "Kil" and 3.
    char buffer[4];
    EXPECT_EQ(panel->GetTextBuf(buffer, sizeof buffer), 3);  // cut to the buffer, NUL-terminated
    EXPECT_STREQ(buffer, "Kil");

    SendMessage(panel->GetHandle(), WM_SETTEXT, 0, reinterpret_cast<LPARAM>("Komora"));
    EXPECT_EQ(panel->GetText(), "Komora");
    panel->SetWideText(u"\u0160ar\u017ea");
    EXPECT_EQ(panel->GetWideText(), u"\u0160ar\u017ea");
    // One notification came from the first caption, so the two text changes since then add only
    // one between them.
    EXPECT_EQ(changes, 2);
    // The form outlives this function, so a hook left in place could still write to the local
    // counter while the form is torn down.
    panel->WindowProc = old;
}

TEST_F(MessageTest, FontAndColourFollowTheParentUntilSetOnTheControl)
{
    auto* panel = new TPanel(Form.get());
    panel->SetParent(Form.get());
    auto* inner = new TPanel(Form.get());
    inner->SetParent(panel);
    inner->SetParentColor(true);

    // The font is set two levels up: it passes from the form through the panel to the inner panel,
    // neither of which has a font of its own yet.
    Form->GetFont()->SetName("Arial");
    Form->GetFont()->SetSize(12);
    EXPECT_EQ(inner->GetFont()->GetName(), "Arial");
    EXPECT_EQ(inner->GetFont()->GetSize(), 12);
    panel->SetColor(clNavy);
    EXPECT_EQ(inner->GetColor(), clNavy);
    EXPECT_TRUE(inner->GetParentColor());

    // Changing the control's own font object is enough to clear ParentFont. The later size 14
    // therefore reaches the outer panel, while the inner one keeps 9.
    inner->GetFont()->SetSize(9);
    EXPECT_FALSE(inner->GetParentFont());
    Form->GetFont()->SetSize(14);
    EXPECT_EQ(inner->GetFont()->GetSize(), 9);
    EXPECT_EQ(panel->GetFont()->GetSize(), 14);
}

TEST_F(MessageTest, WindowTimerSendsWmTimerOnTheTestClockUntilKilled)
{
    // Created before any timer is set, so that the timers below follow AdvanceClock and the test
    // does not have to wait in real time.
    TTestClock clock;
    auto* control = new TTracingControl(Form.get());
    control->SetParent(Form.get());
    std::vector<WPARAM> ticks;
    TWndMethod old = control->WindowProc;
    control->WindowProc = [&ticks, old](TMessage& message) {
        if (message.Msg == WM_TIMER)
            ticks.push_back(message.WParam);
        old(message);
    };
    const HWND handle = control->GetHandle();
    SetTimer(handle, 111, 500);
    // A period of 500 fits three times into 1600, at 500, 1000 and 1500, with 100 left over.
    AdvanceClock(1600);
    EXPECT_EQ(ticks, (std::vector<WPARAM>{111, 111, 111}));
    KillTimer(handle, 111);
    // Long enough for two more ticks, at 2000 and 2500, if the timer were still running.
    AdvanceClock(1000);
    EXPECT_EQ(ticks.size(), 3u);
    control->WindowProc = old;

    // The timers of a window end with the window.
    SetTimer(handle, 7, 100);
    delete control;
    AdvanceClock(500);
    EXPECT_EQ(ticks.size(), 3u);
}

TEST_F(MessageTest, HandleNeededWithoutAParentWindowFails)
{
    // It has neither owner nor parent, so there is no window in which its own could be created.
    // The name set next appears in the error text.
    TPanel orphan(nullptr);
    orphan.SetName("Orphan");
    try {
        orphan.HandleNeeded();
        // Reached only if HandleNeeded returns normally. FAIL also leaves the test, so a missing
        // exception cannot pass unnoticed.
        FAIL() << "no exception";
    } catch (const EInvalidOperation& e) {
        EXPECT_EQ(e.Message(), "Control 'Orphan' has no parent window");
    }
    // The failed attempt must not leave a half-made handle behind.
    EXPECT_FALSE(orphan.HandleAllocated());
}
