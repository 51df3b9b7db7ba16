// Actions, action links and action lists, and the standard edit and MDI window actions.
#include "framework/controls/ActnList.h"

#include "framework/controls/Buttons.h"
#include "framework/controls/ComCtrls.h"
#include "framework/controls/StdCtrls.h"
#include "framework/core/CharBoundaries.h"
#include "framework/core/SysUtils.h"

#include <algorithm>
#include <set>

namespace {

// Links user commands (actions) to the controls and menu items that show them, and finds something
// to run each command. A property change on an action goes through ChangeAll to its registered
// links, which copy it to their client only while that client still shows the action's old value.
// Execution and updating take the same path: the action list's handler, then the action's own
// handler, then the first suitable target among the focused control, its parents and the forms.
// Live actions are kept in the set returned here; code that runs handlers looks a pointer up in it
// before using it again, because a handler may destroy actions. The edit and MDI window actions at
// the end work through targets alone.
std::set<TBasicAction*>& LiveActions()
{
    // Built on first use, so an action constructed during static initialisation of another source
    // file already finds the set.
    static std::set<TBasicAction*> actions;
    return actions;
}

// The objects an action without a handler offers itself to, nearest first: the focused control and its
// parents, the active form, the main form.
std::vector<TObject*> ActionTargets()
{
    // Order decides who gets the action, since OfferToTargets stops at the first taker.
    std::vector<TObject*> targets;
    auto add = [&](TObject* object) {
        // An object keeps its first, nearest place. If the main form is also the active form and
        // holds the focused control, it is met three times but listed once.
        if (object && std::find(targets.begin(), targets.end(), object) == targets.end())
            targets.push_back(object);
    };
    // When the system focus belongs to no known control, the active control recorded by Screen
    // stands in for it.
    TWinControl* focused = FindControl(GetFocus());
    if (!focused && Screen)
        focused = Screen->GetActiveControl();
    for (TWinControl* control = focused; control; control = control->GetParent())
        add(control);
    if (Screen)
        add(Screen->GetActiveForm());
    if (Application)
        add(Application->GetMainForm());
    return targets;
}

// Gives the action to the first target that accepts it and to no other. True means a target was
// found, whatever ExecuteTarget or UpdateTarget then did, so a target that merely disables the
// action still counts as handling it.
bool OfferToTargets(TBasicAction* action, bool execute)
{
    for (TObject* target : ActionTargets()) {
        if (!action->HandlesTarget(target))
            continue;
        if (execute)
            action->ExecuteTarget(target);
        else
            action->UpdateTarget(target);
        return true;
    }
    return false;
}

// Called by the constructor of every action list, but the static flag lets only the first call
// register the handler; a second registration would offer the same key to the lists twice.
void InstallActionShortCuts()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    AddFormShortCutHandler([](TCustomForm* form, TWMKey& message) {
        // Only lists the form owns directly are searched. The search ends at the first list whose
        // IsShortCut reports that an action ran; a list that refuses the key leaves it to the next
        // one.
        for (int i = 0; i < form->GetComponentCount(); ++i)
            if (auto* list = dynamic_cast<TActionList*>(form->GetComponent(i)); list && list->IsShortCut(message))
                return true;
        return false;
    });
}

}  // namespace

// --- TBasicAction ---------------------------------------------------------------------------------

TBasicAction::TBasicAction(TComponent* owner) : TComponent(owner) { LiveActions().insert(this); }

// Links may outlive the action, so each is cut loose here. Their destructors and SetAction then
// see a null FAction and do not unregister from a dead object.
TBasicAction::~TBasicAction()
{
    LiveActions().erase(this);
    for (TBasicActionLink* link : FClients)
        link->FAction = nullptr;
    FClients.clear();
}

// Removes the action from the live set before teardown goes further, so the update loops and a
// running link no longer touch it. The erase in the destructor then finds nothing, which is
// harmless for a set.
void TBasicAction::BeforeDestruction()
{
    LiveActions().erase(this);
    TComponent::BeforeDestruction();
}

