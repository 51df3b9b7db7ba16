/*
 * Checks that TRect spans and the corners built by Bounds stop at the ends of the int range
 * instead of wrapping around.
 */
#include "framework/core/Types.h"

#include <gtest/gtest.h>

#include <climits>

TEST(Geometry, SpansAndFarCornersHoldAtTheEndsOfTheIntRange)
{
    struct Case {
        TRect Rect;
        int Width;
        int Height;
    };
    // From -1 to INT_MAX is one more than an int holds, so the expected width stops at INT_MAX.
    const Case cases[] = {
        {{10, 20, 110, 70}, 100, 50},
        {{5, 5, 1, 2}, -4, -3},
        {{INT_MIN, INT_MIN, INT_MAX, INT_MAX}, INT_MAX, INT_MAX},
        {{INT_MAX, INT_MAX, INT_MIN, INT_MIN}, INT_MIN, INT_MIN},
        {{-1, -2, INT_MAX, INT_MAX - 1}, INT_MAX, INT_MAX},
        {{0, 0, INT_MAX, INT_MIN}, INT_MAX, INT_MIN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Rect.Left << "," << c.Rect.Top << "," << c.Rect.Right << "," << c.Rect.Bottom);
        EXPECT_EQ(c.Rect.Width(), c.Width);
        EXPECT_EQ(c.Rect.Height(), c.Height);
    }

    EXPECT_EQ(Bounds(3, 4, 10, 20), TRect(3, 4, 13, 24));
    // INT_MAX - 5 + 100 would pass the top and INT_MIN + 5 - 100 the bottom, so both far corners
    // stop there.
    EXPECT_EQ(Bounds(INT_MAX - 5, INT_MIN + 5, 100, -100), TRect(INT_MAX - 5, INT_MIN + 5, INT_MAX, INT_MIN));
    EXPECT_EQ(Bounds(INT_MAX, INT_MAX, INT_MAX, INT_MAX), TRect(INT_MAX, INT_MAX, INT_MAX, INT_MAX));
    EXPECT_EQ(Bounds(INT_MIN, 0, INT_MIN, INT_MAX), TRect(INT_MIN, 0, INT_MIN, INT_MAX));
}
