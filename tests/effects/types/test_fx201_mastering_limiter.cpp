// "Mastering Limiter", measured: the ceiling under noise 12 dB over full
// scale for any block length, the 64-sample delay, the make-up gain of the
// threshold, the mix of the undelayed dry signal, the meter and the
// parameter texts.
#include <cmath>

#include "effects/types/fx201_mastering_limiter.h"
#include "tests/effects/kit/fx_type_checks.h"
#include "tests/effects/kit/fx_type_test.h"
#include "values/param_value.h"

namespace trov::z7163 {
namespace {

using enum CFx201Dsp::OwnParameter;
// The weights of the gain window add up to a little under 1.
constexpr double kWindowSum = 0.998027;
// A ceiling of 0 dB is the largest float below 1.
constexpr double kBelowOne = 0.99999988;

TEST(Fx201MasteringLimiter, OutputStaysUnderTheCeilingForAnyBlockLength)
{
    // Every gain in the window that meets a delayed sample was computed with
    // that sample's peak in view: the look-ahead alone keeps the wet signal
    // at the window's sum of full scale, before the clamp.
    struct Case
    {
        float thresholdDb, ceilingDb;
    };
    const Case cases[] = {{0.0f, 0.0f}, {0.0f, -1.0f}, {-10.0f, -6.0f}, {-30.0f, -0.5f}};
    const Stereo noise = test::Noise(static_cast<size_t>(1.5 * kRate), 4.0f, 41);  // +12 dBFS
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "threshold " << c.thresholdDb << ", ceiling " << c.ceilingDb);
        const double ceiling = test::FromDb(c.ceilingDb) * kBelowOne;
        Stereo reference;
        for (const int32_t block : {256, 1, 16384, 16385, 65536})
        {
            SCOPED_TRACE(testing::Message() << "blocks of " << block);
            FxRig rig("ml1 ", kRate);
            ASSERT_TRUE(rig.Ok());
            rig.SetReal(kThreshold, c.thresholdDb, -30.0f, 0.0f);
            rig.SetReal(kCeiling, c.ceilingDb, -30.0f, 0.0f);
            rig.Settle();
            const Stereo out = rig.Run(noise, block);
            const float peak = test::PeakAbs(out);
            EXPECT_LE(peak, ceiling * (kWindowSum + 5e-5));
            EXPECT_GE(peak, ceiling * 0.99 * kWindowSum);
            if (reference.size() == 0)
                reference = out;
            else
                EXPECT_TRUE(test::SameBits(out, reference));
        }
    }
}

TEST(Fx201MasteringLimiter, WetSignalIsSixtyFourSamplesLateAtEveryRate)
{
    for (const float rate : {44100.0f, 48000.0f, 96000.0f, 192000.0f})
    {
        SCOPED_TRACE(rate);
        FxRig rig("ml1 ", rate);
        ASSERT_TRUE(rig.Ok());
        const Stereo response = rig.ImpulseResponse(256);
        EXPECT_EQ(test::Onset(response.left), 64u);
        // Within the last ulps of the mix smoother.
        EXPECT_NEAR(response.right[64], 0.5 * kWindowSum * kBelowOne, 2e-5);
    }
}

TEST(Fx201MasteringLimiter, ThresholdRaisesQuietSignalsAndCeilingScalesThem)
{
    ToneOptions quiet;
    quiet.amplitude = static_cast<float>(test::FromDb(-30.0));
    struct Case
    {
        float thresholdDb, ceilingDb;
        double gainDb;
    };
    const Case cases[] = {{0.0f, 0.0f, 0.0}, {-10.0f, 0.0f, 10.0}, {-30.0f, 0.0f, 30.0}, {-10.0f, -6.0f, 4.0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "threshold " << c.thresholdDb << ", ceiling " << c.ceilingDb);
        FxRig rig("ml1 ", kRate);
        ASSERT_TRUE(rig.Ok());
        rig.SetReal(kThreshold, c.thresholdDb, -30.0f, 0.0f);
        rig.SetReal(kCeiling, c.ceilingDb, -30.0f, 0.0f);
        const test::ChannelDb gain = rig.GainDb(1000.0, quiet);
        EXPECT_NEAR(gain.left, c.gainDb + test::Db(kWindowSum), 0.001);
        EXPECT_NEAR(gain.right, c.gainDb + test::Db(kWindowSum), 0.001);
    }
}