// The result says whether a handler is assigned, not whether it achieved anything.
// TContainedAction::Execute relies on this to decide if targets still have to be asked.
bool TBasicAction::Execute()
{
    if (!OnExecute)
        return false;
    OnExecute(this);
    return true;
}

bool TBasicAction::Update()
{
    if (!OnUpdate)
        return false;
    OnUpdate(this);
    return true;
}

// A link is held at most once, so one change reaches it once however often it registers.
void TBasicAction::RegisterChanges(TBasicActionLink* link)
{
    if (std::find(FClients.begin(), FClients.end(), link) == FClients.end())
        FClients.push_back(link);
}

void TBasicAction::UnRegisterChanges(TBasicActionLink* link)
{
    FClients.erase(std::remove(FClients.begin(), FClients.end(), link), FClients.end());
}

// Walks a copy of the client list, because a link reacting to the change may register or
// unregister links and so invalidate iterators into FClients.
void TBasicAction::Change()
{
    if (OnChange)
        OnChange(this);
    for (TBasicActionLink* link : std::vector<TBasicActionLink*>(FClients))
        link->Change();
}

// --- TBasicActionLink -----------------------------------------------------------------------------

TBasicActionLink::~TBasicActionLink()
{
    if (FAction)
        FAction->UnRegisterChanges(this);
}

// Leaves the old action before joining the new one, so the link is never a client of two.
// AssignClient runs only for a new action; setting null leaves the client with the values it last
// had.
void TBasicActionLink::SetAction(TBasicAction* value)
{
    if (value == FAction)
        return;
    if (FAction)
        FAction->UnRegisterChanges(this);
    FAction = value;
    if (FAction) {
        FAction->RegisterChanges(this);
        AssignClient();
    }
}

bool TBasicActionLink::Execute(TComponent* component)
{
    if (!FAction)
        return false;
    // The handler may destroy the action, or the component holding this link, for example by
    // closing a form. From here on only the local pointer is used, and it is followed after
    // Execute only if the live set still contains it.
    TBasicAction* action = FAction;
    action->SetActionComponent(component);
    bool result = false;
    try {
        result = action->Execute();
    } catch (...) {
        // The component is cleared on failure too, so a later run does not see a stale originator;
        // the exception then goes on to the caller.
        if (LiveActions().count(action))
            action->SetActionComponent(nullptr);
        throw;
    }
    if (LiveActions().count(action))
        action->SetActionComponent(nullptr);
    return result;
}

bool TBasicActionLink::Update() { return FAction && FAction->Update(); }

void TBasicActionLink::Change()
{
    if (OnChange)
        OnChange(FAction);
}

// --- TContainedAction -----------------------------------------------------------------------------

TContainedAction::~TContainedAction() { SetActionList(nullptr); }

// Keeps both sides in step: the action's list pointer and the list's own vector. A joining action
// goes to the end, so leaving a list and coming back changes its index.
void TContainedAction::SetActionList(TActionList* value)
{
    if (value == FActionList)
        return;
    if (FActionList) {
        auto& actions = FActionList->FActions;
        actions.erase(std::remove(actions.begin(), actions.end(), this), actions.end());
    }
    FActionList = value;
    if (value)
        value->FActions.push_back(this);
}

int TContainedAction::GetIndex() const { return FActionList ? FActionList->IndexOfAction(this) : -1; }

// Tries the list's handler, the action's own handler and then the targets, stopping at the first
// that handles it. An action in a list whose state is not asNormal does nothing; one without a
// list skips both list steps.
bool TContainedAction::Execute()
{
    if (FActionList && FActionList->GetState() != asNormal)
        return false;
    if (FActionList && FActionList->ExecuteAction(this))
        return true;
    if (TBasicAction::Execute())
        return true;
    return OfferToTargets(this, true);
}

// Mirrors Execute step by step, so the party that would run the action is also the one that
// decides whether it is enabled.
bool TContainedAction::Update()
{
    if (FActionList && FActionList->GetState() != asNormal)
        return false;
    if (FActionList && FActionList->UpdateAction(this))
        return true;
    if (TBasicAction::Update())
        return true;
    return OfferToTargets(this, false);
}

