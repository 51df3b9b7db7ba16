// The grid's editor controls in a real window, used with the real pointer and keyboard: the flat
// combo's button and list, the edit's embedded button and F4, and a held spin button on the test clock.
#include "grid/support/Sgcombo.h"
#include "grid/support/Sgedit.h"
#include "grid/support/Sgspin.h"

#include "framework/controls/Forms.h"
#include "framework/system/TestClock.h"
#include "framework/testing/RealInput.h"
#include "framework/testing/TestKit.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

constexpr Cardinal Patience = 20000;

std::unique_ptr<TForm> ShownForm()
{
    auto form = std::make_unique<TForm>(nullptr);
    form->SetBounds(40, 40, 360, 240);
    return form;
}

}  // namespace

TEST(EditorsOnScreen, FlatComboOpensOnItsButtonPicksAnItemAndCompletesTypedText)
{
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
    const TPoint button = ScreenPointOf(combo, {combo->GetClientWidth() - combo->GetButtonWidth() / 2, combo->GetHeight() / 2});
    input.Click(button);
    ASSERT_TRUE(WaitUntil([&] { return combo->GetDroppedDown(); }, Patience)) << "the button did not open the list";
    ASSERT_TRUE(WaitUntilExposed(combo->GetDropDownList(), Patience));
    const int h = combo->GetItemHeight();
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
    ASSERT_TRUE(WaitUntil([&] { return senders.size() >= 2; }, Patience));
    EXPECT_EQ(senders[1], edit);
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
    ASSERT_TRUE(WaitUntil([&] { return up->GetState() == bsDown; }, Patience)) << "the press did not reach the button";
    AdvanceClock(400);
    EXPECT_EQ(spin->GetText(), "1");
    AdvanceClock(200);
    EXPECT_EQ(spin->GetText(), "3");
    input.Release();
    ASSERT_TRUE(WaitUntil([&] { return spin->GetText() == "4"; }, Patience)) << spin->GetText();
    EXPECT_TRUE(spin->Focused());
    input.Key(VK_DOWN);
    ASSERT_TRUE(WaitUntil([&] { return spin->GetText() == "3"; }, Patience)) << spin->GetText();
}
