/*
 * Reduces the sample rate and bit depth. Each channel runs through a three-pole pre low-pass. A
 * 32-bit clock phase decides when that output is quantized by a bit mask and held. A three-pole
 * damping filter smooths the held value, and the output level lane scales it. A triangle LFO
 * speeds the clock and opens the pre-filter together. The control-side Update methods turn
 * parameters and Kinetra slot moves into increments, coefficients and masks, which are pushed as
 * sample-timed events into the Work area.
 */
#include "effects/types/fx014_decimator.h"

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
    kLaneLevel = 0,
    kLaneDry = 1,  // dry gain of the shaped law
};

enum
{
    kSlotSampling = 0,
    kSlotLevel = 1,
    kSlotLfoFreq = 2,
    kSlotLfoDepth = 3,
};

constexpr int32_t kMinBits = 4;
// Resolution steps 0..20 map to 4..24 bits.
constexpr int32_t kResolutionSteps = 21;  // 4..24 bits
// The clock's ceiling, and the reference rate of the pre-filter formula.
constexpr float kTopSampling = 48000.0f;
constexpr float kThruHz = 20000.0f;

const FxSlotRow kSlots[kFxNumSlots] = {
    {-48000.0f, 48000.0f, "Hz", "Kinetra:Sampling Freq"},
    {-100.0f, 100.0f, "", "Kinetra:Output Level"},
    {-115.0f, 115.0f, "Hz", "Kinetra:LFO Freq"},
    {0.0f, 100.0f, "", "Kinetra:Depth"},
};

const FxParamRow kRows[] = {
    {"Pre LPF", "", 0.0f, 1.0f, 1.0f, nullptr},
    {"Sample Rate", "kHz", 1000.0f, 48000.0f, 12000.0f, nullptr},
    {"High Damp", "Hz", 20.0f, 20001.0f, 4161.0f, &CZ7163FxDsp::FormatFrequencyThru},
    {"Resolution", "bit", 4.0f, 24.0f, 24.0f, nullptr},
    {"Output Level", "", 0.0f, 100.0f, 100.0f, &CZ7163FxDsp::FormatUnsigned1Wide},
    {"LFO Freq", "Hz", 1.0f, 230.0f, 10.0f, nullptr},
    {"LFO Depth", "", 0.0f, 100.0f, 0.0f, &CZ7163FxDsp::FormatUnsigned1Wide},
};
constexpr FxParamTable kTable(kRows);

// 2^32 / rate, formed as 2^31 / (rate / 2).
float PhaseScale(float rate)
{
    // For example, at 48 kHz one hertz is about 89478.5 phase units per sample.
    return 2147483648.0f / (rate / 2.0f);
}

// The depth curve: 0.4 gives 1/7, 0.8 gives 3/7, 1 gives 1; continuous.
float CurveDepth(float e)
{
    if (e < 0.4f)
        return e * 5.0f / 14.0f;
    if (e < 0.8f)
        return e * 5.0f / 7.0f - 1.0f / 7.0f;
    return e * 20.0f / 7.0f - 13.0f / 7.0f;
}

}  // namespace

uint32_t CFx014Dsp::ResolutionMask(int32_t bits)
{
    // At 24 bits or more, every bit of the 32-bit word is kept.
    if (bits >= 24)
        return 0xFFFFFFFFu;
    bits = bits < kMinBits ? kMinBits : bits;
    // Keeps only the top bits: 8 bits clears the low 24, giving mask 0xFF000000 and 256 steps.
    return ~((1u << (32 - bits)) - 1u);
}

float CFx014Dsp::Quantise(float x, uint32_t mask)
{
    // Scales x to a signed 32-bit fraction with saturation. Clearing low bits of a
    // two's-complement value moves it down, toward minus infinity.
    const float v = x * 2147483648.0f;
    int32_t i;
    if (v >= 2147483648.0f)
        i = INT32_MAX;  // +1.0 stays the largest positive value, never -1
    else if (v >= -2147483648.0f)
        i = static_cast<int32_t>(v);
    else
        i = v < 0.0f ? INT32_MIN : 0;  // NaN gives silence
    const auto bits = static_cast<int32_t>(static_cast<uint32_t>(i) & mask);
    // Returns to the -1..1 range; 0x1p-31 undoes the 2^31 scale.
    return static_cast<float>(bits) * 0x1p-31f;
}

