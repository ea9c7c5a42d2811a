// The plugin format that makes the graph's own input and output nodes:
// JUCE's audio output, audio input and MIDI input processors, each found by
// the name of its description. It scans nothing and finds no files.
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace brevilon::standalone {

class InternalPluginFormat : public juce::AudioPluginFormat
{
public:
    InternalPluginFormat();

    const juce::PluginDescription& audioOutDescription() const { return audioOutDesc_; }
    const juce::PluginDescription& audioInDescription() const { return audioInDesc_; }
    const juce::PluginDescription& midiInDescription() const { return midiInDesc_; }

    juce::String getName() const override { return "Internal"; }
    void findAllTypesForFile(juce::OwnedArray<juce::PluginDescription>&, const juce::String&) override {}
    bool fileMightContainThisPluginType(const juce::String&) override { return true; }
    juce::String getNameOfPluginFromIdentifier(const juce::String& fileOrIdentifier) override
    {
        return fileOrIdentifier;
    }
    bool pluginNeedsRescanning(const juce::PluginDescription&) override { return false; }
    bool doesPluginStillExist(const juce::PluginDescription&) override { return true; }
    bool canScanForPlugins() const override { return false; }
    bool isTrivialToScan() const override { return false; }
    juce::StringArray searchPathsForPlugins(const juce::FileSearchPath&, bool, bool) override { return {}; }
    juce::FileSearchPath getDefaultLocationsToSearch() override { return {}; }
    bool requiresUnblockedMessageThreadDuringCreation(const juce::PluginDescription&) const override
    {
        return false;
    }

protected:
    void createPluginInstance(const juce::PluginDescription& description, double initialSampleRate,
                              int initialBufferSize, PluginCreationCallback callback) override;

private:
    juce::PluginDescription audioOutDesc_;
    juce::PluginDescription audioInDesc_;
    juce::PluginDescription midiInDesc_;
};

}  // namespace brevilon::standalone
