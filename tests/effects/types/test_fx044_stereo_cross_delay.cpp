// "Stereo/Cross Delay": echo positions and sides in Stereo and Cross mode,
// the spread, tempo-locked times with the host's tempo or the type's own,
// "OVER!!", the line at high rates, the damping chain, the Kinetra slots and
// the parameter texts.
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "effects/types/fx044_stereo_cross_delay.h"
#include "tests/effects/kit/fx_echoes.h"
#include "tests/effects/kit/fx_type_checks.h"
#include "tests/effects/kit/fx_type_test.h"

namespace trov::z7163 {
namespace {

using enum CFx044Dsp::OwnParameter;

constexpr float kStereo = 0.0f;
constexpr float kCross = 1.0f;

// The wet signal alone, without feedback.
void WetOnly(FxRig& rig, float mode)
{
    rig.Set(1, 1.0f);
    rig.Set(kMode, mode);
    rig.Set(kFeedbackL, 0.5f);
    rig.Set(kFeedbackR, 0.5f);
    rig.Settle();
}

std::vector<size_t> Positions(const std::vector<float>& x, float threshold)
{
    std::vector<size_t> at;
    for (const test::Echo& e : test::Echoes(x, threshold))
        at.push_back(e.at);
    return at;
}

std::string Status(FxRig& rig)
{
    return test::DisplayOf(rig.Dsp(), kStatus, 0.0f);
}

TEST(FxCrossDelay, StereoKeepsEachEchoOnItsSideAndCrossPingPongs)
{
    // 300 ms is 14400 samples at 48 kHz; each pass through the loop takes one
    // sample more. An impulse on the left input only, feedback 50.
    struct Case
    {
        const char* what;
        float mode;
        std::vector<size_t> left, right;
    };
    const Case cases[] = {
        {"Stereo", kStereo, {14400, 28801, 43202, 57603}, {}},
        {"Cross", kCross, {28801, 57603}, {14400, 43202}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        FxRig rig("cd1 ");
        ASSERT_TRUE(rig.Ok());
        WetOnly(rig, c.mode);
        rig.Set(kFeedbackL, 0.75f);
        rig.Set(kFeedbackR, 0.75f);
        rig.Settle();
        const Stereo r = rig.ImpulseResponse(60000, 0.5f, Side::Left);
        EXPECT_EQ(Positions(r.left, 1e-3f), c.left);
        EXPECT_EQ(Positions(r.right, 1e-3f), c.right);
        // Each echo is half the one before (the damping chain at "Thru" and
        // 1 Hz passes an impulse within 0.01 %).
        std::vector<float> echoes;
        for (size_t i = 0; i < r.size(); ++i)
            if (std::fabs(r.left[i]) + std::fabs(r.right[i]) > 1e-3f)
                echoes.push_back(std::fabs(r.left[i]) + std::fabs(r.right[i]));
        ASSERT_EQ(echoes.size(), 4u);
        EXPECT_NEAR(echoes[0], 0.5f, 1e-4f);
        for (size_t k = 1; k < echoes.size(); ++k)
            EXPECT_NEAR(echoes[k] / echoes[k - 1], 0.5f, 1e-4f) << "echo " << k;
    }
}

TEST(FxCrossDelay, SpreadPlacesTheEchoes)
{
    // The echo of a left impulse (0.5) at 14400 samples.
    struct Case
    {
        float mode;
        float spread;  // normalised: 1.0 is +50
        float left, right;
    };
    const Case cases[] = {
        {kStereo, 1.0f, 0.5f, 0.0f},
        {kStereo, 0.5f, 0.25f, 0.25f},
        {kStereo, 0.0f, 0.0f, 0.5f},
        {kStereo, 0.75f, 0.375f, 0.125f},
        {kCross, 1.0f, 0.0f, 0.5f},
        {kCross, 0.0f, 0.5f, 0.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << "mode " << c.mode << " spread " << c.spread);
        FxRig rig("cd1 ");
        ASSERT_TRUE(rig.Ok());
        WetOnly(rig, c.mode);
        rig.Set(kSpread, c.spread);
        rig.Settle();
        const Stereo r = rig.ImpulseResponse(15000, 0.5f, Side::Left);
        EXPECT_NEAR(r.left[14400], c.left, 1e-4f);
        EXPECT_NEAR(r.right[14400], c.right, 1e-4f);
    }
}

TEST(FxCrossDelay, TempoLockedTimesFollowTheHostOnlyInMidiMode)
{
    FxRig rig("cd1 ");
    ASSERT_TRUE(rig.Ok());
    WetOnly(rig, kStereo);
    rig.Set(kTempoSync, 1.0f);
    rig.Set(kBaseNote, 2.0f / 7.0f);  // "1/8"
    rig.Set(kTimesL, 2.0f / 15.0f);   // 3
    CZ7163FxDsp& dsp = rig.Dsp();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    constexpr size_t kLine = 131072;

    // Three eighths: 0.75 s at 120 BPM (the rig's host tempo).
    EXPECT_EQ(rig.Latency(Side::Left, Side::Left, kLine), 36000u);
    EXPECT_EQ(Status(rig), "----");

    // Host tempos as they come; what is not a tempo changes nothing, the
    // rest is kept within 20..400 BPM. At 20 BPM the delay is longer than
    // the line: it stops at the line's end and the status says so.
    const struct
    {
        float bpm;
        size_t at;
        const char* status;
    } hostTempos[] = {
        {60.0f, 72000, "----"}, {nan, 72000, "----"},  {0.0f, 72000, "----"},        {-90.0f, 72000, "----"},
        {inf, 72000, "----"},   {1e6f, 10800, "----"}, {1.0f, 131071, "OVER!!"},     {120.0f, 36000, "----"},
    };
    for (const auto& h : hostTempos)
    {
        SCOPED_TRACE(h.bpm);
        dsp.SetTempo(h.bpm, 0);
        EXPECT_EQ(rig.Latency(Side::Left, Side::Left, kLine), h.at);
        EXPECT_EQ(Status(rig), h.status);
    }

    // The type's own tempo (209.5 BPM) holds against the host's.
    rig.Set(kTempo, 0.5f);
    EXPECT_EQ(rig.Latency(Side::Left, Side::Left, kLine), 20620u);
    dsp.SetTempo(90.0f, 0);
    EXPECT_EQ(rig.Latency(Side::Left, Side::Left, kLine), 20620u);

    // "1/1" sixteen times at 20 BPM is 192 s: cut to the line, "OVER!!",
    // and the status stays after tempo sync is switched off.
    rig.Set(kTempo, 0.0f);
    dsp.SetTempo(20.0f, 0);
    rig.Set(kBaseNote, 1.0f);
    rig.Set(kTimesL, 1.0f);
    EXPECT_EQ(rig.Latency(Side::Left, Side::Left, kLine), 131071u);
    EXPECT_EQ(Status(rig), "OVER!!");
    rig.Set(kTempoSync, 0.0f);
    EXPECT_EQ(rig.Latency(Side::Left, Side::Left, kLine), 14400u);
    EXPECT_EQ(Status(rig), "OVER!!");
}

TEST(FxCrossDelay, FreeTimesFitTheLineUpTo192kHzAndAreCutToItAbove)
{
    const struct
    {
        float rate;
        size_t at;
    } cases[] = {{44100.0f, 29988}, {48000.0f, 32640}, {96000.0f, 65280}, {192000.0f, 130560}, {384000.0f, 131071}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.rate);
        FxRig rig("cd1 ", c.rate);
        ASSERT_TRUE(rig.Ok());
        WetOnly(rig, kStereo);
        EXPECT_FLOAT_EQ(rig.Set(kDelayL, 1.0f), 1.0f);  // 680 ms
        EXPECT_EQ(rig.Latency(Side::Left, Side::Left, 131100), c.at);
    }
}

TEST(FxCrossDelay, DampingChainShapesTheEchoes)
{
    // Delay 0: the echo is the input through the damping chain. "High Damp"
    // is a one-pole low-pass and "Low Damp" a one-pole high-pass, each -3 dB
    // at its frequency.
    struct Case
    {
        float highDamp, lowDamp;  // Hz
        double freq;
        double low, high;  // dB
    };
    const Case cases[] = {
        {20001.0f, 1.0f, 1000.0, -0.05, 0.05},    // "Thru" and 1 Hz pass the band
        {20001.0f, 1.0f, 15000.0, -0.05, 0.05},
        {20001.0f, 1.0f, 40.0, -0.05, 0.05},
        {1000.0f, 1.0f, 100.0, -0.1, 0.0},
        {1000.0f, 1.0f, 1000.0, -3.11, -2.91},
        {1000.0f, 1.0f, 10000.0, -25.0, -15.0},
        {20001.0f, 200.0f, 2000.0, -0.1, 0.0},
        {20001.0f, 200.0f, 200.0, -3.11, -2.91},
        {20001.0f, 200.0f, 20.0, -25.0, -15.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.highDamp << " " << c.lowDamp << " at " << c.freq);
        FxRig rig("cd1 ");
        ASSERT_TRUE(rig.Ok());
        WetOnly(rig, kStereo);
        rig.Set(kDelayL, 0.0f);
        rig.Set(kDelayR, 0.0f);
        rig.SetReal(kHighDamp, c.highDamp, 20.0f, 20001.0f);
        rig.SetReal(kLowDamp, c.lowDamp, 1.0f, 5300.0f);
        rig.Settle();
        const test::ChannelDb g = rig.GainDb(c.freq, {.settle = 0.5});
        EXPECT_GE(g.left, c.low);
        EXPECT_LE(g.left, c.high);
        EXPECT_NEAR(g.right, g.left, 1e-4);
    }
}

// When the input stops, the echoes die away to exact zero, damped or not,
// with feedback of either sign, in both modes.
TEST(FxCrossDelay, TheTailFallsToExactZero)
{
    struct Case
    {
        float mode, highDamp, lowDamp, feedback;  // Hz, Hz, -100..100
    };
    const Case cases[] = {
        {kStereo, 20001.0f, 1.0f, 15.0f},   // the defaults
        {kCross, 20001.0f, 1.0f, 60.0f},
        {kStereo, 2000.0f, 200.0f, -80.0f},
        {kCross, 300.0f, 1.0f, 60.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.mode << " " << c.highDamp << " " << c.lowDamp << " " << c.feedback);
        FxRig rig("cd1 ");
        ASSERT_TRUE(rig.Ok());
        rig.Set(kMode, c.mode);
        rig.SetReal(kHighDamp, c.highDamp, 20.0f, 20001.0f);
        rig.SetReal(kLowDamp, c.lowDamp, 1.0f, 5300.0f);
        rig.SetReal(kFeedbackL, c.feedback, -100.0f, 100.0f);
        rig.SetReal(kFeedbackR, c.feedback, -100.0f, 100.0f);
        rig.Settle();
        rig.RunSeconds(0.5, 0.8f, 3);
        const Stereo tail = rig.Run(Stereo(rig.Frames(20.0)));
        const size_t last = rig.Frames(1.0);
        Stereo end;
        end.left.assign(tail.left.end() - static_cast<std::ptrdiff_t>(last), tail.left.end());
        end.right.assign(tail.right.end() - static_cast<std::ptrdiff_t>(last), tail.right.end());
        EXPECT_EQ(test::PeakAbs(end), 0.0f) << "the tail ends at " << test::Db(test::PeakAbs(end)) << " dBFS";
        EXPECT_EQ(rig.Subnormals(), 0u);
    }
}

TEST(FxCrossDelay, KinetraSlotsMoveTheFeedbackAndTheInputLevel)
{
    // Slot 2 at -100 with its value at the top takes the input level to 0;
    // slot 0 at +100 with its value at 3/4 adds 50 to the left feedback (0).
    FxRig rig("cd1 ");
    ASSERT_TRUE(rig.Ok());
    WetOnly(rig, kStereo);
    rig.SetKinetra(2, 1.0f, 0.0f, 1.0f);
    rig.Settle();
    EXPECT_LT(test::PeakAbs(rig.ImpulseResponse(15000, 0.5f, Side::Left)), 1e-6f);
    rig.Set(26, 0.5f);  // no modulation
    rig.SetKinetra(0, 1.0f, 1.0f, 0.75f);
    rig.Settle();
    const std::vector<test::Echo> echoes = test::Echoes(rig.ImpulseResponse(30000, 0.5f, Side::Left).left, 1e-3f);
    ASSERT_EQ(echoes.size(), 2u);
    EXPECT_NEAR(echoes[1].value / echoes[0].value, 0.5f, 1e-4f);
}

TEST(FxCrossDelay, ParameterTextsAndSteps)
{
    FxRig rig("cd1 ");
    ASSERT_TRUE(rig.Ok());
    CZ7163FxDsp& dsp = rig.Dsp();
    test::ExpectParameterTexts(dsp, {
        {kMode, "Stereo/Cross", "", "Stereo"},
        {kMode, "Stereo/Cross", "", "Cross", 1.0f},
        {kDelayL, "L Delay Time", "ms", "300.0"},
        {kFeedbackR, "R Feedback", "", "+ 15.0"},
        {kHighDamp, "High Damp", "Hz", "Thru "},
        {kHighDamp, "High Damp", "Hz", " 20.00", 0.0f},
        {kLowDamp, "Low Damp", "Hz", "  1.00"},
        {kInputTrim, "Input Trim", "", "100.0"},
        {kSpread, "Spread", "", "+50.0"},
        {kSpread, "Spread", "", "  0.0", 0.5f},
        {kTempoSync, "Tempo Sync", "", "Off"},
        {kTempoSync, "Tempo Sync", "", "On", 1.0f},
        {kTempo, "", "", "MIDI"},
        {kTempo, "", "", "400.0", 1.0f},
        {kBaseNote, "Base Note", "", "1/4"},
        {kTimesL, "L Times", "", "      1"},
        {kTimesR, "R Times", "", "     16", 1.0f},
        {kStatus, "", "", "----"},
        {18, "Kinetra:L Feedback", "", "   0.0"},
        {22, "Kinetra:R Feedback", "", "   0.0"},
        {25, "Kinetra2:Amount", "", "-50.000", 0.25f},
        {26, "Kinetra:Input Level", "", "   0.0"},
        {30, "Kinetra3:Value", "", "   0.0"},
        {1, "Dry/Wet", "", "050:050"},
        {47, "", "", "", 0.5f},
    });

    // Stepped parameters return their step; GetParameter gives what was passed.
    const struct
    {
        int32_t index;
        float value, returned;
    } steps[] = {
        {kMode, 0.7f, 1.0f},
        {kMode, 0.3f, 0.0f},
        {kDelayL, 0.7f, 476.0f / 680.0f},
        {kBaseNote, 0.3f, 2.0f / 7.0f},
        {kTimesR, 0.2f, 3.0f / 15.0f},
        {kTempoSync, 0.6f, 1.0f},
        {kFeedbackL, 0.3f, 0.3f},
        {kFeedbackL, std::numeric_limits<float>::quiet_NaN(), 0.0f},
    };
    for (const auto& s : steps)
    {
        EXPECT_FLOAT_EQ(dsp.SetParameter(s.index, s.value, 0), s.returned) << "parameter " << s.index;
        if (!std::isnan(s.value))
        {
            EXPECT_FLOAT_EQ(dsp.GetParameter(s.index), s.value) << "parameter " << s.index;
        }
    }
    EXPECT_FLOAT_EQ(dsp.GetDefaultParameter(kHighDamp), 1.0f);
    EXPECT_FLOAT_EQ(dsp.GetDefaultParameter(1), 0.5f);
    EXPECT_FLOAT_EQ(dsp.GetParameter(47), 0.0f);
}

}  // namespace
}  // namespace trov::z7163
