// The common frame and parameters of every effect DSP, seen through the
// "No Effect" type, whose effect stage is the identity.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "effects/dsp/fx_registry.h"
#include "effects/types/fx000_no_effect.h"
#include "tests/effects/kit/fx_test_kit.h"
#include "values/param_value.h"

namespace trov::z7163 {
namespace {

using test::Stereo;

// Sample rate for the fixture and most tests; kGlide below is derived from it.
constexpr float kRate = 48000.0f;
// Normalized value of the 0 dB gain step. The gain table has 55 steps (0..54) and 0 dB is step 42,
// so 42/54 = 0.7777778. The same mapping puts 0.5 on step 27, which reads -9 dB.
constexpr float kZeroDb = 0.7777778f;  // the 0 dB step of the gain parameters
// Smoothing time in samples: 0.025 s × 48000 = 1200. Tests settle for 4 × kGlide, which is 100 ms.
constexpr size_t kGlide = 1200;        // 25 ms at 48 kHz

// One "No Effect" DSP prepared at 48 kHz. The 4 passed to the constructor is the event capacity
// that FullEventQueueIsFlushedBeforeTheNextEvent checks.
struct NoFx : ::testing::Test
{
    NoFx() : dsp(nullptr, 4) { test::PrepareDsp(dsp, kRate); }

    // Sets a parameter and lets the smoothers settle.
    void SetAndSettle(int32_t index, float value)
    {
        // Offset 0 makes the change take effect at once rather than at a later sample of the next
        // block.
        dsp.SetParameter(index, value, 0);
        // A step decays to 2^-23 of its size in one glide, so four glides leave every smoother at
        // its target to float precision.
        test::RunSilence(dsp, 4 * kGlide);
    }

    std::string Display(int32_t index, float value)
    {
        // Prefilled so a case can tell an untouched buffer from a display that wrote an empty
        // text.
        char text[kFxTextSize] = "unchanged";
        dsp.GetParameterDisplay(index, text, value);
        return text;
    }

