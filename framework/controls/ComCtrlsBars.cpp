// The control bar and the page scroller: their layout, dragging and scrolling, drawn with the canvas.
#include "framework/controls/ComCtrlsBars.h"

#include "framework/system/Timers.h"

#include <algorithm>

// --- control bar -----------------------------------------------------------------------------------

TCustomControlBar::TCustomControlBar(TComponent* owner) : TCustomControl(owner)
{
    // The set replaces the inherited style outright. csCaptureMouse keeps a drag's moves coming
    // after the mouse has left the bar, which is how MouseMove can see a negative y.
    FControlStyle = TControlStyle{csAcceptsControls, csCaptureMouse, csClickEvents, csDoubleClicks, csOpaque};
    SetBounds(0, 0, 100, 50);
    SetColor(clBtnFace);
}

TCustomControlBar::~TCustomControlBar() = default;

// The size is kept at 1 or more because rows are found by dividing by it, in Reconcile,
// AlignControls and MouseMove.
void TCustomControlBar::SetRowSize(int value)
{
    value = std::max(1, value);
    if (value == FRowSize)
        return;
    FRowSize = value;
    Arrange();
}

void TCustomControlBar::SetRowSnap(bool value)
{
    if (value == FRowSnap)
        return;
    FRowSnap = value;
    Arrange();
}

void TCustomControlBar::SetAutoSize(bool value)
{
    if (value == GetAutoSize())
        return;
    // The inherited setter runs first, since Arrange reads GetAutoSize to decide whether to fit
    // the height.
    TCustomControl::SetAutoSize(value);
    Arrange();
}

// A control 100 wide makes a band of 11 + 100 + 2 = 113 pixels.
int TCustomControlBar::BandWidth(const TBand& band) const { return GrabWidth + band.Control->GetWidth() + BandMargin; }

// The pointer leads into FBands, so it holds only until the next Reconcile, which may erase or
// append bands. Methods here that change the list call Reconcile first and look the band up
// afterwards.
TCustomControlBar::TBand* TCustomControlBar::FindBand(TControl* control)
{
    for (TBand& band : FBands)
        if (band.Control == control)
            return &band;
    return nullptr;
}

// Brings FBands into line with the visible children without moving a control. The queries,
// MoveBand, Paint and Arrange run it first, so they see current rows even if no layout has run
// since a child came or went. A child that is hidden loses its band and gets a new one, from its
// position, when it shows again.
void TCustomControlBar::Reconcile()
{
    // Bands follow the children: a child that left takes its band along; a new one gets a band where it
    // was placed.
    std::vector<TControl*> children;
    for (int i = 0; i < GetControlCount(); ++i)
        if (TControl* child = GetControl(i); child->GetVisible())
            children.push_back(child);
    std::erase_if(FBands, [&](const TBand& band) { return std::find(children.begin(), children.end(), band.Control) == children.end(); });
    for (TControl* child : children)
        if (!FindBand(child))
            FBands.push_back({child, std::max(0, child->GetTop()) / FRowSize, std::max(0, child->GetLeft() - GrabWidth)});
    // Rows without bands close up.
    std::vector<int> rows;
    for (const TBand& band : FBands)
        rows.push_back(band.Row);
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    for (TBand& band : FBands)
        band.Row = static_cast<int>(std::lower_bound(rows.begin(), rows.end(), band.Row) - rows.begin());
}

