// Stand-ins for the string grid's parts whose own classes come with the grid's footers, search bar,
// printing, drag and drop and hints. Each holds its place in the order in
// which the grid makes and frees its parts and carries the set-up the grid gives it; the real class
// takes the same name and replaces it here.
#pragma once

#include "framework/controls/ExtCtrls.h"
#include "grid/core/DragScrollOptions.h"
#include "grid/core/GridEditors.h"
#include "grid/exchange/PrintSettings.h"

// Panels at the grid's bottom edge, height 0 until shown.
class TFooterPanel : public TPanel {
public:
    using TPanel::TPanel;
};
class TSearchPanel : public TPanel {
public:
    using TPanel::TPanel;
};

class TSearchFooter : public TPersistent {
public:
    void Assign(TPersistent* source) override;
    bool Visible = false;
    TNotifyEvent OnChange;
};
class TFloatingFooter : public TPersistent {
public:
    bool Visible = false;
};
class TDragDropSettings : public TPersistent {};
class TBalloonSettings : public TPersistent {
public:
    bool Enable = false;
    TNotifyEvent OnChange;
};
class THTMLHintWindow : public TComponent {
public:
    using TComponent::TComponent;
};
