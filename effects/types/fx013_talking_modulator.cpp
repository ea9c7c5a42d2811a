/*
 * Makes the input speak vowels. The mono sum of both inputs runs through four parallel
 * state-variable band-passes, whose tuning and damping are a weighted mix of three voice sets
 * chosen from a five-vowel table. Run advances a 32-bit phase each sample and takes the morph
 * position either from a triangle of that phase or from the manual smoother lane, as sweepMask
 * selects. SetParameter passes common parameters to the base and then follows Kinetra slot 0's
 * live value as a morph target. Own parameters are stored, turned into real values and pushed into
 * the Work area as sample-timed events. Every method that touches m_work checks it first, since
 * there is none without a state.
 */
#include "effects/types/fx013_talking_modulator.h"

#include <cmath>

#include "effects/dsp/fx_registry.h"
#include "values/param_value.h"

namespace trov::z7163 {

namespace {

using enum CFx013Dsp::OwnParameter;

enum
{
    kLaneMorph = 0,  // the manual morph position, 0..1
    kLaneDry = 1,    // dry gain of the shaped law
};

constexpr int32_t kMorphSlot = 0;  // Kinetra slot 0 sets the manual morph position
constexpr int32_t kRateSlot = 1;   // Kinetra slot 1 adds to the free LFO rate
constexpr int32_t kDefaultMorphSource = 11;  // "CC3"

// The sweep mode, the manual position, tempo sync, base note, times and the
// voices are shown by GetOwnDisplay.
const FxParamRow kRows[] = {
    {"Sweep Mode", "", 0.0f, 1.0f, 0.0f, nullptr},
    {"Manual Voice Control", "", 0.0f, 100.0f, 50.0f, nullptr},
    ModLfoRow(kModLfoFreq, 25.0f),
    ModLfoRow(kModLfoSync, 0.0f),
    ModLfoRow(kModLfoTempo, 19.0f),
    ModLfoRow(kModLfoNote, 6.0f),
    ModLfoRow(kModLfoTimes, 1.0f),
    {"Voice Top", "", 0.0f, 4.0f, 1.0f, nullptr},
    {"Voice Center", "", 0.0f, 4.0f, 0.0f, nullptr},
    {"Voice Bottom", "", 0.0f, 4.0f, 2.0f, nullptr},
    {"Formant Shift", "", -100.0f, 100.0f, 0.0f, &CZ7163FxDsp::FormatSigned1Wide},
    {"Resonance", "", 0.0f, 100.0f, 50.0f, &CZ7163FxDsp::FormatUnsigned1Wide},
};
constexpr FxParamTable kTable(kRows);
// Own parameters start after the common ones, so there must be exactly one row per OwnParameter up
// to kEnd.
static_assert(sizeof(kRows) / sizeof(kRows[0]) == kEnd - kFxNumCommonParameters);

// Slot 0 has no amount range: its live value is the morph position.
const FxSlotRow kSlots[kFxNumSlots] = {{}, LfoRateSlot("Kinetra:LFO Frequency"), {}, {}};
// The default source index is normalized over the source range: 11 divided by kFxNumSources - 1.
constexpr FxCommonRow kCommon[] = {
    {FxSlotSource(kMorphSlot), nullptr, nullptr, static_cast<float>(kDefaultMorphSource) / (kFxNumSources - 1)},
    {FxSlotValue(kMorphSlot), "Kinetra:Sweep Mode", nullptr, -1.0f},
};

// Indexed by the floored voice parameter 0..4, in the same order as kVowelTable.
constexpr const char* kVowelNames[CFx013Dsp::kVowels] = {"A", "I", "U", "E", "O"};
constexpr const char* kNoteNames[8] = {"1/16", "1/8T", "1/8", "1/4T", "1/4", "1/2T", "1/2", "1/1"};
constexpr float kResonanceScale = 0.9999695f;
constexpr float kTwoPi = 6.2831855f;
// Formants stay below 0.45 times the sample rate, where the band-pass
// still resonates where it is tuned.
constexpr float kMaxFormantRatio = 0.45f;

// Computed in double and rounded back to float.
float Sqrt(float x)
{
    return static_cast<float>(std::sqrt(static_cast<double>(x)));
}

}  // namespace

// Each vowel lists four formant centres in Hz, followed by their Q. UpdateVoice caps each
// frequency at 0.45 times the rate.
const CFx013Dsp::VowelFormants CFx013Dsp::kVowelTable[kVowels] = {
    {{715.2147f, 1190.994f, 2701.914f, 3915.616f}, {3.953480f, 3.922886f, 15.82505f, 15.74853f}},  // A
    {{238.5053f, 2543.335f, 3406.790f, 4358.256f}, {3.984421f, 15.83517f, 3.784977f, 15.72108f}},  // I
    {{253.0785f, 629.6175f, 2610.720f, 4234.881f}, {3.983471f, 7.958910f, 15.83086f, 15.72870f}},  // U
    {{454.0811f, 2179.303f, 3118.933f, 3850.415f}, {3.970395f, 7.859111f, 7.799849f, 7.754535f}},  // E
    {{481.3189f, 795.3503f, 2168.809f, 3321.557f}, {3.968627f, 9.794259f, 7.859779f, 15.78577f}},  // O
};

CFx013Dsp::CFx013Dsp(FxDspState* state, int32_t capacity)
    : CFxRunDsp(state, capacity, kTable, kSlots, kCommon)
{
    if (GetState())
        m_work = WorkArea<Work>();
    LoadDefaults();
}

bool CFx013Dsp::IsIntWord(size_t word)
{
    // Every Work field is 4 bytes wide, so a field's offset divided by 4 is its word index.
    // sweepMask, phase and increment are words 0 to 2.
    constexpr size_t kFirst = offsetof(Work, sweepMask) / 4;
    constexpr size_t kLast = offsetof(Work, increment) / 4;
    return word >= kFirst && word <= kLast;
}

void CFx013Dsp::LoadDefaults()
{
    LoadOwnDefaults();
    m_rate = LfoRateDefaults(kTable, kLfoFreq);
    // The default manual position of 50 gives 0.5, the Center. The vowel defaults give Top I,
    // Center A and Bottom U.
    m_manual = 0.01f * kTable.RealDefault(kManual);
    m_morphTarget = m_manual;
    m_lastSlotValue = 0.0f;
    m_resonance = 0.01f * kTable.RealDefault(kResonance) * kResonanceScale;
    m_shift = 0.01f * kTable.RealDefault(kShift);
    for (int32_t v = 0; v < kNumVoices; ++v)
        m_vowel[v] = static_cast<int32_t>(kTable.RealDefault(kVoiceTop + v));
}

// ---- processing ------------------------------------------------------------

template <bool Adding>
void CFx013Dsp::Run(float** inputs, float** outputs, int32_t frames)
{
    if (!m_work)
        return;
    Work& w = *m_work;
    RunFrame<Adding>(inputs, outputs, frames, [this, &w](FxFrame& f) {
        // The phase wraps modulo 2^32. The signed increment is added as unsigned, so a negative
        // increment runs the phase backwards.
        const uint32_t phase = w.phase + static_cast<uint32_t>(FxLoad(w.increment));
        w.phase = phase;
        const float manual = AdvanceLane(kLaneMorph, FxLaneRule::Offset);
        f.dry = AdvanceLane(kLaneDry, FxLaneRule::Offset);

        // The morph: 0 is Bottom, 0.5 Center, 1 Top.
        const float m = FxLoad(w.sweepMask) != 0 ? LfoTriangle(phase) : manual;
        const float x = 2.0f * m - 1.0f;
        const float top = x > 0.0f ? x : 0.0f;
        const float bottom = x < 0.0f ? -x : 0.0f;
        // For m in 0..1 the three weights sum to 1. For example, m 0.75 gives x 0.5, so top 0.5,
        // center 0.5 and bottom 0; m 0.25 gives bottom 0.5 and center 0.5.
        const float center = 1.0f - (x < 0.0f ? -x : x);

        const float u = 0.5f * (f.cR + f.cL);
        float sum = 0.0f;
        for (int32_t k = 0; k < kFormants; ++k)
        {
            // Each formant's coefficients are blended across the three voices with those weights.
            const float fc = center * FxLoad(w.freqCoef[kCenter][k]) + top * FxLoad(w.freqCoef[kTop][k]) +
                             bottom * FxLoad(w.freqCoef[kBottom][k]);
            const float qc = center * FxLoad(w.dampCoef[kCenter][k]) + top * FxLoad(w.dampCoef[kTop][k]) +
                             bottom * FxLoad(w.dampCoef[kBottom][k]);
            // A state-variable band-pass; its states are bounded, which also
            // bounds the resonance.
            const float band = FxClamp(AntiDenormal(w.band[k] + fc * (u - w.low[k] - qc * w.band[k])), -1.0f, 1.0f);
            w.band[k] = band;
            // The low state integrates the new band value, after band has been updated.
            w.low[k] = FxClamp(AntiDenormal(w.low[k] + fc * band), -1.0f, 1.0f);
            sum += band;
        }
        // The summed band-passes are the wet signal on both sides. The dry gain comes from the
        // shaped-law lane.
        f.wL = sum;
        f.wR = sum;
    });
}

// ---- parameters --------------------------------------------------------------

float CFx013Dsp::SetParameter(int32_t index, float value, int32_t sampleOffset)
{
    // Rows outside the own table are common parameters, and the base handles them first.
    if (!kTable.Row(index))
    {
        const float result = CZ7163FxDsp::SetParameter(index, value, sampleOffset);
        // Only a morph slot with a nonzero source is followed. Any other index goes on to the rate
        // slot test.
        if ((index == FxSlotSource(kMorphSlot) || index == FxSlotValue(kMorphSlot)) && KinetraSource(kMorphSlot) != 0)
        {
            // A new live value of the slot takes the morph there; the same
            // value again leaves the manual position alone.
            const float slotValue = FxLoad(Common().slotValue[kMorphSlot]);
            if (slotValue != m_lastSlotValue)
            {
                m_lastSlotValue = slotValue;
                QueueMorph(slotValue, sampleOffset);
            }
        }
        else if (FxKinetraSlotOf(index) == kRateSlot)
        {
            UpdateLfo(sampleOffset);
        }
        return result;
    }
    if (!m_work)
        return value;
    // Own parameters are sanitized, kept in normalized form, and converted to their real range
    // before use.
    const float x = SanitizeParameter(value);
    StoreOwn(index, x);
    const float v = kTable.Real(index, x);
    switch (index)
    {
    case kSweepMode:
        // All ones switches Run to the LFO. The returned value is snapped to 0 or 1.
        PushEventInt(sampleOffset, &m_work->sweepMask, IsOn(x) ? -1 : 0);
        return IsOn(x) ? 1.0f : 0.0f;
    case kManual:
        m_manual = 0.01f * v;
        // A manual move retargets the morph lane, even if Kinetra slot 0 set it last.
        QueueMorph(m_manual, sampleOffset);
        return x;
    case kLfoFreq:
    case kTempoSync:
    case kTempo:
    case kBaseNote:
    case kTimes:
    {
        // The five LFO parameters are consecutive both here and in the modulation family, so the
        // offset from kLfoFreq maps one onto the other.
        const float result = SetLfoRateParameter(m_rate, index - kLfoFreq + kModLfoFreq, x, v);
        UpdateLfo(sampleOffset);
        return result;
    }
    case kShift:
        m_shift = 0.01f * v;
        UpdateVoices(sampleOffset);
        return x;
    case kResonance:
        m_resonance = 0.01f * v * kResonanceScale;
        UpdateVoices(sampleOffset);
        return x;
    default:
    {
        // Only the three voice rows remain, so voice is 0..2 in Top, Center, Bottom order.
        const int32_t voice = index - kVoiceTop;
        // The vowel is floored to 0..4, and the step is returned normalized back, so the host sees
        // the snapped choice.
        m_vowel[voice] = QuantizeFloor(x, kVowels, 0);
        UpdateVoice(voice, sampleOffset);
        return Normalize(static_cast<float>(m_vowel[voice]), 0.0f, static_cast<float>(kVowels - 1));
    }
    }
}

void CFx013Dsp::GetParameterDisplay(int32_t index, char* text, float value)
{
    if (!text)
        return;
    // Slot 0 has no amount range, so its amount reads N/A.
    if (index == FxSlotAmount(kMorphSlot))
        CopyText(text, "(N/A)");
    else if (index == FxSlotValue(kMorphSlot))
        // The slot's live value, not the value asked about.
        FormatSigned1Wide(KinetraSource(kMorphSlot) != 0 ? FxLoad(Common().slotValue[kMorphSlot]) : 0.0f, text);
    else if (index == FxSlotAmount(kRateSlot))
        FormatLfoRateAmount(SanitizeParameter(value), &FormatSigned1Wide, text);
    else
        CZ7163FxTableDsp::GetParameterDisplay(index, text, value);
}

void CFx013Dsp::GetOwnDisplay(int32_t index, float x, float v, char* text)
{
    switch (index)
    {
    case kSweepMode:
        CopyText(text, x < 0.5f ? "Manual" : "LFO");
        break;
    case kManual:
        // Names the three stops of the manual position; any other value is shown as a number.
        if (v == 0.0f)
            CopyText(text, "Bottom");
        else if (v == 50.0f)
            CopyText(text, "Center");
        else if (v == 100.0f)
            CopyText(text, "Top");
        else
            FormatUnsigned1Wide(v, text);
        break;
    case kBaseNote:
        // The note the setter chooses: floored, not rounded.
        CopyText(text, kNoteNames[QuantizeFloor(x, 8, 0)]);
        break;
    case kTempoSync:
    case kTimes:
        FormatLfoRateParameter(index - kLfoFreq + kModLfoFreq, x, text);
        break;
    default:
        if (index >= kVoiceTop && index < kVoiceTop + static_cast<int32_t>(kNumVoices))
            CopyText(text, kVowelNames[QuantizeFloor(x, kVowels, 0)]);
        else
            CZ7163FxTableDsp::GetOwnDisplay(index, x, v, text);
        break;
    }
}

// ---- derived values ------------------------------------------------------------

void CFx013Dsp::UpdateDryWet(int32_t sampleOffset)
{
    UpdateDryWetShaped(sampleOffset, kLaneDry, FxLaneRule::Offset);
}

void CFx013Dsp::QueueMorph(float position, int32_t sampleOffset)
{
    // Kept so that SetSampleRate can queue the same target again.
    m_morphTarget = position;
    QueueLane(kLaneMorph, position, sampleOffset, FxLaneRule::Offset);
}

void CFx013Dsp::UpdateLfo(int32_t sampleOffset)
{
    if (!m_work)
        return;
    // Combines the free or tempo rate with Kinetra slot 1's shift, then turns it into a per-sample
    // phase increment.
    const float hz = LfoRateHz(m_rate, HostTempo(), SlotAmount(kRateSlot), KinetraModulation(kRateSlot));
    PushEventInt(sampleOffset, &m_work->increment, LfoIncrement(hz, SampleRate()));
}

void CFx013Dsp::UpdateVoice(int32_t voice, int32_t sampleOffset)
{
    if (!m_work || voice < 0 || voice >= kNumVoices)
        return;
    const VowelFormants& vowel = kVowelTable[m_vowel[voice]];
    const float fs = SampleRate();
    float freq[kFormants];
    float damp[kFormants];
    for (int32_t k = 0; k < kFormants; ++k)
    {
        // Caps any formant above 0.45 fs at 0.45 fs.
        const float hz = vowel.freq[k] < kMaxFormantRatio * fs ? vowel.freq[k] : kMaxFormantRatio * fs;
        // b equals (2 sin(pi hz / fs))^2, so d below is 2 sin(pi hz / fs).
        const float b = 2.0f * (1.0f - static_cast<float>(std::cos(static_cast<double>(kTwoPi * hz / fs))));
        const float d = Sqrt(b);
        // Lowers the squared tuning by the factor 1/(d/q + 1). The factor falls further for low Q
        // and high frequency.
        const float e = b / (d / vowel.q[k] + 1.0f);
        const float l = Sqrt(e);
        // Formant Shift scales the tuning: +1 multiplies it by 1.4, -1 by 0.3, and 0 leaves it
        // unchanged.
        const float f = m_shift > 0.0f ? l * (1.0f + 0.4f * m_shift) : l * (1.0f + 0.7f * m_shift);
        // Damping is taken from the unshifted l, so the shift retunes without changing damping.
        // The resonance factor (1 - r)/0.55 is about 0.91 at the default of 50 and 1/0.55 at 0.
        const float q = (b - l * l) / (b * l) * ((1.0f - m_resonance) / 0.55f);
        // Both coefficients are clamped to 0..2 before they reach Run.
        freq[k] = FxClamp(f, 0.0f, 2.0f);
        damp[k] = FxClamp(q, 0.0f, 2.0f);
    }
    // Four consecutive words per event: the voice changes at one sample.
    PushEvent4(sampleOffset, m_work->freqCoef[voice], freq);
    PushEvent4(sampleOffset, m_work->dampCoef[voice], damp);
}

void CFx013Dsp::UpdateVoices(int32_t sampleOffset)
{
    UpdateVoice(kTop, sampleOffset);
    UpdateVoice(kCenter, sampleOffset);
    UpdateVoice(kBottom, sampleOffset);
}

// ---- tempo, rate and life cycle ------------------------------------------------------

void CFx013Dsp::SetTempo(float bpm, int32_t sampleOffset)
{
    CZ7163FxDsp::SetTempo(bpm, sampleOffset);
    UpdateLfo(sampleOffset);
}

void CFx013Dsp::SetSampleRate(float rate)
{
    // The rate changes the LFO increment and every voice's coefficients.
    CZ7163FxDsp::SetSampleRate(rate);
    UpdateLfo(0);
    UpdateVoice(kBottom, 0);
    UpdateVoice(kCenter, 0);
    UpdateVoice(kTop, 0);
    // The lanes' increments depend on the smoothing coefficient, which the
    // rate has just changed.
    UpdateDryWet(0);
    QueueMorph(m_morphTarget, 0);
}

void CFx013Dsp::Reset()
{
    CZ7163FxDsp::Reset();
    if (!m_work)
        return;
    for (int32_t k = 0; k < kFormants; ++k)
    {
        m_work->band[k] = 0.0f;
        m_work->low[k] = 0.0f;
    }
    m_work->phase = 0;
}

void CFx013Dsp::Reinitialize()
{
    // The dry-wet lane target is queued before the working memory is cleared.
    UpdateDryWet(0);
    // A zeroed Work means manual mode, no LFO increment and all coefficients 0, so the band-passes
    // stay silent until UpdateVoice runs.
    if (m_work)
        *m_work = Work{};
    Reset();
}

void CFx013Dsp::BindState(FxDspState* state)
{
    // The base is bound even with a null state. In that case m_work keeps its previous value.
    CZ7163FxDsp::BindState(state);
    if (state)
        m_work = WorkArea<Work>();
    LoadDefaults();
}

}  // namespace trov::z7163

BREVILON_REGISTER_FX_DSP(trov::z7163::CFx013Dsp, "tm1 ")
