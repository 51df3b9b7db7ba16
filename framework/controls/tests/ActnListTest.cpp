// Actions: clients follow the action unless changed by hand, short-cuts through action lists, updates,
// and the standard edit and MDI window actions.
#include "framework/controls/ActnList.h"
#include "framework/controls/Buttons.h"
#include "framework/controls/Clipbrd.h"
#include "framework/controls/ComCtrls.h"
#include "framework/controls/StdCtrls.h"
#include "framework/controls/qt/StdBackends.h"
#include "framework/testing/TestKit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// Checks that a change made on an action reaches the controls and menu items linked to it, and
// that clicks, keys and idle updates on those clients come back to the action. The fixture gives
// its tests a hidden form with one Ctrl+S action, a list, a menu item and a button already linked,
// and gtest builds it afresh for each test. The standard edit and window actions and the idle pass
// build their own forms instead, because they depend on focus, on the application's main form or
// on several forms at once. Execution is observed through counters and recorded pointers, state
// through the clients' getters.
struct ActionFixture : ::testing::Test {
    // Stays the first member: members are initialised in declaration order, and the ones below
    // take Form.get() as their owner. They are raw pointers because the form owns them.
    std::unique_ptr<TForm> Form = std::make_unique<TForm>(nullptr);
    TActionList* List = new TActionList(Form.get());
    TAction* Save = new TAction(Form.get());
    TMainMenu* Menu = new TMainMenu(Form.get());
    TMenuItem* SaveItem = new TMenuItem(Form.get());
    TButton* SaveButton = new TButton(Form.get());
    int Executed = 0;

    // The action gets its caption, hint, short-cut and handler before any client is linked, so
    // SetAction itself has to carry these values over to the menu item and the button.
    ActionFixture()
    {
        Save->SetActionList(List);
        Save->SetCaption("&Save");
        Save->SetHint("Save the recipe");
        Save->SetShortCut(ShortCut('S', TShiftState{ssCtrl}));
        Save->OnExecute = [this](TObject*) { ++Executed; };
        Form->SetMenu(Menu);
        Menu->Items()->Add(SaveItem);
        SaveItem->SetAction(Save);
        SaveButton->SetParent(Form.get());
        SaveButton->SetAction(Save);
    }
};

}  // namespace

using Actions = ActionFixture;

TEST_F(Actions, EnablingTheActionUpdatesItsMenuItemAndButton)
{
    // Nothing has changed on the action since it was linked, so these three values can only have
    // come from SetAction.
    EXPECT_EQ(SaveItem->GetCaption(), "&Save");
    EXPECT_EQ(SaveButton->GetText(), "&Save");
    EXPECT_EQ(SaveItem->GetShortCut(), Save->GetShortCut());
    Save->SetEnabled(false);
    EXPECT_FALSE(SaveItem->GetEnabled());
    EXPECT_FALSE(SaveButton->GetEnabled());
    Save->SetEnabled(true);
    EXPECT_TRUE(SaveItem->GetEnabled());
    EXPECT_TRUE(SaveButton->GetEnabled());

    // OnUpdate decides the state when the application updates its actions.
    bool canSave = false;
    // The handler reads canSave by reference, so the test changes the outcome of the next update
    // by flipping the variable. The flip alone alters nothing until an update runs.
    Save->OnUpdate = [&](TObject*) { Save->SetEnabled(canSave); };
    UpdateFormActions(Form.get());
    EXPECT_FALSE(SaveButton->GetEnabled());
    canSave = true;
    UpdateActions();
    EXPECT_TRUE(SaveItem->GetEnabled());
}

// A client stops following property by property. The button loses only its caption link and still
// takes the new hint, while the menu item does the reverse.
TEST_F(Actions, ClientChangedByHandKeepsItsOwnText)
{
    SaveButton->SetText("Store");
    Save->SetCaption("Save &as");
    EXPECT_EQ(SaveItem->GetCaption(), "Save &as");
    EXPECT_EQ(SaveButton->GetText(), "Store");
    // Clearing the hint counts as a change by hand too: it differs from the action's "Save the
    // recipe", so the empty text must survive the next SetHint.
    SaveItem->SetHint("");
    Save->SetHint("Other");
    EXPECT_EQ(SaveItem->GetHint(), "");
    EXPECT_EQ(SaveButton->GetHint(), "Other");
}

