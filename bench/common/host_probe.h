// Figures as a host sees them: a small probe program (bench_host_probe) loads
// the built plugin library with dlopen in a fresh process, does one scenario
// and prints its figures as "name value" lines; the benchmarks run it a few
// times and report the medians. A fresh process per round is what makes a
// "first instance" first: nothing of the library is loaded or cached yet.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

namespace brevilon::bench {

// Runs `probe` with `args` `rounds` times, each in a new process that
// inherits this one's environment (the bench home), and returns every figure
// it printed with the median over the rounds. Empty when the probe failed
// every time; *problem then says why.
std::map<std::string, double> RunProbeMedians(const std::string& probe, const std::vector<std::string>& args,
                                              int rounds, std::string* problem);

// Rounds for a probe: BREVILON_BENCH_ROUNDS, else `fallback`.
int ProbeRounds(int fallback);

// Puts the installed layout into the bench home's common data folder, as
// "cmake --install" lays it out: Trov/Brevilon/Presets (the factory library
// and the template program) and Trov/Brevilon/MIDI (the audition phrases).
// The pictures travel inside the library itself.
void InstallLayoutInto(const std::string& commonData, const std::string& presets, const std::string& phrases);

// One benchmark iteration of a probe scenario: the installed layout in the
// bench home `home`, the probe run `rounds` times (BREVILON_BENCH_ROUNDS
// overrides), every figure reported as a counter with its median; the
// iteration time is the figure `timeFigure` (milliseconds).
void RunProbeBenchmark(benchmark::State& state, const std::string& home, const std::vector<std::string>& args,
                       int rounds, const char* timeFigure);

}  // namespace brevilon::bench
