// "Reverb-Dry Plate": the shared reverberator voiced as a dry plate: long
// combs, dense diffusion and a bass peak at 100 Hz.
#pragma once

#include <cstdint>

#include "effects/types/family/reverb_family.h"

namespace trov::z7163 {

class CFx055Dsp final : public CFxReverbDsp
{
public:
    CFx055Dsp(FxDspState* state, int32_t capacity);
};

}  // namespace trov::z7163
