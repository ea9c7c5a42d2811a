/*
 * Implements a stereo compressor that, per frame, filters each channel through a side-chain
 * biquad, tracks a held peak and an envelope, turns the envelope into a gain reduction through a
 * soft-knee curve, and applies that gain to the input delayed by the look-ahead. Parameter changes
 * update member copies (m_f…, m_b…) and push values into the shared Work block through timed
 * events, and Run reads those words back with FxLoad on every frame. The dB conversions come from
 * one read-only Tables object that all instances share. SetSampleRate rescales every per-sample
 * coefficient, and Reset clears the filter, envelope, smoother and ring state.
 */
#include "effects/types/fx200_compressor.h"

#include <bit>
#include <cmath>
#include <cstdio>

#include "effects/dsp/fx_math.h"
#include "effects/dsp/fx_registry.h"
#include "values/param_value.h"

namespace trov::z7163 {

namespace {

using enum CFx200Dsp::OwnParameter;

// The lowest setting is displayed as minus infinity instead of as a number.
constexpr float kOutputGainMin = -39.0f;  // silence
constexpr float kOutputGainMax = 24.0f;
// 63 dB is exactly the width of the -39..24 dB output-gain range, so slot 0 can move the gain
// across the whole range in either direction.
constexpr float kKinetraRangeDb = 63.0f;

// The exact comparison works because the lowest value of the parameter range is this same
// constant.
void FormatOutputGain(float db, char* text)
{
    if (db == kOutputGainMin)
        std::snprintf(text, kFxTextSize, "%s", "-oo  ");
    else
        CZ7163FxDsp::FormatSigned2(db, text);
}

// The row order follows the parameter indices kSource (32) to kOutputGain (45), and the third
// value of each row is the default that LoadDefaults repeats.
const FxParamRow kRows[] = {
    {"Envelope Source", "", 0.0f, 3.0f, 0.0f, nullptr},
    {"Envelope Detect", "", 0.0f, 1.0f, 0.0f, nullptr},
    {"Ratio", "", 0.0f, 131.0f, 0.0f, nullptr},
    {"Threshold", "dB", -40.0f, 0.0f, 0.0f, &CZ7163FxDsp::FormatSigned2},
    {"Soft Knee Width", "dB", 0.0f, 30.0f, 20.0f, &CZ7163FxDsp::FormatUnsigned2},
    {"Attack", "ms", 0.1f, 500.0f, 1.35f, &CZ7163FxDsp::FormatAutoDecimals},
    {"Release", "ms", 1.0f, 5000.0f, 123.0f, &CZ7163FxDsp::FormatAutoDecimals},
    {"Lookahead", "", 0.0f, 1.0f, 1.0f, nullptr},
    {"Sidechain", "", 0.0f, 1.0f, 0.0f, nullptr},
    {"Trigger Monitor", "", 0.0f, 1.0f, 0.0f, nullptr},
    {"Sidechain Type", "", 0.0f, 3.0f, 1.0f, nullptr},
    {"Sidechain Freq", "Hz", 20.0f, 12000.0f, 100.0f, &CZ7163FxDsp::FormatFrequency},
    {"Sidechain Q", "", 0.5f, 10.0f, 5.0f, &CZ7163FxDsp::FormatUnsigned3},
    {"Output Gain", "dB", kOutputGainMin, kOutputGainMax, 0.0f, &FormatOutputGain},
};
constexpr FxParamTable kTable(kRows);
// Only slot 0 has a range; UpdateOutputGain reads its movement through SlotMove(0).
const FxSlotRow kSlots[kFxNumSlots] = {{-kKinetraRangeDb, kKinetraRangeDb, "dB", nullptr}, {}, {}, {}};

constexpr const char* kSourceNames[4] = {"L+R", "L  ", "  R", "L R"};
constexpr const char* kDetectNames[2] = {"RMS", "Peak"};
constexpr const char* kSidechainNames[4] = {"Low Pass", "BandPass", "HighPass", "BandRjct"};
// The order matches kSidechainNames and the step that QuantizeFloor returns for the Sidechain Type
// parameter.
enum
{
    kLowPass,
    kBandPass,
    kHighPass,
    kBandReject,
};

// Peak decay and gain-smoother pole per sample at 48 kHz.
constexpr double kDecayAt48k = 0.9997249841690063;
constexpr double kSmootherAt48k = 0.974;
// The look-ahead covers the attack's first 99 %, at most 7.5 ms, and stays
// inside the ring with the three older frames the interpolation reads.
constexpr double kMaxLookaheadSeconds = 0.0075;
// 2048 - 4 = 2044 frames: with the delay at this limit, the oldest frame the interpolation reads
// (read - 3) is still one the ring has not overwritten.
constexpr int32_t kMaxLookahead = CFx200Dsp::kRingFrames - CFx200Dsp::kPhases;
constexpr uint32_t kRingMask = CFx200Dsp::kRingFrames - 1;

// The 16-tap prototype of the interpolation and the decimation is
// c0..c7, c7..c0; its taps add up to 2.0047.
constexpr float kTap[8] = {-0.002598654f, -0.010837444f, -0.024831036f, -0.021539172f,
                           0.040934589f,  0.18115327f,   0.35765922f,   0.48234981f};

// Levels in dB from the float's exponent and a table over one octave of its
// mantissa; gains of a reduction in 1/51.2 dB steps.
constexpr int32_t kLogSteps = 8192;
// Each octave of linear power is 3.0103 dB, so the exponent of the float gives whole octaves and
// the table supplies the rest.
constexpr float kDbPerOctave = 3.0103f;  // 10 log10(2)
constexpr float kGainStepsPerDb = 51.2f;
// 40 dB is the largest reduction a level at or below full scale can meet;
// one entry more for the interpolation at that end.
constexpr int32_t kGainSteps = 2048;
constexpr float kFloorLevel = 1.17549435e-38f;  // 2^-126

}  // namespace

// Lookup tables that replace log10 and pow in the per-frame loop; the extra entry at the end of
// each table lets the interpolation read i + 1 at the last index.
struct CFx200Dsp::Tables
{
    float log[kLogSteps + 2];   // 10 log10(1 + i / 8192)
    float gain[kGainSteps + 2]; // 10^(-i / 1024): the gain of a reduction of i / 51.2 dB

