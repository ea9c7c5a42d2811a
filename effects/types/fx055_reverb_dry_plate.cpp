/*
 * Voices the shared reverberator as a dry plate. It has its own lines with longer combs and larger
 * allpass gains than the hall, a +6 dB peak at 100 Hz (10^(6/20) ≈ 1.995), and a unity Identity
 * second stage.
 */
#include "effects/types/fx055_reverb_dry_plate.h"

#include "effects/dsp/fx_registry.h"

namespace trov::z7163 {

namespace {

// Lengths at 48 kHz.
const ReverbLines kLines = {
    .apLen = {1247, 1727, 2784, 2880},
    .apGain = {-0.699981689453125f, -0.6400146484375f, -0.75f, -0.779998779296875f},
    .combLen = {7199, 6479, 6095, 5039},
    .tapsA = {1914, 474, 1434, 954},
    .tapsB = {234, 1194, 1194, 2874},
};

const ReverbVoicing kVoicing = {
    .lines = kLines,
    .stage1 = {ReverbStage::Kind::Peak, 100.0f, 2.0f, 1.99526227f},  // +6 dB
    .stage2 = {ReverbStage::Kind::Identity, 0.0f, 0.0f, 1.0f},
};

// High Damp's lower end and default, Reverb Time's default.
constexpr CFxReverbDsp::Rows kRows = CFxReverbDsp::MakeRows(0.0f, 9198.0f, 2.5f);

}  // namespace

// Reverb Time defaults to 2.5 here, against 3.0 for the hall.
CFx055Dsp::CFx055Dsp(FxDspState* state, int32_t capacity)
    : CFxReverbDsp(state, capacity, FxParamTable(kRows.rows), kVoicing)
{
}

}  // namespace trov::z7163

BREVILON_REGISTER_FX_DSP(trov::z7163::CFx055Dsp, "rvp2")
