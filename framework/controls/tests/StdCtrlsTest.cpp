// The standard controls: editing through key messages, the EM_/LB_/CB_ messages, buttons in a modal
// form, radio groups, combo box drop-downs and list box selection.
#include "framework/controls/ActnList.h"
#include "framework/controls/Clipbrd.h"
#include "framework/controls/StdCtrls.h"
#include "framework/controls/qt/StdBackends.h"
#include "framework/system/TestClock.h"
#include "framework/testing/TestKit.h"

#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// The form owns what Make creates, so tests hold plain pointers and need no cleanup. Each test
// gets a new fixture and with it a new form, which keeps focus, handlers and control state from
// passing between tests.
struct StdFixture : ::testing::Test {
    std::unique_ptr<TForm> Form = std::make_unique<TForm>(nullptr);

    StdFixture() { Form->SetBounds(0, 0, 400, 300); }

    template <typename T>
    T* Make(int left = 10, int top = 10, TWinControl* parent = nullptr)
    {
        // The owner stays the form even when another parent is given. The parent decides where the
        // control shows and how it is grouped; the owner decides its lifetime.
        auto* control = new T(Form.get());
        control->SetParent(parent ? parent : Form.get());
        control->SetLeft(left);
        control->SetTop(top);
        return control;
    }

    void Focus(TWinControl* control)
    {
        // The form is shown first, because the focus check needs a visible window. A failed
        // assertion here leaves this helper and not the calling test, which goes on and may report
        // follow-up failures.
        Form->Show();
        Form->SetActiveControl(control);
        ASSERT_TRUE(control->Focused());
    }
};

}  // namespace

using Edit = StdFixture;

TEST_F(Edit, TypedKeysEndInTextWithOneChangePerEdit)
{
    TEdit* edit = Make<TEdit>();
    int changes = 0;
    edit->OnChange = [&](TObject*) { ++changes; };
    Focus(edit);

    TypeText("abc");
    EXPECT_EQ(edit->GetText(), "abc");
    EXPECT_EQ(changes, 3);
    EXPECT_TRUE(edit->GetModified());

    // From the end of "abc" the caret moves to 2, so Backspace removes the character before it and
    // leaves the caret at 1.
    SendKey(VK_LEFT);
    SendKey(VK_BACK);   // deletes "b"
    EXPECT_EQ(edit->GetText(), "ac");
    EXPECT_EQ(edit->GetSelStart(), 1);
    EXPECT_EQ(changes, 4);

    SendKey(VK_HOME, TShiftState{});
    SendKey(VK_END, TShiftState{ssShift});   // select all
    // Typing over a selection is one edit although it both removes two characters and inserts one,
    // so the count rises from 4 to 5.
    TypeText("Z");
    EXPECT_EQ(edit->GetText(), "Z");
    EXPECT_EQ(changes, 5);

    // Keys that change nothing report nothing.
    SendKey(VK_DELETE);
    SendKey(VK_LEFT);
    EXPECT_EQ(changes, 5);

    // The native widget shows the same text and caret.
    EXPECT_EQ(edit->NativeView()->ShownText(), u"Z");
}

TEST_F(Edit, SettingTheTextReportsOnceAndOnlyWhenItDiffers)
{
    TEdit* edit = Make<TEdit>();
    int changes = 0;
    edit->OnChange = [&](TObject*) { ++changes; };
    edit->SetText("one");
    edit->SetText("one");
    EXPECT_EQ(changes, 1);
    // Modified stands for the user's edits. Text set by the program reports a change but leaves
    // the flag off.
    EXPECT_FALSE(edit->GetModified());
    edit->SetWideText(u"two");
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(edit->GetSelStart(), 0);
}

TEST_F(Edit, MaxLengthReadOnlyAndCharCaseApplyToTyping)
{
    TEdit* edit = Make<TEdit>();
    int changes = 0;
    edit->OnChange = [&](TObject*) { ++changes; };
    Focus(edit);
    edit->SetMaxLength(3);
    edit->SetCharCase(ecUpperCase);
    // The fourth key is dropped at the limit of three and reports no change. The upper case is
    // applied to the stored text and not just to what is shown.
    TypeText("abcd");
    EXPECT_EQ(edit->GetText(), "ABC");
    EXPECT_EQ(changes, 3);

    edit->SetReadOnly(true);
    TypeText("x");
    SendKey(VK_BACK);
    EXPECT_EQ(edit->GetText(), "ABC");
    EXPECT_EQ(changes, 3);
    // A program may still replace the selection of a read-only edit.
    edit->SelectAll();
    // Read-only stops the user's keys and not the program. The character case still applies on
    // this path, which is why "new" arrives as "NEW".
    edit->SetSelText("new");
    EXPECT_EQ(edit->GetText(), "NEW");
}

TEST_F(Edit, NativeTextTakesTheFontColourWhenItIsSetBeforeOrAfterTheWindow)
{
    // Lime text on a black edit is what a validating edit shows; text left in the window text colour
    // would be black on black.
    auto limeInk = [](TControl* control) {
        const auto image = RenderToImage(control);
        int count = 0;
        for (int y = 0; y < image->GetHeight(); ++y)
            for (int x = 0; x < image->GetWidth(); ++x) {
                const TColor c = PixelOf(image.get(), x, y);
                // The limits leave room for the blended pixels at the edges of letters, so the
                // count does not depend on exact lime. A letter left in black, or the black
                // background, has no strong green and adds nothing.
                count += GetGValue(c) > 0xA0 && GetRValue(c) < 0x60 && GetBValue(c) < 0x60;
            }
        return count;
    };
    Form->Show();
    // The controls of both passes live on the same form, so the second pass uses other positions
    // to avoid covering the first. The pass decides whether the colours are set before or after
    // the windows are asked for.
    for (bool afterWindow : {false, true}) {
        SCOPED_TRACE(afterWindow ? "set after the window exists" : "set before the window exists");
        TEdit* edit = Make<TEdit>(10, afterWindow ? 40 : 10);
        edit->SetText("8888");
        TMemo* memo = Make<TMemo>(150, afterWindow ? 100 : 10);
        memo->Lines()->Add("8888");
        TListBox* list = Make<TListBox>(260, afterWindow ? 100 : 10);
        list->GetItems()->Add("8888");
        TCheckBox* check = Make<TCheckBox>(10, afterWindow ? 200 : 170);
        check->SetCaption("8888");
        TWinControl* controls[] = {edit, memo, list, check};
        auto paint = [&] {
            for (TWinControl* control : controls) {
                // The check box keeps its own background, and just its caption colour is changed.
                if (control != check)
                    control->SetColor(clBlack);
                control->GetFont()->SetColor(clLime);
            }
        };
        if (!afterWindow)
            paint();
        // Creating the windows here gives the first pass its test: colours stored earlier must be
        // handed to the new native widgets. In the second pass the widgets exist and have to
        // follow the change.
        for (TWinControl* control : controls)
            control->HandleNeeded();
        ProcessPendingMessages();
        if (afterWindow)
            paint();
        ProcessPendingMessages();
        for (TWinControl* control : controls) {
            SCOPED_TRACE(control->ClassName());
            EXPECT_GT(limeInk(control), 8);
        }
    }
}

TEST_F(Edit, PasswordEditShowsOnlyThePasswordCharacter)
{
    TEdit* edit = Make<TEdit>();
    edit->SetPasswordChar(u'*');
    Focus(edit);
    TypeText("s3cret");
    EXPECT_EQ(edit->GetText(), "s3cret");
    EXPECT_EQ(edit->GetDisplayText(), u"******");
    EXPECT_EQ(edit->NativeView()->ShownText(), u"******");
    // The message returns the same character the property holds. Clearing it by message further
    // down must reach the native widget as well, which then shows the plain text.
    EXPECT_EQ(edit->Perform(EM_GETPASSWORDCHAR), u'*');
    // Nothing of a password leaves through the clipboard.
    Clipboard()->SetAsWideText(u"before");
    edit->SelectAll();
    edit->CopyToClipboard();
    // Cutting is refused as a whole: the clipboard keeps its old text, and the password is not
    // deleted either. Removing it without a copy would lose it.
    edit->CutToClipboard();
    EXPECT_EQ(Clipboard()->GetAsWideText(), u"before");
    EXPECT_EQ(edit->GetText(), "s3cret");

    edit->Perform(EM_SETPASSWORDCHAR, 0, 0);
    EXPECT_EQ(edit->NativeView()->ShownText(), u"s3cret");
}

