// "Overdrive/High Gain + Wah" measured from outside: the wah's resonance at
// several rates, how Kinetra slot 0 engages the wah, the output level law,
// the drive stage's delay, the timing of parameter changes, distortion
// against drive, bounds, and the parameter texts.
#include <algorithm>
#include <cmath>
#include <complex>
#include <vector>

#include "effects/types/fx006_overdrive_wah.h"
#include "tests/effects/kit/fx_mod_measure.h"
#include "tests/effects/kit/fx_type_checks.h"
#include "tests/effects/kit/fx_type_test.h"
#include "values/param_value.h"

namespace trov::z7163 {
namespace {

constexpr float kGate1 = 1.0f / 12.0f;  // a Kinetra source that is not "Off"

using enum CFx006Dsp::OwnParameter;

enum
{
    kEngageSource = 16,
    kEngageValue = 18,
    kPedalSource = 20,
    kPedalValue = 22,
    kLevelSource = 24,
    kLevelAmount = 25,
    kLevelValue = 26,
    kCabinet = 48,
};

// A linear chain around the wah: the pedal on the sweep range alone, the
// gentlest drive, a flat EQ, no cabinet, no low cut.
void MakeClean(FxRig& rig)
{
    rig.Set(kPedalSource, 0.0f);
    rig.SetReal(kDrive, 1.0f, 1.0f, 100.0f);
    for (int32_t gain : {kLowGain, kMid1Gain, kMid2Gain})
        rig.Set(gain, 0.5f);
    rig.Set(kCabinet, 0.0f);
    rig.Set(kLowCut, 0.0f);
    rig.Settle();
}

// Where the rig's left output peaks between lo and hi: the impulse
// response's spectrum on a 10 Hz grid finds the neighbourhood, steady tones
// (a golden-section search) the peak itself. Tones, because after ringing
// the wah keeps a limit cycle far below the signal that a long impulse
// response would sum up.
double PeakFrequency(FxRig& rig, double lo, double hi, const test::ToneOptions& tone)
{
    const Stereo ir = rig.ImpulseResponse(rig.Frames(0.1), 0.1f);
    double best = lo;
    double bestMag = -1.0;
    for (double f = lo; f <= hi; f += 10.0)
    {
        const double m = std::abs(test::Response(ir.left, f, rig.Rate(), 0.1));
        if (m > bestMag)
        {
            bestMag = m;
            best = f;
        }
    }
    double a = best - 15.0, b = best + 15.0;
    const double g = (std::sqrt(5.0) - 1.0) / 2.0;
    while (b - a > 0.05)
    {
        const double c = b - g * (b - a), d = a + g * (b - a);
        if (rig.GainDb(c, tone).left > rig.GainDb(d, tone).left)
            b = d;
        else
            a = c;
    }
    return 0.5 * (a + b);
}

struct WahCase
{
    float sweep;       // Wah Sweep Range, -10..10
    float pedalValue;  // slot 1's value, or negative for no source
    double peakHz;     // where the resonance sits
};

TEST(Fx006OverdriveWah, WahResonanceSitsWhereThePedalPutsItAtEveryRate)
{
    // Positions 0, 0.5 and 1 ring near 2071, 1491 and 409 Hz with a peak
    // gain of 1; the wah's delay grows with the rate to keep them there.
    const WahCase cases[] = {
        {-10.0f, -1.0f, 2071.2}, {-5.0f, -1.0f, 1490.9}, {0.0f, -1.0f, 409.2}, {5.0f, -1.0f, 1490.9},
        {10.0f, -1.0f, 409.2},   {-10.0f, 0.5f, 409.2},  {-10.0f, 0.0f, 2071.2},
    };
    for (float rate : {48000.0f, 96000.0f, 192000.0f})
    {
        for (const WahCase& c : cases)
        {
            SCOPED_TRACE(::testing::Message() << rate << " Hz, sweep " << c.sweep << ", pedal " << c.pedalValue);
            FxRig rig("odw1", rate);
            ASSERT_TRUE(rig.Ok());
            MakeClean(rig);
            rig.SetReal(kSweep, c.sweep, -10.0f, 10.0f);
            if (c.pedalValue >= 0.0f)
            {
                rig.Set(kPedalSource, 10.0f / 12.0f);
                rig.Set(kPedalValue, c.pedalValue);
            }
            const test::ToneOptions tone{.amplitude = 0.01f, .settle = 0.1, .window = 0.1};
            rig.Set(kWah, 1.0f);
            const double peak = PeakFrequency(rig, 200.0, 4000.0, tone);
            EXPECT_NEAR(peak, c.peakHz, 0.005 * c.peakHz);
            // With the wah out a quarter of the signal passes, flat: that
            // gives the gain of the chain around the wah.
            const double wet = rig.GainDb(peak, tone).left;
            rig.Set(kWah, 0.0f);
            const double around = rig.GainDb(peak, tone).left - test::Db(0.25);
            EXPECT_NEAR(wet - around, 0.0, 0.1);
        }
    }
}

TEST(Fx006OverdriveWah, BothOutputsCarryTheSameMonoSignal)
{
    FxRig rig("odw1");
    ASSERT_TRUE(rig.Ok());
    rig.Set(kWah, 1.0f);
    rig.Settle();
    Stereo in = test::Noise(rig.Frames(0.5), 0.5f, 3);
    for (float& v : in.right)
        v *= -0.3f;
    const Stereo out = rig.Run(in);
    float largest = 0.0f;
    for (size_t i = 0; i < out.size(); ++i)
        largest = std::max(largest, std::abs(out.left[i] - out.right[i]));
    // Only the settled dry/wet smoother's last few ulps of dry signal differ.
    EXPECT_LT(largest, 1e-5f);
    EXPECT_GT(test::PeakAbs(out), 0.01f);
}

struct EngageStep
{
    int32_t index;
    float value;
    bool engaged;
};

TEST(Fx006OverdriveWah, KinetraSlotZeroHoldsOrTogglesTheWah)
{
    FxRig rig("odw1");
    ASSERT_TRUE(rig.Ok());
    MakeClean(rig);
    // At position 0 the engaged wah passes 2071 Hz at full level; the clean
    // path passes a quarter of it.
    const double freq = 2071.2;
    const test::ToneOptions tone{.amplitude = 0.01f, .settle = 0.1, .window = 0.1};
    const double outDb = rig.GainDb(freq, tone).left;

    const EngageStep steps[] = {
        // No source: parameter 32 decides.
        {kWah, 1.0f, true},
        {kWah, 0.49f, false},
        {kWah, 0.5f, true},
        // A source, momentary (the default): in while the value is at 0.75 or above.
        {kEngageSource, kGate1, false},
        {kEngageValue, 1.0f, true},
        {kEngageValue, 0.8f, true},
        {kEngageValue, 0.7f, false},
        {kWah, 1.0f, false},
        // Toggle: each rise through 0.75 flips it, falls do nothing.
        {kTriggerMode, 0.0f, false},
        {kEngageValue, 1.0f, true},
        {kEngageValue, 0.5f, true},
        {kEngageValue, 0.9f, false},
        {kEngageValue, 1.0f, false},
        {kEngageValue, 0.0f, false},
        {kEngageValue, 0.875f, true},
        // No source again: back to parameter 32.
        {kEngageSource, 0.0f, true},
        {kWah, 0.0f, false},
    };
    int32_t n = 0;
    for (const EngageStep& s : steps)
    {
        SCOPED_TRACE(::testing::Message() << "step " << n++ << ": parameter " << s.index << " = " << s.value);
        rig.Set(s.index, s.value);
        const double rise = rig.GainDb(freq, tone).left - outDb;
        if (s.engaged)
            EXPECT_NEAR(rise, test::Db(4.0), 0.2);
        else
            EXPECT_NEAR(rise, 0.0, 0.2);
    }
}

struct LevelCase
{
    float level;           // Output Level, 0..50
    float amount;          // slot 2's amount, -50..50, or NaN for no source
    float value;           // slot 2's value
    double factorOfDefault;  // the drive path's level over that of level 10
};

TEST(Fx006OverdriveWah, OutputLevelFollowsItsParameterAndKinetraSlotTwo)
{
    const LevelCase cases[] = {
        {50.0f, NAN, 0.0f, 5.0},    {5.0f, NAN, 0.0f, 0.5},     {10.0f, 25.0f, 1.0f, 3.5},
        {10.0f, -25.0f, 1.0f, 0.0}, {40.0f, 50.0f, 1.0f, 5.0},  {10.0f, 50.0f, 0.0f, 0.0},
        {30.0f, -50.0f, 0.75f, 0.5}, {0.0f, NAN, 0.0f, 0.0},
    };
    const test::ToneOptions tone{.amplitude = 0.01f, .settle = 0.1, .window = 0.1};
    for (const LevelCase& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << "level " << c.level << ", amount " << c.amount << ", value " << c.value);
        FxRig rig("odw1");
        ASSERT_TRUE(rig.Ok());
        MakeClean(rig);
        const double reference = rig.GainDb(1000.0, tone).left;
        rig.SetReal(kLevel, c.level, 0.0f, 50.0f);
        if (!std::isnan(c.amount))
        {
            rig.Set(kLevelSource, kGate1);
            rig.SetReal(kLevelAmount, c.amount, -50.0f, 50.0f);
            rig.Set(kLevelValue, c.value);
        }
        const double gain = rig.GainDb(1000.0, tone).left;
        if (c.factorOfDefault > 0.0)
            EXPECT_NEAR(gain - reference, test::Db(c.factorOfDefault), 0.05);
        else
            EXPECT_LT(gain - reference, -80.0);
    }
}

TEST(Fx006OverdriveWah, TheDriveStageLagsTheDirectMixByOneSample)
{
    FxRig rig("odw1");
    ASSERT_TRUE(rig.Ok());
    MakeClean(rig);
    EXPECT_EQ(rig.Latency(), 1u) << "drive path";
    rig.Set(kLevel, 0.0f);
    rig.Set(kDirectMix, 1.0f);
    EXPECT_EQ(rig.Latency(), 0u) << "direct mix";
}

struct TimingCase
{
    int32_t index;
    float value;
    size_t firstChange;  // the first output sample that differs
};

TEST(Fx006OverdriveWah, ChangesLandAtTheirSampleOffsetExceptTheDriveModesCabinetAndShaper)
{
    constexpr int32_t kOffset = 100;
    const TimingCase cases[] = {
        {kDrive, 0.0f, kOffset + 1},  // the clamp runs a sample ahead of the shaper
        {kDriveMode, 1.0f, 0},        // cabinet and shaper switch at once
        {kDirectMix, 1.0f, kOffset},
        {kCabinet, 0.0f, kOffset},
        {kLowGain, 0.0f, kOffset},
    };
    const Stereo warm = test::Noise(4800, 0.5f, 41);
    const Stereo block = test::Noise(256, 0.5f, 43);
    for (const TimingCase& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << "parameter " << c.index);
        FxRig before("odw1"), after("odw1");
        ASSERT_TRUE(before.Ok() && after.Ok());
        before.Run(warm);
        after.Run(warm);
        after.Dsp().SetParameter(c.index, c.value, kOffset);
        const Stereo a = before.Run(block);
        const Stereo b = after.Run(block);
        size_t first = 0;
        while (first < block.size() && a.left[first] == b.left[first])
            ++first;
        EXPECT_EQ(first, c.firstChange);
    }
}

