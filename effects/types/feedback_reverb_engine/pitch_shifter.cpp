#include "effects/types/feedback_reverb_engine/pitch_shifter.h"

#include <cmath>

#include "effects/dsp/fx_math.h"

namespace trov::plugin::effect {

namespace {

constexpr float kLowPassHz = 1600.0f;
constexpr float kHighPassHz = 20.0f;
constexpr uint32_t kInitialWindow = 2400;

// Adds and subtracts 1 with the sign of y: anything below about 6e-8 becomes
// 0, which keeps the high-pass and what it writes free of denormals.
float RoundToUnit(float y)
{
    return y < 0.0f ? (y - 1.0f) + 1.0f : (y + 1.0f) - 1.0f;
}

// The parabolic approximation of 0.5 - 0.5 sin(pi z) for z in -1..1.
float Parabola(float z)
{
    return (std::fabs(z) - 1.0f) * 2.0f * z + 0.5f;
}

}  // namespace

void PitchShifter::Init(float rateOfDesign)
{
    pitch = 0.0f;
    rate = 0.0f;
    size = kInitialWindow;
    invSize = 1.0f / static_cast<float>(kInitialWindow);
    lastA = lastB = 0.0f;
    lpState = hpX1 = hpState = 0.0f;
    writeIndex = 0;
    mask = 0;
    phase = 0.0f;
    phaseIncrement = 0.0f;
    designRate = rateOfDesign;
    lpCoef = static_cast<float>(std::exp(-2.0 * 3.141592653589793 * kLowPassHz / static_cast<double>(designRate)));
    trov::z7163::BiquadCoefficients hp;
    trov::z7163::HighPass1Coefficients(kHighPassHz, hp, designRate);
    hpB = hp.b0;
    hpD = hp.a1;
    writeGain = 1.0f;
    buffer = nullptr;
}

void PitchShifter::SetBuffer(float* line, uint32_t length)
{
    if (!line || length == 0 || (length & (length - 1)) != 0)
        return;
    const float oldInvSize = invSize;
    buffer = line;
    size = length;
    mask = length - 1;
    invSize = 1.0f / static_cast<float>(length);
    rate = invSize * rate / oldInvSize;
    phaseIncrement = 2.0f * rate;
}

void PitchShifter::SetWindow(uint32_t n)
{
    const uint32_t length = mask + 1;
    n = n < 1 ? 1 : (n > length ? length : n);
    const float oldInvSize = invSize;
    size = n;
    invSize = 1.0f / static_cast<float>(n);
    rate = invSize * rate / oldInvSize;
    phaseIncrement = 2.0f * rate;
    const float d = static_cast<float>(n) / static_cast<float>(length);
    writeGain = d < 0.75f ? 0.5f + 0.5f * d / 0.75f : 1.0f;
}

float PitchShifter::SetPitch(float octaves)
{
    const auto a = static_cast<float>(std::exp2(static_cast<double>(std::fabs(octaves))));
    const float factor = octaves >= 0.0f ? a - 1.0f : (a - 1.0f) / a;
    rate = factor * invSize;
    phaseIncrement = 2.0f * rate;
    pitch = octaves;
    return octaves >= 0.0f ? a : factor;
}

void PitchShifter::Reset()
{
    if (buffer)
        for (uint32_t i = 0; i < size; ++i)
            buffer[i] = 0.0f;
    lpState = hpX1 = hpState = 0.0f;
    lastA = lastB = 0.0f;
    phase = 0.0f;
    writeIndex = 0;
}

float PitchShifter::Process(float x)
{
    // Band-limit and write.
    lpState = FlushTiny(x + (lpState - x) * lpCoef);
    const float s = lpState * hpB;
    const float h = RoundToUnit(hpD * hpState + (s - hpX1));
    hpX1 = s;
    hpState = h;
    buffer[writeIndex & mask] = h * writeGain;
    writeIndex -= 1;

    // The sawtooth that moves the taps.
    phase += phaseIncrement;
    if (phase >= 1.0f)
        phase -= 2.0f;

    // Tap positions in the window; tap B is half a cycle behind tap A.
    // Upwards the positions fall, so the taps read faster than the line is
    // written; downwards they rise and read slower.
    float t = 0.5f * phase + 0.5f;
    float u = phase + 1.0f;
    if (u >= 1.0f)
        u -= 2.0f;
    float tb = 0.5f * u + 0.5f;
    if (pitch > 0.0f)
    {
        t = 1.0f - t;
        tb = 1.0f - tb;
    }
    const float fsize = static_cast<float>(size);
    const float pA = t * fsize;
    const float pB = tb * fsize;
    const auto iA = static_cast<uint32_t>(pA);
    const auto iB = static_cast<uint32_t>(pB);
    // Position 1 is the sample just written, position 0 the oldest.
    const float vA = buffer[(iA + writeIndex) & mask];
    const float vB = buffer[(iB + writeIndex) & mask];
    const float fA = pA - static_cast<float>(iA);
    const float fB = pB - static_cast<float>(iB);
    const float a = (1.0f - fA) * lastA + fA * vA;
    const float b = (1.0f - fB) * lastB + fB * vB;
    lastA = vA;
    lastB = vB;

    // Complementary windows: each is 0 where its tap wraps.
    float za = phase + 0.5f;
    if (za >= 1.0f)
        za -= 2.0f;
    float zb = phase + 1.5f;
    if (zb >= 1.0f)
        zb -= 2.0f;
    const float wA = 1.0f - Parabola(za);
    const float wB = 1.0f - Parabola(zb);
    return wA * a + wB * b;
}

}  // namespace trov::plugin::effect
