// Actions with wide captions and hints, and the wide road from an action to the clients linked to it.
#pragma once

#include "framework/controls/ActnList.h"

// The wide caption and hint of a link's client: a kit menu item or control, else the 8-bit text made wide.
WideString UktActionClient_GetCaption(TObject* client);
void UktActionClient_SetCaption(TObject* client, const WideString& value);
WideString UktActionClient_GetHint(TObject* client);
void UktActionClient_SetHint(TObject* client, const WideString& value);

// An action whose caption and hint are wide. A new caption or hint reaches every linked client that still
// shows the old one, even when the old and the new text have the same 8-bit form; a client whose text was
// changed by hand keeps it.
class TUktAction : public TAction {
public:
    explicit TUktAction(TComponent* owner) : TAction(owner) {}
    WideString GetCaption();
    void SetCaption(const WideString& value);
    WideString GetHint();
    void SetHint(const WideString& value);
    // Copies the wide caption and hint as well when the source is a kit action.
    void Assign(TPersistent* source) override;
    // Gives a client that has just been linked the action's wide texts.
    void AssignWideTexts(TObject* client);

private:
    WideString FWideCaption;
    WideString FWideHint;
};

class TUktActionList : public TActionList {
public:
    explicit TUktActionList(TComponent* owner) : TActionList(owner) {}
};

// What a client does when its action changes with checkDefaults: the caption is taken only while the
// client's caption is empty or equals its Name, the hint only while it is empty; without checkDefaults
// both are taken.
void UktActionChange(TObject* client, TUktAction* action, bool checkDefaults);
