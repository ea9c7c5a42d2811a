// Helpers of the engine tests: a plain program, rendering, and measurements
// taken from the audio (pitch, level envelope).
#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

#include "values/param_value.h"
#include "tonegen/TgEngine.h"

namespace brevilon::tonegen::testing_util {

using trov::z7163::StepToNormalized;

// Normalised value of a float parameter's engine value v in min..max.
inline float Norm(float v, float min, float max)
{
    return (v - min) / (max - min);
}

// A plain program: POLY, VCO 1 alone at full level (triangle, good for
// zero crossings), everything centred, filter open without resonance or
// tracking, instant envelopes with full sustain, no modulation.
inline void SetPlainProgram(CVQ6TG& tg, int totalVoices = 8, int waveform = kTgVcoTriangle)
{
    tg.SetProgramParam(kPrmMasterVcoTune, 0.5f);
    for (int k = 0; k < 4; ++k)
    {
        tg.SetProgramParam(kPrmVco1Waveform + 4 * k, StepToNormalized(waveform, 4, 0));
        tg.SetProgramParam(kPrmVco1Semitone + 4 * k, 0.5f);
        tg.SetProgramParam(kPrmVco1Level + 4 * k, k == 0 ? 1.0f : 0.0f);
    }
    tg.SetProgramParam(kPrmVco2Tune, 0.5f);
    tg.SetProgramParam(kPrmVco3Tune, 0.5f);
    tg.SetProgramParam(kPrmVco4Tune, 0.5f);
    tg.SetProgramParam(kPrmTranspose, 0.5f);
    tg.SetProgramParam(kPrmPwWidth, 0.5f);
    tg.SetProgramParam(kPrmVcfCutoff, 1.0f);
    tg.SetProgramParam(kPrmVcfResonance, 0.0f);
    tg.SetProgramParam(kPrmVcfEgIntensity, 0.5f);
    tg.SetProgramParam(kPrmVcfKbdTrack, 0.0f);
    tg.SetProgramParam(kPrmVcfEgSustain, 1.0f);
    tg.SetProgramParam(kPrmVcaEgSustain, 1.0f);
    tg.SetProgramParam(kPrmTotalVoices, StepToNormalized(totalVoices, 128, 1));
    tg.SetProgramParam(kPrmUnisonVoices, 0.0f);
    tg.SetProgramParam(kPrmKeyAssignMode, StepToNormalized(kTgKeyAssignPoly, 4, 0));
    tg.SetProgramParam(kPrmPanpot, 0.5f);
    tg.SetProgramParam(kPrmOutputVolume, 1.0f);
    tg.SetProgramParam(kPrmMasterVolume, 1.0f);
    tg.SetProgramParam(kPrmMg1BaseNote, StepToNormalized(3, 10, 0));
    tg.SetProgramParam(kPrmMg2BaseNote, StepToNormalized(3, 10, 0));
    tg.SetProgramParam(kPrmMg1Times, 1.0f);
    tg.SetProgramParam(kPrmMg2Times, 1.0f);
    for (int n = 0; n < 8; ++n)
        tg.SetProgramParam(kPrmPatch1Int + n, 0.5f);
    tg.SetGlobalParam(kGlbMasterTune, 0.5f);
    tg.SetGlobalParam(kGlbControlChange, 1.0f);
    tg.SetGlobalParam(kGlbAfterTouch, 1.0f);
    tg.SetGlobalParam(kGlbOutputGain, 2.0f / 3.0f);
}

struct Audio
{
    std::vector<float> l, r;
};

inline Audio RenderAudio(CVQ6TG& tg, int frames, int block = 256)
{
    Audio a;
    a.l.resize(static_cast<size_t>(frames));
    a.r.resize(static_cast<size_t>(frames));
    for (int i = 0; i < frames; i += block)
    {
        const int n = std::min(block, frames - i);
        tg.Render(a.l.data() + i, a.r.data() + i, n);
    }
    return a;
}

inline void Note(CVQ6TG& tg, int note, int velocity = 100, int offset = 0)
{
    tg.PushMidi(velocity > 0 ? 0x90 : 0x80, static_cast<uint8_t>(note), static_cast<uint8_t>(velocity), offset);
}

// Frequency from rising zero crossings (linear interpolation between
// samples), over x[from..to).
inline double ZeroCrossingFrequency(const std::vector<float>& x, double fs, size_t from = 0, size_t to = 0)
{
    if (to == 0 || to > x.size())
        to = x.size();
    double first = -1.0, last = -1.0;
    int count = 0;
    for (size_t i = from + 1; i < to; ++i)
    {
        if (x[i - 1] < 0.0f && x[i] >= 0.0f)
        {
            const double t = static_cast<double>(i - 1) + x[i - 1] / static_cast<double>(x[i - 1] - x[i]);
            if (first < 0.0)
                first = t;
            last = t;
            ++count;
        }
    }
    if (count < 2)
        return 0.0;
    return static_cast<double>(count - 1) * fs / (last - first);
}

inline double Cents(double measured, double expected)
{
    return 1200.0 * std::log2(measured / expected);
}

inline double NoteHz(double note)
{
    return 440.0 * std::pow(2.0, (note - 69.0) / 12.0);
}

// RMS over consecutive windows.
inline std::vector<double> RmsEnvelope(const std::vector<float>& x, size_t window)
{
    std::vector<double> out;
    for (size_t i = 0; i + window <= x.size(); i += window)
    {
        double s = 0.0;
        for (size_t j = i; j < i + window; ++j)
            s += static_cast<double>(x[j]) * x[j];
        out.push_back(std::sqrt(s / static_cast<double>(window)));
    }
    return out;
}

inline double Rms(const std::vector<float>& x, size_t from, size_t to)
{
    double s = 0.0;
    for (size_t i = from; i < to; ++i)
        s += static_cast<double>(x[i]) * x[i];
    return std::sqrt(s / static_cast<double>(to - from));
}

// Amplitude of the sine component at hz in x[from..to), Hann-windowed so
// that neighbouring tones a few bins away hardly leak in.
inline double ToneAmplitude(const std::vector<float>& x, double fs, double hz, size_t from, size_t to)
{
    const double pi = 3.14159265358979323846;
    const double n = static_cast<double>(to - from);
    double re = 0.0, im = 0.0, wsum = 0.0;
    for (size_t i = from; i < to; ++i)
    {
        const double t = static_cast<double>(i - from);
        const double w = 0.5 - 0.5 * std::cos(2.0 * pi * t / n);
        const double ph = 2.0 * pi * hz * static_cast<double>(i) / fs;
        re += w * x[i] * std::cos(ph);
        im += w * x[i] * std::sin(ph);
        wsum += w;
    }
    return 2.0 * std::sqrt(re * re + im * im) / wsum;
}

// Plays key first until its attack is over (0.5 s), then key second, and
// renders 0.5 s more. A restart of the envelopes shows as a dip: lowestRatio
// is the lowest 10 ms RMS after the second key relative to the level before it.
struct SecondKeyResult
{
    double lowestRatio;
    Audio after;
};

inline SecondKeyResult PlaySecondKey(CVQ6TG& tg, int first, int second)
{
    Note(tg, first);
    const Audio before = RenderAudio(tg, 22050);
    const double level = Rms(before.l, 22050 - 2205, 22050);
    Note(tg, second);
    SecondKeyResult result{1e9, RenderAudio(tg, 22050)};
    for (const double r : RmsEnvelope(result.after.l, 441))
        result.lowestRatio = std::min(result.lowestRatio, r / level);
    return result;
}

inline void SetKeyAssignMode(CVQ6TG& tg, int mode)
{
    tg.SetProgramParam(kPrmKeyAssignMode, StepToNormalized(mode, 4, 0));
}

inline bool IsDenormal(float v)
{
    return v != 0.0f && std::fabs(v) < 1.17549435e-38f;
}

}  // namespace brevilon::tonegen::testing_util
