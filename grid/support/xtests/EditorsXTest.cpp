// The grid's editor controls in a real window, used with the real pointer and keyboard: the flat
// combo's button and list, the edit's embedded button and F4, and a held spin button on the test clock.
#include "grid/support/Gxobj.h"
#include "grid/support/Sgcombo.h"
#include "grid/support/Sgedit.h"
#include "grid/support/Sgspin.h"

#include "framework/controls/Forms.h"
#include "framework/controls/Menus.h"
#include "framework/system/TestClock.h"
#include "framework/testing/RealInput.h"
#include "framework/testing/TestKit.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Limit handed to every wait here. Real input travels through the screen and arrives later, so the
// tests wait for its effect before checking, and the limit counts only when that effect stays
// away.
constexpr Cardinal Patience = 20000;

// The form comes back placed but not shown: each test first adds its controls and then calls Show
// itself. The caller owns the form, and the tests delete none of the controls they give it.
std::unique_ptr<TForm> ShownForm()
{
    auto form = std::make_unique<TForm>(nullptr);
    form->SetBounds(40, 40, 360, 240);
    return form;
}

}  // namespace

TEST(EditorsOnScreen, FlatComboOpensOnItsButtonPicksAnItemAndCompletesTypedText)
{
    // Real pointer and key input needs a screen, so without one the test is skipped instead of
    // failing.
    if (!RealScreenPresent())
        GTEST_SKIP() << "no virtual X screen";
    auto form = ShownForm();
    auto* combo = new TSGComboBox(form.get());
    combo->SetParent(form.get());
    combo->SetBounds(20, 20, 180, 21);
    for (const char* each : {"Bukva", "Hrast", "Jasen", "Javor"})
        combo->Items()->Add(each);
    form->Show();
    ASSERT_TRUE(WaitUntilExposed(form.get(), Patience));
    TRealInput input;
    // Half a button's width in from the right edge of the client area is the middle of the
    // drop-down button.
    const TPoint button = ScreenPointOf(combo, {combo->GetClientWidth() - combo->GetButtonWidth() / 2, combo->GetHeight() / 2});
    input.Click(button);
    ASSERT_TRUE(WaitUntil([&] { return combo->GetDroppedDown(); }, Patience)) << "the button did not open the list";
    // The list is a window of its own and may appear after GetDroppedDown turns true, so it is
    // waited for separately.
    ASSERT_TRUE(WaitUntilExposed(combo->GetDropDownList(), Patience));
    const int h = combo->GetItemHeight();
    // The list starts one pixel below the combo, and row 1 is hit in its middle. With a height of
    // 21 and rows of 16 that is 21 + 1 + 16 + 8 = 46, which picks the second item.
    input.Click(ScreenPointOf(combo, {40, combo->GetHeight() + 1 + 1 * h + h / 2}));
    ASSERT_TRUE(WaitUntil([&] { return !combo->GetDroppedDown(); }, Patience));
    EXPECT_EQ(combo->GetText(), "Hrast");

    // A click on the text places the caret without opening; typed letters complete from the items.
    input.Click(ScreenPointOf(combo, {60, combo->GetHeight() / 2}));
    ASSERT_TRUE(WaitUntil([&] { return combo->Focused(); }, Patience));
    EXPECT_FALSE(combo->GetDroppedDown());
    input.Key(VK_END);
    for (int i = 0; i < 5; ++i)
        input.Key(VK_BACK);
    input.Key('J');
    input.Key('A');
    input.Key('V');
    // "Jasen" also starts with "ja", so only the v settles on "Javor". The typed letters keep
    // their lower case and the completion adds just the missing "or".
    ASSERT_TRUE(WaitUntil([&] { return combo->GetText() == "jav" + AnsiString("or"); }, Patience)) << combo->GetText();
    input.Key(VK_F4);
    ASSERT_TRUE(WaitUntil([&] { return combo->GetDroppedDown(); }, Patience));
    input.Key(VK_ESCAPE);
    ASSERT_TRUE(WaitUntil([&] { return !combo->GetDroppedDown(); }, Patience));
}

