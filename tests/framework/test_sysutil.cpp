/*
 * Checks the utility layer against fixed expectations. TgxMessageBox is driven through a scripted
 * box that is loaded with one answer per case and records every request it is shown, so each call
 * can be checked for both what was shown and what was returned. The SIMD flag query, aligned
 * allocation, the millisecond tick count and the module handle are then called directly and
 * checked by value.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "framework/TgxUtil.h"
#include "tests/framework/scripted_message_box.h"

namespace {

using brevilon::test::ScriptedMessageBox;

TEST(TgxMessageBox, KindsIconsAndResults)
{
    // Each case gives the kind and icon passed in and the answer the script returns. It also gives
    // the kind and icon the box must receive and the value TgxMessageBox must return. For example,
    // kind 2 with icon 3 reaches the box as kTgxMbYesNo with kTgxMbIconWarning.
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
    {
        ScriptedMessageBox box;
        // All answers are queued before the first call, so the box hands them out in table order,
        // one per call.
        for (const auto& c : cases)
            box.Script({c.answer});
        for (const auto& c : cases)
        {
            EXPECT_EQ(TgxMessageBox("Are you sure?", "Delete", c.kind, c.icon), c.result);
            ASSERT_FALSE(box.Shown().empty());
            EXPECT_EQ(box.Shown().back().kind, c.shownKind);
            EXPECT_EQ(box.Shown().back().icon, c.shownIcon);
            EXPECT_EQ(box.Shown().back().text, "Are you sure?");
            EXPECT_EQ(box.Shown().back().caption, "Delete");
            EXPECT_EQ(box.Shown().back().owner, nullptr);
        }
        // Exactly one recorded request per case: no call showed the box twice or skipped it.
        EXPECT_EQ(box.Shown().size(), std::size(cases));
        EXPECT_EQ(TgxMessageBox(nullptr, nullptr, 0, 0), kTgxMbResultOk);  // script run out: the default
        // A null text reaches the box as an empty string, not as a null pointer.
        EXPECT_EQ(box.Shown().back().text, "");
    }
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
    // Each alignment is paired with each size, including zero and a block above 2 MiB. Every pair
    // must give a non-null pointer on the boundary whose whole size can be written.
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
    // A size this close to SIZE_MAX must fail with null instead of returning a block.
    EXPECT_EQ(TgxAlignedMalloc(SIZE_MAX - 4, 16), nullptr);
    // Freeing null must be accepted without effect.
    TgxAlignedFree(nullptr);
}

TEST(TgxSystem, TickCountAdvancesInMilliseconds)
{
    const uint32_t start = TgxGetTickCount();
    // The sleep is 30 ms. The lower bound of 29 allows for one tick of rounding, and the upper
    // bound only guards against a clock that is badly off.
    struct timespec ts{0, 30 * 1000 * 1000};
    nanosleep(&ts, nullptr);
    const uint32_t elapsed = TgxGetTickCount() - start;  // unsigned difference survives a wrap
    EXPECT_GE(elapsed, 29u);
    EXPECT_LT(elapsed, 5000u);

    // No handle is reported until one is set, and the stored pointer is returned unchanged.
    EXPECT_EQ(TgxGetModuleHandle(), nullptr);
    int marker = 0;
    TgxSetModuleHandle(&marker);
    EXPECT_EQ(TgxGetModuleHandle(), &marker);
}

}  // namespace
