// The Ensemble measured: the unscaled sum of its three taps, their mean
// delay against intensity and sample rate, the oscillators' rates and depths
// and the right channel's phase shift as they show in the taps' delays
// (read back from a ramp), the damping filter and its Kinetra slot, and
// oscillators that run on through Reset.
#include <algorithm>
#include <cmath>
#include <string>
#include <numbers>

#include "effects/types/fx999_ensemble.h"
#include "tests/effects/kit/fx_mod_measure.h"
#include "tests/effects/kit/fx_type_test.h"
#include "values/param_value.h"

namespace trov::z7163 {
namespace {

using enum CFx999Dsp::OwnParameter;

enum
{
    kDryWet = 1,
};

constexpr double kFastHz = 5.2;
constexpr double kSlowHz = 0.27;
constexpr double kFastWeight = 0.083327636;
constexpr double kSlowWeight = 0.99993199;
// The parabolic wave's third harmonic (16 / (27 pi^3) of its 0..1 swing);
// the three voices, a third of a cycle apart, add theirs in phase and
// cancel their fundamentals, so the sum of the delays swings at three times
// each oscillator's rate.
const double kSummedThirdHarmonic = 3.0 * 16.0 / (27.0 * std::pow(std::numbers::pi, 3.0));

// Modulation depth in samples: 1.6 ms at intensity 0 to 6.4 ms at 1.
double Depth(double intensity, double rate)
{
    return (0.375 * intensity + 0.125) * 0.0128 * rate;
}

using Tracks = test::DelayTracks;

// The taps' summed delays over `seconds` of a ramp, wet only (the first
// 0.1 s left out). The sum of three taps has to stay inside the output's
// clamp, so the ramp stays within a third of full scale.
Tracks SumOfDelays(FxRig& rig, double seconds)
{
    rig.Set(kDryWet, 1.0f);
    rig.Settle();
    return test::RampDelays(rig, seconds, -0.32f, -1, 3, 0.1);
}

TEST(Ensemble, WetSignalIsTheUnscaledSumOfThreeTaps)
{
    struct Case
    {
        float dc;
        float highDamp;
        float expected;
    };
    // A steady input comes back three times over, damped or not, and the
    // sum is only limited by the final clamp.
    for (const Case c : {Case{0.1f, 20001.0f, 0.3f}, Case{0.1f, 1000.0f, 0.3f}, Case{-0.2f, 20001.0f, -0.6f},
                         Case{0.4f, 20001.0f, 1.0f}})
    {
        SCOPED_TRACE(testing::Message() << c.dc << " at " << c.highDamp << " Hz");
        FxRig rig("dren");
        rig.Set(kDryWet, 1.0f);
        rig.SetReal(kStereo, 10.0f, 0.0f, 10.0f);
        rig.SetReal(kHighDamp, c.highDamp, 20.0f, 20001.0f);
        const Stereo out = rig.Run(Stereo(rig.Frames(0.3), c.dc, c.dc));
        for (size_t i = rig.Frames(0.1); i < out.size(); ++i)
        {
            ASSERT_NEAR(out.left[i], c.expected, 2e-5f) << i;
            ASSERT_NEAR(out.right[i], c.expected, 2e-5f) << i;
        }
    }
}

TEST(Ensemble, MeanDelayFollowsIntensityAndRate)
{
    // Over a whole slow cycle each voice's parabolic waves average one half,
    // so a tap's mean delay is half the weights' sum times the depth.
    struct Case
    {
        float rate;
        float intensity;  // parameter, 0..10
        bool slot;        // Kinetra slot 1: amount +10, value 0.25 (-0.5): minus 5
        double intensityReal;
    };
    const Case cases[] = {
        {48000.0f, 0.0f, false, 0.0}, {48000.0f, 5.0f, false, 0.5},  {48000.0f, 10.0f, false, 1.0},
        {96000.0f, 5.0f, false, 0.5}, {44100.0f, 10.0f, false, 1.0}, {48000.0f, 5.0f, true, 0.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.rate << " Hz, intensity " << c.intensity << (c.slot ? " with slot 1" : ""));
        FxRig rig("dren", c.rate);
        rig.SetReal(kIntensity, c.intensity, 0.0f, 10.0f);
        if (c.slot)
            rig.SetKinetra(1, 1.0f, 1.0f, 0.25f);
        const Tracks t = SumOfDelays(rig, 3.9);
        const double expected = 0.5 * (kFastWeight + kSlowWeight) * Depth(c.intensityReal, c.rate);
        const size_t cycle = rig.Frames(1.0 / kSlowHz);
        EXPECT_NEAR(test::Mean(t.left, 0, cycle) / 3.0, expected, 0.002 * expected);
        EXPECT_NEAR(test::Mean(t.right, 0, cycle) / 3.0, expected, 0.002 * expected);
    }
}

TEST(Ensemble, OscillatorsSwingTheDelaysAtTheirRatesAndDepths)
{
    constexpr float kRate = 48000.0f;
    const double depth = Depth(0.5, kRate);
    const size_t fastPeriod = static_cast<size_t>(std::lround(kRate / (3.0 * kFastHz)));
    for (const float stereo : {0.0f, 5.0f, 10.0f})
    {
        SCOPED_TRACE(testing::Message() << "Stereo " << stereo);
        FxRig rig("dren", kRate);
        rig.SetReal(kStereo, stereo, 0.0f, 10.0f);
        const Tracks t = SumOfDelays(rig, 3.9);

        // The right channel reads stereo^2 / 12 of a cycle ahead; three
        // times that at the third harmonic.
        const double s = stereo / 10.0;
        const double shift = 3.0 * 2.0 * std::numbers::pi * s * s / 12.0;
        const size_t begin = 2000;
        const size_t count = rig.Frames(1.0 / kSlowHz);
        double phases[2][2];  // [channel][fast, slow]
        for (int32_t ch = 0; ch < 2; ++ch)
        {
            const std::vector<double>& track = ch == 0 ? t.left : t.right;
            // A running mean over one period of the fast swing splits it
            // from the slow one.
            const std::vector<double> slow = test::MovingAverage(track, fastPeriod);
            std::vector<double> fast(track.size());
            for (size_t i = 0; i < track.size(); ++i)
                fast[i] = track[i] - slow[i];
            const test::Sinusoid f = test::FitSinusoid(fast, 3.0 * kFastHz, kRate, begin, count);
            const test::Sinusoid w = test::FitSinusoid(slow, 3.0 * kSlowHz, kRate, begin, count);
            EXPECT_NEAR(f.amplitude, kFastWeight * depth * kSummedThirdHarmonic, 0.03 * f.amplitude);
            EXPECT_NEAR(w.amplitude, kSlowWeight * depth * kSummedThirdHarmonic, 0.03 * w.amplitude);
            phases[ch][0] = f.phase;
            phases[ch][1] = w.phase;
        }
        for (int32_t k = 0; k < 2; ++k)
        {
            const double diff = std::remainder(phases[1][k] - phases[0][k], 2.0 * std::numbers::pi);
            EXPECT_NEAR(diff, shift, 0.02) << (k == 0 ? "fast" : "slow");
        }
    }
}

TEST(Ensemble, StereoZeroKeepsAMonoInputMono)
{
    FxRig rig("dren");
    rig.Set(kDryWet, 0.7f);
    Stereo in = test::Noise(rig.Frames(0.5), 0.5f, 3);
    in.right = in.left;
    rig.SetReal(kStereo, 0.0f, 0.0f, 10.0f);
    rig.Settle();
    Stereo out = rig.Run(in);
    EXPECT_TRUE(out.left == out.right);
    rig.SetReal(kStereo, 10.0f, 0.0f, 10.0f);
    rig.Settle();
    out = rig.Run(in);
    float apart = 0.0f;
    for (size_t i = 0; i < out.size(); ++i)
        apart = std::max(apart, std::abs(out.left[i] - out.right[i]));
    EXPECT_GT(apart, 0.05f);
}

TEST(Ensemble, HighDampSmoothsTheTapsAndSlotZeroMovesIt)
{
    // The impulse response: three interpolated taps, each of area 1 (less
    // the little the moving delay stretches or squeezes it), so an area of 3
    // however the damping spreads them.
    struct Case
    {
        float highDamp;
        bool slot;  // Kinetra slot 0: amount +19980 Hz, value 1 (+1)
        bool smooth;
    };
    for (const Case c : {Case{20001.0f, false, false}, Case{20001.0f, true, false}, Case{300.0f, false, true},
                         Case{300.0f, true, false}})
    {
        SCOPED_TRACE(testing::Message() << c.highDamp << (c.slot ? " with slot 0" : ""));
        FxRig rig("dren");
        rig.Set(kDryWet, 1.0f);
        rig.SetReal(kHighDamp, c.highDamp, 20.0f, 20001.0f);
        if (c.slot)
            rig.SetKinetra(0, 1.0f, 1.0f, 1.0f);
        const Stereo h = rig.ImpulseResponse(rig.Frames(0.1), 0.5f);
        double area = 0.0;
        for (float v : h.left)
            area += v;
        EXPECT_NEAR(area, 1.5, 0.02);
        // An undamped tap keeps at least half of its impulse in one sample.
        if (c.smooth)
            EXPECT_LT(test::PeakAbs(h.left), 0.5f * 0.25f);
        else
            EXPECT_GT(test::PeakAbs(h.left), 0.5f * 0.45f);
    }
}

TEST(Ensemble, ResetLeavesTheOscillatorsRunning)
{
    // Two ensembles run alike; one is Reset midway. After the ring refills
    // both read with the same delays, as the oscillators ran on.
    FxRig a("dren"), b("dren");
    a.RunSeconds(0.7, 0.3f);
    b.RunSeconds(0.7, 0.3f);
    a.Dsp().Reset();
    const Tracks ta = SumOfDelays(a, 1.0);
    const Tracks tb = SumOfDelays(b, 1.0);
    double worst = 0.0;
    for (size_t i = 0; i < ta.left.size(); ++i)
        worst = std::max(worst, std::abs(ta.left[i] - tb.left[i]));
    EXPECT_LT(worst, 0.05);

    // Reinitialize does put them back to their starting points.
    b.Dsp().Reinitialize();
    test::PrepareDsp(b.Dsp(), b.Rate());
    const Tracks tc = SumOfDelays(b, 1.0);
    worst = 0.0;
    for (size_t i = 0; i < ta.left.size(); ++i)
        worst = std::max(worst, std::abs(ta.left[i] - tc.left[i]));
    EXPECT_GT(worst, 1.0);
}

TEST(Ensemble, DeepestSettingStaysInsideTheRingAtTheHighestRate)
{
    // At 384 kHz the deepest modulation would reach past the ring; it is
    // held inside, so the delays move smoothly and never wrap.
    FxRig rig("dren", 384000.0f);
    rig.SetReal(kIntensity, 10.0f, 0.0f, 10.0f);
    const Tracks t = SumOfDelays(rig, 3.9);
    double steepest = 0.0;
    for (size_t i = 1; i < t.left.size(); ++i)
        steepest = std::max(steepest, std::abs(t.left[i] - t.left[i - 1]));
    EXPECT_LT(steepest, 1.0);
    // Over a slow cycle a tap's delay averages half its longest, which
    // stays within the ring.
    const double mean = test::Mean(t.left, 0, rig.Frames(1.0 / kSlowHz)) / 3.0;
    EXPECT_LT(mean, 0.5 * CFx999Dsp::kRingFrames);
    EXPECT_GT(mean, 0.45 * CFx999Dsp::kRingFrames);
}

TEST(Ensemble, Defaults)
{
    FxRig rig("dren");
    ASSERT_TRUE(rig.Ok());
    const std::string mismatches = test::DisplayMismatches(rig.Dsp(), {
        {kDryWet, "000:100"}, {kHighDamp, "Thru "}, {kStereo, " 5.00"}, {kIntensity, " 5.00"}, {17, "0.000"},
    });
    EXPECT_EQ(mismatches, "");
    EXPECT_EQ(test::DisplayOf(rig.Dsp(), 17, 1.0f), "19980.000");
    EXPECT_EQ(test::DisplayOf(rig.Dsp(), 21, 0.0f), "-10.000");
    EXPECT_EQ(test::LabelOf(rig.Dsp(), 17), "Hz");
    EXPECT_EQ(test::LabelOf(rig.Dsp(), 21), "");
    EXPECT_EQ(test::NameOf(rig.Dsp(), 18), "Kinetra:High Damp");
    EXPECT_EQ(test::NameOf(rig.Dsp(), 22), "Kinetra:Intensity");
    EXPECT_EQ(test::NameOf(rig.Dsp(), 35), "");
    EXPECT_EQ(rig.Set(kStereo, 0.3f), 0.3f);
    EXPECT_EQ(rig.Dsp().GetParameter(kStereo), 0.3f);
    EXPECT_EQ(rig.Dsp().GetParameter(35), 0.0f);
}

}  // namespace
}  // namespace trov::z7163
