// Memory for big buffers (a file read whole, the cells of a large grid) on the system's large pages where
// it offers them. Touching a fresh page costs a fault; a 2 MB page takes one fault where 4 KB pages take
// 512, and on a virtual machine those faults are most of what a load of many megabytes spends.
#pragma once

#include <cstddef>
#include <memory>
#include <new>
#include <type_traits>

// Requests from this size on are worth a block of their own; smaller ones come from the ordinary heap.
constexpr std::size_t LargeBlockThreshold = std::size_t{1} << 20;

// A block of `size` bytes (zero-filled, aligned to a page) in a mapping of its own, advised to be
// made of large pages; std::bad_alloc when the system has no room. Freed with the same size.
void* AllocateLargeBlock(std::size_t size);
void FreeLargeBlock(void* block, std::size_t size) noexcept;

// Owns one large block.
class TLargeBlock {
public:
    TLargeBlock() = default;
    explicit TLargeBlock(std::size_t size) : FData(static_cast<char*>(AllocateLargeBlock(size))), FSize(size) {}
    ~TLargeBlock() { FreeLargeBlock(FData, FSize); }
    TLargeBlock(TLargeBlock&& other) noexcept : FData(other.FData), FSize(other.FSize)
    {
        other.FData = nullptr;
        other.FSize = 0;
    }
    TLargeBlock& operator=(TLargeBlock&& other) noexcept
    {
        if (this != &other) {
            FreeLargeBlock(FData, FSize);
            FData = other.FData;
            FSize = other.FSize;
            other.FData = nullptr;
            other.FSize = 0;
        }
        return *this;
    }
    TLargeBlock(const TLargeBlock&) = delete;
    TLargeBlock& operator=(const TLargeBlock&) = delete;

    char* Data() const { return FData; }
    std::size_t Size() const { return FSize; }

private:
    char* FData = nullptr;
    std::size_t FSize = 0;
};

// The allocator of a vector that may grow large: a buffer of LargeBlockThreshold bytes or more is a large
// block, a smaller one comes from the heap.
template <class T> class TLargeAllocator {
public:
    using value_type = T;
    using is_always_equal = std::true_type;

    TLargeAllocator() noexcept = default;
    template <class U> TLargeAllocator(const TLargeAllocator<U>&) noexcept {}

    T* allocate(std::size_t count)
    {
        if (count > static_cast<std::size_t>(-1) / sizeof(T))
            throw std::bad_array_new_length();
        const std::size_t bytes = count * sizeof(T);
        if (bytes >= LargeBlockThreshold)
            return static_cast<T*>(AllocateLargeBlock(bytes));
        return std::allocator<T>().allocate(count);
    }
    void deallocate(T* data, std::size_t count) noexcept
    {
        const std::size_t bytes = count * sizeof(T);
        if (bytes >= LargeBlockThreshold)
            FreeLargeBlock(data, bytes);
        else
            std::allocator<T>().deallocate(data, count);
    }
    friend bool operator==(const TLargeAllocator&, const TLargeAllocator&) noexcept { return true; }
};

// One large block handed out in slices to containers that are sized once (the columns of a grid that a
// load fills): one mapping and few faults for all of them. A slice is never reused; the block is freed
// when the last slice taken from it is given back.
class TLargeSlab {
public:
    explicit TLargeSlab(std::size_t size) : FBlock(size) {}
    TLargeSlab(const TLargeSlab&) = delete;
    TLargeSlab& operator=(const TLargeSlab&) = delete;

    // `size` bytes aligned to `align` (a power of two) from the rest of the block, or nullptr when they do
    // not fit or the block was freed.
    void* Take(std::size_t size, std::size_t align) noexcept;
    // Whether the pointer lies in the block (while it is not freed).
    bool Holds(const void* data) const noexcept;
    // Gives back a slice of `size` bytes taken before.
    void Give(std::size_t size) noexcept;
    // Bytes still free for slices (0 once the block is freed).
    std::size_t Room() const noexcept { return FBlock.Size() - FUsed; }

private:
    TLargeBlock FBlock;
    std::size_t FUsed = 0;
    std::size_t FLive = 0;  // bytes of the slices not given back
};

// The allocator of containers that may take their buffers from a slab: a request that fits in what the
// slab has left takes a slice of it, any other comes from the heap. It moves and swaps with its
// container's buffer, so a buffer always goes back where it came from.
template <class T> class TSlabAllocator {
public:
    using value_type = T;
    using propagate_on_container_copy_assignment = std::true_type;
    using propagate_on_container_move_assignment = std::true_type;
    using propagate_on_container_swap = std::true_type;
    using is_always_equal = std::false_type;

    TSlabAllocator() noexcept = default;
    explicit TSlabAllocator(std::shared_ptr<TLargeSlab> slab) noexcept : FSlab(std::move(slab)) {}
    template <class U> TSlabAllocator(const TSlabAllocator<U>& other) noexcept : FSlab(other.Slab()) {}

    T* allocate(std::size_t count)
    {
        if (FSlab && count <= static_cast<std::size_t>(-1) / sizeof(T))
            if (void* data = FSlab->Take(count * sizeof(T), alignof(T)))
                return static_cast<T*>(data);
        return std::allocator<T>().allocate(count);
    }
    void deallocate(T* data, std::size_t count) noexcept
    {
        if (FSlab && FSlab->Holds(data))
            FSlab->Give(count * sizeof(T));
        else
            std::allocator<T>().deallocate(data, count);
    }
    const std::shared_ptr<TLargeSlab>& Slab() const noexcept { return FSlab; }
    template <class U> friend bool operator==(const TSlabAllocator& a, const TSlabAllocator<U>& b) noexcept
    {
        return a.FSlab == b.Slab();
    }

private:
    std::shared_ptr<TLargeSlab> FSlab;
};
