// Accelerators of wide captions pressed on the real keyboard under an 8-bit code page that has no
// Cyrillic: Alt with the marked letter clicks a button, toggles a check box and enters a group box, also
// while an edit, which takes every plain character, holds the focus.
#include "controls/unicode/Uktclipbrd.h"
#include "controls/unicode/Uktcomctrls.h"
#include "controls/unicode/Uktforms.h"
#include "controls/unicode/Uktstdactns.h"
#include "controls/unicode/Uktstdctrls.h"
#include "framework/controls/Forms.h"
#include "framework/core/SysUtils.h"
#include "framework/core/TextCodec.h"
#include "framework/testing/RealInput.h"
#include "framework/testing/TestKit.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

TEST(UktAcceleratorsOnScreen, AltWithTheMarkedLetterWorksTheControlFromAnEdit)
{
    if (!RealScreenPresent())
        GTEST_SKIP() << "no virtual X screen";
    const int previousCodePage = GetACP();
    SetAnsiCodePage(1252);
    {
        auto form = std::make_unique<TForm>(nullptr);
        form->SetBounds(40, 40, 360, 260);
        auto* edit = new TUktEdit(form.get());
        edit->SetParent(form.get());
        edit->SetBounds(10, 10, 200, 24);
        auto* button = new TUktButton(form.get());
        button->SetParent(form.get());
        button->SetBounds(10, 44, 140, 28);
        button->SetCaption(u"&Pokreni пећ");
        int clicks = 0;
        button->OnClick = [&](TObject*) { ++clicks; };
        auto* check = new TUktCheckBox(form.get());
        check->SetParent(form.get());
        check->SetBounds(10, 80, 200, 24);
        check->SetCaption(u"&Aktivna пећ");
        auto* group = new TUktGroupBox(form.get());
        group->SetParent(form.get());
        group->SetBounds(10, 110, 220, 80);
        group->SetCaption(u"&Režim рада");
        auto* inGroup = new TUktEdit(group);
        inGroup->SetParent(group);
        inGroup->SetBounds(10, 30, 100, 24);
        form->Show();
        ASSERT_TRUE(WaitUntilExposed(form.get(), 20000));
        TRealInput input;
        const auto focusEdit = [&] {
            input.Click(ScreenPointOf(edit, {50, 12}));
            ASSERT_TRUE(WaitUntil([&] { return edit->Focused(); }));
        };

        focusEdit();
        input.Key('P', TShiftState{ssAlt});
        EXPECT_TRUE(WaitUntil([&] { return clicks == 1; }, 3000)) << "the button is not clicked";
        focusEdit();
        input.Key('A', TShiftState{ssAlt});
        EXPECT_TRUE(WaitUntil([&] { return check->GetChecked(); }, 3000)) << "the check box is not toggled";
        focusEdit();
        input.Key('R', TShiftState{ssAlt});
        EXPECT_TRUE(WaitUntil([&] { return inGroup->Focused(); }, 3000)) << "the group box is not entered";
        EXPECT_EQ(edit->GetText(), u"") << "an accelerator's character is no text for the edit";
        EXPECT_EQ(clicks, 1);
    }
    SetAnsiCodePage(previousCodePage);
}

// The pointer resting on a kit scroll box and on a kit frame shows each one's wide short hint, not what
// the 8-bit page leaves of it.
TEST(UktHintsOnScreen, ThePointerOnAScrollBoxOrAFrameShowsItsWideShortHint)
{
    if (!RealScreenPresent())
        GTEST_SKIP() << "no virtual X screen";
    const int previousCodePage = GetACP();
    SetAnsiCodePage(1252);
    {
        auto form = std::make_unique<TForm>(nullptr);
        form->SetBounds(40, 40, 360, 200);
        auto* box = new TUktScrollBox(form.get());
        box->SetParent(form.get());
        box->SetBounds(10, 10, 150, 120);
        box->SetShowHint(true);
        box->SetHint(u"Комора 1|Температура и влага коморе");
        auto* frame = new TUktFrame(form.get());
        frame->SetParent(form.get());
        frame->SetBounds(190, 10, 150, 120);
        frame->SetShowHint(true);
        frame->SetHint(u"Сушара|Стање сушаре");
        form->Show();
        ASSERT_TRUE(WaitUntilExposed(form.get(), 20000));
        TRealInput input;
        const auto shownHint = [] {
            auto* window = dynamic_cast<TUktCustomHintWindow*>(Application->GetHintWindow());
            return window && Application->IsHintActive() ? window->GetCaption() : WideString();
        };
        input.MoveTo(ScreenPointOf(box, {60, 60}));
        EXPECT_TRUE(WaitUntil([&] { return shownHint() == u"Комора 1"; }, 20000)) << WideToUtf8(shownHint());
        input.MoveTo(ScreenPointOf(frame, {60, 60}));
        EXPECT_TRUE(WaitUntil([&] { return shownHint() == u"Сушара"; }, 20000)) << WideToUtf8(shownHint());
        input.MoveTo(ScreenPointOf(form.get(), {170, 180}));
        Application->CancelHint();
    }
    SetAnsiCodePage(previousCodePage);
}

