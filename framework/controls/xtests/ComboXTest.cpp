// A combo box in a real window, opened and used with the real pointer.
#include "framework/controls/Forms.h"
#include "framework/controls/StdCtrls.h"
#include "framework/testing/RealInput.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// A form with one combo box of four items and counters for its OnChange and OnClick, built afresh
// for each case so the counts start at zero. The tests open the list with a real click or F4, wait
// until its window is exposed, then pick, dismiss or close it. Input is asynchronous, so each step
// waits for its effect or for the input to be handled before the state is read. Item positions are
// computed from the combo's own size, not asked of the list.
struct TComboFixture {
    std::unique_ptr<TForm> Form = std::make_unique<TForm>(nullptr);
    TComboBox* Combo = nullptr;
    int Changes = 0, Clicks = 0;

    explicit TComboFixture(TComboBoxStyle style)
    {
        Form->SetBounds(40, 40, 320, 240);
        Combo = new TComboBox(Form.get());
        Combo->SetParent(Form.get());
        Combo->SetBounds(20, 20, 180, 24);
        Combo->SetStyle(style);
        for (const char* each : {"Bukva / Буква", "Hrast / Храст", "Jasen / Јасен", "Javor / Јавор"})
            Combo->Items()->Add(each);
        Combo->OnChange = [this](TObject*) { ++Changes; };
        Combo->OnClick = [this](TObject*) { ++Clicks; };
        Form->Show();
    }

    // The middle of an item of the dropped-down list, on the screen.
    TPoint ItemPoint(int index) const
    {
        // The list is taken to open directly below the combo, unscrolled, with a one-pixel border.
        // With a combo 24 high and items of 20, item 2 is at y 24 + 1 + 40 + 10 = 75.
        const int h = Combo->GetItemHeight();
        return ScreenPointOf(Combo, {Combo->GetWidth() / 3, Combo->GetHeight() + 1 + index * h + h / 2});
    }
};

}  // namespace

