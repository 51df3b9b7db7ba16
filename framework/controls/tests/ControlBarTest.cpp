// The control bar's bands moved and resized by dragging, and the page scroller's buttons, held and
// hovered.
#include "framework/controls/ComCtrlsBars.h"

#include "framework/controls/ExtCtrls.h"
#include "framework/controls/Forms.h"
#include "framework/system/TestClock.h"
#include "framework/testing/TestKit.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

struct BarFixture : ::testing::Test {
    TTestClock Clock;
    std::unique_ptr<TForm> Form = std::make_unique<TForm>(nullptr);

    BarFixture()
    {
        Form->SetBounds(0, 0, 500, 300);
        Form->Show();
    }

    TPanel* Panel(TWinControl* parent, int left, int top, int width, int height = 20)
    {
        auto* panel = new TPanel(Form.get());
        panel->SetBounds(left, top, width, height);
        panel->SetParent(parent);
        return panel;
    }

    // Drags from one point to another with the left button, as a user would.
    static void Drag(TControl* control, TPoint from, TPoint to)
    {
        SendMouseDown(control, from.X, from.Y);
        SendMouseMove(control, (from.X + to.X) / 2, (from.Y + to.Y) / 2, TShiftState{ssLeft});
        SendMouseMove(control, to.X, to.Y, TShiftState{ssLeft});
        SendMouseUp(control, to.X, to.Y);
    }

    // Where a child's client origin lies in the scroller's client area.
    static TPoint OffsetIn(TControl* scroller, TControl* child) { return scroller->ScreenToClient(child->ClientToScreen(TPoint{0, 0})); }
};

}  // namespace

using ControlBar = BarFixture;

TEST_F(ControlBar, BandsLineUpInRowsAndMoveWhereTheyAreDragged)
{
    auto* bar = new TControlBar(Form.get());
    bar->SetParent(Form.get());
    bar->SetBounds(0, 0, 400, 100);
    bar->SetAutoSize(true);
    TPanel* a = Panel(bar, 20, 0, 60);
    TPanel* b = Panel(bar, 120, 2, 80);
    TPanel* c = Panel(bar, 250, 4, 50);
    std::vector<std::pair<TControl*, TRect>> moves;
    bar->OnBandMove = [&](TObject*, TControl* control, TRect& rect) { moves.emplace_back(control, rect); };

    ASSERT_EQ(bar->RowCount(), 1);
    const int border = bar->GetHeight() - bar->GetClientHeight();
    EXPECT_EQ(bar->GetHeight(), bar->GetRowSize() + border) << "AutoSize fits one row";
    EXPECT_TRUE(static_cast<TControl*>(bar)->GetAutoSize()) << "one AutoSize, whichever class asks";
    const TRect bandA = bar->BandRect(a);
    EXPECT_EQ(a->GetLeft(), bandA.Left + TControlBar::GrabWidth) << "the control sits right of its grab area";
    EXPECT_EQ(bandA.Right - bandA.Left, TControlBar::GrabWidth + 60 + TControlBar::BandMargin);

    // c's grab area dragged down to a new second row, to its left end.
    const TRect bandC = bar->BandRect(c);
    Drag(bar, {bandC.Left + 4, 10}, {4, bar->GetRowSize() + 10});
    EXPECT_EQ(bar->BandRow(c), 1);
    EXPECT_EQ(bar->RowCount(), 2);
    EXPECT_EQ(bar->BandRect(c).Left, 0);
    EXPECT_EQ(c->GetTop(), bar->GetRowSize() + (bar->GetRowSize() - c->GetHeight()) / 2);
    EXPECT_EQ(bar->GetHeight(), 2 * bar->GetRowSize() + border);
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(moves[0].first, c);
    EXPECT_EQ(moves[0].second, bar->BandRect(c));

    // a dragged onto b's place: b makes way to its right, so the row reads b's old place then b.
    const TRect bandB = bar->BandRect(b);
    Drag(bar, {bar->BandRect(a).Left + 4, 10}, {bandB.Left + 4, 10});
    EXPECT_LT(bar->BandRect(a).Left, bar->BandRect(b).Left);
    EXPECT_GE(bar->BandRect(b).Left, bar->BandRect(a).Right) << "bands never overlap";
    EXPECT_EQ(moves.size(), 2u);

    // c dragged back up: its row empties and closes, the bar shrinks again.
    Drag(bar, {bar->BandRect(c).Left + 4, bar->GetRowSize() + 10}, {380, 10});
    EXPECT_EQ(bar->RowCount(), 1);
    EXPECT_EQ(bar->BandRow(c), 0);
    EXPECT_EQ(bar->GetHeight(), bar->GetRowSize() + border);

    // A press and release in place moves nothing and reports nothing.
    const size_t reported = moves.size();
    Drag(bar, {bar->BandRect(b).Left + 4, 10}, {bar->BandRect(b).Left + 4, 10});
    EXPECT_EQ(moves.size(), reported);
}

