// The common frame every effect type runs around its own stage, measured on
// "No Effect": one second of stereo noise in blocks of 256 at 48 kHz.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "effects/types/fx000_no_effect.h"

namespace {

using trov::z7163::CFx000Dsp;

void BM_NoEffectFrame(benchmark::State& state)
{
    constexpr int32_t kRate = 48000;
    constexpr int32_t kBlock = 256;
    CFx000Dsp dsp(nullptr, 4);
    dsp.SetSampleRate(static_cast<float>(kRate));
    for (int32_t i = 0; i < 64; ++i)
        dsp.SetParameter(i, dsp.GetDefaultParameter(i), 0);
    const bool events = state.range(0) != 0;

    std::vector<float> noiseL(kRate), noiseR(kRate), outL(kBlock), outR(kBlock), inL(kBlock), inR(kBlock);
    uint32_t x = 1;
    for (int32_t i = 0; i < kRate; ++i)
    {
        x = x * 1664525u + 1013904223u;
        noiseL[i] = static_cast<float>(static_cast<int32_t>(x)) * 0.25e-9f;
        x = x * 1664525u + 1013904223u;
        noiseR[i] = static_cast<float>(static_cast<int32_t>(x)) * 0.25e-9f;
    }
    float* in[2] = {inL.data(), inR.data()};
    float* out[2] = {outL.data(), outR.data()};
    for (auto _ : state)
    {
        for (int32_t pos = 0; pos + kBlock <= kRate; pos += kBlock)
        {
            std::copy(noiseL.begin() + pos, noiseL.begin() + pos + kBlock, inL.begin());
            std::copy(noiseR.begin() + pos, noiseR.begin() + pos + kBlock, inR.begin());
            if (events)  // a dry/wet change at every 64th sample, as a modulated mix would
                for (int32_t k = 1; k < 4; ++k)
                    dsp.SetParameter(1, 0.25f * static_cast<float>(k), 64 * k);
            dsp.ReleaseReadPeaks();
            dsp.ProcessReplacing(in, out, kBlock);
            dsp.ClearEvents();
        }
        benchmark::DoNotOptimize(outL.data());
    }
    // Seconds of CPU per second of audio.
    state.counters["rt_ratio"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_NoEffectFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