// --- TCustomAction --------------------------------------------------------------------------------

TCustomAction::TCustomAction(TComponent* owner) : TContainedAction(owner) {}

// Shared body of the property setters. Take an action captioned Open with two menu items, one
// showing Open and one renamed to Load: setting the caption to Import changes the first and leaves
// the second alone. An equal value returns at once, so neither links nor OnChange hear of it.
// Links that are not a TActionLink are skipped here but still get Change at the end.
template <typename TValue, typename TSetter>
void TCustomAction::ChangeAll(TValue& field, const TValue& value, TSetter setter)
{
    if (field == value)
        return;
    // The links compare their client with the old value, so they run before the field changes.
    for (TBasicActionLink* link : std::vector<TBasicActionLink*>(FClients))
        if (auto* actionLink = dynamic_cast<TActionLink*>(link))
            (actionLink->*setter)(value);
    field = value;
    Change();
}

void TCustomAction::SetCaption(const AnsiString& value) { ChangeAll(FCaption, value, &TActionLink::SetCaption); }
void TCustomAction::SetEnabled(bool value) { ChangeAll(FEnabled, value, &TActionLink::SetEnabled); }
void TCustomAction::SetVisible(bool value) { ChangeAll(FVisible, value, &TActionLink::SetVisible); }
void TCustomAction::SetHint(const AnsiString& value) { ChangeAll(FHint, value, &TActionLink::SetHint); }
void TCustomAction::SetShortCut(TShortCut value) { ChangeAll(FShortCut, value, &TActionLink::SetShortCut); }
void TCustomAction::SetImageIndex(int value) { ChangeAll(FImageIndex, value, &TActionLink::SetImageIndex); }
void TCustomAction::SetHelpContext(int value) { ChangeAll(FHelpContext, value, &TActionLink::SetHelpContext); }

// A checked action that moves into a group wins there: the actions of that group already checked
// are unchecked.
void TCustomAction::SetGroupIndex(int value)
{
    ChangeAll(FGroupIndex, value, &TActionLink::SetGroupIndex);
    if (FChecked)
        TurnSiblingsOff();
}

// FChecking stops re-entry: a link's setter changes a control, and if that control reports back to
// this action the nested call returns at once. The flag is reset on an exception as well,
// otherwise the action could never change its check state again.
void TCustomAction::SetChecked(bool value)
{
    if (FChecking)
        return;
    FChecking = true;
    try {
        ChangeAll(FChecked, value, &TActionLink::SetChecked);
        if (value)
            TurnSiblingsOff();
    } catch (...) {
        FChecking = false;
        throw;
    }
    FChecking = false;
}

// A group index of zero or below means no group. The siblings get SetChecked(false), which does
// not call this method again, so the calls do not run in a circle.
void TCustomAction::TurnSiblingsOff()
{
    // Checking an action of a group unchecks the other actions of its group in the same list.
    if (FGroupIndex <= 0 || !GetActionList())
        return;
    TActionList* list = GetActionList();
    for (int i = 0; i < list->GetActionCount(); ++i)
        if (auto* other = dynamic_cast<TCustomAction*>(list->GetAction(i));
            other && other != this && other->FGroupIndex == FGroupIndex)
            other->SetChecked(false);
}

// Updates first, so the enabled test uses the present state and not the one from the last idle
// pass. Only asSuspended stops here; in any other state but asNormal the check below still
// toggles, and TContainedAction::Execute then returns false.
bool TCustomAction::Execute()
{
    if (GetActionList() && GetActionList()->GetState() == asSuspended)
        return false;
    Update();
    if (!FEnabled)
        return false;
    // Without a group the check toggles on each run. In a group, say index 3, running the checked
    // action again leaves it checked, so the group does not end up with none.
    if (FAutoCheck && (!FChecked || FGroupIndex == 0))
        SetChecked(!FChecked);
    return TContainedAction::Execute();
}

bool TCustomAction::Update()
{
    const bool handled = TContainedAction::Update();
    // Reached when neither a handler nor a target updated the action. Since FEnabled must already
    // be true, this step can only switch the action off, when it has no OnExecute, and never back
    // on.
    if (!handled && FEnabled && FDisableIfNoHandler)
        SetEnabled(static_cast<bool>(OnExecute));
    return handled;
}