// Places each control from its band's Row and Left, the values that define the layout. Bands in a
// row are only ever pushed right, never pulled left, so gaps the user made stay.
void TCustomControlBar::Arrange()
{
    // Setting bounds below can come back here through AlignControls; the flag stops that nested
    // pass from working on a half-placed layout.
    if (FArranging)
        return;
    FArranging = true;
    Reconcile();
    int rowCount = 0;
    for (const TBand& band : FBands)
        rowCount = std::max(rowCount, band.Row + 1);
    for (int row = 0; row < rowCount; ++row) {
        std::vector<TBand*> inRow;
        for (TBand& band : FBands)
            if (band.Row == row)
                inRow.push_back(&band);
        // A stable sort keeps bands with the same Left in list order, so they don't change places
        // from one layout to the next.
        std::stable_sort(inRow.begin(), inRow.end(), [](const TBand* a, const TBand* b) { return a->Left < b->Left; });
        int x = 0;
        for (TBand* band : inRow) {
            // With a 113-pixel band at 0, a neighbour whose Left is 60 moves to 113, while one at
            // 150 stays there.
            band->Left = std::max(band->Left, x);
            x = band->Left + BandWidth(*band);
            // With snapping, a row of 26 gives controls a height of 26 - 2 * 2 = 22; without it
            // each control keeps its own height.
            const int height = FRowSnap ? std::max(1, FRowSize - 2 * BandMargin) : band->Control->GetHeight();
            band->Control->SetBounds(band->Left + GrabWidth, BandTop(*band), band->Control->GetWidth(), height);
        }
    }
    if (GetAutoSize()) {
        // An empty bar keeps the height of one row. The difference between outer and client height
        // is added so that a border doesn't eat into the rows: three rows of 26 need 78 client
        // pixels.
        const int height = std::max(FRowSize, rowCount * FRowSize) + (GetHeight() - GetClientHeight());
        if (height != GetHeight())
            SetHeight(height);
    }
    FArranging = false;
    Invalidate();
}

// Centres the control in its row: at height 22 in row 1 of size 26 the top is 26 + 2 = 28. A
// control taller than the row starts at the row's top. AlignControls compares against this value
// to tell a move by code from Arrange's own placing, so both must use the same formula.
int TCustomControlBar::BandTop(const TBand& band) const
{
    const int height = FRowSnap ? std::max(1, FRowSize - 2 * BandMargin) : band.Control->GetHeight();
    return band.Row * FRowSize + std::max(0, (FRowSize - height) / 2);
}

void TCustomControlBar::AlignControls(TControl* control, TRect& rect)
{
    TCustomControl::AlignControls(control, rect);
    // A band's control moved by code (Left, Top, SetBounds) takes its band along, as a drag would: the
    // row under its new top, its place in the row by its new left.
    if (!FArranging && control && control->GetParent() == this)
        if (const TBand* band = FindBand(control))
            if (control->GetLeft() != band->Left + GrabWidth || control->GetTop() != BandTop(*band)) {
                // A negative top is turned into row -1 by hand, because integer division rounds
                // towards zero and -5 / 26 would give row 0 instead of a new row above it.
                const int top = control->GetTop();
                MoveBand(control, top < 0 ? -1 : top / FRowSize, control->GetLeft() - GrabWidth);
                return;
            }
    Arrange();
}

// Reconcile leaves the rows numbered from 0 without gaps, so the highest row plus one is their
// count.
int TCustomControlBar::RowCount()
{
    Reconcile();
    int rows = 0;
    for (const TBand& band : FBands)
        rows = std::max(rows, band.Row + 1);
    return rows;
}

// The rectangle spans the full row height, whatever the height of the control in it.
TRect TCustomControlBar::BandRect(TControl* control)
{
    Reconcile();
    const TBand* band = FindBand(control);
    if (!band)
        return TRect{0, 0, 0, 0};
    return TRect{band->Left, band->Row * FRowSize, band->Left + BandWidth(*band), (band->Row + 1) * FRowSize};
}

int TCustomControlBar::BandRow(TControl* control)
{
    Reconcile();
    const TBand* band = FindBand(control);
    return band ? band->Row : -1;
}