CFx014Dsp::CFx014Dsp(FxDspState* state, int32_t capacity)
    : CFxRunDsp(state, capacity, kTable, kSlots)
{
    m_work = GetState() ? WorkArea<Work>() : nullptr;
    LoadDefaults();
}

void CFx014Dsp::LoadDefaults()
{
    LoadOwnDefaults();
    // Without a state, the phase scale uses the default sample rate.
    m_phaseScale = PhaseScale(GetState() ? SampleRate() : FxDspDefaultWords.sampleRate);
    m_preFilter = IsOn(OwnValue(kPreFilter));
    m_samplingHz = kTable.RealDefault(kSampling);
    m_effectiveHz = m_samplingHz;
    m_level = kTable.RealDefault(kLevel) / 100.0f;
    m_lfoHz = LfoFrequencyCurve(kTable.RealDefault(kLfoFreq));
    m_lfoDepth = kTable.RealDefault(kLfoDepth) / 100.0f;
    m_dampHz = kTable.RealDefault(kDamp);
}

// ---- processing ------------------------------------------------------------

template <bool Adding>
void CFx014Dsp::Run(float** inputs, float** outputs, int32_t frames)
{
    Work& w = *m_work;
    RunFrame<Adding>(inputs, outputs, frames, [this, &w](FxFrame& f) {
        // The LFO: a triangle from 0 to 2^31 times the depth factor.
        const uint32_t lfoPhase = w.lfoPhase + static_cast<uint32_t>(FxLoad(w.lfoInc));
        w.lfoPhase = lfoPhase;
        // The magnitude of the signed phase is a triangle from 0 to 2^31. depthFactor is at most
        // 0.5, which keeps a at or below 2^30.
        const float a = std::fabs(static_cast<float>(static_cast<int32_t>(lfoPhase))) * FxLoad(w.depthFactor);

        // The clock: a full turn of 2^32 is one sample period at the sample
        // rate. A sample is taken when the phase wraps (or does not move, at
        // a full turn per sample).
        float u = a + FxLoad(w.clockInc);
        // With clockLimit at 2^30, as Reinitialize sets it, one step is at most a full turn.
        u = u < w.clockLimit ? u : w.clockLimit;
        const uint32_t oldPhase = w.clockPhase;
        // Increments are kept at a quarter scale so they fit int32, and the phase moves by 4u. For
        // example, 12 kHz at 48 kHz gives clockInc 2^28, so the phase moves 2^30 per sample and
        // wraps every fourth sample.
        const uint32_t newPhase = oldPhase + 4u * static_cast<uint32_t>(static_cast<int32_t>(u));
        w.clockPhase = newPhase;
        // If the phase does not move (an increment of 0, or a step of exactly 2^32), newPhase
        // equals oldPhase, so every sample is taken.
        const bool take = newPhase <= oldPhase;

        // The LFO opens the pre-filter as it speeds the clock up.
        float k = a * 0x1p-31f * 2.0f + FxLoad(w.preCoef);
        // a times 2^-30 reaches 1 at full depth. The sum is capped at 1, where each pole passes
        // its input unchanged.
        k = k < 1.0f ? k : 1.0f;
        const float c = FxLoad(w.dampCoef);
        const auto mask = static_cast<uint32_t>(FxLoad(w.mask));
        const float in[2] = {f.cL, f.cR};
        float post[2];
        for (int32_t ch = 0; ch < 2; ++ch)
        {
            float* s = w.pre[ch];
            s[0] = AntiDenormal(s[0] + (in[ch] - s[0]) * k);
            s[1] = AntiDenormal(s[1] + (s[0] - s[1]) * k);
            s[2] = AntiDenormal(s[2] + (s[1] - s[2]) * k);
            // High Damp runs on the sample held so far.
            float* h = w.damp[ch];
            // The damping filter reads held before this sample's capture, so a new hold reaches it
            // one sample later.
            h[0] = AntiDenormal(h[0] + (w.held[ch] - h[0]) * c);
            h[1] = AntiDenormal(h[1] + (h[0] - h[1]) * c);
            h[2] = AntiDenormal(h[2] + (h[1] - h[2]) * c);
            post[ch] = h[2];
            // Quantizes the pre-filtered sample only when the clock wraps, and holds it until the
            // next wrap.
            if (take)
                w.held[ch] = Quantise(s[2], mask);
        }

        const float level = AdvanceLane(kLaneLevel, FxLaneRule::Offset);
        f.dry = AdvanceLane(kLaneDry, FxLaneRule::Offset);
        f.wL = level * post[0];
        f.wR = level * post[1];
    });
}