TEST(Fx201MasteringLimiter, DryShareIsMixedUndelayedWithTheDelayedWetShare)
{
    FxRig rig("ml1 ", kRate);
    ASSERT_TRUE(rig.Ok());
    rig.Set(1, 0.5f);
    const Stereo response = rig.ImpulseResponse(128);
    EXPECT_NEAR(response.left[0], 0.25, 1e-5);
    EXPECT_NEAR(response.left[64], 0.25 * kWindowSum * kBelowOne, 1e-5);
    EXPECT_NEAR(test::PeakAbs(response.left), 0.25, 1e-5);
}

TEST(Fx201MasteringLimiter, ReleaseSetsHowFastTheGainRecovers)
{
    // Threshold -20 dB: a loud burst takes the gain down to about 1, then a
    // quiet tone follows; 90 % of the way back to its +20 dB takes the
    // release time (plus the window).
    for (const float releaseMs : {10.0f, 100.0f})
    {
        SCOPED_TRACE(releaseMs);
        FxRig rig("ml1 ", kRate);
        ASSERT_TRUE(rig.Ok());
        rig.SetReal(kThreshold, -20.0f, -30.0f, 0.0f);
        rig.SetReal(kRelease, releaseMs, 0.01f, 1000.0f);
        const size_t burst = rig.Frames(0.05);
        const size_t tail = rig.Frames(0.5);
        Stereo in(burst + tail, 0.0f, 0.0f);
        for (size_t i = 0; i < in.size(); ++i)
            in.left[i] = in.right[i] = i < burst ? 1.0f : 0.001f;
        const Stereo out = rig.Run(in);
        // The gain applied to the quiet part: output over the input it came from.
        auto gainAt = [&](double seconds) {
            const size_t i = burst + 64 + rig.Frames(seconds);
            return out.left[i] / 0.001f;
        };
        const double full = 10.0 * kWindowSum;
        const double ninety = 1.0 + 0.9 * (full - 1.0);
        const double window = 65.0 / kRate;
        EXPECT_LT(gainAt(0.9 * releaseMs / 1000.0), ninety);
        EXPECT_GT(gainAt(1.1 * releaseMs / 1000.0 + window), ninety);
    }
}

TEST(Fx201MasteringLimiter, MeterHoldsTheDeepestGainUntilReadThenStartsAgain)
{
    FxRig rig("ml1 ", kRate);
    ASSERT_TRUE(rig.Ok());
    CZ7163FxDsp& dsp = rig.Dsp();
    // After a reset the gain rises from 0.
    dsp.Reset();
    rig.Run(test::Noise(rig.Frames(0.01), 0.5f));
    const float first = dsp.GetMeter(0);
    EXPECT_LT(first, 0.1f);
    EXPECT_EQ(dsp.GetMeter(0), first) << "a second read without a block between";
    // The next block starts from 1: the gain of a signal inside full scale
    // at a threshold of 0 dB is the window's sum.
    rig.Run(test::Noise(rig.Frames(0.01), 0.5f));
    EXPECT_NEAR(dsp.GetMeter(0), kWindowSum, 1e-5);
    // Make-up gain above 1 does not show.
    rig.SetReal(kThreshold, -12.0f, -30.0f, 0.0f);
    rig.Run(test::Noise(rig.Frames(0.01), 0.01f));
    dsp.GetMeter(0);
    rig.Run(test::Noise(rig.Frames(0.01), 0.01f));
    EXPECT_EQ(dsp.GetMeter(0), 1.0f);
    EXPECT_EQ(dsp.GetMeter(1), 0.0f);
}

TEST(Fx201MasteringLimiter, ParameterTexts)
{
    FxRig rig("ml1 ", kRate);
    ASSERT_TRUE(rig.Ok());
    CZ7163FxDsp& dsp = rig.Dsp();
    test::ExpectParameterTexts(dsp, {
        {32, "Threshold", "dB", "  0.00"},      {32, "Threshold", "dB", "-30.00", 0.0f},
        {33, "Output Ceiling", "dB", "- 3.00", 0.9f}, {34, "Release", "ms", "1.000"},
        {34, "Release", "ms", "1000.0", 1.0f},  {34, "Release", "ms", "0.010", 0.0f},
        {34, "Release", "ms", "500.0", 0.5f},   {35, "", "", ""},
        {3, "Output Gain", "dB", "0.000"},
    });
    EXPECT_EQ(dsp.SetParameter(kRelease, 0.25f, 0), 0.25f);
    EXPECT_EQ(dsp.GetParameter(kRelease), 0.25f);
}

}  // namespace
}  // namespace trov::z7163
