/*
 * Builds the graph's own input and output processors. The constructor takes a description from a
 * temporary processor of each of three kinds. createPluginInstance matches a requested description
 * against these and passes a new processor of that kind, or an error text, to the callback.
 */
#include "standalone/InternalPluginFormat.h"

namespace brevilon::standalone {

namespace {

using IOProcessor = juce::AudioProcessorGraph::AudioGraphIOProcessor;

juce::PluginDescription Describe(IOProcessor::IODeviceType type)
{
    IOProcessor processor(type);
    return processor.getPluginDescription();
}

}  // namespace

InternalPluginFormat::InternalPluginFormat()
    : audioOutDesc_(Describe(IOProcessor::audioOutputNode)),
      audioInDesc_(Describe(IOProcessor::audioInputNode)),
      midiInDesc_(Describe(IOProcessor::midiInputNode))
{
}

void InternalPluginFormat::createPluginInstance(const juce::PluginDescription& description, double, int,
                                                PluginCreationCallback callback)
{
    std::unique_ptr<juce::AudioPluginInstance> instance;
    // Only the name is compared, so any description that carries one of these three names yields
    // that kind of processor.
    if (description.name == audioOutDesc_.name)
        instance = std::make_unique<IOProcessor>(IOProcessor::audioOutputNode);
    else if (description.name == audioInDesc_.name)
        instance = std::make_unique<IOProcessor>(IOProcessor::audioInputNode);
    else if (description.name == midiInDesc_.name)
        instance = std::make_unique<IOProcessor>(IOProcessor::midiInputNode);

    if (instance)
        callback(std::move(instance), {});
    else
        callback(nullptr, "Invalid internal plugin name");
}

}  // namespace brevilon::standalone