// Typing into a kit edit and memo on the real keyboard: the typed text is the wide text, Shift with the
// arrows selects what SelText gives, typing replaces the selection, a password edit keeps what is typed
// behind its wide password character, and Enter in the memo starts a line of its wide line list.
TEST(UktEditsOnScreen, TypingSelectingAndReplacingInAnEditAPasswordEditAndAMemo)
{
    if (!RealScreenPresent())
        GTEST_SKIP() << "no virtual X screen";
    auto form = std::make_unique<TForm>(nullptr);
    form->SetBounds(40, 40, 360, 260);
    auto* edit = new TUktEdit(form.get());
    edit->SetParent(form.get());
    edit->SetBounds(10, 10, 200, 24);
    edit->SetText(u"Ж");
    auto* password = new TUktEdit(form.get());
    password->SetParent(form.get());
    password->SetBounds(10, 44, 200, 24);
    password->SetPasswordChar(u'●');
    auto* memo = new TUktMemo(form.get());
    memo->SetParent(form.get());
    memo->SetBounds(10, 80, 200, 120);
    memo->GetLines()->Add(u"Комора");
    form->Show();
    ASSERT_TRUE(WaitUntilExposed(form.get(), 20000));
    TRealInput input;

    input.Click(ScreenPointOf(edit, {150, 12}));
    ASSERT_TRUE(WaitUntil([&] { return edit->Focused(); }, 20000));
    input.Key(VK_END);
    for (Word key : {Word('A'), Word('B'), Word('C')})
        input.Key(key);
    ASSERT_TRUE(WaitUntil([&] { return edit->GetText() == u"Жabc"; }, 20000)) << WideToUtf8(edit->GetText());
    input.Key(VK_LEFT, TShiftState{ssShift});
    input.Key(VK_LEFT, TShiftState{ssShift});
    ASSERT_TRUE(WaitUntil([&] { return edit->GetSelText() == u"bc"; }, 20000)) << WideToUtf8(edit->GetSelText());
    EXPECT_EQ(edit->GetSelStart(), 2);
    input.Key('X');
    EXPECT_TRUE(WaitUntil([&] { return edit->GetText() == u"Жax"; }, 20000)) << WideToUtf8(edit->GetText());

    input.Click(ScreenPointOf(password, {100, 12}));
    ASSERT_TRUE(WaitUntil([&] { return password->Focused(); }, 20000));
    for (Word key : {Word('K'), Word('1')})
        input.Key(key);
    EXPECT_TRUE(WaitUntil([&] { return password->GetText() == u"k1"; }, 20000)) << WideToUtf8(password->GetText());
    EXPECT_EQ(password->GetPasswordChar(), u'●');

    input.Click(ScreenPointOf(memo, {150, 100}));
    ASSERT_TRUE(WaitUntil([&] { return memo->Focused(); }, 20000));
    // The added line ended with a break, so the end of the text is the start of an empty line.
    input.Key(VK_END, TShiftState{ssCtrl});
    input.Key('D');
    input.Key(VK_RETURN);
    input.Key('E');
    ASSERT_TRUE(WaitUntil([&] { return memo->GetLines()->GetCount() == 3; }, 20000)) << WideToUtf8(memo->GetText());
    EXPECT_EQ(memo->GetLines()->Get(0), u"Комора");
    EXPECT_EQ(memo->GetLines()->Get(1), u"d");
    EXPECT_EQ(memo->GetLines()->Get(2), u"e");
}

// A kit combo box worked on the real keyboard: typing into the edit part completes from the items and
// selects the completed rest; in a list-only combo two keys typed one after the other find the item with
// that two-letter prefix; Return on a dropped list only closes it.
TEST(UktCombosOnScreen, TypingCompletesInTheEditPartAndSearchesInTheList)
{
    if (!RealScreenPresent())
        GTEST_SKIP() << "no virtual X screen";
    auto form = std::make_unique<TForm>(nullptr);
    form->SetBounds(40, 40, 360, 200);
    auto* baud = new TUktComboBox(form.get());
    baud->SetParent(form.get());
    baud->SetBounds(10, 10, 200, 24);
    baud->GetItems()->Add(u"9600");
    baud->GetItems()->Add(u"19200");
    int selects = 0;
    baud->OnSelect = [&](TObject*) { ++selects; };
    auto* chambers = new TUktComboBox(form.get());
    chambers->SetParent(form.get());
    chambers->SetBounds(10, 60, 200, 24);
    chambers->SetStyle(csDropDownList);
    for (const char16_t* item : {u"Sever Ж", u"Sušara", u"Stop Ж"})
        chambers->GetItems()->Add(item);
    form->Show();
    ASSERT_TRUE(WaitUntilExposed(form.get(), 20000));
    TRealInput input;

    input.Click(ScreenPointOf(baud, {60, 12}));
    ASSERT_TRUE(WaitUntil([&] { return baud->Focused(); }, 20000));
    input.Key('1');
    ASSERT_TRUE(WaitUntil([&] { return baud->GetText() == u"19200"; }, 20000)) << WideToUtf8(baud->GetText());
    EXPECT_EQ(baud->GetSelText(), u"9200");
    EXPECT_EQ(baud->GetItemIndex(), 1);
    EXPECT_EQ(selects, 1);
    input.Key('9');
    ASSERT_TRUE(WaitUntil([&] { return baud->GetSelText() == u"200"; }, 20000)) << WideToUtf8(baud->GetSelText());
    EXPECT_EQ(baud->GetText(), u"19200");
    EXPECT_EQ(selects, 1) << "the item did not change";

    input.Key(VK_TAB);
    ASSERT_TRUE(WaitUntil([&] { return chambers->Focused(); }, 20000));
    input.Key('S');
    input.Key('T');
    ASSERT_TRUE(WaitUntil([&] { return chambers->GetItemIndex() == 2; }, 20000)) << chambers->GetItemIndex();
    EXPECT_EQ(chambers->GetText(), u"Stop Ж");
    chambers->SetDroppedDown(true);
    ASSERT_TRUE(WaitUntil([&] { return chambers->GetDroppedDown(); }, 20000));
    input.Key(VK_RETURN);
    EXPECT_TRUE(WaitUntil([&] { return !chambers->GetDroppedDown(); }, 20000)) << "Return left the list open";
    EXPECT_EQ(chambers->GetItemIndex(), 2);
}

