// Section records for copy, paste and swap: what each getter copies, each
// paster puts back (sanitised: non-numbers to defaults, values clamped,
// section numbers outside their range ignored, unsound records refused),
// the exchanges of the envelopes and modulation generators, and the
// program and bank records.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

#include "tests/plugin/plugin_test_kit.h"

namespace VQ6::test {
namespace {

// Exercises the section copy, paste and swap members of CVQ6Vst through a plugin loaded in a test
// host, with a fresh TempHome for each test. Each check fills the edit record, takes a heap copy
// of it as a snapshot, calls a getter, paster or swapper, and compares the edit parameters against
// that snapshot. Whole-record memcmp checks prove that refused or out-of-range calls leave every
// byte alone. The last test moves from single sections up to effect programs, whole programs and
// banks, where unsound input is refused rather than cleaned up.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

class Sections : public ::testing::Test
{
protected:
    TempHome home;
};

TEST_F(Sections, SectionTable)
{
    PluginInHost fx;
    CVQ6Vst& p = fx.Plugin();
    for (int i = 0; i < kNumProgramParams; ++i)
        p.Data().edit.params[i] = static_cast<float>(i) / 200.0f;
    p.ApplyEditBuffer();
    // Section n of a kind occupies parameters first + count * n up to, but not including, first +
    // count * (n + 1). For example, envelope section 1 is 28 + 4 * 1 = 32 through 35.
    struct Case
    {
        const char* what;
        int32_t (CVQ6Vst::*get)(float*, int32_t);
        void (CVQ6Vst::*paste)(const void*, int32_t);
        int sections;
        int first;
        int count;
    };
    const Case cases[] = {
        {"oscillator", &CVQ6Vst::GetVcoSettings, &CVQ6Vst::PasteVcoSettings, 4, 0, 4},
        {"envelope", &CVQ6Vst::GetEgSettings, &CVQ6Vst::PasteEgSettings, 2, 28, 4},
        {"modulation generator", &CVQ6Vst::GetMgSettings, &CVQ6Vst::PasteMgSettings, 2, 43, 6},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        for (int n = 0; n < c.sections; ++n)
        {
            float out[8] = {};
            // The getter returns a byte count of four bytes per float, so a modulation generator
            // section returns 4 * 6 = 24.
            ASSERT_EQ((p.*c.get)(out, n), 4 * c.count);
            for (int i = 0; i < c.count; ++i)
                EXPECT_EQ(out[i], p.Data().edit.params[c.first + c.count * n + i]);
        }
        float out[8] = {};
        EXPECT_EQ((p.*c.get)(out, c.sections), 0);
        EXPECT_EQ((p.*c.get)(out, -1), 0);

        // Copy section 0 into the last one; nothing else changes.
        const auto before = std::make_unique<ProgramRecord>(p.Data().edit);
        (p.*c.get)(out, 0);
        (p.*c.paste)(out, c.sections - 1);
        // For the modulation generator this is 43 + 6 * (2 - 1) = 49, so parameters 49 to 54
        // receive section 0.
        const int target = c.first + c.count * (c.sections - 1);
        for (int i = 0; i < kNumProgramParams; ++i)
        {
            const bool inTarget = i >= target && i < target + c.count;
            EXPECT_EQ(p.Data().edit.params[i], inTarget ? out[i - target] : before->params[i]) << i;
        }
        // Outside the range: ignored.
        const auto kept = std::make_unique<ProgramRecord>(p.Data().edit);
        (p.*c.paste)(out, c.sections);
        (p.*c.paste)(out, -1);
        (p.*c.paste)(nullptr, 0);
        // The whole record is compared, name and effect programs included, so a refused paste must
        // write nothing at all.
        EXPECT_EQ(std::memcmp(kept.get(), &p.Data().edit, sizeof(ProgramRecord)), 0);

        // Non-numbers take the default; values are clamped.
        const float wild[8] = {kNaN, 2.0f, -1.0f, kInf, -kInf, 0.25f, 0.5f, 0.75f};
        (p.*c.paste)(wild, 0);
        EXPECT_EQ(p.Data().edit.params[c.first], DefaultProgramParam(c.first));
        EXPECT_EQ(p.Data().edit.params[c.first + 1], 1.0f);
        EXPECT_EQ(p.Data().edit.params[c.first + 2], 0.0f);
        EXPECT_EQ(p.Data().edit.params[c.first + 3], DefaultProgramParam(c.first + 3));
        for (float v : p.Data().edit.params)
            EXPECT_TRUE(v >= 0.0f && v <= 1.0f);
    }
}

TEST_F(Sections, OscillatorZeroIntoOneMovesMasterTuneIntoVco2Tune)
{
    PluginInHost fx;
    CVQ6Vst& p = fx.Plugin();
    fx.host.SetParameter(0, 0.8f);  // Master VCO Tune
    fx.host.SetParameter(1, 0.0f);  // VCO 1 Waveform
    float record[4];
    ASSERT_EQ(p.GetVcoSettings(record, 0), 16);
    p.PasteVcoSettings(record, 1);
    EXPECT_EQ(p.Data().edit.params[4], record[0]);
    EXPECT_EQ(p.Data().edit.params[5], record[1]);
    // The host sees the pasted tune at index 4 with the same value it reports for the master tune
    // at index 0.
    EXPECT_FLOAT_EQ(fx.host.GetParameter(4), fx.host.GetParameter(0));
    EXPECT_TRUE(p.IsModified());
}

TEST_F(Sections, SwappingTwiceRestoresAndIdenticalSectionsChangeNothing)
{
    PluginInHost fx;
    CVQ6Vst& p = fx.Plugin();
    // The eight envelope parameters get the distinct values 0.1 to 0.8, so a swap that does
    // nothing would fail.
    for (int i = 28; i < 36; ++i)
        fx.host.SetParameter(i, 0.1f * static_cast<float>(i - 27));
    // MG 1 tempo-synchronised, MG 2 free.
    for (int i = 43; i < 55; ++i)
        fx.host.SetParameter(i, i < 49 ? 0.9f : 0.2f);
    const auto before = std::make_unique<ProgramRecord>(p.Data().edit);
    p.SwapEgSettings();
    for (int i = 0; i < 4; ++i)
    {
        // Envelope values may move slightly in the exchange, so a tolerance of 0.01 is allowed.
        EXPECT_NEAR(p.Data().edit.params[28 + i], before->params[32 + i], 0.01f) << i;
        EXPECT_NEAR(p.Data().edit.params[32 + i], before->params[28 + i], 0.01f) << i;
    }
    p.SwapMgSettings();
    for (int i = 0; i < 6; ++i)
    {
        // Each swapped value must equal the source value snapped to the target parameter's step.
        // The two generators were set differently, one synchronised and one free, so the steps can
        // differ.
        EXPECT_EQ(p.Data().edit.params[43 + i],
                  p.GetParamValueFromStep(kParamProgram, 43 + i, p.GetParamStep(kParamProgram, 43 + i, before->params[49 + i])));
        EXPECT_EQ(p.Data().edit.params[49 + i],
                  p.GetParamValueFromStep(kParamProgram, 49 + i, p.GetParamStep(kParamProgram, 49 + i, before->params[43 + i])));
    }
    const auto once = std::make_unique<ProgramRecord>(p.Data().edit);
    p.SwapEgSettings();
    p.SwapEgSettings();
    p.SwapMgSettings();
    p.SwapMgSettings();
    // Only params is compared here, because a double swap is only expected to restore the
    // parameters.
    EXPECT_EQ(std::memcmp(once->params, p.Data().edit.params, sizeof once->params), 0);

    // Identical envelopes: no parameter changes and no automation goes out.
    float eg[4];
    p.GetEgSettings(eg, 0);
    p.PasteEgSettings(eg, 1);
    const auto same = std::make_unique<ProgramRecord>(p.Data().edit);
    // Clearing the recorded calls first means only automation caused by this swap is counted.
    fx.host.calls.clear();
    p.SwapEgSettings();
    EXPECT_EQ(std::memcmp(same->params, p.Data().edit.params, sizeof same->params), 0);
    EXPECT_TRUE(fx.host.CallsWith(audioMasterAutomate).empty());
}

TEST_F(Sections, EffectProgramProgramAndBankRecords)
{
    PluginInHost fx;
    CVQ6Vst& p = fx.Plugin();
    p.SyncEffectProgramsFromUnits();
    FxProgram fxProgram = p.Data().edit.fx[0];
    fxProgram.params[1] = 0.33f;
    EXPECT_TRUE(p.PasteEffectProgram(&fxProgram, 1));
    // The accepted value comes back within 0.02 rather than exactly.
    EXPECT_NEAR(p.Data().edit.fx[1].params[1], 0.33f, 0.02f);
    EXPECT_FALSE(p.PasteEffectProgram(&fxProgram, 2));
    FxProgram bad = fxProgram;
    bad.params[3] = kNaN;
    const auto before = std::make_unique<ProgramRecord>(p.Data().edit);
    EXPECT_FALSE(p.PasteEffectProgram(&bad, 0));
    // A name filled with 'x' has no terminator, and the paste is refused even after the NaN is
    // removed.
    std::memset(bad.name, 'x', sizeof bad.name);
    bad.params[3] = 0.0f;
    EXPECT_FALSE(p.PasteEffectProgram(&bad, 0));
    EXPECT_EQ(std::memcmp(before.get(), &p.Data().edit, sizeof(ProgramRecord)), 0);

    // A program record: verified or not.
    ProgramRecord program;
    p.GetProgramRecord(program, true);
    SetRecordText(program.name, kProgramNameSize, kProgramNameMaxChars, "Pasted");
    ProgramRecord foreign = program;
    foreign.header.pluginId = FourCc('A', 'B', 'C', 'D');
    // A foreign plugin id and version are refused when verification is asked for and accepted when
    // it is not.
    foreign.header.version = 0x00050301;
    EXPECT_FALSE(p.PasteProgram(&foreign, sizeof foreign, true));
    EXPECT_STRNE(p.Data().edit.name, "Pasted");
    EXPECT_TRUE(p.PasteProgram(&foreign, sizeof foreign, false));
    EXPECT_STREQ(p.Data().edit.name, "Pasted");
    ProgramRecord nan = program;
    nan.params[2] = kNaN;
    // Unlike section pastes, a whole program containing NaN is refused outright, and so is one
    // byte too few.
    EXPECT_FALSE(p.PasteProgram(&nan, sizeof nan, false));
    EXPECT_FALSE(p.PasteProgram(&program, sizeof program - 1, false));
    program.params[24] = 3.0f;
    // An out-of-range value such as 3.0 does not cause a refusal; it is clamped to 1.0.
    EXPECT_TRUE(p.PasteProgram(&program, sizeof program, true));
    EXPECT_EQ(p.Data().edit.params[24], 1.0f);

    // A bank record replaces the current bank; its program 0 (the host's
    // program) becomes the edit and stored buffers.
    auto bank = std::make_unique<BankRecord>(p.Data().banks[0]);
    SetRecordText(bank->programs[0].name, kProgramNameSize, kProgramNameMaxChars, "Bank Zero");
    // A bank value of 5.0 is clamped to 1.0 on paste, as program 9's check shows.
    bank->programs[9].params[1] = 5.0f;
    ASSERT_TRUE(p.PasteBank(bank.get(), sizeof *bank));
    EXPECT_STREQ(p.Data().edit.name, "Bank Zero");
    EXPECT_STREQ(p.Data().stored.name, "Bank Zero");
    EXPECT_EQ(p.Data().banks[0].programs[9].params[1], 1.0f);
    // Pasting a bank makes the edit and stored buffers match, so the plugin reports no
    // modification.
    EXPECT_FALSE(p.IsModified());
    bank->programs[100].info1[kInfoTextSize - 1] = 'x';
    // Info text filled with 'y' to its full size has no terminator, so the whole bank is refused.
    std::memset(bank->programs[100].info1, 'y', kInfoTextSize);
    SetRecordText(bank->programs[0].name, kProgramNameSize, kProgramNameMaxChars, "Refused");
    EXPECT_FALSE(p.PasteBank(bank.get(), sizeof *bank));
    EXPECT_FALSE(p.PasteBank(bank.get(), sizeof *bank - 4));
    // Both refused bank pastes left the bank's program 0 with the name from the earlier accepted
    // paste.
    EXPECT_STREQ(p.Data().banks[0].programs[0].name, "Bank Zero");
}

}  // namespace
}  // namespace VQ6::test