// Updates before testing, as the key may arrive before the next idle update. A hidden or disabled
// action returns false, so the key is not reported as used.
bool TCustomAction::DoHandleShortCut()
{
    Update();
    return FEnabled && FVisible && Execute();
}

// --- links ----------------------------------------------------------------------------------------

bool TControlActionLink::IsCaptionLinked() const { return Action() && FControl->GetText() == Action()->GetCaption(); }
// A property counts as linked while the control's value equals the action's. No flag is stored, so
// a control given its own value drops out, and joins again once the two values coincide.
bool TControlActionLink::IsEnabledLinked() const { return Action() && FControl->GetEnabled() == Action()->GetEnabled(); }
bool TControlActionLink::IsHintLinked() const { return Action() && FControl->GetHint() == Action()->GetHint(); }
bool TControlActionLink::IsVisibleLinked() const { return Action() && FControl->GetVisible() == Action()->GetVisible(); }

void TControlActionLink::SetCaption(const AnsiString& value)
{
    if (IsCaptionLinked())
        FControl->SetText(value);
}

// If the action is enabled and the control was disabled by hand, disabling the action skips the
// control; both are then disabled, so the next enabling reaches it again.
void TControlActionLink::SetEnabled(bool value)
{
    if (IsEnabledLinked())
        FControl->SetEnabled(value);
}

void TControlActionLink::SetHint(const AnsiString& value)
{
    if (IsHintLinked())
        FControl->SetHint(value);
}

void TControlActionLink::SetVisible(bool value)
{
    if (IsVisibleLinked())
        FControl->SetVisible(value);
}

// Unlike the setters, this overwrites the control's values without comparing, which creates the
// equality the linked tests depend on later.
void TControlActionLink::AssignClient()
{
    TCustomAction* action = Action();
    if (!action)
        return;
    FControl->SetText(action->GetCaption());
    FControl->SetEnabled(action->GetEnabled());
    FControl->SetHint(action->GetHint());
    FControl->SetVisible(action->GetVisible());
}

// Only check boxes and radio buttons have a check state to compare. Any other button gives false,
// which makes SetChecked do nothing for it.
bool TButtonActionLink::IsCheckedLinked() const
{
    if (!Action())
        return false;
    if (auto* check = dynamic_cast<TCustomCheckBox*>(FControl))
        return check->GetChecked() == Action()->GetChecked();
    if (auto* radio = dynamic_cast<TRadioButton*>(FControl))
        return radio->GetChecked() == Action()->GetChecked();
    return false;
}

void TButtonActionLink::SetChecked(bool value)
{
    if (!IsCheckedLinked())
        return;
    // The action's own Checked follows from its execution; showing it must not click the box again.
    if (auto* check = dynamic_cast<TCustomCheckBox*>(FControl))
        check->Perform(BM_SETCHECK, value ? BST_CHECKED : BST_UNCHECKED, 0);
    else if (auto* radio = dynamic_cast<TRadioButton*>(FControl))
        radio->SetChecked(value);
}

void TButtonActionLink::AssignClient()
{
    TControlActionLink::AssignClient();
    if (TCustomAction* action = Action()) {
        if (auto* check = dynamic_cast<TCustomCheckBox*>(FControl))
            check->Perform(BM_SETCHECK, action->GetChecked() ? BST_CHECKED : BST_UNCHECKED, 0);
        else if (auto* radio = dynamic_cast<TRadioButton*>(FControl))
            radio->Perform(BM_SETCHECK, action->GetChecked() ? BST_CHECKED : BST_UNCHECKED, 0);
    }
}

// Down follows Checked only for a button that is in a group and may be all up; a button with group
// index 0 is never linked here.
bool TSpeedButtonActionLink::IsCheckedLinked() const
{
    auto* button = dynamic_cast<TSpeedButton*>(FControl);
    return Action() && button && button->GetGroupIndex() != 0 && button->GetAllowAllUp() && button->GetDown() == Action()->GetChecked();
}

