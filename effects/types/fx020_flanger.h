// "Flanger": each channel runs a short delay line whose delay an LFO sweeps
// (triangle or parabolic sine, with a shape control and a phase offset
// between left and right), with feedback through a one-pole low-pass. The
// LFO runs free, with Kinetra slot 0 adding to its rate, or follows the
// tempo. The dry/wet control is bipolar: negative settings invert the wet
// signal.
#pragma once

#include <cstddef>
#include <cstdint>

#include "effects/dsp/fx_dsp.h"
#include "effects/dsp/fx_run_dsp.h"
#include "effects/types/family/modulation_family.h"

namespace trov::z7163 {

class CFx020Dsp : public CFxRunDsp<CFx020Dsp, CFxSweepDsp>
{
public:
    // Own parameters.
    enum OwnParameter : int32_t
    {
        kDelayTime = 32,
        kFirstLfo = 33,  // the eight LFO parameters, 33..40
        kDepth = 41,
        kFeedback = 42,
        kHighDamp = 43,
        kEnd = 44,
    };

    static constexpr uint32_t kLineFrames = 32768;  // stereo frames of the delay line

    // Working memory; two entries are left and right.
    struct Work
    {
        float clampHigh[2];  // the largest value written into the line, just below 1
        float baseDelay[2];  // samples
        float feedback[2];   // -1..1
        float dampCoef[2];   // feedback low-pass; 0 passes
        float depth[2];      // modulation depth in samples
        float tapOut[2];     // the last value read from the line, fed back
        float dampState[2];
        FxModLfoWords lfo;
        uint32_t mask;
        uint32_t writeIndex;  // decremented once per sample
    };
    struct Layout
    {
        Work work;
        alignas(16) float line[kLineFrames * 2];  // left and right interleaved
    };

    CFx020Dsp(FxDspState* state, int32_t capacity);

    void SetSampleRate(float rate) override;
    void Reset() override;
    void Reinitialize() override;
    void BindState(FxDspState* state) override;

    // Words of the working memory that hold integers.
    static bool IsIntWord(size_t word);

protected:
    float SetOwnParameter(int32_t index, float x, float v, int32_t sampleOffset) override;

private:
    friend CFxRunDsp;
    template <bool Adding>
    void Run(float** inputs, float** outputs, int32_t frames);
    void Attach(FxDspState* state);
    void LoadDefaults();
    void UpdateDelayTime(int32_t sampleOffset);
    void UpdateDepth(int32_t sampleOffset);
    void UpdateHighDamp(int32_t sampleOffset);

    Layout* m_layout = nullptr;
    float m_depth = 0.5f;     // 0..1
    float m_delayTime = 0.0f;  // 0..140 on the delay curve
    float m_highDamp = 20001.0f;
};

}  // namespace trov::z7163