TEST(EditorsOnScreen, EmbeddedButtonAndF4FireOnClickBtn)
{
    if (!RealScreenPresent())
        GTEST_SKIP() << "no virtual X screen";
    auto form = ShownForm();
    auto* edit = new TSgEditBtn(form.get());
    edit->SetParent(form.get());
    edit->SetBounds(20, 20, 160, 22);
    // The senders are kept in order because the button and F4 fire the same event: the button's
    // click names the button, F4 names the edit.
    std::vector<TObject*> senders;
    edit->OnClickBtn = [&](TObject* sender) { senders.push_back(sender); };
    form->Show();
    ASSERT_TRUE(WaitUntilExposed(form.get(), Patience));
    TRealInput input;
    TSgEditButton* button = edit->GetButton();
    input.Click(ScreenPointOf(button, {button->GetWidth() / 2, button->GetHeight() / 2}));
    ASSERT_TRUE(WaitUntil([&] { return senders.size() == 1; }, Patience)) << "the button's click did not arrive";
    EXPECT_EQ(senders[0], button);
    ASSERT_TRUE(WaitUntil([&] { return edit->Focused(); }, Patience));
    int keyDowns = 0;
    edit->OnKeyDown = [&](TObject*, Word& key, TShiftState) { keyDowns += key == VK_F4; };
    input.Key(VK_F4);
    // At least two, not exactly two: an F4 handled twice must not stall the wait, and the exact
    // count is checked at the end.
    ASSERT_TRUE(WaitUntil([&] { return senders.size() >= 2; }, Patience));
    EXPECT_EQ(senders[1], edit);
    // The text starts as "0", so the digit makes "07". Its arrival also shows that the F4 sent
    // before it has been dealt with, which makes the counts below final.
    input.Key(VK_END);
    input.Key('7');
    ASSERT_TRUE(WaitUntil([&] { return edit->GetText() == "07"; }, Patience)) << edit->GetText();
    // F4 arrived once: a key the edit's own window leaves is not handed on a second time.
    EXPECT_EQ(keyDowns, 1);
    EXPECT_EQ(senders.size(), 2u);
}

TEST(EditorsOnScreen, HeldSpinButtonRepeatsOnTheTestClock)
{
    if (!RealScreenPresent())
        GTEST_SKIP() << "no virtual X screen";
    // The test clock stands before any control is made, so the button's repeats follow
    // AdvanceClock and not the time the test really takes.
    TTestClock clock;
    auto form = ShownForm();
    auto* spin = new TSgSpinEdit(form.get());
    spin->SetParent(form.get());
    spin->SetBounds(20, 20, 120, 22);
    form->Show();
    ASSERT_TRUE(WaitUntilExposed(form.get(), Patience));
    TRealInput input;
    TGxTimerSpeedButton* up = spin->GetButton()->GetUpButton();
    input.MoveTo(ScreenPointOf(up, {up->GetWidth() / 2, up->GetHeight() / 2}));
    input.Press();
    // The press must have arrived before the clock moves, or the time would pass with no repeat
    // running.
    ASSERT_TRUE(WaitUntil([&] { return up->GetState() == bsDown; }, Patience)) << "the press did not reach the button";
    // The first 400 bring one repeat, from 0 to 1, and the next 200 bring two more, to 3: the wait
    // before the first repeat is longer than the pause between later ones.
    AdvanceClock(400);
    EXPECT_EQ(spin->GetText(), "1");
    AdvanceClock(200);
    EXPECT_EQ(spin->GetText(), "3");
    input.Release();
    // Letting go counts as the button's click and adds a last step, from 3 to 4.
    ASSERT_TRUE(WaitUntil([&] { return spin->GetText() == "4"; }, Patience)) << spin->GetText();
    EXPECT_TRUE(spin->Focused());
    input.Key(VK_DOWN);
    ASSERT_TRUE(WaitUntil([&] { return spin->GetText() == "3"; }, Patience)) << spin->GetText();
}