TEST_F(Actions, ClientsExecuteTheActionAndTheListAnswersItsShortCut)
{
    Form->Show();
    SendClick(SaveButton, 3, 3);
    SaveItem->Click();
    // One run from the button's click and one from the menu item's.
    EXPECT_EQ(Executed, 2);
    // The menu item and the list both know Ctrl+S; the action runs once.
    SendKey('S', TShiftState{ssCtrl});
    EXPECT_EQ(Executed, 3);
    // With the item out of the menu, the action list is left to answer Ctrl+S, and the count goes
    // from 3 to 4.
    Menu->Items()->Remove(SaveItem);
    SendKey('S', TShiftState{ssCtrl});
    EXPECT_EQ(Executed, 4);

    // A disabled action neither executes nor takes the key.
    Save->SetEnabled(false);
    // Keeps the action disabled even if handling the key or the click updates it first, so the
    // count of 4 tests the disabled state itself.
    Save->OnUpdate = [this](TObject*) { Save->SetEnabled(false); };
    SendKey('S', TShiftState{ssCtrl});
    SendClick(SaveButton, 3, 3);
    EXPECT_FALSE(Save->Execute());
    EXPECT_EQ(Executed, 4);

    // The list's OnExecute sees the action first and may take it.
    Save->OnUpdate = nullptr;
    // The handler above had to go first, or an update could disable the action again.
    Save->SetEnabled(true);
    List->OnExecute = [](TBasicAction*, bool& handled) { handled = true; };
    // Execute reports true because the list handled the call, yet the action's own OnExecute does
    // not run and the count stays at 4.
    EXPECT_TRUE(Save->Execute());
    EXPECT_EQ(Executed, 4);
}

TEST_F(Actions, ActionWithoutHandlerIsDisabledOnUpdateAndAutoCheckToggles)
{
    auto* idle = new TAction(Form.get());
    auto* item = new TMenuItem(Form.get());
    Menu->Items()->Add(item);
    item->SetAction(idle);
    UpdateActions();
    EXPECT_FALSE(idle->GetEnabled());
    EXPECT_FALSE(item->GetEnabled());

    auto* toggle = new TAction(Form.get());
    toggle->SetAutoCheck(true);
    // An empty handler is enough to count as one. Without it an update would disable this action,
    // as it did the idle one.
    toggle->OnExecute = [](TObject*) {};
    auto* box = new TCheckBox(Form.get());
    box->SetParent(Form.get());
    box->SetAction(toggle);
    // The item moves over from the disabled idle action, so it must take the new action's enabled
    // state for the click below to work.
    item->SetAction(toggle);
    item->Click();
    EXPECT_TRUE(toggle->GetChecked());
    EXPECT_TRUE(item->GetChecked());
    EXPECT_TRUE(box->GetChecked());
}

TEST_F(Actions, GroupedActionsCheckOneAtATime)
{
    auto* first = new TAction(Form.get());
    auto* second = new TAction(Form.get());
    // Both actions share a list and a group index, which is what makes checking the second one
    // uncheck the first.
    for (TAction* action : {first, second}) {
        action->SetActionList(List);
        action->SetGroupIndex(3);
    }
    first->SetChecked(true);
    second->SetChecked(true);
    EXPECT_FALSE(first->GetChecked());
    EXPECT_TRUE(second->GetChecked());
}

