// The control base: wide captions and hints beside the framework's 8-bit ones, hint rules, packed WM_CHAR
// and the wide hint window; the kit's forms and application title.
#include "controls/unicode/Uktcontrols.h"
#include "controls/unicode/Uktforms.h"
#include "controls/unicode/Uktstdctrls.h"
#include "controls/unicode/Uktsystem.h"
#include "controls/unicode/Uktsysutils.h"
#include "controls/unicode/tests/UktTestSupport.h"
#include "framework/controls/DockTree.h"
#include "framework/system/TestClock.h"
#include "framework/testing/TestKit.h"

#include <gtest/gtest.h>
#include <functional>
#include <memory>

namespace {

// Counts CM_TEXTCHANGED on a windowless control.
class TTextWatch : public TUktLabel {
public:
    using TUktLabel::TUktLabel;
    // Compared with a snapshot or a later value, so notifications sent while the label is being
    // set up do not disturb the count.
    int Changes = 0;

protected:
    // Counts first and then hands the message to the label, so the label's own reaction to a text
    // change still takes place.
    void CMTextChanged(TMessage& message) override
    {
        ++Changes;
        TUktLabel::CMTextChanged(message);
    }
};

} // namespace

TEST(UktControlText, WideCaptionKeepsWhatTheAnsiPageCannotHold)
{
    // Fixes the 8-bit page before any text is converted. Page 1252 has no Cyrillic, which is what
    // makes the question marks below predictable on any machine.
    TAnsiCodePageScope ansi(1252);
    TUktForm form(nullptr);
    // Locals are destroyed in reverse order, so the button goes before the form that is both its
    // owner and its parent.
    TUktButton button(&form);
    button.SetParent(&form);
    button.SetCaption(u"Ж &OK");
    EXPECT_EQ(button.GetCaption(), u"Ж &OK");
    // The qualified call reads the framework's 8-bit caption. Ж has no place in page 1252 and
    // becomes "?", while the ASCII rest of " &OK" passes through unchanged.
    EXPECT_EQ(button.TControl::GetCaption(), "? &OK");
    // A change of the window (a style change re-creates it) keeps the wide text.
    button.HandleNeeded();
    button.RecreateWnd();
    button.HandleNeeded();
    EXPECT_EQ(button.GetCaption(), u"Ж &OK");
    // Setting the 8-bit caption to its own conversion changes nothing; another value replaces the text.
    button.TControl::SetCaption("? &OK");
    EXPECT_EQ(button.GetCaption(), u"Ж &OK");
    button.TControl::SetCaption("Cancel");
    EXPECT_EQ(button.GetCaption(), u"Cancel");
}

TEST(UktControlText, SettingTheCurrentTextSendsNoChange)
{
    TTextWatch label(nullptr);
    label.SetCaption(u"Komora 1");
    // The first assignment may notify any number of times; what counts is that repeating the same
    // text adds nothing and a new text adds exactly one.
    const int after = label.Changes;
    label.SetCaption(u"Komora 1");
    EXPECT_EQ(label.Changes, after);
    // These letters are Cyrillic, so this is a different string from the Latin "Komora 1" although
    // it reads alike.
    label.SetCaption(u"Комора 1");
    EXPECT_EQ(label.Changes, after + 1);
}

