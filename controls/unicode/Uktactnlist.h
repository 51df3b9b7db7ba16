// Actions with wide captions and hints, and the wide road from an action to the clients linked to it.
#pragma once

#include "controls/unicode/Uktclasses.h"
#include "controls/unicode/Uktsystem.h"
#include "framework/controls/ActnList.h"

#include <vector>

// The wide caption and hint of a link's client: a kit menu item or control, else the 8-bit text made wide.
WideString UktActionClient_GetCaption(TObject* client);
void UktActionClient_SetCaption(TObject* client, const WideString& value);
WideString UktActionClient_GetHint(TObject* client);
void UktActionClient_SetHint(TObject* client, const WideString& value);

// What every action of the kit offers: wide caption and hint.
class IUktAction {
public:
    virtual ~IUktAction() = default;
    virtual WideString GetCaption() = 0;
    virtual WideString GetHint() = 0;
};

// Hands a changed wide text to every linked client that still shows the old one; the wide comparison
// also catches two texts that the framework's 8-bit links cannot tell apart.
void UktAction_UpdateClientCaptions(const std::vector<TBasicActionLink*>& clients, const WideString& oldValue,
                                    const WideString& newValue);
void UktAction_UpdateClientHints(const std::vector<TBasicActionLink*>& clients, const WideString& oldValue,
                                 const WideString& newValue);

// Copies the framework state of one action to another (enabled, checked, visible, shortcut, image, help).
void UktAction_AssignState(TCustomAction* dest, TCustomAction* source);

// Wide caption and hint on any framework action. A new caption or hint reaches every linked client that
// still shows the old one, even when the old and the new text have the same 8-bit form; a client whose
// text was changed by hand keeps it. The framework's 8-bit caption and hint hold the conversions; once
// one of them is changed through the framework, the wide value follows it.
template <class TBase>
class TUktWideAction : public TBase, public IUktAction {
public:
    using TBase::TBase;
    WideString GetCaption() override { return GetSyncedWideString(FWideCaption, TBase::GetCaption()); }
    void SetCaption(const WideString& value)
    {
        const WideString old = GetCaption();
        if (value == old)
            return;
        UktAction_UpdateClientCaptions(this->FClients, old, value);
        SetSyncedWideString(value, FWideCaption, TBase::GetCaption(),
                            [this](const AnsiString& ansi) { TBase::SetCaption(ansi); });
    }
    WideString GetHint() override { return GetSyncedWideString(FWideHint, TBase::GetHint()); }
    void SetHint(const WideString& value)
    {
        const WideString old = GetHint();
        if (value == old)
            return;
        UktAction_UpdateClientHints(this->FClients, old, value);
        SetSyncedWideString(value, FWideHint, TBase::GetHint(),
                            [this](const AnsiString& ansi) { TBase::SetHint(ansi); });
    }
    // Copies another action's state; from a kit action the wide caption and hint as well.
    void Assign(TPersistent* source) override
    {
        auto* action = dynamic_cast<TCustomAction*>(source);
        if (!action) {
            TBase::Assign(source);
            return;
        }
        UktAction_AssignState(this, action);
        if (auto* wide = dynamic_cast<IUktAction*>(source)) {
            SetCaption(wide->GetCaption());
            SetHint(wide->GetHint());
        } else {
            SetCaption(UktAnsiToWide(action->GetCaption()));
            SetHint(UktAnsiToWide(action->GetHint()));
        }
    }

private:
    WideString FWideCaption;
    WideString FWideHint;
};

using TUktAction = TUktWideAction<TAction>;

class TUktActionList : public TActionList {
public:
    explicit TUktActionList(TComponent* owner) : TActionList(owner) {}
};

// What a client does when its action changes with checkDefaults: the caption is taken only while the
// client's caption is empty or equals its Name, the hint only while it is empty; without checkDefaults
// both are taken.
void UktActionChange(TObject* client, IUktAction* action, bool checkDefaults);
// Gives a client that has just been linked the action's wide texts.
void UktAction_AssignWideTexts(IUktAction* action, TObject* client);
