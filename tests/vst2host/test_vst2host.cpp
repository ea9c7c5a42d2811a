// The VST 2.4 base and the test host, proven on the probe plugin.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <set>
#include <string>

#include "tests/common/exported_symbols.h"
#include "tests/vst2host/vst2host.h"

namespace brevilon::test {
namespace {

// These values must match the probe's ProbeRequest numbers, which live in that file's unnamed
// namespace and cannot be included here.
constexpr VstInt32 kAutomate = 1;
constexpr VstInt32 kAskTempo = 2;
constexpr VstInt32 kEditGesture = 3;
constexpr VstInt32 kAskHostProduct = 4;

// Each test builds its own fixture, loading and opening the library at BREVILON_PROBE_PLUGIN, so
// every test starts from a fresh instance with both programs at zero.
class ProbeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // An ASSERT in SetUp stops the test when loading fails and prints the host's reason.
        ASSERT_TRUE(host.Load(BREVILON_PROBE_PLUGIN)) << host.LoadError();
        host.Open();
    }
    Vst2Host host;
};

TEST_F(ProbeTest, IdentifiesItselfThroughTheDispatcher)
{
    AEffect* e = host.Effect();
    // 0x56737450 is the AEffect magic; the flags must be exactly those the constructor set, with
    // no others.
    EXPECT_EQ(e->magic, 0x56737450);
    EXPECT_EQ(e->uniqueID, CCONST('P', 'r', 'b', '1'));
    EXPECT_EQ(e->numInputs, 0);
    EXPECT_EQ(e->numOutputs, 2);
    EXPECT_EQ(e->numParams, 4);
    EXPECT_EQ(e->numPrograms, 2);
    EXPECT_EQ(e->flags, effFlagsCanReplacing | effFlagsProgramChunks | effFlagsIsSynth);
    EXPECT_EQ(host.Dispatch(effGetPlugCategory), kPlugCategSynth);
    EXPECT_EQ(host.Dispatch(effGetVstVersion), 2400);
    EXPECT_EQ(host.StringOf(effGetEffectName), "Probe");
    EXPECT_EQ(host.StringOf(effGetVendorString), "Brevilon");
    EXPECT_EQ(host.StringOf(effGetProductString), "Probe Plugin");
    EXPECT_EQ(host.Dispatch(effGetVendorVersion), 1000);
    char canDo[] = "receiveVstMidiEvent";
    char cannot[] = "sendVstMidiEvent";
    EXPECT_EQ(host.Dispatch(effCanDo, 0, 0, canDo), 1);
    EXPECT_EQ(host.Dispatch(effCanDo, 0, 0, cannot), -1);
    VstPinProperties pin{};
    EXPECT_EQ(host.Dispatch(effGetOutputProperties, 1, 0, &pin), 1);
    EXPECT_STREQ(pin.label, "Probe 2");
    EXPECT_EQ(host.Dispatch(effGetOutputProperties, 2, 0, &pin), 0);
    // No editor: the editor opcodes answer nothing and do not crash.
    ERect* rect = reinterpret_cast<ERect*>(0x1);
    EXPECT_EQ(host.Dispatch(effEditGetRect, 0, 0, &rect), 0);
    EXPECT_EQ(host.Dispatch(effEditOpen), 0);
}

TEST_F(ProbeTest, ParametersAndProgramsRoundTrip)
{
    host.SetParameter(2, 0.25f);
    EXPECT_FLOAT_EQ(host.GetParameter(2), 0.25f);
    EXPECT_EQ(host.ParamString(effGetParamName, 2), "Width");
    EXPECT_EQ(host.ParamString(effGetParamDisplay, 2), "25");
    EXPECT_EQ(host.ParamString(effGetParamLabel, 2), "%");

    // Program 1 was never written, so parameter 2 reads 0 there although program 0 holds 0.25.
    host.Dispatch(effSetProgram, 0, 1);
    EXPECT_EQ(host.Dispatch(effGetProgram), 1);
    EXPECT_FLOAT_EQ(host.GetParameter(2), 0.0f);  // the second program has its own values
    char name[kVstMaxProgNameLen] = "Renamed";
    host.Dispatch(effSetProgramName, 0, 0, name);
    EXPECT_EQ(host.StringOf(effGetProgramName), "Renamed");
    EXPECT_EQ(host.StringOf(effGetProgramNameIndexed, 0, -1), "First");
    EXPECT_EQ(host.StringOf(effGetProgramNameIndexed, 1, -1), "Renamed");

    // Out-of-range program numbers are not passed on.
    host.Dispatch(effSetProgram, 0, 7);
    host.Dispatch(effSetProgram, 0, -1);
    EXPECT_EQ(host.Dispatch(effGetProgram), 1);
}

