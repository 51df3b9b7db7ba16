// Push buttons, check boxes and radio buttons in a real window, worked with the real pointer and keyboard:
// each click and each Space counts once, the state the control answers is the state its view shows, and a
// disabled button takes nothing.
#include "framework/controls/Forms.h"
#include "framework/controls/StdCtrls.h"
#include "framework/controls/qt/StdBackends.h"
#include "framework/testing/RealInput.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// The tests send real clicks and keys to five buttons on one form and compare three things after
// each: the number of OnClick calls, the state the control answers and the state its native view
// shows. The function here turns the control's own state into a BST_* value, so it can be compared
// directly with what the view reports. A table of steps runs first, each step building on the
// state the one before left. The same buttons are then disabled in turn and must ignore every kind
// of input.
int AnsweredState(TButtonControl* button)
{
    if (auto* check = dynamic_cast<TCheckBox*>(button))
        return check->GetState() == cbChecked ? BST_CHECKED : check->GetState() == cbGrayed ? BST_INDETERMINATE : BST_UNCHECKED;
    if (auto* radio = dynamic_cast<TRadioButton*>(button))
        return radio->GetChecked() ? BST_CHECKED : BST_UNCHECKED;
    // A push button has no checked state, so its steps expect BST_UNCHECKED throughout.
    return BST_UNCHECKED;
}

}  // namespace

TEST(ButtonsOnScreen, EachClickAndSpaceCountsOnceAndTheViewShowsTheStateTheButtonAnswers)
{
    if (!RealScreenPresent())
        GTEST_SKIP() << "no virtual X screen";
    auto form = std::make_unique<TForm>(nullptr);
    form->SetBounds(40, 40, 360, 260);
    auto* push = new TButton(form.get());
    push->SetCaption("&Pokreni");
    auto* check = new TCheckBox(form.get());
    check->SetCaption("&Aktivna");
    auto* grayed = new TCheckBox(form.get());
    grayed->SetCaption("Tri stanja");
    grayed->SetAllowGrayed(true);
    auto* radio = new TRadioButton(form.get());
    radio->SetCaption("&Komora 1");
    auto* other = new TRadioButton(form.get());
    other->SetCaption("Komora 2");
    int top = 10;
    // Both radio buttons get the same parent, which makes them one group: checking one unchecks
    // the other.
    for (TButtonControl* button : std::initializer_list<TButtonControl*>{push, check, grayed, radio, other}) {
        button->SetParent(form.get());
        button->SetBounds(10, top, 160, 26);
        top += 40;
    }
    form->Show();
    ASSERT_TRUE(WaitUntilExposed(form.get()));
    TRealInput input;

    struct TStep {
        const char* what;
        TButtonControl* button;
        std::function<void(TButtonControl*)> act;
        int clicks;   // OnClick of the button
        int state;    // BST_* afterwards
    };
    // Returns an action that clicks at x, halfway down the button. The inner lambda copies x
    // because it runs long after this call has returned.
    auto click = [&](int x) { return [&input, x](TButtonControl* b) { input.Click(ScreenPointOf(b, {x, b->GetHeight() / 2})); }; };
    // Keys go to the focused control, so the button takes the focus first.
    auto space = [&](TButtonControl* b) {
        b->SetFocus();
        input.Key(VK_SPACE);
    };
    // The order matters, as states carry over: the plain check box goes checked, unchecked,
    // checked, and the three-state box goes grayed, checked, unchecked.
    const TStep steps[] = {
        {"push button, click", push, click(40), 1, BST_UNCHECKED},
        {"push button, Space", push, space, 1, BST_UNCHECKED},
        {"check box, click on the box", check, click(6), 1, BST_CHECKED},
        {"check box, click on the caption", check, click(60), 1, BST_UNCHECKED},
        {"check box, Space", check, space, 1, BST_CHECKED},
        {"three-state box, click", grayed, click(6), 1, BST_INDETERMINATE},
        {"three-state box, Space", grayed, space, 1, BST_CHECKED},
        {"three-state box, click again", grayed, click(60), 1, BST_UNCHECKED},
        {"radio button, click", radio, click(6), 1, BST_CHECKED},
        {"radio button, click when checked", radio, click(60), 1, BST_CHECKED},
        {"other radio button, Space", other, space, 1, BST_CHECKED},
    };
    for (const TStep& step : steps) {
        SCOPED_TRACE(step.what);
        int clicks = 0;
        step.button->OnClick = [&clicks](TObject*) { ++clicks; };
        step.act(step.button);
        // Real input arrives through the message queue, so nothing may be read before it has been
        // handled.
        ASSERT_TRUE(input.WaitUntilHandled());
        EXPECT_EQ(clicks, step.clicks);
        EXPECT_EQ(AnsweredState(step.button), step.state);
        auto* view = step.button->NativeView();
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->ShownChecked(), step.state) << "the view shows another state than the button answers";
        // The handler refers to this pass's local counter and must not outlive it.
        step.button->OnClick = nullptr;
    }
    // The last step checked the other radio button, which must have cleared this one in both
    // control and view.
    EXPECT_EQ(AnsweredState(radio), BST_UNCHECKED) << "the group kept two radio buttons checked";
    EXPECT_EQ(radio->NativeView()->ShownChecked(), BST_UNCHECKED);

    // A disabled button takes no click, no Space and no accelerator: nothing changes, nothing is told.
    other->SetFocus();
    // Only buttons with an accelerator are listed, since the caption's second character is used
    // below.
    for (TButtonControl* button : std::initializer_list<TButtonControl*>{push, check, radio}) {
        SCOPED_TRACE(button->GetText().c_str());
        // The caption begins with "&", so index 1 holds the letter: "&Pokreni" gives P. The code
        // of a capital letter is also its virtual key code.
        const Word accelerator = static_cast<Word>(button->GetText()[1]);
        const int before = AnsweredState(button);
        int clicks = 0;
        button->OnClick = [&clicks](TObject*) { ++clicks; };
        button->SetEnabled(false);
        input.Click(ScreenPointOf(button, {6, button->GetHeight() / 2}));
        input.Key(VK_SPACE);
        input.Key(accelerator, TShiftState{ssAlt});
        // BM_CLICK goes straight to the control without the pointer, so the disabled state has to
        // be honoured there too.
        button->Perform(BM_CLICK, 0, 0);
        // A count of zero proves something only once all the input sent has been handled.
        ASSERT_TRUE(input.WaitUntilHandled());
        EXPECT_EQ(clicks, 0);
        EXPECT_EQ(AnsweredState(button), before);
        EXPECT_EQ(button->NativeView()->ShownChecked(), before);
        button->SetEnabled(true);
        button->OnClick = nullptr;
    }
}
