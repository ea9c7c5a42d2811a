// The bridge bundle as JUCE's VST3 hosting sees it, with the instrument as
// its plugin library: one instrument class with its name, vendor, buses and
// parameters, a state that survives being read and written back, notes that
// sound, and parameters that follow the host's automation and the
// instrument's own controller map.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include <juce_audio_processors/juce_audio_processors.h>

#include "platform/vst2/vst2_abi.h"
#include "tests/common/juce_host_kit.h"

namespace {

VstIntPtr AskingHost(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float)
{
    return opcode == audioMasterVersion ? 2400 : 0;
}

// How many parameters the instrument lets hosts automate, asked of the
// plugin library directly.
int InstrumentAutomatableParameters()
{
    void* library = dlopen(BREVILON_PLUGIN_FOLDER "/Brevilon.so", RTLD_NOW | RTLD_LOCAL);
    if (!library)
        return -1;
    auto entry = reinterpret_cast<AEffect* (*)(audioMasterCallback)>(dlsym(library, "VSTPluginMain"));
    AEffect* effect = entry ? entry(&AskingHost) : nullptr;
    if (!effect)
        return -1;
    effect->dispatcher(effect, effOpen, 0, 0, nullptr, 0.0f);
    int count = 0;
    for (VstInt32 i = 0; i < effect->numParams; ++i)
        if (effect->dispatcher(effect, effCanBeAutomated, i, 0, nullptr, 0.0f) > 0)
            ++count;
    effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
    return count;
}

class JuceVst3Hosting : public brevilon::test::JuceHostingTest<juce::VST3PluginFormat>
{
protected:
    void SetUp() override { setenv("BREVILON_PLUGIN_DIR", BREVILON_PLUGIN_FOLDER, 1); }
    void TearDown() override { unsetenv("BREVILON_PLUGIN_DIR"); }

    std::unique_ptr<juce::AudioPluginInstance> Make() { return Load(BREVILON_VST3_BUNDLE); }

    static juce::AudioProcessorParameter* Named(juce::AudioPluginInstance& plugin, const juce::String& name)
    {
        for (auto* p : plugin.getParameters())
            if (p->getName(100) == name)
                return p;
        return nullptr;
    }
};

TEST_F(JuceVst3Hosting, ScansTheBundleAsOneInstrument)
{
    EXPECT_TRUE(format_.fileMightContainThisPluginType(BREVILON_VST3_BUNDLE));
    juce::OwnedArray<juce::PluginDescription> found;
    format_.findAllTypesForFile(found, BREVILON_VST3_BUNDLE);
    ASSERT_EQ(found.size(), 1);
    const juce::PluginDescription& d = *found[0];
    EXPECT_EQ(d.name, "Brevilon");
    EXPECT_EQ(d.manufacturerName, "Trov");
    EXPECT_TRUE(d.isInstrument);
    EXPECT_EQ(d.category, "Instrument|Synth");
    EXPECT_EQ(d.version, "1.0.0.0");
    EXPECT_EQ(d.numInputChannels, 0);
    EXPECT_EQ(d.numOutputChannels, 2);
    EXPECT_EQ(d.pluginFormatName, "VST3");
}

TEST_F(JuceVst3Hosting, CreatesTheInstrumentWithItsParametersAndPrograms)
{
    std::unique_ptr<juce::AudioPluginInstance> plugin = Make();
    ASSERT_NE(plugin, nullptr);

    EXPECT_EQ(plugin->getName(), "Brevilon");
    EXPECT_TRUE(plugin->acceptsMidi());
    EXPECT_EQ(plugin->getTotalNumInputChannels(), 0);
    EXPECT_EQ(plugin->getTotalNumOutputChannels(), 2);
    EXPECT_EQ(plugin->getBusCount(false), 1);

    // The instrument's automatable parameters, the program change and the
    // 16 x 130 MIDI-controller parameters.
    const int automatable = InstrumentAutomatableParameters();
    ASSERT_GT(automatable, 0);
    const auto& params = plugin->getParameters();
    EXPECT_EQ(params.size(), automatable + 1 + 16 * 130);
    int named = 0;
    for (auto* p : params)
        if (p->getName(100) == "Ch1 CC#007" || p->getName(100) == "Ch16 PitchBend")
            ++named;
    EXPECT_EQ(named, 2);

    EXPECT_EQ(plugin->getNumPrograms(), 128);
    EXPECT_EQ(plugin->getProgramName(0), "Program 001");
    EXPECT_EQ(plugin->getProgramName(127), "Program 128");
}

// (Parameter edits reach the plugin with processing, so the state carries
// the instrument as it loaded.)
TEST_F(JuceVst3Hosting, SavesAndRestoresTheInstrumentsState)
{
    std::unique_ptr<juce::AudioPluginInstance> plugin = Make();
    ASSERT_NE(plugin, nullptr);
    std::unique_ptr<juce::AudioPluginInstance> other = Make();
    ASSERT_NE(other, nullptr);

    juce::MemoryBlock state;
    plugin->getStateInformation(state);
    ASSERT_GT(state.getSize(), 0u);
    other->setStateInformation(state.getData(), static_cast<int>(state.getSize()));
    ASSERT_EQ(other->getParameters().size(), plugin->getParameters().size());
    for (int i = 0; i < plugin->getParameters().size(); ++i)
        EXPECT_EQ(other->getParameters()[i]->getValue(), plugin->getParameters()[i]->getValue()) << i;

    // A state restored from a chunk goes back and forth unchanged.
    juce::MemoryBlock restored;
    other->getStateInformation(restored);
    plugin->setStateInformation(restored.getData(), static_cast<int>(restored.getSize()));
    juce::MemoryBlock again;
    plugin->getStateInformation(again);
    EXPECT_TRUE(again == restored);
}

TEST_F(JuceVst3Hosting, PlaysANoteIntoFiniteAudibleSound)
{
    std::unique_ptr<juce::AudioPluginInstance> plugin = Make();
    ASSERT_NE(plugin, nullptr);
    plugin->prepareToPlay(48000.0, 256);
    juce::AudioBuffer<float> buffer(2, 256);
    double before = 0.0, during = 0.0;
    bool finite = true;
    for (int b = 0; b < 80; ++b)
    {
        buffer.clear();
        juce::MidiBuffer midi;
        if (b == 10)
            midi.addEvent(juce::MidiMessage::noteOn(1, 60, (juce::uint8)110), 32);
        if (b == 60)
            midi.addEvent(juce::MidiMessage::noteOff(1, 60), 0);
        plugin->processBlock(buffer, midi);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 256; ++i)
            {
                const float v = buffer.getSample(ch, i);
                finite = finite && std::isfinite(v);
                (b < 10 ? before : during) += double(v) * v;
            }
    }
    EXPECT_TRUE(finite);
    EXPECT_LT(before, 1e-6) << "silent before the note";
    EXPECT_GT(during, 1.0) << "the note sounds";
    plugin->releaseResources();
}

