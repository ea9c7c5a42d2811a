// Resident blocks: zeroed, aligned, every page present when handed out, and
// a block the size of an effect state block among them.
#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/sys/aligned_memory.h"

namespace brevilon::sys {
namespace {

// Pages of [p, p + size) that are not in memory.
size_t MissingPages(void* p, size_t size)
{
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    const uintptr_t start = reinterpret_cast<uintptr_t>(p) & ~(page - 1);
    const size_t length = reinterpret_cast<uintptr_t>(p) + size - start;
    std::vector<unsigned char> resident((length + page - 1) / page);
    if (mincore(reinterpret_cast<void*>(start), length, resident.data()) != 0)
        return SIZE_MAX;
    size_t missing = 0;
    for (unsigned char r : resident)
        missing += (r & 1) ? 0 : 1;
    return missing;
}

TEST(ResidentMemory, BlocksAreZeroedAlignedAndPresent)
{
    for (size_t size : {size_t{1}, size_t{100}, size_t{4096}, size_t{65536}, size_t{1485528}, size_t{2097664}, size_t{5} << 20})
    {
        auto* block = static_cast<unsigned char*>(ResidentAlloc(size, 16));
        ASSERT_NE(block, nullptr) << size;
        EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 16, 0u);
        EXPECT_EQ(MissingPages(block, size), 0u) << size;
        size_t nonZero = 0;
        for (size_t i = 0; i < size; ++i)
            nonZero += block[i] != 0;
        EXPECT_EQ(nonZero, 0u) << size;
        std::memset(block, 0xA5, size);  // all of it is ours to write
        ResidentFree(block);
    }
    ResidentFree(nullptr);
}

TEST(ResidentMemory, UnusableRequestsGetNothing)
{
    EXPECT_EQ(ResidentAlloc(64, 0), nullptr);
    EXPECT_EQ(ResidentAlloc(64, 24), nullptr);
    EXPECT_EQ(ResidentAlloc(64, size_t{1} << 20), nullptr);  // beyond a page
    EXPECT_EQ(ResidentAlloc(SIZE_MAX - 10, 16), nullptr);
}

}  // namespace
}  // namespace brevilon::sys
