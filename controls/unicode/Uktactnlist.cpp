// Actions with wide captions and hints.
#include "controls/unicode/Uktactnlist.h"

#include "controls/unicode/Uktclasses.h"
#include "controls/unicode/Uktcontrols.h"
#include "controls/unicode/Uktmenus.h"
#include "controls/unicode/Uktsystem.h"
#include "framework/controls/Buttons.h"
#include "framework/controls/ComCtrls.h"
#include "framework/controls/StdCtrls.h"

// The client's run-time class picks the getter: a menu item first, then a control. Anything else,
// a null client included, fails both casts and gets the empty text, which callers cannot tell from
// a client with an empty caption.
WideString UktActionClient_GetCaption(TObject* client)
{
    if (auto* item = dynamic_cast<TMenuItem*>(client))
        return WideGetMenuItemCaption(item);
    if (auto* control = dynamic_cast<TControl*>(client))
        return UktControl_GetText(control);
    return WideString();
}

// The cast order matches UktActionClient_GetCaption, so a text is written through the same branch
// that reads it. A client that is neither a menu item nor a control is ignored without an error.
void UktActionClient_SetCaption(TObject* client, const WideString& value)
{
    if (auto* item = dynamic_cast<TMenuItem*>(client))
        WideSetMenuItemCaption(item, value);
    else if (auto* control = dynamic_cast<TControl*>(client))
        UktControl_SetText(control, value);
}

WideString UktActionClient_GetHint(TObject* client)
{
    if (auto* item = dynamic_cast<TMenuItem*>(client))
        return WideGetMenuItemHint(item);
    if (auto* control = dynamic_cast<TControl*>(client))
        return UktControl_GetHint(control);
    return WideString();
}

void UktActionClient_SetHint(TObject* client, const WideString& value)
{
    if (auto* item = dynamic_cast<TMenuItem*>(client))
        WideSetMenuItemHint(item, value);
    else if (auto* control = dynamic_cast<TControl*>(client))
        UktControl_SetHint(control, value);
}

// TUktWideAction::SetCaption calls this before its own text changes. With oldValue "Open" and
// newValue "Load", a client showing "Open" gets "Load", while one showing "Open file" keeps its
// text. Links without a client are skipped.
void UktAction_UpdateClientCaptions(const std::vector<TBasicActionLink*>& clients, const WideString& oldValue,
                                    const WideString& newValue)
{
    for (TBasicActionLink* link : clients)
        if (TObject* client = link->GetClient(); client && UktActionClient_GetCaption(client) == oldValue)
            UktActionClient_SetCaption(client, newValue);
}

void UktAction_UpdateClientHints(const std::vector<TBasicActionLink*>& clients, const WideString& oldValue,
                                 const WideString& newValue)
{
    for (TBasicActionLink* link : clients)
        if (TObject* client = link->GetClient(); client && UktActionClient_GetHint(client) == oldValue)
            UktActionClient_SetHint(client, newValue);
}

// Caption and hint are left out on purpose: TUktWideAction::Assign calls
// UktAction_AfterInherited_Assign next, which copies them in wide form.
void UktAction_AssignState(TCustomAction* dest, TCustomAction* source)
{
    dest->SetEnabled(source->GetEnabled());
    dest->SetChecked(source->GetChecked());
    dest->SetVisible(source->GetVisible());
    dest->SetShortCut(source->GetShortCut());
    dest->SetImageIndex(source->GetImageIndex());
    dest->SetHelpContext(source->GetHelpContext());
}

void UktActionChange(TObject* client, IUktAction* action, bool checkDefaults)
{
    if (!action)
        return;
    const WideString caption = UktActionClient_GetCaption(client);
    const auto* component = dynamic_cast<TComponent*>(client);
    // A control named Button1 that still shows "Button1" counts as untouched and takes the
    // action's caption; one showing "Save" keeps it when checkDefaults is set. A client that is
    // not a component has no Name, so there only an empty caption counts as the default.
    const bool captionIsDefault =
        caption.empty() || (component && caption == UktAnsiToWide(component->GetName()));
    if (!checkDefaults || captionIsDefault)
        UktActionClient_SetCaption(client, action->GetCaption());
    if (!checkDefaults || UktActionClient_GetHint(client).empty())
        UktActionClient_SetHint(client, action->GetHint());
}

// FSaved copies the state before the body overwrites it, and the destructor writes that copy back,
// so scopes on one action must end in reverse order of their start.
TUktPendingTextScope::TUktPendingTextScope(TUktPendingText& state, const WideString& shownBefore,
                                           const WideString& newText)
    : FState(state), FSaved(state)
{
    FState.Updating = true;
    FState.ShownBefore = shownBefore;
    FState.NewText = newText;
    // Pending compares the framework's current 8-bit text with this target, so the change stops
    // counting as pending once the framework holds the 8-bit form, even while the scope is still
    // open.
    FState.AnsiTarget = UktWideToAnsi(newText);
}

// --- links to the kit's controls and menu items ------------------------------------------------------

WideString UktAction_GetCaption(TCustomAction* action)
{
    // IUktAction is not a base of TCustomAction, so this is a cross-cast on the object's real
    // class; it succeeds for actions built on TUktWideAction and gives null for plain framework
    // actions.
    if (auto* wide = dynamic_cast<IUktAction*>(action))
        return wide->GetCaption();
    return UktAnsiToWide(action->GetCaption());
}

WideString UktAction_GetHint(TCustomAction* action)
{
    if (auto* wide = dynamic_cast<IUktAction*>(action))
        return wide->GetHint();
    return UktAnsiToWide(action->GetHint());
}

