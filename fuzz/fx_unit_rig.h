// One effect unit for a whole fuzzing run, reset to the same bank before every
// input so that a finding reproduces from its input alone.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "effects/unit/fx_vst.h"

namespace brevilon::fuzz {

class FuzzEffectUnit : public trov::z7163::CZ7163FxVst
{
public:
    FuzzEffectUnit();

    // The preset file (fxp or fxb) the unit saves of its state; empty when it cannot.
    std::vector<uint8_t> FxImage(bool isPreset);

    // The program (edit buffer) or bank chunk as the unit hands it out.
    std::vector<uint8_t> Chunk(bool isPreset);
    // Back to the bank and program the unit had when it was made.
    void Restore();

private:
    std::vector<uint8_t> m_startBank;
    std::vector<uint8_t> m_startProgram;
    std::string m_fileFolder;
};

// The unit of this process, made on first use.
FuzzEffectUnit& EffectUnit();

}  // namespace brevilon::fuzz
