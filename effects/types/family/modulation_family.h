// Pieces the modulation types share: the 32-bit phase LFO and its waves, the
// LFO rate law (free with a Kinetra offset, or locked to the tempo) with its
// parameters and rate slot, the bipolar dry/wet law, the depth curve and the
// one-pole damping coefficient; and CFxSweepDsp, the part the Flanger and the
// Phaser have in common: eight LFO parameters, Kinetra slot 0 on the LFO
// rate and the bipolar dry/wet law.
#pragma once

#include <cstddef>
#include <cstdint>

#include "effects/dsp/fx_dsp.h"
#include "effects/dsp/fx_table_dsp.h"

namespace trov::z7163 {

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
// Written by parameter changes (GUI thread), read by tempo changes (processing
// thread): every field goes through FxLoad / FxStore.
struct FxLfoRate
{
    bool tempoSync = false;
    float bpm = 19.0f;       // the tempo parameter, 19..400; below 20 the host tempo
    int32_t note = 6;        // index into NotesPerBeatTable, 2..9
    int32_t times = 1;       // 1..16
    float lfoFreq = 25.0f;   // the free rate parameter, 1..230
};

// A Kinetra slot that adds to a free LFO rate: its amount spans -115..115
// on the signed rate curve; valueName names its target.
constexpr float kLfoRateSlotRange = 115.0f;
constexpr FxSlotRow LfoRateSlot(const char* valueName)
{
    return {-kLfoRateSlotRange, kLfoRateSlotRange, "Hz", valueName};
}

// The display of a rate slot's amount (normalised): the rate offset in Hz
// it stands for at full modulation, written by `format`.
void FormatLfoRateAmount(float amount, void (*format)(float, char*), char* text);

// Hz of the LFO. Locked to the tempo it is the note rate of the tempo
// parameter, or of the host tempo while that parameter is below 20, and is
// not limited. Free, it is LfoFrequencyCurve(lfoFreq) plus the signed curve of
// the rate slot's amount (real, -115..115) times its modulation, limited to
// 0.02..20 Hz.
float LfoRateHz(const FxLfoRate& rate, float hostTempo, float slotAmount, float slotModulation);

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
// One sample x through that low-pass with its state; returns the new state.
inline float RunDampLowPass(float x, float coef, float& state)
{
    state = CZ7163FxDsp::AntiDenormal(x + (state - x) * coef);
    return state;
}

// ---- the LFO parameters --------------------------------------------------------------

// The eight LFO parameters of a sweep, in this order from the type's first
// LFO index; the five from kModLfoFreq on choose the rate, and the Talking
// Modulator lists those five in the same order.
constexpr int32_t kModLfoWaveform = 0;
constexpr int32_t kModLfoShape = 1;
constexpr int32_t kModLfoPhase = 2;
constexpr int32_t kModLfoFreq = 3;
constexpr int32_t kModLfoSync = 4;
constexpr int32_t kModLfoTempo = 5;
constexpr int32_t kModLfoNote = 6;
constexpr int32_t kModLfoTimes = 7;
constexpr int32_t kNumModLfoParams = 8;

// The display of the free LFO rate parameter (1..230): Hz on the curve.
void FormatLfoFreq(float real, char* text);

// Row k of the LFO parameters with the type's default (real value). The
// waveform, tempo sync, base note and times rows have no formatter: the
// sweep shows the waveform, FormatLfoRateParameter the others.
constexpr FxParamRow ModLfoRow(int32_t k, float def)
{
    constexpr FxParamRow kRows[kNumModLfoParams] = {
        {"LFO Waveform", "", 0.0f, 1.0f, 0.0f, nullptr},
        {"LFO Shape", "", -100.0f, 100.0f, 0.0f, &CZ7163FxDsp::FormatSigned1Wide},
        {"LFO L-R Phase", "", -180.0f, 180.0f, 0.0f, &CZ7163FxDsp::FormatSigned1Wide},
        {"LFO Freq", "Hz", 1.0f, 230.0f, 0.0f, &FormatLfoFreq},
        {"Tempo Sync", "", 0.0f, 1.0f, 0.0f, nullptr},
        {"", "", 19.0f, 400.0f, 0.0f, &CZ7163FxDsp::FormatTempo},  // the tempo has no name
        {"Base Note", "", 2.0f, 9.0f, 0.0f, nullptr},
        {"LFO Times", "", 1.0f, 16.0f, 0.0f, nullptr},
    };
    FxParamRow row = kRows[k];
    row.def = def;
    return row;
}

// The display of rate parameter k (kModLfoSync, kModLfoNote or
// kModLfoTimes) for its normalised value x.
void FormatLfoRateParameter(int32_t k, float x, char* text);

// The rate settings of the table's defaults; the five rate parameters
// stand in the order of kModLfoFreq to kModLfoTimes from index `freq` on.
FxLfoRate LfoRateDefaults(const FxParamTable& table, int32_t freq);
// Applies rate parameter k (kModLfoFreq to kModLfoTimes) to `rate`: x is the
// sanitised value, v its real value. Returns the value the host keeps.
float SetLfoRateParameter(FxLfoRate& rate, int32_t k, float x, float v);

// ---- the LFO sweep of the Flanger and the Phaser -----------------------------------

// The LFO words of a sweep in its type's working memory.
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

// Kinetra slot 0 adds to the free LFO rate of a sweep.
constexpr int32_t kSweepRateSlot = 0;

class CFxSweepDsp : public CZ7163FxTableDsp
{
public:
    // The LFO parameters here: each keeps its sanitised value as set and
    // gives the host its step. The rest as the base's: the type's other own
    // parameters through SetOwnParameter.
    float SetParameter(int32_t index, float value, int32_t sampleOffset) override;
    void SetTempo(float bpm, int32_t sampleOffset) override;
    // The base's, then the LFO rate and the dry/wet gains for the new rate.
    void SetSampleRate(float rate) override;
    // The bipolar law: the wet gain into the mix smoother, the dry gain
    // into the type's dry lane.
    void UpdateDryWet(int32_t sampleOffset) override;
    // The dry/wet mix on the bipolar scale and the rate slot's amount in Hz;
    // the rest from the tables.
    void GetParameterDisplay(int32_t index, char* text, float value) override;

protected:
    // slots: kFxNumSlots rows, slot 0 the rate slot; common: the type's
    // dry/wet default and any other changed common parameter; firstLfo:
    // index of the first LFO parameter; dryLane: the lane of the second bank
    // that carries the dry gain; formatSlotRate: the display of the rate
    // slot's amount, in Hz.
    CFxSweepDsp(FxDspState* state, int32_t capacity, FxParamTable table, const FxSlotRow* slots,
                FxCommonTable common, int32_t firstLfo, int32_t dryLane, void (*formatSlotRate)(float, char*));

    // The LFO parameters without a row formatter.
    void GetOwnDisplay(int32_t index, float x, float v, char* text) override;
    // The rate slot moves the LFO rate.
    void UpdateSlotTarget(int32_t slot, int32_t sampleOffset) override;

    // The LFO words in the bound block (null: none yet).
    void SetLfoWords(FxModLfoWords* words) { m_lfo = words; }
    void UpdateLfoRate(int32_t sampleOffset);
    // The coefficient of the damping low-pass at hz (DampCoefficient at this
    // rate) into the two words of the left and right channel.
    void PushDampCoefficients(int32_t sampleOffset, float* words, float hz);
    // The stored values and the rate settings back to their defaults.
    void LoadSweepDefaults();

private:
    FxModLfoWords* m_lfo = nullptr;
    FxLfoRate m_rate;
    int32_t m_firstLfo;
    int32_t m_dryLane;
    void (*m_formatSlotRate)(float, char*);
};

}  // namespace trov::z7163
