/*
 * Keeps one audio processor graph holding a MIDI input node and a stereo audio output node, both
 * made at construction, and adds the plugin node on request. Only the first node inserted becomes
 * the plugin node that pluginConnections and connectPlugin use. Failures to create the plugin
 * reach the user through the warning function, by default an asynchronous JUCE message box.
 */
#include "standalone/PluginGraph.h"

#include "standalone/InternalPluginFormat.h"

namespace brevilon::standalone {

namespace {

using Graph = juce::AudioProcessorGraph;

Graph::Node::Ptr AddInternalNode(Graph& graph, InternalPluginFormat& format, const juce::PluginDescription& d)
{
    juce::String error;
    std::unique_ptr<juce::AudioPluginInstance> node =
        format.createInstanceFromDescription(d, graph.getSampleRate(), graph.getBlockSize(), error);
    // A failed creation gives a null node, and the error text is dropped.
    return node ? graph.addNode(std::move(node)) : nullptr;
}

}  // namespace

PluginGraph::PluginGraph(juce::AudioPluginFormatManager& formatManager, WarningFunction showWarning)
    : formatManager_(formatManager), showWarning_(std::move(showWarning))
{
    if (!showWarning_)
        showWarning_ = [](const juce::String& title, const juce::String& message) {
            juce::AlertWindow::showMessageBoxAsync(juce::MessageBoxIconType::WarningIcon, title, message);
        };

    graph_.clear();
    // No inputs and two outputs at the default rate and block size; the internal nodes below take
    // that rate and block size.
    graph_.setPlayConfigDetails(0, 2, kDefaultSampleRate, kDefaultBlockSize);
    InternalPluginFormat internal;
    midiInputNode_ = AddInternalNode(graph_, internal, internal.midiInDescription());
    audioOutputNode_ = AddInternalNode(graph_, internal, internal.audioOutDescription());
    graph_.addListener(this);
    graph_.addChangeListener(this);
}

PluginGraph::~PluginGraph()
{
    graph_.removeChangeListener(this);
    graph_.removeListener(this);
    midiInputNode_ = nullptr;
    audioOutputNode_ = nullptr;
    pluginNode_ = nullptr;
    graph_.clear();
}

Graph::Node::Ptr PluginGraph::insertPluginNode(const juce::PluginDescription& description)
{
    juce::String error;
    std::unique_ptr<juce::AudioPluginInstance> instance =
        formatManager_.createPluginInstance(description, graph_.getSampleRate(), graph_.getBlockSize(), error);
    if (!instance)
    {
        showWarning_(TRANS("Couldn't create plugin"), error);
        return nullptr;
    }
    instance->enableAllBuses();
    Graph::Node::Ptr node = graph_.addNode(std::move(instance));
    // A later insert still adds its node but does not replace pluginNode_.
    if (node && !pluginNode_)
        pluginNode_ = node;
    return node;
}

juce::Array<Graph::Connection> PluginGraph::pluginConnections() const
{
    if (!pluginNode_ || !audioOutputNode_ || !midiInputNode_)
        return {};
    const Graph::NodeID plugin = pluginNode_->nodeID;
    const Graph::NodeID output = audioOutputNode_->nodeID;
    const Graph::NodeID midi = midiInputNode_->nodeID;
    juce::Array<Graph::Connection> connections;
    // Example: plugin channels 0 and 1 go to output channels 0 and 1, and the MIDI input's MIDI
    // channel goes to the plugin's.
    connections.add({{plugin, 0}, {output, 0}});
    connections.add({{plugin, 1}, {output, 1}});
    connections.add({{midi, Graph::midiChannelIndex}, {plugin, Graph::midiChannelIndex}});
    return connections;
}

bool PluginGraph::connectPlugin()
{
    const auto connections = pluginConnections();
    if (connections.isEmpty())
        return false;
    // Connections already in place are skipped; addConnection runs before the && test, so each
    // missing connection is tried, and the result is false if any failed.
    bool all = true;
    for (const auto& c : connections)
        if (!graph_.isConnected(c))
            all = graph_.addConnection(c) && all;
    return all;
}

}  // namespace brevilon::standalone
