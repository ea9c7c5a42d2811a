// Every effect type in the registry at the heavy setting of its test profile:
// one second of stereo noise in blocks of 256, at 44.1, 48, 96 and 192 kHz.
// The counter rt_ratio is CPU seconds per second of audio: the fraction of
// one core the type takes. The aim is below 0.01 at 48 kHz for every type.
//
// This file has the executable's main: the types register themselves from
// static initialisers, so their benchmarks are registered once main runs.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "effects/dsp/fx_registry.h"
#include "tests/effects/kit/fx_test_kit.h"

namespace {

using namespace trov::z7163;

constexpr int32_t kBlock = 256;

void RunType(benchmark::State& state, int32_t code, float rate)
{
    test::FxRig rig(code, rate);
    if (!rig.Ok())
    {
        state.SkipWithError("the type could not be built");
        return;
    }
    rig.Heavy();
    const auto frames = static_cast<size_t>(rate);
    const test::Stereo noise = test::Noise(frames, 0.5f, 1);
    test::Stereo in(kBlock), out(kBlock);
    float* inputs[2] = {in.left.data(), in.right.data()};
    float* outputs[2] = {out.left.data(), out.right.data()};
    CZ7163FxDsp& dsp = rig.Dsp();
    for (auto _ : state)
    {
        for (size_t pos = 0; pos < frames; pos += kBlock)
        {
            const size_t n = std::min<size_t>(kBlock, frames - pos);
            // The frame flushes its input in place, so each block gets a fresh copy.
            std::copy_n(noise.left.begin() + static_cast<std::ptrdiff_t>(pos), n, in.left.begin());
            std::copy_n(noise.right.begin() + static_cast<std::ptrdiff_t>(pos), n, in.right.begin());
            dsp.ReleaseReadPeaks();
            dsp.ProcessReplacing(inputs, outputs, static_cast<int32_t>(n));
            dsp.ClearEvents();
        }
        benchmark::DoNotOptimize(out.left.data());
        benchmark::ClobberMemory();
    }
    state.counters["rt_ratio"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void RegisterTypeBenchmarks()
{
    for (int32_t i = 0; i < GetRegisteredFxDspCount(); ++i)
    {
        const int32_t code = GetRegisteredFxDspCode(i);
        for (float rate : {48000.0f, 44100.0f, 96000.0f, 192000.0f})
        {
            const std::string name = "BM_FxType/" + test::FxCodeName(code) + "/" + std::to_string(static_cast<int>(rate));
            benchmark::RegisterBenchmark(name.c_str(), RunType, code, rate)->Unit(benchmark::kMicrosecond);
        }
    }
}

}  // namespace

int main(int argc, char** argv)
{
    RegisterTypeBenchmarks();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
