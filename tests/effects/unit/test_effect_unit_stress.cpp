// Structural changes and parameter writes from one thread while another
// processes. Run it in a ThreadSanitizer build to see that the unit's
// threads never race; in every build the output stays finite.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <limits>
#include <thread>

#include "effects/unit/fx_vst.h"

namespace trov::z7163 {
namespace {

std::atomic<int> g_typeMessages{0};
VstTimeInfo g_timeInfo = [] {
    VstTimeInfo t{};
    t.tempo = 128.0;
    t.flags = kVstTempoValid;
    return t;
}();

// A host that answers from any thread without keeping a record.
VstIntPtr StressHost(AEffect*, VstInt32 opcode, VstInt32 index, VstIntPtr, void*, float)
{
    if (opcode == audioMasterGetTime)
        return reinterpret_cast<VstIntPtr>(&g_timeInfo);
    if (opcode == audioMasterVendorSpecific && index == kFxHostTypeChanged)
        g_typeMessages.fetch_add(1);
    return 0;
}

struct Random
{
    uint32_t x = 2463534242u;
    uint32_t Next()
    {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        return x;
    }
    int32_t Below(int32_t n) { return static_cast<int32_t>(Next() % static_cast<uint32_t>(n)); }
    float Unit() { return static_cast<float>(Next() % 10001u) / 10000.0f; }
};

TEST(EffectUnitStress, TypeProgramAndParameterChangesWhileProcessing)
{
    AEffect* effect = CreateEffectUnit(&StressHost);
    ASSERT_NE(effect, nullptr);
    auto* unit = static_cast<CZ7163FxVst*>(effect->object);
    unit->DoSetSampleRate(48000.0f);

    std::atomic<bool> done{false};
    std::atomic<int> blocks{0};
    std::atomic<int> notFinite{0};
    std::thread audio([&] {
        constexpr int32_t kFrames = 64;
        float left[kFrames], right[kFrames];
        float* buffers[2] = {left, right};
        uint32_t phase = 1;
        while (!done.load())
        {
            for (int32_t i = 0; i < kFrames; ++i)
            {
                phase = phase * 1664525u + 1013904223u;
                left[i] = right[i] = 0.5f * (static_cast<float>(phase >> 8) / 8388608.0f - 1.0f);
            }
            unit->DoProcessReplacing(buffers, buffers, kFrames);
            for (int32_t i = 0; i < kFrames; ++i)
                if (!std::isfinite(left[i]) || !std::isfinite(right[i]))
                    notFinite.fetch_add(1);
            blocks.fetch_add(1);
            // Leave room between blocks, as an audio device does.
            std::this_thread::sleep_for(std::chrono::microseconds(20));
        }
    });

    // Waits until the audio thread has run `count` more blocks.
    auto waitBlocks = [&](int count) {
        const int target = blocks.load() + count;
        while (blocks.load() < target)
            std::this_thread::yield();
    };
    waitBlocks(4);
    Random random;
    constexpr int kRounds = 400;
    for (int round = 0; round < kRounds; ++round)
    {
        // Half the changes repeat the type in use, whose reload then runs on
        // the audio thread when the fade-out ends.
        const int32_t code = random.Below(2) == 0 ? unit->GetEffectType()
                                                  : CZ7163FxVst::EffectTypeToCode(random.Below(kFxNumTypes));
        unit->SetEffectType(code, random.Below(2) == 0);
        if (round % 3 == 0)
            unit->DoSetProgram(random.Below(kFxNumPrograms));
        // Parameter writes spread over the blocks of the fade, and past its
        // end now and then.
        const int spread = round % 4 == 0 ? 8 : 2;
        for (int k = 0; k < 32; ++k)
        {
            const int32_t index = random.Below(kFxNumParameters);
            const float value = k == 7 ? std::numeric_limits<float>::quiet_NaN() : random.Unit();
            const float taken = unit->DoSetParameter(index, value, 0);
            EXPECT_TRUE(taken >= 0.0f && taken <= 1.0f);
            if (k % 4 == 3)
                waitBlocks(spread);
        }
        char text[kFxTextSize];
        unit->getParameterDisplay(random.Below(kFxNumParameters), text);
        EXPECT_NE(CZ7163FxVst::EffectCodeToType(unit->GetEffectType()), -1);
    }
    waitBlocks(64);
    done.store(true);
    audio.join();

    EXPECT_EQ(notFinite.load(), 0);
    EXPECT_GE(g_typeMessages.load(), kRounds);
    effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
}

}  // namespace
}  // namespace trov::z7163
