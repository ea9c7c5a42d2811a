/*
 * Implements the reverberator's per-sample processing and the derivation of its coefficients from
 * the voicing, the sample rate and the own parameters. Parameter changes only update cached values
 * here, while the working-memory words that Run reads are changed through scheduled events at a
 * sample offset. ApplySampleRate rescales every line length from 48 kHz and rebuilds the fixed
 * stages. Reinitialize rebuilds the words before the lines from scratch, runs ApplySampleRate,
 * then clears the lines and filter history through Reset. Run assumes a bound state, because
 * m_work is dereferenced without a check.
 */
#include "effects/types/family/reverb_family.h"

#include <cmath>
#include <cstring>

#include "effects/dsp/fx_math.h"
#include "values/param_value.h"

namespace trov::z7163 {

namespace {

// Each ring's frame count is a power of two, so ANDing with the mask wraps an index, e.g. 65536
// frames give the mask 65535.
constexpr uint32_t kPreDelayMask = CFxReverbDsp::kPreDelayFrames - 1;
constexpr uint32_t kDiffuserMask = CFxReverbDsp::kDiffuserFrames - 1;
constexpr uint32_t kCombMask = CFxReverbDsp::kCombFrames - 1;
constexpr float kDesignRate = 48000.0f;  // the rate the voicings' lengths are given for
constexpr float kThruHz = 20000.0f;
constexpr float kLowShelfHz = 500.0f;
constexpr float kHighShelfHz = 1500.0f;
constexpr float kCombSign[4] = {1.0f, -1.0f, 1.0f, -1.0f};

constexpr int32_t kLaneDry = 0;  // dry gain of the shaped law

constexpr FxCommonRow kReverbCommon[] = {
    {1, nullptr, nullptr, CFxReverbDsp::kDefaultDryWet},
};

// A length given for 48 kHz at the rate fs, kept inside its line.
int32_t Scaled(int32_t length, float fs, uint32_t mask)
{
    // Example: a length of 7103 at 44.1 kHz gives 0.91875 * 7103 = 6525.88, truncated to 6525; the
    // result is then held between 1 and the mask.
    const auto n = static_cast<int32_t>(fs / kDesignRate * static_cast<float>(length));
    const auto limit = static_cast<int32_t>(mask);
    return n < 1 ? 1 : (n > limit ? limit : n);
}

}  // namespace

CFxReverbDsp::CFxReverbDsp(FxDspState* state, int32_t capacity, const FxParamTable& table,
                           const ReverbVoicing& voicing)
    : CFxRunDsp(state, capacity, table, nullptr, kReverbCommon), m_voicing(voicing)
{
    // Without a state m_work stays null until BindState supplies one.
    m_work = GetState() ? WorkArea<Work>() : nullptr;
    LoadDefaults();
}

void CFxReverbDsp::LoadDefaults()
{
    LoadOwnDefaults();
    const FxParamTable& t = Table();
    m_time = t.RealDefault(kTime);
    m_highDamp = t.RealDefault(kHighDamp);
    m_preDelayMs = t.RealDefault(kPreDelay);
    m_lowGainDb = t.RealDefault(kLowGain);
    m_highGainDb = t.RealDefault(kHighGain);
    // Falls back to the default rate when no state is bound yet.
    const float fs = GetState() ? SampleRate() : FxDspDefaultWords.sampleRate;
    m_lowShelfK = LowShelfPrewarp(kLowShelfHz, fs);
    m_highShelfK = HighShelfPrewarp(kHighShelfHz, fs);
}

void CFxReverbDsp::FormatDamp(float hz, char* text)
{
    FormatFrequencyThru(hz > kMinDampHz ? hz : kMinDampHz, text);
}

// ---- processing ------------------------------------------------------------

template <bool Adding>
void CFxReverbDsp::Run(float** inputs, float** outputs, int32_t frames)
{
    Work& w = *m_work;
    RunFrame<Adding>(inputs, outputs, frames, [this, &w](FxFrame& f) {
        f.dry = AdvanceLane(kLaneDry, FxLaneRule::Offset);
        // The counter decrements every sample, so a read at n + L finds what was written L samples
        // earlier.
        const uint32_t n = w.counter;

        // Pre-EQ on the sum of the channels; each stage takes the output of
        // the stage before one sample late.
        const float x = (f.cL + f.cR) * FxLoad(w.inputGain);
        // Stage 1 is the only full biquad; stages 2 to 4 are first-order, each taking the previous
        // stage's last output as its current input.
        const float e1 = FlushTiny(w.b0[0] * x + w.b1[0] * w.x1 + w.b2 * w.x2 + w.a1[0] * w.y1[0] + w.a2 * w.y2[0]);
        const float e2 = FlushTiny(w.b0[1] * w.y1[0] + w.b1[1] * w.y2[0] + w.a1[1] * w.y1[1]);
        const float e3 = FlushTiny(FxLoad(w.b0[2]) * w.y1[1] + FxLoad(w.b1[2]) * w.y2[1] + FxLoad(w.a1[2]) * w.y1[2]);
        const float e4 = FlushTiny(FxLoad(w.b0[3]) * w.y1[2] + FxLoad(w.b1[3]) * w.y2[2] + FxLoad(w.a1[3]) * w.y1[3]);
        // History moves only after all four stages have been computed, and each y2 is shifted
        // before its y1 is overwritten, so every stage reads last sample's values.
        w.x2 = w.x1;
        w.x1 = x;
        w.y2[0] = w.y1[0];
        w.y2[1] = w.y1[1];
        w.y2[2] = w.y1[2];
        w.y1[0] = e1;
        w.y1[1] = e2;
        w.y1[2] = e3;
        w.y1[3] = e4;

        // Pre-delay and its thru path.
        w.preDelayLine[n & kPreDelayMask] = e4;
        const auto preDelay = static_cast<uint32_t>(FxLoad(w.preDelay));
        // The thru term adds the undelayed pre-EQ output, scaled 0..1, to the delayed tap.
        const float x0 = FxLoad(w.thru) * e4 + w.preDelayLine[(n + preDelay) & kPreDelayMask];

        // Diffuser: lines 0 and 1 in series on the input, lines 2 and 3 the
        // output all-passes fed with the tap sums.
        float d[4];
        // Lane 0 takes this sample's signal; lanes 1 to 3 take inputs stored on the previous
        // sample.
        float in[4] = {x0, w.lineIn[1], w.lineIn[2], w.lineIn[3]};
        float* frame = w.diffuser[n & kDiffuserMask];
        for (int32_t k = 0; k < 4; ++k)
        {
            d[k] = w.diffuser[(n + static_cast<uint32_t>(w.apLen[k])) & kDiffuserMask][k];
            // Each all-pass stores v = in + g*d and outputs d - g*v.
            in[k] = AntiDenormal(in[k] + w.apGain[k] * d[k]);
        }
        for (int32_t k = 0; k < 4; ++k)
        {
            frame[k] = in[k];
            w.lineOut[k] = d[k] - w.apGain[k] * in[k];
        }
        w.lineIn[1] = w.lineOut[0];

        // Combs with their damping, fed with line 1.
        const float feed = w.lineOut[1];
        float* combFrame = w.combs[n & kCombMask];
        for (int32_t k = 0; k < 4; ++k)
        {
            // The clamp keeps each comb's recirculating value within -1..1.
            const float c = FxClamp(w.combs[(n + static_cast<uint32_t>(w.combLen[k])) & kCombMask][k] *
                                            FxLoad(w.combGain[k]) +
                                        feed,
                                    -1.0f, 1.0f);
            // An inverting one-pole low-pass.
            const float s = FlushTiny((c + w.dampState[k]) * FxLoad(w.dampCoef[k]) - c);
            w.dampState[k] = s;
            combFrame[k] = s;
        }

        // Tap sums for the output all-passes of the next sample.
        float a = 0.0f;
        float b = 0.0f;
        for (int32_t k = 0; k < 4; ++k)
        {
            a += w.combs[(n + static_cast<uint32_t>(w.tapsA[k])) & kCombMask][k];
            b += w.combs[(n + static_cast<uint32_t>(w.tapsB[k])) & kCombMask][k];
        }
        // Each output all-pass gets half the sum of its four taps, one tap per comb.
        w.lineIn[2] = 0.5f * a;
        w.lineIn[3] = 0.5f * b;

        f.wL = w.lineOut[2];
        f.wR = w.lineOut[3];
        // Unsigned wrap-around is harmless, since every index is masked.
        w.counter = n - 1;
    });
}

// ---- derived values ----------------------------------------------------------

void CFxReverbDsp::UpdateTime(int32_t sampleOffset)
{
    // Each comb loses 60 dB in the reverb time: its gain per pass is
    // 0.001^(t/RT) for its pass time t at 48 kHz. The lengths scale with the
    // rate, so the gains hold at every rate.
    float gains[4];
    for (int32_t k = 0; k < 4; ++k)
    {
        // Example: a 4801-sample comb gives t = 0.1 s, and at RT = 2 s its gain is 0.001^0.05,
        // about 0.708, with the comb's sign applied.
        const double t = static_cast<double>(m_voicing.lines.combLen[k] - 1) / kDesignRate;
        gains[k] = kCombSign[k] * static_cast<float>(std::pow(0.001, t / static_cast<double>(m_time)));
    }
    PushEvent4(sampleOffset, m_work->combGain, gains);
}

void CFxReverbDsp::UpdateShelf(int32_t which, int32_t sampleOffset)
{
    // which 0 selects the low shelf (stage 3) and 1 the high shelf (stage 4).
    const float gain = DecibelsToGain(which == 0 ? m_lowGainDb : m_highGainDb);
    BiquadCoefficients c;
    ShelfCoefficients(gain, which == 0 ? m_lowShelfK : m_highShelfK, which, c);
    const int32_t stage = 2 + which;
    PushEvent(sampleOffset, &m_work->b0[stage], c.b0);
    PushEvent(sampleOffset, &m_work->b1[stage], c.b1);
    PushEvent(sampleOffset, &m_work->a1[stage], c.a1);
}

void CFxReverbDsp::UpdateDamping(int32_t sampleOffset)
{
    const float hz = m_highDamp > kMinDampHz ? m_highDamp : kMinDampHz;
    const float fs = SampleRate();
    // Example: the 20 Hz floor at 48 kHz gives exp(-0.002618), about 0.9974.
    const float g =
        hz > kThruHz ? 0.0f : static_cast<float>(std::exp(-2.0 * 3.141592653589793 * hz / static_cast<double>(fs)));
    // The shorter combs damp less per pass, in proportion to their length.
    const auto len0 = static_cast<float>(FxLoad(m_work->combLen[0]));
    float coefs[4] = {g, 0.0f, 0.0f, 0.0f};
    // The scaled lengths must be stored before this runs; Scaled keeps combLen[0] at 1 or more, so
    // the division is defined.
    for (int32_t k = 1; k < 4; ++k)
        coefs[k] = static_cast<float>(FxLoad(m_work->combLen[k])) * g / len0;
    PushEvent4(sampleOffset, m_work->dampCoef, coefs);
}

void CFxReverbDsp::UpdatePreDelay(int32_t sampleOffset)
{
    // The added sample keeps the delay at 1 or more. Example: 60 ms at 48 kHz gives 2881 samples,
    // with a cap of 65535.
    const double samples = static_cast<double>(SampleRate()) * static_cast<double>(m_preDelayMs) / 1000.0 + 1.0;
    const auto limit = static_cast<double>(kPreDelayMask);
    PushEventInt(sampleOffset, &m_work->preDelay, static_cast<int32_t>(samples < limit ? samples : limit));
}

void CFxReverbDsp::UpdateDryWet(int32_t sampleOffset)
{
    UpdateDryWetShaped(sampleOffset, kLaneDry, FxLaneRule::Offset);
}

// ---- parameters --------------------------------------------------------------

float CFxReverbDsp::SetOwnParameter(int32_t index, float x, float v, int32_t sampleOffset)
{
    // The default branch serves kHighGain and any index not matched above.
    switch (index)
    {
    case kTime:
        m_time = v;
        UpdateTime(sampleOffset);
        break;
    case kHighDamp:
        m_highDamp = v;
        UpdateDamping(sampleOffset);
        break;
    case kPreDelay:
        m_preDelayMs = v;
        UpdatePreDelay(sampleOffset);
        break;
    case kThru:
        // Percent becomes a 0..1 factor.
        PushEvent(sampleOffset, &m_work->thru, v / 100.0f);
        break;
    case kTrim:
        // The trim is halved because the two channels are summed before the pre-EQ.
        PushEvent(sampleOffset, &m_work->inputGain, 0.5f * DecibelsToGain(v));
        break;
    case kLowGain:
        m_lowGainDb = v;
        UpdateShelf(0, sampleOffset);
        break;
    default:
        m_highGainDb = v;
        UpdateShelf(1, sampleOffset);
        break;
    }
    // The normalized value is returned unchanged.
    return x;
}

// ---- life cycle ----------------------------------------------------------------

void CFxReverbDsp::ApplySampleRate()
{
    Work& w = *m_work;
    const float fs = SampleRate();
    for (int32_t k = 0; k < 4; ++k)
    {
        w.apLen[k] = Scaled(m_voicing.lines.apLen[k], fs, kDiffuserMask);
        // A parameter change on another thread reads these.
        FxStore(w.combLen[k], Scaled(m_voicing.lines.combLen[k], fs, kCombMask));
        w.tapsA[k] = Scaled(m_voicing.lines.tapsA[k], fs, kCombMask);
        w.tapsB[k] = Scaled(m_voicing.lines.tapsB[k], fs, kCombMask);
    }

    // The fixed stages; an identity stage keeps what Reinitialize set.
    const ReverbStage& s1 = m_voicing.stage1;
    if (s1.kind == ReverbStage::Kind::Peak)
    {
        float w0 = 0.0f;
        const float k = PeakPrewarp(s1.freq, s1.q, w0, fs);
        BiquadCoefficients c;
        PeakCoefficients(s1.gain, k, w0, c);
        w.b0[0] = c.b0;
        w.b1[0] = c.b1;
        w.b2 = c.b2;
        w.a1[0] = c.a1;
        w.a2 = c.a2;
    }
    const ReverbStage& s2 = m_voicing.stage2;
    if (s2.kind == ReverbStage::Kind::LowShelf || s2.kind == ReverbStage::Kind::HighShelf)
    {
        const bool high = s2.kind == ReverbStage::Kind::HighShelf;
        BiquadCoefficients c;
        ShelfCoefficients(s2.gain, high ? HighShelfPrewarp(s2.freq, fs) : LowShelfPrewarp(s2.freq, fs), high ? 1 : 0,
                          c);
        w.b0[1] = c.b0;
        w.b1[1] = c.b1;
        w.a1[1] = c.a1;
    }

    // The shelf prewarps depend on the rate, so they are recomputed before the shelves are pushed.
    // Damping comes after the lengths because it reads combLen.
    m_lowShelfK = LowShelfPrewarp(kLowShelfHz, fs);
    m_highShelfK = HighShelfPrewarp(kHighShelfHz, fs);
    UpdateShelf(0, 0);
    UpdateShelf(1, 0);
    UpdatePreDelay(0);
    UpdateDamping(0);
}

void CFxReverbDsp::SetSampleRate(float rate)
{
    // The base must store the rate first so that SampleRate() returns it during ApplySampleRate.
    CZ7163FxDsp::SetSampleRate(rate);
    ApplySampleRate();
}

void CFxReverbDsp::Reset()
{
    CZ7163FxDsp::Reset();
    Work& w = *m_work;
    std::memset(w.preDelayLine, 0, sizeof w.preDelayLine);
    std::memset(w.diffuser, 0, sizeof w.diffuser);
    std::memset(w.combs, 0, sizeof w.combs);
    w.x1 = w.x2 = 0.0f;
    for (int32_t k = 0; k < 4; ++k)
    {
        w.y1[k] = 0.0f;
        w.dampState[k] = 0.0f;
        w.lineIn[k] = 0.0f;
        w.lineOut[k] = 0.0f;
    }
    w.y2[0] = w.y2[1] = w.y2[2] = 0.0f;
}

void CFxReverbDsp::Reinitialize()
{
    CZ7163FxDsp::Reinitialize();
    // Every word before the lines from scratch: identity stages, the
    // voicing's all-pass gains, then what the rate and the own parameters
    // as they stand give.
    Work& w = *m_work;
    // Zeroing up to the lines leaves every stage as identity once b0 is 1 (b1, a1, b2 and a2 are
    // 0). The lines themselves are cleared by Reset at the end.
    std::memset(&w, 0, offsetof(Work, preDelayLine));
    for (int32_t k = 0; k < 4; ++k)
    {
        w.b0[k] = 1.0f;
        w.apGain[k] = m_voicing.lines.apGain[k];
    }
    ApplySampleRate();
    UpdateTime(0);
    // Thru and trim use the same conversions as SetOwnParameter, taken from the stored own values.
    PushEvent(0, &w.thru, Table().Real(kThru, OwnValue(kThru)) / 100.0f);
    PushEvent(0, &w.inputGain, 0.5f * DecibelsToGain(Table().Real(kTrim, OwnValue(kTrim))));
    Reset();
}

void CFxReverbDsp::BindState(FxDspState* state)
{
    // A null state keeps the current binding.
    if (!state)
        return;
    CZ7163FxTableDsp::BindState(state);
    m_work = WorkArea<Work>();
    // Reloads the cached values and prewarps at the new state's rate.
    LoadDefaults();
}

}  // namespace trov::z7163
