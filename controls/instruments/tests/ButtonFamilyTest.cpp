// The bitmap list and string list, and the button family: hyper, shadow, demo, power, animated and
// shape buttons, bitmap button and image, bitmap check box and radio button. Input goes through the
// framework's mouse and key routing; looks are checked on rendered pixels.

#include "controls/instruments/Mvbuttons.h"
#include "controls/instruments/Mvdesign.h"
#include "controls/instruments/Mvlabel.h"
#include "controls/instruments/Mvsystem.h"

#include "framework/controls/ExtCtrls.h"
#include "framework/core/Classes.h"
#include "framework/core/Filer.h"
#include "framework/system/TestClock.h"
#include "framework/testing/TestKit.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Gives every test a fresh, shown 400 x 300 form and the shared means to act on it: creating
// controls, building plain or striped bitmaps, driving the pointer and reading rendered pixels.
// Controls from Make report into Events, so a test checks both which handlers ran and in what
// order, and clears Events between steps. A typical test creates a control, sends input in the
// control's own coordinates, then compares Events, state getters and pixels. State such as hover,
// focus or the pressed look carries over from one step to the next, so the order of steps within a
// test matters.
struct ButtonFixture : ::testing::Test {
    std::unique_ptr<TForm> Form = std::make_unique<TForm>(nullptr);
    std::vector<std::string> Events;

    void SetUp() override
    {
        Form->SetBounds(0, 0, 400, 300);
        Form->Show();
    }
    // T needs a constructor taking the owner, plus OnClick and OnMouseUp with these signatures.
    // Both handlers capture the fixture and append to Events; a test that wants to record
    // something else simply assigns another handler afterwards.
    template <typename T>
    T* Make(int left = 10, int top = 10)
    {
        auto* control = new T(Form.get());
        control->SetParent(Form.get());
        control->SetLeft(left);
        control->SetTop(top);
        control->OnClick = [this](TObject*) { Events.push_back("click"); };
        control->OnMouseUp = [this](TObject*, TMouseButton, TShiftState, int, int) { Events.push_back("up"); };
        return control;
    }
    // A bitmap of w x h filled with colour.
    static std::unique_ptr<TBitmap> Filled(int w, int h, TColor colour)
    {
        auto bitmap = std::make_unique<TBitmap>();
        bitmap->SetSize(w, h);
        bitmap->GetCanvas()->GetBrush()->SetColor(colour);
        bitmap->GetCanvas()->FillRect(Rect(0, 0, w, h));
        return bitmap;
    }
    // A strip of frames of w x h, frame i filled with colours[i].
    static std::unique_ptr<TBitmap> Strip(int w, int h, const std::vector<TColor>& colours)
    {
        auto bitmap = std::make_unique<TBitmap>();
        // The frames lie side by side: three colours at w = 10 give a bitmap 30 wide, with frame 1
        // on x 10 to 19.
        bitmap->SetSize(w * static_cast<int>(colours.size()), h);
        for (size_t i = 0; i < colours.size(); ++i) {
            bitmap->GetCanvas()->GetBrush()->SetColor(colours[i]);
            bitmap->GetCanvas()->FillRect(Bounds(static_cast<int>(i) * w, 0, w, h));
        }
        return bitmap;
    }
    // The pointer comes to (x1, y1), presses, moves to (x2, y2) and releases there.
    void Press(TControl* control, int x1, int y1, int x2, int y2)
    {
        // The pointer arrives before the press, so the control is already hovered when it goes
        // down, and travels before the release, so it can notice being left. Passing the same
        // point twice makes a plain click.
        SendMouseMove(control, x1, y1);
        SendMouseDown(control, x1, y1);
        SendMouseMove(control, x2, y2);
        SendMouseUp(control, x2, y2);
    }
    // Renders the control anew on every call, so the pixel reflects the state at that moment and
    // no earlier picture.
    TColor Pixel(TControl* control, int x, int y) { return PixelOf(RenderToImage(control).get(), x, y); }
    // System colours as a rendered picture shows them.
    static TColor Rgb(TColor colour) { return static_cast<TColor>(ColorToRGB(colour)); }
};

using BitmapList = ButtonFixture;
using HyperButton = ButtonFixture;
using ShadowButton = ButtonFixture;
using DemoButton = ButtonFixture;
using PowerButton = ButtonFixture;
using AniButton = ButtonFixture;
using ShapeButton = ButtonFixture;
using BitmapButton = ButtonFixture;
using BitmapSelector = ButtonFixture;

}  // namespace

// --- lists ---