// A kit combo box's open list closes on a second click on its button, however quickly it follows.
TEST(UktCombosOnScreen, ASecondClickOnTheButtonClosesTheList)
{
    if (!RealScreenPresent())
        GTEST_SKIP() << "no virtual X screen";
    for (const TComboBoxStyle style : {csDropDown, csDropDownList}) {
        SCOPED_TRACE(style == csDropDown ? "editable" : "list-only");
        auto form = std::make_unique<TForm>(nullptr);
        form->SetBounds(40, 40, 360, 200);
        auto* combo = new TUktComboBox(form.get());
        combo->SetParent(form.get());
        combo->SetBounds(10, 10, 200, 24);
        combo->SetStyle(style);
        for (const char16_t* item : {u"Sever Ж", u"Sušara", u"Stop Ж"})
            combo->GetItems()->Add(item);
        form->Show();
        ASSERT_TRUE(WaitUntilExposed(form.get(), 20000));
        TRealInput input;
        const TPoint button = ScreenPointOf(combo, {combo->GetWidth() - 8, 12});
        input.Click(button);
        ASSERT_TRUE(WaitUntil([&] { return combo->GetDroppedDown(); }, 20000));
        ASSERT_TRUE(WaitUntilExposed(combo->GetDropDownList(), 20000));
        input.Click(button);
        ASSERT_TRUE(input.WaitUntilHandled());
        EXPECT_FALSE(combo->GetDroppedDown()) << "the second click left the list open";
    }
}

// A kit list box worked with the real pointer and keys: a click selects the wide item under it, Down moves
// to the next, and in a multi-select list a Ctrl+click adds an item whose wide text and object the
// selection copies to another list.
TEST(UktListBoxesOnScreen, AClickAndDownSelectAndCtrlClickAddsToTheCopiedSelection)
{
    if (!RealScreenPresent())
        GTEST_SKIP() << "no virtual X screen";
    auto form = std::make_unique<TForm>(nullptr);
    form->SetBounds(40, 40, 420, 240);
    auto* list = new TUktListBox(form.get());
    list->SetParent(form.get());
    list->SetBounds(10, 10, 180, 200);
    TObject marks[3];
    const char16_t* texts[] = {u"Комора 1", u"Комора 2", u"Сушара"};
    for (int i = 0; i < 3; ++i)
        list->GetItems()->AddObject(texts[i], &marks[i]);
    int clicks = 0;
    list->OnClick = [&](TObject*) { ++clicks; };
    auto* target = new TUktListBox(form.get());
    target->SetParent(form.get());
    target->SetBounds(220, 10, 180, 200);
    form->Show();
    ASSERT_TRUE(WaitUntilExposed(form.get(), 20000));
    TRealInput input;
    const auto itemPoint = [&](int index) {
        const TRect rect = list->ItemRect(index);
        return ScreenPointOf(list, {rect.Left + 20, (rect.Top + rect.Bottom) / 2});
    };

    input.Click(itemPoint(1));
    ASSERT_TRUE(WaitUntil([&] { return list->GetItemIndex() == 1; }, 20000)) << list->GetItemIndex();
    EXPECT_GE(clicks, 1);
    input.Key(VK_DOWN);
    ASSERT_TRUE(WaitUntil([&] { return list->GetItemIndex() == 2; }, 20000)) << list->GetItemIndex();
    list->CopySelection(target);
    ASSERT_EQ(target->GetItems()->GetCount(), 1);
    EXPECT_EQ(target->GetItems()->Get(0), u"Сушара");
    EXPECT_EQ(target->GetItems()->GetObject(0), &marks[2]);

    target->GetItems()->Clear();
    list->SetMultiSelect(true);
    input.Click(itemPoint(0));
    ASSERT_TRUE(WaitUntil([&] { return list->GetSelected(0) && !list->GetSelected(2); }, 20000));
    input.HoldModifiers(TShiftState{ssCtrl}, true);
    input.Click(itemPoint(2));
    input.HoldModifiers(TShiftState{ssCtrl}, false);
    ASSERT_TRUE(WaitUntil([&] { return list->GetSelected(0) && list->GetSelected(2); }, 20000));
    EXPECT_FALSE(list->GetSelected(1));
    list->CopySelection(target);
    ASSERT_EQ(target->GetItems()->GetCount(), 2);
    EXPECT_EQ(target->GetItems()->Get(0), u"Комора 1");
    EXPECT_EQ(target->GetItems()->Get(1), u"Сушара");
    EXPECT_EQ(target->GetItems()->GetObject(1), &marks[2]);
}