TEST_F(ControlBar, DraggingABandsRightEdgeResizesItsControl)
{
    auto* bar = new TControlBar(Form.get());
    bar->SetParent(Form.get());
    bar->SetBounds(0, 0, 400, 60);
    TPanel* a = Panel(bar, 11, 0, 60);
    TPanel* b = Panel(bar, 200, 0, 40);
    const TRect band = bar->BandRect(a);
    Drag(bar, {band.Right - 1, 10}, {band.Right + 39, 10});
    EXPECT_EQ(a->GetWidth(), 100);
    EXPECT_GE(bar->BandRect(b).Left, bar->BandRect(a).Right);
    // It never shrinks below a usable width.
    Drag(bar, {bar->BandRect(a).Right - 1, 10}, {0, 10});
    EXPECT_EQ(a->GetWidth(), TControlBar::GrabWidth);

    // A band whose control is freed disappears with it.
    delete b;
    EXPECT_EQ(bar->BandRect(b), (TRect{0, 0, 0, 0}));
    EXPECT_EQ(bar->RowCount(), 1);
}

TEST_F(ControlBar, MovingABandsControlInCodeRearrangesTheBar)
{
    auto* bar = new TControlBar(Form.get());
    bar->SetParent(Form.get());
    bar->SetBounds(0, 0, 400, 100);
    bar->SetAutoSize(true);
    TPanel* a = Panel(bar, 20, 0, 60);
    TPanel* b = Panel(bar, 120, 0, 80);
    ASSERT_EQ(bar->RowCount(), 1);
    const int border = bar->GetHeight() - bar->GetClientHeight();

    // b's Top set into the second row: a new row for it, and the bar grows to show it.
    b->SetTop(bar->GetRowSize() + 3);
    EXPECT_EQ(bar->BandRow(b), 1);
    EXPECT_EQ(bar->BandRow(a), 0);
    EXPECT_EQ(bar->RowCount(), 2);
    EXPECT_EQ(b->GetTop(), bar->GetRowSize() + (bar->GetRowSize() - b->GetHeight()) / 2) << "snapped into its row";
    EXPECT_EQ(bar->GetHeight(), 2 * bar->GetRowSize() + border);

    // SetBounds back onto row 0 in front of a: b leads the row, a makes way, the empty row closes.
    b->SetBounds(TControlBar::GrabWidth, 2, b->GetWidth(), b->GetHeight());
    EXPECT_EQ(bar->RowCount(), 1);
    EXPECT_EQ(bar->BandRow(b), 0);
    EXPECT_EQ(bar->BandRect(b).Left, 0);
    EXPECT_GE(bar->BandRect(a).Left, bar->BandRect(b).Right) << "bands never overlap";
    EXPECT_EQ(bar->GetHeight(), bar->GetRowSize() + border);

    // Left alone moves along the row and the order follows it.
    b->SetLeft(bar->BandRect(a).Right + 40 + TControlBar::GrabWidth);
    EXPECT_LT(bar->BandRect(a).Left, bar->BandRect(b).Left);
    EXPECT_EQ(bar->BandRect(b).Left, bar->BandRect(a).Right + 40);
    EXPECT_EQ(b->GetLeft(), bar->BandRect(b).Left + TControlBar::GrabWidth);
}

using PageScroller = BarFixture;

