// What the three delay types share beyond the contract table: the dry path
// keeps its gain when the sample rate changes under a running type.
#include "tests/effects/kit/fx_type_test.h"

namespace trov::z7163 {
namespace {

struct FxDelayType : ::testing::TestWithParam<int32_t>
{
};

TEST_P(FxDelayType, DryPathKeepsItsGainAcrossSampleRateChanges)
{
    // The dry gain glides in a smoother lane of the type's own; a new rate
    // changes that lane's coefficient, so its increment has to follow.
    FxRig rig(GetParam());
    ASSERT_TRUE(rig.Ok());
    rig.Set(1, 0.0f);  // dry only
    for (float rate : {96000.0f, 44100.0f, 192000.0f})
    {
        SCOPED_TRACE(rate);
        rig.SetRate(rate);
        const Stereo in = test::Noise(rig.Frames(0.25), 0.5f, 43);
        EXPECT_LE(test::MaxDifference(rig.Run(in), in), 1e-5f);
    }
}

INSTANTIATE_TEST_SUITE_P(Delays, FxDelayType,
                         ::testing::Values(FxTypeCode("mtd1"), FxTypeCode("cd1 "), FxTypeCode("bd1 ")),
                         [](const ::testing::TestParamInfo<int32_t>& info) { return test::FxCodeName(info.param); });

}  // namespace
}  // namespace trov::z7163
