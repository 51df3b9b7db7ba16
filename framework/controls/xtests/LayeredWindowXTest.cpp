// Layered top-level windows on a real X screen: the constant alpha reaches the window system as the
// window's opacity, the colour key lets the pointer through where the key colour was drawn, and a
// picture given with UpdateLayeredWindow shows.
#include "framework/controls/Forms.h"
#include "framework/controls/StdExtCtrls.h"
#include "framework/graphics/Gdi.h"
#include "framework/testing/RealInput.h"
#include "framework/testing/TestKit.h"

#include <gtest/gtest.h>

#include <memory>

TEST(LayeredWindowOnScreen, TheAlphaIsTheWindowsOpacityAndTheKeyColourLetsClicksThrough)
{
    if (!RealScreenPresent())
        GTEST_SKIP() << "no virtual X screen";
    // This form spans 40 to 360 across and 40 to 260 down, and the layered one 100 to 260 and 80
    // to 200. It therefore lies under every point of the layered form and catches whatever passes
    // through.
    auto below = std::make_unique<TForm>(nullptr);
    below->SetBorderStyle(bsNone);
    below->SetBounds(40, 40, 320, 220);
    below->SetColor(clWhite);
    int belowDowns = 0;
    below->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int) { ++belowDowns; };
    below->Show();
    ASSERT_TRUE(WaitUntilExposed(below.get()));

    auto layered = std::make_unique<TForm>(nullptr);
    layered->SetBorderStyle(bsNone);
    layered->SetCaption("Layered");
    layered->SetBounds(100, 80, 160, 120);
    layered->SetColor(clLime);
    int layeredDowns = 0;
    auto* shape = new TShape(layered.get());
    shape->SetParent(layered.get());
    // Covers the left 60 of 160 pixels in red. The other 100 keep the form's lime, which becomes
    // the key colour.
    shape->SetBounds(0, 0, 60, 120);
    shape->GetBrush()->SetColor(clRed);
    shape->GetPen()->SetColor(clRed);
    // The shape and its form share one counter, because a press on the red part counts as the
    // layered window's whichever of the two receives it.
    shape->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int) { ++layeredDowns; };
    layered->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int) { ++layeredDowns; };
    layered->Show();
    ASSERT_TRUE(WaitUntilExposed(layered.get()));

    const HWND handle = layered->GetHandle();
    ASSERT_TRUE(SetLayeredWindowAttributes(handle, ColorToRGB(clLime), 200, LWA_COLORKEY | LWA_ALPHA));
    EXPECT_FALSE(UpdateLayeredWindow(handle, 0, nullptr, nullptr, 0, nullptr, 0, nullptr, ULW_OPAQUE))
        << "a window with attributes takes no picture update";
    // The form was first painted before it had a key colour, so it is painted again now that one
    // is set.
    layered->Invalidate();
    layered->Update();

    TRealInput input;
    const unsigned long window = input.WindowTitled("Layered");
    ASSERT_NE(window, 0u);
    unsigned long opacity = 0;
    // The property may reach the window some time after the call, so it is polled for.
    ASSERT_TRUE(WaitUntil([&] { return input.CardinalProperty(window, "_NET_WM_WINDOW_OPACITY", opacity); }));
    // Full opacity is 0xFFFFFFFF, so an alpha of 200 is about 0xC8C8C8C8. The tolerance is about
    // one step of the 256 alpha values, which leaves room for rounding.
    EXPECT_NEAR(double(opacity), 200.0 / 255.0 * 0xFFFFFFFFu, 0x01000000);

    // The key-coloured right part is no part of the window: the click lands on the form below.
    input.Click(ScreenPointOf(layered.get(), {120, 60}));
    // Waiting for either counter ends the wait even when the wrong window takes the press, and the
    // two checks then tell which one did.
    ASSERT_TRUE(WaitUntil([&] { return belowDowns + layeredDowns > 0; }));
    EXPECT_EQ(belowDowns, 1);
    EXPECT_EQ(layeredDowns, 0);
    // The red part is the layered window's own.
    input.Click(ScreenPointOf(layered.get(), {30, 60}));
    // The first click already made the sum 1, so the second shows as 2.
    ASSERT_TRUE(WaitUntil([&] { return belowDowns + layeredDowns > 1; }));
    EXPECT_EQ(belowDowns, 1);
    EXPECT_EQ(layeredDowns, 1);
}

TEST(LayeredWindowOnScreen, UpdateLayeredWindowMovesSizesAndShowsTheSourcePicture)
{
    if (!RealScreenPresent())
        GTEST_SKIP() << "no virtual X screen";
    auto form = std::make_unique<TForm>(nullptr);
    form->SetBounds(60, 60, 80, 60);
    form->SetColor(clWhite);
    form->Show();
    ASSERT_TRUE(WaitUntilExposed(form.get()));

    TBitmap picture;
    picture.SetWidth(200);
    picture.SetHeight(100);
    // Yellow on the left half and blue on the right, so the colour on the screen tells which part
    // of the picture was taken.
    picture.GetCanvas()->GetBrush()->SetColor(clYellow);
    picture.GetCanvas()->FillRect(Rect(0, 0, 200, 100));
    picture.GetCanvas()->GetBrush()->SetColor(clBlue);
    picture.GetCanvas()->FillRect(Rect(100, 0, 200, 100));

    const TPoint position(150, 120);
    const TSize size(100, 100);
    // Together with the size of 100 by 100 this picks exactly the blue half.
    const TPoint from(100, 0);
    // A constant alpha of 255 and no per-pixel alpha: the picture replaces what was there without
    // mixing.
    const BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, 0};
    ASSERT_TRUE(UpdateLayeredWindow(form->GetHandle(), 0, &position, &size, picture.GetCanvas()->GetHandle(), &from,
                                    0, &blend, ULW_ALPHA));
    // The form was 80 by 60 at (60, 60), so all four values must have come from the update.
    EXPECT_EQ(form->GetLeft(), 150);
    EXPECT_EQ(form->GetTop(), 120);
    EXPECT_EQ(form->GetWidth(), 100);
    EXPECT_EQ(form->GetHeight(), 100);
    Byte alpha = 0;
    EXPECT_FALSE(GetLayeredWindowAttributes(form->GetHandle(), nullptr, &alpha, nullptr))
        << "a picture update sets no attributes";

    std::unique_ptr<TBitmap> shot = GrabFromScreen(form.get());
    // The middle of the window as the screen shows it. Yellow would mean the source offset was
    // ignored, white that the form's own colour still shows.
    EXPECT_EQ(PixelOf(shot.get(), 50, 50), clBlue);
}
