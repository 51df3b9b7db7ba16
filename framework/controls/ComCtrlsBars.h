// The control bar, whose child controls sit on bands the user drags to other places and rows or resizes,
// and the page scroller, which shows part of a wide (or tall) child and scrolls it with two buttons.
#pragma once

#include "framework/controls/Controls.h"

#include <functional>
#include <memory>
#include <vector>

class TTimer;
class TPagerView;

// --- control bar -----------------------------------------------------------------------------------

using TBandMoveEvent = std::function<void(TObject* sender, TControl* control, TRect& rect)>;

class TCustomControlBar : public TCustomControl {
public:
    // The width of the grab area at a band's left end and the space at its right end.
    static constexpr int GrabWidth = 11;
    static constexpr int BandMargin = 2;

    explicit TCustomControlBar(TComponent* owner);
    ~TCustomControlBar() override;

    int GetRowSize() const { return FRowSize; }
    void SetRowSize(int value);
    // Rows snap controls to RowSize; with AutoSize the bar's height follows its rows.
    bool GetRowSnap() const { return FRowSnap; }
    void SetRowSnap(bool value);
    void SetAutoSize(bool value) override;
    int RowCount();
    // The band (grab area included) of a child control, in client coordinates; empty when it has none.
    TRect BandRect(TControl* control);
    int BandRow(TControl* control);
    // Places control's band at row (a row past the last makes a new one) and left edge, as a drag would.
    void MoveBand(TControl* control, int row, int left);

    // Called when a drag ends with the band in a new place; rect is the band's new rectangle.
    TBandMoveEvent OnBandMove;
    TNotifyEvent OnBandPaint;

protected:
    void AlignControls(TControl* control, TRect& rect) override;
    void Paint() override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    virtual void BandMove(TControl* control, TRect& rect);

private:
    struct TBand {
        TControl* Control;
        int Row;
        int Left;
    };
    enum TDragKind { dkNone, dkMove, dkSize };
    void Arrange();
    void Reconcile();
    TBand* FindBand(TControl* control);
    TBand* BandAt(int x, int y, bool& onRightEdge);
    int BandWidth(const TBand& band) const;
    // Where Arrange puts the top of a band's control.
    int BandTop(const TBand& band) const;

    std::vector<TBand> FBands;
    int FRowSize = 26;
    bool FRowSnap = true;
    bool FArranging = false;
    TDragKind FDrag = dkNone;
    TControl* FDragControl = nullptr;
    int FDragOffset = 0;
    TRect FDragStartRect;
};

class TControlBar : public TCustomControlBar {
public:
    using TCustomControlBar::TCustomControlBar;
};

// --- page scroller ---------------------------------------------------------------------------------

enum TPageScrollerOrientation { soHorizontal, soVertical };
enum TPageScrollerButton { sbFirst, sbLast };
enum TPageScrollerButtonState { bsNormal, bsInvisible, bsGrayed, bsDepressed, bsHot };

// delta: the pixels this step scrolls; a handler may change it (0 stops the step).
using TPageScrollEvent = std::function<void(TObject* sender, TShiftState shift, int x, int y, TPageScrollerOrientation orientation, int& delta)>;

class TPageScroller : public TCustomControl {
public:
    // While a button is held, or hovered with AutoScroll, it scrolls again every RepeatInterval ms.
    static constexpr Cardinal RepeatInterval = 100;
    static constexpr int DefaultDelta = 12;

    explicit TPageScroller(TComponent* owner);
    ~TPageScroller() override;

    TWinControl* GetControl() const { return FControl; }
    void SetControl(TWinControl* value);
    TPageScrollerOrientation GetOrientation() const { return FOrientation; }
    void SetOrientation(TPageScrollerOrientation value);
    int GetButtonSize() const { return FButtonSize; }
    void SetButtonSize(int value);
    // The pixels of the child scrolled out of view at its start, 0 to MaxPosition.
    int GetPosition();
    void SetPosition(int value);
    int MaxPosition();
    bool GetAutoScroll() const { return FAutoScroll; }
    void SetAutoScroll(bool value);
    int GetMargin() const { return FMargin; }
    void SetMargin(int value);
    TPageScrollerButtonState GetButtonState(TPageScrollerButton button);
    // The rectangle of a button in client coordinates; empty when the button is hidden.
    TRect ButtonRect(TPageScrollerButton button);

    TPageScrollEvent OnScroll;

protected:
    void AlignControls(TControl* control, TRect& rect) override;
    void Notification(TComponent* component, TOperation operation) override;
    void Paint() override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    void CMMouseLeave(TMessage& message) override;
    virtual void Scroll(TShiftState shift, int x, int y, TPageScrollerOrientation orientation, int& delta);

private:
    friend class TPagerView;
    void Arrange();
    void Step(TPageScrollerButton button, TShiftState shift, int x, int y);
    void StartRepeat(TPageScrollerButton button);
    void StopRepeat();
    int ChildExtent() const;
    int ViewExtent() const;
    bool HitButton(int x, int y, TPageScrollerButton& button);

    TWinControl* FControl = nullptr;
    // The window between the buttons that holds Control, so the child never covers a button.
    TPagerView* FView = nullptr;
    TPageScrollerOrientation FOrientation = soHorizontal;
    int FButtonSize = 12;
    int FPosition = 0;
    int FMargin = 0;
    bool FAutoScroll = false;
    bool FArranging = false;
    bool FPressed = false;
    bool FHovering = false;
    TPageScrollerButton FRepeatButton = sbFirst;
    TShiftState FRepeatShift;
    TPoint FRepeatPoint;
    std::unique_ptr<TTimer> FRepeatTimer;
};
