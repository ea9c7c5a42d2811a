// The table-driven DSP base on a small type of its own: which table answers
// the names, labels and defaults of common parameters (common rows before
// slot rows before the base), and which own parameters the type formats
// itself.
#include <gtest/gtest.h>

#include <string>

#include "effects/dsp/fx_table_dsp.h"
#include "tests/effects/kit/fx_test_kit.h"

namespace trov::z7163 {
namespace {

using test::DisplayOf;
using test::LabelOf;
using test::NameOf;

const FxParamRow kRows[] = {
    {"Level", "dB", -20.0f, 20.0f, 5.0f, &CZ7163FxDsp::FormatSigned1Wide},
    {"Mode", "", 2.0f, 6.0f, 3.0f, nullptr},
};
const FxSlotRow kSlots[kFxNumSlots] = {{-10.0f, 10.0f, "dB", "Kinetra:Level"}, {}, {}, {}};
constexpr FxCommonRow kCommon[] = {
    {1, nullptr, nullptr, 0.25f},
    {FxSlotValue(0), "Kinetra:Gain", nullptr, -1.0f},
    {FxSlotSource(1), "Sweep Source", "src", 0.5f},
    {32, "Not Common", "x", 0.75f},  // own parameters keep their rows
};

// Shows what GetOwnDisplay is handed.
class TableDsp : public CZ7163FxTableDsp
{
public:
    TableDsp() : CZ7163FxTableDsp(nullptr, 4, FxParamTable(kRows), kSlots, kCommon) {}
    void Process(float**, float**, int32_t) override {}
    void ProcessReplacing(float**, float**, int32_t) override {}

protected:
    void GetOwnDisplay(int32_t index, float x, float v, char* text) override
    {
        CopyText(text, (std::to_string(index) + " " + std::to_string(x) + " " + std::to_string(v)).c_str());
    }
};

// The base with no common rows, for comparison.
class PlainDsp : public CZ7163FxTableDsp
{
public:
    PlainDsp() : CZ7163FxTableDsp(nullptr, 4, FxParamTable(kRows), kSlots) {}
    void Process(float**, float**, int32_t) override {}
    void ProcessReplacing(float**, float**, int32_t) override {}
};

TEST(FxTableDsp, CommonRowsComeBeforeSlotRowsAndTheBase)
{
    TableDsp dsp;
    PlainDsp plain;
    ASSERT_TRUE(dsp.IsReady() && plain.IsReady());

    // A common row's default and texts; null texts fall through.
    EXPECT_EQ(dsp.GetDefaultParameter(1), 0.25f);
    EXPECT_NE(plain.GetDefaultParameter(1), 0.25f);
    EXPECT_EQ(NameOf(dsp, 1), NameOf(plain, 1));
    EXPECT_EQ(NameOf(dsp, FxSlotSource(1)), "Sweep Source");
    EXPECT_EQ(LabelOf(dsp, FxSlotSource(1)), "src");
    EXPECT_EQ(dsp.GetDefaultParameter(FxSlotSource(1)), 0.5f);

    // Slot 0 is bound: the common row renames its value, the slot row keeps
    // the amount's unit and display, and a negative default keeps the base's.
    EXPECT_EQ(NameOf(plain, FxSlotValue(0)), "Kinetra:Level");
    EXPECT_EQ(NameOf(dsp, FxSlotValue(0)), "Kinetra:Gain");
    EXPECT_EQ(dsp.GetDefaultParameter(FxSlotValue(0)), plain.GetDefaultParameter(FxSlotValue(0)));
    EXPECT_EQ(LabelOf(dsp, FxSlotAmount(0)), "dB");
    EXPECT_EQ(DisplayOf(dsp, FxSlotAmount(0), 0.75f), "5.000");

    // Rows for own parameters are not common rows.
    EXPECT_EQ(NameOf(dsp, 32), "Level");
    EXPECT_EQ(LabelOf(dsp, 32), "dB");
    EXPECT_EQ(dsp.GetDefaultParameter(32), 0.625f);
}

TEST(FxTableDsp, OwnParametersWithoutFormatterGoToTheType)
{
    TableDsp dsp;
    PlainDsp plain;
    // A row's formatter takes the real value.
    EXPECT_EQ(DisplayOf(dsp, 32, 1.0f), "+ 20.0");
    // Without one, the type gets the sanitised value and its real value.
    EXPECT_EQ(DisplayOf(dsp, 33, 0.5f), "33 0.500000 4.000000");
    EXPECT_EQ(DisplayOf(dsp, 33, 1.5f), "33 1.000000 6.000000");
    EXPECT_EQ(DisplayOf(plain, 33, 0.5f), "");
    // Beyond the table nothing is shown, and the type is not asked.
    EXPECT_EQ(DisplayOf(dsp, 34, 0.5f), "");
}

}  // namespace
}  // namespace trov::z7163
