// The Talking Modulator measured: formant peaks at the vowel table's
// frequencies, the manual morph landing on one vowel at each end and the
// middle, the LFO's morph and its free and tempo-locked rates, Kinetra slot
// 0 taking the morph only on a new value, resonance and formant shift, and
// a smooth morph where the LFO phase passes its most negative value.
#include <algorithm>
#include <cmath>
#include <string>

#include "effects/types/fx013_talking_modulator.h"
#include "tests/effects/kit/fx_mod_measure.h"
#include "tests/effects/kit/fx_type_test.h"
#include "values/param_value.h"

namespace trov::z7163 {
namespace {

using enum CFx013Dsp::OwnParameter;

enum
{
    kDryWet = 1,
    kTop = 39,
    kCenter = 40,
    kBottom = 41,
};

enum Vowel
{
    kA,
    kI,
    kU,
    kE,
    kO,
};

constexpr float kImpulse = 0.05f;  // small enough that no state reaches its clamp
constexpr size_t kResponseFrames = 8192;

void SetVowels(FxRig& rig, Vowel top, Vowel center, Vowel bottom)
{
    rig.SetReal(kTop, static_cast<float>(top), 0.0f, 4.0f);
    rig.SetReal(kCenter, static_cast<float>(center), 0.0f, 4.0f);
    rig.SetReal(kBottom, static_cast<float>(bottom), 0.0f, 4.0f);
}

std::vector<float> Response(FxRig& rig)
{
    return rig.ImpulseResponse(kResponseFrames, kImpulse).left;
}

// The largest difference of two responses relative to the second's peak.
double RelativeDifference(const std::vector<float>& a, const std::vector<float>& b)
{
    double worst = 0.0;
    for (size_t i = 0; i < a.size(); ++i)
        worst = std::max(worst, static_cast<double>(std::abs(a[i] - b[i])));
    return worst / test::PeakAbs(b);
}

TEST(TalkingModulator, FormantPeaksSitAtTheVowelFrequencies)
{
    for (float rate : {44100.0f, 48000.0f, 96000.0f})
        for (int32_t v = 0; v < CFx013Dsp::kVowels; ++v)
        {
            FxRig rig("tm1 ", rate);
            SetVowels(rig, Vowel(v), Vowel(v), Vowel(v));
            const std::vector<float> h = Response(rig);
            const CFx013Dsp::VowelFormants& vowel = CFx013Dsp::kVowelTable[v];
            for (int32_t k = 0; k < CFx013Dsp::kFormants; ++k)
            {
                SCOPED_TRACE(testing::Message() << rate << " Hz, vowel " << v << ", formant " << k + 1);
                const double f = vowel.freq[k];
                const double peak = test::PeakFrequency(h, 0.9 * f, 1.07 * f, rate, kImpulse);
                // The four band-passes add: a wide formant with another
                // close above it (the first of A and of O) peaks a little
                // lower than alone, and so does the wide third formant of I
                // between two narrow ones.
                const bool pulled = (v == kA && k == 0) || (v == kO && k == 0) || (v == kI && k == 2);
                EXPECT_NEAR(peak / f, 1.0, pulled ? 0.035 : 0.03);
            }
        }
}

TEST(TalkingModulator, ManualEndsAndMiddleGiveOneVowel)
{
    // The defaults: Top "I", Center "A", Bottom "U".
    struct Case
    {
        float manual;
        Vowel alone;
    };
    for (const Case c : {Case{0.0f, kU}, Case{50.0f, kA}, Case{100.0f, kI}})
    {
        SCOPED_TRACE(c.manual);
        FxRig morph("tm1 ");
        morph.SetReal(kManual, c.manual, 0.0f, 100.0f);
        FxRig single("tm1 ");
        SetVowels(single, c.alone, c.alone, c.alone);
        const std::vector<float> reference = Response(single);
        EXPECT_LT(RelativeDifference(Response(morph), reference), 1e-3);
        // A quarter of the way along is neither vowel.
        morph.SetReal(kManual, c.manual == 0.0f ? 25.0f : c.manual - 25.0f, 0.0f, 100.0f);
        EXPECT_GT(RelativeDifference(Response(morph), reference), 0.1);
    }
}

// Tones that tell "A" (Top) from "I" (Bottom): at I's first formant a
// tone is some 20 dB louder at I than at A; at A's second formant it is
// louder at A.
constexpr double kAtI = 238.5053;
constexpr double kProbeHz = 1190.994;

TEST(TalkingModulator, LfoMorphsFromBottomToTopAndBack)
{
    FxRig rig("tm1 ");
    SetVowels(rig, kA, kA, kI);
    rig.Set(kSweepMode, 1.0f);  // free LFO at its default 0.5 Hz
    rig.Dsp().Reset();
    const Stereo out = rig.Run(test::Tone(rig.Frames(2.1), kAtI, rig.Rate(), 0.05f));
    // From Reset the LFO starts at Bottom, passes Center a quarter cycle
    // on (0.5 s), reaches Top after half a cycle and is back at Bottom after
    // a whole one (2 s). Center and Top are both "A".
    auto level = [&](double t) {
        return test::ToneAmplitude(out.left, kAtI, rig.Rate(), rig.Frames(t - 0.02), rig.Frames(0.04));
    };
    EXPECT_GT(level(0.06), 2.0 * level(1.0));
    EXPECT_GT(level(2.0), 4.0 * level(1.0));
    EXPECT_NEAR(level(0.5) / level(1.0), 1.0, 0.1);
    EXPECT_NEAR(level(1.5) / level(1.0), 1.0, 0.1);
}

TEST(TalkingModulator, LfoRateFreeOrLockedToTheTempo)
{
    struct Case
    {
        const char* what;
        float lfoFreq;
        bool slot;  // Kinetra slot 1: amount -115, value 0 (-1): +20 Hz
        bool sync;
        float tempo;  // 19: the host's
        float host;
        int note;
        int times;
        double hz;
    };
    const Case cases[] = {
        {"free default", 25.0f, false, false, 19.0f, 120.0f, 6, 1, 0.5},
        {"free 100", 100.0f, false, false, 19.0f, 120.0f, 6, 1, 2.0},
        {"slot adds 20 Hz, limited", 25.0f, true, false, 19.0f, 120.0f, 6, 1, 20.0},
        {"host 120, 1/4", 25.0f, false, true, 19.0f, 120.0f, 6, 1, 2.0},
        {"host 90, 1/4", 25.0f, false, true, 19.0f, 90.0f, 6, 1, 1.5},
        {"host 120, 1/4 x2", 25.0f, false, true, 19.0f, 120.0f, 6, 2, 1.0},
        {"tempo 150, 1/8", 25.0f, false, true, 150.0f, 120.0f, 4, 1, 5.0},
        {"tempo 150, 1/8 with the slot", 25.0f, true, true, 150.0f, 120.0f, 4, 1, 5.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        FxRig rig("tm1 ");
        SetVowels(rig, kA, kA, kI);
        rig.Set(kSweepMode, 1.0f);
        rig.SetReal(kLfoFreq, c.lfoFreq, 1.0f, 230.0f);
        if (c.slot)
            rig.SetKinetra(1, 1.0f, 0.0f, 0.0f);
        rig.Dsp().SetTempo(c.host, 0);
        test::LockLfo(rig, kTempoSync, c.sync, c.tempo, c.note, c.times);
        const Stereo out = rig.Run(test::Tone(rig.Frames(2.3 / c.hz + 0.1), kProbeHz, rig.Rate(), 0.05f));
        const auto hop = static_cast<size_t>(std::max(48.0, rig.Rate() / c.hz / 40.0));
        const std::vector<double> env = test::Envelope(out.left, kProbeHz, rig.Rate(), hop);
        EXPECT_NEAR(test::Period(env, rig.Rate() / static_cast<double>(hop)), 1.0 / c.hz, 0.01 / c.hz);
    }
}

TEST(TalkingModulator, MorphIsSmoothWhereThePhasePassesItsMostNegativeValue)
{
    // At 65536 Hz, 60 BPM, "1/4": steps of 2^16, so the phase lands exactly
    // on 0x80000000 at sample 32767 after Reset. There the morph is at Top,
    // as on either side.
    constexpr float kRate = 65536.0f;
    FxRig rig("tm1 ", kRate);
    SetVowels(rig, kA, kA, kI);
    rig.Set(kSweepMode, 1.0f);
    test::LockLfo(rig, kTempoSync, true, 60.0f, 6, 1);
    rig.Dsp().Reset();
    const Stereo out = rig.Run(test::Tone(40000, 1000.0, kRate, 0.1f));
    auto roughness = [&out](size_t from, size_t to) {
        double worst = 0.0;
        for (size_t i = from; i < to; ++i)
            worst = std::max(worst, static_cast<double>(std::abs(out.left[i] - 2.0f * out.left[i - 1] + out.left[i - 2])));
        return worst;
    };
    EXPECT_LT(roughness(32767 - 16, 32767 + 16), 1.2 * roughness(32767 - 800, 32767 - 100));
}

TEST(TalkingModulator, KinetraSlotZeroTakesTheMorphOnlyOnANewValue)
{
    // Top "A", Bottom "I"; slot 0 has its default source "CC3".
    FxRig rig("tm1 ");
    SetVowels(rig, kA, kA, kI);
    auto level = [&rig] { return rig.GainDb(kAtI).left; };
    rig.SetReal(kManual, 0.0f, 0.0f, 100.0f);
    const double bottom = level();
    rig.Set(18, 1.0f);  // a new live value: the morph goes to Top
    const double top = level();
    EXPECT_LT(top, bottom - 12.0);
    rig.SetReal(kManual, 0.0f, 0.0f, 100.0f);
    EXPECT_NEAR(level(), bottom, 0.1);
    rig.Set(18, 1.0f);  // the same value again: the manual position stays
    EXPECT_NEAR(level(), bottom, 0.1);
    rig.Set(18, 0.999f);
    EXPECT_NEAR(level(), top, 0.5);
    rig.SetReal(kManual, 0.0f, 0.0f, 100.0f);
    rig.Set(16, 0.0f);  // no source: the slot's value does nothing
    rig.Set(18, 0.5f);
    EXPECT_NEAR(level(), bottom, 0.1);
}

TEST(TalkingModulator, ResonanceAndShiftMoveTheFormants)
{
    // "U": its second formant (630 Hz, Q 8) stands apart from the others.
    constexpr double kF2 = 629.6175;
    auto peak = [](FxRig& rig, double lo, double hi) {
        const std::vector<float> h = Response(rig);
        const double f = test::PeakFrequency(h, lo, hi, rig.Rate(), kImpulse);
        return std::pair{f, std::abs(test::Response(h, f, rig.Rate(), kImpulse))};
    };
    FxRig rig("tm1 ");
    SetVowels(rig, kU, kU, kU);
    const auto [f50, g50] = peak(rig, 0.9 * kF2, 1.1 * kF2);

    // Resonance 0 damps the band twice as hard as 50: half the peak gain.
    rig.SetReal(kResonance, 0.0f, 0.0f, 100.0f);
    EXPECT_NEAR(peak(rig, 0.9 * kF2, 1.1 * kF2).second / g50, 0.5, 0.02);
    // 100 leaves it almost undamped.
    rig.SetReal(kResonance, 100.0f, 0.0f, 100.0f);
    EXPECT_GT(peak(rig, 0.9 * kF2, 1.1 * kF2).second, 10.0 * g50);

    // The shift scales the band-passes' tuning: by 1.4 at +100, 0.3 at -100.
    rig.SetReal(kResonance, 50.0f, 0.0f, 100.0f);
    rig.SetReal(kShift, 100.0f, -100.0f, 100.0f);
    EXPECT_NEAR(peak(rig, 1.2 * f50, 1.6 * f50).first / f50, 1.4, 0.02);
    rig.SetReal(kShift, -100.0f, -100.0f, 100.0f);
    EXPECT_NEAR(peak(rig, 0.2 * f50, 0.4 * f50).first / f50, 0.3, 0.01);
}

TEST(TalkingModulator, NewSampleRateKeepsTheMorphAndTheMix)
{
    auto setting = [](FxRig& rig) {
        rig.Set(kDryWet, 0.5f);
        rig.SetReal(kManual, 25.0f, 0.0f, 100.0f);
    };
    FxRig moved("tm1 ");
    setting(moved);
    moved.SetRate(96000.0f);
    FxRig fresh("tm1 ", 96000.0f);
    setting(fresh);
    EXPECT_LT(RelativeDifference(Response(moved), Response(fresh)), 1e-3);
}

TEST(TalkingModulator, Defaults)
{
    FxRig rig("tm1 ");
    ASSERT_TRUE(rig.Ok());
    const std::string mismatches = test::DisplayMismatches(rig.Dsp(), {
        {kSweepMode, "Manual"}, {kManual, "Center"}, {kLfoFreq, " 0.500"}, {kTempoSync, "Off"},
        {kTempo, "MIDI"},       {kBaseNote, "1/4"},  {kTimes, "      1"},  {kTop, "I"},
        {kCenter, "A"},         {kBottom, "U"},      {kShift, "   0.0"},   {kResonance, " 50.0"},
        {17, "(N/A)"},          {18, "+  0.5"},      {21, "   0.0"},
    });
    EXPECT_EQ(mismatches, "");
    const std::pair<float, const char*> manual[] = {{0.0f, "Bottom"}, {1.0f, "Top"}, {0.257f, " 25.7"}};
    for (const auto& [x, expected] : manual)
        EXPECT_EQ(test::DisplayOf(rig.Dsp(), kManual, x), expected);
    EXPECT_EQ(test::DisplayOf(rig.Dsp(), kSweepMode, 0.5f), "LFO");
    EXPECT_EQ(test::DisplayOf(rig.Dsp(), kBaseNote, 1.0f), "1/1");
    EXPECT_EQ(test::NameOf(rig.Dsp(), 18), "Kinetra:Sweep Mode");
    EXPECT_EQ(test::NameOf(rig.Dsp(), 22), "Kinetra:LFO Frequency");
    EXPECT_EQ(test::LabelOf(rig.Dsp(), 21), "Hz");
    EXPECT_EQ(rig.Dsp().GetDefaultParameter(16), 11.0f / 12.0f);
    EXPECT_EQ(rig.Set(kTop, 0.6f), 0.75f);  // "E"
    EXPECT_EQ(rig.Set(kSweepMode, 0.5f), 1.0f);
}

}  // namespace
}  // namespace trov::z7163
