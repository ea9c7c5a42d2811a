// "Dynamic Compressor", measured: the steady output for constant input at
// three sensitivities, the look-ahead at four rates, the linked and separate
// detectors, the pre-equaliser, the gain meters and the parameter texts.
#include <cmath>
#include <string>
#include <vector>

#include "effects/types/fx002_dynamic_compressor.h"
#include "tests/effects/kit/fx_type_checks.h"
#include "tests/effects/kit/fx_type_test.h"
#include "values/param_value.h"

namespace trov::z7163 {
namespace {

using enum CFx002Dsp::OwnParameter;

void SetSensitivity(FxRig& rig, float s)
{
    rig.SetReal(kSensitivity, s, 1.0f, 100.0f);
}

// Constant input on the chosen channels for `seconds`; the last output frame.
std::pair<float, float> SteadyOutput(FxRig& rig, float level, Side side, double seconds = 0.5)
{
    Stereo in(rig.Frames(seconds));
    for (size_t i = 0; i < in.size(); ++i)
    {
        if (side != Side::Right)
            in.left[i] = level;
        if (side != Side::Left)
            in.right[i] = level;
    }
    const Stereo out = rig.Run(in);
    return {out.left.back(), out.right.back()};
}

TEST(Fx002DynamicCompressor, ConstantInputSettlesOnTheFeedbackCurve)
{
    // Output = A * s / (s + A - s A) * make-up * 0.35 (the default output
    // level), with s and the make-up set by the sensitivity.
    struct Case
    {
        float sensitivity, level, expected;
    };
    const Case cases[] = {
        {1.0f, 0.5f, 0.180533f},     {1.0f, 0.1f, 0.101066f},    {1.0f, 0.01f, 0.01698f},
        {1.0f, 0.001f, 0.00182191f}, {50.0f, 0.5f, 0.228226f},   {50.0f, 0.1f, 0.157091f},
        {50.0f, 0.01f, 0.0348588f},  {50.0f, 0.001f, 0.00396981f}, {100.0f, 0.5f, 0.221782f},
        {100.0f, 0.1f, 0.205505f},   {100.0f, 0.01f, 0.112563f}, {100.0f, 0.001f, 0.0203822f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "sensitivity " << c.sensitivity << ", level " << c.level);
        FxRig rig("dc1 ", kRate);
        ASSERT_TRUE(rig.Ok());
        SetSensitivity(rig, c.sensitivity);
        const auto [left, right] = SteadyOutput(rig, c.level, Side::Both);
        EXPECT_NEAR(left, c.expected, 1e-3 * c.expected);
        EXPECT_NEAR(right, c.expected, 1e-3 * c.expected);
    }
}

TEST(Fx002DynamicCompressor, ProcessedSignalIsTheLookAheadPlusOneSampleLate)
{
    // The high shelf takes the low shelf's output of the previous sample, so
    // the path is one sample longer than the look-ahead ring.
    const std::pair<float, size_t> cases[] = {{44100.0f, 26}, {48000.0f, 29}, {96000.0f, 57}, {192000.0f, 113}};
    for (const auto& [rate, latency] : cases)
    {
        FxRig rig("dc1 ", rate);
        ASSERT_TRUE(rig.Ok());
        EXPECT_EQ(rig.Latency(), latency) << rate << " Hz";
    }
}

TEST(Fx002DynamicCompressor, LinkDecidesWhichChannelsALeftSignalTurnsDown)
{
    // s = 0.06 at the default sensitivity; the gain settles at s / (s + v - s v).
    auto gainFor = [](double v) { return 0.06 / (0.06 + v - 0.06 * v); };
    for (const bool linked : {false, true})
    {
        SCOPED_TRACE(linked ? "linked" : "separate");
        FxRig rig("dc1 ", kRate);
        ASSERT_TRUE(rig.Ok());
        rig.Set(kLink, linked ? 1.0f : 0.0f);
        SteadyOutput(rig, 0.5f, Side::Left);
        // The meters start again for one more block.
        const std::vector<float> meters = rig.FreshMeters(Stereo(rig.Frames(0.01), 0.5f, 0.0f), 2);
        const float left = meters[0];
        const float right = meters[1];
        if (linked)
        {
            // Both channels follow half the left level.
            EXPECT_NEAR(left, gainFor(0.25), 1e-4);
            EXPECT_NEAR(right, gainFor(0.25), 1e-4);
        }
        else
        {
            EXPECT_NEAR(left, gainFor(0.5), 1e-4);
            EXPECT_NEAR(right, 1.0f, 1e-6);
        }
    }
}

TEST(Fx002DynamicCompressor, PreEqualiserShapesTheSignalButNotTheDetector)
{
    // A tone quiet enough that the gain barely moves with it; the detector
    // sees the input before the equaliser, so the difference to a flat
    // setting is the equaliser's alone: first-order shelves with their
    // corners at 500 Hz and 1500 Hz.
    ToneOptions quiet;
    quiet.amplitude = 0.001f;
    quiet.settle = 0.3;
    struct Case
    {
        int32_t index;
        float db, min, max;
        double freq, expectedDb;
    };
    const Case cases[] = {
        {kTrim, -12.0f, -24.0f, 0.0f, 1000.0, -12.0},
        {kLowGain, 12.0f, -15.0f, 15.0f, 20.0, 11.993},
        {kLowGain, -15.0f, -15.0f, 15.0f, 20.0, -14.993},
        {kLowGain, 12.0f, -15.0f, 15.0f, 10000.0, 0.116},
        {kHighGain, -12.0f, -15.0f, 15.0f, 20000.0, -11.997},
        {kHighGain, 12.0f, -15.0f, 15.0f, 50.0, 0.071},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "parameter " << c.index << " at " << c.db << " dB, " << c.freq << " Hz");
        FxRig flat("dc1 ", kRate);
        FxRig shaped("dc1 ", kRate);
        ASSERT_TRUE(flat.Ok() && shaped.Ok());
        shaped.SetReal(c.index, c.db, c.min, c.max);
        EXPECT_NEAR(shaped.GainDb(c.freq, quiet).left - flat.GainDb(c.freq, quiet).left, c.expectedDb, 0.02);
    }
}

TEST(Fx002DynamicCompressor, GainMeterHoldsTheSmallestGainUntilReadThenStartsAgain)
{
    FxRig rig("dc1 ", kRate);
    ASSERT_TRUE(rig.Ok());
    rig.Set(kAttack, 0.0f);
    // The gains rose from 0 after the reset; in silence they stay at 1.
    EXPECT_LT(rig.Dsp().GetMeter(0), 0.1f);
    rig.Settle(0.01);
    EXPECT_NEAR(rig.Dsp().GetMeter(0), 1.0f, 1e-6);

    rig.Run(test::Noise(rig.Frames(0.1), 1.0f));
    const float loud = rig.Dsp().GetMeter(0);
    EXPECT_LT(loud, 0.2f);
    EXPECT_EQ(rig.Dsp().GetMeter(0), loud) << "a second read without a block between";
    // Five seconds of silence let the held peak decay and the gain recover;
    // the meter still holds the low gains of its first blocks until read.
    rig.Settle(5.0);
    EXPECT_LT(rig.Dsp().GetMeter(0), 0.5f);
    rig.Settle(0.01);
    EXPECT_GT(rig.Dsp().GetMeter(0), 0.99f);
    EXPECT_EQ(rig.Dsp().GetMeter(2), 0.0f);
}

TEST(Fx002DynamicCompressor, ParameterTexts)
{
    FxRig rig("dc1 ", kRate);
    ASSERT_TRUE(rig.Ok());
    CZ7163FxDsp& dsp = rig.Dsp();
    test::ExpectParameterTexts(dsp, {
        {32, "Envelope L/R Link", "", "L+R"}, {32, "Envelope L/R Link", "", "L R", 1.0f},
        {33, "Sensitivity", "", " 50.0"},     {34, "Attack", "ms", "2.100"},
        {35, "Pre EQ Trim", "dB", "  0.00"},  {36, "Pre EQ Low Gain", "dB", "  0.00"},
        {37, "Pre EQ High Gain", "dB", "  0.00"}, {38, "Output Level", "", " 35.0"},
        {17, "Kinetra0:Amount", "", "+100.0", 1.0f}, {18, "Kinetra:Output Level", "", "   0.0"},
        {39, "", "", ""},
    });
    // The link is on or off; the other values are kept as given.
    EXPECT_EQ(dsp.SetParameter(kLink, 0.7f, 0), 1.0f);
    EXPECT_EQ(dsp.GetParameter(kLink), 1.0f);
    EXPECT_EQ(dsp.SetParameter(kSensitivity, 0.3f, 0), 0.3f);
    EXPECT_EQ(dsp.GetParameter(kSensitivity), 0.3f);
}

}  // namespace
}  // namespace trov::z7163