TEST_F(BitmapList, ClientsHearEveryChangeAndForgetAFreedList)
{
    auto* list = new TMvBitmapList(Form.get());
    std::vector<std::string> order;
    list->OnChange = [&](TObject* sender) {
        EXPECT_EQ(sender, list);
        order.push_back("list");
    };
    auto* image = Make<TMvBitmapImage>();
    image->SetBitmapList(list);
    image->SetBitmapIndex(0);
    // Index 0 is set while the list is still empty; that must give no bitmap, and the picture must
    // appear once the list gets one, without setting the index again.
    EXPECT_EQ(image->GetBitmap(), nullptr);

    auto red = Filled(20, 10, clRed);
    list->GetBitmaps()->Add(red.get());
    EXPECT_EQ(order, (std::vector<std::string>{"list"}));
    ASSERT_NE(image->GetBitmap(), nullptr);
    EXPECT_EQ(image->GetBitmap(), list->GetBitmap(0));   // the list's own bitmap, not a copy
    EXPECT_EQ(list->GetBitmap(-1), nullptr);
    EXPECT_EQ(list->GetBitmap(1), nullptr);
    // The 20 x 10 picture covers roughly x 42 to 61 and y 47 to 56, so this point hits it while
    // the control keeps its default size.
    EXPECT_EQ(Pixel(image, 52, 52), clRed);   // centred in 105 x 105

    image->SetAutoSize(true);
    // The new size has to reach the image through the list's change notice, since nothing else is
    // called on the image. The temporary bitmap dies at the end of this statement, yet its 30 x 12
    // size and blue pixels are read further down, so the list must hold a copy of its own.
    list->GetBitmaps()->SetBitmap(0, Filled(30, 12, clBlue).get());
    EXPECT_EQ(image->GetWidth(), 30);
    EXPECT_EQ(image->GetHeight(), 12);

    // The list goes into the component stream with its pictures, and an empty one writes none.
    TMemoryStream form;
    TWriter(&form).WriteProperties(list);
    // Reading starts at the stream's position, which writing left at the end, hence the rewind.
    form.SetPosition(0);
    TMvBitmapList loaded(nullptr);
    TReader reader(&form);
    loaded.ReadState(&reader);
    ASSERT_EQ(loaded.GetBitmaps()->GetCount(), 1);
    EXPECT_EQ(loaded.GetBitmap(0)->GetWidth(), 30);
    EXPECT_EQ(loaded.GetBitmap(0)->GetCanvas()->GetPixels(5, 5), Rgb(clBlue));
    loaded.GetBitmaps()->Clear();
    TMemoryStream cleared;
    TWriter(&cleared).WriteProperties(&loaded);
    EXPECT_EQ(cleared.GetSize(), 1);   // the end marker alone

    // Freed explicitly, before its owner, while the image still refers to it: the image has to
    // drop its pointer by itself.
    delete list;
    EXPECT_EQ(image->GetBitmapList(), nullptr);
    EXPECT_EQ(image->GetBitmap(), nullptr);
    // Nothing is compared here; painting just has to get through without reaching for the freed
    // list.
    RenderToImage(image);
}

TEST_F(BitmapList, StringListReportsItsChangesAsItself)
{
    auto* strings = new TMvStringList(Form.get());
    std::vector<std::string> order;
    strings->OnChanging = [&](TObject* sender) {
        EXPECT_EQ(sender, strings);
        order.push_back("changing");
    };
    strings->OnChange = [&](TObject* sender) {
        EXPECT_EQ(sender, strings);
        order.push_back("change");
    };
    // Added in descending order, so that sorting really has to swap them.
    strings->GetStrings()->Add("kiln 2");
    strings->GetStrings()->Add("kiln 1");
    // Drops the notices of the two additions. Sorting must then report exactly one pair, with the
    // changing notice ahead of the change notice.
    order.clear();
    strings->SetSorted(true);
    EXPECT_EQ(order, (std::vector<std::string>{"changing", "change"}));
    EXPECT_EQ(strings->GetStrings()->Strings(0), "kiln 1");
    EXPECT_EQ(strings->GetCount(), 2);
}

// --- hyper button ---

TEST_F(HyperButton, ClickNeedsAPressAndAReleaseOverIt)
{
    auto* button = Make<TMvHyperButton>();
    button->SetCaption("Start");
    struct Case {
        const char* Name;
        std::vector<std::string> Moves;   // "in", "out"
        std::vector<std::string> Expected;
    };
    // Press inside, then the moves, then release where the last move left the pointer.
    const Case cases[] = {
        {"release inside", {}, {"up", "click"}},
        {"release outside", {"out"}, {"up"}},
        {"out and back", {"out", "in"}, {"up", "click"}},
    };
    // Each round leaves the button released and starts with a move back inside, so the cases don't
    // depend on one another. This button reports the release before the click, the reverse of the
    // shadow button below.
    for (const Case& c : cases) {
        Events.clear();
        SendMouseMove(button, 50, 12);
        SendMouseDown(button, 50, 12);
        EXPECT_TRUE(button->GetPressed());
        TPoint at = Point(50, 12);
        for (const std::string& move : c.Moves) {
            // The last position is kept for the release: in "out and back" it is (50, 12) again,
            // so the click counts, while "release outside" ends at (250, 150) and yields only
            // "up".
            at = move == "in" ? Point(50, 12) : Point(250, 150);
            SendMouseMove(button, at.X, at.Y);
        }
        SendMouseUp(button, at.X, at.Y);
        EXPECT_EQ(Events, c.Expected) << c.Name;
        EXPECT_FALSE(button->GetPressed());
    }
}

TEST_F(HyperButton, HoverFillsAndDisabledAnimationIsOptional)
{
    auto* button = Make<TMvHyperButton>();
    EXPECT_EQ(Pixel(button, 50, 12), Rgb(Form->GetColor()));
    SendMouseMove(button, 50, 12);
    ASSERT_TRUE(button->GetHot());
    EXPECT_EQ(Pixel(button, 50, 12), static_cast<TColor>(0x000ABED8));
    EXPECT_EQ(Pixel(button, 0, 0), Rgb(clWindow));   // raised frame's highlight

    // The pointer is still over the button from the move above. With the disabled animation on by
    // default, the hover fill stays; switching it off brings back the form's colour without any
    // pointer movement.
    button->SetEnabled(false);
    EXPECT_EQ(Pixel(button, 50, 12), static_cast<TColor>(0x000ABED8));
    button->SetDisabledAnimate(false);
    EXPECT_EQ(Pixel(button, 50, 12), Rgb(Form->GetColor()));
    EXPECT_EQ(Pixel(button, 0, 0), clGray);   // only the border outline
}

// --- shadow button ---

