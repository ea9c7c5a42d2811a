// Costs of the list control with 10 000 items: filling it, and scrolling by
// one line with the redraw that follows (only the visible page is painted).

#include <benchmark/benchmark.h>

#include <string>

#include "framework/TgxCtrlList.h"
#include "framework/TgxDraw.h"
#include "framework/TgxWindowLayer.h"

namespace {

constexpr int kItems = 10000;

// A browser-like page of 2 columns x 16 rows of 180 x 18 cells with a glyph strip of 7 x 12.
struct ListPage
{
    CTgxWindowLayer layer;
    CTgxBmp font;
    CTgxCtrlList list;

    ListPage()
    {
        layer.Create(0, 0, 400, 320, nullptr);
        layer.Show(false);
        font.Create(7, 12 * 128);
        auto* p = static_cast<uint32_t*>(font.Lock());
        for (int i = 0; i < 7 * 12 * 128; ++i)
            p[i] = (i % 3) ? 0xFFE0E0E0u : 0u;
        font.Unlock();
        TgxListParam param;
        param.w = 360;
        param.h = 288;
        param.pFont = &font;
        param.columns = 2;
        param.rows = 16;
        param.horizontal = 0;
        param.cellMarginX = 1;
        param.cellMarginY = 1;
        param.textX = 4;
        param.selectedColour = 0xFFE0B040u;
        list.CreateGrid(param, 180.0f, 18.0f, 0);
        layer.AddControl(&list, false);
    }
    void Fill()
    {
        for (int i = 0; i < kItems; ++i)
            list.InsertItem(i)->SetText(("Program " + std::to_string(i)).c_str());
    }
};

void BM_ListFill10000(benchmark::State& state)
{
    for (auto _ : state)
    {
        ListPage page;
        page.Fill();
        benchmark::DoNotOptimize(page.list.GetCount());
    }
    state.SetItemsProcessed(state.iterations() * kItems);
}
BENCHMARK(BM_ListFill10000)->Unit(benchmark::kMillisecond);

// One wheel notch through the whole list: scroll a line, then draw what changed.
void BM_ListScrollOneLineAndDraw(benchmark::State& state)
{
    ListPage page;
    page.Fill();
    page.list.Refresh(true, false);
    int32_t line = 0;
    const int32_t last = page.list.GetLineCount() - 1;
    for (auto _ : state)
    {
        line = line >= last ? 0 : line + 1;
        page.list.ScrollToLine(line);
        page.list.Refresh(false, false);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ListScrollOneLineAndDraw)->Unit(benchmark::kMicrosecond);

// Scrolling a 10 000 item list without drawing: the cost of keeping the marks.
void BM_ListScrollOnly(benchmark::State& state)
{
    ListPage page;
    page.Fill();
    int32_t line = 0;
    const int32_t last = page.list.GetLineCount() - 1;
    for (auto _ : state)
    {
        line = line >= last ? 0 : line + 1;
        page.list.ScrollToLine(line);
        benchmark::DoNotOptimize(page.list.GetTopLine());
    }
}
BENCHMARK(BM_ListScrollOnly);

}  // namespace
