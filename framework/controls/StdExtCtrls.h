// The further standard controls: radio groups, bevels, shapes, images, paint boxes and splitters.
#pragma once

#include "framework/controls/StdCtrls.h"

#include <memory>
#include <vector>

// A group box with one radio button per item, laid out in columns (filled top to bottom, then left to
// right). ItemIndex is the checked item (-1: none).
class TCustomRadioGroup : public TCustomGroupBox {
public:
    explicit TCustomRadioGroup(TComponent* owner);
    ~TCustomRadioGroup() override;
    void BeforeDestruction() override;
    TStrings* GetItems() const { return FItems.get(); }
    TStrings* Items() const { return FItems.get(); }
    void SetItems(TStrings* value);
    int GetItemIndex() const { return FItemIndex; }
    // Clamped to -1 .. Count - 1.
    void SetItemIndex(int value);
    // 1 .. 16.
    int GetColumns() const { return FColumns; }
    void SetColumns(int value);
    int GetButtonCount() const { return static_cast<int>(FButtons.size()); }
    TRadioButton* GetButton(int index) const;

protected:
    // False keeps the checked item when a person clicks another one.
    virtual bool CanModify() { return true; }
    void AlignControls(TControl* control, TRect& rect) override;
    void CMEnabledChanged(TMessage& message) override;
    void CMFontChanged(TMessage& message) override;

private:
    void ItemsChanged(TObject* sender);
    void UpdateButtons();
    void ArrangeButtons();
    void ButtonClicked(TRadioButton* button);

    std::unique_ptr<TStringList> FItems;
    std::vector<TRadioButton*> FButtons;
    int FItemIndex = -1;
    int FColumns = 1;
    bool FUpdating = false;
};

class TRadioGroup : public TCustomRadioGroup {
public:
    using TCustomRadioGroup::TCustomRadioGroup;
};

enum TBevelShape { bsBox, bsFrame, bsTopLine, bsBottomLine, bsLeftLine, bsRightLine, bsSpacer };
enum TBevelStyle { bsLowered, bsRaised };

class TBevel : public TGraphicControl {
public:
    explicit TBevel(TComponent* owner);
    TBevelShape GetShape() const { return FShape; }
    void SetShape(TBevelShape value);
    TBevelStyle GetStyle() const { return FStyle; }
    void SetStyle(TBevelStyle value);

protected:
    void Paint() override;

private:
    TBevelShape FShape = bsBox;
    TBevelStyle FStyle = bsLowered;
};

enum TShapeType { stRectangle, stSquare, stRoundRect, stRoundSquare, stEllipse, stCircle };

class TShape : public TGraphicControl {
public:
    explicit TShape(TComponent* owner);
    ~TShape() override;
    TShapeType GetShape() const { return FShape; }
    void SetShape(TShapeType value);
    TPen* GetPen() const { return FPen.get(); }
    void SetPen(TPen* value) { FPen->Assign(value); }
    TBrush* GetBrush() const { return FBrush.get(); }
    void SetBrush(TBrush* value) { FBrush->Assign(value); }

protected:
    void Paint() override;
    void StyleChanged(TObject* sender);

private:
    TShapeType FShape = stRectangle;
    std::unique_ptr<TPen> FPen;
    std::unique_ptr<TBrush> FBrush;
};

class TImage : public TGraphicControl {
public:
    explicit TImage(TComponent* owner);
    ~TImage() override;
    TPicture* GetPicture() const { return FPicture.get(); }
    void SetPicture(TPicture* value) { FPicture->Assign(value); }
    bool GetStretch() const { return FStretch; }
    void SetStretch(bool value);
    bool GetCenter() const { return FCenter; }
    void SetCenter(bool value);
    bool GetProportional() const { return FProportional; }
    void SetProportional(bool value);
    // The graphic's transparent colour shows the parent through it.
    bool GetTransparent() const { return FTransparent; }
    void SetTransparent(bool value);
    // Drawing on the image draws on its bitmap (one of the control's size is made when there is none).
    TCanvas* GetImageCanvas();
    // Where the graphic goes inside the control.
    TRect DestRect() const;
    bool CanAutoSize(int& newWidth, int& newHeight) override;

    TNotifyEvent OnProgress;

protected:
    void Paint() override;

private:
    void PictureChanged(TObject* sender);
    std::unique_ptr<TPicture> FPicture;
    bool FStretch = false;
    bool FCenter = false;
    bool FProportional = false;
    bool FTransparent = false;
    bool FDrawing = false;
};

class TPaintBox : public TGraphicControl {
public:
    explicit TPaintBox(TComponent* owner);
    TNotifyEvent OnPaint;

protected:
    void Paint() override;
};

enum TResizeStyle { rsNone, rsLine, rsUpdate, rsPattern };
using TCanResizeEvent = std::function<void(TObject* sender, int& newSize, bool& accept)>;

// A bar between aligned controls: dragging it resizes the control it sits against.
class TSplitter : public TGraphicControl {
public:
    explicit TSplitter(TComponent* owner);
    int GetMinSize() const { return FMinSize; }
    void SetMinSize(int value) { FMinSize = value > 0 ? value : 1; }
    bool GetAutoSnap() const { return FAutoSnap; }
    void SetAutoSnap(bool value) { FAutoSnap = value; }
    bool GetBeveled() const { return FBeveled; }
    void SetBeveled(bool value);
    TResizeStyle GetResizeStyle() const { return FResizeStyle; }
    void SetResizeStyle(TResizeStyle value) { FResizeStyle = value; }
    // The control the splitter resizes (the aligned neighbour on its aligned side).
    TControl* FindControl() const;

    TCanResizeEvent OnCanResize;
    TNotifyEvent OnMoved;

protected:
    void Paint() override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;

private:
    bool Horizontal() const { return GetAlign() == alTop || GetAlign() == alBottom; }
    void ResizeTo(int newSize);

    int FMinSize = 30;
    bool FAutoSnap = true;
    bool FBeveled = false;
    TResizeStyle FResizeStyle = rsPattern;
    TControl* FControl = nullptr;
    TPoint FDownPos;
    int FStartSize = 0;
    int FMaxSize = 0;
    bool FDragging = false;
};
