// Decoding the skin art from the resource table: the skin set as the first
// editor of a process decodes it (the kept pictures are dropped after each
// round, so every round decodes), and the browser's and the effect editor's
// sets as their editors load them.

#include <benchmark/benchmark.h>

#include "editor/skin_bitmap_set.h"
#include "effects_editor/fx_shared_images.h"

namespace {

void BM_AcquireSkinSet(benchmark::State& state)
{
    for (auto _ : state)
    {
        VQ6SkinBitmapSet* set = VQ6::AcquireSkinBitmaps();
        benchmark::DoNotOptimize(set);
        if (!set)
        {
            state.SkipWithError("the skin set did not load");
            return;
        }
        VQ6::ReleaseSkinBitmaps();
        VQ6::DropCachedSkinBitmaps();
    }
}
BENCHMARK(BM_AcquireSkinSet)->Unit(benchmark::kMillisecond);

void BM_LoadBrowserSet(benchmark::State& state)
{
    for (auto _ : state)
    {
        CZ7163BrowserResource set;
        benchmark::DoNotOptimize(set.Load());
    }
}
BENCHMARK(BM_LoadBrowserSet)->Unit(benchmark::kMillisecond);

void BM_LoadEffectImages(benchmark::State& state)
{
    for (auto _ : state)
    {
        CZ7163FxSharedImages set;
        benchmark::DoNotOptimize(set.Load());
    }
}
BENCHMARK(BM_LoadEffectImages)->Unit(benchmark::kMillisecond);

}  // namespace
