// The Phaser measured: its latency at each rate step, the flat magnitude of
// its all-pass chain, notches where the all-pass phase puts them and their
// sweep with the LFO, the bipolar dry/wet law, and a resonance path that
// always decays.
#include <algorithm>
#include <cmath>
#include <string>
#include <complex>
#include <numbers>

#include "effects/types/fx023_phaser.h"
#include "tests/effects/kit/fx_mod_measure.h"
#include "tests/effects/kit/fx_type_test.h"
#include "values/param_value.h"

namespace trov::z7163 {
namespace {

using enum CFx023Dsp::OwnParameter;

enum
{
    kDryWet = 1,
    kWaveform = 32,
    kShape = 33,
    kLrPhase = 34,
    kLfoFreq = 35,
    kTempoSync = 36,
    kTempo = 37,
    kBaseNote = 38,
    kTimes = 39,
};

constexpr float kWetOnly = 1.0f;
constexpr float kPlus50 = 0.75f;

// A fixed coefficient -manual: no sweep, no resonance.
void Static(FxRig& rig, float manual)
{
    rig.SetReal(kManual, manual, 0.0f, 100.0f);
    rig.SetReal(kDepth, 0.0f, 0.0f, 100.0f);
    rig.SetReal(kResonance, 0.0f, -100.0f, 100.0f);
}

// Dry plus a wet path of four first-order all-passes with coefficient g in
// z^-step and one more delay of step: where that path has turned by half a
// cycle, the equal mix cancels. The lowest such frequency, from the
// all-pass model alone.
double FirstNotch(double g, double rate, int step = 1)
{
    auto residue = [&](double f) {
        const std::complex<double> z = std::polar(1.0, -2.0 * std::numbers::pi * f / rate * step);
        const std::complex<double> a = (g + z) / (1.0 + g * z);
        return std::abs(1.0 + z * a * a * a * a);
    };
    double best = 10.0;
    for (double f = 10.0; f < 0.5 * rate / step; f *= 1.0005)
    {
        if (residue(f) < residue(best))
            best = f;
        // The first minimum is the lowest notch.
        if (residue(f) > residue(best) * 2.0 && residue(best) < 0.01)
            break;
    }
    return best;
}

TEST(Phaser, LatencyIsFiveStepsAtEachRate)
{
    // A zero coefficient makes each stage a delay of one step; the wet
    // signal is the fourth stage one step late.
    struct Case
    {
        float rate;
        size_t latency;
    };
    for (const Case c : {Case{44100.0f, 5}, Case{48000.0f, 5}, Case{88200.0f, 10}, Case{96000.0f, 10},
                         Case{120000.0f, 15}, Case{176400.0f, 20}, Case{192000.0f, 20}})
    {
        SCOPED_TRACE(c.rate);
        FxRig rig("ps1 ", c.rate);
        Static(rig, 0.0f);
        rig.Set(kDryWet, kWetOnly);
        Stereo h = rig.ImpulseResponse(64, 0.5f);
        EXPECT_EQ(test::PeakIndex(h.left), c.latency);
        EXPECT_EQ(test::PeakIndex(h.right), c.latency);
        // The smoothers settle within a few ulps of their targets, and the
        // more finely the higher the rate's smoothing coefficient is.
        EXPECT_NEAR(h.left[c.latency], 0.5f, 5e-5f);
        // A pure delay: nothing anywhere else.
        h.left[c.latency] = 0.0f;
        EXPECT_LT(test::PeakAbs(h.left), 1e-6f);
    }
}

TEST(Phaser, WetSignalHasAFlatMagnitude)
{
    for (float rate : {48000.0f, 96000.0f})
    {
        FxRig rig("ps1 ", rate);
        rig.Set(kDryWet, kWetOnly);
        for (float manual : {0.0f, 30.0f, 60.0f, 90.0f})
        {
            Static(rig, manual);
            rig.Settle();
            for (double freq : {100.0, 1000.0, 5000.0, 15000.0})
            {
                SCOPED_TRACE(testing::Message() << rate << " Hz, manual " << manual << ", " << freq << " Hz");
                const test::ChannelDb g = rig.GainDb(freq);
                EXPECT_NEAR(g.left, 0.0, 0.01);
                EXPECT_NEAR(g.right, 0.0, 0.01);
            }
        }
    }
}

TEST(Phaser, NotchSitsWhereTheAllPassPhasePutsIt)
{
    for (float rate : {48000.0f, 96000.0f})
        for (float manual : {90.0f, 50.0f, 20.0f})
        {
            SCOPED_TRACE(testing::Message() << rate << " Hz, manual " << manual);
            FxRig rig("ps1 ", rate);
            Static(rig, manual);
            rig.Set(kDryWet, kPlus50);
            const double notch = FirstNotch(-manual / 100.0, rate, CFx023Dsp::StepForRate(rate));
            EXPECT_LT(rig.GainDb(notch).left, -30.0);
            EXPECT_GT(rig.GainDb(notch * 0.8).left, -12.0);
            EXPECT_GT(rig.GainDb(notch * 1.25).left, -12.0);
        }
}

TEST(Phaser, NotchSweepFollowsTheLfo)
{
    // Manual 90 and depth 30 sweep the coefficient from -0.9 (LFO at 0) to
    // -0.686 (half a cycle on), a triangle at 1 Hz from Reset. A tone at
    // either end's notch dips when the LFO gets there; the right channel,
    // 90 degrees later, a quarter cycle after the left.
    constexpr float kRate = 48000.0f;
    constexpr size_t kHop = 480;  // envelope steps of 10 ms
    const double ds = 2.0 * 0.35714287 * 0.3;
    FxRig rig("ps1 ", kRate);
    rig.Set(kDryWet, kPlus50);
    rig.SetReal(kManual, 90.0f, 0.0f, 100.0f);
    rig.SetReal(kDepth, 30.0f, 0.0f, 100.0f);
    rig.SetReal(kResonance, 0.0f, -100.0f, 100.0f);
    rig.Set(kWaveform, 0.0f);
    rig.SetReal(kShape, 0.0f, -100.0f, 100.0f);
    rig.SetReal(kLrPhase, 90.0f, -180.0f, 180.0f);
    rig.SetReal(kLfoFreq, 50.0f, 1.0f, 230.0f);
    rig.Settle();

    struct Case
    {
        double g;      // the coefficient whose notch the tone sits in
        double dipAt;  // seconds after Reset, left channel
    };
    for (const Case c : {Case{-0.9, 1.0}, Case{ds - 0.9, 1.5}})
    {
        SCOPED_TRACE(c.g);
        const double freq = FirstNotch(c.g, kRate);
        rig.Dsp().Reset();
        const Stereo out = rig.Run(test::Tone(rig.Frames(2.6), freq, kRate, 0.25f));
        for (const bool right : {false, true})
        {
            const std::vector<double> env = test::Envelope(right ? out.right : out.left, freq, kRate, kHop);
            const double expected = c.dipAt + (right ? 0.25 : 0.0);
            // The deepest point within half a cycle of where it should be.
            const auto from = static_cast<size_t>((expected - 0.5) * kRate / kHop);
            const auto to = static_cast<size_t>((expected + 0.5) * kRate / kHop);
            const size_t dip = static_cast<size_t>(std::min_element(env.begin() + from, env.begin() + to) - env.begin());
            EXPECT_NEAR((static_cast<double>(dip) + 0.5) * kHop / kRate, expected, 0.02) << (right ? "right" : "left");
            EXPECT_LT(env[dip], 0.25 * 0.05);
            EXPECT_NEAR(test::Period(env, kRate / kHop), 1.0, 0.01);
        }
    }

    // Locked to the host's 120 BPM in quarter notes the sweep runs at 2 Hz.
    rig.Set(kTempoSync, 1.0f);
    const double freq = FirstNotch(-0.9, kRate);
    rig.Dsp().Reset();
    const Stereo out = rig.Run(test::Tone(rig.Frames(2.1), freq, kRate, 0.25f));
    EXPECT_NEAR(test::Period(test::Envelope(out.left, freq, kRate, kHop), kRate / kHop), 0.5, 0.005);
}

TEST(Phaser, BipolarDryWetLaw)
{
    // With a zero coefficient the impulse response is the dry gain at 0
    // and the wet gain at 5.
    struct Case
    {
        float dryWet;
        float dry, wet;
        bool modulated;  // the Kinetra dry/wet source set, amount +100, value 0
    };
    const Case cases[] = {
        {0.0f, 0.0f, -1.0f, false}, {0.25f, 0.75f, -0.75f, false}, {0.5f, 1.0f, 0.0f, false},
        {0.75f, 0.75f, 0.75f, false}, {1.0f, 0.0f, 1.0f, false}, {0.6f, 0.9f, 0.3f, false},
        {0.75f, 0.75f, -0.75f, true},  // +50 moved down by 100: -50
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.dryWet << (c.modulated ? " modulated" : ""));
        FxRig rig("ps1 ");
        Static(rig, 0.0f);
        if (c.modulated)
        {
            rig.Set(4, 1.0f);
            rig.Set(5, 1.0f);
            rig.Set(6, 0.0f);
        }
        rig.Set(kDryWet, c.dryWet);
        const Stereo h = rig.ImpulseResponse(16, 0.5f);
        EXPECT_NEAR(h.left[0], 0.5f * c.dry, 1e-5f);
        EXPECT_NEAR(h.left[5], 0.5f * c.wet, 1e-5f);
        EXPECT_NEAR(h.right[5], 0.5f * c.wet, 1e-5f);
    }
}

TEST(Phaser, ResonanceAndAllPassMemoriesDecay)
{
    auto lastTenth = [](const std::vector<float>& x) { return std::vector<float>(x.end() - 4800, x.end()); };

    // A damping frequency of 0 runs at 20 Hz: the resonance low-pass keeps
    // following the signal and dies away with it (to where its rounding
    // stops it, some 130 dB down), rather than holding its last value.
    FxRig rig("ps1 ");
    rig.Set(kDryWet, kWetOnly);
    rig.SetReal(kResonance, 50.0f, -100.0f, 100.0f);
    rig.RunSeconds(0.3, 0.8f);
    rig.SetReal(kHighDamp, 0.0f, 0.0f, 20001.0f);
    rig.RunSeconds(0.2, 0.8f);
    const Stereo tail = rig.Run(Stereo(rig.Frames(3.0)));
    EXPECT_LT(test::PeakAbs(lastTenth(tail.left)), 1e-6f);
    EXPECT_LT(test::PeakAbs(lastTenth(tail.right)), 1e-6f);

    // The coefficient stops short of -1 at manual 100, so the all-pass
    // poles stay inside the unit circle and the chain lets go of the DC it
    // held (to some 95 dB down).
    Static(rig, 100.0f);
    rig.RunSeconds(0.3, 0.8f);
    const Stereo after = rig.Run(Stereo(rig.Frames(6.0)));
    EXPECT_LT(test::PeakAbs(lastTenth(after.left)), 1e-4f);
}

TEST(Phaser, Defaults)
{
    FxRig rig("ps1 ");
    ASSERT_TRUE(rig.Ok());
    const std::string mismatches = test::DisplayMismatches(rig.Dsp(), {
        {kDryWet, "050:+050"}, {kWaveform, "Triangle"}, {kShape, "- 50.0"},   {kLrPhase, "+ 90.0"},
        {kLfoFreq, " 0.700"},  {kTempoSync, "Off"},     {kTempo, "MIDI"},     {kBaseNote, "1/4"},
        {kTimes, "      1"},   {kManual, " 90.0"},      {kDepth, " 30.0"},    {kResonance, "+ 40.0"},
        {kHighDamp, "Thru "},  {17, "0.000"},           {21, "0.000"},
    });
    EXPECT_EQ(mismatches, "");
    EXPECT_EQ(test::DisplayOf(rig.Dsp(), kWaveform, 1.0f), "Sine");
    EXPECT_EQ(test::NameOf(rig.Dsp(), 18), "Kinetra:LFO Freq");
    EXPECT_EQ(test::NameOf(rig.Dsp(), 22), "Kinetra:Depth");
    EXPECT_EQ(test::LabelOf(rig.Dsp(), 17), "Hz");
    EXPECT_EQ(test::LabelOf(rig.Dsp(), 21), "");
    EXPECT_EQ(rig.Dsp().GetDefaultParameter(kDryWet), 0.75f);
    EXPECT_EQ(rig.Dsp().GetParameter(44), 0.0f);
}

TEST(Phaser, NewSampleRateKeepsTheMixAndTakesItsStep)
{
    FxRig rig("ps1 ");
    Static(rig, 0.0f);
    rig.Set(kDryWet, kPlus50);
    for (const auto& [rate, latency] : {std::pair{96000.0f, size_t{10}}, std::pair{44100.0f, size_t{5}}})
    {
        SCOPED_TRACE(rate);
        rig.SetRate(rate);
        const Stereo h = rig.ImpulseResponse(32, 0.5f);
        EXPECT_NEAR(h.left[0], 0.375f, 1e-5f);
        EXPECT_NEAR(h.left[latency], 0.375f, 1e-5f);
    }
}

}  // namespace
}  // namespace trov::z7163