bool TSpeedButtonActionLink::IsGroupIndexLinked() const
{
    auto* button = dynamic_cast<TSpeedButton*>(FControl);
    return Action() && button && button->GetGroupIndex() == Action()->GetGroupIndex();
}

void TSpeedButtonActionLink::SetChecked(bool value)
{
    // The plain cast is valid because IsCheckedLinked is true only after its dynamic_cast to
    // TSpeedButton succeeded. The other setters of the button links use the same pattern.
    if (IsCheckedLinked())
        static_cast<TSpeedButton*>(FControl)->SetDown(value);
}

void TSpeedButtonActionLink::SetGroupIndex(int value)
{
    if (IsGroupIndexLinked())
        static_cast<TSpeedButton*>(FControl)->SetGroupIndex(value);
}

void TSpeedButtonActionLink::AssignClient()
{
    TControlActionLink::AssignClient();
    auto* button = dynamic_cast<TSpeedButton*>(FControl);
    if (TCustomAction* action = Action(); action && button) {
        // The group goes first, because the next test reads it back from the button: with group 0
        // Down is left untouched.
        button->SetGroupIndex(action->GetGroupIndex());
        if (button->GetGroupIndex() != 0)
            button->SetDown(action->GetChecked());
    }
}

// A tool button needs no group for this, unlike a speed button.
bool TToolButtonActionLink::IsCheckedLinked() const
{
    auto* button = dynamic_cast<TToolButton*>(FControl);
    return Action() && button && button->GetDown() == Action()->GetChecked();
}

bool TToolButtonActionLink::IsImageIndexLinked() const
{
    auto* button = dynamic_cast<TToolButton*>(FControl);
    return Action() && button && button->GetImageIndex() == Action()->GetImageIndex();
}

void TToolButtonActionLink::SetChecked(bool value)
{
    if (IsCheckedLinked())
        static_cast<TToolButton*>(FControl)->SetDown(value);
}

void TToolButtonActionLink::SetImageIndex(int value)
{
    if (IsImageIndexLinked())
        static_cast<TToolButton*>(FControl)->SetImageIndex(value);
}

void TToolButtonActionLink::AssignClient()
{
    TControlActionLink::AssignClient();
    auto* button = dynamic_cast<TToolButton*>(FControl);
    if (TCustomAction* action = Action(); action && button) {
        button->SetDown(action->GetChecked());
        button->SetImageIndex(action->GetImageIndex());
    }
}

bool TMenuActionLink::IsCaptionLinked() const { return Action() && FItem->GetCaption() == Action()->GetCaption(); }
bool TMenuActionLink::IsCheckedLinked() const { return Action() && FItem->GetChecked() == Action()->GetChecked(); }
bool TMenuActionLink::IsEnabledLinked() const { return Action() && FItem->GetEnabled() == Action()->GetEnabled(); }
bool TMenuActionLink::IsHintLinked() const { return Action() && FItem->GetHint() == Action()->GetHint(); }
bool TMenuActionLink::IsVisibleLinked() const { return Action() && FItem->GetVisible() == Action()->GetVisible(); }
bool TMenuActionLink::IsShortCutLinked() const { return Action() && FItem->GetShortCut() == Action()->GetShortCut(); }
bool TMenuActionLink::IsImageIndexLinked() const { return Action() && FItem->GetImageIndex() == Action()->GetImageIndex(); }
bool TMenuActionLink::IsGroupIndexLinked() const { return Action() && FItem->GetGroupIndex() == Action()->GetGroupIndex(); }

