// Actions with wide captions and hints.
#include "controls/unicode/Uktactnlist.h"

#include "controls/unicode/Uktclasses.h"
#include "controls/unicode/Uktcontrols.h"
#include "controls/unicode/Uktmenus.h"
#include "controls/unicode/Uktsystem.h"

WideString UktActionClient_GetCaption(TObject* client)
{
    if (auto* item = dynamic_cast<TMenuItem*>(client))
        return WideGetMenuItemCaption(item);
    if (auto* control = dynamic_cast<TControl*>(client))
        return UktControl_GetText(control);
    return WideString();
}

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

WideString TUktAction::GetCaption() { return GetSyncedWideString(FWideCaption, TAction::GetCaption()); }

void TUktAction::SetCaption(const WideString& value)
{
    const WideString old = GetCaption();
    if (value == old)
        return;
    // The framework's links compare 8-bit texts, which cannot tell two captions apart that differ only
    // where the 8-bit page has no character; the wide pass compares the wide texts.
    for (TBasicActionLink* link : FClients)
        if (TObject* client = link->GetClient(); client && UktActionClient_GetCaption(client) == old)
            UktActionClient_SetCaption(client, value);
    SetSyncedWideString(value, FWideCaption, TAction::GetCaption(),
                        [this](const AnsiString& ansi) { TAction::SetCaption(ansi); });
}

WideString TUktAction::GetHint() { return GetSyncedWideString(FWideHint, TAction::GetHint()); }

void TUktAction::SetHint(const WideString& value)
{
    const WideString old = GetHint();
    if (value == old)
        return;
    for (TBasicActionLink* link : FClients)
        if (TObject* client = link->GetClient(); client && UktActionClient_GetHint(client) == old)
            UktActionClient_SetHint(client, value);
    SetSyncedWideString(value, FWideHint, TAction::GetHint(),
                        [this](const AnsiString& ansi) { TAction::SetHint(ansi); });
}

void TUktAction::Assign(TPersistent* source)
{
    if (auto* action = dynamic_cast<TCustomAction*>(source)) {
        SetEnabled(action->GetEnabled());
        SetChecked(action->GetChecked());
        SetVisible(action->GetVisible());
        SetShortCut(action->GetShortCut());
        SetImageIndex(action->GetImageIndex());
        SetHelpContext(action->GetHelpContext());
        if (auto* wide = dynamic_cast<TUktAction*>(action)) {
            SetCaption(wide->GetCaption());
            SetHint(wide->GetHint());
        } else {
            SetCaption(UktAnsiToWide(action->GetCaption()));
            SetHint(UktAnsiToWide(action->GetHint()));
        }
        return;
    }
    TAction::Assign(source);
}

void TUktAction::AssignWideTexts(TObject* client)
{
    UktActionClient_SetCaption(client, GetCaption());
    UktActionClient_SetHint(client, GetHint());
}

void UktActionChange(TObject* client, TUktAction* action, bool checkDefaults)
{
    if (!action)
        return;
    const WideString caption = UktActionClient_GetCaption(client);
    const auto* component = dynamic_cast<TComponent*>(client);
    const bool captionIsDefault =
        caption.empty() || (component && caption == UktAnsiToWide(component->GetName()));
    if (!checkDefaults || captionIsDefault)
        UktActionClient_SetCaption(client, action->GetCaption());
    if (!checkDefaults || UktActionClient_GetHint(client).empty())
        UktActionClient_SetHint(client, action->GetHint());
}
