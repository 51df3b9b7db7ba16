// Mouse input: the events of a click, capture, the windowless child under the mouse, enter and leave,
// and dragging one control onto another.
#include "framework/controls/ExtCtrls.h"
#include "framework/controls/Forms.h"
#include "framework/testing/TestKit.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// A control without a window of its own, so its mouse input has to come through the window of its
// parent.
class TSpot : public TGraphicControl {
public:
    explicit TSpot(TComponent* owner) : TGraphicControl(owner) {}
};

struct MouseFixture : ::testing::Test {
    std::vector<std::string> Events;   // before Form: handlers still run while the form goes
    std::unique_ptr<TForm> Form = std::make_unique<TForm>(nullptr);
    void SetUp() override
    {
        Form->SetBounds(0, 0, 300, 200);
        Form->Show();
    }
    // Makes the control write its events to the shared list under the given name. The name is
    // captured by value because the argument may be a temporary. OnMouseMove is left free for
    // tests that need their own handler, and any handler set earlier for the six events is
    // replaced.
    void Watch(TControl* control, const std::string& name)
    {
        control->OnMouseDown = [this, name](TObject*, TMouseButton, TShiftState, int x, int y) {
            Events.push_back(name + " down " + std::to_string(x) + "," + std::to_string(y));
        };
        control->OnMouseUp = [this, name](TObject*, TMouseButton, TShiftState, int x, int y) {
            Events.push_back(name + " up " + std::to_string(x) + "," + std::to_string(y));
        };
        control->OnClick = [this, name](TObject*) { Events.push_back(name + " click"); };
        control->OnDblClick = [this, name](TObject*) { Events.push_back(name + " dblclick"); };
        control->OnMouseEnter = [this, name](TObject*) { Events.push_back(name + " enter"); };
        control->OnMouseLeave = [this, name](TObject*) { Events.push_back(name + " leave"); };
    }
};

}  // namespace

using Mouse = MouseFixture;

TEST_F(Mouse, ClickOnAWindowlessChildReachesItInItsOwnCoordinates)
{
    auto* spot = new TSpot(Form.get());
    spot->SetParent(Form.get());
    spot->SetBounds(50, 40, 30, 20);
    Watch(spot, "spot");
    Watch(Form.get(), "form");
    // The point is in the form's coordinates. The spot starts at 50,40, so 55,45 arrives there as
    // 5,5. The enter event precedes the press, and the click is raised before the button-up event.
    SendClick(Form.get(), 55, 45);
    EXPECT_EQ(Events, (std::vector<std::string>{"spot enter", "spot down 5,5", "spot click", "spot up 5,5"}));

    Events.clear();
    // This point lies outside the spot, so the spot is left before the form is entered, and the
    // form gets the click in its own coordinates.
    SendClick(Form.get(), 5, 5);
    EXPECT_EQ(Events, (std::vector<std::string>{"spot leave", "form enter", "form down 5,5", "form click", "form up 5,5"}));
}

TEST_F(Mouse, CaptureKeepsTheMouseWithThePressedControlAndReleaseOutsideIsNoClick)
{
    auto* spot = new TSpot(Form.get());
    spot->SetParent(Form.get());
    spot->SetBounds(50, 40, 30, 20);
    Watch(spot, "spot");
    std::vector<TPoint> moves;
    spot->OnMouseMove = [&](TObject*, TShiftState, int x, int y) { moves.push_back(Point(x, y)); };
    SendMouseDown(spot, 1, 1);
    EXPECT_TRUE(spot->GetMouseCapture());
    // Sent to the form well outside the spot, yet the spot receives it because the press gave it
    // the capture. Its coordinates are still relative to the spot: 200 - 50 = 150 and 150 - 40 =
    // 110.
    SendMouseMove(Form.get(), 200, 150);
    SendMouseUp(Form.get(), 200, 150);
    // Releasing the button ends the capture, even though the pointer is not over the spot.
    EXPECT_FALSE(spot->GetMouseCapture());
    // An assertion that stops the test, because calling back() on an empty vector is undefined.
    ASSERT_FALSE(moves.empty());
    EXPECT_EQ(moves.back(), Point(150, 110));
    EXPECT_EQ(Events.back(), "spot up 150,110");
    EXPECT_EQ(std::count(Events.begin(), Events.end(), "spot click"), 0);
}

TEST_F(Mouse, DoubleClickNeedsCsDoubleClicks)
{
    auto* spot = new TSpot(Form.get());
    spot->SetParent(Form.get());
    spot->SetBounds(0, 0, 30, 30);
    Watch(spot, "spot");
    SendDblClick(spot, 3, 3);
    EXPECT_EQ(std::count(Events.begin(), Events.end(), "spot dblclick"), 1);
    Events.clear();
    spot->SetControlStyle(spot->GetControlStyle() - csDoubleClicks);
    SendDblClick(spot, 3, 3);
    EXPECT_EQ(std::count(Events.begin(), Events.end(), "spot dblclick"), 0);
    // Without the style, the second press of the pair counts as an ordinary one, so the same input
    // gives two clicks and no double click.
    EXPECT_EQ(std::count(Events.begin(), Events.end(), "spot click"), 2);
}

TEST_F(Mouse, DisabledControlGetsNoClicks)
{
    auto* panel = new TPanel(Form.get());
    panel->SetParent(Form.get());
    panel->SetBounds(10, 10, 50, 50);
    Watch(panel, "panel");
    panel->SetEnabled(false);
    SendClick(panel, 5, 5);
    EXPECT_EQ(std::count(Events.begin(), Events.end(), "panel click"), 0);
}

TEST_F(Mouse, DragAControlOntoAnotherThatAccepts)
{
    auto* source = new TPanel(Form.get());
    source->SetParent(Form.get());
    source->SetBounds(10, 10, 40, 40);
    // In automatic mode the press itself starts the drag, which is why Dragging is true below
    // without any call to begin it.
    source->SetDragMode(dmAutomatic);
    auto* target = new TPanel(Form.get());
    target->SetParent(Form.get());
    target->SetBounds(150, 10, 60, 60);
    std::vector<std::string> drag;
    target->OnDragOver = [&](TObject*, TObject* from, int, int, TDragState state, bool& accept) {
        drag.push_back("over " + std::to_string(state));
        // The target has to accept in this handler to be given the drop. It accepts only this one
        // source.
        accept = from == source;
    };
    target->OnDragDrop = [&](TObject*, TObject* from, int x, int y) {
        drag.push_back("drop " + std::to_string(x) + "," + std::to_string(y) + (from == source ? " source" : ""));
    };
    source->OnEndDrag = [&](TObject*, TObject* to, int, int) { drag.push_back(to == target ? "end on target" : "end"); };
    SendMouseDown(source, 5, 5);
    EXPECT_TRUE(source->Dragging());
    // The first move onto the target gives state 0 and the second gives state 2. The release then
    // gives state 1 before the drop itself.
    SendMouseMove(Form.get(), 160, 20);
    SendMouseMove(Form.get(), 161, 21);
    SendMouseUp(Form.get(), 161, 21);
    EXPECT_FALSE(source->Dragging());
    // The drop point is relative to the target: 161 - 150 = 11 and 21 - 10 = 11. The source hears
    // of the end last, after the target has handled the drop.
    EXPECT_EQ(drag, (std::vector<std::string>{"over 0", "over 2", "over 1", "drop 11,11 source", "end on target"}));
}
