// The up-down button: its looks per state, its events and the auto-repeat driven by the test clock.

#include "controls/instruments/Mvupdown.h"

#include "framework/system/EventLoop.h"
#include "framework/system/TestClock.h"
#include "framework/testing/TestKit.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Drives one up-down button through a live form: mouse messages are aimed at the form, the button
// turns them into up or down events, and the tests read back pixels, state and the recorded
// events. The form gets the button as its child at (10, 10), so form point (20, 15) is button
// point (10, 5) in the upper half, and (20, 30) is (10, 20) in the lower half. Tests that depend
// on time create the test clock before the press, then step it by hand. Both handlers append to
// one list, so its order and length show exactly what fired.
struct UpDownFixture : ::testing::Test {
    std::unique_ptr<TForm> Form = std::make_unique<TForm>(nullptr);
    TMvUpDown* Button = nullptr;
    std::vector<std::string> Events;

    void SetUp() override
    {
        Form->SetBounds(0, 0, 200, 100);
        Form->Show();
        Button = new TMvUpDown(Form.get());
        Button->SetParent(Form.get());
        Button->SetLeft(10);
        Button->SetTop(10);
        Button->OnUpClick = [this](TObject* sender) {
            EXPECT_EQ(sender, Button);
            Events.push_back("up");
        };
        Button->OnDownClick = [this](TObject*) { Events.push_back("down"); };
    }
    // Takes button coordinates, unlike the mouse helpers, which take form coordinates. The button
    // is rendered anew on each call, so the colour reflects the state at that moment.
    TColor Pixel(int x, int y)
    {
        auto image = RenderToImage(Button);
        return PixelOf(image.get(), x, y);
    }
};

using UpDown = UpDownFixture;

// In a 20 x 30 button each half is 20 x 15 and its 9 x 6 frame sits at (5, 4) of the half: the arrow's tip
// is at (9, 5) in the upper half and (9, 23) in the lower one.
constexpr int UpTipX = 9, UpTipY = 5, DownTipY = 23;

}  // namespace

TEST_F(UpDown, NewButtonIsBlackVerticalWithDarkGreenArrows)
{
    EXPECT_EQ(Button->GetWidth(), 20);
    EXPECT_EQ(Button->GetHeight(), 30);
    EXPECT_EQ(Button->GetColor(), clBlack);
    EXPECT_EQ(Button->GetOrientation(), voVertical);
    EXPECT_EQ(Button->GetNumGlyphs(), 4);
    EXPECT_EQ(Button->GetGlyphSizeUp(), Point(9, 6));
    EXPECT_EQ(Button->GetVersion(), "1.3");
    EXPECT_TRUE(Button->GetControlStyle().Contains(csOpaque));
    EXPECT_EQ(Pixel(UpTipX, UpTipY), clGreen);
    EXPECT_EQ(Pixel(UpTipX, DownTipY), clGreen);
    EXPECT_EQ(Pixel(6, 8), clGreen);        // the up arrow's base row
    // The arrow widens by one column to each side per row below its tip. Column 6 is the left end
    // of the base row 8, so one row higher it already lies outside the arrow.
    EXPECT_EQ(Pixel(6, 7), clBlack);
    EXPECT_EQ(Pixel(0, 0), clBlack);
}

TEST_F(UpDown, HoverPressAndDisabledLooks)
{
    SendMouseMove(Form.get(), 10 + 10, 10 + 5);
    EXPECT_EQ(Button->GetHotIndex(), 0);
    EXPECT_EQ(Pixel(UpTipX, UpTipY), clLime);
    EXPECT_EQ(Pixel(UpTipX, DownTipY), clGreen);
    SendMouseDown(Form.get(), 10 + 10, 10 + 5);
    EXPECT_EQ(Pixel(UpTipX, UpTipY), clRed);
    SendMouseUp(Form.get(), 10 + 10, 10 + 5);
    // The pointer is still over the half after the release, so the look goes back to hover and not
    // to normal.
    EXPECT_EQ(Pixel(UpTipX, UpTipY), clLime);
    SendMouseMove(Form.get(), 150, 80);   // off the button
    EXPECT_EQ(Button->GetHotIndex(), -1);
    EXPECT_EQ(Pixel(UpTipX, UpTipY), clGreen);

    Button->SetEnabled(false);
    EXPECT_EQ(Pixel(UpTipX, UpTipY), clSilver);
    EXPECT_EQ(Pixel(UpTipX, DownTipY), clSilver);
}