TEST_F(ShadowButton, FaceSlidesOntoItsShadowAndOnlyTheFaceCounts)
{
    auto* button = Make<TMvShadowButton>();
    button->SetCaption("Go");
    RenderToImage(button);
    // 110 x 30, pen 1, depth 4: face (1, 1)-(105, 25), shadow 4 further down-right.
    EXPECT_EQ(button->FaceRect(), Rect(1, 1, 105, 25));
    // The shadow is the face moved by the depth: 1 + 4 = 5 and 105 + 4 = 109, which leaves one
    // pixel of pen on the right of the 110 wide control.
    EXPECT_EQ(button->ShadowRect(), Rect(5, 5, 109, 29));
    // Clicks count inside the face less its one-pixel outline on each side.
    EXPECT_EQ(button->GetHitRect(), Rect(2, 2, 104, 24));

    // x = 107 lies within the shadow, which ends at 109, but past the hit area, which ends at 104.
    Press(button, 107, 27, 107, 27);   // on the shadow only: no click
    EXPECT_EQ(Events, (std::vector<std::string>{"up"}));
    Events.clear();
    SendMouseDown(button, 50, 12);
    EXPECT_TRUE(button->GetDown());
    // Held down, the shadow is drawn 2 pixels up and to the left of its resting place, half the
    // depth of 4.
    EXPECT_EQ(button->ShadowRect(), Rect(3, 3, 107, 27));
    SendMouseMove(button, 108, 28);
    EXPECT_FALSE(button->GetDown());
    SendMouseUp(button, 108, 28);
    EXPECT_EQ(Events, (std::vector<std::string>{"up"}));
    Events.clear();
    Press(button, 50, 12, 52, 14);
    // Here the click is reported before the mouse-up.
    EXPECT_EQ(Events, (std::vector<std::string>{"click", "up"}));

    // A depth of 2 is refused and the old 4 stays; it isn't raised to the nearest accepted value,
    // as 3 is accepted right after.
    button->SetDepth(2);
    EXPECT_EQ(button->GetDepth(), 4);
    button->SetDepth(3);
    EXPECT_EQ(button->GetDepth(), 3);
    button->SetDirection(sdTopLeft);
    // With depth 3 and the shadow at the top left the two rectangles trade places: the shadow runs
    // from 1 to 110 - 1 - 3 = 106, and the face is the same rectangle moved by 3, from 4 to 109.
    EXPECT_EQ(button->FaceRect(), Rect(4, 4, 109, 29));
    EXPECT_EQ(button->ShadowRect(), Rect(1, 1, 106, 26));

    Events.clear();
    button->SetCaption("&Go");
    // The accelerator goes to the form, which has to pass it on to the button whose caption marks
    // the letter. It gives a click without a mouse-up.
    Form->Perform(CM_DIALOGCHAR, 'G', 0);
    EXPECT_EQ(Events, (std::vector<std::string>{"click"}));
}

// --- demo button ---

TEST_F(DemoButton, SpaceAndMouseClickOnceAndFlatShowsItsBevelOnlyUnderTheMouse)
{
    auto* button = Make<TMvDemoButton>();
    button->SetCaption("Demo");
    button->SetTabStop(true);
    button->SetFocus();

    SendKeyTo(button, VK_SPACE);
    EXPECT_EQ(Events, (std::vector<std::string>{"click"}));
    Events.clear();
    Press(button, 20, 10, 300, 200);   // dragged off and released outside
    EXPECT_EQ(Events, (std::vector<std::string>{"up"}));
    Events.clear();
    // Leaving with the button held doesn't cancel the press for good: coming back before the
    // release still completes the click, unlike the drag above that ended outside.
    SendMouseDown(button, 20, 10);
    SendMouseMove(button, 300, 200);
    SendMouseMove(button, 21, 11);
    SendMouseUp(button, 21, 11);
    EXPECT_EQ(Events, (std::vector<std::string>{"click", "up"}));
    // Space held while the pointer moves off (the key press captured the mouse): the button rises, and
    // the release clicks nothing.
    Events.clear();
    // Sends the key-down alone, so the button stays held until the separate key-up below.
    button->Perform(WM_KEYDOWN, VK_SPACE, 0);
    EXPECT_TRUE(button->GetDown());
    SendMouseMove(button, 300, 200);
    EXPECT_FALSE(button->GetDown());
    button->Perform(WM_KEYUP, VK_SPACE, 0);
    EXPECT_TRUE(Events.empty());

    // Outline 1 then bevel 2: the raised bevel's highlight is at (1, 1).
    SendMouseMove(Form.get(), 390, 290);
    // The pointer was first parked on the form, clear of the button; a leftover hover would make
    // the flat check that follows see a bevel.
    EXPECT_EQ(Pixel(button, 1, 1), Rgb(clBtnHighlight));
    button->SetFlat(true);
    EXPECT_EQ(Pixel(button, 1, 1), Rgb(clBtnFace));
    SendMouseMove(button, 20, 10);
    EXPECT_EQ(Pixel(button, 1, 1), Rgb(clBtnHighlight));
    EXPECT_EQ(button->CaptionFont(), button->GetFontEnter());
    // The pointer hasn't moved, so the caption falls back to the leave font because of the
    // disabled state alone.
    button->SetEnabled(false);
    EXPECT_EQ(button->CaptionFont(), button->GetFontLeave());

    button->SetEnabled(true);
    Events.clear();
    button->SetCaption("&Demo");
    Form->Perform(CM_DIALOGCHAR, 'D', 0);
    EXPECT_EQ(Events, (std::vector<std::string>{"click"}));
}

// --- power button ---

TEST_F(PowerButton, EachCompletedClickTogglesBeforeOnClickAndTheLedFollows)
{
    auto* button = Make<TMvPowerButton>();
    button->SetCaption("&Power");
    std::vector<bool> activeAtClick;
    // Replaces the handler from Make and records the state as seen during the click. If the toggle
    // came after OnClick, the first entry would be false.
    button->OnClick = [&](TObject*) { activeAtClick.push_back(button->GetActive()); };
    RenderToImage(button);
    const TRect led = button->GetLedRect();
    // The middle of the LED keeps the sample away from its edge.
    const int lx = (led.Left + led.Right) / 2, ly = (led.Top + led.Bottom) / 2;
    EXPECT_EQ(Pixel(button, lx, ly), clGreen);

    Press(button, 60, 12, 60, 12);
    EXPECT_TRUE(button->GetActive());
    EXPECT_EQ(Pixel(button, lx, ly), clLime);
    Press(button, 60, 12, 300, 200);   // released outside: no toggle
    EXPECT_TRUE(button->GetActive());
    // Adds a second true to the record: had the accelerator toggled first, the button would be off
    // and the entry false.
    Form->Perform(CM_DIALOGCHAR, 'P', 0);   // the accelerator clicks without toggling
    EXPECT_EQ(activeAtClick, (std::vector<bool>{true, true}));

    button->SetTabStop(true);
    button->SetFocus();
    // Unlike the accelerator, the space key toggles as a mouse click does, and it accounts for the
    // third recorded click.
    SendKeyTo(button, VK_SPACE);
    EXPECT_FALSE(button->GetActive());
    // A space release whose press this button never saw toggles nothing.
    Form->Perform(WM_KEYUP, VK_SPACE, 0);
    // A lone key-up must neither toggle nor click, so the count stays at three: mouse, accelerator
    // and space.
    button->Perform(WM_KEYUP, VK_SPACE, 0);
    EXPECT_FALSE(button->GetActive());
    EXPECT_EQ(activeAtClick.size(), 3u);

    button->SetEnabled(false);
    EXPECT_EQ(Pixel(button, lx, ly), Rgb(clBtnFace));
}