TEST(EditorsOnScreen, EmbeddedButtonIgnoresTheRightButtonAndTheEditorOffKeepsTheText)
{
    if (!RealScreenPresent())
        GTEST_SKIP() << "no virtual X screen";
    auto form = ShownForm();
    auto* edit = new TSgEditBtn(form.get());
    edit->SetParent(form.get());
    edit->SetBounds(20, 20, 160, 22);
    auto* other = new TEdit(form.get());
    other->SetParent(form.get());
    other->SetBounds(20, 60, 160, 22);
    other->SetText("45");
    int clicks = 0;
    edit->OnClickBtn = [&](TObject*) { ++clicks; };
    form->Show();
    ASSERT_TRUE(WaitUntilExposed(form.get(), Patience));
    TRealInput input;
    TSgEditButton* button = edit->GetButton();
    const TPoint onButton = ScreenPointOf(button, {button->GetWidth() / 2, button->GetHeight() / 2});
    input.Click(onButton, mbRight);
    // The left click on the text follows the right click, so once the edit has the focus the right
    // click has been handled and a count of 0 means something.
    input.Click(ScreenPointOf(edit, {20, edit->GetHeight() / 2}));
    ASSERT_TRUE(WaitUntil([&] { return edit->Focused(); }, Patience));
    EXPECT_EQ(clicks, 0) << "a right click on the button fired OnClickBtn";

    // With the editor off, typed text, a paste and a cut from the keyboard change nothing; the button
    // and F4 still fire.
    edit->SetEditorEnabled(false);
    other->SelectAll();
    other->CopyToClipboard();
    input.Key(VK_END);
    input.Key('9');
    input.Key('V', TShiftState{ssCtrl});
    // Home and Shift+End select the text; without a selection the cut would have nothing to take
    // and prove nothing.
    input.Key(VK_HOME);
    input.Key(VK_END, TShiftState{ssShift});
    input.Key('X', TShiftState{ssCtrl});
    input.Key(VK_BACK);
    // F4 is the last key sent, so when its click is counted the keys before it have been handled
    // and the text can be checked.
    input.Key(VK_F4);
    ASSERT_TRUE(WaitUntil([&] { return clicks == 1; }, Patience)) << "F4 did not fire with the editor off";
    input.Click(onButton);
    ASSERT_TRUE(WaitUntil([&] { return clicks == 2; }, Patience)) << "the button did not fire with the editor off";
    EXPECT_EQ(edit->GetText(), "0");

    // Turned on again, the same keys edit the text.
    edit->SetEditorEnabled(true);
    input.Key(VK_END);
    input.Key('9');
    input.Key('V', TShiftState{ssCtrl});
    // "0", the typed "9" and the pasted "45" make "0945". The clipboard still holds "45", so the
    // cut made while the editor was off did not replace it.
    ASSERT_TRUE(WaitUntil([&] { return edit->GetText() == "0945"; }, Patience)) << edit->GetText();
}

