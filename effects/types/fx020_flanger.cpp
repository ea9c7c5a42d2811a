/*
 * Runs a stereo flanger. Attach points m_layout at the state's work area. Run then writes each
 * input plus damped feedback into an interleaved circular line and reads it back at an LFO-swept,
 * linearly interpolated delay. SetOwnParameter keeps control values in members, and the Update
 * methods turn them into per-channel sample counts and coefficients pushed as events into Work.
 * Every method that touches Work returns early while m_layout is null. Base delay and depth are
 * derived from the sample rate, so SetSampleRate must rerun the Update methods.
 */
#include "effects/types/fx020_flanger.h"

#include <cstring>

#include "effects/dsp/fx_math.h"
#include "effects/dsp/fx_registry.h"
#include "values/param_value.h"

namespace trov::z7163 {

namespace {

using enum CFx020Dsp::OwnParameter;

enum
{
    kLaneDry = 0,  // dry gain of the bipolar law
};

// Shows the delay after DelayTimeCurve, the same curve UpdateDelayTime converts to samples, so the
// readout is the delay heard rather than the 0..140 control position.
void FormatDelayTime(float real, char* text)
{
    CZ7163FxDsp::FormatAutoDecimals(DelayTimeCurve(real), text);
}

// Rows follow OwnParameter from kDelayTime on: delay time, the eight LFO rows, then Depth,
// Feedback and High Damp. The static_assert below checks only their count, not their order.
const FxParamRow kRows[] = {
    {"Delay Time", "ms", 0.0f, 140.0f, 0.0f, &FormatDelayTime},
    ModLfoRow(kModLfoWaveform, 0.0f),
    ModLfoRow(kModLfoShape, -50.0f),
    ModLfoRow(kModLfoPhase, 180.0f),
    ModLfoRow(kModLfoFreq, 25.0f),
    ModLfoRow(kModLfoSync, 0.0f),
    ModLfoRow(kModLfoTempo, 19.0f),
    ModLfoRow(kModLfoNote, 6.0f),
    ModLfoRow(kModLfoTimes, 1.0f),
    {"Depth", "", 0.0f, 100.0f, 50.0f, &CZ7163FxDsp::FormatUnsigned1Wide},
    {"Feedback", "", -100.0f, 100.0f, -50.0f, &CZ7163FxDsp::FormatSigned1Wide},
    {"High Damp", "Hz", 20.0f, 20001.0f, 20001.0f, &CZ7163FxDsp::FormatFrequencyThru},
};
constexpr FxParamTable kTable(kRows);
static_assert(sizeof(kRows) / sizeof(kRows[0]) == kEnd - kFxNumCommonParameters);

const FxSlotRow kSlots[kFxNumSlots] = {LfoRateSlot("Kinetra:LFO Freq"), {}, {}, {}};
constexpr FxCommonRow kCommon[] = {
    {1, nullptr, nullptr, 0.25f},  // dry/wet -50 on the bipolar scale
};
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
    // Value-initialized, so delays, depth, feedback, coefficients, states and the write index
    // start at zero; only the clamp limits and the mask need setting.
    CFx020Dsp::Work w{};
    w.clampHigh[0] = kClampHigh;
    w.clampHigh[1] = kClampHigh;
    // kLineFrames is a power of two, so masking with 32767 wraps any index into the line,
    // including one that has counted down past zero.
    w.mask = CFx020Dsp::kLineFrames - 1;
    return w;
}

float Limit(float x, float hi)
{
    return x < hi ? x : hi;
}

}  // namespace

CFx020Dsp::CFx020Dsp(FxDspState* state, int32_t capacity)
    : CFxRunDsp(state, capacity, kTable, kSlots, kCommon, kFirstLfo, kLaneDry, &FormatSigned1Wide)
{
    Attach(GetState());
}

void CFx020Dsp::Attach(FxDspState* state)
{
    if (state)
    {
        m_layout = WorkArea<Layout>();
        SetLfoWords(&m_layout->work.lfo);
    }
    LoadDefaults();
}

// Word indices count 4-byte words from the start of Work, hence each offsetof divided by 4. The
// result is true for the LFO's two triangle words, its words from increment through phase, the
// mask and the write index.
bool CFx020Dsp::IsIntWord(size_t word)
{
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
    LoadSweepDefaults();
    // Depth is kept on the 0..1 scale that SetOwnParameter stores, so the default of 50 becomes
    // 0.5.
    m_depth = kTable.RealDefault(kDepth) / 100.0f;
    m_delayTime = kTable.RealDefault(kDelayTime);
    m_highDamp = kTable.RealDefault(kHighDamp);
}

// ---- processing ------------------------------------------------------------