// Both a drag and a control moved by code end up here. Only the band list is changed; the closing
// Arrange removes rows left empty, resolves the remaining overlaps and moves the controls.
void TCustomControlBar::MoveBand(TControl* control, int row, int left)
{
    Reconcile();
    TBand* band = FindBand(control);
    if (!band)
        return;
    // The moved band is left out of the count, so it can't push itself ever further down. With
    // bands in rows 0 and 1, sending the first to row 7 gives min(7, 2) = 2, and closing up the
    // empty row 0 then makes that row 1.
    int rows = 0;
    for (const TBand& other : FBands)
        if (&other != band)
            rows = std::max(rows, other.Row + 1);
    // Moving to a row beyond the others makes a new row below them; in front of row 0 makes one above.
    if (row < 0) {
        // The moved band is shifted too, which doesn't matter, as its row is set just below.
        for (TBand& other : FBands)
            ++other.Row;
        row = 0;
    }
    band->Row = std::min(row, rows);
    band->Left = std::max(0, left);
    // The band goes in front of the bands it now overlaps from the left, which make way for it.
    for (TBand& other : FBands)
        if (&other != band && other.Row == band->Row && other.Left >= band->Left && other.Left < band->Left + BandWidth(*band))
            other.Left = band->Left + BandWidth(*band);
        else if (&other != band && other.Row == band->Row && other.Left < band->Left && other.Left + BandWidth(other) > band->Left)
            band->Left = std::max(band->Left, other.Left + 1);
    Arrange();
}

// Finds the band under a point; bounds include left and top but not right and bottom, so touching
// bands never both match. The result points into FBands and lasts until the next Reconcile.
TCustomControlBar::TBand* TCustomControlBar::BandAt(int x, int y, bool& onRightEdge)
{
    Reconcile();
    onRightEdge = false;
    for (TBand& band : FBands) {
        const TRect r{band.Left, band.Row * FRowSize, band.Left + BandWidth(band), (band.Row + 1) * FRowSize};
        if (x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom) {
            // The sizing edge is three pixels wide: for a band from 0 to 113 it is x 110 to 112,
            // which takes in the control's last column and the margin.
            onRightEdge = x >= r.Right - BandMargin - 1;
            return &band;
        }
    }
    return nullptr;
}

// Starts a drag from the grab area (move) or the right edge (size). MouseMove then carries it out
// and MouseUp ends it and reports the result.
void TCustomControlBar::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    TCustomControl::MouseDown(button, shift, x, y);
    if (button != mbLeft)
        return;
    bool rightEdge = false;
    TBand* band = BandAt(x, y, rightEdge);
    if (!band || (x >= band->Left + GrabWidth && !rightEdge))
        return;   // the band's own control area belongs to its control
    FDrag = rightEdge ? dkSize : dkMove;
    FDragControl = band->Control;
    // The offset keeps the grabbed point under the mouse. A move measures it from the band's left
    // end, a resize from its right end, where it is negative.
    FDragOffset = rightEdge ? x - (band->Left + BandWidth(*band)) : x - band->Left;
    // Kept so that MouseUp can tell a real change from a mere click.
    FDragStartRect = BandRect(band->Control);
}

void TCustomControlBar::MouseMove(TShiftState shift, int x, int y)
{
    TCustomControl::MouseMove(shift, x, y);
    if (FDrag == dkNone)
        return;
    TBand* band = FindBand(FDragControl);
    // The control can lose its band in the middle of a drag, for example by being hidden; the drag
    // then ends.
    if (!band) {
        FDrag = dkNone;
        return;
    }
    if (FDrag == dkSize) {
        // Solves BandWidth for the control's width. A 100-wide control in a band at 0, gripped at
        // x 111, has offset -2; with the mouse at 141 the width is 141 + 2 - 0 - 11 - 2 = 130. It
        // can't shrink below GrabWidth.
        const int width = std::max(GrabWidth, x - FDragOffset - band->Left - GrabWidth - BandMargin);
        band->Control->SetWidth(width);
        Arrange();
        return;
    }
    const int row = y < 0 ? -1 : y / FRowSize;
    // Moves that change neither row nor left edge are skipped, which saves a full layout and
    // repaint.
    if (row != band->Row || x - FDragOffset != band->Left)
        MoveBand(FDragControl, row, x - FDragOffset);
}

void TCustomControlBar::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    TCustomControl::MouseUp(button, shift, x, y);
    if (button != mbLeft || FDrag == dkNone)
        return;
    // The drag state is cleared before BandMove, so a handler that moves bands itself doesn't run
    // inside an active drag.
    FDrag = dkNone;
    TControl* control = FDragControl;
    FDragControl = nullptr;
    if (!FindBand(control))
        return;
    TRect rect = BandRect(control);
    if (rect != FDragStartRect)
        BandMove(control, rect);
}

