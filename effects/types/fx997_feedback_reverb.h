// "Feedback Reverb": the feedback reverb engine inside the effect frame. Four
// of the engine's five parameters are the type's own parameters 32 to 35
// (type, time, tone, level), stepped as the engine's descriptors say; the
// shifter's window is held at its full length. The engine runs one frame at
// a time on the gained, unclamped input, and the frame mixes it with the
// shaped dry/wet law of the reverbs.
//
// The engine's audio memory is the working memory of the state block.
// Parameter changes reach the engine at the start of the next processed block
// (or the next Reset or sample-rate change), on the thread that processes, so
// the engine is never touched by two threads at once.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "effects/dsp/fx_dsp.h"
#include "effects/dsp/fx_run_dsp.h"
#include "effects/types/feedback_reverb_engine/feedback_reverb_engine.h"

namespace trov::z7163 {

class CFx997Dsp : public CFxRunDsp<CFx997Dsp, CZ7163FxDsp>
{
public:
    enum : int32_t
    {
        kType = 32,
        kTime = 33,
        kTone = 34,
        kLevel = 35,
        kEnd = 36,
    };

    CFx997Dsp(FxDspState* state, int32_t capacity);
    ~CFx997Dsp() override;

    float SetParameter(int32_t index, float value, int32_t sampleOffset) override;
    float GetParameter(int32_t index) override;
    float GetDefaultParameter(int32_t index) override;
    void GetParameterLabel(int32_t index, char* text) override;
    void GetParameterDisplay(int32_t index, char* text, float value) override;
    void GetParameterName(int32_t index, char* text) override;
    void UpdateDryWet(int32_t sampleOffset) override;
    void SetSampleRate(float rate) override;
    void Reset() override;
    void Reinitialize() override;
    void BindState(FxDspState* state) override;

    // The engine parameter behind an own parameter: 32 -> 0, 33 -> 2,
    // 34 -> 3, 35 -> 4; -1 for anything else.
    static int32_t EngineParameterIndex(int32_t index);

private:
    friend CFxRunDsp;
    template <bool Adding>
    void Run(float** inputs, float** outputs, int32_t frames);
    // Hands the parameters set since the last call to the engine.
    void ApplyPending();
    float* EngineMemory();

    std::unique_ptr<trov::plugin::effect::JolvetFeedbackReverb> m_engine;
    std::atomic<float> m_stored[kEnd - kType];
    std::atomic<uint32_t> m_pending{0};  // one bit per own parameter
};

}  // namespace trov::z7163
