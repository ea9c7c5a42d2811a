/*
 * Processes each stereo frame in three stages: a trim with a first-order low shelf and high shelf,
 * then an exciter that adds a blended second difference of the EQ output over a short fractional
 * delay, then an enhancer that adds each channel's delayed opposite channel scaled by a negated
 * depth. The parameter setters turn user values into targets on the control side. Blend, emphatic
 * delay and depth are queued on smoother lanes. Trim, shelf coefficients and enhancer delays are
 * pushed as sample-timed events into the Work area, and Run only reads them. Both delay lines are
 * power-of-two rings indexed by a write index that counts down, so adding n to it reaches the
 * frame written n samples ago.
 */
#include "effects/types/fx011_exciter_enhancer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "effects/dsp/fx_math.h"
#include "effects/dsp/fx_registry.h"
#include "values/param_value.h"

namespace trov::z7163 {

namespace {

// Second smoother bank lanes.
enum
{
    kLaneDepth = 0,     // negated
    kLaneEmphatic = 1,  // delay in samples
    kLaneBlend = 2,
};

// Kinetra slots: 0 blend, 1 emphatic point, 2 depth.
const FxSlotRow kSlots[kFxNumSlots] = {
    {-100.0f, 100.0f, "", "Kinetra:Exciter Blend"},
    {-70.0f, 70.0f, "", "Kinetra:Emphatic Point"},
    {-100.0f, 100.0f, "", "Kinetra:Enhancer Depth"},
    {},
};

const FxParamRow kRows[] = {
    {"Exciter Blend", "", -100.0f, 100.0f, 50.0f, &CZ7163FxDsp::FormatSigned1Wide},
    {"Emphatic Point", "", 0.0f, 70.0f, 20.0f, &CZ7163FxDsp::FormatUnsigned2},
    {"Enhancer Delay L", "ms", 0.0f, 140.0f, 82.0f, nullptr},
    {"Enhancer Delay R", "ms", 0.0f, 140.0f, 100.0f, nullptr},
    {"Enhancer Depth", "", 0.0f, 100.0f, 0.0f, &CZ7163FxDsp::FormatUnsigned1Wide},
    {"EQ Trim", "dB", -24.0f, 0.0f, 0.0f, &CZ7163FxDsp::FormatSigned2},
    {"EQ Low Gain", "dB", -15.0f, 15.0f, 0.0f, &CZ7163FxDsp::FormatSigned2},
    {"EQ High Gain", "dB", -15.0f, 15.0f, 0.0f, &CZ7163FxDsp::FormatSigned2},
};
constexpr FxParamTable kTable(kRows);

constexpr float kLowShelfHz = 500.0f;
constexpr float kHighShelfHz = 1500.0f;
// Both frame counts are powers of two (128 and 32768), so ANDing with these masks wraps any ring
// index.
constexpr uint32_t kMaskA = CFx011Dsp::kFramesA - 1;
constexpr uint32_t kMaskB = CFx011Dsp::kFramesB - 1;

}  // namespace

CFx011Dsp::CFx011Dsp(FxDspState* state, int32_t capacity)
    : CFxRunDsp(state, capacity, kTable, kSlots)
{
    // Without a state there is no working memory. LoadDefaults touches only members, so it still
    // runs.
    m_work = GetState() ? WorkArea<Work>() : nullptr;
    LoadDefaults();
}

void CFx011Dsp::LoadDefaults()
{
    LoadOwnDefaults();
    m_blend = kTable.RealDefault(kBlend) / 100.0f;
    m_emphatic = kTable.RealDefault(kEmphatic) / 10.0f;
    m_depth = kTable.RealDefault(kDepth) / 100.0f;
    m_delayMs[0] = DelayTimeCurve(kTable.RealDefault(kDelayL));
    m_delayMs[1] = DelayTimeCurve(kTable.RealDefault(kDelayR));
    m_shelfDb[0] = kTable.RealDefault(kLowGain);
    m_shelfDb[1] = kTable.RealDefault(kHighGain);
    // The prewarp factors need the sample rate. SetSampleRate and BindState fill them in.
    m_shelfK[0] = m_shelfK[1] = 0.0f;
}

// ---- processing ------------------------------------------------------------

template <bool Adding>
void CFx011Dsp::Run(float** inputs, float** outputs, int32_t frames)
{
    Work& w = *m_work;
    RunFrame<Adding>(inputs, outputs, frames, [this, &w](FxFrame& f) {
        // Trim and shelves; the high shelf runs on the low shelf's output of
        // the previous sample.
        const float trim = FxLoad(w.trim);
        // Each shelf row holds b0, b1 and a1 of a first-order section. The fourth word is not read
        // here.
        const float lb0 = FxLoad(w.live[0][0]), lb1 = FxLoad(w.live[0][1]), la1 = FxLoad(w.live[0][2]);
        const float hb0 = FxLoad(w.live[1][0]), hb1 = FxLoad(w.live[1][1]), ha1 = FxLoad(w.live[1][2]);
        const float in[2] = {f.cL, f.cR};
        float e[2];
        for (int32_t ch = 0; ch < 2; ++ch)
        {
            float* m = w.memory[ch];
            const float t = in[ch] * trim;
            // The low shelf uses the current trimmed input t, the previous input m[0] and its own
            // previous output m[1].
            const float u = AntiDenormal(lb0 * t + lb1 * m[0] + la1 * m[1]);
            // The high shelf's input is the low-shelf output one sample late: m[1] and m[2] are
            // the last two low-shelf outputs, and m[3] is its own previous output.
            e[ch] = AntiDenormal(hb0 * m[1] + hb1 * m[2] + ha1 * m[3]);
            m[0] = t;
            // m[2] must take the old m[1] before m[1] receives u, or the high shelf would see the
            // same low-shelf sample twice.
            m[2] = m[1];
            m[1] = u;
            m[3] = e[ch];
        }

        // The depth lane holds a negated value, so the enhancer subtracts the cross-fed signal.
        const float depth = AdvanceLane(kLaneDepth, FxLaneRule::Rounded);
        const float delay = AdvanceLane(kLaneEmphatic, FxLaneRule::Rounded);
        const float blend = AdvanceLane(kLaneBlend, FxLaneRule::Rounded);
        // Splits the delay into whole samples and a fraction. For 2.5 samples, n is 2 and frac is
        // 0.5, so v is the mean of the frames written 2 and 3 samples ago. A negative delay
        // becomes 0.
        auto n = static_cast<uint32_t>(delay > 0.0f ? delay : 0.0f);
        // Capping n at kFramesA - 2 keeps n + 1 below the ring size, so p1 never reaches the slot
        // being written.
        n = n < kFramesA - 2 ? n : kFramesA - 2;
        const float frac = delay - static_cast<float>(n);

        // Exciter: the EQ output and its difference signal, both delayed by
        // the emphatic delay. The difference of this sample is stored before
        // the delayed difference is read, so a delay below one sample reads
        // it too.
        const uint32_t index = w.writeIndex;
        float* now = w.bufferA[index & kMaskA];
        const float* p0 = w.bufferA[(index + n) & kMaskA];
        const float* p1 = w.bufferA[(index + n + 1) & kMaskA];
        now[0] = e[0];
        now[1] = e[1];
        float v[2], d[2], x[2];
        for (int32_t ch = 0; ch < 2; ++ch)
        {
            v[ch] = p0[ch] + frac * (p1[ch] - p0[ch]);
            d[ch] = e[ch] - v[ch];
            now[2 + ch] = d[ch];
        }
        for (int32_t ch = 0; ch < 2; ++ch)
        {
            const float wd = p0[2 + ch] + frac * (p1[2 + ch] - p0[2 + ch]);
            // Subtracts twice the blend times the change of the difference signal from the delayed
            // EQ output. A blend of 0 leaves v alone, and the sign of the blend picks whether the
            // term is added or subtracted.
            x[ch] = v[ch] - 2.0f * blend * (d[ch] - wd);
        }

        // Enhancer: each channel takes the other channel's delayed exciter
        // output, scaled by the negative depth.
        float* out = w.bufferB[index & kMaskB];
        out[0] = x[0];
        out[1] = x[1];
        // These are sample counts pushed by UpdateDelay. A delay of 0 reads the frame stored just
        // above, so each channel then takes the other channel's current exciter output.
        const auto delayL = static_cast<uint32_t>(FxLoad(w.delay[0])) & kMaskB;
        const auto delayR = static_cast<uint32_t>(FxLoad(w.delay[1])) & kMaskB;
        f.wL = x[0] + depth * w.bufferB[(index + delayL) & kMaskB][1];
        f.wR = x[1] + depth * w.bufferB[(index + delayR) & kMaskB][0];
        // Counting down makes index + n address older frames. Unsigned wraparound together with
        // the masks keeps every access inside the rings.
        w.writeIndex = index - 1;
    });
}

// ---- targets and coefficients ------------------------------------------------

void CFx011Dsp::UpdateSlotTarget(int32_t slot, int32_t sampleOffset)
{
    const float amount = SlotAmount(slot);
    const float mod = KinetraModulation(slot);
    switch (slot)
    {
    case 0:
        // The blend target is the set blend moved by amount/100 times the Kinetra modulation, kept
        // in -1..1. For example, blend 0.5 with amount 50 and modulation 1 gives 1.
        QueueLane(kLaneBlend, std::clamp(m_blend + amount / 100.0f * mod, -1.0f, 1.0f), sampleOffset,
                  FxLaneRule::Rounded);
        break;
    case 1:
    {
        // 1 to 8 samples at 48 kHz, the same time at other rates; the line
        // holds the delay and the sample after it.
        const float samples48k = std::clamp(m_emphatic + 1.0f + amount / 10.0f * mod, 1.0f, 8.0f);
        // The emphatic value plus one, plus the slot move, is the delay at 48 kHz. The default 20
        // gives m_emphatic 2, so 3 samples at 48 kHz and 6 at 96 kHz.
        const float samples = samples48k * SampleRate() / 48000.0f;
        QueueLane(kLaneEmphatic, std::clamp(samples, 0.0f, static_cast<float>(kFramesA - 2)), sampleOffset,
                  FxLaneRule::Rounded);
        break;
    }
    default:
        // Depth is kept in 0..1 and queued negated, which Run relies on to subtract.
        QueueLane(kLaneDepth, -std::clamp(m_depth + amount / 100.0f * mod, 0.0f, 1.0f), sampleOffset,
                  FxLaneRule::Rounded);
        break;
    }
}

void CFx011Dsp::UpdateDelay(int32_t channel, int32_t sampleOffset)
{
    // Converts milliseconds to samples, clamped to the largest ring index. For example, 100 ms at
    // 48 kHz is 4800 samples.
    const float samples = m_delayMs[channel] / 1000.0f * SampleRate();
    const auto length = static_cast<int32_t>(std::clamp(samples, 0.0f, static_cast<float>(kMaskB)));
    PushEventInt(sampleOffset, &m_work->delay[channel], length);
}

void CFx011Dsp::UpdateShelf(int32_t shelf, int32_t sampleOffset)
{
    BiquadCoefficients c;
    ShelfCoefficients(DecibelsToGain(m_shelfDb[shelf]), m_shelfK[shelf], shelf, c);
    // The spare word is zeroed so the four-word event writes a whole row.
    const float words[4] = {c.b0, c.b1, c.a1, 0.0f};
    // stored receives the coefficients at once, while live changes only when the event fires at
    // sampleOffset within the block.
    for (int32_t i = 0; i < 4; ++i)
        FxStore(m_work->stored[shelf][i], words[i]);
    PushEvent4(sampleOffset, m_work->live[shelf], words);
}

// ---- parameters --------------------------------------------------------------

float CFx011Dsp::SetOwnParameter(int32_t index, float x, float real, int32_t sampleOffset)
{
    switch (index)
    {
    case kBlend:
        m_blend = real / 100.0f;
        UpdateSlotTarget(0, sampleOffset);
        break;
    case kEmphatic:
        m_emphatic = real / 10.0f;
        UpdateSlotTarget(1, sampleOffset);
        break;
    case kDelayL:
    case kDelayR:
        // kDelayL and kDelayR are consecutive, so index - kDelayL selects channel 0 or 1.
        m_delayMs[index - kDelayL] = DelayTimeCurve(real);
        UpdateDelay(index - kDelayL, sampleOffset);
        break;
    case kDepth:
        m_depth = real / 100.0f;
        UpdateSlotTarget(2, sampleOffset);
        break;
    case kTrim:
        PushEvent(sampleOffset, &m_work->trim, DecibelsToGain(real));
        break;
    default:
        // Only kLowGain and kHighGain reach here, so index - kLowGain is shelf 0 or 1.
        m_shelfDb[index - kLowGain] = real;
        UpdateShelf(index - kLowGain, sampleOffset);
        break;
    }
    // Every value is kept as given; none of these parameters snaps to steps.
    return x;
}

void CFx011Dsp::GetParameterDisplay(int32_t index, char* text, float value)
{
    if (!text)
        return;
    // The delays show the time DelayTimeCurve gives for the real value, which is the same mapping
    // the setter applies.
    if (index == kDelayL || index == kDelayR)
        FormatAutoDecimals(DelayTimeCurve(kTable.Real(index, SanitizeParameter(value))), text);
    else
        CZ7163FxTableDsp::GetParameterDisplay(index, text, value);
}

// ---- life cycle ----------------------------------------------------------------

void CFx011Dsp::SetSampleRate(float rate)
{
    CZ7163FxDsp::SetSampleRate(rate);
    // The prewarp factors must be updated before UpdateShelf, which reads them.
    m_shelfK[0] = LowShelfPrewarp(kLowShelfHz, SampleRate());
    m_shelfK[1] = HighShelfPrewarp(kHighShelfHz, SampleRate());
    for (int32_t i = 0; i < 2; ++i)
    {
        UpdateShelf(i, 0);
        // The delays follow the rate, so they keep their time.
        UpdateDelay(i, 0);
    }
    // The emphatic target scales with the rate, so all three slot targets are queued again.
    for (int32_t slot = 0; slot < 3; ++slot)
        UpdateSlotTarget(slot, 0);
}

void CFx011Dsp::Reset()
{
    CZ7163FxDsp::Reset();
    Work& w = *m_work;
    w.writeIndex = 0;
    // Clears the shelf states and both delay lines so that no old signal is read back.
    std::memset(w.memory, 0, sizeof(w.memory));
    std::memset(w.bufferA, 0, sizeof(w.bufferA));
    std::memset(w.bufferB, 0, sizeof(w.bufferB));
}

void CFx011Dsp::Reinitialize()
{
    CZ7163FxDsp::Reinitialize();
    // The head of the working memory: unity trim, both shelves the identity,
    // no enhancer delay. The lines are cleared by Reset.
    Work& w = *m_work;
    w.trim = 1.0f;
    // The identity row has b0 1 and b1, a1 0. With it the low shelf passes t, and the high shelf
    // passes the previous low-shelf output.
    w.delay[0] = w.delay[1] = 0;
    for (int32_t i = 0; i < 2; ++i)
    {
        const float identity[4] = {1.0f, 0.0f, 0.0f, 0.0f};
        std::memcpy(w.live[i], identity, sizeof(identity));
        std::memcpy(w.stored[i], identity, sizeof(identity));
    }
    Reset();
}

void CFx011Dsp::BindState(FxDspState* state)
{
    if (!state)
        return;
    CZ7163FxTableDsp::BindState(state);
    m_work = WorkArea<Work>();
    LoadDefaults();
    // LoadDefaults has just zeroed the prewarp factors, so they are recomputed for the bound
    // state's rate.
    m_shelfK[0] = LowShelfPrewarp(kLowShelfHz, SampleRate());
    m_shelfK[1] = HighShelfPrewarp(kHighShelfHz, SampleRate());
}

}  // namespace trov::z7163

BREVILON_REGISTER_FX_DSP(trov::z7163::CFx011Dsp, "ex1 ")