// ---- derived values ----------------------------------------------------------

void CFx014Dsp::UpdateClock(int32_t sampleOffset)
{
    const float rate = SampleRate();
    const float moved = m_samplingHz + SlotMove(kSlotSampling);
    // The sampling frequency plus the slot move, kept within 1000..48000 Hz and never above the
    // rate, so the clock never needs more than a turn per sample.
    const float effective = std::min(std::clamp(moved, 1000.0f, kTopSampling), rate);
    m_effectiveHz = effective;
    // Quarter scale, matching the 4u step in Run.
    PushEvent(sampleOffset, &m_work->clockInc, effective * m_phaseScale / 4.0f);
    float coef = 1.0f;
    // For example, 12 kHz effective at 48 kHz gives 1 - 0.75 = 0.25, and at 96 kHz 1 - 0.75^0.5,
    // about 0.134. A 48 kHz effective rate gives 1, which does no filtering.
    if (m_preFilter)
        coef = static_cast<float>(1.0 - std::pow(1.0 - static_cast<double>(effective / kTopSampling),
                                                 static_cast<double>(kTopSampling / rate)));
    PushEvent(sampleOffset, &m_work->preCoef, coef);
}

void CFx014Dsp::UpdateLevel(int32_t sampleOffset)
{
    const float moved = m_level + SlotAmount(kSlotLevel) / 100.0f * KinetraModulation(kSlotLevel);
    const float target = std::clamp(moved, 0.0f, 1.0f);
    QueueLane(kLaneLevel, target, sampleOffset, FxLaneRule::Offset);
}

void CFx014Dsp::UpdateLfo(int32_t sampleOffset)
{
    const float shift = SignedLfoFrequencyCurve(SlotAmount(kSlotLfoFreq)) * KinetraModulation(kSlotLfoFreq);
    // Kept within 0.02..20 Hz. At 48 kHz, 10 Hz gives an increment near 894785.
    const float hz = std::clamp(m_lfoHz + shift, 0.02f, 20.0f);
    const auto inc = static_cast<int32_t>(hz * m_phaseScale);
    PushEventInt(sampleOffset, &m_work->lfoInc, inc);
}

void CFx014Dsp::UpdateDepth(int32_t sampleOffset)
{
    const float moved = m_lfoDepth + SlotAmount(kSlotLfoDepth) / 100.0f * KinetraModulation(kSlotLfoDepth);
    const float e = std::clamp(moved, 0.0f, 1.0f);
    // Halved so that a stays within 2^30 of the 2^31 triangle peak.
    PushEvent(sampleOffset, &m_work->depthFactor, CurveDepth(e) / 2.0f);
}

void CFx014Dsp::UpdateDamp(int32_t sampleOffset)
{
    float c = 1.0f;  // above 20 kHz the filter passes everything
    // For example, the default 4161 Hz at 48 kHz gives 1 - e^-0.545, about 0.42.
    if (!(m_dampHz > kThruHz))
        c = static_cast<float>(1.0 - std::exp(-2.0 * 3.141592653589793 * static_cast<double>(m_dampHz) /
                                              static_cast<double>(SampleRate())));
    // The stored word receives the coefficient at once; the live word changes only when the event
    // fires.
    FxStore(m_work->dampCoefStored, c);
    PushEvent(sampleOffset, &m_work->dampCoef, c);
}

void CFx014Dsp::UpdateDryWet(int32_t sampleOffset)
{
    UpdateDryWetShaped(sampleOffset, kLaneDry, FxLaneRule::Offset);
}

// ---- parameters --------------------------------------------------------------

void CFx014Dsp::UpdateSlotTarget(int32_t slot, int32_t sampleOffset)
{
    switch (slot)
    {
    case kSlotSampling:
        UpdateClock(sampleOffset);
        break;
    case kSlotLevel:
        UpdateLevel(sampleOffset);
        break;
    case kSlotLfoFreq:
        UpdateLfo(sampleOffset);
        break;
    default:  // kSlotLfoDepth
        UpdateDepth(sampleOffset);
        break;
    }
}

