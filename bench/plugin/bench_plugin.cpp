// Cost of the plugin around its engine.
//
// BM_Instrument/voices: the whole instrument as a host drives it
// (processReplacing in blocks of 256 at 48 kHz): tone generator, both effect
// units with their default effect programs, output stage. One second of
// audio per iteration, so CPU time per iteration is the fraction of real
// time one core needs (counter rt_fraction).
// BM_ToneGenerator/voices: the same engine with the same program alone.
// BM_EngineAndUnits/voices: the engine and two units called directly, the
// way the plugin calls them; what the plugin adds is BM_Instrument minus this.
//
// BM_PluginOverhead/voices: the instrument and the engine with its units,
// block by block in turn (so both see the same load), timed in thread CPU
// time; counter overhead_pct is what the plugin adds, in percent of the
// engine and units.
//
// BM_HostInstances: the library as a host sees it, in fresh processes pinned
// to one core (bench_host_probe instances): first_wall_ms and first_cpu_ms,
// dlopen and VSTPluginMain to the first rendered block (CPU of every
// thread); first_rss_mb, resident memory the first instance added;
// later_wall_ms, later_cpu_ms, later_rss_mb, the same for each later
// instance (median of 15); all_rss_mb, the process with 16 instances
// (all_rss_added_mb over the process before dlopen, all_playing_rss_mb after
// a second of audio through each); close_later_ms and close_last_ms, effClose
// of a later instance and of the last one.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <time.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/common/bench_home.h"
#include "bench/common/bench_host.h"
#include "bench/common/host_probe.h"
#include "bench/common/thread_time.h"
#include "effects/unit/fx_program.h"
#include "effects/unit/fx_vst.h"
#include "values/param_value.h"
#include "plugin/VQ6Vst.h"
#include "tonegen/TgEngine.h"

