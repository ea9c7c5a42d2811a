// "Distortion": the distortion engine (vux::effector::Distortion) inside the
// common frame. Parameters 32 to 35 are the engine's four, passed on at
// once; the engine keeps its own state, so the type uses none of the state
// block's working memory.
#pragma once

#include <cstddef>
#include <cstdint>

#include "effects/dsp/fx_dsp.h"
#include "effects/dsp/fx_run_dsp.h"
#include "effects/types/distortion_engine/distortion_engine.h"

namespace trov::z7163 {

class CFx998Dsp : public CFxRunDsp<CFx998Dsp, CZ7163FxDsp>
{
public:
    CFx998Dsp(FxDspState* state, int32_t capacity) : CFxRunDsp(state, capacity) {}

    float SetParameter(int32_t index, float value, int32_t sampleOffset) override;
    float GetParameter(int32_t index) override;
    float GetDefaultParameter(int32_t index) override;
    void GetParameterLabel(int32_t index, char* text) override;
    void GetParameterDisplay(int32_t index, char* text, float value) override;
    void GetParameterName(int32_t index, char* text) override;
    void SetSampleRate(float rate) override;
    void Reset() override;
    void Reinitialize() override;

    // The engine's states that hold a subnormal number.
    size_t CountEngineSubnormals() const { return m_engine.CountSubnormalStates(); }

    static constexpr int32_t kFirstParameter = 32;

private:
    friend CFxRunDsp;
    template <bool Adding>
    void Run(float** inputs, float** outputs, int32_t frames);
    static const vux::effector::ParameterInfo* InfoOf(int32_t index);

    vux::effector::Distortion m_engine;
    float m_fValues[vux::effector::Distortion::kNumParameters] = {};  // as last set
};

}  // namespace trov::z7163
