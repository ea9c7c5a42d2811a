// The bridge's threads together: one bridge instance processes blocks on
// its own thread (parameter queues, notes, a controller the plugin turns
// into automation, the plugin asking for the time inside every block) while
// the host's user-interface thread edits, reads value texts and state,
// opens and idles the editor, asks the time as the plugin's editor does, and
// makes and destroys other bridge instances, which changes the map the time
// requests are answered from.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "VST3Wrapper/Vst2HostContext.h"
#include "VST3Wrapper/Vst2To3BridgePlugin.h"
#include "tests/common/temp_home.h"
#include "tests/vst3bridge/bridge_test_kit.h"

namespace {

using namespace Steinberg;
using namespace Steinberg::Vst;
using brevilon::test::Bridge;
using brevilon::test::CountingStream;
using brevilon::test::EventList;
using brevilon::test::ParamChanges;
using brevilon::test::RecordingHandler;
using brevilon::test::ScopedEnv;
using brevilon::test::TestFrame;
using trov::vst3wrapper::hostCallback;

TEST(BridgeThreads, ProcessingBesideTheHostsUserInterfaceThread)
{
    brevilon::test::TempHome home;
    ScopedEnv dir("BREVILON_PLUGIN_DIR", BRIDGE_PROBE_DIR);
    ScopedEnv editor("BRIDGE_PROBE_EDITOR", "nox");
    Bridge bridge;
    RecordingHandler handler;
    bridge->setComponentHandler(&handler);
    ProcessSetup setup{kRealtime, kSample32, 256, 48000.0};
    ASSERT_EQ(bridge->setupProcessing(setup), kResultOk);
    bridge->setActive(true);
    AEffect* effect = bridge->vst2Effect();
    ASSERT_NE(effect, nullptr);

    std::atomic<bool> stop{false};
    std::atomic<int> blocks{0};
    std::thread audio([&] {
        std::vector<float> left(256), right(256);
        float* channels[2] = {left.data(), right.data()};
        AudioBusBuffers out{};
        out.numChannels = 2;
        out.channelBuffers32 = channels;
        ParamChanges in, reported;
        EventList events;
        ProcessData data{};
        data.processMode = kRealtime;
        data.symbolicSampleSize = kSample32;
        data.numSamples = 256;
        data.numOutputs = 1;
        data.outputs = &out;
        data.inputParameterChanges = &in;
        data.outputParameterChanges = &reported;
        data.inputEvents = &events;
        ProcessContext time{};
        time.state = ProcessContext::kTempoValid;
        data.processContext = &time;
        for (int b = 0; !stop.load() || b < 50; ++b)
        {
            in.Clear();
            reported.Clear();
            events.events.clear();
            in.Add(1 + static_cast<ParamID>(b % 8), {{0, (b % 10) / 10.0}});
            in.Add(5099, {{3, (b % 2) ? 1.0 : 0.0}});  // the plugin automates its parameter 0
            events.events.push_back(EventList::NoteOn(b % 256, 0, 60, 0.5f));
            time.tempo = 100.0 + b % 2;  // a host tempo that changes in every block
            bridge->process(data);
            blocks.fetch_add(1);
        }
    });

    TestFrame frame;
    for (int round = 0; round < 40; ++round)
    {
        // The plugin's editor edits on the user-interface thread.
        hostCallback(effect, audioMasterBeginEdit, 3, 0, nullptr, 0.0f);
        hostCallback(effect, audioMasterAutomate, 3, 0, nullptr, 0.5f);
        hostCallback(effect, audioMasterEndEdit, 3, 0, nullptr, 0.0f);
        String128 text;
        bridge->getParamStringByValue(2, 0.5, text);
        // The plugin asks the time on this thread too (its editor's program changes).
        const auto* info =
            reinterpret_cast<const VstTimeInfo*>(hostCallback(effect, audioMasterGetTime, 0, 0, nullptr, 0.0f));
        ASSERT_NE(info, nullptr);
        if (info->flags & kVstTempoValid)
            EXPECT_TRUE(info->tempo == 100.0 || info->tempo == 101.0) << info->tempo;
        IPtr<IPlugView> view(bridge->createView(ViewType::kEditor), false);
        ASSERT_TRUE(view);
        view->setFrame(&frame);
        view->attached(reinterpret_cast<void*>(uintptr_t{0x1234}), kPlatformTypeX11EmbedWindowID);
        frame.FireTimers();
        view->removed();
        view->setFrame(nullptr);
        CountingStream state("");
        bridge->getState(&state);
        // Other instances come and go while the first one asks for the time.
        Bridge other;
        EXPECT_NE(other->vst2Effect(), nullptr);
    }
    stop.store(true);
    audio.join();
    EXPECT_GE(blocks.load(), 50);
    // Only the user-interface thread's edits reached the component handler.
    for (const auto& call : handler.calls)
        EXPECT_EQ(call.id, 4u);
    EXPECT_EQ(handler.calls.size(), 120u);
    bridge->setActive(false);
    bridge->setComponentHandler(nullptr);
}

}  // namespace
