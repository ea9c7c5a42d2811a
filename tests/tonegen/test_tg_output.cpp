// The output stage: master gain ramp, fade to silence and the soft clipper.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "tonegen/TgEngine.h"

namespace brevilon::tonegen {
namespace {

// Output Gain is a normalized value: here 2/3 gives unity gain, so 0.25 in comes out as 0.25. The
// params test maps 0, 1/3, 2/3 and 1 to 0.25, 0.5, 1 and 2, and kPlus6dB doubles the signal.
constexpr float k0dB = 2.0f / 3.0f;  // Output Gain "0dB"
constexpr float kPlus6dB = 1.0f;     // Output Gain "+6dB"

// Two channel buffers of equal length, each filled with v, used both as constant input and as
// output storage.
struct Stereo
{
    std::vector<float> l, r;
    explicit Stereo(int n, float v = 0.0f) : l(static_cast<size_t>(n), v), r(static_cast<size_t>(n), v) {}
};

// Runs the output stage on a constant input and returns the result.
Stereo Output(CVQ6TG& tg, int frames, float input)
{
    Stereo in(frames, input), out(frames);
    // ProcessOutput takes arrays of per-channel pointers, left at index 0 and right at 1, for both
    // source and destination.
    const float* src[2] = {in.l.data(), in.r.data()};
    float* dst[2] = {out.l.data(), out.r.data()};
    tg.ProcessOutput(src, dst, frames);
    return out;
}

// Returns a heap engine that the caller owns; every test here wraps it in a unique_ptr at once.
CVQ6TG* MakeEngine(float outputGain, float masterVolume)
{
    auto* tg = new CVQ6TG;
    tg->SetGlobalParam(kGlbOutputGain, outputGain);
    tg->SetProgramParam(kPrmMasterVolume, masterVolume);
    return tg;
}

TEST(TgOutput, SoftClipperCurve)
{
    const struct
    {
        // Each listed point matches x - (x - 0.5)^2 between 0.5 and 1.0. For example, 0.75 gives
        // 0.75 - 0.0625 = 0.6875. Below 0.5 the value is unchanged, and from 1.0 up it is held at
        // ±0.75.
        float in, out;
    } cases[] = {{0.0f, 0.0f}, {0.3f, 0.3f}, {0.5f, 0.5f},   {0.75f, 0.6875f}, {1.0f, 0.75f},
                 {2.0f, 0.75f}, {-0.5f, -0.5f}, {-2.0f, -0.75f}, {1e30f, 0.75f}, {-1e30f, -0.75f}};
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(TgSoftClip(c.in), c.out) << c.in;
    // NaN must come out as 0 and infinity as the 0.75 ceiling, so bad input cannot reach the host
    // as a non-finite sample.
    EXPECT_EQ(TgSoftClip(std::numeric_limits<float>::quiet_NaN()), 0.0f);
    EXPECT_EQ(TgSoftClip(std::numeric_limits<float>::infinity()), 0.75f);
    // Continuous with slope 1 at the knee, and monotonic.
    float prev = TgSoftClip(0.0f);
    // 3000 steps of 0.0005 sweep 0 to 1.5, crossing both the knee at 0.5 and the ceiling at 1.0.
    // Each rise may be at most one step, with a small float allowance, so the slope never exceeds
    // 1.
    for (int i = 1; i <= 3000; ++i)
    {
        const float v = TgSoftClip(static_cast<float>(i) * 0.0005f);
        EXPECT_GE(v, prev);
        EXPECT_LE(v - prev, 0.0005f * 1.0001f);
        prev = v;
    }
}

TEST(TgOutput, FirstBlockPlaysAtFullGain)
{
    // The gain starts at its target, with no ramp up from silence, so even sample 0 equals the
    // input.
    std::unique_ptr<CVQ6TG> tg(MakeEngine(k0dB, 1.0f));
    const Stereo out = Output(*tg, 64, 0.25f);
    for (int i = 0; i < 64; ++i)
    {
        ASSERT_EQ(out.l[static_cast<size_t>(i)], 0.25f) << i;
        ASSERT_EQ(out.r[static_cast<size_t>(i)], 0.25f) << i;
    }
}

TEST(TgOutput, PlusSixDecibelsAndTheClipper)
{
    std::unique_ptr<CVQ6TG> tg(MakeEngine(kPlus6dB, 1.0f));
    // 0.25 × 2 = 0.5 is still below the knee, so it passes unclipped.
    EXPECT_EQ(Output(*tg, 16, 0.25f).l[0], 0.5f);
    EXPECT_EQ(Output(*tg, 16, 0.5f).l[15], 0.75f);  // 2 x 0.5 = 1.0 clips to 0.75
    EXPECT_EQ(Output(*tg, 16, -0.5f).r[7], -0.75f);
    // "-12dB" with Master Volume 0.5 (squared: 0.25): 1/16 of the input.
    std::unique_ptr<CVQ6TG> quiet(MakeEngine(0.0f, 0.5f));
    EXPECT_FLOAT_EQ(Output(*quiet, 16, 0.4f).l[3], 0.4f / 16.0f);
}

TEST(TgOutput, FadeMuteReachesExactlyZeroAndUnmutesAtOnce)
{
    std::unique_ptr<CVQ6TG> tg(MakeEngine(k0dB, 1.0f));
    // A priming block at full gain, so the fade starts from 1.
    Output(*tg, 32, 0.4f);
    tg->SetFadeMute(1);
    const int n = 100;
    const Stereo fade = Output(*tg, n, 0.4f);
    EXPECT_EQ(fade.l[n - 1], 0.0f);
    EXPECT_EQ(fade.r[n - 1], 0.0f);
    // The fade is linear over the block, and its first sample is already one step down: 0.4 × 0.99
    // = 0.396.
    EXPECT_NEAR(fade.l[0], 0.4f * (1.0f - 1.0f / n), 1e-6f);
    for (int i = 1; i < n; ++i)  // linear: a constant decrement
        EXPECT_NEAR(fade.l[static_cast<size_t>(i - 1)] - fade.l[static_cast<size_t>(i)], 0.4f / n, 1e-6f) << i;
    // After the fade, later blocks stay exactly zero for as long as mute is on.
    for (int block = 0; block < 3; ++block)
    {
        const Stereo silent = Output(*tg, 50, 0.4f);
        for (float v : silent.l)
            ASSERT_EQ(v, 0.0f);
    }
    tg->SetFadeMute(0);
    // Unmuting restores full gain from the first sample, without a ramp.
    const Stereo back = Output(*tg, 50, 0.4f);
    EXPECT_EQ(back.l[0], 0.4f);
    EXPECT_EQ(back.r[49], 0.4f);
}

TEST(TgOutput, VolumeChangeRampsOverOneBlock)
{
    std::unique_ptr<CVQ6TG> tg(MakeEngine(k0dB, 1.0f));
    Output(*tg, 64, 0.5f);
    tg->SetProgramParam(kPrmMasterVolume, 0.0f);
    const int n = 64;
    const Stereo ramp = Output(*tg, n, 0.5f);
    // Sample i is 0.5 × (1 - (i + 1)/64), so the new gain is reached on the block's last sample; i
    // = 31 gives 0.25.
    for (int i = 0; i < n; ++i)
        EXPECT_NEAR(ramp.l[static_cast<size_t>(i)], 0.5f * (1.0f - (i + 1.0f) / n), 1e-6f) << i;
    EXPECT_EQ(ramp.l[n - 1], 0.0f);
    const Stereo after = Output(*tg, n, 0.5f);
    EXPECT_EQ(after.l[0], 0.0f);
}

// An empty block changes nothing: a pending fade waits for a real block.
TEST(TgOutput, ZeroFramesChangeNothing)
{
    std::unique_ptr<CVQ6TG> tg(MakeEngine(k0dB, 1.0f));
    Output(*tg, 8, 0.3f);
    tg->SetFadeMute(1);
    // Zero or negative frame counts and null buffers must leave the pending fade untouched.
    Output(*tg, 0, 0.3f);
    const float* none[2] = {nullptr, nullptr};
    float* noneOut[2] = {nullptr, nullptr};
    tg->ProcessOutput(none, noneOut, 0);
    tg->ProcessOutput(none, noneOut, -5);
    tg->ProcessOutput(nullptr, nullptr, 16);
    const Stereo fade = Output(*tg, 10, 0.3f);
    // The fade therefore begins only in this 10-frame block: 0.3 × 0.9 = 0.27 on the first sample
    // and 0 on the last.
    EXPECT_GT(fade.l[0], 0.25f);
    EXPECT_EQ(fade.l[9], 0.0f);
}

TEST(TgOutput, InPlaceAndFiniteForHostileInput)
{
    std::unique_ptr<CVQ6TG> tg(MakeEngine(kPlus6dB, 1.0f));
    Stereo buf(6);
    buf.l = {0.1f, -0.2f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), -1e38f,
             0.0f};
    buf.r = buf.l;
    const float* src[2] = {buf.l.data(), buf.r.data()};
    // Source and destination alias, so processing must work in place. Doubling gives 0.2 and -0.4,
    // NaN gives 0, and ±huge values clip to ±0.75.
    float* dst[2] = {buf.l.data(), buf.r.data()};
    tg->ProcessOutput(src, dst, 6);
    const float expected[] = {0.2f, -0.4f, 0.0f, 0.75f, -0.75f, 0.0f};
    for (size_t i = 0; i < 6; ++i)
    {
        EXPECT_FLOAT_EQ(buf.l[i], expected[i]) << i;
        EXPECT_FLOAT_EQ(buf.r[i], expected[i]) << i;
    }
}

TEST(TgOutput, RenderWritesSilenceWithoutVoices)
{
    CVQ6TG tg;
    // Prefilled with 9 so that the test proves Render overwrites every sample.
    Stereo out(128, 9.0f);
    tg.Render(out.l.data(), out.r.data(), 128);
    for (size_t i = 0; i < 128; ++i)
    {
        EXPECT_EQ(out.l[i], 0.0f);
        EXPECT_EQ(out.r[i], 0.0f);
    }
}

}  // namespace
}  // namespace brevilon::tonegen
