/*
 * Implements the four-band EQ: a parameter table, per-band settings on the control side, and a
 * per-sample filter chain that reads only the working memory. Every coefficient change is computed
 * at once, written straight into `stored` for the response graph, and scheduled as events that
 * update `live` at the requested sample offset, which is what Run filters with. Kinetra slot 0
 * adds its movement in dB to the gain of band 2, through UpdateBand2Gain. UpdatePrewarp must run
 * before UpdateCoefficients whenever a band's type, frequency, Q or the sample rate changes.
 */
#include "effects/types/fx007_four_band_eq.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "effects/dsp/fx_registry.h"
#include "values/param_value.h"

namespace trov::z7163 {

namespace {

// 35 + 5 = 40, which decodes as band (40 - 35) / 3 = 1 with remainder 2, the gain of band 2.
constexpr int32_t kBand2Gain = CFx007Dsp::kFirstBandParam + 5;
// The parameter index that GetParameterDisplay shows as a signed dB amount within ±kGainRange.
constexpr int32_t kKinetraAmount = 17;

constexpr float kGainRange = 18.0f;
constexpr int32_t kVelocitySource = 6;

// Rows follow the own parameter indices from kTrim (32) upward, so Band 1 Freq sits at
// kFirstBandParam (35).
const FxParamRow kRows[] = {
    {"Trim", "dB", -24.0f, 0.0f, 0.0f, &CZ7163FxDsp::FormatSigned2},
    {"Band 1 Type", "", 0.0f, 1.0f, 0.0f, nullptr},
    {"Band 4 Type", "", 0.0f, 1.0f, 0.0f, nullptr},
    {"Band 1 Freq", "Hz", 20.0f, 20000.0f, 80.0f, &CZ7163FxDsp::FormatFrequency},
    {"Band 1 Q", "", 0.5f, 10.0f, 1.0f, &CZ7163FxDsp::FormatUnsigned3},
    {"Band 1 Gain", "dB", -18.0f, 18.0f, 0.0f, &CZ7163FxDsp::FormatSigned2},
    {"Band 2 Freq", "Hz", 20.0f, 20000.0f, 1000.0f, &CZ7163FxDsp::FormatFrequency},
    {"Band 2 Q", "", 0.5f, 10.0f, 1.0f, &CZ7163FxDsp::FormatUnsigned3},
    {"Band 2 Gain", "dB", -18.0f, 18.0f, 0.0f, &CZ7163FxDsp::FormatSigned2},
    {"Band 3 Freq", "Hz", 20.0f, 20000.0f, 6300.0f, &CZ7163FxDsp::FormatFrequency},
    {"Band 3 Q", "", 0.5f, 10.0f, 1.0f, &CZ7163FxDsp::FormatUnsigned3},
    {"Band 3 Gain", "dB", -18.0f, 18.0f, 0.0f, &CZ7163FxDsp::FormatSigned2},
    {"Band 4 Freq", "Hz", 20.0f, 20000.0f, 16000.0f, &CZ7163FxDsp::FormatFrequency},
    {"Band 4 Q", "", 0.5f, 10.0f, 1.0f, &CZ7163FxDsp::FormatUnsigned3},
    {"Band 4 Gain", "dB", -18.0f, 18.0f, 0.0f, &CZ7163FxDsp::FormatSigned2},
};
constexpr FxParamTable kTable(kRows);
// Only slot 0 has a range, ±18 dB, matching the clamp in UpdateBand2Gain.
const FxSlotRow kSlots[kFxNumSlots] = {{-kGainRange, kGainRange, "dB", nullptr}, {}, {}, {}};
// Slot 0 follows the velocity by default.
constexpr FxCommonRow kCommon[] = {
    {FxSlotSource(0), nullptr, nullptr, static_cast<float>(kVelocitySource) / (kFxNumSources - 1)},
};

// The working memory after Reinitialize: unity trim, every band the identity.
CFx007Dsp::Work InitialWork()
{
    // Value-initialization zeroes the filter history and every other coefficient, so b0 = 1 with
    // the rest at 0 makes each band pass its input unchanged.
    CFx007Dsp::Work w{};
    w.trim = 1.0f;
    for (int32_t b = 0; b < CFx007Dsp::kNumBands; ++b)
        w.live[b][0] = w.stored[b][0] = 1.0f;
    return w;
}

}  // namespace

CFx007Dsp::CFx007Dsp(FxDspState* state, int32_t capacity)
    : CFxRunDsp(state, capacity, kTable, kSlots, kCommon)
{
    // Without a state block, m_work stays null until BindState supplies one.
    m_work = GetState() ? WorkArea<Work>() : nullptr;
    LoadDefaults();
}

void CFx007Dsp::LoadDefaults()
{
    LoadOwnDefaults();
    for (int32_t b = 0; b < kNumBands; ++b)
    {
        Band& band = m_bands[b];
        const int32_t p = kFirstBandParam + 3 * b;
        band.type = 0;
        band.freq = kTable.RealDefault(p);
        band.q = kTable.RealDefault(p + 1);
        band.gainDb = kTable.RealDefault(p + 2);
        band.gain = DecibelsToGain(band.gainDb);
        // k and w0 stay zero until UpdatePrewarp runs from BindState or SetSampleRate.
        band.k = 0.0f;
        band.w0 = 0.0f;
    }
    // Keeps band 2's unmodulated gain so that slot movement is always added to the panel value,
    // not to an earlier modulated result.
    m_band2GainDb = m_bands[1].gainDb;
}

// ---- processing ------------------------------------------------------------

template <bool Adding>
void CFx007Dsp::Run(float** inputs, float** outputs, int32_t frames)
{
    Work& w = *m_work;
    RunFrame<Adding>(inputs, outputs, frames, [&w](FxFrame& f) {
        const float trim = FxLoad(w.trim);
        // Trim scales the input before the first band.
        float x[2] = {f.cL * trim, f.cR * trim};
        for (int32_t b = 0; b < kNumBands; ++b)
        {
            const float* c = w.live[b];
            const float b0 = FxLoad(c[0]), b1 = FxLoad(c[1]), b2 = FxLoad(c[2]);
            const float a1 = FxLoad(c[3]), a2 = FxLoad(c[4]);
            for (int32_t ch = 0; ch < 2; ++ch)
            {
                float* m = w.memory[b][ch];
                // The feedback terms are added, so a1 and a2 must carry the sign that turns this
                // sum into the recursion.
                const float y = AntiDenormal(b0 * x[ch] + b1 * m[0] + b2 * m[1] + a1 * m[2] + a2 * m[3]);
                // History shifts oldest first; swapping these two lines would overwrite x1 before
                // it moves to x2.
                m[1] = m[0];
                m[0] = x[ch];
                m[3] = m[2];
                m[2] = y;
                // Each band's output becomes the next band's input, which puts the four bands in
                // series.
                x[ch] = y;
            }
        }
        f.wL = x[0];
        f.wR = x[1];
    });
}

// ---- coefficients ------------------------------------------------------------

void CFx007Dsp::UpdatePrewarp(int32_t b)
{
    Band& band = m_bands[b];
    const float rate = SampleRate();
    // Only band 0 can become a low shelf and only the last band a high shelf; bands 1 and 2 keep
    // type 0 because nothing else sets their type.
    if (band.type != 0 && b == 0)
        band.k = LowShelfPrewarp(band.freq, rate);
    else if (band.type != 0 && b == kNumBands - 1)
        band.k = HighShelfPrewarp(band.freq, rate);
    else
        band.k = PeakPrewarp(band.freq, band.q, band.w0, rate);
}

void CFx007Dsp::UpdateCoefficients(int32_t b, int32_t sampleOffset)
{
    const Band& band = m_bands[b];
    BiquadCoefficients c;
    if (band.type != 0)
        ShelfCoefficients(band.gain, band.k, b == kNumBands - 1 ? 1 : 0, c);
    else
        PeakCoefficients(band.gain, band.k, band.w0, c);
    // The first four words go out as one event and a2 as a second event at the same offset.
    const float first[4] = {c.b0, c.b1, c.b2, c.a1};
    float* stored = m_work->stored[b];
    // `stored` changes immediately, so the graph can show the new curve before the audio thread
    // reaches the events.
    for (int32_t i = 0; i < 4; ++i)
        FxStore(stored[i], first[i]);
    FxStore(stored[4], c.a2);
    // Two events change the whole set at the same sample.
    PushEvent4(sampleOffset, m_work->live[b], first);
    PushEvent(sampleOffset, &m_work->live[b][4], c.a2);
}

void CFx007Dsp::UpdateBand2Gain(int32_t sampleOffset)
{
    // Base plus slot movement, clamped: a 12 dB base with a +10 dB move gives 22 dB, which becomes
    // 18 dB.
    float db = m_band2GainDb + SlotMove(0);
    db = db < -kGainRange ? -kGainRange : (db > kGainRange ? kGainRange : db);
    m_bands[1].gainDb = db;
    m_bands[1].gain = DecibelsToGain(db);
    UpdateCoefficients(1, sampleOffset);
}

BiquadCoefficients CFx007Dsp::GetBandCoefficients(int32_t band) const
{
    if (band < 0 || band >= kNumBands || !m_work)
        return {1.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    const float* s = m_work->stored[band];
    return {FxLoad(s[0]), FxLoad(s[1]), FxLoad(s[2]), FxLoad(s[3]), FxLoad(s[4])};
}

int32_t CFx007Dsp::GetGraphBands(BiquadCoefficients* bands, int32_t capacity) const
{
    // Fills at most four bands and returns how many were written.
    const int32_t count = capacity < kNumBands ? capacity : kNumBands;
    for (int32_t b = 0; b < count; ++b)
        bands[b] = GetBandCoefficients(b);
    return count;
}

// ---- parameters --------------------------------------------------------------

void CFx007Dsp::UpdateSlotTarget(int32_t, int32_t sampleOffset)
{
    // The slot index is ignored, since only band 2 is modulated.
    UpdateBand2Gain(sampleOffset);
}

float CFx007Dsp::SetOwnParameter(int32_t index, float x, float real, int32_t sampleOffset)
{
    if (index == kTrim)
    {
        PushEvent(sampleOffset, &m_work->trim, DecibelsToGain(real));
    }
    else if (index == kBand1Type || index == kBand4Type)
    {
        const int32_t b = index == kBand1Type ? 0 : kNumBands - 1;
        m_bands[b].type = QuantizeFloor(x, 2, 0);
        UpdatePrewarp(b);
        UpdateCoefficients(b, sampleOffset);
        return static_cast<float>(m_bands[b].type);
    }
    else
    {
        // Index 41 gives (41 - 35) / 3 = 2 and a remainder of 0, the frequency of band 3.
        const int32_t b = (index - kFirstBandParam) / 3;
        switch ((index - kFirstBandParam) % 3)
        {
        case 0:
            m_bands[b].freq = real;
            UpdatePrewarp(b);
            UpdateCoefficients(b, sampleOffset);
            break;
        case 1:
            m_bands[b].q = real;
            UpdatePrewarp(b);
            UpdateCoefficients(b, sampleOffset);
            break;
        default:
            // Band 2's gain goes through the base value so the current slot movement stays
            // applied.
            if (index == kBand2Gain)
            {
                m_band2GainDb = real;
                UpdateBand2Gain(sampleOffset);
            }
            else
            {
                m_bands[b].gainDb = real;
                m_bands[b].gain = DecibelsToGain(real);
                UpdateCoefficients(b, sampleOffset);
            }
            break;
        }
    }
    // Every branch except the type switches returns the normalized value unchanged.
    return x;
}

void CFx007Dsp::GetParameterDisplay(int32_t index, char* text, float value)
{
    if (!text)
        return;
    if (index == kKinetraAmount)
        FormatSigned1Wide(Denormalize(SanitizeParameter(value), -kGainRange, kGainRange), text);
    else if (index == kBand1Type)
        CopyText(text, IsOn(SanitizeParameter(value)) ? "LowShelv" : "Peaking");
    else if (index == kBand4Type)
        CopyText(text, IsOn(SanitizeParameter(value)) ? "HighShelv" : "Peaking");
    else
        CZ7163FxTableDsp::GetParameterDisplay(index, text, value);
}

// ---- life cycle ----------------------------------------------------------------

void CFx007Dsp::SetSampleRate(float rate)
{
    // The base class runs first so that SampleRate() already returns the new rate when the bands
    // are prewarped.
    CZ7163FxDsp::SetSampleRate(rate);
    for (int32_t b = 0; b < kNumBands; ++b)
    {
        UpdatePrewarp(b);
        UpdateCoefficients(b, 0);
    }
}

void CFx007Dsp::Reset()
{
    CZ7163FxDsp::Reset();
    // Clears only the filter history; trim and coefficients keep their values.
    std::memset(m_work->memory, 0, sizeof(m_work->memory));
}

void CFx007Dsp::Reinitialize()
{
    CZ7163FxDsp::Reinitialize();
    *m_work = InitialWork();
    // Reset runs after the template is restored and clears the history again.
    Reset();
}

void CFx007Dsp::BindState(FxDspState* state)
{
    if (!state)
        return;
    CZ7163FxTableDsp::BindState(state);
    m_work = WorkArea<Work>();
    // Band settings return to their defaults, and only the prewarp is recomputed here; no
    // coefficient events are scheduled.
    LoadDefaults();
    for (int32_t b = 0; b < kNumBands; ++b)
        UpdatePrewarp(b);
}

}  // namespace trov::z7163

// Registers the class with the effect registry under its four-character id.
BREVILON_REGISTER_FX_DSP(trov::z7163::CFx007Dsp, "eq1 ")
