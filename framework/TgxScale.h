// GUI scale: the table of view scales an editor may take, each an exact
// fraction numerator/denominator, the snapping of a requested scale to that
// table, the screen's DPI factor and the framework's drawing scale.
#pragma once

#include <array>
#include <cstdint>

// Every k/100 for k = 20 ... 250 where k is a multiple of 4 or of 5, ascending.
constexpr int kTgxScaleCount = 93;
extern const std::array<float, kTgxScaleCount> TgxScaleTable;
// The denominator of each entry in lowest terms (1, 2, 4, 5, 10, 20 or 25).
extern const std::array<int32_t, kTgxScaleCount> TgxScaleDenominatorTable;

struct TgxSnappedScale
{
    float scale;
    int32_t denominator;
};

// The table entry nearest to requested; a tie goes to the lower entry. Below
// the table gives its first entry, at or above its end the last; NaN gives 1.0.
TgxSnappedScale TgxSnapScale(float requested);

// The numerator of a table entry's fraction: denominator x scale rounded to the
// nearest integer (25 x 2.12 comes out just below 53 in single precision).
int32_t TgxScaleNumerator(float scale, int32_t denominator);

// The screen's horizontal DPI divided by 96, read on the first call and cached.
float TgxGetDpiScale();
// Reads the screen's DPI anew, caches the factor and returns the raw DPI.
int32_t TgxRefreshDpiScale();
// Where the DPI comes from (null restores the default, which answers 96).
using TgxDpiQuery = int32_t (*)();
void TgxSetDpiQuery(TgxDpiQuery query);  // also drops the cached factor

// The framework's drawing scale: 1.0.
float GetScale();