TEST_F(UpDown, TwoFrameStripsFallBackToTheNormalFrame)
{
    Button->SetNumGlyphs(2);
    // The strip itself is unchanged: four frames of 9 pixels make it 36 wide, and cut into two
    // frames it gives 18 each.
    EXPECT_EQ(Button->GetGlyphSizeUp(), Point(18, 6));
    SendMouseMove(Form.get(), 20, 15);
    EXPECT_EQ(Button->GetFrameIndex(0), 1);
    SendMouseDown(Form.get(), 20, 15);
    // Two frames have only the indexes 0 and 1. Hover can use frame 1, but the pressed and
    // disabled looks have no frame of their own here and take frame 0.
    EXPECT_EQ(Button->GetFrameIndex(0), 0);
    SendMouseUp(Form.get(), 20, 15);
    Button->SetEnabled(false);
    EXPECT_EQ(Button->GetFrameIndex(1), 0);
    Button->SetNumGlyphs(0);   // refused: a strip has 1 to 4 frames
    EXPECT_EQ(Button->GetNumGlyphs(), 2);
}

TEST_F(UpDown, ShortPressFiresOnceOnRelease)
{
    TTestClock clock;
    SendMouseDown(Form.get(), 20, 15);
    AdvanceClock(399);
    EXPECT_TRUE(Events.empty());
    SendMouseUp(Form.get(), 20, 15);
    EXPECT_EQ(Events, (std::vector<std::string>{"up"}));
    AdvanceClock(1000);   // the timer keeps running but its ticks are dropped
    EXPECT_EQ(Events.size(), 1u);
}

TEST_F(UpDown, HoldingRepeatsAfterTheFirstDelayThenEveryPause)
{
    TTestClock clock;
    Button->SetRepeatPause(100);
    SendMouseDown(Form.get(), 20, 30);   // the lower half
    AdvanceClock(399);
    EXPECT_TRUE(Events.empty());
    AdvanceClock(1);
    EXPECT_EQ(Events.size(), 1u);
    AdvanceClock(99);
    EXPECT_EQ(Events.size(), 1u);
    AdvanceClock(1);
    EXPECT_EQ(Events.size(), 2u);
    // The press is 500 ms old here with two events. Another 250 ms brings it to 750, passing the
    // repeats at 600 and 700, which makes four.
    AdvanceClock(250);
    EXPECT_EQ(Events.size(), 4u);
    SendMouseUp(Form.get(), 20, 30);
    // Four events came from the repeat and the fifth from the release, which fires over the
    // pressed half even after repeats.
    EXPECT_EQ(Events, std::vector<std::string>(5, "down"));

    // The next press starts again with the full first delay.
    Events.clear();
    SendMouseDown(Form.get(), 20, 30);
    AdvanceClock(399);
    EXPECT_TRUE(Events.empty());
    AdvanceClock(1);
    EXPECT_EQ(Events.size(), 1u);
    SendMouseUp(Form.get(), 20, 30);
}

TEST_F(UpDown, LeavingThePressedHalfSuspendsTheRepeatAndAReleaseThereFiresNothing)
{
    TTestClock clock;
    SendMouseDown(Form.get(), 20, 15);
    SendMouseMove(Form.get(), 20, 30);   // onto the lower half
    // The first delay of 400 ms runs out while the pointer is on the other half, yet neither half
    // fires: the press still belongs to the upper one.
    AdvanceClock(600);
    EXPECT_TRUE(Events.empty());
    SendMouseMove(Form.get(), 20, 15);   // back: the repeat resumes
    AdvanceClock(100);
    EXPECT_EQ(Events.size(), 1u);
    SendMouseMove(Form.get(), 20, 30);
    SendMouseUp(Form.get(), 20, 30);
    EXPECT_EQ(Events.size(), 1u);

    Button->SetRepeatClick(false);
    Events.clear();
    SendMouseDown(Form.get(), 20, 15);
    // With the repeat off, even a hold well past the first delay fires nothing, and the single
    // event comes from the release.
    AdvanceClock(1000);
    SendMouseUp(Form.get(), 20, 15);
    EXPECT_EQ(Events, (std::vector<std::string>{"up"}));
}

