// "No Effect": the common frame alone, with the identity as its effect stage.
#pragma once

#include "effects/dsp/fx_dsp.h"

namespace trov::z7163 {

class CFx000Dsp : public CZ7163FxDsp
{
public:
    CFx000Dsp(FxDspState* state, int32_t capacity) : CZ7163FxDsp(state, capacity) {}

    void Process(float** inputs, float** outputs, int32_t frames) override;
    void ProcessReplacing(float** inputs, float** outputs, int32_t frames) override;
    void GetParameterLabel(int32_t index, char* text) override;
    void GetParameterName(int32_t index, char* text) override;
};

}  // namespace trov::z7163
