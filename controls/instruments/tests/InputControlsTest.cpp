// The instrument input controls (rocker, wheel, spinner, LED check box, validating edits) driven by the
// framework's mouse and key routing, and the system components (lock keys, single instance, tray icon,
// file copier, folder scanner) on doubles of the desktop and on real temporary folders.

#include "controls/instruments/Mvcheckled.h"
#include "controls/instruments/Mvedit.h"
#include "controls/instruments/Mvrocker.h"
#include "controls/instruments/Mvspinner.h"
#include "controls/instruments/Mvsystem.h"
#include "controls/instruments/Mvwheel.h"

#include "framework/controls/ExtCtrls.h"
#include "framework/core/SysUtils.h"
#include "framework/system/EventLoop.h"
#include "framework/system/TestClock.h"
#include "framework/testing/TestKit.h"

#include <climits>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace Mvrocker;

namespace {

// Gives each test a shown 400 by 300 form and an event log. The aliases below share this one
// fixture, so a test group has its own suite name without code of its own. Controls are raw
// pointers owned by Form and go when it goes; a test deletes one by hand where the deletion is
// what it checks or where a loop needs a fresh one.
struct InputFixture : ::testing::Test {
    std::unique_ptr<TForm> Form = std::make_unique<TForm>(nullptr);
    std::vector<std::string> Events;