TEST(UktControlHint, WideHintFollowsAnAnsiChangeAndFallsBackToParents)
{
    TAnsiCodePageScope ansi(1252);
    TUktForm form(nullptr);
    TUktGroupBox box(&form);
    box.SetParent(&form);
    TUktEdit edit(&form);
    edit.SetParent(&box);

    form.SetHint(u"Форма|Длинная");
    // One "?" stands for each lost letter, five before the bar and seven after it. The bar is
    // ASCII and survives, so the 8-bit hint still splits into its two parts.
    EXPECT_EQ(form.TControl::GetHint(), "?????|???????");
    // Neither the edit nor the box has a hint yet, so the search climbs from edit to box to form.
    // It returns the whole text, bar included.
    EXPECT_EQ(WideGetHint(&edit), u"Форма|Длинная");
    box.SetHint(u"Box");
    // The nearest parent with a hint wins: the box now answers before the form is reached.
    EXPECT_EQ(WideGetHint(&edit), u"Box");
    edit.SetHint(u"Ω open|Opens the kiln Ω");
    EXPECT_EQ(edit.GetHint(), u"Ω open|Opens the kiln Ω");
    // Changed through the framework: the wide hint follows the 8-bit one.
    edit.TControl::SetHint("Plain");
    // "Plain" is not the 8-bit form of the stored Ω text, so the wide hint is given up and the
    // 8-bit one is widened instead.
    EXPECT_EQ(edit.GetHint(), u"Plain");
}

// The first bar is the split point: "a|b|c" gives "a" and "b|c", with the second bar left in the
// long part. Without a bar both parts are the whole text, and an empty hint gives two empty parts.
TEST(UktControlHint, ShortAndLongParts)
{
    struct Case {
        const char16_t* hint;
        const char16_t* shortHint;
        const char16_t* longHint;
    } cases[] = {
        {u"Open|Open a file", u"Open", u"Open a file"},
        {u"Plain", u"Plain", u"Plain"},
        {u"a|b|c", u"a", u"b|c"},
        {u"", u"", u""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WideGetShortHint(c.hint), c.shortHint);
        EXPECT_EQ(WideGetLongHint(c.hint), c.longHint);
    }
}

TEST(UktControlHint, HintShowMarksAPlainRequestWideAndLeavesOthersAlone)
{
    TAnsiCodePageScope ansi(1252);
    TUktForm form(nullptr);
    TUktButton button(&form);
    button.SetParent(&form);
    button.SetHint(u"Пуск|Starts the chamber");

    // HintWindowClass stays as constructed here. That makes the request a plain one, which the
    // control may turn into a wide one.
    THintInfo info;
    info.HintControl = &button;
    info.HintStr = "old";
    button.Perform(CM_HINTSHOW, 0, reinterpret_cast<LPARAM>(&info));
    ASSERT_TRUE(IsWideHintRequest(&info));
    // The old text is replaced by the 8-bit form of the short hint: Пуск has four letters, hence
    // four question marks.
    EXPECT_EQ(info.HintStr, "????");
    EXPECT_EQ(GetWideHintText(&info), u"Пуск");
    // A handler that changed the text is shown as it left it.
    info.HintStr = "Other";
    EXPECT_EQ(GetWideHintText(&info), u"Other");

    THintInfo foreign;
    foreign.HintControl = &button;
    foreign.HintStr = "8-bit";
    // Naming the framework's own hint window class explicitly makes the request foreign to the
    // kit: both its text and its kind must come back untouched.
    foreign.HintWindowClass = THintWindowClass::Of<THintWindow>();
    button.Perform(CM_HINTSHOW, 0, reinterpret_cast<LPARAM>(&foreign));
    EXPECT_FALSE(IsWideHintRequest(&foreign));
    EXPECT_EQ(foreign.HintStr, "8-bit");
}

namespace {
// A hint window of the program's own, built on the kit's.
class TChamberHintWindow : public TUktHintWindow {
public:
    using TUktHintWindow::TUktHintWindow;
};
} // namespace

