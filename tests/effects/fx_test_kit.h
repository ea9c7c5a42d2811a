// Helpers for testing effect DSPs on their own: a stereo buffer, the unit's
// call order for bringing a DSP up, block-wise processing and measurements.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "effects/fx_dsp.h"

namespace trov::z7163::test {

struct Stereo
{
    std::vector<float> left, right;

    Stereo() = default;
    explicit Stereo(size_t frames, float l = 0.0f, float r = 0.0f) : left(frames, l), right(frames, r) {}
    size_t size() const { return left.size(); }
};

// What the unit does after building or binding a DSP: Reinitialize, the
// sample rate, every parameter at its default (effect on), the tempo; then
// `settle` seconds of silence so that the smoothers reach their targets.
void PrepareDsp(CZ7163FxDsp& dsp, float sampleRate, double settle = 0.1);

// Processes `in` in blocks as the unit does (ReleaseReadPeaks, process,
// ClearEvents); returns the output. `adding` runs Process on a zeroed output.
Stereo Run(CZ7163FxDsp& dsp, Stereo in, int32_t blockSize = 256, bool adding = false);

// A block of `frames` samples of silence through the DSP.
void RunSilence(CZ7163FxDsp& dsp, size_t frames);

// White noise in -amplitude..amplitude from a fixed seed.
Stereo Noise(size_t frames, float amplitude, uint32_t seed = 1);

// Float words of the state block that hold a subnormal: the common area
// without its integer words, and the working memory except the words for
// which isIntWord(index of the word in the working memory) says true.
size_t CountSubnormals(const FxDspState& state, const std::function<bool(size_t)>& isIntWord = {});

}  // namespace trov::z7163::test
