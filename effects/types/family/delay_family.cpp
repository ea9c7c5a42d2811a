/*
 * Computes the delay types' damping coefficients and tempo-based delay lengths, and implements
 * their shared base. Own parameters are sanitised, stored and handed to SetOwnParameter. Feedback
 * and input levels moved by Kinetra slots are clamped and queued into lanes of the second smoother
 * bank. TempoDelay stores a clamp flag for each length, and FormatOverStatus reads those flags for
 * the status text.
 */
#include "effects/types/family/delay_family.h"

#include <cmath>

#include "effects/dsp/fx_math.h"

namespace trov::z7163 {

namespace {

constexpr double kTwoPi = 6.2831855;  // the float 2 pi
constexpr float kThruHz = 20000.0f;
// Feedback targets stay just inside unity so that a loop at full feedback
// still decays.
constexpr float kMaxFeedback = 0.999969482421875f;  // 1 - 2^-15

constexpr FxCommonRow kDelayCommon[] = {
    {1, nullptr, nullptr, 0.5f},  // dry/wet 50
};

}  // namespace

float HighDampCoefficient(float hz, float rate)
{
    if (hz > kThruHz)
        return 1.0f;
    // Example: 1000 Hz at 48000 gives exp(-0.1309) ≈ 0.877, so k ≈ 0.123.
    return static_cast<float>(1.0 - std::exp(-kTwoPi * static_cast<double>(hz) / static_cast<double>(rate)));
}

float LowDampCoefficient(float hz, float rate)
{
    // RunDampingChain subtracts the coefficient's term, so storing -p makes it add p times the
    // state.
    return -static_cast<float>(std::exp(-kTwoPi * static_cast<double>(hz) / static_cast<double>(rate)));
}

int32_t TempoDelaySamples(float bpm, float hostTempo, int32_t noteIndex, int32_t times, float rate,
                          int32_t maxDelay, bool& clamped)
{
    const float tempo = bpm < 20.0f ? hostTempo : bpm;
    // TempoToPeriod keeps the tempo within 20..400 BPM and the times within
    // 1..16, so the length is finite; it is compared before it becomes an
    // integer.
    const float samples = TempoToPeriod(tempo, noteIndex, static_cast<float>(times)) * rate;
    // The test is a negated less-than, so a NaN length also counts as clamped; lengths from
    // maxDelay up to just below maxDelay + 1 truncate to maxDelay without setting the flag.
    clamped = !(samples < static_cast<float>(maxDelay) + 1.0f);
    return clamped ? maxDelay : static_cast<int32_t>(samples);
}

// ---- CFxDelayDspBase ---------------------------------------------------------

CFxDelayDspBase::CFxDelayDspBase(FxDspState* state, int32_t capacity, FxParamTable table, const FxSlotRow* slots)
    : CZ7163FxTableDsp(state, capacity, table, slots, kDelayCommon)
{
}

int32_t CFxDelayDspBase::TempoDelay(float bpm, int32_t note, int32_t times, int32_t maxDelay, bool& over) const
{
    bool clamped = false;
    const int32_t delay = TempoDelaySamples(bpm, HostTempo(), note, times, SampleRate(), maxDelay, clamped);
    // Stored through FxStore because FormatOverStatus reads the flags with FxLoad.
    FxStore(over, clamped);
    return delay;
}

void CFxDelayDspBase::FormatOverStatus(const bool* over, int32_t count, char* text)
{
    bool any = false;
    // With count 0 nothing is read and the text is "----".
    for (int32_t i = 0; i < count; ++i)
        any = any || FxLoad(over[i]);
    CopyText(text, any ? "OVER!!" : "----");
}

void CFxDelayDspBase::QueueFeedback(int32_t lane, float feedback, int32_t slot, int32_t sampleOffset)
{
    const float target = feedback + SlotPercentMove(slot);
    // The target is clamped before it is scaled: 0.8 moved by 0.5 gives 1.3, which is clamped to 1
    // and queued as 1 - 2^-15.
    QueueLane(lane, ClampTo(target, -1.0f, 1.0f) * kMaxFeedback, sampleOffset, kRule);
}

void CFxDelayDspBase::QueueInputLevel(int32_t lane, float level, int32_t slot, int32_t sampleOffset)
{
    QueueLane(lane, ClampTo(level + SlotPercentMove(slot), 0.0f, 1.0f), sampleOffset, kRule);
}

float CFxDelayDspBase::SetParameter(int32_t index, float value, int32_t sampleOffset)
{
    // Indices the own table has no row for go to the base unchanged.
    if (!Table().Row(index))
        return CZ7163FxTableDsp::SetParameter(index, value, sampleOffset);
    const float x = SanitizeParameter(value);
    StoreOwn(index, x);
    return SetOwnParameter(index, x, Table().Real(index, x), sampleOffset);
}

void CFxDelayDspBase::UpdateDryWet(int32_t sampleOffset)
{
    UpdateDryWetShaped(sampleOffset, kLaneDry, kRule);
}

}  // namespace trov::z7163