TEST_F(Edit, SelectionShowsOnlyWhileFocusedUnlessHideSelectionIsOff)
{
    TEdit* edit = Make<TEdit>();
    TButton* other = Make<TButton>(10, 200);
    edit->SetText("Kiln 3");
    // The focus comes first because entering selects the whole text while AutoSelect is on. A
    // selection made before it would be overwritten.
    Focus(edit);
    edit->SetSelStart(1);
    edit->SetSelLength(3);
    // The Qt widget is asked directly, since the edit's own selection survives the loss of focus.
    // What is shown and what is kept have to be checked apart.
    auto* shown = qobject_cast<QLineEdit*>(edit->Backend()->Widget());
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->selectedText(), QString("iln"));
    Focus(other);
    EXPECT_FALSE(shown->hasSelectedText()) << "hidden while another control has the focus";
    EXPECT_EQ(edit->GetSelText(), "iln") << "but kept";
    edit->SetHideSelection(false);
    EXPECT_EQ(shown->selectedText(), QString("iln"));
    edit->SetHideSelection(true);
    EXPECT_FALSE(shown->hasSelectedText());
    Focus(edit);
    EXPECT_EQ(shown->selectedText(), QString("Kiln 3")) << "entering again selects all (AutoSelect)";
    edit->SetAutoSelect(false);
    // The start is still 0 from the automatic selection of the whole text, so a length of 2 gives
    // "Ki".
    edit->SetSelLength(2);
    Focus(other);
    EXPECT_FALSE(shown->hasSelectedText());
    Focus(edit);
    EXPECT_EQ(shown->selectedText(), QString("Ki")) << "without AutoSelect the kept selection comes back";
}

TEST_F(Edit, SelectionLengthsAtTheEndsOfTheIntRangeStopAtTheText)
{
    TEdit* edit = Make<TEdit>();
    edit->SetText("Kiln 3");
    // A negative length selects backwards from the start: 2 with INT_MIN stops at the beginning
    // and gives "Ki". Starts outside the text are first moved to its ends, so INT_MAX becomes 6
    // and leaves nothing to select. Adding start and length as plain int would overflow for 2 and
    // INT_MAX, so the length must be limited before the sum.
    struct TCase {
        int Start, Length;
        const char* Selected;
    } cases[] = {{2, INT_MAX, "ln 3"}, {2, INT_MIN, "Ki"}, {INT_MAX, INT_MAX, ""}, {INT_MIN, INT_MAX, "Kiln 3"},
                 {6, INT_MIN, "Kiln 3"}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Start << " " << c.Length);
        edit->SetSelStart(c.Start);
        edit->SetSelLength(c.Length);
        EXPECT_EQ(edit->GetSelText(), c.Selected);
    }
    TMemo* memo = Make<TMemo>();
    memo->SetText("ab\r\ncd");
    // The column stops at the end of its line and the row at the last line. The line break does
    // not count as a column, so both two-letter lines end at column 2.
    memo->SetCaretPos(Point(INT_MAX, 0));
    EXPECT_EQ(memo->GetCaretPos(), Point(2, 0));
    memo->SetCaretPos(Point(INT_MAX, INT_MAX));
    EXPECT_EQ(memo->GetCaretPos(), Point(2, 1));
}

