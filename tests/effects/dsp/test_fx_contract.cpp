// What every effect type owes the unit, run over every type in the registry:
// a type is covered the moment it registers. Each runs at the heavy setting
// of its test profile (tests/effects/types/), built as the unit builds it
// (see FxRig).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "effects/dsp/fx_registry.h"
#include "tests/effects/kit/fx_test_kit.h"
#include "values/param_value.h"

namespace trov::z7163 {
namespace {

using test::FxRig;
using test::Stereo;

std::vector<int32_t> RegisteredCodes()
{
    std::vector<int32_t> codes;
    for (int32_t i = 0; i < GetRegisteredFxDspCount(); ++i)
        codes.push_back(GetRegisteredFxDspCode(i));
    return codes;
}

std::string CodeName(const ::testing::TestParamInfo<int32_t>& info)
{
    return test::FxCodeName(info.param);
}

constexpr float kRate = 48000.0f;
constexpr float kGainPlus6 = 1.0f;  // input and output gain steps
const float kGainMinus6 = StepToNormalized(30, kFxGainSteps, 0);

struct FxContract : ::testing::TestWithParam<int32_t>
{
    // A rig of the type under test at its heavy setting.
    std::unique_ptr<FxRig> HeavyRig(float rate = kRate)
    {
        auto rig = std::make_unique<FxRig>(GetParam(), rate);
        EXPECT_TRUE(rig->Ok());
        if (rig->Ok())
            rig->Heavy();
        return rig;
    }
};

TEST_P(FxContract, SilenceInGivesExactSilenceOut)
{
    FxRig rig(GetParam(), kRate);
    ASSERT_TRUE(rig.Ok());
    // At the defaults, straight from a block another DSP has used.
    Stereo out = rig.Run(Stereo(rig.Frames(0.5)));
    EXPECT_EQ(test::PeakAbs(out), 0.0f) << "at the defaults";
    rig.Heavy();
    out = rig.Run(Stereo(rig.Frames(1.0)));
    EXPECT_EQ(test::PeakAbs(out), 0.0f) << "at the heavy setting";
}

TEST_P(FxContract, BypassPassesTheInput)
{
    auto rig = HeavyRig();
    ASSERT_TRUE(rig->Ok());
    rig->RunSeconds(0.25, 0.8f, 3);
    rig->Set(0, 1.0f);
    rig->Settle(0.1);
    const Stereo in = test::Noise(rig->Frames(0.5), 0.8f, 5);
    // The bypass smoother settles within a few ulps of 1: the effect stays
    // more than 100 dB down.
    EXPECT_LE(test::MaxDifference(rig->Run(in), in), 1e-5f);
}

TEST_P(FxContract, DryOnlyGivesTheGainedInputUndelayed)
{
    auto rig = HeavyRig();
    ASSERT_TRUE(rig->Ok());
    rig->Set(1, rig->Profile().dryOnlyMix);
    rig->Set(2, kGainMinus6);
    rig->Settle(0.1);
    const Stereo in = test::Noise(rig->Frames(0.5), 0.5f, 7);
    Stereo expected = in;
    for (int32_t ch = 0; ch < 2; ++ch)
        for (float& v : expected.channel(ch))
            v *= FxDspGainTable[30];
    // The gain smoother settles within a few ulps of its target: -100 dB.
    EXPECT_LE(test::MaxDifference(rig->Run(in), expected), 1e-5f);
}

TEST_P(FxContract, ProcessAddsWhereProcessReplacingStores)
{
    auto stores = HeavyRig();
    auto adds = HeavyRig();
    ASSERT_TRUE(stores->Ok() && adds->Ok());
    const Stereo in = test::Noise(stores->Frames(0.5), 0.7f, 11);
    const Stereo onto = test::Noise(in.size(), 0.3f, 13);
    const Stereo stored = stores->Run(in);
    const Stereo added = test::RunOnto(adds->Dsp(), in, onto);
    Stereo expected = onto;
    for (int32_t ch = 0; ch < 2; ++ch)
        for (size_t i = 0; i < in.size(); ++i)
            expected.channel(ch)[i] += stored.channel(ch)[i];
    EXPECT_TRUE(test::SameBits(added, expected));
    EXPECT_GT(test::PeakAbs(stored), 0.0f);
}

TEST_P(FxContract, InPlaceGivesWhatSeparateBuffersGive)
{
    auto separate = HeavyRig();
    auto inPlace = HeavyRig();
    ASSERT_TRUE(separate->Ok() && inPlace->Ok());
    const Stereo in = test::Noise(separate->Frames(0.5), 0.7f, 17);
    EXPECT_TRUE(test::SameBits(test::RunInPlace(inPlace->Dsp(), in), separate->Run(in)));
}

TEST_P(FxContract, BlockSizeDoesNotChangeTheOutput)
{
    const Stereo in = test::Noise(static_cast<size_t>(kRate), 0.7f, 19);
    auto reference = HeavyRig();
    ASSERT_TRUE(reference->Ok());
    const Stereo expected = reference->Run(in, 256);
    for (int32_t block : {1, 37, 4096})
    {
        auto rig = HeavyRig();
        EXPECT_TRUE(test::SameBits(rig->Run(in, block), expected)) << "blocks of " << block;
    }
}

TEST_P(FxContract, LoudNoiseStaysBoundedAndFiniteAtEveryRate)
{
    for (float rate : {8000.0f, 44100.0f, 48000.0f, 96000.0f, 192000.0f, 384000.0f})
    {
        SCOPED_TRACE(rate);
        auto rig = HeavyRig(rate);
        ASSERT_TRUE(rig->Ok());
        rig->Set(2, kGainPlus6);
        rig->Settle(0.05);
        const Stereo loud = rig->RunSeconds(1.5, 1.0f, 23);
        EXPECT_TRUE(test::AllFinite(loud));
        EXPECT_LE(test::PeakAbs(loud), 1.0f);
        EXPECT_EQ(rig->NonFinite(), 0u);
        // Still alive: a NaN inside would have left the clamped output silent.
        const Stereo after = rig->RunSeconds(0.25, 0.25f, 29);
        EXPECT_GT(test::PeakAbs(after), 0.0f);
    }
}

TEST_P(FxContract, NoSubnormalIsLeftAfterASilentTail)
{
    ASSERT_TRUE(test::FlushToZeroIsOff());
    auto rig = HeavyRig();
    ASSERT_TRUE(rig->Ok());
    rig->RunSeconds(1.0, 1.0f, 31);
    const Stereo tail = rig->Run(Stereo(rig->Frames(rig->Profile().silentTail)));
    EXPECT_EQ(rig->Subnormals(), 0u);
    size_t subnormalSamples = 0;
    for (int32_t ch = 0; ch < 2; ++ch)
        for (float v : tail.channel(ch))
            subnormalSamples += std::fpclassify(v) == FP_SUBNORMAL;
    EXPECT_EQ(subnormalSamples, 0u);
}

TEST_P(FxContract, ResetClearsTheAudioMemory)
{
    auto rig = HeavyRig();
    ASSERT_TRUE(rig->Ok());
    rig->RunSeconds(0.5, 1.0f, 37);
    rig->Dsp().Reset();
    EXPECT_EQ(test::PeakAbs(rig->Run(Stereo(rig->Frames(0.5)))), 0.0f);
}

INSTANTIATE_TEST_SUITE_P(EveryType, FxContract, ::testing::ValuesIn(RegisteredCodes()), CodeName);

}  // namespace
}  // namespace trov::z7163
