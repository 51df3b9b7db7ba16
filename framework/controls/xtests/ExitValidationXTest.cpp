// An edit that keeps the focus from its exit handling (a field whose text is invalid), left with the
// real pointer and the real Tab key: the exit handling runs once per attempt and the focus stays.
#include "framework/controls/Forms.h"
#include "framework/controls/StdCtrls.h"
#include "framework/testing/RealInput.h"

#include <gtest/gtest.h>

#include <memory>

TEST(ExitValidationOnScreen, AnEditThatKeepsTheFocusIsLeftOnceByAClickAndByTab)
{
    if (!RealScreenPresent())
        GTEST_SKIP() << "no virtual X screen";
    auto form = std::make_unique<TForm>(nullptr);
    form->SetBounds(60, 60, 320, 200);
    auto* checked = new TEdit(form.get());
    checked->SetParent(form.get());
    checked->SetBounds(20, 20, 200, 24);
    auto* other = new TEdit(form.get());
    other->SetParent(form.get());
    other->SetBounds(20, 70, 200, 24);
    int exits = 0;
    checked->OnExit = [&](TObject*) {
        ++exits;
        checked->SetFocus();
    };
    form->Show();
    ASSERT_TRUE(WaitUntilExposed(form.get()));
    checked->SetFocus();
    ASSERT_TRUE(checked->Focused());

    TRealInput input;
    input.Click(ScreenPointOf(other, {40, other->GetHeight() / 2}));
    ASSERT_TRUE(WaitUntil([&] { return exits > 0; })) << "the click did not leave the edit";
    ASSERT_TRUE(input.WaitUntilHandled());   // any second round of exit handling would have come
    EXPECT_EQ(exits, 1);
    EXPECT_TRUE(checked->Focused());

    input.Key(VK_TAB);
    ASSERT_TRUE(WaitUntil([&] { return exits > 1; })) << "Tab did not leave the edit";
    ASSERT_TRUE(input.WaitUntilHandled());
    EXPECT_EQ(exits, 2);
    EXPECT_TRUE(checked->Focused());
}
