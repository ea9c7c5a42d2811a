// "MultiTap Chs/Dly": where each tap's echo lands and on which side, the
// longest tap at every rate, the feedback loop of tap 1, the depth of the
// LFO sweep, the dry path, and the parameter texts.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "effects/types/fx018_multitap_chorus_delay.h"
#include "tests/effects/kit/fx_echoes.h"
#include "tests/effects/kit/fx_type_checks.h"
#include "tests/effects/kit/fx_type_test.h"

namespace trov::z7163 {
namespace {

using enum CFx018Dsp::OwnParameter;

enum
{
    kLfo = 32,
    kDelay = 33,  // then depth, level and pan; four apart per tap
    kDepth = 34,
    kLevel = 35,
    kPan = 36,
};

// The wet signal alone, without modulation or feedback, every tap silent.
void SilenceTaps(FxRig& rig)
{
    rig.Set(1, 1.0f);
    for (int32_t tap = 0; tap < 4; ++tap)
    {
        rig.Set(kDepth + 4 * tap, 0.0f);
        rig.Set(kLevel + 4 * tap, 0.0f);
    }
    rig.Set(kFeedback, 0.5f);
    rig.Settle();
}

TEST(FxMultiTap, EachTapEchoesOnceAtItsDelayOnItsSide)
{
    // Default times 300, 200, 20 and 20 ms at 48 kHz, plus one sample; pans
    // -6, +6, -3 and +3. A tap at full level sends 0.75 of the mono input
    // (0.5 here) split by its pan.
    struct Case
    {
        int32_t tap;
        size_t at;
        float left, right;
    };
    const Case cases[] = {
        {0, 14401, 0.375f, 0.0f},
        {1, 9601, 0.0f, 0.375f},
        {2, 961, 0.28125f, 0.09375f},
        {3, 961, 0.09375f, 0.28125f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.tap);
        FxRig rig("mtd1");
        ASSERT_TRUE(rig.Ok());
        SilenceTaps(rig);
        rig.Set(kLevel + 4 * c.tap, 1.0f);
        const Stereo r = rig.ImpulseResponse(16000, 0.5f);
        for (int32_t ch = 0; ch < 2; ++ch)
        {
            const float level = ch == 0 ? c.left : c.right;
            std::vector<test::Echo> expected;
            if (level > 0.0f)
                expected.push_back({c.at, level});
            test::ExpectEchoes(r.channel(ch), expected, 1e-6f, 1e-5f, ch == 0 ? "left" : "right");
        }
    }
}

TEST(FxMultiTap, LongestTapFitsTheLineUpTo192kHzAndIsCutToItAbove)
{
    // 570 ms plus one sample; at 384 kHz that would wrap around the line, so
    // the tap stops at the longest base delay the line holds.
    const struct
    {
        float rate;
        size_t at;
    } cases[] = {{44100.0f, 25138}, {48000.0f, 27361}, {96000.0f, 54721}, {192000.0f, 109441}, {384000.0f, 130560}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.rate);
        FxRig rig("mtd1", c.rate);
        ASSERT_TRUE(rig.Ok());
        SilenceTaps(rig);
        rig.Set(kDelay, 1.0f);
        rig.Set(kLevel, 1.0f);
        const Stereo r = rig.ImpulseResponse(131072, 0.5f);
        EXPECT_EQ(test::Onset(r.left), c.at);
        // Nothing else: a fractional delay spreads the echo over two samples at most.
        for (const test::Echo& e : test::Echoes(r.left, 1e-6f))
            EXPECT_LE(e.at - c.at, 1u) << "echo at " << e.at;
    }
}

TEST(FxMultiTap, Tap1RepeatsEveryDelayPlusOneAndDecaysByItsFeedback)
{
    // Tap 1 at 300 ms (14401 samples); each pass through the loop takes one
    // sample more. The loop gain is the feedback, never quite 1.
    constexpr float kLimit = 0.999969482421875f;
    struct Case
    {
        const char* what;
        float feedback;  // normalised
        bool kinetra;    // slot 0 at +100 on top
        float ratio;
    };
    const Case cases[] = {
        {"+50", 0.75f, false, 0.5f * kLimit},
        {"-50", 0.25f, false, -0.5f * kLimit},
        {"+100 pushed further by Kinetra", 1.0f, true, kLimit},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        FxRig rig("mtd1");
        ASSERT_TRUE(rig.Ok());
        SilenceTaps(rig);
        rig.Set(kLevel, 1.0f);
        rig.Set(kFeedback, c.feedback);
        if (c.kinetra)
            rig.SetKinetra(0, 1.0f, 1.0f, 1.0f);  // a source, amount +100, value at the top: modulation +1
        rig.Settle();
        const Stereo r = rig.ImpulseResponse(60000, 0.5f);
        const std::vector<test::Echo> echoes = test::Echoes(r.left, 1e-4f);
        ASSERT_EQ(echoes.size(), 4u);
        for (size_t k = 0; k < echoes.size(); ++k)
        {
            EXPECT_EQ(echoes[k].at, 14401 + k * 14402) << "echo " << k;
            if (k > 0)
            {
                EXPECT_NEAR(echoes[k].value / echoes[k - 1].value, c.ratio, 1e-5f) << "echo " << k;
            }
        }
        // The dry gain rests some 150 dB down.
        EXPECT_LT(test::PeakAbs(r.right), 1e-6f);
    }
}

// Arrival of the echo of each impulse of a train, from the centre of its
// interpolated samples.
std::vector<double> EchoDelays(const std::vector<float>& out, size_t period)
{
    constexpr float kFloor = 1e-6f;  // below this is the dry path's rest
    std::vector<double> delays;
    size_t i = 0;
    while (i < out.size())
    {
        if (std::fabs(out[i]) <= kFloor)
        {
            ++i;
            continue;
        }
        double weight = 0.0, moment = 0.0;
        for (; i < out.size() && std::fabs(out[i]) > kFloor; ++i)
        {
            weight += out[i];
            moment += out[i] * static_cast<double>(i);
        }
        const size_t sent = delays.size() * period;
        delays.push_back(moment / weight - static_cast<double>(sent));
    }
    return delays;
}

TEST(FxMultiTap, DepthSweepsTheDelayBy480SamplesAtEveryRate)
{
    // Tap 3 at 20 ms with the deepest modulation and the LFO at 1 Hz: over
    // one LFO cycle the delay runs from its base up by 480 samples and back,
    // whatever the rate.
    for (float rate : {44100.0f, 48000.0f, 96000.0f})
    {
        SCOPED_TRACE(rate);
        FxRig rig("mtd1", rate);
        ASSERT_TRUE(rig.Ok());
        SilenceTaps(rig);
        rig.Set(kDepth + 8, 1.0f);
        rig.Set(kLevel + 8, 1.0f);
        rig.Quiet();
        constexpr size_t kPeriod = 64;
        Stereo train(rig.Frames(1.2));
        for (size_t i = 0; i < train.size(); i += kPeriod)
            train.left[i] = train.right[i] = 0.5f;
        const std::vector<double> delays = EchoDelays(rig.Run(train).left, kPeriod);
        ASSERT_GT(delays.size(), train.size() / kPeriod - 60);
        const auto [low, high] = std::minmax_element(delays.begin(), delays.end());
        EXPECT_NEAR(*high - *low, 480.0, 2.0);
        EXPECT_NEAR(*low, rate * 0.02 + 1.0, 1.0);
    }
}

TEST(FxMultiTap, SilentTapsLeaveTheDryPathAtItsShapedGain)
{
    // Dry/wet at its default 50: the shaped law's dry gain is 0.75.
    FxRig rig("mtd1");
    ASSERT_TRUE(rig.Ok());
    for (int32_t tap = 0; tap < 4; ++tap)
        rig.Set(kLevel + 4 * tap, 0.0f);
    rig.Settle();
    const Stereo in = test::Noise(rig.Frames(0.5), 0.5f, 3);
    Stereo expected = in;
    for (int32_t ch = 0; ch < 2; ++ch)
        for (float& v : expected.channel(ch))
            v *= 0.75f;
    EXPECT_LE(test::MaxDifference(rig.Run(in), expected), 1e-5f);
}

TEST(FxMultiTap, ParameterTexts)
{
    FxRig rig("mtd1");
    ASSERT_TRUE(rig.Ok());
    CZ7163FxDsp& dsp = rig.Dsp();
    test::ExpectParameterTexts(dsp, {
        {kLfo, "LFO Freq", "Hz", " 1.000"},
        {kLfo, "LFO Freq", "Hz", "13.000", 1.0f},
        {kDelay, "Tap1(000) Delay Time", "ms", "300.00"},
        {kDelay, "Tap1(000) Delay Time", "ms", "570.00", 1.0f},
        {kDepth, "Tap1(000) Depth", "", " 5.00"},
        {kLevel, "Tap1(000) Level", "", "10.00"},
        {kPan, "Tap1(000) Pan", "", "L6.00"},
        {kPan, "Tap1(000) Pan", "", "Center", 0.5f},
        {kPan + 4, "Tap2(180) Pan", "", "R6.00"},
        {45, "Tap4(270) Delay Time", "ms", " 20.00"},
        {kFeedback, "Tap1(000) Feedback", "", "+ 20.0"},
        {17, "Kinetra0:Amount", "", "50.000", 0.75f},
        {18, "Kinetra:Tap1 Feedback", "", "   0.0"},
        {22, "Kinetra1:Value", "", "   0.0"},
        {1, "Dry/Wet", "", "050:050"},
        {50, "", "", "", 0.3f},
    });

    // Values are kept as given and read back; indices past the table take nothing.
    EXPECT_FLOAT_EQ(dsp.SetParameter(kDelay + 4, 0.3f, 0), 0.3f);
    EXPECT_FLOAT_EQ(dsp.GetParameter(kDelay + 4), 0.3f);
    EXPECT_FLOAT_EQ(dsp.GetParameter(50), 0.0f);
    EXPECT_FLOAT_EQ(dsp.GetDefaultParameter(1), 0.5f);
    EXPECT_FLOAT_EQ(dsp.GetDefaultParameter(kPan + 4), 1.0f);
}

}  // namespace
}  // namespace trov::z7163