// A click on any row of a kit list box, its rows from the font, chooses the item the screen shows there,
// shows that row chosen, and the list's answers (the item under the point, the item's rectangle) are the
// rows on the screen.
TEST(UktListBoxesOnScreen, EachRowAClickChoosesIsTheRowTheScreenShowsChosen)
{
    if (!RealScreenPresent())
        GTEST_SKIP() << "no virtual X screen";
    auto form = std::make_unique<TForm>(nullptr);
    form->SetBounds(40, 40, 300, 300);
    auto* list = new TUktListBox(form.get());
    list->SetParent(form.get());
    list->SetBounds(10, 10, 200, 240);
    for (int i = 0; i < 30; ++i)
        list->GetItems()->Add(u"Комора " + AnsiToWide(IntToStr(i)));
    form->Show();
    ASSERT_TRUE(WaitUntilExposed(form.get(), 20000));
    TRealInput input;
    const TRect first = list->ItemRect(0);
    const int column = first.Right - 6, height = list->GetClientHeight();
    const int rows = height / first.Height();
    ASSERT_GE(rows, 8);
    const TPoint origin = ScreenPointOf(list, {0, 0});
    for (int row = 0; row < rows; ++row) {
        SCOPED_TRACE(row);
        const int y = row * first.Height() + first.Height() - 3;
        input.Click(ScreenPointOf(list, {column - (row % 2 ? 10 : 50), y}));
        ASSERT_TRUE(input.WaitUntilHandled());
        EXPECT_EQ(list->GetItemIndex(), row);
        EXPECT_EQ(list->ItemAtPos({column, y}, true), row);
        // The rows the screen shows chosen in a column right of every text: the pixels that differ from
        // the background, taken far from the clicked row.
        std::unique_ptr<TBitmap> shot = GrabScreenArea(Bounds(origin.X, origin.Y, list->GetClientWidth(), height));
        const TColor background = PixelOf(shot.get(), column, y < height / 2 ? height - 2 : 1);
        int top = -1, bottom = -1;
        for (int each = 0; each < height; ++each)
            if (PixelOf(shot.get(), column, each) != background) {
                top = top < 0 ? each : top;
                bottom = each + 1;
            }
        const TRect said = list->ItemRect(row);
        EXPECT_EQ(said.Top, top);
        EXPECT_EQ(said.Bottom, bottom);
    }
}

// Alt with the marked letter of a wide label or static text caption focuses its focus control, unless the
// label is disabled or shows no accelerators; of a radio button caption, focuses the radio button.
TEST(UktAcceleratorsOnScreen, LabelsAndStaticTextsFocusTheirControlAndARadioButtonTakesTheFocus)
{
    if (!RealScreenPresent())
        GTEST_SKIP() << "no virtual X screen";
    const int previousCodePage = GetACP();
    SetAnsiCodePage(1252);
    {
        auto form = std::make_unique<TForm>(nullptr);
        form->SetBounds(40, 40, 360, 260);
        const auto makeEdit = [&](int top) {
            auto* edit = new TUktEdit(form.get());
            edit->SetParent(form.get());
            edit->SetBounds(150, top, 150, 24);
            return edit;
        };
        TUktEdit* start = makeEdit(10);
        TUktEdit* user = makeEdit(44);
        TUktEdit* host = makeEdit(78);
        auto* label = new TUktLabel(form.get());
        label->SetParent(form.get());
        label->SetBounds(10, 48, 120, 20);
        label->SetCaption(u"&Lozinka Ж");
        label->SetFocusControl(user);
        auto* staticText = new TUktStaticText(form.get());
        staticText->SetParent(form.get());
        staticText->SetBounds(10, 82, 120, 20);
        staticText->SetCaption(u"&Host пећи");
        staticText->SetFocusControl(host);
        auto* radio = new TUktRadioButton(form.get());
        radio->SetParent(form.get());
        radio->SetBounds(10, 120, 200, 24);
        radio->SetCaption(u"&Nedelja ручно");
        form->Show();
        ASSERT_TRUE(WaitUntilExposed(form.get(), 20000));
        TRealInput input;
        const auto focusStart = [&] {
            input.Click(ScreenPointOf(start, {50, 12}));
            ASSERT_TRUE(WaitUntil([&] { return start->Focused(); }, 20000));
        };

        focusStart();
        input.Key('L', TShiftState{ssAlt});
        EXPECT_TRUE(WaitUntil([&] { return user->Focused(); }, 20000)) << "the label's control is not focused";
        focusStart();
        input.Key('H', TShiftState{ssAlt});
        EXPECT_TRUE(WaitUntil([&] { return host->Focused(); }, 20000)) << "the static text's control is not focused";
        focusStart();
        input.Key('N', TShiftState{ssAlt});
        EXPECT_TRUE(WaitUntil([&] { return radio->Focused(); }, 20000)) << "the radio button is not focused";
        EXPECT_FALSE(radio->GetChecked()) << "an accelerator only moves the focus to a radio button";

        // A disabled label and one without accelerators leave the focus where it is; a mark sent behind
        // the key shows the key was handled.
        label->SetEnabled(false);
        staticText->SetShowAccelChar(false);
        focusStart();
        input.Key('L', TShiftState{ssAlt});
        input.Key('H', TShiftState{ssAlt});
        ASSERT_TRUE(input.WaitUntilHandled());
        EXPECT_TRUE(start->Focused());
        EXPECT_EQ(start->GetText(), u"");
    }
    SetAnsiCodePage(previousCodePage);
}

