// The per-sample voice renderers: the oscillators of every sounding voice
// (one renderer per VCO modulation mode) followed by the voice mixer (noise,
// filter, amplifier and pan), four voices at a time.
#pragma once

#include <cmath>
#include <cstdint>

#include "tonegen/TgTables.h"
#include "tonegen/TgVoice.h"

namespace brevilon::tonegen {

// Renders one sample of the quads whose bits are set in quadBits (bit qi
// for quads[qi]; each of them with a sounding voice), in index order, and
// adds it into left and right. The tables give the wavetables, and the
// note increment and fine-pitch tables for cross-modulated oscillators.
using TgVoiceRenderer = void (*)(VoiceQuad* quads, uint32_t quadBits, const CVQ6TGTables& tables, float& left,
                                 float& right);

// Bits 0..quadCount-1 (quadCount 0..32).
constexpr uint32_t TgQuadsMask(int quadCount)
{
    return quadCount >= 32 ? ~0u : (quadCount <= 0 ? 0u : (1u << quadCount) - 1u);
}

// VCO modulation modes, the index of the renderer table:
//   0 plain: four free-running oscillators;
//   1 cross modulation, 2 sync and cross modulation, 3 sync, each "DOUBLE":
//     oscillator 1 modulates 2 and oscillator 3 modulates 4;
//   4, 5, 6 the same three "SINGLE": oscillator 1 modulates 2, 3 and 4.
inline constexpr int kTgRendererModes = 7;

// The mode of the VCO Modulation switch, VCO Mod Type (0 "X-MODULATION",
// 1 "SYNC & X-MOD", 2 "OSC SYNC") and VCO Mod Mode (0 "DOUBLE", 1 "SINGLE").
constexpr int TgModulationMode(bool modulation, int type, int modMode)
{
    if (!modulation)
        return 0;
    const int base = type == 0 ? 1 : (type == 1 ? 2 : 3);
    return modMode != 0 ? base + 3 : base;
}

constexpr bool TgModeSyncs(int mode)
{
    return mode == 2 || mode == 3 || mode == 5 || mode == 6;
}

constexpr bool TgModeCrossModulates(int mode)
{
    return mode == 1 || mode == 2 || mode == 4 || mode == 5;
}

// The master of oscillator k (0..3) in a mode, or -1 for an oscillator that
// runs free (every oscillator in mode 0; oscillator 1 always; oscillator 3
// in the "DOUBLE" modes).
constexpr int TgModulationMaster(int mode, int k)
{
    if (mode < 1 || mode >= kTgRendererModes || k < 1 || k >= kTgOscCount)
        return -1;
    if (mode >= 4)
        return 0;
    return k == 1 ? 0 : (k == 3 ? 2 : -1);
}

// The renderer of a mode; a mode outside 0..6 gives the plain renderer.
TgVoiceRenderer TgRendererForMode(int mode);

// Weight of the sync window for a slave d semitones above its master: 0 at
// unison and at every octave above, 1 at a tritone above (and 6 or more
// semitones below), linear in between. Never NaN: a NaN interval gives 1.
inline float TgSyncWindowWeight(float d)
{
    if (d < -6.0f)
        return 1.0f;
    if (d < 0.0f)
        return -d / 6.0f;
    const float inOctave = std::fmod(d, 12.0f);
    const float away = inOctave > 6.0f ? inOctave - 6.0f : 6.0f - inOctave;
    const float w = 1.0f - away / 6.0f;
    return w < 1.0f ? (w > 0.0f ? w : 0.0f) : 1.0f;
}

}  // namespace brevilon::tonegen