template <bool Adding>
void CFx020Dsp::Run(float** inputs, float** outputs, int32_t frames)
{
    if (!m_layout)
        return;
    Work& w = m_layout->work;
    float* line = m_layout->line;
    RunFrame<Adding>(inputs, outputs, frames, [this, &w, line](FxFrame& f) {
        // The phase is a 32-bit accumulator; unsigned overflow wraps it once per LFO cycle.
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
            // Equals shape * wave² + (1 - shape) * wave. For wave 0.5 and shape 0.5: (0.25 + 0.5)
            // * 0.5 = 0.375, below the plain wave.
            const float y = (shape * wave + 1.0f - shape) * wave;
            const float delay = y * FxLoad(w.depth[ch]) + FxLoad(w.baseDelay[ch]);

            // Feedback of the previous tap through the damping low-pass.
            RunDampLowPass(w.tapOut[ch], FxLoad(w.dampCoef[ch]), w.dampState[ch]);
            // Rounded before the limit, so that the line never holds +1.
            float v = AntiDenormal(in[ch] + FxLoad(w.feedback[ch]) * w.dampState[ch]);
            v = v < w.clampHigh[ch] ? (v > -1.0f ? v : -1.0f) : w.clampHigh[ch];
            line[(wi & mask) * 2 + ch] = v;

            // Read after the write: a delay of 0 returns the sample just written.
            const auto n = static_cast<uint32_t>(delay);
            const float frac = delay - static_cast<float>(n);
            // The write index counts down, so wi + n is the frame written n samples ago. A delay
            // of 3.25 gives n = 3 and frac = 0.25, a quarter of the way from the sample three
            // frames back toward the one four back.
            const uint32_t i = wi + n;
            const float a = line[(i & mask) * 2 + ch];
            const float b = line[((i + 1) & mask) * 2 + ch];
            w.tapOut[ch] = a + (b - a) * frac;
        }
        f.dry = AdvanceLane(kLaneDry, FxLaneRule::Offset);
        f.wL = w.tapOut[0];
        f.wR = w.tapOut[1];
        w.writeIndex = wi - 1;
    });
}

// ---- parameters --------------------------------------------------------------

float CFx020Dsp::SetOwnParameter(int32_t index, float x, float v, int32_t sampleOffset)
{
    // x is returned unchanged for every parameter; any index other than delay, depth and feedback
    // is taken as High Damp.
    if (!m_layout)
        return x;
    Work& w = m_layout->work;
    switch (index)
    {
    case kDelayTime:
        m_delayTime = v;
        UpdateDelayTime(sampleOffset);
        break;
    case kDepth:
        m_depth = v / 100.0f;
        UpdateDepth(sampleOffset);
        break;
    case kFeedback:
        PushEventPair(sampleOffset, w.feedback, v / 100.0f * kFeedbackScale);
        break;
    default:
        m_highDamp = v;
        UpdateHighDamp(sampleOffset);
        break;
    }
    return x;
}

// ---- derived values ------------------------------------------------------------

void CFx020Dsp::UpdateDelayTime(int32_t sampleOffset)
{
    if (!m_layout)
        return;
    // The curve value is in ms, as its display shows. For example, 10 ms at 48000 Hz gives 480
    // samples, then the result is capped at kMaxBaseDelay.
    const float samples = Limit(DelayTimeCurve(m_delayTime) * SampleRate() * 0.001f, kMaxBaseDelay);
    Work& w = m_layout->work;
    PushEventPair(sampleOffset, w.baseDelay, samples);
}

void CFx020Dsp::UpdateDepth(int32_t sampleOffset)
{
    if (!m_layout)
        return;
    // Up to 10 ms.
    const float samples = Limit(ModDepthCurve(m_depth) * 0.01f * SampleRate(), kMaxDepth);
    Work& w = m_layout->work;
    PushEventPair(sampleOffset, w.depth, samples);
}

void CFx020Dsp::UpdateHighDamp(int32_t sampleOffset)
{
    if (m_layout)
        PushDampCoefficients(sampleOffset, m_layout->work.dampCoef, m_highDamp);
}

// ---- rate and life cycle ------------------------------------------------------

void CFx020Dsp::SetSampleRate(float rate)
{
    // Base delay, depth and damping all depend on the rate, so each is recomputed once the base
    // holds the new rate.
    CFxSweepDsp::SetSampleRate(rate);
    UpdateDelayTime(0);
    UpdateDepth(0);
    UpdateHighDamp(0);
}

void CFx020Dsp::Reset()
{
    // Clears only the audio history: line, fed-back tap, damping state and LFO phase. Pushed
    // parameter values and the write index are kept.
    CZ7163FxDsp::Reset();
    if (!m_layout)
        return;
    Work& w = m_layout->work;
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
    // The dry gain is requeued first. Work then returns to InitialWork, which zeroes every pushed
    // value, and Reset clears the line.
    UpdateDryWet(0);
    if (m_layout)
        m_layout->work = InitialWork();
    Reset();
}

void CFx020Dsp::BindState(FxDspState* state)
{
    // The base rebinds first, so that WorkArea, which takes no state argument, returns the new
    // state's area inside Attach.
    CZ7163FxDsp::BindState(state);
    Attach(state);
}

}  // namespace trov::z7163

BREVILON_REGISTER_FX_DSP(trov::z7163::CFx020Dsp, "fl1 ")
