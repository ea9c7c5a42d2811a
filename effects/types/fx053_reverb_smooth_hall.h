// "Reverb-Smooth Hall": the shared reverberator voiced as a smooth hall:
// longer lines, softer diffusion, the highs 8 dB down from 5 kHz.
#pragma once

#include <cstdint>

#include "effects/types/family/reverb_family.h"

namespace trov::z7163 {

class CFx053Dsp final : public CFxReverbDsp
{
public:
    CFx053Dsp(FxDspState* state, int32_t capacity);
};

}  // namespace trov::z7163
