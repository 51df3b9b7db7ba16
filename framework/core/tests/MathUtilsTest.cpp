/*
 * Pins down the rounding, range and random number helpers by tables and fixed seeds. Halves round
 * to the even neighbour, and values with no Int64 result raise EInvalidOp.
 */
#include "framework/core/MathUtils.h"
#include "framework/core/SysUtils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

TEST(MathUtils, RoundingRules)
{
    // 2.5 rounds to 2 but 3.5 to 4, while 2.5001 is past the tie and gives 3. For -0.5 only floor
    // leaves zero, with -1.
    struct Case { double value; Int64 round, trunc, ceil, floor; } cases[] = {
        {2.5, 2, 2, 3, 2},
        {3.5, 4, 3, 4, 3},
        {-2.5, -2, -2, -2, -3},
        {-3.5, -4, -3, -3, -4},
        {2.4999, 2, 2, 3, 2},
        {2.5001, 3, 2, 3, 2},
        {-0.5, 0, 0, 0, -1},
        {0.5, 0, 0, 1, 0},
        {1.5, 2, 1, 2, 1},
        {7, 7, 7, 7, 7},
        {1e18 + 0.0, 1000000000000000000, 1000000000000000000, 1000000000000000000, 1000000000000000000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(Round(c.value), c.round);
        EXPECT_EQ(Trunc(c.value), c.trunc);
        EXPECT_EQ(Ceil(c.value), c.ceil);
        EXPECT_EQ(Floor(c.value), c.floor);
    }
    EXPECT_DOUBLE_EQ(Frac(-1.25), -0.25);
    EXPECT_DOUBLE_EQ(Int(-1.75), -1);
    // 1e19 lies beyond the Int64 maximum of about 9.22e18.
    for (double bad : {std::nan(""), 1e19, -1e19, HUGE_VAL}) {
        EXPECT_THROW(Round(bad), EInvalidOp);
        EXPECT_THROW(Trunc(bad), EInvalidOp);
    }
}

TEST(MathUtils, RangesAndComparisons)
{
    EXPECT_EQ(EnsureRange(5, 1, 3), 3);
    EXPECT_EQ(EnsureRange(-5, 1, 3), 1);
    EXPECT_EQ(EnsureRange(2, 1, 3), 2);
    EXPECT_EQ(EnsureRange(2.5, 0.0, 1.0), 1.0);
    EXPECT_TRUE(InRange(3, 1, 3));
    EXPECT_FALSE(InRange(4, 1, 3));
    EXPECT_EQ(Max(Int64(5), Int64(-5)), 5);
    EXPECT_EQ(Min(2.5, -1.0), -1.0);
    // In binary doubles 0.1 + 0.2 is not exactly 0.3, so a small default tolerance is needed.
    EXPECT_TRUE(SameValue(0.1 + 0.2, 0.3));
    EXPECT_FALSE(SameValue(0.3, 0.31));
    EXPECT_TRUE(SameValue(1.0, 1.05, 0.1));
    EXPECT_TRUE(IsZero(1e-15));
    EXPECT_FALSE(IsZero(1e-3));
}

TEST(MathUtils, RandomNumbersStayInRangeAndRepeatForASeed)
{
    SetRandSeed(42);
    std::vector<int> first;
    for (int i = 0; i < 200; ++i) {
        const int r = Random(7);
        ASSERT_TRUE(r >= 0 && r < 7);
        first.push_back(r);
        const double d = Random();
        ASSERT_TRUE(d >= 0 && d < 1);
    }
    SetRandSeed(42);
    for (int i = 0; i < 200; ++i) {
        ASSERT_EQ(Random(7), first[static_cast<size_t>(i)]);
        // The result is dropped, but the draw must stay: the first loop took one here too, and
        // skipping it would shift the sequence.
        Random();
    }
    // An empty or negative range gives 0 instead of an error.
    EXPECT_EQ(Random(0), 0);
    EXPECT_EQ(Random(-3), 0);
    EXPECT_EQ(Random(1), 0);
}
