// The three exported descriptions of the effect unit's parameters, looked up
// in a shared library the way a caller that creates no unit finds them.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstring>
#include <set>
#include <string>

#include "tests/common/exported_symbols.h"
#include "tests/effects/unit/fx_unit_kit.h"

namespace trov::z7163 {
namespace {

using GetNumParameters = int32_t (*)();
using GetParameterAutomatable = void (*)(int32_t, bool*);
using GetParameterName = void (*)(int32_t, char*);

// Opens the unit's exports library with dlopen, looks up its three parameter-description functions
// by name, and checks them against a unit built in the test. The checks cover the parameter count,
// the automatable flag for indexes inside and outside the range, and the parameter names. SetUp
// asserts that every symbol resolves, and TearDown closes the library only if it was opened.
class EffectUnitExports : public ::testing::Test
{
protected:
    void SetUp() override
    {
        library = dlopen(BREVILON_FXUNIT_EXPORTS, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(library, nullptr) << dlerror();
        numParameters = reinterpret_cast<GetNumParameters>(dlsym(library, "Z7163GetNumParameters"));
        automatable = reinterpret_cast<GetParameterAutomatable>(dlsym(library, "Z7163GetParameterAutomatable"));
        name = reinterpret_cast<GetParameterName>(dlsym(library, "Z7163GetParameterName"));
        ASSERT_NE(numParameters, nullptr);
        ASSERT_NE(automatable, nullptr);
        ASSERT_NE(name, nullptr);
    }
    void TearDown() override
    {
        if (library)
            dlclose(library);
    }
    std::string NameOf(int32_t index)
    {
        char text[kFxTextSize];
        // Filling the buffer with '#' first means a name that is not written or not terminated
        // cannot pass as an empty one.
        std::memset(text, '#', sizeof text);
        name(index, text);
        return text;
    }

    void* library = nullptr;
    GetNumParameters numParameters = nullptr;
    GetParameterAutomatable automatable = nullptr;
    GetParameterName name = nullptr;
};

TEST_F(EffectUnitExports, AreAllTheLibraryExports)
{
    // The library exports these three symbols and nothing else.
    EXPECT_EQ(brevilon::test::ExportedSymbols(BREVILON_FXUNIT_EXPORTS),
              (std::set<std::string>{"Z7163GetNumParameters", "Z7163GetParameterAutomatable",
                                     "Z7163GetParameterName"}));
}

TEST_F(EffectUnitExports, AgreeWithTheUnit)
{
    test::UnitInHost fx;
    CZ7163FxVst& unit = fx.Unit();
    EXPECT_EQ(numParameters(), 64);
    EXPECT_EQ(numParameters(), unit.GetNumParameters());
    // From -5 to 69 covers indexes below 0 and indexes past the 64 parameters.
    for (int32_t i = -5; i < 70; ++i)
    {
        // The flag starts as the opposite of the unit's answer, so a match proves that automatable
        // wrote it.
        bool flag = !unit.canParameterBeAutomated(i);
        automatable(i, &flag);
        EXPECT_EQ(flag, unit.canParameterBeAutomated(i)) << i;
        EXPECT_EQ(fx.host.Dispatch(effCanBeAutomated, i) != 0, flag) << i;
    }
    bool flag = false;
    automatable(63, &flag);
    EXPECT_TRUE(flag);
    automatable(15, &flag);
    EXPECT_FALSE(flag);
    // A null flag pointer is passed to check that the call returns.
    automatable(15, nullptr);

    // The common names; the unit's current type ("No Effect") leaves its
    // dry/wet modulation, 4 to 7, unnamed.
    for (int32_t i = 0; i < kFxNumCommonParameters; ++i)
    {
        EXPECT_EQ(NameOf(i), FxCommonParameterNames[i]) << i;
        if (i < 4 || i > 7)
        {
            // Names 4 to 7 are left out of the host comparison because the current type, nofx,
            // leaves them unnamed.
            EXPECT_EQ(NameOf(i), fx.host.ParamString(effGetParamName, i)) << i;
        }
    }
    EXPECT_EQ(NameOf(15), "Effect Type");
    EXPECT_EQ(NameOf(4), "Kinetra:Dry/Wet Src");
    EXPECT_EQ(NameOf(30), "Kinetra3:Value");
    // Index 40 and the indexes outside the range give an empty name.
    EXPECT_EQ(NameOf(40), "");
    EXPECT_EQ(NameOf(-1), "");
    EXPECT_EQ(NameOf(64), "");
    name(3, nullptr);
}

}  // namespace
}  // namespace trov::z7163
