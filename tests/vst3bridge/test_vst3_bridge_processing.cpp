// The bridge's audio side as a VST3 host drives it, over the probe plugin
// library: process setup, parameter queues and events turned into the
// plugin's parameter sets and MIDI with their sample offsets, the audio
// through the host's buses, the host's tempo, and the values the plugin
// changed on its own reported back without echoing the host's changes.
// Also the host callback's answers to the plugin.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "VST3Wrapper/Vst2HostContext.h"
#include "VST3Wrapper/Vst2To3BridgePlugin.h"
#include "pluginterfaces/vst/ivstprocesscontext.h"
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
using brevilon::test::RecordingHandler;
using brevilon::test::ScopedEnv;
using trov::vst3wrapper::Vst2To3BridgePlugin;
using trov::vst3wrapper::hostCallback;

// Each test builds a Bridge over the probe plugin, calls setupProcessing, then hands it Block
// objects whose ProcessData carries the host's parameter queues, events, context and buffers. It
// then reads what the plugin saw from a ProbeLibrary log, cleared just before the block under test
// so only that block's calls count. Probe behaviour (fixed parameter, channel counts) is chosen by
// ScopedEnv variables set before the Bridge is built. Reported and ReportedOver turn a block's
// output parameter list into id-to-value maps for the tests of the plugin's own changes. The last
// test drives hostCallback directly with a table of opcodes and expected answers.
constexpr int32 kFrames = 256;

// One block's process data with its own buffers: `outputBuses` buses of
// `outputChannels` channels (filled with 9 to see what is written) and the
// given input buses (channel c of bus b holds 10 x b + c).
struct Block
{
    // Buses follow the order given, and frames becomes numSamples (kFrames by default). All of
    // data's pointers lead into this object's own vectors and lists, so a Block is used where it
    // was built: a copy would still point at the original's buffers.
    explicit Block(std::vector<int32> outputBuses = {2}, std::vector<int32> inputBuses = {}, int32 frames = kFrames)
    {
        // Builds one side of the host: one buffer per channel and one AudioBusBuffers per bus,
        // with channel pointers collected per bus.
        auto make = [&](const std::vector<int32>& layout, std::vector<AudioBusBuffers>& buses, bool input) {
            for (size_t b = 0; b < layout.size(); ++b)
            {
                std::vector<float*> pointers;
                for (int32 c = 0; c < layout[b]; ++c)
                {
                    // std::max keeps a zero-frame block's buffers non-empty, so data() is a real
                    // pointer even when numSamples is 0.
                    storage.emplace_back(static_cast<size_t>(std::max(frames, 1)),
                                         input ? static_cast<float>(10 * b + c) : 9.0f);
                    pointers.push_back(storage.back().data());
                }
                // One list per bus, input buses first because make runs on the inputs first; the
                // loops below rely on that order.
                channelLists.push_back(pointers);
                AudioBusBuffers bus{};
                bus.numChannels = layout[b];
                // Every bit set at first, so a test can see the bridge clear the flags (the audio
                // test expects 0 for each output bus).
                bus.silenceFlags = ~uint64(0);
                buses.push_back(bus);
            }
        };
        storage.reserve(64);
        make(inputBuses, inputs, true);
        make(outputBuses, outputs, false);
        // The channel arrays are attached only after both layouts are built; output bus o takes
        // list inputs.size() + o.
        for (size_t i = 0; i < inputs.size(); ++i)
            inputs[i].channelBuffers32 = channelLists[i].data();
        for (size_t o = 0; o < outputs.size(); ++o)
            outputs[o].channelBuffers32 = channelLists[inputs.size() + o].data();

        data.processMode = kRealtime;
        data.symbolicSampleSize = kSample32;
        data.numSamples = frames;
        data.numInputs = static_cast<int32>(inputs.size());
        data.numOutputs = static_cast<int32>(outputs.size());
        // An empty side passes null rather than a pointer into an empty vector.
        data.inputs = inputs.empty() ? nullptr : inputs.data();
        data.outputs = outputs.empty() ? nullptr : outputs.data();
        // Changes in and out and the event list are always attached; processContext stays null
        // from data{} until a test sets it.
        data.inputParameterChanges = &changes;
        data.outputParameterChanges = &reported;
        data.inputEvents = &events;
    }
    // Reads through the pointer the bus was given, so it shows what the bridge left in that output
    // channel.
    float Out(size_t bus, size_t channel, size_t frame) const
    {
        return outputs[bus].channelBuffers32[channel][frame];
    }

    // Owns every sample; channelLists and the bus structs only point into it.
    std::vector<std::vector<float>> storage;
    std::vector<std::vector<float*>> channelLists;
    std::vector<AudioBusBuffers> inputs, outputs;
    ParamChanges changes, reported;
    EventList events;
    // Unused until a test points data.processContext at it.
    ProcessContext context{};
    ProcessData data{};
};

// Realtime setup at 48000 Hz; the first test checks that this rate and maxBlock (512 by default)
// reach the plugin.
ProcessSetup MakeSetup(int32 sampleSize = kSample32, int32 maxBlock = 512)
{
    ProcessSetup setup{};
    setup.processMode = kRealtime;
    setup.symbolicSampleSize = sampleSize;
    setup.maxSamplesPerBlock = maxBlock;
    setup.sampleRate = 48000.0;
    return setup;
}

// Copies the logged message's bytes up to its length but never more than 8, e.g. 4 for a short
// MIDI message and 6 for the six-byte SysEx in the events test.
std::vector<uint8_t> Bytes(const ProbeMidi& m)
{
    return std::vector<uint8_t>(m.bytes, m.bytes + std::min(m.length, 8));
}