// The callback reads the parameter back while the host is still handling audioMasterAutomate. That
// shows the plugin stored 0.75 before notifying, and exactly one automate call is recorded.
TEST_F(ProbeTest, PluginTakesTheValueBeforeTheHostHearsTheAutomation)
{
    float seenByHost = -1.0f;
    host.OnCall(audioMasterAutomate, [&](const HostCall& call) {
        EXPECT_EQ(call.index, 3);
        EXPECT_FLOAT_EQ(call.opt, 0.75f);
        seenByHost = host.GetParameter(3);
    });
    host.Dispatch(effVendorSpecific, kAutomate, 3, nullptr, 0.75f);
    EXPECT_FLOAT_EQ(seenByHost, 0.75f);
    ASSERT_EQ(host.CallsWith(audioMasterAutomate).size(), 1u);
}

// calls is cleared first so only the gesture's callbacks are counted: begin, automate, end, in
// that order, all for parameter 1.
TEST_F(ProbeTest, EditGestureIsBracketedByBeginAndEnd)
{
    host.calls.clear();
    host.Dispatch(effVendorSpecific, kEditGesture, 1, nullptr, 0.5f);
    ASSERT_EQ(host.calls.size(), 3u);
    EXPECT_EQ(host.calls[0].opcode, audioMasterBeginEdit);
    EXPECT_EQ(host.calls[1].opcode, audioMasterAutomate);
    EXPECT_EQ(host.calls[2].opcode, audioMasterEndEdit);
    for (const auto& c : host.calls)
        EXPECT_EQ(c.index, 1);
}

TEST_F(ProbeTest, TimeInfoAndHostStringsReachThePlugin)
{
    // Until timeInfoValid is set the probe gets no time info and answers -1. The last getTime
    // request must carry kVstTempoValid as its filter.
    EXPECT_EQ(host.Dispatch(effVendorSpecific, kAskTempo), -1);  // host gives no time info
    host.timeInfoValid = true;
    host.timeInfo.tempo = 133.5;
    host.timeInfo.flags = kVstTempoValid | kVstTransportPlaying;
    EXPECT_EQ(host.Dispatch(effVendorSpecific, kAskTempo), 133500);
    auto timeCalls = host.CallsWith(audioMasterGetTime);
    ASSERT_FALSE(timeCalls.empty());
    EXPECT_EQ(timeCalls.back().value, kVstTempoValid);

    host.hostProduct = "Some Host";
    char product[kVstMaxProductStrLen] = {};
    EXPECT_EQ(host.Dispatch(effVendorSpecific, kAskHostProduct, 0, product), 1);
    EXPECT_STREQ(product, "Some Host");
}