namespace VQ6 {
namespace {

using brevilon::tonegen::CVQ6TG;
using trov::z7163::StepToNormalized;

constexpr int kRate = 48000;
constexpr int kBlock = 256;

int Note(int k)
{
    return (24 + k * 7) % 100 + 12;
}

// The plugin's default program with `voices` voices.
ProgramRecord BenchProgram(int voices)
{
    ProgramRecord program;
    InitProgramRecord(program);
    program.params[brevilon::tonegen::kPrmTotalVoices] = StepToNormalized(voices, 128, 1);
    return program;
}

// A plugin opened as a host opens it, ready to play.
class OpenPlugin
{
public:
    OpenPlugin()
    {
        brevilon::bench::UseBenchHome("plugin");
        effect_ = PluginEntry(&brevilon::bench::BenchHost<kRate, kBlock>);
        if (!effect_)
            return;
        Dispatch(effOpen);
        Dispatch(effSetSampleRate, 0, nullptr, static_cast<float>(kRate));
        Dispatch(effSetBlockSize, kBlock);
        Dispatch(effMainsChanged, 1);
    }
    ~OpenPlugin()
    {
        if (effect_)
            effect_->dispatcher(effect_, effClose, 0, 0, nullptr, 0.0f);
    }
    bool Ok() const { return effect_ != nullptr; }
    CVQ6Vst& Plugin() { return *static_cast<CVQ6Vst*>(AudioEffect::fromAEffect(effect_)); }
    void Dispatch(VstInt32 opcode, VstIntPtr value = 0, void* ptr = nullptr, float opt = 0.0f)
    {
        effect_->dispatcher(effect_, opcode, 0, value, ptr, opt);
    }
    void Block(int frames = kBlock)
    {
        float* outs[2] = {left_.data(), right_.data()};
        effect_->processReplacing(effect_, nullptr, outs, frames);
    }
    // The bench program for `voices` voices in the edit buffer, and as many notes held.
    void HoldNotes(int voices)
    {
        CVQ6Vst& plugin = Plugin();
        {
            CVQ6Vst::InstanceLock lock(plugin);
            plugin.Data().edit = BenchProgram(voices);
            plugin.ApplyEditBuffer();
        }
        Block();
        for (int k = 0; k < voices; ++k)
            plugin.ProcessMidiMessage(0x90, static_cast<uint8_t>(Note(k)), 100, 0);
    }

private:
    AEffect* effect_ = nullptr;
    std::vector<float> left_ = std::vector<float>(kBlock), right_ = std::vector<float>(kBlock);
};

void RecordRate(benchmark::State& state)
{
    const double it = static_cast<double>(state.iterations());
    state.counters["rt_fraction"] = benchmark::Counter(it, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The library loaded in fresh processes as a host loads it (bench_host_probe
// instances), with the installed layout in the bench home: every figure is
// the median over BREVILON_BENCH_ROUNDS rounds (5). The iteration time is
// the first instance's wall time.
void BM_HostInstances(benchmark::State& state)
{
    brevilon::bench::RunProbeBenchmark(state, "plugin", {"instances", BREVILON_PLUGIN_LIBRARY, "16"}, 5,
                                       "first_wall_ms");
}
BENCHMARK(BM_HostInstances)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_Instrument(benchmark::State& state)
{
    const int voices = static_cast<int>(state.range(0));
    OpenPlugin host;
    if (!host.Ok())
    {
        state.SkipWithError("no plugin");
        return;
    }
    host.HoldNotes(voices);
    for (int i = 0; i < kRate / 10; i += kBlock)
        host.Block();
    int sounding = 0;
    for (const auto& v : host.Plugin().GetToneGenerator()->Snapshot().voice)
        sounding += v.bActive ? 1 : 0;
    if (sounding != voices)
    {
        state.SkipWithError("not every voice sounds");
        return;
    }
    for (auto _ : state)
        for (int i = 0; i < kRate; i += kBlock)
            host.Block(std::min(kBlock, kRate - i));
    RecordRate(state);
}
BENCHMARK(BM_Instrument)->Arg(1)->Arg(32)->Arg(128)->Unit(benchmark::kMillisecond);

struct BareEngine
{
    explicit BareEngine(int voices) : tg(static_cast<float>(kRate))
    {
        const ProgramRecord program = BenchProgram(voices);
        GlobalRecord global;
        InitGlobalRecord(global);
        for (int i = 0; i < kNumProgramParams; ++i)
            tg.SetProgramParam(i, program.params[i]);
        for (int i = 0; i < kNumGlobalParams; ++i)
            tg.SetGlobalParam(i, global.params[i]);
        tg.SetChordMemory(program.chord);
        Block();
        for (int k = 0; k < voices; ++k)
            tg.PushMidi(0x90, static_cast<uint8_t>(Note(k)), 100, 0);
    }
    void Block(int frames = kBlock)
    {
        float* io[2] = {l.data(), r.data()};
        tg.Render(l.data(), r.data(), frames);
        for (trov::z7163::CZ7163FxVst* unit : units)
            if (unit)
                unit->DoProcessReplacing(io, io, frames);
        tg.ProcessOutput(io, io, frames);
    }
    ~BareEngine()
    {
        for (AEffect* e : effects)
            if (e)
                delete AudioEffect::fromAEffect(e);
    }
    BareEngine(const BareEngine&) = delete;
    BareEngine& operator=(const BareEngine&) = delete;

    // Both effect units behind the tone generator with their initial
    // programs, as the plugin has them; false when one cannot be made.
    bool AddEffectUnits()
    {
        for (int u = 0; u < 2; ++u)
        {
            effects[u] = trov::z7163::CreateEffectUnit(&brevilon::bench::BenchHost<kRate, kBlock>);
            if (!effects[u])
                return false;
            auto* unit = static_cast<trov::z7163::CZ7163FxVst*>(AudioEffect::fromAEffect(effects[u]));
            unit->DoSetSampleRate(static_cast<float>(kRate));
            trov::z7163::FxProgram program = trov::z7163::FxInitProgram();
            unit->SetChunk(&program, sizeof program, true);
            units[u] = unit;
        }
        return true;
    }

    CVQ6TG tg;
    AEffect* effects[2] = {};
    trov::z7163::CZ7163FxVst* units[2] = {};
    std::vector<float> l = std::vector<float>(kBlock), r = std::vector<float>(kBlock);
};

void RunBare(benchmark::State& state, bool withUnits)
{
    const int voices = static_cast<int>(state.range(0));
    brevilon::bench::UseBenchHome("plugin");
    BareEngine engine(voices);
    if (withUnits && !engine.AddEffectUnits())
    {
        state.SkipWithError("no effect unit");
        return;
    }
    for (int i = 0; i < kRate / 10; i += kBlock)
        engine.Block();
    for (auto _ : state)
        for (int i = 0; i < kRate; i += kBlock)
            engine.Block(std::min(kBlock, kRate - i));
    RecordRate(state);
}

void BM_ToneGenerator(benchmark::State& state)
{
    RunBare(state, false);
}
BENCHMARK(BM_ToneGenerator)->Arg(1)->Arg(32)->Arg(128)->Unit(benchmark::kMillisecond);

void BM_EngineAndUnits(benchmark::State& state)
{
    RunBare(state, true);
}
BENCHMARK(BM_EngineAndUnits)->Arg(1)->Arg(32)->Arg(128)->Unit(benchmark::kMillisecond);

void BM_PluginOverhead(benchmark::State& state)
{
    const int voices = static_cast<int>(state.range(0));
    OpenPlugin host;
    if (!host.Ok())
    {
        state.SkipWithError("no plugin");
        return;
    }
    host.HoldNotes(voices);

    BareEngine engine(voices);
    if (!engine.AddEffectUnits())
    {
        state.SkipWithError("no effect unit");
        return;
    }
    for (int i = 0; i < kRate / 10; i += kBlock)
    {
        host.Block();
        engine.Block();
    }
    double pluginSeconds = 0.0, engineSeconds = 0.0;
    for (auto _ : state)
    {
        for (int i = 0; i < kRate; i += kBlock)
        {
            const int frames = std::min(kBlock, kRate - i);
            const double t0 = brevilon::bench::ThreadCpuSeconds();
            host.Block(frames);
            const double t1 = brevilon::bench::ThreadCpuSeconds();
            engine.Block(frames);
            const double t2 = brevilon::bench::ThreadCpuSeconds();
            pluginSeconds += t1 - t0;
            engineSeconds += t2 - t1;
        }
    }
    const double it = static_cast<double>(state.iterations());
    state.counters["plugin_rt"] = pluginSeconds / it;
    state.counters["engine_units_rt"] = engineSeconds / it;
    state.counters["overhead_pct"] = engineSeconds > 0.0 ? 100.0 * (pluginSeconds - engineSeconds) / engineSeconds : 0.0;
}
BENCHMARK(BM_PluginOverhead)->Arg(1)->Arg(32)->Arg(128)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace VQ6
