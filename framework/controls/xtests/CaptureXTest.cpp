// The mouse capture with the real pointer: a control pressed holds the pointer until the button comes
// up, and a menu or a box that opens meanwhile ends the capture, so the next click lands where it is made.
#include "framework/controls/ExtCtrls.h"
#include "framework/controls/Forms.h"
#include "framework/controls/Menus.h"
#include "framework/controls/StdCtrls.h"
#include "framework/testing/RealInput.h"
#include "framework/testing/TestKit.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// A form with a panel to press and a button to click afterwards, shared by both tests. The panel
// records where each release reaches it and the button counts its clicks. Each test presses the
// panel, lets the capture end in its own way, then clicks the button: a capture still held would
// send that click to the panel and leave the count at 0. The handlers hold this, so a fixture must
// stay where it was built.
struct TCaptureFixture {
    std::unique_ptr<TForm> Form = std::make_unique<TForm>(nullptr);
    TPanel* Pressed = nullptr;
    TButton* Other = nullptr;
    int OtherClicks = 0;
    std::vector<TPoint> PressedUps;

    TCaptureFixture()
    {
        Form->SetBounds(10, 10, 400, 200);
        Pressed = new TPanel(Form.get());
        Pressed->SetParent(Form.get());
        Pressed->SetBounds(10, 10, 150, 100);
        Pressed->OnMouseUp = [this](TObject*, TMouseButton, TShiftState, int x, int y) {
            PressedUps.push_back({x, y});
        };
        Other = new TButton(Form.get());
        Other->SetParent(Form.get());
        Other->SetBounds(220, 30, 120, 30);
        Other->OnClick = [this](TObject*) { ++OtherClicks; };
        Form->Show();
    }
};

}  // namespace

TEST(MouseCaptureOnScreen, AReleaseOutsideTheWindowReachesThePressedControl)
{
    TCaptureFixture f;
    ASSERT_TRUE(WaitUntilExposed(f.Form.get()));
    TRealInput input;
    input.MoveTo(ScreenPointOf(f.Pressed, {20, 20}));
    input.Press();
    // The capture has to be in place before the pointer leaves, or the release outside would not
    // test it.
    ASSERT_TRUE(WaitUntil([&] { return GetCaptureControl() == f.Pressed; }));
    // Outside the form, left of and above the pressed control.
    input.MoveTo(ScreenPointOf(f.Pressed, {-15, -18}));
    input.Release();
    ASSERT_TRUE(WaitUntil([&] { return !f.PressedUps.empty(); }));
    // The position is relative to the panel, so it goes negative: with the panel at (10, 10), this
    // point is (-5, -8) in the form.
    EXPECT_EQ(f.PressedUps.back(), TPoint(-15, -18));
    EXPECT_EQ(GetCaptureControl(), nullptr);
    input.Click(ScreenPointOf(f.Other, {10, 10}));
    EXPECT_TRUE(WaitUntil([&] { return f.OtherClicks == 1; }));
}

TEST(MouseCaptureOnScreen, AMenuOpenedByAPressEndsTheCapture)
{
    TCaptureFixture f;
    auto* menu = new TPopupMenu(f.Form.get());
    auto* item = new TMenuItem(menu);
    item->SetCaption("Reset");
    menu->GetItems()->Add(item);
    // The menu opens inside the press, while the button is still down and the panel may hold the
    // capture.
    f.Pressed->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int x, int y) {
        // The handler gets panel coordinates, but the popup is placed in screen coordinates.
        const TPoint at = f.Pressed->ClientToScreen({x, y});
        menu->Popup(at.X + 4, at.Y + 4);
    };
    ASSERT_TRUE(WaitUntilExposed(f.Form.get()));
    TRealInput input;
    input.Click(ScreenPointOf(f.Pressed, {20, 20}));
    ASSERT_TRUE(WaitUntil([&] { return menu->IsOpen(); }));
    input.Key(VK_ESCAPE);
    // The menu must be gone before the next click, which could otherwise be spent on closing it.
    ASSERT_TRUE(WaitUntil([&] { return !menu->IsOpen(); }));
    EXPECT_EQ(GetCaptureControl(), nullptr);
    input.Click(ScreenPointOf(f.Other, {10, 10}));
    EXPECT_TRUE(WaitUntil([&] { return f.OtherClicks == 1; }));
}
