/*
 * Turns the LFO settings of the Flanger and the Phaser into the words their audio code reads. A
 * rate in Hz becomes a 32-bit phase step, and an L-R phase in degrees becomes a phase offset. Each
 * normalised parameter is either queued into the LFO words at its sample offset or kept in an
 * FxLfoRate; rateChanged tells the caller to recompute the step with LfoRateHz and LfoIncrement.
 * Beside these sit the display texts, the default rate settings, the depth curve, the bipolar
 * dry/wet law and the damping coefficient.
 */
#include "effects/types/fx_modulation.h"

#include <cmath>
#include <cstdio>

#include "effects/fx_math.h"

namespace trov::z7163 {

namespace {

// Limits in Hz of the free-running rate; a tempo-locked rate is not held to them.
constexpr float kMinFreeRate = 0.02f;
constexpr float kMaxFreeRate = 20.0f;
constexpr float kSlotRange = 115.0f;  // a slot amount spans -115..115 on the signed rate curve
constexpr float kThruHz = 20000.0f;
constexpr float kTwoPi = 6.2831855f;

}  // namespace

int32_t LfoIncrement(float hz, float rate)
{
    // A zero, negative or NaN rate, or an infinite or NaN hz, gives a still LFO rather than a
    // division by zero or an undefined conversion. Example: 1 Hz at 48000 gives 2^31 / 24000,
    // truncated to 89478.
    if (!(rate > 0.0f) || !std::isfinite(hz))
        return 0;
    // 2^31 per half the sample rate: a whole turn of 2^32 per cycle.
    const float step = 2147483648.0f / (0.5f * rate) * hz;
    // Beyond half the sample rate a step has no meaning; keep it in range.
    constexpr float kLimit = 2147483520.0f;  // the largest float below 2^31
    const float limited = step > kLimit ? kLimit : (step < -kLimit ? -kLimit : step);
    return static_cast<int32_t>(limited);
}

float LfoRateHz(const FxLfoRate& rate, float hostTempo, float slotAmount, float slotModulation)
{
    if (rate.tempoSync)
    {
        // A tempo parameter below 20 defers to the host tempo.
        const float bpm = rate.bpm < 20.0f ? hostTempo : rate.bpm;
        return TempoToFrequency(bpm, rate.note, static_cast<float>(rate.times));
    }
    const float offset = SignedLfoFrequencyCurve(slotModulation * Denormalize(slotAmount, -kSlotRange, kSlotRange));
    const float hz = offset + LfoFrequencyCurve(rate.lfoFreq);
    // The negated test also sends a NaN sum to the lower limit.
    if (!(hz > kMinFreeRate))
        return kMinFreeRate;
    return hz < kMaxFreeRate ? hz : kMaxFreeRate;
}

int32_t ModLfoPhaseOffset(float degrees)
{
    const float halfCycles = -degrees / 180.0f * 2147483648.0f;
    // 2^31 itself (-180 degrees) is the same offset as -2^31.
    const auto wide = static_cast<int64_t>(halfCycles);
    return static_cast<int32_t>(static_cast<uint32_t>(wide));
}

float SetModLfoParameter(CZ7163FxDsp& dsp, FxModLfoWords& words, FxLfoRate& rate, int32_t k, float x,
                         int32_t sampleOffset, bool& rateChanged)
{
    rateChanged = false;
    // Only the range of the row is used here, so the default passed in does not matter.
    const FxOwnParamRow row = ModLfoRow(k, 0.0f);
    const float v = Denormalize(x, row.min, row.max);
    switch (k)
    {
    case kModLfoWaveform:
    {
        // On means the parabolic sine, and both channels get the same wave.
        const int32_t triangle = IsOn(x) ? 0 : 1;
        dsp.PushEventInt(sampleOffset, &words.triangle[0], triangle);
        dsp.PushEventInt(sampleOffset, &words.triangle[1], triangle);
        return IsOn(x) ? 1.0f : 0.0f;
    }
    case kModLfoShape:
        dsp.PushEvent(sampleOffset, &words.shape[0], v / 100.0f);
        dsp.PushEvent(sampleOffset, &words.shape[1], v / 100.0f);
        return x;
    case kModLfoPhase:
        dsp.PushEventInt(sampleOffset, &words.phaseOffset, ModLfoPhaseOffset(v));
        return x;
    // The free rate and the tempo fall through to the shared end, which flags the rate.
    case kModLfoFreq:
        rate.lfoFreq = v;
        break;
    case kModLfoSync:
        rate.tempoSync = IsOn(x);
        rateChanged = true;
        return IsOn(x) ? 1.0f : 0.0f;
    case kModLfoTempo:
        rate.bpm = v;
        break;
    case kModLfoNote:
        // The note and the count are snapped, and the normalised value of the snapped step is
        // returned so the host shows the setting in use.
        rate.note = QuantizeFloor(x, 8, kFirstNoteLengthIndex);
        rateChanged = true;
        return Normalize(static_cast<float>(rate.note), 2.0f, 9.0f);
    case kModLfoTimes:
        rate.times = QuantizeFloor(x, 16, 1);
        rateChanged = true;
        return Normalize(static_cast<float>(rate.times), 1.0f, 16.0f);
    // An unknown k changes nothing and leaves rateChanged false.
    default:
        return x;
    }
    rateChanged = true;
    return x;
}

void FormatModLfoParameter(int32_t k, float x, char* text)
{
    const FxOwnParamRow row = ModLfoRow(k, 0.0f);
    const float v = Denormalize(x, row.min, row.max);
    switch (k)
    {
    case kModLfoWaveform:
        if (text)
            std::snprintf(text, kFxTextSize, "%s", IsOn(x) ? "Sine" : "Triangle");
        break;
    case kModLfoShape:
    case kModLfoPhase:
        CZ7163FxDsp::FormatSigned1Wide(v, text);
        break;
    case kModLfoFreq:
        // Shows Hz through the curve, not the raw 1..230 parameter.
        CZ7163FxDsp::FormatUnsigned3(LfoFrequencyCurve(v), text);
        break;
    case kModLfoSync:
        CZ7163FxDsp::FormatOnOff(x, text);
        break;
    case kModLfoTempo:
        CZ7163FxDsp::FormatTempo(v, text);
        break;
    case kModLfoNote:
        CZ7163FxDsp::FormatNoteLength(x, text);
        break;
    case kModLfoTimes:
        // Counted from 0 here, then shifted by one for display.
        CZ7163FxDsp::FormatInteger(QuantizeFloor(x, 16, 0) + 1, text);
        break;
    default:
        if (text)
            text[0] = '\0';
        break;
    }
}

FxLfoRate ModLfoDefaults(const FxOwnParamTable& table, int32_t firstIndex)
{
    // A missing row reads as 0.
    auto real = [&](int32_t k) {
        const FxOwnParamRow* r = table.Row(firstIndex + k);
        return r ? r->def : 0.0f;
    };
    FxLfoRate rate;
    // Sync defaults to on when its real default is at least 0.5; note and times are truncated to
    // whole steps.
    rate.tempoSync = real(kModLfoSync) >= 0.5f;
    rate.bpm = real(kModLfoTempo);
    rate.note = static_cast<int32_t>(real(kModLfoNote));
    rate.times = static_cast<int32_t>(real(kModLfoTimes));
    rate.lfoFreq = real(kModLfoFreq);
    return rate;
}

float ModDepthCurve(float a)
{
    // Three straight pieces that meet at 0.4 (1/7) and 0.8 (3/7) and reach 1 at 1.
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
    // Both laws meet at |d| = 0.5 with 0.75, and at |d| = 1 wet is 1 and dry 0. Example: dryWet
    // 0.75 with no modulation gives d = 0.5, wet 0.75 and dry 0.75.
    const float wet = a < 0.5f ? 1.5f * a : 0.5f * a + 0.5f;
    const float dry = a < 0.5f ? 1.0f - 0.5f * a : 1.5f - 1.5f * a;
    return {d < 0.0f ? -wet : wet, dry};
}

float DampCoefficient(float hz, float rate)
{
    // Above the limit, or with an unusable rate, the coefficient is 0, so s simply follows x.
    // Example: 1000 Hz at 48000 gives exp(-0.1309), about 0.877.
    if (hz > kThruHz || !(rate > 0.0f))
        return 0.0f;
    return static_cast<float>(std::exp(static_cast<double>(-kTwoPi * hz / rate)));
}

}  // namespace trov::z7163
