// Speed buttons: clicks, groups that stay down, and actions.
#include "framework/controls/ActnList.h"
#include "framework/controls/Buttons.h"
#include "framework/testing/TestKit.h"

#include <gtest/gtest.h>

// Sends simulated mouse input to speed buttons on a form and checks the state they end in. The
// group test is one running sequence, so each step depends on which button the last one left down.
// The action test checks that enabling passes from action to button and a click from button to
// action.
TEST(SpeedButton, GroupedButtonsStayDownOneAtATime)
{
    TForm form(nullptr);
    form.SetBounds(0, 0, 200, 100);
    TSpeedButton* buttons[3];
    for (int i = 0; i < 3; ++i) {
        buttons[i] = new TSpeedButton(&form);
        buttons[i]->SetParent(&form);
        buttons[i]->SetLeft(i * 30);
        buttons[i]->SetGroupIndex(1);
    }
    int clicks = 0;
    buttons[1]->OnClick = [&](TObject*) { ++clicks; };
    form.Show();
    SendClick(buttons[1], 5, 5);
    EXPECT_TRUE(buttons[1]->GetDown());
    EXPECT_EQ(clicks, 1);
    SendClick(buttons[0], 5, 5);
    EXPECT_TRUE(buttons[0]->GetDown());
    EXPECT_FALSE(buttons[1]->GetDown());
    // Without AllowAllUp the down button stays down when clicked.
    SendClick(buttons[0], 5, 5);
    EXPECT_TRUE(buttons[0]->GetDown());
    // Set on a button that is not clicked: the next click lets buttons[0] up, so the setting
    // reaches the whole group.
    buttons[2]->SetAllowAllUp(true);
    SendClick(buttons[0], 5, 5);
    EXPECT_FALSE(buttons[0]->GetDown());

    // Released outside: no click.
    SendMouseDown(buttons[1], 5, 5);
    SendMouseUp(buttons[1], 150, 5);
    // Still 1 from the first click, as only buttons[1] counts.
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(buttons[1]->GetState(), bsUp);
}

TEST(SpeedButton, FollowsItsAction)
{
    TForm form(nullptr);
    auto* action = new TAction(&form);
    int executed = 0;
    action->OnExecute = [&](TObject*) { ++executed; };
    auto* button = new TSpeedButton(&form);
    button->SetParent(&form);
    button->SetAction(action);
    action->SetEnabled(false);
    EXPECT_FALSE(button->GetEnabled());
    action->SetEnabled(true);
    form.Show();
    // The button has no OnClick here, so the count rises through the action.
    SendClick(button, 5, 5);
    EXPECT_EQ(executed, 1);
}