// --- animated button ---

TEST_F(AniButton, PushPlaysForwardAndBackAndSwitchLatches)
{
    // Stands in for real time, so the animation moves on only when AdvanceClock is called and the
    // frame sequence is exact.
    TTestClock clock;
    auto* list = new TMvBitmapList(Form.get());
    auto strip = Strip(10, 10, {clRed, clLime, clBlue});
    list->GetBitmaps()->Add(strip.get());
    auto* button = Make<TMvAniButton>();
    button->SetThreaded(false);
    button->SetInterval(100);
    button->SetBitmapList(list);
    button->SetBitmapIndex(0);
    button->SetImageCount(3);
    // The frame width comes from the strip: 30 pixels divided by 3 images is 10.
    EXPECT_EQ(button->GetFrameSize(), Point(10, 10));
    EXPECT_EQ(Pixel(button, 15, 15), clRed);

    Press(button, 15, 15, 15, 15);
    EXPECT_EQ(Events, (std::vector<std::string>{"click", "up"}));
    std::vector<int> frames;
    // One interval per round. The push runs up to the last frame, 2, back to 0 and stops, so the
    // fifth round changes nothing and the timer is found switched off.
    for (int i = 0; i < 5; ++i) {
        AdvanceClock(100);
        frames.push_back(button->GetCurrentFrame());
    }
    EXPECT_EQ(frames, (std::vector<int>{1, 2, 1, 0, 0}));
    EXPECT_FALSE(button->GetTimer()->GetEnabled());

    button->SetSwitchStyle(true);
    Press(button, 15, 15, 15, 15);
    frames.clear();
    // As a switch the button plays forward and stays on the last frame, so the third round repeats
    // 2.
    for (int i = 0; i < 3; ++i) {
        AdvanceClock(100);
        frames.push_back(button->GetCurrentFrame());
    }
    EXPECT_EQ(frames, (std::vector<int>{1, 2, 2}));
    EXPECT_TRUE(button->GetDown());
    EXPECT_EQ(Pixel(button, 15, 15), clBlue);
    Press(button, 15, 15, 15, 15);
    // The way back from frame 2 takes two steps of 100; the third interval shows that it stops at
    // 0.
    AdvanceClock(300);
    EXPECT_FALSE(button->GetDown());
    EXPECT_EQ(button->GetCurrentFrame(), 0);

    // Latches the switch down first, so that turning the switch style off has something to reset.
    button->SetDown(true);
    button->SetSwitchStyle(false);   // turning the switch off shows frame 0
    EXPECT_EQ(button->GetCurrentFrame(), 0);
    button->SetDown(true);           // a push button cannot be set down
    EXPECT_FALSE(button->GetDown());
}

TEST_F(AniButton, AMaskLimitsWhereAClickCounts)
{
    auto* list = new TMvBitmapList(Form.get());
    list->GetBitmaps()->Add(Strip(10, 10, {clRed, clLime}).get());
    // White marks the part of the mask that doesn't count, black the part that does.
    auto mask = Filled(10, 10, clWhite);
    mask->GetCanvas()->GetBrush()->SetColor(clBlack);
    mask->GetCanvas()->FillRect(Rect(0, 0, 5, 10));   // left half black: the hit area
    list->GetBitmaps()->Add(mask.get());
    auto* button = Make<TMvAniButton>();
    button->SetBitmapList(list);
    button->SetBitmapIndex(0);
    button->SetMaskIndex(1);
    button->SetImageCount(2);
    // The 10 x 10 mask is centred in 30 x 30 at (10, 10).
    EXPECT_TRUE(button->InControl(12, 15));
    EXPECT_FALSE(button->InControl(17, 15));
    EXPECT_FALSE(button->InControl(2, 2));
    // The pointer is over the control and over the visible frame, but on white mask: the mouse-up
    // is reported and the click isn't.
    Press(button, 17, 15, 17, 15);
    EXPECT_EQ(Events, (std::vector<std::string>{"up"}));
    Events.clear();
    Press(button, 12, 15, 12, 15);
    EXPECT_EQ(Events, (std::vector<std::string>{"click", "up"}));
}

// --- shape button ---