TEST_F(JuceVst3Hosting, ParametersFollowAutomationAndTheInstrumentsControllerMap)
{
    // Starts from the initialised program, as an installed plugin does.
    home_.InstallTemplateProgram();
    std::unique_ptr<juce::AudioPluginInstance> plugin = Make();
    ASSERT_NE(plugin, nullptr);
    plugin->prepareToPlay(48000.0, 256);
    juce::AudioProcessorParameter* cutoff = Named(*plugin, "VCF Cutoff");
    ASSERT_NE(cutoff, nullptr);
    juce::AudioBuffer<float> buffer(2, 256);
    juce::MidiBuffer none;
    plugin->processBlock(buffer, none);
    const juce::String initial = cutoff->getCurrentValueAsText();
    EXPECT_EQ(initial, "10.00");

    // The host's automation reaches the instrument with the next block.
    cutoff->setValue(0.25f);
    plugin->processBlock(buffer, none);
    EXPECT_NE(cutoff->getCurrentValueAsText(), initial);
    EXPECT_FLOAT_EQ(cutoff->getValue(), 0.25f);
    const juce::String automated = cutoff->getCurrentValueAsText();
    plugin->processBlock(buffer, none);
    EXPECT_FLOAT_EQ(cutoff->getValue(), 0.25f) << "the host's own change is not sent back";

    // Controller 74 (which the host maps to the bridge's controller
    // parameter) drives the cutoff through the instrument's default
    // controller map. (A new instance takes a controller at rest, 0, as no
    // news, so the knob turns up first.)
    juce::MidiBuffer up, down;
    up.addEvent(juce::MidiMessage::controllerEvent(1, 74, 64), 0);
    plugin->processBlock(buffer, up);
    const juce::String half = cutoff->getCurrentValueAsText();
    EXPECT_NE(half, automated);
    down.addEvent(juce::MidiMessage::controllerEvent(1, 74, 0), 0);
    plugin->processBlock(buffer, down);
    EXPECT_EQ(cutoff->getCurrentValueAsText(), "0.00");
    EXPECT_NE(automated, "0.00");
    plugin->releaseResources();
}