TEST_F(Edit, EditMessagesWorkOnTheSameState)
{
    TMemo* memo = Make<TMemo>();
    // A line break takes two positions. "first" fills 0 to 4, the break 5 and 6, so "second"
    // starts at 7 and "third" at 15, and the whole text is 20 long.
    memo->SetText("first\r\nsecond\r\nthird");
    EXPECT_EQ(memo->Perform(EM_GETLINECOUNT), 3);
    EXPECT_EQ(memo->Perform(EM_LINEINDEX, 1), 7);
    EXPECT_EQ(memo->Perform(EM_LINEINDEX, 5), -1);
    EXPECT_EQ(memo->Perform(EM_LINEFROMCHAR, 9), 1);
    // The argument is a character position and not a line number: position 8 lies in "second",
    // whose length is 6 without the break.
    EXPECT_EQ(memo->Perform(EM_LINELENGTH, 8), 6);

    // EM_GETLINE reads the room available from the first word of the buffer it is about to fill.
    // It does not end the text with a zero, so the result is compared by the returned length.
    char buffer[16] = {};
    *reinterpret_cast<Word*>(buffer) = 3;   // room for three bytes only
    EXPECT_EQ(memo->Perform(EM_GETLINE, 2, reinterpret_cast<LPARAM>(buffer)), 3);
    EXPECT_EQ(std::string(buffer, 3), "thi");

    memo->Perform(EM_SETSEL, 7, 13);
    EXPECT_EQ(memo->GetSelText(), "second");
    DWORD start = 0, end = 0;
    memo->Perform(EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(start, 7u);
    EXPECT_EQ(end, 13u);
    // The first argument makes the replacement undoable. With 0 there, the EM_CANUNDO and EM_UNDO
    // steps below would have no ground.
    memo->Perform(EM_REPLACESEL, 1, reinterpret_cast<LPARAM>("2nd"));
    EXPECT_EQ(memo->GetText(), "first\r\n2nd\r\nthird");
    EXPECT_EQ(memo->Perform(EM_GETMODIFY), 1);
    EXPECT_EQ(memo->Perform(EM_CANUNDO), 1);
    memo->Perform(EM_UNDO);
    EXPECT_EQ(memo->GetText(), "first\r\nsecond\r\nthird");
    // 0 and -1 select the whole text, and the length of 20 includes both line breaks.
    memo->Perform(EM_SETSEL, static_cast<WPARAM>(0), -1);
    EXPECT_EQ(memo->GetSelLength(), 20);
}

TEST_F(Edit, MemoLinesFollowTheLineBreakRules)
{
    // Add keeps the way the text ends. If it ends with a break, the new line gets one too, so
    // "a\r\n" becomes "a\r\nx\r\n"; if not, a break goes in front and none behind. A closing break
    // does not start another line, so "a\r\n" counts as one. Empty text has no lines and gets
    // "x\r\n".
    struct Case {
        const char* text;
        int count;
        const char* afterAdd;   // Lines.Add("x")
    } cases[] = {
        {"", 0, "x\r\n"},
        {"a", 1, "a\r\nx"},
        {"a\r\n", 1, "a\r\nx\r\n"},
        {"a\r\nb", 2, "a\r\nb\r\nx"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        TMemo* memo = Make<TMemo>();
        memo->SetText(c.text);
        EXPECT_EQ(memo->Lines()->Count(), c.count);
        memo->Lines()->Add("x");
        EXPECT_EQ(memo->GetText(), c.afterAdd);
    }

    TMemo* memo = Make<TMemo>();
    int changes = 0;
    memo->OnChange = [&](TObject*) { ++changes; };
    // A lone line feed and a lone carriage return are both stored as the two-character break.
    // Setting the same lines again afterwards compares equal to the stored text and reports
    // nothing.
    memo->Lines()->SetText("one\ntwo\rthree");
    EXPECT_EQ(memo->GetText(), "one\r\ntwo\r\nthree");
    EXPECT_EQ(changes, 1);
    memo->Lines()->SetText("one\r\ntwo\r\nthree");   // the same text: nothing happens
    EXPECT_EQ(changes, 1);
    // The steps build on each other: after the insert the lines are one, new, two, three; deleting
    // index 0 leaves new, two, three; index 2 is then "three" and becomes "3".
    memo->Lines()->Insert(1, "new");
    memo->Lines()->Delete(0);
    memo->Lines()->Put(2, "3");
    EXPECT_EQ(memo->GetText(), "new\r\ntwo\r\n3");
    // An index past the end reads as an empty string here, whereas the list box throws EListError
    // for the same mistake.
    EXPECT_EQ(memo->Lines()->Get(9), "");
}

TEST_F(Edit, MemoTakesEnterOnlyWhenItWantsReturns)
{
    TMemo* memo = Make<TMemo>();
    TButton* ok = Make<TButton>(10, 200);
    ok->SetDefault(true);
    int clicks = 0;
    ok->OnClick = [&](TObject*) { ++clicks; };
    Focus(memo);
    TypeText("a");
    SendKey(VK_RETURN);
    TypeText("b");
    EXPECT_EQ(memo->GetText(), "a\r\nb");
    EXPECT_EQ(clicks, 0);

    // With returns not wanted, the key goes on to the form's default button. The text must stay as
    // it was, so the key may not do both.
    memo->SetWantReturns(false);
    SendKey(VK_RETURN);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(memo->GetText(), "a\r\nb");
}

using Buttons = StdFixture;

TEST_F(Buttons, EnterAndEscapeClickTheDefaultAndCancelButtonsOfAModalForm)
{
    TEdit* edit = Make<TEdit>();
    TButton* ok = Make<TButton>(10, 50);
    ok->SetDefault(true);
    ok->SetModalResult(mrOk);
    TButton* cancel = Make<TButton>(100, 50);
    cancel->SetCancel(true);
    cancel->SetModalResult(mrCancel);
    TButton* other = Make<TButton>(200, 50);
    int otherClicks = 0;
    other->OnClick = [&](TObject*) { ++otherClicks; };

    struct Case {
        TWinControl* focus;
        Word key;
        TModalResult expected;
    } cases[] = {
        {edit, VK_RETURN, mrOk},
        {edit, VK_ESCAPE, mrCancel},
        {cancel, VK_ESCAPE, mrCancel},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        TUiScript script;
        // ShowModal does not return until the form has a modal result, so the keys have to be sent
        // from a callback registered before the call.
        script.OnModal([&](TCustomForm* form) {
            form->SetActiveControl(c.focus);
            SendKey(c.key);
        });
        EXPECT_EQ(Form->ShowModal(), c.expected);
    }

    // With another button focused Enter clicks that button, not the default one.
    TUiScript script;
    script.OnModal([&](TCustomForm* form) {
        form->SetActiveControl(other);
        SendKey(VK_RETURN);
        EXPECT_EQ(otherClicks, 1);
        EXPECT_EQ(form->GetModalResult(), mrNone);
        // This button has no modal result of its own, so its click leaves the form open. The
        // callback must end the form itself, or ShowModal would keep waiting.
        form->SetModalResult(mrAbort);
    });
    EXPECT_EQ(Form->ShowModal(), mrAbort);
}

TEST_F(Buttons, ClickNeedsTheMouseReleasedInsideTheButton)
{
    TButton* button = Make<TButton>();
    int clicks = 0;
    button->OnClick = [&](TObject*) { ++clicks; };
    Form->Show();
    SendClick(button, 5, 5);
    EXPECT_EQ(clicks, 1);
    // The press starts inside and the release comes outside, so the count stays at 1. The move in
    // between carries ssLeft, as a drag with the button held would.
    SendMouseDown(button, 5, 5);
    SendMouseMove(button, 200, 5, TShiftState{ssLeft});
    SendMouseUp(button, 200, 5);
    EXPECT_EQ(clicks, 1);
    button->SetFocus();
    SendKey(VK_SPACE);
    EXPECT_EQ(clicks, 2);
    // Two quick clicks, the second a double click to the window system, are two clicks.
    SendDblClick(button, 5, 5);
    // The earlier total is 2, one by mouse and one by the space bar. The double-click sequence
    // adds two, so neither press of the pair is swallowed.
    EXPECT_EQ(clicks, 4);
}

TEST_F(Buttons, CheckBoxCyclesThroughGrayedOnlyWhenAllowed)
{
    TCheckBox* box = Make<TCheckBox>();
    int clicks = 0;
    box->OnClick = [&](TObject*) { ++clicks; };
    Form->Show();
    SendClick(box, 3, 3);
    EXPECT_EQ(box->GetState(), cbChecked);
    SendClick(box, 3, 3);
    EXPECT_EQ(box->GetState(), cbUnchecked);
    box->SetAllowGrayed(true);
    // With the third state allowed, the order is unchecked, grayed, checked, unchecked. Three
    // clicks go once round and end where they began, and with the two earlier clicks the count is
    // 5.
    std::vector<TCheckBoxState> states;
    for (int i = 0; i < 3; ++i) {
        SendClick(box, 3, 3);
        states.push_back(box->GetState());
    }
    EXPECT_EQ(states, (std::vector<TCheckBoxState>{cbGrayed, cbChecked, cbUnchecked}));
    EXPECT_EQ(clicks, 5);
    // BM_SETCHECK shows a state without clicking.
    box->Perform(BM_SETCHECK, BST_CHECKED, 0);
    EXPECT_TRUE(box->GetChecked());
    EXPECT_EQ(clicks, 5);
}

TEST_F(Buttons, ASpaceThatOnKeyDownTookClicksNothingAndADisabledButtonTakesNoClickMessage)
{
    TCheckBox* check = Make<TCheckBox>(10, 50);
    TRadioButton* radio = Make<TRadioButton>(10, 90);
    // A push button has no checked state, so its row supplies a function that returns false. That
    // lets the same checks run over the three kinds.
    struct TCase {
        const char* what;
        TButtonControl* button;
        std::function<bool()> checked;
    } cases[] = {
        {"push button", Make<TButton>(10, 10), [] { return false; }},
        {"check box", check, [check] { return check->GetChecked(); }},
        {"radio button", radio, [radio] { return radio->GetChecked(); }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        int clicks = 0;
        c.button->OnClick = [&](TObject*) { ++clicks; };
        // Setting the key to 0 in OnKeyDown marks it as used. The release that follows must then
        // not click either, although no handler looks at it.
        c.button->OnKeyDown = [](TObject*, Word& key, TShiftState) {
            if (key == VK_SPACE)
                key = 0;
        };
        Focus(c.button);
        SendKey(VK_SPACE);
        EXPECT_EQ(clicks, 0);
        EXPECT_FALSE(c.checked());
        c.button->OnKeyDown = nullptr;
        SendKey(VK_SPACE);
        EXPECT_EQ(clicks, 1);
        c.button->SetEnabled(false);
        // The state is read here and not assumed, because the undisturbed space bar has just
        // checked the check box and the radio button. The message to the disabled control must
        // leave it as it is.
        const bool before = c.checked();
        c.button->Perform(BM_CLICK, 0, 0);
        EXPECT_EQ(clicks, 1);
        EXPECT_EQ(c.checked(), before);
        // The handler refers to the counter of this round, while the control lives until the end
        // of the test. Leaving it set would let a later click write to a variable that is gone.
        c.button->OnClick = nullptr;
    }
}

TEST_F(Buttons, RadioButtonsAreExclusiveWithinTheirParentOnly)
{
    TGroupBox* group = Make<TGroupBox>(10, 10);
    TRadioButton* a = Make<TRadioButton>(5, 20, group);
    TRadioButton* b = Make<TRadioButton>(5, 40, group);
    TRadioButton* c = Make<TRadioButton>(5, 60, group);
    // This radio button sits on the form and not in the group box. It is checked first so that
    // later clicks in the group would show up if exclusion reached beyond one parent.
    TRadioButton* outside = Make<TRadioButton>(250, 10);
    Form->Show();
    outside->SetChecked(true);
    SendClick(a, 3, 3);
    EXPECT_TRUE(a->GetChecked());
    SendClick(c, 3, 3);
    EXPECT_FALSE(a->GetChecked());
    EXPECT_FALSE(b->GetChecked());
    EXPECT_TRUE(c->GetChecked());
    EXPECT_TRUE(outside->GetChecked());
    // Checking by program clears the others in the group just as a click does, and the messages
    // below must report the same state as the properties.
    b->SetChecked(true);
    EXPECT_FALSE(c->GetChecked());
    EXPECT_EQ(a->Perform(BM_GETCHECK), BST_UNCHECKED);
    EXPECT_EQ(b->Perform(BM_GETCHECK), BST_CHECKED);
}

using Combo = StdFixture;
using ScrollBarWidget = StdFixture;

TEST_F(Combo, KeysSelectItemsAndReportChange)
{
    TComboBox* combo = Make<TComboBox>();
    combo->SetStyle(csDropDownList);
    for (const char* item : {"COM1", "COM2", "COM3"})
        combo->Items()->Add(item);
    std::vector<std::string> events;
    combo->OnChange = [&](TObject*) { events.push_back("change " + combo->GetText()); };
    Focus(combo);

    // Nothing is selected at first, so the first Down goes to index 0. The four keys give 0, 1, 0
    // and again 0, and the last reports nothing because the index did not move.
    SendKey(VK_DOWN);
    SendKey(VK_DOWN);
    SendKey(VK_UP);
    SendKey(VK_UP);   // already at the first item: no change
    EXPECT_EQ(combo->GetItemIndex(), 0);
    EXPECT_EQ(events, (std::vector<std::string>{"change COM1", "change COM2", "change COM1"}));

    // A character selects the next item that starts with it.
    events.clear();
    // The search ignores case and starts behind the current item. From "COM1" the letter c
    // therefore moves on to "COM2" instead of staying.
    TypeText("c");
    EXPECT_EQ(combo->GetText(), "COM2");

    // With OnSelect set, OnSelect reports a selection instead of OnChange.
    int selects = 0;
    combo->OnSelect = [&](TObject*) { ++selects; };
    // Both handlers are set at this point. The event list still ends with "COM2", which shows that
    // OnSelect takes the place of OnChange and does not run beside it.
    SendKey(VK_END);
    EXPECT_EQ(combo->GetText(), "COM3");
    EXPECT_EQ(selects, 1);
    EXPECT_EQ(events, (std::vector<std::string>{"change COM2"}));
}

TEST_F(Combo, DropDownPicksByKeysAndByMouse)
{
    TComboBox* combo = Make<TComboBox>();
    for (const char* item : {"1200", "2400", "4800", "9600"})
        combo->Items()->Add(item);
    combo->SetItemIndex(0);
    std::vector<std::string> events;
    combo->OnDropDown = [&](TObject*) { events.push_back("drop"); };
    combo->OnCloseUp = [&](TObject*) { events.push_back("close"); };
    combo->OnChange = [&](TObject*) { events.push_back("change " + combo->GetText()); };
    TButton* ok = Make<TButton>(10, 200);
    ok->SetDefault(true);
    int okClicks = 0;
    ok->OnClick = [&](TObject*) { ++okClicks; };
    Focus(combo);

    SendKey(VK_F4);
    ASSERT_TRUE(combo->GetDroppedDown());
    ASSERT_NE(combo->GetDropDownList(), nullptr);
    SendKey(VK_DOWN);
    SendKey(VK_RETURN);   // closes the list; the default button stays untouched
    EXPECT_FALSE(combo->GetDroppedDown());
    EXPECT_EQ(combo->GetText(), "2400");
    EXPECT_EQ(okClicks, 0);
    // The order matters to handlers: the change is reported before the list reports that it
    // closed, so OnCloseUp can already read the new text.
    EXPECT_EQ(events, (std::vector<std::string>{"drop", "change 2400", "close"}));

    // The mouse: a click on the combo box opens the list; moving tracks, releasing on an item picks it.
    events.clear();
    combo->SetDroppedDown(true);
    TCustomListBox* list = combo->GetDropDownList();
    ASSERT_NE(list, nullptr);
    // The index is 3, the item "9600". The two extra pixels put the mouse inside the row and not
    // on its edge.
    const TRect third = list->ItemRect(3);
    SendMouseMove(list, 5, third.Top + 2);
    EXPECT_EQ(list->GetItemIndex(), 3);
    // Moving the mouse changes the selection of the list but not that of the combo box, which
    // stays at "2400" until the click. That is what allows Escape to close without undoing
    // anything.
    EXPECT_EQ(combo->GetItemIndex(), 1);
    SendClick(list, 5, third.Top + 2);
    EXPECT_FALSE(combo->GetDroppedDown());
    EXPECT_EQ(combo->GetText(), "9600");
    EXPECT_EQ(events, (std::vector<std::string>{"drop", "change 9600", "close"}));

    // Escape closes without a change.
    events.clear();
    combo->SetDroppedDown(true);
    SendKey(VK_ESCAPE);
    EXPECT_FALSE(combo->GetDroppedDown());
    EXPECT_EQ(combo->GetText(), "9600");
    EXPECT_EQ(events, (std::vector<std::string>{"drop", "close"}));
}

TEST_F(Combo, DropDownScrollBarStepsPagesRepeatsAndDrags)
{
    // The repeat of a held arrow runs on this clock, so the test moves time itself instead of
    // waiting.
    TTestClock clock;
    TComboBox* combo = Make<TComboBox>();
    combo->SetStyle(csDropDownList);
    for (int i = 0; i < 20; ++i)
        combo->Items()->Add("item " + std::to_string(i));
    combo->SetDropDownCount(5);
    combo->SetItemIndex(0);
    int changes = 0;
    combo->OnChange = [&](TObject*) { ++changes; };
    Focus(combo);
    combo->SetDroppedDown(true);
    TCustomListBox* list = combo->GetDropDownList();
    ASSERT_NE(list, nullptr);
    // The rectangle is fetched at each call because the thumb and the page areas move with the top
    // row. A point worked out before scrolling may lie in a different part afterwards.
    auto centre = [&](TCustomListBox::TScrollPart part) {
        const TRect r = list->ScrollPartRect(part);
        return TPoint{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
    };

    // The bar is drawn: arrow glyphs on the buttons, a raised thumb at the top of the track.
    {
        const auto image = RenderToImage(list);
        // Part rectangles are in client coordinates, while the image includes the frame. The
        // insets shift one to the other.
        const TRect insets = list->GetNonClientInsets();
        const TRect up = list->ScrollPartRect(TCustomListBox::spLineUp);
        int dark = 0;
        for (int y = up.Top; y < up.Bottom; ++y)
            for (int x = up.Left; x < up.Right; ++x)
                if (PixelOf(image.get(), x + insets.Left, y + insets.Top) == clBlack)
                    ++dark;
        EXPECT_GT(dark, 6) << "the up arrow";
        EXPECT_EQ(list->ScrollPartRect(TCustomListBox::spThumb).Top, up.Bottom);
    }

    // A click on an arrow moves one row; the selection stays and the list stays open.
    SendClick(list, centre(TCustomListBox::spLineDown).X, centre(TCustomListBox::spLineDown).Y);
    EXPECT_EQ(list->GetTopIndex(), 1);
    SendClick(list, centre(TCustomListBox::spLineUp).X, centre(TCustomListBox::spLineUp).Y);
    EXPECT_EQ(list->GetTopIndex(), 0);
    EXPECT_TRUE(combo->GetDroppedDown());
    EXPECT_EQ(combo->GetItemIndex(), 0);

    // Held down, the arrow repeats after a pause until the last rows show, then stops at the end.
    const TPoint down = centre(TCustomListBox::spLineDown);
    SendMouseDown(list, down.X, down.Y);
    EXPECT_EQ(list->GetTopIndex(), 1);
    // The first repeat comes 400 ms after the press and the next ones 50 ms apart. At 300 the top
    // row is still 1; at 600 there have been repeats at 400, 450, 500, 550 and 600, so it is 6.
    // The further 2000 ms would be 40 steps, but with five rows shown out of twenty the last
    // possible top row is 15.
    AdvanceClock(300);
    EXPECT_EQ(list->GetTopIndex(), 1) << "no repeat before the first delay";
    AdvanceClock(100 + 50 * 4);
    EXPECT_EQ(list->GetTopIndex(), 6);
    AdvanceClock(50 * 40);
    EXPECT_EQ(list->GetTopIndex(), 15) << "twenty items, five rows";
    SendMouseUp(list, down.X, down.Y);
    AdvanceClock(1000);
    EXPECT_EQ(list->GetTopIndex(), 15);

    // The track above the thumb pages up by the rows shown.
    const TPoint pageUp = centre(TCustomListBox::spPageUp);
    SendClick(list, pageUp.X, pageUp.Y);
    EXPECT_EQ(list->GetTopIndex(), 10);

    // The thumb dragged to the top of the track brings the first row back.
    const TRect thumb = list->ScrollPartRect(TCustomListBox::spThumb);
    SendMouseDown(list, thumb.Left + 3, thumb.Top + 2);
    // The position is checked before the button is released, so the list has to follow the thumb
    // during the drag.
    SendMouseMove(list, thumb.Left + 3, 0);
    EXPECT_EQ(list->GetTopIndex(), 0);
    SendMouseUp(list, thumb.Left + 3, 0);
    EXPECT_TRUE(combo->GetDroppedDown());
    // None of the scrolling above counts as a choice. If a release on the bar were taken for a
    // release on a row, the list would close and this count would rise.
    EXPECT_EQ(changes, 0);

    // A release on a row still picks it.
    const TRect row = list->ItemRect(2);
    SendClick(list, 5, row.Top + 2);
    EXPECT_FALSE(combo->GetDroppedDown());
    EXPECT_EQ(combo->GetItemIndex(), 2);
    EXPECT_EQ(changes, 1);
}

TEST_F(Combo, TextShowsHighlightedOnlyWhileTheComboHasTheFocus)
{
    // clHighlight names a system colour, so it is turned into the actual colour before it can be
    // compared with pixels.
    const TColor highlight = ColorToRGB(clHighlight);
    // The combo box's native part as the form shows it; the text area lies left of the drop-down button.
    auto highlighted = [&](TComboBox* combo) {
        const auto image = RenderToImage(Form.get());
        int count = 0;
        for (int y = 0; y < combo->GetHeight(); ++y)
            for (int x = 0; x < combo->GetWidth() - combo->GetHeight(); ++x)
                if (PixelOf(image.get(), combo->GetLeft() + x, combo->GetTop() + y) == highlight)
                    ++count;
        return count;
    };
    TButton* other = Make<TButton>(10, 200);
    for (const TComboBoxStyle style : {csDropDown, csDropDownList}) {
        SCOPED_TRACE(style == csDropDown ? "csDropDown" : "csDropDownList");
        TComboBox* combo = Make<TComboBox>(10, 40);
        combo->SetStyle(style);
        combo->Items()->Add("Beech 40 mm");
        combo->Items()->Add("Oak 27 mm");
        combo->SetItemIndex(1);
        // The items are plain ASCII, so the byte length of the text equals the selection length in
        // characters.
        const int length = static_cast<int>(combo->GetText().size());

        Form->Show();
        EXPECT_EQ(highlighted(combo), 0) << "unfocused: plain text";
        Focus(combo);
        EXPECT_EQ(combo->GetSelStart(), 0) << "entering selects all";
        EXPECT_EQ(combo->GetSelLength(), length);
        EXPECT_GT(highlighted(combo), 20) << "focused: the text is highlighted";
        Focus(other);
        EXPECT_EQ(highlighted(combo), 0) << "the highlight leaves with the focus";
        EXPECT_EQ(combo->GetSelLength(), length) << "the selection itself stays";
        Focus(combo);
        EXPECT_GT(highlighted(combo), 20) << "and shows again when the focus returns";
        Focus(other);
        // The next style puts its combo box in the same place, so this one is removed first. The
        // focus has already gone to the button, so the control being deleted does not hold it.
        delete combo;
    }
}

TEST_F(Combo, EditableComboTypesTextAndKeepsItOnItemsClear)
{
    TComboBox* combo = Make<TComboBox>();
    combo->Items()->Add("COM1");
    combo->Items()->Add("COM2");
    int changes = 0;
    combo->OnChange = [&](TObject*) { ++changes; };
    Focus(combo);
    // Each typed character reports one change, hence four. The index follows the text: "COM2"
    // names an item, while "COM2x" names none and gives -1.
    TypeText("COM2");
    EXPECT_EQ(changes, 4);
    EXPECT_EQ(combo->GetItemIndex(), 1);   // the typed text names the second item
    TypeText("x");
    EXPECT_EQ(combo->GetItemIndex(), -1);
    combo->Items()->Clear();
    EXPECT_EQ(combo->GetText(), "COM2x");
    EXPECT_EQ(combo->Items()->Get(5), "");   // a bad index reads as empty
    combo->Clear();
    EXPECT_EQ(combo->GetText(), "");
}

TEST_F(Combo, ComboMessages)
{
    TComboBox* combo = Make<TComboBox>();
    // The insert at 0 goes in front of the first string and the last one is appended, so the order
    // is alpha, beta, gamma.
    combo->Perform(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("beta"));
    combo->Perform(CB_INSERTSTRING, 0, reinterpret_cast<LPARAM>("alpha"));
    combo->Perform(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("gamma"));
    EXPECT_EQ(combo->Perform(CB_GETCOUNT), 3);
    // A start of -1 searches from the first item. This message accepts a prefix and ignores case,
    // so "GA" finds gamma; the exact form wants the whole string, so "bet" finds nothing.
    EXPECT_EQ(combo->Perform(CB_FINDSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("GA")), 2);
    EXPECT_EQ(combo->Perform(CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("bet")), CB_ERR);
    EXPECT_EQ(combo->Perform(CB_SETCURSEL, 1), 1);
    EXPECT_EQ(combo->GetText(), "beta");
    // A bad index returns the error value and also clears the selection. Callers cannot count on
    // the old item surviving a failed call.
    EXPECT_EQ(combo->Perform(CB_SETCURSEL, 7), CB_ERR);
    EXPECT_EQ(combo->GetItemIndex(), -1);
    EXPECT_EQ(combo->Perform(CB_GETLBTEXTLEN, 9), CB_ERR);
    char buffer[8] = {};
    EXPECT_EQ(combo->Perform(CB_GETLBTEXT, 2, reinterpret_cast<LPARAM>(buffer)), 5);
    EXPECT_STREQ(buffer, "gamma");
    // The result is the number of items left. The deletion moves gamma from 2 to 1, where the
    // search without regard to case finds it.
    EXPECT_EQ(combo->Perform(CB_DELETESTRING, 0), 2);
    EXPECT_EQ(combo->Items()->IndexOf("GAMMA"), 1);
}

TEST_F(Combo, DroppedWidthBelongsToTheWindowAndAltArrowsOpenTheList)
{
    TComboBox* combo = Make<TComboBox>();
    combo->SetWidth(120);
    combo->Items()->Add("alpha");
    Focus(combo);
    EXPECT_EQ(combo->Perform(CB_GETDROPPEDWIDTH), 120);
    // The width set here applies to the drop-down list, which opens 200 wide under a combo box of
    // 120. It is kept with the window and not with the control, so RecreateWnd loses it.
    EXPECT_EQ(combo->Perform(CB_SETDROPPEDWIDTH, 200), 200);
    SendKey(VK_DOWN, TShiftState{ssAlt});
    ASSERT_TRUE(combo->GetDroppedDown());
    EXPECT_EQ(combo->GetDropDownList()->GetWidth(), 200);
    SendKey(VK_UP, TShiftState{ssAlt});
    EXPECT_FALSE(combo->GetDroppedDown());
    combo->RecreateWnd();
    EXPECT_EQ(combo->Perform(CB_GETDROPPEDWIDTH), 120);   // a new window has the system's width again
}

namespace {

// An edit that refuses the clipboard messages, as some editors do while their text is locked.
class TLockedEdit : public TEdit {
public:
    using TEdit::TEdit;

protected:
    void Dispatch(TMessage& message) override
    {
        // Returning without the inherited call drops the message before the edit acts on it.
        // WM_COPY is not listed, so copying still works.
        if (message.Msg == WM_PASTE || message.Msg == WM_CUT)
            return;
        TEdit::Dispatch(message);
    }
};

}  // namespace

TEST_F(Edit, ClipboardKeysGoThroughTheClipboardMessages)
{
    Clipboard()->SetAsText("x");
    TLockedEdit* edit = Make<TLockedEdit>();
    edit->SetText("ab");
    Focus(edit);
    edit->SelectAll();
    // The clipboard holds "x" and the text is selected, so a key that edited directly would leave
    // "x" or an empty edit. With the messages refused, both the text and the selection stay, and
    // Ctrl+C can still copy "ab" at the end.
    SendKey('V', TShiftState{ssCtrl});
    SendKey('X', TShiftState{ssCtrl});
    SendKey(VK_INSERT, TShiftState{ssShift});
    SendKey(VK_DELETE, TShiftState{ssShift});
    EXPECT_EQ(edit->GetText(), "ab");
    SendKey('C', TShiftState{ssCtrl});
    EXPECT_EQ(Clipboard()->GetAsText(), "ab");
}

namespace {

// Counts surrogate units that are not part of a high and low pair. A proper pair is skipped as a
// whole, so a\U0001F525b gives 0, while a high unit followed by an ordinary letter gives 1.
int LoneSurrogates(const WideString& text)
{
    int count = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const bool high = text[i] >= 0xD800 && text[i] <= 0xDBFF, low = text[i] >= 0xDC00 && text[i] <= 0xDFFF;
        if (high && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF)
            ++i;
        else if (high || low)
            ++count;
    }
    return count;
}

}  // namespace

TEST_F(Edit, NoRoadThroughTheTextLeavesPartOfACharacter)
{
    // Each text with the places a caret may stand as a reader sees the characters.
    struct Case {
        const char16_t* text;
        std::vector<int> boundaries;
    } cases[] = {
        {u"a\U0001F525b", {0, 1, 3, 4}},
        {u"e\u0301x", {0, 2, 3}},
        {u"Пећ 7", {0, 1, 2, 3, 4, 5}},
        {u"x\xD83Dy", {0, 1, 2, 3}},
        {u"\U0001F525\U0001F525", {0, 2, 4}},
    };
    TMemo* memo = Make<TMemo>();
    TEdit* edit = Make<TEdit>(10, 150);
    auto* erase = new TEditDelete(Form.get());
    Focus(edit);
    for (const Case& c : cases) {
        const WideString text = c.text;
        SCOPED_TRACE(WideToUtf8(text));
        const auto isBoundary = [&](int p) { return std::find(c.boundaries.begin(), c.boundaries.end(), p) != c.boundaries.end(); };
        const int length = static_cast<int>(text.size());
        // One of the texts already contains a lone half, so later checks ask that the number does
        // not grow and not that it is zero.
        const int lone = LoneSurrogates(text);
        for (int p = 0; p <= length; ++p) {
            SCOPED_TRACE("caret " + std::to_string(p));
            // A program's caret may stand between a letter and its mark, never inside a pair.
            edit->SetWideText(text);
            edit->Perform(EM_SETSEL, static_cast<WPARAM>(p), p);
            // Reading the unit before p is safe, because 0 is a boundary in each text and the
            // first test then decides. The exception for u'e' lets the caret stand between that
            // letter and its mark.
            EXPECT_TRUE(isBoundary(edit->GetSelStart()) || (text[static_cast<size_t>(p) - 1] == u'e'))
                << edit->GetSelStart();
            if (!isBoundary(p))
                continue;
            const std::pair<const char*, std::function<void()>> moves[] = {
                {"right", [] { SendKey(VK_RIGHT); }}, {"left", [] { SendKey(VK_LEFT); }},
                {"shift+right", [] { SendKey(VK_RIGHT, {ssShift}); }}, {"shift+left", [] { SendKey(VK_LEFT, {ssShift}); }},
                {"ctrl+right", [] { SendKey(VK_RIGHT, {ssCtrl}); }}, {"ctrl+left", [] { SendKey(VK_LEFT, {ssCtrl}); }},
            };
            for (const auto& [name, move] : moves) {
                // The caret is put back before each move, so a failure belongs to the named key
                // and not to the ones before it. Both ends of the selection are checked, because
                // the shifted keys move just one of them.
                edit->Perform(EM_SETSEL, static_cast<WPARAM>(p), p);
                move();
                EXPECT_TRUE(isBoundary(edit->GetSelStart()) && isBoundary(edit->GetSelStart() + edit->GetSelLength()))
                    << name << ": " << edit->GetSelStart() << "+" << edit->GetSelLength();
            }
            // Four ways of deleting run against both the edit and the memo. The last one selects
            // by key and then clears by message, which joins two code paths that must agree on
            // where a character ends.
            const std::pair<const char*, std::function<void(TTextEditControl*)>> cuts[] = {
                {"delete", [](TTextEditControl*) { SendKey(VK_DELETE); }},
                {"backspace", [](TTextEditControl*) { SendKey(VK_BACK); }},
                {"delete action", [&](TTextEditControl* control) { erase->ExecuteTarget(control); }},
                {"shift+right, WM_CLEAR", [](TTextEditControl* control) {
                     SendKey(VK_RIGHT, {ssShift});
                     control->Perform(WM_CLEAR);
                 }},
            };
            for (TTextEditControl* control : {static_cast<TTextEditControl*>(edit), static_cast<TTextEditControl*>(memo)}) {
                Focus(control);
                for (const auto& [name, cut] : cuts) {
                    control->SetWideText(text);
                    control->Perform(EM_SETSEL, static_cast<WPARAM>(p), p);
                    cut(control);
                    const WideString after = control->GetWideText();
                    // What went is one run of whole characters.
                    size_t from = 0;
                    while (from < after.size() && after[from] == text[from])
                        ++from;
                    const int gone = length - static_cast<int>(after.size());
                    EXPECT_TRUE(isBoundary(static_cast<int>(from)) && isBoundary(static_cast<int>(from) + gone) &&
                                after == text.substr(0, from) + text.substr(from + static_cast<size_t>(gone)))
                        << name << ": " << WideToUtf8(after);
                    EXPECT_LE(LoneSurrogates(after), lone) << name;
                }
            }
            // The inner loop left the focus on the memo. The caret moves of the next round send
            // keys to whichever control has the focus, and they read the edit.
            Focus(edit);
        }
        // Only whole characters fit under the length limit, pasted or typed one unit at a time.
        for (int limit = 0; limit <= length; ++limit) {
            SCOPED_TRACE("limit " + std::to_string(limit));
            edit->SetMaxLength(limit);
            edit->SetWideText(u"");
            Clipboard()->SetAsWideText(text);
            edit->PasteFromClipboard();
            const WideString pasted = edit->GetWideText();
            int fits = 0;
            // The boundaries are in ascending order, so the last one taken is the longest run of
            // whole characters that fits. For a\U0001F525b a limit of 2 gives 1, and the paste
            // leaves just "a". A limit of 0 means no limit, so the whole text is expected there.
            for (int b : c.boundaries)
                if (b <= limit)
                    fits = b;
            EXPECT_EQ(WideToUtf8(pasted), WideToUtf8(text.substr(0, static_cast<size_t>(limit == 0 ? length : fits))));
            edit->SetWideText(u"");
            // Typing sends the halves of a pair separately, so the edit meets a high half before
            // it can see the low one. The check asks that no half is left behind when the limit
            // falls between them.
            TypeText(text, edit);
            EXPECT_LE(LoneSurrogates(edit->GetWideText()), lone);
        }
        // Zero lifts the limit again, so the next text is not cut short by the last value of this
        // loop.
        edit->SetMaxLength(0);
    }
    // A line copied into a buffer too small for it ends before the character that does not fit.
    memo->SetWideText(u"Пе\U0001F525\r\nx");
    // The room is counted in UTF-8 bytes. The first two letters take two bytes each and the sign
    // takes four, so 3 bytes hold one letter, 5 and 7 hold two, and 8 hold the whole line. The
    // result is the number of bytes copied, which can be less than the room.
    for (const auto& [room, copied] : std::vector<std::pair<Word, std::string>>{
             {1, ""}, {2, "\xD0\x9F"}, {3, "\xD0\x9F"}, {5, "\xD0\x9F\xD0\xB5"}, {7, "\xD0\x9F\xD0\xB5"},
             {8, "\xD0\x9F\xD0\xB5\xF0\x9F\x94\xA5"}}) {
        char buffer[16] = {};
        *reinterpret_cast<Word*>(buffer) = room;
        EXPECT_EQ(memo->Perform(EM_GETLINE, 0, reinterpret_cast<LPARAM>(buffer)), static_cast<LRESULT>(copied.size())) << room;
        EXPECT_EQ(std::string(buffer, copied.size()), copied) << room;
    }
    // A character outside the basic plane typed into an edit that changes case stays itself.
    edit->SetWideText(u"");
    edit->SetCharCase(ecUpperCase);
    // The two letters must change case while the pair between them, arriving in halves, passes
    // through unchanged. Converting each half by itself must not alter or drop it.
    TypeText(WideString(u"a\U0001F525\u0161"), edit);
    EXPECT_EQ(WideToUtf8(edit->GetWideText()), WideToUtf8(u"A\U0001F525\u0160"));
}

TEST_F(Edit, FormattingRectangleKeepsTheTextClearOfTheRightEnd)
{
    TEdit* edit = Make<TEdit>();
    edit->SetWidth(120);
    Form->Show();
    TRect rect;
    edit->Perform(EM_GETRECT, 0, reinterpret_cast<LPARAM>(&rect));
    EXPECT_EQ(rect, edit->GetClientRect());
    // The right edge is moved 30 pixels in. The scan below covers the last 26 columns, which
    // leaves a margin of four pixels for letters that touch the edge of the rectangle.
    TRect narrower(1, 1, edit->GetClientWidth() - 30, edit->GetClientHeight());
    edit->Perform(EM_SETRECTNP, 0, reinterpret_cast<LPARAM>(&narrower));
    edit->Perform(EM_GETRECT, 0, reinterpret_cast<LPARAM>(&rect));
    EXPECT_EQ(rect, narrower);
    // Forty wide letters cannot fit into the roughly 90 pixels that remain, so text that ignored
    // the rectangle would run into the scanned strip.
    edit->SetText(AnsiString(40, 'W'));
    std::unique_ptr<TBitmap> picture = RenderToImage(edit);
    const TRect insets = edit->GetNonClientInsets();
    int dark = 0;
    for (int y = insets.Top + 2; y < insets.Top + edit->GetClientHeight() - 2; ++y)
        for (int x = insets.Left + edit->GetClientWidth() - 26; x < insets.Left + edit->GetClientWidth(); ++x)
            dark += PixelOf(picture.get(), x, y) == clBlack;
    EXPECT_EQ(dark, 0);
    // A null rectangle resets the formatting area to the full client area.
    edit->Perform(EM_SETRECT, 0, 0);
    edit->Perform(EM_GETRECT, 0, reinterpret_cast<LPARAM>(&rect));
    EXPECT_EQ(rect, edit->GetClientRect());
}

TEST_F(Edit, TheTextLiesOnTheEditsColour)
{
    TEdit* edit = Make<TEdit>();
    TMemo* memo = Make<TMemo>();
    memo->SetTop(40);
    Form->Show();
    for (TWinControl* control : std::initializer_list<TWinControl*>{edit, memo}) {
        SCOPED_TRACE(control->ClassName());
        const TRect insets = control->GetNonClientInsets();
        auto shown = [&] {
            std::unique_ptr<TBitmap> picture = RenderToImage(control);
            // The sample lies near the right end at half height. No text is set in either control,
            // so the pixel shows the background and not part of a letter.
            return PixelOf(picture.get(), insets.Left + control->GetClientWidth() - 6,
                           insets.Top + control->GetClientHeight() / 2);
        };
        // Set while the window exists, and kept when the window is made again.
        control->SetColor(TColor(0x0000FF));
        EXPECT_EQ(shown(), TColor(0x0000FF));
        control->SetColor(clWindow);
        EXPECT_EQ(shown(), TColor(ColorToRGB(clWindow)));
        control->SetColor(TColor(0x00FFFF));
        // A new window starts without the old widget's state, so the colour has to be applied
        // again from what the control stores.
        control->RecreateWnd();
        EXPECT_EQ(shown(), TColor(0x00FFFF));
    }
}

using ListBox = StdFixture;

TEST_F(ListBox, ItemsAndMessagesAgree)
{
    TListBox* list = Make<TListBox>();
    list->SetSorted(true);
    for (const char* item : {"pear", "apple", "fig"})
        list->Items()->Add(item);
    // Sorting places each item as it is added, so the positions used below are 0 for apple, 1 for
    // fig and 2 for pear.
    EXPECT_EQ(list->Items()->GetCommaText(), "apple,fig,pear");
    EXPECT_EQ(list->Perform(LB_GETCOUNT), 3);
    EXPECT_THROW(list->Items()->Get(3), EListError);
    EXPECT_THROW(list->GetSelected(-1), EListError);

    list->SetItemIndex(2);
    list->Items()->Put(2, "plum");   // keeps the selection and the object
    EXPECT_EQ(list->GetItemIndex(), 2);
    // Exchange works on positions and does not sort again: "plum" ends up in front of "fig"
    // although the list is sorted. The selected item moves from 2 to 0 and the selection goes with
    // it.
    list->Items()->Exchange(2, 0);   // the selection moves with the item
    EXPECT_EQ(list->GetItemIndex(), 0);
    EXPECT_EQ(list->Items()->Get(0), "plum");
    // As with the combo box, a bad index returns an error and leaves nothing selected.
    EXPECT_EQ(list->Perform(LB_SETCURSEL, 9), LB_ERR);
    EXPECT_EQ(list->GetItemIndex(), -1);
}

TEST_F(ListBox, MouseAndKeysSelect)
{
    TListBox* list = Make<TListBox>();
    list->SetHeight(200);
    for (int i = 0; i < 6; ++i)
        list->Items()->Add("item " + std::to_string(i));
    int clicks = 0;
    list->OnClick = [&](TObject*) { ++clicks; };
    Form->Show();
    const int row = list->GetItemHeight();
    // The extra pixel puts the click inside the third row, index 2, and not on the border with the
    // row above.
    SendClick(list, 5, row * 2 + 1);
    EXPECT_EQ(list->GetItemIndex(), 2);
    EXPECT_EQ(clicks, 1);
    SendKey(VK_DOWN);
    EXPECT_EQ(list->GetItemIndex(), 3);
    SendKey(VK_END);
    EXPECT_EQ(list->GetItemIndex(), 5);
    SendKey(VK_END);   // no move: no report
    EXPECT_EQ(clicks, 3);

    list->SetMultiSelect(true);
    // The plain click selects row 0 and makes it the anchor. The click with Shift extends to row
    // 3, which gives four rows; the click with Ctrl takes row 1 out again and leaves 0, 2 and 3.
    SendClick(list, 5, 1);
    SendClick(list, 5, row * 3 + 1, mbLeft, TShiftState{ssShift});
    EXPECT_EQ(list->GetSelCount(), 4);
    SendClick(list, 5, row * 1 + 1, mbLeft, TShiftState{ssCtrl});
    EXPECT_EQ(list->GetSelCount(), 3);
    EXPECT_FALSE(list->GetSelected(1));
    int selected[8] = {};
    // The first argument is the room in the array, counted in integers and not bytes. The result
    // says how many entries were filled.
    EXPECT_EQ(list->Perform(LB_GETSELITEMS, 8, reinterpret_cast<LPARAM>(selected)), 3);
    EXPECT_EQ(std::vector<int>(selected, selected + 3), (std::vector<int>{0, 2, 3}));
}

TEST_F(ListBox, OwnerDrawAsksForEveryVisibleItem)
{
    TListBox* list = Make<TListBox>();
    list->SetStyle(lbOwnerDrawVariable);
    list->OnMeasureItem = [](TWinControl*, int index, int& height) { height = 10 + index; };
    std::vector<int> drawn;
    list->OnDrawItem = [&](TWinControl*, int index, TRect rect, TOwnerDrawState state) {
        drawn.push_back(index);
        EXPECT_EQ(state.Contains(odSelected), index == 1);
        EXPECT_EQ(rect.Height(), 10 + index);
    };
    for (const char* item : {"a", "b", "c"})
        list->Items()->Add(item);
    list->SetItemIndex(1);
    // The heights are 10, 11 and 12, so the rows start at 0, 10 and 21. A point at 15 falls into
    // the second row, which is index 1.
    EXPECT_EQ(list->ItemRect(2).Top, 21);
    EXPECT_EQ(list->ItemAtPos({3, 15}, true), 1);
    Form->Show();
    RenderToImage(list);
    // The comparison is exact, so an item that is skipped, drawn twice or drawn out of order fails
    // the test.
    EXPECT_EQ(drawn, (std::vector<int>{0, 1, 2}));
}

TEST(ScrollBar, ScrollCodesMoveWithinTheRange)
{
    TScrollBar bar(nullptr);
    // The arguments are position, minimum and maximum. With a page of 20 the highest position is
    // 100 - 20 + 1 = 81, so two page steps of 30 from 50 give 80 and then 81 instead of 110.
    bar.SetParams(50, 0, 100);
    bar.SetLargeChange(30);
    bar.SetPageSize(20);
    std::vector<int> positions;
    bar.OnChange = [&](TObject*) { positions.push_back(bar.GetPosition()); };
    bar.Scroll(scPageDown);
    bar.Scroll(scPageDown);   // clamped to max - page + 1
    bar.Scroll(scLineUp);
    bar.Scroll(scTop);
    EXPECT_EQ(positions, (std::vector<int>{80, 81, 80, 0}));
    // OnScroll gets the proposed position by reference and may replace it. The value left there is
    // the one the bar takes, whatever the scroll code asked for.
    bar.OnScroll = [](TObject*, TScrollCode, int& position) { position = 42; };
    bar.Scroll(scLineDown);
    EXPECT_EQ(bar.GetPosition(), 42);
    // A maximum below the minimum is rejected with an exception instead of being swapped or
    // clamped.
    EXPECT_THROW(bar.SetParams(0, 10, 5), EInvalidOperation);
}

TEST_F(ScrollBarWidget, ArrowButtonsStepBySmallChangeAndTheTrackByLargeChange)
{
    TScrollBar* bar = Make<TScrollBar>(10, 10);
    bar->SetBounds(10, 10, 200, 17);
    bar->SetParams(50, 0, 100);
    bar->SetSmallChange(7);
    bar->SetLargeChange(30);
    std::vector<TScrollCode> codes;
    bar->OnScroll = [&](TObject*, TScrollCode code, int&) { codes.push_back(code); };
    Form->Show();
    QWidget* widget = bar->Backend()->Widget();
    ASSERT_NE(widget, nullptr);
    // Real presses on the widget: the arrows sit at its ends, the track between them.
    auto press = [&](int x) {
        const QPointF at(x, widget->height() / 2);
        QMouseEvent down(QEvent::MouseButtonPress, at, widget->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(widget, &down);
        QMouseEvent up(QEvent::MouseButtonRelease, at, widget->mapToGlobal(at), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(widget, &up);
    };
    press(widget->width() - 4);
    // The steps add up from 50: the right arrow gives 57, two presses on the left arrow give 43,
    // and the track adds the large change of 30 and gives 73.
    EXPECT_EQ(bar->GetPosition(), 57);
    press(3);
    press(3);
    EXPECT_EQ(bar->GetPosition(), 43);
    press(widget->width() - 30);   // the track right of the thumb
    EXPECT_EQ(bar->GetPosition(), 73);
    EXPECT_EQ(codes, (std::vector<TScrollCode>{scLineDown, scLineUp, scLineUp, scPageDown}));
}

TEST(HotKeys, AcceleratorsIgnoreDoubledAmpersands)
{
    // A single ampersand marks the next character and is removed; a doubled one stands for the
    // sign itself and becomes one. A search for the accelerator therefore has to skip pairs: in
    // "Save && &exit" the marked letter is e, and "A && B" has none. Case is ignored.
    EXPECT_EQ(StripHotKey("&Save && exit"), "Save & exit");
    EXPECT_TRUE(IsAccel('s', "&Save"));
    EXPECT_FALSE(IsAccel('s', "Save && &exit"));
    EXPECT_TRUE(IsAccel('E', "Save && &exit"));
    EXPECT_FALSE(IsAccel('a', "A && B"));
}

TEST_F(Combo, OwnerDrawnDropDownMeasuresAndDrawsThroughTheCombo)
{
    TComboBox* combo = Make<TComboBox>();
    combo->SetStyle(csOwnerDrawVariable);
    for (const char* item : {"a", "b"})
        combo->Items()->Add(item);
    // The heights are 12 and 18, so the second row starts at 12. They come from a handler on the
    // combo box although the drop-down list is what measures.
    combo->OnMeasureItem = [](TWinControl*, int index, int& height) { height = 12 + 6 * index; };
    std::vector<int> drawn;
    combo->OnDrawItem = [&](TWinControl* control, int index, TRect rect, TOwnerDrawState) {
        drawn.push_back(index);
        // The cast relies on the handler being given the combo box and not the list that is being
        // painted. Drawing then goes through the combo box's canvas.
        static_cast<TComboBox*>(control)->GetCanvas()->FillRect(rect);
    };
    Focus(combo);
    combo->SetDroppedDown(true);
    TCustomListBox* list = combo->GetDropDownList();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->ItemRect(1).Top, 12);
    EXPECT_EQ(list->ItemRect(1).Height(), 18);
    RenderToImage(list);
    EXPECT_EQ(drawn, (std::vector<int>{0, 1}));
}

TEST_F(ListBox, VirtualListAsksOnDataForItsTexts)
{
    TListBox* list = Make<TListBox>();
    list->SetStyle(lbVirtual);
    list->OnData = [](TWinControl*, int index, AnsiString& data) { data = "row " + std::to_string(index); };
    // The count is set by the program, since the list holds no strings of its own. That is why Add
    // is refused, while Get asks OnData for the text of a valid index and throws for 1000, one
    // past the end.
    list->SetCount(1000);
    EXPECT_EQ(list->Items()->Count(), 1000);
    EXPECT_EQ(list->Items()->Get(998), "row 998");
    EXPECT_THROW(list->Items()->Get(1000), EListError);
    EXPECT_THROW(list->Items()->Add("x"), EOutOfResources);
    list->SetItemIndex(500);
    // The selected index 500 lies outside the new count, so the selection is dropped to -1 and not
    // moved to the last row.
    list->SetCount(10);
    EXPECT_EQ(list->GetItemIndex(), -1);
}
