/*
 * Implements a three-band limiter. Each channel is split by band-pass filters centred at 140, 1120
 * and 8960 Hz, and each band is limited by its own peak detector, envelope and gain. The wet
 * output is the sum of the limited bands times the Gain Adjust lane. Parameter calls turn user
 * values into per-band coefficient words pushed as events at the sample offset, and SetSampleRate
 * recomputes everything that depends on the rate. Run also tracks per-band peak levels and minimum
 * gains in a meter block, read at the start of a block and stored back at its end.
 */
#include "effects/types/fx091_multiband_limiter.h"

#include <cmath>
#include <cstdio>

#include "effects/dsp/fx_math.h"
#include "effects/dsp/fx_registry.h"
#include "values/param_value.h"

namespace trov::z7163 {

namespace {

using enum CFx091Dsp::OwnParameter;

constexpr float kGainAdjustMin = -39.0f;  // silence
constexpr float kGainAdjustMax = 24.0f;
// Equals the width of the Gain Adjust range, 24 − (−39) = 63 dB, so a slot move can carry the gain
// from one end to the other before the limits given to FxLimitedGain apply.
constexpr float kKinetraRangeDb = 63.0f;

void FormatGainAdjust(float db, char* text)
{
    if (db == kGainAdjustMin)
        std::snprintf(text, kFxTextSize, "%s", "-oo  ");
    else
        CZ7163FxDsp::FormatSigned3(db, text);
}

const FxParamRow kRows[] = {
    {"Ratio", "", 0.0f, 131.0f, 25.0f, nullptr},
    {"Threshold", "dB", -40.0f, 0.0f, -25.0f, &CZ7163FxDsp::FormatSigned2},
    {"Attack", "ms", 0.1f, 500.0f, 1.35f, &CZ7163FxDsp::FormatAutoDecimals},
    {"Release", "ms", 1.0f, 5000.0f, 123.0f, &CZ7163FxDsp::FormatAutoDecimals},
    {"Low Offset", "dB", -40.0f, 0.0f, 0.0f, &CZ7163FxDsp::FormatSigned2},
    {"Mid Offset", "dB", -40.0f, 0.0f, 0.0f, &CZ7163FxDsp::FormatSigned2},
    {"High Offset", "dB", -40.0f, 0.0f, 0.0f, &CZ7163FxDsp::FormatSigned2},
    {"Gain Adjust", "dB", kGainAdjustMin, kGainAdjustMax, 5.0f, &FormatGainAdjust},
};
constexpr FxParamTable kTable(kRows);
// Only slot 0 is defined; UpdateSlotTarget ignores the slot number and always updates Gain Adjust.
const FxSlotRow kSlots[kFxNumSlots] = {{-kKinetraRangeDb, kKinetraRangeDb, "dB", "Kinetra:Gain Adjust"}, {}, {}, {}};

// Each centre is eight times the one below; SetSampleRate limits them to 0.45 fs.
constexpr float kCentreHz[CFx091Dsp::kNumBands] = {140.0f, 1120.0f, 8960.0f};
// These repeat the Gain Adjust, Attack and Release row defaults so that LoadDefaults can set the
// members directly.
constexpr float kDefaultGainAdjustDb = 5.0f;
constexpr float kDefaultAttackMs = 1.35f;
constexpr float kDefaultReleaseMs = 123.0f;
// The largest float below 1: the envelope never reaches full scale.
constexpr float kCeiling = 0.99999994f;
// Peak decay per sample at 48 kHz.
constexpr double kDecayAt48k = 0.999725341796875;

}  // namespace

CFx091Dsp::Work CFx091Dsp::InitialWork()
{
    // Zero-initialised, then each band's ceiling is set and the gain meters start at unity, the
    // same resting value ReleaseReadMeters gives them.
    CFx091Dsp::Work w{};
    for (int32_t j = 0; j < CFx091Dsp::kNumBands; ++j)
    {
        w.ceiling[j] = kCeiling;
        w.meter[CFx091Dsp::kMeterGainL + j] = 1.0f;
        w.meter[CFx091Dsp::kMeterGainR + j] = 1.0f;
    }
    return w;
}

namespace {

bool IsGainMeter(int32_t i)
{
    // Relies on the gain meters preceding kMeterDetectL in the meter layout.
    return i < CFx091Dsp::kMeterDetectL;
}

}  // namespace

CFx091Dsp::CFx091Dsp(FxDspState* state, int32_t capacity)
    : CFxRunDsp(state, capacity, kTable, kSlots)
{
    Attach();
}

void CFx091Dsp::LoadDefaults()
{
    m_fGainAdjustDb = kDefaultGainAdjustDb;
    m_fAttackMs = kDefaultAttackMs;
    m_fReleaseMs = kDefaultReleaseMs;
}

// ---- processing ------------------------------------------------------------

void CFx091Dsp::ReleaseReadMeters()
{
    for (int32_t i = 0; i < kNumMeters; ++i)
        m_meterReads.Release(i, m_pWork->meter[i], IsGainMeter(i) ? 1.0f : 0.0f);
}

template <bool Adding>
void CFx091Dsp::Run(float** inputs, float** outputs, int32_t frames)
{
    ReleaseReadMeters();
    Work& w = *m_pWork;
    // Meters accumulate in this local copy and are written back once after the block.
    float meter[kNumMeters];
    for (int32_t i = 0; i < kNumMeters; ++i)
        meter[i] = w.meter[i];

    RunFrame<Adding>(inputs, outputs, frames, [this, &w, &meter](FxFrame& f) {
        const float in[2] = {f.cL, f.cR};
        float band[kNumBands][2];
        for (int32_t j = 0; j < kNumBands; ++j)
        {
            const float c0 = FxLoad(w.c0[j]), c1 = FxLoad(w.c1[j]), c2 = FxLoad(w.c2[j]);
            const float offset = FxLoad(w.offset[j]);
            const float decay = FxLoad(w.decay[j]);
            const float attack = FxLoad(w.attack[j]);
            const float release = FxLoad(w.release[j]);
            const float ceiling = FxLoad(w.ceiling[j]);
            const float s = FxLoad(w.slope[j]);
            // The T (1 − s) term of the gain update below, computed once per band for both
            // channels.
            const float floorTerm = FxLoad(w.threshold[j]) * (1.0f - s);
            for (int32_t ch = 0; ch < 2; ++ch)
            {
                // Band-pass with a double real pole and unity peak gain.
                const float y = AntiDenormal(c0 * in[ch] - (c1 * w.y1[j][ch] + c0 * w.x2[ch] + c2 * w.y2[j][ch]));
                w.y2[j][ch] = w.y1[j][ch];
                w.y1[j][ch] = y;

                // The offset acts on detection only.
                const float level = std::fabs(y * offset);
                float& detect = meter[(ch == 0 ? kMeterDetectL : kMeterDetectR) + j];
                detect = level > detect ? level : detect;

                // The peak falls by decay each sample unless the new level is higher. At 48 kHz,
                // 0.99972534 per sample halves the peak in about 2520 samples, roughly 53 ms.
                const float held = w.peak[j][ch] * decay;
                const float p = AntiDenormal(level > held ? level : held);
                w.peak[j][ch] = p;
                float e = w.env[j][ch];
                // The envelope closes the attack fraction of the gap toward a rising peak and the
                // release fraction toward a falling one.
                e += (p > e ? attack : release) * (p - e);
                e = AntiDenormal(e < ceiling ? e : ceiling);
                w.env[j][ch] = e;

                // Settles where g e = T + s (e - T): the static curve of
                // threshold T and slope s, without a division; at most 1.
                float g = s * e + w.gain[j][ch] * (1.0f - e) + floorTerm;
                g = AntiDenormal(g < 1.0f ? g : 1.0f);
                w.gain[j][ch] = g;
                float& gainMeter = meter[(ch == 0 ? kMeterGainL : kMeterGainR) + j];
                gainMeter = g < gainMeter ? g : gainMeter;
                band[j][ch] = g * y;
            }
        }
        for (int32_t ch = 0; ch < 2; ++ch)
        {
            // All three bands share the input history, so it shifts only after every band has used
            // x2.
            w.x2[ch] = w.x1[ch];
            w.x1[ch] = in[ch];
        }

        // Gain Adjust is applied after limiting, both to the summed bands and to the output
        // meters.
        const float adjust = AdvanceLane(0, FxLaneRule::Offset);
        float sum[2] = {0.0f, 0.0f};
        for (int32_t ch = 0; ch < 2; ++ch)
        {
            for (int32_t j = 0; j < kNumBands; ++j)
            {
                const float level = std::fabs(adjust * band[j][ch]);
                float& out = meter[(ch == 0 ? kMeterOutputL : kMeterOutputR) + j];
                out = level > out ? level : out;
            }
            // Only the three band signals reach the output.
            sum[ch] = adjust * (band[0][ch] + band[1][ch] + band[2][ch]);
        }
        f.wL = sum[0];
        f.wR = sum[1];
    });

    for (int32_t i = 0; i < kNumMeters; ++i)
        FxStore(w.meter[i], meter[i]);
}

// ---- coefficients ------------------------------------------------------------

void CFx091Dsp::PushBands(int32_t sampleOffset, float* words, float value)
{
    for (int32_t j = 0; j < kNumBands; ++j)
        PushEvent(sampleOffset, &words[j], value);
}

void CFx091Dsp::UpdateAttack(int32_t sampleOffset)
{
    // The per-sample step fraction is one minus the pole that FxNinetyPercentPole gives for this
    // time at the current rate.
    PushBands(sampleOffset, m_pWork->attack, 1.0f - FxNinetyPercentPole(SampleRate(), m_fAttackMs));
}

void CFx091Dsp::UpdateRelease(int32_t sampleOffset)
{
    PushBands(sampleOffset, m_pWork->release, 1.0f - FxNinetyPercentPole(SampleRate(), m_fReleaseMs));
}

void CFx091Dsp::UpdateGainAdjust(int32_t sampleOffset)
{
    // The slot 0 move in dB is combined with the Gain Adjust value within the
    // kGainAdjustMin..kGainAdjustMax limits.
    const float gain = FxLimitedGain(m_fGainAdjustDb, SlotMove(0), kGainAdjustMin, kGainAdjustMax);
    QueueLane(0, gain, sampleOffset, FxLaneRule::Offset);
}

// ---- parameters --------------------------------------------------------------

void CFx091Dsp::UpdateSlotTarget(int32_t, int32_t sampleOffset)
{
    UpdateGainAdjust(sampleOffset);
}

float CFx091Dsp::SetOwnParameter(int32_t index, float x, float real, int32_t sampleOffset)
{
    Work& w = *m_pWork;
    switch (index)
    {
    case kRatio:
    {
        const float s = RatioToSlope(real);
        // A slope outside 0..1, including NaN, falls back to 0.
        PushBands(sampleOffset, w.slope, s >= 0.0f && s <= 1.0f ? s : 0.0f);
        break;
    }
    case kThreshold:
        // The default of −25 dB gives about 0.056.
        PushBands(sampleOffset, w.threshold, DecibelsToGain(real));
        break;
    case kAttack:
        m_fAttackMs = real;
        UpdateAttack(sampleOffset);
        break;
    case kRelease:
        m_fReleaseMs = real;
        UpdateRelease(sampleOffset);
        break;
    case kGainAdjust:
        m_fGainAdjustDb = real;
        UpdateGainAdjust(sampleOffset);
        break;
    default:  // the band offsets
        // Relies on Low, Mid and High Offset being consecutive from kLowOffset and being the only
        // indices left. These gains scale detection only: 0 dB gives 1, −40 dB gives 0.01.
        PushEvent(sampleOffset, &w.offset[index - kLowOffset], DecibelsToGain(real));
        break;
    }
    return x;
}

void CFx091Dsp::GetParameterDisplay(int32_t index, char* text, float value)
{
    // Ratio shows the slope it produces rather than the table value; a null text falls through to
    // the base.
    if (index == kRatio && text)
        FormatRatio(RatioToSlope(Table().Real(index, SanitizeParameter(value))), text);
    else
        CZ7163FxTableDsp::GetParameterDisplay(index, text, value);
}

// ---- rate and life cycle -----------------------------------------------------

void CFx091Dsp::SetSampleRate(float rate)
{
    // Called first so that SampleRate() below returns the new rate.
    CZ7163FxDsp::SetSampleRate(rate);
    const float fs = SampleRate();
    Work& w = *m_pWork;
    for (int32_t j = 0; j < kNumBands; ++j)
    {
        // Not prewarped: the top band peaks near 8.1 kHz at 48 kHz. Centres
        // stay below 0.45 fs at low rates.
        const float f = kCentreHz[j] < 0.45f * fs ? kCentreHz[j] : 0.45f * fs;
        // c1 and c2 expand ((1 + a) − (1 − a) z⁻¹)² over d = (1 + a)², a double pole at (1 − a)/(1
        // + a). For 140 Hz at 48 kHz, a ≈ 0.00916 and the pole ≈ 0.9818. At a 16 kHz rate the top
        // centre drops to 0.45 × 16000 = 7200 Hz.
        const float a = 3.1415927f * f / fs;
        const float d = 1.0f + 2.0f * a + a * a;
        PushEvent(0, &w.c0[j], 2.0f * a / d);
        PushEvent(0, &w.c1[j], -2.0f * (1.0f - a * a) / d);
        PushEvent(0, &w.c2[j], (1.0f - 2.0f * a + a * a) / d);
    }
    UpdateAttack(0);
    UpdateRelease(0);
    UpdateGainAdjust(0);
    // Raising the 48 kHz decay to the power 48000 / fs keeps the decay per second the same; at 96
    // kHz it becomes the square root, about 0.99986.
    PushBands(0, w.decay, static_cast<float>(std::pow(kDecayAt48k, 48000.0 / fs)));
}

void CFx091Dsp::Reset()
{
    CZ7163FxDsp::Reset();
    Work& w = *m_pWork;
    for (int32_t ch = 0; ch < 2; ++ch)
    {
        // Filter histories, peaks and envelopes restart from silence; meters and coefficients are
        // left as they are.
        w.x1[ch] = w.x2[ch] = 0.0f;
        for (int32_t j = 0; j < kNumBands; ++j)
        {
            w.y1[j][ch] = w.y2[j][ch] = 0.0f;
            w.peak[j][ch] = w.env[j][ch] = 0.0f;
            // Unity: a quiet signal after a reset is not held down while the
            // gains would climb back from 0 at the rate of its envelope.
            w.gain[j][ch] = 1.0f;
        }
    }
}

}  // namespace trov::z7163

// Registers the type with the FX registry under the four-character id shown.
BREVILON_REGISTER_FX_DSP(trov::z7163::CFx091Dsp, "mlt1")