// The menu setters keep the same rule as those for controls: an item whose value was changed on
// its own is not overwritten.
void TMenuActionLink::SetCaption(const AnsiString& value)
{
    if (IsCaptionLinked())
        FItem->SetCaption(value);
}
void TMenuActionLink::SetChecked(bool value)
{
    if (IsCheckedLinked())
        FItem->SetChecked(value);
}
void TMenuActionLink::SetEnabled(bool value)
{
    if (IsEnabledLinked())
        FItem->SetEnabled(value);
}
void TMenuActionLink::SetHint(const AnsiString& value)
{
    if (IsHintLinked())
        FItem->SetHint(value);
}
void TMenuActionLink::SetVisible(bool value)
{
    if (IsVisibleLinked())
        FItem->SetVisible(value);
}
void TMenuActionLink::SetShortCut(TShortCut value)
{
    if (IsShortCutLinked())
        FItem->SetShortCut(value);
}
void TMenuActionLink::SetImageIndex(int value)
{
    if (IsImageIndexLinked())
        FItem->SetImageIndex(value);
}
// An item's group index is passed as a Byte, so only 0 to 255 arrive unchanged.
void TMenuActionLink::SetGroupIndex(int value)
{
    if (IsGroupIndexLinked())
        FItem->SetGroupIndex(static_cast<Byte>(value));
}
void TMenuActionLink::SetHelpContext(int value)
{
    if (Action() && FItem->GetHelpContext() == Action()->GetHelpContext())
        FItem->SetHelpContext(value);
}

bool TMenuActionLink::HandlesAutoCheck() const { return Action() && Action()->GetAutoCheck(); }

// Copies everything without comparing, so that each property starts out linked.
void TMenuActionLink::AssignClient()
{
    TCustomAction* action = Action();
    if (!action)
        return;
    FItem->SetCaption(action->GetCaption());
    FItem->SetChecked(action->GetChecked());
    FItem->SetEnabled(action->GetEnabled());
    FItem->SetHint(action->GetHint());
    FItem->SetVisible(action->GetVisible());
    FItem->SetShortCut(action->GetShortCut());
    FItem->SetImageIndex(action->GetImageIndex());
    FItem->SetGroupIndex(static_cast<Byte>(action->GetGroupIndex()));
    FItem->SetHelpContext(action->GetHelpContext());
    FItem->SetAutoCheck(action->GetAutoCheck());
}

// --- TActionList ----------------------------------------------------------------------------------

TActionList::TActionList(TComponent* owner) : TComponent(owner) { InstallActionShortCuts(); }

// Actions may outlive their list, so each is detached. The loop needs a copy because
// SetActionList(nullptr) erases the action from FActions.
TActionList::~TActionList()
{
    for (TContainedAction* action : std::vector<TContainedAction*>(FActions))
        action->SetActionList(nullptr);
}

TContainedAction* TActionList::GetAction(int index) const
{
    if (index < 0 || index >= GetActionCount())
        throw EListError(Format("List index out of bounds (%d)", {index}));
    return FActions[static_cast<size_t>(index)];
}

int TActionList::IndexOfAction(const TContainedAction* action) const
{
    const auto it = std::find(FActions.begin(), FActions.end(), action);
    return it == FActions.end() ? -1 : static_cast<int>(it - FActions.begin());
}

// The list's handler must set handled to true to end the search. This differs from an action's own
// OnExecute, whose mere presence counts as handling.
bool TActionList::ExecuteAction(TBasicAction* action)
{
    bool handled = false;
    if (OnExecute)
        OnExecute(action, handled);
    return handled;
}

bool TActionList::UpdateAction(TBasicAction* action)
{
    bool handled = false;
    if (OnUpdate)
        OnUpdate(action, handled);
    return handled;
}

// The new state is stored before the actions are enabled and OnChange is called, so code reached
// from there already sees it. Going back to asNormal restores no earlier enabled values; those
// come from later updates.
void TActionList::SetState(TActionListState value)
{
    if (value == FState)
        return;
    FState = value;
    if (value == asSuspendedEnabled)
        for (TContainedAction* action : FActions)
            if (auto* custom = dynamic_cast<TCustomAction*>(action))
                custom->SetEnabled(true);
    if (OnChange)
        OnChange(this);
}

// The first action in list order with the matching key decides the result. If it is disabled or
// hidden, a later action with the same key is not tried.
bool TActionList::IsShortCut(TWMKey& message)
{
    if (FState != asNormal)
        return false;
    const TShortCut shortCut = ShortCutFromMessage(message);
    // Zero stands for no shortcut. Without this test such a key would match the first action that
    // has none assigned.
    if (shortCut == 0)
        return false;
    for (TContainedAction* action : std::vector<TContainedAction*>(FActions))
        if (auto* custom = dynamic_cast<TCustomAction*>(action); custom && custom->GetShortCut() == shortCut)
            return custom->DoHandleShortCut();
    return false;
}

