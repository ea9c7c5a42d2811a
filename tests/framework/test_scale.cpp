/*
 * Checks the table of snap scales, how a requested scale snaps to one of its entries as a reduced
 * fraction, how the numerator is rounded, and how the DPI factor is read through a query callback
 * and cached until refreshed.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numeric>

#include "framework/TgxScale.h"

namespace {

TEST(TgxScale, TableHoldsEveryHundredthThatIsAMultipleOfFourOrFive)
{
    int n = 0;
    for (int k = 20; k <= 250; ++k)
    {
        // Only hundredths divisible by 4 or 5 are entries: 0.21 is skipped, while 0.24 is kept
        // with denominator 25, since 24/100 is 6/25.
        if (k % 4 != 0 && k % 5 != 0)
            continue;
        ASSERT_LT(n, kTgxScaleCount);
        EXPECT_EQ(TgxScaleTable[n], float(k) / 100.0f) << k;
        const int d = TgxScaleDenominatorTable[n];
        const int numerator = TgxScaleNumerator(TgxScaleTable[n], d);
        // numerator / d is k / 100 in lowest terms.
        EXPECT_EQ(numerator * 100, k * d) << k;
        // A gcd of 1 proves the fraction is fully reduced, so 0.50 must come back as 1/2 and not
        // 50/100.
        EXPECT_EQ(std::gcd(numerator, d), 1) << k;
        ++n;
    }
    EXPECT_EQ(n, kTgxScaleCount);

    struct Pin
    {
        float scale;
        int denominator;
    } pins[] = {{0.20f, 5}, {0.24f, 25}, {0.25f, 4}, {0.30f, 10}, {0.35f, 20},
                {0.50f, 2}, {0.75f, 4},  {1.00f, 1}, {1.25f, 4},  {2.50f, 2}};
    for (const Pin& p : pins)
    {
        const TgxSnappedScale s = TgxSnapScale(p.scale);
        EXPECT_EQ(s.scale, p.scale);
        EXPECT_EQ(s.denominator, p.denominator) << p.scale;
    }
}

TEST(TgxScale, SnapsToTheNearestEntryTiesGoingDown)
{
    struct Case
    {
        float requested;
        float scale;
        int denominator;
    } cases[] = {
        {1.0f, 1.00f, 1},
        {0.74f, 0.75f, 4},
        {0.26f, 0.25f, 4},
        {1.125f, 1.12f, 25},
        {0.1f, 0.20f, 5},
        {-3.0f, 0.20f, 5},
        {2.5f, 2.50f, 2},
        {7.0f, 2.50f, 2},
        {std::numeric_limits<float>::infinity(), 2.50f, 2},
        {-std::numeric_limits<float>::infinity(), 0.20f, 5},
        {std::numeric_limits<float>::quiet_NaN(), 1.00f, 1},
        // Exact ties in single precision: both distances are equal.
        {1.02f, 1.00f, 1},
        {0.51f, 0.50f, 2},
        {0.63f, 0.64f, 25},  // 0.60 and 0.64 around it, the upper one nearer
    };
    for (const Case& c : cases)
    {
        const TgxSnappedScale s = TgxSnapScale(c.requested);
        EXPECT_EQ(s.scale, c.scale) << c.requested;
        EXPECT_EQ(s.denominator, c.denominator) << c.requested;
    }
    // 1.02 is not an entry, because 102 is divisible by neither 4 nor 5. In single precision it
    // sits exactly midway between 1.00 and 1.04, so the tie rule must pick the lower entry, 1.00.
    ASSERT_EQ(1.04f - 1.02f, 1.02f - 1.0f) << "the tie this table relies on";
}

TEST(TgxScale, NumeratorRoundsTheSinglePrecisionProduct)
{
    // The float product 25 × 2.12f falls just below 53, so truncating would give 52; the expected
    // 53 shows the product is rounded.
    ASSERT_LT(25.0f * 2.12f, 53.0f);
    EXPECT_EQ(TgxScaleNumerator(2.12f, 25), 53);
    EXPECT_EQ(TgxScaleNumerator(0.75f, 4), 3);
    EXPECT_EQ(TgxScaleNumerator(1.0f, 1), 1);
}

int32_t g_dpi = 144;
int32_t TestDpi()
{
    return g_dpi;
}

TEST(TgxScale, DpiFactorIsCachedUntilRefreshed)
{
    // 144 DPI against the 96 DPI baseline gives a factor of 1.5; the query result is kept until
    // TgxRefreshDpiScale runs it again.
    TgxSetDpiQuery(TestDpi);
    EXPECT_EQ(TgxGetDpiScale(), 1.5f);
    g_dpi = 96;
    EXPECT_EQ(TgxGetDpiScale(), 1.5f);
    EXPECT_EQ(TgxRefreshDpiScale(), 96);
    EXPECT_EQ(TgxGetDpiScale(), 1.0f);
    g_dpi = 0;  // a screen that reports nothing counts as 96 DPI
    EXPECT_EQ(TgxRefreshDpiScale(), 96);
    // With no query installed, the refresh falls back to 96 DPI, and GetScale then reports 1.0.
    TgxSetDpiQuery(nullptr);
    EXPECT_EQ(TgxRefreshDpiScale(), 96);
    EXPECT_EQ(GetScale(), 1.0f);
}

}  // namespace