// A double click on an edit other than the focused one, as a user picks a word in another field: the
// edit takes the focus and the word under the pointer is selected, so typing replaces that word there.
TEST(UktEditsOnScreen, ADoubleClickInAnotherEditFocusesItAndSelectsTheWordThatTypingReplaces)
{
    if (!RealScreenPresent())
        GTEST_SKIP() << "no virtual X screen";
    auto form = std::make_unique<TForm>(nullptr);
    form->SetBounds(40, 40, 360, 160);
    auto* chamber = new TUktEdit(form.get());
    chamber->SetParent(form.get());
    chamber->SetBounds(10, 10, 200, 24);
    chamber->SetText(u"Komora Ж dva");
    auto* user = new TUktEdit(form.get());
    user->SetParent(form.get());
    user->SetBounds(10, 50, 200, 24);
    form->Show();
    ASSERT_TRUE(WaitUntilExposed(form.get(), 20000));
    TRealInput input;
    // The first click of the pair lands in the chamber's edit, whose handler then puts the focus on the
    // user's edit (as a program may); the second click of the pair is the double click.
    int releases = 0;
    chamber->OnMouseUp = [&](TObject*, TMouseButton, TShiftState, int, int) {
        if (releases++ == 0)
            user->SetFocus();
    };
    const TPoint word = ScreenPointOf(chamber, {12, 12});
    input.Click(word);
    input.Click(word);
    ASSERT_TRUE(WaitUntil([&] { return releases == 2; }, 20000));
    ASSERT_TRUE(WaitUntil([&] { return chamber->Focused(); }, 20000)) << "the double-clicked edit has no focus";
    EXPECT_TRUE(WaitUntil([&] { return chamber->GetSelText() == u"Komora"; }, 20000)) << WideToUtf8(chamber->GetSelText());
    input.Key('K');
    EXPECT_TRUE(WaitUntil([&] { return chamber->GetText() == u"k Ж dva"; }, 20000)) << WideToUtf8(chamber->GetText());
    EXPECT_EQ(user->GetText(), u"");
}

// The kit's delete action from the real keyboard: its shortcut removes the character after the caret in
// the focused edit (nothing at the end of the text), and the selection when there is one; a kit button
// linked to the kit's cut action shows the action's wide caption.
TEST(UktStandardActionsOnScreen, TheDeleteActionsShortcutRemovesTheCharacterAfterTheCaretOrTheSelection)
{
    if (!RealScreenPresent())
        GTEST_SKIP() << "no virtual X screen";
    auto form = std::make_unique<TForm>(nullptr);
    form->SetBounds(40, 40, 360, 160);
    auto* edit = new TUktEdit(form.get());
    edit->SetParent(form.get());
    edit->SetBounds(10, 10, 200, 24);
    edit->SetText(u"Пећ1");
    auto* actions = new TActionList(form.get());
    auto* erase = new TUktEditDelete(form.get());
    erase->SetActionList(actions);
    erase->SetCaption(u"Обриши");
    erase->SetShortCut(scCtrl | 'D');
    auto* cut = new TUktEditCut(form.get());
    cut->SetActionList(actions);
    cut->SetCaption(u"Исеци");
    auto* button = new TUktButton(form.get());
    button->SetParent(form.get());
    button->SetBounds(10, 50, 120, 28);
    button->SetAction(cut);
    EXPECT_EQ(button->GetCaption(), u"Исеци");
    form->Show();
    ASSERT_TRUE(WaitUntilExposed(form.get(), 20000));
    TRealInput input;
    input.Click(ScreenPointOf(edit, {150, 12}));
    ASSERT_TRUE(WaitUntil([&] { return edit->Focused(); }, 20000));

    input.Key(VK_HOME);
    input.Key(VK_RIGHT);
    input.Key('D', TShiftState{ssCtrl});
    ASSERT_TRUE(WaitUntil([&] { return edit->GetText() == u"Пћ1"; }, 20000)) << WideToUtf8(edit->GetText());
    input.Key(VK_END);
    input.Key('D', TShiftState{ssCtrl});
    ASSERT_TRUE(input.WaitUntilHandled());
    EXPECT_EQ(edit->GetText(), u"Пћ1") << "at the end of the text there is nothing to delete";
    input.Key(VK_LEFT, TShiftState{ssShift});
    ASSERT_TRUE(WaitUntil([&] { return edit->GetSelText() == u"1"; }, 20000)) << WideToUtf8(edit->GetSelText());
    input.Key('D', TShiftState{ssCtrl});
    EXPECT_TRUE(WaitUntil([&] { return edit->GetText() == u"Пћ"; }, 20000)) << WideToUtf8(edit->GetText());
}

