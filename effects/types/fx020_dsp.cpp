/*
 * Runs a stereo modulated delay: each frame advances one LFO phase, reads each channel's wave (the
 * second offset by phaseOffset) and shapes it. Each channel writes its input plus damped feedback
 * of its previous tap into an interleaved line, then reads back at base delay plus shaped wave
 * times depth. Parameters are stored normalized in m_stored, while delay, depth, damping and LFO
 * rate keep real values in members. The Update methods turn those values into targets pushed into
 * Work, and they do nothing while m_layout is unset. SetSampleRate and SetTempo recompute whatever
 * depends on them.
 */
#include "effects/types/fx020_dsp.h"

#include <cstring>

#include "effects/fx_math.h"
#include "effects/fx_registry.h"
#include "effects/param_value.h"

namespace trov::z7163 {

namespace {

// Own parameter indices; kEnd is one past the last.
enum
{
    kDelayTime = 32,
    kFirstLfo = 33,  // the eight LFO parameters, 33..40
    kDepth = 41,
    kFeedback = 42,
    kHighDamp = 43,
    kEnd = 44,
};

enum
{
    kLaneDry = 0,  // dry gain of the bipolar law
};

constexpr int32_t kRateSlot = 0;  // Kinetra slot 0 adds to the free LFO rate

const FxOwnParamRow kRows[] = {
    {"Delay Time", "ms", 0.0f, 140.0f, 0.0f},
    ModLfoRow(kModLfoWaveform, 0.0f),
    ModLfoRow(kModLfoShape, -50.0f),
    ModLfoRow(kModLfoPhase, 180.0f),
    ModLfoRow(kModLfoFreq, 25.0f),
    ModLfoRow(kModLfoSync, 0.0f),
    ModLfoRow(kModLfoTempo, 19.0f),
    ModLfoRow(kModLfoNote, 6.0f),
    ModLfoRow(kModLfoTimes, 1.0f),
    {"Depth", "", 0.0f, 100.0f, 50.0f},
    {"Feedback", "", -100.0f, 100.0f, -50.0f},
    {"High Damp", "Hz", 20.0f, 20001.0f, 20001.0f},
};
constexpr FxOwnParamTable kTable(kRows);
// Twelve rows for indices 32..43, in the order of the enum above.
static_assert(sizeof(kRows) / sizeof(kRows[0]) == kEnd - kFxNumCommonParameters);

constexpr float kDefaultDryWet = 0.25f;  // -50 on the bipolar scale
// Feedback and the line's upper limit stay just inside the unit range.
constexpr float kFeedbackScale = 0.999969482421875f;
constexpr float kClampHigh = 0.99999994f;
// The longest delay the line holds with its interpolation partner; the
// base delay and the depth each keep to their share of it, which covers
// 50 ms and 10 ms at the highest sample rate.
constexpr float kMaxDelay = static_cast<float>(CFx020Dsp::kLineFrames - 2);
constexpr float kMaxBaseDelay = 0.8f * kMaxDelay;
constexpr float kMaxDepth = 0.2f * kMaxDelay;

// What Reinitialize restores.
CFx020Dsp::Work InitialWork()
{
    // All other fields start at zero: LFO phase and increment, feedback, damping, delays, tap
    // memories and write index.
    CFx020Dsp::Work w{};
    w.clampHigh[0] = kClampHigh;
    w.clampHigh[1] = kClampHigh;
    // Run wraps every line index with this mask.
    w.mask = CFx020Dsp::kLineFrames - 1;
    return w;
}

float Limit(float x, float hi)
{
    return x < hi ? x : hi;
}

}  // namespace

CFx020Dsp::CFx020Dsp(FxDspState* state, int32_t capacity) : CZ7163FxDsp(state, capacity)
{
    // The work area is bound only when a state exists; every method that needs it checks m_layout
    // first.
    if (GetState())
        m_layout = WorkArea<Layout>();
    LoadDefaults();
}

bool CFx020Dsp::IsIntWord(size_t word)
{
    // Offsets are counted in 4-byte words. The function reports which words of Work hold integers
    // rather than floats: the two triangle words, increment through phase, mask and writeIndex.
    // The range check relies on increment preceding phase in FxModLfoWords.
    constexpr size_t kTriangle = offsetof(Work, lfo) / 4 + offsetof(FxModLfoWords, triangle) / 4;
    constexpr size_t kIncrement = offsetof(Work, lfo) / 4 + offsetof(FxModLfoWords, increment) / 4;
    constexpr size_t kPhase = offsetof(Work, lfo) / 4 + offsetof(FxModLfoWords, phase) / 4;
    constexpr size_t kMask = offsetof(Work, mask) / 4;
    constexpr size_t kWriteIndex = offsetof(Work, writeIndex) / 4;
    static_assert(kWriteIndex == kMask + 1);
    return word == kTriangle || word == kTriangle + 1 || (word >= kIncrement && word <= kPhase) || word == kMask ||
           word == kWriteIndex;
}

void CFx020Dsp::LoadDefaults()
{
    // m_stored is indexed from 0 for parameter 32.
    for (int32_t i = 0; i < kNumOwn; ++i)
        m_stored[i] = kTable.Default(kFxNumCommonParameters + i);
    m_rate = ModLfoDefaults(kTable, kFirstLfo);
    // The depth default of 50 becomes 0.5. Delay time and high damp keep real table units, which
    // the Update methods convert.
    m_depth = kTable.Row(kDepth)->def / 100.0f;
    m_delayTime = kTable.Row(kDelayTime)->def;
    m_highDamp = kTable.Row(kHighDamp)->def;
}

// ---- processing ------------------------------------------------------------

template <bool Adding>
void CFx020Dsp::Run(float** inputs, float** outputs, int32_t frames)
{
    // Without a work area the block is skipped and the outputs are left untouched.
    if (!m_layout)
        return;
    Work& w = m_layout->work;
    float* line = m_layout->line;
    RunFrame<Adding>(inputs, outputs, frames, [this, &w, line](FxFrame& f) {
        // One LFO phase advances per frame; the second channel reads it plus phaseOffset, so the
        // channels differ by a fixed phase.
        const uint32_t phase = w.lfo.phase + static_cast<uint32_t>(FxLoad(w.lfo.increment));
        w.lfo.phase = phase;
        const uint32_t phases[2] = {phase, phase + static_cast<uint32_t>(FxLoad(w.lfo.phaseOffset))};
        const uint32_t wi = w.writeIndex;
        const uint32_t mask = w.mask;
        const float in[2] = {f.cL, f.cR};
        for (int32_t ch = 0; ch < 2; ++ch)
        {
            const float wave = ModLfoWave(w.lfo, ch, phases[ch]);
            const float shape = FxLoad(w.lfo.shape[ch]);
            // Shape blends the wave toward its square: shape 0 leaves the wave as is and shape 1
            // gives wave * wave. Example: wave 0.5 with shape 0.5 gives (0.25 + 0.5) * 0.5 =
            // 0.375.
            const float y = (shape * wave + 1.0f - shape) * wave;
            const float delay = y * FxLoad(w.depth[ch]) + FxLoad(w.baseDelay[ch]);

            // Feedback of the previous tap through the damping low-pass.
            const float tap = w.tapOut[ch];
            // One-pole low-pass on the previous tap: a coefficient of 0 passes the tap unchanged,
            // and nearer 1 the state moves more slowly.
            w.dampState[ch] = AntiDenormal(tap + (w.dampState[ch] - tap) * FxLoad(w.dampCoef[ch]));
            // Rounded before the limit, so that the line never holds +1.
            float v = AntiDenormal(in[ch] + FxLoad(w.feedback[ch]) * w.dampState[ch]);
            // Clamped to [-1, clampHigh]; a NaN fails the first comparison and is stored as
            // clampHigh.
            v = v < w.clampHigh[ch] ? (v > -1.0f ? v : -1.0f) : w.clampHigh[ch];
            // The line is interleaved, so the slot is the frame index times 2 plus the channel.
            line[(wi & mask) * 2 + ch] = v;

            // Read after the write: a delay of 0 returns the sample just written.
            const auto n = static_cast<uint32_t>(delay);
            const float frac = delay - static_cast<float>(n);
            // writeIndex counts down, so older frames sit at higher indices: a is n frames old, b
            // one frame older, blended by frac.
            const uint32_t i = wi + n;
            const float a = line[(i & mask) * 2 + ch];
            const float b = line[((i + 1) & mask) * 2 + ch];
            w.tapOut[ch] = a + (b - a) * frac;
        }
        // The dry lane advances once per frame, after both channels.
        f.dry = AdvanceLane(kLaneDry, FxLaneRule::Offset);
        f.wL = w.tapOut[0];
        f.wR = w.tapOut[1];
        // Decrements modulo 2^32; the mask keeps the index inside the line.
        w.writeIndex = wi - 1;
    });
}

void CFx020Dsp::Process(float** inputs, float** outputs, int32_t frames)
{
    Run<true>(inputs, outputs, frames);
}

void CFx020Dsp::ProcessReplacing(float** inputs, float** outputs, int32_t frames)
{
    Run<false>(inputs, outputs, frames);
}

// ---- parameters --------------------------------------------------------------

float CFx020Dsp::SetParameter(int32_t index, float value, int32_t sampleOffset)
{
    // Common parameters and indices past kEnd go to the base class.
    if (index < kFxNumCommonParameters || index >= kEnd)
    {
        const float result = CZ7163FxDsp::SetParameter(index, value, sampleOffset);
        // Indices 16..18 belong to Kinetra slot 0, which feeds the LFO rate, so the rate is
        // recomputed after the base has taken them.
        if (index >= 16 + 4 * kRateSlot && index <= 18 + 4 * kRateSlot)
            UpdateLfoRate(sampleOffset);
        return result;
    }
    // Without a work area the value is returned as given and is not stored.
    if (!m_layout)
        return value;
    const float x = SanitizeParameter(value);
    // The sanitized normalized value is stored and returned; v is its real value from the table.
    m_stored[index - kFxNumCommonParameters] = x;
    const float v = kTable.Real(index, x);
    Work& w = m_layout->work;
    switch (index)
    {
    case kDelayTime:
        m_delayTime = v;
        UpdateDelayTime(sampleOffset);
        return x;
    case kDepth:
        m_depth = v / 100.0f;
        UpdateDepth(sampleOffset);
        return x;
    case kFeedback:
        // Feedback goes straight to both channels' targets: -50 gives -0.5 * 0.99997, about
        // -0.499985.
        PushEvent(sampleOffset, &w.feedback[0], v / 100.0f * kFeedbackScale);
        PushEvent(sampleOffset, &w.feedback[1], v / 100.0f * kFeedbackScale);
        return x;
    case kHighDamp:
        m_highDamp = v;
        UpdateHighDamp(sampleOffset);
        return x;
    default:
    {
        bool rateChanged = false;
        // The shared mod-LFO code handles the eight LFO parameters and reports whether the rate
        // inputs changed.
        const float result = SetModLfoParameter(*this, w.lfo, m_rate, index - kFirstLfo, x, sampleOffset, rateChanged);
        if (rateChanged)
            UpdateLfoRate(sampleOffset);
        return result;
    }
    }
}

float CFx020Dsp::GetParameter(int32_t index)
{
    if (index < kFxNumCommonParameters)
        return CZ7163FxDsp::GetParameter(index);
    // Indices past kEnd read as 0.
    return index < kEnd ? m_stored[index - kFxNumCommonParameters] : 0.0f;
}

float CFx020Dsp::GetDefaultParameter(int32_t index)
{
    // Parameter 1, the dry/wet, defaults to 0.25 here instead of the base default.
    if (index == 1)
        return kDefaultDryWet;
    if (index < kFxNumCommonParameters)
        return CZ7163FxDsp::GetDefaultParameter(index);
    return kTable.Default(index);
}

void CFx020Dsp::GetParameterLabel(int32_t index, char* text)
{
    // Slot 0 drives the LFO rate, so its amount is labelled in Hz.
    if (index == 17 + 4 * kRateSlot)
        CopyText(text, "Hz");
    else if (index < kFxNumCommonParameters)
        CZ7163FxDsp::GetParameterLabel(index, text);
    else
        CopyText(text, kTable.Unit(index));
}

void CFx020Dsp::GetParameterName(int32_t index, char* text)
{
    // Slot 0's source is named after the LFO rate it moves.
    if (index == 18 + 4 * kRateSlot)
        CopyText(text, "Kinetra:LFO Freq");
    else if (index < kFxNumCommonParameters)
        CZ7163FxDsp::GetParameterName(index, text);
    else
        CopyText(text, kTable.Name(index));
}

void CFx020Dsp::GetParameterDisplay(int32_t index, char* text, float value)
{
    // A null buffer is ignored.
    if (!text)
        return;
    const float x = SanitizeParameter(value);
    const float v = kTable.Real(index, x);
    switch (index)
    {
    case 1:
        FormatBalance(x, text);
        return;
    case 17 + 4 * kRateSlot:
        // Slot 0's amount is shown as a signed frequency: the normalized value is mapped to
        // -115..115 and passed through SignedLfoFrequencyCurve.
        FormatSigned1Wide(SignedLfoFrequencyCurve(Denormalize(x, -115.0f, 115.0f)), text);
        return;
    case kDelayTime:
        FormatAutoDecimals(DelayTimeCurve(v), text);
        return;
    case kDepth:
        FormatUnsigned1Wide(v, text);
        return;
    case kFeedback:
        FormatSigned1Wide(v, text);
        return;
    case kHighDamp:
        FormatFrequencyThru(v, text);
        return;
    default:
        break;
    }
    // Any remaining LFO row uses the shared mod-LFO formatter; anything else shows an empty
    // string.
    if (index < kFxNumCommonParameters)
        CZ7163FxDsp::GetParameterDisplay(index, text, value);
    else if (index >= kFirstLfo && index < kFirstLfo + kNumModLfoParams)
        FormatModLfoParameter(index - kFirstLfo, x, text);
    else
        CopyText(text, "");
}

// ---- derived values ------------------------------------------------------------

void CFx020Dsp::UpdateDryWet(int32_t sampleOffset)
{
    const FxDspCommon& cm = Common();
    const FxBipolarGains g =
        BipolarDryWet(FxLoad(cm.dryWet), FxLoad(cm.dryWetAmount), FxLoad(cm.dryWetModulation));
    // The wet gain is also the mix target, so that a new sample rate glides
    // to the same gain.
    QueueSmoother(kFxLaneMix, g.wet, sampleOffset);
    // The dry gain glides on its own lane with the Offset rule, and Run advances that lane once
    // per frame.
    QueueLane(kLaneDry, g.dry, sampleOffset, FxLaneRule::Offset);
}

void CFx020Dsp::UpdateDelayTime(int32_t sampleOffset)
{
    if (!m_layout)
        return;
    // Multiplies the milliseconds from DelayTimeCurve by samples per millisecond and caps the
    // result at 80% of the line. Example: 5 ms at 48 kHz gives 240 samples.
    const float samples = Limit(DelayTimeCurve(m_delayTime) * SampleRate() * 0.001f, kMaxBaseDelay);
    Work& w = m_layout->work;
    PushEvent(sampleOffset, &w.baseDelay[0], samples);
    PushEvent(sampleOffset, &w.baseDelay[1], samples);
}

// Turns ModDepthCurve's result into samples: a curve value of 1 at 48 kHz gives 480 samples,
// capped at 20% of the line.
void CFx020Dsp::UpdateDepth(int32_t sampleOffset)
{
    if (!m_layout)
        return;
    // Up to 10 ms.
    const float samples = Limit(ModDepthCurve(m_depth) * 0.01f * SampleRate(), kMaxDepth);
    Work& w = m_layout->work;
    PushEvent(sampleOffset, &w.depth[0], samples);
    PushEvent(sampleOffset, &w.depth[1], samples);
}

void CFx020Dsp::UpdateHighDamp(int32_t sampleOffset)
{
    if (!m_layout)
        return;
    // Both channels share one coefficient, derived from the damping frequency and the current
    // rate.
    const float c = DampCoefficient(m_highDamp, SampleRate());
    Work& w = m_layout->work;
    PushEvent(sampleOffset, &w.dampCoef[0], c);
    PushEvent(sampleOffset, &w.dampCoef[1], c);
}

void CFx020Dsp::UpdateLfoRate(int32_t sampleOffset)
{
    if (!m_layout)
        return;
    // Combines the LFO settings, the host tempo and slot 0's amount and modulation into one rate,
    // pushed as an integer phase increment.
    const float hz = LfoRateHz(m_rate, HostTempo(), KinetraAmount(kRateSlot), KinetraModulation(kRateSlot));
    PushEventInt(sampleOffset, &m_layout->work.lfo.increment, LfoIncrement(hz, SampleRate()));
}

// ---- tempo, rate and life cycle ------------------------------------------------------

void CFx020Dsp::SetTempo(float bpm, int32_t sampleOffset)
{
    CZ7163FxDsp::SetTempo(bpm, sampleOffset);
    // The host tempo is an input to the rate, so the rate is recomputed at the same offset.
    UpdateLfoRate(sampleOffset);
}

void CFx020Dsp::SetSampleRate(float rate)
{
    // The base runs first so that SampleRate() returns the new rate; every sample-count and
    // coefficient target is then pushed at offset 0.
    CZ7163FxDsp::SetSampleRate(rate);
    UpdateDelayTime(0);
    UpdateLfoRate(0);
    UpdateDepth(0);
    UpdateHighDamp(0);
    // The dry lane's increment depends on the smoothing coefficient, which
    // the rate has just changed.
    UpdateDryWet(0);
}

void CFx020Dsp::Reset()
{
    CZ7163FxDsp::Reset();
    if (!m_layout)
        return;
    Work& w = m_layout->work;
    // Clears the line and both channels' feedback memories and restarts the LFO; writeIndex and
    // the pushed targets are left as they are.
    std::memset(m_layout->line, 0, sizeof(m_layout->line));
    for (int32_t ch = 0; ch < 2; ++ch)
    {
        w.tapOut[ch] = 0.0f;
        w.dampState[ch] = 0.0f;
    }
    w.lfo.phase = 0;
}

void CFx020Dsp::Reinitialize()
{
    // Dry/wet is requeued first. Work is then restored to InitialWork, which zeroes every field
    // except the clamp limits and mask, and Reset clears the line.
    UpdateDryWet(0);
    if (m_layout)
        m_layout->work = InitialWork();
    Reset();
}

void CFx020Dsp::BindState(FxDspState* state)
{
    // m_layout is rebound only for a non-null state; the stored parameters and cached values then
    // return to their defaults.
    CZ7163FxDsp::BindState(state);
    if (state)
        m_layout = WorkArea<Layout>();
    LoadDefaults();
}

}  // namespace trov::z7163

BREVILON_REGISTER_FX_DSP(trov::z7163::CFx020Dsp, "fl1 ")