// Each test gets a temporary home and points BREVILON_PLUGIN_DIR at the probe's directory; home_
// is declared first, so it is set up before the variable and torn down after it.
class BridgeProcessing : public ::testing::Test
{
protected:
    brevilon::test::TempHome home_;
    ScopedEnv pluginDir_{"BREVILON_PLUGIN_DIR", BRIDGE_PROBE_DIR};
};

// A 64-bit setup is refused before anything reaches the plugin: processMode stays -1 and no sample
// rate is sent. A 32-bit offline setup then sends rate and block size once each, and activation
// and deactivation each send effMainsChanged.
TEST_F(BridgeProcessing, SetupAndActivationReachThePluginAnd64BitIsRefused)
{
    Bridge bridge;
    ProbeLibrary probe;
    ProcessSetup wide = MakeSetup(kSample64);
    EXPECT_EQ(bridge->setupProcessing(wide), kResultFalse);
    EXPECT_EQ(bridge->processMode(), -1);
    EXPECT_EQ(probe.Count(effSetSampleRate), 0);
    EXPECT_EQ(bridge->canProcessSampleSize(kSample64), kResultFalse);

    ProcessSetup setup = MakeSetup();
    setup.processMode = kOffline;
    EXPECT_EQ(bridge->setupProcessing(setup), kResultOk);
    EXPECT_EQ(bridge->processMode(), kOffline);
    EXPECT_EQ(probe.Count(effSetSampleRate), 1);
    EXPECT_EQ(probe.Count(effSetBlockSize), 1);
    EXPECT_EQ(probe.LastBlock().sampleRate, 48000.0f);
    EXPECT_EQ(probe.LastBlock().blockSize, 512);

    EXPECT_EQ(bridge->setActive(true), kResultOk);
    EXPECT_EQ(bridge->setActive(false), kResultOk);
    EXPECT_EQ(probe.Count(effMainsChanged), 2);
}

