// Stand-ins for the string grid's parts whose own classes come with the grid's footers, search bar,
// printing, drag and drop, hints, rich text and in-cell editors. Each holds its place in the order in
// which the grid makes and frees its parts and carries the set-up the grid gives it; the real class
// takes the same name and replaces it here.
#pragma once

#include "framework/controls/ExtCtrls.h"
#include "grid/core/DragScrollOptions.h"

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
class TPrintSettings : public TPersistent {
public:
    void Assign(TPersistent* source) override;
};
// What the mouse reads of the drag-and-drop settings: whether cells and columns may be dragged out of
// the grid, and what a move of dragged cells leaves behind.
class TDragDropSettings : public TPersistent {
public:
    bool OleDropSource = false;
    bool OleColumnDragDrop = false;
    bool OleRemoveRows = false;
    bool OleCopyAlways = false;
};
class TBalloonSettings : public TPersistent {
public:
    bool Enable = false;
    TNotifyEvent OnChange;
};
class THTMLHintWindow : public TComponent {
public:
    using TComponent::TComponent;
};
class TGxRichEdit : public TComponent {
public:
    using TComponent::TComponent;
    TNotifyEvent OnSelectionChange;
};

// The in-cell editor controls: children of the grid, hidden, and disabled until an edit needs them.
class TGridEditorControl : public TCustomControl {
public:
    using TCustomControl::TCustomControl;
};
#define VD_GRID_EDITOR_CONTROL(name)                                                                               \
    class name : public TGridEditorControl {                                                                       \
    public:                                                                                                        \
        using TGridEditorControl::TGridEditorControl;                                                              \
    };
VD_GRID_EDITOR_CONTROL(TGridCombo)
VD_GRID_EDITOR_CONTROL(TGridSpin)
VD_GRID_EDITOR_CONTROL(TGridTransEdit)
VD_GRID_EDITOR_CONTROL(TGridUniEdit)
VD_GRID_EDITOR_CONTROL(TGridUniMemo)
VD_GRID_EDITOR_CONTROL(TGridUniEditBtn)
VD_GRID_EDITOR_CONTROL(TGridUniCombo)
VD_GRID_EDITOR_CONTROL(TGridDatePicker)
VD_GRID_EDITOR_CONTROL(TGridCheckBox)
VD_GRID_EDITOR_CONTROL(TGridEditBtn)
VD_GRID_EDITOR_CONTROL(TGridUnitEditBtn)
VD_GRID_EDITOR_CONTROL(TGridButton)
VD_GRID_EDITOR_CONTROL(TControlEdit)
VD_GRID_EDITOR_CONTROL(TControlCombo)
#undef VD_GRID_EDITOR_CONTROL
