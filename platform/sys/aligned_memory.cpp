#include "platform/sys/aligned_memory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// The leak checker of the address sanitizer does not look into mappings of
// our own: a resident block is shown to it, so that what the block points to
// is not reported as lost.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define BREVILON_LEAK_CHECKER 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define BREVILON_LEAK_CHECKER 1
#endif
#if defined(BREVILON_LEAK_CHECKER)
#include <sanitizer/lsan_interface.h>
#endif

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

namespace {

constexpr size_t kHugePage = size_t{2} << 20;

// What sits in front of a resident block: the whole mapping, and for a
// reserved block where its body starts and whether it is committed.
struct ResidentHeader
{
    void* mapping;
    size_t length;
    size_t bodyOffset;
    size_t bodyLength;
    bool committed;
};

size_t PageSize()
{
    static const size_t page = [] {
        const long p = sysconf(_SC_PAGESIZE);
        return p > 0 ? static_cast<size_t>(p) : size_t{4096};
    }();
    return page;
}

}  // namespace

void* ResidentAlloc(size_t size, size_t alignment)
{
    const size_t page = PageSize();
    if (alignment == 0 || (alignment & (alignment - 1)) != 0 || alignment > page)
        return nullptr;
    if (size > SIZE_MAX / 2 - 2 * kHugePage)
        return nullptr;
    // One page in front holds the header. A large block starts on a
    // huge-page boundary and asks for huge pages over its whole 2 MiB
    // stretches, and over a last stretch that is at least half full: one huge
    // page comes in far faster than hundreds of small ones. A shorter tail
    // stays in small pages, so that it does not hold a whole huge page.
    size_t hugeSpan = size / kHugePage * kHugePage;
    if (size - hugeSpan >= kHugePage / 2)
        hugeSpan += kHugePage;
    const bool huge = hugeSpan > 0;
    const size_t lead = huge ? kHugePage : page;
    const size_t body = std::max(hugeSpan, (size + page - 1) / page * page);
    const size_t length = lead + body + (huge ? kHugePage : 0);
    void* mapping = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapping == MAP_FAILED)
        return nullptr;
    const uintptr_t base = reinterpret_cast<uintptr_t>(mapping);
    uintptr_t start = base + page;
    if (huge)
        start = (start + kHugePage - 1) & ~(static_cast<uintptr_t>(kHugePage) - 1);
    auto* block = reinterpret_cast<unsigned char*>(start);
    if (huge)
        madvise(block, hugeSpan, MADV_HUGEPAGE);
    // Bring every page in now, in one call where the kernel can; else touch them.
    if (madvise(block, body, MADV_POPULATE_WRITE) != 0)
    {
        for (size_t offset = 0; offset < body; offset += page)
            block[offset] = 0;
    }
    ResidentHeader header{mapping, length, 0, 0, true};
    std::memcpy(block - sizeof header, &header, sizeof header);
#if defined(BREVILON_LEAK_CHECKER)
    __lsan_register_root_region(mapping, length);
#endif
    return block;
}

void ResidentFree(void* p)
{
    if (!p)
        return;
    ResidentHeader header{};
    std::memcpy(&header, static_cast<unsigned char*>(p) - sizeof header, sizeof header);
#if defined(BREVILON_LEAK_CHECKER)
    __lsan_unregister_root_region(header.mapping, header.length);
#endif
    munmap(header.mapping, header.length);
}

void* ReserveResident(size_t head, size_t body)
{
    const size_t page = PageSize();
    if (head > page - sizeof(ResidentHeader) || body == 0 || body > SIZE_MAX / 2 - 2 * kHugePage)
        return nullptr;
    const bool huge = body >= kHugePage / 2;
    const size_t unit = huge ? kHugePage : page;
    const size_t bodyLength = (body + unit - 1) / unit * unit;
    // One page in front holds the header and the head, which ends where the body begins.
    const size_t length = page + bodyLength + (huge ? kHugePage : 0);
    void* mapping = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapping == MAP_FAILED)
        return nullptr;
    uintptr_t bodyStart = reinterpret_cast<uintptr_t>(mapping) + page;
    if (huge)
        bodyStart = (bodyStart + kHugePage - 1) & ~(static_cast<uintptr_t>(kHugePage) - 1);
    auto* block = reinterpret_cast<unsigned char*>(bodyStart) - head;
    if (huge)
        madvise(reinterpret_cast<void*>(bodyStart), bodyLength, MADV_HUGEPAGE);
    // The page of the header and the head comes in now.
    auto* front = reinterpret_cast<unsigned char*>(bodyStart - page);
    if (madvise(front, page, MADV_POPULATE_WRITE) != 0)
        front[0] = 0;
    ResidentHeader header{mapping, length, head, bodyLength, false};
    std::memcpy(block - sizeof header, &header, sizeof header);
#if defined(BREVILON_LEAK_CHECKER)
    __lsan_register_root_region(mapping, length);
#endif
    return block;
}

bool CommitResidentBody(void* block)
{
    if (!block)
        return false;
    auto* p = static_cast<unsigned char*>(block);
    ResidentHeader header{};
    std::memcpy(&header, p - sizeof header, sizeof header);
    if (header.committed)
        return true;
    unsigned char* body = p + header.bodyOffset;
    if (madvise(body, header.bodyLength, MADV_POPULATE_WRITE) != 0)
    {
        // Older kernels: touch every page (they read as zero, so this keeps them zero).
        const size_t page = PageSize();
        for (size_t offset = 0; offset < header.bodyLength; offset += page)
            reinterpret_cast<volatile unsigned char*>(body)[offset] = 0;
    }
    header.committed = true;
    std::memcpy(p - sizeof header, &header, sizeof header);
    return true;
}

void DecommitResidentBody(void* block)
{
    if (!block)
        return;
    auto* p = static_cast<unsigned char*>(block);
    ResidentHeader header{};
    std::memcpy(&header, p - sizeof header, sizeof header);
    if (header.bodyLength == 0)
        return;  // a block from ResidentAlloc stays as it is
    madvise(p + header.bodyOffset, header.bodyLength, MADV_DONTNEED);
    header.committed = false;
    std::memcpy(p - sizeof header, &header, sizeof header);
}

bool IsResidentBodyCommitted(const void* block)
{
    if (!block)
        return false;
    ResidentHeader header{};
    std::memcpy(&header, static_cast<const unsigned char*>(block) - sizeof header, sizeof header);
    return header.committed;
}

int64_t AvailableMemoryBytes()
{
    FILE* f = std::fopen("/proc/meminfo", "r");
    if (!f)
        return -1;
    char line[256];
    long long kib = -1;
    while (std::fgets(line, sizeof line, f))
        if (std::sscanf(line, "MemAvailable: %lld kB", &kib) == 1)
            break;
    std::fclose(f);
    return kib < 0 ? -1 : static_cast<int64_t>(kib) * 1024;
}

}  // namespace brevilon::sys