TEST_F(ShapeButton, RingsHitMaskAndStoredImages)
{
    // A 12 x 12 picture: a 4 x 4 red square at (4, 4) on silver (the bottom-left pixel: transparent).
    auto picture = Filled(12, 12, clSilver);
    picture->GetCanvas()->GetBrush()->SetColor(clRed);
    picture->GetCanvas()->FillRect(Rect(4, 4, 8, 8));
    auto* button = Make<TMvShapeBtn>();
    // Setting the picture sizes the control and builds the up and down images and the hit mask
    // that the checks below read.
    button->SetBitmap(picture.get());
    EXPECT_EQ(button->GetWidth(), 12);
    EXPECT_EQ(button->GetHeight(), 12);
    button->SetBounds(10, 10, 64, 64);   // keeps the picture's size
    EXPECT_EQ(button->GetWidth(), 12);

    struct Ring {
        int X;
        int Y;
        TColor Up;
        TColor Down;
    };
    // The square covers 4 to 7 both ways, so coordinates 3 and 8 lie one pixel outside it, in the
    // bevel, and 2 and 9 two pixels outside, in the black ring. The down image swaps highlight and
    // shadow, which makes the shape look sunken.
    const Ring rings[] = {
        {5, 3, clBtnHighlight, clBtnShadow},   // above the shape: top-left bevel
        {3, 5, clBtnHighlight, clBtnShadow},
        {8, 5, clBtnShadow, clBtnHighlight},   // right of it: bottom-right bevel
        {5, 8, clBtnShadow, clBtnHighlight},
        {5, 2, clBlack, clBlack},               // the black ring, top-left side
        {9, 5, clBlack, clSilver},              // bottom-right black ring: the down image has none
        {5, 5, clRed, clRed},
        {0, 0, clSilver, clSilver},
    };
    for (const Ring& r : rings) {
        EXPECT_EQ(button->GetUpImage()->GetCanvas()->GetPixels(r.X, r.Y), Rgb(r.Up)) << r.X << "," << r.Y;
        EXPECT_EQ(button->GetDownImage()->GetCanvas()->GetPixels(r.X, r.Y), Rgb(r.Down)) << r.X << "," << r.Y;
    }
    // One point on the red square, one on the picture's background and one beyond the 12 x 12
    // image, which has to be answered without a mask pixel to look up.
    EXPECT_TRUE(button->PtInMask(5, 5));
    EXPECT_FALSE(button->PtInMask(2, 2));
    EXPECT_FALSE(button->PtInMask(40, 40));   // past the mask's edge never hits

    Press(button, 2, 2, 2, 2);   // on the background
    EXPECT_EQ(Events, (std::vector<std::string>{"up"}));
    Events.clear();
    SendMouseDown(button, 5, 5);
    EXPECT_TRUE(button->GetDown());
    // (1, 1) is inside the control's bounds but off the shape, so the button rises there and sinks
    // again when the pointer comes back onto the shape. The look follows the mask and not the
    // rectangle.
    SendMouseMove(button, 1, 1);
    EXPECT_FALSE(button->GetDown());
    SendMouseMove(button, 6, 6);
    EXPECT_TRUE(button->GetDown());
    SendMouseUp(button, 6, 6);
    EXPECT_EQ(Events, (std::vector<std::string>{"up", "click"}));

    // The stored images read back as they were written.
    TMemoryStream stream;
    button->WriteBitmapData(&stream);
    stream.SetPosition(0);
    auto* copy = Make<TMvShapeBtn>();
    copy->ReadBitmapData(&stream);
    // This button was given no picture, so its pixels can come only from the stream.
    EXPECT_EQ(copy->GetUpImage()->GetCanvas()->GetPixels(5, 3), Rgb(clBtnHighlight));
    EXPECT_EQ(copy->GetDownImage()->GetCanvas()->GetPixels(5, 3), Rgb(clBtnShadow));
    EXPECT_EQ(copy->GetDownImage()->GetWidth(), 12);

    // Through the component stream: the form data "BitmapData" brings both images.
    TMemoryStream form;
    TWriter writer(&form);
    writer.WriteProperties(button);
    form.SetPosition(0);
    auto* loaded = Make<TMvShapeBtn>();
    TReader reader(&form);
    loaded->ReadState(&reader);
    // Samples the bevel on the right, opposite the one checked after the direct read, again with
    // the colours swapped between the two images.
    EXPECT_EQ(loaded->GetUpImage()->GetCanvas()->GetPixels(8, 5), Rgb(clBtnShadow));
    EXPECT_EQ(loaded->GetDownImage()->GetCanvas()->GetPixels(8, 5), Rgb(clBtnHighlight));
}

TEST_F(ShapeButton, AButtonWithoutAPictureReadsBackFromItsForm)
{
    // The form data is always written, also while the images are empty: reading it back must not fail,
    // and the images stored before it must stay when a damaged one is read.
    auto* button = Make<TMvShapeBtn>();
    TMemoryStream form;
    TWriter writer(&form);
    writer.WriteProperties(button);
    form.SetPosition(0);
    auto* loaded = Make<TMvShapeBtn>();
    TReader reader(&form);
    loaded->ReadState(&reader);
    EXPECT_TRUE(loaded->GetUpImage()->GetEmpty());
    EXPECT_TRUE(loaded->GetDownImage()->GetEmpty());

    auto picture = Filled(12, 12, clSilver);
    picture->GetCanvas()->GetBrush()->SetColor(clRed);
    picture->GetCanvas()->FillRect(Rect(4, 4, 8, 8));
    loaded->SetBitmap(picture.get());
    TMemoryStream data;
    loaded->WriteBitmapData(&data);
    // Cutting at the end leaves the first image whole and damages only the second, so reading
    // fails halfway through.
    data.SetSize(data.GetSize() - 40);   // the down image cut short
    data.SetPosition(0);
    auto* damaged = Make<TMvShapeBtn>();
    EXPECT_ANY_THROW(damaged->ReadBitmapData(&data));
    // The up image could be read in full, yet it must not be kept: the pair is taken over together
    // or not at all.
    EXPECT_TRUE(damaged->GetUpImage()->GetEmpty());
    EXPECT_TRUE(damaged->GetDownImage()->GetEmpty());
}