TEST(ComboOnScreen, ClickOnTheTextOrTheArrowOpensAndAClickOnAnItemPicksIt)
{
    if (!RealScreenPresent())
        GTEST_SKIP() << "no virtual X screen";
    struct TCase {
        const char* what;
        TComboBoxStyle style;
        bool onArrow;
    } cases[] = {
        {"list-only, text", csDropDownList, false},
        {"list-only, arrow", csDropDownList, true},
        {"editable, arrow", csDropDown, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        TComboFixture fixture(c.style);
        ASSERT_TRUE(WaitUntilExposed(fixture.Form.get()));
        TRealInput input;
        TComboBox* combo = fixture.Combo;
        // With a width of 180 the arrow is hit at x 172; x 30 falls on the text.
        const TPoint at = ScreenPointOf(combo, {c.onArrow ? combo->GetWidth() - 8 : 30, combo->GetHeight() / 2});
        input.Click(at);
        ASSERT_TRUE(WaitUntil([&] { return combo->GetDroppedDown(); })) << "the click did not open the list";
        ASSERT_NE(combo->GetDropDownList(), nullptr);
        // GetDroppedDown can be true before the window is on the screen, and a click sent too
        // early would miss the item.
        ASSERT_TRUE(WaitUntilExposed(combo->GetDropDownList()));

        input.Click(fixture.ItemPoint(2));
        ASSERT_TRUE(WaitUntil([&] { return !combo->GetDroppedDown(); })) << "the click on an item left the list open";
        EXPECT_EQ(combo->GetItemIndex(), 2);
        EXPECT_EQ(combo->GetText(), "Jasen / Јасен");
        // One pick gives one OnChange and one OnClick; opening the list adds to neither.
        EXPECT_EQ(fixture.Changes, 1);
        EXPECT_EQ(fixture.Clicks, 1);

        // Open again and pick another; a click elsewhere closes without a change.
        input.Click(at);
        ASSERT_TRUE(WaitUntil([&] { return combo->GetDroppedDown(); }));
        ASSERT_TRUE(WaitUntilExposed(combo->GetDropDownList()));
        input.Click(fixture.ItemPoint(0));
        // Both conditions are awaited together, so the checks below see the pick made and the list
        // closed.
        ASSERT_TRUE(WaitUntil([&] { return combo->GetItemIndex() == 0 && !combo->GetDroppedDown(); }));
        EXPECT_EQ(fixture.Changes, 2);
        input.Click(at);
        ASSERT_TRUE(WaitUntil([&] { return combo->GetDroppedDown(); }));
        // The combo ends at x 200, so this point is on the form but clear of both the combo and
        // its list.
        input.Click(ScreenPointOf(fixture.Form.get(), {300, 220}));
        EXPECT_TRUE(WaitUntil([&] { return !combo->GetDroppedDown(); })) << "a click outside left the list open";
        EXPECT_EQ(combo->GetItemIndex(), 0);
        EXPECT_EQ(fixture.Changes, 2);
    }
}

TEST(ComboOnScreen, ASecondClickOnTheButtonClosesTheOpenList)
{
    if (!RealScreenPresent())
        GTEST_SKIP() << "no virtual X screen";
    struct TCase {
        const char* what;
        TComboBoxStyle style;
        bool onArrow;
    } cases[] = {
        {"list-only, arrow", csDropDownList, true},
        {"list-only, text", csDropDownList, false},
        {"editable, arrow", csDropDown, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        TComboFixture fixture(c.style);
        ASSERT_TRUE(WaitUntilExposed(fixture.Form.get()));
        TRealInput input;
        TComboBox* combo = fixture.Combo;
        const TPoint at = ScreenPointOf(combo, {c.onArrow ? combo->GetWidth() - 8 : 30, combo->GetHeight() / 2});
        input.Click(at);
        ASSERT_TRUE(WaitUntil([&] { return combo->GetDroppedDown(); }));
        ASSERT_TRUE(WaitUntilExposed(combo->GetDropDownList()));
        // The same point again: the press must close the list without the rest of the click
        // opening it anew.
        input.Click(at);
        // Waiting for the closed state alone would also pass if the list closed for a moment and
        // came back, so the whole click is handled first and the state is read once.
        ASSERT_TRUE(input.WaitUntilHandled());
        EXPECT_FALSE(combo->GetDroppedDown()) << "the second click left the list open";
        // And the next click opens it again.
        input.Click(at);
        EXPECT_TRUE(WaitUntil([&] { return combo->GetDroppedDown(); }));
        // Opening and closing without a pick leaves the choice alone, so OnChange stays silent.
        EXPECT_EQ(fixture.Changes, 0);
    }
}

TEST(ComboOnScreen, AfterAPickWithThePointerTheKeysOpenAndCloseTheList)
{
    if (!RealScreenPresent())
        GTEST_SKIP() << "no virtual X screen";
    // Both styles run the same keys, since the editable one has a text field that could take them
    // instead.
    for (TComboBoxStyle style : {csDropDownList, csDropDown}) {
        SCOPED_TRACE(style == csDropDownList ? "list-only" : "editable");
        TComboFixture fixture(style);
        ASSERT_TRUE(WaitUntilExposed(fixture.Form.get()));
        TRealInput input;
        TComboBox* combo = fixture.Combo;
        input.Click(ScreenPointOf(combo, {combo->GetWidth() - 8, combo->GetHeight() / 2}));
        ASSERT_TRUE(WaitUntil([&] { return combo->GetDroppedDown(); }));
        ASSERT_TRUE(WaitUntilExposed(combo->GetDropDownList()));
        // The pointer stays where the item was picked: the list opened again comes up under it.
        input.Click(fixture.ItemPoint(1));
        ASSERT_TRUE(WaitUntil([&] { return combo->GetItemIndex() == 1 && !combo->GetDroppedDown(); }));
        input.Key(VK_F4);
        ASSERT_TRUE(WaitUntil([&] { return combo->GetDroppedDown(); })) << "F4 did not open the list";
        ASSERT_TRUE(WaitUntilExposed(combo->GetDropDownList()));
        // Down moves from the picked item 1 to item 2 and Enter accepts it. If the pointer resting
        // over the list took the selection back, the index would not end at 2.
        input.Key(VK_DOWN);
        input.Key(VK_RETURN);
        ASSERT_TRUE(input.WaitUntilHandled());
        EXPECT_FALSE(combo->GetDroppedDown()) << "Enter left the list open";
        EXPECT_EQ(combo->GetItemIndex(), 2);
        // Escape closes it too, keeping the pick.
        input.Key(VK_F4);
        ASSERT_TRUE(WaitUntil([&] { return combo->GetDroppedDown(); }));
        input.Key(VK_ESCAPE);
        ASSERT_TRUE(input.WaitUntilHandled());
        EXPECT_FALSE(combo->GetDroppedDown()) << "Escape left the list open";
        // No item was moved to after F4, so this shows that closing with Escape does not reset the
        // index, not that it undoes a move.
        EXPECT_EQ(combo->GetItemIndex(), 2);
    }
}