TEST(EditorsOnScreen, UnitEditsButtonPopsItsUnitsUpAndAClickedUnitShows)
{
    if (!RealScreenPresent())
        GTEST_SKIP() << "no virtual X screen";
    auto form = ShownForm();
    auto* edit = new TSgUnitEditBtn(form.get());
    edit->SetParent(form.get());
    edit->SetBounds(20, 20, 160, 22);
    for (const char* unit : {"mm", "cm", "m"})
        edit->GetUnits()->Add(unit);
    int clicks = 0;
    edit->OnClickBtn = [&](TObject*) { ++clicks; };
    form->Show();
    ASSERT_TRUE(WaitUntilExposed(form.get(), Patience));
    TRealInput input;
    TSgEditButton* button = edit->GetButton();
    input.Click(ScreenPointOf(button, {button->GetWidth() / 2, button->GetHeight() / 2}));
    ASSERT_TRUE(WaitUntil([&] { return OpenNativeMenuEntries().size() == 3; }, Patience))
        << "the button opened no menu of the units";
    const std::vector<TNativeMenuEntry> entries = OpenNativeMenuEntries();
    EXPECT_EQ(entries[2].Text, u"m");
    // The menu is expected under the edit, its left side 15 pixels in from the client area's right
    // edge. The 8 pixels of tolerance leave room for a frame around the entries.
    const TPoint corner = ScreenPointOf(edit, {edit->GetClientWidth() - 15, edit->GetClientHeight()});
    EXPECT_NEAR(entries[0].Bounds.Left, corner.X, 8);
    EXPECT_NEAR(entries[0].Bounds.Top, corner.Y, 8);
    const TRect third = entries[2].Bounds;
    input.Click({(third.Left + third.Right) / 2, (third.Top + third.Bottom) / 2});
    ASSERT_TRUE(WaitUntil([&] { return edit->GetUnitID() == "m"; }, Patience)) << "the clicked unit was not taken";
    EXPECT_TRUE(WaitUntil([&] { return OpenNativeMenuEntries().empty(); }, Patience));
    // Here the button opens the menu instead of firing OnClickBtn, so the count stays at 0 to the
    // end.
    EXPECT_EQ(clicks, 0);

    // Typed digits go into the edit, right-aligned before the unit.
    input.Click(ScreenPointOf(edit, {10, edit->GetHeight() / 2}));
    ASSERT_TRUE(WaitUntil([&] { return edit->Focused(); }, Patience));
    input.Key(VK_END);
    input.Key('5');
    ASSERT_TRUE(WaitUntil([&] { return edit->GetText() == "05"; }, Patience)) << edit->GetText();
    EXPECT_EQ(edit->GetUnitID(), "m");

    // Without units the button opens an empty menu, which Escape closes; the unit stays.
    edit->GetUnits()->Clear();
    input.Click(ScreenPointOf(button, {button->GetWidth() / 2 - 1, button->GetHeight() / 2 + 1}));
    // An empty menu lists no entries, just like a closed one, so the menu itself is asked whether
    // it is open, after a check that it exists.
    ASSERT_TRUE(WaitUntil([&] { return edit->GetUnitsMenu() && edit->GetUnitsMenu()->IsOpen(); }, Patience))
        << "no menu opened without units";
    EXPECT_TRUE(OpenNativeMenuEntries().empty());
    input.Key(VK_ESCAPE);
    ASSERT_TRUE(WaitUntil([&] { return !edit->GetUnitsMenu()->IsOpen(); }, Patience));
    EXPECT_EQ(edit->GetUnitID(), "m");
    EXPECT_EQ(edit->GetText(), "05");
    EXPECT_EQ(clicks, 0);
}