void UpdateActions()
{
    // Works from a copy, since handlers may create or destroy actions. The lookup must come before
    // ClientCount, which would otherwise be called on a destroyed action. Actions without links
    // have nothing to show and are skipped.
    for (TBasicAction* action : std::vector<TBasicAction*>(LiveActions().begin(), LiveActions().end()))
        if (LiveActions().count(action) && action->ClientCount() > 0)
            action->Update();
}

void UpdateFormActions(TCustomForm* form)
{
    if (!form)
        return;
    // Actions owned by the form, or by a component the form owns (an action list's owner chain). The
    // application asks this of every shown form each time it goes idle, and most forms own no action:
    // find the form's actions first, then update them, each one while it still lives.
    auto ownedByForm = [form](const TBasicAction* action) {
        // Climbs from owner to owner, so an action owned by a list that the form owns is found on
        // the second step.
        for (TComponent* owner = action->Owner(); owner; owner = owner->Owner())
            if (owner == form)
                return true;
        return false;
    };
    std::vector<TBasicAction*> actions;
    for (TBasicAction* action : LiveActions())
        if (action->ClientCount() > 0 && ownedByForm(action))
            actions.push_back(action);
    // Both conditions are tested again because an earlier update in this loop may have destroyed
    // the action or removed its last link.
    for (TBasicAction* action : actions)
        if (LiveActions().count(action) && action->ClientCount() > 0)
            action->Update();
}

// --- standard edit actions ------------------------------------------------------------------------

TEditAction::TEditAction(TComponent* owner) : TAction(owner) {}

// Asks the control to announce its destruction, which Notification uses to clear FControl. The
// request to the former control is withdrawn first.
void TEditAction::SetControl(TTextEditControl* value)
{
    if (value == FControl)
        return;
    if (FControl)
        FControl->RemoveFreeNotification(this);
    FControl = value;
    if (value)
        value->FreeNotification(this);
}

void TEditAction::Notification(TComponent* component, TOperation operation)
{
    TAction::Notification(component, operation);
    if (operation == opRemove && component == FControl)
        FControl = nullptr;
}

// With a control set, only that one is accepted; otherwise any text edit is. Either way it must
// have the focus, so the parents and forms offered by ActionTargets are turned down.
bool TEditAction::HandlesTarget(TObject* target)
{
    auto* edit = dynamic_cast<TTextEditControl*>(target);
    if (FControl)
        return target == FControl && FControl->Focused();
    return edit && edit->Focused();
}

// Gives null for anything but a text edit. The callers use the result unchecked, relying on
// HandlesTarget having accepted the target first.
TTextEditControl* TEditAction::TargetEdit(TObject* target) const { return dynamic_cast<TTextEditControl*>(target); }

void TEditAction::UpdateTarget(TObject*) { SetEnabled(true); }

void TEditCut::ExecuteTarget(TObject* target) { TargetEdit(target)->CutToClipboard(); }
void TEditCut::UpdateTarget(TObject* target)
{
    TTextEditControl* edit = TargetEdit(target);
    // Cutting needs a selection and a writable edit, and is refused for a password field, whose
    // text would otherwise reach the clipboard.
    SetEnabled(edit->GetSelLength() > 0 && !edit->GetReadOnly() && edit->GetPasswordChar() == 0);
}

void TEditCopy::ExecuteTarget(TObject* target) { TargetEdit(target)->CopyToClipboard(); }
void TEditCopy::UpdateTarget(TObject* target)
{
    TTextEditControl* edit = TargetEdit(target);
    // Read-only text may be copied, so only the selection and the password character count.
    SetEnabled(edit->GetSelLength() > 0 && edit->GetPasswordChar() == 0);
}

