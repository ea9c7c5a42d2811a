#include "effects/types/distortion_engine/distortion_engine.h"

#include <emmintrin.h>

#include <cmath>
#include <initializer_list>

#include "effects/dsp/fx_dsp.h"
#include "values/param_value.h"

namespace vux::effector {

namespace {

using trov::z7163::FxLoad;
using trov::z7163::FxStore;

constexpr const char* kTypeNames[3] = {"Thermiotron", "Soft Clip", "Hard Clip"};

constexpr ParameterInfo kParameterInfo[Distortion::kNumParameters] = {
    {kParameterList, "Dist Type", nullptr, kTypeNames, 3, 0.0f, 2.0f, 0.0f, {15, 12}},
    {kParameterContinuous, "Dist Drive", nullptr, nullptr, 1001, 0.0f, 10.0f, 5.0f, {15, 12}},
    {kParameterContinuous, "Dist Tone", nullptr, nullptr, 1001, 0.0f, 10.0f, 5.0f, {15, 12}},
    {kParameterContinuous, "Dist Mix", nullptr, nullptr, 1001, 0.0f, 10.0f, 5.0f, {15, 12}},
};

// The 4x polyphase interpolator and decimator.
constexpr float k0 = 0.012331509f;
constexpr float k1 = 0.038696982f;
constexpr float k2 = 0.087270096f;
constexpr float k3 = 0.15879419f;
constexpr float k4 = 0.24695508f;
constexpr float k5 = 0.33794636f;
constexpr float k6 = 0.41354582f;
constexpr float k7 = 0.45656443f;

constexpr float kShapedScale = 0.15f;    // of every shaped sub-sample
constexpr float kGlideShare = 1.0f / 256.0f;
constexpr int32_t kControlPeriod = 128;  // samples between control-rate updates
constexpr double kTwoPi = 6.283185307179586;

// "Thermiotron": an exponential shaper a little stronger on negative swings.
constexpr float kThermiotronPositive = 0.755f;
constexpr float kThermiotronNegative = 0.765f;
constexpr float kThermiotronSlope = 12.0f;
constexpr float kThermiotronGain = 15.0f;

// "Hard Clip".
constexpr float kHardPreGain = 5.62341325f;     // 10^0.75
constexpr float kHardStageGain = 15.8489319f;   // 10^1.2
constexpr float kHardStageShaped = 0.7f;
constexpr float kHardStageDirect = 0.3f;
constexpr float kHardOutput = 1.5f;
constexpr float kHardFiltered = 0.9f;
constexpr float kHardUnfiltered = 0.1f;
// tanh(G) normalises each stage's shaped part to a ceiling of 0.7; it is
// 1.0 in float, so the scale is exact either way.
const float kHardStageScale =
    kHardStageShaped / static_cast<float>(std::tanh(static_cast<double>(kHardStageGain)));

// NaN becomes 0, the rest is kept within 0..1.
// The pole of a one-pole filter with its corner at freq.
float PoleOf(float freq, float rate)
{
    return static_cast<float>(std::exp(-kTwoPi * freq / static_cast<double>(rate)));
}

// One-pole high-pass and low-pass. Adding and subtracting 1.0 rounds the
// recursive term to a multiple of 2^-23, which keeps subnormals out of it.
template <class P>
float HighPass(P& p, float r, float x)
{
    const float y = ((r * p.y1 + 1.0f) - 1.0f) + (x - p.x1);
    p.x1 = x;
    p.y1 = y;
    return y;
}
template <class P>
float LowPass(P& p, float r, float x)
{
    const float y = (((p.y1 - x) + 1.0f) - 1.0f) * r + x;
    p.x1 = x;
    p.y1 = y;
    return y;
}

// 1/256 of the way to the target, and at least one float step while it is
// not there, so that the target is always reached exactly.
float GlideTo(float value, float target)
{
    const float next = value + (target - value) * kGlideShare;
    if (next == value && value != target)
        return std::nextafter(value, target);
    return next;
}

// The "Hard Clip" drive at control rate: 0.028 at the lowest drive, 1.0 at
// the highest.
float HardClipDrive(float d)
{
    if (d != d)
        d = 0.0f;
    return d <= 0.5f ? 0.18f * d + 0.01f : 1.8f * d - 0.8f;
}

// e^x of four arguments at or below 0 (below -80 counts as -80, which keeps
// the result a normal number), within about one float step: the argument is
// split into n ln 2 + r with |r| <= ln 2 / 2, e^r comes from a polynomial
// and 2^n from the exponent bits. The four sub-samples of a sample take
// their exponentials together this way; calling expf four times costs
// several times more.
__m128 ExpNonPositive4(__m128 x)
{
    x = _mm_min_ps(_mm_max_ps(x, _mm_set1_ps(-80.0f)), _mm_setzero_ps());
    const __m128i n = _mm_cvtps_epi32(_mm_mul_ps(x, _mm_set1_ps(1.44269504f)));
    const __m128 fn = _mm_cvtepi32_ps(n);
    const __m128 r = _mm_sub_ps(_mm_sub_ps(x, _mm_mul_ps(fn, _mm_set1_ps(0.693359375f))),
                                _mm_mul_ps(fn, _mm_set1_ps(-2.12194440e-4f)));
    __m128 p = _mm_set1_ps(1.9875691500e-4f);
    p = _mm_add_ps(_mm_mul_ps(p, r), _mm_set1_ps(1.3981999507e-3f));
    p = _mm_add_ps(_mm_mul_ps(p, r), _mm_set1_ps(8.3334519073e-3f));
    p = _mm_add_ps(_mm_mul_ps(p, r), _mm_set1_ps(4.1665795894e-2f));
    p = _mm_add_ps(_mm_mul_ps(p, r), _mm_set1_ps(1.6666665459e-1f));
    p = _mm_add_ps(_mm_mul_ps(p, r), _mm_set1_ps(5.0000001201e-1f));
    p = _mm_add_ps(_mm_add_ps(_mm_mul_ps(p, _mm_mul_ps(r, r)), r), _mm_set1_ps(1.0f));
    const __m128i scale = _mm_slli_epi32(_mm_add_epi32(n, _mm_set1_epi32(127)), 23);
    return _mm_mul_ps(p, _mm_castsi128_ps(scale));
}

__m128 Abs4(__m128 x)
{
    return _mm_and_ps(x, _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF)));
}

