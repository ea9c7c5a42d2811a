/*
 * Drives an effect DSP outside the unit. PrepareDsp brings it up in the unit's order and settles
 * it with silence, and Run feeds a stereo buffer through it block by block. Noise makes a
 * repeatable test signal, and CountSubnormals scans the state block for subnormal floats.
 */
#include "fx_test_kit.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace trov::z7163::test {

void PrepareDsp(CZ7163FxDsp& dsp, float sampleRate, double settle)
{
    dsp.Reinitialize();
    dsp.SetSampleRate(sampleRate);
    // Each parameter index below kFxNumParameters is set to what GetDefaultParameter reports for
    // that same index.
    for (int32_t i = 0; i < kFxNumParameters; ++i)
        dsp.SetParameter(i, dsp.GetDefaultParameter(i), 0);
    dsp.SetTempo(120.0f, 0);
    RunSilence(dsp, static_cast<size_t>(settle * sampleRate));
}

Stereo Run(CZ7163FxDsp& dsp, Stereo in, int32_t blockSize, bool adding)
{
    Stereo out(in.size());
    for (size_t pos = 0; pos < in.size(); pos += static_cast<size_t>(blockSize))
    {
        // The last block takes what is left: 600 frames at a block size of 256 run as 256, 256 and
        // 88.
        const auto n = static_cast<int32_t>(std::min(in.size() - pos, static_cast<size_t>(blockSize)));
        float* inputs[2] = {in.left.data() + pos, in.right.data() + pos};
        float* outputs[2] = {out.left.data() + pos, out.right.data() + pos};
        dsp.ReleaseReadPeaks();
        if (adding)
            dsp.Process(inputs, outputs, n);
        else
            dsp.ProcessReplacing(inputs, outputs, n);
        dsp.ClearEvents();
    }
    return out;
}

void RunSilence(CZ7163FxDsp& dsp, size_t frames)
{
    Run(dsp, Stereo(frames));
}

Stereo Noise(size_t frames, float amplitude, uint32_t seed)
{
    Stereo s(frames);
    // A xorshift state of 0 stays 0 forever, so seed 0 is taken as 1.
    uint32_t x = seed ? seed : 1;
    auto next = [&x, amplitude] {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        // x / 2^31 lies in 0..2, so subtracting 1 gives -1..1 before scaling by amplitude.
        return amplitude * (static_cast<float>(x) / 2147483648.0f - 1.0f);
    };
    for (size_t i = 0; i < frames; ++i)
    {
        s.left[i] = next();
        s.right[i] = next();
    }
    return s;
}

size_t CountSubnormals(const FxDspState& state, const std::function<bool(size_t)>& isIntWord)
{
    auto subnormal = [](const void* p) {
        float v;
        std::memcpy(&v, p, sizeof(v));
        return std::fpclassify(v) == FP_SUBNORMAL;
    };
    size_t count = 0;
    for (const auto& row : state.constants)
        for (const float& v : row)
            count += subnormal(&v);
    const FxDspCommon& c = state.common;
    const float* floats[] = {
        c.smoothTarget, c.smoothValue, c.smoothCoef, c.smoothInc, c.inputPeak, c.outputPeak,
        c.slotAmount, c.slotValue, c.slotModulation, c.laneValue, c.laneCoef, c.laneInc,
    };
    for (const float* group : floats)
        for (int k = 0; k < (group == c.inputPeak || group == c.outputPeak ? 2 : 4); ++k)
            count += subnormal(&group[k]);
    for (const float* v : {&c.sampleRate, &c.dryWet, &c.hostTempo, &c.dryWetAmount, &c.dryWetValue,
                           &c.dryWetModulation})
        count += subnormal(v);
    // The working memory is read as float-sized words. Words that isIntWord flags are skipped, and
    // with no function given every word is checked.
    for (size_t word = 0; word < kFxWorkBytes / sizeof(float); ++word)
        if (!(isIntWord && isIntWord(word)))
            count += subnormal(state.work + word * sizeof(float));
    return count;
}

}  // namespace trov::z7163::test
