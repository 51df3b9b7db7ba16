// Actions with wide captions and hints, and the wide road from an action to the clients linked to it.
#pragma once

#include "controls/unicode/Uktclasses.h"
#include "controls/unicode/Uktcontrols.h"
#include "controls/unicode/Uktsystem.h"
#include "framework/controls/ActnList.h"
#include "framework/controls/ComboBoxEx.h"

#include <memory>
#include <vector>

// The wide caption and hint of a link's client: a kit menu item or control, else the 8-bit text made wide.
WideString UktActionClient_GetCaption(TObject* client);
void UktActionClient_SetCaption(TObject* client, const WideString& value);
WideString UktActionClient_GetHint(TObject* client);
void UktActionClient_SetHint(TObject* client, const WideString& value);

// What every action of the kit offers: wide caption and hint. While a new wide caption (hint) is on its
// way through the framework's 8-bit one, GetCaption answers the text the clients showed before and
// GetNewCaption the new text whole; otherwise GetNewCaption answers defaultText.
class IUktAction {
public:
    virtual ~IUktAction() = default;
    virtual WideString GetCaption() = 0;
    virtual WideString GetHint() = 0;
    virtual WideString GetNewCaption(const WideString& defaultText) = 0;
    virtual WideString GetNewHint(const WideString& defaultText) = 0;
    virtual void SetCaption(const WideString& value) = 0;
    virtual void SetHint(const WideString& value) = 0;
};

// A wide caption or hint change in progress on an action.
struct TUktPendingText {
    bool Updating = false;
    WideString ShownBefore;
    WideString NewText;
    AnsiString AnsiTarget;
    // True while the framework's 8-bit text has not reached the 8-bit form of the new text yet.
    bool Pending(const AnsiString& ansiNow) const { return Updating && ansiNow != AnsiTarget; }
};

// Marks a change in progress for the life of the scope; a change started inside it (from a handler)
// leaves the outer one as it was.
class TUktPendingTextScope {
public:
    TUktPendingTextScope(TUktPendingText& state, const WideString& shownBefore, const WideString& newText);
    ~TUktPendingTextScope() { FState = FSaved; }
    TUktPendingTextScope(const TUktPendingTextScope&) = delete;
    TUktPendingTextScope& operator=(const TUktPendingTextScope&) = delete;

private:
    TUktPendingText& FState;
    TUktPendingText FSaved;
};

// Hands a changed wide text to every linked client that still shows the old one; the wide comparison
// also catches two texts that the framework's 8-bit links cannot tell apart.
void UktAction_UpdateClientCaptions(const std::vector<TBasicActionLink*>& clients, const WideString& oldValue,
                                    const WideString& newValue);
void UktAction_UpdateClientHints(const std::vector<TBasicActionLink*>& clients, const WideString& oldValue,
                                 const WideString& newValue);

// The wide Caption and Hint of an action as the stream sees them (each stored while not empty), and the
// stream properties of a kit action: those values and their "W" and "_UTF7" companions.
std::vector<TUktPublishedProperty> UktAction_PublishedProperties(TCustomAction* action);
void UktAction_DefineProperties(TUktFiler* filer, TCustomAction* action);

// What an action's assignment adds after the framework's: the wide caption and hint of an action source,
// or the wide text and hint of a control source; other sources add nothing.
void UktAction_AfterInherited_Assign(TCustomAction* action, TPersistent* source);
// The text a link gives its client during an update: defaultText, or a kit action's pending new wide text.
WideString UktAction_GetNewCaption(TCustomAction* action, const WideString& defaultText);
WideString UktAction_GetNewHint(TCustomAction* action, const WideString& defaultText);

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
    WideString GetCaption() override
    {
        if (FCaptionChange.Pending(TBase::GetCaption()))
            return FCaptionChange.ShownBefore;
        return GetSyncedWideString(FWideCaption, TBase::GetCaption());
    }
    WideString GetNewCaption(const WideString& defaultText) override
    {
        return FCaptionChange.Pending(TBase::GetCaption()) ? FCaptionChange.NewText : defaultText;
    }
    void SetCaption(const WideString& value) override
    {
        const WideString old = GetCaption();
        if (value == old)
            return;
        UktAction_UpdateClientCaptions(this->FClients, old, value);
        // The framework's links run while the 8-bit caption changes; the kit's links ask for the wide
        // caption then and must see the one their clients showed, not a half-made one.
        TUktPendingTextScope change(FCaptionChange, old, value);
        SetSyncedWideString(value, FWideCaption, TBase::GetCaption(),
                            [this](const AnsiString& ansi) { TBase::SetCaption(ansi); });
    }
    WideString GetHint() override
    {
        if (FHintChange.Pending(TBase::GetHint()))
            return FHintChange.ShownBefore;
        return GetSyncedWideString(FWideHint, TBase::GetHint());
    }
    WideString GetNewHint(const WideString& defaultText) override
    {
        return FHintChange.Pending(TBase::GetHint()) ? FHintChange.NewText : defaultText;
    }
    void SetHint(const WideString& value) override
    {
        const WideString old = GetHint();
        if (value == old)
            return;
        UktAction_UpdateClientHints(this->FClients, old, value);
        TUktPendingTextScope change(FHintChange, old, value);
        SetSyncedWideString(value, FWideHint, TBase::GetHint(),
                            [this](const AnsiString& ansi) { TBase::SetHint(ansi); });
    }
    // Copies another action's state; from a kit action the wide caption and hint as well. From a control:
    // its enabled and visible state, wide text and wide hint.
    void Assign(TPersistent* source) override
    {
        if (auto* control = dynamic_cast<TControl*>(source)) {
            this->SetEnabled(control->GetEnabled());
            this->SetVisible(control->GetVisible());
        } else if (auto* action = dynamic_cast<TCustomAction*>(source)) {
            UktAction_AssignState(this, action);
        } else {
            TBase::Assign(source);
            return;
        }
        UktAction_AfterInherited_Assign(this, source);
    }