    CFx000Dsp dsp;
};

// Sixteen-byte alignment is what the four-lane constant vectors need.
TEST(FxDspState, BlockIsAlignedAndStartsFromTheDefaults)
{
    FxDspState* state = CreateFxDspState();
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(state) % 16, 0u);
    // The block size is pinned, so any layout change to the state block fails here first.
    EXPECT_EQ(sizeof(FxDspState), 2097664u);
    // Constant vectors: four equal lanes each.
    EXPECT_EQ(state->constants[kFxConstMinusHalf][3], -0.5f);
    // As a float, the abs mask is a NaN, so EXPECT_EQ could not compare it; its bits are compared
    // instead.
    EXPECT_EQ(std::bit_cast<uint32_t>(state->constants[kFxConstAbsMask][2]), 0x7FFFFFFFu);
    EXPECT_EQ(state->constants[kFxConstTwoPow31][0], 2147483648.0f);
    // Effect on, mix 1.0, both gains at their 0 dB step, 48 kHz, 256, 120 BPM.
    const FxDspCommon& c = state->common;
    // Bypass target 0 means the effect is on. SetParameter(0, 0.5) snaps to 1.0, which switches it
    // off.
    EXPECT_EQ(c.smoothTarget[kFxLaneBypass], 0.0f);
    EXPECT_EQ(c.smoothTarget[kFxLaneMix], 1.0f);
    EXPECT_EQ(c.smoothTarget[kFxLaneInGain], kZeroDb);
    EXPECT_EQ(c.sampleRate, 48000.0f);
    EXPECT_EQ(c.blockSize, 256);
    EXPECT_EQ(c.hostTempo, 120.0f);
    EXPECT_EQ(c.slotAmount[3], 0.5f);
    // Scans the whole freshly created block, not just the common words.
    EXPECT_EQ(test::CountSubnormals(*state), 0u);
    FreeFxDspState(state);
}

TEST_F(NoFx, SmoothingTakes25MillisecondsAtEveryRate)
{
    // Expected per-rate coefficients follow coef = 2^(-23 / (0.025 × rate)). At 48 kHz that is
    // 2^(-23/1200) ≈ 0.9868025, so 1200 steps shrink a difference by 2^-23.
    struct Case
    {
        float rate;
        float coefficient;
    } cases[] = {{44100.0f, 0.9856438f}, {48000.0f, 0.9868025f}, {96000.0f, 0.9933794f}};
    for (const auto& c : cases)
    {
        CFx000Dsp d(nullptr, 4);
        test::PrepareDsp(d, c.rate);
        EXPECT_NEAR(d.GetState()->common.smoothCoef[0], c.coefficient, 1e-7f) << c.rate;
        // The lane bank's fourth coefficient must equal the main smoother's coefficient.
        EXPECT_EQ(d.GetState()->common.laneCoef[3], d.GetState()->common.smoothCoef[0]);

        // The input gain glides from silence to 0 dB. A step decays to
        // 2^-23 of its size in 25 ms, so after a quarter of that 2^-5.75
        // of it is left.
        d.SetParameter(2, 0.0f, 0);
        // 100 ms at the new rate lets the input gain reach silence before the upward step.
        test::RunSilence(d, static_cast<size_t>(0.1 * c.rate));
        d.SetParameter(2, kZeroDb, 0);
        // A quarter of the glide: 0.00625 × 48000 = 300 samples. The part of the step still left
        // is 2^(-23/4) = 2^-5.75 ≈ 0.0186.
        const size_t quarter = static_cast<size_t>(0.00625 * c.rate);
        const Stereo out = test::Run(d, Stereo(quarter, 0.5f, 0.5f));
        // With a 0.5 input and a 0 dB target, out/0.5 is the fraction of the step covered, so 1
        // minus it is the fraction left.
        const float left = 1.0f - out.left[quarter - 1] / 0.5f;
        // Allows 2% relative error, which covers rounding of the quarter-length sample count at
        // 44.1 kHz.
        EXPECT_NEAR(left, std::exp2(-5.75f), 0.02f * std::exp2(-5.75f)) << c.rate;
    }
}

TEST_F(NoFx, GainLawAtZeroDecibelsSilenceAndPlusSix)
{
    struct Case
    {
        int32_t index;
        float value;
        float expectedDb;  // NaN: silence
        const char* display;
    } cases[] = {
        {2, kZeroDb, 0.0f, "0.000"},
        {3, kZeroDb, 0.0f, "0.000"},
        {2, 1.0f, 6.0f, "6.000"},
        {3, 1.0f, 6.0f, "6.000"},
        {2, 0.0f, NAN, "  -oo   "},
        {3, 0.0f, NAN, "  -oo   "},
    };
    for (const auto& c : cases)
    {
        // Both gains go back to 0 dB before every case, so only the tested parameter differs from
        // unity.
        SetAndSettle(2, kZeroDb);
        SetAndSettle(3, kZeroDb);
        // These values sit exactly on steps, so the applied value that SetParameter returns equals
        // the input.
        EXPECT_EQ(dsp.SetParameter(c.index, c.value, 0), c.value);
        test::RunSilence(dsp, 4 * kGlide);
        // The channels get different levels and signs so that a swap, a lost sign or a shared gain
        // would show.
        const Stereo out = test::Run(dsp, Stereo(256, 0.25f, -0.125f));
        // NaN in expectedDb marks the silence cases, which are checked against an absolute floor
        // instead of in dB.
        if (std::isnan(c.expectedDb))
        {
            // The smoothers' 0.01 rounding stops a glide a few ulps of 0.01
            // short of its target: what is left is below -140 dB.
            for (size_t i = 0; i < out.size(); ++i)
                ASSERT_TRUE(std::fabs(out.left[i]) < 1e-7f && std::fabs(out.right[i]) < 1e-7f)
                    << "index " << c.index << " sample " << i << ": " << out.left[i];
        }
        else
        {
            // The last sample of a block that follows 100 ms of settling.
            EXPECT_NEAR(test::Db(out.left[255] / 0.25f), c.expectedDb, 1e-3f) << "index " << c.index;
            EXPECT_NEAR(test::Db(out.right[255] / -0.125f), c.expectedDb, 1e-3f) << "index " << c.index;
        }
        EXPECT_EQ(Display(c.index, c.value), c.display);
    }
}

TEST(FxDspGainTable, StepsFollowTheLevelSchedule)
{
    // Silence, then -56..-36 dB in 4 dB steps, -34..-24 in 2, -23..-6 in 1,
    // -5.5..+6 in 0.5.
    std::vector<std::string> expected = {"  -oo   "};
    // The first run gives steps 1..6. With the 2 dB run and the 1 dB run from -23, -6 dB lands on
    // step 30.
    for (int db = -56; db <= -36; db += 4)
        expected.push_back(std::to_string(db) + ".000");
    for (int db = -34; db <= -24; db += 2)
        expected.push_back(std::to_string(db) + ".000");
    for (int db = -23; db <= -6; ++db)
        expected.push_back(std::to_string(db) + ".000");
    // Half-dB steps from -5.5 to +6. With tenths = half × 5, half = -1 gives tenths = -5 and whole
    // = 0, so the text is "-0.500". Half = 0 gives "0.000", which is step 42.
    for (int half = -11; half <= 12; ++half)
    {
        const int tenths = half * 5;
        const int whole = (tenths < 0 ? -tenths : tenths) / 10;
        expected.push_back(std::string(tenths < 0 ? "-" : "") + std::to_string(whole) +
                           (tenths % 10 ? ".500" : ".000"));
    }
    // 1 + 6 + 6 + 18 + 24 = 55 texts, which must match the parameter's step count.
    ASSERT_EQ(expected.size(), static_cast<size_t>(kFxGainSteps));
    CFx000Dsp dsp(nullptr, 4);
    for (int i = 0; i < kFxGainSteps; ++i)
    {
        char text[kFxTextSize];
        // Displays each step through its normalized value, so the step-to-value mapping and the
        // display rounding are tested together.
        dsp.GetParameterDisplay(2, text, StepToNormalized(i, kFxGainSteps, 0));
        EXPECT_EQ(std::string(text), expected[static_cast<size_t>(i)]) << "step " << i;
    }
    // Unity gain at the 0 dB step and exact zero at the silence step; the gain law tests above
    // rely on both ends.
    EXPECT_EQ(FxDspGainTable[42], 1.0f);
    EXPECT_EQ(FxDspGainTable[0], 0.0f);
}

TEST_F(NoFx, BypassPassesTheInputAfterItsFade)
{
    // Whatever the gains and mix, once off the output is the input.
    SetAndSettle(2, 1.0f);
    SetAndSettle(3, 0.3f);
    SetAndSettle(1, 0.3f);
    // Bypass is a switch: 0.5 and above snap to 1.0 (off), and 0.49 snaps to 0.0 (on).
    EXPECT_EQ(dsp.SetParameter(0, 0.5f, 0), 1.0f);  // 0.5 switches off
    const Stereo in = test::Noise(4 * kGlide, 0.4f);
    const Stereo out = test::Run(dsp, in);
    // Over the first 16 samples the fade has barely started, so the processed signal, not the
    // input, must show.
    float early = 0.0f;  // still processed at the start
    for (size_t i = 0; i < 16; ++i)
        early = std::max(early, std::fabs(out.left[i] - in.left[i]));
    EXPECT_GT(early, 0.05f);
    // After one glide (1200 samples) the output must match the input within 1e-6.
    for (size_t i = kGlide; i < in.size(); ++i)
    {
        ASSERT_NEAR(out.left[i], in.left[i], 1e-6f) << i;
        ASSERT_NEAR(out.right[i], in.right[i], 1e-6f) << i;
    }
    EXPECT_EQ(Display(0, 0.5f), "Off");
    EXPECT_EQ(dsp.SetParameter(0, 0.49f, 0), 0.0f);  // and 0.49 back on
    EXPECT_EQ(Display(0, 0.49f), "On");
}

TEST_F(NoFx, ResetGlidesFromTheDryInputToTheProcessedSignal)
{
    SetAndSettle(3, 1.0f);  // +6 dB out
    // After Reset the output starts at the dry input level (0.25) and glides to the set +6 dB, not
    // jumping there.
    dsp.Reset();
    const Stereo out = test::Run(dsp, Stereo(4 * kGlide, 0.25f, 0.25f));
    EXPECT_NEAR(out.left[0], 0.25f, 0.01f);
    EXPECT_NEAR(test::Db(out.left.back() / 0.25f), 6.0f, 1e-3f);
}

TEST_F(NoFx, ParameterEventLandsAtItsSample)
{
    for (int32_t offset : {100, 0, -5})
    {
        SetAndSettle(2, kZeroDb);
        dsp.SetParameter(2, 0.0f, offset);
        const Stereo out = test::Run(dsp, Stereo(256, 0.5f, 0.5f));
        // A negative offset acts like 0: the change lands on the first sample.
        const size_t at = offset > 0 ? static_cast<size_t>(offset) : 0;
        // Before the event sample the output holds the settled 0 dB level.
        for (size_t i = 0; i < at; ++i)
            ASSERT_NEAR(out.left[i], out.left[0], 1e-6f) << "offset " << offset << " sample " << i;
        // At the event sample the output must fall at least 1e-3 below the previous sample, or
        // below the 0.5 input when the event is at sample 0.
        EXPECT_LT(out.left[at], (at ? out.left[at - 1] : 0.5f) - 1e-3f) << "offset " << offset;
    }

    // An event beyond the block is dropped with the unit's ClearEvents.
    SetAndSettle(2, kZeroDb);
    // An offset of 300 never takes effect: the output over all 512 samples stays at its starting
    // level.
    dsp.SetParameter(2, 0.0f, 300);
    const Stereo out = test::Run(dsp, Stereo(512, 0.5f, 0.5f));
    EXPECT_NEAR(out.left[511], out.left[0], 1e-6f);
}

TEST_F(NoFx, FullEventQueueIsFlushedBeforeTheNextEvent)
{
    ASSERT_EQ(dsp.GetEventCapacity(), 4);
    // The reserved words serve as targets whose raw event writes can be seen directly.
    float* words = dsp.GetState()->common.reserved68;
    // The fifth push meets a full queue of four, which flushes all four at once; the fifth then
    // waits for its offset of 50.
    for (int k = 0; k < 5; ++k)
        dsp.PushEvent(10 * (k + 1), &words[k], static_cast<float>(k + 1));
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(words[k], static_cast<float>(k + 1)) << k;  // applied when the fifth arrived
    EXPECT_EQ(words[4], 0.0f);
    EXPECT_EQ(dsp.GetPendingEvents(), 1);
    // A 64-sample block passes offset 50, so the fifth write lands.
    test::RunSilence(dsp, 64);
    EXPECT_EQ(words[4], 5.0f);

    // In audio: two gain changes fill the queue; a third change flushes
    // them, so they act from the first sample instead of from 100 and 120.
    SetAndSettle(2, kZeroDb);
    dsp.SetParameter(2, 0.0f, 100);
    dsp.SetParameter(3, 0.0f, 120);
    dsp.SetParameter(1, 0.5f, 200);
    const Stereo out = test::Run(dsp, Stereo(128, 0.5f, 0.5f));
    // The first sample is already below 0.5, so the queued input-gain change acted at sample 0
    // rather than at 100.
    EXPECT_LT(out.left[0], 0.5f - 1e-3f);
    // Still falling: the flushed change starts a glide, not a jump.
    EXPECT_LT(out.left[1], out.left[0]);
}

TEST_F(NoFx, IntegerAndFourWordEventsWriteWhenDue)
{
    FxDspCommon& c = dsp.GetState()->common;
    const float quad[4] = {0.1f, 0.2f, 0.3f, 0.4f};
    // PushEvent4 writes four consecutive floats, and PushEventInt writes one int, each when its
    // offset is reached.
    dsp.PushEvent4(10, c.laneCoef, quad);
    dsp.PushEventInt(20, &c.blockSize, 512);
    Stereo in(15);
    float* io[2] = {in.left.data(), in.right.data()};
    // A 15-sample block reaches offset 10 but not 20.
    dsp.ProcessReplacing(io, io, 15);
    EXPECT_EQ(c.laneCoef[3], 0.4f);
    EXPECT_EQ(c.blockSize, 256);
    // The next 15-sample block again counts from 0, so offset 20 is still not reached.
    dsp.ProcessReplacing(io, io, 15);  // offsets count from each block's start
    EXPECT_EQ(c.blockSize, 256);
    Stereo longer(32);
    float* io2[2] = {longer.left.data(), longer.right.data()};
    // A 32-sample block reaches offset 20 and the int lands.
    dsp.ProcessReplacing(io2, io2, 32);
    EXPECT_EQ(c.blockSize, 512);
    // Offset 0 writes immediately, with no block run.
    dsp.PushEventInt(0, &c.blockSize, 128);  // offset 0: at once
    EXPECT_EQ(c.blockSize, 128);
}

TEST_F(NoFx, InputFlushAndDenormalRoundings)
{
    float left[4] = {1e-10f, 1e-9f, -1e-10f, std::numeric_limits<float>::quiet_NaN()};
    float right[4] = {std::numeric_limits<float>::infinity(), -1e-9f, 0.0f, 1e-30f};
    float outL[4], outR[4];
    float* in[2] = {left, right};
    float* out[2] = {outL, outR};
    // Inputs are flushed in place: the input arrays themselves are checked after this call.
    dsp.ProcessReplacing(in, out, 4);
    // 1e-10 is flushed and 1e-9 kept, so the threshold lies between them. NaN, infinity and 1e-30
    // all become 0.
    const float flushedL[4] = {0.0f, 1e-9f, 0.0f, 0.0f};
    const float flushedR[4] = {0.0f, -1e-9f, 0.0f, 0.0f};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(left[i], flushedL[i]) << i;
        EXPECT_EQ(right[i], flushedR[i]) << i;
        EXPECT_TRUE(std::isfinite(outL[i]) && std::isfinite(outR[i])) << i;
    }

