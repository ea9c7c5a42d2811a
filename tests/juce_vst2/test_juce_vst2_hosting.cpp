/*
 * Checks JUCE's VST 2.4 hosting against two plugin libraries, a small probe built on the shared
 * plugin base and the instrument itself, using the fixture's format_, Load and home_. Each test
 * scans or loads a library, calls prepareToPlay before processBlock, exercises parameters, audio
 * or state, and ends with releaseResources. The state tests pass bytes from one instance to
 * another through getStateInformation, program-state calls and the fxp/fxb reader and writer, so
 * they check both instances agree rather than checking exact byte contents.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include <juce_audio_processors/juce_audio_processors.h>

#include "tests/common/juce_host_kit.h"

namespace {

using JuceVst2Hosting = brevilon::test::JuceHostingTest<juce::VSTPluginFormat>;

TEST_F(JuceVst2Hosting, LoadsAndPlaysAPluginBuiltOnOurBase)
{
    juce::OwnedArray<juce::PluginDescription> found;
    // Scanning must yield exactly one description; every later check indexes found[0].
    format_.findAllTypesForFile(found, BREVILON_PROBE_PLUGIN);
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found[0]->name, "ProbePlugin");  // JUCE names VST 2.4 plugins after their file
    EXPECT_EQ(found[0]->descriptiveName, "Probe");
    EXPECT_EQ(found[0]->manufacturerName, "Brevilon");
    EXPECT_TRUE(found[0]->isInstrument);
    EXPECT_EQ(found[0]->numOutputChannels, 2);

    juce::String error;
    std::unique_ptr<juce::AudioPluginInstance> plugin =
        format_.createInstanceFromDescription(*found[0], 48000.0, 128, error);
    ASSERT_NE(plugin, nullptr) << error;
    EXPECT_EQ(plugin->getParameters().size(), 4);
    EXPECT_EQ(plugin->getNumPrograms(), 2);

    // The audio checks below expect channel 1 to carry this parameter's 0.5 at an arbitrary sample
    // (100), tying the probe's output to the value set here.
    plugin->getParameters()[0]->setValue(0.5f);
    plugin->prepareToPlay(48000.0, 128);
    juce::AudioBuffer<float> buffer(2, 128);
    buffer.clear();
    juce::MidiBuffer midi;
    // The note goes at sample offset 17, so sample 16 staying 0.0 and sample 17 reading 1.0 shows
    // JUCE passes the event's offset through rather than starting the note at the block's
    // beginning.
    midi.addEvent(juce::MidiMessage::noteOn(1, 60, (juce::uint8)127), 17);
    plugin->processBlock(buffer, midi);
    EXPECT_FLOAT_EQ(buffer.getSample(0, 17), 1.0f);
    EXPECT_FLOAT_EQ(buffer.getSample(0, 16), 0.0f);
    EXPECT_FLOAT_EQ(buffer.getSample(1, 100), 0.5f);

    // State goes through the plugin's chunk.
    juce::MemoryBlock state;
    plugin->getStateInformation(state);
    // Only a non-empty chunk is required; its contents are not checked here.
    EXPECT_GT(state.getSize(), 0u);
    plugin->releaseResources();
}

// The instrument as JUCE's hosting sees it: an instrument with 241
// parameters that plays a note into audible, finite audio and survives its
// state being read and written back.
TEST_F(JuceVst2Hosting, LoadsAndPlaysTheInstrument)
{
    juce::OwnedArray<juce::PluginDescription> found;
    format_.findAllTypesForFile(found, BREVILON_PLUGIN_LIBRARY);
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found[0]->descriptiveName, "Brevilon");
    EXPECT_EQ(found[0]->manufacturerName, "Trov");
    EXPECT_TRUE(found[0]->isInstrument);
    EXPECT_EQ(found[0]->numInputChannels, 0);
    EXPECT_EQ(found[0]->numOutputChannels, 2);

    juce::String error;
    std::unique_ptr<juce::AudioPluginInstance> plugin =
        format_.createInstanceFromDescription(*found[0], 48000.0, 256, error);
    ASSERT_NE(plugin, nullptr) << error;
    EXPECT_EQ(plugin->getParameters().size(), 241);
    EXPECT_TRUE(plugin->acceptsMidi());
    plugin->prepareToPlay(48000.0, 256);

    // Sends note-on at block 0 (offset 32) and note-off at block blocks / 2, so with 40 blocks the
    // note is held for 20 of them. It sums squared samples over both channels (40 x 256 x 2 =
    // 20480 samples) and fails the test if any sample is NaN or infinite.
    auto play = [&](int blocks) {
        double energy = 0.0;
        bool finite = true;
        juce::AudioBuffer<float> buffer(2, 256);
        for (int b = 0; b < blocks; ++b)
        {
            buffer.clear();
            juce::MidiBuffer midi;
            if (b == 0)
                midi.addEvent(juce::MidiMessage::noteOn(1, 60, (juce::uint8)110), 32);
            if (b == blocks / 2)
                midi.addEvent(juce::MidiMessage::noteOff(1, 60), 0);
            plugin->processBlock(buffer, midi);
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < 256; ++i)
                {
                    const float v = buffer.getSample(ch, i);
                    finite = finite && std::isfinite(v);
                    energy += double(v) * v;
                }
        }
        EXPECT_TRUE(finite);
        return energy;
    };
    EXPECT_GT(play(40), 1.0);

    juce::MemoryBlock state;
    plugin->getStateInformation(state);
    // Writing back the state just read must leave the instrument playable, which the second play
    // checks.
    plugin->setStateInformation(state.getData(), static_cast<int>(state.getSize()));
    EXPECT_GT(play(40), 1.0);
    plugin->releaseResources();
}

TEST_F(JuceVst2Hosting, SeesTheInstrumentsParametersAndItsControllerMap)
{
    // Starts from the initialised program, as an installed plugin does.
    home_.InstallTemplateProgram();
    std::unique_ptr<juce::AudioPluginInstance> plugin = Load(BREVILON_PLUGIN_LIBRARY);
    ASSERT_NE(plugin, nullptr);
    plugin->prepareToPlay(48000.0, 256);
    const auto& params = plugin->getParameters();
    ASSERT_EQ(params.size(), 241);
    // A null text skips the displayed-value check for that case; the other fields are always
    // checked.
    struct Case
    {
        int index;
        const char* name;
        const char* text;
        bool automatable;
    };
    for (const Case& c : {Case{0, "Master VCO Tune", "+  0.0", true}, Case{24, "VCF Cutoff", "10.00", true},
                          Case{93, "Panpot", "CENTER", true}, Case{109, "FX1 ON/OFF", nullptr, true},
                          Case{116, "Unknown", "---", false}, Case{238, "Unknown", "---", false}})
    {
        SCOPED_TRACE(c.index);
        // Names are fetched with a 64-character limit.
        EXPECT_EQ(params[c.index]->getName(64), c.name);
        if (c.text)
        {
            EXPECT_EQ(params[c.index]->getCurrentValueAsText(), c.text);
        }
        EXPECT_EQ(params[c.index]->isAutomatable(), c.automatable);
    }
    // CC 74 drives VCF Cutoff through the default controller map.
    juce::AudioBuffer<float> buffer(2, 256);
    juce::MidiBuffer midi;
    // Sends controller 74 with value 1; the test then expects the cutoff parameter at exactly 0.0,
    // shown as "0.00".
    midi.addEvent(juce::MidiMessage::controllerEvent(1, 74, 1), 0);
    plugin->processBlock(buffer, midi);
    EXPECT_EQ(params[24]->getValue(), 0.0f);
    EXPECT_EQ(params[24]->getCurrentValueAsText(), "0.00");
    plugin->releaseResources();
}

}  // namespace

namespace {

// State saved by JUCE from one instance restores into another: the whole
// bank state and the current program, each through the plugin's chunks.
TEST_F(JuceVst2Hosting, StateTravelsThroughTheInstrumentsChunks)
{
    // Returns null when loading fails and calls prepareToPlay only on a loaded instance, so each
    // caller must assert the result.
    auto make = [&] {
        std::unique_ptr<juce::AudioPluginInstance> plugin = Load(BREVILON_PLUGIN_LIBRARY);
        if (plugin)
            plugin->prepareToPlay(48000.0, 256);
        return plugin;
    };
    std::unique_ptr<juce::AudioPluginInstance> first = make();
    ASSERT_NE(first, nullptr);
    first->getParameters()[24]->setValue(0.25f);
    first->getParameters()[94]->setValue(0.5f);
    // The value is read back rather than taking 0.25, so the exact comparisons below use whatever
    // the plugin actually stores.
    const float cutoff = first->getParameters()[24]->getValue();
    juce::MemoryBlock bank;
    first->getStateInformation(bank);
    // The volume changes after the bank was taken, so the bank holds 0.5 and the program chunk
    // holds 0.75. The check after the program restore therefore proves the value came from the
    // program chunk.
    first->getParameters()[94]->setValue(0.75f);
    const float volume = first->getParameters()[94]->getValue();
    juce::MemoryBlock program;
    first->getCurrentProgramStateInformation(program);
    ASSERT_GT(bank.getSize(), 32u);
    ASSERT_GT(program.getSize(), 1440u);

    std::unique_ptr<juce::AudioPluginInstance> second = make();
    ASSERT_NE(second, nullptr);
    // The fresh instance must differ first, or the restore check would prove nothing.
    EXPECT_NE(second->getParameters()[24]->getValue(), cutoff);
    second->setStateInformation(bank.getData(), static_cast<int>(bank.getSize()));
    EXPECT_EQ(second->getParameters()[24]->getValue(), cutoff);
    second->setCurrentProgramStateInformation(program.getData(), static_cast<int>(program.getSize()));
    EXPECT_EQ(second->getParameters()[94]->getValue(), volume);
    EXPECT_EQ(second->getParameters()[24]->getValue(), cutoff);

    // Garbage as state changes nothing.
    const char junk[] = "CcnK not really a bank of anything";
    // sizeof includes the terminating null. The text begins with the same four bytes an fxb starts
    // with, but nothing after them forms a valid bank.
    second->setStateInformation(junk, static_cast<int>(sizeof junk));
    EXPECT_EQ(second->getParameters()[24]->getValue(), cutoff);
    first->releaseResources();
    second->releaseResources();
}

// An fxp the build wrote (a factory program) loads through JUCE's preset
// reader, and the state JUCE saves is an fxb in the layout our own reader
// takes: "CcnK", "FBCh", "RZQW", the chunk size at 156 and the chunk after.
TEST_F(JuceVst2Hosting, LoadsOurFxpAndSavesAnFxbOfOurLayout)
{
    std::unique_ptr<juce::AudioPluginInstance> plugin = Load(BREVILON_PLUGIN_LIBRARY);
    ASSERT_NE(plugin, nullptr);
    plugin->prepareToPlay(48000.0, 256);

    juce::MemoryBlock fxp;
    ASSERT_TRUE(juce::File(BREVILON_FACTORY_PROGRAM_FOLDER "/factory_307.fxp").loadFileAsData(fxp));
    ASSERT_EQ(fxp.getSize(), 1500u);
    float cutoff = 0.0f;
    // Reads parameter 24's float at byte 60 + 944 + 24 * 4 = 1100 in native byte order; memcpy
    // avoids an unaligned read.
    std::memcpy(&cutoff, static_cast<const char*>(fxp.getData()) + 60 + 944 + 24 * 4, sizeof cutoff);
    // Requiring a different starting value makes the load's effect observable.
    ASSERT_NE(plugin->getParameters()[24]->getValue(), cutoff);
    // JUCE's FXB loader also takes this single-program fxp file.
    ASSERT_TRUE(juce::VSTPluginFormat::loadFromFXBFile(plugin.get(), fxp.getData(), fxp.getSize()));
    EXPECT_EQ(plugin->getParameters()[24]->getValue(), cutoff);
    EXPECT_EQ(plugin->getProgramName(plugin->getCurrentProgram()).isNotEmpty(), true);

    juce::MemoryBlock fxb;
    // Passing true asks JUCE for a whole bank (fxb) rather than a single program.
    ASSERT_TRUE(juce::VSTPluginFormat::saveToFXBFile(plugin.get(), fxb, true));
    const auto* b = static_cast<const uint8_t*>(fxb.getData());
    ASSERT_GT(fxb.getSize(), 160u);
    EXPECT_EQ(std::memcmp(b, "CcnK", 4), 0);
    EXPECT_EQ(std::memcmp(b + 8, "FBCh", 4), 0);
    EXPECT_EQ(std::memcmp(b + 16, "RZQW", 4), 0);
    // Assembles the big-endian 32-bit size from bytes 156 to 159. It must equal the file size
    // minus 160, so the chunk fills everything after the size field; for example, a 2160-byte fxb
    // must report 2000.
    const uint32_t chunk = (uint32_t{b[156]} << 24) | (uint32_t{b[157]} << 16) | (uint32_t{b[158]} << 8) | b[159];
    EXPECT_EQ(chunk, fxb.getSize() - 160);
    // And it restores the program into a second instance.
    std::unique_ptr<juce::AudioPluginInstance> second = Load(BREVILON_PLUGIN_LIBRARY);
    ASSERT_NE(second, nullptr);
    ASSERT_TRUE(juce::VSTPluginFormat::loadFromFXBFile(second.get(), fxb.getData(), fxb.getSize()));
    EXPECT_EQ(second->getParameters()[24]->getValue(), cutoff);
    // The second instance was never prepared, so only the first is released.
    plugin->releaseResources();
}

}  // namespace