TEST_F(BridgeProcessing, ParameterQueuesBecomeParameterSetsOrMidiAtTheLastPoint)
{
    // With BRIDGE_PROBE_FIXED set to 2, plugin index 2 has no host parameter, yet the cases expect
    // a process queue for it to still set it.
    ScopedEnv fixed("BRIDGE_PROBE_FIXED", "2");
    Bridge bridge;
    ProcessSetup setup = MakeSetup();
    ASSERT_EQ(bridge->setupProcessing(setup), kResultOk);
    ProbeLibrary probe;

    // Host ids 1 to 8 map to plugin index id - 1, ids from 5000 take 130 per channel (controllers
    // 0 to 127, then 128 aftertouch and 129 pitch bend), and 4000 is program change. midi is the
    // expected status and data bytes, padded to four when checked.
    struct Case
    {
        const char* what;
        ParamID id;
        std::vector<std::pair<int32, ParamValue>> points;
        int setIndex;  // -1: no parameter set
        float setValue;
        std::vector<uint8_t> midi;  // empty: no MIDI
        int32 offset;
    };
    const double nan = std::nan("");
    // Worked values: a controller scales 0.5 to 0x40 and 1.0 to 0x7F; pitch bend is 14 bits sent
    // low byte first, so 0.5 gives 0x00 0x40 and 1.0 gives 0x7F 0x7F; the last controller id is
    // 5000 + 16 x 130 - 1 = 7079, so 7080 is past; offset 400 is clamped to kFrames - 1 = 255 and
    // -3 to 0.
    const Case cases[] = {
        {"plugin parameter, last point", 1, {{0, 0.1}, {10, 0.7}}, 0, 0.7f, {}, 0},
        {"value outside 0..1 as it is", 8, {{3, 1.5}}, 7, 1.5f, {}, 0},
        {"a plugin index without a host parameter", 3, {{0, 0.5}}, 2, 0.5f, {}, 0},
        {"past the plugin's parameters", 9, {{0, 0.5}}, -1, 0, {}, 0},
        {"controller 0 of channel 1 at 1.0", 5000, {{0, 0.2}, {5, 1.0}}, -1, 0, {0xB0, 0x00, 0x7F}, 5},
        {"volume at 0.5", 5007, {{17, 0.5}}, -1, 0, {0xB0, 0x07, 0x40}, 17},
        {"channel 16 controller 7", 5000 + 15 * 130 + 7, {{0, 1.0}}, -1, 0, {0xBF, 0x07, 0x7F}, 0},
        {"controller below 0", 5000, {{0, -0.5}}, -1, 0, {0xB0, 0x00, 0x00}, 0},
        {"controller not a number", 5000, {{0, nan}}, -1, 0, {0xB0, 0x00, 0x00}, 0},
        {"aftertouch", 5128, {{2, 1.0}}, -1, 0, {0xD0, 0x7F, 0x00}, 2},
        {"pitch bend top", 5129, {{0, 1.0}}, -1, 0, {0xE0, 0x7F, 0x7F}, 0},
        {"pitch bend centre", 5129, {{0, 0.5}}, -1, 0, {0xE0, 0x00, 0x40}, 0},
        {"pitch bend bottom, channel 3", 5000 + 2 * 130 + 129, {{0, 0.0}}, -1, 0, {0xE2, 0x00, 0x00}, 0},
        {"program 0.5 rounds up to 64", 4000, {{9, 0.5}}, -1, 0, {0xC0, 64, 0}, 9},
        {"program 1.0", 4000, {{0, 1.0}}, -1, 0, {0xC0, 127, 0}, 0},
        {"program 0.0", 4000, {{0, 0.0}}, -1, 0, {0xC0, 0, 0}, 0},
        {"program beyond 127", 4000, {{0, 1.5}}, -1, 0, {}, 0},
        {"program not a number", 4000, {{0, nan}}, -1, 0, {}, 0},
        {"below the controllers", 4999, {{0, 0.5}}, -1, 0, {}, 0},
        {"past the controllers", 7080, {{0, 0.5}}, -1, 0, {}, 0},
        {"offset past the block", 5002, {{400, 1.0}}, -1, 0, {0xB0, 0x02, 0x7F}, kFrames - 1},
        {"offset below 0", 5002, {{-3, 1.0}}, -1, 0, {0xB0, 0x02, 0x7F}, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A fresh Block per case, so no queue from the previous case is left in the input list.
        Block block;
        block.changes.Add(c.id, c.points);
        probe.ClearLog();
        ASSERT_EQ(bridge->process(block.data), kResultOk);
        const std::vector<ProbeSet> sets = probe.Sets();
        const std::vector<ProbeMidi> midi = probe.Midi();
        if (c.setIndex >= 0)
        {
            ASSERT_EQ(sets.size(), 1u);
            EXPECT_EQ(sets[0].index, c.setIndex);
            // Compared as float: the plugin gets the last point narrowed, with no clamping to 0..1
            // (1.5 stays 1.5).
            EXPECT_EQ(sets[0].value, c.setValue);
        }
        else
        {
            EXPECT_TRUE(sets.empty());
        }
        if (c.midi.empty())
        {
            EXPECT_TRUE(midi.empty());
            continue;
        }
        ASSERT_EQ(midi.size(), 1u);
        // Each controller or program message arrives alone as a 32-byte MIDI event, its delta
        // taken from the last point's offset.
        EXPECT_EQ(midi[0].type, kVstMidiType);
        EXPECT_EQ(midi[0].byteSize, 32);
        EXPECT_EQ(midi[0].count, 1);
        EXPECT_EQ(midi[0].deltaFrames, c.offset);
        std::vector<uint8_t> expected = c.midi;
        // Four data bytes are logged; program change and aftertouch leave the third as 0.
        expected.resize(4, 0);
        EXPECT_EQ(Bytes(midi[0]), expected);
    }

    // A queue whose point cannot be read is passed over; the next one counts.
    Block block;
    // The first queue (id 1, index 0) cannot give its point, so only id 2 reaches the plugin, as
    // index 1.
    block.changes.Add(1, {{0, 0.9}}).unreadable = true;
    block.changes.Add(2, {{0, 0.4}});
    probe.ClearLog();
    bridge->process(block.data);
    const std::vector<ProbeSet> sets = probe.Sets();
    ASSERT_EQ(sets.size(), 1u);
    EXPECT_EQ(sets[0].index, 1);
}

// A host that saved every parameter queues the controllers back around the
// state it restores; those values must not undo the state (CC 7 at 0 would
// silence the sound), while a keyboard's controllers keep reaching the plugin.
TEST_F(BridgeProcessing, ControllerValuesBecomeMidiOnlyWhenTheyAreNewsToThePlugin)
{
    Bridge bridge;
    ProcessSetup setup = MakeSetup();
    ASSERT_EQ(bridge->setupProcessing(setup), kResultOk);
    ProbeLibrary probe;
    // Taken before any controller moves; every restore below loads this same state.
    const std::string state = bridge.State();

    // Each queued value is both set through setParamNormalized and put in the block's queue at
    // offset 0; midi lists the three bytes expected, in order.
    struct Step
    {
        const char* what;
        bool restore;  // setState first
        std::vector<std::pair<ParamID, ParamValue>> queued;
        std::vector<std::vector<uint8_t>> midi;
    };
    // At rest means 0 for controllers and aftertouch and 0.5 for pitch bend; 7079 is channel 16's
    // pitch bend. Outside a restore a repeated value is sent again. After a restore a queued value
    // is held back while its MIDI value matches the one the plugin last had, and the first
    // different value is sent, after which repeats are sent again.
    const Step steps[] = {
        {"a new instance: controllers at rest", false, {{5007, 0.0}, {5128, 0.0}, {5129, 0.5}, {7079, 0.5}}, {}},
        {"a controller that moves", false, {{5007, 0.5}, {5129, 1.0}}, {{0xB0, 7, 64}, {0xE0, 0x7F, 0x7F}}},
        {"and sends the same value again", false, {{5007, 0.5}}, {{0xB0, 7, 64}}},
        {"a restore: where the controllers were", true, {{5007, 0.5}, {5129, 1.0}, {5000, 0.0}}, {}},
        {"again after it", false, {{5007, 0.5}}, {}},
        {"a move after the restore", false, {{5007, 0.0}}, {{0xB0, 7, 0}}},
        {"the same value again", false, {{5007, 0.0}}, {{0xB0, 7, 0}}},
        {"a value that is the same MIDI value", true, {{5129, 0.99995}}, {}},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.what);
        if (step.restore)
        {
            CountingStream in(state);
            // The final step expects 0.99995 on 5129 to be held after this restore because it
            // gives the same MIDI value as the 1.0 sent earlier, so the bridge compares MIDI
            // values, not normalized ones.
            ASSERT_EQ(bridge->setState(&in), kResultOk);
        }
        // The host's own setParamNormalized never becomes MIDI.
        for (auto [id, v] : step.queued)
            bridge->setParamNormalized(id, v);
        Block block;
        for (auto [id, v] : step.queued)
            block.changes.Add(id, {{0, v}});
        probe.ClearLog();
        ASSERT_EQ(bridge->process(block.data), kResultOk);
        std::vector<std::vector<uint8_t>> sent;
        for (const ProbeMidi& m : probe.Midi())
            sent.push_back(std::vector<uint8_t>(m.bytes, m.bytes + 3));
        EXPECT_EQ(sent, step.midi);
    }
}