void TEditPaste::ExecuteTarget(TObject* target) { TargetEdit(target)->PasteFromClipboard(); }
void TEditPaste::UpdateTarget(TObject* target) { SetEnabled(!TargetEdit(target)->GetReadOnly()); }

void TEditSelectAll::ExecuteTarget(TObject* target) { TargetEdit(target)->SelectAll(); }
void TEditSelectAll::UpdateTarget(TObject* target)
{
    TTextEditControl* edit = TargetEdit(target);
    SetEnabled(!edit->GetWideText().empty());
}

void TEditUndo::ExecuteTarget(TObject* target) { TargetEdit(target)->Undo(); }
void TEditUndo::UpdateTarget(TObject* target)
{
    SetEnabled(TargetEdit(target)->GetCanUndo() && !TargetEdit(target)->GetReadOnly());
}

void TEditDelete::ExecuteTarget(TObject* target)
{
    TTextEditControl* edit = TargetEdit(target);
    // With nothing selected, the character after the caret is selected first. The boundary search
    // keeps a character of several units whole: with the caret at 4 and the next boundary at 6,
    // the length becomes 2.
    if (edit->GetSelLength() == 0)
        edit->SetSelLength(NextCharBoundary(edit->GetWideText(), edit->GetSelStart()) - edit->GetSelStart());
    edit->ClearSelection();
}
// No selection is required, because ExecuteTarget makes one itself.
void TEditDelete::UpdateTarget(TObject* target) { SetEnabled(!TargetEdit(target)->GetReadOnly()); }

// --- standard MDI window actions ------------------------------------------------------------------

TWindowAction::TWindowAction(TComponent* owner) : TAction(owner) {}

void TWindowAction::SetForm(TCustomForm* value)
{
    if (value == FForm)
        return;
    if (FForm)
        FForm->RemoveFreeNotification(this);
    FForm = value;
    if (value)
        value->FreeNotification(this);
}

void TWindowAction::Notification(TComponent* component, TOperation operation)
{
    TAction::Notification(component, operation);
    if (operation == opRemove && component == FForm)
        FForm = nullptr;
}

// A form set explicitly is the only one accepted; otherwise any MDI frame is. This check is what
// makes the static_casts to TCustomForm in the methods below valid.
bool TWindowAction::HandlesTarget(TObject* target)
{
    if (FForm)
        return target == FForm;
    auto* form = dynamic_cast<TCustomForm*>(target);
    return form && form->GetFormStyle() == fsMDIForm;
}

void TWindowAction::UpdateTarget(TObject* target)
{
    SetEnabled(static_cast<TCustomForm*>(target)->GetMDIChildCount() > 0);
}

void TWindowClose::ExecuteTarget(TObject* target)
{
    if (TCustomForm* child = static_cast<TCustomForm*>(target)->GetActiveMDIChild())
        child->Close();
}

// Closing needs an active child, so this replaces the inherited test, which only asks whether
// there are children.
void TWindowClose::UpdateTarget(TObject* target)
{
    SetEnabled(static_cast<TCustomForm*>(target)->GetActiveMDIChild() != nullptr);
}

void TWindowCascade::ExecuteTarget(TObject* target) { static_cast<TCustomForm*>(target)->Cascade(); }

void TWindowTileHorizontal::ExecuteTarget(TObject* target)
{
    auto* form = static_cast<TCustomForm*>(target);
    // Tile takes no direction, so the mode has to be set before the call.
    form->SetTileMode(tbHorizontal);
    form->Tile();
}

void TWindowTileVertical::ExecuteTarget(TObject* target)
{
    auto* form = static_cast<TCustomForm*>(target);
    form->SetTileMode(tbVertical);
    form->Tile();
}

void TWindowMinimizeAll::ExecuteTarget(TObject* target)
{
    auto* form = static_cast<TCustomForm*>(target);
    // Last first, as the frame lists its children from the most recently active.
    for (int i = form->GetMDIChildCount() - 1; i >= 0; --i)
        form->GetMDIChild(i)->SetWindowState(wsMinimized);
}

void TWindowArrange::ExecuteTarget(TObject* target) { static_cast<TCustomForm*>(target)->ArrangeIcons(); }
