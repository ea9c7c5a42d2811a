// A mono pitch shifter by the two-tap delay-line method: the input is
// written into a short power-of-two line that its owner lends, two read taps
// sweep through a window of that line in opposite halves of a sawtooth cycle,
// and complementary parabolic windows crossfade them so that each tap is
// silent where its position wraps. The shift is 2^pitch (pitch in octaves).
//
// The input is band-limited first by a one-pole low-pass at 1600 Hz and a
// first-order high-pass at 20 Hz, both designed for the design rate (44.1 kHz)
// and kept at every sample rate.
//
// The fields are public: the feedback reverb engine owns a shifter as plain
// data, and tests read its state.
#pragma once

#include <cstdint>

#include "effects/dsp/fx_dsp.h"

namespace trov::plugin::effect {

using trov::z7163::FlushTiny;

class PitchShifter
{
public:
    float pitch;           // octaves, the last SetPitch argument
    float rate;            // window fractions per sample
    float invSize;         // 1 / size
    uint32_t size;         // sweep window in samples
    float lastA, lastB;    // the previous value read by each tap
    float lpState;         // low-pass state
    float hpX1;            // the previous scaled low-pass output
    float hpState;         // high-pass state
    uint32_t writeIndex;   // decremented once per sample
    uint32_t mask;         // buffer length - 1
    float phase;           // -1.0 .. 1.0
    float phaseIncrement;  // 2 * rate
    float lpCoef;
    float hpB, hpD;        // the 20 Hz high-pass
    float writeGain;
    float designRate;
    float* buffer;         // lent by the owner

    // No shift, a window of 2400 samples, the filters for designRate, every
    // state cleared and no buffer (Process needs one).
    void Init(float designRate = 44100.0f);
    // Lends a line of `length` floats (a power of two); the window becomes
    // the whole line and the shift keeps its ratio.
    void SetBuffer(float* line, uint32_t length);
    // A sweep window of n samples (1 .. the line's length); a window shorter
    // than three quarters of the line writes at a lower gain.
    void SetWindow(uint32_t n);
    // Shifts by 2^octaves; returns the read speed factor of the taps' sweep:
    // 2^|octaves| upwards, (a - 1) / a downwards.
    float SetPitch(float octaves);
    // Clears the line's window and every state.
    void Reset();
    // One sample in, one shifted sample out.
    float Process(float x);
};

}  // namespace trov::plugin::effect
