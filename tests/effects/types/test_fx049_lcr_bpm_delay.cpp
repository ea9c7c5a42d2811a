// "LCR BPM Delay": the three taps at their note lengths and sides, the
// feedback of the centre tap, the spread, the summed and clamped input, the
// host's tempo against the type's own, "OVER!!", tempo changes while audio
// runs, and the parameter texts.
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "effects/types/fx049_lcr_bpm_delay.h"
#include "tests/effects/kit/fx_echoes.h"
#include "tests/effects/kit/fx_type_checks.h"
#include "tests/effects/kit/fx_type_test.h"

namespace trov::z7163 {
namespace {

using enum CFx049Dsp::OwnParameter;

enum
{
    kNoteL = 34,
    kTimesL = 35,
    kLevelL = 36,
    kNoteC = 37,
    kTimesC = 38,
    kLevelC = 39,
    kNoteR = 40,
    kTimesR = 41,
    kLevelR = 42,
};

// The wet signal alone.
void WetOnly(FxRig& rig)
{
    rig.Set(1, 1.0f);
    rig.Settle();
}

// The wet signal of one tap (its level parameter given) alone, with the
// feedback given (normalised; 0.5 is none).
void OneTapOnly(FxRig& rig, int32_t level, float feedback = 0.5f)
{
    for (int32_t other : {kLevelL, kLevelC, kLevelR})
        if (other != level)
            rig.Set(other, 0.0f);
    rig.Set(kFeedback, feedback);
    WetOnly(rig);
}

std::string Status(FxRig& rig)
{
    return test::DisplayOf(rig.Dsp(), kStatus, 0.0f);
}

TEST(FxLcrDelay, DefaultTapsLandAtTheirNoteLengthsOnTheirSides)
{
    // Host at 120 BPM, 48 kHz: R "1/8" 12000 samples, L "1/16" x 3 18000,
    // C "1/2" 48000 on both sides; every level 0.4 of the summed input (0.5).
    // The centre echo comes back into the line one sample later at 0.1 and
    // is heard again from every tap.
    FxRig rig("bd1 ");
    ASSERT_TRUE(rig.Ok());
    WetOnly(rig);
    const Stereo r = rig.ImpulseResponse(100000, 0.25f);
    test::ExpectEchoes(r.left, {{18000, 0.2f}, {48000, 0.2f}, {66001, 0.02f}, {96001, 0.02f}}, 1e-3f, 1e-4f, "left");
    test::ExpectEchoes(r.right, {{12000, 0.2f}, {48000, 0.2f}, {60001, 0.02f}, {96001, 0.02f}}, 1e-3f, 1e-4f,
                       "right");
}

TEST(FxLcrDelay, SpreadNarrowsTheImage)
{
    // The L echo (18000) and the R echo (12000) of an impulse summing to 0.5.
    struct Case
    {
        float spread;  // normalised: 1.0 is 50
        float lLeft, lRight, rLeft, rRight;
    };
    const Case cases[] = {
        {1.0f, 0.2f, 0.0f, 0.0f, 0.2f},
        {0.5f, 0.15f, 0.05f, 0.05f, 0.15f},
        {0.0f, 0.1f, 0.1f, 0.1f, 0.1f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.spread);
        FxRig rig("bd1 ");
        ASSERT_TRUE(rig.Ok());
        rig.Set(kSpread, c.spread);
        WetOnly(rig);
        const Stereo r = rig.ImpulseResponse(20000, 0.25f);
        EXPECT_NEAR(r.left[18000], c.lLeft, 1e-5f);
        EXPECT_NEAR(r.right[18000], c.lRight, 1e-5f);
        EXPECT_NEAR(r.left[12000], c.rLeft, 1e-5f);
        EXPECT_NEAR(r.right[12000], c.rRight, 1e-5f);
    }
}

TEST(FxLcrDelay, InputIsTheSumOfBothChannelsClampedAtTheLine)
{
    const struct
    {
        float amplitude;
        Side side;
        float echo;  // 0.4 of what enters the line
    } cases[] = {
        {0.25f, Side::Both, 0.2f},
        {0.25f, Side::Left, 0.1f},
        {0.8f, Side::Both, 0.4f},  // 1.6 is held at 1
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.amplitude);
        FxRig rig("bd1 ");
        ASSERT_TRUE(rig.Ok());
        OneTapOnly(rig, kLevelR);
        EXPECT_NEAR(rig.ImpulseResponse(13000, c.amplitude, c.side).right[12000], c.echo, 1e-5f);
    }
}

TEST(FxLcrDelay, OnlyTheFedBackCentreEchoIsDamped)
{
    // With High Damp at 500 Hz the first centre echo is still one clean
    // sample; the repeat that went round the loop is smeared out.
    FxRig rig("bd1 ");
    ASSERT_TRUE(rig.Ok());
    rig.SetReal(kHighDamp, 500.0f, 20.0f, 20001.0f);
    OneTapOnly(rig, kLevelC, 1.0f);
    const Stereo r = rig.ImpulseResponse(100000, 0.25f);
    EXPECT_NEAR(r.left[48000], 0.2f, 1e-5f);
    EXPECT_LT(std::fabs(r.left[47999]) + std::fabs(r.left[48001]), 1e-6f);
    float repeat = 0.0f;
    for (size_t i = 96001; i < r.size(); ++i)
        repeat = std::max(repeat, std::fabs(r.left[i]));
    EXPECT_GT(repeat, 0.0f);
    EXPECT_LT(repeat, 0.2f * 0.1f);
}

TEST(FxLcrDelay, HostTempoMovesTheTapsOnlyInMidiMode)
{
    // The R tap, "1/8": what the host sends that is not a tempo changes
    // nothing; the rest is kept within 20..400 BPM.
    FxRig rig("bd1 ");
    ASSERT_TRUE(rig.Ok());
    OneTapOnly(rig, kLevelR);
    CZ7163FxDsp& dsp = rig.Dsp();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const struct
    {
        float bpm;
        size_t at;
    } steps[] = {
        {90.0f, 16000}, {nan, 16000}, {inf, 16000}, {-inf, 16000}, {0.0f, 16000},
        {-60.0f, 16000}, {1e6f, 3600}, {1.0f, 72000}, {120.0f, 12000},
    };
    for (const auto& s : steps)
    {
        SCOPED_TRACE(s.bpm);
        dsp.SetTempo(s.bpm, 0);
        EXPECT_EQ(rig.Latency(Side::Both, Side::Right, 80000), s.at);
    }
    // The type's own tempo, 209.5 BPM, holds against the host's.
    rig.Set(kTempo, 0.5f);
    EXPECT_EQ(rig.Latency(Side::Both, Side::Right, 80000), 6873u);
    dsp.SetTempo(90.0f, 0);
    EXPECT_EQ(rig.Latency(Side::Both, Side::Right, 80000), 6873u);
    rig.Set(kTempo, 0.0f);  // "MIDI" again
    EXPECT_EQ(rig.Latency(Side::Both, Side::Right, 80000), 16000u);
}

TEST(FxLcrDelay, OverIsShownWhileATapIsCutToTheLine)
{
    FxRig rig("bd1 ");
    ASSERT_TRUE(rig.Ok());
    OneTapOnly(rig, kLevelC);
    CZ7163FxDsp& dsp = rig.Dsp();
    EXPECT_EQ(Status(rig), "----");
    dsp.SetTempo(20.0f, 0);  // "1/2" at 20 BPM is 6 s
    EXPECT_EQ(Status(rig), "OVER!!");
    dsp.SetTempo(120.0f, 0);
    EXPECT_EQ(Status(rig), "----");
    // "1/1" sixteen times: 32 s at 120 BPM, held at the line's 262143 samples.
    rig.Set(kNoteC, 1.0f);
    rig.Set(kTimesC, 1.0f);
    EXPECT_EQ(Status(rig), "OVER!!");
    EXPECT_EQ(rig.Latency(Side::Both, Side::Left, 262200), 262143u);
    rig.Set(kTimesC, 0.0f);  // 2 s
    EXPECT_EQ(Status(rig), "----");
    EXPECT_EQ(rig.Latency(Side::Both, Side::Left, 100000), 96000u);
}

TEST(FxLcrDelay, TempoChangesWhileAudioRunsStayInsideTheLine)
{
    // Every block a new tempo, the host's or the type's own, from one end of
    // the range to the other and beyond, at the lowest and highest rates.
    const float tempos[] = {20.0f, 400.0f, 0.0f, 1e9f, std::numeric_limits<float>::quiet_NaN(), 33.3f, -7.0f, 250.0f};
    for (float rate : {8000.0f, 48000.0f, 384000.0f})
    {
        SCOPED_TRACE(rate);
        FxRig rig("bd1 ", rate);
        ASSERT_TRUE(rig.Ok());
        rig.Heavy();
        const Stereo noise = test::Noise(256, 0.9f, 41);
        float peak = 0.0f;
        bool finite = true;
        for (int32_t block = 0; block < 400; ++block)
        {
            if (block % 2 == 0)
                rig.Dsp().SetTempo(tempos[(block / 2) % 8], 0);
            else
                rig.Set(kTempo, static_cast<float>((block * 37) % 101) / 100.0f);
            const Stereo out = rig.Run(noise);
            peak = std::max(peak, test::PeakAbs(out));
            finite = finite && test::AllFinite(out);
        }
        EXPECT_TRUE(finite);
        EXPECT_LE(peak, 1.0f);
        EXPECT_EQ(rig.NonFinite(), 0u);
    }
}

TEST(FxLcrDelay, ParameterTexts)
{
    FxRig rig("bd1 ");
    ASSERT_TRUE(rig.Ok());
    CZ7163FxDsp& dsp = rig.Dsp();
    test::ExpectParameterTexts(dsp, {
        {kTempo, "", "", "MIDI"},
        {kTempo, "", "", "209.5", 0.5f},
        {kStatus, "", "", "----", 1.0f},
        {kNoteL, "L Delay Base Note", "", "1/16"},
        {kTimesL, "L Times", "", "      3"},
        {kLevelL, "L Level", "", "20.00"},
        {kNoteC, "C Delay Base Note", "", "1/2"},
        {kNoteR, "R Delay Base Note", "", "1/8"},
        {kTimesR, "R Times", "", "      1"},
        {kFeedback, "Feedback (C Delay)", "", "+ 10.0"},
        {kHighDamp, "High Damp", "Hz", "Thru "},
        {kLowDamp, "Low Damp", "Hz", "  1.00"},
        {kInputTrim, "Input Trim", "", "100.0"},
        {kSpread, "Spread", "", "50.00"},
        {18, "Kinetra:Feedback", "", "   0.0"},
        {21, "Kinetra1:Amount", "", "0.000", 0.5f},
        {22, "Kinetra:Input Level", "", "   0.0"},
        {26, "Kinetra2:Value", "", "   0.0"},
        {48, "", "", "", 0.5f},
    });

    EXPECT_FLOAT_EQ(dsp.SetParameter(kNoteC, 0.3f, 0), 2.0f / 7.0f);
    EXPECT_FLOAT_EQ(dsp.SetParameter(kTimesC, 0.2f, 0), 3.0f / 15.0f);
    EXPECT_FLOAT_EQ(dsp.GetParameter(kTimesC), 0.2f);
    EXPECT_FLOAT_EQ(dsp.SetParameter(kLevelC, 0.3f, 0), 0.3f);
    EXPECT_FLOAT_EQ(dsp.GetDefaultParameter(1), 0.5f);
    EXPECT_FLOAT_EQ(dsp.GetParameter(48), 0.0f);
}

}  // namespace
}  // namespace trov::z7163