// A request for a class derived from the kit's hint window is a wide request too: the class stays, the
// text is the wide short hint.
TEST(UktControlHint, ADerivedKitHintWindowGetsTheWideHint)
{
    TAnsiCodePageScope ansi(1252);
    TUktForm form(nullptr);
    TUktButton button(&form);
    button.SetParent(&form);
    button.SetHint(u"Пуск|Starts the chamber");

    THintInfo info;
    info.HintControl = &button;
    info.HintWindowClass = THintWindowClass::Of<TChamberHintWindow>();
    button.Perform(CM_HINTSHOW, 0, reinterpret_cast<LPARAM>(&info));
    ASSERT_TRUE(IsWideHintRequest(&info));
    EXPECT_EQ(info.HintStr, "????");
    // Created without an owner, so the unique_ptr is alone in deleting it. The object is built
    // from the class in the request, and the cast below proves that the derived class was kept.
    std::unique_ptr<THintWindow> window(info.HintWindowClass.Create(nullptr));
    auto* chamber = dynamic_cast<TChamberHintWindow*>(window.get());
    ASSERT_NE(chamber, nullptr);
    const TRect rect = window->CalcHintRect(300, info.HintStr, info.HintData);
    window->ActivateHintData(Bounds(10, 10, rect.Width(), rect.Height()), info.HintStr, info.HintData);
    EXPECT_EQ(chamber->GetCaption(), u"Пуск");
    // Measuring through the request and measuring the wide text directly must agree for the same
    // maximum width of 300; sizing by the question marks could give another rectangle.
    EXPECT_EQ(rect, chamber->CalcWideHintRect(300, u"Пуск"));
    window->ReleaseHandle();
}

TEST(UktHintWindow, ShowsTheWideTextAndSizesToIt)
{
    TUktHintWindow window(nullptr);
    const TRect rect = window.CalcHintRect(300, WideString(u"Ω hint"), nullptr);
    // Both texts are measured against the same limit of 300, so the difference in width comes from
    // the text alone.
    const TRect wider = window.CalcHintRect(300, WideString(u"Ω hint, longer"), nullptr);
    EXPECT_GT(rect.Width(), 6);
    EXPECT_GT(wider.Width(), rect.Width());
    window.ActivateHint(Bounds(10, 10, rect.Width(), rect.Height()), WideString(u"Ω hint"));
    EXPECT_EQ(window.GetCaption(), u"Ω hint");
    EXPECT_EQ(window.GetWidth(), rect.Width());   // an activation keeps the given bounds
    window.ReleaseHandle();
}

TEST(PackedWMChar, CharactersAboveFFTravelInTheHighHalf)
{
    TMessage message{WM_CHAR, 0x0416, 0, 0};
    MakeWMCharMsgSafeForAnsi(message);
    // 0x0416 is above 0xFF, so the character moves to the high 16 bits and the low half becomes
    // the marker 0xFF: 0x0416 shifted left by 16, plus 0xFF, is 0x041600FF.
    EXPECT_EQ(message.WParam, static_cast<WPARAM>(0x041600FF));
    EXPECT_EQ(GetWideCharFromWMCharMsg(message), u'Ж');
    RestoreWMCharMsg(message);
    EXPECT_EQ(message.WParam, static_cast<WPARAM>(0x0416));

    TMessage latin{WM_CHAR, 0xE9, 0, 0};
    MakeWMCharMsgSafeForAnsi(latin);
    // 0xE9 fits in one byte, so it needs no packing and the parameter stays as it was.
    EXPECT_EQ(latin.WParam, static_cast<WPARAM>(0xE9));
    SetWideCharForWMCharMsg(latin, u'€');
    // The euro sign is U+20AC, above 0xFF, and must still read back as the full 16-bit character.
    EXPECT_EQ(GetWideCharFromWMCharMsg(latin), u'€');

    TMessage packed{WM_CHAR, 0x041600FF, 0, 0};
    // Packing is not repeatable: a parameter that is already packed raises an error instead of
    // being shifted again.
    EXPECT_THROW(MakeWMCharMsgSafeForAnsi(packed), EUktInternalError);
    TMessage key{WM_KEYDOWN, 0x41, 0, 0};
    // Unpacking insists on a character message. A WM_KEYDOWN carries a key code in the same
    // parameter, and that must not be taken for text.
    EXPECT_THROW(RestoreWMCharMsg(key), EUktInternalError);
    EXPECT_TRUE(IsTextMessage(WM_GETTEXTLENGTH));
    EXPECT_FALSE(IsTextMessage(WM_CHAR));
}

