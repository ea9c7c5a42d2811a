// The standalone program's audio graph on its own, processed offline: the
// internal node format, the play head, the plugin node with its connections,
// and audio and MIDI through the graph with the probe plugin and with the
// instrument itself.
#include <gtest/gtest.h>

#include "standalone/InternalPluginFormat.h"
#include "standalone/PluginGraph.h"
#include "standalone/PluginHostAudioPlayHead.h"
#include "tests/common/temp_home.h"
#include "tests/standalone/standalone_test_kit.h"

namespace brevilon::test {
namespace {

using standalone::InternalPluginFormat;
using standalone::PluginGraph;
using standalone::PluginHostAudioPlayHead;
using Graph = juce::AudioProcessorGraph;
using IOProcessor = Graph::AudioGraphIOProcessor;

struct Warning
{
    juce::String title, message;
};

// Scans the file with the VST format and returns the first description it reports, or a default
// description with an empty fileOrIdentifier when the file yields none, which is what the callers'
// checks on the result catch.
juce::PluginDescription FindPlugin(const char* path)
{
    juce::VSTPluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile(found, path);
    return found.isEmpty() ? juce::PluginDescription() : *found[0];
}

// Each case builds an instance from a description and checks that the right I/O node type comes
// back, or that creation fails with the format's error text.
TEST(InternalPluginFormat, MakesTheThreeGraphNodesByName)
{
    juce::ScopedJuceInitialiser_GUI juce;
    InternalPluginFormat format;
    EXPECT_EQ(format.getName(), "Internal");

    struct Case
    {
        juce::PluginDescription description;
        std::optional<IOProcessor::IODeviceType> type;
    };
    // A copy of a valid MIDI input description with only the name changed, so the name alone is
    // what the format must reject.
    juce::PluginDescription unknown = format.midiInDescription();
    unknown.name = "MIDI Output";
    const Case cases[] = {
        {format.audioOutDescription(), IOProcessor::audioOutputNode},
        {format.audioInDescription(), IOProcessor::audioInputNode},
        {format.midiInDescription(), IOProcessor::midiInputNode},
        {unknown, std::nullopt},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.description.name.toStdString());
        juce::String error;
        std::unique_ptr<juce::AudioPluginInstance> instance =
            format.createInstanceFromDescription(c.description, 48000.0, 256, error);
        if (!c.type)
        {
            EXPECT_EQ(instance, nullptr);
            EXPECT_EQ(error, "Invalid internal plugin name");
            continue;
        }
        ASSERT_NE(instance, nullptr);
        EXPECT_TRUE(error.isEmpty());
        // The cast shows the instance is the graph's own I/O processor, not just some plugin
        // reporting the right name.
        auto* io = dynamic_cast<IOProcessor*>(instance.get());
        ASSERT_NE(io, nullptr);
        EXPECT_EQ(io->getType(), *c.type);
    }

    // It finds and scans nothing.
    juce::OwnedArray<juce::PluginDescription> found;
    // A real plugin file still yields no descriptions through this format.
    format.findAllTypesForFile(found, BREVILON_PROBE_PLUGIN);
    EXPECT_TRUE(found.isEmpty());
    EXPECT_FALSE(format.canScanForPlugins());
    EXPECT_FALSE(format.isTrivialToScan());
    EXPECT_TRUE(format.searchPathsForPlugins({}, true, true).isEmpty());
    EXPECT_EQ(format.getDefaultLocationsToSearch().getNumPaths(), 0);
    // The identifier is returned unchanged as the name.
    EXPECT_EQ(format.getNameOfPluginFromIdentifier("Audio Output"), "Audio Output");
}

// A fresh play head reports fixed values: 120 BPM, time 0, not playing, and no position in beats
// or time signature.
TEST(PluginHostAudioPlayHead, GivesOnlyTheTempo)
{
    PluginHostAudioPlayHead head;
    const auto position = head.getPosition();
    ASSERT_TRUE(position.hasValue());
    ASSERT_TRUE(position->getBpm().hasValue());
    EXPECT_EQ(*position->getBpm(), 120.0);
    ASSERT_TRUE(position->getTimeInSamples().hasValue());
    EXPECT_EQ(*position->getTimeInSamples(), 0);
    EXPECT_FALSE(position->getIsPlaying());
    EXPECT_FALSE(position->getPpqPosition().hasValue());
    EXPECT_FALSE(position->getTimeSignature().hasValue());
    EXPECT_FALSE(head.canControlTransport());
}

// Members are built in declaration order, so the JUCE initialiser exists before the format manager
// and outlives it; the manager is given both formats, VST first.
class PluginGraphTest : public ::testing::Test
{
protected:
    PluginGraphTest()
    {
        formats_.addFormat(new juce::VSTPluginFormat());
        formats_.addFormat(new InternalPluginFormat());
    }

