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

// A reserved block: the head is there at once, the body only after the
// commit, zeroed; decommitting gives the body back and it reads zero again.
TEST(ResidentMemory, ReservedBodiesComeAndGoOnRequest)
{
    constexpr size_t kHead = 512;
    for (size_t body : {size_t{8192}, size_t{2} << 20})
    {
        auto* block = static_cast<unsigned char*>(ReserveResident(kHead, body));
        ASSERT_NE(block, nullptr) << body;
        EXPECT_EQ(MissingPages(block, kHead), 0u);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(block + kHead) % static_cast<uintptr_t>(sysconf(_SC_PAGESIZE)), 0u);
        EXPECT_GT(MissingPages(block + kHead, body), 0u) << body;
        EXPECT_FALSE(IsResidentBodyCommitted(block));

        ASSERT_TRUE(CommitResidentBody(block));
        EXPECT_TRUE(IsResidentBodyCommitted(block));
        EXPECT_EQ(MissingPages(block, kHead + body), 0u) << body;
        size_t nonZero = 0;
        for (size_t i = 0; i < kHead + body; ++i)
            nonZero += block[i] != 0;
        EXPECT_EQ(nonZero, 0u);
        std::memset(block, 0x5A, kHead + body);
        EXPECT_TRUE(CommitResidentBody(block));  // again: nothing changes
        EXPECT_EQ(block[kHead + 7], 0x5A);

        DecommitResidentBody(block);
        EXPECT_FALSE(IsResidentBodyCommitted(block));
        EXPECT_EQ(block[0], 0x5A);  // the head stays
        EXPECT_EQ(block[kHead], 0);
        EXPECT_EQ(block[kHead + body - 1], 0);
        ResidentFree(block);
    }
    EXPECT_EQ(ReserveResident(8192, 4096), nullptr);  // a head beyond a page
    EXPECT_EQ(ReserveResident(64, 0), nullptr);
    EXPECT_FALSE(CommitResidentBody(nullptr));
    DecommitResidentBody(nullptr);
}

}  // namespace
}  // namespace brevilon::sys
