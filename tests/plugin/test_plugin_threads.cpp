// The plugin under threads: instances made and closed on several threads at
// once share the process-wide objects safely, and a host thread that
// suspends, resumes and changes the rate while another renders waits for
// the instance lock instead of racing the block.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "tests/plugin/plugin_test_kit.h"

namespace VQ6::test {
namespace {

TEST(PluginThreads, InstancesMadeOnSeveralThreadsAtOnce)
{
    TempHome home;
    std::vector<std::thread> threads;
    std::atomic<int> made{0};
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int round = 0; round < 2; ++round)
            {
                PluginInHost fx(48000.0f, 256);
                fx.NoteOn(60 + round, 100);
                fx.Render(256);
                made.fetch_add(1);
            }
        });
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(made.load(), 8);
    const ProcessWideState s = GetProcessWideState();
    EXPECT_EQ(s.instanceCount, 0);
    EXPECT_EQ(s.preferencesCreated, s.preferencesDeleted);
}

TEST(PluginThreads, HostCallsWaitForTheBlock)
{
    TempHome home;
    PluginInHost fx(48000.0f, 256);
    AEffect* effect = fx.host.Effect();
    std::atomic<bool> stop{false};
    std::thread audio([&] {
        std::vector<float> l(256), r(256);
        float* outs[2] = {l.data(), r.data()};
        while (!stop.load())
            effect->processReplacing(effect, nullptr, outs, 256);
    });
    for (int i = 0; i < 20; ++i)
    {
        fx.host.Dispatch(effMainsChanged, 0, 0);
        fx.host.Dispatch(effSetSampleRate, 0, 0, nullptr, i % 2 ? 44100.0f : 48000.0f);
        fx.host.Dispatch(effSetBlockSize, 0, 128 + i);
        fx.host.Dispatch(effMainsChanged, 0, 1);
    }
    stop.store(true);
    audio.join();
    EXPECT_EQ(fx.Plugin().GetSampleRate(), 44100.0f);
}

}  // namespace
}  // namespace VQ6::test
