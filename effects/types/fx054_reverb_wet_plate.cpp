#include "effects/types/fx054_reverb_wet_plate.h"

#include "effects/dsp/fx_registry.h"
#include "effects/types/fx052_reverb_hall.h"

namespace trov::z7163 {

namespace {

// The hall's lines.
const ReverbVoicing kVoicing = {
    .lines = CFx052Dsp::kLines,
    .stage1 = {ReverbStage::Kind::Identity, 0.0f, 0.0f, 1.0f},
    .stage2 = {ReverbStage::Kind::LowShelf, 500.0f, 0.0f, 1.41253757f},  // +3 dB
};

// High Damp's lower end and default, Reverb Time's default.
constexpr CFxReverbDsp::Rows kRows = CFxReverbDsp::MakeRows(0.0f, 9198.0f, 2.5f);

}  // namespace

CFx054Dsp::CFx054Dsp(FxDspState* state, int32_t capacity)
    : CFxReverbDsp(state, capacity, FxParamTable(kRows.rows), kVoicing)
{
}

}  // namespace trov::z7163

BREVILON_REGISTER_FX_DSP(trov::z7163::CFx054Dsp, "rvp1")
