/*
 * Shared helpers for the delay types and their base class. Free functions turn damping frequencies
 * into filter coefficients, and a tempo and note value into a delay length in samples.
 * CFxDelayDspBase keeps the own parameters' normalized values in m_fStored and routes common
 * parameters to the base, calling UpdateSlotTarget afterwards for bound Kinetra slots. It hands
 * own parameters to SetOwnParameter with both the normalized value and the real value from the
 * type's row table.
 */
#include "effects/types/fx_delay_shared.h"

#include <cmath>

#include "effects/fx_math.h"
#include "effects/param_value.h"

namespace trov::z7163 {

namespace {

constexpr double kTwoPi = 6.2831855;  // the float 2 pi
constexpr float kThruHz = 20000.0f;
// Feedback targets stay just inside unity so that a loop at full feedback
// still decays.
constexpr float kMaxFeedback = 0.999969482421875f;  // 1 - 2^-15

// What a Kinetra slot adds to the parameter it modulates: its amount as
// -100..100 percent times its bipolar modulation, as a fraction.
float KinetraShift(float amount, float modulation)
{
    // Amount 0..1 maps to -100..100 percent. E.g. amount 0.75 is 50 percent, so modulation 0.4
    // adds 0.2.
    return Denormalize(amount, -100.0f, 100.0f) * 0.01f * modulation;
}

}  // namespace

float HighDampCoefficient(float hz, float rate)
{
    // Above kThruHz the result is 1; below that it is 1 - e^(-2 pi f / fs), computed in double,
    // e.g. about 0.23 for 2000 Hz at 48000 Hz.
    if (hz > kThruHz)
        return 1.0f;
    return static_cast<float>(1.0 - std::exp(-kTwoPi * static_cast<double>(hz) / static_cast<double>(rate)));
}

float LowDampCoefficient(float hz, float rate)
{
    // The negated pole e^(-2 pi f / fs): -1 at 0 Hz, rising toward 0 as the frequency goes up.
    return -static_cast<float>(std::exp(-kTwoPi * static_cast<double>(hz) / static_cast<double>(rate)));
}

int32_t TempoDelaySamples(float bpm, float hostTempo, int32_t noteIndex, int32_t times, float rate,
                          int32_t maxDelay, bool& clamped)
{
    // Below 20 BPM the type's own tempo counts as unset, and the host tempo is used.
    const float tempo = bpm < 20.0f ? hostTempo : bpm;
    // TempoToPeriod keeps the tempo within 20..400 BPM and the times within
    // 1..16, so the length is finite; it is compared before it becomes an
    // integer.
    const float samples = TempoToPeriod(tempo, noteIndex, static_cast<float>(times)) * rate;
    // The negated less-than makes a NaN length count as clamped too.
    clamped = !(samples < static_cast<float>(maxDelay) + 1.0f);
    // E.g. with maxDelay 48000, 24000.7 samples gives 24000, 48000.5 truncates to 48000 and 48001
    // is clamped to 48000.
    return clamped ? maxDelay : static_cast<int32_t>(samples);
}

// ---- CFxDelayDspBase ---------------------------------------------------------

namespace {

constexpr int32_t kDryWet = 1;
// E.g. index 22 is slot 1's value and 23 its unused fourth parameter.
constexpr int32_t kFirstSlotParameter = 16;  // source, amount, value, unused; four per slot
enum
{
    kSlotSource = 0,
    kSlotAmount = 1,
    kSlotValue = 2,
};

}  // namespace

CFxDelayDspBase::CFxDelayDspBase(FxDspState* state, int32_t capacity, std::span<const FxDelayParamRow> rows,
                                 const char* const (&slotNames)[kFxNumSlots])
    : CZ7163FxDsp(state, capacity), m_rows(rows.first(rows.size() < kMaxOwn ? rows.size() : kMaxOwn)),
      m_slotNames(slotNames)
{
    LoadStoredDefaults();
}

void CFxDelayDspBase::LoadStoredDefaults()
{
    for (size_t i = 0; i < m_rows.size(); ++i)
        FxStore(m_fStored[i], Normalize(m_rows[i].def, m_rows[i].min, m_rows[i].max));
}

void CFxDelayDspBase::QueueFeedback(int32_t lane, float feedback, int32_t slot, int32_t sampleOffset)
{
    const float target = feedback + KinetraShift(KinetraAmount(slot), KinetraModulation(slot));
    // Feedback plus the slot shift is clamped to -1..1 and scaled just under unity. E.g. 0.9 + 0.3
    // clamps to 1 and becomes 1 - 2^-15.
    QueueLane(lane, ClampTo(target, -1.0f, 1.0f) * kMaxFeedback, sampleOffset, kRule);
}

void CFxDelayDspBase::QueueInputLevel(int32_t lane, float level, int32_t slot, int32_t sampleOffset)
{
    const float target = level + KinetraShift(KinetraAmount(slot), KinetraModulation(slot));
    // After modulation the input level stays within 0..1.
    QueueLane(lane, ClampTo(target, 0.0f, 1.0f), sampleOffset, kRule);
}

int32_t CFxDelayDspBase::BoundSlot(int32_t index) const
{
    if (index < kFirstSlotParameter || index >= kFxNumCommonParameters)
        return -1;
    if ((index - kFirstSlotParameter) % 4 > kSlotValue)
        return -1;  // the unused fourth parameter of a slot
    const int32_t slot = (index - kFirstSlotParameter) / 4;
    // A slot with no name in slotNames is unbound.
    return m_slotNames[slot] ? slot : -1;
}

float CFxDelayDspBase::SetParameter(int32_t index, float value, int32_t sampleOffset)
{
    if (!IsOwn(index))
    {
        // The base stores the common value first, so UpdateSlotTarget already sees the new source,
        // amount or value.
        const float result = CZ7163FxDsp::SetParameter(index, value, sampleOffset);
        const int32_t slot = BoundSlot(index);
        if (slot >= 0)
            UpdateSlotTarget(slot, sampleOffset);
        return result;
    }
    const float x = SanitizeParameter(value);
    // Stored before the type reacts, so GetParameter returns the sanitized value whatever
    // SetOwnParameter returns.
    FxStore(m_fStored[index - kFxNumCommonParameters], x);
    return SetOwnParameter(index, x, Denormalize(x, Row(index).min, Row(index).max), sampleOffset);
}

float CFxDelayDspBase::GetParameter(int32_t index)
{
    if (IsOwn(index))
        return FxLoad(m_fStored[index - kFxNumCommonParameters]);
    return index < kFxNumCommonParameters ? CZ7163FxDsp::GetParameter(index) : 0.0f;
}

float CFxDelayDspBase::GetDefaultParameter(int32_t index)
{
    if (IsOwn(index))
        return Normalize(Row(index).def, Row(index).min, Row(index).max);
    // Dry/wet defaults to half for the delay types, in place of the base default.
    if (index == kDryWet)
        return 0.5f;
    return index < kFxNumCommonParameters ? CZ7163FxDsp::GetDefaultParameter(index) : 0.0f;
}

void CFxDelayDspBase::GetParameterLabel(int32_t index, char* text)
{
    if (IsOwn(index))
        CopyText(text, Row(index).unit);
    else if (index < kFxNumCommonParameters)
        CZ7163FxDsp::GetParameterLabel(index, text);
    else
        CopyText(text, "");
}

void CFxDelayDspBase::GetParameterName(int32_t index, char* text)
{
    const int32_t slot = BoundSlot(index);
    if (IsOwn(index))
        CopyText(text, Row(index).name);
    else if (slot >= 0 && (index - kFirstSlotParameter) % 4 == kSlotValue)
        CopyText(text, m_slotNames[slot]);
    else if (index < kFxNumCommonParameters)
        CZ7163FxDsp::GetParameterName(index, text);
    else
        CopyText(text, "");
}

void CFxDelayDspBase::GetParameterDisplay(int32_t index, char* text, float value)
{
    if (!text)
        return;
    const float x = SanitizeParameter(value);
    if (IsOwn(index))
        GetOwnDisplay(index, x, Denormalize(x, Row(index).min, Row(index).max), text);
    else if (BoundSlot(index) >= 0 && (index - kFirstSlotParameter) % 4 == kSlotAmount)
        FormatThreeDecimals(Denormalize(x, -100.0f, 100.0f), text);
    else if (index < kFxNumCommonParameters)
        CZ7163FxDsp::GetParameterDisplay(index, text, value);
    else
        CopyText(text, "");
}

void CFxDelayDspBase::UpdateDryWet(int32_t sampleOffset)
{
    // Queues the dry gain on the shaped law with the same rule as every other lane of the delays.
    UpdateDryWetShaped(sampleOffset, kLaneDry, kRule);
}

}  // namespace trov::z7163
