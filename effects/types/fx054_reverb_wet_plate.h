// "Reverb-Wet Plate": the shared reverberator voiced as a wet plate: the
// hall's lines with the lows 3 dB up below 500 Hz.
#pragma once

#include <cstdint>

#include "effects/types/family/reverb_family.h"

namespace trov::z7163 {

class CFx054Dsp final : public CFxReverbDsp
{
public:
    CFx054Dsp(FxDspState* state, int32_t capacity);
};

}  // namespace trov::z7163
