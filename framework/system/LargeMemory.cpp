// Large blocks in mappings of their own, advised to be made of large pages.
#include "framework/system/LargeMemory.h"

#include <sys/mman.h>

#include <cstdint>
#include <new>

// The leak checker comes with the address sanitizer of either compiler.
#if defined(__SANITIZE_ADDRESS__)
#define VD_LEAK_CHECKER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(leak_sanitizer)
#define VD_LEAK_CHECKER 1
#endif
#endif
#if defined(VD_LEAK_CHECKER)
#include <sanitizer/lsan_interface.h>
#endif

namespace {

// The large page of the x86-64 and arm64 systems the program runs on; a mapping starts at a multiple of
// it so that its first bytes can be a large page too.
constexpr std::size_t LargePage = std::size_t{2} << 20;

// The mapping that holds a block: the block starts at the first large-page boundary inside it.
std::size_t MappedSize(std::size_t size) { return size + (size >= LargePage ? LargePage : 0); }

}  // namespace

void* AllocateLargeBlock(std::size_t size)
{
    if (size == 0)
        size = 1;
    if (size > SIZE_MAX - LargePage)
        throw std::bad_alloc();
    const std::size_t mapped = MappedSize(size);
    void* mapping = ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapping == MAP_FAILED)
        throw std::bad_alloc();
    char* block = static_cast<char*>(mapping);
    if (mapped != size) {
        // Only the aligned part is kept; the pages before and after it go back at once.
        const std::uintptr_t start = reinterpret_cast<std::uintptr_t>(mapping);
        const std::size_t lead = ((start + LargePage - 1) & ~(LargePage - 1)) - start;
        block += lead;
        if (lead > 0)
            ::munmap(mapping, lead);
        if (mapped - lead - size > 0)
            ::munmap(block + size, mapped - lead - size);
    }
    // Only advice: a system without large pages gives ordinary ones.
    ::madvise(block, size, MADV_HUGEPAGE);
#if defined(VD_LEAK_CHECKER)
    // The leak checker looks for live heap blocks in the heap, the stacks and the globals; what a block
    // points to must count as reachable too.
    __lsan_register_root_region(block, size);
#endif
    return block;
}

void FreeLargeBlock(void* block, std::size_t size) noexcept
{
    if (!block)
        return;
    if (size == 0)
        size = 1;
#if defined(VD_LEAK_CHECKER)
    __lsan_unregister_root_region(block, size);
#endif
    ::munmap(block, size);
}

void* TLargeSlab::Take(std::size_t size, std::size_t align) noexcept
{
    if (!FBlock.Data() || size == 0)
        return nullptr;
    const std::uintptr_t base = reinterpret_cast<std::uintptr_t>(FBlock.Data());
    const std::uintptr_t start = (base + FUsed + align - 1) & ~(static_cast<std::uintptr_t>(align) - 1);
    const std::size_t offset = start - base;
    if (offset > FBlock.Size() || size > FBlock.Size() - offset)
        return nullptr;
    FUsed = offset + size;
    FLive += size;
    return FBlock.Data() + offset;
}

bool TLargeSlab::Holds(const void* data) const noexcept
{
    // Compared as integers: pointers into different objects have no order in the language.
    const std::uintptr_t at = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t base = reinterpret_cast<std::uintptr_t>(FBlock.Data());
    return FBlock.Data() && at >= base && at < base + FBlock.Size();
}

void TLargeSlab::Give(std::size_t size) noexcept
{
    FLive -= size < FLive ? size : FLive;
    if (FLive == 0) {
        FBlock = TLargeBlock();
        FUsed = 0;
    }
}