    // Loud noise, then a long silent tail: nothing subnormal is left in the
    // state block, and the tail is exact silence.
    test::Run(dsp, test::Noise(24000, 1.0f));
    const Stereo tail = test::Run(dsp, Stereo(96000));
    EXPECT_EQ(tail.left.back(), 0.0f);
    EXPECT_EQ(tail.right.back(), 0.0f);
    EXPECT_EQ(test::CountSubnormals(*dsp.GetState()), 0u);

    // A tail that decays through the subnormal range on the input side.
    Stereo decay(48000);
    // The input falls as 0.5 × 0.99^i. It enters the float subnormal range (below about 1.18e-38)
    // after roughly 8600 samples, well inside the 48000.
    float v = 0.5f;
    for (size_t i = 0; i < decay.size(); ++i, v *= 0.99f)
        decay.left[i] = decay.right[i] = v;
    const Stereo out2 = test::Run(dsp, decay);
    for (size_t i = 0; i < out2.size(); ++i)
        ASSERT_NE(std::fpclassify(out2.left[i]), FP_SUBNORMAL) << i;
    EXPECT_EQ(test::CountSubnormals(*dsp.GetState()), 0u);
}

TEST_F(NoFx, ProcessAddsWhereProcessReplacingStores)
{
    CFx000Dsp other(nullptr, 4);
    test::PrepareDsp(other, kRate);
    for (auto* d : {&dsp, &other})
    {
        // Both DSPs get the same input gain and mix, so their outputs differ only by store versus
        // add.
        d->SetParameter(2, 0.9f, 0);
        d->SetParameter(1, 0.4f, 0);
    }
    Stereo in = test::Noise(512, 0.8f, 7);
    Stereo stored(512);
    Stereo added = test::Noise(512, 0.3f, 9);
    const Stereo before = added;
    // A separate input copy is needed because processing flushes its inputs in place, as shown
    // above.
    Stereo in2 = in;
    float* inputs[2] = {in.left.data(), in.right.data()};
    float* inputs2[2] = {in2.left.data(), in2.right.data()};
    float* storedOut[2] = {stored.left.data(), stored.right.data()};
    float* addedOut[2] = {added.left.data(), added.right.data()};
    dsp.ProcessReplacing(inputs, storedOut, 512);
    other.Process(inputs2, addedOut, 512);
    for (size_t i = 0; i < 512; ++i)
    {
        // Exact equality: Process must add its output onto the existing buffer with a single float
        // addition per sample.
        ASSERT_EQ(added.left[i], before.left[i] + stored.left[i]) << i;
        ASSERT_EQ(added.right[i], before.right[i] + stored.right[i]) << i;
    }

    // In place gives what separate buffers give.
    CFx000Dsp third(nullptr, 4);
    test::PrepareDsp(third, kRate);
    third.SetParameter(2, 0.9f, 0);
    third.SetParameter(1, 0.4f, 0);
    // The same seed gives the same noise as the input above, so the in-place run sees identical
    // data.
    Stereo buf = test::Noise(512, 0.8f, 7);
    float* io[2] = {buf.left.data(), buf.right.data()};
    third.ProcessReplacing(io, io, 512);
    // Only the left channel is compared.
    EXPECT_EQ(std::memcmp(buf.left.data(), stored.left.data(), 512 * sizeof(float)), 0);
}

