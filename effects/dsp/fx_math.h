// Coefficients and parameter curves the effect types share: biquad and
// first-order filters with tangent prewarping, piecewise-linear curves for
// delay times, LFO rates and compressor ratios, and tempo conversions.
// They are called from parameter setters and sample-rate changes, never per
// sample.
//
// Every filter frequency is kept between 1 Hz and 0.45 times the sample rate,
// so a filter stays stable whatever the rate; below 0.45 fs the results are
// the plain designs.
#pragma once

#include <cstdint>

namespace trov::z7163 {

// y = b0 x + b1 x1 + b2 x2 + a1 y1 + a2 y2: the feedback coefficients are
// stored with their sign inverted, so every term is added. A first-order
// filter has b2 = a2 = 0. {1, 0, 0, 0, 0} passes the signal unchanged.
struct BiquadCoefficients
{
    float b0, b1, b2, a1, a2;
};

constexpr int32_t kNumNoteLengths = 10;
// Notes of each length in one quarter note: 1/32, 1/16T, 1/16, 1/8T, 1/8,
// 1/4T, 1/4, 1/2T, 1/2, 1/1. The note-length parameters ("1/16" to "1/1")
// index it from 2.
extern const float NotesPerBeatTable[kNumNoteLengths];
constexpr int32_t kFirstNoteLengthIndex = 2;

// Band-pass with unity gain at freq; Q sets the bandwidth.
void BandPassCoefficients(float freq, float q, BiquadCoefficients& out, float fs);
// Notch at freq, unity gain far from it.
void BandRejectCoefficients(float freq, float q, BiquadCoefficients& out, float fs);
// First-order high-pass and low-pass, -3 dB at freq.
void HighPass1Coefficients(float freq, BiquadCoefficients& out, float fs);
void LowPass1Coefficients(float freq, BiquadCoefficients& out, float fs);

// Prewarped K for PeakCoefficients; w0Out receives the centre in radians per sample.
float PeakPrewarp(float freq, float q, float& w0Out, float fs);
// Prewarped K for a first-order low or high shelf with its corner at freq.
float LowShelfPrewarp(float freq, float fs);
float HighShelfPrewarp(float freq, float fs);
// Peaking (bell) biquad: gain (linear) at w0, unity at DC and Nyquist.
void PeakCoefficients(float gain, float k, float w0, BiquadCoefficients& out);
// First-order shelf: gain (linear) at DC (low) or Nyquist (high, isHigh != 0),
// unity at the other end. Use LowShelfPrewarp or HighShelfPrewarp for K.
void ShelfCoefficients(float gain, float k, int32_t isHigh, BiquadCoefficients& out);

// 10^(dB/20), in double and rounded to float.
float DecibelsToGain(float db);

// 0..100 gives 0..10 ms in tenths, 100..140 gives 10..50 ms.
float DelayTimeCurve(float x);
// -115..115 gives -20..20 Hz, finer near zero.
float SignedLfoFrequencyCurve(float x);
// 1..230 gives 0.02..20 Hz.
float LfoFrequencyCurve(float x);
// 0..90 gives ratios 1:1 to 10:1 in tenths, 91..130 gives 11:1 to 50:1,
// above that an infinite ratio; the result is the slope 1/ratio.
float RatioToSlope(float x);

// Notes per second of the note length at noteIndex (0..9 of
// NotesPerBeatTable), `times` notes long, at bpm; TempoToPeriod is its
// inverse in seconds. The tempo is kept within 20..400 BPM (120 when it is
// not a number) and times within 1..16.
float TempoToFrequency(float bpm, int32_t noteIndex, float times);
float TempoToPeriod(float bpm, int32_t noteIndex, float times);

}  // namespace trov::z7163
