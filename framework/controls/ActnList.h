// Actions: one command (caption, hint, short-cut, enabled, checked, visible) shared by the menu items and
// buttons linked to it. A change of the action reaches every client that still shows the action's
// value; a client changed by hand keeps its own. Action lists group actions and answer their
// short-cuts; the standard edit and MDI window actions find their target (the focused edit, the MDI
// frame) themselves.
#pragma once

#include "framework/controls/Menus.h"

#include <vector>

class TActionList;
class TCustomEdit;
class TTextEditControl;

class TBasicActionLink;

class TBasicAction : public TComponent {
public:
    explicit TBasicAction(TComponent* owner);
    ~TBasicAction() override;
    void BeforeDestruction() override;
    // OnExecute, or the action list's / a target's handling; true when something handled it.
    virtual bool Execute();
    // OnUpdate, or the target's state; true when something handled it.
    virtual bool Update();
    virtual bool HandlesTarget(TObject*) { return false; }
    virtual void ExecuteTarget(TObject*) {}
    virtual void UpdateTarget(TObject*) {}
    TComponent* GetActionComponent() const { return FActionComponent; }
    void SetActionComponent(TComponent* value) { FActionComponent = value; }
    void RegisterChanges(TBasicActionLink* link);
    void UnRegisterChanges(TBasicActionLink* link);
    int ClientCount() const { return static_cast<int>(FClients.size()); }

    TNotifyEvent OnExecute;
    TNotifyEvent OnUpdate;
    TNotifyEvent OnChange;

protected:
    virtual void Change();
    std::vector<TBasicActionLink*> FClients;

private:
    TComponent* FActionComponent = nullptr;
};

class TBasicActionLink : public TObject {
public:
    explicit TBasicActionLink(TObject* client) : FClient(client) {}
    ~TBasicActionLink() override;
    TBasicAction* GetAction() const { return FAction; }
    virtual void SetAction(TBasicAction* value);
    virtual bool Execute(TComponent* component = nullptr);
    virtual bool Update();
    TObject* GetClient() const { return FClient; }
    TNotifyEvent OnChange;

protected:
    friend class TBasicAction;
    // The action changed (after its client-specific setters ran).
    virtual void Change();
    // The client takes the action's state (a new link).
    virtual void AssignClient() {}
    TObject* FClient;
    TBasicAction* FAction = nullptr;
};

class TContainedAction : public TBasicAction {
public:
    explicit TContainedAction(TComponent* owner) : TBasicAction(owner) {}
    ~TContainedAction() override;
    TActionList* GetActionList() const { return FActionList; }
    void SetActionList(TActionList* value);
    AnsiString GetCategory() const { return FCategory; }
    void SetCategory(const AnsiString& value) { FCategory = value; }
    int GetIndex() const;
    bool Execute() override;
    bool Update() override;

private:
    TActionList* FActionList = nullptr;
    AnsiString FCategory;
};

class TCustomAction : public TContainedAction {
public:
    explicit TCustomAction(TComponent* owner);
    AnsiString GetCaption() const { return FCaption; }
    void SetCaption(const AnsiString& value);
    bool GetChecked() const { return FChecked; }
    void SetChecked(bool value);
    bool GetEnabled() const { return FEnabled; }
    void SetEnabled(bool value);
    bool GetVisible() const { return FVisible; }
    void SetVisible(bool value);
    AnsiString GetHint() const { return FHint; }
    void SetHint(const AnsiString& value);
    TShortCut GetShortCut() const { return FShortCut; }
    void SetShortCut(TShortCut value);
    int GetImageIndex() const { return FImageIndex; }
    void SetImageIndex(int value);
    int GetHelpContext() const { return FHelpContext; }
    void SetHelpContext(int value);
    int GetGroupIndex() const { return FGroupIndex; }
    void SetGroupIndex(int value);
    bool GetAutoCheck() const { return FAutoCheck; }
    void SetAutoCheck(bool value) { FAutoCheck = value; }
    // An action nobody handles is disabled when it updates.
    bool GetDisableIfNoHandler() const { return FDisableIfNoHandler; }
    void SetDisableIfNoHandler(bool value) { FDisableIfNoHandler = value; }
    bool Execute() override;
    bool Update() override;
    // Updates the action and executes it when it is enabled afterwards (a short-cut).
    bool DoHandleShortCut();

private:
    template <typename TValue, typename TSetter>
    void ChangeAll(TValue& field, const TValue& value, TSetter setter);
    void TurnSiblingsOff();

