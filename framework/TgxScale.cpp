/*
 * Builds the table of 93 view scales and their lowest-terms denominators at compile time, then
 * snaps requested scales to that table and turns an entry back into an exact numerator over its
 * denominator. The screen's DPI factor is held in an atomic float, where -1 means not yet read.
 * TgxGetDpiScale fills it on demand through the query in g_dpiQuery. TgxSetDpiQuery swaps that
 * query and clears the factor.
 */
#include "framework/TgxScale.h"

#include <array>
#include <atomic>
#include <cmath>

namespace {

// Euclid's algorithm; Gcd(125, 100) is 25.
constexpr int32_t Gcd(int32_t a, int32_t b)
{
    while (b != 0)
    {
        const int32_t t = a % b;
        a = b;
        b = t;
    }
    return a;
}

struct Tables
{
    std::array<float, kTgxScaleCount> scale{};
    std::array<int32_t, kTgxScaleCount> denominator{};
};

constexpr Tables BuildTables()
{
    Tables t;
    int n = 0;
    for (int k = 20; k <= 250; ++k)
    {
        // Keeps 20, 24, 25, 28, 30 and so on up to 250.
        if (k % 4 != 0 && k % 5 != 0)
            continue;
        t.scale[n] = static_cast<float>(k) / 100.0f;
        // k = 125 gives 100 / 25 = 4, since 1.25 = 5/4; k = 212 gives 25.
        t.denominator[n] = 100 / Gcd(k, 100);
        ++n;
    }
    return t;
}

constexpr Tables kTables = BuildTables();
static_assert(kTables.scale[kTgxScaleCount - 1] == 2.5f && kTables.denominator[kTgxScaleCount - 1] == 2,
              "the scale table has exactly 93 entries");

int32_t DefaultDpi()
{
    return 96;
}

std::atomic<TgxDpiQuery> g_dpiQuery{nullptr};
std::atomic<float> g_dpiScale{-1.0f};

}  // namespace

const std::array<float, kTgxScaleCount> TgxScaleTable = kTables.scale;
const std::array<int32_t, kTgxScaleCount> TgxScaleDenominatorTable = kTables.denominator;

TgxSnappedScale TgxSnapScale(float x)
{
    if (std::isnan(x))
        x = 1.0f;
    int b = 0;
    // b becomes the first entry strictly above x. NaN must be replaced above, as every comparison
    // with it fails.
    while (b < kTgxScaleCount && !(TgxScaleTable[b] > x))
        ++b;
    int i;
    if (b == 0)
        i = 0;
    else if (b == kTgxScaleCount)
        i = kTgxScaleCount - 1;
    else
    {
        const float upper = TgxScaleTable[b] - x;
        const float lower = x - TgxScaleTable[b - 1];
        // 0.26 lies 0.01 above 0.25 and 0.02 below 0.28, so it snaps to 0.25.
        i = upper >= lower ? b - 1 : b;
    }
    return {TgxScaleTable[i], TgxScaleDenominatorTable[i]};
}

int32_t TgxScaleNumerator(float scale, int32_t denominator)
{
    const float product = static_cast<float>(denominator) * scale;
    // Keeps lround within int32 range; anything too large or not finite gives 0.
    if (!std::isfinite(product) || std::fabs(product) > 1.0e9f)
        return 0;
    return static_cast<int32_t>(std::lround(product));
}

int32_t TgxRefreshDpiScale()
{
    const TgxDpiQuery query = g_dpiQuery.load();
    int32_t dpi = query ? query() : DefaultDpi();
    // A query answering zero or less falls back to 96.
    if (dpi <= 0)
        dpi = DefaultDpi();
    g_dpiScale.store(static_cast<float>(dpi) / 96.0f);
    return dpi;
}

float TgxGetDpiScale()
{
    const float cached = g_dpiScale.load();
    // Only a positive value counts as cached; -1 marks a factor not read yet.
    if (cached > 0.0f)
        return cached;
    TgxRefreshDpiScale();
    return g_dpiScale.load();
}

void TgxSetDpiQuery(TgxDpiQuery query)
{
    // A new source of the screen's DPI: the factor is read from it next time.
    g_dpiQuery.store(query);
    g_dpiScale.store(-1.0f);
}

float GetScale()
{
    return 1.0f;
}
