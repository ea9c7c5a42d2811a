// The program browser page over a library of 2000 programs in 8 banks:
// opening it (the page, its controls and the first fill and draw), one full
// redraw (every list refilled and drawn), and a scroll of the program list by
// one line with its redraw.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "editor/VQ6LayerBrowser.h"
#include "editor/browser_layer_callback.h"
#include "plugin/VQ6ProgramTags.h"
#include "plugin/VQ6SoundLibrary.h"

namespace {

using namespace trov::z7163;

// A sound datasource filled in its constructor with 2000 programs, each listed in the "all" list.
class Library : public SoundDatasource
{
public:
    Library()
    {
        for (int b = 0; b < 8; ++b)
            bankNames.push_back("Bank " + std::to_string(b + 1));
        for (int i = 0; i < 2000; ++i)
        {
            SoundItem s;
            s.index = i;
            // Bank i % 8 puts 250 programs in each bank and tag i % 13 cycles the tags; e.g. index
            // 1000 lands in bank 0 with tag 12 and is named "Program 1001".
            s.bank = i % 8;
            s.tag = i % 13;
            s.name = std::string("Program ").append(std::to_string(i + 1));
            s.info1 = "Brevilon";
            sounds.push_back(s);
            lists[kListAll].Add(i);
        }
    }
};

// One object serves as every provider and the close callback the page takes, so the page reads the
// library held here.
class Providers : public QBSoundProvider, public QBSoundListProvider, public QBAuditionPlayerProvider,
                  public VQ6::BrowserLayerCallback
{
public:
    // A fixed current sound in the middle of the library, so the page opens on program index 1000.
    int32_t GetCurrentSound() override { return 1000; }
    void SelectSound(int32_t) override {}
    SoundDatasource* GetSoundList() override { return &library; }
    AuditionPlayer* GetAuditionPlayer() override { return nullptr; }
    void OnBrowserClose() override {}
    float GetViewScale() const override { return 1.0f; }
    Library library;
};

// Create, show and a full update: the steps timed as opening the page.
std::unique_ptr<VQ6::CVQ6LayerBrowserProg> OpenPage(Providers& providers)
{
    auto page = std::make_unique<VQ6::CVQ6LayerBrowserProg>();
    page->Create(0, 0, nullptr, &providers, &providers, &providers, &providers);
    page->Show(false);
    page->Update(true);
    return page;
}

void BM_BrowserOpen(benchmark::State& state)
{
    Providers providers;
    for (auto _ : state)
    {
        // The page is built and destroyed inside each iteration, so both count in the time.
        auto page = OpenPage(providers);
        benchmark::DoNotOptimize(page.get());
    }
}
BENCHMARK(BM_BrowserOpen)->Unit(benchmark::kMillisecond);

void BM_BrowserFullRedraw(benchmark::State& state)
{
    Providers providers;
    // Opened once outside the loop, so only the redraws are timed.
    auto page = OpenPage(providers);
    for (auto _ : state)
        page->Update(true);
}
BENCHMARK(BM_BrowserFullRedraw)->Unit(benchmark::kMillisecond);

void BM_BrowserScrollLine(benchmark::State& state)
{
    Providers providers;
    auto page = OpenPage(providers);
    CVQ6CtrlScrollBar* bar = page->GetScrollBar(CZ7163LayerBrowser::kProgramList);
    CVQ6CtrlList* list = page->GetList(CZ7163LayerBrowser::kProgramList);
    int32_t line = 0;
    for (auto _ : state)
    {
        // Steps one line per iteration and wraps to 0 past the bar's maximum, so the scroll never
        // stalls at the end.
        line = line >= bar->GetMax() ? 0 : line + 1;
        // Moves the list as a drag of the scroll bar would, then redraws the list and the bar.
        page->OnValueChanged(bar, line);
        list->Refresh(false, false);
        bar->Refresh(false, false);
    }
}
BENCHMARK(BM_BrowserScrollLine)->Unit(benchmark::kMicrosecond);

}  // namespace