TEST_F(NoFx, KinetraMovesTheEffectiveMix)
{
    struct Case
    {
        // The effective mix is dryWet + (2·amount − 1)(2·value − 1), clamped to 0..1, when a
        // source is set. For example, 0.6 + 0.5 × (−0.5) = 0.35.
        float dryWet, source, amount, value, mix;
    } cases[] = {
        {0.6f, 1.0f, 1.0f, 0.0f, 0.0f},    // 0.6 - 1 clamped
        {0.6f, 0.0f, 1.0f, 0.0f, 0.6f},    // source off: no modulation
        {0.6f, 0.5f, 1.0f, 1.0f, 1.0f},    // 0.6 + 1 clamped
        {0.6f, 0.5f, 0.75f, 0.25f, 0.35f}, // half the amount, value -0.5
        {0.6f, 0.5f, 0.0f, 1.0f, 0.0f},    // amount 0 inverts: 0.6 - 1
    };
    for (const auto& c : cases)
    {
        dsp.SetParameter(4, c.source, 0);
        dsp.SetParameter(5, c.amount, 0);
        dsp.SetParameter(6, c.value, 0);
        // Dry/wet is set last, and the mix target read after it reflects all four values.
        dsp.SetParameter(1, c.dryWet, 0);
        EXPECT_NEAR(dsp.GetState()->common.smoothTarget[kFxLaneMix], c.mix, 1e-6f)
            << c.source << " " << c.amount << " " << c.value;
    }
}

