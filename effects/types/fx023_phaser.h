// "Phaser": each channel passes through four first-order all-pass stages
// that share one coefficient; an LFO sweeps the coefficient around a manual
// setting, and a resonance path feeds the last stage back through a
// one-pole low-pass. The LFO, its tempo sync and the bipolar dry/wet law are
// the Flanger's. The stages' unit delay grows with the sample rate (one
// sample below 72 kHz up to four from 168 kHz), so the sweep covers similar
// frequencies at every rate.
#pragma once

#include <cstddef>
#include <cstdint>

#include "effects/dsp/fx_dsp.h"
#include "effects/dsp/fx_run_dsp.h"
#include "effects/types/family/modulation_family.h"

namespace trov::z7163 {

class CFx023Dsp : public CFxRunDsp<CFx023Dsp, CFxSweepDsp>
{
public:
    // Own parameters.
    enum OwnParameter : int32_t
    {
        kFirstLfo = 32,  // the eight LFO parameters, 32..39
        kManual = 40,
        kDepth = 41,
        kResonance = 42,
        kHighDamp = 43,
        kEnd = 44,
    };

    static constexpr int32_t kRingEntries = 4;

    // One sample of the stages' memory, left and right in each pair.
    struct Entry
    {
        float input[2];     // the input of stage 1
        float stage[4][2];  // the outputs of stages 1 to 4
        float unused[2];
    };
    // Working memory; two entries are left and right.
    struct Work
    {
        float dampCoef[2];   // resonance low-pass; 0 passes
        float resonance[2];  // -1..1
        float dampState[2];
        float manual;        // 0..1
        FxModLfoWords lfo;
        uint32_t writeIndex;  // decremented once per sample
        uint32_t mask;
        int32_t step;         // 1..4: how many samples back the stages' memories are
        Entry ring[kRingEntries];
    };

    CFx023Dsp(FxDspState* state, int32_t capacity);

    void SetSampleRate(float rate) override;
    void Reset() override;
    void Reinitialize() override;
    void BindState(FxDspState* state) override;

    // Words of the working memory that hold integers.
    static bool IsIntWord(size_t word);
    // The stages' unit delay in samples at a sample rate.
    static int32_t StepForRate(float rate);

protected:
    float SetOwnParameter(int32_t index, float x, float v, int32_t sampleOffset) override;
    // Slot 1 moves the depth; the rate slot as the sweep's.
    void UpdateSlotTarget(int32_t slot, int32_t sampleOffset) override;

private:
    friend CFxRunDsp;
    template <bool Adding>
    void Run(float** inputs, float** outputs, int32_t frames);
    void Attach(FxDspState* state);
    void LoadDefaults();
    void UpdateDepth(int32_t sampleOffset);
    void UpdateHighDamp(int32_t sampleOffset);

    Work* m_work = nullptr;
    float m_depth = 0.3f;  // 0..1
    float m_highDamp = 20001.0f;
};

}  // namespace trov::z7163