TEST_F(BridgeProcessing, EventsBecomeMidiInOrderWithTheirOffsets)
{
    Bridge bridge;
    ProcessSetup setup = MakeSetup();
    ASSERT_EQ(bridge->setupProcessing(setup), kResultOk);
    ProbeLibrary probe;

    Block block;
    auto& list = block.events.events;
    // NoteOn and NoteOff take offset, channel, pitch and velocity, as the expected bytes show:
    // offset 0, channel 2, pitch 60, velocity 1.0 gives 0x92 60 127.
    list.push_back(EventList::NoteOn(0, 2, 60, 1.0f));
    list.push_back(EventList::NoteOn(1, 0, 61, 0.0f));    // a note-on of velocity 0 stays a note-on
    list.push_back(EventList::NoteOn(2, 17, 200, 0.5f));  // channel and pitch keep their low bits
    list.push_back(EventList::NoteOff(17, 2, 60, 0.999f));
    Event pressure{};
    pressure.type = Event::kPolyPressureEvent;
    pressure.sampleOffset = 30;
    // Channel 3, pitch 64, pressure 0.25, and -1 as the note id.
    pressure.polyPressure = {3, 64, 0.25f, -1};
    list.push_back(pressure);
    Event expression{};
    expression.type = Event::kNoteExpressionValueEvent;  // not MIDI: ignored
    list.push_back(expression);
    // Static storage for the bytes the data events point at.
    static uint8 shortSysex[] = {0xF0, 0x7E, 0xF7};
    static uint8 longSysex[] = {0xF0, 0x43, 0x10, 0x4C, 0x00, 0xF7};
    Event data{};
    data.type = Event::kDataEvent;
    data.sampleOffset = 40;
    // Three bytes fit one short MIDI event and are expected as one; the six-byte SysEx is expected
    // as a 48-byte SysEx event with length 6.
    data.data = {sizeof shortSysex, DataEvent::kMidiSysEx, shortSysex};
    list.push_back(data);
    data.sampleOffset = 41;
    data.data = {sizeof longSysex, DataEvent::kMidiSysEx, longSysex};
    list.push_back(data);
    data.data = {sizeof longSysex, 1, longSysex};  // a data event of another kind
    list.push_back(data);
    list.push_back(EventList::NoteOff(50, 0, 61, 0.0f));
    // The note-off at 50 is the entry the list refuses to read; it is skipped and the event after
    // it still arrives.
    block.events.unreadableIndex = static_cast<int>(list.size() - 1);
    list.push_back(EventList::NoteOff(kFrames + 20, 0, 62, 0.0f));  // past the block: its last frame

    probe.ClearLog();
    ASSERT_EQ(bridge->process(block.data), kResultOk);
    const std::vector<ProbeMidi> midi = probe.Midi();
    struct Expected
    {
        int type, byteSize, offset, length;
        std::vector<uint8_t> bytes;
    };
    // Channel 17 keeps 17 & 0x0F = 1 and pitch 200 keeps 200 & 0x7F = 72, giving 0x91 72 64;
    // velocity and pressure scale by 127 and round, so 0.999 gives 127 and 0.25 gives 32.
    const Expected expected[] = {
        {kVstMidiType, 32, 0, 4, {0x92, 60, 127, 0}},
        {kVstMidiType, 32, 1, 4, {0x90, 61, 0, 0}},
        {kVstMidiType, 32, 2, 4, {0x91, 72, 64, 0}},
        {kVstMidiType, 32, 17, 4, {0x82, 60, 127, 0}},
        {kVstMidiType, 32, 30, 4, {0xA3, 64, 32, 0}},
        {kVstMidiType, 32, 40, 4, {0xF0, 0x7E, 0xF7, 0}},
        {kVstSysExType, 48, 41, 6, {0xF0, 0x43, 0x10, 0x4C, 0x00, 0xF7}},
        {kVstMidiType, 32, kFrames - 1, 4, {0x80, 62, 0, 0}},
    };
    // Eight messages: the note-expression event, the data event of another kind and the unreadable
    // entry produce nothing.
    ASSERT_EQ(midi.size(), std::size(expected));
    for (size_t i = 0; i < midi.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(midi[i].type, expected[i].type);
        EXPECT_EQ(midi[i].byteSize, expected[i].byteSize);
        EXPECT_EQ(midi[i].deltaFrames, expected[i].offset);
        EXPECT_EQ(midi[i].count, 1);
        EXPECT_EQ(midi[i].length, expected[i].length);
        EXPECT_EQ(Bytes(midi[i]), expected[i].bytes);
    }
}

