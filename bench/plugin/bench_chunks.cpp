// Saving and restoring the whole state as a host does: getChunk and
// setChunk of the bank chunk (every bank, the global data and the edit
// buffer, deflated), with all 1024 bank programs filled with distinct
// values so that the compressor has real work. Goal: under 50 ms each.
// Counter chunk_kb: the size of the chunk the host stores.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/common/bench_home.h"
#include "bench/common/bench_host.h"
#include "plugin/VQ6Vst.h"

namespace VQ6 {
namespace {

// A plugin whose banks hold 1024 different programs.
struct FilledPlugin
{
    FilledPlugin()
    {
        brevilon::bench::UseBenchHome("chunks");
        effect = PluginEntry(&brevilon::bench::BenchHost<48000, 256>);
        if (!effect)
            return;
        effect->dispatcher(effect, effOpen, 0, 0, nullptr, 0.0f);
        effect->dispatcher(effect, effMainsChanged, 0, 1, nullptr, 0.0f);
        AllDataRecord& data = static_cast<CVQ6Vst*>(AudioEffect::fromAEffect(effect))->Data();
        uint32_t seed = 12345;
        for (BankRecord& bank : data.banks)
            for (ProgramRecord& program : bank.programs)
                for (float& value : program.params)
                {
                    seed = seed * 1664525u + 1013904223u;
                    value = static_cast<float>(seed >> 8) / 16777216.0f;
                }
    }
    ~FilledPlugin()
    {
        if (effect)
            effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
    }
    std::vector<uint8_t> GetChunk()
    {
        void* data = nullptr;
        const VstIntPtr size = effect->dispatcher(effect, effGetChunk, 0, 0, &data, 0.0f);
        const auto* bytes = static_cast<const uint8_t*>(data);
        return std::vector<uint8_t>(bytes, bytes + size);
    }
    AEffect* effect = nullptr;
};

void BM_GetBankChunk(benchmark::State& state)
{
    FilledPlugin plugin;
    if (!plugin.effect)
    {
        state.SkipWithError("no plugin");
        return;
    }
    VstIntPtr size = 0;
    for (auto _ : state)
    {
        void* data = nullptr;
        size = plugin.effect->dispatcher(plugin.effect, effGetChunk, 0, 0, &data, 0.0f);
        benchmark::DoNotOptimize(data);
    }
    state.counters["chunk_kb"] = static_cast<double>(size) / 1024.0;
}
BENCHMARK(BM_GetBankChunk)->Unit(benchmark::kMillisecond);

void BM_SetBankChunk(benchmark::State& state)
{
    FilledPlugin plugin;
    if (!plugin.effect)
    {
        state.SkipWithError("no plugin");
        return;
    }
    std::vector<uint8_t> chunk = plugin.GetChunk();
    for (auto _ : state)
        plugin.effect->dispatcher(plugin.effect, effSetChunk, 0, static_cast<VstIntPtr>(chunk.size()), chunk.data(),
                                  0.0f);
    state.counters["chunk_kb"] = static_cast<double>(chunk.size()) / 1024.0;
    if (plugin.GetChunk() != chunk)
        state.SkipWithError("the chunk did not round-trip");
}
BENCHMARK(BM_SetBankChunk)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace VQ6