TEST(UktApplicationTitle, WideTitleUntilTheFrameworkTitleChanges)
{
    TAnsiCodePageScope ansi(1252);
    UktApplication->SetTitle(u"Парилица");
    EXPECT_EQ(UktApplication->GetTitle(), u"Парилица");
    EXPECT_EQ(Application->GetTitle(), "????????");
    // "Kiln" differs from the conversion of the wide title, eight question marks, so the wide
    // title is dropped. The application object outlives this test and keeps this title.
    Application->SetTitle("Kiln");
    EXPECT_EQ(UktApplication->GetTitle(), u"Kiln");
}

TEST(UktApplicationExeName, IsTheExecutablesPathAsTheSystemSpellsIt)
{
    TAnsiCodePageScope ansi(1252);
    const WideString exeName = UktApplication->GetExeName();
    // Module handle 0 stands for the running executable itself.
    EXPECT_EQ(exeName, WideGetModuleFileName(0));
    // Ties the test to the name of its binary and to a forward slash before it; renaming the build
    // target means changing this text too.
    EXPECT_TRUE(exeName.ends_with(u"/vd_unicode_tests"));
}

TEST(UktApplicationHint, SettingTheWideHintRunsOnHintEvenWhenTheAnsiTextIsTheSame)
{
    TAnsiCodePageScope ansi(1252);
    int hints = 0;
    Application->OnHint = [&](TObject*) { ++hints; };
    UktApplication->SetHint(u"Ж");
    // A snapshot taken between the two assignments, so the second one has to raise the count by
    // itself.
    const int afterFirst = hints;
    // Judged by the 8-bit text alone, "?" replacing "?" would look like no change and OnHint would
    // stay silent. The wide comparison is what makes the handler run.
    UktApplication->SetHint(u"Щ");   // both "?" in 8 bits
    EXPECT_EQ(UktApplication->GetHint(), u"Щ");
    EXPECT_GT(afterFirst, 0);
    EXPECT_GT(hints, afterFirst);
    // The handler captures the local counter by reference and the application outlives it, so it
    // has to be removed before the test returns.
    Application->OnHint = nullptr;
    UktApplication->SetHint(u"");
}

TEST(UktScrollBox, ASizeHandlingThatResizesAgainStopsAfter31NestedRounds)
{
    TUktScrollBox box(nullptr);
    int rounds = 0;
    box.OnResize = [&](TObject*) {
        ++rounds;
        // Sends the next WM_SIZE from inside the handling of the current one, so every round nests
        // one level deeper and nothing but the scroll box's own limit ends it.
        box.Perform(WM_SIZE, 0, 0);
    };
    box.Perform(WM_SIZE, 0, 0);
    // The outer message gives round 1 and each round sends another. The message sent from round 31
    // no longer reaches OnResize, and the whole chain then unwinds.
    EXPECT_EQ(rounds, 31);
    rounds = 0;
    box.OnResize = [&](TObject*) { ++rounds; };
    box.Perform(WM_SIZE, 0, 0);
    EXPECT_EQ(rounds, 1);   // the depth came back to 0
}

TEST(ManualPeek, DepthNeverGoesBelowZero)
{
    EnableManualPeekMessageWithRemove();
    // Expects a depth of 0 on entry. The counter is shared, so a test that left it raised would
    // make this one fail.
    EXPECT_EQ(ManualPeekDepth(), 1);
    DisableManualPeekMessageWithRemove();
    DisableManualPeekMessageWithRemove();
    // One enable and two disables would give -1 by plain counting. Stopping at 0 keeps a surplus
    // disable from cancelling a later enable.
    EXPECT_EQ(ManualPeekDepth(), 0);
}