// tanh of four arguments through one exponential of -2|x|: odd by
// construction, within about 1e-7 of the true value.
__m128 Tanh4(__m128 x)
{
    const __m128 sign = _mm_and_ps(x, _mm_castsi128_ps(_mm_set1_epi32(static_cast<int32_t>(0x80000000u))));
    const __m128 e = ExpNonPositive4(_mm_mul_ps(_mm_set1_ps(-2.0f), Abs4(x)));
    const __m128 one = _mm_set1_ps(1.0f);
    return _mm_or_ps(_mm_div_ps(_mm_sub_ps(one, e), _mm_add_ps(one, e)), sign);
}

bool IsSubnormal(float x)
{
    return std::fpclassify(x) == FP_SUBNORMAL;
}

}  // namespace

const ParameterInfo* GetParameterInfo(int32_t index)
{
    return index >= 0 && index < Distortion::kNumParameters ? &kParameterInfo[index] : nullptr;
}

Distortion::Distortion()
{
    // The circuit model starts in step with the engine's own defaults.
    m_circuit.SetParameter(DistortionCircuit::kDrive, 0.0f);
    m_circuit.SetParameter(DistortionCircuit::kTone, m_fToneTarget);
    m_circuit.SetParameter(DistortionCircuit::kMix, m_fMixTarget);
    Reset();
}

void Distortion::SetParameter(int32_t index, float value)
{
    const float x = trov::z7163::SanitizeNormalized(value);
    switch (index)
    {
    case kType:
        // int(3x - 1/6): below 0.389 "Thermiotron", below 0.722 "Soft Clip".
        FxStore(m_iType, static_cast<int32_t>(trov::z7163::Quantize(x, 3, 0)));
        break;
    case kDrive:
        FxStore(m_fDriveTarget, 0.9f * x + 0.1f);
        m_circuit.SetParameter(DistortionCircuit::kDrive, 0.75f * x);
        break;
    case kTone:
        FxStore(m_fToneTarget, x);
        m_circuit.SetParameter(DistortionCircuit::kTone, x);
        break;
    case kMix:
        FxStore(m_fMixTarget, x);
        m_circuit.SetParameter(DistortionCircuit::kMix, x);
        break;
    default:
        break;
    }
}

