#include "effects/dsp/fx_math.h"

#include <cmath>

namespace trov::z7163 {

const float NotesPerBeatTable[kNumNoteLengths] = {8.0f, 6.0f, 4.0f, 3.0f, 2.0f, 1.5f, 1.0f, 0.75f, 0.5f, 0.25f};

namespace {

constexpr float kPi = 3.1415927f;
constexpr float kTwoPi = 6.2831855f;
// 0.95 * pi/2: keeps the bandwidth tangent finite for wide bands near Nyquist.
constexpr float kMaxBandAngle = 1.4922565f;
constexpr float kMaxFrequencyRatio = 0.45f;
constexpr float kMinFrequency = 1.0f;
constexpr float kDefaultRate = 48000.0f;

// Trigonometry runs in double on the float argument and is rounded back.
float Tan(float x)
{
    return static_cast<float>(std::tan(static_cast<double>(x)));
}
float Cos(float x)
{
    return static_cast<float>(std::cos(static_cast<double>(x)));
}

float GuardRate(float fs)
{
    return std::isfinite(fs) && fs > 0.0f ? fs : kDefaultRate;
}

// Above 0.45 fs the tangent prewarps run towards their poles and the
// first-order designs turn unstable; below 1 Hz the poles sit on the unit
// circle. NaN takes the low end.
float GuardFrequency(float freq, float fs)
{
    const float high = kMaxFrequencyRatio * fs;
    const float low = kMinFrequency < high ? kMinFrequency : high;
    if (!(freq > low))
        return low;
    return freq < high ? freq : high;
}

// Linear gains outside -100..+100 dB, zero and NaN would divide by zero or
// overflow the cut and boost forms.
float GuardGain(float g)
{
    constexpr float kMin = 1e-5f;
    constexpr float kMax = 1e5f;
    if (!(g > kMin))
        return kMin;
    return g < kMax ? g : kMax;
}

// Centre of a band in radians per sample.
float CentreAngle(float freq, float fs)
{
    fs = GuardRate(fs);
    return kTwoPi * GuardFrequency(freq, fs) / fs;
}

// The bandwidth prewarp of the band filters and the peak.
float BandPrewarp(float w0, float q)
{
    float angle = q > 0.0f ? w0 / (2.0f * q) : kMaxBandAngle;
    if (!(angle < kMaxBandAngle))
        angle = kMaxBandAngle;
    return Tan(angle);
}

// d of the first-order designs: the pole at the prewarped corner.
float FirstOrderPole(float freq, float fs)
{
    fs = GuardRate(fs);
    const float t = Tan(kPi * GuardFrequency(freq, fs) / fs);
    return (1.0f - t) / (1.0f + t);
}

int32_t GuardNoteIndex(int32_t index)
{
    return index < 0 ? 0 : (index >= kNumNoteLengths ? kNumNoteLengths - 1 : index);
}

float GuardTempo(float bpm)
{
    if (bpm != bpm)
        return 120.0f;
    return bpm < 20.0f ? 20.0f : (bpm > 400.0f ? 400.0f : bpm);
}

float GuardTimes(float times)
{
    if (!(times > 1.0f))
        return 1.0f;
    return times < 16.0f ? times : 16.0f;
}

}  // namespace

void BandPassCoefficients(float freq, float q, BiquadCoefficients& out, float fs)
{
    const float w0 = CentreAngle(freq, fs);
    const float e = 1.0f / (1.0f + BandPrewarp(w0, q));
    out.b0 = 1.0f - e;
    out.b1 = 0.0f;
    out.b2 = -(1.0f - e);
    out.a1 = 2.0f * e * Cos(w0);
    out.a2 = 1.0f - 2.0f * e;
}

void BandRejectCoefficients(float freq, float q, BiquadCoefficients& out, float fs)
{
    const float w0 = CentreAngle(freq, fs);
    const float e = 1.0f / (1.0f + BandPrewarp(w0, q));
    const float c = Cos(w0);
    out.b0 = e;
    out.b1 = -2.0f * e * c;
    out.b2 = e;
    out.a1 = 2.0f * e * c;
    out.a2 = 1.0f - 2.0f * e;
}

void HighPass1Coefficients(float freq, BiquadCoefficients& out, float fs)
{
    const float d = FirstOrderPole(freq, fs);
    out.b0 = (1.0f + d) / 2.0f;
    out.b1 = -(1.0f + d) / 2.0f;
    out.b2 = 0.0f;
    out.a1 = d;
    out.a2 = 0.0f;
}

void LowPass1Coefficients(float freq, BiquadCoefficients& out, float fs)
{
    const float d = FirstOrderPole(freq, fs);
    out.b0 = (1.0f - d) / 2.0f;
    out.b1 = (1.0f - d) / 2.0f;
    out.b2 = 0.0f;
    out.a1 = d;
    out.a2 = 0.0f;
}

float PeakPrewarp(float freq, float q, float& w0Out, float fs)
{
    w0Out = CentreAngle(freq, fs);
    return BandPrewarp(w0Out, q);
}

float LowShelfPrewarp(float freq, float fs)
{
    return Tan(CentreAngle(freq, fs) / 2.0f);
}

float HighShelfPrewarp(float freq, float fs)
{
    // The low-shelf prewarp of the frequency mirrored about fs/4.
    return Tan((kPi - CentreAngle(freq, fs)) / 2.0f);
}

void PeakCoefficients(float gain, float k, float w0, BiquadCoefficients& out)
{
    const float g = GuardGain(gain);
    const float c = Cos(w0);
    if (g >= 1.0f)
    {
        const float d = 1.0f + k;
        out.b0 = (1.0f + g * k) / d;
        out.b1 = -2.0f * c / d;
        out.b2 = (1.0f - g * k) / d;
        out.a1 = 2.0f * c / d;
        out.a2 = -(1.0f - k) / d;
    }
    else
    {
        const float d = 1.0f + k / g;
        out.b0 = (1.0f + k) / d;
        out.b1 = -2.0f * c / d;
        out.b2 = (1.0f - k) / d;
        out.a1 = 2.0f * c / d;
        out.a2 = -(1.0f - k / g) / d;
    }
}

void ShelfCoefficients(float gain, float k, int32_t isHigh, BiquadCoefficients& out)
{
    const float g = GuardGain(gain);
    if (g >= 1.0f)
    {
        const float d = 1.0f + k;
        out.b0 = (1.0f + g * k) / d;
        out.b1 = (g * k - 1.0f) / d;
        out.a1 = (1.0f - k) / d;
    }
    else
    {
        const float d = 1.0f + k / g;
        out.b0 = (1.0f + k) / d;
        out.b1 = (k - 1.0f) / d;
        out.a1 = (1.0f - k / g) / d;
    }
    if (isHigh != 0)
    {
        // The low shelf of the mirrored frequency with z replaced by -z.
        out.b1 = -out.b1;
        out.a1 = -out.a1;
    }
    out.b2 = 0.0f;
    out.a2 = 0.0f;
}

float DecibelsToGain(float db)
{
    return static_cast<float>(std::pow(10.0, static_cast<double>(db) / 20.0));
}

float DelayTimeCurve(float x)
{
    return x < 100.0f ? 0.1f * x : x - 90.0f;
}

float SignedLfoFrequencyCurve(float x)
{
    const float s = x < 0.0f ? -1.0f : 1.0f;
    const float a = x < 0.0f ? -x : x;
    float f;
    if (a < 50.0f)
        f = 0.04f * a;
    else if (a < 80.0f)
        f = 2.0f + 0.1f * (a - 50.0f);
    else if (a < 105.0f)
        f = 5.0f + 0.2f * (a - 80.0f);
    else
        f = 10.0f + (a - 105.0f);
    return f * s;
}

float LfoFrequencyCurve(float x)
{
    if (x < 100.0f)
        return 0.02f * x;
    if (x < 160.0f)
        return 2.0f + 0.05f * (x - 100.0f);
    if (x < 210.0f)
        return 5.0f + 0.1f * (x - 160.0f);
    return 10.0f + 0.5f * (x - 210.0f);
}

float RatioToSlope(float x)
{
    if (x < 91.0f)
        return 10.0f / (x + 10.0f);
    if (x < 131.0f)
        return 1.0f / (x - 80.0f);
    return 0.0f;
}

float TempoToFrequency(float bpm, int32_t noteIndex, float times)
{
    return GuardTempo(bpm) * NotesPerBeatTable[GuardNoteIndex(noteIndex)] / (60.0f * GuardTimes(times));
}

float TempoToPeriod(float bpm, int32_t noteIndex, float times)
{
    return 60.0f * GuardTimes(times) / (GuardTempo(bpm) * NotesPerBeatTable[GuardNoteIndex(noteIndex)]);
}

}  // namespace trov::z7163
