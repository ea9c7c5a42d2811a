// Cost of the sample-rate tables: a cold build of one rate (what the first
// engine at a new rate pays in SetSampleRate), and the lookup every later
// engine at that rate pays.
#include <benchmark/benchmark.h>

#include <memory>

#include "tonegen/TgTables.h"
#include "tonegen/TgWavetables.h"

namespace brevilon::tonegen {
namespace {

void BM_ColdBuild(benchmark::State& state)
{
    const float rate = static_cast<float>(state.range(0));
    for (auto _ : state)
    {
        auto tables = CVQ6TGTables::Build(rate);
        benchmark::DoNotOptimize(tables->Wave(TgWave::SyncWindow));
    }
}
BENCHMARK(BM_ColdBuild)->Arg(44100)->Arg(48000)->Arg(96000)->Arg(192000)->Unit(benchmark::kMillisecond);

// The wavetable share of a cold build (420 bands from 210 transforms).
void BM_WavetablesOnly(benchmark::State& state)
{
    const double rate = static_cast<double>(state.range(0));
    std::unique_ptr<float[]> families(new float[3 * static_cast<size_t>(kTgWaveFamilySize)]);
    for (auto _ : state)
    {
        BuildWavetables(rate, families.get(), families.get() + kTgWaveFamilySize,
                        families.get() + 2 * kTgWaveFamilySize);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_WavetablesOnly)->Arg(48000)->Unit(benchmark::kMillisecond);

void BM_CachedAcquire(benchmark::State& state)
{
    const float rate = static_cast<float>(state.range(0));
    auto held = CVQ6TGTables::Acquire(rate);  // built once, outside the timing
    for (auto _ : state)
    {
        auto tables = CVQ6TGTables::Acquire(rate);
        benchmark::DoNotOptimize(tables.get());
    }
}
BENCHMARK(BM_CachedAcquire)->Arg(44100)->Arg(48000)->Unit(benchmark::kNanosecond);

}  // namespace
}  // namespace brevilon::tonegen