    Tables()
    {
        // Entry i covers mantissa 1 + i/8192, so log[8192] is 10 log10(2), which makes the octave
        // boundaries meet.
        for (int32_t i = 0; i < kLogSteps + 2; ++i)
            log[i] = static_cast<float>(10.0 * std::log10(1.0 + i / static_cast<double>(kLogSteps)));
        for (int32_t i = 0; i < kGainSteps + 2; ++i)
            gain[i] = static_cast<float>(std::pow(10.0, -i / (static_cast<double>(kGainStepsPerDb) * 20.0)));
    }

    // 10 log10(j) for j in 2^-126..1.
    float Db(float j) const
    {
        // The input must be a positive normal float, because the exponent and mantissa are read
        // straight from its bit pattern; Run clamps the envelope into 2^-126..1 before calling
        // this.
        const uint32_t bits = std::bit_cast<uint32_t>(j);
        const auto exponent = static_cast<int32_t>(bits >> 23) - 127;
        const uint32_t mantissa = bits & 0x7FFFFFu;
        // The top 13 mantissa bits choose the table step, and the low 10 bits are the linear
        // fraction between two steps.
        const uint32_t i = mantissa >> 10;  // 23 - 13 bits: 8192 steps per octave
        const float fraction = static_cast<float>(mantissa & 1023u) * (1.0f / 1024.0f);
        // For example, j = 0.5 has exponent -1 and mantissa 0, which gives -3.0103 dB; j = 1.0
        // gives 0 dB.
        return static_cast<float>(exponent) * kDbPerOctave + log[i] + (log[i + 1] - log[i]) * fraction;
    }