TEST_F(BridgeProcessing, AudioRunsThroughThePluginBetweenTheHostsBuses)
{
    // inputs and outputs are the probe's channel counts; hostIn and hostOut are the host's channel
    // counts per bus.
    struct Case
    {
        const char* what;
        int inputs, outputs;
        std::vector<int32> hostIn, hostOut;
    };
    // In "three in, three out" the host inputs flatten to 0, 1 and 10, so the host sees 0.125,
    // 1.25 and 10.375 on its three output channels.
    const Case cases[] = {
        {"instrument", 0, 2, {}, {2}},
        {"three in, three out", 3, 3, {2, 1}, {2, 1}},
        {"host bus beyond the plugin's channels", 0, 2, {}, {2, 2}},
        {"host with fewer input channels", 3, 1, {2}, {1}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Set before the Bridge is built so the probe comes up with these channel counts.
        ScopedEnv in("BRIDGE_PROBE_INPUTS", std::to_string(c.inputs));
        ScopedEnv out("BRIDGE_PROBE_OUTPUTS", std::to_string(c.outputs));
        Bridge bridge;
        ProcessSetup setup = MakeSetup();
        ASSERT_EQ(bridge->setupProcessing(setup), kResultOk);
        ProbeLibrary probe;
        probe.ClearLog();
        Block block(c.hostOut, c.hostIn);
        ASSERT_EQ(bridge->process(block.data), kResultOk);

        const ProbeBlock seen = probe.LastBlock();
        EXPECT_EQ(seen.blocks, 1);
        EXPECT_EQ(seen.frames, kFrames);
        // The plugin gets a null input array only when it has no inputs.
        EXPECT_EQ(seen.inputsNull, c.inputs == 0);
        EXPECT_FALSE(seen.outputsNull);

        // The host's input channels in order, zero where the host has none.
        std::vector<float> hostInput;
        // Flattens the host's input buses in order, the same numbering the expected values give
        // the plugin's channels.
        for (size_t b = 0; b < c.hostIn.size(); ++b)
            for (int32 ch = 0; ch < c.hostIn[b]; ++ch)
                hostInput.push_back(static_cast<float>(10 * b + static_cast<size_t>(ch)));
        // Counts channels across all host output buses, so with {2, 1} bus 1 channel 0 is plugin
        // channel 2.
        int plugin = 0;
        for (size_t b = 0; b < c.hostOut.size(); ++b)
        {
            // Every host output bus is marked not silent, even one beyond the plugin's channels.
            EXPECT_EQ(block.outputs[b].silenceFlags, 0u) << "bus " << b;
            for (int32 ch = 0; ch < c.hostOut[b]; ++ch, ++plugin)
            {
                float expected = 9.0f;  // untouched beyond the plugin's outputs
                if (plugin < c.outputs)
                {
                    // The probe writes (k + 1) x 0.125 on output k, plus its input k where the
                    // plugin has one; an input the host lacks counts as zero.
                    expected = static_cast<float>(plugin + 1) * 0.125f;
                    if (plugin < c.inputs && static_cast<size_t>(plugin) < hostInput.size())
                        expected += hostInput[static_cast<size_t>(plugin)];
                }
                EXPECT_EQ(block.Out(b, static_cast<size_t>(ch), 0), expected) << "bus " << b << " channel " << ch;
                // First and last frame both checked, so the value must hold across the whole
                // block.
                EXPECT_EQ(block.Out(b, static_cast<size_t>(ch), kFrames - 1), expected);
            }
        }
    }
}

// Each case either skips the plugin's audio call or makes it without host buffers, yet the note-on
// must still arrive.
TEST_F(BridgeProcessing, BlocksWithoutAudioStillDeliverTheirMidi)
{
    Bridge bridge;
    ProcessSetup setup = MakeSetup();
    ASSERT_EQ(bridge->setupProcessing(setup), kResultOk);
    ProbeLibrary probe;
    struct Case
    {
        const char* what;
        int32 sampleSize;
        int32 frames;
        bool nullOutputs;
    };
    const Case cases[] = {
        {"64-bit samples", kSample64, kFrames, false},
        {"no samples", kSample32, 0, false},
        {"no output buses", kSample32, kFrames, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Outputs start at 9 even for zero frames, since Block keeps one sample per channel.
        Block block({2}, {}, c.frames);
        block.data.symbolicSampleSize = c.sampleSize;
        if (c.nullOutputs)
        {
            block.data.outputs = nullptr;
            block.data.numOutputs = 0;
        }
        block.events.events.push_back(EventList::NoteOn(0, 0, 60, 0.5f));
        probe.ClearLog();
        ASSERT_EQ(bridge->process(block.data), kResultOk);
        EXPECT_EQ(probe.Midi().size(), 1u);
        // A 64-bit or zero-frame block skips the plugin's audio call; a block without output buses
        // still makes it once.
        EXPECT_EQ(probe.LastBlock().blocks, c.nullOutputs ? 1 : 0);
        if (!c.nullOutputs)
        {
            // Where the audio call is skipped, the host's output is left as it was.
            EXPECT_EQ(block.Out(0, 0, 0), 9.0f) << "output untouched";
        }
    }
}

TEST_F(BridgeProcessing, ThePluginSeesTheHostsTempoAndKeepsTheLastOne)
{
    Bridge bridge;
    ProcessSetup setup = MakeSetup();
    ASSERT_EQ(bridge->setupProcessing(setup), kResultOk);
    ProbeLibrary probe;
    // context decides whether data carries the ProcessContext; seenTempo and seenFlags are what
    // the plugin's time info must show after the block.
    struct Case
    {
        const char* what;
        bool context;
        uint32 state;
        double tempo;
        double seenTempo;
        int seenFlags;
    };
    // A tempo is taken only with kTempoValid set and a tempo other than 0; otherwise, and without
    // a context, the last accepted one stays.
    const Case cases[] = {
        {"no context: no tempo", false, 0, 0.0, 0.0, 0},
        {"tempo", true, ProcessContext::kTempoValid | ProcessContext::kPlaying, 140.0, 140.0, kVstTempoValid},
        {"no context keeps it", false, 0, 0.0, 140.0, kVstTempoValid},
        {"tempo not valid keeps it", true, ProcessContext::kPlaying, 90.0, 140.0, kVstTempoValid},
        {"tempo 0 keeps it", true, ProcessContext::kTempoValid, 0.0, 140.0, kVstTempoValid},
        {"a new tempo", true, ProcessContext::kTempoValid, 96.5, 96.5, kVstTempoValid},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Block block;
        block.context.state = c.state;
        block.context.tempo = c.tempo;
        block.context.sampleRate = 48000.0;
        // Filled on purpose: the memcmp below shows neither the sample rate nor the position
        // reaches the plugin's time info.
        block.context.projectTimeSamples = 12345;
        block.data.processContext = c.context ? &block.context : nullptr;
        ASSERT_EQ(bridge->process(block.data), kResultOk);
        const ProbeBlock seen = probe.LastBlock();
        // Time info is there in every block, even the first one without a context.
        ASSERT_TRUE(seen.timeInfo);
        EXPECT_EQ(seen.tempo, c.seenTempo);
        EXPECT_EQ(seen.timeFlags, c.seenFlags);
    }
    // Nothing but the tempo and its flag is ever written.
    VstTimeInfo expected{};
    expected.tempo = 96.5;
    expected.flags = kVstTempoValid;
    // memcmp over the whole struct: every field but tempo and flags must still be zero.
    EXPECT_EQ(std::memcmp(&bridge->hostContext()->timeInfo, &expected, sizeof expected), 0);
    // Asked on another thread than the processing one (the plugin's editor),
    // the time is a record of the caller's own with the same tempo.
    const auto* outside = reinterpret_cast<const VstTimeInfo*>(
        hostCallback(bridge->vst2Effect(), audioMasterGetTime, 0, 0, nullptr, 0.0f));
    ASSERT_NE(outside, nullptr);
    // A different record from the processing one, yet with equal bytes.
    EXPECT_NE(outside, &bridge->hostContext()->timeInfo);
    EXPECT_EQ(std::memcmp(outside, &expected, sizeof expected), 0);
}

// The values of the block's output changes: id -> value.
std::map<ParamID, ParamValue> Reported(Block& block)
{
    // Each output queue must hold one point at offset 0; a later queue with the same id would
    // overwrite the earlier one in the map.
    std::map<ParamID, ParamValue> out;
    for (int32 i = 0; i < block.reported.getParameterCount(); ++i)
    {
        IParamValueQueue* queue = block.reported.getParameterData(i);
        // Values the bridge would not report, so a getPoint that writes nothing fails the checks.
        int32 offset = -1;
        ParamValue v = -1.0;
        EXPECT_EQ(queue->getPointCount(), 1);
        EXPECT_EQ(queue->getPoint(0, offset, v), kResultOk);
        EXPECT_EQ(offset, 0);
        out[queue->getParameterId()] = v;
    }
    return out;
}

// Output changes over `blocks` blocks of `frames`: id -> values reported.
std::map<ParamID, std::vector<ParamValue>> ReportedOver(Vst2To3BridgePlugin* bridge, int blocks,
                                                         int32 frames = kFrames)
{
    // Each block has fresh output lists; values are appended in block order, so an id reported
    // twice shows as two values.
    std::map<ParamID, std::vector<ParamValue>> out;
    for (int b = 0; b < blocks; ++b)
    {
        Block block({2}, {}, frames);
        // The result is not checked; callers only look at what was reported.
        bridge->process(block.data);
        for (const auto& [id, v] : Reported(block))
            out[id].push_back(v);
    }
    return out;
}

TEST_F(BridgeProcessing, ThePluginsOwnChangesAreReportedOnceAndTheHostsNeverEcho)
{
    // Index 2 is fixed, so seven of the probe's eight parameters are automatable.
    ScopedEnv fixed("BRIDGE_PROBE_FIXED", "2");
    Bridge bridge;
    AEffect* effect = bridge->vst2Effect();

    // Before the process setup nothing is reported.
    {
        Block block;
        bridge->process(block.data);
        // process runs before setupProcessing but writes no output change.
        EXPECT_EQ(block.reported.Size(), 0u);
    }
    ProcessSetup setup = MakeSetup();
    ASSERT_EQ(bridge->setupProcessing(setup), kResultOk);

    // The first block reports every automatable parameter's value.
    {
        Block block;
        bridge->process(block.data);
        const auto reported = Reported(block);
        // Every parameter but id 3 (plugin index 2); id 5 starts at the probe's 0.4.
        ASSERT_EQ(reported.size(), 7u);
        EXPECT_EQ(reported.count(3), 0u) << "parameter 2 cannot be automated";
        EXPECT_EQ(reported.at(5), double(0.4f));
    }
    // Once the full report is out, eight more kFrames blocks report nothing.
    EXPECT_TRUE(ReportedOver(bridge.get(), 8).empty()) << "nothing changed";

    // The host's change: not in the same block, nor in a later one.
    {
        Block block;
        // Id 2 reaches plugin index 1 (checked by getParameter below) but is never reported back.
        block.changes.Add(2, {{0, 0.9}});
        bridge->process(block.data);
        EXPECT_EQ(block.reported.Size(), 0u);
        EXPECT_TRUE(ReportedOver(bridge.get(), 8).empty());
        EXPECT_EQ(effect->getParameter(effect, 1), 0.9f);
    }
    // The plugin's own change (its editor, a program): reported once, within
    // the span in which every parameter is looked at, whatever the block size.
    for (const int32 frames : {kFrames, 32, 2048})
    {
        SCOPED_TRACE(frames);
        // Index 4 is host id 5, the one expected in the report.
        effect->setParameter(effect, 4, 0.33f);
        effect->setParameter(effect, 2, 0.66f);  // not automatable: never reported
        // Blocks enough to cover kReportSpanFrames, rounded up: for a span of S frames, 32-frame
        // blocks need (S + 31) / 32.
        const int blocks = static_cast<int>((Vst2To3BridgePlugin::kReportSpanFrames + frames - 1) / frames);
        auto reported = ReportedOver(bridge.get(), blocks, frames);
        ASSERT_EQ(reported.size(), 1u);
        EXPECT_EQ(reported[5], std::vector<ParamValue>{double(0.33f)});
        // Twice as many further blocks stay empty: one report per change.
        EXPECT_TRUE(ReportedOver(bridge.get(), 2 * blocks, frames).empty());
        // Puts index 4 back and lets a span pass, so the next block size sees 0.33 as a new change
        // again.
        effect->setParameter(effect, 4, 0.0f);
        ReportedOver(bridge.get(), blocks, frames);
    }
    // Blocks without an output list report nothing and lose nothing.
    effect->setParameter(effect, 0, 0.05f);
    for (int b = 0; b < 8; ++b)
    {
        Block block;
        block.data.outputParameterChanges = nullptr;
        bridge->process(block.data);
    }
    const auto reported = ReportedOver(bridge.get(), 4);
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(reported.at(1), std::vector<ParamValue>{double(0.05f)});
}

TEST_F(BridgeProcessing, AfterTerminateNoParameterIsReported)
{
    Bridge bridge;
    ProcessSetup setup = MakeSetup();
    ASSERT_EQ(bridge->setupProcessing(setup), kResultOk);
    ASSERT_EQ(bridge->terminate(), kResultOk);
    // Changed while terminated: nothing is reported until initialize runs again, and then the
    // change comes out on id 1.
    bridge->vst2Effect()->setParameter(bridge->vst2Effect(), 0, 0.9f);
    EXPECT_TRUE(ReportedOver(bridge.get(), 4).empty());
    ASSERT_EQ(bridge->initialize(brevilon::test::HostApplicationContext()), kResultOk);
    EXPECT_EQ(ReportedOver(bridge.get(), 4)[1], std::vector<ParamValue>{double(0.9f)});
}

TEST_F(BridgeProcessing, EditsFromTheProcessingThreadReachTheHostThroughTheBlock)
{
    Bridge bridge;
    RecordingHandler handler;
    ASSERT_EQ(bridge->setComponentHandler(&handler), kResultTrue);
    ProcessSetup setup = MakeSetup();
    ASSERT_EQ(bridge->setupProcessing(setup), kResultOk);
    {
        // Drains the first block's report of every parameter, so only the edit shows below.
        Block first;
        bridge->process(first.data);
    }
    // Controller 99 makes the probe automate its parameter 0 inside the
    // event call, on the processing thread.
    Block block;
    block.changes.Add(5099, {{0, 1.0}});
    bridge->process(block.data);
    // The edit's block plus the next four hold a single 1.0 on id 1: reported once, through the
    // output list only.
    auto reported = ReportedOver(bridge.get(), 4);
    for (const auto& [id, v] : Reported(block))
        reported[id].push_back(v);
    EXPECT_TRUE(handler.calls.empty()) << "no component-handler call on the processing thread";
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(reported[1], std::vector<ParamValue>{1.0});

    // The same edit from the user-interface thread tells the host at once.
    AEffect* effect = bridge->vst2Effect();
    // Called on the test's thread, which the bridge treats as not processing, so the handler gets
    // begin 'b', value 'p' and end 'e' at once; host id 1 is plugin index 0.
    EXPECT_EQ(hostCallback(effect, audioMasterBeginEdit, 0, 0, nullptr, 0.0f), 0);
    EXPECT_EQ(hostCallback(effect, audioMasterAutomate, 0, 0, nullptr, 0.25f), 0);
    EXPECT_EQ(hostCallback(effect, audioMasterEndEdit, 0, 0, nullptr, 0.0f), 0);
    ASSERT_EQ(handler.calls.size(), 3u);
    EXPECT_EQ(handler.calls[0].kind, 'b');
    EXPECT_EQ(handler.calls[1].kind, 'p');
    EXPECT_EQ(handler.calls[1].id, 1u);
    EXPECT_EQ(handler.calls[1].value, 0.25);
    EXPECT_EQ(handler.calls[2].kind, 'e');
    // The automated value is also what the host reads back.
    EXPECT_EQ(bridge->getParamNormalized(1), 0.25);
    // handler is declared after bridge and goes first, so the bridge must stop pointing at it.
    bridge->setComponentHandler(nullptr);
}

TEST(BridgeProcessingWithoutPlugin, ReadsEverythingAndLeavesTheOutputAlone)
{
    brevilon::test::TempHome home;
    // A directory with no plugin, so the bridge loads nothing and vst2Effect is null.
    ScopedEnv dir("BREVILON_PLUGIN_DIR", (home.Root() / "nothing-here").string());
    Bridge bridge;
    ASSERT_EQ(bridge->vst2Effect(), nullptr);
    ProcessSetup setup = MakeSetup();
    EXPECT_EQ(bridge->setupProcessing(setup), kResultOk);
    EXPECT_EQ(bridge->setActive(true), kResultOk);
    Block block;
    block.changes.Add(5000, {{0, 1.0}});
    block.changes.Add(4000, {{0, 0.5}});
    block.events.events.push_back(EventList::NoteOn(0, 0, 60, 1.0f));
    ProcessContext context{};
    context.state = ProcessContext::kTempoValid;
    context.tempo = 133.0;
    block.data.processContext = &context;
    EXPECT_EQ(bridge->process(block.data), kResultOk);
    // Silence flags are still cleared and the tempo still stored, but the buffer keeps its 9s and
    // nothing is reported.
    EXPECT_EQ(block.outputs[0].silenceFlags, 0u);
    EXPECT_EQ(block.Out(0, 0, 0), 9.0f);
    EXPECT_EQ(block.reported.Size(), 0u);
    EXPECT_EQ(bridge->hostContext()->timeInfo.tempo, 133.0);
}

// ---------------------------------------------------------------------------
// The host callback

TEST_F(BridgeProcessing, HostCallbackAnswersTheTable)
{
    ScopedEnv fixed("BRIDGE_PROBE_FIXED", "2");
    Bridge bridge;
    RecordingHandler handler;
    bridge->setComponentHandler(&handler);
    AEffect* effect = bridge->vst2Effect();
    ASSERT_NE(effect, nullptr);
    // A zeroed AEffect the bridge does not know: calls with it answer 0 and reach no handler.
    AEffect stranger{};
    // Writable arrays for the callback's non-const pointer; only the exact text "sizeWindow" is
    // expected to answer 1.
    char sizeWindow[] = "sizeWindow";
    char sizeWindowSpace[] = "sizeWindow ";
    char other[] = "sendVstEvents";

    // result is the callback's return value; handlerCalls is how many component-handler calls the
    // case adds.
    struct Case
    {
        const char* what;
        AEffect* effect;
        VstInt32 opcode, index;
        VstIntPtr value;
        void* ptr;
        float opt;
        VstIntPtr result;
        size_t handlerCalls;  // component-handler calls it adds
    };
    // Automate, begin edit and end edit of index 3 each add one call; index 2 is fixed and 8, 99
    // and -1 are outside the eight parameters, so those add none. Version answers 2 even with a
    // null instance.
    const Case cases[] = {
        {"version", effect, audioMasterVersion, 0, 0, nullptr, 0, 2, 0},
        {"version without instance", nullptr, audioMasterVersion, 0, 0, nullptr, 0, 2, 0},
        {"current id", effect, audioMasterCurrentId, 0, 0, nullptr, 0, 1, 0},
        {"automate", effect, audioMasterAutomate, 3, 0, nullptr, 0.5f, 0, 1},
        {"automate a fixed parameter", effect, audioMasterAutomate, 2, 0, nullptr, 0.5f, 0, 0},
        {"automate past the parameters", effect, audioMasterAutomate, 8, 0, nullptr, 0.5f, 0, 0},
        {"automate below 0", effect, audioMasterAutomate, -1, 0, nullptr, 0.5f, 0, 0},
        {"automate, unknown instance", &stranger, audioMasterAutomate, 3, 0, nullptr, 0.5f, 0, 0},
        {"begin edit", effect, audioMasterBeginEdit, 3, 0, nullptr, 0, 0, 1},
        {"end edit", effect, audioMasterEndEdit, 3, 0, nullptr, 0, 0, 1},
        {"begin edit of a fixed parameter", effect, audioMasterBeginEdit, 2, 0, nullptr, 0, 0, 0},
        {"end edit past the parameters", effect, audioMasterEndEdit, 99, 0, nullptr, 0, 0, 0},
        {"idle without editor", effect, audioMasterIdle, 0, 0, nullptr, 0, 0, 0},
        {"time of an unknown instance", &stranger, audioMasterGetTime, 0, 0, nullptr, 0, 0, 0},
        {"size without editor", effect, audioMasterSizeWindow, 300, 200, nullptr, 0, 0, 0},
        {"can do sizeWindow", effect, audioMasterCanDo, 0, 0, sizeWindow, 0, 1, 0},
        {"can do with a trailing space", effect, audioMasterCanDo, 0, 0, sizeWindowSpace, 0, 0, 0},
        {"can do something else", effect, audioMasterCanDo, 0, 0, other, 0, 0, 0},
        {"can do without text", effect, audioMasterCanDo, 0, 0, nullptr, 0, 0, 0},
        {"can do, unknown instance", &stranger, audioMasterCanDo, 0, 0, sizeWindow, 0, 0, 0},
        {"want midi", effect, audioMasterWantMidi, 0, 0, nullptr, 0, 0, 0},
        {"process events", effect, audioMasterProcessEvents, 0, 0, nullptr, 0, 0, 0},
        {"sample rate", effect, audioMasterGetSampleRate, 0, 0, nullptr, 0, 0, 0},
        {"block size", effect, audioMasterGetBlockSize, 0, 0, nullptr, 0, 0, 0},
        {"vendor specific", effect, audioMasterVendorSpecific, 0, 0, nullptr, 0, 0, 0},
        {"update display", effect, audioMasterUpdateDisplay, 0, 0, nullptr, 0, 0, 0},
    };
    for (const Case& c : cases)
    {
        const size_t before = handler.calls.size();
        EXPECT_EQ(hostCallback(c.effect, c.opcode, c.index, c.value, c.ptr, c.opt), c.result) << c.what;
        EXPECT_EQ(handler.calls.size() - before, c.handlerCalls) << c.what;
    }
    ASSERT_GE(handler.calls.size(), 3u);
    // Only the automate case carried a value, so the first call is its 'p' on host id 4 (index 3 +
    // 1) with 0.5.
    EXPECT_EQ(handler.calls[0].kind, 'p');
    EXPECT_EQ(handler.calls[0].id, 4u);
    EXPECT_EQ(handler.calls[0].value, 0.5);
    EXPECT_EQ(bridge->getParamNormalized(4), 0.5);

    // Outside processing the time information is a record of the caller's
    // own, without a tempo until the host sent one.
    const auto* time = reinterpret_cast<const VstTimeInfo*>(hostCallback(effect, audioMasterGetTime, 0, 0, nullptr, 0.0f));
    ASSERT_NE(time, nullptr);
    EXPECT_NE(time, &bridge->hostContext()->timeInfo);
    // No block has been processed in this test, so no tempo flag is set yet.
    EXPECT_EQ(time->flags & kVstTempoValid, 0);
    bridge->setComponentHandler(nullptr);
}

}  // namespace