    // Each warning the graph raises is appended to warnings_; the lambda captures this, so a graph
    // built with it must not outlive the fixture.
    PluginGraph::WarningFunction RecordWarnings()
    {
        return [this](const juce::String& t, const juce::String& m) { warnings_.push_back({t, m}); };
    }

    juce::ScopedJuceInitialiser_GUI juce_;
    juce::AudioPluginFormatManager formats_;
    std::vector<Warning> warnings_;
};

TEST_F(PluginGraphTest, StartsWithTheMidiInputAndTheAudioOutput)
{
    PluginGraph graph(formats_, RecordWarnings());
    // Nodes are indexed in creation order: the MIDI input at 0, the audio output at 1.
    ASSERT_EQ(graph.graph().getNumNodes(), 2);
    auto* midi = dynamic_cast<IOProcessor*>(graph.graph().getNode(0)->getProcessor());
    auto* out = dynamic_cast<IOProcessor*>(graph.graph().getNode(1)->getProcessor());
    ASSERT_NE(midi, nullptr);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(midi->getType(), IOProcessor::midiInputNode);
    EXPECT_EQ(out->getType(), IOProcessor::audioOutputNode);
    // Stereo before any device prepares it, so the plugin can be connected.
    EXPECT_EQ(out->getTotalNumInputChannels(), 2);
    EXPECT_EQ(graph.pluginNode(), nullptr);
    // With no plugin node there is nothing to connect, so the call reports failure.
    EXPECT_FALSE(graph.connectPlugin());
    EXPECT_TRUE(warnings_.empty());
}

TEST_F(PluginGraphTest, ConnectsTheProbeAndCarriesItsAudioMidiAndTempo)
{
    PluginGraph graph(formats_, RecordWarnings());
    const juce::PluginDescription probe = FindPlugin(BREVILON_PROBE_PLUGIN);
    ASSERT_TRUE(probe.fileOrIdentifier.isNotEmpty());
    // The probe becomes the third node, at index 2, and the graph's plugin node.
    Graph::Node::Ptr node = graph.insertPluginNode(probe);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(graph.pluginNode(), node);
    EXPECT_EQ(graph.graph().getNumNodes(), 3);
    EXPECT_EQ(graph.graph().getNode(2), node.get());

    ASSERT_TRUE(graph.connectPlugin());
    EXPECT_TRUE(graph.connectPlugin());  // nothing left to add
    const std::vector<Graph::Connection> connections = graph.graph().getConnections();
    // Three connections: plugin left and right to the output's channels 0 and 1, plus MIDI input
    // to the plugin.
    EXPECT_EQ(connections.size(), 3u);
    for (const auto& c : graph.pluginConnections())
        EXPECT_TRUE(graph.graph().isConnected(c));
    const Graph::NodeID plugin = node->nodeID, out = graph.audioOutputNode()->nodeID,
                        midi = graph.midiInputNode()->nodeID;
    EXPECT_TRUE(graph.graph().isConnected({{plugin, 0}, {out, 0}}));
    EXPECT_TRUE(graph.graph().isConnected({{plugin, 1}, {out, 1}}));
    EXPECT_TRUE(graph.graph().isConnected({{midi, Graph::midiChannelIndex}, {plugin, Graph::midiChannelIndex}}));

    PluginHostAudioPlayHead head;
    // The play head is a local, so it must stay alive while the graph processes below.
    graph.graph().setPlayHead(&head);
    // The probe plays parameter 0 on its second channel and an impulse of
    // the note's velocity on its first, at the note's sample.
    node->getProcessor()->getParameters()[0]->setValue(0.25f);
    // No inputs and two outputs, matching the stereo audio output node.
    graph.graph().setPlayConfigDetails(0, 2, 48000.0, 256);
    graph.graph().prepareToPlay(48000.0, 256);

    juce::AudioBuffer<float> buffer(2, 256);
    buffer.clear();
    juce::MidiBuffer midiIn;
    // Velocity 127 at sample 17 gives an impulse of 127/127 = 1.0 on channel 0 at index 17.
    midiIn.addEvent(juce::MidiMessage::noteOn(1, 60, (juce::uint8)127), 17);
    graph.graph().processBlock(buffer, midiIn);
    for (int i = 0; i < 256; ++i)
    {
        EXPECT_FLOAT_EQ(buffer.getSample(0, i), i == 17 ? 1.0f : 0.0f) << i;
        EXPECT_FLOAT_EQ(buffer.getSample(1, i), 0.25f) << i;
    }
    // The probe asked for the time during the block: 120 BPM, flagged.
    EXPECT_EQ(AskProbe(node->getProcessor(), kProbeAskTempo), 120000);
    graph.graph().releaseResources();
    EXPECT_TRUE(warnings_.empty());
}

TEST_F(PluginGraphTest, PlaysTheInstrument)
{
    TempHome home;
    PluginGraph graph(formats_, RecordWarnings());
    const juce::PluginDescription brevilon = FindPlugin(BREVILON_PLUGIN_LIBRARY);
    // An empty description from FindPlugin fails here, so later steps run only with the instrument
    // actually found.
    ASSERT_EQ(brevilon.descriptiveName, "Brevilon");
    Graph::Node::Ptr node = graph.insertPluginNode(brevilon);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->getProcessor()->getTotalNumOutputChannels(), 2);
    ASSERT_TRUE(graph.connectPlugin());
    PluginHostAudioPlayHead head;
    graph.graph().setPlayHead(&head);
    graph.graph().setPlayConfigDetails(0, 2, 48000.0, 256);
    graph.graph().prepareToPlay(48000.0, 256);