void TCustomControlBar::BandMove(TControl* control, TRect& rect)
{
    if (OnBandMove)
        OnBandMove(this, control, rect);
}

void TCustomControlBar::Paint()
{
    TCanvas* canvas = GetCanvas();
    canvas->GetBrush()->SetColor(GetColor());
    canvas->GetBrush()->SetStyle(bsSolid);
    canvas->FillRect(GetClientRect());
    Reconcile();
    for (const TBand& band : FBands) {
        // One pixel is left free above and below, so the frames of neighbouring rows don't touch.
        const TRect r{band.Left, band.Row * FRowSize + 1, band.Left + BandWidth(band), (band.Row + 1) * FRowSize - 1};
        // A raised frame round the band, and two grip lines in its grab area.
        canvas->GetPen()->SetColor(clBtnHighlight);
        canvas->MoveTo(r.Left, r.Bottom - 1);
        canvas->LineTo(r.Left, r.Top);
        canvas->LineTo(r.Right - 1, r.Top);
        canvas->GetPen()->SetColor(clBtnShadow);
        canvas->LineTo(r.Right - 1, r.Bottom - 1);
        canvas->LineTo(r.Left, r.Bottom - 1);
        for (int grip = 0; grip < 2; ++grip) {
            // The grips take x 3 to 4 and 6 to 7 from the band's left end, well within the
            // 11-pixel grab area.
            const int gx = r.Left + 3 + grip * 3;
            canvas->GetPen()->SetColor(clBtnHighlight);
            canvas->MoveTo(gx, r.Top + 3);
            canvas->LineTo(gx, r.Bottom - 3);
            canvas->GetPen()->SetColor(clBtnShadow);
            canvas->MoveTo(gx + 1, r.Top + 3);
            canvas->LineTo(gx + 1, r.Bottom - 3);
        }
    }
    if (OnBandPaint)
        OnBandPaint(this);
}

// --- page scroller ---------------------------------------------------------------------------------

class TPagerView : public TCustomControl {
public:
    // The scroller is passed on as owner, so the view is freed with it and FScroller stays valid
    // for the view's life.
    TPagerView(TPageScroller* scroller) : TCustomControl(scroller), FScroller(scroller)
    {
        FControlStyle = TControlStyle{csAcceptsControls, csOpaque};
        SetColor(scroller->GetColor());
    }

protected:
    void AlignControls(TControl* control, TRect& rect) override
    {
        TCustomControl::AlignControls(control, rect);
        // A child that resizes itself changes the scroll range, so the scroller has to clamp its
        // position and place the child again. When the scroller's own layout caused the change,
        // its FArranging flag ends the call at once.
        FScroller->Arrange();
    }
    void Paint() override
    {
        GetCanvas()->GetBrush()->SetColor(GetColor());
        GetCanvas()->FillRect(GetClientRect());
    }

private:
    TPageScroller* FScroller;
};

TPageScroller::TPageScroller(TComponent* owner) : TCustomControl(owner)
{
    FControlStyle = TControlStyle{csAcceptsControls, csCaptureMouse, csClickEvents, csOpaque};
    SetBounds(0, 0, 150, 45);
    SetColor(clBtnFace);
    FView = new TPagerView(this);
    FView->SetParent(this);
    // The timer has no owner component; the unique_ptr alone holds it. It is switched off before
    // it gets its handler and runs only between StartRepeat and StopRepeat.
    FRepeatTimer = std::make_unique<TTimer>(nullptr);
    FRepeatTimer->SetEnabled(false);
    FRepeatTimer->SetInterval(RepeatInterval);
    // Each tick checks again whether there is still a reason to scroll. A held button that reaches
    // its end of the range turns from bsDepressed to bsGrayed, so the next tick stops the timer.
    FRepeatTimer->OnTimer = [this](TObject*) {
        const bool held = FPressed && GetButtonState(FRepeatButton) == bsDepressed;
        const bool hovered = FAutoScroll && FHovering && GetButtonState(FRepeatButton) != bsInvisible;
        if (held || hovered)
            Step(FRepeatButton, FRepeatShift, FRepeatPoint.X, FRepeatPoint.Y);
        else
            StopRepeat();
    };
}

