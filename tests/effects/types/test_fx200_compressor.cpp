// "Compressor", measured: the static curve with hard and soft knee for RMS
// and peak detection, the four-times gain stage's response, the look-ahead
// lengths, the routing of the envelope sources, the trigger monitor, the
// output gain with its Kinetra slot and the parameter texts.
#include <cmath>
#include <vector>

#include "effects/types/fx200_compressor.h"
#include "tests/effects/kit/fx_type_checks.h"
#include "tests/effects/kit/fx_type_test.h"
#include "values/param_value.h"

namespace trov::z7163 {
namespace {

using enum CFx200Dsp::OwnParameter;
enum Detect
{
    kRms,
    kPeak,
};
// The interpolation and decimation pass DC with a gain of 1.0046.
const double kResamplerDcDb = test::Db(1.0046024);

// Ratio parameter in its own units: 30 is 4:1, 131 is an infinite ratio.
void SetCurve(FxRig& rig, Detect detect, float ratio, float thresholdDb, float kneeDb)
{
    rig.Set(kDetect, detect == kPeak ? 1.0f : 0.0f);
    rig.SetReal(kRatio, ratio, 0.0f, 131.0f);
    rig.SetReal(kThreshold, thresholdDb, -40.0f, 0.0f);
    rig.SetReal(kKnee, kneeDb, 0.0f, 30.0f);
}

TEST(Fx200Compressor, ConstantInputFollowsTheStaticCurveWithItsKnee)
{
    struct Case
    {
        Detect detect;
        float ratio, thresholdDb, kneeDb, inputDb;
        double reductionDb;
    };
    const Case cases[] = {
        // Hard knee, 4:1 at -20 dB: 14 dB over the threshold lose 10.5 dB.
        {kRms, 30.0f, -20.0f, 0.0f, -6.0f, 10.5},
        {kPeak, 30.0f, -20.0f, 0.0f, -6.0f, 10.5},
        {kRms, 30.0f, -20.0f, 0.0f, -26.0f, 0.0},
        // An infinite ratio holds the level at the threshold.
        {kPeak, 131.0f, -20.0f, 0.0f, -6.0f, 14.0},
        // Knee of 20 dB: quadratic from -30 to -10 dB, 1.875 dB at the threshold.
        {kRms, 30.0f, -20.0f, 20.0f, -20.0f, 1.875},
        {kPeak, 30.0f, -20.0f, 20.0f, -25.0f, 0.46875},
        {kRms, 30.0f, -20.0f, 20.0f, -5.0f, 11.25},
        {kPeak, 30.0f, -20.0f, 20.0f, -31.0f, 0.0},
        // The deepest reduction there is: full scale at -40 dB, infinite ratio.
        {kPeak, 131.0f, -40.0f, 0.0f, 0.0f, 40.0},
        {kRms, 131.0f, -40.0f, 0.0f, 0.0f, 40.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << (c.detect == kPeak ? "peak" : "RMS") << ", ratio " << c.ratio << ", T "
                                        << c.thresholdDb << ", knee " << c.kneeDb << ", in " << c.inputDb);
        FxRig rig("cp1 ", kRate);
        ASSERT_TRUE(rig.Ok());
        SetCurve(rig, c.detect, c.ratio, c.thresholdDb, c.kneeDb);
        const auto level = static_cast<float>(test::FromDb(c.inputDb));
        const Stereo out = rig.Run(Stereo(rig.Frames(0.5), level, level));
        EXPECT_NEAR(test::Db(out.left.back() / level), -c.reductionDb + kResamplerDcDb, 0.02);
        EXPECT_NEAR(test::Db(out.right.back() / level), -c.reductionDb + kResamplerDcDb, 0.02);
        // Both reduction meters over one more block.
        const std::vector<float> meters = rig.FreshMeters(Stereo(rig.Frames(0.01), level, level), 2);
        EXPECT_NEAR(meters[0], c.reductionDb, 0.01);
        EXPECT_NEAR(meters[1], c.reductionDb, 0.01);
    }
}

TEST(Fx200Compressor, RmsDetectionReadsASineThreeDecibelsBelowItsPeak)
{
    // Equal attack and release average the squared sine to half its peak
    // power; peak detection holds the peak (less a little decay between the
    // peaks of a 1 kHz tone).
    ToneOptions tone;
    tone.amplitude = 0.5f;  // -6.02 dB
    tone.settle = 1.5;
    const double resampler1k = 0.0327;
    for (const Detect detect : {kRms, kPeak})
    {
        SCOPED_TRACE(detect == kPeak ? "peak" : "RMS");
        FxRig rig("cp1 ", kRate);
        ASSERT_TRUE(rig.Ok());
        SetCurve(rig, detect, 131.0f, -20.0f, 0.0f);
        rig.SetReal(kAttack, 200.0f, 0.1f, 500.0f);
        rig.SetReal(kRelease, 200.0f, 1.0f, 5000.0f);
        const double levelDb = test::Db(0.5) - (detect == kRms ? 3.0103 : 0.03);
        EXPECT_NEAR(rig.GainDb(1000.0, tone).left, -(levelDb + 20.0) + resampler1k, 0.05);
    }
}

TEST(Fx200Compressor, FourTimesGainStagePassesTheBandWithItsKnownRollOff)
{
    struct Case
    {
        float rate;
        double freq, gainDb;
    };
    const Case cases[] = {
        {48000.0f, 0.0, 0.0399},     {48000.0f, 1000.0, 0.0327},  {48000.0f, 10000.0, -0.9784},
        {48000.0f, 20000.0, -5.1515}, {44100.0f, 1000.0, 0.0314}, {44100.0f, 20000.0, -5.7710},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.freq << " Hz at " << c.rate);
        // At 1:1 nothing is reduced: the response is the resampler's.
        FxRig rig("cp1 ", c.rate);
        ASSERT_TRUE(rig.Ok());
        EXPECT_NEAR(rig.GainDb(c.freq).left, c.gainDb, 0.002);
    }
}

TEST(Fx200Compressor, LookAheadCoversTheAttackUpToSevenAndAHalfMilliseconds)
{
    // The impulse response peaks three samples after the look-ahead: the
    // middle of the interpolation and decimation filters.
    struct Case
    {
        float rate, attackMs;
        bool lookahead;
        size_t latency;
    };
    const Case cases[] = {
        {48000.0f, 1.35f, true, 129 + 3},  {48000.0f, 100.0f, true, 360 + 3}, {48000.0f, 1.35f, false, 3},
        {44100.0f, 1.35f, true, 119 + 3},  {96000.0f, 1.35f, true, 259 + 3},
        // 7.5 ms at 384 kHz would not fit the ring: held at its length.
        {384000.0f, 100.0f, true, 2044 + 3},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.attackMs << " ms at " << c.rate << (c.lookahead ? "" : ", off"));
        FxRig rig("cp1 ", c.rate);
        ASSERT_TRUE(rig.Ok());
        rig.SetReal(kAttack, c.attackMs, 0.1f, 500.0f);
        rig.Set(kLookahead, c.lookahead ? 1.0f : 0.0f);
        EXPECT_EQ(rig.Latency(), c.latency);
        const Stereo response = rig.ImpulseResponse(c.latency + 16);
        EXPECT_NEAR(response.left[c.latency], 0.5 * 0.79256, 1e-4);
    }
}

