/*
 * Checks the step and range helpers of param_value.h against tables of inputs and expected
 * outputs. Quantize and QuantizeFloor map a normalised float to one of n integer steps shifted by
 * an offset, and StepToNormalized maps a step back. SnapToStep, IsOn, SanitizeNormalized,
 * Normalize and Denormalize cover snapping, switches, clamping and linear ranges. The rows pin
 * down behaviour on NaN, infinities, out-of-range values and step counts of 0 and 1, so a change
 * in rounding or clamping shows up as a failing row.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "values/param_value.h"

namespace trov::z7163 {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// Rows run from plain rounding, through clamping of values outside 0..1 and of infinities to the
// end steps, to the offset shift: 0.5 with 201 steps and offset -100 is step 100 minus 100, so 0.
// The last row uses n of 2^30 and still expects the middle step 2^29.
TEST(ParamValue, QuantizeTable)
{
    struct Case
    {
        float x;
        int n;
        int offset;
        int expected;
    } cases[] = {
        {0.5f, 2, 0, 0},        // the upper of two steps begins at 0.625
        {0.624f, 2, 0, 0},
        {0.626f, 2, 0, 1},
        {0.0f, 7, 0, 0},
        {1.0f, 7, 0, 6},
        {1.5f, 7, 0, 6},
        {-0.5f, 7, 0, 0},
        {0.0f, 201, -100, -100},
        {0.5f, 201, -100, 0},
        {1.0f, 201, -100, 100},
        {kNaN, 5, 3, 3},        // NaN falls on the first step
        {kInf, 5, 0, 4},
        {-kInf, 5, 0, 0},
        {std::numeric_limits<float>::max(), 128, 0, 127},
        {0.3f, 1, 2, 2},        // a single step
        {0.3f, 0, 2, 2},        // no steps at all: the offset
        {0.5f, 1 << 30, 0, 1 << 29},  // 2n does not fit an int
    };
    for (const auto& c : cases)
        EXPECT_EQ(Quantize(c.x, c.n, c.offset), c.expected) << c.x << " n=" << c.n << " off=" << c.offset;
}

TEST(ParamValue, QuantizeFloorTable)
{
    struct Case
    {
        float x;
        int n;
        int expected;
    } cases[] = {
        {1.0f, 4, 3}, {0.999f, 4, 3}, {0.25f, 4, 1}, {0.2499f, 4, 0}, {0.0f, 4, 0},
        {-0.1f, 4, 0}, {2.0f, 4, 3}, {kNaN, 4, 0}, {kInf, 4, 3}, {-kInf, 4, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(QuantizeFloor(c.x, c.n, 0), c.expected) << c.x << " n=" << c.n;
    EXPECT_EQ(QuantizeFloor(0.5f, 3, 10), 11);
}

// Every canonical value must quantize back to its own step and pass through SnapToStep unchanged.
// There are about half a million cases, so ASSERT stops at the first failure instead of flooding
// the log.
TEST(ParamValue, EveryStepRoundTripsThroughItsCanonicalValue)
{
    for (int n = 2; n <= 1024; ++n)
        for (int i = 0; i < n; ++i)
        {
            const float x = StepToNormalized(i, n, 0);
            ASSERT_EQ(Quantize(x, n, 0), i) << "n=" << n << " i=" << i;
            ASSERT_EQ(SnapToStep(x, n), x);
        }
    // With an offset the steps are addressed by their signed value.
    for (int i = -100; i <= 100; ++i)
        ASSERT_EQ(Quantize(StepToNormalized(i, 201, -100), 201, -100), i);
}

// Steps below the offset clamp to 0 and steps at or past the last clamp to 1, even for INT_MAX and
// INT_MIN combined with an offset; step 3 with offset 5 is -2 and gives 0. With n of 1 or 0 there
// is no span to divide by and the result is 0; step 1 of 3 is 1/(3-1) = 0.5.
TEST(ParamValue, StepToNormalizedClampsAndGuardsSmallCounts)
{
    EXPECT_EQ(StepToNormalized(-5, 10, 0), 0.0f);
    EXPECT_EQ(StepToNormalized(3, 10, 5), 0.0f);
    EXPECT_EQ(StepToNormalized(9, 10, 0), 1.0f);
    EXPECT_EQ(StepToNormalized(50, 10, 0), 1.0f);
    EXPECT_EQ(StepToNormalized(std::numeric_limits<int>::max(), 10, -100), 1.0f);
    EXPECT_EQ(StepToNormalized(std::numeric_limits<int>::min(), 10, 100), 0.0f);
    EXPECT_FLOAT_EQ(StepToNormalized(1, 3, 0), 0.5f);
    EXPECT_EQ(StepToNormalized(0, 1, 0), 0.0f);
    EXPECT_EQ(StepToNormalized(0, 0, 0), 0.0f);
}

// IsOn counts 0.5 and above as on, NaN as on and -inf as off; SnapToStep moves a value to the
// nearest of n canonical values, with NaN landing on 0.
TEST(ParamValue, IsOnAndSnapping)
{
    EXPECT_FALSE(IsOn(0.0f));
    EXPECT_FALSE(IsOn(0.4999f));
    EXPECT_TRUE(IsOn(0.5f));
    EXPECT_TRUE(IsOn(1.0f));
    EXPECT_TRUE(IsOn(kNaN));
    EXPECT_FALSE(IsOn(-kInf));
    EXPECT_EQ(SnapToStep(0.3f, 2), 0.0f);
    EXPECT_EQ(SnapToStep(0.7f, 2), 1.0f);
    EXPECT_EQ(SnapToStep(kNaN, 4), 0.0f);
}

// NaN and -inf map to 0, +inf to 1, and in-range values pass through unchanged.
TEST(ParamValue, SanitizeNormalizedKeepsValuesInsideTheRange)
{
    const struct
    {
        float x;
        float expected;
    } cases[] = {{kNaN, 0.0f}, {-kInf, 0.0f}, {-0.5f, 0.0f}, {0.0f, 0.0f}, {0.25f, 0.25f},
                 {1.0f, 1.0f}, {1.5f, 1.0f}, {kInf, 1.0f}};
    for (const auto& c : cases)
        EXPECT_EQ(SanitizeNormalized(c.x), c.expected) << c.x;
}

// Denormalize maps 0..1 linearly onto min..max and Normalize inverts it, also for values outside
// 0..1 and a reversed range such as 10..-10. A range with min equal to max normalises to 0.
TEST(ParamValue, NormalizeAndDenormalizeAreInverses)
{
    struct Range
    {
        float min, max;
    } ranges[] = {{0.0f, 1.0f}, {-24.0f, 24.0f}, {20.0f, 20000.0f}, {10.0f, -10.0f}};
    for (const auto& r : ranges)
        for (float x : {-0.5f, 0.0f, 0.25f, 0.5f, 1.0f, 1.5f})
            EXPECT_NEAR(Normalize(Denormalize(x, r.min, r.max), r.min, r.max), x, 1e-5f);
    EXPECT_EQ(Denormalize(0.5f, -24.0f, 24.0f), 0.0f);
    EXPECT_EQ(Denormalize(2.0f, 0.0f, 10.0f), 20.0f);  // extrapolates
    EXPECT_EQ(Normalize(3.0f, 5.0f, 5.0f), 0.0f);      // empty range
}

}  // namespace
}  // namespace trov::z7163
