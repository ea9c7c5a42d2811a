// The plugin under threads: instances made and closed on several threads at
// once share the process-wide objects safely, a host thread that suspends,
// resumes and changes the rate while another renders waits for the instance
// lock instead of racing the block, and the host hears what changed on its
// own thread outside processing.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>
#include <vector>

#include "platform/sys/idle_thread.h"
#include "plugin/VQ6DataFolders.h"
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

void WriteSound(const std::filesystem::path& path, float cutoff)
{
    ProgramRecord record;
    InitProgramRecord(record);
    record.header = MakeHeader(kKindProgram, sizeof record);
    record.params[24] = cutoff;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(&record), sizeof record);
}

// The calls of `opcode` the host got, and whether any came on `thread`.
struct Heard
{
    size_t count = 0;
    bool onThread = false;
};
Heard HeardOf(const Vst2Host& host, VstInt32 opcode, std::thread::id thread)
{
    Heard heard;
    for (const brevilon::test::HostCall& call : host.CallsWith(opcode))
    {
        ++heard.count;
        heard.onThread = heard.onThread || call.thread == thread;
    }
    return heard;
}

TEST(PluginThreads, WhatChangesWhileProcessingReachesTheHostLaterOnItsOwnThread)
{
    TempHome home;
    const std::filesystem::path factory = GetFactoryPresetsFolder();
    WriteSound(factory / "Basic" / "A.vq6prog", 0.2f);
    WriteSound(factory / "Basic" / "B.vq6prog", 0.4f);
    WriteSound(factory / "Basic" / "C.vq6prog", 0.6f);
    PluginInHost fx(48000.0f, 256);
    CVQ6Vst& plugin = fx.Plugin();
    AEffect* effect = fx.host.Effect();
    ASSERT_EQ(effect->numPrograms, 3);
    ASSERT_TRUE(plugin.GetSoundList()->SetProgramChangeSound(1, 1));
    ASSERT_TRUE(plugin.GetSoundList()->SetProgramChangeSound(2, 2));

    // The host's processing thread: a program change received as MIDI, then
    // blocks.
    auto process = [&](int program) {
        std::thread::id id;
        std::thread audio([&] {
            id = std::this_thread::get_id();
            SendMidiMessage(effect, 0xC0, program);
            std::vector<float> l(256), r(256);
            float* outs[2] = {l.data(), r.data()};
            for (int i = 0; i < 4; ++i)
                effect->processReplacing(effect, nullptr, outs, 256);
        });
        audio.join();
        return id;
    };
    const std::thread::id host = std::this_thread::get_id();

    struct Case
    {
        const char* what;
        std::function<void()> hostCall;  // the host's next call on its own thread
    };
    const Case cases[] = {
        {"the editor's idle", [&] { fx.host.Dispatch(effEditIdle); }},
        {"the plugin's idle", [&] { fx.host.Dispatch(effIdle); }},
        {"another call", [&] { fx.host.Dispatch(effGetProgramName, 0, 0, std::vector<char>(64).data()); }},
    };
    int program = 1;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        fx.host.calls.clear();
        const std::thread::id audio = process(program);
        EXPECT_EQ(plugin.GetCurrentSound(), program);
        EXPECT_EQ(HeardOf(fx.host, audioMasterUpdateDisplay, audio).count, 0u) << "nothing during processing";

        // A call the host makes from its processing thread tells it nothing.
        std::thread([&] { SendMidiMessage(effect, 0x90, 60, 0); }).join();
        EXPECT_EQ(HeardOf(fx.host, audioMasterUpdateDisplay, audio).count, 0u);

        c.hostCall();
        const Heard heard = HeardOf(fx.host, audioMasterUpdateDisplay, audio);
        EXPECT_EQ(heard.count, 1u);
        EXPECT_FALSE(heard.onThread);
        EXPECT_EQ(fx.host.CallsWith(audioMasterUpdateDisplay).back().thread, host);
        // Told once only.
        fx.host.Dispatch(effEditIdle);
        EXPECT_EQ(HeardOf(fx.host, audioMasterUpdateDisplay, audio).count, 1u);
        program = program == 1 ? 2 : 1;
    }

    // A rescan on a thread of the plugin's own that changes the program
    // count: the count, then the names, from the host's next idle call.
    WriteSound(factory / "More" / "D.vq6prog", 0.8f);
    fx.host.calls.clear();
    {
        brevilon::sys::IdleThread own;
        std::atomic<bool> done{false};
        own.Start([] { return 1; }, [&] {
            if (!done.exchange(true))
                plugin.ReloadSoundLibrary();
        });
        while (!done.load())
            std::this_thread::yield();
        own.Stop();
    }
    EXPECT_EQ(effect->numPrograms, 4);
    EXPECT_TRUE(fx.host.calls.empty());
    fx.host.Dispatch(effEditIdle);
    ASSERT_EQ(fx.host.calls.size(), 2u);
    EXPECT_EQ(fx.host.calls[0].opcode, audioMasterIOChanged);
    EXPECT_EQ(fx.host.calls[1].opcode, audioMasterUpdateDisplay);
    EXPECT_EQ(fx.host.calls[0].thread, host);

    // What is still to be told when the plugin closes is dropped.
    process(2);
    EXPECT_EQ(plugin.GetCurrentSound(), 2);
    fx.host.calls.clear();
    fx.host.Close();
    EXPECT_TRUE(fx.host.CallsWith(audioMasterUpdateDisplay).empty());
}

}  // namespace
}  // namespace VQ6::test