TEST_F(NoFx, SourcesAreSteppedAndNamed)
{
    struct Case
    {
        int32_t index;
        float value;
        float returned;
        const char* name;
    } cases[] = {
        {4, 1.0f, 1.0f, "CC4"},
        {4, 0.5f, 0.5f, "Velocity"},
        {4, 0.0f, 0.0f, "Off"},
        {4, 1.0f / 13.0f, 0.0f, "Off"},  // below the first step: what is applied is shown
        {16, 1.0f / 12.0f, 1.0f / 12.0f, "Gate 1"},
        {20, 0.7f, 9.0f / 12.0f, "CC1"},
        {28, 2.0f / 12.0f, 2.0f / 12.0f, "Gate 1 + Damper"},
    };
    for (const auto& c : cases)
    {
        // The returned value and the read-back value are both the stepped value, not the requested
        // one.
        EXPECT_FLOAT_EQ(dsp.SetParameter(c.index, c.value, 0), c.returned) << c.index << " " << c.value;
        EXPECT_FLOAT_EQ(dsp.GetParameter(c.index), c.returned) << c.index;
        EXPECT_EQ(Display(c.index, c.value), c.name) << c.index << " " << c.value;
    }
    // A slot's modulation follows its value only while a source is set.
    dsp.SetParameter(24, 0.5f, 0);
    dsp.SetParameter(26, 0.75f, 0);
    EXPECT_EQ(dsp.GetState()->common.slotModulation[2], 0.5f);
    EXPECT_EQ(Display(26, 0.75f), "+  0.5");
    dsp.SetParameter(24, 0.0f, 0);
    EXPECT_EQ(dsp.GetState()->common.slotModulation[2], 0.0f);
    EXPECT_EQ(Display(25, 1.0f), "+100.0");
}

