// Extended controls with wide text: the image with a wide-named picture and the panel with a wide
// caption.
#pragma once

#include "controls/unicode/Uktgraphics.h"
#include "controls/unicode/Uktstdctrls.h"
#include "framework/controls/ComCtrlsBars.h"
#include "framework/controls/ExtCtrls.h"
#include "framework/controls/StdExtCtrls.h"

#include <memory>

// Shows its picture at its top-left corner, or stretched over its client area.
class TUktImage : public TUktWideTextControl<TGraphicControl> {
public:
    explicit TUktImage(TComponent* owner);
    ~TUktImage() override;
    TUktPicture* GetPicture() const { return FPicture.get(); }
    void SetPicture(TPicture* value) { FPicture->Assign(value); }
    bool GetStretch() const { return FStretch; }
    void SetStretch(bool value);
    bool GetCenter() const { return FCenter; }
    void SetCenter(bool value);

protected:
    void Paint() override;

private:
    void PictureChanged(TObject* sender);
    std::unique_ptr<TUktPicture> FPicture;
    bool FStretch = false;
    bool FCenter = false;
};

// The panel with a wide caption and hint; TUktPanel is the one forms place.
class TUktCustomPanel : public TUktWideTextControl<TCustomPanel> {
public:
    using TUktWideTextControl<TCustomPanel>::TUktWideTextControl;
};

class TUktPanel : public TUktCustomPanel {
public:
    using TUktCustomPanel::TUktCustomPanel;
};

class TUktCustomRadioGroup;

// One button of a radio group; clicks and the keys that would check it go through the group's CanModify.
class TUktGroupButton : public TUktRadioButton {
public:
    explicit TUktGroupButton(TUktCustomRadioGroup* group);
    ~TUktGroupButton() override;

protected:
    void ButtonClicked() override;
    void KeyDown(Word& key, TShiftState shift) override;
    void KeyPress(WideChar& key) override;
    void WMSetFocus(TWMSetFocus& message) override;

private:
    TUktCustomRadioGroup* FGroup;
    bool FClickGuard = false;
};

// A group box with one radio button per item, laid out column by column.
class TUktCustomRadioGroup : public TUktGroupBox {
public:
    explicit TUktCustomRadioGroup(TComponent* owner);
    ~TUktCustomRadioGroup() override;
    TUktStrings* GetItems() const { return FItems.get(); }
    void SetItems(TUktStrings* value) { FItems->Assign(value); }
    // -1 for none; kept within -1 .. count - 1.
    int GetItemIndex() const { return FItemIndex; }
    void SetItemIndex(int value);
    // 1 to 16; other values are brought into that range.
    int GetColumns() const { return FColumns; }
    void SetColumns(int value);
    int GetButtonCount() const { return static_cast<int>(FButtons.size()); }
    TUktGroupButton* GetButton(int index) const { return FButtons.at(static_cast<size_t>(index)); }
    // Whether a click or a key may change the checked item (a data-aware group asks its data link).
    virtual bool CanModify() { return true; }
    // Once the group's stream is read: the buttons for the items read, the index read checked (brought into
    // range first) and the layout.
    void Loaded() override;
    // The buttons follow the items read and the index read as soon as the group's properties are read.
    void ReadState(TReader* reader) override;
    // The group places its buttons itself (by its bidirectional mode): nothing to flip.
    void FlipChildren(bool allLevels) override;
    // The buttons are made from the items, never streamed: no children.
    void GetChildren(const TGetChildProc& proc, TComponent* root) override;
    TNotifyEvent OnChange;

protected:
    friend class TUktGroupButton;
    // The text height the layout is computed from.
    virtual int GetFontHeight();
    void ArrangeButtons();
    void UpdateButtons();
    void SetButtonCount(int count);
    void ButtonClick(TUktGroupButton* button);
    void ItemsChange();
    void CMEnabledChanged(TMessage& message) override;
    void CMFontChanged(TMessage& message) override;
    void BoundsChanged() override;

private:
    std::unique_ptr<TUktStringList> FItems;
    std::vector<TUktGroupButton*> FButtons;
    int FItemIndex = -1;
    int FColumns = 1;
    bool FSettingChecked = false;
    bool FDestroying = false;
};

// The radio group forms place: its items (through the kit's wide list forms), its index and its columns
// travel in the form stream.
class TUktRadioGroup : public TUktCustomRadioGroup {
public:
    using TUktCustomRadioGroup::TUktCustomRadioGroup;

protected:
    // "ItemIndex" (not written when -1) and "Columns" (not written when 1) beside the wide properties.
    void DefineProperties(TFiler* filer) override;
};

// --- shapes, boxes and bars with wide hints --------------------------------------------------------------

class TUktShape : public TUktWideTextControl<TShape> {
public:
    using TUktWideTextControl<TShape>::TUktWideTextControl;
};

class TUktPaintBox : public TUktWideTextControl<TPaintBox> {
public:
    using TUktWideTextControl<TPaintBox>::TUktWideTextControl;
};

class TUktBevel : public TUktWideTextControl<TBevel> {
public:
    using TUktWideTextControl<TBevel>::TUktWideTextControl;
};

class TUktSplitter : public TUktWideTextControl<TSplitter> {
public:
    using TUktWideTextControl<TSplitter>::TUktWideTextControl;
};

// The control bar with a wide hint; TUktControlBar is the one forms place.
class TUktCustomControlBar : public TUktWideTextControl<TCustomControlBar> {
public:
    using TUktWideTextControl<TCustomControlBar>::TUktWideTextControl;
};

class TUktControlBar : public TUktCustomControlBar {
public:
    using TUktCustomControlBar::TUktCustomControlBar;
};

class TUktScrollBar : public TUktWideTextControl<TScrollBar> {
public:
    using TUktWideTextControl<TScrollBar>::TUktWideTextControl;
};
