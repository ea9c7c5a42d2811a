// The distortion circuit model, the distortion engine and the "Distortion"
// effect type, measured from outside: which input drives each character,
// the dry path at mix 0, harmonics and distortion against drive, the rate
// behaviour, bounds, silence and denormals for every character, the timing
// of parameter changes and the parameter texts.
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "effects/types/distortion_engine/distortion_circuit.h"
#include "effects/types/distortion_engine/distortion_engine.h"
#include "effects/types/fx998_distortion.h"
#include "tests/effects/kit/fx_type_checks.h"
#include "tests/effects/kit/fx_type_test.h"

namespace trov::z7163 {
namespace {

using vux::effector::Distortion;
using vux::effector::DistortionCircuit;

// Parameter values that select each character.
constexpr float kThermiotron = 0.0f;
constexpr float kSoftClip = 0.5f;
constexpr float kHardClip = 1.0f;
constexpr float kTypes[3] = {kThermiotron, kSoftClip, kHardClip};

struct Setting
{
    float type, drive, tone, mix;
};

std::unique_ptr<Distortion> MakeEngine(float rate, const Setting& s)
{
    auto e = std::make_unique<Distortion>();
    e->SetParameter(Distortion::kType, s.type);
    e->SetParameter(Distortion::kDrive, s.drive);
    e->SetParameter(Distortion::kTone, s.tone);
    e->SetParameter(Distortion::kMix, s.mix);
    e->SetSampleRate(rate);  // resets: the smoothed values start at their targets
    return e;
}

template <class Processor>
Stereo RunPairs(Processor& p, Stereo s)
{
    float* buffers[2] = {s.left.data(), s.right.data()};
    p.Process(buffers, static_cast<int32_t>(s.size()));
    return s;
}

// ---- the circuit model --------------------------------------------------------------

TEST(Fx998CircuitModel, OnlyTheLeftInputIsShaped)
{
    DistortionCircuit circuit;
    circuit.SetParameter(DistortionCircuit::kDrive, 0.5f);
    circuit.SetParameter(DistortionCircuit::kTone, 0.5f);
    circuit.SetParameter(DistortionCircuit::kMix, 0.3f);
    circuit.Reset();
    Stereo in = test::Noise(48000, 0.8f, 3);
    std::fill(in.left.begin(), in.left.end(), 0.0f);
    const Stereo out = RunPairs(circuit, in);
    for (size_t i = 0; i < in.size(); ++i)
    {
        ASSERT_EQ(out.left[i], 0.0f) << i;
        ASSERT_EQ(out.right[i], in.right[i] * (1.0f - 0.3f)) << i;
    }
    // The left input reaches both sides.
    Stereo left = test::Noise(48000, 0.8f, 5);
    std::fill(left.right.begin(), left.right.end(), 0.0f);
    EXPECT_GT(test::PeakAbs(RunPairs(circuit, left).right), 0.01f);
}

TEST(Fx998CircuitModel, TheGainedInputIsLimitedToHalfScale)
{
    // At full drive the input gain is about 0.54: squares of 1 and 10 both
    // hit the limit and give the same output; a square of 0.5 does not.
    auto square = [](float amplitude) {
        Stereo s(9600);
        for (size_t i = 0; i < s.size(); ++i)
            s.left[i] = (i / 60) % 2 ? amplitude : -amplitude;
        return s;
    };
    auto shaped = [&square](float amplitude) {
        DistortionCircuit circuit;
        circuit.SetParameter(DistortionCircuit::kDrive, 0.75f);
        circuit.SetParameter(DistortionCircuit::kTone, 0.3f);
        circuit.SetParameter(DistortionCircuit::kMix, 1.0f);
        circuit.Reset();
        return RunPairs(circuit, square(amplitude));
    };
    const Stereo one = shaped(1.0f);
    EXPECT_TRUE(test::SameBits(one, shaped(10.0f)));
    EXPECT_FALSE(test::SameBits(one, shaped(0.5f)));
    EXPECT_GT(test::PeakAbs(one), 0.01f);
}

// ---- the engine ------------------------------------------------------------------------

TEST(Fx998DistortionEngine, MixZeroPassesTheInputUnchanged)
{
    for (float rate : {44100.0f, 96000.0f})
    {
        for (float type : kTypes)
        {
            SCOPED_TRACE(::testing::Message() << rate << " Hz, type " << type);
            auto engine = MakeEngine(rate, {type, 1.0f, 0.5f, 0.0f});
            const Stereo in = test::Noise(static_cast<size_t>(rate / 2), 0.9f, 7);
            EXPECT_TRUE(test::SameBits(RunPairs(*engine, in), in));
        }
    }
}

TEST(Fx998DistortionEngine, TheMixGlidesAllTheWayToItsTarget)
{
    // From half wet to dry: the glide ends exactly at 0, and the output is
    // the input again, bit for bit.
    for (float type : {kThermiotron, kHardClip})
    {
        SCOPED_TRACE(type);
        auto engine = MakeEngine(48000.0f, {type, 0.8f, 0.5f, 0.5f});
        RunPairs(*engine, test::Noise(4800, 0.5f, 9));
        engine->SetParameter(Distortion::kMix, 0.0f);
        const Stereo in = test::Noise(48000, 0.5f, 11);
        const Stereo out = RunPairs(*engine, in);
        EXPECT_GT(test::MaxDifference(out, in), 0.0f);
        const size_t tail = 4800;
        for (size_t i = in.size() - tail; i < in.size(); ++i)
        {
            ASSERT_EQ(out.left[i], in.left[i]) << i;
            ASSERT_EQ(out.right[i], in.right[i]) << i;
        }
    }
}

// Which character an engine runs, told from its output: "Soft Clip" shapes
// the left input alone; of the two that shape the mono sum, "Thermiotron" is
// asymmetric and makes even harmonics.
int32_t MeasuredType(float typeValue)
{
    auto engine = MakeEngine(48000.0f, {typeValue, 0.5f, 0.5f, 1.0f});
    const Stereo out = RunPairs(*engine, test::Tone(24000, 200.0, 48000.0, 0.25f, Side::Right));
    if (test::PeakAbs(out.left) == 0.0f)
        return 1;
    const std::vector<double> h = test::HarmonicAmplitudes(out.left, 200.0, 48000.0, 4, 12000);
    return test::Db(h[2] / h[1]) > -80.0 ? 0 : 2;
}

TEST(Fx998DistortionEngine, TheTypeValueSelectsTheCharacter)
{
    const std::pair<float, int32_t> cases[] = {
        {0.0f, 0}, {1.0f / 3.0f, 0}, {0.388f, 0}, {0.389f, 1}, {0.5f, 1}, {0.722f, 1}, {0.723f, 2}, {1.0f, 2},
    };
    for (const auto& [value, type] : cases)
        EXPECT_EQ(MeasuredType(value), type) << value;
}

TEST(Fx998DistortionEngine, SoftClipKeepsItsCoefficientsAtEveryRateTheOthersFollowTheRate)
{
    // The same samples at 44.1 and 88.2 kHz: the circuit model answers bit
    // for bit the same; the others, whose filters follow the rate, do not.
    const Stereo in = test::Tone(22050, 300.0, 44100.0, 0.3f, Side::Both);
    for (float type : kTypes)
    {
        SCOPED_TRACE(type);
        auto base = MakeEngine(44100.0f, {type, 0.6f, 0.4f, 1.0f});
        auto doubled = MakeEngine(88200.0f, {type, 0.6f, 0.4f, 1.0f});
        EXPECT_EQ(test::SameBits(RunPairs(*base, in), RunPairs(*doubled, in)), type == kSoftClip);
    }
    // A tone of the same frequency comes out of those two at about the same
    // level at either rate.
    for (float type : {kThermiotron, kHardClip})
    {
        for (double freq : {300.0, 3000.0})
        {
            SCOPED_TRACE(::testing::Message() << "type " << type << ", " << freq << " Hz");
            double db[2];
            int32_t n = 0;
            for (double rate : {44100.0, 96000.0})
            {
                auto engine = MakeEngine(static_cast<float>(rate), {type, 0.0f, 0.5f, 1.0f});
                const size_t frames = static_cast<size_t>(rate / 2);
                const Stereo out = RunPairs(*engine, test::Tone(frames, freq, rate, 1e-3f, Side::Both));
                db[n++] = test::Db(test::ToneAmplitude(out.left, freq, rate, frames / 2) / 1e-3);
            }
            EXPECT_NEAR(db[0], db[1], 1.0);
        }
    }
}

TEST(Fx998DistortionEngine, DescribesItsFourParameters)
{
    using vux::effector::GetParameterInfo;
    const char* const names[4] = {"Dist Type", "Dist Drive", "Dist Tone", "Dist Mix"};
    for (int32_t i = 0; i < 4; ++i)
    {
        const vux::effector::ParameterInfo* info = GetParameterInfo(i);
        ASSERT_NE(info, nullptr);
        EXPECT_STREQ(info->name, names[i]);
        EXPECT_EQ(info->label, nullptr);
        EXPECT_EQ(info->min, 0.0f);
        if (i == 0)
        {
            EXPECT_EQ(info->kind, vux::effector::kParameterList);
            EXPECT_EQ(info->steps, 3);
            EXPECT_EQ(info->max, 2.0f);
            EXPECT_EQ(info->def, 0.0f);
            ASSERT_NE(info->valueNames, nullptr);
            EXPECT_STREQ(info->valueNames[0], "Thermiotron");
            EXPECT_STREQ(info->valueNames[1], "Soft Clip");
            EXPECT_STREQ(info->valueNames[2], "Hard Clip");
        }
        else
        {
            EXPECT_EQ(info->kind, vux::effector::kParameterContinuous);
            EXPECT_EQ(info->steps, 1001);
            EXPECT_EQ(info->max, 10.0f);
            EXPECT_EQ(info->def, 5.0f);
            EXPECT_EQ(info->valueNames, nullptr);
        }
    }
    EXPECT_EQ(GetParameterInfo(4), nullptr);
    EXPECT_EQ(GetParameterInfo(-1), nullptr);
}

// ---- the effect type ---------------------------------------------------------------------

void SetEngine(FxRig& rig, const Setting& s)
{
    rig.Set(32, s.type);
    rig.Set(33, s.drive);
    rig.Set(34, s.tone);
    rig.Set(35, s.mix);
    rig.Settle();
}

CFx998Dsp& DistortionOf(FxRig& rig)
{
    return dynamic_cast<CFx998Dsp&>(rig.Dsp());
}

TEST(Fx998Distortion, HardClipIsOddThermiotronIsNot)
{
    // A 200 Hz sine at -12 dBFS, fully shaped.
    for (float type : {kThermiotron, kHardClip})
    {
        SCOPED_TRACE(type);
        FxRig rig("wzds");
        ASSERT_TRUE(rig.Ok());
        SetEngine(rig, {type, 0.7f, 0.5f, 1.0f});
        const std::vector<double> h = rig.Harmonics(200.0, 6, Side::Left);
        const double odd = test::Db(h[3] / h[1]);
        const double even = test::Db(std::max(h[2], h[4]) / h[1]);
        EXPECT_GT(odd, -40.0);
        // "Thermiotron" swings 0.755 up and 0.765 down: its even harmonics
        // sit some 50 dB down, far above the rounding noise of "Hard Clip".
        if (type == kHardClip)
            EXPECT_LT(even, -100.0);
        else
            EXPECT_GT(even, -70.0);
    }
}

TEST(Fx998Distortion, DistortionRisesWithDriveInEveryCharacter)
{
    for (float type : kTypes)
    {
        double previous = -1.0;
        for (float drive : {0.0f, 0.5f, 1.0f})
        {
            SCOPED_TRACE(::testing::Message() << "type " << type << ", drive " << drive);
            FxRig rig("wzds");
            ASSERT_TRUE(rig.Ok());
            SetEngine(rig, {type, drive, 0.5f, 1.0f});
            const double thd = test::Thd(rig.Harmonics(200.0, 15, Side::Left));
            EXPECT_GT(thd, previous);
            previous = thd;
        }
    }
}

TEST(Fx998Distortion, EverySettingStaysFiniteAndBounded)
{
    for (float rate : {44100.0f, 96000.0f})
    {
        for (int32_t bits = 0; bits < 24; ++bits)
        {
            const Setting s{kTypes[bits % 3], static_cast<float>((bits / 3) & 1), static_cast<float>((bits / 6) & 1),
                            static_cast<float>((bits / 12) & 1)};
            SCOPED_TRACE(::testing::Message() << rate << " Hz, type " << s.type << ", drive " << s.drive << ", tone "
                                              << s.tone << ", mix " << s.mix);
            FxRig rig("wzds", rate);
            ASSERT_TRUE(rig.Ok());
            rig.Set(2, 1.0f);  // input gain +6 dB
            SetEngine(rig, s);
            const Stereo out = rig.RunSeconds(0.25, 1.0f, 13);
            EXPECT_TRUE(test::AllFinite(out));
            EXPECT_LE(test::PeakAbs(out), 1.0f);
            // Before the output clamp.
            for (int32_t ch = 0; ch < 2; ++ch)
                EXPECT_LE(rig.Dsp().GetOutputPeak(ch), 4.0f) << ch;
        }
    }
}

TEST(Fx998Distortion, EveryCharacterFallsSilentCleanly)
{
    // What the contract checks at the heavy setting, for each character:
    // silence gives silence, a silent tail leaves no subnormal in the
    // engine, and a reset forgets what was played.
    ASSERT_TRUE(test::FlushToZeroIsOff());
    for (float type : kTypes)
    {
        SCOPED_TRACE(type);
        FxRig rig("wzds");
        ASSERT_TRUE(rig.Ok());
        SetEngine(rig, {type, 0.8f, 0.5f, 1.0f});
        EXPECT_EQ(test::PeakAbs(rig.Run(Stereo(rig.Frames(0.5)))), 0.0f);

        rig.RunSeconds(1.0, 1.0f, 17);
        rig.Run(Stereo(rig.Frames(2.0)));
        EXPECT_EQ(DistortionOf(rig).CountEngineSubnormals(), 0u);

        rig.RunSeconds(0.5, 1.0f, 19);
        rig.Dsp().Reset();
        EXPECT_EQ(test::PeakAbs(rig.Run(Stereo(rig.Frames(0.5)))), 0.0f);
    }
}

TEST(Fx998Distortion, EngineChangesTakeEffectAtOnceWhateverTheOffset)
{
    const Stereo warm = test::Noise(4800, 0.5f, 23);
    const Stereo block = test::Noise(256, 0.5f, 29);
    for (int32_t index = 32; index <= 35; ++index)
    {
        SCOPED_TRACE(index);
        FxRig now("wzds"), later("wzds"), unchanged("wzds");
        ASSERT_TRUE(now.Ok() && later.Ok() && unchanged.Ok());
        for (FxRig* rig : {&now, &later, &unchanged})
            rig->Run(warm);
        now.Dsp().SetParameter(index, 0.9f, 0);
        later.Dsp().SetParameter(index, 0.9f, 100);
        const Stereo a = now.Run(block);
        EXPECT_TRUE(test::SameBits(a, later.Run(block)));
        EXPECT_FALSE(test::SameBits(a, unchanged.Run(block)));
    }
}

TEST(Fx998Distortion, ParameterTexts)
{
    FxRig rig("wzds");
    ASSERT_TRUE(rig.Ok());
    CZ7163FxDsp& dsp = rig.Dsp();
    const std::pair<float, const char*> types[] = {
        {0.388f, "Thermiotron"}, {0.389f, "Soft Clip"}, {0.722f, "Soft Clip"}, {0.723f, "Hard Clip"}, {0.0f, "Thermiotron"},
    };
    for (const auto& [value, name] : types)
    {
        EXPECT_EQ(dsp.SetParameter(32, value, 0), value);
        // The text is that of the value set, whatever value is passed.
        EXPECT_EQ(test::DisplayOf(dsp, 32, 1.0f - value), name) << value;
    }
    const std::pair<float, const char*> amounts[] = {{0.5f, "0.500"}, {1.0f, "1.000"}, {0.0f, "0.000"}, {0.1234f, "0.123"}};
    for (int32_t index = 33; index <= 35; ++index)
    {
        for (const auto& [value, shown] : amounts)
        {
            dsp.SetParameter(index, value, 0);
            EXPECT_EQ(test::DisplayOf(dsp, index, 0.77f), shown) << index << " at " << value;
        }
    }
    // The defaults, as the unit sets them.
    dsp.SetParameter(32, dsp.GetDefaultParameter(32), 0);
    for (int32_t index = 33; index <= 35; ++index)
    {
        EXPECT_EQ(dsp.GetDefaultParameter(index), 0.5f);
        dsp.SetParameter(index, dsp.GetDefaultParameter(index), 0);
    }
    test::ExpectParameterTexts(dsp, {
        {32, "Dist Type", "", "Thermiotron"},
        {33, "Dist Drive", "", "0.500"},
        {34, "Dist Tone", "", "0.500"},
        {35, "Dist Mix", "", "0.500"},
        {36, "", "", ""},
        {0, "Effect ON/OFF", "", "On"},
    });
    dsp.GetParameterDisplay(32, nullptr, 0.5f);
    EXPECT_EQ(dsp.SetParameter(36, 0.3f, 0), 0.3f);
    EXPECT_EQ(dsp.GetParameter(36), 0.0f);
    EXPECT_EQ(dsp.SetParameter(33, NAN, 0), 0.0f);
    EXPECT_EQ(dsp.GetParameter(33), 0.0f);
}

}  // namespace
}  // namespace trov::z7163
