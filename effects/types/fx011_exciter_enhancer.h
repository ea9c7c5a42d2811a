// "Exciter/Enhancer": on each channel a trim and two first-order shelves
// (500 Hz and 1500 Hz), then an exciter that adds a blend of the second
// difference of the signal over a short fractional delay (the emphatic
// point), then an enhancer that subtracts the other channel delayed by up to
// 50 ms. Kinetra slots 0, 1 and 2 move the blend, the emphatic point and the
// enhancer depth.
#pragma once

#include <cstdint>

#include "effects/dsp/fx_run_dsp.h"
#include "effects/dsp/fx_table_dsp.h"

namespace trov::z7163 {

class CFx011Dsp : public CFxRunDsp<CFx011Dsp, CZ7163FxTableDsp>
{
public:
    // Own parameters.
    enum : int32_t
    {
        kBlend = 32,
        kEmphatic = 33,
        kDelayL = 34,
        kDelayR = 35,
        kDepth = 36,
        kTrim = 37,
        kLowGain = 38,
        kHighGain = 39,
    };

    // Frames of the two delay lines; the emphatic delay and the enhancer
    // delay fit at every accepted sample rate (384 kHz: 64 and 19200 frames).
    static constexpr uint32_t kFramesA = 128;
    static constexpr uint32_t kFramesB = 32768;

    // Working memory.
    struct Work
    {
        float trim;
        int32_t delay[2];     // enhancer delays in samples, left and right
        uint32_t writeIndex;  // decreases by one every sample
        float live[2][4];     // low shelf, high shelf: b0 b1 a1 and a spare word
        float stored[2][4];   // the same, written at once
        float memory[2][4];   // per channel: t1 u1 u2 e1 of the shelves
        // EQ output left and right, difference left and right.
        float bufferA[kFramesA][4];
        // Exciter output left and right.
        float bufferB[kFramesB][2];
    };

    CFx011Dsp(FxDspState* state, int32_t capacity);

    void GetParameterDisplay(int32_t index, char* text, float value) override;
    void SetSampleRate(float rate) override;
    void Reset() override;
    void Reinitialize() override;
    void BindState(FxDspState* state) override;

protected:
    float SetOwnParameter(int32_t index, float x, float real, int32_t sampleOffset) override;
    void UpdateSlotTarget(int32_t slot, int32_t sampleOffset) override;

private:
    friend CFxRunDsp;
    template <bool Adding>
    void Run(float** inputs, float** outputs, int32_t frames);
    void LoadDefaults();
    void UpdateDelay(int32_t channel, int32_t sampleOffset);
    void UpdateShelf(int32_t shelf, int32_t sampleOffset);

    Work* m_work;
    float m_blend;        // -1..1
    float m_emphatic;     // 0..7
    float m_depth;        // 0..1
    float m_delayMs[2];   // enhancer delays as set
    float m_shelfDb[2];   // low and high shelf gains
    float m_shelfK[2];
};

}  // namespace trov::z7163
