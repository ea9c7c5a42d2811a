// A state the host hands over to the bridge, over the probe plugin library:
// hosts give the one object its saved state as component and as edit
// controller, and the plugin takes it once; it takes the same bytes again
// as soon as anything may have changed it in between.
#include <gtest/gtest.h>

#include <functional>
#include <string>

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
using brevilon::test::ProbeLibrary;
using brevilon::test::ScopedEnv;
using trov::vst3wrapper::hostCallback;
using trov::vst3wrapper::Vst2To3BridgePlugin;

class BridgeState : public ::testing::Test
{
protected:
    brevilon::test::TempHome home_;
    ScopedEnv pluginDir_{"BREVILON_PLUGIN_DIR", BRIDGE_PROBE_DIR};
};

// One block with the given parameter changes and events, as a host
// processes it.
void ProcessBlock(Vst2To3BridgePlugin* bridge, ParamChanges& changes, EventList& events)
{
    std::vector<float> left(64), right(64);
    float* channels[2] = {left.data(), right.data()};
    AudioBusBuffers out{};
    out.numChannels = 2;
    out.channelBuffers32 = channels;
    ParamChanges reported;
    ProcessData data{};
    data.processMode = kRealtime;
    data.symbolicSampleSize = kSample32;
    data.numSamples = 64;
    data.numOutputs = 1;
    data.outputs = &out;
    data.inputParameterChanges = &changes;
    data.outputParameterChanges = &reported;
    data.inputEvents = &events;
    bridge->process(data);
}

TEST_F(BridgeState, TheSameStateHandedOverAgainIsTakenOnceUntilThePluginMayHaveChanged)
{
    Bridge bridge;
    ProbeLibrary probe;
    AEffect* effect = bridge->vst2Effect();
    ASSERT_NE(effect, nullptr);
    ProcessSetup setup{kRealtime, kSample32, 512, 48000.0};
    ASSERT_EQ(bridge->setupProcessing(setup), kResultOk);
    auto* component = static_cast<IComponent*>(bridge.get());
    auto* controller = static_cast<IEditController*>(bridge.get());

    // What JUCE's hosting does with a saved state: the component's bytes to
    // IComponent::setState and IEditController::setComponentState, then the
    // edit controller's (the same bytes: the one object saved both).
    auto restore = [&](const std::string& bytes) {
        CountingStream componentStream(bytes);
        EXPECT_EQ(component->setState(&componentStream), kResultOk);
        int64 position = 0;
        componentStream.seek(0, IBStream::kIBSeekSet, &position);
        controller->setComponentState(&componentStream);
        CountingStream controllerStream(bytes);
        EXPECT_EQ(controller->setState(&controllerStream), kResultOk);
    };
    int sent = probe.Count(effSetChunk);
    restore("state A");
    EXPECT_EQ(probe.Count(effSetChunk) - sent, 1);
    EXPECT_EQ(bridge.State(), "state A");

    struct Case
    {
        const char* what;
        std::function<void()> between;
        int taken;  // how often the plugin takes the same state handed over again
    };
    const Case cases[] = {
        {"nothing", [] {}, 0},
        {"a block without events or changes",
         [&] {
             ParamChanges changes;
             EventList events;
             ProcessBlock(bridge.get(), changes, events);
         },
         0},
        {"a saved state asked for", [&] { bridge.State(); }, 0},
        {"a note",
         [&] {
             ParamChanges changes;
             EventList events;
             events.events.push_back(EventList::NoteOn(0, 0, 60, 0.5f));
             ProcessBlock(bridge.get(), changes, events);
         },
         1},
        {"a plugin parameter change",
         [&] {
             ParamChanges changes;
             EventList events;
             changes.Add(4, {{0, 0.25}});
             ProcessBlock(bridge.get(), changes, events);
         },
         1},
        {"a MIDI controller",
         [&] {
             ParamChanges changes;
             EventList events;
             changes.Add(5007, {{0, 0.5}});
             ProcessBlock(bridge.get(), changes, events);
         },
         1},
        {"an edit of the plugin's own", [&] { hostCallback(effect, audioMasterAutomate, 3, 0, nullptr, 0.5f); }, 1},
        {"the plugin's display update", [&] { hostCallback(effect, audioMasterUpdateDisplay, 0, 0, nullptr, 0.0f); },
         1},
    };
    for (const Case& c : cases)
    {
        c.between();
        sent = probe.Count(effSetChunk);
        restore("state A");
        EXPECT_EQ(probe.Count(effSetChunk) - sent, c.taken) << c.what;
        EXPECT_EQ(bridge.State(), "state A") << c.what;
    }

    // Other bytes are another state, and the first one afterwards is too.
    for (const char* bytes : {"state B", "state A"})
    {
        sent = probe.Count(effSetChunk);
        restore(bytes);
        EXPECT_EQ(probe.Count(effSetChunk) - sent, 1) << bytes;
        EXPECT_EQ(bridge.State(), bytes);
    }
}

}  // namespace