protected:
    // The wide caption and hint, with their 8-bit companions, in the framework's component stream.
    void DefineProperties(TFiler* filer) override
    {
        TBase::DefineProperties(filer);
        UktDefineThroughFiler(filer, this, [this](TUktFiler* kitFiler) { UktAction_DefineProperties(kitFiler, this); });
    }

private:
    WideString FWideCaption;
    WideString FWideHint;
    TUktPendingText FCaptionChange;
    TUktPendingText FHintChange;
};

using TUktCustomAction = TUktWideAction<TCustomAction>;
using TUktAction = TUktWideAction<TAction>;

// The wide caption and hint of any action: a kit action's own, else the framework's 8-bit texts made from
// (or widened into) the wide ones.
void UktAction_SetCaption(TCustomAction* action, const WideString& value);
void UktAction_SetHint(TCustomAction* action, const WideString& value);

class TUktActionList : public TActionList {
public:
    explicit TUktActionList(TComponent* owner) : TActionList(owner) {}
};

// What a client does when its action changes with checkDefaults: the caption is taken only while the
// client's caption is empty or equals its Name, the hint only while it is empty; without checkDefaults
// both are taken.
void UktActionChange(TObject* client, IUktAction* action, bool checkDefaults);

// --- links to the kit's controls and menu items ------------------------------------------------------

// The steps of the kit's links: the framework's test and, in addition, the action's wide text equal to
// the client's (a kit control or menu item, UktActionClient_GetCaption); a linked client takes the
// action's new wide text (GetNewCaption with the 8-bit text made wide as default).
bool UktActionLink_IsCaptionLinked(bool linked, TCustomAction* action, TObject* client);
bool UktActionLink_IsHintLinked(bool linked, TCustomAction* action, TObject* client);
void UktActionLink_SetCaption(bool linked, TCustomAction* action, TObject* client, const AnsiString& value);
void UktActionLink_SetHint(bool linked, TCustomAction* action, TObject* client, const AnsiString& value);
// The wide caption and hint of any action: a kit action's own, else the 8-bit ones made wide.
WideString UktAction_GetCaption(TCustomAction* action);
WideString UktAction_GetHint(TCustomAction* action);
// What a kit control or menu item takes from a kit action when it is linked or when the action asks
// (checkDefaults: only an empty caption or one equal to the client's Name, only an empty hint); other
// actions leave it to the framework.
void UktControl_BeforeInherited_ActionChange(TObject* client, TBasicAction* sender, bool checkDefaults);
// The link class for a kit control, the first that fits: list view, speed button, tool button, button
// control, windowed control, any control.
std::unique_ptr<TControlActionLink> UktControl_CreateActionLink(TControl* control);

// A link to a kit control or menu item. A client counts as linked only while it also shows the action's
// wide text, and it receives the wide text whole (during a change of a kit action's wide text, the new
// one), so a text outside the 8-bit code page neither arrives as question marks nor overwrites a client's
// own text that only shares its 8-bit form. Linking gives the client a kit action's wide caption and hint
// first; the framework's link then finds them in place and applies the action's other properties.
template <class TBase>
class TUktWideActionLink : public TBase {
public:
    using TBase::TBase;
    bool IsCaptionLinked() const override
    {
        return UktActionLink_IsCaptionLinked(TBase::IsCaptionLinked(), this->Action(), this->FClient);
    }
    bool IsHintLinked() const override
    {
        return UktActionLink_IsHintLinked(TBase::IsHintLinked(), this->Action(), this->FClient);
    }
    void SetCaption(const AnsiString& value) override
    {
        UktActionLink_SetCaption(IsCaptionLinked(), this->Action(), this->FClient, value);
    }
    void SetHint(const AnsiString& value) override
    {
        UktActionLink_SetHint(IsHintLinked(), this->Action(), this->FClient, value);
    }

protected:
    void AssignClient() override
    {
        UktControl_BeforeInherited_ActionChange(this->FClient, this->Action(), false);
        TBase::AssignClient();
    }
};

// Any kit control, and the kit's buttons (a check box or radio button also follows Checked), list
// views, extended combo boxes, speed buttons (Down and the group index), tool buttons (Down and the image index) and other
// windowed controls.
using TUktControlActionLink = TUktWideActionLink<TControlActionLink>;
using TUktButtonActionLink = TUktWideActionLink<TButtonActionLink>;
using TUktWinControlActionLink = TUktWideActionLink<TWinControlActionLink>;
using TUktListViewActionLink = TUktWideActionLink<TListViewActionLink>;
using TUktComboBoxExActionLink = TUktWideActionLink<TComboBoxExActionLink>;
using TUktSpeedButtonActionLink = TUktWideActionLink<TSpeedButtonActionLink>;
using TUktToolButtonActionLink = TUktWideActionLink<TToolButtonActionLink>;
// A kit menu item (TUktMenuItem::CreateActionLink); the framework's menu link applies the rest.
using TUktMenuActionLink = TUktWideActionLink<TMenuActionLink>;