// A type with the shaped dry/wet law: the dry gain in lane 1 of the second
// bank, the wet gain in the mix smoother; its effect inverts the signal so
// that the two can be told apart.
class ShapedLawDsp : public CZ7163FxDsp
{
public:
    // Base constructed as in the fixture, with capacity 4. The rule picks how lane 1 advances.
    explicit ShapedLawDsp(FxLaneRule rule) : CZ7163FxDsp(nullptr, 4), m_rule(rule) {}
    void Process(float** in, float** out, int32_t n) override
    {
        // RunFrame<true> is the adding path and <false> the storing path, matching the
        // Process/ProcessReplacing contract tested above.
        RunFrame<true>(in, out, n, [this](FxFrame& f) { Stage(f); });
    }
    void ProcessReplacing(float** in, float** out, int32_t n) override
    {
        RunFrame<false>(in, out, n, [this](FxFrame& f) { Stage(f); });
    }
    // Routes dry/wet changes to the shaped law, with the dry gain in lane 1 under this rule.
    void UpdateDryWet(int32_t offset) override { UpdateDryWetShaped(offset, 1, m_rule); }

private:
    void Stage(FxFrame& f)
    {
        // Inverted wet signal: the output becomes dry·x − wet·x, so the two gains can be recovered
        // separately.
        f.wL = -f.cL;
        f.wR = -f.cR;
        // Dry gain advances one step per frame through lane 1.
        f.dry = AdvanceLane(1, m_rule);
    }
    FxLaneRule m_rule;
};

TEST(FxDspShapedLaw, DryAndWetGainsFollowTheMix)
{
    struct Case
    {
        float mix, wet, dry;
    } cases[] = {
        {0.0f, 0.0f, 1.0f}, {0.25f, 0.375f, 0.875f}, {0.5f, 0.75f, 0.75f}, {0.75f, 0.875f, 0.375f}, {1.0f, 1.0f, 0.0f},
    };
    // Both lane rules must settle to the same gains.
    for (FxLaneRule rule : {FxLaneRule::Offset, FxLaneRule::Rounded})
        for (const auto& c : cases)
        {
            ShapedLawDsp dsp(rule);
            test::PrepareDsp(dsp, kRate);
            dsp.SetParameter(1, c.mix, 0);
            test::RunSilence(dsp, 4 * kGlide);
            const Stereo out = test::Run(dsp, Stereo(64, 0.5f, 0.5f));
            EXPECT_NEAR(out.left.back(), 0.5f * (c.dry - c.wet), 1e-5f) << c.mix;
            EXPECT_NEAR(dsp.GetState()->common.laneValue[1], c.dry, 1e-5f) << c.mix;
            EXPECT_NEAR(dsp.GetState()->common.smoothValue[kFxLaneMix], c.wet, 1e-5f) << c.mix;
        }
}

TEST_F(NoFx, PeaksHoldUntilReadAndReleased)
{
    // After this block, input peak 0 and output peak 1 are read; input 1 and output 0 are not.
    test::Run(dsp, Stereo(256, 0.5f, -0.25f));
    EXPECT_NEAR(dsp.GetInputPeak(0), 0.5f, 1e-5f);
    EXPECT_NEAR(dsp.GetOutputPeak(1), 0.25f, 1e-5f);
    // Read ones are released at the start of the next block; unread ones hold.
    test::Run(dsp, Stereo(256, 0.1f, -0.1f));
    EXPECT_NEAR(dsp.GetInputPeak(0), 0.1f, 1e-5f);
    // Unread since the first block, input peak 1 still holds |−0.25|, and output peak 0 still
    // holds 0.5.
    EXPECT_NEAR(dsp.GetInputPeak(1), 0.25f, 1e-5f);
    EXPECT_NEAR(dsp.GetOutputPeak(0), 0.5f, 1e-5f);
    EXPECT_NEAR(dsp.GetOutputPeak(1), 0.1f, 1e-5f);

    const FxDspCommon before = dsp.GetState()->common;
    // Out-of-range channels read 0 and, per the memcmp, leave the common state untouched.
    EXPECT_EQ(dsp.GetInputPeak(2), 0.0f);
    EXPECT_EQ(dsp.GetOutputPeak(-1), 0.0f);
    EXPECT_EQ(std::memcmp(&before, &dsp.GetState()->common, sizeof(before)), 0);

    dsp.ResetPeaks();
    EXPECT_EQ(dsp.GetInputPeak(0), 0.0f);
    EXPECT_EQ(dsp.GetOutputPeak(1), 0.0f);
}