TEST(UktHintWindow, TheApplicationShowsAControlsWideShortHint)
{
    TAnsiCodePageScope ansi(1252);
    TTestClock clock;
    TUktForm form(nullptr);
    form.SetBounds(0, 0, 200, 100);
    TUktButton button(&form);
    button.SetParent(&form);
    button.SetBounds(10, 10, 80, 25);
    button.SetShowHint(true);
    button.SetHint(u"Пуск|Покреће комору");
    form.Show();
    // Taken after the form is shown, so the client point is converted from the button's position
    // on screen.
    const TPoint point = button.ClientToScreen(TPoint{5, 5});
    Application->HintMouseMessage(&button, point);
    // The pointer message starts the wait and the test clock carries it one step past the hint
    // pause, so the hint appears without real waiting.
    AdvanceClock(static_cast<Cardinal>(Application->GetHintPause()) + 1);
    auto* window = dynamic_cast<TUktCustomHintWindow*>(Application->GetHintWindow());
    // A dynamic_cast of null gives null, so this catches both a hint that did not appear and one
    // shown in a window of another kind.
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->GetCaption(), u"Пуск");
    Application->CancelHint();
    // Reports that the pointer is over no control, so the application is not left with the button,
    // which is about to be destroyed.
    Application->HintMouseMessage(nullptr, point);
}

TEST(UktFormIdle, TheApplicationsIdleWorkReachesTheKitFormAndItsActions)
{
    class TCountingForm : public TUktForm {
    public:
        using TUktForm::TUktForm;
        int Idle = 0;
        void UpdateActions() override
        {
            ++Idle;
            TUktForm::UpdateActions();
        }
    };
    TCountingForm form(nullptr);
    auto* actions = new TActionList(&form);
    auto* action = new TUktAction(&form);
    action->SetActionList(actions);
    int updates = 0;
    action->OnUpdate = [&](TObject*) { ++updates; };
    auto* button = new TUktButton(&form);
    button->SetParent(&form);
    button->SetAction(action);
    form.Show();
    Application->DoIdle();
    // One idle pass must call the form exactly once. The action's updates are checked only for at
    // least one, since the form and the button may both lead to it.
    EXPECT_EQ(form.Idle, 1);
    EXPECT_GE(updates, 1);
}

TEST(UktFormDocking, TheFormsWindowComesBeforeItsDockManager)
{
    class TWatchedForm : public TUktForm {
    public:
        using TUktForm::TUktForm;
        int Windows = 0;
        // Stays false as well when no window is ever created, so it proves the order only together
        // with the check that Windows is 1.
        bool ManagerBeforeWindow = false;

    protected:
        void CreateWnd() override
        {
            ++Windows;
            // Sampled before the inherited call, the last moment at which a manager created too
            // early would show.
            ManagerBeforeWindow = GetDockManager() != nullptr;
            TUktForm::CreateWnd();
        }
    };
    TWatchedForm form(nullptr);
    // Only a dock site that uses a manager gets one, and only then the window.
    form.SetUseDockManager(true);
    EXPECT_FALSE(form.HandleAllocated());
    EXPECT_EQ(form.GetDockManager(), nullptr);
    // The second of the two conditions. Setting it creates the window first and then the manager,
    // within this one call.
    form.SetDockSite(true);
    EXPECT_TRUE(form.HandleAllocated());
    EXPECT_EQ(form.Windows, 1);
    EXPECT_FALSE(form.ManagerBeforeWindow);
    EXPECT_NE(dynamic_cast<TDockTree*>(form.GetDockManager()), nullptr);
    // Without a manager the form drops it; a new one finds the window there.
    form.SetUseDockManager(false);
    EXPECT_EQ(form.GetDockManager(), nullptr);
    form.SetUseDockManager(true);
    EXPECT_NE(form.GetDockManager(), nullptr);
    // Dropping the manager and getting a new one reuses the existing window; a second CreateWnd
    // would make this 2.
    EXPECT_EQ(form.Windows, 1);
}

