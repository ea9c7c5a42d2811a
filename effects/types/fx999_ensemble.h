// "Dravin Ensemble": a three-voice string ensemble. Each channel is written
// into a short delay line and read back by three taps whose delays a slow
// (0.27 Hz) and a fast (5.2 Hz) oscillator modulate, the three voices a
// third of a cycle apart; the right channel reads with its oscillators
// shifted by the "Stereo" amount. The sum of the three taps, unscaled,
// passes a one-pole high-frequency damping filter and is the wet signal.
// Kinetra slot 0 moves the damping frequency, slot 1 the intensity.
#pragma once

#include <cstddef>
#include <cstdint>

#include "effects/dsp/fx_dsp.h"
#include "effects/dsp/fx_run_dsp.h"
#include "effects/dsp/fx_table_dsp.h"

namespace trov::z7163 {

class CFx999Dsp : public CFxRunDsp<CFx999Dsp, CZ7163FxTableDsp>
{
public:
    // Own parameters.
    enum OwnParameter : int32_t
    {
        kHighDamp = 32,
        kStereo = 33,
        kIntensity = 34,
        kEnd = 35,
    };

    static constexpr int32_t kVoices = 3;
    static constexpr uint32_t kRingFrames = 2048;  // stereo frames of the delay ring

    // Working memory.
    struct Work
    {
        uint32_t mask;
        uint32_t writeIndex;  // decremented once per sample
        float fastWeight[kVoices];
        float slowWeight[kVoices];
        uint32_t fastPhase[kVoices];
        uint32_t slowPhase[kVoices];
        int32_t fastIncrement[kVoices];
        int32_t slowIncrement[kVoices];
        float dampCoef[2];   // the damping coefficient as last computed
        float dampState[2];  // left and right
    };
    struct Layout
    {
        Work work;
        alignas(16) float ring[kRingFrames * 2];  // left and right interleaved
    };

    CFx999Dsp(FxDspState* state, int32_t capacity);

    void SetSampleRate(float rate) override;
    void Reset() override;
    void Reinitialize() override;
    void BindState(FxDspState* state) override;

    // Words of the working memory that hold integers.
    static bool IsIntWord(size_t word);

protected:
    float SetOwnParameter(int32_t index, float x, float v, int32_t sampleOffset) override;
    void UpdateSlotTarget(int32_t slot, int32_t sampleOffset) override;

private:
    friend CFxRunDsp;
    template <bool Adding>
    void Run(float** inputs, float** outputs, int32_t frames);
    void LoadDefaults();
    void UpdateDamping(int32_t sampleOffset);
    void UpdateDepth(int32_t sampleOffset);
    void UpdateStereo(int32_t sampleOffset);

    Layout* m_layout = nullptr;
    float m_dampHz = 20001.0f;
    float m_stereo = 0.5f;     // 0..1
    float m_intensity = 0.5f;  // 0..1
};

}  // namespace trov::z7163