float CFx014Dsp::SetOwnParameter(int32_t index, float x, float real, int32_t sampleOffset)
{
    switch (index)
    {
    case kPreFilter:
        m_preFilter = IsOn(x);
        UpdateClock(sampleOffset);
        // Returns the snapped switch state.
        return m_preFilter ? 1.0f : 0.0f;
    case kSampling:
        m_samplingHz = real;
        UpdateClock(sampleOffset);
        break;
    case kDamp:
        m_dampHz = real;
        UpdateDamp(sampleOffset);
        break;
    case kResolution:
    {
        // Floored to one of 21 steps starting at 4 bits, and returned as that step normalized over
        // 4..24.
        const int32_t bits = QuantizeFloor(x, kResolutionSteps, kMinBits);
        PushEventInt(sampleOffset, &m_work->mask, static_cast<int32_t>(ResolutionMask(bits)));
        return Normalize(static_cast<float>(bits), 4.0f, 24.0f);
    }
    case kLevel:
        m_level = real / 100.0f;
        UpdateLevel(sampleOffset);
        break;
    case kLfoFreq:
        m_lfoHz = LfoFrequencyCurve(real);
        UpdateLfo(sampleOffset);
        break;
    default:
        m_lfoDepth = real / 100.0f;
        UpdateDepth(sampleOffset);
        break;
    }
    return x;
}

void CFx014Dsp::GetParameterDisplay(int32_t index, char* text, float value)
{
    if (!text)
        return;
    const float x = SanitizeParameter(value);
    if (FxKinetraAmountSlot(index) == kSlotLfoFreq)
    {
        const FxSlotRow& slot = kSlots[kSlotLfoFreq];
        // The LFO frequency amount is shown through the same signed curve that UpdateLfo applies.
        FormatThreeDecimals(SignedLfoFrequencyCurve(Denormalize(x, slot.min, slot.max)), text);
    }
    else if (index == kPreFilter)
        FormatOnOff(x, text);
    else if (index == kSampling)
        FormatUnsigned3(kTable.Real(index, x) / 1000.0f, text);
    else if (index == kResolution)
        FormatInteger(QuantizeFloor(x, kResolutionSteps, kMinBits), text);
    else if (index == kLfoFreq)
        FormatUnsigned3(LfoFrequencyCurve(kTable.Real(index, x)), text);
    else
        CZ7163FxTableDsp::GetParameterDisplay(index, text, value);
}

// ---- life cycle ----------------------------------------------------------------

void CFx014Dsp::SetSampleRate(float rate)
{
    CZ7163FxDsp::SetSampleRate(rate);
    // The phase scale must change first, because UpdateClock and UpdateLfo read it.
    m_phaseScale = PhaseScale(SampleRate());
    UpdateClock(0);
    UpdateLfo(0);
    UpdateLevel(0);
    UpdateDamp(0);
}

void CFx014Dsp::Reset()
{
    CZ7163FxDsp::Reset();
    Work& w = *m_work;
    w.held[0] = w.held[1] = 0.0f;
    std::memset(w.pre, 0, sizeof(w.pre));
    std::memset(w.damp, 0, sizeof(w.damp));
    w.lfoPhase = 0;
    w.clockPhase = 0;
}

void CFx014Dsp::Reinitialize()
{
    CZ7163FxDsp::Reinitialize();
    // Until the parameters arrive the decimator passes everything: all bits,
    // no damping, the pre-filter open, no clock.
    Work w{};
    // 2^30, which becomes one full turn once multiplied by 4 in Run.
    w.clockLimit = 1073741824.0f;
    w.dampCoef = w.dampCoefStored = 1.0f;
    w.mask = -1;  // every bit
    w.preCoef = 1.0f;
    *m_work = w;
    Reset();
}

void CFx014Dsp::BindState(FxDspState* state)
{
    if (!state)
        return;
    CZ7163FxTableDsp::BindState(state);
    m_work = WorkArea<Work>();
    LoadDefaults();
}

}  // namespace trov::z7163

BREVILON_REGISTER_FX_DSP(trov::z7163::CFx014Dsp, "dm1 ")
