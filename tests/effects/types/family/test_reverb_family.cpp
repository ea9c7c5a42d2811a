// The four reverb types and the feedback reverb, measured: decay times from
// impulse responses at several rates, pre-delay, the pre-EQ, damping, the
// pitch shifter and the feedback reverb's shifted tails, the line lengths at
// a first use, texts, and the decay of the state to silence.
#include <cmath>
#include <utility>
#include <vector>

#include "effects/dsp/fx_math.h"
#include "effects/types/family/reverb_family.h"
#include "effects/types/feedback_reverb_engine/feedback_reverb_engine.h"
#include "effects/types/feedback_reverb_engine/pitch_shifter.h"
#include "effects/types/fx997_feedback_reverb.h"
#include "tests/effects/kit/fx_type_test.h"
#include "values/param_value.h"

namespace trov::z7163 {
namespace {

using R = CFxReverbDsp;

const int32_t kReverbs[] = {FxTypeCode("rvh1"), FxTypeCode("rvh2"), FxTypeCode("rvp1"), FxTypeCode("rvp2")};
const float kRates[] = {44100.0f, 48000.0f, 96000.0f};

// ---- measuring helpers -------------------------------------------------------

// x through a band-pass biquad at freq.
std::vector<float> BandPass(const std::vector<float>& x, float freq, float q, float rate)
{
    BiquadCoefficients c;
    BandPassCoefficients(freq, q, c, rate);
    std::vector<float> y(x.size());
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    for (size_t i = 0; i < x.size(); ++i)
    {
        const double v = c.b0 * x[i] + c.b1 * x1 + c.b2 * x2 + c.a1 * y1 + c.a2 * y2;
        x2 = x1;
        x1 = x[i];
        y2 = y1;
        y1 = v;
        y[i] = static_cast<float>(v);
    }
    return y;
}

// Index of the first sample above -120 dB; x.size() when there is none. (The
// frame's smoothers settle within about 3e-8 of their targets, so a fully
// wet mix still lets that much of the input through.)
size_t FirstSound(const std::vector<float>& x)
{
    for (size_t i = 0; i < x.size(); ++i)
        if (std::fabs(x[i]) > 1e-6f)
            return i;
    return x.size();
}

// A reverb heard alone: fully wet, no pre-delay and no thru, the highs
// undamped, flat EQ.
void PlainReverb(FxRig& rig, float seconds)
{
    rig.Set(1, 1.0f);
    rig.SetReal(R::kTime, seconds, 0.1f, 10.0f);
    rig.Set(R::kHighDamp, 1.0f);
    rig.Set(R::kPreDelay, 0.0f);
    rig.Set(R::kThru, 0.0f);
    rig.Settle();
}

// ---- the four reverbs ----------------------------------------------------------

TEST(FxReverb, DecayTimeFollowsTheReverbTimeAtEveryRate)
{
    // The output all-passes ring on their own for about 0.75 s (hall, wet
    // plate) and 1.4 to 1.7 s (dry plate): shorter reverb times than that
    // cannot show in the tail.
    struct Case
    {
        const char (&code)[5];
        float seconds;
    };
    const Case cases[] = {
        {"rvh1", 1.0f}, {"rvh1", 3.0f}, {"rvh1", 6.0f}, {"rvh2", 1.0f}, {"rvh2", 3.0f}, {"rvh2", 6.0f},
        {"rvp1", 1.0f}, {"rvp1", 3.0f}, {"rvp1", 6.0f}, {"rvp2", 3.0f}, {"rvp2", 6.0f},
    };
    for (const Case& c : cases)
        for (float rate : kRates)
        {
            SCOPED_TRACE(testing::Message() << c.code << " at " << rate << " Hz, " << c.seconds << " s");
            FxRig rig(c.code, rate);
            ASSERT_TRUE(rig.Ok());
            PlainReverb(rig, c.seconds);
            const Stereo r = rig.ImpulseResponse(rig.Frames(1.5 * c.seconds));
            for (int32_t ch = 0; ch < 2; ++ch)
                EXPECT_NEAR(test::DecayTime(r.channel(ch), rate), c.seconds, 0.1 * c.seconds) << "channel " << ch;
        }
}

TEST(FxReverb, PreDelayShiftsTheWholeResponseByItsLength)
{
    for (int32_t code : kReverbs)
        for (float rate : kRates)
        {
            SCOPED_TRACE(testing::Message() << test::FxCodeName(code) << " at " << rate << " Hz");
            FxRig rig(code, rate);
            ASSERT_TRUE(rig.Ok());
            PlainReverb(rig, 1.0f);
            const size_t frames = rig.Frames(0.5);
            const Stereo base = rig.ImpulseResponse(frames);
            const size_t onset = FirstSound(base.left);
            ASSERT_LT(onset, frames);
            for (float ms : {50.0f, 200.0f})
            {
                rig.SetReal(R::kPreDelay, ms, 0.0f, 200.0f);
                const Stereo r = rig.ImpulseResponse(frames);
                const auto shift = static_cast<size_t>(std::lround(rate * ms / 1000.0f));
                EXPECT_EQ(FirstSound(r.left), onset + shift) << ms << " ms";
                // The same response, later.
                Stereo aligned(frames - shift);
                Stereo later(frames - shift);
                for (int32_t ch = 0; ch < 2; ++ch)
                    for (size_t i = 0; i + shift < frames; ++i)
                    {
                        aligned.channel(ch)[i] = base.channel(ch)[i];
                        later.channel(ch)[i] = r.channel(ch)[i + shift];
                    }
                EXPECT_LE(test::MaxDifference(later, aligned), 1e-7f) << ms << " ms";
            }
            // The thru path is not delayed at all.
            rig.Set(R::kThru, 1.0f);
            EXPECT_LT(FirstSound(rig.ImpulseResponse(frames).left), onset);
        }
}

TEST(FxReverb, TakesTheAverageOfTheChannelsScaledByTheTrim)
{
    for (int32_t code : kReverbs)
    {
        SCOPED_TRACE(test::FxCodeName(code));
        FxRig rig(code);
        ASSERT_TRUE(rig.Ok());
        PlainReverb(rig, 0.5f);
        const size_t frames = rig.Frames(0.5);
        const Stereo both = rig.ImpulseResponse(frames, 0.25f, Side::Both);
        EXPECT_GT(test::PeakAbs(both), 0.01f);
        // The same wet signal; only the input that the settled mix lets
        // through (about -150 dB) differs.
        EXPECT_LE(test::MaxDifference(rig.ImpulseResponse(frames, 0.5f, Side::Left), both), 1e-7f);
        EXPECT_LE(test::MaxDifference(rig.ImpulseResponse(frames, 0.5f, Side::Right), both), 1e-7f);
        rig.SetReal(R::kTrim, -24.0f, -24.0f, 0.0f);
        const Stereo trimmed = rig.ImpulseResponse(frames, 0.25f, Side::Both);
        EXPECT_NEAR(test::Db(test::PeakAbs(trimmed) / test::PeakAbs(both)), -24.0, 0.01);
    }
}

TEST(FxReverb, PreEqShelvesLiftAndCutTheirEnds)
{
    // Steady tones through a short reverb: the ratio of two settings is the
    // shelf's gain at that frequency.
    struct Case
    {
        int32_t index;
        float db;
        double freq;
        double expectedDb;
    };
    const Case cases[] = {
        {R::kLowGain, 15.0f, 40.0, 15.0},   {R::kLowGain, 15.0f, 15000.0, 0.0},
        {R::kLowGain, -15.0f, 40.0, -15.0}, {R::kHighGain, -15.0f, 40.0, 0.0},
        {R::kHighGain, -15.0f, 18000.0, -15.0}, {R::kHighGain, 15.0f, 18000.0, 15.0},
    };
    const test::ToneOptions tone{.amplitude = 0.1f, .settle = 1.0, .window = 0.2};
    for (int32_t code : kReverbs)
    {
        FxRig rig(code);
        ASSERT_TRUE(rig.Ok());
        PlainReverb(rig, 0.1f);
        for (const Case& c : cases)
        {
            SCOPED_TRACE(testing::Message() << test::FxCodeName(code) << " " << c.db << " dB at parameter " << c.index
                                            << ", " << c.freq << " Hz");
            rig.SetReal(c.index, 0.0f, -15.0f, 15.0f);
            const double flat = rig.GainDb(c.freq, tone).left;
            rig.SetReal(c.index, c.db, -15.0f, 15.0f);
            EXPECT_NEAR(rig.GainDb(c.freq, tone).left - flat, c.expectedDb, 1.0);
            rig.SetReal(c.index, 0.0f, -15.0f, 15.0f);
        }
    }
}

TEST(FxReverb, HighDampTakesTheHighsOutOfTheTail)
{
    // Late in a long tail, against the same tail undamped.
    for (int32_t code : kReverbs)
    {
        SCOPED_TRACE(test::FxCodeName(code));
        FxRig rig(code);
        ASSERT_TRUE(rig.Ok());
        PlainReverb(rig, 5.0f);
        const size_t begin = rig.Frames(2.0);
        const size_t count = rig.Frames(1.0);
        auto bands = [&rig, begin, count] {
            const Stereo r = rig.ImpulseResponse(begin + count);
            return std::pair{test::Rms(BandPass(r.left, 200.0f, 1.0f, rig.Rate()), begin, count),
                             test::Rms(BandPass(r.left, 8000.0f, 1.0f, rig.Rate()), begin, count)};
        };
        const auto [lowThru, highThru] = bands();
        rig.SetReal(R::kHighDamp, 1000.0f, 0.0f, 20001.0f);
        const auto [low, high] = bands();
        EXPECT_GT(test::Db(low / lowThru), -12.0);
        EXPECT_LT(test::Db(high / highThru), -25.0);
    }
}

TEST(FxReverb, LowestHighDampNeverHoldsTheTail)
{
    // At 0 Hz the damping filter would hold whatever state it has for ever:
    // the tail would never end. The combs run at 20 Hz at the least, and the
    // shortest reverb time leaves the ringing of the output all-passes (60 dB
    // in 1.7 s at the most) to die away.
    for (int32_t code : kReverbs)
    {
        SCOPED_TRACE(test::FxCodeName(code));
        FxRig rig(code);
        ASSERT_TRUE(rig.Ok());
        rig.Set(1, 1.0f);
        rig.Set(R::kTime, 0.0f);
        rig.Settle();
        rig.RunSeconds(0.5, 0.8f, 3);
        // Turned down while the combs are busy.
        rig.Set(R::kHighDamp, 0.0f);
        rig.RunSeconds(0.1, 0.8f, 4);
        const Stereo tail = rig.Run(Stereo(rig.Frames(5.0)));
        const size_t last = rig.Frames(0.5);
        EXPECT_LT(test::Rms(tail.left, tail.size() - last, last), 1e-8);
        EXPECT_LT(test::Rms(tail.right, tail.size() - last, last), 1e-8);
        EXPECT_EQ(rig.Subnormals(), 0u);
    }
}

TEST(FxReverb, ParameterTexts)
{
    struct Case
    {
        int32_t code;
        int32_t index;
        float value;  // normalised; NAN: the default
        const char* name;
        const char* label;
        const char* display;
    };
    const Case cases[] = {
        {FxTypeCode("rvh1"), R::kTime, NAN, "Reverb Time", "s", " 3.000"},
        {FxTypeCode("rvp1"), R::kTime, NAN, "Reverb Time", "s", " 2.500"},
        {FxTypeCode("rvh1"), R::kHighDamp, NAN, "High Damp", "Hz", " 9.19k"},
        {FxTypeCode("rvh2"), R::kHighDamp, NAN, "High Damp", "Hz", "14.49k"},
        {FxTypeCode("rvh2"), R::kHighDamp, 0.0f, "High Damp", "Hz", " 20.00"},  // runs at 20 Hz
        {FxTypeCode("rvp2"), R::kHighDamp, 1.0f, "High Damp", "Hz", "Thru "},
        {FxTypeCode("rvh1"), R::kPreDelay, NAN, "Pre Delay", "ms", " 60.0"},
        {FxTypeCode("rvh2"), R::kThru, NAN, "Pre Delay Thru", "%", " 20.0"},
        {FxTypeCode("rvp1"), R::kTrim, NAN, "Pre EQ Trim", "dB", "  0.00"},
        {FxTypeCode("rvp1"), R::kTrim, 0.0f, "Pre EQ Trim", "dB", "-24.00"},
        {FxTypeCode("rvp2"), R::kLowGain, 1.0f, "Pre EQ Low Gain", "dB", "+15.00"},
        {FxTypeCode("rvp2"), R::kHighGain, 0.0f, "Pre EQ High Gain", "dB", "-15.00"},
        {FxTypeCode("rvh1"), 39, 0.5f, "", "", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << test::FxCodeName(c.code) << " parameter " << c.index);
        FxRig rig(c.code);
        ASSERT_TRUE(rig.Ok());
        const float value = std::isnan(c.value) ? rig.Dsp().GetDefaultParameter(c.index) : c.value;
        EXPECT_EQ(test::NameOf(rig.Dsp(), c.index), c.name);
        EXPECT_EQ(test::LabelOf(rig.Dsp(), c.index), c.label);
        EXPECT_EQ(test::DisplayOf(rig.Dsp(), c.index, value), c.display);
    }
    for (int32_t code : kReverbs)
    {
        FxRig rig(code);
        EXPECT_FLOAT_EQ(rig.Dsp().GetDefaultParameter(1), 0.2f) << test::FxCodeName(code);
    }
}

// ---- the pitch shifter ---------------------------------------------------------

using trov::plugin::effect::JolvetFeedbackReverb;
using trov::plugin::effect::PitchShifter;

// The frequency between lo and hi with the largest amplitude in x from
// begin on: a search in 5 Hz steps over a short window, then in 0.25 Hz steps
// around the best over the whole.
double Dominant(const std::vector<float>& x, double rate, double lo, double hi, size_t begin)
{
    auto best = [&x, rate, begin](double from, double to, double step, size_t count) {
        double f = from;
        double amplitude = -1.0;
        for (double g = from; g <= to; g += step)
        {
            const double a = test::ToneAmplitude(x, g, rate, begin, count);
            if (a > amplitude)
            {
                amplitude = a;
                f = g;
            }
        }
        return f;
    };
    const double coarse = best(lo, hi, 5.0, 8192);
    return best(coarse - 6.0, coarse + 6.0, 0.25, SIZE_MAX);
}

TEST(FxPitchShifter, ShiftsA300HzToneByOctaves)
{
    // At the shifter's design rate with the window the feedback reverb
    // gives it. (The two taps hand over with a phase step that depends on
    // how the window meets the period, so other rates and windows put the
    // average frequency off by up to a few percent.)
    constexpr float kRate = 44100.0f;
    struct Case
    {
        float octaves;
        double expected;
    };
    const Case cases[] = {{1.0f, 600.0}, {-1.0f, 150.0}, {0.0f, 300.0}, {7.0f / 12.0f, 300.0 * std::exp2(7.0 / 12.0)}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.octaves << " octaves");
        std::vector<float> line(4096);
        PitchShifter shifter;
        shifter.Init();
        shifter.SetBuffer(line.data(), 4096);
        shifter.SetPitch(c.octaves);
        shifter.Reset();
        const std::vector<float> in = test::Tone(static_cast<size_t>(kRate), 300.0, kRate, 0.5f).left;
        std::vector<float> out(in.size());
        for (size_t i = 0; i < in.size(); ++i)
            out[i] = shifter.Process(in[i]);
        const auto begin = static_cast<size_t>(0.25f * kRate);
        EXPECT_NEAR(Dominant(out, kRate, 50.0, 1500.0, begin), c.expected, 0.01 * c.expected);
        if (c.octaves != 0.0f)
        {
            EXPECT_GT(test::Db(test::ToneAmplitude(out, c.expected, kRate, begin) /
                               test::ToneAmplitude(out, 300.0, kRate, begin)),
                      20.0);
        }
    }
}

TEST(FxPitchShifter, LeavesNoSubnormalStateAfterSilence)
{
    ASSERT_TRUE(test::FlushToZeroIsOff());
    std::vector<float> line(4096);
    PitchShifter shifter;
    shifter.Init();
    shifter.SetBuffer(line.data(), 4096);
    shifter.SetPitch(1.0f);
    for (float x : test::Tone(44100, 300.0, 44100.0, 0.5f).left)
        shifter.Process(x);
    for (int i = 0; i < 2 * 44100; ++i)
        shifter.Process(0.0f);
    for (float v : {shifter.lpState, shifter.hpX1, shifter.hpState, shifter.lastA, shifter.lastB})
        EXPECT_NE(std::fpclassify(v), FP_SUBNORMAL) << v;
    size_t subnormal = 0;
    for (float v : line)
        subnormal += std::fpclassify(v) == FP_SUBNORMAL;
    EXPECT_EQ(subnormal, 0u);
}

// ---- the feedback reverb -------------------------------------------------------

constexpr int32_t kFbType = CFx997Dsp::kType;
constexpr int32_t kFbTime = CFx997Dsp::kTime;
constexpr int32_t kFbTone = CFx997Dsp::kTone;

float TypeValue(int32_t type)
{
    return StepToNormalized(type, JolvetFeedbackReverb::kNumTypes, 0);
}

// The engine's level glides in from silence over about a second and a half.
void FeedbackReverb(FxRig& rig, int32_t type, float time, float tone = 1.0f)
{
    rig.Set(1, 1.0f);
    rig.Set(kFbType, TypeValue(type));
    rig.Set(kFbTime, time);
    rig.Set(kFbTone, tone);
    rig.Settle(3.0);
}

TEST(FxFeedbackReverb, SpaceDecaysInTheTimeItsTableGives)
{
    // Time 0.25 is entry 31 of the decay tables: 9.9 * 31 / 127 + 0.1 s.
    const double expected = 9.9 * 31.0 / 127.0 + 0.1;
    for (float rate : kRates)
    {
        SCOPED_TRACE(rate);
        FxRig rig("jfrv", rate);
        ASSERT_TRUE(rig.Ok());
        FeedbackReverb(rig, JolvetFeedbackReverb::kSpace, 0.25f);
        const Stereo r = rig.ImpulseResponse(rig.Frames(1.5 * expected));
        for (int32_t ch = 0; ch < 2; ++ch)
        {
            // Below 1 kHz, where the damping takes nothing.
            const std::vector<float> low = BandPass(r.channel(ch), 500.0f, 0.7f, rate);
            EXPECT_NEAR(test::DecayTime(low, rate), expected, 0.1 * expected) << "channel " << ch;
        }
    }
}

TEST(FxFeedbackReverb, UsesTheLinesOfItsRateFromTheFirstSample)
{
    // "Space" has no shifted feedback: the first sound is the pre-delay plus
    // the shortest tap, all scaled with the rate. It must be so on the first
    // block after the unit's set-up, after a change of rate, and after a
    // Reset alike.
    struct Onsets
    {
        size_t first, afterReset;
    };
    auto measure = [](float rate) {
        FxRig rig("jfrv", rate);
        rig.Set(1, 1.0f);
        rig.Set(kFbType, TypeValue(JolvetFeedbackReverb::kSpace));
        const size_t frames = rig.Frames(0.4);
        Onsets o{};
        o.first = FirstSound(rig.Run(test::Impulse(frames, 0.5f)).right);
        o.afterReset = FirstSound(rig.ImpulseResponse(frames).right);
        return o;
    };
    const Onsets at48 = measure(48000.0f);
    const Onsets at96 = measure(96000.0f);
    const Onsets at44 = measure(44100.0f);
    EXPECT_EQ(at48.first, at48.afterReset);
    EXPECT_EQ(at96.first, at96.afterReset);
    EXPECT_EQ(at44.first, at44.afterReset);
    // About 0.2 s of pre-delay, in proportion to the rate.
    EXPECT_NEAR(static_cast<double>(at48.first) / 48000.0, 0.215, 0.01);
    EXPECT_NEAR(static_cast<double>(at96.first), 2.0 * static_cast<double>(at48.first), 4.0);
    EXPECT_NEAR(static_cast<double>(at44.first), 44100.0 / 48000.0 * static_cast<double>(at48.first), 4.0);

    // A new rate while running, with no Reset after it.
    FxRig rig("jfrv", 48000.0f);
    rig.Set(1, 1.0f);
    rig.Set(kFbType, TypeValue(JolvetFeedbackReverb::kSpace));
    rig.SetRate(96000.0f);
    EXPECT_EQ(FirstSound(rig.Run(test::Impulse(rig.Frames(0.4), 0.5f)).right), at96.first);
}

TEST(FxFeedbackReverb, RiserTailsClimbAndSubmarineTailsFall)
{
    // A 300 Hz burst: each pass through the feedback loop shifts the tail by
    // the type's interval, so the octave above or below gathers energy
    // that "Space" (no shifted feedback) does not have.
    struct Band
    {
        double up, down;  // tail level at 600 Hz and at 150 Hz
    };
    auto tail = [](int32_t type) {
        FxRig rig("jfrv");
        FeedbackReverb(rig, type, 0.3f);
        const float rate = rig.Rate();
        Stereo in = test::Tone(rig.Frames(2.5), 300.0, rate, 0.3f);
        for (size_t i = rig.Frames(0.3); i < in.size(); ++i)
            in.left[i] = in.right[i] = 0.0f;
        const Stereo out = rig.Run(in);
        const size_t begin = rig.Frames(1.0);
        const size_t count = out.size() - begin;
        return Band{test::Rms(BandPass(out.left, 600.0f, 4.0f, rate), begin, count),
                    test::Rms(BandPass(out.left, 150.0f, 4.0f, rate), begin, count)};
    };
    const Band space = tail(JolvetFeedbackReverb::kSpace);
    const Band riser = tail(JolvetFeedbackReverb::kRiser);
    const Band submarine = tail(JolvetFeedbackReverb::kSubmarine);
    EXPECT_GT(test::Db(riser.up / space.up), 10.0);
    EXPECT_GT(test::Db(riser.up / riser.down), 10.0);
    EXPECT_GT(test::Db(submarine.down / space.down), 10.0);
    EXPECT_GT(test::Db(submarine.down / submarine.up), 10.0);
}

TEST(FxFeedbackReverb, ParametersStepAsTheEngineSays)
{
    FxRig rig("jfrv");
    ASSERT_TRUE(rig.Ok());
    CZ7163FxDsp& dsp = rig.Dsp();
    struct Case
    {
        int32_t index;
        float value, stored;
        const char* display;
    };
    const Case cases[] = {
        {kFbType, 0.4f, 1.0f / 3.0f, "Riser"},  {kFbType, 0.9f, 1.0f, "Horror"},
        {kFbType, 0.0f, 0.0f, "Space"},         {kFbType, 0.6f, 2.0f / 3.0f, "Submarine"},
        {kFbTime, 0.5004f, 0.5f, "63"},         {kFbTime, 1.0f, 1.0f, "127"},
        {kFbTone, 0.0f, 0.0f, "100Hz"},         {kFbTone, 1.0f, 1.0f, "20000Hz"},
        {CFx997Dsp::kLevel, 1.0f, 1.0f, "100%"}, {CFx997Dsp::kLevel, 0.25f, 0.25f, "25%"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "parameter " << c.index << " set to " << c.value);
        EXPECT_FLOAT_EQ(dsp.SetParameter(c.index, c.value, 0), c.stored);
        EXPECT_FLOAT_EQ(dsp.GetParameter(c.index), c.stored);
        EXPECT_EQ(test::DisplayOf(dsp, c.index, c.stored), c.display);
    }
    const char* const names[] = {"Type", "Time", "Tone", "Level"};
    const float defaults[] = {0.33333f, 0.5f, 0.81f, 1.0f};
    for (int32_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ(test::NameOf(dsp, kFbType + i), names[i]);
        EXPECT_EQ(test::LabelOf(dsp, kFbType + i), "");
        EXPECT_FLOAT_EQ(dsp.GetDefaultParameter(kFbType + i), defaults[i]);
    }
    EXPECT_EQ(test::NameOf(dsp, 36), "");
    EXPECT_EQ(test::DisplayOf(dsp, 36, 0.5f), "");
    EXPECT_FLOAT_EQ(dsp.SetParameter(36, 0.3f, 0), 0.3f);
    EXPECT_FLOAT_EQ(dsp.GetParameter(36), 0.0f);
    EXPECT_FLOAT_EQ(dsp.GetDefaultParameter(1), 1.0f);
}

TEST(FxFeedbackReverb, StateFallsSilentAfterTheTail)
{
    ASSERT_TRUE(test::FlushToZeroIsOff());
    for (int32_t type = 0; type < JolvetFeedbackReverb::kNumTypes; ++type)
    {
        SCOPED_TRACE(type);
        FxRig rig("jfrv");
        FeedbackReverb(rig, type, 0.0f, 0.0f);
        rig.RunSeconds(0.5, 0.8f, 5);
        const Stereo tail = rig.Run(Stereo(rig.Frames(6.0)));
        EXPECT_EQ(rig.Subnormals(), 0u);
        const size_t last = rig.Frames(0.5);
        EXPECT_EQ(test::Rms(tail.left, tail.size() - last, last), 0.0);
    }
}

}  // namespace
}  // namespace trov::z7163