namespace {

// A form with a kit edit and a tool button that runs the kit's delete action on it.
struct TDeleteOnScreen {
    std::unique_ptr<TForm> Form = std::make_unique<TForm>(nullptr);
    TUktEdit* Edit = nullptr;
    TUktToolButton* DeleteButton = nullptr;

    TDeleteOnScreen()
    {
        Form->SetBounds(40, 40, 360, 160);
        auto* bar = new TUktToolBar(Form.get());
        bar->SetParent(Form.get());
        bar->SetShowCaptions(true);
        auto* actions = new TActionList(Form.get());
        auto* erase = new TUktEditDelete(Form.get());
        erase->SetActionList(actions);
        erase->SetCaption(u"Обриши");
        DeleteButton = new TUktToolButton(Form.get());
        DeleteButton->SetParent(bar);
        DeleteButton->SetAction(erase);
        Edit = new TUktEdit(Form.get());
        Edit->SetParent(Form.get());
        Edit->SetBounds(10, 60, 200, 24);
        Form->Show();
    }
};

}  // namespace

TEST(UktStandardActionsOnScreen, TheDeleteActionsToolButtonLeavesAReadOnlyEditAsItIs)
{
    if (!RealScreenPresent())
        GTEST_SKIP() << "no virtual X screen";
    TDeleteOnScreen screen;
    TUktEdit* edit = screen.Edit;
    edit->SetText(u"Пећ 7");
    edit->SetReadOnly(true);
    ASSERT_TRUE(WaitUntilExposed(screen.Form.get(), 20000));
    TRealInput input;
    input.Click(ScreenPointOf(edit, {150, 12}));
    ASSERT_TRUE(WaitUntil([&] { return edit->Focused(); }, 20000));
    input.Key(VK_HOME);
    const TPoint button = ScreenPointOf(screen.DeleteButton, {screen.DeleteButton->GetWidth() / 2, screen.DeleteButton->GetHeight() / 2});
    input.Click(button);
    ASSERT_TRUE(input.WaitUntilHandled());
    EXPECT_EQ(edit->GetText(), u"Пећ 7");
    EXPECT_EQ(edit->GetSelLength(), 0);
    EXPECT_TRUE(edit->Focused()) << "the tool button took the focus from the edit";
    // The same click on an edit that may be written to deletes the first letter.
    edit->SetReadOnly(false);
    input.Click(button);
    EXPECT_TRUE(WaitUntil([&] { return edit->GetText() == u"ећ 7"; }, 20000)) << WideToUtf8(edit->GetText());
}

