// The effect types of the multi-effect unit. The index is the position in a
// unit's DSP array and the value of parameter 15 is index / 21; programs
// store the four-character code.
#pragma once

#include <cstdint>

#include "effects/dsp/fx_registry.h"

namespace trov::z7163 {

constexpr int32_t kFxNumTypes = 22;
constexpr int32_t kFxCodeNoEffect = FxTypeCode("nofx");

struct FxTypeInfo
{
    int32_t code;
    const char* dspClass;     // the DSP class that registers itself under the code
    const char* fullName;     // fits a 32-byte field
    const char* compactName;  // at most 16 characters
    const char* menuName;     // as the effect editor's type menu shows it
};

extern const FxTypeInfo FxTypeTable[kFxNumTypes];

}  // namespace trov::z7163