    AnsiString FCaption;
    bool FChecked = false;
    bool FEnabled = true;
    bool FVisible = true;
    AnsiString FHint;
    TShortCut FShortCut = 0;
    int FImageIndex = -1;
    int FHelpContext = 0;
    int FGroupIndex = 0;
    bool FAutoCheck = false;
    bool FDisableIfNoHandler = true;
    bool FChecking = false;
};

class TAction : public TCustomAction {
public:
    explicit TAction(TComponent* owner) : TCustomAction(owner) {}
};

// The client-specific half of a link: each setter receives the action's new value and applies it when
// the client still showed the action's old value.
class TActionLink : public TBasicActionLink {
public:
    using TBasicActionLink::TBasicActionLink;
    TCustomAction* Action() const { return dynamic_cast<TCustomAction*>(FAction); }
    virtual bool IsCaptionLinked() const { return Action() != nullptr; }
    virtual bool IsCheckedLinked() const { return Action() != nullptr; }
    virtual bool IsEnabledLinked() const { return Action() != nullptr; }
    virtual bool IsHintLinked() const { return Action() != nullptr; }
    virtual bool IsVisibleLinked() const { return Action() != nullptr; }
    virtual bool IsShortCutLinked() const { return Action() != nullptr; }
    virtual bool IsImageIndexLinked() const { return Action() != nullptr; }
    virtual bool IsGroupIndexLinked() const { return Action() != nullptr; }
    virtual void SetCaption(const AnsiString&) {}
    virtual void SetChecked(bool) {}
    virtual void SetEnabled(bool) {}
    virtual void SetHint(const AnsiString&) {}
    virtual void SetVisible(bool) {}
    virtual void SetShortCut(TShortCut) {}
    virtual void SetImageIndex(int) {}
    virtual void SetGroupIndex(int) {}
    virtual void SetHelpContext(int) {}
};

// A link to a control: caption (the control's text), enabled, hint, visible.
class TControlActionLink : public TActionLink {
public:
    explicit TControlActionLink(TControl* client) : TActionLink(client), FControl(client) {}
    bool IsCaptionLinked() const override;
    bool IsEnabledLinked() const override;
    bool IsHintLinked() const override;
    bool IsVisibleLinked() const override;
    void SetCaption(const AnsiString& value) override;
    void SetEnabled(bool value) override;
    void SetHint(const AnsiString& value) override;
    void SetVisible(bool value) override;

protected:
    void AssignClient() override;
    TControl* FControl;
};

// A link to a button control; a check box or radio button also follows Checked.
class TButtonActionLink : public TControlActionLink {
public:
    using TControlActionLink::TControlActionLink;
    bool IsCheckedLinked() const override;
    void SetChecked(bool value) override;

protected:
    void AssignClient() override;
};

// A link to any other windowed control: as a control link.
class TWinControlActionLink : public TControlActionLink {
public:
    using TControlActionLink::TControlActionLink;
};

// A link to a list view: as a windowed control (a list view shows no caption of its own).
class TListViewActionLink : public TWinControlActionLink {
public:
    using TWinControlActionLink::TWinControlActionLink;
};

// A link to a speed button: Checked shows as Down for a button of a group that may be all up, and the
// group index follows the action's.
class TSpeedButtonActionLink : public TControlActionLink {
public:
    using TControlActionLink::TControlActionLink;
    bool IsCheckedLinked() const override;
    bool IsGroupIndexLinked() const override;
    void SetChecked(bool value) override;
    void SetGroupIndex(int value) override;

protected:
    void AssignClient() override;
};

// A link to a tool button: Checked shows as Down, and the image index follows the action's.
class TToolButtonActionLink : public TControlActionLink {
public:
    using TControlActionLink::TControlActionLink;
    bool IsCheckedLinked() const override;
    bool IsImageIndexLinked() const override;
    void SetChecked(bool value) override;
    void SetImageIndex(int value) override;

protected:
    void AssignClient() override;
};

class TMenuActionLink : public TActionLink {
public:
    explicit TMenuActionLink(TMenuItem* client) : TActionLink(client), FItem(client) {}
    bool IsCaptionLinked() const override;
    bool IsCheckedLinked() const override;
    bool IsEnabledLinked() const override;
    bool IsHintLinked() const override;
    bool IsVisibleLinked() const override;
    bool IsShortCutLinked() const override;
    bool IsImageIndexLinked() const override;
    bool IsGroupIndexLinked() const override;
    void SetCaption(const AnsiString& value) override;
    void SetChecked(bool value) override;
    void SetEnabled(bool value) override;
    void SetHint(const AnsiString& value) override;
    void SetVisible(bool value) override;
    void SetShortCut(TShortCut value) override;
    void SetImageIndex(int value) override;
    void SetGroupIndex(int value) override;
    void SetHelpContext(int value) override;
    // The action toggles Checked itself when it auto-checks; the item must not toggle it again.
    bool HandlesAutoCheck() const;

protected:
    void AssignClient() override;

private:
    TMenuItem* FItem;
};

