// The sound library's scan of a preset library of 1000 program files in 10
// bank folders, made in a temporary folder: the whole construction (scan,
// sort, reading the settings files) as the plugin does it when an instance
// is made. The files sit in the page cache (they were just written); the
// goal is under 150 ms even when they do not.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "bench/common/bench_home.h"
#include "plugin/VQ6BrowserDatasource.h"
#include "plugin/VQ6Records.h"

namespace {

namespace fs = std::filesystem;

class PresetTree
{
public:
    explicit PresetTree(int count) : home_("sound-library")
    {
        const fs::path presets = home_.CommonData() / "Trov" / "Brevilon" / "Presets";
        VQ6::ProgramRecord record;
        VQ6::InitProgramRecord(record);
        record.header = VQ6::MakeHeader(VQ6::kKindProgram, sizeof record);
        std::mt19937 random(7);
        for (int i = 0; i < count; ++i)
        {
            const fs::path bank = presets / ("Bank " + std::to_string(i % 10));
            fs::create_directories(bank);
            record.tag = static_cast<int32_t>(random() % 13);
            const std::string name = "Sound " + std::to_string(random() % 100000) + " " + std::to_string(i);
            std::ofstream(bank / (name + ".vq6prog"), std::ios::binary)
                .write(reinterpret_cast<const char*>(&record), sizeof record);
        }
        fs::create_directories(home_.Documents());
    }

private:
    brevilon::bench::BenchHome home_;
};

void BM_ScanLibraryOf1000Presets(benchmark::State& state)
{
    PresetTree tree(1000);
    for (auto _ : state)
    {
        auto* library = new VQ6::CVQ6BrowserDatasource();
        benchmark::DoNotOptimize(library->GetSoundCount());
        state.PauseTiming();
        if (library->GetSoundCount() != 1000)
            state.SkipWithError("the scan did not find every file");
        // (Saving the settings, which the destruction does, is not the scan.)
        delete library;
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ScanLibraryOf1000Presets)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