TEST(Fx200Compressor, EnvelopeSourceDecidesWhichChannelsAreReduced)
{
    // Full scale on the right only; 4:1 at -20 dB with a hard knee. The
    // combined envelope replaces the channels' own, so each then attacks or
    // releases from it: with equal attack and release, "L+R" settles at half
    // the power of the right channel.
    struct Case
    {
        float source;  // step / 3
        double left, right;
    };
    const Case cases[] = {
        {0.0f, 12.75, 12.75},       // L+R: -3 dB
        {1.0f / 3.0f, 0.0, 0.0},    // L: the silent side decides for both
        {2.0f / 3.0f, 15.0, 15.0},  // R
        {1.0f, 0.0, 15.0},          // L R: each its own
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.source);
        FxRig rig("cp1 ", kRate);
        ASSERT_TRUE(rig.Ok());
        SetCurve(rig, kRms, 30.0f, -20.0f, 0.0f);
        rig.SetReal(kAttack, 20.0f, 0.1f, 500.0f);
        rig.SetReal(kRelease, 20.0f, 1.0f, 5000.0f);
        rig.Set(kSource, c.source);
        rig.Run(Stereo(rig.Frames(0.5), 0.0f, 1.0f));
        const std::vector<float> meters = rig.FreshMeters(Stereo(rig.Frames(0.01), 0.0f, 1.0f), 2);
        EXPECT_NEAR(meters[0], c.left, 0.01);
        EXPECT_NEAR(meters[1], c.right, 0.01);
    }
}

