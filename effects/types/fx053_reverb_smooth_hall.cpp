/*
 * Voices the shared reverberator as a smooth hall. It has its own longer combs and smaller allpass
 * gains than the hall, a unity Identity first stage, and a 5 kHz high shelf at −8 dB, 10^(−8/20) ≈
 * 0.398.
 */
#include "effects/types/fx053_reverb_smooth_hall.h"

#include "effects/dsp/fx_registry.h"

namespace trov::z7163 {

namespace {

// Lengths at 48 kHz.
const ReverbLines kLines = {
    .apLen = {1395, 2603, 1850, 1135},
    .apGain = {-0.5570068359375f, -0.516998291015625f, -0.5369873046875f, -0.53900146484375f},
    .combLen = {7103, 6623, 5951, 5519},
    .tapsA = {2778, 2634, 1914, 1194},
    .tapsB = {3594, 1674, 1434, 714},
};

const ReverbVoicing kVoicing = {
    .lines = kLines,
    .stage1 = {ReverbStage::Kind::Identity, 0.0f, 0.0f, 1.0f},
    .stage2 = {ReverbStage::Kind::HighShelf, 5000.0f, 0.0f, 0.398107171f},  // -8 dB
};

// High Damp's lower end and default, Reverb Time's default.
constexpr CFxReverbDsp::Rows kRows = CFxReverbDsp::MakeRows(0.0f, 14493.0f, 3.0f);

}  // namespace

// MakeRows sets a High Damp lower end of 0 with a default of 14493 Hz, and a Reverb Time default
// of 3.0.
CFx053Dsp::CFx053Dsp(FxDspState* state, int32_t capacity)
    : CFxReverbDsp(state, capacity, FxParamTable(kRows.rows), kVoicing)
{
}

}  // namespace trov::z7163

BREVILON_REGISTER_FX_DSP(trov::z7163::CFx053Dsp, "rvh2")