TEST(ThemedButtonOnScreen, PressedReleasedHoveredAndItsAccelerator)
{
    if (!RealScreenPresent())
        GTEST_SKIP() << "no virtual X screen";
    auto form = ShownForm();
    auto* edit = new TEdit(form.get());
    edit->SetParent(form.get());
    edit->SetBounds(20, 100, 120, 22);
    auto* button = new TRudIvizButton(form.get());
    button->SetParent(form.get());
    button->SetBounds(20, 20, 80, 26);
    button->SetCaption("&Find");
    int clicks = 0;
    int enters = 0;
    button->OnClick = [&](TObject*) { ++clicks; };
    button->OnMouseEnter = [&](TObject*) { ++enters; };
    form->Show();
    ASSERT_TRUE(WaitUntilExposed(form.get(), Patience));
    TRealInput input;
    const TPoint centre = ScreenPointOf(button, {40, 13});
    // Row 70 is 44 pixels below the 26-pixel button and still 10 above the edit: the point lies on
    // bare form.
    const TPoint away = ScreenPointOf(button, {40, 70});

    // The pointer over the button makes it hot; off it, it is not.
    input.MoveTo(away);
    // The pointer was moved off first so that this is a real entry, even if it had been resting
    // over the button.
    input.MoveTo(centre);
    ASSERT_TRUE(WaitUntil([&] { return button->GetHot(); }, Patience)) << "the pointer over it left it cold";
    EXPECT_GE(enters, 1);
    input.MoveTo(away);
    ASSERT_TRUE(WaitUntil([&] { return !button->GetHot(); }, Patience)) << "the pointer off it left it hot";

    // Pressed on it, it is down; dragged off it is up again and released there it does not click.
    input.MoveTo(centre);
    input.Press();
    ASSERT_TRUE(WaitUntil([&] { return button->GetState() == bsDown; }, Patience));
    input.MoveTo(away);
    ASSERT_TRUE(WaitUntil([&] { return button->GetState() == bsUp; }, Patience));
    input.Release();
    // A click released on it clicks once.
    input.Click(centre);
    // Waiting for at least one click and then comparing with 1 catches a click from the release
    // outside: it would make the count 2.
    ASSERT_TRUE(WaitUntil([&] { return clicks >= 1; }, Patience)) << "the click did not arrive";
    ASSERT_TRUE(WaitUntil([&] { return button->GetState() == bsUp; }, Patience));
    EXPECT_EQ(clicks, 1) << "a press released off the button clicked";
    EXPECT_TRUE(WaitUntil([&] { return button->GetHot(); }, Patience)) << "the pointer still on it after the click left it cold";

    // Its caption's accelerator clicks it from the keyboard while another control has the focus.
    input.Click(ScreenPointOf(edit, {10, 11}));
    ASSERT_TRUE(WaitUntil([&] { return edit->Focused(); }, Patience));
    input.Key('F', TShiftState{ssAlt});
    ASSERT_TRUE(WaitUntil([&] { return clicks == 2; }, Patience)) << "Alt+F did not click the button";
    EXPECT_EQ(edit->GetText(), "") << "the accelerator went into the edit as text";
}

TEST(ThemedButtonOnScreen, CheckStyleTogglesAndTheDropDownPartOpensItsMenu)
{
    if (!RealScreenPresent())
        GTEST_SKIP() << "no virtual X screen";
    auto form = ShownForm();
    auto* check = new TRudIvizButton(form.get());
    check->SetParent(form.get());
    check->SetBounds(20, 20, 60, 26);
    check->SetStyle(tasCheck);
    auto* drop = new TRudIvizButton(form.get());
    drop->SetParent(form.get());
    drop->SetBounds(120, 20, 80, 26);
    drop->SetDropDownButton(true);
    auto* menu = new TPopupMenu(form.get());
    auto* entry = new TMenuItem(menu);
    entry->SetCaption("Entry");
    menu->Items()->Add(entry);
    drop->SetDropDownMenu(menu);
    int checkClicks = 0, dropClicks = 0, dropDowns = 0;
    check->OnClick = [&](TObject*) { ++checkClicks; };
    drop->OnClick = [&](TObject*) { ++dropClicks; };
    drop->OnDropDown = [&](TObject*) { ++dropDowns; };
    form->Show();
    ASSERT_TRUE(WaitUntilExposed(form.get(), Patience));
    TRealInput input;

    input.Click(ScreenPointOf(check, {30, 13}));
    ASSERT_TRUE(WaitUntil([&] { return checkClicks == 1; }, Patience));
    EXPECT_TRUE(check->GetDown());
    // Both clicks fall on the same point, so the second may arrive as a double click; it has to
    // count and toggle the button back all the same.
    input.Click(ScreenPointOf(check, {30, 13}));
    ASSERT_TRUE(WaitUntil([&] { return checkClicks == 2; }, Patience));
    EXPECT_FALSE(check->GetDown());

    // The arrow part opens the menu below the button and does not click it; the rest clicks.
    input.Click(ScreenPointOf(drop, {drop->GetWidth() - 5, 13}));
    ASSERT_TRUE(WaitUntil([&] { return OpenNativeMenuEntries().size() == 1; }, Patience)) << "no menu opened";
    EXPECT_EQ(dropDowns, 1);
    const TPoint below = ScreenPointOf(drop, {0, drop->GetHeight()});
    EXPECT_NEAR(OpenNativeMenuEntries()[0].Bounds.Left, below.X, 8);
    EXPECT_NEAR(OpenNativeMenuEntries()[0].Bounds.Top, below.Y, 8);
    // The menu has to be closed before the next click, or that click could go to the menu instead
    // of the button's face.
    input.Key(VK_ESCAPE);
    ASSERT_TRUE(WaitUntil([&] { return OpenNativeMenuEntries().empty(); }, Patience));
    input.Click(ScreenPointOf(drop, {20, 13}));
    ASSERT_TRUE(WaitUntil([&] { return dropClicks == 1; }, Patience)) << "the face did not click";
    EXPECT_EQ(dropDowns, 1);
    EXPECT_EQ(dropClicks, 1);
}

