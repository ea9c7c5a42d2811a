#include "effects/types/fx201_mastering_limiter.h"

#include <cmath>
#include <cstdio>

#include "effects/dsp/fx_registry.h"
#include "values/param_value.h"

namespace trov::z7163 {

namespace {

using enum CFx201Dsp::OwnParameter;

constexpr float kMaxReleaseMs = 1000.0f;

void FormatRelease(float ms, char* text)
{
    if (ms == kMaxReleaseMs)
        std::snprintf(text, kFxTextSize, "%s", "1000.0");
    else
        CZ7163FxDsp::FormatAutoDecimals(ms, text);
}

const FxParamRow kRows[] = {
    {"Threshold", "dB", -30.0f, 0.0f, 0.0f, &CZ7163FxDsp::FormatSigned2},
    {"Output Ceiling", "dB", -30.0f, 0.0f, 0.0f, &CZ7163FxDsp::FormatSigned2},
    {"Release", "ms", 0.01f, kMaxReleaseMs, 1.0f, &FormatRelease},
};
constexpr FxParamTable kTable(kRows);

constexpr float kDefaultReleaseMs = 1.0f;
// The largest float below 1: a ceiling of 0 dB stays inside full scale.
constexpr float kBelowOne = 0.99999988f;
constexpr uint32_t kPeakMask = CFx201Dsp::kLookahead - 1;
constexpr uint32_t kGainMask = CFx201Dsp::kGainRing - 1;

// Weights of the gain window, oldest gain first. A 65-point raised cosine
// h(m) = (1 - cos(2 pi (m + 1) / 66)) / 66; the taps between the multiples
// of 4 repeat the value four taps earlier and the first three are 0. They
// add up to 0.998.
struct Window
{
    float w[CFx201Dsp::kWindow];

    Window()
    {
        auto h = [](int32_t m) {
            return static_cast<float>((1.0 - std::cos(2.0 * 3.14159265358979323846 * (m + 1) / 66.0)) / 66.0);
        };
        for (int32_t k = 0; k < CFx201Dsp::kWindow; ++k)
        {
            if (k % 4 == 0 || k == CFx201Dsp::kLookahead)
                w[k] = h(k);
            else
                w[k] = k < 4 ? 0.0f : h(k - 4);
        }
    }
};
const Window kWindowWeights;

}  // namespace

CFx201Dsp::Work CFx201Dsp::InitialWork()
{
    CFx201Dsp::Work w{};
    w.threshold = 1.0f;
    w.ceiling = kBelowOne;
    w.meter = 1.0f;
    return w;
}

CFx201Dsp::CFx201Dsp(FxDspState* state, int32_t capacity) : CFxRunDsp(state, capacity, kTable, nullptr)
{
    Attach();
}

void CFx201Dsp::LoadDefaults()
{
    m_fReleaseMs = kDefaultReleaseMs;
}

bool CFx201Dsp::IsIntegerWord(size_t word)
{
    return word * sizeof(float) == offsetof(Work, index);
}

// ---- processing ------------------------------------------------------------

template <bool Adding>
void CFx201Dsp::Run(float** inputs, float** outputs, int32_t frames)
{
    Work& w = *m_pWork;
    m_meterReads.Release(0, w.meter, 1.0f);
    float meter = w.meter;

    RunFrame<Adding>(inputs, outputs, frames, [&w, &meter](FxFrame& f) {
        const float aL = std::fabs(f.cL);
        const float aR = std::fabs(f.cR);
        const float p = aL > aR ? aL : aR;

        // The loudest of this frame and the 64 before it, in four lanes.
        float lanes[4] = {p, p, p, p};
        for (int32_t k = 0; k < kLookahead; k += 4)
            for (int32_t i = 0; i < 4; ++i)
                lanes[i] = w.peaks[k + i] > lanes[i] ? w.peaks[k + i] : lanes[i];
        float m = lanes[0] > lanes[1] ? lanes[0] : lanes[1];
        const float m23 = lanes[2] > lanes[3] ? lanes[2] : lanes[3];
        m = m > m23 ? m : m23;
        const uint32_t n = w.index;
        w.peaks[n & kPeakMask] = p;
        const float threshold = FxLoad(w.threshold);
        m = m > threshold ? m : threshold;

        // Falls at once, rises with the release.
        const float target = 1.0f / m;
        float g = (w.gain - target) * FxLoad(w.release) + target;
        g = AntiDenormal(g < target ? g : target);
        w.gain = g;

        // Smoothing window over the gains of this frame and the 64 before.
        const uint32_t slot = n & kGainMask;
        w.gains[slot] = g;
        w.gains[slot + kGainRing] = g;
        const float* history = &w.gains[(n - kLookahead) & kGainMask];
        float acc[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        for (int32_t k = 0; k < kLookahead; k += 4)
            for (int32_t i = 0; i < 4; ++i)
                acc[i] += kWindowWeights.w[k + i] * history[k + i];
        const float smoothed = ((acc[0] + acc[1]) + (acc[2] + acc[3])) + kWindowWeights.w[kLookahead] * g;
        meter = smoothed < meter ? smoothed : meter;

        // The audio of 64 frames ago, under the gain that was ready for it.
        float(&delayed)[2] = w.delay[n & kPeakMask];
        const float yL = delayed[0] * smoothed;
        const float yR = delayed[1] * smoothed;
        delayed[0] = f.cL;
        delayed[1] = f.cR;
        const float ceiling = FxLoad(w.ceiling);
        f.wL = FxClamp(yL, -1.0f, 1.0f) * ceiling;
        f.wR = FxClamp(yR, -1.0f, 1.0f) * ceiling;
        w.index = n + 1;
    });

    FxStore(w.meter, meter);
}

// ---- parameters --------------------------------------------------------------

float CFx201Dsp::ReleaseCoefficient() const
{
    // The gain closes 90 % of its distance to the target in the release time.
    return FxNinetyPercentPole(SampleRate(), m_fReleaseMs);
}

float CFx201Dsp::SetOwnParameter(int32_t index, float x, float real, int32_t sampleOffset)
{
    switch (index)
    {
    case kThreshold:
        PushEvent(sampleOffset, &m_pWork->threshold, DecibelsToGain(real));
        break;
    case kCeiling:
        PushEvent(sampleOffset, &m_pWork->ceiling, DecibelsToGain(real) * kBelowOne);
        break;
    default:
        m_fReleaseMs = real;
        PushEvent(sampleOffset, &m_pWork->release, ReleaseCoefficient());
        break;
    }
    return x;
}

// ---- rate and life cycle -----------------------------------------------------

void CFx201Dsp::SetSampleRate(float rate)
{
    CZ7163FxDsp::SetSampleRate(rate);
    FxStore(m_pWork->release, ReleaseCoefficient());
}

void CFx201Dsp::Reset()
{
    CZ7163FxDsp::Reset();
    Work& w = *m_pWork;
    for (float& v : w.peaks)
        v = 0.0f;
    for (float& v : w.gains)
        v = 0.0f;
    for (auto& frame : w.delay)
        frame[0] = frame[1] = 0.0f;
    // The gain rises from 0 with the release after a reset.
    w.gain = 0.0f;
}

}  // namespace trov::z7163

BREVILON_REGISTER_FX_DSP(trov::z7163::CFx201Dsp, "ml1 ")
