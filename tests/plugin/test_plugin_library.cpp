// Brevilon.so as a host loads it: what it exports, what its AEffect says,
// how it identifies itself, and instances opened and closed in either order.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>
#include <string>

#include "tests/common/exported_symbols.h"
#include "tests/common/temp_home.h"
#include "tests/vst2host/vst2host.h"

namespace {

using brevilon::test::TempHome;
using brevilon::test::Vst2Host;

// Compares the library's exported symbols with an exact set, so any added export fails the test.
// The loop then flags each exported name containing "juce", naming it in the failure, so JUCE
// symbols never leak out.
TEST(PluginLibrary, ExportsOnlyItsEntryAndTheEffectDescriptions)
{
    const std::set<std::string> exported = brevilon::test::ExportedSymbols(BREVILON_PLUGIN_LIBRARY);
    EXPECT_EQ(exported, (std::set<std::string>{"VSTPluginMain", "main", "Z7163GetNumParameters",
                                               "Z7163GetParameterAutomatable", "Z7163GetParameterName"}));
    for (const std::string& name : exported)
        EXPECT_EQ(name.find("juce"), std::string::npos) << name;
}

// The host is set to report version 0. Load must then fail and leave Effect() null, so such a host
// gets no AEffect at all.
TEST(PluginLibrary, AHostThatAnswersNoVersionGetsNoPlugin)
{
    TempHome home;
    Vst2Host host;
    host.hostVersion = 0;
    EXPECT_FALSE(host.Load(BREVILON_PLUGIN_LIBRARY));
    EXPECT_EQ(host.Effect(), nullptr);
}

TEST(PluginLibrary, TheAEffectFieldsAreThoseOfTheInstrument)
{
    TempHome home;
    Vst2Host host;
    ASSERT_TRUE(host.Load(BREVILON_PLUGIN_LIBRARY)) << host.LoadError();
    // Every field below is read from the AEffect the entry point returned, before Open or any
    // other dispatch.
    const AEffect* e = host.Effect();
    EXPECT_EQ(e->magic, CCONST('V', 's', 't', 'P'));
    EXPECT_EQ(e->numParams, 241);
    EXPECT_EQ(e->numInputs, 0);
    EXPECT_EQ(e->numOutputs, 2);
    // Flags are checked twice, as the raw number and as the named VST flag combination. A changed
    // bit then fails both, and the second shows which flags were meant. The unique ID is likewise
    // checked both as four characters and as the equal 32-bit constant.
    EXPECT_EQ(e->flags, 0x131);
    EXPECT_EQ(e->flags, effFlagsHasEditor | effFlagsCanReplacing | effFlagsProgramChunks | effFlagsIsSynth);
    EXPECT_EQ(e->uniqueID, CCONST('R', 'Z', 'Q', 'W'));
    EXPECT_EQ(e->uniqueID, 0x525A5157);
    EXPECT_EQ(e->version, 1);
    EXPECT_EQ(e->initialDelay, 0);
    // Only a lower bound, because the program count follows whatever sound library the temporary
    // home holds, and an empty library still counts as one program.
    EXPECT_GE(e->numPrograms, 1);
    EXPECT_EQ(host.Dispatch(effGetPlugCategory), kPlugCategSynth);
}

TEST(PluginLibrary, IdentifiesItself)
{
    TempHome home;
    Vst2Host host;
    ASSERT_TRUE(host.Load(BREVILON_PLUGIN_LIBRARY)) << host.LoadError();
    EXPECT_EQ(host.StringOf(effGetEffectName), "Brevilon");
    EXPECT_EQ(host.StringOf(effGetProductString), "Brevilon");
    EXPECT_EQ(host.StringOf(effGetVendorString), "Trov");
    EXPECT_EQ(host.Dispatch(effGetVendorVersion), 0x02030000);
    EXPECT_EQ(host.Dispatch(effGetEffectName), 0);  // no buffer, nothing written

    struct CanDoCase
    {
        const char* text;
        VstIntPtr answer;
    };
    // Event and time-info strings answer 1; anything else answers -1. "receiveVstTimeinfo" differs
    // from an accepted string only in one letter's case, which shows the match is case-sensitive.
    // The empty string answers -1 as well.
    const CanDoCase cases[] = {
        {"sendVstEvents", 1},     {"sendVstMidiEvent", 1},   {"receiveVstEvents", 1},
        {"receiveVstMidiEvent", 1}, {"receiveVstTimeInfo", 1}, {"offline", -1},
        {"receiveVstTimeinfo", -1}, {"", -1},                 {"midiProgramNames", -1},
    };
    for (const CanDoCase& c : cases)
    {
        // Each text is copied into a writable buffer because the dispatcher takes a non-const
        // pointer. The buffer holds 64 bytes, which bounds the lengths of the texts in the table.
        char text[64];
        std::strcpy(text, c.text);
        EXPECT_EQ(host.Dispatch(effCanDo, 0, 0, text), c.answer) << c.text;
    }

    // Both output pins 0 and 1 must fill in the label and the active and stereo flags and return
    // 1. Pins -1, 2 and 100 lie outside the two outputs and must return 0, as must input pin 0 of
    // an instrument with no inputs.
    for (int pin = 0; pin < 2; ++pin)
    {
        VstPinProperties properties{};
        EXPECT_EQ(host.Dispatch(effGetOutputProperties, pin, 0, &properties), 1);
        EXPECT_STREQ(properties.label, "Brevilon");
        EXPECT_EQ(properties.flags, kVstPinIsActive | kVstPinIsStereo);
    }
    for (int pin : {-1, 2, 100})
    {
        VstPinProperties properties{};
        EXPECT_EQ(host.Dispatch(effGetOutputProperties, pin, 0, &properties), 0) << pin;
    }
    VstPinProperties input{};
    EXPECT_EQ(host.Dispatch(effGetInputProperties, 0, 0, &input), 0);
}

// A note-on for key 60 at velocity 100, then 20 blocks of 512 frames: 10240 frames on each of two
// channels. Every sample must be finite, and the summed squares must exceed 1.0, so a silent
// instrument fails too.
TEST(PluginLibrary, PlaysANoteIntoFiniteAudio)
{
    TempHome home;
    Vst2Host host;
    ASSERT_TRUE(host.Load(BREVILON_PLUGIN_LIBRARY)) << host.LoadError();
    host.Open();
    host.SendMidi({{0, 0x90, 60, 100}});
    double energy = 0.0;
    for (int block = 0; block < 20; ++block)
    {
        host.Process(512);
        for (int ch = 0; ch < 2; ++ch)
            for (float v : host.Output(ch))
            {
                ASSERT_TRUE(std::isfinite(v));
                energy += static_cast<double>(v) * v;
            }
    }
    EXPECT_GT(energy, 1.0);
    // Wanting MIDI is asked for on resume.
    EXPECT_FALSE(host.CallsWith(audioMasterWantMidi).empty());
}

// Two instances from the same library render side by side; then one is destroyed while the other
// still processes. The first pass destroys a first, the second pass b first. Whatever the
// instances share must survive either order, and the final Load shows the library still makes
// instances after every earlier one is gone.
TEST(PluginLibrary, TwoInstancesOpenAndCloseInEitherOrder)
{
    TempHome home;
    for (bool firstGoesFirst : {true, false})
    {
        auto a = std::make_unique<Vst2Host>();
        auto b = std::make_unique<Vst2Host>();
        ASSERT_TRUE(a->Load(BREVILON_PLUGIN_LIBRARY)) << a->LoadError();
        ASSERT_TRUE(b->Load(BREVILON_PLUGIN_LIBRARY)) << b->LoadError();
        a->Open();
        b->Open();
        a->SendMidi({{0, 0x90, 64, 90}});
        b->SendMidi({{0, 0x90, 67, 90}});
        a->Process(256);
        b->Process(256);
        if (firstGoesFirst)
        {
            a.reset();
            b->Process(256);
            b.reset();
        }
        else
        {
            b.reset();
            a->Process(256);
            a.reset();
        }
    }
    // And the library still makes instances afterwards.
    Vst2Host again;
    ASSERT_TRUE(again.Load(BREVILON_PLUGIN_LIBRARY)) << again.LoadError();
}

}  // namespace
