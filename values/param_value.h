// Conversions between the normalised parameter values (0..1) that cross every
// interface and real units, steps and on/off states. This is the one place
// where a normalised value is put onto a step: the tone generator, the effect
// unit, the plugin and the editors all call these helpers.
#pragma once

namespace trov::z7163 {

// (max - min) * x + min, not clamped.
inline float Denormalize(float x, float min, float max)
{
    return (max - min) * x + min;
}

// (v - min) / (max - min), not clamped; min == max gives 0.
inline float Normalize(float v, float min, float max)
{
    const float range = max - min;
    return range != 0.0f ? (v - min) / range : 0.0f;
}

// x kept inside 0..1; NaN and everything up to 0 give 0.
inline float SanitizeNormalized(float x)
{
    if (!(x > 0.0f))
        return 0.0f;
    return x < 1.0f ? x : 1.0f;
}

namespace detail {

// Truncates v toward zero and clamps the step to 0..n-1. NaN and anything
// below one step give 0; anything at or beyond n (infinity included) gives n-1.
inline int ClampStep(float v, int n)
{
    if (!(v >= 1.0f))
        return 0;
    if (v >= static_cast<float>(n))
        return n - 1;
    return static_cast<int>(v);
}

}  // namespace detail

// Plain flooring into n equal bins: step k for k/n <= x < (k+1)/n.
inline int QuantizeFloor(float x, int n, int offset)
{
    if (n < 1)
        return offset;
    return detail::ClampStep(static_cast<float>(n) * x, n) + offset;
}

// The standard stepping: step k covers k/n + 1/(2n^2) <= x < (k+1)/n + 1/(2n^2),
// so StepToNormalized(i) always falls inside step i.
inline int Quantize(float x, int n, int offset)
{
    if (n < 1)
        return offset;
    // 1/(2n) as 1 over the float of 2n; doubling in float is exact and cannot overflow.
    const float half = 1.0f / (2.0f * static_cast<float>(n));
    return detail::ClampStep(static_cast<float>(n) * x - half, n) + offset;
}

// The canonical normalised value of step i: (i - offset) clamped to 0..n-1,
// divided by n - 1. Fewer than two steps give 0.
inline float StepToNormalized(int i, int n, int offset)
{
    if (n < 2)
        return 0.0f;
    // Compare before subtracting so that extreme ints cannot overflow.
    long long k = static_cast<long long>(i) - offset;
    if (k < 0)
        k = 0;
    else if (k > n - 1)
        k = n - 1;
    return static_cast<float>(k) / static_cast<float>(n - 1);
}

// On from 0.5 upwards; NaN counts as on.
inline bool IsOn(float x)
{
    return !(x < 0.5f);
}

// The value a stepped setter stores and reports back: the canonical value of
// the step x falls on.
inline float SnapToStep(float x, int n)
{
    return StepToNormalized(Quantize(x, n, 0), n, 0);
}

}  // namespace trov::z7163
