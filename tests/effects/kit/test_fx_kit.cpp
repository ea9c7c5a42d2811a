// The measurements of the effect test kit on signals whose answers are known,
// and the rig on "No Effect".
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "tests/effects/kit/fx_test_kit.h"

namespace trov::z7163 {
namespace {

using test::Side;
using test::Stereo;

constexpr double kRate = 48000.0;

std::vector<float> Sum(size_t frames, double dc, const std::vector<std::pair<double, double>>& partials)
{
    std::vector<float> x(frames);
    for (size_t i = 0; i < frames; ++i)
    {
        double v = dc;
        for (const auto& [freq, amp] : partials)
            v += amp * std::sin(2.0 * std::numbers::pi * freq * static_cast<double>(i) / kRate + 0.3);
        x[i] = static_cast<float>(v);
    }
    return x;
}

TEST(FxTestKit, ToneAndHarmonicFitsRecoverKnownComponents)
{
    // Windows of 10.3 periods: the fits do not need whole periods.
    EXPECT_NEAR(test::ToneAmplitude(Sum(4800, 0.1, {{103.0, 0.5}}), 103.0, kRate), 0.5, 1e-6);
    const std::vector<float> x = Sum(4800, 0.1, {{103.0, 0.5}, {309.0, 0.05}, {515.0, 0.01}});
    const std::vector<double> h = test::HarmonicAmplitudes(x, 103.0, kRate, 6);
    const double expected[] = {0.1, 0.5, 0.0, 0.05, 0.0, 0.01, 0.0};
    for (size_t k = 0; k < h.size(); ++k)
        EXPECT_NEAR(h[k], expected[k], 1e-6) << "harmonic " << k;
    EXPECT_NEAR(test::Thd(h), std::hypot(0.05, 0.01) / 0.5, 1e-5);

    // Frequency 0 is a constant; half the rate alternates the sign.
    EXPECT_NEAR(test::ToneAmplitude(test::Tone(100, 0.0, kRate, -0.25f).left, 0.0, kRate), 0.25, 1e-6);
    const Stereo nyquist = test::Tone(1000, kRate / 2, kRate, 0.25f, Side::Left);
    EXPECT_NEAR(test::ToneAmplitude(nyquist.left, kRate / 2, kRate), 0.25, 1e-6);
    EXPECT_EQ(test::PeakAbs(nyquist.right), 0.0f);
}

TEST(FxTestKit, RmsOfKnownSignals)
{
    // A whole number of periods of a sine: amplitude / sqrt(2); a constant:
    // its magnitude; a window running past the end: the part inside.
    const std::vector<float> sine = Sum(4800, 0.0, {{100.0, 0.5}});
    EXPECT_NEAR(test::Rms(sine), 0.5 / std::numbers::sqrt2, 1e-6);
    EXPECT_NEAR(test::Rms(sine, 480, 960), 0.5 / std::numbers::sqrt2, 1e-6);
    std::vector<float> steps(100, -0.25f);
    steps.resize(200, 0.75f);
    EXPECT_NEAR(test::Rms(steps, 0, 100), 0.25, 1e-9);
    EXPECT_NEAR(test::Rms(steps, 150, 1000), 0.75, 1e-9);
    EXPECT_EQ(test::Rms(steps, 300, 10), 0.0);
    EXPECT_EQ(test::Rms({}), 0.0);
}

TEST(FxTestKit, OnsetPeakAndDecayTime)
{
    std::vector<float> x(100, 0.0f);
    x[40] = 0.3f;
    x[41] = 0.7f;
    EXPECT_EQ(test::PeakIndex(x), 41u);
    EXPECT_EQ(test::Onset(x, 0.5), 41u);
    EXPECT_EQ(test::Onset(x, 0.1), 40u);
    EXPECT_EQ(test::Onset(std::vector<float>(10, 0.0f)), 10u);

    // Noise under an exponential that falls 60 dB in 1.5 s.
    const Stereo noise = test::Noise(static_cast<size_t>(3.0 * kRate), 1.0f, 5);
    std::vector<float> decay(noise.left);
    for (size_t i = 0; i < decay.size(); ++i)
        decay[i] *= static_cast<float>(std::pow(10.0, -3.0 * static_cast<double>(i) / (1.5 * kRate)));
    EXPECT_NEAR(test::DecayTime(decay, kRate), 1.5, 0.03);
    EXPECT_LT(test::DecayTime(std::vector<float>(100, 0.5f), kRate), 0.0);  // never falls to -35 dB
}

TEST(FxTestKit, RigBuildsRegisteredTypesOnly)
{
    test::FxRig rig("nofx");
    ASSERT_TRUE(rig.Ok());
    EXPECT_EQ(&rig.Dsp().GetState()->common, &rig.State().common);
    EXPECT_NEAR(rig.GainDb(1000.0).left, 0.0, 1e-4);
    EXPECT_EQ(rig.Latency(), 0u);
    EXPECT_EQ(rig.NonFinite(), 0u);
    EXPECT_EQ(test::FxCodeName(FxTypeCode("eq1 ")), "eq1_");

    test::FxRig unknown("????");
    EXPECT_FALSE(unknown.Ok());
}

}  // namespace
}  // namespace trov::z7163
