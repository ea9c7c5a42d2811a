#include "platform/sys/aligned_memory.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace brevilon::sys {

void* AlignedAlloc(size_t size, size_t alignment)
{
    // The block starts at the first aligned address with at least 8 bytes
    // before it; those 8 bytes hold the block's distance from the allocation.
    constexpr size_t kHeader = sizeof(uint64_t);
    if (alignment == 0 || (alignment & (alignment - 1)) != 0)
        return nullptr;
    if (size > SIZE_MAX - alignment - kHeader)
        return nullptr;
    auto* raw = static_cast<unsigned char*>(std::malloc(size + alignment + kHeader));
    if (!raw)
        return nullptr;
    const uintptr_t first = reinterpret_cast<uintptr_t>(raw) + kHeader;
    const uintptr_t aligned = (first + alignment - 1) & ~(static_cast<uintptr_t>(alignment) - 1);
    const uint64_t distance = aligned - reinterpret_cast<uintptr_t>(raw);
    unsigned char* block = raw + distance;
    std::memcpy(block - kHeader, &distance, kHeader);
    return block;
}

void AlignedFree(void* p)
{
    if (!p)
        return;
    auto* block = static_cast<unsigned char*>(p);
    uint64_t distance = 0;
    std::memcpy(&distance, block - sizeof(uint64_t), sizeof(uint64_t));
    std::free(block - distance);
}

}  // namespace brevilon::sys
