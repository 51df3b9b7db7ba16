// The drawn resources: sizes, frames, colours and the transparent corner the controls rely on.

#include "controls/instruments/Mvresources.h"

#include "framework/graphics/Cursors.h"

#include <gtest/gtest.h>

#include <set>

// Checks pixel by pixel that the drawn arrow strips and the hand cursor match the sizes, colours
// and hot spot the controls count on. Each test registers the resources first, because the bitmaps
// and the cursor are then looked up by name. The strip test reads back every pixel of every frame,
// while the cursor test decodes the loaded handle into an image and looks at single pixels.
TEST(MvResources, UpDownStripsHoldFourArrowFramesOnBlack)
{
    RegisterMvResources();
    RegisterMvResources();   // twice is harmless
    const TColor frameColors[4] = {clGreen, clLime, clRed, clSilver};
    for (const char* name : {"UPDOWN_UP", "UPDOWN_DOWN"}) {
        SCOPED_TRACE(name);
        TBitmap strip;
        strip.LoadFromResourceName(0, name);
        ASSERT_EQ(strip.GetWidth(), 36);
        ASSERT_EQ(strip.GetHeight(), 6);
        EXPECT_EQ(strip.GetTransparentColor() & 0xFFFFFF, clBlack);
        const bool up = AnsiString(name) == "UPDOWN_UP";
        for (int frame = 0; frame < 4; ++frame) {
            std::set<TColor> colors;
            int lit = 0;
            for (int y = 0; y < 6; ++y)
                for (int x = 0; x < 9; ++x) {
                    const TColor c = strip.GetCanvas()->GetPixels(frame * 9 + x, y);
                    colors.insert(c);
                    lit += c != clBlack;
                }
            EXPECT_EQ(colors, (std::set<TColor>{clBlack, frameColors[frame]}));
            // Rows of 1, 3, 5 and 7 pixels make 16 lit ones. They take rows 1 to 4 of the 6, so
            // the first and last row of a frame stay black.
            EXPECT_EQ(lit, 1 + 3 + 5 + 7);
            // The base is 7 wide, centred; the tip points up or down.
            const int baseRow = up ? 4 : 1;
            const int tipRow = up ? 1 : 4;
            EXPECT_EQ(strip.GetCanvas()->GetPixels(frame * 9 + 1, baseRow), frameColors[frame]);
            EXPECT_EQ(strip.GetCanvas()->GetPixels(frame * 9 + 7, baseRow), frameColors[frame]);
            EXPECT_EQ(strip.GetCanvas()->GetPixels(frame * 9 + 4, tipRow), frameColors[frame]);
            EXPECT_EQ(strip.GetCanvas()->GetPixels(frame * 9 + 3, tipRow), clBlack);
        }
    }
}

TEST(MvResources, HandCursorHasItsHotSpotOnTheFingertip)
{
    RegisterMvResources();
    const HCURSOR hand = LoadCursor(0, "MVCURSORHANDPOINT");
    ASSERT_NE(hand, 0u);
    TCursorImage image;
    ASSERT_TRUE(GetCursorImage(hand, image));
    EXPECT_EQ(image.Width, 32);
    EXPECT_EQ(image.Height, 32);
    EXPECT_EQ(image.HotSpot, Point(HandHotSpotX, HandHotSpotY));
    // Argb is stored row by row, 32 entries to a row, with the alpha in the top byte.
    const DWORD tip = image.Argb[HandHotSpotY * 32 + HandHotSpotX];
    EXPECT_EQ(tip >> 24, 0xFFu);   // an opaque pixel of the outline
    EXPECT_EQ(image.Argb[0] >> 24, 0u);
}
