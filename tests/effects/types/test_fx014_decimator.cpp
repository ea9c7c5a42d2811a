// "Decimator", measured: how long a sample is held and how many are taken a
// second, the bit depth of what is held, full scale, the LFO sweep, the
// shaped mix and the output level, Kinetra on the sampling rate, and texts.
#include <cmath>
#include <set>
#include <string>

#include "effects/types/fx014_decimator.h"
#include "tests/effects/kit/fx_type_test.h"
#include "values/param_value.h"

namespace trov::z7163 {
namespace {

constexpr int32_t kPreFilter = CFx014Dsp::kPreFilter;
constexpr int32_t kSampling = CFx014Dsp::kSampling;
constexpr int32_t kDamp = CFx014Dsp::kDamp;
constexpr int32_t kResolution = CFx014Dsp::kResolution;

// Nothing but the sample and hold and the bit cut: the pre-filter off, High
// Damp through, no LFO.
void Plain(FxRig& rig, float samplingHz, int32_t bits = 24)
{
    rig.Set(kPreFilter, 0.0f);
    rig.Set(kDamp, 1.0f);
    rig.SetReal(kSampling, samplingHz, 1000.0f, 48000.0f);
    rig.SetReal(kResolution, static_cast<float>(bits), 4.0f, 24.0f);
    rig.Settle(0.1);
}

// The level and mix smoothers settle a little short of 1 (up to 2^-24 / (1 -
// c), 4e-5 at 192 kHz); values compared with the input allow for it.

// Samples at which the output takes a new value. While a value is held the
// output may still move by an ulp or so: the filters round every sample.
std::vector<size_t> Changes(const std::vector<float>& out)
{
    std::vector<size_t> at;
    for (size_t i = 1; i < out.size(); ++i)
        if (std::abs(out[i] - out[i - 1]) > 1e-6f)
            at.push_back(i);
    return at;
}

TEST(Fx014Decimator, HoldsEachSampleForTheClockPeriod)
{
    const struct
    {
        float rate, samplingHz;
        size_t hold;
    } cases[] = {
        {48000.0f, 12000.0f, 4}, {96000.0f, 12000.0f, 8}, {48000.0f, 48000.0f, 1},
        {192000.0f, 48000.0f, 4}, {8000.0f, 12000.0f, 1},  // never faster than the sample rate
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.samplingHz << " Hz at " << c.rate);
        FxRig rig("dm1 ", c.rate);
        ASSERT_TRUE(rig.Ok());
        Plain(rig, c.samplingHz);
        const Stereo in = test::Noise(4000, 0.8f, 5);
        const Stereo out = rig.Run(in);
        const std::vector<size_t> at = Changes(out.left);
        ASSERT_GT(at.size(), 100u);
        for (size_t k = 1; k < at.size(); ++k)
            ASSERT_EQ(at[k] - at[k - 1], c.hold) << "at " << at[k];
        // The new value is the input of the sample before.
        for (size_t i : at)
            ASSERT_NEAR(out.left[i], in.left[i - 1], 1e-4f) << "at " << i;
    }
}

TEST(Fx014Decimator, TakesAsManySamplesASecondAsItsClock)
{
    const struct
    {
        float rate, samplingHz, kinetraAmount, kinetraValue;
        double perSecond;
    } cases[] = {
        {44100.0f, 24000.0f, 0.5f, 0.5f, 24000.0},  {48000.0f, 3000.0f, 0.5f, 0.5f, 3000.0},
        {48000.0f, 12000.0f, 0.75f, 1.0f, 36000.0},  // Kinetra slot 0: +24000 Hz
        {48000.0f, 12000.0f, 0.75f, 0.0f, 1000.0},   // -24000 Hz, held at the bottom
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.samplingHz << " Hz at " << c.rate << ", value " << c.kinetraValue);
        FxRig rig("dm1 ", c.rate);
        ASSERT_TRUE(rig.Ok());
        rig.SetKinetra(0, StepToNormalized(9, kFxNumSources, 0), c.kinetraAmount, c.kinetraValue);  // on CC1
        Plain(rig, c.samplingHz);
        const Stereo out = rig.Run(test::Noise(rig.Frames(1.0), 0.8f, 7));
        EXPECT_NEAR(static_cast<double>(Changes(out.right).size()), c.perSecond, 1.0);
    }
}

