// Costs of the drawing contexts at the size of the synthesizer editor's root
// image (1854 x 1216): composing a layer, clearing, and the per-call cost of
// shapes and text, which go through the rasteriser.

#include <benchmark/benchmark.h>

#include <cstdint>

#include "framework/TgxDraw.h"

namespace {

constexpr int kWidth = 1854;
constexpr int kHeight = 1216;

void FillImage(CTgxBmp& bmp, uint32_t seed)
{
    auto* p = static_cast<uint32_t*>(bmp.Lock());
    for (size_t i = 0; i < size_t(bmp.GetWidth()) * bmp.GetHeight(); ++i)
    {
        seed = seed * 1664525u + 1013904223u;
        p[i] = seed;
    }
    bmp.Unlock();
}

// Composing a layer the size of the root image: arg 0 a layer of random
// pixels, 1 an opaque layer (a background), 2 random pixels at half opacity.
void BM_BlendWholeImage(benchmark::State& state)
{
    CTgxOffscreenContext root(kWidth, kHeight);
    CTgxBmp layer;
    layer.Create(kWidth, kHeight);
    FillImage(*root.GetBitmap(), 1);
    FillImage(layer, 2);
    if (state.range(0) == 1)
    {
        auto* p = static_cast<uint32_t*>(layer.Lock());
        for (size_t i = 0; i < size_t(kWidth) * kHeight; ++i)
            p[i] |= 0xFF000000u;
        layer.Unlock();
    }
    for (auto _ : state)
    {
        if (state.range(0) == 2)
            root.DrawBitmapAlpha(0, 0, kWidth, kHeight, &layer, 0.5f, 0, 0);
        else
            root.DrawBitmap(0, 0, kWidth, kHeight, &layer, 0, 0);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_BlendWholeImage)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void BM_ClearWholeImage(benchmark::State& state)
{
    CTgxOffscreenContext root(kWidth, kHeight);
    for (auto _ : state)
    {
        root.ClearRect(0, 0, kWidth, kHeight);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_ClearWholeImage)->Unit(benchmark::kMillisecond);

// A knob-sized pie and a control-sized rounded rectangle.
void BM_SmallShapes(benchmark::State& state)
{
    CTgxOffscreenContext ctx(200, 200);
    ctx.SetFillColour(0xFF3060C0);
    for (auto _ : state)
    {
        ctx.FillPie(100, 100, 30, 1.0f, 4.0f);
        ctx.FillRoundRect(10, 10, 120, 40, 6);
    }
    state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_SmallShapes);

void BM_TextLine(benchmark::State& state)
{
    CTgxOffscreenContext ctx(300, 40);
    for (auto _ : state)
        ctx.DrawTextAligned(0, 0, 300, 40, "Program 042: Warm Pad", "Arial", 10.0f, 0xFFFFFFFF, 0);
}
BENCHMARK(BM_TextLine);

}  // namespace
