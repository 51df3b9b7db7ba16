// Focus within a form: tab order, the Tab and arrow dialog keys, enter and exit notifications, key
// preview and the key events of the focused control.
#include "framework/controls/ExtCtrls.h"
#include "framework/controls/Forms.h"
#include "framework/testing/TestKit.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Runs focus changes and keystrokes on a live form and compares the recorded order of
// notifications with an expected list. The fixture's Add makes tab-stop controls whose enter and
// exit handlers append to one shared Events list, while the key tests record into lists of their
// own. A test builds its controls, shows the form, then moves the focus by call or by simulated
// key and checks the record.
class TFocusable : public TCustomControl {
public:
    explicit TFocusable(TComponent* owner) : TCustomControl(owner) { SetTabStop(true); }
};

struct FocusFixture : ::testing::Test {
    std::vector<std::string> Events;   // before Form: handlers still run while the form goes
    std::unique_ptr<TForm> Form = std::make_unique<TForm>(nullptr);

    TFocusable* Add(const char* name, TWinControl* parent = nullptr)
    {
        // The form owns the control whatever its parent is, so the raw pointer stays valid until
        // Form goes and no test deletes it.
        auto* control = new TFocusable(Form.get());
        control->SetName(name);
        control->SetParent(parent ? parent : Form.get());
        control->SetBounds(0, 0, 20, 20);
        control->OnEnter = [this](TObject* sender) { Events.push_back("enter " + static_cast<TComponent*>(sender)->GetName()); };
        control->OnExit = [this](TObject* sender) { Events.push_back("exit " + static_cast<TComponent*>(sender)->GetName()); };
        return control;
    }
};

}  // namespace

using Focus = FocusFixture;

TEST_F(Focus, TabMovesInTabOrderAndWrapsSkippingControlsThatCannotTakeFocus)
{
    TFocusable* a = Add("A");
    TFocusable* b = Add("B");
    TFocusable* c = Add("C");
    TFocusable* hidden = Add("Hidden");
    TFocusable* noStop = Add("NoStop");
    hidden->SetVisible(false);
    noStop->SetTabStop(false);
    // Creation order gives A, B, C, Hidden, NoStop. Moving C to 0 pushes A to 1 and B to 2.
    c->SetTabOrder(0);  // C, A, B
    EXPECT_EQ(a->GetTabOrder(), 1);
    Form->Show();
    Form->SetActiveControl(c);
    ASSERT_TRUE(c->Focused());

    std::vector<std::string> order;
    // Starting on C, the third Tab has to pass over Hidden and NoStop to wrap from B to C, and the
    // fourth shows that the cycle goes on.
    for (int i = 0; i < 4; ++i) {
        SendKey(VK_TAB);
        order.push_back(Screen->GetActiveControl()->GetName());
    }
    EXPECT_EQ(order, (std::vector<std::string>{"A", "B", "C", "A"}));
    // The loop ended on A, so one step back lands on C.
    SendKey(VK_TAB, TShiftState{ssShift});
    EXPECT_TRUE(c->Focused());
    EXPECT_TRUE(b->CanFocus());
    EXPECT_FALSE(hidden->CanFocus());
}

TEST_F(Focus, EnterAndExitFollowTheContainersBetweenTheControls)
{
    auto* left = new TPanel(Form.get());
    left->SetName("Left");
    left->SetParent(Form.get());
    left->OnEnter = [this](TObject*) { Events.push_back("enter Left"); };
    left->OnExit = [this](TObject*) { Events.push_back("exit Left"); };
    TFocusable* inLeft = Add("InLeft", left);
    TFocusable* outside = Add("Outside");
    Form->Show();
    inLeft->SetFocus();
    outside->SetFocus();
    // The container is entered before its child and left after it. Outside sits directly on the
    // form, so no panel event comes with it.
    EXPECT_EQ(Events, (std::vector<std::string>{"enter Left", "enter InLeft", "exit InLeft", "exit Left", "enter Outside"}));
    EXPECT_EQ(Form->GetActiveControl(), outside);
}

TEST_F(Focus, FocusingAnInvisibleControlFails)
{
    TFocusable* a = Add("A");
    Form->Show();
    // Hiding comes after Show, so the control's own visibility is the only thing that changed.
    a->SetVisible(false);
    EXPECT_THROW(a->SetFocus(), EInvalidOperation);
}

TEST_F(Focus, KeyPreviewLetsTheFormSeeAndSwallowKeysFirst)
{
    TFocusable* a = Add("A");
    std::vector<std::string> keys;
    a->OnKeyDown = [&](TObject*, Word& key, TShiftState) { keys.push_back("control " + std::to_string(key)); };
    a->OnKeyPress = [&](TObject*, WideChar& key) { keys.push_back(std::string("char ") + static_cast<char>(key)); };
    Form->OnKeyDown = [&](TObject*, Word& key, TShiftState) {
        keys.push_back("form " + std::to_string(key));
        // Zeroing the key swallows it: F2 (113) leaves a form entry below but no control entry.
        if (key == VK_F2)
            key = 0;
    };
    Form->Show();
    a->SetFocus();
    SendKey('Q');
    // Without key preview the form's handler adds nothing. The key code is 81 with or without
    // Shift; only the character changes case.
    EXPECT_EQ(keys, (std::vector<std::string>{"control 81", "char q"}));

    keys.clear();
    Form->SetKeyPreview(true);
    SendKey('Q', TShiftState{ssShift});
    SendKey(VK_F2);
    EXPECT_EQ(keys, (std::vector<std::string>{"form 81", "control 81", "char Q", "form 113"}));
}

TEST_F(Focus, TypeTextSendsCharactersToTheFocusedControl)
{
    TFocusable* a = Add("A");
    WideString typed;
    a->OnKeyPress = [&](TObject*, WideChar& key) { typed += key; };
    Form->Show();
    a->SetFocus();
    // The first character lies outside the single-byte range, so it survives only if the text
    // stays wide all the way.
    TypeText(WideString(u"\u010Cep 7"));
    EXPECT_EQ(typed, u"\u010Cep 7");
}
