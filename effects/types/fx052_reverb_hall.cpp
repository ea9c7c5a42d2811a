/*
 * Gives the hall its line set and voicing and builds it on the shared reverberator; the wet plate
 * reuses kLines. The voicing adds a 100 Hz peak of +5 dB, gain 10^(5/20) ≈ 1.778, and a 4 kHz high
 * shelf of −3 dB, ≈ 0.708.
 */
#include "effects/types/fx052_reverb_hall.h"

#include "effects/dsp/fx_registry.h"

namespace trov::z7163 {

// Lengths at 48 kHz.
const ReverbLines CFx052Dsp::kLines = {
    .apLen = {1247, 1631, 1104, 1824},
    .apGain = {-0.699981689453125f, -0.639984130859375f, -0.699981689453125f, -0.699981689453125f},
    .combLen = {5451, 5279, 4847, 4799},
    .tapsA = {2730, 954, 474, 1914},
    .tapsB = {234, 2634, 3834, 2874},
};

namespace {

const ReverbVoicing kVoicing = {
    .lines = CFx052Dsp::kLines,
    .stage1 = {ReverbStage::Kind::Peak, 100.02f, 2.0f, 1.77827942f},  // +5 dB
    .stage2 = {ReverbStage::Kind::HighShelf, 4000.0f, 0.0f, 0.707945764f},  // -3 dB
};

// High Damp's lower end and default, Reverb Time's default.
constexpr CFxReverbDsp::Rows kRows = CFxReverbDsp::MakeRows(20.0f, 9198.0f, 3.0f);

}  // namespace

// All the behaviour comes from the row table and voicing handed to the base constructor.
CFx052Dsp::CFx052Dsp(FxDspState* state, int32_t capacity)
    : CFxReverbDsp(state, capacity, FxParamTable(kRows.rows), kVoicing)
{
}

}  // namespace trov::z7163

BREVILON_REGISTER_FX_DSP(trov::z7163::CFx052Dsp, "rvh1")