// The kit's forms, scroll boxes and frames are kit controls like the others: their wide texts travel
// through the framework's component stream, the hint under the pointer is their wide short hint, and an
// action brings its wide caption and hint.
TEST(UktContainers, FormsScrollBoxesAndFramesKeepTheirWideTextsInStreamsHintsAndActions)
{
    TAnsiCodePageScope ansi(1252);   // no Cyrillic in the 8-bit page
    TTestClock clock;
    TUktForm host(nullptr);
    host.SetBounds(0, 0, 300, 200);
    auto* box = new TUktScrollBox(&host);
    box->SetParent(&host);
    box->SetBounds(10, 10, 120, 80);
    auto* frame = new TUktFrame(&host);
    frame->SetParent(&host);
    frame->SetBounds(140, 10, 120, 80);
    host.Show();

    struct Case {
        TWinControl* control;
        // The wide SetHint belongs to the kit classes, whereas a TWinControl pointer reaches the
        // 8-bit one. The lambdas let one loop serve three types.
        std::function<void(const WideString&)> setHint;
        std::function<WideString()> getHint;
        std::function<TWinControl*()> make;
    } cases[] = {
        {&host, [&](const WideString& v) { host.SetHint(v); }, [&] { return host.GetHint(); },
         [&] { return new TUktForm(nullptr); }},
        {box, [&](const WideString& v) { box->SetHint(v); }, [&] { return box->GetHint(); },
         [&] { return new TUktScrollBox(&host); }},
        {frame, [&](const WideString& v) { frame->SetHint(v); }, [&] { return frame->GetHint(); },
         [&] { return new TUktFrame(&host); }},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.control->ClassName());
        c.setHint(u"Комора|Отвара комору");
        c.control->SetShowHint(true);

        // Written through the framework's filer and read back into a new one.
        TMemoryStream stream;
        TWriter writer(&stream);
        writer.WriteProperties(c.control);
        // Writing leaves the position at the end, so the reader would find nothing without going
        // back to the start.
        stream.SetPosition(0);
        TWinControl* copy = c.make();
        // The new form has no owner and must be deleted here. For the scroll box and the frame the
        // cast gives null, and host, their owner, frees them.
        std::unique_ptr<TWinControl> ownedForm(dynamic_cast<TUktForm*>(copy));
        TReader reader(&stream);
        reader.SetOwner(copy);
        reader.ReadProperties(copy);
        // Page 1252 cannot hold this text, so getting it back whole proves that the stream carried
        // the wide hint and not just its 8-bit form.
        EXPECT_EQ(UktControl_GetHint(copy), u"Комора|Отвара комору");

        // The hint shown under the pointer is the wide short hint.
        THintInfo info;
        info.HintControl = c.control;
        // Called through TWinControl, so this is the whole 8-bit hint with question marks. The
        // control has to replace it with the short part.
        info.HintStr = c.control->GetHint();
        c.control->Perform(CM_HINTSHOW, 0, reinterpret_cast<LPARAM>(&info));
        ASSERT_TRUE(IsWideHintRequest(&info));
        EXPECT_EQ(GetWideHintText(&info), u"Комора");
    }

    // A form's wide caption travels too, and an action gives the form its wide caption and hint.
    host.SetCaption(u"Сушара 2");
    TMemoryStream stream;
    TWriter writer(&stream);
    writer.WriteProperties(&host);
    stream.SetPosition(0);
    TUktForm copy(nullptr);
    TReader reader(&stream);
    reader.SetOwner(&copy);
    reader.ReadProperties(&copy);
    EXPECT_EQ(copy.GetCaption(), u"Сушара 2");

    auto* action = new TUktAction(&host);
    action->SetCaption(u"Парење");
    action->SetHint(u"Пара|Пушта пару");
    // The action's texts are set beforehand, so the form takes them over at the moment of
    // assignment, replacing the caption just read from the stream.
    copy.SetAction(action);
    EXPECT_EQ(copy.GetCaption(), u"Парење");
    EXPECT_EQ(copy.GetHint(), u"Пара|Пушта пару");
    // The action belongs to host, so the link is cut before either form is destroyed.
    copy.SetAction(nullptr);
}