void Distortion::SetSampleRate(float rate)
{
    if (!std::isfinite(rate) || rate <= 0.0f)
        return;
    Effector::SetSampleRate(rate);
    Reset();
}

void Distortion::ConfigureHardClip()
{
    const float rate = m_fSampleRate;
    m_hard = {};
    m_hard.r20 = PoleOf(20.0f, rate);
    m_hard.r40 = PoleOf(40.0f, rate);
    m_hard.r1450 = PoleOf(1450.0f, rate);
    // Until the first control-rate update.
    m_hard.drive = FxLoad(m_fDriveTarget);
    m_hard.tone = FxLoad(m_fToneTarget);
}

void Distortion::Reset()
{
    m_fDrive = FxLoad(m_fDriveTarget);
    m_fTone = FxLoad(m_fToneTarget);
    m_fMix = FxLoad(m_fMixTarget);
    ConfigureHardClip();
    for (int32_t k = 0; k < 3; ++k)
    {
        m_fIn[k] = 0.0f;
        m_fOut[k] = 0.0f;
    }
    m_fInputGain = 1.0f;  // 0 dB
    m_fR1000 = PoleOf(1000.0f, m_fSampleRate);
    m_fR400 = PoleOf(400.0f, m_fSampleRate);
    // A reset starts every character from silence.
    m_thermiotron = {};
    m_circuit.Reset();
}

void Distortion::Process(float** buffers, int32_t frames)
{
    if (!buffers || !buffers[0] || !buffers[1])
        return;
    for (int32_t i = 0; i < frames; ++i)
        ProcessSample(buffers[0][i], buffers[1][i]);
}

void Distortion::ProcessSample(float& left, float& right)
{
    switch (FxLoad(m_iType))
    {
    case 1:
        m_circuit.ProcessSample(left, right, true);
        break;
    case 2:
        Oversampled<2>(left, right);
        break;
    default:
        Oversampled<0>(left, right);
        break;
    }
}

template <int32_t Type>
void Distortion::Oversampled(float& left, float& right)
{
    // Four sub-samples of the mono input.
    const float m = 0.5f * (left + right);
    const float m1 = m_fIn[0], m2 = m_fIn[1], m3 = m_fIn[2];
    float o[4] = {
        k0 * m + k4 * m1 + k7 * m2 + k3 * m3,
        k1 * m + k5 * m1 + k6 * m2 + k2 * m3,
        k2 * m + k6 * m1 + k5 * m2 + k1 * m3,
        k3 * m + k7 * m1 + k4 * m2 + k0 * m3,
    };
    m_fIn[2] = m2;
    m_fIn[1] = m1;
    m_fIn[0] = m;

    for (float& v : o)
        v *= m_fInputGain;
    if constexpr (Type == 0)
        ShapeThermiotron(o);
    else
        ShapeHardClip(o);
    for (float& v : o)
        v = v * m_fMix * kShapedScale;

    // Back to the base rate.
    const float h1 = m_fOut[0], h2 = m_fOut[1], h3 = m_fOut[2];
    const float w = 0.25f * ((k3 * o[0] + k7 * h1 + k4 * h2 + k0 * h3) + (k6 * o[0] + k2 * o[1] + k5 * h1 + k1 * h2) +
                             (k6 * o[0] + k5 * o[1] + k1 * o[2] + k2 * h1) + (k3 * o[0] + k7 * o[1] + k4 * o[2] + k0 * o[3]));
    m_fOut[0] = o[3];
    m_fOut[1] = o[2];
    m_fOut[2] = o[1];

    left = (1.0f - m_fMix) * left + w;
    right = (1.0f - m_fMix) * right + w;

    if (++m_iCounter >= kControlPeriod)
    {
        m_iCounter = 0;
        m_hard.tone = m_fTone;
        m_hard.drive = HardClipDrive(m_fDrive);
    }
    Glide();
}

void Distortion::Glide()
{
    m_fDrive = GlideTo(m_fDrive, FxLoad(m_fDriveTarget));
    m_fTone = GlideTo(m_fTone, FxLoad(m_fToneTarget));
    m_fMix = GlideTo(m_fMix, FxLoad(m_fMixTarget));
}