TEST_F(PageScroller, ButtonsScrollTheChildStepByStepAndWhileHeld)
{
    auto* scroller = new TPageScroller(Form.get());
    scroller->SetParent(Form.get());
    scroller->SetBounds(0, 0, 200, 40);
    TPanel* strip = Panel(Form.get(), 0, 0, 500);
    scroller->SetControl(strip);
    const int buttonSize = scroller->GetButtonSize();
    const int view = scroller->GetClientWidth();
    EXPECT_EQ(scroller->MaxPosition(), 500 - (view - 2 * buttonSize));
    EXPECT_EQ(OffsetIn(scroller, strip).X, buttonSize);
    EXPECT_EQ(scroller->GetButtonState(sbFirst), bsGrayed);
    EXPECT_EQ(scroller->GetButtonState(sbLast), bsNormal);

    std::vector<int> deltas;
    scroller->OnScroll = [&](TObject*, TShiftState, int, int, TPageScrollerOrientation orientation, int& delta) {
        EXPECT_EQ(orientation, soHorizontal);
        deltas.push_back(delta);
    };
    const TRect last = scroller->ButtonRect(sbLast);
    SendClick(scroller, last.Left + 2, 10);
    EXPECT_EQ(scroller->GetPosition(), TPageScroller::DefaultDelta);
    EXPECT_EQ(OffsetIn(scroller, strip).X, buttonSize - TPageScroller::DefaultDelta);

    // Held down, the button repeats on the clock until it is released.
    SendMouseDown(scroller, last.Left + 2, 10);
    EXPECT_EQ(scroller->GetButtonState(sbLast), bsDepressed);
    AdvanceClock(TPageScroller::RepeatInterval * 3);
    SendMouseUp(scroller, last.Left + 2, 10);
    EXPECT_EQ(scroller->GetPosition(), 5 * TPageScroller::DefaultDelta);
    AdvanceClock(TPageScroller::RepeatInterval * 3);
    EXPECT_EQ(scroller->GetPosition(), 5 * TPageScroller::DefaultDelta);
    EXPECT_EQ(deltas.size(), 5u);

    // The handler sets the step; a step past the end stops at it and greys the button.
    scroller->OnScroll = [](TObject*, TShiftState, int, int, TPageScrollerOrientation, int& delta) { delta = 1000; };
    SendClick(scroller, last.Left + 2, 10);
    EXPECT_EQ(scroller->GetPosition(), scroller->MaxPosition());
    EXPECT_EQ(scroller->GetButtonState(sbLast), bsGrayed);
    EXPECT_EQ(OffsetIn(scroller, strip).X + strip->GetWidth(), view - buttonSize) << "the child's end shows beside the button";
    scroller->OnScroll = [](TObject*, TShiftState, int, int, TPageScrollerOrientation, int& delta) { delta = 0; };
    SendClick(scroller, scroller->ButtonRect(sbFirst).Left + 2, 10);
    EXPECT_EQ(scroller->GetPosition(), scroller->MaxPosition()) << "a step of 0 scrolls nothing";
}

TEST_F(PageScroller, AutoScrollFollowsTheHoveredButtonAndNarrowChildrenNeedNoButtons)
{
    auto* scroller = new TPageScroller(Form.get());
    scroller->SetParent(Form.get());
    scroller->SetBounds(0, 0, 60, 200);
    scroller->SetOrientation(soVertical);
    TPanel* column = Panel(scroller, 0, 0, 60, 400);
    scroller->SetControl(column);
    scroller->SetPosition(100);
    EXPECT_EQ(OffsetIn(scroller, column).Y, scroller->GetButtonSize() - 100);

    scroller->SetAutoScroll(true);
    const TRect first = scroller->ButtonRect(sbFirst);
    SendMouseMove(scroller, 20, first.Top + 2);
    EXPECT_EQ(scroller->GetButtonState(sbFirst), bsHot);
    AdvanceClock(TPageScroller::RepeatInterval * 2);
    EXPECT_EQ(scroller->GetPosition(), 100 - 2 * TPageScroller::DefaultDelta);
    SendMouseMove(scroller, 20, 100);   // off the button: scrolling stops
    AdvanceClock(TPageScroller::RepeatInterval * 2);
    EXPECT_EQ(scroller->GetPosition(), 100 - 2 * TPageScroller::DefaultDelta);

    column->SetHeight(150);
    EXPECT_EQ(scroller->MaxPosition(), 0);
    EXPECT_EQ(scroller->GetPosition(), 0);
    EXPECT_EQ(scroller->GetButtonState(sbFirst), bsInvisible);
    EXPECT_EQ(OffsetIn(scroller, column).Y, 0);

    delete column;
    EXPECT_EQ(scroller->GetControl(), nullptr);
    scroller->SetPosition(50);
    EXPECT_EQ(scroller->GetPosition(), 0);
}