TEST_F(ShapeButton, BandMaskLiesNextToTheShapeWhereTheCurrentImageIsStillTransparent)
{
    // One red pixel at (2, 2) of a 5 x 5 silver picture; the current image already has (3, 1) painted.
    auto picture = Filled(5, 5, clSilver);
    picture->GetCanvas()->SetPixels(2, 2, clRed);
    auto current = Filled(5, 5, clSilver);
    current->GetCanvas()->SetPixels(2, 2, clRed);
    current->GetCanvas()->SetPixels(3, 1, clBlue);
    // The offsets name the neighbours to mark, here the column to the right. From the red pixel at
    // (2, 2) they reach (3, 1), (3, 2) and (3, 3). The first is already blue in the current image
    // and drops out, leaving two black pixels on white. The caller owns the returned bitmap.
    std::unique_ptr<TBitmap> mask(MakeBandMask(picture.get(), current.get(), {{1, -1}, {1, 0}, {1, 1}}, clSilver));
    ASSERT_EQ(mask->GetWidth(), 5);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x) {
            const bool band = x == 3 && (y == 2 || y == 3);   // (3, 1) is taken already
            EXPECT_EQ(mask->GetCanvas()->GetPixels(x, y), band ? Rgb(clBlack) : Rgb(clWhite)) << x << "," << y;
        }
}

// --- bitmap button ---

TEST_F(BitmapButton, FramesIndentsAndTheTransparentHitShape)
{
    auto* button = Make<TMvBitmapButton>();
    button->SetNumGlyphs(4);
    auto strip = Strip(10, 10, {clRed, clLime, clBlue, clGray});
    strip->GetCanvas()->GetBrush()->SetColor(clBtnFace);
    strip->GetCanvas()->FillRect(Rect(0, 0, 3, 10));   // frame 0's left edge shows the control's colour
    button->SetGlyph(strip.get());
    button->SetAutoSize(true);
    // The size comes from one 10 x 10 frame and not from the 40 wide strip. The 2 matches the
    // distance the glyph moves when pressed, as seen below.
    EXPECT_EQ(button->GetWidth(), 10 + 2 + 1);
    EXPECT_EQ(button->GetHeight(), 10 + 2 + 1);
    button->SetAutoSize(false);
    button->SetBounds(10, 10, 50, 50);
    // Centred: (50 - 10) / 2 = 20.
    EXPECT_EQ(button->DestRect(), Rect(20, 20, 30, 30));

    SendMouseMove(button, 25, 25);
    // Frames follow the state: 0 at rest, 1 under the pointer, 2 pressed and 3 disabled.
    EXPECT_EQ(button->FrameIndex(), 1);
    SendMouseDown(button, 25, 25);
    EXPECT_EQ(button->FrameIndex(), 2);
    EXPECT_EQ(button->DestRect(), Rect(22, 22, 32, 32));
    // At rest the glyph ends at 30, so blue at (31, 31) shows that the pressed frame is really
    // drawn 2 pixels further and not just reported there.
    EXPECT_EQ(Pixel(button, 31, 31), clBlue);
    SendMouseMove(button, 200, 200);
    SendMouseUp(button, 200, 200);
    EXPECT_TRUE(Events.empty());   // neither OnClick nor OnMouseUp
    Press(button, 25, 25, 25, 25);
    EXPECT_EQ(Events, (std::vector<std::string>{"click", "up"}));

    button->SetTransparent(true);
    // x = 21 is glyph column 1, within the three columns painted in the control's colour. Only
    // frame 0 holds that colour, so the hit shape has to come from frame 0.
    EXPECT_FALSE(button->InControl(21, 25));   // a glyph pixel of the control's colour
    EXPECT_TRUE(button->InControl(25, 25));
    button->SetEnabled(false);
    EXPECT_EQ(button->FrameIndex(), 3);
    // With two glyphs there is no frame 3 for the disabled state, which falls back to frame 0.
    button->SetNumGlyphs(2);
    EXPECT_EQ(button->FrameIndex(), 0);
}

// --- bitmap check box and radio button ---

TEST_F(BitmapSelector, CheckBoxCyclesItsStatesAndShowsTheirFrames)
{
    auto* list = new TMvBitmapList(Form.get());
    list->GetBitmaps()->Add(Strip(13, 13, {clRed, clLime, clBlue}).get());
    list->GetBitmaps()->Add(Strip(15, 15, {clMaroon, clGreen, clNavy}).get());
    auto* box = Make<TMvBitmapCheckBox>();
    box->SetCaption("&Active");
    box->SetBitmapList(list);
    box->SetEnabledGlyphIndex(0);
    box->SetDisabledGlyphIndex(1);
    // The cell takes the larger of the 13 x 13 enabled and 15 x 15 disabled frames, so the caption
    // needn't move when the box is disabled.
    EXPECT_EQ(box->GetCellSize(), Point(15, 15));
    int changes = 0;
    box->OnChange = [&](TObject*) { ++changes; };

    std::vector<TMvCheckBoxState> states;
    for (int i = 0; i < 3; ++i) {
        Press(box, 5, 8, 5, 8);
        states.push_back(box->GetState());
    }
    EXPECT_EQ(states, (std::vector<TMvCheckBoxState>{vcbChecked, vcbUnchecked, vcbChecked}));
    box->SetAllowGrayed(true);
    // Starts the second cycle from a known state. The box was checked, so this counts as a change
    // of its own.
    box->SetState(vcbUnchecked);
    states.clear();
    for (int i = 0; i < 3; ++i) {
        Press(box, 5, 8, 5, 8);
        states.push_back(box->GetState());
    }
    EXPECT_EQ(states, (std::vector<TMvCheckBoxState>{vcbGrayed, vcbChecked, vcbUnchecked}));
    // Three clicks, the direct SetState and three more clicks make 3 + 1 + 3 = 7: setting the
    // state in code reports like a click does.
    EXPECT_EQ(changes, 7);
    Press(box, 5, 8, 300, 200);   // released outside
    EXPECT_EQ(box->GetState(), vcbUnchecked);
    EXPECT_FALSE(box->Focused());   // TabStop off: a click does not take the focus

    // The 13 x 13 frames sit centred in the 15 x 15 cell, 1 pixel in.
    const TRect glyph = box->GetGlyphRect();
    box->SetState(vcbGrayed);
    // Grayed is the third state and shows frame 2, the blue one.
    EXPECT_EQ(Pixel(box, glyph.Left + 1, glyph.Top + 1), clBlue);
    box->SetNumGlyphs(2);   // no grayed frame: no glyph
    EXPECT_NE(Pixel(box, glyph.Left + 1, glyph.Top + 1), clBlue);
    box->SetNumGlyphs(3);
    box->SetEnabled(false);
    // The disabled frames fill the whole cell, so the corner itself is painted, with no 1-pixel
    // margin. The state is still grayed, hence frame 2 of the second strip.
    EXPECT_EQ(Pixel(box, glyph.Left, glyph.Top), clNavy);

    box->SetEnabled(true);
    box->SetState(vcbChecked);
    Form->Perform(CM_DIALOGCHAR, 'A', 0);   // the accelerator focuses and toggles
    EXPECT_TRUE(box->Focused());
    EXPECT_EQ(box->GetState(), vcbUnchecked);
    // Grayed states are still allowed, so the cycle goes from unchecked to grayed and not straight
    // to checked.
    SendKeyTo(box, VK_SPACE);
    EXPECT_EQ(box->GetState(), vcbGrayed);
}