TEST(Fx006OverdriveWah, DistortionRisesWithDriveInBothModes)
{
    for (float mode : {0.0f, 1.0f})
    {
        double previous = -1.0;
        for (float drive : {1.0f, 3.0f, 10.0f, 100.0f})
        {
            SCOPED_TRACE(::testing::Message() << "mode " << mode << ", drive " << drive);
            FxRig rig("odw1");
            ASSERT_TRUE(rig.Ok());
            MakeClean(rig);
            rig.Set(kDriveMode, mode);
            rig.SetReal(kDrive, drive, 1.0f, 100.0f);
            rig.Settle();
            const std::vector<double> h = rig.Harmonics(200.0, 15, Side::Left, {.amplitude = 0.5f});
            const double thd = test::Thd(h);
            EXPECT_GT(thd, previous);
            // The clamp and the shaper are odd: no even harmonics.
            EXPECT_LT(test::Db(h[2] / h[1]), -80.0);
            previous = thd;
        }
    }
}

TEST(Fx006OverdriveWah, ExtremeSettingsStayFiniteAndBounded)
{
    // Every combination of the ends of the ranges that shape the level.
    for (int32_t bits = 0; bits < 64; ++bits)
    {
        SCOPED_TRACE(::testing::Message() << "setting " << bits);
        FxRig rig("odw1", 44100.0f);
        ASSERT_TRUE(rig.Ok());
        auto end = [bits](int32_t bit) { return (bits >> bit) & 1 ? 1.0f : 0.0f; };
        rig.Set(kDriveMode, end(0));
        rig.Set(kDrive, end(1));
        for (int32_t gain : {kLowGain, kMid1Gain, kMid2Gain})
            rig.Set(gain, end(2));
        for (int32_t q : {42, 45})
            rig.Set(q, end(3));
        for (int32_t cutoff : {39, 41, 44})
            rig.Set(cutoff, end(4));
        rig.Set(kCabinet, end(5));
        rig.Set(kWah, 1.0f);
        rig.Set(kLevel, 1.0f);
        rig.Set(kDirectMix, 1.0f);
        rig.Set(2, 1.0f);  // input gain +6 dB
        rig.Settle();
        const Stereo out = rig.RunSeconds(0.25, 1.0f, 47);
        EXPECT_TRUE(test::AllFinite(out));
        EXPECT_LE(test::PeakAbs(out), 1.0f);
        EXPECT_EQ(rig.NonFinite(), 0u);
        EXPECT_TRUE(std::isfinite(rig.Dsp().GetOutputPeak(0)));
    }
}