// Each filter below sees the four sub-samples in order, so running a whole
// stage over them before the next stage gives what running the chain once
// per sub-sample gives, and lets the exponentials of a stage overlap.

void Distortion::ShapeThermiotron(float (&v)[4])
{
    const float d = m_fDrive == m_fDrive ? m_fDrive : 0.0f;
    // 1 - exp(-12 d |x|), then the side's own ceiling.
    const __m128 x = _mm_loadu_ps(v);
    const __m128 bend = _mm_sub_ps(_mm_set1_ps(1.0f),
                                   ExpNonPositive4(_mm_mul_ps(_mm_set1_ps(-kThermiotronSlope * d), Abs4(x))));
    const __m128 up = _mm_cmpgt_ps(x, _mm_setzero_ps());
    float y[4];
    _mm_storeu_ps(y, _mm_or_ps(_mm_and_ps(up, _mm_mul_ps(_mm_set1_ps(kThermiotronPositive), bend)),
                               _mm_andnot_ps(up, _mm_mul_ps(_mm_set1_ps(-kThermiotronNegative), bend))));
    Thermiotron& t = m_thermiotron;
    const float tone = FxLoad(m_fToneTarget);
    for (int32_t k = 0; k < 4; ++k)
    {
        t.high = ((m_fR1000 * t.high + 1.0f) - 1.0f) + (y[k] - t.yPrev);
        t.low = (((t.low - y[k]) + 1.0f) - 1.0f) * m_fR400 + y[k];
        t.yPrev = y[k];
        v[k] = ((1.0f - tone) * t.low + tone * t.high) * kThermiotronGain;
    }
}

namespace {

// One shaping stage of "Hard Clip" on four sub-samples: tanh of its own
// 40 Hz high-pass, normalised to 0.7, plus 0.3 of its input.
template <class P>
void HardClipStage(P& high40, float r40, float (&v)[4])
{
    const float s0 = HighPass(high40, r40, v[0]);
    const float s1 = HighPass(high40, r40, v[1]);
    const float s2 = HighPass(high40, r40, v[2]);
    const float s3 = HighPass(high40, r40, v[3]);
    const __m128 shaped = _mm_mul_ps(_mm_set1_ps(kHardStageGain), _mm_setr_ps(s0, s1, s2, s3));
    const __m128 out = _mm_add_ps(_mm_mul_ps(Tanh4(shaped), _mm_set1_ps(kHardStageScale)),
                                  _mm_mul_ps(_mm_set1_ps(kHardStageDirect), _mm_loadu_ps(v)));
    _mm_storeu_ps(v, out);
}

}  // namespace

void Distortion::ShapeHardClip(float (&v)[4])
{
    HardClip& c = m_hard;
    for (int32_t k = 0; k < 4; ++k)
    {
        const float a = HighPass(c.in20, c.r20, v[k]) * kHardPreGain;
        v[k] = HighPass(c.pre20[0], c.r20, c.drive * LowPass(c.low1450, c.r1450, a));
    }
    HardClipStage(c.stage40[0], c.r40, v);
    for (float& e : v)
        e = HighPass(c.pre20[1], c.r20, e);
    HardClipStage(c.stage40[1], c.r40, v);
    for (float& h : v)
    {
        const float high = HighPass(c.high1000, m_fR1000, h);
        const float low = LowPass(c.low400, m_fR400, h);
        h = ((1.0f - c.tone) * low + c.tone * high) * kHardOutput * kHardFiltered + kHardUnfiltered * h;
    }
}

size_t Distortion::CountSubnormalStates() const
{
    size_t n = m_circuit.CountSubnormalStates();
    auto count = [&n](std::initializer_list<float> values) {
        for (float v : values)
            n += IsSubnormal(v);
    };
    count({m_fDrive, m_fTone, m_fMix, m_fIn[0], m_fIn[1], m_fIn[2], m_fOut[0], m_fOut[1], m_fOut[2]});
    count({m_thermiotron.yPrev, m_thermiotron.high, m_thermiotron.low});
    const HardClip& c = m_hard;
    for (const Pole* p : {&c.in20, &c.low1450, &c.pre20[0], &c.pre20[1], &c.stage40[0], &c.stage40[1], &c.high1000,
                          &c.low400})
        count({p->x1, p->y1});
    return n;
}

}  // namespace vux::effector