TEST(Fx014Decimator, ResolutionCutsToItsBitDepth)
{
    for (int32_t bits : {4, 6, 12})
    {
        SCOPED_TRACE(bits);
        FxRig rig("dm1 ", 48000.0f);
        ASSERT_TRUE(rig.Ok());
        Plain(rig, 48000.0f, bits);
        const Stereo in = test::Noise(48000, 1.0f, 11);
        const Stereo out = rig.Run(in);
        // Two's complement truncation: steps of 2^(1-b), towards minus infinity.
        const double step = std::ldexp(1.0, 1 - bits);
        std::set<double> levels;
        for (size_t i = 1; i < out.size(); ++i)
        {
            const double v = out.left[i];
            const double level = std::round(v / step);
            ASSERT_NEAR(v, level * step, 2e-5) << i;
            const double below = in.left[i - 1] - v;
            ASSERT_GE(below, -2e-5) << i;
            ASSERT_LT(below, step + 2e-5) << i;
            levels.insert(level);
        }
        if (bits == 4)
        {
            EXPECT_EQ(levels.size(), 16u);  // -1 to 7/8
        }
    }
    // 24 bits keep all 32: the input comes through unchanged, one sample late.
    FxRig rig("dm1 ", 48000.0f);
    ASSERT_TRUE(rig.Ok());
    Plain(rig, 48000.0f, 24);
    const Stereo in = test::Noise(4800, 1.0f, 13);
    const Stereo out = rig.Run(in);
    for (size_t i = 1; i < out.size(); ++i)
        ASSERT_NEAR(out.right[i], in.right[i - 1], 1e-4f) << i;

    EXPECT_EQ(CFx014Dsp::ResolutionMask(4), 0xF0000000u);
    EXPECT_EQ(CFx014Dsp::ResolutionMask(5), 0xF8000000u);
    EXPECT_EQ(CFx014Dsp::ResolutionMask(23), 0xFFFFFE00u);
    EXPECT_EQ(CFx014Dsp::ResolutionMask(24), 0xFFFFFFFFu);
}

TEST(Fx014Decimator, FullScaleKeepsItsSign)
{
    const struct
    {
        int32_t bits;
        float preFilter, in, expected;
    } cases[] = {
        {24, 0.0f, 1.0f, 1.0f},   {24, 1.0f, 1.0f, 1.0f},   {4, 0.0f, 1.0f, 0.875f},
        {4, 1.0f, 1.0f, 0.875f}, {24, 0.0f, -1.0f, -1.0f}, {4, 1.0f, -1.0f, -1.0f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.bits << " bits, pre-filter " << c.preFilter << ", in " << c.in);
        FxRig rig("dm1 ", 48000.0f);
        ASSERT_TRUE(rig.Ok());
        Plain(rig, 12000.0f, c.bits);
        rig.Set(kPreFilter, c.preFilter);
        rig.Set(2, 1.0f);  // +6 dB: the input is clamped to full scale
        rig.Settle(0.1);
        const Stereo out = rig.Run(Stereo(4800, c.in, c.in));
        for (size_t i = 2400; i < out.size(); ++i)
            ASSERT_NEAR(out.left[i], c.expected, 1e-5f) << i;
    }
    EXPECT_EQ(CFx014Dsp::Quantise(1.0f, 0xFFFFFFFFu), 1.0f);
    EXPECT_EQ(CFx014Dsp::Quantise(1.5f, 0xF0000000u), 0.875f);
    EXPECT_EQ(CFx014Dsp::Quantise(-1.0f, 0xFFFFFFFFu), -1.0f);
}

TEST(Fx014Decimator, LfoDepthSpeedsTheClockUp)
{
    // Clock at 1000 Hz, LFO at 1 Hz: the triangle adds its mean, 2^30 times
    // the depth factor, to the clock. Depth 0.4 has the factor 1/14, depth 1
    // the factor 1/2 (the clock then runs into its limit 1/48 of the time).
    const struct
    {
        float depth;
        double perSecond;
    } cases[] = {
        {0.0f, 1000.0},
        {0.4f, 48000.0 / 14.0 + 1000.0},
        {1.0f, 48000.0 * (0.5 + 1.0 / 48.0 - 0.5 / (48.0 * 48.0))},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.depth);
        FxRig rig("dm1 ", 48000.0f);
        ASSERT_TRUE(rig.Ok());
        Plain(rig, 1000.0f);
        rig.SetReal(CFx014Dsp::kLfoFreq, 50.0f, 1.0f, 230.0f);  // 1 Hz
        rig.Set(CFx014Dsp::kLfoDepth, c.depth);
        rig.Settle(0.1);
        // Two whole LFO periods, wherever they start.
        const Stereo out = rig.Run(test::Noise(rig.Frames(2.0), 0.8f, 17));
        EXPECT_NEAR(static_cast<double>(Changes(out.left).size()) / 2.0, c.perSecond, 0.003 * c.perSecond);
    }
}