TEST_F(NoFx, CommonParameterTexts)
{
    struct Case
    {
        int32_t index;
        const char* name;
        const char* label;
        float value;
        const char* display;
    } cases[] = {
        {0, "Effect ON/OFF", "", 0.0f, "On"},
        {1, "Dry/Wet", "", 0.25f, "075:025"},
        {1, "Dry/Wet", "", 1.0f, "000:100"},
        {2, "Input Gain", "dB", 0.5f, "-9.000"},
        {3, "Output Gain", "dB", kZeroDb, "0.000"},
        {4, "", "", 0.5f, "Velocity"},        // unnamed in "No Effect"
        {5, "", "", 0.75f, "+ 50.0"},
        {6, "", "", 0.75f, "   0.0"},          // source off: no modulation
        {7, "", "", 0.3f, ""},
        {15, "Effect Type", "", 0.3f, ""},
        {17, "Kinetra0:Amount", "", 0.0f, "-100.0"},
        {18, "Kinetra0:Value", "", 0.3f, "   0.0"},
        {19, "", "", 0.3f, ""},
        {30, "Kinetra3:Value", "", 0.5f, "   0.0"},
        {31, "", "", 0.5f, ""},
        {32, "", "", 0.5f, ""},
        {-1, "", "", 0.5f, ""},
    };
    for (const auto& c : cases)
    {
        char name[kFxTextSize] = "x";
        char label[kFxTextSize] = "x";
        dsp.GetParameterName(c.index, name);
        dsp.GetParameterLabel(c.index, label);
        EXPECT_STREQ(name, c.name) << c.index;
        EXPECT_STREQ(label, c.label) << c.index;
        EXPECT_EQ(Display(c.index, c.value), c.display) << c.index;
    }
    // The base names the dry/wet modulation; "No Effect" does not.
    CFx000Dsp* noFx = &dsp;
    char name[kFxTextSize];
    // The qualified call skips the type's override and reaches the base's name.
    noFx->CZ7163FxDsp::GetParameterName(4, name);
    EXPECT_STREQ(name, "Kinetra:Dry/Wet Src");
    // A null text is left alone.
    dsp.GetParameterName(0, nullptr);
    dsp.GetParameterLabel(2, nullptr);
    dsp.GetParameterDisplay(2, nullptr, 0.5f);
}

TEST_F(NoFx, ParameterValuesAreSanitisedAndReadBack)
{
    // NaN becomes 0 and out-of-range values are clamped to 0..1, and the clamped value is what
    // SetParameter returns.
    EXPECT_EQ(dsp.SetParameter(1, std::numeric_limits<float>::quiet_NaN(), 0), 0.0f);
    EXPECT_EQ(dsp.SetParameter(1, 1.5f, 0), 1.0f);
    EXPECT_EQ(dsp.SetParameter(5, -2.0f, 0), 0.0f);
    EXPECT_EQ(dsp.GetParameter(5), 0.0f);
    EXPECT_EQ(dsp.SetParameter(2, 0.3f, 0), 0.3f);
    EXPECT_EQ(dsp.GetParameter(2), 0.3f);
    // Indices outside the common range change nothing.
    const FxDspCommon before = dsp.GetState()->common;
    // Indices outside the common parameters, and 15 (Effect Type), are echoed back but stored
    // nowhere.
    EXPECT_EQ(dsp.SetParameter(-1, 0.7f, 0), 0.7f);
    EXPECT_EQ(dsp.SetParameter(40, 0.7f, 0), 0.7f);
    EXPECT_EQ(dsp.SetParameter(15, 0.7f, 0), 0.7f);
    EXPECT_EQ(std::memcmp(&before, &dsp.GetState()->common, sizeof(before)), 0);
    EXPECT_EQ(dsp.GetParameter(40), 0.0f);

    // Defaults: effect on, fully wet, 0 dB, sources off, amounts and
    // values in the middle.
    const float defaults[kFxNumCommonParameters] = {
        0.0f, 1.0f, kZeroDb, kZeroDb, 0.0f, 0.5f, 0.5f, 0.0f, 0.0f, 0.0f, 0.0f,
        0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.5f, 0.5f, 0.0f, 0.0f, 0.5f,
        0.5f, 0.0f, 0.0f, 0.5f, 0.5f, 0.0f, 0.0f, 0.5f, 0.5f, 0.0f,
    };
    for (int32_t i = 0; i < kFxNumCommonParameters; ++i)
        EXPECT_EQ(dsp.GetDefaultParameter(i), defaults[i]) << i;
    // A default past the common range reads 0.
    EXPECT_EQ(dsp.GetDefaultParameter(kFxNumCommonParameters), 0.0f);
}

TEST_F(NoFx, BadSampleRatesAndTemposAreIgnored)
{
    const float c = dsp.GetState()->common.smoothCoef[0];
    // Zero, negative, NaN and infinite rates and tempos are ignored outright rather than clamped.
    for (float bad : {0.0f, -44100.0f, std::numeric_limits<float>::quiet_NaN(),
                      std::numeric_limits<float>::infinity()})
    {
        dsp.SetSampleRate(bad);
        dsp.SetTempo(bad, 0);
    }
    EXPECT_EQ(dsp.GetState()->common.sampleRate, kRate);
    EXPECT_EQ(dsp.GetState()->common.smoothCoef[0], c);
    EXPECT_EQ(dsp.GetState()->common.hostTempo, 120.0f);
    dsp.SetTempo(1000.0f, 0);
    // A valid tempo is clamped to 20..400 BPM.
    EXPECT_EQ(dsp.GetState()->common.hostTempo, 400.0f);
    dsp.SetTempo(5.0f, 0);
    EXPECT_EQ(dsp.GetState()->common.hostTempo, 20.0f);
    dsp.SetSampleRate(1000.0f);
    // A low but valid rate is raised to the 8000 Hz floor.
    EXPECT_EQ(dsp.GetState()->common.sampleRate, 8000.0f);
    dsp.SetBlockSize(512);
    EXPECT_EQ(dsp.GetState()->common.blockSize, 512);
}