    // Renders `blocks` blocks of 256 frames and sends `first` only into block 0; the rest get
    // empty MIDI. Channels are concatenated, so 40 blocks give 10240 samples per channel.
    auto render = [&](int blocks, const juce::MidiBuffer& first) {
        std::vector<std::vector<float>> out(2);
        juce::AudioBuffer<float> buffer(2, 256);
        for (int b = 0; b < blocks; ++b)
        {
            buffer.clear();
            juce::MidiBuffer midi;
            if (b == 0)
                midi = first;
            graph.graph().processBlock(buffer, midi);
            for (int ch = 0; ch < 2; ++ch)
                out[ch].insert(out[ch].end(), buffer.getReadPointer(ch), buffer.getReadPointer(ch) + 256);
        }
        return out;
    };

    // 20 blocks, 5120 samples or about 107 ms at 48 kHz, to show the instrument is silent before
    // any note.
    const auto before = render(20, {});
    EXPECT_LT(Measure(before[0]).peak, 1e-4f);
    juce::MidiBuffer note;
    // One note-on, note 69 at velocity 110, at the very start of the first block.
    note.addEvent(juce::MidiMessage::noteOn(1, 69, (juce::uint8)110), 0);
    const auto playing = render(40, note);
    for (int ch = 0; ch < 2; ++ch)
    {
        const Level l = Measure(playing[ch]);
        EXPECT_TRUE(l.finite) << ch;
        // An RMS above 0.01 over the 40 blocks shows the note sounds; the peak bound of 4 catches
        // runaway output.
        EXPECT_GT(l.rms, 0.01) << ch;
        EXPECT_LE(l.peak, 4.0f) << ch;
    }
    graph.graph().releaseResources();
    EXPECT_TRUE(warnings_.empty());
}

TEST_F(PluginGraphTest, WarnsWhenNoFormatCanMakeThePlugin)
{
    PluginGraph graph(formats_, RecordWarnings());
    juce::PluginDescription missing = FindPlugin(BREVILON_PROBE_PLUGIN);
    // A path that does not exist, so the VST format cannot load it.
    missing.fileOrIdentifier = "/nonexistent/Brevilon.so";
    juce::PluginDescription badInternal = InternalPluginFormat().midiInDescription();
    badInternal.name = "Nothing";
    juce::PluginDescription unknownFormat = missing;
    // A format name the manager was not given, so no format can take the description.
    unknownFormat.pluginFormatName = "LV2";

    // Each bad description must fail alike: no node, exactly one warning with the shown title and
    // some message, and the graph still at its two starting nodes.
    for (const auto* d : {&missing, &badInternal, &unknownFormat})
    {
        SCOPED_TRACE(d->pluginFormatName.toStdString() + " " + d->name.toStdString());
        // Cleared per case so each case's count covers only its own warning.
        warnings_.clear();
        EXPECT_EQ(graph.insertPluginNode(*d), nullptr);
        ASSERT_EQ(warnings_.size(), 1u);
        EXPECT_EQ(warnings_[0].title, "Couldn't create plugin");
        EXPECT_TRUE(warnings_[0].message.isNotEmpty());
        EXPECT_EQ(graph.graph().getNumNodes(), 2);
        EXPECT_EQ(graph.pluginNode(), nullptr);
    }
    // Only the last case's warning remains after the loop.
    EXPECT_EQ(warnings_.size(), 1u);
}

}  // namespace
}  // namespace brevilon::test