TPageScroller::~TPageScroller()
{
    // The timer's handler captures this, so the timer goes before any other part of the scroller
    // is torn down.
    FRepeatTimer.reset();
}

void TPageScroller::SetControl(TWinControl* value)
{
    if (value == FControl)
        return;
    if (FControl)
        FControl->RemoveFreeNotification(this);
    FControl = value;
    if (FControl) {
        // Asks to be told when the child is destroyed, so that Notification can drop the pointer;
        // the request for the former child is withdrawn above.
        FControl->FreeNotification(this);
        if (FControl->GetParent() != FView)
            FControl->SetParent(FView);
    }
    FPosition = 0;
    Arrange();
}

void TPageScroller::Notification(TComponent* component, TOperation operation)
{
    TCustomControl::Notification(component, operation);
    // This is called for other components too; only the loss of the scrolled child matters here.
    // With FControl null, ChildExtent is 0 and the range is worked out without it.
    if (operation == opRemove && component == FControl) {
        FControl = nullptr;
        FPosition = 0;
        StopRepeat();
    }
}

void TPageScroller::SetOrientation(TPageScrollerOrientation value)
{
    if (value == FOrientation)
        return;
    FOrientation = value;
    FPosition = 0;
    Arrange();
}

void TPageScroller::SetButtonSize(int value)
{
    value = std::max(1, value);
    if (value == FButtonSize)
        return;
    FButtonSize = value;
    Arrange();
}

void TPageScroller::SetMargin(int value)
{
    value = std::max(0, value);
    if (value == FMargin)
        return;
    FMargin = value;
    Arrange();
}

void TPageScroller::SetAutoScroll(bool value)
{
    FAutoScroll = value;
    // A held button needs the timer whatever this setting is, so only hover scrolling is stopped.
    // Switching the setting on starts nothing until the mouse next moves over a button.
    if (!value && !FPressed)
        StopRepeat();
}

int TPageScroller::ChildExtent() const
{
    if (!FControl)
        return 0;
    return FOrientation == soHorizontal ? FControl->GetWidth() : FControl->GetHeight();
}

int TPageScroller::ViewExtent() const
{
    return FOrientation == soHorizontal ? GetClientWidth() : GetClientHeight();
}

// The highest scroll position, or 0 when everything fits; the methods below take 0 to mean that
// there are no buttons. With a view of 150, buttons of 12 and a child of 300 it is 300 - 126 =
// 174. A child of 151 already gives 25, because the buttons themselves take 24 pixels.
int TPageScroller::MaxPosition()
{
    // With the child wider than the view the buttons take room at both ends and the child scrolls
    // between them.
    const int view = ViewExtent();
    const int child = ChildExtent() + 2 * FMargin;
    if (child <= view)
        return 0;
    return std::max(0, child - std::max(0, view - 2 * FButtonSize));
}

int TPageScroller::GetPosition()
{
    // The child may have shrunk since the last layout, so the stored position is limited again on
    // reading.
    return std::min(FPosition, MaxPosition());
}

void TPageScroller::SetPosition(int value)
{
    value = std::clamp(value, 0, MaxPosition());
    if (value == FPosition)
        return;
    FPosition = value;
    Arrange();
}

// The tests go from strongest to weakest: no range, end of range, pressed, hovered. A button at
// its end is therefore grey even while held down, which the repeat timer relies on.
TPageScrollerButtonState TPageScroller::GetButtonState(TPageScrollerButton button)
{
    if (MaxPosition() == 0)
        return bsInvisible;
    const bool atEnd = button == sbFirst ? FPosition == 0 : FPosition >= MaxPosition();
    if (atEnd)
        return bsGrayed;
    if (FPressed && FRepeatButton == button)
        return bsDepressed;
    if (FHovering && FRepeatButton == button)
        return bsHot;
    return bsNormal;
}

