// The play head the program gives the plugin: a steady 120 BPM with the
// transport stopped at sample 0. JUCE's VST 2.4 hosting asks it before every
// block, on the audio thread; it keeps no data, so nothing is shared.
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace brevilon::standalone {

class PluginHostAudioPlayHead : public juce::AudioPlayHead
{
public:
    static constexpr double kTempo = 120.0;

    juce::Optional<PositionInfo> getPosition() const override;
    bool canControlTransport() override { return false; }
    void transportPlay(bool) override {}
    void transportRecord(bool) override {}
    void transportRewind() override {}
};

}  // namespace brevilon::standalone
