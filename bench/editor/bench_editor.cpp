// The synthesizer's editor on the X server.
//
// BM_HostEditor: as a host sees it, the library loaded in fresh processes
// (bench_host_probe editor; medians over BREVILON_BENCH_ROUNDS rounds, 3):
// open_first_ms, effEditOpen to the first presented frame in a process that
// never showed the editor (goal: 150 ms); open_again_ms, the same later;
// idle_quiet_*, the open editor over BREVILON_BENCH_IDLE_SECONDS (5) of wall
// time with the host calling effEditIdle at 30 Hz and no audio (goal: 0.1 %
// of a core); idle_audio_*, the same while another thread renders audio in
// real time (goal: 0.5 % for ours and the X server's together). Each is in
// percent of one core: _ours_pct every thread of the process but the audio
// thread, _xserver_pct the X server's process, _total_pct both.
//
// BM_EditorOpenToFirstFrame and BM_EditorIdle*: the same editor linked into
// the bench, for quick comparisons of the code paths alone: the open, and
// the CPU time of one idle tick run by the bench itself (counter core_share:
// that time divided by the 16 ms tick).
//
// Needs a display (the test run provides Xvfb); without one the benchmarks
// report that they were skipped.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/common/bench_home.h"
#include "bench/common/bench_host.h"
#include "bench/common/host_probe.h"
#include "bench/common/thread_time.h"
#include "editor/VQ6VstEditor.h"
#include "effects_editor/fx_vst_editor.h"
#include "plugin/VQ6Vst.h"

// Last: Xlib's macros (None, Bool, Status) would clash with the names above.
#include <X11/Xlib.h>
#undef CursorShape

namespace VQ6 {
namespace {

constexpr int kRate = 48000;
constexpr int kBlock = 512;
constexpr double kTickSeconds = 0.016;

// The bench's connection stays open for the whole run: a server whose last
// client leaves resets and refuses connections for a moment.
Display* SharedDisplay()
{
    static Display* const display = XOpenDisplay(nullptr);
    return display;
}

// A plugin with its editor and a host window on a connection of the bench.
class EditorRig
{
public:
    EditorRig()
    {
        brevilon::bench::UseBenchHome("editor");
        dpy_ = SharedDisplay();
        if (!dpy_)
            return;
        window_ = XCreateSimpleWindow(dpy_, DefaultRootWindow(dpy_), 0, 0, 1200, 800, 0, 0, 0x808080);
        XMapWindow(dpy_, window_);
        XSync(dpy_, False);
        // As the library installs them: the effect slots' editors join the window too.
        trov::z7163::InstallFxVstEditor();
        InstallVQ6EditorParts();
        effect_ = PluginEntry(&brevilon::bench::BenchHost<kRate, kBlock>);
        if (!effect_)
            return;
        Dispatch(effOpen);
        Dispatch(effSetSampleRate, 0, nullptr, static_cast<float>(kRate));
        Dispatch(effSetBlockSize, kBlock);
        Dispatch(effMainsChanged, 1);
        editor_ = dynamic_cast<CVQ6VstEditor*>(Plugin().getEditor());
        if (editor_)
            editor_->SetUseIdleThread(false);
    }
    ~EditorRig()
    {
        if (effect_)
            effect_->dispatcher(effect_, effClose, 0, 0, nullptr, 0.0f);
        if (dpy_)
        {
            XDestroyWindow(dpy_, window_);
            XSync(dpy_, False);
        }
    }
    const char* Problem() const
    {
        if (!dpy_)
            return "no display";
        if (!effect_)
            return "the plugin was not created";
        return editor_ ? nullptr : "the plugin has no editor";
    }
    CVQ6Vst& Plugin() { return *static_cast<CVQ6Vst*>(AudioEffect::fromAEffect(effect_)); }
    CVQ6VstEditor& Editor() { return *editor_; }
    VstIntPtr Dispatch(VstInt32 opcode, VstIntPtr value = 0, void* ptr = nullptr, float opt = 0.0f)
    {
        return effect_->dispatcher(effect_, opcode, 0, value, ptr, opt);
    }
    bool Open() { return Dispatch(effEditOpen, 0, reinterpret_cast<void*>(window_)) == 1; }
    void Block()
    {
        float* outs[2] = {left_.data(), right_.data()};
        effect_->processReplacing(effect_, nullptr, outs, kBlock);
    }

private:
    Display* dpy_ = nullptr;
    ::Window window_ = 0;
    AEffect* effect_ = nullptr;
    CVQ6VstEditor* editor_ = nullptr;
    std::vector<float> left_ = std::vector<float>(kBlock);
    std::vector<float> right_ = std::vector<float>(kBlock);
};

// effEditOpen, then the host's first idle call, whose tick draws the pages
// and presents them: the user sees the panel when it returns.
void BM_EditorOpenToFirstFrame(benchmark::State& state)
{
    EditorRig rig;
    if (const char* problem = rig.Problem())
    {
        state.SkipWithError(problem);
        return;
    }
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        if (!rig.Open())
        {
            state.SkipWithError("the editor did not open");
            return;
        }
        rig.Dispatch(effEditIdle);
        const auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        state.PauseTiming();
        rig.Dispatch(effEditClose);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_EditorOpenToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

// One idle tick of an open editor, measured in CPU time of the ticking
// thread; `automated`: the host sets a parameter once per audio block
// (about 1.5 blocks of 512 frames at 48 kHz per tick).
void IdleTicks(benchmark::State& state, bool automated)
{
    EditorRig rig;
    if (const char* problem = rig.Problem())
    {
        state.SkipWithError(problem);
        return;
    }
    if (!rig.Open())
    {
        state.SkipWithError("the editor did not open");
        return;
    }
    for (int i = 0; i < 5; ++i)
        rig.Dispatch(effEditIdle);
    double cpu = 0.0;
    int64_t ticks = 0;
    int block = 0;
    for (auto _ : state)
    {
        if (automated)
        {
            state.PauseTiming();
            // Two blocks every third tick and one otherwise: 1.5 per tick.
            const int blocks = (ticks % 2 == 0) ? 1 : 2;
            for (int b = 0; b < blocks; ++b, ++block)
            {
                rig.Plugin().setParameter(24, static_cast<float>(block % 100) / 100.0f);
                rig.Block();
            }
            state.ResumeTiming();
        }
        const double before = brevilon::bench::ThreadCpuSeconds();
        rig.Editor().OnIdle();
        cpu += brevilon::bench::ThreadCpuSeconds() - before;
        ++ticks;
    }
    state.counters["core_share"] = ticks > 0 ? cpu / static_cast<double>(ticks) / kTickSeconds : 0.0;
    rig.Dispatch(effEditClose);
}

void BM_EditorIdleNothingChanging(benchmark::State& state)
{
    IdleTicks(state, false);
}
BENCHMARK(BM_EditorIdleNothingChanging)->Unit(benchmark::kMicrosecond);

void BM_EditorIdleWhileAutomated(benchmark::State& state)
{
    IdleTicks(state, true);
}
BENCHMARK(BM_EditorIdleWhileAutomated)->Unit(benchmark::kMicrosecond);

void BM_HostEditor(benchmark::State& state)
{
    if (!SharedDisplay())
    {
        state.SkipWithError("no display");
        return;
    }
    const char* seconds = std::getenv("BREVILON_BENCH_IDLE_SECONDS");
    brevilon::bench::RunProbeBenchmark(state, "editor", {"editor", BREVILON_PLUGIN_LIBRARY, seconds ? seconds : "5"}, 3,
                                       "open_first_ms");
}
BENCHMARK(BM_HostEditor)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace VQ6