TEST(Fx014Decimator, ShapedMixAndOutputLevel)
{
    const struct
    {
        float dryWet, level, expected;
    } cases[] = {
        {1.0f, 1.0f, 0.4f},  {0.5f, 1.0f, 0.6f},  // 0.75 dry + 0.75 wet
        {1.0f, 0.5f, 0.2f},  {0.0f, 0.3f, 0.4f},  {0.25f, 0.0f, 0.35f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "mix " << c.dryWet << ", level " << c.level);
        FxRig rig("dm1 ", 48000.0f);
        ASSERT_TRUE(rig.Ok());
        Plain(rig, 48000.0f);
        rig.Set(1, c.dryWet);
        rig.Set(CFx014Dsp::kLevel, c.level);
        rig.Settle(0.1);
        const Stereo out = rig.Run(Stereo(480, 0.4f, 0.4f));
        EXPECT_NEAR(out.left.back(), c.expected, 1e-5f);
    }
}

TEST(Fx014Decimator, ParameterTextsAndSteps)
{
    FxRig rig("dm1 ", 48000.0f);
    ASSERT_TRUE(rig.Ok());
    CZ7163FxDsp& dsp = rig.Dsp();

    EXPECT_EQ(test::DefaultDisplayOf(dsp, kPreFilter), "On");
    EXPECT_EQ(test::DefaultDisplayOf(dsp, kSampling), "12.000");
    EXPECT_EQ(test::DefaultDisplayOf(dsp, kDamp), " 4.16k");
    EXPECT_EQ(test::DisplayOf(dsp, kDamp, 1.0f), "Thru ");
    EXPECT_EQ(test::DefaultDisplayOf(dsp, kResolution), "     24");
    EXPECT_EQ(test::DisplayOf(dsp, kResolution, 0.0f), "      4");
    EXPECT_EQ(test::DefaultDisplayOf(dsp, CFx014Dsp::kLevel), "100.0");
    EXPECT_EQ(test::DefaultDisplayOf(dsp, CFx014Dsp::kLfoFreq), " 0.200");
    EXPECT_EQ(test::DisplayOf(dsp, CFx014Dsp::kLfoFreq, 1.0f), "20.000");
    EXPECT_EQ(test::DisplayOf(dsp, 17, 1.0f), "48000.000");
    EXPECT_EQ(test::DisplayOf(dsp, 25, 1.0f), "20.000");
    EXPECT_EQ(test::DisplayOf(dsp, 29, 0.5f), "50.000");
    EXPECT_EQ(test::LabelOf(dsp, 17), "Hz");
    EXPECT_EQ(test::LabelOf(dsp, 21), "");
    EXPECT_EQ(test::LabelOf(dsp, 25), "Hz");
    EXPECT_EQ(test::LabelOf(dsp, kSampling), "kHz");
    EXPECT_EQ(test::LabelOf(dsp, kResolution), "bit");
    EXPECT_EQ(test::NameOf(dsp, 18), "Kinetra:Sampling Freq");
    EXPECT_EQ(test::NameOf(dsp, 22), "Kinetra:Output Level");
    EXPECT_EQ(test::NameOf(dsp, 26), "Kinetra:LFO Freq");
    EXPECT_EQ(test::NameOf(dsp, 30), "Kinetra:Depth");
    EXPECT_EQ(test::NameOf(dsp, 17), "Kinetra0:Amount");
    EXPECT_EQ(test::NameOf(dsp, CFx014Dsp::kLfoDepth), "LFO Depth");
    EXPECT_EQ(test::NameOf(dsp, 39), "");

    EXPECT_EQ(dsp.SetParameter(kPreFilter, 0.49f, 0), 0.0f);
    EXPECT_EQ(dsp.SetParameter(kPreFilter, 0.5f, 0), 1.0f);
    EXPECT_EQ(dsp.SetParameter(kResolution, 0.49f, 0), 0.5f);  // 14 bits
    EXPECT_EQ(dsp.GetParameter(kResolution), 0.5f);
    EXPECT_EQ(dsp.SetParameter(kResolution, 1.0f, 0), 1.0f);
    EXPECT_EQ(dsp.SetParameter(CFx014Dsp::kLfoFreq, 0.3f, 0), 0.3f);
    EXPECT_FLOAT_EQ(dsp.GetDefaultParameter(kSampling), Normalize(12000.0f, 1000.0f, 48000.0f));
}

}  // namespace
}  // namespace trov::z7163