TEST(EditorsOnScreen, EmbeddedButtonEditSelectsAllWhenTabbedIntoNotWhenClicked)
{
    if (!RealScreenPresent())
        GTEST_SKIP() << "no virtual X screen";
    auto form = ShownForm();
    auto* first = new TEdit(form.get());
    first->SetParent(form.get());
    first->SetBounds(20, 20, 160, 22);
    auto* edit = new TSgEditBtn(form.get());
    edit->SetParent(form.get());
    edit->SetBounds(20, 60, 160, 22);
    edit->SetText("12345");
    form->Show();
    ASSERT_TRUE(WaitUntilExposed(form.get(), Patience));
    TRealInput input;
    // The focus is put on the first edit by the program: a click there could make a double click
    // with the click a test before made at the same place.
    first->SetFocus();
    ASSERT_TRUE(WaitUntil([&] { return first->Focused(); }, Patience));
    // Tab moves on in the order the controls were made, from the first edit to this one; all five
    // characters are then selected.
    input.Key(VK_TAB);
    ASSERT_TRUE(WaitUntil([&] { return edit->Focused(); }, Patience)) << "Tab did not reach the edit";
    EXPECT_EQ(edit->GetSelStart(), 0);
    EXPECT_EQ(edit->GetSelLength(), 5);

    // The edit has to lose the focus first: only then is the click what brings the focus back, and
    // the caret it sets must leave nothing selected.
    first->SetFocus();
    ASSERT_TRUE(WaitUntil([&] { return first->Focused(); }, Patience));
    input.Click(ScreenPointOf(edit, {37, edit->GetHeight() / 2}));
    ASSERT_TRUE(WaitUntil([&] { return edit->Focused(); }, Patience));
    EXPECT_EQ(edit->GetSelLength(), 0) << "a click into the edit selected its whole text";
}

TEST(ThemedButtonOnScreen, ADoubleClickOnAGroupButtonThatIsDownTellsOnDblClick)
{
    if (!RealScreenPresent())
        GTEST_SKIP() << "no virtual X screen";
    auto form = ShownForm();
    auto* button = new TRudIvizButton(form.get());
    button->SetParent(form.get());
    button->SetBounds(150, 150, 60, 26);
    button->SetGroupIndex(1);
    // The group has just this button. With all allowed up, a click on it while it is down lets it
    // up again, which the last check relies on.
    button->SetAllowAllUp(true);
    int clicks = 0, doubleClicks = 0;
    button->OnClick = [&](TObject*) { ++clicks; };
    button->OnDblClick = [&](TObject*) { ++doubleClicks; };
    form->Show();
    ASSERT_TRUE(WaitUntilExposed(form.get(), Patience));
    TRealInput input;
    // The press of the second click of the pair is the double click: the button, down after the first,
    // tells OnDblClick, and the release lets it up again.
    const TPoint centre = ScreenPointOf(button, {23, 11});
    input.Click(centre);
    input.Click(centre);
    // Each click of the pair tells OnClick, so the count reaches two, and the double click comes
    // on top of them instead of replacing one.
    ASSERT_TRUE(WaitUntil([&] { return clicks == 2; }, Patience)) << clicks;
    EXPECT_EQ(doubleClicks, 1);
    EXPECT_FALSE(button->GetDown());
}
