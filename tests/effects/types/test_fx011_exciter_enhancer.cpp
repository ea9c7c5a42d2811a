// "Exciter/Enhancer", measured: the latency of the emphatic delay, the gain
// of the exciter over frequency (largest at the emphasis frequency), the
// enhancer's cross-channel echo, the shelves, Kinetra, and the texts.
#include <cmath>
#include <numbers>
#include <string>

#include "effects/types/fx011_exciter_enhancer.h"
#include "tests/effects/kit/fx_type_test.h"
#include "values/param_value.h"

namespace trov::z7163 {
namespace {

constexpr int32_t kBlend = CFx011Dsp::kBlend;
constexpr int32_t kEmphatic = CFx011Dsp::kEmphatic;
constexpr int32_t kDelayL = CFx011Dsp::kDelayL;
constexpr int32_t kDelayR = CFx011Dsp::kDelayR;
constexpr int32_t kDepth = CFx011Dsp::kDepth;

// Emphatic delay in samples: point / 10 + 1 at 48 kHz, the same time at
// other rates.
double DelayOf(float point, float rate)
{
    return (point / 10.0 + 1.0) * rate / 48000.0;
}

// The exciter adds -2 blend times the second difference over D samples:
// x = v - 2b(e - 2v + w), |H| = |1 + 4b(1 - cos(w D))|.
double ExciterDb(double blend, double delay, double freq, double rate)
{
    const double w = 2.0 * std::numbers::pi * freq / rate;
    return test::Db(std::abs(1.0 + 4.0 * blend * (1.0 - std::cos(w * delay))));
}

TEST(Fx011Exciter, ImpulseLandsOneSamplePlusTheEmphaticDelayLater)
{
    const struct
    {
        float point, rate;
        size_t latency;
    } cases[] = {
        {20.0f, 48000.0f, 4}, {0.0f, 48000.0f, 2},  {70.0f, 48000.0f, 9},
        {20.0f, 96000.0f, 7}, {70.0f, 192000.0f, 33}, {0.0f, 44100.0f, 2},  // 0.92 samples rounds to 1
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "point " << c.point << " at " << c.rate);
        FxRig rig("ex1 ", c.rate);
        ASSERT_TRUE(rig.Ok());
        rig.SetReal(kBlend, 0.0f, -100.0f, 100.0f);
        rig.SetReal(kEmphatic, c.point, 0.0f, 70.0f);
        rig.Settle(0.2);
        const Stereo r = rig.ImpulseResponse(256, 0.5f, Side::Both);
        EXPECT_EQ(test::Onset(r.left, 0.5), c.latency);
        EXPECT_EQ(test::Onset(r.right, 0.5), c.latency);
        // A pure delay: the whole impulse arrives, interpolated across at
        // most two samples.
        double sum = 0.0;
        for (float v : r.left)
            sum += v;
        EXPECT_NEAR(sum, 0.5, 1e-5);
        // Nothing before (the fully wet mix leaks the dry signal at -110 dB).
        EXPECT_GE(test::Onset(r.left, 1e-4) + 1, c.latency);
    }
}

TEST(Fx011Exciter, GainPeaksAtTheEmphasisFrequency)
{
    const struct
    {
        float blend, point, rate;
    } cases[] = {
        {100.0f, 20.0f, 48000.0f}, {50.0f, 20.0f, 48000.0f}, {100.0f, 70.0f, 96000.0f},
        {-10.0f, 20.0f, 48000.0f}, {30.0f, 40.0f, 48000.0f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "blend " << c.blend << ", point " << c.point << " at " << c.rate);
        FxRig rig("ex1 ", c.rate);
        ASSERT_TRUE(rig.Ok());
        rig.SetReal(kBlend, c.blend, -100.0f, 100.0f);
        rig.SetReal(kEmphatic, c.point, 0.0f, 70.0f);
        const double delay = DelayOf(c.point, c.rate);
        const double emphasis = c.rate / (2.0 * delay);  // the second difference is largest here
        const double b = c.blend / 100.0;
        test::ToneOptions o;
        o.amplitude = 0.05f;
        for (double freq : {emphasis, emphasis / 2.0, 100.0})
        {
            if (freq >= c.rate / 2.0)
                continue;
            EXPECT_NEAR(rig.GainDb(freq, o).left, ExciterDb(b, delay, freq, c.rate), 0.02) << freq << " Hz";
        }
        if (emphasis < c.rate / 2.0)
        {
            EXPECT_NEAR(ExciterDb(b, delay, emphasis, c.rate), test::Db(std::abs(1.0 + 8.0 * b)), 1e-9);
        }
    }
}

TEST(Fx011Exciter, EnhancerSubtractsTheOtherChannelLater)
{
    FxRig rig("ex1 ", 48000.0f);
    ASSERT_TRUE(rig.Ok());
    rig.SetReal(kBlend, 0.0f, -100.0f, 100.0f);
    rig.Set(kDepth, 1.0f);  // 100
    rig.Set(kDelayR, 1.0f);  // 140: 50 ms
    rig.Settle(0.2);
    // The defaults: 8.2 ms is 393 samples; the impulse itself comes 1 + 3 late.
    Stereo r = rig.ImpulseResponse(4096, 0.5f, Side::Right);
    EXPECT_EQ(test::PeakIndex(r.right), 4u);
    EXPECT_EQ(test::PeakIndex(r.left), 397u);
    EXPECT_NEAR(r.left[397], -0.5f, 1e-5f);
    r = rig.ImpulseResponse(4096, 0.5f, Side::Left);
    EXPECT_EQ(test::PeakIndex(r.right), 2404u);
    EXPECT_NEAR(r.right[2404], -0.5f, 1e-5f);

    // A new rate keeps the delays' time: 8.2 ms at 96 kHz is 787 samples.
    rig.SetRate(96000.0f);
    rig.Settle(0.2);
    r = rig.ImpulseResponse(4096, 0.5f, Side::Right);
    EXPECT_EQ(test::PeakIndex(r.left), 787u + 1u + 6u);
}

TEST(Fx011Exciter, ShelvesAndTrimSetTheEnds)
{
    FxRig rig("ex1 ", 48000.0f);
    ASSERT_TRUE(rig.Ok());
    // Without blend the exciter passes every frequency unchanged.
    rig.SetReal(kBlend, 0.0f, -100.0f, 100.0f);
    rig.SetReal(CFx011Dsp::kLowGain, 12.0f, -15.0f, 15.0f);
    rig.SetReal(CFx011Dsp::kHighGain, -15.0f, -15.0f, 15.0f);
    rig.SetReal(CFx011Dsp::kTrim, -6.0f, -24.0f, 0.0f);
    EXPECT_NEAR(rig.GainDb(0.0).left, 6.0, 0.01);
    EXPECT_NEAR(rig.GainDb(24000.0).right, -21.0, 0.01);
    // The corners: half the boost (in power) at 500 Hz, half the cut at 1500 Hz.
    rig.SetReal(CFx011Dsp::kHighGain, 0.0f, -15.0f, 15.0f);
    rig.SetReal(CFx011Dsp::kTrim, 0.0f, -24.0f, 0.0f);
    EXPECT_NEAR(rig.GainDb(500.0).left, 10.0 * std::log10((1.0 + std::pow(10.0, 1.2)) / 2.0), 0.02);
}

TEST(Fx011Exciter, KinetraMovesBlendAndEmphaticPointWithinTheirRanges)
{
    FxRig rig("ex1 ", 48000.0f);
    ASSERT_TRUE(rig.Ok());
    rig.SetReal(kBlend, 100.0f, -100.0f, 100.0f);
    const float cc1 = StepToNormalized(9, kFxNumSources, 0);
    test::ToneOptions small;
    small.amplitude = 0.05f;  // nine times that stays clear of the clamp
    // Slot 0 at -1 with an amount of -100: 1 + 1 is held at 1.
    rig.SetKinetra(0, cc1, 0.0f, 0.0f);
    EXPECT_NEAR(rig.GainDb(8000.0, small).left, test::Db(9.0), 0.02);
    // Amount +100 at -1 takes the blend to 0.
    rig.Set(17, 1.0f);
    EXPECT_NEAR(rig.GainDb(8000.0, small).left, 0.0, 0.02);

    // Slot 1: point 20 moved by +70 is held at 8 samples.
    rig.Set(16, 0.0f);
    rig.SetReal(kBlend, 0.0f, -100.0f, 100.0f);
    rig.SetKinetra(1, cc1, 1.0f, 1.0f);
    rig.Settle(0.2);
    EXPECT_EQ(rig.Latency(), 9u);
}

TEST(Fx011Exciter, ParameterTexts)
{
    FxRig rig("ex1 ", 48000.0f);
    ASSERT_TRUE(rig.Ok());
    CZ7163FxDsp& dsp = rig.Dsp();
    EXPECT_EQ(test::DefaultDisplayOf(dsp, kDelayL), "8.200");
    EXPECT_EQ(test::DefaultDisplayOf(dsp, kDelayR), "10.00");
    EXPECT_EQ(test::DisplayOf(dsp, kDelayR, 1.0f), "50.00");
    EXPECT_EQ(test::DefaultDisplayOf(dsp, kBlend), "+ 50.0");
    EXPECT_EQ(test::DefaultDisplayOf(dsp, kEmphatic), "20.00");
    EXPECT_EQ(test::DisplayOf(dsp, kDepth, 1.0f), "100.0");
    EXPECT_EQ(test::DisplayOf(dsp, CFx011Dsp::kLowGain, 0.0f), "-15.00");
    EXPECT_EQ(test::DisplayOf(dsp, 21, 1.0f), "70.000");
    EXPECT_EQ(test::DisplayOf(dsp, 25, 0.0f), "-100.000");
    EXPECT_EQ(test::NameOf(dsp, 18), "Kinetra:Exciter Blend");
    EXPECT_EQ(test::NameOf(dsp, 22), "Kinetra:Emphatic Point");
    EXPECT_EQ(test::NameOf(dsp, 26), "Kinetra:Enhancer Depth");
    EXPECT_EQ(test::NameOf(dsp, 30), "Kinetra3:Value");
    EXPECT_EQ(test::NameOf(dsp, CFx011Dsp::kTrim), "EQ Trim");
    EXPECT_EQ(test::NameOf(dsp, 40), "");
    EXPECT_EQ(test::LabelOf(dsp, kDelayL), "ms");
    EXPECT_EQ(test::LabelOf(dsp, 17), "");
}

}  // namespace
}  // namespace trov::z7163
