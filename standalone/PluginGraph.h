// The program's audio graph: the MIDI input node, the audio output node and
// the one plugin node, with the plugin's first two output channels going to
// the output's channels 0 and 1 and the MIDI input going to the plugin.
//
// The graph's own output is stereo from the start, so the connections can be
// made before any audio device runs (without a device the output node would
// have no channels and would refuse them); an audio device then prepares the
// graph for its own rate, block size and channels.
#pragma once

#include <functional>

#include <juce_audio_processors/juce_audio_processors.h>

namespace brevilon::standalone {

class PluginGraph : public juce::AudioProcessorListener, public juce::ChangeListener
{
public:
    // Shows a warning that does not block: title and message.
    using WarningFunction = std::function<void(const juce::String&, const juce::String&)>;

    static constexpr double kDefaultSampleRate = 44100.0;
    static constexpr int kDefaultBlockSize = 512;

    // Inserts the MIDI input node and then the audio output node. Warnings go
    // to `showWarning`; without one, to JUCE's non-modal message box.
    explicit PluginGraph(juce::AudioPluginFormatManager& formatManager, WarningFunction showWarning = {});
    ~PluginGraph() override;

    // Creates the plugin of `description` at the graph's sample rate and
    // block size and adds it as a node with all of its buses enabled. On
    // failure a "Couldn't create plugin" warning carries JUCE's error text
    // and null comes back.
    juce::AudioProcessorGraph::Node::Ptr insertPluginNode(const juce::PluginDescription& description);

    // Makes whichever of the three connections is missing; true when all are
    // there afterwards.
    bool connectPlugin();

    juce::AudioProcessorGraph& graph() { return graph_; }
    juce::AudioProcessorGraph::Node::Ptr midiInputNode() const { return midiInputNode_; }
    juce::AudioProcessorGraph::Node::Ptr audioOutputNode() const { return audioOutputNode_; }
    juce::AudioProcessorGraph::Node::Ptr pluginNode() const { return pluginNode_; }

    // The three connections the program makes.
    juce::Array<juce::AudioProcessorGraph::Connection> pluginConnections() const;

    void audioProcessorParameterChanged(juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged(juce::AudioProcessor*, const ChangeDetails&) override {}
    void changeListenerCallback(juce::ChangeBroadcaster*) override {}

private:
    juce::AudioPluginFormatManager& formatManager_;
    WarningFunction showWarning_;
    juce::AudioProcessorGraph graph_;
    juce::AudioProcessorGraph::Node::Ptr midiInputNode_;
    juce::AudioProcessorGraph::Node::Ptr audioOutputNode_;
    juce::AudioProcessorGraph::Node::Ptr pluginNode_;
};

}  // namespace brevilon::standalone