TEST_F(Actions, SpeedAndToolButtonsFollowCheckedGroupAndImage)
{
    auto* mode = new TAction(Form.get());
    mode->SetActionList(List);
    mode->SetCaption("Manual");
    mode->SetGroupIndex(2);
    mode->SetImageIndex(4);
    mode->SetChecked(true);

    auto* speed = new TSpeedButton(Form.get());
    speed->SetParent(Form.get());
    // Lets the sole button of its group come up again when the action is unchecked further down.
    speed->SetAllowAllUp(true);
    speed->SetAction(mode);
    EXPECT_EQ(speed->GetGroupIndex(), 2);
    EXPECT_TRUE(speed->GetDown());
    EXPECT_EQ(speed->GetCaption(), "Manual");

    auto* tools = new TToolBar(Form.get());
    tools->SetParent(Form.get());
    auto* tool = new TToolButton(Form.get());
    tool->SetParent(tools);
    tool->SetAction(mode);
    EXPECT_TRUE(tool->GetDown());
    EXPECT_EQ(tool->GetImageIndex(), 4);

    mode->SetChecked(false);
    mode->SetImageIndex(5);
    EXPECT_FALSE(speed->GetDown());
    EXPECT_FALSE(tool->GetDown());
    EXPECT_EQ(tool->GetImageIndex(), 5);

    // A client changed by hand keeps its own state.
    tool->SetImageIndex(9);
    mode->SetImageIndex(6);
    EXPECT_EQ(tool->GetImageIndex(), 9);
    // The button keeps 7 although the action moves from 2 to 8, just as the tool button keeps
    // image 9 above.
    speed->SetGroupIndex(7);
    mode->SetGroupIndex(8);
    EXPECT_EQ(speed->GetGroupIndex(), 7);
}

TEST_F(Actions, EveryControlKindKeepsOneLinkThatLetsGoOfItsActions)
{
    auto* check = new TCheckBox(Form.get());
    auto* speed = new TSpeedButton(Form.get());
    // The list's type is spelled out because the three pointers have different types, and every
    // call in the loop goes through the base pointer. SaveButton arrives already linked to Save,
    // so for it the first SetAction is a replacement too.
    for (TControl* control : std::initializer_list<TControl*>{SaveButton, check, speed}) {
        SCOPED_TRACE(control->ClassName());
        control->SetParent(Form.get());
        auto* first = new TAction(Form.get());
        first->SetCaption("First");
        auto* second = new TAction(Form.get());
        second->SetCaption("Second");
        second->SetChecked(true);
        control->SetAction(first);
        control->SetAction(second);
        EXPECT_EQ(control->GetAction(), second);
        EXPECT_EQ(control->GetText(), "Second");
        first->SetCaption("Changed");
        EXPECT_EQ(control->GetText(), "Second") << "the replaced action lets go";
        // A check box's link follows Checked too, whatever pointer set the action.
        if (control == check) {
            EXPECT_TRUE(check->GetChecked());
        }
        // Deleted while still linked: the control must drop its pointer, and the click below must
        // then work with no action behind it.
        delete second;
        EXPECT_EQ(control->GetAction(), nullptr);
        int clicks = 0;
        control->OnClick = [&](TObject*) { ++clicks; };
        control->Click();
        EXPECT_EQ(clicks, 1);
        delete first;
    }
}

TEST(StandardActions, EditActionsWorkOnTheFocusedEdit)
{
    TForm form(nullptr);
    auto* edit = new TEdit(&form);
    edit->SetParent(&form);
    auto* copy = new TEditCopy(&form);
    auto* paste = new TEditPaste(&form);
    auto* del = new TEditDelete(&form);
    auto* button = new TButton(&form);   // a client, so updates reach the action
    button->SetParent(&form);
    button->SetAction(copy);

    copy->Update();
    EXPECT_FALSE(copy->GetEnabled());   // no edit has the focus
    form.Show();
    form.SetActiveControl(edit);
    edit->SetText("kiln");
    edit->SetSelStart(0);
    copy->Update();
    EXPECT_FALSE(copy->GetEnabled());   // nothing selected
    // Selects characters 0 and 1 of "kiln", the "ki" expected on the clipboard.
    edit->SetSelLength(2);
    copy->Update();
    EXPECT_TRUE(copy->GetEnabled());
    EXPECT_TRUE(copy->Execute());
    EXPECT_EQ(Clipboard()->GetAsWideText(), u"ki");

    // Position 4 is the end of "kiln", so the paste appends.
    edit->SetSelStart(4);
    EXPECT_TRUE(paste->Execute());
    EXPECT_EQ(edit->GetText(), "kilnki");
    // Delete with nothing selected removes the character after the caret.
    edit->SetSelStart(0);
    EXPECT_TRUE(del->Execute());
    EXPECT_EQ(edit->GetText(), "ilnki");
}

