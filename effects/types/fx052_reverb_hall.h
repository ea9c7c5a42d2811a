// "Reverb-Hall": the shared reverberator voiced as a hall: a bass peak at
// 100 Hz, the highs 3 dB down from 4 kHz.
#pragma once

#include <cstdint>

#include "effects/types/family/reverb_family.h"

namespace trov::z7163 {

class CFx052Dsp final : public CFxReverbDsp
{
public:
    CFx052Dsp(FxDspState* state, int32_t capacity);

    // The hall's lines, which the wet plate shares.
    static const ReverbLines kLines;
};

}  // namespace trov::z7163
