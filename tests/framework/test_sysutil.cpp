#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "framework/TgxUtil.h"

namespace {

// Records the boxes shown and answers with a scripted result.
class ScriptedBox : public ITgxMessageBoxBackend
{
public:
    int32_t answer = kTgxMbResultOk;
    std::vector<TgxMessageBoxRequest> shown;
    int32_t Show(const TgxMessageBoxRequest& request) override
    {
        shown.push_back(request);
        return answer;
    }
};

TEST(TgxMessageBox, KindsIconsAndResults)
{
    ScriptedBox box;
    ITgxMessageBoxBackend* previous = TgxSetMessageBoxBackend(&box);
    struct Case
    {
        int32_t kind, icon, answer;
        int32_t shownKind, shownIcon, result;
    } cases[] = {
        {2, 3, kTgxMbResultOk, kTgxMbYesNo, kTgxMbIconWarning, 1},
        {2, 3, kTgxMbResultCancel, kTgxMbYesNo, kTgxMbIconWarning, 2},
        {1, 2, kTgxMbResultCancel, kTgxMbOkCancel, kTgxMbIconInformation, 2},
        {7, 4, kTgxMbResultOk, kTgxMbOk, kTgxMbIconError, 1},  // unknown kind: OK only
        {0, 9, kTgxMbResultOther, kTgxMbOk, kTgxMbIconNone, -1},
        {0, 0, 42, kTgxMbOk, kTgxMbIconNone, 2},              // a nonsense answer counts as Cancel
    };
    for (const auto& c : cases)
    {
        box.answer = c.answer;
        EXPECT_EQ(TgxMessageBox("Are you sure?", "Delete", c.kind, c.icon), c.result);
        ASSERT_FALSE(box.shown.empty());
        EXPECT_EQ(box.shown.back().kind, c.shownKind);
        EXPECT_EQ(box.shown.back().icon, c.shownIcon);
        EXPECT_EQ(box.shown.back().text, "Are you sure?");
        EXPECT_EQ(box.shown.back().caption, "Delete");
    }
    TgxSetMessageBoxBackend(previous);
    // Without a box to show, the answer is the safe one.
    EXPECT_EQ(TgxMessageBox("text", "Error", kTgxMbYesNo, kTgxMbIconError), kTgxMbResultCancel);
}

TEST(TgxSystem, SimdFlagsOfAnyX86_64)
{
    const int32_t flags = TgxGetSimdFlags();
    EXPECT_TRUE(flags & kTgxSimdMmx);
    EXPECT_TRUE(flags & kTgxSimdSse);
    EXPECT_TRUE(flags & kTgxSimdSse2);
    EXPECT_EQ(flags & ~(kTgxSimdMmx | kTgxSimdSse | kTgxSimdSse2 | kTgxSimdSse3), 0);
    EXPECT_EQ(TgxGetSimdFlags(), flags);
    EXPECT_EQ(TgxGetBuildOption(), 1);
}

TEST(TgxSystem, AlignedAllocation)
{
    for (size_t alignment : {1u, 2u, 16u, 64u, 4096u})
        for (size_t size : {size_t{0}, size_t{1}, size_t{100}, size_t{2097664}})
        {
            void* p = TgxAlignedMalloc(size, alignment);
            ASSERT_NE(p, nullptr);
            EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % alignment, 0u);
            std::memset(p, 0xAB, size);  // the whole block is usable
            TgxAlignedFree(p);
        }
    EXPECT_EQ(TgxAlignedMalloc(100, 0), nullptr);
    EXPECT_EQ(TgxAlignedMalloc(100, 24), nullptr);  // not a power of two
    EXPECT_EQ(TgxAlignedMalloc(SIZE_MAX - 4, 16), nullptr);
    TgxAlignedFree(nullptr);
}

TEST(TgxSystem, TickCountAdvancesInMilliseconds)
{
    const uint32_t start = TgxGetTickCount();
    struct timespec ts{0, 30 * 1000 * 1000};
    nanosleep(&ts, nullptr);
    const uint32_t elapsed = TgxGetTickCount() - start;  // unsigned difference survives a wrap
    EXPECT_GE(elapsed, 29u);
    EXPECT_LT(elapsed, 5000u);

    EXPECT_EQ(TgxGetModuleHandle(), nullptr);
    int marker = 0;
    TgxSetModuleHandle(&marker);
    EXPECT_EQ(TgxGetModuleHandle(), &marker);
}

}  // namespace