void UktAction_SetCaption(TCustomAction* action, const WideString& value)
{
    if (auto* wide = dynamic_cast<IUktAction*>(action))
        wide->SetCaption(value);
    else
        action->SetCaption(UktWideToAnsi(value));
}

void UktAction_SetHint(TCustomAction* action, const WideString& value)
{
    if (auto* wide = dynamic_cast<IUktAction*>(action))
        wide->SetHint(value);
    else
        action->SetHint(UktWideToAnsi(value));
}

// Reading and writing both go through the wide accessors, so a kit action copied to a kit action
// loses no characters; a framework action at either end limits the text to its 8-bit form.
void UktAction_AfterInherited_Assign(TCustomAction* action, TPersistent* source)
{
    if (auto* from = dynamic_cast<TCustomAction*>(source)) {
        UktAction_SetCaption(action, UktAction_GetCaption(from));
        UktAction_SetHint(action, UktAction_GetHint(from));
    } else if (auto* control = dynamic_cast<TControl*>(source)) {
        UktAction_SetCaption(action, UktControl_GetText(control));
        UktAction_SetHint(action, UktControl_GetHint(control));
    }
}

// The lambdas hold the raw action pointer, so the returned list must not be used after the action
// is gone.
std::vector<TUktPublishedProperty> UktAction_PublishedProperties(TCustomAction* action)
{
    return {
        {"Caption", pkWideString, [action] { return UktAction_GetCaption(action); },
         [action](const WideString& value) { UktAction_SetCaption(action, value); },
         [action] { return !UktAction_GetCaption(action).empty(); }, NoDefault},
        {"Hint", pkWideString, [action] { return UktAction_GetHint(action); },
         [action](const WideString& value) { UktAction_SetHint(action, value); },
         [action] { return !UktAction_GetHint(action).empty(); }, NoDefault},
    };
}

// The plain values are handled before their companions. When a filer being read holds both, an
// accepted companion is applied later and has the last word.
void UktAction_DefineProperties(TUktFiler* filer, TCustomAction* action)
{
    const std::vector<TUktPublishedProperty> properties = UktAction_PublishedProperties(action);
    if (filer->Writing())
        UktWritePublishedProperties(filer, properties);
    else
        UktReadPublishedProperties(filer, properties);
    UktPersistent_AfterInherited_DefineProperties(filer, properties);
}

// The tests run left to right, so a null action is turned away before its caption is asked for.
bool UktActionLink_IsCaptionLinked(bool linked, TCustomAction* action, TObject* client)
{
    return linked && action && UktAction_GetCaption(action) == UktActionClient_GetCaption(client);
}

bool UktActionLink_IsHintLinked(bool linked, TCustomAction* action, TObject* client)
{
    return linked && action && UktAction_GetHint(action) == UktActionClient_GetHint(client);
}

WideString UktAction_GetNewCaption(TCustomAction* action, const WideString& defaultText)
{
    auto* wide = dynamic_cast<IUktAction*>(action);
    return wide ? wide->GetNewCaption(defaultText) : defaultText;
}

WideString UktAction_GetNewHint(TCustomAction* action, const WideString& defaultText)
{
    auto* wide = dynamic_cast<IUktAction*>(action);
    return wide ? wide->GetNewHint(defaultText) : defaultText;
}

// While a wide change is pending, the action still answers its old caption. A client already given
// the new one by UktAction_UpdateClientCaptions then fails the wide comparison, arrives here with
// linked false and is not overwritten.
void UktActionLink_SetCaption(bool linked, TCustomAction* action, TObject* client, const AnsiString& value)
{
    if (linked)
        UktActionClient_SetCaption(client, UktAction_GetNewCaption(action, UktAnsiToWide(value)));
}

void UktActionLink_SetHint(bool linked, TCustomAction* action, TObject* client, const AnsiString& value)
{
    if (linked)
        UktActionClient_SetHint(client, UktAction_GetNewHint(action, UktAnsiToWide(value)));
}

// A null sender fails the first cast and returns. For a framework action nothing is done here, so
// its 8-bit texts are left to the inherited code.
void UktControl_BeforeInherited_ActionChange(TObject* client, TBasicAction* sender, bool checkDefaults)
{
    if (!dynamic_cast<TCustomAction*>(sender))
        return;
    if (auto* wide = dynamic_cast<IUktAction*>(sender))
        UktActionChange(client, wide, checkDefaults);
}

// The tests go from special to general. A list view is also a windowed control, so with the
// TWinControl test first it would get the plain windowed link and lose the behaviour of
// TListViewActionLink.
std::unique_ptr<TControlActionLink> UktControl_CreateActionLink(TControl* control)
{
    if (dynamic_cast<TListView*>(control))
        return std::make_unique<TUktListViewActionLink>(control);
    if (dynamic_cast<TComboBoxEx*>(control))
        return std::make_unique<TUktComboBoxExActionLink>(control);
    if (dynamic_cast<TSpeedButton*>(control))
        return std::make_unique<TUktSpeedButtonActionLink>(control);
    if (dynamic_cast<TToolButton*>(control))
        return std::make_unique<TUktToolButtonActionLink>(control);
    if (dynamic_cast<TButtonControl*>(control))
        return std::make_unique<TUktButtonActionLink>(control);
    if (dynamic_cast<TWinControl*>(control))
        return std::make_unique<TUktWinControlActionLink>(control);
    return std::make_unique<TUktControlActionLink>(control);
}