// The chunk saved from program 0 holds the name Saved and the values 0.5 and 0.125; after they are
// overwritten, restoring the chunk brings all three back.
TEST_F(ProbeTest, ChunkRoundTripAndRefusal)
{
    host.SetParameter(0, 0.5f);
    host.SetParameter(3, 0.125f);
    char name[kVstMaxProgNameLen] = "Saved";
    host.Dispatch(effSetProgramName, 0, 0, name);
    const std::vector<uint8_t> chunk = host.GetChunk(true);
    ASSERT_EQ(chunk.size(), kVstMaxProgNameLen + 4 * sizeof(float));

    host.SetParameter(0, 0.0f);
    host.SetParameter(3, 1.0f);
    char other[kVstMaxProgNameLen] = "Other";
    host.Dispatch(effSetProgramName, 0, 0, other);
    EXPECT_EQ(host.SetChunk(chunk, true), 1);
    EXPECT_FLOAT_EQ(host.GetParameter(0), 0.5f);
    EXPECT_FLOAT_EQ(host.GetParameter(3), 0.125f);
    EXPECT_EQ(host.StringOf(effGetProgramName), "Saved");

    // A chunk of the wrong size is refused and changes nothing.
    std::vector<uint8_t> shorter(chunk.begin(), chunk.end() - 1);
    // Both a chunk one byte short and an empty one return 0, and parameter 0 keeps the restored
    // 0.5.
    EXPECT_EQ(host.SetChunk(shorter, true), 0);
    EXPECT_EQ(host.SetChunk({}, true), 0);
    EXPECT_FLOAT_EQ(host.GetParameter(0), 0.5f);
}

// Note-ons at offsets 0, 37 and 255 (the last on channel 2) each leave velocity/127 at that sample
// on the left, and the note-off at 100 leaves nothing. The right channel holds parameter 0 at
// every sample.
TEST_F(ProbeTest, MidiArrivesAtItsSampleOffset)
{
    host.SetParameter(0, 0.5f);
    host.SendMidi({{0, 0x90, 60, 127}, {37, 0x90, 64, 64}, {255, 0x91, 67, 100}, {100, 0x80, 60, 0}});
    host.Process(256);
    const auto& left = host.Output(0);
    const auto& right = host.Output(1);
    for (int s = 0; s < 256; ++s)
    {
        float expected = 0.0f;
        if (s == 0)
            expected = 1.0f;
        else if (s == 37)
            expected = 64.0f / 127.0f;
        else if (s == 255)
            expected = 100.0f / 127.0f;
        EXPECT_FLOAT_EQ(left[s], expected) << "sample " << s;
        EXPECT_FLOAT_EQ(right[s], 0.5f);
    }
    // Events belong to one block only.
    host.Process(256);
    // No events were sent for this second block, so the left channel is all silence.
    for (float v : host.Output(0))
        EXPECT_EQ(v, 0.0f);
}

TEST_F(ProbeTest, SysexEventsAreDeliveredAndIgnored)
{
    // SendSysex reports delivery with 1, and the probe's skip of non-MIDI events keeps the left
    // channel silent.
    EXPECT_EQ(host.SendSysex(5, {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7}), 1);
    host.Process(64);
    for (float v : host.Output(0))
        EXPECT_EQ(v, 0.0f);
}

TEST(Vst2HostLoading, MissingLibraryOrEntryPointFailsCleanly)
{
    Vst2Host host;
    // A path that does not exist makes Load fail with a non-empty error and no effect.
    EXPECT_FALSE(host.Load("/nonexistent/Nothing.so"));
    EXPECT_FALSE(host.LoadError().empty());
    EXPECT_EQ(host.Effect(), nullptr);
    host.Close();  // closing with nothing loaded is harmless
}

TEST(Vst2HostLoading, NoPluginWhenTheHostGivesNoVersion)
{
    Vst2Host host;
    // With hostVersion 0 the probe's entry point answers the version query with nullptr, so Load
    // fails.
    host.hostVersion = 0;
    EXPECT_FALSE(host.Load(BREVILON_PROBE_PLUGIN));
    EXPECT_EQ(host.Effect(), nullptr);
}

TEST(Vst2HostLoading, ProbeExportsOnlyItsEntryPoints)
{
    // The exported set must be exactly VSTPluginMain and the legacy main alias, with no other
    // symbols leaking out.
    const std::set<std::string> symbols = ExportedSymbols(BREVILON_PROBE_PLUGIN);
    EXPECT_EQ(symbols, (std::set<std::string>{"VSTPluginMain", "main"}));
}

}  // namespace
}  // namespace brevilon::test