using TActionEvent = std::function<void(TBasicAction* action, bool& handled)>;
enum TActionListState { asNormal, asSuspended, asSuspendedEnabled };

class TActionList : public TComponent {
public:
    explicit TActionList(TComponent* owner);
    ~TActionList() override;
    int GetActionCount() const { return static_cast<int>(FActions.size()); }
    TContainedAction* GetAction(int index) const;
    TContainedAction* Actions(int index) const { return GetAction(index); }
    int IndexOfAction(const TContainedAction* action) const;
    // OnExecute / OnUpdate of the list; true when the handler took the action.
    virtual bool ExecuteAction(TBasicAction* action);
    virtual bool UpdateAction(TBasicAction* action);
    // The enabled action with the key's short-cut executes; true when one did.
    bool IsShortCut(TWMKey& message);
    TActionListState GetState() const { return FState; }
    void SetState(TActionListState value);

    TActionEvent OnExecute;
    TActionEvent OnUpdate;
    TNotifyEvent OnChange;

private:
    friend class TContainedAction;
    std::vector<TContainedAction*> FActions;
    TActionListState FState = asNormal;
};

// Updates every action that has clients (what the application does when it goes idle).
void UpdateActions();
// The same for the actions linked to components owned by form.
void UpdateFormActions(TCustomForm* form);

// --- standard edit actions ---

class TEditAction : public TAction {
public:
    explicit TEditAction(TComponent* owner);
    // The edit to work on; nullptr: the focused edit.
    TTextEditControl* GetControl() const { return FControl; }
    void SetControl(TTextEditControl* value);
    bool HandlesTarget(TObject* target) override;
    void UpdateTarget(TObject* target) override;
    void Notification(TComponent* component, TOperation operation) override;

protected:
    TTextEditControl* TargetEdit(TObject* target) const;

private:
    TTextEditControl* FControl = nullptr;
};

class TEditCut : public TEditAction {
public:
    using TEditAction::TEditAction;
    void ExecuteTarget(TObject* target) override;
    void UpdateTarget(TObject* target) override;
};
class TEditCopy : public TEditAction {
public:
    using TEditAction::TEditAction;
    void ExecuteTarget(TObject* target) override;
    void UpdateTarget(TObject* target) override;
};
class TEditPaste : public TEditAction {
public:
    using TEditAction::TEditAction;
    void ExecuteTarget(TObject* target) override;
    void UpdateTarget(TObject* target) override;
};
class TEditSelectAll : public TEditAction {
public:
    using TEditAction::TEditAction;
    void ExecuteTarget(TObject* target) override;
    void UpdateTarget(TObject* target) override;
};
class TEditUndo : public TEditAction {
public:
    using TEditAction::TEditAction;
    void ExecuteTarget(TObject* target) override;
    void UpdateTarget(TObject* target) override;
};
// Deletes the selection, or the character after the caret when nothing is selected.
class TEditDelete : public TEditAction {
public:
    using TEditAction::TEditAction;
    void ExecuteTarget(TObject* target) override;
    void UpdateTarget(TObject* target) override;
};

// --- standard MDI window actions ---

class TWindowAction : public TAction {
public:
    explicit TWindowAction(TComponent* owner);
    // The MDI frame; nullptr: the frame found from the active form or the main form.
    TCustomForm* GetForm() const { return FForm; }
    void SetForm(TCustomForm* value);
    bool HandlesTarget(TObject* target) override;
    void UpdateTarget(TObject* target) override;
    void Notification(TComponent* component, TOperation operation) override;

private:
    TCustomForm* FForm = nullptr;
};

class TWindowClose : public TWindowAction {
public:
    using TWindowAction::TWindowAction;
    void ExecuteTarget(TObject* target) override;
    void UpdateTarget(TObject* target) override;
};
class TWindowCascade : public TWindowAction {
public:
    using TWindowAction::TWindowAction;
    void ExecuteTarget(TObject* target) override;
};
class TWindowTileHorizontal : public TWindowAction {
public:
    using TWindowAction::TWindowAction;
    void ExecuteTarget(TObject* target) override;
};
class TWindowTileVertical : public TWindowAction {
public:
    using TWindowAction::TWindowAction;
    void ExecuteTarget(TObject* target) override;
};
class TWindowMinimizeAll : public TWindowAction {
public:
    using TWindowAction::TWindowAction;
    void ExecuteTarget(TObject* target) override;
};
class TWindowArrange : public TWindowAction {
public:
    using TWindowAction::TWindowAction;
    void ExecuteTarget(TObject* target) override;
};
