// "Multi Band Limiter", measured: the summed bands when nothing is limited,
// limiting confined to the band a tone falls in, the detection offsets, the
// gain adjustment with its Kinetra slot, the meters and the parameter texts.
#include <cmath>
#include <cstddef>
#include <numbers>
#include <vector>

#include "effects/types/fx091_multiband_limiter.h"
#include "tests/effects/kit/fx_type_checks.h"
#include "tests/effects/kit/fx_type_test.h"
#include "values/param_value.h"

namespace trov::z7163 {
namespace {

using enum CFx091Dsp::OwnParameter;
constexpr double kDefaultAdjustDb = 5.0;
// Where each band-pass peaks at 48 kHz: the centres are not prewarped, so
// the top band, set for 8960 Hz, peaks lower.
constexpr double kPeakHz[CFx091Dsp::kNumBands] = {140.0, 1118.0, 8103.6};

// A tone that fades in over 50 ms: a sudden start would reach every band.
Stereo FadedTone(size_t frames, double freq, float amplitude)
{
    Stereo s = test::Tone(frames, freq, kRate, amplitude);
    const size_t fade = static_cast<size_t>(0.05 * kRate);
    for (size_t i = 0; i < fade && i < frames; ++i)
    {
        const auto ramp = static_cast<float>(0.5 - 0.5 * std::cos(std::numbers::pi * static_cast<double>(i) / fade));
        s.left[i] *= ramp;
        s.right[i] *= ramp;
    }
    return s;
}

Stereo Slice(const Stereo& s, size_t begin, size_t end)
{
    Stereo out;
    out.left.assign(s.left.begin() + static_cast<std::ptrdiff_t>(begin), s.left.begin() + static_cast<std::ptrdiff_t>(end));
    out.right.assign(s.right.begin() + static_cast<std::ptrdiff_t>(begin), s.right.begin() + static_cast<std::ptrdiff_t>(end));
    return out;
}

TEST(Fx091MultiBandLimiter, WithoutLimitingTheOutputIsTheSumOfTheThreeBands)
{
    // At 1:1 the type is linear: the same response for a quiet and a loud
    // tone, straight after the unit's set-up. The three band-passes are not
    // complementary: their sum rises about 1 dB at the centres and falls
    // about 2 dB between them, and rolls off below 100 Hz and above 12 kHz.
    struct Case
    {
        double freq, sumDb;
    };
    const Case cases[] = {
        {30.0, -6.626}, {100.0, 0.462}, {140.0, 0.791}, {396.0, -1.908}, {1120.0, 0.994},
        {3170.0, -1.916}, {8000.0, 0.781}, {12000.0, -0.177}, {20000.0, -9.133},
    };
    for (const float amplitude : {0.01f, 0.5f})
    {
        FxRig rig("mlt1", kRate);
        ASSERT_TRUE(rig.Ok());
        rig.Set(kRatio, 0.0f);
        ToneOptions tone;
        tone.amplitude = amplitude;
        for (const Case& c : cases)
        {
            SCOPED_TRACE(testing::Message() << c.freq << " Hz at " << amplitude);
            const test::ChannelDb gain = rig.GainDb(c.freq, tone);
            EXPECT_NEAR(gain.left, c.sumDb + kDefaultAdjustDb, 0.02);
            EXPECT_NEAR(gain.right, c.sumDb + kDefaultAdjustDb, 0.02);
        }
        for (int32_t meter = CFx091Dsp::kMeterGainL; meter < CFx091Dsp::kMeterDetectL; ++meter)
            EXPECT_EQ(rig.Dsp().GetMeter(meter), 1.0f) << "gain meter " << meter;
    }
}

TEST(Fx091MultiBandLimiter, OnlyTheBandATonePeaksInIsLimited)
{
    // Infinite ratio at -25 dB; a tone at -15 dB on a band's peak is held at
    // the threshold there (10 dB of reduction; -20 dB out with the default
    // +5 dB adjustment), while its neighbours see it 12 dB lower, under the
    // threshold. A detection offset of -40 dB lets the band through.
    const auto level = static_cast<float>(test::FromDb(-15.0));
    for (int32_t band = 0; band < CFx091Dsp::kNumBands; ++band)
    {
        for (const bool offset : {false, true})
        {
            SCOPED_TRACE(testing::Message() << "band " << band << (offset ? " at -40 dB offset" : ""));
            FxRig rig("mlt1", kRate);
            ASSERT_TRUE(rig.Ok());
            rig.Set(kRatio, 1.0f);
            rig.SetReal(kThreshold, -25.0f, -40.0f, 0.0f);
            rig.Set(kAttack, 0.0f);
            rig.Set(kRelease, 1.0f);
            if (offset)
                rig.Set(kLowOffset + band, 0.0f);
            const Stereo tone = FadedTone(rig.Frames(0.6), kPeakHz[band], level);
            const size_t half = tone.size() / 2;
            rig.Run(Slice(tone, 0, half));
            const std::vector<float> meters = rig.FreshMeters(Slice(tone, half, tone.size()), CFx091Dsp::kNumMeters);

            for (int32_t j = 0; j < CFx091Dsp::kNumBands; ++j)
            {
                const float gainL = meters[CFx091Dsp::kMeterGainL + j];
                const float gainR = meters[CFx091Dsp::kMeterGainR + j];
                EXPECT_EQ(gainL, gainR);
                if (j == band && !offset)
                {
                    EXPECT_NEAR(test::Db(gainL), -10.0, 0.5);
                    EXPECT_NEAR(test::Db(meters[CFx091Dsp::kMeterOutputL + j]), -20.0, 0.5);
                    EXPECT_NEAR(test::Db(meters[CFx091Dsp::kMeterDetectR + j]), -15.0, 0.1);
                }
                else
                {
                    EXPECT_EQ(gainL, 1.0f) << "band " << j;
                }
            }
            if (offset)
            {
                EXPECT_NEAR(test::Db(meters[CFx091Dsp::kMeterDetectL + band]), -55.0, 0.1);
            }
        }
    }
}

TEST(Fx091MultiBandLimiter, GainAdjustAndItsKinetraSlotStayWithinMinus39AndPlus24Decibels)
{
    // At 1:1 the three bands add up to +0.994 dB at 1120 Hz.
    test::ExpectKinetraGainLimits("mlt1", kGainAdjust, 1120.0, 0.994, [](FxRig& rig) { rig.Set(kRatio, 0.0f); });
}

TEST(Fx091MultiBandLimiter, MetersHoldTheirExtremeUntilReadThenStartAgain)
{
    FxRig rig("mlt1", kRate);
    ASSERT_TRUE(rig.Ok());
    CZ7163FxDsp& dsp = rig.Dsp();
    rig.RunSeconds(0.2, 1.0f);
    const int32_t meters[] = {CFx091Dsp::kMeterGainL + 1, CFx091Dsp::kMeterDetectR + 1, CFx091Dsp::kMeterOutputL + 1};
    float loud[3];
    for (int32_t k = 0; k < 3; ++k)
    {
        loud[k] = dsp.GetMeter(meters[k]);
        EXPECT_EQ(dsp.GetMeter(meters[k]), loud[k]) << "a second read without a block between";
    }
    EXPECT_LT(loud[0], 0.5f);
    EXPECT_GT(loud[1], 0.1f);
    EXPECT_GT(loud[2], 0.01f);
    // The band filters ring out in the first silent blocks; after the next
    // read the meters start again, from a gain of 1 and a level of 0, and
    // see only what is left of the tail: the rounding of the band filters
    // keeps a residue far below -100 dB circulating.
    rig.Settle(1.0);
    for (int32_t m : meters)
        dsp.GetMeter(m);
    rig.Settle(0.01);
    EXPECT_EQ(dsp.GetMeter(meters[0]), 1.0f);
    EXPECT_LT(dsp.GetMeter(meters[1]), 1e-5f);
    EXPECT_LT(dsp.GetMeter(meters[2]), 1e-5f);
    EXPECT_EQ(dsp.GetMeter(CFx091Dsp::kNumMeters), 0.0f);
}

TEST(Fx091MultiBandLimiter, ParameterTexts)
{
    FxRig rig("mlt1", kRate);
    ASSERT_TRUE(rig.Ok());
    test::ExpectParameterTexts(rig.Dsp(), {
        {32, "Ratio", "", "3.500:1"},        {32, "Ratio", "", "1.000:1", 0.0f},
        {32, "Ratio", "", "oo  :1", 1.0f},   {33, "Threshold", "dB", "-25.00"},
        {34, "Attack", "ms", "1.350"},       {35, "Release", "ms", "123.0"},
        {36, "Low Offset", "dB", "  0.00"},  {37, "Mid Offset", "dB", "  0.00"},
        {38, "High Offset", "dB", "  0.00"}, {39, "Gain Adjust", "dB", "+ 5.000"},
        {39, "Gain Adjust", "dB", "-oo  ", 0.0f}, {39, "Gain Adjust", "dB", "+24.000", 1.0f},
        {17, "Kinetra0:Amount", "dB", "0.000"}, {18, "Kinetra:Gain Adjust", "", "   0.0"},
        {40, "", "", ""},
    });
}

}  // namespace
}  // namespace trov::z7163
