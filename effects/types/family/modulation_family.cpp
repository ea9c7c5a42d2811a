/*
 * Implements the modulation types' LFO rate law, the phase-step and phase-offset conversions, the
 * bipolar dry/wet law, the depth curve and the damping coefficient, plus CFxSweepDsp. The sweep
 * keeps its rate settings in m_rate and pushes LFO words as events only once SetLfoWords has given
 * it words; before that, parameter changes are only stored. An LFO rate parameter, the rate slot,
 * a tempo change and a sample-rate change each end in UpdateLfoRate. UpdateLfoRate recomputes Hz
 * from m_rate and pushes the phase increment.
 */
#include "effects/types/family/modulation_family.h"

#include <cmath>

#include "effects/dsp/fx_math.h"
#include "values/param_value.h"

namespace trov::z7163 {

namespace {

constexpr float kMinFreeRate = 0.02f;
constexpr float kMaxFreeRate = 20.0f;
constexpr float kThruHz = 20000.0f;
constexpr float kTwoPi = 6.2831855f;

}  // namespace

int32_t LfoIncrement(float hz, float rate)
{
    // A rate that is not positive, or a NaN or infinite frequency, gives no movement.
    if (!(rate > 0.0f) || !std::isfinite(hz))
        return 0;
    // 2^31 per half the sample rate: a whole turn of 2^32 per cycle.
    const float step = 2147483648.0f / (0.5f * rate) * hz;
    // Beyond half the sample rate a step has no meaning; keep it in range.
    constexpr float kLimit = 2147483520.0f;  // the largest float below 2^31
    // Example: 1 Hz at 48000 gives 2^31 / 24000 ≈ 89478 per sample, about 2^32 over a second. The
    // limit keeps the float-to-int conversion in range.
    const float limited = step > kLimit ? kLimit : (step < -kLimit ? -kLimit : step);
    return static_cast<int32_t>(limited);
}

float LfoRateHz(const FxLfoRate& rate, float hostTempo, float slotAmount, float slotModulation)
{
    // The rate fields are written by parameter changes from the GUI thread
    // and read here on the processing thread (tempo changes).
    if (FxLoad(rate.tempoSync))
    {
        const float own = FxLoad(rate.bpm);
        const float bpm = own < 20.0f ? hostTempo : own;
        // Tempo-synced rates bypass both the slot offset and the 0.02..20 Hz limit.
        return TempoToFrequency(bpm, FxLoad(rate.note), static_cast<float>(FxLoad(rate.times)));
    }
    const float offset = SignedLfoFrequencyCurve(slotModulation * slotAmount);
    const float hz = offset + LfoFrequencyCurve(FxLoad(rate.lfoFreq));
    // The test is negated so that a NaN sum also falls to the minimum.
    if (!(hz > kMinFreeRate))
        return kMinFreeRate;
    return hz < kMaxFreeRate ? hz : kMaxFreeRate;
}

int32_t ModLfoPhaseOffset(float degrees)
{
    const float halfCycles = -degrees / 180.0f * 2147483648.0f;
    // 2^31 itself (-180 degrees) is the same offset as -2^31.
    const auto wide = static_cast<int64_t>(halfCycles);
    // Example: 90 degrees gives -2^30; -180 gives 2^31, which the 64-bit cast holds and the
    // unsigned narrowing wraps to -2^31.
    return static_cast<int32_t>(static_cast<uint32_t>(wide));
}

void FormatLfoRateAmount(float amount, void (*format)(float, char*), char* text)
{
    // The normalised amount is mapped back to -115..115 before the signed curve, which gives the
    // offset at full modulation.
    format(SignedLfoFrequencyCurve(Denormalize(amount, -kLfoRateSlotRange, kLfoRateSlotRange)), text);
}

void FormatLfoFreq(float real, char* text)
{
    CZ7163FxDsp::FormatUnsigned3(LfoFrequencyCurve(real), text);
}

void FormatLfoRateParameter(int32_t k, float x, char* text)
{
    switch (k)
    {
    case kModLfoSync:
        CZ7163FxDsp::FormatOnOff(x, text);
        break;
    case kModLfoNote:
        CZ7163FxDsp::FormatNoteLength(x, text);
        break;
    case kModLfoTimes:
        FormatTimesStep(x, text);
        break;
    default:  // the free rate and the tempo have row formatters
        if (text)
            text[0] = '\0';
        break;
    }
}

FxLfoRate LfoRateDefaults(const FxParamTable& table, int32_t freq)
{
    // Maps an LFO parameter number k to its table index, counted from the LFO Freq row at freq.
    auto real = [&table, freq](int32_t k) { return table.RealDefault(freq + k - kModLfoFreq); };
    FxLfoRate rate;
    // The on/off default counts as on from 0.5 up.
    rate.tempoSync = real(kModLfoSync) >= 0.5f;
    rate.bpm = real(kModLfoTempo);
    rate.note = static_cast<int32_t>(real(kModLfoNote));
    rate.times = static_cast<int32_t>(real(kModLfoTimes));
    rate.lfoFreq = real(kModLfoFreq);
    return rate;
}

float SetLfoRateParameter(FxLfoRate& rate, int32_t k, float x, float v)
{
    switch (k)
    {
    case kModLfoFreq:
        FxStore(rate.lfoFreq, v);
        return x;
    case kModLfoSync:
        FxStore(rate.tempoSync, IsOn(x));
        // The host keeps a snapped 0 or 1 for the switch.
        return IsOn(x) ? 1.0f : 0.0f;
    case kModLfoTempo:
        FxStore(rate.bpm, v);
        return x;
    case kModLfoNote:
        return StoreNoteStep(rate.note, x);
    default:
        // In the sweep only kModLfoTimes reaches this branch, since the other rate parameters have
        // their own cases.
        return StoreTimesStep(rate.times, x);
    }
}

// ---- the LFO sweep ------------------------------------------------------------------

CFxSweepDsp::CFxSweepDsp(FxDspState* state, int32_t capacity, FxParamTable table, const FxSlotRow* slots,
                         FxCommonTable common, int32_t firstLfo, int32_t dryLane, void (*formatSlotRate)(float, char*))
    : CZ7163FxTableDsp(state, capacity, table, slots, common), m_firstLfo(firstLfo), m_dryLane(dryLane),
      m_formatSlotRate(formatSlotRate)
{
    // m_lfo is still null here, so only the stored values and m_rate are set.
    LoadSweepDefaults();
}

void CFxSweepDsp::PushDampCoefficients(int32_t sampleOffset, float* words, float hz)
{
    const float c = DampCoefficient(hz, SampleRate());
    PushEventPair(sampleOffset, words, c);
}

void CFxSweepDsp::LoadSweepDefaults()
{
    LoadOwnDefaults();
    m_rate = LfoRateDefaults(Table(), m_firstLfo + kModLfoFreq);
}

float CFxSweepDsp::SetParameter(int32_t index, float value, int32_t sampleOffset)
{
    const int32_t k = index - m_firstLfo;
    // Only the eight LFO rows are handled here; an index without a row, or a k outside 0..7, goes
    // to the base.
    if (!Table().Row(index) || k < 0 || k >= kNumModLfoParams)
        return CZ7163FxTableDsp::SetParameter(index, value, sampleOffset);
    const float x = SanitizeParameter(value);
    StoreOwn(index, x);
    // Without LFO words the value is kept and returned, but nothing is pushed, and m_rate is not
    // updated either.
    if (!m_lfo)
        return x;
    const float v = Table().Real(index, x);
    switch (k)
    {
    case kModLfoWaveform:
    {
        // On means sine, so the triangle word is 0; both channels get the same wave.
        const int32_t triangle = IsOn(x) ? 0 : 1;
        PushEventInt(sampleOffset, &m_lfo->triangle[0], triangle);
        PushEventInt(sampleOffset, &m_lfo->triangle[1], triangle);
        return IsOn(x) ? 1.0f : 0.0f;
    }
    case kModLfoShape:
        // The shape range -100..100 becomes -1..1 in both channel words.
        PushEventPair(sampleOffset, m_lfo->shape, v / 100.0f);
        return x;
    case kModLfoPhase:
        PushEventInt(sampleOffset, &m_lfo->phaseOffset, ModLfoPhaseOffset(v));
        return x;
    default:
    {
        const float result = SetLfoRateParameter(m_rate, k, x, v);
        UpdateLfoRate(sampleOffset);
        return result;
    }
    }
}

void CFxSweepDsp::UpdateSlotTarget(int32_t slot, int32_t sampleOffset)
{
    if (slot == kSweepRateSlot)
        UpdateLfoRate(sampleOffset);
}

void CFxSweepDsp::GetParameterDisplay(int32_t index, char* text, float value)
{
    // Index 1 is the dry/wet parameter, shown on the bipolar scale.
    constexpr int32_t kDryWet = 1;
    if (!text)
        return;
    if (index == kDryWet)
        FormatBalance(SanitizeParameter(value), text);
    else if (index == FxSlotAmount(kSweepRateSlot))
        FormatLfoRateAmount(SanitizeParameter(value), m_formatSlotRate, text);
    else
        CZ7163FxTableDsp::GetParameterDisplay(index, text, value);
}

void CFxSweepDsp::GetOwnDisplay(int32_t index, float x, float v, char* text)
{
    const int32_t k = index - m_firstLfo;
    if (k == kModLfoWaveform)
        CopyText(text, IsOn(x) ? "Sine" : "Triangle");
    else if (k >= kModLfoFreq && k < kNumModLfoParams)
        FormatLfoRateParameter(k, x, text);
    else
        CZ7163FxTableDsp::GetOwnDisplay(index, x, v, text);
}

void CFxSweepDsp::UpdateLfoRate(int32_t sampleOffset)
{
    if (!m_lfo)
        return;
    // Reached from parameter, slot, tempo and sample-rate changes alike.
    const float hz = LfoRateHz(m_rate, HostTempo(), SlotAmount(kSweepRateSlot), KinetraModulation(kSweepRateSlot));
    PushEventInt(sampleOffset, &m_lfo->increment, LfoIncrement(hz, SampleRate()));
}

void CFxSweepDsp::UpdateDryWet(int32_t sampleOffset)
{
    const FxDspCommon& cm = Common();
    const FxBipolarGains g =
        BipolarDryWet(FxLoad(cm.dryWet), FxLoad(cm.dryWetAmount), FxLoad(cm.dryWetModulation));
    // The wet gain is also the mix target, so that a new sample rate glides
    // to the same gain.
    QueueSmoother(kFxLaneMix, g.wet, sampleOffset);
    QueueLane(m_dryLane, g.dry, sampleOffset, FxLaneRule::Offset);
}

void CFxSweepDsp::SetSampleRate(float rate)
{
    CZ7163FxDsp::SetSampleRate(rate);
    UpdateLfoRate(0);
    // The dry lane's increment depends on the smoothing coefficient, which
    // the rate has just changed.
    UpdateDryWet(0);
}

void CFxSweepDsp::SetTempo(float bpm, int32_t sampleOffset)
{
    CZ7163FxDsp::SetTempo(bpm, sampleOffset);
    UpdateLfoRate(sampleOffset);
}

float ModDepthCurve(float a)
{
    // Three linear pieces meet at 0.4 (1/7) and 0.8 (3/7) and reach 1 at 1; for example, 0.6 gives
    // 0.714 * 0.6 - 0.143 ≈ 0.286.
    if (a < 0.4f)
        return 0.35714287f * a;
    if (a < 0.8f)
        return 0.71428573f * a - 0.14285715f;
    return 2.857143f * a - 1.8571428f;
}

FxBipolarGains BipolarDryWet(float dryWet, float amount, float modulation)
{
    float d = (2.0f * dryWet - 1.0f) + (2.0f * amount - 1.0f) * modulation;
    d = d > 1.0f ? 1.0f : (d >= -1.0f ? d : -1.0f);  // NaN goes to -1 here; dryWet is never NaN
    const float a = d < 0.0f ? -d : d;
    // Both laws meet at |d| = 0.5, where wet and dry are 0.75; d = 1 gives wet 1 and dry 0, and d
    // = -1 gives wet -1 and dry 0.
    const float wet = a < 0.5f ? 1.5f * a : 0.5f * a + 0.5f;
    const float dry = a < 0.5f ? 1.0f - 0.5f * a : 1.5f - 1.5f * a;
    return {d < 0.0f ? -wet : wet, dry};
}

float DampCoefficient(float hz, float rate)
{
    // A coefficient of 0 makes s = x, a pass-through; a rate that is not positive also gives 0.
    if (hz > kThruHz || !(rate > 0.0f))
        return 0.0f;
    return static_cast<float>(std::exp(static_cast<double>(-kTwoPi * hz / rate)));
}

}  // namespace trov::z7163
