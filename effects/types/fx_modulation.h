// Pieces the modulation types share: a table of a type's own parameters,
// the 32-bit phase LFO and its waves, the LFO rate law (free with a Kinetra
// offset, or locked to the tempo), the eight LFO parameters of the Flanger
// and the Phaser, their bipolar dry/wet law and the one-pole damping
// coefficient.
#pragma once

#include <cstddef>
#include <cstdint>

#include "effects/fx_dsp.h"
#include "effects/param_value.h"

namespace trov::z7163 {

// ---- a type's own parameters (index 32 on) -----------------------------------

struct FxOwnParamRow
{
    const char* name;
    const char* unit;
    float min, max, def;  // real values
};

class FxOwnParamTable
{
public:
    template <size_t N>
    constexpr explicit FxOwnParamTable(const FxOwnParamRow (&rows)[N])
        : m_rows(rows), m_count(static_cast<int32_t>(N))
    {
    }

    // The row of parameter `index`, or null outside the table.
    const FxOwnParamRow* Row(int32_t index) const
    {
        const int32_t i = index - kFxNumCommonParameters;
        return i >= 0 && i < m_count ? &m_rows[i] : nullptr;
    }
    int32_t Count() const { return m_count; }
    // The normalised default; 0 outside the table.
    float Default(int32_t index) const
    {
        const FxOwnParamRow* r = Row(index);
        return r ? Normalize(r->def, r->min, r->max) : 0.0f;
    }
    // The real value of a normalised one; 0 outside the table.
    float Real(int32_t index, float x) const
    {
        const FxOwnParamRow* r = Row(index);
        return r ? Denormalize(x, r->min, r->max) : 0.0f;
    }
    const char* Name(int32_t index) const
    {
        const FxOwnParamRow* r = Row(index);
        return r ? r->name : "";
    }
    const char* Unit(int32_t index) const
    {
        const FxOwnParamRow* r = Row(index);
        return r ? r->unit : "";
    }

private:
    const FxOwnParamRow* m_rows;
    int32_t m_count;
};

// ---- the LFO ---------------------------------------------------------------------

// A 32-bit phase read as a signed fraction of half a cycle: -1 to 1. The
// phase runs unsigned, so it wraps without overflow; its magnitude is taken
// in float, where the most negative phase is simply -1.
inline float LfoUnit(uint32_t phase)
{
    return static_cast<float>(static_cast<int32_t>(phase)) * 0x1p-31f;
}

// Triangle from 0 (phase 0) to 1 (half a cycle).
inline float LfoTriangle(uint32_t phase)
{
    const float x = LfoUnit(phase);
    return x < 0.0f ? -x : x;
}

// A parabolic sine from 0 to 1: 0.5 at phase 0, 0 a quarter cycle on, 0.5
// at half a cycle and 1 three quarters on.
inline float LfoParabola(uint32_t phase)
{
    const float x = LfoUnit(phase);
    const float a = x < 0.0f ? -x : x;
    return (a - 1.0f) * 2.0f * x + 0.5f;
}

// The phase step per sample of an LFO at hz: one turn of the 32-bit phase
// per cycle.
int32_t LfoIncrement(float hz, float rate);

// How an LFO rate is chosen.
struct FxLfoRate
{
    bool tempoSync = false;
    float bpm = 19.0f;       // the tempo parameter, 19..400; below 20 the host tempo
    int32_t note = 6;        // index into NotesPerBeatTable, 2..9
    int32_t times = 1;       // 1..16
    float lfoFreq = 25.0f;   // the free rate parameter, 1..230
};

// Hz of the LFO. Locked to the tempo it is the note rate of the tempo
// parameter, or of the host tempo while that parameter is below 20, and is
// not limited. Free, it is LfoFrequencyCurve(lfoFreq) plus the signed curve of
// the Kinetra slot's amount (normalised, -115..115) times its modulation,
// limited to 0.02..20 Hz.
float LfoRateHz(const FxLfoRate& rate, float hostTempo, float slotAmount, float slotModulation);

// The eight LFO parameters the Flanger and the Phaser share, in this order
// from their first LFO index.
constexpr int32_t kModLfoWaveform = 0;
constexpr int32_t kModLfoShape = 1;
constexpr int32_t kModLfoPhase = 2;
constexpr int32_t kModLfoFreq = 3;
constexpr int32_t kModLfoSync = 4;
constexpr int32_t kModLfoTempo = 5;
constexpr int32_t kModLfoNote = 6;
constexpr int32_t kModLfoTimes = 7;
constexpr int32_t kNumModLfoParams = 8;
// Row k of the LFO parameters with the type's default (real value).
constexpr FxOwnParamRow ModLfoRow(int32_t k, float def)
{
    constexpr FxOwnParamRow kRows[kNumModLfoParams] = {
        {"LFO Waveform", "", 0.0f, 1.0f, 0.0f},
        {"LFO Shape", "", -100.0f, 100.0f, 0.0f},
        {"LFO L-R Phase", "", -180.0f, 180.0f, 0.0f},
        {"LFO Freq", "Hz", 1.0f, 230.0f, 0.0f},
        {"Tempo Sync", "", 0.0f, 1.0f, 0.0f},
        {"", "", 19.0f, 400.0f, 0.0f},  // the tempo has no name
        {"Base Note", "", 2.0f, 9.0f, 0.0f},
        {"LFO Times", "", 1.0f, 16.0f, 0.0f},
    };
    FxOwnParamRow row = kRows[k];
    row.def = def;
    return row;
}

// The LFO words of the Flanger and the Phaser in their working memory.
struct FxModLfoWords
{
    int32_t triangle[2];  // non-zero: triangle, else the parabolic sine
    float shape[2];       // -1..1
    int32_t increment;    // phase step per sample
    int32_t phaseOffset;  // added to the phase for the right channel
    uint32_t phase;
};

// The wave of a channel, 0..1.
inline float ModLfoWave(const FxModLfoWords& w, int32_t ch, uint32_t phase)
{
    return FxLoad(w.triangle[ch]) != 0 ? LfoTriangle(phase) : LfoParabola(phase);
}

// The phase offset of the right channel for an L-R phase in degrees
// (-180..180): -degrees / 180 half cycles, modulo a whole cycle, so that
// +180 and -180 both give half a cycle.
int32_t ModLfoPhaseOffset(float degrees);

// Applies LFO parameter k (kModLfoWaveform..) of normalised value x: the
// waveform, shape and phase are queued into `words` at the offset, the rate
// settings are stored in `rate`. Returns the value the setter returns;
// sets rateChanged when the rate has to be recomputed.
float SetModLfoParameter(CZ7163FxDsp& dsp, FxModLfoWords& words, FxLfoRate& rate, int32_t k, float x,
                         int32_t sampleOffset, bool& rateChanged);
// The display text of LFO parameter k at normalised x.
void FormatModLfoParameter(int32_t k, float x, char* text);
// The rate settings at the defaults of a type's table, whose LFO
// parameters start at firstIndex.
FxLfoRate ModLfoDefaults(const FxOwnParamTable& table, int32_t firstIndex);

// The depth curve of the Flanger and (doubled) of the Phaser: 0..1 to 0..1,
// finer at small depths: 0.4 gives 1/7, 0.8 gives 3/7.
float ModDepthCurve(float a);

// ---- mixing and damping -----------------------------------------------------------

struct FxBipolarGains
{
    float wet;  // signed
    float dry;
};

// The bipolar dry/wet law: d = (2 dryWet - 1) + (2 amount - 1) modulation,
// clamped to -1..1; the wet gain is sign(d) times the shaped wet law of |d|,
// the dry gain the shaped dry law of |d|. 0 gives wet 0 and dry 1.
FxBipolarGains BipolarDryWet(float dryWet, float amount, float modulation);

// exp(-2 pi hz / rate): the coefficient of a one-pole low-pass written as
// s = x + (s - x) c; 0 (no damping) above 20000 Hz.
float DampCoefficient(float hz, float rate);

}  // namespace trov::z7163
