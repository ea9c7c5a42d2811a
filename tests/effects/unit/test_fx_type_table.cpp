// Every row of the effect-type table has a DSP in the registry, registered
// under the row's code, so the unit can build all 22 types and the contract
// table runs over each of them.
#include <gtest/gtest.h>

#include <memory>

#include "effects/dsp/fx_registry.h"
#include "effects/unit/fx_types.h"
#include "tests/effects/kit/fx_test_kit.h"

namespace trov::z7163 {
namespace {

TEST(FxTypeTable, EveryTypeHasARegisteredDsp)
{
    for (const FxTypeInfo& type : FxTypeTable)
    {
        SCOPED_TRACE(testing::Message() << type.fullName << " (" << type.dspClass << ", '"
                                        << test::FxCodeName(type.code) << "')");
        if (!FindFxDspFactory(type.code))
        {
            ADD_FAILURE() << "no DSP is registered under the code";
            continue;
        }
        const std::unique_ptr<CZ7163FxDsp> dsp(CreateFxDsp(type.code, nullptr, 4));
        EXPECT_NE(dsp, nullptr) << "the registered DSP could not be built";
    }
}

}  // namespace
}  // namespace trov::z7163
