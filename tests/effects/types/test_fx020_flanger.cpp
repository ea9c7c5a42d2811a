// The Flanger measured: comb notches where the delay puts them, the
// feedback's sign and amount in the echoes, the depth, shape, waveform and
// rate of the sweep read back from a ramp, the stereo phase, and the
// bipolar dry/wet law at its defaults.
#include <algorithm>
#include <cmath>
#include <string>

#include "effects/types/fx020_flanger.h"
#include "tests/effects/kit/fx_mod_measure.h"
#include "tests/effects/kit/fx_type_test.h"
#include "values/param_value.h"

namespace trov::z7163 {
namespace {

using enum CFx020Dsp::OwnParameter;

enum
{
    kDryWet = 1,
    kWaveform = 33,
    kShape = 34,
    kLrPhase = 35,
    kLfoFreq = 36,
    kTempoSync = 37,
    kTempo = 38,
    kBaseNote = 39,
    kTimes = 40,
};

constexpr float kWetOnly = 1.0f;  // +100 on the bipolar scale
constexpr float kPlus50 = 0.75f;
constexpr float kMinus50 = 0.25f;
const double kPlus3_52Db = 20.0 * std::log10(1.5);  // dry and wet at 0.75, in phase

// A static comb: the delay `ms` with no modulation and no feedback.
void StaticDelay(FxRig& rig, float delayTimeParam)
{
    rig.SetReal(kDelayTime, delayTimeParam, 0.0f, 140.0f);
    rig.SetReal(kDepth, 0.0f, 0.0f, 100.0f);
    rig.SetReal(kFeedback, 0.0f, -100.0f, 100.0f);
}

// The sweep read back from a ramp: wet only, no feedback, no base delay,
// triangle without shape, depth in percent, LFO at `lfoFreq` (1..230).
void SweepSetting(FxRig& rig, float depth, float lfoFreq)
{
    rig.Set(kDryWet, kWetOnly);
    rig.SetReal(kDelayTime, 0.0f, 0.0f, 140.0f);
    rig.SetReal(kFeedback, 0.0f, -100.0f, 100.0f);
    rig.Set(kWaveform, 0.0f);
    rig.SetReal(kShape, 0.0f, -100.0f, 100.0f);
    rig.SetReal(kDepth, depth, 0.0f, 100.0f);
    rig.SetReal(kLfoFreq, lfoFreq, 1.0f, 230.0f);
}

using Tracks = test::DelayTracks;

// The delay of each channel over `seconds` from Reset on (the first `skip`
// seconds, while the line fills and the frame fades in, left out).
Tracks SweepTracks(FxRig& rig, double seconds, double skip = 0.05)
{
    rig.Dsp().Reset();
    return test::RampDelays(rig, seconds, -0.95f, 0, 1, skip);
}

TEST(Flanger, CombNotchesSitWhereTheDelayPutsThem)
{
    // A 1 ms delay: +50 adds dry and wet in phase at 1, 2 kHz and cancels
    // them at 0.5, 1.5 kHz; -50 inverts the wet signal and swaps the two.
    struct Case
    {
        float dryWet;
        double freq;
        bool notch;
    };
    const Case cases[] = {
        {kPlus50, 1000.0, false}, {kPlus50, 500.0, true}, {kPlus50, 1500.0, true}, {kPlus50, 2000.0, false},
        {kMinus50, 500.0, false}, {kMinus50, 1000.0, true}, {kMinus50, 2000.0, true}, {kMinus50, 1500.0, false},
    };
    for (float rate : {48000.0f, 96000.0f})
    {
        FxRig rig("fl1 ", rate);
        ASSERT_TRUE(rig.Ok());
        StaticDelay(rig, 10.0f);
        for (const Case& c : cases)
        {
            SCOPED_TRACE(testing::Message() << rate << " Hz, dry/wet " << c.dryWet << ", " << c.freq << " Hz");
            rig.Set(kDryWet, c.dryWet);
            rig.Settle();
            const double db = rig.GainDb(c.freq).left;
            if (c.notch)
                EXPECT_LT(db, -40.0);
            else
                EXPECT_NEAR(db, kPlus3_52Db, 0.01);
        }
    }
}

TEST(Flanger, WetSignalArrivesAfterTheDelayTime)
{
    struct Case
    {
        float param;
        double ms;
    };
    // The delay curve: tenths of a millisecond up to 10 ms, then whole ones.
    for (const Case c : {Case{10.0f, 1.0}, Case{100.0f, 10.0}, Case{140.0f, 50.0}})
        for (float rate : {44100.0f, 96000.0f})
        {
            SCOPED_TRACE(testing::Message() << c.param << " at " << rate);
            FxRig rig("fl1 ", rate);
            StaticDelay(rig, c.param);
            rig.Set(kDryWet, kWetOnly);
            const auto expected = static_cast<size_t>(std::lround(c.ms * 0.001 * rate));
            EXPECT_EQ(rig.Latency(test::Side::Both, test::Side::Left, expected + 100), expected);
            EXPECT_EQ(rig.Latency(test::Side::Both, test::Side::Right, expected + 100), expected);
        }
}

TEST(Flanger, FeedbackSignAndAmountShowInTheEchoes)
{
    // Wet only, 1 ms: the loop runs through the line (48 samples) and the
    // damping stage (one more), so echo k arrives at 48 + 49 (k - 1).
    for (float feedback : {-50.0f, 50.0f, 90.0f, -100.0f})
    {
        SCOPED_TRACE(feedback);
        FxRig rig("fl1 ");
        StaticDelay(rig, 10.0f);
        rig.Set(kDryWet, kWetOnly);
        rig.SetReal(kFeedback, feedback, -100.0f, 100.0f);
        const Stereo h = rig.ImpulseResponse(400, 0.5f);
        const double fb = feedback / 100.0 * 0.999969482421875;
        EXPECT_NEAR(h.left[48], 0.5, 1e-4);
        EXPECT_NEAR(h.left[97] / h.left[48], fb, 1e-4);
        EXPECT_NEAR(h.left[146] / h.left[97], fb, 1e-4);
        EXPECT_NEAR(h.right[146] / h.right[97], fb, 1e-4);
        // Nothing between the echoes.
        EXPECT_EQ(h.left[60], 0.0f);
    }
}

TEST(Flanger, HighDampSmoothsTheEchoesButKeepsTheirSum)
{
    // The damping low-pass passes DC: each echo keeps its area times the
    // feedback while its peak drops.
    FxRig rig("fl1 ");
    StaticDelay(rig, 100.0f);  // 480 samples
    rig.Set(kDryWet, kWetOnly);
    rig.SetReal(kFeedback, 80.0f, -100.0f, 100.0f);
    rig.SetReal(kHighDamp, 500.0f, 20.0f, 20001.0f);
    const Stereo h = rig.ImpulseResponse(1400, 0.5f);
    auto area = [&h](size_t from, size_t to) {
        double sum = 0.0;
        for (size_t i = from; i < to; ++i)
            sum += h.left[i];
        return sum;
    };
    const double first = area(470, 490);
    const double second = area(950, 1400);
    EXPECT_NEAR(first, 0.5, 1e-4);
    EXPECT_NEAR(second / first, 0.8 * 0.999969482421875, 0.02);
    const float secondPeak = *std::max_element(h.left.begin() + 950, h.left.end());
    EXPECT_LT(secondPeak, 0.2f * 0.4f);
}

TEST(Flanger, DepthSetsTheSweep)
{
    // Depth curve: 20 gives 5/14 of 0.2, 50 gives 3/14, 100 gives the whole
    // 10 ms; the triangle runs from no delay to the depth and back.
    struct Case
    {
        float depth;
        double samples;  // at 48 kHz
    };
    for (const Case c : {Case{20.0f, 480.0 * 5.0 / 14.0 * 0.2}, Case{50.0f, 480.0 * 3.0 / 14.0}, Case{100.0f, 480.0}})
    {
        SCOPED_TRACE(c.depth);
        FxRig rig("fl1 ");
        SweepSetting(rig, c.depth, 100.0f);  // 2 Hz
        const Tracks t = SweepTracks(rig, 1.2);
        const auto [lo, hi] = std::minmax_element(t.left.begin(), t.left.end());
        EXPECT_NEAR(*lo, 0.0, 0.02);
        EXPECT_NEAR(*hi, c.samples, 0.002 * c.samples + 0.02);
        EXPECT_NEAR(test::Period(t.left, rig.Rate()), 0.5, 0.0025);
    }
}

TEST(Flanger, RightChannelFollowsTheLrPhase)
{
    const double depth = 480.0 * 3.0 / 14.0;
    FxRig rig("fl1 ");
    SweepSetting(rig, 50.0f, 100.0f);  // 2 Hz: a cycle of 24000 samples

    // The default +180: half a cycle apart, so the two triangles add up to the depth.
    Tracks t = SweepTracks(rig, 1.0);
    double worst = 0.0;
    for (size_t i = 0; i < t.left.size(); ++i)
        worst = std::max(worst, std::abs(t.left[i] + t.right[i] - depth));
    EXPECT_LT(worst, 0.05);

    // -180 is the same offset.
    rig.SetReal(kLrPhase, -180.0f, -180.0f, 180.0f);
    const Tracks minus = SweepTracks(rig, 1.0);
    EXPECT_EQ(minus.right, t.right);

    // 0: both channels sweep together.
    rig.SetReal(kLrPhase, 0.0f, -180.0f, 180.0f);
    t = SweepTracks(rig, 1.0);
    EXPECT_EQ(t.left, t.right);

    // +90: the right channel a quarter cycle after the left.
    rig.SetReal(kLrPhase, 90.0f, -180.0f, 180.0f);
    t = SweepTracks(rig, 1.0);
    worst = 0.0;
    for (size_t i = 6000; i < t.left.size(); ++i)
        worst = std::max(worst, std::abs(t.right[i] - t.left[i - 6000]));
    EXPECT_LT(worst, 0.05);
}

TEST(Flanger, ShapeBendsTheSweepAndTheWaveformSetsItsStart)
{
    // Over whole cycles a triangle w averages 1/2; shape +100 sweeps w^2
    // (1/3), shape -100 w (2 - w) (2/3).
    const double depth = 480.0 * 3.0 / 14.0;
    struct Case
    {
        float shape;
        double mean;
    };
    FxRig rig("fl1 ");
    SweepSetting(rig, 50.0f, 100.0f);
    for (const Case c : {Case{0.0f, 0.5}, Case{100.0f, 1.0 / 3.0}, Case{-100.0f, 2.0 / 3.0}})
    {
        SCOPED_TRACE(c.shape);
        rig.SetReal(kShape, c.shape, -100.0f, 100.0f);
        const Tracks t = SweepTracks(rig, 2.1);
        EXPECT_NEAR(test::Mean(t.left, 0, 96000) / depth, c.mean, 0.002);
    }

    // From Reset the triangle starts at no delay and returns there each
    // cycle (0.5 s at 2 Hz); the parabolic sine starts at half the depth and
    // reaches no delay a quarter cycle on.
    rig.SetReal(kShape, 0.0f, -100.0f, 100.0f);
    auto lowest = [&rig](const std::vector<double>& track) {
        // Searched between 0.3 and 0.8 s after Reset (the track starts at 0.05 s).
        const auto from = track.begin() + static_cast<std::ptrdiff_t>(rig.Frames(0.25));
        const auto to = track.begin() + static_cast<std::ptrdiff_t>(rig.Frames(0.75));
        return static_cast<double>(std::min_element(from, to) - track.begin()) / rig.Rate() + 0.05;
    };
    EXPECT_NEAR(lowest(SweepTracks(rig, 1.0).left), 0.5, 0.001);
    rig.Set(kWaveform, 1.0f);
    const Tracks sine = SweepTracks(rig, 1.0);
    EXPECT_NEAR(lowest(sine.left), 0.625, 0.003);  // a flat minimum
    EXPECT_NEAR(sine.left[rig.Frames(0.45)], 0.5 * depth, 0.02);  // 0.5 s: a whole cycle on
}

TEST(Flanger, LfoRateFreeOrLockedToTheTempo)
{
    struct Case
    {
        const char* what;
        float lfoFreq;   // free rate parameter
        float slotAmount, slotValue;  // Kinetra slot 0 (source set when the amount is not 0.5)
        bool sync;
        float tempo;     // tempo parameter (19: the host's)
        float host;
        int note;        // 2..9
        int times;
        double hz;
    };
    const Case cases[] = {
        {"free default", 25.0f, 0.5f, 0.5f, false, 19.0f, 120.0f, 6, 1, 0.5},
        {"free 100", 100.0f, 0.5f, 0.5f, false, 19.0f, 120.0f, 6, 1, 2.0},
        {"free top", 230.0f, 0.5f, 0.5f, false, 19.0f, 120.0f, 6, 1, 20.0},
        {"slot adds 20 Hz, limited", 25.0f, 0.0f, 0.0f, false, 19.0f, 120.0f, 6, 1, 20.0},
        {"slot adds 2.75 Hz", 25.0f, 1.0f, 0.75f, false, 19.0f, 120.0f, 6, 1, 3.25},
        {"host 120, 1/4", 25.0f, 0.5f, 0.5f, true, 19.0f, 120.0f, 6, 1, 2.0},
        {"host 120, 1/4 x16", 25.0f, 0.5f, 0.5f, true, 19.0f, 120.0f, 6, 16, 0.125},
        {"host 90, 1/4", 25.0f, 0.5f, 0.5f, true, 19.0f, 90.0f, 6, 1, 1.5},
        {"tempo 150, 1/8", 25.0f, 0.5f, 0.5f, true, 150.0f, 90.0f, 4, 1, 5.0},
        {"tempo 150, 1/16 x2", 25.0f, 0.5f, 0.5f, true, 150.0f, 90.0f, 2, 2, 5.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        FxRig rig("fl1 ");
        SweepSetting(rig, 50.0f, c.lfoFreq);
        if (c.slotAmount != 0.5f)
            rig.SetKinetra(0, 1.0f, c.slotAmount, c.slotValue);
        rig.Dsp().SetTempo(c.host, 0);
        test::LockLfo(rig, kTempoSync, c.sync, c.tempo, c.note, c.times);
        const Tracks t = SweepTracks(rig, 2.3 / c.hz + 0.1);
        EXPECT_NEAR(test::Period(t.left, rig.Rate()), 1.0 / c.hz, 0.002 / c.hz);
    }
}

TEST(Flanger, SweepIsSmoothWhereThePhasePassesItsMostNegativeValue)
{
    // At 65536 Hz, 60 BPM, "1/4": one turn of 2^32 in 65536 steps of 2^16,
    // so the phase lands exactly on 0x80000000 half a second after Reset.
    FxRig rig("fl1 ", 65536.0f);
    SweepSetting(rig, 50.0f, 25.0f);
    test::LockLfo(rig, kTempoSync, true, 60.0f, 6, 1);
    for (float phase : {0.0f, 180.0f})
    {
        rig.SetReal(kLrPhase, phase, -180.0f, 180.0f);
        const Tracks t = SweepTracks(rig, 1.2, 0.1);
        const double depth = 655.36 * 3.0 / 14.0;
        const double slope = 2.0 * depth / 65536.0;  // per sample, of the triangle
        for (const auto* track : {&t.left, &t.right})
        {
            double steepest = 0.0;
            for (size_t i = 1; i < track->size(); ++i)
                steepest = std::max(steepest, std::abs((*track)[i] - (*track)[i - 1]));
            EXPECT_LT(steepest, slope + 0.02);
            EXPECT_NEAR(*std::max_element(track->begin(), track->end()), depth, 0.05);
        }
    }
}

TEST(Flanger, WrittenValueStaysBelowOne)
{
    FxRig rig("fl1 ");
    StaticDelay(rig, 10.0f);
    rig.Set(kDryWet, kWetOnly);
    rig.SetReal(kFeedback, 100.0f, -100.0f, 100.0f);
    rig.Run(Stereo(rig.Frames(0.5), 1.0f, -1.0f));
    const auto& layout = *reinterpret_cast<const CFx020Dsp::Layout*>(rig.State().work);
    const auto [lo, hi] = std::minmax_element(std::begin(layout.line), std::end(layout.line));
    EXPECT_EQ(*hi, 0.99999994f);
    EXPECT_EQ(*lo, -1.0f);
}

TEST(Flanger, DefaultsMixInvertedWetWithFeedback)
{
    FxRig rig("fl1 ");
    ASSERT_TRUE(rig.Ok());
    const std::string mismatches = test::DisplayMismatches(rig.Dsp(), {
        {kDryWet, "050:-050"}, {kDelayTime, "0.000"}, {kWaveform, "Triangle"}, {kShape, "- 50.0"},
        {kLrPhase, "+180.0"},  {kLfoFreq, " 0.500"},  {kTempoSync, "Off"},     {kTempo, "MIDI"},
        {kBaseNote, "1/4"},    {kTimes, "      1"},   {kDepth, " 50.0"},      {kFeedback, "- 50.0"},
        {kHighDamp, "Thru "},
    });
    EXPECT_EQ(mismatches, "");
    EXPECT_EQ(test::NameOf(rig.Dsp(), 18), "Kinetra:LFO Freq");
    EXPECT_EQ(test::LabelOf(rig.Dsp(), 17), "Hz");
    EXPECT_EQ(test::DisplayOf(rig.Dsp(), 17, 0.0f), "- 20.0");
    EXPECT_EQ(rig.Set(kBaseNote, 0.6f), Normalize(6.0f, 2.0f, 9.0f));
    EXPECT_EQ(rig.Set(kTimes, 1.0f), 1.0f);
    EXPECT_EQ(rig.Set(kWaveform, 0.7f), 1.0f);

    // With a fixed 1 ms delay: dry 0.75, the wet signal inverted at -0.75,
    // and its echo fed back at -0.5 one sample later than the delay.
    rig.Set(kWaveform, 0.0f);
    StaticDelay(rig, 10.0f);
    rig.SetReal(kFeedback, -50.0f, -100.0f, 100.0f);
    const Stereo h = rig.ImpulseResponse(200, 0.5f);
    EXPECT_NEAR(h.left[0], 0.375, 1e-5);
    EXPECT_NEAR(h.left[48], -0.375, 1e-5);
    EXPECT_NEAR(h.left[97], 0.1875, 1e-4);
}

TEST(Flanger, NewSampleRateKeepsTheMix)
{
    FxRig rig("fl1 ");
    StaticDelay(rig, 10.0f);
    rig.Set(kDryWet, kPlus50);
    for (float rate : {96000.0f, 44100.0f})
    {
        SCOPED_TRACE(rate);
        rig.SetRate(rate);
        EXPECT_NEAR(rig.GainDb(1000.0).left, kPlus3_52Db, 0.01);
        EXPECT_LT(rig.GainDb(500.0).left, -40.0);
    }
}

}  // namespace
}  // namespace trov::z7163