TEST_F(UpDown, RightButtonNeverStartsAPressButEndsOne)
{
    TTestClock clock;
    SendMouseDown(Form.get(), 20, 15, mbRight);
    SendMouseUp(Form.get(), 20, 15, mbRight);
    EXPECT_TRUE(Events.empty());
    EXPECT_FALSE(Button->GetPressed());
    SendMouseDown(Form.get(), 20, 15);
    // Sent straight to the button, so the point is in its own coordinates: (10, 5) is the same
    // spot as (20, 15) on the form. Ending the press over its half counts as a release and fires
    // the event.
    Button->Perform(WM_RBUTTONUP, 0, MakeLParam(10, 5));
    EXPECT_FALSE(Button->GetPressed());
    EXPECT_EQ(Events, (std::vector<std::string>{"up"}));
    int clicks = 0;
    Button->OnClick = [&](TObject*) { ++clicks; };
    SendClick(Form.get(), 20, 15);
    EXPECT_EQ(clicks, 0);   // the framework's click never fires
}

TEST_F(UpDown, AnExceptionDuringTheRepeatStopsIt)
{
    TTestClock clock;
    int reported = 0;
    SetExceptionHandler([&](TObject*, std::exception_ptr) { ++reported; });
    int calls = 0;
    Button->OnUpClick = [&](TObject*) {
        ++calls;
        throw Exception("boom");
    };
    SendMouseDown(Form.get(), 20, 15);
    AdvanceClock(1000);
    // The first repeat comes at 400 ms and throws. The remaining 600 ms would have room for more
    // calls, so a count of one shows that the repeat ended there.
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(reported, 1);
    SetExceptionHandler(nullptr);
    // The handler throws and refers to a local counter, so it is removed before the release can
    // call it and before the counter goes out of scope.
    Button->OnUpClick = nullptr;
    SendMouseUp(Form.get(), 20, 15);
}

TEST_F(UpDown, HorizontalOrientationSwapsTheSizeExceptWhileLoading)
{
    Button->SetOrientation(voHorizontal);
    EXPECT_EQ(Button->GetWidth(), 30);
    EXPECT_EQ(Button->GetHeight(), 20);
    EXPECT_EQ(Button->GetGlyphRect(1), Rect(15, 0, 30, 20));
    // The halves now lie side by side, split at x = 15, so only x decides and 20 falls in the
    // second.
    EXPECT_EQ(Button->GetGlyphIndex(20, 3), 1);

    auto* loading = new TMvUpDown(Form.get());
    loading->IncludeComponentState(csLoading);
    loading->SetOrientation(voHorizontal);
    // While the loading state is set, a change of orientation leaves the width at 20 instead of
    // swapping it with the height.
    EXPECT_EQ(loading->GetWidth(), 20);
    loading->Loaded();
}

TEST_F(UpDown, GlyphStripsAndTheChamberWindowSize)
{
    TBitmap empty;
    Button->SetGlyphsUp(&empty);
    // An empty bitmap counts as a strip of its own, with frames of size zero. Only a null pointer
    // brings the built-in arrows back.
    EXPECT_EQ(Button->GetGlyphSizeUp(), Point(0, 0));
    EXPECT_EQ(Pixel(UpTipX, UpTipY), clBlack);   // the empty half draws nothing
    Button->SetGlyphsUp(nullptr);
    EXPECT_EQ(Button->GetGlyphSizeUp(), Point(9, 6));
    EXPECT_EQ(Pixel(UpTipX, UpTipY), clGreen);

    Button->SetBounds(10, 10, 17, 25);   // as the chamber window places them
    // Each half gets 25 / 2 = 12 rows, rounded down: the lower one covers rows 12 to 23 and row 24
    // is left over.
    EXPECT_EQ(Button->GetGlyphRect(1), Rect(0, 12, 17, 24));
    EXPECT_EQ(Button->GetGlyphIndex(5, 24), -1);   // the odd last row belongs to no half
    EXPECT_EQ(Pixel(4 + 4, 3 + 1), clGreen);      // frame at ((17 - 9) / 2, (12 - 6) / 2)
}

TEST_F(UpDown, DestroyingAHeldButtonStopsItsRepeat)
{
    TTestClock clock;
    SendMouseDown(Form.get(), 20, 15);
    AdvanceClock(450);
    // The repeat at 400 ms has fired, so the button is deleted while pressed and with its timer
    // running.
    EXPECT_EQ(Events.size(), 1u);
    delete Button;
    AdvanceClock(1000);   // no tick reaches the freed button
    EXPECT_EQ(Events.size(), 1u);
    // The release lands where the button used to be, so the form must no longer hold it as the
    // target of the mouse.
    SendMouseUp(Form.get(), 20, 15);
}
