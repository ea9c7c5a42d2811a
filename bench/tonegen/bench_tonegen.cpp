// CPU cost of the tone generator: one second of audio per iteration, so the
// CPU time per iteration is the fraction of real time one core needs.
// Counters, plain numbers of the render thread's CPU time: rt_fraction (CPU
// seconds per second of audio) and ns_per_voice (CPU nanoseconds per voice
// and sample).
//
// BM_Render arguments: sounding voices, sample rate, program (0 plain, 1
// worst case).
//   plain: four saw oscillators, no modulation, no noise, no resonance.
//   worst: four pulse oscillators (two PWM, two PW), noise, resonance 0.8,
//          all eight virtual-patch routings busy (with multiplier sources),
//          unison 16 (or the voice count when smaller).
// BM_RenderVcoMode arguments: sounding voices, sample rate, VCO modulation
// mode (0 plain, 1 cross modulation, 2 sync and cross modulation, 3 sync,
// each "DOUBLE"; 4, 5, 6 the same "SINGLE"): the plain program with every
// oscillator audible and VCO Modulation set to that mode, so the figures
// compare the renderers on the same sound.
// BM_RenderInPool arguments: sounding voices, sample rate: the plain program
// with Total Voices 128 and only that many notes held (0: an idle engine),
// for the cost of silence and of a few voices against BM_Render's figure of
// 32 sounding voices (the same program with Total Voices 32).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "bench/common/thread_time.h"
#include "values/param_value.h"
#include "tonegen/TgEngine.h"

