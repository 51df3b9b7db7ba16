// The spin editor: values and bounds, stepping by the field under the caret, the typed-key filter, keys
// and buttons driven through the framework's input routing, the repeat of a held button on the test
// clock, and the layout of the embedded button pair.
#include "grid/support/Sgspin.h"

#include "grid/support/tests/GridSupportTestUtil.h"
#include "grid/support/tests/ThemeDouble.h"

#include "framework/controls/Clipbrd.h"
#include "framework/controls/Forms.h"
#include "framework/system/TestClock.h"
#include "framework/system/Timers.h"
#include "framework/testing/TestKit.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>

namespace {

// Sets the process-wide locale for one test.
class TSettingsScope {
public:
    // The old settings are copied in the initializer, before the body overwrites them.
    explicit TSettingsScope(const TFormatSettings& settings) : FSaved(GetFormatSettings()) { GetFormatSettings() = settings; }
    // Restoring in the destructor also covers a test that leaves early through a failed ASSERT or
    // an exception. Scopes must end in reverse order of their creation, as locals do.
    ~TSettingsScope() { GetFormatSettings() = FSaved; }
    // A copy would restore the saved settings a second time, possibly over those of a later scope.
    TSettingsScope(const TSettingsScope&) = delete;
    TSettingsScope& operator=(const TSettingsScope&) = delete;

private:
    // Held by value, because a reference would follow the global that the constructor has just
    // changed.
    TFormatSettings FSaved;
};

TFormatSettings DayFirst()
{
    // Fields not set here keep the values of DefaultFormatSettings. In the time format "nn" means
    // minutes.
    TFormatSettings s = DefaultFormatSettings();
    s.DateSeparator = '.';
    s.ShortDateFormat = "dd.MM.yyyy";
    s.TimeSeparator = ':';
    s.LongTimeFormat = "hh:nn:ss";
    return s;
}

// Both edits are created with the form as their owner, so the raw pointers are not deleted here.
// Next gives the focus somewhere to go when a test has to leave Spin.
struct SpinTest : ::testing::Test {
    std::unique_ptr<TForm> Form = std::make_unique<TForm>(nullptr);
    TSgSpinEdit* Spin = nullptr;
    TSgSpinEdit* Next = nullptr;

    // The form is shown and the edit has its parent before SetFocus, since focus needs a control
    // on a visible window.
    void SetUp() override
    {
        Form->SetBounds(0, 0, 300, 200);
        Form->Show();
        Spin = new TSgSpinEdit(Form.get());
        Spin->SetParent(Form.get());
        Spin->SetBounds(10, 10, 120, 22);
        Next = new TSgSpinEdit(Form.get());
        Next->SetParent(Form.get());
        Next->SetBounds(10, 50, 120, 22);
        Spin->SetFocus();
    }
    // Text and caret as a person would leave them.
    void Prepare(const AnsiString& text, int caret, int selLength = 0)
    {
        // The order matters: the caret position counts within the new text, and the selection
        // length extends from the start just set.
        Spin->SetText(text);
        Spin->SetSelStart(caret);
        Spin->SetSelLength(selLength);
    }
};

}  // namespace

TEST_F(SpinTest, StartsAtZeroWithTheDocumentedDefaults)
{
    EXPECT_EQ(Spin->GetText(), "0");
    EXPECT_EQ(Spin->GetSpinType(), sptNormal);
    EXPECT_EQ(Spin->GetIncrement(), 1);
    EXPECT_DOUBLE_EQ(Spin->GetIncrementFloat(), 0.1);
    // Other tests rely on this default when they step, set or leave a value beyond 100 without
    // setting a bound themselves.
    EXPECT_EQ(Spin->GetMaxValue(), 100);
    EXPECT_TRUE(Spin->GetEditorEnabled());
    EXPECT_EQ(Spin->GetDirection(), spVertical);
}

