/*
 * Runs the host probe as a child process, reads its "name value" lines from a pipe and reduces
 * several runs to one median per figure. RunProbeBenchmark first sets up the bench home and copies
 * the presets and phrase folders into it, so each probe inherits that environment. It then hands
 * the medians to the benchmark state as counters and as manual iteration time.
 */
#include "bench/common/host_probe.h"

#include "bench/common/bench_home.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <system_error>

extern char** environ;

namespace brevilon::bench {

namespace {

// One run of the probe: its "name value" lines, or false.
bool RunOnce(const std::string& probe, const std::vector<std::string>& args, std::map<std::string, double>* out,
             std::string* problem)
{
    int fds[2];
    if (pipe(fds) != 0)
        return *problem = "no pipe", false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's stdout becomes the pipe's write end and the child closes its copy of the read
    // end, so the parent sees end of file once the child exits.
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(probe.c_str()));
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, probe.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent's own write end must be closed here, or read below would never return zero and
    // the loop would block.
    close(fds[1]);
    if (spawned != 0)
    {
        close(fds[0]);
        return *problem = "the probe did not start: " + probe, false;
    }
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<size_t>(n));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line))
    {
        std::istringstream words(line);
        std::string name;
        double value = 0.0;
        // A line that parses as a word and a number is a figure; a line starting "error " from the
        // probe becomes the problem, a later one replacing an earlier.
        if (words >> name >> value)
            (*out)[name] = value;
        else if (line.rfind("error ", 0) == 0)
            *problem = line.substr(6);
    }
    // Figures parsed from a run that exits nonzero stay in out, but the call still reports
    // failure.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    {
        if (problem->empty())
            *problem = "the probe failed";
        return false;
    }
    return true;
}

}  // namespace

std::map<std::string, double> RunProbeMedians(const std::string& probe, const std::vector<std::string>& args,
                                              int rounds, std::string* problem)
{
    std::map<std::string, std::vector<double>> all;
    for (int r = 0; r < rounds; ++r)
    {
        std::map<std::string, double> one;
        // One failed round discards all rounds gathered so far; zero rounds also yields an empty
        // map.
        if (!RunOnce(probe, args, &one, problem))
            return {};
        for (const auto& [name, value] : one)
            all[name].push_back(value);
    }
    std::map<std::string, double> medians;
    for (auto& [name, values] : all)
    {
        std::sort(values.begin(), values.end());
        const size_t n = values.size();
        // With an even count the middle two are averaged: 3, 5, 8, 10 gives 6.5.
        medians[name] = n % 2 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
    }
    return medians;
}

int ProbeRounds(int fallback)
{
    if (const char* text = std::getenv("BREVILON_BENCH_ROUNDS"))
    {
        const int n = std::atoi(text);
        if (n > 0)
            return n;
    }
    return fallback;
}

void RunProbeBenchmark(benchmark::State& state, const std::string& home, const std::vector<std::string>& args,
                       int rounds, const char* timeFigure)
{
    const auto& bench = UseBenchHome(home);
    InstallLayoutInto(bench.CommonData().string(), BREVILON_FACTORY_PRESETS_FOLDER, BREVILON_PHRASE_FOLDER);
    for (auto _ : state)
    {
        std::string problem;
        const auto figures = RunProbeMedians(BREVILON_HOST_PROBE, args, ProbeRounds(rounds), &problem);
        if (figures.empty() || !figures.count(timeFigure))
        {
            state.SkipWithError(problem.empty() ? "the probe printed nothing" : problem.c_str());
            return;
        }
        for (const auto& [name, value] : figures)
            state.counters[name] = value;
        // The time figure is in milliseconds and SetIterationTime takes seconds, so 250 ms becomes
        // 0.25.
        state.SetIterationTime(figures.at(timeFigure) / 1000.0);
    }
}

void InstallLayoutInto(const std::string& commonData, const std::string& presets, const std::string& phrases)
{
    namespace fs = std::filesystem;
    const fs::path product = fs::path(commonData) / "Trov" / "Brevilon";
    std::error_code ec;
    fs::create_directories(product, ec);
    // Copy failures land in ec and are ignored, existing files are overwritten, and an empty
    // source path skips that folder.
    const auto options = fs::copy_options::recursive | fs::copy_options::overwrite_existing;
    if (!presets.empty())
        fs::copy(presets, product / "Presets", options, ec);
    if (!phrases.empty())
        fs::copy(phrases, product / "MIDI", options, ec);
}

}  // namespace brevilon::bench
