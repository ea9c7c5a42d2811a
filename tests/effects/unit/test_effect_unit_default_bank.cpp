// The default effect bank as the plugin library carries it (resource "AFxB"
// 400): what a unit holds after loading it, every program selecting its type
// and values, and every program running over noise.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tests/effects/unit/fx_unit_kit.h"

namespace trov::z7163 {
namespace {

using test::BankOf;
using test::Stereo;
using test::UnitInHost;

// Checks that loading resource 400 fills the unit with the bank that kFactory lists: each
// program's name, four-character type code, version and parameter 0, plus program 0 selected and
// the nine MIDI settings. The EffectDefaultBank fixture loads the resource in SetUp. Each test
// reads the stored bank back through BankOf, or selects programs with DoSetProgram and calls
// Settle before reading the unit. One test compares every live parameter with what a DSP of the
// program's type returns for the stored value. Another runs a quarter second of seeded noise
// through each program and wants finite output no more than 40 dB below the input.
struct FactoryProgram
{
    const char* name;
    // Four characters, with short codes padded by trailing spaces as in "cd1 "; CodeOf reads only
    // the first four.
    const char* code;
};

// The bank's programs in order, by name and type.
const FactoryProgram kFactory[kFxNumPrograms] = {
    {"Concert Hall", "rvh1"}, {"Large Hall", "rvh1"}, {"Dark Hall", "rvh1"}, {"Smooth Hall", "rvh2"},
    {"Bright Reverb", "rvh2"}, {"Vocal Reverb", "rvh2"}, {"Cathedral", "rvh2"}, {"Silkyverb", "rvh2"},
    {"Wet Plate", "rvp1"}, {"Dry Plate", "rvp2"}, {"Bright Room", "rvh2"}, {"Dead Room", "rvp2"},
    {"Early Reflection", "rvp2"}, {"Short Ambient", "rvh2"}, {"Spring Reverb", "rvp2"}, {"Space Reverb", "rvh2"},
    {"Entrance", "rvh2"}, {"Arena", "rvh2"}, {"Club", "rvh1"}, {"Garage", "rvh1"}, {"Short Dub Delay", "cd1 "},
    {"Short Delay", "cd1 "}, {"Dual Delay", "cd1 "}, {"Stereo Delay", "cd1 "}, {"Cross Delay", "cd1 "},
    {"Long Delay", "cd1 "}, {"Loop Delay(CC#1)", "cd1 "}, {"Multi Tap Delay1", "mtd1"},
    {"Multi Tap Delay2", "mtd1"}, {"Mod Delay1", "mtd1"}, {"Mod Delay2", "mtd1"}, {"Mod Delay3", "mtd1"},
    {"Crazy Delay", "mtd1"}, {"Tape Echo1", "cd1 "}, {"Tape Echo2", "cd1 "}, {"Stereo BPM Delay", "cd1 "},
    {"LCR BPM Delay1", "cd1 "}, {"LCR BPM Delay2", "bd1 "}, {"BPM Loop1(CC#1)", "cd1 "},
    {"BPM Loop2(CC#1)", "cd1 "}, {"Stereo Chorus", "fl1 "}, {"Light Chorus", "fl1 "}, {"Deep Chorus", "fl1 "},
    {"Analog Chorus", "fl1 "}, {"Harmonic Chorus", "fl1 "}, {"Stereo Flanger", "fl1 "},
    {"Light Flanger", "fl1 "}, {"Deep Flanger", "fl1 "}, {"Bass Flanger", "fl1 "}, {"BPM Sync Flanger", "fl1 "},
    {"Stereo Ensemble", "dren"}, {"Light Ensemble", "dren"}, {"Deep Ensemble", "dren"},
    {"Analog Ensemble", "dren"}, {"Stereo Phaser", "ps1 "}, {"Light Phaser", "ps1 "}, {"Deep Phaser", "ps1 "},
    {"3D Slow Phaser", "ps1 "}, {"Rotary", "ps1 "}, {"Fast Phaser", "ps1 "}, {"Stereo Comp", "dc1 "},
    {"Mastering Comp", "dc1 "}, {"Kick Comp", "cp1 "}, {"Snare Comp", "cp1 "}, {"Bass Comp", "cp1 "},
    {"Vocal Comp", "cp1 "}, {"Hi-Fi Comp", "dc1 "}, {"Hard Comp", "dc1 "}, {"Mastering +6dB", "ml1 "},
    {"Saturation +12dB", "ml1 "}, {"Ultra Booster", "ml1 "}, {"Analog Limiter", "mlt1"},
    {"Hard Limiter", "mlt1"}, {"Master CD", "ml1 "}, {"Remaster L.A.", "mlt1"}, {"Remaster Dance", "mlt1"},
    {"Over Drive", "odw1"}, {"Fat Drive", "odw1"}, {"Kick Drive", "odw1"}, {"Snare Drive", "odw1"},
    {"Bass Drive", "odw1"}, {"Amp Sim MELSK", "odw1"}, {"Amp Sim Black", "odw1"}, {"Amp Sim Tweed", "odw1"},
    {"Amp Sim Boutique", "odw1"}, {"Distortion", "odw1"}, {"Heavy Metal", "odw1"}, {"70's Rock", "odw1"},
    {"Fuzz Distortion", "odw1"}, {"Cry Kids(CC#1)", "odw1"}, {"ControlWah(CC#1)", "odw1"},
    {"VelocityWah(Vel)", "odw1"}, {"Melsk Wah(CC#1)", "odw1"}, {"Wah+Dist(CC#1)", "odw1"},
    {"Hi-Fi Exciter", "ex1 "}, {"Bright Enhancer", "ex1 "}, {"Stereo Doubling", "ex1 "},
    {"Bass Exciter", "ex1 "}, {"Vocal Exciter", "ex1 "}, {"Analog Exciter", "ex1 "}, {"Flat EQ", "eq1 "},
    {"Kick EQ", "eq1 "}, {"Snare EQ", "eq1 "}, {"Hi Hat EQ", "eq1 "}, {"Perc EQ", "eq1 "}, {"E.Bass EQ", "eq1 "},
    {"Synth Bass EQ", "eq1 "}, {"Piano EQ", "eq1 "}, {"E.Gtr Clean EQ", "eq1 "}, {"Male Vocal EQ", "eq1 "},
    {"Female Vocal EQ", "eq1 "}, {"Total EQ", "eq1 "}, {"Old Record", "eq1 "}, {"Telephone", "eq1 "},
    {"Sub Woofer", "eq1 "}, {"Antique Radio", "eq1 "}, {"Low Cut EQ", "eq1 "}, {"50Hz Hum Cut", "eq1 "},
    {"60Hz Hum Cut", "eq1 "}, {"Talking Mod", "tm1 "}, {"Morphing TalkMod", "tm1 "}, {"Male Talk(CC#1)", "tm1 "},
    {"Child Talk(CC#1)", "tm1 "}, {"Digitalizer", "dm1 "}, {"Fs=12kHz,12bit", "dm1 "}, {"Fs=8kHz,8bit", "dm1 "},
    {"Hard Decimator", "dm1 "}, {"No Effect", "nofx"},
};

// Copies the four characters into a zero-filled five-byte buffer, so FxTypeCode gets a terminated
// string of the same form as the literals passed elsewhere, such as FxTypeCode("rvh1").
int32_t CodeOf(const FactoryProgram& p)
{
    char code[5] = {};
    for (int i = 0; i < 4; ++i)
        code[i] = p.code[i];
    return FxTypeCode(code);
}

// True for 6 and for 18, 22, 26 and 30: within 18 to 30 the test (index - 18) % 4 == 0 keeps every
// fourth index, so 22 gives 4 % 4 = 0 and is kept, while 23 gives 1. These are the value
// parameters that the Kinetra sources drive in the MIDI tests, so the parameter comparison skips
// them.
bool IsKinetraValue(int32_t index)
{
    return index == 6 || (index >= 18 && index <= 30 && (index - 18) % 4 == 0);
}

// A unit that has loaded the default bank.
struct EffectDefaultBank : ::testing::Test
{
    // The second argument, false, asks for the bank; asking for a program of number 400 fails in
    // the resource test. The third argument, false, loads the bank instead of only verifying it.
    void SetUp() override { ASSERT_TRUE(fx.Unit().LoadFxResource(400, false, false)); }
    UnitInHost fx;
};

TEST(EffectDefaultBankResource, LoadsOnlyAsTheBankOfItsNumber)
{
    UnitInHost fx;
    // The bank chunk of a new unit is the reference for both the verify-only load and the two
    // loads that fail.
    const std::vector<uint8_t> before = test::ChunkOf(fx.Unit(), false);
    EXPECT_TRUE(fx.Unit().LoadFxResource(400, false, true));
    EXPECT_EQ(test::ChunkOf(fx.Unit(), false), before);  // only verified
    // 401 is not the number of this bank, so the load fails.
    EXPECT_FALSE(fx.Unit().LoadFxResource(401, false, false));
    EXPECT_FALSE(fx.Unit().LoadFxResource(400, true, false));  // no program resource of that number
    // Neither failing load changed the bank.
    EXPECT_EQ(test::ChunkOf(fx.Unit(), false), before);
}

TEST_F(EffectDefaultBank, HoldsTheFactoryProgramsAndSettings)
{
    CZ7163FxVst& unit = fx.Unit();
    const FxBankChunk bank = BankOf(unit);
    for (int32_t p = 0; p < kFxNumPrograms; ++p)
    {
        SCOPED_TRACE(p);
        EXPECT_STREQ(bank.programs[p].name, kFactory[p].name);
        EXPECT_EQ(bank.programs[p].typeCode, CodeOf(kFactory[p]));
        EXPECT_EQ(bank.programs[p].version, kFxVersion);
        EXPECT_EQ(bank.programs[p].params[0], 0.0f);  // every effect on
    }
    // After the load, program 0 is selected and the unit reports itself modified.
    EXPECT_EQ(unit.getProgram(), 0);
    EXPECT_TRUE(unit.IsModified());
    // Settings 0 to 3 are the controllers of the four CC sources: 0x90 is 0x80 | 16, controller 16
    // with the bipolar bit set. Settings 4 to 8 are the switches and flags. Setting 8 is 1 here,
    // while a new unit in the MIDI tests has 0.
    const int32_t settings[] = {0x01, 0x02, 0x90, 0x91, 1, 1, 1, 0, 1};
    for (int32_t j = 0; j < 9; ++j)
        EXPECT_EQ(unit.GetMidiSetting(j), settings[j]) << j;
    // Program 0, Concert Hall, is an rvh1 program, so that type is the current one.
    EXPECT_EQ(unit.GetEffectType(), FxTypeCode("rvh1"));
}

TEST_F(EffectDefaultBank, KeepsTheValuesGivenForConcertHallAndStereoComp)
{
    const FxBankChunk bank = BankOf(fx.Unit());
    const FxProgram& hall = bank.programs[0];
    // Index 60 is Stereo Comp in kFactory.
    const FxProgram& comp = bank.programs[60];
    const struct
    {
        const FxProgram& program;
        float common[4];  // parameters 0 to 3
        float type;       // parameter 15 after the upgrade
        float own[7];     // parameters 32 to 38
    } cases[] = {
        {hall, {0.0f, 0.18f, 0.777778f, 0.777778f}, 16.0f / 21.0f,
         {0.340138f, 0.143686f, 0.1f, 0.05f, 1.0f, 0.346667f, 0.22f}},
        {comp, {0.0f, 1.0f, 0.777778f, 0.777778f}, 1.0f / 21.0f,
         {0.0f, 0.535354f, 0.0401069f, 0.916667f, 0.433333f, 0.56f, 0.74f}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.program.name);
        for (int32_t i = 0; i < 4; ++i)
            EXPECT_NEAR(c.program.params[i], c.common[i], 1e-6f) << i;
        // Parameter 15 is the type's index divided by 21: 16/21 for rvh1 and 1/21 for dc1. This
        // matches the formula the next test applies to every program.
        EXPECT_NEAR(c.program.params[15], c.type, 1e-6f);
        for (int32_t i = 0; i < 7; ++i)
            EXPECT_NEAR(c.program.params[32 + i], c.own[i], 1e-6f) << 32 + i;
        // Every parameter from 39 up to kFxNumParameters is stored as zero in both programs.
        for (int32_t i = 39; i < kFxNumParameters; ++i)
            EXPECT_EQ(c.program.params[i], 0.0f) << i;
    }
}

TEST_F(EffectDefaultBank, EveryProgramSelectsItsTypeAndValues)
{
    CZ7163FxVst& unit = fx.Unit();
    const FxBankChunk bank = BankOf(unit);
    // The values a program's DSP makes of the stored ones (a type that has
    // not registered its DSP yet runs as "No Effect"), in the unit's order.
    std::map<int32_t, std::unique_ptr<CZ7163FxDsp>> dsps;
    for (int32_t p = 0; p < kFxNumPrograms; ++p)
    {
        SCOPED_TRACE(kFactory[p].name);
        const int32_t code = CodeOf(kFactory[p]);
        // One DSP per type code, made on first use. The reference into the map lets reset fill the
        // slot in place, so later programs of the same type reuse that DSP.
        std::unique_ptr<CZ7163FxDsp>& dsp = dsps[code];
        if (!dsp)
            dsp.reset(CreateFxDsp(FindFxDspFactory(code) ? code : FxTypeCode("nofx"), nullptr, 4));
        ASSERT_TRUE(dsp);
        unit.DoSetProgram(p);
        fx.Settle();
        EXPECT_EQ(unit.GetEffectType(), code);
        // For example, rvh1 gives 16/21, the value the previous test finds stored.
        EXPECT_NEAR(unit.getParameter(15), float(CZ7163FxVst::EffectCodeToType(code)) / 21.0f, 1e-6f);
        char name[32];
        // The 32-byte buffer has room for more than 16 characters, so the cut to 16 that the next
        // line expects comes from the unit, not from the buffer.
        ASSERT_TRUE(unit.CopyProgramName(p, name, sizeof name, true));
        EXPECT_EQ(std::string(name), std::string(kFactory[p].name).substr(0, 16));
        for (int32_t i = 0; i < kFxNumParameters; ++i)
        {
            // Parameter 15 holds the type, the Kinetra values follow their sources, and 9, 11, 12
            // and 13 are left out of the comparison.
            if (i == 9 || i == 11 || i == 12 || i == 13 || i == 15 || IsKinetraValue(i))
                continue;
            const float stored = bank.programs[p].params[i];
            // The DSP's SetParameter returns the value it makes of the stored one, and the unit
            // must report that value after selecting the program.
            const float expected = dsp->SetParameter(i, stored, 0);
            EXPECT_EQ(unit.getParameter(i), expected) << "parameter " << i;
        }
    }
}

TEST_F(EffectDefaultBank, EveryProgramPassesNoiseFinitelyAndAudibly)
{
    // Every type in the bank passes signal, so every program must be heard.
    CZ7163FxVst& unit = fx.Unit();
    const float rate = unit.getSampleRate();
    // A quarter second of frames: at a rate of 44100 this is 11025.
    const size_t frames = static_cast<size_t>(rate / 4);
    for (int32_t p = 0; p < kFxNumPrograms; ++p)
    {
        SCOPED_TRACE(kFactory[p].name);
        unit.DoSetProgram(p);
        fx.Settle();
        // Amplitude 0.25 with seed p + 1, so each program gets different noise that is the same on
        // every run.
        const Stereo in = test::Noise(frames, 0.25f, static_cast<uint32_t>(p + 1));
        const Stereo out = fx.Run(static_cast<int32_t>(frames), 256, in);
        ASSERT_TRUE(test::AllFinite(out));
        for (int32_t ch = 0; ch < 2; ++ch)
        {
            double inSum = 0.0, outSum = 0.0;
            // Only the second half of the frames is summed, which leaves out the start of the run,
            // when delays and reverbs have not yet built up.
            for (size_t i = frames / 2; i < frames; ++i)
            {
                inSum += double(in.channel(ch)[i]) * in.channel(ch)[i];
                outSum += double(out.channel(ch)[i]) * out.channel(ch)[i];
            }
            // The ratio of output to input energy in dB. Above -40 means the output keeps more
            // than one ten-thousandth of the input energy; a silent output gives log10(0) = -inf
            // and fails.
            EXPECT_GT(10.0 * std::log10(outSum / inSum), -40.0) << "channel " << ch;
        }
    }
}

}  // namespace
}  // namespace trov::z7163
