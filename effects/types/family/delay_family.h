// Pieces the delay types share: the rows of their parameter tables, the
// damping chain their echoes pass through, delay lengths from a tempo and a
// note length, and a common base for their parameters and Kinetra targets.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "effects/dsp/fx_dsp.h"
#include "effects/dsp/fx_table_dsp.h"

namespace trov::z7163 {

// The damping chain: a one-pole low-pass ("High Damp") followed by a one-pole
// high-pass ("Low Damp") with unity gain at the Nyquist frequency.
// Low-pass coefficient k = 1 - exp(-2 pi hz / rate); 1.0 (no damping) above
// 20 kHz.
float HighDampCoefficient(float hz, float rate);
// High-pass coefficient, stored as -p with p = exp(-2 pi hz / rate).
float LowDampCoefficient(float hz, float rate);

// One sample r through the chain; lp and hp are its two states, hp is also
// the chain's output. Round is the states' anti-denormal rounding.
template <float (*Round)(float) = &CZ7163FxDsp::AntiDenormal>
inline float RunDampingChain(float r, float hiCoef, float loCoef, float& lp, float& hp)
{
    const float delta = (r - lp) * hiCoef;
    lp = Round(lp + delta);
    const float half = 0.5f * delta;
    hp = Round(half - (half + hp) * loCoef);
    return hp;
}

// Samples of `times` notes of the length noteIndex (of NotesPerBeatTable) at
// bpm, or at hostTempo when bpm is below 20 ("MIDI"). A length above
// maxDelay gives maxDelay and sets `clamped`.
int32_t TempoDelaySamples(float bpm, float hostTempo, int32_t noteIndex, int32_t times, float rate,
                          int32_t maxDelay, bool& clamped);

// The common ground of the delay types, on top of the table-driven base:
// the setter that stores an own parameter as set and hands it to the type,
// "Dry/Wet" at 50 by default and mixed by the shaped law with its dry gain
// in lane 1 of the second smoother bank, and the Kinetra slots each type
// binds to a target of its own (amounts from -100 to +100 percent).
class CFxDelayDspBase : public CZ7163FxTableDsp
{
public:
    // As the base's, except that an own parameter keeps its sanitised value
    // as set, whatever SetOwnParameter returns to the host.
    float SetParameter(int32_t index, float value, int32_t sampleOffset) final;
    void UpdateDryWet(int32_t sampleOffset) final;

    // A slot bound to the target `valueName` names.
    static constexpr FxSlotRow PercentSlot(const char* valueName) { return {-100.0f, 100.0f, "", valueName}; }

protected:
    static constexpr int32_t kLaneDry = 1;
    // The second bank glides by the rounded rule in every delay type.
    static constexpr FxLaneRule kRule = FxLaneRule::Rounded;

    // slots: kFxNumSlots rows; a default row leaves its slot alone.
    CFxDelayDspBase(FxDspState* state, int32_t capacity, FxParamTable table, const FxSlotRow* slots);

    // The default of own parameter index in real units.
    float RealDefault(int32_t index) const { return Table().RealDefault(index); }
    // Samples of `times` notes of the length `note` at bpm (below 20: the
    // host's tempo), at most maxDelay; `over` is stored: whether the length
    // was clamped.
    int32_t TempoDelay(float bpm, int32_t note, int32_t times, int32_t maxDelay, bool& over) const;
    // The status display: "OVER!!" while any of `count` clamp flags is set.
    static void FormatOverStatus(const bool* over, int32_t count, char* text);
    // Queues into a lane of the second bank a feedback (-1..1) moved by a
    // Kinetra slot, kept just inside unity.
    void QueueFeedback(int32_t lane, float feedback, int32_t slot, int32_t sampleOffset);
    // Queues into a lane an input level (0..1) moved by a Kinetra slot.
    void QueueInputLevel(int32_t lane, float level, int32_t slot, int32_t sampleOffset);

    // An own parameter: x is the sanitised normalised value (already
    // stored), v the real value; returns the value the host should keep.
    float SetOwnParameter(int32_t index, float x, float v, int32_t sampleOffset) override = 0;
};

// The life cycle of a delay type T: T keeps its working memory (`Work`,
// with its line last, in `line`) in `Work* m_pWork`, and provides
// `void LoadDefaults()` (its stored settings back to their defaults) and
// `void OpenMasks()` (the index masks of its cleared working memory at the
// full line); it befriends this base.
template <class T>
class CFxDelayDsp : public CFxDelayDspBase
{
public:
    // Everything but the line starts at zero, the masks excepted; then a reset.
    void Reinitialize() override
    {
        UpdateDryWet(0);
        T& self = Self();
        std::memset(self.m_pWork, 0, offsetof(typename T::Work, line));
        self.OpenMasks();
        Reset();
    }
    void BindState(FxDspState* state) override
    {
        CFxDelayDspBase::BindState(state);
        Attach();
    }

protected:
    using CFxDelayDspBase::CFxDelayDspBase;

    // Finds the working memory in the bound block and loads the defaults.
    void Attach()
    {
        T& self = Self();
        if (GetState())
            self.m_pWork = WorkArea<typename T::Work>();
        self.LoadDefaults();
    }

private:
    T& Self() { return static_cast<T&>(*this); }
};

}  // namespace trov::z7163