TEST(Fx200Compressor, TriggerMonitorPlaysTheSideChainUngainedAndUndelayed)
{
    FxRig rig("cp1 ", kRate);
    ASSERT_TRUE(rig.Ok());
    rig.Set(kSidechain, 1.0f);
    rig.Set(kSidechainType, 2.0f / 3.0f);  // high-pass
    rig.SetReal(kSidechainFreq, 1000.0f, 20.0f, 12000.0f);
    rig.Set(kMonitor, 1.0f);
    // The compressed path is silenced; the monitor does not pass through it.
    rig.Set(kOutputGain, 0.0f);
    rig.Settle();
    // A first-order high-pass at 1 kHz.
    EXPECT_NEAR(rig.GainDb(100.0).left, -20.055, 0.005);
    EXPECT_NEAR(rig.GainDb(1000.0).left, -3.010, 0.005);
    EXPECT_NEAR(rig.GainDb(10000.0).right, -0.032, 0.005);
    EXPECT_EQ(rig.Latency(), 0u);
}

TEST(Fx200Compressor, OutputGainAndItsKinetraSlotStayWithinMinus39AndPlus24Decibels)
{
    test::ExpectKinetraGainLimits("cp1 ", kOutputGain, 1000.0, 0.0327, [](FxRig&) {});
}

TEST(Fx200Compressor, ParameterTexts)
{
    FxRig rig("cp1 ", kRate);
    ASSERT_TRUE(rig.Ok());
    CZ7163FxDsp& dsp = rig.Dsp();
    test::ExpectParameterTexts(dsp, {
        {32, "Envelope Source", "", "L+R"},    {32, "Envelope Source", "", "L  ", 1.0f / 3.0f},
        {32, "Envelope Source", "", "  R", 2.0f / 3.0f}, {32, "Envelope Source", "", "L R", 1.0f},
        {33, "Envelope Detect", "", "RMS"},    {34, "Ratio", "", "1.000:1"},
        {34, "Ratio", "", "oo  :1", 1.0f},     {35, "Threshold", "dB", "  0.00"},
        {36, "Soft Knee Width", "dB", "20.00"}, {37, "Attack", "ms", "1.350"},
        {38, "Release", "ms", "123.0"},        {39, "Lookahead", "", "On"},
        {40, "Sidechain", "", "Off"},          {41, "Trigger Monitor", "", "Off"},
        {42, "Sidechain Type", "", "BandPass"}, {42, "Sidechain Type", "", "BandRjct", 1.0f},
        {43, "Sidechain Freq", "Hz", "100.00"}, {44, "Sidechain Q", "", " 5.000"},
        {45, "Output Gain", "dB", "  0.00"},   {45, "Output Gain", "dB", "-oo  ", 0.0f},
        {17, "Kinetra0:Amount", "dB", "0.000"}, {46, "", "", ""},
    });
    // Stepped parameters store their step.
    EXPECT_EQ(dsp.SetParameter(kSource, 0.6f, 0), 2.0f / 3.0f);
    EXPECT_EQ(dsp.SetParameter(kDetect, 0.6f, 0), 1.0f);
    EXPECT_EQ(dsp.SetParameter(kMonitor, 0.4f, 0), 0.0f);
    EXPECT_EQ(dsp.GetParameter(kSource), 2.0f / 3.0f);
}

}  // namespace
}  // namespace trov::z7163
