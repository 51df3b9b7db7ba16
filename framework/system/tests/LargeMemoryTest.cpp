// Large blocks, the allocator that takes them for big vectors, and the slab whose slices sized containers
// share.
#include "framework/system/LargeMemory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

TEST(LargeMemory, BlocksAndBigVectorsStartZeroedAndHoldWhatIsWritten)
{
    const std::size_t sizes[] = {2, 4096, LargeBlockThreshold, 5 * LargeBlockThreshold + 3};
    for (const std::size_t size : sizes) {
        SCOPED_TRACE(size);
        TLargeBlock block(size);
        ASSERT_NE(block.Data(), nullptr);
        EXPECT_EQ(block.Size(), size);
        EXPECT_EQ(block.Data()[0], 0);
        EXPECT_EQ(block.Data()[size - 1], 0);
        block.Data()[0] = 'a';
        block.Data()[size - 1] = 'z';
        TLargeBlock moved = std::move(block);
        EXPECT_EQ(block.Data(), nullptr);
        EXPECT_EQ(moved.Data()[0], 'a');
        EXPECT_EQ(moved.Data()[size - 1], 'z');
    }
    // A vector that crosses the threshold moves its elements into a block and back out of it.
    std::vector<std::uint64_t, TLargeAllocator<std::uint64_t>> values;
    const std::size_t past = LargeBlockThreshold / sizeof(std::uint64_t) + 10;
    for (std::size_t k = 0; k < past; ++k)
        values.push_back(k * 3);
    values.resize(5);
    values.shrink_to_fit();
    values.push_back(99);
    EXPECT_EQ(values, (std::vector<std::uint64_t, TLargeAllocator<std::uint64_t>>{0, 3, 6, 9, 12, 99}));
}

TEST(LargeSlab, SlicesAreAlignedAndDisjointUntilTheBlockIsFullAndItIsFreedWithTheLastOne)
{
    TLargeSlab slab(100);
    char* first = static_cast<char*>(slab.Take(10, 1));
    char* second = static_cast<char*>(slab.Take(24, 8));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(second) % 8, 0u);
    EXPECT_GE(second, first + 10);
    EXPECT_TRUE(slab.Holds(first));
    EXPECT_TRUE(slab.Holds(second + 23));
    int elsewhere = 0;
    EXPECT_FALSE(slab.Holds(&elsewhere));
    EXPECT_EQ(slab.Take(100, 1), nullptr);   // more than is left
    EXPECT_EQ(slab.Take(0, 1), nullptr);
    EXPECT_EQ(slab.Room(), 100u - 40u);
    slab.Give(10);
    EXPECT_TRUE(slab.Holds(second));         // one slice still out
    slab.Give(24);
    EXPECT_FALSE(slab.Holds(second));
    EXPECT_EQ(slab.Room(), 0u);
    EXPECT_EQ(slab.Take(1, 1), nullptr);     // a freed block gives nothing more
}

TEST(LargeSlab, ContainersTakeSlicesMoveToTheHeapWhenTheyOutgrowThemAndCarryTheirAllocator)
{
    using TSlabStrings = std::vector<std::string, TSlabAllocator<std::string>>;
    const auto slab = std::make_shared<TLargeSlab>(8 * sizeof(std::string));
    TSlabStrings first{TSlabAllocator<std::string>(slab)};
    TSlabStrings second{TSlabAllocator<std::string>(slab)};
    first.reserve(4);
    second.reserve(4);
    EXPECT_TRUE(slab->Holds(first.data()));
    EXPECT_TRUE(slab->Holds(second.data()));
    EXPECT_EQ(slab->Room(), 0u);
    const void* slice = second.data();
    for (int k = 0; k < 4; ++k) {
        first.push_back("first, a text long enough for the heap " + std::to_string(k));
        second.push_back("second " + std::to_string(k));
    }
    first.push_back("one too many");          // no room left in the slab: the heap
    EXPECT_FALSE(slab->Holds(first.data()));
    EXPECT_TRUE(slab->Holds(second.data()));  // the block lives while a slice is out
    TSlabStrings plain;
    plain.push_back("plain");
    plain = std::move(second);                // the slice goes with its allocator
    EXPECT_TRUE(slab->Holds(plain.data()));
    std::swap(first, plain);
    EXPECT_TRUE(slab->Holds(first.data()));
    EXPECT_EQ(first[3], "second 3");
    EXPECT_EQ(plain[4], "one too many");
    EXPECT_TRUE(slab->Holds(slice));
    first = TSlabStrings();
    EXPECT_FALSE(slab->Holds(slice));         // the last slice back: the block is gone
}

}  // namespace