TEST(UktEditsOnScreen, KeysAndTheDeleteActionStepOverWholeCharacters)
{
    if (!RealScreenPresent())
        GTEST_SKIP() << "no virtual X screen";
    TDeleteOnScreen screen;
    TUktEdit* edit = screen.Edit;
    ASSERT_TRUE(WaitUntilExposed(screen.Form.get(), 20000));
    TRealInput input;
    input.Click(ScreenPointOf(edit, {150, 12}));
    ASSERT_TRUE(WaitUntil([&] { return edit->Focused(); }, 20000));
    const TPoint button = ScreenPointOf(screen.DeleteButton, {screen.DeleteButton->GetWidth() / 2, screen.DeleteButton->GetHeight() / 2});
    constexpr Word ToolButton = 0;   // a click on the delete action's tool button
    const TShiftState none{}, shift{ssShift};
    struct Step {
        Word Key;
        TShiftState Shift;
    };
    struct Case {
        const char16_t* Text;
        std::vector<Step> Steps;   // after Home
        const char16_t* After;
        int SelStart, SelLength;
    } cases[] = {
        {u"a\U0001F525b", {{VK_RIGHT, none}, {ToolButton, none}}, u"ab", 1, 0},
        {u"a\U0001F525b", {{VK_RIGHT, none}, {VK_DELETE, none}}, u"ab", 1, 0},
        {u"a\U0001F525b", {{VK_END, none}, {VK_LEFT, none}, {VK_BACK, none}}, u"ab", 1, 0},
        {u"a\U0001F525b", {{VK_RIGHT, none}, {VK_RIGHT, none}}, u"a\U0001F525b", 3, 0},
        {u"a\U0001F525b", {{VK_END, none}, {VK_LEFT, none}, {VK_LEFT, none}}, u"a\U0001F525b", 1, 0},
        {u"a\U0001F525b", {{VK_RIGHT, shift}, {VK_RIGHT, shift}}, u"a\U0001F525b", 0, 3},
        {u"a\U0001F525b", {{VK_END, none}, {VK_LEFT, shift}, {VK_LEFT, shift}}, u"a\U0001F525b", 1, 3},
        {u"e\u0301x", {{VK_DELETE, none}}, u"x", 0, 0},
        {u"e\u0301x", {{ToolButton, none}}, u"x", 0, 0},
        {u"xe\u0301", {{VK_END, none}, {VK_BACK, none}}, u"x", 1, 0},
        {u"e\u0301x", {{VK_RIGHT, shift}}, u"e\u0301x", 0, 2},
        {u"Пећ", {{VK_RIGHT, none}, {ToolButton, none}}, u"Пћ", 1, 0},
        {u"Пећ", {{VK_END, none}, {VK_BACK, none}}, u"Пе", 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(WideToUtf8(c.Text));
        edit->SetText(c.Text);
        input.Key(VK_HOME);
        for (const Step& step : c.Steps) {
            if (step.Key == ToolButton)
                input.Click(button);
            else
                input.Key(step.Key, step.Shift);
        }
        ASSERT_TRUE(input.WaitUntilHandled());
        EXPECT_EQ(WideToUtf8(edit->GetText()), WideToUtf8(c.After));
        EXPECT_EQ(edit->GetSelStart(), c.SelStart);
        EXPECT_EQ(edit->GetSelLength(), c.SelLength);
        TShownEdit shown;
        ASSERT_TRUE(ShownEditOf(edit, shown));
        EXPECT_EQ(WideToUtf8(shown.Text), WideToUtf8(edit->GetText())) << "the edit shows another text";
        EXPECT_EQ(std::min(shown.Anchor, shown.Caret), edit->GetSelStart());
        EXPECT_EQ(std::abs(shown.Caret - shown.Anchor), edit->GetSelLength());
    }
}

namespace {

// Every road that changes an edit's text, taken on a read-only one (framework and kit kinds): the keys,
// the edit actions from tool buttons, the clipboard and undo messages and methods. None changes the text.
// The program's own replacements (EM_REPLACESEL, SelText, the text itself) write into it, as the system's
// edit lets them. A disabled one takes no click and no key.
template <class TKind>
void SweepReadOnly(const char* kind)
{
    SCOPED_TRACE(kind);
    auto form = std::make_unique<TForm>(nullptr);
    form->SetBounds(40, 40, 420, 260);
    auto* bar = new TUktToolBar(form.get());
    bar->SetParent(form.get());
    bar->SetShowCaptions(true);
    auto* actions = new TActionList(form.get());
    std::vector<std::pair<const char*, TUktToolButton*>> buttons;
    const auto addAction = [&](const char* name, TCustomAction* action) {
        action->SetActionList(actions);
        action->SetCaption(name);
        auto* button = new TUktToolButton(form.get());
        button->SetParent(bar);
        button->SetAction(action);
        buttons.push_back({name, button});
    };
    addAction("kd", new TUktEditDelete(form.get()));
    addAction("kx", new TUktEditCut(form.get()));
    addAction("kv", new TUktEditPaste(form.get()));
    addAction("kz", new TUktEditUndo(form.get()));
    addAction("fd", new TEditDelete(form.get()));
    addAction("fx", new TEditCut(form.get()));
    auto* edit = new TKind(form.get());
    edit->SetParent(form.get());
    edit->SetBounds(10, 60, 260, 120);
    auto* other = new TUktEdit(form.get());
    other->SetParent(form.get());
    other->SetBounds(10, 200, 100, 24);
    form->Show();
    ASSERT_TRUE(WaitUntilExposed(form.get(), 20000));
    TRealInput input;
    const WideString text = u"Пећ 7 a\U0001F525b";
    // Each road starts from a read-only edit with a selection, something to undo and text to paste.
    const auto reset = [&] {
        edit->SetReadOnly(false);
        edit->SetWideText(u"Пећ 7 a\U0001F525");
        edit->SetSelStart(static_cast<int>(text.size()) - 1);
        edit->SetSelTextW(u"b");
        edit->SetReadOnly(true);
        edit->SetSelStart(1);
        edit->SetSelLength(2);
        UktClipboard()->SetAsWideText(u"X");
    };
    input.Click(ScreenPointOf(edit, {200, 10}));
    ASSERT_TRUE(WaitUntil([&] { return edit->Focused(); }, 20000));
    const std::pair<Word, TShiftState> keys[] = {
        {VK_DELETE, {}}, {VK_BACK, {}}, {'Q', {}}, {VK_RETURN, {}}, {VK_DELETE, {ssShift}}, {'X', {ssCtrl}},
        {'V', {ssCtrl}}, {VK_INSERT, {ssShift}}, {'Z', {ssCtrl}},
    };
    for (const auto& [key, shift] : keys) {
        SCOPED_TRACE("key " + std::to_string(key));
        reset();
        input.Key(key, shift);
        ASSERT_TRUE(input.WaitUntilHandled());
        EXPECT_EQ(WideToUtf8(edit->GetWideText()), WideToUtf8(text));
    }
    for (const auto& [name, button] : buttons) {
        SCOPED_TRACE(std::string("action ") + name);
        reset();
        input.Click(ScreenPointOf(button, {button->GetWidth() / 2, button->GetHeight() / 2}));
        ASSERT_TRUE(input.WaitUntilHandled());
        EXPECT_EQ(WideToUtf8(edit->GetWideText()), WideToUtf8(text));
        EXPECT_TRUE(edit->Focused());
    }
    const std::pair<const char*, std::function<void()>> programs[] = {
        {"WM_CLEAR", [&] { edit->Perform(WM_CLEAR); }}, {"WM_CUT", [&] { edit->Perform(WM_CUT); }},
        {"WM_PASTE", [&] { edit->Perform(WM_PASTE); }}, {"WM_UNDO", [&] { edit->Perform(WM_UNDO); }},
        {"EM_UNDO", [&] { edit->Perform(EM_UNDO); }}, {"ClearSelection", [&] { edit->ClearSelection(); }},
        {"CutToClipboard", [&] { edit->CutToClipboard(); }}, {"PasteFromClipboard", [&] { edit->PasteFromClipboard(); }},
        {"Undo", [&] { edit->Undo(); }},
    };
    for (const auto& [name, run] : programs) {
        SCOPED_TRACE(name);
        reset();
        run();
        EXPECT_EQ(WideToUtf8(edit->GetWideText()), WideToUtf8(text));
    }
    reset();
    EXPECT_EQ(edit->Perform(EM_CANUNDO), 1);
    EXPECT_EQ(edit->Perform(EM_UNDO), 0) << "a read-only edit reports that it took nothing back";
    // What the program writes goes in.
    edit->Perform(EM_REPLACESEL, 0, reinterpret_cast<LPARAM>("\xD0\x96"));
    EXPECT_EQ(WideToUtf8(edit->GetWideText()), WideToUtf8(u"ПЖ 7 a\U0001F525b"));
    edit->SetSelTextW(u"ж");
    EXPECT_EQ(WideToUtf8(edit->GetWideText()), WideToUtf8(u"ПЖж 7 a\U0001F525b"));

    reset();
    edit->SetReadOnly(false);
    edit->SetEnabled(false);
    other->SetFocus();
    input.Click(ScreenPointOf(edit, {200, 10}));
    input.Key('Q');
    input.Key(VK_DELETE);
    ASSERT_TRUE(input.WaitUntilHandled());
    EXPECT_FALSE(edit->Focused());
    EXPECT_EQ(WideToUtf8(edit->GetWideText()), WideToUtf8(text));
}

}  // namespace

TEST(UktEditsOnScreen, NoRoadOfAPersonChangesAReadOnlyOrADisabledEdit)
{
    if (!RealScreenPresent())
        GTEST_SKIP() << "no virtual X screen";
    SweepReadOnly<TEdit>("framework edit");
    SweepReadOnly<TMemo>("framework memo");
    SweepReadOnly<TRichEdit>("framework rich edit");
    SweepReadOnly<TUktEdit>("kit edit");
    SweepReadOnly<TUktMemo>("kit memo");
    SweepReadOnly<TUktRichEdit>("kit rich edit");
}

// A virtual kit list box shows the wide texts of its OnData on the screen, under an 8-bit code page that
// has no Cyrillic: the same pixels as a framework list box with those texts under UTF-8.
TEST(UktListBoxesOnScreen, AVirtualListShowsTheWideTextsOfItsDataEvent)
{
    if (!RealScreenPresent())
        GTEST_SKIP() << "no virtual X screen";
    const int previousCodePage = GetACP();
    const auto text = [](int index) { return WideString(u"Ред ") + WideString(1, static_cast<WideChar>(u'0' + index)); };
    std::unique_ptr<TBitmap> expected;
    {
        SetAnsiCodePage(65001);
        TForm plain(nullptr);
        plain.SetBounds(40, 40, 240, 200);
        auto* list = new TListBox(&plain);
        list->SetParent(&plain);
        list->SetBounds(10, 10, 200, 160);
        for (int i = 0; i < 5; ++i)
            list->GetItems()->Add(WideToUtf8(text(i)));
        plain.Show();
        expected = GrabFromScreen(&plain, 20000);
    }
    SetAnsiCodePage(1252);
    {
        TForm form(nullptr);
        form.SetBounds(40, 40, 240, 200);
        auto* list = new TUktListBox(&form);
        list->SetParent(&form);
        list->SetBounds(10, 10, 200, 160);
        list->SetStyle(lbVirtual);
        list->SetOnData([&](TWinControl*, int index, WideString& data) { data = text(index); });
        list->SetCount(5);
        form.Show();
        std::unique_ptr<TBitmap> shown = GrabFromScreen(&form, 20000);
        ASSERT_EQ(shown->GetWidth(), expected->GetWidth());
        ASSERT_EQ(shown->GetHeight(), expected->GetHeight());
        int differing = 0;
        for (int y = 0; y < shown->GetHeight(); ++y)
            for (int x = 0; x < shown->GetWidth(); ++x)
                differing += PixelOf(shown.get(), x, y) != PixelOf(expected.get(), x, y);
        EXPECT_EQ(differing, 0) << "the list on the screen does not show the wide texts";
    }
    SetAnsiCodePage(previousCodePage);
}