TRect TPageScroller::ButtonRect(TPageScrollerButton button)
{
    // No point lies inside an empty rectangle, so HitButton can't find a hidden button.
    if (MaxPosition() == 0)
        return TRect{0, 0, 0, 0};
    const int w = GetClientWidth(), h = GetClientHeight();
    if (FOrientation == soHorizontal)
        return button == sbFirst ? TRect{0, 0, FButtonSize, h} : TRect{w - FButtonSize, 0, w, h};
    return button == sbFirst ? TRect{0, 0, w, FButtonSize} : TRect{0, h - FButtonSize, w, h};
}

void TPageScroller::Arrange()
{
    if (FArranging || !FView)
        return;   // the view is made in the constructor after the first layout request
    FArranging = true;
    // A larger view or smaller child may have cut the range, so the position is clamped before
    // anything is placed by it.
    FPosition = std::clamp(FPosition, 0, MaxPosition());
    const int buttons = MaxPosition() > 0 ? FButtonSize : 0;
    const int w = GetClientWidth(), h = GetClientHeight();
    if (FOrientation == soHorizontal)
        FView->SetBounds(buttons, 0, std::max(0, w - 2 * buttons), h);
    else
        FView->SetBounds(0, buttons, w, std::max(0, h - 2 * buttons));
    // The view gets its bounds first, because the child's cross size is read from it. A child that
    // has since been given another parent is left alone.
    if (FControl && FControl->GetParent() == FView) {
        // With margin 4 and position 20 the child starts at -16 inside the view, which clips what
        // lies outside it.
        const int offset = FMargin - FPosition;
        if (FOrientation == soHorizontal)
            FControl->SetBounds(offset, 0, FControl->GetWidth(), FView->GetClientHeight());
        else
            FControl->SetBounds(0, offset, FView->GetClientWidth(), FControl->GetHeight());
    }
    FArranging = false;
    Invalidate();
}

void TPageScroller::AlignControls(TControl* control, TRect& rect)
{
    TCustomControl::AlignControls(control, rect);
    Arrange();
}

// button is written only when the result is true; callers must test the result before they use it.
bool TPageScroller::HitButton(int x, int y, TPageScrollerButton& button)
{
    for (TPageScrollerButton candidate : {sbFirst, sbLast}) {
        const TRect r = ButtonRect(candidate);
        if (x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom) {
            button = candidate;
            return true;
        }
    }
    return false;
}

void TPageScroller::Scroll(TShiftState shift, int x, int y, TPageScrollerOrientation orientation, int& delta)
{
    if (OnScroll)
        OnScroll(this, shift, x, y, orientation, delta);
}

void TPageScroller::Step(TPageScrollerButton button, TShiftState shift, int x, int y)
{
    // Checked before the event, so OnScroll isn't raised for a step that can't move.
    if (GetButtonState(button) == bsInvisible || GetButtonState(button) == bsGrayed)
        return;
    int delta = DefaultDelta;
    Scroll(shift, x, y, FOrientation, delta);
    // The direction comes from the button alone; a handler can shorten, lengthen or stop a step
    // but not reverse it.
    if (delta <= 0)
        return;
    // Overshoot is left to SetPosition: from 170 with a range of 174 a step of 12 ends at 174.
    SetPosition(button == sbFirst ? FPosition - delta : FPosition + delta);
}

void TPageScroller::StartRepeat(TPageScrollerButton button)
{
    FRepeatButton = button;
    // A running timer is left as it is, so the stream of calls from MouseMove doesn't disturb its
    // interval.
    if (!FRepeatTimer->GetEnabled())
        FRepeatTimer->SetEnabled(true);
}

void TPageScroller::StopRepeat()
{
    // The timer is null before the constructor makes it and after the destructor drops it, so it
    // is tested first.
    if (FRepeatTimer && FRepeatTimer->GetEnabled())
        FRepeatTimer->SetEnabled(false);
}

void TPageScroller::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    TCustomControl::MouseDown(button, shift, x, y);
    TPageScrollerButton hit;
    if (button != mbLeft || !HitButton(x, y, hit))
        return;
    FPressed = true;
    FRepeatButton = hit;
    // Shift state and point are kept because the timer has none of its own to hand to Step.
    FRepeatShift = shift;
    FRepeatPoint = TPoint{x, y};
    // The first step comes at once; the timer adds further ones every RepeatInterval.
    Step(hit, shift, x, y);
    StartRepeat(hit);
    Invalidate();
}