TEST_F(BitmapSelector, RadioButtonUnchecksOnlyItsSiblings)
{
    auto* panel = new TPanel(Form.get());
    panel->SetParent(Form.get());
    panel->SetBounds(0, 0, 200, 100);
    auto* other = new TPanel(Form.get());
    other->SetParent(Form.get());
    other->SetBounds(0, 120, 200, 100);
    std::vector<std::string> order;
    // All the buttons share the form as owner and differ in parent, which shows that a group is
    // formed by the parent. The handler copies the name because the string passed in is gone after
    // the call, while the order list outlives the buttons' use here.
    auto radio = [&](TWinControl* parent, int top, const std::string& name) {
        auto* r = new TMvBitmapRadioButton(Form.get());
        r->SetParent(parent);
        r->SetTop(top);
        r->OnChange = [&order, name](TObject*) { order.push_back(name); };
        return r;
    };
    auto* a = radio(panel, 0, "a");
    auto* b = radio(panel, 20, "b");
    auto* c = radio(panel, 40, "c");
    auto* elsewhere = radio(other, 0, "x");
    // Checked before a: if the group were the whole form, checking a would clear this one and the
    // expectation below would fail.
    elsewhere->SetChecked(true);
    a->SetChecked(true);
    order.clear();
    SendClick(c, 5, 8);
    EXPECT_TRUE(c->GetChecked());
    EXPECT_FALSE(a->GetChecked());
    EXPECT_FALSE(b->GetChecked());
    EXPECT_TRUE(elsewhere->GetChecked());
    // The button that loses its check reports first, then the one that gains it. b was unchecked
    // already and stays silent.
    EXPECT_EQ(order, (std::vector<std::string>{"a", "c"}));
    // The tab stop moves with the check, so the Tab key reaches the group at its checked button.
    EXPECT_TRUE(c->GetTabStop());
    EXPECT_FALSE(a->GetTabStop());
    order.clear();
    SendClick(c, 5, 8);   // already checked: nothing
    EXPECT_TRUE(order.empty());

    b->SetCaption("&Beta");
    Form->Perform(CM_DIALOGCHAR, 'B', 0);   // the accelerator only moves the focus
    EXPECT_TRUE(b->Focused());
    EXPECT_FALSE(b->GetChecked());
}

// --- where captions and glyphs land ---

namespace {
// The smallest rectangle holding every pixel of colour ink (empty when none).
TRect InkBox(TBitmap* image, TColor ink)
{
    // Starts inside out, so the first matching pixel sets all four sides. If none matches, Left
    // stays greater than Right and an empty rectangle is returned. Right and Bottom are exclusive:
    // a single pixel at (3, 4) gives (3, 4, 4, 5).
    TRect box = Rect(INT_MAX, INT_MAX, INT_MIN, INT_MIN);
    for (int y = 0; y < image->GetHeight(); ++y)
        for (int x = 0; x < image->GetWidth(); ++x)
            if (PixelOf(image, x, y) == ink) {
                box.Left = std::min(box.Left, x);
                box.Top = std::min(box.Top, y);
                box.Right = std::max(box.Right, x + 1);
                box.Bottom = std::max(box.Bottom, y + 1);
            }
    return box.Left > box.Right ? Rect(0, 0, 0, 0) : box;
}
// -1, 0 or 1: the ink's middle in the first, second or last third of the length.
int Third(int from, int to, int length)
{
    const int middle = from + to;   // twice the middle
    // Both limits are doubled like the middle, which avoids halving it. For a length of 240 they
    // are 160 and 320: ink from 20 to 40 sums to 60 and gives -1, ink from 110 to 130 sums to 240
    // and gives 0.
    return middle < 2 * length / 3 ? -1 : middle > 4 * length / 3 ? 1 : 0;
}
}  // namespace

TEST_F(ButtonFixture, CaptionsLieWhereTheirTextAlignmentPutsThem)
{
    struct Case { TMvTextAlignment align; int h, v; };
    const Case cases[] = {
        {vtaLeft, -1, 0},    {vtaCenter, 0, 0},  {vtaRight, 1, 0},
        {vtaTopLeft, -1, -1}, {vtaTop, 0, -1},   {vtaTopRight, 1, -1},
        {vtaBottomLeft, -1, 1}, {vtaBottom, 0, 1}, {vtaBottomRight, 1, 1},
    };
    auto* shadow = Make<TMvShadowButton>();
    auto* demo = Make<TMvDemoButton>(10, 120);
    for (TControl* c : {static_cast<TControl*>(shadow), static_cast<TControl*>(demo)}) {
        // Large enough for the short caption to fit well within one third in each direction.
        c->SetBounds(c->GetLeft(), c->GetTop(), 240, 90);
    }
    shadow->SetCaption("ii");
    demo->SetCaption("ii");
    shadow->GetFont()->SetColor(clRed);
    demo->GetFontLeave()->SetColor(clRed);
    // Both fonts get the ink colour, so the result doesn't depend on whether the pointer is over
    // the button.
    demo->GetFontEnter()->SetColor(clRed);
    for (const Case& c : cases) {
        shadow->SetTextAlign(c.align);
        demo->SetTextAlignment(c.align);
        for (TControl* control : {static_cast<TControl*>(shadow), static_cast<TControl*>(demo)}) {
            auto image = RenderToImage(control);
            const TRect ink = InkBox(image.get(), clRed);
            SCOPED_TRACE(std::string(control == shadow ? "shadow " : "demo ") + std::to_string(c.align));
            // Must stop here when no ink is found: an empty rectangle at 0 would give -1 both ways
            // and pass for a caption at the top left.
            ASSERT_FALSE(IsRectEmpty(ink));
            EXPECT_EQ(Third(ink.Left, ink.Right, image->GetWidth()), c.h);
            EXPECT_EQ(Third(ink.Top, ink.Bottom, image->GetHeight()), c.v);
        }
    }
}