TEST_F(NoFx, BindStateMovesToAnotherBlockAndDropsPendingEvents)
{
    FxDspState* other = CreateFxDspState();
    ASSERT_NE(other, nullptr);
    // Marked so the test can see that binding overwrites the new block with the defaults.
    other->common.dryWet = 0.9f;
    FxDspState* first = dsp.GetState();
    // Queued at offset 50 against the first block; binding must drop it, not apply it later to the
    // old block.
    dsp.SetParameter(2, 0.0f, 50);  // pending, points into the first block
    const float pendingTarget = first->common.smoothTarget[kFxLaneInGain];
    dsp.BindState(other);
    EXPECT_EQ(dsp.GetState(), other);
    EXPECT_EQ(dsp.GetPendingEvents(), 0);
    EXPECT_EQ(other->common.dryWet, FxDspDefaultWords.dryWet);
    EXPECT_EQ(dsp.GetParameter(2), kZeroDb);
    test::PrepareDsp(dsp, kRate);
    // The first block's input-gain target still holds its value from before binding, so the
    // dropped event never wrote into it.
    EXPECT_EQ(first->common.smoothTarget[kFxLaneInGain], pendingTarget);  // the old block is left alone
    EXPECT_EQ(test::CountSubnormals(*other), 0u);
    // A null block is refused, and the DSP keeps its current one.
    dsp.BindState(nullptr);  // ignored
    EXPECT_EQ(dsp.GetState(), other);
    // Rebinding the first block before freeing the other leaves the fixture's DSP pointing at live
    // memory.
    dsp.BindState(first);
    FreeFxDspState(other);
}

TEST_F(NoFx, ParameterWritesFromAnotherThreadLandBetweenSamples)
{
    // The editor's thread sets parameters (offset 0) and reads the meters
    // while blocks run; the audio stays bounded and finite throughout.
    std::atomic<bool> stop{false};
    std::thread gui([this, &stop] {
        uint32_t n = 0;
        while (!stop.load(std::memory_order_relaxed))
        {
            // Sweeps 0..1 in 0.01 steps over 101 values, so every parameter keeps changing.
            const float v = static_cast<float>(n++ % 101) / 100.0f;
            dsp.SetParameter(1, v, 0);
            dsp.SetParameter(2, v, 0);
            dsp.SetParameter(3, 1.0f - v, 0);
            // Bypass flips off for a tenth of the sweep, exercising the fade from both sides.
            dsp.SetParameter(0, v < 0.1f ? 1.0f : 0.0f, 0);
            dsp.SetParameter(4, v, 0);
            dsp.SetParameter(6, 1.0f - v, 0);
            dsp.GetInputPeak(n & 1);
            dsp.GetOutputPeak(n & 1);
        }
    });
    for (int block = 0; block < 400; ++block)
    {
        const Stereo out = test::Run(dsp, test::Noise(256, 1.0f, static_cast<uint32_t>(block + 1)));
        for (size_t i = 0; i < out.size(); ++i)
            ASSERT_TRUE(std::fabs(out.left[i]) <= 1.0f && std::fabs(out.right[i]) <= 1.0f) << block << " " << i;
    }
    stop = true;
    gui.join();
}

TEST(FxDspRegistry, NoEffectIsRegisteredUnderItsCode)
{
    std::unique_ptr<CZ7163FxDsp> dsp(CreateFxDsp(FxTypeCode("nofx"), nullptr, 4));
    ASSERT_NE(dsp, nullptr);
    EXPECT_NE(dynamic_cast<CFx000Dsp*>(dsp.get()), nullptr);
    EXPECT_TRUE(dsp->IsReady());
    EXPECT_EQ(FxTypeCode("nofx"), 0x6E6F6678);
    // An unregistered code yields nullptr rather than a fallback type.
    EXPECT_EQ(CreateFxDsp(FxTypeCode("????"), nullptr, 4), nullptr);
    // Registering a code that is already taken fails.
    EXPECT_FALSE(RegisterFxDsp(FxTypeCode("nofx"), &MakeFxDsp<CFx000Dsp>));  // taken
    EXPECT_GE(GetRegisteredFxDspCount(), 1);
    EXPECT_EQ(dsp->ReservedB(), 6);
    EXPECT_FALSE(dsp->StringToParameter(1, "0.5"));
}

}  // namespace
}  // namespace trov::z7163
