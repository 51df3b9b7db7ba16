// The floating host of docking: a small tool window that a control floats in when it is dropped away from
// every dock site. It is a dock site itself, shows its client's caption and frees itself when its last
// client leaves.
#pragma once

#include "framework/controls/Forms.h"

class TCustomDockForm : public TCustomForm {
public:
    explicit TCustomDockForm(TComponent* owner);

protected:
    // A client fills the client area; the caption takes the first line of the client's text.
    void DoAddDockClient(TControl* client, const TRect& rect) override;
    void DoRemoveDockClient(TControl* client) override;
    void CMDockNotification(TMessage& message) override;
    // A client freed while it floats leaves the host empty: the host goes too.
    void Notification(TComponent* component, TOperation operation) override;

private:
    void ReleaseWhenEmpty(const TComponent* leaving);
    bool FHadClient = false;
};