TEST_F(ButtonFixture, GlyphsLieOnTheSideTheirLayoutNames)
{
    auto* power = Make<TMvPowerButton>();
    power->SetBounds(10, 10, 160, 120);
    power->SetCaption("Power");
    // Which side of the caption the glyph lies on: dx, dy as signs.
    struct Case { TMvImageTextLayout layout; int dx, dy; };
    for (const Case& c : {Case{ImageLeft, -1, 0}, Case{ImageRight, 1, 0}, Case{ImageTop, 0, -1},
                          Case{ImageBottom, 0, 1}}) {
        SCOPED_TRACE(c.layout);
        power->SetLayout(c.layout);
        RenderToImage(power);
        const TRect led = power->GetLedRect(), text = power->GetTextRect();
        // Compares two half-open ranges: -1 when the first ends before or where the second starts,
        // 1 for the reverse, 0 when they overlap. An LED on 10 to 20 beside a text on 24 to 60
        // gives -1. The zero expected on the other axis therefore demands that both overlap there.
        const auto side = [](int a0, int a1, int b0, int b1) { return a1 <= b0 ? -1 : b1 <= a0 ? 1 : 0; };
        EXPECT_EQ(side(led.Left, led.Right, text.Left, text.Right), c.dx);
        EXPECT_EQ(side(led.Top, led.Bottom, text.Top, text.Bottom), c.dy);
    }
}

TEST_F(BitmapButton, TransparentPictureControlsLetTheParentShowThroughTheirOwnColour)
{
    // Each control's colour is clBtnFace and its picture holds pixels of that colour: on a yellow form, once
    // transparent, no pixel of that colour may be left inside the control, and the picture's ink stays.
    Form->SetColor(clYellow);
    auto glyph = Filled(20, 20, clBtnFace);
    // Lime ink in the middle, surrounded by the colour that has to vanish.
    glyph->GetCanvas()->GetBrush()->SetColor(clLime);
    glyph->GetCanvas()->FillRect(Rect(6, 6, 14, 14));

    auto* button = Make<TMvBitmapButton>(10, 10);
    button->SetGlyph(glyph.get());
    auto* list = new TMvBitmapList(Form.get());
    list->GetBitmaps()->Add(glyph.get());
    auto* image = Make<TMvBitmapImage>(70, 10);
    image->SetBounds(70, 10, 50, 50);
    image->SetBitmapList(list);
    image->SetBitmapIndex(0);
    auto* shape = Make<TMvShapeBtn>(130, 10);
    shape->SetBitmap(glyph.get());
    auto* label = Make<TMvLabel>(10, 80);
    label->SetStyle(lsNone);
    label->SetBounds(10, 80, 120, 30);
    label->SetCaption("Kiln 4");
    label->GetFont()->SetColor(clLime);

    struct Case { const char* name; TMvGraphicImageControl* control; };
    for (const Case& c : {Case{"bitmap button", button}, Case{"bitmap image", image}, Case{"shape button", shape},
                          Case{"label", label}}) {
        SCOPED_TRACE(c.name);
        c.control->SetColor(clBtnFace);
        c.control->SetTransparent(true);
        // Draws the whole form, because what shows through a transparent control is its parent.
        auto shot = RenderToImage(Form.get());
        int own = 0, ink = 0;
        // The bounds are in the parent's coordinates, the same as those of the form's picture.
        const TRect r = c.control->GetBoundsRect();
        for (int y = r.Top; y < r.Bottom; ++y)
            for (int x = r.Left; x < r.Right; ++x) {
                // Each comparison adds 0 or 1. The ink count guards against a control that passes
                // by drawing nothing at all.
                own += PixelOf(shot.get(), x, y) == Rgb(clBtnFace);
                ink += PixelOf(shot.get(), x, y) == clLime;
            }
        EXPECT_EQ(own, 0);
        EXPECT_GT(ink, 0);
    }
}

TEST_F(BitmapButton, TransparentModeNamesTheColourTheBrushReplaces)
{
    auto* button = Make<TMvBitmapButton>();
    auto glyph = Filled(10, 10, clLime);
    glyph->GetCanvas()->GetBrush()->SetColor(clRed);
    glyph->GetCanvas()->FillRect(Rect(0, 0, 3, 10));   // the top-left pixel is red
    button->SetGlyph(glyph.get());
    button->SetBounds(10, 10, 50, 50);   // the glyph lies at (20, 20)
    struct Case { TMvTransparentMode mode; TColor red, lime; };
    // The button isn't transparent, so a replaced pixel shows the button's own colour. tmColor
    // leaves the red alone; tmPixel takes the colour of the glyph's red corner pixel, and the red
    // columns turn into clBtnFace.
    for (const Case& c : {Case{tmColor, clRed, clLime}, Case{tmPixel, Rgb(clBtnFace), clLime}}) {
        SCOPED_TRACE(c.mode);
        button->SetTransparentMode(c.mode);
        // x = 21 is glyph column 1, in the red part, and x = 27 is column 7, in the lime part,
        // which neither mode may touch.
        EXPECT_EQ(Pixel(button, 21, 25), c.red);
        EXPECT_EQ(Pixel(button, 27, 25), c.lime);
    }
}