    void SetUp() override
    {
        Form->SetBounds(0, 0, 400, 300);
        Form->Show();
    }
    // Passes the form as owner, which frees the control, and also as parent, which places it and
    // routes input to it. Left and top alone are set, so the control keeps its default size, and
    // several tests count on that size.
    template <typename T>
    T* Make(int left = 10, int top = 10)
    {
        auto* control = new T(Form.get());
        control->SetParent(Form.get());
        control->SetLeft(left);
        control->SetTop(top);
        return control;
    }
    // Moves the mouse to the first point before pressing, so the control has seen the pointer
    // arrive, as with a real mouse. Equal points make a plain click; different points make a drag,
    // or a press that is released elsewhere. Both points are relative to the control.
    void Press(TControl* control, int x1, int y1, int x2, int y2)
    {
        SendMouseMove(control, x1, y1);
        SendMouseDown(control, x1, y1);
        SendMouseMove(control, x2, y2);
        SendMouseUp(control, x2, y2);
    }
};

using Rocker = InputFixture;
using Wheel = InputFixture;
using Spinner = InputFixture;
using CheckLed = InputFixture;
using ValidatingEdit = InputFixture;
using KeyStatus = InputFixture;
using TrayIcon = InputFixture;

// A folder of its own under the system's temporary folder, removed afterwards.
struct TTempTree {
    fs::path Root;
    TTempTree()
    {
        // The name is built from the seed and the running test's name. current_test_info() is null
        // outside a running test, so a tree has to be made inside a test body.
        Root = fs::temp_directory_path() / ("vd-instr-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                            "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears whatever a run that was cut short may have left under the same name, so that
        // stale files cannot change what a scan or a copy finds.
        fs::remove_all(Root);
        fs::create_directories(Root);
    }
    ~TTempTree() { fs::remove_all(Root); }
    // Creates the folders in between, so "sub/deeper/d.txt" works in one call, and replaces a file
    // that already exists. The stream is a temporary and closes at the end of its statement, so
    // the file is complete on disk before the path is returned.
    std::string Write(const std::string& name, size_t bytes, char fill = 'x') const
    {
        const fs::path path = Root / name;
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << std::string(bytes, fill);
        return path.string();
    }
    // A file that cannot be opened reads as an empty string and not as an error.
    static std::string Read(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
};

}  // namespace

// --- rocker ---

TEST_F(Rocker, BandsFollowTheState)
{
    auto* rocker = Make<TMvRocker>();
    // Four band heights from top to bottom, which add up to the 38 passed in: 2+17+17+2, 0+19+15+4
    // and 4+15+19+0. The 4 rows of depth are split evenly at rest and move wholly to the raised
    // side when one half is down, so the two pressed states mirror each other.
    const std::map<TMvRockerState, std::array<int, 4>> bands = {
        {stNone, {2, 17, 17, 2}}, {stUpperDown, {0, 19, 15, 4}}, {stLowerDown, {4, 15, 19, 0}}};
    for (const auto& [state, heights] : bands) {
        rocker->SetState(state);
        EXPECT_EQ(rocker->BandHeights(38), heights) << int(state);
    }
    // Without depth the outer bands vanish and each half gets 38 / 2 = 19 rows, whatever the
    // state.
    rocker->SetDepth(0);
    for (TMvRockerState state : {stNone, stUpperDown, stLowerDown}) {
        rocker->SetState(state);
        EXPECT_EQ(rocker->BandHeights(38), (std::array<int, 4>{0, 19, 19, 0})) << int(state);
    }
}

// A button rocker springs back to stNone after the click, while a switch stays on the half last
// pressed. Pressing the half that is already down fires nothing, and leaving before the release
// both cancels the event and puts the earlier state back.
TEST_F(Rocker, PressesFireTheirHalfOnceAsTheStyleSays)
{
    struct Case {
        TMvRockerStyle Style;
        TMvRockerState Before;
        int PressY;
        bool LeaveBeforeRelease;
        TMvRockerState After;
        std::vector<std::string> Fired;
    };
    const Case cases[] = {
        {rsButton, stNone, 5, false, stNone, {"upper"}},
        {rsButton, stNone, 30, false, stNone, {"lower"}},
        {rsButton, stNone, 5, true, stNone, {}},
        {rsSwitch, stLowerDown, 30, false, stLowerDown, {}},
        {rsSwitch, stLowerDown, 5, false, stUpperDown, {"upper"}},
        {rsSwitch, stLowerDown, 5, true, stLowerDown, {}},
    };
    for (const Case& c : cases) {
        auto* rocker = Make<TMvRocker>(50, 50);
        rocker->OnUpperClick = [this](TObject*) { Events.push_back("upper"); };
        rocker->OnLowerClick = [this](TObject*) { Events.push_back("lower"); };
        rocker->SetStyle(c.Style);
        rocker->SetState(c.Before);
        // SetStyle and SetState come first; clearing here makes sure that what is compared below
        // was fired by the mouse alone.
        Events.clear();
        SendMouseMove(rocker, 5, c.PressY);
        SendMouseDown(rocker, 5, c.PressY);
        if (c.LeaveBeforeRelease) {
            // The release still goes to the rocker, but at a point outside it, which is how a user
            // backs out of a press.
            SendMouseMove(rocker, 200, 200);
            SendMouseUp(rocker, 200, 200);
        } else {
            SendMouseUp(rocker, 5, c.PressY);
        }
        EXPECT_EQ(rocker->GetState(), c.After) << "style " << int(c.Style) << " press y " << c.PressY;
        EXPECT_EQ(Events, c.Fired) << "style " << int(c.Style) << " press y " << c.PressY;
        // The form would keep the rocker until the test ends, and the next case puts its own at
        // the same place, so this one is removed first.
        delete rocker;
    }
}

TEST_F(Rocker, ARightClickLeavesALatchedRockerAlone)
{
    auto* rocker = Make<TMvRocker>();
    rocker->SetStyle(rsSwitch);
    rocker->SetState(stUpperDown);
    // Row 30 lies in the lower half, where a left click would flip a switch from stUpperDown to
    // stLowerDown. The right button must not.
    SendMouseDown(rocker, 5, 30, mbRight);
    SendMouseUp(rocker, 5, 30, mbRight);
    EXPECT_EQ(rocker->GetState(), stUpperDown);
    // The last row of an odd-height rocker belongs to neither half.
    rocker->SetBounds(10, 10, 12, 41);
    // Halving 41 gives 20 rows to each half, rows 0 to 19 and 20 to 39, so row 40 is left over.
    EXPECT_EQ(rocker->NewState(5, 40), stNone);
}

// --- wheel ---

TEST_F(Wheel, DraggingTurnsThePositionClockwiseFromSixOClock)
{
    auto* wheel = Make<TMvWheel>();
    // The bounds asked for do not stick: the wheel is as large as its picture, here 85 by 85. The
    // centre used for the cases below follows from that, 85 / 2 = 42.
    wheel->SetBounds(10, 10, 20, 200);
    EXPECT_EQ(wheel->GetWidth(), 85);
    EXPECT_EQ(wheel->GetHeight(), 85);
    int changes = 0;
    wheel->OnChange = [&](TObject*) { ++changes; };
    // Position is the clockwise angle from 6 o'clock as a share of the travel: 9 o'clock is 90 of
    // 360 degrees, so 25. A base angle cuts that much off both sides of 6 o'clock. With 45 the
    // travel is 270 degrees, 12 o'clock gives (180 - 45) / 270 = 50, and points inside the cut
    // stick to the nearer end, 0 on the left and 100 on the right.
    struct Case {
        int BaseAngle;
        int X;
        int Y;
        int Position;
    };
    // Centre (42, 42): 12 o'clock is (42, 5), 9 o'clock (5, 42), 3 o'clock (80, 42).
    const Case cases[] = {
        {0, 42, 5, 50}, {0, 5, 42, 25}, {0, 80, 42, 75}, {0, 40, 80, 0}, {0, 44, 80, 98},
        {45, 38, 80, 0}, {45, 46, 80, 100}, {45, 42, 5, 50},
    };
    for (const Case& c : cases) {
        wheel->SetBaseAngle(c.BaseAngle);
        // Pressing and releasing at one point is enough to turn the wheel; no movement in between
        // is needed.
        Press(wheel, c.X, c.Y, c.X, c.Y);
        EXPECT_EQ(wheel->GetPosition(), c.Position) << c.BaseAngle << " at " << c.X << "," << c.Y;
    }
    // The last case left the position at 50. Setting 500 is clamped to 100 and reported once; 600
    // is clamped to the same 100, so nothing changes and OnChange stays quiet.
    changes = 0;
    wheel->SetPosition(500);
    wheel->SetPosition(600);
    EXPECT_EQ(wheel->GetPosition(), 100);
    EXPECT_EQ(changes, 1);
    // Nothing is compared here: the check is that drawing with the handle at the end of its travel
    // runs through.
    RenderToImage(wheel);
}

TEST_F(Wheel, RangeRulesAndTheBuiltInPictures)
{
    auto* wheel = Make<TMvWheel>();
    // A bound that would cross the other one throws and leaves the range as it was, so the minimum
    // still reads 0.
    EXPECT_THROW(wheel->SetMinValue(200), EMvException);
    EXPECT_EQ(wheel->GetMinValue(), 0);
    EXPECT_THROW(wheel->SetMaxValue(-1), EMvException);
    // Lowering the maximum below the position is allowed and takes the position along, from 80 to
    // 50.
    wheel->SetPosition(80);
    wheel->SetMaxValue(50);
    EXPECT_EQ(wheel->GetPosition(), 50);
    wheel->SetMinValue(50);   // equal bounds are allowed: the handle rests at the start
    // With both bounds at 50 the span to divide by is 50 - 50 = 0, so the percentage has to be
    // answered as 0 without dividing.
    EXPECT_EQ(wheel->GetPercentDone(), 0);

    // The test keeps ownership of the bitmap, which lives past the call that takes it away again.
    // The wheel grows to 120 with the larger picture and falls back to 85 with its built-in one.
    auto big = std::make_unique<TBitmap>();
    big->SetSize(120, 120);
    wheel->SetBackImage(big.get());
    EXPECT_EQ(wheel->GetWidth(), 120);
    wheel->SetBackImage(nullptr);
    EXPECT_EQ(wheel->GetWidth(), 85);
}

// --- spinner ---

TEST_F(Spinner, LayoutKeysAndTheFocusControl)
{
    // In the default 35 by 40 size the two buttons overlap by one row: the upper ends before row
    // 20 and the lower starts at row 19.
    auto* spinner = Make<TMvSpinner>();
    EXPECT_EQ(spinner->GetUpButton()->GetBoundsRect(), Rect(0, 0, 35, 20));
    EXPECT_EQ(spinner->GetDownButton()->GetBoundsRect(), Rect(0, 19, 35, 40));
    // A width of 10 is raised to the minimum of 15. The default size is then put back, because the
    // clicks below use points measured for it.
    spinner->SetBounds(10, 10, 10, 40);
    EXPECT_EQ(spinner->GetWidth(), 15);
    spinner->SetBounds(10, 10, 35, 40);

    spinner->OnUpClick = [this](TObject*) { Events.push_back("up"); };
    spinner->OnDownClick = [this](TObject*) { Events.push_back("down"); };
    spinner->SetTabStop(true);
    spinner->SetFocus();
    // Five keys give four clicks. Left does not click on a vertical spinner, Space clicks the
    // focused button, and Down and Up click their own button and move the focus to it. That is why
    // the second Space yields "down" and the up button has the focus at the end.
    for (Word key : {Word(VK_LEFT), Word(VK_SPACE), Word(VK_DOWN), Word(VK_SPACE), Word(VK_UP)})
        SendKeyTo(spinner, key);
    EXPECT_EQ(Events, (std::vector<std::string>{"up", "down", "down", "up"}));
    EXPECT_EQ(spinner->GetFocusedButton(), spinner->GetUpButton());
    EXPECT_TRUE(spinner->GetUpButton()->GetTimeBtnState().Contains(tbFocusRect));

    auto* edit = Make<TEdit>(100, 10);
    // A click on either arrow is meant to hand the focus to this control, so that a user can go on
    // typing in the field the spinner adjusts.
    spinner->SetFocusControl(edit);
    SendClick(spinner->GetDownButton(), 17, 10);
    EXPECT_TRUE(edit->Focused());
    // The spinner does not own the edit. Once the edit is deleted the spinner has to drop its
    // pointer, or the next click would focus a freed control.
    delete edit;
    EXPECT_EQ(spinner->GetFocusControl(), nullptr);

    // Disabling the spinner must reach its buttons too, since they are controls of their own with
    // their own enabled flag and picture.
    spinner->SetEnabled(false);
    EXPECT_FALSE(spinner->GetUpButton()->GetEnabled());
    EXPECT_EQ(spinner->GetUpButton()->ImageIndex(), 0);
}

// Time is simulated: AdvanceClock moves the test clock and lets timers fire at their due moments,
// so the times recorded are exact and the test does not really wait a second.
TEST_F(Spinner, HoldingAButtonRepeatsItsClick)
{
    TTestClock clock;
    auto* spinner = Make<TMvSpinner>();
    std::vector<Int64> clicks;
    spinner->OnUpClick = [&](TObject*) { clicks.push_back(clock.ElapsedMs()); };
    TMvTimerSpinButton* up = spinner->GetUpButton();
    SendMouseMove(up, 17, 10);
    SendMouseDown(up, 17, 10);
    AdvanceClock(1000);
    SendMouseUp(up, 17, 10);
    // The press itself does not click. The repeat starts after 400 ms and continues every 100 ms,
    // which makes seven clicks up to 1000, and the release over the button adds the eighth, also
    // at 1000.
    EXPECT_EQ(clicks, (std::vector<Int64>{400, 500, 600, 700, 800, 900, 1000, 1000}));

    clicks.clear();
    // No time passes during this press, so the repeat timer cannot fire, and a release outside the
    // button does not count as a click.
    SendMouseDown(up, 17, 10);
    SendMouseMove(up, 17, 300);
    SendMouseUp(up, 17, 300);   // released away from the arrow
    EXPECT_TRUE(clicks.empty());
}

TEST_F(Spinner, TurningItAtRunTimeKeepsItsSizeAndLaysOutWorkingButtons)
{
    auto* spinner = Make<TMvSpinner>();
    spinner->OnUpClick = [this](TObject*) { Events.push_back("up"); };
    spinner->OnDownClick = [this](TObject*) { Events.push_back("down"); };
    spinner->SetTabStop(true);
    spinner->SetFocus();
    // Turning swaps the buttons for new ones, so the test asks for GetUpButton and GetDownButton
    // again after it and keeps no pointer across the turn.
    spinner->SetOrientation(voHorizontal);
    EXPECT_EQ(spinner->GetBoundsRect(), Rect(10, 10, 45, 50));
    EXPECT_EQ(spinner->GetUpButton()->GetBtnType(), stLeft);
    // The width of 35 is halved to 17 for each button, so they cover columns 0 to 33 and the last
    // column stays free.
    EXPECT_EQ(spinner->GetUpButton()->GetBoundsRect(), Rect(0, 0, 17, 40));
    EXPECT_EQ(spinner->GetDownButton()->GetBoundsRect(), Rect(17, 0, 34, 40));
    // The focus mark was on the old up button and has to be carried over to its replacement.
    EXPECT_TRUE(spinner->GetUpButton()->GetTimeBtnState().Contains(tbFocusRect));
    // The handlers were set on the spinner before the turn. Firing them from the new buttons shows
    // that the buttons were wired up again.
    SendClick(spinner->GetDownButton(), 8, 20);
    SendClick(spinner->GetUpButton(), 8, 20);
    EXPECT_EQ(Events, (std::vector<std::string>{"down", "up"}));

    // Disabled first, then turned: the new buttons have to be created disabled, because no later
    // change of the spinner's state would tell them.
    spinner->SetEnabled(false);
    spinner->SetOrientation(voVertical);
    EXPECT_EQ(spinner->GetUpButton()->GetBoundsRect(), Rect(0, 0, 35, 20));
    EXPECT_FALSE(spinner->GetUpButton()->GetEnabled());
    EXPECT_FALSE(spinner->GetDownButton()->GetEnabled());
    EXPECT_EQ(spinner->GetDownButton()->ImageIndex(), 0);
}

// The handler replaces the very button whose event is still being handled. The button must
// therefore outlive its own call, and each of the three ways to click, mouse release, key and
// repeat timer, has its own return path on which this could go wrong.
TEST_F(Spinner, AClickMayTurnTheSpinnerThatSentIt)
{
    TTestClock clock;
    auto* spinner = Make<TMvSpinner>();
    int clicks = 0;
    auto turn = [&](TObject*) {
        ++clicks;
        spinner->SetOrientation(spinner->GetOrientation() == voVertical ? voHorizontal : voVertical);
    };
    spinner->OnUpClick = turn;
    spinner->OnDownClick = turn;
    SendClick(spinner->GetUpButton(), 17, 10);   // from the mouse release
    EXPECT_EQ(spinner->GetOrientation(), voHorizontal);
    SendKeyTo(spinner, VK_RIGHT);                // from the keyboard
    EXPECT_EQ(spinner->GetOrientation(), voVertical);
    // Good up to the first repeat at 400 ms. The handler then turns the spinner, so the pointer is
    // not used again and no mouse release is sent to it.
    TMvTimerSpinButton* held = spinner->GetUpButton();
    SendMouseMove(held, 17, 10);
    SendMouseDown(held, 17, 10);
    AdvanceClock(400);                           // from the repeat timer
    EXPECT_EQ(spinner->GetOrientation(), voHorizontal);
    AdvanceClock(400);                           // the replaced button repeats no more
    // Lets anything the turn left in the message queue run before counting. The three clicks are
    // the mouse release, the key and one tick of the timer.
    ProcessMessages();
    EXPECT_EQ(clicks, 3);
    SendClick(spinner->GetDownButton(), 8, 20);
    EXPECT_EQ(clicks, 4);
}

// --- LED check box ---

TEST_F(CheckLed, HoverPressAndRadioGroups)
{
    // Radio LEDs form a group through their common parent, hence a panel of their own with the
    // check-box style LED placed among them.
    auto* panel = Make<TPanel>(0, 0);
    panel->SetBounds(0, 0, 300, 120);
    std::vector<std::string> order;
    std::vector<TMvCheckLed*> leds;
    for (int i = 0; i < 3; ++i) {
        auto* led = new TMvCheckLed(Form.get());
        led->SetParent(panel);
        led->SetTop(i * 30);
        led->SetCaption("Led " + IntToStr(i));
        led->SetCheckStyle(csRadioButton);
        // The index is captured by value because the loop variable is gone by the time the handler
        // runs; the list is shared by reference.
        led->OnChange = [&order, i](TObject*) { order.push_back("led" + std::to_string(i)); };
        leds.push_back(led);
    }
    auto* box = new TMvCheckLed(Form.get());
    box->SetParent(panel);
    box->SetTop(90);
    box->SetChecked(true);
    RenderToImage(leds[0]);
    const TRect ledRect = leds[0]->GetLedRect();
    // The middle of the first LED. The same point serves for the second, as the LEDs differ in
    // position and in one digit of the caption but not in layout.
    const int lx = ledRect.Left + ledRect.Width() / 2, ly = ledRect.Top + ledRect.Height() / 2;

    SendMouseMove(leds[0], lx, ly);
    EXPECT_EQ(leds[0]->GlyphState(), 1);
    auto hover = RenderToImage(leds[0]);
    const TColor a = PixelOf(hover.get(), lx, ly), b = PixelOf(hover.get(), lx + 1, ly);
    EXPECT_NE(a, b);   // dithered Low and High
    SendMouseMove(Form.get(), 390, 290);
    EXPECT_EQ(leds[0]->GlyphState(), 0);

    Press(leds[0], lx, ly, 250, 20);   // pressed and released off the LED
    EXPECT_FALSE(leds[0]->GetChecked());
    EXPECT_TRUE(order.empty());

    // First and third on (the third briefly in check-box style, so checking it leaves the first alone).
    leds[0]->SetChecked(true);
    // In radio style this would uncheck the first LED. Two checked radio LEDs do not normally
    // occur, but they show below that every checked sibling is cleared and not just the first one
    // found.
    leds[2]->SetCheckStyle(csCheckbox);
    leds[2]->SetChecked(true);
    leds[2]->SetCheckStyle(csRadioButton);
    order.clear();
    Press(leds[1], lx, ly, lx, ly);
    // The siblings are switched off, in the order they were made, before the pressed LED reports
    // its own change. A handler on the pressed LED thus finds the group already settled.
    EXPECT_EQ(order, (std::vector<std::string>{"led0", "led2", "led1"}));
    EXPECT_TRUE(box->GetChecked());   // a check-box style LED is left alone
    order.clear();
    Press(leds[1], lx, ly, lx, ly);   // a checked radio LED unchecks itself, no other gets checked
    EXPECT_FALSE(leds[1]->GetChecked());
    EXPECT_FALSE(leds[0]->GetChecked());

    box->SetTabStop(true);
    box->SetFocus();
    SendKeyTo(box, VK_SPACE);
    EXPECT_FALSE(box->GetChecked());
    // The ampersand makes A the shortcut. The character is sent to the form, which has to pass it
    // down through the panel to the LED, and the LED toggles from off to on.
    box->SetCaption("&Alarm");
    Form->Perform(CM_DIALOGCHAR, 'A', 0);
    EXPECT_TRUE(box->GetChecked());
}

// --- validating edits ---

TEST_F(ValidatingEdit, StringEditTakesOnlyItsKeys)
{
    auto* edit = Make<TMvStrEdit>();
    edit->SetText("abc");
    // The text "abc" is already there and holds characters that are not listed, so setting the
    // keys empties the edit.
    edit->SetValidKeys("0123456789");
    EXPECT_EQ(edit->GetText(), "");
    edit->SetFocus();
    TypeText(AnsiString("1a2"), edit);
    EXPECT_EQ(edit->GetText(), "12");
    // Backspace is not among the valid keys, yet it must get through, or a typing mistake could
    // not be corrected.
    SendKeyTo(edit, VK_BACK);
    EXPECT_EQ(edit->GetText(), "1");
    EXPECT_EQ(edit->GetColor(), clBlack);
    EXPECT_EQ(edit->GetFont()->GetColor(), clLime);

    // Letters beyond ASCII are taken when they are listed, and only then.
    edit->SetValidKeys("čž");
    TypeText(WideString(u"čaž\u0161"), edit);
    EXPECT_EQ(edit->GetText(), "čž");
}

TEST_F(ValidatingEdit, NumericEditNormalisesSignsAndReportsErrors)
{
    auto* edit = Make<TMvNumEdit>();
    // Formatting happens when the focus leaves, so the test needs a second control to move it to.
    auto* other = Make<TEdit>(200, 10);
    edit->SetDecimals(2);
    struct Case {
        const char* Typed;
        const char* OnExit;
    };
    // Leaving the edit brings the text to two decimals. An empty text stays empty and is no error,
    // and the second separator of "1.2.3" is dropped while typing, which leaves 1.23.
    const Case cases[] = {{"3.14159", "3.14"}, {"12", "12.00"}, {"", ""}, {"1.2.3", "1.23"}};
    int errors = 0;
    edit->OnError = [&](TObject*, bool&) { ++errors; };
    for (const Case& c : cases) {
        edit->SetText("");
        edit->SetFocus();
        TypeText(AnsiString(c.Typed), edit);
        other->SetFocus();
        EXPECT_EQ(edit->GetText(), c.OnExit) << c.Typed;
    }
    EXPECT_EQ(errors, 0);

    // The minus key toggles a leading sign and moves the caret; a minus inside the text is left alone.
    edit->SetFocus();
    edit->SetText("25");
    // The caret stands behind the 5. The sign put in front shifts it from 2 to 3, so it keeps its
    // place in the number.
    edit->SetSelStart(2);
    TypeText(AnsiString("-"), edit);
    EXPECT_EQ(edit->GetText(), "-25");
    EXPECT_EQ(edit->GetSelStart(), 3);
    TypeText(AnsiString("-"), edit);
    EXPECT_EQ(edit->GetText(), "25");
    edit->SetText("5-3");
    TypeText(AnsiString("-"), edit);
    EXPECT_EQ(edit->GetText(), "5-3");

    // 12000 is above the default maximum of 9999. The error is reported, but the text is still
    // replaced, and it appears without the two decimals that a value in range would get.
    edit->SetValue(12000);
    EXPECT_EQ(edit->GetText(), "12000");
    EXPECT_EQ(errors, 1);
    edit->SetDecimals(1);
    edit->SetValue(5);
    EXPECT_EQ(edit->GetText(), "5.0");
    edit->SetDecimals(0);
    edit->SetText("");
    TypeText(AnsiString("4.5"), edit);
    EXPECT_EQ(edit->GetText(), "45");   // no separator with no decimals

    // Esc brings back the text the edit had when it was entered; an error handler can keep the focus.
    edit->SetRestoreOnEsc(true);
    // The order matters: the text to restore is taken on entering, so the focus has to be
    // elsewhere while "7" is set and come back before the typing.
    other->SetFocus();
    edit->SetText("7");
    edit->SetFocus();
    TypeText(AnsiString("99"), edit);
    SendKeyTo(edit, VK_ESCAPE);
    EXPECT_EQ(edit->GetText(), "7");
    int kept = 0;
    // Setting canExit to false vetoes the leaving. The earlier handler left it alone, and so let
    // the focus go.
    edit->OnError = [&kept](TObject*, bool& canExit) {
        ++kept;
        canExit = false;
    };
    // SetText does not go through the key filter, which is how a text that is no number can get
    // into the edit at all.
    edit->SetText("abc");
    other->SetFocus();
    EXPECT_TRUE(edit->Focused());
    EXPECT_EQ(kept, 1);   // one attempt to leave, one report
    EXPECT_THROW(edit->GetValue(), EConvertError);
}

TEST_F(ValidatingEdit, ABoundThatIsNoNumberIsRefusedLikeAnEmptyRange)
{
    // A bound that is not a number would leave no value in range: it is refused as a minimum not below
    // the maximum is, and the range stays as it was.
    auto* edit = Make<TMvNumEdit>();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Every ordered comparison with NaN is false, so a check that looks for a maximum at or below
    // the minimum would let it pass. Both setters ignore the value without throwing.
    edit->SetMaxValue(nan);
    edit->SetMinValue(nan);
    EXPECT_EQ(edit->GetMaxValue(), 9999);
    EXPECT_EQ(edit->GetMinValue(), 0);
    int errors = 0;
    edit->OnError = [&](TObject*, bool&) { ++errors; };
    // Shows that the range still works after the refusals: with a NaN bound kept, 5 might be
    // reported as an error.
    edit->SetValue(5);
    EXPECT_EQ(edit->GetText(), "5");
    EXPECT_EQ(errors, 0);
}

TEST_F(ValidatingEdit, DecimalSeparatorComesFromTheFormatSettings)
{
    // A reference to settings shared by the whole program, not a copy. The old separator has to be
    // put back at the end, so a check that can leave the test early, such as an ASSERT, does not
    // belong in between.
    TFormatSettings& settings = GetFormatSettings();
    const char saved = settings.DecimalSeparator;
    settings.DecimalSeparator = ',';
    auto* edit = Make<TMvNumEdit>();
    auto* other = Make<TEdit>(200, 10);
    edit->SetDecimals(1);
    edit->SetFocus();
    // With a comma as separator the point is just another invalid key: "2.5,5" loses it and
    // becomes "25,5", which already has its one decimal.
    TypeText(AnsiString("2.5,5"), edit);
    other->SetFocus();
    EXPECT_EQ(edit->GetText(), "25,5");
    settings.DecimalSeparator = saved;
}

// --- lock keys, on a double of the desktop ---

namespace {

// The lock state is kept outside the backend, so a test can read it and can change it behind the
// component's back as a key press would.
struct TFakeLocks {
    std::map<TLockKey, bool> On{{lkNumLock, true}, {lkCapsLock, false}, {lkScrollLock, false}};
    bool ScrollSettable = true;
};

// Holds nothing but a pointer to the shared state; any number of these backends show the same
// keyboard.
class TFakeLockKeysBackend : public TLockKeysBackend {
public:
    explicit TFakeLockKeysBackend(TFakeLocks* state) : FState(state) {}
    bool Available() const override { return true; }
    bool IsOn(TLockKey key) const override { return FState->On.at(key); }
    bool CanSet(TLockKey key) const override { return key != lkScrollLock || FState->ScrollSettable; }
    // A refused key returns false and leaves the map untouched.
    bool Set(TLockKey key, bool on) override
    {
        if (!CanSet(key))
            return false;
        FState->On[key] = on;
        return true;
    }

private:
    TFakeLocks* FState;
};

// Routes new backends to the fake for as long as it is in scope and removes the factory
// afterwards. It has to be made before the component that is to use it, and it must stay where it
// is, since the factory keeps its address.
struct TFakeLocksInstalled {
    TFakeLocks State;
    TFakeLocksInstalled()
    {
        SetLockKeysBackendFactory([this] { return std::make_unique<TFakeLockKeysBackend>(&State); });
    }
    ~TFakeLocksInstalled() { SetLockKeysBackendFactory(nullptr); }
};

}  // namespace

TEST_F(KeyStatus, KeysSetTheKeyboardAndMonitoringReportsChanges)
{
    TTestClock clock;
    TFakeLocksInstalled fake;
    auto* status = new TMvKeyStatus(Form.get());
    int changes = 0;
    status->OnChange = [&](TObject*) { ++changes; };
    // The argument is the complete set of keys that shall be on, not a list of additions. Num
    // Lock, on at the start and missing from the set, is therefore switched off, and the whole
    // update counts as one change.
    status->SetKeys(TMvKeyStateTypes{ksCAPS});
    EXPECT_EQ(changes, 1);
    EXPECT_FALSE(fake.State.On[lkNumLock]);
    EXPECT_TRUE(fake.State.On[lkCapsLock]);
    EXPECT_FALSE(fake.State.On[lkScrollLock]);

    fake.State.On[lkNumLock] = true;   // pressed on the keyboard
    // Half a second passes without a report because monitoring is still off. Once it is on, 100 ms
    // are enough for the difference to be noticed.
    AdvanceClock(500);
    EXPECT_EQ(changes, 1);   // not monitored
    status->SetMonitorEvents(true);
    AdvanceClock(100);
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(status->GetKeys(), (TMvKeyStateTypes{ksNUM, ksCAPS}));

    // A key this desktop cannot set is reported before anything changes.
    fake.State.ScrollSettable = false;
    // Num and Caps are on, so this set would switch both off and Scroll on. All keys have to be
    // checked before the first is written, or the exception would leave the keyboard half changed.
    EXPECT_THROW(status->SetKeys(TMvKeyStateTypes{ksSCROLL}), EMvException);
    EXPECT_TRUE(fake.State.On[lkNumLock]);
    EXPECT_EQ(status->GetKeys(), (TMvKeyStateTypes{ksNUM, ksCAPS}));
}

TEST_F(KeyStatus, WithoutAKeyboardExtensionNothingIsSet)
{
    // The test session (no X11 display) gives no access to the lock keys.
    auto* status = new TMvKeyStatus(Form.get());
    EXPECT_FALSE(status->GetAvailable());
    EXPECT_THROW(status->SetKeys(TMvKeyStateTypes{ksCAPS}), EMvException);
    // The refused set must not be remembered: GetKeys stays empty and does not echo what was asked
    // for.
    EXPECT_TRUE(status->GetKeys().Empty());
}

// --- single instance ---

TEST(RunOnce, ASecondCopyFindsTheFirstAndAsksItForward)
{
    const AnsiString savedTitle = Application->GetTitle();
    // The claim goes by the application title. The seed in the title helps to keep it apart from
    // other programs and runs on the same desktop.
    const AnsiString title = "vd-runonce-" + IntToStr(static_cast<Int64>(::testing::UnitTest::GetInstance()->random_seed()));
    Application->SetTitle(title);
    int activations = 0;
    // Plays the first copy of the program inside the same process, so no second process has to be
    // started.
    TSingleInstance first;
    ASSERT_EQ(first.Acquire(title, [&] { ++activations; }), icAcquired);

    TMvRunOnce second(nullptr);
    int exists = 0;
    second.OnExists = [&](TObject*) { ++exists; };
    // With this off the test program goes on running after it has found the other copy.
    second.Terminate = false;
    // Loaded is what makes the claim. It is called by hand because the component is not read from
    // a form here.
    second.Loaded();
    EXPECT_EQ(second.GetClaim(), icHeldByAnother);
    EXPECT_EQ(exists, 1);
    // The request to come forward arrives through the message queue, so messages are pumped until
    // it does, for at most 100 rounds of 10 ms, about a second.
    for (int i = 0; i < 100 && activations == 0; ++i)
        ProcessPendingMessages(), Sleep(10);
    EXPECT_EQ(activations, 1);

    // Once the first copy is gone, the next one claims the title itself.
    first.Release();
    TMvRunOnce third(nullptr);
    third.Loaded();
    EXPECT_EQ(third.GetClaim(), icAcquired);
    Application->SetTitle(savedTitle);
}

// --- tray icon, on a double of the notification area ---

namespace {

// What the notification area would show, plus a count of the updates, so that a test can tell one
// update from several that end in the same state.
struct TFakeTray {
    bool Available = true;
    bool Shown = false;
    WideString Tip;
    int Shows = 0;
    // The backend built last. Tests raise OnAction on it to act as the user; it belongs to whoever
    // called the factory.
    TTrayBackend* Backend = nullptr;
};

class TFakeTrayBackend : public TTrayBackend {
public:
    explicit TFakeTrayBackend(TFakeTray* state) : FState(state) { state->Backend = this; }
    bool Available() const override { return FState->Available; }
    void Show(const TIcon&, const WideString& tip) override
    {
        FState->Shown = true;
        FState->Tip = tip;
        ++FState->Shows;
    }
    void Hide() override { FState->Shown = false; }
    bool Shown() const override { return FState->Shown; }

private:
    TFakeTray* FState;
};

// Same pattern as for the lock keys: install the fake before making the icon, and the destructor
// takes the factory away again.
struct TFakeTrayInstalled {
    TFakeTray State;
    TFakeTrayInstalled() { SetTrayBackendFactory([this] { return std::make_unique<TFakeTrayBackend>(&State); }); }
    ~TFakeTrayInstalled() { SetTrayBackendFactory(nullptr); }
};

// Four opaque pixels are enough to count as an icon. Callers pass the result as SmallIcon().get(),
// so the icon is freed at the end of that statement and the tray cannot lean on the pointer
// afterwards.
std::unique_ptr<TIcon> SmallIcon()
{
    auto icon = std::make_unique<TIcon>();
    icon->SetPixels(2, 2, {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF});
    return icon;
}

}  // namespace

TEST_F(TrayIcon, ShownOnlyWithAnIconAndEventsInOrder)
{
    TFakeTrayInstalled fake;
    auto* tray = new TMvTrayIcon(Form.get());
    // Being visible and having an icon are both needed, in either order; the one that comes second
    // puts it into the tray.
    tray->SetVisible(true);
    EXPECT_FALSE(fake.State.Shown);   // no icon yet
    tray->SetIcon(SmallIcon().get());
    EXPECT_TRUE(fake.State.Shown);
    EXPECT_TRUE(tray->GetInTray());

    // A hint of 100 characters is cut to 63. It serves as the tip while ShowHint is on, and
    // switching that off empties the tip at once.
    tray->SetHint(AnsiString(100, 'h'));
    tray->SetShowHint(true);
    EXPECT_EQ(fake.State.Tip.size(), 63u);
    tray->SetShowHint(false);
    EXPECT_TRUE(fake.State.Tip.empty());

    tray->OnMouseDown = [this](TObject*, TMouseButton, TShiftState, int, int) { Events.push_back("down"); };
    tray->OnMouseUp = [this](TObject*, TMouseButton, TShiftState, int, int) { Events.push_back("up"); };
    tray->OnClick = [this](TObject*) { Events.push_back("click"); };
    tray->OnDblClick = [this](TObject*) { Events.push_back("dbl"); };
    fake.State.Backend->OnAction(taLeftClick);
    fake.State.Backend->OnAction(taDoubleClick);
    // One left click gives three events, with the click between down and up. A double click adds
    // just its own event, with no further down or up.
    EXPECT_EQ(Events, (std::vector<std::string>{"down", "click", "up", "dbl"}));

    auto* menu = new TPopupMenu(Form.get());
    int popups = 0;
    menu->OnPopup = [&](TObject*) { ++popups; };
    tray->SetPopupMenu(menu);
    // With a menu and this option a left click opens the menu in place of OnClick; down and up are
    // still sent.
    tray->SetLeftBtnPopup(true);
    Events.clear();
    fake.State.Backend->OnAction(taLeftClick);
    EXPECT_EQ(Events, (std::vector<std::string>{"down", "up"}));
    EXPECT_EQ(popups, 1);
    menu->CloseMenu();

    tray->SetEnabled(false);
    Events.clear();
    fake.State.Backend->OnAction(taContextMenu);
    EXPECT_TRUE(Events.empty());

    // The tray icon refers to the menu without owning it, so it has to forget the menu when that
    // is deleted.
    delete menu;
    EXPECT_EQ(tray->GetPopupMenu(), nullptr);
    tray->SetVisible(false);
    EXPECT_FALSE(fake.State.Shown);
}

TEST_F(TrayIcon, EventsCarryTheKeyboardsShiftStateAndAnEmptiedIconCanStillLeave)
{
    TFakeTrayInstalled fake;
    auto* tray = new TMvTrayIcon(Form.get());
    tray->SetVisible(true);
    tray->SetIcon(SmallIcon().get());
    // Making the icon visible while it had no picture must not have touched the tray; otherwise
    // the count would be higher.
    EXPECT_EQ(fake.State.Shows, 1);   // one icon, one update of the tray

    std::vector<TShiftState> shifts;
    tray->OnMouseDown = [&](TObject*, TMouseButton, TShiftState shift, int, int) { shifts.push_back(shift); };
    // The keys are held for the first action and let go before the second, so a state remembered
    // from the first would show up in the second. The button that was used is part of the state as
    // well.
    SetKeyDown(VK_SHIFT, true);
    SetKeyDown(VK_CONTROL, true);
    fake.State.Backend->OnAction(taLeftClick);
    SetKeyDown(VK_SHIFT, false);
    SetKeyDown(VK_CONTROL, false);
    fake.State.Backend->OnAction(taContextMenu);
    ASSERT_EQ(shifts.size(), 2u);
    EXPECT_EQ(shifts[0], (TShiftState{ssShift, ssCtrl, ssLeft}));
    EXPECT_EQ(shifts[1], (TShiftState{ssRight}));

    TIcon empty;
    // Hiding must not depend on there being a picture: the icon is emptied while it is in the tray
    // and must still be taken out.
    tray->SetIcon(&empty);
    tray->SetVisible(false);
    EXPECT_FALSE(fake.State.Shown);
    EXPECT_FALSE(tray->GetInTray());
}

TEST_F(TrayIcon, WithoutANotificationAreaTheMainWindowStays)
{
    TFakeTrayInstalled fake;
    // Set before the icon is made, so it never sees a notification area.
    fake.State.Available = false;
    auto* tray = new TMvTrayIcon(Form.get());
    tray->SetIcon(SmallIcon().get());
    tray->SetHideTaskBtn(true);
    TCustomForm* savedMain = Application->GetMainForm();
    Application->SetMainForm(Form.get());
    // With HideTaskBtn the main window would normally give way to the tray icon. With no tray to
    // go to it has to stay visible, or the user would have no way back to the program.
    Application->Minimize();
    EXPECT_FALSE(tray->GetInTray());
    EXPECT_NE(tray->GetTrayStatus().find("no notification area"), AnsiString::npos);
    EXPECT_TRUE(Form->GetVisible());
    Form->SetWindowState(wsNormal);
    Application->SetMainForm(savedMain);

    // The toolkit's own backend in a session without a tray says the same.
    SetTrayBackendFactory(nullptr);
    // Made after the factory was removed, so it gets the toolkit's own backend and not the fake.
    TMvTrayIcon real(nullptr);
    real.SetIcon(SmallIcon().get());
    real.SetVisible(true);
    EXPECT_FALSE(real.GetInTray());
    EXPECT_FALSE(real.GetTrayStatus().empty());
}

TEST_F(TrayIcon, IconsFreedInAnyOrderKeepTheOthersHooksAndTheApplicationsOwn)
{
    // Icons made A, B, C and freed in every order: each survivor still goes into the tray when the
    // application is minimised, the application's own OnMinimize still runs, and no freed icon is
    // called (the sanitizers see a call into a freed icon).
    const std::vector<std::vector<int>> orders = {{0, 1, 2}, {2, 1, 0}, {1, 0, 2}, {0, 2, 1}};
    TCustomForm* savedMain = Application->GetMainForm();
    Application->SetMainForm(Form.get());
    for (const std::vector<int>& order : orders) {
        SCOPED_TRACE(testing::PrintToString(order));
        TFakeTrayInstalled fake;
        int ownMinimize = 0;
        // Set before the icons are made, so they find a handler already in place and have to keep
        // calling it.
        Application->OnMinimize = [&](TObject*) { ++ownMinimize; };
        std::vector<TMvTrayIcon*> icons;
        for (int i = 0; i < 3; ++i) {
            auto* icon = new TMvTrayIcon(Form.get());
            icon->SetIcon(SmallIcon().get());
            icon->SetHideTaskBtn(true);
            icons.push_back(icon);
        }
        std::vector<bool> alive(3, true);
        for (size_t freed = 0; freed < order.size(); ++freed) {
            delete icons[order[freed]];
            alive[order[freed]] = false;
            // An earlier round may have hidden the form when minimising, so it is shown again for
            // this one.
            Form->Show();
            Application->Minimize();
            for (int i = 0; i < 3; ++i)
                EXPECT_TRUE(!alive[i] || icons[i]->GetInTray()) << "icon " << i << " after " << freed + 1 << " freed";
            // Each round minimises once, so the count equals the number of icons freed. In the
            // third round no icon is left and the application's handler must still be there.
            EXPECT_EQ(ownMinimize, static_cast<int>(freed) + 1);
            Application->Restore();
            // Survivors are taken out of the tray, so that being in it in the next round proves
            // that the hook ran again.
            for (int i = 0; i < 3; ++i) {
                if (alive[i])
                    icons[i]->SetVisible(false);
            }
        }
        // The handler refers to a local counter of this round and must not stay installed beyond
        // it.
        Application->OnMinimize = nullptr;
    }
    Form->SetWindowState(wsNormal);
    Application->SetMainForm(savedMain);
}

// --- file copier ---

TEST(CopyFile, BlocksProgressOverwriteAndCancel)
{
    TTempTree tree;
    struct Case {
        size_t Size;
        std::vector<int> Progress;
    };
    // One report per read, and a read shorter than the block of 1024 ends the copy. 2500 ends with
    // a read of 452. 2048 fills two blocks exactly, so a third read of nothing is needed and
    // reports 2048 again. An empty file reports a single 0.
    const Case cases[] = {{2500, {1024, 2048, 2500}}, {2048, {1024, 2048, 2048}}, {0, {0}}};
    for (const Case& c : cases) {
        TMvCopyFile copier(nullptr);
        copier.SourceFile = tree.Write("source.bin", c.Size);
        // The same target in each round: from the second on it already exists and is replaced
        // without asking.
        copier.DestFile = (tree.Root / "dest.bin").string();
        std::vector<int> progress;
        int after = 0;
        copier.OnProgress = [&](TObject*, Int64 copied, bool&) { progress.push_back(static_cast<int>(copied)); };
        copier.AfterCopy = [&](TObject*) { ++after; };
        copier.Execute();
        EXPECT_EQ(progress, c.Progress) << c.Size;
        EXPECT_EQ(after, 1);
        EXPECT_EQ(TTempTree::Read(copier.DestFile).size(), c.Size);
        EXPECT_EQ(FileAge(copier.DestFile), FileAge(copier.SourceFile));
    }

    // Asked and refused: nothing written. Cancelled: the part copied stays.
    TMvCopyFile copier(nullptr);
    copier.SourceFile = tree.Write("big.bin", 5000, 'b');
    copier.DestFile = tree.Write("kept.bin", 10, 'k');
    // The copier now asks BeforeOverwrite whether an existing target may be replaced. AfterCopy
    // runs even when the answer is no.
    copier.Overwrite = omEvent;
    int after = 0;
    copier.AfterCopy = [&](TObject*) { ++after; };
    copier.BeforeOverwrite = [](TObject*, bool& overwrite) { overwrite = false; };
    copier.Execute();
    EXPECT_EQ(TTempTree::Read(copier.DestFile), std::string(10, 'k'));
    EXPECT_EQ(after, 1);
    // With no handler to ask, the copy goes ahead over the existing file.
    copier.BeforeOverwrite = nullptr;
    // The report comes after its block is written: cancelling at the second one leaves 2 * 1024 =
    // 2048 bytes in the target.
    copier.OnProgress = [](TObject*, Int64 copied, bool& cancel) { cancel = copied >= 2048; };
    copier.Execute();
    EXPECT_EQ(TTempTree::Read(copier.DestFile), std::string(2048, 'b'));
}

TEST(CopyFile, MissingSourceAndCopyOntoItselfLoseNothing)
{
    TTempTree tree;
    TMvCopyFile copier(nullptr);
    int opened = 0, after = 0;
    copier.BeforeOpen = [&](TObject*, Int64 size, TDateTime, TDateTime) {
        ++opened;
        EXPECT_EQ(size, 300);
    };
    copier.AfterCopy = [&](TObject*) { ++after; };
    copier.SourceFile = (tree.Root / "missing.bin").string();
    copier.DestFile = (tree.Root / "out.bin").string();
    // AfterCopy runs on the way out even though the copy failed, while BeforeOpen is not reached
    // without a source.
    EXPECT_THROW(copier.Execute(), EStreamError);
    EXPECT_EQ(opened, 0);
    EXPECT_EQ(after, 1);

    copier.SourceFile = tree.Write("same.bin", 300, 's');
    // The same file under a different spelling. Comparing the two strings would miss it, and
    // opening the target for writing would empty the source before it was read.
    copier.DestFile = (tree.Root / "." / "same.bin").string();
    EXPECT_THROW(copier.Execute(), EFCreateError);
    EXPECT_EQ(TTempTree::Read(copier.SourceFile), std::string(300, 's'));
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(after, 2);
}

// A source of a given length whose bytes are never filled in: a copy of over 2 GiB costs no disk and
// no memory traffic.
class TLongSource : public TStream {
public:
    explicit TLongSource(Int64 size) : FLeft(size) {}
    // Counts down without touching the buffer. The smaller value is chosen in 64 bits, and since
    // it is at most count it fits into an int afterwards. When nothing is left it returns 0, the
    // end of the stream.
    int Read(void*, int count) override
    {
        const int n = static_cast<int>(std::min<Int64>(count, FLeft));
        FLeft -= n;
        return n;
    }
    int Write(const void*, int) override { return 0; }
    Int64 Seek(Int64, TSeekOrigin) override { return 0; }

private:
    Int64 FLeft;
};

class TLongCopy : public TMvCopyFile {
public:
    using TMvCopyFile::TMvCopyFile;
    Int64 Size = 0;

protected:
    // Replaces just the opening of the source; the copy loop under test is the base class's own.
    // SourceFile must still name a real file, because the copier looks up its folder entry. Size
    // has to be set before Execute.
    std::unique_ptr<TStream> OpenSource() override { return std::make_unique<TLongSource>(Size); }
};

TEST(CopyFile, SizeAndProgressPassTwoGibibytes)
{
    TTempTree tree;
    // 2147484648, which is above the largest 32-bit int, so a size or counter held in an int would
    // come out wrong.
    const Int64 size = (Int64(1) << 31) + 1000;
    // The size comes from the folder entry: a sparse file has it without taking the room.
    const fs::path source = tree.Root / "sparse.bin";
    std::ofstream(source, std::ios::binary).put('x');
    fs::resize_file(source, static_cast<std::uintmax_t>(size));
    TLongCopy copier(nullptr);
    copier.Size = size;
    copier.SourceFile = source.string();
    // The null device swallows the data, so nothing is stored. It is no ordinary file, which is
    // why copying the date is switched off.
    copier.DestFile = "/dev/null";
    copier.CopyDateTime = false;
    // Blocks of 2^26 bytes: 2^31 / 2^26 = 32 full ones, then a short one of 1000 bytes, which
    // makes 33 reports. The 32nd stands at exactly 2^31, the first value past an int.
    copier.BufferSize = 64 << 20;
    Int64 opened = 0;
    std::vector<Int64> progress;
    copier.BeforeOpen = [&](TObject*, Int64 reported, TDateTime, TDateTime) { opened = reported; };
    copier.OnProgress = [&](TObject*, Int64 copied, bool&) { progress.push_back(copied); };
    copier.Execute();
    EXPECT_EQ(opened, size);
    ASSERT_EQ(progress.size(), 33u);
    EXPECT_EQ(progress[31], Int64(32) << 26);
    EXPECT_EQ(progress.back(), size);
}

TEST(CopyFile, ABufferSizeAtItsLimitReadsInBlocksOfBoundedSize)
{
    TTempTree tree;
    const Int64 size = TMvCopyFile::MaxCopyBlock + 5;
    for (int bufferSize : {INT_MAX, INT_MIN, 0}) {
        SCOPED_TRACE(bufferSize);
        TLongCopy copier(nullptr);
        // The large size runs just past one capped block, so the second read brings the last 5
        // bytes. The other buffer sizes are raised to one byte, and 3 bytes then take three reads
        // and an empty one, hence 1, 2, 3, 3.
        copier.Size = bufferSize == INT_MAX ? size : 3;
        copier.SourceFile = tree.Write("source.bin", 1);
        copier.DestFile = "/dev/null";
        copier.CopyDateTime = false;
        copier.BufferSize = bufferSize;
        std::vector<Int64> progress;
        copier.OnProgress = [&](TObject*, Int64 copied, bool&) { progress.push_back(copied); };
        copier.Execute();
        if (bufferSize == INT_MAX)
            EXPECT_EQ(progress, (std::vector<Int64>{TMvCopyFile::MaxCopyBlock, size}));
        else
            EXPECT_EQ(progress, (std::vector<Int64>{1, 2, 3, 3}));   // a block of one byte at the least
    }
}

// --- folder scanner ---

TEST(DirScan, MasksRecursionCancelAndLinkLoops)
{
    TTempTree tree;
    tree.Write("a.txt", 1);
    tree.Write("b.log", 1);
    tree.Write(".hidden.txt", 1);
    tree.Write("sub/c.txt", 1);
    tree.Write("sub/deeper/d.txt", 1);
    fs::create_directory_symlink(tree.Root, tree.Root / "sub" / "loop");

    // Lists folders in brackets and files by name in the order they are reported. The root's path
    // is cut off the folders, so the expected lists do not depend on where the temporary folder
    // lies. Each completed scan must notify exactly once.
    auto scan = [&](const AnsiString& mask, bool recursive, const AnsiString& path) {
        TMvDirScan scanner(nullptr);
        scanner.Path = path;
        scanner.Mask = mask;
        scanner.Recursive = recursive;
        std::vector<std::string> seen;
        int notified = 0;
        scanner.OnPathChange = [&](TObject*, const AnsiString& folder) { seen.push_back("[" + folder.substr(tree.Root.string().size()) + "]"); };
        scanner.OnLocate = [&](TObject*, const AnsiString&, const TSearchRec& rec, bool&) { seen.push_back(rec.Name); };
        scanner.OnNotify = [&](TObject*) { ++notified; };
        scanner.Execute();
        EXPECT_EQ(notified, 1);
        return seen;
    };
    const AnsiString root = tree.Root.string();
    EXPECT_EQ(scan("*.txt", false, root), (std::vector<std::string>{"[/]", "a.txt"}));
    // A path that already ends in a slash must not get a second one, which would show as "[//]".
    EXPECT_EQ(scan("*.txt", false, root + "/"), (std::vector<std::string>{"[/]", "a.txt"}));
    std::vector<std::string> all = scan("", true, root);
    EXPECT_EQ(std::count(all.begin(), all.end(), "d.txt"), 1);   // the loop back to the root is not followed
    // Files whose name starts with a dot are left out even when the mask is empty.
    EXPECT_EQ(std::find(all.begin(), all.end(), ".hidden.txt"), all.end());
    EXPECT_LT(std::find(all.begin(), all.end(), "[/sub/]"), std::find(all.begin(), all.end(), "[/sub/deeper/]"));

    TMvDirScan scanner(nullptr);
    scanner.Path = root;
    int located = 0, notified = 0;
    // Counts first and then compares, so the second file found cancels. The root alone holds two
    // visible files, which is enough to get there.
    scanner.OnLocate = [&](TObject*, const AnsiString&, const TSearchRec&, bool& cancel) { cancel = ++located == 2; };
    scanner.OnNotify = [&](TObject*) { ++notified; };
    EXPECT_THROW(scanner.Execute(), EAbort);
    EXPECT_EQ(located, 2);
    EXPECT_EQ(notified, 0);
    // The flag must be cleared although the scan ended in an exception, and OnNotify is kept for
    // scans that ran to their end.
    EXPECT_FALSE(scanner.GetScanning());
}
