// Measurements for the modulation types' tests (and any other that needs
// them): delays read from a ramp, periods of a slowly varying track, tone
// envelopes, the complex response of an impulse response and the peak of its
// magnitude; and the tempo lock of the sweeps' LFO.
#pragma once

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstddef>
#include <initializer_list>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "tests/effects/kit/fx_test_kit.h"

namespace trov::z7163::test {

// A straight line from `from` to `to` over `frames` samples on both channels.
// Delayed by D samples (linear interpolation included) it reads D * slope
// lower, so a delay line's output gives its delay back exactly.
inline Stereo Ramp(size_t frames, float from, float to)
{
    Stereo s(frames);
    const double slope = (static_cast<double>(to) - from) / static_cast<double>(frames);
    for (size_t i = 0; i < frames; ++i)
    {
        const auto v = static_cast<float>(from + slope * static_cast<double>(i));
        s.left[i] = v;
        s.right[i] = v;
    }
    return s;
}

inline double RampSlope(size_t frames, float from, float to)
{
    return (static_cast<double>(to) - from) / static_cast<double>(frames);
}

// The gains of the frame around a type's effect once its smoothers have
// settled: output = (dry * d + wet * effect(d)) * output gain, where
// d = input gain * input.
struct PathGains
{
    double input = 1.0;
    double wet = 1.0;
    double dry = 0.0;
    double output = 1.0;
};

// The settled gains read from the state block: the wet gain from the mix
// smoother, the dry gain from lane `dryLane` of the second bank, or 1 - wet
// for the linear law (dryLane -1).
inline PathGains SettledGains(const FxDspState& state, int32_t dryLane)
{
    const FxDspCommon& c = state.common;
    PathGains g;
    g.input = c.smoothValue[kFxLaneInGain];
    g.wet = c.smoothValue[kFxLaneMix];
    g.dry = dryLane < 0 ? 1.0 - g.wet : static_cast<double>(c.laneValue[dryLane]);
    g.output = c.smoothValue[kFxLaneOutGain];
    return g;
}

// The sum of the delays of `taps` interpolated taps at each sample of
// `out`, the output of a ramp (from, slope) through a path with gains g.
inline std::vector<double> DelayTrack(const std::vector<float>& out, float from, double slope, const PathGains& g,
                                      int32_t taps = 1)
{
    std::vector<double> track(out.size());
    for (size_t i = 0; i < out.size(); ++i)
    {
        const double in = from + slope * static_cast<double>(i);
        const double wet = (out[i] / g.output - g.dry * g.input * in) / (g.wet * g.input);
        track[i] = (taps * in - wet) / slope;
    }
    return track;
}

struct DelayTracks
{
    std::vector<double> left, right;
};

// The delay of each channel (the sum over `taps` taps) while a ramp from
// `from` to -from runs for `seconds` through the rig, its effect's dry gain
// in lane dryLane (-1: the linear law); the first `skip` seconds, while the
// line fills, left out.
inline DelayTracks RampDelays(FxRig& rig, double seconds, float from, int32_t dryLane, int32_t taps = 1,
                              double skip = 0.05)
{
    const size_t frames = rig.Frames(seconds);
    const Stereo out = rig.Run(Ramp(frames, from, -from));
    const double slope = RampSlope(frames, from, -from);
    const PathGains gains = SettledGains(rig.State(), dryLane);
    DelayTracks t{DelayTrack(out.left, from, slope, gains, taps), DelayTrack(out.right, from, slope, gains, taps)};
    const auto cut = static_cast<std::ptrdiff_t>(rig.Frames(skip));
    t.left.erase(t.left.begin(), t.left.begin() + cut);
    t.right.erase(t.right.begin(), t.right.begin() + cut);
    return t;
}

// The tempo lock of a sweep's LFO, on the four parameters that follow one
// another from `tempoSync` on: the type's tempo (19..400 BPM; 19 follows the
// host's), the base note (2..9) and the times (1..16), then tempo sync on or
// off.
inline void LockLfo(FxRig& rig, int32_t tempoSync, bool sync, float tempo, int note, int times)
{
    rig.SetReal(tempoSync + 1, tempo, 19.0f, 400.0f);
    rig.SetReal(tempoSync + 2, static_cast<float>(note), 2.0f, 9.0f);
    rig.SetReal(tempoSync + 3, static_cast<float>(times), 1.0f, 16.0f);
    rig.Set(tempoSync, sync ? 1.0f : 0.0f);
}

inline double Mean(const std::vector<double>& x, size_t begin = 0, size_t end = SIZE_MAX)
{
    end = std::min(end, x.size());
    double sum = 0.0;
    for (size_t i = begin; i < end; ++i)
        sum += x[i];
    return end > begin ? sum / static_cast<double>(end - begin) : 0.0;
}

// The mean of x over `width` samples centred on each sample (fewer at the
// ends): a running average that removes a component whose period is width.
inline std::vector<double> MovingAverage(const std::vector<double>& x, size_t width)
{
    std::vector<double> prefix(x.size() + 1, 0.0);
    for (size_t i = 0; i < x.size(); ++i)
        prefix[i + 1] = prefix[i] + x[i];
    std::vector<double> out(x.size());
    for (size_t i = 0; i < x.size(); ++i)
    {
        const size_t from = i >= width / 2 ? i - width / 2 : 0;
        const size_t to = std::min(x.size(), from + width);
        out[i] = (prefix[to] - prefix[from]) / static_cast<double>(to - from);
    }
    return out;
}

// Period in seconds of a periodic track (rate: its samples per second):
// the mean spacing of its upward crossings of its mean, from the first
// crossing to the last. 0 with fewer than two crossings.
inline double Period(const std::vector<double>& x, double rate)
{
    const double mean = Mean(x);
    // A little hysteresis, so that noise near the mean makes no extra crossings.
    double lo = x.empty() ? 0.0 : x[0], hi = lo;
    for (double v : x)
    {
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    const double band = 0.05 * (hi - lo);
    std::vector<double> crossings;
    bool below = false;
    for (size_t i = 1; i < x.size(); ++i)
    {
        if (x[i] < mean - band)
            below = true;
        if (below && x[i - 1] < mean && x[i] >= mean)
        {
            // Interpolated to a fraction of a sample.
            crossings.push_back(static_cast<double>(i - 1) + (mean - x[i - 1]) / (x[i] - x[i - 1]));
            below = false;
        }
    }
    if (crossings.size() < 2)
        return 0.0;
    return (crossings.back() - crossings.front()) / static_cast<double>(crossings.size() - 1) / rate;
}

// Amplitude of a tone at freq in consecutive windows of `hop` samples.
inline std::vector<double> Envelope(const std::vector<float>& x, double freq, double rate, size_t hop)
{
    std::vector<double> env;
    for (size_t pos = 0; pos + hop <= x.size(); pos += hop)
        env.push_back(ToneAmplitude(x, freq, rate, pos, hop));
    return env;
}

// Amplitude and phase (radians, of a cos(w n + phase)) of the component at
// freq of x[begin, begin + count), fitted by least squares with a DC term.
struct Sinusoid
{
    double amplitude, phase;
};
inline Sinusoid FitSinusoid(const std::vector<double>& x, double freq, double rate, size_t begin, size_t count)
{
    // Normal equations of [1, cos, sin]; solved by Cramer's rule.
    const double w = 2.0 * std::numbers::pi * freq / rate;
    double m[3][3] = {}, v[3] = {};
    for (size_t i = 0; i < count && begin + i < x.size(); ++i)
    {
        const double t = static_cast<double>(begin + i);
        const double row[3] = {1.0, std::cos(w * t), std::sin(w * t)};
        for (int r = 0; r < 3; ++r)
        {
            v[r] += row[r] * x[begin + i];
            for (int c = 0; c < 3; ++c)
                m[r][c] += row[r] * row[c];
        }
    }
    auto det = [](const double a[3][3]) {
        return a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) - a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
               a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
    };
    const double d = det(m);
    double coef[3];
    for (int k = 0; k < 3; ++k)
    {
        double a[3][3];
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                a[r][c] = c == k ? v[r] : m[r][c];
        coef[k] = det(a) / d;
    }
    // a cos + b sin = A cos(w t + phase) with phase = atan2(-b, a).
    return {std::hypot(coef[1], coef[2]), std::atan2(-coef[2], coef[1])};
}

// The response at freq of an impulse response h (of an impulse of the given
// amplitude).
inline std::complex<double> Response(const std::vector<float>& h, double freq, double rate, double amplitude)
{
    const double w = 2.0 * std::numbers::pi * freq / rate;
    std::complex<double> sum = 0.0;
    for (size_t n = 0; n < h.size(); ++n)
        sum += static_cast<double>(h[n]) * std::polar(1.0, -w * static_cast<double>(n));
    return sum / amplitude;
}

// The frequency of the largest |Response| between lo and hi: a grid of
// relative steps, then a parabola through the best point and its neighbours
// (in dB over the logarithm of the frequency).
inline double PeakFrequency(const std::vector<float>& h, double lo, double hi, double rate, double amplitude)
{
    constexpr double kStep = 1.002;
    std::vector<double> freqs, levels;
    for (double f = lo; f <= hi; f *= kStep)
    {
        freqs.push_back(f);
        levels.push_back(20.0 * std::log10(std::abs(Response(h, f, rate, amplitude))));
    }
    const size_t best = static_cast<size_t>(std::max_element(levels.begin(), levels.end()) - levels.begin());
    if (best == 0 || best + 1 >= levels.size())
        return freqs[best];
    const double a = levels[best - 1], b = levels[best], c = levels[best + 1];
    const double denom = a - 2.0 * b + c;
    const double shift = denom < 0.0 ? 0.5 * (a - c) / denom : 0.0;
    return freqs[best] * std::pow(kStep, shift);
}

// The parameters whose display at their current value differs from the
// text given, each as "index: shown, expected"; empty when all match.
inline std::string DisplayMismatches(CZ7163FxDsp& dsp,
                                     std::initializer_list<std::pair<int32_t, const char*>> expected)
{
    std::string out;
    for (const auto& [index, text] : expected)
    {
        char shown[kFxTextSize];
        dsp.GetParameterDisplay(index, shown, dsp.GetParameter(index));
        if (std::string(shown) != text)
            out += std::to_string(index) + ": \"" + shown + "\", expected \"" + text + "\"; ";
    }
    return out;
}

}  // namespace trov::z7163::test