// A host that keeps every parameter's value beside the state gives them all
// back through JUCE's parameters (which reach the bridge queued in one block)
// with the state; the sound is the one the state alone gives, bit for bit.
TEST_F(JuceVst3Hosting, ParameterValuesGivenBackWithTheStateKeepTheSavedSound)
{
    home_.InstallTemplateProgram();
    juce::AudioBuffer<float> buffer(2, 256);
    juce::MidiBuffer none;
    juce::MemoryBlock state;
    std::vector<float> values;
    {
        std::unique_ptr<juce::AudioPluginInstance> original = Make();
        ASSERT_NE(original, nullptr);
        original->prepareToPlay(48000.0, 256);
        juce::AudioProcessorParameter* cutoff = Named(*original, "VCF Cutoff");
        ASSERT_NE(cutoff, nullptr);
        cutoff->setValueNotifyingHost(0.37f);
        original->processBlock(buffer, none);
        for (auto* p : original->getParameters())
            values.push_back(p->getValue());
        original->getStateInformation(state);
        original->releaseResources();
    }
    auto play = [&](juce::AudioPluginInstance& plugin) {
        std::vector<float> audio;
        for (int b = 0; b < 40; ++b)
        {
            buffer.clear();
            juce::MidiBuffer midi;
            if (b == 1)
                midi.addEvent(juce::MidiMessage::noteOn(1, 60, (juce::uint8)100), 10);
            if (b == 25)
                midi.addEvent(juce::MidiMessage::noteOff(1, 60), 0);
            plugin.processBlock(buffer, midi);
            for (int ch = 0; ch < 2; ++ch)
                audio.insert(audio.end(), buffer.getReadPointer(ch), buffer.getReadPointer(ch) + 256);
        }
        return audio;
    };

    std::unique_ptr<juce::AudioPluginInstance> plain = Make();
    ASSERT_NE(plain, nullptr);
    plain->prepareToPlay(48000.0, 256);
    plain->setStateInformation(state.getData(), static_cast<int>(state.getSize()));
    plain->processBlock(buffer, none);
    const std::vector<float> expected = play(*plain);
    double energy = 0.0;
    for (float v : expected)
        energy += double(v) * v;
    ASSERT_GT(energy, 1e-3);

    std::unique_ptr<juce::AudioPluginInstance> reloaded = Make();
    ASSERT_NE(reloaded, nullptr);
    reloaded->prepareToPlay(48000.0, 256);
    reloaded->setStateInformation(state.getData(), static_cast<int>(state.getSize()));
    const auto& params = reloaded->getParameters();
    ASSERT_EQ(static_cast<size_t>(params.size()), values.size());
    for (int i = 0; i < params.size(); ++i)
        if (params[i]->getName(100) != "ProgramChange")
            params[i]->setValueNotifyingHost(values[static_cast<size_t>(i)]);
    reloaded->processBlock(buffer, none);
    EXPECT_TRUE(play(*reloaded) == expected);
    plain->releaseResources();
    reloaded->releaseResources();
}

// The defaults JUCE reads from the bridge are the initialised program's
// values, so its reset of every parameter gives that sound back.
TEST_F(JuceVst3Hosting, ResettingEveryParameterGivesTheInitialisedProgram)
{
    home_.InstallTemplateProgram();
    std::unique_ptr<juce::AudioPluginInstance> plugin = Make();
    ASSERT_NE(plugin, nullptr);
    plugin->prepareToPlay(48000.0, 256);
    juce::AudioBuffer<float> buffer(2, 256);
    juce::MidiBuffer none;
    plugin->processBlock(buffer, none);
    std::vector<juce::AudioProcessorParameter*> automatable;
    std::vector<juce::String> initial;
    for (auto* p : plugin->getParameters())
        if (p->isAutomatable() && p->getName(100) != "ProgramChange")
        {
            automatable.push_back(p);
            initial.push_back(p->getCurrentValueAsText());
        }
    ASSERT_GT(automatable.size(), 100u);

    for (auto* p : automatable)
        p->setValueNotifyingHost(p->getDefaultValue() < 0.5f ? 0.9f : 0.1f);
    plugin->processBlock(buffer, none);
    int moved = 0;
    for (size_t i = 0; i < automatable.size(); ++i)
        moved += automatable[i]->getCurrentValueAsText() != initial[i];
    EXPECT_GT(moved, 100);

    for (auto* p : automatable)
        p->setValueNotifyingHost(p->getDefaultValue());
    for (int b = 0; b < 8; ++b)
        plugin->processBlock(buffer, none);
    for (size_t i = 0; i < automatable.size(); ++i)
        EXPECT_EQ(automatable[i]->getCurrentValueAsText(), initial[i]) << automatable[i]->getName(100);
    plugin->releaseResources();
}

}  // namespace
