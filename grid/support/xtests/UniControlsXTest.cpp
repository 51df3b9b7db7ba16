// The grid's Unicode edit, combo box and memo typed into through a real window with the real keyboard:
// a Cyrillic letter reaches OnKeyPress as 255 and the control as itself, a handler can drop it, the
// combo's Enter only closes an open list, and the memo leaves Tab to the form.
#include "grid/support/Sguni.h"

#include "framework/controls/Forms.h"
#include "framework/testing/RealInput.h"
#include "framework/testing/TestKit.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

constexpr Cardinal UniPatience = 20000;
constexpr WideChar Zhe = 0x0416;   // Ж
constexpr WideChar Je = 0x0408;    // Ј

struct UniControlsOnScreen : ::testing::Test {
    std::unique_ptr<TForm> Form;
    TEdit* Other = nullptr;
    std::vector<WideChar> Seen;
    bool DropAbove255 = false;

    void SetUp() override
    {
        if (!RealScreenPresent())
            GTEST_SKIP() << "no virtual X screen";
        Form = std::make_unique<TForm>(nullptr);
        Form->SetBounds(40, 40, 360, 260);
        Other = new TEdit(Form.get());
        Other->SetParent(Form.get());
        Other->SetBounds(20, 220, 100, 21);
    }
    template <class T>
    T* Make(int height)
    {
        auto* control = new T(Form.get());
        control->SetParent(Form.get());
        control->SetBounds(20, 20, 200, height);
        control->SetTabOrder(0);
        control->OnKeyPress = [this](TObject*, WideChar& key) {
            Seen.push_back(key);
            if (DropAbove255 && key == 0xFF)
                key = 0;
        };
        return control;
    }
    void ShowAndClick(TRealInput& input, TWinControl* control, TPoint at)
    {
        Form->Show();
        ASSERT_TRUE(WaitUntilExposed(Form.get(), UniPatience));
        input.Click(ScreenPointOf(control, at));
        ASSERT_TRUE(WaitUntil([&] { return control->Focused(); }, UniPatience))
            << "the click did not focus the control";
    }
};

}  // namespace

TEST_F(UniControlsOnScreen, EditTakesACyrillicLetterAndAHandlerCanDropIt)
{
    auto* edit = Make<TSgUniEdit>(22);
    TRealInput input;
    ShowAndClick(input, edit, {10, 10});
    input.TypeCharacter(Zhe);
    input.Key('A');
    ASSERT_TRUE(WaitUntil([&] { return edit->GetText() == WideString{Zhe, u'a'}; }, UniPatience));
    EXPECT_EQ(Seen, (std::vector<WideChar>{0xFF, u'a'}));
    DropAbove255 = true;
    input.TypeCharacter(Zhe);
    input.Key('B');
    ASSERT_TRUE(input.WaitUntilHandled());
    EXPECT_EQ(edit->GetText(), (WideString{Zhe, u'a', u'b'}));
}

TEST_F(UniControlsOnScreen, ComboTakesACyrillicLetterAndItsEnterOnlyClosesAnOpenList)
{
    auto* combo = Make<TSGUniComboBox>(22);
    for (const char16_t* item : {u"Храст", u"Бор", u"Јасен"})
        combo->GetItems()->Add(item);
    int changes = 0;
    combo->OnChange = [&](TObject*) { ++changes; };
    TRealInput input;
    Form->Show();
    ASSERT_TRUE(WaitUntilExposed(Form.get(), UniPatience));
    // An item picked with the mouse shows in the edit part with its letters.
    input.Click(ScreenPointOf(combo, {combo->GetWidth() - combo->GetButtonWidth() / 2, combo->GetHeight() / 2}));
    ASSERT_TRUE(WaitUntil([&] { return combo->GetDroppedDown(); }, UniPatience)) << "the button did not open the list";
    ASSERT_TRUE(WaitUntilExposed(combo->GetDropDownList(), UniPatience));
    const int h = combo->GetItemHeight();
    input.Click(ScreenPointOf(combo, {40, combo->GetHeight() + 1 + 1 * h + h / 2}));
    ASSERT_TRUE(WaitUntil([&] { return !combo->GetDroppedDown(); }, UniPatience));
    EXPECT_EQ(combo->GetText(), u"Бор");
    EXPECT_GE(changes, 1);

    // A typed letter above 255 completes from the items; Backspace reaches OnKeyPress and only deletes.
    input.Click(ScreenPointOf(combo, {40, combo->GetHeight() / 2}));
    ASSERT_TRUE(WaitUntil([&] { return combo->Focused(); }, UniPatience));
    input.Key(VK_END);
    for (int i = 0; i < 3; ++i)
        input.Key(VK_BACK);
    ASSERT_TRUE(WaitUntil([&] { return combo->GetText().empty(); }, UniPatience)) << combo->GetText().size();
    Seen.clear();
    input.TypeCharacter(Je);
    ASSERT_TRUE(WaitUntil([&] { return combo->GetText() == u"Јасен"; }, UniPatience));
    input.Key(VK_BACK);
    ASSERT_TRUE(WaitUntil([&] { return combo->GetText() == WideString{Je}; }, UniPatience));
    EXPECT_EQ(Seen, (std::vector<WideChar>{0xFF, 8}));

    // Enter while the list is open closes it and leaves the text alone.
    input.Key(VK_F4);
    ASSERT_TRUE(WaitUntil([&] { return combo->GetDroppedDown(); }, UniPatience));
    input.Key(VK_RETURN);
    ASSERT_TRUE(WaitUntil([&] { return !combo->GetDroppedDown(); }, UniPatience));
    ASSERT_TRUE(input.WaitUntilHandled());
    EXPECT_EQ(combo->GetText(), WideString{Je});

    // A handler that drops the letter keeps it out of the text.
    DropAbove255 = true;
    input.Key(VK_END);
    input.TypeCharacter(Zhe);
    input.Key('X');
    ASSERT_TRUE(input.WaitUntilHandled());
    EXPECT_EQ(combo->GetText(), (WideString{Je, u'x'}));
}

TEST_F(UniControlsOnScreen, MemoTakesACyrillicLetterAndLeavesTabToTheForm)
{
    auto* memo = Make<TSgUniMemo>(100);
    TRealInput input;
    ShowAndClick(input, memo, {10, 10});
    input.TypeCharacter(Zhe);
    input.Key('A');
    ASSERT_TRUE(WaitUntil([&] { return memo->GetText() == WideString{Zhe, u'a'}; }, UniPatience));
    input.Key(VK_TAB);
    ASSERT_TRUE(WaitUntil([&] { return Other->Focused(); }, UniPatience)) << "Tab did not leave the memo";
    EXPECT_EQ(memo->GetText(), (WideString{Zhe, u'a'}));
}