TEST(Fx006OverdriveWah, ParameterTexts)
{
    FxRig rig("odw1");
    ASSERT_TRUE(rig.Ok());
    test::ExpectParameterTexts(rig.Dsp(), {
        {kWah, "Wah", "", "Off"},
        {kTriggerMode, "", "", "Momentary"},
        {kTriggerMode, "", "", "Toggle", 0.0f},
        {kSweep, "Wah Sweep Range", "", "10.00"},
        {kSweep, "Wah Sweep Range", "", " 0.00", 0.5f},
        {kSweep, "Wah Sweep Range", "", "-5.00", 0.75f},
        {kDriveMode, "Drive Mode", "", "Overdrive"},
        {kDriveMode, "Drive Mode", "", "Hi-Gain", 1.0f},
        {kDrive, "Drive", "", " 50.0"},
        {kLowCut, "Pre Low Cut", "Hz", " 90.0"},
        {kLowCut, "Pre Low Cut", "Hz", "Thru", 0.0f},
        {kLevel, "Output Level", "", "10.00"},
        {39, "Low Cutoff", "Hz", "100.00"},
        {kLowGain, "Low Gain", "dB", "+12.0"},
        {41, "Mid 1 Cutoff", "Hz", " 3.40k"},
        {42, "Mid 1 Q", "", " 1.0"},
        {kMid1Gain, "Mid 1 Gain", "dB", "+ 3.0"},
        {44, "Mid 2 Cutoff", "Hz", "11.00k"},
        {45, "Mid 2 Q", "", " 5.0"},
        {kMid2Gain, "Mid 2 Gain", "dB", "-13.0"},
        {kMid2Gain, "Mid 2 Gain", "dB", "  0.0", 0.5f},
        {kDirectMix, "Direct Mix", "", " 0.00"},
        {kCabinet, "Cabinet", "", "On"},
        {49, "", "", ""},
        // The Kinetra slots: 0 switches the wah, 1 moves the pedal, 2 the level.
        {kEngageSource, "Kinetra0:Source", "", "Off"},
        {17, "Kinetra0:Amount", "", "(N/A)", 1.0f},
        {kEngageValue, "Kinetra:Wah", "", "   0.0"},
        {kPedalSource, "Kinetra1:Source", "", "CC2"},
        {21, "Kinetra1:Amount", "", "(N/A)", 0.0f},
        {kPedalValue, "Kinetra:Wah Sweep Range", "", "   0.0"},
        {kLevelAmount, "Kinetra2:Amount", "", "+ 25.0", 0.75f},
        {kLevelAmount, "Kinetra2:Amount", "", "   0.0"},
        {kLevelValue, "Kinetra:Output Level", "", "   0.0"},
        {2, "Input Gain", "dB", "0.000"},
    });
    EXPECT_FLOAT_EQ(rig.Dsp().GetDefaultParameter(kPedalSource), 10.0f / 12.0f);
    EXPECT_FLOAT_EQ(rig.Dsp().GetDefaultParameter(kDrive), 49.0f / 99.0f);
    EXPECT_EQ(rig.Dsp().GetDefaultParameter(49), 0.0f);
}

TEST(Fx006OverdriveWah, SwitchesStoreTheirStepAndTheRestTheirValue)
{
    FxRig rig("odw1");
    ASSERT_TRUE(rig.Ok());
    const std::pair<int32_t, float> switches[] = {{kWah, 0.7f}, {kTriggerMode, 0.3f}, {kDriveMode, 0.5f},
                                                  {kCabinet, 0.2f}};
    for (const auto& [index, value] : switches)
    {
        EXPECT_EQ(rig.Set(index, value), value >= 0.5f ? 1.0f : 0.0f) << index;
        EXPECT_EQ(rig.Dsp().GetParameter(index), value) << index;
    }
    EXPECT_EQ(rig.Set(kDrive, 0.3f), 0.3f);
    EXPECT_EQ(rig.Set(kDrive, NAN), 0.0f);
    EXPECT_EQ(rig.Set(kLevel, 7.0f), 1.0f);
    EXPECT_EQ(rig.Set(55, 0.3f), 0.3f);
    EXPECT_EQ(rig.Dsp().GetParameter(55), 0.0f);
}

}  // namespace
}  // namespace trov::z7163