namespace brevilon::tonegen {
namespace {

using trov::z7163::StepToNormalized;

void SetProgram(CVQ6TG& tg, int voices, bool worst)
{
    for (int k = 0; k < 4; ++k)
    {
        const int wave = worst ? (k < 2 ? kTgVcoPwm : kTgVcoPw) : kTgVcoSaw;
        tg.SetProgramParam(kPrmVco1Waveform + 4 * k, StepToNormalized(wave, 4, 0));
        tg.SetProgramParam(kPrmVco1Semitone + 4 * k, StepToNormalized(k == 3 ? 12 : 0, 49, -24));
        tg.SetProgramParam(kPrmVco1Level + 4 * k, 0.8f);
    }
    tg.SetProgramParam(kPrmMasterVcoTune, 0.5f);
    tg.SetProgramParam(kPrmVco2Tune, 0.52f);
    tg.SetProgramParam(kPrmVco3Tune, 0.48f);
    tg.SetProgramParam(kPrmVco4Tune, 0.5f);
    tg.SetProgramParam(kPrmTranspose, 0.5f);
    tg.SetProgramParam(kPrmDetune, 0.3f);
    tg.SetProgramParam(kPrmPwWidth, 0.3f);
    tg.SetProgramParam(kPrmPwmIntensity, 0.5f);
    tg.SetProgramParam(kPrmMg1Frequency, 0.4f);
    tg.SetProgramParam(kPrmMg2Frequency, 0.5f);
    tg.SetProgramParam(kPrmNoiseLevel, worst ? 0.5f : 0.0f);
    tg.SetProgramParam(kPrmVcfCutoff, 0.7f);
    tg.SetProgramParam(kPrmVcfResonance, worst ? 0.8f : 0.0f);
    tg.SetProgramParam(kPrmVcfEgIntensity, 0.7f);
    tg.SetProgramParam(kPrmVcfKbdTrack, 0.5f);
    tg.SetProgramParam(kPrmVcfEgDecay, 0.5f);
    tg.SetProgramParam(kPrmVcfEgSustain, 0.5f);
    tg.SetProgramParam(kPrmVcaEgSustain, 1.0f);
    tg.SetProgramParam(kPrmVcaEgRelease, 0.5f);
    tg.SetProgramParam(kPrmPanpot, 0.5f);
    tg.SetProgramParam(kPrmOutputVolume, 0.7f);
    tg.SetProgramParam(kPrmMasterVolume, 1.0f);
    tg.SetProgramParam(kPrmKeyAssignMode, StepToNormalized(kTgKeyAssignPoly, 4, 0));
    tg.SetProgramParam(kPrmTotalVoices, StepToNormalized(voices, 128, 1));
    const int unison = worst ? std::min(16, voices) : 1;
    tg.SetProgramParam(kPrmUnisonVoices, StepToNormalized(unison, 16, 1));
    tg.SetProgramParam(kPrmUnisonDetune, 0.3f);
    tg.SetProgramParam(kPrmUnisonSpread, 0.8f);
    tg.SetProgramParam(kPrmAnalog, 0.3f);
    // Eight routings: sources with multipliers onto pitch, levels, cutoff, pan...
    const int sources[8] = {15, 84, 101, 116, 141, 143, 30, 159};
    const int dests[8] = {kTgDstVcoPitch, kTgDstVcfCutoff, kTgDstPwWidth, kTgDstPanpot,
                          kTgDstNoiseLevel, kTgDstVcaGain, kTgDstMg1Speed, kTgDstVcfResonance};
    for (int n = 0; n < 8; ++n)
    {
        tg.SetProgramParam(kPrmPatch1Source + n, worst ? StepToNormalized(sources[n], 160, 0) : 0.0f);
        tg.SetProgramParam(kPrmPatch1Dest + n, StepToNormalized(dests[n], 36, 0));
        tg.SetProgramParam(kPrmPatch1Int + n, 0.52f);
    }
    tg.SetGlobalParam(kGlbMasterTune, 0.5f);
    tg.SetGlobalParam(kGlbOutputGain, 2.0f / 3.0f);
}

// Sets VCO Modulation to renderer mode 0..6 with some cross modulation.
void SetVcoMode(CVQ6TG& tg, int mode)
{
    tg.SetProgramParam(kPrmVcoModulation, mode != 0 ? 1.0f : 0.0f);
    if (mode == 0)
        return;
    tg.SetProgramParam(kPrmVcoModType, StepToNormalized((mode - 1) % 3, 3, 0));
    tg.SetProgramParam(kPrmVcoModMode, StepToNormalized(mode >= 4 ? 1 : 0, 2, 0));
    tg.SetProgramParam(kPrmXModIntensity, 0.3f);
}

// Renders one second per iteration with sounding voices of totalVoices
// sounding (every voice when totalVoices is 0).
void RenderSeconds(benchmark::State& state, int voices, int rate, bool worst, int vcoMode, int totalVoices = 0)
{
    std::unique_ptr<CVQ6TG> tg(new CVQ6TG);
    tg->SetSampleRate(static_cast<float>(rate));
    SetProgram(*tg, totalVoices > 0 ? totalVoices : voices, worst);
    SetVcoMode(*tg, vcoMode);

    constexpr int kBlock = 256;
    std::vector<float> l(kBlock), r(kBlock);
    tg->Render(l.data(), r.data(), kBlock);  // applies the counts
    const int unison = worst ? std::min(16, voices) : 1;
    for (int k = 0; k < voices / unison; ++k)
        tg->PushMidi(0x90, static_cast<uint8_t>((24 + k * 7) % 100 + 12), 100, 0);
    for (int i = 0; i < rate / 10; i += kBlock)  // past the attack
        tg->Render(l.data(), r.data(), kBlock);
    const TgEngineSnapshot snapshot = tg->Snapshot();
    int sounding = 0;
    for (const TgVoiceSnapshot& v : snapshot.voice)
        sounding += v.bActive ? 1 : 0;
    if (sounding != voices)
    {
        state.SkipWithError("not every voice sounds");
        return;
    }
    if (snapshot.iRendererMode != vcoMode)
    {
        state.SkipWithError("the engine renders another VCO modulation mode");
        return;
    }

    double cpu = 0.0;
    for (auto _ : state)
    {
        const double start = brevilon::bench::ThreadCpuSeconds();
        for (int i = 0; i < rate; i += kBlock)
            tg->Render(l.data(), r.data(), std::min(kBlock, rate - i));
        benchmark::DoNotOptimize(l.data());
        cpu += brevilon::bench::ThreadCpuSeconds() - start;
    }
    const double it = static_cast<double>(state.iterations());
    state.counters["rt_fraction"] = cpu / it;
    if (voices > 0)
        state.counters["ns_per_voice"] = cpu * 1e9 / (it * rate * voices);
}

void BM_Render(benchmark::State& state)
{
    RenderSeconds(state, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), state.range(2) != 0, 0);
}

void BM_RenderVcoMode(benchmark::State& state)
{
    RenderSeconds(state, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), false,
                  static_cast<int>(state.range(2)));
}

void BM_RenderInPool(benchmark::State& state)
{
    RenderSeconds(state, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), false, 0, 128);
}

void Matrix(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"voices", "rate", "worst"});
    for (int worst : {0, 1})
        for (int rate : {44100, 48000, 96000})
            for (int voices : {1, 8, 32, 64, 128})
                b->Args({voices, rate, worst});
}
void VcoModeMatrix(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"voices", "rate", "mode"});
    for (int voices : {32, 128})
        for (int mode = 0; mode < 7; ++mode)
            b->Args({voices, 48000, mode});
}

void PoolMatrix(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"voices", "rate"});
    for (int rate : {44100, 48000})
        for (int voices : {0, 1, 4, 32})
            b->Args({voices, rate});
}

// With --benchmark_repetitions, the fastest repetition is the figure least
// disturbed by other work on the machine.
double Fastest(const std::vector<double>& v)
{
    return *std::min_element(v.begin(), v.end());
}

BENCHMARK(BM_Render)->Apply(Matrix)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", Fastest);
BENCHMARK(BM_RenderVcoMode)->Apply(VcoModeMatrix)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", Fastest);
BENCHMARK(BM_RenderInPool)->Apply(PoolMatrix)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", Fastest);

}  // namespace
}  // namespace brevilon::tonegen
