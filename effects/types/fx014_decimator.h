// "Decimator": each channel is low-pass filtered, sampled and held at an
// adjustable rate whose clock a triangle LFO can sweep, cut to 4 to 24 bits,
// and smoothed again ("High Damp"). It mixes with the shaped dry/wet law and
// binds all four Kinetra slots: sampling frequency, output level, LFO
// frequency and LFO depth.
#pragma once

#include <cstdint>

#include "effects/dsp/fx_run_dsp.h"
#include "effects/dsp/fx_table_dsp.h"

namespace trov::z7163 {

class CFx014Dsp : public CFxRunDsp<CFx014Dsp, CZ7163FxTableDsp>
{
public:
    // Own parameters.
    enum : int32_t
    {
        kPreFilter = 32,
        kSampling = 33,
        kDamp = 34,
        kResolution = 35,
        kLevel = 36,
        kLfoFreq = 37,
        kLfoDepth = 38,
    };

    // Working memory.
    struct Work
    {
        float clockLimit;  // 2^30: the clock never runs faster than the sample rate
        float held[2];
        float pre[2][3];   // pre-filter one-pole memories per channel
        float damp[2][3];  // High Damp memories per channel
        float dampCoef;    // High Damp coefficient the filters run on (both channels)
        float dampCoefStored;
        int32_t mask;      // bits kept of the 32-bit sample
        float depthFactor;
        float clockInc;
        float preCoef;
        int32_t lfoInc;    // LFO phase increment per sample (2^32 is one cycle)
        uint32_t lfoPhase;
        uint32_t clockPhase;
    };

    CFx014Dsp(FxDspState* state, int32_t capacity);

    void GetParameterDisplay(int32_t index, char* text, float value) override;
    void UpdateDryWet(int32_t sampleOffset) override;
    void SetSampleRate(float rate) override;
    void Reset() override;
    void Reinitialize() override;
    void BindState(FxDspState* state) override;

    // The 32-bit mask that keeps the top `bits` bits (4..24); 24 keeps all 32.
    static uint32_t ResolutionMask(int32_t bits);
    // The held value of a pre-filtered sample: x * 2^31 saturated to a 32-bit
    // integer, masked, and scaled back.
    static float Quantise(float x, uint32_t mask);

protected:
    float SetOwnParameter(int32_t index, float x, float real, int32_t sampleOffset) override;
    void UpdateSlotTarget(int32_t slot, int32_t sampleOffset) override;

private:
    friend CFxRunDsp;
    template <bool Adding>
    void Run(float** inputs, float** outputs, int32_t frames);
    void LoadDefaults();
    void UpdateClock(int32_t sampleOffset);
    void UpdateLevel(int32_t sampleOffset);
    void UpdateLfo(int32_t sampleOffset);
    void UpdateDepth(int32_t sampleOffset);
    void UpdateDamp(int32_t sampleOffset);

    Work* m_work;
    float m_phaseScale;  // 2^32 / sample rate
    bool m_preFilter;
    float m_samplingHz;  // as set
    float m_effectiveHz;
    float m_level;       // 0..1
    float m_lfoHz;
    float m_lfoDepth;    // 0..1
    float m_dampHz;
};

}  // namespace trov::z7163
