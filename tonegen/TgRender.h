// The per-sample voice renderers: the oscillators of every sounding voice
// (one renderer per VCO modulation mode) followed by the voice mixer (noise,
// filter, amplifier and pan), four voices at a time.
#pragma once

#include "tonegen/TgVoice.h"

namespace brevilon::tonegen {

// Renders one sample of quads[0..quadCount-1] (skipping silent quads) and
// adds it into left and right. waves are the three wavetable families back
// to back.
using TgVoiceRenderer = void (*)(VoiceQuad* quads, int quadCount, const float* waves, float& left, float& right);

// The renderer of VCO modulation mode 0..6 (0 plain; 1..6 the cross
// modulation and sync modes).
TgVoiceRenderer TgRendererForMode(int mode);

}  // namespace brevilon::tonegen