    // The linear gain of a reduction in dB (0 dB and more).
    float Gain(float reductionDb) const
    {
        // For example, 6 dB gives x = 307.2, which interpolates between gain[307] and gain[308],
        // about 0.501.
        float x = reductionDb * kGainStepsPerDb;
        // Reductions above 40 dB stop at the last step, whose gain is 10^-2 (-40 dB).
        x = x < static_cast<float>(kGainSteps) ? x : static_cast<float>(kGainSteps);
        const auto i = static_cast<int32_t>(x);
        return gain[i] + (gain[i + 1] - gain[i]) * (x - static_cast<float>(i));
    }
};

namespace {

const CFx200Dsp::Tables& SharedTables()
{
    // Built once, by the first constructor; read-only afterwards.
    static const CFx200Dsp::Tables tables;
    return tables;
}

}  // namespace

// side[0] = 1 with the other coefficients at 0 makes the side chain pass its input unchanged until
// UpdateSidechainFilter runs; smootherIn = 1 - pole gives the gain smoother a DC gain of 1.
CFx200Dsp::Work CFx200Dsp::InitialWork()
{
    CFx200Dsp::Work w{};
    w.decay = static_cast<float>(kDecayAt48k);
    w.smootherPole = static_cast<float>(kSmootherAt48k);
    w.smootherIn = 1.0f - w.smootherPole;
    w.levelScale = 1.0f;
    w.side[0] = 1.0f;
    return w;
}

CFx200Dsp::CFx200Dsp(FxDspState* state, int32_t capacity)
    : CFxRunDsp(state, capacity, kTable, kSlots), m_pTables(&SharedTables())
{
    Attach();
}

// These match the defaults in kRows; m_fAttackPole stays 0, so the look-ahead works out to 0
// frames until UpdateAttack computes the pole.
void CFx200Dsp::LoadDefaults()
{
    m_fOutputGainDb = 0.0f;
    m_fAttackMs = 1.35f;
    m_fReleaseMs = 123.0f;
    m_fOneMinusSlope = 0.0f;
    m_fThresholdDb = 0.0f;
    m_fKneeDb = 20.0f;
    m_fAttackPole = 0.0f;
    m_bLookahead = true;
    m_bSidechain = false;
    m_iSidechainType = kBandPass;
    m_fSidechainHz = 100.0f;
    m_fSidechainQ = 5.0f;
}

// Word indices are converted to byte offsets and compared with the five int32_t/uint32_t fields of
// Work.
bool CFx200Dsp::IsIntegerWord(size_t word)
{
    const size_t byte = word * sizeof(float);
    return byte == offsetof(Work, separate) || byte == offsetof(Work, peakMode) || byte == offsetof(Work, monitor) ||
           byte == offsetof(Work, delay) || byte == offsetof(Work, counter);
}

int32_t CFx200Dsp::GetLookahead() const
{
    // Returns 0 when no working memory is attached.
    return m_pWork ? FxLoad(m_pWork->delay) : 0;
}

// ---- processing ------------------------------------------------------------

template <bool Adding>
void CFx200Dsp::Run(float** inputs, float** outputs, int32_t frames)
{
    Work& w = *m_pWork;
    for (int32_t ch = 0; ch < 2; ++ch)
        m_meterReads.Release(ch, w.meter[ch], 0.0f);
    // Local copies of the meters collect the largest reduction over the block and are written back
    // once, after the frame loop.
    float meter[2] = {w.meter[0], w.meter[1]};
    const Tables& tables = *m_pTables;

    RunFrame<Adding>(inputs, outputs, frames, [this, &w, &meter, &tables](FxFrame& f) {
        const float in[2] = {f.cL, f.cR};

        // Side chain, peak hold and envelope per channel.
        const float b0 = FxLoad(w.side[0]), b1 = FxLoad(w.side[1]), b2 = FxLoad(w.side[2]);
        const float a1 = FxLoad(w.side[3]), a2 = FxLoad(w.side[4]);
        const float decay = FxLoad(w.decay);
        const float attack = FxLoad(w.attack);
        const float release = FxLoad(w.release);
        const bool peakMode = FxLoad(w.peakMode) != 0;
        float side[2];
        for (int32_t ch = 0; ch < 2; ++ch)
        {
            // A direct-form biquad in which a1 and a2 are added, so their signs must come from the
            // coefficient functions; a pass-through filter (b0 = 1) leaves t equal to the input.
            const float t = AntiDenormal(b0 * in[ch] + b1 * w.sideX1[ch] + b2 * w.sideX2[ch] + a1 * w.sideY1[ch] +
                                         a2 * w.sideY2[ch]);
            w.sideX2[ch] = w.sideX1[ch];
            w.sideX1[ch] = in[ch];
            w.sideY2[ch] = w.sideY1[ch];
            w.sideY1[ch] = t;
            side[ch] = t;

            // The peak jumps up to a new magnitude at once and otherwise decays geometrically by
            // decay on each frame.
            const float held = w.peak[ch] * decay;
            const float magnitude = std::fabs(t);
            w.peak[ch] = AntiDenormal(magnitude > held ? magnitude : held);
            // In RMS mode the envelope smooths t², the mean square, and in peak mode it smooths
            // the held peak amplitude.
            const float target = peakMode ? w.peak[ch] : t * t;
            const float e = w.env[ch];
            // A rising target uses the attack coefficient and a falling one uses the release
            // coefficient; both are 1 minus a pole, so the envelope moves that share of the
            // remaining distance.
            w.env[ch] = AntiDenormal(e + (target > e ? attack : release) * (target - e));
        }
        if (!FxLoad(w.separate))
        {
            // With Source L the weights {1, 0} copy the left envelope into both channels; the next
            // frame then starts both channels from this shared value.
            const float combined = w.env[1] * FxLoad(w.weights[1]) + w.env[0] * FxLoad(w.weights[0]);
            w.env[0] = w.env[1] = combined;
        }

        // Gain reduction in dB from the static curve with its soft knee.
        const float scale = FxLoad(w.levelScale);
        const float threshold = FxLoad(w.threshold);
        const float bottom = FxLoad(w.kneeBottom);
        const float top = FxLoad(w.kneeTop);
        const float oneMinusSlope = FxLoad(w.oneMinusSlope);
        const float knee = FxLoad(w.kneeFactor);
        float reduction[2];
        for (int32_t ch = 0; ch < 2; ++ch)
        {
            // Clamping keeps Db's input a normal float no greater than 1, so levels range up to 0
            // dB before scaling.
            float j = w.env[ch] > kFloorLevel ? w.env[ch] : kFloorLevel;
            j = j < 1.0f ? j : 1.0f;
            // A scale of 2 converts the 10 log10 of a peak amplitude to 20 log10 dB, while the
            // mean square needs no factor.
            const float level = tables.Db(j) * scale;
            float r = 0.0f;
            // Above the knee the curve is linear and inside it quadratic. With threshold -20 dB
            // and knee 20 dB (bottom -30, top -10), a level of -10 dB gives 20² · (1 - s)/40 =
            // 10(1 - s) from the knee and (−10 + 20)(1 - s) = 10(1 - s) from the straight line, so
            // the two meet.
            if (level > top)
                r = (level - threshold) * oneMinusSlope;
            else if (level > bottom)
                r = (level - bottom) * (level - bottom) * knee;
            reduction[ch] = r;
            // The meter keeps the largest reduction of either curve segment.
            meter[ch] = r > meter[ch] ? r : meter[ch];
        }

        // The output-gained frame goes into the look-ahead ring.
        const float outputGain = AdvanceLane(0, FxLaneRule::Offset);
        const uint32_t pos = w.counter & kRingMask;
        w.ring[pos][0] = outputGain * in[0];
        w.ring[pos][1] = outputGain * in[1];
        ++w.counter;
        // The unsigned subtraction wraps correctly and is masked on every read; with delay 0 the
        // read position is the frame just written.
        const uint32_t read = pos - static_cast<uint32_t>(FxLoad(w.delay));

        const float pole = FxLoad(w.smootherPole);
        const float inScale = FxLoad(w.smootherIn);
        const bool monitor = FxLoad(w.monitor) != 0;
        float out[2];
        for (int32_t ch = 0; ch < 2; ++ch)
        {
            // The gain glides at four times the rate.
            const float p = inScale * tables.Gain(reduction[ch]);
            float g[kPhases];
            float last = w.gain[ch];
            for (float& gk : g)
                last = gk = pole * last + p;
            w.gain[ch] = last;

            // Interpolation: the four polyphase branches of the prototype on
            // the delayed signal, each times its sub-sample gain.
            const float x0 = w.ring[read & kRingMask][ch];
            const float x1 = w.ring[(read - 1) & kRingMask][ch];
            const float x2 = w.ring[(read - 2) & kRingMask][ch];
            const float x3 = w.ring[(read - 3) & kRingMask][ch];
            // Phase k uses prototype taps k, k+4, k+8 and k+12; with the mirrored layout c0..c7,
            // c7..c0 these are the kTap indices listed.
            const float u[kPhases] = {
                (kTap[0] * x0 + kTap[4] * x1 + kTap[7] * x2 + kTap[3] * x3) * g[0],
                (kTap[1] * x0 + kTap[5] * x1 + kTap[6] * x2 + kTap[2] * x3) * g[1],
                (kTap[2] * x0 + kTap[6] * x1 + kTap[5] * x2 + kTap[1] * x3) * g[2],
                (kTap[3] * x0 + kTap[7] * x1 + kTap[4] * x2 + kTap[0] * x3) * g[3],
            };

            // Decimation: the prototype over the last 16 sub-samples, oldest
            // first.
            const float(&h)[3][kPhases][2] = w.history;
            // The four loops walk the 16-tap prototype in order: the oldest sample's sub-samples
            // meet c0..c3, then c4..c7, c7..c4 and, for the current frame, c3..c0.
            float y = 0.0f;
            for (int32_t k = 0; k < kPhases; ++k)
                y += kTap[k] * h[2][k][ch];
            for (int32_t k = 0; k < kPhases; ++k)
                y += kTap[4 + k] * h[1][k][ch];
            for (int32_t k = 0; k < kPhases; ++k)
                y += kTap[7 - k] * h[0][k][ch];
            for (int32_t k = 0; k < kPhases; ++k)
                y += kTap[3 - k] * u[k];
            // The shift runs after the sum so that the sum still sees the previous three samples.
            for (int32_t k = 0; k < kPhases; ++k)
            {
                w.history[2][k][ch] = w.history[1][k][ch];
                w.history[1][k][ch] = w.history[0][k][ch];
                w.history[0][k][ch] = u[k];
            }
            // The monitor output is the side-chain signal of this frame, taken without the ring
            // delay or the gain stage.
            out[ch] = monitor ? side[ch] : y;
        }
        f.wL = out[0];
        f.wR = out[1];
    });

    FxStore(w.meter[0], meter[0]);
    FxStore(w.meter[1], meter[1]);
}

// ---- coefficients ------------------------------------------------------------

void CFx200Dsp::UpdateKnee(int32_t sampleOffset)
{
    // At a knee width of 0 the factor is 0 and kneeBottom equals kneeTop, so the quadratic branch
    // in Run can never be reached.
    const float knee = m_fKneeDb > 0.0f ? m_fOneMinusSlope * 0.5f / m_fKneeDb : 0.0f;
    PushEvent(sampleOffset, &m_pWork->kneeFactor, knee);
}

void CFx200Dsp::UpdateKneeBounds(int32_t sampleOffset)
{
    // The knee is centred on the threshold, half its width below and half above.
    PushEvent(sampleOffset, &m_pWork->kneeBottom, m_fThresholdDb - 0.5f * m_fKneeDb);
    PushEvent(sampleOffset, &m_pWork->kneeTop, m_fThresholdDb + 0.5f * m_fKneeDb);
}

void CFx200Dsp::UpdateAttack(int32_t sampleOffset)
{
    // The pole is stored because UpdateLookahead reads it, so it has to be set before that call.
    m_fAttackPole = FxNinetyPercentPole(SampleRate(), m_fAttackMs);
    PushEvent(sampleOffset, &m_pWork->attack, 1.0f - m_fAttackPole);
    UpdateLookahead(sampleOffset);
}

void CFx200Dsp::UpdateRelease(int32_t sampleOffset)
{
    PushEvent(sampleOffset, &m_pWork->release, 1.0f - FxNinetyPercentPole(SampleRate(), m_fReleaseMs));
}

void CFx200Dsp::UpdateLookahead(int32_t sampleOffset)
{
    int32_t delay = 0;
    if (m_bLookahead)
    {
        const double cap = static_cast<double>(SampleRate()) * kMaxLookaheadSeconds;
        // The samples the attack needs to cover 99 % of a step.
        const double pole = m_fAttackPole;
        // The number of frames is ln(0.01)/ln(pole); for example, a pole of 0.99 needs about 458
        // frames, which at 48 kHz is capped to 360 (7.5 ms).
        double needed = pole > 0.0 && pole < 1.0 ? std::log(0.01) / std::log(pole) : (pole >= 1.0 ? cap : 0.0);
        needed = needed > 0.0 ? needed : 0.0;
        delay = static_cast<int32_t>(needed < cap ? needed : cap);
        // The second limit matters only at very high sample rates, where 7.5 ms would exceed 2044
        // frames.
        delay = delay < kMaxLookahead ? delay : kMaxLookahead;
    }
    PushEventInt(sampleOffset, &m_pWork->delay, delay);
}

void CFx200Dsp::UpdateSidechainFilter(int32_t sampleOffset)
{
    // When the side chain is off, b0 = 1 and everything else 0, so the biquad passes its input
    // unchanged.
    BiquadCoefficients c{1.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    if (m_bSidechain)
    {
        const float fs = SampleRate();
        switch (m_iSidechainType)
        {
        case kLowPass:
            LowPass1Coefficients(m_fSidechainHz, c, fs);
            break;
        case kBandPass:
            BandPassCoefficients(m_fSidechainHz, m_fSidechainQ, c, fs);
            break;
        case kHighPass:
            HighPass1Coefficients(m_fSidechainHz, c, fs);
            break;
        // Covers kBandReject as well as any other stored value.
        default:
            BandRejectCoefficients(m_fSidechainHz, m_fSidechainQ, c, fs);
            break;
        }
    }
    // The first four coefficients go out in one event and a2 in a separate one.
    const float first[4] = {c.b0, c.b1, c.b2, c.a1};
    PushEvent4(sampleOffset, m_pWork->side, first);
    PushEvent(sampleOffset, &m_pWork->side[4], c.a2);
}

void CFx200Dsp::UpdateOutputGain(int32_t sampleOffset)
{
    // The dB setting and the slot movement are combined and limited to the -39..24 dB range before
    // being queued on lane 0, which Run advances frame by frame.
    const float gain = FxLimitedGain(m_fOutputGainDb, SlotMove(0), kOutputGainMin, kOutputGainMax);
    QueueLane(0, gain, sampleOffset, FxLaneRule::Offset);
}

// ---- parameters --------------------------------------------------------------

void CFx200Dsp::UpdateSlotTarget(int32_t, int32_t sampleOffset)
{
    // Slot 0 is the only slot with a range, so the slot index is ignored.
    UpdateOutputGain(sampleOffset);
}

float CFx200Dsp::SetOwnParameter(int32_t index, float x, float real, int32_t sampleOffset)
{
    Work& w = *m_pWork;
    switch (index)
    {
    case kSource:
    {
        // The return value is the step mapped back to 0..1 (step/3), so the stored parameter sits
        // exactly on the chosen step.
        const int32_t step = QuantizeFloor(x, 4, 0);
        // L+R, L, R: one combined envelope; L R: each channel its own.
        static constexpr float kWeights[4][2] = {{0.5f, 0.5f}, {1.0f, 0.0f}, {0.0f, 1.0f}, {0.0f, 0.0f}};
        PushEvent(sampleOffset, &w.weights[0], kWeights[step][0]);
        PushEvent(sampleOffset, &w.weights[1], kWeights[step][1]);
        // L R is the only source that keeps the two envelopes separate; for the other three the
        // weights in kWeights combine them.
        PushEventInt(sampleOffset, &w.separate, step == 3 ? 1 : 0);
        return static_cast<float>(step) / 3.0f;
    }
    case kDetect:
    {
        const int32_t step = QuantizeFloor(x, 2, 0);
        // Peak mode doubles the dB level to match the scale of an amplitude detector, as Run
        // explains.
        PushEvent(sampleOffset, &w.levelScale, step == 0 ? 1.0f : 2.0f);
        PushEventInt(sampleOffset, &w.peakMode, step);
        return static_cast<float>(step);
    }
    case kRatio:
        m_fOneMinusSlope = 1.0f - RatioToSlope(real);
        PushEvent(sampleOffset, &w.oneMinusSlope, m_fOneMinusSlope);
        // The knee factor depends on the slope, so it is recomputed here; the knee bounds do not
        // depend on it.
        UpdateKnee(sampleOffset);
        break;
    case kThreshold:
        m_fThresholdDb = real;
        PushEvent(sampleOffset, &w.threshold, real);
        // Only the bounds depend on the threshold; the knee factor does not.
        UpdateKneeBounds(sampleOffset);
        break;
    case kKnee:
        m_fKneeDb = real;
        UpdateKneeBounds(sampleOffset);
        UpdateKnee(sampleOffset);
        break;
    case kAttack:
        m_fAttackMs = real;
        UpdateAttack(sampleOffset);
        break;
    case kRelease:
        m_fReleaseMs = real;
        UpdateRelease(sampleOffset);
        break;
    case kLookahead:
        m_bLookahead = IsOn(x);
        UpdateLookahead(sampleOffset);
        // The look-ahead is recomputed from the attack pole that was last stored.
        return m_bLookahead ? 1.0f : 0.0f;
    case kSidechain:
        m_bSidechain = IsOn(x);
        UpdateSidechainFilter(sampleOffset);
        return m_bSidechain ? 1.0f : 0.0f;
    case kMonitor:
        PushEventInt(sampleOffset, &w.monitor, IsOn(x) ? 1 : 0);
        return IsOn(x) ? 1.0f : 0.0f;
    case kSidechainType:
        // Stored because SetSampleRate and the frequency and Q cases rebuild the filter from this
        // value.
        m_iSidechainType = QuantizeFloor(x, 4, 0);
        UpdateSidechainFilter(sampleOffset);
        return static_cast<float>(m_iSidechainType) / 3.0f;
    case kSidechainFreq:
        m_fSidechainHz = real;
        UpdateSidechainFilter(sampleOffset);
        break;
    case kSidechainQ:
        m_fSidechainQ = real;
        UpdateSidechainFilter(sampleOffset);
        break;
    // Reached for kOutputGain and for any index not listed above.
    default:  // output gain
        m_fOutputGainDb = real;
        UpdateOutputGain(sampleOffset);
        break;
    }
    // Continuous parameters keep the normalized value they were given.
    return x;
}

void CFx200Dsp::GetParameterDisplay(int32_t index, char* text, float value)
{
    if (!text)
        return;
    const float v = SanitizeParameter(value);
    switch (index)
    {
    case kSource:
        CopyText(text, kSourceNames[QuantizeFloor(v, 4, 0)]);
        return;
    case kDetect:
        CopyText(text, kDetectNames[QuantizeFloor(v, 2, 0)]);
        return;
    case kRatio:
        // The ratio is shown through its slope, after the normalized value is mapped to the
        // table's real range.
        FormatRatio(RatioToSlope(Table().Real(index, v)), text);
        return;
    case kLookahead:
    case kSidechain:
    case kMonitor:
        FormatOnOff(v, text);
        return;
    case kSidechainType:
        CopyText(text, kSidechainNames[QuantizeFloor(v, 4, 0)]);
        return;
    default:
        CZ7163FxTableDsp::GetParameterDisplay(index, text, value);
        return;
    }
}

// ---- rate and life cycle -----------------------------------------------------

void CFx200Dsp::SetSampleRate(float rate)
{
    // The base class runs first, so that SampleRate() returns the new rate in the calls below.
    CZ7163FxDsp::SetSampleRate(rate);
    // Per-sample factors are raised to 48000/rate: at 96 kHz the exponent is 0.5, so the decay and
    // the smoother take the same time per second as at 48 kHz.
    const double perSample48k = 48000.0 / static_cast<double>(SampleRate());
    Work& w = *m_pWork;
    PushEvent(0, &w.decay, static_cast<float>(std::pow(kDecayAt48k, perSample48k)));
    const auto pole = static_cast<float>(std::pow(kSmootherAt48k, perSample48k));
    PushEvent(0, &w.smootherPole, pole);
    PushEvent(0, &w.smootherIn, 1.0f - pole);
    // UpdateAttack also recomputes the look-ahead; the knee values do not depend on the rate and
    // are left as they are.
    UpdateAttack(0);
    UpdateRelease(0);
    UpdateOutputGain(0);
    UpdateSidechainFilter(0);
}

void CFx200Dsp::Reset()
{
    CZ7163FxDsp::Reset();
    Work& w = *m_pWork;
    // The ring counter, the delay and the meters are kept; only the audio and the filter state are
    // cleared.
    for (auto& frame : w.ring)
        frame[0] = frame[1] = 0.0f;
    for (int32_t ch = 0; ch < 2; ++ch)
    {
        w.sideX1[ch] = w.sideX2[ch] = w.sideY1[ch] = w.sideY2[ch] = 0.0f;
        // With the smoother gain at 0, the output fades in from silence at the smoother's rate
        // after a reset.
        w.peak[ch] = w.env[ch] = w.gain[ch] = 0.0f;
        for (auto& sample : w.history)
            for (auto& phase : sample)
                phase[ch] = 0.0f;
    }
}

}  // namespace trov::z7163

// Registers the class with the effect registry under the four-character id "cp1 ".
BREVILON_REGISTER_FX_DSP(trov::z7163::CFx200Dsp, "cp1 ")
