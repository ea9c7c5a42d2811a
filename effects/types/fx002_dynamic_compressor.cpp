/*
 * Compresses a stereo signal with look-ahead: each frame is trimmed and passed through two
 * shelves, written into a ring and read back `delay` frames later, while a peak-hold detector on
 * the unequalised input drives an attack-smoothed envelope and a feedback gain computer. Parameter
 * changes become sample-timed events on the Work block, which Run reads back with FxLoad; the
 * output level instead travels on smoother lane 0, with slot 0's move added. SetSampleRate
 * rebuilds every rate-dependent value, and Reset clears the signal state.
 */
#include "effects/types/fx002_dynamic_compressor.h"

#include <cmath>

#include "effects/dsp/fx_math.h"
#include "effects/dsp/fx_registry.h"
#include "values/param_value.h"

namespace trov::z7163 {

namespace {

using enum CFx002Dsp::OwnParameter;

// Rows follow the own parameters kLink to kOutputLevel in order from index 32; the output level's
// default of 35 out of 100 matches kDefaultOutputLevel.
const FxParamRow kRows[] = {
    {"Envelope L/R Link", "", 0.0f, 1.0f, 0.0f, nullptr},
    {"Sensitivity", "", 1.0f, 100.0f, 50.0f, &CZ7163FxDsp::FormatUnsigned1Wide},
    {"Attack", "ms", 0.1f, 500.0f, 2.1f, &CZ7163FxDsp::FormatAutoDecimals},
    {"Pre EQ Trim", "dB", -24.0f, 0.0f, 0.0f, &CZ7163FxDsp::FormatSigned2},
    {"Pre EQ Low Gain", "dB", -15.0f, 15.0f, 0.0f, &CZ7163FxDsp::FormatSigned2},
    {"Pre EQ High Gain", "dB", -15.0f, 15.0f, 0.0f, &CZ7163FxDsp::FormatSigned2},
    {"Output Level", "", 0.0f, 100.0f, 35.0f, &CZ7163FxDsp::FormatUnsigned1Wide},
};
constexpr FxParamTable kTable(kRows);
// Kinetra slot 0 moves the output level by up to 100 (the whole range).
const FxSlotRow kSlots[kFxNumSlots] = {{-100.0f, 100.0f, "", "Kinetra:Output Level"}, {}, {}, {}};

constexpr float kLowShelfHz = 500.0f;
constexpr float kHighShelfHz = 1500.0f;
constexpr float kDefaultOutputLevel = 0.35f;
constexpr float kDefaultAttackMs = 2.1f;
// The look-ahead is 28 frames at 48 kHz, scaled with the rate.
constexpr float kDelayAt48k = 28.0f;
// Peak decay per sample at 48 kHz: 1 - 2^-12.
constexpr double kDecayAt48k = 0.999755859375;
// Ring positions wrap with this mask, which needs kRingFrames to be a power of two: 256 gives 255.
constexpr uint32_t kRingMask = CFx002Dsp::kRingFrames - 1;

// The working memory after Reinitialize: meters at "no reduction" and the
// 48 kHz look-ahead; the rest follows from the rate and the parameters.
}  // namespace

CFx002Dsp::Work CFx002Dsp::InitialWork()
{
    CFx002Dsp::Work w{};
    w.meter[0] = w.meter[1] = 1.0f;
    w.delay = static_cast<int32_t>(kDelayAt48k);
    return w;
}

CFx002Dsp::CFx002Dsp(FxDspState* state, int32_t capacity)
    : CFxRunDsp(state, capacity, kTable, kSlots)
{
    Attach();
}

void CFx002Dsp::LoadDefaults()
{
    m_fOutputLevel = kDefaultOutputLevel;
    m_fLowGain = m_fHighGain = 1.0f;
    m_fAttackMs = kDefaultAttackMs;
    // Without a bound state there is no rate to read, so the prewarps are built for 48 kHz until
    // SetSampleRate rebuilds them.
    const float rate = GetState() ? SampleRate() : 48000.0f;
    m_fLowPrewarp = LowShelfPrewarp(kLowShelfHz, rate);
    m_fHighPrewarp = HighShelfPrewarp(kHighShelfHz, rate);
}

bool CFx002Dsp::IsIntegerWord(size_t word)
{
    // Turns a word index into a byte offset so it can be compared with the offsets of the two
    // integer fields; with 4-byte floats, word 3 is byte 12.
    const size_t byte = word * sizeof(float);
    return byte == offsetof(Work, counter) || byte == offsetof(Work, delay);
}

// ---- processing ------------------------------------------------------------

template <bool Adding>
void CFx002Dsp::Run(float** inputs, float** outputs, int32_t frames)
{
    Work& w = *m_pWork;
    // A meter that has been read restarts from 1.0 here; the local copies collect this block's
    // minimum and are stored back only after the block.
    for (int32_t ch = 0; ch < 2; ++ch)
        m_meterReads.Release(ch, w.meter[ch], 1.0f);
    float meter[2] = {w.meter[0], w.meter[1]};

    RunFrame<Adding>(inputs, outputs, frames, [this, &w, &meter](FxFrame& f) {
        const float in[2] = {f.cL, f.cR};

        // Pre-equaliser: the low shelf, then the high shelf fed with the low
        // shelf's output of the previous sample.
        const float trim = FxLoad(w.trim);
        // Loaded once per frame, so an event queued at a sample offset takes effect on exactly
        // that frame.
        const float lb0 = FxLoad(w.lowShelf[0]), lb1 = FxLoad(w.lowShelf[1]), la1 = FxLoad(w.lowShelf[2]);
        const float hb0 = FxLoad(w.highShelf[0]), hb1 = FxLoad(w.highShelf[1]), ha1 = FxLoad(w.highShelf[2]);
        float eq[2];
        for (int32_t ch = 0; ch < 2; ++ch)
        {
            const float t = in[ch] * trim;
            const float low = AntiDenormal(lb0 * t + lb1 * w.trimmed1[ch] + la1 * w.low1[ch]);
            const float high = AntiDenormal(hb0 * w.low1[ch] + hb1 * w.low2[ch] + ha1 * w.high1[ch]);
            // The histories move only after both shelves are computed; this is what makes the high
            // shelf read the low shelf's previous output.
            w.trimmed1[ch] = t;
            w.low2[ch] = w.low1[ch];
            w.low1[ch] = low;
            w.high1[ch] = high;
            eq[ch] = high;
        }

        // Look-ahead: the equalised frame goes in, the one from `delay` frames
        // ago comes out.
        const uint32_t pos = w.counter & kRingMask;
        w.ring[pos][0] = eq[0];
        w.ring[pos][1] = eq[1];
        // The ring is written before it is read, so a delay of 0 returns this frame itself; with
        // delay 28 and counter 100, position 72 is read. The unsigned subtraction wraps, so the
        // first frames after a reset read the zeroed ring.
        const uint32_t back = (w.counter - static_cast<uint32_t>(FxLoad(w.delay))) & kRingMask;
        const float x[2] = {w.ring[back][0], w.ring[back][1]};

        // Detector on the clamped input, before the equaliser.
        const float e[2] = {std::fabs(in[0] * FxLoad(w.weights[0]) + in[1] * FxLoad(w.weights[3])),
                            std::fabs(in[1] * FxLoad(w.weights[1]) + in[0] * FxLoad(w.weights[2]))};
        // Unlinked, each channel's detector sees only its own input; linked, both see |0.5 L + 0.5
        // R|.
        const float decay = FxLoad(w.decay);
        const float attack = FxLoad(w.attack);
        const float s = FxLoad(w.floor);
        const float makeup = FxLoad(w.makeup);
        const float level = AdvanceLane(0, FxLaneRule::Offset);
        float out[2];
        for (int32_t ch = 0; ch < 2; ++ch)
        {
            const float held = w.peak[ch] * decay;
            // Both recursions decay towards zero in silence: rounded.
            w.peak[ch] = AntiDenormal(e[ch] > held ? e[ch] : held);
            w.env[ch] = AntiDenormal(w.env[ch] + (w.peak[ch] - w.env[ch]) * attack);
            // Feedback gain computer: settles at s / (s + v - s v).
            w.gain[ch] = s + (1.0f - s) * (1.0f - w.env[ch]) * w.gain[ch];
            // With s = 0.06 (sensitivity 50) and an envelope held at 0.5, the gain settles at 0.06
            // / 0.53 ≈ 0.113, and the meter records the lowest such value.
            meter[ch] = w.gain[ch] < meter[ch] ? w.gain[ch] : meter[ch];
            // The delayed signal, not the current one, takes the gain, so a transient reaches the
            // output after the gain has already begun to fall.
            out[ch] = FxClamp(x[ch] * w.gain[ch] * makeup * level, -1.0f, 1.0f);
        }
        f.wL = out[0];
        f.wR = out[1];
        // Advanced after the read, so the next frame writes the slot that follows.
        ++w.counter;
    });

    FxStore(w.meter[0], meter[0]);
    FxStore(w.meter[1], meter[1]);
}

// ---- coefficients ------------------------------------------------------------

void CFx002Dsp::UpdateAttack(int32_t sampleOffset)
{
    // After the attack time the envelope has covered 90 % of a step.
    PushEvent(sampleOffset, &m_pWork->attack, 1.0f - FxNinetyPercentPole(SampleRate(), m_fAttackMs));
}

void CFx002Dsp::UpdateShelf(bool high, int32_t sampleOffset)
{
    BiquadCoefficients c;
    // The last argument selects the shelf type: 1 for the high shelf, 0 for the low.
    ShelfCoefficients(high ? m_fHighGain : m_fLowGain, high ? m_fHighPrewarp : m_fLowPrewarp, high ? 1 : 0, c);
    // Padded with a zero so that PushEvent4 fills the whole four-word group, spare word included.
    const float words[4] = {c.b0, c.b1, c.a1, 0.0f};
    PushEvent4(sampleOffset, high ? m_pWork->highShelf : m_pWork->lowShelf, words);
}

void CFx002Dsp::UpdateOutputLevel(int32_t sampleOffset)
{
    // The slot's move is added on the same 0..1 scale and the sum is clamped, so modulation never
    // drives the level negative or above full.
    const float target = FxClamp(m_fOutputLevel + SlotPercentMove(0), 0.0f, 1.0f);
    QueueLane(0, target, sampleOffset, FxLaneRule::Offset);
}

// ---- parameters --------------------------------------------------------------

void CFx002Dsp::UpdateSlotTarget(int32_t, int32_t sampleOffset)
{
    UpdateOutputLevel(sampleOffset);
}

float CFx002Dsp::SetOwnParameter(int32_t index, float x, float real, int32_t sampleOffset)
{
    Work& w = *m_pWork;
    switch (index)
    {
    case kLink:
    {
        const bool linked = IsOn(x);
        // Linked, each channel's own and other input weigh 0.5; unlinked, only its own input
        // counts, at 1.
        const float own = linked ? 0.5f : 1.0f;
        const float other = linked ? 0.5f : 0.0f;
        const float weights[4] = {own, own, other, other};
        PushEvent4(sampleOffset, w.weights, weights);
        return linked ? 1.0f : 0.0f;
    }
    case kSensitivity:
    {
        // Continuous: 0.2 at 60, 0.5 at 90, 1.0 at 100.
        const float k = real < 60.0f   ? (2.0f * real + 80.0f) * 0.001f
                        : real < 90.0f ? (real - 40.0f) * 0.01f
                                       : (5.0f * real - 400.0f) * 0.01f;
        // At sensitivity 50: floor 0.06, k = 0.1, make-up 6.4; at 100: floor 0.01, k = 1.0,
        // make-up 64.
        PushEvent(sampleOffset, &w.floor, (110.0f - real) * 0.001f);
        PushEvent(sampleOffset, &w.makeup, 64.0f * k);
        break;
    }
    case kAttack:
        m_fAttackMs = real;
        UpdateAttack(sampleOffset);
        break;
    case kTrim:
        PushEvent(sampleOffset, &w.trim, DecibelsToGain(real));
        break;
    case kLowGain:
        m_fLowGain = DecibelsToGain(real);
        UpdateShelf(false, sampleOffset);
        break;
    case kHighGain:
        m_fHighGain = DecibelsToGain(real);
        UpdateShelf(true, sampleOffset);
        break;
    case kOutputLevel:
        // Converts the displayed 0..100 to the 0..1 that UpdateOutputLevel clamps against.
        m_fOutputLevel = real * 0.01f;
        UpdateOutputLevel(sampleOffset);
        break;
    default:
        break;
    }
    return x;
}

void CFx002Dsp::GetParameterDisplay(int32_t index, char* text, float value)
{
    if (index == kLink)
        CopyText(text, IsOn(SanitizeParameter(value)) ? "L R" : "L+R");
    else if (index == kKinetraAmount)
        CZ7163FxDsp::GetParameterDisplay(index, text, value);  // a signed percentage
    else
        CZ7163FxTableDsp::GetParameterDisplay(index, text, value);
}

// ---- rate and life cycle -----------------------------------------------------

void CFx002Dsp::SetSampleRate(float rate)
{
    CZ7163FxDsp::SetSampleRate(rate);
    const float fs = SampleRate();
    m_fLowPrewarp = LowShelfPrewarp(kLowShelfHz, fs);
    m_fHighPrewarp = HighShelfPrewarp(kHighShelfHz, fs);
    // Every coefficient that depends on the rate is queued again at offset 0, so none keeps a
    // value built for the old rate.
    UpdateShelf(false, 0);
    UpdateShelf(true, 0);
    UpdateOutputLevel(0);
    UpdateAttack(0);
    // The look-ahead keeps its length in time: 28 frames at 48 kHz, 56 at 96 kHz, 25 at 44.1 kHz
    // (truncated); it is capped at 255 so that it stays inside the ring.
    int32_t delay = static_cast<int32_t>(fs * kDelayAt48k / 48000.0f);
    delay = delay < static_cast<int32_t>(kRingMask) ? delay : static_cast<int32_t>(kRingMask);
    PushEventInt(0, &m_pWork->delay, delay);
    // The per-sample decay is raised to 48000 / fs, so the decay per second stays the same: at 96
    // kHz it is the square root of the 48 kHz factor.
    PushEvent(0, &m_pWork->decay, static_cast<float>(std::pow(kDecayAt48k, 48000.0 / fs)));
}

void CFx002Dsp::Reset()
{
    CZ7163FxDsp::Reset();
    Work& w = *m_pWork;
    // Without clearing the ring, the first frames after a reset would replay audio from before it.
    for (auto& frame : w.ring)
        frame[0] = frame[1] = 0.0f;
    for (int32_t ch = 0; ch < 2; ++ch)
    {
        w.trimmed1[ch] = w.low1[ch] = w.low2[ch] = w.high1[ch] = 0.0f;
        w.peak[ch] = w.env[ch] = 0.0f;
        // The gains rise from 0 after a reset.
        w.gain[ch] = 0.0f;
    }
}

}  // namespace trov::z7163

// Registers this class under its four-character tag, trailing space included.
BREVILON_REGISTER_FX_DSP(trov::z7163::CFx002Dsp, "dc1 ")