TEST(StandardActions, WindowActionsArrangeTheMDIFrame)
{
    TForm frame(nullptr);
    frame.SetFormStyle(fsMDIForm);
    frame.SetBounds(0, 0, 800, 600);
    Application->SetMainForm(&frame);
    auto* cascade = new TWindowCascade(&frame);
    auto* tileVertical = new TWindowTileVertical(&frame);
    auto* minimize = new TWindowMinimizeAll(&frame);
    auto* close = new TWindowClose(&frame);
    frame.Show();
    cascade->Update();
    EXPECT_FALSE(cascade->GetEnabled());
    // The update disabled the action while there were no child windows, and a disabled action
    // refuses Execute, so it is enabled by hand for the call below.
    cascade->SetEnabled(true);

    std::vector<TForm*> children;
    for (int i = 0; i < 2; ++i) {
        auto* child = new TForm(&frame);
        child->SetFormStyle(fsMDIChild);
        child->Show();
        children.push_back(child);
    }
    EXPECT_TRUE(tileVertical->Execute());
    EXPECT_EQ(frame.GetTileMode(), tbVertical);
    // Vertical tiling puts the children side by side: same top, different left. Cascading then has
    // to separate the tops as well.
    EXPECT_EQ(children[0]->GetTop(), children[1]->GetTop());
    EXPECT_NE(children[0]->GetLeft(), children[1]->GetLeft());
    EXPECT_TRUE(cascade->Execute());
    EXPECT_NE(children[0]->GetTop(), children[1]->GetTop());
    EXPECT_TRUE(minimize->Execute());
    EXPECT_EQ(children[0]->GetWindowState(), wsMinimized);
    EXPECT_EQ(children[1]->GetWindowState(), wsMinimized);
    const int before = frame.GetMDIChildCount();
    EXPECT_TRUE(close->Execute());
    // Lets queued messages run before the children are counted again.
    ProcessPendingMessages();
    EXPECT_LE(frame.GetMDIChildCount(), before);
    // The frame is a local, so the application must let go of it before it is destroyed.
    Application->SetMainForm(nullptr);
}

TEST(IdleUpdates, AFormFreedByAnotherFormsUpdateIsNotUpdated)
{
    // Three shown forms; whichever updates first frees one that has not updated yet.
    std::vector<TForm*> forms;
    std::vector<TForm*> updated;
    TForm* freed = nullptr;
    for (int i = 0; i < 3; ++i) {
        auto* form = new TForm(nullptr);
        auto* action = new TAction(form);
        auto* button = new TButton(form);   // a client, so updates reach the action
        button->SetParent(form);
        button->SetAction(action);
        // The form is captured by value because the loop variable ends with each pass; the vectors
        // and freed are shared by all three handlers. If the first form updates first, it deletes
        // the second, and the third then only records itself, giving two entries.
        action->OnUpdate = [&, form](TObject*) {
            updated.push_back(form);
            if (freed)
                return;
            for (TForm* other : forms)
                if (other != form && std::find(updated.begin(), updated.end(), other) == updated.end()) {
                    freed = other;
                    forms.erase(std::find(forms.begin(), forms.end(), other));
                    delete other;
                    // Leaves at once, since the erase has invalidated the iterators of the loop
                    // over forms.
                    return;
                }
        };
        form->Show();
        forms.push_back(form);
    }
    Application->DoIdle();
    ASSERT_NE(freed, nullptr);
    EXPECT_EQ(updated.size(), 2u);
    // The freed pointer is compared but never dereferenced, as its form is gone.
    EXPECT_EQ(std::find(updated.begin(), updated.end(), freed), updated.end());

    // The next idle pass updates the two that are left.
    updated.clear();
    // freed is still set, so the handlers record their form and delete nothing more.
    Application->DoIdle();
    EXPECT_EQ(updated.size(), 2u);
    // The freed form was taken out of the vector, so this deletes just the two survivors.
    for (TForm* form : forms)
        delete form;
}
