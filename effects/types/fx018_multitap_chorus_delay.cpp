/*
 * Runs the multi-tap chorus/delay: each frame writes the clamped mono half-sum of the input, plus
 * the fed-back output of tap 1, into a 131072-sample ring. It then reads four taps at LFO-swept
 * fractional delays and pans them into the wet pair. Parameter calls pass the raw controls through
 * the three curves, keep the results in the m_f members, and push per-sample targets (gains, base
 * delays, depths, increments) into MultiTapWork, which Run reads with FxLoad. Because those
 * targets are counted in samples, SetSampleRate has to redo increments, feedback, dry/wet and
 * delays.
 */
#include "effects/types/fx018_multitap_chorus_delay.h"

#include <cmath>
#include <cstring>

#include "effects/dsp/fx_registry.h"
#include "effects/types/family/delay_family.h"
#include "values/param_value.h"

namespace trov::z7163 {

namespace {

using enum CFx018Dsp::OwnParameter;
using enum CFx018Dsp::TapParameter;

// Second smoother bank; lane 1 holds the dry gain.
constexpr int32_t kLaneFeedback = 0;
// Slot whose Kinetra settings QueueFeedback combines with the feedback target.
constexpr int32_t kSlotFeedback = 0;

constexpr auto kDepthText = &CZ7163FxDsp::FormatUnsigned2;
constexpr auto kLevelText = &CZ7163FxDsp::FormatUnsigned2;

// The rate, the delay times and the pans are shown by GetOwnDisplay.
const FxParamRow kRows[] = {
    {"LFO Freq", "Hz", 0.0f, 62.0f, 41.0f, nullptr},
    {"Tap1(000) Delay Time", "ms", 0.0f, 126.0f, 99.0f, nullptr},
    {"Tap1(000) Depth", "", 0.0f, 30.0f, 5.0f, kDepthText},
    {"Tap1(000) Level", "", 0.0f, 30.0f, 10.0f, kLevelText},
    {"Tap1(000) Pan", "", -6.0f, 6.0f, -6.0f, nullptr},
    {"Tap2(180) Delay Time", "ms", 0.0f, 126.0f, 79.0f, nullptr},
    {"Tap2(180) Depth", "", 0.0f, 30.0f, 5.0f, kDepthText},
    {"Tap2(180) Level", "", 0.0f, 30.0f, 10.0f, kLevelText},
    {"Tap2(180) Pan", "", -6.0f, 6.0f, 6.0f, nullptr},
    {"Tap3(090) Delay Time", "ms", 0.0f, 126.0f, 19.0f, nullptr},
    {"Tap3(090) Depth", "", 0.0f, 30.0f, 15.0f, kDepthText},
    {"Tap3(090) Level", "", 0.0f, 30.0f, 30.0f, kLevelText},
    {"Tap3(090) Pan", "", -6.0f, 6.0f, -3.0f, nullptr},
    {"Tap4(270) Delay Time", "ms", 0.0f, 126.0f, 19.0f, nullptr},
    {"Tap4(270) Depth", "", 0.0f, 30.0f, 15.0f, kDepthText},
    {"Tap4(270) Level", "", 0.0f, 30.0f, 30.0f, kLevelText},
    {"Tap4(270) Pan", "", -6.0f, 6.0f, 3.0f, nullptr},
    {"Tap1(000) Feedback", "", -100.0f, 100.0f, 20.0f, &CZ7163FxDsp::FormatSigned1Wide},
};
// The rows must follow the index order: LFO Freq, then delay, depth, level and pan of each tap,
// then feedback.
static_assert(sizeof(kRows) / sizeof(kRows[0]) == kEndOwn - kFxNumCommonParameters);
constexpr FxParamTable kTable(kRows);
// Only slot 0 is bound; the other three slots stay empty.
const FxSlotRow kSlots[kFxNumSlots] = {CFxDelayDspBase::PercentSlot("Kinetra:Tap1 Feedback"), {}, {}, {}};

}  // namespace

// Three linear pieces: 0..39 climbs in 0.02 Hz steps from 0.02, 40..51 in 0.1 Hz steps from 0.9,
// and 52..62 in 1 Hz steps from 3. Example: 41 gives 0.9 + 0.1 = 1 Hz, and 62 gives 13 Hz.
float CFx018Dsp::MultiTapRateCurve(float v)
{
    if (v < 40.0f)
        return 0.02f + 0.02f * v;
    if (v < 52.0f)
        return 0.9f + 0.1f * (v - 40.0f);
    return 3.0f + (v - 52.0f);
}

// Milliseconds in 1 ms steps up to 49, then 5 ms steps from 50, then 10 ms steps from 300.
// Example: 60 gives 50 + 5 * 11 = 105 ms, and 126 gives 570 ms.
float CFx018Dsp::MultiTapDelayCurve(float v)
{
    if (v < 49.0f)
        return v + 1.0f;
    if (v < 99.0f)
        return 50.0f + 5.0f * (v - 49.0f);
    return 300.0f + 10.0f * (v - 99.0f);
}

// Maps the depth to cents along three slopes, then divides by 7 to get samples. Example: 15 gives
// d = 0.5, so 480 + 2400 * 0.1 = 720 cents, about 102.9 samples; 30 gives 3360 cents, which is 480
// samples.
float CFx018Dsp::MultiTapDepthCurve(float v)
{
    const float d = v / 30.0f;
    float cents;
    if (static_cast<double>(d) < 0.4)
        cents = 1200.0f * d;
    else if (static_cast<double>(d) < 0.8)
        cents = 480.0f + 2400.0f * (d - 0.4f);
    else
        cents = 1440.0f + 9600.0f * (d - 0.8f);
    return cents * 0.14285715f;
}

CFx018Dsp::CFx018Dsp(FxDspState* state, int32_t capacity)
    : CFxRunDsp(state, capacity, kTable, kSlots)
{
    Attach();
}

// Applies the same conversions as SetOwnParameter to the table defaults but writes only the m_f
// members, not MultiTapWork. For example, tap 1's default pan of -6 becomes -1 (full left) and
// feedback 20 becomes 0.2.
void CFx018Dsp::LoadDefaults()
{
    LoadOwnDefaults();
    FxStore(m_fLfoHz, MultiTapRateCurve(RealDefault(kLfoFreq)));
    FxStore(m_fFeedback, RealDefault(kFeedback) * 0.01f);
    for (int32_t tap = 0; tap < kNumTaps; ++tap)
    {
        const int32_t first = kFirstTap + 4 * tap;
        FxStore(m_fDelayMs[tap], MultiTapDelayCurve(RealDefault(first + kTapDelay)));
        FxStore(m_fLevel[tap], RealDefault(first + kTapLevel) / 30.0f);
        FxStore(m_fPan[tap], RealDefault(first + kTapPan) / 6.0f);
    }
}

// ---- processing ------------------------------------------------------------

template <bool Adding>
void CFx018Dsp::Run(float** inputs, float** outputs, int32_t frames)
{
    MultiTapWork& w = *m_pWork;
    // Each tap's mask is narrowed to the line length once per block, so a read index can never
    // leave the line.
    uint32_t masks[kNumTaps];
    for (int32_t k = 0; k < kNumTaps; ++k)
        masks[k] = w.mask[k] & kLineMask;

    RunFrame<Adding>(inputs, outputs, frames, [this, &w, &masks](FxFrame& f) {
        const float fb = AdvanceLane(kLaneFeedback, kRule);
        f.dry = AdvanceLane(kLaneDry, kRule);

        const uint32_t at = w.writeIndex;
        // The write comes first, and tap 1's output from the previous frame is the feedback.
        // Clamping to ±1 keeps the recirculating loop bounded even at feedback ±1.
        w.line[at & kLineMask] = ClampTo(AntiDenormal(fb * w.tap1Out + 0.5f * (f.cL + f.cR)), -1.0f, 1.0f);

        float wetL = 0.0f;
        float wetR = 0.0f;
        for (int32_t k = 0; k < kNumTaps; ++k)
        {
            // The increment is added with unsigned wrap, so the phase completes one cycle every
            // 2^32 steps.
            const uint32_t phase = w.phase[k] + static_cast<uint32_t>(FxLoad(w.increment[k]));
            w.phase[k] = phase;
            // A triangle from 0 to 1 and back over one LFO cycle.
            const float tri = std::fabs(static_cast<float>(static_cast<int32_t>(phase)) * 0x1p-31f);
            // Read as signed, phase 0 gives 0 and phase 2^31 gives 1, so the delay sweeps from
            // baseDelay to baseDelay + depth and back.
            const float delay = tri * FxLoad(w.depth[k]) + FxLoad(w.baseDelay[k]);
            const auto n = static_cast<uint32_t>(delay);
            const float frac = delay - static_cast<float>(n);
            // The line is written at ascending indices, so subtracting reads older samples: a is n
            // frames back, b is one frame older, and frac blends them. Once a delay is set,
            // UpdateTapDelay's extra sample keeps n at least 1.
            const float a = w.line[(at - n) & masks[k]];
            const float b = w.line[(at - n - 1u) & masks[k]];
            const float out = a + (b - a) * frac;
            // Only tap 1 is fed back.
            if (k == 0)
                w.tap1Out = out;
            wetL += out * FxLoad(w.gain[2 * k]);
            wetR += out * FxLoad(w.gain[2 * k + 1]);
        }
        f.wL = wetL;
        f.wR = wetR;
        // Advances modulo 2^32; the power-of-two line length keeps the masked index continuous
        // across the wrap.
        w.writeIndex = at + 1u;
    });
}

// ---- parameters ----------------------------------------------------------------

float CFx018Dsp::SetOwnParameter(int32_t index, float x, float v, int32_t sampleOffset)
{
    if (index == kLfoFreq)
    {
        FxStore(m_fLfoHz, MultiTapRateCurve(v));
        UpdateIncrements();
    }
    else if (index == kFeedback)
    {
        FxStore(m_fFeedback, v * 0.01f);
        UpdateFeedback(sampleOffset);
    }
    else
    {
        // Taps are four indices apart: index 46 gives tap (46 - 33) / 4 = 3 and field 13 % 4 = 1,
        // which is the depth of the fourth tap.
        const int32_t tap = (index - kFirstTap) / 4;
        switch ((index - kFirstTap) % 4)
        {
        case kTapDelay:
            FxStore(m_fDelayMs[tap], MultiTapDelayCurve(v));
            UpdateTapDelay(tap, sampleOffset);
            break;
        case kTapDepth:
            // Depth goes straight into the work as samples; no member keeps it.
            PushEvent(sampleOffset, &m_pWork->depth[tap], MultiTapDepthCurve(v));
            break;
        case kTapLevel:
            FxStore(m_fLevel[tap], v / 30.0f);
            UpdateTapGains(tap, sampleOffset);
            break;
        // Remainder 3 is the pan.
        default:
            FxStore(m_fPan[tap], v / 6.0f);
            UpdateTapGains(tap, sampleOffset);
            break;
        }
    }
    // Returns the normalized value it was given.
    return x;
}

void CFx018Dsp::GetOwnDisplay(int32_t index, float, float v, char* text)
{
    // Indices that are neither the rate nor a delay time are formatted as a pan.
    if (index == kLfoFreq)
        FormatUnsigned3(MultiTapRateCurve(v), text);
    else if ((index - kFirstTap) % 4 == kTapDelay)
        FormatUnsigned2Wide(MultiTapDelayCurve(v), text);
    else
        FormatPan(v, text);
}

// ---- what the parameters feed ----------------------------------------------------

void CFx018Dsp::UpdateSlotTarget(int32_t, int32_t sampleOffset)
{
    // The only bound slot drives the feedback, so any slot change requeues it.
    UpdateFeedback(sampleOffset);
}

void CFx018Dsp::UpdateFeedback(int32_t sampleOffset)
{
    QueueFeedback(kLaneFeedback, FxLoad(m_fFeedback), kSlotFeedback, sampleOffset);
}

void CFx018Dsp::UpdateTapGains(int32_t tap, int32_t sampleOffset)
{
    const float level = FxLoad(m_fLevel[tap]);
    const float pan = FxLoad(m_fPan[tap]);
    // Linear pan around 0.375 * level: pan -1 gives left 0.75 * level and right 0. Level 1 with
    // pan 0.5 gives 0.1875 left and 0.5625 right.
    PushEvent(sampleOffset, &m_pWork->gain[2 * tap], (1.0f - pan) * 0.75f * level * 0.5f);
    PushEvent(sampleOffset, &m_pWork->gain[2 * tap + 1], (1.0f + pan) * 0.75f * level * 0.5f);
}

// Converts milliseconds to samples plus one. Example: 300 ms at 48 kHz gives 14400 + 1 = 14401
// samples.
void CFx018Dsp::UpdateTapDelay(int32_t tap, int32_t sampleOffset)
{
    // Divided rather than multiplied by 0.001f, so that whole milliseconds at
    // the usual rates give whole samples.
    const float samples = SampleRate() * FxLoad(m_fDelayMs[tap]) / 1000.0f + 1.0f;
    // Above 192 kHz the longest times would wrap around the line.
    PushEvent(sampleOffset, &m_pWork->baseDelay[tap], samples < kMaxBaseDelay ? samples : kMaxBaseDelay);
}

void CFx018Dsp::UpdateIncrements()
{
    // Computes hz / rate * 2^32 phase steps per sample. Example: 1 Hz at 48 kHz gives 89478.
    const float step = 2.0f * FxLoad(m_fLfoHz) / SampleRate() * 2147483648.0f;
    const auto increment = static_cast<int32_t>(step);
    // Every tap gets the same increment, so taps that start from the same phase stay in phase.
    for (int32_t k = 0; k < kNumTaps; ++k)
        FxStore(m_pWork->increment[k], increment);
}

void CFx018Dsp::SetSampleRate(float rate)
{
    // The base runs first so that SampleRate() already returns the new rate for the recalculations
    // below.
    CFxDelayDspBase::SetSampleRate(rate);
    UpdateIncrements();
    UpdateFeedback(0);
    // The dry gain glides with the new coefficient too; its old increment
    // would settle on the wrong gain.
    UpdateDryWet(0);
    // Delays are held in samples, so each one is rescaled.
    for (int32_t tap = 0; tap < kNumTaps; ++tap)
        UpdateTapDelay(tap, 0);
}

// ---- life cycle ----------------------------------------------------------------

void CFx018Dsp::Reset()
{
    CFxDelayDspBase::Reset();
    MultiTapWork& w = *m_pWork;
    // Clears the line, the LFO phases and the feedback memory. writeIndex is left as it is; on a
    // zeroed line its value does not matter.
    std::memset(w.line, 0, sizeof(w.line));
    for (uint32_t& phase : w.phase)
        phase = 0;
    w.tap1Out = 0.0f;
}

// Lets every tap address the whole line.
void CFx018Dsp::OpenMasks()
{
    for (uint32_t& mask : m_pWork->mask)
        mask = kLineMask;
}

}  // namespace trov::z7163

BREVILON_REGISTER_FX_DSP(trov::z7163::CFx018Dsp, "mtd1")