void TPageScroller::MouseMove(TShiftState shift, int x, int y)
{
    TCustomControl::MouseMove(shift, x, y);
    TPageScrollerButton hit;
    const bool over = HitButton(x, y, hit);
    if (FPressed) {
        // A held button keeps repeating only while the mouse stays on it.
        FHovering = over && hit == FRepeatButton;
        return;
    }
    FHovering = over;
    if (over) {
        // Hovering and pressing share FRepeatButton, so it is changed only while no button is
        // held. Without AutoScroll a hovered button just gets the bsHot state.
        FRepeatButton = hit;
        FRepeatShift = shift;
        FRepeatPoint = TPoint{x, y};
        if (FAutoScroll)
            StartRepeat(hit);
    } else {
        StopRepeat();
    }
    Invalidate();
}

void TPageScroller::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    TCustomControl::MouseUp(button, shift, x, y);
    if (button != mbLeft || !FPressed)
        return;
    FPressed = false;
    // With AutoScroll the repeat resumes at the next mouse move over a button.
    StopRepeat();
    Invalidate();
}

void TPageScroller::CMMouseLeave(TMessage& message)
{
    TCustomControl::CMMouseLeave(message);
    FHovering = false;
    if (!FPressed)
        StopRepeat();
    Invalidate();
}

void TPageScroller::Paint()
{
    TCanvas* canvas = GetCanvas();
    canvas->GetBrush()->SetStyle(bsSolid);
    canvas->GetBrush()->SetColor(GetColor());
    canvas->FillRect(GetClientRect());
    for (TPageScrollerButton button : {sbFirst, sbLast}) {
        const TPageScrollerButtonState state = GetButtonState(button);
        if (state == bsInvisible)
            continue;
        const TRect r = ButtonRect(button);
        // A pressed button swaps highlight and shadow, which makes the frame look sunken.
        canvas->GetPen()->SetColor(state == bsDepressed ? clBtnShadow : clBtnHighlight);
        canvas->MoveTo(r.Left, r.Bottom - 1);
        canvas->LineTo(r.Left, r.Top);
        canvas->LineTo(r.Right - 1, r.Top);
        canvas->GetPen()->SetColor(state == bsDepressed ? clBtnHighlight : clBtnShadow);
        canvas->LineTo(r.Right - 1, r.Bottom - 1);
        canvas->LineTo(r.Left, r.Bottom - 1);
        // A small arrow pointing the way the button scrolls; grey at the end of the range.
        const TColor arrow = state == bsGrayed ? clGrayText : clBtnText;
        canvas->GetPen()->SetColor(arrow);
        canvas->GetBrush()->SetColor(arrow);
        // s is half the arrow's base, at least 2. A button 12 by 45 gives 12 / 4 = 3, so the arrow
        // is 6 across its base and, with s / 2 = 1 either side of the centre, 2 deep.
        const int cx = (r.Left + r.Right) / 2, cy = (r.Top + r.Bottom) / 2, s = std::max(2, std::min(r.Right - r.Left, r.Bottom - r.Top) / 4);
        std::vector<TPoint> points;
        if (FOrientation == soHorizontal)
            points = button == sbFirst ? std::vector<TPoint>{{cx + s / 2, cy - s}, {cx + s / 2, cy + s}, {cx - s / 2, cy}}
                                       : std::vector<TPoint>{{cx - s / 2, cy - s}, {cx - s / 2, cy + s}, {cx + s / 2, cy}};
        else
            points = button == sbFirst ? std::vector<TPoint>{{cx - s, cy + s / 2}, {cx + s, cy + s / 2}, {cx, cy - s / 2}}
                                       : std::vector<TPoint>{{cx - s, cy - s / 2}, {cx + s, cy - s / 2}, {cx, cy + s / 2}};
        canvas->Polygon(points);
        canvas->GetBrush()->SetColor(GetColor());
    }
}
