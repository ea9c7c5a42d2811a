/*
 * Runs the circuit with two kinds of filter. Fixed second-order sections run in cascades whose
 * histories are shared between neighbouring sections. Two third-order filters are rebuilt from
 * polynomial designs whenever their control moves. SetParameter rebuilds T1 at once. The tone
 * targets only take effect when ProcessSample, with updateControls set, glides m_fToneSmooth and
 * rebuilds T2 and the two tone positions. Reset clears every history and rebuilds both filters.
 */
#include "effects/types/distortion_engine/distortion_circuit.h"

#include <cmath>
#include <cstring>

#include "effects/dsp/fx_dsp.h"

namespace vux::effector {

namespace {

using trov::z7163::ClampTo;
using trov::z7163::FxClamp;
using trov::z7163::FxLoad;
using trov::z7163::FxStore;

// y = b0 x + b1 x1 + b2 x2 - a1 y1 - a2 y2, designed for 44100 Hz.
struct Section
{
    float b0, b1, b2, a1, a2;
};

constexpr Section kPre[3] = {
    {0.99715900f, -0.99715900f, 0.0f, -0.99431700f, 0.0f},
    {0.84451902f, -1.66692805f, 0.82240897f, -1.42081999f, 0.46003499f},
    {1.0f, -1.97341704f, 0.98884100f, -1.97688496f, 0.97696197f},
};
constexpr Section kPost[3] = {
    {0.31636500f, -0.30146101f, 0.0f, -0.98509598f, 0.0f},
    {0.39896199f, 0.16648300f, -0.02090100f, -1.07653105f, 0.62107402f},
    {0.92567903f, -1.78660095f, 0.86418098f, -1.78660095f, 0.78986001f},
};
constexpr Section kOutput = {0.99786699f, -0.99786699f, 0.0f, -0.99573499f, 0.0f};
constexpr Section kToneA = {0.3499978f, -0.1601812f, 0.0f, -0.8101834f, 0.0f};
constexpr Section kToneB = {0.9592707f, -1.8806781f, 0.9215982f, -1.8806781f, 0.8808689f};

// A polynomial in the control c: (coefficient of c^2, of c, constant).
struct Poly
{
    double c2, c1, c0;
    // Horner's form of c2 c^2 + c1 c + c0.
    double operator()(double c) const { return (c2 * c + c1) * c + c0; }
};

// A third-order filter whose coefficients are ratios of polynomials in a
// control: bk = n[k](c) / d(c), ak = m[k](c) / d(c).
struct ControlledDesign
{
    Poly n[4];
    Poly d;
    Poly m[3];
};

// T1: a low-pass that follows the drive.
constexpr ControlledDesign kDriveDesign = {
    {{0, 0, -5368709}, {0, 0, -5368709}, {0, 0, 0}, {0, 0, 0}},
    {0, 1204432472, -1244178744},
    {{0, -879056162, 908065015}, {0, 0, 0}, {0, 0, 0}},
};
// T2: a band-pass whose centre follows the tone.
constexpr ControlledDesign kToneDesign = {
    {{0, 0, -14797550}, {0, 0, 0}, {0, 0, 14797550}, {0, 0, 0}},
    {0, 1037411563, -1083408180},
    {{0, -1794567359, 1850610579}, {0, 757155796, -773557404}, {0, 0, 0}},
};

constexpr float kToneGlide = 0.99f;
constexpr float kPreGain = 6.0f;
constexpr float kBandGain = 31.6f;
constexpr float kBranchGain = 0.4f;
constexpr float kDriveFilterGain = 100.0f;
constexpr float kInputLimit = 0.5f;

// Rounds to a multiple of 2^-23 (for magnitudes below 1): what the cascades
// do to their histories so that nothing subnormal is left in them.
float Flush(float x)
{
    // Anything below 2^-24 in magnitude vanishes; for example, 1e-40 + 1 rounds to exactly 1, so
    // the result is 0.
    return (x + 1.0f) - 1.0f;
}

float RunSection(const Section& s, float x, float x1, float x2, float y1, float y2)
{
    return s.b0 * x + s.b1 * x1 + s.b2 * x2 - s.a1 * y1 - s.a2 * y2;
}

// A cascade of three sections sharing its history: lane k + 1 is the output
// of section k and the input of section k + 1. Returns the last output.
float RunCascade(const Section (&sections)[3], float (&hist)[2][4], float x)
{
    float now[4];
    now[0] = x;
    for (int32_t k = 0; k < 3; ++k)
        now[k + 1] = RunSection(sections[k], now[k], hist[0][k], hist[1][k], hist[0][k + 1], hist[1][k + 1]);
    for (int32_t k = 0; k < 4; ++k)
    {
        hist[1][k] = hist[0][k];
        hist[0][k] = Flush(now[k]);
    }
    // The value returned is the flushed one, so the caller sees the same rounded value the history
    // keeps.
    return hist[0][3];
}

// The output section and the tone sections round their output by adding
// and subtracting 0.01: they would otherwise decay into subnormals once the
// circuit falls silent.
template <class H>
float RunOwn(const Section& s, H& h, float x)
{
    const float y = trov::z7163::CZ7163FxDsp::AntiDenormal(RunSection(s, x, h.x1, h.x2, h.y1, h.y2));
    h.x2 = h.x1;
    h.x1 = x;
    h.y2 = h.y1;
    h.y1 = y;
    return y;
}

template <class T>
void DesignControlled(const ControlledDesign& design, double c, T& out)
{
    // For the drive design, c runs from 0.5 to 0.875, and d(c) runs from -641962508 to -190300331.
    // It stays negative over that range, so b0 = n[0] / d is about 0.0084 at c = 0.5.
    const double d = design.d(c);
    for (int32_t k = 0; k < 4; ++k)
        FxStore(out.b[k], static_cast<float>(design.n[k](c) / d));
    for (int32_t k = 0; k < 3; ++k)
        FxStore(out.a[k], static_cast<float>(design.m[k](c) / d));
}

bool IsSubnormal(float x)
{
    return std::fpclassify(x) == FP_SUBNORMAL;
}

}  // namespace

DistortionCircuit::DistortionCircuit()
{
    DesignDriveFilter();
    DesignToneFilter();
}

void DistortionCircuit::SetParameter(int32_t index, float value)
{
    switch (index)
    {
    case kDrive:
    {
        // At d = 0.75, the input gain is 0.7375^2, about 0.544, the output level is 0.775 and the
        // drive control is 0.875. At d = 0 these are 0.16, 1.0 and 0.5.
        const float d = ClampTo(value, 0.0f, 0.75f);
        FxStore(m_fDrive, d);
        const float gain = 0.6f * d * d + 0.4f;
        FxStore(m_fInputGain, gain * gain);
        FxStore(m_fOutputLevel, 1.0f - 0.3f * d);
        FxStore(m_fDriveControl, 0.5f * d + 0.5f);
        // The drive takes effect at once, with no glide.
        DesignDriveFilter();
        break;
    }
    case kTone:
    {
        const float t = ClampTo(value, 0.0f, 1.0f);
        // These are the amounts added on each glide step. The smoothed value settles where s =
        // 0.99 (T + s), that is at 99 T. For example, t = 1 gives target[2] = 0.009 and a settled
        // control of 0.891.
        FxStore(m_fToneTargets[0], 0.01f * (0.6f * t + 0.4f));
        FxStore(m_fToneTargets[1], 0.01f * (1.0f - 0.6f * t));
        FxStore(m_fToneTargets[2], 0.009f * t);
        break;
    }
    case kMix:
        FxStore(m_fMix, ClampTo(value, 0.0f, 1.0f));
        break;
    default:
        break;
    }
}

void DistortionCircuit::DesignDriveFilter()
{
    DesignControlled(kDriveDesign, FxLoad(m_fDriveControl), m_driveFilter);
}

void DistortionCircuit::DesignToneFilter()
{
    m_fPositionA = 1.0f - 2.0f * m_fToneSmooth[0];
    m_fPositionB = 1.0f - 2.0f * m_fToneSmooth[1];
    DesignControlled(kToneDesign, m_fToneSmooth[2], m_toneFilter);
}

void DistortionCircuit::Reset()
{
    // m_fToneSmooth is kept, so the tone filters are rebuilt where they were.
    std::memset(m_pre, 0, sizeof(m_pre));
    std::memset(m_post, 0, sizeof(m_post));
    m_driveHistory = {};
    m_toneHistory = {};
    m_output = {};
    m_toneA = {};
    m_toneB = {};
    DesignDriveFilter();
    DesignToneFilter();
}

float DistortionCircuit::RunThird(const Third& c, ThirdHistory& h, float x, bool rounded)
{
    float y = FxLoad(c.b[0]) * x + FxLoad(c.b[1]) * h.x[0] + FxLoad(c.b[2]) * h.x[1] +
                    FxLoad(c.b[3]) * h.x[2] - FxLoad(c.a[0]) * h.y[0] - FxLoad(c.a[1]) * h.y[1] -
                    FxLoad(c.a[2]) * h.y[2];
    // T1's call leaves this off; only the band-pass T2 asks for the rounding.
    if (rounded)
        y = trov::z7163::CZ7163FxDsp::AntiDenormal(y);
    h.x[2] = h.x[1];
    h.x[1] = h.x[0];
    h.x[0] = x;
    h.y[2] = h.y[1];
    h.y[1] = h.y[0];
    h.y[0] = y;
    return y;
}

void DistortionCircuit::ProcessSample(float& left, float& right, bool updateControls)
{
    if (updateControls)
    {
        for (int32_t k = 0; k < 3; ++k)
            m_fToneSmooth[k] = kToneGlide * (FxLoad(m_fToneTargets[k]) + m_fToneSmooth[k]);
        DesignToneFilter();
    }
    const float mix = FxLoad(m_fMix);
    const float dryL = left * (1.0f - mix);
    const float dryR = right * (1.0f - mix);

    // Only the left input drives the circuit.
    const float x = FxClamp(FxLoad(m_fInputGain) * left, -kInputLimit, kInputLimit);
    // The input is limited to ±0.5 before the fixed pre-filter and its sixfold gain.
    const float s = kPreGain * RunCascade(kPre, m_pre, x);
    const float band = RunThird(m_toneFilter, m_toneHistory, s, true);
    const float u = (s + kBandGain * band) * kBranchGain;
    const float low = RunThird(m_driveFilter, m_driveHistory, u);
    // The low branch is gained by 100 and capped at ±1, and then the sum is capped as well. For
    // example, s = 0.3 and low = 0.02 give 2, capped to 1, then 1.3, capped to 1.
    const float c = FxClamp(s + FxClamp(kDriveFilterGain * low, -1.0f, 1.0f), -1.0f, 1.0f);

    const float v = RunCascade(kPost, m_post, c);
    // The mix scales the wet path before the output section. At a mix of 0 the wet input is zero
    // and only the dry part remains.
    float z = RunOwn(kOutput, m_output, mix * v);
    z = (1.0f - m_fPositionA) * z + m_fPositionA * RunOwn(kToneA, m_toneA, z);
    z = (1.0f - m_fPositionB) * z + m_fPositionB * RunOwn(kToneB, m_toneB, z);

    const float out = FxLoad(m_fOutputLevel) * z;
    left = dryL + out;
    right = dryR + out;
}

void DistortionCircuit::Process(float** buffers, int32_t frames)
{
    if (!buffers || !buffers[0] || !buffers[1])
        return;
    for (int32_t i = 0; i < frames; ++i)
        ProcessSample(buffers[0][i], buffers[1][i], (i & 128) == 0);
}

size_t DistortionCircuit::CountSubnormalStates() const
{
    size_t n = 0;
    auto count = [&n](const float* p, size_t size) {
        for (size_t i = 0; i < size; ++i)
            n += IsSubnormal(p[i]);
    };
    // Each cascade history is 2 x 4 contiguous floats.
    count(&m_pre[0][0], 8);
    count(&m_post[0][0], 8);
    count(m_driveHistory.x, 3);
    count(m_driveHistory.y, 3);
    count(m_toneHistory.x, 3);
    count(m_toneHistory.y, 3);
    const History* own[3] = {&m_output, &m_toneA, &m_toneB};
    for (const History* h : own)
    {
        // The four fields are copied into an array so that the same counter can walk them.
        const float v[4] = {h->x1, h->x2, h->y1, h->y2};
        count(v, 4);
    }
    count(m_fToneSmooth, 3);
    return n;
}

}  // namespace vux::effector