TEST_F(SpinTest, IntegerValuesAreClampedUnlessTheBoundsAreEqual)
{
    struct Case { int min, max, value; AnsiString text; } cases[] = {
        {0, 0, 150, "150"},      // equal bounds: unbounded
        {0, 100, 150, "100"},
        {0, 100, -5, "0"},
        {-10, 10, -7, "-7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        // The bounds carry over from one row to the next, so both are set before the value that
        // they are to clamp.
        Spin->SetMinValue(c.min);
        Spin->SetMaxValue(c.max);
        Spin->SetValue(c.value);
        EXPECT_EQ(Spin->GetText(), c.text);
    }
    Spin->SetMinValue(5);
    Spin->SetMaxValue(10);
    Spin->SetText("abc");
    EXPECT_EQ(Spin->GetValue(), 5);   // unreadable text reads as the lower bound
}

TEST_F(SpinTest, UpAtTheUpperBoundStaysThere)
{
    // 100 is the default maximum, so the step up has no room, while the step down shows that the
    // buttons do work.
    Spin->SetValue(100);
    Spin->UpClick(nullptr);
    EXPECT_EQ(Spin->GetText(), "100");
    Spin->DownClick(nullptr);
    EXPECT_EQ(Spin->GetText(), "99");
    Spin->SetReadOnly(true);
    Spin->UpClick(nullptr);
    EXPECT_EQ(Spin->GetText(), "99");   // a read-only edit only beeps
}

TEST_F(SpinTest, StepsAtTheEndsOfTheIntRangeStopThere)
{
    constexpr int Max = std::numeric_limits<int>::max(), Min = std::numeric_limits<int>::min();
    // The exact result of each row lies outside the int range, so a plain addition would overflow.
    // Row four computes 5 - (-2147483648) = 2147483653 and stops at 2147483647; row five computes
    // -3 - 2147483647 = -2147483650 and stops at -2147483648. Equal bounds lift the clamp but not
    // this limit.
    struct Case { int min, max, increment, value; bool up; AnsiString text; } cases[] = {
        {0, 0, 1, Max, true, "2147483647"},        // unbounded: the last int stays
        {0, 0, 1, Min, false, "-2147483648"},
        {0, 0, Max, Max, true, "2147483647"},
        {0, 0, Min, 5, false, "2147483647"},       // down by INT_MIN goes up, to the last int
        {Min, Max, Max, -3, false, "-2147483648"},
        {Min, Max, 7, Max - 3, true, "2147483647"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Spin->SetMinValue(c.min);
        Spin->SetMaxValue(c.max);
        Spin->SetIncrement(c.increment);
        Spin->SetValue(c.value);
        if (c.up)
            Spin->UpClick(nullptr);
        else
            Spin->DownClick(nullptr);
        EXPECT_EQ(Spin->GetText(), c.text);
    }
}

TEST_F(SpinTest, FloatValuesFollowThePrecision)
{
    Spin->SetSpinType(sptFloat);
    Spin->SetPrecision(2);
    Spin->SetFloatValue(3.14159);
    EXPECT_EQ(Spin->GetText(), "3.14");
    Spin->SetFloatValue(150);
    EXPECT_EQ(Spin->GetText(), "100.00");
    // Precision 0 means no fixed number of decimals, not a whole number: 0.2 keeps its decimal.
    Spin->SetPrecision(0);
    Spin->SetFloatValue(0.2);
    // The step is the default float increment of 0.1, separate from the integer increment. In
    // binary the sum is 0.30000000000000004, which must not reach the text.
    Spin->UpClick(nullptr);
    EXPECT_EQ(Spin->GetText(), "0.3");   // 15 significant digits, not the binary tail
    // An unreadable float text reads as the float bound, not as the integer one.
    Spin->SetMinValue(7);
    // The two lower bounds differ on purpose, so the value read back tells which of them was used.
    Spin->SetMinFloatValue(1.5);
    Spin->SetText("x");
    EXPECT_DOUBLE_EQ(Spin->GetFloatValue(), 1.5);
}

TEST_F(SpinTest, DateStepsTheFieldUnderTheCaret)
{
    // The caret is an index into the text, and the locale decides which field lies there. In
    // "15.03.2020" 0 is in the day, 4 in the month and 7 in the year; in "3/15/2020" 0 is in the
    // month and 2 in the day. A day step carries over, so 1 March 2020 goes back to 29 February. A
    // month step that would leave the range changes nothing: 15.01.0001 has no month before it.
    struct Case { TFormatSettings settings; AnsiString text; int caret; int sign; AnsiString result; } cases[] = {
        {DayFirst(), "15.03.2020", 0, 1, "16.03.2020"},
        {DayFirst(), "15.03.2020", 4, 1, "15.04.2020"},
        {DayFirst(), "15.03.2020", 7, 1, "15.03.2021"},
        {DayFirst(), "15.03.2020", 7, -1, "15.03.2019"},
        {DayFirst(), "01.03.2020", 0, -1, "29.02.2020"},
        {UsSettings(), "3/15/2020", 0, 1, "4/15/2020"},
        {UsSettings(), "3/15/2020", 2, 1, "3/16/2020"},
        // A year from 29 February lands on 28 February, not on an error.
        {DayFirst(), "29.02.2020", 8, 1, "28.02.2021"},
        // No field steps past the first or the last day a date can hold; the next day inward is reached.
        {DayFirst(), "31.12.9999", 0, 1, "31.12.9999"},
        {DayFirst(), "31.12.9999", 4, 1, "31.12.9999"},
        {DayFirst(), "31.12.9999", 7, 1, "31.12.9999"},
        {DayFirst(), "01.01.0001", 0, -1, "01.01.0001"},
        {DayFirst(), "01.01.0001", 4, -1, "01.01.0001"},
        {DayFirst(), "01.01.0001", 7, -1, "01.01.0001"},
        {DayFirst(), "31.12.9999", 0, -1, "30.12.9999"},
        {DayFirst(), "15.01.0001", 4, -1, "15.01.0001"},
        {DayFirst(), "15.12.9999", 4, 1, "15.12.9999"},
        {DayFirst(), "15.12.9999", 4, -1, "15.11.9999"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text + " caret " + IntToStr(c.caret));
        // The row's locale is in force before the type and text are set, and lasts until the end
        // of this round.
        TSettingsScope scope(c.settings);
        Spin->SetSpinType(sptDate);
        Prepare(c.text, c.caret);
        if (c.sign > 0)
            Spin->UpClick(nullptr);
        else
            Spin->DownClick(nullptr);
        EXPECT_EQ(Spin->GetText(), c.result);
        EXPECT_EQ(Spin->GetSelStart(), c.caret);   // the caret stays in its field
        // Going back to the normal type while this locale still holds makes the next row enter the
        // date type afresh under its own.
        Spin->SetSpinType(sptNormal);
    }
}

TEST_F(SpinTest, DateBoundsAndTheEmptyText)
{
    // With the clock under test control, the time the edit reads and the Now() in the expectation
    // are the same instant and can be compared for equality.
    TTestClock clock;
    TSettingsScope scope(DayFirst());
    Spin->SetSpinType(sptDate);
    // Empty text and "0" count as no date and read as the current moment. Other unreadable text,
    // as at the end of this test, reads as the lower bound.
    for (const char* text : {"", "0"}) {
        Spin->SetText(text);
        EXPECT_DOUBLE_EQ(Spin->GetDateValue(), Now());
    }
    Spin->SetMinDateValue(EncodeDate(2020, 1, 1));
    Spin->SetMaxDateValue(EncodeDate(2020, 12, 31));
    // The upper bound is itself a permitted day; the step to 1 January 2021 is what gets held
    // back.
    Prepare("31.12.2020", 0);
    Spin->UpClick(nullptr);
    EXPECT_EQ(Spin->GetText(), "31.12.2020");
    Spin->SetText("not a date");
    EXPECT_DOUBLE_EQ(Spin->GetDateValue(), EncodeDate(2020, 1, 1));
}

TEST_F(SpinTest, TimeStepsHoursMinutesAndSecondsAndWrapsAtMidnight)
{
    TSettingsScope scope(DayFirst());
    Spin->SetSpinType(sptTime);
    // Caret 0 lies in the hours, 3 and 4 in the minutes, 6 in the seconds. Steps carry and borrow
    // across fields: a minute down from 12:00:00 gives 11:59:00, and a second up from 23:59:59
    // runs through all three fields to 00:00:00.
    struct Case { AnsiString text; int caret; int sign; AnsiString result; } cases[] = {
        {"00:30:00", 0, -1, "23:30:00"},
        {"00:30:00", 3, 1, "00:31:00"},
        {"00:30:00", 6, 1, "00:30:01"},
        {"23:59:59", 6, 1, "00:00:00"},
        {"12:00:00", 4, -1, "11:59:00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text + " caret " + IntToStr(c.caret));
        Prepare(c.text, c.caret);
        if (c.sign > 0)
            Spin->UpClick(nullptr);
        else
            Spin->DownClick(nullptr);
        EXPECT_EQ(Spin->GetText(), c.result);
    }
    Spin->SetText("nonsense");
    // Unreadable time text reads as midnight, not as the current time.
    EXPECT_DOUBLE_EQ(Spin->GetTimeValue(), 0.0);
}

TEST_F(SpinTest, TypedKeysAreFilteredByKind)
{
    TSettingsScope scope(UsSettings());
    // What counts is the text that would result once the selection is replaced, not the character
    // alone. A point typed at the end of "1.5" would be a second separator and is refused, but it
    // is accepted when it replaces the selected point. A time takes two colons and no third, and a
    // minus sign has to come first.
    struct Case { TSgSpinType type; int precision; AnsiString text; int caret; int selLength; WideChar key; bool accepted; } cases[] = {
        {sptNormal, 0, "12", 0, 0, u'-', true},
        {sptNormal, 0, "12", 1, 0, u'-', false},
        {sptNormal, 0, "-12", 3, 0, u'-', false},
        {sptNormal, 0, "-12", 0, 1, u'-', true},    // replaces the selected sign
        {sptNormal, 0, "12", 2, 0, u'.', false},
        {sptNormal, 0, "12", 2, 0, u'\r', false},
        {sptNormal, 0, "12", 2, 0, u'\x1b', false},
        {sptNormal, 0, "12", 2, 0, u'/', false},
        {sptNormal, 0, "12", 2, 0, u'a', false},
        {sptNormal, 0, "12", 2, 0, u'7', true},
        {sptFloat, 2, "1.23", 4, 0, u'4', false},   // a third decimal
        {sptFloat, 2, "1.23", 3, 1, u'4', true},    // replacing a decimal
        {sptFloat, 2, "1.23", 0, 0, u'4', true},    // before the separator
        {sptFloat, 0, "1.5", 3, 0, u'.', false},
        {sptFloat, 0, "1.5", 1, 1, u'.', true},
        {sptFloat, 0, "1", 1, 0, u',', false},
        {sptTime, 0, "12:30:00", 8, 0, u':', false},
        {sptTime, 0, "12:30", 5, 0, u':', true},
        {sptDate, 0, "3/15", 4, 0, u'/', true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text + " key " + WideToAnsi(WideString(1, c.key)));
        Spin->SetSpinType(c.type);
        Spin->SetPrecision(c.precision);
        // The text is set after the type and precision, so it is prepared under the rules that the
        // key will be judged by.
        Prepare(c.text, c.caret, c.selLength);
        const AnsiString before = Spin->GetText();
        // The filter is asked directly first, while text and selection are as prepared; the same
        // key then goes through the real input route, where a refused key must leave the text
        // alone.
        EXPECT_EQ(Spin->IsValidChar(c.key), c.accepted);
        TypeText(WideString(1, c.key), Spin);
        if (!c.accepted) {
            EXPECT_EQ(Spin->GetText(), before);
        }
        Spin->SetSpinType(sptNormal);
    }
}

TEST_F(SpinTest, BackspaceAndTypingFollowEditorEnabled)
{
    Prepare("12", 2);
    SendKeyTo(Spin, VK_BACK);
    EXPECT_EQ(Spin->GetText(), "1");
    Spin->SetEditorEnabled(false);
    Prepare("12", 2);
    SendKeyTo(Spin, VK_BACK);
    TypeText("5", Spin);
    EXPECT_EQ(Spin->GetText(), "12");
    // The caret moves to the front because Delete removes the character after it; at position 2
    // there would be nothing to remove, and the check would prove nothing.
    Prepare("12", 0);
    SendKeyTo(Spin, VK_DELETE);
    EXPECT_EQ(Spin->GetText(), "12");
    SendKeyTo(Spin, VK_UP);
    EXPECT_EQ(Spin->GetText(), "13");   // the arrows still step
}

TEST_F(SpinTest, PasteAndCutNeedAnEnabledWritableEditor)
{
    Clipboard()->SetAsText("42");
    Prepare("1", 1);
    // Shift+Insert is the older key for paste, and Shift+Delete below the one for cut.
    SendKeyTo(Spin, VK_INSERT, TShiftState{ssShift});
    EXPECT_EQ(Spin->GetText(), "142");
    Spin->SetEditorEnabled(false);
    // The "1" is selected so that any command getting through would show: a paste would replace it
    // and a cut would empty the text. Messages sent straight to the edit and the key combination
    // must both be refused.
    Prepare("1", 0, 1);
    Spin->Perform(WM_PASTE);
    Spin->Perform(WM_CUT);
    SendKeyTo(Spin, VK_DELETE, TShiftState{ssShift});
    EXPECT_EQ(Spin->GetText(), "1");
}

TEST_F(SpinTest, ArrowAndPageKeysStep)
{
    Spin->SetValue(10);
    // The page keys step by the same single increment as the arrows: two keys take 10 to 12, and
    // the three below take 12 to 9.
    for (Word key : {VK_UP, VK_PRIOR})
        SendKeyTo(Spin, key);
    EXPECT_EQ(Spin->GetText(), "12");
    for (Word key : {VK_DOWN, VK_NEXT, VK_DOWN})
        SendKeyTo(Spin, key);
    EXPECT_EQ(Spin->GetText(), "9");
}

TEST_F(SpinTest, ReturnIsTabMovesTheFocusOn)
{
    SendKeyTo(Spin, VK_RETURN);
    // The queue is emptied before each focus check, so a focus change that was posted instead of
    // made at once is seen in both halves.
    ProcessPendingMessages();
    EXPECT_TRUE(Spin->Focused());
    Spin->SetReturnIsTab(true);
    SendKeyTo(Spin, VK_RETURN);
    ProcessPendingMessages();
    EXPECT_TRUE(Next->Focused());
}

TEST_F(SpinTest, LeavingReformatsAnOutOfRangeText)
{
    // The number is over the default maximum of 100, and the move of the focus to Next is what
    // brings it back within bounds.
    Spin->SetText("250");
    Next->SetFocus();
    EXPECT_EQ(Spin->GetText(), "100");
}

TEST_F(SpinTest, HeldButtonRepeatsOnTheTestClock)
{
    // The test clock is in place before the press, so the repeat timer runs on it from the start.
    TTestClock clock;
    Spin->SetValue(0);
    TGxTimerSpeedButton* up = Spin->GetButton()->GetUpButton();
    SendMouseDown(up, 3, 3);
    // One millisecond short of the delay nothing may have happened yet; the next advance completes
    // the 400.
    AdvanceClock(399);
    EXPECT_EQ(Spin->GetText(), "0");
    AdvanceClock(1);
    EXPECT_EQ(Spin->GetText(), "1");   // 400 ms after the press
    AdvanceClock(300);
    EXPECT_EQ(Spin->GetText(), "4");   // then every 100 ms
    SendMouseUp(up, 3, 3);
    EXPECT_EQ(Spin->GetText(), "5");   // and the button's own click
    // Ten more intervals pass without a step, which shows that the release ended the repeat.
    AdvanceClock(1000);
    EXPECT_EQ(Spin->GetText(), "5");
    // A click on the lower button steps down once.
    SendClick(Spin->GetButton()->GetDownButton(), 3, 3);
    // No time passes between this press and release, so just the click counts.
    EXPECT_EQ(Spin->GetText(), "4");
    // Using the buttons leaves the focus in the edit.
    EXPECT_TRUE(Spin->Focused());
}

TEST_F(SpinTest, ButtonPairSitsAtTheRightAndTheTextStopsBeforeIt)
{
    TSgSpinButton* pair = Spin->GetButton();
    EXPECT_EQ(pair->GetLeft(), Spin->GetWidth() - pair->GetWidth() - 5);
    EXPECT_EQ(pair->GetTop(), 0);
    EXPECT_EQ(pair->GetHeight(), Spin->GetHeight() - 5);
    TGxTimerSpeedButton* up = pair->GetUpButton();
    TGxTimerSpeedButton* down = pair->GetDownButton();
    EXPECT_EQ(up->GetHeight(), pair->GetHeight() / 2);
    EXPECT_EQ(down->GetTop(), up->GetHeight() - 1);   // the halves overlap by a pixel
    TRect rect;
    // EM_GETRECT gives the rectangle the edit lays its text out in, so its right side shows where
    // text stops short of the buttons.
    Spin->Perform(EM_GETRECT, 0, reinterpret_cast<LPARAM>(&rect));
    EXPECT_EQ(rect.Right, Spin->GetClientWidth() - pair->GetWidth() - 2);
    Spin->SetHeight(4);
    // A height below the minimum is raised to it, not taken as given.
    EXPECT_EQ(Spin->GetHeight(), Spin->GetMinHeight());
    Spin->SetDirection(spHorizontal);
    EXPECT_EQ(pair->GetWidth(), 20);
    EXPECT_EQ(up->GetButtonDirection(), bdRight);
    // Side by side, the down button is on the left and the up button on the right.
    EXPECT_EQ(down->GetLeft(), 0);
    EXPECT_EQ(up->GetLeft(), 11);
}

TEST_F(SpinTest, ButtonPairTakesArrowsAndSpaceAndMarksItsFocusedButton)
{
    TSgSpinButton* pair = Spin->GetButton();
    // As a tab stop the pair can hold the focus itself, apart from the edit it sits in.
    pair->SetTabStop(true);
    std::vector<std::string> clicks;
    // The handler must receive the pair as sender, not the inner button that was pressed.
    pair->OnUpClick = [&](TObject* sender) { clicks.push_back(sender == pair ? "up" : "?"); };
    pair->OnDownClick = [&](TObject* sender) { clicks.push_back(sender == pair ? "down" : "?"); };
    pair->SetFocus();
    EXPECT_TRUE(pair->GetUpButton()->GetTimeBtnState().Contains(Sgspin::tbFocusRect));
    // This answer tells Windows dialog handling to leave the arrow keys to the pair instead of
    // moving the focus with them.
    EXPECT_EQ(pair->Perform(WM_GETDLGCODE), DLGC_WANTARROWS);
    SendKeyTo(pair, VK_DOWN);
    SendKeyTo(pair, VK_SPACE);
    SendKeyTo(pair, VK_UP);
    // An arrow key both moves the mark to its button and clicks it, while Space clicks the button
    // already marked. Down, Space, Up therefore gives down, down, up.
    EXPECT_EQ(clicks, (std::vector<std::string>{"down", "down", "up"}));
    EXPECT_EQ(pair->GetFocusedButton(), pair->GetUpButton());
    EXPECT_FALSE(pair->GetDownButton()->GetTimeBtnState().Contains(Sgspin::tbFocusRect));
    Next->SetFocus();
    EXPECT_FALSE(pair->GetUpButton()->GetTimeBtnState().Contains(Sgspin::tbFocusRect));
}

TEST_F(SpinTest, AFailingRepeatedClickStopsTheRepeat)
{
    TTestClock clock;
    TSgSpinButton* pair = Spin->GetButton();
    int calls = 0;
    pair->OnUpClick = [&](TObject*) {
        // Counted before the throw, so the failing call is included in the total.
        ++calls;
        throw Exception("stop");
    };
    TGxTimerSpeedButton* up = pair->GetUpButton();
    SendMouseDown(up, 3, 3);
    try {
        // 400 ms brings the first repeat, the one that throws. The test passes whether or not the
        // exception gets as far as AdvanceClock's caller.
        AdvanceClock(400);
    } catch (const Exception&) {
    }
    // ASSERT, because the next line dereferences the timer.
    ASSERT_NE(up->GetRepeatTimer(), nullptr);
    EXPECT_FALSE(up->GetRepeatTimer()->GetEnabled());
    try {
        // At 100 ms each, five more clicks would fit in here if the timer were still running.
        AdvanceClock(500);
    } catch (const Exception&) {
    }
    EXPECT_EQ(calls, 1);
    // The throwing handler is removed before the button is released, and the release point lies
    // outside the small button.
    pair->OnUpClick = nullptr;
    SendMouseUp(up, 30, 30);
}

TEST_F(SpinTest, ThemedArrowsUseTheSpinParts)
{
    TThemeDouble theme;
    Spin->SetIsWinXP(true);
    RenderToImage(Spin);
    std::vector<int> parts;
    for (const TThemeDrawCall& call : theme.Calls) {
        EXPECT_EQ(call.ClassName, u"spin");
        parts.push_back(call.Part);
    }
    // The up arrow is painted before the down arrow, and the indexed checks below depend on that
    // order.
    EXPECT_EQ(parts, (std::vector<int>{1, 2}));
    Spin->SetDirection(spHorizontal);
    // The calls from the first painting are dropped, so the count and indexes below refer to the
    // second one alone.
    theme.Calls.clear();
    // The button is held down while the edit is painted and released afterwards, so the pressed
    // state is what gets recorded.
    SendMouseDown(Spin->GetButton()->GetUpButton(), 2, 2);
    RenderToImage(Spin);
    SendMouseUp(Spin->GetButton()->GetUpButton(), 2, 2);
    // ASSERT, since the lines below index both entries.
    ASSERT_EQ(theme.Calls.size(), 2u);
    // The right arrow (up) is pressed, the left one (down) is not.
    EXPECT_EQ(theme.Calls[0].Part, 3);
    EXPECT_EQ(theme.Calls[0].State, 3);
    EXPECT_EQ(theme.Calls[1].Part, 4);
    EXPECT_EQ(theme.Calls[1].State, 1);
    // Theme handles must be balanced over both paintings: each one opened is closed again.
    EXPECT_EQ(theme.OpenCount(), theme.CloseCount());
}

TEST_F(SpinTest, KeypadPointTypesTheLocaleDecimalSeparator)
{
    // In this locale the decimal separator is a comma, so a point has to be translated before the
    // filter can accept it.
    TSettingsScope scope(DottedSettings());
    Spin->SetSpinType(sptFloat);
    Spin->SetExcelStyleDecimalSeparator(true);
    Prepare("3", 1);
    // Bits 16 to 23 of a WM_CHAR lParam hold the scan code, and the low word is the repeat count,
    // here 1. The character is the same point in both calls, so the scan code alone tells the two
    // keys apart.
    Spin->Perform(WM_CHAR, '.', 0x00530001);   // keypad scan code 0x53
    EXPECT_EQ(Spin->GetText(), "3,");
    Prepare("3", 1);
    Spin->Perform(WM_CHAR, '.', 0x00340001);   // the main keyboard's point is no separator here
    EXPECT_EQ(Spin->GetText(), "3");
}
